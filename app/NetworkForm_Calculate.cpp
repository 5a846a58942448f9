// The calculate command: the checks and fix-ups before a solve, the window
// locked down with the progress panel and its Stop button while the solver
// runs, and the way to the results (or back to design mode).
#include "app/NetworkForm.h"

#include "app/Program_Folder.h"
#include "app/Results_Log_Form.h"
#include "app/Status_Bar.h"
#include "drawing/MetaFileDrawing_Class.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"
#include "platform/Fingerprint.h"
#include "platform/Stream.h"
#include "platform/qt/Qt_Canvas.h"
#include "units/Unit_Format.h"
#include "units/Units.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <cstdint>
#include <vector>

namespace tessaran {

namespace {

constexpr TColor Yellow = 0x00FFFF;
const QColor LightBlueColour(241, 250, 255);
const QColor YellowColour(255, 255, 0);

void setBackground(QWidget *widget, const QColor &colour)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

template <typename Widget> Widget *placed(Widget *widget, const char *name, const QRect &geometry)
{
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

void writeLogHeader(TResultsLog &log)
{
    LogAddBreakLine(log);
    log.Add("Tessaran - Results Log");
    LogAddBreakLine(log);
}

} // namespace

// Pause between the frames of the flow animation shown before a solve. 800 ms is shared out across
// the links and capped at 50 ms. For example, 16 links give 50, 40 links give 20, and a network
// with no links gets 50.
int TNetworkForm::CalculationAnimationDelay(int NodeLinksCount)
{
    // A network without links animates as slowly as the smallest one.
    int delay = NodeLinksCount > 0 ? 800 / NodeLinksCount : 50;
    if (delay > 50)
        delay = 50;
    if (delay < 10)
        delay = 20;
    return delay;
}

// Period of the progress timer, which redraws the whole network on each tick, so larger networks
// are redrawn less often. For example, 200 nodes give 800 ms, 400 give 1500 and 600 give 2500.
int TNetworkForm::CalculationTimerInterval(int NodeCount)
{
    if (NodeCount > 500)
        return 2500;
    if (NodeCount > 300)
        return 1500;
    return 800;
}

// Builds the calculate button, the floating progress panel with its Stop button, the red
// invalid-solution banner, the placeholder menu and the results log form, and wires their signals.
// The widgets created here are used later without null checks by the calculate, timer and log
// handlers.
void TNetworkForm::createCalculationComponents()
{
    BitBtnCalculate = new QPushButton("CALCULATE", ToolBar1);
    BitBtnCalculate->setObjectName("BitBtnCalculate");
    QFont bold = BitBtnCalculate->font();
    bold.setBold(true);
    BitBtnCalculate->setFont(bold);
    // The button gets a slot just before the results sheet button only when the toolbar's layout
    // is a horizontal box. Otherwise it stays a plain child of the toolbar.
    if (auto *row = qobject_cast<QHBoxLayout *>(ToolBar1->layout()))
        row->insertWidget(row->indexOf(BitBtnResultsTable), BitBtnCalculate);
    BitBtnResultsTable->setText("Results Sheet");
    BitBtnShowLog->setText("Show Log");
    connect(BitBtnCalculate, &QPushButton::clicked, this, &TNetworkForm::BitBtnCalculateClick);
    connect(BitBtnShowLog, &QPushButton::clicked, this, &TNetworkForm::BitBtnShowLogClick);
    connect(BitBtnResultsTable, &QPushButton::clicked, this, &TNetworkForm::BitBtnResultsTableClick);

    // The progress panel floats over the drawing: a black frame round a
    // light blue panel.
    PanelCalculating->setParent(ScrollBox1);
    // A 350x152 black panel with the 346x148 inner panel set in 2 pixels on each side leaves a
    // 2-pixel black border.
    PanelCalculating->resize(350, 152);
    setBackground(PanelCalculating, Qt::black);
    PanelCalculating2->setGeometry(2, 2, 346, 148);
    LabelCalculating = placed(new QLabel("Calculating Results...", PanelCalculating2), "LabelCalculating",
                              {12, 8, 220, 20});
    LabelCalculating->setFont(bold);
    LabelIterationCount = placed(new QLabel("Iteration 0", PanelCalculating2), "LabelIterationCount",
                                 {240, 8, 100, 20});
    GroupBoxCalculating->setParent(PanelCalculating2);
    GroupBoxCalculating->setGeometry(12, 34, 322, 60);
    // Word wrap lets the status text copied from the network on each timer tick run over more than
    // one line in this 44-pixel-high label.
    LabelCalculatingUpdate->setGeometry(8, 8, 306, 44);
    LabelCalculatingUpdate->setText("Calculating");
    LabelCalculatingUpdate->setWordWrap(true);
    ButtonStopCalculating = placed(new QPushButton("Stop", PanelCalculating2), "ButtonStopCalculating",
                                   {133, 106, 80, 30});
    connect(ButtonStopCalculating, &QPushButton::clicked, this, &TNetworkForm::ButtonStopCalculatingClick);
    PanelCalculating->hide();

    PanelInvalidSolution->setParent(ScrollBox1);
    PanelInvalidSolution->setGeometry(0, 0, 420, 44);
    setBackground(PanelInvalidSolution, Qt::red);
    auto *invalid = placed(new QLabel("Solution is NOT VALID", PanelInvalidSolution), "LabelInvalidSolution",
                           {8, 2, 404, 20});
    invalid->setFont(bold);
    placed(new QLabel("Values shown are for troubleshooting only", PanelInvalidSolution), "LabelInvalidSolution2",
           {8, 22, 404, 20});
    // This runs after both banner labels exist, so findChildren turns each of them white on the
    // red background.
    for (QLabel *label : PanelInvalidSolution->findChildren<QLabel *>()) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(colours);
    }
    PanelInvalidSolution->hide();

