// SPDX-License-Identifier: MIT
// The caption and its window, and the stage's watch on pop-up menus,
// offscreen.
#include "demo/Caption.h"
#include "demo/Stage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// A caption window as the stage makes it, shown, with no fade unless a
// test sets one.
struct Shown {
    // Declared before the view, which is built from it: members are constructed in this order and
    // destroyed in reverse, so the caption outlasts the view.
    Caption caption;
    CaptionView view{caption, false};

    Shown()
    {
        view.resize(620, 40);
        view.setFadeDuration(0ms);
        view.setPresented(true);
    }
    // Waits out the fade the new words may start, so that shown() and capsule() are read when the
    // view has settled. A test that wants to see the fade itself calls caption.say directly.
    void say(std::optional<QString> keys, std::optional<QString> text)
    {
        caption.say(std::move(keys), std::move(text));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view.fading(); }, TestSupport::hangMs));
    }
};

} // namespace

TEST(Caption, KeysAreWrittenTheDesktopsWay)
{
    Caption caption;
    // The symbols come in as Shift, Command and are written Ctrl before Shift, so the order
    // changes as well as the names.
    caption.say(QStringLiteral("\u21e7\u2318C"), QStringLiteral("Copy the total"));
    EXPECT_EQ(caption.keys(), QStringLiteral("Ctrl+Shift+C"));
    EXPECT_EQ(caption.text(), QStringLiteral("Copy the total"));
    caption.say(std::nullopt, std::nullopt);
    EXPECT_EQ(caption.keys(), std::nullopt);
    EXPECT_EQ(caption.text(), std::nullopt);
}

TEST(Caption, TheSameWordsAgainMoveNothing)
{
    Shown s;
    s.say(QStringLiteral("\u2318C"), QStringLiteral("Copy the line's answer"));
    // Ten minutes cannot run out during the test, so from here fading() tells whether a fade was
    // started at all.
    s.view.setFadeDuration(10min);
    s.caption.say(QStringLiteral("\u2318C"), QStringLiteral("Copy the line's answer"));
    EXPECT_FALSE(s.view.fading());
    s.caption.say(QStringLiteral("\u2318C"), QStringLiteral("Copy the total"));
    EXPECT_TRUE(s.view.fading());
    // The new words are already the shown ones while the fade to them still runs.
    EXPECT_EQ(s.view.shown().text, QStringLiteral("Copy the total"));
}

TEST(Caption, OneCapsuleCentredAndShapedToIt)
{
    Shown s;
    EXPECT_FALSE(s.view.isVisible());
    s.say(QStringLiteral("\u2318B"), std::nullopt);
    ASSERT_TRUE(s.view.isVisible());
    // The capsule for the keys alone is the measure for the next one: text may widen it but must
    // leave its height as it was.
    const QRect chipOnly = s.view.capsule(s.view.shown());
    s.say(QStringLiteral("\u2318B"), QStringLiteral("Put the answers away"));
    const QRect both = s.view.capsule(s.view.shown());
    EXPECT_GT(both.width(), chipOnly.width());
    EXPECT_EQ(both.height(), chipOnly.height());
    EXPECT_EQ(both.center().x(), s.view.rect().center().x());
    EXPECT_TRUE(s.view.rect().contains(both));
    // What lies beside the capsule stays visible.
    EXPECT_EQ(s.view.mask().boundingRect(), both.adjusted(-1, -1, 1, 1));

    // Two hundred wide letters are far more than 620 pixels hold; the capsule still has to stay
    // inside the window.
    s.say(std::nullopt, QString(200, u'w'));
    EXPECT_TRUE(s.view.rect().contains(s.view.capsule(s.view.shown())));

    s.say(std::nullopt, std::nullopt);
    EXPECT_FALSE(s.view.isVisible());
}

TEST(Stage, TracksThePopUpMenuOnly)
{
    Stage stage(nullptr);
    QMenu menu;
    menu.addAction(QStringLiteral("Copy Answer"));
    QMenu* sub = menu.addMenu(QStringLiteral("More"));
    sub->addAction(QStringLiteral("Export"));
    QMenuBar bar;
    QMenu* barMenu = bar.addMenu(QStringLiteral("Edit"));
    barMenu->addAction(QStringLiteral("Copy"));

    EXPECT_EQ(stage.openMenu(), nullptr);
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, TestSupport::hangMs));
    EXPECT_EQ(stage.openMenu(), &menu);
    // Both open after the context menu, yet neither the submenu nor the menu bar's menu may take
    // its place as the open one, nor clear it when they hide.
    sub->popup(QPoint(200, 100));
    barMenu->popup(QPoint(300, 100));
    EXPECT_EQ(stage.openMenu(), &menu);
    sub->hide();
    barMenu->hide();
    EXPECT_EQ(stage.openMenu(), &menu);
    menu.hide();
    EXPECT_EQ(stage.openMenu(), nullptr);
    // The bar's menu on its own, with no context menu up, does not count either.
    barMenu->popup(QPoint(300, 100));
    EXPECT_EQ(stage.openMenu(), nullptr);
    barMenu->hide();
}
