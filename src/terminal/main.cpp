// SPDX-License-Identifier: MIT
// The process entry: "--calc" as the first argument runs the terminal mode,
// decided before anything that needs a display exists.
#include "terminal/CalcCommand.h"

#include <cstdio>
#include <cstring>
#include <utility>

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--calc") == 0) {
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args.append(QString::fromLocal8Bit(argv[i]));
        // The process ends with its answers, and its only engine with it.
        EngineOptions options;
        options.briefProcess = true;
        return CalcCommand::run(args, CalcCommand::standardStreams(), std::move(options));
    }
    std::fputs("reckonette: the window is not available in this build; "
               "ask from the terminal with: reckonette --calc \"20 kg in lb\"\n",
               stderr);
    return 1;
}
