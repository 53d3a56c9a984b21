// SPDX-License-Identifier: MIT
#include "settings/ShortcutRecorder.h"
#include "settings/X11Hotkey.h"

#include "UsLayout.h"
#include "editor/Look.h"
#include "model/Appearance.h"
#include "model/Defaults.h"
#include "model/Keys.h"
#include "model/Preferences.h"
#include "support/AlertSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The stored modifier bits have names of their own: command is the Ctrl key and option is Alt.
constexpr std::uint64_t command = Keys::command, option = Keys::option;
// Shortcuts hold stored key codes, not X keycodes: Space is 49 here but 65 from the X server, and
// T is 17 here but 28 there. press() takes the X ones.
constexpr Shortcut ctrlAltSpace{49, command | option};
constexpr Shortcut ctrlAltT{17, command | option};

// Puts a recorder in an active window next to a rival Ctrl+Q action, and counts beeps and
// triggered quits. The lookups are replaced, so the layout is a fixed one and the only combination
// the desktop claims is Ctrl+Alt+T. No result depends on the machine's own shortcuts.
class ShortcutRecorderTest : public ::testing::Test {
protected:
    ShortcutRecorderTest()
        : m_defaults(m_dir.filePath(QStringLiteral("defaults.ini"))), m_prefs(m_dir.path(), m_defaults)
    {
        auto* layout = new QHBoxLayout(&m_window);
        // Created without a parent; adding it to the window's layout makes m_window its parent,
        // which deletes it.
        m_recorder = new ShortcutRecorder(m_prefs);
        layout->addWidget(m_recorder);
        layout->addStretch();
        ClashLookups lookups;
        // The lookups keep a plain pointer, so the layout has to outlive the recorder. It does,
        // since m_us is declared before m_window and destroyed after it.
        lookups.layout = &m_us;
        lookups.desktop = [](const Shortcut& shortcut) -> std::optional<QString> {
            if (shortcut == ctrlAltT)
                return QStringLiteral("Launch terminal");
            return std::nullopt;
        };
        m_recorder->setLookups(lookups);
        m_recorder->setBeep([this] { ++m_beeps; });
        auto* quit = new QAction(&m_window);
        // A window shortcut fires only while its window is active, which is why the constructor
        // waits for that at the end.
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        QObject::connect(quit, &QAction::triggered, [this] { ++m_quits; });
        m_window.addAction(quit);
        m_window.resize(420, 60);
        m_window.show();
        m_window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window, TestSupport::hangMs));
    }
    // The forced scheme belongs to the whole process and would otherwise carry over into the next
    // test.
    ~ShortcutRecorderTest() override { Appearance::shared().setForced(std::nullopt); }

    // A key as the X server sends it: its keycode and the modifiers held.
    void press(std::uint32_t xKeycode, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // The keycode travels as the event's native scan code, which QTest::keyClick() does not
        // supply. The event goes to the window, not to the recorder, so recording has to pick up
        // keys meant for other widgets.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, xKeycode, 0, 0);
        QApplication::sendEvent(&m_window, &event);
    }
    void click(const QRect& rect)
    {
        QTest::mouseClick(m_recorder, Qt::LeftButton, {}, rect.center());
    }
    // Call it only while a warning is open. Returns null when no button has exactly this text.
    QPushButton* warningButton(const QString& text) const
    {
        for (QAbstractButton* button : m_recorder->warning()->buttons())
            if (button->text() == text)
                return qobject_cast<QPushButton*>(button);
        return nullptr;
    }
    // Samples the drawn recorder three pixels in from the button's left edge at half height, away
    // from the centre.
    QColor fillAt(const QRect& button) const
    {
        return m_recorder->grab().toImage().pixelColor(button.left() + 3, button.center().y());
    }

    // Members are destroyed in reverse order, so the window and the recorder in it go before the
    // preferences and the layout they use.
    QTemporaryDir m_dir;
    Defaults m_defaults;
    Preferences m_prefs;
    FakeLayout m_us;
    QWidget m_window;
    ShortcutRecorder* m_recorder = nullptr;
    int m_beeps = 0;
    int m_quits = 0;
};

} // namespace

