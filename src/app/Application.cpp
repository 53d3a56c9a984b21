// SPDX-License-Identifier: MIT
#include "app/Application.h"

#include "app/Launch.h"
#include "app/LoadingEngine.h"
#include "app/SettingsWindow.h"
#include "app/FinderPanel.h"
#include "app/SheetDialogBoxes.h"
#include "app/SheetOpener.h"
#include "app/SheetWindow.h"
#include "app/TextSizeKeys.h"
#include "app/WindowHandlers.h"
#include "engine/Home.h"
#include "model/Appearance.h"
#include "model/Fonts.h"
#include "model/Hotkey.h"
#include "model/Preferences.h"
#include "model/Sheet.h"
#include "model/SheetEngine.h"
#include "model/Termination.h"
#include "model/WindowServices.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <utility>

namespace {

Application* current = nullptr;
bool leavingNow = false;
// A later start asked for the window before the start's plan ran.
bool reopenHeld = false;

} // namespace

std::unique_ptr<SheetEngine> Application::loadingEngine()
{
    return std::make_unique<LoadingEngine>([] { return SheetEngine::calculating(Home::url()); });
}

Application::Application(AppHooks hooks, std::unique_ptr<SheetEngine> engine, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_preferences(Preferences::shared())
{
    current = this;
    // The script loads while the rest is built; the sheet takes the engine
    // in its place in the order, and its first answers come as soon as the
    // script is in.
    if (!engine)
        engine = loadingEngine();
    WindowHandlers::install(m_preferences);
    SettingsWindow::setPage(m_hooks.settingsPage);
    Fonts::registerFiles();
    Sheet::Setup setup;
    setup.engine = [&engine] { return std::move(engine); };
    m_dialogs = std::make_unique<SheetDialogBoxes>();
    setup.dialogs = m_dialogs.get();
    m_sheet = std::make_unique<Sheet>(std::move(setup));
    connect(m_sheet.get(), &Sheet::resultsChanged, this, [this] {
        m_answered = true;
        presentWhenReady();
    });
    connect(&Appearance::shared(), &Appearance::desktopAnswered, this, &Application::presentWhenReady);
    if (m_hooks.startDemo)
        m_hooks.startDemo(*m_sheet);

    SheetWindow::setFinderPanel(&FinderPanel::open);
    m_plan = Launch::plan(QProcessEnvironment::systemEnvironment(), QCoreApplication::arguments());
    // A quiet start's window says so before its native window is made.
    buildWindow(m_plan.contains(Launch::Step::ShowQuietly) || m_plan.contains(Launch::Step::GoBackground));
    SheetOpener::setOpen([this] {
        buildWindow(false);
        present(true);
    });

    // Every way out writes the sheet first: the session's end and the
    // system's signals as well as the quit commands, which end through
    // aboutToQuit. The first two cannot ask, so what cannot be written goes
    // to recovery files, and a signal's end says so in its status.
    Termination::install([this] {
        leavingNow = true;
        if (m_hooks.ending)
            m_hooks.ending(true);
        return m_sheet->rescue() == Sheet::Rescued::Saved ? 0 : 1;
    });
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        leavingNow = true;
        m_sheet->rescue();
    });
    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(qApp, &QGuiApplication::lastWindowClosed, this, &Application::lastWindowClosed);

    for (auto [timer, wait] : {std::pair{&m_answerWait, answerWait}, std::pair{&m_appearanceWait, appearanceWait}}) {
        timer->setSingleShot(true);
        timer->setInterval(wait);
        connect(timer, &QTimer::timeout, this, &Application::presentWhenReady);
    }

    if (qEnvironmentVariableIsSet("RECKONETTE_STARTUP_REPORT"))
        reportFrames();

    // After the settings' own queued work, so that the environment's
    // appearance wins over the one the settings apply at start.
    QMetaObject::invokeMethod(this, &Application::launch, Qt::QueuedConnection);
}

Application::~Application()
{
    Hotkey::setAction({});
    SheetOpener::setOpen({});
    if (current == this)
        current = nullptr;
}

bool Application::leaving()
{
    return leavingNow;
}

bool Application::forAlfred()
{
    static const bool launcher = Launch::forAlfred(QCoreApplication::arguments());
    return launcher;
}

bool Application::quitsNow() const
{
    Launch::QuitInputs inputs;
    inputs.leaving = leavingNow;
    inputs.forAlfred = forAlfred();
    inputs.bridgeUsed = m_hooks.bridgeUsed && m_hooks.bridgeUsed();
    inputs.shortcutSet = m_preferences.hotkey().has_value();
    inputs.stayInBackground = m_preferences.stayInBackground();
    return Launch::quitsNow(inputs);
}

bool Application::end()
{
    // A start that asked for the window a moment ago has it: the process
    // goes on.
    if (current && current->m_hooks.ending && !current->m_hooks.ending(false))
        return false;
    // exit, not quit: quitting asks every window to close, which re-enters
    // the last-window rule and can be refused.
    QCoreApplication::exit(0);
    return true;
}

void Application::quit()
{
    if (current && !current->quitsNow())
        goBackground();
    else if (!current || current->mayQuit())
        end();
}

void Application::quitCompletely()
{
    if (current && !current->mayQuit())
        return;
    if (end())
        leavingNow = true;
}

bool Application::mayQuit()
{
    // The question's own window closing must not ask it again.
    if (m_asking)
        return false;
    m_asking = true;
    const bool quits = m_sheet->mayQuit();
    m_asking = false;
    return quits;
}

void Application::goBackground()
{
    AppHide::hideAll();
}

