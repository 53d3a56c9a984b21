// SPDX-License-Identifier: MIT
#include "editor/Editor.h"

#include "editor/LineMenu.h"
#include "editor/SheetTextView.h"
#include "editor/ViewText.h"
#include "model/Sheet.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

Editor::Editor(Sheet& sheet, QWidget* parent)
    : QWidget(parent), m_sheet(&sheet), m_view(new SheetTextView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    m_view->setResults(sheet.results());
    // Names first, so that the text is coloured once as it loads.
    m_view->highlight(sheet.names());
    m_view->loadPlainText(sheet.text());
    m_rewrite = !ViewText::isViewForm(sheet.text());
    m_view->setTrailingSubtotal(sheet.trailingSubtotal());
    m_view->setAnswersHidden(sheet.answersHidden());
    m_view->setColumn(sheet.column());
    m_finding = sheet.finding();

    // What the answer column tells goes to the sheet, as long as there is one.
    connect(m_view, &SheetTextView::onCopy, &sheet, [&sheet](const QString& answer) { sheet.copy(answer); });
    connect(m_view, &SheetTextView::onWidest, &sheet, &Sheet::setWidest);
    connect(m_view, &SheetTextView::onColumn, &sheet, &Sheet::setColumn);
    connect(m_view, &SheetTextView::onEdgeHot, &sheet, &Sheet::setEdgeHot);

    LineMenu::attach(*m_view, sheet);
    connect(m_view, &SheetTextView::textEdited, this, &Editor::edited);
    connect(m_view, &QTextEdit::cursorPositionChanged, this, &Editor::followCursor);
    // Each update from the sheet ends by placing the caret again, which
    // restarts its blink only where it moved.
    const auto update = [this](auto change) {
        return [this, change] {
            change();
            m_view->updateCursor(false);
        };
    };
    connect(&sheet, &Sheet::textChanged, this, update([this] { sheetTextChanged(); }));
    connect(&sheet, &Sheet::resultsChanged, this, update([this] { m_view->setResults(m_sheet->results()); }));
    connect(&sheet, &Sheet::trailingSubtotalChanged, this,
            update([this] { m_view->setTrailingSubtotal(m_sheet->trailingSubtotal()); }));
    connect(&sheet, &Sheet::namesChanged, this, update([this] { namesChanged(); }));
    connect(&sheet, &Sheet::answersHiddenChanged, this,
            update([this] { m_view->setAnswersHidden(m_sheet->answersHidden()); }));
    connect(&sheet, &Sheet::columnChanged, this, update([this] { m_view->setColumn(m_sheet->column()); }));
    connect(&sheet, &Sheet::findingChanged, this, update([this] { findingChanged(); }));

    // Once the window has placed the view.
    QTimer::singleShot(0, this, &Editor::setUp);
}

Editor::~Editor() = default;

void Editor::setUp()
{
    followCursor();
    if (window()->isVisible())
        m_view->setFocus();
    if (!qEnvironmentVariableIsSet("RECKONETTE_SELECT"))
        return;
    m_selection = selectionRequest(qEnvironmentVariable("RECKONETTE_SELECT"));
    // Scrolled into a view without its size yet, the selection would stay
    // scrolled by as much as that tiny view needed: it waits for the showing.
    if (m_view->isVisible())
        selectRequested();
}

void Editor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Once the window's layout has placed the view.
    if (m_selection)
        QTimer::singleShot(0, this, &Editor::selectRequested);
}

void Editor::selectRequested()
{
    const auto request = std::exchange(m_selection, std::nullopt);
    if (!request)
        return;
    // Numbers beyond the text select what there is.
    const qint64 length = m_view->document()->characterCount() - 1;
    const qint64 start = std::clamp<qint64>(request->first, 0, length);
    const qint64 end = start + std::clamp<qint64>(request->second, 0, length - start);
    QTextCursor cursor = m_view->textCursor();
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    m_view->setTextCursor(cursor);
}

std::optional<std::pair<qint64, qint64>> Editor::selectionRequest(QStringView value)
{
    static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    QList<qint64> numbers;
    for (QStringView piece : value.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 number = piece.toLongLong(&ok);
        if (ok && integer.match(piece).hasMatch())
            numbers.append(number);
    }
    if (numbers.size() != 2)
        return std::nullopt;
    return std::pair(numbers.at(0), numbers.at(1));
}

void Editor::edited()
{
    if (!m_sheet)
        return;
    // Only the lines the edit changed go to the sheet, so a keystroke costs
    // the same on a long sheet as on a short one. A sheet text in another
    // form than the view's, or lines that no longer agree with the view's,
    // take the whole text instead.
    const auto change = m_view->takeLineChange();
    if (!change)
        return;
    m_writing = true;
    if (m_rewrite || !m_sheet->editLines(change->first, change->removed, change->lines)
        || m_sheet->lineCount() != m_view->document()->blockCount())
        m_sheet->setText(m_view->plainText());
    m_rewrite = false;
    m_writing = false;
}

void Editor::sheetTextChanged()
{
    // The model announces every assignment: what the view itself wrote comes
    // back equal and changes nothing, so the caret stays where it is.
    if (m_writing)
        return;
    m_rewrite = !ViewText::isViewForm(m_sheet->text());
    if (m_view->plainText() == ViewText::viewForm(m_sheet->text()))
        return;
    if (m_view->names() != m_sheet->names())
        m_view->highlight(m_sheet->names());
    m_view->loadPlainText(m_sheet->text());
    QTimer::singleShot(0, this, &Editor::followCursor);
}

void Editor::namesChanged()
{
    if (m_view->names() != m_sheet->names())
        m_view->highlight(m_sheet->names());
}

void Editor::findingChanged()
{
    const bool finding = m_sheet->finding();
    // The keyboard returns to the sheet when the finder closes, unless it
    // opened again in the same turn (a sheet deleted from the finder).
    if (m_finding && !finding)
        QTimer::singleShot(0, this, [this] {
            if (window()->isVisible() && m_sheet && !m_sheet->finding())
                m_view->setFocus();
        });
    m_finding = finding;
}

void Editor::followCursor()
{
    if (m_sheet)
        m_sheet->setCurrentLine(m_view->currentLineIndex());
}
