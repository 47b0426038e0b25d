/*
 * Sets up the "Чеки" journal page on top of the outgoing-goods journal. Its rows open in the
 * receipt editor, the partner bar is hidden, and the grid gets its own column set, in which the
 * payment date and the buyer columns are hidden.
 */
#include "Doc/Cashier/DocBrowserCashier.h"

#include "widgets/DBGrid.h"

TfrmDocBrowserCashier::TfrmDocBrowserCashier(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocBrowserIssue(dm, owner)
{
    setObjectName(QStringLiteral("frmDocBrowserCashier"));
    setWindowTitle(caption());
    setEditorClassName(QStringLiteral("TfrmDocOperDetailCheque"));
    // The partner bar is hidden because this page lists only one partner, the cash buyer, so there
    // is nothing to choose.
    setPartnerBarVisible(false);
    SetGridColumns(dbgrdBrowse, JournalColumns());
}

TfrmDocBrowserCashier::~TfrmDocBrowserCashier() = default;

QList<TGridColumn> TfrmDocBrowserCashier::JournalColumns() const
{
    return {
        {QString(), Qt::AlignLeft, QString(), 32},
        {QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 80},
        {QStringLiteral("NUM"), Qt::AlignLeft, QStringLiteral("№ докум."), 90},
        {QStringLiteral("DAT3"), Qt::AlignLeft, QStringLiteral("Дата оплаты"), 100},
        {QStringLiteral("DisplayLNAM"), Qt::AlignLeft, QStringLiteral("Покупатель"), 306},
        {QStringLiteral("SUCH"), Qt::AlignRight, QStringLiteral("Закуп. прод."), 100},
        {QStringLiteral("DisplaySPROD"), Qt::AlignRight, QStringLiteral("Сумма отп."), 86},
    };
}

bool TfrmDocBrowserCashier::HiddenColumn(const QString& field) const
{
    // The columns hidden here are added to the ones the base journal already hides.
    return field == QLatin1String("DAT3") || field == QLatin1String("DisplayLNAM") || TfrmDocBrowserIssue::HiddenColumn(field);
}
