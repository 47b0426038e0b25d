/*
 * Adds to the lines editor what goods documents with a partner share: header groups for the
 * payment date, the paid sum and a comment; the "Добавить" menu with its grid keys; an "Импорт"
 * menu over three exchange buffers; a partner check at saving; and a payment probe before
 * deletion. Kinds call the protected builders (AddPaymentAndCommentGroups, AddGoodsMenu and
 * AddImportMenu) and connect the menu items themselves. Correct then enables the "Добавить" items
 * from the store options. The comment is kept as the COMMENT entry of the header's ETC field:
 * ShowHeader reads it into the edit, and EnsureEditing writes it back.
 */
#include "Doc/Editor/DocOperDetailGoods.h"

#include "Doc/Editor/DetailDETAIL.h"
#include "core/ErrorText.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Transaction.h"
#include "print/forms/Report.h"
#include "print/forms/SelectPrintType.h"
#include "options/StoreOptions.h"
#include "trade/Documents.h"
#include "trade/TradeError.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"
#include "widgets/SharedDialogs.h"
#include "widgets/WidgetHelpers.h"

#include <QAction>
#include <QDebug>
#include <QHash>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

TfrmDocOperDetailGoods::TfrmDocOperDetailGoods(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocOperDetail(dm, owner)
{
    // The grid's keys pass through eventFilter, which turns Ctrl+Ins and Shift+Ins into the
    // "Добавить" items.
    frmDetailMain->dbgrdDetail->installEventFilter(this);
}

TfrmDocOperDetailGoods::~TfrmDocOperDetailGoods() = default;

QLineEdit* TfrmDocOperDetailGoods::AddHeaderGroup(const QString& caption, QGroupBox*& group, const QString& objectName)
{
    group = new QGroupBox(caption, pnlDocHeader);
    auto* inner = new QHBoxLayout(group);
    auto* edit = new QLineEdit(group);
    edit->setObjectName(objectName);
    inner->addWidget(edit);
    headerLayout->addWidget(group);
    return edit;
}

void TfrmDocOperDetailGoods::AddPaymentAndCommentGroups()
{
    edtDat3 = AddHeaderGroup(QStringLiteral("Дата оплаты"), grpDat3, QStringLiteral("edtDat3"));
    BindHeaderEdit(edtDat3, QStringLiteral("DAT3"), true);
    // Both payment groups are disabled, so their values are only shown.
    grpDat3->setEnabled(false);
    edtSum1 = AddHeaderGroup(QStringLiteral("Сумма проплаты"), grpSum1, QStringLiteral("edtSum1"));
    BindHeaderEdit(edtSum1, QStringLiteral("SUM1"));
    grpSum1->setEnabled(false);
    edtComment = AddHeaderGroup(QStringLiteral("Комментарий"), grpComment, QStringLiteral("edtComment"));
}

void TfrmDocOperDetailGoods::GoToLastLine()
{
    Query& q = *frmDetailMain->qryDetail;
    // The move to the last line is skipped while a line is being edited or when there are no
    // lines; the grid gets the focus in every case.
    if (q.isOpen() && !q.isEditing() && !q.isEmpty())
        RunCommand([&q] { q.last(); });
    frmDetailMain->dbgrdDetail->setFocus();
}

void TfrmDocOperDetailGoods::AddGoodsMenu()
{
    actAdd = AddCommand(QStringLiteral("Добавить"), QStringLiteral("Добавить товар в документ"), 0);
    ppmnTvrAdd = new QMenu(this);
    mnitAddByName = ppmnTvrAdd->addAction(QStringLiteral("Добавить товар по фильтру наименования товара"));
    mnitAddByName->setShortcut(QKeySequence(Qt::Key_Insert));
    mnitAddByCode = ppmnTvrAdd->addAction(QStringLiteral("Добавить товар по фильтру кода товара"));
    mnitAddByCode->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    mnitAddFromGroup = ppmnTvrAdd->addAction(QStringLiteral("Добавить товар с группы"));
    mnitAddFromGroup->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    // WidgetShortcut limits each shortcut to the menu itself. Every item starts disabled until
    // EnableAddCommands runs.
    for (QAction* item : ppmnTvrAdd->actions()) {
        item->setShortcutContext(Qt::WidgetShortcut);
        item->setEnabled(false);
    }
    actAdd->setVisible(false);
    connect(actAdd, &QAction::triggered, this, [this] { PopupUnder(ppmnTvrAdd, tlbarCommands->widgetForAction(actAdd)); });

    frmDetailMain->ppmnDetail->addSeparator();
    mnitGridAddByCode = frmDetailMain->ppmnDetail->addAction(mnitAddByCode->text());
    mnitGridAddByCode->setVisible(false);
    mnitGridAddFromGroup = frmDetailMain->ppmnDetail->addAction(mnitAddFromGroup->text());
    mnitGridAddFromGroup->setVisible(false);
    // The hidden grid items only forward to the main items, so a disabled main item does nothing.
    connect(mnitGridAddByCode, &QAction::triggered, mnitAddByCode, &QAction::trigger);
    connect(mnitGridAddFromGroup, &QAction::triggered, mnitAddFromGroup, &QAction::trigger);
}

void TfrmDocOperDetailGoods::AddImportMenu(int helpContext, trade::ExchangeKind kind,
                                           trade::ReceivedLinePricing (*pricing)(TdtmdlDataStoreProto& dm),
                                           std::function<void()> fromFile)
{
    actImport = AddCommand(QStringLiteral("Импорт"), QString(), helpContext);
    ppmnImport = new QMenu(this);
    mnitImportSpreadsheet
        = ppmnImport->addAction(QStringLiteral("Импортировать из файла Microsoft Excel или OpenOffice.org Calc"));
    mnitImportLocal = ppmnImport->addAction(QStringLiteral("Импортировать из локального буфера обмена"));
    mnitImportFtp = ppmnImport->addAction(QStringLiteral("Импортировать из FTP буфера обмена"));
    mnitImportFlash = ppmnImport->addAction(QStringLiteral("Импортировать из буфера обмена на USB-флеш-накопителе"));
    // Each exchange item carries its transport number: 0 for the local folder, 1 for FTP, 2 for
    // the USB drive. pricing is called at click time, so the store's settings at that moment price
    // the lines.
    const QList<std::pair<QAction*, int>> buffers{{mnitImportLocal, 0}, {mnitImportFtp, 1}, {mnitImportFlash, 2}};
    for (const auto& [item, transport] : buffers)
        connect(item, &QAction::triggered, this, [this, kind, pricing, transport] {
            RunCommand([this, kind, pricing, transport] { ImportFromExchange(kind, transport, pricing(dataModule())); });
        });
    connect(actImport, &QAction::triggered, this, [this] { PopupUnder(ppmnImport, tlbarCommands->widgetForAction(actImport)); });
    // fromFile is moved into the lambda and runs through RunCommand on each click.
    connect(mnitImportSpreadsheet, &QAction::triggered, this, [this, fromFile = std::move(fromFile)] { RunCommand(fromFile); });
}

void TfrmDocOperDetailGoods::InitEditor()
{
    TfrmDocOperDetail::InitEditor();
    // The store price kind is read once, when the editor is initialised.
    m_storePrice = StoreOptions(dataModule()).Store_Price();
}

void TfrmDocOperDetailGoods::EnableAddCommands()
{
    // Kinds that never called AddGoodsMenu have no actAdd, and nothing is enabled for them.
    if (!actAdd)
        return;
    const StoreOptions options = StoreOptions::Snapshot(dataModule());
    mnitAddByName->setEnabled(true);
    // Adding by code needs "Use_Barcodes" and adding from a group needs groups switched on; adding
    // by name is always enabled.
    mnitAddByCode->setEnabled(options.Use_Barcodes());
    mnitAddFromGroup->setEnabled(options.GroupsEnabled());
    actAdd->setEnabled(true);
    actAdd->setVisible(true);
}

void TfrmDocOperDetailGoods::Correct()
{
    TfrmDocOperDetail::Correct();
    EnableAddCommands();
}

void TfrmDocOperDetailGoods::ShowHeader()
{
    TfrmDocOperDetail::ShowHeader();
    // Kinds without the comment group have no edtComment, and the comment is not read.
    if (!edtComment)
        return;
    // An empty header gives an empty ETC and therefore an empty comment.
    const QString etc = qryDoc->isEmpty() ? QString() : qryDoc->field(QStringLiteral("ETC")).asString();
    edtComment->setText(ReadListValue(etc, QStringLiteral("COMMENT")));
}

void TfrmDocOperDetailGoods::EnsureEditing()
{
    TfrmDocOperDetail::EnsureEditing();
    if (!edtComment)
        return;
    Field& etcField = qryDoc->field(QStringLiteral("ETC"));
    QString etc = etcField.asString();
    // ETC is set only when the COMMENT entry changed its text, so an unchanged comment leaves the
    // field untouched.
    WriteListValue(etc, QStringLiteral("COMMENT"), edtComment->text());
    if (etc != etcField.asString())
        etcField.setValue(etc);
}

void TfrmDocOperDetailGoods::BeforeSave()
{
    TfrmDocOperDetail::BeforeSave();
    // A partner of 0, which includes a null LPART read as an integer, stops the save with the "Не
    // указана фирма!" error.
    if (qryDoc->field(QStringLiteral("LPART")).asInteger() == 0)
        throw UserError(QStringLiteral("Не указана фирма!"));
}

void TfrmDocOperDetailGoods::KeepAtSystemEnd()
{
    // A line whose goods were picked and whose quantity was never confirmed
    // is written with none: it is not kept.
    TfrmDetail& lines = *frmDetailMain;
    Query& q = *lines.qryDetail;
    if (q.isEditing())
        q.cancel();
    if (q.isOpen() && !q.isEmpty()) {
        const Field& kol = q.field(QStringLiteral("KOL"));
        // Only the current line is checked. If its KOL is null or zero, it is deleted; a failing
        // deletion is only logged, so the close goes on.
        if (kol.isNull() || kol.asMoney().isZero()) {
            try {
                lines.DeleteLine();
            } catch (const std::exception& e) {
                qWarning().noquote() << ErrorText(e);
            }
        }
    }
    TfrmDocOperDetail::KeepAtSystemEnd();
}

void TfrmDocOperDetailGoods::DeleteDocument()
{
    // A document with payments cannot go: the database says so when it is
    // deleted, which is tried and rolled back first.
    try {
        trade::ProbeDocumentDeletion(*tractDoc, documentKey());
    } catch (const trade::TradeError& e) {
        // The database's refusal is shown, and TDocAbort stops the deletion before the base class
        // runs.
        ShowErrorMessage(this, e);
        throw TDocAbort();
    }
    TfrmDocOperDetail::DeleteDocument();
}

void TfrmDocOperDetailGoods::PrintStandard()
{
    // The forms each kind prints.
    static const QHash<QString, QStringList> forms = {
        {QStringLiteral("TfrmDocOperDetailIncome"), {QStringLiteral("TqrepIncome"), QStringLiteral("TqrepIncome2")}},
        {QStringLiteral("TfrmDocOperDetailIssue"),
         {QStringLiteral("TqrepIssue"), QStringLiteral("TqrepIssueNDS"), QStringLiteral("TqrepIssue_ru_torg12"),
          QStringLiteral("TqrepIssue_ru_TN"), QStringLiteral("TqrepIssue_ru_schetfactura"), QStringLiteral("TqrepIssue_ru_upd1"),
          QStringLiteral("TqrepIssue_ru_upd2"), QStringLiteral("TqrepIssue_ru_schetnaoplatu"), QStringLiteral("TqrepIssue_ua"),
          QStringLiteral("TqrepIssueNDS_ua"), QStringLiteral("TqrepIssue_ua_TTN"), QStringLiteral("TqrepIssue_ua_schetfactura"),
          QStringLiteral("TqrepIssue_ua_TAX")}},
        {QStringLiteral("TfrmDocOrder"), {QStringLiteral("TqrepOrder")}},
    };
    // A kind missing from the table gets an empty list; TfrmDocOperDetailGoods itself is one
    // example.
    const QStringList printed = forms.value(className());
    PrintStandardForms(dataModule(), this, className(), TDocInfoOper{documentKey(), {}}, printed);
}

bool TfrmDocOperDetailGoods::eventFilter(QObject* watched, QEvent* event)
{
    // This applies only after AddGoodsMenu has created actAdd, and only to key presses in the
    // lines grid.
    if (actAdd && watched == frmDetailMain->dbgrdDetail && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Plain Ins passes on. Ctrl+Ins runs the code item and Shift+Ins the group item;
        // Ctrl+Shift counts as Ctrl. The key is taken even when the item is disabled.
        if (key->key() == Qt::Key_Insert && (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
            // The hidden grid items run the "Добавить" items; a disabled item does nothing.
            QAction* item = (key->modifiers() & Qt::ControlModifier) ? mnitAddByCode : mnitAddFromGroup;
            if (item->isEnabled())
                item->trigger();
            return true;
        }
    }
    return TfrmDocOperDetail::eventFilter(watched, event);
}
