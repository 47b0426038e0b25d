/*
 * Wraps one reused libcurl easy handle to log on to an FTP server, list names in the login folder,
 * and upload, download or delete single files there. The first call to curl() creates the handle;
 * every later call resets it and applies the common options. Each public operation then sets its
 * URL and callbacks and calls perform(), which maps libcurl's result code to a UserError and keeps
 * the client's own error text in m_status. Uploads go to "name.part" and are renamed after the
 * transfer. close() drops the handle, so the next operation opens a new session.
 */
#include "platform/FtpClient.h"

#include "core/UserError.h"

#include <QDebug>
#include <QFile>
#include <QUrl>

#include <curl/curl.h>

namespace {

// Status text that lastStatus() returns after any successful perform(), not only after a logon.
const QString kEstablished = QStringLiteral("connection established");

// libcurl needs curl_global_init before any handle is made; a function-local static of this type
// in the constructor runs it once per process.
struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// libcurl write callback for downloads: returning anything other than size*count makes libcurl
// stop the transfer with a write error, which perform() reports with the generic failure message.
size_t writeToFile(char* data, size_t size, size_t count, void* user)
{
    auto* file = static_cast<QFile*>(user);
    const qint64 n = qint64(size * count);
    return file->write(data, n) == n ? size_t(n) : 0;
}

// libcurl read callback for uploads: returns 0 at end of file, which ends the upload, and aborts
// the transfer when QFile::read fails.
size_t readFromFile(char* data, size_t size, size_t count, void* user)
{
    auto* file = static_cast<QFile*>(user);
    const qint64 n = file->read(data, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// Collects an NLST reply in memory; returning 0 when the total would pass 4 MiB (4194304 bytes)
// stops the transfer with a write error.
size_t writeToBytes(char* data, size_t size, size_t count, void* user)
{
    auto* bytes = static_cast<QByteArray*>(user);
    // A listing is names only: a server that sends megabytes is not one of ours.
    if (bytes->size() + qint64(size * count) > 4 * 1024 * 1024)
        return 0;
    bytes->append(data, qsizetype(size * count));
    return size * count;
}

// Owns a curl_slist of raw FTP commands and frees it on destruction; it must outlive the perform()
// that uses it, because libcurl keeps only the pointer to the list.
class SList {
public:
    ~SList() { curl_slist_free_all(m_list); }
    void append(const QString& line) { m_list = curl_slist_append(m_list, line.toUtf8().constData()); }
    curl_slist* get() const { return m_list; }

private:
    curl_slist* m_list = nullptr;
};

} // namespace

// Heap-held so that the error buffer address given to CURLOPT_ERRORBUFFER stays fixed while the
// handle exists.
struct FtpClient::Curl {
    CURL* handle = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    ~Curl()
    {
        if (handle)
            curl_easy_cleanup(handle);
    }
};

// Rejects CR, LF and every other character below 0x20, so a name put directly into an RNFR, RNTO
// or DELE command stays a single command line; names longer than 255 characters are also refused.
bool IsPlainRemoteName(const QString& name)
{
    if (name.isEmpty() || name.size() > 255 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

FtpClient::FtpClient(FtpSettings settings) : m_settings(std::move(settings))
{
    static GlobalInit init;
}

FtpClient::~FtpClient() = default;

// curl_easy_reset clears every option but keeps the handle's open connections, so each operation
// starts from the same settings while a logged-on session can be reused.
FtpClient::Curl& FtpClient::curl()
{
    if (!m_curl) {
        m_curl = std::make_unique<Curl>();
        m_curl->handle = curl_easy_init();
        // A failed curl_easy_init is reported with the same message as an unreachable server.
        if (!m_curl->handle)
            throw UserError(QStringLiteral("Не удается найти FTP-сервер!"));
    }
    CURL* h = m_curl->handle;
    curl_easy_reset(h);
    // The error buffer must be set again after every reset, and it is emptied so that perform()
    // can tell a fresh libcurl message from none.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_curl->error);
    m_curl->error[0] = 0;
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which matters when operations
    // run outside the main thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    // libcurl copies string options, so these local byte arrays may go away when curl() returns.
    const QByteArray login = m_settings.login.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    curl_easy_setopt(h, CURLOPT_USERNAME, login.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    // Explicit TLS when the server offers it; plain FTP with servers that do not.
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    // Passive mode, plain PASV (some servers and firewalls mishandle EPSV).
    curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 0L);
    // Connect timeout covers connecting and logging on; the response timeout bounds each wait for
    // a server reply.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(m_settings.connectTimeoutSeconds));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_settings.stallTimeoutSeconds));
    // With a limit of 1 byte/s for stallTimeoutSeconds, a transfer that moves nothing for 20 s
    // (the default) ends with CURLE_OPERATION_TIMEDOUT.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(m_settings.stallTimeoutSeconds));
    // Progress reporting must be switched on for the transfer callback below to be called at all.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(
        h, CURLOPT_XFERINFOFUNCTION,
        +[](void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) -> int {
            auto* self = static_cast<FtpClient*>(user);
            if (!self->m_progress)
                return 0;
            // Any upload byte count marks an upload, and the upload numbers are reported;
            // otherwise the download numbers are reported, with a total of 0 while the size is
            // unknown.
            const bool up = ultotal > 0 || ulnow > 0;
            if (!self->m_progress(up ? qint64(ulnow) : qint64(dlnow), up ? qint64(ultotal) : qint64(dltotal))) {
                // Returning nonzero makes libcurl abort with CURLE_ABORTED_BY_CALLBACK; the flag
                // tells perform() that the user asked for it.
                self->m_cancelled = true;
                return 1;
            }
            return 0;
        });
    return *m_curl;
}

QString FtpClient::baseUrl() const
{
    QString server = m_settings.server.trimmed();
    if (!server.contains(QStringLiteral("://")))
        server = QStringLiteral("ftp://") + server;
    if (!server.endsWith(QLatin1Char('/')))
        server += QLatin1Char('/');
    return server;
}

// Needs curl() to have been called first, because it dereferences m_curl without checking it.
void FtpClient::perform(const char* what)
{
    // Cleared before each run, so cancelled() describes only the latest operation.
    m_cancelled = false;
    const CURLcode rc = curl_easy_perform(m_curl->handle);
    if (rc == CURLE_OK) {
        m_status = kEstablished;
        return;
    }
    // The client's own text: it names the server and the reply, never the
    // password. It goes to the log; the user reads the Russian sentence only.
    const QString detail = QString::fromUtf8(m_curl->error[0] ? m_curl->error : curl_easy_strerror(rc));
    m_status = detail;
    qWarning().noquote() << "FTP" << what << "failed:" << detail;
    // An abort counts as a user cancel only when the progress callback set the flag.
    if (rc == CURLE_ABORTED_BY_CALLBACK && m_cancelled)
        throw UserError(QStringLiteral("Операция прервана."));
    // Errors that mean the connection stalled or broke mid-transfer share one message.
    if (rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_PARTIAL_FILE || rc == CURLE_RECV_ERROR || rc == CURLE_SEND_ERROR
        || rc == CURLE_GOT_NOTHING || rc == CURLE_FTP_ACCEPT_TIMEOUT)
        throw UserError(QStringLiteral("FTP-сервер перестал отвечать. Операция прервана."));
    if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_URL_MALFORMAT)
        throw UserError(QStringLiteral("Не удается найти FTP-сервер!"));
    if (rc == CURLE_LOGIN_DENIED)
        throw UserError(QStringLiteral("FTP-сервер отклонил имя пользователя или пароль."));
    // Everything else, including a rejected RNFR, RNTO or DELE or an overfull listing, ends with
    // the generic failure message.
    throw UserError(QStringLiteral("FTP-сервер не выполнил операцию. Операция прервана."));
}

// NOBODY on the folder URL makes libcurl connect, log on and change to that folder without
// transferring any data.
void FtpClient::connectToServer()
{
    Curl& c = curl();
    const QByteArray url = baseUrl().toUtf8();
    curl_easy_setopt(c.handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(c.handle, CURLOPT_NOBODY, 1L);
    // Emptied first so that, on failure, the status holds only the error text of this attempt.
    m_status.clear();
    perform("connect");
}

QStringList FtpClient::listNames()
{
    Curl& c = curl();
    const QByteArray url = baseUrl().toUtf8();
    QByteArray bytes;
    curl_easy_setopt(c.handle, CURLOPT_URL, url.constData());
    // DIRLISTONLY makes libcurl send NLST instead of LIST, so each line of the reply is one bare
    // name.
    curl_easy_setopt(c.handle, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(c.handle, CURLOPT_WRITEFUNCTION, writeToBytes);
    curl_easy_setopt(c.handle, CURLOPT_WRITEDATA, &bytes);
    perform("list");
    QStringList names;
    // Lines are split on LF, and a trailing CR is dropped, so both LF and CRLF replies work. Empty
    // lines are skipped, so an empty folder yields an empty list.
    for (const QByteArray& line : bytes.split('\n')) {
        QString name = QString::fromUtf8(line);
        if (name.endsWith(QLatin1Char('\r')))
            name.chop(1);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

void FtpClient::upload(const QString& localPath, const QString& name)
{
    if (!IsPlainRemoteName(name))
        throw UserError(QStringLiteral("Недопустимое имя файла на FTP-сервере."));
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Не удалось прочитать файл: ") + localPath);
    // The data goes to "name.part"; the rename commands run only after the transfer succeeds, so a
    // partial upload never appears under name.
    const QString partName = name + QStringLiteral(".part");
    Curl& c = curl();
    // Only the file part is percent-encoded, so spaces or '#' in a name cannot change the URL's
    // meaning.
    const QByteArray url = (baseUrl() + QString::fromLatin1(QUrl::toPercentEncoding(partName))).toUtf8();
    SList after;
    after.append(QStringLiteral("RNFR ") + partName);
    after.append(QStringLiteral("RNTO ") + name);
    curl_easy_setopt(c.handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(c.handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c.handle, CURLOPT_READFUNCTION, readFromFile);
    curl_easy_setopt(c.handle, CURLOPT_READDATA, &file);
    // Giving the size lets the server know the length and gives the progress callback a nonzero
    // total.
    curl_easy_setopt(c.handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    curl_easy_setopt(c.handle, CURLOPT_POSTQUOTE, after.get());
    perform("upload");
}

// localPath is truncated before the transfer. On failure it is left holding whatever had arrived
// when perform() threw.
void FtpClient::download(const QString& name, const QString& localPath)
{
    if (!IsPlainRemoteName(name))
        throw UserError(QStringLiteral("Недопустимое имя файла на FTP-сервере."));
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UserError(QStringLiteral("Не удалось записать файл: ") + localPath);
    Curl& c = curl();
    const QByteArray url = (baseUrl() + QString::fromLatin1(QUrl::toPercentEncoding(name))).toUtf8();
    curl_easy_setopt(c.handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(c.handle, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(c.handle, CURLOPT_WRITEDATA, &file);
    perform("download");
    // QFile buffers its writes; flushing here turns a failed final write into an error before the
    // caller moves the file.
    if (!file.flush())
        throw UserError(QStringLiteral("Не удалось записать файл: ") + localPath);
}

// The folder URL with NOBODY logs on without a transfer, then the DELE command runs after it.
void FtpClient::remove(const QString& name)
{
    if (!IsPlainRemoteName(name))
        throw UserError(QStringLiteral("Недопустимое имя файла на FTP-сервере."));
    Curl& c = curl();
    const QByteArray url = baseUrl().toUtf8();
    SList after;
    after.append(QStringLiteral("DELE ") + name);
    curl_easy_setopt(c.handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(c.handle, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c.handle, CURLOPT_POSTQUOTE, after.get());
    perform("delete");
}

// Destroying the handle closes its connections; the next operation creates a new handle and logs
// on again.
void FtpClient::close()
{
    m_curl.reset();
    m_status.clear();
}
