// SPDX-License-Identifier: MIT
// The desktop's light or dark choice read from a settings portal: a stand-in
// portal on a private session bus answers, then announces a change. A binary
// of its own, because the appearance service asks the portal once per process.
#include "model/Appearance.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QTest>

namespace {

constexpr auto portalPath = "/org/freedesktop/portal/desktop";
constexpr auto portalInterface = "org.freedesktop.portal.Settings";

class StandInPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 1;   // prefers dark
    QStringList asked;

public slots:
    // Newer portals wrap the value twice; the service must see through both.
    QDBusVariant Read(const QString& group, const QString& key)
    {
        asked << group + QLatin1Char(' ') + key;
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }
};

} // namespace

TEST(AppearancePortal, FollowsTheDesktopsAnswerAndItsChanges)
{
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    QDBusConnection portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
    ASSERT_TRUE(portalBus.isConnected());
    StandInPortal portal;
    ASSERT_TRUE(portalBus.registerObject(QLatin1String(portalPath), &portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    Appearance& appearance = Appearance::shared();
    EXPECT_EQ(appearance.system(), Appearance::fromPalette(QGuiApplication::palette()));   // until it answers
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.system() == Appearance::Scheme::Dark; }, 5000));
    EXPECT_EQ(portal.asked, QStringList({"org.freedesktop.appearance color-scheme"}));

    QDBusMessage change =
        QDBusMessage::createSignal(QLatin1String(portalPath), QLatin1String(portalInterface), "SettingChanged");
    change << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(2u));
    ASSERT_TRUE(portalBus.send(change));
    EXPECT_TRUE(QTest::qWaitFor([&] { return appearance.system() == Appearance::Scheme::Light; }, 5000));

    // A forced scheme still wins over the desktop's.
    appearance.setForced(Appearance::Scheme::Dark);
    EXPECT_TRUE(appearance.isDark());
}

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "AppearancePortalTest.moc"