    // While solving, the menu bar shows one item.
    MainMenuBlank = new QMenu("Calculating", this);
    MainMenuBlank->setObjectName("MainMenuBlank");
    menuBar()->addMenu(MainMenuBlank);
    MainMenuBlank->menuAction()->setVisible(false);

    connect(TimerCalculating, &QTimer::timeout, this, &TNetworkForm::TimerCalculatingTimer);
    ResultsLogForm = new TResultsLogForm(this);
    createResultsKeys();
    // Stores a callback that draws the results colour key into a caller's image. The lambda
    // captures this, so it is only usable while the form exists.
    UpdateResultsColorKey = [this](QImage &image, int textSize, TColor textColour, TColor axisColour, int tick) {
        DrawResultsColorKey(image, textSize, textColour, axisColour, tick);
    };
}

// This only sets a flag on the current network and does nothing else. It can affect a running
// solve only if the solve reads the flag and lets this click be delivered while it runs. The
// calculate handler clears the flag just before each solve.
void TNetworkForm::ButtonStopCalculatingClick()
{
    if (CurrentNetwork)
        CurrentNetwork->StopCalculating = true;
}

namespace {

// The window's commands are locked away while the solver runs: the tabs,
// the example buttons, the tools and the menu (one "Calculating" item).
// The drawing and the side panels go too: a press with a placing tool or
// an edit in a panel would change the network under the solver.
void lockDown(TNetworkForm &form, bool locked)
{
    // Enabled is set to the inverse of locked, so one call both locks and unlocks. Disabling a
    // container also disables every child inside it, which covers each tool in the toolbars and
    // side panel.
    for (QWidget *control : std::initializer_list<QWidget *>{
             form.TabControl1, form.SpeedButtonNewTab, form.BitBtnLoadExamples, form.BitBtnNextExample,
             form.PanelDrawingToolbar, form.ToolBar1, form.NetworkImage, form.LeftPanel1})
        control->setEnabled(!locked);
    // The placeholder Calculating menu is visible exactly while locked. Every other menu-bar
    // action that carries a menu is hidden and its menu disabled while locked. Actions without a
    // menu are left as they are.
    for (QAction *item : form.menuBar()->actions()) {
        if (item == form.MainMenuBlank->menuAction()) {
            item->setVisible(locked);
            continue;
        }
        if (!item->menu())
            continue;
        item->setVisible(!locked);
        item->menu()->setEnabled(!locked);
    }
}

} // namespace

// Runs on each progress timer tick during a solve. When the network names a pipe to highlight, the
// panel is hidden and the design is drawn with that pipe selected. Otherwise the panel is shown
// and the status label's background flips between yellow and light blue, with animation frame 1 or
// 0 drawn to match. Each tick also copies the iteration count and status text across.
void TNetworkForm::TimerCalculatingTimer()
{
    // No null check is made here: the timer is only started by the calculate handler, after
    // CurrentNetwork has been checked.
    TNetwork &net = *CurrentNetwork;
    auto render = [&](bool animate, int frame) {
        MetaFileDrawing->DrawMetaFileFromNetwork(net, NetworkStates, true, false, animate, frame, true);
        DrawNetworkImageFromMetaFileAutomatic(MetaFileOffsetX, MetaFileOffsetY);
        NetworkImage->repaint();
    };
    if (net.HighlightPipeIdForNetworkFormTimer != 0) {
        NetworkStates.CurrentPipeIdSelected = net.HighlightPipeIdForNetworkFormTimer;
        NetworkStates.CurrentNodeIdSelected = 0;
        PanelCalculating->hide();
        render(false, 0);
    } else {
        PanelCalculating->show();
        PanelCalculating->raise();
        const QColor now = LabelCalculatingUpdate->palette().color(QPalette::Window);
        // The flip depends on the label already holding one of the two colours exactly. Any other
        // background matches neither branch, and no animated frame is drawn.
        if (now == YellowColour) {
            setBackground(LabelCalculatingUpdate, LightBlueColour);
            render(true, 1);
        } else if (now == LightBlueColour) {
            setBackground(LabelCalculatingUpdate, YellowColour);
            render(true, 0);
        }
    }
    LabelIterationCount->setText("Iteration " + QString::number(net.getIterationCountTotal()));
    LabelCalculatingUpdate->setText(QString::fromStdString(net.CalculatingString));
    PanelCalculating2->repaint();
    // An empty status string marks the end of the solve: one still frame is drawn and the ticks
    // stop.
    if (net.CalculatingString.empty()) {
        render(false, 0);
        TimerCalculating->stop();
    }
}

// Panel 0 shows the mode and panel 2 shows the solution method. Panel 2 is blanked first, so if
// the engine description throws it stays blank rather than showing an earlier engine.
void TNetworkForm::StatusBarShowCalculationEngine()
{
    StatusBar1->SetPanelText(0, ResultsMode ? "  Results Mode" : "  Design Mode");
    StatusBar1->SetPanelText(1, " ");
    StatusBar1->SetPanelText(2, " ");
    try {
        StatusBar1->SetPanelText(
            2, QString::fromStdString(" " + CurrentNetwork->ConfigOptions.GetMethodOfSolutionAndCalculationString()));
    } catch (const std::exception &) {
        StatusBar1->SetPanelText(2, " ");
    }
}

namespace {

// A network changed between its checks and its solve: nothing is solved.
struct TNetworkChangedBeforeSolve {};

// Steps before the solve that may change the network: sizes, fittings, pipe
// lengths, items at the ends of their pipes, and the engine for the fluid.
// False when the network cannot be calculated (the user has been told).
bool prepareForSolve(TNetworkForm &form, TResultsLog &log)
{
    TNetwork &net = *form.CurrentNetwork;
    TConfigOptions &options = net.ConfigOptions;
    auto info = [&](TMessageKind kind, const std::string &text) { form.Messages.ShowMessage(kind, text); };
    auto ask = [&](const std::string &text) { return form.Messages.AskYesNo(TMessageKind::Confirmation, text); };

    // The standard temperature and pressure for the chosen gas model are stored on the network
    // before any of the flow conversions that follow.
    double temperature = 0, pressure = 0;
    gasStandardConditions(options.GasFlowTemperaturePressureModel, temperature, pressure);
    net.GasModel_Std_Temp_degrees_k = temperature;
    net.GasModel_Std_Pressure_Pa_a = pressure;
    // Demand flow units are first switched to suit the fluid. Then each flow-fixing item
    // (components, flow control valves, pumps at a set flow and pump curve points) is given an
    // equivalent mass flow.
    net.SetAllDemandFlowsMasterUnitToUseGasFlowUnitIfCurrentlyGasAndUseVolumetricFlowUnit();
    net.SetAllDemandFlowsMasterUnitToUseMassFlowUnitIfCurrentlyLiquidAndUseGasFlowUnit();
    net.SetAllComponentEquivalentMassFlowRates();
    net.SetAllFlowControlEquivalentMassFlowRates();
    net.SetAllPumpAtSetFlowRateEquivalentMassFlowRates();
    net.SetEquivalentMassFlowRateFromVolumeFlowForAllPumpPoints();
    // The log is started afresh for each calculation, so everything written below belongs to this
    // run.
    log.Clear();
    writeLogHeader(log);

    // Pipe and fitting sizes against the size tables.
    if (!form.PipeNominalSizeSet || form.PipeNominalSizeSet->PipeCount < 1) {
        info(TMessageKind::Warning,
             std::string("Cannot automatically check and update fitting sizes.\r\rNominal Size Data was not loaded on "
                         "start up.\r\rUser needs full read/write permission to the file:\r") +
                 ProgramFolder() + "PipeTables" + "/" + "PipeNominalSizeSet.trns" + "\r\r" +
                 "Please correct this issue and restart the software." + "\r\r" +
                 "Calculations will run WITHOUT automatic fitting updates." + "\r");
    } else {
        bool consistent = true;
        net.CheckPipeSizesConsistent(consistent, log, true);
        if (!consistent &&
            ask("The Outer Diameter and Wall Thickness of some pipes is not consistent with the Internal "
                "Diameter.\r\rUpdate the Outer Diameters, Wall Thicknesses & Nominal Sizes to make the pipe data "
                "consistent?\r(Recommended)")) {
            // The log is restarted before the wall and diameter update, so the lines written by
            // the consistency check are dropped and only the update's lines remain.
            log.Clear();
            writeLogHeader(log);
            net.UpdatePipeWallThicknessAndOuterDiameters(*form.PipeNominalSizeSet, log, true);
        }
        // Nominal sizes are refreshed whether or not the user agreed to the update, so the fitting
        // comparison below uses the current pipe sizes.
        net.UpdateNominalPipeSizes(*form.PipeNominalSizeSet);
        bool fittingsMatch = true;
        net.CheckFittingSizesConsistent(fittingsMatch, log, false);
        // When the fittings already match, the bespoke fittings are still reported. If the user
        // declines the update, neither the recheck nor the bespoke report is written.
        if (fittingsMatch) {
            net.ReportBespokeFittings(log);
        } else if (ask("The network has fittings with nominal sizes that do not match the pipe's nominal "
                       "size.\r\rDo you wish to automatically update the fitting sizes?\r")) {
            net.UpdateFittingsToMatchPipeSizes(*form.FittingSet, log, true);
            net.CheckFittingSizesConsistent(fittingsMatch, log, true);
            net.ReportBespokeFittings(log);
            if (!fittingsMatch)
                info(TMessageKind::Information, "Not all fittings were updated to match the pipe sizes.\r\rThese "
                                                "will be listed in the Results Log. ");
        }
    }

    // Pipes shorter than the rise between their ends, one question each.
    const TUnit lengthUnit = options.UnitOfLength;
    auto length = [&](double metres) { return convertAndFormat(unt_m, lengthUnit, metres) + " " + unitName(lengthUnit); };
    // The search walks the network by link. After each offending pipe is found, the next search
    // starts one link past it, so each pipe is asked about at most once. For example, a pipe found
    // at link 3 makes the next search start at link 4. The loop ends when no pipe is found, the
    // returned id is below 1, or the user chooses Cancel.
    int fromLink = 1;
    for (;;) {
        bool ok = true;
        std::string message;
        int pipeId = 0, pipeLink = 0;
        net.IsNetworkOkForPipeLengths(fromLink, ok, message, pipeId, pipeLink);
        if (ok || pipeId < 1)
            break;
        fromLink = pipeLink + 1;
        form.NetworkStates.CurrentPipeIdSelected = pipeId;
        // The offending pipe is selected and scrolled to the left of the view before the question
        // is asked.
        form.ZoomtoPipeLeftOfScreen();
        const TDialogButton answer = Dialogs().AskYesNoCancel(
            TDialogKind::Confirmation,
            QString::fromStdString(message + "\r\r" + "Automatically update pipe length to difference in start and "
                                                      "end elevation?" +
                                   "\r\r" + "(choose 'Cancel' to stop further checks of pipe length)" + "\r\r"),
            &form);
        if (answer == DialogYes) {
            double oldLength = 0, newLength = 0;
            // The pipe length is set to the difference in elevation between its ends. The old and
            // new lengths come back in metres and are logged in the configured length unit.
            net.UpdatePipeLengthToDiffInStartEndElevation(pipeId, oldLength, newLength);
            log.Add("Pipe " + std::to_string(pipeId) + ": " + "Length changed from " + length(oldLength) + " to " +
                    length(newLength));
        } else if (answer == DialogNo) {
            log.Add("Pipe " + std::to_string(pipeId) + ": Length " + length(net.GetPipe(pipeId).Length_m) +
                    " [not changed] is less than diff in start and end elevation.");
        } else {
            break;
        }
    }

    bool checked = true;
    // These checks and placements only write to the log; unlike the steps above, they ask nothing.
    net.CheckPipeLengthsVersusElevationChange(checked, log);
    net.CheckShortPipeLengths(checked, log);
    net.CheckAndSetPumpsAtStartOfPipe(log);
    net.CheckAndSetComponentsAtEndOfPipe(log);
    net.CheckAndSetFCVsAtEndOfPipe(log);

    // The engine and the labels against the kind of fluid.
    const bool allGas = net.IsAllGasSystem();
    // A system that is not all gas but is set to a compressible engine is switched to linear
    // theory then Newton, with Darcy-Weisbach, without a choice. Its pipe labels are changed to
    // show flow rate instead of gas flow.
    if (!allGas && options.IsMethodOfSolutionCompressibleEngine()) {
        info(TMessageKind::Warning,
             "The fluids in this system are not all gases.\r\rUSE NON-COMPRESSIBLE CALCULATIONS\r(Cannot use "
             "compressible gas flow equations with liquids)\r\rCalculations will be changed to use:\r\r"
             "Non-Compressible Flow Adjust Engine with\rDarcy-Weisbach Equation?\r");
        options.MethodOfSolution = LinearTheoryThenNewton;
        options.MethodOfCalculationNonCompressible = DarcyWeisbachEquation;
        options.ShowPipeFlowRate = true;
        options.ShowPipeGasFlowRate = false;
    }
    net.SetAllTankLiquidLevelsEqualZeroWhereFluidIsGas();
    // The switch to compressible flow is offered only to all-gas systems that are not already on
    // one of the two compressible engines. If the user declines, the current engine stays.
    if (allGas && options.MethodOfSolution != CompressibleNodeAdjust &&
        options.MethodOfSolution != CompressibleFlowAdjust &&
        ask("USE COMPRESSIBLE FLOW CALCULATIONS\r(Recommended)\r\rChange calculation to use:\r\rCompressible Node "
            "Adjust Engine with\rGeneral Isothermal Flow Equation?\r")) {
        options.MethodOfSolution = CompressibleNodeAdjust;
        options.MethodOfCalculationCompressible = GeneralIsothermalFlowEquation;
        options.GasSystemCheckFinalNodeBalanceUsePercent = true;
        options.ShowPipeFlowRate = false;
        options.ShowPipeMassFlowRate = false;
        options.ShowPipeGasFlowRate = true;
    }
    // This runs after the offer above, so it fires only when the user declined or the engine was
    // already compressible while pipe flow rate was shown. Accepting the offer has already cleared
    // ShowPipeFlowRate.
    if (allGas && options.ShowPipeFlowRate) {
        info(TMessageKind::Information,
             "For gas systems, flow rate on pipe drawing will show in gas flow units.\r\rConfiguration Options on "
             "Labels Tab will be updated to select [Show Gas Flow Rate].");
        options.ShowPipeFlowRate = false;
        options.ShowPipeMassFlowRate = false;
        options.ShowPipeGasFlowRate = true;
    }
    const TUnit lossUnit = options.UnitOfPressureLoss;
    // The three gauge units are kept. Any other pressure-loss unit becomes bar gauge if it is
    // metric and psi gauge otherwise.
    if (allGas && lossUnit != unt_Bar_G && lossUnit != unt_Psi_G && lossUnit != unt_kPa_G) {
        const TUnit newUnit = isMetricUnit(lossUnit) ? unt_Bar_G : unt_Psi_G;
        options.UnitOfPressureLoss = newUnit;
        const std::string oldName = unitPlainName(lossUnit);
        const std::string newName = unitPlainName(newUnit);
        info(TMessageKind::Information,
             std::string("Configuration Options => Units:\r\rPressure Loss is set to show in ") + oldName + "." +
                 "\r\r" + "This will be updated to show in " + newName + "." + "\r\r" + "Note:" + "\r\r" +
                 "Pressure loss for a gas system, when reported in " + oldName + "\r" +
                 "would refer to the pressure loss in terms of height of the fluid" + "\r" +
                 "at the specified fluid zone density, but actual density of the gas" + "\r" +
                 "will vary throughout the system, therefore it is better to report" + "\r" +
                 "pressure loss in a none relative and consistent unit." + "\r\r");
    }

    // Whether it can be calculated at all; if not, show where.
    bool networkOk = true;
    std::string message;
    int zoomPipe = 0, zoomNode = 0;
    // This is the final check. On failure the message is shown and the view zooms to the named
    // pipe, or to the node when no pipe is given; a pipe wins when both are set.
    net.IsNetworkOkToCalculate(networkOk, message, zoomPipe, zoomNode);
    if (!networkOk) {
        info(TMessageKind::Information, message);
        if (zoomPipe > 0) {
            form.NetworkStates.CurrentPipeIdSelected = zoomPipe;
            form.ZoomtoPipe();
        } else if (zoomNode > 0) {
            form.NetworkStates.CurrentNodeIdSelected = zoomNode;
            form.ZoomtoNode();
        }
    }
    // Only this last check can make the result false. Every earlier step fixes, asks or logs, and
    // none of them stops the calculation.
    return networkOk;
}

// Writes the engine summary. The compressibility lines are added only for the two compressible
// methods, and the ideal-gas note only when the Z model is not the ideal gas law.
void logEngine(const TConfigOptions &options, TResultsLog &log)
{
    log.Add(" ");
    log.Add("Calculation Engine:");
    log.Add("Method of Solution: " + options.GetMethodOfSolutionString());
    log.Add("Method of Calculation: " + options.GetMethodOfCalculationString());
    log.Add("Friction Model: " + options.GetFrictionModelString());
    if (options.MethodOfSolution == CompressibleNodeAdjust || options.MethodOfSolution == CompressibleFlowAdjust) {
        log.Add("Compressibility Model: " + options.GetCompressibilityModelString());
        if (options.ZCompressibilityModel != IdealGasLawModel) {
            log.Add(" ");
            log.Add("Note:");
            log.Add("Fluid data should be defined using ideal gas law.");
            log.Add("Compressibility factor will be applied during calculations.");
        }
    }
    log.Add(" ");
    log.Add(" ");
}

} // namespace

// In design mode this locks the window, checks and prepares the network, and plays a short
// animation. It then confirms nothing changed before calling SolveNetwork, unlocks, and moves to
// results mode or back to design mode. In results mode the same click returns to design mode. The
// log form then offers the results sheet or a PDF.
void TNetworkForm::BitBtnCalculateClick()
{
    // This guard ignores a second click that arrives while a calculation is running, for instance
    // one delivered during a dialog or a solve that lets events through.
    if (CalculationRunning || !CurrentNetwork)
        return;
    // The hover panel's values are the ones before the calculation.
    PanelResultInfo->hide();
    // The button stays disabled for the whole handler. It is enabled again at the end, both on the
    // normal path and in the catch path.
    BitBtnCalculate->setText("RE-DESIGN");
    BitBtnCalculate->setEnabled(false);
    ToolBar2->setEnabled(false);
    TNetwork &net = *CurrentNetwork;
    // What a calculation stores (links, results, the checks' updates) is no
    // work of the person's: a network saved before it stays saved after it.
    const bool savedBefore = !TabHasUnsavedChanges(CurrentTabIndex);
    // This object lives until the handler ends, so whatever its destructor does happens on every
    // way out, including a thrown exception.
    const TBackupBeforeCalculation keptForBackups(*this, net);
    TResultsLog &log = CalculationLog;
    bool Solved = false;
    bool SolutionOk = false;
    bool lockedDown = false;

    try {
        // When results are showing, a click means re-design: nothing is locked, nothing is
        // checked, and the window goes straight back to design mode.
        bool redesign = ResultsMode;
        if (!redesign) {
            // Locked before anything can let an event through: a question
            // box, a redraw or the animation's pause would otherwise hand a
            // waiting click to a panel, a menu or a tool, and the network
            // checked would not be the one solved.
            lockDown(*this, true);
            lockedDown = true;
            CalculationRunning = true;
        }
        // A mix of liquid and gas zones cannot be solved. Setting redesign skips the checks,
        // undoes the lock below and returns to design mode.
        if (!net.IsAllLiquidSystem() && !net.IsAllGasSystem()) {
            Messages.ShowMessage(
                TMessageKind::Information,
                "The system contains some fluid zones that are liquids and some that are gases.\r\rA system must "
                "have all fluid zones defined as either liquid or gas.\r\rA system cannot be solved when both "
                "liquid and gas data is present in the same system.\r");
            redesign = true;
        }
        const bool ready = !redesign && prepareForSolve(*this, log);
        if (!ready) {
            // The window is unlocked only if this call locked it; in results mode nothing was
            // locked.
            if (lockedDown)
                lockDown(*this, false);
            lockedDown = false;
            CalculationRunning = false;
        }
        if (redesign) {
            StatusBarHintColor = StatusBarDefaultColor;
            StatusBar1->SetPanelText(2, " ");
            SetDesignMode();
        } else if (ready) {
            // The progress panel, centred over the drawing.
            LabelCalculatingUpdate->setText("Solving Network...");
            LabelIterationCount->setText("Iteration 1");
            // The panel is centred on half the width of ScrollBar1 and half the height of
            // ScrollBar2. For example, a width of 1000 gives x = 500 - 175 = 325.
            PanelCalculating->move(ScrollBar1->width() / 2 - PanelCalculating->width() / 2,
                                   ScrollBar2->height() / 2 - PanelCalculating->height() / 2);
            PanelCalculating->show();
            PanelCalculating->raise();
            // The repaints are explicit because this handler keeps the event loop from running
            // until the animation ends.
            PanelCalculating->repaint();
            PanelCalculating2->repaint();
            // This is cleared before the solve so that a flag left by an earlier solve cannot be
            // read as this run's result.
            net.solvedSuccessful = false;

            // A short flow animation before the solve. Nothing changes the
            // network between its frames, so the two pictures it alternates
            // are drawn once each and shown again from their copies.
            const int delay = CalculationAnimationDelay(net.NodeLinksCount);
            // Frames 1 to 10 use steps 1,0,1,0 and so on, and frame 11 uses step 2 as the final
            // picture. Frames 1 and 2 are drawn and copied, frames 3 to 10 reuse the copies, and
            // frame 11 is always drawn. The pause follows frames 1 to 10 only, so a 20 ms delay
            // adds 200 ms in all.
            QImage alternating[2];
            for (int frame = 1; frame <= 11; ++frame) {
                const int step = frame <= 10 ? frame % 2 : 2;
                if (step < 2 && !alternating[step].isNull()) {
                    NetworkImage->Picture = alternating[step];
                } else {
                    MetaFileDrawing->DrawMetaFileFromNetwork(net, NetworkStates, true, false, true, step, true);
                    DrawNetworkImageFromMetaFileAutomatic(MetaFileOffsetX, MetaFileOffsetY);
                    if (step < 2)
                        alternating[step] = NetworkImage->Picture;
                }
                NetworkImage->repaint();
                if (frame <= 10)
                    QThread::msleep(static_cast<unsigned long>(delay));
            }
            // What was checked and set up, as drawn, is what must be solved.
            // Everything a calculation reads from the network is in its file
            // image: any edit shows as a difference.
            const TFingerprint checked = FileImageOf(net);
            // This is the one place before the solve where queued events are let through on
            // purpose. Comparing the file image before and after shows whether any of those events
            // edited the network; if so, the throw is caught below and nothing is solved.
            QApplication::processEvents();
            if (FileImageOf(net) != checked)
                throw TNetworkChangedBeforeSolve();

            logEngine(net.ConfigOptions, log);
            net.CheckPumpsVolumeFlowRate(log);
            net.CheckComponentsVolumeFlowRate(log);
            log.Add("Start Calculations");
            LogAddBreakLine(log);
            net.ConfigOptions.LogAddMethodOfSolution(log);
            log.Add("Generating Network equations...");
            log.Add("Solving Network equations...");
            log.Add(" ");

            // The timer is started before the solve so that its ticks can redraw progress. On this
            // thread they can only run when the solve lets events through.
            TimerCalculating->start(CalculationTimerInterval(net.GetNodeCount()));

            // A Stop pressed during an earlier run must not end this one.
            net.StopCalculating = false;
            net.SolveNetwork(Solved, SolutionOk, log, CalculationPrivateLog);

            // The window is unlocked as soon as the solve returns, before any dialog or mode
            // change below.
            lockDown(*this, false);
            lockedDown = false;
            CalculationRunning = false;
            ClearNetworkStates(NetworkStates);
            // A sound solution goes straight on to results mode, which draws
            // the network again before anything can be seen: drawing the
            // design here as well would cost a whole drawing and flash it.
            if (Solved && SolutionOk)
                refreshPanels();
            else
                RefreshScreen(true);
            PanelInvalidSolution->hide();
            bool viewInvalid = false;
            // A solve that finished but is not accurate counts as unsolved, unless the user asks
            // to view it. In that case the red banner is shown, Solved is set back to true, and
            // the status bar marks the solution as invalid.
            if (Solved && !SolutionOk) {
                Solved = false;
                if (Messages.AskYesNo(TMessageKind::Confirmation,
                                      "The network was NOT SOLVED to an accurate solution.\r\rDo you wish to view "
                                      "the INVALID solution for troubleshooting purposes?\r")) {
                    viewInvalid = true;
                    PanelInvalidSolution->show();
                    keepInvalidSolutionBannerInSight();
                    Solved = true;
                }
            }

            // The timer may still be running if the status string never became empty. It is
            // stopped here on both outcomes.
            TimerCalculating->stop();
            PanelCalculating->hide();
            bool showSheet = false, showPdf = false;
            if (Solved) {
                SetResultsMode();
                StatusBarHintColor = Yellow;
                StatusBar1->SetPanelText(0, "           Results Mode");
                const std::string engine = net.ConfigOptions.GetMethodOfSolutionAndCalculationString();
                StatusBar1->SetPanelText(
                    2, QString::fromStdString(viewInvalid ? " INVALID SOLUTION: " + engine : " " + engine));
                log.Add(" ");
                // On the solved path CheckResults receives Solved. The failed path passes a
                // separate false flag, so Solved stays false there.
                net.CheckResults(log, Solved, net.WarningCount);
                net.HighlightPipeIdForNetworkFormTimer = 0;
            } else {
                log.Add(" ");
                log.Add("Network was not solved.");
                log.Add(" ");
                // Pumps refused for running backwards are named in the log.
                if (!net.PumpsRefusedRunningBackwards)
                    log.Add("It may be that the system is over-controlled, or that flow rates cannot be met with "
                            "the defined pressure conditions.");
                if (net.FinalPressureBalanceToleranceMaybeTooSmall) {
                    log.Add(" ");
                    log.Add("Final Pressure balance tolerance may be too small for this system to be solved.");
                    log.Add(" ");
                    log.Add("NOTE: It is not normally necessary to adjust the configuration options related to the "
                            "system calculations, however in a very finely balanced system, it may be necessary to "
                            "do so.");
                    log.Add(" ");
                    log.Add("Adjusting the final pressure balance tolerance under calculations options:");
                    log.Add("If a solution can be found with a larger final pressure balance tolerance then note the "
                            "velocity at several discharge points and reconfigure the minimum and maximum discharge "
                            "estimates that are specified under calculations options (such that these bound the "
                            "range of discharge velocities found in the less accurate solution). Specifying a shorter "
                            "range for the minimum and maximum discharge velocity estimates (provided the range "
                            "bounds the final solution) may allow the program to converge to an accurate solution "
                            "for the original lower final pressure balance tolerance (or some suitable tolerance "
                            "that provides for a sufficiently accurate solution.");
                }
                log.Add(" ");
                bool notSolved = false;
                net.CheckResults(log, notSolved, net.WarningCount);
            }
            // OpenForm reports through showSheet and showPdf whether the user asked for the
            // results sheet or a PDF; these are acted on only for a solved network. The log text
            // and labels are copied into members so that Show Log can rebuild the form later.
            ResultsLogForm->SetLogLines(log.Lines);
            ResultsLogForm->OpenForm(Solved, SolutionOk, net.WarningCount, net.CommentCount, showSheet, showPdf,
                                     net.FinalPressureBalanceToleranceMaybeTooSmall);
            MemoLogText = ResultsLogForm->LogText();
            LabelResultsMessageText = ResultsLogForm->LabelResultsMessage->text().toStdString();
            LabelResultsMessage2Text = ResultsLogForm->LabelResultsMessage2->text().toStdString();
            if (Solved && showSheet)
                BitBtnResultsTableClick();
            if (Solved && showPdf)
                CreatePDFCustomizedReportClick();
        }

        // An unsolved network returns to design mode. A sound solution while ResultsMode is set
        // has results mode applied again. An invalid solution chosen for viewing keeps the mode
        // set above.
        if (!Solved) {
            StatusBarHintColor = StatusBarDefaultColor;
            StatusBar1->SetPanelText(2, " ");
            SetDesignMode();
        } else if (SolutionOk && ResultsMode) {
            SetResultsMode();
        }
        StatusBarShowCalculationEngine();
        UpdateDrawingMenuFromNetwork();
    } catch (...) {
        // Whatever failed, the window comes back whole: menu, tabs, tools,
        // no progress panel, no running timer.
        TimerCalculating->stop();
        PanelCalculating->hide();
        net.HighlightPipeIdForNetworkFormTimer = 0;
        if (lockedDown)
            lockDown(*this, false);
        CalculationRunning = false;
        // The caption follows whichever mode the window is in when the exception arrives.
        BitBtnCalculate->setText(ResultsMode ? "RE-DESIGN" : "CALCULATE");
        BitBtnCalculate->setEnabled(true);
        ToolBar2->setEnabled(true);
        try {
            throw;
        } catch (const TNetworkChangedBeforeSolve &) {
            // Nothing was solved: the drawing stays in design mode, as it is now.
            SetDesignMode();
            info("The network was changed while the calculation was starting.\r\rNothing was calculated. Please "
                 "click CALCULATE again.");
        }
    }
    BitBtnCalculate->setEnabled(true);
    ToolBar2->setEnabled(true);
    // If the tab was saved before the click, the network's current image is recorded as saved.
    // This keeps the calculation's own changes from marking the tab unsaved.
    if (savedBefore)
        RememberSavedImage(&net);
}

// Reopens the log from the copies stored after the last calculation, not from CalculationLog.
// Unlike the follow-up after a solve, the sheet or PDF request is acted on without checking
// whether the network was solved.
void TNetworkForm::BitBtnShowLogClick()
{
    bool showSheet = false, showPdf = false;
    ResultsLogForm->SetLogText(MemoLogText);
    ResultsLogForm->LabelResultsMessage->setText(QString::fromStdString(LabelResultsMessageText));
    ResultsLogForm->LabelResultsMessage2->setText(QString::fromStdString(LabelResultsMessage2Text));
    ResultsLogForm->ShowAgain(showSheet, showPdf);
    if (showSheet)
        BitBtnResultsTableClick();
    if (showPdf)
        CreatePDFCustomizedReportClick();
}

} // namespace tessaran
