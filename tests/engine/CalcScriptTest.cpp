// SPDX-License-Identifier: MIT
// The calculation script as users meet it: questions through the engine,
// with the staged calc.js and fixed currency rates in a temporary data
// folder.
#include "engine/CalcEngine.h"
#include "engine/Resources.h"
#include "engine/ScriptContext.h"
#include "support/EngineSupport.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <utility>

using Kind = LineResult::Kind;
using Syntax::Sign;

namespace {

// Units per 1 USD, dated so that answers can name them.
const char* fixedRates = R"({
  "base": "USD", "date": "2026-12-01",
  "rates": {"USD": 1, "EUR": 0.9, "GBP": 0.8, "JPY": 150, "CHF": 0.88, "INR": 83, "CAD": 1.35},
  "crypto": {"base": "USD", "date": "2026-12-01", "source": "Coinbase",
             "rates": {"BTC": 0.00001, "ETH": 0.0004, "EUR": 0.9}}
})";

QString stagedScript()
{
    return QDir(Resources::folder()).filePath(QStringLiteral("calc.js"));
}

// An engine over the staged script whose data folder holds fresh rates. A
// fault of the script on any question fails the test that asked it.
struct Sheet {
    QTemporaryDir data;
    QStringList log;
    std::unique_ptr<CalcEngine> engine;

    explicit Sheet(const char* rates = fixedRates)
    {
        if (rates) {
            QJsonObject file;
            file.insert(QStringLiteral("at"), double(QDateTime::currentSecsSinceEpoch()));
            file.insert(QStringLiteral("rates"), QJsonDocument::fromJson(rates).object());
            TestSupport::writeFile(QDir(data.path()).filePath(QStringLiteral("rates.json")),
                                   QJsonDocument(file).toJson(QJsonDocument::Compact));
        }
        EngineOptions options = TestSupport::offlineEngine(data.path());
        options.log = [this](const QString& line) { log.append(line); };
        engine = std::make_unique<CalcEngine>(false, options);
    }

    LineResult line(const QString& question, Sign sign = Sign::Define)
    {
        return last({question}, sign);
    }

    LineResult last(const QStringList& lines, Sign sign = Sign::Define)
    {
        const LineResult r = engine->evaluateNow(lines, sign, false).back();
        EXPECT_TRUE(log.isEmpty()) << std::exchange(log, {}).join(u'\n').toStdString();
        return r;
    }
};

Sheet& shared()
{
    static Sheet sheet;
    return sheet;
}

// The script's own entry points, without the line pipeline.
struct Bare {
    std::unique_ptr<ScriptContext> context;
    QStringList log;

    explicit Bare(const char* rates = nullptr)
    {
        auto loaded = ScriptContext::load(stagedScript(), [this](const QString& line) { log.append(line); });
        context = std::move(loaded.context);
        if (context && rates)
            context->applyRates(QString::fromUtf8(rates));
    }

    QString head(const QString& question)
    {
        const auto r = context->evaluate(question);
        return r && r->head ? *r->head : QString();
    }

    QString error(const QString& question)
    {
        const auto r = context->evaluate(question);
        return r && r->err ? *r->err : QString();
    }
};

// The same rates straight to the script: a row of a table must hold for the
// question as written, not only after the pipeline has rewritten it.
Bare& direct()
{
    static Bare bare(fixedRates);
    return bare;
}

struct Case {
    const char* question;
    const char* head;
};

void expectAnswers(std::initializer_list<Case> cases)
{
    ASSERT_TRUE(direct().context);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        const QString question = QString::fromUtf8(c.question);
        const LineResult r = shared().line(question);
        EXPECT_EQ(r.kind, Kind::Answer) << r.detail.value_or(QString()).toStdString();
        EXPECT_EQ(r.display.value_or(QString()), QString::fromUtf8(c.head));
        EXPECT_EQ(direct().head(question), QString::fromUtf8(c.head)) << "asked straight";
    }
    EXPECT_TRUE(direct().log.isEmpty()) << direct().log.join(u'\n').toStdString();
}

QStringList sheetLines(const char* text)
{
    return QString::fromUtf8(text).split(u'\n');
}

} // namespace

TEST(CalcScript, FormatsNumbersLikeAnswersShow)
{
    expectAnswers({
        {"0.1 + 0.2", "0.3"},
        // What cancels out within rounding error is 0.
        {"0.1 + 0.2 - 0.3", "0"},
        {"100 * 1.1 - 110", "0"},
        {"0.3 m - 0.1 m - 0.2 m", "0 m"},
        {"0.000001 - 0.0000009", "0.0000001"},
        {"1/3", "0.3333"},
        {"2/3", "0.6667"},
        {"22 / 7", "3.1429"},
        {"0.100 - 0.099", "0.001"},
        {"1 / 3000", "0.0003333"},
        {"1.1 * 3", "3.3"},
        {"12,345,678 * 9", "111,111,102"},
        {"1000000 * 1000000", "1,000,000,000,000"},
        {"10^21", "1,000,000,000,000,000,000,000"},
        {"2^64", "18,446,744,073,709,551,616"},
        {"-15 + 4", "-11"},
        {"-0.00001 * 0", "0"},
        {"1e3", "1,000"},
        {".5 + .25", "0.75"},
        // Past 15 significant digits a double holds only noise.
        {"0.1 * 3 * 1e13", "3,000,000,000,000"},
        {"1234567890123.45 + 0.01", "1,234,567,890,123.46"},
        {"1 J in eV", "6,241,509,074,460,760,000 eV"},
        {"2^0.5 * 10^20", "141,421,356,237,310,000,000"},
        {"2^53 + 1.5", "9,007,199,254,740,990"},
        // Money whose cents would pass 15 digits shows whole units.
        {"$100 billion in yen", "15,000,000,000,000 JPY"},
    });
}

// Whole numbers are exact at any size: as typed, and through sums,
// products, whole quotients, powers, factorials and remainders.
TEST(CalcScript, KeepsWholeNumbersExact)
{
    expectAnswers({
        {"123456789 * 987654321", "121,932,631,112,635,269"},
        {"9007199254740993", "9,007,199,254,740,993"},
        {"9007199254740993 + 2", "9,007,199,254,740,995"},
        {"-9007199254740993", "-9,007,199,254,740,993"},
        {"1,234,567,890,123,456,789 + 1", "1,234,567,890,123,456,790"},
        {"1e20 + 1", "100,000,000,000,000,000,001"},
        {"2^64 - 1", "18,446,744,073,709,551,615"},
        {"3^40", "12,157,665,459,056,928,801"},
        {"-(2^63) - 1", "-9,223,372,036,854,775,809"},
        {"25!", "15,511,210,043,330,985,984,000,000"},
        {"(2^64 + 1) mod 10", "7"},
        {"12345678901234567 * 3 / 3", "12,345,678,901,234,567"},
        {"20 million * 987,654,321", "19,753,086,420,000,000"},
        {"twice 9007199254740993", "18,014,398,509,481,986"},
        {"max(9007199254740993, 1)", "9,007,199,254,740,993"},
        {"0xFFFFFFFFFFFFFFFFFF", "4,722,366,482,869,645,213,695"},
        {"2^70 in hex", "0x400000000000000000"},
        {"18446744073709551615 in binary", "0b1111111111111111111111111111111111111111111111111111111111111111"},
        // A quotient that is not whole knows 15 digits.
        {"10^30 / 7", "142,857,142,857,143,000,000,000,000,000"},
    });
}

TEST(CalcScript, ReadsArithmeticInSymbolsAndWords)
{
    expectAnswers({
        {"2 + 3 * 4", "14"},
        {"(2 + 3) * 4", "20"},
        {"10 - 2 - 3", "5"},
        {"100 / 10 / 2", "5"},
        {"2^3^2", "512"},
        {"-3^2", "-9"},
        {"(-3)^2", "9"},
        {"2 ** 10", "1,024"},
        {"2 - -1", "3"},
        {"-(4 + 6)", "-10"},
        {"2(3 + 4)", "14"},
        {"3 x 4", "12"},
        {"10 mod 3", "1"},
        {"-7 mod 3", "2"},
        {"0.3 mod 0.1", "0"},
        {"-1 mod 0.2", "0"},
        {"1e20 mod 7", "2"},
        {"5!", "120"},
        {"(0.1 * 3 * 10)!", "6"},
        {"5 plus 3", "8"},
        {"10 minus 4", "6"},
        {"6 times 7", "42"},
        {"3 multiplied by 4", "12"},
        {"100 divided by 4", "25"},
        {"10 over 4", "2.5"},
        {"3 squared", "9"},
        {"2 cubed", "8"},
        {"2 to the power of 10", "1,024"},
        {"half of 30", "15"},
        {"twice 21", "42"},
        {"double 2.5", "5"},
        {"triple 4", "12"},
        {"a third of 90", "30"},
        {"two thirds of 90", "60"},
        {"2 thirds of 90", "60"},
        {"3 quarters of an hour in min", "45 min"},
        {"a quarter of 200", "50"},
        {"three quarters of 200", "150"},
        {"half a dozen", "6"},
        {"quarter of 100", "25"},
        {"1/2 of 30", "15"},
        {"square of 4", "16"},
        {"one plus one", "2"},
        {"seven times eight", "56"},
        // A hyphen inside a number word joins it: 25, not 20 - 5.
        {"twenty-five * 2", "50"},
        {"thirty-one - 1", "30"},
        {"forty two", "42"},
        {"sixty times 2", "120"},
        {"ten - five", "5"},
        // Decimals, halves and quarters in words.
        {"two point five * 2", "5"},
        {"three point one four", "3.14"},
        {"three and a half * 2", "7"},
        {"two and three quarters", "2.75"},
        {"1 and a half * 4", "6"},
        // Mixed numbers and fractions of one character.
        {"1 3/4 + 1", "2.75"},
        {"2½ * 2", "5"},
        {"2 ½ * 2", "5"},
        {"¼ of 60", "15"},
        {"½ + ¾", "1.25"},
        // Hundreds and thousands inside number words.
        {"one hundred twenty", "120"},
        {"one hundred and twenty", "120"},
        {"a hundred and twenty", "120"},
        {"two thousand five hundred", "2,500"},
        {"two thousand and five", "2,005"},
        {"nineteen hundred", "1,900"},
        {"one million two hundred thousand", "1,200,000"},
        {"ninety-nine thousand nine hundred ninety-nine + 1", "100,000"},
        {"three hundred and sixty five days in weeks", "52.1429 weeks"},
        {"five hundred dozen", "6,000"},
        {"multiply 6 by 7", "42"},
        {"divide 10 by 4", "2.5"},
        {"what is 6 times 7", "42"},
        {"how much is 20% of 80?", "16"},
        {"2 + 2 =", "4"},
        {"whats 6 times 7", "42"},
        {"3 + 4.", "7"},
        {"20 kg in lb.", "44.0925 lb"},
    });
}

