#pragma once

#include "Doc/Import/SpreadsheetImport.h"
#include "sheets/ImportRows.h"

class QLabel;
class QLineEdit;
class TfrmDocOperDetailIncome;

// "Импорт накладной": the supplier's column settings for reading a waybill
// from a spreadsheet file, shown beside the file. "Обработать" reads the
// lines, lets their goods be matched ("Товары из импортируемого документа")
// and hands the matched lines to the incoming document; prices that are no
// number are told by row and column first.
class TfrmImportPrihNakl : public TfrmSpreadsheetImport {
    Q_OBJECT
public:
    TfrmImportPrihNakl(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmImportPrihNakl() override;

    QString className() const override { return QStringLiteral("TfrmImportPrihNakl"); }

    // The supplier's settings and the file read with the program. The sale
    // price column is offered in a sale-price store, the code column when
    // goods codes are in use.
    void Setup(int supplier, const QString& supplierName, const QString& fileName, ImportProgram program);
    bool Process() override;

    // Writes the matched lines into the document; told the lines written so
    // far. False when nothing was written.
    std::function<bool(const QList<trade::ImportedLine>& lines, const trade::LineProgress& progress)> OnLines;

    // The cells of the last reading whose price was no number.
    const QList<sheets::NoNumberCell>& noNumberCells() const { return m_noNumber; }

    QLineEdit* edtPrice = nullptr;
    QLineEdit* edtSalePrice = nullptr;
    QLineEdit* edtCode = nullptr;

protected:
    void SaveColumns() override;

private:
    sheets::ImportColumns columns() const;
    // Tells the prices that are no number (going on is the default); false when
    // the user stops to correct the columns.
    bool AcceptNoNumbers();

    QList<sheets::NoNumberCell> m_noNumber;
};

using TImportPrihNaklHooks = TSpreadsheetImportHooks<TfrmImportPrihNakl>;
void SetImportPrihNaklHooks(const TImportPrihNaklHooks& hooks);

// Imports a supplier's waybill from a spreadsheet file into the editor's
// incoming document (saved before).
void ImportWaybill(TfrmDocOperDetailIncome& editor);
