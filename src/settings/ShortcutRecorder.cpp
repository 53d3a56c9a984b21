// SPDX-License-Identifier: MIT
#include "settings/ShortcutRecorder.h"

#include "app/Alert.h"
#include "editor/Look.h"
#include "model/Appearance.h"
#include "model/Fonts.h"
#include "model/Keys.h"
#include "model/Preferences.h"
#include "settings/KeyPositions.h"
#include "settings/ShortcutText.h"
#include "settings/X11Hotkey.h"
#include "settings/X11Server.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace {

// Turns key presses anywhere in the application into one stored shortcut. start() suspends the
// global grab and puts an event filter on the application, and stop() undoes both. In between,
// eventFilter() swallows the key presses and passes complete ones to take(), which acts on the
// verdict of decide() and may leave the last word to the box opened by warn(). A changed
// preference comes back through changed(), which renews size and picture. Painting, hit testing
// and the size hint all use recordButton() and removeButton(), so they cannot disagree.
constexpr int spacing = 6;
constexpr int paddingX = 10;
constexpr int paddingY = 5;
constexpr int smallestLabel = 130;
constexpr qreal cornerRadius = 6;
constexpr int crossSize = 7;   // the remove button's cross, drawn as a bold 9-point ×

QFont buttonFont()
{
    return Fonts::font(12, QFont::Medium);
}

// Pressed alone these only begin a combination.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    // The lock keys count as well, so touching one while recording neither ends it nor beeps.
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

} // namespace

// The preferences are held by reference and must outlive the recorder. Their change signal goes to
// changed(), because a new shortcut can alter the width; a change of appearance affects only
// colours, so a repaint is enough.
ShortcutRecorder::ShortcutRecorder(Preferences& preferences, QWidget* parent)
    : QWidget(parent), m_preferences(preferences), m_lookups(ClashLookups::forThisSession()),
      m_beep(&QApplication::beep)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_preferences, &Preferences::versionChanged, this, &ShortcutRecorder::changed);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

ShortcutRecorder::~ShortcutRecorder()
{
    // Destroyed while listening, the recorder would otherwise leave the global grab suspended and
    // the recording flag set.
    stop();
}

QString ShortcutRecorder::unavailableNote()
{
    if (X11Server::connection())
        return QString();
    return QStringLiteral("Global shortcuts need an X11 session here.");
}

QString ShortcutRecorder::label() const
{
    if (m_recording)
        return QStringLiteral("Press a shortcut…");
    if (const auto shortcut = m_preferences.hotkey())
        return ShortcutText::display(*shortcut, m_lookups.layout);
    return QStringLiteral("Record Shortcut");
}

// The box deletes itself on closing, and the guarded pointer then reads null.
QMessageBox* ShortcutRecorder::warning() const
{
    return m_warning;
}

// The width follows the label but has a floor: a label up to 130 wide gives 130 + 20 = 150, one of
// 160 gives 180. The widget's own height only centres the button and does not affect its size, so
// sizeHint() can rely on it.
QRect ShortcutRecorder::recordButton() const
{
    const QFontMetrics metrics(buttonFont());
    const int width = std::max(smallestLabel, metrics.horizontalAdvance(label())) + 2 * paddingX;
    const int height = metrics.height() + 2 * paddingY;
    return QRect(0, (this->height() - height) / 2, width, height);
}

QRect ShortcutRecorder::removeButton() const
{
    if (m_recording || !m_preferences.hotkey())
        return QRect();
    const QRect record = recordButton();
    // right() is the last pixel inside, hence the + 1. Beside a record button 150 wide this starts
    // at 149 + 1 + 6 = 156 and is 7 + 20 = 27 wide, so sizeHint() gives 183.
    return QRect(record.right() + 1 + spacing, record.top(), crossSize + 2 * paddingX, record.height());
}

QSize ShortcutRecorder::sizeHint() const
{
    const QRect record = recordButton();
    const QRect remove = removeButton();
    return QSize(remove.isEmpty() ? record.width() : remove.right() + 1, record.height());
}

void ShortcutRecorder::start()
{
    // A second call must not repeat the steps below; each start is paired with one stop.
    if (m_recording)
        return;
    m_recording = true;
    KeyRecording::setRecording(true);
    // The stored combination must reach us, not the global grab.
    if (X11Hotkey* hotkey = X11Hotkey::installed())
        hotkey->setSuspended(true);
    qApp->installEventFilter(this);
    changed();
}

void ShortcutRecorder::stop()
{
    // Makes the call harmless when nothing is being recorded, which the destructor and hideEvent()
    // count on.
    if (!m_recording)
        return;
    m_recording = false;
    KeyRecording::setRecording(false);
    qApp->removeEventFilter(this);
    if (X11Hotkey* hotkey = X11Hotkey::installed())
        hotkey->setSuspended(false);
    changed();
}

