#pragma once

#include "Doc/DocInfo.h"
#include "trade/MoneyDocuments.h"
#include "Doc/Editor/EditorBase.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TdtmdlDataStoreProto;
class TfrmVocsInsertReason;
class TPartnerBox;

// The money document editor: number, date, reason, amount and the commands
// "Коррекция", "Сохранить", "Удалить", "История", "Закрыть".
//
// A new document gets its key at once but is written only by "Сохранить"
// (closing it unsaved writes nothing; the key is not reused). An existing one
// is shown read-only until "Коррекция"; payments of documents and
// prepayments can be viewed and deleted but not corrected. The rows are
// written by trade/MoneyDocuments; closing records one history row for a
// document opened existing, saving records it for a saved one, deleting
// records none. The window frees itself when it closes and refreshes the
// money journal shown in the main window.
class TfrmOperProto : public TfrmEditorBase {
    Q_OBJECT
public:
    TfrmOperProto(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmOperProto() override;

    QString className() const override { return QStringLiteral("TfrmOperProto"); }

    // The operations, in their order.
    // OPER.TYP of the editor's documents.
    virtual int DocumentKind() const = 0;
    // REASONS.TYP offered in the reason box.
    virtual int ReasonKind() const = 0;
    // The quick-add dialog for a new reason (created with new; it frees itself).
    virtual TfrmVocsInsertReason* ReasonDialog() = 0;
    virtual void InitEditor();
    virtual void ApplyMode();
    virtual void LoadReasons();
    virtual void CreateDocument();
    virtual void ShowHeader();
    virtual void CheckBeforeSave();
    // The print-mode choice: PrintChosenForm with it.
    virtual void PrintCallback(int formIndex, bool withoutPreview);
    virtual void PrintChosenForm(int formIndex, bool withoutPreview) = 0;
    virtual QStringList PrintFormList() const = 0;
    virtual void CheckCorrectionAllowed();
    virtual void CheckDeletionAllowed();
    // Keeps the request, InitEditor, ApplyMode, shows the window. Throws what
    // stops the opening ("Документ не существует!").
    void OpenDocument(std::unique_ptr<TDocInfo> info) override;

    // Commands.
    void Correct();
    void Save();
    void Delete();
    void History();

    // The caption: the label, " " and the number.
    void UpdateTitle();
    // The reason box was left with the text: the reason it names, or a new
    // one made through the quick-add dialog, or none.
    void ReasonLeft(const QString& text);
    // Sets LREASON and shows the reason's name (nothing for 0).
    void SetReason(int reasonKey);

    // The document as the fields show it.
    trade::MoneyDocument document() const;
    bool headerEditable() const;
    bool historyWritten() const { return m_historyWritten; }
    const QList<trade::ReasonName>& reasons() const { return m_reasons; }

    QWidget* pnlHeader = nullptr; // the header; its fields are enabled while editing
    QLabel* lblDocName = nullptr;
    QLineEdit* edtNum = nullptr;
    QLabel* lblFrom = nullptr;
    QLineEdit* edtDat1 = nullptr;
    QGroupBox* grpReason = nullptr;
    TPartnerBox* cmbReason = nullptr;
    QToolButton* btnReasonDrop = nullptr;
    QGroupBox* grpSum = nullptr;
    QLineEdit* edtSum = nullptr;
    QGroupBox* grpPrint = nullptr;
    QComboBox* cmbPrintForms = nullptr;
    QCheckBox* chkWithoutPreview = nullptr;

protected:
    // What a descendant adds to the document from its own fields, and shows.
    virtual void CollectHeader(trade::MoneyDocument& document) const { (void)document; }
    virtual void ShowOwnFields(const trade::MoneyDocument& document) { (void)document; }
    // After LREASON changed.
    virtual void ReasonChanged() { }
    // Enter in the amount field.
    virtual void AmountEntered();
    // Records the visit once per window (only with a logged-on user).
    void RecordHistory();

    // The layout under the header where descendants put their groups.
    QVBoxLayout* bodyLayout = nullptr;
    // The document as read or created: what the fields do not show.
    trade::MoneyDocument m_doc;

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool CloseDocument() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetEditable(bool on);
    QString ReasonName(int reasonKey) const;

    QList<trade::ReasonName> m_reasons;
    bool m_historyWritten = false;
    bool m_saved = false;
    bool m_closeWithoutQuestion = false;
    bool m_settingReason = false;
    bool m_editable = true;
};

// Adds the purpose "Примечание" (PURP1) and its suggestion: choosing a reason
// while the purpose is empty copies the purpose of the latest document of the
// kind with that reason. Money documents have no printed form.
class TfrmPayment : public TfrmOperProto {
    Q_OBJECT
public:
    TfrmPayment(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmPayment"); }

    void ApplyMode() override;
    void PrintChosenForm(int formIndex, bool withoutPreview) override;
    QStringList PrintFormList() const override;

    QGroupBox* grpPurpose = nullptr;
    QLineEdit* edtPurpose = nullptr;

protected:
    void CollectHeader(trade::MoneyDocument& document) const override;
    void ShowOwnFields(const trade::MoneyDocument& document) override;
    void ReasonChanged() override;
    void AmountEntered() override;
};

// "Расход №": money paid out (kind 11) with the money-out reasons (kind 2),
// numbered when "PayIssueAutoNum" is on. Expenses only: a supplier payment
// is made from its incoming document, a prepayment from the income journal.
class TfrmPaymentIssue : public TfrmPayment {
    Q_OBJECT
public:
    TfrmPaymentIssue(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmPaymentIssue"); }

    int DocumentKind() const override { return 11; }
    int ReasonKind() const override { return 2; }
    TfrmVocsInsertReason* ReasonDialog() override;
    void InitEditor() override;
    void ApplyMode() override;
    void CreateDocument() override;

protected:
    void AmountEntered() override;
};
