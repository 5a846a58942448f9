#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docexport/Text_Utils.h"
#include "platform/Codepage1252.h"
#include "support/Test_Paths.h"

namespace tessaran {
namespace {

// Unicode's conformance file of link detection, line by line. A line marks
// each link between U+2E20 and U+2E21. Lines whose links all start as this
// program starts an address (a scheme, "www." or a mail address) give
// exactly those links; lines that mark none give none; the rest mark bare
// host names ("example.com"), which start no address here: they are left
// out, and any link found on them must still be one they mark.
TEST(TextUtils, LinksOfUnicodesConformanceFile)
{
    std::ifstream in(tessaran::test::TestDataDir() + "/docexport/LinkDetectionTest.txt", std::ios::binary);
    ASSERT_TRUE(in);
    const auto startsAsAnAddress = [](const WideString &link) {
        WideString lower = link;
        for (char16_t &c : lower)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
        for (const std::u16string_view start : {u"http://", u"https://", u"ftp://", u"mailto:", u"www."})
            if (lower.compare(0, start.size(), start) == 0)
                return true;
        const auto at = link.find(u'@');
        return at != WideString::npos && link.find(u'/') > at;
    };
    int checked = 0, leftOut = 0, number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        const WideString marked = Utf8ToUtf16(line);
        WideString text;
        std::vector<std::pair<int, int>> expected; // start, length
        std::vector<WideString> links;
        for (const char16_t c : marked) {
            if (c == u'\u2E20') {
                expected.emplace_back(static_cast<int>(text.size()), 0);
            } else if (c == u'\u2E21') {
                expected.back().second = static_cast<int>(text.size()) - expected.back().first;
                links.push_back(text.substr(static_cast<std::size_t>(expected.back().first)));
            } else {
                text += c;
            }
        }
        std::vector<std::pair<int, int>> found;
        for (const TdeTextLink &link : FindHyperlinks(text))
            found.emplace_back(link.Start, link.Length);
        bool ours = true;
        for (const WideString &link : links)
            ours = ours && startsAsAnAddress(link);
        if (ours) {
            ++checked;
            EXPECT_EQ(found, expected) << "line " << number << ": " << line;
        } else {
            ++leftOut;
            for (const auto &link : found)
                EXPECT_NE(std::find(expected.begin(), expected.end(), link), expected.end())
                    << "line " << number << ": " << line;
        }
    }
    EXPECT_GT(checked, 200);
    RecordProperty("LeftOutLines", leftOut);
    std::cout << checked << " lines checked; " << leftOut << " lines left out (their links start with a bare host)\n";
}

} // namespace
} // namespace tessaran
