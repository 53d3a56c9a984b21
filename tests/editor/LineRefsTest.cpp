// SPDX-License-Identifier: MIT
#include "EditorTestSupport.h"

#include "editor/LineRefs.h"
#include "editor/Pill.h"
#include "editor/SheetTextView.h"
#include "editor/ViewText.h"
#include "model/Preferences.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <limits>

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Sets only the kind and the displayed text; the other fields keep their defaults.
LineResult answer(const char* display)
{
    LineResult result;
    result.kind = LineResult::Kind::Answer;
    result.display = q(display);
    return result;
}

// Gives each test a new view in a window that is shown, active and focused, since keys, focus and
// painting are tested for real. The usual course is load(), then caretTo() or key clicks, then
// settle(), then a comparison of targets() and plainText(). Preferences and the clipboard outlive
// the fixture, so a test that changes a preference must put it back.
class PillTest : public ::testing::Test {
protected:
    PillTest()
    {
        view.resize(600, 400);
        view.show();
        view.activateWindow();
        // Activation is granted by the window system some time later, so the focus is set only
        // after this wait. It has to be EXPECT: the ASSERT macros return from the function, which
        // a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view, TestSupport::hangMs));
        view.setFocus();
    }

    // Replaces the whole text. With a negative caret, the caret stays where loading leaves it.
    void load(const QString& text, int caret = -1)
    {
        view.loadPlainText(text);
        if (caret >= 0)
            caretTo(caret);
    }

    // Selects from anchor to position with the caret at position; caretTo(4, 2) selects two
    // characters and leaves the caret at 4. A negative anchor means no selection.
    void caretTo(int position, int anchor = -1)
    {
        QTextCursor cursor(view.document());
        // The first call sets anchor and caret together, the second moves the caret alone. In the
        // other order the selection would collapse.
        cursor.setPosition(anchor < 0 ? position : anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
    }

    // The lines the pills refer to, in the order of the text.
    std::vector<qint64> targets() const
    {
        std::vector<qint64> found;
        const QTextDocument* document = view.document();
        // A pill takes one position in the document however many digits it stands for, so trying
        // each position finds it once.
        for (int at = 0; at < document->characterCount(); ++at)
            if (const auto target = view.lineRefs().targetAt(at))
                found.push_back(*target);
        return found;
    }

    // Lets queued follow-ups (a conversion after a caret move) run.
    static void settle() { QApplication::processEvents(); }

    SheetTextView view;
};

} // namespace

// Loading and reading back

TEST_F(PillTest, LoadedReferencesBecomePillsAndReadBackAsTyped)
{
    // The accepted cases show what may stand beside a reference: a line's start or end, a space, a
    // bracket or a comma. The largest qint64 is still read, while the longer number overflows and
    // stays text.
    const struct {
        const char* text;
        std::vector<qint64> targets;
    } cases[] = {
        {"1\n@1 + 2", {1}},
        {"@2 and (@3)\n@1,@2", {2, 3, 1, 2}},
        {"x@3 and @12a and a_@4", {}},                  // a letter, digit or _ before "@", or after the digits
        {"@0 and @ 5 and 2@7", {}},
        {"@1234567890123456789012345 stays text", {}},  // too large to read
        {"@9223372036854775807", {std::numeric_limits<qint64>::max()}},
        {"a\r\n@1\u2028@1", {1, 1}},                     // in the view's form: a line separator is no line end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        load(q(c.text));
        EXPECT_EQ(targets(), c.targets);
        // The expected text goes through viewForm() too, because the view need not give back line
        // ends such as "\r\n" literally.
        EXPECT_EQ(view.plainText(), ViewText::viewForm(q(c.text)));
        // Turning references into pills is part of loading, so Undo must not be able to reach it.
        EXPECT_EQ(view.document()->availableUndoSteps(), 0);
    }
}

TEST_F(PillTest, APillShowsTheAnswerOfALineAbove)
{
    const QList<LineResult> results = {answer("12"), LineResult{}, answer("7 kg")};
    const struct {
        qint64 target;
        qsizetype line;
        Pill::Display shown;
    } cases[] = {
        {1, 1, {q("12"), true}},
        {3, 3, {q("7 kg"), true}},
        {1, 0, {q("@1"), false}},   // its own line
        {3, 1, {q("@3"), false}},   // a line below
        {2, 3, {q("@2"), false}},   // a line without an answer
        {9, 20, {q("@9"), false}},  // past the results
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(Pill::display(results, c.target, c.line), c.shown);
    }
}

