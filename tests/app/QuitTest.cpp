// SPDX-License-Identifier: MIT
// Quitting the whole application while its sheet cannot be written, on
// offscreen windows, the question answered as a user would. A binary of its
// own: the application is one per process.
#include "SheetWindowFixture.h"

#include "app/Application.h"
#include "app/SheetOpener.h"
#include "engine/Home.h"
#include "model/Library.h"
#include "model/Sheet.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

constexpr int wentOn = 42;
constexpr int hung = 99;

// Runs `quit` on the event loop and answers the question it raises with
// `answer`, keeping its texts in `asked`. Gives the loop's status: 0 when
// the application ended, wentOn when it went on.
int runQuit(const std::function<void()>& quit, const std::function<void(QMessageBox&)>& answer, QStringList& asked)
{
    asked.clear();
    // Everything queued here goes with the run.
    QObject run;
    QTimer answering;
    answering.setInterval(10);
    QObject::connect(&answering, &QTimer::timeout, &run, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        answering.stop();
        asked = {box->text(), box->informativeText(), box->defaultButton() ? box->defaultButton()->text() : QString()};
        answer(*box);
    });
    answering.start();
    QTimer::singleShot(0, &run, [&run, &quit] {
        quit();
        QTimer::singleShot(0, &run, [] { QCoreApplication::exit(wentOn); });
    });
    QTimer::singleShot(60000, &run, [] { QCoreApplication::exit(hung); });
    return QCoreApplication::exec();
}

std::function<void(QMessageBox&)> press(const QString& text)
{
    return [text](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == text)
                button->click();
        }
    };
}

std::function<void(QMessageBox&)> key(Qt::Key key)
{
    return [key](QMessageBox& box) { QTest::keyClick(&box, key); };
}

} // namespace

TEST(Quit, AsksFirstWhileTheSheetCannotBeWritten)
{
    // A file where the sheets folder goes: the first sheet lives in memory
    // only, and every write fails, even for root.
    const QString sheets = QDir(Home::url()).filePath(QStringLiteral("sheets"));
    ASSERT_TRUE(QDir(sheets).removeRecursively());
    QFile blocker(sheets);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QString kept = QDir(qEnvironmentVariable("XDG_STATE_HOME")).filePath(QStringLiteral("reckonette"));
    ASSERT_TRUE(QDir(kept).removeRecursively());

    Application app({}, std::make_unique<WindowTest::NumberEngine>());
    ASSERT_TRUE(QTest::qWaitFor([] { return SheetOpener::window() && SheetOpener::window()->isVisible(); }, TestSupport::hangMs));
    app.sheet().setText(QStringLiteral("rent := 2400"));

    struct Case {
        const char* name;
        std::function<void()> quit;
        std::function<void(QMessageBox&)> answer;
        bool ends;
    };
    const Case cases[] = {
        {"Quit, Escape", &Application::quit, key(Qt::Key_Escape), false},
        {"Quit, Return out of habit", &Application::quit, key(Qt::Key_Return), false},
        {"closing the sheet window, Cancel", [] { SheetOpener::window()->close(); }, press(QStringLiteral("Cancel")),
         false},
        {"Quit Completely, Cancel", &Application::quitCompletely, press(QStringLiteral("Cancel")), false},
        {"Quit, Quit Anyway", &Application::quit, press(QStringLiteral("Quit Anyway")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList asked;
        EXPECT_EQ(runQuit(c.quit, c.answer, asked), c.ends ? 0 : wentOn);
        EXPECT_EQ(asked, (QStringList{QStringLiteral("The sheet couldn't be saved"),
                                      QStringLiteral("If you quit now, the unsaved changes go to a recovery file."),
                                      QStringLiteral("Cancel")}));
        const QStringList recovered = QDir(kept).entryList(QDir::Files);
        if (!c.ends) {
            // Called off: the sheet stays on the screen, and nothing is decided.
            EXPECT_TRUE(SheetOpener::window() && SheetOpener::window()->isVisible());
            EXPECT_FALSE(Application::leaving());
            EXPECT_EQ(recovered, QStringList());
        } else {
            // Quitting anyway keeps the text where an end by a signal would.
            ASSERT_EQ(recovered.size(), 1);
            QFile file(QDir(kept).filePath(recovered.first()));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), "rent := 2400");
        }
    }

    // Once the sheet can be written again, a quit saves it and asks nothing.
    ASSERT_TRUE(QFile::remove(sheets));
    QStringList asked;
    EXPECT_EQ(runQuit(&Application::quit, key(Qt::Key_Escape), asked), 0);
    EXPECT_EQ(asked, QStringList());
    const Library& library = app.sheet().library();
    EXPECT_FALSE(library.isUnsaved(library.currentID()));
    QFile file(QDir(sheets).filePath(library.currentID() + QStringLiteral(".txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "rent := 2400");
}
