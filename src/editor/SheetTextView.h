// SPDX-License-Identifier: MIT
#pragma once

#include "editor/Colouring.h"
#include "editor/Look.h"
#include "editor/SheetLayout.h"
#include "editor/SheetRenderer.h"
#include "engine/LineResult.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AnswerColumn;
class ColumnMouse;
class Gutter;
class LineRefs;
class QMenu;
class QScrollBar;

// The text view in which the user edits a sheet. Its document is laid out
// by SheetLayout in rows of one height and coloured by Colouring; the view
// paints everything itself, through SheetRenderer, in one pass over the rows
// that need it: the paper, the selection as rounded boxes, the current-line
// band, the text in the colours of its roles, the answers, the line numbers
// and the caret. Qt's own caret and selection never show. An edit colours
// only the blocks it touched.
//
// Its helpers (the answer column, the mouse on it, the line references, the
// caret, the line numbers) reach it through its public interface and tell
// it what happened through signals.
//
// Geometry given out is in the viewport's coordinates (the visible part,
// scrolled); the layout's is the document's.
class SheetTextView : public QTextEdit {
    Q_OBJECT
public:
    // The text's left inset, and where the line numbers end.
    static constexpr qreal inset = 14;
    static constexpr qreal padding = 5;
    static constexpr qreal textLeft = inset + padding;
    static constexpr qreal insetTop = 8;

    // Lines longer than this (in UTF-16 units) show in one ink, unshaped.
    static constexpr int plainFrom = Colouring::plainFrom;

    explicit SheetTextView(QWidget* parent = nullptr);
    ~SheetTextView() override;

    SheetLayout& sheetLayout() const { return *m_layout; }

    // Shows `text` from its first line, in the form a view can hold line
    // for line, and forgets the undo history: nothing typed on another
    // sheet can be undone into this one.
    void loadPlainText(const QString& text);
    // The text as the sheet stores it.
    const QString& plainText() const;
    // The lines the user changed since the last call, as the sheet stores
    // them: the sheet's lines [first, first + removed) are now `lines`.
    // None when no line changed.
    struct LineChange {
        qsizetype first = 0;
        qsizetype removed = 0;
        QStringList lines;
    };
    std::optional<LineChange> takeLineChange();

    // One answer per line, and the subtotal under the last line; each
    // setter redraws only on a change.
    const QList<LineResult>& results() const { return m_results; }
    void setResults(const QList<LineResult>& results);
    const std::optional<LineResult>& trailingSubtotal() const { return m_trailingSubtotal; }
    void setTrailingSubtotal(const std::optional<LineResult>& subtotal);

    // The answer column's wanted width (none: the default of the text size)
    // and whether the answers are hidden; the text wraps before the column.
    std::optional<qreal> column() const { return m_column; }
    void setColumn(std::optional<qreal> wanted);
    bool answersHidden() const { return m_answersHidden; }
    void setAnswersHidden(bool hidden);
    // The column's width in this view, shown or not.
    qreal columnWidth() const;
    // Whether a point lies on the column's left edge.
    bool onEdge(const QPointF& point) const;
    // The width the text's container takes: the text wraps `2 × padding`
    // inside it.
    qreal containerWidth() const;

    // Colours the whole text again for these names (the sheet's defined
    // names, in lower case); only lines whose colours change are laid out.
    void highlight(const QSet<QString>& names);
    const QSet<QString>& names() const { return m_colouring->names(); }

    // The rectangle of a whole line (all its rows), none past the lines.
    std::optional<QRectF> lineRect(qsizetype line) const;
    // The line of the selection's start, from 0.
    qsizetype currentLineIndex() const;
    // Where the caret is drawn; none while it is hidden.
    std::optional<QRectF> caretRect() const;
    // How far the text is scrolled: a point of the viewport plus this is
    // the document's.
    QPointF scrolled() const;

    // The line numbers: shown by the setting, or while the pointer is over
    // them with the setting "hover"; they fade in and out.
    Gutter& gutter() const { return *m_gutter; }
    bool gutterShown() const;
    bool gutterHot() const;
    qreal gutterOpacity() const;

    // Marks the whole view for painting.
    void redraw();
    // The renderer of the paint under way (or of the last one): the worn
    // look at the current text size.
    const SheetRenderer& renderer() const { return m_renderer; }

    // The answer column, and the mouse on it, which sets the row under the
    // pointer, the row reading "Copied" for a moment and whether the
    // pointer is on the column's edge.
    const AnswerColumn& answers() const { return *m_answers; }
    ColumnMouse& columnMouse() const { return *m_mouse; }
    std::optional<qsizetype> hovered() const { return m_hovered; }
    void setHovered(std::optional<qsizetype> row);
    std::optional<qsizetype> copied() const { return m_copied; }
    void setCopied(std::optional<qsizetype> row);
    bool edgeHot() const { return m_edgeHot; }
    void setEdgeHot(bool hot);
    qreal widest() const;

