/*
 * Turns user passwords into libsodium Argon2id strings and checks typed passwords against them,
 * either through libsodium's own verifier or by recomputing the whole string from its salt part so
 * that a plain text comparison decides. Each function that calls into libsodium first goes through
 * ensureSodium, which initialises the library once per process and throws when that failed. Each
 * copy of a typed password is held in a WipedBytes, so its UTF-8 bytes are zeroed when it leaves
 * scope. Empty and "01" stored values mean no password in both checks.
 */
#include "passwords/PasswordHash.h"

#include <sodium.h>

#include <QByteArray>
#include <QStringList>

#include <stdexcept>

namespace {

void ensureSodium()
{
    // The static is initialised once, thread-safely, on the first call; a failed initialisation
    // stays failed, so every later call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("the password library cannot be initialised");
}

// Wipes the bytes of a password copy when it goes out of scope.
struct WipedBytes {
    QByteArray bytes;
    explicit WipedBytes(const QString& text) : bytes(text.toUtf8()) { }
    // Runs on normal return and also when Hash throws, so the password bytes never outlive the
    // call.
    ~WipedBytes() { sodium_memzero(bytes.data(), size_t(bytes.size())); }
};

} // namespace

namespace PasswordHash {

bool IsNoPassword(const QString& stored)
{
    return stored.isEmpty() || stored == NoPassword;
}

QString Hash(const QString& password)
{
    // The empty password is stored as NoPassword without hashing, so IsNoPassword recognises it
    // again.
    if (password.isEmpty())
        return NoPassword;
    ensureSodium();
    WipedBytes bytes(password);
    // crypto_pwhash_STRBYTES includes the terminating NUL, so out holds a complete NUL-terminated
    // ASCII string on success.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, bytes.bytes.constData(), (unsigned long long)bytes.bytes.size(),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("the password cannot be hashed");
    return QString::fromLatin1(out);
}

bool Verify(const QString& stored, const QString& typed)
{
    if (IsNoPassword(stored))
        return true;
    const QByteArray hash = stored.toLatin1();
    // Anything that is not an Argon2id string, or is too long to fit libsodium's string buffer
    // with its NUL, is refused before the verifier sees it.
    if (!hash.startsWith(crypto_pwhash_argon2id_STRPREFIX) || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    ensureSodium();
    WipedBytes bytes(typed);
    return crypto_pwhash_str_verify(hash.constData(), bytes.bytes.constData(), (unsigned long long)bytes.bytes.size()) == 0;
}

QString SaltOf(const QString& stored)
{
    if (!stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX)))
        return QString();
    // Drops the last "$" and the hash after it, keeping prefix, version, parameters and salt:
    // "$argon2id$v=19$m=…,t=…,p=1$S$H" gives "$argon2id$v=19$m=…,t=…,p=1$S".
    return stored.left(stored.lastIndexOf(QLatin1Char('$')));
}

QString Proof(const QString& salt, const QString& typed)
{
    // "$argon2id$v=19$m=65536,t=2,p=1$SALT"
    const QStringList parts = salt.split(QLatin1Char('$'));
    // A leading "$" makes five parts: empty, "argon2id", version, parameters, salt.
    if (parts.size() != 5 || !salt.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX))
        || parts[2] != QLatin1String("v=19"))
        return QString();
    qulonglong memoryKiB = 0;
    qulonglong passes = 0;
    for (const QString& setting : parts[3].split(QLatin1Char(','))) {
        bool ok = false;
        // mid(2) drops "m=", "t=" or "p="; any value that is not a number refuses the salt.
        const qulonglong value = setting.mid(2).toULongLong(&ok);
        if (!ok)
            return QString();
        if (setting.startsWith(QLatin1String("m=")))
            memoryKiB = value;
        else if (setting.startsWith(QLatin1String("t=")))
            passes = value;
        else if (setting != QLatin1String("p=1"))
            return QString();
    }
    // Both counts must be nonzero, memory at most 1 << 22 KiB (4 GiB) and passes at most 64, so a
    // stored value cannot demand an unbounded computation.
    if (memoryKiB == 0 || passes == 0 || memoryKiB > (qulonglong(1) << 22) || passes > 64)
        return QString();
    ensureSodium();
    const QByteArray encodedSalt = parts[4].toLatin1();
    unsigned char saltBytes[crypto_pwhash_SALTBYTES];
    size_t saltLength = 0;
    // The base64 text must decode to exactly crypto_pwhash_SALTBYTES bytes; a shorter or longer
    // salt refuses.
    if (sodium_base642bin(saltBytes, sizeof saltBytes, encodedSalt.constData(), size_t(encodedSalt.size()), nullptr, &saltLength,
                          nullptr, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)
            != 0
        || saltLength != sizeof saltBytes)
        return QString();
    WipedBytes bytes(typed);
    // 32 bytes is the hash length of libsodium's string form, so the encoded result can equal the
    // stored text.
    unsigned char hash[32];
    if (crypto_pwhash(hash, sizeof hash, bytes.bytes.constData(), (unsigned long long)bytes.bytes.size(), saltBytes, passes,
                      size_t(memoryKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return QString();
    char encoded[sodium_base64_ENCODED_LEN(sizeof hash, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)];
    sodium_bin2base64(encoded, sizeof encoded, hash, sizeof hash, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    sodium_memzero(hash, sizeof hash);
    // Rebuilt as salt, "$", unpadded standard base64 of the hash: the stored string's own layout.
    return salt + QLatin1Char('$') + QString::fromLatin1(encoded);
}

} // namespace PasswordHash
