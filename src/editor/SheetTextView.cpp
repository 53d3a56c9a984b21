// SPDX-License-Identifier: MIT
#include "editor/SheetTextView.h"

#include "editor/AnswerColumn.h"
#include "editor/ColumnMouse.h"
#include "editor/Cursor.h"
#include "editor/Gutter.h"
#include "editor/LineRefs.h"
#include "editor/Pill.h"
#include "editor/ViewText.h"
#include "model/Appearance.h"
#include "model/Notifications.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

constexpr int scrollerWidth = 8;

} // namespace

SheetTextView::SheetTextView(QWidget* parent)
    : QTextEdit(parent), m_renderer(SheetRenderer::worn())
{
    auto* document = new QTextDocument(this);
    m_layout = new SheetLayout(document);
    document->setDocumentLayout(m_layout);
    m_colouring = std::make_unique<Colouring>(*document);
    connect(document, &QTextDocument::contentsChange, this, &SheetTextView::contentsChanged);
    setDocument(document);
    m_answers = std::make_unique<AnswerColumn>(*this);
    connect(m_answers.get(), &AnswerColumn::onWidest, this, &SheetTextView::onWidest);
    m_mouse = std::make_unique<ColumnMouse>(*this);
    connect(m_mouse.get(), &ColumnMouse::onCopy, this, &SheetTextView::onCopy);
    connect(m_mouse.get(), &ColumnMouse::onColumn, this, &SheetTextView::onColumn);
    m_cursor = std::make_unique<Cursor>();
    connect(m_cursor.get(), &Cursor::changed, this, [this](const QRectF& area) {
        viewport()->update(area.translated(-scrolled()).toAlignedRect());
    });
    connect(document, &QTextDocument::blockCountChanged, this, [this] { m_answers->countLines(); });
    // After the stored text follows an edit, so that renumbered pills can
    // bring their lines up to date.
    m_refs = new LineRefs(*this);
    connect(m_refs, &LineRefs::linesRenumbered, this, &SheetTextView::refreshLines);
    m_layout->setObjectDescent([](const QTextFormat& format) {
        return format.objectType() == LineRefs::objectType ? Pill::descent() : 0;
    });

    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    // The layout wraps at the width the view gives it; a fixed width keeps
    // the text edit from asking for a whole new layout at every resize.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setLineWrapColumnOrWidth(QWIDGETSIZE_MAX);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroller floats over the text's right margin instead of taking
    // width from it: the text never wraps anew because a scroller appeared.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller = new QScrollBar(Qt::Vertical, this);
    m_scroller->setCursor(Qt::ArrowCursor);
    m_scroller->hide();
    QScrollBar* hidden = verticalScrollBar();
    connect(hidden, &QScrollBar::rangeChanged, this, [this](int min, int max) {
        m_scroller->setRange(min, max);
        m_scroller->setPageStep(verticalScrollBar()->pageStep());
        m_scroller->setVisible(max > min);
    });
    connect(hidden, &QScrollBar::valueChanged, m_scroller, &QScrollBar::setValue);
    connect(hidden, &QScrollBar::valueChanged, this, [this] { m_mouse->scrolled(); });
    connect(m_scroller, &QScrollBar::valueChanged, hidden, &QScrollBar::setValue);
    viewport()->setAutoFillBackground(false);
    setMouseTracking(true);
    // Sheets are questions and numbers: an input method's guesses at the
    // next word only get in the way.
    setInputMethodHints(Qt::ImhNoPredictiveText);

    m_gutter = new Gutter(this);
    connect(m_gutter, &Gutter::faded, this, [this] {
        viewport()->update(QRect(0, 0, int(textLeft) + 1, viewport()->height()));
    });
    connect(m_gutter, &Gutter::switched, this, &SheetTextView::redraw);

    restyle();
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!m_loading)
            emit textEdited();
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        revealCaretRow();
        redraw();
        updateCursorLater(true);
    });
    connect(this, &QTextEdit::selectionChanged, this, [this] {
        redraw();
        updateCursorLater(true);
    });
    connect(this, &QTextEdit::textChanged, this, [this] { updateCursorLater(true); });
    // Rows laid out anew can move the caret's row.
    connect(m_layout, &SheetLayout::update, this, [this] { updateCursorLater(false); });
    connect(&Notifications::shared(), &Notifications::themeChanged, this, &SheetTextView::restyle);
    connect(&Notifications::shared(), &Notifications::namingChanged, this, [this] { highlight(names()); });
    // Colours live in the line formats, so a new appearance colours again;
    // a settings change announces the theme right after, and one pass serves both.
    connect(&Appearance::shared(), &Appearance::changed, this, &SheetTextView::restyleLater);
}

