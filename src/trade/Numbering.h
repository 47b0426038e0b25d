#pragma once

#include <QString>

class Query;

// Numbers of new documents.
namespace trade {

// The number after the newest document of a kind (the highest key): its NUM
// read as a whole number plus 1; "1" when there is none or its NUM is not a
// whole number (the text is not reduced to its digits). Reads in the query's
// transaction, so that a caller numbering inside its own work sees its own rows.
QString NextDocumentNumber(Query& reader, int kind);

// The number after the newest document of a kind, as the editors propose it:
// its NUM reduced to its digits ("A17" → "17") read as a whole number plus 1;
// "1" when there is none or no digits.
QString NextDigitsNumber(Query& reader, int kind);

// The next money-out number (payments to suppliers and other expenses, kind 11).
QString NextPaymentNumber(Query& reader);

} // namespace trade
