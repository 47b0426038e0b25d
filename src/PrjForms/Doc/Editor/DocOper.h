#pragma once

#include "Doc/Editor/Doc.h"
#include "Doc/Editor/PartnerBox.h"

#include <functional>
#include <memory>

namespace fb {
class Transaction;
}
namespace trade {
class HeldDocument;
}

class QGroupBox;
class QToolButton;
class TfrmVocsInsert;

// An editor whose header is one OPER row of a document kind, with a partner
// box and the document's history log.
class TfrmDocOper : public TfrmDoc {
    Q_OBJECT
public:
    TfrmDocOper(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocOper() override;

    QString className() const override { return QStringLiteral("TfrmDocOper"); }

    void InitEditor() override;
    void LoadDocument() override;
    void ShowHeader() override;
    void RecordHistory(int key) override;
    void ShowHistory() override;
    void ConfigureQueries() override;
    void InitNewHeader() override;
    // The header row is locked in the header transaction (trade::LockDocument).
    void HoldDocument() override;
    void ReleaseDocument() override;
    bool holdsDocument() const { return m_held; }
    virtual void OpenHeader();
    // A new quick-add dialog for a partner of this kind (freed by itself).
    virtual TfrmVocsInsert* PartnerCatalogClass() = 0;
    // PARTS.TYP offered in the partner box.
    virtual int PartnerKind() const = 0;
    virtual void LoadPartners();
    virtual QString PrintControllerClass() const { return QStringLiteral("TZOMGReportsControllerOperProto"); }
    // The template chooser for the kind, then the chosen template filled for this document.
    bool PrintTemplates(int programKind) override;

    // The partner box was left with the text.
    void PartnerLeft(const QString& text);
    int documentKind() const { return m_kind; }

    QGroupBox* grpPartner = nullptr;
    TPartnerBox* cmbPartner = nullptr;
    QToolButton* btnPartnerDown = nullptr;

protected:
    void setDocumentKind(int kind) { m_kind = kind; }
    // Writes into the document in the header's transaction and commits it at
    // once (what the header dataset holds unsaved is not written), then holds
    // the document again: committing ends the lock.
    void WriteHeld(const std::function<void(fb::Transaction&)>& write);
    // After the header's transaction was committed or rolled back while the
    // document was held: holds it again.
    void HoldAgain();
    // The statements that hold this document and write its sums, prepared once.
    trade::HeldDocument& heldDocument();
    // Shows the partner group (kinds with a partner).
    void ShowPartnerGroup(const QString& caption);

private:
    bool m_held = false;
    std::unique_ptr<trade::HeldDocument> m_heldDocument;
    bool m_leavingPartner = false;
    QString m_holderName; // null until first read
    int m_kind = 0;
};
