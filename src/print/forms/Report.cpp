/*
 * Gives printed forms their shared base: building the band layout once, loading a document's data
 * and sending the result to output. TqrepReport builds its layout on first need and hands it to an
 * installed output hook, a printer, or a maximized preview with a PDF button. TqrepOper reads a
 * document's header row, its lines, and the owner and partner rows, then the display formats and a
 * VAT split. It feeds the lines to the layout through rowCount and selectRow callbacks, with
 * PrintDocument calling LoadData, ensureBuilt, PrepareLayout and Run in that order.
 * TqrepMemoryStreamReport walks length-prefixed records kept in a byte buffer instead of query
 * rows, and the free functions hold the kopeck rounding, VAT split and receipt texts used by the
 * forms.
 */
#include "print/forms/Report.h"

#include "core/Clock.h"
#include "core/MoneyWords.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "reportgrid/view/DingerPrint.h"
#include "widgets/ErrorMessage.h"

#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstring>

namespace {

// One hook shared by every report; while it holds a callable, Run passes the built report to it
// instead of printing or previewing.
TqrepReport::Output& OutputHook()
{
    static TqrepReport::Output output;
    return output;
}

// Binds key to :PRKEY and copies only the first row, field by field, with nulls stored as invalid
// QVariants; with no row the map is empty, so every later lookup gives empty text.
QVariantMap ReadRow(TdtmdlDataStoreProto& dm, const QStringList& sql, int key)
{
    TPrivateQuery q(dm);
    q->sql = sql;
    q->setParam(QStringLiteral("PRKEY"), key);
    q->open();
    QVariantMap row;
    if (!q->eof())
        for (int i = 0; i < q->fieldCount(); ++i)
            row.insert(q->field(i).fieldName(), q->field(i).isNull() ? QVariant() : q->field(i).value());
    q.free();
    return row;
}

QString Text(const QVariantMap& row, const QString& name)
{
    return row.value(name).toString().trimmed();
}

} // namespace

// --- TqrepReport ---------------------------------------------------------

TqrepReport::TqrepReport(TdtmdlDataStoreProto& dm) : m_dm(dm) { }
TqrepReport::~TqrepReport() = default;

void TqrepReport::SetOutput(Output output)
{
    OutputHook() = std::move(output);
}

void TqrepReport::ensureBuilt()
{
    // m_built is set before Build runs, so Build is called at most once per object, and a Build
    // that throws is not called again.
    if (m_built)
        return;
    m_built = true;
    Build();
}

void TqrepReport::AddPageNumbers(bool ukrainian)
{
    const QString text = ukrainian ? QStringLiteral("Сторінка %1 з %2") : QStringLiteral("Страница %1 из %2");
    // The page number and count are read inside the field's function, so each page's footer gets
    // its own values when it is drawn.
    band::Band& footer = m_report.addBand(band::Kind::PageFooter, 6);
    footer.field(QRectF(0, 1, 0, 5), [this, text] { return text.arg(m_report.pageNumber()).arg(m_report.pageCount()); })
        .align(Qt::AlignRight | Qt::AlignBottom)
        .size(7);
}

// The text thrown when printing fails; the receipt forms return their own.
QString TqrepReport::notPrintedText() const
{
    return QStringLiteral("Документ не напечатан: принтер не найден или недоступен.\r"
                          "Проверьте принтер и напечатайте документ ещё раз.");
}

void TqrepReport::SavePdf(const QString& fileName)
{
    ensureBuilt();
    if (!m_report.savePdf(fileName))
        throw UserError(QStringLiteral("Не удалось записать файл \"%1\".").arg(fileName));
}

