#include "Doc/Income/DocBrowserIncome.h"

#include "Doc/Browsers/DBGridSelect.h"
#include "Doc/Money/DocPayments.h"
#include "Doc/Money/OperPay.h"
#include "Vocs/VocsPartners.h"
#include "core/NumberFormat.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

// The payment mark column has no field and no title.
constexpr int kMarkColumnWidth = 32;

// The money rows of this journal: payments and prepayments are both money
// paid out (kind 11); a payment has the reason "Оплата поставщику".
const TDocPaymentKinds kSupplierPayments{11, 11, 1};

QString MoneyText(Money value)
{
    return FormatFloat(QStringLiteral("#0.00"), value.toDouble());
}

Money MoneyOf(const QVariant& value)
{
    return value.isNull() ? Money() : Money::fromDouble(value.toDouble());
}

// The pictures of the payment marks and of the payment commands.
QIcon MarkIcon(const QColor& color, bool half)
{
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

// Draws the payment mark into the first column of each row.
class PayMarkDelegate : public QStyledItemDelegate {
public:
    PayMarkDelegate(const TfrmDocBrowserIncome& page, QObject* parent) : QStyledItemDelegate(parent), m_page(page) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        QIcon icon;
        switch (m_page.RowPaymentMark(index.row())) {
        case TfrmDocBrowserIncome::PayMark::Unpaid: icon = UnpaidIcon(); break;
        case TfrmDocBrowserIncome::PayMark::PartlyPaid: icon = PartlyPaidIcon(); break;
        case TfrmDocBrowserIncome::PayMark::None: return;
        }
        const QSize size(16, 16);
        const QRect target(option.rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
        icon.paint(painter, target);
    }

private:
    const TfrmDocBrowserIncome& m_page;
};

} // namespace

