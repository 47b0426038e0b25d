#pragma once

#include "core/Money.h"

#include <QList>
#include <QString>

class QWidget;

namespace sheets {
class Spreadsheet;
}

// One costing card as the spreadsheet export writes it.
struct CostingSheetData {
    struct Line {
        QString material; // name + ", " + unit
        Money quantity;
        Money calcPrice;
        Money sum;
        Money lastPrice;
    };
    QString article; // name + ", " + unit
    QString code;
    QString group;
    QString batchSize; // as typed
    QList<Line> lines;
    Money batchCost;
    Money unitCost;
    Money salePrice;
};

// Writes the card into the selected sheet of a new document: the article's
// heading lines, the recipe table framed, and the three costs under it.
void FillCostingSheet(sheets::Spreadsheet& book, const CostingSheetData& data);

// Asks for the program, writes the card into a new file of that program's
// kind and opens it. False when the user cancelled.
bool ExportCostingSheet(QWidget* owner, const CostingSheetData& data);
