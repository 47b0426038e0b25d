/*
 * Builds the print layouts of Russian issue documents: the TORG-12 consignment note, the VAT
 * invoice, the universal transfer document in status 1 or 2, the bill for payment and the road
 * transport waybill. LoadData reads the print options, may first run the form's settings dialog,
 * and then loads the operation. Each Build then adds bands to m_report whose field lambdas are
 * evaluated only when the report prints, so they see the loaded data and the partner's stored
 * entries through entry(). The transfer document reuses the invoice's title lines, table and
 * signatures, shifted right of a status column. TORG-12 records the page of every placed row and
 * derives per-page totals from those pages.
 */
#include "print/forms/RuForms.h"

#include "core/MoneyWords.h"
#include "core/TextHelpers.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "options/StoreOptions.h"
#include "print/forms/RuFormOptions.h"

#include <QRegularExpression>

#include <cmath>
#include <map>

using band::Kind;

namespace {

// Shorthand alignments shared by every layout below; the vertical part is always centred except
// for the top-aligned caption variant.
constexpr auto AlignL = Qt::AlignLeft | Qt::AlignVCenter;
constexpr auto AlignR = Qt::AlignRight | Qt::AlignVCenter;
constexpr auto AlignC = Qt::AlignCenter;
constexpr auto AlignTopL = Qt::AlignLeft | Qt::AlignTop;

// Reads a column of a record row as trimmed text; a column the map lacks yields an empty QVariant
// and so an empty string, which the requisites builders treat as "skip this part".
QString Text(const QVariantMap& row, const char* name)
{
    return row.value(QLatin1String(name)).toString().trimmed();
}

// A boxed caption of a column header in small type.
band::Field& HeaderCell(band::Band& b, qreal x, qreal y, qreal w, qreal h, const QString& text, qreal size = 6.5)
{
    // Returns the field so callers can still restyle it; the default 6.5 pt is overridden with 5
    // or 6 pt for the invoice and numbered rows.
    return b.text(QRectF(x, y, w, h), text).boxed().align(AlignC).wrap().size(size);
}

// The height of a small hint of the prescribed forms in a width: it wraps
// onto as many lines as it needs (estimated from the type's average width)
// and is never made smaller than 5 pt.
qreal HintHeight(const QString& text, qreal w, qreal size = 5.5)
{
    // Line count is estimated as characters × size × 0.21 divided by the width, rounded up. For 40
    // characters at 5.5 pt in 50 mm: 40 × 5.5 × 0.21 = 46.2, / 50 = 0.92, so 1 line. For 100
    // characters: 115.5 / 50 = 2.31, so 3 lines. Empty text still counts one line, and the max
    // with 1 keeps a zero width from dividing by zero.
    const int lines = std::max(1, int(std::ceil(text.size() * size * 0.21 / std::max<qreal>(1, w))));
    // Each line takes 2.5 mm plus 0.5 mm of padding: one line gives 3.0 mm, three lines give 8.0
    // mm.
    return 2.5 * lines + 0.5;
}

// A small hint under a line to fill in.
band::Field& Hint(band::Band& b, qreal x, qreal y, qreal w, const QString& text, qreal size = 5.5)
{
    // The rectangle's height comes from HintHeight, so a long hint grows downward instead of being
    // clipped, and callers that advance y use the same estimate.
    return b.text(QRectF(x, y, w, HintHeight(text, w, size)), text).align(Qt::AlignHCenter | Qt::AlignTop).wrap().size(size);
}

// A value on a line (lineHeight high) with its hint under it; returns the height used.
qreal Filled(band::Band& b, qreal x, qreal y, qreal w, std::function<QString()> value, const QString& hint, qreal size = 8,
             qreal lineHeight = 5, qreal hintSize = 5.5)
{
    // The value lambda is kept and called at print time; only the bottom border is drawn, which
    // forms the line to fill in.
    b.field(QRectF(x, y, w, lineHeight), std::move(value))
        .align(Qt::AlignHCenter | Qt::AlignBottom)
        .size(size)
        .boxed(band::Bottom);
    // Without a hint the next item starts 1 mm below the line.
    if (hint.isEmpty())
        return lineHeight + 1;
    Hint(b, x, y + lineHeight, w, hint, hintSize);
    // Returns line + 0.5 + hint height. With the default 5 mm line and a short hint, that is 5 +
    // 0.5 + 3.0 = 8.5 mm. The waybill and transfer sections chain their y positions on this value.
    return lineHeight + 0.5 + HintHeight(hint, w, hintSize);
}

// The currency line of the invoice: the store's text "код 643 наименование
// Российский рубль" as the layout in force asks it, "Российский рубль, 643";
// any other text as it is.
QString CurrencyNameAndCode(const QString& stored)
{
    // Static, so it is compiled once. The lazy name capture plus the trailing \s* drops trailing
    // spaces from the name. "код 643 наименование Российский рубль" matches with group 1 = 643 and
    // group 2 = the name.
    static const QRegularExpression codeAndName(QStringLiteral("^\\s*код\\s+(\\d+)\\s+наименование\\s+(.+?)\\s*$"));
    const QRegularExpressionMatch m = codeAndName.match(stored);
    // The groups are swapped into "name, code". Text that does not match the pattern, including
    // text already in that order, is returned unchanged.
    return m.hasMatch() ? m.captured(2) + QStringLiteral(", ") + m.captured(1) : stored;
}

} // namespace

// --- Common part ---------------------------------------------------------

void TqrepIssue_ru::LoadData(int key)
{
    // The options are read once per load. m_allowSettings gates both the dialog and every later
    // entry() lookup.
    const StoreOptions options = StoreOptions::Snapshot(m_dm);
    m_allowSettings = options.Print_QReports_AllowToEnterAdditionalSettings();
    m_unitCodes = options.PrintRuListEIKod();
    if (m_allowSettings) {
        // A form whose SettingsDialog returns null prints without asking; only a returned dialog
        // is loaded with the document's key and shown.
        if (std::unique_ptr<TfrmOptions_Issue_ru> dialog = SettingsDialog()) {
            dialog->LoadData(key);
            // Any close other than "ОК" throws with the stop text, so the operation is never
            // loaded and nothing prints.
            if (!dialog->Execute())
                throw UserError(PrintStoppedText);
        }
    }
    // The operation is loaded after the dialog, so whatever the dialog stored in the partner's
    // list is already in place when the document's rows are read.
    TqrepOper::LoadData(key);
}

QString TqrepIssue_ru::rateText() const
{
    // A rate of zero or below prints as "---" in the rate column.
    if (ndsRate() <= 0)
        return QStringLiteral("---");
    // The " %" suffix is added only when percentSign() asks for it.
    return VatRateText(ndsRate()) + (percentSign() ? QStringLiteral(" %") : QString());
}

QString TqrepIssue_ru::lineVatText() const
{
    // Untaxed lines show the literal "0" instead of a formatted zero sum.
    return ndsRate() > 0 ? sum(lineVat().vat) : QStringLiteral("0");
}

QString TqrepIssue_ru::linePrice() const
{
    // With a rate, the stored line price is shown net of VAT through NetOfVat, matching the "без
    // учета НДС" columns; without one, the stored price is printed as is.
    return prod(ndsRate() > 0 ? NetOfVat(line().PROD, ndsRate()) : line().PROD);
}

QString TqrepIssue_ru::entry(const QString& key) const
{
    // With extra settings switched off, every stored entry reads empty. The forms then fall back
    // to their defaults: payer to the partner's requisites, buyer address to the partner's
    // ADDRESS.
    if (!m_allowSettings)
        return {};
    // Entries live in the partner row's ETC value list; the value stored under the key is trimmed,
    // so a value of spaces counts as empty.
    return ReadListValue(m_part.value(QStringLiteral("ETC")).toString(), key).trimmed();
}

QString TqrepIssue_ru::unitCode(const QString& unit) const
{
    // The unit code is looked up in the unit list taken from the options at load time.
    return UnitCodeFromList(m_unitCodes, unit);
}

QString TqrepIssue_ru::ShortRequisites(const QVariantMap& row)
{
    // Starts from the name and appends each non-empty part with its prefix. For LNAM "A", INDN
    // "1", empty KPP and ADDRESS "B", the result is "A, ИНН 1, B".
    QString t = Text(row, "LNAM");
    const auto add = [&t, &row](const char* prefix, const char* column) {
        const QString v = Text(row, column);
        if (!v.isEmpty())
            t += QString::fromUtf8(prefix) + v;
    };
    // The prefixes are UTF-8 byte literals, so the lambda converts them with fromUtf8 before
    // appending.
    add(", ИНН ", "INDN");
    add(", КПП ", "KPP");
    add(", ", "ADDRESS");
    add(", ", "TEL");
    return t;
}

QString TqrepIssue_ru::FullRequisites(const QVariantMap& row)
{
    QString t = ShortRequisites(row);
    // The bank part is added only when an account number RS exists; without one, bank, city and
    // BIC are left out even if filled.
    if (Text(row, "RS").isEmpty())
        return t;
    const auto add = [&t, &row](const char* prefix, const char* column) {
        const QString v = Text(row, column);
        if (!v.isEmpty())
            t += QString::fromUtf8(prefix) + v;
    };
    // Appends ", р/с", then " в" bank and " г." city, then BIC and correspondent account, each
    // only when non-empty.
    add(", р/с ", "RS");
    add(" в ", "INBANK");
    add(" г.", "INCITY");
    add(", БИК: ", "MFO");
    add(", корр/с ", "KORS");
    return t;
}

// --- TORG-12 -------------------------------------------------------------

TqrepIssue_ru_torg12::TqrepIssue_ru_torg12(TdtmdlDataStoreProto& dm) : TqrepIssue_ru(dm)
{
    // Landscape with 7 mm margins all round; Build's column widths assume the resulting 283 mm
    // width.
    m_report.orientation = QPageLayout::Landscape;
    m_report.margins = QMarginsF(7, 7, 7, 7);
}

std::unique_ptr<TfrmOptions_Issue_ru> TqrepIssue_ru_torg12::SettingsDialog()
{
    return std::make_unique<TfrmOptions_Issue_ru_torg12>(m_dm);
}

