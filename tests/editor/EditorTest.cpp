// SPDX-License-Identifier: MIT
#include "EditorTestSupport.h"

#include "editor/AnswerColumn.h"
#include "editor/Editor.h"
#include "editor/SheetTextView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// Checks that an Editor keeps its text view and its Sheet in step in both directions: keys and
// mouse events sent to the view must reach the sheet, and changes made on the sheet must show in
// the view. The fixture puts the sheet on a fake engine, so answers exist only after a test
// completes a run, and make() then builds a shown window around a new Editor. Effects that need
// the event loop are waited for with qWaitFor. The last tests pass a selection through an
// environment variable, which has to be set before the Editor is built.
QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

class EditorHostTest : public ::testing::Test {
protected:
    // The default text has 27 characters, and its five lines start at 0, 14, 23, 24 and 26. The
    // positions used in the tests count on this.
    explicit EditorHostTest(const QString& text = q("rent := 2,400\nrent / 3\n\n1\n2"))
        : fixture(text)
    {
    }

    // Each call replaces the window, and the earlier one takes its editor and line edit with it,
    // so a reference from an earlier call must not be kept. ASSERT macros need a function that
    // returns void, hence EXPECT here.
    Editor& make()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(other);
        editor = new Editor(*fixture.sheet, window.get());
        layout->addWidget(editor);
        window->resize(600, 400);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), TestSupport::hangMs));
        // The line edit was added first, yet the keyboard has to end up in the view without the
        // test asking for it.
        EXPECT_TRUE(QTest::qWaitFor([this] { return view().hasFocus(); }, TestSupport::hangMs));
        return *editor;
    }

    SheetTextView& view() { return editor->textView(); }
    Sheet& sheet() { return *fixture.sheet; }

    // textCursor() returns a copy, so the move takes effect only once the cursor is set back on
    // the view.
    void caretTo(int position)
    {
        QTextCursor cursor = view().textCursor();
        cursor.setPosition(position);
        view().setTextCursor(cursor);
    }

    // Declared before window, so the window and the editor in it are destroyed while the sheet
    // they refer to still exists.
    EditorTest::SheetFixture fixture;
    std::unique_ptr<QWidget> window;
    // This and editor are children of window, which deletes them.
    QLineEdit* other = nullptr;
    Editor* editor = nullptr;
};

} // namespace

TEST_F(EditorHostTest, ShowsTheSheetsTextAndAnswers)
{
    // Done before make(), so the new editor has to pick up answers the sheet already holds instead
    // of hearing of them as a change.
    fixture.engine->completeLast();
    make();
    EXPECT_EQ(view().plainText(), sheet().text());
    EXPECT_EQ(view().results(), sheet().results());
    EXPECT_EQ(view().document()->availableUndoSteps(), 0);
}

TEST_F(EditorHostTest, TypingWritesTheTextOnceAndTheCaretStays)
{
    make();
    caretTo(13);   // after "2,400"
    QSignalSpy written(&sheet(), &Sheet::textChanged);
    QTest::keyClick(&view(), Qt::Key_0);
    EXPECT_EQ(written.count(), 1);
    EXPECT_EQ(sheet().text(), q("rent := 2,4000\nrent / 3\n\n1\n2"));
    // The model's announcement of the text the view wrote loads nothing.
    EXPECT_EQ(view().textCursor().position(), 14);
    EXPECT_EQ(view().document()->availableUndoSteps(), 1);

    // The one key made one undo step, so a single Ctrl+Z brings back the first text, and the sheet
    // has to get that text as well.
    QTest::keyClick(&view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(sheet().text(), q("rent := 2,400\nrent / 3\n\n1\n2"));
}

TEST_F(EditorHostTest, AnotherTextFromTheModelLoadsAndForgetsUndo)
{
    make();
    caretTo(5);
    QTest::keyClick(&view(), Qt::Key_X);
    ASSERT_GT(view().document()->availableUndoSteps(), 0);
    sheet().setCurrentLine(1);

    sheet().setText(q("a\r\nb"));
    EXPECT_EQ(view().plainText(), q("a\nb"));
    EXPECT_EQ(view().document()->availableUndoSteps(), 0);
    EXPECT_EQ(view().textCursor().position(), 0);
    // Undo has nothing of the other text to bring back.
    QTest::keyClick(&view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view().plainText(), q("a\nb"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return sheet().currentLine() == 0; }, TestSupport::hangMs));

    // The view's form of that text counts as the same: nothing reloads.
    caretTo(2);
    sheet().setText(q("a\r\nb"));
    // A reload would have put the caret at 0, as the first load did. Still at 2, it shows that the
    // text was left alone.
    EXPECT_EQ(view().textCursor().position(), 2);
    // Its first edit stores the view's form.
    QTest::keyClick(&view(), Qt::Key_C);
    EXPECT_EQ(sheet().text(), q("a\ncb"));
}

