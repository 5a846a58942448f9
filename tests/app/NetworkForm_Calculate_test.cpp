// The calculate command from the window: the refusals and questions before
// a solve, the lock-down while the solver runs with Stop and the progress
// display, and the window given back whole however the run ends.

#include "Main_Window_Fixture.h"

#include "app/Machine_Identifier.h"
#include "app/Results_Log_Form.h"
#include "app/Termination_Signals.h"
#include "app/Status_Bar.h"
#include "platform/Stream.h"
#include "support/Test_Paths.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <functional>
#include <stdexcept>
#include <vector>

namespace tessaran::test {
namespace {

// Pins the two static timing helpers with no window involved. The link rows sit on the 16/17 and
// 80/81 boundaries, so the delay is not monotonic: 80 links give 10 ms and 81 give 20 ms. The node
// rows sit on the 300/301 and 500/501 boundaries of three bands: 800, 1500 and 2500 ms.
TEST(CalculationTiming, AnimationDelayAndTimerFollowTheNetworkSize)
{
    // Links -> frame delay (ms); no links must not divide by zero.
    const std::pair<int, int> delays[] = {{0, 50}, {1, 50}, {16, 50}, {17, 47}, {40, 20}, {80, 10}, {81, 20}};
    // Streaming the link count into the failure message names the row that failed.
    for (auto [links, delay] : delays)
        EXPECT_EQ(TNetworkForm::CalculationAnimationDelay(links), delay) << links << " links";
    const std::pair<int, int> intervals[] = {{2, 800}, {300, 800}, {301, 1500}, {500, 1500}, {501, 2500}};
    for (auto [nodes, interval] : intervals)
        EXPECT_EQ(TNetworkForm::CalculationTimerInterval(nodes), interval) << nodes << " nodes";
}

// Passes the network's boxes and questions on to the window's own service
// and lets a test act inside the solver's event pumping.
class TPumpWatch : public TUserInterfaceSeam {
public:
    // Keeps only a reference to the inner service, so that service must outlive the watch. Each
    // test points Net().UserInterface back at form->Messages before the watch leaves scope.
    explicit TPumpWatch(TUserInterfaceSeam &inner) : inner_(inner) {}
    void ShowMessage(TMessageKind kind, const std::string &text) override { inner_.ShowMessage(kind, text); }
    bool AskYesNo(TMessageKind kind, const std::string &text) override { return inner_.AskYesNo(kind, text); }
    // Counts first, then runs the hook, and only then lets the inner service pump. A hook that
    // throws therefore stops the pump before any queued events are handled, which the exception
    // test relies on.
    void ProcessMessages() override
    {
        ++Pumps;
        if (OnPump)
            OnPump();
        inner_.ProcessMessages();
    }
    // Always answers 0 rather than asking the inner service.
    int TestResultsMode() const override { return 0; }
    // Left empty, the watch only counts pumps. Set, it runs inside every pump of the solver, not
    // just the first.
    std::function<void()> OnPump;
    // Counts every pump, including those whose hook returns early.
    int Pumps = 0;

private:
    TUserInterfaceSeam &inner_;
};

// Fixture for the calculate command. Every results log the form would show modally goes through
// ModalRunner instead, which records what the log held and whether the window had already been
// given back, then closes the log.
class CalculateCommand : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Runs in place of the modal log. It captures this, so it writes into the fixture's fields
        // that the tests read after the click returns.
        form->ResultsLogForm->ModalRunner = [this](TResultsLogForm &log) {
            LogShown = true;
            LogText = log.MemoLog->toPlainText().toStdString();
            Summary = log.LabelResultsMessage->text().toStdString();
            // The menu, the tabs and the tools are back before the log opens.
            RestoredBeforeLog = WindowGivenBack(false);
            // Closes the log with ButtonOk when that button is visible in the log, otherwise with
            // BitBtnViewDrawing, so either layout of the log dismisses it.
            QTest::mouseClick(log.ButtonOk->isVisibleTo(&log) ? log.ButtonOk : log.BitBtnViewDrawing,
                              Qt::LeftButton);
        };
    }

    // Dereferences CurrentNetwork, so it is valid only while the form has a current network. A
    // test that compares networks keeps its own pointer instead.
    TNetwork &Net() { return *form->CurrentNetwork; }

    // Adds a tank at drawing coordinates and sets its elevation. Returns the new node id.
    int Tank(int x, int y, double elevation)
    {
        const int id = AddNodeAt(Net(), x, y, ::tessaran::Tank);
        Net().GetNode(id).Elevation_m = elevation;
        return id;
    }
    int Joint(int x, int y, double elevation)
    {
        const int id = AddNodeAt(Net(), x, y, ::tessaran::Joint);
        Net().GetNode(id).Elevation_m = elevation;
        return id;
    }
    // Starts from a copy of the configuration's default pipe, so each pipe carries the default
    // properties apart from its zone and length. Zone 1 is the default, and the link id comes from
    // AddPipeLink.
    int Pipe(int from, int to, double length_m, int zone = 1)
    {
        TPipe pipe;
        pipe.Copy(*Net().ConfigOptions.DefaultPipe);
        pipe.FluidZoneIndex = zone;
        pipe.Length_m = length_m;
        return Net().AddPipeLink(from, to, pipe);
    }

    // Whether the window is usable again (and, with the calculate button,
    // wholly so).
    bool WindowGivenBack(bool withCalculateButton) const
    {
        // One conjunction: every editing area is enabled, the blank menu's entry is hidden and the
        // calculating panel is gone.
        bool ok = form->TabControl1->isEnabled() && form->SpeedButtonNewTab->isEnabled() &&
                  form->NetworkImage->isEnabled() && form->LeftPanel1->isEnabled() &&
                  form->ToolBar1->isEnabled() && form->PanelDrawingToolbar->isEnabled() &&
                  !form->MainMenuBlank->menuAction()->isVisible() && !form->PanelCalculating->isVisible();
        // Every menu-bar entry that owns a menu, other than the blank one, must be visible and its
        // menu enabled. Entries without a submenu are skipped.
        for (QAction *item : form->menuBar()->actions())
            if (item->menu() && item->menu() != form->MainMenuBlank)
                ok = ok && item->isVisible() && item->menu()->isEnabled();
        // The full check also needs the progress timer stopped and the running flag cleared.
        // Without these, a second CALCULATE could find the lock still held.
        if (withCalculateButton)
            ok = ok && form->BitBtnCalculate->isEnabled() && form->ToolBar2->isEnabled() &&
                 !form->TimerCalculating->isActive() && !form->CalculationRunning;
        return ok;
    }

