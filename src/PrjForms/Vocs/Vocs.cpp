/*
 * Runs a catalog as two pages in one stacked widget: a browse page with a grid over qrySelect, a
 * filter field and picker buttons, and an edit page of bound line edits. Add, Open, Correct,
 * EditOk, EditCancel and Delete switch between the pages and call SetMode to show the matching
 * buttons. All data work goes through qrySelect and its transaction. RefreshList rebuilds the
 * statement through the descendants' hooks and returns to the row that was current. PickRecord
 * turns the pane into a dialog and waits in VocsModal::Run, whose runner tests can replace.
 */
#include "Vocs/Vocs.h"

#include "core/Messages.h"
#include "core/TypedText.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Dataset.h"
#include "db/Query.h"
#include "db/fb/Transaction.h"
#include "db/fb/FbError.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"
#include "widgets/FormKeys.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A function-local static, so the runner exists on first use; while it is empty, Run uses its own
// event loop.
VocsModal::Runner& runnerSlot()
{
    static VocsModal::Runner runner;
    return runner;
}

// Quits the loop when the watched window is hidden or destroyed.
class HideWatcher : public QObject {
public:
    // The filter stays installed for the watcher's lifetime; Qt removes an event filter
    // automatically when the filter object is destroyed.
    HideWatcher(QWidget& window, QEventLoop& loop) : m_loop(loop) { window.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returns false so the Hide event still reaches the window itself.
        if (event->type() == QEvent::Hide)
            m_loop.quit();
        return false;
    }

private:
    QEventLoop& m_loop;
};

// A delete that the catalog's command did not start.
class DeleteRefused : public std::exception {
public:
    const char* what() const noexcept override { return "delete refused"; }
};

} // namespace

void VocsModal::SetRunner(Runner runner)
{
    runnerSlot() = std::move(runner);
}

void VocsModal::Run(QWidget& window)
{
    window.setWindowModality(Qt::ApplicationModal);
    // With a runner installed, no event loop runs here: the runner works the window synchronously,
    // and the window is hidden after it returns.
    if (runnerSlot()) {
        window.show();
        runnerSlot()(window);
        window.hide();
        return;
    }
    // The loop quits on either hide or destruction. The QPointer lets the final hide be skipped
    // when the window was destroyed while the loop ran.
    QEventLoop loop;
    QPointer<QWidget> guard(&window);
    QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
    HideWatcher watcher(window, loop);
    window.show();
    // If showing did not make the window visible, no Hide would ever come to quit the loop, so the
    // loop is not entered.
    if (window.isVisible())
        loop.exec();
    if (guard)
        guard->hide();
}

// "?Bolt" is hidden; "Bolt" and an empty name are not.
bool IsHiddenName(const QString& name)
{
    return name.startsWith(QLatin1Char('?'));
}

