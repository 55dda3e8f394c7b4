#pragma once

#include "compose/placeholders.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kiv {

// The Signatures folder: one ".txt" file per signature, named by the user.
class SignatureFolder {
public:
    explicit SignatureFolder(QString folder) : folder_(std::move(folder)) {}

    const QString& folder() const { return folder_; }

    // The names for the signature box, without ".txt".
    QStringList Names() const;

    // The text as stored (what is saved back); nullopt for an empty or invalid name or a
    // file that cannot be read.
    std::optional<QString> Read(const QString& name) const;

    // Writes the text as UTF-8 with CR LF, atomically. An invalid name gives false with
    // InvalidFileNameText() in *error; a failed write gives false with its reason.
    bool Save(const QString& name, const QString& text, QString* error = nullptr) const;

private:
    QString folder_;
};

// A signature for the signature pane: the stored text and the text shown.
struct LoadedSignature {
    QString stored;    // unexpanded
    QString expanded;  // placeholders filled in for the account alone
};

// The pane's content for a selected signature; empty (the pane emptied) without a name or
// when the file cannot be read.
LoadedSignature LoadSignature(const SignatureFolder& signatures, const QString& name, const QString& account,
                              const PlaceholderContext& placeholders);

}  // namespace kiv
