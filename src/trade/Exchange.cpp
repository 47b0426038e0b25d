/*
 * Exchanges goods documents between stores as grid files. Each file is named by the sender's
 * identifier, the receiver's identifier, the kind and a 17-digit stamp. Partners' identifiers live
 * in PARTS.BUFFERID and EBUFFERID, and row PRKEY 0 holds the store's own identifier and name.
 * Outgoing, a waybill or a list of ordered goods becomes an ExchangeDocument; BuildExchangeGrid
 * lays it out with column and row tags, and ExchangeFileText turns it into CP1251 text. Incoming,
 * LoadExchangeText checks the size and the closing counters, ReadReceivedDocument finds the
 * columns and rows by their tags, and ImportExchangeDocument writes the lines into an existing
 * document, creating goods by name and unit and pricing them through IncomePricing or
 * RequestPricing.
 */
#include "trade/Exchange.h"

#include "core/Cp1251.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "options/StoreOptions.h"
#include "reportgrid/model/DingerDataIntermediate.h"
#include "trade/LinePrices.h"
#include "trade/Requests.h"
#include "trade/Statements.h"
#include "trade/Stock.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace trade {

namespace {

// Tags that BuildExchangeGrid sets on columns and rows, each with the value kY.
// ReadReceivedDocument finds a column or row by its tag, not by its position, so optional columns
// may be present or absent. The header row also carries the document's number and date as its own
// parameters.
const QString kY = QStringLiteral("Y");
const QString kColName = QStringLiteral("IO_COL_NAME");
const QString kColUnit = QStringLiteral("IO_COL_EI");
const QString kColCode = QStringLiteral("IO_COL_CODE");
const QString kColQuantity = QStringLiteral("IO_COL_KOL");
const QString kColPrice = QStringLiteral("IO_COL_PRODCENA");
const QString kColSum = QStringLiteral("IO_COL_PRODSUM");
const QString kRowHead = QStringLiteral("IO_ROW_HEAD");
const QString kRowDetail = QStringLiteral("IO_ROW_DETAIL");
const QString kNumber = QStringLiteral("IO_NUMDOC");
const QString kDate = QStringLiteral("IO_DATEDOC");

// Captures the sender's identifier, the receiver's identifier, the kind (only 1 or 2) and the
// 17-digit stamp. The identifier parts follow the same rule as IsExchangeIdentifier.
const QRegularExpression& nameForm()
{
    // Anchored as a whole: "$" alone would let a name end with a line break.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("([A-Za-z0-9]{1,50})_([A-Za-z0-9]{1,50})_([12])_([0-9]{17})\\.dgr")));
    return re;
}

// The column name is formatted into the SQL text, so only the fixed names BUFFERID or EBUFFERID
// are passed here. The identifier is trimmed before it is stored.
void writeIdentifier(TdtmdlDataStoreProto& dm, const QString& column, int partnerKey, const QString& id)
{
    TPrivateQuery q(dm);
    Execute(
        *q,
        {QStringLiteral("UPDATE PARTS"), QStringLiteral("SET %1=:BUFFERID").arg(column), QStringLiteral("WHERE PRKEY=:PRKEY")},
        {{QStringLiteral("BUFFERID"), id.trimmed()}, {QStringLiteral("PRKEY"), partnerKey}});
    q.free();
}

// Gives an empty string when the partner row does not exist; otherwise the stored value, trimmed.
QString readIdentifier(TdtmdlDataStoreProto& dm, const QString& column, int partnerKey)
{
    TPrivateQuery q(dm);
    Select(*q, {QStringLiteral("SELECT %1 FROM PARTS WHERE PRKEY=:PRKEY").arg(column)}, {{QStringLiteral("PRKEY"), partnerKey}});
    const QString id = q->isEmpty() ? QString() : q->field(0).asString().trimmed();
    q.free();
    return id;
}

} // namespace

// --- Names

QString MakeExchangeFileName(const QString& ownId, const QString& exportId, ExchangeKind kind, const QDateTime& at)
{
    // The stamp format yyyyMMddhhmmsszzz always gives 17 digits, as nameForm requires. A name made
    // here therefore parses back whenever both identifiers pass IsExchangeIdentifier and the kind
    // is 1 or 2.
    return ownId + QLatin1Char('_') + exportId + QLatin1Char('_') + QString::number(int(kind)) + QLatin1Char('_')
        + at.toString(QStringLiteral("yyyyMMddhhmmsszzz")) + QStringLiteral(".dgr");
}

