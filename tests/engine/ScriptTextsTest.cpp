// SPDX-License-Identifier: MIT
// The script's big texts, taken out of what the script engine reads at load
// and handed back when the script reaches them.
#include "engine/Resources.h"
#include "engine/ScriptContext.h"
#include "engine/ScriptTexts.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace {

struct FirstQuestion {
    const char* question;
    const char* answer;   // the head, the error, or "" for none
};

// Each question asked first in a new script, then every other one after it:
// whichever stand-in is met first must bring in its part whole.
template <std::size_t N>
void askEachFirst(const FirstQuestion (&cases)[N])
{
    const QString path = QDir(Resources::folder()).filePath(QStringLiteral("calc.js"));
    for (const auto& first : cases) {
        SCOPED_TRACE(first.question);
        auto context = TestSupport::loadScript(path);
        ASSERT_TRUE(context);
        for (const auto& c : cases) {
            const auto reply = context->evaluate(QString::fromUtf8(c.question));
            const QString answer = reply ? reply->head.value_or(reply->err.value_or(QString())) : QString();
            EXPECT_EQ(answer, QString::fromUtf8(c.answer)) << c.question;
        }
    }
}

struct LiftCase {
    const char* source;
    const char* lifted;      // the source as the script engine gets it
    QList<QByteArray> texts; // UTF-8
};

TEST(ScriptTexts, LiftsMarkedLiteralsWithTheirEscapes)
{
    const LiftCase cases[] = {
        {"var a = 'x';", "var a = 'x';", {}},
        {"var a = /*text*/'plain';", "var a = liftedText(0);", {"plain"}},
        {R"(f(/*text*/'it\'s a \"b\" \\ c\nd\re');)", "f(liftedText(0));", {"it's a \"b\" \\ c\nd\re"}},
        {"/*text*/'';", "liftedText(0);", {""}},
        {"a = /*text*/'1';\nb = /*text*/'2', c = '3';", "a = liftedText(0);\nb = liftedText(1), c = '3';", {"1", "2"}},
        // UTF-8 as it is in the file.
        {"a = /*text*/'\xC2\xB5 \xE2\x82\xAC';", "a = liftedText(0);", {"\xC2\xB5 \xE2\x82\xAC"}},
        // Left in place: an escape the host does not read, no end on the
        // line, no end at all; the next marked literal is still taken.
        {R"(a = /*text*/'\u0041'; b = /*text*/'B';)", R"(a = /*text*/'\u0041'; b = liftedText(0);)", {"B"}},
        {"a = /*text*/'ends \\\nb = /*text*/'B';", "a = /*text*/'ends \\\nb = liftedText(0);", {"B"}},
        {"a = /*text*/'open\nb = /*text*/'B';", "a = /*text*/'open\nb = liftedText(0);", {"B"}},
        {"a = /*text*/'open", "a = /*text*/'open", {}},
        {"a = /*text*/'ends in \\", "a = /*text*/'ends in \\", {}},
    };
    for (const LiftCase& c : cases) {
        const ScriptTexts::Lifted lifted = ScriptTexts::lift(c.source);
        EXPECT_EQ(lifted.source, QByteArray(c.lifted)) << c.source;
        EXPECT_EQ(lifted.texts, c.texts) << c.source;
    }
}

// Through the script host: a lifted text is the literal's value, whether
// the script reads it at load or later, by eval, from inside a function;
// in a script of ASCII, and in one of UTF-8 with a byte order mark, as an
// editor may write it.
TEST(ScriptTexts, TheScriptGetsTheTextsBack)
{
    const char* const scripts[] = {
        R"(
var data = JSON.parse(/*text*/'{"a":"it\'s","b":[1,2],"c":"\u00b5\u20ac"}');
var later = function () { return (0, eval)(/*text*/'data.a + \' \' + data.b.length + \' \' + data.c + \'\\n\'\n'); };
var Tallyvane = { evaluate: function () { return { head: later() + typeof liftedText + " \u00d7" }; } };
)",
        "\xEF\xBB\xBF" R"(
var data = JSON.parse(/*text*/'{"a":"it\'s","b":[1,2],"c":"µ€"}');
var later = function () { return (0, eval)(/*text*/'data.a + \' \' + data.b.length + \' \' + data.c + \'\\n\'\n'); };
var Tallyvane = { evaluate: function () { return { head: later() + typeof liftedText + " ×" }; } };
)",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        auto context = TestSupport::loadScriptText(script);
        ASSERT_TRUE(context);
        const auto reply = context->evaluate(QStringLiteral("x"));
        ASSERT_TRUE(reply && reply->head);
        EXPECT_EQ(*reply->head, QStringLiteral("it's 2 \u00b5\u20ac\nfunction \u00d7"));
    }
}