QString TqrepIssue_ru_torg12::payer() const
{
    // A payer typed in the settings dialog wins over the partner's full requisites.
    const QString stored = entry(QStringLiteral("qrepIssue_ru_torg12_Platelchik"));
    return stored.isEmpty() ? FullRequisites(m_part) : stored;
}

void TqrepIssue_ru_torg12::Build()
{
    const qreal W = m_report.pageWidth(); // 283 mm
    // Runs before every run of the report: it clears the summary flag and gives each line a page
    // of 0 ("not placed yet"), so a second run does not reuse the pages of the first.
    m_report.beforeRun = [this] {
        m_summaryStarted = false;
        m_rowPage.assign(lines().size(), 0);
    };
    // Records the page each detail row lands on. An index outside the line count is ignored, so a
    // run with more rows than lines cannot write past the vector.
    m_report.detailPlaced = [this](int row) {
        if (row >= 0 && row < int(m_rowPage.size()))
            m_rowPage[std::size_t(row)] = m_report.pageNumber();
    };

    // Header block: the parties on the left, the code boxes on the right.
    band::Band& title = m_report.addBand(Kind::Title, 62);
    // The form's approval caption sits top-right in a 110 mm box and wraps onto two lines.
    title
        .text(QRectF(W - 110, 0, 110, 6),
              QStringLiteral("Унифицированная форма № ТОРГ-12. Утверждена постановлением Государственного комитета РФ по "
                             "статистике от 25.12.1998 г. №132"))
        .align(Qt::AlignRight | Qt::AlignTop)
        .wrap()
        .size(6);
    // The code boxes are 28 mm wide against the right edge. Their 48 mm labels end at W − 30,
    // leaving a 2 mm gap.
    const qreal codeX = W - 28, labelX = W - 78;
    // One row of the code column: a caption and an optional value lambda. An empty std::function
    // means a box to fill by hand.
    struct CodeRow {
        const char* label;
        std::function<QString()> value;
    };
    const std::vector<CodeRow> codes = {
        {"", [] { return QStringLiteral("Коды"); }},
        {"Форма по ОКУД", [] { return QStringLiteral("0330212"); }},
        {"по ОКПО", [this] { return owner("ID"); }},
        {"", {}},
        {"Вид деятельности по ОКДП", {}},
        {"по ОКПО", {}},
        {"по ОКПО", [this] { return owner("ID"); }},
        {"по ОКПО", {}},
        {"номер", {}},
        {"дата", {}},
        {"номер", {}},
        {"дата", {}},
        {"Вид операции", {}},
    };
    // Thirteen rows stacked 4 mm apart from y = 6, so the last one (Вид операции) starts at 54 and
    // ends at 58, inside the 62 mm title band.
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const qreal y = 6 + 4 * qreal(i);
        title.text(QRectF(labelX, y, 48, 4), QString::fromUtf8(codes[i].label)).align(AlignR).size(6.5);
        // Rows without a value get a lambda returning an empty string, so every box is drawn with
        // a callable field and the engine never calls an empty std::function.
        title
            .field(
                QRectF(codeX, y, 28, 4), codes[i].value ? codes[i].value : [] { return QString(); })
            .boxed()
            .align(AlignC)
            .size(7)
            .strong();
    }
    // This caption sits beside the last number/date pair of the code rows (y 46 and 50), which
    // belong to the transport waybill.
    title.text(QRectF(labelX - 30, 46, 30, 8), QStringLiteral("Транспортная накладная")).align(AlignR).wrap().size(6.5);
    // The parties' column ends 32 mm left of the code labels; on a 283 mm page that is 173 mm
    // wide. The party lambda below puts a 26 mm caption left of a wrapped value underlined to
    // partyW, with the hint beneath it.
    const qreal partyW = labelX - 32;
    // A party on two lines at most, its hint under them.
    const auto party = [&](qreal y, const QString& label, std::function<QString()> value, const QString& hint) {
        title.text(QRectF(0, y, 26, 5), label).align(Qt::AlignLeft | Qt::AlignBottom).size(7);
        title.field(QRectF(26, y, partyW - 26, 5), std::move(value))
            .align(Qt::AlignLeft | Qt::AlignBottom)
            .size(6)
            .boxed(band::Bottom)
            .wrap();
        if (!hint.isEmpty())
            Hint(title, 26, y + 5, partyW - 26, hint);
    };
    // The consignor has no caption of its own: its requisites fill an 8 mm underlined box from the
    // left edge, with the hint below.
    title.field(QRectF(0, 5, partyW, 8), [this] { return FullRequisites(m_owner); })
        .align(Qt::AlignLeft | Qt::AlignBottom)
        .size(6.5)
        .boxed(band::Bottom)
        .wrap();
    Hint(title, 0, 13, partyW, QStringLiteral("организация-грузотправитель, адрес, телефон и банковские реквизиты"));
    // A bare line for the structural unit, left for handwriting.
    title.line(19, 0, partyW);
    Hint(title, 0, 19, partyW, QStringLiteral("структурное подразделение"));
    // Consignee, supplier, payer and basis sit 7.5 mm apart; each takes a 5 mm line plus its hint.
    party(
        21.5, QStringLiteral("Грузополучатель"), [this] { return FullRequisites(m_part); },
        QStringLiteral("организация, адрес, телефон, банковские реквизиты"));
    party(
        29, QStringLiteral("Поставщик"), [this] { return FullRequisites(m_owner); },
        QStringLiteral("организация, адрес, телефон, банковские реквизиты"));
    party(
        36.5, QStringLiteral("Плательщик"), [this] { return payer(); },
        QStringLiteral("организация, адрес, телефон, банковские реквизиты"));
    // The basis comes only from the stored entry; with settings off it prints an empty line.
    party(
        44, QStringLiteral("Основание"), [this] { return entry(QStringLiteral("qrepIssue_ru_torg12_Osnovanie")); },
        QStringLiteral("договор, заказ-наряд"));
    // The number and date captions are boxed over the two value boxes on the row below.
    HeaderCell(title, 110, 52, 30, 4.5, QStringLiteral("Номер документа"));
    HeaderCell(title, 140, 52, 30, 4.5, QStringLiteral("Дата составления"));
    // The form title is right-aligned so it ends just left of the number box at x = 110.
    title.text(QRectF(40, 56.5, 68, 5.5), QStringLiteral("ТОВАРНАЯ НАКЛАДНАЯ")).align(AlignR).size(11).strong();
    title.field(QRectF(110, 56.5, 30, 5), [this] { return oper("NUM"); }).boxed().align(AlignC).size(9).strong();
    title.field(QRectF(140, 56.5, 30, 5), [this] { return operDate("DAT1"); }).boxed().align(AlignC).size(9).strong();

    // The columns: widths in mm, 283 in all.
    const std::vector<qreal> w = {8, 75, 14, 12, 11, 12, 12, 12, 15, 18, 20, 22, 11, 19, 22};
    // Left edges are running sums of the widths, which total 283 mm: x[1] = 8, x[2] = 83, x[7] =
    // 144, x[14] = 261.
    std::vector<qreal> x(w.size());
    qreal at = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        x[i] = at;
        at += w[i];
    }
    band::Band& header = m_report.addBand(Kind::ColumnHeader, 17);
    // The column header is suppressed once a summary band has started. A page that holds only the
    // closing part therefore repeats no header.
    header.beforePrint = [this] { return !m_summaryStarted; };
    // Three header levels: group captions in rows 0–5, sub-captions in 5–13, and single captions
    // spanning 0–13. The numbered row follows at 13–17.
    HeaderCell(header, x[0], 0, w[0], 13, QStringLiteral("№ п/п"));
    HeaderCell(header, x[1], 0, w[1] + w[2], 5, QStringLiteral("Товар"));
    HeaderCell(header, x[1], 5, w[1], 8, QStringLiteral("наименование, характеристика, артикул, сорт"));
    HeaderCell(header, x[2], 5, w[2], 8, QStringLiteral("код"));
    HeaderCell(header, x[3], 0, w[3] + w[4], 5, QStringLiteral("Единица"));
    HeaderCell(header, x[3], 5, w[3], 8, QStringLiteral("наим"));
    HeaderCell(header, x[4], 5, w[4], 8, QStringLiteral("код"));
    HeaderCell(header, x[5], 0, w[5], 13, QStringLiteral("Вид уп."));
    HeaderCell(header, x[6], 0, w[6] + w[7], 5, QStringLiteral("Количество"));
    HeaderCell(header, x[6], 5, w[6], 8, QStringLiteral("Кол в 1 м"));
    HeaderCell(header, x[7], 5, w[7], 8, QStringLiteral("мест, штук"));
    HeaderCell(header, x[8], 0, w[8], 13, QStringLiteral("Масса брутто"));
    HeaderCell(header, x[9], 0, w[9], 13, QStringLiteral("Кол-во (м. нетто)"));
    HeaderCell(header, x[10], 0, w[10], 13, QStringLiteral("Цена руб.коп."));
    HeaderCell(header, x[11], 0, w[11], 13, QStringLiteral("Сумма без учета НДС"));
    HeaderCell(header, x[12], 0, w[12] + w[13], 5, QStringLiteral("НДС"));
    HeaderCell(header, x[12], 5, w[12], 8, QStringLiteral("%"));
    HeaderCell(header, x[13], 5, w[13], 8, QStringLiteral("сумма"));
    HeaderCell(header, x[14], 0, w[14], 13, QStringLiteral("Сумма с учетом НДС"));
    // The column numbers 1 to 15 go under each column, as the form prints them.
    for (std::size_t i = 0; i < w.size(); ++i)
        HeaderCell(header, x[i], 13, w[i], 4, QString::number(i + 1), 6);

    band::Band& detail = m_report.addBand(Kind::Detail, 5);
    // Every detail cell is 5 mm high, boxed, in 7 pt, and right-aligned unless told otherwise.
    const auto cell = [&](std::size_t i, std::function<QString()> value, Qt::Alignment a = AlignR) -> band::Field& {
        return detail.field(QRectF(x[i], 0, w[i], 5), std::move(value)).boxed().align(a).size(7);
    };
    const auto none = [] { return QString(); };
    // The running line number is taken from the report while the row prints.
    cell(
        0, [this] { return QString::number(m_report.lineNumber()); }, AlignC);
    // Only the name cell is marked stretching; the other cells keep the fixed 5 mm height.
    cell(
        1, [this] { return line().LNAM; }, AlignL)
        .stretching();
    cell(2, none);
    cell(
        3, [this] { return line().EI; }, AlignC);
    cell(
        4, [this] { return unitCode(line().EI); }, AlignC);
    // Package type, places per package, places and gross mass (columns 5–8) stay empty boxes.
    for (std::size_t i : {5, 6, 7, 8})
        cell(i, none);
    // The net quantity goes in column 9; the price and the net, VAT and gross sums follow from the
    // line's VAT split.
    cell(9, [this] { return kol(line().KOL); });
    cell(10, [this] { return linePrice(); });
    cell(11, [this] { return sum(lineVat().net); });
    cell(
        12, [this] { return rateText(); }, AlignC);
    cell(13, [this] { return lineVatText(); });
    cell(14, [this] { return sum(lineVat().gross); });

    // A row of totals: the places and gross mass (no figures), the
    // quantity, "Х" under the price and the rate, and the three sums.
    const auto totalsRow = [&](band::Band& b, const QString& label, std::function<PageTotals()> totals) {
        // The caption is right-aligned up to 1 mm before x[7] = 144. Places and gross mass get
        // empty boxes; price and rate get "Х"; quantity, net, VAT and gross are figures.
        b.text(QRectF(0, 0, x[7] - 1, 5), label).align(AlignR).size(7).strong();
        for (std::size_t i : {7, 8})
            b.text(QRectF(x[i], 0, w[i], 5), QString()).boxed();
        for (std::size_t i : {10, 12})
            b.text(QRectF(x[i], 0, w[i], 5), QStringLiteral("Х")).boxed().align(AlignC).size(7);
        const auto figure = [&](std::size_t i, std::function<QString(const PageTotals&)> text) {
            // The totals source is copied into each field lambda and called again on every print,
            // so each page evaluates it for its own page number.
            b.field(QRectF(x[i], 0, w[i], 5), [totals, text] { return text(totals()); }).boxed().align(AlignR).size(7).strong();
        };
        figure(9, [this](const PageTotals& t) { return kol(t.quantity); });
        figure(11, [](const PageTotals& t) { return sum(t.net); });
        // An untaxed document shows "0" in the VAT total, matching lineVatText.
        figure(13, [this](const PageTotals& t) { return ndsRate() > 0 ? sum(t.vat) : QStringLiteral("0"); });
        figure(14, [](const PageTotals& t) { return sum(t.total); });
    };
    // Totals of the lines placed on the page now printing, read from the pages detailPlaced
    // recorded.
    const auto onThisPage = [this] { return pageTotals(m_report.pageNumber()); };

    // "Итого" of the lines of each page the closing part does not begin on,
    // right under them.
    band::Band& pageTotal = m_report.addBand(Kind::PageFooter, 5);
    // followsDetails places this footer straight under the page's last row instead of at the
    // bottom of the page.
    pageTotal.followsDetails = true;
    // Skipped on the page where the closing part begins, since the summary prints that page's
    // "Итого" itself, and skipped on pages holding no lines. In a 3-page run closing on page 3,
    // only pages 1 and 2 get this footer.
    pageTotal.beforePrint = [this] {
        const int page = m_report.pageNumber();
        return page != m_report.closingPage() && pageTotals(page).lines > 0;
    };
    totalsRow(pageTotal, QStringLiteral("Итого"), onThisPage);

    // The closing part: "Итого" of the lines of its page, when it has any,
    // and "Всего по накладной" of the whole document.
    band::Band& lastPageTotal = m_report.addBand(Kind::Summary, 5);
    // Setting the flag here stops the column header on any following page. The page's "Итого" is
    // printed only when this page holds lines.
    lastPageTotal.beforePrint = [this] {
        m_summaryStarted = true;
        return pageTotals(m_report.pageNumber()).lines > 0;
    };
    totalsRow(lastPageTotal, QStringLiteral("Итого"), onThisPage);
    band::Band& documentTotal = m_report.addBand(Kind::Summary, 5);
    // The grand total always prints; it also sets the flag in case the previous band was skipped.
    documentTotal.beforePrint = [this] {
        m_summaryStarted = true;
        return true;
    };
    // Page 0 makes pageTotals sum every line regardless of page.
    totalsRow(documentTotal, QStringLiteral("Всего по накладной"), [this] { return pageTotals(0); });

    // The closing text of the form: appendix count, record count in words, places, mass, volume
    // and the amount payable.
    band::Band& below = m_report.addBand(Kind::Summary, 25);
    below.text(QRectF(0, 1, 60, 5), QStringLiteral("Товарная накладная имеет приложение на")).align(AlignL).size(7);
    below.line(6, 60, 110);
    below.text(QRectF(112, 1, 22, 5), QStringLiteral("и содержит")).align(AlignL).size(7);
    // The record count is the number of lines, passed through NumberToStr, which matches the
    // "прописью" hint below it.
    below.field(QRectF(134, 1, 90, 5), [this] { return NumberToStr(double(lines().size())).trimmed(); })
        .align(Qt::AlignHCenter | Qt::AlignBottom)
        .size(7)
        .boxed(band::Bottom);
    below.text(QRectF(226, 1, 57, 5), QStringLiteral("порядковых номеров записей")).align(AlignL).size(7);
    Hint(below, 134, 6, 90, QStringLiteral("прописью"));
    below.text(QRectF(0, 8, 30, 5), QStringLiteral("Всего мест")).align(AlignL).size(7);
    below.line(13, 30, 110);
    Hint(below, 30, 13, 80, QStringLiteral("прописью"));
    below.text(QRectF(130, 8, 40, 5), QStringLiteral("Масса груза (нетто)")).align(AlignR).size(7);
    below.line(13, 172, 250);
    Hint(below, 172, 13, 78, QStringLiteral("прописью"));
    below.text(QRectF(0, 15, 30, 5), QStringLiteral("Общий объем:")).align(AlignL).size(7);
    below.line(20, 30, 110);
    below.text(QRectF(130, 15, 40, 5), QStringLiteral("Масса груза (брутто)")).align(AlignR).size(7);
    below.line(20, 172, 250);
    Hint(below, 172, 20, 78, QStringLiteral("прописью"));
    below.text(QRectF(0, 20, 40, 5), QStringLiteral("ВСЕГО К ОПЛАТЕ:")).align(AlignL).size(8).strong();
    // The amount payable is the document total in figures with " руб.".
    below.field(QRectF(40, 20, 70, 5), [this] { return sum(total()) + QStringLiteral(" руб."); }).align(AlignL).size(8).strong();

    // The signature block is a child of the closing text and is printed after it.
    band::Band& signs = m_report.addChild(below, 46);
    signs.text(QRectF(0, 1, 70, 5), QStringLiteral("Приложение (пасторта, сертификаты и т.п.) на")).align(AlignL).size(7);
    signs.line(6, 70, 100);
    signs.text(QRectF(101, 1, 15, 5), QStringLiteral("листах")).align(AlignL).size(7);
    signs.text(QRectF(0, 6, 30, 5), QStringLiteral("ВСЕГО К ОПЛАТЕ:")).align(AlignL).size(7).strong();
    // The total in words wraps within 110 mm and is underlined like a line to fill.
    signs.field(QRectF(30, 6, 110, 6), [this] { return TotalInWords(total(), false); })
        .align(Qt::AlignLeft | Qt::AlignBottom)
        .wrap()
        .size(7.5)
        .strong()
        .boxed(band::Bottom);
    Hint(signs, 30, 12, 110, QStringLiteral("прописью"));
    // Position and name come from stored entries under the given keys; the signature box stays
    // blank for the pen.
    const auto signature = [&](qreal y, const QString& label, const QString& dolz, const QString& fio) {
        signs.text(QRectF(0, y, 28, 5), label).align(AlignL).size(7);
        Filled(
            signs, 28, y, 40, [this, dolz] { return entry(dolz); }, QStringLiteral("должность"), 7);
        Filled(
            signs, 70, y, 25, [] { return QString(); }, QStringLiteral("подпись"), 7);
        Filled(
            signs, 97, y, 43, [this, fio] { return entry(fio); }, QStringLiteral("расшифровка подписи"), 7);
    };
    // The second "Отпуск разрешил" row has no caption and reads its own pair of keys, for a second
    // permitting person.
    signature(15, QStringLiteral("Отпуск разрешил"), QStringLiteral("qrepIssue_ru_torg12_OtpuskRazreshil_Dolz1"),
              QStringLiteral("qrepIssue_ru_torg12_Razreshil_FIO1"));
    signature(23, QString(), QStringLiteral("qrepIssue_ru_torg12_OtpuskRazreshil_Dolz2"),
              QStringLiteral("qrepIssue_ru_torg12_Razreshil_FIO2"));
    signature(31, QStringLiteral("Отпуск произвел"), QStringLiteral("qrepIssue_ru_torg12_OtpuskProizvel_Dolz1"),
              QStringLiteral("qrepIssue_ru_torg12_Proizvel_FIO1"));
    signs.text(QRectF(0, 40, 20, 5), QStringLiteral("М.П.")).align(AlignL).size(7);
    signs.text(QRectF(40, 40, 80, 5), QStringLiteral("\"____\" _______________ 20___ года")).align(AlignL).size(7);

    // The receiving side starts at x = 146 and runs to the right edge W.
    const qreal rx = 146;
    signs.text(QRectF(rx, 1, 137, 5), QStringLiteral("По доверенности № __________________ от ____________ г."))
        .align(AlignL)
        .size(7);
    signs.text(QRectF(rx, 6, 20, 5), QStringLiteral("выданной")).align(AlignL).size(7);
    signs.line(11, rx + 20, W);
    Hint(signs, rx + 20, 11, W - rx - 20, QStringLiteral("кем, кому (организация, место работы, должность, фамилия, и., о.)"));
    // Each receiving row is blank throughout: nothing about the receiver is stored, only the
    // captions and hints print.
    const auto blank = [&](qreal y, const QString& label) {
        signs.text(QRectF(rx, y - 2, 34, 8), label).align(AlignL).wrap().size(7);
        Filled(
            signs, rx + 34, y, 35, [] { return QString(); }, QStringLiteral("должность"), 7);
        Filled(
            signs, rx + 71, y, 25, [] { return QString(); }, QStringLiteral("подпись"), 7);
        Filled(
            signs, rx + 98, y, W - rx - 98, [] { return QString(); }, QStringLiteral("расшифровка подписи"), 7);
    };
    blank(16, QStringLiteral("Груз принял"));
    blank(27, QStringLiteral("Груз получил грузополучатель"));
    signs.text(QRectF(rx, 40, 20, 5), QStringLiteral("М.П.")).align(AlignL).size(7);
    signs.text(QRectF(rx + 40, 40, 80, 5), QStringLiteral("\"____\" _______________ 20___ года")).align(AlignL).size(7);
    // Page numbering is added last, once every band exists.
    AddPageNumbers();
}

