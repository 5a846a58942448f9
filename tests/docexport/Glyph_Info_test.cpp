#include <gtest/gtest.h>

#include "docexport/Glyph_Info.h"
#include "platform/Font_Engine.h"
#include "platform/Font_Services.h"

namespace tessaran {
namespace {

struct Run {
    WideString text;
    int index;
    int count;
    std::size_t glyphs;
    TdeRunInfo info;
};

std::vector<Run> Analyse(const WideString &text, TBiDiMode mode, const std::string &face, TdeMapFont &map)
{
    TFont font;
    font.Name = face;
    font.Size = 1000;
    std::vector<Run> runs;
    TdeStringAnalyzer().StringAnalyze(
        text, mode, font,
        [&](const WideString &t, int i, int n, TdeGlyphInfoList *g, const TdeRunInfo &info, const TdeWordArray &clusters) {
            EXPECT_EQ(clusters.size(), t.size());
            runs.push_back(Run{t, i, n, g ? g->size() : 0, info});
        },
        map);
    return runs;
}

TEST(StringAnalyzer, PlainShapedAndVisualRuns)
{
    TdeMapFont map;
    // Latin in a Latin face: one run passed on as characters.
    auto runs = Analyse(u"Plain text", TBiDiMode::bdLeftToRight, "Arial", map);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].info.ScriptProcessingRequired);
    EXPECT_EQ(runs[0].glyphs, 0u);
    // Right-to-left mode shapes even Latin; a character above 0xFF too.
    runs = Analyse(u"Plain", TBiDiMode::bdRightToLeft, "Arial", map);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].info.ScriptProcessingRequired);
    EXPECT_EQ(runs[0].glyphs, 5u);
    runs = Analyse(u"\u20AC", TBiDiMode::bdLeftToRight, "Arial", map);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].info.ScriptProcessingRequired);
    // Arabic and Latin in right-to-left mode: visual order, the Arabic run marked.
    runs = Analyse(u"abc \u0645\u0631\u062D\u0628\u0627", TBiDiMode::bdRightToLeft, "DejaVu Sans", map);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].index, 0);
    EXPECT_EQ(runs[0].count, 2);
    EXPECT_TRUE(runs[0].info.RTL);
    EXPECT_TRUE(runs[0].info.Complex);
    EXPECT_EQ(runs[0].info.StartPos, 3);
    EXPECT_FALSE(runs[1].info.RTL);
    // A face without the glyphs hands the run to one that has them.
    runs = Analyse(u"\u4E2D\u6587", TBiDiMode::bdLeftToRight, "Arial", map);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].info.IsFontMapped);
    EXPECT_NE(runs[0].info.MappedFontName, "Arial");
    EXPECT_EQ(map.AllUsedFonts().back(), runs[0].info.MappedFontName);
}

TEST(MapFont, NamesSizesAndFallbacks)
{
    TdeMapFont map;
    TFont font;
    font.Name = "Courier";
    EXPECT_EQ(map.GetTrueTypeFont(u"x", font).Name, "Courier New");
    font.Name = "No Such Face";
    EXPECT_FALSE(map.GetTrueTypeFont(u"abc", font).Name.empty());
    EXPECT_NE(font.Name, "No Such Face");
    // A cell height of 16 pixels (12 points) is an em of less than 12 points.
    font.Name = "Arial";
    font.Size = -12;
    const int size = map.GetFontSize(font);
    EXPECT_GE(size, 9);
    EXPECT_LE(size, 11);
    EXPECT_EQ(map.GetFontSize(font), size);
}

// A script that no face of the asked style has (no slanted face has Arabic
// letters) is shaped in another style of a family that has it, and the run
// says which style: the face the document embeds for the run then holds the
// very glyphs it was shaped into. Scripts that a face of the style has keep
// the style.
TEST(StringAnalyzer, LettersNoFaceOfTheStyleHasComeFromAnotherStyleOfAFamilyWithThem)
{
    const struct {
        const char *script;
        std::u16string text;
        bool slantedFaceHasIt;
    } scripts[] = {
        {"Arabic", u"\u0645\u0636\u062e\u0629 \u0627\u0644\u0645\u064a\u0627\u0647", false},
        {"Hebrew", u"\u05de\u05e9\u05d0\u05d1\u05d4 \u05de\u05d9\u05dd", true},
        {"Greek", u"\u0391\u03bd\u03c4\u03bb\u03af\u03b1", true},
        {"Cyrillic", u"\u041d\u0430\u0441\u043e\u0441", true},
    };
    for (const bool bold : {false, true})
        for (const bool italic : {false, true})
            for (const auto &script : scripts) {
                SCOPED_TRACE(std::string(script.script) + (bold ? " bold" : "") + (italic ? " italic" : ""));
                TdeMapFont map;
                TFont font;
                font.Name = "Arial";
                font.Size = 1000;
                if (bold)
                    font.Style.Include(TFontStyle::fsBold);
                if (italic)
                    font.Style.Include(TFontStyle::fsItalic);
                std::vector<std::string> errors;
                TdeStringAnalyzer analyzer;
                analyzer.OnError = [&](const std::string &message) { errors.push_back(message); };
                std::u16string written;
                analyzer.StringAnalyze(
                    script.text, TBiDiMode::bdLeftToRight, font,
                    [&](const WideString &text, int, int, TdeGlyphInfoList *glyphs, const TdeRunInfo &info,
                        const TdeWordArray &) {
                        written += text;
                        if (!glyphs)
                            return;
                        EXPECT_EQ(info.UprightFace, italic && !script.slantedFaceHasIt) << info.MappedFontName;
                        EXPECT_FALSE(info.RegularWeightFace) << info.MappedFontName;
                        const TFontFile file = FindFontFile(info.MappedFontName, bold && !info.RegularWeightFace,
                                                            italic && !info.UprightFace);
                        EXPECT_TRUE(FaceCoversText(file, text)) << file.Path;
                        std::vector<std::uint16_t> ids;
                        for (const TShapedGlyph &g : ShapeText(file, text, info.RTL))
                            ids.push_back(g.GlyphId);
                        std::vector<std::uint16_t> shaped;
                        for (const TdeGlyphInfo &g : *glyphs)
                            shaped.push_back(g.ID);
                        EXPECT_EQ(shaped, ids) << file.Path;
                    },
                    map);
                EXPECT_TRUE(errors.empty()) << errors.front();
                // Spaces between runs aside, every character is written as given.
                std::u16string given = script.text, got = written;
                std::erase(given, u' ');
                std::erase(got, u' ');
                EXPECT_EQ(got.size(), given.size());
                EXPECT_TRUE(std::is_permutation(got.begin(), got.end(), given.begin(), given.end()));
            }
}

} // namespace
} // namespace tessaran
