/*
 * Builds the document print forms on band::Report. Each Build adds title bands, then a line table,
 * totals, summary bands and page numbers through the form's helpers. Field texts are lambdas that
 * capture this, and the few locals they need by value. They run during every layout pass, after
 * Build has returned, so they read the document the form holds at print time. CreateDocumentForm
 * turns a form class name into a new form, and the receipt-printer form rescales its finished
 * layout in PrepareLayout from store options.
 */
#include "print/forms/Forms.h"

#include "core/Clock.h"
#include "core/NumberFormat.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "print/forms/RuForms.h"
#include "print/forms/UaForms.h"

#include <QLocale>

#include <cmath>

using band::Kind;

namespace {

// A bold centred title line: "<text> <NUM> от <DAT1>".
void AddTitle(band::Report& r, std::function<QString()> text)
{
    // A field width of 0 spans the whole band, so the 8 mm title line is centred across the page;
    // the band itself is 10 mm tall.
    band::Band& title = r.addBand(Kind::Title, 10);
    title.field(QRectF(0, 0, 0, 8), std::move(text)).align(Qt::AlignCenter).size(13).strong();
}

} // namespace

// --- Incoming waybill ----------------------------------------------------

void TqrepIncome::Build()
{
    // The two-argument arg fills %1 and %2 in one pass, so a "%2" inside the number is not
    // replaced by the date.
    AddTitle(m_report, [this] { return QStringLiteral("Приходная накладная № %1 от %2").arg(oper("NUM"), operDate("DAT1")); });
    band::Band& header = m_report.addBand(Kind::Title, 24);
    // The partner's name, city, phone and contact stack in 5 mm rows within the left 120 mm; the
    // dates sit to their right.
    header.field(QRectF(0, 0, 120, 5), [this] { return part("LNAM"); }).strong();
    header.field(QRectF(0, 5, 120, 5), [this] { return QStringLiteral("Город: ") + part("CITY"); });
    header.field(QRectF(0, 10, 120, 5), [this] { return QStringLiteral("Тел: ") + part("TEL"); });
    header.field(QRectF(0, 15, 120, 5), [this] { return QStringLiteral("Контактное лицо: ") + part("FDIR"); });
    header.text(QRectF(122, 0, 45, 5), QStringLiteral("Дата оплаты"));
    header.field(QRectF(167, 0, 23, 5), [this] { return operDate("DAT3"); }).align(Qt::AlignRight | Qt::AlignVCenter);
    // This label may wrap onto two lines in its 10 mm height, while its date stays in the first 5
    // mm.
    header.text(QRectF(122, 5, 45, 10), QStringLiteral("Дата поступления на склад")).wrap();
    header.field(QRectF(167, 5, 23, 5), [this] { return operDate("DAT2"); }).align(Qt::AlignRight | Qt::AlignVCenter);

    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    AddLineTable({{QStringLiteral("Наименование"), 0, [this] { return line().LNAM; }, left},
                  {QStringLiteral("Ед. изм."), 12, [this] { return line().EI; }, left},
                  {QStringLiteral("Кол-во"), 16, [this] { return kol(line().KOL); }},
                  {QStringLiteral("Закуп. цена"), 18, [this] { return uch(line().UCH); }},
                  {QStringLiteral("Сумма"), 20, [this] { return sum(line().SUch); }},
                  {QStringLiteral("% нац."), 13, [this] { return perc(line().PERC); }},
                  {QStringLiteral("Прод. цена"), 18, [this] { return prod(line().PROD); }},
                  {QStringLiteral("Сумма"), 20, [this] { return sum(line().SProd); }}});
    // Counting from 0, 4 and 7 line up with the two "Сумма" columns of the table above; the first
    // total is taken over SUch, the second with linesTotal's default.
    AddTotals(QStringLiteral("Итого"),
              {{4, [this] { return uch(linesTotal(&TOperLine::SUch)); }}, {7, [this] { return prod(linesTotal()); }}});
    AddPageNumbers();
}

// --- Price tags ----------------------------------------------------------

