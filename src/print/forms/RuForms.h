#pragma once

#include "print/forms/Report.h"
#include "print/forms/RuFormOptions.h"

#include <QVariantMap>

#include <memory>

// The Russian legal forms of an outgoing document: their party texts, the
// print data kept in the partner's value list (asked for, when the option
// allows, by the form's settings dialog) and the texts of the VAT cells.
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

    // The rate cell: r × 100 (with " %" on the invoice); "---" with no rate (r ≤ 0).
    QString rateText() const;
    // The tax cell of the line printed: "0" with no rate.
    QString lineVatText() const;
    // The net price of the line printed: net(PROD) with a rate, else PROD.
    QString linePrice() const;
    Money total() const { return documentVat().gross; }
    Money totalNet() const { return documentVat().net; }
    Money totalVat() const { return documentVat().vat; }

protected:
    // The settings dialog of the form; none for a form that asks nothing.
    virtual std::unique_ptr<TfrmOptions_Issue_ru> SettingsDialog() { return nullptr; }
    virtual bool percentSign() const { return false; }
    QString unitCode(const QString& unit) const;

    bool m_allowSettings = true;
    QString m_unitCodes;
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
        int lines = 0;
        Money quantity, net, vat, total;
    };
    // The totals of the lines printed on a page; page 0: of all lines.
    PageTotals pageTotals(int page) const;

    bool m_summaryStarted = false;
    std::vector<int> m_rowPage; // the page of each line, from the layout
};

// "Счет-фактура (Россия)", A4 landscape, in the layout in force since 01.07.2021.
class TqrepIssue_ru_schetfactura : public TqrepIssue_ru {
public:
    explicit TqrepIssue_ru_schetfactura(TdtmdlDataStoreProto& dm);
    QString className() const override { return QStringLiteral("TqrepIssue_ru_schetfactura"); }
    QString caption() const override { return QStringLiteral("Счет-фактура (Россия)"); }

protected:
    std::unique_ptr<TfrmOptions_Issue_ru> SettingsDialog() override;
    bool percentSign() const override { return true; }
    void Build() override;

    // The parts shared with the universal transfer document: the numbered
    // header lines (1) to (8) from x0 on, the line table with its totals
    // (with the goods code column "А" first when asked) and the signatures.
    static qreal InvoiceTitleHeight();
    void BuildInvoiceLines(band::Band& title, qreal x0, qreal width);
    void BuildInvoiceTable(bool codeColumn);
    void BuildInvoiceSignatures(band::Band& signs, qreal x0, qreal y, qreal width);
};

// "Универсальный передаточный документ, статус 1 (Россия)" and "..., статус
// 2 (Россия)": the VAT invoice's lines and figures with the status box on the
// left and the transfer part under them; it asks what the invoice asks and
// takes the basis and the releasing person from TORG-12's entries.
class TqrepIssue_ru_upd : public TqrepIssue_ru_schetfactura {
public:
    TqrepIssue_ru_upd(TdtmdlDataStoreProto& dm, int status);
    QString className() const override;
    QString caption() const override;
    int status() const { return m_status; }

protected:
    void Build() override;

private:
    int m_status;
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
