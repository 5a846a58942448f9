#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <fstream>
#include <optional>
#include <regex>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Pdf_Test_Reader.h"
#include "docexport/Doc_Utils.h"
#include "docexport/Pdf_Engine.h"
#include "platform/Font_Engine.h"
#include "platform/Codepage1252.h"
#include "platform/MetafileCanvas.h"
#include "support/Test_Paths.h"

namespace tessaran {
namespace {

namespace fs = std::filesystem;
using namespace pdftest;

// Numbers of the file and of the text reader use "." whatever the locale.
double Number(const std::string &text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

class PdfText : public ::testing::Test {
protected:
    PdfText()
    {
        engine.Preferences().SetShowSetupDialog(false);
        engine.Preferences().SetOpenAfterCreate(false);
        engine.SetMeasurementUnit(TdeUnitType::muPixels);
        folder = fs::temp_directory_path() /
                 ("tessaran_pdftext_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    ~PdfText() override
    {
        if (!std::getenv("TESSARAN_KEEP_TEST_FILES"))
            fs::remove_all(folder);
    }
    std::string Write(const std::string &name, const std::function<void()> &draw)
    {
        engine.SetFileName((folder / name).string());
        engine.BeginDoc();
        draw();
        engine.EndDoc();
        const std::string path = (folder / (name + ".pdf")).string();
        if (HasTool("qpdf")) {
            std::string report;
            EXPECT_EQ(RunCommand("qpdf --check '" + path + "'", &report), 0) << report;
        }
        return path;
    }
    static std::string Tool(const std::string &command)
    {
        std::string output;
        RunCommand(command, &output);
        return output;
    }
    static bool HasTools() { return HasTool("pdftotext") && HasTool("pdffonts") && HasTool("qpdf"); }
    // Writes each text on a line of its own, 40 lines to a page, and gives
    // the URI of the link on each line, read by qpdf (empty for none).
    std::vector<std::string> LinkOnEachRow(const std::string &name, const std::vector<WideString> &texts);

    TdeCustomPDFEngine engine;
    fs::path folder;
};

TEST_F(PdfText, ScriptsComeBackOutOfTheFile)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    engine.Preferences().EmbedTrueTypeFonts = TdeTTFontEmbedding::etfSubset;
    const struct {
        const char *text;
        const char *font;
        bool rightToLeft;
    } lines[] = {
        {"Latin 25 \u00B0C, 10\u00B3 m\u00B3, 5 \u00B5m, 20 \u20AC (net)", "Arial", false},
        {"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u03BA\u03B5\u03AF\u03BC\u03B5\u03BD\u03BF", "Arial", false},
        {"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", "DejaVu Sans", true},
        {"\u4E2D\u6587\u6587\u672C", "Arial", false},
    };
    const std::string path = Write("scripts", [&] {
        double y = 40;
        for (const auto &line : lines) {
            engine.Font().Name = line.font;
            engine.Font().Size = 14;
            engine.SetBiDiMode(line.rightToLeft ? TBiDiMode::bdRightToLeft : TBiDiMode::bdLeftToRight);
            engine.TextOut(line.rightToLeft ? 500 : 40, y, Utf8ToUtf16(line.text));
            y += 40;
        }
        engine.SetBiDiMode(TBiDiMode::bdLeftToRight);
        engine.SetTextRotation(90);
        engine.TextOut(300, 600, u"Turned upright");
    });
    const std::string text = Tool("pdftotext '" + path + "' -");
    for (const auto &line : lines)
        EXPECT_NE(text.find(line.text), std::string::npos) << line.text << "\n---\n" << text;
    EXPECT_NE(text.find("Turned upright"), std::string::npos) << text;
    // Every font embedded as a subset under its own tag; glyph runs in CID fonts.
    std::istringstream fonts(Tool("pdffonts '" + path + "'"));
    std::string row;
    std::set<std::string> tags;
    int rows = 0, cid = 0;
    while (std::getline(fonts, row)) {
        if (row.size() < 10 || row[6] != '+')
            continue;
        ++rows;
        tags.insert(row.substr(0, 6));
        cid += row.find("CID TrueType") != std::string::npos;
        EXPECT_NE(row.find(" yes yes "), std::string::npos) << row;
    }
    EXPECT_GE(rows, 3);
    EXPECT_EQ(static_cast<int>(tags.size()), rows);
    EXPECT_GE(cid, 2);
}

// Han beside Latin digits and punctuation: no face has them all, so each
// character comes from a face that has it and none is lost; a character no
// installed face has is drawn as a visible "?", not left out.
TEST_F(PdfText, MixedScriptsKeepEveryCharacter)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    engine.Preferences().EmbedTrueTypeFonts = TdeTTFontEmbedding::etfSubset;
    const char *lines[] = {"\u6CF5\u7AD91", "\u4E2D\u6587,", "\u4E2D.", "P1 \u6CF5\u7AD9 (2) \u4E2D\u6587."};
    std::vector<std::string> errors;
    engine.OnErrorMessage = [&](TdeBaseComponent *, const std::exception &e) { errors.push_back(e.what()); };
    const std::string path = Write("mixed", [&] {
        double y = 40;
        for (const char *line : lines) {
            engine.TextOut(40, y, Utf8ToUtf16(line));
            y += 30;
        }
        engine.TextOut(40, y, u"Pump \U0001F9FF end");
    });
    const std::string text = Tool("pdftotext '" + path + "' -");
    for (const char *line : lines)
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("Pump \\?+ end"))) << text;
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(PdfText, WithoutEmbeddingNoFontProgram)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    engine.Preferences().EmbedTrueTypeFonts = TdeTTFontEmbedding::etfNone;
    engine.FontEmbedExcludeList() = {"Verdana"};
    const std::string path = Write("plain", [&] {
        engine.TextOut(40, 40, u"Plain (text) \u00B5");
        engine.Font().Style.Include(TFontStyle::fsBold);
        engine.TextOut(40, 80, u"\u0394p bold");
    });
    const std::string list = Tool("pdffonts '" + path + "'");
    // Neither embedded nor subset: "no  no" in every font row.
    std::istringstream rows(list);
    int fonts = 0;
    for (std::string row; std::getline(rows, row);)
        if (row.find("TrueType") != std::string::npos) {
            ++fonts;
            EXPECT_NE(row.find(" no  no "), std::string::npos) << row;
        }
    EXPECT_EQ(fonts, 3) << list; // plain Arial, and bold Arial as WinAnsi and as CID font
    EXPECT_EQ(list.find('+'), std::string::npos) << list;
    std::ifstream in(path, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(pdf.find("/FontFile2"), std::string::npos);
    EXPECT_NE(pdf.find("/BaseFont/Arial,Bold"), std::string::npos);
    const std::string text = Tool("pdftotext '" + path + "' -");
    EXPECT_NE(text.find("Plain (text) \u00B5"), std::string::npos) << text;
    EXPECT_NE(text.find("\u0394p bold"), std::string::npos) << text;
}

// The font programs of a file, read by an independent font library.
TEST_F(PdfText, EmbeddedFontProgramsLoadInAFontLibrary)
{
    if (!HasTools() || RunCommand("/usr/bin/python3 -c 'import fontTools'") != 0)
        GTEST_SKIP() << "qpdf or python3-fonttools missing";
    const std::u16string deep = u"\u01D5\u01D6\u01D7\u01D8\u01DE\u022A"; // composites of composites
    for (const auto embedding : {TdeTTFontEmbedding::etfSubset, TdeTTFontEmbedding::etfFull}) {
        engine.Compression().Enabled = false;
        engine.Preferences().EmbedTrueTypeFonts = embedding;
        const std::string name = embedding == TdeTTFontEmbedding::etfSubset ? "subset" : "full";
        const std::string path = Write(name, [&] {
            engine.Font().Name = "DejaVu Sans";
            engine.TextOut(40, 40, u"Glyphs " + deep);
            engine.Font().Name = "Arial";
            engine.TextOut(40, 80, u"Caf\u00E9 na\u00EFve");
        });
        std::ifstream in(path, std::ios::binary);
        const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::regex program("/FontFile2 ([0-9]+) 0 R");
        int programs = 0;
        for (std::sregex_iterator m(pdf.begin(), pdf.end(), program), end; m != end; ++m) {
            ++programs;
            const std::string font = (folder / (name + (*m)[1].str() + ".ttf")).string();
            ASSERT_EQ(RunCommand("qpdf --show-object=" + (*m)[1].str() + " --filtered-stream-data '" + path + "' > '" +
                                 font + "'"),
                      0);
            // Checksums checked; glyph count as in the installed face; every
            // used glyph keeps its outline and every component, at any depth, is there.
            const std::string script =
                "import sys\n"
                "from fontTools.ttLib import TTFont\n"
                "from fontTools.ttLib.ttFont import TTFont as T\n"
                "sub = TTFont(sys.argv[1], checkChecksums=2)\n"
                "glyf = sub['glyf']\n"
                "names = sub.getGlyphOrder()\n"
                "src = None\n"
                "for path in sys.argv[2:]:\n"
                "    f = TTFont(path)\n"
                "    if f['maxp'].numGlyphs == sub['maxp'].numGlyphs: src = f\n"
                "assert src is not None, 'glyph count changed'\n"
                "cmap = src.getBestCmap()\n"
                "text = " + std::string("'Glyphs \\u01d5\\u01d6\\u01d7\\u01d8\\u01de\\u022a Caf\\u00e9 na\\u00efve'") + "\n"
                "used = [cmap[ord(c)] for c in text if ord(c) in cmap and c != ' ']\n"
                "present = [u for u in used if glyf[u].numberOfContours != 0]\n"
                "assert present, 'no used glyph in this font'\n"
                "for u in present:\n"
                "    assert glyf[u].numberOfContours == src['glyf'][u].numberOfContours, u\n"
                "def walk(g):\n"
                "    if glyf[g].isComposite():\n"
                "        for c in glyf[g].components:\n"
                "            assert glyf[c.glyphName].numberOfContours != 0, c.glyphName\n"
                "            walk(c.glyphName)\n"
                "for u in present: walk(u)\n"
                "print('ok', len(present))\n";
            std::ofstream(folder / "check.py") << script;
            const std::string sources = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf '" +
                                        FindFontFile("Arial", false, false).Path + "'";
            std::string report;
            EXPECT_EQ(RunCommand("/usr/bin/python3 '" + (folder / "check.py").string() + "' '" + font + "' " + sources,
                                 &report),
                      0)
                << name << ": " << report;
        }
        EXPECT_EQ(programs, 2) << name;
    }
}

TEST_F(PdfText, LinkRectangleCoversItsWords)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    engine.Compression().Enabled = false;
    engine.Font().Size = 12;
    const std::string path = Write("link", [&] {
        engine.TextOut(100, 100, u"Mail info@example.com or see www.example.com.");
        engine.SetTextRotation(90);
        engine.TextOut(300, 500, u"www.turned.example");
    });
    std::ifstream in(path, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::regex rect("/Rect \\[([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\\]");
    std::vector<std::array<double, 4>> rects;
    for (std::sregex_iterator m(pdf.begin(), pdf.end(), rect), end; m != end; ++m)
        rects.push_back({Number((*m)[1]), Number((*m)[2]), Number((*m)[3]), Number((*m)[4])});
    ASSERT_EQ(rects.size(), 2u); // none for the turned line
    EXPECT_NE(pdf.find("/URI<" + StrToHex("mailto:info@example.com") + ">"), std::string::npos);
    EXPECT_NE(pdf.find("/URI<" + StrToHex("http://www.example.com") + ">"), std::string::npos);
    // Colour components lie in 0 to 1.
    const std::regex colour("/C \\[([^\\]]*)\\]");
    int colours = 0;
    for (std::sregex_iterator m(pdf.begin(), pdf.end(), colour), end; m != end; ++m) {
        ++colours;
        std::istringstream components((*m)[1].str());
        for (std::string c; components >> c;)
            EXPECT_TRUE(Number(c) >= 0 && Number(c) <= 1) << (*m)[0];
    }
    EXPECT_EQ(colours, 2);

    // Word boxes from the text reader, in points from the top.
    const std::string boxes = Tool("pdftotext -bbox '" + path + "' -");
    const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    std::map<std::string, std::array<double, 4>> words;
    for (std::sregex_iterator m(boxes.begin(), boxes.end(), word), end; m != end; ++m)
        words[(*m)[5]] = {Number((*m)[1]), Number((*m)[2]), Number((*m)[3]), Number((*m)[4])};
    const double pageHeight = 1123 * 72.0 / 96;
    const struct {
        const char *word;
        std::size_t rect;
        bool stop; // the word ends a sentence: its full stop is no part of the link
    } links[] = {{"info@example.com", 0, false}, {"www.example.com.", 1, true}};
    for (const auto &link : links) {
        ASSERT_TRUE(words.count(link.word)) << boxes;
        const auto &w = words[link.word];
        const auto &r = rects[link.rect];
        const double top = std::max(r[1], r[3]), bottom = std::min(r[1], r[3]);
        EXPECT_NEAR(r[0], w[0], 1.5) << link.word;
        if (link.stop) {
            EXPECT_LT(r[2], w[2] - 1) << link.word;
            EXPECT_GT(r[2], w[2] - 5) << link.word;
        } else {
            EXPECT_NEAR(r[2], w[2], 1.5) << link.word;
        }
        EXPECT_LE(pageHeight - top, w[1] + 1) << link.word;
        EXPECT_GE(pageHeight - bottom, w[3] - 1) << link.word;
    }
}

// Text from a network, a report-options file or the user never adds syntax
// of its own to the file: no action, link or key the program did not write,
// whichever way the text is drawn; a file path makes no link; a web address
// still does, as a URI and nothing else. Every text still reads back whole.
TEST_F(PdfText, HostileTextsAddNoSyntax)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    const std::u16string hostile[] = {
        u"C:\\a.b)>>/AA<</PO<</S/JavaScript/JS(app.alert(3))>>>>/A<</F(",
        u"C:\\x.exe",
        u"Acme C:\\Tools\\run.bat (Ltd) \\",
        u"d:\\x.pdf\")>> /OpenAction <</S/Launch/F(calc.exe)>> (",
        u"see www.example.com)>>/AA<</O<</S/JavaScript/JS(x)>>>>(",
        u"mail evil@x.com)>>/S/Launch/F(a.exe)>>(",
        u"\\\\server\\share\\run.bat",
        u"ctrl \x01\x02\x1b) \r end",
        u"/Launch #41 <</S/JavaScript>> endobj trailer",
    };
    for (const bool encrypted : {false, true}) {
        if (encrypted) {
            engine.Encryption().SetEnabled(true);
            engine.Encryption().SetOwnerPassword("owner");
        }
        engine.Compression().Enabled = false;
        const std::string path = Write(encrypted ? "hostile_encrypted" : "hostile", [&] {
            engine.BeginHeader();
            engine.TextOut(10, 10, hostile[0] + u"  -  Project");
            engine.EndHeader();
            double y = 60;
            for (const auto &text : hostile) {
                engine.TextOut(40, y, text);
                engine.TextBox(TdeRect{40, y + 20, 700, y + 40}, text, TdeHAlignment::haLeft, TdeVAlignment::vaTop);
                y += 50;
            }
        });
        const std::string json = Tool("qpdf --json=2 --json-key=qpdf '" + path + "'");
        ASSERT_NE(json.find("\"obj:1 0 R\""), std::string::npos) << json;
        for (const char *name : {"\"/Launch\"", "\"/JavaScript\"", "\"/AA\"", "\"/OpenAction\"", "\"/JS\""})
            EXPECT_EQ(json.find(name), std::string::npos) << name << (encrypted ? " (encrypted)" : "");
        // The web and mail addresses still link, each to its address alone.
        const std::string uris =
            Tool("qpdf --json=2 --json-key=qpdf '" + path + "' | grep -o '\"/URI\": \"[^\"]*\"' | sort");
        EXPECT_EQ(uris, "\"/URI\": \"u:http://www.example.com\"\n\"/URI\": \"u:http://www.example.com\"\n"
                        "\"/URI\": \"u:mailto:evil@x.com\"\n\"/URI\": \"u:mailto:evil@x.com\"\n")
            << uris;
        const std::string text = Tool("pdftotext '" + path + "' -");
        for (const char *whole : {"C:\\a.b)>>/AA<</PO<</S/JavaScript/JS(app.alert(3))>>>>/A<</F(", "Acme C:\\Tools\\run.bat (Ltd) \\",
                                  "/Launch #41 <</S/JavaScript>> endobj trailer"})
            EXPECT_NE(text.find(whole), std::string::npos) << whole << "\n---\n" << text;
    }
}

// A link is made only from a whole address or web address: a tank's
// "bar.g@ 3.0m" and a pump's "70.8% @ 1450 rpm" make none. A link that a
// text box wraps over several lines keeps its whole target on each line.
TEST_F(PdfText, LinksOnlyFromWholeAddressesAndWrappedLinksKeepTheirTarget)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    engine.Compression().Enabled = false;
    const std::string mail = "ops@plant.example.com";
    const std::string web = "https://example.org/documents/pumps/centrifugal/sheet-42.pdf";
    const std::string path = Write("whole_links", [&] {
        engine.TextOut(40, 40, u"T1 0.0 bar.g@ 3.0m");
        engine.TextOut(40, 70, u"P1 70.8% @ 1450 rpm");
        engine.TextOut(40, 100, u"Tank T2@3.0m full");
        engine.TextOut(40, 130, Utf8ToUtf16("Write to " + mail + " or see https://example.org/pumps?id=7 now"));
        engine.TextBox(TdeRect{40, 180, 150, 600}, Utf8ToUtf16("Data sheet " + web + " and " + mail),
                       TdeHAlignment::haLeft, TdeVAlignment::vaTop);
    });
    const std::string json = Tool("qpdf --json=2 --json-key=qpdf '" + path + "'");
    const std::regex uri("\"/URI\": \"u:([^\"]*)\"");
    std::map<std::string, int> targets;
    for (std::sregex_iterator m(json.begin(), json.end(), uri), end; m != end; ++m)
        ++targets[(*m)[1].str()];
    // Only the whole addresses, each line of a wrapped one to all of it.
    std::set<std::string> kinds;
    for (const auto &[target, count] : targets)
        kinds.insert(target);
    EXPECT_EQ(kinds, (std::set<std::string>{"mailto:" + mail, "https://example.org/pumps?id=7", web}));
    EXPECT_EQ(targets["https://example.org/pumps?id=7"], 1);
    // The long address is cut over at least two lines of the box, the mail
    // address is once on the text line and once or more in the box.
    EXPECT_GE(targets[web], 2);
    EXPECT_GE(targets["mailto:" + mail], 2);
    // Each piece of the wrapped address sits on a line of its own.
    std::ifstream in(path, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::regex annot("/Rect \\[([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\\]\r\n/A\r\n<<\r\n/S/URI /URI<([0-9A-F]*)>");
    std::set<double> lines;
    for (std::sregex_iterator m(pdf.begin(), pdf.end(), annot), end; m != end; ++m)
        if ((*m)[5].str() == StrToHex(web)) {
            EXPECT_LT(Number((*m)[1]), Number((*m)[3]));
            lines.insert(Number((*m)[2]));
        }
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(targets[web]));
    // The texts read back whole.
    const std::string text = Tool("pdftotext '" + path + "' -");
    for (const char *whole : {"T1 0.0 bar.g@ 3.0m", "P1 70.8% @ 1450 rpm", "Tank T2@3.0m full"})
        EXPECT_NE(text.find(whole), std::string::npos) << whole << "\n---\n" << text;
}

