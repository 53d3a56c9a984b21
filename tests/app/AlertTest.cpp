// SPDX-License-Identifier: MIT
// The application's alerts: dialogs of the window they speak for, modal to
// it alone, in a frame of their own, their texts on as few lines as a
// reading width allows.
#include "support/AlertSupport.h"

#include "app/Alert.h"
#include "app/SheetDialogBoxes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

using AlertTest::Seen;

TEST(Alert, TheDeleteQuestionIsADialogOfItsWindowSizedToItsText)
{
    QWidget window;
    window.resize(412, 296);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, TestSupport::hangMs));

    const SheetDialogs::Question question{QStringLiteral("Delete “Groceries”?"),
                                          QStringLiteral("The sheet and everything on it go. This can't be undone."),
                                          QStringLiteral("Delete"), QStringLiteral("Cancel")};
    Seen seen;
    AlertTest::dismissWhenShown(seen);
    SheetDialogBoxes boxes;
    EXPECT_FALSE(boxes.confirm(question));

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.parent, &window);
    EXPECT_EQ(seen.transientParent, window.windowHandle());
    EXPECT_EQ(seen.modality, Qt::WindowModal);
    // A dialog (a sheet, as window-modal message boxes are), with no frame
    // from the window manager to offer minimising or maximising it.
    const Qt::WindowType type = Qt::WindowType(int(seen.flags & Qt::WindowType_Mask));
    EXPECT_TRUE(type == Qt::Dialog || type == Qt::Sheet) << int(type);
    EXPECT_FALSE(seen.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(seen.flags & Qt::FramelessWindowHint);
    EXPECT_EQ(seen.message, question.message);
    EXPECT_EQ(seen.explanation, question.informativeText);
    EXPECT_EQ(seen.buttons, QStringList({"Delete", "Cancel"}));
    EXPECT_EQ(seen.messageLines, 1);
    EXPECT_EQ(seen.explanationLines, 1);
    EXPECT_TRUE(seen.outlined);
}

TEST(Alert, ALongExplanationWrapsAtAReadingWidth)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, TestSupport::hangMs));
    const QString explanation = QStringLiteral("With two apps on one shortcut, only one of them opens, and which one "
                                               "isn't up to you. Taking it here may also stop another app's use of it.");
    const std::unique_ptr<QMessageBox> box = Alert::make(QStringLiteral("Short"), explanation, &window);
    box->addButton(QMessageBox::Ok);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get(), TestSupport::hangMs));
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics(label->font());
    const int width = label->contentsRect().width();
    EXPECT_GE(width, metrics.averageCharWidth() * 40);
    EXPECT_LE(width, metrics.averageCharWidth() * (Alert::lineCharacters + 2));
    EXPECT_EQ(AlertTest::lines(*label), 3);
    // Markup in a text is shown as it is.
    box->setInformativeText(QStringLiteral("<b>bold</b>"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}
