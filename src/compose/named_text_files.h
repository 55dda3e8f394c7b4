#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kiv {

// Signatures and templates are ".txt" files named by the user in their own folders.

// Shown when a signature or template name is refused.
QString InvalidFileNameText();  // "Invalid filename! Cannot use \/:*?"<>|"

// A name the user may give such a file: not blank, none of \ / : * ? " < > |, no "..",
// no control character.
bool IsValidTextFileName(const QString& name);

// The names (without ".txt", any case of it) of the ".txt" files of a folder whose names pass
// the check, sorted without regard to case. A missing folder gives none.
QStringList ListTextFileNames(const QString& folder);

// folder + "/" + name + ".txt"; nullopt when the name is not valid.
std::optional<QString> TextFilePath(const QString& folder, const QString& name);

// Writes the file of that name atomically, creating the folder when needed. An invalid name
// gives false with InvalidFileNameText() in *error; a failed write gives false with its reason.
bool WriteNamedTextFile(const QString& folder, const QString& name, const QByteArray& bytes, QString* error);

// Reads at most `maxBytes` of a text file (UTF-8, older files as Windows-1252), cut at the
// last line end within the limit when the file is longer; nullopt when it cannot be read.
std::optional<QString> ReadTextFileLimited(const QString& path, qint64 maxBytes);

}  // namespace kiv
