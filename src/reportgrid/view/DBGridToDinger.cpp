/*
 * Copies what a database grid shows into a report grid's model, header row first and then one row
 * per fetched record, inside a single model update. Only visible columns are copied, in their
 * on-screen order. A small helper maps Qt alignment flags onto the grid's own alignment codes.
 */
#include "reportgrid/view/DBGridToDinger.h"

#include "db/Field.h"
#include "db/Query.h"
#include "reportgrid/view/Dinger.h"
#include "widgets/DBGrid.h"

#include <QHeaderView>

namespace {

// Returns 0 for left, 1 for right and 2 for centred. Right is tested first, so
// Qt::AlignRight|Qt::AlignVCenter gives 1 and Qt::AlignCenter gives 2, while an invalid variant
// reads as 0 and gives left.
int CellAlignment(const QVariant& alignment)
{
    const int a = alignment.toInt();
    if (a & Qt::AlignRight)
        return 1;
    if (a & Qt::AlignHCenter)
        return 2;
    return 0;
}

} // namespace

void CopyDBGridToDinger(TDBGrid& grid, TfrmDinger& target, int col0, int row0, int& rowsWritten, int& colsWritten)
{
    TDingerData& d = target.data();
    // When an update was already running on entry, this function leaves it running and does not
    // end it.
    const bool wasUpdating = d.IsUpdating();
    d.BeginUpdate();
    QAbstractItemModel* model = grid.model();
    QList<int> columns; // logical columns in the order shown
    // Walks the visual order and maps each position to its logical column, so the copy follows
    // columns the user has moved; hidden columns are skipped.
    for (int visual = 0; visual < grid.gridColumnCount(); ++visual) {
        const int logical = grid.logicalColumn(visual);
        if (!grid.isColumnHidden(logical))
            columns << logical;
    }
    colsWritten = int(columns.size());
    for (int j = 0; j < colsWritten; ++j) {
        const int l = columns[j];
        d.SetCellText(col0 + j, row0, model->headerData(l, Qt::Horizontal, Qt::DisplayRole).toString());
        d.SetCellAlignment(col0 + j, row0, CellAlignment(model->headerData(l, Qt::Horizontal, Qt::TextAlignmentRole)));
    }
    Query* q = grid.query();
    int records = 0;
    if (q && q->isOpen()) {
        q->fetchAll();
        // records stays 0 unless q is open, so every later use of q inside the record loop has a
        // non-null query.
        records = q->rowCount();
    }
    for (int k = 0; k < records; ++k)
        for (int j = 0; j < colsWritten; ++j) {
            const int l = columns[j];
            // The +1 leaves row0 for the header row.
            const int col = col0 + j, row = row0 + k + 1;
            const QModelIndex index = model->index(k, l);
            d.SetCellAlignment(col, row, CellAlignment(model->data(index, Qt::TextAlignmentRole)));
            const Field* f = grid.columnField(l);
            if (f && f->isNumeric()) {
                // Reads the value by record number, so the query's current row is never moved.
                d.SetCellNumber(col, row, Money::fromDouble(q->rowValue(k, f->index()).toDouble()));
                d.SetCellNumberFormat(col, row, f->displayFormat);
            } else {
                d.SetCellText(col, row, model->data(index, Qt::DisplayRole).toString());
            }
        }
    d.ClearAreas();
    // Inclusive corners: with col0 = 1, row0 = 1, 3 columns and 5 records, the box spans columns 1
    // to 3 and rows 1 to 6.
    d.AddArea(col0, row0, col0 + colsWritten - 1, row0 + records);
    d.SetAreasBorders(1, 1, 1, 1);
    // For the same example the extent becomes 4 × 7; neither extent goes below 1, even when
    // nothing is copied.
    d.SetGridSize(0, 0, std::max(1, col0 + colsWritten), std::max(1, row0 + records + 1));
    for (int j = 0; j < colsWritten; ++j)
        d.SetColWidth(col0 + j, grid.columnWidth(columns[j]));
    rowsWritten = records + 1;
    if (!wasUpdating)
        d.EndUpdate();
}