TEST_F(PdfText, ParagraphAndTableComeOutInOrder)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    WideString paragraph;
    for (int i = 0; i < 900; ++i)
        paragraph += Utf8ToUtf16("w" + std::to_string(i) + " ");
    const std::string path = Write("layout", [&] {
        engine.Font().Size = 11;
        engine.BeginPara();
        engine.TextOut(paragraph);
        engine.EndPara();
        engine.NewPage();
        TdeTableSettings settings;
        settings.SetColumnWidth(150);
        settings.SetRowHeight(20);
        settings.SetTitleHeight(20);
        settings.EnableTitle = true;
        engine.SetTableSettings(settings);
        auto *columns = engine.BeginTable(0, 0, 2);
        (*columns)[0].Title = u"Row";
        (*columns)[1].Title = u"Value";
        for (int r = 0; r < 100; ++r) {
            engine.NewRow();
            engine.TextOut(0, Utf8ToUtf16("row" + std::to_string(r)));
            engine.TextOut(1, Utf8ToUtf16(std::to_string(r * 7)));
        }
        engine.EndTable();
    });
    std::istringstream text(Tool("pdftotext '" + path + "' -"));
    std::vector<std::string> tokens;
    for (std::string token; text >> token;)
        tokens.push_back(token);
    std::vector<std::string> words, rows;
    for (const auto &token : tokens) {
        if (token.size() > 1 && token[0] == 'w' && std::isdigit(static_cast<unsigned char>(token[1])))
            words.push_back(token);
        if (token.rfind("row", 0) == 0)
            rows.push_back(token);
    }
    ASSERT_EQ(words.size(), 900u);
    for (int i = 0; i < 900; ++i)
        EXPECT_EQ(words[static_cast<std::size_t>(i)], "w" + std::to_string(i));
    ASSERT_EQ(rows.size(), 100u);
    for (int r = 0; r < 100; ++r)
        EXPECT_EQ(rows[static_cast<std::size_t>(r)], "row" + std::to_string(r));
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "Value"), 1);
}

// The words of each page as the text reader finds them, in points from the
// page's top-left corner.
struct PageWord {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

std::vector<std::vector<PageWord>> WordsByPage(const std::string &bbox)
{
    std::vector<std::vector<PageWord>> pages;
    const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                          "yMax=\"([0-9.]+)\">([^<]*)</word>");
    std::size_t at = bbox.find("<page ");
    while (at != std::string::npos) {
        const std::size_t next = bbox.find("<page ", at + 1);
        const std::string page = bbox.substr(at, next == std::string::npos ? std::string::npos : next - at);
        pages.emplace_back();
        for (std::sregex_iterator m(page.begin(), page.end(), word), end; m != end; ++m)
            pages.back().push_back({Number((*m)[1]), Number((*m)[2]), Number((*m)[3]), Number((*m)[4]), (*m)[5]});
        at = next;
    }
    return pages;
}

// A page's words laid into line slots of the given height, counted from the
// first line: a blank line leaves its slot empty.
struct SlotLine {
    std::vector<PageWord> words;
    std::string Joined() const // without blanks: letter spacing splits a word
    {
        std::string text;
        for (const PageWord &w : words)
            text += w.text;
        return text;
    }
    double Left() const { return words.front().xMin; }
    double Right() const { return words.back().xMax; }
};

std::vector<SlotLine> Slots(std::vector<PageWord> words, double lineHeight)
{
    std::vector<SlotLine> slots;
    if (words.empty())
        return slots;
    std::sort(words.begin(), words.end(), [](const PageWord &a, const PageWord &b) {
        return std::abs(a.yMin - b.yMin) > 1 ? a.yMin < b.yMin : a.xMin < b.xMin;
    });
    const double top = words.front().yMin;
    for (const PageWord &w : words) {
        const auto slot = static_cast<std::size_t>(std::lround((w.yMin - top) / lineHeight));
        if (slots.size() <= slot)
            slots.resize(slot + 1);
        slots[slot].words.push_back(w);
    }
    return slots;
}

// A box's lines that end in a line break are written like the others, in
// order, keep a blank line's room, and follow the box's alignment.
TEST_F(PdfText, BoxLinesThatEndInALineBreakAreWritten)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    engine.Font().Size = 12;
    std::string paragraph;
    std::vector<std::string> paragraphWords;
    for (int i = 0; i < 40; ++i) {
        paragraphWords.push_back("w" + std::to_string(i));
        paragraph += (i ? " " : "") + paragraphWords.back();
    }
    const WideString text = u"Notes:\rfirst line\nsecond line\r\nthird line\r\n\r\nafter a blank line\r\n" +
                            Utf8ToUtf16(paragraph) + u"\rlast";
    const double boxLeft = 40, boxTop = 30, boxWidth = 300;
    const TdeHAlignment alignments[] = {TdeHAlignment::haLeft, TdeHAlignment::haCenter, TdeHAlignment::haRight,
                                        TdeHAlignment::haJustify};
    const std::string path = Write("box", [&] {
        for (std::size_t k = 0; k < std::size(alignments); ++k) {
            if (k)
                engine.NewPage();
            engine.TextBox(MakeDocRect(boxLeft, boxTop, boxLeft + boxWidth, boxTop + 600), text, alignments[k],
                           TdeVAlignment::vaTop);
        }
    });
    const auto pages = WordsByPage(Tool("pdftotext -bbox '" + path + "' -"));
    ASSERT_EQ(pages.size(), std::size(alignments));
    const double pt = 72.0 / 96;
    const double lineHeight = engine.TextHeight(u"W") * pt;
    const double blank = engine.TextWidth(u" ") * pt;
    double left = 0; // the box's left edge on the page, from the left-aligned box
    for (std::size_t k = 0; k < pages.size(); ++k) {
        SCOPED_TRACE("alignment " + std::to_string(k));
        const std::vector<SlotLine> lines = Slots(pages[k], lineHeight);
        ASSERT_GE(lines.size(), 9u);
        const char *fixed[] = {"Notes:", "firstline", "secondline", "thirdline", "", "afterablankline"};
        for (std::size_t i = 0; i < std::size(fixed); ++i)
            EXPECT_EQ(lines[i].Joined(), fixed[i]) << "line " << i;
        EXPECT_EQ(lines.back().Joined(), "last");
        // The paragraph wraps over several full lines and loses no word.
        std::vector<std::string> found;
        for (std::size_t i = std::size(fixed); i + 1 < lines.size(); ++i) {
            ASSERT_FALSE(lines[i].words.empty()) << "line " << i;
            for (const PageWord &w : lines[i].words)
                found.push_back(w.text);
        }
        EXPECT_GE(lines.size() - std::size(fixed) - 1, 3u);
        EXPECT_EQ(found, paragraphWords);

        if (k == 0)
            left = lines[0].Left();
        const double right = left + boxWidth * pt;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].words.empty())
                continue;
            const bool last = i + 1 == lines.size();
            // A wrapped line keeps the blank it broke at, which is measured;
            // widths are whole pixels.
            switch (alignments[k]) {
            case TdeHAlignment::haLeft: EXPECT_NEAR(lines[i].Left(), left, 1) << i; break;
            case TdeHAlignment::haCenter:
                EXPECT_NEAR((lines[i].Left() + lines[i].Right()) / 2, (left + right) / 2, blank / 2 + 2) << i;
                break;
            case TdeHAlignment::haRight:
                EXPECT_LE(lines[i].Right(), right + 1) << i;
                EXPECT_GE(lines[i].Right(), right - blank - 2) << i;
                break;
            default:
                EXPECT_NEAR(lines[i].Left(), left, 1) << i;
                if (!last) {
                    EXPECT_GE(lines[i].Right(), right - 2 * blank - 2) << i;
                }
                break;
            }
        }
    }
}

// Only the lines that fit the box are written, the first ones, also when
// they end in line breaks; paragraphs and table cells keep their lines too.
TEST_F(PdfText, BrokenLinesInBoxesParagraphsAndCells)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    engine.Font().Size = 12;
    const double lineHeight = engine.TextHeight(u"W");
    const std::string path = Write("broken", [&] {
        // Room for three lines (3.4 rounds down), no frame margins.
        engine.TextBox(MakeDocRect(40, 30, 400, 30 + 3.4 * lineHeight), u"one\rtwo\r\nthree\nfour\rfive",
                       TdeHAlignment::haLeft, TdeVAlignment::vaTop);
        engine.NewPage();
        engine.TextFormatting().Alignment = TdeHAlignment::haJustify;
        engine.TextFormatting().SetRightIndent(400);
        engine.BeginPara();
        engine.TextOut(u"log one\r\nlog two\r\nsolitary\r\nlog three");
        engine.EndPara();
        engine.NewPage();
        TdeTableSettings settings;
        settings.SetColumnWidth(200);
        settings.SetRowHeight(5 * lineHeight);
        settings.EnableTitle = false;
        engine.SetTableSettings(settings);
        engine.BeginTable(0, 0, 1);
        engine.NewRow();
        engine.TextOut(0, u"cell one\r\ncell two\r\ncell three");
        engine.EndTable();
    });
    const auto pages = WordsByPage(Tool("pdftotext -bbox '" + path + "' -"));
    ASSERT_EQ(pages.size(), 3u);
    const std::vector<std::vector<std::string>> expected = {
        {"one", "two", "three"}, {"logone", "logtwo", "solitary", "logthree"}, {"cellone", "celltwo", "cellthree"}};
    for (std::size_t k = 0; k < pages.size(); ++k) {
        std::vector<std::string> joined;
        for (const SlotLine &line : Slots(pages[k], lineHeight * 72 / 96))
            joined.push_back(line.Joined());
        EXPECT_EQ(joined, expected[k]) << "page " << k + 1;
    }
}

// Link annotations of a file written without compression, in file order:
// the rectangle (left, bottom, right, top in points from the page's foot)
// and the target.
struct LinkAnnot {
    double left, bottom, right, top;
    std::string uri;
};

std::vector<LinkAnnot> LinkAnnots(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::regex annot(
        "/Rect \\[([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\\]\r\n/A\r\n<<\r\n/S/URI /URI<([0-9A-F]*)>");
    std::vector<LinkAnnot> links;
    for (std::sregex_iterator m(pdf.begin(), pdf.end(), annot), end; m != end; ++m) {
        const std::string hex = (*m)[5];
        std::string uri;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            uri += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        const double y1 = Number((*m)[2]), y2 = Number((*m)[4]);
        links.push_back({Number((*m)[1]), std::min(y1, y2), Number((*m)[3]), std::max(y1, y2), uri});
    }
    return links;
}

