// SPDX-License-Identifier: MIT
#include "EditorTestSupport.h"

#include "editor/Editor.h"
#include "editor/LineMenu.h"
#include "editor/SheetTextView.h"
#include "model/Preferences.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <memory>

namespace {

// Checks the menu of a sheet line twice over: what LineMenu::make() puts into it and what its
// items do, and then which events make a SheetTextView open one and where. The first part runs on
// a real Sheet whose engine answers from a fixed table, so a line's answer, its kind and its block
// total are known beforehand. The second part needs neither a sheet nor an editor: the view gets a
// callback that notes the line it was asked for and returns a small menu.
QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Answers lines from a table, and totals a block as the sum of its plain
// answers, as the engine would.
class TableEngine : public SheetEngine {
public:
    explicit TableEngine(QHash<QString, LineResult> table)
        : m_table(std::move(table))
    {
    }
    // Calls the completion before it returns, so unlike an engine that answers later it leaves no
    // step for the test to complete.
    void evaluate(QStringList lines, Syntax::Sign, bool, std::function<void(SheetEvaluation)> completion) override
    {
        completion(evaluateNow(lines, {}, false));
    }
    SheetEvaluation evaluateNow(const QStringList& lines, Syntax::Sign, bool) override
    {
        SheetEvaluation evaluation;
        // A line the table lacks gets a default LineResult. The empty lines of the test text are
        // among these, and they part the blocks below only because that default is taken as Blank.
        for (const QString& line : lines)
            evaluation.lines.append(m_table.value(line));
        const QList<LineResult>& results = evaluation.lines;
        for (qsizetype first = 0; first < results.size(); ++first) {
            qsizetype last = first;
            double sum = 0;
            // Kept apart from the sum, because answers that add up to 0 still make a total, while
            // a block of comments or text makes none.
            bool any = false;
            for (; last < results.size() && results[last].kind != LineResult::Kind::Blank; ++last) {
                // Assignments are left out, so the line "A & B" gets no total although it shows a
                // value.
                if (results[last].kind == LineResult::Kind::Answer && results[last].display) {
                    sum += results[last].display->toDouble();
                    any = true;
                }
            }
            if (any)
                evaluation.totals.append({first, last - 1, QString::number(sum)});
            first = last;
        }
        return evaluation;
    }
    void setOnRatesChanged(std::function<void()>) override {}

private:
    QHash<QString, LineResult> m_table;
};

// The derived flag marks an answer that comes from other lines, as in "@1 + @2"; the menu offers
// no browser item for such a line.
LineResult result(LineResult::Kind kind, std::optional<QString> display = std::nullopt, bool derived = false)
{
    LineResult made;
    made.kind = kind;
    made.display = std::move(display);
    made.derived = derived;
    return made;
}

class LineMenuTest : public ::testing::Test {
protected:
    LineMenuTest()
        : defaults(dir.filePath(QStringLiteral("defaults.ini")))
    {
        using Kind = LineResult::Kind;
        QHash<QString, LineResult> table = {
            {q("10"), result(Kind::Answer, q("10"))},
            {q("20"), result(Kind::Answer, q("20"))},
            {q("5"), result(Kind::Answer, q("5"))},
            {q("# note"), result(Kind::Comment)},
            {q("Lunch: "), result(Kind::Text)},
            {q("@1 + @2"), result(Kind::Answer, q("30"), true)},
            {q("A & B"), result(Kind::Assignment, q("1 & 2"))},
        };
        Sheet::Setup setup;
        setup.dataFolder = dir.filePath(QStringLiteral("data"));
        setup.defaults = &defaults;
        // The table is captured by value, so the engine does not depend on the local variable,
        // which is gone after the constructor.
        setup.engine = [table] { return std::make_unique<TableEngine>(table); };
        sheet = std::make_unique<Sheet>(std::move(setup));
        // Counted from 0, the lines with content are 0, 1, 3, 5, 7, 9 and 11; the cases below
        // refer to them by these numbers.
        sheet->setText(q("10\n20\n\n5\n\n# note\n\nLunch: \n\n@1 + @2\n\nA & B"));
        // The preferences are shared by the whole process, so the destructor has to turn this off
        // again or it would carry over into other tests.
        Preferences::shared().setOpenInBrowser(true);
    }
    ~LineMenuTest() override { Preferences::shared().setOpenInBrowser(false); }

