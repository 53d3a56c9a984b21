// SPDX-License-Identifier: MIT
// The main of the demo's tests: one widget application for the whole binary,
// offscreen unless a test session says otherwise, throwaway folders, and a
// demo mode set, so marks register. Pauses last no time: RECKONETTE_DEMO_SCALE
// is 0 unless the session gives one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Test discovery runs the binary without the tests' environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const auto place = [&](const char* variable, const char* name) {
        const QString path = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv(variable, QFile::encodeName(path).constData(), 1);
    };
    place("RECKONETTE_HOME", "data");
    place("XDG_CONFIG_HOME", "config");
    place("XDG_RUNTIME_DIR", "runtime");
    // Answers are formatted and clocks read the same way on every machine.
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "UTC", 1);
    setenv("RECKONETTE_DEMO", "check", 1);
    setenv("RECKONETTE_DEMO_SCALE", "0", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
