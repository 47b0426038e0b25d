#include "passwords/PasswordHash.h"

#include <sodium.h>

#include <QByteArray>

#include <stdexcept>

namespace {

void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("the password library cannot be initialised");
}

// Wipes the bytes of a password copy when it goes out of scope.
struct WipedBytes {
    QByteArray bytes;
    explicit WipedBytes(const QString& text) : bytes(text.toUtf8()) { }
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
    if (password.isEmpty())
        return NoPassword;
    ensureSodium();
    WipedBytes bytes(password);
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
    if (!hash.startsWith(crypto_pwhash_argon2id_STRPREFIX) || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    ensureSodium();
    WipedBytes bytes(typed);
    return crypto_pwhash_str_verify(hash.constData(), bytes.bytes.constData(), (unsigned long long)bytes.bytes.size()) == 0;
}

} // namespace PasswordHash
