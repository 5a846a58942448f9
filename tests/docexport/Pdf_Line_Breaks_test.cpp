// Text in scripts written without blanks (Chinese, Japanese, Thai, and a
// mix of them with Latin) breaks where Unicode's line-breaking rules allow,
// so that every line of a paragraph, a text box and a table cell stays
// inside its band or box at every alignment, size and input resolution, a
// justified line fills it, and no character is lost. Read back from the PDF
// by mutool, character by character. CTest runs these tests under the
// suite's font set and again under the packaged one, where a line's Latin
// letters, its punctuation and its ideographs come from three faces.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unicode/unorm2.h>
#include <unicode/utypes.h>

#include "Mutool_Text.h"
#include "Pdf_Test_Reader.h"
#include "docexport/Doc_Utils.h"
#include "docexport/Pdf_Engine.h"
#include "platform/Codepage1252.h"
#include "support/Suite_Fonts.h"

namespace tessaran {
namespace {

namespace fs = std::filesystem;
using pdftest::DrawnCharacter;
using pdftest::DrawnPages;
using pdftest::HasTool;
using pdftest::RunCommand;

struct Script {
    const char *name;
    const char *text;
};

// Sentences of the program's own subject. The mixed one holds a Latin word
// wider than the boxes, which must be cut to stay inside them.
const Script Scripts[] = {
    {"Chinese",
     "管网计算程序根据每条管道的长度、直径和粗糙度，求出稳态流量、流速和各节点的压力。泵站的扬程曲线由制造商提供的"
     "数据拟合而成，阀门的局部损失按照阻力系数计算。计算完成后，程序会检查每个节点的压力是否高于液体的饱和蒸气压，"
     "并在报告中列出所有警告。"},
    {"Japanese",
     "配管網の計算では、各配管の長さ、内径、粗さから定常状態の流量と流速、そして各節点の圧力を求めます。ポンプの"
     "揚程曲線はメーカーのデータから近似し、バルブの局部損失は抵抗係数で計算します。計算が終わると、プログラムは"
     "各節点の圧力が液体の飽和蒸気圧より高いかどうかを確かめ、すべての警告を「報告書」に記します。"},
    {"Thai",
     "โปรแกรมคำนวณโครงข่ายท่อจะหาอัตราการไหลความเร็วและความดันที่แต่ละจุดต่อจากความยาวเส้นผ่านศูนย์กลางและความขรุขระ"
     "ของท่อแต่ละเส้น เส้นโค้งของปั๊มได้มาจากข้อมูลของผู้ผลิต และการสูญเสียที่วาล์วคำนวณจากค่าสัมประสิทธิ์ความต้านทาน "
     "เมื่อคำนวณเสร็จแล้วโปรแกรมจะตรวจสอบว่าความดันที่ทุกจุดสูงกว่าความดันไอของของเหลวหรือไม่"},
    {"mixed",
     "泵站 Pump station P-101 的流量为 120 m³/h，扬程 45 m。配管 Rohrleitungsnetzberechnungsprogramm の計算結果は"
     "報告書に保存されます。โปรแกรม Tessaran คำนวณ flow rate และ pressure ของทุกจุดในโครงข่าย pipe network "
     "ทั้งหมดตามลำดับ"},
};

// Latin, drawn by the widths of its face, not the screen's whole pixels.
const Script Latin = {"Latin",
                      "The network calculation finds the steady flows, velocities and the pressure at every node from "
                      "the length, diameter and roughness of each pipe. Pump curves are fitted to the maker's data "
                      "and valve losses follow their resistance coefficients."};

// Korean, which no face of the suite's packages writes: its syllables are
// drawn as "?", and those must stay inside the band too.
const Script Korean = {
    "Korean", "배관망 계산 프로그램은 각 배관의 길이, 내경, 거칠기로부터 유량과 유속, 그리고 각 절점의 압력을 구합니다. "
              "펌프의 양정 곡선은 제조사의 자료로 맞추고, 밸브의 국부 손실은 저항 계수로 계산합니다."};

enum class Layout { Paragraph, Box, Cell };
const Layout Layouts[] = {Layout::Paragraph, Layout::Box, Layout::Cell};
const char *LayoutName(Layout layout)
{
    return layout == Layout::Paragraph ? "paragraph" : layout == Layout::Box ? "text box" : "table cell";
}

const TdeHAlignment Alignments[] = {TdeHAlignment::haLeft, TdeHAlignment::haRight, TdeHAlignment::haCenter,
                                    TdeHAlignment::haJustify};

// The drawn lines of a page, top to bottom, each from its leftmost to its
// rightmost character, with its characters in the order drawn.
struct DrawnLine {
    double left, right, baseline;
    std::u32string text;
};

std::vector<DrawnLine> LinesOf(const std::vector<DrawnCharacter> &characters)
{
    // A mark the shaper raises over its letter stands on a baseline of its
    // own, less than half a character's height from its line's.
    std::map<long, int> counts;
    for (const DrawnCharacter &c : characters)
        if (c.c != U' ')
            ++counts[std::lround(c.baseline)];
    const auto lineOf = [&](const DrawnCharacter &c) {
        long best = std::lround(c.baseline);
        for (const auto &[baseline, count] : counts)
            if (count > counts[best] && std::abs(baseline - c.baseline) < 0.5 * c.height)
                best = baseline;
        return best;
    };
    std::map<long, DrawnLine> lines;
    for (const DrawnCharacter &c : characters) {
        if (c.c == U' ')
            continue;
        // A mark without an advance has a box of no width at its origin,
        // which is not where its ink is: the ink is judged by the glyph
        // position tests, against the shaper's placing.
        const bool mark = c.right - c.left < 0.001;
        auto [line, added] = lines.try_emplace(lineOf(c), DrawnLine{1e9, -1e9, c.baseline, {}});
        if (!mark || added) {
            line->second.left = std::min(line->second.left, c.left);
            line->second.right = std::max(line->second.right, c.right);
        }
        line->second.text += c.c;
    }
    std::vector<DrawnLine> result;
    for (auto &[key, line] : lines)
        result.push_back(std::move(line));
    return result;
}

std::u32string WithoutBlanks(const std::string &text)
{
    std::u32string result;
    const std::u16string wide = Utf8ToUtf16(text);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(wide[i + 1]) - 0xDC00);
            ++i;
        }
        if (c != U' ')
            result += c;
    }
    return result;
}

