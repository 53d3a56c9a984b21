// SPDX-License-Identifier: MIT
#include "settings/DesktopShortcuts.h"

#include "model/Keys.h"
#include "settings/ShortcutText.h"

#include <QFile>
#include <QHash>
#include <QKeySequence>
#include <QProcess>
#include <QStandardPaths>

#include <xkbcommon/xkbcommon.h>

#include <array>

namespace {

// GNOME keeps its bindings in these schemas; custom ones are listed by
// path in the media keys' "custom-keybindings".
constexpr std::array<const char*, 5> gnomeSchemas = {
    "org.gnome.desktop.wm.keybindings",
    "org.gnome.mutter.keybindings",
    "org.gnome.mutter.wayland.keybindings",
    "org.gnome.shell.keybindings",
    "org.gnome.settings-daemon.plugins.media-keys",
};
// This schema has no fixed path, so gsettings can read it only as "schema:path"; gnome() appends
// the path of each custom binding.
constexpr const char* customSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";

// Reserved by every desktop, whatever its lists say; compared on every bit.
struct Reserved {
    std::uint32_t keyCode;
    std::uint64_t modifiers;
    const char* name;
};
constexpr std::array<Reserved, 2> reserved = {{
    {48, Keys::option, "Switch between windows"},
    {117, Keys::command | Keys::option, "Log out"},
}};

// A gsettings run may take this long at most; it normally takes a few
// milliseconds, and the recorder waits for it between two key presses.
constexpr int gsettingsTimeoutMs = 1000;

// One line of `gsettings list-recursively`: a schema, a key and the texts
// its value holds.
struct Setting {
    QString schema;
    QString key;
    QStringList texts;
};

// The quoted texts of a value as gsettings prints it: ['<Super>Tab', "a'b"].
QStringList quotedTexts(QStringView value)
{
    QStringList texts;
    // The inner loop leaves i on the closing quote and the outer step moves past it, so that quote
    // cannot open a new text. A value without quotes gives an empty list, while '' gives one empty
    // text.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar quote = value[i];
        if (quote != u'\'' && quote != u'"')
            continue;
        QString text;
        // Only the same kind of quote ends the text, which keeps the apostrophe in "a'b".
        for (++i; i < value.size() && value[i] != quote; ++i) {
            if (value[i] == u'\\' && i + 1 < value.size()) {
                const QChar next = value[++i];
                text += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
            } else {
                text += value[i];
            }
        }
        texts.append(text);
    }
    return texts;
}

QList<Setting> settings(const QByteArray& output)
{
    QList<Setting> result;
    for (const QByteArray& bytes : output.split('\n')) {
        const QString line = QString::fromUtf8(bytes);
        // Only the first two spaces separate fields, since the value may hold spaces itself.
        // "org.gnome.shell.keybindings toggle-overview ['<Super>s']" gives the schema, the key and
        // the single text "<Super>s". Lines with fewer than two spaces, such as the empty one
        // after the last newline, are skipped.
        const qsizetype keyStart = line.indexOf(u' ');
        const qsizetype valueStart = keyStart < 0 ? -1 : line.indexOf(u' ', keyStart + 1);
        if (valueStart < 0)
            continue;
        result.append({line.left(keyStart), line.mid(keyStart + 1, valueStart - keyStart - 1),
                       quotedTexts(QStringView(line).mid(valueStart + 1))});
    }
    return result;
}

// "switch-to-workspace-1" as GNOME's keyboard settings would say it.
QString readableKey(const QString& key)
{
    QString name = key;
    name.replace(u'-', u' ');
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

// KConfig's escapes in one list item: \\ \t \n \s \, and \;.
QString unescapeKConfig(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        out += next == u't' ? QChar(u'\t') : next == u'n' ? QChar(u'\n') : next == u's' ? QChar(u' ')
             : next == u'r' ? QChar(u'\r') : next;
    }
    return out;
}

// A KConfig list value split at the commas that are not escaped.
QStringList kconfigList(QStringView value)
{
    QStringList items;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\') {
            // Steps over the escaped character, so "a\,b,c" splits into "a,b" and "c". Unescaping
            // has to wait until an item is cut out, because afterwards an escaped comma would look
            // like a separator.
            ++i;
        } else if (value[i] == u',') {
            items.append(unescapeKConfig(value.mid(start, i - start)));
            start = i + 1;
        }
    }
    // The rest after the last comma is added even when empty, so the list has at least one item;
    // kdeBindings() relies on this when it takes the front.
    items.append(unescapeKConfig(value.mid(start)));
    return items;
}

// The last bracketed part of a group line: "[services][org.kde.konsole.desktop]".
QString kconfigGroup(QStringView line)
{
    const qsizetype open = line.lastIndexOf(u'[');
    const qsizetype close = line.lastIndexOf(u']');
    return close > open ? line.mid(open + 1, close - open - 1).toString() : QString();
}

