// SPDX-License-Identifier: MIT
// The main of the preferences tests: one GUI application for the whole
// binary (fonts and colours need one) in a throwaway environment.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!TestSupport::prepareProcess(home))
        return 2;
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
