#pragma once

#include "Doc/DocInfo.h"
#include "Doc/Editor/EditorBase.h"
#include "db/DataStoreProto.h"

#include <QList>
#include <QString>

#include <exception>
#include <memory>

class Field;
class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolBar;
class QToolButton;
class Query;
class TdtmdlDataStoreProto;

namespace fb {
class Transaction;
}

// A document editor window: a header of number and date, the commands
// "Коррекция", "Сохранить", "Удалить", "История", "Печать", "Закрыть", and
// the header query qryDoc with its transaction tractDoc.
//
// An editor is created, then opened with OpenDocument; closing it discards
// what was not saved, records the visit in the document's history, refreshes
// the journal of its kind and destroys the window.
class TfrmDoc : public TfrmEditorBase {
    Q_OBJECT
public:
    TfrmDoc(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDoc() override;

    QString className() const override { return QStringLiteral("TfrmDoc"); }

    // The operations, in their order.
    virtual void PrepareForm();
    virtual void InitEditor();
    virtual void ApplyMode();
    virtual void ShowEditor();
    virtual void LoadDocument();
    virtual void SaveDocument();
    // Closing when the system ends the program: what was committed stays
    // (the lines written, a new document's header with them) and the
    // header's sums follow its lines; nothing is asked.
    virtual void KeepAtSystemEnd();
    virtual void CreateDocument();
    virtual void InsertHeader();
    virtual void ShowHeader();
    virtual void UpdateTitle();
    virtual void RecordHistory(int key);
    virtual void BeforeSave();
    virtual void ShowHistory();
    virtual void ConfigureQueries();
    virtual void SetEditable(bool on);
    virtual void InitNewHeader();
    // Whether a new document is numbered when it is created. Such a document
    // takes its key and its number under the store's numbering lock, held by
    // the header's transaction until the header's first write: the next
    // number follows the newest key, so keys and numbers must rise together,
    // and two workstations never take the same number.
    virtual bool NumbersNewDocuments() { return false; }
    virtual void RefreshJournal();
    virtual void DeleteDocument();
    virtual void DiscardUnsaved();
    virtual void EnsureEditing();
    virtual void PrintStandard();
    // Prints through a template of the word processor (1 Word, 2 Writer);
    // false when no template was chosen. Editors of documents without an
    // OPER header have none.
    virtual bool PrintTemplates(int programKind);
    void OpenDocument(std::unique_ptr<TDocInfo> info) override;

    // Tab walks the header in reading order, then into the page below it.
    void OrderHeaderFocus();

    // Commands.
    virtual void Correct();
    // Holds the document for this editor while it is changed, so that other
    // workstations cannot change it meanwhile (refused with a message when
    // another holds it), and lets it go.
    virtual void HoldDocument();
    virtual void ReleaseDocument();
    void Save();
    void Delete();
    void History();
    // "Печать": saves an editable document, prints, and closes the window.
    virtual void Print();

    bool isSaved() const { return m_saved; }
    bool headerEditable() const;
    const QString& keyTable() const { return m_keyTable; }

    // Command panel: the base's commands and "Печать".
    QAction* actPrint = nullptr;
    // Header.
    QWidget* pnlDocHeader = nullptr;
    QHBoxLayout* headerLayout = nullptr;
    QLabel* lblDocName = nullptr;
    QLineEdit* edtNum = nullptr;
    QLabel* lblFrom = nullptr;
    QLineEdit* edtDat1 = nullptr;
    QWidget* pnlExtra = nullptr;
    QStackedWidget* pgctrlDocPanes = nullptr;

    Query* qryDoc = nullptr;
    std::unique_ptr<fb::Transaction> tractDoc;

protected:
    // Binds a line edit to a header field: shown by ShowBoundEdits, written
    // into the header as the user types. Date fields take "dd.mm.yyyy"; a text
    // that is not a date clears the field.
    void BindHeaderEdit(QLineEdit* edit, const QString& fieldName, bool date = false);
    void ShowBoundEdits();

    void setKeyTable(const QString& table) { m_keyTable = table; }
    void setClosingAfterSave(bool on) { m_closingAfterSave = on; }
    bool closingAfterSave() const { return m_closingAfterSave; }
    bool CloseDocument() override;
    void AbandonOpening() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Bound {
        QLineEdit* edit;
        QString field;
        bool date;
    };
    void buildUi();
    void storeBound(const Bound& bound);

    QString m_keyTable;
    QList<Bound> m_bound;
    bool m_saved = false;
    bool m_closingAfterSave = false;
    bool m_prepared = false;
    bool m_showing = false;
};

// Creates an editor of class T for the global data module and opens the
// document in it; an editor that cannot open its document is shown the error
// and goes away.
template <class T>
void OpenDocEditorWindow(QWidget* owner, std::unique_ptr<TDocInfo> info);

template <class T>
void OpenDocEditorWindow(QWidget* owner, std::unique_ptr<TDocInfo> info)
{
    TdtmdlDataStoreProto* dm = TdtmdlDataStoreProto::instance();
    if (!dm)
        return;
    auto* editor = new T(*dm, owner);
    editor->OpenWithin(std::move(info));
}
