#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Font_Services.h"

namespace tessaran {
namespace {

TEST(FontServices, RunsInVisualOrderAndShapedGlyphs)
{
    // Hebrew inside a left-to-right line is reversed in place.
    const std::u16string text = u"ab \u05D0\u05D1 cd";
    const auto runs = VisualRuns(text, false);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].Start, 3);
    EXPECT_TRUE(runs[1].RightToLeft());
    const auto rtl = VisualRuns(u"ab \u05D0\u05D1", true);
    ASSERT_EQ(rtl.size(), 2u);
    EXPECT_EQ(rtl[0].Start, 2); // the Hebrew run (with the blank) comes first from the left
    EXPECT_TRUE(IsComplexText(u"\u0627\u0644"));
    EXPECT_FALSE(IsComplexText(u"Latin \u00E9 \u03A9"));

    const TFontFile dejavu = FindFontFile("DejaVu Sans", false, false);
    EXPECT_TRUE(HasTrueTypeOutlines(dejavu));
    const auto glyphs = ShapeText(dejavu, u"AV", false);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[1].Cluster, 1);
    EXPECT_GT(glyphs[0].Advance, 500);
    // Arabic letters join: shaped right to left, clusters falling.
    const auto arabic = ShapeText(dejavu, u"\u0645\u0631\u062D\u0628\u0627", true);
    ASSERT_FALSE(arabic.empty());
    EXPECT_GT(arabic.front().Cluster, arabic.back().Cluster);
    EXPECT_EQ(FontFamilyCovering(u"\u4E2D\u6587", TFont{}).empty(), false);
}

bool SameGlyphs(const std::vector<TShapedGlyph> &a, const std::vector<TShapedGlyph> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TShapedGlyph &x, const TShapedGlyph &y) {
        return x.GlyphId == y.GlyphId && x.Cluster == y.Cluster && x.Advance == y.Advance &&
               x.XOffset == y.XOffset && x.YOffset == y.YOffset;
    });
}

// Every piece of a paragraph gets, while a memo keeps the paragraph's
// shaping, the glyphs shaping the piece alone gives: in scripts that kern,
// join right to left, stack marks and hold ideographs, in the face that has
// the paragraph's letters and in one that lacks some, which a line falling
// back to another face than its paragraph is shaped in.
TEST(FontServices, APieceCutFromAKeptShapingIsShapedAsAlone)
{
    const std::u16string paragraphs[] = {
        u"AVATAR Wave, To: office fi ffl Tj.",
        u"\u0E42\u0E1B\u0E23\u0E41\u0E01\u0E23\u0E21\u0E04\u0E33\u0E19\u0E27\u0E13 (\u0E17\u0E35\u0E48\u0E41"
        u"\u0E15\u0E48\u0E25\u0E30\u0E08\u0E38\u0E14\u0E15\u0E48\u0E2D) \u0E1B\u0E31\u0E4A\u0E21",
        u"\u7BA1\u7F51\u8BA1\u7B97\u7A0B\u5E8F\u3001\u76F4\u5F84\u548C\u7C97\u7CD9\u5EA6\uFF0C\u6C42\u51FA\u3002",
        u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645\u060C \u0627\u0644\u0634"
        u"\u0628\u0643\u0629 123",
    };
    const TFontFile lacking = FindFontFile("Liberation Serif", false, false);
    for (const std::u16string &paragraph : paragraphs) {
        SCOPED_TRACE(std::string(paragraph.begin(), paragraph.end()));
        const std::string family = FontFamilyCovering(paragraph, TFont{});
        ASSERT_FALSE(family.empty());
        const bool rightToLeft = StartsRightToLeft(paragraph);
        for (const TFontFile &face : {FindFontFile(family, false, false), lacking}) {
            std::vector<std::pair<std::size_t, std::size_t>> pieces;
            std::vector<std::vector<TShapedGlyph>> alone;
            for (std::size_t start = 0; start < paragraph.size(); ++start)
                for (std::size_t end = start + 1; end <= paragraph.size(); ++end) {
                    pieces.emplace_back(start, end);
                    alone.push_back(ShapeText(face, std::u16string_view(paragraph).substr(start, end - start),
                                              rightToLeft));
                }
            TShapingMemo memo;
            ShapeText(FindFontFile(family, false, false), paragraph, rightToLeft);
            const std::uint64_t before = ShaperRuns();
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const auto [start, end] = pieces[i];
                EXPECT_TRUE(SameGlyphs(ShapeText(face, std::u16string_view(paragraph).substr(start, end - start),
                                                 rightToLeft),
                                       alone[i]))
                    << "piece " << start << ".." << end;
            }
            // Where the shaper marks a cut safe, the piece is not shaped again.
            EXPECT_LT(ShaperRuns() - before, pieces.size() * 9 / 10);
        }
    }
}

} // namespace
} // namespace tessaran
