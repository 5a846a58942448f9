// Where the PDF draws each glyph, read from the drawing itself ("mutool
// trace" lists every glyph with its position), against where HarfBuzz puts
// it in the same text and the same face file: a Thai mark over its letter,
// a Nastaliq letter on its rising line. And every glyph's ink inside its
// band or box, whatever face a line falls back to and whatever paragraphs
// came before it. The text layer cannot show either: it reads as typed.
// CTest runs these tests under the suite's font set and the packaged one.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <hb.h>

#include "Mutool_Trace.h"
#include "Pdf_Test_Reader.h"
#include "docexport/Pdf_Engine.h"
#include "platform/Codepage1252.h"

namespace tessaran {
namespace {

namespace fs = std::filesystem;
using pdftest::HasTool;
using pdftest::ShaperOf;
using pdftest::TracedGlyph;
using pdftest::TracedPages;
using pdftest::TracedRun;
using pdftest::FaceFileOf;

class PdfGlyphPositions : public ::testing::Test {
protected:
    PdfGlyphPositions()
    {
        engine.Preferences().SetShowSetupDialog(false);
        engine.Preferences().SetOpenAfterCreate(false);
        engine.Preferences().EmbedTrueTypeFonts = TdeTTFontEmbedding::etfSubset;
        engine.SetMeasurementUnit(TdeUnitType::muPixels);
        folder = fs::temp_directory_path() / ("tessaran_glyphs_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    ~PdfGlyphPositions() override
    {
        if (!std::getenv("TESSARAN_KEEP_TEST_FILES"))
            fs::remove_all(folder);
    }
    void Margins(double native)
    {
        engine.Page().SetLeftMargin(native);
        engine.Page().SetRightMargin(native);
        engine.Page().SetTopMargin(native);
        engine.Page().SetBottomMargin(native);
        engine.Page().SetHeaderHeight(0);
        engine.Page().SetFooterHeight(0);
    }
    void Paragraph(const char *text, TdeHAlignment alignment = TdeHAlignment::haLeft)
    {
        engine.TextFormatting().Alignment = alignment;
        engine.BeginPara();
        engine.TextOut(Utf8ToUtf16(text));
        engine.EndPara();
    }

    TdeCustomPDFEngine engine;
    fs::path folder;
};

// A Thai title with a comma and a colon, which fontconfig gives to Noto
// Looped Thai, whose marks the shaper moves onto their letters; Urdu in
// Noto Nastaliq Urdu, whose letters climb their line; and a plain Thai
// line (Noto Sans Thai) before and after a bracketed one (Noto Looped
// Thai) in one document; a Thai title centred in a box, as a report's
// cover has it, and Thai in a table cell. Each line is one run of one face;
// its glyphs must be those the shaper gives, where it puts them.
TEST_F(PdfGlyphPositions, EveryGlyphIsDrawnWhereTheShaperPutsIt)
{
    if (!HasTool("mutool"))
        GTEST_SKIP() << "mupdf-tools missing";
    enum class Layout { Paragraph, CentredBox, Cell };
    struct Line {
        const char *font;
        const char *text;
        const char *face; // the face the line must be drawn in
        Layout layout = Layout::Paragraph;
    };
    struct Page {
        const char *name;
        std::vector<Line> lines;
    };
    const Page pages[] = {
        {"Thai with punctuation",
         {{"Liberation Sans", "ความดันน้ำที่ปลายท่อ, ผู้ตรวจสอบ: สมชาย", "NotoLoopedThai"}}},
        {"Urdu", {{"Noto Nastaliq Urdu", "پائپ میں پانی کا دباؤ، معائنہ کار", "NotoNastaliqUrdu"}}},
        {"a second Thai face",
         {{"Liberation Sans", "ความดันน้ำที่ปลายท่อ", "NotoSansThai"},
          {"Liberation Sans", "ความดันน้ำที่ปลายท่อ (ผู้ตรวจสอบ)", "NotoLoopedThai"},
          {"Liberation Sans", "น้ำที่ปลายท่อสูงกว่าความดันไอ", "NotoSansThai"}}},
        {"a Thai title and a Thai table cell",
         {{"Liberation Sans", "ความดันน้ำที่ปลายท่อ, ผู้ตรวจสอบ: สมชาย", "NotoLoopedThai", Layout::CentredBox},
          {"Liberation Sans", "ท่อหลัก (ปลายท่อ), ความดันน้ำ", "NotoLoopedThai", Layout::Cell}}},
    };
    TdeTableSettings table;
    table.SetColumnWidth(700);
    table.SetRowHeight(20);
    engine.SetTableSettings(table);
    // Nastaliq is in the packaged set only: in the suite's own set Arabic
    // keeps the faces the other script tests expect.
    const bool nastaliq = FaceFileOf("NotoNastaliqUrdu").path.find("Nastaliq") != std::string::npos;
    std::vector<const Page *> written;
    for (const Page &page : pages)
        if (nastaliq || std::string(page.name) != "Urdu")
            written.push_back(&page);
    Margins(24);
    const std::string path = (folder / "shaped").string();
    engine.SetFileName(path);
    engine.BeginDoc();
    for (const int size : {9, 12, 23}) {
        engine.Font().Size = size;
        for (const Page *page : written) {
            if (size != 9 || page != written.front())
                engine.NewPage();
            for (const Line &line : page->lines) {
                engine.Font().Name = line.font;
                switch (line.layout) {
                case Layout::Paragraph: Paragraph(line.text); break;
                case Layout::CentredBox:
                    engine.TextBox(TdeRect{20, 20, 720, 200}, Utf8ToUtf16(line.text), TdeHAlignment::haCenter,
                                   TdeVAlignment::vaTop);
                    break;
                case Layout::Cell:
                    if (engine.BeginTable(0, 250, 1)) {
                        engine.NewRow();
                        engine.TextOut(0, Utf8ToUtf16(line.text));
                        engine.EndTable();
                    }
                    break;
                }
            }
        }
    }
    engine.EndDoc();

    const auto traced = TracedPages(path + ".pdf");
    ASSERT_EQ(traced.size(), 3 * written.size());
    for (std::size_t p = 0; p < traced.size(); ++p) {
        const Page &page = *written[p % written.size()];
        SCOPED_TRACE(std::string(page.name) + ", page " + std::to_string(p + 1));
        ASSERT_EQ(traced[p].size(), page.lines.size()) << "one run a line";
        for (std::size_t l = 0; l < page.lines.size(); ++l) {
            const Line &line = page.lines[l];
            const TracedRun &run = traced[p][l];
            SCOPED_TRACE(line.text);
            ASSERT_FALSE(run.empty());
            ASSERT_EQ(run.front().face, line.face);
            const auto shaped = ShaperOf(line.face).Shape(line.text);
            ASSERT_EQ(run.size(), shaped.size());
            const double size = run.front().size;
            for (std::size_t g = 0; g < run.size(); ++g) {
                SCOPED_TRACE("glyph " + std::to_string(g));
                EXPECT_EQ(run[g].id, shaped[g].id);
                EXPECT_NEAR(run[g].x - run[0].x, (shaped[g].x - shaped[0].x) * size, 0.1);
                EXPECT_NEAR(run[0].y - run[g].y, (shaped[g].y - shaped[0].y) * size, 0.1);
            }
        }
    }
}

// Lines that fell back to a face of their own: every glyph's ink inside
// the band or box, within 0.5 pt; a centred line's glyphs centred on it.
TEST_F(PdfGlyphPositions, EveryGlyphsInkStaysInsideItsBand)
{
    if (!HasTool("mutool"))
        GTEST_SKIP() << "mupdf-tools missing";
    const char *plainThai = "เมื่อคำนวณเสร็จแล้วโปรแกรมจะตรวจสอบว่าความดันที่ทุกจุดสูงกว่าความดันไอของของเหลวหรือไม่ "
                            "เส้นโค้งของปั๊มได้มาจากข้อมูลของผู้ผลิต และการสูญเสียที่วาล์วคำนวณจากค่าสัมประสิทธิ์";
    const char *bracketedThai = "ความดันน้ำที่ปลายท่อ (ผู้ตรวจสอบ: สมชาย) สูงกว่าความดันไอ, และการสูญเสียที่วาล์ว "
                                "(ค่าสัมประสิทธิ์ความต้านทาน) คำนวณจากข้อมูลของผู้ผลิตที่ปลายท่อทุกเส้น.";
    const char *quotedChinese = "泵站“一号”的扬程——四十五米——由制造商提供的数据拟合而成；阀门“二号”的局部损失——"
                                "按照阻力系数计算——并在报告中列出所有警告。";
    const char *korean = "배관망 계산 프로그램은 각 배관의 길이, 내경, 거칠기로부터 유량과 유속을 구합니다?";
    const char *emoji = "Pump P-101 ⚠ 💧 flow 120 m³/h 🔧 pressure 4.5 bar ✅ 泵站 ⚡ check 🚰 valve 🌡 temperature";
    const char *title = "ความดันน้ำที่ปลายท่อ, ผู้ตรวจสอบ: สมชาย - รายงานการคำนวณโครงข่ายท่อประจำปี (ฉบับที่ 2)";
    struct Case {
        const char *name;
        const char *font;
        int size;
        double margin; // native
        std::vector<const char *> paragraphs;
        TdeHAlignment alignment;
    };
    const Case cases[] = {
        {"plain Thai, then bracketed Thai", "Liberation Sans", 14, 24, {plainThai, bracketedThai}, TdeHAlignment::haLeft},
        {"the same without margins", "Liberation Sans", 14, 0, {plainThai, bracketedThai, plainThai},
         TdeHAlignment::haJustify},
        {"right-aligned Chinese with quotes and dashes", "Droid Sans Fallback", 13, 24, {quotedChinese, korean},
         TdeHAlignment::haRight},
        {"emoji", "Noto Sans CJK SC", 12, 24, {emoji, emoji}, TdeHAlignment::haLeft},
        {"wrapped centred title", "Liberation Sans", 22, 24, {title}, TdeHAlignment::haCenter},
    };
    const std::string path = (folder / "bands").string();
    engine.SetFileName(path);
    Margins(cases[0].margin);
    engine.BeginDoc();
    for (const Case &c : cases) {
        // A page takes the margins set before it begins.
        Margins(c.margin);
        if (&c != cases)
            engine.NewPage();
        engine.Font().Name = c.font;
        engine.Font().Size = c.size;
        for (const char *text : c.paragraphs)
            Paragraph(text, c.alignment);
    }
    engine.EndDoc();

    const auto traced = TracedPages(path + ".pdf");
    ASSERT_GE(traced.size(), std::size(cases));
    const double pageWidth = engine.Page().NativeWidth() * 0.75;
    std::size_t p = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A case keeps to its page: a glyph beyond the paper has no page of its own.
        ASSERT_LT(p, traced.size());
        const double left = c.margin * 0.75, right = pageWidth - c.margin * 0.75;
        std::map<long, std::pair<double, double>> lines; // baseline -> ink extent
        for (const TracedRun &run : traced[p])
            for (const TracedGlyph &g : run) {
                const auto [from, to] = ShaperOf(g.face).Ink(g.id);
                if (from == to)
                    continue;
                const double inkLeft = g.x + from * g.size, inkRight = g.x + to * g.size;
                EXPECT_GE(inkLeft, left - 0.5) << g.face << " glyph " << g.id << " at " << g.x << ", " << g.y;
                EXPECT_LE(inkRight, right + 0.5) << g.face << " glyph " << g.id << " at " << g.x << ", " << g.y;
                auto [line, added] = lines.try_emplace(std::lround(run.front().y), inkLeft, inkRight);
                line->second.first = std::min(line->second.first, inkLeft);
                line->second.second = std::max(line->second.second, inkRight);
            }
        if (c.alignment == TdeHAlignment::haCenter) {
            ASSERT_GE(lines.size(), 2u) << "the title wraps";
            // Each line's ink centred on the band, as far as its letters' own
            // bearings allow.
            for (const auto &[baseline, extent] : lines)
                EXPECT_NEAR((extent.first + extent.second) / 2, (left + right) / 2, 1.0) << "line at " << baseline;
        }
        ++p;
    }
    EXPECT_EQ(p, traced.size()) << "every case on its own page";
}

} // namespace
} // namespace tessaran
