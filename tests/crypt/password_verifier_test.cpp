/*
 * Tests the salted password verifier and CheckPassword. CheckPassword accepts both a new verifier
 * and an older scrambled value, and reports through needsMigration when the stored value is of the
 * older kind.
 */
#include "crypt/password_verifier.h"

#include <gtest/gtest.h>

using kiv::CheckPassword;
using kiv::PasswordKind;

// Two verifiers made from one password differ, the password text does not appear in them, matching
// is case-sensitive, and a fresh verifier asks for no migration.
TEST(PasswordVerifier, VerifierIsSaltedAndChecks)
{
    const QString a = kiv::MakePasswordVerifier("hunter2");
    const QString b = kiv::MakePasswordVerifier("hunter2");
    EXPECT_TRUE(kiv::IsPasswordVerifier(a));
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains("hunter2"));
    EXPECT_TRUE(CheckPassword(a, "hunter2", PasswordKind::Privacy).matches);
    EXPECT_FALSE(CheckPassword(a, "Hunter2", PasswordKind::Privacy).matches);
    EXPECT_FALSE(CheckPassword(a, "hunter2", PasswordKind::Privacy).needsMigration);
}

TEST(PasswordVerifier, LegacyScrambledValuesMatchAndAskForMigration)
{
    // A value written by ScramblePassword is still accepted but flagged, so the caller can replace
    // it with a verifier.
    const QString legacy = kiv::ScramblePassword("old", PasswordKind::Privacy);
    const auto check = CheckPassword(legacy, "old", PasswordKind::Privacy);
    EXPECT_TRUE(check.matches);
    EXPECT_TRUE(check.needsMigration);
    EXPECT_FALSE(CheckPassword(legacy, "new", PasswordKind::Privacy).matches);
}

TEST(PasswordVerifier, EmptyAndDamagedValues)
{
    // An empty stored value matches only an empty password. The damaged "zz" matches nothing, not
    // even an empty password, and an empty password yields an empty verifier.
    EXPECT_TRUE(CheckPassword("", "", PasswordKind::Privacy).matches);
    EXPECT_FALSE(CheckPassword("", "x", PasswordKind::Privacy).matches);
    EXPECT_FALSE(CheckPassword("zz", "", PasswordKind::Privacy).matches);
    EXPECT_TRUE(kiv::MakePasswordVerifier("").isEmpty());
}