std::optional<QByteArray> runGsettings(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("gsettings"), arguments);
    // This is also false when gsettings could not be started at all. After a timeout the second
    // wait gives the killed process time to end before the QProcess is destroyed.
    if (!process.waitForFinished(gsettingsTimeoutMs)) {
        process.kill();
        process.waitForFinished(gsettingsTimeoutMs);
        return std::nullopt;
    }
    // A failed run, for instance for a schema that is not installed, counts as no answer, so that
    // its output is never read as bindings.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

} // namespace

// An empty runner turns the GNOME lookup off and an empty file name the KDE one; the reserved
// combinations are checked either way.
DesktopShortcuts::DesktopShortcuts(Runner gsettings, QString kdeFile, const KeyLayout* layout)
    : m_gsettings(std::move(gsettings)), m_kdeFile(std::move(kdeFile)), m_layout(layout)
{
}

DesktopShortcuts DesktopShortcuts::forThisSession()
{
    // The variable is a list: "ubuntu:GNOME" names two desktops, and one matching entry is enough.
    // Entries are compared whole, ignoring case.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    const auto runs = [&desktops](const char* name) {
        return desktops.contains(QLatin1String(name), Qt::CaseInsensitive);
    };
    Runner gsettings;
    if (runs("GNOME"))
        gsettings = runGsettings;
    QString kdeFile;
    if (runs("KDE"))
        kdeFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/kglobalshortcutsrc");
    return DesktopShortcuts(std::move(gsettings), std::move(kdeFile), KeyLayout::current());
}

// Gives the name of the first binding with exactly these keys and modifiers, or none when the
// combination is free. GNOME's bindings come before KDE's, and the reserved ones last, so a name
// from the desktop's own lists wins over the fixed one.
std::optional<QString> DesktopShortcuts::systemUse(const Shortcut& shortcut) const
{
    // The desktops' lists are compared as Qt keys. A key code without a Qt key skips them and can
    // still match a reserved row, which compares raw codes.
    if (const auto key = ShortcutText::qtKey(shortcut.keyCode, m_layout)) {
        const QKeyCombination keys(Keys::modifiers(shortcut.modifiers), *key);
        // Read afresh on every call, so a binding changed in the desktop's settings counts at
        // once. The price is that the caller waits for each gsettings run in turn.
        QList<Binding> bindings = gnome();
        if (!m_kdeFile.isEmpty()) {
            QFile file(m_kdeFile);
            if (file.open(QIODevice::ReadOnly))
                bindings += kdeBindings(file.readAll());
        }
        for (const Binding& binding : bindings)
            if (binding.keys == keys)
                return binding.name;
    }
    for (const Reserved& row : reserved)
        if (row.keyCode == shortcut.keyCode && row.modifiers == shortcut.modifiers)
            return QString::fromUtf8(row.name);
    return std::nullopt;
}

QList<DesktopShortcuts::Binding> DesktopShortcuts::gnome() const
{
    QList<Binding> bindings;
    if (!m_gsettings)
        return bindings;
    for (const char* schema : gnomeSchemas) {
        const auto output = m_gsettings({QStringLiteral("list-recursively"), QString::fromLatin1(schema)});
        // One schema without an answer does not stop the others from being read.
        if (!output)
            continue;
        bindings += gnomeBindings(*output);
        for (const Setting& setting : settings(*output)) {
            if (setting.key != QLatin1String("custom-keybindings"))
                continue;
            for (const QString& path : setting.texts) {
                // A settings path has to begin and end with a slash; other texts are not worth a
                // run of gsettings.
                if (!path.startsWith(u'/') || !path.endsWith(u'/'))
                    continue;
                const QString relocated = QString::fromLatin1(customSchema) + u':' + path;
                if (const auto custom = m_gsettings({QStringLiteral("list-recursively"), relocated}))
                    bindings += gnomeBindings(*custom);
            }
        }
    }
    return bindings;
}

QList<DesktopShortcuts::Binding> DesktopShortcuts::gnomeBindings(const QByteArray& output)
{
    QList<Binding> bindings;
    const QList<Setting> lines = settings(output);
    // A custom binding names itself.
    QString customName;
    // The name is looked up in a pass of its own because its line may come after the binding's.
    // One name serves the whole output, so each call must cover a single custom binding, as
    // gnome() ensures with one run per path.
    for (const Setting& line : lines)
        if (line.schema == QLatin1String(customSchema) && line.key == QLatin1String("name") && !line.texts.isEmpty())
            customName = line.texts.front();
    for (const Setting& line : lines) {
        const bool custom = line.schema == QLatin1String(customSchema);
        // The other keys of a custom binding, its name among them, hold free text that could pass
        // for a key: a binding named "x" must not claim the X key.
        if (custom && line.key != QLatin1String("binding"))
            continue;
        // A key may list several accelerators, and each becomes a binding under the same name.
        // Texts that are not accelerators are dropped.
        for (const QString& text : line.texts)
            if (const auto keys = gnomeAccelerator(text))
                bindings.append({*keys, custom ? customName : readableKey(line.key)});
    }
    return bindings;
}

