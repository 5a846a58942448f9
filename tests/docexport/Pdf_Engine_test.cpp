/*
 * Tests for the PDF writer behind TdeCustomPDFEngine, which check the exact bytes it writes, how
 * it numbers objects, its compression settings, outlines, clipping and its handling of bad numbers
 * and failed documents. Most tests run through the PdfEngine fixture, which writes either to a
 * memory stream or to a file in a temporary folder and then reads the result back with helpers
 * from Pdf_Test_Reader. Where qpdf or pdftoppm is installed, the output is also passed to those
 * tools to be checked and rendered. ExpectCrossReferencesPointAtTheirObjects is a shared check
 * that ties each cross-reference entry to the byte offset of its object. ItemEngine and
 * FailingEngine are subclasses that add clip and path items directly, or make output fail partway
 * through.
 */
#include "docexport/Pdf_Engine.h"
#include "docexport/Pdf_Paths.h"

#include "Pdf_Test_Reader.h"
#include "support/Test_Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <regex>

namespace tessaran {
namespace {

using namespace pdftest;
namespace fs = std::filesystem;

const std::string CRLF = "\r\n";

// Fixture shared by most tests. Each test gets a fresh engine, memory stream and folder, with no
// setup dialog and no viewer launched afterwards.
class PdfEngine : public ::testing::Test {
protected:
    PdfEngine()
    {
        engine.Preferences().SetShowSetupDialog(false);
        engine.Preferences().SetOpenAfterCreate(false);
        // The test name and process id go into the folder name, so tests running at the same time
        // in separate processes do not share files.
        folder = fs::temp_directory_path() /
                 ("tessaran_pdf_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    ~PdfEngine() override
    {
        // Setting TESSARAN_KEEP_TEST_FILES keeps the folder so its PDFs can be inspected after a
        // failure.
        if (!std::getenv("TESSARAN_KEEP_TEST_FILES"))
            fs::remove_all(folder);
    }

    // Written into a memory stream instead of a file.
    std::string WriteToStream(const std::function<void()> &draw = {})
    {
        // Output goes to `out` rather than to a file. `out` is not cleared here, so a test that
        // calls this twice clears it first, as the outline and page-tree tests do.
        engine.Preferences().SetOutputToUserStream(true);
        engine.SetUserStream(&out);
        engine.BeginDoc();
        if (draw)
            draw();
        engine.EndDoc();
        // Copies every byte of the stream, including binary compressed data, into a std::string
        // that the reader helpers can search.
        return std::string(out.Bytes().begin(), out.Bytes().end());
    }

    // The checker accepts the bytes written to the memory stream.
    void ExpectCheckerAccepts(const std::string &pdf)
    {
        // Without qpdf the check passes silently, so these tests still run their byte-level checks
        // on machines that lack the tool.
        if (!HasTool("qpdf"))
            return;
        // qpdf reads files, so the bytes are written to disk first in binary mode, keeping the
        // CRLF line ends unchanged.
        const std::string path = (folder / "stream.pdf").string();
        std::ofstream(path, std::ios::binary) << pdf;
        std::string report;
        EXPECT_EQ(RunCommand("qpdf --check '" + path + "'", &report), 0) << report;
    }

    // `name` has no extension. The engine adds ".pdf", and the returned path adds it the same way
    // so the caller can open the written file.
    std::string WriteToFile(const std::string &name, const std::function<void()> &draw)
    {
        engine.SetFileName((folder / name).string());
        engine.BeginDoc();
        draw();
        engine.EndDoc();
        return (folder / (name + ".pdf")).string();
    }

    TdeCustomPDFEngine engine;
    TMemoryStream out;
    fs::path folder;
};

// Checks that every entry of the cross-reference table is in use and points
// at its own object, and that startxref points at the table.
void ExpectCrossReferencesPointAtTheirObjects(const std::string &pdf)
{
    // Searches from the end because the trailer comes last. The 11 skipped below is the length of
    // "startxref\r\n", and the 6 after that is the length of "xref\r\n".
    const std::size_t startxref = pdf.rfind("startxref\r\n");
    ASSERT_NE(startxref, std::string::npos);
    // std::stoul reads the leading digits and stops at the line end, which gives the byte offset
    // of the table.
    const std::size_t xref = std::stoul(pdf.substr(startxref + 11));
    ASSERT_EQ(pdf.compare(xref, 6, "xref\r\n"), 0);
    std::istringstream table(pdf.substr(xref + 6));
    int first, count;
    table >> first >> count;
    ASSERT_EQ(first, 0);
    // The trailer's /Size must equal the entry count. For example, the empty document has objects
    // 1 to 8, so it has "0 9" and /Size 9.
    EXPECT_EQ(IntAfter(pdf, "/Size "), count);
    for (int n = 0; n < count; ++n) {
        std::string offset, generation, kind;
        table >> offset >> generation >> kind;
        // Entry 0 is the head of the free list, fixed at generation 65535. It has no object to
        // point at.
        if (n == 0) {
            EXPECT_EQ(offset + " " + generation + " " + kind, "0000000000 65535 f");
            continue;
        }
        // An "f" entry for any number above 0 means a number was given out but its object was
        // never written. The page-tree and outline tests rely on this check catching it.
        ASSERT_EQ(kind, "n") << "object " << n << " was numbered but not written";
        const std::string header = std::to_string(n) + " 0 obj\r\n";
        // Each in-use offset must land exactly on the "n 0 obj" header line, so any byte
        // miscounted while writing shifts every later offset and fails here.
        EXPECT_EQ(pdf.compare(std::stoul(offset), header.size(), header), 0) << "object " << n;
    }
}

TEST_F(PdfEngine, OnePageEmptyDocumentByteByByte)
{
    // Compression is turned off so the content stream can be compared as plain text.
    engine.Compression().Enabled = false;
    const std::string pdf = WriteToStream();

    // The version line and the binary comment line are 21 bytes together: 10 for the version line
    // and its CRLF, plus the percent sign, eight bytes and a CRLF.
    EXPECT_EQ(pdf.substr(0, 21), "%PDF-1.4\r\n%\xC3\xA2\xC3\xA3\xC3\x8F\xC3\x93\r\n");
    EXPECT_EQ(pdf.substr(21, 9), "6 0 obj\r\n"); // the page is the first object written
    // The page size in points is A4, and its parent is the page tree, object 2. The content
    // stream's length is held in a separate object, 8, which is written after the stream.
    EXPECT_EQ(ObjectText(pdf, 6), "<<\r\n/Type/Page/Parent 2 0 R/MediaBox [0 0 595.2744 841.8888]/Resources 5 0 R"
                                  "/Contents 7 0 R/Dur 1/Trans <</Type/Trans/D 1/S/R >>\r\n>>\r\n");
    // The prologue, the white page background, the page end.
    EXPECT_EQ(ObjectText(pdf, 7), "<<\r\n/Length 8 0 R\r\n>>\r\nstream\r\nq 1.0000 0 0 1.0000 0 0 cm\r\n"
                                  "\r\nq\r\n1.0000 1.0000 1.0000 rg n 0.0000 0.0000 595.2744 841.8888 re f \r\n\r\nQ "
                                  "\r\n\r\nQ\r\n\r\nendstream\r\n");
    // The length object holds the byte count of object 7's data between "stream\r\n" and
    // "endstream".
    EXPECT_EQ(ObjectText(pdf, 8), "109\r\n");
    EXPECT_NE(pdf.find("\r\n5 0 obj\r\n<<\r\n/ProcSet 4 0 R\r\n>>\r\nendobj\r\n"), std::string::npos);
    EXPECT_NE(pdf.find("\r\n4 0 obj\r\n[/PDF /Text /ImageC]\r\nendobj\r\n"), std::string::npos);
    EXPECT_EQ(ObjectText(pdf, 2), "<<\r\n/Type/Pages/Count 1/Kids [6 0 R]\r\n>>\r\n");
    // Nine entries cover objects 0 to 8.
    EXPECT_NE(pdf.find("xref\r\n0 9\r\n0000000000 65535 f\r\n"), std::string::npos);
    EXPECT_NE(pdf.find("trailer\r\n<<\r\n/Root 1 0 R/Info 3 0 R/Size 9\r\n>>\r\nstartxref\r\n"), std::string::npos);
    // The file ends with "%%EOF" and no line break after it.
    EXPECT_EQ(pdf.substr(pdf.size() - 7), "\r\n%%EOF");
    ExpectCrossReferencesPointAtTheirObjects(pdf);
    ExpectCheckerAccepts(pdf);
}

TEST_F(PdfEngine, CatalogAndInformationDictionary)
{
    // As the program sets the viewer preferences.
    engine.ViewerPreferences().CenterWindow = true;
    // The expected catalog below carries only CenterWindow in its viewer preferences, and PageMode
    // stays UseNone.
    engine.ViewerPreferences().NonFullScreenPageMode = TdeNonFullScreenPageMode::nfspmUseThumbs;
    engine.DocInfo().SetAuthor(u"A");
    engine.DocInfo().SetTitle(u"  ");
    engine.DocInfo().SetSubject(u"\u00e9t\u00e9");
    const std::string pdf = WriteToStream();
    EXPECT_NE(pdf.find("1 0 obj\r\n<<\r\n/Type/Catalog/Pages 2 0 R/PageMode/UseNone/PageLayout/OneColumn"
                       "/ViewerPreferences <</CenterWindow true >>\r\n>>\r\nendobj\r\n"),
              std::string::npos);
    const std::string info = ObjectText(pdf, 3);
    // Dates as hexadecimal text of "D:yyyymmddhhnnss+hh'mm'".
    std::smatch m;
    // The information dictionary opens with both dates, each written as hexadecimal text, and the
    // regex captures the two hex runs.
    ASSERT_TRUE(std::regex_search(info, m, std::regex("^<<\r\n/CreationDate <([0-9A-F]+)>/ModDate <([0-9A-F]+)>")));
    EXPECT_EQ(m[1], m[2]);
    std::string date;
    // Turns each pair of hex digits back into one character, so the date text can be matched as a
    // pattern without fixing the clock time.
    for (std::size_t i = 0; i < static_cast<std::size_t>(m[1].length()); i += 2)
        date += static_cast<char>(std::stoi(m[1].str().substr(i, 2), nullptr, 16));
    EXPECT_TRUE(std::regex_match(date, std::regex(R"(D:\d{14}[+-]\d\d'\d\d')"))) << date;
    EXPECT_NE(info.find("/Producer <FEFF"), std::string::npos);
    // Text values are hexadecimal UTF-16 after a FEFF byte order mark, so the accented subject
    // becomes 00E9 0074 00E9.
    EXPECT_NE(info.find("/Author <FEFF0041>/Subject <FEFF00E9007400E9>\r\n>>"), std::string::npos);
    EXPECT_EQ(info.find("/Title"), std::string::npos); // blank values are left out
}

TEST(PdfEngineDefaults, CapabilitiesPreferencesAndImageFormats)
{
    TdeCustomPDFEngine engine;
    // The expected capability mask is compared as a whole number and is not broken down into
    // flags.
    EXPECT_EQ(engine.Capabilities().Value(), 0x0787);
    EXPECT_EQ(engine.FileExtension(), "pdf");
    EXPECT_EQ(engine.FileDescription(), "PDF Files");
    EXPECT_EQ(engine.Preferences().EmbedTrueTypeFonts, TdeTTFontEmbedding::etfNone);
    EXPECT_TRUE(engine.Preferences().ApplyEmfCharSpacing);
    EXPECT_TRUE(engine.Preferences().ActiveHyperLinks);
    EXPECT_TRUE(engine.Compression().Enabled);
    EXPECT_EQ(engine.Compression().Level, TdeCompressionLevel::clMaxCompress);
    EXPECT_EQ(engine.FontEncoding(), TdePDFFontEncoding::feWinAnsiEncoding);
    // Each unsupported format must also set the message, and supported formats must leave it
    // empty.
    struct Case {
        TdeOutputImageFormat format;
        bool supported;
    } cases[] = {
        {TdeOutputImageFormat::ifBMP, true},    {TdeOutputImageFormat::ifJPEG, true},
        {TdeOutputImageFormat::ifGIF, false},   {TdeOutputImageFormat::ifPNG, false},
        {TdeOutputImageFormat::ifMetafile, false}, {TdeOutputImageFormat::ifCCITT3, true},
        {TdeOutputImageFormat::ifCCITT4, true},
    };
    for (const Case &c : cases) {
        std::string message;
        EXPECT_EQ(engine.IsImageFormatSupported(c.format, message), c.supported);
        EXPECT_EQ(message, c.supported ? "" : "The PDF Engine does not support image format");
    }
}

TEST(PdfCreationTime, OffsetFromUtc)
{
    // std::tm counts years from 1900 and months from zero, as the expected text shows.
    std::tm t{};
    t.tm_year = 116;
    t.tm_mon = 10;
    t.tm_mday = 1;
    t.tm_hour = 9;
    t.tm_min = 30;
    t.tm_sec = 15;
    struct Case {
        int bias;
        const char *text;
    } cases[] = {
        {-60, "D:20161101093015+01'00'"}, {300, "D:20161101093015-05'00'"}, {-330, "D:20161101093015+05'30'"},
        {210, "D:20161101093015-03'30'"}, {0, "D:20161101093015+00'00'"},   {30, "D:20161101093015-00'30'"},
    };
    // The bias is in minutes and is added to local time to get UTC, so the sign is flipped in the
    // output. A bias of -60 gives +01'00', and 30 gives -00'30'.
    for (const Case &c : cases)
        EXPECT_EQ(FormatCreationTime(t, c.bias), c.text);
}

// Every shape call, with solid, dashed and hatch pens and brushes, on two
// pages of 8 by 4 inches, and a third page with nothing on it.
void DrawShapes(TdeCustomPDFEngine &engine)
{
    // Colours are TColor values with blue in the high byte, so 0x0000FF is red and 0xFF0000 is
    // blue.
    engine.Pen().Width = 2;
    engine.Brush() = TdeBrush{0x0000FF, TBrushStyle::bsSolid}; // red
    engine.Rectangle(0.5, 0.5, 2.5, 1.5, true);
    engine.Brush() = TdeBrush{0xFF0000, TBrushStyle::bsSolid}; // blue
    engine.Ellipse(3, 0.5, 5, 1.5, true);
    engine.Brush() = TdeBrush{0x00A000, TBrushStyle::bsSolid}; // green
    engine.RoundRect(5.5, 0.5, 7.5, 1.5, 0.5, 0.5, true);
    engine.Pen().Style = TPenStyle::psDash;
    engine.Pen().Color = 0x808080;
    engine.Line(0.5, 2, 7.5, 2);
    engine.Pen().Style = TPenStyle::psSolid;
    engine.Pen().Color = clBlack;
    engine.Brush() = TdeBrush{0x00FFFF, TBrushStyle::bsSolid}; // yellow
    engine.Polygon({{0.5, 3.5}, {1.5, 2.5}, {2.5, 3.5}}, true);
    engine.PolyLine({{3, 3.5}, {3.5, 2.5}, {4, 3.5}, {4.5, 2.5}, {5, 3.5}});
    engine.PolyBezier({{5.5, 3.5}, {5.5, 2.3}, {7.5, 2.3}, {7.5, 3.5}});

    engine.NewPage();
    engine.Arc(0.5, 0.5, 2.5, 2.5, 2.5, 1.5, 1.5, 0.5);
    engine.Brush() = TdeBrush{0xFF0000, TBrushStyle::bsSolid};
    engine.Pie(3, 0.5, 5, 2.5, 5, 1.5, 4, 0.5, true);
    engine.Brush() = TdeBrush{0x0000FF, TBrushStyle::bsSolid};
    engine.Chord(5.5, 0.5, 7.5, 2.5, 7.5, 1.5, 5.5, 1.5, true);
    // Each hatch style gets its own rectangle, 1 inch wide with 0.2 inch gaps, across the second
    // page.
    const TBrushStyle hatches[] = {TBrushStyle::bsHorizontal, TBrushStyle::bsVertical, TBrushStyle::bsFDiagonal,
                                   TBrushStyle::bsBDiagonal,  TBrushStyle::bsCross,    TBrushStyle::bsDiagCross};
    double x = 0.5;
    for (TBrushStyle hatch : hatches) {
        engine.Brush() = TdeBrush{0x800000, hatch}; // navy lines
        engine.Rectangle(x, 2.8, x + 1, 3.6, true);
        x += 1.2;
    }
    engine.NewPage();
}

// A small custom page keeps rendered images to 192 by 96 pixels at 24 dpi.
void UsePage8By4(TdeCustomPDFEngine &engine)
{
    engine.Page().SetPaperSize(TdePaperSize::Custom);
    engine.Page().SetWidth(8);
    engine.Page().SetHeight(4);
}

TEST_F(PdfEngine, ShapeDocumentsPassTheCheckerAtEveryCompressionSetting)
{
    // The whole test depends on qpdf, unlike ExpectCheckerAccepts, so it is skipped rather than
    // passed.
    if (!HasTool("qpdf"))
        GTEST_SKIP() << "qpdf is not installed";
    UsePage8By4(engine);
    struct Setting {
        const char *name;
        bool enabled;
        TdeCompressionLevel level;
        int flagByte; // second byte of the zlib header
    } settings[] = {
        {"off", false, TdeCompressionLevel::clMaxCompress, -1},
        {"fastest", true, TdeCompressionLevel::clFastest, 0x01},
        {"normal", true, TdeCompressionLevel::clNormal, 0x9C},
        {"max", true, TdeCompressionLevel::clMaxCompress, 0xDA},
    };
    // The same engine is reused for all four settings, so each document is also checked for
    // leftover state from the one before.
    for (const Setting &s : settings) {
        SCOPED_TRACE(s.name);
        engine.Compression().Enabled = s.enabled;
        engine.Compression().Level = s.level;
        // DrawShapes ends with NewPage, so the third page is empty. The assertion that there are
        // exactly three pages checks that an empty trailing page is still written.
        const std::string path = WriteToFile(s.name, [&] { DrawShapes(engine); });
        std::string report;
        EXPECT_EQ(RunCommand("qpdf --check '" + path + "'", &report), 0) << report;
        const std::string pdf = ReadFileText(path);
        ExpectCrossReferencesPointAtTheirObjects(pdf);
        const std::vector<std::string> pages = PageContents(pdf);
        ASSERT_EQ(pages.size(), 3u);
        for (const std::string &content : pages)
            EXPECT_TRUE(SavesAndRestoresBalance(content)) << content;
        // Six hatch patterns, one object each, whatever the number of uses.
        EXPECT_NE(ObjectText(pdf, 5).find("/Pattern <</PH "), std::string::npos);
        // Object 6 is the first page, and its /Contents number points at that page's content
        // stream.
        const int contents = IntAfter(ObjectText(pdf, 6), "/Contents ");
        const std::string stream = ObjectText(pdf, contents);
        if (s.enabled) {
            EXPECT_NE(stream.find("/Filter /FlateDecode"), std::string::npos);
            const std::size_t data = stream.find("stream\r\n") + 8;
            // 0x78 is the first byte of a zlib header for deflate with the default window. The
            // second byte's level bits differ by level, which proves the chosen level reached
            // zlib.
            EXPECT_EQ(static_cast<unsigned char>(stream[data]), 0x78);
            EXPECT_EQ(static_cast<unsigned char>(stream[data + 1]), s.flagByte);
        } else {
            // The length object holds the exact size of the content, page end included.
            EXPECT_EQ(stream.find("/Filter"), std::string::npos);
            // /Length is an indirect reference, so its number is read and that object's text is
            // parsed as the length.
            const int length = std::stoi(ObjectText(pdf, IntAfter(stream, "/Length ")));
            EXPECT_EQ(static_cast<std::size_t>(length), pages[0].size());
            // The page end closes the "q" opened by the prologue, as in the byte-exact empty page.
            EXPECT_EQ(pages[0].substr(pages[0].size() - 7), "\r\n\r\nQ\r\n");
        }
    }
}

// Rendered pages against reference images of the same shapes, made once
// from this writer's output and checked by eye.
TEST_F(PdfEngine, RenderedPagesMatchTheReferenceImages)
{
    // The reference images live in TestDataDir and are compared sample by sample after rendering.
    if (!HasTool("pdftoppm"))
        GTEST_SKIP() << "pdftoppm is not installed";
    UsePage8By4(engine);
    const std::string path = WriteToFile("shapes", [&] { DrawShapes(engine); });
    // Only the first two pages are rendered, because the third page is empty.
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::string prefix = (folder / ("page" + std::to_string(page))).string();
        ASSERT_EQ(RunCommand("pdftoppm -r 24 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                      " -singlefile '" + path + "' '" + prefix + "'"),
                  0);
        const Image actual = ReadPPM(prefix + ".ppm");
        const std::string reference =
            tessaran::test::TestDataDir() + "/pdf_shapes_page" + std::to_string(page) + ".ppm";
        // Set to write new references after a deliberate change of the
        // output; look at them before committing.
        if (std::getenv("TESSARAN_WRITE_REFERENCE_IMAGES"))
            fs::copy_file(prefix + ".ppm", reference, fs::copy_options::overwrite_existing);
        const Image expected = ReadPPM(reference);
        // 8 by 4 inches at 24 dpi gives 192 by 96 pixels.
        ASSERT_EQ(actual.Width, 192);
        ASSERT_EQ(actual.Height, 96);
        ASSERT_EQ(expected.Width, actual.Width);
        ASSERT_EQ(expected.Height, actual.Height);
        int differing = 0;
        // A sample counts as different only beyond 48 levels, which allows for anti-aliasing
        // differences between pdftoppm builds.
        for (std::size_t i = 0; i < actual.Rgb.size(); ++i)
            if (std::abs(actual.Rgb[i] - expected.Rgb[i]) > 48)
                ++differing;
        // With 192 × 96 × 3 = 55296 samples, at most 276 may differ.
        EXPECT_LE(differing, static_cast<int>(actual.Rgb.size() / 200)) << "more than 0.5 % of the samples differ";
    }
}

TEST_F(PdfEngine, ACompressionErrorLeavesNoFileBehind)
{
    // The bad level is stored without complaint and only fails when EndDoc compresses the content
    // stream.
    engine.Compression().Level = static_cast<TdeCompressionLevel>(9); // not a level zlib accepts
    engine.SetFileName((folder / "broken").string());
    engine.BeginDoc();
    engine.Line(0, 0, 1, 1);
    EXPECT_THROW(engine.EndDoc(), EZCompressionError);
    // The partly written document must not be left behind under the final name.
    EXPECT_FALSE(fs::exists(folder / "broken.pdf"));
    // The engine survives: a later document with a sound level is written.
    engine.EndDoc();
    engine.Compression().Level = TdeCompressionLevel::clNormal;
    engine.SetFileName((folder / "sound").string());
    engine.BeginDoc();
    engine.Line(0, 0, 1, 1);
    engine.EndDoc();
    EXPECT_TRUE(fs::exists(folder / "sound.pdf"));
}

TEST_F(PdfEngine, PagesNotOutputAreLeftOutOfThePageTree)
{
    // Pages streamed as they are closed, and held until the end.
    for (bool streamed : {true, false}) {
        SCOPED_TRACE(streamed ? "streamed" : "held");
        // The same output is expected whether each page is written when it closes or all pages are
        // held until EndDoc.
        engine.Preferences().SetProcessAfterEachPage(streamed);
        // Page 2 is dropped, so it must take no object numbers. Otherwise the cross-reference
        // check would find an unwritten entry.
        engine.SetPagesToRender("1,3");
        out.Clear();
        const std::string pdf = WriteToStream([&] {
            engine.Line(0, 0, 1, 1);
            engine.NewPage();
            engine.Line(0, 0, 2, 2);
            engine.NewPage();
            engine.Line(0, 0, 3, 3);
        });
        // The two output pages take 6 and 9, because each page uses three numbers: page, content
        // and length.
        EXPECT_EQ(ObjectText(pdf, 2), "<<\r\n/Type/Pages/Count 2/Kids [6 0 R 9 0 R]\r\n>>\r\n");
        const std::vector<std::string> pages = PageContents(pdf);
        ASSERT_EQ(pages.size(), 2u);
        // 3 inches is 216 points, and y is measured up from the bottom of the A4 page: 841.8888 −
        // 216 = 625.8888.
        EXPECT_NE(pages[1].find("216.0000 625.8888 l"), std::string::npos); // the third page's line
        ExpectCrossReferencesPointAtTheirObjects(pdf);
        ExpectCheckerAccepts(pdf);
    }
}

TEST_F(PdfEngine, OutlineFromTheContentsEntries)
{
    std::string pdf = WriteToStream([&] {
        engine.NewPage();
        // AddTOCItem returns the new item's index, and a parent of -1 makes a top-level item. The
        // last two arguments are page and position, and 96 lands 72 points below the page top.
        ASSERT_EQ(engine.AddTOCItem(u"Page one", -1, 1, 96), 0);
        ASSERT_EQ(engine.AddTOCItem(u"Below", 0, 2, 192), 1);
        // This overload takes a link in place of a page and position.
        ASSERT_EQ(engine.AddTOCItem(u"Link", 0, "http://x.org"), 2);
        ASSERT_EQ(engine.AddTOCItem(u"Two", -1, 2, 0), 3);
    });
    // Pages 6 and 9; the root takes the first number after the pages.
    EXPECT_NE(pdf.find("/Type/Catalog/Pages 2 0 R/Outlines 12 0 R/PageMode"), std::string::npos);
    // The root counts the items a reader shows: two top-level items and the
    // two children of the first, which is open.
    EXPECT_EQ(ObjectText(pdf, 12), "<<\r\n/First 13 0 R/Last 14 0 R/Count 4\r\n>>\r\n");
    // 841.8888 − 72 = 769.8888. Page 1 is object 6.
    EXPECT_NE(ObjectText(pdf, 13).find("/Dest [6 0 R /XYZ 0.0000 769.8888 null]"), std::string::npos);
    EXPECT_NE(ObjectText(pdf, 13).find("/First 15 0 R/Last 16 0 R/Count 2"), std::string::npos);
    // Position 192 on page 2, object 9, gives 841.8888 − 144 = 697.8888.
    EXPECT_NE(ObjectText(pdf, 15).find("/Dest [9 0 R /XYZ 0.0000 697.8888 null]"), std::string::npos);
    // The link is written as a URI action with its address as hexadecimal text.
    EXPECT_NE(ObjectText(pdf, 16).find("/A <</S /URI /URI<687474703A2F2F782E6F7267> >>"), std::string::npos);
    ExpectCrossReferencesPointAtTheirObjects(pdf);
    ExpectCheckerAccepts(pdf);

    // A document without contents entries has no outline.
    out.Clear();
    pdf = WriteToStream();
    EXPECT_EQ(pdf.find("/Outlines"), std::string::npos);
    ExpectCrossReferencesPointAtTheirObjects(pdf);
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// Places the items that only the metafile interpreter makes.
class ItemEngine : public TdeCustomPDFEngine {
public:
    // Lets a test add items the public drawing calls never create, and keep a reference to the
    // added item.
    template <typename Item>
    Item &Add(std::unique_ptr<Item> item)
    {
        // The reference is taken before the move, because `item` is empty afterwards.
        Item &ref = *item;
        AddItem(std::move(item));
        return ref;
    }
    // `restore` set with no rectangles is used below to end an earlier clip.
    void Clip(std::vector<TRect> rects, std::uint32_t mode, bool restore = false)
    {
        auto item = std::make_unique<TdeClipItem>();
        item->ClipRects() = std::move(rects);
        item->Mode = mode;
        item->Restore = restore;
        Add(std::move(item));
    }
    // Copies the pen and brush that are current at the call, so later brush changes do not alter
    // this item.
    void Path(TdePathOperation op, std::uint32_t mode = 0)
    {
        auto item = std::make_unique<TdePathItem>();
        item->PathOperation = op;
        item->Mode = mode;
        item->SetPen(Pen());
        item->SetBrush(Brush());
        Add(std::move(item));
    }
};

TEST_F(PdfEngine, ClippedPagesRenderOnlyInsideTheirClipAndStayBalanced)
{
    if (!HasTool("qpdf") || !HasTool("pdftoppm"))
        GTEST_SKIP() << "qpdf or pdftoppm is not installed";
    // This engine is separate from the fixture's, so it needs its own preferences.
    ItemEngine e;
    e.Preferences().SetShowSetupDialog(false);
    e.Preferences().SetOpenAfterCreate(false);
    UsePage8By4(e);
    e.SetFileName((folder / "clipped").string());
    e.BeginDoc();
    // Page 1: a red rectangle over the whole page, clipped to two squares
    // (inches 1-2 and 3-4 across, 1-2 down), then a blue triangle built in
    // a path bracket and filled.
    e.Clip({{96, 96, 384, 192}, {96, 96, 192, 192}, {288, 96, 384, 192}}, ClipModeIntersect);
    e.Brush() = TdeBrush{0x0000FF, TBrushStyle::bsSolid};
    e.Pen().Style = TPenStyle::psClear;
    e.Rectangle(0, 0, 8, 4, true);
    // Ends the clip, so the triangle after it draws unclipped.
    e.Clip({}, 0, true);
    e.Brush() = TdeBrush{0xFF0000, TBrushStyle::bsSolid};
    e.Path(TdePathOperation::poBeginPath);
    e.Polygon({{5, 3.5}, {6, 2.5}, {7, 3.5}}, true);
    e.Path(TdePathOperation::poEndPath);
    // The polygon only builds the path inside the bracket, and this call fills and strokes it in
    // blue.
    e.Path(TdePathOperation::poStrokeAndFillPath);
    // Page 2: nested clip groups and a clip path, left open at the page end,
    // and a mode that cannot clip.
    e.NewPage();
    // These are nested clips: the left half plus the top right quarter, then squares at inches 1-2
    // and 5-6, then a path over inches 0 to 1.5.
    e.Clip({{0, 0, 768, 384}, {0, 0, 384, 384}, {384, 0, 768, 192}}, ClipModeIntersect);
    e.Clip({{0, 0, 768, 384}, {96, 96, 192, 192}, {480, 96, 576, 192}}, ClipModeIntersect);
    e.Path(TdePathOperation::poBeginPath);
    e.Rectangle(0, 0, 1.5, 4, false);
    e.Path(TdePathOperation::poEndPath);
    e.Path(TdePathOperation::poSelectClipPath, ClipModeIntersect);
    // The green sample at 30,36 lies outside this 10-unit rectangle, which shows that mode 3 did
    // not narrow the clip.
    e.Clip({{0, 0, 10, 10}}, 3);
    e.Brush() = TdeBrush{0x00A000, TBrushStyle::bsSolid};
    e.Rectangle(0, 0, 8, 4, true);
    e.EndDoc();

    const std::string path = (folder / "clipped.pdf").string();
    std::string report;
    EXPECT_EQ(RunCommand("qpdf --check '" + path + "'", &report), 0) << report;
    const std::string pdf = ReadFileText(path);
    ExpectCrossReferencesPointAtTheirObjects(pdf);
    for (const std::string &content : PageContents(pdf))
        EXPECT_TRUE(SavesAndRestoresBalance(content)) << content;

    // At 24 dpi one inch is 24 pixels.
    struct Sample {
        int page, x, y;
        unsigned char r, g, b;
    } samples[] = {
        {1, 36, 36, 255, 0, 0},     {1, 84, 36, 255, 0, 0},   {1, 60, 36, 255, 255, 255}, {1, 12, 12, 255, 255, 255},
        {1, 144, 80, 0, 0, 255},    {1, 144, 40, 255, 255, 255},
        {2, 30, 36, 0, 160, 0},     {2, 42, 36, 255, 255, 255}, {2, 126, 36, 255, 255, 255}, {2, 12, 84, 255, 255, 255},
    };
    for (int page = 1; page <= 2; ++page) {
        const std::string prefix = (folder / ("clip" + std::to_string(page))).string();
        ASSERT_EQ(RunCommand("pdftoppm -r 24 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                             " -singlefile '" + path + "' '" + prefix + "'"),
                  0);
        const Image image = ReadPPM(prefix + ".ppm");
        ASSERT_EQ(image.Width, 192);
        for (const Sample &s : samples) {
            if (s.page != page)
                continue;
            // At returns the red, green and blue bytes of one pixel, and each is allowed 8 levels
            // of rendering difference.
            const unsigned char *p = image.At(s.x, s.y);
            EXPECT_NEAR(p[0], s.r, 8) << "page " << page << " at " << s.x << "," << s.y;
            EXPECT_NEAR(p[1], s.g, 8) << "page " << page << " at " << s.x << "," << s.y;
            EXPECT_NEAR(p[2], s.b, 8) << "page " << page << " at " << s.x << "," << s.y;
        }
    }
}

// Numbers no PDF reader accepts never reach the file: huge ones are clamped,
// non-finite shapes are refused at the call, a position that is not a
// number leaves the outline's view as it is and a negative pen draws the
// thinnest line. Bad page settings are refused when set, and a document
// that fails leaves no file.
TEST_F(PdfEngine, BadNumbersNeverReachTheFile)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    engine.Compression().Enabled = false;
    engine.Page().SetPaperSize(TdePaperSize::Custom);
    const double width = engine.Page().Width();
    // Zero, negative, non-finite and 1e300 widths are all refused.
    for (double bad : {nan, inf, -1.0, 0.0, 1e300})
        EXPECT_THROW(engine.Page().SetWidth(bad), std::invalid_argument) << bad;
    EXPECT_THROW(engine.Page().SetHeight(nan), std::invalid_argument);
    EXPECT_THROW(engine.Page().SetLeftMargin(-1), std::invalid_argument);
    // A refused setter leaves the earlier width in place.
    EXPECT_EQ(engine.Page().Width(), width);
    engine.Page().SetPaperSize(TdePaperSize::A4);

    const std::string path = WriteToFile("bad_numbers", [&] {
        EXPECT_THROW(engine.Line(nan, 0, 1, 1), std::invalid_argument);
        EXPECT_THROW(engine.Rectangle(0, inf, 1, 1, false), std::invalid_argument);
        // Finite but huge coordinates are drawn after being clamped to 1e15 rather than refused,
        // as the check for "1000000000000000.0000" below shows.
        engine.Line(-1e300, 1e21, 1e300, -1e21);
        engine.Pen().Width = -5;
        engine.Rectangle(1, 1, 2, 2, false);
        // A NaN position still adds the item. Its destination then keeps the reader's view, as
        // "/XYZ 0.0000 null null" below shows.
        ASSERT_EQ(engine.AddTOCItem(u"Lost", -1, 1, nan), 0);
    });
    const std::string pdf = ReadFileText(path);
    // Exponent forms and non-finite spellings are not valid PDF numbers, so none of them may
    // appear anywhere in the file.
    for (const char *token : {"NAN", "INF", "nan", "inf", "E+", "E-", "e+"})
        EXPECT_EQ(pdf.find(token), std::string::npos) << token;
    EXPECT_NE(pdf.find("1000000000000000.0000"), std::string::npos);
    EXPECT_NE(pdf.find("0.0000 w"), std::string::npos);
    EXPECT_NE(pdf.find("/XYZ 0.0000 null null]"), std::string::npos);
    if (HasTool("qpdf")) {
        std::string report;
        EXPECT_EQ(RunCommand("qpdf --check '" + path + "'", &report), 0) << report;
    }
    if (HasTool("pdftoppm")) {
        std::string report;
        EXPECT_EQ(RunCommand("pdftoppm -r 10 '" + path + "' '" + (folder / "bad").string() + "' 2>&1", &report), 0);
        // pdftoppm writes warnings to stderr, which is merged into the report here, so an empty
        // report means the renderer found nothing to complain about.
        EXPECT_EQ(report, "");
    }
}

// An engine whose output fails once the file has been started.
class FailingEngine : public TdeCustomPDFEngine {
protected:
    // Calls the base first, so the failure comes after the file has been started.
    void BeginDocOutput() override
    {
        TdeCustomPDFEngine::BeginDocOutput();
        throw std::runtime_error("output failed");
    }
};

TEST_F(PdfEngine, ADocumentThatFailsToBeginLeavesNoFile)
{
    FailingEngine failing;
    failing.Preferences().SetShowSetupDialog(false);
    failing.Preferences().SetOpenAfterCreate(false);
    failing.SetFileName((folder / "failed").string());
    EXPECT_THROW(failing.BeginDoc(), std::runtime_error);
    // The document is also reported as not started, so the engine is not left half open.
    EXPECT_FALSE(fs::exists(folder / "failed.pdf"));
    EXPECT_FALSE(failing.IsDocumentStarted());
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// A document that never completes (a drawing call raised and the engine was
// dropped, or a second document failed) leaves no file and no temporary, and
// a finished file of that name from before stays as it was.
TEST_F(PdfEngine, OnlyACompletedDocumentBecomesAFile)
{
    // Lists the folder sorted, so any leftover temporary file shows up in the comparison.
    auto names = [&] {
        std::vector<std::string> found;
        for (const auto &entry : fs::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    {
        // This engine is destroyed at the closing brace without EndDoc, after a drawing call has
        // raised.
        TdeCustomPDFEngine abandoned;
        abandoned.Preferences().SetShowSetupDialog(false);
        abandoned.SetFileName((folder / "abandoned").string());
        abandoned.BeginDoc();
        abandoned.Line(0, 0, 1, 1);
        EXPECT_THROW(abandoned.Line(std::numeric_limits<double>::quiet_NaN(), 0, 1, 1), std::invalid_argument);
    }
    // Neither the abandoned PDF nor any temporary file may remain.
    EXPECT_EQ(names(), std::vector<std::string>{});

    const std::string path = WriteToFile("kept", [&] { engine.Line(0, 0, 1, 1); });
    const std::string before = ReadFileText(path);
    // A second document under the same name now fails at EndDoc.
    engine.Compression().Level = static_cast<TdeCompressionLevel>(9); // not a level zlib accepts
    engine.SetFileName((folder / "kept").string());
    engine.BeginDoc();
    engine.Line(0, 0, 2, 2);
    EXPECT_THROW(engine.EndDoc(), EZCompressionError);
    // The earlier complete file must be unchanged byte for byte, and no other file may appear next
    // to it.
    EXPECT_EQ(ReadFileText(path), before);
    EXPECT_EQ(names(), std::vector<std::string>{"kept.pdf"});
}

} // namespace
} // namespace tessaran
