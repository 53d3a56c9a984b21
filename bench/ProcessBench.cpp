// SPDX-License-Identifier: MIT
// Whole processes, as a user starts them from a terminal: the terminal mode
// answering single questions, a 1,000-line sheet and sheets of thousands of
// names on standard input with a fresh rates cache (each with its largest
// resident memory), beside the floor of a process that only makes a
// script context and evaluates "1+1". With RECKONETTE_BENCH_BASELINE naming
// another build's reckonette, each run is measured for both, side by side.
// After the runs, a table gives each figure as a multiple of the floor, and
// what the 1,000-line sheet costs over a one-line one. The repetitions of
// all the benchmarks are taken in a random interleaved order.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

void runProcess(benchmark::State& state, std::vector<std::string> arguments, const std::optional<QByteArray>& input)
{
    QTemporaryDir home;
    QFile rates(QDir(home.path()).filePath(QStringLiteral("rates.json")));
    rates.open(QIODevice::WriteOnly);
    rates.write("{\"at\":" + QByteArray::number(QDateTime::currentSecsSinceEpoch())
                + ",\"rates\":{\"base\":\"USD\",\"rates\":{\"EUR\":0.9},\"crypto\":{\"rates\":{\"BTC\":0.00001}}}}");
    rates.close();
    const QString inputFile = QDir(home.path()).filePath(QStringLiteral("input.txt"));
    if (input) {
        QFile file(inputFile);
        file.open(QIODevice::WriteOnly);
        file.write(*input);
    }
    const QByteArray homeVariable = "RECKONETTE_HOME=" + QFile::encodeName(home.path());
    std::vector<char*> env;
    env.push_back(const_cast<char*>(homeVariable.constData()));
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const QByteArray stdinPath = input ? QFile::encodeName(inputFile) : QByteArray("/dev/null");
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.constData(), O_RDONLY, 0);
    double cpu = 0;
    long maxRss = 0;
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) {
            state.SkipWithError("cannot start the process");
            break;
        }
        int status = 0;
        rusage usage = {};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the process failed");
            break;
        }
        // The process's own processor time moves less than the wall clock
        // on a busy machine.
        cpu += usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3
               + usage.ru_stime.tv_usec / 1e3;
        maxRss = std::max(maxRss, usage.ru_maxrss);
    }
    posix_spawn_file_actions_destroy(&actions);
    state.counters["process_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["max_rss_mb"] = double(maxRss) / 1024;
}

QByteArray thousandLines()
{
    return BenchSupport::realisticSheet(1000).join(u'\n').toUtf8() + '\n';
}

QByteArray namesLines(int n)
{
    return BenchSupport::namesSheet(n).join(u'\n').toUtf8() + '\n';
}

void add(const std::string& name, std::vector<std::string> arguments, std::optional<QByteArray> input = {},
         int repetitions = 15)
{
    benchmark::RegisterBenchmark(name.c_str(), [arguments, input](benchmark::State& state) {
        runProcess(state, arguments, input);
    })->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(repetitions)
        ->ComputeStatistics("min", [](const std::vector<double>& times) {
            // The fastest run tells most on a machine busy with other work.
            return *std::min_element(times.begin(), times.end());
        })
        ->ReportAggregatesOnly(true);
}

const std::string floorName = "contextFloor";

// The console's usual lines, then the fastest and median run of each
// benchmark beside the floor's, measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            if (run.aggregate_name == "min")
                m_figures[name].fastest = run.GetAdjustedRealTime();
            else if (run.aggregate_name == "median")
                m_figures[name].median = run.GetAdjustedRealTime();
            if (std::find(m_order.begin(), m_order.end(), name) == m_order.end())
                m_order.push_back(name);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto floor = m_figures.find(floorName);
        if (floor == m_figures.end() || floor->second.fastest <= 0 || floor->second.median <= 0)
            return;
        std::printf("\n%-44s %10s %7s %10s %7s\n", "process (ms)", "fastest", "xfloor", "median", "xfloor");
        for (const std::string& name : m_order) {
            const Figures& f = m_figures[name];
            std::printf("%-44s %10.1f %7.2f %10.1f %7.2f\n", name.c_str(), f.fastest,
                        f.fastest / floor->second.fastest, f.median, f.median / floor->second.median);
        }
        for (const std::string prefix : {"", "baseline/"}) {
            const auto one = m_figures.find(prefix + "terminalSheet/1 line");
            const auto thousand = m_figures.find(prefix + "terminalSheet/1000 lines");
            if (one != m_figures.end() && thousand != m_figures.end())
                std::printf("%-44s %10.1f %7s %10.1f\n", (prefix + "1000 lines over 1 line").c_str(),
                            thousand->second.fastest - one->second.fastest, "",
                            thousand->second.median - one->second.median);
        }
        std::fflush(stdout);
    }

private:
    struct Figures {
        double fastest = 0;
        double median = 0;
    };
    std::map<std::string, Figures> m_figures;
    std::vector<std::string> m_order;
};

} // namespace

int main(int argc, char** argv)
{
    // The floor and the answers are compared as multiples, so their runs
    // are interleaved: a burst of other work on the machine, or a quiet
    // spell, then falls on all of them alike instead of on one.
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(arguments.begin(), arguments.end(), [](const char* a) {
            return std::string_view(a).starts_with("--benchmark_enable_random_interleaving");
        }))
        arguments.insert(arguments.begin() + 1, interleave.data());
    argc = int(arguments.size());
    arguments.push_back(nullptr);
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    std::vector<std::pair<std::string, std::string>> builds = {{"", RECKONETTE_BINARY}};
    if (const char* baseline = std::getenv("RECKONETTE_BENCH_BASELINE"))
        builds.emplace_back("baseline/", baseline);

    add(floorName, {JSC_FLOOR_BINARY});
    for (const char* question : {"20 kg in lb", "2+2", "100 usd in eur", "3pm tokyo in london"}) {
        for (const auto& [prefix, binary] : builds)
            add(prefix + "terminalAnswer/" + question, {binary, "--calc", question});
    }
    for (const auto& [prefix, binary] : builds) {
        add(prefix + "terminalSheet/1 line", {binary, "--calc"}, QByteArray("20 kg in lb\n"));
        add(prefix + "terminalSheet/1000 lines", {binary, "--calc"}, thousandLines());
        // Names one after another: time and memory must grow with the
        // names, not with their square. Long runs, so fewer of them.
        for (const int names : {5000, 10000})
            add(prefix + "terminalSheet/" + std::to_string(names) + " names", {binary, "--calc"}, namesLines(names), 3);
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
