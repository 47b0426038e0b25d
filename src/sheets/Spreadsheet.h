#pragma once

#include "sheets/SheetBook.h"

#include <QString>

namespace sheets {

// The two spreadsheet programs a user may choose: "Microsoft Excel" gives .xlsx
// files, "OpenOffice.org Calc" gives .ods files.
enum class SpreadsheetProgram { Excel, Calc };

// One spreadsheet document being made: new or opened from a file as a copy,
// filled sheet by sheet with texts and numbers in styles, then written to a
// file of the chosen program's kind and shown (ShowSpreadsheetFile).
class Spreadsheet {
public:
    explicit Spreadsheet(SpreadsheetProgram program) : m_program(program) { }

    SpreadsheetProgram program() const { return m_program; }
    // ".xlsx" or ".ods".
    QString fileExtension() const;

    // An empty document with the sheet "Лист1", selected. Always true.
    bool NewDocument();
    // The sheets of a file (.xls, .xlsx, .ods, .csv) as a new document; the file
    // itself is never written. False when it cannot be read (errorText says why).
    bool OpenDocument(const QString& fileName);
    bool IsDocumentOpen() const { return m_open; }
    void CloseDocument();
    QString errorText() const { return m_error; }

    int SheetCount() const { return int(m_book.sheets.size()); }
    // Selects a sheet (from 0); sheets up to it are added when missing.
    void SelectSheet(int index);
    int SelectedSheet() const { return m_sheet; }
    void SetSheetName(const QString& name);

    // A style for the cells; equal styles give the same number.
    int AddStyle(const CellStyle& style) { return m_book.styleIndex(style); }
    void SetText(int row, int column, const QString& text, int style = 0);
    void SetNumber(int row, int column, double value, int style = 0);
    // Borders or a format on a cell that stays empty.
    void SetStyle(int row, int column, int style);
    // Width in characters of the standard font.
    void SetColumnWidth(int column, double characters);

    const SheetBook& book() const { return m_book; }
    Sheet& sheet();

    // Writes the document to fileName (the extension is the caller's): first into
    // a temporary file beside it, renamed over fileName only when complete, so a
    // failure leaves no half-written file. Throws SheetError in Russian. Each
    // row written is told to progress; what progress throws stops the writing
    // (the temporary file removed, fileName untouched) and passes on as it is.
    void SaveAs(const QString& fileName, const RowProgress& progress = {}) const;

private:
    void requireOpen();

    SpreadsheetProgram m_program;
    SheetBook m_book;
    int m_sheet = 0;
    bool m_open = false;
    QString m_error;
};

// Writes a book as .xlsx or .ods through a temporary file (see Spreadsheet::SaveAs).
void SaveSheetBook(const SheetBook& book, SpreadsheetProgram program, const QString& fileName, const RowProgress& progress = {});

// A file name as a "file://localhost/" address: blanks become "%20", "\" becomes
// "/", "~" becomes "%7E"; every other character stays.
QString FileNameToURL(const QString& fileName);
// The import filter by the name: "calc8" when it contains ".ods", "MS Excel XML"
// when it contains ".xlsx", otherwise "MS Excel 97".
QString OpenDocumentFilter(const QString& fileName);

} // namespace sheets