// The query is created before buildUi because the grid is given it there. beforeDelete throws
// DeleteRefused unless Delete has set m_deleting, so a deletion started any other way is refused.
// afterOpen calls the ListOpened hook on every opening.
TfrmVocs::TfrmVocs(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmPane(owner), m_dm(dm)
{
    qrySelect = new Query(dm.dbMain, this);
    qrySelect->beforeDelete = [this](Query&) {
        if (!m_deleting)
            throw DeleteRefused();
    };
    qrySelect->afterOpen = [this](Query&) { ListOpened(); };
    buildUi();
}

TfrmVocs::~TfrmVocs()
{
    // Only an active transaction is finished: a pending edit is dropped, the list closed and the
    // transaction committed. Every exception is swallowed because a destructor must not throw.
    if (qrySelect->transaction().isActive()) {
        try {
            if (qrySelect->isEditing())
                qrySelect->cancel();
            qrySelect->close();
            qrySelect->transaction().commit();
        } catch (...) {
        }
    }
}

void TfrmVocs::buildUi()
{
    actAdd = new QAction(QStringLiteral("Новый"), this);
    actAdd->setObjectName(QStringLiteral("btnAdd"));
    actOpen = new QAction(QStringLiteral("Открыть"), this);
    actOpen->setObjectName(QStringLiteral("btnOpen"));
    actEdit = new QAction(QStringLiteral("Коррекция"), this);
    actEdit->setObjectName(QStringLiteral("btnEdit"));
    actDelete = new QAction(QStringLiteral("Удалить"), this);
    actDelete->setObjectName(QStringLiteral("btnDelete"));
    actShowHide = new QAction(QStringLiteral("Скрытые"), this);
    actShowHide->setObjectName(QStringLiteral("btnShowHide"));
    actShowHide->setCheckable(true);
    actHide = new QAction(QStringLiteral("Скрыть"), this);
    actHide->setObjectName(QStringLiteral("btnHide"));
    actHide->setCheckable(true);

    btnAdd = addBrowserButton(actAdd);
    btnOpen = addBrowserButton(actOpen);
    btnEdit = addBrowserButton(actEdit);
    btnDelete = addBrowserButton(actDelete);
    btnShowHide = addBrowserButton(actShowHide);
    btnHide = addBrowserButton(actHide);

    connect(actAdd, &QAction::triggered, this, [this] { Add(); });
    connect(actOpen, &QAction::triggered, this, [this] { Open(); });
    connect(actEdit, &QAction::triggered, this, [this] { Correct(); });
    connect(actDelete, &QAction::triggered, this, [this] { Delete(); });
    // actShowHide listens to toggled, so a programmatic setChecked also runs SetShowHidden;
    // SetShowHidden relies on this. actHide listens to triggered, which setChecked does not emit.
    connect(actShowHide, &QAction::toggled, this, [this](bool on) { SetShowHidden(on); });
    connect(actHide, &QAction::triggered, this, [this](bool on) { ToggleHide(on); });

    auto* paneLayout = new QVBoxLayout(pnlPane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    pgctrlVocs = new QStackedWidget(pnlPane);
    paneLayout->addWidget(pgctrlVocs);

    // Browse page.
    tbshtBrowse = new QWidget;
    tbshtBrowse->setObjectName(QStringLiteral("tbshtBrowse"));
    auto* browseLayout = new QVBoxLayout(tbshtBrowse);
    browseLayout->setContentsMargins(0, 0, 0, 0);
    // The OK/Cancel strip is hidden in page mode by showStep and shown by PickRecord.
    pnlPicker = new QWidget(tbshtBrowse);
    auto* pickerLayout = new QHBoxLayout(pnlPicker);
    btnOk = new QPushButton(QStringLiteral("    OK    "), pnlPicker);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), pnlPicker);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    pickerLayout->addWidget(btnOk);
    pickerLayout->addWidget(btnCancel);
    pickerLayout->addStretch();
    browseLayout->addWidget(pnlPicker);
    // What the picker is asked to choose for; shown only when a caller says so.
    lblPickCaption = new QLabel(tbshtBrowse);
    lblPickCaption->setObjectName(QStringLiteral("lblPickCaption"));
    lblPickCaption->setWordWrap(true);
    lblPickCaption->setMargin(4);
    QFont captionFont = lblPickCaption->font();
    captionFont.setBold(true);
    lblPickCaption->setFont(captionFont);
    lblPickCaption->hide();
    browseLayout->addWidget(lblPickCaption);

    dbgrdBrowse = new TDBGrid(tbshtBrowse);
    dbgrdBrowse->setObjectName(QStringLiteral("dbgrdBrowse"));
    dbgrdBrowse->setRowSelect(true);
    dbgrdBrowse->setQuery(qrySelect);
    dbgrdBrowse->installEventFilter(this);
    browseLayout->addWidget(dbgrdBrowse, 1);

    auto* filterPanel = new QWidget(tbshtBrowse);
    auto* filterLayout = new QHBoxLayout(filterPanel);
    filterLayout->addWidget(new QLabel(QStringLiteral("Фильтр (Ctrl+F):"), filterPanel));
    edtFilter = new QLineEdit(filterPanel);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->installEventFilter(this);
    filterLayout->addWidget(edtFilter, 1);
    btnFilter = new QPushButton(QStringLiteral("Отфильтровать"), filterPanel);
    // The button takes no focus, so clicking it does not move focus away from the filter field;
    // its handler then moves focus to the grid, and that FocusOut refreshes the list.
    btnFilter->setFocusPolicy(Qt::NoFocus);
    btnFilter->hide();
    filterLayout->addWidget(btnFilter);
    browseLayout->addWidget(filterPanel);
    connect(btnFilter, &QPushButton::clicked, this, [this] { dbgrdBrowse->setFocus(); });
    connect(edtFilter, &QLineEdit::returnPressed, this, [this] { dbgrdBrowse->setFocus(); });

    pmnBrowse = new QMenu(this);
    auto* menuAdd = pmnBrowse->addAction(QStringLiteral("Новый"));
    menuAdd->setShortcut(QKeySequence(Qt::Key_Insert));
    menuAdd->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Does nothing while actAdd is hidden, as SetMode hides it outside browse mode and while
    // hidden rows are shown.
    connect(menuAdd, &QAction::triggered, this, [this] {
        if (actAdd->isVisible())
            Add();
    });
    pmnBrowse->addSeparator();
    auto* menuFilter = pmnBrowse->addAction(QStringLiteral("Фильтр..."));
    menuFilter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    menuFilter->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(menuFilter, &QAction::triggered, this, [this] { edtFilter->setFocus(); });
    // Added to the browse page, so Insert and Ctrl+F work while the focus is anywhere inside that
    // page, not only while the menu is open.
    tbshtBrowse->addAction(menuAdd);
    tbshtBrowse->addAction(menuFilter);
    dbgrdBrowse->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgrdBrowse, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmnBrowse->popup(dbgrdBrowse->viewport()->mapToGlobal(pos)); });

    // Hiding the window ends VocsModal::Run; m_pickOk tells PickRecord which button closed it.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        m_pickOk = true;
        hide();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        m_pickOk = false;
        hide();
    });

    // Edit page.
    tbshtEdit = new QWidget;
    tbshtEdit->setObjectName(QStringLiteral("tbshtEdit"));
    auto* editLayout = new QVBoxLayout(tbshtEdit);
    lblCurrOperation = new QLabel(tbshtEdit);
    lblCurrOperation->setObjectName(QStringLiteral("lblCurrOperation"));
    lblCurrOperation->setAutoFillBackground(true);
    QFont headingFont = lblCurrOperation->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    lblCurrOperation->setFont(headingFont);
    QPalette headingPalette = lblCurrOperation->palette();
    headingPalette.setColor(QPalette::Window, QColor(0xe8, 0xf0, 0xff));
    lblCurrOperation->setPalette(headingPalette);
    editLayout->addWidget(lblCurrOperation);
    editLayout->addWidget(new QLabel(QStringLiteral("   * Обязательные для заполнения поля"), tbshtEdit));
    scrbxEdit = new QScrollArea(tbshtEdit);
    scrbxEdit->setObjectName(QStringLiteral("scrbxEdit"));
    scrbxEdit->setWidgetResizable(true);
    pnlFields = new QWidget;
    fieldsLayout = new QFormLayout(pnlFields);
    scrbxEdit->setWidget(pnlFields);
    editLayout->addWidget(scrbxEdit, 1);
    auto* editButtons = new QHBoxLayout;
    btnEditOK = new QPushButton(QStringLiteral("OK"), tbshtEdit);
    btnEditOK->setObjectName(QStringLiteral("btnEditOK"));
    btnEditCancel = new QPushButton(QStringLiteral("Отмена"), tbshtEdit);
    btnEditCancel->setObjectName(QStringLiteral("btnEditCancel"));
    editButtons->addStretch();
    editButtons->addWidget(btnEditOK);
    editButtons->addWidget(btnEditCancel);
    editLayout->addLayout(editButtons);
    // The page keeps Tab among its fields; Enter moves on, Escape cancels.
    new TFormKeys(tbshtEdit, btnEditOK, btnEditCancel);
    connect(btnEditOK, &QPushButton::clicked, this, [this] { EditOk(); });
    connect(btnEditCancel, &QPushButton::clicked, this, [this] { EditCancel(); });

    // The browse page is index 0 and the edit page index 1; the browse page is current at start.
    pgctrlVocs->addWidget(tbshtBrowse);
    pgctrlVocs->addWidget(tbshtEdit);
    pgctrlVocs->setCurrentWidget(tbshtBrowse);
}

