/*
 * Fills a word-processor template with the data of one OPER document, then prints it or opens it.
 * FillTemplate refuses an unknown program kind, turns an old .doc into .docx through LibreOffice,
 * builds the TemplateDocument and a MarkerMap of its dialect, runs the virtual FillDocument and
 * saves. The Oper class fixes the order of FillDocument's steps: prepare queries in one read-only
 * transaction, open them, read options, replace fields, strip macro tags, commit. Each subclass
 * extends PrepareQueries, OpenData or ReplaceFields and calls its base first. Markers are
 * collected with ReplaceMarker and written in one pass by ApplyMarkers, which then starts an empty
 * map.
 */
#include "print/templates/ZOMGReports.h"

#include "core/Money.h"
#include "core/NumberFormat.h"
#include "core/DateFormat.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "print/templates/OfficeSuite.h"
#include "print/templates/TemplateTexts.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

using templates::DocumentFormat;
using templates::TemplateError;

namespace {

// The default of moneyText, so header sums and line totals print with two decimals whatever the
// store's display formats say.
const QString MoneyFormat = QStringLiteral("#0.00");

// Gives an empty string for a closed or empty query, a missing field or a null value; otherwise
// the value's text without surrounding spaces.
QString text(Query& q, const QString& field)
{
    if (!q.isOpen() || q.isEmpty())
        return QString();
    Field* f = q.findField(field);
    return f && !f->isNull() ? f->asString().trimmed() : QString();
}

// Same guards as text(): a missing row, field or value gives a default-constructed Money.
Money money(Query& q, const QString& field)
{
    Field* f = q.isOpen() && !q.isEmpty() ? q.findField(field) : nullptr;
    return f && !f->isNull() ? f->asMoney() : Money();
}

// Formatting works on the double value of the Money.
QString moneyText(Money value, const QString& format = MoneyFormat)
{
    return FormatFloat(format, value.toDouble());
}

// net(x) = round4(x ÷ (1 + r)), the printed forms' VAT arithmetic.
Money net(Money gross, double rate)
{
    // Example: gross 120.00 at rate 0.2 is 120 ÷ 1.2 = 100.00 net, so the VAT part printed as
    // SPRODNDS is 20.00.
    return gross / (Money::fromInt(1) + Money::fromDouble(rate));
}

// Each name is a PARTS column printed twice: as "<P_name>" from the partner's row and as
// "<O_name>" from the owner's row.
const QStringList PartyFields
    = {QStringLiteral("LNAM"),   QStringLiteral("CITY"),   QStringLiteral("TEL"),     QStringLiteral("FDIR"),
       QStringLiteral("INCITY"), QStringLiteral("INBANK"), QStringLiteral("MFO"),     QStringLiteral("RS"),
       QStringLiteral("ID"),     QStringLiteral("INDN"),   QStringLiteral("ADDRESS"), QStringLiteral("NUMS")};

} // namespace

// ---- TZOMGReportsController ----------------------------------------------

TZOMGReportsController::TZOMGReportsController(TdtmdlDataStoreProto& dm) : m_dm(dm) { }

TZOMGReportsController::~TZOMGReportsController() = default;

// Without a progress window the steps pass silently.
void TZOMGReportsController::step(const QString& text) const
{
    if (onStep)
        onStep(text);
}

void TZOMGReportsController::PrintTemplate()
{
    RunInProgram();
}

