// The PDF documents of the main window: page sizes and fits, the cropped
// drawing metafile, and the report and drawing PDFs read back by
// independent tools (pdfinfo, pdftotext, pdffonts, qpdf, pdftoppm).

#include "app/Pdf_Reports.h"
#include "docexport/Pdf_Test_Reader.h"
#include "drawing/Canvas_Drawings.h"
#include "drawing/MetaFileDrawing_Class.h"
#include "network/Liquid_Network_Fixture.h"
#include "support/qt/Scripted_Dialogs.h"
#include "units/Units.h"

#include <QStandardPaths>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <array>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <filesystem>
#include <sstream>
#include <regex>

#include <sys/stat.h>
#include <unistd.h>

namespace tessaran::test {
namespace {

using pdftest::HasTool;
using pdftest::RunCommand;

// SetPaperSizeInches replaces w and h in place with the paper's inches for the type, turning the
// sheet so its long side lies where the input's long side was. Type 0 turns 10 by 5 into 46.8 by
// 33.1 and 5 by 10 into 33.1 by 46.8. The square 2 by 2 on type 3 comes out 16.5 by 11.7, so a tie
// is taken as wide.
TEST(PdfPageSizes, PaperSizesKeepTheOrientation)
{
    struct Case {
        int type;
        double w, h, expectW, expectH;
    } cases[] = {
        {0, 10, 5, 46.8, 33.1}, {0, 5, 10, 33.1, 46.8}, {3, 2, 2, 16.5, 11.7},
        {3, 1, 2, 11.7, 16.5},  {5, 3, 1, 8.27, 5.83},  {9, 1, 3, 33.1, 46.8},
    };
    for (const Case &c : cases) {
        double w = c.w, h = c.h;
        // w and h are both input and output: their ratio picks the orientation, then they are
        // overwritten.
        SetPaperSizeInches(c.type, w, h);
        EXPECT_DOUBLE_EQ(w, c.expectW) << c.type;
        EXPECT_DOUBLE_EQ(h, c.expectH) << c.type;
    }
}

// ShrinkToFit rescales w and h in place to lie within maxW by maxH. Take {30, 1, 10, 10}: the
// width must come down to at most 10, the height follows at a thirtieth of it, and the closeness
// check below requires w above 5.
TEST(PdfPageSizes, ShrinkToFitScalesDownOnlyAndKeepsTheProportions)
{
    struct Case {
        double w, h, maxW, maxH;
    } cases[] = {{10, 5, 20, 20}, {18061, 12021, 13.2, 9.36}, {400, 4000, 30, 30}, {30, 1, 10, 10}};
    for (const Case &c : cases) {
        double w = c.w, h = c.h;
        ShrinkToFit(w, h, c.maxW, c.maxH);
        EXPECT_LE(w, std::max(c.maxW, c.w <= c.maxW ? c.w : 0.0) + 1e-9);
        EXPECT_LE(h, c.maxH + 1e-9);
        // The aspect ratio survives to 1e-9 in every case, so both sides share one scale factor.
        EXPECT_NEAR(w / h, c.w / c.h, 1e-9);
        // A size that already fits comes back exactly, compared with EXPECT_EQ rather than a
        // tolerance, so ShrinkToFit never enlarges it.
        if (c.w <= c.maxW && c.h <= c.maxH) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        } else {
            // Close to the limit, not halved far below it.
            EXPECT_GT(std::max(w / c.maxW, h / c.maxH), 0.5);
        }
    }
}

// PDFPageSizeForDrawing always returns one of the two orientations of a 16.5 by 11.7 inch sheet.
// With PageOrientationAuto the drawing's shape decides: 1000 by 1000 and 3000 by 1000 go wide,
// while 1000 by 2000 and 900 by 1000 go tall. An explicit choice wins over the shape, so the very
// wide 18000 by 100 drawing still gets the 11.7 inch portrait width.
TEST(PdfPageSizes, OrientationFollowsTheDrawingAndTheChoice)
{
    struct Case {
        double w, h;
        TPageOrientation orientation;
        double pageW;
    } cases[] = {
        {1000, 1000, PageOrientationAuto, 16.5},     {1000, 2000, PageOrientationAuto, 11.7},
        {18000, 100, PageOrientationPortrait, 11.7}, {100, 18000, PageOrientationLandscape, 16.5},
        {3000, 1000, PageOrientationAuto, 16.5},     {900, 1000, PageOrientationAuto, 11.7},
    };
    for (const Case &c : cases) {
        double pw = 0, ph = 0;
        PDFPageSizeForDrawing(c.w, c.h, c.orientation, pw, ph);
        EXPECT_EQ(pw, c.pageW) << c.w << " x " << c.h << " / " << int(c.orientation);
        // The height is the other side of the same sheet.
        EXPECT_EQ(ph, c.pageW == 16.5 ? 11.7 : 16.5);
    }
}

TEST(PdfPageSizes, HeaderTextAndFileNames)
{
    TReportOptions o;
    o.companyName = "Company";
    o.projectName = "Project";
    o.engineerRef = "Ref";
    // On a default TReportOptions all three parts are included. Parts are joined with two spaces,
    // a dash and two spaces, and a part that is left out takes its separator with it, so no dash
    // is ever doubled and nothing at all gives an empty string.
    EXPECT_EQ(PDFHeaderText(o), "Company  -  Project  -  Ref");
    o.includeProjectName = false;
    EXPECT_EQ(PDFHeaderText(o), "Company  -  Ref");
    o.includeCompanyName = o.includeEngineerRef = false;
    EXPECT_EQ(PDFHeaderText(o), "");
    // The report name swaps the file's extension for .pdf and drops the folder; the drawing name
    // adds the prefix TRZ_IMG_ to the same base name.
    EXPECT_EQ(PDFReportFileName("/home/a/plant.trz"), "plant.pdf");
    EXPECT_EQ(PDFDrawingFileName("/home/a/plant.trz"), "TRZ_IMG_plant.pdf");
    // A network never saved: the name its tab shows, never a hidden ".pdf".
    EXPECT_EQ(PDFReportFileName(""), "No Name.pdf");
    EXPECT_EQ(PDFDrawingFileName(""), "TRZ_IMG_No Name.pdf");
    // PDFGetNumDataCols stops counting at the -1 end marker: {3, 4, -1, 5} gives 2, and the 5
    // after the marker is never counted.
    EXPECT_EQ(PDFGetNumDataCols(TReportDataColumns{3, 4, -1, 5}), 2);
    TReportDataColumns full;
    // With no -1 anywhere every entry counts, and the 15 shows the array holds 15 entries.
    full.fill(1);
    EXPECT_EQ(PDFGetNumDataCols(full), 15);
}

TEST(PdfPageSizes, TheTemporaryFolderIsPrivate)
{
    const std::string folder = GetTempFolderPath();
    // The returned path ends in a slash, and callers are expected to append file names to it
    // directly.
    ASSERT_EQ(folder.back(), '/');
    struct stat info {};
    // The slash is stripped so that lstat looks at the folder itself. Because lstat does not
    // follow links, a symbolic link in its place would fail the S_ISDIR check below.
    ASSERT_EQ(::lstat(folder.substr(0, folder.size() - 1).c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Exactly 0700: the owner may read, write and enter, and no group or other bit is set.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());
    // In the user's cache folder, not the temporary folder every user shares.
    const std::string cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation).toStdString() + "/";
    // rfind with a start of 0 is a prefix test: the folder must lie under the user's writable
    // cache location.
    EXPECT_EQ(folder.rfind(cache, 0), 0u) << folder;
}

// The fixture wires TPdfReports to a network, its states, a renderer, a snapping rule, a redraw
// counter and a logo, so each test only has to build its network and call one report command.
class PdfReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports.PleaseWaitMilliseconds = 0;
        auto &c = reports.Context;
        c.Network = &network;
        c.NetworkStates = &states;
        c.Renderer = &renderer;
        // Snaps to the nearest multiple of 40 rather than truncating: 59 gives lround(1.475) = 1,
        // so 40, and 60 gives lround(1.5) = 2, so 80.
        c.SnapToGrid = [](int &x, int &y) {
            x = static_cast<int>(std::lround(x / 40.0)) * 40;
            y = static_cast<int>(std::lround(y / 40.0)) * 40;
        };
        // Counts redraws, so the metafile tests can check how often the screen was asked to
        // repaint.
        c.RedrawScreen = [this] { ++redraws; };
        // The drawing page test looks for this caption on the rendered page.
        c.ResultsKeyText = "Flow (m3/s)";
        // A 64 by 32 bitmap is encoded as a JPEG so the reports have a logo image to place.
        logo.LoadFromBytes(EncodeJpeg(TBitmap(64, 32), 90, false));
        c.Logo = &logo;
    }

    // A tank at each edge of the drawing feeding a joint in the middle,
    // solved: each tank's labels (name, tank line, pressure) reach past it.
    void BuildTanksAtTheEdges()
    {
        // The hub sits at 800, 800; the tanks stand 600 points to its left and right and 400
        // points above and below it.
        const int hub = AddSolverNode(network, "Hub", Joint, 0, 0.01);
        network.GetNode(hub).x = 800;
        network.GetNode(hub).y = 800;
        const std::pair<const char *, std::array<int, 2>> tanks[] = {{"WestTank", {200, 800}},
                                                                     {"EastTank", {1400, 800}},
                                                                     {"NorthTank", {800, 400}},
                                                                     {"SouthTank", {800, 1200}}};
        for (const auto &[name, at] : tanks) {
            const int tank = AddTank(network, name, 20, 2, 0.5);
            network.GetNode(tank).x = at[0];
            network.GetNode(tank).y = at[1];
            // Pipe names are P plus the tank's first letter: PW, PE, PN and PS.
            AddSolverPipe(network, tank, hub, 50, 0.1, std::string("P") + name[0]);
        }
        bool solved = false, solutionOk = false;
        TResultsLog log, privateLog;
        // The labels checked later include pressures, so the network must solve first; results
        // mode is switched on only once it has.
        network.SolveNetwork(solved, solutionOk, log, privateLog);
        ASSERT_TRUE(solved);
        reports.Context.ResultsMode = true;
    }

    // One word's box in PDF points with the origin at the top left, as pdftotext -bbox reports it.
    struct TWord {
        double xMin, yMin, xMax, yMax;
        std::string text;
    };
    // The words of one page with their boxes in points, as pdftotext finds them.
    std::vector<TWord> Words(const std::string &path, int page)
    {
        // -bbox makes pdftotext write HTML with one word element per word; -f and -l with the same
        // number keep to one page, and the final - sends the output to standard output.
        const std::string html = Run("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                     " '" + path + "' -");
        static const std::regex word("<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
                                     "yMax=\"([-0-9.]+)\">([^<]*)</word>");
        std::vector<TWord> words;
        // Each regex match becomes one TWord, kept in the order pdftotext lists them.
        for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
            words.push_back(TWord{std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                                  std::stod((*it)[4]), (*it)[5]});
        return words;
    }

    // Every word of the page lies on the page and is painted there (a
    // clipped word has no ink); each tank's name and its pressure are among
    // them.
    void ExpectWholeLabels(const std::string &path, int page, double pageWidth, double pageHeight, int dpi = 288)
    {
        const std::vector<TWord> words = Words(path, page);
        const std::string prefix = QDir(folder.path()).filePath("page").toStdString();
        ASSERT_EQ(RunCommand("pdftoppm -r " + std::to_string(dpi) + " -singlefile -png -f " + std::to_string(page) +
                             " -l " + std::to_string(page) + " '" + path + "' '" + prefix + "'"),
                  0);
        const QImage image(QString::fromStdString(prefix + ".png"));
        ASSERT_FALSE(image.isNull());
        // k turns points into pixels: at the default 288 dpi it is 4, so a word spanning x 10 to
        // 20 points covers pixel columns 40 to 80.
        const double k = dpi / 72.0;
        for (const TWord &w : words) {
            SCOPED_TRACE(w.text);
            EXPECT_GE(w.xMin, 0);
            EXPECT_GE(w.yMin, 0);
            EXPECT_LE(w.xMax, pageWidth);
            EXPECT_LE(w.yMax, pageHeight);
            // Counts pixels darker than grey 240 inside the word's box, with the box clamped to
            // the image. A word whose box lies on the page but whose glyphs were clipped away
            // counts no ink and fails.
            int ink = 0;
            for (int y = std::max(0, int(w.yMin * k)); y <= std::min(image.height() - 1, int(w.yMax * k)); ++y)
                for (int x = std::max(0, int(w.xMin * k)); x <= std::min(image.width() - 1, int(w.xMax * k)); ++x)
                    ink += qGray(image.pixel(x, y)) < 240 ? 1 : 0;
            EXPECT_GT(ink, 0);
        }
        const std::string unit = unitName(network.ConfigOptions.UnitOfPressure);
        // The part of the unit name before its first space; when there is no space, find returns
        // npos and substr keeps the whole name.
        const std::string unitWord = unit.substr(0, unit.find(' '));
        for (const char *name : {"WestTank", "EastTank", "NorthTank", "SouthTank"}) {
            SCOPED_TRACE(name);
            // The name, and below it the tank line and the pressure, each
            // ending in a pressure unit.
            const auto at = std::find_if(words.begin(), words.end(), [&](const TWord &w) { return w.text.rfind(name, 0) == 0; });
            // On failure, every word of the page is printed, separated by spaces.
            ASSERT_NE(at, words.end()) << std::accumulate(words.begin(), words.end(), std::string(),
                                                          [](std::string all, const TWord &w) {
                                                              return all + w.text + " ";
                                                          });
            // The name word's height serves as the unit for the search window below.
            const double line = at->yMax - at->yMin;
            int unitsBelow = 0;
            // Unit words are counted only in a window around the name: their top lies below the
            // name's middle, their bottom within three line heights under it, and horizontally
            // they run from ten line heights left to twenty right. With a 10 point name the window
            // reaches 30 points down. Two are needed: the tank line and the pressure.
            for (const TWord &w : words)
                if (w.text.rfind(unitWord, 0) == 0 && w.yMin > at->yMax - 0.5 * line &&
                    w.yMax < at->yMax + 3 * line && w.xMin > at->xMin - 10 * line && w.xMax < at->xMax + 20 * line)
                    ++unitsBelow;
            EXPECT_GE(unitsBelow, 2);
        }
    }

    // A tank feeding a chain of pipes down to an end pressure, solved.
    void BuildChain(int pipes)
    {
        int previous = AddTank(network, "Tank", 30, 2);
        for (int i = 1; i <= pipes; ++i) {
            const bool last = i == pipes;
            // Only the last node is an end pressure; every earlier node is a joint.
            const int node = AddSolverNode(network, "N" + std::to_string(i), last ? EndPressure : Joint, 0,
                                           last ? 0 : 0.0001);
            AddSolverPipe(network, previous, node, 50, 0.1, "P" + std::to_string(i));
            previous = node;
        }
        int i = 0;
        // Nodes are placed in visiting order, in rows of 25 spaced 400 apart, with rows 600 apart.
        // The 27th node visited (i = 26) lands at x 800, y 1000. BuildChain(100) visits 101 nodes,
        // which fill five rows.
        for (int id = network.GetNextNodeId(0); id > 0; id = network.GetNextNodeId(id), ++i) {
            network.GetNode(id).x = 400 + (i % 25) * 400;
            network.GetNode(id).y = 400 + (i / 25) * 600;
        }
        bool solved = false, solutionOk = false;
        TResultsLog log, privateLog;
        network.SolveNetwork(solved, solutionOk, log, privateLog);
        ASSERT_TRUE(solved);
        reports.Context.ResultsMode = true;
    }

    // The exit status is dropped and the output returned either way, so callers judge by what the
    // output contains.
    std::string Run(const std::string &command)
    {
        std::string out;
        RunCommand(command, &out);
        return out;
    }

    QTemporaryDir folder;
    TScriptedDialogs dialogs;
    TNetwork network;
    TNetworkStates states;
    TMetaFileDrawing renderer{18060, 12020};
    TPdfReports reports;
    TJPEGImage logo;
    int redraws = 0;
};