// The build keeps its script lifted beside it, made from the script as it
// is: just what the host would make of it.
TEST(ScriptTexts, TheBuildKeepsItsScriptLiftedAsTheHostWould)
{
    const QString path = QDir(Resources::folder()).filePath(QStringLiteral("calc.js"));
    QFile staged(path);
    QFile packed(ScriptTexts::liftedPath(path));
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    ASSERT_TRUE(packed.open(QIODevice::ReadOnly));
    const auto kept = ScriptTexts::unpack(packed.readAll(), ScriptTexts::stampOf(path));
    ASSERT_TRUE(kept);
    const ScriptTexts::Lifted lifted = ScriptTexts::lift(staged.readAll());
    EXPECT_EQ(kept->source, lifted.source);
    EXPECT_EQ(kept->texts, lifted.texts);
    // A start reads the code and leaves the texts in the file until asked.
    const auto read = ScriptTexts::read(path);
    ASSERT_TRUE(read && read->inFile);
    EXPECT_EQ(read->source, lifted.source);
    EXPECT_TRUE(read->texts.isEmpty());
    ASSERT_EQ(read->inFile->size(), lifted.texts.size());
    for (qsizetype n = 0; n < lifted.texts.size(); ++n)
        EXPECT_EQ(read->inFile->text(n), lifted.texts[n]) << n;
    EXPECT_EQ(read->inFile->text(lifted.texts.size()), std::nullopt);
}

// A start reads its texts from the kept file it opened: one put in its
// place later is not mixed in, and one cut short while it runs gives no
// text, never a crash.
TEST(ScriptTexts, TextsComeFromTheKeptFileAsItWasOpened)
{
    const char* const script = "var Tallyvane = { evaluate: function () {\n"
                               "  var t = liftedText(0); return { head: t === undefined ? 'none' : t }; } };\n"
                               "var text = /*text*/'lifted';\n";
    const struct {
        const char* name;
        bool cut;           // the kept file cut short in place, else another put in its place
        const char* head;
    } cases[] = {
        {"replaced", false, "lifted"},
        {"cut short", true, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("calc.js"));
        ASSERT_TRUE(TestSupport::writeFile(path, script));
        const QString kept = ScriptTexts::liftedPath(path);
        ASSERT_TRUE(TestSupport::writeFile(kept, ScriptTexts::pack(ScriptTexts::lift(script), ScriptTexts::stampOf(path))));
        auto context = TestSupport::loadScript(path);
        ASSERT_TRUE(context);
        if (c.cut) {
            ASSERT_TRUE(QFile::resize(kept, 40));
        } else {
            const QString other = kept + QStringLiteral(".new");
            ASSERT_TRUE(TestSupport::writeFile(other, ScriptTexts::pack(ScriptTexts::lift(QByteArray(script).replace(
                                                                             "'lifted'", "'other'")),
                                                                         ScriptTexts::stampOf(path))));
            ASSERT_TRUE(QFile::remove(kept));
            ASSERT_TRUE(QFile::rename(other, kept));
        }
        const auto reply = context->evaluate(QStringLiteral("x"));
        ASSERT_TRUE(reply && reply->head);
        EXPECT_EQ(*reply->head, QString::fromUtf8(c.head));
    }
}