    // The caret shows while the view has the keyboard in the active
    // window and nothing is selected; it keeps its blink while it stays
    // put, unless `fresh` starts the blink afresh.
    class Cursor;
    Cursor& cursor() const { return *m_cursor; }
    void updateCursor(bool fresh);
    // Line references, each shown as a pill.
    //
    // The characters [from, to) as the sheet stores them: a pill is "@"
    // and its line number.
    QString plainText(int from, int to) const;
    // A reference to line `targetLine` (from 1) in place of the selection,
    // or at position `at`, as one undoable edit, with a space on either side
    // where it would touch a word; the caret ends after it and the view
    // takes the keyboard.
    void insertLineReference(qint64 targetLine, std::optional<int> at = std::nullopt);
    // Shows the answers in the pills; `force` measures every pill again.
    void refreshPills(bool force);
    // Turns typed references into pills, all but one the caret still ends.
    void convertTypedLineRefs();
    LineRefs& lineRefs() const { return *m_refs; }

    // What the host provides: the menu of a line (from 0), and whether the
    // caret's line has an answer to copy. Both are asked for at the moment,
    // so they stay functions that answer rather than signals.
    void setLineMenu(std::function<QMenu*(qsizetype line)> make) { m_lineMenu = std::move(make); }
    void setLineHasAnswer(std::function<bool()> hasAnswer) { m_lineHasAnswer = std::move(hasAnswer); }
    // Whether Copy has something to copy: a selection, or the line's answer.
    bool canCopy() const;
    // Opens the menu of the caret's line just below the caret.
    void showLineMenu();

public slots:
    // The edit commands, also reached by name through the focus widget.
    // Only plain text goes to the clipboard, pills as "@N".
    void copy();
    void cut();
    void paste();
    void undo();
    void redo();
    // Makes the selected lines comments, or lines again when all are.
    void toggleComment();

signals:
    // The user changed the text (typing, pasting, undo); loading does not
    // count.
    void textEdited();
    // Copy with nothing selected: the caret line's answer is wanted.
    void onCopyLine();
    // From the answer column: an answer clicked to copy, the widest answer
    // (once per change), a width dragged from the column's edge (none: the
    // default width), the pointer coming onto the edge or leaving it.
    void onCopy(const QString& answer);
    void onWidest(qreal widest);
    void onColumn(std::optional<qreal> width);
    void onEdgeHot(bool hot);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    QMimeData* createMimeDataFromSelection() const override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void contentsChanged(int from, int charsRemoved, int charsAdded);
    // The stored text of these lines (ascending) again, after their pills
    // changed number without an edit of theirs.
    void refreshLines(const std::vector<int>& lines);
    // The keys of the line menu, the clipboard, Undo and comments.
    bool editingKey(QKeyEvent* event);
    void popUpLineMenu(qsizetype line, const QPoint& at);
    // A line's text as the sheet stores it.
    QString plainLine(const QTextBlock& block) const;
    // Fonts, colours and sizes follow the settings again.
    void restyle();
    void restyleLater();
    SheetLayout::Metrics wantedMetrics() const;
    void fitContainer();
    bool showsCurrentLine() const;
    std::optional<QRectF> caretInDocument() const;
    // Scrolls the caret's whole row into view, as the text edit scrolls
    // only the glyphs' height into it.
    void revealCaretRow();
    // What a paint of `area` (in the document) shows.
    SheetRenderer::Sheet shown(const QRectF& area) const;

    SheetLayout* m_layout = nullptr;
    LineRefs* m_refs = nullptr;
    Gutter* m_gutter = nullptr;
    std::unique_ptr<Colouring> m_colouring;
    SheetRenderer m_renderer;
    std::function<QMenu*(qsizetype)> m_lineMenu;
    std::function<bool()> m_lineHasAnswer;
    QList<LineResult> m_results;
    std::optional<LineResult> m_trailingSubtotal;
    std::optional<qreal> m_column;
    bool m_answersHidden = false;

    // Lines [first, end) are new since the last change was taken: `added`
    // more than the sheet's lines they replace.
    struct Changed {
        qsizetype first = 0;
        qsizetype end = 0;
        qsizetype added = 0;
    };
    // Old lines [first, lastOld] are now lines [first, lastNew].
    void noteChange(qsizetype first, qsizetype lastOld, qsizetype lastNew);
    std::optional<Changed> m_changed;
    int m_blockCount = 1;
    // The text as the sheet stores it, joined when asked for.
    mutable QString m_plain;
    mutable bool m_plainValid = true;
    bool m_loading = false;
    QScrollBar* m_scroller = nullptr;
    bool m_restyleQueued = false;

    // The answer column, the mouse on it, the caret.
    void redrawRow(std::optional<qsizetype> row);
    // On the next turn, once the edit or the event at hand is over; a
    // fresh update asked for meanwhile wins.
    void updateCursorLater(bool fresh);
    std::unique_ptr<AnswerColumn> m_answers;
    std::unique_ptr<ColumnMouse> m_mouse;
    std::unique_ptr<Cursor> m_cursor;
    std::optional<qsizetype> m_hovered;
    std::optional<qsizetype> m_copied;
    bool m_edgeHot = false;
    std::optional<bool> m_cursorQueued;   // fresh or not
};
