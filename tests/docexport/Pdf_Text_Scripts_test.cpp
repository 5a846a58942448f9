// Every script the installed fonts cover, in every style, through every way
// a text reaches a page (TextOut, a text box, HTMLTextOut's tags, a played
// metafile), read back by independent readers as the characters given.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "Pdf_Test_Reader.h"
#include "docexport/Pdf_Engine.h"
#include "platform/Codepage1252.h"
#include "platform/Font_Services.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"

namespace tessaran {
namespace {

namespace fs = std::filesystem;
using namespace pdftest;

struct Script {
    const char *Name;
    const char *Text; // UTF-8, in reading order
    bool RightToLeft = false;
};

// Each script in a face the request does not have it in: the document's
// font is Arial, whose free face has Latin, Greek, Cyrillic and Hebrew in
// every style, Arabic in none and Han in none.
const Script Scripts[] = {
    {"Latin", "Pumpe Nord \u00c4\u00df 25"},
    {"Greek", "\u0391\u03bd\u03c4\u03bb\u03af\u03b1 \u03bd\u03b5\u03c1\u03bf\u03cd"},
    {"Cyrillic", "\u041d\u0430\u0441\u043e\u0441 \u0432\u043e\u0434\u044b"},
    {"Hebrew", "\u05de\u05e9\u05d0\u05d1\u05d4 \u05de\u05d9\u05dd", true},
    {"Arabic", "\u0645\u0636\u062e\u0629 \u0627\u0644\u0645\u064a\u0627\u0647", true},
    {"CJK", "\u6cf5\u7ad9\u6c34\u7bb1"},
};

struct Style {
    const char *Name;
    TFontStyles Styles;
    const char *Open, *Close; // HTMLTextOut's tags for the style
};

const Style Styles[] = {
    {"regular", {}, "", ""},
    {"bold", {TFontStyle::fsBold}, "<B>", "</B>"},
    {"italic", {TFontStyle::fsItalic}, "<I>", "</I>"},
    {"bold italic", {TFontStyle::fsBold, TFontStyle::fsItalic}, "<B><I>", "</I></B>"},
};

const char *const Paths[] = {"TextOut", "TextBox", "HTMLTextOut", "metafile"};

// Text as readers give it back, compared logically: compatibility forms
// folded (Arabic presentation forms to letters) and white space dropped, so
// that a reader's spacing and line breaks do not count.
std::vector<std::string> NormalisedPages(const std::string &text)
{
    std::string folded = text;
    if (RunCommand("/usr/bin/python3 -c 'import unicodedata' 2>/dev/null") == 0) {
        const fs::path in = fs::temp_directory_path() / ("tessaran_scripts_" + std::to_string(::getpid()) + ".txt");
        {
            std::ofstream file(in, std::ios::binary);
            file << text;
        }
        RunCommand("/usr/bin/python3 -c \"import sys,unicodedata; "
                   "sys.stdout.write(unicodedata.normalize('NFKC', open(sys.argv[1], encoding='utf-8').read()))\" '" +
                       in.string() + "'",
                   &folded);
        fs::remove(in);
    }
    std::vector<std::string> pages;
    std::string page;
    for (char c : folded) {
        if (c == '\f') {
            pages.push_back(page);
            page.clear();
        } else if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            page += c;
        }
    }
    // Direction marks a reader adds around right-to-left words.
    for (std::string &text : pages)
        for (const char *mark : {"\u200e", "\u200f", "\u202a", "\u202b", "\u202c", "\u202d", "\u202e",
                                 "\u2066", "\u2067", "\u2068", "\u2069"})
            for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
                text.erase(at, std::string(mark).size());
    if (!page.empty())
        pages.push_back(page);
    return pages;
}

std::string WithoutSpaces(std::string text)
{
    std::erase(text, ' ');
    return text;
}

// A right-to-left line as a reader that keeps the page's order gives it:
// its characters from left to right.
std::string InVisualOrder(const std::string &text)
{
    std::u16string wide = Utf8ToUtf16(text);
    std::reverse(wide.begin(), wide.end());
    return Utf16ToUtf8(wide);
}

class PdfTextScripts : public ::testing::Test {
protected:
    PdfTextScripts()
    {
        engine.Preferences().SetShowSetupDialog(false);
        engine.Preferences().SetOpenAfterCreate(false);
        engine.Preferences().EmbedTrueTypeFonts = TdeTTFontEmbedding::etfSubset;
        engine.SetMeasurementUnit(TdeUnitType::muPixels);
        engine.OnErrorMessage = [this](TdeBaseComponent *, const std::exception &e) { errors.push_back(e.what()); };
        folder = fs::temp_directory_path() /
                 ("tessaran_pdfscripts_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    ~PdfTextScripts() override
    {
        if (!std::getenv("TESSARAN_KEEP_TEST_FILES"))
            fs::remove_all(folder);
    }

    // One page per way and style, one line per script.
    std::string WriteTable()
    {
        engine.SetFileName((folder / "scripts").string());
        engine.BeginDoc();
        bool first = true;
        for (const char *path : Paths)
            for (const Style &style : Styles) {
                if (!first)
                    engine.NewPage();
                first = false;
                WritePage(path, style);
            }
        engine.EndDoc();
        return (folder / "scripts.pdf").string();
    }

    void WritePage(const std::string &path, const Style &style)
    {
        engine.Font().Name = "Arial";
        engine.Font().Size = 14;
        engine.Font().Style = path == "HTMLTextOut" ? TFontStyles{} : style.Styles;
        if (path == "metafile") {
            TMetafile drawing;
            drawing.Width = 700;
            drawing.Height = 60 * static_cast<int>(std::size(Scripts));
            {
                TMetafileCanvas canvas(drawing);
                canvas.Brush.Style = TBrushStyle::bsClear;
                canvas.Font.Name = "Arial";
                canvas.Font.Size = 14;
                canvas.Font.Style = style.Styles;
                int y = 10;
                for (const Script &script : Scripts) {
                    canvas.TextOut(10, y, script.Text);
                    y += 60;
                }
                canvas.Close();
            }
            engine.PlayMetafile(TdeRect{40, 40, 740, 40 + static_cast<double>(drawing.Height)}, drawing);
            return;
        }
        double y = 40;
        for (const Script &script : Scripts) {
            const WideString text = Utf8ToUtf16(script.Text);
            if (path == "TextOut")
                engine.TextOut(40, y, text);
            else if (path == "TextBox")
                engine.TextBox(TdeRect{40, y, 700, y + 40}, text, TdeHAlignment::haLeft, TdeVAlignment::vaTop);
            else
                engine.HTMLTextOut(40, y, Utf8ToUtf16(style.Open) + text + Utf8ToUtf16(style.Close));
            y += 60;
        }
    }

    TdeCustomPDFEngine engine;
    std::vector<std::string> errors;
    fs::path folder;
};

TEST_F(PdfTextScripts, EveryScriptInEveryStyleReadsBackAsGivenThroughEveryPath)
{
    if (!HasTool("pdftotext") || !HasTool("qpdf"))
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    const std::string path = WriteTable();
    std::string check;
    EXPECT_EQ(RunCommand("qpdf --check '" + path + "'", &check), 0) << check;
    // Every text can be written: no message says a font lacks its letters.
    for (const std::string &error : errors)
        ADD_FAILURE() << error;

    // pdftotext gives right-to-left words in reading order, mutool in the
    // page's order.
    struct Reader {
        const char *Name;
        std::string Command;
        bool VisualOrder;
    };
    std::vector<Reader> readers{{"pdftotext", "pdftotext '" + path + "' -", false}};
    if (HasTool("mutool"))
        readers.push_back({"mutool", "mutool draw -q -F txt -o - '" + path + "' 2>/dev/null", true});
    for (const Reader &reader : readers) {
        std::string text;
        ASSERT_EQ(RunCommand(reader.Command, &text), 0) << reader.Name;
        const std::vector<std::string> pages = NormalisedPages(text);
        ASSERT_GE(pages.size(), std::size(Paths) * std::size(Styles)) << reader.Name;
        std::size_t page = 0;
        for (const char *way : Paths)
            for (const Style &style : Styles) {
                const std::string &got = pages[page++];
                SCOPED_TRACE(std::string(reader.Name) + ": " + way + ", " + style.Name + "\n" + got);
                // No letter stood in for by a question mark.
                EXPECT_EQ(got.find('?'), std::string::npos);
                for (const Script &script : Scripts) {
                    const std::string expected = WithoutSpaces(
                        reader.VisualOrder && script.RightToLeft ? InVisualOrder(script.Text) : script.Text);
                    EXPECT_NE(got.find(expected), std::string::npos) << script.Name;
                }
            }
    }
}

// The letters are drawn, not only listed in the text layer: a script that no
// slanted face has is drawn upright from the face that has it, so its italic
// line paints as its regular line does, and its bold italic line as its bold
// one; a font that lacked the glyphs would paint blanks or other glyphs.
TEST_F(PdfTextScripts, LettersNoSlantedFaceHasAreDrawnFromAnUprightFace)
{
    if (!HasTool("pdftoppm"))
        GTEST_SKIP() << "poppler-utils missing";
    const WideString arabic = Utf8ToUtf16(Scripts[4].Text);
    engine.SetFileName((folder / "drawn").string());
    engine.BeginDoc();
    engine.Font().Name = "Arial";
    engine.Font().Size = 20;
    double y = 40;
    for (const Style &style : Styles) {
        engine.Font().Style = style.Styles;
        engine.TextOut(40, y, arabic);
        y += 80;
    }
    engine.EndDoc();
    for (const std::string &error : errors)
        ADD_FAILURE() << error;
    const std::string prefix = (folder / "drawn").string();
    ASSERT_EQ(RunCommand("pdftoppm -r 96 -singlefile '" + prefix + ".pdf' '" + prefix + "'"), 0);
    const Image page = ReadPPM(prefix + ".ppm");
    ASSERT_GT(page.Width, 0);
    const auto dark = [&](int x, int row) {
        const unsigned char *p = page.At(x, row);
        return p[0] + p[1] + p[2] < 3 * 128;
    };
    int top = -1;
    for (int row = 0; row < page.Height && top < 0; ++row)
        for (int x = 0; x < page.Width && top < 0; ++x)
            if (dark(x, row))
                top = row;
    ASSERT_GE(top, 20);
    // The ink of each line's band of the page (the lines stand 80 pixels
    // apart), and how much of it there is.
    const auto band = [&](int line) {
        std::vector<bool> ink;
        int count = 0;
        for (int row = top - 20 + 80 * line; row < top - 20 + 80 * (line + 1) && row < page.Height; ++row)
            for (int x = 0; x < page.Width; ++x) {
                ink.push_back(dark(x, row));
                count += ink.back();
            }
        return std::make_pair(ink, count);
    };
    const auto regular = band(0), bold = band(1), italic = band(2), boldItalic = band(3);
    EXPECT_GT(regular.second, 100);
    EXPECT_GT(bold.second, regular.second);
    EXPECT_TRUE(italic.first == regular.first);
    EXPECT_TRUE(boldItalic.first == bold.first);
}

} // namespace
} // namespace tessaran
