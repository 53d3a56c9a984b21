// SPDX-License-Identifier: MIT
#pragma once

#include "demo/Caption.h"
#include "demo/Pointer.h"
#include "demo/Task.h"

#include <QAbstractNativeEventFilter>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class BackdropView;

// The stage of the show: a 620 × 410 rectangle in the bottom-right corner
// of the first screen, which a screen recorder captures. It holds the
// backdrop, the sheet window moved into it, the caption near its bottom and
// the drawn pointer. The stage's windows never take a click or the focus;
// the caption and then the pointer stay above every other window. Main
// thread only.
class Stage : public QObject {
    Q_OBJECT
public:
    static constexpr QSize size{620, 410};
    // The stage's distance from the right and bottom of the available area.
    static constexpr int inset = 16;

    // The stage in an available screen area, in global coordinates.
    static QRect frameIn(const QRect& available);
    // Where the sheet window's frame goes in the stage: 480 × 300, centred,
    // 36 pixels below the stage's top.
    static QRect sheetFrame(const QRect& stage);
    // The caption's 40-pixel strip, 14 pixels above the stage's bottom.
    static QRect captionFrame(const QRect& stage);

    // A number as the stage file writes it: the shortest form that reads
    // back the same, always with a decimal point ("620.0", "804.5").
    static QString number(double value);
    // The content of "demo-stage": the stage's left, its top measured from
    // the top of the first screen, its width and height, and the companion
    // program's process id when one runs.
    static QString stageLine(const QRect& stage, int screenTop, std::optional<qint64> pid);

    // Builds the stage on the first screen and moves `sheetWindow` (which
    // may be null) into it; nothing is shown yet.
    explicit Stage(QWidget* sheetWindow, QObject* parent = nullptr);
    ~Stage() override;

    QRect frame() const { return m_frame; }
    Caption& caption() { return m_caption; }
    Pointer& pointer() { return *m_pointer; }
    QWidget* backdrop() const;
    QWidget* captionWindow() const;
    // The pop-up or context menu open now (never a submenu or a menu bar's).
    QMenu* openMenu() const { return m_openMenu; }
    // False without a compositor: the stage's windows are then shaped
    // instead of see-through.
    bool translucent() const { return m_translucent; }

    // The sheet window's frame where the window manager has it now, as the
    // X server tells; Qt hears of it only later. Qt's reading off X11; null
    // without a sheet window.
    QRect sheetWindowFrame() const;
    // Once the window manager has taken the sheet window in, moves it into
    // the stage again by the frame the manager really gave it, and waits
    // until the manager has it there. Ends after a few seconds whatever
    // comes of it: a manager may place windows its own way.
    Demo::Task settleSheet();

    // Puts the backdrop just below the sheet window and the caption above
    // all, and publishes the stage in "demo-stage" in the data folder. A
    // failed write is ignored: the show goes on.
    void show(std::optional<qint64> pid);
    // The caption, then the pointer, on top again; done by itself whenever
    // another window of the application is shown, raised or changes level
    // (a window kept on top lies above the others of its level, the caption
    // among them).
    void raiseOverlays();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ours(const QWidget* window) const;
    void raiseSoon();

    QRect m_frame;
    QPointer<QWidget> m_sheetWindow;
    bool m_translucent = false;
    Caption m_caption;
    std::unique_ptr<Pointer> m_pointer;
    std::unique_ptr<BackdropView> m_backdrop;
    std::unique_ptr<CaptionView> m_captionView;
    QPointer<QMenu> m_openMenu;
    bool m_raisePending = false;
    std::unique_ptr<QAbstractNativeEventFilter> m_levels;
};
