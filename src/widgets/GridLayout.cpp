#include "widgets/GridLayout.h"

#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "widgets/DBGrid.h"

#include <QHeaderView>

QString GridLayoutEntryName(const QString& windowClassName, const QString& gridClassName, const QString& fieldName,
                            const QString& what)
{
    return windowClassName + QLatin1Char('|') + gridClassName + fieldName + what;
}

namespace {

const QString WidthEntry = QStringLiteral("Width");
const QString IndexEntry = QStringLiteral("Index");

// A whole number written in an entry; false when the entry is missing or is
// not a whole number.
bool readWhole(const QString& settings, const QString& name, int& value)
{
    const QString text = ReadListValue(settings, name);
    if (text.isEmpty())
        return false;
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok)
        return false;
    value = number;
    return true;
}

} // namespace

void SaveGridLayout(const QString& windowClassName, TDBGrid& grid, QString& settings)
{
    const QString gridClass = grid.layoutName();
    const int count = grid.gridColumnCount();
    for (int logical = 0; logical < count; ++logical) {
        const QString field = grid.columnFieldName(logical);
        WriteListValue(settings, GridLayoutEntryName(windowClassName, gridClass, field, WidthEntry),
                       QString::number(grid.columnWidth(logical)));
        WriteListValue(settings, GridLayoutEntryName(windowClassName, gridClass, field, IndexEntry),
                       QString::number(grid.visualColumn(logical)));
    }
}

void LoadGridLayout(const QString& windowClassName, TDBGrid& grid, const QString& settings)
{
    const int count = grid.gridColumnCount();
    if (count == 0)
        return;
    const QString gridClass = grid.layoutName();

    // Widths first, column by column: a width belongs to its field wherever
    // the column ends up.
    for (int logical = 0; logical < count; ++logical) {
        int width = 0;
        if (readWhole(settings, GridLayoutEntryName(windowClassName, gridClass, grid.columnFieldName(logical), WidthEntry), width)
            && width >= 0)
            grid.setColumnWidth(logical, width);
    }

    // Then positions in ascending order: the column saved at position p is
    // moved there; columns without a readable position keep their order
    // among the rest.
    QHeaderView* header = grid.horizontalHeader();
    for (int position = 0; position < count; ++position) {
        for (int logical = 0; logical < count; ++logical) {
            int saved = -1;
            if (!readWhole(settings, GridLayoutEntryName(windowClassName, gridClass, grid.columnFieldName(logical), IndexEntry),
                           saved)
                || saved != position)
                continue;
            const int from = header->visualIndex(logical);
            if (from != position)
                header->moveSection(from, position);
            break;
        }
    }
}

void SaveGridLayout(const QString& windowClassName, TDBGrid& grid, TdtmdlDataStoreProto& dm)
{
    QString settings = dm.userSettingsText();
    SaveGridLayout(windowClassName, grid, settings);
    dm.setUserSettingsText(settings);
}

void LoadGridLayout(const QString& windowClassName, TDBGrid& grid, TdtmdlDataStoreProto& dm)
{
    LoadGridLayout(windowClassName, grid, dm.userSettingsText());
}