TEST_F(PdfReports, TheDrawingMetafileIsCroppedAndLeavesEveryItemWhereItWas)
{
    TMetafile empty;
    // With no nodes the metafile keeps the full width, 18061, one more than the renderer's 18060.
    reports.PDFGenerateMetaFile(empty);
    EXPECT_EQ(empty.Width, 18061);

    BuildChain(5);
    // Node positions are recorded before the metafile is made, to prove afterwards that making it
    // moved nothing.
    std::vector<std::pair<int, int>> before;
    for (int id = network.GetNextNodeId(0); id > 0; id = network.GetNextNodeId(id))
        before.emplace_back(network.GetNode(id).x, network.GetNode(id).y);
    const int redrawsBefore = redraws;
    TMetafile metafile;
    reports.PDFGenerateMetaFile(metafile);
    std::vector<std::pair<int, int>> after;
    for (int id = network.GetNextNodeId(0); id > 0; id = network.GetNextNodeId(id)) {
        after.emplace_back(network.GetNode(id).x, network.GetNode(id).y);
        EXPECT_FALSE(network.GetNode(id).Selected);
    }
    EXPECT_EQ(after, before);
    // Exactly one redraw per metafile.
    EXPECT_EQ(redraws, redrawsBefore + 1);
    // Cropped to the nodes' extent from the grid point at the origin.
    EXPECT_LT(metafile.Width, 18061);
    // BuildChain(5) spreads six nodes from x 400 to 2400, so a cropped width above 1600 still
    // holds them all.
    EXPECT_GT(metafile.Width, 5 * 400 - 400);
    EXPECT_FALSE(metafile.Empty());
}

