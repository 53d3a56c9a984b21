// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class FlatWindow;

class QAction;

// The settings window: built on first show, kept for the process's life;
// closing it only hides it. Main thread only.
namespace SettingsWindow {

// The size the window is placed at.
inline constexpr QSize placedSize{420, 363};
inline constexpr QSize minimumSize{360, 320};

// Null until the first show.
QWidget* window();
// Makes the page the window hosts; none leaves it empty.
void setPage(std::function<QWidget*()> page);
// When set, gives the window's frame whenever it is placed, instead of the
// place beside the sheet window.
void setSpot(std::function<QRect(QSize)> spot);

// Actions whose keys also work while the settings window is active (the
// main menu's), added to the window now and whenever it is built.
void setActions(const QList<QAction*>& actions);

// Builds the window the first time; places it unless it is already visible;
// brings it to the front, activating the application only when asked and
// RECKONETTE_BACKGROUND is absent.
void show(bool activating);

// Where the window opens: to the right of the sheet window and 28 pixels
// above its top, kept on the sheet window's screen (or else the primary
// screen's) available area, the left and top edges winning on a small
// screen; centred on the primary screen when no sheet window is visible.
QRect placement(const std::optional<QRect>& sheet, const std::optional<QRect>& sheetScreen,
                const std::optional<QRect>& primaryScreen);

} // namespace SettingsWindow

// The settings window: the page in the window's own frame. Escape alone
// closes it unless the shortcut recorder listens, Ctrl+W alone always does.
class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPanel(QWidget* page = nullptr);

    static bool closesOn(int key, std::uint64_t bits, bool recording);

    // The window's frame, which holds the page.
    FlatWindow& frame() const { return *m_frame; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    FlatWindow* m_frame = nullptr;
};