TEST_F(PillTest, NewAnswersRelabelPillsWithoutAnUndoStep)
{
    load(q("12\n@1 * 2\n@3"), 0);
    QTest::keyClicks(&view, "1");
    const int steps = view.document()->availableUndoSteps();
    const int pillLine = 4;   // the pill of line 2, after "112\n"
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(view.lineRefs().displayAt(pillLine));
    // No results have been set yet, so the pill falls back to the reference itself.
    EXPECT_EQ(view.lineRefs().displayAt(pillLine)->label, q("@1"));
    const qreal before = view.document()->findBlockByNumber(1).layout()->lineAt(0).naturalTextWidth();

    view.setResults({answer("112,000"), answer("224,000"), LineResult{}});
    EXPECT_EQ(view.lineRefs().displayAt(pillLine), (Pill::Display{q("112,000"), true}));
    EXPECT_EQ(view.lineRefs().displayAt(view.document()->lastBlock().position())->label, q("@3"));   // its own line
    // Wider now: its line was laid out again.
    EXPECT_GT(view.document()->findBlockByNumber(1).layout()->lineAt(0).naturalTextWidth(), before);
    // Labels are display only: they add no undo step, and the text read back still holds "@1"
    // rather than "112,000".
    EXPECT_EQ(view.document()->availableUndoSteps(), steps);
    EXPECT_EQ(view.plainText(), q("112\n@1 * 2\n@3"));
}

TEST_F(PillTest, ManyNewLabelsAreMeasuredInStepsThoseInViewFirst)
{
    // Three times what one step measures, so that a single step cannot finish the work and the
    // waiting count can be observed.
    const int count = SheetLayout::remeasuredAtOnce * 3;
    QString text = q("1");
    for (int i = 0; i < count; ++i)
        text += q("\n@1");
    load(text);
    SheetLayout& layout = view.sheetLayout();
    // Lets the measuring caused by loading finish first; otherwise the count checked after
    // setResults() could be left over from it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return layout.waiting() == 0; }, TestSupport::hangMs));
    const qreal narrow = view.document()->lastBlock().layout()->lineAt(0).naturalTextWidth();

    view.setResults({answer("1,234,567")});
    // setResults() returns with lines still waiting; the rest is measured as the event loop runs.
    EXPECT_GT(layout.waiting(), 0);
    view.viewport()->repaint();
    EXPECT_GT(view.document()->findBlockByNumber(1).layout()->lineAt(0).naturalTextWidth(), narrow);
    EXPECT_TRUE(QTest::qWaitFor([&] { return layout.waiting() == 0; }, TestSupport::hangMs));
    const qreal wide = Pill::size(q("1,234,567")).width();
    // Starts at the second block, as the first holds the plain "1". Each other line is a lone
    // pill, so its natural width is the pill's width.
    for (QTextBlock block = view.document()->begin().next(); block.isValid(); block = block.next())
        ASSERT_NEAR(block.layout()->lineAt(0).naturalTextWidth(), wide, 0.01) << block.blockNumber();
}

TEST_F(PillTest, APillSitsInItsRowAndMeasuresItsLabel)
{
    load(q("5\n@1"));
    view.setResults({answer("5")});
    const QTextLine line = view.document()->lastBlock().layout()->lineAt(0);
    const QSizeF size = Pill::size(q("5"));
    EXPECT_EQ(size.height(), 22);
    EXPECT_NEAR(line.naturalTextWidth(), size.width(), 0.01);
    // The chip hangs 6 below the baseline, so it spans 1.68 … 23.68 of its
    // 24 row, and the baseline stays where the text's is.
    EXPECT_EQ(line.ascent(), 16);
    // With the ascent of 16 this makes up the pill's height of 22.
    EXPECT_EQ(line.descent(), 6);
    // Line positions are kept in steps of 1/64, so the sum can miss the exact baseline by that
    // much.
    EXPECT_NEAR(line.y() + line.ascent(), Look::baseline(), 1.0 / 64);

    // A new text size measures every pill again, its label unchanged.
    Preferences::shared().setFontSize(20);
    // The new size reaches the fonts and the layout on later turns, so both are waited for. The
    // margin of 2 rules out a mere rounding difference.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Look::fonts().size == 20 && view.document()->lastBlock().layout()->lineAt(0).naturalTextWidth() > size.width() + 2; }, TestSupport::hangMs));
    // The preferences are shared by the whole process, so the size goes back to the default; the
    // wait below also shows that the pill shrinks to its first width.
    Preferences::shared().setFontSize(Preferences::defaultFontSize);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(view.document()->lastBlock().layout()->lineAt(0).naturalTextWidth() - size.width()) < 0.01; }, TestSupport::hangMs));
}

// Typed references

