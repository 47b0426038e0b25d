#pragma once

#include "Doc/DocInfo.h"
#include "widgets/ErrorMessage.h"
#include "widgets/WindowBases.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QAction;
class QToolBar;
class Query;
class TdtmdlDataStoreProto;
struct TGridColumn;

// Stops a command quietly: the user has been told already, or chose to stop.
struct TDocAbort : std::exception {
    const char* what() const noexcept override { return "aborted"; }
};

// What every document editor window shares, goods documents and money
// documents alike: the data module, the request the window was opened with,
// the command bar ("Коррекция", "Сохранить", "Удалить", "История" and the
// editor's own commands on the left; "Справка", "Что это?", "Закрыть" on the
// right), running a command with its error shown, the document's history,
// help, and the frame of opening and closing.
//
// Closing: closeEvent asks CloseDocument once (false keeps the window open);
// a window that never showed a document, or is already closing, just closes.
class TfrmEditorBase : public TfrmOnTaskBar {
    Q_OBJECT
public:
    TfrmEditorBase(TdtmdlDataStoreProto& dm, QWidget* owner);
    ~TfrmEditorBase() override;

    // Opens the request in the window. Throws what stops the opening.
    virtual void OpenDocument(std::unique_ptr<TDocInfo> info) = 0;
    // OpenDocument for a window created with new: a failure is shown and the
    // window goes away (AbandonOpening undoes what the opening began). True
    // when the document opened.
    bool OpenWithin(std::unique_ptr<TDocInfo> info);

    TDocInfo* request() const { return m_request.get(); }
    // The document's key (the request's).
    int documentKey() const { return m_request ? m_request->key : 0; }
    bool isNewDocument() const { return m_request && m_request->mode == TDocInfo::New; }
    int helpContext() const { return m_helpContext; }
    TdtmdlDataStoreProto& dataModule() const { return m_dm; }

    void Help();
    // Closes the window (the closing steps run in closeEvent).
    void CloseEditor();

    // Command bar.
    QToolBar* tlbarCommands = nullptr;
    QAction* actCorrect = nullptr;
    QAction* actSave = nullptr;
    QAction* actDelete = nullptr;
    QAction* actHistory = nullptr;
    QToolBar* tlbarRight = nullptr;
    QAction* actHelp = nullptr;
    QAction* actWhatsThis = nullptr;
    QAction* actClose = nullptr;

protected:
    // The command bar with the four document commands and the right-hand
    // part; the caller puts it into its layout and adds its own commands with
    // AddCommand. "Что это?" is offered only when asked for.
    QWidget* BuildCommandBar(Qt::ToolButtonStyle style, bool whatsThis);
    // Adds a command button to the left part of the bar.
    QAction* AddCommand(const QString& caption, const QString& hint, int helpContext);
    // Runs a command: errors are shown, TDocAbort stops quietly.
    template <class F>
    bool RunCommand(F&& command);
    // The document's history (who opened and changed it, when) in a list
    // window: the columns and how the extra fields are shown.
    void ShowHistoryList(const QList<TGridColumn>& columns, const std::function<void(Query&)>& formatFields = {});

    // The closing steps; false keeps the window open. The base sets the
    // closing flag once they agreed.
    virtual bool CloseDocument() = 0;
    // After a failed opening, before the window goes.
    virtual void AbandonOpening() { }

    void setHelpContext(int context) { m_helpContext = context; }

    void closeEvent(QCloseEvent* event) override;

    TdtmdlDataStoreProto& m_dm;
    std::unique_ptr<TDocInfo> m_request;
    int m_helpContext = 0;
    // Set once the window goes: the closing steps ran or are not wanted.
    bool m_closing = false;
};

template <class F>
bool TfrmEditorBase::RunCommand(F&& command)
{
    try {
        command();
        return true;
    } catch (const TDocAbort&) {
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
    return false;
}
