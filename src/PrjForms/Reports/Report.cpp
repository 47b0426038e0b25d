/*
 * Implements TfrmReport, an application-modal window with a command toolbar above a
 * TfrmDingerF3_Intermediate grid that every report kind shares. OpenReport either loads a saved
 * report's grid text by key, or asks for a period and parameters and then calls the subclass's
 * Build. Save writes the grid text and period, Delete removes a saved report, and Print and Export
 * pass the whole data range on. The subclass hooks IsSaved, ReportKind, AskParameters, Build,
 * GridShown and OpenDocumentUnderCursor decide what each kind does. m_building stays set during a
 * background read and blocks both recalculation and closing.
 */
#include "Reports/Report.h"

#include "Doc/Browsers/SelectPeriod.h"
#include "core/Clock.h"
#include "core/Messages.h"
#include "db/DataStoreProto.h"
#include "options/StoreOptions.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "reportgrid/view/DingerPrint.h"
#include "widgets/ErrorMessage.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

TfrmReport::TfrmReport(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmOnTaskBar(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    tlbarCommands = new QToolBar(bar);
    tlbarCommands->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    barLayout->addWidget(tlbarCommands, 1);
    actSave = addCommand(QStringLiteral("Сохранить"), QStringLiteral("Сохранение и закрытие документа"));
    actRecalculate = addCommand(QStringLiteral("Пересчитать"), QStringLiteral("Пересчитать таблицу."));
    actRecalculate->setShortcut(Qt::Key_F5);
    // With a window context, F5 recalculates from any widget inside this window.
    actRecalculate->setShortcutContext(Qt::WindowShortcut);
    actPrint = addCommand(QStringLiteral("Печать"), QStringLiteral("Печать ведомости"));
    actDelete = addCommand(QStringLiteral("Удалить"), QStringLiteral("Удалить документ"));
    actExport = addCommand(QStringLiteral("Экспорт"), QStringLiteral("Экспорт в электронную таблицу"));
    actDocument = addCommand(QStringLiteral("Документ"), QStringLiteral("Открыть документ"));
    auto* right = new QToolBar(bar);
    right->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    barLayout->addWidget(right);
    actHelp = right->addAction(QStringLiteral("Справка"));
    actWhatsThis = right->addAction(QStringLiteral("Что это?"));
    actClose = right->addAction(QStringLiteral("Закрыть"));
    actClose->setToolTip(QStringLiteral("Закрытие документа"));
    layout->addWidget(bar);

    dinScreen = new TfrmDingerF3_Intermediate(this);
    dinScreen->setObjectName(QStringLiteral("dinScreen"));
    layout->addWidget(dinScreen, 1);
    // A double click on the grid runs the same path as the Документ command.
    dinScreen->OnDblClick = [this] { OpenDocument(); };
    dinScreen->OnPopupMenu = [this](QMenu& menu) {
        // Only saved kinds get Пересчитать in the grid's context menu, matching the toolbar
        // command that OpenReport hides for the other kinds.
        if (!IsSaved())
            return;
        QAction* item = menu.addAction(QStringLiteral("Пересчитать"));
        item->setShortcut(Qt::Key_F5);
        connect(item, &QAction::triggered, this, &TfrmReport::Recalculate);
    };

    connect(actSave, &QAction::triggered, this, &TfrmReport::Save);
    connect(actRecalculate, &QAction::triggered, this, &TfrmReport::Recalculate);
    connect(actPrint, &QAction::triggered, this, &TfrmReport::Print);
    connect(actDelete, &QAction::triggered, this, &TfrmReport::Delete);
    connect(actExport, &QAction::triggered, this, &TfrmReport::Export);
    connect(actDocument, &QAction::triggered, this, &TfrmReport::OpenDocument);
    connect(actHelp, &QAction::triggered, this, &TfrmReport::Help);
    connect(actWhatsThis, &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });
    connect(actClose, &QAction::triggered, this, &QWidget::close);
}

TfrmReport::~TfrmReport() = default;

QAction* TfrmReport::addCommand(const QString& caption, const QString& hint)
{
    QAction* action = tlbarCommands->addAction(caption);
    action->setToolTip(hint);
    // Each toolbar button is named "btn" plus its caption, for example "btnПечать".
    if (auto* button = qobject_cast<QToolButton*>(tlbarCommands->widgetForAction(action)))
        button->setObjectName(QStringLiteral("btn") + caption);
    return action;
}