QByteArray TZOMGReportsController::FillTemplate()
{
    // Checked before anything is converted or written, so a refused template leaves no file
    // behind.
    if (programKind != MicrosoftWord && programKind != OpenOfficeWriter)
        throw UserError(TemplateMsg::NoProgram);
    step(TemplateMsg::StepStart);
    DocumentFormat format = templates::FormatOfExtension(templateExt);
    QByteArray bytes = templateData;
    if (format == DocumentFormat::Doc) {
        // An old binary document is opened only through LibreOffice, which
        // turns it into a .docx that is then filled like any other.
        if (templates::OfficeProgram().isEmpty())
            throw TemplateError(TemplateMsg::DocNeedsOffice);
        // The size is checked before the bytes go to disk; the message gives the limit in
        // megabytes.
        if (bytes.size() > templates::DefaultPackageLimits().maxFileBytes)
            throw TemplateError(TemplateMsg::TooLarge.arg(int(templates::DefaultPackageLimits().maxFileBytes >> 20)));
        // The scratch folder and everything in it, the converted file included, go away when
        // scratch goes out of scope, after the bytes are read.
        QTemporaryDir scratch(QDir::temp().filePath(QStringLiteral("~pantrix-doc-XXXXXX")));
        if (!scratch.isValid())
            throw TemplateError(TemplateMsg::CannotWrite.arg(scratch.path(), scratch.errorString()));
        QFile source(scratch.filePath(QStringLiteral("template.doc")));
        if (!source.open(QIODevice::WriteOnly) || source.write(bytes) != bytes.size())
            throw TemplateError(TemplateMsg::CannotWrite.arg(source.fileName(), source.errorString()));
        source.close();
        QFile converted(
            templates::ConvertWithOffice(source.fileName(), QStringLiteral("docx"), scratch.filePath(QStringLiteral("out"))));
        if (!converted.open(QIODevice::ReadOnly))
            throw TemplateError(TemplateMsg::CannotRead.arg(converted.fileName(), converted.errorString()));
        // Reading at most one byte past the limit bounds the memory used while keeping an
        // oversized result longer than the limit instead of cut to exactly it.
        bytes = converted.read(templates::DefaultPackageLimits().maxFileBytes + 1);
        format = DocumentFormat::Docx;
    }
    // The document comes first: the map needs its dialect, since Word matches markers by case and
    // Writer does not.
    m_document = std::make_unique<templates::TemplateDocument>(bytes, format);
    m_markers = std::make_unique<templates::MarkerMap>(m_document->dialect());
    step(TemplateMsg::StepFill);
    FillDocument();
    // Applies whatever FillDocument collected without applying it; for the base class, whose
    // FillDocument does nothing, the map is empty and the template is saved as it was.
    ApplyMarkers();
    return m_document->save();
}

void TZOMGReportsController::RunInProgram()
{
    // Cleared first, so a failed fill leaves filledFile() empty rather than naming the previous
    // print's file.
    m_filledFile.clear();
    const QByteArray filled = FillTemplate();
    m_filledFile = templates::WriteFilledDocument(filled, templateName, m_document->format());
    // Printing needs both printFlag and LibreOffice; without LibreOffice the document is opened
    // even when printFlag asks for printing.
    if (printFlag && !templates::OfficeProgram().isEmpty()) {
        // With no printer LibreOffice would print nothing and say nothing: the
        // filled document stays for the user to open.
        if (!templates::HasPrinter())
            throw TemplateError(TemplateMsg::NoPrinter.arg(QDir::toNativeSeparators(m_filledFile)));
        step(TemplateMsg::StepPrint);
        templates::PrintWithOffice(m_filledFile);
        // The printed file is deleted, but m_filledFile keeps its path.
        QFile::remove(m_filledFile);
        return;
    }
    // Without LibreOffice the user prints from the program that opens it.
    templates::OpenWithDesktop(m_filledFile);
}

void TZOMGReportsController::FillDocument() { }

void TZOMGReportsController::ReplaceMarker(const QString& marker, const QString& text)
{
    m_markers->set(marker, text);
}

// After a pass the map is replaced by an empty one, so a later ApplyMarkers (FillTemplate's, after
// ReplaceFields already applied) does not walk the document again for the same markers.
void TZOMGReportsController::ApplyMarkers()
{
    if (!m_markers || m_markers->isEmpty())
        return;
    m_document->replaceMarkers(*m_markers);
    m_markers = std::make_unique<templates::MarkerMap>(m_document->dialect());
}

// ---- TZOMGReportsControllerOper ------------------------------------------

TZOMGReportsControllerOper::TZOMGReportsControllerOper(TdtmdlDataStoreProto& dm) : TZOMGReportsController(dm) { }

// The query is released in the body, before the members are destroyed, so it never outlives the
// transaction it was built on; the derived destructors release their queries the same way before
// this runs.
TZOMGReportsControllerOper::~TZOMGReportsControllerOper()
{
    qryHeader.reset();
}

