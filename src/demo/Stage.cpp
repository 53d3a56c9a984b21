// SPDX-License-Identifier: MIT
#include "demo/Stage.h"

#include "demo/Backdrop.h"
#include "demo/Log.h"
#include "demo/X11Stage.h"
#include "engine/AtomicFile.h"
#include "engine/Home.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include <cerrno>

namespace {

constexpr QSize sheetSize{480, 300};
constexpr int sheetTop = 36;
constexpr int captionHeight = 40;
constexpr int captionBottom = 14;
// How long the stage waits for the window manager to settle the sheet
// window, and how often it looks.
constexpr auto settling = std::chrono::seconds(10);
constexpr auto settlePoll = std::chrono::milliseconds(20);

// Windows of the stage are scenery: shown without activating anything,
// never focused, and clicks go through them to what lies beneath.
constexpr Qt::WindowFlags sceneryFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus;

void makeScenery(QWidget* window, Qt::WindowFlags extra, const QString& name)
{
    window->setWindowFlags(sceneryFlags | extra);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setObjectName(name);
    window->setWindowTitle(name);
}

// The edges of the window manager's frame around `window`; none while the
// manager is still taking it in.
std::optional<QMargins> decoration(const QWidget* window)
{
    if (X11Stage::running())
        return X11Stage::frameEdges(window);
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// The window manager's decorations lie outside a window's own geometry: the
// whole frame goes where it is asked. Before the manager has taken the
// window in, the window itself goes there.
void placeFrame(QWidget* window, const QRect& frame)
{
    window->setGeometry(frame.marginsRemoved(decoration(window).value_or(QMargins())));
}

// A menu that pops up on its own, as a line's or a sheet's menu does; a
// submenu or a menu of a menu bar opens from its parent.
bool popsUpAlone(const QMenu* menu)
{
    const QList<QObject*> holders = menu->menuAction()->associatedObjects();
    return std::none_of(holders.cbegin(), holders.cend(), [](const QObject* holder) {
        return qobject_cast<const QMenu*>(holder) || qobject_cast<const QMenuBar*>(holder);
    });
}

} // namespace

QRect Stage::frameIn(const QRect& available)
{
    return QRect(available.x() + available.width() - size.width() - inset,
                 available.y() + available.height() - size.height() - inset, size.width(), size.height());
}

QRect Stage::sheetFrame(const QRect& stage)
{
    return QRect(QPoint(stage.x() + (stage.width() - sheetSize.width()) / 2, stage.y() + sheetTop), sheetSize);
}

QRect Stage::captionFrame(const QRect& stage)
{
    return QRect(stage.x(), stage.y() + stage.height() - captionBottom - captionHeight, stage.width(),
                 captionHeight);
}

QString Stage::number(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(QLatin1String("inf"))
        && !text.contains(QLatin1String("nan")))
        text += QLatin1String(".0");
    return text;
}

QString Stage::stageLine(const QRect& stage, int screenTop, std::optional<qint64> pid)
{
    QString line = QStringList{number(stage.x()), number(stage.y() - screenTop), number(stage.width()),
                               number(stage.height())}
                       .join(u' ');
    if (pid)
        line += u' ' + QString::number(*pid);
    return line;
}