TEST(CalcScript, ReadsNumbersWithMultipliers)
{
    expectAnswers({
        {"2,400 / 2", "1,200"},
        {"5 thousand", "5,000"},
        {"3 million", "3,000,000"},
        {"2 billion", "2,000,000,000"},
        {"1.5M", "1,500,000"},
        {"2.5k * 2", "5,000"},
        {"10k / 4", "2,500"},
        {"3k - 2k", "1,000"},
        {"2bn / 2", "1,000,000,000"},
        {"1B + 1", "1,000,000,001"},
        {"3 dozen", "36"},
        {"a dozen", "12"},
        {"5 dozen eggs", "60"},
        {"a dozen eggs", "12"},
        {"half a dozen eggs", "6"},
        {"2 dozen eggs * 3", "72"},
        {"1 lakh", "100,000"},
        // A glued "m" is a metre, except beside money.
        {"2.5m", "2.5 m"},
        {"$2.5m", "2,500,000.00 USD"},
        {"2.5m eur", "2,500,000.00 EUR"},
        {"1.2m + 300k", "1,500,000"},
        {"3m x 4m", "12 m²"},
    });
}

TEST(CalcScript, ReadsNumbersGroupedInThrees)
{
    expectAnswers({
        {"1,250 + 300", "1,550"},
        {"1'250'000 / 2", "625,000"},
        {"1’250 + 1", "1,251"},
        {"0,000 + 5", "5"},
        {"2,400.50 * 2", "4,801"},
        {"1,000e3", "1,000,000"},
        {"1,000k", "1,000,000"},
        {"1,000 kg in lb", "2,204.6226 lb"},
        {"$1,200", "1,200.00 USD"},
        // Past 15 digits every digit still counts.
        {"123,456,789,012,345 + 1", "123,456,789,012,346"},
        {"1,234,567,890,123,456 + 1", "1,234,567,890,123,457"},
        {"9,007,199,254,740,993", "9,007,199,254,740,993"},
    });
    // Groups that are not all of three are no grouped number.
    for (const char* question : {"1,234,5678 + 1", "1,250,5 + 1", "12,5 + 1"})
        EXPECT_EQ(direct().head(QString::fromUtf8(question)), QString()) << question;
}

TEST(CalcScript, ReadsFunctionsAndConstants)
{
    expectAnswers({
        {"sqrt(144)", "12"},
        {"sqrt 2", "1.4142"},
        {"square root of 81", "9"},
        {"cube root of 27", "3"},
        {"cbrt(64)", "4"},
        {"√16 + 1", "5"},
        {"2√2", "2.8284"},
        {"∛27", "3"},
        {"abs(-42)", "42"},
        {"abs(-15%)", "15%"},
        {"round(3.567)", "4"},
        {"round(3.14159, 2)", "3.14"},
        {"round 3.14159 to 2 decimals", "3.14"},
        {"round 17 to the nearest 5", "15"},
        // Halves go away from zero, also where binary makes them a hair less.
        {"round(-2.5)", "-3"},
        {"round(1.005, 2)", "1.01"},
        {"round(2.675, 2)", "2.68"},
        {"round 0.35 to the nearest 0.1", "0.4"},
        {"round -12.5 to the nearest 5", "-15"},
        {"floor(3.7)", "3"},
        {"ceil(3.2)", "4"},
        // Binary error past 15 digits does not cross a whole number.
        {"floor((0.1 + 0.7) * 10)", "8"},
        {"ceil(1.1 * 1.1 * 100)", "121"},
        {"floor(-0.5)", "-1"},
        {"log(1000)", "3"},
        {"log(8, 2)", "3"},
        {"ln(e)", "1"},
        {"exp(0)", "1"},
        {"sin(30°)", "0.5"},
        {"sin(90 degrees)", "1"},
        {"cos(pi)", "-1"},
        {"sin(pi / 2)", "1"},
        {"tan(45 deg)", "1"},
        // Inverse functions give an angle in radians, which converts.
        {"acos(0)", "1.5708"},
        {"acos(0) * 2", "3.1416"},
        {"acos(0) in degrees", "90 °"},
        {"asin(1) in degrees", "90 °"},
        {"atan(1) in deg", "45 °"},
        {"-asin(0.5) in degrees", "-30 °"},
        {"2 * acos(0) in degrees", "180 °"},
        {"(acos(0) + asin(1)) / 2 in degrees", "90 °"},
        {"acos(0) in gradians", "100 grad"},
        {"acos(-1) in turns", "0.5 turns"},
        {"min(3, 4)", "3"},
        {"max(3, 4, 10)", "10"},
        {"max(2 kg, 500 g)", "2 kg"},
        {"sum(1, 2, 3)", "6"},
        {"sum(1, 2, 3) * 2", "12"},
        {"average(4, 8)", "6"},
        {"avg(4, 8, 9)", "7"},
        {"mean(1, 2)", "1.5"},
        {"average(10%, 20%)", "15%"},
        {"sum of 3, 4 and 5", "12"},
        {"sum of 3, 4, and 5", "12"},
        {"average of 4 kg and 8 kg", "6 kg"},
        {"sum of 1 km and 500 m in m", "1,500 m"},
        {"pi * 2", "6.2832"},
        {"2 pi", "6.2832"},
        {"2PI", "6.2832"},
        {"2 PI * 3", "18.8496"},
    });
}

TEST(CalcScript, ReadsPercentagesInEveryPhrasing)
{
    expectAnswers({
        {"15% of 200", "30"},
        {"200 + 15%", "230"},
        {"200 - 10%", "180"},
        {"10% off 80", "72"},
        {"10% off of 80", "72"},
        {"5% on 200", "210"},
        {"31% tip on 197.50", "61.225"},
        {"what is 20% of 150", "30"},
        {"25 is what % of 200", "12.5%"},
        {"20 is what percent of 60", "33.3333%"},
        {"25 as % of 200", "12.5%"},
        {"50 as a % of 200", "25%"},
        {"what % of 80 is 20", "25%"},
        {"20% of what is 30", "150"},
        {"30 is 20% of what", "150"},
        // The base before a change.
        {"110 is 10% on what", "100"},
        {"90 is 10% off what", "100"},
        {"10% on what is 110", "100"},
        {"20% off what is 80", "100"},
        {"20% off of what is 80", "100"},
        {"what plus 10% is 110", "100"},
        {"what - 20% is 80", "100"},
        {"110 is what + 10%", "100"},
        {"$126 is 5% more than what", "120.00 USD"},
        {"80 is 20% less than what", "100"},
        {"20% more than what is 120", "100"},
        {"what increased by 20% is 120", "100"},
        {"90 is 10 less than what", "100"},
        {"from 40 to 50 is what %", "25%"},
        {"percent change from 50 to 40", "-20%"},
        {"0.25 as %", "25%"},
        {"0.25 in %", "25%"},
        {"25 out of 200 as %", "12.5%"},
        {"25/200 in %", "12.5%"},
        {"what percentage is 45 of 180", "25%"},
        {"what % is 45 of 180", "25%"},
        {"115 is what % more than 100", "15%"},
        {"60 is what % less than 80", "25%"},
        {"60 is what percent lower than 80", "25%"},
        {"$115 is what percentage above $100", "15%"},
        {"90 is what % more than 120", "-25%"},
        {"1 / 25%", "4"},
        {"200 * 10%", "20"},
        {"10% of 50 + 20% of 50", "15"},
        {"(10000 + 5% of 10000) / 12", "875"},
        {"20% of 60 km", "12 km"},
        {"200 km/h - 10%", "180 km/h"},
        {"$150 - 20% of $150", "120.00 USD"},
        {"15 percent of 200", "30"},
        {"12.5%", "12.5%"},
        {"50% of 50% of 100", "25"},
        // A percentage times a number is a number; of a percentage, a percentage.
        {"15% × 300", "45"},
        {"15% times 300", "45"},
        {"300 x 15%", "45"},
        {"12.5% * 8", "1"},
        {"10% * 10%", "1%"},
        {"50% of 50%", "25%"},
        {"15% / 3", "5%"},
        {"10% more than 50", "55"},
        {"10% less than 50", "45"},
        {"50 increased by 10%", "55"},
        {"80 reduced by 25%", "60"},
        {"add 10% to 50", "55"},
        {"subtract 10% from 50", "45"},
        {"increase 50 by 10%", "55"},
        {"reduce 80 by 25%", "60"},
        {"$50 plus 10% tax", "55.00 USD"},
        {"25% as decimal", "0.25"},
    });
}

TEST(CalcScript, ShowsTheShareAndTheTotalOfATip)
{
    const LineResult r = shared().line(QStringLiteral("31% tip on 197.50"));
    EXPECT_EQ(r.display, QStringLiteral("61.225"));
    EXPECT_TRUE(r.detail.value_or(QString()).contains(QStringLiteral("total 258.725"))) << r.detail->toStdString();
}

// "How many" may be left out where an amount follows the units; a
// question without the amount, or with words that are no unit, stays as
// it was.
TEST(CalcScript, ReadsHowManyLeftOut)
{
    expectAnswers({
        {"how many hours in a week", "168 h"},
        {"hours in a week", "168 h"},
        {"seconds in a day", "86,400 s"},
        {"days in 2 weeks", "14 days"},
        {"minutes in 1.5 hours", "90 min"},
        {"feet in a mile", "5,280 ft"},
        {"cm in an inch", "2.54 cm"},
        {"fl oz in a cup", "8 fl oz"},
        {"what is ml in one cup?", "236.5882 mL"},
    });
    for (const char* q : {"trips in 2 weeks", "a holiday in 2 weeks", "cm in inch", "kg in 2 weeks"}) {
        SCOPED_TRACE(q);
        EXPECT_FALSE(shared().line(QString::fromUtf8(q)).display);
    }
}