bool TfrmVocs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtFilter) {
        if (event->type() == QEvent::FocusIn)
            btnFilter->show();
        else if (event->type() == QEvent::FocusOut) {
            // On leaving the filter field, the text is checked and the list is refreshed even when
            // the text is refused. RefreshList itself only takes accepted text, so a refused
            // filter leaves the list on its last one.
            btnFilter->hide();
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            const QString refusal = TypedTextRefusal(edtFilter->text(), FilterLength());
            // The text typed stays in the field to be corrected; the list keeps its
            // last filter. Another window taking the focus only passes by.
            if (!refusal.isEmpty() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                ShowErrorMessage(this, UserError(refusal));
            try {
                RefreshList();
            } catch (const std::exception& e) {
                ShowErrorMessage(this, e);
            }
        }
    } else if (watched == dbgrdBrowse) {
        // Escape in the grid acts as Cancel only while picking; the event is consumed so it goes
        // no further.
        if (event->type() == QEvent::KeyPress && m_picker) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                btnCancel->click();
                return true;
            }
        }
    }
    return TfrmPane::eventFilter(watched, event);
}

bool TfrmVocs::showHidden() const
{
    return actShowHide->isChecked();
}

bool TfrmVocs::onEditPage() const
{
    return pgctrlVocs->currentWidget() == tbshtEdit;
}

