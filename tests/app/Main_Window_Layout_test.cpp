// The main window on the smallest screens it must fit (1366 x 768, and
// 1920 x 1080 at 150 %, which leaves 1280 x 720): in design mode, with an
// example loaded and in results mode, no caption is cut, no two widgets lie
// over each other (other than the panels that float over the drawing) and
// nothing lies outside the window. ctest runs it again at 200 % scale.
// Screenshots go under the build folder, to be looked at.
#include "Main_Window_Fixture.h"
#include "support/Layout_Check.h"

#include "app/Examples_Form.h"
#include "app/Print_Images.h"
#include "app/Results_Log_Form.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace tessaran::test {
namespace {

// Room a window manager's title bar and frame take from the work area.
constexpr int FrameAllowance = 40;

// Widgets that float over the drawing or over a panel at places of their own.
const QStringList FloatingWidgets = {"NetworkImage",         "PanelResultInfo",  "PanelResultsKey",
                                     "PanelResultsColorKey", "PanelCalculating", "PanelInvalidSolution",
                                     "ImageDrawCursorType",  "PanelTankTypes"};
QString ScreenshotFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + "/layout_screenshots";
    QDir().mkpath(folder);
    return folder;
}

class MainWindowLayout : public MainWindowTest {
protected:
    TNetwork &Net() { return *form->CurrentNetwork; }

    // An example system as the Next Example button loads it: two tanks and a pipe.
    void LoadExample()
    {
        LoadTwoTankExample();
        ASSERT_TRUE(dialogs.AllShown());
        form->NetworkStates.CurrentNodeIdSelected = Net().GetNextNodeId(0);
        form->UpdatePanelsNode(form->NetworkStates.CurrentNodeIdSelected, false);
        form->NetworkStates.CurrentPipeIdSelected = Net().GetNextPipeId(0);
        form->UpdatePanelsPipe(form->NetworkStates.CurrentPipeIdSelected, false);
    }

    void Calculate()
    {
        form->ResultsLogForm->ModalRunner = [](TResultsLogForm &log) {
            QTest::mouseClick(log.ButtonOk->isVisibleTo(&log) ? log.ButtonOk : log.BitBtnViewDrawing,
                              Qt::LeftButton);
        };
        ExpectNoSizeTables();
        QTest::mouseClick(form->BitBtnCalculate, Qt::LeftButton);
        ASSERT_TRUE(dialogs.AllShown());
        ASSERT_TRUE(form->ResultsMode);
    }

    // The window's frame on the work area below a title bar's room.
    void PlaceOnWorkArea(const QSize &workArea)
    {
        form->setWindowState(Qt::WindowNoState);
        const QMargins frame(form->geometry().left() - form->frameGeometry().left(),
                             form->geometry().top() - form->frameGeometry().top(),
                             form->frameGeometry().right() - form->geometry().right(),
                             form->frameGeometry().bottom() - form->geometry().bottom());
        const QRect outer(QPoint(0, FrameAllowance), workArea - QSize(0, FrameAllowance));
        form->setGeometry(outer.marginsRemoved(frame));
        for (int pass = 0; pass < 4; ++pass)
            QApplication::processEvents();
    }

    // The faults of the window as it is shown now on a 1366 x 768 laptop,
    // with a picture of it kept under the given name.
    std::vector<TLayoutProblem> FaultsOnALaptop(const QString &picture)
    {
        const QSize workArea(1366, 768);
        PlaceOnWorkArea(workArea);
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
        form->grab().save(QString("%1/left_panel_%2_scale%3.png").arg(ScreenshotFolder(), picture, scale));
        return CheckLayout(form.get(), {QRect(QPoint(0, 0), workArea), {}, {}, FloatingWidgets});
    }

