#pragma once

#include "core/Money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace sheets {
class Spreadsheet;
}

// The counting list of a stocktaking as the spreadsheet export writes it.
struct InventorySheetData {
    struct Line {
        QString name; // the goods as name and unit
        QString code;
        Money counted; // the line's KOL
    };
    QString number;
    QDate date;
    QString comment;
    bool withCodes = false; // "Option.Inventory.UseGoodsCode"
    bool withQuantities = false; // "Option.Inventory.ShowCalcKolInExcelDoc"
    QList<Line> lines;
};

// Writes the counting list into the selected sheet of a new document: the
// title and the comment, the heading row 4 and one boxed row per line with
// its running number, the goods, the code and (with quantities) the counted
// quantity; the last column stays empty for writing in.
void FillInventorySheet(sheets::Spreadsheet& book, const InventorySheetData& data);