// Installed on the application, this sees events for all its objects. Returning true ends
// delivery; everything but key presses and shortcut overrides passes, so a click on the button can
// still stop the recording.
bool ShortcutRecorder::eventFilter(QObject*, QEvent* event)
{
    if (!m_recording)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepted, the key is delivered as a key press instead of firing a
        // menu's shortcut.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        key->accept();
        // For Ctrl+Alt+Space the first two presses are swallowed without a decision, and Space
        // arrives with both modifiers set. Repeats of a held key are swallowed too, so it is
        // judged once.
        if (!key->isAutoRepeat() && !isModifierKey(key->key()))
            take(*key);
        return true;
    }
    return false;
}

void ShortcutRecorder::take(const QKeyEvent& event)
{
    using Action = RecorderDecision::Action;
    // The key is identified by its scan code, its place on the keyboard, and not by the character
    // typed there.
    const RecorderDecision decision = decide(KeyPositions::keyCode(event.nativeScanCode()), Keys::bits(event.modifiers()),
                                             m_preferences.hotkey(), m_lookups);
    switch (decision.action) {
    // The only outcome that keeps recording: after the beep the next press gets its chance.
    case Action::Listen:
        m_beep();
        break;
    case Action::Stop:
    case Action::Unchanged:
        stop();
        break;
    case Action::Clear:
        m_preferences.setHotkey(std::nullopt);
        stop();
        break;
    case Action::Store:
        stop();
        m_preferences.setHotkey(decision.candidate);
        break;
    case Action::Warn:
        // Recording ends before the box opens; the filter would otherwise swallow the keys meant
        // for it, Return and Escape among them.
        stop();
        warn(decision);
        break;
    }
}

void ShortcutRecorder::warn(const RecorderDecision& decision)
{
    // The smart pointer gives up the box, which from here on is freed by WA_DeleteOnClose.
    QMessageBox* box = Alert::make(decision.title, decision.detail, window()).release();
    QPushButton* useAnyway = box->addButton(QStringLiteral("Use Anyway"), QMessageBox::DestructiveRole);
    QPushButton* chooseAnother = box->addButton(QStringLiteral("Choose Another"), QMessageBox::RejectRole);
    // Return and Escape both land on the choice that stores nothing; taking a combination already
    // in use needs a deliberate press of the other button.
    box->setDefaultButton(chooseAnother);
    box->setEscapeButton(chooseAnother);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A copy, because open() returns at once and the decision belongs to take(), which is over by
    // the time the box is answered.
    const Shortcut candidate = decision.candidate;
    connect(box, &QMessageBox::finished, this, [this, box, useAnyway, candidate] {
        if (box->clickedButton() == useAnyway)
            m_preferences.setHotkey(candidate);
    });
    m_warning = box;
    // Never a nested event loop: this runs inside the key filter.
    box->open();
}

void ShortcutRecorder::changed()
{
    // The label may have become wider or the remove button come or gone, so the layout has to ask
    // for the size again.
    updateGeometry();
    update();
}

ShortcutRecorder::Part ShortcutRecorder::partAt(const QPoint& point) const
{
    if (recordButton().contains(point))
        return Part::Record;
    // An empty rectangle contains no point, so a hidden remove button can never be hit.
    if (removeButton().contains(point))
        return Part::Remove;
    return Part::None;
}

bool ShortcutRecorder::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (partAt(help->pos()) == Part::Remove)
            QToolTip::showText(help->globalPos(), QStringLiteral("Remove the shortcut"), this, removeButton());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ShortcutRecorder::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = partAt(event->position().toPoint());
    update();
}

void ShortcutRecorder::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The pressed part is cleared before anything else, so no button stays drawn as pressed. An
    // action needs press and release on the same part: pressing Record and letting go over Remove
    // does nothing.
    const Part pressed = std::exchange(m_pressed, Part::None);
    update();
    if (pressed == Part::None || partAt(event->position().toPoint()) != pressed)
        return;
    if (pressed == Part::Remove)
        m_preferences.setHotkey(std::nullopt);
    else if (m_recording)
        stop();
    else
        start();
}

void ShortcutRecorder::hideEvent(QHideEvent* event)
{
    // A hidden recorder would go on swallowing every key of the application with nothing on screen
    // to show why.
    stop();
    QWidget::hideEvent(event);
}

void ShortcutRecorder::paintButton(QPainter& painter, const QRect& rect, bool pressed) const
{
    const Look::Colours colours = Look::colours();
    painter.setPen(QPen(colours.rule, 1));
    painter.setBrush(pressed ? colours.rule : colours.band);
    // The outline lies inside the button's edge.
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

void ShortcutRecorder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = Look::ink();

    const QRect record = recordButton();
    paintButton(painter, record, m_pressed == Part::Record);
    painter.setFont(buttonFont());
    painter.setPen(ink);
    painter.drawText(record, Qt::AlignCenter, label());

    const QRect remove = removeButton();
    if (remove.isEmpty())
        return;
    paintButton(painter, remove, m_pressed == Part::Remove);
    // center() names a pixel, whose middle lies half a unit further. For a button from 156 to 183
    // it is 169, so the cross runs from 166 to 173, around the true middle at 169.5.
    const QRectF cross(QPointF(remove.center()) - QPointF(crossSize / 2.0 - 0.5, crossSize / 2.0 - 0.5),
                       QSizeF(crossSize, crossSize));
    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}