// A link goes to the address as written, whole, with its scheme: a "+" tag
// stays in the mailbox, the punctuation that ends a sentence stays out, and
// an address that begins "www." is a web page, not a path beside the file.
TEST_F(PdfText, LinksPointAtTheAddressWritten)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    engine.Compression().Enabled = false;
    const struct {
        const char16_t *text;
        const char *uri;
    } cases[] = {
        {u"Mail first.last+tag@sub.domain.co.uk today", "mailto:first.last+tag@sub.domain.co.uk"},
        {u"Write to a+b@x.org.", "mailto:a+b@x.org"},
        {u"Ask ops@plant.example.com!", "mailto:ops@plant.example.com"},
        {u"See www.example.com/a/b.", "http://www.example.com/a/b"},
        {u"See WWW.Example.COM, then", "http://WWW.Example.COM"},
        {u"Open www.example.org/x; or", "http://www.example.org/x"},
        {u"(see www.example.net/y)", "http://www.example.net/y"},
        {u"Is it www.example.info?", "http://www.example.info"},
        {u"Note: www.example.eu:", "http://www.example.eu"},
        {u"Go to https://x.org/a?b=1.", "https://x.org/a?b=1"},
        {u"Use http://example.com/p/q, please", "http://example.com/p/q"},
        {u"Get ftp://files.example.net/p.zip:", "ftp://files.example.net/p.zip"},
        // Each drive path ends with its own file name (paths get no link).
        {u"From C:\\dir\\file.txt or https://x.org/p to C:\\x.y", "https://x.org/p"},
    };
    const std::string path = Write("targets", [&] {
        double y = 40;
        for (const auto &c : cases) {
            engine.TextOut(40, y, c.text);
            y += 30;
        }
    });
    const std::vector<LinkAnnot> links = LinkAnnots(path);
    ASSERT_EQ(links.size(), std::size(cases));
    for (std::size_t i = 0; i < links.size(); ++i)
        EXPECT_EQ(links[i].uri, cases[i].uri) << Utf16ToUtf8(cases[i].text);
}

// A web address links to all of it as written: a "~" home, a "#" place on
// the page and brackets opened inside it are its own; a bracket or full
// stop of the sentence around it is not. The targets and rectangles are
// read by qpdf, the words by pdftotext.
TEST_F(PdfText, LinksTakeTheWholeAddressWithItsHomePlaceAndBrackets)
{
    if (!HasTools() || !HasTool("/usr/bin/python3"))
        GTEST_SKIP() << "poppler-utils, qpdf or python3 missing";
    const struct {
        const char16_t *text;
        const char *uri;
        const char *word; // as pdftotext splits the line
        const char16_t *before, *after; // the word's characters around the address
    } cases[] = {
        {u"See https://ex.org/~user/p#frag now", "https://ex.org/~user/p#frag", "https://ex.org/~user/p#frag", u"",
         u""},
        {u"Pump https://en.example.org/wiki/Pump_(device) data", "https://en.example.org/wiki/Pump_(device)",
         "https://en.example.org/wiki/Pump_(device)", u"", u""},
        {u"(see https://ex.org/a).", "https://ex.org/a", "https://ex.org/a).", u"", u")."},
        {u"Read https://en.example.org/wiki/Pump_(device).", "https://en.example.org/wiki/Pump_(device)",
         "https://en.example.org/wiki/Pump_(device).", u"", u"."},
        {u"(https://en.example.org/wiki/Valve_(gate))", "https://en.example.org/wiki/Valve_(gate)",
         "(https://en.example.org/wiki/Valve_(gate))", u"(", u")"},
        {u"See www.example.com/~ops/#top, then", "http://www.example.com/~ops/#top", "www.example.com/~ops/#top,",
         u"", u","},
        {u"Open https://ex.org/f(x now", "https://ex.org/f(x", "https://ex.org/f(x", u"", u""},
        {u"Open https://ex.org/f( now", "https://ex.org/f", "https://ex.org/f(", u"", u"("},
        {u"At https://ex.org/a_(b)_c?q=(1)#s.", "https://ex.org/a_(b)_c?q=(1)#s", "https://ex.org/a_(b)_c?q=(1)#s.",
         u"", u"."},
    };
    engine.Font().Name = "Liberation Sans";
    engine.Font().Size = 11;
    const std::string path = Write("whole_targets", [&] {
        double y = 40;
        for (const auto &c : cases) {
            engine.TextOut(40, y, c.text);
            y += 30;
        }
    });
    // Each link as qpdf reads it, in the order the file holds them.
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
    std::istringstream read(Tool("qpdf --json=2 --json-key=qpdf '" + path + "' | /usr/bin/python3 '" + path + ".py'"));
    std::vector<LinkAnnot> links;
    LinkAnnot link;
    std::string left, bottom, right, top;
    while (read >> left >> bottom >> right >> top >> link.uri) {
        link.left = Number(left), link.bottom = Number(bottom), link.right = Number(right), link.top = Number(top);
        links.push_back(link);
    }
    ASSERT_EQ(links.size(), std::size(cases)) << read.str();
    const auto pages = WordsByPage(Tool("pdftotext -bbox '" + path + "' -"));
    ASSERT_EQ(pages.size(), 1u);
    const double pageHeight = 1123 * 72.0 / 96;
    // Widths in points of the 11-point text, measured ten times as large
    // so that whole screen pixels do not round them.
    engine.Font().Size = 110;
    const auto width = [&](const char16_t *text) { return engine.TextWidth(text) * 72 / 96 / 10; };
    for (std::size_t i = 0; i < links.size(); ++i) {
        const auto &c = cases[i];
        EXPECT_EQ(links[i].uri, c.uri) << Utf16ToUtf8(c.text);
        const auto word = std::find_if(pages[0].begin(), pages[0].end(),
                                       [&](const PageWord &w) { return w.text == c.word; });
        ASSERT_NE(word, pages[0].end()) << c.word;
        // The rectangle spans the address, not the sentence's characters
        // around it, on the address's line.
        EXPECT_NEAR(links[i].left, word->xMin + width(c.before), 0.5) << c.word;
        EXPECT_NEAR(links[i].right, word->xMax - width(c.after), 0.5) << c.word;
        const double middle = pageHeight - (word->yMin + word->yMax) / 2;
        EXPECT_LT(links[i].bottom, middle) << c.word;
        EXPECT_GT(links[i].top, middle) << c.word;
    }
}

// A link's rectangle covers the words it links as the reader draws them,
// whatever the face and size, in the header as on the page, and in a text
// aligned to its right end.
TEST_F(PdfText, LinkRectanglesSitOnTheirWordsInEveryFontAndSize)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    engine.Compression().Enabled = false;
    const char *const faces[] = {"Liberation Sans", "Liberation Serif", "DejaVu Sans", "Liberation Mono"};
    const int sizes[] = {7, 9, 11, 13, 18};
    const std::string address = "www.example-pumps.com/datasheets/centrifugal";
    engine.Page().SetHeaderHeight(40);
    const std::string path = Write("rects", [&] {
        engine.BeginHeader();
        engine.Font().Name = "Liberation Sans";
        engine.Font().Size = 10;
        engine.TextOut(40, 10, Utf8ToUtf16("Pump data " + address));
        engine.EndHeader();
        double y = 60;
        for (const char *face : faces)
            for (const int size : sizes) {
                engine.Font().Name = face;
                engine.Font().Size = size;
                engine.TextOut(40, y, Utf8ToUtf16("See " + address + " now"));
                y += size * 2.2;
            }
        engine.Font().Name = "DejaVu Serif";
        engine.Font().Size = 12;
        static_cast<IdeDocumentEngine &>(engine).SetTextAlignment(TdeHAlignment::haRight);
        engine.TextOut(700, y + 20, Utf8ToUtf16("Sheet " + address));
    });
    const std::vector<LinkAnnot> links = LinkAnnots(path);
    const auto pages = WordsByPage(Tool("pdftotext -bbox '" + path + "' -"));
    ASSERT_EQ(pages.size(), 1u);
    std::vector<PageWord> words;
    for (const PageWord &w : pages[0])
        if (w.text == address)
            words.push_back(w);
    const std::size_t lines = 2 + std::size(faces) * std::size(sizes);
    ASSERT_EQ(words.size(), lines);
    ASSERT_EQ(links.size(), lines);
    const double pageHeight = 1123 * 72.0 / 96;
    // Each word has the link whose rectangle holds its middle.
    for (const PageWord &w : words) {
        const double midX = (w.xMin + w.xMax) / 2, midY = pageHeight - (w.yMin + w.yMax) / 2;
        const auto found = std::find_if(links.begin(), links.end(), [&](const LinkAnnot &l) {
            return l.left < midX && midX < l.right && l.bottom < midY && midY < l.top;
        });
        ASSERT_NE(found, links.end()) << w.xMin << " " << w.yMin;
        EXPECT_EQ(found->uri, "http://" + address);
        EXPECT_NEAR(found->left, w.xMin, 0.5) << w.yMin;
        EXPECT_NEAR(found->right, w.xMax, 0.5) << w.yMin;
    }
}

// A text placed at a point takes the alignment set for it: it starts at the
// point, ends at it or is centred on it, also turned upright; box lines keep
// the alignment of their box.
TEST_F(PdfText, PointTextsFollowTheTextAlignment)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    engine.Font().Name = "Liberation Sans";
    engine.Font().Size = 12;
    const struct {
        TdeHAlignment alignment;
        const char *text;
        double y;
    } cases[] = {
        {TdeHAlignment::haLeft, "Left aligned line", 100},
        {TdeHAlignment::haRight, "Right aligned line", 150},
        {TdeHAlignment::haCenter, "Centred line", 200},
        {TdeHAlignment::haGeneral, "General line", 250},
    };
    const double x = 400;
    const std::string path = Write("aligned", [&] {
        for (const auto &c : cases) {
            static_cast<IdeDocumentEngine &>(engine).SetTextAlignment(c.alignment);
            engine.TextOut(x, c.y, Utf8ToUtf16(c.text));
        }
        static_cast<IdeDocumentEngine &>(engine).SetTextAlignment(TdeHAlignment::haRight);
        engine.TextRect(TdeRect{0, 280, 790, 320}, x, 300, u"Clipped right");
        engine.TextBox(TdeRect{100, 350, 600, 400}, u"Boxed words", TdeHAlignment::haLeft, TdeVAlignment::vaTop);
        engine.HTMLTextOut(x, 450, u"<B>Bold</B> tail");
        engine.SetTextRotation(90);
        engine.TextOut(x, 700, u"Upright");
    });
    const auto pages = WordsByPage(Tool("pdftotext -bbox '" + path + "' -"));
    ASSERT_EQ(pages.size(), 1u);
    const double point = x * 72 / 96;
    const auto line = [&](double y) {
        std::vector<PageWord> found;
        for (const PageWord &w : pages[0])
            if (std::abs(w.yMin - y * 72 / 96) < 6 && w.xMax - w.xMin < 200)
                found.push_back(w);
        std::sort(found.begin(), found.end(), [](const PageWord &a, const PageWord &b) { return a.xMin < b.xMin; });
        return found;
    };
    for (const auto &c : cases) {
        const auto words = line(c.y);
        ASSERT_FALSE(words.empty()) << c.text;
        const double left = words.front().xMin, right = words.back().xMax;
        switch (c.alignment) {
        case TdeHAlignment::haRight: EXPECT_NEAR(right, point, 0.5) << c.text; break;
        case TdeHAlignment::haCenter: EXPECT_NEAR((left + right) / 2, point, 0.5) << c.text; break;
        default: EXPECT_NEAR(left, point, 0.5) << c.text; break;
        }
    }
    const auto clipped = line(300);
    ASSERT_FALSE(clipped.empty());
    EXPECT_NEAR(clipped.back().xMax, point, 0.5);
    // The box lays out its own line: from its left side, not moved again.
    const auto boxed = line(350);
    ASSERT_FALSE(boxed.empty());
    EXPECT_LT(boxed.front().xMin, 100 * 72 / 96.0 + 10);
    // The runs of a marked-up text stay one line, in order, ending at the
    // point as the screen measures it.
    const auto marked = line(450);
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_EQ(marked[0].text, "Bold");
    EXPECT_EQ(marked[1].text, "tail");
    EXPECT_NEAR(marked[1].xMax, point, 3);
    // Turned upright and right-aligned, the text runs up to the point.
    PageWord upright{};
    for (const PageWord &w : pages[0])
        if (w.text == "Upright")
            upright = w;
    ASSERT_EQ(upright.text, "Upright");
    EXPECT_NEAR(upright.yMin, 700 * 72 / 96.0, 0.5);
    EXPECT_GT(upright.yMax, 700 * 72 / 96.0 + 20);
}