TEST_F(PdfReports, ASelectionOpenOnTheScreenIsNotInTheDocument)
{
    BuildChain(5);
    TMetafile plain;
    reports.PDFGenerateMetaFile(plain);

    // A selection frame dragged around part of the chain with the selection
    // tool, which also marks every node on the screen.
    states.DrawingObject = DrawingSelection;
    states.SelectionStatus = 2;
    states.SelectionStartX = 300;
    states.SelectionStartY = 300;
    states.SelectionEndX = 1300;
    states.SelectionEndY = 500;
    TMetafile screen;
    {
        // A separate drawing made with the dragged states stands in for the screen; the fixture's
        // renderer is left alone.
        TMetaFileDrawing onScreen{18060, 12020};
        onScreen.DrawMetaFileFromNetwork(network, states, true, false, false, 0, false);
        screen = onScreen.MetaFile;
    }
    TMetafile selected;
    reports.PDFGenerateMetaFile(selected);
    // Redrawing with default states gives the unselected picture; the assert that follows proves
    // the selection really changes what is drawn.
    renderer.DrawMetaFileFromNetwork(network, TNetworkStates{}, true, false, false, 0, false);
    ASSERT_FALSE(screen.Bytes() == renderer.MetaFile.Bytes()); // the screen shows the selection
    // The document's metafile is byte for byte the one made before the selection, with the same
    // cropped size.
    EXPECT_TRUE(selected.Bytes() == plain.Bytes());
    EXPECT_EQ(selected.Width, plain.Width);
    EXPECT_EQ(selected.Height, plain.Height);
}

