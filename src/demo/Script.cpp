// SPDX-License-Identifier: MIT
// The show's script: scene by scene, what the caption says, what the show
// does in the application, and how long the viewer gets to see it.
#include "demo/Show.h"

#include "app/SheetOpener.h"
#include "model/Preferences.h"
#include "model/Sheet.h"

#include <QUrl>
#include <QWidget>

namespace {

using namespace Input::Keys;
using Demo::pause;

std::optional<QString> none()
{
    return std::nullopt;
}

} // namespace

Demo::Task Show::run()
{
    co_await setUp();
    co_await pause(0.8);

    say(none(), QStringLiteral("Type a question. The answer is beside it."));
    co_await type(QStringLiteral("Lisbon weekend\n"), 0.05);

    say(none(), QStringLiteral("Name a value with :="));
    co_await type(QStringLiteral("people := 3\n\n"), 0.065);

    say(none(), QStringLiteral("Currencies and conversions, named too"));
    co_await type(QStringLiteral("flights := 3 × 189 EUR\nhotel := 2 × 240 EUR\ndinners := $310 in EUR\n"), 0.065);

    say(none(), QStringLiteral("sum, average, min, max, count, median"));
    co_await type(QStringLiteral("sum\neach := sum / people"), 0.065);
    co_await pause(1.6);

    // From line 7 up to "people := 3", its 3 made a 4, and back.
    say(none(), QStringLiteral("Change a value, everything follows"));
    co_await key(up, 6, 0.12);
    co_await key(lineEnd);
    co_await pause(0.3);
    co_await key(backspace);
    co_await type(QStringLiteral("4"), 0.065);
    co_await pause(1.6);
    co_await key(down, 6, 0.12);
    co_await key(lineEnd);
    co_await pause(0.4);

    say(QStringLiteral("⌘C"), QStringLiteral("Copy the line's answer"));
    co_await key(copy);
    co_await pause(1.4);

    say(QStringLiteral("⇧⌘C"), QStringLiteral("Copy the total"));
    co_await key(copyTotal);
    co_await pause(1.4);

    // The "sum" line's answer; a click copies without moving the caret.
    say(none(), QStringLiteral("Or click any answer"));
    co_await clickAnswer(6);
    co_await pause(1.4);

    // The "dinners" line, two up from the last.
    say(QStringLiteral("⌘/"), QStringLiteral("Comment a line out, and back in"));
    co_await key(up, 2, 0.12);
    co_await pause(0.3);
    co_await key(comment);
    co_await pause(1.6);
    co_await key(comment);
    co_await pause(1.0);

    // The "flights" line, two further up.
    say(QStringLiteral("⌃↩"), QStringLiteral("The line's menu, without the mouse"));
    co_await key(up, 2, 0.12);
    co_await key(lineMenu);
    co_await pause(1.2);
    co_await choose(QStringLiteral("Copy Line with Answer"));
    co_await pause(1.2);

    say(QStringLiteral("⌘N"), QStringLiteral("A new sheet"));
    co_await key(newSheet);
    co_await pause(0.7);

    say(none(), QStringLiteral("Tips, units, time zones, holidays, ages"));
    co_await type(QStringLiteral("31% tip on 197.50\n20 ml in teaspoons\n3pm in Tokyo\nnext holiday in pl\n"
                                 "born in 1984\ndays until christmas\n"),
                  0.065);
    co_await pause(0.6);

    say(none(), QStringLiteral("An answer too long for the column shows its edge"));
    co_await type(QStringLiteral("$1.2 billion in yen"), 0.065);
    co_await pause(1.8);

    say(none(), QStringLiteral("Drag the edge for more room"));
    co_await dragEdge(-70);
    co_await pause(1.2);
    co_await dragEdge(70);
    co_await pause(0.8);

    say(QStringLiteral("⌘B"), QStringLiteral("Put the answers away"));
    co_await key(hideAnswers);
    co_await pause(1.4);
    co_await key(hideAnswers);
    co_await pause(0.8);

    say(QStringLiteral("⌘+  ⌘−"), QStringLiteral("Bigger or smaller text"));
    co_await key(bigger);
    co_await pause(0.5);
    co_await key(bigger);
    co_await pause(1.0);
    co_await key(actualSize);
    co_await pause(0.8);

    say(none(), QStringLiteral("Line numbers, when you want them"));
    Preferences& preferences = Preferences::shared();
    preferences.setLineNumbers(Preferences::LineNumbers::Always);
    co_await pause(2.0);
    preferences.setLineNumbers(Preferences::LineNumbers::Off);
    co_await pause(0.4);

    say(QStringLiteral("⇧⌘L"), QStringLiteral("Light or dark"));
    co_await clickThemeSwitch();
    co_await pause(2.0);

    // The search emptied again; the finder stays open.
    say(QStringLiteral("⌘F"), QStringLiteral("Every sheet: type to find one"));
    co_await key(find);
    co_await pause(1.0);
    co_await type(QStringLiteral("lis"), 0.12);
    co_await pause(1.0);
    co_await key(backspace, 3, 0.1);

    say(QStringLiteral("↑↓"), QStringLiteral("Choose, while still typing"));
    co_await key(down, 2, 0.35);
    co_await pause(0.6);

    say(QStringLiteral("⌃↩"), QStringLiteral("Archive, export, delete"));
    co_await key(lineMenu);
    co_await pause(1.2);
    co_await choose(QStringLiteral("Archive"));
    co_await pause(1.0);

    // The archived sheet chosen in the archive, opened, and so brought back.
    say(QStringLiteral("⇥"), QStringLiteral("The archive, and back with ↩"));
    co_await key(tab);
    co_await pause(1.2);
    co_await key(enter);
    co_await pause(1.4);

    // The sheet comes forward again without taking the keyboard back.
    say(none(), QStringLiteral("Another app comes forward, over the sheet"));
    Companion::signal(QStringLiteral("show"));
    co_await pause(2.2);
    if (QWidget* window = SheetOpener::window())
        window->raise();
    co_await pause(0.4);

    say(QStringLiteral("⌘,"), QStringLiteral("Settings: themes, your own theme, a key to open it"));
    co_await key(settings);
    co_await pause(2.4);

    // Keep-on-top turned on, then the settings window closed.
    say(none(), QStringLiteral("Keep it on top of every other app"));
    co_await reveal(QStringLiteral("on top"));
    co_await pause(0.4);
    co_await click(QStringLiteral("on top"));
    co_await pause(1.4);
    co_await key(escape);
    co_await pause(0.6);

    // The companion comes forward but stays under the sheet, slides, hides.
    say(none(), QStringLiteral("Other apps now go under it"));
    Companion::signal(QStringLiteral("front"));
    co_await pause(0.3);
    Companion::signal(QStringLiteral("slide"));
    co_await pause(3.2);
    Companion::signal(QStringLiteral("hide"));
    co_await pause(0.8);

    // Back to light: the show ends as it began.
    say(QStringLiteral("⇧⌘L"), none());
    co_await key(lightDark);
    co_await pause(1.2);

    // No caption of its own: the last one stays while the caret's hops come
    // back on and the caret goes to the end of its line.
    nextScene();
    preferences.setCursorHops(true);
    co_await key(lineEnd);

    say(none(), QStringLiteral("Leave it be for a while…"));
    co_await pause(14.5);

    say(none(), QUrl(Sheet::buildWebSite()).host());
    co_await pause(2.4);

    say(none(), none());
    co_await pause(0.6);
    nextScene();
}
