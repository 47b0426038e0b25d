#pragma once

#include "Vocs/VocsInsertTvr.h"

// The quick dialog for a new service ("Добавить новую услугу"): the goods
// dialog without "Разрешить отрицательный остаток"; the row is written as a
// service (USLUG 1).
class TfrmVocsInsertUsluga : public TfrmVocsInsertTvr {
    Q_OBJECT
public:
    TfrmVocsInsertUsluga(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmVocsInsertUsluga"); }

protected:
    bool BeforePost() override;
};
