/*
 * Builds the command bar that every document editor window shares, opens a document with any
 * failure shown, lists the document's history and guards closing. OpenWithin runs the subclass's
 * OpenDocument through RunCommand. When that fails, it marks the window as closing, calls
 * AbandonOpening, drops the request and schedules deletion. closeEvent asks CloseDocument only
 * while a request exists and closing has not begun, and sets m_closing once the window may go.
 * BuildCommandBar must run before AddCommand, since AddCommand adds to the toolbar that
 * BuildCommandBar creates.
 */
#include "Doc/Editor/EditorBase.h"

#include "Doc/Browsers/DBGridSelect.h"

#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "db/fb/Transaction.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

TfrmEditorBase::TfrmEditorBase(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmOnTaskBar(owner), m_dm(dm) { }

TfrmEditorBase::~TfrmEditorBase() = default;

// The left toolbar is created first so that the four AddCommand calls land in it. The right
// toolbar holds help, what's-this and close, and each of its buttons gets its help context through
// widgetForAction.
QWidget* TfrmEditorBase::BuildCommandBar(Qt::ToolButtonStyle style, bool whatsThis)
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("clbrCommands"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    tlbarCommands = new QToolBar(bar);
    tlbarCommands->setToolButtonStyle(style);
    barLayout->addWidget(tlbarCommands, 1);
    actCorrect = AddCommand(QStringLiteral("Коррекция"), QStringLiteral("Коррекция документа"), 5011);
    actSave = AddCommand(QStringLiteral("Сохранить"), QStringLiteral("Сохранение документа"), 5010);
    actDelete = AddCommand(QStringLiteral("Удалить"), QStringLiteral("Удалить документ"), 5012);
    actHistory = AddCommand(QStringLiteral("История"), QStringLiteral("Просмотр истории работы с документом"), 5013);

    tlbarRight = new QToolBar(bar);
    tlbarRight->setToolButtonStyle(style);
    barLayout->addWidget(tlbarRight);
    actHelp = tlbarRight->addAction(QStringLiteral("Справка"));
    SetHelpContext(tlbarRight->widgetForAction(actHelp), 1026);
    actWhatsThis = tlbarRight->addAction(QStringLiteral("Что это?"));
    // A hidden action still exists, so actWhatsThis is never null after this call, whatever
    // whatsThis was.
    actWhatsThis->setVisible(whatsThis);
    SetHelpContext(tlbarRight->widgetForAction(actWhatsThis), 1025);
    actClose = tlbarRight->addAction(QStringLiteral("Закрыть"));
    actClose->setToolTip(QStringLiteral("Закрытие документа"));
    SetHelpContext(tlbarRight->widgetForAction(actClose), 5014);

    connect(actHelp, &QAction::triggered, this, &TfrmEditorBase::Help);
    connect(actWhatsThis, &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });
    connect(actClose, &QAction::triggered, this, &TfrmEditorBase::CloseEditor);
    return bar;
}

// The button's object name is "btn" plus the caption, so "Сохранить" gives "btnСохранить". If the
// toolbar gives no QToolButton for the action, the name and help context are skipped, but the
// action is still returned.
QAction* TfrmEditorBase::AddCommand(const QString& caption, const QString& hint, int helpContext)
{
    QAction* action = tlbarCommands->addAction(caption);
    action->setToolTip(hint);
    if (auto* button = qobject_cast<QToolButton*>(tlbarCommands->widgetForAction(action))) {
        button->setObjectName(QStringLiteral("btn") + caption);
        SetHelpContext(button, helpContext);
    }
    return action;
}

bool TfrmEditorBase::OpenWithin(std::unique_ptr<TDocInfo> info)
{
    // info is moved only inside the lambda, so it stays valid until OpenDocument takes it.
    // TDocAbort yields false with no message; any other std::exception is shown first.
    if (RunCommand([this, &info] { OpenDocument(std::move(info)); }))
        return true;
    // Without a closing visit: the window never showed a document.
    m_closing = true;
    AbandonOpening();
    // With the request dropped, documentKey reads 0 and closeEvent no longer asks CloseDocument.
    m_request.reset();
    // Destruction is deferred to the event loop, so the caller can still touch the object after
    // false is returned.
    deleteLater();
    return false;
}

void TfrmEditorBase::ShowHistoryList(const QList<TGridColumn>& columns, const std::function<void(Query&)>& formatFields)
{
    // If preparing the query throws, the dialog is deleted and the exception is rethrown, so
    // ShowSelect is reached only with an open query.
    auto* dialog = new TfrmDBGridSelect(m_dm, this);
    dialog->setWindowTitle(QStringLiteral("История работы с документом"));
    dialog->CloseAfterChoice = true;
    try {
        Query& q = *dialog->qrySelect;
        q.sql = QStringList{QStringLiteral("SELECT H.*, U.LNAM"), QStringLiteral("FROM HISTORY H, USERS_LIST U"),
                            QStringLiteral("WHERE U.PRKEY=H.LUSER"), QStringLiteral("and H.LDOC=:LDOC"),
                            QStringLiteral("ORDER BY H.DAT DESCENDING")};
        // The history is filtered by documentKey, which is 0 when the window has no request.
        q.setParam(QStringLiteral("LDOC"), documentKey());
        SetGridColumns(dialog->dbgrdSelect, columns);
        // The transaction is started before the query opens, and formatFields runs on the open
        // query so it can reach its fields.
        dialog->tractSelect->startIfNeeded();
        q.open();
        if (formatFields)
            formatFields(q);
    } catch (...) {
        delete dialog;
        throw;
    }
    dialog->ShowSelect({}, {});
}

void TfrmEditorBase::Help()
{
    // The help window belongs to the main window, which opens it at the context.
    if (TPaneHost* host = TPaneHost::main())
        host->showHelpFor(this, m_helpContext);
}

void TfrmEditorBase::CloseEditor()
{
    close();
}

void TfrmEditorBase::closeEvent(QCloseEvent* event)
{
    // Short-circuit order: a window already closing, or one without a request, skips CloseDocument
    // entirely. Only a false from CloseDocument ignores the event.
    if (!m_closing && m_request && !CloseDocument()) {
        event->ignore();
        return;
    }
    // Once this flag is set, a later close event passes straight through without asking again.
    m_closing = true;
    event->accept();
    TfrmOnTaskBar::closeEvent(event);
}
