/*
 * Extends the document editor with an OPER header: a partner group in the header, the header query
 * opened by document key and kind, and a hold on the document while it is changed. OpenHeader
 * opens qryDoc for documentKey() and m_kind in tractDoc, and ShowHeader and PartnerLeft keep the
 * partner box and LPART in step. HoldDocument, HoldAgain and ReleaseDocument share m_held and a
 * HeldDocument built for the current key and holder name. WriteHeld runs a write in tractDoc with
 * a retaining commit, then takes the hold again.
 */
#include "Doc/Editor/DocOper.h"

#include "Doc/Browsers/DBGridSelect.h"
#include "Vocs/VocsInsert.h"
#include "core/Clock.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Transaction.h"
#include "print/forms/SelectPrintForm.h"
#include "trade/DocumentHeaders.h"
#include "trade/Documents.h"
#include "widgets/DBGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QToolButton>

TfrmDocOper::TfrmDocOper(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDoc(dm, owner)
{
    // The partner group starts hidden and disabled; ShowPartnerGroup gives it a caption, shows it
    // and enables it.
    grpPartner = new QGroupBox(QStringLiteral("Партнер"), pnlDocHeader);
    grpPartner->setObjectName(QStringLiteral("grpPartner"));
    SetHelpContext(grpPartner, 5017);
    auto* layout = new QHBoxLayout(grpPartner);
    cmbPartner = new TPartnerBox(grpPartner);
    cmbPartner->setObjectName(QStringLiteral("cmbPartner"));
    cmbPartner->setMinimumWidth(250);
    btnPartnerDown = new QToolButton(grpPartner);
    btnPartnerDown->setArrowType(Qt::DownArrow);
    // A mouse's way to the list; the keyboard has Alt+Down.
    btnPartnerDown->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(cmbPartner, 1);
    layout->addWidget(btnPartnerDown);
    headerLayout->addWidget(grpPartner, 1);
    grpPartner->hide();
    grpPartner->setEnabled(false);
    connect(btnPartnerDown, &QToolButton::clicked, cmbPartner, [this] { cmbPartner->setFocus(); });
    // Each time the box is left, its text goes to PartnerLeft under RunCommand.
    cmbPartner->OnLeave = [this](const QString& text) { RunCommand([this, &text] { PartnerLeft(text); }); };
}

TfrmDocOper::~TfrmDocOper() = default;

void TfrmDocOper::ShowPartnerGroup(const QString& caption)
{
    grpPartner->setTitle(caption);
    grpPartner->show();
    grpPartner->setEnabled(true);
}

void TfrmDocOper::InitEditor()
{
    TfrmDoc::InitEditor();
    cmbPartner->resetEnterPressed();
    // CreateDocument takes new documents' keys from this table through NextKey.
    setKeyTable(QStringLiteral("OPER"));
    LoadPartners();
}

void TfrmDocOper::ConfigureQueries()
{
    trade::SetDocumentHeaderStatements(*qryDoc);
}

void TfrmDocOper::OpenHeader()
{
    // Closed first so that the new parameters apply when the query opens again.
    qryDoc->close();
    qryDoc->setParam(QStringLiteral("PRKEY"), documentKey());
    qryDoc->setParam(QStringLiteral("TYP"), m_kind);
    tractDoc->startIfNeeded();
    qryDoc->open();
    for (const char* name : {"DAT1", "DAT2", "DAT3"}) {
        // Only date fields without a text handler get DateFieldText; a handler already set stays.
        if (Field* f = qryDoc->findField(QString::fromLatin1(name)); f && !f->onGetText)
            f->onGetText = DateFieldText;
    }
    qryDoc->field(QStringLiteral("SUM1")).displayFormat = QStringLiteral("#0.00");
    // A new document may have no header row yet, since CreateDocument loads before it inserts the
    // header; only an existing key without a row is an error.
    if (!isNewDocument() && qryDoc->isEmpty())
        throw UserError(QStringLiteral("Документ не существует!"));
}

void TfrmDocOper::LoadDocument()
{
    OpenHeader();
    TfrmDoc::LoadDocument();
}

void TfrmDocOper::ShowHeader()
{
    // With no header row the partner is 0 and the box shows nothing; otherwise the name is read
    // from PARTS.LNAM.
    const int partner = qryDoc->isEmpty() ? 0 : int(qryDoc->field(QStringLiteral("LPART")).asInteger());
    cmbPartner->showText(partner == 0 ? QString()
                                      : dataModule().ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("LNAM"), partner));
    TfrmDoc::ShowHeader();
}

void TfrmDocOper::InitNewHeader()
{
    TfrmDoc::InitNewHeader();
    // TYP is set after the base has posted PRKEY and DAT1; the header is then posted again and
    // left in edit mode.
    qryDoc->field(QStringLiteral("TYP")).setValue(m_kind);
    qryDoc->post();
    qryDoc->edit();
}