std::optional<ExchangeFileName> ParseExchangeFileName(const QString& name)
{
    const QRegularExpressionMatch m = nameForm().match(name);
    if (!m.hasMatch())
        return std::nullopt;
    // The stamp stays a string; ExchangeListCaption slices it by position.
    return ExchangeFileName{m.captured(1), m.captured(2), m.captured(3).toInt(), m.captured(4)};
}

bool IsExchangeFileName(const QString& name)
{
    return ParseExchangeFileName(name).has_value();
}

bool IsExchangeIdentifier(const QString& id)
{
    // The same rule as each identifier part of a file name: 1 to 50 ASCII letters or digits, with
    // nothing before or after.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{1,50}")));
    return re.match(id).hasMatch();
}

QString ExchangeListCaption(ExchangeKind kind, const ExchangeFileName& name, const QString& senderName)
{
    // A null senderName, not merely an empty one, marks a sender that no partner's identifier
    // matched.
    QString text = kind == ExchangeKind::Waybill ? QStringLiteral("Приходная накладная") : QStringLiteral("Заявка");
    if (!senderName.isNull())
        text += QStringLiteral("  === от ") + senderName + QStringLiteral(" === ");
    else
        text += QStringLiteral("  === НЕ ОПОЗНАНА!!! === ");
    // Digits 0–3, 4–5 and 6–7 of the stamp show as the date parts, and 8–9 and 10–11 as hours and
    // minutes. The seconds and milliseconds are not shown.
    const QString& s = name.stamp;
    text += QStringLiteral("   [ дата и время выкладывания: ") + s.mid(0, 4) + QLatin1Char('/') + s.mid(4, 2) + QLatin1Char('/')
        + s.mid(6, 2) + QStringLiteral("  ") + s.mid(8, 2) + QLatin1Char(':') + s.mid(10, 2) + QStringLiteral(" ]");
    return text;
}

// --- Identifiers

QString OwnExchangeId(TdtmdlDataStoreProto& dm)
{
    // Created on first use: "s" followed by a random number below 10000000, for example "s4821".
    // It is written to row 0, so every later call returns the same identifier.
    QString id = readIdentifier(dm, QStringLiteral("BUFFERID"), 0);
    if (id.isEmpty()) {
        id = QStringLiteral("s") + QString::number(QRandomGenerator::global()->bounded(10000000));
        writeIdentifier(dm, QStringLiteral("BUFFERID"), 0, id);
    }
    return id;
}

QString ExportExchangeId(TdtmdlDataStoreProto& dm, int partnerKey)
{
    // Partner 0 is the store itself, which has no export identifier.
    if (partnerKey == 0)
        return {};
    return readIdentifier(dm, QStringLiteral("EBUFFERID"), partnerKey);
}

QString MakeExportExchangeId(TdtmdlDataStoreProto& dm, int partnerKey)
{
    // Derived from the key, so partner 17 gets "p17". Calling again overwrites whatever was stored
    // with this value.
    const QString id = QStringLiteral("p") + QString::number(partnerKey);
    writeIdentifier(dm, QStringLiteral("EBUFFERID"), partnerKey, id);
    return id;
}

void SetImportExchangeId(TdtmdlDataStoreProto& dm, int partnerKey, const QString& id)
{
    // Stores the identifier that the partner's incoming files carry; ExchangeSender looks partners
    // up by it.
    writeIdentifier(dm, QStringLiteral("BUFFERID"), partnerKey, id);
}

void SetExportExchangeId(TdtmdlDataStoreProto& dm, int partnerKey, const QString& id)
{
    writeIdentifier(dm, QStringLiteral("EBUFFERID"), partnerKey, id);
}

int ExchangeSender(TdtmdlDataStoreProto& dm, const QString& exchangeKey)
{
    // Gives 0 when no partner carries this identifier. If several do, the first row the engine
    // returns counts.
    TPrivateQuery q(dm);
    Select(*q, {QStringLiteral("SELECT PRKEY FROM PARTS WHERE BUFFERID=:BUFFERID")}, {{QStringLiteral("BUFFERID"), exchangeKey}});
    const int key = q->isEmpty() ? 0 : int(q->field(0).asInteger());
    q.free();
    return key;
}

