#pragma once

#include <QString>
#include <QStringList>

class Query;

namespace trade {

// The order of entry of document lines "D": by key, read through the index
// of the condition, not by walking the lines' key.
extern const QString LinesInEntryOrder;

// The statements through which a goods document's lines (DETAIL) are read
// and written line by line: the lines of the document :PRKEY with their
// goods' name, unit and barcode; one INSERT per line that takes its key from
// the generator and returns the stored line; an UPDATE that writes only over
// the line as it was read (a line changed on another workstation is reported
// with the query's stale-row text); DELETE and the read-back of one line.
void SetDocumentLineStatements(Query& q);

// The UPDATE of a line by its key that writes the columns given only over
// the line as it was read (the columns given and those only checked, each
// as the query read it), and the query's stale-row text for a line changed
// on another workstation meanwhile: such a line is read again and the values
// typed stay, to be written again or cancelled. For windows that correct a
// few columns of lines read with statements of their own.
void SetLineModifyStatement(Query& q, const QStringList& written, const QStringList& checked = {});

} // namespace trade
