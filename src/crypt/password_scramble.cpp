/*
 * Converts a password to hexadecimal text and back using a 16-bit running key. Each UTF-8 byte is
 * XORed with the key's high byte, and the key then advances from its old value plus the scrambled
 * byte. Because the next key depends on the scrambled byte, UnscramblePassword can rebuild the
 * same key sequence from the stored text alone. Each PasswordKind starts from its own key.
 */
#include "crypt/password_scramble.h"

#include "common/text_file.h"

namespace kiv {
namespace {

// The constants of the running key. Stored values depend on them: they never change.
constexpr std::uint16_t kMultiplier = 52845;
constexpr std::uint16_t kIncrement = 22719;
constexpr qsizetype kMaxStoredLength = 255;

std::uint16_t StartingKey(PasswordKind kind)
{
    switch (kind) {
    case PasswordKind::Pop:
        return 0x4B50;
    case PasswordKind::Encrypt:
        return 0x4B45;
    case PasswordKind::Privacy:
        return 0x4B52;
    case PasswordKind::DialUp:
        return 0x4B44;
    case PasswordKind::Mailbox:
        return 0x4B4D;
    }
    return 0;
}

std::uint16_t NextKey(std::uint16_t key, std::uint8_t scrambled)
{
    // The sum and product are computed in 32 bits and cut back to 16, so the key wraps modulo
    // 65536.
    return static_cast<std::uint16_t>((std::uint32_t(key) + scrambled) * kMultiplier + kIncrement);
}

int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

}  // namespace

QString ScramblePassword(const QString& password, PasswordKind kind)
{
    std::uint16_t key = StartingKey(kind);
    QString out;
    // At most 255 characters are taken, but their UTF-8 may run to more bytes; each byte becomes
    // two lower-case hex digits, so 0x0a is written as "0a".
    for (const char byte : password.left(255).toUtf8()) {
        const auto scrambled = static_cast<std::uint8_t>(static_cast<std::uint8_t>(byte) ^ (key >> 8));
        out += QStringLiteral("%1").arg(scrambled, 2, 16, QLatin1Char('0'));
        key = NextKey(key, scrambled);
    }
    return out.left(kMaxStoredLength);
}

QString UnscramblePassword(const QString& stored, PasswordKind kind)
{
    std::uint16_t key = StartingKey(kind);
    QByteArray bytes;
    // A lone character left at the end has no partner and is ignored; any pair that is not
    // hexadecimal empties the whole result.
    for (qsizetype i = 0; i + 1 < stored.size(); i += 2) {
        const int high = HexValue(stored.at(i));
        const int low = HexValue(stored.at(i + 1));
        if (high < 0 || low < 0)
            return QString();
        const auto scrambled = static_cast<std::uint8_t>(high * 16 + low);
        bytes.append(static_cast<char>(scrambled ^ (key >> 8)));
        key = NextKey(key, scrambled);
    }
    return DecodeLegacyText(bytes);
}

}  // namespace kiv
