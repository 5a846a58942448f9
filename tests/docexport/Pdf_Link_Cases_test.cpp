// Links where a click lands: each case's link annotations read back by
// qpdf (their /URI and /Rect) and its characters by mutool, so that every
// rectangle covers the characters it links on its own line, and no more
// than that line's height, whatever face draws them; drive paths end with
// their own file name whatever follows them; soft hyphens show only where
// a line breaks at them. CTest runs these under the suite's font set and
// again under the packaged one.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "Mutool_Text.h"
#include "Pdf_Test_Reader.h"
#include "docexport/Pdf_Engine.h"
#include "platform/Codepage1252.h"

namespace tessaran {
namespace {

namespace fs = std::filesystem;
using pdftest::DrawnCharacter;
using pdftest::DrawnPages;
using pdftest::HasTool;
using pdftest::RunCommand;

std::u32string U32(const std::u16string &text)
{
    std::u32string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        }
        result += c;
    }
    return result;
}

std::string Utf8(const std::u32string &text)
{
    std::u16string wide;
    for (char32_t c : text)
        if (c >= 0x10000) {
            wide += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            wide += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<char16_t>(c);
        }
    return Utf16ToUtf8(wide);
}

// The drawn lines of the first page, top to bottom, each its characters in
// the order drawn.
std::vector<std::vector<DrawnCharacter>> DrawnLines(const std::string &stext)
{
    std::map<long, std::vector<DrawnCharacter>> lines;
    const auto pages = DrawnPages(stext);
    if (!pages.empty())
        for (const DrawnCharacter &c : pages.front())
            lines[std::lround(c.baseline)].push_back(c);
    std::vector<std::vector<DrawnCharacter>> result;
    for (auto &[key, line] : lines)
        result.push_back(std::move(line));
    return result;
}

struct Link {
    double left, bottom, right, top; // points, from the page's bottom-left
    std::string uri;
};