TEST_F(PdfReports, AFailedDrawingMetafileStillLeavesEveryItemWhereItWas)
{
    // A node far beyond the sheet (as a damaged file can hold) makes a
    // drawing too large to record.
    BuildChain(3);
    // The second node visited, the first after the tank, is pushed a thousand million units out.
    const int far = network.GetNextNodeId(network.GetNextNodeId(0));
    network.GetNode(far).x = 1000000000;
    std::vector<std::pair<int, int>> before;
    for (int id = network.GetNextNodeId(0); id > 0; id = network.GetNextNodeId(id))
        before.emplace_back(network.GetNode(id).x, network.GetNode(id).y);
    // The message is expected exactly as written, spelling included.
    dialogs.Expect(TDialogKind::Information, "Error occured while generated internal PDF Metafile.");
    TMetafile metafile;
    reports.PDFGenerateMetaFile(metafile);
    std::vector<std::pair<int, int>> after;
    for (int id = network.GetNextNodeId(0); id > 0; id = network.GetNextNodeId(id))
        after.emplace_back(network.GetNode(id).x, network.GetNode(id).y);
    // Even when recording fails, every node ends where it started.
    EXPECT_EQ(after, before);
    EXPECT_GE(redraws, 1);
}

TEST_F(PdfReports, AWrappedCellIsEstimatedFromItsLinesAndLength)
{
    // Inches, so the scanned widths below are in inches and are converted to native units before
    // splitting.
    reports.dePDFEngine1.SetMeasurementUnit(TdeUnitType::muInches);
    const std::string text = "Forty characters of text in a grid cell.";
    ASSERT_EQ(text.size(), 40u);
    const TFont font = reports.dePDFEngine1.Font();
    const double lineHeight = reports.dePDFEngine1.TextHeight(QString::fromStdString(text).toStdU16String());
    // The narrowest width at which the text takes three lines.
    double width = 0;
    // Scanning down from 3 inches in steps of 0.01, the first width that splits the text into
    // exactly three lines is kept.
    for (double w = 3.0; w > 0.1; w -= 0.01) {
        std::vector<WideString> lines;
        reports.dePDFEngine1.SplitTextToWidth(QString::fromStdString(text).toStdU16String(), lines, font, false,
                                              w * reports.dePDFEngine1.NativeConversionFactor(),
                                              w * reports.dePDFEngine1.NativeConversionFactor());
        if (lines.size() == 3) {
            width = w;
            break;
        }
    }
    ASSERT_GT(width, 0);
    // At that width the calculated row height is six line heights, twice the three lines the text
    // wraps to; a short text in a 3 inch cell gets one line height.
    EXPECT_NEAR(reports.PDFGetCalculatedTableRowHeight(text, width, font), 6 * lineHeight, 1e-9);
    EXPECT_NEAR(reports.PDFGetCalculatedTableRowHeight("short", 3, font),
                reports.dePDFEngine1.TextHeight(u"short"), 1e-9);
}