// The joined script carries the unit tables as data made from the unit
// definitions at build time, and makes a name's unit when it is looked up:
// the tables are those the definitions make, and every name (as
// written, in capitals, capitalised) looks up the same unit (bases, powers,
// parts and marks) through both, the same object each time.
TEST(CalcScript, UnitTablesAsDataMatchTheDefinitions)
{
    QFile staged(stagedScript());
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    QFile definitions(QStringLiteral(RECKONETTE_SOURCE_DIR "/resources/tools/unit-definitions.js"));
    ASSERT_TRUE(definitions.open(QIODevice::ReadOnly));
    const QByteArray probe = R"(
;Tallyvane.evaluate = function () {
  Calc.loadReading();
  var defs = Calc.unitDefinitions, units = Calc.units, bad = [];
  if (Calc.unitTables !== defs.tables()) bad.push("the tables");
  function describe(unit, own) {
    if (!unit) return "none";
    return JSON.stringify({
      terms: unit.map(function (t) {
        var b = t.u, copy = {};
        for (var k in b) if (k !== "unit" && k !== "parts") copy[k] = b[k];
        copy.own = own[b.id] === b;
        if (b.parts) copy.parts = b.parts.map(function (pp) { return [pp.u.id, pp.p, own[pp.u.id] === pp.u]; });
        return [copy, t.p];
      }),
      single: unit.length === 1 && unit === unit[0].u.unit,
      oneReading: !!unit.oneReading,
      money: unit.money || null
    });
  }
  for (var id in defs.bases) {
    var b = defs.bases[id];
    if (b.partsOf) b.parts = b.partsOf.map(function (pp) { return { u: defs.bases[pp[0]], p: pp[1] }; });
  }
  var names = defs.names();
  names.slice().forEach(function (n) { names.push(n.toUpperCase(), n.charAt(0).toUpperCase() + n.slice(1)); });
  Object.keys(defs.bases).forEach(function (id) { names.push(defs.bases[id].sym); });
  names.push("toString", "constructor", "__proto__", "hasOwnProperty");
  names.forEach(function (n) {
    var got = units.lookup(n);
    if (got !== units.lookup(n)) bad.push("not one object: " + n);
    if (describe(got, units.bases) !== describe(defs.lookup(n), defs.bases)) bad.push(n);
    var lo = n.toLowerCase();
    if (units.isWord(lo) !== (lo in defs.words)) bad.push("word " + lo);
  });
  Object.keys(defs.bases).forEach(function (id) {
    if (describe(units.bases[id].unit, units.bases) !== describe(defs.bases[id].unit, defs.bases)) bad.push("base " + id);
  });
  ["constructor", "toString", "__proto__"].forEach(function (w) {
    if (units.isWord(w) || units.phraseLength(w) !== 1) bad.push("word " + w);
  });
  return { head: bad.length ? bad.slice(0, 12).join(" | ") : "same " + names.length };
};
)";
    auto context = TestSupport::loadScriptText(staged.readAll() + "\n;" + definitions.readAll() + probe);
    ASSERT_TRUE(context);
    const auto reply = context->evaluate(QStringLiteral("tables"));
    ASSERT_TRUE(reply && reply->head);
    EXPECT_TRUE(reply->head->startsWith(QStringLiteral("same "))) << reply->head->toStdString();
    EXPECT_GT(reply->head->mid(5).toInt(), 1000);
}

// A name of several words is never looked for past a conversion word
// ("usd in eur" is no name, though "usd coin" is): that holds only while
// no unit or currency name has one after its first word.
TEST(CalcScript, NoNameHoldsAConversionWordAfterItsFirst)
{
    QFile staged(stagedScript());
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    QFile definitions(QStringLiteral(RECKONETTE_SOURCE_DIR "/resources/tools/unit-definitions.js"));
    ASSERT_TRUE(definitions.open(QIODevice::ReadOnly));
    QFile money(QStringLiteral(RECKONETTE_SOURCE_DIR "/resources/calc/30-money.js"));
    ASSERT_TRUE(money.open(QIODevice::ReadOnly));
    // The everyday names, a currency a line: "USD|dollar|dollars|...|".
    QStringList everyday;
    const QRegularExpression line(QStringLiteral("^[A-Z]{3,5}\\|(.*)\\|$"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromUtf8(money.readAll())); it.hasNext();)
        everyday += it.next().captured(1).split(u'|');
    ASSERT_GT(everyday.size(), 100);
    const QByteArray probe = R"(
;Tallyvane.evaluate = function () {
  Calc.loadReading();
  var names = EVERYDAY.concat(Calc.unitDefinitions.names());
  var builtIn = JSON.parse(Calc.fallbackRates.names);
  Object.keys(builtIn).forEach(function (code) { names.push(builtIn[code], builtIn[code] + "s"); });
  var bad = names.filter(function (n) {
    return n.toLowerCase().split(/\s+/).slice(1).some(function (w) { return Calc.convertWords[w] === true; });
  });
  return { head: names.length + " names, " + bad.length + " with a conversion word: " + bad.slice(0, 12).join(" | ") };
};
)";
    const QByteArray names = "\n;var EVERYDAY = " + QJsonDocument(QJsonArray::fromStringList(everyday)).toJson(QJsonDocument::Compact) + ";";
    auto context = TestSupport::loadScriptText(staged.readAll() + "\n;" + definitions.readAll() + names + probe);
    ASSERT_TRUE(context);
    const auto reply = context->evaluate(QStringLiteral("names"));
    ASSERT_TRUE(reply && reply->head);
    EXPECT_TRUE(reply->head->contains(QStringLiteral(" 0 with a conversion word"))) << reply->head->toStdString();
    EXPECT_GT(reply->head->section(u' ', 0, 0).toInt(), 1000) << reply->head->toStdString();
}

TEST(CalcScript, ConvertsUnits)
{
    expectAnswers({
        {"20 kg in lb", "44.0925 lb"},
        {"20 kg in lb in kg in lb", "44.0925 lb"},
        {"20kg in kg", "20 kg"},
        {"100 lb in kg", "45.3592 kg"},
        {"10 pounds in ounces", "160 oz"},
        {"1 stone in kg", "6.3503 kg"},
        {"14st in kg", "88.9041 kg"},
        {"5 ft 11 in in cm", "180.34 cm"},
        {"5 in + 2 ft in cm", "73.66 cm"},
        {"10 in cm", "25.4 cm"},
        {"1 yard in inches", "36 in"},
        {"10 km in miles", "6.2137 mi"},
        {"15 cm in inches", "5.9055 in"},
        {"1 acre in m²", "4,046.8564 m²"},
        {"1 light year in km", "9,460,730,472,580.8 km"},
        {"2 km² in hectares", "200 ha"},
        {"1 sq mi in acres", "640 acres"},
        {"4046.86 m2 in acres", "1 acre"},
        {"10 m2 in sq ft", "107.6391 ft²"},
        {"5 cubic feet in litres", "141.5842 L"},
        {"20 ml in teaspoons", "4.0577 tsp"},
        {"1 tbsp in ml", "14.7868 mL"},
        {"1 cup in ml", "236.5882 mL"},
        // Ounces beside a volume are fluid ounces; beside a mass, ounces.
        {"250 ml in oz", "8.4535 fl oz"},
        {"8 oz in ml", "236.5882 mL"},
        {"100 g in oz", "3.5274 oz"},
        // "pt" beside a volume is a pint; beside a length, a point.
        {"1 qt in pt", "2 pints"},
        {"2 pt in ml", "946.3529 mL"},
        {"1 imperial gallon in litres", "4.5461 L"},
        {"72 °F in °C", "22.2222 °C"},
        {"-40 °F in °C", "-40 °C"},
        {"0 °C in K", "273.15 K"},
        {"37 °C in °F", "98.6 °F"},
        {"25 C in F", "77 °F"},
        {"-40 °C in °F", "-40 °F"},
        {"300 K in °C", "26.85 °C"},
        {"100 km/h in mph", "62.1371 mph"},
        {"60 mph in m/s", "26.8224 m/s"},
        {"30 knots in km/h", "55.56 km/h"},
        {"2 hours 30 minutes in minutes", "150 min"},
        {"2 hours and 30 minutes in minutes", "150 min"},
        {"52 weeks in days", "364 days"},
        {"1 day in hours", "24 h"},
        {"90 min in h", "1.5 h"},
        {"1 GB in MB", "1,000 MB"},
        {"1 GiB in MiB", "1,024 MiB"},
        {"1 TB in GB", "1,000 GB"},
        {"8 bits in bytes", "1 B"},
        {"100 Mbps * 1 h in GB", "45 GB"},
        {"1 kWh in MJ", "3.6 MJ"},
        {"1 kcal in kJ", "4.184 kJ"},
        {"1 hp in kW", "0.7457 kW"},
        {"1 atm in kPa", "101.325 kPa"},
        {"1 bar in psi", "14.5038 psi"},
        {"180 degrees in radians", "3.1416 rad"},
        {"3000 rpm in Hz", "50 Hz"},
        {"2 GHz in MHz", "2,000 MHz"},
        {"30 mpg in L/100km", "7.8405 L/100 km"},
        {"8 L/100km in mpg", "29.4018 mpg"},
        {"25 mpg in litres per 100km", "9.4086 L/100 km"},
        {"25 mpg in liters per 100 km", "9.4086 L/100 km"},
        {"6.5 litres per 100 km in mpg", "36.1869 mpg"},
        {"12 pt in px", "16 px"},
        {"12 points in px", "16 px"},
        {"1 point in mm", "0.3528 mm"},
        {"1 inHg in Pa", "3,386.3886 Pa"},
        {"29.92 inHg in mmHg", "759.968 mmHg"},
        {"2 rem in px", "32 px"},
        {"20 kilograms in pounds", "44.0925 lb"},
        {"3 feet in metres", "0.9144 m"},
        {"6'2\" in cm", "187.96 cm"},
        {"6 foot 2 in cm", "187.96 cm"},
        // A fraction before "in" is inches where a number's "in" is.
        {"3/8 in in mm", "9.525 mm"},
        {"5/8\" in mm", "15.875 mm"},
        {"3/8 in mm", "9.525 mm"},
        {"1 1/2 in in cm", "3.81 cm"},
        {"1 3/4 cups in ml", "414.0294 mL"},
        {"2½ cups in ml", "591.4706 mL"},
        {"½ cup in ml", "118.2941 mL"},
        // Abbreviations with a full stop.
        {"5 ft. in cm", "152.4 cm"},
        {"2 in. in mm", "50.8 mm"},
        {"20 sq. ft in m2", "1.8581 m²"},
        {"8 oz. in g", "226.7962 g"},
        {"10 fl. oz in ml", "295.7353 mL"},
        // The ordinal sign some keyboards give for a degree.
        {"20 ºC in ºF", "68 °F"},
        {"20 ºC in °F in ºC in °F", "68 °F"},
        // Two units of one kind: the rest is rounded before it is split off.
        {"180 cm in feet and inches", "5 ft 10.8661 in"},
        {"182.8799 cm in ft and in", "6 ft 0 in"},
        {"2 m to inches and feet", "6 ft 6.7402 in"},
        {"-180 cm in feet and inches", "-5 ft 10.8661 in"},
        {"100 kg in stone & pounds", "15 st 10.4623 lb"},
        {"150 min in hours and minutes", "2 h 30 min"},
        {"70 in feet and inches", "5 ft 10 in"},
        // Number words with halves, and words and digits mixed.
        {"one and a half hours in minutes", "90 min"},
        {"five feet ten inches in cm", "177.8 cm"},
        {"five feet 10 inches in cm", "177.8 cm"},
        {"5 feet ten inches in cm", "177.8 cm"},
        // A capital "A" after a number is the ampere.
        {"10 A", "10 A"},
        {"10A in mA", "10,000 mA"},
        {"2000 mA in A", "2 A"},
        // Ω as the Greek capital and as the Ohm sign (U+2126), with prefixes,
        // spaced or not; answers write "ohm".
        {"330 Ω", "330 ohms"},
        {"330Ω", "330 ohms"},
        {"330 Ω", "330 ohms"},
        {"4.7 kΩ", "4.7 kohm"},
        {"4.7kΩ", "4.7 kohm"},
        {"4.7 kΩ in Ω", "4,700 ohms"},
        {"2.2 MΩ in kΩ", "2,200 kohm"},
        {"470 mΩ in ohm", "0.47 ohms"},
        {"1 MΩ in ohms", "1,000,000 ohms"},
        {"100 sqft in m2", "9.2903 m²"},
        {"pi rad in degrees", "180 °"},
        {"6.02e23 / 1", "602,000,000,000,000,000,000,000"},
    });
}

