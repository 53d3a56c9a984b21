// SPDX-License-Identifier: MIT
#include "engine/DataFile.h"
#include "model/Appearance.h"
#include "model/Defaults.h"
#include "model/Hotkey.h"
#include "model/Naming.h"
#include "model/Notifications.h"
#include "model/Preferences.h"
#include "model/SettingsDialogs.h"
#include "model/WindowServices.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <unistd.h>
#include <vector>

namespace {

// Runs everything queued on the main thread's event loop, including work
// queued by that work.
void drain()
{
    // Work queued during one pass gets the following passes to run in. The number of passes is
    // fixed, so a handler that keeps queueing itself cannot turn this loop into an endless one.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A file that cannot be opened gives empty bytes, just as an empty file does. A test that must
// tell the two apart checks for existence as well.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stands in for the desktop's hot key. It records each request in order, an empty optional being a
// request to clear the registration, and answers true so that Preferences sees registration
// succeed.
class RecordingHotkey : public Hotkey {
public:
    bool registerShortcut(const std::optional<Shortcut>& shortcut) override
    {
        calls.push_back(shortcut);
        return true;
    }
    std::vector<std::optional<Shortcut>> calls;
};

// Answers the file panels from values the test sets beforehand. An empty exportAnswer or
// importAnswer plays the user cancelling the panel, which is also the state a fresh object starts
// in.
class ScriptedDialogs : public SettingsDialogs {
public:
    std::optional<QString> exportLocation(const QString& proposedName) override
    {
        proposed = proposedName;
        return exportAnswer;
    }
    std::optional<QString> importLocation() override { return importAnswer; }
    void alert(const QString& message, const QString& informativeText) override
    {
        // Message and detail are joined into one entry, so that comparing the list checks the
        // wording, the number and the order of the alerts at once.
        alerts << message + QStringLiteral(" | ") + informativeText;
    }

    std::optional<QString> exportAnswer;
    std::optional<QString> importAnswer;
    QString proposed;
    QStringList alerts;
};

// Copies the first built-in theme and changes nothing but the name, so the result has a full set
// of valid colours. The colours spelled out in WritesSortedIndentedJson are those of that built-in
// theme and have to change with it.
Theme userTheme(const QString& name)
{
    Theme theme = Theme::builtIn().constFirst();
    theme.name = name;
    return theme;
}

// Keeps the list's order and its duplicates, so a comparison also catches a theme that moved or
// appears twice.
QStringList names(const QList<Theme>& themes)
{
    QStringList list;
    for (const Theme& theme : themes)
        list << theme.name;
    return list;
}

// It carries command, which makes it one of the shortcuts that are registered; one with shift
// alone is kept but not registered. The fixture hotkey-command-space.json is expected to decode to
// this same value.
constexpr Shortcut commandSpace{49, Shortcut::command};

} // namespace

// Gives each test its own data folder, defaults file and recording hot key, and gathers window
// services and notifications in one ordered log. The services and Notifications are shared by the
// whole process, so what SetUp installs there TearDown has to take out again.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Work left over from an earlier test has to run before this test's handlers and
        // connections exist, or it would end up in this test's log. Clearing the forced appearance
        // comes after it, since such work may set one.
        drain();
        Appearance::shared().setForced(std::nullopt);
        // Installing hands over a shortcut that has already been asked for, as
        // ServicesInstalledAfterTheSettingsApplyThemAtOnce shows. The recorder starts empty here
        // because TearDown clears the request after each test.
        Hotkey::install(&m_hotkey);
        OnTop::setHandler([this] { m_log << QStringLiteral("onTop"); });
        WindowRedraw::setHandler([this] { m_log << QStringLiteral("redraw"); });
        m_log.clear();   // installing ran both handlers once
        Notifications& notifications = Notifications::shared();
        const auto record = [this](Notifications::Name name) {
            // The returned slot runs long after record has returned, so it holds its own copy of
            // name; capturing it by reference would leave it dangling.
            return [this, name] { m_log << QString(Notifications::text(name)); };
        };
        // m_receiver is the context of the connections, so they end when it is destroyed. It is
        // declared after m_log and therefore goes first, which means no connected slot can write
        // to a log that is already gone.
        QObject::connect(&notifications, &Notifications::themeChanged, &m_receiver,
                         record(Notifications::Name::ThemeChanged));
        QObject::connect(&notifications, &Notifications::namingChanged, &m_receiver,
                         record(Notifications::Name::NamingChanged));
        QObject::connect(&notifications, &Notifications::autoSubtotalsChanged, &m_receiver,
                         record(Notifications::Name::AutoSubtotalsChanged));
    }

    // Queued work runs while the handlers and the log still exist. The recorder is then
    // uninstalled before the remembered shortcut is cleared, because m_hotkey is a member of the
    // fixture and the shared hot key must not keep a pointer to it.
    void TearDown() override
    {
        drain();
        Hotkey::install(nullptr);
        Hotkey::shared().registerShortcut(std::nullopt);   // the next test starts with none asked for
        OnTop::setHandler({});
        WindowRedraw::setHandler({});
    }

    QString settingsPath() const { return m_dir.filePath(QStringLiteral("settings.json")); }

    // Has to run before Preferences is constructed, since the settings are read in its
    // constructor. A failed assertion in here ends this helper and marks the test as failed, but
    // does not return from the calling test.
    void place(const QString& fixture)
    {
        ASSERT_TRUE(TestSupport::writeFile(settingsPath(),
                                           readAll(TestSupport::fixture(QStringLiteral("settings/") + fixture))));
    }

    // What the event loop delivered since the last call.
    QStringList takeLog()
    {
        // Preferences queues its announcements, so without this drain a change just made would be
        // missing from the result and turn up in the next call's.
        drain();
        return std::exchange(m_log, {});
    }

    // Reads the file afresh at each call, so it shows what is on disk at that moment rather than
    // what a Preferences object holds. The result is empty when the bytes do not decode; tests
    // that use -> on it count on a save having happened just before.
    std::optional<Preferences::Saved> savedFile() const { return Preferences::Saved::decode(readAll(settingsPath())); }
    static std::optional<Preferences::Saved> savedFile(const QString& folder)
    {
        return Preferences::Saved::decode(readAll(QDir(folder).filePath(QStringLiteral("settings.json"))));
    }

    // Must stay declared before m_defaults, whose initialiser asks it for a path; members are
    // constructed in the order of their declaration.
    QTemporaryDir m_dir;
    Defaults m_defaults{m_dir.filePath(QStringLiteral("defaults.ini"))};
    RecordingHotkey m_hotkey;
    QStringList m_log;
    QObject m_receiver;
};