SheetTextView::~SheetTextView() = default;

// The text

void SheetTextView::loadPlainText(const QString& text)
{
    m_loading = true;
    m_refs->load(ViewText::viewForm(text));
    document()->setModified(false);
    m_loading = false;
    // The sheet holds what was loaded: no line is new to it.
    m_changed.reset();
    setTextCursor(QTextCursor(document()));
    verticalScrollBar()->setValue(0);
}

const QString& SheetTextView::plainText() const
{
    if (!m_plainValid) {
        QString text;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            if (block != document()->begin())
                text += u'\n';
            text += plainLine(block);
        }
        m_plain = std::move(text);
        m_plainValid = true;
    }
    return m_plain;
}

QString SheetTextView::plainLine(const QTextBlock& block) const
{
    return m_refs->plainLine(block);
}

QString SheetTextView::plainText(int from, int to) const
{
    return m_refs->plainText(from, to);
}

std::optional<SheetTextView::LineChange> SheetTextView::takeLineChange()
{
    const std::optional<Changed> changed = std::exchange(m_changed, std::nullopt);
    if (!changed)
        return std::nullopt;
    LineChange change;
    change.first = changed->first;
    change.removed = changed->end - changed->first - changed->added;
    QTextBlock block = document()->findBlockByNumber(int(changed->first));
    for (qsizetype line = changed->first; line < changed->end && block.isValid(); ++line, block = block.next())
        change.lines.append(plainLine(block));
    return change;
}

void SheetTextView::noteChange(qsizetype first, qsizetype lastOld, qsizetype lastNew)
{
    m_plainValid = false;
    const qsizetype added = lastNew - lastOld;
    if (!m_changed) {
        m_changed = Changed{first, lastNew + 1, added};
        return;
    }
    // One run of lines covers this change and the ones before it; the lines
    // after this change's old ones move with it.
    Changed& changed = *m_changed;
    const qsizetype end = changed.end > lastOld + 1 ? changed.end + added : lastNew + 1;
    changed.first = std::min(changed.first, first);
    changed.end = std::max(end, lastNew + 1);
    changed.added += added;
}

void SheetTextView::contentsChanged(int from, int, int charsAdded)
{
    QTextDocument* doc = document();
    const int oldCount = std::exchange(m_blockCount, doc->blockCount());
    auto span = SheetLayout::span(doc, from, charsAdded, oldCount);
    if (!span)
        span = SheetLayout::Span{0, m_blockCount - 1, oldCount - 1};
    noteChange(span->first, span->lastOld, span->lastNew);
    m_colouring->takeStyles();
    QTextBlock block = doc->findBlockByNumber(span->first);
    // Inside the change: the layout that follows measures the colours too.
    for (int number = span->first; number <= span->lastNew && block.isValid(); ++number, block = block.next())
        m_colouring->colour(block, false);
}

void SheetTextView::refreshLines(const std::vector<int>& lines)
{
    if (!lines.empty())
        noteChange(lines.front(), lines.back(), lines.back());
}

// Fonts, sizes and colours

SheetLayout::Metrics SheetTextView::wantedMetrics() const
{
    SheetLayout::Metrics metrics;
    metrics.lineHeight = Look::lineHeight();
    metrics.baseline = Look::baseline();
    metrics.left = textLeft;
    metrics.top = insetTop;
    metrics.width = containerWidth() - 2 * padding;
    return metrics;
}

void SheetTextView::fitContainer()
{
    // Only a new width lays the text out again.
    m_layout->setMetrics(wantedMetrics());
}

