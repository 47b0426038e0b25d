#include "Doc/Editor/Doc.h"

#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/FbError.h"
#include "db/fb/Transaction.h"
#include "options/StoreOptions.h"
#include "print/forms/SelectPrintForm.h"
#include "trade/Documents.h"
#include "trade/Numbering.h"
#include "widgets/ErrorMessage.h"
#include "widgets/KeyQueue.h"
#include "widgets/SharedDialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

TfrmDoc::TfrmDoc(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmEditorBase(dm, owner)
{
    tractDoc = std::make_unique<fb::Transaction>(dm.dbMain);
    tractDoc->setDefaultAction(fb::EndAction::Commit);
    qryDoc = new Query(*tractDoc, this);
    qryDoc->setCachedUpdates(true);
    // Keys typed ahead wait for the editor and its picking panels.
    new TKeyQueue(this);
    buildUi();
}

TfrmDoc::~TfrmDoc()
{
    // The query goes before its transaction, which commits when it stops.
    delete qryDoc;
    qryDoc = nullptr;
    try {
        if (tractDoc && tractDoc->isActive())
            tractDoc->commit();
    } catch (const std::exception&) {
        // Nothing was left to write: unsaved header changes were rolled back at closing.
    }
}

void TfrmDoc::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QWidget* bar = BuildCommandBar(Qt::ToolButtonTextUnderIcon, false);
    actPrint = AddCommand(QStringLiteral("Печать"), QStringLiteral("Вывод документа на печать"), 5013);
    layout->addWidget(bar);

    pnlDocHeader = new QWidget(this);
    pnlDocHeader->setObjectName(QStringLiteral("pnlDocHeader"));
    headerLayout = new QHBoxLayout(pnlDocHeader);
    lblDocName = new QLabel(pnlDocHeader);
    edtNum = new QLineEdit(pnlDocHeader);
    edtNum->setObjectName(QStringLiteral("edtNum"));
    edtNum->setMaxLength(20);
    SetHelpContext(edtNum, 5015);
    lblFrom = new QLabel(QStringLiteral("от"), pnlDocHeader);
    edtDat1 = new QLineEdit(pnlDocHeader);
    edtDat1->setObjectName(QStringLiteral("edtDat1"));
    edtDat1->setInputMask(QStringLiteral("99.99.9999;_"));
    // Room for a whole date and a number of a few characters.
    edtDat1->setMinimumWidth(edtDat1->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 12);
    edtNum->setMinimumWidth(edtNum->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    SetHelpContext(edtDat1, 5016);
    headerLayout->addWidget(lblDocName);
    headerLayout->addWidget(edtNum);
    headerLayout->addWidget(lblFrom);
    headerLayout->addWidget(edtDat1);
    layout->addWidget(pnlDocHeader);

    pnlExtra = new QWidget(this);
    pnlExtra->setObjectName(QStringLiteral("pnlExtra"));
    pnlExtra->hide();
    layout->addWidget(pnlExtra);
    pgctrlDocPanes = new QStackedWidget(this);
    layout->addWidget(pgctrlDocPanes, 1);

    BindHeaderEdit(edtNum, QStringLiteral("NUM"));
    BindHeaderEdit(edtDat1, QStringLiteral("DAT1"), true);

    connect(actCorrect, &QAction::triggered, this, [this] { RunCommand([this] { Correct(); }); });
    connect(actSave, &QAction::triggered, this, &TfrmDoc::Save);
    connect(actDelete, &QAction::triggered, this, &TfrmDoc::Delete);
    connect(actHistory, &QAction::triggered, this, &TfrmDoc::History);
    connect(actPrint, &QAction::triggered, this, &TfrmDoc::Print);
}

void TfrmDoc::BindHeaderEdit(QLineEdit* edit, const QString& fieldName, bool date)
{
    m_bound.append({edit, fieldName, date});
    const Bound bound = m_bound.last();
    connect(edit, &QLineEdit::textEdited, this, [this, bound] {
        if (m_showing)
            return;
        RunCommand([this, &bound] { storeBound(bound); });
        UpdateTitle();
    });
}

void TfrmDoc::storeBound(const Bound& bound)
{
    if (!qryDoc->isOpen())
        return;
    EnsureDatasetEditing(*qryDoc);
    Field& field = qryDoc->field(bound.field);
    if (bound.date) {
        // A text that is not a date clears the field.
        const QDate date = ParseDateText(bound.edit->text());
        if (date.isValid())
            field.setValue(date);
        else
            field.clear();
    } else {
        field.setValue(bound.edit->text());
    }
}

void TfrmDoc::ShowBoundEdits()
{
    m_showing = true;
    for (const Bound& bound : m_bound) {
        Field* field = qryDoc->isOpen() ? qryDoc->findField(bound.field) : nullptr;
        if (!field) {
            bound.edit->clear();
            continue;
        }
        bound.edit->setText(bound.date ? DateText(field->asDate()) : field->displayText());
    }
    m_showing = false;
}

bool TfrmDoc::headerEditable() const
{
    return pnlDocHeader->isEnabled();
}

void TfrmDoc::PrepareForm()
{
    m_prepared = true;
}

void TfrmDoc::InitEditor()
{
    m_keyTable.clear();
    m_saved = false;
    m_closingAfterSave = false;
    m_helpContext = 0;
    ConfigureQueries();
}

void TfrmDoc::ApplyMode()
{
    if (isNewDocument()) {
        actDelete->setVisible(false);
        actCorrect->setVisible(false);
        actPrint->setVisible(false);
        CreateDocument();
        SetEditable(true);
        edtNum->setFocus();
    } else {
        SetEditable(false);
        LoadDocument();
        actSave->setVisible(false);
    }
}

void TfrmDoc::ShowEditor()
{
    show();
}

void TfrmDoc::LoadDocument()
{
    ShowHeader();
}

void TfrmDoc::SaveDocument()
{
    EnsureEditing();
    BeforeSave();
    try {
        // Posts the header when it is being edited, writes it and commits keeping the context.
        PostAndCommit(*qryDoc);
        tractDoc->commit();
    } catch (const fb::Error& e) {
        ShowErrorMessage(this, e);
        throw TDocAbort();
    }
    // The commit let the document go; an editor still changing it holds it again.
    if (headerEditable())
        HoldDocument();
    else
        ReleaseDocument();
    LoadDocument();
    m_saved = true;
}

void TfrmDoc::CreateDocument()
{
    if (NumbersNewDocuments())
        trade::LockNumbering(*tractDoc);
    m_request->key = m_dm.NextKey(m_keyTable);
    LoadDocument();
    InsertHeader();
    InitNewHeader();
    PostAndCommit(*qryDoc);
    HoldDocument();
    ShowBoundEdits();
    UpdateTitle();
}

void TfrmDoc::InsertHeader()
{
    qryDoc->append();
}

void TfrmDoc::ShowHeader()
{
    ShowBoundEdits();
    UpdateTitle();
}

void TfrmDoc::UpdateTitle()
{
    setWindowTitle(lblDocName->text() + QLatin1Char(' ') + edtNum->text() + QStringLiteral(" от ") + edtDat1->text());
}

void TfrmDoc::RecordHistory(int) { }

void TfrmDoc::BeforeSave() { }

void TfrmDoc::ShowHistory() { }

void TfrmDoc::ConfigureQueries() { }

void TfrmDoc::SetEditable(bool on)
{
    pnlDocHeader->setEnabled(on);
}

void TfrmDoc::InitNewHeader()
{
    qryDoc->field(QStringLiteral("PRKEY")).setValue(documentKey());
    qryDoc->field(QStringLiteral("DAT1")).setValue(Clock::today());
    qryDoc->post();
    qryDoc->edit();
}

void TfrmDoc::RefreshJournal()
{
    RefreshJournalOf(className());
}

void TfrmDoc::DeleteDocument()
{
    // What the header shows unsaved goes with the document. The stored
    // document goes whole in one transaction (lines, headers, history), or
    // stays whole.
    qryDoc->cancelUpdates();
    HoldDocument();
    try {
        trade::DeleteGoodsDocument(*tractDoc, documentKey());
    } catch (...) {
        // The refusal rolled the header's transaction back, and the hold with it.
        try {
            HoldDocument();
        } catch (const std::exception&) {
            // The refusal is what the user is told.
        }
        throw;
    }
    ReleaseDocument();
}

void TfrmDoc::DiscardUnsaved()
{
    if (m_closingAfterSave)
        return;
    if (isNewDocument())
        DeleteDocument();
    if (tractDoc->isActive()) {
        qryDoc->cancelUpdates();
        qryDoc->close();
        tractDoc->rollback();
    }
    ReleaseDocument();
}

void TfrmDoc::KeepAtSystemEnd()
{
    // Changes of the header not saved go, as they would with a killed program.
    if (tractDoc->isActive()) {
        qryDoc->cancelUpdates();
        qryDoc->close();
        tractDoc->rollback();
    }
    ReleaseDocument();
}

void TfrmDoc::HoldDocument() { }

void TfrmDoc::ReleaseDocument() { }

void TfrmDoc::EnsureEditing()
{
    EnsureDatasetEditing(*qryDoc);
}

void TfrmDoc::PrintStandard() { }

void TfrmDoc::OpenDocument(std::unique_ptr<TDocInfo> info)
{
    if (!m_prepared) {
        PrepareForm();
        OrderHeaderFocus();
    }
    m_request = std::move(info);
    if (!m_request)
        m_request = std::make_unique<TDocInfo>();
    InitEditor();
    ApplyMode();
    ShowEditor();
}

void TfrmDoc::OrderHeaderFocus()
{
    // The header's controls in reading order (the order of its layout), then
    // the page below it: the kinds add their controls after the lines exist.
    QList<QWidget*> chain;
    std::function<void(QLayout*)> walk = [&](QLayout* layout) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (QWidget* w = item->widget()) {
                if (w->focusPolicy() & Qt::TabFocus)
                    chain << w;
                else if (w->layout())
                    walk(w->layout());
            } else if (QLayout* inner = item->layout()) {
                walk(inner);
            }
        }
    };
    walk(headerLayout);
    if (QWidget* page = pgctrlDocPanes->currentWidget()) {
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
                chain << w;
                break;
            }
        }
    }
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void TfrmDoc::AbandonOpening()
{
    // A new document created meanwhile is removed.
    if (isNewDocument() && documentKey() != 0)
        RunCommand([this] { DeleteDocument(); });
}

