// SPDX-License-Identifier: MIT
// Whole processes, as a user starts them from a terminal: the terminal mode
// answering "20 kg in lb" with a fresh rates cache, beside the floor of a
// process that only makes a script context and evaluates "1+1".
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

void runProcess(benchmark::State& state, std::vector<const char*> argv)
{
    QTemporaryDir home;
    QFile rates(QDir(home.path()).filePath(QStringLiteral("rates.json")));
    rates.open(QIODevice::WriteOnly);
    rates.write("{\"at\":" + QByteArray::number(QDateTime::currentSecsSinceEpoch())
                + ",\"rates\":{\"base\":\"USD\",\"rates\":{\"EUR\":0.9},\"crypto\":{\"rates\":{\"BTC\":0.00001}}}}");
    rates.close();
    const QByteArray homeVariable = "RECKONETTE_HOME=" + QFile::encodeName(home.path());
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(const_cast<char*>(homeVariable.constData()));
    env.push_back(nullptr);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), env.data()) != 0) {
            state.SkipWithError("cannot start the process");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the process failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

void terminalAnswer(benchmark::State& state)
{
    runProcess(state, {RECKONETTE_BINARY, "--calc", "20 kg in lb"});
}
BENCHMARK(terminalAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(15)->ReportAggregatesOnly(true);

void contextFloor(benchmark::State& state)
{
    runProcess(state, {JSC_FLOOR_BINARY});
}
BENCHMARK(contextFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(15)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
