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
// Writes the personal settings text back to DATA1 of CurrentUserKey in a
// transaction of its own (nothing is written without a current user).
void SaveUserSettings(TdtmdlDataStoreProto& dm);

} // namespace trade
