/*
 * The users catalog page builds on the TfrmVocs machinery. It lists rows of USERS_LIST, either
 * only the names beginning with "?" or only the others. It writes through the USER_WRITE and
 * USER_DELETE procedures, with the current user's key and proof as parameters. Each record's
 * rights live as text in DATA2 and are shown as a check list. On the Pantrix page, FillRights
 * builds that list when a record is prepared, and ComposeRights turns it back into DATA2 and
 * ISADMIN just before posting. NewRecord only marks the record as new; the PrepareRecord that
 * follows unticks every right.
 */
#include "Users/Users.h"

#include "Users/EnterPassword.h"
#include "core/Messages.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"
#include "widgets/FormRegistry.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

// Built once, on the first call, as a function-local static. FillRights creates one list item per
// entry in this order, so the order here is the order on screen.
const QStringList& UserRightEntries()
{
    static const QStringList entries{
        QStringLiteral("Приход"),
        QStringLiteral("  Приход"),
        QStringLiteral("  Произведено"),
        QStringLiteral("  Прейскурант цен на услуги"),
        QStringLiteral("Расход"),
        QStringLiteral("  Окно кассира"),
        QStringLiteral("  Чеки"),
        QStringLiteral("  Расход"),
        QStringLiteral("Деньги"),
        QStringLiteral("Заказ"),
        QStringLiteral("  Заказ товара"),
        QStringLiteral("  Список отправленных заказов"),
        QStringLiteral("Заявка"),
        QStringLiteral("  Заявки покупателей"),
        QStringLiteral("  Прайс-лист"),
        QStringLiteral("Отчеты"),
        QStringLiteral("  Остатки склада"),
        QStringLiteral("  Товарный отчет"),
        QStringLiteral("  Оборотная ведомость"),
        QStringLiteral("  Реализация услуг"),
        QStringLiteral("  Поставщики"),
        QStringLiteral("  Покупатели"),
        QStringLiteral("  Итоги"),
        QStringLiteral("  Отчет по кассе"),
        QStringLiteral("  Товар, полученный от поставщика"),
        QStringLiteral("  Товар, отгруженный покупателю"),
        QStringLiteral("  Анализ хозяйственной деятельности"),
        QStringLiteral("  Переучет"),
        QStringLiteral("Сервис"),
        QStringLiteral("  Справочник поставщиков"),
        QStringLiteral("  Справочник покупателей"),
        QStringLiteral("  Справочник товара"),
        QStringLiteral("  Справочник групп товара"),
        QStringLiteral("  Справочник типов расходов"),
        QStringLiteral("  Калькуляция"),
        QStringLiteral("  Карточка владельца"),
        QStringLiteral("  Пользователи"),
        QStringLiteral("  Настройка"),
    };
    return entries;
}

// Only these two texts are headers. "Приход", "Расход", "Деньги", "Заказ" and "Заявка" have no
// leading blanks either, but they stay checkable entries.
bool IsUserRightHeader(const QString& entry)
{
    return entry == QStringLiteral("Отчеты") || entry == QStringLiteral("Сервис");
}

// ---------------------------------------------------------------------------