// The order matters: the queries need the transaction, OpenData needs the prepared queries, and
// ReplaceFields reads m_currency and m_vatRate set by SetFieldTexts. The commit is reached only
// when every step succeeded.
void TZOMGReportsControllerOper::FillDocument()
{
    PrepareQueries();
    OpenData();
    SetFieldTexts();
    ReplaceFields();
    RunMacros();
    m_tr->commit();
}

void TZOMGReportsControllerOper::PrepareQueries()
{
    fb::TransactionParams params;
    params.readOnly = true;
    m_tr = std::make_unique<fb::Transaction>(m_dm.dbMain, params);
    qryHeader = std::make_unique<Query>(*m_tr);
    qryHeader->sql = {QStringLiteral("SELECT O.*"), QStringLiteral("FROM OPER O"), QStringLiteral("WHERE O.PRKEY=:PRKEY")};
}

void TZOMGReportsControllerOper::OpenData()
{
    // documentKey is set by the caller; with no OPER row of that key the query stays empty and
    // every header marker is replaced by an empty string.
    qryHeader->setParam(QStringLiteral("PRKEY"), documentKey);
    qryHeader->open();
    qryHeader->first();
}

void TZOMGReportsControllerOper::SetFieldTexts()
{
    // Options are read at each fill; the store's rate replaces the default 0.2 and is a fraction,
    // as the markers below use it as 1 + rate and rate × 100.
    const StoreOptions options = StoreOptions::Snapshot(m_dm);
    m_currency = options.StoreCurrency();
    m_vatRate = options.NDS_MUL();
}

void TZOMGReportsControllerOper::ReplaceFields()
{
    ReplaceConstants();
    ApplyMarkers();
}

void TZOMGReportsControllerOper::ReplaceConstants()
{
    ReplaceMarker(QStringLiteral("<CONST_CURR>"), m_currency);
}

void TZOMGReportsControllerOper::RunMacros()
{
    // Macros of a document are never run: the macro tags of a Word template
    // go, the text between them stays as it is.
    if (document().dialect() == templates::Dialect::Word)
        document().stripMacroTags();
}

// Unlike the file-local helpers these test rowCount, and work on any query handed in.
QString TZOMGReportsControllerOper::DateText(Query& query, const QString& field) const
{
    Field* f = query.rowCount() > 0 ? query.findField(field) : nullptr;
    return f && !f->isNull() ? SystemDateText(f->asDate()) : QString();
}

QString TZOMGReportsControllerOper::MoneyText(Query& query, const QString& field) const
{
    Field* f = query.rowCount() > 0 ? query.findField(field) : nullptr;
    return f && !f->isNull() ? moneyText(f->asMoney()) : QString();
}

// ---- TZOMGReportsControllerOperProto -------------------------------------

TZOMGReportsControllerOperProto::TZOMGReportsControllerOperProto(TdtmdlDataStoreProto& dm) : TZOMGReportsControllerOper(dm) { }

TZOMGReportsControllerOperProto::~TZOMGReportsControllerOperProto()
{
    qryOwner.reset();
    qryPartner.reset();
}

// The base runs first because the owner and partner queries are built on its transaction.
void TZOMGReportsControllerOperProto::PrepareQueries()
{
    TZOMGReportsControllerOper::PrepareQueries();
    // Owner and partner read the same PARTS table and differ only in the key bound in OpenData.
    const QStringList parts{QStringLiteral("SELECT P.*"), QStringLiteral("FROM PARTS P"), QStringLiteral("WHERE P.PRKEY=:PRKEY")};
    qryOwner = std::make_unique<Query>(*m_tr);
    qryOwner->sql = parts;
    qryPartner = std::make_unique<Query>(*m_tr);
    qryPartner->sql = parts;
}

void TZOMGReportsControllerOperProto::OpenData()
{
    TZOMGReportsControllerOper::OpenData();
    // The owner is the PARTS row with key 0.
    qryOwner->setParam(QStringLiteral("PRKEY"), 0);
    qryOwner->open();
    qryOwner->first();
    Field* partner = qryHeader->rowCount() > 0 ? qryHeader->findField(QStringLiteral("LPART")) : nullptr;
    // With no header row or a null LPART a null key is bound; "P.PRKEY = NULL" matches no row, so
    // every "<P_…>" marker comes out empty.
    qryPartner->setParam(QStringLiteral("PRKEY"), partner && !partner->isNull() ? QVariant(partner->asInteger()) : QVariant());
    qryPartner->open();
    qryPartner->first();
}