void TqrepIncome2::Build()
{
    // These are set before columnWidth is read, so w is a quarter of the page less the three gaps:
    // 47.125 mm on A4 with the default margins.
    m_report.detailColumns = 4;
    m_report.columnSpacing = 0.5;
    const qreal w = m_report.columnWidth();
    band::Band& tag = m_report.addBand(Kind::Detail, 28);
    // An empty boxed text the size of the band draws the tag's frame.
    tag.text(QRectF(0, 0, w, 28), QString()).boxed();
    tag.field(QRectF(1.5, 1, w - 3, 14), [this] { return line().LNAM + QStringLiteral(", ") + line().EI; })
        .align(Qt::AlignCenter)
        .wrap()
        .size(9);
    // The price fills the lower 12 mm of the 28 mm tag; 1.5 mm insets on both sides keep the texts
    // clear of the frame.
    tag.field(QRectF(1.5, 15, w - 3, 12), [this] { return prod(line().PROD); })
        .align(Qt::AlignRight | Qt::AlignVCenter)
        .size(20)
        .strong();
}

// --- Outgoing waybill ----------------------------------------------------

QString TqrepIssue::OwnerText() const
{
    // Address and phone go on their own lines only when present, so the "От кого" field stretches
    // to as many lines as there are.
    QString text = owner("LNAM");
    if (!owner("ADDRESS").isEmpty())
        text += QStringLiteral("\nАдрес: ") + QStringLiteral(" г. ") + owner("CITY") + QStringLiteral(", ") + owner("ADDRESS")
            + QStringLiteral(", ");
    if (!owner("TEL").isEmpty())
        text += QStringLiteral("\nтел. ") + owner("TEL");
    return text;
}

void TqrepIssue::BuildHeader()
{
    AddTitle(m_report, [this] { return QStringLiteral("Расходная накладная № %1 от %2").arg(oper("NUM"), operDate("DAT1")); });
    band::Band& from = m_report.addBand(Kind::Title, 6);
    from.text(QRectF(0, 0, 20, 5), QStringLiteral("От кого:")).strong().align(Qt::AlignLeft | Qt::AlignTop);
    // Stretching lets the band grow from 6 mm to hold every line of the owner's text.
    from.field(QRectF(20, 0, 170, 5), [this] { return OwnerText(); }).stretching().align(Qt::AlignLeft | Qt::AlignTop);
    band::Band& to = m_report.addBand(Kind::Title, 8);
    to.text(QRectF(0, 0, 20, 5), QStringLiteral("Кому:")).strong().align(Qt::AlignLeft | Qt::AlignTop);
    to.field(QRectF(20, 0, 170, 5), [this] { return part("LNAM"); }).stretching().align(Qt::AlignLeft | Qt::AlignTop);
}

void TqrepIssue::BuildSignatures()
{
    band::Band& signatures = m_report.addBand(Kind::Summary, 22);
    signatures.text(QRectF(0, 4, 20, 5), QStringLiteral("М.П."));
    signatures.text(QRectF(25, 4, 22, 5), QStringLiteral("Отпустил"));
    // Signature lines sit at 9 mm and 19 mm, under the 5 mm labels that start at 4 mm and 14 mm.
    signatures.line(9, 47, 90);
    signatures.text(QRectF(100, 4, 20, 5), QStringLiteral("Получил"));
    signatures.line(9, 120, 190);
    signatures.text(QRectF(25, 14, 30, 5), QStringLiteral("Гл. бухгалтер"));
    signatures.line(19, 55, 90);
}

std::vector<TqrepOper::Column> TqrepIssue::GoodsColumns(const QString& nameCaption, const std::vector<Column>& more) const
{
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    // These three columns are common to the issue-like forms: the name under the caption given,
    // the unit and the quantity.
    std::vector<Column> columns{{nameCaption, 0, [this] { return line().LNAM; }, left},
                                {QStringLiteral("Ед. изм."), 14, [this] { return line().EI; }, left},
                                {QStringLiteral("Кол-во"), 20, [this] { return kol(line().KOL); }}};
    // The extra columns follow the three common ones, so counting from 0 they are numbers 3 and 4,
    // and totals at 4 fall under the second.
    columns.insert(columns.end(), more.begin(), more.end());
    return columns;
}