int TfrmVocs::currentKey() const
{
    // A negative recNo means there is no current row, so an empty or closed list gives 0.
    if (!qrySelect->isOpen() || qrySelect->recNo() < 0)
        return 0;
    return int(qrySelect->field(QStringLiteral("PRKEY")).asInteger());
}

void TfrmVocs::SetSelectParams()
{
    // Statements that keep this default must declare a MASK parameter.
    qrySelect->setParam(QStringLiteral("MASK"), m_filter);
}

QList<TGridColumn> TfrmVocs::GridColumns() const
{
    return {};
}

// browse, view and edit select the button set. For example, Open passes (false, true, false): Edit
// and Delete are shown, Hide too if the catalog hides by name, and the fields stay disabled. Add
// is hidden while hidden rows are listed, and the show-hidden toggle is hidden in a picker. In
// edit mode the first added field control gets the focus.
void TfrmVocs::SetMode(bool browse, bool view, bool edit)
{
    actOpen->setVisible(browse);
    actAdd->setVisible(browse && !showHidden());
    actShowHide->setVisible(browse && !m_picker);
    actEdit->setVisible(view);
    actDelete->setVisible(view);
    actHide->setVisible(view && m_hideByName);
    m_inEditMode = edit;
    for (QWidget* control : std::as_const(m_fieldControls))
        control->setEnabled(edit);
    if (edit && !m_fieldControls.isEmpty())
        m_fieldControls.first()->setFocus();
    emit modeChanged();
}

void TfrmVocs::prepareShow()
{
    pgctrlVocs->setCurrentWidget(tbshtBrowse);
}

void TfrmVocs::showStep()
{
    // Page mode: the picker strip is hidden and m_page is set before the first list is read.
    prepareShow();
    pnlPicker->hide();
    TfrmPane::showStep();
    m_page = true;
    SetMode(true, false, false);
    RefreshList();
    dbgrdBrowse->setFocus();
}

void TfrmVocs::SetPickCaption(const QString& text)
{
    lblPickCaption->setText(text);
    lblPickCaption->setVisible(!text.isEmpty());
}

bool TfrmVocs::PickRecord(int& key)
{
    m_picker = true;
    m_pickOk = false;
    // Re-parenting with Window|Dialog flags makes the pane a top-level dialog under the same
    // parent. The tool bar is hidden so only OK and Cancel remain.
    setParent(parentWidget(), Qt::Window | Qt::Dialog);
    prepareShow();
    pnlPicker->show();
    tlbarBrowserMenu->hide();
    SetMode(true, false, false);
    // Activating a grid row clicks OK; the connection is removed after the modal run so page mode
    // is not affected by it.
    auto connection = connect(dbgrdBrowse, &TDBGrid::activated, btnOk, &QPushButton::click);
    RefreshList();
    setWindowState(windowState() | Qt::WindowMaximized);
    dbgrdBrowse->setFocus();
    VocsModal::Run(*this);
    disconnect(connection);
    // A pending edit is dropped before the key is read from the current browse row. m_pickOk stays
    // false unless OK was clicked.
    if (qrySelect->isEditing())
        qrySelect->cancel();
    key = currentKey();
    return m_pickOk;
}

