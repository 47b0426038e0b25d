#pragma once

#include "print/forms/Report.h"
#include "print/forms/RuFormOptions.h"

#include <QVariantMap>

#include <map>
#include <memory>

// VAT of one line as the Russian forms print it: the amount without tax is
// net(gross) printed "#0.00"; the tax is the gross minus that printed amount,
// so the two printed parts always add up to the amount with tax. With no
// rate (r ≤ 0) the rate cell keeps "---", the tax is "0" and the amount
// without tax is the gross.
struct TRuLineVat {
    Money net, vat; // the amounts as printed
    QString netText, vatText, rateText;
};
TRuLineVat RuLineVat(Money gross, double rate, bool percentSign);

// The Russian legal forms of an outgoing document: their party texts, the
// print data kept in the partner's value list (asked for, when the option
// allows, by the form's settings dialog) and the VAT of each line.
class TqrepIssue_ru : public TqrepOper {
public:
    using TqrepOper::TqrepOper;
    void LoadData(int key) override;

    // LNAM [, ИНН] [, КПП] [, ADDRESS] [, TEL] [, р/с RS [в INBANK] [г.INCITY] [, БИК: MFO] [, корр/с KORS]].
    static QString FullRequisites(const QVariantMap& row);
    // LNAM [, ИНН] [, КПП] [, ADDRESS] [, TEL].
    static QString ShortRequisites(const QVariantMap& row);

    // A stored print entry of the partner; empty when the option is off.
    QString entry(const QString& key) const;
    bool additionalSettings() const { return m_allowSettings; }

    const TRuLineVat& lineVat() const;
    Money total() const { return m_total; }
    Money totalNet() const { return m_totalNet; }
    Money totalVat() const { return m_totalVat; }

protected:
    // The settings dialog of the form; none for a form that asks nothing.
    virtual std::unique_ptr<TfrmOptions_Issue_ru> SettingsDialog() { return nullptr; }
    virtual bool percentSign() const { return false; }
    QString unitCode(const QString& unit) const;

    bool m_allowSettings = true;
    QString m_unitCodes;
    std::vector<TRuLineVat> m_vat;
    Money m_total, m_totalNet, m_totalVat;
};

// "Расходная накладная ТОРГ-12 (Россия)": the unified consignment note TORG-12, A4 landscape.
class TqrepIssue_ru_torg12 : public TqrepIssue_ru {
public:
    explicit TqrepIssue_ru_torg12(TdtmdlDataStoreProto& dm);
    QString className() const override { return QStringLiteral("TqrepIssue_ru_torg12"); }
    QString caption() const override { return QStringLiteral("Расходная накладная ТОРГ-12 (Россия)"); }
    // "Плательщик": the stored payer, else the consignee.
    QString payer() const;

protected:
    std::unique_ptr<TfrmOptions_Issue_ru> SettingsDialog() override;
    void Build() override;

private:
    struct PageTotals {
        Money net, vat, total;
    };
    bool m_summaryStarted = false;
    int m_summaryPage = 0; // the page the closing totals print on
    std::map<int, PageTotals> m_pageTotals; // the lines printed on each page
};

// "Счет-фактура (Россия)", A4 landscape.
class TqrepIssue_ru_schetfactura : public TqrepIssue_ru {
public:
    explicit TqrepIssue_ru_schetfactura(TdtmdlDataStoreProto& dm);
    QString className() const override { return QStringLiteral("TqrepIssue_ru_schetfactura"); }
    QString caption() const override { return QStringLiteral("Счет-фактура (Россия)"); }

protected:
    std::unique_ptr<TfrmOptions_Issue_ru> SettingsDialog() override;
    bool percentSign() const override { return true; }
    void Build() override;
};

// "Счет на оплату (Россия)", A4 portrait; asks nothing.
class TqrepIssue_ru_schetnaoplatu : public TqrepIssue_ru {
public:
    using TqrepIssue_ru::TqrepIssue_ru;
    QString className() const override { return QStringLiteral("TqrepIssue_ru_schetnaoplatu"); }
    QString caption() const override { return QStringLiteral("Счет на оплату (Россия)"); }

protected:
    void Build() override;
};

// "Транспортная накладная (Россия)", A4 portrait: two pages from the
// document's header, whatever its number of lines.
class TqrepIssue_ru_TN : public TqrepIssue_ru {
public:
    using TqrepIssue_ru::TqrepIssue_ru;
    QString className() const override { return QStringLiteral("TqrepIssue_ru_TN"); }
    QString caption() const override { return QStringLiteral("Транспортная накладная (Россия)"); }
    // A stored text with every "№..." made "№" and the document number.
    QString withNumber(const QString& key) const;

protected:
    std::unique_ptr<TfrmOptions_Issue_ru> SettingsDialog() override;
    void Build() override;
};
