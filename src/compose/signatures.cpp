/*
 * Lists, reads and saves the signature files of one folder through the shared named-text-file
 * helpers. LoadSignature pairs a stored signature with its placeholder-expanded form.
 */
#include "compose/signatures.h"

#include "common/text_file.h"
#include "compose/named_text_files.h"

namespace kiv {

QStringList SignatureFolder::Names() const
{
    return ListTextFileNames(folder_);
}

std::optional<QString> SignatureFolder::Read(const QString& name) const
{
    const std::optional<QString> path = TextFilePath(folder_, name);
    if (!path)
        return std::nullopt;
    const TextFileRead read = ReadTextFile(*path);
    // A file that does not exist gives nullopt, which callers can tell apart from an empty
    // signature.
    if (!read.exists)
        return std::nullopt;
    return read.text;
}

bool SignatureFolder::Save(const QString& name, const QString& text, QString* error) const
{
    // Splitting and rejoining turns any mix of line ends into CR LF before the write.
    return WriteNamedTextFile(folder_, name, JoinLinesCrLf(SplitLines(text)), error);
}

LoadedSignature LoadSignature(const SignatureFolder& signatures, const QString& name, const QString& account,
                              const PlaceholderContext& placeholders)
{
    const std::optional<QString> stored = signatures.Read(name);
    if (!stored)
        return {};
    return {*stored, ExpandPlaceholders(placeholders, account, *stored)};
}

}  // namespace kiv