// Page 0 sums every line; any other page sums only the lines whose recorded page equals it.
TqrepIssue_ru_torg12::PageTotals TqrepIssue_ru_torg12::pageTotals(int page) const
{
    PageTotals t;
    const TDocumentVat& vat = documentVat();
    // The loop stops at the shorter of the lines and their VAT split, so the two indices always
    // refer to the same line.
    for (std::size_t i = 0; i < lines().size() && i < vat.lines.size(); ++i) {
        // A line beyond the recorded pages, or placed elsewhere, is skipped. Before a run every
        // page is 0, so any page above 0 sums to nothing. With pages [1, 1, 2], page 2 counts one
        // line.
        if (page != 0 && (i >= m_rowPage.size() || m_rowPage[i] != page))
            continue;
        ++t.lines;
        t.quantity += lines()[i].KOL;
        t.net += vat.lines[i].net;
        t.vat += vat.lines[i].vat;
        t.total += vat.lines[i].gross;
    }
    return t;
}

// --- VAT invoice ---------------------------------------------------------

TqrepIssue_ru_schetfactura::TqrepIssue_ru_schetfactura(TdtmdlDataStoreProto& dm) : TqrepIssue_ru(dm)
{
    // Same landscape page and margins as TORG-12, so the invoice table's fixed widths fit the same
    // width.
    m_report.orientation = QPageLayout::Landscape;
    m_report.margins = QMarginsF(7, 7, 7, 7);
}

