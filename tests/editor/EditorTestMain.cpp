// SPDX-License-Identifier: MIT
// The main of the editor tests: one widget application for the whole binary
// in a throwaway environment, with the bundled fonts.
#include "editor/Motion.h"
#include "model/Fonts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!TestSupport::prepareProcess(home))
        return 2;
    QApplication app(argc, argv);
    if (!Fonts::registerFiles())
        return 3;
    // Fades end at once; a test that follows one drives it itself.
    Motion::setScale(0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