    QString StatusText(int panel) const { return form->StatusBar1->Panels[static_cast<std::size_t>(panel)].Text; }

    // A shipped example copied to the test's folder and opened from there.
    void OpenExample(const char *file)
    {
        // QFile::copy does not overwrite, so any copy left by an earlier run is removed first.
        // Each test then starts from the shipped file.
        const QString path = folder.filePath(file);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(QString::fromStdString(tessaran::test::SourceDir()) + "/data/ExampleSystems/" + file, path));
        // The form opens the copy in the test folder, not the file under the source directory.
        form->LoadFileName(path.toStdString());
    }

    // Walks node ids with GetNextNodeId from 0 until it returns zero or less, and returns the
    // first node with the name. It returns 0 when none matches, which callers treat as not found.
    int NodeNamed(const std::string &name)
    {
        for (int id = Net().GetNextNodeId(0); id > 0; id = Net().GetNextNodeId(id))
            if (Net().GetNode(id).Name == name)
                return id;
        return 0;
    }

    // These fields are written only by ModalRunner. Tests reset LogShown before a click to tell
    // whether that click showed a log.
    bool LogShown = false;
    bool RestoredBeforeLog = false;
    std::string LogText;
    std::string Summary;
};

TEST_F(CalculateCommand, TwoTanksAreSolvedThenReDesignReturnsToDesignMode)
{
    AddTwoTanksAndAPipe(Net());
    ExpectNoSizeTables();
    // A real mouse click, so the whole path through the button is exercised rather than the slot
    // alone.
    QTest::mouseClick(form->BitBtnCalculate, Qt::LeftButton);
    ASSERT_TRUE(dialogs.AllShown());
    ASSERT_TRUE(LogShown);
    EXPECT_TRUE(RestoredBeforeLog);
    // rfind with position 0 matches only at the start, so this is a starts-with check on the
    // summary.
    EXPECT_EQ(Summary.rfind("The network was solved successfully.", 0), 0u) << Summary;
    EXPECT_NE(LogText.find("Tessaran - Results Log"), std::string::npos);
    EXPECT_NE(LogText.find("Calculation Engine:"), std::string::npos);
    EXPECT_NE(LogText.find("Start Calculations"), std::string::npos);
    // The first pipe, found with GetNextPipeId(0), must carry more than 0.001 m³/s once solved.
    EXPECT_GT(Net().GetPipe(Net().GetNextPipeId(0)).FlowUncompressed_m3s, 0.001);

    EXPECT_TRUE(form->ResultsMode);
    EXPECT_EQ(form->BitBtnCalculate->text(), "RE-DESIGN");
    EXPECT_TRUE(WindowGivenBack(true));
    EXPECT_TRUE(form->BitBtnResultsTable->isEnabled());
    EXPECT_TRUE(form->BitBtnShowLog->isEnabled());
    EXPECT_FALSE(form->ToolButtonTank1->isEnabled());
    EXPECT_TRUE(form->PanelResultsKey->isVisible());
    EXPECT_EQ(form->StatusBarHintColor, 0x00FFFFu);
    EXPECT_EQ(StatusText(0), "  Results Mode");
    // Status panel 2 holds a leading space followed by the configuration's method string.
    EXPECT_EQ(StatusText(2).toStdString(),
              " " + Net().ConfigOptions.GetMethodOfSolutionAndCalculationString());

    // "Show Log" shows the same log again.
    LogShown = false;
    QTest::mouseClick(form->BitBtnShowLog, Qt::LeftButton);
    EXPECT_TRUE(LogShown);
    EXPECT_NE(LogText.find("Start Calculations"), std::string::npos);

    // RE-DESIGN: back to design mode without a check or a question.
    const int boxes = BoxesShown();
    QTest::mouseClick(form->BitBtnCalculate, Qt::LeftButton);
    EXPECT_EQ(BoxesShown(), boxes);
    EXPECT_FALSE(form->ResultsMode);
    EXPECT_EQ(form->BitBtnCalculate->text(), "CALCULATE");
    EXPECT_TRUE(form->ToolButtonTank1->isEnabled());
    EXPECT_FALSE(form->BitBtnResultsTable->isEnabled());
    EXPECT_FALSE(form->PanelResultsKey->isVisible());
    EXPECT_TRUE(WindowGivenBack(true));
}

TEST_F(CalculateCommand, LiquidAndGasZonesAreRefusedWithoutAQuestion)
{
    AddTwoTanksAndAPipe(Net());
    // Zone 2 copies zone 1's fluid and is then made a gas, so the two zones differ only in phase.
    Net().FluidZones[2].Fluid = Net().FluidZones[1].Fluid;
    Net().FluidZones[2].Fluid.FluidIsGas = true;
    // Two joints joined by a zone-2 pipe bring the gas zone into the same system as the liquid
    // one.
    const int a = Joint(4000, 4400, 0);
    const int b = Joint(4400, 4400, 0);
    Pipe(a, b, 50, 2);
    dialogs.Expect(TDialogKind::Information,
                   "The system contains some fluid zones that are liquids and some that are gases.\r\rA system must "
                   "have all fluid zones defined as either liquid or gas.\r\rA system cannot be solved when both "
                   "liquid and gas data is present in the same system.\r");
    // Calls the slot directly rather than clicking; the refusal must still leave no lock behind.
    form->BitBtnCalculateClick();
    EXPECT_EQ(BoxesShown(), 3); // the two start-up boxes and the refusal
    EXPECT_FALSE(LogShown);
    EXPECT_FALSE(form->ResultsMode);
    EXPECT_EQ(form->BitBtnCalculate->text(), "CALCULATE");
    EXPECT_TRUE(WindowGivenBack(true));
}