void TZOMGReportsControllerOperProto::ReplaceFields()
{
    // This override replaces Oper::ReplaceFields instead of calling it, so it repeats
    // ReplaceConstants and ends with its own ApplyMarkers.
    ReplaceConstants();
    Query& h = *qryHeader;
    // Example: a rate of 0.2 prints "20", 0.075 prints "7.5".
    ReplaceMarker(QStringLiteral("<CONST_NDS>"), FormatFloat(QStringLiteral("#0.##"), m_vatRate * 100));
    ReplaceMarker(QStringLiteral("<SPROD>"), MoneyText(h, QStringLiteral("SPROD")));
    ReplaceMarker(QStringLiteral("<SUCH>"), MoneyText(h, QStringLiteral("SUCH")));
    ReplaceMarker(QStringLiteral("<SUM1>"), MoneyText(h, QStringLiteral("SUM1")));
    ReplaceMarker(QStringLiteral("<NUM>"), text(h, QStringLiteral("NUM")));
    const QLocale locale;
    // Five markers per date field, for DAT1: "<DAT1>", "<DAT1_FULL>", "<DAT1_DD>", "<DAT1_MMMM>"
    // and "<DAT1_YYYY>"; a null or invalid date empties all five. Month names follow the default
    // QLocale.
    for (const QString& date : {QStringLiteral("DAT1"), QStringLiteral("DAT2"), QStringLiteral("DAT3")}) {
        Field* f = h.rowCount() > 0 ? h.findField(date) : nullptr;
        const QDate d = f && !f->isNull() ? f->asDate() : QDate();
        const auto part = [&](const QString& format) { return d.isValid() ? locale.toString(d, format) : QString(); };
        ReplaceMarker(QLatin1Char('<') + date + QLatin1Char('>'), DateText(h, date));
        ReplaceMarker(QLatin1Char('<') + date + QStringLiteral("_FULL>"), part(QStringLiteral("dd MMMM yyyy")));
        ReplaceMarker(QLatin1Char('<') + date + QStringLiteral("_DD>"), part(QStringLiteral("dd")));
        ReplaceMarker(QLatin1Char('<') + date + QStringLiteral("_MMMM>"), d.isValid() ? locale.monthName(d.month()) : QString());
        ReplaceMarker(QLatin1Char('<') + date + QStringLiteral("_YYYY>"), part(QStringLiteral("yyyy")));
    }
    // The comment is one entry of the value list kept in the header's ETC field.
    ReplaceMarker(QStringLiteral("<COMMENT>"), ReadListValue(text(h, QStringLiteral("ETC")), QStringLiteral("COMMENT")));
    for (const QString& field : PartyFields)
        ReplaceMarker(QStringLiteral("<P_") + field + QLatin1Char('>'), text(*qryPartner, field));
    for (const QString& field : PartyFields)
        ReplaceMarker(QStringLiteral("<O_") + field + QLatin1Char('>'), text(*qryOwner, field));
    const Money sale = money(h, QStringLiteral("SPROD"));
    ReplaceMarker(QStringLiteral("<SPRODWONDS>"), moneyText(net(sale, m_vatRate)));
    ReplaceMarker(QStringLiteral("<SPRODNDS>"), moneyText(sale - net(sale, m_vatRate)));
    const QString ownerTax = text(*qryOwner, QStringLiteral("INDN"));
    const QString partnerTax = text(*qryPartner, QStringLiteral("INDN"));
    // The tax numbers are spread one character per marker for forms with a box per digit:
    // "<O_INDN-1>" is the first character. A shorter number leaves the remaining boxes empty, as
    // mid past the end gives an empty string; characters past the twelfth are not printed.
    for (int i = 1; i <= 12; ++i)
        ReplaceMarker(QStringLiteral("<O_INDN-%1>").arg(i), ownerTax.mid(i - 1, 1));
    for (int i = 1; i <= 12; ++i)
        ReplaceMarker(QStringLiteral("<P_INDN-%1>").arg(i), partnerTax.mid(i - 1, 1));
    ApplyMarkers();
}