// The remove button is an empty rectangle whenever it isn't offered: with no shortcut stored, and
// during recording even though one is.
TEST_F(ShortcutRecorderTest, LabelsAndTheRemoveButton)
{
    EXPECT_EQ(m_recorder->label(), QStringLiteral("Record Shortcut"));
    EXPECT_TRUE(m_recorder->removeButton().isEmpty());
    EXPECT_GE(m_recorder->recordButton().width(), 130 + 20);

    m_prefs.setHotkey(ctrlAltSpace);
    EXPECT_EQ(m_recorder->label(), QStringLiteral("Ctrl+Alt+Space"));
    EXPECT_FALSE(m_recorder->removeButton().isEmpty());
    // QRect::right() is the last pixel inside, hence the extra 1: with right at 149 and the next
    // left at 156 the gap is 6.
    EXPECT_EQ(m_recorder->removeButton().left() - m_recorder->recordButton().right() - 1, 6);

    m_recorder->start();
    EXPECT_TRUE(KeyRecording::isRecording());
    EXPECT_EQ(m_recorder->label(), QStringLiteral("Press a shortcut…"));
    EXPECT_TRUE(m_recorder->removeButton().isEmpty());
    m_recorder->stop();
    EXPECT_FALSE(KeyRecording::isRecording());
}

TEST_F(ShortcutRecorderTest, KeysReachNothingElseWhileRecording)
{
    QTest::keyClick(&m_window, Qt::Key_Q, Qt::ControlModifier);
    // Shows that the action does fire outside recording, so that its silence below means
    // something.
    EXPECT_EQ(m_quits, 1);

    m_recorder->start();
    // The menu's Ctrl+Q stays quiet; the key has no stored code here, so it beeps.
    QTest::keyClick(&m_window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(m_quits, 1);
    EXPECT_EQ(m_beeps, 1);
    EXPECT_TRUE(m_recorder->isRecording());

    press(37, Qt::Key_Control, Qt::ControlModifier);   // a modifier alone begins a combination
    press(38, Qt::Key_A);                               // a letter alone is no shortcut
    EXPECT_EQ(m_beeps, 2);
    EXPECT_TRUE(m_recorder->isRecording());

    // X keycode 45 is stored as 40. Ctrl and Alt become command and option, and the keypad flag is
    // dropped.
    press(45, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
    EXPECT_FALSE(m_recorder->isRecording());
    EXPECT_FALSE(KeyRecording::isRecording());
    EXPECT_EQ(m_prefs.hotkey(), (Shortcut{40, command | option}));
    // A second Preferences on the same folder reads what the first one saved.
    EXPECT_EQ(Preferences(m_dir.path(), m_defaults).hotkey(), (Shortcut{40, command | option}));   // saved
}

// Escape ends recording and keeps the stored shortcut; Backspace, pressed without modifiers, ends
// it and removes the shortcut. Pressing the stored combination again counts as no change and
// brings up no warning.
TEST_F(ShortcutRecorderTest, BackspaceClearsAndEscapeLeavesAlone)
{
    m_prefs.setHotkey(ctrlAltSpace);
    m_recorder->start();
    press(9, Qt::Key_Escape);
    EXPECT_FALSE(m_recorder->isRecording());
    EXPECT_EQ(m_prefs.hotkey(), ctrlAltSpace);

    m_recorder->start();
    press(65, Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier);   // the stored one again
    EXPECT_FALSE(m_recorder->isRecording());
    EXPECT_EQ(m_recorder->warning(), nullptr);
    EXPECT_EQ(m_prefs.hotkey(), ctrlAltSpace);

    m_recorder->start();
    press(22, Qt::Key_Backspace);
    EXPECT_FALSE(m_recorder->isRecording());
    EXPECT_EQ(m_prefs.hotkey(), std::nullopt);
}

// A combination the desktop holds ends recording but is stored only after "Use Anyway".
TEST_F(ShortcutRecorderTest, AWarningAsksBeforeTakingAHeldCombination)
{
    m_prefs.setHotkey(ctrlAltSpace);
    // Declining comes first because it leaves Ctrl+Alt+Space stored. After accepting, Ctrl+Alt+T
    // would be the stored shortcut, and pressing it again would raise no warning.
    for (const bool useAnyway : {false, true}) {
        SCOPED_TRACE(useAnyway);
        m_recorder->start();
        press(28, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_FALSE(m_recorder->isRecording());
        QMessageBox* box = m_recorder->warning();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([box] { return box->isVisible(); }, TestSupport::hangMs));
        // A dialog of the settings window, its explanation at a reading width.
        EXPECT_EQ(box->parentWidget(), &m_window);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
        // The object name that QMessageBox itself gives the label of its informative text.
        const auto* explanation = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(explanation, nullptr);
        EXPECT_EQ(AlertTest::lines(*explanation), 2);
        EXPECT_EQ(box->text(), QStringLiteral("Your desktop already uses Ctrl+Alt+T"));
        EXPECT_EQ(box->informativeText(),
                  QStringLiteral("It's the shortcut for “Launch terminal” in your desktop's keyboard settings. "
                                 "Using it here may stop that from working."));
        EXPECT_EQ(m_prefs.hotkey(), ctrlAltSpace);
        QPushButton* button = warningButton(useAnyway ? QStringLiteral("Use Anyway") : QStringLiteral("Choose Another"));
        ASSERT_NE(button, nullptr);
        button->click();
        // The warning may go away only after the click has returned, so wait for it before reading
        // the result.
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_recorder->warning() == nullptr; }, TestSupport::hangMs));
        EXPECT_EQ(m_prefs.hotkey(), useAnyway ? ctrlAltT : ctrlAltSpace);
        EXPECT_FALSE(m_recorder->isRecording());
    }
}

