// SPDX-License-Identifier: MIT
#include "demo/Task.h"

#include "demo/Demo.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>
#include <exception>

namespace Demo {

namespace {

// Runs a task to its end and then frees itself.
struct Detached {
    struct promise_type {
        Detached get_return_object() { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
};

Detached run(Task task)
{
    co_await task;
}

} // namespace

void Task::promise_type::unhandled_exception() noexcept
{
    // Nothing of ours throws; a step that does is a fault to see at once.
    std::terminate();
}

void spawn(Task task)
{
    run(std::move(task));
}

std::optional<double> scaleOf(const QString& variable)
{
    bool ok = false;
    const double factor = variable.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(factor) || factor < 0)
        return std::nullopt;
    return factor;
}

double scale()
{
    static const double factor = [] {
        if (!qEnvironmentVariableIsSet("RECKONETTE_DEMO_SCALE"))
            return 1.0;
        const QString given = qEnvironmentVariable("RECKONETTE_DEMO_SCALE");
        if (const std::optional<double> read = scaleOf(given))
            return *read;
        log(QStringLiteral("demo: RECKONETTE_DEMO_SCALE \"%1\" is not a number of at least 0; the pauses keep "
                           "their length")
                .arg(given));
        return 1.0;
    }();
    return factor;
}

std::chrono::milliseconds scaled(double seconds, double factor)
{
    return std::chrono::milliseconds(std::llround(std::max(0.0, seconds * factor * 1000.0)));
}

Pause pause(double seconds)
{
    return Pause{scaled(seconds, scale())};
}

void Pause::await_suspend(std::coroutine_handle<> waiting) const
{
    // Tied to the application: a pause pending when it goes simply never ends.
    QTimer::singleShot(length, Qt::PreciseTimer, QCoreApplication::instance(), [waiting] { waiting.resume(); });
}

} // namespace Demo