// ---- TZOMGReportsControllerOperDetail ------------------------------------

TZOMGReportsControllerOperDetail::TZOMGReportsControllerOperDetail(TdtmdlDataStoreProto& dm) : TZOMGReportsControllerOperProto(dm)
{
    // Display formats and the barcode switch are read once, when the controller is made; the VAT
    // rate is read again at every fill. RegisterLineTags is virtual but, called from a
    // constructor, runs this class's version.
    const StoreOptions options = StoreOptions::Snapshot(dm);
    m_useBarcodes = options.Use_Barcodes();
    m_kolFormat = options.DisplayFormat(RoundingRow::Quantity);
    m_uchFormat = options.DisplayFormat(RoundingRow::PurchasePrice);
    m_prodFormat = options.DisplayFormat(RoundingRow::SalePrice);
    m_percFormat = options.DisplayFormat(RoundingRow::Percent);
    RegisterLineTags();
}

TZOMGReportsControllerOperDetail::~TZOMGReportsControllerOperDetail()
{
    qryLines.reset();
}

void TZOMGReportsControllerOperDetail::PrepareQueries()
{
    TZOMGReportsControllerOperProto::PrepareQueries();
    qryLines = std::make_unique<Query>(*m_tr);
    // Lines come ordered by goods name, then by detail key; D_NOPP numbers them in this order.
    qryLines->sql = {QStringLiteral("SELECT D.*, T.LNAM, T.EI, T.BARCODE, T.KVED"), QStringLiteral("FROM DETAIL D, TVR T"),
                     QStringLiteral("WHERE D.LKOP=:PRKEY and D.TVR=T.PRKEY"), QStringLiteral("ORDER BY T.LNAM, D.PRKEY")};
}

void TZOMGReportsControllerOperDetail::OpenData()
{
    TZOMGReportsControllerOperProto::OpenData();
    qryLines->setParam(QStringLiteral("PRKEY"), documentKey);
    qryLines->open();
    // All rows are fetched so FillTables can walk them from first to eof.
    qryLines->fetchAll();
}

void TZOMGReportsControllerOperDetail::ReplaceFields()
{
    // The base's ApplyMarkers runs before the rows are repeated, so the header markers in a tagged
    // row are already replaced and every copy carries their texts.
    TZOMGReportsControllerOperProto::ReplaceFields();
    FillTables();
}

void TZOMGReportsControllerOperDetail::RegisterLineTags()
{
    m_lineTags = {QStringLiteral("D_NOPP"),     QStringLiteral("D_PRKEY"),     QStringLiteral("D_TVR"),
                  QStringLiteral("D_INT1"),     QStringLiteral("D_KOL"),       QStringLiteral("D_KOL2"),
                  QStringLiteral("D_UCH"),      QStringLiteral("D_PERC"),      QStringLiteral("D_PROD"),
                  QStringLiteral("D_SUCH"),     QStringLiteral("D_SPROD"),     QStringLiteral("D_LNAM"),
                  QStringLiteral("D_EI"),       QStringLiteral("D_KVED"),      QStringLiteral("D_BARCODE"),
                  QStringLiteral("D_FULLNAME"), QStringLiteral("D_PRODWONDS"), QStringLiteral("D_SPRODWONDS")};
}

void TZOMGReportsControllerOperDetail::FillTables()
{
    templates::LineTable table;
    table.tags = m_lineTags;
    int number = 0;
    for (qryLines->first(); !qryLines->eof(); qryLines->next())
        table.lines.append(FillLineTags(++number));
    const QString program
        = document().dialect() == templates::Dialect::Writer ? QStringLiteral("Writer") : QStringLiteral("Word");
    // A table that cannot be filled is reported through onWarning and the others are still filled;
    // without onWarning the report is dropped.
    document().fillLineTables(table, [&](int tableNumber, const QString& error) {
        if (onWarning)
            onWarning(TemplateMsg::TableError.arg(tableNumber).arg(program, error));
    });
}

