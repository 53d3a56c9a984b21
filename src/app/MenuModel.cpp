// SPDX-License-Identifier: MIT
#include "app/MenuModel.h"

#include "model/Keys.h"

namespace MenuModel {

namespace {

// The result is visible, enabled and without a tick; describe() adjusts those fields afterwards
// where the inputs call for it.
Item item(Command command, const QString& title, const QString& keys = {})
{
    Item i;
    i.command = command;
    i.title = title;
    i.keys = keys;
    return i;
}

// The command is left at its default, Divider, which is how the menu and the line form recognise a
// separator.
Item divider(bool visible = true)
{
    Item i;
    i.visible = visible;
    return i;
}

// `checked` gets a value even when `on` is false: an unticked toggle, as opposed to an item that
// has no tick at all.
Item toggle(Command command, const QString& title, bool on)
{
    Item i = item(command, title);
    i.checked = on;
    return i;
}

} // namespace

// Depends on nothing but `in`, so equal inputs give equal menus. The number and order of the items
// must stay the same for all inputs, because the menu on screen pairs items with actions by
// position; use `visible` to take one away.
QList<Menu> describe(const Inputs& in)
{
    using C = Command;
    Menu app{QStringLiteral("reckonette"), {}};
    // Quit Completely has to stay last, as its visibility is set through last() below.
    app.items = {item(C::Settings, QStringLiteral("Settings…"), QStringLiteral("⌘,")),
                 divider(),
                 item(C::Quit, QStringLiteral("Quit"), QStringLiteral("⌘Q")),
                 item(C::QuitCompletely, QStringLiteral("Quit Completely"), QStringLiteral("⌥⌘Q"))};
    // Only where a plain quit puts the application away rather than ending it.
    app.items.last().visible = in.shortcutSet && in.stayInBackground;

    Menu file{QStringLiteral("File"), {}};
    // The finder's titles change only while it is open.
    const bool inArchive = in.finding && in.findingArchive;
    // Find Sheet and Archive Sheet change their titles but keep command and key. With
    // findingArchive set while the finder is closed, inArchive is false and the title remains
    // "Archive Sheet". The divider above Open Line in Browser hides along with it, so that two
    // dividers never meet.
    file.items = {
        item(C::NewSheet, QStringLiteral("New Sheet"), QStringLiteral("⌘N")),
        item(C::FindSheet, in.finding ? QStringLiteral("Back to the Sheet") : QStringLiteral("Find Sheet…"),
             QStringLiteral("⌘F")),
        divider(),
        item(C::CopyAnswer, QStringLiteral("Copy Answer"), QStringLiteral("⌘↩")),
        item(C::CopyTotal, QStringLiteral("Copy Total"), QStringLiteral("⇧⌘C")),
        item(C::CopyAll, QStringLiteral("Copy Sheet with Answers"), QStringLiteral("⌥⌘C")),
        divider(in.openInBrowser),
        item(C::OpenInBrowser, QStringLiteral("Open Line in Browser"), QStringLiteral("⌘O")),
        divider(),
        item(C::ClearSheet, QStringLiteral("Clear Sheet"), QStringLiteral("⇧⌘⌫")),
        divider(),
        item(C::ArchiveSheet, inArchive ? QStringLiteral("Bring Back Sheet") : QStringLiteral("Archive Sheet"),
             QStringLiteral("⌘E")),
        item(C::ExportSheet, QStringLiteral("Export Sheet…"), QStringLiteral("⇧⌘E")),
        item(C::ExportAll, QStringLiteral("Export All Sheets…")),
        item(C::DeleteSheet, QStringLiteral("Delete Sheet…")),
        divider(),
        item(C::Close, QStringLiteral("Close"), QStringLiteral("⌘W")),
    };
    // Items are found by command rather than by index, so adding or moving one in the list above
    // needs no change here.
    for (Item& i : file.items) {
        if (i.command == C::CopyTotal)
            i.enabled = in.hasTotal;
        if (i.command == C::OpenInBrowser)
            i.visible = in.openInBrowser;
        // These three act on a single target sheet; Export All does not need one and stays
        // enabled.
        if (i.command == C::ArchiveSheet || i.command == C::ExportSheet || i.command == C::DeleteSheet)
            i.enabled = in.hasTarget;
    }

    // No desktop adds Undo and Redo here, so the menu carries them itself.
    Menu edit{QStringLiteral("Edit"), {}};
    edit.items = {item(C::Undo, QStringLiteral("Undo"), QStringLiteral("⌘Z")),
                  item(C::Redo, QStringLiteral("Redo"), QStringLiteral("⇧⌘Z")),
                  divider(),
                  item(C::Cut, QStringLiteral("Cut"), QStringLiteral("⌘X")),
                  item(C::Copy, QStringLiteral("Copy"), QStringLiteral("⌘C")),
                  item(C::Paste, QStringLiteral("Paste"), QStringLiteral("⌘V")),
                  item(C::SelectAll, QStringLiteral("Select All"), QStringLiteral("⌘A")),
                  divider(),
                  item(C::ToggleComment, QStringLiteral("Comment Line"), QStringLiteral("⌘/"))};
    // Paste, Select All and Comment Line are not tied to an input and stay enabled; in a widget
    // without such a slot they do nothing.
    for (Item& i : edit.items) {
        if (i.command == C::Undo)
            i.enabled = in.canUndo;
        if (i.command == C::Redo)
            i.enabled = in.canRedo;
        if (i.command == C::Cut)
            i.enabled = in.canCut;
        if (i.command == C::Copy)
            i.enabled = in.canCopy;
    }

    Menu view{QStringLiteral("View"), {}};
    // Has neither key nor tick of its own; its options carry the ticks.
    Item lineNumbers = item(C::LineNumbers, QStringLiteral("Line Numbers"));
    using L = Preferences::LineNumbers;
    // Each option compares the setting with its own value: for Hover the ticks come out as off,
    // on, off.
    lineNumbers.options = {toggle(C::LineNumbersOff, QStringLiteral("Off"), in.lineNumbers == L::Off),
                           toggle(C::LineNumbersHover, QStringLiteral("On Hover"), in.lineNumbers == L::Hover),
                           toggle(C::LineNumbersAlways, QStringLiteral("Always"), in.lineNumbers == L::Always)};
    Item bigger = item(C::BiggerText, QStringLiteral("Bigger Text"), QStringLiteral("⌘+"));
    // "+" sits on the "=" key: both sizes up.
    bigger.alsoKeys = QStringLiteral("⌘=");
    // lineNumbers and bigger are copied into the list, so they must be complete before this point.
    // Hide Answers shows its state by changing its title, where the toggles below use a tick.
    view.items = {
        item(C::HideAnswers, in.answersHidden ? QStringLiteral("Show Answers") : QStringLiteral("Hide Answers"),
             QStringLiteral("⌘B")),
        item(C::SwitchLightDark, QStringLiteral("Switch Light and Dark"), QStringLiteral("⇧⌘L")),
        toggle(C::ThemeSwitchShown, QStringLiteral("Theme Switch in Title Bar"), in.themeSwitch),
        toggle(C::KeepOnTop, QStringLiteral("Keep on Top"), in.onTop),
        toggle(C::BlockSubtotals, QStringLiteral("Show Block Subtotals"), in.autoSubtotals),
        lineNumbers,
        divider(),
        bigger,
        item(C::SmallerText, QStringLiteral("Smaller Text"), QStringLiteral("⌘-")),
        item(C::ActualSize, QStringLiteral("Actual Size"), QStringLiteral("⌘0")),
    };

    Menu help{QStringLiteral("Help"), {item(C::WebSite, QStringLiteral("reckonette on the Web"))}};
    // The menus appear on screen in this order.
    return {app, file, edit, view, help};
}

namespace {

// Appends a line for each visible item, then calls itself for the item's options with a longer
// path.
void addLines(QStringList& out, const QString& path, const QList<Item>& items)
{
    for (const Item& i : items) {
        // A hidden item takes its options with it, as they are only reached further down.
        if (!i.visible)
            continue;
        if (i.command == Command::Divider) {
            out.append(path + QStringLiteral(": —"));
            continue;
        }
        // The parts follow in a fixed order: title, key, tick, "(off)". Copy Total without a total
        // gives "File: Copy Total Ctrl+Shift+C (off)".
        QString line = path + QStringLiteral(": ") + i.title;
        if (!i.keys.isEmpty())
            line += u' ' + Keys::fromGlyphs(i.keys);
        // The first test asks whether there is a tick at all, the second whether it is set: false
        // still writes " [ ]", while no value writes nothing.
        if (i.checked)
            line += *i.checked ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
        if (!i.enabled)
            line += QStringLiteral(" (off)");
        out.append(line);
        // With line numbers off, "View: Line Numbers" is followed by "View/Line Numbers: Off [x]".
        if (!i.options.isEmpty())
            addLines(out, path + QStringLiteral("/") + i.title, i.options);
    }
}

} // namespace

QStringList lines(const QList<Menu>& menus)
{
    QStringList out;
    // A menu without a visible item leaves no line, not even its title.
    for (const Menu& m : menus)
        addLines(out, m.title, m.items);
    return out;
}

} // namespace MenuModel
