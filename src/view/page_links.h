#pragma once

#include <QString>
#include <QStringView>

namespace kiv {

// Links of the program's own pages. Every action link a page carries ("kivmcommand:",
// "kivmdecrypt:", "kivmattach:") holds the page's random token right after the scheme, so
// that a message, which cannot know the token, cannot forge one.

// A fresh token for one page: 128 random bits as hex.
QString NewPageToken();

// "kivmcommand:" + token + "/" + command, the command percent-encoded except for "/".
QString CommandHref(const QString& token, const QString& command);
// "kivmdecrypt:" + token + "/message".
QString DecryptHref(const QString& token);
// "kivmattach:" + token + "/" + the attachment's number.
QString AttachmentHref(const QString& token, int index);

// Gives every "kivmcommand:" link of a page the program wrote itself (the guide) the token.
QString MarkCommandLinks(QStringView html, const QString& token);

enum class LinkAction {
    None,        // nothing happens (a forged or unknown program link, a relative link)
    Command,     // argument: the command text
    Decrypt,     // decrypt the message shown
    Attachment,  // argument: the attachment's number
    Mail,        // argument: a "mailto:" URL for the composer
    Anchor,      // argument: the anchor's name
    Web,         // http or https: opened without asking
    Ask,         // any other scheme: opened after the user agrees
};

struct LinkTarget {
    LinkAction action = LinkAction::None;
    QString argument;
};

// What a click on a link does on a page with this token. The argument of a command is
// percent-decoded, as CommandHref encoded it.
LinkTarget ClassifyLink(const QString& url, const QString& token);

}  // namespace kiv
