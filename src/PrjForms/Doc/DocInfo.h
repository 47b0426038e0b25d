#pragma once

#include "widgets/DocEditors.h"

#include <QString>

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
