/*
 * Builds the update dialog: two version labels, explanatory texts, a help viewer for the news
 * topic, and a start button. The constructor reads the previous version from the settings file.
 * startUpdate() converts it with VersionNumber and passes it to UpgradeStores along with the data
 * module and program root. Only when that succeeds does it show the done message and accept.
 * Execute() keeps no pointer afterwards, because the dialog deletes itself when it closes.
 */
#include "StoreAdmin/Update.h"

#include "core/Messages.h"
#include "core/UserError.h"
#include "core/Version.h"
#include "database/ScriptRunner.h"
#include "database/Upgrade.h"
#include "db/DataStoreProto.h"
#include "db/fb/FbError.h"
#include "platform/ProgramRoot.h"
#include "platform/SettingsFile.h"
#include "widgets/ErrorMessage.h"
#include "widgets/WidgetHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The topic of the help that tells what the version brings.
const QString NewsTopic = QStringLiteral("appendix/update.htm");

// The font is copied from the label itself, so only the weight changes from the inherited style.
QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

TfrmUpdate::TfrmUpdate(TdtmdlDataStoreProto& dm, const QString& programRoot, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_root(programRoot.isEmpty() ? ProgramRoot() : programRoot)
{
    setWindowTitle(QStringLiteral("Обновление программы"));
    setModal(true);
    // Without a settings object the previous version stays empty; its label is then blank, and
    // that empty text is what gets converted for the update.
    if (dm.Settings)
        m_previousVersion = dm.Settings->readString(QStringLiteral("Version"), QStringLiteral("CurrVersion"));

    auto* versions = new QGridLayout;
    versions->addWidget(new QLabel(QStringLiteral("Обновление до версии"), this), 0, 0);
    m_programVersion = boldLabel(::ProgramVersion, this);
    versions->addWidget(m_programVersion, 0, 1);
    versions->addWidget(new QLabel(QStringLiteral("Версия для обновления:"), this), 1, 0);
    m_previousVersionLabel = boldLabel(m_previousVersion, this);
    versions->addWidget(m_previousVersionLabel, 1, 1);
    versions->setColumnStretch(2, 1);

    auto* texts = new QVBoxLayout;
    for (const QString& text :
         {QStringLiteral("Версия программы изменилась."), QStringLiteral("Необходимо произвести её обновление."),
          QStringLiteral("Это может занять некоторое время.")})
        texts->addWidget(new QLabel(text, this));

    m_news = new QGroupBox(QStringLiteral("Новые возможности версии"), this);
    m_help = new QTextBrowser(m_news);
    // Links inside the news topic are not handed to an external browser.
    m_help->setOpenExternalLinks(false);
    auto* newsLayout = new QVBoxLayout(m_news);
    newsLayout->addWidget(m_help);
    // Without a help file the viewer stays empty.
    const QString helpFolder = dm.HelpFileName.isEmpty() ? RootPath(HelpFolderName()) : dm.HelpFileName;
    const QString topic = NewsTopicFile(helpFolder);
    // Only an existing file is loaded; a missing topic leaves the viewer empty with no error.
    if (QFileInfo(topic).isFile())
        m_help->setSource(QUrl::fromLocalFile(topic));

    m_start = new QPushButton(QStringLiteral("Начать обновление..."), this);
    m_start->setDefault(true);
    connect(m_start, &QPushButton::clicked, this, [this] { startUpdate(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_start);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(versions);
    layout->addLayout(texts);
    layout->addWidget(m_news, 1);
    layout->addLayout(buttons);
    resize(520, 420);
}

void TfrmUpdate::Execute(TdtmdlDataStoreProto& dm, QWidget* parent)
{
    auto* dialog = new TfrmUpdate(dm, QString(), parent);
    // The heap dialog frees itself on close; the pointer is not touched after exec() returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
}

QString TfrmUpdate::NewsTopicFile(const QString& helpFolder)
{
    // For example, a help folder "Help" gives "Help/appendix/update.htm".
    return QDir(helpFolder).filePath(NewsTopic);
}

bool TfrmUpdate::startUpdate()
{
    try {
        TCursorGuard hourglass;
        // The result is told here, once the hourglass is gone.
        UpgradeStores(m_dm, true, false, VersionNumber(m_previousVersion), m_root);
    } catch (const std::exception& e) {
        // The hourglass is gone by now: it lived inside the try block.
        ShowErrorMessage(this, e);
        return false;
    }
    // Reached only when UpgradeStores returned without throwing; the message box has an empty
    // caption.
    Messages().information(this, QString(), UpgradeDoneMessage);
    // Accepting comes after the message box, so the dialog stays open until the user has dismissed
    // it.
    accept();
    return true;
}
