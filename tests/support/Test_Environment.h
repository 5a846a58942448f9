// ctest hands a test one ENVIRONMENT list, and test discovery splits any
// list it is given at its semicolons, so a test that needs several
// variables gets them as one: TESSARAN_TEST_ENV="NAME=value|NAME=value".
// Each is set here before the locale or Qt reads it.
#pragma once

#include "units/Unit_Format.h"

#include <clocale>
#include <cstdlib>
#include <string>

namespace tessaran::test {

inline void ApplyTestEnvironment()
{
    const char *all = std::getenv("TESSARAN_TEST_ENV");
    if (!all)
        return;
    const std::string list = all;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find('|', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string entry = list.substr(start, end - start);
        const std::size_t equals = entry.find('=');
        if (equals != std::string::npos && equals > 0)
            setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        start = end + 1;
    }
}

// The program sets its one decimal separator from the user's locale at
// start-up, and every formatter and reader uses it: a test run does the same
// once the C locale is taken from the environment.
inline void UseTheLocalesDecimalSeparator()
{
    const char *point = std::localeconv()->decimal_point;
    if (point && point[0] && !point[1] && static_cast<unsigned char>(point[0]) < 128)
        setUserDecimalSeparator(point[0]);
}

} // namespace tessaran::test