TfrmVocsUsers::TfrmVocsUsers(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmVocs(dm, owner)
{
    setWindowTitle(caption());
    setTableName(QStringLiteral("USERS"));
    setHideByName(true);

    // The list is not filtered: no filter panel, no "Фильтр..." entry.
    edtFilter->parentWidget()->hide();
    // The filter field is disabled as well as hidden, so no key or focus can still reach it.
    edtFilter->setEnabled(false);
    // Hides the "Фильтр..." action together with a separator directly before or after it. For a
    // menu [A, sep, Фильтр..., sep, B], the items at 1, 2 and 3 are hidden. The index checks keep
    // both neighbours in range, and a missing neighbour becomes a null that the inner loop skips.
    const QList<QAction*> menu = pmnBrowse->actions();
    for (int i = 0; i < menu.size(); ++i) {
        if (menu[i]->text() != QStringLiteral("Фильтр..."))
            continue;
        for (QAction* a : {menu[i], i > 0 && menu[i - 1]->isSeparator() ? menu[i - 1] : nullptr,
                           i + 1 < menu.size() && menu[i + 1]->isSeparator() ? menu[i + 1] : nullptr}) {
            if (a) {
                a->setVisible(false);
                a->setEnabled(false);
            }
        }
    }

    actChangePassword = new QAction(QStringLiteral("Пароль"), this);
    actChangePassword->setObjectName(QStringLiteral("btnChangePassword"));
    actChangePassword->setToolTip(QStringLiteral("Сменить пароль пользователя"));
    btnChangePassword = addBrowserButton(actChangePassword);
    connect(actChangePassword, &QAction::triggered, this, [this] { btnChangePasswordClick(); });

    // An administrator cannot be hidden: the toggle goes through the check first.
    disconnect(actHide, SIGNAL(triggered(bool)), nullptr, nullptr);
    connect(actHide, &QAction::triggered, this, [this](bool on) { btnHideClick(on); });

    edtName = new QLineEdit(pnlFields);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(50);
    AddField(QStringLiteral("Имя *"), edtName);
    BindEdit(edtName, QStringLiteral("LNAM"));

    lblWhoUser = new QLabel(pnlFields);
    lblWhoUser->setObjectName(QStringLiteral("lblWhoUser"));
    QFont big = lblWhoUser->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    lblWhoUser->setFont(big);
    fieldsLayout->addRow(lblWhoUser);

    lblRights = new QLabel(QStringLiteral("Разрешение/Запрет  Кнопок и Меню *"), pnlFields);
    fieldsLayout->addRow(lblRights);
    chklstbox = new QListWidget(pnlFields);
    chklstbox->setObjectName(QStringLiteral("chklstbox"));
    chklstbox->setFlow(QListView::TopToBottom);
    chklstbox->setWrapping(true);
    chklstbox->setResizeMode(QListView::Adjust);
    // The minimum height leaves room for 13 text lines plus 24 pixels. With top-to-bottom flow and
    // wrapping, the entries run down a column and continue in the next, so the 38 entries spread
    // over several columns rather than one long list.
    chklstbox->setMinimumHeight(13 * chklstbox->fontMetrics().height() + 24);
    chklstbox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    fieldsLayout->addRow(chklstbox);
    AddFieldControl(chklstbox);

    // The grid's "Администратор" column shows "Да" only when ISADMIN is exactly 1. Any other value
    // leaves the cell empty.
    qrySelect->addCalculatedField(QStringLiteral("DisplayAdmin"), fb::ValueKind::Text);
    qrySelect->onCalcFields = [](Query& q) {
        q.field(QStringLiteral("DisplayAdmin"))
            .setValue(q.field(QStringLiteral("ISADMIN")).asInteger() == 1 ? QStringLiteral("Да") : QString());
    };
    connect(qrySelect, &Query::currentChanged, this, [this] { UpdateWhoUser(); });

    // The users are read without their password hashes (USERS_LIST shows "*"
    // for a password kept) and written through the store's procedures, which
    // check the administrator's password proof in the engine. The personal
    // settings (DATA1) are written only by the user's own runs.
    qrySelect->insertSql = {QStringLiteral("EXECUTE PROCEDURE USER_WRITE(:ADMIN_KEY, :ADMIN_PROOF, NULL,"),
                            QStringLiteral(":PRKEY, :LNAM, :PASSW, :ISADMIN, :DATA2)")};
    // Modify differs from insert only in its third argument: the record's old key instead of NULL.
    qrySelect->modifySql = {QStringLiteral("EXECUTE PROCEDURE USER_WRITE(:ADMIN_KEY, :ADMIN_PROOF, :OLD_PRKEY,"),
                            QStringLiteral(":PRKEY, :LNAM, :PASSW, :ISADMIN, :DATA2)")};
    qrySelect->deleteSql = {QStringLiteral("EXECUTE PROCEDURE USER_DELETE(:ADMIN_KEY, :ADMIN_PROOF, :OLD_PRKEY)")};
}

void TfrmVocsUsers::BuildSelectSQL()
{
    qrySelect->sql = QStringList{QStringLiteral("SELECT U.*"), QStringLiteral("FROM USERS_LIST U")};
    // The two conditions split the users into disjoint sets, so a user is listed either by the
    // hidden view or by the normal one, never by both.
    qrySelect->sql << (showHidden() ? QStringLiteral("WHERE (U.LNAM LIKE '?%')")
                                    : QStringLiteral("WHERE (NOT U.LNAM LIKE '?%')"));
    qrySelect->sql << QStringLiteral("ORDER BY U.LNAM");
    // Who writes: the procedures check this administrator's password proof.
    qrySelect->setParam(QStringLiteral("ADMIN_KEY"), dataModule().CurrentUserKey);
    qrySelect->setParam(QStringLiteral("ADMIN_PROOF"), dataModule().CurrentUserProof);
}

void TfrmVocsUsers::SetMode(bool browse, bool view, bool edit)
{
    TfrmVocs::SetMode(browse, view, edit);
    // The password button is offered only when the view flag is set. Its handler also refuses to
    // act outside the edit page.
    actChangePassword->setVisible(view);
}

void TfrmVocsUsers::NewRecord()
{
    // DATA2 is cleared and ISADMIN set to 0. With an empty rights text, FillRights would tick
    // every entry, because no entry reads as "off". m_adding therefore makes the following
    // PrepareRecord untick them all.
    qrySelect->field(QStringLiteral("DATA2")).clear();
    qrySelect->field(QStringLiteral("ISADMIN")).setValue(0);
    m_adding = true;
}

void TfrmVocsUsers::PrepareRecord()
{
    FillRights();
    if (m_adding) {
        // A new user starts with every right switched off.
        m_adding = false;
        for (int i = 0; i < chklstbox->count(); ++i) {
            QListWidgetItem* item = chklstbox->item(i);
            // Headers lack the checkable flag and keep no check state, so they are skipped.
            if (item->flags() & Qt::ItemIsUserCheckable)
                item->setCheckState(Qt::Unchecked);
        }
    }
    UpdateWhoUser();
}

bool TfrmVocsUsers::BeforePost()
{
    // A name of only blanks counts as empty.
    if (edtName->text().trimmed().isEmpty()) {
        Messages().warning(this, QStringLiteral("Укажите имя пользовтеля!"));
        edtName->setFocus();
        return false;
    }
    // Cleared first, so a page whose ComposeRights does nothing posts no rights text at all. The
    // Pantrix override then writes the text afresh.
    qrySelect->field(QStringLiteral("DATA2")).clear();
    ComposeRights();
    return true;
}

QList<TGridColumn> TfrmVocsUsers::GridColumns() const
{
    return {TGridColumn(QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Имя пользователя"), 400),
            TGridColumn(QStringLiteral("DisplayAdmin"), Qt::AlignHCenter, QStringLiteral("Администратор"), 108)};
}

void TfrmVocsUsers::UpdateWhoUser()
{
    // Nothing to show while the query is closed, or when there is no current row and no record
    // being inserted, for example in an empty list.
    if (!qrySelect->isOpen() || (qrySelect->recNo() < 0 && !qrySelect->isEditing()))
        return;
    const bool admin = qrySelect->field(QStringLiteral("ISADMIN")).asInteger() == 1;
    lblWhoUser->setText(admin ? QStringLiteral("имеет права Администратора")
                              : QStringLiteral("имеет права простого пользователя"));
    lblWhoUser->setStyleSheet(admin ? QStringLiteral("color: red;") : QStringLiteral("color: teal;"));
}

void TfrmVocsUsers::btnChangePasswordClick()
{
    if (!onEditPage())
        return;
    // Failures, including one from putting the record into editing, are shown in a message and do
    // not leave the slot.
    try {
        dataModule().EnsureDatasetEditing(*qrySelect);
        QString password;
        if (TfrmEnterPassword::AskNewPassword(this, password))
            qrySelect->field(QStringLiteral("PASSW")).setValue(password);
        else
            qrySelect->field(QStringLiteral("PASSW")).clear();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

void TfrmVocsUsers::btnHideClick(bool pressed)
{
    if (!onEditPage())
        return;
    // The action is unchecked again, so its button does not stay pressed after the refusal.
    if (qrySelect->field(QStringLiteral("ISADMIN")).asInteger() == 1) {
        actHide->setChecked(false);
        Messages().warning(this, QStringLiteral("Администратора скрыть нельзя."));
        return;
    }
    ToggleHide(pressed);
}

// ---------------------------------------------------------------------------

TfrmVocsUsersPantrix::TfrmVocsUsersPantrix(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmVocsUsers(dm, owner)
{
    // itemChanged also fires for every check state FillRights sets. m_filling keeps that refill
    // from putting the record into editing or rewriting ISADMIN.
    connect(chklstbox, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            chklstboxClickCheck(item);
    });
}

// Linear search on the exact text, leading blanks included, so "Расход" and "  Расход" are
// different entries. The first match wins.
QListWidgetItem* TfrmVocsUsersPantrix::rightItem(const QString& entry) const
{
    for (int i = 0; i < chklstbox->count(); ++i) {
        if (chklstbox->item(i)->text() == entry)
            return chklstbox->item(i);
    }
    return nullptr;
}

void TfrmVocsUsersPantrix::FillRights()
{
    m_filling = true;
    chklstbox->clear();
    const QString rights = qrySelect->field(QStringLiteral("DATA2")).asString();
    for (const QString& entry : UserRightEntries()) {
        auto* item = new QListWidgetItem(entry, chklstbox);
        if (IsUserRightHeader(entry)) {
            // Enabled only, not checkable: the header shows no check box and is set in bold
            // instead.
            item->setFlags(Qt::ItemIsEnabled);
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            continue;
        }
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // An entry is ticked unless the rights text holds "off" for it. For example, a text with
        // only "  Чеки" set to "off" unticks that one item and ticks the other 35 checkable
        // entries.
        item->setCheckState(ReadListValue(rights, entry) == QLatin1String("off") ? Qt::Unchecked : Qt::Checked);
    }
    m_filling = false;
}

void TfrmVocsUsersPantrix::ComposeRights()
{
    // Only unticked non-header entries go into the text, each as "off". An all-ticked list
    // therefore posts an empty DATA2. The "  Пользователи" tick is also copied into ISADMIN, so
    // unticking it and "  Чеки" gives a two-entry text and ISADMIN 0.
    QString rights;
    for (int i = 0; i < chklstbox->count(); ++i) {
        const QListWidgetItem* item = chklstbox->item(i);
        const bool ticked = item->checkState() == Qt::Checked;
        if (item->text() == UserRightAdmin)
            qrySelect->field(QStringLiteral("ISADMIN")).setValue(ticked ? 1 : 0);
        if (!IsUserRightHeader(item->text()) && !ticked)
            WriteListValue(rights, item->text(), QStringLiteral("off"));
    }
    qrySelect->field(QStringLiteral("DATA2")).setValue(rights);
}

void TfrmVocsUsersPantrix::chklstboxClickCheck(QListWidgetItem* item)
{
    // Only the administrator entry reacts at once. Every other tick is read by ComposeRights when
    // the record is posted.
    if (!item || item->text() != UserRightAdmin)
        return;
    try {
        // The record is put into editing first, so the new ISADMIN is kept until OK or Cancel. The
        // label is refreshed even after an error.
        dataModule().EnsureDatasetEditing(*qrySelect);
        qrySelect->field(QStringLiteral("ISADMIN")).setValue(item->checkState() == Qt::Checked ? 1 : 0);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
    UpdateWhoUser();
}

void RegisterUserPages()
{
    // The page is registered under its class name as a string, the same text className returns.
    FormRegistry::RegisterPaneClass<TfrmVocsUsersPantrix>(QStringLiteral("TfrmVocsUsersPantrix"));
}
