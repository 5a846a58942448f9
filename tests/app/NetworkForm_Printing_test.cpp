// The quick print, the screen images, the example systems browser and the
// e-mail commands of the main window, with a QPrinter writing PDF files that
// poppler's tools read back.

#include "Main_Window_Fixture.h"

#include "app/Action_Log_Class.h"
#include "app/Email_Links.h"
#include "app/Examples_Form.h"
#include "app/Print_Images.h"
#include "app/Results_Log_Form.h"
#include "platform/Metafile.h"
#include "platform/Stream.h"
#include "printing/Abort_Dialog.h"
#include "support/Recording_Print_Device.h"
#include "support/qt/Handler_On_Path.h"

#include <QScrollBar>

#include <QFile>
#include <QLabel>
#include "units/widgets/RightEdit.h"
#include "support/Test_Paths.h"
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace tessaran::test {
namespace {

// Starts the tool with the given arguments and waits up to 30 seconds for it. If the tool does not
// finish in time, or cannot start at all, the result is an empty string; waitForFinished reports
// both as false. Otherwise the result is the tool's standard output read as Latin-1. Callers treat
// empty output as "nothing found", so a missing tool shows up as a failed check, not a crash.
QString runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromLatin1(process.readAllStandardOutput());
}

// Runs the tool with -v and counts it as present if the process finishes within 10 seconds,
// whatever its exit code. A program that cannot start makes waitForFinished return false, so the
// tests that need poppler skip instead of failing on machines without it.
bool haveTool(const QString &tool)
{
    QProcess probe;
    probe.start(tool, {QStringLiteral("-v")});
    return probe.waitForFinished(10000);
}

// Scans pdfinfo's report for the "Pages:" line and parses what follows the six-character label.
// For example, "Pages:          2" gives mid(6) = "          2", which is trimmed and read as 2.
// If no such line exists, the result is -1; this includes an unreadable or missing file, because
// runTool then returns nothing.
int pdfPages(const QString &pdf)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &line : info.split('\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Gives pdftotext the same first (-f) and last (-l) page, so only that page is extracted. Pages
// count from 1. The trailing "-" sends the text to standard output, where runTool captures it.
QString pdfPageText(const QString &pdf, int page)
{
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), pdf,
                    QStringLiteral("-")});
}

// A printer job that presses Cancel in the "Printing" dialog before the next page.
class CancellingJob : public TQtPrinterJob {
public:
    using TQtPrinterJob::TQtPrinterJob;
    // Before each page after the first, this clicks Cancel on every open abort dialog and then
    // lets the base job go on. The cancel therefore lands between pages, after printing has begun,
    // not before the job starts.
    void NewPage() override
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<TAbortDialog *>(widget))
                dialog->btnCancel->click();
        TQtPrinterJob::NewPage();
    }
};

// A printer job on the recording device: each page's StretchDIBits calls.
class RecordingJob : public TPrinterJob {
public:
    // The width and height size the recording device, which is the page the printing code draws
    // into. One test uses 300 by 500.
    RecordingJob(int width, int height) : Device(width, height) {}
    bool Printing() const override { return printing; }
    // BeginDoc opens the first page entry. Each NewPage or EndDoc first closes the current entry
    // through collect, so Pages ends with one entry per printed page, and Pages.back() exists from
    // BeginDoc on.
    void BeginDoc() override
    {
        printing = true;
        Pages.emplace_back();
    }
    TPrintDevice &Canvas() override { return Device; }
    // Keeps only the text and ignores the position and the other arguments. The text is appended
    // to the current page's Title, so a page on which nothing is written keeps an empty title.
    void TextOut(int, int, const std::string &text, int, int, bool) override { Pages.back().Title += text; }
    void NewPage() override
    {
        collect();
        Pages.emplace_back();
    }
    // Abort only clears the flag. Calls already recorded for the unfinished page are never folded
    // into a Page.
    void Abort() override { printing = false; }
    void EndDoc() override
    {
        collect();
        printing = false;
    }
    struct Page {
        TRect Covered; // union of the drawn tiles
        std::string Title;
    };
    std::vector<Page> Pages;
    TRecordingPrintDevice Device;

private:
    // Folds every StretchDIBits call recorded since the last page break into the current page's
    // Covered rectangle; calls of any other kind are ignored. A rectangle whose Right and Bottom
    // are both 0 counts as empty and is replaced by the first tile. For example, tiles
    // (0,0,150,300) and (150,0,300,300) give (0,0,300,300). Clearing the call list afterwards
    // keeps one page's tiles out of the next page.
    void collect()
    {
        TRect &covered = Pages.back().Covered;
        for (const TDeviceCall &call : Device.Calls)
            if (call.Name == "StretchDIBits") {
                if (covered.Right == 0 && covered.Bottom == 0)
                    covered = call.Dest;
                covered = TRect{std::min(covered.Left, call.Dest.Left), std::min(covered.Top, call.Dest.Top),
                                std::max(covered.Right, call.Dest.Right), std::max(covered.Bottom, call.Dest.Bottom)};
            }
        Device.Calls.clear();
    }
    bool printing = false;
};