TEST_F(PreferencesTest, WithoutAFileEverythingIsDefaultAndNothingIsWritten)
{
    // A missing file means that nothing is applied: the version stays 0 and the hot key is not
    // called even to clear it. That differs from a file without a shortcut, which causes one call
    // with an empty optional.
    Preferences prefs(m_dir.path(), m_defaults);
    EXPECT_EQ(prefs.mode(), Preferences::Mode::System);
    EXPECT_EQ(prefs.lightName(), QStringLiteral("reckonette Light"));
    EXPECT_EQ(prefs.darkName(), QStringLiteral("Catppuccin Mocha"));
    EXPECT_TRUE(prefs.custom().isEmpty());
    EXPECT_FALSE(prefs.hotkey().has_value());
    EXPECT_EQ(prefs.windowSize(), QSizeF(412, 296));
    EXPECT_FALSE(prefs.systemCursorHelpers());
    EXPECT_TRUE(prefs.cursorHops());
    EXPECT_TRUE(prefs.stayInBackground());
    EXPECT_EQ(prefs.lineNumbers(), Preferences::LineNumbers::Off);
    EXPECT_FALSE(prefs.italicComments());
    EXPECT_TRUE(prefs.autoSubtotals());
    EXPECT_TRUE(prefs.themeSwitch());
    EXPECT_FALSE(prefs.onTop());
    EXPECT_FALSE(prefs.openInBrowser());
    EXPECT_EQ(prefs.nameSign(), Syntax::Sign::Define);
    EXPECT_EQ(prefs.fontSize(), 13);
    EXPECT_EQ(prefs.version(), 0);
    EXPECT_TRUE(m_hotkey.calls.empty());
    EXPECT_TRUE(takeLog().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(settingsPath()));

    // The first change is what creates the file. The version counts changes since construction, so
    // it goes from 0 to 1.
    prefs.setItalicComments(true);
    EXPECT_EQ(prefs.version(), 1);
    ASSERT_TRUE(savedFile().has_value());
    EXPECT_EQ(savedFile()->values.italicComments, true);
}

namespace {

// One settings fixture and what Preferences should make of it. The members default to the values
// of untouched settings, so a case names just what its file changes; with applied false the
// remaining members are not looked at.
struct StartCase {
    const char* file;
    bool applied = true;   // false: read as no settings at all
    double fontSize = 13;
    Syntax::Sign sign = Syntax::Sign::Define;
    std::vector<const char*> custom = {};
    std::optional<Shortcut> hotkey = std::nullopt;
    std::optional<Shortcut> registered = std::nullopt;   // what the hot key was handed
    QSizeF windowSize = Preferences::defaultWindowSize;
};

} // namespace

TEST_F(PreferencesTest, StartsFromTheSettingsFile)
{
    // 4294967295 is 2^32 - 1, the largest value of 32 unsigned bits. It has to come through
    // reading and registering without wrapping or turning negative.
    const Shortcut optionControlHighest{4294967295u, Shortcut::option | Shortcut::control};
    const Shortcut shiftA{0, Shortcut::shift};
    const StartCase cases[] = {
        {.file = "required-only.json", .custom = {"Mine"}},
        {.file = "unknown-keys.json"},
        {.file = "cursor-null.json", .custom = {"Mine"}},
        {.file = "font-size-4.json", .fontSize = 9},
        {.file = "font-size-40.json", .fontSize = 32},
        {.file = "font-size-12.5.json", .fontSize = 12.5},
        {.file = "sign-colon.json", .sign = Syntax::Sign::Colon},
        {.file = "sign-equals.json", .sign = Syntax::Sign::Equals},
        {.file = "sign-double-equals.json"},
        {.file = "sign-empty.json"},
        {.file = "built-in-name.json", .custom = {"Mine"}},
        {.file = "hotkey-command-space.json", .hotkey = commandSpace, .registered = commandSpace},
        {.file = "hotkey-largest-key.json", .hotkey = optionControlHighest, .registered = optionControlHighest},
        // Kept, but never taken from the whole desktop.
        {.file = "hotkey-shift-only.json", .hotkey = shiftA, .registered = std::nullopt},
        {.file = "hotkey-null.json"},
        // Kept as stored; the window clamps it where it is made.
        {.file = "window-size-odd.json", .windowSize = QSizeF(0, -5)},

        {.file = "font-size-text.json", .applied = false},
        {.file = "on-top-number.json", .applied = false},
        {.file = "themes-null.json", .applied = false},
        {.file = "theme-without-band.json", .applied = false},
        {.file = "mode-capitalised.json", .applied = false},
        {.file = "line-numbers-on.json", .applied = false},
        {.file = "missing-dark.json", .applied = false},
        {.file = "hotkey-negative-key.json", .applied = false},
        {.file = "hotkey-key-too-large.json", .applied = false},
        {.file = "hotkey-fractional-key.json", .applied = false},
        {.file = "hotkey-without-modifiers.json", .applied = false},
        {.file = "window-size-one-number.json", .applied = false},
        {.file = "truncated.json", .applied = false},
        {.file = "top-level-array.json", .applied = false},
    };
    QTemporaryDir emptyFolder;
    // The defaults are taken from a Preferences started on an empty folder instead of being listed
    // again, so a refused file is compared with whatever the defaults currently are, over the
    // whole snapshot.
    const Preferences::Saved defaults = Preferences(emptyFolder.path(), m_defaults).snapshot();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        place(QString::fromLatin1(c.file));
        const QByteArray original = readAll(settingsPath());
        // All cases share one recorder. Clearing it here lets the check for exactly one call count
        // the calls of this case alone.
        m_hotkey.calls.clear();
        Preferences prefs(m_dir.path(), m_defaults);

        // One bad value refuses the whole file, not just its own key. Starting from such a file
        // then looks like starting without one: defaults, version 0, no hot key call and no
        // announcement. The file itself is left byte for byte as it was.
        if (!c.applied) {
            EXPECT_EQ(prefs.snapshot(), defaults);
            EXPECT_EQ(prefs.version(), 0);
            EXPECT_TRUE(m_hotkey.calls.empty());
            EXPECT_EQ(readAll(settingsPath()), original);
            EXPECT_TRUE(takeLog().isEmpty());
            continue;
        }
        EXPECT_EQ(prefs.fontSize(), c.fontSize);
        EXPECT_EQ(prefs.nameSign(), c.sign);
        QStringList custom;
        for (const char* name : c.custom)
            custom << QString::fromLatin1(name);
        EXPECT_EQ(names(prefs.custom()), custom);
        EXPECT_EQ(prefs.hotkey(), c.hotkey);
        // An applied file hands its shortcut over once even when it has none or one that may not
        // be registered. For hotkey-shift-only.json, prefs.hotkey() is shift with key 0 while the
        // single call carries an empty optional.
        ASSERT_EQ(m_hotkey.calls.size(), 1u);
        EXPECT_EQ(m_hotkey.calls.front(), c.registered);
        EXPECT_EQ(prefs.windowSize(), c.windowSize);
        // Applied once, written once, in the normalised form.
        EXPECT_EQ(prefs.version(), 1);
        // The file now holds the values as they were taken, not as they were written. The size
        // from font-size-4.json, for example, is raised to 9, and 9 is what the rewritten file
        // contains.
        EXPECT_EQ(readAll(settingsPath()), prefs.snapshot().encode());
        // Delivers what this case queued while its prefs still exists and throws the log away.
        // Otherwise the entries would spill into the next case, where a refused file expects an
        // empty log.
        takeLog();
    }
}

