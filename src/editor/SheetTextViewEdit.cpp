// SPDX-License-Identifier: MIT
// The sheet text view's editing commands: line references, the clipboard,
// comments, Undo and Redo, and the line menu.
#include "editor/SheetTextView.h"

#include "editor/CommentToggle.h"
#include "editor/LineRefs.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>

// Line references

void SheetTextView::insertLineReference(qint64 targetLine, std::optional<int> at)
{
    m_refs->insert(targetLine, at);
}

void SheetTextView::refreshPills(bool force)
{
    m_refs->refresh(force);
}

void SheetTextView::convertTypedLineRefs()
{
    m_refs->convertTyped();
}

// The clipboard: plain text in and out

QMimeData* SheetTextView::createMimeDataFromSelection() const
{
    // Text alone, with "@N" for each pill: other applications get what the
    // sheet stores, and a reference pasted back becomes a pill again.
    auto* data = new QMimeData;
    const QTextCursor cursor = textCursor();
    data->setText(plainText(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

bool SheetTextView::canInsertFromMimeData(const QMimeData* source) const
{
    return source && source->hasText();
}

bool SheetTextView::canCopy() const
{
    return textCursor().hasSelection() || (m_lineHasAnswer && m_lineHasAnswer());
}

void SheetTextView::copy()
{
    if (!textCursor().hasSelection()) {
        emit onCopyLine();
        return;
    }
    QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
}

void SheetTextView::cut()
{
    if (!textCursor().hasSelection() || isReadOnly())
        return;
    copy();
    // Through the edit path: references below the cut lines are renumbered.
    m_refs->step([this] {
        QTextCursor cursor = textCursor();
        cursor.removeSelectedText();
        setTextCursor(cursor);
    });
    ensureCursorVisible();
}

void SheetTextView::paste()
{
    QTextEdit::paste();
}

void SheetTextView::undo()
{
    if (m_refs->replay([this] { QTextEdit::undo(); }))
        emit textEdited();
}

void SheetTextView::redo()
{
    if (m_refs->replay([this] { QTextEdit::redo(); }))
        emit textEdited();
}

void SheetTextView::inputMethodEvent(QInputMethodEvent* event)
{
    const auto commit = [this, event] { QTextEdit::inputMethodEvent(event); };
    if (event->commitString().isEmpty()) {
        commit();
    } else if (m_refs->needsStep(Qt::Key_unknown, event->commitString())) {
        m_refs->step(commit);
    } else {
        commit();
        m_refs->settle();
    }
}

// Comments

void SheetTextView::toggleComment()
{
    if (isReadOnly())
        return;
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // The touched lines alone, with the line end after the last one.
    const QTextBlock first = document()->findBlock(start);
    const QTextBlock last = end > start ? document()->findBlock(end - 1) : first;
    QString text;
    for (QTextBlock block = first;; block = block.next()) {
        text += block.text();
        if (block == last) {
            if (block.next().isValid())
                text += u'\n';
            break;
        }
        text += u'\n';
    }
    const int origin = first.position();
    const auto toggle = CommentToggle::toggle(text, start - origin, end - start);
    if (!toggle)
        return;
    m_refs->step([&] {
        QTextCursor editing(document());
        for (const CommentToggle::Edit& edit : toggle->edits) {
            editing.setPosition(origin + int(edit.at));
            editing.setPosition(origin + int(edit.at + edit.removed), QTextCursor::KeepAnchor);
            editing.insertText(edit.inserted, QTextCharFormat());
        }
        QTextCursor selection(document());
        selection.setPosition(origin + int(toggle->selectionStart));
        if (toggle->selectionLength > 0)
            selection.setPosition(origin + int(toggle->selectionStart + toggle->selectionLength), QTextCursor::KeepAnchor);
        setTextCursor(selection);
    });
}

// Keys and the line menu

bool SheetTextView::editingKey(QKeyEvent* event)
{
    const auto modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event->key();
    const auto handled = [event](auto&& command) {
        command();
        event->accept();
        return true;
    };
    // Super+Return opens the caret line's menu; so do the Menu key and
    // Shift+F10, since desktops often keep Super for themselves. The key
    // goes no further even when there is no menu.
    if (((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::MetaModifier)
        || (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier))
        return handled([this] { showLineMenu(); });
    if (event->matches(QKeySequence::Copy))
        return handled([this] { copy(); });
    if (event->matches(QKeySequence::Cut))
        return handled([this] { cut(); });
    if (event->matches(QKeySequence::Paste))
        return handled([this] { paste(); });
    if (event->matches(QKeySequence::Undo))
        return handled([this] { undo(); });
    if (event->matches(QKeySequence::Redo))
        return handled([this] { redo(); });
    // "/" may need Shift on the keyboard's layout.
    if (key == Qt::Key_Slash && (modifiers & ~Qt::ShiftModifier) == Qt::ControlModifier)
        return handled([this] { toggleComment(); });
    return false;
}

void SheetTextView::showLineMenu()
{
    const QTextCursor cursor = textCursor();
    // Just below the caret, also where the caret is not drawn.
    QRectF caret = caretRect().value_or(QRectF());
    if (caret.isNull()) {
        QTextCursor start = cursor;
        start.setPosition(cursor.selectionStart());
        caret = cursorRect(start);
    }
    const QPoint at = QPointF(caret.left(), caret.bottom() + 2).toPoint();
    popUpLineMenu(currentLineIndex(), viewport()->mapToGlobal(at));
}

void SheetTextView::popUpLineMenu(qsizetype line, const QPoint& at)
{
    if (!m_lineMenu)
        return;
    QMenu* menu = m_lineMenu(line);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

void SheetTextView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_lineMenu) {
        QTextEdit::contextMenuEvent(event);
        return;
    }
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        showLineMenu();
        return;
    }
    // The clicked line, also when the caret is elsewhere; below the last
    // line, the last one.
    const int position = cursorForPosition(event->pos()).position();
    popUpLineMenu(document()->findBlock(position).blockNumber(), event->globalPos());
}
