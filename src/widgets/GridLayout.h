#pragma once

#include <QString>

class TDBGrid;
class TdtmdlDataStoreProto;

// Users' grid layouts, kept in the current user's personal settings text as
// value-list entries: for every column of a grid
//   <window class>|<grid class><field>Width = the column's width in pixels
//   <window class>|<grid class><field>Index = the column's position, from 0
// for example "TfrmDocBrowserIncome|TDBGridDAT1Width". The names are stored
// data: the window and grid class names are the ones the classes report
// (TfrmRun::className, TDBGrid::gridClassName), never the C++ type names.
// A window with several grids names each further grid itself
// (TDBGrid::setLayoutName): one window's grids never share their entries.

// Writes the entries of every column of the grid into the data module's
// personal settings text.
void SaveGridLayout(const QString& windowClassName, TDBGrid& grid, TdtmdlDataStoreProto& dm);
// Restores the widths and positions saved for the grid's columns. Missing or
// unreadable entries are skipped: those columns keep their design layout.
void LoadGridLayout(const QString& windowClassName, TDBGrid& grid, TdtmdlDataStoreProto& dm);

// The same on a settings text of its own.
void SaveGridLayout(const QString& windowClassName, TDBGrid& grid, QString& settings);
void LoadGridLayout(const QString& windowClassName, TDBGrid& grid, const QString& settings);

// The name of a layout entry: window class + "|" + grid class + field + what
// ("Width" or "Index").
QString GridLayoutEntryName(const QString& windowClassName, const QString& gridClassName, const QString& fieldName,
                            const QString& what);