// An aligned line keeps every run near the band's right edge: it is aligned
// as a whole and its runs are judged where they are drawn. A text that ends
// at its point may end on the band's right edge, where a right-aligned page
// number goes; one that would lie wholly in the margin is left out.
TEST_F(PdfText, AlignedLinesAtTheBandEdgesKeepEveryRun)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    engine.Page().SetLeftMargin(100);
    engine.Page().SetRightMargin(60);
    engine.Page().SetHeaderHeight(40);
    const struct {
        bool header, markup, rightToLeft;
        TdeHAlignment alignment;
        int size;
        bool fromRight; // x is measured back from the band's right edge
        double x;
        const char16_t *text;
        std::vector<std::string> words;
    } cases[] = {
        {true, false, false, TdeHAlignment::haRight, 8, true, 0, u"Page <%Pg#%>", {"Page", "1"}},
        {false, true, false, TdeHAlignment::haRight, 8, true, 1, u"HtmlEdge <b>BoldPart</b> TailPart",
         {"HtmlEdge", "BoldPart", "TailPart"}},
        {false, true, false, TdeHAlignment::haCenter, 8, true, 110,
         u"CentreA <b>CentreB</b> CentreC <i>CentreD</i> CentreE",
         {"CentreA", "CentreB", "CentreC", "CentreD", "CentreE"}},
        {false, true, false, TdeHAlignment::haRight, 20, true, 100, u"HR <b>Bold</b> and <i>ital</i> end",
         {"HR", "Bold", "and", "ital", "end"}},
        {false, true, false, TdeHAlignment::haRight, 8, true, 0, u"Sheet <b>7</b> of 9", {"Sheet", "7", "of", "9"}},
        {false, false, false, TdeHAlignment::haRight, 8, true, 0, u"Right edge", {"Right", "edge"}},
        {false, false, false, TdeHAlignment::haRight, 8, true, 1, u"Right less one", {"Right", "less", "one"}},
        {false, false, false, TdeHAlignment::haCenter, 8, true, 0, u"Centred on right", {"Centred", "on", "right"}},
        {false, false, false, TdeHAlignment::haCenter, 8, false, 0, u"Centred on left", {"Centred", "on", "left"}},
        {false, false, false, TdeHAlignment::haLeft, 8, false, 0, u"Left start", {"Left", "start"}},
        {false, false, false, TdeHAlignment::haLeft, 8, true, 0, u"Beyond right", {}},
        {false, false, false, TdeHAlignment::haRight, 8, false, 0, u"Before left", {}},
        {false, true, false, TdeHAlignment::haRight, 8, false, 0, u"<b>Before</b> left", {}},
        // Right to left, a line starts at its point and runs back from it:
        // it may start on the right edge and never on the left one.
        {false, false, true, TdeHAlignment::haLeft, 8, true, 0, u"Reads back", {"Reads", "back"}},
        {false, false, true, TdeHAlignment::haRight, 8, true, 0, u"Back right", {"Back", "right"}},
        {false, false, true, TdeHAlignment::haCenter, 8, true, 0, u"Back centred", {"Back", "centred"}},
        {false, false, true, TdeHAlignment::haGeneral, 8, true, 0, u"General back", {"General", "back"}},
        {false, false, true, TdeHAlignment::haLeft, 8, false, 0, u"Back beyond left", {}},
    };
    // Each line's top and point on the page.
    std::vector<TdePoint> points;
    const std::string path = Write("edges", [&] {
        double y = 10;
        for (const auto &c : cases) {
            engine.Font().Size = c.size;
            static_cast<IdeDocumentEngine &>(engine).SetTextAlignment(c.alignment);
            engine.SetBiDiMode(c.rightToLeft ? TBiDiMode::bdRightToLeft : TBiDiMode::bdLeftToRight);
            if (c.header)
                engine.BeginHeader();
            const TdeRect band = engine.BandRect();
            const double x = c.fromRight ? band.Right - band.Left - c.x : c.x, at = c.header ? 10 : y;
            if (c.markup)
                engine.HTMLTextOut(x, at, c.text);
            else
                engine.TextOut(x, at, c.text);
            if (c.header)
                engine.EndHeader();
            else
                y += 40;
            points.push_back({band.Left + x, band.Top + at});
        }
    });
    const auto pages = WordsByPage(Tool("pdftotext -bbox '" + path + "' -"));
    ASSERT_EQ(pages.size(), 1u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        std::vector<PageWord> found;
        for (const PageWord &w : pages[0])
            if (std::abs(w.yMin - points[i].Y * 72 / 96) < 8)
                found.push_back(w);
        std::sort(found.begin(), found.end(), [](const PageWord &a, const PageWord &b) { return a.xMin < b.xMin; });
        std::vector<std::string> words;
        for (const PageWord &w : found)
            words.push_back(w.text);
        EXPECT_EQ(words, c.words) << Utf16ToUtf8(c.text);
        if (words.empty() || words.size() != c.words.size())
            continue;
        // Marked-up runs are measured on the screen, the reader draws them
        // by the font's widths.
        const double point = points[i].X * 72 / 96, slack = c.markup ? 3 : 0.5;
        // A right-to-left line ends at its point unless it is centred.
        const TdeHAlignment alignment =
            c.rightToLeft && c.alignment != TdeHAlignment::haCenter ? TdeHAlignment::haRight : c.alignment;
        switch (alignment) {
        case TdeHAlignment::haRight: EXPECT_NEAR(found.back().xMax, point, slack) << Utf16ToUtf8(c.text); break;
        case TdeHAlignment::haCenter:
            EXPECT_NEAR((found.front().xMin + found.back().xMax) / 2, point, slack) << Utf16ToUtf8(c.text);
            break;
        default: EXPECT_NEAR(found.front().xMin, point, slack) << Utf16ToUtf8(c.text); break;
        }
    }
}

// The blocks of text of an uncompressed page, in the order written: the
// text matrix's direction and origin, in points, and what is shown.
struct TextBlock {
    double cos, sin, x, y;
    std::string shown;
};

std::vector<TextBlock> TextBlocks(const std::string &content)
{
    const std::regex block("/F[0-9]+ [0-9]+ Tf\\s+(?:([-0-9.]+) ([-0-9.]+) Td|([-0-9.]+) ([-0-9.]+) [-0-9.]+ "
                           "[-0-9.]+ ([-0-9.]+) ([-0-9.]+) Tm)\\s*(\\((?:\\\\.|[^\\\\)])*\\)|<[0-9A-F]*>)");
    std::vector<TextBlock> blocks;
    for (std::sregex_iterator m(content.begin(), content.end(), block), end; m != end; ++m) {
        if ((*m)[1].matched)
            blocks.push_back({1, 0, Number((*m)[1]), Number((*m)[2]), (*m)[7]});
        else
            blocks.push_back({Number((*m)[3]), Number((*m)[4]), Number((*m)[5]), Number((*m)[6]), (*m)[7]});
    }
    return blocks;
}

// A turned line is the level line turned about its point: its runs follow
// one another along it, and its alignment, or its reading right to left,
// moves the whole line along it.
// Read back from the text matrices, and for the upright line also from
// the words the text reader finds.
TEST_F(PdfText, TurnedLinesKeepTheirRunsOnOneLine)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    engine.Compression().Enabled = false;
    engine.Preferences().EmbedTrueTypeFonts = TdeTTFontEmbedding::etfSubset;
    engine.Font().Name = "Liberation Sans";
    engine.Font().Size = 14;
    const struct {
        bool markup, rightToLeft;
        const char16_t *text;
        std::size_t runs;
    } lines[] = {
        {true, false, u"Pump <b>Bold</b> and <i>italic</i> tail", 5},
        {false, false, u"Plain turned line", 1},
        {false, false, u"Pump \u6CF5\u7AD9 station", 3},
        // Runs back from its point along the turned line.
        {false, true, u"Reads back turned", 1},
    };
    const int angles[] = {0, 90, 30};
    const TdeHAlignment alignments[] = {TdeHAlignment::haLeft, TdeHAlignment::haCenter, TdeHAlignment::haRight};
    const double x = 400, y = 600;
    // One page per line, turn and alignment, in that order.
    const std::string path = Write("turned", [&] {
        bool first = true;
        for (const auto &line : lines)
            for (const int angle : angles)
                for (const TdeHAlignment alignment : alignments) {
                    if (!first)
                        engine.NewPage();
                    first = false;
                    engine.SetTextRotation(angle);
                    static_cast<IdeDocumentEngine &>(engine).SetTextAlignment(alignment);
                    engine.SetBiDiMode(line.rightToLeft ? TBiDiMode::bdRightToLeft : TBiDiMode::bdLeftToRight);
                    if (line.markup)
                        engine.HTMLTextOut(x, y, line.text);
                    else
                        engine.TextOut(x, y, line.text);
                }
    });
    std::ifstream in(path, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> contents = PageContents(pdf);
    const std::size_t perLine = std::size(angles) * std::size(alignments);
    ASSERT_EQ(contents.size(), std::size(lines) * perLine);
    const auto blocksOf = [&](std::size_t line, std::size_t angle, std::size_t alignment) {
        return TextBlocks(contents[line * perLine + angle * std::size(alignments) + alignment]);
    };
    const auto shownAs = [](const std::vector<TextBlock> &blocks, const std::string &shown) {
        return std::find_if(blocks.begin(), blocks.end(), [&](const TextBlock &b) { return b.shown == shown; });
    };
    for (std::size_t l = 0; l < std::size(lines); ++l) {
        const std::string name = Utf16ToUtf8(lines[l].text);
        const std::vector<TextBlock> level = blocksOf(l, 0, 0);
        ASSERT_EQ(level.size(), lines[l].runs) << name;
        // The line's first run, placed from the point.
        const TextBlock start = *std::min_element(
            level.begin(), level.end(), [](const TextBlock &a, const TextBlock &b) { return a.x < b.x; });
        for (std::size_t t = 1; t < std::size(angles); ++t) {
            const double a = angles[t] * std::numbers::pi / 180;
            for (std::size_t al = 0; al < std::size(alignments); ++al) {
                const std::vector<TextBlock> levelAligned = blocksOf(l, 0, al);
                const std::vector<TextBlock> turned = blocksOf(l, t, al);
                ASSERT_EQ(turned.size(), level.size()) << name << " at " << angles[t];
                const std::vector<TextBlock> turnedLeft = blocksOf(l, t, 0);
                const auto origin = shownAs(turnedLeft, start.shown);
                ASSERT_NE(origin, turnedLeft.end()) << name;
                // The line turns about its point, wherever it starts from it,
                // to within a point.
                if (al == 0) {
                    const double px = x * 72 / 96, py = (1123 - y) * 72 / 96;
                    const double sx = start.x - px, sy = start.y - py;
                    EXPECT_NEAR(origin->x, px + std::cos(a) * sx - std::sin(a) * sy, 1) << name << " at " << angles[t];
                    EXPECT_NEAR(origin->y, py + std::sin(a) * sx + std::cos(a) * sy, 1) << name << " at " << angles[t];
                }
                // Each run lies where the level run lies, turned about the point.
                for (const TextBlock &run : levelAligned) {
                    const auto same = shownAs(turned, run.shown);
                    ASSERT_NE(same, turned.end()) << name << " " << run.shown;
                    EXPECT_NEAR(same->cos, std::cos(a), 1e-4);
                    EXPECT_NEAR(same->sin, std::sin(a), 1e-4);
                    const double dx = run.x - start.x, dy = run.y - start.y;
                    const double rx = std::cos(a) * dx - std::sin(a) * dy, ry = std::sin(a) * dx + std::cos(a) * dy;
                    EXPECT_NEAR(same->x - origin->x, rx, 0.02) << name << " " << run.shown << " at " << angles[t];
                    EXPECT_NEAR(same->y - origin->y, ry, 0.02) << name << " " << run.shown << " at " << angles[t];
                }
            }
        }
    }
    // Upright, the marked-up line is one column that reads upwards from the
    // point, ends at it or is centred on it.
    const auto pages = WordsByPage(Tool("pdftotext -bbox '" + path + "' -"));
    ASSERT_EQ(pages.size(), contents.size());
    const double point = y * 72 / 96;
    for (std::size_t al = 0; al < std::size(alignments); ++al) {
        std::vector<PageWord> words = pages[std::size(alignments) + al];
        ASSERT_EQ(words.size(), 5u);
        std::sort(words.begin(), words.end(), [](const PageWord &a, const PageWord &b) { return a.yMax > b.yMax; });
        const std::vector<std::string> order = {"Pump", "Bold", "and", "italic", "tail"};
        for (std::size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(words[i].text, order[i]);
            EXPECT_NEAR(words[i].xMin, words[0].xMin, 0.5) << words[i].text;
            if (i > 0) {
                EXPECT_LE(words[i].yMax, words[i - 1].yMin) << words[i].text;
            }
        }
        const double bottom = words.front().yMax, top = words.back().yMin;
        switch (alignments[al]) {
        case TdeHAlignment::haRight: EXPECT_NEAR(top, point, 3); break;
        case TdeHAlignment::haCenter: EXPECT_NEAR((top + bottom) / 2, point, 3); break;
        default: EXPECT_NEAR(bottom, point, 0.5); break;
        }
    }
}

// A word of the text reader's page description as written.
std::string Unescaped(std::string text)
{
    const std::pair<const char *, const char *> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto &[entity, plain] : entities)
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::strlen(entity), plain);
    return text;
}

// Every link of a file as qpdf reads it, with its page (1-based), in the
// order the file holds them: the rectangle and the target.
std::vector<std::pair<int, LinkAnnot>> QpdfLinks(const std::string &path)
{
    std::ofstream(path + ".links.py") << "import json,sys\n"
                                         "o=json.load(sys.stdin)\n"
                                         "objs=o['qpdf'][1]\n"
                                         "page={}\n"
                                         "for n,p in enumerate(o['pages']):\n"
                                         "  for a in objs['obj:'+p['object']]['value'].get('/Annots',[]):\n"
                                         "    page[int(a.split()[0])]=n+1\n"
                                         "links=[]\n"
                                         "for k,v in objs.items():\n"
                                         "  v=v.get('value',{})\n"
                                         "  if isinstance(v,dict) and v.get('/Subtype')=='/Link':\n"
                                         "    links.append((int(k.split(':')[1].split()[0]),v))\n"
                                         "for n,v in sorted(links):\n"
                                         "  r=v['/Rect']\n"
                                         "  print(page.get(n,0),min(r[0],r[2]),min(r[1],r[3]),max(r[0],r[2]),"
                                         "max(r[1],r[3]),v['/A']['/URI'][2:])\n";
    std::string output;
    RunCommand("qpdf --json=2 --json-key=qpdf --json-key=pages '" + path + "' | /usr/bin/python3 '" + path +
                   ".links.py'",
               &output);
    std::istringstream read(output);
    std::vector<std::pair<int, LinkAnnot>> links;
    int page = 0;
    LinkAnnot link;
    std::string left, bottom, right, top;
    while (read >> page >> left >> bottom >> right >> top >> link.uri) {
        link.left = Number(left), link.bottom = Number(bottom), link.right = Number(right), link.top = Number(top);
        links.emplace_back(page, link);
    }
    return links;
}

std::vector<std::string> PdfText::LinkOnEachRow(const std::string &name, const std::vector<WideString> &texts)
{
    engine.Font().Name = "Liberation Sans";
    engine.Font().Size = 11;
    const int perPage = 40, rowHeight = 25, top = 40;
    const std::string path = Write(name, [&] {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0 && i % perPage == 0)
                engine.NewPage();
            engine.TextOut(40, top + rowHeight * static_cast<double>(i % perPage), texts[i]);
        }
    });
    // Each link belongs to the row its rectangle's middle lies in.
    std::vector<std::string> linked(texts.size());
    const double pageHeight = 1123 * 72.0 / 96;
    for (const auto &[page, link] : QpdfLinks(path)) {
        const double middle = (pageHeight - (link.bottom + link.top) / 2) * 96 / 72;
        const auto row = static_cast<std::size_t>(page - 1) * perPage +
                         static_cast<std::size_t>(std::floor((middle - top) / rowHeight));
        if (row >= texts.size()) {
            ADD_FAILURE() << "a link on no row: " << link.uri;
            continue;
        }
        EXPECT_EQ(linked[row], "") << "two links on " << Utf16ToUtf8(texts[row]);
        linked[row] = link.uri;
    }
    return linked;
}