void TfrmDocOper::LoadPartners()
{
    QList<TPartnerBox::Partner> partners;
    for (const trade::PartnerName& p : trade::DocumentPartners(dataModule(), PartnerKind()))
        partners.append({p.name, p.key});
    cmbPartner->setPartners(partners);
}

void TfrmDocOper::PartnerLeft(const QString& typed)
{
    // The question and the new partner's dialog take the focus from the box,
    // which reports leaving again: one question, one partner at most.
    if (m_leavingPartner || !qryDoc->isOpen() || !pnlDocHeader->isEnabled())
        return;
    const QScopedValueRollback<bool> leaving(m_leavingPartner, true);
    const QString text = typed.trimmed();
    int partner = 0;
    QString name;
    const QList<TPartnerBox::Partner> found = cmbPartner->exactMatches(text);
    // Exactly one exact match is taken. Zero or several matches with a non-empty text ask whether
    // to create a partner. An empty text clears the partner.
    if (found.size() == 1) {
        partner = found.first().second;
        name = found.first().first;
    } else if (!text.isEmpty()) {
        const int answer = Messages().question(this, QString(), QStringLiteral("Создать нового партнера?"),
                                               MessageService::Ok | MessageService::Cancel, MessageService::Ok);
        if (answer == MessageService::Ok) {
            int key = 0;
            TfrmVocsInsert* dialog = PartnerCatalogClass();
            // A partner counts only when the dialog reports it was added with a nonzero key;
            // otherwise partner stays 0.
            if (dialog && dialog->AddByName(text, key) && key != 0) {
                LoadPartners();
                partner = key;
                name = dataModule().ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("LNAM"), key);
            }
        }
    }
    EnsureDatasetEditing(*qryDoc);
    // Past the guard, LPART is written on every call, and is 0 when nothing was chosen or created.
    qryDoc->field(QStringLiteral("LPART")).setValue(partner);
    if (partner == 0) {
        cmbPartner->showText(QString());
        LoadPartners();
    } else {
        cmbPartner->setPartners(cmbPartner->partners());
        cmbPartner->showText(name);
    }
    UpdateTitle();
}

void TfrmDocOper::RecordHistory(int key)
{
    // A store without visible users runs without a current user: nobody to record.
    trade::RecordHistory(dataModule(), m_kind, key, dataModule().CurrentUserKey, Clock::now());
}

void TfrmDocOper::HoldDocument()
{
    if (documentKey() == 0)
        return;
    // The user's name is read once: the document is held again after every save.
    if (m_holderName.isNull()) {
        const int user = dataModule().CurrentUserKey;
        m_holderName = user == 0
            ? QStringLiteral("")
            : dataModule().ReadFieldText(QStringLiteral("USERS_LIST"), QStringLiteral("LNAM"), user).trimmed();
    }
    // A document that is gone holds nothing: loading it tells the user.
    m_held = false;
    // m_held is cleared first, so a lock() that throws leaves it false.
    m_held = heldDocument().lock();
}

void TfrmDocOper::WriteHeld(const std::function<void(fb::Transaction&)>& write)
{
    tractDoc->startIfNeeded();
    try {
        // A retaining commit keeps the transaction running, and the lock lives as long as that
        // transaction.
        fb::TransactionGuard work(*tractDoc, fb::TransactionGuard::Mode::Retaining);
        write(*tractDoc);
        work.commit();
    } catch (...) {
        // The hold is taken again both when the write fails, before the error is passed on, and
        // after it succeeds.
        HoldAgain();
        throw;
    }
    HoldAgain();
}

void TfrmDocOper::HoldAgain()
{
    if (!m_held)
        return;
    m_held = false;
    m_held = heldDocument().lock();
}

trade::HeldDocument& TfrmDocOper::heldDocument()
{
    // A new HeldDocument is built when none exists or when the key or holder name has changed, for
    // example after CreateDocument assigns a new key.
    if (!m_heldDocument || m_heldDocument->documentKey() != documentKey() || m_heldDocument->userName() != m_holderName)
        m_heldDocument = std::make_unique<trade::HeldDocument>(*tractDoc, documentKey(), m_holderName);
    return *m_heldDocument;
}

void TfrmDocOper::ReleaseDocument()
{
    if (!m_held)
        return;
    m_held = false;
    // The lock lives as long as the transaction: nothing is written in it
    // while the document is only viewed, so ending it keeps the header as read.
    if (tractDoc->isActive())
        tractDoc->commitRetaining();
    // The lock record is cleared in a separate transaction on dbMain, committed at once and apart
    // from tractDoc.
    fb::Transaction note(dataModule().dbMain);
    trade::ForgetDocumentLock(note, documentKey());
    note.commit();
}

void TfrmDocOper::ShowHistory()
{
    ShowHistoryList({{QStringLiteral("DAT"), Qt::AlignLeft, QStringLiteral("Дата / Время"), 150},
                     {QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Пользователь"), 400}});
}

bool TfrmDocOper::PrintTemplates(int programKind)
{
    // Its result tells Print whether to close the editor.
    return PrintWithTemplate(dataModule(), this, programKind, documentKind(), PrintControllerClass(), documentKey());
}
