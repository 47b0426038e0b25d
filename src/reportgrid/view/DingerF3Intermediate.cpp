/*
 * Extends the frame with an after-key-press hook, a Ctrl+Alt+Y message showing the parameters
 * around the current cell, and column widths kept in a per-user settings text. The data-module
 * variants read that module's settings text. On save, they change the text and store it back
 * whole.
 */
#include "reportgrid/view/DingerF3Intermediate.h"

#include "core/Messages.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"

namespace {

QString ColWidthEntry(const QString& formClassName, int col)
{
    // For form class TfrmX and column 3, the key is "TfrmX|TDrawGrid3Width".
    return formClassName + QStringLiteral("|TDrawGrid") + QString::number(col) + QStringLiteral("Width");
}

} // namespace

TfrmDingerF3_Intermediate::TfrmDingerF3_Intermediate(QWidget* parent)
    : TfrmDingerF3(parent, std::make_unique<TDingerDataIntermediate>())
{
    data().ResetCounters();
}

void TfrmDingerF3_Intermediate::KeyPress(QChar& key)
{
    // The base handlers run first, so OnAfterKeyPress comes after any change they made to key.
    TfrmDingerF3::KeyPress(key);
    if (OnAfterKeyPress)
        OnAfterKeyPress();
}

QString TfrmDingerF3_Intermediate::DiagnosticText() const
{
    const auto lines = [](QString data) { return data.replace(ListEntryEnd, QLatin1Char('\n')); };
    const TDingerDataIntermediate& d = data();
    // Column parameters sit in row 0 of the model and row parameters in column 0.
    return QStringLiteral("============> Параметры колонки\n") + lines(d.GetCellData(CurrentCol(), 0))
        + QStringLiteral("============> Параметры строки\n") + lines(d.GetCellData(0, CurrentRow()))
        + QStringLiteral("============> Параметры ячейки\n") + lines(d.GetCellData(CurrentCol(), CurrentRow()));
}

void TfrmDingerF3_Intermediate::KeyUp(int& key, Qt::KeyboardModifiers shift)
{
    TfrmDingerF3::KeyUp(key, shift);
    // The test sees key as the base handler left it, which may differ from the key pressed.
    if (key == Qt::Key_Y && (shift & Qt::ControlModifier) && (shift & Qt::AltModifier))
        Messages().information(this, QString(), DiagnosticText());
}

void TfrmDingerF3_Intermediate::LoadColWidths(const QString& formClassName, const QString& settings)
{
    TDingerData& d = data();
    for (int col = 0; col < d.GridColCount(); ++col) {
        bool ok = false;
        const int width = ReadListValue(settings, ColWidthEntry(formClassName, col)).toInt(&ok);
        // Missing, non-numeric, negative or larger-than-MaxExtent entries leave that column's
        // width unchanged.
        if (ok && width >= 0 && width <= dinger::MaxExtent)
            d.SetColWidth(col, width);
    }
}

void TfrmDingerF3_Intermediate::SaveColWidths(const QString& formClassName, QString& settings) const
{
    const TDingerData& d = data();
    for (int col = 0; col < d.GridColCount(); ++col)
        WriteListValue(settings, ColWidthEntry(formClassName, col), QString::number(d.ColWidth(col)));
}

void TfrmDingerF3_Intermediate::LoadColWidths(const QString& formClassName, TdtmdlDataStoreProto& dm)
{
    LoadColWidths(formClassName, dm.userSettingsText());
}

void TfrmDingerF3_Intermediate::SaveColWidths(const QString& formClassName, TdtmdlDataStoreProto& dm) const
{
    // The whole settings text is read, changed and stored back in one call.
    QString settings = dm.userSettingsText();
    SaveColWidths(formClassName, settings);
    dm.setUserSettingsText(settings);
}