TEST_F(PreferencesTest, AFileWithOnlyTheRequiredKeysIsRewrittenWithEveryKey)
{
    place(QStringLiteral("required-only.json"));
    Preferences prefs(m_dir.path(), m_defaults);
    EXPECT_EQ(prefs.mode(), Preferences::Mode::Dark);
    EXPECT_EQ(prefs.theme(false).name, QStringLiteral("Catppuccin Latte"));
    EXPECT_EQ(prefs.theme(true).name, QStringLiteral("Mine"));
    EXPECT_EQ(prefs.windowSize(), QSizeF(412, 296));

    // The two keys left out are answerColumn and hotkey, which are written only when they have a
    // value. QJsonObject returns its keys sorted, so this list has to stay in alphabetical order.
    const QStringList everyKeyButTwo = {
        "autoSubtotals", "cursorHops",  "dark",   "fontSize",      "italicComments",     "light",
        "lineNumbers",   "mode",        "nameSign", "onTop",       "openInBrowser",      "stayInBackground",
        "systemCursorHelpers", "themeSwitch", "themes", "windowSize",
    };
    EXPECT_EQ(QJsonDocument::fromJson(readAll(settingsPath())).object().keys(), everyKeyButTwo);

    // With a column width in the defaults, the file carries a copy of it.
    m_defaults.setNumber(QStringLiteral("answerColumn"), 210);
    // The first start has rewritten the fixture, so it is put back to make the second start read
    // the same short file. The column of 210 can then have come from the defaults alone.
    place(QStringLiteral("required-only.json"));
    Preferences again(m_dir.path(), m_defaults);
    EXPECT_EQ(savedFile()->answerColumn, 210);
}

TEST_F(PreferencesTest, ReadsEveryKey)
{
    // The expected values differ from the defaults, for instance size 15 instead of 13 and a
    // window of 640 by 480 instead of 412 by 296. A key that was skipped in reading would
    // therefore show up as its default.
    place(QStringLiteral("everything.json"));
    Preferences prefs(m_dir.path(), m_defaults);
    EXPECT_EQ(prefs.mode(), Preferences::Mode::Dark);
    EXPECT_EQ(prefs.lightName(), QStringLiteral("Paper"));
    EXPECT_EQ(prefs.darkName(), QStringLiteral(u"Catppuccin Frapp\u00e9"));
    // Stops the test when the list is empty, because constFirst on an empty list is undefined.
    ASSERT_EQ(prefs.custom().size(), 1);
    EXPECT_EQ(prefs.custom().constFirst().cursor, QStringLiteral("#000000"));
    EXPECT_EQ(prefs.hotkey(), (Shortcut{49, Shortcut::option | Shortcut::control}));
    EXPECT_EQ(prefs.windowSize(), QSizeF(640, 480));
    EXPECT_TRUE(prefs.systemCursorHelpers());
    EXPECT_FALSE(prefs.cursorHops());
    EXPECT_FALSE(prefs.stayInBackground());
    EXPECT_EQ(prefs.lineNumbers(), Preferences::LineNumbers::Always);
    EXPECT_TRUE(prefs.italicComments());
    EXPECT_FALSE(prefs.autoSubtotals());
    EXPECT_FALSE(prefs.themeSwitch());
    EXPECT_TRUE(prefs.onTop());
    EXPECT_TRUE(prefs.openInBrowser());
    EXPECT_EQ(prefs.nameSign(), Syntax::Sign::Colon);
    EXPECT_EQ(prefs.fontSize(), 15);
    // At start the answer column of the file is not taken into the defaults.
    EXPECT_FALSE(m_defaults.number(QStringLiteral("answerColumn")).has_value());
}

TEST_F(PreferencesTest, ApplyingQueuesItsWorkInOrder)
{
    place(QStringLiteral("everything.json"));
    Preferences prefs(m_dir.path(), m_defaults);
    EXPECT_FALSE(Appearance::shared().forced().has_value());   // not before the next turn
    // The whole sequence is compared, so both a missing entry and a changed order fail. Import
    // expects the same five in the same order, whereas a single assignment puts the redraw and the
    // theme change ahead of its own notification, or after onTop.
    EXPECT_EQ(takeLog(), QStringList({"ReckonetteAutoSubtotalsChanged", "onTop", "ReckonetteNamingChanged",
                                      "redraw", "ReckonetteThemeChanged"}));
    EXPECT_EQ(Appearance::shared().forced(), Appearance::Scheme::Dark);
}

// Each case assigns the value a setting already has. The setters do not compare old and new, so
// saving and announcing happen regardless, and callers may not rely on silence when nothing
// differs.
TEST_F(PreferencesTest, EveryAssignmentSavesAndAnnouncesEvenWithTheSameValue)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything and work
        // on the Preferences passed to them alone.
        void (*assign)(Preferences&);
        std::vector<const char*> log;
    };
    const Case cases[] = {
        {"autoSubtotals", [](Preferences& p) { p.setAutoSubtotals(p.autoSubtotals()); },
         {"redraw", "ReckonetteThemeChanged", "ReckonetteAutoSubtotalsChanged"}},
        {"onTop", [](Preferences& p) { p.setOnTop(p.onTop()); }, {"onTop", "redraw", "ReckonetteThemeChanged"}},
        {"nameSign", [](Preferences& p) { p.setNameSign(p.nameSign()); },
         {"redraw", "ReckonetteThemeChanged", "ReckonetteNamingChanged"}},
        {"fontSize", [](Preferences& p) { p.setFontSize(p.fontSize()); }, {"redraw", "ReckonetteThemeChanged"}},
        {"mode", [](Preferences& p) { p.setMode(p.mode()); }, {"redraw", "ReckonetteThemeChanged"}},
        {"two signs in one turn",
         [](Preferences& p) {
             // Two changes before the event loop runs are not merged: each queues its own three
             // entries, which makes six in the expected log.
             p.setNameSign(Syntax::Sign::Colon);
             p.setNameSign(Syntax::Sign::Equals);
         },
         {"redraw", "ReckonetteThemeChanged", "ReckonetteNamingChanged", "redraw", "ReckonetteThemeChanged",
          "ReckonetteNamingChanged"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file left by the case before would satisfy the check for existence below and would
        // also be read at the start. Without it each case begins from the defaults and has to
        // create the file itself.
        QFile::remove(settingsPath());
        Preferences prefs(m_dir.path(), m_defaults);
        c.assign(prefs);
        // At least 1 rather than exactly 1, because the case with two signs makes two changes.
        EXPECT_GE(prefs.version(), 1);
        EXPECT_TRUE(QFileInfo::exists(settingsPath()));
        QStringList expected;
        for (const char* entry : c.log)
            expected << QString::fromLatin1(entry);
        EXPECT_EQ(takeLog(), expected);
    }
}

TEST_F(PreferencesTest, TheTextSizeIsHeldWithinItsRange)
{
    // Decides how a case's number in by is read: Set takes it as the new size, Step as a count of
    // whole points up or down, and Reset ignores it.
    enum class Action { Set, Step, Reset };
    const struct {
        const char* name;
        double from;
        Action action;
        double by;
        double to;
    } cases[] = {
        {"set below the range", 13, Action::Set, 4, 9},
        {"set above the range", 13, Action::Set, 40, 32},
        {"set just below", 13, Action::Set, 8.5, 9},
        {"set a half point within", 13, Action::Set, 12.5, 12.5},
        {"set the smallest", 13, Action::Set, 9, 9},
        {"set the largest", 13, Action::Set, 32, 32},
        {"a step up", 13, Action::Step, 1, 14},
        {"a step up to the largest", 31.5, Action::Step, 1, 32},
        {"a step up at the largest", 32, Action::Step, 1, 32},
        {"a step down", 13, Action::Step, -1, 12},
        {"a step down at the smallest", 9, Action::Step, -1, 9},
        {"many steps down", 13, Action::Step, -10, 9},
        {"back to the default", 20, Action::Reset, 0, 13},
    };
    Preferences prefs(m_dir.path(), m_defaults);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the size to the case's starting point before the version is noted, so this change
        // is not counted. The starting sizes all lie within 9 to 32 and are therefore taken as
        // they are.
        prefs.setFontSize(c.from);
        const int version = prefs.version();
        switch (c.action) {
        case Action::Set:
            prefs.setFontSize(c.by);
            break;
        case Action::Step:
            // Ten steps down from 13 would give 3 and end at 9; one step up from 31.5 would give
            // 32.5 and ends at 32. The limit applies to the result of the step, so a step can be
            // shorter than asked.
            prefs.stepFontSize(int(c.by));
            break;
        case Action::Reset:
            prefs.resetFontSize();
            break;
        }
        EXPECT_EQ(prefs.fontSize(), c.to);
        // The version rises by exactly one even when the limit leaves the size where it was, as
        // with a step up at 32.
        EXPECT_EQ(prefs.version(), version + 1);
        EXPECT_EQ(savedFile()->values.fontSize, c.to);
    }
}

