#pragma once

// Small word-processor templates made from XML text, and an independent
// reading of filled documents (QXmlStreamReader over the unpacked parts).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace fixtures {

QString Escape(const QString& text);

// Word: a paragraph of one run, a paragraph of several runs, a table.
QString WordP(const QString& text);
QString WordRuns(const QStringList& runs);
QString WordTable(const QList<QStringList>& rows);
QByteArray Docx(const QString& body);

// Writer: the same.
QString WriterP(const QString& text);
QString WriterSpans(const QStringList& spans);
QString WriterTable(const QList<QStringList>& rows);
QByteArray Odt(const QString& body);

QByteArray Rtf(const QString& body);

// A document as read back: its paragraphs, and per table its rows' texts
// (cells joined by " | ").
struct ReadBack {
    QStringList paragraphs;
    QList<QStringList> tables;
    QString text() const { return paragraphs.join(QLatin1Char('\n')); }
    // Markers left: "<NAME>" anywhere in the text.
    QStringList markersLeft() const;
};
// ext: "docx" or "odt". Fails the test (returns empty) on damaged output.
ReadBack Read(const QByteArray& bytes, const QString& ext);

} // namespace fixtures
