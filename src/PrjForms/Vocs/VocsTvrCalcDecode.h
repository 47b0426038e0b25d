#pragma once

#include "widgets/WindowBases.h"

class QPushButton;
class TDingerDataIntermediate;
class TdtmdlDataStoreProto;
class TfrmDingerF3_Intermediate;

// "Расшифровка калькуляций товара": every article (rows) against every
// material of the recipes (columns), the recipe quantity where they meet, in
// a report grid that can be exported.
class TfrmVocsTvrCalc_DecodeReport : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    TfrmVocsTvrCalc_DecodeReport(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmVocsTvrCalc_DecodeReport() override;

    QString className() const override { return QStringLiteral("TfrmVocsTvrCalc_DecodeReport"); }

    // Fills the grid from the store.
    void FillReport();
    // Creates the report, fills it, shows it modally and releases it.
    static void ShowReport(TdtmdlDataStoreProto& dm, QWidget* owner);

    TfrmDingerF3_Intermediate* dinScreen = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnExit = nullptr;

private:
    TdtmdlDataStoreProto& m_dm;
};

// Writes the matrix into the grid's model (what FillReport shows).
void FillRecipeMatrix(TdtmdlDataStoreProto& dm, TDingerDataIntermediate& grid);
