#pragma once

#include "Vocs/VocsInsert.h"

class QCheckBox;
class QLineEdit;

// The quick-add dialog of a reason of money movement: "Тип платежа" (kind 1).
// An empty name is refused with "Не заполнены ключевые поля" and the dialog
// closes as cancelled.
class TfrmVocsInsertReason : public TfrmVocsInsert {
    Q_OBJECT
public:
    TfrmVocsInsertReason(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmVocsInsertReason"); }

    int reasonKind() const { return m_kind; }

    QLineEdit* edtReason = nullptr;

protected:
    TfrmVocsInsertReason(TdtmdlDataStoreProto& dm, QWidget* owner, int reasonKind, const QString& nameCaption);

    void PrepareNew() override;
    bool BeforePost() override;

private:
    int m_kind;
};

// "Новый тип расхода": a reason of money paid out (kind 2) with the box
// "Затраты", set for a new reason.
class TfrmVocsInsertReasonIssue : public TfrmVocsInsertReason {
    Q_OBJECT
public:
    TfrmVocsInsertReasonIssue(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmVocsInsertReasonIssue"); }

    QCheckBox* chkExpence = nullptr;

protected:
    void PrepareNew() override;
    bool BeforePost() override;
};