    // The window at the work area of each screen: it fits, and has no fault.
    void CheckOnEveryScreen(const QString &mode)
    {
        const struct {
            const char *name;
            QSize workArea;
        } screens[] = {{"1366x768", {1366, 768}}, {"1920x1080_at_150", {1280, 720}}};
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
        for (const auto &screen : screens) {
            SCOPED_TRACE(screen.name);
            const QSize room(screen.workArea.width(), screen.workArea.height() - FrameAllowance);
            const QSize least = form->minimumSizeHint().expandedTo(form->minimumSize());
            EXPECT_LE(least.width(), room.width());
            EXPECT_LE(least.height(), room.height());
            PlaceOnWorkArea(screen.workArea);
            EXPECT_EQ(form->frameGeometry().size(), room);
            const std::vector<TLayoutProblem> faults =
                CheckLayout(form.get(), {QRect(QPoint(0, 0), screen.workArea), {}, {}, FloatingWidgets});
            EXPECT_TRUE(faults.empty()) << DescribeLayoutProblems(faults).toStdString();
            const QString file = QString("%1/main_window_%2_%3_scale%4.png")
                                     .arg(ScreenshotFolder(), mode, QString::fromLatin1(screen.name), scale);
            EXPECT_TRUE(form->grab().save(file)) << file.toStdString();
        }
    }
};

TEST_F(MainWindowLayout, DesignModeWithAnExampleAndResultsModeFitTheScreen)
{
    CheckOnEveryScreen("empty");
    LoadExample();
    ASSERT_TRUE(form->PanelClickCalculateText->isVisible());
    CheckOnEveryScreen("example");
    Calculate();
    CheckOnEveryScreen("results");
}

TEST_F(MainWindowLayout, EveryLeftPanelPageShowsItsCaptionsWhole)
{
    // A tank, a join, an end-pressure node and two pipes, one carrying every
    // kind of item, in units with long names.
    TConfigOptions &units = Net().ConfigOptions;
    units.UnitOfSurfacePressure = unt_in_Hg;
    units.UnitOfElevation = unt_ft;
    units.UnitOfLiquidLevel = unt_ft;
    units.UnitOfFlow = unt_Barrels_Oil_day;
    units.UnitOfDiameter = unt_inch;
    units.UnitOfRoughness = unt_inch;
    const int tank = AddNodeAt(Net(), 4000, 4000, Tank);
    const int join = AddNodeAt(Net(), 4400, 4000, Joint);
    const int end = AddNodeAt(Net(), 4800, 4000, EndPressure);
    Net().GetNode(tank).Name = "Reservoir at the top";
    Net().GetNode(tank).LiquidLevel_m = 2.5;
    Net().GetNode(join).JointDischarge_m3s = 0.0125;
    const int feed = AddPipeBetween(Net(), tank, join);
    AddPipeBetween(Net(), join, end);
    TPipe &pipe = Net().GetPipe(feed);
    pipe.Name = "Main feed line";
    pipe.ComponentPressureCount = 1;
    pipe.FlowControlCount = 1;
    pipe.PumpCount = 1;

    const struct {
        const char *page;
        int tab, node, pipe;
        bool gas;
    } pages[] = {
        {"tank", 0, tank, 0, false},      {"gas_tank", 0, tank, 0, true}, {"join", 0, join, 0, false},
        {"end_pressure", 0, end, 0, false}, {"nothing", 0, 0, 0, false},  {"pipe", 1, 0, feed, false},
    };
    for (const auto &page : pages) {
        SCOPED_TRACE(page.page);
        Net().FluidZones[1].Fluid.FluidIsGas = page.gas;
        form->TabControlLeftMenu->setCurrentIndex(page.tab);
        form->NetworkStates.CurrentNodeIdSelected = page.node;
        form->NetworkStates.CurrentPipeIdSelected = page.pipe;
        form->UpdatePanelsNode(page.node, false);
        form->UpdatePanelsPipe(page.pipe, false);
        if (page.tab == 1)
            form->TabControlLeftMenuChange();
        const std::vector<TLayoutProblem> faults = FaultsOnALaptop(page.page);
        EXPECT_TRUE(faults.empty()) << DescribeLayoutProblems(faults).toStdString();
        // Nothing of the panels lies beyond the panel's right edge, where the
        // scroll bar would cover it.
        const QRect items(form->GroupBox1->mapTo(form->LeftPanel1, QPoint(0, 0)), form->GroupBox1->size());
        EXPECT_LE(items.right(), form->ScrollBoxLeftPanel->viewport()->geometry().right() + 1);
    }
    Net().FluidZones[1].Fluid.FluidIsGas = false;

    // The icon chooser over the tank's panels.
    form->TabControlLeftMenu->setCurrentIndex(0);
    form->NetworkStates.CurrentNodeIdSelected = tank;
    form->UpdatePanelsNode(tank, false);
    QTest::mouseClick(form->ButtonTankType, Qt::LeftButton);
    ASSERT_TRUE(form->PanelTankTypes->isVisible());
    const std::vector<TLayoutProblem> chooser = FaultsOnALaptop("icon_chooser");
    EXPECT_TRUE(chooser.empty()) << DescribeLayoutProblems(chooser).toStdString();
    EXPECT_TRUE(form->GroupBox1->rect().contains(form->PanelTankTypes->geometry()));
    form->PanelTankTypes->hide();

    // Folded to its button and opened again: the same width as before.
    const int full = form->LeftPanel1->width();
    QTest::mouseClick(form->ButtonLeftMenuCollapse1, Qt::LeftButton);
    EXPECT_LE(form->LeftPanel1->width(), 50);
    EXPECT_LE(form->ButtonLeftMenuCollapse1->y(), 2) << "the button stays where it was";
    const std::vector<TLayoutProblem> folded = FaultsOnALaptop("folded");
    EXPECT_TRUE(folded.empty()) << DescribeLayoutProblems(folded).toStdString();
    QTest::mouseClick(form->ButtonLeftMenuCollapse1, Qt::LeftButton);
    EXPECT_EQ(form->LeftPanel1->width(), full);
}