// The script kept lifted is read only while it was made from the script as
// it is; otherwise the script itself is.
TEST(ScriptTexts, AScriptChangedSinceItWasLiftedIsLiftedAgain)
{
    const char* const script = "var Tallyvane = { evaluate: function () { return { head: /*text*/'as it is' }; } };\n";
    const ScriptTexts::Lifted other = ScriptTexts::lift(
        "var Tallyvane = { evaluate: function () { return { head: /*text*/'kept' + ' ' + liftedText(1) }; } };\n"
        "var unused = /*text*/'lifted';\n");
    struct Case {
        const char* name;
        qint64 sizeOff;      // from the script's size, as recorded when it was lifted
        qint64 changedOff;   // from the time it was last changed, in seconds
        qsizetype cut;       // bytes lost from the end of what was kept
        const char* head;
    };
    const Case cases[] = {
        {"made from the script as it is", 0, 0, 0, "kept lifted"},
        {"the script changed since", 0, -1, 0, "as it is"},
        {"a script of another size", 1, 0, 0, "as it is"},
        {"damaged", 0, 0, 3, "as it is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("calc.js"));
        ASSERT_TRUE(TestSupport::writeFile(path, script));
        const ScriptTexts::Stamp stamp = ScriptTexts::stampOf(path);
        QByteArray packed = ScriptTexts::pack(other, {stamp.size + c.sizeOff, stamp.changed + c.changedOff});
        packed.chop(c.cut);
        ASSERT_TRUE(TestSupport::writeFile(ScriptTexts::liftedPath(path), packed));
        auto context = TestSupport::loadScript(path);
        ASSERT_TRUE(context);
        const auto reply = context->evaluate(QStringLiteral("x"));
        ASSERT_TRUE(reply && reply->head);
        EXPECT_EQ(*reply->head, QString::fromUtf8(c.head));
    }
}

// The joined script marks its data and its parts run on first need: two
// fifths of the file and more are left out of what the script engine reads
// at load.
TEST(ScriptTexts, TheJoinedScriptLeavesItsBigTextsOut)
{
    QFile staged(QDir(Resources::folder()).filePath(QStringLiteral("calc.js")));
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    const QByteArray script = staged.readAll();
    const ScriptTexts::Lifted lifted = ScriptTexts::lift(script);
    EXPECT_EQ(lifted.source.count('\n'), script.count('\n'));
    qsizetype liftedSize = 0;
    for (const QByteArray& text : lifted.texts)
        liftedSize += text.size();
    EXPECT_GT(liftedSize, script.size() * 2 / 5);
    QStringList kinds;
    for (const QByteArray& bytes : lifted.texts) {
        const QString text = QString::fromUtf8(bytes);
        if (text.contains(QStringLiteral("sourceURL=calc-time.js")))
            kinds << QStringLiteral("time");
        else if (text.contains(QStringLiteral("sourceURL=calc-time-dates.js")))
            kinds << QStringLiteral("dates");
        else if (text.contains(QStringLiteral("sourceURL=calc-places.js")))
            kinds << QStringLiteral("places");
        else if (text.contains(QStringLiteral("sourceURL=calc-places-search.js")))
            kinds << QStringLiteral("places-search");
        else if (text.contains(QStringLiteral("sourceURL=calc-sums.js")))
            kinds << QStringLiteral("sums");
        else if (text.contains(QStringLiteral("sourceURL=calc-unit-products.js")))
            kinds << QStringLiteral("unit-products");
        else if (text.contains(QStringLiteral("sourceURL=calc-money-names.js")))
            kinds << QStringLiteral("money-names");
        else if (text.contains(QStringLiteral("sourceURL=calc-values-more.js")))
            kinds << QStringLiteral("values-more");
        else if (text.contains(QStringLiteral("sourceURL=calc-function-calls.js")))
            kinds << QStringLiteral("function-calls");
        else if (text.contains(QStringLiteral("sourceURL=calc-parser-more.js")))
            kinds << QStringLiteral("parser-more");
        else if (text.contains(QStringLiteral("sourceURL=calc-amounts-more.js")))
            kinds << QStringLiteral("amounts-more");
        else if (text.contains(QStringLiteral("sourceURL=calc-phrasings.js")))
            kinds << QStringLiteral("phrasings");
        else if (text.contains(QStringLiteral("sourceURL=calc-read-more.js")))
            kinds << QStringLiteral("read-more");
        else if (text.contains(QStringLiteral("sourceURL=calc-reading.js")))
            kinds << QStringLiteral("reading");
        else if (text.contains(QStringLiteral("sourceURL=calc-everyday.js")))
            kinds << QStringLiteral("everyday");
        else if (text.contains(QStringLiteral("sourceURL=calc-holiday-library.js")))
            kinds << QStringLiteral("holiday-library");
        else if (text.startsWith(u'|') && text.contains(QStringLiteral("\nm {\"id\":\"m\"")))
            kinds << QStringLiteral("unit-tables");
        else if (QJsonDocument::fromJson(text.toUtf8()).isObject())
            kinds << QStringLiteral("json");
    }
    for (const char* part : {"time", "dates", "places", "places-search", "sums", "unit-products", "money-names", "values-more",
                             "function-calls", "parser-more", "amounts-more", "phrasings", "read-more", "reading",
                             "unit-tables", "everyday", "holiday-library"})
        EXPECT_EQ(kinds.count(QString::fromUtf8(part)), 1) << part << ": " << kinds.join(u' ').toStdString();
    // The built-in rates and the currency names.
    EXPECT_GE(kinds.count(QStringLiteral("json")), 2) << kinds.join(u' ').toStdString();
}

// The joined script runs its parts as blocks: with every part run, the
// global object holds no name of theirs but Calc and Tallyvane, as a part
// whose variables or functions went global would leave there.
TEST(ScriptTexts, ThePartsKeepTheirNamesToThemselves)
{
    const QByteArray names = R"js(
;(function () {
  var global = Function("return this")();
  var names = Object.getOwnPropertyNames(global).sort().join(" ");
  global.Tallyvane = { evaluate: function () { return { head: names }; } };
})();
)js";
    // A text to lift, so that the host adds what it adds to the script.
    auto bare = TestSupport::loadScriptText("var Tallyvane = { text: /*text*/'x' };" + names);
    ASSERT_TRUE(bare);
    const auto before = bare->evaluate(QStringLiteral("x"));
    ASSERT_TRUE(before && before->head);

    QFile staged(QDir(Resources::folder()).filePath(QStringLiteral("calc.js")));
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    const QByteArray everyPart = R"js(
;(function () {
  Calc.loadReading();
  for (var k in Calc) if (/Parts$/.test(k) && typeof Calc[k] === "function") Calc[k]();
})();
)js";
    auto context = TestSupport::loadScriptText(staged.readAll() + everyPart + names);
    ASSERT_TRUE(context);
    const auto after = context->evaluate(QStringLiteral("x"));
    ASSERT_TRUE(after && after->head);
    QStringList added = after->head->split(u' ');
    for (const QString& name : before->head->split(u' '))
        added.removeAll(name);
    EXPECT_EQ(added, QStringList{QStringLiteral("Calc")});
}

