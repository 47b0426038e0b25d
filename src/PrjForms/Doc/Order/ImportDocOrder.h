#pragma once

#include "Doc/Import/SpreadsheetImport.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class TfrmDocOrder;

// One row of a buyer's spreadsheet and the goods chosen for it (-1: skipped).
using TImportedRequestLine = trade::ImportedLine;

// "Импорт заявки от покупателя": the buyer's column settings for reading a
// request from a spreadsheet file, shown beside the file. "Обработать" reads
// the rows, lets the goods be chosen for them ("Товары из импортируемого
// документа") and hands the lines over.
class TfrmImportDocOrder : public TfrmSpreadsheetImport {
    Q_OBJECT
public:
    using Program = ImportProgram;

    TfrmImportDocOrder(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmImportDocOrder() override;

    QString className() const override { return QStringLiteral("TfrmImportDocOrder"); }

    // The buyer's settings and the file read with the program.
    void Setup(int buyer, const QString& buyerName, const QString& fileName, Program program);
    bool Process() override;

    // The lines chosen, with whether their prices are the file's.
    std::function<void(const QList<TImportedRequestLine>& lines, bool importPrice)> OnLines;

    QLabel* lblPrice = nullptr;
    QLineEdit* edtPrice = nullptr;
    QCheckBox* chkImportPrice = nullptr;

protected:
    void SaveColumns() override;
};

using TImportDocOrderHooks = TSpreadsheetImportHooks<TfrmImportDocOrder>;
void SetImportDocOrderHooks(const TImportDocOrderHooks& hooks);

// Imports a request from a spreadsheet file into the editor's document.
void ImportRequest(TfrmDocOrder& editor);