// The layout is built and the print time stamped before any output, so a hook, the printer and the
// preview all see the same finished report.
void TqrepReport::Run(bool direct)
{
    ensureBuilt();
    m_report.setPrintTime(Clock::now());
    if (OutputHook()) {
        OutputHook()(*this, direct);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (direct) {
        // When no printer can be used, or the print fails, the caller gets notPrintedText as a
        // UserError and the preview never opens.
        if (!printer.isValid() || !m_report.print(printer))
            throw UserError(notPrintedText());
        return;
    }
    // The preview printer takes the report's page layout, so preview pages match the printed ones.
    printer.setPageLayout(m_report.pageLayout());
    // Owned by the window it is opened from (the print-mode dialog waiting
    // for it), the preview stays above that window and takes the clicks and
    // keys; without an owner it could open behind it, blocked.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    QPrintPreviewDialog preview(&printer, owner);
    preview.setObjectName(QStringLiteral("frmPrintPreview"));
    preview.setWindowTitle(caption());
    // The preview's own paint always starts; the printer its print button
    // chose may not (none installed, switched off): that is said.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [this, &preview](QPrinter* p) {
        try {
            if (!m_report.print(*p))
                throw UserError(notPrintedText());
        } catch (const std::exception& e) {
            ShowErrorMessage(&preview, e);
        }
    });
    // The PDF action goes on the first toolbar found in the preview; an empty file name, as from a
    // cancelled dialog, writes nothing.
    if (auto* bar = preview.findChild<QToolBar*>()) {
        QAction* pdf = bar->addAction(QStringLiteral("Сохранить в PDF"));
        QObject::connect(pdf, &QAction::triggered, &preview, [this, &preview] {
            try {
                const QString file = AskPdfFileName(&preview);
                if (!file.isEmpty() && !m_report.savePdf(file))
                    throw UserError(QStringLiteral("Не удалось записать файл \"%1\".").arg(file));
            } catch (const std::exception& e) {
                ShowErrorMessage(&preview, e);
            }
        });
    }
    // Shown by exec() itself: a window shown before exec() is not modal and
    // stays blocked behind the print-mode dialog until that closes.
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    // A zero timer fires only once exec() is running its loop, so raise and activate act on the
    // window exec has already shown.
    QTimer::singleShot(0, &preview, [&preview] {
        preview.raise();
        preview.activateWindow();
    });
    preview.exec();
}

// --- TqrepOper -----------------------------------------------------------

TqrepOper::TqrepOper(TdtmdlDataStoreProto& dm) : TqrepReport(dm)
{
    // The engine asks for the line count and then selects each row before drawing it; m_row is
    // what line() and lineVat() read.
    m_report.rowCount = [this] { return int(m_lines.size()); };
    m_report.selectRow = [this](int row) { m_row = row; };
}

TqrepOper::~TqrepOper() = default;

const TOperLine& TqrepOper::line() const
{
    static const TOperLine empty;
    // Outside a detail row, m_row may be out of range, for example -1 before the first selection;
    // band fields then read a static default line instead of needing checks.
    return m_row >= 0 && m_row < int(m_lines.size()) ? m_lines[std::size_t(m_row)] : empty;
}

Money TqrepOper::linesTotal(Money TOperLine::*column) const
{
    Money total;
    // Each line is rounded to kopecks before adding, so the total matches the rounded lines: 1.005
    // + 1.005 gives 1.01 + 1.01 = 2.02, where the raw sum would give 2.01.
    for (const TOperLine& l : m_lines)
        total += Kopecks(l.*column);
    return total;
}

const TVatLine& TqrepOper::lineVat() const
{
    static const TVatLine empty;
    return m_row >= 0 && m_row < int(m_vat.lines.size()) ? m_vat.lines[std::size_t(m_row)] : empty;
}

void TqrepOper::ApplyFormats()
{
    // The options are read once per load; each format kind and the VAT multiplier come from the
    // same snapshot.
    const StoreOptions options = StoreOptions::Snapshot(m_dm);
    m_fmtKol = options.DisplayFormat(RoundingRow::Quantity);
    m_fmtUch = options.DisplayFormat(RoundingRow::PurchasePrice);
    m_fmtProd = options.DisplayFormat(RoundingRow::SalePrice);
    m_fmtPerc = options.DisplayFormat(RoundingRow::Percent);
    m_nds = options.NDS_MUL();
}

QString TqrepOper::LinesStatement() const
{
    // The lines of the document whose key is :PRKEY, each with its goods name and unit, ordered by
    // name and then by line key; forms that need other rows override this.
    return QStringLiteral(
        "SELECT D.*, V.LNAM, V.EI\nFROM DETAIL D, TVR V\nWHERE D.LKOP=:PRKEY and V.PRKEY=D.TVR\nORDER BY V.LNAM, D.PRKEY");
}

void TqrepOper::ReadLines(const QString& statement, int key)
{
    m_lines.clear();
    TPrivateQuery q(m_dm);
    // The statement is split at newlines because the query's sql holds a list of lines.
    q->sql = statement.split(u'\n');
    q->setParam(QStringLiteral("PRKEY"), key);
    q->open();
    // A missing or null column reads as zero, so statements that lack a column still load.
    const auto money = [&q](const char* name) {
        Field* f = q->findField(QLatin1String(name));
        return f && !f->isNull() ? f->asMoney() : Money();
    };
    for (; !q->eof(); q->next()) {
        TOperLine l;
        l.LNAM = q->field(QStringLiteral("LNAM")).asString();
        l.EI = q->field(QStringLiteral("EI")).asString();
        if (Field* kved = q->findField(QStringLiteral("KVED")))
            l.KVED = kved->asString().trimmed();
        // Statements without KOL supply the quantity as SKOL instead.
        l.KOL = q->findField(QStringLiteral("KOL")) ? money("KOL") : money("SKOL");
        l.KOL2 = money("KOL2");
        l.UCH = money("UCH");
        l.PROD = money("PROD");
        l.PERC = money("PERC");
        // The line sums stay unrounded here; Kopecks rounds them where totals and the VAT split
        // use them.
        l.SProd = l.KOL * l.PROD;
        l.SUch = l.KOL * l.UCH;
        m_lines.push_back(std::move(l));
    }
    q.free();
}

