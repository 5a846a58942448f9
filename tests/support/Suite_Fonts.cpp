#include "support/Suite_Fonts.h"

#include <cstdlib>

namespace tessaran::test {

const char *SuiteFontConfigFile()
{
    return TESSARAN_TEST_FONTCONFIG_FILE;
}

void UseTheSuitesFonts()
{
    setenv("FONTCONFIG_FILE", SuiteFontConfigFile(), 1);
}

} // namespace tessaran::test
