// SPDX-License-Identifier: MIT
// The desktop's light or dark choice read from a settings portal: a stand-in
// portal on a private session bus answers, then announces a change. A binary
// of its own, as it needs that bus.
#include "model/Appearance.h"

#include "support/TestSupport.h"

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

// Each case puts its stand-in portal on the bus and takes it off again, and
// leaves the service as the desktop had not answered.
class AppearancePortal : public ::testing::Test {
protected:
    void TearDown() override
    {
        Appearance::shared().setForced(std::nullopt);
        Appearance::shared().setPortalScheme(std::nullopt);
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }
};

TEST_F(AppearancePortal, FollowsTheDesktopsAnswerAndItsChanges)
{
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    QDBusConnection portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
    ASSERT_TRUE(portalBus.isConnected());
    StandInPortal portal;
    ASSERT_TRUE(portalBus.registerObject(QLatin1String(portalPath), &portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    // The first use asks; a case after the first asks again itself.
    Appearance& appearance = Appearance::shared();
    if (!appearance.awaitingDesktop())
        appearance.askPortal();
    EXPECT_EQ(appearance.system(), Appearance::fromPalette(QGuiApplication::palette()));   // until it answers
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.system() == Appearance::Scheme::Dark; }, TestSupport::hangMs));
    EXPECT_EQ(portal.asked, QStringList({"org.freedesktop.appearance color-scheme"}));

    QDBusMessage change =
        QDBusMessage::createSignal(QLatin1String(portalPath), QLatin1String(portalInterface), "SettingChanged");
    change << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(2u));
    ASSERT_TRUE(portalBus.send(change));
    EXPECT_TRUE(QTest::qWaitFor([&] { return appearance.system() == Appearance::Scheme::Light; }, TestSupport::hangMs));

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
