#pragma once

#include "core/Money.h"

#include <QDate>
#include <QList>
#include <QString>

class QWidget;

namespace sheets {
class Spreadsheet;
}

// An outgoing document as the spreadsheet export writes it.
struct IssueSheetData {
    struct Line {
        QString name;
        QString unit;
        QString code;
        Money quantity;
        Money price; // release price
    };
    QString number;
    QDate date;
    QString buyer;
    bool withCodes = false; // the "Код товара" column ("Use_Barcodes")
    QList<Line> lines;
};

// Writes the waybill into the selected sheet of a new document: the title,
// "Кому:" and the buyer, the table of lines with its totals row and the
// signature lines. The Calc layout starts the part from "Кому:" one row lower
// and has its own captions.
void FillIssueSheet(sheets::Spreadsheet& book, const IssueSheetData& data);

// Asks for the program ("Microsoft Excel" or "OpenOffice Calc"), writes the
// document into a new file of that program's kind and opens it. False when
// the user cancelled.
bool ExportIssueSheet(QWidget* owner, const IssueSheetData& data);
