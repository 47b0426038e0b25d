/*
 * Runs one reading of an outside file in a forked child process and reports how the child ended,
 * and defines the readings that run there. RunApart forks; the child runs the work and writes its
 * result text into a pipe. The parent reads the pipe until it closes or the time limit passes,
 * kills a child that overstays, and reaps it to get its exit status and peak memory.
 * ReadSheetBothRoutes and FillTemplate are the works passed in. Each either returns a short word
 * or throws, and RunApart turns a throw into result text.
 */
#include "HostileRuns.h"

#include "core/UserError.h"
#include "print/templates/TemplateDocument.h"
#include "sheets/ImportRows.h"
#include "sheets/ReadRoutes.h"
#include "sheets/SheetReader.h"

#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <limits>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hostile {

Reading RunApart(const std::function<QString()>& work, int limitMs)
{
    Reading run;
    int pipeEnds[2];
    // The pipe is made before fork so that both processes hold both of its ends.
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe");
    // The clock starts before fork, so the limit also covers the child's start.
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork");
    if (child == 0) {
        close(pipeEnds[0]);
        QString result;
        try {
            result = work();
        } catch (const UserError& e) {
            result = e.message();
        } catch (const std::exception& e) {
            result = QStringLiteral("exception: ") + QString::fromUtf8(e.what());
        }
        const QByteArray bytes = result.toUtf8();
        // write may accept fewer bytes than asked. The loop resumes from done until every byte is
        // written or write returns zero or less.
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = write(pipeEnds[1], bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        // _exit ends the child without running the at-exit handlers and static destructors it
        // inherited from the parent.
        _exit(0);
    }
    close(pipeEnds[1]);
    QByteArray result;
    for (;;) {
        // The remaining time is recomputed on every round. For example, with limitMs 10000 and
        // 9500 ms elapsed, poll waits at most 500 ms.
        const qint64 left = limitMs - clock.elapsed();
        pollfd fd{pipeEnds[0], POLLIN, 0};
        // When no time is left or poll times out, the child is killed with SIGKILL and the run is
        // marked Hung. The child is still reaped below.
        if (left <= 0 || poll(&fd, 1, int(left)) == 0) {
            kill(child, SIGKILL);
            run.end = Reading::End::Hung;
            break;
        }
        char buffer[4096];
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        // A read of 0 means the child closed its end of the pipe, either by finishing or by dying.
        if (n <= 0)
            break;
        result.append(buffer, n);
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    // wait4 blocks until this child ends and fills usage for that child alone.
    wait4(child, &status, 0, &usage);
    run.milliseconds = clock.elapsed();
    // Treats ru_maxrss as kilobytes, as Linux reports it. For example, 262144 becomes 256.
    run.peakMegabytes = usage.ru_maxrss / 1024;
    // A Hung run stays Hung even though its status shows SIGKILL. Otherwise a signal or a non-zero
    // exit marks the run Crashed, with signal 0 for a non-zero exit.
    if (run.end != Reading::End::Hung && (WIFSIGNALED(status) || WEXITSTATUS(status) != 0)) {
        run.end = Reading::End::Crashed;
        run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    run.result = QString::fromUtf8(result);
    return run;
}

QString ReadSheetBothRoutes(const QString& path)
{
    // Every sheet is converted to lines, and then import rows are read both by lines and by cells
    // with the same columns. The results are discarded; only a throw changes the outcome.
    const sheets::SheetBook book = sheets::ReadSpreadsheetFile(path);
    for (int s = 0; s < int(book.sheets.size()); ++s)
        sheets::TabSeparatedLines(book, s);
    sheets::ImportColumns columns;
    columns.name = QStringLiteral("1+\" \"+2");
    columns.quantity = QStringLiteral("3");
    columns.price = QStringLiteral("4");
    columns.withPrice = true;
    sheets::ReadImportRowsByLines(book, columns);
    sheets::ReadImportRowsByCells(book, columns);
    return QStringLiteral("read");
}

QString FillTemplate(const QByteArray& bytes, const QString& extension)
{
    templates::TemplateDocument doc(bytes, templates::FormatOfExtension(extension));
    templates::MarkerMap header(doc.dialect());
    header.set(QStringLiteral("NUM"), QStringLiteral("17"));
    header.set(QStringLiteral("DAT1"), QStringLiteral("05.03.2024"));
    doc.replaceMarkers(header);
    templates::LineTable lines;
    lines.tags = {QStringLiteral("D_NOPP"), QStringLiteral("D_LNAM")};
    for (int i = 1; i <= 3; ++i)
        lines.lines.append({{QStringLiteral("D_NOPP"), QString::number(i)}, {QStringLiteral("D_LNAM"), QStringLiteral("Товар")}});
    doc.fillLineTables(lines);
    doc.stripMacroTags();
    const QByteArray saved = doc.save();
    // What was filled is well-formed, nested and with attributes as the
    // template was (its lines may make more elements than a template may hold).
    xmlshape::Limits filled = templates::DefaultPackageLimits().xml;
    // Only the element count is lifted, because three filled lines may add more elements than a
    // template may hold. All other limits keep their defaults.
    filled.maxElements = std::numeric_limits<qint64>::max();
    xmlshape::Check shape(filled);
    try {
        // Only .xml entries are checked. A refusal is rethrown as std::runtime_error, which
        // RunApart turns into an "exception: " result.
        for (const templates::PackageEntry& e : templates::ReadPackage(saved, extension))
            if (e.name.endsWith(QLatin1String(".xml")))
                templates::CheckXml(e.name, e.data, shape);
    } catch (const templates::TemplateError& e) {
        throw std::runtime_error("the filled document is refused: " + e.message().toStdString());
    }
    return QStringLiteral("filled");
}

QString CorpusDir()
{
    return QStringLiteral(PANTRIX_TESTS_DIR "/hostile/data");
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

} // namespace hostile