TEST_F(CalculateCommand, StopPressedWhileTheSolverPumpsEndsUnsolved)
{
    AddTwoTanksAndAPipe(Net());
    // The watch wraps the form's own service, so boxes and questions behave as usual while pumps
    // can be observed.
    TPumpWatch watch(form->Messages);
    Net().UserInterface = &watch;
    bool lockedDuringSolve = false, closeRefused = false;
    // Selects the tank tool before the solve. If the image were not locked, the press at (300,
    // 300) would add a third node, and the count of 2 checked afterwards would fail.
    form->ToolButtonTank1Click();
    // The hook runs at every pump, so the flags hold what the last pump saw, and Stop is pressed
    // at each pump.
    watch.OnPump = [&] {
        // A press with the tank tool adds nothing while the solver runs.
        QTest::mouseClick(form->NetworkImage, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
        lockedDuringSolve = !form->TabControl1->isEnabled() && !form->ToolBar1->isEnabled() &&
                            !form->PanelDrawingToolbar->isEnabled() && !form->BitBtnCalculate->isEnabled() &&
                            form->MainMenuBlank->menuAction()->isVisible() && form->PanelCalculating->isVisible() &&
                            form->TimerCalculating->isActive();
        // Closing the window now would free the network under the solver.
        closeRefused = !form->close() && form->isVisible();
        QTest::mouseClick(form->ButtonStopCalculating, Qt::LeftButton);
    };
    ExpectNoSizeTables();
    form->BitBtnCalculateClick();
    // Puts the form's service back before the watch goes out of scope, so the network is not left
    // pointing at it.
    Net().UserInterface = &form->Messages;
    EXPECT_GT(watch.Pumps, 0);
    EXPECT_TRUE(lockedDuringSolve);
    EXPECT_TRUE(closeRefused);
    EXPECT_EQ(Net().GetNodeCount(), 2);
    ASSERT_TRUE(LogShown);
    EXPECT_NE(LogText.find("*** Calculation Stopped. System was not solved."), std::string::npos);
    EXPECT_NE(LogText.find("Network was not solved."), std::string::npos);
    EXPECT_EQ(Summary, "The network was not solved.");
    EXPECT_FALSE(form->ResultsMode);
    EXPECT_EQ(form->BitBtnCalculate->text(), "CALCULATE");
    EXPECT_TRUE(RestoredBeforeLog);
    EXPECT_TRUE(WindowGivenBack(true));

    // The stop belonged to that run: the next one solves.
    ExpectNoSizeTables();
    LogShown = false;
    form->BitBtnCalculateClick();
    EXPECT_TRUE(LogShown);
    EXPECT_TRUE(form->ResultsMode);
}

// The session ends (SIGTERM, SIGHUP) while the calculation asks something
// or while the solver works: the backup holds the network as the person
// left it when they pressed CALCULATE, not the solver's working state.
TEST_F(CalculateCommand, TheSessionEndingDuringACalculationKeepsTheNetworkAsItWasBeforeIt)
{
    enum class Moment { FirstQuestion, SolverRunning };
    // Both moments run on the same form. Each pass clears the network and rebuilds it, and ends in
    // design mode.
    for (const Moment moment : {Moment::FirstQuestion, Moment::SolverRunning}) {
        SCOPED_TRACE(moment == Moment::FirstQuestion ? "question" : "solver");
        // Each moment is a session of its own, with someone at the screen.
        SetNobodyToAnswer(false);
        Net().Clear();
        AddTwoTanksAndAPipe(Net());
        // Flags the network as updated since load, as unsaved edits by a person would.
        form->NetworkStates.SystemUpdatedSinceLoad = true;
        // A byte snapshot taken before CALCULATE. The backup must match it exactly, not the
        // solver's working state.
        TMemoryStream before;
        Net().Save(before);
        std::string identifier = GetMacAddressString();
        // The backup name is No Name_ followed by the machine identifier, or by
        // NoMachineIdentifier when the identifier is empty, with .trz after it, inside the test
        // folder's AutoSaveFiles.
        const QString backup = folder.path() + "/AutoSaveFiles/No Name_" +
                               QString::fromStdString(identifier.empty() ? NoMachineIdentifier : identifier) +
                               ".trz";
        // Removes a stale backup first, so a successful load proves that this pass wrote the file.
        QFile::remove(backup);

        bool ended = false;
        // Built with the form's auto-save as its first callback and a flag setter as its second.
        // The pass later requires the flag set and the backup written.
        TTerminationSignals termination([this] { form->AutoSaveBeforeEnding(); }, [&ended] { ended = true; });
        // Raises the signal only while ended is false, so later boxes or pumps do not raise it
        // again. It then waits 50 ms with events processed.
        const auto endTheSession = [&ended](int signalNumber) {
            if (ended)
                return;
            std::raise(signalNumber);
            QTest::qWait(50);
        };
        TPumpWatch watch(form->Messages);
        Net().UserInterface = &watch;
        // At the first question the first message box raises SIGTERM. In the solver case each pump
        // raises SIGHUP and then presses Stop, so the run also ends.
        if (moment == Moment::FirstQuestion)
            dialogs.OnMessageBox = [&](const TMessageBoxRequest &) { endTheSession(SIGTERM); };
        else
            watch.OnPump = [&] {
                endTheSession(SIGHUP);
                QTest::mouseClick(form->ButtonStopCalculating, Qt::LeftButton);
            };
        ExpectNoSizeTables();
        form->BitBtnCalculateClick();
        Net().UserInterface = &form->Messages;
        // Clears the box hook so that no later box in this pass ends the session again.
        dialogs.OnMessageBox = nullptr;
        EXPECT_TRUE(ended);
        TMemoryStream stream;
        ASSERT_NO_THROW(stream.LoadFromFile(backup.toStdString()));
        EXPECT_EQ(stream.Bytes(), before.Bytes());
        // Returns to design mode, so the next moment starts from CALCULATE.
        form->SetDesignMode();
    }
}

TEST_F(CalculateCommand, AnExceptionDuringTheSolveGivesTheWholeWindowBack)
{
    AddTwoTanksAndAPipe(Net());
    TPumpWatch watch(form->Messages);
    Net().UserInterface = &watch;
    // Every pump throws, so the solve cannot end normally.
    watch.OnPump = [] { throw std::runtime_error("solver failed"); };
    ExpectNoSizeTables();
    // The exception must come out of the click slot. The checks below show that the lock was still
    // undone on the way out.
    EXPECT_THROW(form->BitBtnCalculateClick(), std::runtime_error);
    Net().UserInterface = &form->Messages;
    EXPECT_FALSE(LogShown);
    EXPECT_TRUE(WindowGivenBack(true));
    EXPECT_EQ(form->BitBtnCalculate->text(), "CALCULATE");
}

TEST_F(CalculateCommand, PipeLengthQuestionsGoPipeByPipeUntilCancel)
{
    // Each pipe is shorter than the rise between its ends.
    const int top = Tank(4000, 4000, 100);
    const int middle = Joint(4400, 4000, 0);
    const int bottom = Tank(4800, 4000, 50);
    const int first = Pipe(top, middle, 10);
    const int second = Pipe(middle, bottom, 5);
    // Builds the expected question by asking the network's own check for its message from a
    // starting link, then adding the prompt the form appends. The offending link comes back in
    // link.
    auto question = [&](int fromLink, int &link) {
        bool ok = true;
        std::string message;
        int pipe = 0;
        Net().IsNetworkOkForPipeLengths(fromLink, ok, message, pipe, link);
        return QString::fromStdString(message) +
               "\r\rAutomatically update pipe length to difference in start and end elevation?\r\r(choose "
               "'Cancel' to stop further checks of pipe length)\r\r";
    };
    int link1 = 0, link2 = 0;
    const QString ask1 = question(1, link1);
    // The second check starts just past the first offending link, so it finds the second pipe.
    const QString ask2 = question(link1 + 1, link2);
    // The two questions must differ, so each answer is tied to its own pipe.
    ASSERT_NE(ask1, ask2);

    struct Case {
        std::vector<TDialogButton> Answers;
        double FirstLength, SecondLength;
        const char *LogLine;
    };
    // No then Cancel leaves both lengths as they were and logs the unchanged line. Cancel alone
    // stops before the second question. Yes then No sets the first length to 100, the difference
    // 100 − 0, and leaves the second at 5.
    const Case cases[] = {
        {{DialogNo, DialogCancel}, 10, 5, " [not changed] is less than diff in start and end elevation."},
        {{DialogCancel}, 10, 5, nullptr},
        {{DialogYes, DialogNo}, 100, 5, "Length changed from "},
    };
    for (const Case &c : cases) {
        // The lengths are reset at the start of each case, because the Yes case changes the first
        // pipe.
        Net().GetPipe(first).Length_m = 10;
        Net().GetPipe(second).Length_m = 5;
        ExpectNoSizeTables();
        dialogs.Expect(TDialogKind::Confirmation, ask1, c.Answers[0]);
        if (c.Answers.size() > 1)
            dialogs.Expect(TDialogKind::Confirmation, ask2, c.Answers[1]);
        LogShown = false;
        form->BitBtnCalculateClick();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_DOUBLE_EQ(Net().GetPipe(first).Length_m, c.FirstLength);
        EXPECT_DOUBLE_EQ(Net().GetPipe(second).Length_m, c.SecondLength);
        if (c.LogLine) {
            EXPECT_NE(LogText.find(c.LogLine), std::string::npos) << LogText;
        }
        // Only a solved case leaves results mode on. Clicking again returns to design mode, so the
        // next case starts from CALCULATE.
        if (form->ResultsMode)
            form->BitBtnCalculateClick(); // back to design mode
    }
}

TEST_F(CalculateCommand, AGasSystemShowsPressureLossInAGaugeUnit)
{
    // One gas pipe between two joints: nothing holds the pressure, so the
    // run ends at the validity check after the fix-ups.
    Net().FluidZones[1].Fluid.FluidIsGas = true;
    const int a = Joint(4000, 4000, 0);
    const int b = Joint(4400, 4000, 0);
    Pipe(a, b, 100);
    bool ok = true;
    std::string refusal;
    int zoomPipe = 0, zoomNode = 0;
    // Asks for the refusal in advance, so the exact text of the box the form will show is known
    // before the click.
    Net().IsNetworkOkToCalculate(ok, refusal, zoomPipe, zoomNode);
    ASSERT_FALSE(ok);

    struct Case {
        TUnit From, To;
    };
    // Head units are switched to a gauge unit of the same system: metres of fluid become Bar_G and
    // feet become Psi_G. Units already in gauge stay as they are, with no notice.
    for (const Case &c : {Case{unt_m_hd_fluid, unt_Bar_G}, Case{unt_ft_hd_fluid, unt_Psi_G},
                          Case{unt_kPa_G, unt_kPa_G}, Case{unt_Psi_G, unt_Psi_G}}) {
        SCOPED_TRACE(unitName(c.From));
        // Set again on every pass, because the previous pass changed UnitOfPressureLoss.
        Net().ConfigOptions.MethodOfSolution = CompressibleNodeAdjust;
        Net().ConfigOptions.ShowPipeFlowRate = false;
        Net().ConfigOptions.UnitOfPressureLoss = c.From;
        ExpectNoSizeTables();
        // The units notice is expected only when the unit actually changes. The refusal follows it
        // in either case.
        if (c.From != c.To) {
            const QString from = QString::fromStdString(unitPlainName(c.From));
            const QString to = QString::fromStdString(unitPlainName(c.To));
            dialogs.Expect(TDialogKind::Information,
                           "Configuration Options => Units:\r\rPressure Loss is set to show in " + from +
                               ".\r\rThis will be updated to show in " + to +
                               ".\r\rNote:\r\rPressure loss for a gas system, when reported in " + from +
                               "\rwould refer to the pressure loss in terms of height of the fluid\rat the specified "
                               "fluid zone density, but actual density of the gas\rwill vary throughout the system, "
                               "therefore it is better to report\rpressure loss in a none relative and consistent "
                               "unit.\r\r");
        }
        dialogs.Expect(TDialogKind::Information, QString::fromStdString(refusal));
        form->BitBtnCalculateClick();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(Net().ConfigOptions.UnitOfPressureLoss, c.To);
        EXPECT_FALSE(LogShown);
        EXPECT_FALSE(form->ResultsMode);
        EXPECT_TRUE(WindowGivenBack(true));
    }
}

TEST_F(CalculateCommand, AnInvalidSolutionIsShownOnlyWhenTheUserAsks)
{
    // A siphon over a summit 90 m above the supply: the summit's pressure
    // falls below absolute zero, so the solution is not valid.
    const int supply = Tank(4000, 4000, 10);
    const int summit = Joint(4400, 4000, 100);
    const int outlet = Tank(4800, 4000, 0);
    Pipe(supply, summit, 200);
    Pipe(summit, outlet, 200);
    const QString question = "The network was NOT SOLVED to an accurate solution.\r\rDo you wish to view the "
                             "INVALID solution for troubleshooting purposes?\r";
    for (const bool view : {false, true}) {
        SCOPED_TRACE(view);
        ExpectNoSizeTables();
        // Answers the invalid-solution question with this pass's value; the form's mode and banner
        // must then follow that answer.
        ExpectQuestion(question, view);
        LogShown = false;
        form->BitBtnCalculateClick();
        ASSERT_TRUE(dialogs.AllShown());
        ASSERT_TRUE(LogShown);
        EXPECT_EQ(form->ResultsMode, view);
        EXPECT_EQ(form->PanelInvalidSolution->isVisible(), view);
        if (view) {
            EXPECT_EQ(Summary.rfind("INVALID SOLUTION: ", 0), 0u) << Summary;
            EXPECT_EQ(form->BitBtnCalculate->text(), "RE-DESIGN");
            // The warning is never under the results keys.
            QWidget *banner = form->PanelInvalidSolution;
            // Checks only the results keys that are shown. None of their rectangles may overlap
            // the banner's rectangle.
            for (QWidget *key : {form->PanelResultsKey, form->PanelResultsColorKey})
                if (key->isVisible()) {
                    EXPECT_FALSE(key->geometry().intersects(banner->geometry())) << key->objectName().toStdString();
                }
            // The widget at the banner's centre must be the banner or one of its children, so
            // nothing lies on top of it.
            QWidget *top = form->ScrollBox1->childAt(banner->geometry().center());
            EXPECT_TRUE(top == banner || banner->isAncestorOf(top));
            form->BitBtnCalculateClick(); // back to design mode
            EXPECT_FALSE(form->PanelInvalidSolution->isVisible());
        } else {
            EXPECT_EQ(Summary, "The network was not solved.");
            EXPECT_NE(LogText.find("Network was not solved."), std::string::npos);
        }
        EXPECT_TRUE(WindowGivenBack(true));
    }
}

// A flow control valve set to 20 L/s into a dead-end joint that draws
// 5 L/s: whatever the method, the window's log holds one verdict, never
// "Solution Verified" with a problem after it.
TEST_F(CalculateCommand, ASetFlowIntoADeadEndIsNeverVerified)
{
    const int tank = Tank(4000, 4000, 30);
    const int end = Joint(4400, 4000, 0);
    TNode &joint = Net().GetNode(end);
    joint.JointDemandUseFlowType = VolumeFlow;
    joint.JointDischarge_m3s = 0.005;
    // Derives the joint's other flow forms from the volume demand, using zone 1's fluid, the
    // atmospheric pressure and the gas model.
    joint.SetAllJointInFlowOutFlowVolumetricMassAndGasFlowsEquivalent(
        Net().FluidZones[1].Fluid, Net().ConfigOptions.Atmosphere_bar_a,
        Net().ConfigOptions.GasFlowTemperaturePressureModel);
    TPipe &pipe = Net().GetPipe(Pipe(tank, end, 100));
    pipe.FlowControlCount = 1;
    pipe.FlowControlUseInCalc = true;
    pipe.FlowControl.ControlType = FCV;
    pipe.FlowControl.FlowControlFlowType = VolumeFlow;
    pipe.FlowControl.FlowControl_m3s = 0.020;
    for (const TMethodOfSolution method : {LinearTheoryOnly, LinearTheoryThenNewton, EstimateDischargeNewtonOnly}) {
        SCOPED_TRACE(static_cast<int>(method));
        Net().ConfigOptions.MethodOfSolution = method;
        ExpectNoSizeTables();
        LogShown = false;
        form->BitBtnCalculateClick();
        ASSERT_TRUE(dialogs.AllShown());
        ASSERT_TRUE(LogShown);
        // No verified line may appear, and the log must say that the pressure at the dead-end
        // joint was not calculated.
        EXPECT_EQ(LogText.find(">>> Solution Verified."), std::string::npos) << LogText;
        EXPECT_NE(LogText.find("Pressure at end of pipe (Node: " + Net().GetNode(end).Name +
                               ") has not been calculated."),
                  std::string::npos)
            << LogText;
        EXPECT_EQ(Summary, "The network was not solved.");
        EXPECT_FALSE(form->ResultsMode);
        EXPECT_TRUE(WindowGivenBack(true));
    }
}

// The shipped pumped transfer with its storage tank raised to 80 m, above
// the 61.7 m its curve pump gives at no flow, and a second tank feeding the
// storage tank. With check valves on the suction and the rising main the
// station is shut and stands at no flow; without them the pump that would
// run backwards is named. Never an over-controlled system with its tanks
// taken for joints. Linear theory alone falls short of the final balance on
// the feed, as it does with the station deleted: its answer is offered as
// an invalid solution to view.
TEST_F(CalculateCommand, ARaisedPumpedTransferShutsItsCheckValvesOrNamesItsPump)
{
    // Each of the three methods runs with and without check valves on both pump pipes.
    const struct {
        TMethodOfSolution Method;
        bool Valves;
    } cases[] = {{LinearTheoryThenNewton, true},       {LinearTheoryOnly, true},
                 {EstimateDischargeNewtonOnly, true},  {LinearTheoryThenNewton, false},
                 {LinearTheoryOnly, false},            {EstimateDischargeNewtonOnly, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Method == LinearTheoryOnly              ? "Linear Approx"
                                 : c.Method == EstimateDischargeNewtonOnly ? "Discharge estimates"
                                                                           : "Accurate") +
                     (c.Valves ? ", check valves" : ""));
        // The example is reopened on every pass, so the raised tank, the added tank and the valve
        // changes never carry over.
        OpenExample("Common_Pumped_Transfer.trz");
        const int storage = NodeNamed("Storage tank");
        ASSERT_GT(storage, 0);
        // Pipe ids 1 and 2 are relied on; the name asserts fail first if the example does not
        // match.
        constexpr int Suction = 1, RisingMain = 2;
        ASSERT_EQ(Net().GetPipe(Suction).Name, "Suction");
        ASSERT_EQ(Net().GetPipe(RisingMain).Name, "Rising main");
        TNode &storageTank = Net().GetNode(storage);
        storageTank.Elevation_m = 80;
        // The feeding tank sits 400 to the right of the storage tank, at 90 m, holding 2 m of
        // liquid.
        const int upper = Tank(static_cast<int>(storageTank.x) + 400, static_cast<int>(storageTank.y), 90);
        Net().GetNode(upper).LiquidLevel_m = 2;
        const int feed = Pipe(upper, storage, 200);
        // The valve is toggled through the menu command on the selected pipe, and only where the
        // pipe differs from this case.
        for (const int pipe : {Suction, RisingMain})
            if (Net().GetPipe(pipe).PreventBackflow != c.Valves) {
                form->NetworkStates.CurrentPipeIdSelected = pipe;
                form->PreventBackflow1Click();
            }
        Net().ConfigOptions.MethodOfSolution = c.Method;

        ExpectNoSizeTables();
        // Only linear theory with valves expects the not-valid notice and the question, answered
        // so the invalid solution is viewed.
        const bool shortOfTheBalance = c.Method == LinearTheoryOnly && c.Valves;
        if (shortOfTheBalance) {
            dialogs.Expect(TDialogKind::Information, "SOLUTION IS NOT VALID: Failed solution verification\r\rMore "
                                                     "information is provided at the end of the log file.\r");
            ExpectQuestion("The network was NOT SOLVED to an accurate solution.\r\rDo you wish to view the "
                           "INVALID solution for troubleshooting purposes?\r",
                           true);
        }
        LogShown = false;
        form->BitBtnCalculateClick();
        ASSERT_TRUE(LogShown);
        EXPECT_EQ(LogText.find("'Joint' nodes"), std::string::npos) << LogText;
        EXPECT_EQ(LogText.find("It may be that the system is over-controlled"), std::string::npos) << LogText;
        if (c.Valves) {
            // The discharge walk takes a pump's own valve first, the main then standing behind it.
            const bool mainShut = LogText.find(">>> BACKFLOW prevented in Pipe 2, Rising main") != std::string::npos;
            const bool pumpShut = LogText.find(">>> BACKFLOW prevented in Pipe 1, Suction") != std::string::npos;
            EXPECT_TRUE(mainShut || (c.Method == EstimateDischargeNewtonOnly && pumpShut)) << LogText;
            // Both pump pipes must carry exactly zero flow, while the feed carries more than 0.01
            // m³/s.
            EXPECT_EQ(Net().GetPipe(Suction).FlowUncompressed_m3s, 0.0);
            EXPECT_EQ(Net().GetPipe(RisingMain).FlowUncompressed_m3s, 0.0);
            EXPECT_GT(Net().GetPipe(feed).FlowUncompressed_m3s, 0.01);
            EXPECT_TRUE(form->ResultsMode);
        } else {
            EXPECT_NE(LogText.find("Pipe 1 with a pump cannot be reversed."), std::string::npos) << LogText;
            EXPECT_EQ(Summary, "The network was not solved.");
            EXPECT_FALSE(form->ResultsMode);
        }
        // The two other methods with valves must verify, and their summary must start with "Solved
        // with ".
        if (c.Method != LinearTheoryOnly && c.Valves) {
            EXPECT_NE(LogText.find(">>> Solution Verified."), std::string::npos) << LogText;
            EXPECT_EQ(Summary.rfind("Solved with ", 0), 0u) << Summary; // the pump off its curve's region
            EXPECT_FALSE(form->PanelInvalidSolution->isVisible());
        }
        if (shortOfTheBalance) {
            EXPECT_NE(LogText.find("Pipe 3 Pressure Loss = "), std::string::npos) << LogText;
            EXPECT_EQ(Summary.rfind("INVALID SOLUTION: ", 0), 0u) << Summary;
        }
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_TRUE(WindowGivenBack(true));
        // Returns to design mode, ready for the next pass.
        if (form->ResultsMode)
            form->BitBtnCalculateClick(); // back to design mode
    }
}