TEST(CalcScript, DoesArithmeticWithUnits)
{
    expectAnswers({
        {"3 m * 4 m", "12 m²"},
        {"100 km / 2 h", "50 km/h"},
        {"50 km/h * 2 h", "100 km"},
        {"60 mph * 2 h", "120 mi"},
        {"350 km * 6.5 L/100km", "22.75 L"},
        {"6.5 L/100km * 350 mi in gal", "9.672 gal"},
        // What is left of litres per 100 km is a length, shown in km.
        {"50 l / 5 l/100km", "1,000 km"},
        {"50 L / (5 L/100km)", "1,000 km"},
        {"50 L / 6.5 L/100km in mi", "477.9778 mi"},
        {"1 / (5 l/100km)", "20 km/L"},
        {"2 kW * 3 h", "6 kWh"},
        {"1 kWh / 2 h", "0.5 kW"},
        // A product unit keeps its name inside a longer one.
        {"15 kWh / 100 km", "0.15 kWh/km"},
        {"1 kg / 1 kWh", "1 kg/kWh"},
        {"1 kg + 500 g", "1.5 kg"},
        {"1 km + 1 m", "1.001 km"},
        {"5 km + 3000 m", "8 km"},
        {"2 m + 30 cm", "2.3 m"},
        {"20 °C + 5 °C", "25 °C"},
        // A temperature added is a difference, whatever its scale.
        {"20 °C + 10 °F", "25.5556 °C"},
        {"50 °F + 10 °C", "68 °F"},
        {"20 °C + 15 K", "35 °C"},
        // A reading taken from a reading is a difference, which converts by
        // scale alone: 60 degrees are 60 K and 108 °F. Kelvin taken from a
        // reading of another scale is a change, as it is when added.
        {"(90 °C - 30 °C) in K", "60 K"},
        {"90 °C - 30 °C in K", "60 K"},
        {"25 °C - 5 °C in °F", "36 °F"},
        {"90 °F - 30 °F in °C", "33.3333 °C"},
        {"-(90 °C - 30 °C) in °F", "-108 °F"},
        {"300 K - 10 °C", "16.85 K"},
        {"20 °C - 15 K", "5 °C"},
        {"(90 °C - 30 °C) * 4 kJ/K", "240 kJ"},
        {"4 kJ/K * (90 °C - 30 °C)", "240 kJ"},
        {"(90 °F - 30 °F) * 4 kJ/K", "133.3333 kJ"},
        {"(90 °C - 30 °C) * 2 in °F", "216 °F"},
        // A difference added to a reading is a reading.
        {"(90 °C - 30 °C) + 20 °C", "80 °C"},
        {"10 kg / 5 g", "2,000"},
        {"20 kg * 2", "40 kg"},
        {"(25 kg) / 2", "12.5 kg"},
        {"12 kg + 8 kg + 10 kg", "30 kg"},
        {"sqrt(16 m²)", "4 m"},
        {"(3 m)^2", "9 m²"},
        // A fraction written tight before a unit is a number of that unit.
        {"3/4 cup × 2", "1.5 cups"},
        {"1/2 h in min", "30 min"},
        {"6/2 m", "3 m"},
        // A distance in a time is a speed, after the distance's system;
        // asked for the pace, the time per km or mile.
        {"10 km in 52 min", "11.5385 km/h"},
        {"3 miles in 25 minutes", "7.2 mph"},
        {"100 m in 9.58 s", "37.5783 km/h"},
        {"42.195 km in 3:29:59", "12.0567 km/h"},
        {"pace of 10 km in 52 min", "5:12 /km"},
        {"what is the pace for 5 km in 25 min?", "5:00 /km"},
        {"3 miles in 25 minutes pace", "8:20 /mi"},
        {"pace of 42.195 km in 4 h", "5:41 /km"},
        {"pace of 1 km in 1 h 5 min", "1:05:00 /km"},
        // Products of units typed as answers show them.
        {"12 V * 2 A", "24 V A"},
        {"5 N·m in J", "5 J"},
        {"2 N*m", "2 N m"},
        {"1 N m", "1 N m"},
        {"1 N m in J", "1 J"},
        {"5 N * m", "5 N m"},
        {"3 J*s / 1 s", "3 J"},
        {"12 V / 4 Ω", "3 V/ohm"},
        {"12 V / 4 Ω in A", "3 A"},
        {"(5 V)^2 / 10 Ω in W", "2.5 W"},
        {"3600 J in kW·h", "0.001 kWh"},
        {"2 kW·h in MJ", "7.2 MJ"},
    });
}