// Addresses made from the characters the mail and URI rules allow, each in a
// mailbox or a path, at a line's end and before the sentence's punctuation,
// link to all of themselves: the mailbox with what a mailto URI cannot hold
// as it is percent-encoded, the rectangle over the whole address and nothing
// of the sentence. Targets, pages and rectangles are read by qpdf, the words
// by pdftotext.
TEST_F(PdfText, AddressesFromEveryAllowedCharacterLinkWhole)
{
    if (!HasTools() || !HasTool("/usr/bin/python3"))
        GTEST_SKIP() << "poppler-utils, qpdf or python3 missing";
    struct Case {
        std::string address, uri, before, after; // before/after: the sentence's characters in the word
    };
    std::vector<Case> cases;
    // What a mailto URI holds as it is; every other character of a mailbox
    // is written as a "%" escape.
    const std::string plainInMailto =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~!$'()*+,;:@";
    const auto mailto = [&](const std::string &local, const std::string &domain) {
        std::string uri = "mailto:";
        for (const char c : local) {
            if (plainInMailto.find(c) != std::string::npos) {
                uri += c;
            } else {
                char escape[4];
                std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
                uri += escape;
            }
        }
        return uri + "@" + domain;
    };
    const std::string punctuation[] = {".", ",", ";", ":", "!", "?", ")"};
    std::size_t turn = 0;
    const auto both = [&](const std::string &address, const std::string &uri) {
        cases.push_back({address, uri, "", ""});
        const std::string mark = punctuation[turn++ % std::size(punctuation)];
        cases.push_back({mark == ")" ? "(" + address : address, uri, mark == ")" ? "(" : "", mark});
    };
    for (const char c : std::string("!#$%&'*+-/=?^_`{|}~")) {
        const std::string s(1, c);
        // In the middle, at the start and at the end of the mailbox.
        both("ops" + s + "desk@acme-pumps.com", mailto("ops" + s + "desk", "acme-pumps.com"));
        both(s + "ops@plant.example.org", mailto(s + "ops", "plant.example.org"));
        both("ops" + s + "@ex.org", mailto("ops" + s, "ex.org"));
    }
    both("j.o'brien@acme-pumps.com", "mailto:j.o'brien@acme-pumps.com");
    both("john~doe@ex.org", "mailto:john~doe@ex.org");
    // Each sub-delimiter and the other path characters inside a path; those
    // that cannot end a sentence also at its end. Brackets come in pairs.
    for (const char c : std::string("!$&'*+,;=:@-._~")) {
        const std::string s(1, c);
        both("https://ex.org/a" + s + "b", "https://ex.org/a" + s + "b");
        both("https://ex.org/p?q=a" + s + "b#f" + s + "g", "https://ex.org/p?q=a" + s + "b#f" + s + "g");
        if (std::string("$&*+=@-_~").find(c) != std::string::npos)
            both("https://ex.org/a" + s, "https://ex.org/a" + s);
    }
    both("https://ex.org/a(b)c", "https://ex.org/a(b)c");
    both("https://ex.org/$x", "https://ex.org/$x");
    both("www.ex.org/a!b", "http://www.ex.org/a!b");
    // An escape stays one; a "%" that starts none is escaped itself.
    both("https://ex.org/a%20b", "https://ex.org/a%20b");
    both("https://ex.org/5%off", "https://ex.org/5%25off");
    // Letters beyond ASCII: a host in its ASCII form, a path percent-encoded.
    both("https://ex.org/Pumpe_f\u00fcr_Wasser", "https://ex.org/Pumpe_f%C3%BCr_Wasser");
    both("https://m\u00fcnchen.example/x", "https://xn--mnchen-3ya.example/x");
    both("https://ex.org/\u6cf5/a", "https://ex.org/%E6%B3%B5/a");
    both("www.\u03b1\u03bd\u03c4\u03bb\u03af\u03b1.example/\u0444", "http://www.xn--kxadb2bj6b.example/%D1%84");
    // Braces and bars around a mailbox are the sentence's, as quotes are.
    cases.push_back({"{ops@plant.org", "mailto:ops@plant.org", "{", "}"});
    cases.push_back({"|m14@ex.org", "mailto:m14@ex.org", "|", "|"});
    cases.push_back({"|m14@ex.org", "mailto:m14@ex.org", "|", "|."});

    engine.Font().Name = "Liberation Sans";
    engine.Font().Size = 11;
    const int perPage = 40;
    const std::string path = Write("every_character", [&] {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            if (i > 0 && i % perPage == 0)
                engine.NewPage();
            engine.TextOut(40, 40 + 25 * static_cast<double>(i % perPage),
                           Utf8ToUtf16("Send " + cases[i].address + cases[i].after));
        }
    });
    const auto links = QpdfLinks(path);
    ASSERT_EQ(links.size(), cases.size());
    const auto pages = WordsByPage(Tool("pdftotext -bbox '" + path + "' -"));
    ASSERT_EQ(pages.size(), (cases.size() + perPage - 1) / perPage);
    const double pageHeight = 1123 * 72.0 / 96;
    // Widths in points of the 11-point text, measured ten times as large
    // so that whole screen pixels do not round them.
    engine.Font().Size = 110;
    const auto width = [&](const std::string &text) { return engine.TextWidth(Utf8ToUtf16(text)) * 72 / 96 / 10; };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        const std::string word = c.address + c.after;
        const auto &[page, link] = links[i];
        EXPECT_EQ(link.uri, c.uri) << word;
        ASSERT_EQ(page, static_cast<int>(i / perPage) + 1) << word;
        const auto &words = pages[static_cast<std::size_t>(page - 1)];
        // The reader's word, or the words it parts a word into where the
        // script changes (Han letters stand alone).
        std::optional<PageWord> found;
        for (std::size_t w = 0; w < words.size() && !found; ++w) {
            PageWord joined = words[w];
            joined.text = Unescaped(joined.text);
            for (std::size_t next = w + 1; joined.text.size() < word.size() && next < words.size() &&
                                           std::abs(words[next].yMin - joined.yMin) < 1;
                 ++next) {
                joined.text += Unescaped(words[next].text);
                joined.xMax = words[next].xMax;
            }
            if (joined.text == word)
                found = joined;
        }
        ASSERT_TRUE(found) << word;
        EXPECT_NEAR(link.left, found->xMin + width(c.before), 0.5) << word;
        EXPECT_NEAR(link.right, found->xMax - width(c.after), 0.5) << word;
        const double middle = pageHeight - (found->yMin + found->yMax) / 2;
        EXPECT_LT(link.bottom, middle) << word;
        EXPECT_GT(link.top, middle) << word;
    }
}

// Python's reading of where each text's first address ends and what URI
// it becomes, sharing nothing with the engine: the end straight from
// Unicode's data files of link detection (UTS #58: the termination
// algorithm over Link_Term and Link_Bracket, Link_Email for a mailbox), the
// host by Python's idna package (UTS #46 nontransitional, with the STD3
// rules) and the rest by Python's percent-encoding. The address is "-" where
// there is none, the URI empty where the host is refused.
struct LinkReading {
    std::string address, uri;
};

std::vector<LinkReading> PythonLinkReadings(const fs::path &folder, const std::vector<WideString> &texts)
{
    const std::string script = (folder / "read.py").string(), input = (folder / "read.txt").string();
    std::ofstream(script) << R"PY(import sys, idna
from urllib.parse import quote
def ranges(name):
    for line in open(sys.argv[1] + '/' + name, encoding='utf-8'):
        f = line.split('#')[0].split(';')
        if f[0].strip():
            a, _, b = f[0].strip().partition('..')
            yield int(a, 16), int(b or a, 16), f[1].strip() if len(f) > 1 else ''
term = {c: v for a, b, v in ranges('LinkTerm.txt') for c in range(a, b + 1)}
email = {c for a, b, v in ranges('LinkEmail.txt') for c in range(a, b + 1)}
pairs = {a: int(v, 16) for a, b, v in ranges('LinkBracket.txt')}
T = lambda c: term.get(ord(c), 'Hard')
dots = '.\u3002\uff0e\uff61'
def hostrun(s, i):
    while i < len(s) and (s[i] in dots or (s[i].isascii() and (s[i].isalnum() or s[i] in '-_'))
                          or (not s[i].isascii() and T(s[i]) == 'Include')):
        i += 1
    return i
def nodots(s, a, e):
    while e > a and s[e - 1] in dots:
        e -= 1
    return e
def termination(s, i):
    safe, part, stack = i, 0, []
    for i in range(i, len(s)):
        c, was = s[i], part
        if c == '/' and part <= 1: part = 1
        elif c == '?' and part <= 1: part = 2
        elif c == '#' and part <= 2: part = 3
        elif part == 3 and s.startswith(':~:', i): part = 4
        if part != was or c in {1: '/', 2: '&=', 4: '&,'}.get(part, ''):
            stack = []
        t = T(c)
        if t == 'Hard': break
        if t == 'Include': safe = i + 1
        if t == 'Open':
            if len(stack) == 125: break
            stack.append(ord(c))
        if t == 'Close':
            if not stack or pairs.get(ord(c)) != stack.pop(): break
            safe = i + 1
    return safe
def web(s, i, h):
    e = hostrun(s, h)
    if s[e:e + 1] == '@': return None
    p = e
    if s[p:p + 1] == ':' and s[p + 1:p + 2] in list('0123456789'):
        p += 1
        while s[p:p + 1] in list('0123456789'): p += 1
    end = p
    if s[p:p + 1] in list('/?#'): end = termination(s, p)
    elif p < len(s) and T(s[p]) == 'Include': return None
    if end == e: end = e = nodots(s, h, e)
    if e <= h: return None
    return s[i:end], s[i:h] if h > i else 'http://', s[h:e], ''.join(c if c.isascii() else quote(c) for c in s[e:end])
def mail(s, at):
    a = at
    while a > 0 and ord(s[a - 1]) in email: a -= 1
    e = nodots(s, at + 1, hostrun(s, at + 1))
    local, domain = s[a:at], s[at + 1:e]
    top = domain.replace('\u3002', '.').replace('\uff0e', '.').replace('\uff61', '.').split('.')
    if not local or '.' in (local[0], local[-1]) or '..' in local or len(top) < 2 or len(top[-1]) < 2 or not top[-1][0].isalpha():
        return None
    if s[a - 7:a].lower() == 'mailto:': a -= 7
    return s[a:e], 'mailto:' + quote(local, safe="-._~!$'()*+,;:@") + '@', domain, ''
def read(s):
    low = s.lower()
    for i in range(len(s)):
        if i == 0 or not (low[i - 1].isascii() and low[i - 1].isalnum()):
            for m in ('https://', 'http://', 'ftp://', 'www.'):
                if low.startswith(m, i):
                    return web(s, i, i + len(m) if m != 'www.' else i)
        if s[i] == '@' and mail(s, i):
            return mail(s, i)
for n, text in enumerate(sys.stdin.buffer.read().decode('utf-8').split('\n')[:-1]):
    address, before, host, after = read(text) or ('-', '', '', '')
    try:
        uri = before + idna.encode(host, uts46=True, std3_rules=True, transitional=False).decode() + after
    except idna.IDNAError:
        uri = '-'
    print(n, address, uri, sep='\t')
)PY";
    {
        std::ofstream out(input, std::ios::binary);
        for (const WideString &text : texts)
            out << Utf16ToUtf8(text) << '\n';
    }
    std::vector<LinkReading> readings(texts.size());
    std::string output;
    RunCommand("/usr/bin/python3 '" + script + "' '" + tessaran::test::SourceDir() + "/tools/uts58' < '" + input + "'", &output);
    std::istringstream read(output);
    for (std::string line; std::getline(read, line);) {
        const auto tab = line.find('\t'), second = line.find('\t', tab + 1);
        const std::size_t n = std::stoul(line.substr(0, tab));
        if (n < readings.size() && second != std::string::npos)
            readings[n] = {line.substr(tab + 1, second - tab - 1), line.substr(second + 1)};
    }
    for (LinkReading &reading : readings)
        if (reading.uri == "-")
            reading.uri.clear();
    return readings;
}