TEST_F(CalculateCommand, ProgressTimerBlinksCountsAndStopsWhenTheSolverIsDone)
{
    AddTwoTanksAndAPipe(Net());
    const int pipe = Net().GetNextPipeId(0);
    // Reads the window colour from the progress label's palette, the colour the timer switches.
    auto background = [&] { return form->LabelCalculatingUpdate->palette().color(QPalette::Window); };
    const QColor lightBlue(241, 250, 255), yellow(255, 255, 0);
    ASSERT_EQ(background(), lightBlue);
    // Starts the timer by hand, as a run would, and calls the tick directly, so no real solve is
    // needed.
    form->TimerCalculating->start(800);
    Net().CalculatingString = "Solving Network Equations...";
    form->TimerCalculatingTimer();
    EXPECT_EQ(background(), yellow);
    EXPECT_TRUE(form->PanelCalculating->isVisible());
    EXPECT_EQ(form->LabelIterationCount->text(), "Iteration " + QString::number(Net().getIterationCountTotal()));
    EXPECT_EQ(form->LabelCalculatingUpdate->text(), "Solving Network Equations...");
    // A second tick turns the colour back and keeps the timer running, so the label alternates
    // from tick to tick.
    form->TimerCalculatingTimer();
    EXPECT_EQ(background(), lightBlue);
    EXPECT_TRUE(form->TimerCalculating->isActive());

    // The solver asks to show a pipe: the panel steps aside.
    Net().HighlightPipeIdForNetworkFormTimer = pipe;
    // A pipe asked for by the solver becomes the selection, and the progress panel is hidden.
    form->TimerCalculatingTimer();
    EXPECT_EQ(form->NetworkStates.CurrentPipeIdSelected, pipe);
    EXPECT_FALSE(form->PanelCalculating->isVisible());
    EXPECT_EQ(background(), lightBlue);

    // No activity text: the last tick stops the timer.
    Net().HighlightPipeIdForNetworkFormTimer = 0;
    Net().CalculatingString.clear();
    // With no highlight and no activity text, this tick stops the timer.
    form->TimerCalculatingTimer();
    EXPECT_FALSE(form->TimerCalculating->isActive());
}

} // namespace
} // namespace tessaran::test

