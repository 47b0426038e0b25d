/*
 * Builds the page layouts of the Ukrainian outgoing-document forms: the dispatch note (plain or
 * with VAT), the goods-and-transport note, the invoice and the tax invoice. Small helpers in the
 * anonymous namespace make boxed header cells, total rows and lines to fill in by hand. The base
 * class composes the supplier and partner text and hides the column header on a page holding only
 * the closing bands. Each Build adds title, column-header, detail and summary bands whose fields
 * take functions rather than text, so their values come from the document loaded when the report
 * runs. Every Build calls KeepColumnHeaderOffTheClosingPage after all its bands are added, then
 * AddPageNumbers.
 */
#include "print/forms/UaForms.h"

using band::Kind;

namespace {

// Vertically centred alignments shared by the cells below; AlignTopL is for blocks that may
// stretch over several lines.
constexpr auto AlignL = Qt::AlignLeft | Qt::AlignVCenter;
constexpr auto AlignR = Qt::AlignRight | Qt::AlignVCenter;
constexpr auto AlignC = Qt::AlignCenter;
constexpr auto AlignTopL = Qt::AlignLeft | Qt::AlignTop;

// A missing column gives an invalid QVariant, so the result is an empty string; surrounding blanks
// are always trimmed, so a column holding only spaces counts as empty for AddPart.
QString Text(const QVariantMap& row, const char* name)
{
    return row.value(QLatin1String(name)).toString().trimmed();
}

// Appends prefix + the column's text (+ suffix) when the column is filled.
void AddPart(QString& text, const QVariantMap& row, const char* prefix, const char* column, const char* suffix = "")
{
    // Example: prefix "\nЄДРПОУ " with ID " 123 " appends "\nЄДРПОУ 123"; an empty ID appends
    // nothing, so no empty line or bare caption is left behind.
    const QString v = Text(row, column);
    if (!v.isEmpty())
        text += QString::fromUtf8(prefix) + v + QString::fromUtf8(suffix);
}

// A boxed caption of a column header in small type.
band::Field& HeaderCell(band::Band& b, qreal x, qreal y, qreal w, qreal h, const QString& text, qreal size = 6.5)
{
    // Returns the field so a caller can chain more settings, as the goods columns do with
    // strong().
    return b.text(QRectF(x, y, w, h), text).boxed().align(AlignC).wrap().size(size);
}

// A bold caption right-aligned before a boxed figure.
band::Band& TotalRow(band::Report& r, qreal x, qreal w, std::function<QString()> label, std::function<QString()> value)
{
    // Each call adds a summary band 6 mm high of its own. The label ends 1 mm before x, so it sits
    // right-aligned just left of the boxed figure.
    band::Band& b = r.addBand(Kind::Summary, 6);
    b.field(QRectF(0, 0, x - 1, 6), std::move(label)).align(AlignR).strong();
    b.field(QRectF(x, 0, w, 6), std::move(value)).boxed().align(AlignR).strong();
    return b;
}

// A caption with a line to fill in by hand after it.
void Blank(band::Band& b, qreal x, qreal y, qreal labelWidth, qreal lineWidth, const QString& label)
{
    // The caption is aligned to the bottom of its 5 mm box so its baseline meets the line drawn at
    // y + 5. Example: Blank(b, 0, 0, 30, 166, ...) draws the caption over 0–30 mm and the line
    // from 30 to 196 mm.
    b.text(QRectF(x, y, labelWidth, 5), label).align(Qt::AlignLeft | Qt::AlignBottom);
    b.line(y + 5, x + labelWidth, x + labelWidth + lineWidth);
}

} // namespace

// --- Common part ---------------------------------------------------------

QString TqrepIssue_uaBase::vatCaption() const
{
    // VatRateText gives the rate's text; the caption adds only the "ПДВ (" prefix and the "%)"
    // suffix.
    return QStringLiteral("ПДВ (") + VatRateText(ndsRate()) + QStringLiteral("%)");
}

// This only walks the bands that already exist, so it must come after the last addBand of a Build.
// A column-header beforePrint set earlier is replaced, and a summary beforePrint assigned after
// this call would drop the wrapper.
void TqrepIssue_uaBase::KeepColumnHeaderOffTheClosingPage()
{
    // Resets the flag at the start of each run, so a second run or print starts with the header
    // shown again.
    m_report.beforeRun = [this] { m_closing = false; };
    // Only the first summary band in the list gets the wrapper; the later summary bands leave the
    // flag as it is.
    bool first = true;
    for (band::Band* b : m_report.bands()) {
        if (b->kind() == Kind::ColumnHeader) {
            // While the flag is set, every column-header band refuses to print.
            b->beforePrint = [this] { return !m_closing; };
        } else if (b->kind() == Kind::Summary && first) {
            // The closing bands are asked before the page that takes them begins.
            first = false;
            // The band's own condition is kept and still decides whether the band prints; an empty
            // one means the band always prints.
            std::function<bool()> own = b->beforePrint;
            b->beforePrint = [this, own] {
                m_closing = true;
                return own ? own() : true;
            };
        }
    }
}