QString CheckOwnExchangeId(TdtmdlDataStoreProto& dm, const QString& text)
{
    // Gives the message to show, or an empty string when the text is acceptable. An empty text is
    // accepted without any check.
    const QString id = text.trimmed();
    if (id.isEmpty())
        return {};
    static const QString allowed = QStringLiteral("QWERTYUIOPASDFGHJKLZXCVBNM0123456789");
    // Upper-cased first, so lowercase ASCII letters pass the check too.
    for (QChar c : id.toUpper())
        if (!allowed.contains(c))
            return QStringLiteral("Идентификатор должен иметь только английские буквы и цифры. Операция прервана.");
    if (id.size() > 50)
        return QStringLiteral("Идентификатор должен иметь только английские буквы и цифры. Операция прервана.");
    TPrivateQuery q(dm);
    // Only other partners count (PRKEY<>0), so re-entering the store's current identifier is not
    // refused.
    Select(*q, {QStringLiteral("SELECT COUNT(*) FROM PARTS WHERE BUFFERID=:BUFFERID AND PRKEY<>:PRKEY")},
           {{QStringLiteral("BUFFERID"), id}, {QStringLiteral("PRKEY"), 0}});
    const qint64 count = q->field(0).asInteger();
    q.free();
    if (count != 0)
        return QStringLiteral("Такой идентификатор уже есть. Введите другой - УНИКАЛЬНЫЙ!");
    return {};
}

void SetOwnExchangeId(TdtmdlDataStoreProto& dm, const QString& text)
{
    // Writes the text without the checks of CheckOwnExchangeId.
    writeIdentifier(dm, QStringLiteral("BUFFERID"), 0, text.trimmed());
}

void ForgetExchangePartner(TdtmdlDataStoreProto& dm, int partnerKey)
{
    TPrivateQuery q(dm);
    // Both identifiers become empty strings, so ExchangeSender no longer finds this partner by its
    // old identifier.
    Execute(*q, {QStringLiteral("UPDATE PARTS SET BUFFERID='', EBUFFERID='' WHERE PRKEY=:PRKEY")},
            {{QStringLiteral("PRKEY"), partnerKey}});
    q.free();
}

// --- Grids

ExchangeDocument ReadWaybillForExchange(TdtmdlDataStoreProto& dm, int documentKey, bool withCodes)
{
    // The LEFT JOIN keeps a document without a partner, whose receiver name is then empty. A
    // missing header is refused with a UserError.
    ExchangeDocument doc;
    doc.kind = ExchangeKind::Waybill;
    doc.withCodes = withCodes;
    TPrivateQuery q(dm);
    Select(*q,
           {QStringLiteral("SELECT O.NUM,O.DAT1,O.SPROD,P.LNAM FROM OPER O LEFT JOIN PARTS P ON P.PRKEY=O.LPART"),
            QStringLiteral("WHERE O.PRKEY=:PRKEY")},
           {{QStringLiteral("PRKEY"), documentKey}});
    if (q->isEmpty())
        throw UserError(QStringLiteral("Документ не существует!"));
    doc.number = q->field(0).asString();
    doc.date = q->field(1).asDate();
    // The total the document shows (the rules keep SPROD in kopecks), not
    // the sum of the lines' unrounded products.
    doc.total = q->field(2).asMoney();
    doc.receiverName = q->field(3).asString();
    // The sender is the store itself, named in row 0; the name is null when that row is missing.
    Select(*q, {QStringLiteral("SELECT LNAM FROM PARTS WHERE PRKEY=0")});
    doc.senderName = q->isEmpty() ? QString() : q->field(0).asString();
    // The inner join with TVR drops any line whose goods row is missing. Lines are ordered by
    // their DETAIL key.
    Select(*q,
           {QStringLiteral("SELECT D.*,T.LNAM,T.EI,T.BARCODE"), QStringLiteral("FROM DETAIL D, TVR T"),
            QStringLiteral("WHERE D.LKOP=:PRKEY AND T.PRKEY=D.TVR"), QStringLiteral("ORDER BY D.PRKEY")},
           {{QStringLiteral("PRKEY"), documentKey}});
    for (q->first(); !q->eof(); q->next()) {
        ExchangeLine line;
        line.name = q->field(QStringLiteral("LNAM")).asString();
        line.unit = q->field(QStringLiteral("EI")).asString();
        line.code = q->field(QStringLiteral("BARCODE")).asString();
        line.quantity = q->field(QStringLiteral("KOL")).asMoney();
        line.price = q->field(QStringLiteral("PROD")).asMoney();
        // Each line's sum is computed in Money from the stored quantity and sale price; the total
        // below comes from the header instead.
        line.sum = line.quantity * line.price;
        doc.lines.append(line);
    }
    q.free();
    return doc;
}

