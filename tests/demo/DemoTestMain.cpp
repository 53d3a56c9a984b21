// SPDX-License-Identifier: MIT
// The main of the demo's tests: one widget application for the whole binary
// in a throwaway environment, and a demo mode set, so marks register. Pauses
// last no time: RECKONETTE_DEMO_SCALE is 0 unless the session gives one.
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
    setenv("RECKONETTE_DEMO", "check", 1);
    setenv("RECKONETTE_DEMO_SCALE", "0", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
