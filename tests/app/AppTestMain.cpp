// SPDX-License-Identifier: MIT
// The main of the application's tests: one widget application for the whole
// binary in a throwaway environment.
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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
