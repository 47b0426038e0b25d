/*
 * Adds four counters to the grid model; the base save hook writes them out as an _MCR command and
 * a matching load command reads them back. It also adds search over named parameters kept in the
 * data of row 0 for columns and of column 0 for rows. Each Find…Next treats its index as a cursor:
 * it tests the following entries in turn and stops on the first match. The …First forms set the
 * cursor to -1 so the scan begins at 0.
 */
#include "reportgrid/model/DingerDataIntermediate.h"

#include "core/UserError.h"
#include "core/ValueList.h"
#include "reportgrid/model/DingerTexts.h"

namespace {

bool HasAllNames(const QString& data, const QStringList& names)
{
    // An empty name list matches any data.
    for (const QString& n : names)
        if (!ListHasName(data, n))
            return false;
    return true;
}

bool HasAllValues(const QString& data, const QStringList& names, const QStringList& values)
{
    // values is indexed alongside names, so the public callers first check that both lists have
    // the same size; an empty name list matches any data.
    for (int i = 0; i < names.size(); ++i)
        if (ReadListValue(data, names[i]) != values[i])
            return false;
    return true;
}

} // namespace

TDingerDataIntermediate::TDingerDataIntermediate()
{
    // Registered in the base command list so LoadFromText runs it, and hooked into SaveToText so
    // the counters come out after the sizes.
    CommandList().add(QStringLiteral("_MCR"), [this](const QString& a) { loadCounters(a); });
    m_saveHook = [this] { return CountersText(); };
}

void TDingerDataIntermediate::ResetCounters()
{
    MAX_QUANT_COLS = 0;
    MAX_QUANT_ROWS = 0;
    FixedWidth = 0;
    FixedHeight = 0;
}

void TDingerDataIntermediate::SyncCounters()
{
    // Each counter is set one above the store's data column or row count.
    MAX_QUANT_COLS = DataColCount() + 1;
    MAX_QUANT_ROWS = DataRowCount() + 1;
}

void TDingerDataIntermediate::T_Set_TechnoParam_byCol(int col, const QStringList& parameters, const QStringList& values)
{
    // The sizes are compared before any write; byCol writes into row 0 of the column and byRow
    // into column 0 of the row.
    if (parameters.size() != values.size())
        throw UserError(DingerMsg::ParamsByCol);
    for (int i = 0; i < parameters.size(); ++i)
        SetCellParam(col, 0, values[i], parameters[i]);
}

void TDingerDataIntermediate::T_Set_TechnoParam_byRow(int row, const QStringList& parameters, const QStringList& values)
{
    if (parameters.size() != values.size())
        throw UserError(DingerMsg::ParamsByRow);
    for (int i = 0; i < parameters.size(); ++i)
        SetCellParam(0, row, values[i], parameters[i]);
}

bool TDingerDataIntermediate::FindColNext_byTechnoParamsAndValues(int& col, const QStringList& parameters,
                                                                  const QStringList& values) const
{
    if (parameters.size() != values.size())
        throw UserError(DingerMsg::FindCol);
    for (;;) {
        ++col;
        // The scan ends at DataColCount, the store's extent, not the grid's column count; on
        // false, col is left past the end.
        if (col >= DataColCount())
            return false;
        if (HasAllValues(GetCellData(col, 0), parameters, values))
            return true;
    }
}

bool TDingerDataIntermediate::FindColFirst_byTechnoParamsAndValues(int& col, const QStringList& parameters,
                                                                   const QStringList& values) const
{
    // Starting at -1 makes column 0 the first one tested.
    col = -1;
    return FindColNext_byTechnoParamsAndValues(col, parameters, values);
}

bool TDingerDataIntermediate::FindRowNext_byTechnoParamsAndValues(int& row, const QStringList& parameters,
                                                                  const QStringList& values) const
{
    if (parameters.size() != values.size())
        throw UserError(DingerMsg::FindRow);
    for (;;) {
        ++row;
        if (row >= DataRowCount())
            return false;
        if (HasAllValues(GetCellData(0, row), parameters, values))
            return true;
    }
}

bool TDingerDataIntermediate::FindRowFirst_byTechnoParamsAndValues(int& row, const QStringList& parameters,
                                                                   const QStringList& values) const
{
    row = -1;
    return FindRowNext_byTechnoParamsAndValues(row, parameters, values);
}

bool TDingerDataIntermediate::FindColNext_byTechnoParams(int& col, const QStringList& parameters) const
{
    // Names only: a parameter matches whatever its value, so with a single list no size check is
    // needed.
    for (;;) {
        ++col;
        if (col >= DataColCount())
            return false;
        if (HasAllNames(GetCellData(col, 0), parameters))
            return true;
    }
}

bool TDingerDataIntermediate::FindColFirst_byTechnoParams(int& col, const QStringList& parameters) const
{
    col = -1;
    return FindColNext_byTechnoParams(col, parameters);
}

bool TDingerDataIntermediate::FindRowNext_byTechnoParams(int& row, const QStringList& parameters) const
{
    for (;;) {
        ++row;
        if (row >= DataRowCount())
            return false;
        if (HasAllNames(GetCellData(0, row), parameters))
            return true;
    }
}

bool TDingerDataIntermediate::FindRowFirst_byTechnoParams(int& row, const QStringList& parameters) const
{
    row = -1;
    return FindRowNext_byTechnoParams(row, parameters);
}

QString TDingerDataIntermediate::CountersText() const
{
    QString list;
    // The counters and both line flags go into one list, emitted as a single "_MCR(list) " command
    // with the trailing space every saved command has.
    WriteListValue(list, QStringLiteral("MAX_QUANT_COLS"), QString::number(MAX_QUANT_COLS));
    WriteListValue(list, QStringLiteral("MAX_QUANT_ROWS"), QString::number(MAX_QUANT_ROWS));
    WriteListValue(list, QStringLiteral("FixedWidth"), QString::number(FixedWidth));
    WriteListValue(list, QStringLiteral("FixedHeight"), QString::number(FixedHeight));
    WriteListValue(list, QStringLiteral("HorzLine"), HorzLines() ? QStringLiteral("Y") : QStringLiteral("N"));
    WriteListValue(list, QStringLiteral("VertLine"), VertLines() ? QStringLiteral("Y") : QStringLiteral("N"));
    return QLatin1String("_MCR(") + list + QLatin1String(") ");
}

void TDingerDataIntermediate::loadCounters(const QString& list)
{
    // toInt is used without a check, so a missing or non-numeric counter reads 0.
    const auto number = [&list](const char* name) { return ReadListValue(list, QLatin1String(name)).trimmed().toInt(); };
    MAX_QUANT_COLS = number("MAX_QUANT_COLS");
    MAX_QUANT_ROWS = number("MAX_QUANT_ROWS");
    FixedWidth = number("FixedWidth");
    FixedHeight = number("FixedHeight");
    // Member pointers to the base setters let one loop handle both flags; only "Y" or "N" change a
    // flag, and each change goes through geometryChanged.
    for (const auto& [name, set] :
         {std::pair{"HorzLine", &TDingerData::SetHorzLines}, std::pair{"VertLine", &TDingerData::SetVertLines}}) {
        const QString v = ReadListValue(list, QLatin1String(name));
        if (v == QLatin1String("Y"))
            (this->*set)(true);
        else if (v == QLatin1String("N"))
            (this->*set)(false);
    }
}