void TfrmVocs::RefreshList()
{
    // The list is never reopened while a row is being edited, because closing it would lose the
    // edit.
    if (qrySelect->isEditing())
        return;
    QVariant first, second;
    // Remembers the key of the current row and of the row after it, fetching one more row when
    // that one is not fetched yet. After reopening, the first key is located, else the second,
    // else the first row. Example: row 5 with key 42 was deleted and row 6 had key 43, so the list
    // lands on 43.
    if (qrySelect->isOpen() && qrySelect->recNo() >= 0) {
        const int row = qrySelect->recNo();
        const int keyIndex = qrySelect->field(QStringLiteral("PRKEY")).index();
        first = qrySelect->rowValue(row, keyIndex);
        if (row + 1 >= qrySelect->rowCount() && !qrySelect->allFetched())
            qrySelect->fetchMore(1);
        if (row + 1 < qrySelect->rowCount())
            second = qrySelect->rowValue(row + 1, keyIndex);
    }
    if (TypedTextRefusal(edtFilter->text(), FilterLength()).isEmpty())
        m_filter = edtFilter->text();
    // The statement is cleared before BuildSelectSQL, so descendants write into an empty
    // statement.
    qrySelect->close();
    qrySelect->sql.clear();
    BuildSelectSQL();
    SetSelectParams();
    qrySelect->transaction().startIfNeeded();
    qrySelect->open();
    // Columns are set on the first opening only; the flag is set even when a descendant gives no
    // columns, so GridColumns is not asked again.
    if (!m_columnsSet) {
        const QList<TGridColumn> columns = GridColumns();
        if (!columns.isEmpty()) {
            SetGridColumns(dbgrdBrowse, columns);
            FitColumnsToTitles(dbgrdBrowse);
        }
        m_columnsSet = true;
    }
    const QString key = QStringLiteral("PRKEY");
    if (first.isValid() && !qrySelect->locate(key, first)) {
        if (!second.isValid() || !qrySelect->locate(key, second))
            qrySelect->first();
    }
}

void TfrmVocs::BindEdit(QLineEdit* edit, const QString& fieldName)
{
    m_bound.append({edit, fieldName});
    AddFieldControl(edit);
}

// A control is never added twice. Its enabled state follows the current mode, so controls added
// later match the page.
void TfrmVocs::AddFieldControl(QWidget* control)
{
    if (!m_fieldControls.contains(control))
        m_fieldControls.append(control);
    control->setEnabled(m_inEditMode);
}

void TfrmVocs::AddField(const QString& caption, QWidget* control)
{
    fieldsLayout->addRow(caption, control);
}

void TfrmVocs::loadBoundFields()
{
    for (const Bound& b : std::as_const(m_bound))
        b.edit->setText(qrySelect->field(b.field).asString());
}

void TfrmVocs::storeBoundFields()
{
    // A field is written only when its text differs from the edit's text, so unchanged fields are
    // not set.
    for (const Bound& b : std::as_const(m_bound)) {
        Field& f = qrySelect->field(b.field);
        if (f.asString() != b.edit->text())
            f.setValue(b.edit->text());
    }
}

void TfrmVocs::UpdateHideButton()
{
    if (!m_hideByName || !qrySelect->isOpen() || qrySelect->recNo() < 0)
        return;
    const bool hidden = IsHiddenName(qrySelect->field(m_nameField).asString());
    // m_settingHide makes ToggleHide ignore anything that arrives while the toggle is being set
    // here.
    m_settingHide = true;
    actHide->setChecked(hidden);
    actHide->setText(hidden ? QStringLiteral("Восстановить") : QStringLiteral("Скрыть"));
    m_settingHide = false;
}

void TfrmVocs::Add()
{
    // Order matters: the key is set before NewRecord so that hook sees it, and the edits are
    // loaded from the row's defaults before PrepareRecord runs. On any failure the insert is
    // cancelled and the browse page returns.
    if (onEditPage())
        return;
    try {
        qrySelect->transaction().startIfNeeded();
        pgctrlVocs->setCurrentWidget(tbshtEdit);
        qrySelect->insert();
        qrySelect->field(QStringLiteral("PRKEY")).setValue(m_dm.NextKey(m_tableName));
        NewRecord();
        loadBoundFields();
        PrepareRecord();
        SetMode(false, false, true);
        lblCurrOperation->setText(QStringLiteral("Добавление"));
        btnEditOK->setText(QStringLiteral("Добавить"));
        // A row being added has no name to hide yet.
        actHide->setVisible(false);
    } catch (const std::exception& e) {
        if (qrySelect->isEditing())
            qrySelect->cancel();
        pgctrlVocs->setCurrentWidget(tbshtBrowse);
        SetMode(true, false, false);
        ShowErrorMessage(this, e);
    }
}

