// SPDX-License-Identifier: MIT
#include "editor/LineMenu.h"

#include "editor/SheetTextView.h"
#include "engine/Syntax.h"
#include "model/Preferences.h"
#include "model/Sheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPointer>

// Builds the context menu of a sheet line and ties it to a text view. attach() hands the view a
// callback that calls make() with the sheet's present state; make() asks the sheet which answer,
// total and browser items apply and adds them as MenuActions, which run their callback when
// triggered. A menu can outlive the sheet or the editor, so the callbacks hold QPointers and check
// them before use.
MenuAction::MenuAction(const QString& title, std::function<void()> run, QObject* parent)
    : QAction(title, parent), m_run(std::move(run))
{
    connect(this, &QAction::triggered, this, [this] {
        if (m_run)
            m_run();
    });
}

namespace LineMenu {

namespace {

// What the browser would be asked: the line as written, its signs made
// typeable.
QString browserExpression(const Sheet& sheet, qsizetype line)
{
    // Only the expression part of the split line is kept; with the three signs replaced, "6 × 2 −
    // 1" becomes "6 * 2 - 1".
    QString expression = Syntax::split(sheet.line(line), Preferences::shared().nameSign()).expression;
    expression.replace(QChar(0x00D7), u'*');
    expression.replace(QChar(0x00F7), u'/');
    expression.replace(QChar(0x2212), u'-');
    return Syntax::trimmed(expression);
}

bool isSummary(const Sheet& sheet, qsizetype line)
{
    // A line outside the list of results counts as no summary, which also keeps at() below within
    // its range.
    if (line < 0 || line >= sheet.results().size())
        return false;
    const LineResult& result = sheet.results().at(line);
    return result.derived || result.kind == LineResult::Kind::Total || result.kind == LineResult::Kind::Subtotal;
}

} // namespace

QString escaped(const QString& text)
{
    QString title = text;
    // Qt reads a single "&" in an action's title as a mnemonic mark and "&&" as the character, so
    // "A&B" goes in as "A&&B".
    title.replace(u'&', QStringLiteral("&&"));
    return title;
}

QMenu* make(qsizetype line, Sheet& sheet, bool hasSelection, std::function<void(qint64)> onInsertReference,
            QObject* editor, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QPointer<Sheet> model(&sheet);
    const std::optional<QString> answer = sheet.answer(line);
    if (answer) {
        menu->addAction(new MenuAction(QStringLiteral("Copy ") + escaped(*answer), [model, line] {
            if (!model)
                return;
            // A newer evaluation may have taken the answer away meanwhile.
            if (const auto now = model->answer(line))
                model->copy(*now);
            else
                model->beep();
        }, menu));
        menu->addAction(new MenuAction(QStringLiteral("Copy Line with Answer"), [model, line] {
            if (model)
                model->copyLineWithAnswer(line);
        }, menu));
        if (onInsertReference)
            menu->addAction(new MenuAction(QStringLiteral("Insert Reference to Line ") + QString::number(line + 1),
                                           [onInsertReference, line] { onInsertReference(line + 1); }, menu));
    }
    const std::optional<QString> total = sheet.blockTotal(line);
    if (total && (!answer || *total != *answer)) {
        // The total is captured by value: this item copies the amount in its title even if the
        // sheet has changed since, while the answer's item above asks the sheet anew.
        menu->addAction(new MenuAction(QStringLiteral("Copy Total ") + escaped(*total), [model, total] {
            if (model)
                model->copy(*total);
        }, menu));
    }
    if (Preferences::shared().openInBrowser() && !isSummary(sheet, line) && !browserExpression(sheet, line).isEmpty()) {
        if (!menu->isEmpty())
            menu->addSeparator();
        menu->addAction(new MenuAction(QStringLiteral("Open Line in Browser"), [model, line] {
            if (model)
                model->openOnWeb(line);
        }, menu));
    }
    if (!menu->isEmpty())
        menu->addSeparator();
    const QPointer<QObject> target(editor);
    // Capturing by reference works only because this lambda is called before make() returns. The
    // action's own callback lives on, so it copies the pointer and the slot's name; the name is
    // kept as a bare address and has to be a string literal.
    const auto command = [&](const QString& title, const char* slot, bool enabled) {
        auto* action = new MenuAction(title, [target, slot] {
            if (target)
                QMetaObject::invokeMethod(target, slot);
        }, menu);
        action->setEnabled(enabled);
        menu->addAction(action);
    };
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    command(QStringLiteral("Cut"), "cut", hasSelection);
    command(QStringLiteral("Copy"), "copy", hasSelection);
    command(QStringLiteral("Paste"), "paste", clipboard && clipboard->hasText());
    // A parent, where given, owns the menu; without one the caller has to delete it.
    return menu;
}

void attach(SheetTextView& view, Sheet& sheet)
{
    const QPointer<Sheet> model(&sheet);
    const QPointer<SheetTextView> editor(&view);
    view.setLineMenu([model, editor](qsizetype line) {
        // The sheet may be gone while its window closes.
        if (!model)
            return new QMenu(editor);
        return make(line, *model, editor->textCursor().hasSelection(),
                    [editor](qint64 target) {
                        if (editor)
                            editor->insertLineReference(target);
                    },
                    editor, editor);
    });
    // With the sheet as context, the connection ends when the sheet is destroyed, so the captured
    // references are not used after that.
    QObject::connect(&view, &SheetTextView::onCopyLine, &sheet, [&sheet, &view] {
        if (const auto answer = sheet.answer(view.currentLineIndex()))
            sheet.copy(*answer);
        else
            sheet.beep();
    });
    view.setLineHasAnswer(
        [model, editor] { return model && editor && model->answer(editor->currentLineIndex()).has_value(); });
}

} // namespace LineMenu
