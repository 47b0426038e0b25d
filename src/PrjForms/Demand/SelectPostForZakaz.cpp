/*
 * Lets the user choose the supplier an order is sent to. The choice is made from suppliers with a
 * non-empty EBUFFERID, or from the suppliers catalog when mayPickNew allows it.
 * ChooseOrderSupplier builds the dialog, whose constructor already opens the supplier query, so
 * listEmpty can be checked before anything is shown. With an empty list, the catalog opens at once
 * or a warning is shown. Otherwise Run shows the dialog, through the test runner if one is set and
 * otherwise through exec. Choose, PickNew and Enter in the grid store m_supplier and accept.
 */
#include "Demand/SelectPostForZakaz.h"

#include "Vocs/VocsPartners.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "widgets/DBGrid.h"
#include "widgets/SharedDialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A function-local static holds the runner for every dialog. It stays empty until SetRunner is
// called, and an empty runner means exec is used.
SelectPostModal::Runner& runnerSlot()
{
    static SelectPostModal::Runner runner;
    return runner;
}

bool PickSupplierFromCatalog(TdtmdlDataStoreProto& dm, QWidget* owner, int& supplier)
{
    TfrmVocsIncome picker(dm, owner);
    int key = 0;
    // A cancelled pick, or a key of 0, returns false and leaves supplier untouched.
    if (!picker.PickRecord(key) || key == 0)
        return false;
    supplier = key;
    return true;
}

} // namespace

void SelectPostModal::SetRunner(Runner runner)
{
    runnerSlot() = std::move(runner);
}

TfrmSelectPostForZakaz::TfrmSelectPostForZakaz(TdtmdlDataStoreProto& dm, bool mayPickNew, QWidget* owner)
    : TfrmFormUseWndParent(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmSelectPostForZakaz"));
    setWindowTitle(QStringLiteral("Выберите поставщика"));
    resize(420, 400);
    auto* layout = new QVBoxLayout(this);
    lblHeading = new QLabel(QStringLiteral("Поставщики разрешенные для обмена"), this);
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    layout->addWidget(lblHeading);

    qrySuppliers = new Query(dm.dbMain, this);
    // Only partners of TYP 1 whose EBUFFERID is neither NULL nor empty are listed, in name order.
    qrySuppliers->sql = QStringList{QStringLiteral("SELECT P.PRKEY, P.LNAM"), QStringLiteral("FROM PARTS P"),
                                    QStringLiteral("WHERE P.TYP=1 AND ((NOT P.EBUFFERID IS NULL) AND (P.EBUFFERID<>''))"),
                                    QStringLiteral("ORDER BY P.LNAM")};
    dbgrdSuppliers = new TDBGrid(this);
    dbgrdSuppliers->setObjectName(QStringLiteral("dbgrdSuppliers"));
    dbgrdSuppliers->setQuery(qrySuppliers);
    dbgrdSuppliers->setRowSelect(true);
    dbgrdSuppliers->horizontalHeader()->setStretchLastSection(true);
    SetGridColumns(dbgrdSuppliers, {{QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Поставщик"), 360}});
    // The filter catches Enter in the grid; see eventFilter.
    dbgrdSuppliers->installEventFilter(this);
    layout->addWidget(dbgrdSuppliers, 1);

    auto* buttons = new QHBoxLayout;
    btnNew = new QPushButton(QStringLiteral("Выбрать нового поставщика"), this);
    // When the button is disabled, PickNew does nothing even if it is called directly.
    btnNew->setEnabled(mayPickNew);
    btnChoose = new QPushButton(QStringLiteral("Выбрать"), this);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(btnNew);
    buttons->addStretch(1);
    buttons->addWidget(btnChoose);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnChoose, &QPushButton::clicked, this, &TfrmSelectPostForZakaz::Choose);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnNew, &QPushButton::clicked, this, &TfrmSelectPostForZakaz::PickNew);

    // The query is opened in the constructor, so listEmpty is valid as soon as the dialog exists.
    qrySuppliers->open();
}

TfrmSelectPostForZakaz::~TfrmSelectPostForZakaz() = default;

bool TfrmSelectPostForZakaz::listEmpty()
{
    // A query that failed to stay open counts as empty, so Choose does nothing.
    return !qrySuppliers->isOpen() || qrySuppliers->isEmpty();
}

void TfrmSelectPostForZakaz::Choose()
{
    if (listEmpty())
        return;
    // The PRKEY of the grid's current row becomes the choice.
    m_supplier = int(qrySuppliers->field(QStringLiteral("PRKEY")).asInteger());
    accept();
}

void TfrmSelectPostForZakaz::PickNew()
{
    if (!btnNew->isEnabled())
        return;
    int key = 0;
    // When the catalog is cancelled, the dialog stays open and m_supplier keeps its old value.
    if (PickSupplierFromCatalog(m_dm, this, key)) {
        m_supplier = key;
        accept();
    }
}

int TfrmSelectPostForZakaz::Run()
{
    // Centred on the screen.
    centerOnOwner();
    dbgrdSuppliers->setFocus();
    // A set runner takes the place of exec, and its return value is treated as the dialog's
    // result.
    if (const auto& runner = runnerSlot())
        return runner(*this);
    return exec();
}

bool TfrmSelectPostForZakaz::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dbgrdSuppliers && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Choose();
            // Returning true consumes the key, so the grid does not also act on Enter.
            return true;
        }
    }
    return TfrmFormUseWndParent::eventFilter(watched, event);
}

bool ChooseOrderSupplier(TdtmdlDataStoreProto& dm, QWidget* owner, bool mayPickNew, int& supplier)
{
    // The dialog has no owner. The given owner is used only for the catalog picker and the
    // warning.
    TfrmSelectPostForZakaz dialog(dm, mayPickNew, nullptr);
    if (dialog.listEmpty()) {
        if (mayPickNew)
            return PickSupplierFromCatalog(dm, owner, supplier);
        ShowWarning(owner, QStringLiteral("Вам отправка запрещена! Обратитесь за помощью к администратору программы."));
        return false;
    }
    // An accepted dialog that still holds supplier 0 is treated as no choice.
    if (dialog.Run() != QDialog::Accepted || dialog.supplier() == 0)
        return false;
    supplier = dialog.supplier();
    return true;
}
