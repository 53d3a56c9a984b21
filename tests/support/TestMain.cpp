// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Anything that reaches for the data folder lands in a throwaway one.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    setenv("RECKONETTE_HOME", QFile::encodeName(home.path()).constData(), 1);
    // Settings and defaults that go through the desktop's folders land here too.
    setenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))).constData(), 1);
    setenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))).constData(), 1);
    // Answers are formatted and clocks read the same way on every machine.
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "UTC", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