bool TqrepIssue_uaBase::exempt() const
{
    // The rate is turned into Money before the zero test, so the test uses Money's own zero rather
    // than an exact floating-point compare.
    return Money::fromDouble(ndsRate()).isZero();
}

// With the name, each part after it starts on a new line. Without it, the ЄДРПОУ line ends with
// its own "\n" suffix, so an empty ID leaves no blank first line. The bank parts follow the
// account on the same line.
QString TqrepIssue_uaBase::SupplierDetails(const QVariantMap& owner, bool withName)
{
    // The letters of "P/p" are Latin, as the notes have always printed them.
    QString t;
    if (withName) {
        t = Text(owner, "LNAM");
        AddPart(t, owner, "\nЄДРПОУ ", "ID");
        AddPart(t, owner, "\nP/p ", "RS");
    } else {
        AddPart(t, owner, "ЄДРПОУ ", "ID", "\n");
        AddPart(t, owner, "P/p ", "RS");
    }
    AddPart(t, owner, " в ", "INBANK");
    AddPart(t, owner, " м. ", "INCITY");
    AddPart(t, owner, " МФО ", "MFO");
    AddPart(t, owner, "\nІПН ", "INDN");
    AddPart(t, owner, ", номер свідоцтва ", "NUMS");
    // The address part is added only when ADDRESS is filled. The city text is inserted even when
    // it is empty, and the part ends with ", " before the phone.
    if (!Text(owner, "ADDRESS").isEmpty())
        t += QStringLiteral("\nАдреса: ") + QStringLiteral(" м. ") + Text(owner, "CITY") + QStringLiteral(", ")
            + Text(owner, "ADDRESS") + QStringLiteral(", ");
    AddPart(t, owner, "  тел. ", "TEL");
    return t;
}

// An empty name still leaves the six leading blanks before the city and ЄДРПОУ part.
QString TqrepIssue_uaBase::PartnerLine(const QVariantMap& partner)
{
    QString second;
    AddPart(second, partner, "м. ", "CITY");
    AddPart(second, partner, ", ЄДРПОУ ", "ID");
    return Text(partner, "LNAM") + QString(6, u' ') + second;
}

// --- Dispatch notes ------------------------------------------------------

void TqrepIssue_ua::Build()
{
    // Every horizontal position below is in millimetres, measured from the left margin of the
    // printable width.
    const qreal W = m_report.pageWidth();
    band::Band& title = m_report.addBand(Kind::Title, 10);
    title
        .field(QRectF(0, 0, 0, 8),
               [this] { return QStringLiteral("Видаткова накладна № %1 від %2").arg(oper("NUM"), operDate("DAT1")); })
        .align(AlignC)
        .size(13)
        .strong();
    band::Band& from = m_report.addBand(Kind::Title, 6);
    from.text(QRectF(0, 0, 28, 5), QStringLiteral("Постачальник")).strong().align(AlignTopL);
    // The details are several lines long, so the field stretches the band from its 5 mm starting
    // height.
    from.field(QRectF(28, 0, W - 28, 5), [this] { return SupplierDetails(m_owner, true); }).stretching().align(AlignTopL);
    band::Band& to = m_report.addBand(Kind::Title, 10);
    to.text(QRectF(0, 1.5, 28, 5), QStringLiteral("Одержувач")).strong().align(AlignTopL);
    to.field(QRectF(28, 1.5, W - 28, 5), [this] { return part("LNAM"); }).stretching().align(AlignTopL);

    // The same choice picks both the column captions and the figures: with VAT the price is net of
    // the rate and the sum is the line's net; without it they are the price and the gross sum as
    // stored.
    const bool nds = withVat();
    AddLineTable({{QStringLiteral("Найменування товару"), 0, [this] { return line().LNAM; }, AlignL},
                  {QStringLiteral("Од."), 14, [this] { return line().EI; }, AlignL},
                  {QStringLiteral("Кількість"), 20, [this] { return kol(line().KOL); }},
                  {nds ? QStringLiteral("Ціна без ПДВ") : QStringLiteral("Прод. ціна"), 24,
                   [this, nds] { return prod(nds ? NetOfVat(line().PROD, ndsRate()) : line().PROD); }},
                  {nds ? QStringLiteral("Сума без ПДВ") : QStringLiteral("Сума"), 26,
                   [this, nds] { return sum(nds ? lineVat().net : lineVat().gross); }}});
    // The totals line up under the fifth table column, the sum column, using the position and
    // width the table records for it.
    const qreal x = m_columnLeft[4], w = m_columnWidth[4];
    // With VAT there are three rows (net, VAT, gross); without it a single row shows the gross
    // total.
    if (nds) {
        TotalRow(
            m_report, x, w, [] { return QStringLiteral("Всього без ПДВ"); }, [this] { return prod(documentVat().net); });
        TotalRow(
            m_report, x, w, [this] { return vatCaption(); }, [this] { return prod(documentVat().vat); });
        TotalRow(
            m_report, x, w, [] { return QStringLiteral("Всього з ПДВ"); }, [this] { return prod(total()); });
    } else {
        TotalRow(
            m_report, x, w, [] { return QStringLiteral("Всього"); }, [this] { return prod(total()); });
    }
    // Signature lines run at 9 mm and 19 mm, the bottoms of the 5 mm captions at 4 and 14 mm; the
    // receiver's line runs to the full width W.
    band::Band& signatures = m_report.addBand(Kind::Summary, 22);
    signatures.text(QRectF(0, 4, 20, 5), QStringLiteral("М.П."));
    signatures.text(QRectF(25, 4, 22, 5), QStringLiteral("Здав"));
    signatures.line(9, 47, 90);
    signatures.text(QRectF(100, 4, 20, 5), QStringLiteral("Прийняв"));
    signatures.line(9, 120, W);
    signatures.text(QRectF(25, 14, 30, 5), QStringLiteral("Гол. бухгалтер"));
    signatures.line(19, 55, 90);
    KeepColumnHeaderOffTheClosingPage();
    AddPageNumbers(true);
}

