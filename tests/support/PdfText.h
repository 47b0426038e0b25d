#pragma once

// Reading written PDF files back with poppler's command-line programs.
#include <QString>
#include <QStringList>

// Runs pdftotext, pdfinfo or pdftoppm; their output, or "<tool failed: …>".
QString Poppler(const QString& tool, const QStringList& arguments);
// The text of every page, laid out as printed (pdftotext -layout).
QStringList PdfPages(const QString& pdf);
// A page (the first unless told) as <name>.png in build/test-output/print, for review.
QString SavePdfPicture(const QString& pdf, const QString& name, int page = 1);
