// SPDX-License-Identifier: MIT
#include "settings/MacShortcutUse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <plist/plist.h>

#include <array>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

// Modifier differences in caps lock, the keypad and the function key never
// matter; every other device-independent flag must agree.
constexpr std::uint32_t clashMask = 0xFF5E0000;

// No preference file of ours comes near this; a larger one is not read.
constexpr qint64 largestFile = 16 * 1024 * 1024;

// Names a system shortcut by the id the user's store files it under. entryUse looks ids up here,
// and an id with no row still counts as a clash, only under a general name.
struct SymbolicName {
    int id;
    const char* name;
};

constexpr std::array<SymbolicName, 31> symbolicNames = {{
    {7, "Move focus to the menu bar"},
    {8, "Move focus to the Dock"},
    {9, "Move focus to active or next window"},
    {27, "Move focus to next window"},
    {28, "Save picture of screen as a file"},
    {29, "Copy picture of screen to the clipboard"},
    {30, "Save picture of selected area as a file"},
    {31, "Copy picture of selected area to the clipboard"},
    {32, "Mission Control"},
    {33, "Application windows"},
    {36, "Show Desktop"},
    {52, "Turn Dock hiding on/off"},
    {57, "Move focus to the status menus"},
    {60, "Select the previous input source"},
    {61, "Select next source in Input menu"},
    {64, "Show Spotlight search"},
    {65, "Show Finder search window"},
    {79, "Move left a space"},
    {81, "Move right a space"},
    {98, "Show Help menu"},
    {118, "Switch to Desktop 1"},
    {119, "Switch to Desktop 2"},
    {120, "Switch to Desktop 3"},
    {121, "Switch to Desktop 4"},
    {160, "Show Launchpad"},
    {162, "Show Accessibility controls"},
    {163, "Show Notification Center"},
    {175, "Turn Do Not Disturb on/off"},
    {184, "Screenshot and recording options"},
    {190, "Quick Note"},
    {222, "Turn Stage Manager on/off"},
}};

// One built-in shortcut with its combination. In the defaults table the id decides whether the
// user's store overrides the row; the rows that cannot be turned off carry 0 there, as nothing
// reads it.
struct Row {
    int id;
    std::uint32_t keyCode;
    std::uint64_t modifiers;
    const char* name;
};

// Factory settings, which hold while the user's store does not mention the id.
constexpr std::array<Row, 13> defaults = {{
    {28, 20, 0x120000, "Save picture of screen as a file"},
    {29, 20, 0x160000, "Copy picture of screen to the clipboard"},
    {30, 21, 0x120000, "Save picture of selected area as a file"},
    {31, 21, 0x160000, "Copy picture of selected area to the clipboard"},
    {32, 126, 0x40000, "Mission Control"},
    {33, 125, 0x40000, "Application windows"},
    {60, 49, 0x40000, "Select the previous input source"},
    {61, 49, 0xC0000, "Select next source in Input menu"},
    {64, 49, 0x100000, "Show Spotlight search"},
    {65, 49, 0x180000, "Show Finder search window"},
    {79, 123, 0x40000, "Move left a space"},
    {81, 124, 0x40000, "Move right a space"},
    {184, 23, 0x120000, "Screenshot and recording options"},
}};

// Shortcuts that cannot be turned off, matched on every bit.
constexpr std::array<Row, 3> always = {{
    {0, 48, 0x100000, "Switch between apps"},
    {0, 53, 0x180000, "Force Quit Applications"},
    {0, 12, 0x140000, "Lock Screen"},
}};

// Frees a whole tree from its root. Nodes fetched out of the tree belong to it, so they must not
// be freed on their own or used once the Plist that holds the root is gone.
struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Plist = std::unique_ptr<void, PlistFree>;

// XML or binary; none for anything unreadable.
Plist readPlist(const QString& path)
{
    QFile file(path);
    // The size is checked before reading, so an oversized file never reaches memory, and the
    // length passed to the parser below fits its 32-bit parameter.
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestFile)
        return nullptr;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return nullptr;
    // The parser's result code is not looked at: when parsing fails root stays null, and the empty
    // Plist returned tells callers there is nothing to read.
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), std::uint32_t(bytes.size()), &root);
    return Plist(root);
}

