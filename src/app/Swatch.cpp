// SPDX-License-Identifier: MIT
#include "app/Swatch.h"

#include "app/FlatControls.h"
#include "editor/Look.h"
#include "model/Theme.h"

#include <QColorDialog>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

// Keeps one colour dialog for all swatches and sends its changes to whoever asked last. A click on
// a swatch calls ColourPanel::edit(), which swaps the receiver, sets the colour and shows the
// dialog; a change then runs through the receiver back to the swatch, which updates itself and
// emits colourChosen(). The dialog pointer is guarded because the dialog is deleted with its
// parent window.
struct PanelState {
    QPointer<QColorDialog> dialog;
    std::function<void(const QString&)> receiver;
};

PanelState& panel()
{
    static PanelState state;
    return state;
}

QColorDialog* make(QWidget* beside)
{
    // Tied to the window it edits, so it stays above that window.
    auto* dialog = new QColorDialog(beside);
    dialog->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    dialog->setModal(false);
    dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    // Looks the receiver up at each change, so edit() can replace it without connecting again.
    QObject::connect(dialog, &QColorDialog::currentColorChanged, dialog, [](const QColor& colour) {
        if (panel().receiver)
            panel().receiver(Theme::hex(colour));
    });
    return dialog;
}

// Beside the window it edits, where the screen has room, so it never covers
// the swatches it answers; Qt would centre it over that window.
void placeBeside(QColorDialog& dialog, const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    // A dialog not shown yet may not have its final size, so the size hint sets the least to
    // reckon with.
    const QSize size = dialog.frameGeometry().size().expandedTo(dialog.sizeHint());
    constexpr int gap = 8;
    // In a room from 0 to 1079, a dialog 500 tall beside a window at 900 moves up to 579. The
    // inner max keeps the bounds in order when the dialog is taller than the room, as std::clamp
    // requires.
    const int top = std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() - size.height()));
    // The right side is tried first, then the left; with room on neither, the position is left to
    // Qt.
    if (frame.right() + gap + size.width() <= room.right())
        dialog.move(frame.right() + gap, top);
    else if (frame.left() - gap - size.width() >= room.left())
        dialog.move(frame.left() - gap - size.width(), top);
}

} // namespace

namespace ColourPanel {

void edit(const QString& hex, std::function<void(const QString&)> set, QWidget* beside)
{
    PanelState& s = panel();
    s.receiver = std::move(set);
    QWidget* window = beside ? beside->window() : nullptr;
    if (!s.dialog) {
        s.dialog = make(window);
    } else if (window && s.dialog->parentWidget() != window) {
        // setParent() resets the window flags unless they are passed, and hides the dialog, so it
        // is placed anew beside its new window below.
        s.dialog->setParent(window, s.dialog->windowFlags());
    }
    {
        // Showing a colour is no change of it.
        const QSignalBlocker quiet(s.dialog.data());
        s.dialog->setCurrentColor(Theme::fromHex(hex));
    }
    // A dialog that is already open stays where the user moved it.
    if (!s.dialog->isVisible() && window)
        placeBeside(*s.dialog, *window);
    s.dialog->show();
    s.dialog->raise();
}

QColorDialog* dialog()
{
    return panel().dialog;
}

} // namespace ColourPanel

Swatch::Swatch(const QString& hex, QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setHex(hex);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The receiver stays in the shared state after the swatch is gone, so it holds a guarded
        // pointer and then does nothing.
        ColourPanel::edit(m_hex, [self = QPointer<Swatch>(this)](const QString& chosen) {
            if (!self)
                return;
            self->setHex(chosen);
            emit self->colourChosen(chosen);
        }, this);
    });
}

void Swatch::setHex(const QString& hex)
{
    m_hex = hex;
    setToolTip(hex);
    update();
}

void Swatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(Flat::disabledOpacity);
    Flat::paintShape(painter, QRectF(0, 0, 36, 20), 5, Theme::fromHex(m_hex), Look::rule());
}
