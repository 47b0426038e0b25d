#pragma once

// The program users' rights and personal settings, as the USERS rows keep them.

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

} // namespace trade
