// SPDX-License-Identifier: MIT
#include "settings/MacShortcutUse.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <plist/plist.h>

#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace {

// Each modifier is one bit, so they combine with |; control | command, for example, is 0x140000.
constexpr std::uint64_t shift = 0x20000, control = 0x40000, option = 0x80000, command = 0x100000;
constexpr std::uint32_t space = 49, up = 126, q = 12;

// Property-list values built for the fixtures; each function hands over
// ownership to the container it is put in.
plist_t dict(std::initializer_list<std::pair<const char*, plist_t>> items)
{
    // A node may be put into one container only: freeing the root frees everything below it, and a
    // shared node would be freed twice.
    plist_t node = plist_new_dict();
    for (const auto& [key, value] : items)
        plist_dict_set_item(node, key, value);
    return node;
}

plist_t array(std::initializer_list<plist_t> items)
{
    // Order is kept, which matters because the hot key parameters are told apart by their
    // position.
    plist_t node = plist_new_array();
    for (plist_t item : items)
        plist_array_append_item(node, item);
    return node;
}

plist_t number(std::int64_t value)
{
    // The value is stored as unsigned, so -1 would become 18446744073709551615. Negative numbers
    // are therefore tested with a property list written by hand further down.
    return plist_new_uint(std::uint64_t(value));
}

plist_t text(const char* value)
{
    return plist_new_string(value);
}

plist_t truth(bool value)
{
    return plist_new_bool(value);
}

// One entry of the system's symbolic hot keys.
plist_t symbolic(plist_t enabled, std::int64_t keyCode, std::int64_t modifiers)
{
    // The second parameter is the key code and the third the modifiers. The enabled node is passed
    // in ready-made so that a test can store a boolean or a number there.
    return dict({{"enabled", enabled},
                 {"value", dict({{"parameters", array({number(32), number(keyCode), number(modifiers)})},
                                 {"type", text("standard")}})}});
}

enum class Format { Xml, Binary };

// Every test of this fixture runs once with XML files and once with binary ones, and must get the
// same answers. The temporary folder plays the user's home, so the real preferences are never
// read.
class MacShortcutUseTest : public ::testing::TestWithParam<Format> {
protected:
    // Writes (and frees) a property list at a path below the home folder.
    void write(const QString& path, plist_t root)
    {
        // The library allocates the buffer and the caller frees it, which can happen once
        // QByteArray has copied the bytes. The tree is freed here too, so a caller must not use
        // root again after this call.
        char* bytes = nullptr;
        std::uint32_t length = 0;
        if (GetParam() == Format::Xml)
            plist_to_xml(root, &bytes, &length);
        else
            plist_to_bin(root, &bytes, &length);
        ASSERT_TRUE(TestSupport::writeFile(m_home.filePath(path), QByteArray(bytes, length)));
        std::free(bytes);
        plist_free(root);
    }
    void writePreferences(const char* domain, plist_t root)
    {
        write(QStringLiteral("Library/Preferences/%1.plist").arg(QLatin1String(domain)), root);
    }
    void writeSymbolicHotKeys(std::initializer_list<std::pair<const char*, plist_t>> entries)
    {
        // The whole file is replaced, so entries from an earlier call in the same test are gone
        // and their defaults apply again.
        writePreferences("com.apple.symbolichotkeys", dict({{"AppleSymbolicHotKeys", dict(entries)}}));
    }
    // Builds a new object for each question, so no answer can depend on what was read before a
    // file changed.
    MacShortcutUse lookup() const { return MacShortcutUse(m_home.path()); }

    QTemporaryDir m_home;
};