Stage::Stage(QWidget* sheetWindow, QObject* parent)
    : QObject(parent)
    , m_sheetWindow(sheetWindow)
    , m_translucent(X11Stage::compositing())
    , m_pointer(std::make_unique<Pointer>(m_translucent))
    , m_backdrop(std::make_unique<BackdropView>())
    , m_captionView(std::make_unique<CaptionView>(m_caption, m_translucent))
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    m_frame = screen ? frameIn(screen->availableGeometry()) : QRect(QPoint(0, 0), size);

    makeScenery(m_backdrop.get(), {}, QStringLiteral("demo backdrop"));
    m_backdrop->setGeometry(m_frame);
    // The caption stays above the sheet window, and the pointer above
    // everything, menus included: nobody manages or moves it.
    const QRect caption = captionFrame(m_frame);
    makeScenery(m_captionView.get(), Qt::WindowStaysOnTopHint, QStringLiteral("demo caption"));
    m_captionView->setGeometry(caption);
    m_captionView->setStage(m_frame.translated(-caption.topLeft()));
    makeScenery(m_pointer->window(), Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint,
                QStringLiteral("demo pointer"));

    if (m_sheetWindow)
        placeFrame(m_sheetWindow, sheetFrame(m_frame));
    connect(&m_caption, &Caption::changed, this, &Stage::raiseSoon);
    qApp->installEventFilter(this);
    // Nothing tells a widget that its window changed level but the window
    // manager's note of the new state.
    m_levels = X11Stage::watchStates([this](unsigned long id) {
        for (const QWidget* w : QApplication::topLevelWidgets()) {
            if (w->internalWinId() == WId(id) && !ours(w)) {
                raiseSoon();
                return;
            }
        }
    });
}

Stage::~Stage()
{
    m_levels.reset();
    qApp->removeEventFilter(this);
}

QWidget* Stage::backdrop() const
{
    return m_backdrop.get();
}

QWidget* Stage::captionWindow() const
{
    return m_captionView.get();
}

QRect Stage::sheetWindowFrame() const
{
    if (!m_sheetWindow)
        return {};
    if (X11Stage::running()) {
        const std::optional<QMargins> edges = X11Stage::frameEdges(m_sheetWindow);
        const std::optional<QRect> place = X11Stage::placeOf(m_sheetWindow);
        if (edges && place)
            return place->marginsAdded(*edges);
    }
    return m_sheetWindow->frameGeometry();
}

Demo::Task Stage::settleSheet()
{
    const QDeadlineTimer limit(settling);
    while (m_sheetWindow && !decoration(m_sheetWindow) && !limit.hasExpired())
        co_await Demo::Pause{settlePoll};
    const QRect wanted = sheetFrame(m_frame);
    if (m_sheetWindow)
        placeFrame(m_sheetWindow, wanted);
    while (m_sheetWindow && sheetWindowFrame() != wanted && !limit.hasExpired())
        co_await Demo::Pause{settlePoll};
}

void Stage::show(std::optional<qint64> pid)
{
    m_backdrop->show();
    if (m_sheetWindow) {
        // Decorated by now, if the window manager decorates it.
        placeFrame(m_sheetWindow, sheetFrame(m_frame));
        m_sheetWindow->raise();
    } else {
        m_backdrop->lower();
    }
    m_captionView->setPresented(true);
    raiseOverlays();

    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QString line = stageLine(m_frame, screen->geometry().y(), pid);
    const QString path = QDir(Home::url()).filePath(QStringLiteral("demo-stage"));
    // The recorder that reads it finds no stage.
    if (const AtomicFile::Outcome written = AtomicFile::write(path, line.toUtf8()); !written)
        qCWarning(lcDemo, "reckonette: could not write %s: %s", qUtf8Printable(QDir::toNativeSeparators(path)),
                  qUtf8Printable(written.reason));
}

void Stage::raiseOverlays()
{
    if (m_captionView->isVisible())
        m_captionView->raise();
    m_pointer->raise();
}

bool Stage::ours(const QWidget* window) const
{
    return window == m_backdrop.get() || window == m_captionView.get() || window == m_pointer->window();
}

void Stage::raiseSoon()
{
    // Once the window manager has put the new window in its place.
    if (std::exchange(m_raisePending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_raisePending = false;
        raiseOverlays();
    });
}

bool Stage::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::ZOrderChange
        && type != QEvent::WindowActivate)
        return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !window->isWindow() || ours(window))
        return false;
    if (auto* menu = qobject_cast<QMenu*>(window); menu && popsUpAlone(menu)) {
        if (type == QEvent::Show)
            m_openMenu = menu;
        else if (type == QEvent::Hide && m_openMenu == menu)
            m_openMenu = nullptr;
    }
    if (type != QEvent::Hide)
        raiseSoon();
    return false;
}