// Refusing differs from limiting: 40 points become 32, but an infinite size changes nothing at
// all. The same goes for numbers that are not finite in the window size and for enum values cast
// from integers that name no choice.
TEST_F(PreferencesTest, AValueASettingCannotHoldIsRefused)
{
    const struct {
        const char* name;
        void (*assign)(Preferences&);
    } cases[] = {
        {"a text size that is no number", [](Preferences& p) { p.setFontSize(std::nan("")); }},
        {"an infinite text size", [](Preferences& p) { p.setFontSize(HUGE_VAL); }},
        {"an infinite window width", [](Preferences& p) { p.setWindowSize(QSizeF(HUGE_VAL, 300)); }},
        {"a window height that is no number", [](Preferences& p) { p.setWindowSize(QSizeF(400, std::nan(""))); }},
        {"no such line-number choice", [](Preferences& p) { p.setLineNumbers(Preferences::LineNumbers(7)); }},
        {"no such mode", [](Preferences& p) { p.setMode(Preferences::Mode(-1)); }},
    };
    Preferences prefs(m_dir.path(), m_defaults);
    // A size other than the default makes sure that a file exists to compare with, and that a
    // setter falling back to the default on bad input would be noticed.
    prefs.setFontSize(14);
    takeLog();
    const Preferences::Saved before = prefs.snapshot();
    const QByteArray file = readAll(settingsPath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int version = prefs.version();
        c.assign(prefs);
        EXPECT_EQ(prefs.snapshot(), before);
        EXPECT_EQ(prefs.version(), version);
        EXPECT_EQ(readAll(settingsPath()), file);
        EXPECT_TRUE(takeLog().isEmpty());
    }
    // Later changes are written as ever.
    prefs.setFontSize(15);
    EXPECT_EQ(savedFile()->values.fontSize, 15);
}

TEST_F(PreferencesTest, AUserThemeNeverBearsABuiltInName)
{
    Preferences prefs(m_dir.path(), m_defaults);
    // The theme with the built-in name is dropped from the list rather than renamed, and the other
    // one is kept. Both the list in memory and the one in the file are checked.
    prefs.setCustom({userTheme(QStringLiteral("Catppuccin Mocha")), userTheme(QStringLiteral("Mine"))});
    EXPECT_EQ(names(prefs.custom()), QStringList({"Mine"}));
    EXPECT_EQ(names(savedFile()->values.custom), QStringList({"Mine"}));
}

TEST_F(PreferencesTest, SwitchingToDarkAppliesTheAppearanceOnTheNextTurn)
{
    Preferences prefs(m_dir.path(), m_defaults);
    prefs.setMode(Preferences::Mode::Dark);
    // The mode itself is set at once, but the forced appearance follows when the event loop runs.
    // Code that reads Appearance right after setMode still sees the earlier state.
    EXPECT_FALSE(Appearance::shared().forced().has_value());
    takeLog();
    EXPECT_TRUE(Appearance::shared().isDark());
    prefs.setMode(Preferences::Mode::System);
    takeLog();
    EXPECT_FALSE(Appearance::shared().forced().has_value());
}

TEST_F(PreferencesTest, TheNamingSignIsSavedBeforeItIsAnnounced)
{
    Preferences prefs(m_dir.path(), m_defaults);
    QStringList signsInFile;
    // The slot decodes the file at the moment of delivery, so an announcement that came ahead of
    // the save would record the old sign. It holds signsInFile by reference while the connection
    // lasts until m_receiver goes, so what is queued here has to be delivered before the test body
    // ends.
    QObject::connect(&Notifications::shared(), &Notifications::namingChanged, &m_receiver,
                     [&] { signsInFile << Syntax::rawValue(savedFile()->values.nameSign); });
    Naming::choice(prefs).setValue(Syntax::Sign::Colon);
    EXPECT_EQ(Naming::choice(prefs).value(), Syntax::Sign::Colon);
    EXPECT_EQ(savedFile()->values.nameSign, Syntax::Sign::Colon);
    // Saving has already happened by now while the announcement is still waiting for the event
    // loop; the takeLog below delivers it.
    EXPECT_TRUE(signsInFile.isEmpty());
    takeLog();
    EXPECT_EQ(signsInFile, QStringList({":"}));
}