void TfrmDoc::Correct()
{
    if (headerEditable())
        return;
    // Held first: a document another workstation is changing stays in view.
    // Then read again, so that the correction starts from what is stored.
    HoldDocument();
    LoadDocument();
    actDelete->setVisible(false);
    actCorrect->setVisible(false);
    actPrint->setVisible(false);
    EnsureDatasetEditing(*qryDoc);
    pnlDocHeader->setEnabled(true);
    pgctrlDocPanes->setEnabled(true);
    SetEditable(true);
    actSave->setVisible(true);
    edtNum->setFocus();
}

void TfrmDoc::Save()
{
    if (!RunCommand([this] { SaveDocument(); }))
        return;
    m_closingAfterSave = true;
    CloseEditor();
}

void TfrmDoc::Delete()
{
    if (headerEditable())
        return;
    const int answer
        = Messages().question(this, QStringLiteral("Удаление"), QStringLiteral("Вы уверенны, что хотите удалить документ?"),
                              MessageService::Yes | MessageService::No, MessageService::No);
    if (answer == MessageService::Yes && !RunCommand([this] {
            // Held before anything goes: lines are not deleted from a
            // document that another workstation is changing.
            HoldDocument();
            DeleteDocument();
        })) {
        ReleaseDocument();
        return;
    }
    // The document is gone or stays as it was; nothing is left to discard.
    m_closingAfterSave = true;
    CloseEditor();
}

