#pragma once

#include "Vocs/Vocs.h"

#include <QList>
#include <QString>

class QFormLayout;
class QLineEdit;

// The edit fields of a partner (table PARTS), top to bottom, as the partner
// catalogs, the quick-add dialogs and the owner card show them.
struct PartnerField {
    const char* field; // column of PARTS
    const char* caption; // label on the form
    int maxLength; // column size
    const char* objectName;
};
const QList<PartnerField>& PartnerFields();

// Puts the partner fields into a form layout; returns the edits in the order of
// PartnerFields(). taxCaption replaces the tax number's label when given.
QList<QLineEdit*> AddPartnerFields(QFormLayout* layout, QWidget* parent, const QString& taxCaption = QString());

// The partner catalog (table PARTS) for one partner kind: 1 suppliers, 2 buyers.
class TfrmVocsPartners : public TfrmVocs {
    Q_OBJECT
public:
    TfrmVocsPartners(TdtmdlDataStoreProto& dm, QWidget* owner, int kind);

    QString className() const override { return QStringLiteral("TfrmVocsPartners"); }

    int partnerKind() const { return m_kind; }

    // "Удалить": the buyer of cash receipts (-2) is never deleted; any other
    // partner goes through the catalog's delete.
    void DeletePartner();

    // The edit page's fields, in the order of PartnerFields().
    QList<QLineEdit*> edits;
    QLineEdit* edtName = nullptr;

protected:
    void BuildSelectSQL() override;
    void SetSelectParams() override;
    void NewRecord() override;
    bool BeforePost() override;
    QList<TGridColumn> GridColumns() const override;

    // Sets the update statement; the value list ETC is written back only where
    // the page edits it.
    void setWritesEtc(bool on);

private:
    int m_kind;
};

// Page "Поставщики": partners of kind 1.
class TfrmVocsIncome : public TfrmVocsPartners {
    Q_OBJECT
public:
    TfrmVocsIncome(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmVocsIncome"); }
    QString caption() const override { return QStringLiteral("Поставщики"); }
};

// Page "Покупатели": partners of kind 2, with the payer kept in ETC ("NamePayer").
class TfrmVocsIssue : public TfrmVocsPartners {
    Q_OBJECT
public:
    TfrmVocsIssue(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmVocsIssue"); }
    QString caption() const override { return QStringLiteral("Покупатели"); }

    QLineEdit* edtPayer = nullptr;

protected:
    void PrepareRecord() override;
    bool BeforePost() override;
};