TEST_F(EditorHostTest, TheCaretsLineIsTheSheetsCurrentLine)
{
    make();
    const struct {
        int position;
        qsizetype line;
    } cases[] = {{0, 0}, {13, 0}, {14, 1}, {23, 2}, {24, 3}, {27, 4}};
    for (const auto& c : cases) {
        caretTo(c.position);
        EXPECT_EQ(sheet().currentLine(), c.line) << c.position;
    }
    // A selection counts from its start.
    QTextCursor cursor = view().textCursor();
    cursor.setPosition(26);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    view().setTextCursor(cursor);
    EXPECT_EQ(sheet().currentLine(), 0);
}

TEST_F(EditorHostTest, TheModelsNamesColourTheText)
{
    make();
    SheetEvaluation evaluation = EditorTest::FakeEngine::answers(sheet().text().split(u'\n'));
    evaluation.lines[0].variable = QStringLiteral("rent");
    fixture.engine->runs.back().completion(evaluation);
    EXPECT_EQ(view().names(), QSet<QString>{QStringLiteral("rent")});
    const auto formats = view().document()->findBlockByNumber(1).layout()->formats();
    ASSERT_FALSE(formats.isEmpty());
    EXPECT_EQ(formats.first().start, 0);
    EXPECT_EQ(formats.first().length, 4);
    EXPECT_EQ(formats.first().format.foreground().color(), Look::title());
}

TEST_F(EditorHostTest, TheColumnAndHiddenAnswersFollowTheModel)
{
    make();
    EXPECT_EQ(view().column(), std::nullopt);
    sheet().setColumn(200);
    EXPECT_EQ(view().column(), 200);
    EXPECT_EQ(view().columnWidth(), 200);
    sheet().setAnswersHidden(true);
    EXPECT_TRUE(view().answersHidden());
    // The sheet still has its column of 200, but with the answers hidden the text no longer gives
    // up that width: only 28 comes off the viewport.
    EXPECT_EQ(view().containerWidth(), view().viewport()->width() - 28);
}

TEST_F(EditorHostTest, TheAnswerColumnTellsTheSheet)
{
    fixture.engine->completeLast();
    make();
    // The widest answer, "2,400".
    EXPECT_TRUE(QTest::qWaitFor([this] { return sheet().widest() > 0; }, TestSupport::hangMs));
    EXPECT_EQ(sheet().widest(), view().widest());

    // Delivers the event to the viewport before it returns, so the results can be checked at once.
    // An event names the button that changed, which is none for a move, apart from the buttons
    // held down.
    const auto mouse = [this](QEvent::Type type, QPointF point, Qt::MouseButtons buttons) {
        QMouseEvent event(type, point, view().viewport()->mapToGlobal(point),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view().viewport(), &event);
    };
    const qreal bounds = view().viewport()->width();
    // The column is measured from the right side of the viewport, so its left edge lies at the
    // width less the column, and a drag to the left widens it.
    const QPointF edge(bounds - view().columnWidth(), 20);
    mouse(QEvent::MouseMove, edge, Qt::NoButton);
    EXPECT_TRUE(sheet().edgeHot());
    // The edge dragged 72 to the left: the sheet's column, and so the view's.
    mouse(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    mouse(QEvent::MouseMove, edge - QPointF(72, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, edge - QPointF(72, 0), Qt::NoButton);
    EXPECT_EQ(sheet().column(), Look::fonts().defaultColumn + 72);
    EXPECT_EQ(view().columnWidth(), Look::fonts().defaultColumn + 72);
    // The edge moved 72 along with the pointer, so the pointer is still on it after the release.
    EXPECT_TRUE(sheet().edgeHot());
    // A double click on the edge drops the chosen width: the sheet stores no column and the view
    // returns to the default.
    mouse(QEvent::MouseButtonDblClick, edge - QPointF(72, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, edge - QPointF(72, 0), Qt::NoButton);
    EXPECT_EQ(sheet().column(), std::nullopt);
    EXPECT_EQ(view().columnWidth(), Look::fonts().defaultColumn);

    // A click on an answer copies it through the sheet.
    const QPointF answer = view().answers().chipRect(3)->center();
    mouse(QEvent::MouseButtonPress, answer, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, answer, Qt::NoButton);
    EXPECT_EQ(sheet().flash(), q("Copied 1"));
    EXPECT_EQ(QApplication::clipboard()->text(), q("1"));
}

TEST_F(EditorHostTest, ClosingTheFinderGivesTheKeyboardBackToTheSheet)
{
    make();
    sheet().setFinding(true);
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return other->hasFocus(); }, TestSupport::hangMs));
    // Setting the finder open when it already is must not move the keyboard.
    sheet().setFinding(true);
    QTest::qWait(0);
    EXPECT_TRUE(other->hasFocus());
    // Closed and opened again within one turn, as deleting a sheet from the
    // finder does: the finder keeps the keyboard.
    sheet().setFinding(false);
    sheet().setFinding(true);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    // An editor that took the focus the moment finding turned false would hold it now. It has to
    // decide later, by the state at that time.
    EXPECT_TRUE(other->hasFocus());
    sheet().setFinding(false);
    EXPECT_TRUE(QTest::qWaitFor([this] { return view().hasFocus(); }, TestSupport::hangMs));
}