// Serialises the network through Save into a memory stream and returns the raw bytes as a string.
// Two networks can then be compared byte for byte, and a failing EXPECT_EQ prints both.
std::string networkBytes(TNetwork &network)
{
    TMemoryStream stream;
    network.Save(stream);
    const auto bytes = stream.Bytes();
    return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

// Each printing test gets a PDF printer at 150 dpi on A4 paper with 10 mm margins. The form shows
// a tank at (400,400) joined by a pipe to a node at (1200,700), and it is refreshed, so the view
// holds a drawing to print.
class PrintingTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(150);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        AddPipeBetween(*form->CurrentNetwork, AddNodeAt(*form->CurrentNetwork, 400, 400, Tank),
                       AddNodeAt(*form->CurrentNetwork, 1200, 700));
        form->RefreshScreen(true);
    }

    // The printer writes print.pdf in the test's folder. Tests that print more than once remove
    // the file first, so an old file is never read back by mistake.
    QString pdf = folder.filePath(QStringLiteral("print.pdf"));
    // HighResolution makes the printer use its set resolution, which SetUp sets to 150 dpi, rather
    // than the screen's.
    QPrinter printer{QPrinter::HighResolution};
};

// Each case fills both boxes and scripts the exact information box it expects. A zero is refused
// with a range message naming the box. An empty or non-numeric entry gets the general "not valid"
// message, whose trailing \r is part of the expected text. The form staying visible shows that
// Print did not close it.
TEST_F(PrintingTest, PageCountsOutsideOneToNineAreRefusedAndTheFormStaysOpen)
{
    struct Case {
        const char *wide, *high, *message;
    } cases[] = {
        {"0", "1", "Page wide value must be between 1 and 9."},
        {"", "1", "Page wide and page high values are not valid.\r"},
        {"x", "1", "Page wide and page high values are not valid.\r"},
        {"1", "0", "Page high value must be between 1 and 9."},
    };
    TPrintingForm &printing = *form->PrintingForm;
    printing.show();
    for (const Case &c : cases) {
        printing.RightEditPagesWide->setText(c.wide);
        printing.RightEditPagesHigh->setText(c.high);
        dialogs.Expect(TDialogKind::Information, c.message);
        printing.ButtonPrint->click();
        EXPECT_TRUE(printing.isVisible()) << c.wide << " by " << c.high;
    }
    // An entry not yet committed is not what the box holds: Print, pressed
    // by the program, reads what it holds (nothing), and refuses that.
    for (const char *typed : {"-5"}) {
        // The edit is cleared and given focus, then "-5" is typed key by key without being
        // committed. The expected message is the "not valid" one, not a range message, because
        // Print reads the empty committed value.
        printing.RightEditPagesWide->clear();
        printing.RightEditPagesWide->setFocus();
        QTest::keyClicks(printing.RightEditPagesWide, typed);
        dialogs.Expect(TDialogKind::Information, "Page wide and page high values are not valid.\r");
        printing.ButtonPrint->click();
        EXPECT_TRUE(printing.isVisible()) << typed;
    }
    // Checks that each box scripted with Expect was actually shown. Without this, a refusal that
    // raised no box at all would pass.
    EXPECT_TRUE(dialogs.AllShown());
    printing.close();
}