// --- Goods-and-transport note and invoice --------------------------------

TqrepIssue_ua_TTN::TqrepIssue_ua_TTN(TdtmdlDataStoreProto& dm) : TqrepIssue_uaBase(dm)
{
    // The 7 mm margins set here leave the 196 mm page width that Build lays out against.
    m_report.margins = QMarginsF(7, 7, 7, 7);
}

void TqrepIssue_ua_TTN::Build()
{
    const qreal W = m_report.pageWidth(); // 196 mm
    // The invoice subclass returns true here; the same layout then changes only its title, the
    // supplier name line and the signatures.
    const bool bill = invoice();
    band::Band& title = m_report.addBand(Kind::Title, 12);
    title
        .field(QRectF(0, 0, 0, 10),
               [this, bill] {
                   return bill ? QStringLiteral("Рахунок № %1 від %2").arg(oper("NUM"), operDate("DAT1"))
                               : QStringLiteral("Накладна № %1 на відпуск товарно-матеріальних цінностей від %2")
                                     .arg(oper("NUM"), operDate("DAT1"));
               })
        .align(AlignC)
        .size(11)
        .strong()
        .wrap();

    constexpr qreal L = 30; // where the values start
    band::Band& supplier = m_report.addBand(Kind::Title, 11);
    supplier.text(QRectF(0, 0, L, 5), QStringLiteral("Постачальник:")).strong().align(AlignTopL);
    // For the invoice the name is padded with six trailing blanks; the details go on the next 5 mm
    // row.
    supplier.field(QRectF(L, 0, W - L, 5), [this, bill] { return owner("LNAM") + (bill ? QString(6, u' ') : QString()); })
        .strong()
        .align(AlignTopL);
    supplier.field(QRectF(L, 5, W - L, 5), [this] { return SupplierDetails(m_owner, false); }).stretching().align(AlignTopL);
    band::Band& receiver = m_report.addBand(Kind::Title, 9);
    receiver.text(QRectF(0, 1.5, L, 5), QStringLiteral("Одержувач:")).strong().align(AlignTopL);
    receiver.field(QRectF(L, 1.5, W - L, 5), [this] { return PartnerLine(m_part); }).stretching().align(AlignTopL);

    // Four rows 6 mm apart. The proxy row splits into two: a 100 mm line from 30 to 130 mm, then
    // "від" at 132 mm and a line from 140 mm to 140 + 56 = 196 mm, the right edge.
    band::Band& basis = m_report.addBand(Kind::Title, 26);
    Blank(basis, 0, 0, L, W - L, QStringLiteral("Підстава:"));
    Blank(basis, 0, 6, L, W - L, QStringLiteral("Термін сплати: "));
    Blank(basis, 0, 12, L, W - L, QStringLiteral("Через кого:"));
    Blank(basis, 0, 18, L, 100, QStringLiteral("Доручення:"));
    Blank(basis, L + 102, 18, 8, W - L - 110, QStringLiteral("від"));

    // Columns: the goods name takes the rest of the width.
    std::vector<qreal> w = {9, 0, 14, 20, 24, 28};
    // The fixed widths add up to 95 mm, so the name column gets 196 − 95 = 101 mm. The running sum
    // gives the lefts 0, 9, 110, 124, 144 and 168, and the last column ends exactly at 196.
    w[1] = W - (w[0] + w[2] + w[3] + w[4] + w[5]);
    std::vector<qreal> x(w.size());
    for (std::size_t i = 1; i < w.size(); ++i)
        x[i] = x[i - 1] + w[i - 1];
    band::Band& header = m_report.addBand(Kind::ColumnHeader, 12);
    HeaderCell(header, x[0], 0, w[0], 12, QStringLiteral("№ п/п"), 7.5);
    HeaderCell(header, x[1], 0, w[1], 12, QStringLiteral("Найменування товару"), 8).strong();
    HeaderCell(header, x[2], 0, w[2], 12, QStringLiteral("Од."), 8).strong();
    HeaderCell(header, x[3], 0, w[3], 12, QStringLiteral("Кількість"), 8).strong();
    // The price caption spans the price and sum columns in the upper 6 mm, with their own captions
    // in the lower 6 mm of the 12 mm header.
    HeaderCell(header, x[4], 0, w[4] + w[5], 6, QStringLiteral("Ціна відпускна"), 8).strong();
    HeaderCell(header, x[4], 6, w[4], 6, QStringLiteral("Ціна"), 8).strong();
    HeaderCell(header, x[5], 6, w[5], 6, QStringLiteral("Сума"), 8).strong();
    band::Band& detail = m_report.addBand(Kind::Detail, 5);
    // x, w and detail are captured by reference only while Build runs; the rectangle is computed
    // at once and only the value function is kept by the field.
    const auto cell = [&](std::size_t i, std::function<QString()> value, Qt::Alignment a = AlignR) -> band::Field& {
        return detail.field(QRectF(x[i], 0, w[i], 5), std::move(value)).boxed().align(a);
    };
    // The number printed for each line is the report's running line number, not a stored column.
    cell(0, [this] { return QString::number(m_report.lineNumber()); });
    cell(
        1, [this] { return line().LNAM; }, AlignL)
        .stretching();
    cell(
        2, [this] { return line().EI; }, AlignC);
    cell(3, [this] { return kol(line().KOL); });
    // Net whatever the rate: with none it is the price itself.
    cell(4, [this] { return prod(NetOfVat(line().PROD, ndsRate())); });
    cell(5, [this] { return sum(lineVat().net); });

    // The totals sit under the sum column: left 168 mm and width 28 mm with the widths above.
    const qreal sx = x[5], sw = w[5];
    TotalRow(
        m_report, sx, sw, [] { return QStringLiteral("Усього без ПДВ"); }, [this] { return prod(documentVat().net); });
    TotalRow(
        m_report, sx, sw, [this] { return vatCaption(); }, [this] { return prod(documentVat().vat); });
    TotalRow(
        m_report, sx, sw, [] { return QStringLiteral("Усього до оплати"); }, [this] { return prod(total()); });

    band::Band& words = m_report.addBand(Kind::Summary, 17);
    words.text(QRectF(0, 3, 36, 9), QStringLiteral("Усього до оплати:")).strong().align(Qt::AlignLeft | Qt::AlignBottom);
    // The words of the total as printed, on up to two lines above the hint.
    words.field(QRectF(36, 3, W - 36, 9), [this] { return TotalInWords(total(), true); })
        .wrap()
        .align(Qt::AlignLeft | Qt::AlignBottom)
        .boxed(band::Bottom);
    words.text(QRectF(36, 12.5, W - 36, 3), QStringLiteral("(прописом)")).align(Qt::AlignHCenter | Qt::AlignTop).size(6);
    band::Band& exemptNote = m_report.addBand(Kind::Summary, 7);
    // The band prints only when the rate is zero.
    exemptNote.beforePrint = [this] { return exempt(); };
    exemptNote.text(QRectF(0, 1, W, 5), QStringLiteral("Без ПДВ згідно закону України № 168/97-ВР  п.5.1.7.")).align(AlignL);

    band::Band& signatures = m_report.addBand(Kind::Summary, 22);
    signatures.text(QRectF(0, 3, 20, 5), QStringLiteral("М.П."));
    // The gap between the slashes is where the name is written by hand; it follows the 40 mm
    // signature line that starts at 43 mm.
    const QString slashes = QStringLiteral("/                                         /");
    if (bill) {
        Blank(signatures, 25, 3, 22, 50, QStringLiteral("Керівник:"));
        Blank(signatures, 25, 13, 30, 42, QStringLiteral("Гол.бухгалтер"));
    } else {
        Blank(signatures, 25, 3, 18, 40, QStringLiteral("Здав:"));
        signatures.text(QRectF(85, 3, 60, 5), slashes).align(Qt::AlignLeft | Qt::AlignBottom);
        Blank(signatures, 25, 13, 18, 40, QStringLiteral("Прийняв"));
        signatures.text(QRectF(85, 13, 60, 5), slashes).align(Qt::AlignLeft | Qt::AlignBottom);
    }
    KeepColumnHeaderOffTheClosingPage();
    AddPageNumbers(true);
}