// Accepts null and answers false for it. The readers below all start here, which lets lookups be
// nested without a check at each level.
bool isType(plist_t node, plist_type type)
{
    return node && plist_get_node_type(node) == type;
}

// The node returned is borrowed from the dictionary. A missing key, a null or a node of another
// type all give null, so item(item(entry, "value"), "parameters") simply ends in null when either
// level is absent.
plist_t item(plist_t dict, const char* key)
{
    return isType(dict, PLIST_DICT) ? plist_dict_get_item(dict, key) : nullptr;
}

// Property lists keep integers unsigned here; a negative one reads as a
// huge number and is given back negative.
std::optional<std::int64_t> integer(plist_t node)
{
    if (!isType(node, PLIST_UINT))
        return std::nullopt;
    std::uint64_t value = 0;
    plist_get_uint_val(node, &value);
    // The bits are kept and only the sign is read anew: 18446744073709551615 comes back as -1,
    // which matches() then refuses as a key code or as modifiers.
    return std::int64_t(value);
}

std::optional<QString> text(plist_t node)
{
    if (!isType(node, PLIST_STRING))
        return std::nullopt;
    char* value = nullptr;
    plist_get_string_val(node, &value);
    QString result = QString::fromUtf8(value);
    // The library hands over its own allocated copy of the string, so it is released here once the
    // QString has been made from it.
    std::free(value);
    return result;
}

// A node that is missing or no boolean gives none rather than false, so each caller decides what
// absence means: a workflow without "disabled" is on, while a system entry without "enabled" is
// off.
std::optional<bool> boolean(plist_t node)
{
    if (!isType(node, PLIST_BOOLEAN))
        return std::nullopt;
    std::uint8_t value = 0;
    plist_get_bool_val(node, &value);
    return value != 0;
}

// A whole decimal number with an optional sign, and nothing else.
std::optional<std::int64_t> decimal(QStringView digits)
{
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    // The negative range reaches one further than the positive one, so the limit depends on the
    // sign: 9223372036854775808 is accepted after a minus and refused otherwise.
    const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                         : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const unsigned digit = c.unicode() - u'0';
        // Tests before multiplying, so value * 10 + digit cannot pass the limit. With
        // 922337203685477580 read so far and no minus, a 7 still fits, but an 8 lowers the bound
        // to 922337203685477579 and the number is refused.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // Negated while still unsigned, because the lowest 64-bit number has no positive counterpart
    // to negate.
    return negative ? std::int64_t(0 - value) : std::int64_t(value);
}

// One value out of <home>/Library/Preferences/<domain>.plist, kept alive
// with the file it came from.
struct PreferenceValue {
    // Owns the tree that value points into. Callers keep the whole struct for as long as they use
    // value or any node below it.
    Plist file;
    plist_t value = nullptr;
};

// A missing file, one that does not parse and an absent key all end as a null value, which the
// typed readers take as nothing there.
PreferenceValue preference(const QString& home, const QString& domain, const char* key)
{
    PreferenceValue result;
    result.file = readPlist(QDir(home).filePath(QStringLiteral("Library/Preferences/%1.plist").arg(domain)));
    result.value = item(result.file.get(), key);
    return result;
}

// A hot key kept as {"key": code, "mod": flags}, with a key and at least one flag.
bool hotkeyMatches(plist_t node, const Shortcut& ours)
{
    const auto key = integer(item(node, "key"));
    const auto mod = integer(item(node, "mod"));
    return key && mod && *key >= 0 && *mod >= 1 && MacShortcutUse::matches(*key, *mod, ours);
}

// Hidden entries and plain files are listed too; a plain file does no harm, since no property list
// can be opened beneath it. A missing folder gives an empty list. Sorting by name settles which
// entry is reported when several hold the same combination.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Only the user's own tilde is expanded: with home /home/me, "~/Sync" becomes /home/me/Sync, the
// slash coming from the path itself. A form such as "~other/Sync" is returned as it stands.
QString expandTilde(const QString& path, const QString& home)
{
    if (path == u'~')
        return home;
    if (path.startsWith(QLatin1String("~/")))
        return home + path.mid(1);
    return path;
}

