// SPDX-License-Identifier: MIT
#include "app/Footer.h"

#include "app/Glyphs.h"
#include "app/IconButton.h"
#include "app/SettingsWindow.h"
#include "editor/Look.h"
#include "editor/Motion.h"
#include "model/Fonts.h"
#include "model/Keys.h"
#include "model/Sheet.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <chrono>
#include <cmath>

namespace {

// Shows a line of text at the left, and the sheet's total and a settings button at the right.
// Signals from the sheet lead to followMessage, which picks the flash or the caret line's result,
// and to followTotal. Both hand plain values to child widgets, which compare them with what they
// show and decide whether to fade. A click on the total goes the other way and has the sheet copy
// it.
QFont messageFont() { return Fonts::font(11); }
QFont answerFont() { return Fonts::font(11, QFont::Medium); }

// Centres the text's ascent and descent together, then rounds to a whole pixel. With height 30,
// ascent 11 and descent 3 the baseline is (30 + 11 - 3) / 2 = 19, so the text spans 8 to 22 with 8
// free on both sides.
qreal baselineIn(qreal height, const QFontMetricsF& metrics)
{
    return std::round((height + metrics.ascent() - metrics.descent()) / 2);
}

} // namespace

// The left side of the footer, one line cut at its end.
class FooterMessage : public QWidget {
public:
    static constexpr qreal leading = 19;
    static constexpr qreal trailing = 8;
    static constexpr qreal iconSize = 10;
    static constexpr qreal iconSpacing = 5;

    explicit FooterMessage(QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Presses on the text go to the footer beneath, as if the message were bare background.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_motion.setEasingCurve(QEasingCurve::OutCubic);
        connect(&m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_opacity = v.toReal();
            update();
        });
    }

    const Footer::Message& message() const { return m_message; }
    void setMessage(const Footer::Message& message)
    {
        // A signal that leaves the message equal must not restart a fade that is under way.
        if (message == m_message)
            return;
        // A new message of the sheet comes in softly; the caret's line
        // follows typing at once.
        const bool comesIn = message.flash;
        m_message = message;
        setAccessibleName(message.text());
        // Comes before the opacity is set to 1 below: a fade still running would overwrite it at
        // its next step.
        m_motion.stop();
        const int duration = Motion::ms(std::chrono::milliseconds(TotalButton::fade));
        if (comesIn && duration > 0) {
            m_motion.setStartValue(0.0);
            m_motion.setEndValue(1.0);
            m_motion.setDuration(duration);
            m_motion.start();
        } else {
            m_opacity = 1;
        }
        update();
    }

    // The layout may squeeze the message to nothing in favour of the right side; painting cuts the
    // text to the room left.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_opacity);
        const QFont regular = messageFont();
        const QFontMetricsF metrics(regular);
        const qreal baseline = baselineIn(height(), metrics);
        qreal x = leading;
        const qreal end = width() - trailing;
        if (m_message.flash) {
            const QColor ink = Look::answerInk();
            const Glyphs::Glyph sign = m_message.warns ? Glyphs::Glyph::Warning : Glyphs::Glyph::CheckCircle;
            const QSizeF icon = Glyphs::size(sign, iconSize);
            const QRectF box(QPointF(x, (height() - icon.height()) / 2), icon);
            // An icon can't be cut as text can, so it is left out whole where it would cross the
            // end. x moves on all the same, and draw() gives up if that passes the end.
            if (box.right() <= end)
                Glyphs::paint(painter, sign, box, ink, iconSize);
            x += icon.width() + iconSpacing;
            draw(painter, x, end, baseline, regular, ink, m_message.display);
            return;
        }
        if (!m_message.display.isEmpty())
            x = draw(painter, x, end, baseline, answerFont(), Look::answerInk(), m_message.display);
        // The detail follows where the display ended, with the same two spaces between them that
        // text() uses. Alone, it starts at the leading edge without them.
        QString rest = m_message.detail;
        if (!m_message.display.isEmpty() && !rest.isEmpty())
            rest.prepend(QStringLiteral("  "));
        if (!rest.isEmpty() && x < end)
            draw(painter, x, end, baseline, regular, Look::soft(), rest);
    }

