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

// Editors are found by their class name, so that journals, reports and
// catalogs know an editor only by name and do not depend on the editors.
using DocEditorOpener = std::function<void(QWidget* owner, std::unique_ptr<TDocInfo> info)>;

void RegisterDocEditor(const QString& editorClass, DocEditorOpener opener);
// Creates the editor of that class and opens the document in it; false when no
// editor is registered under the name.
bool OpenDocEditor(const QString& editorClass, QWidget* owner, std::unique_ptr<TDocInfo> info);

// Opens an existing document from a report or a card: only when the main
// window's command of the document kind's journal (journalClass) is allowed
// to the user; otherwise the user is told so and nothing opens. False when
// nothing opened.
bool OpenDocumentFromReport(QWidget* owner, const QString& editorClass, const QString& journalClass, int key);
