// Texts that .xlsx files keep in the cells themselves (t="inlineStr"), as
// several accounting and web programs write them instead of a shared-strings
// part. The workbook reader leaves such cells empty; they are read here from
// the worksheets' XML and put into the cells still empty.

#include "sheets/SheetFiles.h"
#include "sheets/XlsxPackage.h"
#include "sheets/ZipBytes.h"

#include <zip.h>

#include <QHash>
#include <QXmlStreamReader>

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

// The worksheets' parts in the order of the workbook's sheets.
QStringList SheetParts(zip_t* z)
{
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    const std::optional<QByteArray> workbook = ZipEntry(z, QStringLiteral("xl/workbook.xml"));
    const std::optional<QByteArray> rels = ZipEntry(z, relsPart);
    if (!workbook || !rels)
        return {};
    QHash<QString, QString> targets;
    QXmlStreamReader r(*rels);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("Relationship")) {
            const QString target = r.attributes().value(QLatin1String("Target")).toString();
            targets.insert(r.attributes().value(QLatin1String("Id")).toString(), RelationshipPart(relsPart, target));
        }
    }
    QStringList parts;
    QXmlStreamReader w(*workbook);
    while (!w.atEnd()) {
        w.readNext();
        if (w.isStartElement() && w.name() == QLatin1String("sheet")) {
            QString id;
            for (const QXmlStreamAttribute& a : w.attributes())
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            parts << targets.value(id);
        }
    }
    return parts;
}

void ReadInlineTexts(const QByteArray& part, Sheet& sheet, std::size_t& cells)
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
        if (x.attributes().value(QLatin1String("t")) != QLatin1String("inlineStr"))
            continue;
        // Every <t> of the cell's <is>, runs joined; phonetic hints left out.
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
        if (r < 0 || r >= MaxRows || text.isEmpty() || sheet.find(r, c))
            continue;
        if (++cells > MaxReadCells)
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
    const QStringList parts = SheetParts(z);
    for (qsizetype i = 0; i < parts.size() && std::size_t(i) < book.sheets.size(); ++i) {
        if (parts[i].isEmpty())
            continue;
        if (const std::optional<QByteArray> part = ZipEntry(z, parts[i]); part && part->contains("inlineStr"))
            ReadInlineTexts(*part, book.sheets[std::size_t(i)], cells);
    }
}

} // namespace sheets::files