void TqrepIssue::BuildCostLines(const QString& goodsCaption)
{
    AddLineTable(GoodsColumns(goodsCaption,
                              {{QStringLiteral("Закупочная цена"), 26, [this] { return uch(line().PROD); }},
                               {QStringLiteral("Сумма"), 26, [this] { return sum(line().SProd); }}}));
    AddTotals(QStringLiteral("Итого"), {{4, [this] { return sum(linesTotal()); }}});
    BuildSignatures();
    AddPageNumbers();
}

void TqrepIssue::Build()
{
    // Compared with BuildCostLines, this adds the header and prints the selling price.
    BuildHeader();
    AddLineTable(GoodsColumns(QStringLiteral("Наименование"),
                              {{QStringLiteral("Прод. цена"), 24, [this] { return prod(line().PROD); }},
                               {QStringLiteral("Сумма"), 26, [this] { return sum(line().SProd); }}}));
    AddTotals(QStringLiteral("Итого"), {{4, [this] { return prod(linesTotal()); }}});
    BuildSignatures();
    AddPageNumbers();
}

void TqrepIssueNDS::Build()
{
    BuildHeader();
    AddLineTable(GoodsColumns(QStringLiteral("Наименование"),
                              {{QStringLiteral("Цена без НДС"), 24, [this] { return prod(NetOfVat(line().PROD, ndsRate())); }},
                               {QStringLiteral("Сумма без НДС"), 26, [this] { return sum(lineVat().net); }}}));
    // These are read after the table is added, so x and w give the place of the "Сумма без НДС"
    // column, and the VAT amount lands beneath it.
    const qreal x = m_columnLeft[4], w = m_columnWidth[4];
    AddTotals(QStringLiteral("Итого без НДС"), {{4, [this] { return prod(documentVat().net); }}});
    band::Band& vat = m_report.addBand(Kind::Summary, 6);
    // The label runs from the left edge to 1 mm before the boxed VAT amount and is right-aligned
    // against it.
    vat.field(QRectF(0, 0, x - 1, 6), [this] { return QStringLiteral("НДС (") + VatRateText(ndsRate()) + QStringLiteral("%)"); })
        .align(Qt::AlignRight | Qt::AlignVCenter)
        .strong();
    vat.field(QRectF(x, 0, w, 6), [this] { return prod(documentVat().vat); })
        .boxed()
        .align(Qt::AlignRight | Qt::AlignVCenter)
        .strong();
    AddTotals(QStringLiteral("Итого с НДС"), {{4, [this] { return prod(documentVat().gross); }}});
    BuildSignatures();
    AddPageNumbers();
}

// --- Customer request ----------------------------------------------------

void TqrepOrder::Build()
{
    AddTitle(m_report, [this] { return QStringLiteral("Заявка № %1 от %2").arg(oper("NUM"), operDate("DAT1")); });
    band::Band& header = m_report.addBand(Kind::Title, 12);
    header.text(QRectF(0, 0, 25, 5), QStringLiteral("Продавец")).strong();
    header.field(QRectF(25, 0, 165, 5), [this] { return owner("LNAM"); });
    header.text(QRectF(0, 5, 25, 5), QStringLiteral("Покупатель")).strong();
    header.field(QRectF(25, 5, 165, 5), [this] { return part("LNAM"); });
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    AddLineTable({{QStringLiteral("Наименование"), 0, [this] { return line().LNAM; }, left},
                  {QStringLiteral("Ед. изм."), 14, [this] { return line().EI; }, left},
                  {QStringLiteral("Заявил"), 18, [this] { return kol(line().KOL); }},
                  {QStringLiteral("Получил"), 18, [this] { return kol(line().KOL2); }},
                  {QStringLiteral("Прод. цена"), 22, [this] { return prod(line().PROD); }},
                  {QStringLiteral("Сумма"), 24, [this] { return sum(line().SProd); }}});
    // 5 is the "Сумма" column, counting from 0.
    AddTotals(QStringLiteral("Итого"), {{5, [this] { return prod(linesTotal()); }}});
    AddPageNumbers();
}

// --- Production ----------------------------------------------------------