// --- Tax invoice ---------------------------------------------------------

QString TqrepIssue_ua_TAX::LinesStatement() const
{
    // DETAIL rows are joined to their goods in TVR through D.TVR = V.PRKEY, adding the name, unit
    // and KVED code that column 4 prints. Lines are sorted by goods name, and the line key orders
    // lines of equal name.
    return QStringLiteral(
        "SELECT D.*, V.LNAM, V.EI, V.KVED\nFROM DETAIL D, TVR V\nWHERE D.LKOP=:PRKEY and V.PRKEY=D.TVR\nORDER BY V.LNAM, D.PRKEY");
}

void TqrepIssue_ua_TAX::LoadData(int key)
{
    // The base load runs first so that documentVat() gives the figures of this key's document.
    TqrepIssue_uaBase::LoadData(key);
    // The column totals: the lines' net sums under the basic rate, or with
    // no rate their sums under the exemption; the total column follows.
    m_basic = m_exempt = m_column = Money();
    (ndsRate() > 0 ? m_basic : m_exempt) = documentVat().net;
    m_column = documentVat().net;
}

QStringList TqrepIssue_ua_TAX::TaxNumberBoxes(const QString& indn)
{
    // Example: " 1234 " gives the digits 1 to 4 in the first four boxes and eight empty boxes
    // after them; characters past the twelfth are dropped.
    const QString n = indn.trimmed();
    QStringList boxes;
    for (int i = 0; i < 12; ++i)
        boxes << (i < n.size() ? QString(n.at(i)) : QString());
    // A blank number shows "0" in the last box, the same fallback the certificate field uses for
    // an empty NUMS.
    if (n.isEmpty())
        boxes[11] = QStringLiteral("0");
    return boxes;
}

