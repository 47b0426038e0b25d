#include "SqlConsole/SQLMonitor.h"

#include "SqlConsole/SqlTraceHub.h"

#include "core/Clock.h"
#include "db/fb/Database.h"
#include "db/fb/Trace.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace {

// A monitor left open for a working day must not grow without end.
constexpr int kMaxLogLines = 100000;

QString oneLine(const QString& text)
{
    return text.simplified();
}

} // namespace

TfrmSQLMonitor::TfrmSQLMonitor(fb::Database& db, QWidget* parent) : QWidget(parent, Qt::Window), m_db(db)
{
    setObjectName(QStringLiteral("frmSQLMonitor"));
    setWindowTitle(QStringLiteral("SQL Monitor"));
    resize(720, 420);

    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    m_pause = new QPushButton(QStringLiteral("Pause"), this);
    m_flags = new QLabel(QStringLiteral("Trace Flags"), this);
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    // A vertical scroll bar only: long statements wrap at the window's width.
    m_log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_log->setMaximumBlockCount(kMaxLogLines);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_clear);
    buttons->addWidget(m_pause);
    buttons->addWidget(m_flags);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_log, 1);

    connect(m_clear, &QPushButton::clicked, m_log, &QPlainTextEdit::clear);

    listen();
}

TfrmSQLMonitor::~TfrmSQLMonitor()
{
    stopListening();
}

void TfrmSQLMonitor::listen()
{
    if (m_listener == 0)
        m_listener = SqlTraceHub::subscribe([this](const fb::TraceEvent& event) { onTrace(event); });
}

void TfrmSQLMonitor::stopListening()
{
    SqlTraceHub::unsubscribe(m_listener);
    m_listener = 0;
}

void TfrmSQLMonitor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    listen();
}

void TfrmSQLMonitor::closeEvent(QCloseEvent* event)
{
    stopListening();
    QWidget::closeEvent(event);
}

void TfrmSQLMonitor::onTrace(const fb::TraceEvent& event)
{
    if (event.database != m_db.databaseName())
        return;
    const QString line = TraceLine(event, Clock::now());
    if (!line.isEmpty())
        m_log->appendPlainText(line);
}

QString TfrmSQLMonitor::TraceLine(const fb::TraceEvent& event, const QDateTime& at)
{
    using Kind = fb::TraceEvent::Kind;
    if (event.kind == Kind::Prepare || event.kind == Kind::Fetch)
        return QString();

    // The connection string is left out on purpose: the monitor belongs to one
    // connection, and connection parameters are never logged.
    QStringList parts;
    parts << at.time().toString(QStringLiteral("hh:mm:ss.zzz")) << fb::TraceKindName(event.kind);
    if (!event.sql.isEmpty())
        parts << oneLine(event.sql);
    if (event.kind == Kind::Error)
        parts << ErrorSummary(event.errorText);
    if (event.elapsedUs > 0 || event.kind == Kind::Execute || event.kind == Kind::Connect)
        parts << QStringLiteral("(%1 µs)").arg(event.elapsedUs);
    return parts.join(QStringLiteral("  "));
}

// The server quotes data in a few of its messages: the value refused by a
// domain or a NOT NULL, the text it could not convert, the duplicate key. These
// may be parameter values, so they are cut, line breaks inside them included
// (when in doubt, more is cut); the rest names the fault.
QString TfrmSQLMonitor::ErrorSummary(const QString& errorText)
{
    constexpr auto kAcrossLines = QRegularExpression::DotMatchesEverythingOption;
    static const QList<std::pair<QRegularExpression, QString>> hidden = {
        {QRegularExpression(QStringLiteral("(\\bvalue\\s+)\".*\""), kAcrossLines), QStringLiteral("\\1\"…\"")},
        {QRegularExpression(QStringLiteral("(\\bfrom string\\s+)\".*\""), kAcrossLines), QStringLiteral("\\1\"…\"")},
        {QRegularExpression(QStringLiteral("(\\bProblematic key value is\\s*)\\(.*\\)"), kAcrossLines), QStringLiteral("\\1(…)")},
    };
    QString text = errorText;
    for (const auto& [pattern, replacement] : hidden)
        text.replace(pattern, replacement);
    // The server's message lines, each but the first marked with a "-".
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('-')))
            line.remove(0, 1);
        line = oneLine(line);
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QStringLiteral(" / "));
}
