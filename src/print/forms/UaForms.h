#pragma once

#include "print/forms/Report.h"

#include <QVariantMap>

// The Ukrainian forms of an outgoing document: the supplier's details, the
// partner line and the caption of the document's VAT.
class TqrepIssue_uaBase : public TqrepOper {
public:
    using TqrepOper::TqrepOper;

    // The owner's details, each part only when its column is filled; lines
    // are separated by "\n". With the name first (the dispatch notes) or
    // without it (the goods-and-transport note and the invoice, which print
    // the name on a line of its own).
    static QString SupplierDetails(const QVariantMap& owner, bool withName);
    // The partner's name, six blanks, then ["м. " CITY] [", ЄДРПОУ " ID].
    static QString PartnerLine(const QVariantMap& partner);

    Money total() const { return documentVat().gross; }
    // "ПДВ (<rate>%)".
    QString vatCaption() const;
    // No VAT at all: the rate is 0.
    bool exempt() const;

protected:
    // The column header stays off a page that holds only the closing part.
    void KeepColumnHeaderOffTheClosingPage();

private:
    bool m_closing = false;
};

// "Расходная накладная (Украина)": "Видаткова накладна".
class TqrepIssue_ua : public TqrepIssue_uaBase {
public:
    using TqrepIssue_uaBase::TqrepIssue_uaBase;
    QString className() const override { return QStringLiteral("TqrepIssue_ua"); }
    QString caption() const override { return QStringLiteral("Расходная накладная (Украина)"); }

protected:
    void Build() override;
    virtual bool withVat() const { return false; }
};

// "Расходная накладная с НДС (Украина)": the same note with net prices and
// sums and the VAT of the total.
class TqrepIssueNDS_ua : public TqrepIssue_ua {
public:
    using TqrepIssue_ua::TqrepIssue_ua;
    QString className() const override { return QStringLiteral("TqrepIssueNDS_ua"); }
    QString caption() const override { return QStringLiteral("Расходная накладная с НДС (Украина)"); }

protected:
    bool withVat() const override { return true; }
};

// "Расходная товарно-транспортная накладная (Украина)": "Накладна на відпуск
// товарно-матеріальних цінностей", margins 7 mm.
class TqrepIssue_ua_TTN : public TqrepIssue_uaBase {
public:
    explicit TqrepIssue_ua_TTN(TdtmdlDataStoreProto& dm);
    QString className() const override { return QStringLiteral("TqrepIssue_ua_TTN"); }
    QString caption() const override { return QStringLiteral("Расходная товарно-транспортная накладная (Украина)"); }

protected:
    void Build() override;
    virtual bool invoice() const { return false; }
};

// "Счет-фактура (Украина)": "Рахунок", the layout of the goods-and-transport
// note with its own title, supplier name line and signatures.
class TqrepIssue_ua_schetfactura : public TqrepIssue_ua_TTN {
public:
    using TqrepIssue_ua_TTN::TqrepIssue_ua_TTN;
    QString className() const override { return QStringLiteral("TqrepIssue_ua_schetfactura"); }
    QString caption() const override { return QStringLiteral("Счет-фактура (Украина)"); }

protected:
    bool invoice() const override { return true; }
};

// "Налоговая накладная (Украина)": "Податкова накладна" of the order of
// 01.11.2011 № 1379, A4 portrait. The lines carry the goods' customs code.
class TqrepIssue_ua_TAX : public TqrepIssue_uaBase {
public:
    using TqrepIssue_uaBase::TqrepIssue_uaBase;
    QString className() const override { return QStringLiteral("TqrepIssue_ua_TAX"); }
    QString caption() const override { return QStringLiteral("Налоговая накладная (Украина)"); }
    void LoadData(int key) override;

    // The twelve boxes of a tax number: its first twelve characters, one a
    // box; an empty number shows only "0" in the last box.
    static QStringList TaxNumberBoxes(const QString& indn);
    // " м. " CITY ", " ADDRESS.
    static QString Location(const QVariantMap& row);
    // "Р/С " RS " МФО " MFO " " INBANK " " INCITY, whatever is empty.
    static QString BankLine(const QVariantMap& row);

    // The figures of the line the detail band prints.
    QString linePrice() const;
    QString lineBasic() const; // under the basic rate
    QString lineExempt() const; // under "Звільнення від ПДВ"
    QString lineTotal() const; // the total amount due

    Money basicTotal() const { return m_basic; }
    Money exemptTotal() const { return m_exempt; }
    Money columnTotal() const { return m_column; }

protected:
    QString LinesStatement() const override;
    void Build() override;

private:
    Money m_basic, m_exempt, m_column;
};
