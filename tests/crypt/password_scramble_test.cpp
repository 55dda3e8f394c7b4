/*
 * Tests the reversible password scrambling. ScramblePassword turns a password into lowercase text
 * keyed by PasswordKind, and UnscramblePassword reverses it for the same kind. The cases cover
 * round trips, key differences, the stored-length cap and damaged input.
 */
#include "crypt/password_scramble.h"

#include <gtest/gtest.h>

using kiv::PasswordKind;
using kiv::ScramblePassword;
using kiv::UnscramblePassword;

TEST(PasswordScramble, RoundTripsForEveryKind)
{
    // Every kind must round-trip ASCII, non-ASCII and one-character passwords. The stored form
    // must differ from the password and contain no uppercase letters.
    for (PasswordKind kind : {PasswordKind::Pop, PasswordKind::Encrypt, PasswordKind::Privacy, PasswordKind::DialUp,
                              PasswordKind::Mailbox}) {
        for (const QString& password : {QString("secret"), QString::fromUtf8("pässwörd ✓"), QString("a")}) {
            const QString stored = ScramblePassword(password, kind);
            EXPECT_NE(stored, password);
            EXPECT_EQ(stored, stored.toLower());
            EXPECT_EQ(UnscramblePassword(stored, kind), password);
        }
    }
}

// The same password must scramble differently under two kinds, so a stored value cannot be
// unscrambled under the wrong kind.
TEST(PasswordScramble, KindsUseDifferentKeys)
{
    EXPECT_NE(ScramblePassword("secret", PasswordKind::Pop), ScramblePassword("secret", PasswordKind::Privacy));
}

TEST(PasswordScramble, EdgeCases)
{
    EXPECT_EQ(ScramblePassword("", PasswordKind::Pop), "");
    // Two hex digits per byte, cut to 255 characters: 127 bytes survive.
    const QString longPassword(200, 'x');
    const QString stored = ScramblePassword(longPassword, PasswordKind::Pop);
    EXPECT_EQ(stored.size(), 255);
    EXPECT_EQ(UnscramblePassword(stored, PasswordKind::Pop), QString(127, 'x'));
    // A damaged pair empties the whole result; a dangling last digit is ignored.
    EXPECT_EQ(UnscramblePassword("zz" + ScramblePassword("ab", PasswordKind::Pop), PasswordKind::Pop), "");
    EXPECT_EQ(UnscramblePassword(ScramblePassword("ab", PasswordKind::Pop) + "f", PasswordKind::Pop), "ab");
}
