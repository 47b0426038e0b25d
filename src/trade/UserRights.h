#pragma once

class TdtmdlDataStoreProto;

namespace trade {

// Whether the user holds the administrator's right "  Пользователи" (it is
// on unless the user's rights list says "off"). Without a logged-on user the
// store is worked on by its owner: true.
bool UserIsAdministrator(TdtmdlDataStoreProto& dm, int userKey);

// Whether the user may open the options window (the right "  Настройка",
// on unless the rights list says "off"); true without a logged-on user.
bool UserMayOpenOptions(TdtmdlDataStoreProto& dm, int userKey);

} // namespace trade
