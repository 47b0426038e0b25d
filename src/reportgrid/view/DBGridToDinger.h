#pragma once

class TDBGrid;
class TfrmDinger;

// Copies a data grid into a report grid from (col0, row0): a header row of the
// visible columns' titles, then every record of the query (all are fetched),
// numbers as numbers with the field's display format, other fields as their
// display text, each column with its alignment; every copied cell gets a
// 1-pixel box; the grid is sized to hold the copy and the copied columns take
// the data grid's widths. The query's current row is not moved.
// rowsWritten counts the header too.
void CopyDBGridToDinger(TDBGrid& grid, TfrmDinger& target, int col0, int row0, int& rowsWritten, int& colsWritten);
