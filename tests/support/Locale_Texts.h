#pragma once
// Texts as the program shows them to this user: its numbers carry the
// user's decimal separator (a comma under a German locale), which the
// program takes from the locale at start-up, as the test mains do.

#include "units/Unit_Format.h"

#include <string>
#include <utility>
#include <vector>

namespace tessaran::test {

// Each point between two digits becomes the user's decimal separator.
inline std::string Localised(std::string text)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char separator = userDecimalSeparator();
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] == '.' && digit(text[i - 1]) && digit(text[i + 1]))
            text[i] = separator;
    return text;
}

inline std::vector<std::string> Localised(std::vector<std::string> texts)
{
    for (std::string &text : texts)
        text = Localised(std::move(text));
    return texts;
}

// The reverse, for texts compared with numbers recorded with points: each
// user's separator between two digits becomes a point.
inline std::string WithPoints(std::string text)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char separator = userDecimalSeparator();
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] == separator && digit(text[i - 1]) && digit(text[i + 1]))
            text[i] = '.';
    return text;
}

} // namespace tessaran::test
