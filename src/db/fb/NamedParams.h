#pragma once

#include <QString>
#include <QStringList>

namespace fb {

// A statement text with its named parameters (":PRKEY") turned into positional
// ones ("?"). Text inside string literals (both quote styles: in dialect 1 a
// double-quoted text is a string too) and inside comments is left alone.
// names[i] is the name of the i-th "?"; an unnamed "?" in the text gets an empty name.
struct PositionalSql {
    QString sql;
    QStringList names;
};

PositionalSql RewriteNamedParams(const QString& sql);

// When sql[i] starts a string literal (either quote; a doubled quote stays
// inside) or a comment ("--" to the line end, "/* */"), the index just past it;
// otherwise i.
qsizetype SkipLiteralOrComment(const QString& sql, qsizetype i);

} // namespace fb
