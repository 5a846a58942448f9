// The PDF commands of the main window, run as the user runs them: the
// results PDF button opens the report options dialog, "Create PDF Report"
// makes the report in the user's private cache folder and the desktop opens it.

#include "Main_Window_Fixture.h"

#include "app/Pdf_Reports.h"
#include "app/Print_Images.h"
#include "app/Report_Options_Form.h"
#include "app/Results_Log_Form.h"
#include "docexport/Pdf_Test_Reader.h"
#include "drawing_qt/Reference_Image.h"
#include "network/Liquid_Network_Fixture.h"
#include "support/Test_Paths.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <regex>

namespace tessaran::test {
namespace {

using pdftest::HasTool;
using pdftest::RunCommand;

class MainWindowReports : public MainWindowTest {};

TEST_F(MainWindowReports, TheResultsPdfButtonMakesTheReportAndOpensIt)
{
    TNetwork &network = *form->CurrentNetwork;
    const int tank = AddTank(network, "Tank", 30, 2);
    const int out = AddSolverNode(network, "Out", EndPressure, 5);
    network.GetNode(tank).x = 800;
    network.GetNode(tank).y = 800;
    network.GetNode(out).x = 2000;
    network.GetNode(out).y = 1200;
    const int pipe = AddSolverPipe(network, tank, out, 200, 0.1, "Main");
    bool solved = false, solutionOk = false;
    TResultsLog log, privateLog;
    network.SolveNetwork(solved, solutionOk, log, privateLog);
    ASSERT_TRUE(solved);
    form->ResultsMode = true;
    form->BitBtnResultsPDF->setEnabled(true);
    form->PDFFirstReportPending = false;
    // The header's date would change the drawing page from day to day.
    network.ReportOptions.includeDate = false;

    QTimer::singleShot(0, [&] {
        auto *dialog = form->findChild<TFormPDFConfig *>();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPushButton *>("BitBtnCreatePDF")->click();
    });
    form->BitBtnResultsPDF->click();

    ASSERT_EQ(dialogs.Opened.size(), 1u);
    const QString path = dialogs.Opened[0];
    // A network never saved gives its report the name its tab shows.
    EXPECT_TRUE(path.endsWith("/No Name.pdf")) << path.toStdString();
    EXPECT_TRUE(QFile::exists(path));
    if (!HasTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils are not installed";
    std::string text;
    RunCommand("pdftotext '" + path.toStdString() + "' -", &text);
    TStringGrid grid;
    int finish = 0;
    network.PopulateStringGridPipeSummaryResults(grid, 0, finish);
    EXPECT_NE(text.find("Pipe Data"), std::string::npos);
    EXPECT_NE(text.find(std::to_string(pipe)), std::string::npos);
    EXPECT_NE(text.find(grid.Cell(7, 2)), std::string::npos) << grid.Cell(7, 2);
    // The drawing page against its reference rendering.
    if (HasTool("pdftoppm")) {
        const QString prefix = folder.filePath("page");
        ASSERT_EQ(RunCommand("pdftoppm -r 30 -png -f 2 -l 2 '" + path.toStdString() + "' '" +
                             prefix.toStdString() + "'"),
                  0);
        QImage page(prefix + "-02.png");
        if (page.isNull())
            page = QImage(prefix + "-2.png");
        ASSERT_FALSE(page.isNull());
        const QString reference = QString::fromStdString(tessaran::test::TestDataDir() + "/app/report_drawing_page.png");
        if (std::getenv("TESSARAN_WRITE_REFERENCES")) {
            ASSERT_TRUE(page.save(reference));
        }
        const QImage expected(reference);
        ASSERT_FALSE(expected.isNull()) << "missing reference " << reference.toStdString();
        EXPECT_LE(DifferingShare(page.convertToFormat(QImage::Format_RGB32),
                                 expected.convertToFormat(QImage::Format_RGB32)),
                  0.01);
    }
    // The items stand where they stood before the drawing was cropped.
    EXPECT_EQ(network.GetNode(tank).x, 800);
    EXPECT_EQ(network.GetNode(out).y, 1200);
    QFile::remove(path);
}

TEST_F(MainWindowReports, TheSystemDrawingCommandWritesTheDrawingPdf)
{
    TNetwork &network = *form->CurrentNetwork;
    const int a = AddNodeAt(network, 800, 800, Tank);
    const int b = AddNodeAt(network, 1600, 800, Tank);
    AddPipeBetween(network, a, b);
    // A0, turned to the wide drawing, whatever paper the print set-up holds.
    QPrinter *printer = form->Printer ? form->Printer->PagePrinter() : nullptr;
    ASSERT_NE(printer, nullptr);
    printer->setPageSize(QPageSize(QPageSize::Legal));
    form->CreatePDFSystemDrawing->trigger();
    ASSERT_EQ(dialogs.Opened.size(), 1u);
    EXPECT_TRUE(dialogs.Opened[0].endsWith("/TRZ_IMG_No Name.pdf")) << dialogs.Opened[0].toStdString();
    if (HasTool("qpdf")) {
        EXPECT_EQ(RunCommand("qpdf --check '" + dialogs.Opened[0].toStdString() + "' >/dev/null"), 0);
    }
    if (HasTool("pdfinfo")) {
        std::string info;
        RunCommand("pdfinfo '" + dialogs.Opened[0].toStdString() + "'", &info);
        EXPECT_TRUE(std::regex_search(info, std::regex("Page size:\\s+3369\\.6\\d* x 2383\\.2\\d* pts"))) << info;
    }
    QFile::remove(dialogs.Opened[0]);
}

// The text of each page in the order the file writes it, as pdftotext reads
// it: the same wherever the reader would part words that stand askew.
std::vector<std::string> TextByPage(const std::string &path)
{
    std::string text;
    RunCommand("pdftotext -raw '" + path + "' -", &text);
    std::vector<std::string> pages;
    for (std::size_t at = 0, next; (next = text.find('\f', at)) != std::string::npos; at = next + 1)
        pages.push_back(text.substr(at, next - at));
    return pages;
}

// The report and the drawing of a network with a pump, made on the screen
// (registered once more for screens of 72 and 144 dots per inch with
// high-dpi scaling off), are those made at another input resolution: each
// page holds the same text and looks the same, so no header, page number or
// label is lost or cut, no title moves to another page, and the pump graph
// is drawn at its size. On a screen of 96 dots per
// inch the other resolution is 72, elsewhere 96.
TEST_F(MainWindowReports, TheReportAndTheDrawingAreTheSameAtEveryScreenResolution)
{
    if (!HasTool("pdftotext") || !HasTool("pdftoppm"))
        GTEST_SKIP() << "poppler-utils are not installed";
    const int screen = static_cast<int>(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
    if (const char *expected = std::getenv("TESSARAN_EXPECTED_SCREEN_DPI")) {
        ASSERT_EQ(screen, std::atoi(expected));
    }
    const int other = screen == 96 ? 72 : 96;
    if (std::getenv("TESSARAN_KEEP_TEST_FILES"))
        folder.setAutoRemove(false);
    const QString file = folder.filePath("Common_Pumped_Transfer.trz");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(tessaran::test::SourceDir()) + "/data/ExampleSystems/Common_Pumped_Transfer.trz", file));
    form->LoadFileName(file.toStdString());
    form->ResultsLogForm->ModalRunner = [](TResultsLogForm &log) {
        QTest::mouseClick(log.ButtonOk->isVisibleTo(&log) ? log.ButtonOk : log.BitBtnViewDrawing, Qt::LeftButton);
    };
    ExpectNoSizeTables();
    QTest::mouseClick(form->BitBtnCalculate, Qt::LeftButton);
    ASSERT_TRUE(dialogs.AllShown());
    ASSERT_TRUE(form->ResultsMode);
    TReportOptions options = form->CurrentNetwork->ReportOptions;
    options.includeCoverSheet = options.includePageNumber = options.includePageCount = options.includeDate = true;
    options.includePumpGraph = options.includeLogInfo = true;
    form->PDFFirstReportPending = false;

    const auto make = [&](int dpi) {
        form->PdfReports().Context.ScreenPixelsPerInch = dpi ? std::function<int()>([dpi] { return dpi; }) : nullptr;
        form->PdfReports().PleaseWaitMilliseconds = 0;
        const std::string name = std::to_string(dpi);
        const std::string report = folder.filePath(QString::fromStdString("report" + name + ".pdf")).toStdString();
        const std::string drawing = folder.filePath(QString::fromStdString("drawing" + name + ".pdf")).toStdString();
        EXPECT_TRUE(form->PDFCreateFileSpreadsheetResults(report, options));
        EXPECT_TRUE(form->PDFCreateFileSystemDrawing(drawing));
        return std::pair{report, drawing};
    };
    const auto [report, drawing] = make(0);
    const auto [twinReport, twinDrawing] = make(other);
    form->PdfReports().Context.ScreenPixelsPerInch = nullptr;

    for (const auto &[path, twin] : {std::pair{report, twinReport}, std::pair{drawing, twinDrawing}}) {
        SCOPED_TRACE(path);
        const auto pages = TextByPage(path), twinPages = TextByPage(twin);
        ASSERT_EQ(pages.size(), twinPages.size());
        for (std::size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            EXPECT_EQ(pages[p], twinPages[p]);
            // Drawn alike, the pump graph and the drawing too: a pixel
            // differs when no pixel next to its place on the twin is like
            // it, as lines drawn a whole pixel of another resolution wide
            // need not be.
            const auto render = [&](const std::string &pdf) {
                const std::string prefix = pdf + "-page";
                RunCommand("pdftoppm -r 24 -gray -singlefile -png -f " + std::to_string(p + 1) + " -l " +
                           std::to_string(p + 1) + " '" + pdf + "' '" + prefix + "'");
                return QImage(QString::fromStdString(prefix + ".png")).convertToFormat(QImage::Format_Grayscale8);
            };
            const QImage image = render(path), twinImage = render(twin);
            ASSERT_FALSE(image.isNull());
            ASSERT_EQ(image.size(), twinImage.size());
            int differing = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    bool alike = false;
                    for (int d = 0; d < 9 && !alike; ++d) {
                        const QPoint at(x + d % 3 - 1, y + d / 3 - 1);
                        alike = twinImage.rect().contains(at) &&
                                std::abs(qGray(image.pixel(x, y)) - qGray(twinImage.pixel(at))) <= 64;
                    }
                    differing += !alike;
                }
            EXPECT_LT(differing, image.width() * image.height() / 1000);
        }
    }
}

// The words of a page as pdftotext -bbox reads them: text and box in points.
struct BoxedWord {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

std::vector<BoxedWord> BoxedWords(const std::string &path)
{
    std::string boxes;
    RunCommand("pdftotext -bbox '" + path + "' -", &boxes);
    std::vector<BoxedWord> words;
    const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                          "yMax=\"([0-9.]+)\">([^<]*)</word>");
    const auto number = [](const std::string &text) { return std::strtod(text.c_str(), nullptr); };
    for (std::sregex_iterator m(boxes.begin(), boxes.end(), word), end; m != end; ++m)
        words.push_back({(*m)[5], number((*m)[1]), number((*m)[2]), number((*m)[3]), number((*m)[4])});
    return words;
}

// The A0 drawing of every shipped example, made on screens of 144 and 192
// dots per inch, holds every word of the drawing made at 96, at its size
// and in its place: no label written at a hundredth of its size.
TEST_F(MainWindowReports, EveryExamplesDrawingKeepsItsWordsAtEveryScreenResolution)
{
    if (!HasTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils are not installed";
    if (std::getenv("TESSARAN_KEEP_TEST_FILES"))
        folder.setAutoRemove(false);
    const QDir examples(QString::fromStdString(tessaran::test::SourceDir()) + "/data/ExampleSystems");
    const QStringList files = examples.entryList({"*.trz"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString file = folder.filePath(name);
        ASSERT_TRUE(QFile::copy(examples.filePath(name), file));
        form->LoadFileName(file.toStdString());
        const auto make = [&](int dpi) {
            form->PdfReports().Context.ScreenPixelsPerInch = std::function<int()>([dpi] { return dpi; });
            const std::string path =
                folder.filePath(QString("%1-%2.pdf").arg(QFileInfo(name).baseName()).arg(dpi)).toStdString();
            EXPECT_TRUE(form->PDFCreateFileSystemDrawing(path));
            return BoxedWords(path);
        };
        const std::vector<BoxedWord> twin = make(96);
        ASSERT_FALSE(twin.empty());
        for (const int dpi : {144, 192}) {
            SCOPED_TRACE(std::to_string(dpi) + " dpi");
            const std::vector<BoxedWord> words = make(dpi);
            for (const BoxedWord &t : twin) {
                // The same word nearest the twin's place.
                const BoxedWord *found = nullptr;
                for (const BoxedWord &w : words)
                    if (w.text == t.text &&
                        (!found || std::hypot(w.xMin - t.xMin, w.yMin - t.yMin) <
                                       std::hypot(found->xMin - t.xMin, found->yMin - t.yMin)))
                        found = &w;
                if (found && std::hypot(found->xMin - t.xMin, found->yMin - t.yMin) > 3)
                    found = nullptr;
                if (!found) {
                    // A reader may part a turned label's letters otherwise at
                    // another resolution: they are there, in the word's box.
                    std::string inBox;
                    for (const BoxedWord &w : words)
                        if (w.xMax > t.xMin && w.xMin < t.xMax && w.yMax > t.yMin && w.yMin < t.yMax)
                            inBox += w.text;
                    // In the reader's order, which for a right-to-left word may be another.
                    std::string letters = t.text, boxLetters = inBox;
                    std::sort(letters.begin(), letters.end());
                    std::sort(boxLetters.begin(), boxLetters.end());
                    EXPECT_TRUE(std::includes(boxLetters.begin(), boxLetters.end(), letters.begin(), letters.end()))
                        << t.text << " in " << inBox;
                    continue;
                }
                const double height = t.yMax - t.yMin;
                EXPECT_NEAR(found->yMax - found->yMin, height, 0.1 * height + 0.5) << t.text;
                EXPECT_NEAR(found->xMin, t.xMin, 2) << t.text;
                EXPECT_NEAR(found->yMin, t.yMin, 2) << t.text;
            }
        }
        form->PdfReports().Context.ScreenPixelsPerInch = nullptr;
    }
}

} // namespace
} // namespace tessaran::test
