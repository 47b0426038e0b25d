// The hostile corpus (data/make_corpus.py: files nested deep, with repeated
// attributes, with many elements, with inflated declared sizes, and mutated
// real files) and the files that once crashed, hung or took gigabytes
// (data/received): each is refused with the Russian text naming the bound it
// passed, or read within its bounds, without a crash, in 3 s at most (they took 5–84 s or hung).
#include "HostileRuns.h"

#include "print/templates/TemplatePackage.h"
#include "print/templates/TemplateTexts.h"
#include "sheets/SheetFiles.h"
#include "sheets/SheetTexts.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace hostile;

namespace {

bool IsTemplate(const QString& name)
{
    return name.endsWith(QLatin1String(".docx")) || name.endsWith(QLatin1String(".odt"));
}

Reading ReadApart(const QString& path)
{
    const QString ext = QFileInfo(path).suffix();
    if (IsTemplate(path)) {
        const QByteArray bytes = FileBytes(path);
        return RunApart([&] { return FillTemplate(bytes, ext); }, 10000);
    }
    return RunApart([&] { return ReadSheetBothRoutes(path); }, 10000);
}

// The text a refusal of that outcome holds; empty when any ending will do.
QString Expected(const QString& outcome, bool isTemplate)
{
    const xmlshape::Limits& limits = isTemplate ? templates::DefaultPackageLimits().xml : sheets::files::XmlLimits;
    const QString prefix
        = isTemplate ? QStringLiteral("Печатная форма не принята: часть ") : QStringLiteral("не прочитан: его часть ");
    if (outcome == QLatin1String("depth"))
        return prefix + u'…' + xmlshape::ExcessText(xmlshape::Excess::Depth, limits);
    if (outcome == QLatin1String("attributes"))
        return prefix + u'…' + xmlshape::ExcessText(xmlshape::Excess::Attributes, limits);
    if (outcome == QLatin1String("elements"))
        return prefix + u'…' + xmlshape::ExcessText(xmlshape::Excess::Elements, limits);
    if (outcome == QLatin1String("declared"))
        return QStringLiteral("не прочитан: его листы объявляют");
    if (outcome == QLatin1String("damaged"))
        return QStringLiteral("повреждён или не является электронной таблицей");
    return QString();
}

// Whether the text holds the expected pieces in order ("…" between them).
bool Holds(const QString& text, const QString& expected)
{
    qsizetype at = 0;
    for (const QString& piece : expected.split(u'…')) {
        at = text.indexOf(piece, at);
        if (at < 0)
            return false;
        at += piece.size();
    }
    return true;
}

void ExpectEndedWell(const Reading& run)
{
    EXPECT_EQ(run.end, Reading::End::Finished) << "signal " << run.signal;
    EXPECT_FALSE(run.result.startsWith(QLatin1String("exception: "))) << run.result.toStdString();
    EXPECT_LT(run.milliseconds, 3000); // a few milliseconds each, but the sanitizers and a busy machine slow them
    EXPECT_LT(run.peakMegabytes, 512);
}

TEST(HostileCorpus, EachFileIsRefusedByItsBoundOrReadWithinBounds)
{
    const QString dir = CorpusDir();
    const QStringList rows = QString::fromUtf8(FileBytes(dir + "/corpus.tsv")).split(u'\n', Qt::SkipEmptyParts);
    int files = 0;
    for (const QString& row : rows) {
        if (row.startsWith(u'#'))
            continue;
        const QString name = row.section(u'\t', 0, 0);
        const QString outcome = row.section(u'\t', 1, 1);
        SCOPED_TRACE(name.toStdString());
        const Reading run = ReadApart(dir + u'/' + name);
        ExpectEndedWell(run);
        const QString expected = Expected(outcome, IsTemplate(name));
        if (!expected.isEmpty())
            EXPECT_TRUE(Holds(run.result, expected)) << run.result.toStdString();
        else
            EXPECT_TRUE(run.result == QLatin1String("read") || run.result == QLatin1String("filled")
                        || run.result.contains(QStringLiteral("Печатная форма"))
                        || run.result.contains(QStringLiteral("Файл \"")))
                << run.result.toStdString();
        ++files;
    }
    EXPECT_GE(files, 50);
}

// The bounds are exact: at the bound a file is read (the corpus's
// "deep250-attrs250" files), one past it is refused.
TEST(HostileCorpus, TheBoundsThemselvesAreAccepted)
{
    for (const QString& name : {QStringLiteral("tmpl-deep250-attrs250.docx"), QStringLiteral("tmpl-deep250-attrs250.odt"),
                                QStringLiteral("sheet-deep250-attrs250.xlsx"), QStringLiteral("sheet-deep250-attrs250.ods"),
                                QStringLiteral("sheet-dimensions-3000x100.xls")}) {
        SCOPED_TRACE(name.toStdString());
        const Reading run = ReadApart(CorpusDir() + u'/' + name);
        ExpectEndedWell(run);
        EXPECT_TRUE(run.result == QLatin1String("read") || run.result == QLatin1String("filled")) << run.result.toStdString();
    }
}

// Files that crashed the filler (nesting), hung or slowed the readers and
// the filler (attributes) and took gigabytes (.xls declaring whole sheets).
TEST(HostileCorpus, ReceivedFilesAreRefusedQuickly)
{
    const QDir dir(CorpusDir() + QStringLiteral("/received"));
    const QStringList names = dir.entryList(QDir::Files);
    ASSERT_GE(names.size(), 10);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const Reading run = ReadApart(dir.filePath(name));
        ExpectEndedWell(run);
        if (name.contains(QLatin1String("deep")) || name.contains(QLatin1String("sig11")))
            EXPECT_TRUE(run.result.contains(QStringLiteral("уровней вложенности"))) << run.result.toStdString();
        else if (name.contains(QLatin1String("slow")))
            EXPECT_TRUE(run.result.contains(QStringLiteral("атрибутов"))) << run.result.toStdString();
        else
            EXPECT_TRUE(run.result.contains(QStringLiteral("объявляют"))) << run.result.toStdString();
    }
}

} // namespace