// The record button works as a switch: a second click stops without storing anything.
TEST_F(ShortcutRecorderTest, ButtonsRecordStopAndRemove)
{
    click(m_recorder->recordButton());
    EXPECT_TRUE(m_recorder->isRecording());
    click(m_recorder->recordButton());
    EXPECT_FALSE(m_recorder->isRecording());

    m_prefs.setHotkey(ctrlAltSpace);
    click(m_recorder->removeButton());
    EXPECT_EQ(m_prefs.hotkey(), std::nullopt);
    EXPECT_TRUE(m_recorder->removeButton().isEmpty());
}

// Recording holds a process-wide flag that keeps keys from everything else, so it has to be let go
// both when the recorder is hidden and when it is destroyed.
TEST_F(ShortcutRecorderTest, LeavingTheScreenStopsRecording)
{
    m_recorder->start();
    m_window.hide();
    EXPECT_FALSE(m_recorder->isRecording());
    EXPECT_FALSE(KeyRecording::isRecording());

    // The window is hidden already, so here it is the deletion and no hide event that ends the
    // recording.
    auto* other = new ShortcutRecorder(m_prefs, &m_window);
    other->start();
    EXPECT_TRUE(KeyRecording::isRecording());
    delete other;
    EXPECT_FALSE(KeyRecording::isRecording());
}

TEST_F(ShortcutRecorderTest, DrawnInTheThemesColours)
{
    for (const auto scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        Appearance::shared().setForced(scheme);
        // The drawing takes its colours from the shared preferences, so the expected theme is read
        // there and not from m_prefs.
        const Theme theme = Preferences::shared().theme(scheme == Appearance::Scheme::Dark);
        EXPECT_EQ(Look::band(), Theme::fromHex(theme.band));
        const QRect record = m_recorder->recordButton();
        EXPECT_EQ(fillAt(record), Theme::fromHex(theme.band));
        // Held down, the button fills with the rule colour until released.
        QTest::mousePress(m_recorder, Qt::LeftButton, {}, record.center());
        EXPECT_EQ(fillAt(record), Theme::fromHex(theme.rule));
        // Lets go 200 pixels to the right of the button, outside it.
        QTest::mouseRelease(m_recorder, Qt::LeftButton, {}, QPoint(record.right() + 200, record.center().y()));
        EXPECT_EQ(fillAt(record), Theme::fromHex(theme.band));
        EXPECT_FALSE(m_recorder->isRecording());   // released elsewhere: no click
    }
}

// Without a connection to an X server a real combination can't be registered, but clearing with
// nullopt succeeds, since there is nothing to take.
TEST(X11HotkeyOffscreen, WithoutAnXServerNothingIsTaken)
{
    X11Hotkey hotkey;
    EXPECT_FALSE(hotkey.available());
    EXPECT_FALSE(hotkey.registerShortcut(ctrlAltSpace));
    EXPECT_TRUE(hotkey.registerShortcut(std::nullopt));
    EXPECT_FALSE(hotkey.heldElsewhere(ctrlAltSpace));
    EXPECT_EQ(ShortcutRecorder::unavailableNote(), QStringLiteral("Global shortcuts need an X11 session here."));
}
