// SPDX-License-Identifier: MIT
// The main of the settings tests: one widget application for the whole
// binary, offscreen unless the test asks for a real X server, and throwaway
// data and configuration folders so nothing touches the user's own.
#include <gtest/gtest.h>

#include <QApplication>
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
    setenv("RECKONETTE_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))).constData(), 1);
    setenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))).constData(), 1);
    // No desktop's own shortcut lists: each test hands in the ones it reads.
    unsetenv("XDG_CURRENT_DESKTOP");
    // Answers are formatted and clocks read the same way on every machine.
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "UTC", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