QHash<QString, QString> TZOMGReportsControllerOperDetail::FillLineTags(int number)
{
    Query& d = *qryLines;
    QHash<QString, QString> tags;
    tags.insert(QStringLiteral("D_NOPP"), QString::number(number));
    for (const QString& field : {QStringLiteral("PRKEY"), QStringLiteral("TVR"), QStringLiteral("INT1")})
        tags.insert(QStringLiteral("D_") + field, text(d, field));
    tags.insert(QStringLiteral("D_KOL"), KOLText(QStringLiteral("KOL")));
    tags.insert(QStringLiteral("D_KOL2"), KOLText(QStringLiteral("KOL2")));
    tags.insert(QStringLiteral("D_UCH"), UCHText(QStringLiteral("UCH")));
    tags.insert(QStringLiteral("D_PERC"), PERCText(QStringLiteral("PERC")));
    tags.insert(QStringLiteral("D_PROD"), PRODText(QStringLiteral("PROD")));
    // Line sums are price × quantity in Money: quantity 3 at sale price 10.50 gives D_SPROD
    // "31.50", always with two decimals, while the unit values use the store's display formats.
    const Money kol = money(d, QStringLiteral("KOL"));
    const Money uch = money(d, QStringLiteral("UCH"));
    const Money prod = money(d, QStringLiteral("PROD"));
    tags.insert(QStringLiteral("D_SUCH"), moneyText(uch * kol));
    tags.insert(QStringLiteral("D_SPROD"), moneyText(prod * kol));
    const QString name = text(d, QStringLiteral("LNAM"));
    const QString unit = text(d, QStringLiteral("EI"));
    tags.insert(QStringLiteral("D_LNAM"), name);
    tags.insert(QStringLiteral("D_EI"), unit);
    tags.insert(QStringLiteral("D_KVED"), text(d, QStringLiteral("KVED")));
    tags.insert(QStringLiteral("D_BARCODE"), m_useBarcodes ? text(d, QStringLiteral("BARCODE")) : QString());
    // Example: "Sugar" with unit "kg" gives "Sugar, kg"; without a unit just the name.
    tags.insert(QStringLiteral("D_FULLNAME"), unit.isEmpty() ? name : name + QStringLiteral(", ") + unit);
    tags.insert(QStringLiteral("D_PRODWONDS"), moneyText(net(prod, m_vatRate), m_prodFormat));
    // The net of the line's total, not the net price times the quantity: 3 × 12.00 at rate 0.2
    // gives 36.00 ÷ 1.2 = 30.00.
    tags.insert(QStringLiteral("D_SPRODWONDS"), moneyText(net(kol * prod, m_vatRate), m_prodFormat));
    return tags;
}

// These four read the current row of qryLines and differ only in the display format of the store.
QString TZOMGReportsControllerOperDetail::KOLText(const QString& field) const
{
    return moneyText(money(*qryLines, field), m_kolFormat);
}

QString TZOMGReportsControllerOperDetail::UCHText(const QString& field) const
{
    return moneyText(money(*qryLines, field), m_uchFormat);
}

QString TZOMGReportsControllerOperDetail::PRODText(const QString& field) const
{
    return moneyText(money(*qryLines, field), m_prodFormat);
}

QString TZOMGReportsControllerOperDetail::PERCText(const QString& field) const
{
    return moneyText(money(*qryLines, field), m_percFormat);
}

// The name must match a className() exactly, case included; the caller gets null for any other
// name and must check it.
std::unique_ptr<TZOMGReportsController> CreatePrintController(const QString& className, TdtmdlDataStoreProto& dm)
{
    if (className == QLatin1String("TZOMGReportsController"))
        return std::make_unique<TZOMGReportsController>(dm);
    if (className == QLatin1String("TZOMGReportsControllerOper"))
        return std::make_unique<TZOMGReportsControllerOper>(dm);
    if (className == QLatin1String("TZOMGReportsControllerOperProto"))
        return std::make_unique<TZOMGReportsControllerOperProto>(dm);
    if (className == QLatin1String("TZOMGReportsControllerOperDetail"))
        return std::make_unique<TZOMGReportsControllerOperDetail>(dm);
    return nullptr;
}
