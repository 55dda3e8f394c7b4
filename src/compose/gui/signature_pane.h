#pragma once

#include "compose/compose_fields.h"
#include "compose/placeholders.h"
#include "compose/signatures.h"

#include <QWidget>

class QComboBox;
class QMenu;
class QPlainTextEdit;

namespace kiv {

// The composer's signature pane: the signature box (the files of the Signatures folder), a
// plain text memo with a font and colour of its own, and the items that insert placeholders.
// It shows a signature expanded for the account; what is saved back is the text as written.
class SignaturePane : public QWidget {
    Q_OBJECT

public:
    SignaturePane(QString signaturesFolder, QString programFolder, QWidget* parent = nullptr);

    // Lists the signature files in the box, keeping the selection when it is still there.
    void PopulateSig();
    QStringList Names() const;
    QString name() const;
    // Selects a listed signature (or none for an empty name) and loads it.
    void Select(const QString& name);
    // Loads the selected signature, expanded for the account.
    void LoadSignature(const QString& account, const PlaceholderContext& placeholders);
    // Saves the signature under the name in the box; false after telling the user why not.
    bool SaveSignature();

    // The text shown (expanded) and how it looks beside the composer's defaults.
    QString text() const;
    void SetLook(const QFont& font, const QColor& colour, const QFont& bodyFont, const QColor& bodyColour);
    SignatureLook Look() const;

    // "Insert" items: the placeholders, "&Random Line from a File" and "&Contents of a File".
    QMenu* insertMenu() const { return insertMenu_; }
    QPlainTextEdit* memo() const { return memo_; }

    // Inserts "%random%:\"file\"" or "%file%:\"file\"" for a file the user picked; a file
    // of the program folder is named without its folder.
    void InsertFilePlaceholder(FilePlaceholderKind kind, const QString& file);

Q_SIGNALS:
    void signatureChosen(const QString& name);

private:
    void BuildInsertMenu();
    void PickFile(FilePlaceholderKind kind);

    SignatureFolder folder_;
    QString programFolder_;
    QComboBox* box_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QMenu* insertMenu_ = nullptr;
    QString stored_;          // the signature as written, saved back unless edited
    QString shown_;           // what was shown after loading
    QFont bodyFont_;
    QColor bodyColour_;
    QColor colour_;
};

}  // namespace kiv
