/*
 * Adds payment handling to the operations journal: a payment filter list in the options band, a
 * drop-down "Заплатили" button with commands to cancel the last payment and enter a prepayment,
 * and a row delegate that marks unpaid and partly paid documents. The row marks and the enabling
 * of "Заплатили" both compare the paid sum SUM1 with the amount DocumentAmount derives from SUCH
 * and SPROD. Paying goes through PayInDialog when the partner has no open prepayments, applies a
 * single open prepayment at once, or lets the user pick one from a grid dialog. HiddenColumn,
 * RowBackground and PartnerPayable here hide no column, colour no row and allow every partner.
 */
#include "Doc/Money/DocBrowserPaid.h"

#include "Doc/Browsers/DBGridSelect.h"
#include "core/NumberFormat.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "widgets/DBGrid.h"
#include "widgets/SharedDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

Money MoneyOf(const QVariant& value)
{
    // A null value reads as zero, so a document with no payment recorded counts as unpaid.
    return value.isNull() ? Money() : Money::fromDouble(value.toDouble());
}

// The pictures of the payment marks and of the payment commands.
QIcon MarkIcon(const QColor& color, bool half)
{
    // The outline is a darker shade of the fill colour; Qt pie angles are in sixteenths of a
    // degree, so the half mark starts at the top and sweeps 180 degrees counterclockwise, filling
    // the left half.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color.darker(150));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.setBrush(color);
    if (half)
        painter.drawPie(QRectF(1.5, 1.5, 13, 13), 90 * 16, 180 * 16);
    else
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return QIcon(pixmap);
}

QIcon UnpaidIcon()
{
    return MarkIcon(QColor(200, 40, 40), false);
}

QIcon PartlyPaidIcon()
{
    return MarkIcon(QColor(230, 160, 30), true);
}

// Paints the rows' backgrounds and the payment mark into the first column.
class PaidRowDelegate : public QStyledItemDelegate {
public:
    PaidRowDelegate(const TfrmDocBrowserPaid& page, QObject* parent) : QStyledItemDelegate(parent), m_page(page) { }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Selected rows keep the selection highlight; the background is filled before the base
        // paint so the text is drawn over it.
        if (!(option.state & QStyle::State_Selected)) {
            const QColor background = m_page.RowBackground(index.row());
            if (background.isValid())
                painter->fillRect(option.rect, background);
        }
        QStyledItemDelegate::paint(painter, option, index);
        // Only the first column carries the payment mark.
        if (index.column() != 0)
            return;
        QIcon icon;
        switch (m_page.RowPaymentMark(index.row())) {
        case TfrmDocBrowserPaid::PayMark::Unpaid:
            icon = UnpaidIcon();
            break;
        case TfrmDocBrowserPaid::PayMark::PartlyPaid:
            icon = PartlyPaidIcon();
            break;
        case TfrmDocBrowserPaid::PayMark::None:
            return;
        }
        const QSize size(16, 16);
        // The 16 by 16 icon is centred in the cell.
        const QRect target(option.rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
        icon.paint(painter, target);
    }

private:
    const TfrmDocBrowserPaid& m_page;
};

} // namespace