TEST_F(MainWindowLayout, TheTabButtonsSitOnTheCurrentTabAndAfterTheLast)
{
    for (int tabs = 1; tabs <= TNetworkForm::MaxTabs; ++tabs) {
        SCOPED_TRACE(tabs);
        if (tabs > 1)
            QTest::mouseClick(form->SpeedButtonNewTab, Qt::LeftButton);
        ASSERT_EQ(form->TabControl1->count(), tabs);
        const std::vector<TLayoutProblem> faults = FaultsOnALaptop(QString("tabs%1").arg(tabs));
        EXPECT_TRUE(faults.empty()) << DescribeLayoutProblems(faults).toStdString();
        // The delete button lies whole on the current tab, at its right
        // end, clear of the tab's caption.
        const QRect current = form->TabControl1->tabRect(form->TabControl1->currentIndex());
        const QRect remove(form->SpeedButtonDeleteTab->mapTo(form->TabControl1, QPoint(0, 0)),
                           form->SpeedButtonDeleteTab->size());
        EXPECT_TRUE(form->SpeedButtonDeleteTab->isVisible());
        EXPECT_TRUE(current.contains(remove));
        const int caption = form->TabControl1->fontMetrics().horizontalAdvance(form->TabControl1->tabText(
            form->TabControl1->currentIndex()));
        EXPECT_GE(remove.left() - current.left(), caption) << "the button covers the tab's caption";
        // The new-tab button follows the last tab, whole and clickable,
        // until the last tab there may be.
        EXPECT_EQ(form->SpeedButtonNewTab->isVisible(), tabs < TNetworkForm::MaxTabs);
        if (tabs < TNetworkForm::MaxTabs) {
            const QRect last = form->TabControl1->tabRect(tabs - 1).translated(form->TabControl1->pos());
            const QRect add = form->SpeedButtonNewTab->geometry();
            ASSERT_EQ(form->SpeedButtonNewTab->parentWidget(), form->TabControl1->parentWidget());
            EXPECT_GT(add.left(), last.right());
            EXPECT_LT(add.left() - last.right(), 20);
            EXPECT_GE(add.height(), form->SpeedButtonNewTab->minimumSizeHint().height());
        }
    }
}

