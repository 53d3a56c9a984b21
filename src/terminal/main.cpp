// SPDX-License-Identifier: MIT
// Until the terminal mode exists: answers the lines of a sheet read from
// standard input, one answer per line.
#include "engine/CalcEngine.h"

#include <QFile>
#include <QTextStream>

int main()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();

    CalcEngine engine(true);
    const auto results = engine.evaluateNow(lines, Syntax::Sign::Define, false);
    QTextStream out(stdout);
    for (const LineResult& r : results)
        out << r.display.value_or(QString()) << '\n';
    return 0;
}
