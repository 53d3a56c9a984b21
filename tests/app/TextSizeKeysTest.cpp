// SPDX-License-Identifier: MIT
#include "app/TextSizeKeys.h"
#include "model/Defaults.h"
#include "model/Keys.h"
#include "model/Preferences.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

// Sends real key clicks to a focused line edit in a window whose actions claim some of the same
// keys application-wide. Each click is judged by the font size in the preferences, by whether an
// action fired, and by the preferences' version, which moves by one when the click was taken as a
// size key. All clicks work on one Preferences object, so a size left by one step is where the
// next begins.
TEST(TextSizeKeys, TakeTheirKeysBeforeAnyShortcutOrView)
{
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    Preferences preferences(folder.path(), defaults);
    // No method of it is called below: it acts on the key clicks simply by being alive, so it has
    // to exist before the first one.
    TextSizeKeys keys(preferences);

    QWidget window;
    auto* field = new QLineEdit(&window);
    int fired = 0;
    // Ctrl+9 is the control: its action has to fire, which shows that the silence of the other
    // three comes from the size keys and not from shortcuts that never work here.
    for (const QKeySequence& sequence : {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Minus),
                                         QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(Qt::CTRL | Qt::Key_9)}) {
        auto* action = new QAction(&window);
        action->setShortcut(sequence);
        action->setShortcutContext(Qt::ApplicationShortcut);
        QObject::connect(action, &QAction::triggered, [&] { ++fired; });
        window.addAction(action);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestSupport::hangMs));
    field->setFocus();

    struct KeyCase {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool ours;
        double size;
        int fired;
    };
    // The sizes run on from row to row: 13 goes to 14, 15, back to 14, and Ctrl+0 gives 13. Adding
    // or moving a row changes what the later ones must expect.
    const KeyCase cases[] = {
        {Qt::Key_Equal, Qt::ControlModifier, true, 14, 0},
        {Qt::Key_Equal, Qt::ControlModifier, true, 15, 0},
        {Qt::Key_Minus, Qt::ControlModifier, true, 14, 0},
        {Qt::Key_0, Qt::ControlModifier, true, 13, 0},
        {Qt::Key_Equal, Qt::ControlModifier | Qt::AltModifier, false, 13, 0},   // neither ours nor a shortcut
        {Qt::Key_9, Qt::ControlModifier, false, 13, 1},                         // other shortcuts still work
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.modifiers);
        fired = 0;
        const int version = preferences.version();
        QTest::keyClick(field, Qt::Key(c.key), c.modifiers);
        EXPECT_EQ(preferences.fontSize(), c.size);
        EXPECT_EQ(fired, c.fired);
        // Each of ours writes the settings, and no view sees the key.
        EXPECT_EQ(preferences.version(), version + (c.ours ? 1 : 0));
        if (c.ours) {
            EXPECT_TRUE(field->text().isEmpty());
        }
    }

    // At either end the size stays, and the settings are still written.
    const struct {
        int key;
        double from;
        double to;
    } ends[] = {
        {Qt::Key_Equal, Preferences::largestFontSize, Preferences::largestFontSize},
        {Qt::Key_Plus, 31.5, Preferences::largestFontSize},
        {Qt::Key_Minus, Preferences::smallestFontSize, Preferences::smallestFontSize},
        {Qt::Key_Underscore, 9.5, Preferences::smallestFontSize},
        {Qt::Key_0, 20, Preferences::defaultFontSize},
    };
    for (const auto& c : ends) {
        SCOPED_TRACE(testing::Message() << c.key << " from " << c.from);
        preferences.setFontSize(c.from);
        // Read after setFontSize, so that only the key's own write is counted.
        const int version = preferences.version();
        QTest::keyClick(field, Qt::Key(c.key), Qt::ControlModifier);
        EXPECT_EQ(preferences.fontSize(), c.to);
        EXPECT_EQ(preferences.version(), version + 1);
    }
    preferences.setFontSize(Preferences::largestFontSize);

    // The shortcut recorder gets every key while it listens.
    KeyRecording::setRecording(true);
    QTest::keyClick(field, Qt::Key_Minus, Qt::ControlModifier);
    // The flag is not tied to an object of this test, so left on it would carry over into later
    // tests of the same process.
    KeyRecording::setRecording(false);
    EXPECT_EQ(preferences.fontSize(), Preferences::largestFontSize);
}