void SheetTextView::restyle()
{
    m_restyleQueued = false;
    const QFont& text = Look::fonts().text;
    const bool newFont = document()->defaultFont() != text;
    if (newFont) {
        setFont(text);
        document()->setDefaultFont(text);
    }
    const SheetLayout::Metrics metrics = wantedMetrics();
    const bool relayout = newFont || metrics != m_layout->metrics();
    // A new size lays out everything once, with the new colours in it (and
    // the pills measured in the new fonts).
    m_colouring->colourAll(!relayout);
    if (metrics != m_layout->metrics())
        m_layout->setMetrics(metrics);
    else if (relayout)
        m_layout->relayout();
    m_gutter->follow();
    // A thin handle in the faint colour, a little stronger under the pointer.
    const QColor handle = Look::faint();
    const auto rgba = [&handle](int alpha) {
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(handle.red()).arg(handle.green()).arg(handle.blue()).arg(alpha);
    };
    m_scroller->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 28px; }"
                       "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: %3; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(scrollerWidth - 2)
            .arg(rgba(115), rgba(205)));
    m_answers->measure();
    redraw();
    updateCursor(true);
}

void SheetTextView::restyleLater()
{
    if (m_restyleQueued)
        return;
    m_restyleQueued = true;
    QTimer::singleShot(0, this, [this] {
        if (m_restyleQueued)
            restyle();
    });
}

// Geometry

QPointF SheetTextView::scrolled() const
{
    return {qreal(horizontalScrollBar()->value()), qreal(verticalScrollBar()->value())};
}

std::optional<QRectF> SheetTextView::lineRect(qsizetype line) const
{
    if (line < 0 || line >= document()->blockCount())
        return std::nullopt;
    const QRectF rows = m_layout->rect(int(line));
    return QRectF(0, rows.top() - scrolled().y(), containerWidth(), rows.height());
}

qsizetype SheetTextView::currentLineIndex() const
{
    const int start = std::min(textCursor().selectionStart(), document()->characterCount() - 1);
    return document()->findBlock(start).blockNumber();
}

bool SheetTextView::showsCurrentLine() const
{
    return qEnvironmentVariableIsSet("RECKONETTE_CURSOR") || isActiveWindow();
}

std::optional<QRectF> SheetTextView::caretInDocument() const
{
    const QTextCursor cursor = textCursor();
    // The view keeps the keys of its window while another window is active.
    if (cursor.hasSelection() || window()->focusWidget() != this || !showsCurrentLine())
        return std::nullopt;
    const QTextBlock block = cursor.block();
    m_layout->prepare(block.blockNumber());
    const int inBlock = cursor.position() - block.position();
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    const SheetLayout::Metrics& metrics = m_layout->metrics();
    const qreal x = metrics.left + (line.isValid() ? line.cursorToX(inBlock) : 0);
    const qreal rowTop = m_layout->top(block.blockNumber()) + (line.isValid() ? line.lineNumber() : 0) * metrics.lineHeight;
    const QFontMetricsF font(Look::fonts().text);
    const qreal height = std::ceil(font.ascent() + font.descent()) + 2;
    const qreal bottom = rowTop + (metrics.lineHeight + height) / 2;
    return QRectF(x - 1, bottom - height, 2, height);
}

std::optional<QRectF> SheetTextView::caretRect() const
{
    if (const auto caret = caretInDocument())
        return caret->translated(-scrolled());
    return std::nullopt;
}

void SheetTextView::revealCaretRow()
{
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const int number = block.blockNumber();
    const int row = m_layout->rowOf(block, cursor.position() - block.position());
    const qreal lineHeight = m_layout->metrics().lineHeight;
    qreal top = m_layout->top(number) + row * lineHeight;
    qreal bottom = top + lineHeight;
    // The first and the last row come with the margin beside them, the
    // last one with the sheet's last subtotal too.
    if (number == 0 && row == 0)
        top = 0;
    if (!block.next().isValid() && row == m_layout->rows(number) - 1)
        bottom += insetTop + (m_layout->rowBelow() ? lineHeight : 0);
    QScrollBar* bar = verticalScrollBar();
    const int visible = viewport()->height();
    if (top < bar->value())
        bar->setValue(int(std::floor(top)));
    else if (bottom > bar->value() + visible)
        bar->setValue(int(std::ceil(bottom)) - visible);
}

void SheetTextView::redraw()
{
    viewport()->update();
}

// Painting

void SheetTextView::paintEvent(QPaintEvent* event)
{
    m_renderer = SheetRenderer::worn();
    QPainter painter(viewport());
    m_renderer.paper(painter, event->rect());
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF shift = scrolled();
    painter.translate(-shift);
    // From here on the document's coordinates.
    const QRectF area = QRectF(event->rect()).translated(shift);
    m_layout->prepare(area);
    m_renderer.paint(painter, area, shown(area));
}

