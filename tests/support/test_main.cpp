#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/defaults.h"

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Tests never read or write the user's own settings.
    QTemporaryDir settings;
    Defaults::useFileForTesting(settings.filePath(QStringLiteral("settings.ini")));
    return RUN_ALL_TESTS();
}