TEST(EditorSelection, ReadsTwoWholeNumbers)
{
    using Range = std::optional<std::pair<qint64, qint64>>;
    // What counts is how many whole numbers are found, not how many fields: "3,,x,4" loses its
    // empty and "x" fields and keeps two, while "3,4,5" has three and "3.5,4" only one. A number
    // too large for 64 bits does not count either.
    const struct {
        const char* value;
        Range range;
    } cases[] = {
        {"3,4", std::pair(3, 4)},
        {"3,,x,4", std::pair(3, 4)},
        {"+3,-4", std::pair(3, -4)},
        {"3", std::nullopt},
        {"3,4,5", std::nullopt},
        {"a,b", std::nullopt},
        {"3.5,4", std::nullopt},
        {" 3,4", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999999,1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Editor::selectionRequest(q(c.value)), c.range) << c.value;
}

TEST_F(EditorHostTest, TheSelectionFromTheEnvironmentIsRevealedOnceTheViewHasItsSize)
{
    QString text;
    for (int line = 1; line <= 40; ++line)
        text += QString::number(line) + u'\n';
    sheet().setText(text);
    const struct {
        const char* name;
        int line;   // from 0
        bool scrolls;
    } cases[] = {{"a line the shown view holds", 6, false}, {"the last line", 39, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int at = int(text.section(u'\n', 0, c.line - 1).size()) + (c.line > 0 ? 1 : 0);
        setenv("RECKONETTE_SELECT", QByteArray::number(at).append(",1").constData(), 1);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        editor = new Editor(sheet(), window.get());
        layout->addWidget(editor);
        // As at start-up: the editor sets up a turn before its window shows.
        QCoreApplication::processEvents();
        // The value must have been read by now. Removing it keeps it from editors built later.
        unsetenv("RECKONETTE_SELECT");
        window->resize(600, 400);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view().textCursor().selectionStart() == at; }, TestSupport::hangMs));
        EXPECT_EQ(view().textCursor().selectionEnd(), at + 1);
        QCoreApplication::processEvents();
        const int scrolled = view().verticalScrollBar()->value();
        if (c.scrolls) {
            // By the least amount: the selected row ends the view.
            const QRect row = view().cursorRect();
            EXPECT_GT(scrolled, 0);
            EXPECT_LE(row.bottom(), view().viewport()->height());
            // The lower bound fails a scroll that goes further than needed, such as one that puts
            // the row in the middle of the view.
            EXPECT_GE(row.bottom(), view().viewport()->height() - 2 * row.height() - 8);
        } else {
            EXPECT_EQ(scrolled, 0);
        }
    }
}

TEST_F(EditorHostTest, TheSelectionFromTheEnvironmentStaysInsideTheText)
{
    // The start is first brought into 0 to 27, and the length counts from there: "-5,2" gives 0 to
    // 2, not an end of -3. The end stops at 27, and a negative length selects nothing.
    const struct {
        const char* value;
        int start, end;
    } cases[] = {{"3,4", 3, 7}, {"-5,2", 0, 2}, {"99999,2", 27, 27}, {"2,99999", 2, 27}, {"4,-3", 4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        setenv("RECKONETTE_SELECT", c.value, 1);
        make();
        // make() has run the event loop while it waited for the window and the focus, so the
        // editor is set up and no longer needs the variable.
        unsetenv("RECKONETTE_SELECT");
        EXPECT_TRUE(QTest::qWaitFor([this, &c] { return view().textCursor().selectionEnd() == c.end; }, TestSupport::hangMs));
        EXPECT_EQ(view().textCursor().selectionStart(), c.start);
    }
}
