#pragma once

// The parts of an .xlsx package: its entries read within the readers' bounds,
// and the targets of its relationships as part names. A relationship names
// its target from the package's root ("/xl/worksheets/sheet1.xml", as
// openpyxl writes it) or from the folder of the part it belongs to
// ("worksheets/sheet1.xml", "../media/image1.png").

#include <zip.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace sheets::files {

// One entry of the archive; none when it is missing, damaged or beyond the
// unpacked bytes the readers accept.
std::optional<QByteArray> ZipEntry(zip_t* z, const QString& name);

// The part that a relationship of relsPart ("xl/_rels/workbook.xml.rels")
// targets, as the archive names it ("xl/worksheets/sheet1.xml"). Empty when
// the target leaves the package or names no part.
QString RelationshipPart(const QString& relsPart, const QString& target);

// The package with every relationship inside it targeting its part from the
// folder of the relationship's part, without "..", "." or a leading "/" where
// the target can do without (the workbook reader finds no part by a path from
// the root); the bytes as they are when every target already does. A target
// that leaves the package throws SheetError (the file is damaged).
QByteArray WithRelativeTargets(const QByteArray& bytes, const QString& fileName);

} // namespace sheets::files