void TqrepOper::LoadData(int key)
{
    m_oper = ReadRow(m_dm, {QStringLiteral("SELECT O.*"), QStringLiteral("FROM OPER O"), QStringLiteral("WHERE O.PRKEY=:PRKEY")},
                     key);
    ReadLines(LinesStatement(), key);
    // The owner is always the PARTS row with key 0; the partner is the row named by the document's
    // LPART.
    m_owner = ReadRow(m_dm, {QStringLiteral("SELECT * FROM PARTS WHERE PRKEY=:PRKEY")}, 0);
    m_part = ReadRow(m_dm, {QStringLiteral("SELECT * FROM PARTS WHERE PRKEY=:PRKEY")},
                     m_oper.value(QStringLiteral("LPART")).toInt());
    ApplyFormats();
    // The VAT split runs last, after ApplyFormats has read the options, and takes each line's sale
    // sum.
    std::vector<Money> amounts;
    amounts.reserve(m_lines.size());
    for (const TOperLine& l : m_lines)
        amounts.push_back(l.SProd);
    m_vat = SplitVat(amounts, ndsRate());
}

void TqrepOper::PrintDocument(const TDocInfoOper& request, bool direct)
{
    // The request is stored first so that Build and PrepareLayout can read it.
    m_request = request;
    LoadData(request.key);
    ensureBuilt();
    PrepareLayout();
    Run(direct);
}

QString TqrepOper::oper(const QString& name) const
{
    return Text(m_oper, name);
}
QString TqrepOper::owner(const QString& name) const
{
    return Text(m_owner, name);
}
QString TqrepOper::part(const QString& name) const
{
    return Text(m_part, name);
}