QList<ExchangeLine> ExchangeLinesOfGoods(TdtmdlDataStoreProto& dm, const QList<OrderedGoods>& goods)
{
    // Goods that are not found are skipped silently. Lines carry no prices, because an order grid
    // shows only quantities, each in the format given with it.
    QList<ExchangeLine> lines;
    TPrivateQuery q(dm);
    for (const OrderedGoods& item : goods) {
        Select(*q, {QStringLiteral("SELECT LNAM,EI,BARCODE FROM TVR WHERE PRKEY=:PRKEY")},
               {{QStringLiteral("PRKEY"), item.goods}});
        if (q->isEmpty())
            continue;
        ExchangeLine line;
        line.name = q->field(0).asString();
        line.unit = q->field(1).asString();
        line.code = q->field(2).asString();
        line.quantity = item.quantity;
        line.quantityFormat = item.quantityFormat;
        lines.append(line);
    }
    q.free();
    return lines;
}

// Lays the grid out top to bottom: an empty first row, the title, a blank row, the sender row
// (left empty for an order), the receiver row, a blank row, the captions row tagged as the header,
// one tagged row per line, and, for a waybill only, the total row. Columns are name, unit, an
// optional code, quantity, and for a waybill also price and sum. Absent columns get -1.
void BuildExchangeGrid(TDingerDataIntermediate& grid, const ExchangeDocument& doc)
{
    const bool waybill = doc.kind == ExchangeKind::Waybill;
    grid.BeginUpdate();
    grid.ClearCells();
    grid.ResetCounters();
    grid.FixedWidth = 0;
    grid.FixedHeight = 0;
    grid.NewRow();
    const int colName = grid.NewCol();
    const int colUnit = grid.NewCol();
    const int colCode = doc.withCodes ? grid.NewCol() : -1;
    const int colQuantity = grid.NewCol();
    const int colPrice = waybill ? grid.NewCol() : -1;
    const int colSum = waybill ? grid.NewCol() : -1;

    grid.T_Set_TechnoParam_byCol(colName, {kColName}, {kY});
    grid.T_Set_TechnoParam_byCol(colUnit, {kColUnit}, {kY});
    if (colCode >= 0)
        grid.T_Set_TechnoParam_byCol(colCode, {kColCode}, {kY});
    grid.T_Set_TechnoParam_byCol(colQuantity, {kColQuantity}, {kY});
    if (waybill) {
        grid.T_Set_TechnoParam_byCol(colPrice, {kColPrice}, {kY});
        grid.T_Set_TechnoParam_byCol(colSum, {kColSum}, {kY});
    }
    // The captions row is filled up to the grid's last column.
    const int lastCol = grid.MAX_QUANT_COLS - 1;
    // The date is written zero-padded; ReadReceivedDocument reads it with a pattern that also
    // accepts unpadded day and month.
    const QString date = doc.date.toString(QStringLiteral("dd.MM.yyyy"));

    int row = grid.NewRow();
    grid.FillCellTexts_Row(
        colName, colName, row, 0,
        {(waybill ? QStringLiteral("Накладная №") : QStringLiteral("Заказ №")) + doc.number + QStringLiteral(" от ") + date}, 0);
    grid.NewRow();
    row = grid.NewRow();
    if (waybill)
        grid.FillCellTexts_Row(colName, colName, row, 0, {QStringLiteral("От кого:    ") + doc.senderName}, 0);
    row = grid.NewRow();
    grid.FillCellTexts_Row(colName, colName, row, 0, {QStringLiteral("Кому:    ") + doc.receiverName}, 0);
    grid.NewRow();

    row = grid.NewRow();
    QStringList captions{QStringLiteral("Наименование"), QStringLiteral("Ед.изм.")};
    if (doc.withCodes)
        captions << QStringLiteral("Код товара");
    captions << QStringLiteral("Количество");
    if (waybill)
        captions << QStringLiteral("Отп.цена") << QStringLiteral("Сумма");
    grid.FillCellTexts_Row(colName, lastCol, row, 1, captions, 2);
    grid.T_Set_TechnoParam_byRow(row, {kRowHead, kNumber, kDate}, {kY, doc.number, date});

    for (const ExchangeLine& line : doc.lines) {
        row = grid.NewRow();
        QStringList texts{line.name, line.unit};
        if (doc.withCodes)
            texts << line.code;
        // The text cells run from the name to the column just before quantity. This covers the
        // code column exactly when it exists, because quantity is created right after it.
        grid.FillCellTexts_Row(colName, colQuantity - 1, row, 0, texts, 2);
        if (waybill)
            grid.FillCellNumbers_Row(colQuantity, colSum, row, QString(), {line.quantity, line.price, line.sum}, 2);
        else
            grid.FillCellNumbers_Row(colQuantity, colQuantity, row, line.quantityFormat, {line.quantity}, 2);
        grid.T_Set_TechnoParam_byRow(row, {kRowDetail}, {kY});
    }
    if (waybill) {
        row = grid.NewRow();
        // The label may span up to four columns after the name, clamped to the grid's last column.
        grid.FillCellTexts_Row(colName, std::min(colName + 4, lastCol), row, 2, {QStringLiteral("Итого:")}, 1);
        grid.FillCellNumbers_Row(colSum, colSum, row, QString(), {doc.total}, 2);
    }

    grid.SyncCounters();
    grid.SetGridSize(grid.FixedWidth, grid.FixedHeight, grid.MAX_QUANT_COLS, grid.MAX_QUANT_ROWS);
    grid.SetColWidth(colName, 450);
    grid.SetColWidth(colUnit, 50);
    if (colCode >= 0)
        grid.SetColWidth(colCode, 150);
    grid.SetColWidth(colQuantity, 100);
    if (waybill) {
        grid.SetColWidth(colPrice, 100);
        grid.SetColWidth(colSum, 100);
    }
    grid.SetHorzLines(false);
    grid.SetVertLines(false);
    grid.EndUpdate();
}

