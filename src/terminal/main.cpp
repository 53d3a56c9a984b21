// SPDX-License-Identifier: MIT
// The process entry: "--calc" as the first argument runs the terminal mode,
// decided before anything that needs a display exists. Every other start
// opens the windowed application from its library beside the executable,
// so a terminal answer never loads the window's libraries.
#include "engine/LogSink.h"
#include "engine/Resources.h"
#include "terminal/CalcCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <utility>

namespace {

int runWindow(int argc, char** argv)
{
    const QString library = QDir::cleanPath(
        QFileInfo(Resources::executablePath()).dir().filePath(QStringLiteral(RECKONETTE_WINDOW_LIBRARY)));
    void* handle = ::dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    using Entry = int (*)(int, char**);
    const auto entry = handle ? reinterpret_cast<Entry>(::dlsym(handle, "reckonette_window_main")) : nullptr;
    if (!entry) {
        std::fprintf(stderr,
                     "reckonette: the window cannot start: %s\n"
                     "reckonette: answers still work in the terminal: reckonette --calc \"20 kg in lb\"\n",
                     ::dlerror());
        return 1;
    }
    return entry(argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--calc") == 0) {
        // Standard output and error carry the answers and their errors
        // alone: our log lines go to the system log.
        LogSink::install();
        // Compiling the sheet's patterns to machine code costs more than
        // this process ever matches with them, even over a long sheet. Set
        // before the first pattern exists: the setting is read once.
        if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT"))
            qputenv("QT_ENABLE_REGEXP_JIT", "0");
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args.append(QString::fromLocal8Bit(argv[i]));
        // The process ends with its answers, and its only engine with it.
        EngineOptions options;
        options.briefProcess = true;
        options.onCallingThread = true;
        return CalcCommand::run(args, CalcCommand::standardStreams(), std::move(options));
    }
    return runWindow(argc, argv);
}