std::unique_ptr<TfrmOptions_Issue_ru> TqrepIssue_ru_schetfactura::SettingsDialog()
{
    return std::make_unique<TfrmOptions_Issue_ru_schetfactura>(m_dm);
}

void TqrepIssue_ru_schetfactura::Build()
{
    const qreal W = m_report.pageWidth();
    // The title band's height is shared with the transfer document, which draws its status column
    // beside the same lines.
    band::Band& title = m_report.addBand(Kind::Title, InvoiceTitleHeight());
    BuildInvoiceLines(title, 0, W);
    BuildInvoiceTable(false);
    band::Band& signs = m_report.addBand(Kind::Summary, 22);
    // The signatures start 2 mm into a 22 mm band: two rows of signers 8.5 mm apart.
    BuildInvoiceSignatures(signs, 0, 2, W);
    AddPageNumbers();
}

qreal TqrepIssue_ru_schetfactura::InvoiceTitleHeight()
{
    // 8 mm for the appendix caption, 14 rows of 3.5 mm, 2 mm of extra gaps and 1 mm of margin: 60
    // mm. It must grow if rows are added to BuildInvoiceLines.
    return 8 + 14 * 3.5 + 2 + 1;
}

void TqrepIssue_ru_schetfactura::BuildInvoiceLines(band::Band& title, qreal x0, qreal width)
{
    // The layout of Appendix No. 1 to Government Decree No. 1137 of 26.12.2011
    // as amended by Decree No. 534 of 02.04.2021 (in force since 01.07.2021).
    const qreal right = x0 + width;
    // The appendix captions sit on two 3 mm lines in a 150 mm box right-aligned at the right edge.
    const char* appendix[] = {"Приложение № 1 к постановлению Правительства Российской Федерации от 26 декабря 2011 г. № 1137",
                              "(в ред. постановления Правительства Российской Федерации от 2 апреля 2021 г. № 534)"};
    for (int i = 0; i < 2; ++i)
        title.text(QRectF(right - 150, 3 * i, 150, 3), QString::fromUtf8(appendix[i])).align(AlignR).size(6);
    struct Row {
        const char* label;
        std::function<QString()> value;
        const char* number;
        bool strong;
    };
    // The correction number and date always print as "--", since corrections are not supported
    // here.
    const QString dash = QStringLiteral("--");
    const std::vector<Row> rows = {
        {"Счет-фактура №", [this] { return oper("NUM") + QStringLiteral("   от   ") + operDate("DAT1"); }, "(1)", true},
        {"Исправление №", [dash] { return dash + QStringLiteral("   от   ") + dash; }, "(1а)", false},
        {"Продавец:", [this] { return owner("LNAM"); }, "(2)", false},
        {"Адрес:", [this] { return owner("ADDRESS"); }, "(2а)", false},
        {"ИНН/КПП продавца:", [this] { return owner("INDN") + QStringLiteral(" / ") + owner("KPP"); }, "(2б)", false},
        {"Грузоотправитель и его адрес:", [this] { return owner("LNAM") + QStringLiteral(", ") + owner("ADDRESS"); }, "(3)",
         false},
        {"Грузополучатель и его адрес:", [this] { return part("LNAM") + QStringLiteral(", ") + part("ADDRESS"); }, "(4)", false},
        {"К платежно-расчетному документу №", [] { return QStringLiteral("________   от   ________"); }, "(5)", false},
        {"Документ об отгрузке № п/п",
         [this] {
             // Several lines are cited as a range of row numbers: 5 lines give "1 - 5", a single
             // line gives "1".
             const QString numbers = lines().size() > 1 ? QStringLiteral("1 - %1").arg(lines().size()) : QStringLiteral("1");
             return numbers + QStringLiteral("   № ") + oper("NUM") + QStringLiteral("   от   ") + operDate("DAT1");
         },
         "(5а)", false},
        {"Покупатель:", [this] { return part("LNAM"); }, "(6)", false},
        {"Адрес:",
         [this] {
             // A buyer address stored in the settings overrides the partner's own address.
             const QString stored = entry(QStringLiteral("qrepIssue_ru_schetfactura_AdressPlatelchika"));
             return stored.isEmpty() ? part("ADDRESS") : stored;
         },
         "(6а)", false},
        {"ИНН/КПП покупателя:", [this] { return part("INDN") + QStringLiteral(" / ") + part("KPP"); }, "(6б)", false},
        {"Валюта: наименование, код", [this] { return CurrencyNameAndCode(StoreOptions::Snapshot(m_dm).PrintRuValutaKod()); },
         "(7)", false},
        {"Идентификатор государственного контракта, договора (соглашения) (при наличии):", [] { return QString(); }, "(8)",
         false},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows are 3.5 mm apart from y = 7, with 1.5 mm extra after the number and correction
        // rows. Row 13 starts at 7 + 45.5 + 1.5 = 54 and ends at 58, within the 60 mm title.
        const qreal y = 7 + 3.5 * qreal(i) + (i > 1 ? 1.5 : 0);
        // Only the invoice number row is marked strong: it gets 9 pt bold text and a narrower
        // caption.
        const bool first = rows[i].strong;
        // The last row's caption is long, so it gets 100 mm; the number row gets 30 mm and every
        // other row 52 mm.
        const qreal labelWidth = i + 1 == rows.size() ? 100 : first ? 30 : 52;
        band::Field& label
            = title.text(QRectF(x0, y, labelWidth, 4), QString::fromUtf8(rows[i].label)).align(AlignL).size(first ? 9 : 7);
        // The value is at most 180 mm wide and always leaves 14 mm for the row's number at the
        // right. With width 283 and a 52 mm caption: min(180, 217) = 180.
        band::Field& value
            = title.field(QRectF(x0 + labelWidth, y, std::min<qreal>(180, width - labelWidth - 14), 4), rows[i].value)
                  .align(AlignL)
                  .size(first ? 9 : 7)
                  .boxed(band::Bottom);
        // Boldness is set on the fields themselves, on top of the 9 pt size, and only for the
        // first row.
        label.bold = value.bold = first;
        // The form's own row number in parentheses goes in a 12 mm box against the right edge.
        title.text(QRectF(right - 12, y, 12, 3.5), QString::fromUtf8(rows[i].number)).align(AlignR).size(7);
    }
}

