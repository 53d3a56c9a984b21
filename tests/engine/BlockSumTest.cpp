// SPDX-License-Identifier: MIT
// The sums of a block, kept as the block grows, against the one question
// "v1 + v2 + ... + vn" that each of them stands for.
#include "engine/CalcEngine.h"
#include "engine/Resources.h"
#include "engine/ScriptContext.h"
#include "support/EngineSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using Kind = LineResult::Kind;

namespace {

struct BlockCase {
    const char* name;
    std::function<QString(int)> line;   // line i of the block, from 0
    int lines;
    bool adds;                           // its values can be added up
};

// Every eighth line asks for the block's sum; every 31st for its average,
// and every 45th for its total inside a longer line.
QStringList sheetOf(const BlockCase& c)
{
    QStringList lines;
    for (int i = 0; i < c.lines; ++i) {
        if (i % 8 == 7)
            lines.append(QStringLiteral("sum"));
        else if (i % 31 == 30)
            lines.append(QStringLiteral("avg"));
        else if (i % 45 == 44)
            lines.append(QStringLiteral("total * 2"));
        else
            lines.append(c.line(i));
    }
    return lines;
}

const BlockCase blocks[] = {
    {"whole numbers", [](int i) { return QString::number(i * 37 - 500); }, 400, true},
    {"past what a double holds whole", [](int i) { return i % 3 ? QStringLiteral("9007199254740993") : QString::number(i); }, 200, true},
    {"cents that cancel", [](int i) { return QStringList{"0.1", "0.2", "-0.3", "12.35", "1,234.5"}[i % 5]; }, 300, true},
    {"money", [](int i) { return QStringList{"12.50 EUR", "$36", "8 GBP", "1,200 usd", "-3 eur"}[i % 5]; }, 300, true},
    {"lengths", [](int i) { return QStringList{"5 km", "300 m", "2 mi", "12 ft"}[i % 4]; }, 300, true},
    {"pounds and dollars", [](int i) { return i % 2 ? QStringLiteral("20 kg in lb") : QStringLiteral("10 USD"); }, 200, false},
    {"temperatures", [](int i) { return i % 2 ? QStringLiteral("20 °C") : QStringLiteral("10 °F"); }, 200, true},
    {"durations", [](int i) { return QStringList{"3 min", "2 h", "45 s"}[i % 3]; }, 300, true},
    {"units that don't add", [](int i) { return i % 9 == 4 ? QStringLiteral("5 kg") : QStringLiteral("3 km"); }, 200, false},
    {"percentages and words", [](int i) { return QStringList{"5", "20%", "3 apples", "7"}[i % 4]; }, 200, true},
};

// The block's values up to a line, as the line pipeline gathers them.
QStringList valuesBefore(const QList<LineResult>& results, qsizetype line)
{
    QStringList values;
    for (qsizetype i = 0; i < line; ++i) {
        const LineResult& r = results[i];
        if ((r.kind == Kind::Answer || r.kind == Kind::Assignment) && !r.derived && r.display
            && Syntax::isNumber(*r.display))
            values.append(QString(*r.display).remove(u','));
    }
    return values;
}

} // namespace

TEST(BlockSum, EverySumIsTheAnswerToTheWholeQuestion)
{
    QTemporaryDir data;
    CalcEngine engine(false, TestSupport::offlineEngine(data.path()));
    ASSERT_FALSE(engine.loadError());
    const auto whole = [&](const QStringList& values) -> std::optional<QString> {
        if (values.size() == 1)
            return values.front();
        const LineResult r = engine.evaluateNow({values.join(QStringLiteral(" + "))}, Syntax::Sign::Define, false).front();
        return r.kind == Kind::Answer ? r.display : std::nullopt;
    };

    for (const BlockCase& c : blocks) {
        SCOPED_TRACE(c.name);
        const QStringList lines = sheetOf(c);
        const SheetEvaluation e = engine.evaluateSheetNow(lines, Syntax::Sign::Define, true);
        ASSERT_EQ(e.lines.size(), lines.size());
        int answered = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i] != u"sum")
                continue;
            SCOPED_TRACE(i);
            const auto expected = whole(valuesBefore(e.lines, i));
            EXPECT_EQ(e.lines[i].display, expected);
            answered += expected ? 1 : 0;
        }
        // The trailing subtotal: none, as a block with totals in it has none.
        EXPECT_FALSE(e.trailingSubtotal);
        EXPECT_EQ(answered > 0, c.adds);
    }
}

TEST(BlockSum, SubtotalOfALongBlockIsTheAnswerToTheWholeQuestion)
{
    QTemporaryDir data;
    CalcEngine engine(false, TestSupport::offlineEngine(data.path()));
    for (const BlockCase& c : blocks) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        for (int i = 0; i < c.lines; ++i)
            lines.append(c.line(i));
        const SheetEvaluation e = engine.evaluateSheetNow(lines + QStringList{QString()}, Syntax::Sign::Define, true);
        const QStringList values = valuesBefore(e.lines, lines.size());
        const LineResult whole =
            engine.evaluateNow({values.join(QStringLiteral(" + "))}, Syntax::Sign::Define, false).front();
        const LineResult& blank = e.lines.back();
        if (whole.kind == Kind::Answer && !e.lines.isEmpty()
            && std::none_of(e.lines.cbegin(), e.lines.cend(), [](const LineResult& r) { return r.derived; })) {
            EXPECT_EQ(blank.kind, Kind::Subtotal);
            EXPECT_EQ(blank.display, whole.display);
        } else {
            EXPECT_FALSE(blank.display);
        }
    }
}

// A long block's values reach the running sum in one list. The collector
// may run while the list is made (always, in the run of these tests under
// constant collection): every value must still be there, once.
TEST(BlockSum, ALongBlockHandedOverAtOnceKeepsEveryValue)
{
    const QString path = QDir(Resources::folder()).filePath(QStringLiteral("calc.js"));
    auto context = TestSupport::loadScript(path);
    ASSERT_TRUE(context);
    QStringList values;
    const qint64 count = 20000;
    for (qint64 i = 1; i <= count; ++i)
        values.append(QString::number(i));
    const auto sum = context->runningSum(values, true);
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->head, QStringLiteral("200,010,000"));
}