QByteArray ExchangeFileText(const TDingerDataIntermediate& grid)
{
    // Saves the whole data area. The trailing CRLF is harmless on reading, since LoadExchangeText
    // turns line breaks into spaces and trims them.
    const QString text = grid.SaveToText(0, 0, grid.DataColCount() - 1, grid.DataRowCount() - 1);
    QByteArray bytes = ToCp1251(text);
    bytes.append("\r\n");
    return bytes;
}

void LoadExchangeText(TDingerDataIntermediate& grid, const QByteArray& bytes)
{
    // Checked here as well, because the bytes may not come from LoadExchangeFile.
    if (bytes.size() > MaxExchangeFileSize)
        throw UserError(QStringLiteral("Файл документа слишком велик."));
    QString text = FromCp1251(bytes);
    // Line breaks become spaces and the text is trimmed, so the completeness check below can
    // anchor at the very end whatever line ending the file has.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.trimmed();
    // A file is written whole and ends with the grid's counters: without
    // them it was cut short on its way and is not read at all.
    static const QRegularExpression complete(QStringLiteral("_MCR\\([^()]*\\)$"));
    if (!complete.match(text).hasMatch())
        throw UserError(QStringLiteral("Файл документа неполон или поврежден."));
    grid.BeginUpdate();
    grid.ClearCells();
    grid.ResetCounters();
    // EndUpdate must run even when loading throws, so the grid does not stay in its update state.
    // The exception is then passed on unchanged.
    try {
        grid.LoadFromText(0, 0, text);
    } catch (...) {
        grid.EndUpdate();
        throw;
    }
    grid.EndUpdate();
}

void LoadExchangeFile(TDingerDataIntermediate& grid, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Не удалось открыть файл документа."));
    // The size is checked before reading. At most one byte more than the limit is read, so a file
    // that grows after this check is still refused by LoadExchangeText.
    if (file.size() > MaxExchangeFileSize)
        throw UserError(QStringLiteral("Файл документа слишком велик."));
    const QByteArray bytes = file.read(MaxExchangeFileSize + 1);
    LoadExchangeText(grid, bytes);
}

// --- Reading