template <class F>
void TfrmReport::run(F&& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

bool TfrmReport::OpenReport(std::unique_ptr<TPaneInfoReport> info)
{
    try {
        // Save, Recalculate and Delete are visible only for kinds that are saved.
        for (QAction* action : {actSave, actRecalculate, actDelete})
            action->setVisible(IsSaved());
        // Only an Existing request for a saved kind loads stored text; any other request,
        // including Existing for an unsaved kind, starts a new report.
        if (info && info->mode == TDocInfo::Existing && IsSaved()) {
            const reports::SavedReport saved = reports::ReadSavedReport(m_dm, ReportKind(), info->key);
            m_key = saved.key;
            m_new = false;
            m_start = saved.start;
            m_end = saved.end;
            TDingerDataIntermediate& grid = dinScreen->data();
            grid.ClearCells();
            // Grid lines are turned off before the stored cells are loaded.
            grid.SetHorzLines(false);
            grid.SetVertLines(false);
            grid.LoadFromText(0, 0, saved.grid);
            AfterLoad();
            GridShown();
            showMaximized();
            dinScreen->drgrdDinger()->setFocus();
            return true;
        }
        const QDate today = Clock::today();
        // Saved kinds have their period proposed per kind; other kinds get the calendar month of
        // today, for example the 1st to the 30th in a 30-day month.
        const reports::ReportPeriod proposed = IsSaved()
            ? reports::ProposeReportPeriod(m_dm, ReportKind(), today)
            : reports::ReportPeriod{QDate(today.year(), today.month(), 1),
                                    QDate(today.year(), today.month(), today.daysInMonth())};
        QDate start = proposed.start;
        QDate end = proposed.end;
        // Cancelling the period returns false, and OpenComputedReport then deletes the window.
        if (!TfrmSelectPeriod::Execute(owner(), QStringLiteral("Период отчёта"), start, end))
            return false;
        m_start = start;
        m_end = end;
        m_new = true;
        if (!AskParameters())
            return false;
        // A new key is allocated only after the period and parameters are accepted, and before
        // Build runs.
        if (IsSaved())
            m_key = reports::NewReportKey(m_dm);
        showMaximized();
        // The window is shown maximized before Build and hidden again when Build returns false.
        if (!Build()) {
            hide();
            return false;
        }
        GridShown();
        dinScreen->drgrdDinger()->setFocus();
        return true;
    } catch (const std::exception& e) {
        // After a failure the window is hidden, so the error message goes to the owner.
        hide();
        ShowErrorMessage(owner(), e);
        return false;
    }
}

reports::ReportTitle TfrmReport::Title() const
{
    // The store price option is read again on every call.
    return {m_dm.StoreCaption, m_start, m_end, StoreOptions(m_dm).Store_Price()};
}

bool TfrmReport::ReadInBackground(const ReadWork& work)
{
    m_building = true;
    // The destructor of Done clears m_building on every way out, including an exception from
    // RunBackgroundRead.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_building};
    return RunBackgroundRead(this, m_dm.dbMain.params(), QStringLiteral("Построение отчёта..."), work);
}

void TfrmReport::WriteRow(reports::SavedReport& row)
{
    const TDingerDataIntermediate& grid = dinScreen->data();
    // The whole data range, from cell (0,0) to the last data column and row, is stored as text.
    row.grid = grid.SaveToText(0, 0, grid.DataColCount() - 1, grid.DataRowCount() - 1);
    row.start = m_start;
    row.end = m_end;
}

void TfrmReport::Save()
{
    run([this] {
        // BeforeSave runs before the grid is written. Clearing m_new lets closeEvent refresh the
        // journal with this key.
        BeforeSave();
        reports::SavedReport row;
        row.key = m_key;
        row.kind = ReportKind();
        WriteRow(row);
        reports::SaveReport(m_dm, row);
        m_new = false;
        close();
    });
}

void TfrmReport::Recalculate()
{
    // A recalculation requested while a build is still reading, such as F5, is ignored.
    if (m_building)
        return;
    run([this] {
        if (Build())
            GridShown();
    });
}

void TfrmReport::Print()
{
    run([this] {
        const TDingerDataIntermediate& grid = dinScreen->data();
        PrintGrid(m_dm, className(), this, *dinScreen, 0, 0, grid.DataColCount() - 1, grid.DataRowCount() - 1);
    });
}

void TfrmReport::Delete()
{
    run([this] {
        const int answer
            = Messages().question(this, QStringLiteral("Удаление"), QStringLiteral("Вы уверенны, что хотите удалить документ?"),
                                  MessageService::Yes | MessageService::No, MessageService::No);
        // Only a report already saved is removed from the database, yet the window closes whatever
        // the answer.
        if (answer == MessageService::Yes && !m_new)
            reports::DeleteReport(m_dm, ReportKind(), m_key);
        close();
    });
}

void TfrmReport::Export()
{
    run([this] {
        const TDingerDataIntermediate& grid = dinScreen->data();
        dinScreen->ExportToSpreadsheet(0, 0, grid.DataColCount() - 1, grid.DataRowCount() - 1, SheetName());
    });
}

void TfrmReport::OpenDocument()
{
    run([this] { OpenDocumentUnderCursor(); });
}

void TfrmReport::Help()
{
    if (TPaneHost* host = TPaneHost::main())
        host->showHelpFor(this, m_helpContext);
}

void TfrmReport::closeEvent(QCloseEvent* event)
{
    // A build under way is cancelled first; the window stays until it stopped.
    if (m_building) {
        event->ignore();
        return;
    }
    event->accept();
    // The journal of this class is refreshed with key 0 when the report was never saved.
    if (IsSaved())
        run([this] { RefreshJournalOf(className(), m_new ? 0 : m_key); });
    TfrmOnTaskBar::closeEvent(event);
}

void TfrmReport::keyPressEvent(QKeyEvent* event)
{
    // Esc with no modifier closes the window; every other key goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    TfrmOnTaskBar::keyPressEvent(event);
}