SheetRenderer::Sheet SheetTextView::shown(const QRectF& area) const
{
    SheetRenderer::Sheet sheet;
    sheet.document = document();
    sheet.layout = m_layout;
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        sheet.selectionStart = cursor.selectionStart();
        sheet.selectionEnd = cursor.selectionEnd();
    }
    sheet.currentLine = currentLineIndex();
    sheet.band = !cursor.hasSelection() && showsCurrentLine();
    sheet.visible = QRectF(scrolled(), viewport()->size());
    sheet.numbers = m_gutter->opacity();
    sheet.answers = m_answers->painted(area);
    sheet.caret = m_cursor->shown();
    return sheet;
}

// Colours and line numbers

void SheetTextView::highlight(const QSet<QString>& names)
{
    m_colouring->highlight(names);
}

bool SheetTextView::gutterShown() const
{
    return m_gutter->shown();
}

bool SheetTextView::gutterHot() const
{
    return m_gutter->hot();
}

qreal SheetTextView::gutterOpacity() const
{
    return m_gutter->opacity();
}

// Events

void SheetTextView::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    fitContainer();
    const QRect area = viewport()->geometry();
    m_scroller->setGeometry(area.right() + 1 - scrollerWidth - 1, area.top() + 2, scrollerWidth, area.height() - 4);
    m_scroller->setPageStep(verticalScrollBar()->pageStep());
    updateCursor(false);
}

void SheetTextView::keyPressEvent(QKeyEvent* event)
{
    if (editingKey(event))
        return;
    const auto type = [this, event] {
        // Shift+Return would put a line separator inside the line; a sheet's
        // lines end only in line feeds.
        const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::ShiftModifier) {
            QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                            event->isAutoRepeat(), ushort(event->count()));
            QTextEdit::keyPressEvent(&plain);
            event->setAccepted(plain.isAccepted());
            return;
        }
        QTextEdit::keyPressEvent(event);
    };
    // A key that adds or removes lines, or completes a reference, makes one
    // undo step with the renumbering and the pill that follow from it.
    if (m_refs->needsStep(event)) {
        m_refs->step(type);
    } else {
        type();
        m_refs->settle();
    }
}

void SheetTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click on spaces, or past a line's end, places the caret
    // there rather than selecting the word before it.
    if (m_mouse->doubleClick(*event))
        return;
    if (event->button() == Qt::LeftButton && !event->modifiers()) {
        const QPointF point = event->position() + scrolled();
        const int number = m_layout->blockAt(point.y());
        const QTextBlock block = document()->findBlockByNumber(number);
        m_layout->prepare(number);
        const QTextLayout* layout = block.layout();
        const int row = std::clamp(int((point.y() - m_layout->top(number)) / m_layout->metrics().lineHeight), 0,
                                   std::max(0, layout->lineCount() - 1));
        const QTextLine line = layout->lineAt(row);
        if (line.isValid()) {
            const int at = line.xToCursor(point.x() - m_layout->metrics().left, QTextLine::CursorOnCharacter);
            const QString text = block.text();
            const bool pastEnd = at >= line.textStart() + line.textLength()
                                 || point.x() - m_layout->metrics().left > line.naturalTextWidth();
            if (pastEnd || (at < text.size() && text.at(at).isSpace())) {
                setTextCursor(cursorForPosition(event->position().toPoint()));
                event->accept();
                return;
            }
        }
    }
    QTextEdit::mouseDoubleClickEvent(event);
}

void SheetTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_mouse->move(*event))
        QTextEdit::mouseMoveEvent(event);
}

bool SheetTextView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        m_mouse->leave();
    if (event->type() == QEvent::ToolTip)
        return m_mouse->tooltip(*static_cast<QHelpEvent*>(event));
    return QTextEdit::viewportEvent(event);
}

void SheetTextView::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    redraw();
    updateCursorLater(true);
}

void SheetTextView::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    redraw();
    updateCursorLater(true);
}

void SheetTextView::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        redraw();
        updateCursor(true);
    }
}

void SheetTextView::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    // Pasted lines keep their line ends: no "\r" turns into an extra line.
    // Plain text, with the references it completes, in one undo step.
    m_refs->step([this, source] {
        QTextCursor cursor = textCursor();
        cursor.insertText(ViewText::viewForm(source->text()), QTextCharFormat());
        setTextCursor(cursor);
    });
    ensureCursorVisible();
}
