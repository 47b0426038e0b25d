/*
 * Adds the viewing period to the grid journals: a "Период" band with a tool button and menu, and
 * Ctrl+D in the page. periodStart and periodEnd take the host's shared period when it is valid,
 * and otherwise the page's own copy. setPeriod writes both, so pages sharing a host see the same
 * period. PeriodFor computes the Year, Quarter, Month and Day choices from a given day.
 * ChoosePeriod and SelectPeriod set the period and then refresh with key 0, which keeps the
 * current row.
 */
#include "Doc/Browsers/DBGridBrowserPeriod.h"

#include "Doc/Browsers/SelectPeriod.h"
#include "core/Clock.h"
#include "core/DateFormat.h"

#include <QAction>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {

QDate firstOfMonth(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
}

QDateTime midnight(const QDate& day)
{
    return QDateTime(day, QTime(0, 0));
}

// The last millisecond of the day, so the whole end day is included.
QDateTime endOfDay(const QDate& day)
{
    return QDateTime(day, QTime(23, 59, 59, 999));
}

} // namespace

TfrmDBGridBrowserPeriod::TfrmDBGridBrowserPeriod(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDBGridBrowser(dm, owner)
{
    // Without a main window the page keeps the period the main window starts with.
    const QDate today = Clock::today();
    // Example: on the 15th of a month, the start is midnight on the 1st of the previous month and
    // the end is midnight on the 25th. These are the same days as the Month choice, but that
    // choice ends at 23:59:59.999.
    m_ownStart = midnight(firstOfMonth(today.addMonths(-1)));
    m_ownEnd = midnight(today.addDays(10));

    pnlPeriod = new QWidget(clbrOptions);
    pnlPeriod->setObjectName(QStringLiteral("pnlPeriod"));
    auto* band = new QHBoxLayout(pnlPeriod);
    band->setContentsMargins(0, 0, 0, 0);
    lblPeriod = new QLabel(QStringLiteral("Период:"), pnlPeriod);
    lblPeriod->setObjectName(QStringLiteral("lblPeriod"));
    tlbtnPeriod = new QToolButton(pnlPeriod);
    tlbtnPeriod->setObjectName(QStringLiteral("tlbtnPeriod"));
    tlbtnPeriod->setPopupMode(QToolButton::InstantPopup);
    tlbtnPeriod->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tlbtnPeriod->setToolTip(QStringLiteral("Период просмотра документов - Ctrl+D"));
    SetHelpContext(tlbtnPeriod, 1058);
    band->addWidget(lblPeriod);
    band->addWidget(tlbtnPeriod);
    AddOptionsBand(pnlPeriod);

    pmnPeriod = new QMenu(this);
    pmnPeriod->setObjectName(QStringLiteral("pmnPeriod"));
    mnitSelectPeriod = pmnPeriod->addAction(QStringLiteral("Выбрать период..."));
    mnitSelectPeriod->setObjectName(QStringLiteral("mnitSelectPeriod"));
    QFont bold = mnitSelectPeriod->font();
    bold.setBold(true);
    mnitSelectPeriod->setFont(bold); // the default item
    pmnPeriod->setDefaultAction(mnitSelectPeriod);
    mnitYear = pmnPeriod->addAction(QString());
    mnitYear->setObjectName(QStringLiteral("mnitYear"));
    mnitQuarter = pmnPeriod->addAction(QString());
    mnitQuarter->setObjectName(QStringLiteral("mnitQuarter"));
    mnitMonth = pmnPeriod->addAction(QString());
    mnitMonth->setObjectName(QStringLiteral("mnitMonth"));
    mnitDay = pmnPeriod->addAction(QString());
    mnitDay->setObjectName(QStringLiteral("mnitDay"));
    tlbtnPeriod->setMenu(pmnPeriod);
    // Called here to fill the captions before the first display, and again on each aboutToShow, so
    // the dates follow the current day.
    UpdatePeriodMenu();
    // The button text is set from the period in effect when the page is created.
    tlbtnPeriod->setText(PeriodText(periodStart(), periodEnd()));

    mnitPeriod = pmnBrowse->addAction(QStringLiteral("Период"));
    mnitPeriod->setObjectName(QStringLiteral("mnitPeriod"));
    mnitPeriod->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    mnitPeriod->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Added to the page so that Ctrl+D works wherever the focus is inside it.
    addAction(mnitPeriod);

    connect(pmnPeriod, &QMenu::aboutToShow, this, &TfrmDBGridBrowserPeriod::UpdatePeriodMenu);
    connect(mnitSelectPeriod, &QAction::triggered, this, &TfrmDBGridBrowserPeriod::SelectPeriod);
    connect(mnitYear, &QAction::triggered, this, [this] { ChoosePeriod(PeriodChoice::Year); });
    connect(mnitQuarter, &QAction::triggered, this, [this] { ChoosePeriod(PeriodChoice::Quarter); });
    connect(mnitMonth, &QAction::triggered, this, [this] { ChoosePeriod(PeriodChoice::Month); });
    connect(mnitDay, &QAction::triggered, this, [this] { ChoosePeriod(PeriodChoice::Day); });
    connect(mnitPeriod, &QAction::triggered, this, &TfrmDBGridBrowserPeriod::DropPeriodMenu);
}

TfrmDBGridBrowserPeriod::~TfrmDBGridBrowserPeriod() = default;

QDateTime TfrmDBGridBrowserPeriod::periodStart() const
{
    const TPaneHost* host = paneHost();
    // A host whose period is not valid yet falls back to the page's own copy.
    return host && host->PeriodStart.isValid() ? host->PeriodStart : m_ownStart;
}

QDateTime TfrmDBGridBrowserPeriod::periodEnd() const
{
    const TPaneHost* host = paneHost();
    return host && host->PeriodEnd.isValid() ? host->PeriodEnd : m_ownEnd;
}

void TfrmDBGridBrowserPeriod::setPeriod(const QDateTime& start, const QDateTime& end)
{
    // Both copies are written, so the page keeps the period even without a host.
    if (TPaneHost* host = paneHost()) {
        host->PeriodStart = start;
        host->PeriodEnd = end;
    }
    m_ownStart = start;
    m_ownEnd = end;
}

void TfrmDBGridBrowserPeriod::PeriodFor(PeriodChoice choice, const QDate& today, QDateTime& start, QDateTime& end)
{
    // Ten days ahead for every choice except Day, which sets its own end.
    end = endOfDay(today.addDays(10));
    switch (choice) {
    case PeriodChoice::Year:
        // Example: on the 15th, Year starts on the 1st of the same month one year back, and
        // Quarter on the 1st of the month three months back.
        start = midnight(firstOfMonth(today.addYears(-1)));
        break;
    case PeriodChoice::Quarter:
        start = midnight(firstOfMonth(today.addMonths(-3)));
        break;
    case PeriodChoice::Month:
        start = midnight(firstOfMonth(today.addMonths(-1)));
        break;
    case PeriodChoice::Day:
        start = midnight(today);
        // From midnight today to the end of tomorrow.
        end = endOfDay(today.addDays(1));
        break;
    }
}

QString TfrmDBGridBrowserPeriod::PeriodText(const QDateTime& start, const QDateTime& end)
{
    // Both dates are joined by a hyphen; the times are not shown.
    return DateText(start.date()) + QLatin1Char('-') + DateText(end.date());
}

void TfrmDBGridBrowserPeriod::UpdatePeriodMenu()
{
    const QDate today = Clock::today();
    QDateTime start, end;
    // A Latin "c" in the captions.
    PeriodFor(PeriodChoice::Year, today, start, end);
    mnitYear->setText(QStringLiteral("Год c ") + DateText(start.date()));
    PeriodFor(PeriodChoice::Quarter, today, start, end);
    mnitQuarter->setText(QStringLiteral("Квартал c ") + DateText(start.date()));
    PeriodFor(PeriodChoice::Month, today, start, end);
    mnitMonth->setText(QStringLiteral("Месяц c ") + DateText(start.date()));
    // The Day caption shows today itself, which is also that choice's start.
    mnitDay->setText(QStringLiteral("Сегодня ") + DateText(today));
}

void TfrmDBGridBrowserPeriod::ChoosePeriod(PeriodChoice choice)
{
    QDateTime start, end;
    PeriodFor(choice, Clock::today(), start, end);
    setPeriod(start, end);
    Guarded([this] { Refresh(0); });
}

void TfrmDBGridBrowserPeriod::SelectPeriod()
{
    QDate start = periodStart().date();
    QDate end = periodEnd().date();
    // The dialog edits start and end in place. A false result leaves the period and the list
    // unchanged.
    if (!TfrmSelectPeriod::Execute(this, QStringLiteral("Период просмотра записей"), start, end))
        return;
    // Whole days are taken: midnight of the start day to the last millisecond of the end day.
    setPeriod(midnight(start), endOfDay(end));
    Guarded([this] { Refresh(0); });
}

void TfrmDBGridBrowserPeriod::DropPeriodMenu()
{
    // Ctrl+D opens the same menu the period button shows.
    tlbtnPeriod->showMenu();
}
