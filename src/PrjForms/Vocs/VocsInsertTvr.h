#pragma once

#include "Vocs/VocsInsert.h"

class QCheckBox;
class QLineEdit;

// The quick dialog for a new goods item ("Добавить новый товар").
class TfrmVocsInsertTvr : public TfrmVocsInsert {
    Q_OBJECT
public:
    TfrmVocsInsertTvr(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmVocsInsertTvr"); }

    // Opens the groups picker for the group field.
    void PickGroup();

    QLineEdit* edtName = nullptr;
    QLineEdit* edtEI = nullptr;
    QLineEdit* edtBarcode = nullptr;
    QLineEdit* edtGroup = nullptr;
    QCheckBox* chkMinus = nullptr;

protected:
    void PrepareNew() override;
    bool BeforePost() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_pickingGroup = false;
};
