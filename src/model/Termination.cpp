// SPDX-License-Identifier: MIT
#include "model/Termination.h"

#include "model/Log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler's only safe move: one byte down a socket that the
// event loop watches.
int wakeFds[2] = {-1, -1};

// Set in the handler, so it must not lock.
std::atomic<bool> caughtOne{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onSignal(int signal)
{
    const int saved = errno;
    caughtOne.store(true);
    const char byte = char(signal);
    [[maybe_unused]] const auto written = ::write(wakeFds[0], &byte, 1);
    errno = saved;
}

std::function<int()>& beforeQuitAction()
{
    static std::function<int()> action;
    return action;
}

} // namespace

namespace Termination {

bool catchEarly()
{
    static const bool routed = [] {
        // Uncaught, a signal ends the process without writing the sheet.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeFds) != 0) {
            const int error = errno;
            qCWarning(lcModel, "reckonette: could not make the socket pair for ending signals: %s",
                      qUtf8Printable(qt_error_string(error)));
            return false;
        }
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        bool all = true;
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            if (::sigaction(signal, &action, nullptr) != 0) {
                const int error = errno;
                qCWarning(lcModel, "reckonette: could not catch signal %d: %s", signal,
                          qUtf8Printable(qt_error_string(error)));
                all = false;
            }
        }
        return all;
    }();
    return routed;
}

bool caught()
{
    return caughtOne.load();
}

void release()
{
    if (wakeFds[1] < 0)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    char caught = 0;
    if (::read(wakeFds[1], &caught, 1) == 1)
        ::raise(caught);
}

bool install(std::function<int()> beforeQuit)
{
    beforeQuitAction() = std::move(beforeQuit);
    static QSocketNotifier* notifier = nullptr;
    if (notifier)
        return true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // A signal caught before now waits in the socket: the notifier sees it
    // as soon as the event loop runs.
    const bool routed = catchEarly();
    if (wakeFds[1] < 0)
        return false;

    notifier = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        std::array<char, 64> drained;
        while (::read(wakeFds[1], drained.data(), drained.size()) > 0) {
        }
        const auto& action = beforeQuitAction();
        const int status = action ? action() : 0;
        // Not quit(): that lets a window refuse, and the system is not asking.
        QCoreApplication::exit(status);
    });
    return routed;
}

} // namespace Termination