TEST_F(PillTest, ATypedReferenceBecomesAPillOnceTheCaretLeavesIt)
{
    // Where nothing more is pressed, a space at the end of the typed text does the leaving. In the
    // Left case the caret only goes from 3 to 2, and a pill is expected all the same.
    const struct {
        const char* name;
        const char* typed;
        Qt::Key then;   // Key_unknown: nothing more
        std::vector<qint64> targets;
    } cases[] = {
        {"still typing", "@12", Qt::Key_unknown, {}},
        {"space", "@12", Qt::Key_Space, {12}},
        {"plus", "@12", Qt::Key_Plus, {12}},
        {"return", "@12", Qt::Key_Return, {12}},
        {"caret moved away", "@12", Qt::Key_Left, {12}},
        {"selection", "@12", Qt::Key_Home, {12}},
        {"letter after the digits", "@12a ", Qt::Key_unknown, {}},
        {"letter before the @", "x@3 ", Qt::Key_unknown, {}},
        {"after a bracket", "(@3 ", Qt::Key_unknown, {3}},
        {"too large", "@1234567890123456789012345 ", Qt::Key_unknown, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(QString(), 0);
        QTest::keyClicks(&view, c.typed);
        // With Shift, Home selects back to the line's start, so the reference is inside a
        // selection when the caret leaves it.
        if (c.then == Qt::Key_Home)
            QTest::keyClick(&view, Qt::Key_Home, Qt::ShiftModifier);
        else if (c.then != Qt::Key_unknown)
            QTest::keyClick(&view, c.then);
        // The conversion is queued by the caret's move, so without this turn the targets would be
        // read too early.
        settle();
        EXPECT_EQ(targets(), c.targets);
    }
}

TEST_F(PillTest, UndoGivesBackTheTypedReferenceAsText)
{
    load(QString(), 0);
    QTest::keyClicks(&view, "x = @12 + 1");
    settle();
    ASSERT_EQ(targets(), std::vector<qint64>{12});
    // The first Undo takes back "+ 1", the second the space together with the conversion it set
    // off.
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(view.plainText(), q("x = @12"));
    // Undo moves the caret as well, and settle() has given any queued conversion its chance, so
    // this shows that the restored text is left alone.
    EXPECT_TRUE(targets().empty()) << "converted again";
    // Four characters of "x = " and three of "@12": as text the reference takes three positions,
    // as a pill only one.
    EXPECT_EQ(view.textCursor().position(), 7);

    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_EQ(view.plainText(), q("x = @12 "));
    EXPECT_EQ(targets(), std::vector<qint64>{12});
}

TEST_F(PillTest, PastedReferencesBecomePills)
{
    load(q("1\n"), 2);
    QApplication::clipboard()->setText(q("@1 + @1 and"));
    view.paste();
    // Read without settle(): pasted references are pills as soon as paste() returns, even with the
    // caret far behind them.
    EXPECT_EQ(targets(), (std::vector<qint64>{1, 1}));
    EXPECT_EQ(view.plainText(), q("1\n@1 + @1 and"));
    view.undo();
    EXPECT_EQ(view.plainText(), q("1\n"));
}

// Renumbering

TEST_F(PillTest, PillsFollowTheirLinesThroughEditsUndoAndRedo)
{
    // Lines "a", "b", "c" and, further down, pills to lines 2 and 3.
    const QString text = q("a\nb\nc\n@2 @3");
    // Positions in the text: a is 0, b is 2, c is 4, with line ends at 1, 3 and 5. A pill to a
    // line that is deleted keeps to the place where the deletion happened: without b both pills
    // say 2, and after typing over positions 1 to 5 both say 1.
    const struct {
        const char* name;
        int caret;
        int anchor;   // -1: none
        std::function<void(SheetTextView&)> edit;
        std::vector<qint64> targets;
    } cases[] = {
        {"Return at the end of a", 1, -1, [](SheetTextView& v) { QTest::keyClick(&v, Qt::Key_Return); }, {3, 4}},
        {"Return at the start of b", 2, -1, [](SheetTextView& v) { QTest::keyClick(&v, Qt::Key_Return); }, {3, 4}},
        {"x and a line end pasted at the start of b", 2, -1,
         [](SheetTextView& v) {
             QApplication::clipboard()->setText(q("x\n"));
             QTest::keyClick(&v, Qt::Key_V, Qt::ControlModifier);
         },
         {3, 4}},
        {"the line end after a deleted", 2, -1, [](SheetTextView& v) { QTest::keyClick(&v, Qt::Key_Backspace); },
         {1, 2}},
        {"the line end after a deleted forwards", 1, -1, [](SheetTextView& v) { QTest::keyClick(&v, Qt::Key_Delete); },
         {1, 2}},
        {"b and its line end deleted", 4, 2, [](SheetTextView& v) { QTest::keyClick(&v, Qt::Key_Backspace); }, {2, 2}},
        {"b and its line end cut", 4, 2, [](SheetTextView& v) { QTest::keyClick(&v, Qt::Key_X, Qt::ControlModifier); },
         {2, 2}},
        {"two lines typed over", 5, 1, [](SheetTextView& v) { QTest::keyClicks(&v, "z"); }, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading also empties the undo history, so the single Undo below can only take back this
        // case's edit.
        load(text);
        caretTo(c.caret, c.anchor);
        c.edit(view);
        settle();
        EXPECT_EQ(targets(), c.targets);
        const QString edited = view.plainText();
        EXPECT_TRUE(edited.endsWith(QStringLiteral("@%1 @%2").arg(c.targets[0]).arg(c.targets[1])));

        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        settle();
        EXPECT_EQ(view.plainText(), text) << "one Undo takes back the edit and the renumbering";
        EXPECT_EQ(targets(), (std::vector<qint64>{2, 3}));

        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        settle();
        EXPECT_EQ(view.plainText(), edited);
        EXPECT_EQ(targets(), c.targets);
    }
}

TEST_F(PillTest, RenumberingStopsAtTheFirstAndTheLastLineNumber)
{
    // A number that cannot grow stays; one that would fall below 1 is 1.
    load(q("a\n@9223372036854775807"), 0);
    // Adding 1 to the largest qint64 would overflow, so the number is kept although its line moves
    // down.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(view.plainText(), q("\na\n@9223372036854775807"));

    load(q("a\nb\nc\n@2"));
    caretTo(5, 1);   // from the end of a to the end of c
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(view.plainText(), q("a\n@1"));
    view.undo();
    EXPECT_EQ(view.plainText(), q("a\nb\nc\n@2"));
}

TEST_F(PillTest, ReferencesStillWrittenAsTextKeepTheirNumbers)
{
    load(q("a\nb\n"), 4);
    QTest::keyClicks(&view, "@2");
    caretTo(1);   // the caret leaves the typed reference only now
    // Comes before settle(), while "@2" is still plain text. Line b moves to 3, but only pills are
    // renumbered, so the 2 stays.
    QTest::keyClick(&view, Qt::Key_Return);
    settle();
    EXPECT_EQ(view.plainText(), q("a\n\nb\n@2"));
}

// Inserting a reference

TEST_F(PillTest, AnInsertedReferenceIsSpacedFromTheWordsBesideIt)
{
    // A space is added only beside a word: none after "(", before ")" or a comma, or where a space
    // already stands. The caret counts the pill as one position, so "ab" at 1 gives 1 + space +
    // pill + space = 4.
    const struct {
        const char* text;
        int at;
        const char* expected;
        int caret;   // right after what was put in
    } cases[] = {
        {"abc", 0, "@3 abc", 2},
        {"(x", 1, "(@3 x", 3},
        {"a b", 2, "a @3 b", 4},
        {"(a)", 2, "(a @3)", 4},
        {"a,b", 1, "a @3,b", 3},
        {"a ", 1, "a @3 ", 3},
        {"ab", 2, "ab @3", 4},
        {"ab", 1, "a @3 b", 4},
        {"", 0, "@3", 1},
        {"a\n", 2, "a\n@3", 3},
        {"\U0001F600x", 2, "\U0001F600@3 x", 4},   // no space beside half a pair
        {"ab", 99, "ab @3", 4},                       // past the end: at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        load(q(c.text), 0);
        // Takes the focus away so that the check below shows the insertion bringing it back.
        view.clearFocus();
        view.insertLineReference(3, c.at);
        EXPECT_EQ(view.plainText(), q(c.expected));
        EXPECT_EQ(view.textCursor().position(), c.caret);
        EXPECT_FALSE(view.textCursor().hasSelection());
        EXPECT_TRUE(view.hasFocus());
        // The reference and its added spaces are one undo step.
        view.undo();
        EXPECT_EQ(view.plainText(), q(c.text));
    }
}

TEST_F(PillTest, AReferenceOverSelectedLinesRenumbersThoseBelow)
{
    load(q("a\nb\nc\n@3"));
    caretTo(2, 0);   // "a" and its line end
    view.insertLineReference(1);
    EXPECT_EQ(view.plainText(), q("@1 b\nc\n@2"));
    view.undo();
    EXPECT_EQ(view.plainText(), q("a\nb\nc\n@3"));
}
