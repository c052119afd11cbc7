/*
 * Carries termination signals through a nonblocking socket pair. The handler writes one byte per
 * signal into one end, and a QSocketNotifier on the other end wakes the main thread, where drain
 * emits received for each byte.
 */
#include "Platform/Desktop/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written by the signal handler, read on the main thread: the only thing a handler may safely do.
int pipeEnds[2] = {-1, -1};
constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    // If the pair cannot be made, no handler is installed and the default signal actions stay.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);
    for (int number : handledSignals) {
        struct sigaction action {};
        action.sa_handler = &TerminationSignals::handle;
        sigemptyset(&action.sa_mask);
        // SA_RESTART lets system calls interrupted by the signal resume instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals()
{
    // Handlers are reset before the sockets close, so no handler writes to a closed descriptor.
    for (int number : handledSignals)
        ::signal(number, SIG_DFL);
    for (int &end : pipeEnds) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void TerminationSignals::handle(int signalNumber)
{
    // The handled signal numbers are small (for example, SIGTERM is 15), so one byte holds them.
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const auto written = ::write(pipeEnds[0], &byte, 1);
}

void TerminationSignals::drain()
{
    unsigned char byte = 0;
    // Reads until the nonblocking socket is empty, so signals that arrive before one notification
    // each get their own emission.
    while (::read(pipeEnds[1], &byte, 1) == 1)
        emit received(byte);
}