QString TqrepIssue_ua_TAX::Location(const QVariantMap& row)
{
    // City and address are joined whether or not they are filled, so empty columns leave only the
    // fixed separators.
    return QStringLiteral(" м. ") + Text(row, "CITY") + QStringLiteral(", ") + Text(row, "ADDRESS");
}

QString TqrepIssue_ua_TAX::BankLine(const QVariantMap& row)
{
    return QStringLiteral("Р/С ") + Text(row, "RS") + QStringLiteral(" МФО ") + Text(row, "MFO") + QLatin1Char(' ')
        + Text(row, "INBANK") + QLatin1Char(' ') + Text(row, "INCITY");
}

QString TqrepIssue_ua_TAX::linePrice() const
{
    // The same rate test as the column split below: only a rate above zero strips the VAT from the
    // price.
    return prod(ndsRate() > 0 ? NetOfVat(line().PROD, ndsRate()) : line().PROD);
}

QString TqrepIssue_ua_TAX::lineBasic() const
{
    // For any one line exactly one of lineBasic and lineExempt is filled, matching how LoadData
    // splits the totals.
    return ndsRate() > 0 ? sum(lineVat().net) : QString();
}

QString TqrepIssue_ua_TAX::lineExempt() const
{
    return ndsRate() > 0 ? QString() : sum(lineVat().net);
}

QString TqrepIssue_ua_TAX::lineTotal() const
{
    return sum(lineVat().net);
}

