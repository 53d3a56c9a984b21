// SPDX-License-Identifier: MIT
// The process entry: "--calc" as the first argument runs the terminal mode,
// decided before anything that needs a display exists.
#include "terminal/CalcCommand.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--calc") == 0) {
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args.append(QString::fromLocal8Bit(argv[i]));
        return CalcCommand::run(args, CalcCommand::standardStreams());
    }
    std::fputs("reckonette: the window is not available in this build; "
               "ask from the terminal with: reckonette --calc \"20 kg in lb\"\n",
               stderr);
    return 1;
}
