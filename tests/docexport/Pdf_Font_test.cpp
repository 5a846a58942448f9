/*
 * Tests PDF font output and the text content stream. The TdePDFFont checks build fonts from named
 * faces and glyph lists and compare the names, font dictionaries, widths arrays, font descriptors
 * and ToUnicode CMap they produce; one checks the code-page width table. The PdfContent tests
 * write a whole document through an engine whose AddItem is exposed, uncompressed, into a memory
 * stream, then search the bytes for text operators, stroked lines, fills, link annotations and
 * embedded font programs.
 */
#include <gtest/gtest.h>

#include "docexport/Pdf_Engine.h"
#include "platform/Codepage1252.h"

#include <charconv>
#include <regex>

namespace tessaran {
namespace {

// A 12-point face with optional bold and italic, used as the font description every TdePDFFont
// below starts from.
TFont Face(const std::string &name, bool bold = false, bool italic = false)
{
    TFont font;
    font.Name = name;
    font.Size = 12;
    if (bold)
        font.Style.Include(TFontStyle::fsBold);
    if (italic)
        font.Style.Include(TFontStyle::fsItalic);
    return font;
}

// Every glyph gets the same advance, which is why each width the tests expect is 556.
TdeGlyphInfoList Glyphs(std::initializer_list<std::uint16_t> ids)
{
    TdeGlyphInfoList list;
    for (std::uint16_t id : ids) {
        TdeGlyphInfo glyph;
        glyph.ID = id;
        glyph.AdvWidth = 741; // 556 thousandths
        list.push_back(glyph);
    }
    return list;
}

TEST(PdfFont, NamesAndDictionaries)
{
    // A bold italic face gets ",BoldItalic" appended to its name with the space removed.
    EXPECT_EQ(TdePDFFont(Face("Courier New", true, true), 7, false, false, true).BaseFont(), "CourierNew,BoldItalic");
    EXPECT_EQ(TdePDFFont(Face("Arial"), 7, false, false, true).BaseFont(), "Arial");
    // Each PDF delimiter is escaped as '#' plus its two-digit hex code, for example '/' becoming
    // #2F.
    EXPECT_EQ(TdeCustomPDFEngine::EscapeNameChars("a/b(c)<d>[e]{f}%"), "a#2Fb#28c#29#3Cd#3E#5Be#5D#7Bf#7D#25");

    // The last argument becomes the subset prefix that every name below carries as "ABCDEF+Arial".
    TdePDFFont font(Face("Arial"), 7, true, true, true, "ABCDEF");
    font.AddUsedGlyphs(u"AB", Glyphs({36, 37}), {0, 1});
    font.AddUsedGlyphs(u"A", Glyphs({36}), {0});
    // Glyph 36 was added twice but is listed once, and entries are in glyph id order.
    EXPECT_EQ(font.GetWidthsArray(), "36[556]37[556]");
    EXPECT_EQ(font.GetType0FontDictionary(3, "12 0 R", "13 0 R"),
              "/Type/Font/Subtype/Type0/Name/F3/BaseFont/ABCDEF+Arial/Encoding/Identity-H/ToUnicode 12 0 R"
              "/DescendantFonts [13 0 R]\r\n");
    font.SetIsIdentityH(false);
    EXPECT_NE(font.GetType0FontDictionary(3, "1", "2").find("/Encoding/Identity-V"), std::string::npos);
    const std::string cid = font.GetCIDFontDictionary("9 0 R", "(Adobe)", "(Identity)");
    // rfind with position 0 checks that the dictionary begins with this text.
    EXPECT_EQ(cid.rfind("/Type/Font/Subtype/CIDFontType2/BaseFont/ABCDEF+Arial/FontDescriptor 9 0 R", 0), 0u);
    EXPECT_NE(cid.find("/W [36[556]37[556]]"), std::string::npos);
    EXPECT_NE(font.GetFontDescriptor("").find("/FontName/ABCDEF+Arial/Flags 32"), std::string::npos);
    EXPECT_EQ(font.GetFontDescriptor("").find("/FontFile2"), std::string::npos);
    // /FontFile2 is written only when a font program reference is given; an empty string leaves it
    // out.
    EXPECT_NE(font.GetFontDescriptor("5 0 R").find("/FontFile2 5 0 R"), std::string::npos);

    // A fixed-pitch face: no widths array, its first width as default.
    TdePDFFont mono(Face("Courier New"), 8, true, false, true);
    mono.AddUsedGlyphs(u"x", Glyphs({90}), {0});
    const std::string fixed = mono.GetCIDFontDictionary("1 0 R", "a", "b");
    EXPECT_EQ(fixed.find("/W "), std::string::npos);
    EXPECT_NE(fixed.find("/DW 556/"), std::string::npos) << fixed;
}

TEST(PdfFont, ToUnicodeFollowsTheClustersInBlocksOfAHundred)
{
    TdePDFFont font(Face("DejaVu Sans"), 7, true, true, true);
    // One glyph made of two characters, as a ligature.
    font.AddUsedGlyphs(u"fi", Glyphs({500}), {0, 0});
    TdeGlyphInfoList many;
    TdeWordArray clusters;
    WideString text;
    // Glyphs 1000 to 1148 each get one character; with the ligature that makes 150 entries, which
    // the CMap splits into a block of 100 and a block of 50.
    for (std::uint16_t g = 0; g < 149; ++g) {
        many.push_back(Glyphs({static_cast<std::uint16_t>(1000 + g)})[0]);
        clusters.push_back(g);
        text += static_cast<char16_t>(u'a' + g % 26);
    }
    font.AddUsedGlyphs(text, many, clusters);
    TdeExtMemStream stream;
    font.GetCMap(stream);
    const std::string cmap(stream.Bytes().begin(), stream.Bytes().end());
    EXPECT_NE(cmap.find("<01F4><01F4><00660069>"), std::string::npos);
    EXPECT_NE(cmap.find("100 beginbfrange"), std::string::npos);
    EXPECT_NE(cmap.find("50 beginbfrange"), std::string::npos);
    // 047C is 1148, the last glyph added, so the used range runs from the ligature's glyph to it.
    EXPECT_NE(cmap.find("<01F4><047C>"), std::string::npos); // used glyph range
    EXPECT_EQ(cmap.substr(cmap.size() - 7), "end end");
}

TEST(PdfFont, WidthsOfTheCodePageCharacters)
{
    TdePDFFont font(Face("Arial"), 7, false, false, true);
    // FfiWidths starts at character 32, so code c is read at c - 32 ('A' is index 33).
    const auto &widths = font.FontInfo().FfiWidths;
    EXPECT_EQ(widths['A' - 32], 667);
    // 0x80 is the euro sign in code page 1252, not a control character.
    EXPECT_EQ(widths[0x80 - 32], 556);
    EXPECT_EQ(widths[0x93 - 32], 333);
}

// The engine with its item list open to the test.
class OpenEngine : public TdeCustomPDFEngine {
public:
    using TdeCustomPDFEngine::AddItem;
};

class PdfContent : public ::testing::Test {
protected:
    // Settings are applied on each call before BeginDoc; the font size is set after it, so every
    // test draws in 12-point text.
    std::string Write(const std::function<void()> &draw)
    {
        engine.Preferences().SetShowSetupDialog(false);
        engine.Preferences().SetOutputToUserStream(true);
        engine.Compression().Enabled = false;
        engine.SetUserStream(&out);
        engine.SetMeasurementUnit(TdeUnitType::muPixels);
        engine.BeginDoc();
        engine.Font().Size = 12;
        draw();
        engine.EndDoc();
        return std::string(out.Bytes().begin(), out.Bytes().end());
    }
    OpenEngine engine;
    TMemoryStream out;
};

TEST_F(PdfContent, TextBlocksOfCharacterAndGlyphRuns)
{
    const std::string pdf = Write([&] {
        engine.Brush().Style = TBrushStyle::bsClear;
        engine.TextOut(10, 10, u"Plain (x)");
        engine.TextEffects().TextRise = TdeTextRise::trSuperscript;
        engine.TextOut(10, 40, u"up");
        engine.TextEffects().TextRise = TdeTextRise::trNormal;
        engine.SetTextRotation(90);
        engine.TextOut(10, 70, u"turned www.example.com");
        engine.SetTextRotation(0);
        engine.TextOut(10, 100, u"\u03B1\u03B2");
    });
    // Text opens with its own q BT block, fill mode 0, black fill colour and font F0 at 12 points.
    EXPECT_NE(pdf.find(" q BT\r\n0 Tr\r\n0.0000 0.0000 0.0000 rg\r\n/F0 12 Tf\r\n"), std::string::npos);
    EXPECT_NE(pdf.find(" Td (Plain \\(x\\)) Tj\r\nET Q "), std::string::npos);
    // Superscript on 12-point text raises it by 6.
    EXPECT_NE(pdf.find("0 Tr 6.0000 Ts"), std::string::npos);
    // A 90-degree rotation gives the text matrix 0 1 -1 0.
    EXPECT_NE(pdf.find("0.0000 1.0000 -1.0000 0.0000 "), std::string::npos);
    // The rotated text holds a web address, yet no link annotation is written.
    EXPECT_EQ(pdf.find("/Annot"), std::string::npos);
    const auto glyphs = pdf.find("> Tj");
    ASSERT_NE(glyphs, std::string::npos);
    // The Greek pair is shown as a hex string; '<' nine characters before "> Tj" means two 4-digit
    // glyph codes.
    EXPECT_EQ(pdf[glyphs - 9], '<');
}

TEST_F(PdfContent, MetafileAdvancesAndUnwritableText)
{
    std::vector<std::string> errors;
    // Errors reach the handler instead of stopping the document, so the test can count them and
    // still read the output.
    engine.OnErrorMessage = [&](TdeBaseComponent *, const std::exception &e) { errors.push_back(e.what()); };
    const std::string pdf = Write([&] {
        auto item = std::make_unique<TdeTextItem>();
        item->X = 20;
        item->Y = 20;
        item->Lines.Add(u"abc");
        item->Font = engine.Font();
        item->Brush.Style = TBrushStyle::bsClear;
        item->IsFromMetafile = true;
        // A metafile item carries a per-character spacing array, which is expected to be written
        // as a TJ array with adjustments.
        item->CharSpaceArray = {9, 9, 9};
        engine.AddItem(std::move(item));
        engine.TextOut(20, 60, u"ok");
        engine.TextOut(20, 90, u"\U00010FFF");
    });
    // One adjustment between every two characters.
    EXPECT_NE(pdf.find("[(a)"), std::string::npos);
    const auto shown = pdf.find("[(a)");
    const std::string array = pdf.substr(shown, pdf.find("] TJ", shown) - shown);
    EXPECT_NE(array.find(")-"), std::string::npos) << array;
    // Three strings in the TJ array, one per character of "abc", with a negative adjustment
    // between them.
    EXPECT_EQ(std::count(array.begin(), array.end(), '('), 3) << array;
    // A character no installed face has is reported, the rest still written.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("No installed TrueType font"), std::string::npos);
    EXPECT_NE(pdf.find("(ok) Tj"), std::string::npos);
}

// Underline and strike-out are stroked lines under and through the text, in
// its colour; a solid brush fills the text's box behind it, a clear one not.
TEST_F(PdfContent, UnderlineStrikeOutAndBackground)
{
    const std::string pdf = Write([&] {
        engine.Brush().Style = TBrushStyle::bsClear;
        engine.TextOut(10, 10, u"plain");
        engine.Font().Style.Include(TFontStyle::fsUnderline);
        engine.TextOut(10, 40, u"under");
        engine.Font().Style.Include(TFontStyle::fsStrikeOut);
        engine.Font().Color = 0x0000FF; // red
        engine.Brush() = TdeBrush{0x00FFFF, TBrushStyle::bsSolid};
        engine.TextOut(10, 70, u"both");
    });
    // Stroked lines: colour, width, start and end.
    const std::regex stroke(R"(([0-9.]+) ([0-9.]+) ([0-9.]+) RG ([0-9.]+) w ([-0-9.]+) ([-0-9.]+) m ([-0-9.]+) ([-0-9.]+) l S)");
    std::vector<std::smatch> lines;
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), stroke); it != std::sregex_iterator(); ++it)
        lines.push_back(*it);
    // One underline for "under", then the underline and strike-out of "both".
    ASSERT_EQ(lines.size(), 3u) << "one under \"under\", two on \"both\"";
    // PDF numbers use "." whatever the locale: read them as such.
    const auto number = [](const std::ssub_match &m) {
        const std::string text = m.str();
        double value = 0;
        // from_chars ignores the locale, so "0.7500" is read the same everywhere.
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    };
    for (const auto &line : lines) {
        EXPECT_GT(number(line[4]), 0.0) << line.str();
        EXPECT_EQ(number(line[6]), number(line[8])) << "level: " << line.str();
        EXPECT_GT(number(line[7]), number(line[5])) << "left to right: " << line.str();
    }
    // The first line, under "under", is black; the next one, on "both", takes the red font colour.
    EXPECT_EQ(lines[0][1].str() + lines[0][2].str() + lines[0][3].str(), "0.00000.00000.0000");
    EXPECT_EQ(lines[1][1].str() + lines[1][2].str() + lines[1][3].str(), "1.00000.00000.0000");
    // On "both" the strike-out lies above the underline (PDF y grows upwards).
    EXPECT_GT(number(lines[2][6]), number(lines[1][6]));
    // "under" is 30 pixels above "both" on the page.
    EXPECT_GT(number(lines[0][6]), number(lines[1][6]));
    // Only the solid brush filled a box behind its text.
    std::size_t fills = 0;
    // The " l  f" sequence ends the filled background box, which only the solid brush draws.
    for (auto at = pdf.find(" l  f"); at != std::string::npos; at = pdf.find(" l  f", at + 1))
        ++fills;
    EXPECT_EQ(fills, 1u);
}

