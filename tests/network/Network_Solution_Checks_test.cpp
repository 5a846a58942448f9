#include "network/Network_Class.h"

#include "Network_Fixture.h"
#include "Liquid_Network_Fixture.h"
#include "support/Scripted_User_Interface.h"
#include "units/Gas_Calculations.h"
#include "units/Units.h"
#include "support/Locale_Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

using tessaran::test::Localised;

namespace tessaran {
namespace {

using test::AddSolverNode;
using test::AddSolverPipe;
using test::AddTank;
using test::AddValve;
using test::NewNetwork;

bool Contains(const TResultsLog &log, const std::string &text)
{
    return std::find(log.Lines.begin(), log.Lines.end(), text) != log.Lines.end();
}

const std::vector<std::string> Verified = {" ", std::string(123, '-'), ">>> Found final solution.",
                                           ">>> Verifying pipe losses against node pressures at start and end of pipe... "
                                           "Passed.",
                                           ">>> Solution Verified."};

// Two joints and one pipe without losses: the balance error is the pressure
// difference of its ends. The pipe carries what one joint supplies and the
// other draws, so slowly through its width that its own law, which the
// check works out afresh, gives it no loss either.
struct OnePipe {
    std::unique_ptr<TNetwork> Network = NewNetwork();
    test::TScriptedUserInterface Ui;
    int Start = 0, End = 0, Pipe = 0;

    OnePipe(double startPressure, double endPressure)
    {
        Network->UserInterface = &Ui;
        Start = AddSolverNode(*Network, "S", Joint, 0, 0, 0.001);
        End = AddSolverNode(*Network, "E", Joint, 0, 0.001);
        Pipe = AddSolverPipe(*Network, Start, End);
        Network->GetPipe(Pipe).InnerDiameter_m = 10;
        Network->GetNode(Start).Pressure_Bar_g = startPressure;
        Network->GetNode(End).Pressure_Bar_g = endPressure;
        Network->GetPipe(Pipe).FlowUncompressed_m3s = 0.001;
    }