// A link opens the address a browser reads from the text, or there is no
// link. Where each address ends is read once more by Python and must be
// the table's reading; the URI it must become is Python's reading too
// (PythonLinkReadings). Where that reading refuses a host, there is no link.
TEST_F(PdfText, LinksOpenTheAddressABrowserReads)
{
    if (!HasTools() || RunCommand("/usr/bin/python3 -c 'import idna'") != 0)
        GTEST_SKIP() << "poppler-utils, qpdf or Python's idna package missing";
    const struct {
        const char16_t *text;
        // The address as the standard ends it (no link where the host mapping
        // refuses its host); empty: no address.
        const char16_t *read;
    } rows[] = {
        // Hosts in several scripts, capitals mapped as browsers map them.
        {u"Open https://İzmir.example/x now", u"https://İzmir.example/x"},
        {u"Visit https://İSTANBUL.example.", u"https://İSTANBUL.example"},
        {u"Site https://ΆΘΗΝΑ.example/οδηγός", u"https://ΆΘΗΝΑ.example/οδηγός"},
        {u"See https://ŸVES.example/a", u"https://ŸVES.example/a"},
        {u"Kazakh https://ӘЛЕМ.kz/x", u"https://ӘЛЕМ.kz/x"},
        {u"Armenian https://ՀԱՅԱՍՏԱՆ.am/x", u"https://ՀԱՅԱՍՏԱՆ.am/x"},
        {u"Georgian https://ᲡᲐᲥᲐᲠᲗᲕᲔᲚᲝ.ge/x", u"https://ᲡᲐᲥᲐᲠᲗᲕᲔᲚᲝ.ge/x"},
        {u"Vietnam https://VIỆTNAM.vn/x", u"https://VIỆTNAM.vn/x"},
        {u"Wide https://ＥＸＡＭＰＬＥ.org/x", u"https://ＥＸＡＭＰＬＥ.org/x"},
        {u"Decomposed https://cafe\u0301.example/x", u"https://cafe\u0301.example/x"},
        {u"Nontransitional https://straße.de/x", u"https://straße.de/x"},
        {u"Mixed https://Bücher.Example/x", u"https://Bücher.Example/x"},
        {u"Cyrillic https://пример.рф/каталог", u"https://пример.рф/каталог"},
        {u"Han https://例子.中国/路径", u"https://例子.中国/路径"},
        {u"Kana https://例え.テスト/ページ", u"https://例え.テスト/ページ"},
        {u"Hangul https://실례.테스트/x", u"https://실례.테스트/x"},
        {u"Arabic https://مثال.إختبار/x", u"https://مثال.إختبار/x"},
        {u"Hebrew https://דוגמה.ישראל/x", u"https://דוגמה.ישראל/x"},
        {u"Thai https://ตัวอย่าง.ไทย/x", u"https://ตัวอย่าง.ไทย/x"},
        {u"Devanagari https://उदाहरण.भारत/x", u"https://उदाहरण.भारत/x"},
        {u"Greek www.αντλία.example/ф", u"www.αντλία.example/ф"},
        // The STD3 rules, like IDNA2008, refuse "_" in a host.
        {u"Underscore https://a_ü.example/x", u"https://a_ü.example/x"},
        // Letters and the Catalan middle dot inside an address.
        {u"Catalan https://ex.cat/col·legi now", u"https://ex.cat/col·legi"},
        {u"Catalan https://col·legi.cat/x", u"https://col·legi.cat/x"},
        {u"Ordinal https://ex.es/1ª-edición", u"https://ex.es/1ª-edición"},
        {u"Micro https://ex.org/5µm", u"https://ex.org/5µm"},
        {u"Number https://ex.es/nº5", u"https://ex.es/nº5"},
        {u"Host https://ªµº.example/", u"https://ªµº.example/"},
        {u"Persian https://ex.ir/می\u200Cخواهم", u"https://ex.ir/می\u200Cخواهم"},
        {u"Name https://ex.jp/ジョン・レノン", u"https://ex.jp/ジョン・レノン"},
        {u"Hebrew https://ex.il/מנכ״ל", u"https://ex.il/מנכ״ל"},
        // Hosts written in two scripts, or with a label too long, are one
        // host to open whole or not at all.
        {u"Lookalike https://аpple.com/x", u"https://аpple.com/x"},
        {u"Two https://例子example.com/x", u"https://例子example.com/x"},
        {u"Two https://삼성sds.kr/x", u"https://삼성sds.kr/x"},
        {u"Two https://ヤフーjapan.jp/x", u"https://ヤフーjapan.jp/x"},
        {u"Two https://bücherмир.de/x", u"https://bücherмир.de/x"},
        {u"Deseret https://𐐀bc.example/x", u"https://𐐀bc.example/x"},
        {u"Long https://泵bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.example/x",
         u"https://泵bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.example/x"},
        // What the host mapping ignores stays in the host.
        {u"Soft https://exam\u00ADple.com/x", u"https://exam\u00ADple.com/x"},
        {u"Zero https://exam\u200Bple.com/x", u"https://exam\u200Bple.com/x"},
        // Symbols inside a host stay in it: the trade mark maps to letters;
        // the heart is refused by IDNA2008 (browsers open xn--i-7iq.ws).
        {u"Mark https://pump™.example/x", u"https://pump™.example/x"},
        {u"Heart https://i❤.ws/x", u"https://i❤.ws/x"},
        // A host the mapping refuses, or one the text goes on from as a word
        // (before a port, or with a user part), opens nothing: a shorter host
        // would be another site.
        {u"Heart https://www.i❤.ws/x", u"https://www.i❤.ws/x"},
        {u"Heart https://shop.i❤ny.com/x", u"https://shop.i❤ny.com/x"},
        {u"Visit https://ex.org❤ soon", u"https://ex.org❤"},
        {u"Since https://ex.org©2024 pumps", u"https://ex.org©2024"},
        {u"Next https://ex.org→next", u"https://ex.org→next"},
        {u"Since https://ex。org©2024 pumps", u"https://ex。org©2024"},
        {u"詳細はhttps://ex.jp:8080をご覧ください", u""},
        {u"Empty http://.foo.example.com/αβγ", u"http://.foo.example.com/αβγ"},
        {u"Empty http://foo..example.com/αβγ", u"http://foo..example.com/αβγ"},
        {u"User http://john.smith@example.com/x", u""},
        // The full stops of other scripts are dots in a host, and end a path.
        {u"Dot https://ex。org/x", u"https://ex。org/x"},
        {u"Dot https://ex．org/x", u"https://ex．org/x"},
        {u"Dot https://ex｡org/x", u"https://ex｡org/x"},
        {u"Dot https://www.例え。jp/x", u"https://www.例え。jp/x"},
        {u"访问https://例子。中国。", u"https://例子。中国"},
        {u"访问https://baidu。中国/x", u"https://baidu。中国/x"},
        {u"访问https://baidu。中国。", u"https://baidu。中国"},
        {u"See https://ex.org/泵/a。", u"https://ex.org/泵/a"},
        {u"Final https://foo.example.com./αβγ", u"https://foo.example.com./αβγ"},
        {u"Slash www.mail-archive.com/ruby-talk@ruby-lang.org/ here", u"www.mail-archive.com/ruby-talk@ruby-lang.org/"},
        // Letters written straight after an address with no blank continue
        // it, in a host as in a path.
        {u"请访问https://ex.cn。然后点击", u"https://ex.cn。然后点击"},
        {u"请访问https://ex.org。Thanks", u"https://ex.org。Thanks"},
        {u"詳細はhttps://ex.jpをご覧ください", u"https://ex.jpをご覧ください"},
        {u"詳細はhttp://192.0.2.7をご覧ください", u"http://192.0.2.7をご覧ください"},
        {u"詳細はhttps://ex.jp/infoをご覧ください", u"https://ex.jp/infoをご覧ください"},
        {u"詳細はhttps://ex.jp/news/2024をご覧ください", u"https://ex.jp/news/2024をご覧ください"},
        {u"請訪問https://ex.cn/p/123获取更多", u"https://ex.cn/p/123获取更多"},
        {u"ראו https://ex.org/p/12בעמוד", u"https://ex.org/p/12בעמוד"},
        {u"자세한 내용은 https://ex.kr/info에서 확인", u"https://ex.kr/info에서"},
        {u"См. https://ex.ru/infoздесь", u"https://ex.ru/infoздесь"},
        {u"ดู https://ex.th/infoที่นี่", u"https://ex.th/infoที่นี่"},
        {u"Catalog https://ex.ru/каталогpumps", u"https://ex.ru/каталогpumps"},
        {u"Pump https://ex.org/مضخةpump", u"https://ex.org/مضخةpump"},
        {u"Japanese https://ex.jp/日本語のページ", u"https://ex.jp/日本語のページ"},
        {u"Own https://пример.рфсайт", u"https://пример.рфсайт"},
        // Path words of two scripts, joiners and pictures in a path.
        {u"Wiki https://ja.wikipedia.org/wiki/Jリーグ", u"https://ja.wikipedia.org/wiki/Jリーグ"},
        {u"Wiki https://zh.wikipedia.org/wiki/卡拉OK", u"https://zh.wikipedia.org/wiki/卡拉OK"},
        {u"Wiki https://ja.wikipedia.org/wiki/ドラゴンボールZ", u"https://ja.wikipedia.org/wiki/ドラゴンボールZ"},
        {u"Wiki https://ko.wikipedia.org/wiki/갤럭시S", u"https://ko.wikipedia.org/wiki/갤럭시S"},
        {u"Wiki https://he.wikipedia.org/wiki/בית־ספר", u"https://he.wikipedia.org/wiki/בית־ספר"},
        {u"Emoji https://ex.org/😀/y now", u"https://ex.org/😀/y"},
        // Brackets pair within one piece of a path or query.
        {u"(see https://en.example.org/wiki/Pump_(device)).", u"https://en.example.org/wiki/Pump_(device)"},
        {u"Mismatched https://ex.org/α[(β])γ", u"https://ex.org/α[(β"},
        {u"Query https://ex.org/a?b=(c)&(d)=e#(f)", u"https://ex.org/a?b=(c)&(d)=e#(f)"},
        {u"Corner https://ex.jp/「x」", u"https://ex.jp/「x」"},
        // Mail addresses: a local part of every script, a domain of any.
        {u"请联系ops@ex.org。", u"请联系ops@ex.org"},
        {u"Mail ops@ex.orgをご覧", u"ops@ex.orgをご覧"},
        {u"Mail ops@ex.orgздесь", u"ops@ex.orgздесь"},
        {u"Пишитеops@ex.org", u"Пишитеops@ex.org"},
        {u"Mail éric.j@ex.org", u"éric.j@ex.org"},
        {u"Mail ops@ex.orgété", u"ops@ex.orgété"},
        {u"Mail user@mail.example.рф now", u"user@mail.example.рф"},
        {u"Mail user@mail.example.ελ now", u"user@mail.example.ελ"},
        {u"See αβγ.δεζ@example.com on", u"αβγ.δεζ@example.com"},
        {u"See mailto:αβγ.δεζ@example.com on", u"mailto:αβγ.δεζ@example.com"},
        {u"See アルベルト.アルベルト@example.com", u"アルベルト.アルベルト@example.com"},
        {u"See mailto:αβγ..δεζ@example.com on", u""},
        {u"See john.@example.com", u""},
    };
    std::vector<WideString> texts;
    for (const auto &row : rows)
        texts.push_back(row.text);
    const std::vector<LinkReading> readings = PythonLinkReadings(folder, texts);
    const std::vector<std::string> linked = LinkOnEachRow("browser_reading", texts);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // Where the standard ends the address is where the table reads it.
        EXPECT_EQ(readings[i].address, *rows[i].read ? Utf16ToUtf8(rows[i].read) : "-") << Utf16ToUtf8(texts[i]);
        EXPECT_EQ(linked[i], readings[i].uri) << Utf16ToUtf8(texts[i]);
    }
}

// A host, a mail domain or a mailbox holding a character that the host
// mapping (UTS #46) turns into ASCII other than letters, digits, hyphens and
// dots (a delimiter such as "@", "/", "?", "#", ":", "%" or a blank, or a
// bracket) never opens another host: the host is refused and there is no
// link, or the address ends before the character, or the mailbox keeps it
// percent-encoded. The characters are every such one of Python's idna
// tables; each URI must be Python's reading, with a host of letters,
// digits, hyphens and dots and a mailbox with one "@".
TEST_F(PdfText, CharactersMappedToDelimitersOpenNoOtherHost)
{
    if (!HasTools() || RunCommand("/usr/bin/python3 -c 'import idna.uts46data'") != 0)
        GTEST_SKIP() << "poppler-utils, qpdf or Python's idna package missing";
    const std::string script = (folder / "mapped.py").string();
    std::ofstream(script) << "import re\n"
                             "from idna.uts46data import uts46data as d\n"
                             "for i, r in enumerate(d):\n"
                             "    if len(r) > 2 and r[2] and re.search('[^a-z0-9.-]', ''.join(c for c in r[2] if "
                             "c.isascii())):\n"
                             "        for c in range(r[0], d[i + 1][0] if i + 1 < len(d) else 0x110000):\n"
                             "            print('%x' % c)\n";
    std::vector<char32_t> mapped;
    std::istringstream list(Tool("/usr/bin/python3 '" + script + "'"));
    for (std::string hex; list >> hex;)
        mapped.push_back(static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
    // Full-width "@", "%" and "/", account of, addressed to the subject,
    // parenthesized one, ideographic space.
    for (const char32_t c : {U'\uFF20', U'\uFF05', U'\uFF0F', U'\u2100', U'\u2101', U'\u2474', U'\u3000'})
        EXPECT_NE(std::find(mapped.begin(), mapped.end(), c), mapped.end()) << std::hex << static_cast<std::uint32_t>(c);
    std::vector<WideString> texts;
    for (const char32_t c : mapped) {
        const WideString s = c < 0x10000 ? WideString(1, static_cast<char16_t>(c))
                                         : WideString{static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                                                      static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
        texts.push_back(u"Open https://ex.org" + s + u"evil.example/x now");
        texts.push_back(u"Mail ops@ex.org" + s + u"evil.example now");
        texts.push_back(u"Mail op" + s + u"s@ex.org now");
    }
    const std::vector<LinkReading> readings = PythonLinkReadings(folder, texts);
    const std::vector<std::string> linked = LinkOnEachRow("mapped_to_delimiters", texts);
    const std::regex host("(https://|mailto:[^@]+@)([a-z0-9.-]+)(/.*)?");
    std::size_t refused = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(linked[i], readings[i].uri) << Utf16ToUtf8(texts[i]);
        if (linked[i].empty()) {
            ++refused;
        } else {
            EXPECT_TRUE(std::regex_match(linked[i], host)) << linked[i];
        }
    }
    // Most such characters continue an address, so their hosts are refused.
    EXPECT_GT(refused, mapped.size());
}

// An address that a paragraph's page break cuts links whole on both pages,
// as one its line breaks cut does: every piece of it, on either page, lies
// under a link to the whole address. Links read by qpdf, words by pdftotext.
TEST_F(PdfText, AnAddressCutByAPageBreakLinksWholeOnBothPages)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    const std::string address = "https://ex.org/hydraulics/friction/darcy-weisbach/colebrook/"
                                "Table12_Friction_Factors_Of_Commercial_Pipes.pdf";
    engine.Font().Name = "Liberation Sans";
    engine.Font().Size = 11;
    engine.Page().SetLeftMargin(24);
    engine.Page().SetRightMargin(24);
    engine.Page().SetTopMargin(24);
    engine.Page().SetBottomMargin(24);
    // A narrow band: the address takes several lines.
    engine.TextFormatting().SetRightIndent(engine.Page().NativeWidth() - 48 - 180);
    const double lineHeight = engine.TextHeight(u"W");
    const std::string path = Write("cut_by_page_break", [&] {
        // One-line paragraphs until about two lines are left on the page.
        for (int i = 0; i < 200; ++i) {
            engine.BeginPara();
            const double left = engine.TextOut(u"Filler");
            engine.EndPara();
            if (left < 2.5 * lineHeight)
                break;
        }
        engine.BeginPara();
        engine.TextOut(Utf8ToUtf16(address + " ends here"));
        engine.EndPara();
    });
    const auto links = QpdfLinks(path);
    const auto pages = WordsByPage(Tool("pdftotext -bbox '" + path + "' -"));
    ASSERT_EQ(pages.size(), 2u);
    std::set<int> linkedPages;
    for (const auto &[page, link] : links) {
        EXPECT_EQ(link.uri, address);
        linkedPages.insert(page);
    }
    EXPECT_EQ(linkedPages, (std::set<int>{1, 2}));
    const double pageHeight = engine.Page().NativeHeight() * 72 / 96;
    std::string shown;
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const PageWord &word : pages[p]) {
            const std::string text = Unescaped(word.text);
            if (text == "Filler" || text == "ends" || text == "here")
                continue;
            shown += text;
            const double x = (word.xMin + word.xMax) / 2, y = pageHeight - (word.yMin + word.yMax) / 2;
            EXPECT_TRUE(std::any_of(links.begin(), links.end(), [&](const auto &link) {
                return link.first == static_cast<int>(p) + 1 && link.second.left <= x && x <= link.second.right &&
                       link.second.bottom <= y && y <= link.second.top;
            })) << "page " << p + 1 << ": " << text;
        }
    EXPECT_EQ(shown, address);
}