// The products and powers of units load on the first question that needs
// one: each of their stand-ins, called first in a new script, hands its
// question on to them, and later ones reach them as well.
TEST(ScriptTexts, EveryProductOfUnitsLoadsThem)
{
    const QString path = QDir(Resources::folder()).filePath(QStringLiteral("calc.js"));
    const struct {
        const char* question;
        const char* head;
    } cases[] = {
        {"60 km/h * 2 h", "120 km"},
        {"3 kWh / 2 km", "1.5 kWh/km"},
        {"(3 m)^2", "9 m²"},
        {"sqrt(16 m^2)", "4 m"},
        {"1 / 4 s", "0.25 /s"},
    };
    for (const auto& first : cases) {
        SCOPED_TRACE(first.question);
        auto context = TestSupport::loadScript(path);
        ASSERT_TRUE(context);
        for (const auto& c : cases) {
            const auto reply = context->evaluate(QString::fromUtf8(c.question));
            ASSERT_TRUE(reply && reply->head) << c.question;
            EXPECT_EQ(*reply->head, QString::fromUtf8(c.head)) << c.question;
        }
    }
}

// The rarer work on values, what the functions do, the parser's rarer
// operations and readings, the rarer amounts, the phrasings of whole
// questions, and the reading's names, last answer and replies to what it
// can't read are parts run on first need: a question asked first in a new
// script reaches its part through the stand-in it meets first, and the
// others are answered after it.
TEST(ScriptTexts, EveryRarerReadingLoadsItsPart)
{
    const FirstQuestion cases[] = {
        {"sqrt(16)", "4"},
        {"5!", "120"},
        {"sum of 3, 4 and 5", "12"},
        {"round 17 to the nearest 5", "15"},
        {"square root of 81", "9"},
        {"3 * 4", "12"},
        {"2 kg + 300 g", "2.3 kg"},
        {"2^10", "1,024"},
        {"(2 + 3) * 4", "20"},
        {"pi", "3.1416"},
        {"3 quarters of an hour", "0.75 h"},
        {"20% tip on $50", "10.00 USD"},
        {"$10 / kg", "10 USD/kg"},
        {"$50 + 10% tax", "55.00 USD"},
        {"forty two", "42"},
        {"5k", "5,000"},
        {"3/4 cup", "0.75 cups"},
        {"5 ft 11 in", "5.9167 ft"},
        {"2.5 + 1", "3.5"},
        {"2^64", "18,446,744,073,709,551,616"},
        {"-7 mod 3", "2"},
        {"3 pounds + £2", "5.00 GBP"},
        {"10 apples in kg", "Unknown unit “apples”"},
        {"25 is what % of 200", "12.5%"},
        {"how many cm in an inch", "2.54 cm"},
        {"subtract 10% from 50", "45"},
        {"hello world", ""},
        {"ans + 1", "There is no answer above yet"},
    };
    askEachFirst(cases);
}

