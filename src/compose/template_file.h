#pragma once

#include "compose/placeholders.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kiv {

// A template file as read. Header lines run up to the first line holding "%body%"; each
// may hold one directive ("%to%:", "%cc%:", "%bcc%:", "%subject%:", "%account%:",
// "%sig%:", found anywhere in the line without regard to case, the value being the rest of
// the line) or "%html%". A file without "%body%" is all body.
struct TemplateFile {
    QStringList to;  // one entry per directive line, as written: split with ParseAddresses
    QStringList cc;
    QStringList bcc;
    std::optional<QString> subject;  // the last directive of each kind wins
    std::optional<QString> account;
    std::optional<QString> signature;
    bool html = false;
    QStringList body;
};

TemplateFile ParseTemplate(const QStringList& lines);
// nullopt when the file does not exist or cannot be read.
std::optional<TemplateFile> ReadTemplateFile(const QString& path);

// What "Save as Template..." writes, from the composer.
struct TemplateContent {
    QString to;  // the address fields' texts, one address or more per line
    QString cc;
    QString bcc;
    QString subject;
    QString account;
    QString signature;
    bool styled = false;
    QString body;  // the editor's HTML when styled, else its plain text
};

// The file's bytes: "%to%:", "%cc%:", "%bcc%:" lines (when not blank; the field's lines
// joined by ", "), "%subject%:", "%account%:", "%sig%:" lines (when not empty; line breaks
// become blanks, so no value can start a line of its own), "%html%" when styled, "%body%",
// then the body. UTF-8, every line ended by CR LF.
QByteArray TemplateBytes(const TemplateContent& content);

// The questions of "Save as Template...".
inline QString TemplateNameTitle() { return QStringLiteral("Enter Template Name"); }
inline QString TemplateNamePrompt() { return QStringLiteral("Enter the name to use for this template:"); }
inline QString TemplateOverwriteQuestion()
{
    return QStringLiteral("Template with the same name exists. Do you want to overwrite it?");
}

// Saving a template under a name the user typed.
enum class TemplateSaveCheck {
    InvalidName,  // refuse with InvalidFileNameText()
    New,          // save
    Exists,       // ask "Template with the same name exists. Do you want to overwrite it?"
};
TemplateSaveCheck CheckTemplateName(const QString& templatesFolder, const QString& name);

// Writes the template atomically (the caller has asked about overwriting). False with the
// reason in *error when the name is not valid or the file cannot be written.
bool SaveTemplate(const QString& templatesFolder, const QString& name, const TemplateContent& content,
                  QString* error = nullptr);

// The composer's side of inserting a template: what it has and what it lists.
struct TemplateTarget {
    bool fieldsKept = false;  // keep To, Cc, Bcc and leave the directives unapplied
    bool bodyKept = false;    // keep the editor's text and add the body after it
    QString account;          // the account selected now
    QStringList accountNames;    // the composer's account list
    QStringList signatureNames;  // the composer's signature list
    QString sender;  // the values of the message answered, empty otherwise
    QString sent;
    QString from;
};

// What inserting a template does to the composer; the window applies it in this order.
struct TemplateInsertion {
    bool clearAddressFields = false;  // empty To, Cc and Bcc
    bool clearEditor = false;
    QStringList to;  // directive values to split with ParseAddresses and append, one per line
    QStringList cc;
    QStringList bcc;
    std::optional<QString> subject;
    std::optional<QString> account;    // as the account list spells it; select it as by hand
    std::optional<QString> signature;  // as the signature list spells it
    bool html = false;  // load the body as HTML and switch "Styled" on
    QString body;       // expanded; without html each line is appended as a paragraph
};

// Decides what a template does; nullopt when the file does not exist.
std::optional<TemplateInsertion> PlanTemplateInsertion(const QString& path, const TemplateTarget& target,
                                                       const PlaceholderContext& placeholders);

}  // namespace kiv