TfrmDocBrowserIncome::TfrmDocBrowserIncome(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmDocBrowserOper(dm, owner)
{
    setObjectName(QStringLiteral("frmDocBrowserIncome"));
    setWindowTitle(caption());
    setEditorClassName(QStringLiteral("TfrmDocOperDetailIncome"));
    PartnerKind = 1;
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
    if (auto* bands = qobject_cast<QBoxLayout*>(clbrOptions->layout()))
        bands->insertWidget(std::max(0, bands->count() - 1), pnlPayFilter);   // before the closing stretch
    // Closing the list puts the focus into the grid; leaving it refreshes.
    connect(cmbxPayFilter, &QComboBox::activated, this, [this] { dbgrdBrowse->setFocus(); });

    mnitPayFilter = pmnBrowse->addAction(QStringLiteral("Фильтр оплаты"));
    mnitPayFilter->setObjectName(QStringLiteral("mnitPayFilter"));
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
    auto* actPayButton = new QAction(UnpaidIcon(), QStringLiteral("Заплатили"), this);
    actPayButton->setObjectName(QStringLiteral("actPayButton"));
    btnPay = addBrowserButton(actPayButton);
    if (btnPay) {
        btnPay->setObjectName(QStringLiteral("btnPay"));
        btnPay->setMenu(pmnPay);
        btnPay->setPopupMode(QToolButton::MenuButtonPopup);
        // The caption and the menu arrow do not fit the common button width.
        btnPay->setFixedWidth(btnPay->sizeHint().width() + 8);
    }
    connect(actPayButton, &QAction::triggered, this, [this] { PayButtonClick(); });
    connect(mnitPay, &QAction::triggered, this, [this] { Guarded([this] { Pay(); }); });
    connect(mnitCancelPay, &QAction::triggered, this, [this] { Guarded([this] { CancelLastSupplierPayment(); }); });
    connect(mnitPrepay, &QAction::triggered, this, [this] { Guarded([this] { EnterSupplierPrepayment(); }); });

    connect(qryBrowse, &Query::currentChanged, this, [this] { UpdatePayCommands(); });
    connect(qryBrowse, &Query::opened, this, [this] { ApplyDisplayFormats(); });

    SetGridColumns(dbgrdBrowse, JournalColumns());
    dbgrdBrowse->setItemDelegateForColumn(0, new PayMarkDelegate(*this, dbgrdBrowse));
    UpdatePayCommands();
}

TfrmDocBrowserIncome::~TfrmDocBrowserIncome()
{
    cmbxPayFilter->removeEventFilter(this);
}

QList<TGridColumn> TfrmDocBrowserIncome::JournalColumns() const
{
    const QString purchaseSum = QStringLiteral("Закуп. сумма ");
    return {
        {QString(), Qt::AlignLeft, QString(), kMarkColumnWidth},
        {QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 80},
        {QStringLiteral("NUM"), Qt::AlignLeft, QStringLiteral("№ докум."), 90},
        {QStringLiteral("DAT3"), Qt::AlignLeft, QStringLiteral("Дата оплаты"), 100},
        {QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Поставщик"), 220},
        {QStringLiteral("SUCH"), Qt::AlignRight, purchaseSum, 110},
        {QStringLiteral("SPROD"), Qt::AlignRight, StorePrice == 1 ? purchaseSum : QStringLiteral("Прод. сумма"), 110},
        {QStringLiteral("Comment"), Qt::AlignHCenter, QStringLiteral("Комментарий"), 400},
    };
}

void TfrmDocBrowserIncome::ShapeColumns()
{
    SetGridColumns(dbgrdBrowse, JournalColumns());
    for (int i = 0; i < dbgrdBrowse->gridColumnCount(); ++i)
        dbgrdBrowse->setColumnHidden(i, StorePrice == 1 && dbgrdBrowse->columnFieldName(i) == QLatin1String("SUCH"));
}

void TfrmDocBrowserIncome::ApplyDisplayFormats()
{
    for (const char* name : {"SUCH", "SPROD", "SUM1"}) {
        if (Field* field = qryBrowse->findField(QLatin1String(name)))
            field->displayFormat = QStringLiteral("#0.00");
    }
}

void TfrmDocBrowserIncome::Attach(std::unique_ptr<TPaneInfo> info)
{
    Guarded([this] { StorePrice = StoreOptions(dataModule()).Store_Price(); });
    ShapeColumns();
    setPaymentFilter(PaymentFilter::All);
    TfrmDocBrowserOper::Attach(std::move(info));
}

void TfrmDocBrowserIncome::BuildQuery()
{
    QStringList& sql = qryBrowse->sql;
    sql << QStringLiteral("SELECT O.PRKEY,O.LPART,O.NUM,O.DAT1,O.DAT3,O.SUCH,O.SPROD,O.SUM1,O.INT1,O.ETC")
        << QStringLiteral("  ,(SELECT P.LNAM FROM PARTS P WHERE P.PRKEY=O.LPART) LNAM")
        << QStringLiteral("FROM OPER O")
        << QStringLiteral("WHERE O.TYP=:ITYP")
        << QStringLiteral("and(O.DAT1 BETWEEN :SDAT and :EDAT or O.DAT1 is NULL)")
        << QStringLiteral("and O.LPART<>:IDLPARTUSLUGA");
    if (PartnerFilter != AllPartners) {
        sql << QStringLiteral("and O.LPART=:LPART");
        qryBrowse->setParam(QStringLiteral("LPART"), PartnerFilter);
    }
    switch (paymentFilter()) {
    case PaymentFilter::Paid: sql << QStringLiteral("and O.SUM1>0"); break;
    case PaymentFilter::Unpaid: sql << QStringLiteral("and (O.SUCH>O.SUM1 or O.SUM1 is NULL)"); break;
    case PaymentFilter::All: break;
    }
    sql << QStringLiteral("ORDER BY DAT1 DESC");
    qryBrowse->setParam(QStringLiteral("ITYP"), IncomeKind);
    qryBrowse->setParam(QStringLiteral("SDAT"), periodStart());
    qryBrowse->setParam(QStringLiteral("EDAT"), periodEnd());
    qryBrowse->setParam(QStringLiteral("IDLPARTUSLUGA"), ServicesPartner);
}

void TfrmDocBrowserIncome::Refresh(int key)
{
    TfrmDocBrowserOper::Refresh(key);
    UpdatePayCommands();
}

void TfrmDocBrowserIncome::ShowTotals()
{
    QStringList texts;
    switch (paymentFilter()) {
    case PaymentFilter::All:
        if (StorePrice == 1)
            texts = {QStringLiteral("По закуп. цене"), MoneyText(TotalSPROD), QString(), QString()};
        else
            texts = {QStringLiteral("По закуп. цене"), MoneyText(TotalSUCH), QStringLiteral("По прод. цене"),
                     MoneyText(TotalSPROD)};
        break;
    case PaymentFilter::Paid:
        texts = {QStringLiteral("Оплачено:"), MoneyText(TotalSUM1), QString(), QString()};
        break;
    case PaymentFilter::Unpaid:
        texts = {QStringLiteral("Доплатить:"), MoneyText(TotalSUCH - TotalSUM1), QString(), QString()};
        break;
    }
    SetTotalPanels(texts, {120, 120, 120, 120}, {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight});
}

TfrmDocBrowserIncome::PaymentFilter TfrmDocBrowserIncome::paymentFilter() const
{
    switch (cmbxPayFilter->currentIndex()) {
    case 1: return PaymentFilter::Paid;
    case 2: return PaymentFilter::Unpaid;
    default: return PaymentFilter::All;
    }
}

void TfrmDocBrowserIncome::setPaymentFilter(PaymentFilter filter)
{
    cmbxPayFilter->setCurrentIndex(int(filter));
}

void TfrmDocBrowserIncome::DropPaymentFilter()
{
    cmbxPayFilter->setFocus();
    cmbxPayFilter->showPopup();
}

bool TfrmDocBrowserIncome::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cmbxPayFilter && FilterBoxEvent(event))
        return true;
    return TfrmDocBrowserOper::eventFilter(watched, event);
}

