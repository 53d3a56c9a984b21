// SPDX-License-Identifier: MIT
// The main of the tests that need no application, in a throwaway environment.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!TestSupport::prepareProcess(home))
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
