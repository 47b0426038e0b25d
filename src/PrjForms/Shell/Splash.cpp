/*
 * Builds the splash window as a column of labels inside one boxed frame, fills them from the
 * program's name, its version and the executable's file date, and moves the window to the screen's
 * centre each time it is shown.
 */
#include "Shell/Splash.h"

#include "core/Version.h"
#include "platform/ProgramRoot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TfrmSplash::TfrmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(1);

    m_programName = new QLabel(frame);
    m_programName->setObjectName(QStringLiteral("lblProgramName"));
    QFont big = m_programName->font();
    // The program name label gets twice the default point size, in bold.
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    m_programName->setFont(big);
    m_programName->setAlignment(Qt::AlignCenter);

    m_detailedName = new QLabel(frame);
    m_detailedName->setObjectName(QStringLiteral("lblDetailedName"));
    m_detailedName->setAlignment(Qt::AlignCenter);

    m_build = new QLabel(frame);
    m_build->setObjectName(QStringLiteral("lblBuild"));
    m_build->setAlignment(Qt::AlignCenter);

    m_mode = new QLabel(frame);
    m_mode->setObjectName(QStringLiteral("lblMasterClient"));
    m_mode->setAlignment(Qt::AlignCenter);

    m_wait = new QLabel(QStringLiteral("Идет загрузка. Подождите..."), frame);
    m_wait->setObjectName(QStringLiteral("lblWait"));
    m_wait->setAlignment(Qt::AlignCenter);

    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(24, 18, 24, 18);
    inner->addWidget(m_programName);
    inner->addWidget(m_detailedName);
    inner->addWidget(m_build);
    inner->addSpacing(12);
    inner->addWidget(m_mode);
    inner->addWidget(m_wait);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    // The first fill uses the program's own name and version; fill can be called again with other
    // values.
    fill(::ProgramName(), ::ProgramVersion);
    // At least 420 px wide; the height comes from the layout.
    resize(qMax(420, sizeHint().width()), sizeHint().height());
}

void TfrmSplash::fill(const QString& programName, const QString& version)
{
    m_programName->setText(programName);
    m_detailedName->setText(programName + QLatin1Char(' ') + version);
    m_build->setText(BuildText(QCoreApplication::applicationFilePath()));
    // Every fill empties the mode line; StartSession sets it later through setModeText.
    m_mode->clear();
}

void TfrmSplash::setModeText(const QString& text)
{
    m_mode->setText(text);
}

QString TfrmSplash::BuildText(const QString& executable)
{
    // The date comes from the executable's modification time, so copying or touching the file
    // changes it.
    const QDateTime built = QFileInfo(executable).lastModified();
    return QStringLiteral("Сборка: %1").arg(built.toString(QStringLiteral("dd/MM/yyyy")));
}

void TfrmSplash::centre()
{
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    QRect frame = geometry();
    // Centres on the available geometry, which leaves out task bars, and keeps the window's size.
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void TfrmSplash::showEvent(QShowEvent* event)
{
    // Centres before the base handler runs, so the window appears at its place.
    centre();
    QWidget::showEvent(event);
}