bool TfrmDocBrowserIncome::AmountToPay(int storePrice, Money such, Money sprod, Money& amount)
{
    switch (storePrice) {
    case 0: amount = such; return true;
    case 1: amount = sprod; return true;
    default: amount = Money(); return false;
    }
}

TfrmDocBrowserIncome::PayMark TfrmDocBrowserIncome::PaymentMark(int partner, const QVariant& sum1, Money amountToPay)
{
    if (partner == 0 || (partner >= 2 && partner <= 7))
        return PayMark::None;
    const Money paid = MoneyOf(sum1);
    if (paid.isZero())
        return PayMark::Unpaid;
    if (paid < amountToPay)
        return PayMark::PartlyPaid;
    return PayMark::None;
}

TfrmDocBrowserIncome::PayMark TfrmDocBrowserIncome::RowPaymentMark(int row) const
{
    if (!qryBrowse->isOpen() || row < 0 || row >= qryBrowse->rowCount())
        return PayMark::None;
    auto value = [&](const char* name) {
        Field* field = qryBrowse->findField(QLatin1String(name));
        return field ? qryBrowse->rowValue(row, field->index()) : QVariant();
    };
    Money amount;
    AmountToPay(StorePrice, MoneyOf(value("SUCH")), MoneyOf(value("SPROD")), amount);
    return PaymentMark(value("LPART").toInt(), value("SUM1"), amount);
}

bool TfrmDocBrowserIncome::CurrentAmounts(Money& amount, Money& paid) const
{
    if (currentKey() == 0)
        return false;
    if (!AmountToPay(StorePrice, qryBrowse->field(QStringLiteral("SUCH")).asMoney(),
                     qryBrowse->field(QStringLiteral("SPROD")).asMoney(), amount))
        return false;
    paid = qryBrowse->field(QStringLiteral("SUM1")).asMoney();
    return true;
}

int TfrmDocBrowserIncome::currentPartner() const
{
    if (currentKey() == 0)
        return 0;
    return int(qryBrowse->field(QStringLiteral("LPART")).asInteger());
}

