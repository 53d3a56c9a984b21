// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <chrono>
#include <coroutine>
#include <optional>
#include <utility>

// The demo is one task on the main thread: a coroutine that yields the
// thread at every pause, so events, evaluations and painting go on while it
// waits, nested menu loops included. Nothing here is thread-safe.
namespace Demo {

// A step of the demo. It starts when awaited and resumes its awaiter when
// it ends; spawn() runs one on its own.
class [[nodiscard]] Task {
public:
    struct promise_type {
        std::coroutine_handle<> continuation = std::noop_coroutine();

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept
        {
            struct Resume {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> done) noexcept
                {
                    return done.promise().continuation;
                }
                void await_resume() noexcept {}
            };
            return Resume{};
        }
        void return_void() {}
        void unhandled_exception() noexcept;
    };

    Task(Task&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Task& operator=(Task&&) = delete;
    ~Task()
    {
        if (m_handle)
            m_handle.destroy();
    }

    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiter) noexcept
    {
        m_handle.promise().continuation = awaiter;
        return m_handle;
    }
    void await_resume() const noexcept {}

private:
    explicit Task(std::coroutine_handle<promise_type> handle) : m_handle(handle) {}

    std::coroutine_handle<promise_type> m_handle;
};

// Runs `task` from here to its first pause; the rest runs from the event
// loop. The task owns itself until it ends.
void spawn(Task task);

// The factor on every pause of the demo (RECKONETTE_DEMO_SCALE, a number of
// at least 0; 1 when unset). A test runs the whole demo faster with it.
double scale();
// The value of RECKONETTE_DEMO_SCALE as a factor; none for a value that is
// not a finite number of at least 0.
std::optional<double> scaleOf(const QString& variable);

// A pause of the demo: `seconds` times the scale, on a precise timer.
struct Pause {
    std::chrono::milliseconds length;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const;
    void await_resume() const noexcept {}
};
Pause pause(double seconds);
// The scaled length of a pause, in whole milliseconds.
std::chrono::milliseconds scaled(double seconds, double factor);

} // namespace Demo
