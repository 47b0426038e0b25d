/*
 * Imports another store database as a new store. The user chooses a file, and the caption is
 * suggested from that file's option list. On OK the source's version is read and a newer one is
 * refused. The source is then backed up into a scratch file, restored as the next store file in
 * the Databases folder and upgraded when it is older, and the path is kept in m_imported. The
 * source is attached through the data module's dbMain and closed again after each read. A tool
 * window shows each long step.
 */
#include "StoreAdmin/ImportDB.h"

#include "core/ErrorText.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "core/Version.h"
#include "database/ScriptRunner.h"
#include "database/StoreCreation.h"
#include "database/Upgrade.h"
#include "database/BackupCopies.h"
#include "db/DataStoreProto.h"
#include "db/Master.h"
#include "db/fb/FbError.h"
#include "platform/FileOps.h"
#include "platform/ProgramRoot.h"
#include "widgets/WidgetHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One picker per process. While it is empty, choose() uses the system open dialog.
TfrmImportDB::FilePicker& filePicker()
{
    static TfrmImportDB::FilePicker picker;
    return picker;
}

QString systemFilePicker(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

// "Name (*.a)|*.a|Other (*.*)|*.*" → "Name (*.a);;Other (*.*)".
QString dialogFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names;
    // Only even positions are kept, which are the display names; the patterns at odd positions are
    // dropped. A filter with no "|" comes back unchanged.
    for (qsizetype i = 0; i < parts.size(); i += 2)
        names.append(parts[i]);
    return names.join(QStringLiteral(";;"));
}


// The keys read from the option list in PARTS.ETC, row 0.
const QString VersionOptionName = QStringLiteral("DBVersion");
const QString CaptionOptionName = QStringLiteral("StoreCapt");

} // namespace

TfrmImportDB::TfrmImportDB(TdtmdlDataStoreProto& dm, TdtmdlMaster& master, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_master(master)
{
    setObjectName(QStringLiteral("frmImportDB"));
    setWindowTitle(QStringLiteral("Импорт базы данных"));

    auto* pathLabel = new QLabel(QStringLiteral("База данных Pantrix:"), this);
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("edtPath"));
    pathLabel->setBuddy(m_path);
    m_choose = new QPushButton(QStringLiteral("Выбрать..."), this);
    m_choose->setObjectName(QStringLiteral("btnChoose"));
    m_choose->setAutoDefault(false);

    auto* captionLabel = new QLabel(QStringLiteral("Новое название для базы данных:"), this);
    m_caption = new QLineEdit(this);
    m_caption->setObjectName(QStringLiteral("edtCaption"));
    captionLabel->setBuddy(m_caption);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setAutoDefault(false);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_choose);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pathLabel);
    layout->addLayout(pathRow);
    layout->addSpacing(6);
    layout->addWidget(captionLabel);
    layout->addWidget(m_caption);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    // The width is fixed at 460, and the height is what the layout asks for.
    resize(460, sizeHint().height());

    connect(m_choose, &QPushButton::clicked, this, &TfrmImportDB::choose);
    connect(m_ok, &QPushButton::clicked, this, &TfrmImportDB::runImport);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmImportDB::~TfrmImportDB()
{
    hideProgress();
}

void TfrmImportDB::SetFilePicker(FilePicker picker)
{
    filePicker() = std::move(picker);
}

QString TfrmImportDB::FileFilter()
{
    return QStringLiteral("Файлы баз данных (*.fdb)|*.fdb|Все файлы (*.*)|*.*");
}

QString TfrmImportDB::caption() const
{
    return m_caption->text();
}

QString TfrmImportDB::sourcePath() const
{
    return m_path->text().trimmed();
}

QString TfrmImportDB::VersionNumberText(qint64 number)
{
    const bool negative = number < 0;
    const qint64 value = negative ? -number : number;
    QString text = QString::number(value / 10000);
    // The last four digits become the fraction, padded so that 503 stays 0503. Then trailing zeros
    // are cut: 20503 gives "2.0503", 21000 gives "2.1", 30000 gives "3" and -15000 gives "-1.5".
    QString fraction = QStringLiteral("%1").arg(value % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    return negative ? QLatin1Char('-') + text : text;
}

void TfrmImportDB::openSource(const QString& path)
{
    // Whatever store the data module has open is closed before the source is attached, because
    // dbMain holds one connection.
    closeSource();
    m_dm.dbMain.attach(m_dm.connectParams(m_master.StoreConnectionString(path)));
}

void TfrmImportDB::closeSource()
{
    // Errors while closing are swallowed, so callers can close in any path, including after a
    // failed open.
    try {
        m_dm.closeStore();
    } catch (const fb::Error&) {
        // Only read from: nothing is lost.
    }
}

void TfrmImportDB::choose()
{
    // Without a picker set by SetFilePicker, the system file dialog is used.
    const FilePicker& picker = filePicker() ? filePicker() : FilePicker(systemFilePicker);
    const QString chosen = picker(this, QStringLiteral("Выберите базу данных"), QString(), dialogFilter(FileFilter()));
    if (chosen.isEmpty())
        return;
    // The field shows native separators, while the source is opened with the path as the dialog
    // returned it.
    m_path->setText(QDir::toNativeSeparators(chosen));
    try {
        openSource(chosen);
        // The caption is suggested from the source's own caption option. Any failure leaves the
        // field as it was.
        m_caption->setText(
            ReadListValue(m_dm.ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("ETC"), 0), CaptionOptionName));
    } catch (const std::exception&) {
        // The caption is only a suggestion.
    }
    // Reached on success and failure alike, so the source is never left attached after choosing.
    closeSource();
}

