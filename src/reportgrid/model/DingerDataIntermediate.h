#pragma once

#include "reportgrid/model/DingerDataF3.h"

#include <QStringList>

// The third layer of the grid's model: counters that hand out rows and
// columns, hidden parameters on the header cells (a column's in its row-0
// cell, a row's in its column-0 cell) with searches over them, and the
// grid-level settings saved as _MCR.
class TDingerDataIntermediate : public TDingerDataF3 {
public:
    TDingerDataIntermediate();

    int MAX_QUANT_COLS = 0; // next column to hand out
    int MAX_QUANT_ROWS = 0; // next row to hand out
    int FixedWidth = 0; // fixed columns the report wants
    int FixedHeight = 0; // fixed rows the report wants

    void ResetCounters();
    int NewCol() { return MAX_QUANT_COLS++; }
    int NewRow() { return MAX_QUANT_ROWS++; }
    void SyncCounters();

    void T_Set_TechnoParam_byCol(int col, const QStringList& parameters, const QStringList& values);
    void T_Set_TechnoParam_byRow(int row, const QStringList& parameters, const QStringList& values);
    QString T_Get_TechnoParam_byCol(int col, const QString& name) const { return GetCellParam(col, 0, name); }
    QString T_Get_TechnoParam_byRow(int row, const QString& name) const { return GetCellParam(0, row, name); }

    // Moves col on to the next column whose parameters hold every name with
    // exactly its value; false (col = DataColCount) when there is none.
    bool FindColNext_byTechnoParamsAndValues(int& col, const QStringList& parameters, const QStringList& values) const;
    bool FindColFirst_byTechnoParamsAndValues(int& col, const QStringList& parameters, const QStringList& values) const;
    bool FindRowNext_byTechnoParamsAndValues(int& row, const QStringList& parameters, const QStringList& values) const;
    bool FindRowFirst_byTechnoParamsAndValues(int& row, const QStringList& parameters, const QStringList& values) const;
    // The same, matching every name present whatever its value.
    bool FindColNext_byTechnoParams(int& col, const QStringList& parameters) const;
    bool FindColFirst_byTechnoParams(int& col, const QStringList& parameters) const;
    bool FindRowNext_byTechnoParams(int& row, const QStringList& parameters) const;
    bool FindRowFirst_byTechnoParams(int& row, const QStringList& parameters) const;

    // The _MCR command text as a save ends with it.
    QString CountersText() const;

private:
    void loadCounters(const QString& list);
};