// Wrapping the text in an optional lets it be compared directly with a lookup's result and share a
// conditional expression with nullopt.
std::optional<QString> name(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(MacShortcutUse, MatchingIgnoresOnlyCapsLockKeypadAndFunction)
{
    // The first two fields are what a store might hold, signed and 64 bits wide; ours has a 32-bit
    // key code, so the comparison must not narrow the stored value first.
    struct Case {
        std::int64_t keyCode;
        std::int64_t modifiers;
        Shortcut ours;
        bool matches;
    };
    // Ignored bits are cleared before comparing: 0x840000 without 0x800000 leaves 0x40000, which
    // is control. The large keys guard against narrowing, since 4294967296 cut to 32 bits would be
    // key 0 and -1 would be 4294967295, and neither may match.
    const Case cases[] = {
        {up, 0x840000, {up, control}, true},                   // the function flag does not count
        {up, control | 0x10000 | 0x200000, {up, control}, true},
        {up, control | 0x400000, {up, control}, false},        // help does
        {up, control | 0x1000000, {up, control}, false},       // and so does any higher flag
        {up, control | 0xFFFF, {up, control}, true},           // device-dependent low bits do not
        {up, control, {up, control | shift}, false},
        {up, control, {125, control}, false},
        {-1, control, {4294967295u, control}, false},          // a negative key never matches
        {4294967296, control, {0, control}, false},
        {4294967295, control, {4294967295u, control}, true},
        {up, -1, {up, 0xFFFFFFFF}, false},                     // nor a negative modifier value
        // Only the low 32 bits of ours are compared.
        {up, control, {up, control | (std::uint64_t(1) << 40)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keyCode << " " << c.modifiers);
        EXPECT_EQ(MacShortcutUse::matches(c.keyCode, c.modifiers, c.ours), c.matches);
    }
}

TEST_P(MacShortcutUseTest, SystemShortcutsFromTheStoreItsDefaultsAndTheFixedOnes)
{
    // Nothing stored: the factory settings and the fixed rows answer.
    EXPECT_EQ(lookup().systemUse({space, command}), name("Show Spotlight search"));
    EXPECT_EQ(lookup().systemUse({q, control | command}), name("Lock Screen"));
    EXPECT_EQ(lookup().systemUse({q, control | shift | command}), std::nullopt);
    EXPECT_EQ(lookup().systemUse({48, command}), name("Switch between apps"));
    EXPECT_EQ(lookup().systemUse({48, command | 0x10000}), std::nullopt);   // fixed rows compare every bit
    EXPECT_EQ(lookup().systemUse({space, option | command}), name("Show Finder search window"));

    // The entry's key is its id as text. 57 has two parameters and so no modifiers to compare,
    // +118 still reads as the number 118, and x is no number at all but its shortcut counts all
    // the same.
    writeSymbolicHotKeys({
        {"64", symbolic(truth(false), space, command)},       // Spotlight turned off
        {"32", symbolic(truth(true), up, 0x840000)},          // control and the function flag
        {"33", symbolic(truth(true), 65535, control)},        // no key
        {"200", symbolic(number(1), 2, control | option)},    // enabled as a number
        {"36", symbolic(number(2), 3, control | option)},     // any other number is off
        {"57", dict({{"enabled", truth(true)},
                     {"value", dict({{"parameters", array({number(32), number(4)})}})}})},
        {"+118", symbolic(truth(true), 18, control)},
        {"x", symbolic(truth(true), 19, control)},
        {"65", text("not an entry")},
    });
    // The default is gone although the stored entry is switched off: an entry replaces its default
    // whatever it says.
    EXPECT_EQ(lookup().systemUse({space, command}), std::nullopt);
    EXPECT_EQ(lookup().systemUse({up, control}), name("Mission Control"));
    EXPECT_EQ(lookup().systemUse({65535, control}), std::nullopt);
    EXPECT_EQ(lookup().systemUse({125, control}), std::nullopt);   // the store's 33 replaces its default
    // The shortcut is taken, but its id 200 has no name to show, so the general wording is used.
    EXPECT_EQ(lookup().systemUse({2, control | option}), name("a macOS keyboard shortcut"));
    EXPECT_EQ(lookup().systemUse({3, control | option}), std::nullopt);
    EXPECT_EQ(lookup().systemUse({4, control}), std::nullopt);
    EXPECT_EQ(lookup().systemUse({18, control}), name("Switch to Desktop 1"));
    EXPECT_EQ(lookup().systemUse({19, control}), name("a macOS keyboard shortcut"));
    // A malformed entry still replaces its default.
    EXPECT_EQ(lookup().systemUse({space, option | command}), std::nullopt);
    // Replacement goes entry by entry: this one is not in the store, so its factory setting still
    // answers.
    EXPECT_EQ(lookup().systemUse({123, control}), name("Move left a space"));
}

TEST_P(MacShortcutUseTest, OnlyTheExactIdTextReplacesADefault)
{
    // The text 064 differs from 64, so switching it off leaves the Spotlight default in force.
    writeSymbolicHotKeys({{"064", symbolic(truth(false), space, command)}});
    EXPECT_EQ(lookup().systemUse({space, command}), name("Show Spotlight search"));
    // Read as a number, 064 is still 64, which is why its own shortcut, key 5 with command,
    // carries the Spotlight name.
    writeSymbolicHotKeys({{"064", symbolic(truth(true), 5, command)}});
    EXPECT_EQ(lookup().systemUse({5, command}), name("Show Spotlight search"));
}

TEST_P(MacShortcutUseTest, AlfredsHotKeysAndWorkflowTriggers)
{
    const QString base = QStringLiteral("Library/Application Support/Alfred/Alfred.alfredpreferences/");
    // With no files written yet, the lookup must find nothing instead of failing.
    EXPECT_EQ(lookup().alfredUse({space, option}), std::nullopt);

    // The folder below local can have any name; the sync folder test uses x where this one has
    // a1b2.
    write(base + QStringLiteral("preferences/local/a1b2/hotkey/prefs.plist"),
          dict({{"default", dict({{"key", number(space)}, {"mod", number(option)}, {"string", text("Space")}})}}));
    write(base + QStringLiteral("preferences/features/clipboard/prefs.plist"),
          dict({{"hotkey", dict({{"key", number(9)}, {"mod", number(option | command)}})}}));
    // Workflow triggers keep their numbers under hotkey and hotmod, unlike the key and mod entries
    // of the other files.
    const auto trigger = [](std::int64_t key, std::int64_t mod) {
        return dict({{"type", text("alfred.workflow.trigger.hotkey")},
                     {"config", dict({{"hotkey", number(key)}, {"hotmod", number(mod)}})}});
    };
    write(base + QStringLiteral("workflows/user.workflow.A/info.plist"),
          dict({{"name", text("Off")}, {"disabled", truth(true)}, {"objects", array({trigger(40, option | command)})}}));
    // Without a name entry the workflow is shown by its folder's name, user.workflow.B.
    write(base + QStringLiteral("workflows/user.workflow.B/info.plist"),
          dict({{"objects", array({trigger(38, control | option)})}}));
    // The keyword object has no hot key and is passed over, and so is the trigger with modifiers
    // 0; neither may stop the search before the third object.
    write(base + QStringLiteral("workflows/user.workflow.C/info.plist"),
          dict({{"name", text("Emoji")},
                {"objects", array({dict({{"type", text("alfred.workflow.input.keyword")}}), trigger(14, 0),
                                   trigger(14, command | shift)})}}));
    // The trigger is valid and comes first, yet one entry that is not a dictionary rules out the
    // workflow's whole list.
    write(base + QStringLiteral("workflows/user.workflow.D/info.plist"),
          dict({{"name", text("Mixed")}, {"objects", array({trigger(15, command), text("not an object")})}}));

    EXPECT_EQ(lookup().alfredUse({space, option}), name("Alfred"));
    // Extra bit 0x10000 on our side is ignored here, unlike in the fixed system rows, which
    // compare every bit.
    EXPECT_EQ(lookup().alfredUse({space, option | 0x10000}), name("Alfred"));
    EXPECT_EQ(lookup().alfredUse({9, option | command}), name("Alfred's Clipboard History"));
    EXPECT_EQ(lookup().alfredUse({40, option | command}), std::nullopt);          // disabled workflow
    EXPECT_EQ(lookup().alfredUse({38, control | option}), name("the Alfred workflow “user.workflow.B”"));
    EXPECT_EQ(lookup().alfredUse({14, 0}), std::nullopt);                         // no modifier: ignored
    EXPECT_EQ(lookup().alfredUse({14, command | shift}), name("the Alfred workflow “Emoji”"));
    EXPECT_EQ(lookup().alfredUse({15, command}), std::nullopt);                   // objects not all objects
}

TEST_P(MacShortcutUseTest, AlfredsSyncFolderAndItsChecks)
{
    // The tilde must resolve to the home folder given to the lookup, so ~/Sync is the Sync folder
    // inside the temporary one.
    writePreferences("com.runningwithcrayons.Alfred-Preferences", dict({{"syncfolder", text("~/Sync")}}));
    write(QStringLiteral("Sync/Alfred.alfredpreferences/preferences/local/x/hotkey/prefs.plist"),
          dict({{"default", dict({{"key", number(space)}, {"mod", number(command | option)}})}}));
    write(QStringLiteral("Sync/Alfred.alfredpreferences/preferences/features/clipboard/prefs.plist"),
          dict({{"hotkey", dict({{"key", number(9)}, {"mod", number(0)}})}}));
    EXPECT_EQ(lookup().alfredUse({space, command | option}), name("Alfred"));
    // A feature's hot key without modifiers is ignored just as a workflow trigger's is, even
    // though key and modifiers are equal to the stored ones.
    EXPECT_EQ(lookup().alfredUse({9, 0}), std::nullopt);
}

TEST_P(MacShortcutUseTest, RaycastsHotKeyText)
{
    struct Case {
        const char* setting;
        Shortcut ours;
        bool matches;
    };
    // The text is split at hyphens: known words add modifiers, a number gives the key, and unknown
    // words such as Hyper are skipped. Command-Space therefore has no key and matches nothing. In
    // Command--1 the empty piece is dropped, so the key is 1 and not -1. Unlike Alfred's, a key
    // with no modifiers can match.
    const Case cases[] = {
        {"Option-Command-49", {space, option | command}, true},
        {"Command-Space", {space, command}, false},
        {"Hyper-Command-49", {space, command}, true},
        {"Control--Shift-+49", {space, control | shift}, true},
        {"command-49", {space, 0}, true},          // words are matched with their case
        {"Command-49", {space, option | command}, false},
        {"---", {0, 0}, false},
        {"Command--1", {1, command}, true},       // empty pieces are dropped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        writePreferences("com.raycast.macos", dict({{"raycastGlobalHotkey", text(c.setting)}}));
        EXPECT_EQ(lookup().raycastUse(c.ours), c.matches ? name("Raycast") : std::nullopt);
    }
    writePreferences("com.raycast.macos", dict({{"raycastGlobalHotkey", number(49)}}));
    // The number 49 is not text and is ignored; read as text it would have matched this very
    // shortcut.
    EXPECT_EQ(lookup().raycastUse({space, 0}), std::nullopt);
}

// Parameterised tests run only once they are instantiated with values. The function gives each run
// a readable suffix, Xml or Binary, in place of an index.
INSTANTIATE_TEST_SUITE_P(Formats, MacShortcutUseTest, ::testing::Values(Format::Xml, Format::Binary),
                         [](const auto& info) { return info.param == Format::Xml ? "Xml" : "Binary"; });

TEST(MacShortcutUse, NegativeNumbersAsPropertyListsWriteThem)
{
    // Written by hand: "-1" comes back from the reader as a huge unsigned number.
    QTemporaryDir home;
    // Entry 9 has the key -1 with 262144, which is control (0x40000); entry 60 has key 49 with the
    // modifiers -1. Each has one negative number, so the two checks are tested separately.
    const QByteArray file = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>AppleSymbolicHotKeys</key>
  <dict>
    <key>9</key>
    <dict><key>enabled</key><true/><key>value</key>
      <dict><key>parameters</key><array><integer>65535</integer><integer>-1</integer><integer>262144</integer></array></dict>
    </dict>
    <key>60</key>
    <dict><key>enabled</key><true/><key>value</key>
      <dict><key>parameters</key><array><integer>65535</integer><integer>49</integer><integer>-1</integer></array></dict>
    </dict>
  </dict>
</dict>
</plist>
)";
    ASSERT_TRUE(TestSupport::writeFile(home.filePath(QStringLiteral("Library/Preferences/com.apple.symbolichotkeys.plist")), file));
    const MacShortcutUse lookup(home.path());
    // Cut to 32 bits, -1 is 4294967295 or 0xFFFFFFFF. These two questions ask for exactly those
    // values, so a lookup that narrowed the number would wrongly find a holder.
    EXPECT_EQ(lookup.systemUse({4294967295u, control}), std::nullopt);
    EXPECT_EQ(lookup.systemUse({space, 0xFFFFFFFF}), std::nullopt);
    EXPECT_EQ(lookup.systemUse({space, control}), std::nullopt);   // the store's 60 replaces its default

    // A file that is no property list is skipped; the defaults answer.
    ASSERT_TRUE(TestSupport::writeFile(home.filePath(QStringLiteral("Library/Preferences/com.apple.symbolichotkeys.plist")),
                                       "{\"AppleSymbolicHotKeys\": {}}"));
    // The same lookup object is asked as before the file changed, so the preferences have to be
    // read again for each question and not kept from the first.
    EXPECT_EQ(lookup.systemUse({space, control}), name("Select the previous input source"));
}
