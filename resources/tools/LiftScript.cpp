// SPDX-License-Identifier: MIT
// Build step: takes the big texts out of the joined calculation script once,
// so that each start reads them ready rather than looking for them.
// Usage: lift_script SCRIPT (writes it lifted where the host looks for it)
#include "engine/ScriptTexts.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lift_script SCRIPT\n");
        return 2;
    }
    const QString path = QFile::decodeName(argv[1]);
    QFile::remove(ScriptTexts::liftedPath(path));
    const auto lifted = ScriptTexts::read(path);
    if (!lifted) {
        std::fprintf(stderr, "lift_script: %s cannot be read as UTF-8\n", argv[1]);
        return 1;
    }
    QSaveFile out(ScriptTexts::liftedPath(path));
    if (!out.open(QIODevice::WriteOnly) || out.write(ScriptTexts::pack(*lifted, ScriptTexts::stampOf(path))) < 0 ||
        !out.commit()) {
        std::fprintf(stderr, "lift_script: cannot write %s\n", qPrintable(ScriptTexts::liftedPath(path)));
        return 1;
    }
    return 0;
}
