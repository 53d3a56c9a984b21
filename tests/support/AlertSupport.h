// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace AlertTest {

// The lines a label's text takes at the label's width.
inline int lines(const QLabel& label)
{
    const QFontMetrics metrics(label.font());
    // The rectangle is as wide as the label's contents, so the text wraps where the label would
    // wrap it; 1 << 20 only leaves ample height.
    const QRect wrapped =
        metrics.boundingRect(QRect(0, 0, label.contentsRect().width(), 1 << 20), Qt::TextWordWrap, label.text());
    // Rounded because the height need not be an exact multiple of the line spacing: 50 pixels at a
    // spacing of 17 is 2.94, so 3 lines.
    return qRound(qreal(wrapped.height()) / metrics.lineSpacing());
}

// What an alert was like while it showed.
struct Seen {
    bool shown = false;
    QWidget* parent = nullptr;
    QWindow* transientParent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    Qt::WindowFlags flags;
    // Kept as a plain number, so it can still be compared once the box is gone.
    WId id = 0;
    QString message;
    QString explanation;
    QStringList buttons;
    int messageLines = 0;
    int explanationLines = 0;
    bool outlined = false;   // an edge of its own drawn all round
};

// Reads the next alert that shows, runs `more` on it, then ends it with its
// escape button (or rejects it).
inline void dismissWhenShown(Seen& seen, std::function<void(QMessageBox&)> more = {})
{
    // Returns at once; the timer does the work from whichever event loop runs next, including the
    // nested one of a modal box. So call this before opening the alert, and keep `seen` alive
    // until then, as it is captured by reference.
    auto* poll = new QTimer;
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, more] {
        QMessageBox* box = nullptr;
        // Hidden message boxes are passed over. If several are visible, the last in the list is
        // taken.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QMessageBox*>(w); candidate && candidate->isVisible())
                box = candidate;
        if (!box)
            return;
        // Stopped before anything else, since `more` may spin the event loop and would otherwise
        // let this handler run again on the same box. Deletion is deferred because the timer is
        // still emitting the signal.
        poll->stop();
        poll->deleteLater();
        seen.shown = true;
        seen.parent = box->parentWidget();
        // A widget has no window handle until its native window exists.
        seen.transientParent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        seen.modality = box->windowModality();
        seen.flags = box->windowFlags();
        seen.id = box->winId();
        seen.message = box->text();
        seen.explanation = box->informativeText();
        // In the order they show, left to right.
        QList<QAbstractButton*> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(),
                  [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
        for (QAbstractButton* button : buttons)
            seen.buttons.append(button->text());
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            seen.messageLines = lines(*label);
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            seen.explanationLines = lines(*label);
        const QImage image = box->grab().toImage();
        const int w = image.width(), h = image.height();
        const QRgb edge = image.pixel(0, h / 2);
        // For a 300 by 120 image, the pixel at (0, 60) must differ from (2, 60), just inside, and
        // equal those at (299, 60), (150, 0) and (150, 119). One sample per side stands for the
        // whole edge.
        seen.outlined = edge != image.pixel(2, h / 2) && image.pixel(w - 1, h / 2) == edge
            && image.pixel(w / 2, 0) == edge && image.pixel(w / 2, h - 1) == edge;
        // Runs after everything is recorded, so what it changes in the box does not show in
        // `seen`.
        if (more)
            more(*box);
        if (QAbstractButton* escape = box->escapeButton())
            escape->click();
        else
            box->reject();
    });
    poll->start();
}

} // namespace AlertTest