ReceivedDocument ReadReceivedDocument(const TDingerDataIntermediate& grid)
{
    // Gives the first column tagged with the tag, or -1 when none is. Name, unit and quantity are
    // required; price and code are optional.
    auto column = [&grid](const QString& tag) {
        int col = 0;
        return grid.FindColFirst_byTechnoParamsAndValues(col, {tag}, {kY}) ? col : -1;
    };
    const int colName = column(kColName);
    const int colUnit = column(kColUnit);
    const int colQuantity = column(kColQuantity);
    const int colPrice = column(kColPrice);
    const int colCode = column(kColCode);
    if (colName < 0 || colUnit < 0 || colQuantity < 0)
        throw UserError(QStringLiteral("В документе нет колонки наименования, единицы измерения или количества."));

    ReceivedDocument doc;
    int row = 0;
    if (!grid.FindRowFirst_byTechnoParamsAndValues(row, {kRowHead}, {kY}))
        throw UserError(QStringLiteral("В документе нет строки заголовка."));
    const QString dateText = grid.T_Get_TechnoParam_byRow(row, kDate);
    // The error message shows at most the first 40 characters of an unreadable date.
    doc.date = QDate::fromString(dateText.trimmed(), QStringLiteral("d.M.yyyy"));
    if (!doc.date.isValid())
        throw UserError(QStringLiteral("Неправильная дата документа: ") + dateText.left(40));
    // The number is cut to 20 characters; the name, unit and code below are cut to 255, 8 and 100.
    doc.number = grid.T_Get_TechnoParam_byRow(row, kNumber).left(20);

    row = 0;
    bool found = grid.FindRowFirst_byTechnoParamsAndValues(row, {kRowDetail}, {kY});
    while (found) {
        ReceivedLine line;
        line.name = grid.GetCellText(colName, row).left(255);
        line.unit = grid.GetCellText(colUnit, row).left(8);
        // An unreadable quantity is passed on as an error. An unreadable price, by contrast,
        // becomes zero below and does not refuse the file.
        line.quantity = grid.GetCellNumber(colQuantity, row);
        // A received document only brings goods: a negative quantity would
        // take them off the stock through an incoming document.
        if (line.quantity < Money())
            throw UserError(QStringLiteral("В строке %1 документа («%2») отрицательное количество: %3.\r"
                                           "Такой документ не импортируется.")
                                .arg(doc.lines.size() + 1)
                                .arg(line.name.left(80), line.quantity.toPlainText().replace(u'.', u',')));
        if (colPrice >= 0) {
            try {
                line.price = grid.GetCellNumber(colPrice, row);
                line.purchasePrice = line.price;
            } catch (const UserError&) {
                line.price = Money();
                line.purchasePrice = Money();
            }
        }
        if (colCode >= 0)
            line.code = grid.GetCellText(colCode, row).left(100);
        doc.lines.append(line);
        // Moves to the next detail row after the current one; the loop ends when there is none.
        found = grid.FindRowNext_byTechnoParamsAndValues(row, {kRowDetail}, {kY});
    }
    return doc;
}

// --- Import

std::optional<EarlierReceipt> FindEarlierReceipt(TdtmdlDataStoreProto& dm, const ReceivedDocument& document, int documentKey)
{
    // Joining on C requires the earlier document to have the same TYP as the receiving one. The
    // receiving document itself is excluded, and the lowest key wins. The recorded date is the
    // earliest HISTORY moment, or an invalid date when the document has no history. DAT1 is
    // compared as midnight, the form in which ImportExchangeDocument writes it.
    TPrivateQuery q(dm);
    // A document of the same kind as the receiving one, from the same
    // partner, with the same number and date; the earliest one counts.
    Select(*q,
           {QStringLiteral("SELECT FIRST 1 O.PRKEY, (SELECT MIN(H.DAT) FROM HISTORY H WHERE H.LDOC=O.PRKEY)"),
            QStringLiteral("FROM OPER O JOIN OPER C ON C.PRKEY=:DOC AND C.TYP=O.TYP"),
            QStringLiteral("WHERE O.LPART=:LPART AND O.NUM=:NUM AND O.DAT1=:DAT1 AND O.PRKEY<>:DOC"),
            QStringLiteral("ORDER BY O.PRKEY")},
           {{QStringLiteral("DOC"), documentKey},
            {QStringLiteral("LPART"), document.partner},
            {QStringLiteral("NUM"), document.number},
            {QStringLiteral("DAT1"), QDateTime(document.date, QTime(0, 0))}});
    std::optional<EarlierReceipt> found;
    if (!q->isEmpty())
        found = EarlierReceipt{int(q->field(0).asInteger()), q->field(1).isNull() ? QDate() : q->field(1).asDate()};
    q.free();
    return found;
}

