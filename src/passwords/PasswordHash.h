#pragma once

#include <QString>

// Passwords of program users. A stored password (USERS.PASSW) is a salted
// Argon2id hash in the libsodium string form; NULL, empty or "01" means the
// user has no password. Stored values are never decoded, logged or shown.
namespace PasswordHash {

// The stored value meaning "no password".
inline const QString NoPassword = QStringLiteral("01");

// True when the stored value means that the user has no password.
bool IsNoPassword(const QString& stored);

// The value to store for a new password: NoPassword for the empty password,
// otherwise a fresh salted Argon2id hash (plain ASCII). Throws
// std::runtime_error when the hash cannot be made (out of memory).
QString Hash(const QString& password);

// True when the typed password lets the user in: always for a user without a
// password, otherwise when the stored hash verifies. A stored value that is
// not an Argon2id hash never matches.
bool Verify(const QString& stored, const QString& typed);

// The stored hash recomputed from the typed password and the parameters and
// salt of a stored hash (the stored value without its last "$" part, as the
// store's USERS_LIST shows it): equal to the stored value exactly when the
// password is right, so that the engine checks a password by comparing
// without the hash ever leaving it. Empty for a salt that is not of an
// Argon2id hash (nothing then matches but "no password").
QString Proof(const QString& salt, const QString& typed);

// The part of a stored hash that Proof takes (empty when it is none).
QString SaltOf(const QString& stored);

} // namespace PasswordHash
