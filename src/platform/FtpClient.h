#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// An FTP client over libcurl for the exchange buffer: logon in passive mode,
// names of the login's current folder, upload, download and delete there.
// TLS is asked for and used when the server offers it (plain FTP otherwise).
// The password is never written to any log or message. Every operation is
// bounded in time: a server that stops answering ends it with a Russian
// message instead of hanging. Failures throw UserError with a Russian message
// only; the client's own text (the server's reply) goes to the log.
struct FtpSettings {
    QString server; // host or host:port
    QString login;
    QString password;
    int connectTimeoutSeconds = 15;
    // A transfer that moves no byte for this long is given up.
    int stallTimeoutSeconds = 20;
};

class FtpClient {
public:
    // Asked while a transfer runs: bytes done and expected (0 when unknown);
    // false cancels the operation.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    explicit FtpClient(FtpSettings settings);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // Connects and logs on; the status text becomes "connection established".
    void connectToServer();
    // The last status text: "connection established" after a logon, else the
    // client's last error.
    QString lastStatus() const { return m_status; }

    // Names in the login's current folder (NLST).
    QStringList listNames();
    // Uploads the local file under a temporary name and renames it to name
    // when complete, so that nobody lists a half-written file.
    void upload(const QString& localPath, const QString& name);
    // Downloads name into localPath (written as it arrives; the caller moves
    // it into place when this returns).
    void download(const QString& name, const QString& localPath);
    void remove(const QString& name);
    void close();

    // True when the last operation ended because the progress callback said so.
    bool cancelled() const { return m_cancelled; }

private:
    struct Curl;
    Curl& curl();
    QString baseUrl() const;
    void perform(const char* what);

    FtpSettings m_settings;
    Progress m_progress;
    QString m_status;
    bool m_cancelled = false;
    std::unique_ptr<Curl> m_curl;
};

// Names an FTP listing may hold are accepted only when they are plain names:
// no separators, no control characters, no "." or "..".
bool IsPlainRemoteName(const QString& name);
