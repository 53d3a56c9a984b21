// SPDX-License-Identifier: MIT
#pragma once

#include "app/Hooks.h"
#include "app/Launch.h"
#include "model/SheetEngine.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

class Preferences;
class Sheet;
class SheetDialogs;
class QWidget;

// The windowed application: builds the sheet model and its window in order,
// runs the start's plan once the event loop turns, and decides what quitting
// and closing the last window do. Life in the background means every window
// hidden while the process goes on with its hot key and launcher bridge.
// One per process, on the main thread, after the QApplication.
class Application : public QObject {
    Q_OBJECT
public:
    // How long the first showing of the sheet window waits for the sheet's
    // answers, so that its first frame already shows them.
    static constexpr auto answerWait = std::chrono::milliseconds(400);
    // How long it waits for the desktop to say whether it is light or dark,
    // so that the first frame is not light and then dark.
    static constexpr auto appearanceWait = std::chrono::milliseconds(150);
    static constexpr auto settingsDelay = std::chrono::milliseconds(1200);

    // The settings, the fonts, the sheet, the demo, then the sheet window,
    // built but not shown; the start's plan is queued. The sheet answers
    // through `engine` when given (one that may still be loading), else
    // through the calculation engine, loading from now on.
    explicit Application(AppHooks hooks = {}, std::unique_ptr<SheetEngine> engine = {}, QObject* parent = nullptr);

    // The calculation engine, loading on a thread of its own from now on.
    static std::unique_ptr<SheetEngine> loadingEngine();
    ~Application() override;

    Sheet& sheet() { return *m_sheet; }

    // The process ends at the next quit: "Quit Completely", the session's
    // end or a signal. Never goes back.
    static bool leaving();
    // Started by the launcher ("--for-alfred" among the arguments).
    static bool forAlfred();

    // The Quit command: ends the process or goes to the background, as the
    // quit rule says. While the sheet cannot be written it asks first.
    static void quit();
    // Ends the process whatever the quit rule says, asking first as quit().
    static void quitCompletely();
    // Hides every window; nothing is remembered, so the next showing brings
    // back the sheet window alone.
    static void goBackground();
    // A later start asked for the application: the sheet window comes back
    // when no window is visible, else the visible ones come forward. Asked
    // before the start's plan ran, it waits for it.
    static void reopen();

private:
    bool quitsNow() const;
    // Saves; true when nothing is lost by quitting or the user says so.
    bool mayQuit();
    void launch();
    void lastWindowClosed();
    // `quietly`: its first showing leaves the focus where it is.
    void buildWindow(bool quietly);
    void openWindow(bool activate);
    // Shows the window once its answers and the desktop's look are in, or
    // their waits are over.
    void presentWhenReady();
    void present(bool activate);
    void reportFrames();
    // Ends the process; false, going on, when a later start asked for the
    // window meanwhile.
    static bool end();

    AppHooks m_hooks;
    Preferences& m_preferences;
    QList<Launch::Step> m_plan;   // the start's plan, read once
    std::unique_ptr<SheetDialogs> m_dialogs;
    std::unique_ptr<Sheet> m_sheet;
    std::unique_ptr<QWidget> m_window;
    bool m_answered = false;
    bool m_presented = false;
    bool m_launched = false;
    bool m_opening = false;
    bool m_activateOnAnswers = false;
    bool m_asking = false;
    QTimer m_answerWait;
    QTimer m_appearanceWait;
};
