#pragma once

#include "core/Money.h"
#include "print/engine/BandReport.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;
class StoreOptions;
class TdtmdlDataStoreProto;

// A request to print one document: its key and the print parameters (a value
// list; only the receipt-printer form reads it).
struct TDocInfoOper {
    int key = 0;
    QString params;
};

// The base of every printed form: A4 portrait, margins 10 mm, a page number
// at the bottom right. Run(true) prints on the default printer (UserError
// with notPrintedText() when there is none or it refuses), Run(false) opens
// the preview above the window it is opened from (the print-mode dialog),
// from which the form can also be printed and saved as PDF.
class TqrepReport {
public:
    explicit TqrepReport(TdtmdlDataStoreProto& dm);
    virtual ~TqrepReport();
    TqrepReport(const TqrepReport&) = delete;
    TqrepReport& operator=(const TqrepReport&) = delete;

    virtual QString className() const = 0;
    // The caption of the preview window.
    virtual QString caption() const = 0;
    // What the user is told when the printer takes nothing.
    virtual QString notPrintedText() const;

    band::Report& report() { return m_report; }
    TdtmdlDataStoreProto& dataModule() const { return m_dm; }

    void Run(bool direct);
    void SavePdf(const QString& fileName);

    // Tests take the output here in place of the printer and the preview.
    using Output = std::function<void(TqrepReport& report, bool direct)>;
    static void SetOutput(Output output);

protected:
    // Lays out the bands; called once, before the first output.
    virtual void Build() = 0;
    void ensureBuilt();
    // "Страница n из m" (Ukrainian "Сторінка n з m") at the bottom right of every page.
    void AddPageNumbers(bool ukrainian = false);

    TdtmdlDataStoreProto& m_dm;
    band::Report m_report;

private:
    bool m_built = false;
};

// The VAT of one document, computed once for every form that prints it.
// Each line's amount is its sum rounded to kopecks, as it is printed; the
// document's amount is the sum of those, its amount without VAT
// net(amount) rounded to kopecks and its VAT the rest. A line's amount
// without VAT is its exact net cut to kopecks; the kopecks still missing
// to the document's net go one each to the lines that lost the most by the
// cut (the earlier line first on a tie), and a line's VAT is its amount
// less its net. So the lines' printed figures add up exactly to the
// printed totals, on every form of the document. With no rate (r ≤ 0) the
// net is the amount and the VAT 0.
struct TVatLine {
    Money gross, net, vat;
};
struct TDocumentVat {
    std::vector<TVatLine> lines;
    Money gross, net, vat;
};
TDocumentVat SplitVat(const std::vector<Money>& amounts, double rate);
// v rounded to kopecks, halves away from zero, as "#0.00" prints it.
Money Kopecks(Money v);

// One line of a document with the goods' name and unit and its two sums.
struct TOperLine {
    QString LNAM, EI;
    QString KVED; // the goods' customs code, when the statement reads it
    Money KOL, KOL2, UCH, PROD, PERC;
    Money SProd, SUch; // round4(KOL × PROD), round4(KOL × UCH)
};

// The base of the document forms: the document's header, its lines in goods
// name order, the owner card and the partner card, read through a
// transaction of its own before anything is printed.
class TqrepOper : public TqrepReport {
public:
    explicit TqrepOper(TdtmdlDataStoreProto& dm);
    ~TqrepOper() override;

    virtual void PrepareLayout() { }
    virtual void ApplyFormats();
    virtual void LoadData(int key);
    void PrintDocument(const TDocInfoOper& request, bool direct);

    const std::vector<TOperLine>& lines() const { return m_lines; }
    // The sum of one money column over all lines (the sales sums by default),
    // each line's value rounded to kopecks as its line prints it.
    Money linesTotal(Money TOperLine::*column = &TOperLine::SProd) const;
    // The line the detail band prints.
    const TOperLine& line() const;
    // The VAT of the lines' sales sums at the store's rate, and of the line
    // the detail band prints.
    const TDocumentVat& documentVat() const { return m_vat; }
    const TVatLine& lineVat() const;

    QString oper(const QString& name) const; // a column of the header, trimmed
    QString owner(const QString& name) const; // of PARTS row 0
    QString part(const QString& name) const; // of the partner
    // A date column of the header as "dd.mm.yyyy", empty when NULL.
    QString operDate(const QString& name) const;
    QString comment() const; // the "COMMENT" entry of ETC

    QString kol(Money v) const;
    QString uch(Money v) const;
    QString prod(Money v) const;
    QString perc(Money v) const;
    static QString sum(Money v); // "#0.00"

    double ndsRate() const { return m_nds; }

protected:
    // The statement of the lines; forms may order them otherwise.
    virtual QString LinesStatement() const;
    // Reads the lines of the statement with SProd and SUch.
    void ReadLines(const QString& statement, int key);
    // A line table: a running number first, then the given columns across
    // the width; each cell boxed. Adds the column header and the detail band.
    struct Column {
        QString caption;
        qreal width; // mm; 0 takes the rest of the width
        std::function<QString()> value;
        Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter;
    };
    band::Band& AddLineTable(const std::vector<Column>& columns, qreal width = 0);
    // A summary line under the last line table: the label right-aligned up
    // to the first column given, then each value boxed under its column.
    band::Band& AddTotals(const QString& label, const std::vector<std::pair<std::size_t, std::function<QString()>>>& totals);
    // Left edges of the columns of the last line table (after the number).
    std::vector<qreal> m_columnLeft;
    std::vector<qreal> m_columnWidth;

    TDocInfoOper m_request;
    QVariantMap m_oper, m_owner, m_part;
    std::vector<TOperLine> m_lines;
    TDocumentVat m_vat;
    int m_row = 0;
    QString m_fmtKol, m_fmtUch, m_fmtProd, m_fmtPerc;
    double m_nds = 0.2;
};

// A report without a data source: its rows are records of an in-memory
// stream, each a 4-byte little-endian length and that many bytes of a value
// list. The detail band reads the next record in its before-print hook.
class TqrepMemoryStreamReport : public TqrepReport {
public:
    explicit TqrepMemoryStreamReport(TdtmdlDataStoreProto& dm);

    void AddRecord(const QStringList& entries); // "name=value" each
    void Rewind() { m_position = 0; }
    bool ReadRecord(QString& record);
    static QString RecordValue(const QString& record, const QString& name);
    int RecordCount();
    bool FindRecord(const QString& name, const QString& value, QString& record);

    const QByteArray& stream() const { return m_stream; }

protected:
    QByteArray m_stream;
    int m_position = 0;
    int m_index = -1;
    int m_count = 0;
    QString m_record; // the record read last
};

// The net of a unit price, rate r a fraction: net(x) = round4(x ÷ (1 + r)).
Money NetOfVat(Money gross, double rate);
// r × 100 in the shortest plain form: "20", "18", "12,5".
QString VatRateText(double rate);
// The day in double quotes, the month in the genitive and the year:
// "\"5\" марта 2024 г." or, Ukrainian, "\"5\" березня 2024 р.".
QString ReceiptDateText(const QDate& date, bool ukrainian);
// Amounts in words of a total rounded to kopecks first, so that 0.9999 is
// "Один руб. 00 коп." and never "100 коп.". The forms of each country speak
// its money, whatever the store's currency: Russian forms roubles ("руб."),
// Ukrainian forms hryvnias.
QString TotalInWords(Money total, bool ukrainian);