    // The pipe's flow set, with the joints' demands that balance it.
    void SetFlow(double flow_m3s)
    {
        Network->GetPipe(Pipe).FlowUncompressed_m3s = flow_m3s;
        auto demands = [&](int id, double supply, double discharge) {
            TNode &node = Network->GetNode(id);
            node.JointSupply_m3s = supply;
            node.JointDischarge_m3s = discharge;
            node.SetAllJointInFlowOutFlowVolumetricMassAndGasFlowsEquivalent(
                Network->FluidZones[1].Fluid, Network->ConfigOptions.Atmosphere_bar_a,
                Network->ConfigOptions.GasFlowTemperaturePressureModel);
        };
        demands(Start, std::max(flow_m3s, 0.0), std::max(-flow_m3s, 0.0));
        demands(End, std::max(-flow_m3s, 0.0), std::max(flow_m3s, 0.0));
    }
};

TEST(SolutionChecks, BalanceErrorUpToTheToleranceIsVerified)
{
    const double tolerance = 0.000018; // the default final node balance
    {
        OnePipe n(tolerance, 0.0);
        ASSERT_EQ(n.Network->ConfigOptions.NodeBalancingToleranceFinal_bar, tolerance);
        TResultsLog log;
        bool ok = false;
        n.Network->CheckNetworkSolutionOk(log, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(log.Lines, Verified);
        EXPECT_EQ(n.Network->HighestPressureBalancingToleranceFinal_bar, tolerance);
        EXPECT_EQ(n.Network->HighestPressureBalancingTolerancePipeId, n.Pipe);
        EXPECT_TRUE(n.Ui.Messages.empty());
    }
    {
        OnePipe n(std::nextafter(tolerance, 1.0), 0.0);
        TResultsLog log;
        bool ok = true;
        n.Network->CheckNetworkSolutionOk(log, ok);
        EXPECT_FALSE(ok);
        const std::vector<std::string> expected = {
            "*** PROBLEM WITH SOLUTION: ",
            "Pressure at Node 1 is 0.0000 bar.g",
            "Pressure at Node 2 is 0.0000 bar.g",
            "The Node Pressure Diff = 0.00001800 bar",
            "Pipe 1 Pressure Loss = 0.00000000 bar (out by 0.00001800 bar)",
            "Node balance absolute tolerance is set at 0.00001800 bar.g",
            " ",
            " ",
            std::string(123, '-'),
            ">>> Check Results",
            ">>> Verifying pipe losses against node pressures at start and end of pipe.",
            ">>> FAILED: Solution Invalid."};
        EXPECT_EQ(log.Lines, Localised(expected));
        ASSERT_EQ(n.Ui.Messages.size(), 1u);
        EXPECT_EQ(n.Ui.Messages[0].Text, "SOLUTION IS NOT VALID: Failed solution verification\r\rMore information is "
                                         "provided at the end of the log file.\r");
    }
}

// The pipe's results left as the method's last pass wrote them, their loss
// matched by the end pressures, while the pipe's own law at the flow shown
// puts the end pressure elsewhere by Off bar. A gas network under flow
// adjust is held to its loop balance (5e-4 bar), not to its final balance
// of 0.1 % of the absolute pressure (about 3e-3 bar here); a liquid one to
// its final node balance; linear theory alone keeps its own judgement.
TEST(SolutionChecks, EveryOpenPipeMeetsItsOwnLawAtTheBalanceAsked)
{
    struct Case {
        TMethodOfSolution Method;
        double Off_bar;
        bool Verified;
    };
    for (const Case &c : {Case{CompressibleFlowAdjust, 1e-4, true}, Case{CompressibleFlowAdjust, 1e-3, false},
                          Case{CompressibleFlowAdjust, -1e-3, false}, Case{CompressibleNodeAdjust, 1e-4, false},
                          Case{LinearTheoryThenNewton, 1e-5, true}, Case{LinearTheoryThenNewton, 1e-4, false},
                          Case{EstimateDischargeNewtonOnly, 1e-4, false}, Case{LinearTheoryOnly, 1e-4, true}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.Method)) + ", " + std::to_string(c.Off_bar) + " bar off");
        const bool gas = c.Method == CompressibleFlowAdjust || c.Method == CompressibleNodeAdjust;
        OnePipe n(2.0, 2.0);
        TNetwork &network = *n.Network;
        network.ConfigOptions.MethodOfSolution = c.Method;
        if (gas) {
            network.FluidZones[1].Fluid.SetToAir();
            network.ConfigOptions.MethodOfCalculationCompressible = CompleteIsothermalFlowEquation;
            network.ConfigOptions.ZCompressibilityModel = IdealGasLawModel;
        }
        TPipe &pipe = network.GetPipe(n.Pipe);
        pipe.InnerDiameter_m = 0.1;
        pipe.Length_m = 300;
        n.SetFlow(gas ? 0.2 / network.FluidZones[1].Fluid.density_kgs_m3 : 0.01);
        // The law's loss at the flow shown, by the pipe's own calculation.
        const TFluid &fluid = network.GetPipeFluid(n.Pipe);
        const TConfigOptions &o = network.ConfigOptions;
        pipe.CalcPipeInfo(fluid, o.UnitOfLength, c.Method, o.MethodOfCalculationCompressible,
                          network.GasModel_Std_Temp_degrees_k, network.GasModel_Std_Pressure_Pa_a,
                          o.PipelineEfficiencyE, o.ZCompressibilityModel, o.ZCompressibilityFactor, 0, 0, 2.0, 2.0,
                          o.Atmosphere_bar_a);
        const double law_bar = convertHeadPressureUnit(unt_m_hd_fluid, unt_Bar_G, pipe.PipeFrictionLoss_mHd_Fluid,
                                                       fluid.density_kgs_m3);
        ASSERT_GT(law_bar, 0.01);
        network.GetNode(n.End).Pressure_Bar_g = 2.0 - law_bar - c.Off_bar;
        // What the method's last pass left: a loss its end pressures match.
        pipe.PipeFrictionLoss_mHd_Fluid =
            convertHeadPressureUnit(unt_Bar_G, unt_m_hd_fluid, law_bar + c.Off_bar, fluid.density_kgs_m3);
        TResultsLog log;
        bool ok = !c.Verified;
        network.CheckNetworkSolutionOk(log, ok);
        EXPECT_EQ(ok, c.Verified) << ::testing::PrintToString(log.Lines);
        EXPECT_EQ(Contains(log, ">>> Solution Verified."), c.Verified);
        const bool named = std::any_of(log.Lines.begin(), log.Lines.end(), [](const std::string &line) {
            return line.rfind("Pipe 1, : its own law gives a pressure loss of ", 0) == 0;
        });
        EXPECT_EQ(named, !c.Verified) << ::testing::PrintToString(log.Lines);
        if (!c.Verified) {
            EXPECT_TRUE(Contains(log, ">>> FAILED: Solution Invalid."));
        }
    }
}

// Node adjust is asked for no pressure balance, and under Weymouth's law a
// pipe with next to no flow has next to no loss, nor does the flow balance
// move it: end pressures apart by the rounding of their last place still
// meet the law, and further apart they do not.
TEST(SolutionChecks, APipeWithoutFlowMeetsItsLawToThePressuresRounding)
{
    for (const auto &[end_bar, verified] : {std::pair{std::nextafter(2.0, 3.0), true}, std::pair{2.0 + 1e-12, false}}) {
        SCOPED_TRACE(end_bar - 2.0);
        OnePipe n(2.0, end_bar);
        TNetwork &network = *n.Network;
        network.ConfigOptions.MethodOfSolution = CompressibleNodeAdjust;
        network.ConfigOptions.CalculationParameters[CompressibleNodeAdjustMinFlowBalanceKgPerSec] = 1e-8;
        network.FluidZones[1].Fluid.SetToAir();
        network.ConfigOptions.MethodOfCalculationCompressible = WeymouthIsothermalFlowEquation;
        network.ConfigOptions.ZCompressibilityModel = IdealGasLawModel;
        gasStandardConditions(network.ConfigOptions.GasFlowTemperaturePressureModel,
                              network.GasModel_Std_Temp_degrees_k, network.GasModel_Std_Pressure_Pa_a);
        network.GetPipe(n.Pipe).InnerDiameter_m = 0.1;
        n.SetFlow(0);
        TResultsLog log;
        bool ok = !verified;
        network.CheckNetworkSolutionOk(log, ok);
        EXPECT_EQ(ok, verified) << ::testing::PrintToString(log.Lines);
    }
}

// A flow beyond any physical one gets the capped friction loss; with end
// pressures that match it both sides of the balance agree, and yet nothing
// was solved.
TEST(SolutionChecks, FlowsThatAreNotNumbersOrLossesThatWereCappedNeverVerify)
{
    for (const double flow : {std::nan(""), std::numeric_limits<double>::infinity(), 1e30}) {
        SCOPED_TRACE(flow);
        OnePipe n(0.0, 0.0);
        TPipe &pipe = n.Network->GetPipe(n.Pipe);
        pipe.FlowUncompressed_m3s = flow;
        pipe.PipeFrictionLoss_mHd_Fluid = TPipe::CappedFrictionLoss_mHd;
        n.Network->GetNode(n.Start).Pressure_Bar_g =
            convertHeadPressureUnit(unt_m_hd_fluid, unt_Bar_G, TPipe::CappedFrictionLoss_mHd,
                                    n.Network->GetPipeFluid(n.Pipe).density_kgs_m3);
        TResultsLog log;
        bool ok = true;
        n.Network->CheckNetworkSolutionOk(log, ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(Contains(log, ">>> Solution Verified.")) << ::testing::PrintToString(log.Lines);
        EXPECT_TRUE(Contains(log, ">>> FAILED: Solution Invalid."));
        EXPECT_TRUE(Contains(log, "Pipe 1: the calculated flow, pressures or pressure loss are not numbers, or the flow is beyond any physical "
                                   "flow."));
        ASSERT_EQ(n.Ui.Messages.size(), 1u);
    }
}

TEST(SolutionChecks, PreventBackflowPipes)
{
    // Closed by the solver: its end pressure is higher. Verified, and not
    // counted in the highest balance error.
    {
        OnePipe n(1.0, 2.0);
        n.Network->GetPipe(n.Pipe).PreventBackflow = true;
        n.SetFlow(0);
        TResultsLog log;
        bool ok = false;
        n.Network->CheckNetworkSolutionOk(log, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(log.Lines.front(), "Prevent BackFlow in Pipe 1 verified ok against start and end node pressures.");
        EXPECT_EQ(n.Network->HighestPressureBalancingToleranceFinal_bar, 0.0);
        EXPECT_EQ(n.Network->HighestPressureBalancingTolerancePipeId, 0);
    }
    // Its start pressure is higher: the closed pipe should carry flow.
    {
        OnePipe n(2.0, 1.0);
        n.Network->GetPipe(n.Pipe).PreventBackflow = true;
        n.SetFlow(0);
        n.Network->FinalPressureBalanceToleranceMaybeTooSmall = true;
        TResultsLog log;
        bool ok = true;
        n.Network->CheckNetworkSolutionOk(log, ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(n.Network->FinalPressureBalanceToleranceMaybeTooSmall);
        EXPECT_TRUE(Contains(log, ">>> Prevent BackFlow in Pipe 1 FAILED CHECK against start and end node pressures."));
        EXPECT_FALSE(Contains(log, ">>> Check Results"));
        ASSERT_EQ(n.Ui.Messages.size(), 1u);
        EXPECT_NE(n.Ui.Messages[0].Text.find("preventing backflow"), std::string::npos);
    }
}

// A shut check valve is judged by the heads at its ends, not the
// pressures: its loss at zero flow (the rise of the pipe, less any pump's
// shut-off head) stands between them. One that runs backwards is never
// verified.
TEST(SolutionChecks, CheckValvesAreJudgedByHead)
{
    struct Case {
        const char *Name;
        double Start_bar_g, End_bar_g;
        double Rise_m;      // from the valve's inlet to its outlet
        double PumpHead_m;  // at zero flow, forward
        double Flow_m3s;
        bool Ok;
        const char *Line;   // a line the log must hold
    };
    const std::string verifiedOk = "Prevent BackFlow in Pipe 1 verified ok against start and end node pressures.";
    const std::string failed = ">>> Prevent BackFlow in Pipe 1 FAILED CHECK against start and end node pressures.";
    const std::string backwards =
        ">>> Prevent BackFlow in Pipe 1 FAILED CHECK: the solution carries flow backwards through this pipe.";
    // 1 m of water is 0.0980665 bar at the default density of 1000 kg/m3.
    const Case cases[] = {
        // The inlet's pressure is lower, but it lies 4.5 m lower: its head
        // is 1.99 m above the outlet's, and flow would start.
        {"inlet pressure lower, head higher", 1.0, 1.0 + 0.0980665 * 2.51, -4.5, 0, 0, false, failed.c_str()},
        // The inlet's pressure is higher, but the outlet lies 3 m higher.
        {"inlet pressure higher, head lower", 1.2, 1.0, 3.0, 0, 0, true, verifiedOk.c_str()},
        // Level ground: the pressures decide as the heads do.
        {"outlet higher on level ground", 1.0, 2.0, 0, 0, 0, true, verifiedOk.c_str()},
        // A pump in the pipe lifts 20 m at shut-off: 1 bar against it holds
        // nothing shut.
        {"pump's shut-off head opens it", 1.0, 2.0, 0, 20, 0, false, failed.c_str()},
        {"pump's shut-off head is not enough", 1.0, 4.0, 0, 20, 0, true, verifiedOk.c_str()},
        {"flow backwards", 2.0, 1.0, 0, 0, -0.001, false, backwards.c_str()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OnePipe n(c.Start_bar_g, c.End_bar_g);
        TPipe &pipe = n.Network->GetPipe(n.Pipe);
        pipe.PreventBackflow = true;
        n.SetFlow(c.Flow_m3s);
        pipe.PressureLossDueToElevationChange_Bar = 0.0980665 * c.Rise_m;
        if (c.PumpHead_m > 0) {
            pipe.PumpCount = 1;
            pipe.PumpUseInCalc = true;
            pipe.Pump.PumpType = PumpFixedHead;
            pipe.Pump.SetFixedHead_FluidHead_m = c.PumpHead_m;
            pipe.Pump_mHd_Fluid = c.PumpHead_m;
        }
        if (c.Flow_m3s < 0) {
            // Backwards flow that balances its pipe.
            n.Network->GetNode(n.Start).Pressure_Bar_g = 0;
            n.Network->GetNode(n.End).Pressure_Bar_g = 0;
        }
        TResultsLog log;
        bool ok = !c.Ok;
        n.Network->CheckNetworkSolutionOk(log, ok);
        EXPECT_EQ(ok, c.Ok) << ::testing::PrintToString(log.Lines);
        EXPECT_TRUE(Contains(log, c.Line)) << ::testing::PrintToString(log.Lines);
        EXPECT_EQ(Contains(log, ">>> Solution Verified."), c.Ok);
        if (!c.Ok) {
            ASSERT_EQ(n.Ui.Messages.size(), 1u);
            EXPECT_NE(n.Ui.Messages[0].Text.find("preventing backflow"), std::string::npos);
        }
    }
}

TEST(SolutionChecks, FlowControlSetToZeroFlow)
{
    OnePipe n(0.0, 0.0);
    AddValve(*n.Network, n.Pipe, FCV, 0.0, 0);
    n.Network->GetPipe(n.Pipe).FlowUncompressed_m3s = 0;
    TResultsLog log;
    bool ok = true;
    n.Network->CheckNetworkSolutionOk(log, ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Contains(log, "Pipe 1: Flow Control is set to zero flow."));
    EXPECT_TRUE(Contains(log, "Pipe 1: Hence there is No Flow in the pipe, which means the Control Valve cannot operate "
                              "correctly. Please review your system design or remove the control valve from this "
                              "pipe."));
    EXPECT_EQ(n.Ui.Messages.size(), 1u);
}

TEST(SolutionChecks, NodePressuresAgainstVapourPressureAndAbsoluteZero)
{
    struct Case {
        double Pressure_bar_g;
        bool Ok;
        bool VapourLine;
    };
    // Water: vapour pressure 0.024 bar a; atmosphere 1.01325 bar a.
    for (const Case &c : {Case{-0.9, true, false}, Case{-1.0, false, true}, Case{-1.1, false, true}}) {
        SCOPED_TRACE(c.Pressure_bar_g);
        OnePipe n(c.Pressure_bar_g, c.Pressure_bar_g);
        TResultsLog log;
        bool ok = !c.Ok;
        n.Network->CheckNetworkSolutionOk(log, ok);
        EXPECT_EQ(ok, c.Ok);
        EXPECT_EQ(Contains(log, ">>> PROBLEM:"), c.VapourLine);
        if (c.Pressure_bar_g == -1.0) {
            EXPECT_TRUE(Contains(
                log, Localised("Node 1, S, Pressure at node 0.0133 bar.a is less than the fluid vapour pressure "
                               "0.0240 bar.a")));
        }
    }
}

// Joint A takes InFlow from the tank and passes OutFlow on to joint B, whose
// demand takes it out; the comparison is of magnitudes within 0.1 %.
TEST(SolutionChecks, StartFlowContinuity)
{
    struct Case {
        double InFlow, OutFlow;
        const char *Line;
    };
    for (const Case &c : {Case{0.01, 0.010009, "Initial Flow Continuity Adjusted: Balanced Ok"},
                          Case{0.01, -0.01, "Initial Flow Continuity Adjusted: Balanced with negative flows"},
                          Case{0.01, 0.0101, "Initial Flow Continuity Adjusted: Not Fully Balanced"}}) {
        SCOPED_TRACE(c.Line);
        auto network = NewNetwork();
        const int tank = AddTank(*network, "T", 10);
        const int a = AddSolverNode(*network, "A", Joint);
        const int b = AddSolverNode(*network, "B", Joint, 0, std::fabs(c.OutFlow));
        network->GetPipe(AddSolverPipe(*network, tank, a)).FlowGuessUncompressed_m3s = c.InFlow;
        network->GetPipe(AddSolverPipe(*network, a, b)).FlowGuessUncompressed_m3s = c.OutFlow;
        TResultsLog log;
        bool ok = false, positive = false;
        network->CheckFlowContinuity(ok, positive, log);
        EXPECT_EQ(log.Lines, std::vector<std::string>{c.Line});
    }
}

} // namespace
} // namespace tessaran
