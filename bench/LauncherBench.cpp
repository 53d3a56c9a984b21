// SPDX-License-Identifier: MIT
// The launcher bridge as a launcher sees it: one question through the
// socket and back with its scripts warm, many clients asking at once, and
// one asking beside clients that hold their connections open.
#include "engine/Resources.h"
#include "terminal/LauncherBridge.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const QByteArray questions[] = {
    "20 kg in lb\n",
    "3pm tokyo in london\n",
    "31% tip on 197.50\n",
    "(1 + 2) * 3 ^ 2\n",
};

// Connects, sends the line and reads the whole reply; true when one line
// came back.
bool ask(const sockaddr_un& address, const QByteArray& line)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    ::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL);
    QByteArray reply;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            break;
        reply.append(chunk, n);
    }
    ::close(fd);
    return reply.endsWith('\n') && reply.count('\n') == 1 && reply.startsWith("{\"items\"");
}

// A bridge with the staged scripts over folders of its own, answering.
struct Served {
    QTemporaryDir runtime;
    QTemporaryDir data;
    std::unique_ptr<LauncherBridge> bridge;
    sockaddr_un address{};

    Served()
    {
        LauncherBridge::Setup setup;
        setup.runtimeFolder = runtime.path();
        setup.dataFolder = data.path();
        setup.resourceFolder = Resources::folder();
        setup.log = [](const QString&) {};
        bridge = std::make_unique<LauncherBridge>(setup);
        bridge->start();
        address = *LauncherBridge::address(bridge->socketPath());
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (!ask(address, questions[0]) && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

Served& served()
{
    static Served instance;
    return instance;
}

// One question, connection to reply, after the scripts have loaded.
void roundTrip(benchmark::State& state)
{
    Served& s = served();
    std::size_t i = 0;
    int failed = 0;
    for (auto _ : state)
        failed += ask(s.address, questions[i++ % std::size(questions)]) ? 0 : 1;
    state.counters["failed"] = failed;
}
BENCHMARK(roundTrip)->Unit(benchmark::kMicrosecond);

// 1,000 questions from 8 clients that start together; every question must
// be answered, and the slowest is what a launcher user would feel.
void eightClients(benchmark::State& state)
{
    constexpr int clients = 8;
    constexpr int total = 1000;
    Served& s = served();
    double worst = 0;
    double median = 0;
    int answered = 0;
    for (auto _ : state) {
        std::vector<std::vector<double>> times(clients);
        std::vector<int> good(clients, 0);
        std::barrier start(clients);
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                start.arrive_and_wait();
                for (int q = c; q < total; q += clients) {
                    const auto begin = Clock::now();
                    good[c] += ask(s.address, questions[q % std::size(questions)]) ? 1 : 0;
                    times[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
                }
            });
        }
        for (auto& t : threads)
            t.join();
        std::vector<double> all;
        for (const auto& t : times)
            all.insert(all.end(), t.begin(), t.end());
        std::sort(all.begin(), all.end());
        worst = std::max(worst, all.back());
        median = all[all.size() / 2];
        answered = 0;
        for (int g : good)
            answered += g;
    }
    state.counters["answered"] = answered;
    state.counters["lost"] = total - answered;
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = worst;
}
BENCHMARK(eightClients)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A connection that sends nothing; -1 when the bridge's queue is full.
int idleConnection(const sockaddr_un& address)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One question while N other connections are open and send nothing; the
// time is the asking client's, connection to reply.
void besideIdleClients(benchmark::State& state)
{
    Served& s = served();
    const auto idle = std::size_t(state.range(0));
    int failed = 0;
    for (auto _ : state) {
        std::vector<int> open;
        while (open.size() < idle) {
            const int fd = idleConnection(s.address);
            if (fd < 0)
                break;
            open.push_back(fd);
        }
        const auto start = Clock::now();
        failed += ask(s.address, questions[0]) ? 0 : 1;
        state.SetIterationTime(millisecondsSince(start) / 1000);
        for (int fd : open)
            ::close(fd);
    }
    state.counters["failed"] = failed;
}
BENCHMARK(besideIdleClients)->Arg(1)->Arg(4)->Arg(15)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// One question while another client sends a 64 KiB question in small
// pieces over about a second and a half.
void besideASlowSender(benchmark::State& state)
{
    constexpr int pieces = 64;
    Served& s = served();
    const QByteArray big = QByteArray(64 * 1024 - 1, '1') + '\n';
    int failed = 0;
    for (auto _ : state) {
        const int slow = idleConnection(s.address);
        std::thread sender([&] {
            const qsizetype piece = big.size() / pieces + 1;
            for (qsizetype at = 0; at < big.size(); at += piece) {
                ::send(slow, big.constData() + at, size_t(std::min(piece, big.size() - at)), MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        });
        // The slow one is under way first.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto start = Clock::now();
        failed += ask(s.address, questions[0]) ? 0 : 1;
        state.SetIterationTime(millisecondsSince(start) / 1000);
        sender.join();
        ::close(slow);
    }
    state.counters["failed"] = failed;
}
BENCHMARK(besideASlowSender)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