TEST_F(PreferencesTest, AShortcutWithoutControlOptionOrCommandIsKeptButNotRegistered)
{
    Preferences prefs(m_dir.path(), m_defaults);
    const Shortcut plainA{0, 0};
    const Shortcut shiftA{0, Shortcut::shift};
    prefs.setHotkey(commandSpace);
    prefs.setHotkey(shiftA);
    prefs.setHotkey(plainA);
    prefs.setHotkey(std::nullopt);
    // One call for each assignment. The shift and the plain shortcut arrive as empty optionals,
    // which also takes back the command shortcut registered before them, so an old shortcut does
    // not stay active behind a new one that cannot be registered.
    const std::vector<std::optional<Shortcut>> expected = {commandSpace, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(m_hotkey.calls, expected);

    // The last assignment above left no shortcut, so one is set again here to show that an
    // unregistered shortcut is still held in memory and in the file.
    prefs.setHotkey(shiftA);
    EXPECT_EQ(prefs.hotkey(), shiftA);
    EXPECT_EQ(savedFile()->values.hotkey, shiftA);
}

TEST_F(PreferencesTest, ServicesInstalledAfterTheSettingsApplyThemAtOnce)
{
    place(QStringLiteral("hotkey-command-space.json"));
    // Takes out what SetUp installed, so that the settings are applied while there is no hot key
    // and no window service to receive them.
    Hotkey::install(nullptr);
    OnTop::setHandler({});
    WindowRedraw::setHandler({});
    Preferences prefs(m_dir.path(), m_defaults);
    takeLog();

    RecordingHotkey late;
    Hotkey::install(&late);
    // The shared hot key remembers what was last asked for and passes it on at installation. One
    // call with the shortcut from the file is expected, with no clearing call before it.
    EXPECT_EQ(late.calls, (std::vector<std::optional<Shortcut>>{commandSpace}));
    prefs.setHotkey(std::nullopt);
    EXPECT_EQ(late.calls.back(), std::nullopt);

    // The window services read the settings when they run: running once at
    // installation gives the windows the current level and look.
    OnTop::setHandler([this] { m_log << QStringLiteral("onTop"); });
    WindowRedraw::setHandler([this] { m_log << QStringLiteral("redraw"); });
    // Reads m_log directly instead of through takeLog: without a pass of the event loop, the
    // entries can be there only if setHandler ran each handler itself.
    EXPECT_EQ(m_log, QStringList({"onTop", "redraw"}));
    // late is local to this test and is destroyed at its end, before TearDown runs, so the shared
    // hot key has to let go of it here.
    Hotkey::install(nullptr);
}

TEST_F(PreferencesTest, AnUnreadableFileIsKeptAsBadOnceBeforeItIsReplaced)
{
    place(QStringLiteral("truncated.json"));
    const QByteArray original = readAll(settingsPath());
    const QString bad = settingsPath() + QStringLiteral(".bad");
    Preferences prefs(m_dir.path(), m_defaults);
    EXPECT_EQ(prefs.fontSize(), 13);
    // Starting on an unreadable file touches nothing on disk. The copy is made when the first
    // change is about to replace the file, so a user who changes nothing keeps the file where it
    // was.
    EXPECT_FALSE(QFileInfo::exists(bad));

    prefs.setFontSize(14);
    EXPECT_EQ(readAll(bad), original);
    EXPECT_EQ(savedFile()->values.fontSize, 14);

    // Only the file found at start is kept, and only once.
    ASSERT_TRUE(TestSupport::writeFile(bad, "older"));
    // Different bytes were put in the copy's place above. If a second save made the copy again,
    // those bytes would be replaced by the settings holding 14.
    prefs.setFontSize(15);
    EXPECT_EQ(readAll(bad), QByteArray("older"));
}

TEST_F(PreferencesTest, SomethingElseInTheFilesPlaceLeavesTheDefaults)
{
    // Each kind gets a folder of its own, so neither the .bad file nor the settings written for
    // one kind can affect the next.
    for (const TestSupport::OddFile kind : TestSupport::oddFiles) {
        SCOPED_TRACE(TestSupport::nameOf(kind));
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("settings.json"));
        ASSERT_TRUE(TestSupport::plantOddFile(path, kind, DataFile::smallLimit));
        Preferences prefs(dir.path(), m_defaults);
        EXPECT_EQ(prefs.version(), 0);
        EXPECT_EQ(prefs.fontSize(), 13);
        EXPECT_TRUE(m_hotkey.calls.empty());
        prefs.setFontSize(14);
        const QFileInfo bad(path + QStringLiteral(".bad"));
        if (kind == TestSupport::OddFile::Oversized) {
            // A file of the user's too large to read is kept whole, as any
            // other unreadable settings file is.
            EXPECT_TRUE(bad.isFile());
            EXPECT_EQ(bad.size(), DataFile::smallLimit + 1);
            // value_or turns a file that does not decode into a record that can be compared, where
            // reading through an empty optional would be undefined.
            EXPECT_EQ(Preferences::Saved::decode(readAll(path)).value_or(Preferences::Saved{}).values.fontSize, 14);
        } else {
            // Pipes and devices are nothing to keep.
            EXPECT_FALSE(bad.exists());
        }
    }
}

