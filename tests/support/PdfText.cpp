/*
 * Runs poppler's command-line tools on a written PDF and returns their output as text: page texts
 * laid out as printed, or a page saved as a PNG picture for review.
 */
#include "support/PdfText.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

QString Poppler(const QString& tool, const QStringList& arguments)
{
    QProcess p;
    p.start(tool, arguments);
    // A run that exceeds 30 s or exits with a nonzero code gives a marker text with its error
    // output, not an exception.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(tool, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList PdfPages(const QString& pdf)
{
    QStringList pages = Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).split(u'\f');
    // pdftotext ends every page with a form feed, which leaves a blank last piece to drop.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString SavePdfPicture(const QString& pdf, const QString& name, int page)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../test-output/print");
    QDir().mkpath(folder);
    const QString base = QDir(folder).absoluteFilePath(name);
    Poppler(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), pdf, base});
    return base + QStringLiteral(".png");
}