// A file name on a tab shows whole where it fits, whether the tab is current
// (and carries the delete button) or not; a longer one loses its end, never
// its start, and reads whole as the tab's tooltip.
TEST_F(MainWindowLayout, ATabShowsItsFileNameWholeOrShortenedAtTheEnd)
{
    QTest::mouseClick(form->SpeedButtonNewTab, Qt::LeftButton);
    QTabBar *tabs = form->TabControl1;
    auto click = [tabs](int tab) { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab - 1).center()); };
    const struct {
        const char *file;
        bool whole;
    } names[] = {
        {"plant.trz", true},
        {"Tom & Jerry.trz", true},
        {"Common_Gravity_Transfer.trz", false},
        {"Common_Gravity_Transfer_from_the_upper_reservoir_to_the_town.trz", false},
    };
    for (const auto &name : names) {
        SCOPED_TRACE(name.file);
        click(1);
        ASSERT_EQ(form->CurrentTabIndex, 1);
        dialogs.FileNames.push_back(folder.path() + "/" + name.file);
        form->SaveAs1->trigger();
        ASSERT_TRUE(dialogs.AllShown());
        for (const int current : {1, 2}) {
            SCOPED_TRACE(current == 1 ? "current" : "not current");
            click(current);
            ASSERT_EQ(form->CurrentTabIndex, current);
            const std::vector<TLayoutProblem> faults = FaultsOnALaptop("tab_caption");
            EXPECT_TRUE(faults.empty()) << DescribeLayoutProblems(faults).toStdString();
            const TTabCaption caption = TabCaptionAsDrawn(tabs, 0);
            EXPECT_EQ(tabs->tabToolTip(0), name.file);
            if (name.whole) {
                EXPECT_EQ(caption.Drawn, tabs->tabText(0));
                EXPECT_EQ(tabs->tabText(0).replace("&&", "&"), name.file) << "an ampersand shows as itself";
            } else {
                EXPECT_TRUE(caption.Drawn.startsWith("Common_Gr")) << caption.Drawn.toStdString();
                EXPECT_TRUE(caption.Drawn.endsWith(QChar(0x2026))) << caption.Drawn.toStdString();
            }
            // The current tab's button takes none of its caption's room.
            EXPECT_GE(TabCaptionAsDrawn(tabs, current - 1).Room.width(),
                      TabCaptionAsDrawn(tabs, 2 - current).Room.width());
        }
    }
}

// The example systems browser at its own size, a system with a picture and
// description and one without: nothing cut or covered, on the screen, and the
// window does not change size between them.
TEST_F(MainWindowLayout, TheExamplesFormShowsWholeWithAndWithoutAPicture)
{
    const QString examples = folder.path() + "/ExampleSystems";
    QDir().mkpath(examples);
    for (const char *name : {"Common_A.trz", "Common_Long_Gravity_Transfer_Between_Two_Reservoirs.trz"})
        form->CurrentNetwork->SaveToFile((examples + "/" + name).toStdString());
    QImage picture(560, 350, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(examples + "/Common_A.jpg"));
    QFile description(examples + "/Common_A.txt");
    ASSERT_TRUE(description.open(QIODevice::WriteOnly));
    description.write("Two tanks joined by a pipe.\r\nThe upper one feeds the lower one by gravity.\r\n");
    description.close();

    TExamplesForm *examplesForm = form->ExamplesForm;
    bool loaded = false;
    examplesForm->OpenForm(*form->CurrentNetwork, loaded, false);
    ShowForLayoutCheck(examplesForm);
    examplesForm->move(0, FrameAllowance);
    ASSERT_EQ(examplesForm->ListBoxFilenames->count(), 2);
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
    QSize first;
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        examplesForm->ListBoxFilenames->setCurrentRow(row);
        QApplication::processEvents();
        EXPECT_EQ(examplesForm->ImageExample->isVisible(), row == 0);
        EXPECT_EQ(examplesForm->LabelNoImageFile->isVisible(), row == 1);
        const std::vector<TLayoutProblem> faults = CheckLayout(examplesForm, {QRect(0, 0, 1366, 768), {}, {}, {}});
        EXPECT_TRUE(faults.empty()) << DescribeLayoutProblems(faults).toStdString();
        if (row == 0)
            first = examplesForm->size();
        EXPECT_EQ(examplesForm->size(), first);
        EXPECT_TRUE(examplesForm->grab().save(
            QString("%1/examples_form_%2_scale%3.png").arg(ScreenshotFolder()).arg(row).arg(scale)));
    }
    examplesForm->hide();
}

