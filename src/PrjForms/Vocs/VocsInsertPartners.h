#pragma once

#include "Vocs/VocsInsert.h"

#include <QList>

class QLineEdit;

// The quick dialog for a new partner of one kind (table PARTS).
class TfrmVocsInsertPartners : public TfrmVocsInsert {
    Q_OBJECT
public:
    TfrmVocsInsertPartners(TdtmdlDataStoreProto& dm, QWidget* owner, int kind);

    QString className() const override { return QStringLiteral("TfrmVocsInsertPartners"); }

    int partnerKind() const { return m_kind; }

    // The fields, in the order of PartnerFields().
    QList<QLineEdit*> edits;
    QLineEdit* edtName = nullptr;

protected:
    void PrepareNew() override;
    // An empty name closes the dialog as cancelled; otherwise moves the fields into the row.
    bool BeforePost() override;
    // Shows the row's values in the fields.
    void loadFields();

private:
    int m_kind;
};

// "Новый поставщик".
class TfrmVocsInsertIncome : public TfrmVocsInsertPartners {
    Q_OBJECT
public:
    TfrmVocsInsertIncome(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    QString className() const override { return QStringLiteral("TfrmVocsInsertIncome"); }
};

// "Новый покупатель".
class TfrmVocsInsertIssue : public TfrmVocsInsertPartners {
    Q_OBJECT
public:
    TfrmVocsInsertIssue(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    QString className() const override { return QStringLiteral("TfrmVocsInsertIssue"); }
};