QString EarlierReceiptQuestion(const ReceivedDocument& document, const EarlierReceipt& earlier)
{
    // The "recorded" part is added only when a history date exists.
    const QString when = earlier.recorded.isValid()
        ? QStringLiteral(" (записан %1)").arg(earlier.recorded.toString(QStringLiteral("dd.MM.yyyy")))
        : QString();
    return QStringLiteral("Документ № %1 от %2 от этого отправителя уже получен%3.\r"
                          "Импортировать его еще раз?")
        .arg(document.number, document.date.toString(QStringLiteral("dd.MM.yyyy")), when);
}

// Goods match by exact name and unit; an empty unit also matches goods whose unit is NULL. A match
// is returned as it is, and its barcode is not updated. New goods get the next TVR key, USLUG and
// MINUS set to 0, and the code as barcode. The query is the caller's, so any insert happens in the
// caller's transaction.
int FindOrCreateGoods(Query& q, const QString& name, const QString& unit, const QString& code)
{
    Select(q,
           {QStringLiteral("SELECT PRKEY FROM TVR WHERE LNAM=:LNAM"),
            unit.isEmpty() ? QStringLiteral("AND (EI=:EI OR EI IS NULL)") : QStringLiteral("AND EI=:EI")},
           {{QStringLiteral("LNAM"), name}, {QStringLiteral("EI"), unit}});
    if (!q.isEmpty()) {
        const int key = int(q.field(0).asInteger());
        // The query is closed so that the caller can reuse it for the next statement.
        q.close();
        return key;
    }
    const int key = NextKey(q, QStringLiteral("TVR"));
    Execute(q,
            {QStringLiteral("INSERT INTO TVR(PRKEY,LNAM,EI,USLUG,MINUS,BARCODE)"),
             QStringLiteral("VALUES(:PRKEY,:LNAM,:EI,0,0,:BARCODE)")},
            {{QStringLiteral("PRKEY"), key},
             {QStringLiteral("LNAM"), name},
             {QStringLiteral("EI"), unit},
             {QStringLiteral("BARCODE"), code}});
    return key;
}

ReceivedDocument ImportExchangeDocument(TdtmdlDataStoreProto& dm, ReceivedDocument document, const ImportRequest& request)
{
    TPrivateQuery q(dm);
    int partner = document.partner;
    // Binding the file's exchange key to the chosen partner makes ExchangeSender recognise later
    // files from the same sender. That partner is then used for the header and for pricing.
    if (request.assignPartner > 0) {
        Execute(*q,
                {QStringLiteral("UPDATE PARTS"), QStringLiteral("SET BUFFERID=:BUFFERID"), QStringLiteral("WHERE PRKEY=:PRKEY")},
                {{QStringLiteral("BUFFERID"), request.exchangeKey.trimmed()}, {QStringLiteral("PRKEY"), request.assignPartner}});
        partner = request.assignPartner;
    }
    document.partner = partner;
    // Each line's goods key is filled in; the returned document carries these keys and the
    // partner.
    for (ReceivedLine& line : document.lines)
        line.goods = FindOrCreateGoods(*q, line.name, line.unit, line.code);

    // Only the existence of the receiving document is checked here; its TYP is not used.
    Select(*q, {QStringLiteral("SELECT TYP FROM OPER WHERE PRKEY=:PRKEY")}, {{QStringLiteral("PRKEY"), request.documentKey}});
    if (q->isEmpty())
        throw UserError(QStringLiteral("Документ не существует!"));
    q->close();
    // Number, date and partner are written only on request, with the date as midnight, as
    // FindEarlierReceipt compares it.
    if (request.writeHeader) {
        Execute(*q, {QStringLiteral("UPDATE OPER SET NUM=:NUM, DAT1=:DAT1, LPART=:LPART"), QStringLiteral("WHERE PRKEY=:PRKEY")},
                {{QStringLiteral("NUM"), document.number},
                 {QStringLiteral("DAT1"), QDateTime(document.date, QTime(0, 0))},
                 {QStringLiteral("LPART"), partner},
                 {QStringLiteral("PRKEY"), request.documentKey}});
    }

    for (const ReceivedLine& line : document.lines) {
        ReceivedLinePrices prices;
        // Without a pricing function, both prices are the file's price, and PERC and INT1 stay
        // NULL. KOL2 is written only for orders and is NULL otherwise.
        if (request.pricing) {
            prices = request.pricing(*q, line, partner);
        } else {
            prices.uch = line.purchasePrice;
            prices.prod = line.purchasePrice;
        }
        // Each line gets a new DETAIL key; quantity and prices are stored as doubles.
        const int key = NextKey(*q, QStringLiteral("DETAIL"));
        Execute(*q,
                {QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD,INT1,KOL2)"),
                 QStringLiteral("VALUES (:PRKEY,:LKOP,:TVR,:KOL,:UCH,:PERC,:PROD,:INT1,:KOL2)")},
                {{QStringLiteral("PRKEY"), key},
                 {QStringLiteral("LKOP"), request.documentKey},
                 {QStringLiteral("TVR"), line.goods},
                 {QStringLiteral("KOL"), line.quantity.toDouble()},
                 {QStringLiteral("UCH"), prices.uch.toDouble()},
                 {QStringLiteral("PERC"), prices.perc ? QVariant(prices.perc->toDouble()) : QVariant()},
                 {QStringLiteral("PROD"), prices.prod.toDouble()},
                 {QStringLiteral("INT1"), prices.int1 ? QVariant(*prices.int1) : QVariant()},
                 {QStringLiteral("KOL2"), request.kind == ExchangeKind::Order ? QVariant(prices.kol2.toDouble()) : QVariant()}});
    }
    q.free();
    return document;
}

