/*
 * Shows the first-start pane: a browser with the help's what's-new page and a check box whose
 * state is stored, inverted, as the integer "NoStartupDialog". The constructor reads the setting
 * once, for the box's starting state. Each click then writes the setting and syncs it at once.
 * When the store has no Settings object, reading reports the page as shown and writing does
 * nothing.
 */
#include "Shell/FirstStart.h"

#include "Shell/Help.h"
#include "db/DataStoreProto.h"
#include "platform/SettingsFile.h"

#include <QCheckBox>
#include <QDir>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString StartupSection = QStringLiteral("Startup");
const QString NoStartupDialogKey = QStringLiteral("NoStartupDialog");
} // namespace

TfrmFirstStart::TfrmFirstStart(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmPane(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmFirstStart"));
    // The inherited browser toolbar is hidden; this pane has its own viewer.
    tlbarBrowserMenu->hide();
    auto* layout = new QVBoxLayout(pnlPane);
    layout->setContentsMargins(0, 0, 0, 4);

    pnlHelpViewer = new QWidget(pnlPane);
    pnlHelpViewer->setObjectName(QStringLiteral("pnlHelpViewer"));
    auto* viewerLayout = new QVBoxLayout(pnlHelpViewer);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
    brwsWhatsNew = new QTextBrowser(pnlHelpViewer);
    brwsWhatsNew->setObjectName(QStringLiteral("brwsWhatsNew"));
    brwsWhatsNew->setOpenExternalLinks(true);
    brwsWhatsNew->setSource(QUrl::fromLocalFile(WhatsNewTopic()));
    viewerLayout->addWidget(brwsWhatsNew);
    // Stretch 1 gives the viewer all spare height; the check box keeps its natural height.
    layout->addWidget(pnlHelpViewer, 1);

    chkShowOnStart = new QCheckBox(QStringLiteral("Показывать эту страничку при старте"), pnlPane);
    chkShowOnStart->setObjectName(QStringLiteral("chkShowOnStart"));
    chkShowOnStart->setChecked(ShownAtStart(dm));
    // The box is connected to clicked rather than toggled, so only a user click writes the
    // setting, not the setChecked above.
    connect(chkShowOnStart, &QCheckBox::clicked, this, &TfrmFirstStart::writeChoice);
    layout->addWidget(chkShowOnStart);
}

TfrmFirstStart::~TfrmFirstStart() = default;

bool TfrmFirstStart::ShownAtStart(const TdtmdlDataStoreProto& dm)
{
    // A missing key reads as 0 and counts as shown; any non-zero value hides the page.
    return !dm.Settings || dm.Settings->readInteger(StartupSection, NoStartupDialogKey, 0) == 0;
}

QString TfrmFirstStart::WhatsNewTopic()
{
    return QDir(HelpFolder()).filePath(QStringLiteral("startup/whatsnew.htm"));
}

void TfrmFirstStart::writeChoice(bool show)
{
    if (!m_dm.Settings)
        return;
    m_dm.Settings->writeInteger(StartupSection, NoStartupDialogKey, show ? 0 : 1);
    // sync pushes the choice to the file immediately instead of leaving it pending.
    m_dm.Settings->sync();
}