// The rarer conversions are in the part of the rarer amounts, fuel
// economies in that of the products of units: each of their stand-ins,
// met first in a new script, hands its question on to its part, and the
// others are answered after it.
TEST(ScriptTexts, EveryRarerConversionLoadsItsPart)
{
    const FirstQuestion cases[] = {
        {"5 km in blorp", "Unknown unit “blorp”"},
        {"8 oz in ml", "236.5882 mL"},
        {"10 in cm", "25.4 cm"},
        {"20% in kg", "Can't convert a percentage to kg"},
        {"255 in hex", "0xff"},
        {"2 m² in sq ft", "21.5278 ft²"},
        {"5 in in cm", "12.7 cm"},
        {"30 mpg in l/100km", "7.8405 L/100 km"},
        {"5 km in kg", "Can't convert km to kg"},
    };
    askEachFirst(cases);
}

// Currency names past the everyday ones are a part of their own, which a
// question reaches through the first of its ways in: a built-in name, the
// longest name starting with a word, a word that is no name. Questions
// with an everyday name or a code need none of it.
TEST(ScriptTexts, EveryRarerCurrencyNameLoadsItsPart)
{
    const FirstQuestion cases[] = {
        {"10 bahraini dinars in usd", "26.60 USD"},
        {"20 swiss francs in usd", "24.00 USD"},
        {"1 bitcoin cash in usd", "306.05 USD"},
        {"10 apples in usd", "Unknown unit “apples”"},
        {"3 dollars in euros", "2.64 EUR"},
        {"100 usd in eur", "88.02 EUR"},
    };
    askEachFirst(cases);
}

// The script's own reading of units, values and amounts opens on the first
// question that no reader before it answers, through a reader's first look
// at the names or the last answer or its first length of time, or on the
// first names of a sheet: a time of day in a place or a fragment waiting
// for the line above leaves it shut, and whatever opened it, the questions
// after find it whole.
TEST(ScriptTexts, TheReadingOpensOnItsFirstNeed)
{
    QFile staged(QDir(Resources::folder()).filePath(QStringLiteral("calc.js")));
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    const QByteArray script = staged.readAll() + R"js(
;(function () {
  var evaluate = Tallyvane.evaluate;
  Tallyvane.evaluate = function (q) {
    return q === "opened" ? { head: String(!!Calc.readValue) } : evaluate(q);
  };
})();
)js";
    const struct {
        const char* name;      // defined first, when set
        const char* question;
        const char* answer;    // the head, the error, or "" for none
        bool opened;
    } cases[] = {
        {nullptr, "3pm tokyo in utc", "06:00", false},
        {nullptr, "17:30 - 9:15", "8.25 h", true},
        {nullptr, "in eur", "", false},
        {nullptr, "2+2", "4", true},
        {nullptr, "hello world", "", true},
        {nullptr, "ans + 1", "There is no answer above yet", true},
        {"rent", "3pm tokyo in utc", "06:00", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        auto context = TestSupport::loadScriptText(script);
        ASSERT_TRUE(context);
        if (c.name)
            ASSERT_TRUE(context->defineName(QString::fromUtf8(c.name), QStringLiteral("2,400")));
        auto reply = context->evaluate(QString::fromUtf8(c.question));
        EXPECT_EQ(reply ? reply->head.value_or(reply->err.value_or(QString())) : QString(), QString::fromUtf8(c.answer));
        reply = context->evaluate(QStringLiteral("opened"));
        ASSERT_TRUE(reply && reply->head);
        EXPECT_EQ(*reply->head, c.opened ? QStringLiteral("true") : QStringLiteral("false"));
        for (const auto& [question, answer] : {std::pair{"20 kg in lb", "44.0925 lb"}, {"$10 + 5 eur", "15.68 USD"},
                                               {"sqrt(16) * 3", "12"}}) {
            reply = context->evaluate(QString::fromUtf8(question));
            ASSERT_TRUE(reply && reply->head) << question;
            EXPECT_EQ(*reply->head, QString::fromUtf8(answer)) << question;
        }
    }
}

