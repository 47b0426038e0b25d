#pragma once

#include <QList>
#include <QPair>
#include <QString>

class TdtmdlDataStoreProto;

namespace trade {

// Entries of a partner's value list (PARTS.ETC) written in one transaction:
// the list is read and written under the row's lock, so that entries other
// windows or workstations keep there at the same time stay as they are.
void WritePartnerValues(TdtmdlDataStoreProto& dm, int partner, const QList<QPair<QString, QString>>& entries);

} // namespace trade
