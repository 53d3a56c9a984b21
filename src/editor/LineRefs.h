// SPDX-License-Identifier: MIT
#pragma once

#include "editor/Pill.h"

#include <QObject>
#include <QTextFormat>
#include <QTextObjectInterface>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QTextBlock;
class QTextFragment;
class SheetTextView;

// The line references of the sheet text view. In the view's text every
// reference ("@" and a line number) is a pill: one object character whose
// format carries the pill's id, with a table of each pill's line and what it
// shows. Whatever leaves the view (the sheet's text, the clipboard, a drag)
// reads "@N" in its place.
//
// Pills keep pointing at the same lines while lines are added or removed
// above them. Each renumbering is one more item of the undo step of the
// edit that caused it, so Undo and Redo bring the numbers back with the
// text, and nothing is renumbered anew while they run. A typed reference
// becomes a pill once the caret leaves its end; when a key press completes
// it, in that key's undo step, so Undo gives back "@12" as typed.
//
// Relabelling on new answers touches only the table and lays out again the
// lines whose pills changed: it never makes an undo step.
//
// Each block's user state tells whether it may hold pills, so that walks
// over all pills pass lines without them quickly.
class LineRefs : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int objectType = QTextFormat::UserObject + 1;
    static constexpr int idProperty = QTextFormat::UserProperty + 1;

    explicit LineRefs(SheetTextView& view);
    ~LineRefs() override;

    // Replaces the whole text (in the view's form) with every reference a
    // pill, and forgets the undo history.
    void load(const QString& text);

    // A line, or the characters [from, to) of the text, with every pill
    // written "@N": the text as the sheet stores it.
    QString plainLine(const QTextBlock& block) const;
    QString plainText(int from, int to) const;
    // The line the pill at `position` refers to; none without a pill there.
    std::optional<qint64> targetAt(int position) const;
    // What the pill at `position` shows; none without a pill there.
    std::optional<Pill::Display> displayAt(int position) const;

    // Shows the view's answers in the pills. Only lines whose pills changed
    // label or state are measured again, unless `force`.
    void refresh(bool force);
    // Turns typed references into pills, all but one the caret still ends.
    void convertTyped();
    // A pill to line `target` (from 1) over the selection, or at `at`,
    // with a space either side where words would otherwise touch it.
    void insert(qint64 target, std::optional<int> at);

    // Runs an edit of the user's as one undo step together with the
    // renumbering it causes and the references it completes.
    void step(const std::function<void()>& edit);
    // Whether a key press, or text an input method puts in, has to run as
    // such a step: it may change the number of lines or complete a reference.
    bool needsStep(const QKeyEvent* event) const;
    bool needsStep(int key, const QString& typed) const;
    // After an edit that ran outside a step: its renumbering and the
    // references it completed.
    void settle();
    // Runs Undo or Redo; nothing is renumbered or converted meanwhile.
    // True when it changed numbers alone, which no text change tells.
    bool replay(const std::function<void()>& undoOrRedo);

    // QTextObjectInterface: the pill's size and its drawing.
    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

signals:
    // Pills on these lines (ascending) refer to other lines now, without
    // an edit of those lines: their stored text changed.
    void linesRenumbered(const std::vector<int>& lines);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        qint64 target = 1;
        Pill::Display shown;
    };
    // Shared with the undo items, which outlive nothing but may outlive us.
    struct Table {
        std::vector<Entry> pills;   // by id
        std::vector<int> replayed;  // ids an undo item set back or again
    };
    struct Change {
        int id;
        qint64 before;
        qint64 after;
    };
    class Renumbering;

    // The character that stands for a pill in the text.
    static constexpr QChar objectMark = QChar::ObjectReplacementCharacter;
    // Notes in the block whether it may hold pills.
    static void notePills(QTextBlock block, const QString& text);

    QTextCharFormat makePill(qint64 target, qsizetype line);
    // The pill id of a fragment, or -1; the second also makes sure the
    // fragment is the object mark, for what leaves the view.
    int pillId(const QTextFragment& fragment) const;
    int writtenPillId(const QTextFragment& fragment) const;
    const Entry* entryAt(int position) const;
    // Calls `visit(line, id)` for every pill, in the order of the text.
    template<typename Visit>
    void forEachPill(Visit visit) const;

    void contentsChanged(int from, int charsRemoved, int charsAdded);
    void renumber(int from, int delta);
    // The stored text of the lines holding pills an undo item changed.
    void refreshReplayed();
    // Puts the recorded renumbering on the undo stack; inside an edit block.
    void flush(bool marker);
    void selectionMoved();
    void queueConvert();
    void queueSettle();

    SheetTextView& m_view;
    std::shared_ptr<Table> m_table;
    mutable std::vector<int> m_formatPills;   // pill id by char format index; -1 none, -2 not looked at
    std::vector<int> m_unscanned;             // lines holding "@" changed since the last conversion, ascending
    std::vector<Change> m_pending;            // renumbering not yet on the undo stack
    int m_blockCount = 1;
    quint64 m_changes = 0;
    bool m_linesChanged = false;   // the line count changed since the last flush
    bool m_loading = false;
    bool m_internal = false;       // our own edit: converting
    bool m_inStep = false;
    bool m_replaying = false;
    bool m_mouseDown = false;
    bool m_convertQueued = false;
    bool m_settleQueued = false;
};