void TfrmDocBrowserIncome::UpdatePayCommands()
{
    // Another store price kind has nothing to pay.
    Money amount, paid;
    const bool hasDocument = CurrentAmounts(amount, paid);
    mnitPay->setEnabled(hasDocument && paid < amount);
}

void TfrmDocBrowserIncome::PayButtonClick()
{
    if (mnitPay->isEnabled())
        mnitPay->trigger();
    else if (btnPay)
        btnPay->showMenu();
}

void TfrmDocBrowserIncome::Pay()
{
    const int documentKey = currentKey();
    const int partner = currentPartner();
    const QList<int> prepayments =
        trade::OpenPrepayments(dataModule(), kSupplierPayments.prepayKind, documentKey == 0 ? 0 : partner);

    if (prepayments.isEmpty()) {
        if (documentKey == 0)
            return;
        if (TfrmOperPayHuckster::PaySupplierDocument(dataModule(), this, documentKey))
            Refresh(documentKey);
        return;
    }
    if (prepayments.size() == 1) {
        ApplyPrepayment(prepayments.first());
        return;
    }

    auto* dialog = new TfrmDBGridSelect(dataModule(), this);
    dialog->setWindowTitle(QStringLiteral("Выберите предоплату:"));
    dialog->ShowMaximized = false;
    dialog->actOpen->setText(QStringLiteral("Выбрать"));
    dialog->CloseAfterChoice = true;
    SetGridColumns(dialog->dbgrdSelect, {{QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 70},
                                         {QStringLiteral("SUM1"), Qt::AlignRight, QStringLiteral("Сумма"), 70}});
    dialog->qrySelect->sql = QStringList{QStringLiteral("SELECT O.PRKEY,O.DAT1,O.SUM1"), QStringLiteral("FROM OPER O"),
                                         QStringLiteral("WHERE O.TYP=:TYP and O.LPART=:LPART and O.LREASON=0")};
    dialog->qrySelect->setParam(QStringLiteral("TYP"), kSupplierPayments.prepayKind);
    dialog->qrySelect->setParam(QStringLiteral("LPART"), partner);
    dialog->qrySelect->open();
    dialog->ShowSelect({}, [this](TfrmDBGridSelect& chosen) { Guarded([&] { PrepaymentChosen(chosen); }); });
}

void TfrmDocBrowserIncome::PrepaymentChosen(TfrmDBGridSelect& dialog)
{
    Query& q = *dialog.qrySelect;
    if (!q.isOpen() || q.recNo() < 0)
        return;
    ApplyPrepayment(int(q.field(QStringLiteral("PRKEY")).asInteger()));
}

void TfrmDocBrowserIncome::ApplyPrepayment(int prepaymentKey)
{
    TPaidDocument document;
    if (!CurrentAmounts(document.amount, document.paid))
        return;
    document.key = currentKey();
    document.purpose = PaymentPurpose(qryBrowse->field(QStringLiteral("LNAM")).asString(),
                                      qryBrowse->field(QStringLiteral("NUM")).asString(),
                                      qryBrowse->field(QStringLiteral("DAT1")).asDate());
    if (ApplyPrepaymentToDocument(dataModule(), this, kSupplierPayments, document, prepaymentKey))
        Refresh(document.key);
}

bool TfrmDocBrowserIncome::ChoosePrepaymentPartner(int& partnerKey)
{
    TfrmVocsIncome picker(dataModule(), this);
    return picker.PickRecord(partnerKey);
}

void TfrmDocBrowserIncome::EnterSupplierPrepayment()
{
    int partner = 0;
    if (!ChoosePrepaymentPartner(partner))
        return;
    const QString purpose = QStringLiteral("Предоплата. ")
                          + dataModule().ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("LNAM"), partner);
    if (EnterPrepayment(dataModule(), this, kSupplierPayments, partner, purpose))
        Refresh(0);
}

void TfrmDocBrowserIncome::CancelLastSupplierPayment()
{
    const int documentKey = currentKey();
    if (CancelLastPayment(dataModule(), this, kSupplierPayments, documentKey, currentPartner(),
                          trade::PaymentReportGuards(kSupplierPayments.payKind)))
        Refresh(documentKey);
}