TfrmDocBrowserPaid::TfrmDocBrowserPaid(TdtmdlDataStoreProto& dm, const TDocPaymentKinds& kinds, QWidget* owner)
    : TfrmDocBrowserOper(dm, owner), m_kinds(kinds)
{
    setPartnerBarVisible(true);
    setTotalsBarVisible(true);
    AddCommentField();

    // Payment filter band.
    pnlPayFilter = new QWidget(clbrOptions);
    pnlPayFilter->setObjectName(QStringLiteral("pnlPayFilter"));
    auto* band = new QHBoxLayout(pnlPayFilter);
    band->setContentsMargins(0, 0, 0, 0);
    lblPayFilter = new QLabel(QStringLiteral("Показывать:"), pnlPayFilter);
    lblPayFilter->setObjectName(QStringLiteral("lblPayFilter"));
    cmbxPayFilter = new QComboBox(pnlPayFilter);
    cmbxPayFilter->setObjectName(QStringLiteral("cmbxPayFilter"));
    cmbxPayFilter->addItems({QStringLiteral("Все"), QStringLiteral("Оплаченные"), QStringLiteral("Не оплаченные")});
    cmbxPayFilter->installEventFilter(this);
    band->addWidget(lblPayFilter);
    band->addWidget(cmbxPayFilter);
    // The panel goes in front of the band's last item; max keeps the index at 0 for an empty
    // layout, and the panel joins no layout when the band is not a box layout.
    if (auto* bands = qobject_cast<QBoxLayout*>(clbrOptions->layout()))
        bands->insertWidget(std::max(0, bands->count() - 1), pnlPayFilter); // before the closing stretch
    // Closing the list puts the focus into the grid; leaving it refreshes.
    connect(cmbxPayFilter, &QComboBox::activated, this, [this] { dbgrdBrowse->setFocus(); });

    mnitPayFilter = pmnBrowse->addAction(QStringLiteral("Фильтр оплаты"));
    mnitPayFilter->setObjectName(QStringLiteral("mnitPayFilter"));
    // Ctrl+J opens the filter list from anywhere inside the page, since the action is added to the
    // page itself and not only to the menu.
    mnitPayFilter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    mnitPayFilter->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(mnitPayFilter);
    connect(mnitPayFilter, &QAction::triggered, this, [this] { DropPaymentFilter(); });

    // Payment commands: a drop-down button whose body runs "Заплатили".
    pmnPay = new QMenu(this);
    pmnPay->setObjectName(QStringLiteral("pmnPay"));
    mnitPay = pmnPay->addAction(UnpaidIcon(), QStringLiteral("Заплатили"));
    mnitPay->setObjectName(QStringLiteral("mnitPay"));
    pmnPay->setDefaultAction(mnitPay);
    mnitCancelPay = pmnPay->addAction(PartlyPaidIcon(), QStringLiteral("Отменить последнюю проплату"));
    mnitCancelPay->setObjectName(QStringLiteral("mnitCancelPay"));
    mnitPrepay = pmnPay->addAction(QStringLiteral("Предоплата"));
    mnitPrepay->setObjectName(QStringLiteral("mnitPrepay"));
    // The button body has its own action, so a click goes through PayButtonClick rather than
    // straight to mnitPay.
    auto* actPayButton = new QAction(UnpaidIcon(), QStringLiteral("Заплатили"), this);
    actPayButton->setObjectName(QStringLiteral("actPayButton"));
    btnPay = addBrowserButton(actPayButton);
    // Without a browser button the menu stays unattached, and the commands remain reachable only
    // through their actions.
    if (btnPay) {
        btnPay->setObjectName(QStringLiteral("btnPay"));
        btnPay->setMenu(pmnPay);
        btnPay->setPopupMode(QToolButton::MenuButtonPopup);
        // The caption and the menu arrow do not fit the common button width.
        btnPay->setFixedWidth(btnPay->sizeHint().width() + 8);
    }
    connect(actPayButton, &QAction::triggered, this, [this] { PayButtonClick(); });
    // Each payment command runs inside Guarded.
    connect(mnitPay, &QAction::triggered, this, [this] { Guarded([this] { Pay(); }); });
    connect(mnitCancelPay, &QAction::triggered, this, [this] { Guarded([this] { CancelLastPartnerPayment(); }); });
    connect(mnitPrepay, &QAction::triggered, this, [this] { Guarded([this] { EnterPartnerPrepayment(); }); });

    // Moving to another record re-evaluates whether "Заплатили" may be used; each open of the
    // query sets the money formats again.
    connect(qryBrowse, &Query::currentChanged, this, [this] { UpdatePayCommands(); });
    connect(qryBrowse, &Query::opened, this, [this] { ApplyDisplayFormats(); });

    // The delegate asks the page for each row's background and mark when it paints.
    dbgrdBrowse->setItemDelegate(new PaidRowDelegate(*this, dbgrdBrowse));
}

TfrmDocBrowserPaid::~TfrmDocBrowserPaid()
{
    // The event filter installed on the list in the constructor is removed here.
    cmbxPayFilter->removeEventFilter(this);
}

bool TfrmDocBrowserPaid::HiddenColumn(const QString&) const
{
    return false;
}

void TfrmDocBrowserPaid::ShapeColumns()
{
    SetGridColumns(dbgrdBrowse, JournalColumns());
    // Columns are hidden by field name once the journal columns are in place.
    for (int i = 0; i < dbgrdBrowse->gridColumnCount(); ++i)
        dbgrdBrowse->setColumnHidden(i, HiddenColumn(dbgrdBrowse->columnFieldName(i)));
}

void TfrmDocBrowserPaid::ApplyDisplayFormats()
{
    // A field the query lacks is skipped.
    for (const char* name : {"SUCH", "SPROD", "SUM1"}) {
        if (Field* field = qryBrowse->findField(QLatin1String(name)))
            field->displayFormat = QStringLiteral("#0.00");
    }
}

