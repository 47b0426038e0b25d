#include "db/fb/Services.h"

#include "db/fb/FbEnvironment.h"
#include "db/fb/FbError.h"
#include "db/fb/Trace.h"

#include <firebird/Interface.h>

#include <fcntl.h>
#include <mutex>
#include <unistd.h>

using namespace Firebird;

namespace fb {

namespace {

// The embedded engine runs a service's utility inside this process. A restore
// that reaches the end of a cut copy asks for the next volume on the
// process's standard input and waits for an answer (a terminal, an open pipe)
// that nobody gives; on end of input it gives up. While an embedded service
// runs, standard input is therefore the empty device, and put back afterwards.
class QuietStandardInput {
public:
    explicit QuietStandardInput(bool embedded)
    {
        if (!embedded)
            return;
        m_lock = std::unique_lock<std::mutex>(mutex());
        const int empty = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (empty < 0)
            return;
        if (empty == STDIN_FILENO) {
            m_saved = -1; // there was none: the empty device stands in for the run
            return;
        }
        m_saved = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (m_saved < 0 || ::dup2(empty, STDIN_FILENO) < 0) {
            if (m_saved >= 0)
                ::close(m_saved);
            m_saved = -2;
        }
        ::close(empty);
    }
    ~QuietStandardInput()
    {
        if (m_saved >= 0) {
            ::dup2(m_saved, STDIN_FILENO);
            ::close(m_saved);
        } else if (m_saved == -1) {
            ::close(STDIN_FILENO);
        }
    }
    QuietStandardInput(const QuietStandardInput&) = delete;
    QuietStandardInput& operator=(const QuietStandardInput&) = delete;

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    std::unique_lock<std::mutex> m_lock;
    int m_saved = -2; // -2: untouched; -1: there was no standard input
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
    const QuietStandardInput quiet(conn.host.isEmpty());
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
    QString text
        = QStringLiteral("Архив \"%1\" неполный или поврежден: восстановление из него не дошло до конца.").arg(backupFile);
    if (!errors.isEmpty())
        text += QLatin1Char('\r') + errors.mid(0, 5).join(QLatin1Char('\r'));
    else if (!last.isEmpty())
        text += QStringLiteral("\rПоследнее сообщение сервиса: ") + last.last();
    const Error err(text);
    Trace({TraceEvent::Kind::Error, conn.host, QString(), 0, err.text()});
    throw err;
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
