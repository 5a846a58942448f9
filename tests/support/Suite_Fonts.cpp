#include "support/Suite_Fonts.h"

#include <cstdlib>
#include <cstring>

namespace tessaran::test {

bool UsesThePackagedFontSet()
{
    const char *set = std::getenv("TESSARAN_TEST_FONT_SET");
    return set && std::strcmp(set, "packaged") == 0;
}

const char *SuiteFontConfigFile()
{
    return UsesThePackagedFontSet() ? TESSARAN_TEST_PACKAGED_FONTCONFIG_FILE : TESSARAN_TEST_FONTCONFIG_FILE;
}

void UseTheSuitesFonts()
{
    setenv("FONTCONFIG_FILE", SuiteFontConfigFile(), 1);
}

} // namespace tessaran::test