    // Writes separators as "-", so one list comparison checks the items, their order and their
    // grouping.
    static QStringList titles(const QMenu& menu)
    {
        QStringList found;
        for (const QAction* action : menu.actions())
            found.append(action->isSeparator() ? q("-") : action->text());
        return found;
    }
    // Compares the raw action text, in which a literal ampersand is doubled. Gives null when no
    // action has the title.
    static QAction* item(const QMenu& menu, const QString& title)
    {
        for (QAction* action : menu.actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }

    QTemporaryDir dir;
    Defaults defaults;
    std::unique_ptr<Sheet> sheet;
};

} // namespace

TEST_F(LineMenuTest, OffersWhatALineCanGive)
{
    const QStringList edit = {q("Cut"), q("Copy"), q("Paste")};
    const struct {
        const char* name;
        qsizetype line;
        bool browser;
        QStringList titles;   // before Cut, Copy and Paste
    } cases[] = {
        {"first of a block", 0, true,
         {q("Copy 10"), q("Copy Line with Answer"), q("Insert Reference to Line 1"), q("Copy Total 30"), q("-"),
          q("Open Line in Browser"), q("-")}},
        {"second of a block", 1, true,
         {q("Copy 20"), q("Copy Line with Answer"), q("Insert Reference to Line 2"), q("Copy Total 30"), q("-"),
          q("Open Line in Browser"), q("-")}},
        {"answer equal to its total", 3, true,
         {q("Copy 5"), q("Copy Line with Answer"), q("Insert Reference to Line 4"), q("-"), q("Open Line in Browser"),
          q("-")}},
        {"comment", 5, true, {}},
        {"label alone", 7, true, {}},
        {"answer from other lines", 9, true,
         {q("Copy 30"), q("Copy Line with Answer"), q("Insert Reference to Line 10"), q("-")}},
        {"ampersand", 11, true,
         {q("Copy 1 && 2"), q("Copy Line with Answer"), q("Insert Reference to Line 12"), q("-"),
          q("Open Line in Browser"), q("-")}},
        {"browser setting off", 3, false,
         {q("Copy 5"), q("Copy Line with Answer"), q("Insert Reference to Line 4"), q("-")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Preferences::shared().setOpenInBrowser(c.browser);
        // Made without a parent, so the unique_ptr is the menu's only owner.
        const std::unique_ptr<QMenu> menu(LineMenu::make(c.line, *sheet, false, [](qint64) {}, nullptr));
        EXPECT_EQ(titles(*menu), c.titles + edit);
    }
    // Without a way to insert, no reference item.
    const std::unique_ptr<QMenu> menu(LineMenu::make(0, *sheet, false, nullptr, nullptr));
    EXPECT_FALSE(titles(*menu).contains(q("Insert Reference to Line 1")));
}

TEST_F(LineMenuTest, CutCopyAndPasteWorkWhenThereIsSomethingToWorkWith)
{
    const struct {
        bool selection;
        // The clipboard takes ownership in setMimeData(), so each object can be used for one case
        // only.
        QMimeData* clipboard;   // none: empty
        bool cut, paste;
    } cases[] = {
        {false, nullptr, false, false},
        {true, nullptr, true, false},
        {false, [] { auto* d = new QMimeData; d->setText(q("x")); return d; }(), false, true},
        {true, [] { auto* d = new QMimeData; d->setHtml(q("<b>x</b>")); return d; }(), true, false},
        {false, [] { auto* d = new QMimeData; d->setData(q("image/png"), "png"); return d; }(), false, false},
    };
    for (const auto& c : cases) {
        // Clears what the case before left, or a case with no data of its own would still find
        // text to paste.
        QApplication::clipboard()->clear();
        if (c.clipboard)
            QApplication::clipboard()->setMimeData(c.clipboard);
        const std::unique_ptr<QMenu> menu(LineMenu::make(0, *sheet, c.selection, nullptr, nullptr));
        // Cut and Copy depend on the selection alone and share one expected value. Paste depends
        // on plain text in the clipboard, so HTML alone or an image does not enable it.
        EXPECT_EQ(item(*menu, q("Cut"))->isEnabled(), c.cut);
        EXPECT_EQ(item(*menu, q("Copy"))->isEnabled(), c.cut);
        EXPECT_EQ(item(*menu, q("Paste"))->isEnabled(), c.paste);
    }
}

TEST_F(LineMenuTest, ItsItemsCopyAndInsertForTheirLine)
{
    Editor editor(*sheet);
    editor.resize(500, 400);
    editor.show();
    SheetTextView& view = editor.textView();
    QTextCursor caret(view.document()->findBlockByNumber(3));
    caret.movePosition(QTextCursor::EndOfBlock);   // after "5"
    view.setTextCursor(caret);
    // The menu has the view as its parent and the unique_ptr as an owner too. Declared after the
    // editor, it is deleted first and leaves its parent then, so it is not deleted twice.
    std::unique_ptr<QMenu> menu(LineMenu::make(1, *sheet, false, [&view](qint64 n) { view.insertLineReference(n); }, &view));

    item(*menu, q("Copy 20"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), q("20"));
    item(*menu, q("Copy Line with Answer"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), q("20 = 20"));
    item(*menu, q("Copy Total 30"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), q("30"));
    item(*menu, q("Insert Reference to Line 2"))->trigger();
    EXPECT_EQ(sheet->line(3), q("5 @2"));
    // The answer gone by the time it is chosen: the alert instead.
    sheet->setText(q("10\nword"));
    item(*menu, q("Copy 20"))->trigger();
    // Still the total copied above: the item made for "20" looks at its line again when it is
    // triggered, finds "word" without an answer and leaves the clipboard as it was.
    EXPECT_EQ(QApplication::clipboard()->text(), q("30"));
}

// Opening it

class LineMenuOpening : public ::testing::Test {
protected:
    LineMenuOpening()
    {
        view.resize(500, 300);
        view.show();
        view.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view, TestSupport::hangMs));
        view.setFocus();
        view.loadPlainText(q("one\ntwo\nthree"));
        // Stands in for the code that builds the real menu. The view has to open what this
        // returns, and the noted numbers show which line it asked for and how often.
        view.setLineMenu([this](qsizetype line) {
            asked.push_back(line);
            auto* menu = new QMenu(&view);
            menu->addAction(q("item"));
            opened = menu;
            return menu;
        });
    }
    ~LineMenuOpening() override { closeMenu(); }

    void caretTo(int position)
    {
        QTextCursor cursor(view.document());
        cursor.setPosition(position);
        view.setTextCursor(cursor);
    }
    // Does nothing to a menu that is already gone, since the QPointer turns null when its menu is
    // deleted. The events are then processed, so the next step does not start with the closing
    // half done.
    void closeMenu()
    {
        if (opened)
            opened->close();
        QApplication::processEvents();
    }

    SheetTextView view;
    std::vector<qsizetype> asked;
    QPointer<QMenu> opened;
};

TEST_F(LineMenuOpening, KeysOpenTheCaretLinesMenuBelowTheCaret)
{
    // Enter on the keypad carries the keypad modifier as well, which must not stop it from opening
    // the menu. Shift added to Meta+Return, or Alt in place of Meta, must not open one.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } cases[] = {
        {Qt::Key_Return, Qt::MetaModifier, true},
        {Qt::Key_Enter, Qt::MetaModifier | Qt::KeypadModifier, true},
        {Qt::Key_F10, Qt::ShiftModifier, true},
        {Qt::Key_Return, Qt::MetaModifier | Qt::ShiftModifier, false},
        {Qt::Key_Return, Qt::AltModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Loaded anew for each case, because a key that opens no menu may go on to change the
        // text.
        view.loadPlainText(q("one\ntwo\nthree"));
        caretTo(6);   // in "two"
        asked.clear();
        QTest::keyClick(&view, c.key, c.modifiers);
        EXPECT_EQ(asked.size(), c.opens ? 1u : 0u);
        if (!c.opens)
            continue;
        EXPECT_EQ(asked.front(), 1);
        EXPECT_EQ(view.plainText(), q("one\ntwo\nthree")) << "the key went on to the text";
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->isVisible());
        const QRect caret = view.cursorRect();
        // A popup is a window of its own, so its position is global and has to be brought into the
        // viewport before it is compared with the caret.
        const QPoint corner = view.viewport()->mapFromGlobal(opened->pos());
        EXPECT_NEAR(corner.x(), caret.left(), 2);
        EXPECT_NEAR(corner.y(), caret.bottom() + 2, 3);
        closeMenu();
    }

    // The context-menu key comes as a context-menu event.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), view.viewport()->mapToGlobal(QPoint(5, 5)));
    asked.clear();
    QApplication::sendEvent(view.viewport(), &menuKey);
    EXPECT_EQ(asked, std::vector<qsizetype>{1});
}

TEST_F(LineMenuOpening, ASecondaryClickOpensTheClickedLinesMenu)
{
    caretTo(0);
    // The rows start at 8 and are 24 high, so 8 + 24 + 12 = 44 is the middle of the second. Three
    // rows end at 80, which leaves 280 well below the text.
    const struct {
        int y;
        qsizetype line;
    } cases[] = {
        {8 + 24 + 12, 1},   // the middle of line 2, the caret on line 1
        {8 + 48 + 12, 2},
        {280, 2},           // below the last line: the last line
    };
    for (const auto& c : cases) {
        asked.clear();
        const QPoint at(40, c.y);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &click);
        EXPECT_EQ(asked, std::vector<qsizetype>{c.line}) << c.y;
        closeMenu();
    }
    // Opening the menu for another line must leave the caret where it was.
    EXPECT_EQ(view.textCursor().position(), 0);
}
