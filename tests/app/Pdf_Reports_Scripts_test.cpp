// Free texts in every script and style on the system drawing PDF and the
// report's drawing page, read back by an independent reader; a text the
// installed fonts cannot write is told of once per command.

#include "app/Pdf_Reports.h"
#include "docexport/Mutool_Trace.h"
#include "docexport/Pdf_Test_Reader.h"
#include "drawing/MetaFileDrawing_Class.h"
#include "network/Liquid_Network_Fixture.h"
#include "support/qt/Scripted_Dialogs.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace tessaran::test {
namespace {

using pdftest::HasTool;
using pdftest::RunCommand;

const char *const Arabic = "\u0645\u0636\u062e\u0629 \u0627\u0644\u0645\u064a\u0627\u0647";
const char *const Hebrew = "\u05de\u05e9\u05d0\u05d1\u05d4 \u05de\u05d9\u05dd";
// Ethiopic: no face of the suite's set has its letters.
const char *const Ethiopic = "\u1230\u120b\u121d";

// The text as compared: white space dropped.
std::string Squeezed(std::string text)
{
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\f'; });
    return text;
}

class PdfReportsScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports.PleaseWaitMilliseconds = 0;
        auto &c = reports.Context;
        c.Network = &network;
        c.NetworkStates = &states;
        c.Renderer = &renderer;
        c.SnapToGrid = [](int &x, int &y) {
            x = x / 40 * 40;
            y = y / 40 * 40;
        };
        c.RedrawScreen = [] {};
        c.WorkGrid = &grid;
        const int tank = AddTank(network, "Tank", 20, 2);
        const int end = AddSolverNode(network, "End", EndPressure, 0, 0);
        network.GetNode(tank).x = 200;
        network.GetNode(tank).y = 200;
        network.GetNode(end).x = 1200;
        network.GetNode(end).y = 200;
        AddSolverPipe(network, tank, end, 50, 0.1, "P1");
    }

    std::string Path(const char *name) const { return QDir(folder.path()).filePath(name).toStdString(); }

    QTemporaryDir folder;
    TScriptedDialogs dialogs;
    TNetwork network;
    TNetworkStates states;
    TMetaFileDrawing renderer{18060, 12020};
    TPdfReports reports;
    TStringGrid grid;
};

// Arabic and Hebrew free texts in "Italic" and "Bold Italic" print as their
// letters, with no message: no slanted face has Arabic, so the upright face
// that has it writes them.
TEST_F(PdfReportsScripts, SlantedFreeTextsPrintTheirLettersOnTheDrawingAndTheReport)
{
    if (!HasTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils are not installed";
    const TFontStyles styles[] = {{TFontStyle::fsItalic}, {TFontStyle::fsBold, TFontStyle::fsItalic}};
    int y = 400;
    for (const TFontStyles &style : styles)
        for (const char *text : {Arabic, Hebrew}) {
            network.AddFreeText(text, 300, y, clBlack, 14, style);
            y += 120;
        }
    const std::string drawing = Path("drawing.pdf");
    ASSERT_TRUE(reports.PDFCreateFileSystemDrawing(drawing));
    TReportOptions options = network.ReportOptions;
    options.includeCoverSheet = false;
    const std::string report = Path("report.pdf");
    ASSERT_TRUE(reports.PDFCreateFileSpreadsheetResults(report, options));
    for (const std::string &path : {drawing, report}) {
        SCOPED_TRACE(path);
        std::string text;
        ASSERT_EQ(RunCommand("pdftotext -l 1 '" + path + "' -", &text), 0);
        text = Squeezed(text);
        EXPECT_EQ(text.find('?'), std::string::npos) << text;
        std::size_t found = 0;
        for (std::size_t at = text.find(Squeezed(Arabic)); at != std::string::npos;
             at = text.find(Squeezed(Arabic), at + 1))
            ++found;
        EXPECT_EQ(found, 2u) << text;
    }
    EXPECT_TRUE(dialogs.Boxes.empty());
}

// A Thai cover title with a comma and a colon falls to Noto Looped Thai,
// whose marks the shaper moves onto their letters: each glyph of the
// title is drawn where the shaper puts it, not at its pen.
TEST_F(PdfReportsScripts, AThaiCoverTitleIsDrawnWhereTheShaperPutsItsGlyphs)
{
    if (!HasTool("mutool"))
        GTEST_SKIP() << "mupdf-tools are not installed";
    const char *const title = "ความดันน้ำที่ปลายท่อ, ผู้ตรวจสอบ: สมชาย";
    TReportOptions options = network.ReportOptions;
    options.includeCoverSheet = true;
    options.title = title;
    const std::string report = Path("cover.pdf");
    ASSERT_TRUE(reports.PDFCreateFileSpreadsheetResults(report, options));
    const auto pages = pdftest::TracedPages(report);
    ASSERT_FALSE(pages.empty());
    const auto shaped = pdftest::ShaperOf("NotoLoopedThai").Shape(title);
    int drawn = 0;
    for (const pdftest::TracedRun &run : pages.front()) {
        if (run.empty() || run.front().face != "NotoLoopedThai")
            continue;
        ++drawn;
        ASSERT_EQ(run.size(), shaped.size()) << "the title on one line";
        for (std::size_t g = 0; g < run.size(); ++g) {
            SCOPED_TRACE("glyph " + std::to_string(g));
            const double size = run[g].size;
            EXPECT_EQ(run[g].id, shaped[g].id);
            EXPECT_NEAR(run[g].x - run[0].x, (shaped[g].x - shaped[0].x) * size, 0.1);
            EXPECT_NEAR(run[0].y - run[g].y, (shaped[g].y - shaped[0].y) * size, 0.1);
        }
    }
    EXPECT_EQ(drawn, 1);
}

// A free text in a script no installed face has: the drawing and the report
// are made, and each command says once which text it could not write.
TEST_F(PdfReportsScripts, ATextNoFontCanWriteIsToldOncePerCommand)
{
    network.AddFreeText(Ethiopic, 300, 400, clBlack, 14, {});
    network.AddFreeText(Ethiopic, 300, 600, clBlack, 14, {TFontStyle::fsItalic});
    const std::string message = "No installed TrueType font has every character of the text \"" +
                                std::string(Ethiopic) + "\"";
    const std::string drawing = Path("drawing.pdf");
    dialogs.Expect(TDialogKind::Warning,
                   QString::fromStdString("The PDF document was made, but not all of it could be written as "
                                          "given:\r\r" +
                                          drawing + "\r\r" + message + "\r"));
    ASSERT_TRUE(reports.PDFCreateFileSystemDrawing(drawing));
    EXPECT_TRUE(dialogs.AllShown());
    TReportOptions options = network.ReportOptions;
    options.includeCoverSheet = false;
    const std::string report = Path("report.pdf");
    dialogs.Expect(TDialogKind::Warning,
                   QString::fromStdString("The PDF document was made, but not all of it could be written as "
                                          "given:\r\r" +
                                          report + "\r\r" + message + "\r"));
    ASSERT_TRUE(reports.PDFCreateFileSpreadsheetResults(report, options));
    EXPECT_TRUE(dialogs.AllShown());
    // The messages go with the command: the engine raises again afterwards.
    EXPECT_FALSE(reports.dePDFEngine1.OnErrorMessage);
}

} // namespace
} // namespace tessaran::test