void TfrmDocBrowserPaid::Attach(std::unique_ptr<TPaneInfo> info)
{
    // A failure to read the price kind is handled by Guarded and leaves StorePrice unchanged; each
    // attach also resets the filter to "Все".
    Guarded([this] { StorePrice = StoreOptions(dataModule()).Store_Price(); });
    ShapeColumns();
    setPaymentFilter(PaymentFilter::All);
    TfrmDocBrowserOper::Attach(std::move(info));
}

void TfrmDocBrowserPaid::Refresh(int key)
{
    TfrmDocBrowserOper::Refresh(key);
    UpdatePayCommands();
}

TfrmDocBrowserPaid::PaymentFilter TfrmDocBrowserPaid::paymentFilter() const
{
    // The indexes follow the list's item order (0 "Все", 1 "Оплаченные", 2 "Не оплаченные"); any
    // other index, including -1, means all; setPaymentFilter depends on the enum values having the
    // same order.
    switch (cmbxPayFilter->currentIndex()) {
    case 1:
        return PaymentFilter::Paid;
    case 2:
        return PaymentFilter::Unpaid;
    default:
        return PaymentFilter::All;
    }
}

void TfrmDocBrowserPaid::setPaymentFilter(PaymentFilter filter)
{
    cmbxPayFilter->setCurrentIndex(int(filter));
}

void TfrmDocBrowserPaid::DropPaymentFilter()
{
    cmbxPayFilter->setFocus();
    cmbxPayFilter->showPopup();
}

bool TfrmDocBrowserPaid::eventFilter(QObject* watched, QEvent* event)
{
    // Events that FilterBoxEvent handles on the list are consumed.
    if (watched == cmbxPayFilter && FilterBoxEvent(event))
        return true;
    return TfrmDocBrowserOper::eventFilter(watched, event);
}

TfrmDocBrowserPaid::PayMark TfrmDocBrowserPaid::PaymentMark(int partner, const QVariant& sum1, Money amountToPay)
{
    // Partner 0 and partners 2 to 7 never get a mark. Otherwise a zero paid sum gives Unpaid; with
    // an amount of 100, a paid sum of 50 gives PartlyPaid and a paid sum of 100 or more gives no
    // mark.
    if (partner == 0 || (partner >= 2 && partner <= 7))
        return PayMark::None;
    const Money paid = MoneyOf(sum1);
    if (paid.isZero())
        return PayMark::Unpaid;
    if (paid < amountToPay)
        return PayMark::PartlyPaid;
    return PayMark::None;
}

TfrmDocBrowserPaid::PayMark TfrmDocBrowserPaid::RowPaymentMark(int row) const
{
    // The values come from the given row, not the current record; a missing field reads as null.
    if (!qryBrowse->isOpen() || row < 0 || row >= qryBrowse->rowCount())
        return PayMark::None;
    auto value = [&](const char* name) {
        Field* field = qryBrowse->findField(QLatin1String(name));
        return field ? qryBrowse->rowValue(row, field->index()) : QVariant();
    };
    Money amount;
    if (!DocumentAmount(MoneyOf(value("SUCH")), MoneyOf(value("SPROD")), amount))
        amount = Money();
    return PaymentMark(value("LPART").toInt(), value("SUM1"), amount);
}

QColor TfrmDocBrowserPaid::RowBackground(int) const
{
    return QColor();
}

bool TfrmDocBrowserPaid::CurrentAmounts(Money& amount, Money& paid) const
{
    // False when there is no current document or DocumentAmount refuses the sums; paid is set only
    // on success.
    if (currentKey() == 0)
        return false;
    if (!DocumentAmount(qryBrowse->field(QStringLiteral("SUCH")).asMoney(), qryBrowse->field(QStringLiteral("SPROD")).asMoney(),
                        amount))
        return false;
    paid = qryBrowse->field(QStringLiteral("SUM1")).asMoney();
    return true;
}

int TfrmDocBrowserPaid::currentPartner() const
{
    if (currentKey() == 0)
        return 0;
    return int(qryBrowse->field(QStringLiteral("LPART")).asInteger());
}

bool TfrmDocBrowserPaid::PartnerPayable(int) const
{
    return true;
}

QList<int> TfrmDocBrowserPaid::PrepaymentsOf(int partnerKey) const
{
    return trade::OpenPrepayments(dataModule(), m_kinds.prepayKind, partnerKey);
}

QString TfrmDocBrowserPaid::PrepaymentPurpose(int partnerKey) const
{
    return QStringLiteral("Предоплата. ")
        + dataModule().ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("LNAM"), partnerKey);
}

QString TfrmDocBrowserPaid::CurrentPartnerName() const
{
    return qryBrowse->field(QStringLiteral("LNAM")).asString();
}

