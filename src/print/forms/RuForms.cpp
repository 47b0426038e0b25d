#include "print/forms/RuForms.h"

#include "core/MoneyWords.h"
#include "core/TextHelpers.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "options/StoreOptions.h"
#include "print/forms/RuFormOptions.h"

using band::Kind;

namespace {

constexpr auto AlignL = Qt::AlignLeft | Qt::AlignVCenter;
constexpr auto AlignR = Qt::AlignRight | Qt::AlignVCenter;
constexpr auto AlignC = Qt::AlignCenter;
constexpr auto AlignTopL = Qt::AlignLeft | Qt::AlignTop;

QString Text(const QVariantMap& row, const char* name)
{
    return row.value(QLatin1String(name)).toString().trimmed();
}

// A boxed caption of a column header in small type.
band::Field& HeaderCell(band::Band& b, qreal x, qreal y, qreal w, qreal h, const QString& text, qreal size = 6.5)
{
    return b.text(QRectF(x, y, w, h), text).boxed().align(AlignC).wrap().size(size);
}

// A small hint under a line to fill in.
band::Field& Hint(band::Band& b, qreal x, qreal y, qreal w, const QString& text, qreal size = 5.5)
{
    // Long hints of the prescribed forms keep to one line in smaller type.
    if (text.size() * size * 0.2 > w)
        size = std::max<qreal>(4, w / (text.size() * 0.2));
    return b.text(QRectF(x, y, w, 3), text).align(Qt::AlignHCenter | Qt::AlignTop).size(size);
}

// A value on a line with its hint under it; returns the height used.
qreal Filled(band::Band& b, qreal x, qreal y, qreal w, std::function<QString()> value, const QString& hint, qreal size = 8)
{
    b.field(QRectF(x, y, w, 5), std::move(value)).align(Qt::AlignHCenter | Qt::AlignBottom).size(size).boxed(band::Bottom);
    if (!hint.isEmpty())
        Hint(b, x, y + 5, w, hint);
    return hint.isEmpty() ? 6 : 9;
}

} // namespace

// --- Common part ---------------------------------------------------------

void TqrepIssue_ru::LoadData(int key)
{
    const StoreOptions options = StoreOptions::Snapshot(m_dm);
    m_allowSettings = options.Print_QReports_AllowToEnterAdditionalSettings();
    m_unitCodes = options.PrintRuListEIKod();
    if (m_allowSettings) {
        if (std::unique_ptr<TfrmOptions_Issue_ru> dialog = SettingsDialog()) {
            dialog->LoadData(key);
            if (!dialog->Execute())
                throw UserError(PrintStoppedText);
        }
    }
    TqrepOper::LoadData(key);
}

QString TqrepIssue_ru::rateText() const
{
    if (ndsRate() <= 0)
        return QStringLiteral("---");
    return VatRateText(ndsRate()) + (percentSign() ? QStringLiteral(" %") : QString());
}

QString TqrepIssue_ru::lineVatText() const
{
    return ndsRate() > 0 ? sum(lineVat().vat) : QStringLiteral("0");
}

QString TqrepIssue_ru::linePrice() const
{
    return prod(ndsRate() > 0 ? NetOfVat(line().PROD, ndsRate()) : line().PROD);
}

QString TqrepIssue_ru::entry(const QString& key) const
{
    if (!m_allowSettings)
        return {};
    return ReadListValue(m_part.value(QStringLiteral("ETC")).toString(), key).trimmed();
}

QString TqrepIssue_ru::unitCode(const QString& unit) const
{
    return UnitCodeFromList(m_unitCodes, unit);
}

QString TqrepIssue_ru::ShortRequisites(const QVariantMap& row)
{
    QString t = Text(row, "LNAM");
    const auto add = [&t, &row](const char* prefix, const char* column) {
        const QString v = Text(row, column);
        if (!v.isEmpty())
            t += QString::fromUtf8(prefix) + v;
    };
    add(", ИНН ", "INDN");
    add(", КПП ", "KPP");
    add(", ", "ADDRESS");
    add(", ", "TEL");
    return t;
}

QString TqrepIssue_ru::FullRequisites(const QVariantMap& row)
{
    QString t = ShortRequisites(row);
    if (Text(row, "RS").isEmpty())
        return t;
    const auto add = [&t, &row](const char* prefix, const char* column) {
        const QString v = Text(row, column);
        if (!v.isEmpty())
            t += QString::fromUtf8(prefix) + v;
    };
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
    m_report.orientation = QPageLayout::Landscape;
    m_report.margins = QMarginsF(7, 7, 7, 7);
}

std::unique_ptr<TfrmOptions_Issue_ru> TqrepIssue_ru_torg12::SettingsDialog()
{
    return std::make_unique<TfrmOptions_Issue_ru_torg12>(m_dm);
}

QString TqrepIssue_ru_torg12::payer() const
{
    const QString stored = entry(QStringLiteral("qrepIssue_ru_torg12_Platelchik"));
    return stored.isEmpty() ? FullRequisites(m_part) : stored;
}

