#pragma once

#include "trade/Exchange.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class FtpClient;

// The places exchange files travel through: a folder (on this computer, the
// network, or a USB flash drive) or an FTP server. Only names of the
// program's own exchange-file form are listed, fetched or deleted; any other
// name is refused before it reaches the file system or the server.
namespace trade {

class ExchangeBuffer {
public:
    virtual ~ExchangeBuffer() = default;
    // The exchange files present, in the order the folder or server gives them.
    virtual QStringList Names() = 0;
    // Writes a new file whole: a reader never sees half of it.
    virtual void Put(const QString& name, const QByteArray& bytes) = 0;
    // A local path holding the file's content (a fetched copy for FTP).
    virtual QString Fetch(const QString& name) = 0;
    // Drops a copy made by Fetch (nothing for a folder).
    virtual void Release(const QString& localPath) { Q_UNUSED(localPath); }
    virtual void Remove(const QString& name) = 0;
    // The message when a file could not be written.
    virtual QString PutFailedText() const = 0;
};

class FolderExchangeBuffer : public ExchangeBuffer {
public:
    explicit FolderExchangeBuffer(QString folder) : m_folder(std::move(folder)) { }
    const QString& folder() const { return m_folder; }
    QStringList Names() override;
    // Creates a missing folder (one level) first.
    void Put(const QString& name, const QByteArray& bytes) override;
    QString Fetch(const QString& name) override;
    void Remove(const QString& name) override;
    QString PutFailedText() const override
    {
        return QStringLiteral("Не удалось сформировать и положить в буфер обмена этот документ!");
    }

private:
    QString m_folder;
};

class FtpExchangeBuffer : public ExchangeBuffer {
public:
    explicit FtpExchangeBuffer(FtpClient& client) : m_client(client) { }
    QStringList Names() override;
    // Through a local temporary file, deleted after the upload.
    void Put(const QString& name, const QByteArray& bytes) override;
    // Downloads into a unique temporary file and moves it to a unique name
    // of its own only when the transfer is complete.
    QString Fetch(const QString& name) override;
    void Release(const QString& localPath) override;
    void Remove(const QString& name) override;
    QString PutFailedText() const override { return QStringLiteral("Не удалось сформировать этот документ для буфера обмена!"); }

private:
    FtpClient& m_client;
};

// Throws UserError unless the name is of the exchange-file form.
void RequireExchangeFileName(const QString& name);

// The entries of a buffer for a kind: its files of that kind with their
// senders recognised; unrecognised ones only when showAll. captions receives
// each entry's text.
QList<TNameImportFile> ListExchangeFiles(TdtmdlDataStoreProto& dm, ExchangeBuffer& buffer, ExchangeKind kind, bool showAll,
                                         QStringList* captions = nullptr);

// Sends the grid to the partner: own identifier (made when empty), the
// partner's export identifier (made when empty), the file named by the
// moment. Returns the file name. Throws UserError with the transport's text.
QString SendExchangeDocument(TdtmdlDataStoreProto& dm, ExchangeBuffer& buffer, ExchangeKind kind, int partnerKey,
                             const TDingerDataIntermediate& grid);

} // namespace trade
