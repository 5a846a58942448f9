// Test entry point for the Qt-side libraries: one QApplication for the run
// (headless through QT_QPA_PLATFORM=offscreen), with the locale's decimal
// separator as the program takes it.
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include <gtest/gtest.h>

#include "support/Suite_Fonts.h"
#include "support/Test_Environment.h"

int main(int argc, char **argv)
{
    tessaran::test::ApplyTestEnvironment();
    tessaran::test::UseTheSuitesFonts();
    // Test discovery runs the executable outside ctest's environment:
    // stay headless there too.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A locale the environment names but the system lacks would quietly
    // leave the run in "C" and prove nothing about it.
    const char *requested = std::getenv("LC_ALL");
    if (!std::setlocale(LC_ALL, "") && requested && *requested) {
        std::fprintf(stderr, "The locale %s is not installed.\n", requested);
        return 1;
    }
    QApplication application(argc, argv);
    tessaran::test::UseTheLocalesDecimalSeparator();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
