#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

// What a document editor is opened with: new document (mode 0, key 0) or an
// existing one (mode 1, its OPER.PRKEY). The editor owns it.
struct TDocInfo {
    enum Mode : quint8 { New = 0, Existing = 1 };
    quint8 mode = New;
    int key = 0;
};

// Editors are found by their class name, so that a journal knows its editor
// only by name and the journals do not depend on the editors.
using DocEditorOpener = std::function<void(QWidget* owner, std::unique_ptr<TDocInfo> info)>;

void RegisterDocEditor(const QString& editorClass, DocEditorOpener opener);
// Creates the editor of that class and opens the document in it; false when no
// editor is registered under the name.
bool OpenDocEditor(const QString& editorClass, QWidget* owner, std::unique_ptr<TDocInfo> info);

// A page that lists documents of one editor's kind and can be refreshed.
class TDocJournal {
public:
    virtual ~TDocJournal() = default;
    // The class name of the editor that opens this journal's documents.
    virtual QString editorClassName() const = 0;
    // Reads the list again; key 0 keeps the current row.
    virtual void RefreshJournal(int key) = 0;
};

// When the page shown in the main window is a journal whose editor class is
// exactly editorClass, refreshes it on the document with the key (0: keeping
// its current row).
void RefreshJournalOf(const QString& editorClass, int key = 0);
