#pragma once

// The program users' rights and personal settings, as the USERS rows keep them.
// The users are read through the view USERS_LIST (without the password
// hashes) and written through the store's procedures, which check the user's
// password proof (own settings) or an administrator's (users and rights) in
// the engine: the clients' server login has no other way to them.

#include <QString>

class TdtmdlDataStoreProto;

namespace trade {

// Whether the user holds the administrator's right "  Пользователи" (it is
// on unless the user's rights list says "off"). Without a logged-on user the
// store is worked on by its owner: true.
bool UserIsAdministrator(TdtmdlDataStoreProto& dm, int userKey);

// Whether the user may open the options window (the right "  Настройка",
// on unless the rights list says "off"); true without a logged-on user.
bool UserMayOpenOptions(TdtmdlDataStoreProto& dm, int userKey);

// The personal settings of the current user (USERS.DATA1), held by the data
// module as one text while the program runs.

// Reads DATA1 of CurrentUserKey into the data module's personal settings text
// (empty when there is no such user, for example with no current user).
void LoadUserSettings(TdtmdlDataStoreProto& dm);
// Writes what this workstation changed in the personal settings since they
// were read back to DATA1 of CurrentUserKey, in a transaction of its own, on
// top of what other workstations of the same user wrote meanwhile; while
// another one writes the row, waits for its turn up to
// UserSettingsWaitMilliseconds, then the conflict goes to the caller.
// Nothing is written without a current user or without a change.
inline constexpr int UserSettingsWaitMilliseconds = 10000;
void SaveUserSettings(TdtmdlDataStoreProto& dm);

// The salt part of the user's stored password (what PasswordHash::Proof
// takes) and whether the user has a password at all.
struct UserPasswordSalt {
    bool exists = false; // the user is there
    bool hasPassword = false;
    QString salt;
};
UserPasswordSalt ReadUserPasswordSalt(TdtmdlDataStoreProto& dm, int userKey);

// Whether the engine takes the proof as the user's password (always for a
// user without a password).
bool CheckUserProof(TdtmdlDataStoreProto& dm, int userKey, const QString& proof);

} // namespace trade
