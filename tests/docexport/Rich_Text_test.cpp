/*
 * Tests the rich text reader and how its output is laid out by document engines. The first tests
 * feed RTF to ParseRichText and TRichEdit and check paragraphs, alignment, and each run's font,
 * size, style and colour, and how refused, truncated and plain-text input is handled. Layout tests
 * draw through a RecordingEngine and read its Log back, checking wrapping across pages, character
 * ranges, the background fill, and that calls made through IdeDocumentEngine from a page event
 * reach the engine. PDF tests write a real file and inspect it with pdftotext and qpdf, skipping
 * when those tools are absent.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Pdf_Test_Reader.h"
#include "Recording_Engine.h"
#include "docexport/Pdf_Engine.h"
#include "docexport/Rich_Text.h"
#include "platform/Codepage1252.h"
#include "platform/Stream.h"

namespace tessaran {
namespace {

namespace fs = std::filesystem;
using namespace pdftest;

// Joins the runs in order and converts them to UTF-8, so a paragraph can be compared whole however
// the reader split it into runs.
std::string Plain(const TRichTextParagraph &paragraph)
{
    std::u16string text;
    for (const auto &run : paragraph.Runs)
        text += run.Text;
    return Utf16ToUtf8(text);
}

TEST(RichTextReader, ReadsFontsStylesColoursParagraphsAndCharacters)
{
    TFont base;
    base.Name = "Arial";
    const std::string rtf =
        R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\froman{\*\panose 02020603050405020304}Times New Roman;}})"
        R"({\colortbl ;\red255\green0\blue0;\red0\green0\blue255;}{\*\generator Some Writer 1.0;}{\info{\title Hidden}})"
        R"(\pard\qc\f0\fs28 Title \b bold\b0  \i it\i0  \ul under\ulnone\par)"
        R"(\pard\f1\fs20\cf1 red \cf2 blue\cf0  caf\'e9 \u8364?uro \{braces\} back\\slash\tab tab\line next\par)"
        R"(\pard\qr right}trailing junk)";
    const auto paragraphs = ParseRichText(rtf, base);
    ASSERT_EQ(paragraphs.size(), 3u);
    // The \*, generator and info groups add nothing to the paragraph text.
    EXPECT_EQ(Plain(paragraphs[0]), "Title bold it under");
    EXPECT_EQ(paragraphs[0].Alignment, TRichTextAlignment::Center);
    EXPECT_EQ(Plain(paragraphs[1]), "red blue caf\u00E9 \u20ACuro {braces} back\\slash\ttab\nnext");
    // \pard resets alignment, so \qc from the first paragraph does not carry over.
    EXPECT_EQ(paragraphs[1].Alignment, TRichTextAlignment::Left);
    // The last paragraph has no \par but is still kept, and "trailing junk" after the closing
    // brace is dropped.
    EXPECT_EQ(Plain(paragraphs[2]), "right");
    EXPECT_EQ(paragraphs[2].Alignment, TRichTextAlignment::Right);

    struct Expected {
        int paragraph;
        const char *text;
        const char *font;
        int size;
        TFontStyles style;
        TColor color;
    };
    // \fs counts half-points, so fs28 gives 14 and fs20 gives 10. Colours put red in the low byte:
    // \red255 gives 0x0000FF and \blue255 gives 0xFF0000.
    const Expected runs[] = {
        {0, "Title ", "Arial", 14, {}, clBlack},
        {0, "bold", "Arial", 14, {TFontStyle::fsBold}, clBlack},
        {0, "it", "Arial", 14, {TFontStyle::fsItalic}, clBlack},
        {0, "under", "Arial", 14, {TFontStyle::fsUnderline}, clBlack},
        {1, "red ", "Times New Roman", 10, {}, 0x0000FF},
        {1, "blue", "Times New Roman", 10, {}, 0xFF0000},
    };
    // Runs are matched by exact text, so the reader must split at exactly these style changes.
    for (const auto &expected : runs) {
        bool found = false;
        for (const auto &run : paragraphs[static_cast<std::size_t>(expected.paragraph)].Runs)
            if (Utf16ToUtf8(run.Text) == expected.text) {
                found = true;
                EXPECT_EQ(run.Font.Name, expected.font) << expected.text;
                EXPECT_EQ(run.Font.Size, expected.size) << expected.text;
                EXPECT_TRUE(run.Font.Style == expected.style) << expected.text;
                EXPECT_EQ(run.Font.Color, expected.color) << expected.text;
            }
        EXPECT_TRUE(found) << expected.text;
    }
}

TEST(RichTextReader, RefusesWhatIsNotADocumentAndReadsPlainTextAsLines)
{
    TFont base;
    EXPECT_THROW(ParseRichText("plain words", base), ERichTextError);
    // An opening followed by 100000 nested groups is refused with ERichTextError.
    EXPECT_THROW(ParseRichText("{\\rtf1" + std::string(100000, '{'), base), ERichTextError);
    // Cut short anywhere, a document still reads without raising.
    const std::string whole = R"({\rtf1{\fonttbl{\f0 Arial;}}\f0\fs24 a\'e9\u8364?b\par c})";
    for (std::size_t n = 5; n <= whole.size(); ++n)
        EXPECT_NO_THROW(ParseRichText(whole.substr(0, n), base)) << n;

    TRichEdit edit;
    // Text without an RTF header loads as plain lines: "\r\n" and "\n" both end a line, and the
    // byte \xE9 reads as é.
    edit.LoadFromString("first line\r\nsecond caf\xE9\nthird");
    ASSERT_EQ(edit.Paragraphs().size(), 3u);
    EXPECT_EQ(Plain(edit.Paragraphs()[1]), "second caf\u00E9");
    // Each paragraph counts one extra character for its break, the last one included: 10+1 + 11+1
    // + 5+1 = 29.
    EXPECT_EQ(edit.TextLength(), std::string("first line").size() + 1 + 11 + 1 + 5 + 1);
    EXPECT_THROW(edit.LoadFromFile("/nonexistent/folder/file.rtf"), ERichTextError);
}

// Rich text laid out through the engine, read back from the render order.
struct RichTextLayout : ::testing::Test {
    RecordingEngine<> engine;
    void SetUp() override
    {
        // Pages are processed as each one ends, so their "end page" lines appear in the log. Pixel
        // units make the DrawRichText coordinates pixels.
        engine.Preferences().SetProcessAfterEachPage(true);
        engine.SetMeasurementUnit(TdeUnitType::muPixels);
        engine.BeginDoc();
    }
    // The texts of the rendered text items, "|" between pages.
    std::string Texts()
    {
        // Ends the document, so each test calls this once, after all its drawing.
        engine.EndDoc();
        std::string all;
        for (const auto &line : engine.Log) {
            if (line.rfind("end page", 0) == 0)
                all += "|";
            // Keeps the text between "text " and the last '@'. The part after '@' is the x
            // position that the wrapping test reads.
            if (line.rfind("text ", 0) == 0)
                all += line.substr(5, line.rfind('@') - 5) + " ";
        }
        return all;
    }
};

TEST_F(RichTextLayout, WrapsIntoTheRectangleAndGoesOnOnNewPages)
{
    std::string words;
    for (int i = 1; i <= 120; ++i)
        words += "word" + std::to_string(i) + " ";
    TRichEdit edit;
    // At fs24, 120 words cannot fit in the 200 by 100 rectangle used below, so the text has to go
    // on to later pages.
    edit.LoadFromString("{\\rtf1\\fs24 " + words + "\\par}");
    // The arguments are the rectangle, the character range (0 to -1 for the whole text) and the
    // background colour.
    engine.DrawRichText(edit, 20, 20, 220, 120, 0, -1, clWhite);
    EXPECT_GT(engine.CurrentPage(), 1);
    const std::string texts = Texts();
    // Every word once, in order, across the pages.
    std::size_t at = 0;
    for (int i = 1; i <= 120; ++i) {
        const std::string word = "word" + std::to_string(i) + " ";
        // Searching from the end of the last match and then finding no later copy shows that each
        // word appears once and in order.
        const std::size_t next = texts.find(word, at);
        ASSERT_NE(next, std::string::npos) << word << " in " << texts;
        at = next + word.size();
        EXPECT_EQ(texts.find(word, at), std::string::npos) << word;
    }
    // No text item outside the rectangle on any page.
    for (const auto &line : engine.Log)
        if (line.rfind("text ", 0) == 0) {
            const double x = std::stod(line.substr(line.rfind('@') + 1));
            // 0.01 allows for rounding in the printed position.
            EXPECT_GE(x, 20 + engine.BandRect().Left - 0.01) << line;
        }
}

TEST_F(RichTextLayout, CharacterRangeAndBackground)
{
    TRichEdit edit;
    edit.LoadFromString("{\\rtf1 alpha beta\\par gamma delta\\par}");
    // "beta" starts at 6; "gamma delta" is paragraph two from 11.
    engine.DrawRichText(edit, 10, 10, 400, 300, 6, 16, 0x00FFFF);
    const std::string texts = Texts();
    EXPECT_EQ(texts.find("alpha"), std::string::npos) << texts;
    EXPECT_NE(texts.find("beta"), std::string::npos) << texts;
    EXPECT_NE(texts.find("gamma"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("delta"), std::string::npos) << texts;
    // A non-white background is drawn as a filled rectangle in the log.
    EXPECT_NE(engine.Joined().find("filled rectangle"), std::string::npos);
}

// Logs each rendered text with its rotation and alignment.
class TurningEngine : public RecordingEngine<> {
protected:
    // Logs only the first line of each item, with its rotation and its alignment as an integer.
    void RenderTextItem(TdeTextItem &item) override
    {
        Log.push_back("text " + Utf16ToUtf8(item.Lines[0]) + " r" + std::to_string(item.RotationAngle) + " a" +
                      std::to_string(static_cast<int>(item.Alignment)));
    }
};

TEST(PageEventInterface, RichTextRotationAndAlignmentReachTheEngineFromAPageEvent)
{
    // The process id keeps the names apart when several test runs share the temp folder.
    const fs::path file = fs::temp_directory_path() / ("tessaran_rich_event_" + std::to_string(::getpid()) + ".rtf");
    // The temporary stream is flushed and closed at the end of this statement, before the handler
    // reads the file.
    std::ofstream(file) << "{\\rtf1 three\\par}";
    TurningEngine engine;
    engine.Preferences().SetProcessAfterEachPage(true);
    engine.SetMeasurementUnit(TdeUnitType::muPixels);
    // The handler knows the engine only through its interface.
    IdeDocumentEngine &ide = engine;
    // Runs once the first page has begun, drawing rich text from three sources: a TRichEdit, a
    // stream and a file.
    engine.OnAfterBeginPage = [&ide, &file](TdeBaseComponent *) {
        TRichEdit edit;
        edit.LoadFromString("{\\rtf1 one\\par}");
        ide.DrawRichText(edit, 10, 10, 400, 100, 0, -1, clWhite);
        const std::string two = "{\\rtf1 two\\par}";
        TMemoryStream stream;
        stream.WriteBuffer(two.data(), two.size());
        // Rewinds the stream after writing, so the export reads it from the start.
        stream.Seek(0);
        ide.ExportRichText(stream, 10, 110, 400, 200, 0, -1, clWhite);
        ide.ExportRichText(file.string(), 10, 210, 400, 300, 0, -1, clWhite);
        // According to the expected log below, this setting reaches the item as r90.
        ide.SetTextRotation(450);
        ide.SetTextAlignment(TdeHAlignment::haRight);
        ide.TextOut(10, 400, u"turned");
        ide.SetTextRotation(0);
        ide.SetTextAlignment(TdeHAlignment::haLeft);
        ide.TextOut(10, 500, u"plain");
    };
    engine.BeginDoc();
    engine.EndDoc();
    fs::remove(file);
    std::vector<std::string> texts;
    for (const auto &line : engine.Log)
        if (line.rfind("text ", 0) == 0)
            texts.push_back(line);
    const std::string right = std::to_string(static_cast<int>(TdeHAlignment::haRight));
    // The items must arrive in the order the handler made its calls.
    EXPECT_EQ(texts, (std::vector<std::string>{"text one r0 a0", "text two r0 a0", "text three r0 a0",
                                                "text turned r90 a" + right, "text plain r0 a0"}));
}

TEST(RichTextPdf, WordsComeBackInOrderFromTheFile)
{
    // The test needs external tools, so it is skipped rather than failed when they are missing.
    if (!HasTool("pdftotext") || !HasTool("qpdf"))
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    const fs::path folder = fs::temp_directory_path() / ("tessaran_richtext_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    TdeCustomPDFEngine engine;
    engine.Preferences().SetShowSetupDialog(false);
    engine.Preferences().SetOpenAfterCreate(false);
    engine.SetMeasurementUnit(TdeUnitType::muPixels);
    // The file name has no extension; the output is read back below as rich.pdf.
    engine.SetFileName((folder / "rich").string());
    const std::string rtf = R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Times New Roman;}}{\colortbl;\red200\green0\blue0;})"
                            R"(\f0\fs32\b Pump report\b0\par\f1\fs20 Flow \cf1 12.5\cf0  m\'b3/h at \i 20 \'b0C\i0\par})";
    TMemoryStream stream;
    stream.WriteBuffer(rtf.data(), rtf.size());
    engine.BeginDoc();
    engine.ExportRichText(stream, 40, 40, 500, 700, 0, -1, clWhite);
    engine.EndDoc();
    const std::string path = (folder / "rich.pdf").string();
    std::string report;
    // qpdf --check returns 0 only when the file's structure passes its checks.
    EXPECT_EQ(RunCommand("qpdf --check '" + path + "'", &report), 0) << report;
    std::string text;
    RunCommand("pdftotext '" + path + "' -", &text);
    // \s+ accepts any whitespace pdftotext prints at the paragraph break. ³ and ° check that the
    // cp1252 escapes survive into the PDF text.
    const std::regex order("Pump report\\s+Flow 12\\.5 m\u00B3/h at 20 \u00B0C");
    EXPECT_TRUE(std::regex_search(text, order)) << text;
    fs::remove_all(folder);
}

// Each run starts where the one before it ended: the blank before a word in
// a new style is as wide as a blank between two words of one run, however
// long the run before it.
TEST(RichTextPdf, RunsAfterAStyleChangeStartWhereThePreviousEnded)
{
    if (!HasTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils missing";
    const fs::path folder = fs::temp_directory_path() / ("tessaran_richruns_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    TdeCustomPDFEngine engine;
    engine.Preferences().SetShowSetupDialog(false);
    engine.Preferences().SetOpenAfterCreate(false);
    engine.SetMeasurementUnit(TdeUnitType::muPixels);
    engine.SetFileName((folder / "runs").string());
    const std::string rtf = R"({\rtf1{\fonttbl{\f0 Arial;}}\f0\fs22 )"
                            R"(alpha beta gamma delta epsilon zeta eta theta \b bold1\b0  plain1 \i italic1\i0\par )"
                            R"(iota \b bold2\b0  kappa lambda mu nu xi omicron pi rho sigma tau \ul under2\ulnone\par})";
    TMemoryStream stream;
    stream.WriteBuffer(rtf.data(), rtf.size());
    engine.BeginDoc();
    engine.ExportRichText(stream, 40, 40, 760, 700, 0, -1, clWhite);
    engine.EndDoc();
    std::string html;
    // -bbox prints each word with its box, which the regex below reads.
    ASSERT_EQ(RunCommand("pdftotext -bbox '" + (folder / "runs.pdf").string() + "' -", &html), 0);
    fs::remove_all(folder);
    struct Word {
        double xMin, xMax;
    };
    std::map<std::string, Word> words;
    // Captures xMin, xMax and the word; the map is keyed by word, which works because every word
    // here is distinct.
    const std::regex word(R"rx(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)rx");
    for (std::sregex_iterator m(html.begin(), html.end(), word), end; m != end; ++m)
        words[(*m)[3].str()] = Word{std::stod((*m)[1].str()), std::stod((*m)[2].str())};
    // The space between two words is the later word's xMin minus the earlier word's xMax. A
    // missing word is reported together with the whole output.
    const auto gap = [&](const std::string &before, const std::string &after) {
        EXPECT_TRUE(words.count(before) && words.count(after)) << before << " " << after << "\n" << html;
        return words[after].xMin - words[before].xMax;
    };
    // A blank between two words of one run, as drawn.
    const double blank = gap("alpha", "beta");
    // A bound to make sure the reference gap is a real blank, not an overlap or a line break.
    ASSERT_GT(blank, 1.5);
    ASSERT_LT(blank, 4.5);
    // Some pairs come after long runs, such as theta and tau, where an error in the run's measured
    // width would show up as a wrong gap.
    const std::pair<const char *, const char *> changes[] = {
        {"theta", "bold1"}, {"bold1", "plain1"}, {"plain1", "italic1"},
        {"iota", "bold2"},  {"bold2", "kappa"},  {"tau", "under2"},
    };
    for (const auto &[before, after] : changes)
        EXPECT_NEAR(gap(before, after), blank, 0.75) << before << " | " << after;
}

} // namespace
} // namespace tessaran