class PdfLinkCases : public ::testing::Test {
protected:
    PdfLinkCases()
    {
        engine.Preferences().SetShowSetupDialog(false);
        engine.Preferences().SetOpenAfterCreate(false);
        engine.Preferences().EmbedTrueTypeFonts = TdeTTFontEmbedding::etfSubset;
        engine.SetMeasurementUnit(TdeUnitType::muPixels);
        folder = fs::temp_directory_path() / ("tessaran_linkcases_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    ~PdfLinkCases() override
    {
        if (!std::getenv("TESSARAN_KEEP_TEST_FILES"))
            fs::remove_all(folder);
    }

    // Every link annotation of the file as qpdf reads it, in file order.
    std::vector<Link> Links(const std::string &path)
    {
        std::ofstream(path + ".py") << "import json,sys\n"
                                       "o=json.load(sys.stdin)['qpdf'][1]\n"
                                       "links=[]\n"
                                       "for k,v in o.items():\n"
                                       "  v=v.get('value',{})\n"
                                       "  if isinstance(v,dict) and v.get('/Subtype')=='/Link':\n"
                                       "    links.append((int(k.split(':')[1].split()[0]),v))\n"
                                       "for n,v in sorted(links):\n"
                                       "  r=v['/Rect']\n"
                                       "  print(min(r[0],r[2]),min(r[1],r[3]),max(r[0],r[2]),max(r[1],r[3]),"
                                       "v['/A']['/URI'][2:])\n";
        std::string text;
        EXPECT_EQ(RunCommand("qpdf --json=2 --json-key=qpdf '" + path + "' | /usr/bin/python3 '" + path + ".py'",
                             &text),
                  0);
        std::istringstream read(text);
        std::vector<Link> links;
        Link link;
        std::string left, bottom, right, top;
        while (read >> left >> bottom >> right >> top >> link.uri) {
            link.left = pdftest::StextNumber(left), link.bottom = pdftest::StextNumber(bottom), link.right = pdftest::StextNumber(right), link.top = pdftest::StextNumber(top);
            links.push_back(link);
        }
        return links;
    }

    TdeCustomPDFEngine engine;
    fs::path folder;
};

// Where a link's characters are drawn on a line: from the left of the
// first to the right of the last; found by their text as the reader reads
// it.
bool SpanOf(const std::vector<DrawnCharacter> &line, const std::u32string &text, double &left, double &right)
{
    std::u32string read;
    for (const DrawnCharacter &c : line)
        read += c.c;
    const std::size_t at = read.find(text);
    if (at == std::u32string::npos || text.empty())
        return false;
    left = line[at].left;
    right = line[at + text.size() - 1].right;
    return true;
}

TEST_F(PdfLinkCases, EachLinkHasItsAddressAndARectangleOverItsOwnCharacters)
{
    if (!HasTool("qpdf") || !HasTool("mutool"))
        GTEST_SKIP() << "qpdf or mupdf-tools missing";
    struct Case {
        const char16_t *text;
        // Each link of the line: its URI and its characters as drawn.
        std::vector<std::pair<std::string, std::u16string>> links;
    };
    const Case cases[] = {
        // A host in mathematical bold letters, drawn in a face whose
        // metrics reach far above and below the line.
        {u"Host https://\U0001D41E\U0001D431\U0001D41A\U0001D426\U0001D429\U0001D425\U0001D41E.com/a here",
         {{"https://example.com/a",
           u"https://\U0001D41E\U0001D431\U0001D41A\U0001D426\U0001D429\U0001D425\U0001D41E.com/a"}}},
        // A drive path, then an address, then a UNC path: the drive path's
        // file name is its own, and the address between is linked.
        {u"Files C:\\docs\\a.doc www.example.com \\\\srv\\share\\c.doc",
         {{"http://www.example.com", u"www.example.com"}}},
        // The same with a relative path after a mail address.
        {u"Files C:\\docs\\a.doc info@example.com sub\\c.doc", {{"mailto:info@example.com", u"info@example.com"}}},
        // A drive path whose last name has no dot ends at the tab after it.
        {u"Files C:\\docs\\report\twww.example.com/p sub\\c.doc",
         {{"http://www.example.com/p", u"www.example.com/p"}}},
        // A drive path and an address with a path of its own after it.
        {u"Files C:\\docs\\a.doc https://example.com/a/b.htm", {{"https://example.com/a/b.htm", u"https://example.com/a/b.htm"}}},
        // A soft hyphen inside a line shows nothing: not in the link's
        // characters, nor in its address.
        {u"Visit www.ex\u00ADample.com today", {{"http://www.example.com", u"www.example.com"}}},
    };
    engine.Font().Name = "Liberation Sans";
    engine.Font().Size = 10;
    engine.SetFileName((folder / "cases").string());
    engine.BeginDoc();
    const double step = 60; // native pixels from one case to the next
    for (std::size_t k = 0; k < std::size(cases); ++k)
        engine.TextOut(40, 40 + step * static_cast<double>(k), cases[k].text);
    const double lineHeight = engine.TextHeight(u"W") * 0.75; // points
    engine.EndDoc();
    const std::string path = (folder / "cases.pdf").string();

    std::string stext;
    ASSERT_EQ(RunCommand("mutool draw -q -F stext -o - '" + path + "' 2>/dev/null", &stext), 0);
    const auto lines = DrawnLines(stext);
    ASSERT_EQ(lines.size(), std::size(cases));
    const std::vector<Link> links = Links(path);
    const double pageHeight = engine.Page().NativeHeight() * 0.75;
    std::size_t next = 0;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case &c = cases[k];
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        for (const auto &[uri, drawn] : c.links) {
            ASSERT_LT(next, links.size()) << "no link for " << uri;
            const Link &link = links[next++];
            EXPECT_EQ(link.uri, uri);
            double left = 0, right = 0;
            ASSERT_TRUE(SpanOf(lines[k], U32(drawn), left, right)) << Utf8(U32(drawn));
            EXPECT_NEAR(link.left, left, 0.5);
            EXPECT_NEAR(link.right, right, 0.5);
            // On its own line: over the baseline, no taller than the line.
            const double baseline = pageHeight - lines[k].front().baseline;
            EXPECT_LT(link.bottom, baseline);
            EXPECT_GT(link.top, baseline);
            EXPECT_LE(link.top - link.bottom, lineHeight + 0.5);
        }
    }
    EXPECT_EQ(next, links.size()) << "links beyond the cases'";
}

// A word is broken at its soft hyphen before between its letters, and the
// line broken there ends in a hyphen; a soft hyphen elsewhere shows nothing.
// A link broken at its soft hyphen takes its whole address on both lines.
TEST_F(PdfLinkCases, SoftHyphensShowOnlyWhereTheLineBreaks)
{
    if (!HasTool("qpdf") || !HasTool("mutool"))
        GTEST_SKIP() << "qpdf or mupdf-tools missing";
    engine.Font().Name = "Liberation Sans";
    engine.Font().Size = 12;
    engine.SetFileName((folder / "soft").string());
    engine.BeginDoc();
    // A band just wide enough for the word's first part and its hyphen.
    const double room = engine.TextWidth(u"Rohrleitungs-") + 2;
    engine.Page().SetRightMargin(engine.Page().NativeWidth() - 24 - room);
    engine.Page().SetLeftMargin(24);
    engine.NewPage();
    engine.BeginPara();
    engine.TextOut(u"Rohrleitungs\u00ADnetz Pump\u00ADe www.rohr\u00ADnetz.de");
    engine.EndPara();
    engine.EndDoc();
    const std::string path = (folder / "soft.pdf").string();
    std::string stext;
    ASSERT_EQ(RunCommand("mutool draw -q -F stext -o - '" + path + "' 2>/dev/null", &stext), 0);
    // The second page holds the paragraph.
    const std::size_t second = stext.find("<page ", stext.find("<page ") + 1);
    ASSERT_NE(second, std::string::npos);
    const auto lines = DrawnLines(stext.substr(second));
    std::vector<std::string> read;
    for (const auto &line : lines) {
        std::u32string text;
        for (const DrawnCharacter &c : line)
            if (c.c != U' ')
                text += c.c;
        read.push_back(Utf8(text));
    }
    ASSERT_GE(read.size(), 4u);
    EXPECT_EQ(read[0], "Rohrleitungs-");
    EXPECT_EQ(read[1], "netzPumpe");
    EXPECT_EQ(read[2], "www.rohr-");
    EXPECT_EQ(read[3], "netz.de");
    const std::vector<Link> links = Links(path);
    ASSERT_EQ(links.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(links[i].uri, "http://www.rohrnetz.de");
        double left = 0, right = 0;
        ASSERT_TRUE(SpanOf(lines[2 + i], U32(i == 0 ? u"www.rohr" : u"netz.de"), left, right));
        EXPECT_NEAR(links[i].left, left, 0.5);
        EXPECT_GE(links[i].right, right - 0.5);
        EXPECT_LE(links[i].right, lines[2 + i].back().right + 0.5);
    }
}

} // namespace
} // namespace tessaran
