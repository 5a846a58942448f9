// Test entry point for the core libraries. Takes the locale and the decimal
// separator from the environment, as the program does, so that a run under a
// comma-decimal locale shows any formatter or reader that depends on it.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>

#include <gtest/gtest.h>

#include "support/Suite_Fonts.h"
#include "support/Test_Environment.h"

int main(int argc, char **argv)
{
    tessaran::test::ApplyTestEnvironment();
    tessaran::test::UseTheSuitesFonts();
    // A locale the environment names but the system lacks would quietly
    // leave the run in "C" and prove nothing about it.
    const char *requested = std::getenv("LC_ALL");
    if (!std::setlocale(LC_ALL, "") && requested && *requested) {
        std::fprintf(stderr, "The locale %s is not installed.\n", requested);
        return 1;
    }
    try {
        std::locale::global(std::locale(""));
    } catch (const std::exception &) {
        if (requested && *requested) {
            std::fprintf(stderr, "The locale %s is not installed.\n", requested);
            return 1;
        }
    }
    tessaran::test::UseTheLocalesDecimalSeparator();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