void Application::reopen()
{
    // Until the plan ran, the window is not where the plan puts it: the
    // request waits for it.
    if (!current || !current->m_launched) {
        reopenHeld = true;
        return;
    }
    QWidget* front = nullptr;
    for (QWidget* w : AppHide::visibleWindows()) {
        // A minimised window counts as visible: it comes back, as the hot
        // key brings it back.
        if (w->isMinimized())
            w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        w->raise();
        if (!front || w == SheetOpener::window())
            front = w;
    }
    // Nothing on the screen: the sheet comes back. Otherwise what is there
    // comes forward, the sheet window first among it.
    if (front)
        SheetOpener::activate(*front);
    else
        SheetOpener::show();
}

void Application::lastWindowClosed()
{
    if (!quitsNow()) {
        QMetaObject::invokeMethod(this, &Application::goBackground, Qt::QueuedConnection);
        return;
    }
    if (m_asking || !AppHide::visibleWindows().isEmpty())
        return;
    if (mayQuit())
        end();
    else
        SheetOpener::show();   // the quit was called off: the sheet comes back
}

void Application::buildWindow(bool quietly)
{
    if (m_window)
        return;
    m_window = std::make_unique<SheetWindow>(*m_sheet, m_preferences);
    SheetOpener::setShownQuietly(*m_window, quietly);
    if (SheetOpener::claimSizing()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize available = screen ? screen->availableGeometry().size() : QSize();
        m_window->resize(SheetOpener::usableSize(m_preferences.windowSize(), available));
    }
    // The native window exists from now on, so keep-on-top can reach it
    // before the window is ever shown.
    m_window->winId();
    SheetOpener::setWindow(m_window.get());
    OnTop::apply();
}

void Application::launch()
{
    for (const Launch::Step step : std::as_const(m_plan)) {
        switch (step) {
        case Launch::Step::ForceDark:
            Appearance::shared().setForced(Appearance::Scheme::Dark);
            break;
        case Launch::Step::ForceLight:
            Appearance::shared().setForced(Appearance::Scheme::Light);
            break;
        case Launch::Step::SettingsLater:
            QTimer::singleShot(settingsDelay, this, [] { SettingsWindow::show(false); });
            break;
        case Launch::Step::GoBackground:
            // The window was never shown: nothing flashes on the screen.
            QMetaObject::invokeMethod(this, &Application::goBackground, Qt::QueuedConnection);
            break;
        case Launch::Step::ShowQuietly:
            openWindow(false);
            break;
        case Launch::Step::Activate:
            openWindow(true);
            break;
        case Launch::Step::StartBridge:
            if (m_hooks.startBridge)
                m_hooks.startBridge();
            break;
        case Launch::Step::HotkeyAction:
            Hotkey::setAction([] { SheetOpener::toggle(); });
            break;
        case Launch::Step::WatchTextSize:
            new TextSizeKeys(m_preferences, this);
            break;
        }
    }
    m_launched = true;
    // A start that asked meanwhile comes after what the plan queued (going
    // to the background, say); a window opening in front already answers it.
    if (std::exchange(reopenHeld, false) && !m_plan.contains(Launch::Step::Activate))
        QMetaObject::invokeMethod(this, &Application::reopen, Qt::QueuedConnection);
}

void Application::openWindow(bool activate)
{
    m_opening = true;
    m_activateOnAnswers = activate;
    m_answerWait.start();
    m_appearanceWait.start();
    presentWhenReady();
}

void Application::presentWhenReady()
{
    if (!m_opening || m_presented)
        return;
    const bool answers = m_answered || !m_answerWait.isActive();
    const bool look = !Appearance::shared().awaitingDesktop() || !m_appearanceWait.isActive();
    if (answers && look)
        present(m_activateOnAnswers);
}

void Application::present(bool activate)
{
    m_answerWait.stop();
    m_appearanceWait.stop();
    m_presented = true;
    if (activate) {
        SheetOpener::show();
        return;
    }
    // Built to show without activating (see the constructor).
    m_window->show();
    m_window->raise();
}

void Application::reportFrames()
{
    // For the start-up benchmark: one line on standard error once the sheet
    // window's first frame is on the screen, and one once a frame on the
    // screen first holds the sheet's answers.
    class FrameReport : public QObject {
    public:
        FrameReport(Sheet& sheet, const QWidget& window, QObject* parent)
            : QObject(parent), m_sheet(sheet), m_window(window)
        {
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // A window paints and flushes its frame while it handles these:
            // the native window when it is exposed, the window's widget when
            // its widgets repaint, as they do when answers come later.
            const QEvent::Type type = event->type();
            const QWindow* handle = m_window.windowHandle();
            if ((type == QEvent::Expose || type == QEvent::UpdateRequest) && handle && handle->isExposed()
                && !m_answered) {
                const bool answers = !m_sheet.results().isEmpty();
                QTimer::singleShot(0, this, [this, answers] { report(answers); });
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        void report(bool answers)
        {
            if (!m_framed)
                std::fputs("reckonette: first frame\n", stderr);
            m_framed = true;
            if (answers && !m_answered)
                std::fputs("reckonette: first frame with answers\n", stderr);
            m_answered = m_answered || answers;
            std::fflush(stderr);
        }

        Sheet& m_sheet;
        const QWidget& m_window;
        bool m_framed = false;
        bool m_answered = false;
    };
    auto* report = new FrameReport(*m_sheet, *m_window, this);
    m_window->windowHandle()->installEventFilter(report);
    m_window->installEventFilter(report);
}
