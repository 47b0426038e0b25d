#pragma once

#include "print/forms/Report.h"

#include <memory>

// The general printed forms. Each describes its bands over the data of its
// base; the arithmetic is the base's.

// "Приходная накладная".
class TqrepIncome : public TqrepOper {
public:
    using TqrepOper::TqrepOper;
    QString className() const override { return QStringLiteral("TqrepIncome"); }
    QString caption() const override { return QStringLiteral("Приходная накладная"); }

protected:
    void Build() override;
};

// "Ценники": four tags across, one per line, filled column by column.
class TqrepIncome2 : public TqrepOper {
public:
    using TqrepOper::TqrepOper;
    QString className() const override { return QStringLiteral("TqrepIncome2"); }
    QString caption() const override { return QStringLiteral("Ценники"); }

protected:
    void Build() override;
};

// "Расходная накладная".
class TqrepIssue : public TqrepOper {
public:
    using TqrepOper::TqrepOper;
    QString className() const override { return QStringLiteral("TqrepIssue"); }
    QString caption() const override { return QStringLiteral("Расходная накладная"); }
    // "От кого": the owner's name, address and telephone, one line each.
    QString OwnerText() const;

protected:
    void Build() override;
    void BuildHeader();
    void BuildSignatures();
    // The goods name (under the caption given), unit and quantity columns,
    // followed by the columns given.
    std::vector<Column> GoodsColumns(const QString& nameCaption, const std::vector<Column>& more) const;
    // The production forms' lines at cost price, their total, the signatures
    // and the page numbers.
    void BuildCostLines(const QString& goodsCaption);
};

// "Расходная накладная с НДС".
class TqrepIssueNDS : public TqrepIssue {
public:
    using TqrepIssue::TqrepIssue;
    QString className() const override { return QStringLiteral("TqrepIssueNDS"); }
    QString caption() const override { return QStringLiteral("Расходная накладная с НДС"); }

protected:
    void Build() override;
};

// "Заявка".
class TqrepOrder : public TqrepOper {
public:
    using TqrepOper::TqrepOper;
    QString className() const override { return QStringLiteral("TqrepOrder"); }
    QString caption() const override { return QStringLiteral("Заявка"); }

protected:
    void Build() override;
};

// "Произведено": the articles of a production document.
class TqrepProduction_AdmissionAfter : public TqrepIssue {
public:
    using TqrepIssue::TqrepIssue;
    QString className() const override { return QStringLiteral("TqrepProduction_AdmissionAfter"); }
    QString caption() const override { return QStringLiteral("Произведено"); }

protected:
    QString LinesStatement() const override;
    void Build() override;
};

// "Списание сырья на производство": lines of one goods item at one price
// summed; no owner or partner.
class TqrepProduction_WriteOffOfGoods : public TqrepIssue {
public:
    using TqrepIssue::TqrepIssue;
    QString className() const override { return QStringLiteral("TqrepProduction_WriteOffOfGoods"); }
    QString caption() const override { return QStringLiteral("Списание сырья на производство"); }
    void LoadData(int key) override;

protected:
    QString LinesStatement() const override;
    void Build() override;
};

// "Список товара для переучета": two detail columns per page.
class TqrepInventoryList : public TqrepOper {
public:
    using TqrepOper::TqrepOper;
    QString className() const override { return QStringLiteral("TqrepInventoryList"); }
    QString caption() const override { return QStringLiteral("Список товара для переучета"); }

protected:
    void Build() override;
};

// "Заказ": records "TYPE=DETAIL", "TvrName", "Zakaz", then one "TYPE=TOTAL",
// "TotalZakaz", written by the caller before Run.
class TqrepDemand : public TqrepMemoryStreamReport {
public:
    explicit TqrepDemand(TdtmdlDataStoreProto& dm);
    QString className() const override { return QStringLiteral("TqrepDemand"); }
    QString caption() const override { return QStringLiteral("Заказ"); }

protected:
    void Build() override;

private:
    QString m_ownerName;
    QString m_total;
};

// A receipt that did not print: the payment stays, the receipt prints again
// from the receipts journal.
QString ReceiptNotPrintedText();

// "Товарный чек" in Russian and in Ukrainian.
class TqrepCashier_ru : public TqrepOper {
public:
    using TqrepOper::TqrepOper;
    QString className() const override { return QStringLiteral("TqrepCashier_ru"); }
    QString caption() const override { return QStringLiteral("Товарный чек (Россия)"); }
    QString notPrintedText() const override { return ReceiptNotPrintedText(); }

protected:
    virtual bool ukrainian() const { return false; }
    void Build() override;
};

class TqrepCashier_ua : public TqrepCashier_ru {
public:
    using TqrepCashier_ru::TqrepCashier_ru;
    QString className() const override { return QStringLiteral("TqrepCashier_ua"); }
    QString caption() const override { return QStringLiteral("Товарный чек (Украина)"); }

protected:
    bool ukrainian() const override { return true; }
};

// "Товарный чек для принтера чеков": paper 60 mm wide, rescaled by the
// options of the receipt printer.
class TqrepCashier_ru_76 : public TqrepOper {
public:
    using TqrepOper::TqrepOper;
    QString className() const override { return QStringLiteral("TqrepCashier_ru_76"); }
    QString caption() const override { return QStringLiteral("Товарный чек для принтера чеков"); }
    QString notPrintedText() const override { return ReceiptNotPrintedText(); }
    void PrepareLayout() override;
    // The scale PrepareLayout applied to the elements (1 when none).
    double scale() const { return m_scale; }
    Money received() const;

protected:
    void Build() override;

private:
    double m_scale = 1.0;
};

// The form of a report class; nullptr for a class that is not built.
std::unique_ptr<TqrepOper> CreateDocumentForm(const QString& reportClass, TdtmdlDataStoreProto& dm);
