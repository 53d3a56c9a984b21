// SPDX-License-Identifier: MIT
// The alert of an import that failed: a dialog of the settings window, also
// when another window is in front once the file panel has closed.
#include "settings/SettingsDialogBoxes.h"

#include "support/AlertSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

TEST(SettingsDialogBoxes, TheAlertIsADialogOfTheSettingsWindow)
{
    QWidget settings;
    auto* page = new QWidget(&settings);
    (new QVBoxLayout(&settings))->addWidget(page);
    settings.resize(420, 620);
    settings.show();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, TestSupport::hangMs));

    AlertTest::Seen seen;
    AlertTest::dismissWhenShown(seen);
    SettingsDialogBoxes boxes;
    boxes.setWindow(page);
    boxes.alert(QStringLiteral("That file is too large to be reckonette settings"),
                QStringLiteral("reckonette Settings brought over from the old laptop.json"));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.parent, &settings);
    EXPECT_EQ(seen.modality, Qt::WindowModal);
    EXPECT_TRUE(seen.flags & Qt::FramelessWindowHint);
    EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(seen.messageLines, 1);
    EXPECT_EQ(seen.explanationLines, 1);
}