// At an input resolution of 300 dpi a line is drawn at its own size, and
// its marked-up runs follow one another as drawn: the words stand a blank
// apart, and a centred or right-aligned line lands at its point, as does a
// right-to-left one that starts there.
TEST_F(PdfText, RunsAtAnInputResolutionFollowOneAnotherAsDrawn)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    engine.SetInputXRes(300);
    engine.SetInputYRes(300);
    engine.Font().Name = "Liberation Sans";
    engine.Font().Size = 12;
    const struct {
        TdeHAlignment alignment;
        bool markup, rightToLeft;
        double y; // input pixels
        const char16_t *text;
        std::vector<std::string> words;
    } cases[] = {
        {TdeHAlignment::haLeft, true, false, 600, u"HL <b>Bold</b> and <i>ital</i> end",
         {"HL", "Bold", "and", "ital", "end"}},
        {TdeHAlignment::haCenter, true, false, 900, u"HC <b>Bold</b> and <i>ital</i> end",
         {"HC", "Bold", "and", "ital", "end"}},
        {TdeHAlignment::haRight, true, false, 1200, u"HR <b>Bold</b> and <i>ital</i> end",
         {"HR", "Bold", "and", "ital", "end"}},
        {TdeHAlignment::haRight, false, false, 1500, u"Plain right", {"Plain", "right"}},
        {TdeHAlignment::haLeft, false, true, 1800, u"Reads back", {"Reads", "back"}},
        // Links lie over their addresses on the page.
        {TdeHAlignment::haLeft, false, false, 2100, u"See https://ex.org/res300 here",
         {"See", "https://ex.org/res300", "here"}},
        {TdeHAlignment::haRight, false, false, 2400, u"Mail ops@plant.org now", {"Mail", "ops@plant.org", "now"}},
        {TdeHAlignment::haCenter, true, false, 2700, u"<b>Go</b> www.ex.org//p\u00fcmpe now",
         {"Go", "www.ex.org/p\u00fcmpe", "now"}},
    };
    const double x = 1500; // input pixels
    const std::string path = Write("input_resolution", [&] {
        for (const auto &c : cases) {
            static_cast<IdeDocumentEngine &>(engine).SetTextAlignment(c.alignment);
            engine.SetBiDiMode(c.rightToLeft ? TBiDiMode::bdRightToLeft : TBiDiMode::bdLeftToRight);
            if (c.markup)
                engine.HTMLTextOut(x, c.y, c.text);
            else
                engine.TextOut(x, c.y, c.text);
        }
    });
    const auto pages = WordsByPage(Tool("pdftotext -bbox '" + path + "' -"));
    ASSERT_EQ(pages.size(), 1u);
    const double point = x * 72 / 300;
    // A blank of the 12-point face, in points.
    const double blank = 12 * 0.278;
    for (const auto &c : cases) {
        const std::string name = Utf16ToUtf8(c.text);
        std::vector<PageWord> found;
        for (const PageWord &w : pages[0])
            if (std::abs(w.yMin - c.y * 72 / 300) < 8)
                found.push_back(w);
        std::sort(found.begin(), found.end(), [](const PageWord &a, const PageWord &b) { return a.xMin < b.xMin; });
        std::vector<std::string> words;
        for (const PageWord &w : found)
            words.push_back(w.text);
        ASSERT_EQ(words, c.words) << name;
        // Each word starts about a blank after the one before it ends.
        for (std::size_t i = 1; i < found.size(); ++i) {
            const double gap = found[i].xMin - found[i - 1].xMax;
            EXPECT_GT(gap, blank / 2) << name << " before " << found[i].text;
            EXPECT_LT(gap, blank * 2) << name << " before " << found[i].text;
        }
        const double left = found.front().xMin, right = found.back().xMax;
        if (c.alignment == TdeHAlignment::haCenter)
            EXPECT_NEAR((left + right) / 2, point, 1) << name;
        else if (c.alignment == TdeHAlignment::haRight || c.rightToLeft)
            EXPECT_NEAR(right, point, 1) << name;
        else
            EXPECT_NEAR(left, point, 1) << name;
    }
    const struct {
        std::string word, uri;
    } addresses[] = {{"https://ex.org/res300", "https://ex.org/res300"},
                     {"ops@plant.org", "mailto:ops@plant.org"},
                     {"www.ex.org/p\u00fcmpe", "http://www.ex.org/p%C3%BCmpe"}};
    const auto links = QpdfLinks(path);
    ASSERT_EQ(links.size(), std::size(addresses));
    const double pageHeight = 1123 * 72.0 / 96;
    for (std::size_t i = 0; i < links.size(); ++i) {
        const auto &[page, link] = links[i];
        const auto &address = addresses[i];
        EXPECT_EQ(page, 1);
        EXPECT_EQ(link.uri, address.uri);
        const auto found = std::find_if(pages[0].begin(), pages[0].end(),
                                        [&](const PageWord &w) { return Unescaped(w.text) == address.word; });
        ASSERT_NE(found, pages[0].end()) << address.word;
        EXPECT_NEAR(link.left, found->xMin, 1) << address.word;
        EXPECT_NEAR(link.right, found->xMax, 1) << address.word;
        const double middle = pageHeight - (found->yMin + found->yMax) / 2;
        EXPECT_LT(link.bottom, middle) << address.word;
        EXPECT_GT(link.top, middle) << address.word;
        EXPECT_LT(link.top - link.bottom, 3 * (found->yMax - found->yMin)) << address.word;
    }
}


// A page written at another input resolution, its points given in that
// resolution's pixels or in inches, is the page written at the screen's:
// every line that lies on the band is there, in the header and footer too,
// wherever it is aligned and whichever way it reads, a paragraph that fits
// stays on its page, and the lines of text boxes and table cells keep their
// words and places. The page at 96 dpi is the oracle, read back by
// pdftotext and drawn by pdftoppm.
TEST_F(PdfText, APageAtAnyInputResolutionIsThePageAtTheScreens)
{
    if (!HasTools() || !HasTool("pdftoppm"))
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    engine.Font().Name = "Liberation Sans";
    const std::string hebrew = "\u05E9\u05DC\u05D5\u05DD";
    // Each line's tag: where its point lies, its alignment and direction.
    const auto tag = [](int x, char alignment, bool rightToLeft) {
        return "t" + std::to_string(x) + alignment + (rightToLeft ? "R" : "L");
    };
    const std::pair<TdeHAlignment, char> alignments[] = {
        {TdeHAlignment::haLeft, 'l'}, {TdeHAlignment::haCenter, 'c'}, {TdeHAlignment::haRight, 'r'}};
    WideString boxText;
    for (int i = 0; i < 40; ++i)
        boxText += Utf8ToUtf16("b" + std::to_string(i) + (i % 3 ? " " : "xx "));
    // Lengths are given in screen pixels (s) and converted to the unit.
    const auto write = [&](TdeUnitType unit, int dpi) {
        engine.SetMeasurementUnit(unit);
        engine.SetInputXRes(dpi);
        engine.SetInputYRes(dpi);
        const bool pixels = unit == TdeUnitType::muPixels;
        // Positions are in the input resolution's pixels, settings in the
        // screen's.
        const auto at = [&](double s) { return pixels ? s * dpi / 96 : s / 96; };
        const auto length = [&](double s) { return pixels ? s : s / 96; };
        engine.Page().SetLeftMargin(length(24));
        engine.Page().SetRightMargin(length(24));
        engine.Page().SetTopMargin(length(24));
        engine.Page().SetBottomMargin(length(24));
        engine.Page().SetHeaderHeight(length(40));
        engine.Page().SetFooterHeight(length(40));
        engine.Frame().IsLeft = engine.Frame().IsTop = engine.Frame().IsRight = engine.Frame().IsBottom = false;
        // No grid lines: a pen's width is in pixels of the input resolution,
        // as a recording's.
        engine.Pen().Style = TPenStyle::psClear;
        const std::string name = std::string(pixels ? "pixels" : "inches") + std::to_string(dpi);
        return Write(name, [&] {
            // Just inside the band's right edge.
            const double bandWidth = at(engine.Page().NativeWidth() - 48 - 2);
            engine.Font().Size = 10;
            engine.BeginHeader();
            static_cast<IdeDocumentEngine &>(engine).SetTextAlignment(TdeHAlignment::haRight);
            engine.TextOut(bandWidth, at(10), u"hdrDate");
            engine.EndHeader();
            engine.BeginFooter();
            engine.TextOut(bandWidth, at(10), u"Page <%Pg#%> of <%PgCnt%>");
            engine.EndFooter();
            engine.Font().Size = 12;
            int row = 0;
            for (const bool rightToLeft : {false, true})
                for (const auto &[alignment, letter] : alignments) {
                    engine.SetBiDiMode(rightToLeft ? TBiDiMode::bdRightToLeft : TBiDiMode::bdLeftToRight);
                    static_cast<IdeDocumentEngine &>(engine).SetTextAlignment(alignment);
                    for (int x = 100; x <= 700; x += 100)
                        engine.TextOut(at(x), at(16 + 40 * row),
                                       Utf8ToUtf16(tag(x, letter, rightToLeft) + (rightToLeft ? " " + hebrew : "")));
                    ++row;
                }
            engine.SetBiDiMode(TBiDiMode::bdLeftToRight);
            static_cast<IdeDocumentEngine &>(engine).SetTextAlignment(TdeHAlignment::haCenter);
            engine.HTMLTextOut(at(400), at(264), u"mark <b>bold</b> and <i>italic</i> tail");
            static_cast<IdeDocumentEngine &>(engine).SetTextAlignment(TdeHAlignment::haLeft);
            engine.Font().Style = TFontStyles{TFontStyle::fsUnderline, TFontStyle::fsStrikeOut};
            engine.Brush().Color = clYellow;
            engine.TextOut(at(100), at(304), u"decorated on yellow");
            engine.Font().Style = TFontStyles{};
            engine.Brush().Style = TBrushStyle::bsClear;
            engine.TextEffects().TextRise = TdeTextRise::trSuperscript;
            engine.TextOut(at(500), at(304), u"raised");
            engine.TextEffects().TextRise = TdeTextRise::trNormal;
            // The clip is on the page, the point in the band.
            engine.TextRect(TdeRect{at(124), at(404), at(325), at(428)}, at(100), at(344),
                            u"clipped where the rectangle ends and no further");
            engine.SetTextRotation(90);
            engine.TextOut(at(700), at(500), u"turned up");
            engine.SetTextRotation(0);
            // Two boxes side by side: a line running wide would cross into
            // the next one.
            engine.TextBox(TdeRect{at(100), at(384), at(380), at(560)}, boxText, TdeHAlignment::haLeft,
                           TdeVAlignment::vaTop);
            engine.TextBox(TdeRect{at(390), at(384), at(650), at(560)}, boxText, TdeHAlignment::haRight,
                           TdeVAlignment::vaTop);
            TdeTableSettings table;
            table.SetColumnWidth(length(150));
            table.SetRowHeight(length(20));
            engine.SetTableSettings(table);
            engine.BeginTable(at(100), at(580), 2);
            for (int r = 0; r < 3; ++r) {
                engine.NewRow();
                engine.TextOut(0, Utf8ToUtf16("cell" + std::to_string(r) + " runs over two lines here"));
                engine.TextOut(1, Utf8ToUtf16("v" + std::to_string(r)));
            }
            engine.EndTable();
            // A paragraph near the foot of the content band, where it fits.
            engine.TextFormatting().SetBeforeSpace(length(880) - engine.CurrentOffsetY() / (pixels ? 1 : 96));
            engine.TextFormatting().Alignment = TdeHAlignment::haJustify;
            engine.BeginPara();
            engine.TextOut(u"para words that fill the band and wrap once or twice before the paragraph ends, "
                           u"which it does on the first page as every other line does");
            engine.EndPara();
            engine.TextFormatting().SetBeforeSpace(0);
            engine.TextFormatting().Alignment = TdeHAlignment::haLeft;
        });
    };
    const std::string twin = write(TdeUnitType::muPixels, 96);
    const auto twinPages = WordsByPage(Tool("pdftotext -bbox '" + twin + "' -"));
    ASSERT_EQ(twinPages.size(), 1u);
    const auto render = [&](const std::string &path) {
        EXPECT_EQ(RunCommand("pdftoppm -r 72 -singlefile '" + path + "' '" + path + "'"), 0);
        return ReadPPM(path + ".ppm");
    };
    const Image twinImage = render(twin);
    ASSERT_GT(twinImage.Width, 0);
    // ASSERTs end one document's checks, not the others'.
    const auto check = [&](TdeUnitType unit, int dpi) {
        const std::string path = write(unit, dpi);
        const auto pages = WordsByPage(Tool("pdftotext -bbox '" + path + "' -"));
        EXPECT_EQ(pages.size(), 1u);
        ASSERT_FALSE(pages.empty());
        const std::vector<PageWord> &words = pages[0];
        std::vector<std::string> missing;
        for (const bool rightToLeft : {false, true})
            for (const auto &[alignment, letter] : alignments)
                for (int x = 100; x <= 700; x += 100)
                    if (std::none_of(words.begin(), words.end(),
                                     [&](const PageWord &w) { return w.text == tag(x, letter, rightToLeft); }))
                        missing.push_back(tag(x, letter, rightToLeft));
        EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
        // Every word, in the header, the footer, the boxes, the cells and
        // the paragraph, where the screen's page has it.
        const auto texts = [](const std::vector<PageWord> &list) {
            std::vector<std::string> all;
            for (const PageWord &w : list)
                all.push_back(w.text);
            return all;
        };
        ASSERT_EQ(texts(words), texts(twinPages[0]));
        for (std::size_t i = 0; i < words.size(); ++i) {
            const PageWord &w = words[i], &t = twinPages[0][i];
            EXPECT_NEAR(w.xMin, t.xMin, 0.05) << t.text;
            EXPECT_NEAR(w.xMax, t.xMax, 0.05) << t.text;
            EXPECT_NEAR(w.yMin, t.yMin, 0.05) << t.text;
            EXPECT_NEAR(w.yMax, t.yMax, 0.05) << t.text;
        }
        // Drawn alike: backgrounds, underlines, raised and clipped text. A
        // pixel differs when no pixel next to its place on the twin is like
        // it: glyphs drawn at another matrix may fall half a pixel aside.
        const Image image = render(path);
        ASSERT_EQ(image.Width, twinImage.Width);
        ASSERT_EQ(image.Height, twinImage.Height);
        const auto alike = [&](int x, int y, int tx, int ty) {
            if (tx < 0 || ty < 0 || tx >= image.Width || ty >= image.Height)
                return false;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(image.At(x, y)[c]) - int(twinImage.At(tx, ty)[c])) > 64)
                    return false;
            return true;
        };
        int differing = 0;
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x) {
                bool found = false;
                for (int d = 0; d < 9 && !found; ++d)
                    found = alike(x, y, x + d % 3 - 1, y + d / 3 - 1);
                differing += !found;
            }
        EXPECT_LT(differing, 10);
    };
    for (const TdeUnitType unit : {TdeUnitType::muPixels, TdeUnitType::muInches})
        for (const int dpi : {72, 90, 96, 144, 300}) {
            SCOPED_TRACE((unit == TdeUnitType::muPixels ? "pixels at " : "inches at ") + std::to_string(dpi) +
                         " dpi");
            check(unit, dpi);
        }
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// A recording the program makes at an input resolution, its font heights in
// that resolution's pixels, played onto the page: every text comes out at
// the size it was recorded at, 6 points as 400, at every resolution and in
// every unit. The oracle is the page at the screen's resolution and a text
// below 100 points: the reader's box of a text grows with its size from its
// point, so a 48-point word gives every other word's height and offset.
TEST_F(PdfText, ARecordingsTextsKeepTheirSizesAtEveryInputResolution)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    const int sizes[] = {6, 10, 24, 48, 99, 101, 150, 204, 300, 400};
    // Each word's point in page points, from the page's top-left corner.
    struct Place {
        int size;
        double x, y;
    };
    std::vector<Place> places;
    double y = 24;
    for (const int size : sizes) {
        places.push_back({size, 48, y});
        y += std::ceil(size * 1.3 / 6) * 6;
    }
    const auto word = [](int size) { return "s" + std::to_string(size); };
    const auto write = [&](TdeUnitType unit, int dpi) {
        engine.SetMeasurementUnit(unit);
        engine.SetInputXRes(dpi);
        engine.SetInputYRes(dpi);
        const bool pixels = unit == TdeUnitType::muPixels;
        // Settings are in the screen's pixels.
        const double screen = pixels ? 1.0 : 1.0 / 96;
        engine.Page().SetPaperSize(TdePaperSize::Custom);
        engine.Page().SetWidth(1200 * 96 / 72 * screen);
        engine.Page().SetHeight(y * 96 / 72 * screen);
        for (auto set : {&TdePageSettings::SetLeftMargin, &TdePageSettings::SetRightMargin,
                         &TdePageSettings::SetTopMargin, &TdePageSettings::SetBottomMargin,
                         &TdePageSettings::SetHeaderHeight, &TdePageSettings::SetFooterHeight})
            (engine.Page().*set)(0);
        engine.Frame().IsLeft = engine.Frame().IsTop = engine.Frame().IsRight = engine.Frame().IsBottom = false;
        // As the program records its drawings: pixels of the input resolution.
        const auto toPixels = [dpi](double points) { return static_cast<int>(std::lround(points * dpi / 72)); };
        TMetafile recording;
        recording.Width = toPixels(1200);
        recording.Height = toPixels(y);
        {
            TMetafileCanvas canvas(recording);
            canvas.Font.Name = "Liberation Sans";
            canvas.Font.PixelsPerInch = dpi;
            canvas.Brush.Style = TBrushStyle::bsClear;
            for (const Place &p : places) {
                canvas.Font.Size = p.size;
                canvas.TextOut(toPixels(p.x), toPixels(p.y), word(p.size));
            }
            canvas.Close();
        }
        const double width = pixels ? recording.Width : recording.Width / double(dpi);
        const double height = pixels ? recording.Height : recording.Height / double(dpi);
        return Write((pixels ? "pixels" : "inches") + std::to_string(dpi),
                     [&] { engine.PlayMetafile(TdeRect{0, 0, width, height}, recording); });
    };
    const auto twinPages = WordsByPage(Tool("pdftotext -bbox '" + write(TdeUnitType::muPixels, 96) + "' -"));
    ASSERT_EQ(twinPages.size(), 1u);
    const auto twin = std::find_if(twinPages[0].begin(), twinPages[0].end(),
                                   [&](const PageWord &w) { return w.text == word(48); });
    ASSERT_NE(twin, twinPages[0].end());
    const Place &twinPlace = *std::find_if(places.begin(), places.end(), [](const Place &p) { return p.size == 48; });
    const double heightPerPoint = (twin->yMax - twin->yMin) / 48, topPerPoint = (twin->yMin - twinPlace.y) / 48;
    ASSERT_GT(heightPerPoint, 0.9);
    for (const TdeUnitType unit : {TdeUnitType::muPixels, TdeUnitType::muInches})
        for (const int dpi : {60, 72, 96, 144, 192, 300}) {
            SCOPED_TRACE((unit == TdeUnitType::muPixels ? "pixels at " : "inches at ") + std::to_string(dpi) +
                         " dpi");
            const auto pages = WordsByPage(Tool("pdftotext -bbox '" + write(unit, dpi) + "' -"));
            ASSERT_EQ(pages.size(), 1u);
            // A size is recorded in whole pixels and read in whole points of
            // the recording: off by up to one of those either way.
            const double sizeSlack = 1.5 * 96.0 / dpi;
            for (const Place &p : places) {
                const auto found = std::find_if(pages[0].begin(), pages[0].end(),
                                                [&](const PageWord &w) { return w.text == word(p.size); });
                ASSERT_NE(found, pages[0].end()) << word(p.size);
                EXPECT_NEAR(found->yMax - found->yMin, heightPerPoint * p.size, heightPerPoint * sizeSlack + 0.1)
                    << word(p.size);
                EXPECT_NEAR(found->xMin, p.x, 0.5) << word(p.size);
                EXPECT_NEAR(found->yMin, p.y + topPerPoint * p.size, std::abs(topPerPoint) * sizeSlack + 0.5)
                    << word(p.size);
            }
        }
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// The words of a page gathered into lines by their tops, top to bottom.
std::vector<std::vector<PageWord>> LinesOf(std::vector<PageWord> words)
{
    std::sort(words.begin(), words.end(), [](const PageWord &a, const PageWord &b) {
        return std::abs(a.yMin - b.yMin) > 1 ? a.yMin < b.yMin : a.xMin < b.xMin;
    });
    std::vector<std::vector<PageWord>> lines;
    for (const PageWord &w : words)
        if (!lines.empty() && std::abs(lines.back().front().yMin - w.yMin) <= 1)
            lines.back().push_back(w);
        else
            lines.push_back({w});
    return lines;
}

