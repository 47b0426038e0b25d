#pragma once

class TdtmdlDataStoreProto;

namespace trade {

// Whether the user holds the administrator's right "  Пользователи" (it is
// on unless the user's rights list says "off"). Without a logged-on user the
// store is worked on by its owner: true.
bool UserIsAdministrator(TdtmdlDataStoreProto& dm, int userKey);

} // namespace trade
