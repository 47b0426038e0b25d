// Texts that .xlsx files keep in the cells themselves: t="inlineStr" cells,
// as several accounting and web programs write them instead of a
// shared-strings part, and t="str" cells (a formula's text result, which
// some web programs write for plain texts too, without a formula). The
// workbook reader leaves such cells empty; they are read here from the
// worksheets' XML and put into the cells still empty. A formula cell whose
// result is a shared text (t="s", as SheetJS writes a text formula with its
// texts shared) takes that text as its result.

#include "sheets/SheetFiles.h"
#include "sheets/XlsxPackage.h"
#include "sheets/ZipBytes.h"

#include <zip.h>

#include <QHash>
#include <QXmlStreamReader>

#include <functional>
#include <optional>

namespace sheets::files {

namespace {

// "B3" → row 2, column 1; false when it is no cell reference.
bool CellAddress(QStringView ref, int& row, int& column)
{
    int c = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        const char16_t ch = ref[i].toUpper().unicode();
        if (ch < u'A' || ch > u'Z' || c > 16384)
            return false;
        c = c * 26 + (ch - u'A' + 1);
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok || r < 1 || r > MaxRows || c > 16384)
        return false;
    row = r - 1;
    column = c - 1;
    return true;
}

// The parts of the workbook: its worksheets in the order of its sheets, and
// its shared texts.
struct WorkbookParts {
    QStringList sheets;
    QString sharedTexts;
};

WorkbookParts ReadWorkbookParts(zip_t* z)
{
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    const std::optional<QByteArray> workbook = ZipEntry(z, QStringLiteral("xl/workbook.xml"));
    const std::optional<QByteArray> rels = ZipEntry(z, relsPart);
    if (!workbook || !rels)
        return {};
    WorkbookParts parts;
    QHash<QString, QString> targets;
    QXmlStreamReader r(*rels);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes a = r.attributes();
            const QString part = RelationshipPart(relsPart, a.value(QLatin1String("Target")).toString());
            targets.insert(a.value(QLatin1String("Id")).toString(), part);
            if (a.value(QLatin1String("Type")).endsWith(QLatin1String("/sharedStrings")))
                parts.sharedTexts = part;
        }
    }
    QXmlStreamReader w(*workbook);
    while (!w.atEnd()) {
        w.readNext();
        if (w.isStartElement() && w.name() == QLatin1String("sheet")) {
            QString id;
            for (const QXmlStreamAttribute& a : w.attributes())
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            parts.sheets << targets.value(id);
        }
    }
    return parts;
}

// The text of the element the reader is at (an <is>, an <si>): its <t>s,
// runs joined, phonetic hints left out. Reads to the element's end.
QString RunsText(QXmlStreamReader& x)
{
    QString text;
    int depth = 1;
    bool phonetic = false;
    while (depth > 0 && !x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            ++depth;
            if (x.name() == QLatin1String("rPh"))
                phonetic = true;
            else if (x.name() == QLatin1String("t") && !phonetic)
                text += x.readElementText(QXmlStreamReader::IncludeChildElements), --depth;
        } else if (x.isEndElement()) {
            --depth;
            if (x.name() == QLatin1String("rPh"))
                phonetic = false;
        }
    }
    return text;
}

// The shared texts of the workbook, in their order.
QStringList SharedTexts(zip_t* z, const QString& part)
{
    QStringList texts;
    const std::optional<QByteArray> xml = part.isEmpty() ? std::nullopt : ZipEntry(z, part);
    if (!xml)
        return texts;
    QXmlStreamReader x(*xml);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("si"))
            texts << RunsText(x);
    }
    return texts;
}

// sharedTexts gives the shared texts when first asked.
void ReadInlineTexts(const QByteArray& part, Sheet& sheet, std::size_t& cells,
                     const std::function<const QStringList&()>& sharedTexts)
{
    QXmlStreamReader x(part);
    int row = -1, column = -1;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
            row = ok ? r - 1 : row + 1;
            column = -1;
            continue;
        }
        if (x.name() != QLatin1String("c"))
            continue;
        const QStringView ref = x.attributes().value(QLatin1String("r"));
        int r = row, c = column + 1;
        if (!ref.isEmpty() && !CellAddress(ref, r, c))
            continue;
        row = r;
        column = c;
        const QString type = x.attributes().value(QLatin1String("t")).toString();
        if (type != QLatin1String("inlineStr") && type != QLatin1String("str") && type != QLatin1String("s"))
            continue;
        // The cell's <is>, <v> and whether it has a formula.
        QString text, value;
        bool formula = false;
        while (!x.atEnd() && !(x.isEndElement() && x.name() == QLatin1String("c"))) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("is"))
                text = RunsText(x);
            else if (x.name() == QLatin1String("v"))
                value = x.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (x.name() == QLatin1String("f"))
                formula = true, x.skipCurrentElement();
            else
                x.skipCurrentElement();
        }
        if (type == QLatin1String("str")) {
            text = value;
        } else if (type == QLatin1String("s")) {
            // A shared text: the workbook reader reads it itself, unless it
            // is a formula's result.
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!formula || !ok || index < 0 || index >= sharedTexts().size())
                continue;
            text = sharedTexts()[index];
        }
        if (r < 0 || r >= MaxRows || text.isEmpty())
            continue;
        Cell* existing = sheet.find(r, c);
        if (existing && existing->type == Cell::Type::Formula && type == QLatin1String("s")) {
            existing->formulaIsText = true;
            existing->formulaText = text;
            existing->number = 0;
            continue;
        }
        // A cell the workbook reader filled stays as it is; one it made
        // only for the cell's style takes the text.
        if (existing && !existing->isEmpty())
            continue;
        if (!existing && ++cells > MaxReadCells)
            return;
        Cell& cell = sheet.at(r, c);
        cell.type = Cell::Type::Text;
        cell.text = text;
    }
}

} // namespace

void AddInlineTexts(const QByteArray& bytes, SheetBook& book)
{
    const ZipBytes zip(bytes);
    zip_t* z = zip.get();
    if (!z)
        return;
    std::size_t cells = 0;
    for (const Sheet& s : book.sheets)
        cells += s.cellCount();
    const WorkbookParts parts = ReadWorkbookParts(z);
    std::optional<QStringList> shared;
    auto sharedTexts = [&]() -> const QStringList& {
        if (!shared)
            shared = SharedTexts(z, parts.sharedTexts);
        return *shared;
    };
    for (qsizetype i = 0; i < parts.sheets.size() && std::size_t(i) < book.sheets.size(); ++i) {
        if (parts.sheets[i].isEmpty())
            continue;
        const std::optional<QByteArray> part = ZipEntry(z, parts.sheets[i]);
        // Only a sheet with such cells is read again.
        if (part
            && (part->contains("inlineStr") || part->contains("\"str\"") || part->contains("'str'")
                || (part->contains("<f") && (part->contains("\"s\"") || part->contains("'s'")))))
            ReadInlineTexts(*part, book.sheets[std::size_t(i)], cells, sharedTexts);
    }
}

} // namespace sheets::files