// Nothing on screen tells that a change was not kept: the log says so
// with the file and why, once until a write works again.
TEST_F(PreferencesTest, AFailedWriteOfTheSettingsIsSaidInTheLogOnce)
{
    const struct {
        const char* name;
        bool fileForFolder;   // else a folder in the settings file's place
        const char* reason;
    } cases[] = {
        {"a folder in the file's place", false, "it is not a regular file"},
        {"a file in the data folder's place", true, "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The data folder lies one level inside the temporary folder, so that a case can put a
        // plain file in the place of the data folder itself.
        const QString data = QDir(dir.path()).filePath(QStringLiteral("data"));
        const QString file = QDir(data).filePath(QStringLiteral("settings.json"));
        // Makes writing fail in one of two ways: a plain file where the data folder should be, or
        // a folder where settings.json should be. Nothing may be at the chosen path beforehand, or
        // creating the obstacle fails.
        const auto block = [&] {
            if (c.fileForFolder)
                ASSERT_TRUE(TestSupport::writeFile(data, "in the way"));
            else
                ASSERT_TRUE(QDir().mkpath(file));
        };
        // Both cases end with an existing, empty data folder, which is what a write needs to
        // succeed. In the folder case it is already there and mkpath simply succeeds.
        const auto unblock = [&] {
            ASSERT_TRUE(c.fileForFolder ? QFile::remove(data) : QDir(file).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(data));
        };
        block();
        Preferences prefs(data, m_defaults);
        const QString said = QStringLiteral("reckonette: could not write ") + file + QStringLiteral(": ")
            + QString::fromUtf8(c.reason);

        LogCapture log;
        // Two failing writes in a row give one line in the log. The second changes the size again,
        // so its silence comes from the failure having been reported already and not from there
        // being nothing to save.
        prefs.setFontSize(14);
        prefs.setFontSize(15);
        EXPECT_EQ(LogCapture::texts("reckonette.model"), QStringList{said});
        unblock();
        prefs.setFontSize(16);
        EXPECT_EQ(savedFile(data).value_or(Preferences::Saved{}).values.fontSize, 16);
        // The write that worked left a settings.json in the data folder. It has to go before block
        // can put its obstacle in the same place.
        ASSERT_TRUE(QDir(data).removeRecursively());
        block();
        prefs.setFontSize(17);
        // The successful write in between makes the next failure worth reporting again, hence the
        // same line twice.
        EXPECT_EQ(LogCapture::texts("reckonette.model"), (QStringList{said, said}));
    }
}

// A settings file kept elsewhere and linked in, as people do with their
// dotfiles, is read; reckonette never writes through the link nor replaces
// it, and says once why the settings are not written.
TEST_F(PreferencesTest, ALinkedSettingsFileIsReadButNeverWrittenThrough)
{
    QTemporaryDir dotfiles;
    const QString target = dotfiles.filePath(QStringLiteral("settings.json"));
    const QString fixture = TestSupport::fixture(QStringLiteral("settings/everything.json"));
    ASSERT_TRUE(TestSupport::writeFile(target, readAll(fixture)));
    // The fixture carries an answer column and these defaults have none, so the normalised form
    // differs from these bytes. Even the rewrite at the start would therefore show if it went
    // through the link.
    const QByteArray theirs = readAll(target);
    ASSERT_TRUE(QFile::link(target, settingsPath()));

    // Opened before Preferences is constructed, so that the failed write at the start is captured
    // too. That one and the two size changes make three attempts and a single line.
    LogCapture log;
    // Read, and written back normalised at the start, as any settings file.
    Preferences prefs(m_dir.path(), m_defaults);
    EXPECT_EQ(prefs.windowSize(), QSizeF(640, 480));
    prefs.setFontSize(21);
    prefs.setFontSize(22);
    // The change holds for the running program although it could not be saved.
    EXPECT_EQ(prefs.fontSize(), 22);
    EXPECT_EQ(readAll(target), theirs);
    EXPECT_EQ(QFile::symLinkTarget(settingsPath()), target);
    EXPECT_EQ(LogCapture::texts("reckonette.model"),
              QStringList{QStringLiteral("reckonette: could not write ") + settingsPath()
                          + QStringLiteral(": it is a symbolic link")});
}

TEST_F(PreferencesTest, WritesSortedIndentedJson)
{
    Preferences prefs(m_dir.path(), m_defaults);
    Theme plain = userTheme(QStringLiteral("Plain"));
    // A theme without a cursor colour is written without the key instead of with null, as the
    // second theme in the expected text shows.
    plain.cursor.reset();
    prefs.setCustom({userTheme(QStringLiteral("Mine")), plain});
    prefs.setHotkey(Shortcut{49, Shortcut::command | Shortcut::option});
    // A fractional and a whole number side by side: 500.5 keeps its fraction, while 300 is written
    // without a decimal point.
    prefs.setWindowSize(QSizeF(500.5, 300));
    m_defaults.setNumber(QStringLiteral("answerColumn"), 212.5);
    // This has to be the last step. The answer column lives in the defaults rather than in
    // Preferences, and a save made after it was stored is what puts a copy into the file.
    prefs.setFontSize(14);

    // Compared byte for byte, with keys sorted, four spaces to each level and a line break at the
    // end. The modifiers 1572864 are command and option combined, and the window size is an array
    // of width and height.
    const QByteArray expected = R"({
    "answerColumn": 212.5,
    "autoSubtotals": true,
    "cursorHops": true,
    "dark": "Catppuccin Mocha",
    "fontSize": 14,
    "hotkey": {
        "keyCode": 49,
        "modifiers": 1572864
    },
    "italicComments": false,
    "light": "reckonette Light",
    "lineNumbers": "off",
    "mode": "system",
    "nameSign": ":=",
    "onTop": false,
    "openInBrowser": false,
    "stayInBackground": true,
    "systemCursorHelpers": false,
    "themeSwitch": true,
    "themes": [
        {
            "answer": "#DE8A83",
            "band": "#E8E8EC",
            "base": "#F2F2F4",
            "cursor": "#1C1C1E",
            "faint": "#A6A6AC",
            "isDark": false,
            "name": "Mine",
            "rule": "#DCDCE0",
            "soft": "#8E8E95",
            "text": "#3B3B40",
            "title": "#D2574B"
        },
        {
            "answer": "#DE8A83",
            "band": "#E8E8EC",
            "base": "#F2F2F4",
            "faint": "#A6A6AC",
            "isDark": false,
            "name": "Plain",
            "rule": "#DCDCE0",
            "soft": "#8E8E95",
            "text": "#3B3B40",
            "title": "#D2574B"
        }
    ],
    "windowSize": [
        500.5,
        300
    ]
}
)";
    EXPECT_EQ(readAll(settingsPath()), expected);
}

// Every key at a value other than its default, in the form the file is
// written in: what comes in goes out again byte for byte.
TEST_F(PreferencesTest, AFullRecordGoesOutAsItCameIn)
{
    const QByteArray golden = readAll(TestSupport::fixture(QStringLiteral("settings/everything.json")));
    const auto saved = Preferences::Saved::decode(golden);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->encode(), golden);
    // Decoding the encoded record once more compares the values themselves, so a failure tells
    // whether data was lost or only its written form changed. An encoding that failed would give
    // empty bytes here.
    EXPECT_EQ(Preferences::Saved::decode(saved->encode().value_or(QByteArray())), saved);

    // Started from it, with the column width it carries already in the
    // defaults, the settings rewrite the file to the very same bytes.
    m_defaults.setNumber(QStringLiteral("answerColumn"), 180);
    place(QStringLiteral("everything.json"));
    Preferences prefs(m_dir.path(), m_defaults);
    EXPECT_EQ(prefs.version(), 1);
    EXPECT_EQ(readAll(settingsPath()), golden);
    // The snapshot includes the answer column from the defaults, so it equals the decoded record
    // only because the same 180 was stored there first.
    EXPECT_EQ(prefs.snapshot(), saved);
}

TEST_F(PreferencesTest, ExportWritesTheSameBytesAsTheSettingsFile)
{
    Preferences prefs(m_dir.path(), m_defaults);
    ScriptedDialogs dialogs;
    prefs.setDialogs(&dialogs);
    prefs.setCustom({userTheme(QStringLiteral("Mine"))});

    const QString exported = m_dir.filePath(QStringLiteral("out/reckonette Settings.json"));
    // The folder has to exist beforehand, because an export into a missing folder fails with an
    // alert.
    QDir().mkpath(QFileInfo(exported).path());
    dialogs.exportAnswer = exported;
    prefs.exportFile();
    EXPECT_EQ(dialogs.proposed, QStringLiteral("reckonette Settings.json"));
    EXPECT_EQ(readAll(exported), readAll(settingsPath()));

    // Cancelling writes nothing and changes nothing.
    QFile::remove(exported);
    dialogs.exportAnswer.reset();
    const int version = prefs.version();
    prefs.exportFile();
    EXPECT_FALSE(QFileInfo::exists(exported));
    EXPECT_EQ(prefs.version(), version);
}

