/*
 * Runs the goods groups catalog on table GROUPS and opens a list of one group's goods. The
 * constructor sets up the Goods action, the name field bound to LNAM and the write statements of
 * qrySelect. BuildSelectSQL, SetMode, BeforePost and GridColumns are hooks that the catalog base
 * calls. ShowGoods opens a non-modal window with its own query over TVR for the current group.
 * PickGoodsGroup runs the catalog as a picker for a goods row being edited and writes the picked
 * key and name back into that row and its field.
 */
#include "Vocs/VocsGroups.h"

#include "core/Messages.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmVocsGroups::TfrmVocsGroups(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmVocs(dm, owner)
{
    setWindowTitle(caption());
    setTableName(QStringLiteral("GROUPS"));
    // Names beginning with '?' count as hidden; BuildSelectSQL lists either those names or all the
    // others.
    setHideByName(true);
    actAdd->setText(QStringLiteral("Новая"));
    actEdit->setText(QStringLiteral("Переименовать"));
    actGoods = new QAction(QStringLiteral("Товары"), this);
    actGoods->setObjectName(QStringLiteral("btnGoods"));
    addBrowserButton(actGoods);
    connect(actGoods, &QAction::triggered, this, [this] { ShowGoods(); });

    edtName = new QLineEdit(pnlFields);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(50);
    AddField(QStringLiteral(" * Название группы"), edtName);
    BindEdit(edtName, QStringLiteral("LNAM"));

    qrySelect->insertSql = {QStringLiteral("INSERT INTO GROUPS (PRKEY,LNAM) VALUES (:PRKEY,:LNAM)")};
    // Update and delete find the row by its old key and old name together, so a row whose name
    // changed in the store after it was read is not matched.
    qrySelect->modifySql = {QStringLiteral("UPDATE GROUPS SET LNAM=:LNAM,PRKEY=:PRKEY"),
                            QStringLiteral("WHERE PRKEY=:OLD_PRKEY AND LNAM=:OLD_LNAM")};
    qrySelect->deleteSql = {QStringLiteral("DELETE FROM GROUPS"), QStringLiteral("WHERE PRKEY=:OLD_PRKEY AND LNAM=:OLD_LNAM")};
}

void TfrmVocsGroups::BuildSelectSQL()
{
    // CONTAINING matches :MASK anywhere in the name under the PXW_CYRL collation, so a mask of
    // "мол" keeps a group named "Молоко".
    qrySelect->sql
        = QStringList{QStringLiteral("SELECT * FROM GROUPS"), QStringLiteral("WHERE (LNAM COLLATE PXW_CYRL) CONTAINING :MASK")};
    // The hidden view lists only names beginning with '?' and the normal view lists all other
    // names, so each group shows in exactly one of the two views.
    qrySelect->sql << (showHidden() ? QStringLiteral("AND (LNAM LIKE '?%')") : QStringLiteral("AND (NOT LNAM LIKE '?%')"));
    qrySelect->sql << QStringLiteral("ORDER BY LNAM");
}

void TfrmVocsGroups::SetMode(bool browse, bool view, bool edit)
{
    TfrmVocs::SetMode(browse, view, edit);
    // Goods is offered only while the list is browsed, not while a row is being viewed or edited.
    actGoods->setVisible(browse);
}

bool TfrmVocsGroups::BeforePost()
{
    if (edtName->text().isEmpty()) {
        Messages().warning(this, QStringLiteral("Должно быть указано название!"));
        edtName->setFocus();
        return false;
    }
    return true;
}

QList<TGridColumn> TfrmVocsGroups::GridColumns() const
{
    return {TGridColumn(QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Название группы"), 300)};
}

void TfrmVocsGroups::ShowGoods()
{
    // TODO: the shared list window of the journals takes this over once it exists.
    if (!qrySelect->isOpen() || qrySelect->isEmpty())
        return;
    // The key and the name are taken before the window opens, so the window keeps showing this
    // group even if the catalog later moves to another row.
    const int group = currentKey();
    const QString name = qrySelect->field(QStringLiteral("LNAM")).asString();
    auto* window = new QDialog(this);
    // The dialog frees itself when it closes, and the grid and the query go with it because they
    // are its children.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("frmGroupGoods"));
    window->setWindowTitle(QStringLiteral("Товары из группы \"%1\"").arg(name));
    auto* layout = new QVBoxLayout(window);
    auto* grid = new TDBGrid(window);
    grid->setObjectName(QStringLiteral("dbgrdGoods"));
    layout->addWidget(grid);
    Query* query = dataModule().NewQuery(window);
    query->sql = QStringList{QStringLiteral("SELECT T.LNAM,T.EI FROM TVR T"), QStringLiteral("WHERE T.LGROUP=:IGROUP"),
                             QStringLiteral("ORDER BY LNAM")};
    query->setParam(QStringLiteral("IGROUP"), group);
    // The query's transaction is started only if none is running yet, and this must happen before
    // open.
    query->transaction().startIfNeeded();
    query->open();
    grid->setQuery(query);
    SetGridColumns(grid,
                   {TGridColumn(QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Название"), 300),
                    TGridColumn(QStringLiteral("EI"), Qt::AlignLeft, QStringLiteral("Ед.изм."), 150)});
    window->resize(520, 400);
    // show() is not modal, so ShowGoods returns at once and several goods lists can be open at the
    // same time.
    window->show();
}

void PickGoodsGroup(TdtmdlDataStoreProto& dm, QWidget* owner, Query& row, QLineEdit* groupField, bool& picking)
{
    if (picking || !row.isEditing())
        return;
    picking = true;
    auto* picker = new TfrmVocsGroups(dm, owner);
    int key = 0;
    // PickRecord runs the catalog until the user picks a group or leaves it, and key means
    // something only when it returns true. The picker is deleted right here rather than left to
    // the event loop.
    const bool picked = picker->PickRecord(key);
    delete picker;
    // The row is checked again because its edit state can end while the picker is open, for
    // example when the dialog that owns the row is cancelled.
    if (picked && row.isEditing()) {
        row.field(QStringLiteral("LGROUP")).setValue(key);
        groupField->setText(dm.ReadFieldText(QStringLiteral("GROUPS"), QStringLiteral("LNAM"), key));
    }
    picking = false;
}
