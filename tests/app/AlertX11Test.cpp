// SPDX-License-Identifier: MIT
// The delete question on an X server with a window manager: a modal dialog
// of the sheet window, with no frame of the manager's to offer minimising or
// maximising it.
#include "support/AlertSupport.h"
#include "SheetWindowFixture.h"

#include "app/SheetDialogBoxes.h"
#include "app/SheetWindow.h"
#include "model/Preferences.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

using AlertTest::Seen;
using WindowTest::SheetFixture;

namespace {

constexpr int deadline = TestSupport::hangMs;

// One property of a window as the X server has it, as xprop prints it.
QString property(WId window, const char* name)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QLatin1String(name)});
    xprop.waitForFinished(deadline);
    return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
}

bool windowManaged()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    xprop.waitForFinished(deadline);
    return xprop.readAllStandardOutput().contains("window id");
}

} // namespace

TEST(AlertX11, TheDeleteQuestionIsAModalDialogOfTheSheetWindowWithoutAFrame)
{
    if (qgetenv("QT_QPA_PLATFORM") != "xcb" || !windowManaged())
        GTEST_SKIP() << "needs an X server with a window manager";
    SheetFixture f(QStringLiteral("12"));
    SheetWindow window(*f.sheet, Preferences::shared());
    window.resize(412, 296);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, deadline));

    QString transientFor, state, type, extents;
    Seen seen;
    AlertTest::dismissWhenShown(seen, [&](QMessageBox& box) {
        // Taken in by the window manager once it tells the frame it gave.
        QTest::qWaitFor([&] {
            extents = property(box.winId(), "_NET_FRAME_EXTENTS");
            return extents.contains(u'=');
        }, deadline);
        transientFor = property(box.winId(), "WM_TRANSIENT_FOR");
        state = property(box.winId(), "_NET_WM_STATE");
        type = property(box.winId(), "_NET_WM_WINDOW_TYPE");
    });
    SheetDialogBoxes boxes;
    EXPECT_FALSE(boxes.confirm({QStringLiteral("Delete “Groceries”?"),
                                QStringLiteral("The sheet and everything on it go. This can't be undone."),
                                QStringLiteral("Delete"), QStringLiteral("Cancel")}));

    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(transientFor.endsWith(QStringLiteral("0x") + QString::number(window.winId(), 16))) << transientFor.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_MODAL"))) << state.toStdString();
    EXPECT_TRUE(type.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG"))) << type.toStdString();
    EXPECT_TRUE(extents.endsWith(QStringLiteral("= 0, 0, 0, 0"))) << extents.toStdString();
    EXPECT_EQ(seen.explanationLines, 1);
}