TEST_F(PreferencesTest, ImportAppliesTheFileWithItsAnswerColumn)
{
    Preferences prefs(m_dir.path(), m_defaults);
    ScriptedDialogs dialogs;
    prefs.setDialogs(&dialogs);
    prefs.setHotkey(commandSpace);
    prefs.setWindowSize(QSizeF(500, 400));
    // A column the imported file does not mention, set here so that its removal can be seen. The
    // shortcut and the window size above play the same part for the other two values that may be
    // absent.
    m_defaults.setNumber(QStringLiteral("answerColumn"), 300);
    takeLog();

    dialogs.importAnswer = TestSupport::fixture(QStringLiteral("settings/required-only.json"));
    // Absent values are not all treated alike: a missing shortcut clears the current one, a
    // missing window size leaves the current one, and a missing answer column removes the one in
    // the defaults.
    prefs.importFile();
    EXPECT_FALSE(prefs.hotkey().has_value());
    EXPECT_EQ(m_hotkey.calls.back(), std::nullopt);                 // registration cleared
    EXPECT_EQ(prefs.windowSize(), QSizeF(500, 400));                // absent: kept
    EXPECT_FALSE(m_defaults.number(QStringLiteral("answerColumn")).has_value());   // absent: removed
    EXPECT_EQ(prefs.darkName(), QStringLiteral("Mine"));
    EXPECT_EQ(takeLog(), QStringList({"ReckonetteAutoSubtotalsChanged", "onTop", "ReckonetteNamingChanged",
                                      "redraw", "ReckonetteThemeChanged"}));

    dialogs.importAnswer = TestSupport::fixture(QStringLiteral("settings/everything.json"));
    prefs.importFile();
    // Import stores the file's column in the defaults, whereas a start from the same file leaves
    // the defaults alone.
    EXPECT_EQ(m_defaults.number(QStringLiteral("answerColumn")), 180);
    EXPECT_EQ(prefs.windowSize(), QSizeF(640, 480));
    EXPECT_EQ(m_hotkey.calls.back(), (Shortcut{49, Shortcut::option | Shortcut::control}));
    EXPECT_EQ(savedFile(), prefs.snapshot());
    EXPECT_TRUE(dialogs.alerts.isEmpty());
}

TEST_F(PreferencesTest, ImportingSomethingElseAlertsAndChangesNothing)
{
    Preferences prefs(m_dir.path(), m_defaults);
    ScriptedDialogs dialogs;
    prefs.setDialogs(&dialogs);
    prefs.setFontSize(20);
    const QByteArray before = readAll(settingsPath());
    const int version = prefs.version();
    takeLog();

    // These fixtures are also refused at the start. On import the refusal leaves the present
    // settings standing instead of falling back to the defaults, and the alert gives the file's
    // name without its folder.
    for (const char* fixture : {"mode-capitalised.json", "line-numbers-on.json", "top-level-array.json"}) {
        dialogs.importAnswer = TestSupport::fixture(QStringLiteral("settings/") + QLatin1String(fixture));
        prefs.importFile();
    }
    EXPECT_EQ(dialogs.alerts, QStringList({"That file isn't reckonette settings | mode-capitalised.json",
                                           "That file isn't reckonette settings | line-numbers-on.json",
                                           "That file isn't reckonette settings | top-level-array.json"}));

    // A cancelled panel is silent.
    dialogs.importAnswer.reset();
    prefs.importFile();
    EXPECT_EQ(dialogs.alerts.size(), 3);

    EXPECT_EQ(prefs.version(), version);
    EXPECT_EQ(prefs.fontSize(), 20);
    EXPECT_EQ(readAll(settingsPath()), before);
    EXPECT_TRUE(takeLog().isEmpty());
}