void TqrepIssue_ru_torg12::Build()
{
    const qreal W = m_report.pageWidth(); // 283 mm
    m_report.beforeRun = [this] {
        m_summaryStarted = false;
        m_rowPage.assign(lines().size(), 0);
    };
    m_report.detailPlaced = [this](int row) {
        if (row >= 0 && row < int(m_rowPage.size()))
            m_rowPage[std::size_t(row)] = m_report.pageNumber();
    };

    // Header block: the parties on the left, the code boxes on the right.
    band::Band& title = m_report.addBand(Kind::Title, 60);
    title
        .text(QRectF(W - 110, 0, 110, 6),
              QStringLiteral("Унифицированная форма № ТОРГ-12. Утверждена постановлением Государственного комитета РФ по "
                             "статистике от 25.12.1998 г. №132"))
        .align(Qt::AlignRight | Qt::AlignTop)
        .wrap()
        .size(6);
    const qreal codeX = W - 28, labelX = W - 78;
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
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const qreal y = 6 + 4 * qreal(i);
        title.text(QRectF(labelX, y, 48, 4), QString::fromUtf8(codes[i].label)).align(AlignR).size(6.5);
        title
            .field(
                QRectF(codeX, y, 28, 4), codes[i].value ? codes[i].value : [] { return QString(); })
            .boxed()
            .align(AlignC)
            .size(7)
            .strong();
    }
    title.text(QRectF(labelX - 30, 46, 30, 8), QStringLiteral("Транспортная накладная")).align(AlignR).wrap().size(6.5);
    const qreal partyW = labelX - 32;
    const auto party = [&](qreal y, const QString& label, std::function<QString()> value, const QString& hint) {
        title.text(QRectF(0, y, 26, 4.5), label).align(Qt::AlignLeft | Qt::AlignBottom).size(7);
        title.field(QRectF(26, y, partyW - 26, 4.5), std::move(value))
            .align(Qt::AlignLeft | Qt::AlignBottom)
            .size(6.5)
            .boxed(band::Bottom)
            .wrap();
        if (!hint.isEmpty())
            Hint(title, 26, y + 4.5, partyW - 26, hint);
    };
    title.field(QRectF(0, 5, partyW, 8), [this] { return FullRequisites(m_owner); })
        .align(Qt::AlignLeft | Qt::AlignBottom)
        .size(6.5)
        .boxed(band::Bottom)
        .wrap();
    Hint(title, 0, 13, partyW, QStringLiteral("организация-грузотправитель, адрес, телефон и банковские реквизиты"));
    title.line(19, 0, partyW);
    Hint(title, 0, 19, partyW, QStringLiteral("структурное подразделение"));
    party(
        22, QStringLiteral("Грузополучатель"), [this] { return FullRequisites(m_part); },
        QStringLiteral("организация, адрес, телефон, банковские реквизиты"));
    party(
        29, QStringLiteral("Поставщик"), [this] { return FullRequisites(m_owner); },
        QStringLiteral("организация, адрес, телефон, банковские реквизиты"));
    party(
        36, QStringLiteral("Плательщик"), [this] { return payer(); },
        QStringLiteral("организация, адрес, телефон, банковские реквизиты"));
    party(
        43, QStringLiteral("Основание"), [this] { return entry(QStringLiteral("qrepIssue_ru_torg12_Osnovanie")); },
        QStringLiteral("договор, заказ-наряд"));
    HeaderCell(title, 110, 50, 30, 4.5, QStringLiteral("Номер документа"));
    HeaderCell(title, 140, 50, 30, 4.5, QStringLiteral("Дата составления"));
    title.text(QRectF(40, 54.5, 68, 5.5), QStringLiteral("ТОВАРНАЯ НАКЛАДНАЯ")).align(AlignR).size(11).strong();
    title.field(QRectF(110, 54.5, 30, 5), [this] { return oper("NUM"); }).boxed().align(AlignC).size(9).strong();
    title.field(QRectF(140, 54.5, 30, 5), [this] { return operDate("DAT1"); }).boxed().align(AlignC).size(9).strong();

    // The columns: widths in mm, 283 in all.
    const std::vector<qreal> w = {8, 75, 14, 12, 11, 12, 12, 12, 15, 18, 20, 22, 11, 19, 22};
    std::vector<qreal> x(w.size());
    qreal at = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        x[i] = at;
        at += w[i];
    }
    band::Band& header = m_report.addBand(Kind::ColumnHeader, 17);
    header.beforePrint = [this] { return !m_summaryStarted; };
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
    for (std::size_t i = 0; i < w.size(); ++i)
        HeaderCell(header, x[i], 13, w[i], 4, QString::number(i + 1), 6);

    band::Band& detail = m_report.addBand(Kind::Detail, 5);
    const auto cell = [&](std::size_t i, std::function<QString()> value, Qt::Alignment a = AlignR) -> band::Field& {
        return detail.field(QRectF(x[i], 0, w[i], 5), std::move(value)).boxed().align(a).size(7);
    };
    const auto none = [] { return QString(); };
    cell(
        0, [this] { return QString::number(m_report.lineNumber()); }, AlignC);
    cell(
        1, [this] { return line().LNAM; }, AlignL)
        .stretching();
    cell(2, none);
    cell(
        3, [this] { return line().EI; }, AlignC);
    cell(
        4, [this] { return unitCode(line().EI); }, AlignC);
    for (std::size_t i : {5, 6, 7, 8})
        cell(i, none);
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
        b.text(QRectF(0, 0, x[7] - 1, 5), label).align(AlignR).size(7).strong();
        for (std::size_t i : {7, 8})
            b.text(QRectF(x[i], 0, w[i], 5), QString()).boxed();
        for (std::size_t i : {10, 12})
            b.text(QRectF(x[i], 0, w[i], 5), QStringLiteral("Х")).boxed().align(AlignC).size(7);
        const auto figure = [&](std::size_t i, std::function<QString(const PageTotals&)> text) {
            b.field(QRectF(x[i], 0, w[i], 5), [totals, text] { return text(totals()); }).boxed().align(AlignR).size(7).strong();
        };
        figure(9, [this](const PageTotals& t) { return kol(t.quantity); });
        figure(11, [](const PageTotals& t) { return sum(t.net); });
        figure(13, [this](const PageTotals& t) { return ndsRate() > 0 ? sum(t.vat) : QStringLiteral("0"); });
        figure(14, [](const PageTotals& t) { return sum(t.total); });
    };
    const auto onThisPage = [this] { return pageTotals(m_report.pageNumber()); };

    // "Итого" of the lines of each page the closing part does not begin on,
    // right under them.
    band::Band& pageTotal = m_report.addBand(Kind::PageFooter, 5);
    pageTotal.followsDetails = true;
    pageTotal.beforePrint = [this] {
        const int page = m_report.pageNumber();
        return page != m_report.closingPage() && pageTotals(page).lines > 0;
    };
    totalsRow(pageTotal, QStringLiteral("Итого"), onThisPage);

    // The closing part: "Итого" of the lines of its page, when it has any,
    // and "Всего по накладной" of the whole document.
    band::Band& lastPageTotal = m_report.addBand(Kind::Summary, 5);
    lastPageTotal.beforePrint = [this] {
        m_summaryStarted = true;
        return pageTotals(m_report.pageNumber()).lines > 0;
    };
    totalsRow(lastPageTotal, QStringLiteral("Итого"), onThisPage);
    band::Band& documentTotal = m_report.addBand(Kind::Summary, 5);
    documentTotal.beforePrint = [this] {
        m_summaryStarted = true;
        return true;
    };
    totalsRow(documentTotal, QStringLiteral("Всего по накладной"), [this] { return pageTotals(0); });

    band::Band& below = m_report.addBand(Kind::Summary, 25);
    below.text(QRectF(0, 1, 60, 5), QStringLiteral("Товарная накладная имеет приложение на")).align(AlignL).size(7);
    below.line(6, 60, 110);
    below.text(QRectF(112, 1, 22, 5), QStringLiteral("и содержит")).align(AlignL).size(7);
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
    below.field(QRectF(40, 20, 70, 5), [this] { return sum(total()) + QStringLiteral(" руб."); }).align(AlignL).size(8).strong();

    band::Band& signs = m_report.addChild(below, 46);
    signs.text(QRectF(0, 1, 70, 5), QStringLiteral("Приложение (пасторта, сертификаты и т.п.) на")).align(AlignL).size(7);
    signs.line(6, 70, 100);
    signs.text(QRectF(101, 1, 15, 5), QStringLiteral("листах")).align(AlignL).size(7);
    signs.text(QRectF(0, 6, 30, 5), QStringLiteral("ВСЕГО К ОПЛАТЕ:")).align(AlignL).size(7).strong();
    signs.field(QRectF(30, 6, 110, 6), [this] { return TotalInWords(total(), false); })
        .align(Qt::AlignLeft | Qt::AlignBottom)
        .wrap()
        .size(7.5)
        .strong()
        .boxed(band::Bottom);
    Hint(signs, 30, 12, 110, QStringLiteral("прописью"));
    const auto signature = [&](qreal y, const QString& label, const QString& dolz, const QString& fio) {
        signs.text(QRectF(0, y, 28, 5), label).align(AlignL).size(7);
        Filled(
            signs, 28, y, 40, [this, dolz] { return entry(dolz); }, QStringLiteral("должность"), 7);
        Filled(
            signs, 70, y, 25, [] { return QString(); }, QStringLiteral("подпись"), 7);
        Filled(
            signs, 97, y, 43, [this, fio] { return entry(fio); }, QStringLiteral("расшифровка подписи"), 7);
    };
    signature(15, QStringLiteral("Отпуск разрешил"), QStringLiteral("qrepIssue_ru_torg12_OtpuskRazreshil_Dolz1"),
              QStringLiteral("qrepIssue_ru_torg12_Razreshil_FIO1"));
    signature(23, QString(), QStringLiteral("qrepIssue_ru_torg12_OtpuskRazreshil_Dolz2"),
              QStringLiteral("qrepIssue_ru_torg12_Razreshil_FIO2"));
    signature(31, QStringLiteral("Отпуск произвел"), QStringLiteral("qrepIssue_ru_torg12_OtpuskProizvel_Dolz1"),
              QStringLiteral("qrepIssue_ru_torg12_Proizvel_FIO1"));
    signs.text(QRectF(0, 40, 20, 5), QStringLiteral("М.П.")).align(AlignL).size(7);
    signs.text(QRectF(40, 40, 80, 5), QStringLiteral("\"____\" _______________ 20___ года")).align(AlignL).size(7);

    const qreal rx = 146;
    signs.text(QRectF(rx, 1, 137, 5), QStringLiteral("По доверенности № __________________ от ____________ г."))
        .align(AlignL)
        .size(7);
    signs.text(QRectF(rx, 6, 20, 5), QStringLiteral("выданной")).align(AlignL).size(7);
    signs.line(11, rx + 20, W);
    Hint(signs, rx + 20, 11, W - rx - 20, QStringLiteral("кем, кому (организация, место работы, должность, фамилия, и., о.)"));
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
    AddPageNumbers();
}

