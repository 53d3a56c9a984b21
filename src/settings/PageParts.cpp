// SPDX-License-Identifier: MIT
#include "settings/PageParts.h"

#include "app/FlatControls.h"
#include "editor/Look.h"
#include "model/Fonts.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Builds the settings page from labels that take their colour from the theme while painting, and
// from rows and checkboxes made of those labels. A label paints through its palette while enabled
// and draws its own dimmed text otherwise. A toggle sends clicks on its label to its box, so both
// reach the user through the same signal. The helper functions return widgets without a parent,
// which the caller has to place in a layout or own.
ThemedLabel::ThemedLabel(const QString& text, Role role, qreal size, QWidget* parent)
    : QLabel(text, parent), m_role(role)
{
    setFont(PageParts::font(size));
    setTextFormat(Qt::PlainText);
}

void ThemedLabel::setRole(Role role)
{
    if (role == m_role)
        return;
    m_role = role;
    update();
}

QColor ThemedLabel::colour() const
{
    switch (m_role) {
    case Role::Soft:
        return Look::soft();
    case Role::Title:
        return Look::title();
    case Role::Ink:
        break;
    }
    return Look::ink();
}

void ThemedLabel::paintEvent(QPaintEvent* event)
{
    // QLabel draws with its palette, so the current colour has to be in place before the base
    // class paints.
    QPalette wanted = palette();
    wanted.setColor(QPalette::WindowText, colour());
    // Only a real change: a new palette asks for another paint.
    if (wanted != palette())
        setPalette(wanted);
    if (isEnabled()) {
        QLabel::paintEvent(event);
        return;
    }
    // Dimmed as the flat controls are, in its own colour.
    QPainter painter(this);
    painter.setOpacity(Flat::disabledOpacity);
    painter.setPen(colour());
    painter.setFont(font());
    painter.drawText(contentsRect(), int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0), text());
}

Toggle::Toggle(const QString& text, QWidget* parent)
    : QWidget(parent), m_box(new FlatCheckbox), m_label(new ThemedLabel(text, ThemedLabel::Role::Ink, 12))
{
    m_label->setWordWrap(true);
    m_label->installEventFilter(this);
    // As wide as its text, up to the page's width: a click beside it is no click on it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The box stands by the first line of the label.
    const int line = int(std::ceil(QFontMetricsF(m_label->font()).height()));
    auto* boxColumn = new QVBoxLayout;
    boxColumn->setContentsMargins(0, std::max(0, (line - m_box->sizeHint().height()) / 2), 0, 0);
    boxColumn->addWidget(m_box);
    boxColumn->addStretch(1);
    layout->addLayout(boxColumn);
    layout->addWidget(m_label, 1);
    connect(m_box, &QAbstractButton::clicked, this, &Toggle::clicked);
}

// The label wraps, so the one-line width is measured from the font instead. With no label margins,
// a text 100.3 wide counts as 101 + 1, and a 16 wide box and the spacing of 8 make 126. The height
// is then the one the layout needs at that width.
QSize Toggle::sizeHint() const
{
    const QMargins margins = m_label->contentsMargins();
    const int text = int(std::ceil(QFontMetricsF(m_label->font()).horizontalAdvance(m_label->text())))
                     + margins.left() + margins.right() + 2 * m_label->margin() + 1;
    const int width = m_box->sizeHint().width() + layout()->spacing() + text;
    return {width, heightForWidth(width)};
}

bool Toggle::isChecked() const
{
    return m_box->isChecked();
}

// The box's signals are blocked during the change, so anything connected to the box directly stays
// quiet too.
void Toggle::setChecked(bool on)
{
    const QSignalBlocker quiet(m_box);
    m_box->setChecked(on);
}

// Goes through the box's own click(), which changes the state and emits clicked just as a click on
// the box does. A release outside the label or of another button changes nothing, but is still
// kept from the label.
bool Toggle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_label && event->type() == QEvent::MouseButtonRelease && isEnabled()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_label->rect().contains(mouse->position().toPoint()))
            m_box->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

namespace PageParts {

QFont font(qreal size)
{
    return Fonts::font(size);
}

// The layout makes the row the parent of the control, so the control is deleted along with the
// row. The label takes all the spare width, which keeps the control at the trailing edge.
QWidget* row(const QString& label, QWidget* control)
{
    auto* row = new QWidget;
    row->setMinimumHeight(26);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // A long label wraps rather than push the control out of the window.
    auto* text = new ThemedLabel(label, ThemedLabel::Role::Ink, 12);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

ThemedLabel* caption(const QString& text)
{
    auto* caption = new ThemedLabel(text, ThemedLabel::Role::Soft, 11);
    caption->setWordWrap(true);
    return caption;
}

Toggle* toggle(const QString& text)
{
    return new Toggle(text);
}

} // namespace PageParts
