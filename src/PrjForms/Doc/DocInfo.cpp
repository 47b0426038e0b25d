#include "Doc/DocInfo.h"

#include "widgets/WindowBases.h"

#include <QHash>

namespace {
QHash<QString, DocEditorOpener>& editors()
{
    static QHash<QString, DocEditorOpener> registry;
    return registry;
}
} // namespace

void RegisterDocEditor(const QString& editorClass, DocEditorOpener opener)
{
    editors().insert(editorClass, std::move(opener));
}

bool OpenDocEditor(const QString& editorClass, QWidget* owner, std::unique_ptr<TDocInfo> info)
{
    const auto it = editors().constFind(editorClass);
    if (it == editors().constEnd() || !*it)
        return false;
    (*it)(owner, std::move(info));
    return true;
}

void RefreshJournalOf(const QString& editorClass, int key)
{
    TPaneHost* host = TPaneHost::main();
    if (!host)
        return;
    auto* journal = dynamic_cast<TDocJournal*>(host->currentPane());
    if (journal && journal->editorClassName() == editorClass)
        journal->RefreshJournal(key);
}