// codeColumn puts an extra "А" column before the invoice's columns; the transfer document passes
// true.
void TqrepIssue_ru_schetfactura::BuildInvoiceTable(bool codeColumn)
{
    const qreal W = m_report.pageWidth();
    struct Col {
        const char* number;
        // Exactly one column has width 0 and takes whatever the fixed widths leave.
        qreal width; // 0: the rest of the width
        const char* caption;
        std::function<QString()> value;
        Qt::Alignment alignment;
    };
    const auto none = [] { return QString(); };
    const auto dashes = [] { return QStringLiteral("---"); };
    std::vector<Col> cols;
    // The code column is pushed first so the "А" column ends up leftmost.
    if (codeColumn)
        cols.push_back({"А", 12, "Код товара/ работ, услуг", none, AlignC});
    const std::vector<Col> invoice = {
        {"1", 8, "№ п/п", [this] { return QString::number(m_report.lineNumber()); }, AlignC},
        {"1а", 0, "Наименование товара (описание выполненных работ, оказанных услуг), имущественного права",
         [this] { return line().LNAM; }, AlignL},
        {"1б", 10, "Код вида товара", none, AlignC},
        {"2", 9, "код", [this] { return unitCode(line().EI); }, AlignC},
        {"2а", 12, "условное обозначение (национальное)", [this] { return line().EI; }, AlignC},
        {"3", 14, "Количество (объем)", [this] { return kol(line().KOL); }, AlignR},
        {"4", 17, "Цена (тариф) за единицу измерения", [this] { return linePrice(); }, AlignR},
        {"5", 20, "Стоимость товаров (работ, услуг), имущественных прав без налога – всего",
         [this] { return sum(lineVat().net); }, AlignR},
        {"6", 14, "В том числе сумма акциза", [] { return QStringLiteral("без акциза"); }, AlignC},
        {"7", 11, "Налоговая ставка", [this] { return rateText(); }, AlignC},
        {"8", 17, "Сумма налога, предъявляемая покупателю", [this] { return lineVatText(); }, AlignR},
        {"9", 20, "Стоимость товаров (работ, услуг), имущественных прав с налогом – всего",
         [this] { return sum(lineVat().gross); }, AlignR},
        {"10", 10, "цифровой код", dashes, AlignC},
        {"10а", 13, "краткое наименование", dashes, AlignC},
        {"11", 21,
         "Регистрационный номер декларации на товары или регистрационный номер партии товара, подлежащего прослеживаемости",
         dashes, AlignC},
        {"12", 10, "код", none, AlignC},
        {"12а", 14, "условное обозначение", none, AlignC},
        {"13", 20,
         "Количество товара, подлежащего прослеживаемости, в количественной единице измерения товара, используемой в целях "
         "осуществления прослеживаемости",
         none, AlignR},
    };
    cols.insert(cols.end(), invoice.begin(), invoice.end());
    // The fixed widths total 240 mm, or 252 with the code column. On a 283 mm width the name
    // column therefore gets 43 mm, or 31.
    qreal fixed = 0;
    for (const Col& c : cols)
        fixed += c.width;
    std::vector<qreal> x(cols.size()), w(cols.size());
    qreal at = 0;
    std::map<QString, std::size_t> index;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        w[i] = cols[i].width > 0 ? cols[i].width : W - fixed;
        x[i] = at;
        at += w[i];
        // Maps each column's printed number to its position, so lookups keep working when the code
        // column shifts every index by one.
        index[QString::fromUtf8(cols[i].number)] = i;
    }
    // map::at throws std::out_of_range for a number that is not a column, so a typo in a caller's
    // number fails loudly.
    const auto at_ = [&index](const char* number) { return index.at(QString::fromUtf8(number)); };

    // The header is 22 mm high. A group caption takes the top 11 mm, and the column numbers go in
    // a 3.5 mm row under it all.
    constexpr qreal H = 22, top = 11;
    band::Band& header = m_report.addBand(Kind::ColumnHeader, H + 3.5);
    // Captions over two columns, then the columns' own under them.
    const auto group = [&](const char* first, const char* second, const QString& caption) {
        HeaderCell(header, x[at_(first)], 0, w[at_(first)] + w[at_(second)], top, caption, 5);
    };
    group("2", "2а", QStringLiteral("Единица измерения"));
    group("10", "10а", QStringLiteral("Страна происхождения товара"));
    group("12", "12а",
          QStringLiteral("Количественная единица измерения товара, используемая в целях осуществления прослеживаемости"));
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const QString n = QString::fromUtf8(cols[i].number);
        // The six grouped columns put their own caption under the group caption, from 11 mm down
        // to 22 mm; every other caption spans the full 22 mm.
        const bool under = n == u"2" || n == u"2а" || n == u"10" || n == u"10а" || n == u"12" || n == u"12а";
        HeaderCell(header, x[i], under ? top : 0, w[i], under ? H - top : H, QString::fromUtf8(cols[i].caption), 5);
        HeaderCell(header, x[i], H, w[i], 3.5, n, 6);
    }

    band::Band& detail = m_report.addBand(Kind::Detail, 5);
    for (std::size_t i = 0; i < cols.size(); ++i) {
        // Detail cells are 5 mm high in 6.5 pt, using each column's value lambda and alignment.
        band::Field& f = detail.field(QRectF(x[i], 0, w[i], 5), cols[i].value).boxed().align(cols[i].alignment).size(6.5);
        // AlignCenter does not carry the AlignLeft bit, so only the left-aligned name column (1а)
        // stretches.
        if (cols[i].alignment & Qt::AlignLeft)
            f.stretching();
    }

    band::Band& totals = m_report.addBand(Kind::Summary, 6);
    // The totals row's caption spans everything left of column 5. The sums go under columns 5, 8
    // and 9; "Х" covers columns 6 and 7, relying on column 7 following column 6.
    const std::size_t c5 = at_("5"), c6 = at_("6"), c8 = at_("8"), c9 = at_("9");
    totals.text(QRectF(0, 0, x[c5], 6), QStringLiteral("Всего к оплате (9)")).boxed().align(AlignL).size(8).strong();
    totals.field(QRectF(x[c5], 0, w[c5], 6), [this] { return sum(totalNet()); }).boxed().align(AlignR).size(7).strong();
    totals.text(QRectF(x[c6], 0, w[c6] + w[c6 + 1], 6), QStringLiteral("Х")).boxed().align(AlignC).size(7);
    totals.field(QRectF(x[c8], 0, w[c8], 6), [this] { return sum(totalVat()); }).boxed().align(AlignR).size(7).strong();
    totals.field(QRectF(x[c9], 0, w[c9], 6), [this] { return sum(total()); }).boxed().align(AlignR).size(7).strong();
}

void TqrepIssue_ru_schetfactura::BuildInvoiceSignatures(band::Band& signs, qreal x0, qreal y, qreal width)
{
    // Turns an entry key into a print-time lambda; the key is a string literal, so the captured
    // pointer stays valid.
    const auto names = [this](const char* key) { return [this, key] { return entry(QString::fromUtf8(key)); }; };
    const auto none = [] { return QString(); };
    const qreal half = width / 2;
    const qreal label = 50, sign = 28, name = half - label - sign - 6;
    // A signer is a wrapped caption beside a blank signature line and a name line, each with its
    // hint. The name comes from the given lambda.
    const auto signer = [&](qreal x, qreal top, const QString& caption, std::function<QString()> fio) {
        signs.text(QRectF(x, top, label, 7), caption).align(AlignTopL).wrap().size(6.5);
        Filled(signs, x + label + 1, top + 1, sign, none, QStringLiteral("(подпись)"), 7);
        Filled(signs, x + label + sign + 3, top + 1, name, std::move(fio), QStringLiteral("(ф.и.о.)"), 7);
    };
    signer(x0, y, QStringLiteral("Руководитель организации или иное уполномоченное лицо"),
           names("qrepIssue_ru_schetfactura_Director_FIO"));
    signer(x0 + half + 2, y, QStringLiteral("Главный бухгалтер или иное уполномоченное лицо"),
           names("qrepIssue_ru_schetfactura_GlavBuh_FIO"));
    // The sole-proprietor signer has no stored name; its registration details get the whole right
    // half.
    signer(x0, y + 8.5, QStringLiteral("Индивидуальный предприниматель или иное уполномоченное лицо"), none);
    Filled(signs, x0 + half + 2, y + 9.5, half - 2, none,
           QStringLiteral("(реквизиты свидетельства о государственной регистрации индивидуального предпринимателя)"), 7);
}

// --- Universal transfer document -------------------------------------------

TqrepIssue_ru_upd::TqrepIssue_ru_upd(TdtmdlDataStoreProto& dm, int status) : TqrepIssue_ru_schetfactura(dm), m_status(status)
{
    // Narrower margins: the transfer part under the invoice's lines.
    m_report.margins = QMarginsF(6, 5, 6, 5);
}

QString TqrepIssue_ru_upd::className() const
{
    // Status 1 reports itself as upd1; any other status reports as upd2.
    return m_status == 1 ? QStringLiteral("TqrepIssue_ru_upd1") : QStringLiteral("TqrepIssue_ru_upd2");
}

QString TqrepIssue_ru_upd::caption() const
{
    return QStringLiteral("Универсальный передаточный документ, статус %1 (Россия)").arg(m_status);
}