TEST_F(MainWindowLayout, TabWalksTheItemPanelsInReadingOrder)
{
    // A tank with a pipe that carries items: every kind of control shows.
    const int tank = AddNodeAt(Net(), 4000, 4000, Tank);
    const int join = AddNodeAt(Net(), 4400, 4000, Joint);
    const int pipe = AddPipeBetween(Net(), tank, join);
    Net().GetPipe(pipe).ComponentPressureCount = 1;
    Net().GetPipe(pipe).PumpCount = 1;
    for (const int node : {tank, join}) {
        SCOPED_TRACE(node == tank ? "tank" : "join");
        form->NetworkStates.CurrentNodeIdSelected = node;
        form->NetworkStates.CurrentPipeIdSelected = pipe;
        form->UpdatePanelsNode(node, false);
        form->UpdatePanelsPipe(pipe, false);
        PlaceOnWorkArea(QSize(1366, 768));

        // The panels' controls that Tab stops at, in the order it visits them.
        QList<QWidget *> stops;
        for (QWidget *w = form->EditNodeName->nextInFocusChain(); w != form->EditNodeName; w = w->nextInFocusChain())
            if (form->GroupBox1->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty() &&
                !w->objectName().startsWith("qt_"))
                stops << w;
        stops.prepend(form->EditNodeName);
        ASSERT_GT(stops.size(), 20);
        // Each next stop lies to the right on the same row, or below.
        for (int i = 1; i < stops.size(); ++i) {
            const QRect before(stops[i - 1]->mapTo(form->GroupBox1, QPoint(0, 0)), stops[i - 1]->size());
            const QRect after(stops[i]->mapTo(form->GroupBox1, QPoint(0, 0)), stops[i]->size());
            const bool sameRow = after.top() <= before.bottom() && before.top() <= after.bottom();
            EXPECT_TRUE(sameRow ? after.left() > before.left() : after.top() > before.bottom())
                << stops[i - 1]->objectName().toStdString() << " then " << stops[i]->objectName().toStdString();
        }
    }
}

TEST_F(MainWindowLayout, ThePrintDialogShowsItsCaptionsWhole)
{
    // Its fixed pixel places had cut "pages wide by" to "pages wide b".
    TPrintingForm &printing = *form->PrintingForm;
    ShowForLayoutCheck(&printing);
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
    SaveWindowPicture(&printing, QString("%1/print_dialog_scale%2.png").arg(ScreenshotFolder(), scale));
    const std::vector<TLayoutProblem> faults = CheckLayout(&printing, {QRect(0, 0, 1366, 768), {}, {}, {}});
    EXPECT_TRUE(faults.empty()) << DescribeLayoutProblems(faults).toStdString();
    // Every line of the note shows on a line of its own.
    const QPlainTextEdit &note = *printing.MemoPrintingInfo;
    EXPECT_EQ(note.document()->documentLayout()->documentSize().height(), note.document()->blockCount());
    printing.hide();
}

TEST_F(MainWindowLayout, TheWindowOpensWithItsTitleBarOnTheScreen)
{
    // The program's own placement on start: the whole frame on the work
    // area, not the client area put at the screen's corner.
    form->setWindowSizeToAvailableScreen();
    QApplication::processEvents();
    const QRect workArea = form->screen()->availableGeometry();
    EXPECT_EQ(form->frameGeometry().topLeft(), workArea.topLeft());
    EXPECT_TRUE(workArea.contains(form->geometry().topLeft()));
}

} // namespace
} // namespace tessaran::test
