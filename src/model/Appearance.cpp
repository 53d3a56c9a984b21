// SPDX-License-Identifier: MIT
#include "model/Appearance.h"

#include "model/Log.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <utility>

#ifdef RECKONETTE_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif

namespace {

#ifdef RECKONETTE_HAVE_DBUS
// Settles on light or dark from three sources in order of rank: the forced scheme, the portal's
// answer, the application palette. The portal is asked over D-Bus without blocking, and a listener
// follows its later changes; both feed setPortalScheme(). The two setters compare the effective
// scheme before and after, so changed() goes out only when the outcome differs. In a build without
// D-Bus, askPortal() does nothing and the palette stands in for the portal.
constexpr auto portalService = "org.freedesktop.portal.Desktop";
constexpr auto portalPath = "/org/freedesktop/portal/desktop";
constexpr auto portalInterface = "org.freedesktop.portal.Settings";
constexpr auto appearanceNamespace = "org.freedesktop.appearance";
constexpr auto colorSchemeKey = "color-scheme";

// The portal wraps the value in one or two variants depending on its version.
std::optional<uint> unwrap(QVariant value)
{
    // The loop stops at the first value that is no variant; the limit of 3 bounds it for deeper
    // nesting. What is then no number gives none, and the callers keep the scheme they had.
    for (int depth = 0; depth < 3 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint number = value.toUInt(&ok);
    return ok ? std::optional<uint>(number) : std::nullopt;
}

// Receives the portal's change signal, which needs a slot by name.
class PortalListener : public QObject {
    Q_OBJECT
public:
    // As a child of the Appearance it is deleted with it, so the pointer stays valid, and it
    // follows it to another thread.
    explicit PortalListener(Appearance* appearance) : QObject(appearance), m_appearance(appearance) {}

public slots:
    // Takes the whole message: Qt 6.4 refuses to connect a bus signal to a
    // slot with a QDBusVariant parameter.
    void settingChanged(const QDBusMessage& message)
    {
        // The signal carries namespace, key and value, and is sent for other settings too, so both
        // names must match.
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() != 3 || arguments[0].toString() != QLatin1String(appearanceNamespace)
            || arguments[1].toString() != QLatin1String(colorSchemeKey))
            return;
        // A number without a preference, such as 0, clears the portal's choice, and the palette
        // decides again.
        if (const auto number = unwrap(arguments[2]))
            m_appearance->setPortalScheme(Appearance::fromPortal(*number));
    }

private:
    Appearance* m_appearance;
};
#endif

} // namespace

Appearance& Appearance::shared()
{
    // Never destroyed, like the application's other process-wide services.
    static Appearance* const instance = [] {
        auto* appearance = new Appearance;
        // The first use may come from another thread. moveToThread() must be called from the
        // object's present thread, which is this one, and takes the children made by the
        // constructor along.
        if (auto* app = QCoreApplication::instance(); app && appearance->thread() != app->thread())
            appearance->moveToThread(app->thread());
        return appearance;
    }();
    return *instance;
}

Appearance::Appearance()
{
    // Called for its side effect: it stores the palette's scheme in m_desktop before a theme can
    // replace the palette.
    system();
    askPortal();
}

void Appearance::setForced(std::optional<Scheme> scheme)
{
    // Dropping a forced dark on a dark desktop changes nothing visible and emits nothing.
    const Scheme before = effective();
    m_forced = scheme;
    if (effective() != before)
        emit changed();
}

void Appearance::setPortalScheme(std::optional<Scheme> scheme)
{
    const Scheme before = effective();
    // Stored even while a scheme is forced; it then takes effect when the force is lifted.
    m_portal = scheme;
    if (effective() != before)
        emit changed();
}

Appearance::Scheme Appearance::system() const
{
    if (m_portal)
        return *m_portal;
    // Read once and kept. Without a GUI application there is no palette: the answer is light, but
    // it isn't stored, so a later call can still read one.
    if (!m_desktop && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        m_desktop = fromPalette(QGuiApplication::palette());
    return m_desktop.value_or(Scheme::Light);
}

std::optional<Appearance::Scheme> Appearance::fromEnvironment()
{
    const QString value = qEnvironmentVariable("RECKONETTE_APPEARANCE");
    if (value == QLatin1String("dark"))
        return Scheme::Dark;
    if (value == QLatin1String("light"))
        return Scheme::Light;
    return std::nullopt;
}

std::optional<Appearance::Scheme> Appearance::fromPortal(uint value)
{
    switch (value) {
    case 1:
        return Scheme::Dark;
    case 2:
        return Scheme::Light;
    default:
        return std::nullopt;
    }
}

Appearance::Scheme Appearance::fromPalette(const QPalette& palette)
{
    // Equal lightness counts as light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness()
        ? Scheme::Dark
        : Scheme::Light;
}

void Appearance::askPortal()
{
#ifdef RECKONETTE_HAVE_DBUS
    // Without a session bus (tests, bare X sessions) this ends at once.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Returns before m_awaiting is set, and desktopAnswered() is not emitted on this path, so
    // check awaitingDesktop() before waiting for that signal.
    if (!bus.isConnected())
        return;
    // The flag keeps a repeated call from adding a second listener, which would handle each change
    // twice. Connecting before the question is sent leaves no gap in which a change could go
    // unnoticed.
    if (!std::exchange(m_listening, true))
        bus.connect(QLatin1String(portalService), QLatin1String(portalPath), QLatin1String(portalInterface),
                    QStringLiteral("SettingChanged"), new PortalListener(this), SLOT(settingChanged(QDBusMessage)));
    QDBusMessage read = QDBusMessage::createMethodCall(QLatin1String(portalService), QLatin1String(portalPath),
                                                       QLatin1String(portalInterface), QStringLiteral("Read"));
    read << QLatin1String(appearanceNamespace) << QLatin1String(colorSchemeKey);
    // Asked without waiting: the palette stands in until the answer comes.
    m_awaiting = true;
    // With no answer in 2000 ms the call finishes with an error, so the wait ends either way.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        // The watcher is still emitting its signal here, so it must not be deleted on the spot.
        call->deleteLater();
        // Cleared before the scheme is set, so that receivers of changed() no longer see an answer
        // pending.
        m_awaiting = false;
        const QDBusMessage reply = call->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            if (const auto number = unwrap(reply.arguments().constFirst()))
                setPortalScheme(fromPortal(*number));
        } else if (reply.type() == QDBusMessage::ErrorMessage) {
            // Many desktops have no portal: the window's palette tells then.
            qCInfo(lcModel, "reckonette: the desktop portal gave no colour scheme: %s",
                   qUtf8Printable(reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()));
        }
        // Sent last, after success and failure alike, when the scheme is already updated.
        emit desktopAnswered();
    });
#endif
}

#ifdef RECKONETTE_HAVE_DBUS
#include "Appearance.moc"
#endif