TEST_F(PdfReports, TheReportHasACoverSheetHeadersFootersAndTablesOverPages)
{
    if (!HasTool("pdftotext") || !HasTool("pdfinfo"))
        GTEST_SKIP() << "poppler-utils are not installed";
    // A hundred pipes give tables long enough to run over several pages.
    BuildChain(100);
    TReportOptions &o = network.ReportOptions;
    o.companyName = "Company";
    o.projectName = "Project";
    o.engineerRef = "Ref";
    // With the engineer reference left out, the header reads Company, dash, Project.
    o.includeEngineerRef = false;
    o.includePageCount = true;
    o.includeDate = false;
    o.includeLogInfo = true;
    // A list that begins with its end marker leaves its table out.
    o.fluidDataColumns.fill(-1);
    TStringGrid grid;
    reports.Context.WorkGrid = &grid;
    const std::string path = QDir(folder.path()).filePath("report.pdf").toStdString();
    ASSERT_TRUE(reports.PDFCreateFileSpreadsheetResults(path, o));
    // After a successful write the report is opened once, at the path just written.
    ASSERT_EQ(dialogs.Opened.size(), 1u);
    EXPECT_EQ(dialogs.Opened[0].toStdString(), path);

    const std::string info = Run("pdfinfo '" + path + "'");
    // 1188 by 842.4 points is 16.5 by 11.7 inches at 72 points per inch.
    EXPECT_NE(info.find("1188 x 842.4 pts"), std::string::npos) << info;
    const std::smatch pages = [&] {
        std::smatch m;
        std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"));
        return m;
    }();
    ASSERT_FALSE(pages.empty());
    const int pageCount = std::stoi(pages[1]);

    const std::string cover = Run("pdftotext -f 1 -l 1 '" + path + "' -");
    EXPECT_NE(cover.find(o.title), std::string::npos);
    const std::regex header("Company +- +Project");
    // The cover page carries neither the header nor a page number.
    EXPECT_FALSE(std::regex_search(cover, header));
    EXPECT_EQ(cover.find("Page 1"), std::string::npos);

    const std::string second = Run("pdftotext -f 2 -l 2 '" + path + "' -");
    EXPECT_TRUE(std::regex_search(second, header)) << second;
    EXPECT_NE(second.find("Page 2 of "), std::string::npos) << second;
    // The footer names the program and no web site, which it has none of.
    EXPECT_NE(second.find("Designed using Tessaran"), std::string::npos);
    EXPECT_EQ(second.find("www."), std::string::npos) << second;

    // The pipe table: its heading, a pipe's id and flow, and its titles
    // repeated on every page it runs over.
    TStringGrid pipes;
    int finish = 0;
    // The pipe summary grid is filled the same way the report fills it, so its cells can be looked
    // for in the report's text.
    network.PopulateStringGridPipeSummaryResults(pipes, 0, finish);
    const std::string all = Run("pdftotext '" + path + "' -");
    EXPECT_NE(all.find("Pipe Data"), std::string::npos);
    EXPECT_NE(all.find(pipes.Cell(7, 2)), std::string::npos) << pipes.Cell(7, 2);
    EXPECT_NE(all.find("Results Log Summary"), std::string::npos);
    const std::string flowTitle = pipes.Cell(7, 0);
    int pagesWithTitle = 0;
    // Counts the pages whose text holds the flow column's title; a table running over several
    // pages must repeat it at least three times.
    for (int page = 1; page <= pageCount; ++page) {
        const std::string text =
            Run("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + path + "' -");
        if (text.find(flowTitle) != std::string::npos)
            ++pagesWithTitle;
    }
    EXPECT_GE(pagesWithTitle, 3) << flowTitle;

    // qpdf and pdffonts are optional: these checks run only where the tools exist.
    if (HasTool("qpdf")) {
        EXPECT_EQ(RunCommand("qpdf --check '" + path + "' >/dev/null"), 0);
    }
    if (HasTool("pdffonts")) {
        const std::string fonts = Run("pdffonts '" + path + "'");
        EXPECT_NE(fonts.find("Verdana"), std::string::npos) << fonts;
    }
}

// The drawing page of a report in results mode carries the results key:
// its title, the key's caption and, with result colours on, the colour scale.
TEST_F(PdfReports, TheDrawingPageCarriesTheResultsAndColourKeys)
{
    if (!HasTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils are not installed";
    BuildChain(3);
    TStringGrid grid;
    reports.Context.WorkGrid = &grid;
    // Replaces the colour key drawer with one that records each rectangle it is given and writes a
    // marker text, so the rendered page shows whether the key was drawn.
    std::vector<std::array<int, 4>> keys;
    reports.Context.DrawResultsColorKey = [&](TCanvas &canvas, int x1, int y1, int x2, int y2, int textSize, TColor,
                                              TColor, int) {
        keys.push_back({x1, y1, x2, y2});
        DrawCanvasText(canvas, x1 + 40, y1 + 4, "Scale 0.25 to 4.75", clBlack, textSize);
    };
    TReportOptions &o = network.ReportOptions;
    o.fluidDataColumns.fill(-1);
    for (const bool colours : {true, false}) {
        keys.clear();
        network.ConfigOptions.UseResultsColors = colours;
        const std::string path =
            QDir(folder.path()).filePath(colours ? "coloured.pdf" : "plain.pdf").toStdString();
        ASSERT_TRUE(reports.PDFCreateFileSpreadsheetResults(path, o));
        std::string drawingPage;
        // Only the first three pages are searched, and the search stops at the first page that
        // holds the key's title.
        for (int page = 1; page <= 3 && drawingPage.find("Tessaran Results Key") == std::string::npos; ++page)
            drawingPage =
                Run("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + path + "' -");
        EXPECT_NE(drawingPage.find("Tessaran Results Key"), std::string::npos) << drawingPage;
        EXPECT_NE(drawingPage.find("Flow (m3/s)"), std::string::npos) << drawingPage;
        EXPECT_EQ(drawingPage.find("Scale 0.25 to 4.75") != std::string::npos, colours) << drawingPage;
        // With colours on, the key is drawn once into 400, 0 to 1000, 100; with colours off it is
        // never drawn.
        const std::vector<std::array<int, 4>> expected =
            colours ? std::vector<std::array<int, 4>>{{400, 0, 1000, 100}} : std::vector<std::array<int, 4>>{};
        EXPECT_EQ(keys, expected);
    }
}

TEST_F(PdfReports, TheDrawingIsOneA0PageAndAMissingViewerIsReported)
{
    if (!HasTool("pdfinfo") || !HasTool("pdftoppm"))
        GTEST_SKIP() << "poppler-utils are not installed";
    BuildChain(8);
    const std::string path = QDir(folder.path()).filePath(QString::fromStdString(PDFDrawingFileName("net.trz")))
                                 .toStdString();
    // Opening the file is made to fail, so the command must show the missing viewer message and
    // still return true.
    dialogs.OpenSucceeds = false;
    dialogs.Expect(TDialogKind::Information,
                   "Cannot find a PDF viewer, which is required to view PDF files.\r\rInstall a PDF viewer from "
                   "your distribution's software packages.\r\rOnce you have a PDF viewer the customized PDF file "
                   "will open automatically\r\rFor now the PDF report file has been saved to:\r\r" +
                       QString::fromStdString(path) + "\r");
    ASSERT_TRUE(reports.PDFCreateFileSystemDrawing(path));
    const std::string info = Run("pdfinfo '" + path + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+1\\n"))) << info;
    // A0 landscape (46.8 by 33.1 inches) for the wide drawing, whatever the print set-up's paper.
    EXPECT_TRUE(std::regex_search(info, std::regex("Page size:\\s+3369\\.6\\d* x 2383\\.2\\d* pts"))) << info;
    // With the cover-sheet option the one page has no header or footer.
    EXPECT_EQ(Run("pdftotext '" + path + "' -").find("Designed using"), std::string::npos);

    // The drawing shows on the rendered page: dark pixels inside the page.
    const std::string prefix = QDir(folder.path()).filePath("drawing").toStdString();
    // Without -singlefile, pdftoppm adds the page number, so the file is named prefix-1.png.
    ASSERT_EQ(RunCommand("pdftoppm -r 10 -png '" + path + "' '" + prefix + "'"), 0);
    QImage page(QString::fromStdString(prefix + "-1.png"));
    ASSERT_FALSE(page.isNull());
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    // At 10 dpi a drawn network leaves at least a few pixels darker than mid grey.
    EXPECT_GT(dark, 5);
}

} // namespace
} // namespace tessaran::test

namespace tessaran::test {
namespace {

// Names from a network file and a report-options file add no syntax to the
// report or the drawing: no action the program did not write, and the
// texts still read back whole. Both embed their fonts as subsets.
TEST_F(PdfReports, HostileNamesAddNoActionsAndFontsAreSubsets)
{
    if (!HasTool("pdftotext") || !HasTool("qpdf") || !HasTool("pdffonts"))
        GTEST_SKIP() << "poppler-utils or qpdf are not installed";
    BuildChain(3);
    // The company name holds PDF dictionary syntax with unbalanced parentheses and backslashes;
    // the node and project names hold backslashes too.
    const std::string hostile = "C:\\a.b)>>/AA<</PO<</S/JavaScript/JS(app.alert(3))>>>>/A<</F(";
    network.GetNode(network.GetNextNodeId(0)).Name = "C:\\x.exe";
    TReportOptions &o = network.ReportOptions;
    o.companyName = hostile;
    o.projectName = "d:\\run.bat";
    o.includeCompanyName = true;
    o.includeProjectName = true;
    TStringGrid grid;
    reports.Context.WorkGrid = &grid;
    const std::string report = QDir(folder.path()).filePath("report.pdf").toStdString();
    ASSERT_TRUE(reports.PDFCreateFileSpreadsheetResults(report, o));
    const std::string drawing =
        QDir(folder.path()).filePath(QString::fromStdString(PDFDrawingFileName("net.trz"))).toStdString();
    ASSERT_TRUE(reports.PDFCreateFileSystemDrawing(drawing));
    for (const std::string &path : {report, drawing}) {
        SCOPED_TRACE(path);
        std::string check;
        EXPECT_EQ(RunCommand("qpdf --check '" + path + "'", &check), 0) << check;
        // qpdf dumps every object as JSON; each action name is searched for as a whole JSON
        // string, so it must appear nowhere among the objects.
        const std::string json = Run("qpdf --json --json-key=objects '" + path + "'");
        ASSERT_NE(json.find("\"objects\""), std::string::npos);
        for (const char *name : {"\"/Launch\"", "\"/JavaScript\"", "\"/AA\"", "\"/OpenAction\"", "\"/JS\""})
            EXPECT_EQ(json.find(name), std::string::npos) << name;
        std::istringstream fonts(Run("pdffonts '" + path + "'"));
        int rows = 0;
        // pdffonts lists one font per row; a subset font's name starts with a six letter tag and a
        // plus sign, so the seventh character of each TrueType row must be +.
        for (std::string row; std::getline(fonts, row);)
            if (row.find("TrueType") != std::string::npos) {
                ++rows;
                EXPECT_TRUE(row.size() > 7 && row[6] == '+') << row;
            }
        EXPECT_GE(rows, 1);
    }
    const std::string text = Run("pdftotext '" + report + "' -");
    // The report's text gives back the whole company name, backslashes and parentheses included,
    // so the name's characters were written as text.
    EXPECT_NE(text.find(hostile), std::string::npos) << text;
    EXPECT_NE(text.find("C:\\x.exe"), std::string::npos);
    // Subsets, not whole font files: a short report stays small.
    EXPECT_LT(std::filesystem::file_size(report), 400u * 1024);
}

} // namespace
} // namespace tessaran::test

namespace tessaran::test {
namespace {

// Tanks at every edge of the drawing keep their labels whole: on the drawing
// PDF, an A0 page whatever the print set-up's paper, and on the report's
// drawing page. The drawing PDF shrinks the drawing to 0.8 of the page and
// no further; it never enlarges it to fill the page.
TEST_F(PdfReports, LabelsAtTheDrawingsEdgesAreWholeOnTheA0DrawingAndTheReport)
{
    if (!HasTool("pdfinfo") || !HasTool("pdftotext") || !HasTool("pdftoppm"))
        GTEST_SKIP() << "poppler-utils are not installed";
    BuildTanksAtTheEdges();
    // 3369.6 by 2383.2 points.
    const double pageWidth = 46.8 * 72, pageHeight = 33.1 * 72; // points, landscape: the drawing is wider
    const std::string path = QDir(folder.path()).filePath("drawing.pdf").toStdString();
    ASSERT_TRUE(reports.PDFCreateFileSystemDrawing(path));
    const std::string info = Run("pdfinfo '" + path + "'");
    std::smatch size;
    ASSERT_TRUE(std::regex_search(info, size, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))) << info;
    EXPECT_NEAR(std::stod(size[1]), pageWidth, 1.0);
    EXPECT_NEAR(std::stod(size[2]), pageHeight, 1.0);
    // At 72 dpi a point is one pixel, so word boxes map directly onto the render.
    ExpectWholeLabels(path, 1, pageWidth, pageHeight, 72);

    // What is painted, drawing and labels, spans at most 0.8 of the page
    // each way and comes close to it one way: shrunk to fit, not stretched
    // to fill the page.
    const std::string prefix = QDir(folder.path()).filePath("extent").toStdString();
    // At 18 dpi the page renders at about 842 by 596 pixels; the box enclosing every pixel darker
    // than grey 240 measures what was painted.
    ASSERT_EQ(RunCommand("pdftoppm -r 18 -singlefile -png '" + path + "' '" + prefix + "'"), 0);
    const QImage image(QString::fromStdString(prefix + ".png"));
    ASSERT_FALSE(image.isNull());
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 240) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left);
    const double across = (right - left + 1.0) / image.width(), down = (bottom - top + 1.0) / image.height();
    EXPECT_LE(across, 0.8 + 0.01);
    EXPECT_LE(down, 0.8 + 0.01);
    // At least one side must exceed 0.6 of the page, so a drawing shrunk far below the 0.8 limit
    // fails.
    EXPECT_GT(std::max(across, down), 0.6);
    // Centred across the page.
    EXPECT_NEAR((left + right + 1) / 2.0 / image.width(), 0.5, 0.05);

    TReportOptions options = network.ReportOptions;
    options.includeCoverSheet = false;
    // Every table is switched off, and the cover sheet is off too, so page 1 of the report is its
    // drawing page.
    for (auto flag : {&TReportOptions::includeFluidData, &TReportOptions::includePumpData,
                      &TReportOptions::includePumpGraph, &TReportOptions::includePipeData,
                      &TReportOptions::includeEnergyData, &TReportOptions::includeNodeData,
                      &TReportOptions::includePipeFactors, &TReportOptions::includePipeFittings,
                      &TReportOptions::includePipeMaterials, &TReportOptions::includeComponents,
                      &TReportOptions::includeFCVs, &TReportOptions::includePRVs, &TReportOptions::includeBPVs,
                      &TReportOptions::includeLogInfo})
        options.*flag = false;
    TStringGrid grid;
    reports.Context.WorkGrid = &grid;
    const std::string report = QDir(folder.path()).filePath("report.pdf").toStdString();
    ASSERT_TRUE(reports.PDFCreateFileSpreadsheetResults(report, options));
    // The report's drawing page is 16.5 by 11.7 inches, checked at the default 288 dpi.
    ExpectWholeLabels(report, 1, 16.5 * 72, 11.7 * 72);
}

} // namespace
} // namespace tessaran::test