// Prints two pages wide and one high to a real PDF and reads it back with poppler. There must be
// exactly two pages, and the title text must appear on the first page only. The form must be
// enabled again after printing.
TEST_F(PrintingTest, TwoPagesWideGiveTwoPagesWithTheTitleOnTheFirstOnly)
{
    if (!haveTool(QStringLiteral("pdfinfo")) || !haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler tools are not installed";
    // The form takes ownership of the job. The job writes into the fixture's printer and so into
    // the PDF file.
    form->Printer = std::make_unique<TQtPrinterJob>(printer);
    form->PrintImageDisplayedOnScreen("Cooling Water Loop", 2, 1);
    EXPECT_TRUE(form->isEnabled());
    ASSERT_EQ(pdfPages(pdf), 2);
    EXPECT_TRUE(pdfPageText(pdf, 1).contains(QLatin1String("Cooling Water Loop")));
    EXPECT_FALSE(pdfPageText(pdf, 2).contains(QLatin1String("Cooling Water Loop")));
}

TEST_F(PrintingTest, AViewTwiceAsWideAsHighFillsTwoPagesWideAndTheirTopUsableWidth)
{
    // Pages 300 wide and 500 high: the picture is scaled to 600 by 300.
    form->ScrollBar1->resize(800, form->ScrollBar1->height());
    form->ScrollBar2->resize(form->ScrollBar2->width(), 400);
    // Widening the horizontal bar to 800 and making the vertical bar 400 high should make the view
    // exactly 2:1. The assertion stops the test early if the layout gives other sizes, since the
    // expected coverage below depends on that ratio.
    ASSERT_EQ(form->ViewWidth(), 2 * form->ViewHeight());
    auto job = std::make_unique<RecordingJob>(300, 500);
    // The raw pointer is taken before ownership moves into the form, so the recorded pages can be
    // read after printing.
    RecordingJob *recording = job.get();
    form->Printer = std::move(job);
    form->PrintImageDisplayedOnScreen("Title", 2, 1);
    // Pages side by side make a grid 600 wide. The 2:1 picture scaled to that width is 300 high,
    // which fits within 500, so each page's tiles cover exactly (0,0)-(300,300).
    ASSERT_EQ(recording->Pages.size(), 2u);
    for (const RecordingJob::Page &page : recording->Pages) {
        EXPECT_EQ(page.Covered.Left, 0);
        EXPECT_EQ(page.Covered.Top, 0);
        EXPECT_EQ(page.Covered.Right, 300);
        EXPECT_EQ(page.Covered.Bottom, 300);
    }
    EXPECT_EQ(recording->Pages[0].Title, "Title");
    EXPECT_EQ(recording->Pages[1].Title, "");
}

TEST_F(PrintingTest, CancelBetweenPagesAbortsTheJob)
{
    // Two by two pages on the real printer. The first NewPage cancels, so the job must end aborted
    // and not printing, with no PDF file left and the form enabled again.
    auto job = std::make_unique<CancellingJob>(printer);
    CancellingJob *printing = job.get();
    form->Printer = std::move(job);
    dialogs.Expect(TDialogKind::Information, "Printing Aborted!");
    form->PrintImageDisplayedOnScreen("Title", 2, 2);
    EXPECT_TRUE(printing->WasAborted());
    EXPECT_FALSE(printing->Printing());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(PrintingTest, ResultsKeyIsPaintedIntoThePrintInResultsModeOnly)
{
    if (!haveTool(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "poppler tools are not installed";
    // The keys are drawn into the picture, so the PDF holds no text of them:
    // look at the top of the rendered page instead. Ink in the results key's
    // box (350 of 4096 picture pixels from the right); colour in the colour
    // key's box to its left.
    struct Corner {
        bool Ink = false, Colour = false;
    };
    // Removes the old PDF, sets the mode, prints one untitled page and renders it with pdftoppm at
    // 50 dpi; -singlefile names the output page.png with no page suffix. It then scans two boxes.
    // Ink is any pixel with grey below 100 in the band 3–8% down and 85–94% across. Colour is any
    // pixel whose brightest and dimmest channels differ by more than 80, 3–6% down and 74–86%
    // across. On an A4 page of about 413 by 584 pixels, the ink box spans x 351–387 and y 17–45.
    auto corner = [&](bool results) {
        QFile::remove(pdf);
        form->ResultsMode = results;
        // Each print gets its own job; the previous one has already ended its document.
        form->Printer = std::make_unique<TQtPrinterJob>(printer);
        form->PrintImageDisplayedOnScreen("", 1, 1);
        const QString png = folder.filePath(QStringLiteral("page"));
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), pdf, png});
        Corner found;
        const QImage page(png + QStringLiteral(".png"));
        // If the render fails, the test records a failure and returns a Corner with nothing found.
        if (page.isNull()) {
            ADD_FAILURE() << "no page rendered";
            return found;
        }
        for (int y = page.height() * 3 / 100; y < page.height() * 8 / 100; ++y)
            for (int x = page.width() * 85 / 100; x < page.width() * 94 / 100; ++x)
                found.Ink = found.Ink || qGray(page.pixel(x, y)) < 100;
        for (int y = page.height() * 3 / 100; y < page.height() * 6 / 100; ++y)
            for (int x = page.width() * 74 / 100; x < page.width() * 86 / 100; ++x) {
                const QColor c(page.pixel(x, y));
                const int high = std::max({c.red(), c.green(), c.blue()});
                const int low = std::min({c.red(), c.green(), c.blue()});
                found.Colour = found.Colour || high - low > 80;
            }
        return found;
    };
    // Without results colours, design mode must draw no key at all. Results mode must draw the
    // results key in ink but no colour key.
    form->CurrentNetwork->ConfigOptions.UseResultsColors = false;
    const Corner design = corner(false), plain = corner(true);
    EXPECT_FALSE(design.Ink);
    EXPECT_FALSE(design.Colour);
    EXPECT_TRUE(plain.Ink);
    EXPECT_FALSE(plain.Colour) << "no colour key without results colours";

    // With results colours the calculation's colour key is painted beside it.
    form->CurrentNetwork->ConfigOptions.UseResultsColors = true;
    // Results mode is printed first and design mode second. This shows that switching back to
    // design mode drops the colour key again.
    const Corner coloured = corner(true), colouredDesign = corner(false);
    EXPECT_TRUE(coloured.Ink);
    EXPECT_TRUE(coloured.Colour);
    EXPECT_FALSE(colouredDesign.Colour);
}

TEST_F(PrintingTest, TheToolBarHoldsThePrintAndEmailButtons)
{
    const std::pair<const char *, const char *> buttons[] = {{"ToolButtonPrint", "Print"},
                                                             {"ToolButtonEmail", "Email System (.trz file)"},
                                                             {"ToolButtonEmailScreen", "Email Screen Image"}};
    // Each button is looked up by object name on ToolBar2. A missing one stops the test, since the
    // following checks would dereference null.
    for (const auto &[name, hint] : buttons) {
        auto *button = form->ToolBar2->findChild<QToolButton *>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_EQ(button->toolTip().toStdString(), hint);
    }
    // "Print" opens the print form.
    bool shown = false;
    // The timer fires only once an event loop runs. The click enters such a loop when the print
    // form opens modally, so the callback sees the form open, records that, and rejects it to end
    // the loop and let the click return.
    QTimer::singleShot(0, form.get(), [&] {
        shown = form->PrintingForm->isVisible();
        form->PrintingForm->reject();
    });
    QTest::mouseClick(form->ToolBar2->findChild<QToolButton *>("ToolButtonPrint"), Qt::LeftButton);
    EXPECT_TRUE(shown);
}

TEST_F(PrintingTest, ScreenImageOverAReadOnlyFileIsRefusedAndTheFileKept)
{
    const QString jpeg = folder.filePath(QStringLiteral("screen.jpg"));
    {
        QFile file(jpeg);
        // The file is written with "old" and made owner-read-only before the save. Its content can
        // then show whether the save touched it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    QFile::setPermissions(jpeg, QFile::ReadOwner);
    dialogs.FileNames.push_back(jpeg);
    // The script supplies the file name, answers Yes to overwriting, and expects a refusal that
    // names file permissions.
    dialogs.Expect(TDialogKind::Confirmation, "File already exists. Do wish to overwrite? \r", DialogYes);
    dialogs.Expect(TDialogKind::Information, "Current file not saved.\r\rCould not remove existing file.\r\r"
                                             "Please check the file permissions of the existing file.");
    form->SaveScreenImage1Click();
    // Write permission is given back before reading the file. Content still equal to "old" shows
    // the file was neither replaced nor truncated.
    QFile::setPermissions(jpeg, QFile::ReadOwner | QFile::WriteOwner);
    QFile file(jpeg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
}

TEST_F(PrintingTest, ScreenImageIsTheVisibleAreaAndTheMetafileTheWholeSheet)
{
    // The view is zoomed to 2.0 first. The JPEG must still match the visible view's size exactly,
    // while the metafile is checked against fixed sheet dimensions, so it does not follow the
    // view.
    form->NetWorkImageRescale(2.0, true);
    const QString jpeg = folder.filePath(QStringLiteral("screen.jpg"));
    const QString emf = folder.filePath(QStringLiteral("sheet.emf"));
    dialogs.FileNames.push_back(jpeg);
    form->SaveScreenImage1Click();
    dialogs.FileNames.push_back(emf);
    form->SaveScree1Click();

    const QImage picture(jpeg);
    EXPECT_EQ(picture.size(), QSize(form->ViewWidth(), form->ViewHeight()));
    TMetafile sheet;
    sheet.LoadFromFile(emf.toStdString());
    EXPECT_EQ(sheet.Width, 18060);
    EXPECT_EQ(sheet.Height, 12020);
}

// --- example systems -----------------------------------------------------------------

class ExamplesTest : public MainWindowTest {
protected:
    // A small network file in a folder of the test's program folder.
    void WriteExample(const QString &folderName, const QString &fileName, int nodes)
    {
        // Creates the folder beneath the test's folder. It places the given number of nodes 200
        // apart along y = 400; for example, three nodes sit at x 200, 400 and 600. The network is
        // saved under folderName/fileName.
        QDir(folder.path()).mkpath(folderName);
        TNetwork network;
        for (int n = 0; n < nodes; ++n)
            AddNodeAt(network, 200 + 200 * n, 400);
        network.SaveToFile((folder.filePath(folderName) + '/' + fileName).toStdString());
    }
    // Returns the list box's item texts in their displayed order.
    QStringList Listed() const
    {
        QStringList names;
        for (int i = 0; i < form->ExamplesForm->ListBoxFilenames->count(); ++i)
            names << form->ExamplesForm->ListBoxFilenames->item(i)->text();
        return names;
    }
};

TEST_F(ExamplesTest, OnlyPrefixedFilesAreListedPrefixByPrefix)
{
    // Three files are written, but only the Common_ and Gases_ ones are expected. Common_Tank is
    // listed before Gases_Air although it was written later, so the order follows the prefixes,
    // not creation order.
    WriteExample("ExampleSystems", "Gases_Air.trz", 1);
    WriteExample("ExampleSystems", "Common_Tank.trz", 1);
    WriteExample("ExampleSystems", "Pipe_Only.trz", 1);
    form->ExamplesForm->UpdateFormExampleSystemsList();
    EXPECT_EQ(Listed(), (QStringList{"Common_Tank.trz", "Gases_Air.trz"}));
    // Neither picture nor description beside them.
    EXPECT_TRUE(form->ExamplesForm->LabelNoImageFile->isVisibleTo(form->ExamplesForm));
    // With no picture or description file beside the examples, the no-image label shows and the
    // memo holds the fallback text. The memo must be read-only with a zero-width cursor.
    EXPECT_EQ(form->ExamplesForm->MemoExampleText->toPlainText(),
              "No description file is present for this example system.");
    EXPECT_TRUE(form->ExamplesForm->MemoExampleText->isReadOnly());
    EXPECT_EQ(form->ExamplesForm->MemoExampleText->cursorWidth(), 0);
}

TEST_F(ExamplesTest, AnEmptyFolderShowsCannotReadAndLoadingGivesANewNetwork)
{
    // No ExampleSystems folder exists here, so listing reports that the folder cannot be read.
    form->ExamplesForm->UpdateFormExampleSystemsList();
    EXPECT_EQ(form->ExamplesForm->MemoExampleText->toPlainText(),
              "Cannot read \"ExampleSystems\" folder.\nPlease check that this folder exists beneath the folder "
              "where Tessaran is installed.");
    // The added node leaves an unsaved change. That is why the new network that follows also asks
    // whether to close the current system.
    AddNodeAt(*form->CurrentNetwork, 300, 300);
    ExpectQuestion("Note: Existing data on current tab will not be saved.\r\rLoad Next Example System on current "
                   "tab?\r",
                   true);
    dialogs.Expect(TDialogKind::Information, "An error occured while attempting to load an example system.\r\r"
                                             "Please check that your program was installed correctly without "
                                             "errors.");
    // The new network that follows asks about a new tab, the unsaved node
    // and the isometric grid.
    ExpectQuestion("Open New Grid on a New Tab?\r\r", false);
    ExpectQuestion("The current system will be closed. \rAny unsaved changes will be lost. \r\r"
                   "A new grid will be created with the Fluid set to Water.\r\r"
                   "Do you wish to continue with a new grid?",
                   true);
    ExpectQuestion("Set grid display for Isometric Drawing?\r", false);
    // Next finds nothing to load, reports the error, and falls back to a new network. The
    // questions are scripted in the order they are asked, and the result is an empty network with
    // zero nodes.
    form->BitBtnNextExampleClick();
    EXPECT_EQ(form->CurrentNetwork->NodeSet.NumberOfNodesUsed(), 0);
}

TEST_F(ExamplesTest, AFileTheNetworkRefusesIsNotCountedAsLoaded)
{
    WriteExample("ExampleSystems", "Common_A.trz", 1);
    // Common_B holds bytes that are not a network. Setting the index to 0 makes Next move to the
    // second listed file, and the format error shows that this file was tried.
    QFile broken(folder.filePath("ExampleSystems/Common_B.trz"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a network");
    broken.close();
    form->ExamplesForm->ExampleIndexLiquids = 0;
    ExpectQuestion("Note: Existing data on current tab will not be saved.\r\rLoad Next Example System on current "
                   "tab?\r",
                   true);
    dialogs.Expect(TDialogKind::Information, "The file does not have the correct format and cannot be loaded.\r");
    dialogs.Expect(TDialogKind::Information, "An error occured while attempting to load an example system.\r\r"
                                             "Please check that your program was installed correctly without "
                                             "errors.");
    // The new network that follows asks about a new tab and the isometric grid.
    ExpectQuestion("Open New Grid on a New Tab?\r\r", false);
    // Unlike the empty-folder case, the network has no unsaved change, so no
    // close-the-current-system question comes between these two.
    ExpectQuestion("Set grid display for Isometric Drawing?\r", false);
    form->BitBtnNextExampleClick();
    EXPECT_FALSE(form->ExamplesForm->Loaded());
    // A file that fails to load must not become the current file name. The stream output prints
    // the name and the listing to help diagnose a failure.
    EXPECT_TRUE(form->CurrentFilename.empty()) << form->CurrentFilename << Listed().join(',').toStdString();
}

TEST_F(ExamplesTest, NextExampleOnTheLastLoadsTheFirst)
{
    WriteExample("ExampleSystems", "Common_One.trz", 1);
    WriteExample("ExampleSystems", "General_Two.trz", 2);
    // Index 1 is the last of two files, so Next wraps to index 0: Common_One with its single node.
    // Its file name becomes the tab text and its full path the current file name; the tab bar's
    // index is CurrentTabIndex - 1.
    form->ExamplesForm->ExampleIndexLiquids = 1;
    ExpectQuestion("Note: Existing data on current tab will not be saved.\r\rLoad Next Example System on current "
                   "tab?\r",
                   true);
    form->BitBtnNextExampleClick();
    EXPECT_EQ(form->ExamplesForm->ExampleIndexLiquids, 0);
    EXPECT_EQ(form->CurrentNetwork->NodeSet.NumberOfNodesUsed(), 1);
    EXPECT_EQ(form->TabControl1->tabText(form->CurrentTabIndex - 1), "Common_One.trz");
    EXPECT_EQ(form->CurrentFilename, (folder.filePath("ExampleSystems") + "/Common_One.trz").toStdString());
}

TEST_F(ExamplesTest, ClosingWithoutLoadingKeepsTheNetwork)
{
    WriteExample("ExampleSystems", "Common_One.trz", 1);
    AddNodeAt(*form->CurrentNetwork, 300, 300);
    AddNodeAt(*form->CurrentNetwork, 600, 300);
    TNode joint;
    // The joint entry puts the action log past zero, which the assertion confirms as the starting
    // state.
    form->ActionLog->AddJoint(2, joint);
    ASSERT_GT(form->ActionLog->ActionIdCurrent, 0);
    ExpectQuestion("Any changes to the existing system that have not been saved will be lost.\r\rDo you wish to "
                   "continue to load an example system?",
                   true);
    // The examples form runs its own loop when opened, and the queued click cancels it from inside
    // that loop. The network keeps its two nodes, but the action log's current id is back to 0:
    // confirming the question resets it even though nothing was loaded.
    QTimer::singleShot(0, form->ExamplesForm, [this] { form->ExamplesForm->BitBtnCancel->click(); });
    form->OpenExamples1Click();
    EXPECT_FALSE(form->ExamplesForm->Loaded());
    EXPECT_EQ(form->CurrentNetwork->NodeSet.NumberOfNodesUsed(), 2);
    EXPECT_EQ(form->ActionLog->ActionIdCurrent, 0);
}

TEST_F(ExamplesTest, ShippedExampleLoadsPrintsOverFourPagesAndMailsEqual)
{
    if (!haveTool(QStringLiteral("pdfinfo")) || !haveTool(QStringLiteral("pdfimages")))
        GTEST_SKIP() << "poppler tools are not installed";
    // The shipped examples, as an installation has them beside the program.
    const QDir shipped(QString::fromStdString(tessaran::test::SourceDir() + "/data/ExampleSystems"));
    QDir(folder.path()).mkpath("ExampleSystems");
    // Copies the examples kept in the source tree's data folder into the test's program folder,
    // where the examples form looks for them.
    for (const QString &name : shipped.entryList(QDir::Files))
        QFile::copy(shipped.filePath(name), folder.filePath("ExampleSystems/" + name));
    form->ExamplesForm->UpdateFormExampleSystemsList();
    // Pointing at the last listed file makes Next wrap around and load the first, index 0.
    form->ExamplesForm->ExampleIndexLiquids = form->ExamplesForm->ListBoxFilenames->count() - 1;
    ExpectQuestion("Note: Existing data on current tab will not be saved.\r\rLoad Next Example System on current "
                   "tab?\r",
                   true);
    form->BitBtnNextExampleClick();
    ASSERT_TRUE(form->ExamplesForm->Loaded());
    EXPECT_EQ(form->ExamplesForm->ExampleIndexLiquids, 0);
    ASSERT_GT(form->CurrentNetwork->NodeSet.NumberOfNodesUsed(), 0);

    // CALCULATE from its button; the results log is closed with OK.
    int logs = 0;
    // The runner replaces the modal showing of the results log. It counts each time the log opens
    // and presses OK, or the view-drawing button when OK is not shown, so the calculation runs to
    // completion exactly once.
    form->ResultsLogForm->ModalRunner = [&](TResultsLogForm &log) {
        ++logs;
        (log.ButtonOk->isVisibleTo(&log) ? log.ButtonOk : log.BitBtnViewDrawing)->click();
    };
    ExpectNoSizeTables();
    QTest::mouseClick(form->BitBtnCalculate, Qt::LeftButton);
    ASSERT_TRUE(dialogs.AllShown());
    EXPECT_EQ(logs, 1);
    ASSERT_TRUE(form->ResultsMode);
    EXPECT_EQ(form->BitBtnCalculate->text(), "RE-DESIGN");

    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = folder.filePath("example.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(100);
    form->Printer = std::make_unique<TQtPrinterJob>(printer);
    form->PrintImageDisplayedOnScreen("Example", 2, 2);
    EXPECT_EQ(pdfPages(pdf), 4);
    // pdfimages -list prints two header lines, a column line and a dashes line, before one line
    // per image. mid(2) drops them, so each remaining entry is one embedded image.
    const QStringList images = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                   .split('\n', Qt::SkipEmptyParts)
                                   .mid(2);
    // The picture fills the grid's width or its height, so at least one row
    // or column of pages holds a part of it.
    EXPECT_GE(images.size(), 2);

    QStringList arguments;
    // The runner records xdg-email's arguments and reports success without starting anything. The
    // no-op wait keeps the test from sleeping. Both are put back right after the call, before any
    // assertion can end the test early.
    const TProcessRunner previous = InstallProcessRunner([&](const QString &program, const QStringList &args) {
        EXPECT_EQ(program, "xdg-email");
        arguments = args;
        return TProcessResult{true, 0};
    });
    const TWaitFunction previousWait = InstallEmailWait([](int) {});
    form->Emai1Click();
    InstallProcessRunner(previous);
    InstallEmailWait(previousWait);
    // The attached file's path is the argument after --attach. Loading it and comparing the
    // serialised bytes with the current network shows that the mailed file is a full save of the
    // drawing.
    const int attach = static_cast<int>(arguments.indexOf("--attach"));
    ASSERT_GE(attach, 0);
    const QString mailed = arguments.value(attach + 1);
    EXPECT_TRUE(mailed.endsWith("/TessaranSystem.trz"));
    TNetwork reopened;
    TMemoryStream stream;
    stream.LoadFromFile(mailed.toStdString());
    reopened.Load(stream);
    EXPECT_EQ(networkBytes(reopened), networkBytes(*form->CurrentNetwork));
}

// --- e-mail ---------------------------------------------------------------------------

class EmailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every process start in these tests is captured: the program and arguments are recorded,
        // and Result is returned, which by default is a successful start with exit code 0. Tests
        // change Result to act out failures; TearDown restores the previous runner.
        previous = InstallProcessRunner([this](const QString &program, const QStringList &arguments) {
            Program = program;
            Arguments = arguments;
            return Result;
        });
    }
    void TearDown() override { InstallProcessRunner(previous); }

    TProcessRunner previous;
    QString Program;
    QStringList Arguments;
    TProcessResult Result{true, 0};
    TScriptedDialogs dialogs;
};

TEST_F(EmailTest, TheListBecomesTheHandlersArgumentsUpToTheFirstMissingAttachment)
{
    // Each "key=value" entry becomes xdg-email arguments: --utf8, the subject, and the body with
    // each \r turned into \n. --attach is given per attachment, counting from attachment0 and
    // stopping at the first missing number, so attachment2 is dropped without attachment1. The
    // recipient comes last, and the call returns 0.
    EXPECT_EQ(SendEmailViaMapi(nullptr, {"to=a@b.example", "subject=Hello", "body=\rLine one\rLine two",
                                         "attachment0=/tmp/one.trz", "attachment2=/tmp/three.trz"}),
              0);
    EXPECT_EQ(Program, "xdg-email");
    EXPECT_EQ(Arguments, (QStringList{"--utf8", "--subject", "Hello", "--body", "\nLine one\nLine two", "--attach",
                                      "/tmp/one.trz", "a@b.example"}));
    // Without "to" the message has no recipient.
    SendEmailViaMapi(nullptr, {"subject=S", "body=B"});
    EXPECT_EQ(Arguments, (QStringList{"--utf8", "--subject", "S", "--body", "B"}));
}

TEST_F(EmailTest, AHandlerThatFailsOrCannotStartIsReported)
{
    // A handler that cannot start is named, with the file the mail was to carry.
    struct Case {
        TProcessResult result;
        QStringList list;
        int code;
        QString text;
    } cases[] = {
        {{true, 4}, {"to=x"}, 4, "Error while trying to send email"},
        {{true, 4},
         {"to=x", "attachment0=/home/u/plant.trz"},
         4,
         "Error while trying to send email\r\rThe file to attach has been saved to:\r\r/home/u/plant.trz"},
        {{true, 3},
         {"to=x", "attachment0=/home/u/plant.trz"},
         EmailNoMailProgram,
         "Error while trying to send email: no e-mail program of this desktop is set up.\r\rThe file to attach has "
         "been saved to:\r\r/home/u/plant.trz"},
        {{false, 0},
         {"to=x"},
         EmailHandlerNotStarted,
         "Error while trying to send email: the desktop's handler \"xdg-email\" is not installed (it comes with the "
         "package xdg-utils)."},
        {{false, 0},
         {"to=x", "attachment0=/home/u/plant.trz"},
         EmailHandlerNotStarted,
         "Error while trying to send email: the desktop's handler \"xdg-email\" is not installed (it comes with the "
         "package xdg-utils).\r\rThe file to attach has been saved to:\r\r/home/u/plant.trz"},
    };
    // Each case sets what the runner returns, scripts the box it expects, and checks the returned
    // code. Exit code 3 maps to EmailNoMailProgram, any other failing code is returned as it is,
    // and a handler that did not start gives EmailHandlerNotStarted. When an attachment is listed,
    // the message adds where that file was saved, and the box caption is "Error".
    for (const Case &c : cases) {
        Result = c.result;
        dialogs.Expect(TDialogKind::Error, c.text);
        EXPECT_EQ(SendEmailViaMapi(nullptr, c.list), c.code);
        ASSERT_FALSE(dialogs.Boxes.empty());
        EXPECT_EQ(dialogs.Boxes.back().Request.Caption, "Error");
    }
}

// The mail handler as the user's machine has it: a stand-in xdg-email first
// on the PATH ending with the given exit code, or none on the PATH at all.
TEST(EmailHandler, TheUserIsToldExactlyWhenTheDesktopsHandlerFailed)
{
    // No runner is installed, so SendEmailViaMapi starts whatever xdg-email it finds on the PATH.
    // The previous runner comes back after the loop.
    const TProcessRunner previous = InstallProcessRunner(nullptr);
    const QString attachment = "/home/u/plant.trz";
    const QString saved = "\r\rThe file to attach has been saved to:\r\r" + attachment;
    struct Case {
        const char *handler; // Null: none on the PATH.
        int code;
        QString text; // Empty: no box.
    } cases[] = {
        {"exit 0", EmailSent, ""},
        {"exit 3", EmailNoMailProgram,
         "Error while trying to send email: no e-mail program of this desktop is set up." + saved},
        {"exit 4", 4, "Error while trying to send email" + saved},
        {nullptr, EmailHandlerNotStarted,
         "Error while trying to send email: the desktop's handler \"xdg-email\" is not installed (it comes with the "
         "package xdg-utils)." +
             saved},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.handler ? c.handler : "none");
        // Each case builds its PATH afresh. It installs a script with the given body, or removes
        // every xdg-email when the handler is null. No box is scripted when the expected text is
        // empty, as for exit 0, which returns EmailSent.
        test::THandlerOnPath handler;
        if (c.handler)
            ASSERT_TRUE(handler.Install("xdg-email", c.handler));
        else
            handler.RemoveAll();
        TScriptedDialogs dialogs;
        if (!c.text.isEmpty())
            dialogs.Expect(TDialogKind::Error, c.text);
        EXPECT_EQ(SendEmailViaMapi(nullptr, {"to=a@b.example", "attachment0=" + attachment}), c.code);
    }
    InstallProcessRunner(previous);
}

TEST_F(EmailTest, AMissingDocumentSaysWhereItWasLookedFor)
{
    // The program folder points at a directory that does not exist. The first document command,
    // the quick-start guide, is then missing, and the message gives the full path it was expected
    // at, under Documents. Nothing is opened, and the folder is reset afterwards.
    SetProgramFolder(QDir::tempPath().toStdString() + "/no-such-program-folder/");
    const TDocumentCommand &guide = DocumentCommands().front();
    dialogs.Expect(TDialogKind::Information, "Cannot find Tessaran Quick Start Guide PDF file.\r\rIt should be at:\r\r" +
                                                 QDir::tempPath() +
                                                 "/no-such-program-folder/Documents/TessaranQuickStartGuide.pdf");
    EXPECT_FALSE(OpenDocument(guide, nullptr));
    EXPECT_TRUE(dialogs.Opened.empty());
    SetProgramFolder("");
}

TEST_F(PrintingTest, EmailScreenImageAttachesAPictureOfTheVisibleDrawing)
{
    QStringList arguments;
    const TProcessRunner previous = InstallProcessRunner([&](const QString &, const QStringList &args) {
        arguments = args;
        return TProcessResult{true, 0};
    });
    std::vector<int> waits;
    // Every wait is recorded, and exactly one 500 ms wait is expected.
    const TWaitFunction previousWait = InstallEmailWait([&](int ms) { waits.push_back(ms); });
    form->EmailScreenImage1Click();
    InstallProcessRunner(previous);
    InstallEmailWait(previousWait);
    EXPECT_EQ(waits, std::vector<int>{500});
    // The picture is saved as TRZImg.jpg in the test's folder at the visible view's size. The
    // arguments after --utf8 are the subject flag and text, the attachment follows --attach, and
    // the recipient "EmailAddress" comes last.
    const QString picture = folder.filePath("TRZImg.jpg");
    EXPECT_EQ(QImage(picture).size(), QSize(form->ViewWidth(), form->ViewHeight()));
    EXPECT_EQ(arguments.mid(1, 2), (QStringList{"--subject", "Tessaran - ScreenShot Attached"}));
    EXPECT_EQ(arguments.value(arguments.indexOf("--attach") + 1), picture);
    EXPECT_EQ(arguments.constLast(), "EmailAddress");
}

TEST_F(ExamplesTest, HelpAndDocumentsGoToTheHelpWindowAndTheDesktop)
{
    QDir(folder.path()).mkpath("Help");
    QDir(folder.path()).mkpath("Documents");
    // Contents shows this page. Index has no page of its own in the folder, so it shows the
    // not-found text.
    QFile page(folder.filePath("Help/contents.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><p>Drawing a system</p></body></html>");
    page.close();
    // An empty file is enough: the document only has to exist, and the request to open it is
    // captured in dialogs.Opened.
    QFile guide(folder.filePath("Documents/TessaranUserGuide.pdf"));
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.close();

    form->Contents1Click();
    EXPECT_TRUE(form->HelpForm->BrowserHelp->toPlainText().contains("Drawing a system"));
    form->Index1Click();
    EXPECT_TRUE(form->HelpForm->BrowserHelp->toPlainText().contains("Cannot find the help page"));
    form->HelpForm->close();

    form->OpenDocumentCommand(1);
    ASSERT_EQ(dialogs.Opened.size(), 1u);
    EXPECT_EQ(dialogs.Opened[0], folder.filePath("Documents/TessaranUserGuide.pdf"));
    // No web site to go to: its menu item is not shown and opens nothing.
    EXPECT_FALSE(form->findChild<QAction *>("GoToWebSite1")->isVisible());
    // Neither the hidden web-site item nor the logo opens anything, so Opened still holds only the
    // guide.
    form->GoToWebSite1Click();
    QTest::mouseClick(form->ImageTessaranLogo, Qt::LeftButton);
    EXPECT_EQ(dialogs.Opened.size(), 1u);
}

} // namespace
} // namespace tessaran::test