void TqrepIssue_ru_upd::Build()
{
    // The universal transfer document of the tax service's recommended form
    // (letter of 21.10.2013 No. ММВ-20-3/96@) on the VAT invoice of the
    // layout in force: status 1 is invoice and transfer document, status 2
    // the transfer document alone.
    const qreal W = m_report.pageWidth();
    // The leftmost 34 mm holds the document's title and status. The invoice lines start right of
    // it, so they are narrower by that width.
    constexpr qreal left = 34;
    band::Band& title = m_report.addBand(Kind::Title, InvoiceTitleHeight());
    title.text(QRectF(0, 8, left - 3, 9), QStringLiteral("Универсальный передаточный документ"))
        .align(AlignTopL)
        .wrap()
        .size(8)
        .strong();
    title.text(QRectF(0, 19, 13, 5), QStringLiteral("Статус:")).align(AlignL).size(8);
    title.field(QRectF(13, 19, 8, 5), [this] { return QString::number(m_status); }).boxed().align(AlignC).size(9).strong();
    title
        .text(QRectF(0, 26, left - 3, 16),
              QStringLiteral("1 – счет-фактура и передаточный документ (акт)\n2 – передаточный документ (акт)"))
        .align(AlignTopL)
        .wrap()
        .size(6.5);
    // A zero-width field with only its left border draws the vertical rule between the status
    // column and the invoice lines, from y = 6 to the bottom of the title.
    title.text(QRectF(left - 1, 6, 0.01, InvoiceTitleHeight() - 6), QString()).boxed(band::Left);
    // The invoice title and table are reused unchanged except for their offset; the table gains
    // the "А" code column.
    BuildInvoiceLines(title, left, W - left);
    BuildInvoiceTable(true);

    band::Band& signs = m_report.addBand(Kind::Summary, 18);
    signs
        .field(QRectF(0, 1, left - 3, 8),
               [this] {
                   // The sheet count is at least 1. Only exactly one sheet takes the singular
                   // "листе": 2 gives "2 листах".
                   const int pages = std::max(1, m_report.pageCount());
                   return QStringLiteral("Документ составлен на\n%1 %2")
                       .arg(pages)
                       .arg(pages == 1 ? QStringLiteral("листе") : QStringLiteral("листах"));
               })
        .align(AlignTopL)
        .wrap()
        .size(6.5);
    // The invoice signatures sit right of the sheet-count note, shifted by the same left column.
    BuildInvoiceSignatures(signs, left, 1, W - left);

    const auto none = [] { return QString(); };
    // Its height is what its two sides take, known once they are laid out.
    band::Band& transfer = m_report.addBand(Kind::Summary, 60);
    // A full-width rule separates the invoice part from the transfer part.
    transfer.line(0.5, 0, W);
    // Lines and hints of the transfer part in smaller type, as the form has them.
    const auto filled = [&transfer](qreal x, qreal y, qreal w, std::function<QString()> value, const QString& hint, qreal size) {
        // The transfer part uses 4 mm lines and 5 pt hints, tighter than the defaults of Filled.
        return Filled(transfer, x, y, w, std::move(value), hint, size, 4, 5);
    };
    // A caption on the left of its line (its number at the end), the value on the line with its hint under it.
    const auto row = [&](qreal x, qreal y, qreal w, const QString& caption, qreal labelWidth, std::function<QString()> value,
                         const QString& hint, const char* number) {
        // The caption is followed by its bracketed number. The value line starts after labelWidth,
        // 0.5 mm lower, and the returned y adds another 0.5 mm after the hint.
        transfer.text(QRectF(x, y, labelWidth - 1, 5.5), caption + QStringLiteral(" ") + QString::fromUtf8(number))
            .align(Qt::AlignLeft | Qt::AlignBottom)
            .wrap()
            .size(6);
        return y + filled(x + labelWidth, y + 0.5, w - labelWidth, std::move(value), hint, 7) + 0.5;
    };
    qreal y = 1;
    // The basis reads the TORG-12 key, so the basis typed for the partner's consignment note
    // prints here too.
    y = row(
        0, y, W, QStringLiteral("Основание передачи (сдачи) / получения (приемки)"), 62,
        [this] { return entry(QStringLiteral("qrepIssue_ru_torg12_Osnovanie")); },
        QStringLiteral("(договор; доверенность и др.)"), "[8]");
    y = row(0, y, W, QStringLiteral("Данные о транспортировке и грузе"), 62, none,
            QStringLiteral("(транспортная накладная, поручение экспедитору, экспедиторская / складская расписка и др. / масса "
                           "нетто/ брутто груза, если не приведены ссылки на транспортные документы, содержащие эти сведения)"),
            "[9]");
    // Both sides start at this y; the divider between them is given its height only once both are
    // laid out.
    const qreal half = W / 2, top = y;
    band::Field& divider = transfer.text(QRectF(half, top, 0.01, 1), QString()).boxed(band::Left);
    constexpr qreal label = 50;
    // Position, signature and name on a line beside the caption.
    const auto person = [&](qreal x, qreal y, const QString& caption, std::function<QString()> position,
                            std::function<QString()> name, const char* number) {
        transfer.text(QRectF(x, y, label - 1, 6), caption + QStringLiteral(" ") + QString::fromUtf8(number))
            .align(Qt::AlignLeft | Qt::AlignBottom)
            .wrap()
            .size(6);
        // The position, signature and name lines share the half width left of the 50 mm caption,
        // minus 4 mm on each side. With half 141.5 each is (141.5 − 58) / 3 ≈ 27.8 mm.
        const qreal w = (half - 4 - label - 4) / 3;
        filled(x + label, y + 1, w, std::move(position), QStringLiteral("(должность)"), 7);
        filled(x + label + w + 2, y + 1, w, none, QStringLiteral("(подпись)"), 7);
        // Returns the y under the name line's hint plus 1.5 mm; all three lines share one height,
        // so any of them gives the same result.
        return y + 1.5 + filled(x + label + 2 * w + 4, y + 1, w, std::move(name), QStringLiteral("(ф.и.о.)"), 7);
    };
    // Lays out one column of the transfer part and returns the y where it ends. The seller's
    // column takes its signer from the TORG-12 "Отпуск произвел" entries; the receiver's column
    // stays blank.
    const auto side = [&](qreal x, bool seller) {
        const qreal w = half - 4;
        qreal v = top;
        v = seller
            ? person(
                x, v, QStringLiteral("Товар (груз) передал / услуги, результаты работ, права сдал"),
                [this] { return entry(QStringLiteral("qrepIssue_ru_torg12_OtpuskProizvel_Dolz1")); },
                [this] { return entry(QStringLiteral("qrepIssue_ru_torg12_Proizvel_FIO1")); }, "[10]")
            : person(x, v, QStringLiteral("Товар (груз) получил / услуги, результаты работ, права принял"), none, none, "[15]");
        transfer
            .text(QRectF(x, v, w, 4),
                  (seller ? QStringLiteral("Дата отгрузки, передачи (сдачи)") : QStringLiteral("Дата получения (приемки)"))
                      + QStringLiteral("   \"____\" _______________ 20___ г.   ")
                      + (seller ? QStringLiteral("[11]") : QStringLiteral("[16]")))
            .align(AlignL)
            .size(6.5);
        // The date line takes 4 mm plus 0.5 mm of spacing.
        v += 4.5;
        v = row(x, v, w,
                seller ? QStringLiteral("Иные сведения об отгрузке, передаче")
                       : QStringLiteral("Иные сведения о получении, приемке"),
                62, none,
                seller ? QStringLiteral("(ссылки на неотъемлемые приложения, сопутствующие документы, иные документы и т.п.)")
                       : QStringLiteral("(информация о наличии/отсутствии претензии; ссылки на неотъемлемые приложения, и "
                                        "другие документы и т.п.)"),
                seller ? "[12]" : "[17]");
        v = person(x, v, QStringLiteral("Ответственный за правильность оформления факта хозяйственной жизни"), none, none,
                   seller ? "[13]" : "[18]");
        v = row(
            x, v, w,
            QStringLiteral("Наименование экономического субъекта – составителя документа (в т.ч. комиссионера / агента)"), 62,
            [this, seller] {
                // The composing party is the store for the seller side and the partner for the
                // receiving side, shown as name with INN/KPP.
                const QVariantMap& row = seller ? m_owner : m_part;
                return Text(row, "LNAM") + QStringLiteral(", ИНН/КПП ") + Text(row, "INDN") + QStringLiteral("/")
                    + Text(row, "KPP");
            },
            QStringLiteral("(может не заполняться при проставлении печати в М.П., может быть указан ИНН / КПП)"),
            seller ? "[14]" : "[19]");
        transfer.text(QRectF(x, v, 20, 4), QStringLiteral("М.П.")).align(AlignL).size(7);
        return v + 4;
    };
    // The band gets the taller column's height: the 60 mm given above is only a placeholder. Both
    // sides are laid out here, seller first.
    transfer.height = std::max(side(0, true), side(half + 3, false));
    // The divider runs from where the sides start down to the band's final bottom.
    divider.rect.setHeight(transfer.height - top);
    AddPageNumbers();
}

// --- Bill for payment ----------------------------------------------------

