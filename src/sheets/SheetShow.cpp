#include "sheets/SheetShow.h"

#include "sheets/SheetTexts.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace sheets {

void ShowSpreadsheetFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        throw SheetError(SheetMsg::NotFound.arg(fileName));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
        throw SheetError(SheetMsg::ShowFailed.arg(fileName));
}

} // namespace sheets