void TqrepIssue_ua_TAX::Build()
{
    // The layout assumes this printable width; the columns and the branch boxes below are sized to
    // end at 190 mm.
    const qreal W = m_report.pageWidth(); // 190 mm
    const auto none = [] { return QString(); };

    band::Band& top = m_report.addBand(Kind::Title, 44);
    const char* approved[] = {"ЗАТВЕРДЖЕНО", "Наказ Міністерства фінансів України", "№ 1379 від 01.11.2011"};
    for (int i = 0; i < 3; ++i)
        top.text(QRectF(W - 62, 3.5 * i, 62, 3.5), QString::fromUtf8(approved[i])).align(AlignL).size(7);
    // The copy and reason boxes are left unmarked.
    top.text(QRectF(0, 12, 50, 4.5), QStringLiteral("Оригінал (видається покупцю)")).align(AlignL).size(7);
    top.text(QRectF(50, 12, 4.5, 4.5), QString()).boxed();
    top.text(QRectF(0, 17, 50, 4.5), QStringLiteral("Копія (залишається у продавця)")).align(AlignL).size(7);
    top.text(QRectF(50, 17, 4.5, 4.5), QString()).boxed();
    top.text(QRectF(0, 22, 70, 3), QStringLiteral("(непотрібне виділити поміткою \"Х\")")).align(AlignL).size(5.5);
    top.text(QRectF(W - 62, 14, 50, 7), QStringLiteral("Не видається покупцю (тип причини)")).align(AlignL).wrap().size(7);
    top.text(QRectF(W - 11, 15, 4.5, 4.5), QString()).boxed();
    top.text(QRectF(W - 6.5, 15, 4.5, 4.5), QString()).boxed();
    top.text(QRectF(0, 26, W, 7), QStringLiteral("ПОДАТКОВА   НАКЛАДНА")).align(AlignC).size(13).strong();
    top.text(QRectF(0, 35, 52, 5), QStringLiteral("Дата виписки податкової накладної")).align(AlignL).size(7.5);
    top.field(QRectF(52, 35, 26, 5), [this] { return operDate("DAT1"); }).boxed().align(AlignC).strong();
    top.text(QRectF(90, 35, 30, 5), QStringLiteral("Порядковий номер")).align(AlignR).size(7.5);
    top.field(QRectF(121, 35, 34, 5), [this] { return oper("NUM"); }).boxed().align(AlignC).strong();
    top.text(QRectF(155, 35, 3, 5), QStringLiteral("/")).align(AlignC);
    // Five 4.5 mm boxes from 158 to 180.5 mm; the caption below spans exactly their 22.5 mm.
    for (int i = 0; i < 5; ++i)
        top.text(QRectF(158 + 4.5 * i, 35, 4.5, 5), QString()).boxed();
    top.text(QRectF(158, 40, 22.5, 3), QStringLiteral("(номер філії)")).align(Qt::AlignHCenter | Qt::AlignTop).size(5.5);

    // The two sides: the seller on the left, the buyer on the right.
    band::Band& sides = m_report.addBand(Kind::Title, 76);
    // With W = 190 each side is 92 mm wide: the seller over 0–92 mm, the buyer over 98–190 mm.
    const qreal half = W / 2;
    // The field functions capture the row pointer by value, not by reference, because they run
    // after Build returns; the pointers target m_owner and m_part, so they show whatever those
    // members hold when the report runs.
    const auto side = [&](qreal x, const QVariantMap* row, bool seller) {
        const QString who = seller ? QStringLiteral("продавця") : QStringLiteral("покупця");
        const qreal w = half - 3;
        sides.text(QRectF(x, 0, w, 5), seller ? QStringLiteral("Продавець") : QStringLiteral("Покупець")).align(AlignL).strong();
        sides
            .text(QRectF(x, 5, w, 4),
                  seller ? QStringLiteral("Особа (платник податку) – продавець")
                         : QStringLiteral("Особа (платник податку) – покупець"))
            .align(AlignL)
            .size(7);
        sides.field(QRectF(x, 9, w, 9), [row] { return Text(*row, "LNAM"); })
            .align(Qt::AlignLeft | Qt::AlignBottom)
            .wrap()
            .boxed(band::Bottom)
            .strong();
        sides
            .text(QRectF(x, 18, w, 3),
                  QStringLiteral("(найменування; прізвище, ім'я, по батькові – для фізичної особи – підприємця)"))
            .align(Qt::AlignHCenter | Qt::AlignTop)
            .size(5);
        sides.text(QRectF(x, 22, w, 4), QStringLiteral("Індивідуальний податковий номер ") + who).align(AlignL).size(7);
        // Twelve 5 mm boxes fill 60 mm. Each box's function rebuilds the whole box list and takes
        // its own index, so every box reads the same trimmed number.
        for (int i = 0; i < 12; ++i)
            sides.field(QRectF(x + 5 * i, 26, 5, 5), [row, i] { return TaxNumberBoxes(Text(*row, "INDN")).at(i); })
                .boxed()
                .align(AlignC)
                .strong();
        sides.text(QRectF(x, 32, w, 4), QStringLiteral("Місцезнаходження (податкова адреса) ") + who).align(AlignL).size(7);
        sides.field(QRectF(x, 36, w, 8), [row] { return Location(*row); })
            .align(Qt::AlignLeft | Qt::AlignBottom)
            .wrap()
            .boxed(band::Bottom);
        sides.field(QRectF(x, 45, w, 8), [row] { return BankLine(*row); })
            .align(Qt::AlignLeft | Qt::AlignBottom)
            .wrap()
            .boxed(band::Bottom)
            .size(8);
        sides.text(QRectF(x, 54, 30, 5), QStringLiteral("Номер телефону")).align(AlignL).size(7);
        sides.field(QRectF(x + 30, 54, w - 30, 5), [row] { return Text(*row, "TEL"); }).align(AlignL).boxed(band::Bottom);
        sides
            .text(QRectF(x, 60, w, 7),
                  QStringLiteral("Номер свідоцтва про реєстрацію платника податку\nна додану вартість (") + who
                      + QStringLiteral(")"))
            .align(AlignL)
            .wrap()
            .size(7);
        sides
            .field(QRectF(x, 67, w, 5),
                   [row] {
                       // An empty certificate number prints as "0" rather than an empty line.
                       const QString n = Text(*row, "NUMS");
                       return n.isEmpty() ? QStringLiteral("0") : n;
                   })
            .align(AlignL)
            .boxed(band::Bottom)
            .strong();
    };
    side(0, &m_owner, true);
    side(half + 3, &m_part, false);

    band::Band& contract = m_report.addBand(Kind::Title, 20);
    Blank(contract, 0, 0, 52, 70, QStringLiteral("Вид цивільно-правового договору"));
    Blank(contract, 125, 0, 8, 25, QStringLiteral("від"));
    Blank(contract, 160, 0, 6, W - 166, QStringLiteral("№"));
    contract.text(QRectF(52, 5, 70, 3), QStringLiteral("(вид договору)")).align(Qt::AlignHCenter | Qt::AlignTop).size(5.5);
    Blank(contract, 0, 9, 52, W - 52, QStringLiteral("Форма проведених розрахунків"));
    contract.text(QRectF(52, 14, W - 52, 3), QStringLiteral("(бартер, готівка, оплата з поточного рахунка, чек тощо)"))
        .align(Qt::AlignHCenter | Qt::AlignTop)
        .size(5.5);

    // Columns 1 to 12: the goods name takes the rest of the width.
    std::vector<qreal> w = {9, 16, 0, 17, 11, 13, 16, 16, 12, 12, 13, 19};
    // The sum includes the zero placeholder at index 2, so that entry must stay 0 for this to
    // work. The fixed widths add up to 154 mm, leaving the name column 190 − 154 = 36 mm; the
    // lefts run 0, 9, 25, 61, 78, 89, 102, 118, 134, 146, 158 and 171, and the last column ends at
    // 190.
    qreal fixed = 0;
    for (qreal v : w)
        fixed += v;
    w[2] = W - fixed;
    std::vector<qreal> x(w.size());
    for (std::size_t i = 1; i < w.size(); ++i)
        x[i] = x[i - 1] + w[i - 1];
    band::Band& header = m_report.addBand(Kind::ColumnHeader, 36);
    // Captions take the top 32 mm; a 4 mm row of column numbers 1 to 12 sits under them, filling
    // the 36 mm band.
    constexpr qreal H = 32;
    HeaderCell(header, x[0], 0, w[0], H, QStringLiteral("Розділ"), 6);
    HeaderCell(header, x[1], 0, w[1], H, QStringLiteral("Дата виникнення податкового зобов'язання продавця"), 5.5);
    HeaderCell(header, x[2], 0, w[2], H, QStringLiteral("Номенклатура постачання товарів/послуг продавця"), 6.5);
    HeaderCell(header, x[3], 0, w[3], H, QStringLiteral("Код товару\nзгідно з\nУКТ ЗЕД"), 6);
    HeaderCell(header, x[4], 0, w[4], H, QStringLiteral("Одиниця виміру товару"), 5.5);
    HeaderCell(header, x[5], 0, w[5], H, QStringLiteral("Кількість (об'єм, обсяг)"), 5.5);
    HeaderCell(header, x[6], 0, w[6], H, QStringLiteral("Ціна постачання одиниці товару/ послуги без урахування ПДВ"), 5.5);
    // The volume caption spans indices 7 to 10 (columns 8 to 11) in the top 10 mm. Below it are
    // the basic rate, the zero rate split into domestic and export, and the exemption.
    HeaderCell(
        header, x[7], 0, w[7] + w[8] + w[9] + w[10], 10,
        QStringLiteral("Обсяги постачання (база оподаткування) без урахування ПДВ, що підлягають оподаткуванню за ставками"),
        5.5);
    HeaderCell(header, x[7], 10, w[7], H - 10, QStringLiteral("Основна ставка"), 6);
    HeaderCell(header, x[8], 10, w[8] + w[9], 6, QStringLiteral("Нульова ставка"), 6);
    HeaderCell(header, x[8], 16, w[8], H - 16, QStringLiteral("постачання на митній території України"), 5);
    HeaderCell(header, x[9], 16, w[9], H - 16, QStringLiteral("експорт"), 5.5);
    HeaderCell(header, x[10], 10, w[10], H - 10, QStringLiteral("Звільнення\nвід ПДВ"), 6);
    HeaderCell(header, x[11], 0, w[11], H, QStringLiteral("Загальна сума коштів, що підлягає сплаті"), 5.5);
    for (std::size_t i = 0; i < w.size(); ++i)
        HeaderCell(header, x[i], H, w[i], 4, QString::number(i + 1), 6);

    // Every line is marked as section I, and each carries the document date as the date of the tax
    // obligation.
    band::Band& detail = m_report.addBand(Kind::Detail, 5);
    const auto cell = [&](std::size_t i, std::function<QString()> value, Qt::Alignment a = AlignR) -> band::Field& {
        return detail.field(QRectF(x[i], 0, w[i], 5), std::move(value)).boxed().align(a).size(7);
    };
    cell(
        0, [] { return QStringLiteral("I"); }, AlignC);
    cell(
        1, [this] { return operDate("DAT1"); }, AlignC);
    cell(
        2, [this] { return line().LNAM; }, AlignL)
        .stretching();
    cell(
        3, [this] { return line().KVED; }, AlignC)
        .size(6.5);
    cell(
        4, [this] { return line().EI; }, AlignC);
    cell(5, [this] { return kol(line().KOL); });
    cell(6, [this] { return linePrice(); });
    cell(7, [this] { return lineBasic(); });
    // The zero-rate columns are always printed empty.
    cell(8, none);
    cell(9, none);
    cell(10, [this] { return lineExempt(); });
    cell(11, [this] { return lineTotal(); });

    // Rows of the closing sections: the section, its caption over columns
    // 2 to 7, then the figures of columns 8 to 12.
    const auto section = [&](const QString& number, const QString& caption, std::function<QString()> basic,
                             std::function<QString()> exemptCell, std::function<QString()> totalCell) {
        band::Band& b = m_report.addBand(Kind::Summary, 5);
        b.text(QRectF(x[0], 0, w[0], 5), number).boxed().align(AlignC).size(7);
        // The caption spans from x[1] to x[7], 109 mm with the widths above, which covers columns
        // 2 to 7.
        b.text(QRectF(x[1], 0, x[7] - x[1], 5), caption).boxed().align(AlignL).size(7).strong();
        b.field(QRectF(x[7], 0, w[7], 5), std::move(basic)).boxed().align(AlignR).size(7);
        b.text(QRectF(x[8], 0, w[8], 5), QString()).boxed();
        b.text(QRectF(x[9], 0, w[9], 5), QString()).boxed();
        b.field(QRectF(x[10], 0, w[10], 5), std::move(exemptCell)).boxed().align(AlignR).size(7);
        b.field(QRectF(x[11], 0, w[11], 5), std::move(totalCell)).boxed().align(AlignR).size(7);
    };
    // Amounts of zero or below print as blanks, so section 1 leaves the column of the unused rate
    // empty.
    const auto positive = [this](Money v) { return v > Money() ? prod(v) : QString(); };
    const auto withRate = [this] { return ndsRate() > 0; };
    // The section 1 totals come from the values LoadData stored, not from sums built while
    // printing.
    section(
        QString(), QStringLiteral("Всього по розділу 1"), [=, this] { return positive(m_basic); },
        [=, this] { return positive(m_exempt); }, [=, this] { return positive(m_column); });
    section(QStringLiteral("II"), QStringLiteral("Зворотня (заставня) тара"), none, none, none);
    // With a rate, the VAT shows under the basic rate and the exempt column is blank. Without one,
    // the exempt column says "Без ПДВ". The total column shows the VAT amount in both cases.
    section(
        QStringLiteral("III"), QStringLiteral("Податок на додану вартість"),
        [=, this] { return withRate() ? prod(documentVat().vat) : QString(); },
        [=] { return withRate() ? QString() : QStringLiteral("Без ПДВ"); }, [=, this] { return prod(documentVat().vat); });
    // The gross total fills column 12 always and the basic-rate column only when there is a rate.
    section(
        QStringLiteral("IV"), QStringLiteral("Загальна сума з ПДВ"),
        [=, this] { return withRate() ? sum(documentVat().gross) : QString(); }, none,
        [this] { return sum(documentVat().gross); });

    band::Band& closing = m_report.addBand(Kind::Summary, 62);
    closing
        .text(
            QRectF(0, 2, W, 8),
            QStringLiteral("Суми ПДВ, нараховані (сплачені) в зв'язку з поставкою товарів (послуг), зазначених в цій накладній, "
                           "визначені правильно,\nвідповідають сумі податкових зобов'язань продавця і включені до реєстру "
                           "отриманих та виданих податкових накладних."))
        .align(AlignTopL)
        .wrap()
        .size(7);
    closing.text(QRectF(0, 16, 20, 5), QStringLiteral("М.П.")).align(AlignL);
    // The signer's name is written by hand.
    closing.field(QRectF(90, 14, W - 90, 6), none).boxed(band::Bottom);
    closing.text(QRectF(90, 20, W - 90, 3), QStringLiteral("(підпис і прізвище особи, яка склала подадкову накладну)"))
        .align(Qt::AlignHCenter | Qt::AlignTop)
        .size(5.5);
    closing
        .text(QRectF(0, 26, W, 7),
              QStringLiteral("* Посилання на пункт (підпункт), статтю, підрозділ, розділ Податкового кодексу України, якими "
                             "передбачено звільнення від оподаткування"))
        .align(AlignTopL)
        .wrap()
        .size(6);
    // Left blank as a line where the exemption reference is written by hand.
    closing.field(QRectF(0, 33, W, 5), none).boxed(band::Bottom);
    closing
        .text(
            QRectF(0, 41, W, 8),
            QStringLiteral("(1) Дата оплати ставиться у разі попередньої оплати поставки, на яку виписується податкова накладна, "
                           "для операцій з поставки товарів (послуг) відповідно до пункту 187.10 статті 187 розділу V "
                           "Податкового кодексу України."))
        .align(AlignTopL)
        .wrap()
        .size(6);
    closing
        .text(QRectF(0, 50, W, 5),
              QStringLiteral("(2) Зазначається повна або скорочена назва, що зазначена у статуті платника податку."))
        .align(AlignTopL)
        .wrap()
        .size(6);
    // This comes after the last summary band, so the first closing section row is the one that
    // sets the flag.
    KeepColumnHeaderOffTheClosingPage();
    AddPageNumbers(true);
}