QString TqrepOper::operDate(const QString& name) const
{
    // Accepts a date or a date-time column; a null value or an invalid date prints as empty.
    const QVariant v = m_oper.value(name);
    if (!v.isValid() || v.isNull())
        return {};
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString TqrepOper::comment() const
{
    // The comment is the COMMENT entry of the list kept in the document's ETC column.
    return ReadListValue(m_oper.value(QStringLiteral("ETC")).toString(), QStringLiteral("COMMENT"));
}

QString TqrepOper::kol(Money v) const
{
    // Quantity, purchase price, sale price and percent each use the format ApplyFormats read from
    // the options.
    return FormatFloat(m_fmtKol, v.toDouble());
}
QString TqrepOper::uch(Money v) const
{
    return FormatFloat(m_fmtUch, v.toDouble());
}
QString TqrepOper::prod(Money v) const
{
    return FormatFloat(m_fmtProd, v.toDouble());
}
QString TqrepOper::perc(Money v) const
{
    return FormatFloat(m_fmtPerc, v.toDouble());
}
QString TqrepOper::sum(Money v)
{
    // Sums always print with two decimals, whatever the options say.
    return FormatFloat(QStringLiteral("#0.00"), v.toDouble());
}

band::Band& TqrepOper::AddLineTable(const std::vector<Column>& columns, qreal width)
{
    // Columns with a positive width keep it, and the rest share what is left, each at least 10
    // wide. For example, with total 190 and widths 30, 0, 0: fixed is 8 + 30 = 38, so each of the
    // other two gets (190 − 38) / 2 = 76.
    const qreal total = width > 0 ? width : m_report.columnWidth();
    constexpr qreal numberWidth = 8;
    qreal fixed = numberWidth;
    int rest = 0;
    for (const Column& c : columns) {
        fixed += c.width;
        rest += c.width <= 0 ? 1 : 0;
    }
    const qreal restWidth = rest ? std::max<qreal>(10, (total - fixed) / rest) : 0;

    band::Band& header = m_report.addBand(band::Kind::ColumnHeader, 9);
    band::Band& detail = m_report.addBand(band::Kind::Detail, 5);
    header.text(QRectF(0, 0, numberWidth, 9), QStringLiteral("№")).boxed().align(Qt::AlignCenter).strong();
    detail.field(QRectF(0, 0, numberWidth, 5), [this] { return QString::number(m_report.lineNumber()); })
        .boxed()
        .align(Qt::AlignRight | Qt::AlignVCenter);
    // The left edge and width of each column are kept for AddTotals, which positions its fields by
    // column index.
    m_columnLeft.clear();
    m_columnWidth.clear();
    qreal x = numberWidth;
    for (const Column& c : columns) {
        const qreal w = c.width > 0 ? c.width : restWidth;
        m_columnLeft.push_back(x);
        m_columnWidth.push_back(w);
        header.text(QRectF(x, 0, w, 9), c.caption).boxed().align(Qt::AlignCenter).wrap().strong();
        band::Field& f = detail.field(QRectF(x, 0, w, 5), c.value).boxed().align(c.alignment);
        if (c.alignment & Qt::AlignLeft)
            f.stretching();
        x += w;
    }
    return detail;
}

// Must follow AddLineTable: each total names a column index into that table, and at() throws on an
// index it does not have. The label ends 1 unit left of the first total's column.
band::Band& TqrepOper::AddTotals(const QString& label,
                                 const std::vector<std::pair<std::size_t, std::function<QString()>>>& totals)
{
    band::Band& summary = m_report.addBand(band::Kind::Summary, 6);
    const qreal labelRight = totals.empty() ? 0 : m_columnLeft.at(totals.front().first);
    summary.text(QRectF(0, 0, labelRight - 1, 6), label).align(Qt::AlignRight | Qt::AlignVCenter).strong();
    for (const auto& [column, value] : totals)
        summary.field(QRectF(m_columnLeft.at(column), 0, m_columnWidth.at(column), 6), value)
            .boxed()
            .align(Qt::AlignRight | Qt::AlignVCenter)
            .strong();
    return summary;
}

// --- TqrepMemoryStreamReport ---------------------------------------------

TqrepMemoryStreamReport::TqrepMemoryStreamReport(TdtmdlDataStoreProto& dm) : TqrepReport(dm)
{
    // Before each run, the records are counted and the stream rewound. The index starts at -1 so
    // that the first selectRow makes it 0; selectRow ignores the row it is given and only
    // advances, so rows must come in order.
    m_report.beforeRun = [this] {
        m_count = RecordCount();
        Rewind();
        m_index = -1;
    };
    m_report.rowCount = [this] { return m_count; };
    m_report.selectRow = [this](int) { ++m_index; };
}

// Each entry is split at its first '=' into a name and a value. The record is stored as a 4-byte
// little-endian length and then the UTF-8 bytes, so 300 bytes are prefixed 2C 01 00 00.
void TqrepMemoryStreamReport::AddRecord(const QStringList& entries)
{
    QString list;
    for (const QString& e : entries) {
        const int eq = e.indexOf(u'=');
        WriteListValue(list, e.left(eq), e.mid(eq + 1));
    }
    const QByteArray bytes = list.toUtf8();
    const qint32 n = qint32(bytes.size());
    char length[4] = {char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char((n >> 24) & 0xff)};
    m_stream.append(length, 4);
    m_stream.append(bytes);
}

bool TqrepMemoryStreamReport::ReadRecord(QString& record)
{
    // Returns false, leaving the position unchanged, when fewer than 4 bytes remain or the stated
    // length runs past the buffer's end.
    if (m_position + 4 > m_stream.size())
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(m_stream.constData() + m_position);
    const qint32 n = qint32(quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24));
    if (n < 0 || m_position + 4 + n > m_stream.size())
        return false;
    record = QString::fromUtf8(m_stream.constData() + m_position + 4, n);
    m_position += 4 + n;
    return true;
}

QString TqrepMemoryStreamReport::RecordValue(const QString& record, const QString& name)
{
    return ReadListValue(record, name);
}

int TqrepMemoryStreamReport::RecordCount()
{
    // Leaves the read position at the start of the stream.
    Rewind();
    int n = 0;
    QString record;
    while (ReadRecord(record))
        ++n;
    Rewind();
    return n;
}

bool TqrepMemoryStreamReport::FindRecord(const QString& name, const QString& value, QString& record)
{
    // The read position is saved and restored, so a search does not disturb sequential reading;
    // only the first match is returned.
    const int kept = m_position;
    Rewind();
    bool found = false;
    QString r;
    while (ReadRecord(r))
        if (RecordValue(r, name) == value) {
            record = r;
            found = true;
            break;
        }
    m_position = kept;
    return found;
}

// --- Shared arithmetic and texts -----------------------------------------

Money NetOfVat(Money gross, double rate)
{
    // The gross amount divided by one plus the rate: 120 at rate 0.2 gives 100.
    return gross / (Money::fromInt(1) + Money::fromDouble(rate));
}