QString TqrepProduction_AdmissionAfter::LinesStatement() const
{
    // Joins each line of the document (:PRKEY) to its goods for name and unit, sorted by name.
    return QStringLiteral(
        "SELECT D.*, V.LNAM, V.EI\nFROM DETAIL D, TVR V\nWHERE D.LKOP=:PRKEY and V.PRKEY=D.TVR\nORDER BY V.LNAM");
}

void TqrepProduction_AdmissionAfter::Build()
{
    AddTitle(m_report, [this] { return QStringLiteral("Произведено № %1 от %2").arg(oper("NUM"), operDate("DAT1")); });
    band::Band& note = m_report.addBand(Kind::Title, 6);
    note.field(QRectF(0, 0, 0, 5), [this] { return comment(); }).stretching().align(Qt::AlignLeft | Qt::AlignTop);
    // The note grows to fit the comment; the goods table, totals and signatures follow as for the
    // write-off form.
    BuildCostLines(QStringLiteral("Наименование изделия"));
}

QString TqrepProduction_WriteOffOfGoods::LinesStatement() const
{
    // Lines with the same goods and price are merged into one, with their quantities summed as
    // SKOL.
    return QStringLiteral("SELECT D.TVR, V.LNAM, V.EI, D.PROD, SUM(D.KOL) AS SKOL\nFROM DETAIL D, TVR V\n"
                          "WHERE D.LKOP=:PRKEY and V.PRKEY=D.TVR\nGROUP BY D.TVR, V.LNAM, V.EI, D.PROD\nORDER BY V.LNAM, V.EI");
}

void TqrepProduction_WriteOffOfGoods::LoadData(int key)
{
    TqrepOper::LoadData(key);
    // Owner and partner are cleared after loading, so this form has neither to print.
    m_owner.clear();
    m_part.clear();
}

void TqrepProduction_WriteOffOfGoods::Build()
{
    AddTitle(m_report,
             [this] { return QStringLiteral("Списание сырья на производство № %1 от %2").arg(oper("NUM"), operDate("DAT1")); });
    BuildCostLines(QStringLiteral("Наименование сырья, комплектующих"));
}

// --- Stocktaking list ----------------------------------------------------

void TqrepInventoryList::Build()
{
    m_report.detailColumns = 2;
    m_report.columnSpacing = 1;
    band::Band& title = m_report.addBand(Kind::Title, 16);
    // The number and the date go on two centred lines of a 16 mm title.
    title.field(QRectF(0, 0, 0, 7), [this] { return QStringLiteral("Список товара для перучета № ") + oper("NUM"); })
        .align(Qt::AlignCenter)
        .size(13)
        .strong();
    title.field(QRectF(0, 7, 0, 6), [this] { return QStringLiteral("от ") + operDate("DAT1"); }).align(Qt::AlignCenter);
    band::Band& note = m_report.addBand(Kind::Title, 4);
    // A 4 mm band that grows to fit the comment.
    note.field(QRectF(0, 0, 0, 4), [this] { return comment(); }).stretching().align(Qt::AlignLeft | Qt::AlignTop);

    // Read at build time: the computed-quantity column is present only when the store option asks
    // for it.
    const bool showCalc = StoreOptions(m_dm).Inventory_ShowCalcKolInPrintForm();
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    std::vector<Column> columns{
        {QStringLiteral("Наименование товара"), 0, [this] { return line().LNAM + QStringLiteral(", ") + line().EI; }, left}};
    if (showCalc)
        columns.push_back(
            {QStringLiteral("Расчет. кол-во"), 17, [this] { return FormatFloat(QString(), line().KOL.toDouble()); }});
    // The "Фактич. кол-во" column prints empty, to be filled in by hand.
    columns.push_back({QStringLiteral("Фактич. кол-во"), 17, [] { return QString(); }});
    AddLineTable(columns);
    AddPageNumbers();
}

// --- Customer order list -------------------------------------------------

TqrepDemand::TqrepDemand(TdtmdlDataStoreProto& dm) : TqrepMemoryStreamReport(dm)
{
    // Narrower margins than the report's default of 10 mm on every side.
    m_report.margins = QMarginsF(10, 5, 5, 5);
}

