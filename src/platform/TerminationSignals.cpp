/*
 * Turns SIGTERM, SIGINT and SIGHUP into the Qt signal requested. BlockTerminationSignals masks
 * them in the calling thread, and a signalfd then receives them. A QSocketNotifier on the event
 * loop calls readPending, which emits one requested for each queued signal.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t TerminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

// A program this one starts must not inherit the blocked signals.
void UnblockInChild()
{
    const sigset_t set = TerminationSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

} // namespace

void BlockTerminationSignals()
{
    static bool blocked = false;
    if (blocked)
        return;
    blocked = true;
    const sigset_t set = TerminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // The fork hook clears the mask again in each child; the static flag keeps the hook from being
    // registered twice.
    pthread_atfork(nullptr, nullptr, UnblockInChild);
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    const sigset_t set = TerminationSet();
    m_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readPending(); });
}

TerminationSignals::~TerminationSignals()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void TerminationSignals::readPending()
{
    signalfd_siginfo info;
    // The descriptor is non-blocking, so the loop drains every queued signal and stops at the
    // first failed or short read.
    while (::read(m_fd, &info, sizeof info) == ssize_t(sizeof info))
        emit requested(int(info.ssi_signo));
}