// The first hot-key trigger of an enabled workflow that matches.
std::optional<QString> workflowUse(const QString& folder, const Shortcut& ours)
{
    const Plist info = readPlist(QDir(folder).filePath(QStringLiteral("info.plist")));
    const plist_t objects = item(info.get(), "objects");
    if (!isType(objects, PLIST_ARRAY))
        return std::nullopt;
    const std::uint32_t count = plist_array_get_size(objects);
    // The whole list is checked before any trigger is compared, so one object that is not a
    // dictionary discards the workflow, even if a matching trigger stands before it.
    for (std::uint32_t i = 0; i < count; ++i)
        if (!isType(plist_array_get_item(objects, i), PLIST_DICT))
            return std::nullopt;
    if (boolean(item(info.get(), "disabled")) == true)
        return std::nullopt;
    for (std::uint32_t i = 0; i < count; ++i) {
        const plist_t object = plist_array_get_item(objects, i);
        // An object without a text type gives none, which is unequal to the name, so it is passed
        // over like a trigger of another kind.
        if (text(item(object, "type")) != QLatin1String("alfred.workflow.trigger.hotkey"))
            continue;
        const plist_t config = item(object, "config");
        const auto key = integer(item(config, "hotkey"));
        const auto mod = integer(item(config, "hotmod"));
        if (!key || !mod || *mod < 1 || !MacShortcutUse::matches(*key, *mod, ours))
            continue;
        const QString name = text(item(info.get(), "name")).value_or(QFileInfo(folder).fileName());
        return QStringLiteral("the Alfred workflow “%1”").arg(name);
    }
    return std::nullopt;
}

// The name of an entry of the system's store that is enabled and holds the
// combination.
std::optional<QString> entryUse(const QString& id, plist_t entry, const Shortcut& ours)
{
    if (!isType(entry, PLIST_DICT))
        return std::nullopt;
    const plist_t enabledNode = item(entry, "enabled");
    // The flag may be stored as a boolean or as a number, and of the numbers only 1 counts as
    // enabled.
    const bool enabled = boolean(enabledNode).value_or(integer(enabledNode) == 1);
    const plist_t parameters = item(item(entry, "value"), "parameters");
    if (!enabled || !isType(parameters, PLIST_ARRAY) || plist_array_get_size(parameters) != 3)
        return std::nullopt;
    // The three parameters are a character, a key code and modifier flags, in that order. All must
    // be integers for the entry to count, but the character is not compared: a shortcut is known
    // by its key.
    const auto character = integer(plist_array_get_item(parameters, 0));
    const auto keyCode = integer(plist_array_get_item(parameters, 1));
    const auto modifiers = integer(plist_array_get_item(parameters, 2));
    if (!character || !keyCode || !modifiers || *keyCode == 65535
        || !MacShortcutUse::matches(*keyCode, *modifiers, ours))
        return std::nullopt;
    // An id that is no number becomes -1, which no row has, so the entry is still reported under
    // the general name below.
    const std::int64_t number = decimal(id).value_or(-1);
    for (const SymbolicName& row : symbolicNames)
        if (row.id == number)
            return QString::fromUtf8(row.name);
    return QStringLiteral("a macOS keyboard shortcut");
}

} // namespace

MacShortcutUse::MacShortcutUse(QString home) : m_home(std::move(home)) {}

// Bounds are checked before narrowing, or 4294967345 would turn into key code 49. The modifiers
// are compared by XOR, which leaves the differing bits, and the mask drops those that do not
// matter: 0x840000 against 0x40000 leaves 0x800000, which the mask clears, so they match.
bool MacShortcutUse::matches(std::int64_t keyCode, std::int64_t modifiers, const Shortcut& ours)
{
    if (keyCode < 0 || keyCode > std::int64_t(std::numeric_limits<std::uint32_t>::max()) || modifiers < 0)
        return false;
    return std::uint32_t(keyCode) == ours.keyCode
        && ((std::uint32_t(modifiers) ^ std::uint32_t(ours.modifiers)) & clashMask) == 0;
}