namespace tessaran::test {
namespace {

// The solver lets events through while it runs. The keys and commands that
// would change the network or put another one in its place wait it out:
// nothing is asked, nothing is deleted, and the results shown are those of
// the network on the screen.
class CalculateWhileEditing : public CalculateCommand {
protected:
    // An example opened from a file, and the joint of that name clicked
    // with the Show Item Info tool.
    int OpenExampleAndClickNode(const char *file, const std::string &name)
    {
        // Returns 0 when no node has the name; the caller's assert stops the test then.
        OpenExample(file);
        const int node = NodeNamed(name);
        if (node == 0)
            return 0;
        QTest::mouseClick(form->ToolButtonCursorArrow, Qt::LeftButton);
        const TNode &joint = Net().GetNode(node);
        // Converts the node's drawing coordinates into image pixels by subtracting the offset,
        // scaling and rounding. The click lands on the node with the arrow tool.
        const QPoint at(static_cast<int>(std::lround((joint.x - form->MetaFileOffsetX) * form->MetaFileScale)),
                        static_cast<int>(std::lround((joint.y - form->MetaFileOffsetY) * form->MetaFileScale)));
        QTest::mouseClick(form->NetworkImage, Qt::LeftButton, Qt::NoModifier, at);
        return node;
    }
};

TEST_F(CalculateWhileEditing, KeysAndCommandsThatWouldChangeTheNetworkWaitForTheSolver)
{
    const int joint = OpenExampleAndClickNode("Common_Pumped_Transfer.trz", "Pump discharge");
    ASSERT_GT(joint, 0);
    ASSERT_EQ(form->NetworkStates.CurrentNodeIdSelected, joint);
    // The window is made active, so key clicks reach a focus widget inside it.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Kept apart from Net(), so a network replaced under the solver would show up as a different
    // pointer.
    TNetwork *solving = form->CurrentNetwork;
    const int nodes = Net().GetNodeCount(), pipes = Net().GetPipeCount(), tabs = form->TabCount();
    // The joint has pipes, so deleting it would also change the pipe count.
    ASSERT_GT(Net().GetNumberOfInFlowPipes(joint) + Net().GetNumberOfOutFlowPipes(joint), 0);

    TPumpWatch watch(form->Messages);
    Net().UserInterface = &watch;
    int boxesDuringSolve = -1;
    std::vector<std::string> changed;
    watch.OnPump = [&] {
        // Only the first pump sends the keys and commands. Later pumps return, so each one is
        // tried once.
        if (watch.Pumps > 1)
            return;
        const int boxes = BoxesShown();
        // Records the name whenever the network was replaced or its node, pipe or tab count
        // changed.
        auto check = [&](const char *what) {
            if (form->CurrentNetwork != solving || Net().GetNodeCount() != nodes || Net().GetPipeCount() != pipes ||
                form->TabCount() != tabs)
                changed.push_back(what);
        };
        struct Press {
            const char *name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } const presses[] = {{"Delete", Qt::Key_Delete, Qt::NoModifier},
                             {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier},
                             {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
                             {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
                             {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
                             {"Ctrl+N", Qt::Key_N, Qt::ControlModifier},
                             {"Ctrl+O", Qt::Key_O, Qt::ControlModifier},
                             {"Escape", Qt::Key_Escape, Qt::NoModifier}};
        for (const Press &press : presses) {
            QWidget *focus = QApplication::focusWidget();
            // Sends each key to the focused widget, or to the form when nothing has focus.
            QTest::keyClick(focus ? focus : form.get(), press.key, press.modifiers);
            QApplication::processEvents();
            check(press.name);
        }
        // The same commands reached otherwise than by their keys.
        const std::pair<const char *, std::function<void()>> commands[] = {
            {"Delete command", [&] { form->Delete1->trigger(); }},
            {"Cut command", [&] { form->Cut1->trigger(); }},
            {"Undo command", [&] { form->Undo1->trigger(); }},
            {"close tab", [&] { form->SpeedButtonDeleteTabClick(); }},
            {"Next Example", [&] { form->BitBtnNextExampleClick(); }},
            {"File > New", [&] { form->FileNew1->trigger(); }},
            {"New Tab", [&] { form->NewTab1->trigger(); }},
            {"Mirror View", [&] { form->RotateMirror1->trigger(); }},
        };
        for (const auto &[name, run] : commands) {
            run();
            QApplication::processEvents();
            check(name);
        }
        // Any box shown while the keys and commands were tried makes this nonzero.
        boxesDuringSolve = BoxesShown() - boxes;
    };
    ExpectNoSizeTables();
    QTest::mouseClick(form->BitBtnCalculate, Qt::LeftButton);
    Net().UserInterface = &form->Messages;

    ASSERT_GT(watch.Pumps, 0);
    EXPECT_EQ(boxesDuringSolve, 0);
    EXPECT_EQ(changed, std::vector<std::string>{});
    ASSERT_TRUE(LogShown);
    EXPECT_TRUE(form->ResultsMode);
    EXPECT_EQ(form->CurrentNetwork, solving);
    EXPECT_EQ(Net().GetNodeCount(), nodes);
    EXPECT_EQ(Net().GetPipeCount(), pipes);
    EXPECT_EQ(Net().GetNode(joint).Name, "Pump discharge");
    // The solved joint carries its pressure: the results are this network's.
    EXPECT_GT(Net().GetNode(joint).Pressure_Bar_g, 0.0);
    EXPECT_TRUE(WindowGivenBack(true));
    EXPECT_TRUE(dialogs.AllShown());
}

// Clicks made while the calculation starts (a check's question is up, the
// flow animation runs) wait for the next pumping of events. They find the
// window locked: the network solved is the one checked, and the verdict is
// that network's.
TEST_F(CalculateWhileEditing, ClicksWaitingWhileTheCalculationStartsChangeNothing)
{
    const TTwoTanks tanks = AddTwoTanksAndAPipe(Net());
    // Selecting the pipe and updating its panel makes the reverse button visible and enabled.
    form->NetworkStates.CurrentPipeIdSelected = tanks.Pipe;
    form->UpdatePanelsPipe(tanks.Pipe, false);
    ASSERT_TRUE(form->BitBtnReversePipe->isVisible() && form->BitBtnReversePipe->isEnabled());
    ASSERT_TRUE(form->RadioButtonMetricUnits->isChecked());
    const TUnit length = Net().ConfigOptions.UnitOfLength;
    // Posts a press and a release rather than sending them, so the click waits in the queue until
    // the next pumping of events.
    auto postClick = [](QWidget *widget) {
        const QPointF at(widget->rect().center());
        const QPointF global(widget->mapToGlobal(at));
        QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
    };
    // Only the first box posts the clicks, because the hook clears itself.
    dialogs.OnMessageBox = [&](const TMessageBoxRequest &) {
        dialogs.OnMessageBox = nullptr;
        postClick(form->BitBtnReversePipe);
        postClick(form->RadioButtonImperialUnits);
    };
    ExpectNoSizeTables();
    QTest::mouseClick(form->BitBtnCalculate, Qt::LeftButton);
    // Delivers any posted event still queued, so the checks below see the clicks either way.
    QApplication::processEvents();

    EXPECT_TRUE(dialogs.AllShown());
    int from = 0, to = 0;
    Net().GetFromAndToNodeIds(tanks.Pipe, from, to);
    // The pipe still runs from the high tank to the low one, so the reverse click did nothing.
    EXPECT_EQ(from, tanks.High);
    EXPECT_EQ(to, tanks.Low);
    EXPECT_TRUE(form->RadioButtonMetricUnits->isChecked());
    EXPECT_EQ(Net().ConfigOptions.UnitOfLength, length);
    ASSERT_TRUE(LogShown);
    EXPECT_EQ(Summary.rfind("The network was solved successfully.", 0), 0u) << Summary;
    EXPECT_TRUE(form->ResultsMode);
    EXPECT_GT(Net().GetPipe(tanks.Pipe).FlowUncompressed_m3s, 0.001);
    EXPECT_TRUE(WindowGivenBack(true));
}

// A change that reaches the network after its checks by a way the lock
// does not cover: nothing is solved, and the user is told why. The check
// sees a change anywhere, down to one pixel of a background picture or the
// last field of the network's file.
TEST_F(CalculateWhileEditing, ANetworkChangedAfterItsChecksIsNotSolved)
{
    const TTwoTanks tanks = AddTwoTanksAndAPipe(Net());
    // Each pass adds a 300 × 200 white picture with a copy as its shown version. The count ends at
    // 2.
    for (int i = 1; i <= 2; ++i) {
        TBackgroundImage &image = Net().BackgroundImages[static_cast<std::size_t>(i)];
        image.Bitmap = std::make_unique<TBitmap>(300, 200);
        image.Bitmap->Fill(clWhite);
        image.BitmapAdjusted = std::make_unique<TBitmap>(*image.Bitmap);
        image.ImageStretchWidth = 300;
        image.ImageStretchHeight = 200;
        Net().BackgroundImagesCount = i;
    }
    const struct {
        const char *What;
        std::function<void()> Change;
    } changes[] = {
        {"a pipe's length", [&] { Net().GetPipe(tanks.Pipe).Length_m = 50; }},
        {"one pixel of a picture", [&] { Net().BackgroundImages[1].Bitmap->SetPixel(150, 100, clBlack); }},
        {"one pixel of a shown picture", [&] { Net().BackgroundImages[2].BitmapAdjusted->SetPixel(0, 199, 0xFEFFFF); }},
        {"the last picture's hidden flag", [&] { Net().BackgroundImages[2].HideImage = true; }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.What);
        // At the first box the change is scheduled on the form with a zero-delay timer. It
        // therefore lands when events are next pumped, after the checks.
        dialogs.OnMessageBox = [&](const TMessageBoxRequest &) {
            dialogs.OnMessageBox = nullptr;
            QTimer::singleShot(0, form.get(), c.Change);
        };
        ExpectNoSizeTables();
        dialogs.Expect(TDialogKind::Information, "The network was changed while the calculation was starting.\r\r"
                                                 "Nothing was calculated. Please click CALCULATE again.");
        QTest::mouseClick(form->BitBtnCalculate, Qt::LeftButton);

        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_FALSE(LogShown);
        EXPECT_FALSE(form->ResultsMode);
        EXPECT_EQ(form->BitBtnCalculate->text(), "CALCULATE");
        EXPECT_TRUE(WindowGivenBack(true));
    }
    // The refused run leaves the change in place, so the length set in the first case is still 50.
    EXPECT_EQ(Net().GetPipe(tanks.Pipe).Length_m, 50);
}

} // namespace
} // namespace tessaran::test