private:
    // Draws `text` from `x`, cut with an ellipsis at `end`; gives where it ended.
    static qreal draw(QPainter& painter, qreal x, qreal end, qreal baseline, const QFont& font, const QColor& colour,
                      const QString& text)
    {
        if (x >= end)
            return x;
        const QFontMetricsF metrics(font);
        const QString shown = metrics.elidedText(text, Qt::ElideRight, end - x);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QPointF(x, baseline), shown);
        // A cut text counts as filling the line, even where its ellipsis stops a little short, so
        // no detail is drawn after it.
        return shown == text ? x + metrics.horizontalAdvance(text) : end;
    }

    Footer::Message m_message;
    qreal m_opacity = 1;
    QVariantAnimation m_motion;
};

QString Footer::Message::text() const
{
    // With a part missing there is nothing to separate, and joining an empty string adds no stray
    // spaces.
    if (flash || detail.isEmpty() || display.isEmpty())
        return display + detail;
    return display + QStringLiteral("  ") + detail;
}

// Gives nothing for a line outside the results, such as -1 or one past the last, and for a line
// with neither display nor detail.
std::optional<LineResult> Footer::current(const QList<LineResult>& results, qsizetype line)
{
    if (line < 0 || line >= results.size())
        return std::nullopt;
    // A copy, so the sheet's own result keeps its line breaks.
    LineResult result = results.at(line);
    if (!result.display && !result.detail)
        return std::nullopt;
    // The footer has one line, so breaks become dots: "a\nb" turns into "a  ·  b".
    if (result.detail)
        result.detail = result.detail->split(u'\n').join(QStringLiteral("  \u00B7  "));
    return result;
}

// A flash hides the line's result completely. The result returns when the flash clears, because
// followMessage also runs on flashChanged.
Footer::Message Footer::message(const std::optional<QString>& flash, const std::optional<LineResult>& current,
                                bool flashWarns)
{
    Message message;
    if (flash) {
        message.flash = true;
        message.warns = flashWarns;
        message.display = *flash;
    } else if (current) {
        // A missing part becomes an empty string, which text() and the painting test for.
        message.display = current->display.value_or(QString());
        message.detail = current->detail.value_or(QString());
    }
    return message;
}

Footer::Footer(Sheet& sheet, QWidget* parent)
    : QWidget(parent)
    , m_sheet(&sheet)
    , m_message(new FooterMessage(this))
    , m_right(new QWidget(this))
    , m_total(new TotalButton(m_right))
    , m_settings(new IconButton(Glyphs::Glyph::Sliders, QStringLiteral("Themes and settings (⌘,)"), QSize(22, 22),
                                QFont::Medium, m_right))
{
    setFixedHeight(height);
    m_settings->setObjectName(QStringLiteral("settingsButton"));
    auto* right = new QHBoxLayout(m_right);
    right->setContentsMargins(0, 0, 6, 0);
    right->setSpacing(4);
    // Takes up the spare width when the minimum from sizeRight is wider than the contents, keeping
    // total and button at the right.
    right->addStretch(1);
    right->addWidget(m_total);
    right->addWidget(m_settings);
    m_right->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_message, 1);
    row->addWidget(m_right, 0);

    connect(m_settings, &QAbstractButton::clicked, this, [] { SettingsWindow::show(true); });
    connect(m_total, &TotalButton::clicked, this, [this] {
        // The total of this moment, which the button may not show yet.
        if (m_sheet && m_sheet->total())
            m_sheet->copy(*m_sheet->total());
    });
    // Each of the three can change the message: the flash itself, the result on the caret's line,
    // or which line the caret is on.
    for (auto signal : {&Sheet::flashChanged, &Sheet::resultsChanged, &Sheet::currentLineChanged})
        connect(&sheet, signal, this, &Footer::followMessage);
    connect(&sheet, &Sheet::totalChanged, this, &Footer::followTotal);
    // The signals tell only of later changes; what the sheet holds already has to be fetched once.
    followMessage();
    followTotal();
}

Footer::Message Footer::shownMessage() const
{
    return m_message->message();
}

void Footer::setColumn(qreal column)
{
    if (column == m_column)
        return;
    m_column = column;
    sizeRight();
}

void Footer::followMessage()
{
    if (m_sheet)
        m_message->setMessage(
            message(m_sheet->flash(), current(m_sheet->results(), m_sheet->currentLine()), m_sheet->flashWarns()));
}

void Footer::followTotal()
{
    if (!m_sheet)
        return;
    m_total->setTotal(m_sheet->total());
    sizeRight();
}

