#pragma once

// The loopback FTP server of ftp_server.py (pyftpdlib), run by the system's
// own Python, in a folder of its own; stopped with the object.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

class FtpTestServer {
public:
    FtpTestServer(const QString& folder, const QString& mode = QStringLiteral("normal"))
        : m_root(folder + QStringLiteral("/ftproot"))
    {
        QDir().mkpath(m_root);
        const QString portFile = folder + QStringLiteral("/ftp.port");
        QFile::remove(portFile);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(PANTRIX_TESTS_DIR "/trade/ftp_server.py"), QStringLiteral("--root"), m_root,
                         QStringLiteral("--port-file"), portFile, QStringLiteral("--mode"), mode});
        // Waits for the server to write its port (or to end).
        for (int i = 0; i < 400 && !QFile::exists(portFile) && m_process.state() != QProcess::NotRunning; ++i)
            QThread::msleep(50);
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly))
            m_port = file.readAll().trimmed().toInt();
    }
    ~FtpTestServer()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    int port() const { return m_port; }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    const QString& root() const { return m_root; }
    QStringList files() const { return QDir(m_root).entryList(QDir::Files, QDir::Name); }

private:
    QString m_root;
    QProcess m_process;
    int m_port = 0;
};