TqrepIssue_ru_torg12::PageTotals TqrepIssue_ru_torg12::pageTotals(int page) const
{
    PageTotals t;
    const TDocumentVat& vat = documentVat();
    for (std::size_t i = 0; i < lines().size() && i < vat.lines.size(); ++i) {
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
    band::Band& title = m_report.addBand(Kind::Title, 72);
    const char* appendix[] = {"Приложение № 1", "к постановлению Правительства", "Российской Федерации", "от 26.12.2011 № 1137"};
    for (int i = 0; i < 4; ++i)
        title.text(QRectF(W - 70, 3 * i, 70, 3), QString::fromUtf8(appendix[i])).align(AlignR).size(6);
    title
        .field(
            QRectF(0, 12, 200, 6),
            [this] { return QStringLiteral("СЧЕТ - ФАКТУРА   №") + oper("NUM") + QStringLiteral("  от  ") + operDate("DAT1"); })
        .align(AlignL)
        .size(11)
        .strong();
    title.text(QRectF(W - 12, 12, 12, 6), QStringLiteral("(1)")).align(AlignR).size(7);
    title.text(QRectF(0, 18, 200, 5), QStringLiteral("ИСПРАВЛЕНИЕ  №  ________  от  ________")).align(AlignL).size(9);
    title.text(QRectF(W - 12, 18, 12, 5), QStringLiteral("(1а)")).align(AlignR).size(7);
    struct Row {
        const char* label;
        std::function<QString()> value;
        const char* number;
    };
    const std::vector<Row> rows = {
        {"Продавец", [this] { return owner("LNAM"); }, "(2)"},
        {"Адрес", [this] { return owner("ADDRESS"); }, "(2а)"},
        {"ИНН / КПП продавца", [this] { return owner("INDN") + QStringLiteral(" / ") + owner("KPP"); }, "(2б)"},
        {"Грузоотправитель и его адрес", [this] { return owner("LNAM") + QStringLiteral(", ") + owner("ADDRESS"); }, "(3)"},
        {"Грузополучатель и его адрес", [this] { return part("LNAM") + QStringLiteral(", ") + part("ADDRESS"); }, "(4)"},
        {"К платежно-расчетному документу", [] { return QStringLiteral("№ ________ от ________"); }, "(5)"},
        {"Покупатель", [this] { return part("LNAM"); }, "(6)"},
        {"Адрес",
         [this] {
             const QString stored = entry(QStringLiteral("qrepIssue_ru_schetfactura_AdressPlatelchika"));
             return stored.isEmpty() ? part("ADDRESS") : stored;
         },
         "(6а)"},
        {"ИНН / КПП покупателя", [this] { return part("INDN") + QStringLiteral(" / ") + part("KPP"); }, "(6б)"},
        {"Валюта:", [this] { return StoreOptions::Snapshot(m_dm).PrintRuValutaKod(); }, "(7)"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const qreal y = 24 + 4.6 * qreal(i);
        title.text(QRectF(0, y, 52, 4.6), QString::fromUtf8(rows[i].label)).align(AlignL).size(7.5);
        title.field(QRectF(52, y, 200, 4.6), rows[i].value).align(AlignL).size(7.5).boxed(band::Bottom);
        title.text(QRectF(W - 12, y, 12, 4.6), QString::fromUtf8(rows[i].number)).align(AlignR).size(7);
    }

    // Columns: the goods name takes the rest of the width.
    std::vector<qreal> w = {0, 12, 16, 18, 22, 26, 16, 14, 22, 26, 12, 18, 24};
    qreal fixed = 0;
    for (qreal v : w)
        fixed += v;
    w[0] = W - fixed;
    std::vector<qreal> x(w.size());
    qreal at = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        x[i] = at;
        at += w[i];
    }
    band::Band& header = m_report.addBand(Kind::ColumnHeader, 22);
    HeaderCell(header, x[0], 0, w[0], 18,
               QStringLiteral("Наименование товара (описание выполненных работ, оказанных услуг), имущественного права"));
    HeaderCell(header, x[1], 0, w[1] + w[2], 6, QStringLiteral("Единица измерения"));
    HeaderCell(header, x[1], 6, w[1], 12, QStringLiteral("Код"));
    HeaderCell(header, x[2], 6, w[2], 12, QStringLiteral("условное обозначение (национальное)"), 5.5);
    HeaderCell(header, x[3], 0, w[3], 18, QStringLiteral("Количество (объем)"));
    HeaderCell(header, x[4], 0, w[4], 18, QStringLiteral("Цена (тариф) за единицу измерения"));
    HeaderCell(header, x[5], 0, w[5], 18,
               QStringLiteral("Стоимость товаров (работ, услуг), имущественных прав без налога - всего"), 5.5);
    HeaderCell(header, x[6], 0, w[6], 18, QStringLiteral("В том числе сумма акциза"));
    HeaderCell(header, x[7], 0, w[7], 18, QStringLiteral("Налоговая ставка"));
    HeaderCell(header, x[8], 0, w[8], 18, QStringLiteral("Сумма налога, предъявляемая покупателю"));
    HeaderCell(header, x[9], 0, w[9], 18,
               QStringLiteral("Стоимость товаров (работ, услуг), имущественных прав с налогом - всего"), 5.5);
    HeaderCell(header, x[10], 0, w[10] + w[11], 6, QStringLiteral("Страна происхождения товара"));
    HeaderCell(header, x[10], 6, w[10], 12, QStringLiteral("цифровой код"));
    HeaderCell(header, x[11], 6, w[11], 12, QStringLiteral("краткое наименование"));
    HeaderCell(header, x[12], 0, w[12], 18, QStringLiteral("Номер таможенной декларации"));
    const char* numbers[] = {"1", "2", "2а", "3", "4", "5", "6", "7", "8", "9", "10", "10а", "11"};
    for (std::size_t i = 0; i < w.size(); ++i)
        HeaderCell(header, x[i], 18, w[i], 4, QString::fromUtf8(numbers[i]), 6);

    band::Band& detail = m_report.addBand(Kind::Detail, 5);
    const auto cell = [&](std::size_t i, std::function<QString()> value, Qt::Alignment a = AlignR) -> band::Field& {
        return detail.field(QRectF(x[i], 0, w[i], 5), std::move(value)).boxed().align(a).size(7);
    };
    const auto dashes = [] { return QStringLiteral("---"); };
    cell(
        0, [this] { return line().LNAM; }, AlignL)
        .stretching();
    cell(
        1, [this] { return unitCode(line().EI); }, AlignC);
    cell(
        2, [this] { return line().EI; }, AlignC);
    cell(3, [this] { return kol(line().KOL); });
    cell(4, [this] { return linePrice(); });
    cell(5, [this] { return sum(lineVat().net); });
    cell(
        6, [] { return QStringLiteral("без акциза"); }, AlignC);
    cell(
        7, [this] { return rateText(); }, AlignC);
    cell(8, [this] { return lineVatText(); });
    cell(9, [this] { return sum(lineVat().gross); });
    cell(10, dashes, AlignC);
    cell(11, dashes, AlignC);
    cell(12, dashes, AlignC);

    band::Band& totals = m_report.addBand(Kind::Summary, 6);
    totals.text(QRectF(0, 0, x[5], 6), QStringLiteral("Всего к оплате")).boxed().align(AlignL).size(8).strong();
    totals.field(QRectF(x[5], 0, w[5], 6), [this] { return sum(totalNet()); }).boxed().align(AlignR).size(7.5).strong();
    totals.text(QRectF(x[6], 0, w[6] + w[7], 6), QStringLiteral("Х")).boxed().align(AlignC).size(7.5);
    totals.field(QRectF(x[8], 0, w[8], 6), [this] { return sum(totalVat()); }).boxed().align(AlignR).size(7.5).strong();
    totals.field(QRectF(x[9], 0, w[9], 6), [this] { return prod(total()); }).boxed().align(AlignR).size(7.5).strong();

    band::Band& signs = m_report.addBand(Kind::Summary, 34);
    const auto names = [this](const char* key) {
        return [this, key] { return additionalSettings() ? entry(QString::fromUtf8(key)) : QString(); };
    };
    signs.text(QRectF(0, 4, 55, 8), QStringLiteral("Руководитель организации\nили иное уполномоченное лицо"))
        .align(AlignTopL)
        .size(7.5);
    Filled(
        signs, 56, 6, 30, [] { return QString(); }, QStringLiteral("подпись"), 8);
    Filled(signs, 88, 6, 50, names("qrepIssue_ru_schetfactura_Director_FIO"), QStringLiteral("(Ф.И.О.)"), 8);
    signs.text(QRectF(145, 4, 55, 8), QStringLiteral("Главный бухгалтер\nили иное уполномоченное лицо"))
        .align(AlignTopL)
        .size(7.5);
    Filled(
        signs, 201, 6, 30, [] { return QString(); }, QStringLiteral("подпись"), 8);
    Filled(signs, 233, 6, 50, names("qrepIssue_ru_schetfactura_GlavBuh_FIO"), QStringLiteral("(Ф.И.О.)"), 8);
    signs.text(QRectF(0, 19, 55, 5), QStringLiteral("Индивидуальный предприниматель")).align(AlignL).size(7.5);
    Filled(
        signs, 56, 19, 30, [] { return QString(); }, QStringLiteral("подпись"), 8);
    Filled(
        signs, 88, 19, 50, [] { return QString(); }, QStringLiteral("(Ф.И.О.)"), 8);
    Filled(
        signs, 145, 19, 138, [] { return QString(); },
        QStringLiteral("(реквизиты свидетельства о государственной регистрации индивидуального предпринимателя)"), 8);
    AddPageNumbers();
}

// --- Bill for payment ----------------------------------------------------

void TqrepIssue_ru_schetnaoplatu::Build()
{
    const qreal W = m_report.pageWidth();
    const bool taxed = ndsRate() > 0;
    band::Band& head = m_report.addBand(Kind::Title, 66);
    head.field(QRectF(0, 0, W, 8), [this] { return owner("LNAM"); }).align(AlignL).size(14).strong();
    head.field(QRectF(0, 8, W, 5),
               [this] {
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
    head.field(QRectF(25, 54, W - 25, 5), [this] { return part("LNAM"); }).align(AlignL).size(9).strong();
    head.text(QRectF(0, 59, 25, 5), QStringLiteral("Плательщик:")).align(AlignL).size(9);
    head.field(QRectF(25, 59, W - 25, 5), [this] { return part("LNAM"); }).align(AlignL).size(9).strong();

    const QString net = taxed ? QStringLiteral("\nбез НДС") : QString();
    AddLineTable({{QStringLiteral("Наименование товара (описание выполненных работ, оказанных услуг)"), 0,
                   [this] { return line().LNAM; }, AlignL},
                  {QStringLiteral("Е. и."), 14, [this] { return line().EI; }, AlignL},
                  {QStringLiteral("Кол-во"), 20, [this] { return kol(line().KOL); }},
                  {QStringLiteral("Цена") + net, 24, [this] { return linePrice(); }},
                  {QStringLiteral("Сумма") + net, 26, [this] { return sum(lineVat().net); }}});
    const qreal sx = m_columnLeft[4], sw = m_columnWidth[4];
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
    totalRow([] { return QStringLiteral("Итого к оплате"); }, [this] { return prod(total()); });
    band::Band& exempt = m_report.addBand(Kind::Summary, 6);
    exempt.beforePrint = [this] { return ndsRate() <= 0; };
    exempt.text(QRectF(0, 0, sx + sw, 6), QStringLiteral("НДС не облагается")).align(AlignR).size(9).strong();

    band::Band& closing = m_report.addBand(Kind::Summary, 40);
    closing
        .field(QRectF(0, 2, W, 5),
               [this] {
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

QString TqrepIssue_ru_TN::withNumber(const QString& key) const
{
    return ReplaceText(QStringLiteral("№..."), QStringLiteral("№") + oper("NUM"), entry(key));
}

void TqrepIssue_ru_TN::Build()
{
    // One record: the header of the document, whatever its lines.
    m_report.rowCount = [] { return 1; };
    const qreal W = m_report.pageWidth();
    const qreal half = W / 2;
    const auto none = [] { return QString(); };
    const auto section = [W](band::Band& b, qreal y, const QString& caption) {
        b.text(QRectF(0, y, W, 5), caption).boxed().align(AlignC).size(8).strong();
        return y + 6;
    };
    const auto full = [&](band::Band& b, qreal y, std::function<QString()> value, const QString& hint) {
        return y + Filled(b, 0, y, W, std::move(value), hint);
    };
    const auto pair = [&](band::Band& b, qreal y, std::function<QString()> left, const QString& leftHint,
                          std::function<QString()> right, const QString& rightHint) {
        const qreal h = std::max(Filled(b, 0, y, half - 2, std::move(left), leftHint),
                                 Filled(b, half + 2, y, half - 2, std::move(right), rightHint));
        return y + h;
    };
    const auto stored = [this](const char* key) { return [this, key] { return entry(QString::fromUtf8(key)); }; };

    band::Band& p1 = m_report.addBand(Kind::Detail, 270);
    const char* appendix[] = {"Приложение № 4", "к Правилам перевозок грузов автомобильным транспортом",
                              "(в ред. постановления Правительства РФ от 30.12.2011 № 1208)"};
    for (int i = 0; i < 3; ++i)
        p1.text(QRectF(W - 100, 3 * i, 100, 3), QString::fromUtf8(appendix[i])).align(AlignR).size(6);
    p1.text(QRectF(W - 30, 10, 30, 4), QStringLiteral("Форма")).align(AlignR).size(7);
    p1.text(QRectF(0, 15, W, 7), QStringLiteral("ТРАНСПОРТНАЯ НАКЛАДНАЯ")).align(AlignC).size(12).strong();
    p1.text(QRectF(0, 23, half, 5), QStringLiteral("Экземпляр № ____")).align(AlignL).size(8);
    p1.field(QRectF(half, 23, half, 5),
             [this] { return QStringLiteral("Дата ") + operDate("DAT1") + QStringLiteral("     № ") + oper("NUM"); })
        .align(AlignR)
        .size(8);
    qreal y = 30;
    y = section(p1, y, QStringLiteral("1. Грузоотправитель (грузовладелец)"));
    y = full(p1, y, none, QStringLiteral("(фамилия, имя, отчество, паспортные данные – для физического лица)"));
    y = full(
        p1, y, [this] { return ShortRequisites(m_owner); },
        QStringLiteral("(наименование и адрес места нахождения, номер телефона – для юридического лица)"));
    const auto consigneeIsPerson = [this] { return entry(QStringLiteral("qrepIssue_ru_TN_Poluch_IndPred")) == u"Y"; };
    y = section(p1, y, QStringLiteral("2. Грузополучатель"));
    y = full(
        p1, y, [this, consigneeIsPerson] { return consigneeIsPerson() ? ShortRequisites(m_part) : QString(); },
        QStringLiteral("(фамилия, имя, отчество, паспортные данные – для физического лица)"));
    y = full(
        p1, y, [this, consigneeIsPerson] { return consigneeIsPerson() ? QString() : ShortRequisites(m_part); },
        QStringLiteral("(наименование и адрес места нахождения, номер телефона – для юридического лица)"));
    y = section(p1, y, QStringLiteral("3. Наименование груза"));
    y = full(
        p1, y, [this] { return withNumber(QStringLiteral("qrepIssue_ru_TN_NameGruz")); },
        QStringLiteral("(отгрузочное наименование груза (для опасных грузов – в соответствии с ДОПОГ), его состояние и другая "
                       "необходимая информация о грузе)"));
    y = full(p1, y, none, QStringLiteral("(количество грузовых мест, маркировка, вид тары и способ упаковки)"));
    y = full(p1, y, none,
             QStringLiteral("(масса нетто (брутто) грузовых мест в килограммах, размеры (высота, ширина и длина) в метрах, объем "
                            "грузовых мест в кубических метрах)"));
    y = section(p1, y, QStringLiteral("4. Сопроводительные документы на груз"));
    y = full(
        p1, y, [this] { return withNumber(QStringLiteral("qrepIssue_ru_TN_DocsForGruz")); },
        QStringLiteral("(перечень прилагаемых к транспортной накладной документов, предусмотренных ДОПОГ, санитарными, "
                       "таможенными, карантинными, иными правилами в соответствии с законодательством Российской Федерации)"));
    y = full(p1, y, stored("qrepIssue_ru_TN_CertifForGruz"),
             QStringLiteral("(перечень прилагаемых к грузу сертификатов, паспортов качества, удостоверений и других документов, "
                            "наличие которых установлено законодательством Российской Федерации)"));
    y = section(p1, y, QStringLiteral("5. Указания грузоотправителя"));
    y = full(p1, y, none,
             QStringLiteral("(параметры транспортного средства, необходимые для осуществления перевозки груза (тип, марка, "
                            "грузоподъемность, вместимость и др.))"));
    y = full(p1, y, none,
             QStringLiteral("(указания, необходимые для выполнения фитосанитарных, санитарных, карантинных, таможенных и прочих "
                            "требований, установленных законодательством Российской Федерации)"));
    y = full(
        p1, y, [this] { return TotalInWords(total(), false); },
        QStringLiteral("(рекомендации о предельных сроках и температурном режиме перевозки, сведения о запорно-пломбировочных "
                       "устройствах, объявленная стоимость (ценность) груза, запрещение перегрузки груза)"));
    y = section(p1, y, QStringLiteral("6. Прием груза"));
    y = pair(
        p1, y, [this] { return owner("ADDRESS"); }, QStringLiteral("(адрес места погрузки)"), none,
        QStringLiteral("(фактические дата и время прибытия)"));
    y = pair(p1, y, none, QStringLiteral("(дата и время подачи транспортного средства под погрузку)"), none,
             QStringLiteral("(фактические дата и время убытия)"));
    y = pair(p1, y, none, QStringLiteral("(фактическое состояние груза, тары, упаковки, маркировки и опломбирования)"), none,
             QStringLiteral("(масса груза)"));
    y = pair(
        p1, y,
        [this] {
            const QString dolz = entry(QStringLiteral("qrepIssue_ru_TN_Otpustil_Dolz"));
            const QString fio = entry(QStringLiteral("qrepIssue_ru_TN_Otpustil_FIO"));
            return dolz.isEmpty() || fio.isEmpty() ? dolz + fio : dolz + QStringLiteral(", ") + fio;
        },
        QStringLiteral("(должность, расшифровка подписи грузоотправителя (уполномоченного лица))"),
        stored("qrepIssue_ru_TN_Voditel_FIO"), QStringLiteral("(расшифровка подписи водителя, принявшего груз для перевозки)"));
    y = section(p1, y, QStringLiteral("7. Сдача груза"));
    y = pair(
        p1, y, [this] { return part("ADDRESS"); }, QStringLiteral("(адрес места выгрузки)"), none,
        QStringLiteral("(фактические дата и время прибытия)"));
    y = pair(p1, y, none, QStringLiteral("(дата и время подачи транспортного средства под выгрузку)"), none,
             QStringLiteral("(фактические дата и время убытия)"));
    y = pair(p1, y, none, QStringLiteral("(фактическое состояние груза, тары, упаковки, маркировки и опломбирования)"), none,
             QStringLiteral("(масса груза)"));
    y = pair(p1, y, none, QStringLiteral("(должность, расшифровка подписи грузополучателя (уполномоченного лица))"), none,
             QStringLiteral("(расшифровка подписи водителя, сдавшего груз)"));
    y = section(p1, y, QStringLiteral("8. Условия перевозки"));
    y = full(
        p1, y, none,
        QStringLiteral("(сроки, по истечении которых грузоотправитель и грузополучатель вправе считать груз утерянным, форма "
                       "уведомления о проведении экспертизы для определения размера фактических недостачи и повреждения груза)"));
    y = section(p1, y, QStringLiteral("9. Информация о принятии заказа (заявки) к исполнению"));
    pair(p1, y, none, QStringLiteral("(дата принятия заказа (заявки) к исполнению)"), none,
         QStringLiteral("(фамилия, имя, отчество, должность лица, принявшего заказ (заявку) к исполнению)"));

    band::Band& p2 = m_report.addBand(Kind::Detail, 270);
    y = 0;
    y = section(p2, y, QStringLiteral("10. Перевозчик"));
    y = full(p2, y, stored("qrepIssue_ru_TN_Perevozchik1"),
             QStringLiteral("(наименование и адрес места нахождения, номер телефона – для юридического лица)"));
    y = full(p2, y, stored("qrepIssue_ru_TN_Perevozchik2"),
             QStringLiteral("(фамилия, имя, отчество, данные о средствах связи (при их наличии) водителя (водителей), "
                            "осуществляющего(-их) перевозку груза)"));
    y = section(p2, y, QStringLiteral("11. Транспортное средство"));
    y = pair(p2, y, stored("qrepIssue_ru_TN_TranspSred1"),
             QStringLiteral("(количество, тип, марка, грузоподъемность (в тоннах), вместимость (в кубических метрах))"),
             stored("qrepIssue_ru_TN_TranspSred2"), QStringLiteral("(регистрационные номера)"));
    y = section(p2, y, QStringLiteral("12. Оговорки и замечания перевозчика"));
    y = pair(p2, y, none, QStringLiteral("(предварительная оценка состояния груза, тары, упаковки, маркировки и опломбирования)"),
             none, QStringLiteral("(изменение условий перевозки при движении)"));
    y = pair(p2, y, none, QStringLiteral("(предварительная оценка состояния груза, тары, упаковки, маркировки и опломбирования)"),
             none, QStringLiteral("(изменение условий перевозки при выгрузке)"));
    y = section(p2, y, QStringLiteral("13. Прочие условия"));
    y = full(p2, y, none,
             QStringLiteral("(номер, дата и срок действия специального разрешения, установленный маршрут перевозки опасного, "
                            "тяжеловесного или крупногабаритного груза)"));
    y = full(p2, y, none,
             QStringLiteral("(режим труда и отдыха водителя в пути следования, сведения о коммерческих и иных актах)"));
    y = section(p2, y, QStringLiteral("14. Переадресовка"));
    y = pair(p2, y, none, QStringLiteral("(дата, форма переадресовки (устно или письменно))"), none,
             QStringLiteral("(адрес нового пункта выгрузки, дата и время подачи транспортного средства под выгрузку)"));
    y = pair(p2, y, none,
             QStringLiteral("(сведения о лице, от которого получено указание на переадресовку (наименование, фамилия, "
                            "имя, отчество и др.))"),
             none,
             QStringLiteral("(при изменении получателя груза – новое наименование грузополучателя и место его нахождения)"));
    y = section(p2, y, QStringLiteral("15. Стоимость услуг перевозчика и порядок расчета провозной платы"));
    y = pair(p2, y, none, QStringLiteral("(стоимость услуги в рублях)"), none,
             QStringLiteral("(порядок (механизм) расчета (исчислений) платы)"));
    y = pair(p2, y, none,
             QStringLiteral("(расходы перевозчика и предъявляемые грузоотправителю платежи за проезд по платным "
                            "автомобильным дорогам, за перевозку тяжеловесных и (или) крупногабаритных грузов, "
                            "уплату таможенных пошлин и сборов, выполнение погрузочно-разгрузочных работ, а также "
                            "работ по промывке и дезинфекции транспортных средств)"),
             none, QStringLiteral("(размер провозной платы (заполняется после окончания перевозки) в рублях)"));
    y = full(p2, y, none,
             QStringLiteral("(полное наименование организации плательщика (грузоотправителя), адрес, банковские реквизиты)"));
    y = section(p2, y, QStringLiteral("16. Дата составления, подписи сторон"));
    y = pair(p2, y, none, QStringLiteral("(грузоотправитель (грузовладелец) (уполномоченное лицо))"), none,
             QStringLiteral("(перевозчик (уполномоченное лицо))"));
    y = pair(p2, y, none, QStringLiteral("(дата)"), none, QStringLiteral("(дата)"));
    y = pair(p2, y, none, QStringLiteral("(подпись)"), none, QStringLiteral("(подпись)"));
    y = section(p2, y, QStringLiteral("17. Отметки грузоотправителей, грузополучателей, перевозчиков"));
    const char* marks[]
        = {"Краткое описание обстоятельств, послуживших основанием для отметки", "Расчет и размер штрафа", "Подпись, дата"};
    for (int i = 0; i < 3; ++i)
        HeaderCell(p2, W / 3 * i, y, W / 3, 8, QString::fromUtf8(marks[i]));
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 3; ++i)
            p2.text(QRectF(W / 3 * i, y + 8 + 6 * r, W / 3, 6), QString()).boxed();
}
