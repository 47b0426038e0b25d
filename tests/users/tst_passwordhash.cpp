/*
 * Pins down the PasswordHash rules the logon and users pages rely on. These cover which stored
 * values mean no password, that Hash yields salted Argon2id strings and never the plain text, what
 * Verify accepts, and how Proof rebuilds a stored hash from its salt part. The empty password
 * hashes to the same "01" marker that IsNoPassword accepts, so stored and typed values share one
 * convention.
 */
#include "Users/PasswordHash.h"

#include <gtest/gtest.h>

TEST(PasswordHash, NoPasswordValues)
{
    struct Case {
        QString stored;
        bool none;
    };
    // Null, empty and "01" all read as no password, while another short value such as "0A" does
    // not.
    const Case cases[] = {{QString(), true},
                          {QStringLiteral(""), true},
                          {QStringLiteral("01"), true},
                          {QStringLiteral("0A"), false},
                          {PasswordHash::Hash(QStringLiteral("x")), false}};
    for (const Case& c : cases)
        EXPECT_EQ(PasswordHash::IsNoPassword(c.stored), c.none) << c.stored.toStdString();
}

TEST(PasswordHash, EmptyPasswordIsStoredAsNoPassword)
{
    EXPECT_EQ(PasswordHash::Hash(QString()), "01");
}

TEST(PasswordHash, HashesAreSaltedArgon2idAndVerify)
{
    const QString a = PasswordHash::Hash(QStringLiteral("Пароль1"));
    const QString b = PasswordHash::Hash(QStringLiteral("Пароль1"));
    EXPECT_TRUE(a.startsWith("$argon2id$"));
    // Two hashes of one password differ, showing a fresh salt on each call, yet both verify below.
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains(QStringLiteral("Пароль1")));
    struct Case {
        QString stored;
        QString typed;
        bool ok;
    };
    const Case cases[] = {
        {a, QStringLiteral("Пароль1"), true},
        {b, QStringLiteral("Пароль1"), true},
        {a, QStringLiteral("пароль1"), false},
        {a, QString(), false},
        {QString(), QStringLiteral("всё"), true},
        {QStringLiteral("01"), QStringLiteral("всё"), true},
        {QStringLiteral("5A3B"), QStringLiteral("x"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordHash::Verify(c.stored, c.typed), c.ok) << c.typed.toStdString();
}

// The proof the engine compares: the stored hash recomputed from the salt
// part and the typed password, equal to the stored value only for the right
// password; no proof for what is no Argon2id salt.
TEST(PasswordHash, TheProofIsTheStoredHashOnlyForTheRightPassword)
{
    const QString stored = PasswordHash::Hash(QStringLiteral("Пароль1"));
    const QString salt = PasswordHash::SaltOf(stored);
    EXPECT_TRUE(stored.startsWith(salt + "$"));
    // After the salt come the "$" separator and the encoded hash, 44 characters in all.
    EXPECT_EQ(stored.size() - salt.size(), 44);
    EXPECT_EQ(PasswordHash::Proof(salt, QStringLiteral("Пароль1")), stored);
    EXPECT_NE(PasswordHash::Proof(salt, QStringLiteral("пароль1")), stored);
    // A salt taken from a second Hash call gives another result, so the proof depends on the salt
    // as well as the password.
    EXPECT_NE(PasswordHash::Proof(PasswordHash::SaltOf(PasswordHash::Hash(QStringLiteral("Пароль1"))), QStringLiteral("Пароль1")),
              stored);
    // No proof comes from any of these inputs: null, the no-password marker, the argon2i variant,
    // an oversized memory cost or a too-short salt.
    for (const QString& bad : {QString(), QStringLiteral("01"), QStringLiteral("$argon2i$v=19$m=65536,t=2,p=1$c2FsdA"),
                               QStringLiteral("$argon2id$v=19$m=99999999999,t=2,p=1$c2FsdHNhbHRzYWx0c2FsdA"),
                               QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$short")})
        EXPECT_TRUE(PasswordHash::Proof(bad, QStringLiteral("x")).isEmpty()) << bad.toStdString();
}