void TfrmDoc::History()
{
    RunCommand([this] { ShowHistory(); });
}

void TfrmDoc::Print()
{
    bool closeAfter = false;
    RunCommand([this, &closeAfter] {
        if (headerEditable()) {
            SaveDocument();
            SetEditable(false);
        }
        const StoreOptions options = StoreOptions::Snapshot(m_dm);
        const PrintSet set = ChoosePrintSet(this, options);
        if (set == PrintSet::Cancelled)
            return;
        closeAfter = true;
        if (set == PrintSet::Standard) {
            PrintStandard();
        } else if (set == PrintSet::Templates) {
            // Cancelling the program, closing the chooser without a choice or
            // a print that did not happen (said) keeps the editor open.
            closeAfter = false;
            const int program = ChooseTemplateProgram(this, options);
            closeAfter = program != 0 && PrintTemplates(program);
        }
    });
    if (closeAfter) {
        m_closingAfterSave = true;
        CloseEditor();
    }
}

bool TfrmDoc::PrintTemplates(int programKind)
{
    (void)programKind;
    return false;
}

bool TfrmDoc::CloseDocument()
{
    // At the system's request nothing is asked and nothing written is undone.
    if (SystemEnding()) {
        try {
            KeepAtSystemEnd();
        } catch (const std::exception&) {
            // The program ends all the same; what was committed stays.
        }
        return true;
    }
    // A new document that cannot be removed completely stays open.
    if (!RunCommand([this] { DiscardUnsaved(); }))
        return false;
    m_closing = true;
    // A saved document is let go now, not when the window is destroyed.
    RunCommand([this] {
        if (tractDoc->isActive()) {
            qryDoc->close();
            tractDoc->commit();
        }
        ReleaseDocument();
    });
    RunCommand([this] { RecordHistory(documentKey()); });
    RefreshJournal();
    return true;
}

void TfrmDoc::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Esc closes only a document being viewed.
        if (!pnlDocHeader->isEnabled())
            CloseEditor();
        event->accept();
        return;
    }
    TfrmOnTaskBar::keyPressEvent(event);
}
