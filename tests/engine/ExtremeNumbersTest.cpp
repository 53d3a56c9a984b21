// SPDX-License-Identifier: MIT
// The questions of the script's case tables with extreme numbers put in:
// whatever a reading makes of them, the line shows an answer, an error or
// nothing, never "NaN", "Infinity", "null" or an exponent, and the script
// never faults on them.
#include "engine/CalcEngine.h"
#include "support/EngineSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The files whose tables of cases hold questions: every string in them
// with a digit (questions, and answers and messages, which do no harm),
// and the public cases' question column.
const char* const caseTables[] = {"tests/engine/CalcScriptTest.cpp", "tests/engine/TimeScriptTest.cpp",
                                  "tests/engine/EverydayScriptTest.cpp"};
const char* const publicCases = "tests/acceptance/calc-cases.tsv";

// Past the largest double once multiplied, the largest itself (which
// rounds up when shown), below the smallest once divided, the smallest,
// zero, a half, and whole numbers past what a double holds exactly.
const char* const extremes[] = {"1e308", "-1e308", "1.7976931348623157e308", "1e-308", "5e-324", "0", "0.5",
                                "12345678901234567", "99999999999999999999999", "9e15", "1e21"};

QString sourceText(const char* relative)
{
    QFile file(QDir(QStringLiteral(RECKONETTE_SOURCE_DIR)).filePath(QString::fromUtf8(relative)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString unescaped(const QString& literal)
{
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] != u'\\' || i + 1 == literal.size()) {
            out += literal[i];
            continue;
        }
        const QChar c = literal[++i];
        out += c == u'n' ? QChar(u'\n') : c == u't' ? QChar(u'\t') : c;
    }
    return out;
}

QStringList tableQuestions()
{
    QStringList questions;
    // Not a raw string, which holds fixtures.
    static const QRegularExpression literal(QStringLiteral(R"re((?<![R\w])"((?:[^"\\\n]|\\.)*\d(?:[^"\\\n]|\\.)*)")re"));
    for (const char* table : caseTables) {
        const QString text = sourceText(table);
        EXPECT_FALSE(text.isEmpty()) << table;
        for (auto it = literal.globalMatch(text); it.hasNext();)
            questions.append(unescaped(it.next().captured(1)));
    }
    const QStringList lines = sourceText(publicCases).split(u'\n');
    EXPECT_GT(lines.size(), 1) << publicCases;
    for (const QString& line : lines.mid(1)) {
        const QStringList columns = line.split(u'\t');
        if (columns.size() > 2 && !line.startsWith(u'#'))
            questions.append(QString(columns[2]).replace(QStringLiteral("\\n"), QStringLiteral("\n")));
    }
    questions.removeDuplicates();
    return questions;
}

// Each number of the question in turn replaced by each extreme, and all of
// them at once by the largest.
QStringList withExtremes(const QString& question)
{
    static const QRegularExpression number(QStringLiteral(R"((?<![A-Za-z0-9_.,])\d+(?:\.\d+)?)"));
    QStringList variants;
    QList<QRegularExpressionMatch> found;
    for (auto it = number.globalMatch(question); it.hasNext();)
        found.append(it.next());
    for (const auto& m : found) {
        for (const char* extreme : extremes)
            variants.append(QString(question).replace(m.capturedStart(), m.capturedLength(), QString::fromUtf8(extreme)));
    }
    if (found.size() > 1) {
        QString all = question;
        for (auto m = found.crbegin(); m != found.crend(); ++m)
            all.replace(m->capturedStart(), m->capturedLength(), QStringLiteral("1e308"));
        variants.append(all);
    }
    return variants;
}

} // namespace

// The readings that once showed "NaN", "Infinity" or "null", or faulted,
// must stay among the questions put to the test.
TEST(ExtremeNumbers, TheCaseTablesHoldEveryReading)
{
    const QStringList questions = tableQuestions();
    const char* const readings[] = {
        R"(^\d[\d.]* km in \d+ min$)",                  // a speed
        R"(^pace of \d[\d.]* km in )",                   // a pace
        R"( in (?:feet|ft) and (?:inches|in)$)",         // feet and inches
        R"( in stone & pounds$)",                        // stone and pounds
        R"(\d(?:am|pm) \w+ in \w+ in \d+ (?:hours|mins)$)",  // a time in a zone, then a length of time
    };
    for (const char* reading : readings) {
        SCOPED_TRACE(reading);
        const QRegularExpression pattern(QString::fromUtf8(reading));
        EXPECT_TRUE(std::any_of(questions.cbegin(), questions.cend(),
                                [&](const QString& q) { return pattern.match(q).hasMatch(); }));
    }
}

TEST(ExtremeNumbers, NeverShowNaNInfinityNullOrAScriptFault)
{
    QTemporaryDir data;
    QStringList log;
    EngineOptions options = TestSupport::offlineEngine(data.path());
    options.log = [&log](const QString& line) { log.append(line); };
    CalcEngine engine(false, options);
    ASSERT_FALSE(engine.loadError());

    static const QRegularExpression unfit(QStringLiteral(R"(\b(?:NaN|Infinity|null|undefined)\b)"));
    static const QRegularExpression exponent(QStringLiteral(R"(\d[eE][+-]?\d)"));
    static const QRegularExpression baseNotation(QStringLiteral(R"(^-?0[xbo])"));
    int asked = 0;
    for (const QString& question : tableQuestions()) {
        for (const QString& variant : withExtremes(question)) {
            SCOPED_TRACE(variant.toStdString());
            ++asked;
            const QList<LineResult> results = engine.evaluateNow(variant.split(u'\n'), Syntax::Sign::Define, false);
            EXPECT_TRUE(log.isEmpty()) << log.join(u'\n').toStdString();
            log.clear();
            for (const LineResult& r : results) {
                const QString display = r.display.value_or(QString());
                const QString detail = r.detail.value_or(QString());
                EXPECT_FALSE(unfit.match(display).hasMatch()) << display.toStdString();
                EXPECT_FALSE(unfit.match(detail).hasMatch()) << detail.toStdString();
                if (!baseNotation.match(display).hasMatch()) {
                    EXPECT_FALSE(exponent.match(display).hasMatch()) << display.toStdString();
                }
            }
        }
    }
    EXPECT_GT(asked, 1000);
}