bool TfrmImportDB::runImport()
{
    const QString source = sourcePath();
    // Both fields are checked before anything is opened; the caption counts as empty when it is
    // only blanks.
    if (source.isEmpty()) {
        Messages().warning(this, QStringLiteral("Укажите файл базы данных!"));
        return false;
    }
    if (caption().trimmed().isEmpty()) {
        Messages().warning(this, QStringLiteral("Укажите новое название для базы данных!"));
        return false;
    }

    QString version;
    try {
        openSource(source);
        version = ReadListValue(m_dm.ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("ETC"), 0), VersionOptionName);
    } catch (const std::exception& e) {
        closeSource();
        // The message uses "\r" as its line breaks.
        Messages().warning(this, QStringLiteral("Не удалось подключиться к базе данных.\rВозникла ошибка:\r\r") + ErrorText(e));
        return false;
    }
    closeSource();
    // Versions are compared as numbers. A newer source is refused, an equal one is imported as it
    // is, and an older one is upgraded after the restore.
    const qint64 number = VersionNumber(version);
    const qint64 current = VersionNumber(DatabaseVersion);
    if (number > current) {
        Messages().warning(this,
                           QStringLiteral("Версия этой базы данных: ") + VersionNumberText(number)
                               + QStringLiteral(".\rВерсия старше данной программы и не может быть обработана."));
        return false;
    }

    // The backup goes into a scratch file of its own in the program's folder,
    // which the server can write to; it never outlives the import.
    RemoveStaleTempFiles(ProgramRoot());
    // Stale temporary files are cleared first, and the .TMP name is unique within the program's
    // folder.
    const QString scratch = UniqueTempFilePath(ProgramRoot(), QStringLiteral(".TMP"));
    const QString connection = m_master.StoreConnectionString(source);
    TCursorGuard hourglass;
    showProgress(QStringLiteral("Архивирование базы данных..."));
    // A failed backup removes the scratch file and hides the progress window. Nothing more is
    // reported here, and the dialog stays open.
    if (!BackupCopies::MakeBackupCopy(m_dm, scratch, BackupCopies::AgeRule::Always, true, false, connection)) {
        QFile::remove(scratch);
        hideProgress();
        return false;
    }

    showProgress(QStringLiteral("Распаковка базы данных..."));
    const QString folder = RootPath(QStringLiteral("Databases"));
    QString target;
    try {
        // Each failure here is thrown as a UserError, so the single catch block reports it,
        // removes the scratch file and closes the progress window.
        if (!QDir().mkpath(folder))
            throw UserError(QStringLiteral("Не удается создать каталог: ") + folder);
        target = NextStoreFileName(folder);
        // Refuses to restore over a file that already exists.
        if (QFileInfo::exists(target))
            throw UserError(QStringLiteral("Файл уже существует: ") + target);
        if (!BackupCopies::RestoreBackupCopy(m_dm, target, scratch, true))
            throw UserError(QStringLiteral("Не удается найти архив базы данных: ") + scratch);
    } catch (const std::exception& e) {
        QFile::remove(scratch);
        hideProgress();
        // The busy cursor ends before the message box appears, so the cursor is normal while the
        // message is shown.
        hourglass.release();
        Messages().error(this, QString(), ErrorText(e));
        return false;
    }
    // After a successful restore the scratch file is not needed, so it is removed.
    QFile::remove(scratch);

    if (number < current) {
        showProgress(QStringLiteral("Обновление базы данных..."));
        try {
            openSource(target);
            // The upgrade starts from the source's version number.
            UpgradeStores(m_dm, false, false, number);
            closeSource();
        } catch (const std::exception& e) {
            closeSource();
            // A half-upgraded copy is of no use to anybody: the import did not happen.
            QFile::remove(target);
            hideProgress();
            hourglass.release();
            Messages().error(this, QString(), ErrorText(e));
            return false;
        }
    }

    hideProgress();
    hourglass.release();
    // The new file's path, kept after the dialog is accepted.
    m_imported = target;
    accept();
    return true;
}

void TfrmImportDB::showProgress(const QString& text)
{
    m_progressTexts.append(text);
    // The window is created on the first call and reused after that. Its width is at least 300, or
    // two thirds of the dialog's width, and it is centred on the dialog.
    if (!m_progress) {
        m_progress = new QWidget(this, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
        m_progress->setObjectName(QStringLiteral("frmImportProgress"));
        m_progress->setWindowTitle(QStringLiteral("Импорт базы данных..."));
        m_progressLabel = new QLabel(m_progress);
        m_progressLabel->setAlignment(Qt::AlignCenter);
        auto* layout = new QVBoxLayout(m_progress);
        layout->addWidget(m_progressLabel);
        m_progress->setFixedSize(qMax(300, width() * 2 / 3), 75);
        QRect area = m_progress->geometry();
        area.moveCenter(geometry().center());
        m_progress->move(area.topLeft());
    }
    m_progressLabel->setText(text);
    m_progress->show();
    // Lets the label repaint while the long step runs on this thread, without letting clicks or
    // keys reach the dialog.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmImportDB::hideProgress()
{
    // m_progress is null until the first showProgress call, so calling this earlier does nothing.
    if (m_progress)
        m_progress->hide();
}
