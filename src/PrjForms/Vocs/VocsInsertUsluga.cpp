/*
 * Turns the goods quick-add dialog into one for services. The negative-stock box is hidden and
 * disabled, and each save marks the row with USLUG 1 once the goods checks pass.
 */
#include "Vocs/VocsInsertUsluga.h"

#include "db/Field.h"
#include "db/Query.h"

#include <QCheckBox>

TfrmVocsInsertUsluga::TfrmVocsInsertUsluga(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmVocsInsertTvr(dm, owner)
{
    setWindowTitle(QStringLiteral("Добавить новую услугу"));
    // Services never move stock.
    chkMinus->hide();
    chkMinus->setEnabled(false);
}

bool TfrmVocsInsertUsluga::BeforePost()
{
    if (!TfrmVocsInsertTvr::BeforePost())
        return false;
    qryRecord->field(QStringLiteral("USLUG")).setValue(1);
    return true;
}