// The text in its compatibility composition: a character drawn as two
// glyphs (Thai SARA AM as NIKHAHIT and SARA AA) is read back as its parts.
std::string Compatible(const std::string &utf8)
{
    const std::u16string text = Utf8ToUtf16(utf8);
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *nfkc = unorm2_getNFKCInstance(&status);
    std::u16string result(text.size() * 3 + 16, u'\0');
    const int32_t length = unorm2_normalize(nfkc, text.data(), static_cast<int32_t>(text.size()), result.data(),
                                            static_cast<int32_t>(result.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    result.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return Utf16ToUtf8(result);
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

class PdfLineBreaks : public ::testing::Test {
protected:
    PdfLineBreaks()
    {
        engine.Preferences().SetShowSetupDialog(false);
        engine.Preferences().SetOpenAfterCreate(false);
        // As the program's reports and pump sheets write them.
        engine.Preferences().EmbedTrueTypeFonts = TdeTTFontEmbedding::etfSubset;
        engine.SetMeasurementUnit(TdeUnitType::muPixels);
        folder = fs::temp_directory_path() / ("tessaran_linebreaks_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    ~PdfLineBreaks() override
    {
        if (!std::getenv("TESSARAN_KEEP_TEST_FILES"))
            fs::remove_all(folder);
    }

    TdeCustomPDFEngine engine;
    fs::path folder;
};

// Where each case's lines must lie, in points from the page's left edge.
struct Area {
    double left, right;
};

const double PointsPerNative = 0.75; // points per native (screen) pixel
const double PageMargin = 24;        // page margins, native: 18 pt as in a report

// Writes the text on the current page as a paragraph, in a box or in a
// one-column table's cell, and returns where its lines must lie. The box's
// left edge and width are native pixels; the drawing calls take them at the
// input resolution.
Area WriteInLayout(TdeCustomPDFEngine &engine, Layout layout, TdeHAlignment alignment, const WideString &text,
                   int dpi, double boxWidth, double boxBottom)
{
    const auto input = [dpi](double native) { return native * dpi / 96; };
    const double pt = PointsPerNative, margin = PageMargin;
    Area area{margin * pt, (engine.Page().NativeWidth() - margin) * pt};
    switch (layout) {
    case Layout::Paragraph:
        engine.TextFormatting().Alignment = alignment;
        engine.BeginPara();
        engine.TextOut(text);
        engine.EndPara();
        break;
    case Layout::Box: {
        const double left = 40;
        engine.TextBox(TdeRect{input(left), input(10), input(left + boxWidth), input(boxBottom)}, text, alignment,
                       TdeVAlignment::vaTop);
        const TdeRect &m = engine.Frame().NativeInternalMargin();
        area = {(margin + left + m.Left) * pt, (margin + left + boxWidth - m.Right) * pt};
        break;
    }
    case Layout::Cell: {
        auto *columns = engine.BeginTable(0, 0, 1);
        if (!columns) {
            ADD_FAILURE() << "the table was not begun";
            break;
        }
        (*columns)[0].Alignment = alignment;
        engine.NewRow();
        engine.TextOut(0, text);
        engine.EndTable();
        const TdeRect &m = engine.TableSettings().NativeInternalMargin();
        area = {(margin + m.Left) * pt, (margin + (*columns)[0].Width - m.Right) * pt};
        break;
    }
    }
    return area;
}

TEST_F(PdfLineBreaks, EveryLineStaysInsideItsBandOrBoxAndNoCharacterIsLost)
{
    if (!HasTool("mutool"))
        GTEST_SKIP() << "mupdf-tools missing";
    const double margin = PageMargin;
    const double boxWidth = 230; // native: about 172 pt, narrower than the long Latin word
    for (const int dpi : {72, 96, 300}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        engine.SetInputXRes(dpi);
        engine.SetInputYRes(dpi);
        // Page settings are in the screen's pixels, the drawing calls' lengths
        // in the input resolution's.
        const auto input = [dpi](double native) { return native * dpi / 96; };
        engine.Page().SetLeftMargin(margin);
        engine.Page().SetRightMargin(margin);
        engine.Page().SetTopMargin(margin);
        engine.Page().SetBottomMargin(margin);
        engine.Page().SetHeaderHeight(0);
        engine.Page().SetFooterHeight(0);
        engine.Font().Name = "Liberation Sans";
        engine.Font().Size = 12;
        engine.Frame().SetInternalMargin(TdeRect{input(5), input(3), input(7), input(3)});
        TdeTableSettings table;
        table.SetColumnWidth(input(boxWidth));
        table.SetRowHeight(input(20));
        table.SetInternalMargin(TdeRect{input(4), input(2), input(6), input(2)});
        engine.SetTableSettings(table);

        struct Case {
            const Script *script;
            Layout layout;
            TdeHAlignment alignment;
            Area area;
        };
        std::vector<Case> cases;
        const std::string path = (folder / ("scripts" + std::to_string(dpi))).string();
        engine.SetFileName(path);
        engine.BeginDoc();
        for (const Script &script : Scripts)
            for (const Layout layout : Layouts)
                for (const TdeHAlignment alignment : Alignments) {
                    if (!cases.empty())
                        engine.NewPage();
                    const Area area =
                        WriteInLayout(engine, layout, alignment, Utf8ToUtf16(script.text), dpi, boxWidth, 900);
                    cases.push_back({&script, layout, alignment, area});
                }
        engine.EndDoc();

        std::string stext;
        ASSERT_EQ(RunCommand("mutool draw -q -F stext -o - '" + path + ".pdf' 2>/dev/null", &stext), 0);
        const auto pages = DrawnPages(stext);
        ASSERT_EQ(pages.size(), cases.size());
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const Case &c = cases[k];
            SCOPED_TRACE(std::string(c.script->name) + " " + LayoutName(c.layout) + ", alignment " +
                         std::to_string(static_cast<int>(c.alignment)) + ", page " + std::to_string(k + 1));
            const std::vector<DrawnLine> lines = LinesOf(pages[k]);
            ASSERT_GE(lines.size(), 2u);
            std::u32string read;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const DrawnLine &line = lines[i];
                SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + Utf8(line.text));
                read += line.text;
                EXPECT_GE(line.left, c.area.left - 0.5);
                EXPECT_LE(line.right, c.area.right + 0.5);
                // A Latin line of a box or cell keeps its measured trailing
                // blank at the edge, as it always has.
                const bool latin = std::none_of(line.text.begin(), line.text.end(), [](char32_t ch) { return ch >= 0x100; });
                if (latin && c.layout != Layout::Paragraph)
                    continue;
                switch (c.alignment) {
                case TdeHAlignment::haRight: EXPECT_NEAR(line.right, c.area.right, 0.5); break;
                case TdeHAlignment::haCenter:
                    EXPECT_NEAR((line.left + line.right) / 2, (c.area.left + c.area.right) / 2, 0.5);
                    break;
                default: EXPECT_NEAR(line.left, c.area.left, 0.5); break;
                }
            }
            EXPECT_EQ(Compatible(Utf8(read)), Compatible(Utf8(WithoutBlanks(c.script->text))));
        }
    }
}

// The family fontconfig's configuration ranks first for one character
// after a face name, among the faces that have it: what a desktop's own
// fallback gives that character alone.
std::string FallbackFamily(const char *family, char32_t c)
{
    FcConfig *config = FcInitLoadConfigAndFonts();
    FcPattern *pattern = FcPatternCreate();
    FcCharSet *characters = FcCharSetCreate();
    FcCharSetAddChar(characters, c);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    FcPatternAddCharSet(pattern, FC_CHARSET, characters);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet *sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    std::string found;
    for (int i = 0; sorted && i < sorted->nfont && found.empty(); ++i) {
        FcCharSet *has = nullptr;
        FcChar8 *name = nullptr;
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, c) &&
            FcPatternGetString(sorted->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
            found = reinterpret_cast<const char *>(name);
    }
    if (sorted)
        FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(characters);
    FcConfigDestroy(config);
    return found;
}

// The text as a reader reads it back: a character that no face of the
// machine has is drawn as "?".
std::u32string AsDrawn(const std::u32string &text)
{
    std::u32string result;
    for (char32_t c : text)
        result += c < 0x80 || !FallbackFamily("Liberation Sans", c).empty() ? c : U'?';
    return result;
}

TEST_F(PdfLineBreaks, EveryGlyphStaysInsideItsBandAtEverySizeAndResolution)
{
    if (!HasTool("mutool"))
        GTEST_SKIP() << "mupdf-tools missing";
    if (test::UsesThePackagedFontSet()) {
        // The font set this run is meant for: Latin, Chinese punctuation on
        // its own and Chinese ideographs each from a face of its own.
        const std::string latin = FallbackFamily("Liberation Sans", U'a');
        const std::string punctuation = FallbackFamily("Liberation Sans", U'、');
        const std::string ideographs = FallbackFamily("Liberation Sans", U'中');
        ASSERT_NE(latin, punctuation);
        ASSERT_NE(punctuation, ideographs);
        ASSERT_NE(latin, ideographs);
    }
    const double margin = PageMargin;
    std::vector<const Script *> scripts;
    for (const Script &script : Scripts)
        scripts.push_back(&script);
    scripts.push_back(&Korean);
    scripts.push_back(&Latin);
    std::map<const Script *, std::u32string> expected;
    for (const Script *script : scripts)
        expected[script] = AsDrawn(WithoutBlanks(script->text));
    const int resolutions[] = {72, 96, 144, 300};
    for (int r = 0; r < 4; ++r) {
        const int dpi = resolutions[r];
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        engine.SetInputXRes(dpi);
        engine.SetInputYRes(dpi);
        const auto input = [dpi](double native) { return native * dpi / 96; };
        engine.Page().SetLeftMargin(margin);
        engine.Page().SetRightMargin(margin);
        engine.Page().SetTopMargin(margin);
        engine.Page().SetBottomMargin(margin);
        engine.Page().SetHeaderHeight(0);
        engine.Page().SetFooterHeight(0);
        engine.Font().Name = "Liberation Sans";
        engine.Frame().SetInternalMargin(TdeRect{input(5), input(3), input(7), input(3)});

        struct Case {
            const Script *script;
            int size;
            Layout layout;
            TdeHAlignment alignment;
            Area area;
        };
        std::vector<Case> cases;
        const std::string path = (folder / ("sizes" + std::to_string(dpi))).string();
        engine.SetFileName(path);
        engine.BeginDoc();
        // Every size with every script; the layout and alignment turn with
        // the size, so that each meets every script at many sizes and at
        // every resolution.
        for (int size = 6; size <= 36; ++size)
            for (std::size_t k = 0; k < scripts.size(); ++k) {
                const int turn =
                    static_cast<int>((static_cast<std::size_t>(size) + 5 * k + 7 * static_cast<std::size_t>(r)) % 12);
                const Layout layout = Layouts[turn / 4];
                const TdeHAlignment alignment = Alignments[turn % 4];
                if (!cases.empty())
                    engine.NewPage();
                engine.Font().Size = size;
                // Boxes and cells grow with the letters, so that the text fits the page.
                const double boxWidth = 230 * std::max(1.0, size / 12.0);
                // A table's settings in pixels are taken as they are, at
                // every input resolution.
                TdeTableSettings table;
                table.SetColumnWidth(boxWidth);
                table.SetRowHeight(20);
                table.SetInternalMargin(TdeRect{4, 2, 6, 2});
                engine.SetTableSettings(table);
                const Area area =
                    WriteInLayout(engine, layout, alignment, Utf8ToUtf16(scripts[k]->text), dpi, boxWidth, 1000);
                cases.push_back({scripts[k], size, layout, alignment, area});
            }
        engine.EndDoc();

        std::string stext;
        ASSERT_EQ(RunCommand("mutool draw -q -F stext -o - '" + path + ".pdf' 2>/dev/null", &stext), 0);
        const auto pages = DrawnPages(stext);
        ASSERT_EQ(pages.size(), cases.size());
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const Case &c = cases[k];
            static const char *const alignmentNames[] = {"left", "right", "centred", "justified"};
            const auto alignment = std::find(std::begin(Alignments), std::end(Alignments), c.alignment);
            SCOPED_TRACE(std::string(c.script->name) + " " + std::to_string(c.size) + " pt " + LayoutName(c.layout) +
                         ", " + alignmentNames[alignment - std::begin(Alignments)] + ", page " +
                         std::to_string(k + 1));
            const std::vector<DrawnLine> lines = LinesOf(pages[k]);
            ASSERT_GE(lines.size(), 1u);
            std::u32string read;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const DrawnLine &line = lines[i];
                SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + Utf8(line.text));
                read += line.text;
                EXPECT_GE(line.left, c.area.left - 0.5);
                EXPECT_LE(line.right, c.area.right + 0.5);
                switch (c.alignment) {
                case TdeHAlignment::haRight: EXPECT_NEAR(line.right, c.area.right, 0.5); break;
                case TdeHAlignment::haCenter:
                    EXPECT_NEAR((line.left + line.right) / 2, (c.area.left + c.area.right) / 2, 0.5);
                    break;
                case TdeHAlignment::haJustify:
                    EXPECT_NEAR(line.left, c.area.left, 0.5);
                    // A line of one character has no gap to widen.
                    if (i + 1 < lines.size() && line.text.size() > 1) {
                        EXPECT_NEAR(line.right, c.area.right, 0.5) << "a justified line short of its band";
                    }
                    break;
                default: EXPECT_NEAR(line.left, c.area.left, 0.5); break;
                }
            }
            EXPECT_EQ(Compatible(Utf8(read)), Compatible(Utf8(expected[c.script])));
        }
    }
}

} // namespace
} // namespace tessaran