void TqrepIssue_ru_schetnaoplatu::Build()
{
    const qreal W = m_report.pageWidth();
    // Whether the captions say "без НДС" is decided once, when the layout is built. The VAT footer
    // rows below check the rate again at print time.
    const bool taxed = ndsRate() > 0;
    band::Band& head = m_report.addBand(Kind::Title, 66);
    head.field(QRectF(0, 0, W, 8), [this] { return owner("LNAM"); }).align(AlignL).size(14).strong();
    head.field(QRectF(0, 8, W, 5),
               [this] {
                   // With no store address the whole line is empty, phone included.
                   return owner("ADDRESS").isEmpty()
                       ? QString()
                       : QStringLiteral("Адрес:  ") + owner("ADDRESS") + QStringLiteral("  ") + owner("TEL");
               })
        .align(AlignL)
        .size(8);
    head.text(QRectF(0, 15, W, 5), QStringLiteral("Образец заполнения платежного поручения")).align(AlignC).size(9).strong();
    const qreal bx = 115, vx = 132;
    head.field(QRectF(0, 20, bx, 10),
               [this] {
                   // The recipient box puts its caption first and then INN\KPP and name; the
                   // doubled backslashes in the source are single backslashes in print.
                   return QStringLiteral("Получатель\r") + QStringLiteral("ИНН\\КПП ") + owner("INDN") + QStringLiteral("\\")
                       + owner("KPP") + QStringLiteral("  ") + owner("LNAM");
               })
        .boxed()
        .align(AlignTopL)
        .wrap()
        .size(8);
    head.field(QRectF(0, 30, bx, 10), [this] { return QStringLiteral("Банк получателя\r") + owner("INBANK"); })
        .boxed()
        .align(AlignTopL)
        .wrap()
        .size(8);
    // The account box is 10 mm high beside the recipient, while BIC and the correspondent account
    // split the 10 mm beside the bank.
    head.text(QRectF(bx, 20, vx - bx, 10), QStringLiteral("Сч. №")).boxed().align(AlignTopL).size(8);
    head.field(QRectF(vx, 20, W - vx, 10), [this] { return owner("RS"); }).boxed().align(AlignTopL).size(8);
    head.text(QRectF(bx, 30, vx - bx, 5), QStringLiteral("БИК")).boxed().align(AlignL).size(8);
    head.field(QRectF(vx, 30, W - vx, 5), [this] { return owner("MFO"); }).boxed().align(AlignL).size(8);
    head.text(QRectF(bx, 35, vx - bx, 5), QStringLiteral("Сч. №")).boxed().align(AlignL).size(8);
    head.field(QRectF(vx, 35, W - vx, 5), [this] { return owner("KORS"); }).boxed().align(AlignL).size(8);
    head.field(QRectF(0, 44, W, 8),
               [this] {
                   return QStringLiteral("СЧЕТ №") + QStringLiteral("  ") + oper("NUM") + QStringLiteral(" от ")
                       + operDate("DAT1");
               })
        .align(AlignC)
        .size(14)
        .strong();
    head.text(QRectF(0, 54, 25, 5), QStringLiteral("Заказчик:")).align(AlignL).size(9);
    // Both customer and payer print the partner's name.
    head.field(QRectF(25, 54, W - 25, 5), [this] { return part("LNAM"); }).align(AlignL).size(9).strong();
    head.text(QRectF(0, 59, 25, 5), QStringLiteral("Плательщик:")).align(AlignL).size(9);
    head.field(QRectF(25, 59, W - 25, 5), [this] { return part("LNAM"); }).align(AlignL).size(9).strong();

    const QString net = taxed ? QStringLiteral("\nбез НДС") : QString();
    // The name column is given width 0 and the others fixed widths. The price and sum captions
    // carry "без НДС" only for a taxed document.
    AddLineTable({{QStringLiteral("Наименование товара (описание выполненных работ, оказанных услуг)"), 0,
                   [this] { return line().LNAM; }, AlignL},
                  {QStringLiteral("Е. и."), 14, [this] { return line().EI; }, AlignL},
                  {QStringLiteral("Кол-во"), 20, [this] { return kol(line().KOL); }},
                  {QStringLiteral("Цена") + net, 24, [this] { return linePrice(); }},
                  {QStringLiteral("Сумма") + net, 26, [this] { return sum(lineVat().net); }}});
    // AddLineTable leaves the column positions in m_columnLeft and m_columnWidth; index 4 is the
    // sum column, under which every total lines up.
    const qreal sx = m_columnLeft[4], sw = m_columnWidth[4];
    // Each total is its own summary band with its caption right-aligned up to the sum column. The
    // band is returned so a caller can attach a condition.
    const auto totalRow = [&](std::function<QString()> label, std::function<QString()> value) -> band::Band& {
        band::Band& b = m_report.addBand(Kind::Summary, 6);
        b.field(QRectF(0, 0, sx - 1, 6), std::move(label)).align(AlignR).size(9).strong();
        b.field(QRectF(sx, 0, sw, 6), std::move(value)).boxed().align(AlignR).size(9).strong();
        return b;
    };
    // The VAT footer after the last line, only with a rate.
    totalRow([] { return QStringLiteral("Итого без НДС"); }, [this] { return prod(totalNet()); }).beforePrint
        = [this] { return ndsRate() > 0; };
    totalRow([this] { return QStringLiteral("НДС (") + VatRateText(ndsRate()) + QStringLiteral("%)"); },
             [this] { return prod(totalVat()); })
        .beforePrint
        = [this] { return ndsRate() > 0; };
    // The amount payable always prints. An untaxed document instead gets the "НДС не облагается"
    // band below it.
    totalRow([] { return QStringLiteral("Итого к оплате"); }, [this] { return prod(total()); });
    band::Band& exempt = m_report.addBand(Kind::Summary, 6);
    exempt.beforePrint = [this] { return ndsRate() <= 0; };
    exempt.text(QRectF(0, 0, sx + sw, 6), QStringLiteral("НДС не облагается")).align(AlignR).size(9).strong();

    band::Band& closing = m_report.addBand(Kind::Summary, 40);
    closing
        .field(QRectF(0, 2, W, 5),
               [this] {
                   // Counts every line of the document and states the total in figures.
                   return QStringLiteral("Всего наименований ") + QString::number(lines().size()) + QStringLiteral(" на сумму ")
                       + prod(total());
               })
        .align(AlignL)
        .size(9);
    closing.field(QRectF(0, 7, W, 5), [this] { return TotalInWords(total(), false); }).align(AlignL).size(9).strong();
    closing.line(13, 0, W);
    closing.text(QRectF(0, 18, 45, 5), QStringLiteral("Руководитель предприятия")).align(AlignL).size(9);
    Filled(
        closing, 46, 18, 35, [] { return QString(); }, QStringLiteral("подпись"));
    Filled(
        closing, 84, 18, 45, [] { return QString(); }, QStringLiteral("(Ф.И.О.)"));
    closing.text(QRectF(140, 18, 20, 5), QStringLiteral("М.П.")).align(AlignL).size(9);
    closing.text(QRectF(0, 29, 45, 5), QStringLiteral("Главный бухгалтер")).align(AlignL).size(9);
    Filled(
        closing, 46, 29, 35, [] { return QString(); }, QStringLiteral("подпись"));
    Filled(
        closing, 84, 29, 45, [] { return QString(); }, QStringLiteral("(Ф.И.О.)"));
    AddPageNumbers();
}

// --- Transport waybill ---------------------------------------------------

std::unique_ptr<TfrmOptions_Issue_ru> TqrepIssue_ru_TN::SettingsDialog()
{
    return std::make_unique<TfrmOptions_Issue_ru_TN>(m_dm);
}

// Replaces "№..." inside a stored entry with "№" and the document number. A stored "по счету №..."
// with number 15 becomes "по счету №15". An empty or unmatched entry comes back unchanged.
QString TqrepIssue_ru_TN::withNumber(const QString& key) const
{
    return ReplaceText(QStringLiteral("№..."), QStringLiteral("№") + oper("NUM"), entry(key));
}