void TqrepDemand::Build()
{
    {
        TPrivateQuery q(m_dm);
        // The record with PRKEY 0 gives the owner's name; with no such record the title reads just
        // "Заказ для ".
        q->sql = QStringList{QStringLiteral("SELECT LNAM FROM PARTS WHERE PRKEY=0")};
        q->open();
        m_ownerName = q->eof() ? QString() : q->field(QStringLiteral("LNAM")).asString().trimmed();
        q.free();
    }
    band::Band& title = m_report.addBand(Kind::Title, 16);
    title.field(QRectF(0, 0, 0, 8), [this] { return QStringLiteral("Заказ для ") + m_ownerName; })
        .align(Qt::AlignCenter)
        .size(13)
        .strong();
    title
        .field(QRectF(0, 8, 0, 6),
               [this] { return QStringLiteral("от ") + m_report.printTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")); })
        .align(Qt::AlignCenter);
    // Widths are taken from the page, with the 40 mm order column at the right edge.
    const qreal w = m_report.pageWidth();
    band::Band& header = m_report.addBand(Kind::ColumnHeader, 7);
    header.text(QRectF(0, 0, w - 40, 7), QStringLiteral("Наименование")).boxed().align(Qt::AlignCenter).strong();
    header.text(QRectF(w - 40, 0, 40, 7), QStringLiteral("Заказ")).boxed().align(Qt::AlignCenter).strong();
    band::Band& detail = m_report.addBand(Kind::Detail, 5);
    // Runs once per row in each pass and reads the next record each time; a record whose TYPE is
    // not "DETAIL" is consumed and its row left out.
    detail.beforePrint = [this] {
        if (!ReadRecord(m_record))
            return false;
        return RecordValue(m_record, QStringLiteral("TYPE")) == u"DETAIL";
    };
    detail.field(QRectF(0, 0, w - 40, 5), [this] { return RecordValue(m_record, QStringLiteral("TvrName")); })
        .boxed()
        .stretching()
        .align(Qt::AlignLeft | Qt::AlignVCenter);
    detail.field(QRectF(w - 40, 0, 40, 5), [this] { return RecordValue(m_record, QStringLiteral("Zakaz")); })
        .boxed()
        .align(Qt::AlignRight | Qt::AlignVCenter);
    band::Band& summary = m_report.addBand(Kind::Summary, 8);
    summary.beforePrint = [this] {
        QString record;
        // Without a TOTAL record the summary is left out; when one is found, m_total is set here,
        // before the field below reads it.
        if (!FindRecord(QStringLiteral("TYPE"), QStringLiteral("TOTAL"), record))
            return false;
        m_total = RecordValue(record, QStringLiteral("TotalZakaz"));
        return true;
    };
    summary.text(QRectF(0, 2, w - 40, 6), QStringLiteral("Общая сумма заказа:"))
        .align(Qt::AlignRight | Qt::AlignVCenter)
        .strong();
    summary.field(QRectF(w - 40, 2, 40, 6), [this] { return m_total; }).align(Qt::AlignRight | Qt::AlignVCenter).strong();
    AddPageNumbers();
}

// --- Receipts ------------------------------------------------------------

void TqrepCashier_ru::Build()
{
    // ukrainian() picks the language of every caption on the receipt.
    const bool ua = ukrainian();
    const QString s = ua ? QStringLiteral("ТОВАРНИЙ  ЧЕК  № %1 від %2") : QStringLiteral("ТОВАРНЫЙ  ЧЕК  № %1 от %2");
    // s and ua are captured by value because the title text is made during layout, after Build has
    // returned.
    AddTitle(m_report, [this, s, ua] {
        const QVariant d = m_oper.value(QStringLiteral("DAT1"));
        // DAT1 is read as a date and written out by ReceiptDateText in the chosen language.
        return s.arg(oper("NUM"), ReceiptDateText(d.toDate(), ua));
    });
    band::Band& firm = m_report.addBand(Kind::Title, 17);
    firm.text(QRectF(0, 0, 28, 5), ua ? QStringLiteral("Підприємство:") : QStringLiteral("Предприятие:")).strong();
    // The tax number is added only when it is set.
    firm.field(QRectF(28, 0, 162, 5), [this, ua] {
        QString t = owner("LNAM");
        if (!owner("INDN").isEmpty())
            t += (ua ? QStringLiteral(", ІПН ") : QStringLiteral(", ИНН ")) + owner("INDN");
        return t;
    });
    firm.text(QRectF(0, 5, 28, 5), ua ? QStringLiteral("Адреса:") : QStringLiteral("Адрес:")).strong();
    firm.field(QRectF(28, 5, 162, 5), [this, ua] {
        return (ua ? QStringLiteral("м. ") : QStringLiteral("г. ")) + owner("CITY") + QStringLiteral(", ") + owner("ADDRESS");
    });
    // The report fixes the print time before its first pass, so both passes print the same
    // seconds.
    firm.field(QRectF(0, 10, 0, 5), [this] { return m_report.printTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")); })
        .align(Qt::AlignRight | Qt::AlignVCenter);
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    AddLineTable({{ua ? QStringLiteral("Найменування") : QStringLiteral("Наименование"), 0, [this] { return line().LNAM; }, left},
                  {ua ? QStringLiteral("Од.") : QStringLiteral("Ед."), 14, [this] { return line().EI; }, left},
                  {ua ? QStringLiteral("Кількість") : QStringLiteral("Кол-во"), 20, [this] { return kol(line().KOL); }},
                  {ua ? QStringLiteral("Ціна") : QStringLiteral("Цена"), 24, [this] { return prod(line().PROD); }},
                  {ua ? QStringLiteral("Сума") : QStringLiteral("Сумма"), 26, [this] { return sum(line().SProd); }}});
    AddTotals(ua ? QStringLiteral("Всього") : QStringLiteral("Всего"), {{4, [this] { return prod(linesTotal()); }}});
    // The second totals line gives the VAT held within the total above.
    AddTotals(ua ? QStringLiteral("В т.ч. ПДВ") : QStringLiteral("В т.ч. НДС"),
              {{4, [this] { return prod(documentVat().vat); }}});
    band::Band& words = m_report.addBand(Kind::Summary, 20);
    words.text(QRectF(0, 2, 32, 5), ua ? QStringLiteral("Сума прописом") : QStringLiteral("Сумма прописью"))
        .strong()
        .align(Qt::AlignLeft | Qt::AlignTop);
    // Stretching lets the band grow past its 20 mm when the amount in words needs more lines.
    words.field(QRectF(32, 2, 158, 5), [this, ua] { return TotalInWords(linesTotal(), ua); })
        .stretching()
        .align(Qt::AlignLeft | Qt::AlignTop);
    // The signature label and its line sit at fixed places, 12 mm and 17 mm down the band.
    words.text(QRectF(100, 12, 20, 5), ua ? QStringLiteral("Підпис") : QStringLiteral("Подпись"));
    words.line(17, 120, 190);
    AddPageNumbers(ua);
}

// --- Receipt printer -----------------------------------------------------

Money TqrepCashier_ru_76::received() const
{
    const Money total = linesTotal();
    // Cash comes from the request's "Наличными" parameter; empty or unparsable text counts as
    // exact payment. Example: a total of 150 with "200" gives change of 50.
    const QString text = ReadListValue(m_request.params, QStringLiteral("Наличными")).trimmed();
    bool ok = false;
    const Money cash = Money::parse(text, &ok);
    return ok && !text.isEmpty() ? cash : total;
}

void TqrepCashier_ru_76::Build()
{
    // A 60 mm wide receipt page, 297 mm long, with no margins; PrepareLayout may later rescale it.
    m_report.pageSize = QPageSize(QSizeF(60, 297), QPageSize::Millimeter, QStringLiteral("Receipt60"), QPageSize::ExactMatch);
    m_report.margins = QMarginsF(0, 0, 0, 0);
    m_report.font = QFont(QStringLiteral("Arial"), 8);
    const qreal w = 60;
    const QString stars(53, u'*');
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    band::Band& title = m_report.addBand(Kind::Title, 28);
    title.text(QRectF(0, 0, w, 4), stars).align(Qt::AlignCenter);
    title.field(QRectF(0, 4, w, 4), [this] { return owner("LNAM"); }).align(Qt::AlignCenter);
    title
        .field(QRectF(0, 8, w, 4),
               [this] { return QStringLiteral("г. ") + owner("CITY") + QStringLiteral(", ") + owner("ADDRESS"); })
        .align(Qt::AlignCenter);
    // This field is left empty when the owner has no INDN.
    title
        .field(QRectF(0, 12, w, 4),
               [this] { return owner("INDN").isEmpty() ? QString() : QStringLiteral("ИНН ") + owner("INDN"); })
        .align(Qt::AlignCenter);
    title.field(QRectF(0, 17, w, 4), [this] { return QStringLiteral("ЧЕК  № ") + oper("NUM"); }).align(Qt::AlignCenter).strong();
    // The print time goes on the left and the cashier name from the request parameters on the
    // right, on one 4 mm row.
    title.field(QRectF(0, 22, 32, 4), [this] { return m_report.printTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")); })
        .align(left);
    title.field(QRectF(32, 22, 28, 4), [this] { return ReadListValue(m_request.params, QStringLiteral("Кассир")); }).align(right);

    band::Band& detail = m_report.addBand(Kind::Detail, 4);
    detail.field(QRectF(0, 0, w, 4), [this] { return line().LNAM + QStringLiteral(", ") + line().EI; }).stretching().align(left);
    // The amounts line is a child band, so it prints directly under the goods name and stays in
    // the same column.
    band::Band& amounts = m_report.addChild(detail, 4);
    // The amounts row spans 18 + 3 + 14 + 3 + 22 = 60 mm, the whole receipt width.
    amounts.field(QRectF(0, 0, 18, 4), [this] { return prod(line().PROD); }).align(right);
    amounts.text(QRectF(18, 0, 3, 4), QStringLiteral("*")).align(Qt::AlignCenter);
    amounts.field(QRectF(21, 0, 14, 4), [this] { return kol(line().KOL); }).align(right);
    amounts.text(QRectF(35, 0, 3, 4), QStringLiteral("=")).align(Qt::AlignCenter);
    amounts.field(QRectF(38, 0, 22, 4), [this] { return sum(line().SProd); }).align(right);

    band::Band& summary = m_report.addBand(Kind::Summary, 22);
    // The total prints in 12 pt bold; PrepareLayout may shrink these sizes.
    summary.text(QRectF(0, 1, 25, 7), QStringLiteral("ИТОГО")).size(12).strong().align(left);
    summary.field(QRectF(25, 1, 35, 7), [this] { return prod(linesTotal()); }).size(12).strong().align(right);
    summary.text(QRectF(0, 8, 30, 4), QStringLiteral("Наличными")).align(left);
    summary.field(QRectF(30, 8, 30, 4), [this] { return prod(received()); }).align(right);
    summary.text(QRectF(0, 12, 30, 4), QStringLiteral("Сдача")).align(left);
    // Change is the amount received minus the total; with no cash given it is 0.
    summary.field(QRectF(30, 12, 30, 4), [this] { return prod(received() - linesTotal()); }).align(right);
    summary.text(QRectF(0, 17, w, 4), stars).align(Qt::AlignCenter);
}

void TqrepCashier_ru_76::PrepareLayout()
{
    const StoreOptions options(m_dm);
    // Works on the bands Build made, so it must run after Build.
    const double move = options.Cashier_ru_76_MoveRight();
    const double width = options.Cashier_ru_76_Width();
    QSizeF page = m_report.pageSize.size(QPageSize::Millimeter);
    if (move != 0) {
        // A right shift becomes the left margin and widens the page by the same amount, so the
        // printable width stays 60 mm before any scaling.
        m_report.margins.setLeft(move);
        page.setWidth(page.width() + move);
    }
    // m_scale is reset each time, so it is 1 whenever the width is 76.
    m_scale = 1.0;
    // The layout is scaled only for a paper width other than 76, with f = width / 76. Example:
    // with no shift, a width of 58 gives f ≈ 0.763, the 60 mm page becomes trunc(45.8) = 45 mm,
    // and with Cashier_ru_76_Koef at 100 the scale equals f.
    if (width != 76) {
        const Money f = Money::fromDouble(width) / Money::fromInt(76);
        page.setWidth(std::trunc(page.width() * f.toDouble()));
        m_scale = (f * Money::fromDouble(options.Cashier_ru_76_Koef()) / Money::fromInt(100)).toDouble();
        // Positions are kept in tenths of a millimetre, font sizes in whole points.
        const auto scaled = [this](qreal v) { return std::trunc(v * m_scale * 10) / 10; };
        // Example at that scale: a 28 mm band becomes trunc(213.6) / 10 = 21.3 mm.
        for (band::Band* b : m_report.bands()) {
            b->height = scaled(b->height);
            for (band::Field& f : b->fields) {
                f.rect = QRectF(scaled(f.rect.left()), scaled(f.rect.top()), scaled(f.rect.width()), scaled(f.rect.height()));
                // Fields without their own size get the report font's size made explicit before
                // scaling: 8 pt × 0.763 gives 6 pt; a result below 1 becomes 0, which the engine
                // reads as the report's font size.
                f.fontSize = std::trunc((f.fontSize > 0 ? f.fontSize : m_report.font.pointSizeF()) * m_scale);
            }
        }
    }
    // Only the width has changed; the 297 mm length stays.
    m_report.pageSize = QPageSize(page, QPageSize::Millimeter, QStringLiteral("Receipt"), QPageSize::ExactMatch);
}

// --- Factory -------------------------------------------------------------

QString ReceiptNotPrintedText()
{
    return QStringLiteral("Чек не напечатан: принтер не найден или недоступен.\r"
                          "Оплата сохранена: чек можно напечатать ещё раз из журнала \"Чеки\".");
}

std::unique_ptr<TqrepOper> CreateDocumentForm(const QString& reportClass, TdtmdlDataStoreProto& dm)
{
    using Make = std::unique_ptr<TqrepOper> (*)(TdtmdlDataStoreProto&);
    // The table is built once and looked up by exact, case-sensitive name; both UPD names make the
    // same class, passing 1 or 2.
    static const std::pair<const char*, Make> forms[] = {
        {"TqrepIncome", [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepIncome>(d); }},
        {"TqrepIncome2", [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepIncome2>(d); }},
        {"TqrepIssue", [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepIssue>(d); }},
        {"TqrepIssueNDS",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepIssueNDS>(d); }},
        {"TqrepOrder", [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepOrder>(d); }},
        {"TqrepProduction_AdmissionAfter",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> {
             return std::make_unique<TqrepProduction_AdmissionAfter>(d);
         }},
        {"TqrepProduction_WriteOffOfGoods",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> {
             return std::make_unique<TqrepProduction_WriteOffOfGoods>(d);
         }},
        {"TqrepInventoryList",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepInventoryList>(d); }},
        {"TqrepCashier_ru",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepCashier_ru>(d); }},
        {"TqrepCashier_ua",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepCashier_ua>(d); }},
        {"TqrepCashier_ru_76",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepCashier_ru_76>(d); }},
        {"TqrepIssue_ru_torg12",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepIssue_ru_torg12>(d); }},
        {"TqrepIssue_ru_schetfactura",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepIssue_ru_schetfactura>(d); }},
        {"TqrepIssue_ru_upd1",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepIssue_ru_upd>(d, 1); }},
        {"TqrepIssue_ru_upd2",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepIssue_ru_upd>(d, 2); }},
        {"TqrepIssue_ru_schetnaoplatu",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepIssue_ru_schetnaoplatu>(d); }},
        {"TqrepIssue_ru_TN",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepIssue_ru_TN>(d); }},
        {"TqrepIssue_ua",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepIssue_ua>(d); }},
        {"TqrepIssueNDS_ua",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepIssueNDS_ua>(d); }},
        {"TqrepIssue_ua_TTN",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepIssue_ua_TTN>(d); }},
        {"TqrepIssue_ua_schetfactura",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepIssue_ua_schetfactura>(d); }},
        {"TqrepIssue_ua_TAX",
         [](TdtmdlDataStoreProto& d) -> std::unique_ptr<TqrepOper> { return std::make_unique<TqrepIssue_ua_TAX>(d); }},
    };
    // Comparing against QLatin1String builds no QString for each name.
    for (const auto& [name, make] : forms)
        if (reportClass == QLatin1String(name))
            return make(dm);
    // An unknown class name gives nullptr, so callers must check the result before use.
    return nullptr;
}
