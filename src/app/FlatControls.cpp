// SPDX-License-Identifier: MIT
#include "app/FlatControls.h"

#include "app/Glyphs.h"
#include "editor/Look.h"
#include "model/Fonts.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {

// Sizes and paints a push button, a pull-down menu, a checkbox and a text field. Sizes come from
// the font's metrics plus fixed paddings, and the painters inset by the same numbers, so a padding
// changed in one must change in the other. Painting lays down the box with paintShape and puts
// text or a glyph on top. In the menu, a choice travels from the popup's action through
// setSelection to the activated signal.
constexpr qreal textSize = 12;

// Rounded up, since widgets have whole-pixel sizes: a height of 14.2 becomes 15, where 14 would
// clip the text.
int textHeight(const QFont& font)
{
    return int(std::ceil(QFontMetricsF(font).height()));
}

// Rounded up as well, because the painters cut text to the inner width: 40.3 kept as 40 could end
// a text that nearly fits in an ellipsis.
int textWidth(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// Opacity for the whole control, as the enabled state wants it.
void dimWhenDisabled(QPainter& painter, const QWidget& widget)
{
    // The opacity holds for what is drawn after it, so callers dim before their first shape.
    if (!widget.isEnabled())
        painter.setOpacity(Flat::disabledOpacity);
}

} // namespace

namespace Flat {

void paintShape(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& outline)
{
    // Pen, brush and hint are put back at the end, while the caller's opacity stays in force and
    // dims the shape too.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    // The outline's whole width lies inside the shape.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outline, 1));
    // A 1 px pen covers half a pixel on either side of its path. Moving the path in by 0.5 puts
    // the line between 0 and 1 from the edge, and the radius shrinks by the same 0.5 so both
    // corners share a centre.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.restore();
}

void wearTheme(QLineEdit& field)
{
    const Look::Colours c = Look::colours();
    // Starts from the field's own palette, so the roles not set below keep their colours.
    QPalette wanted = field.palette();
    wanted.setColor(QPalette::Base, Qt::transparent);
    wanted.setColor(QPalette::Text, c.ink);
    // Has to follow the line above, which sets the text colour for every state and would overwrite
    // this one.
    wanted.setColor(QPalette::Disabled, QPalette::Text, c.faint);
    wanted.setColor(QPalette::PlaceholderText, c.faint);
    wanted.setColor(QPalette::Highlight, c.rule);
    wanted.setColor(QPalette::HighlightedText, c.ink);
    // Only a real change: setting a palette asks for another paint.
    if (wanted != field.palette())
        field.setPalette(wanted);
}

} // namespace Flat

// FlatButton

FlatButton::FlatButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setFont(Fonts::font(textSize, QFont::Medium));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FlatButton::setDestructive(bool destructive)
{
    m_destructive = destructive;
    // Only the text colour changes, not the size, so a repaint is enough.
    update();
}

QSize FlatButton::sizeHint() const
{
    // Padding of 10 at each side and 5 above and below: a text 40 wide and 15 high gives 60 × 25.
    return {textWidth(font(), text()) + 2 * 10, textHeight(font()) + 2 * 5};
}

void FlatButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    dimWhenDisabled(painter, *this);
    const Look::Colours c = Look::colours();
    Flat::paintShape(painter, rect(), 6, isDown() ? c.rule : c.band, c.rule);
    painter.setFont(font());
    painter.setPen(m_destructive ? c.title : c.ink);
    const QRect inside = rect().adjusted(10, 5, -10, -5);
    painter.drawText(inside, Qt::AlignCenter,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, inside.width()));
}

// FlatMenu

namespace {

constexpr qreal chevronSize = 8;
constexpr int menuSpacing = 6;

} // namespace

FlatMenu::FlatMenu(QWidget* parent) : QAbstractButton(parent)
{
    setFont(Fonts::font(textSize));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &FlatMenu::popUp);
}

FlatMenu::FlatMenu(QList<Option> options, const QVariant& selection, QWidget* parent) : FlatMenu(parent)
{
    // Set directly, without the setters' layout and paint requests, as nothing has measured the
    // new control yet.
    m_options = std::move(options);
    m_selection = selection;
}

// The selection stays as it was. If no new option has its value, the control shrinks to the bare
// chevron until another selection is set.
void FlatMenu::setOptions(QList<Option> options)
{
    m_options = std::move(options);
    updateGeometry();
    update();
}

