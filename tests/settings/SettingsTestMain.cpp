// SPDX-License-Identifier: MIT
// The main of the settings tests: one widget application for the whole
// binary in a throwaway environment.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!TestSupport::prepareProcess(home))
        return 2;
    // No desktop's own shortcut lists: each test hands in the ones it reads.
    unsetenv("XDG_CURRENT_DESKTOP");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
