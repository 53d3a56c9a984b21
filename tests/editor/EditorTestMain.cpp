// SPDX-License-Identifier: MIT
// The main of the editor tests: one offscreen widget application for the
// whole binary, the bundled fonts, and throwaway data and configuration
// folders so nothing touches the user's own.
#include "editor/Motion.h"
#include "model/Fonts.h"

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
    // Answers are formatted and clocks read the same way on every machine.
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "UTC", 1);
    QApplication app(argc, argv);
    if (!Fonts::registerFiles())
        return 3;
    // Fades end at once; a test that follows one drives it itself.
    Motion::setScale(0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