// An export that cannot be written and a file that cannot be read say so,
// naming the file and why, and change nothing. CI runs as root, whom no
// mode keeps out: a loop of links and a missing folder stand for a file the
// user may not touch, and a mode does where the test is not root.
TEST_F(PreferencesTest, ExportAndImportSayWhenTheyFail)
{
    Preferences prefs(m_dir.path(), m_defaults);
    ScriptedDialogs dialogs;
    prefs.setDialogs(&dialogs);
    prefs.setFontSize(20);
    const QByteArray before = readAll(settingsPath());
    const int version = prefs.version();
    QTemporaryDir dir;
    const auto at = [&](const char* name) { return QDir(dir.path()).filePath(QString::fromUtf8(name)); };
    // Each link names the other, so opening either of them ends in the system's error for too many
    // links. The first is made while its target does not exist yet, which a symbolic link permits.
    ASSERT_TRUE(QFile::link(at("loop-b.json"), at("loop-a.json")));
    ASSERT_TRUE(QFile::link(at("loop-a.json"), at("loop-b.json")));
    ASSERT_TRUE(QDir().mkpath(at("folder.json")));
    ASSERT_TRUE(TestSupport::writeFile(at("theirs.json"), "{}"));
    ASSERT_TRUE(QFile::link(at("theirs.json"), at("link.json")));

    struct Case {
        const char* name;
        bool exporting;
        QString path;
        QString alert;
    };
    // Each alert carries the full path and, on a line of its own, the reason. Some reasons are the
    // system's error texts; the ones about a regular file and a symbolic link are worded by the
    // program.
    std::vector<Case> cases = {
        {"export into a missing folder", true, at("missing/reckonette Settings.json"),
         "The settings couldn't be exported | " + at("missing/reckonette Settings.json")
             + "\nNo such file or directory"},
        {"export onto a folder", true, at("folder.json"),
         "The settings couldn't be exported | " + at("folder.json") + "\nit is not a regular file"},
        {"export onto a link", true, at("link.json"),
         "The settings couldn't be exported | " + at("link.json") + "\nit is a symbolic link"},
        {"import of a missing file", false, at("missing.json"),
         "That file couldn't be read | " + at("missing.json") + "\nNo such file or directory"},
        {"import through a loop of links", false, at("loop-a.json"),
         "That file couldn't be read | " + at("loop-a.json") + "\nToo many levels of symbolic links"},
    };
    // Root may read a file whatever its mode, so for root the import would not be refused
    // permission and the case is added for other users alone.
    if (::geteuid() != 0) {
        ASSERT_TRUE(TestSupport::writeFile(at("private.json"), "{}"));
        ASSERT_TRUE(QFile::setPermissions(at("private.json"), QFile::Permissions()));
        cases.push_back({"import of a file the user may not read", false, at("private.json"),
                         "That file couldn't be read | " + at("private.json") + "\nPermission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.alerts.clear();
        if (c.exporting) {
            dialogs.exportAnswer = c.path;
            prefs.exportFile();
        } else {
            dialogs.importAnswer = c.path;
            prefs.importFile();
        }
        EXPECT_EQ(dialogs.alerts, QStringList{c.alert});
    }
    // The file behind the link still has its own content and the link is still a link, so the
    // refused export neither wrote through it nor replaced it.
    EXPECT_EQ(readAll(at("theirs.json")), QByteArray("{}"));
    EXPECT_TRUE(QFileInfo(at("link.json")).isSymLink());
    EXPECT_EQ(prefs.version(), version);
    EXPECT_EQ(prefs.fontSize(), 20);
    EXPECT_EQ(readAll(settingsPath()), before);
}

// Opening a pipe that has no writer can block, and a device may never come to an end. The import
// therefore has to refuse by the kind and size of the file, or this test would hang instead of
// failing.
TEST_F(PreferencesTest, ImportRefusesWhatIsNoFileOrTooLargeWithoutWaiting)
{
    Preferences prefs(m_dir.path(), m_defaults);
    ScriptedDialogs dialogs;
    prefs.setDialogs(&dialogs);
    prefs.setFontSize(20);
    const QByteArray before = readAll(settingsPath());
    const int version = prefs.version();
    takeLog();

    const struct {
        TestSupport::OddFile kind;
        const char* alert;
    } cases[] = {
        {TestSupport::OddFile::Pipe, "That isn't a file reckonette can read | odd.json"},
        {TestSupport::OddFile::LinkToPipe, "That isn't a file reckonette can read | odd.json"},
        {TestSupport::OddFile::LinkToZero, "That isn't a file reckonette can read | odd.json"},
        {TestSupport::OddFile::Oversized, "That file is too large to be reckonette settings | odd.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TestSupport::nameOf(c.kind));
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("odd.json"));
        // The oversized file is one byte longer than DataFile::smallLimit, so it tests the limit
        // exactly at its edge.
        ASSERT_TRUE(TestSupport::plantOddFile(path, c.kind, DataFile::smallLimit));
        dialogs.alerts.clear();
        dialogs.importAnswer = path;
        prefs.importFile();
        EXPECT_EQ(dialogs.alerts, QStringList{QString::fromUtf8(c.alert)});
    }
    EXPECT_EQ(prefs.version(), version);
    EXPECT_EQ(prefs.fontSize(), 20);
    EXPECT_EQ(readAll(settingsPath()), before);
    EXPECT_TRUE(takeLog().isEmpty());
}

TEST_F(PreferencesTest, WornThemeFallsBackToTheDefaults)
{
    Preferences prefs(m_dir.path(), m_defaults);
    prefs.setDarkName(QStringLiteral("Catppuccin Latte"));
    EXPECT_EQ(prefs.theme(true).name, QStringLiteral("Catppuccin Latte"));   // a light theme may be worn dark
    EXPECT_FALSE(prefs.theme(true).isDark);

    prefs.setLightName(QStringLiteral("Gone"));
    prefs.setDarkName(QStringLiteral("Gone"));
    // A name that no theme bears falls back by the side asked for: the first built-in theme for
    // light, the last one for dark.
    EXPECT_EQ(prefs.theme(false), Theme::builtIn().constFirst());
    EXPECT_EQ(prefs.theme(true), Theme::builtIn().constLast());
    EXPECT_EQ(prefs.lightName(), QStringLiteral("Gone"));   // the choice itself stays

    // A user theme wins only when no built-in one bears the name.
    prefs.setCustom({userTheme(QStringLiteral("Gone"))});
    EXPECT_EQ(prefs.theme(false).name, QStringLiteral("Gone"));
}

TEST_F(PreferencesTest, DuplicateFindsAFreeName)
{
    Preferences prefs(m_dir.path(), m_defaults);
    const Theme mocha = Theme::builtIn().constLast();
    QStringList made;
    // Three copies of the same theme: the first takes the name with Copy added, the later ones
    // count on from 2 because that name is taken.
    for (int i = 0; i < 3; ++i)
        made << prefs.duplicate(mocha).name;
    // A copy is named after the full name of its source. The suffix is added again rather than
    // counted up, and as that name is free it gets no number.
    const Theme copyOfCopy = prefs.duplicate(prefs.custom().constFirst());
    made << copyOfCopy.name;
    EXPECT_EQ(made, QStringList({"Catppuccin Mocha Copy", "Catppuccin Mocha Copy 2", "Catppuccin Mocha Copy 3",
                                 "Catppuccin Mocha Copy Copy"}));
    EXPECT_EQ(names(prefs.custom()), made);
    for (const Theme& copy : prefs.custom()) {
        EXPECT_TRUE(copy.isDark);
        EXPECT_EQ(copy.cursor, mocha.cursor);
        EXPECT_EQ(copy.base, mocha.base);
    }
    // Four duplicates and four changes: adding the copy and saving it count as one.
    EXPECT_EQ(prefs.version(), 4);
    EXPECT_EQ(names(savedFile()->values.custom), made);
}

TEST_F(PreferencesTest, UpdateReplacesInPlaceAndFollowsARename)
{
    Preferences prefs(m_dir.path(), m_defaults);
    prefs.setCustom({userTheme("A"), userTheme("B"), userTheme("C")});
    prefs.setLightName(QStringLiteral("B"));
    prefs.setDarkName(QStringLiteral("C"));
    const int version = prefs.version();

    Theme renamed = userTheme("Bee");
    renamed.base = QStringLiteral("#000000");
    // The second argument is the name the theme had before the edit, since the new record already
    // carries the new one. It finds the entry to replace, here the middle one, and the light
    // choice of that name moves along to Bee.
    prefs.update(renamed, QStringLiteral("B"));
    EXPECT_EQ(names(prefs.custom()), QStringList({"A", "Bee", "C"}));
    EXPECT_EQ(prefs.custom().at(1).base, QStringLiteral("#000000"));
    EXPECT_EQ(prefs.lightName(), QStringLiteral("Bee"));
    EXPECT_EQ(prefs.darkName(), QStringLiteral("C"));
    EXPECT_EQ(prefs.version(), version + 2);   // the themes, then the light name

    // Unknown and built-in names are left alone, and nothing is saved.
    const QByteArray before = readAll(settingsPath());
    // A name that is not among the user's themes finds nothing to replace. The record is not added
    // as a new theme either, and the version stays where it was.
    prefs.update(renamed, QStringLiteral("Nope"));
    prefs.update(renamed, QStringLiteral("Catppuccin Mocha"));
    EXPECT_EQ(prefs.version(), version + 2);
    EXPECT_EQ(readAll(settingsPath()), before);
}

TEST_F(PreferencesTest, DeleteResetsOnlyTheChoicesThatNamedIt)
{
    Preferences prefs(m_dir.path(), m_defaults);
    // setCustom accepts two themes of the same name, and deleting by that name removes both,
    // leaving B alone.
    prefs.setCustom({userTheme("A"), userTheme("B"), userTheme("A")});
    prefs.setLightName(QStringLiteral("B"));
    prefs.setDarkName(QStringLiteral("A"));

    prefs.deleteTheme(QStringLiteral("A"));
    EXPECT_EQ(names(prefs.custom()), QStringList({"B"}));
    // The dark choice named the deleted theme and goes back to the dark default, while the light
    // choice named another and stays.
    EXPECT_EQ(prefs.darkName(), QStringLiteral("Catppuccin Mocha"));
    EXPECT_EQ(prefs.lightName(), QStringLiteral("B"));

    // A choice of a name that no theme bears is reset all the same.
    prefs.setLightName(QStringLiteral("Ghost"));
    prefs.deleteTheme(QStringLiteral("Ghost"));
    EXPECT_EQ(prefs.lightName(), QStringLiteral("reckonette Light"));
    EXPECT_EQ(names(prefs.custom()), QStringList({"B"}));
    EXPECT_EQ(names(savedFile()->values.custom), QStringList({"B"}));
}

TEST_F(PreferencesTest, TellsBuiltInNamesExactly)
{
    EXPECT_TRUE(Preferences::isBuiltIn(QStringLiteral("Catppuccin Mocha")));
    EXPECT_TRUE(Preferences::isBuiltIn(QStringLiteral(u"Catppuccin Frapp\u00e9")));
    // An e followed by the combining accent U+0301 looks the same as the single character U+00E9
    // but is a different sequence. Names are compared without Unicode normalisation and, as the
    // next line shows, with regard to case.
    EXPECT_FALSE(Preferences::isBuiltIn(QStringLiteral(u"Catppuccin Frappe\u0301")));   // decomposed é
    EXPECT_FALSE(Preferences::isBuiltIn(QStringLiteral("catppuccin mocha")));
}