// A paragraph's lines end where its alignment says, as the reader finds
// them: at the band's edges less the indents, in the middle between them,
// or, justified, at both but the last, in several faces and sizes, with and
// without indents, at every input resolution and in every unit.
TEST_F(PdfText, AParagraphsLinesEndWhereItsAlignmentSays)
{
    if (!HasTools())
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    WideString text;
    for (int i = 0; i < 48; ++i)
        text += Utf8ToUtf16(std::string(i % 3 ? "word" : "longerword") + std::to_string(i) + " ");
    struct Face {
        const char *name;
        int size;
    };
    // The report's face may not be installed: the line is drawn in another.
    const Face faces[] = {{"Liberation Sans", 10}, {"Liberation Serif", 14}, {"Liberation Mono", 8}, {"Verdana", 9}};
    const TdeHAlignment alignments[] = {TdeHAlignment::haLeft, TdeHAlignment::haRight, TdeHAlignment::haCenter,
                                        TdeHAlignment::haJustify};
    struct Indents {
        double left, right, first; // screen pixels
    };
    const Indents indentSets[] = {{0, 0, 0}, {30, 45, 20}};
    const double margin = 24;
    for (const TdeUnitType unit : {TdeUnitType::muPixels, TdeUnitType::muInches})
        for (const int dpi : {72, 96, 300}) {
            const bool pixels = unit == TdeUnitType::muPixels;
            SCOPED_TRACE((pixels ? "pixels at " : "inches at ") + std::to_string(dpi) + " dpi");
            engine.SetMeasurementUnit(unit);
            engine.SetInputXRes(dpi);
            engine.SetInputYRes(dpi);
            // Settings are in the screen's pixels.
            const auto length = [&](double s) { return pixels ? s : s / 96; };
            engine.Page().SetLeftMargin(length(margin));
            engine.Page().SetRightMargin(length(margin));
            engine.Page().SetTopMargin(length(margin));
            engine.Page().SetBottomMargin(length(margin));
            engine.Page().SetHeaderHeight(0);
            engine.Page().SetFooterHeight(0);
            engine.Frame().IsLeft = engine.Frame().IsTop = engine.Frame().IsRight = engine.Frame().IsBottom = false;
            const std::string path = Write((pixels ? "pixels" : "inches") + std::to_string(dpi), [&] {
                bool first = true;
                for (const Face &face : faces)
                    for (const Indents &indents : indentSets)
                        for (const TdeHAlignment alignment : alignments) {
                            if (!first)
                                engine.NewPage();
                            first = false;
                            engine.Font().Name = face.name;
                            engine.Font().Size = face.size;
                            engine.TextFormatting().Alignment = alignment;
                            engine.TextFormatting().SetLeftIndent(length(indents.left));
                            engine.TextFormatting().SetRightIndent(length(indents.right));
                            engine.TextFormatting().SetFirstLineIndent(length(indents.first));
                            engine.BeginPara();
                            engine.TextOut(text);
                            engine.EndPara();
                        }
            });
            const auto pages = WordsByPage(Tool("pdftotext -bbox '" + path + "' -"));
            ASSERT_EQ(pages.size(), std::size(faces) * std::size(indentSets) * std::size(alignments));
            const double pt = 0.75, pageWidth = engine.Page().NativeWidth() * pt;
            std::size_t page = 0;
            for (const Face &face : faces)
                for (const Indents &indents : indentSets)
                    for (const TdeHAlignment alignment : alignments) {
                        SCOPED_TRACE(std::string(face.name) + " " + std::to_string(face.size) + " pt, alignment " +
                                     std::to_string(static_cast<int>(alignment)) + ", indents " +
                                     std::to_string(indents.left) + " page " + std::to_string(page + 1));
                        const auto lines = LinesOf(pages[page++]);
                        ASSERT_GE(lines.size(), 3u);
                        for (std::size_t i = 0; i < lines.size(); ++i) {
                            SCOPED_TRACE("line " + std::to_string(i + 1));
                            const double left = (margin + indents.left + (i == 0 ? indents.first : 0)) * pt;
                            const double right = pageWidth - (margin + indents.right) * pt;
                            const double start = lines[i].front().xMin, end = lines[i].back().xMax;
                            const bool last = i + 1 == lines.size();
                            EXPECT_LE(end, right + 0.5);
                            switch (alignment) {
                            case TdeHAlignment::haRight: EXPECT_NEAR(end, right, 0.5); break;
                            case TdeHAlignment::haCenter:
                                EXPECT_NEAR((start + end) / 2, (left + right) / 2, 0.5);
                                break;
                            case TdeHAlignment::haJustify:
                                EXPECT_NEAR(start, left, 0.5);
                                if (!last)
                                    EXPECT_NEAR(end, right, 0.5);
                                break;
                            default: EXPECT_NEAR(start, left, 0.5); break;
                            }
                        }
                    }
        }
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// Where a reader puts each character: its origin on the baseline, in points
// from the page's top-left corner (mutool's structured text).
struct DrawnChar {
    double x, baseline;
    char32_t c;
};

std::vector<DrawnChar> DrawnChars(const std::string &stext)
{
    std::vector<DrawnChar> chars;
    const std::regex entry("<char [^>]*x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"[^>]* c=\"([^\"]*)\"");
    for (std::sregex_iterator m(stext.begin(), stext.end(), entry), end; m != end; ++m) {
        const std::string text = (*m)[3].str();
        // Written as itself or as a hexadecimal character reference.
        char32_t code = 0;
        if (text.starts_with("&#x")) {
            code = static_cast<char32_t>(std::stoul(text.substr(3), nullptr, 16));
        } else {
            const std::u16string c = Utf8ToUtf16(text);
            if (c.empty())
                continue;
            code = c[0];
            if (c.size() >= 2 && c[0] >= 0xD800 && c[0] < 0xDC00)
                code = 0x10000 + ((char32_t(c[0]) - 0xD800) << 10) + (char32_t(c[1]) - 0xDC00);
        }
        if (code == U' ')
            continue;
        chars.push_back({Number((*m)[1]), Number((*m)[2]), code});
    }
    return chars;
}

// A line mixing Latin with Arabic, Hebrew, Chinese and Devanagari words,
// each script drawn by another face, stands on one baseline, as on the
// screen: written by a text call and recorded in a drawing alike, at
// several input resolutions.
TEST_F(PdfText, EveryWordOfAMixedLineStandsOnItsBaseline)
{
    if (!HasTools() || !HasTool("mutool"))
        GTEST_SKIP() << "poppler-utils, qpdf or mupdf-tools missing";
    const std::string lines[] = {
        "Address \u0645\u0631\u062D\u0628\u0627 street 12",
        "\u0634\u0627\u0631\u0639 \u05E9\u05DC\u05D5\u05DD",
        "Pump \u4E2D\u6587 station \u0928\u092E\u0938\u094D\u0924\u0947 end",
        "Tank \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 \u4E2D\u6587 \u0928\u092E\u0938\u094D\u0924\u0947",
    };
    const double gap = 60; // points between lines
    struct Script {
        const char *name;
        char32_t first, last;
    };
    const Script scripts[] = {{"Latin", U'A', U'z'},       {"Arabic", 0x0600, 0x06FF}, {"Arabic forms", 0xFB50, 0xFEFF},
                              {"Hebrew", 0x0590, 0x05FF},  {"CJK", 0x4E00, 0x9FFF},    {"Devanagari", 0x0900, 0x097F}};
    for (const int dpi : {72, 96, 144}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        engine.SetMeasurementUnit(TdeUnitType::muPixels);
        engine.SetInputXRes(dpi);
        engine.SetInputYRes(dpi);
        const auto toPixels = [dpi](double points) { return std::lround(points * dpi / 72); };
        TMetafile recording;
        recording.Width = static_cast<int>(toPixels(500));
        recording.Height = static_cast<int>(toPixels(gap * std::size(lines)));
        {
            TMetafileCanvas canvas(recording);
            canvas.Font.Name = "Liberation Sans";
            canvas.Font.PixelsPerInch = dpi;
            canvas.Font.Size = 12;
            canvas.Brush.Style = TBrushStyle::bsClear;
            for (std::size_t i = 0; i < std::size(lines); ++i)
                canvas.TextOut(0, static_cast<int>(toPixels(gap * static_cast<double>(i))), lines[i]);
            canvas.Close();
        }
        const std::string path = Write("mixed" + std::to_string(dpi), [&] {
            engine.Font().Name = "Liberation Sans";
            engine.Font().Size = 12;
            for (std::size_t i = 0; i < std::size(lines); ++i)
                engine.TextOut(toPixels(40), toPixels(40 + gap * static_cast<double>(i)), Utf8ToUtf16(lines[i]));
            const double top = 40 + gap * static_cast<double>(std::size(lines));
            engine.PlayMetafile(TdeRect{double(toPixels(40)), double(toPixels(top)),
                                        double(toPixels(40) + recording.Width),
                                        double(toPixels(top) + recording.Height)},
                                recording);
        });
        std::string stext;
        RunCommand("mutool draw -q -F stext -o - '" + path + "' 2>/dev/null", &stext);
        const std::vector<DrawnChar> chars = DrawnChars(stext);
        ASSERT_FALSE(chars.empty());
        double first = chars.front().baseline;
        for (const DrawnChar &c : chars)
            first = std::min(first, c.baseline);
        // Lines lie a gap apart: a character belongs to the nearest.
        std::map<long, std::vector<DrawnChar>> byLine;
        for (const DrawnChar &c : chars)
            byLine[std::lround((c.baseline - first) / gap)].push_back(c);
        ASSERT_EQ(byLine.size(), 2 * std::size(lines));
        for (const auto &[index, drawn] : byLine) {
            SCOPED_TRACE((index < long(std::size(lines)) ? "text call, line " : "recording, line ") +
                         std::to_string(index % long(std::size(lines)) + 1));
            std::set<std::string> found;
            double low = drawn.front().baseline, high = low;
            for (const DrawnChar &c : drawn) {
                low = std::min(low, c.baseline);
                high = std::max(high, c.baseline);
                for (const Script &s : scripts)
                    if (c.c >= s.first && c.c <= s.last)
                        found.insert(s.name);
            }
            EXPECT_LE(high - low, 0.5) << ::testing::PrintToString(found);
            EXPECT_GE(found.size(), 2u) << ::testing::PrintToString(found);
        }
    }
}

} // namespace
} // namespace tessaran