// Each of those parts defines exactly the methods that stand in for it:
// one it left out would stay a stand-in, and one without a stand-in would
// be missing until something else loaded the part. Each function's word
// has what it does.
TEST(ScriptTexts, TheRarerPartsReplaceTheirStandIns)
{
    QFile staged(QDir(Resources::folder()).filePath(QStringLiteral("calc.js")));
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    const QByteArray probe = R"js(
;(function () {
  Calc.loadReading();
  var holders = {
    Calc: Calc, parser: Calc.Parser.prototype, phrasings: Calc.phrasings, reading: Calc.reading,
    Env: Calc.Env.prototype, Ctx: Calc.Ctx.prototype, values: Calc.values, units: Calc.units, amounts: Calc.amounts
  };
  var before = {};
  for (var h in holders) before[h] = Object.assign({}, holders[h]);
  Calc.unitProductParts();
  Calc.valueMoreParts();
  Calc.functionCallParts();
  Calc.parserMoreParts();
  Calc.amountMoreParts();
  Calc.writtenAmountParts();
  Calc.phrasingParts();
  Calc.readMoreParts();
  var wrong = [];
  for (h in holders) {
    for (var k in holders[h]) {
      if (!(k in before[h])) wrong.push("no stand-in: " + h + "." + k);
      else if (typeof holders[h][k] === "function" && holders[h][k] !== Calc.later &&
               String(holders[h][k]).indexOf("did not load") >= 0)
        wrong.push("left standing: " + h + "." + k);
    }
  }
  // Every function's word has its row in the part that runs it.
  for (var w in Calc.functions) {
    try {
      Tallyvane.evaluate(w + "(0.5)");
    } catch (e) {
      wrong.push("no call: " + w);
    }
  }
  Tallyvane.evaluate = function () { return { head: "[" + wrong.join(", ") + "]" }; };
})();
)js";
    auto context = TestSupport::loadScriptText(staged.readAll() + probe);
    ASSERT_TRUE(context);
    const auto reply = context->evaluate(QStringLiteral("x"));
    ASSERT_TRUE(reply && reply->head);
    EXPECT_EQ(*reply->head, QStringLiteral("[]"));
}

// The running sums load on the engine's first sum, through a stand-in
// that must hand every call on to them: the first block, a block added to,
// a fresh one, and values the sums can't add.
TEST(ScriptTexts, TheFirstRunningSumLoadsTheSums)
{
    const QString path = QDir(Resources::folder()).filePath(QStringLiteral("calc.js"));
    auto context = TestSupport::loadScript(path);
    ASSERT_TRUE(context);
    ASSERT_TRUE(context->hasRunningSum());
    const struct {
        QStringList added;
        bool fresh;
        std::optional<QString> sum;
    } calls[] = {
        {{"1200", "300"}, true, "1,500"},
        {{"20 kg"}, false, "1,520 kg"},
        {{"2.5", "-1"}, true, "1.5"},
        {{"$10"}, false, "11.50 USD"},
        {{"1 km", "500 m"}, true, "1.5 km"},
        {{"5 kg"}, false, std::nullopt},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.added.join(u' ').toStdString());
        const auto sum = context->runningSum(call.added, call.fresh);
        EXPECT_EQ(sum ? sum->head : std::nullopt, call.sum);
    }
}

} // namespace