void FlatMenu::setSelection(const QVariant& selection)
{
    m_selection = selection;
    // The natural width follows the selected title, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QString FlatMenu::label() const
{
    for (const Option& option : m_options)
        if (option.value == m_selection)
            return option.title;
    return QString();
}

// With a title 40 wide and a chevron 8 wide the width is 40 + 6 + 8 + 18 = 72; without a title it
// is 8 + 18 = 26.
QSize FlatMenu::sizeHint() const
{
    const QString title = label();
    const QSizeF chevron = Glyphs::size(Glyphs::Glyph::ChevronsUpDown, chevronSize);
    // An empty title leaves the chevron alone, without the space beside it.
    const int content = (title.isEmpty() ? 0 : textWidth(font(), title) + menuSpacing) + int(std::ceil(chevron.width()));
    const int height = std::max(textHeight(font()), int(std::ceil(chevron.height())));
    return {content + 2 * 9, height + 2 * 4};
}

void FlatMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    dimWhenDisabled(painter, *this);
    const Look::Colours c = Look::colours();
    Flat::paintShape(painter, rect(), 6, c.band, c.rule);
    const QRectF inside = QRectF(rect()).adjusted(9, 4, -9, -4);
    const QSizeF chevron = Glyphs::size(Glyphs::Glyph::ChevronsUpDown, chevronSize);
    // Placed from the right edge first; the title then gets what is left, less the spacing, and is
    // cut there.
    const QRectF chevronBox(inside.right() - chevron.width(), inside.center().y() - chevron.height() / 2,
                            chevron.width(), chevron.height());
    const QString title = label();
    if (!title.isEmpty()) {
        painter.setFont(font());
        painter.setPen(c.ink);
        const QRectF titleBox(inside.left(), inside.top(), chevronBox.left() - menuSpacing - inside.left(),
                              inside.height());
        painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font()).elidedText(title, Qt::ElideRight, int(titleBox.width())));
    }
    Glyphs::paint(painter, Glyphs::Glyph::ChevronsUpDown, chevronBox, c.soft, chevronSize, QFont::Bold);
}

void FlatMenu::popUp()
{
    // m_menu turns null by itself once its menu is deleted, so this test never meets a dangling
    // pointer.
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(this);
    // Each call builds a new menu; without this the closed ones would pile up as children of the
    // control.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Option& option : std::as_const(m_options)) {
        QAction* item = menu->addAction(option.title);
        // Only the chosen option is marked; a checkable item would draw an
        // empty box before every other one.
        if (option.value == m_selection) {
            item->setCheckable(true);
            item->setChecked(true);
        }
        // A copy for the lambda: `option` refers into m_options, which setOptions may replace
        // while the menu is open.
        const QVariant value = option.value;
        connect(item, &QAction::triggered, this, [this, value] {
            // Runs for the option already chosen too, so activated() may carry an unchanged value.
            setSelection(value);
            emit activated(value);
        });
    }
    m_menu = menu;
    // A pull-down menu: it opens under the control, its left edges on the control's.
    menu->popup(mapToGlobal(QPoint(0, height() + 2)));
}

// FlatCheckbox

namespace {

constexpr int boxSide = 15;
constexpr int checkboxSpacing = 8;

} // namespace

FlatCheckbox::FlatCheckbox(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A text 60 wide gives 15 + 8 + 60 = 83; without text the spacing goes as well.
QSize FlatCheckbox::sizeHint() const
{
    if (text().isEmpty())
        return {boxSide, boxSide};
    return {boxSide + checkboxSpacing + textWidth(font(), text()), std::max(boxSide, textHeight(font()))};
}

void FlatCheckbox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    dimWhenDisabled(painter, *this);
    const Look::Colours c = Look::colours();
    const QRectF box(0, (height() - boxSide) / 2.0, boxSide, boxSide);
    Flat::paintShape(painter, box, 4, isChecked() ? c.answerInk : c.band, c.rule);
    if (isChecked())
        Glyphs::paint(painter, Glyphs::Glyph::Checkmark, box, c.paper, 9, QFont::Bold);
    if (text().isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect label = rect().adjusted(boxSide + checkboxSpacing, 0, 0, 0);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, label.width()));
}

// FlatField

namespace {

// QLineEdit keeps a margin of its own, 2 px at the sides and 1 above and
// below; these make the padding 8 and 5.
constexpr QMargins fieldMargins{6, 4, 6, 4};

} // namespace

FlatField::FlatField(const QString& placeholder, QWidget* parent) : QLineEdit(parent)
{
    // The outline comes from paintEvent, so the style must not add its own.
    setFrame(false);
    setFont(Fonts::font(textSize));
    setPlaceholderText(placeholder);
    setTextMargins(fieldMargins);
    connect(this, &QLineEdit::returnPressed, this, &FlatField::submitted);
}

QSize FlatField::sizeHint() const
{
    // Only the height is replaced: 5 above and below is the text margin of 4 plus the 1 that
    // QLineEdit keeps.
    return {QLineEdit::sizeHint().width(), textHeight(font()) + 2 * 5};
}

QSize FlatField::minimumSizeHint() const
{
    return {QLineEdit::minimumSizeHint().width(), textHeight(font()) + 2 * 5};
}

void FlatField::paintEvent(QPaintEvent* event)
{
    Flat::wearTheme(*this);
    {
        // The block ends this painter before QLineEdit opens its own on the same widget; two at
        // once are not allowed.
        QPainter painter(this);
        dimWhenDisabled(painter, *this);
        Flat::paintShape(painter, rect(), 6, Look::band(), Look::rule());
    }
    // Text, selection and cursor go on top; the transparent base from wearTheme lets the shape
    // show through.
    QLineEdit::paintEvent(event);
}