ReceivedLinePricing IncomePricing(TdtmdlDataStoreProto& dm)
{
    // The options are read once, when the function is made, and captured by value. The partner
    // argument is not used.
    const StoreOptions options(dm);
    const bool purchaseStore = options.Store_Price() == 1;
    const bool percentOn = options.PermitPercNacenForPrihFromBufferImport();
    const Money percent = Money::fromDouble(options.PercNacenForPrihFromBufferImport());
    return [purchaseStore, percentOn, percent](Query& q, const ReceivedLine& line, int) {
        ReceivedLinePrices prices;
        prices.uch = line.purchasePrice;
        // Three cases decide the sale price. With store price 1, it equals the purchase price.
        // Otherwise, with the markup option on, purchase 100 and percent 25 give 100 × 125 / 100 =
        // 125, and the percent is stored. Otherwise the goods' current stock price is used.
        if (purchaseStore) {
            prices.prod = prices.uch;
        } else if (percentOn) {
            prices.perc = percent;
            prices.prod = prices.uch * (Money::fromInt(100) + percent) / Money::fromInt(100);
        } else {
            prices.prod = StockPrice(q, line.goods);
        }
        return prices;
    };
}

ReceivedLinePricing RequestPricing(TdtmdlDataStoreProto& dm)
{
    // The function captures dm by reference, so it must not be called after dm is gone.
    const StoreOptions options(dm);
    const int storePrice = options.Store_Price();
    const bool buyerDiscount = options.Store_IssueAutoProd();
    return [&dm, storePrice, buyerDiscount](Query& q, const ReceivedLine& line, int partner) {
        ReceivedLinePrices prices;
        // For a request, KOL2 starts at zero and INT1 is always 1.
        prices.kol2 = Money();
        prices.int1 = 1;
        Money percent;
        const std::optional<ListPrice> entry = PriceListEntry(dm, line.goods);
        // With store price 1, the purchase price and the percent come from the price list.
        // Otherwise the list's sale price becomes UCH and the percent stays zero.
        if (storePrice == 1) {
            if (entry) {
                prices.uch = entry->uch;
                percent = entry->perc;
            }
        } else if (entry) {
            prices.uch = entry->prod;
        }
        // This also covers goods without a price-list entry, which fall back to the stock price.
        if (prices.uch == Money())
            prices.uch = StockPrice(q, line.goods);
        // When buyer discounts are on, the partner's last sale percent for these goods replaces
        // the list percent.
        if (buyerDiscount)
            if (const std::optional<Money> last = LastSalePercent(dm, partner, line.goods))
                percent = *last;
        prices.perc = percent;
        // The sale price follows from UCH and the final percent by the issue-price rule for this
        // store price setting.
        prices.prod = PriceFromPercent(IssuePriceRule(storePrice), prices.uch, percent);
        return prices;
    };
}

} // namespace trade