void TqrepIssue_ru_TN::Build()
{
    // One record: the header of the document, whatever its lines. The form of
    // Appendix No. 4 to the Rules of carriage of goods by road approved by
    // Government Decree No. 2200 of 21.12.2020 (in force since 01.09.2021).
    m_report.rowCount = [] { return 1; };
    const qreal W = m_report.pageWidth();
    const qreal half = W / 2;
    const auto none = [] { return QString(); };
    // A section caption is a boxed 5 mm bar across the page; the next item starts 6 mm below its
    // top.
    const auto section = [W](band::Band& b, qreal y, const QString& caption) {
        b.text(QRectF(0, y, W, 5), caption).boxed().align(AlignC).size(8).strong();
        return y + 6;
    };
    // A full-width line with its hint; returns the y under the hint.
    const auto full = [&](band::Band& b, qreal y, std::function<QString()> value, const QString& hint) {
        return y + Filled(b, 0, y, W, std::move(value), hint);
    };
    // Two half-width lines side by side with a 4 mm gap between them. y advances by the taller of
    // the two, so a longer hint on either side pushes the next row down.
    const auto pair = [&](band::Band& b, qreal y, std::function<QString()> left, const QString& leftHint,
                          std::function<QString()> right, const QString& rightHint) {
        const qreal h = std::max(Filled(b, 0, y, half - 2, std::move(left), leftHint),
                                 Filled(b, half + 2, y, half - 2, std::move(right), rightHint));
        return y + h;
    };
    // Builds a print-time lambda reading the stored entry under a literal key.
    const auto stored = [this](const char* key) { return [this, key] { return entry(QString::fromUtf8(key)); }; };

    // The first page of the waybill: parties, cargo, documents, instructions, carrier and vehicle,
    // stacked with each row's y taken from the one before it.
    band::Band& p1 = m_report.addBand(Kind::Detail, 272);
    const char* appendix[] = {"Приложение № 4", "к Правилам перевозок грузов автомобильным транспортом",
                              "(утв. постановлением Правительства РФ от 21.12.2020 № 2200)"};
    for (int i = 0; i < 3; ++i)
        p1.text(QRectF(W - 100, 3 * i, 100, 3), QString::fromUtf8(appendix[i])).align(AlignR).size(6);
    p1.text(QRectF(W - 30, 10, 30, 4), QStringLiteral("Форма")).align(AlignR).size(7);
    p1.text(QRectF(0, 15, half - 2, 5), QStringLiteral("Транспортная накладная")).align(AlignC).size(10).strong();
    p1.text(QRectF(half + 2, 15, half - 2, 5), QStringLiteral("Заказ (заявка)")).align(AlignC).size(10).strong();
    // The waybill's own date and number. The order (заявка) side is left to fill by hand.
    p1.field(QRectF(0, 20, half - 2, 5),
             [this] { return QStringLiteral("Дата ") + operDate("DAT1") + QStringLiteral("     № ") + oper("NUM"); })
        .align(AlignC)
        .size(8)
        .boxed(band::Bottom);
    p1.text(QRectF(half + 2, 20, half - 2, 5), QStringLiteral("Дата ____________     № ________"))
        .align(AlignC)
        .size(8)
        .boxed(band::Bottom);
    p1.text(QRectF(0, 26, half, 5), QStringLiteral("Экземпляр № ____")).align(AlignL).size(8);
    // The sections start at y = 32, under the title, the dates and the copy number.
    qreal y = 32;
    y = section(p1, y, QStringLiteral("1. Грузоотправитель"));
    y = full(
        p1, y, [this] { return ShortRequisites(m_owner); },
        QStringLiteral("(реквизиты, позволяющие идентифицировать Грузоотправителя)"));
    y = full(p1, y, none,
             QStringLiteral("(реквизиты документа, определяющего основания осуществления расчетов по договору перевозки иным "
                            "лицом, отличным от грузоотправителя (при наличии))"));
    y = section(p1, y, QStringLiteral("2. Грузополучатель"));
    y = full(
        p1, y, [this] { return ShortRequisites(m_part); },
        QStringLiteral("(реквизиты, позволяющие идентифицировать Грузополучателя)"));
    y = full(
        p1, y, [this] { return part("ADDRESS"); }, QStringLiteral("(адрес места доставки груза)"));
    y = section(p1, y, QStringLiteral("3. Груз"));
    // The cargo name is stored text in which "№..." is replaced with this document's number.
    y = full(
        p1, y, [this] { return withNumber(QStringLiteral("qrepIssue_ru_TN_NameGruz")); },
        QStringLiteral("(отгрузочное наименование груза (для опасных грузов – в соответствии с ДОПОГ), его состояние и другая "
                       "необходимая информация о грузе)"));
    y = full(p1, y, none, QStringLiteral("(количество грузовых мест, маркировка, вид тары и способ упаковки)"));
    y = full(p1, y, none,
             QStringLiteral("(масса нетто (брутто) грузовых мест в килограммах, размеры (высота, ширина, длина) в метрах, объем "
                            "грузовых мест в кубических метрах)"));
    y = full(p1, y, none,
             QStringLiteral("(в случае перевозки опасного груза – информация по каждому опасному веществу, материалу или "
                            "изделию в соответствии с пунктом 5.4.1 ДОПОГ)"));
    // The declared value is the document total spelled out in words.
    y = full(
        p1, y, [this] { return TotalInWords(total(), false); },
        QStringLiteral("(объявленная стоимость (ценность) груза (при необходимости))"));
    y = section(p1, y, QStringLiteral("4. Сопроводительные документы на груз"));
    y = full(
        p1, y, [this] { return withNumber(QStringLiteral("qrepIssue_ru_TN_DocsForGruz")); },
        QStringLiteral("(перечень прилагаемых к транспортной накладной документов, предусмотренных ДОПОГ, санитарными, "
                       "таможенными (при наличии), карантинными, иными правилами в соответствии с законодательством Российской "
                       "Федерации, либо регистрационные номера указанных документов, если такие документы (сведения о таких "
                       "документах) содержатся в государственных информационных системах)"));
    y = full(p1, y, stored("qrepIssue_ru_TN_CertifForGruz"),
             QStringLiteral("(перечень прилагаемых к грузу сертификатов, паспортов качества, удостоверений и других документов, "
                            "наличие которых установлено законодательством Российской Федерации, либо регистрационные номера "
                            "указанных документов, если такие документы (сведения о таких документах) содержатся в "
                            "государственных информационных системах)"));
    // The shipping document is identified as this operation's number and date.
    y = full(
        p1, y, [this] { return QStringLiteral("№ ") + oper("NUM") + QStringLiteral(" от ") + operDate("DAT1"); },
        QStringLiteral("(реквизиты, позволяющие идентифицировать документ(-ы), подтверждающий(-ие) отгрузку товаров (при "
                       "наличии))"));
    y = section(p1, y, QStringLiteral("5. Указания грузоотправителя по особым условиям перевозки"));
    y = full(p1, y, none, QStringLiteral("(маршрут перевозки, дата и время/сроки доставки груза (при необходимости))"));
    y = full(p1, y, none,
             QStringLiteral("(контактная информация о лицах, по указанию которых может осуществляться переадресовка)"));
    y = full(p1, y, none,
             QStringLiteral("(указания, необходимые для выполнения фитосанитарных, санитарных, карантинных, таможенных и прочих "
                            "требований, установленных законодательством Российской Федерации)"));
    y = full(p1, y, none,
             QStringLiteral("(температурный режим груза при перевозке (при необходимости), сведения о запорно-пломбировочных "
                            "устройствах (в случае их предоставления грузоотправителем), запрещение перегрузки груза)"));
    y = section(p1, y, QStringLiteral("6. Перевозчик"));
    y = full(p1, y, stored("qrepIssue_ru_TN_Perevozchik1"),
             QStringLiteral("(реквизиты, позволяющие идентифицировать Перевозчика)"));
    y = full(p1, y, stored("qrepIssue_ru_TN_Perevozchik2"),
             QStringLiteral("(реквизиты, позволяющие идентифицировать водителя(ей))"));
    y = section(p1, y, QStringLiteral("7. Транспортное средство"));
    // Vehicle type and registration number are both stored entries, side by side.
    y = pair(p1, y, stored("qrepIssue_ru_TN_TranspSred1"),
             QStringLiteral("(тип, марка, грузоподъемность (в тоннах), вместимость (в кубических метрах))"),
             stored("qrepIssue_ru_TN_TranspSred2"), QStringLiteral("(регистрационный номер транспортного средства)"));
    y = full(p1, y, none,
             QStringLiteral("(реквизиты документа(ов), подтверждающего(их) основание владения грузовым автомобилем (тягачом, а "
                            "также прицепом (полуприцепом)) (для типов владения, за исключением собственности, субаренды))"));
    // The returned y is dropped: nothing follows on the first page.
    full(p1, y, none,
         QStringLiteral("(номер, дата и срок действия специального разрешения, установленный маршрут движения тяжеловесного и "
                        "(или) крупногабаритного транспортного средства или транспортного средства, осуществляющего перевозку "
                        "опасного груза (при наличии))"));

    // The second page starts its own y from 0.
    band::Band& p2 = m_report.addBand(Kind::Detail, 272);
    y = 0;
    y = section(p2, y, QStringLiteral("8. Прием груза"));
    y = full(p2, y, none, QStringLiteral("(реквизиты лица, осуществляющего погрузку груза в транспортное средство)"));
    // Loading takes place at the store's address; unloading, in section 10, at the partner's.
    y = pair(
        p2, y, [this] { return owner("ADDRESS"); }, QStringLiteral("(адрес места погрузки)"), none,
        QStringLiteral("(заявленные дата и время подачи транспортного средства под погрузку)"));
    y = pair(p2, y, none, QStringLiteral("(фактические дата и время прибытия под погрузку)"), none,
             QStringLiteral("(фактические дата и время убытия)"));
    y = pair(p2, y, none, QStringLiteral("(масса груза)"), none, QStringLiteral("(количество грузовых мест)"));
    y = full(p2, y, none,
             QStringLiteral("(оговорки и замечания перевозчика (при наличии) о дате и времени прибытия/убытия, о состоянии, "
                            "креплении груза, тары, упаковки, маркировки, опломбирования, о массе груза и количестве грузовых "
                            "мест)"));
    y = pair(
        p2, y,
        [this] {
            const QString dolz = entry(QStringLiteral("qrepIssue_ru_TN_Otpustil_Dolz"));
            const QString fio = entry(QStringLiteral("qrepIssue_ru_TN_Otpustil_FIO"));
            // Position and name are joined with ", " only when both are present; otherwise
            // whichever one exists prints alone. Position "кладовщик" with an empty name gives
            // "кладовщик".
            return dolz.isEmpty() || fio.isEmpty() ? dolz + fio : dolz + QStringLiteral(", ") + fio;
        },
        QStringLiteral("(должность, подпись, расшифровка подписи грузоотправителя (уполномоченного лица))"),
        stored("qrepIssue_ru_TN_Voditel_FIO"),
        QStringLiteral("(подпись, расшифровка подписи водителя, принявшего груз для перевозки)"));
    y = section(p2, y, QStringLiteral("9. Переадресовка (при наличии)"));
    y = pair(p2, y, none, QStringLiteral("(дата, форма переадресовки (устно или письменно))"), none,
             QStringLiteral("(адрес нового пункта выгрузки, новые дата и время подачи транспортного средства под выгрузку)"));
    y = pair(p2, y, none,
             QStringLiteral("(сведения о лице, от которого получено указание на переадресовку (наименование, фамилия, имя, "
                            "отчество (при наличии) и др.))"),
             none, QStringLiteral("(при изменении получателя груза – реквизиты нового получателя)"));
    y = section(p2, y, QStringLiteral("10. Выдача груза"));
    y = pair(
        p2, y, [this] { return part("ADDRESS"); }, QStringLiteral("(адрес места выгрузки)"), none,
        QStringLiteral("(заявленные дата и время подачи транспортного средства под выгрузку)"));
    y = pair(p2, y, none, QStringLiteral("(фактические дата и время прибытия)"), none,
             QStringLiteral("(фактические дата и время убытия)"));
    y = pair(p2, y, none, QStringLiteral("(фактическое состояние груза, тары, упаковки, маркировки, опломбирования)"), none,
             QStringLiteral("(масса груза, количество грузовых мест)"));
    y = full(p2, y, none,
             QStringLiteral("(оговорки и замечания перевозчика (при наличии) о дате и времени прибытия/убытия, о состоянии "
                            "груза, тары, упаковки, маркировки, опломбирования, о массе груза и количестве грузовых мест)"));
    y = pair(p2, y, none, QStringLiteral("(должность, подпись, расшифровка подписи грузополучателя (уполномоченного лица))"),
             none, QStringLiteral("(подпись, расшифровка подписи водителя, сдавшего груз)"));
    y = section(p2, y, QStringLiteral("11. Отметки грузоотправителей, грузополучателей, перевозчиков"));
    const char* marks[] = {"Краткое описание обстоятельств, послуживших основанием для отметки, сведения о коммерческих и иных "
                           "актах, в том числе о погрузке/выгрузке груза",
                           "Расчет и размер штрафа", "Подпись, дата"};
    // The marks table has three equal columns: an 8 mm caption row, then two empty 6 mm rows. That
    // is 20 mm, and y moves on by 21.
    for (int i = 0; i < 3; ++i)
        HeaderCell(p2, W / 3 * i, y, W / 3, 8, QString::fromUtf8(marks[i]), 6);
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 3; ++i)
            p2.text(QRectF(W / 3 * i, y + 8 + 6 * r, W / 3, 6), QString()).boxed();
    y += 21;
    y = section(p2, y, QStringLiteral("12. Стоимость перевозки груза (установленная плата) и предельный размер платы за проезд"));
    y = pair(p2, y, none, QStringLiteral("(стоимость перевозки без налога – всего)"), none, QStringLiteral("(налоговая ставка)"));
    y = pair(p2, y, none, QStringLiteral("(сумма налога, предъявляемая покупателю)"), none,
             QStringLiteral("(стоимость перевозки с налогом – всего)"));
    y = full(p2, y, none,
             QStringLiteral("(предельный размер платы за проезд по платным автомобильным дорогам, за пользование платным "
                            "участком автомобильной дороги, в рублях (при необходимости))"));
    y = pair(p2, y, none,
             QStringLiteral("(реквизиты, позволяющие идентифицировать экономического субъекта, составляющего первичный учетный "
                            "документ о факте хозяйственной жизни со стороны Перевозчика)"),
             none,
             QStringLiteral("(реквизиты, позволяющие идентифицировать экономического субъекта, составляющего первичный учетный "
                            "документ о факте хозяйственной жизни со стороны Грузоотправителя)"));
    // The signature row closes the second page, so its height is not needed.
    pair(p2, y, none, QStringLiteral("(подпись, расшифровка подписи, дата)"), none,
         QStringLiteral("(подпись, расшифровка подписи, дата)"));
}
