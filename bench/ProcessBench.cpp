// SPDX-License-Identifier: MIT
// Whole processes, as a user starts them from a terminal: the terminal mode
// answering single questions and a 1,000-line sheet on standard input with
// a fresh rates cache, beside the floor of a process that only makes a
// script context and evaluates "1+1". With RECKONETTE_BENCH_BASELINE naming
// another build's reckonette, each run is measured for both, side by side.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <optional>
#include <string>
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
    }
    posix_spawn_file_actions_destroy(&actions);
    state.counters["process_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

QByteArray thousandLines()
{
    return BenchSupport::realisticSheet(1000).join(u'\n').toUtf8() + '\n';
}

void add(const std::string& name, std::vector<std::string> arguments, std::optional<QByteArray> input = {})
{
    benchmark::RegisterBenchmark(name.c_str(), [arguments, input](benchmark::State& state) {
        runProcess(state, arguments, input);
    })->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(15)
        ->ComputeStatistics("min", [](const std::vector<double>& times) {
            // The fastest run tells most on a machine busy with other work.
            return *std::min_element(times.begin(), times.end());
        })
        ->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::vector<std::pair<std::string, std::string>> builds = {{"", RECKONETTE_BINARY}};
    if (const char* baseline = std::getenv("RECKONETTE_BENCH_BASELINE"))
        builds.emplace_back("baseline/", baseline);

    add("contextFloor", {JSC_FLOOR_BINARY});
    for (const char* question : {"20 kg in lb", "2+2", "100 usd in eur", "3pm tokyo in london"}) {
        for (const auto& [prefix, binary] : builds)
            add(prefix + "terminalAnswer/" + question, {binary, "--calc", question});
    }
    for (const auto& [prefix, binary] : builds)
        add(prefix + "terminalSheet/1000 lines", {binary, "--calc"}, thousandLines());

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
