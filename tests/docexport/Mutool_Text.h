#pragma once
// Reading back where mutool's structured text ("mutool draw -F stext") puts
// each character of a page, independently of how our engine placed it.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "platform/Codepage1252.h"

namespace tessaran::pdftest {

// A character as mutool draws it: its box on the page in points from the
// top-left corner, its baseline and its box's height.
struct DrawnCharacter {
    double left, right, baseline;
    char32_t c;
    double height = 0;
};

inline double StextNumber(const std::string &text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The character an stext entry names, written out or as an XML reference.
inline char32_t StextCodePoint(const std::string &text)
{
    if (text.starts_with("&#x"))
        return static_cast<char32_t>(std::stoul(text.substr(3), nullptr, 16));
    if (text == "&amp;")
        return U'&';
    if (text == "&lt;")
        return U'<';
    if (text == "&gt;")
        return U'>';
    if (text == "&quot;")
        return U'"';
    if (text == "&apos;")
        return U'\'';
    const std::u16string c = Utf8ToUtf16(text);
    if (c.empty())
        return 0;
    if (c.size() >= 2 && c[0] >= 0xD800 && c[0] < 0xDC00)
        return 0x10000 + ((char32_t(c[0]) - 0xD800) << 10) + (char32_t(c[1]) - 0xDC00);
    return c[0];
}

// mutool's structured text, page by page, each page's characters in the
// order drawn.
inline std::vector<std::vector<DrawnCharacter>> DrawnPages(const std::string &stext)
{
    std::vector<std::vector<DrawnCharacter>> pages;
    const std::regex entry("<char quad=\"([-0-9.]+) ([-0-9.]+) ([-0-9.]+) [-0-9.]+ [-0-9.]+ ([-0-9.]+) ([-0-9.]+) "
                           "[-0-9.]+\" x=\"[-0-9.]+\" y=\"([-0-9.]+)\"[^>]* c=\"([^\"]*)\"");
    std::size_t at = stext.find("<page ");
    while (at != std::string::npos) {
        const std::size_t next = stext.find("<page ", at + 1);
        const std::string page = stext.substr(at, next == std::string::npos ? std::string::npos : next - at);
        pages.emplace_back();
        for (std::sregex_iterator m(page.begin(), page.end(), entry), end; m != end; ++m) {
            const double left = std::min(StextNumber((*m)[1]), StextNumber((*m)[5]));
            const double right = std::max(StextNumber((*m)[3]), StextNumber((*m)[5]));
            pages.back().push_back({left, right, StextNumber((*m)[6]), StextCodePoint((*m)[7]),
                                    std::abs(StextNumber((*m)[4]) - StextNumber((*m)[2]))});
        }
        at = next;
    }
    return pages;
}

} // namespace tessaran::pdftest
