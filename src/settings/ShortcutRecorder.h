// SPDX-License-Identifier: MIT
#pragma once

#include "settings/RecorderDecision.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class Preferences;
class QKeyEvent;
class QMessageBox;

// The control that chooses the global shortcut: a button that, once
// pressed, takes the next combination with Ctrl, Alt or Super, and beside it
// a small button that removes the shortcut. While it listens no key reaches
// any window of the application (menu shortcuts included), the global grab
// is let go so the stored combination can be pressed again, and
// KeyRecording::isRecording() is true. A combination the desktop, another
// program or every application already uses is taken only after a warning.
// It keeps no copy of the shortcut: it reads and assigns the settings'. It
// is drawn in the flat button style, in the Look's colours.
class ShortcutRecorder final : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutRecorder(Preferences& preferences, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    // What the settings page says under the recorder where no global
    // shortcut can work (no X server); empty where one can.
    static QString unavailableNote();

    bool isRecording() const { return m_recording; }
    // "Press a shortcut…", the shortcut, or "Record Shortcut".
    QString label() const;
    // Where the two buttons lie; the remove button's is empty while hidden.
    QRect recordButton() const;
    QRect removeButton() const;
    // The clash warning on screen, if any.
    QMessageBox* warning() const;

    // Tests ask stand-ins instead of the desktop, and hear the beep.
    void setLookups(ClashLookups lookups) { m_lookups = std::move(lookups); }
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

public slots:
    void start();
    void stop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Part { None, Record, Remove };

    void take(const QKeyEvent& event);
    void warn(const RecorderDecision& decision);
    void changed();
    Part partAt(const QPoint& point) const;
    void paintButton(QPainter& painter, const QRect& rect, bool pressed) const;

    Preferences& m_preferences;
    ClashLookups m_lookups;
    std::function<void()> m_beep;
    bool m_recording = false;
    Part m_pressed = Part::None;
    QPointer<QMessageBox> m_warning;
};
