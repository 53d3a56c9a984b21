// SPDX-License-Identifier: MIT
#include "demo/Check.h"

#include "demo/Demo.h"
#include "engine/WriteAll.h"
#include "model/Sheet.h"
#include "model/TextFile.h"

#include <QDeadlineTimer>
#include <QFile>

#include <unistd.h>

namespace Check {

QStringList samples()
{
    const QStringList texts = {
        QStringLiteral("Groceries\nbread := 3 EUR\ncheese := 7.50 EUR\ncoffee := 2 \u00d7 7.90 EUR\nsum"),
        QStringLiteral("Rent split\nrent := 2,400\nrent / 3\nrent \u00d7 12"),
        QStringLiteral("Mortgage\nloan := 320,000\nloan \u00d7 4.1% / 12"),
        QStringLiteral("Running\n10 km in 52 min\n42.195 km in miles"),
        QStringLiteral("Lisbon weekend\npeople := 3\n\nflights := 3 \u00d7 189 EUR\nhotel := 2 \u00d7 240 EUR\n"
                       "dinners := $310 in EUR\nsum\neach := sum / people"),
        QStringLiteral("31% tip on 197.50\n20 ml in teaspoons\n3pm in Tokyo\nnext holiday in pl\nborn in 1984\n"
                       "days until christmas\n$1.2 billion in yen"),
    };
    return texts;
}

QStringList texts(const std::optional<QString>& path)
{
    // The path is taken as it is given. A pipe or a device is no sheet:
    // reading one could wait or fill the memory.
    if (path) {
        if (const std::optional<QString> text = TextFile::read(*path))
            return {*text};
    }
    return samples();
}

QString column(const QString& line)
{
    if (line.size() <= columnWidth)
        return line.leftJustified(columnWidth, u' ');
    const bool splitsPair = line.at(columnWidth - 1).isHighSurrogate();
    return splitsPair ? line.left(columnWidth - 1) + u' ' : line.left(columnWidth);
}

QString line(const QString& sheetLine, const LineResult* result)
{
    const QString answer = result && result->display ? *result->display : QStringLiteral("\u00b7");
    const QString detail = result && result->detail ? u'(' + *result->detail + u')' : QString();
    const QString derived = result && result->derived ? QStringLiteral("derived") : QString();
    return column(sheetLine) + QStringLiteral(" \u2192 ") + answer + u' ' + detail + u' ' + derived + u'\n';
}

QString totalLine(const std::optional<QString>& total)
{
    return QStringLiteral("total: ") + total.value_or(QStringLiteral("\u00b7")) + QStringLiteral(" \n\n");
}

QString report(const QString& text, const QList<LineResult>& results, const std::optional<QString>& total,
               bool current)
{
    QString out;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        out += line(lines.at(i), current && i < results.size() ? &results.at(i) : nullptr);
    return out + totalLine(current ? total : std::nullopt);
}

Demo::Task run(Sheet& sheet, int& status)
{
    const std::optional<QString> path = qEnvironmentVariableIsSet("RECKONETTE_CHECK")
                                            ? std::optional<QString>(QFile::decodeName(qgetenv("RECKONETTE_CHECK")))
                                            : std::nullopt;
    // The sheet the user had open keeps its text: the check writes on a new
    // one (a blank current sheet serves).
    sheet.askNewSheet();
    for (const QString& text : texts(path)) {
        sheet.setText(text);
        co_await Demo::pause(1.5);
        // A slow engine may still be on this text: wait for its answers,
        // since the ones shown until then are the previous text's.
        const QDeadlineTimer deadline(answerDeadline);
        while (!sheet.resultsCurrent() && !deadline.hasExpired())
            co_await Demo::pause(0.05);
        const qsizetype lines = text.count(u'\n') + 1;
        sheet.setCurrentLine(lines - 1);
        const QString out = report(text, sheet.results(), sheet.total(), sheet.resultsCurrent());
        if (!writeAll(STDOUT_FILENO, out.toUtf8())) {
            status = 1;
            co_return;
        }
    }
}

} // namespace Check