TEST_F(PdfContent, LinksOncePerItemWhateverItsRuns)
{
    // Greek and Latin characters make separate runs in one item, yet the web address produces one
    // link.
    const std::string pdf = Write([&] { engine.TextOut(20, 20, u"\u03A9 see www.example.com"); });
    std::size_t links = 0;
    for (auto at = pdf.find("/Subtype/Link"); at != std::string::npos; at = pdf.find("/Subtype/Link", at + 1))
        ++links;
    EXPECT_EQ(links, 1u);
    EXPECT_NE(pdf.find("/Annots [ "), std::string::npos);
}

TEST_F(PdfContent, ExcludedFacesAreNeitherSubsetNorEmbedded)
{
    // With subset embedding, the excluded Arial is referenced by its plain name, while DejaVu Sans
    // gets a prefixed subset name and the only embedded font program.
    engine.Preferences().EmbedTrueTypeFonts = TdeTTFontEmbedding::etfSubset;
    engine.FontEmbedExcludeList() = {"Arial"};
    const std::string pdf = Write([&] {
        engine.TextOut(20, 20, u"plain");
        engine.Font().Name = "DejaVu Sans";
        engine.TextOut(20, 60, u"embedded");
    });
    EXPECT_NE(pdf.find("/BaseFont /Arial "), std::string::npos);
    EXPECT_NE(pdf.find("/FontName /Arial "), std::string::npos);
    EXPECT_NE(pdf.find("/BaseFont /QTRSNC+DejaVuSans "), std::string::npos);
    std::size_t programs = 0;
    for (auto at = pdf.find("/FontFile2"); at != std::string::npos; at = pdf.find("/FontFile2", at + 1))
        ++programs;
    EXPECT_EQ(programs, 1u);
}

} // namespace
} // namespace tessaran
