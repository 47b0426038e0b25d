#pragma once

class TdtmdlDataStoreProto;

// The personal settings of the current user (USERS.DATA1), held by the data
// module as one text while the program runs.

// Reads DATA1 of CurrentUserKey into the data module's personal settings text
// (empty when there is no such user, for example with no current user).
void LoadUserSettings(TdtmdlDataStoreProto& dm);
// Writes the personal settings text back to DATA1 of CurrentUserKey in a
// transaction of its own (nothing is written without a current user).
void SaveUserSettings(TdtmdlDataStoreProto& dm);