void TfrmDocBrowserPaid::UpdatePayCommands()
{
    // Another store price kind has nothing to pay.
    Money amount, paid;
    const bool hasDocument = CurrentAmounts(amount, paid);
    // "Заплатили" is enabled only for a current document that is paid less than its amount and
    // whose partner is payable.
    mnitPay->setEnabled(hasDocument && paid < amount && PartnerPayable(currentPartner()));
}

void TfrmDocBrowserPaid::PayButtonClick()
{
    // When paying is not possible, the click opens the menu, so the cancel and prepayment commands
    // stay reachable.
    if (mnitPay->isEnabled())
        mnitPay->trigger();
    else if (btnPay)
        btnPay->showMenu();
}

void TfrmDocBrowserPaid::Pay()
{
    const int documentKey = currentKey();
    const int partner = currentPartner();
    if (documentKey != 0 && !PartnerPayable(partner))
        return;
    // Without a current document the prepayments of partner 0 are looked up.
    const QList<int> prepayments = PrepaymentsOf(documentKey == 0 ? 0 : partner);

    if (prepayments.isEmpty()) {
        if (documentKey == 0)
            return;
        // The journal is refreshed only when the payment dialog reports success, and it keeps the
        // document's position.
        if (PayInDialog(documentKey))
            Refresh(documentKey);
        return;
    }
    // A single open prepayment is applied without asking.
    if (prepayments.size() == 1) {
        ApplyPrepayment(prepayments.first());
        return;
    }

    auto* dialog = new TfrmDBGridSelect(dataModule(), this);
    dialog->setWindowTitle(QStringLiteral("Выберите предоплату:"));
    dialog->ShowMaximized = false;
    dialog->actOpen->setText(QStringLiteral("Выбрать"));
    dialog->CloseAfterChoice = true;
    SetGridColumns(dialog->dbgrdSelect,
                   {{QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 70},
                    {QStringLiteral("SUM1"), Qt::AlignRight, QStringLiteral("Сумма"), 70}});
    // The choice lists the partner's operations of the prepayment type whose LREASON is 0.
    dialog->qrySelect->sql = QStringList{QStringLiteral("SELECT O.PRKEY,O.DAT1,O.SUM1"), QStringLiteral("FROM OPER O"),
                                         QStringLiteral("WHERE O.TYP=:TYP and O.LPART=:LPART and O.LREASON=0")};
    dialog->qrySelect->setParam(QStringLiteral("TYP"), m_kinds.prepayKind);
    dialog->qrySelect->setParam(QStringLiteral("LPART"), partner);
    dialog->qrySelect->open();
    dialog->ShowSelect({}, [this](TfrmDBGridSelect& chosen) { Guarded([&] { PrepaymentChosen(chosen); }); });
}

void TfrmDocBrowserPaid::PrepaymentChosen(TfrmDBGridSelect& dialog)
{
    Query& q = *dialog.qrySelect;
    // Nothing happens when the dialog's query is closed or has no current row.
    if (!q.isOpen() || q.recNo() < 0)
        return;
    ApplyPrepayment(int(q.field(QStringLiteral("PRKEY")).asInteger()));
}

void TfrmDocBrowserPaid::ApplyPrepayment(int prepaymentKey)
{
    TPaidDocument document;
    if (!CurrentAmounts(document.amount, document.paid))
        return;
    document.key = currentKey();
    // The payment purpose is built from the partner's name and the document's number and date.
    document.purpose = trade::PaymentPurpose(CurrentPartnerName(), qryBrowse->field(QStringLiteral("NUM")).asString(),
                                             qryBrowse->field(QStringLiteral("DAT1")).asDate());
    if (ApplyPrepaymentToDocument(dataModule(), this, m_kinds, document, prepaymentKey))
        Refresh(document.key);
}

void TfrmDocBrowserPaid::EnterPartnerPrepayment()
{
    int partner = 0;
    if (!ChoosePrepaymentPartner(partner))
        return;
    if (!PartnerPayable(partner)) {
        ShowWarning(this, QStringLiteral("Для этого партнера предоплата не доступна!"));
        return;
    }
    if (EnterPrepayment(dataModule(), this, m_kinds, partner, PrepaymentPurpose(partner)))
        Refresh(0);
}

void TfrmDocBrowserPaid::CancelLastPartnerPayment()
{
    const int documentKey = currentKey();
    // The guards for the reports are built from the payment kind; the journal is refreshed on the
    // same document only when the cancel succeeds.
    if (CancelLastPayment(dataModule(), this, m_kinds, documentKey, currentPartner(),
                          trade::PaymentReportGuards(m_kinds.payKind)))
        Refresh(documentKey);
}