std::optional<QKeyCombination> DesktopShortcuts::gnomeAccelerator(QStringView text)
{
    Qt::KeyboardModifiers modifiers;
    // Takes one "<...>" off the front per round: "<Super><Shift>Tab" collects Meta, then Shift,
    // and leaves "Tab" as the key's name. An unclosed bracket rejects the whole text.
    while (text.startsWith(u'<')) {
        const qsizetype close = text.indexOf(u'>');
        if (close < 0)
            return std::nullopt;
        const QStringView name = text.mid(1, close - 1);
        const auto is = [name](const char* word) { return name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
        if (is("Primary") || is("Control") || is("Ctrl") || is("Ctl"))
            modifiers |= Qt::ControlModifier;
        else if (is("Shift") || is("Shft"))
            modifiers |= Qt::ShiftModifier;
        else if (is("Alt") || is("Mod1"))
            modifiers |= Qt::AltModifier;
        else if (is("Super") || is("Mod4"))
            modifiers |= Qt::MetaModifier;
        else
            return std::nullopt;   // Hyper, Meta and the like: not a combination we can record
        text = text.mid(close + 1);
    }
    // Modifiers alone, or an empty text, which GNOME uses for a disabled binding, have no key to
    // compare.
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray name = text.toUtf8();
    // The exact spelling goes first because case can tell keysyms apart, as with "a" and "A". Only
    // an unknown name is tried again without case, which lets "tab" find Tab.
    xkb_keysym_t keysym = xkb_keysym_from_name(name.constData(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol)
        keysym = xkb_keysym_from_name(name.constData(), XKB_KEYSYM_CASE_INSENSITIVE);
    const auto key = ShortcutText::qtKeyOfKeysym(keysym);
    if (!key)
        return std::nullopt;
    return QKeyCombination(modifiers, *key);
}

QList<DesktopShortcuts::Binding> DesktopShortcuts::kdeBindings(const QByteArray& file)
{
    // Entries remember their group because its friendly name may stand further down in the file;
    // names are settled only after all lines are read.
    struct Entry {
        QString group;
        QKeyCombination keys;
        QString name;
    };
    QList<Entry> entries;
    QHash<QString, QString> friendlyNames;
    QString group;
    for (const QByteArray& bytes : file.split('\n')) {
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            group = kconfigGroup(line);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QStringView value = QStringView(line).mid(equals + 1).trimmed();
        // This line names the group itself and holds no shortcut, so it must not reach the list
        // parsing below.
        if (key == QLatin1String("_k_friendly_name")) {
            friendlyNames.insert(group, unescapeKConfig(value));
            continue;
        }
        // Active shortcuts (tab between them), the default, the action's name.
        const QStringList fields = kconfigList(value);
        // With fewer than three fields, or an empty third one, the entry goes by its key instead.
        const QString name = fields.size() >= 3 ? fields[2] : QString();
        // Only the first field counts, so a default that the user has replaced is not reported as
        // taken. kconfigList() has already turned the file's "\t" into a real tab:
        // "Alt+Tab\tMeta+Tab,Alt+Tab,Switch" yields two entries, both named "Switch".
        for (const QString& text : fields.front().split(u'\t', Qt::SkipEmptyParts)) {
            if (text == QLatin1String("none"))
                continue;
            const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
            // A sequence of several key presses cannot equal a single combination and is left out,
            // as is text that Qt cannot read as a key.
            if (sequence.count() == 1 && sequence[0].key() != Qt::Key_unknown)
                entries.append({group, sequence[0], name.isEmpty() ? key : name});
        }
    }
    QList<Binding> bindings;
    for (const Entry& entry : entries) {
        // Entries without a name of their own ("_launch") take their group's.
        QString name = entry.name;
        // For "_launch=Ctrl+Alt+T" in the group "org.kde.konsole.desktop" the name starts as
        // "_launch". Without a friendly name the group stands in, and dropping the 8 characters of
        // ".desktop" leaves "org.kde.konsole".
        if (name.startsWith(u'_')) {
            name = friendlyNames.value(entry.group, entry.group);
            if (name.endsWith(QLatin1String(".desktop")))
                name.chop(8);
        }
        bindings.append({entry.keys, name});
    }
    return bindings;
}
