/*
 * Implements the folder and FTP exchange buffers and the listing and sending built on them. Every
 * call that takes a file name first passes it through RequireExchangeFileName, so only names of
 * the exchange-file form reach the folder or the FTP client. The folder buffer works on the files
 * in place. The FTP buffer goes through temporary files on this computer: Put writes one and
 * uploads it, and Fetch downloads into one and returns its path, which the caller hands back to
 * Release. ListExchangeFiles parses each listed name and looks up its sender, and
 * SendExchangeDocument gathers both identifiers, names the file by the current moment and puts the
 * grid's text.
 */
#include "trade/ExchangeBuffer.h"

#include "core/Clock.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "platform/FtpClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryFile>

namespace trade {

void RequireExchangeFileName(const QString& name)
{
    if (!IsExchangeFileName(name))
        throw UserError(QStringLiteral("Недопустимое имя файла обмена: ") + name.left(80));
}

// --- Folder

QStringList FolderExchangeBuffer::Names()
{
    QDir dir(m_folder);
    QStringList names;
    // Hidden and system files are listed too, unsorted, so Names keeps the folder's own order; the
    // *.dgr filter is only a first cut, and each entry is still checked against the full form.
    const QStringList entries = dir.entryList({QStringLiteral("*.dgr")}, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString& name : entries)
        if (IsExchangeFileName(name))
            names.append(name);
    return names;
}

void FolderExchangeBuffer::Put(const QString& name, const QByteArray& bytes)
{
    RequireExchangeFileName(name);
    QDir dir(m_folder);
    // Only one level is created: QDir::mkdir fails when the parent folder is missing as well, and
    // then the put is refused.
    if (!dir.exists() && !QDir().mkdir(m_folder))
        throw UserError(QStringLiteral("Не могу восстановить папку для обмена документами или не имею к ней доступа.\rПапка: ")
                        + m_folder);
    QSaveFile file(dir.filePath(name));
    // QSaveFile writes to a temporary file and renames it onto the target only on commit, so a
    // short write or a failed commit leaves nothing under the exchange name.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw UserError(PutFailedText());
}

QString FolderExchangeBuffer::Fetch(const QString& name)
{
    RequireExchangeFileName(name);
    return QDir(m_folder).filePath(name);
}

void FolderExchangeBuffer::Remove(const QString& name)
{
    RequireExchangeFileName(name);
    const QString path = QDir(m_folder).filePath(name);
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw UserError(QStringLiteral("Не удалось удалить файл: ") + path);
}

// --- FTP

QStringList FtpExchangeBuffer::Names()
{
    QStringList names;
    for (const QString& name : m_client.listNames())
        if (IsExchangeFileName(name) && !names.contains(name))
            names.append(name);
    return names;
}

void FtpExchangeBuffer::Put(const QString& name, const QByteArray& bytes)
{
    RequireExchangeFileName(name);
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("pantrix-exchange-XXXXXX.out")));
    // The bytes are flushed before close so the upload reads them all; the temporary file is
    // deleted when it leaves scope at the end of Put.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        throw UserError(PutFailedText());
    file.close();
    m_client.upload(file.fileName(), name);
}

QString FtpExchangeBuffer::Fetch(const QString& name)
{
    RequireExchangeFileName(name);
    // The download goes into a .part temporary file so that an interrupted transfer never leaves a
    // file under the final name; it is closed first so the client can write to its path.
    QTemporaryFile part(QDir(QDir::tempPath()).filePath(QStringLiteral("pantrix-exchange-XXXXXX.part")));
    if (!part.open())
        throw UserError(QStringLiteral("Не удалось загрузить файл"));
    part.close();
    m_client.download(name, part.fileName());
    // Complete: give the copy a unique name of its own.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString target = QDir(QDir::tempPath())
                                   .filePath(QStringLiteral("pantrix-exchange-%1-%2")
                                                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
                                                 .arg(name));
        if (QFileInfo::exists(target))
            continue;
        if (part.rename(target)) {
            part.setAutoRemove(false);
            return target;
        }
    }
    // After 16 failed attempts the .part file is deleted as part leaves scope.
    throw UserError(QStringLiteral("Не удалось загрузить файл"));
}

void FtpExchangeBuffer::Release(const QString& localPath)
{
    // An empty path is ignored, and a failed removal is not reported.
    if (!localPath.isEmpty())
        QFile::remove(localPath);
}

void FtpExchangeBuffer::Remove(const QString& name)
{
    RequireExchangeFileName(name);
    m_client.remove(name);
}

// --- Listing and sending

QList<TNameImportFile> ListExchangeFiles(TdtmdlDataStoreProto& dm, ExchangeBuffer& buffer, ExchangeKind kind, bool showAll,
                                         QStringList* captions)
{
    QList<TNameImportFile> list;
    for (const QString& fileName : buffer.Names()) {
        const auto name = ParseExchangeFileName(fileName);
        if (!name || name->kind != int(kind))
            continue;
        // The sender is the partner whose stored import identifier equals the exchange key
        // (receiver + "_" + sender); 0 means nobody is recognised.
        const int sender = ExchangeSender(dm, name->exchangeKey());
        if (sender == 0 && !showAll)
            continue;
        // An unrecognised entry keeps PartnerKey 0 but carries its exchange key, so it can later
        // be assigned to a partner.
        list.append({fileName, sender, name->exchangeKey()});
        if (captions)
            captions->append(ExchangeListCaption(
                kind, *name, sender ? dm.ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("LNAM"), sender) : QString()));
    }
    return list;
}

QString SendExchangeDocument(TdtmdlDataStoreProto& dm, ExchangeBuffer& buffer, ExchangeKind kind, int partnerKey,
                             const TDingerDataIntermediate& grid)
{
    const QString own = OwnExchangeId(dm);
    if (own.isEmpty())
        throw UserError(QStringLiteral("В опциях программы не указан идентификатор владельца склада.\r\rУкажите его!"));
    QString exportId = ExportExchangeId(dm, partnerKey);
    if (exportId.isEmpty())
        exportId = MakeExportExchangeId(dm, partnerKey);
    // Both identifiers are checked here, just before they become fields of the file name.
    if (!IsExchangeIdentifier(own) || !IsExchangeIdentifier(exportId))
        throw UserError(QStringLiteral("Идентификатор должен иметь только английские буквы и цифры. Операция прервана."));
    const QString name = MakeExchangeFileName(own, exportId, kind, Clock::now());
    buffer.Put(name, ExchangeFileText(grid));
    return name;
}

} // namespace trade