// The pace of a speed, and the speed of a pace, go in the explanation.
TEST(CalcScript, ExplainsASpeedWithItsPace)
{
    const struct {
        const char* question;
        const char* detail;
    } cases[] = {
        {"10 km in 52 min", "10 km in 52 min = 11.5385 km/h, a pace of 5:12 /km"},
        {"pace of 10 km in 52 min", "10 km in 52 min = 5:12 /km, a speed of 11.5385 km/h"},
        {"3 miles in 25 minutes", "3 miles in 25 minutes = 7.2 mph, a pace of 8:20 /mi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        const auto r = direct().context->evaluate(QString::fromUtf8(c.question));
        ASSERT_TRUE(r && r->detail);
        EXPECT_EQ(*r->detail, QString::fromUtf8(c.detail));
    }
}

TEST(CalcScript, ConvertsMoneyWithTheHandedRates)
{
    expectAnswers({
        {"$30 in eur", "27.00 EUR"},
        {"€50 in usd", "55.56 USD"},
        {"100 gbp in eur", "112.50 EUR"},
        {"£20 in usd", "25.00 USD"},
        {"10,000 jpy in usd", "66.67 USD"},
        {"1 BTC in usd", "100,000.00 USD"},
        {"0.5 btc in eur", "45,000.00 EUR"},
        {"$50,000 in btc", "0.5 BTC"},
        {"1 usd in btc", "0.00001 BTC"},
        {"2 ETH in usd", "5,000.00 USD"},
        {"1 eth in btc", "0.025 BTC"},
        {"100 usd in chf", "88.00 CHF"},
        {"$1.2 billion in yen", "180,000,000,000.00 JPY"},
        {"1,000 eur in gbp", "888.89 GBP"},
        {"₹1,000 in usd", "12.05 USD"},
        {"$100 to gbp", "80.00 GBP"},
        {"100 USD in EUR", "90.00 EUR"},
        {"20 dollars in euros", "18.00 EUR"},
        {"100 swiss francs in usd", "113.64 USD"},
        {"10 pounds sterling in usd", "12.50 USD"},
        {"1 VND in usd", "0.00003854 USD"},
        {"5 CAD in $", "3.70 USD"},
        {"50 pounds in dollars", "62.50 USD"},
        {"$100 in pounds", "80.00 GBP"},
    });
}

// The built-in lists of crypto-currencies and metals (shown with up to 8
// decimals) and of national currencies (cents), their first and last codes
// included.
TEST(CalcScript, ShowsBuiltInCryptoAndMetalsFinerThanMoney)
{
    expectAnswers({
        {"0.123456789 AAVE", "0.12345679 AAVE"},
        {"0.123456789 ZIL", "0.12345679 ZIL"},
        {"2 XAU * 1", "2 XAU"},
        {"0.123456789 AED", "0.12 AED"},
        {"2 ZWL * 1", "2.00 ZWL"},
        {"2 CNH * 1", "2.00 CNH"},
    });
}

// Names of currencies from the built-in list read the same on the first
// line of a new engine (as in the terminal), after a line of units only
// (which looks unit words up but needs no money) and after any other line.
TEST(CalcScript, ReadsCurrencyNamesOnAnyLine)
{
    const Case cases[] = {
        {"10 bahraini dinars in usd", "26.60 USD"},
        {"1000 costa rican colons in usd", "2.20 USD"},
        {"5 kuwaiti dinars in eur", "14.58 EUR"},
        {"2 kuwaiti dinars + 1 bahraini dinar in usd", "9.14 USD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        const QString question = QString::fromUtf8(c.question);
        Sheet first;
        EXPECT_EQ(first.line(question).display.value_or(QString()), QString::fromUtf8(c.head));
        Sheet afterUnits;
        EXPECT_EQ(afterUnits.last({QStringLiteral("20 kg in lb"), question}).display.value_or(QString()),
                  QString::fromUtf8(c.head));
        EXPECT_EQ(shared().line(question).display.value_or(QString()), QString::fromUtf8(c.head));
    }
}

// A question looks up only the currency names and built-in rates it uses.
// Each word must read the same that way as once every name is made, and
// each built-in rate as its JSON text has it.
TEST(CalcScript, LooksUpMoneyAsTheFullListsHaveIt)
{
    QFile staged(stagedScript());
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    const QByteArray probe = R"(
;Tallyvane.evaluate = function () {
  Calc.loadReading();
  var m = Calc.money, fb = Calc.fallbackRates;
  var rates = JSON.parse(fb.rates), names = JSON.parse(fb.names);
  var words = ["dollars", "us dollars", "pounds sterling", "swiss", "swiss francs", "usd", "usd coin", "shiba", "bitcoin cash",
    "new", "new zealand dollars", "new taiwan", "złoty", "yen", "euros", "won", "real", "pound", "sterling", "kg", "in"];
  Object.keys(names).forEach(function (code) {
    var name = names[code].toLowerCase();
    words.push(name, name + "s", name.split(" ")[0], code, code.toLowerCase());
  });
  var ways = [m.codeOf, m.phraseLength, m.isWordRead];
  var wrong = [];
  words.forEach(function (w) {
    var first = JSON.stringify(ways.map(function (f) { m.reset(); return f(w); }));
    if (m.codeOf("bahraini dinar") !== "BHD" || m.codeOf("bahraini dinars") !== "BHD") wrong.push("no dinar");
    // Every name made at once, as a word the texts leave in doubt makes them.
    m.makeNames();
    var all = JSON.stringify(ways.map(function (f) { return f(w); }));
    if (first !== all) wrong.push(w + " " + first + " but " + all);
  });
  Object.keys(rates).forEach(function (key) {
    m.reset();
    var code = key.toUpperCase(), r = rates[key];
    var want = code === "USD" ? 1 : typeof r === "number" && isFinite(r) && r > 0 ? r : null;
    if (m.rate(code) !== want) wrong.push(code + " " + m.rate(code) + " but " + want);
  });
  return { head: words.length + " words, " + wrong.length + " wrong: " + wrong.slice(0, 5).join("; ") };
};
)";
    auto context = TestSupport::loadScriptText(staged.readAll() + probe);
    ASSERT_TRUE(context);
    const auto reply = context->evaluate(QStringLiteral("check"));
    ASSERT_TRUE(reply && reply->head);
    EXPECT_TRUE(reply->head->contains(QStringLiteral(" words, 0 wrong"))) << reply->head->toStdString();
    EXPECT_GT(reply->head->section(u' ', 0, 0).toInt(), 1000) << reply->head->toStdString();
}

TEST(CalcScript, ReadsAmountsOfMoney)
{
    expectAnswers({
        {"$1200 * 1", "1,200.00 USD"},
        {"1200$ * 1", "1,200.00 USD"},
        {"5 € * 1", "5.00 EUR"},
        {"€5k * 1", "5,000.00 EUR"},
        {"$1.2M", "1,200,000.00 USD"},
        // After a currency sign a glued "m" is a million, not a metre.
        {"$1.2m in gbp", "960,000.00 GBP"},
        {"€5m / 2", "2,500,000.00 EUR"},
        {"US$5", "5.00 USD"},
        {"C$10", "10.00 CAD"},
        // A code after a shared sign says which currency it is.
        {"$100 CAD in usd", "74.07 USD"},
        {"£20 GBP in usd", "25.00 USD"},
        {"€5 EUR", "5.00 EUR"},
        {"EUR 500", "500.00 EUR"},
        {"chf 1000", "1,000.00 CHF"},
        {"Rs 200", "200.00 INR"},
        {"1250000 eur in eur", "1,250,000.00 EUR"},
        {"$100 + $50", "150.00 USD"},
        {"$100 + €45", "150.00 USD"},
        {"€200 - €75", "125.00 EUR"},
        {"$25 * 4", "100.00 USD"},
        {"£100 / 4", "25.00 GBP"},
        {"$10 / 3", "3.33 USD"},
        // Cents round as the amount is written, half away from zero.
        {"$1.005", "1.01 USD"},
        {"-$20.555", "-20.56 USD"},
        // Cents of a product are those of its 15 digits, not of its binary noise.
        {"35% of $1.50", "0.53 USD"},
        {"$0.47 * 2.5", "1.18 USD"},
        {"35% of €0.70", "0.25 EUR"},
        {"1.5 * $0.35", "0.53 USD"},
        {"$100 + 20%", "120.00 USD"},
        {"half of $30", "15.00 USD"},
        {"$1,200 rent", "1,200.00 USD"},
        {"$12 lunch + $8 coffee", "20.00 USD"},
        {"-$5", "-5.00 USD"},
        {"1250 EUR + 300 USD", "1,520.00 EUR"},
        {"(1250.5 EUR) / 4", "312.63 EUR"},
        {"$5 / kg * 3 kg", "15.00 USD"},
        // A ratio of two currencies, or of two units of one kind, is a
        // plain number: the part after "/" is never dropped.
        {"1 eur/usd", "1.1111"},
        {"1 km/m", "1,000"},
    });
}

TEST(CalcScript, NamesTheRatesAndTheirDate)
{
    const LineResult r = shared().line(QStringLiteral("$30 in eur"));
    ASSERT_EQ(r.kind, Kind::Answer);
    EXPECT_TRUE(r.detail.value_or(QString()).contains(QStringLiteral("rates of 2026-12-01"))) << r.detail->toStdString();
    // A chain of conversions shows the rate from the first currency to the
    // last; comparing currencies uses the rates too.
    for (const auto& [question, part] : {std::pair{"€100 in usd in gbp", "1 EUR = 0.888889 GBP, rates of 2026-12-01"},
                                         std::pair{"max($5, €5)", "rates of 2026-12-01"}}) {
        SCOPED_TRACE(question);
        const LineResult c = shared().line(QString::fromUtf8(question));
        ASSERT_EQ(c.kind, Kind::Answer);
        EXPECT_TRUE(c.detail.value_or(QString()).contains(QString::fromUtf8(part))) << c.detail->toStdString();
    }
    // A code that the handed rates lack comes from the built-in ones.
    const LineResult built = shared().line(QStringLiteral("100 sek in usd"));
    ASSERT_EQ(built.kind, Kind::Answer);
    EXPECT_TRUE(built.detail.value_or(QString()).contains(QStringLiteral("rates of 2026-09-29 (built in)")))
        << built.detail->toStdString();
}

TEST(CalcScript, ConvertsNumberBases)
{
    expectAnswers({
        {"255 in hex", "0xff"},
        {"0xff in decimal", "255"},
        {"10 in binary", "0b1010"},
        {"8 in octal", "0o10"},
        {"0b1010 + 1", "11"},
        {"0xff + 1", "256"},
        {"0.1 * 3 * 10 in hex", "0x3"},
        // Every word of a form, short or long.
        {"255 in hexadecimal", "0xff"},
        {"5 in bin", "0b101"},
        {"8 in oct", "0o10"},
        {"0xff in dec", "255"},
        {"0.25 as percent", "25%"},
        {"0.25 as percentage", "25%"},
        {"0.25 as pct", "25%"},
        {"0.25 as per cent", "25%"},
    });
}

TEST(CalcScript, NumericHeadsMatchTheLineSyntax)
{
    for (const char* q : {"20 kg in lb", "$30 in eur", "1/3", "72 °F in °C", "3 m * 4 m", "100 km / 2 h",
                          "1 BTC in usd", "52 weeks in days", "10^21", "-15 + 4", "1 / 3000", "1 acre in m²",
                          "10 km in 52 min", "3 miles in 25 minutes"}) {
        SCOPED_TRACE(q);
        const LineResult r = shared().line(QString::fromUtf8(q));
        ASSERT_TRUE(r.display);
        EXPECT_TRUE(Syntax::isNumber(*r.display)) << r.display->toStdString();
    }
}

// Prose and lines waiting for the next one get no answer at all, so that
// the engine can show them as text or join them.
TEST(CalcScript, GivesNoAnswerToProseAndFragments)
{
    for (const char* q : {"buy milk", "call mum about the party", "Lisbon weekend", "Meeting notes",
                          "remember to water the plants", "pick up the kids", "Trip to Lisbon",
                          "2 tickets to Lisbon", "3 kids", "call mum at 5", "answer the phone", "5 km to the beach",
                          "15% of", "15 % off", "20% tips on", "10% vat on", "100 +", "$1,000 -", "100 usd *",
                          "in eur", "to lb", "as %", "into cm", "+ 5", "* 2", "/ 4", "^2", "- 5", "+5",
                          "(2 + 3", "kg", "sqrt", "1.5M in M", "5K in K", "Lisbon - 3 days", "1,200 usd rent",
                          "Buy milk.", "3 + 4...", "1.", "e.", "3 out of 4 people", "covid-19", "Catch-22",
                          "5 min walk", "1st place", "1st", "21st", "Room 101", "2 cups flour",
                          // A code that the sign can't mean.
                          "$100 eur", "€5 USD", "€5m²",
                          // Currency names and word-like codes before a number.
                          "won 5 games", "real 5", "link 3",
                          // Words that every script object inherits are words like any other.
                          "toString 3", "hasOwnProperty 2", "constructor 5", "3 toString",
                          "5 constructor lb", "5 hasOwnProperty kg", "2 __proto__ usd",
                          // Words of speeds, ages and holidays in prose.
                          "5 km in the rain", "born to run", "holiday plans", "easter egg hunt",
                          "a holiday in 2 weeks",
                          // A time in a zone, converted, then a length of time.
                          "9am paris in tokyo in 2 hours", "3pm london in tokyo in 90 mins"}) {
        SCOPED_TRACE(q);
        EXPECT_EQ(shared().line(QString::fromUtf8(q)).kind, Kind::Text);
    }
}

TEST(CalcScript, ReportsCalculationsThatFail)
{
    const std::string deepCalls = QStringLiteral("sqrt(").repeated(5000).toStdString() + "16"
                                  + std::string(5000, ')');
    const std::string deepWords = QStringLiteral("sqrt ").repeated(5000).toStdString() + "16";
    const struct {
        const char* question;
        const char* message;
    } cases[] = {
        {"10 / 0", "Can't divide by zero"},
        {"0 / 0", "Can't divide by zero"},
        {"5 / (3 - 3)", "Can't divide by zero"},
        {"10 mod 0", "Can't divide by zero"},
        {"0 ^ -1", "Can't divide by zero"},
        {"10 kg + 3 m", "Can't add kg and m"},
        {"20 kg in m", "Can't convert kg to m"},
        {"3 hours in kg", "Can't convert h to kg"},
        {"100 eur in lb", "Can't convert EUR to lb"},
        // A fetched crypto-currency that neither these rates nor the
        // built-in ones price.
        {"1 matic in usd", "No rate for MATIC"},
        {"$5 in MATIC", "No rate for MATIC"},
        {"max(1 matic, $5)", "No rate for MATIC"},
        {"25 °C + 3 kg", "Can't add °C and kg"},
        {"20 kg in zorks", "Unknown unit “zorks”"},
        {"10 apples + 3", "Unknown unit “apples”"},
        {"10 apples in kg", "Unknown unit “apples”"},
        {"rent / 3", "Unknown name “rent”"},
        {"rent - 100", "Unknown name “rent”"},
        {"@5 * 2", "Line 5 has no value above"},
        {"line3 + 1", "Line 3 has no value above"},
        {"ans * 2", "There is no answer above yet"},
        {"50% - 10", "Put the percentage last: 10 - 50%"},
        {"0 is 100% off what", "Nothing is left after 100% off to work back from"},
        {"171!", "Factorial needs a whole number from 0 to 170"},
        {"sqrt(-4)", "Negative numbers have no real square root"},
        {"log(0)", "log needs a number above 0"},
        {"3.5 in hex", "Only whole numbers have a hex form"},
        // Points in words are type, never pints.
        {"1 qt in points", "Can't convert qt to pt"},
        {"10 km in 0 min", "The time must be more than zero"},
        {"0 km in 10 min", "The distance must be more than zero"},
        {"10^400", "That number is too large"},
        {"1 / 3e400", "That number is too large"},
        // Past what a double holds, in the readings that once showed
        // "NaN", "Infinity" or "null", or faulted.
        {"pace of 10 km in 1e308 h", "That number is too large"},
        {"10 km in 1e308 h", "That number is too large"},
        {"1e308 km in 10 min", "That number is too large"},
        {"1e308 kg in stone & pounds", "That number is too large"},
        {"1e308 ft in feet and inches", "That number is too large"},
        {"1.7976931348623157e308 in feet and inches", "That number is too large"},
        {"31% tip on 1.7976931348623157e308", "That number is too large"},
        {"(3 m)^-1e308", "Can't raise m to that power"},
        {"3pm + 99999999999999999999999 hours", "That date is out of range"},
        {"3pm + 12345678901234567 hours in tokyo", "That date is out of range"},
        {"50 l / 5 l/100km in kg", "Can't convert km to kg"},
        {deepCalls.c_str(), "Functions are too deeply nested"},
        {deepWords.c_str(), "Functions are too deeply nested"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        const LineResult r = shared().line(QString::fromUtf8(c.question));
        EXPECT_EQ(r.kind, Kind::Error);
        const QString message = r.detail.value_or(QString()).split(u'\n').front();
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        EXPECT_FALSE(message.endsWith(u'.'));
    }
}

TEST(CalcScript, AnswersSheetsThatBuildOnEarlierLines)
{
    const struct {
        const char* sheet;
        const char* head;
    } cases[] = {
        {"rent := 2,400\nrent / 3", "800"},
        {"rent := 2,400\nRent * 2", "4,800"},
        {"rent := 2,400\nrent", "2,400"},
        {"price := $8 × 3\nprice in eur", "21.60 EUR"},
        {"x := 5\ny := 10\nx * y", "50"},
        {"width := 4 m\nheight := 3 m\nwidth * height", "12 m²"},
        {"trip := 100 km\nduration := 2 h\ntrip / duration", "50 km/h"},
        {"surcharge := 8%\n$50 + surcharge", "54.00 USD"},
        {"score := 2\nscore := score + 3\nscore", "5"},
        {"salary := 10k\nsalary * 12", "120,000"},
        {"monthly_rent := 2,400\nmonthly_rent / 3", "800"},
        {"a := 3\na third of 90", "30"},
        {"a := 3\na * 2", "6"},
        {"15% of\n200", "30"},
        {"21\nans * 2", "42"},
        {"6 * 7\nanswer / 2", "21"},
        {"20 kg\nin lb", "44.0925 lb"},
        {"$100\nin eur", "90.00 EUR"},
        {"10 N * 2 m\nin J", "20 J"},
        {"12 V * 2 A\nin W", "24 W"},
        {"1 N m\n@1 * 3", "3 N m"},
        {"180 cm\nin feet and inches", "5 ft 10.8661 in"},
        {"100\n+ 5", "105"},
        {"0.25\nas %", "25%"},
        {"-3\n@1^2", "9"},
        {"100 +\n23", "123"},
        {"$1,000 -\n200", "800.00 USD"},
        {"Lunch: $12 × 3\nTip: ans × 15%", "5.40 USD"},
        {"Lunch: $12 × 3\nTip: ans × 15%\nsum", "41.40 USD"},
        {"12 kg\n8 kg\n10 kg\naverage", "10 kg"},
        {"2 kg\n500 g\ntotal", "2.5 kg"},
        // Minutes stay minutes below values; "min" alone is their minimum.
        {"5\n10 km / 30 min", "0.3333 km/min"},
        {"5\n2 h 30 min in min", "150 min"},
        {"5\n90 s as MIN", "1.5 min"},
        {"5\n8\nmin * 2", "10"},
        {"flights := 3 × 189 EUR\nhotel := 2 × 240 EUR\ndinners := $310 in EUR\nsum", "1,326.00 EUR"},
        {"Rent $1,200", "1,200.00 USD"},
        {"Flights 1,250 eur", "1,250.00 EUR"},
        {"1 250 000 eur", "1,250,000.00 EUR"},
        {"ratio := 36 / 24\n3/4 cup × ratio", "1.125 cups"},
        // Below a total, continuations and "ans" build on the total.
        {"$100\n$200\ntotal\nin eur", "270.00 EUR"},
        {"12 kg\n8 kg\navg\nans * 3", "30 kg"},
        // A name spelt like an aggregate word keeps its own value.
        {"cabin := $840\nfood := $210\ntotal := cabin + food\ntotal / 2", "525.00 USD"},
        {"sum := 10\ncount := 4\n5\nsum / count", "2.5"},
        // Sums and averages as functions beside the sheet's own.
        {"5\n10\nsum(1, 2, 3)", "6"},
        {"5\n10\naverage of 1 and 2", "1.5"},
        {"5\n10\nsum", "15"},
        {"9007199254740993\n2\ntotal", "9,007,199,254,740,995"},
        {"x := 9007199254740993\nx * 2", "18,014,398,509,481,986"},
        // A later line reads a value in full, not as it is shown rounded.
        {"x := 2/3\nx * 3", "2"},
        {"part := 500 / 7\npart * 7", "500"},
        {"share := 1/3\nhalf_share := share / 2\nhalf_share * 6", "1"},
        {"1 EUR in USD\nans * 1000", "1,111.11 USD"},
        {"2/3\n* 3", "2"},
        {"6 ft 1 in\n@1 in cm", "185.42 cm"},
        {"1/3\nline1 * 3", "1"},
        {"x := 2/3\n@1 * 3", "2"},
        {"a := 1/3\nb := 1/3\nc := 1/3\nsum", "1"},
        {"1/3\n1/3\n1/3\nsum", "1"},
        {"1/3\n2/3\n1/3\n2/3\naverage", "0.5"},
        {"1/3\n1/3\n1/3\ntotal * 3", "3"},
        {"1 EUR in USD\n1 EUR in USD\n1 EUR in USD\ntotal * 1000", "3,333.33 USD"},
        // A referenced value with a unit stays whole.
        {"3 m\n@1^2", "9 m²"},
        {"3 m\n4 m\nsqrt(@1^2 + @2^2)", "5 m"},
        {"20 kg\n@1 * 2", "40 kg"},
        {"-3 kg\n@1^2", "9 kg²"},
        // A difference of temperatures stays one through names, references,
        // the last answer and the block's aggregates.
        {"rise := 90 °C - 30 °C\nrise in K", "60 K"},
        {"rise := 90 °C - 30 °C\nrise * 4 kJ/K", "240 kJ"},
        {"start := 30 °C\nend := 90 °C\nend - start\nin °F", "108 °F"},
        {"90 °C - 30 °C\n@1 in K", "60 K"},
        {"90 °C - 30 °C\nans * 2 in °F", "216 °F"},
        {"90 °C - 30 °C\n50 °C - 45 °C\ntotal in K", "65 K"},
        {"90 °C - 30 °C\n50 °C - 45 °C\nmax in K", "60 K"},
        {"20 °C\n25 °C\naverage in °F", "72.5 °F"},
        // No line builds on the length behind L/100 km.
        {"range := 45 l / 9 l/100km\nrange * 3", "1,500 km"},
        {"range := 45 l / 9 l/100km\nrange", "500 km"},
        {"45 l / 9 l/100km\n@1 + 20 km", "520 km"},
        {"50 l / 5 l/100km\nin mi", "621.3712 mi"},
        {"r := 4.7 kΩ\n12 V / r in mA", "2.5532 mA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        const LineResult r = shared().last(sheetLines(c.sheet));
        EXPECT_EQ(r.display.value_or(QString()), QString::fromUtf8(c.head)) << r.detail.value_or(QString()).toStdString();
    }
}

// Subtotals, the total around a line and long blocks add their lines in
// full, as the lines' own sums do.
TEST(CalcScript, BlockTotalsAddLinesInFull)
{
    Sheet& s = shared();
    const SheetEvaluation thirds = s.engine->evaluateSheetNow(
        {QStringLiteral("1/3"), QStringLiteral("1/3"), QStringLiteral("1/3"), QString(), QStringLiteral("@4 * 3"),
         QString(), QStringLiteral("2/3"), QStringLiteral("2/3"), QStringLiteral("2/3")},
        Sign::Define, true);
    ASSERT_EQ(thirds.lines.size(), 9);
    EXPECT_EQ(thirds.lines[3].kind, Kind::Subtotal);
    EXPECT_EQ(thirds.lines[3].display, QStringLiteral("1"));
    EXPECT_EQ(thirds.lines[4].display, QStringLiteral("3"));
    ASSERT_TRUE(thirds.trailingSubtotal);
    EXPECT_EQ(thirds.trailingSubtotal->display, QStringLiteral("2"));
    EXPECT_EQ(BlockTotal::around(thirds.lines, thirds.totals, 0), QStringLiteral("1"));
    EXPECT_EQ(BlockTotal::around(thirds.lines, thirds.totals, 7), QStringLiteral("2"));

    // Past a few hundred characters the block's sum runs on as lines come.
    QStringList ledger(600, QStringLiteral("1/3"));
    ledger.append(QStringLiteral("sum"));
    EXPECT_EQ(s.last(ledger).display, QStringLiteral("200"));
}

// The total a block carries is the script's answer to adding up the
// block's lines in full, in one question, as the footer once asked it: for
// short blocks and for long ones, whose sum runs on as lines come.
TEST(CalcScript, ABlocksTotalIsTheSumOfItsLinesAskedWhole)
{
    Sheet& s = shared();
    const auto repeated = [](const char* line, int n) { return QStringList(n, QString::fromUtf8(line)); };
    const QStringList blocks[] = {
        {QStringLiteral("1/3"), QStringLiteral("2/3"), QStringLiteral("1,234.5")},
        repeated("1/3", 600),
        repeated("0.1", 2000),
        repeated("2.5 kg", 400),
        repeated("1,234.56", 800) + repeated("7/9", 800),
        {QStringLiteral("1e300"), QStringLiteral("1e300"), QStringLiteral("-1e300")},
    };
    for (const QStringList& block : blocks) {
        SCOPED_TRACE(block.front().toStdString() + " ×" + std::to_string(block.size()));
        for (const bool subtotals : {false, true}) {
            const SheetEvaluation e = s.engine->evaluateSheetNow(block, Sign::Define, subtotals);
            QStringList values;
            for (const LineResult& r : e.lines)
                values.append(r.value.value_or(r.display.value_or(QString()).remove(u',')));
            const auto asked = direct().context->evaluate(values.join(QStringLiteral(" + ")));
            ASSERT_TRUE(asked && asked->head);
            EXPECT_EQ(BlockTotal::around(e.lines, e.totals, block.size() / 2), *asked->head);
        }
    }
}

TEST(CalcScript, RefusesWordsItReadsAsNames)
{
    for (const char* word : {"in", "kg", "eur", "usd", "pi", "sqrt", "min", "ans", "percent", "dollars", "hex"}) {
        SCOPED_TRACE(word);
        const LineResult r = shared().line(QString::fromUtf8(word) + QStringLiteral(" := 5"));
        EXPECT_EQ(r.kind, Kind::Error);
        EXPECT_TRUE(r.detail.value_or(QString()).contains(QStringLiteral("already reads")));
    }
    for (const char* word : {"rent", "x", "a", "total", "sum", "average", "avg", "people", "score"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(shared().line(QString::fromUtf8(word) + QStringLiteral(" := 5")).kind, Kind::Assignment);
    }
}

// Names and labels are written in the letters a to z. A line that names a
// value, labels a calculation or uses a name in other letters says which
// letter can't be used and how the name is spelt instead; prose with such
// a letter stays text.
TEST(CalcScript, SaysWhichLetterANameCantHold)
{
    const struct {
        const char* sheet;
        Sign sign;
        const char* message;
        const char* hint;
    } cases[] = {
        {"señal := 4", Sign::Define, "A name can't hold “ñ”", "Try senal := 4"},
        {"señal := 4\nseñal * 2", Sign::Define, "A name can't hold “ñ”", "Try senal * 2"},
        {"señal:=4", Sign::Define, "A name can't hold “ñ”", "Try senal:=4"},
        {"Straße := 5", Sign::Define, "A name can't hold “ß”", "Try Strasse := 5"},
        {"naïve_total := 2 * 3", Sign::Define, "A name can't hold “ï”", "Try naive_total := 2 * 3"},
        {"señal := 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10", Sign::Define, "A name can't hold “ñ”", "Try senal := …"},
        {"señal * señal + 1", Sign::Define, "A name can't hold “ñ”", "Try senal * senal + 1"},
        {"señal + 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11", Sign::Define, "A name can't hold “ñ”", "Try senal"},
        {"señal: 4\nseñal * 2", Sign::Colon, "A name can't hold “ñ”", "Try senal * 2"},
        {"señal: 4", Sign::Colon, "A name can't hold “ñ”", "Try senal: 4"},
        {"señal = 4", Sign::Equals, "A name can't hold “ñ”", "Try senal = 4"},
        {"señal = 4\n3 + señal", Sign::Equals, "A name can't hold “ñ”", "Try 3 + senal"},
        // No spelling in a to z to offer.
        {"αβ := 4", Sign::Define, "A name can't hold “α”", "Use the letters a to z"},
        {"Zürich: 3 + 4", Sign::Define, "A label can't hold “ü”", "Try Zurich: 3 + 4"},
        {"Café au lait: 3.50 * 2", Sign::Define, "A label can't hold “é”", "Try Cafe au lait: 3.50 * 2"},
        {"Zürich: 3 + 4", Sign::Equals, "A label can't hold “ü”", "Try Zurich: 3 + 4"},
        // Under ":" a single word before the colon is a name.
        {"Zürich: 3 + 4", Sign::Colon, "A name can't hold “ü”", "Try Zurich: 3 + 4"},
        {"Café au lait: 3 + 4", Sign::Colon, "A label can't hold “é”", "Try Cafe au lait: 3 + 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        const LineResult r = shared().last(sheetLines(c.sheet), c.sign);
        EXPECT_EQ(r.kind, Kind::Error);
        EXPECT_FALSE(r.display);
        const QStringList said = r.detail.value_or(QString()).split(u'\n');
        EXPECT_EQ(said.front(), QString::fromUtf8(c.message));
        EXPECT_TRUE(said.size() == 2 && said.back() == QString::fromUtf8(c.hint))
            << r.detail.value_or(QString()).toStdString();
        EXPECT_FALSE(said.back().endsWith(u'.'));
    }
    for (const char* prose : {"Café: open at 9", "Réunion: bring snacks", "señal", "Zürich:3 + 4"}) {
        SCOPED_TRACE(prose);
        EXPECT_EQ(shared().line(QString::fromUtf8(prose)).kind, Kind::Text);
    }
}

TEST(CalcScript, AnswersTheSameQuestionTheSameWay)
{
    Sheet& s = shared();
    const QStringList sheet = sheetLines("rent := 2,400\n$30 in eur\nrent / 3\n15% of\n200\nbuy milk\n20 kg\nin lb");
    const auto first = s.engine->evaluateNow(sheet, Sign::Define, false);
    const auto second = s.engine->evaluateNow(sheet, Sign::Define, false);
    EXPECT_EQ(first, second);
}

TEST(CalcScript, SumsThousandsOfTermsWithoutRecursing)
{
    QStringList terms;
    for (int i = 0; i < 10000; ++i)
        terms.append(QStringLiteral("1.5"));
    const LineResult r = shared().line(terms.join(QStringLiteral(" + ")));
    EXPECT_EQ(r.display, QStringLiteral("15,000"));
}

TEST(CalcScript, WorksWithoutRatesFromTheEngine)
{
    Sheet offline(nullptr);
    const LineResult r = offline.line(QStringLiteral("100 usd in eur"));
    ASSERT_EQ(r.kind, Kind::Answer);
    EXPECT_EQ(r.display, QStringLiteral("88.02 EUR"));
    EXPECT_TRUE(r.detail.value_or(QString()).contains(QStringLiteral("rates of 2026-09-29 (built in)")));
}

TEST(CalcScript, TakesOnlyUsableRatesAndTheNewestDate)
{
    Bare bare;
    ASSERT_TRUE(bare.context);
    const struct {
        const char* payload;
        const char* question;
        const char* head;
    } cases[] = {
        // The newer source wins for a code both give.
        {R"({"date":"2026-12-01","rates":{"EUR":0.9},"crypto":{"date":"2026-12-02","rates":{"EUR":0.8,"BTC":0.00001}}})",
         "100 usd in eur", "80.00 EUR"},
        {R"({"date":"2026-12-03","rates":{"EUR":0.9},"crypto":{"date":"2026-12-02","rates":{"EUR":0.8}}})",
         "100 usd in eur", "90.00 EUR"},
        // Wide rates add codes; bad values fall back to the built-in rates.
        {R"({"date":"2026-12-01","rates":{"EUR":"0.5","GBP":-1,"CHF":null},"wide":{"rates":{"ISK":140}}})",
         "14000 isk in usd", "100.00 USD"},
        {R"({"date":"2026-12-01","rates":{"EUR":"0.5","GBP":-1,"CHF":1e999}})", "100 usd in eur", "88.02 EUR"},
        // Another base is turned into rates per US dollar.
        {R"({"base":"EUR","date":"2026-12-01","rates":{"USD":2,"GBP":1}})", "100 usd in gbp", "50.00 GBP"},
        // A payload that is no object leaves the built-in rates.
        {R"("rates")", "100 usd in eur", "88.02 EUR"},
        {R"({"rates":[1,2,3]})", "100 usd in eur", "88.02 EUR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        bare.context->applyRates(QString::fromUtf8(c.payload));
        EXPECT_EQ(bare.head(QString::fromUtf8(c.question)), QString::fromUtf8(c.head));
    }
    // Rates without a date are used, but answers don't give them the
    // built-in rates' date.
    bare.context->applyRates(QStringLiteral(R"({"rates":{"EUR":0.5}})"));
    const auto undated = bare.context->evaluate(QStringLiteral("100 usd in eur"));
    ASSERT_TRUE(undated && undated->head && undated->detail);
    EXPECT_EQ(*undated->head, QStringLiteral("50.00 EUR"));
    EXPECT_TRUE(undated->detail->contains(QStringLiteral("rates of an unknown date"))) << undated->detail->toStdString();
    // Text in a payload is data: nothing in it runs.
    bare.context->applyRates(QStringLiteral(R"({"date":"2026-12-01","rates":{"EUR":"globalThis.Tallyvane = null"}})"));
    EXPECT_EQ(bare.head(QStringLiteral("1 + 1")), QStringLiteral("2"));
    EXPECT_TRUE(bare.log.isEmpty()) << bare.log.join(u'\n').toStdString();
}

TEST(CalcScript, AFaultInTheScriptIsLoggedAndGivesNoAnswer)
{
    QTemporaryDir data;
    QTemporaryDir resources;
    QFile staged(stagedScript());
    QFile faulty(TestSupport::fixture(QStringLiteral("faulty-reader.js")));
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly) && faulty.open(QIODevice::ReadOnly));
    ASSERT_TRUE(TestSupport::writeFile(QDir(resources.path()).filePath(QStringLiteral("calc.js")),
                                       staged.readAll() + faulty.readAll()));
    QStringList log;
    EngineOptions options = TestSupport::offlineEngine(data.path(), resources.path());
    options.log = [&log](const QString& line) { log.append(line); };
    CalcEngine engine(false, options);
    ASSERT_FALSE(engine.loadError());

    const auto results = engine.evaluateNow({QStringLiteral("unreadable"), QStringLiteral("1 + 1")}, Sign::Define, false);
    EXPECT_EQ(results[0].kind, Kind::Text);
    EXPECT_EQ(results[1].display, QStringLiteral("2"));
    EXPECT_TRUE(log.isEmpty()) << log.join(u'\n').toStdString();   // not reading a question is no fault

    EXPECT_EQ(engine.evaluateNow({QStringLiteral("broken reader")}, Sign::Define, false).front().kind, Kind::Text);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.front().startsWith(QStringLiteral("reckonette JS: TypeError: "))) << log.front().toStdString();
}

TEST(CalcScript, DetectsNamesDefinedThroughEachOther)
{
    Bare bare;
    ASSERT_TRUE(bare.context);
    bare.context->forgetNames();
    ASSERT_TRUE(bare.context->defineName(QStringLiteral("a"), QStringLiteral("b + 1")));
    ASSERT_TRUE(bare.context->defineName(QStringLiteral("b"), QStringLiteral("a * 2")));
    ASSERT_TRUE(bare.context->defineName(QStringLiteral("c"), QStringLiteral("c")));
    EXPECT_EQ(bare.error(QStringLiteral("a + 1")), QStringLiteral("“a” is defined through itself"));
    EXPECT_EQ(bare.error(QStringLiteral("c * 2")), QStringLiteral("“c” is defined through itself"));
    // A name refused once is not read later.
    EXPECT_FALSE(bare.context->defineName(QStringLiteral("kg"), QStringLiteral("5")));
    EXPECT_EQ(bare.head(QStringLiteral("2 kg")), QStringLiteral("2 kg"));
}

TEST(CalcScript, AWordBecomesACurrencyWhenItsRateArrives)
{
    Bare bare;
    ASSERT_TRUE(bare.context);
    // Once a rate names it, a free word is a currency code and no name;
    // when the rate goes, so does the code.
    const struct {
        const char* payload;
        bool nameable;
        const char* converted;
    } cases[] = {
        {R"({"date":"2026-12-01","rates":{"EUR":0.9}})", true, ""},
        {R"({"date":"2026-12-01","rates":{"EUR":0.9,"QQQ":4}})", false, "1.25 USD"},
        {R"({"date":"2026-12-02","rates":{"EUR":0.9}})", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        bare.context->applyRates(QString::fromUtf8(c.payload));
        bare.context->forgetNames();
        EXPECT_EQ(bare.head(QStringLiteral("5 qqq in usd")), QString::fromUtf8(c.converted));
        EXPECT_EQ(bare.context->defineName(QStringLiteral("qqq"), QStringLiteral("5")), c.nameable);
        EXPECT_EQ(bare.head(QStringLiteral("qqq * 2")), c.nameable ? QStringLiteral("10") : QString());
    }
}

TEST(CalcScript, NeverThrowsOnOddInput)
{
    Bare bare;
    ASSERT_TRUE(bare.context);
    for (const char* q : {"", " ", "(((((", ")))", "$", "%", "€€€", "1e999999", "0x", "@", "\\", "\"", "'",
                          "max(", "round(1,", "1 in", "in", "😀 + 1", "\xe2\x80\x8b", "--5", "5 5 5",
                          "sin(", "()", "1,,2", "$$5", "3..4", "1/0 kg", "kg/m", "°", "² 3",
                          // Found by fuzzing.
                          "180 hour later 8pm 2020 .5 exp thousand 2.5M 1,000 9007199254740993"}) {
        SCOPED_TRACE(q);
        bare.context->evaluate(QString::fromUtf8(q));
    }
    QString deep;
    for (int i = 0; i < 5000; ++i)
        deep += u'(';
    bare.context->evaluate(deep + u'1');
    EXPECT_TRUE(bare.log.isEmpty()) << bare.log.join(u'\n').toStdString();
}

// The engine gives a reply again without asking only where the question
// read neither the last answer nor the clock: every way of reading them
// must say so, or a later answer or time would get a stale reply.
TEST(CalcScript, QuestionsThatReadTheAnswerOrTheClockAreAskedAgain)
{
    QFile staged(stagedScript());
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    // "?clock ms" pins the clock, as tests of the times do.
    const QByteArray pin = R"(
;Calc.readers.unshift(function (q) {
  var m = /^\?clock (\d+)$/.exec(q);
  if (!m) return null;
  Tallyvane._now(Number(m[1]));
  Calc.state.reads |= 2;   // never kept: it must pin each time
  return { head: "pinned" };
});
)";
    auto context = TestSupport::loadScriptText(staged.readAll() + pin);
    ASSERT_TRUE(context);
    const auto head = [&](const QString& q) {
        const auto r = context->evaluate(q);
        return r && r->head ? *r->head : QString();
    };
    context->forgetNames();
    for (const char* q : {"ans * 2", "prev + 1", "answer + 1", "ans in hex", "20% of ans", "sqrt(ans)"}) {
        SCOPED_TRACE(q);
        // No answer yet, then two answers.
        context->setAnswer(std::nullopt);
        EXPECT_EQ(head(QString::fromUtf8(q)), QString());
        context->setAnswer(QStringLiteral("4"));
        const QString four = head(QString::fromUtf8(q));
        context->setAnswer(QStringLiteral("9"));
        const QString nine = head(QString::fromUtf8(q));
        EXPECT_FALSE(four.isEmpty());
        EXPECT_FALSE(nine.isEmpty());
        EXPECT_NE(four, nine);
    }
    // Winter, then summer an hour later in the day: London moves to summer time.
    const qint64 january = 1768478400000;   // 15 Jan 2026 12:00 UTC
    const qint64 july = january + qint64(181) * 86400000 + 3600000;
    for (const char* q : {"now", "today + 3 days", "time in new york", "3pm tokyo in london", "days until christmas",
                          "next holiday in pl", "born on 3 march 1990"}) {
        SCOPED_TRACE(q);
        ASSERT_EQ(head(QStringLiteral("?clock %1").arg(january)), QStringLiteral("pinned"));
        const QString winter = head(QString::fromUtf8(q));
        ASSERT_EQ(head(QStringLiteral("?clock %1").arg(july)), QStringLiteral("pinned"));
        const QString summer = head(QString::fromUtf8(q));
        EXPECT_FALSE(winter.isEmpty());
        EXPECT_NE(winter, summer);
    }
    // A month without a year is this year's: February has 28 days in 2027, 29 in 2028.
    const qint64 june2027 = 1811851200000;   // 1 Jun 2027 12:00 UTC
    const qint64 june2028 = june2027 + qint64(366) * 86400000;
    ASSERT_EQ(head(QStringLiteral("?clock %1").arg(june2027)), QStringLiteral("pinned"));
    EXPECT_EQ(head(QStringLiteral("how many days in february")), QStringLiteral("28 days"));
    ASSERT_EQ(head(QStringLiteral("?clock %1").arg(june2028)), QStringLiteral("pinned"));
    EXPECT_EQ(head(QStringLiteral("how many days in february")), QStringLiteral("29 days"));
}

// A sheet's engine keeps replies from one evaluation to the next: what an
// evaluation gives never depends on the one before it.
TEST(CalcScript, AnEvaluationAnswersAsOnAFreshEngine)
{
    const QStringList names = {QStringLiteral("x := 3"), QStringLiteral("x * 2"), QStringLiteral("x in hex")};
    const QStringList answers = {QStringLiteral("5"), QStringLiteral("ans * 2"), QStringLiteral("in hex")};
    // The same display, "0.6667", over different values.
    const QStringList thirds = {QStringLiteral("x := 2/3"), QStringLiteral("x * 3"), QStringLiteral("2/3"),
                                QStringLiteral("@3 * 3")};
    const QStringList typed = {QStringLiteral("x := 0.6667"), QStringLiteral("x * 3"), QStringLiteral("0.6667"),
                               QStringLiteral("@3 * 3")};
    const struct {
        QStringList before;
        QStringList sheet;
        Sign sign;
    } cases[] = {
        {names, {QStringLiteral("x := 4"), QStringLiteral("x * 2"), QStringLiteral("x in hex")}, Sign::Define},
        {names, {QStringLiteral("x * 2"), QStringLiteral("x in hex")}, Sign::Define},
        {names, {QStringLiteral("x: 3"), QStringLiteral("x * 2"), QStringLiteral("x := 5"), QStringLiteral("x * 2")},
         Sign::Colon},
        {names, {QStringLiteral("y := x"), QStringLiteral("x := 1"), QStringLiteral("y * 2")}, Sign::Define},
        {answers, {QStringLiteral("7"), QStringLiteral("ans * 2"), QStringLiteral("in hex")}, Sign::Define},
        {answers, {QStringLiteral("ans * 2"), QStringLiteral("20 kg"), QStringLiteral("in lb"), QStringLiteral("sum")},
         Sign::Define},
        {thirds, typed, Sign::Define},
        {typed, thirds, Sign::Define},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet.join(QStringLiteral(" | ")).toStdString());
        Sheet used;
        used.engine->evaluateNow(c.before, Sign::Define, true);
        Sheet fresh;
        EXPECT_EQ(used.engine->evaluateNow(c.sheet, c.sign, true), fresh.engine->evaluateNow(c.sheet, c.sign, true));
        EXPECT_EQ(used.engine->evaluateNow(c.before, Sign::Define, true),
                  fresh.engine->evaluateNow(c.before, Sign::Define, true));
    }
}