// Searches the user's store first, then the factory settings for ids the store lacks, then the
// fixed shortcuts. Without a readable store no id is known, and every factory setting applies.
std::optional<QString> MacShortcutUse::systemUse(const Shortcut& shortcut) const
{
    const PreferenceValue store = preference(m_home, QStringLiteral("com.apple.symbolichotkeys"), "AppleSymbolicHotKeys");
    const plist_t entries = isType(store.value, PLIST_DICT) ? store.value : nullptr;
    QStringList ids;

    if (entries) {
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(entries, &iter);
        std::optional<QString> found;
        // Leaves through found instead of returning from inside, so that the iterator is freed on
        // every path.
        while (!found) {
            char* key = nullptr;
            plist_t entry = nullptr;
            plist_dict_next_item(entries, iter, &key, &entry);
            const QString id = QString::fromUtf8(key);
            std::free(key);
            // A null entry marks the end of the dictionary.
            if (!entry)
                break;
            // Noted before the entry is judged, so a disabled or malformed one also silences its
            // factory setting. If the store holds id 64 turned off, key 49 with 0x100000 is not
            // reported from the defaults.
            ids.append(id);
            found = entryUse(id, entry, shortcut);
        }
        std::free(iter);
        if (found)
            return found;
    }

    for (const Row& row : defaults)
        if (!ids.contains(QString::number(row.id)) && matches(row.keyCode, std::int64_t(row.modifiers), shortcut))
            return QString::fromUtf8(row.name);
    for (const Row& row : always)
        if (row.keyCode == shortcut.keyCode && row.modifiers == shortcut.modifiers)
            return QString::fromUtf8(row.name);
    return std::nullopt;
}

// Looks in the order hot key, clipboard, workflows, and the first match names the holder. A
// non-empty sync folder in the preferences replaces the usual base folder entirely; the two are
// not both searched.
std::optional<QString> MacShortcutUse::alfredUse(const Shortcut& shortcut) const
{
    QString base = QDir(m_home).filePath(QStringLiteral("Library/Application Support/Alfred"));
    const PreferenceValue sync = preference(m_home, QStringLiteral("com.runningwithcrayons.Alfred-Preferences"), "syncfolder");
    if (const auto folder = text(sync.value); folder && !folder->isEmpty())
        base = expandTilde(*folder, m_home);
    const QDir preferences(QDir(base).filePath(QStringLiteral("Alfred.alfredpreferences")));

    const QString local = preferences.filePath(QStringLiteral("preferences/local"));
    for (const QString& entry : entries(local)) {
        const Plist prefs = readPlist(QDir(local).filePath(entry + QStringLiteral("/hotkey/prefs.plist")));
        if (const plist_t hotkey = item(prefs.get(), "default"); hotkey && hotkeyMatches(hotkey, shortcut))
            return QStringLiteral("Alfred");
    }

    const Plist clipboard = readPlist(preferences.filePath(QStringLiteral("preferences/features/clipboard/prefs.plist")));
    if (hotkeyMatches(item(clipboard.get(), "hotkey"), shortcut))
        return QStringLiteral("Alfred's Clipboard History");

    const QString workflows = preferences.filePath(QStringLiteral("workflows"));
    for (const QString& entry : entries(workflows))
        if (auto name = workflowUse(QDir(workflows).filePath(entry), shortcut))
            return name;
    return std::nullopt;
}

// The hot key is one text of modifier words and a final key code, joined by hyphens.
// "Command-Shift-49" gives key 49 and 0x100000 + 0x20000 = 0x120000. A word not listed adds
// nothing, and a number alone means a key without modifiers.
std::optional<QString> MacShortcutUse::raycastUse(const Shortcut& shortcut) const
{
    const PreferenceValue hotkey = preference(m_home, QStringLiteral("com.raycast.macos"), "raycastGlobalHotkey");
    const auto value = text(hotkey.value);
    if (!value)
        return std::nullopt;
    const QStringList pieces = value->split(u'-', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const auto keyCode = decimal(pieces.back());
    if (!keyCode)
        return std::nullopt;
    std::int64_t modifiers = 0;
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        if (pieces[i] == QLatin1String("Command"))
            modifiers += 0x100000;
        else if (pieces[i] == QLatin1String("Option"))
            modifiers += 0x80000;
        else if (pieces[i] == QLatin1String("Control"))
            modifiers += 0x40000;
        else if (pieces[i] == QLatin1String("Shift"))
            modifiers += 0x20000;
    }
    if (!matches(*keyCode, modifiers, shortcut))
        return std::nullopt;
    return QStringLiteral("Raycast");
}
