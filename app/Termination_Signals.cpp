#include "app/Termination_Signals.h"

#include "platform/qt/Dialog_Service.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <exception>

#include <sys/socket.h>
#include <unistd.h>

namespace tessaran {

namespace {
int signalPipe[2] = {-1, -1};
constexpr int WatchedSignals[] = {SIGTERM, SIGHUP};

void onTerminationSignal(int)
{
    // Only async-signal-safe calls here. The handler stays until what can
    // be kept is kept: a second signal before then must not end the
    // process with nothing written.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}
} // namespace

TTerminationSignals::TTerminationSignals(std::function<void()> OnTerminationRequest, std::function<void()> End,
                                         QObject *parent)
    : QObject(parent), onTerminationRequest_(std::move(OnTerminationRequest)), end_(std::move(End))
{
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
        requested();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : WatchedSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

TTerminationSignals::~TTerminationSignals()
{
    for (int signalNumber : WatchedSignals)
        std::signal(signalNumber, SIG_DFL);
}

void TTerminationSignals::requested()
{
    // Signals that came together are one request.
    if (ending_)
        return;
    ending_ = true;
    // Nobody answers a box at a logout: from here on none is shown, so
    // nothing on the way out waits for a person.
    SetNobodyToAnswer(true);
    try {
        if (onTerminationRequest_)
            onTerminationRequest_();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Tessaran: %s\n", error.what());
    }
    // Kept: from now on a further signal ends the process at once.
    for (int signalNumber : WatchedSignals)
        std::signal(signalNumber, SIG_DFL);
    if (end_) {
        end_();
        return;
    }
    // Every event loop that runs ends: a question's, and the program's
    // around it.
    QCoreApplication::exit(0);
}

} // namespace tessaran
