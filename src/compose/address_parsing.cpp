/*
 * Splits the text of an address field into entries and replaces nicknames through the NicknameSeam
 * callbacks. Each piece is split once, resolved, and the result split again, so a nickname that
 * names a comma-separated list yields several entries.
 */
#include "compose/address_parsing.h"

namespace kiv {
namespace {

bool IsSeparator(QChar c)
{
    return c == u',' || c == u';' || c == u'\r' || c == u'\n';
}

// The pieces between separators that stand outside double quotes and angle brackets,
// trimmed, empty ones left out.
QStringList SplitAddressText(QStringView text)
{
    QStringList pieces;
    bool quoted = false;
    bool bracketed = false;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        const QString piece = text.sliced(start, end - start).trimmed().toString();
        if (!piece.isEmpty())
            pieces.append(piece);
        // start skips past the separator itself, so a run of separators leaves empty pieces, which
        // are dropped.
        start = end + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Quotes inside brackets do not toggle, and brackets inside quotes do not count, so
        // "\"Doe, J\" <j@x>" stays one piece.
        if (c == u'"' && !bracketed)
            quoted = !quoted;
        else if (c == u'<' && !quoted)
            bracketed = true;
        else if (c == u'>' && !quoted)
            bracketed = false;
        else if (IsSeparator(c) && !quoted && !bracketed)
            take(i);
    }
    // The last piece has no separator after it; an unclosed quote or bracket keeps every later
    // separator from splitting, so the rest of the text becomes one piece.
    take(text.size());
    return pieces;
}

// A piece without "@" looked up as a nickname: what replaces it, or the piece itself.
QString Resolve(const QString& piece, const NicknameSeam& nicknames)
{
    // Anything holding "@" is taken as an address and never looked up.
    if (piece.contains(u'@') || !nicknames.lookup)
        return piece;
    const QStringList matches = nicknames.lookup(piece);
    if (matches.size() == 1)
        return matches.front();
    if (matches.size() > 1 && nicknames.choose)
        return nicknames.choose(piece, matches).value_or(piece);
    return piece;
}

}  // namespace

QStringList ParseAddresses(const QString& text, const NicknameSeam& nicknames)
{
    QStringList entries;
    for (const QString& piece : SplitAddressText(text))
        entries += SplitAddressText(Resolve(piece, nicknames));
    return entries;
}

QString ResolveAddresses(const QString& text, const NicknameSeam& nicknames)
{
    return ParseAddresses(text, nicknames).join(QStringLiteral(", "));
}

}  // namespace kiv