Money Kopecks(Money v)
{
    // Rounds half away from zero to whole kopecks (100 units each): 12350 units give 123 with rest
    // 50, so 124 kopecks, and −12350 gives −124, since C++ integer division truncates toward zero.
    const qint64 units = v.units();
    qint64 kopecks = units / 100;
    const qint64 rest = units % 100;
    if (rest >= 50)
        ++kopecks;
    else if (rest <= -50)
        --kopecks;
    return Money::fromUnits(kopecks * 100);
}

TDocumentVat SplitVat(const std::vector<Money>& amounts, double rate)
{
    // Every line's gross is first rounded to kopecks. With a rate of zero or less, net equals
    // gross and nothing further is computed.
    TDocumentVat d;
    for (const Money a : amounts) {
        TVatLine& l = d.lines.emplace_back();
        l.gross = l.net = Kopecks(a);
        d.gross += l.gross;
    }
    d.net = d.gross;
    const qint64 r = Money::fromDouble(rate).units(); // r × 10000
    if (r <= 0)
        return d;
    // In kopecks, net = gross × 10000 ÷ (10000 + r).
    const qint64 divisor = Money::Scale + r;
    const auto kopecks = [](Money m) { return m.units() / 100; };
    const auto toMoney = [](qint64 k) { return Money::fromUnits(k * 100); };
    const qint64 whole = kopecks(d.gross) * Money::Scale;
    // The document's net is worked out from the total gross, rounded half away from zero, so the
    // line nets are made to add up to it.
    const qint64 netKopecks = whole >= 0 ? (2 * whole + divisor) / (2 * divisor) : -((-2 * whole + divisor) / (2 * divisor));
    // Each line's net cut down to kopecks, and what the cut left over.
    std::vector<qint64> rests(d.lines.size());
    qint64 cut = 0;
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
        const qint64 n = kopecks(d.lines[i].gross) * Money::Scale;
        qint64 q = n / divisor, rest = n % divisor;
        // Negative amounts are floored so that every remainder falls in [0, divisor) and can be
        // compared.
        if (rest < 0) {
            --q;
            rest += divisor;
        }
        d.lines[i].net = toMoney(q);
        rests[i] = rest;
        cut += q;
    }
    std::vector<std::size_t> order(d.lines.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Lines with the largest cut remainders each get one more kopeck, with ties going in line
    // order. For example, three lines of 1.00 at rate 0.2 give a document net of 250; each line
    // floors to 83 with rest 4000, so the first line gets 84, and the VAT comes to 0.16, 0.17 and
    // 0.17.
    std::stable_sort(order.begin(), order.end(), [&rests](std::size_t a, std::size_t b) { return rests[a] > rests[b]; });
    for (qint64 k = 0; k < netKopecks - cut && k < qint64(order.size()); ++k)
        d.lines[order[std::size_t(k)]].net += toMoney(1);
    d.net = toMoney(netKopecks);
    for (TVatLine& l : d.lines)
        l.vat = l.gross - l.net;
    d.vat = d.gross - d.net;
    return d;
}

QString VatRateText(double rate)
{
    // Prints the rate as a percent in the current locale's number format, up to 15 significant
    // digits: 0.2 prints as 20.
    return QLocale().toString(Money::fromDouble(rate * 100).toDouble(), 'g', 15);
}

// Prints the day in quotes, the month name in the genitive, the year, and then "г." or "р." for
// the language; an invalid date gives an empty string.
QString ReceiptDateText(const QDate& date, bool ukrainian)
{
    static const char* const ru[]
        = {"января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа", "сентября", "октября", "ноября", "декабря"};
    static const char* const ua[] = {"січня", "лютого", "березня", "квітня", "травня",    "червня",
                                     "липня", "серпня", "вересня", "жовтня", "листопада", "грудня"};
    if (!date.isValid())
        return {};
    const int m = date.month() - 1;
    return QStringLiteral("\"%1\" %2 %3%4")
        .arg(date.day())
        .arg(QString::fromUtf8(ukrainian ? ua[m] : ru[m]))
        .arg(date.year())
        .arg(ukrainian ? QStringLiteral(" р.") : QStringLiteral(" г."));
}

QString TotalInWords(Money total, bool ukrainian)
{
    // The Ukrainian text names the amount in hryvnias and the Russian text in rubles.
    const double kopecks = RoundHalfAway(2, total.toDouble());
    return ukrainian ? MoneyStrUa(kopecks, QStringLiteral("грн.")) : MoneyStrRu(kopecks, QStringLiteral("руб."));
}
