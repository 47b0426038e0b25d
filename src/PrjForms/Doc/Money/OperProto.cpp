/*
 * Implements the editor of one money document, whose key comes from the OPER sequence, plus its
 * payment variants. OpenDocument resets the editor and loads the reasons. It then either creates a
 * key and a blank document, or reads the stored one and shows it read-only. Correct rereads the
 * document and unlocks it, Save gathers the fields through document() and writes them, and Delete
 * removes the document. m_doc holds the document as last read or saved, along with the chosen
 * reason key, while the visible fields hold the rest until document() collects them.
 * m_settingReason marks the reason-box changes the code makes itself, so ReasonLeft ignores them.
 */
#include "Doc/Money/OperProto.h"

#include "Doc/Browsers/DBGridSelect.h"
#include "Doc/Editor/PartnerBox.h"
#include "Vocs/VocsInsertReason.h"

#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/MessageTexts.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Transaction.h"
#include "options/StoreOptions.h"
#include "trade/Documents.h"
#include "trade/Payments.h"
#include "trade/TradeError.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {

QString MoneyText(Money value)
{
    return FormatFloat(QStringLiteral("#0.00"), value.toDouble());
}

bool IsEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Both the main Return key and the keypad Enter count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TfrmOperProto::TfrmOperProto(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmEditorBase(dm, owner)
{
    setHelpContext(3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The command panel and, on the right, help and closing.
    layout->addWidget(BuildCommandBar(Qt::ToolButtonTextOnly, true));

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    layout->addWidget(frame);

    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    bodyLayout = new QVBoxLayout(pnlHeader);
    bodyLayout->setContentsMargins(10, 8, 10, 10);
    layout->addWidget(pnlHeader);

    auto* titleRow = new QHBoxLayout;
    lblDocName = new QLabel(pnlHeader);
    lblDocName->setObjectName(QStringLiteral("lblDocName"));
    QFont bold = lblDocName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblDocName->setFont(bold);
    edtNum = new QLineEdit(pnlHeader);
    edtNum->setObjectName(QStringLiteral("edtNum"));
    // Limited to the document number length used by trade.
    edtNum->setMaxLength(trade::DocumentNumberLength);
    // Wide enough for ten digits, plus 12 pixels for the frame.
    edtNum->setFixedWidth(edtNum->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    lblFrom = new QLabel(QStringLiteral("От"), pnlHeader);
    lblFrom->setFont(bold);
    edtDat1 = new QLineEdit(pnlHeader);
    edtDat1->setObjectName(QStringLiteral("edtDat1"));
    // Every digit here is optional ('9'), so a partial date can be typed. document() parses
    // whatever text is there.
    edtDat1->setInputMask(QStringLiteral("99.99.9999;_"));
    edtDat1->setFixedWidth(edtDat1->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 12);
    SetHelpContext(edtDat1, 5016);
    titleRow->addWidget(lblDocName);
    titleRow->addWidget(edtNum);
    titleRow->addSpacing(8);
    titleRow->addWidget(lblFrom);
    titleRow->addWidget(edtDat1);
    titleRow->addStretch(1);
    bodyLayout->addLayout(titleRow);

    auto* valuesRow = new QHBoxLayout;
    grpReason = new QGroupBox(QStringLiteral("Тип расхода"), pnlHeader);
    grpReason->setObjectName(QStringLiteral("grpReason"));
    SetHelpContext(grpReason, 5073);
    auto* reasonLayout = new QHBoxLayout(grpReason);
    reasonLayout->setSpacing(0);
    cmbReason = new TPartnerBox(grpReason);
    cmbReason->setObjectName(QStringLiteral("cmbReason"));
    cmbReason->setMinimumWidth(320);
    cmbReason->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    SetHelpContext(cmbReason, 5073);
    btnReasonDrop = new QToolButton(grpReason);
    btnReasonDrop->setObjectName(QStringLiteral("btnReasonDrop"));
    btnReasonDrop->setArrowType(Qt::DownArrow);
    // NoFocus keeps a click on the arrow from taking the focus. The click handler moves the focus
    // to the box itself before dropping the list.
    btnReasonDrop->setFocusPolicy(Qt::NoFocus);
    SetHelpContext(btnReasonDrop, 5073);
    reasonLayout->addWidget(cmbReason, 1);
    reasonLayout->addWidget(btnReasonDrop);
    grpSum = new QGroupBox(QStringLiteral("Сумма"), pnlHeader);
    grpSum->setObjectName(QStringLiteral("grpSum"));
    SetHelpContext(grpSum, 5071);
    edtSum = new QLineEdit(grpSum);
    edtSum->setObjectName(QStringLiteral("edtSum"));
    edtSum->setAlignment(Qt::AlignRight);
    edtSum->setFixedWidth(edtSum->fontMetrics().horizontalAdvance(QStringLiteral("000 000 000,00")) + 12);
    SetHelpContext(edtSum, 5071);
    (new QVBoxLayout(grpSum))->addWidget(edtSum);
    valuesRow->addWidget(grpReason, 1);
    valuesRow->addWidget(grpSum);
    bodyLayout->addLayout(valuesRow);

    grpPrint = new QGroupBox(QStringLiteral("Печать"), this);
    grpPrint->setObjectName(QStringLiteral("grpPrint"));
    auto* printLayout = new QVBoxLayout(grpPrint);
    cmbPrintForms = new QComboBox(grpPrint);
    cmbPrintForms->setObjectName(QStringLiteral("cmbPrintForms"));
    chkWithoutPreview = new QCheckBox(QStringLiteral("Печать без предварительного просмотра"), grpPrint);
    chkWithoutPreview->setObjectName(QStringLiteral("chkWithoutPreview"));
    printLayout->addWidget(cmbPrintForms);
    printLayout->addWidget(chkWithoutPreview);
    layout->addWidget(grpPrint);

    // Leaving the box with typed text resolves that text to a reason key in ReasonLeft.
    cmbReason->OnLeave = [this](const QString& text) { ReasonLeft(text); };
    connect(cmbReason, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // activated can pass -1. Only a real item sets the reason, and it does so wrapped in
        // RunCommand like the other commands.
        if (index >= 0)
            RunCommand([this, index] { SetReason(cmbReason->itemData(index).toInt()); });
    });
    connect(btnReasonDrop, &QToolButton::clicked, this, [this] {
        cmbReason->setFocus(Qt::OtherFocusReason);
        cmbReason->showPopup();
    });
    connect(edtNum, &QLineEdit::textChanged, this, [this] { UpdateTitle(); });
    // Filtered so that Enter in these three fields moves the focus on (see eventFilter).
    for (QLineEdit* edit : {edtNum, edtDat1, edtSum})
        edit->installEventFilter(this);

    connect(actCorrect, &QAction::triggered, this, &TfrmOperProto::Correct);
    connect(actSave, &QAction::triggered, this, &TfrmOperProto::Save);
    connect(actDelete, &QAction::triggered, this, &TfrmOperProto::Delete);
    connect(actHistory, &QAction::triggered, this, &TfrmOperProto::History);
}

TfrmOperProto::~TfrmOperProto() = default;

bool TfrmOperProto::headerEditable() const
{
    return m_editable;
}

void TfrmOperProto::SetEditable(bool on)
{
    // The fields only: the captions stay readable while the document is viewed.
    m_editable = on;
    // Every descendant of the header that is neither a label nor a group box is switched. That
    // includes the reason drop button and any field a subclass puts inside a group box on
    // pnlHeader.
    for (QWidget* field : pnlHeader->findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(field) && !qobject_cast<QGroupBox*>(field))
            field->setEnabled(on);
    }
}

// --- opening

void TfrmOperProto::OpenDocument(std::unique_ptr<TDocInfo> info)
{
    // A null request is replaced, so the code after this can always dereference m_request.
    m_request = std::move(info);
    if (!m_request)
        m_request = std::make_unique<TDocInfo>();
    // The order matters: InitEditor loads the reasons, and ShowHeader inside ApplyMode looks their
    // names up.
    InitEditor();
    ApplyMode();
    // Sized only after ApplyMode has filled the fields and hidden or shown the commands. The size
    // is then frozen.
    adjustSize();
    setFixedSize(sizeHint());
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}

void TfrmOperProto::InitEditor()
{
    // Reset on every opening, so each document starts with no history written, nothing saved and
    // the close question active.
    m_historyWritten = false;
    m_saved = false;
    m_closeWithoutQuestion = false;
    setHelpContext(3);
    cmbPrintForms->clear();
    cmbPrintForms->addItems(PrintFormList());
    cmbPrintForms->setCurrentIndex(0);
    LoadReasons();
}

void TfrmOperProto::LoadReasons()
{
    m_reasons = trade::MoneyReasons(m_dm, ReasonKind());
    QList<TPartnerBox::Partner> items;
    for (const trade::ReasonName& reason : std::as_const(m_reasons))
        items.append({reason.name, reason.key});
    // While the flag is set, ReasonLeft returns at once, so refilling the list is not taken as
    // user input.
    m_settingReason = true;
    cmbReason->setPartners(items);
    m_settingReason = false;
}

void TfrmOperProto::ApplyMode()
{
    // A new document gets editable blank fields. An existing one is read from the database and
    // stays read-only until Correct.
    if (isNewDocument()) {
        actDelete->setVisible(false);
        actCorrect->setVisible(false);
        CreateDocument();
        SetEditable(true);
        edtNum->setFocus();
    } else {
        SetEditable(false);
        const std::optional<trade::MoneyDocument> stored = trade::ReadMoneyDocument(m_dm, m_request->key, DocumentKind());
        // A missing row throws UserError out of OpenDocument. Nothing here catches it.
        if (!stored)
            throw UserError(MoneyMsg::DocumentMissing);
        m_doc = *stored;
        ShowHeader();
        actSave->setVisible(false);
    }
}

void TfrmOperProto::CreateDocument()
{
    // The key is taken now, before any save. Save later passes the insert flag because m_saved is
    // still false.
    m_request->key = m_dm.NextKey(QStringLiteral("OPER"));
    m_doc = trade::MoneyDocument();
    m_doc.key = m_request->key;
    m_doc.kind = DocumentKind();
    m_doc.date = Clock::today();
    ShowHeader();
}

QString TfrmOperProto::ReasonName(int reasonKey) const
{
    // Key 0 means no reason and gives an empty name.
    if (reasonKey == 0)
        return QString();
    for (const trade::ReasonName& reason : m_reasons) {
        if (reason.key == reasonKey)
            return reason.name;
    }
    // A hidden reason is not offered, yet its documents show it.
    return m_dm.ReadFieldText(QStringLiteral("REASONS"), QStringLiteral("REASON"), reasonKey);
}

void TfrmOperProto::ShowHeader()
{
    edtNum->setText(m_doc.number);
    edtDat1->setText(DateText(m_doc.date));
    // An absent amount shows an empty field rather than 0.00.
    edtSum->setText(m_doc.amount ? MoneyText(*m_doc.amount) : QString());
    // ShowHeader puts text into the box itself, so the flag keeps ReasonLeft from resolving that
    // text.
    m_settingReason = true;
    cmbReason->showText(ReasonName(m_doc.reason));
    m_settingReason = false;
    ShowOwnFields(m_doc);
    UpdateTitle();
}

void TfrmOperProto::UpdateTitle()
{
    setWindowTitle(lblDocName->text() + QLatin1Char(' ') + edtNum->text());
}

trade::MoneyDocument TfrmOperProto::document() const
{
    // Starts from m_doc for the reason and anything not on screen, then overrides key, kind,
    // number, date and amount with the screen values.
    trade::MoneyDocument d = m_doc;
    d.key = documentKey();
    d.kind = DocumentKind();
    d.number = edtNum->text();
    d.date = ParseDateText(edtDat1->text());
    // Reset first: an empty or unreadable amount leaves the document without an amount, and only
    // TooLarge throws.
    d.amount.reset();
    Money amount;
    switch (ReadTypedNumber(edtSum->text(), amount)) {
    case TypedNumber::Ok:
        d.amount = amount;
        break;
    // Refused before anything is written, in the editors' words; the text stays.
    case TypedNumber::TooLarge:
        throw UserError(Msg::NumberTooLarge.arg(edtSum->text().trimmed()));
    default:
        break;
    }
    // Subclasses add their own fields last, such as the purpose.
    CollectHeader(d);
    return d;
}

// --- the reason box

void TfrmOperProto::ReasonLeft(const QString& text)
{
    // Ignored while the code itself is changing the box, and while the document is only being
    // viewed.
    if (m_settingReason || !headerEditable())
        return;
    RunCommand([this, &text] {
        int key = 0;
        const int index = cmbReason->currentIndex();
        // The text is resolved in this order: the current reason's own name keeps that reason,
        // then the selected item if its text matches, then the first exact match in the list, and
        // then, for text that is not blank, an offer to create a new reason. Blank text, a refused
        // offer or a failed creation all end in key 0, which clears the reason.
        if (m_doc.reason != 0 && text == ReasonName(m_doc.reason)) {
            key = m_doc.reason;
        } else if (index >= 0 && cmbReason->itemText(index) == text) {
            key = cmbReason->itemData(index).toInt();
        } else if (const QList<TPartnerBox::Partner> exact = cmbReason->exactMatches(text); !exact.isEmpty()) {
            key = exact.first().second;
        } else if (!text.trimmed().isEmpty()) {
            if (Messages().question(this, QString(), MoneyMsg::NewReasonQuestion, MessageService::Ok | MessageService::Cancel,
                                    MessageService::Ok)
                == MessageService::Ok) {
                int created = 0;
                // On success the list is reloaded, so m_reasons contains the new reason before
                // SetReason looks its name up.
                if (ReasonDialog()->AddByName(text, created)) {
                    LoadReasons();
                    key = created;
                }
            }
        }
        SetReason(key);
    });
}

void TfrmOperProto::SetReason(int reasonKey)
{
    // Compared before the assignment, so ReasonChanged fires only on a real change.
    const bool changed = reasonKey != m_doc.reason;
    m_doc.reason = reasonKey;
    m_settingReason = true;
    // Clearing empties the text and reloads the whole list from the database. The flag is dropped
    // before LoadReasons, which sets and clears it again itself.
    if (reasonKey == 0) {
        cmbReason->showText(QString());
        m_settingReason = false;
        LoadReasons();
    } else {
        // The box gets its own items back, then shows the chosen reason's name.
        cmbReason->setPartners(cmbReason->partners());
        cmbReason->showText(ReasonName(reasonKey));
        m_settingReason = false;
    }
    if (changed)
        ReasonChanged();
}

// --- commands

void TfrmOperProto::CheckCorrectionAllowed()
{
    trade::CheckCorrectionAllowed(m_doc);
}

void TfrmOperProto::CheckDeletionAllowed()
{
    trade::CheckDeletionAllowed(m_dm, m_doc);
}

void TfrmOperProto::CheckBeforeSave()
{
    trade::CheckBeforeSave(document());
}

void TfrmOperProto::Correct()
{
    // Only allowed from view mode with a request. An editable header returns silently.
    if (headerEditable() || !m_request)
        return;
    RunCommand([this] {
        // From what is stored now: another workstation may have changed it.
        const std::optional<trade::MoneyDocument> stored = trade::ReadMoneyDocument(m_dm, documentKey(), DocumentKind());
        if (!stored)
            throw UserError(MoneyMsg::DocumentMissing);
        m_doc = *stored;
        ShowHeader();
        // Checked on the freshly read document. If the check throws, the header shows the stored
        // values but stays read-only, because SetEditable comes later.
        CheckCorrectionAllowed();
        actDelete->setVisible(false);
        actCorrect->setVisible(false);
        SetEditable(true);
        actSave->setVisible(true);
        edtNum->setFocus();
    });
}

void TfrmOperProto::Save()
{
    if (!headerEditable())
        return;
    // A reason key of 1 is refused with a LinkedPayment error before any check or write. The
    // editor stays open.
    if (m_doc.reason == 1) {
        ShowErrorMessage(this, trade::TradeError(trade::TradeError::Reason::LinkedPayment, MoneyMsg::SupplierPaymentByHand));
        return;
    }
    // Ends the typing in the reason box.
    edtNum->setFocus();
    // Text typed but not yet resolved is resolved now, so the saved reason matches what the box
    // shows.
    if (cmbReason->currentText() != ReasonName(m_doc.reason))
        ReasonLeft(cmbReason->currentText());
    const bool saved = RunCommand([this] {
        CheckBeforeSave();
        const trade::MoneyDocument d = document();
        // The last argument asks for an insert only while a new document has not been written yet.
        trade::SaveMoneyDocument(m_dm, d, isNewDocument() && !m_saved);
        // m_saved and m_doc change only after the write has returned, inside the same command.
        m_saved = true;
        m_doc = d;
    });
    // A failed check or write leaves the editor open and editable.
    if (!saved)
        return;
    // History is written as a separate command whose result is ignored, so the editor closes even
    // if writing history fails.
    RunCommand([this] { RecordHistory(); });
    m_closeWithoutQuestion = true;
    CloseEditor();
}

void TfrmOperProto::Delete()
{
    if (headerEditable() || !m_request)
        return;
    // A refused deletion check returns before the question is asked, and the editor stays open.
    if (!RunCommand([this] { CheckDeletionAllowed(); }))
        return;
    const int answer = Messages().question(this, MoneyMsg::DeleteCaption, MoneyMsg::DeleteQuestion,
                                           MessageService::Yes | MessageService::No, MessageService::No);
    if (answer == MessageService::Yes && RunCommand([this] { trade::DeleteMoneyDocument(m_dm, m_doc); }))
        m_historyWritten = true; // a deleted document has no history
    // The editor closes whether the user said No, the delete failed or it succeeded, and it asks
    // no close question.
    m_closeWithoutQuestion = true;
    CloseEditor();
}

void TfrmOperProto::History()
{
    RunCommand([this] {
        // Each entry gives field, alignment, caption and width.
        ShowHistoryList({{QStringLiteral("DAT"), Qt::AlignLeft, QStringLiteral("Дата / Время"), 150},
                         {QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Пользователь"), 150},
                         {QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата докум."), 85},
                         {QStringLiteral("NUM"), Qt::AlignRight, QStringLiteral("№ докум."), 70},
                         {QStringLiteral("SUM1"), Qt::AlignRight, QStringLiteral("Сумма"), 85}},
                        [](Query& q) {
                            // The history sum is shown with two decimals, and its date is
                            // formatted by DateFieldText.
                            q.field(QStringLiteral("SUM1")).displayFormat = QStringLiteral("#0.00");
                            q.field(QStringLiteral("DAT1")).onGetText = DateFieldText;
                        });
    });
}

void TfrmOperProto::PrintCallback(int formIndex, bool withoutPreview)
{
    PrintChosenForm(formIndex, withoutPreview);
}

void TfrmOperProto::RecordHistory()
{
    const int user = m_dm.CurrentUserKey;
    // Skipped if history was already written in this opening, if no user key is set, or if the
    // document has no key. This keeps it to at most one record per opening.
    if (m_historyWritten || user == 0 || documentKey() == 0)
        return;
    const trade::MoneyDocument d = m_doc;
    trade::HistoryValues values;
    values.number = d.number;
    values.date = d.date;
    // An absent amount leaves values.sum at its default.
    if (d.amount)
        values.sum = d.amount->toDouble();
    trade::RecordHistory(m_dm, DocumentKind(), documentKey(), user, Clock::now(), values);
    m_historyWritten = true;
}

void TfrmOperProto::AmountEntered()
{
    focusNextChild();
}

bool TfrmOperProto::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the amount goes to AmountEntered, which subclasses redirect. Enter in the number or
    // the date just moves the focus on. All other events go to the base filter.
    if (IsEnter(event)) {
        if (watched == edtSum) {
            AmountEntered();
            return true;
        }
        if (watched == edtNum || watched == edtDat1) {
            focusNextChild();
            return true;
        }
    }
    return TfrmOnTaskBar::eventFilter(watched, event);
}

void TfrmOperProto::keyPressEvent(QKeyEvent* event)
{
    // Escape is always consumed here. It closes the editor only while the reason list is not
    // dropped down.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!cmbReason->view()->isVisible())
            CloseEditor();
        event->accept();
        return;
    }
    TfrmOnTaskBar::keyPressEvent(event);
}

bool TfrmOperProto::CloseDocument()
{
    // The question is asked only while editing, and not after Save or Delete set
    // m_closeWithoutQuestion. Any answer but Yes keeps the editor open.
    if (headerEditable() && !m_closeWithoutQuestion
        && Messages().question(this, MoneyMsg::CloseCaption, MoneyMsg::CloseQuestion, MessageService::Yes | MessageService::No,
                               MessageService::No)
            != MessageService::Yes)
        return false;
    m_closing = true;
    // An existing document gets its history on close as well. RecordHistory skips this when
    // history was already written.
    if (!isNewDocument())
        RunCommand([this] { RecordHistory(); });
    // A new document closed unsaved is not in the list: the current row stays.
    RefreshJournalOf(className(), isNewDocument() && !m_saved ? 0 : documentKey());
    return true;
}

// --- TfrmPayment

TfrmPayment::TfrmPayment(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmOperProto(dm, owner)
{
    // Placed inside pnlHeader, so SetEditable also switches the purpose field.
    grpPurpose = new QGroupBox(QStringLiteral("Примечание"), pnlHeader);
    grpPurpose->setObjectName(QStringLiteral("grpPurpose"));
    SetHelpContext(grpPurpose, 5074);
    edtPurpose = new QLineEdit(grpPurpose);
    edtPurpose->setObjectName(QStringLiteral("edtPurpose"));
    edtPurpose->setMaxLength(trade::PaymentPurposeLength);
    SetHelpContext(edtPurpose, 5074);
    (new QVBoxLayout(grpPurpose))->addWidget(edtPurpose);
    bodyLayout->addWidget(grpPurpose);
    connect(edtPurpose, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    // Money documents have no printed form.
    grpPrint->hide();
}

void TfrmPayment::ApplyMode()
{
    TfrmOperProto::ApplyMode();
    // A document with a non-zero link cannot be corrected from this editor.
    if (m_doc.link != 0)
        actCorrect->setVisible(false);
}

// Does nothing, because the print group is hidden for money documents.
void TfrmPayment::PrintChosenForm(int, bool) { }

QStringList TfrmPayment::PrintFormList() const
{
    return {QStringLiteral("1 экземпляр")};
}

void TfrmPayment::CollectHeader(trade::MoneyDocument& document) const
{
    document.purpose = edtPurpose->text();
}

void TfrmPayment::ShowOwnFields(const trade::MoneyDocument& document)
{
    edtPurpose->setText(document.purpose);
}

void TfrmPayment::ReasonChanged()
{
    // A purpose already typed is never replaced.
    if (m_doc.reason == 0 || !edtPurpose->text().isEmpty())
        return;
    // Proposes the latest purpose recorded for this document kind and reason.
    edtPurpose->setText(trade::LatestPurpose(dataModule(), DocumentKind(), m_doc.reason));
}

void TfrmPayment::AmountEntered()
{
    // Enter in the amount jumps to the Save button on the command bar, when the bar has a widget
    // for that action.
    if (QWidget* save = tlbarCommands->widgetForAction(actSave))
        save->setFocus();
}

// --- TfrmPaymentIssue

TfrmPaymentIssue::TfrmPaymentIssue(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmPayment(dm, owner)
{
    setObjectName(QStringLiteral("frmPaymentIssue"));
    lblDocName->setText(QStringLiteral("Расход №"));
    SetHelpContext(edtNum, 5028);
    UpdateTitle();
}

TfrmVocsInsertReason* TfrmPaymentIssue::ReasonDialog()
{
    // A new dialog on each call, created with this editor as its owner.
    return new TfrmVocsInsertReasonIssue(dataModule(), this);
}

void TfrmPaymentIssue::InitEditor()
{
    TfrmPayment::InitEditor();
    setHelpContext(13);
}

void TfrmPaymentIssue::ApplyMode()
{
    TfrmPayment::ApplyMode();
    // A supplier prepayment has no reason: it is not corrected here either.
    if (!isNewDocument() && m_doc.reason == 0)
        actCorrect->setVisible(false);
}

void TfrmPaymentIssue::CreateDocument()
{
    TfrmPayment::CreateDocument();
    // With PayIssueAutoNum on, the number field starts with the proposed next money-out number,
    // which can still be edited.
    if (StoreOptions::Snapshot(dataModule()).PayIssueAutoNum()) {
        m_doc.number = trade::ProposedMoneyOutNumber(dataModule());
        edtNum->setText(m_doc.number);
    }
}

void TfrmPaymentIssue::AmountEntered()
{
    // Issue editors go back to the base behaviour and move to the next field instead of jumping to
    // Save as TfrmPayment does.
    focusNextChild();
}