void Footer::sizeRight()
{
    // With a total the right side reaches at least across the answer column;
    // it is never narrower than what it holds.
    const bool total = m_sheet && m_sheet->total();
    // Rounded up so the column is covered: 120.4 gives 121. Without a total, 0 lifts the floor and
    // the contents alone set the width; a total still fading out keeps its room because its widget
    // stays visible.
    m_right->setMinimumWidth(total ? int(std::ceil(m_column)) : 0);
}

void Footer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), Look::rule());
}

TotalButton::TotalButton(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("totalButton"));
    setFocusPolicy(Qt::NoFocus);
    setToolTip(Keys::fromGlyphs(QStringLiteral("Copy the total (⇧⌘C)")));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_motion.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_opacity = v.toReal();
        update();
    });
    // A fade-out hides the button only at its end. m_set is read at that moment, so a finished
    // fade-in leaves it shown.
    connect(&m_motion, &QVariantAnimation::finished, this, [this] { setVisible(m_set); });
    // Hidden until the first total comes, so it takes no room in the row.
    hide();
}

// The paddings match the offsets in paintEvent, 6 around and between the texts: a label 25 wide
// and a number 40 wide give 6 + 25 + 6 + 40 + 6 = 83.
QSize TotalButton::sizeHint() const
{
    const QFontMetricsF label(messageFont());
    const QFontMetricsF number(Fonts::font(13, QFont::DemiBold));
    const qreal width = 6 + label.horizontalAdvance(QStringLiteral("Total")) + 6 + number.horizontalAdvance(m_total) + 6;
    const qreal height = 3 + std::max(label.height(), number.height()) + 3;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void TotalButton::setTotal(const std::optional<QString>& total)
{
    const bool was = m_set;
    m_set = total.has_value();
    // When the total goes, m_total keeps the last number, so the fade-out still has something to
    // show.
    if (total && *total != m_total) {
        m_total = *total;
        setAccessibleName(QStringLiteral("Total ") + m_total);
        updateGeometry();
        update();
    }
    // Only gaining or losing a total fades. A new number replaces the old one in place, even in
    // the middle of a fade.
    if (was == m_set)
        return;
    // Shown before the fade-in starts, since a hidden widget is not painted.
    if (m_set)
        show();
    m_motion.stop();
    const int duration = Motion::ms(std::chrono::milliseconds(fade));
    // Without an animation the finished handler won't run, so opacity and visibility are settled
    // here.
    if (duration <= 0) {
        m_opacity = m_set ? 1 : 0;
        setVisible(m_set);
        return;
    }
    // Starts from the opacity of the moment: a total that returns when the fade-out is at 0.4
    // rises from 0.4 to 1 without a jump.
    m_motion.setStartValue(m_opacity);
    m_motion.setEndValue(m_set ? 1.0 : 0.0);
    m_motion.setDuration(duration);
    m_motion.start();
}

void TotalButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    if (m_hovering) {
        QColor fill = Look::answerInk();
        fill.setAlphaF(0.12f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
    }
    const QFont labelFont = messageFont();
    const QFont numberFont = Fonts::font(13, QFont::DemiBold);
    const QFontMetricsF label(labelFont);
    const QFontMetricsF number(numberFont);
    // Both on the number's baseline, centred as one line.
    const qreal baseline = baselineIn(height(), number);
    painter.setFont(labelFont);
    painter.setPen(Look::soft());
    painter.drawText(QPointF(6, baseline), QStringLiteral("Total"));
    painter.setFont(numberFont);
    painter.setPen(Look::answerInk());
    painter.drawText(QPointF(6 + label.horizontalAdvance(QStringLiteral("Total")) + 6, baseline), m_total);
}

void TotalButton::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    update();
}

void TotalButton::leaveEvent(QEvent*)
{
    m_hovering = false;
    update();
}

void TotalButton::mousePressEvent(QMouseEvent* event)
{
    // While the total fades out the button is still visible, but m_set is already false and a
    // press does nothing.
    m_pressed = event->button() == Qt::LeftButton && m_set;
}

void TotalButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The press is used up by any release, inside or out, so dragging off the button before
    // letting go cancels the click.
    if (std::exchange(m_pressed, false) && rect().contains(event->position().toPoint()))
        emit clicked();
}
