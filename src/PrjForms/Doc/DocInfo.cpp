/*
 * Refreshes the main window's current page, but only when it is a document journal whose editor
 * class name matches.
 */
#include "Doc/DocInfo.h"

#include "widgets/WindowBases.h"

void RefreshJournalOf(const QString& editorClass, int key)
{
    TPaneHost* host = TPaneHost::main();
    if (!host)
        return;
    auto* journal = dynamic_cast<TDocJournal*>(host->currentPane());
    if (journal && journal->editorClassName() == editorClass)
        journal->RefreshJournal(key);
}
