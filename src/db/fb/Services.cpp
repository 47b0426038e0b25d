#include "db/fb/Services.h"

#include "db/fb/FbEnvironment.h"
#include "db/fb/FbError.h"
#include "db/fb/Trace.h"

#include <firebird/Interface.h>

#include <QDebug>

#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

using namespace Firebird;

namespace fb {

namespace {

// The embedded engine runs a service's utility inside this process. A restore
// that reaches the end of a cut copy prints "Press return to reopen that
// file ... Name:" on the process's standard output and waits for an answer on
// its standard input (a terminal, an open pipe) that nobody gives; on end of
// input it gives up. While an embedded service runs, standard input is
// therefore the empty device and standard output goes nowhere (the service's
// own lines come through the service's output), and both are put back
// afterwards.
class QuietStandardStreams {
public:
    explicit QuietStandardStreams(bool embedded)
    {
        if (!embedded)
            return;
        m_lock = std::unique_lock<std::mutex>(mutex());
        std::fflush(stdout);
        m_saved[0] = quiet(STDIN_FILENO, O_RDONLY);
        m_saved[1] = quiet(STDOUT_FILENO, O_WRONLY);
    }
    ~QuietStandardStreams()
    {
        std::fflush(stdout);
        for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
            const int saved = m_saved[fd];
            if (saved >= 0) {
                ::dup2(saved, fd);
                ::close(saved);
            } else if (saved == -1) {
                ::close(fd);
            }
        }
    }
    QuietStandardStreams(const QuietStandardStreams&) = delete;
    QuietStandardStreams& operator=(const QuietStandardStreams&) = delete;

private:
    // Puts the empty device on fd; returns the saved descriptor, -1 when fd
    // was not open (the device stands in for the run), -2 when untouched.
    static int quiet(int fd, int mode)
    {
        const int empty = ::open("/dev/null", mode | O_CLOEXEC);
        if (empty < 0)
            return -2;
        if (empty == fd)
            return -1;
        int saved = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (saved < 0 || ::dup2(empty, fd) < 0) {
            if (saved >= 0)
                ::close(saved);
            saved = -2;
        }
        ::close(empty);
        return saved;
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    std::unique_lock<std::mutex> m_lock;
    int m_saved[2] = {-2, -2};
};

struct Xpb {
    IXpbBuilder* b;
    Xpb(ThrowStatusWrapper& st, unsigned kind) : b(Util()->getXpbBuilder(&st, kind, nullptr, 0)) { }
    ~Xpb() { b->dispose(); }
};

// Attaches to the service manager, starts the action built by fill, and reads
// the service's output lines until it ends.
void runService(const ServiceConnection& conn, const std::function<void(ThrowStatusWrapper&, IXpbBuilder*)>& fill,
                const ServiceOutput& output)
{
    PrepareEnvironment();
    const QuietStandardStreams quiet(conn.host.isEmpty());
    ThrowStatusWrapper st(Master()->getStatus());
    IService* svc = nullptr;
    try {
        Xpb attach(st, IXpbBuilder::SPB_ATTACH);
        attach.b->insertString(&st, isc_spb_user_name, conn.user.toUtf8().constData());
        if (!conn.password.isEmpty())
            attach.b->insertString(&st, isc_spb_password, conn.password.toUtf8().constData());
        const QByteArray name
            = conn.host.isEmpty() ? QByteArray("service_mgr") : (conn.host + QStringLiteral(":service_mgr")).toUtf8();
        IProvider* provider = Master()->getDispatcher();
        svc = provider->attachServiceManager(&st, name.constData(), attach.b->getBufferLength(&st), attach.b->getBuffer(&st));
        provider->release();

        Xpb start(st, IXpbBuilder::SPB_START);
        fill(st, start.b);
        svc->start(&st, start.b->getBufferLength(&st), start.b->getBuffer(&st));

        const unsigned char request[] = {isc_info_svc_line};
        unsigned char buffer[16384];
        bool done = false;
        while (!done) {
            svc->query(&st, 0, nullptr, sizeof request, request, sizeof buffer, buffer);
            const unsigned char* p = buffer;
            const unsigned char* end = buffer + sizeof buffer;
            while (p < end && *p != isc_info_end) {
                const unsigned char tag = *p++;
                if (tag == isc_info_svc_line) {
                    const int len = int(isc_portable_integer(p, 2));
                    p += 2;
                    if (len == 0) {
                        done = true;
                        break;
                    }
                    if (output)
                        output(QString::fromUtf8(reinterpret_cast<const char*>(p), len));
                    p += len;
                } else if (tag == isc_info_truncated || tag == isc_info_data_not_ready) {
                    break;
                } else {
                    break;
                }
            }
        }
        svc->detach(&st);
        svc = nullptr;
        st.dispose();
        if (conn.host.isEmpty())
            HoldEngine();
    } catch (const FbException& e) {
        Error err = Error::fromStatus(e.getStatus());
        if (svc)
            svc->release();
        st.dispose();
        Trace({TraceEvent::Kind::Error, conn.host, QString(), 0, err.text()});
        throw err;
    }
}

} // namespace

void Backup(const ServiceConnection& conn, const QString& databasePath, const QString& backupFile, const ServiceOutput& output)
{
    runService(
        conn,
        [&](ThrowStatusWrapper& st, IXpbBuilder* b) {
            b->insertTag(&st, isc_action_svc_backup);
            b->insertString(&st, isc_spb_dbname, databasePath.toUtf8().constData());
            b->insertString(&st, isc_spb_bkp_file, backupFile.toUtf8().constData());
            b->insertTag(&st, isc_spb_verbose);
        },
        output);
}

void Restore(const ServiceConnection& conn, const QString& backupFile, const QString& databasePath, int pageSize,
             const ServiceOutput& output)
{
    // The service ends without an error status also when it stopped part-way
    // (a cut copy ends its output after the last object it read, leaving a
    // database without rows, indexes or triggers): only its own last words say
    // that the restore went to the end.
    bool finished = false;
    QStringList errors;
    QStringList last;
    runService(
        conn,
        [&](ThrowStatusWrapper& st, IXpbBuilder* b) {
            b->insertTag(&st, isc_action_svc_restore);
            b->insertString(&st, isc_spb_bkp_file, backupFile.toUtf8().constData());
            b->insertString(&st, isc_spb_dbname, databasePath.toUtf8().constData());
            b->insertInt(&st, isc_spb_options, isc_spb_res_replace);
            if (pageSize > 0)
                b->insertInt(&st, isc_spb_res_page_size, pageSize);
            b->insertTag(&st, isc_spb_verbose);
        },
        [&](const QString& line) {
            const QString text = line.trimmed();
            if (text.contains(QLatin1String("finishing, closing, and going home")))
                finished = true;
            if (text.contains(QLatin1String("ERROR:"), Qt::CaseSensitive))
                errors.append(text);
            if (!text.isEmpty())
                last = {text};
            if (output)
                output(line);
        });
    if (finished && errors.isEmpty())
        return;
    // One Russian sentence; the service's own words go to the log.
    const QString words = (errors.isEmpty() ? last : errors.mid(0, 5)).join(QStringLiteral(" / "));
    qWarning().noquote() << "restore of" << backupFile << "stopped:" << words;
    Trace({TraceEvent::Kind::Error, conn.host, QString(), 0, words});
    throw Error(QStringLiteral("Архив \"%1\" неполный или поврежден: восстановление из него не дошло до конца.").arg(backupFile));
}

QStringList Validate(const ServiceConnection& conn, const QString& databasePath, const ServiceOutput& output)
{
    QStringList errors;
    runService(
        conn,
        [&](ThrowStatusWrapper& st, IXpbBuilder* b) {
            b->insertTag(&st, isc_action_svc_validate);
            b->insertString(&st, isc_spb_dbname, databasePath.toUtf8().constData());
        },
        [&](const QString& line) {
            // Lines start with the time: "12:00:00.00 Error: Index 1 is corrupt ...",
            // "12:00:00.00 Relation 128 (T) : 16 ERRORS found".
            const QString text = line.trimmed();
            if (text.contains(QLatin1String(" Error: ")) || text.contains(QLatin1String("ERRORS found")))
                errors.append(text);
            if (output)
                output(line);
        });
    return errors;
}

} // namespace fb