void TfrmVocs::Open()
{
    if (onEditPage() || !qrySelect->isOpen() || qrySelect->isEmpty())
        return;
    try {
        // The row is put into editing at once, even for viewing; the fields stay disabled until
        // Correct. If edit throws, the browse page stays.
        qrySelect->edit();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
        return;
    }
    lblCurrOperation->setText(QStringLiteral(" Просмотр"));
    btnEditOK->setText(QStringLiteral("OK"));
    pgctrlVocs->setCurrentWidget(tbshtEdit);
    loadBoundFields();
    PrepareRecord();
    SetMode(false, true, false);
    UpdateHideButton();
}

void TfrmVocs::Correct()
{
    // Only enables the fields, since the row has been in editing since Open.
    if (!onEditPage())
        return;
    lblCurrOperation->setText(QStringLiteral(" Коррекция"));
    SetMode(false, false, true);
}

void TfrmVocs::EditOk()
{
    if (!onEditPage())
        return;
    try {
        EnsureDatasetEditing(*qrySelect);
        // The typed values are stored before BeforePost so the hook checks them. A false return or
        // a failed save keeps the edit page open with the row still in editing.
        storeBoundFields();
        if (!BeforePost())
            return;
        PostAndCommit(*qrySelect);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
        return;
    }
    AfterEditDone();
    RefreshList();
    pgctrlVocs->setCurrentWidget(tbshtBrowse);
    SetMode(true, false, false);
    dbgrdBrowse->setFocus();
}

void TfrmVocs::EditCancel()
{
    if (qrySelect->isEditing())
        qrySelect->cancel();
    AfterEditDone();
    pgctrlVocs->setCurrentWidget(tbshtBrowse);
    SetMode(true, false, false);
    dbgrdBrowse->setFocus();
}

void TfrmVocs::Delete()
{
    // Works only on a row opened on the edit page. The pending edit is cancelled whatever the
    // answer is.
    if (!onEditPage() || !qrySelect->isOpen() || qrySelect->isEmpty())
        return;
    const int answer
        = Messages().question(this, QStringLiteral("Удаление"), QStringLiteral("Вы уверенны, что хотите удалить запись?"),
                              MessageService::Yes | MessageService::No, MessageService::No);
    if (qrySelect->isEditing())
        qrySelect->cancel();
    if (answer == MessageService::Yes) {
        // m_deleting lets the beforeDelete hook pass for this deletion only. It is cleared after
        // success or a shown error, and the refresh then lands on the following row.
        m_deleting = true;
        try {
            // A refused deletion leaves nothing behind: the guard rolls back.
            fb::TransactionGuard work(qrySelect->transaction(), fb::TransactionGuard::Mode::Retaining);
            qrySelect->deleteRow();
            qrySelect->post();
            qrySelect->applyUpdates();
            work.commit();
            qrySelect->commitUpdates();
        } catch (const std::exception& e) {
            ShowErrorMessage(this, e);
        }
        m_deleting = false;
        RefreshList();
    }
    AfterEditDone();
    pgctrlVocs->setCurrentWidget(tbshtBrowse);
    SetMode(true, false, false);
}

void TfrmVocs::SetShowHidden(bool on)
{
    // Called with a state that differs from the check, it only sets the check; toggled calls it
    // again with the matching state. Example: SetShowHidden(true) while unchecked leads to
    // setChecked(true), then toggled(true), then SetShowHidden(true), which refreshes.
    if (actShowHide->isChecked() != on) {
        actShowHide->setChecked(on); // comes back through toggled
        return;
    }
    // On the edit page the check changes but the list waits. Before the first showing, no query is
    // run unless the list is already open.
    if (onEditPage())
        return;
    if (isVisible() || qrySelect->isOpen())
        RefreshList();
    SetMode(true, false, false);
}

void TfrmVocs::ToggleHide(bool pressed)
{
    // Works only on the edit page, and ignores changes made by UpdateHideButton.
    if (m_settingHide || !onEditPage())
        return;
    try {
        EnsureDatasetEditing(*qrySelect);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
        return;
    }
    // Only the edit bound to the name field changes. Example: "Bolt" pressed gives "?Bolt",
    // "?Bolt" released gives "Bolt", and an already marked name stays as it is. The row is then
    // saved through EditOk.
    for (const Bound& b : std::as_const(m_bound)) {
        if (b.field != m_nameField)
            continue;
        QString name = b.edit->text();
        if (pressed && !IsHiddenName(name))
            name.prepend(QLatin1Char('?'));
        else if (!pressed && IsHiddenName(name))
            name.remove(0, 1);
        b.edit->setText(name);
    }
    EditOk();
}
