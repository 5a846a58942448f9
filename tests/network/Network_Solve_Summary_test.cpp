/*
 * Checks the text a network writes to a results log after a solve, and the figures behind that
 * text. Each test starts from SmallSolvedNetwork, whose flows, friction losses and pressures are
 * set by hand instead of calculated. A test may then change loop, zone, tolerance, pump or valve
 * fields before calling SolveLogSummary, GetSystemSummaryData, CheckNetworkFlowContinuity or
 * LogOneTimeMessages. Expected strings pass through Localised before they are compared, and
 * ContainsStart lets most tests match a line by its opening words only.
 */
#include "network/Network_Class.h"

#include "Network_Fixture.h"
#include "Liquid_Network_Fixture.h"
#include "support/Locale_Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using tessaran::test::Localised;

namespace tessaran {
namespace {

using test::AddFixedFlowPump;
using test::AddSolverNode;
using test::AddSolverPipe;
using test::AddTank;
using test::AddValve;
using test::NewNetwork;

// True when any log line begins with start; rfind from position 0 can only match at the front, so
// this is a prefix test, and an empty log gives false.
bool ContainsStart(const TResultsLog &log, const std::string &start)
{
    return std::any_of(log.Lines.begin(), log.Lines.end(),
                       [&](const std::string &line) { return line.rfind(start, 0) == 0; });
}

// A tank feeding two joints with demands, with results filled in by hand.
std::unique_ptr<TNetwork> SmallSolvedNetwork()
{
    // Ids follow the order of adding: Tank is node 1, A is node 2 and B is node 3; pipe 1 runs
    // Tank to A and pipe 2 runs A to B, matching the ids the summary lines below name.
    auto network = NewNetwork();
    const int tank = AddTank(*network, "Tank", 12.5);
    const int a = AddSolverNode(*network, "A", Joint, -3, 0.002);
    const int b = AddSolverNode(*network, "B", Joint, 4, 0.003);
    const int p1 = AddSolverPipe(*network, tank, a, 100, 0.1);
    const int p2 = AddSolverPipe(*network, a, b, 50, 0.05);
    // The hand-set flows balance: 0.005 into A, less A's demand of 0.002, leaves the 0.003 that
    // pipe 2 carries to B, which draws 0.003.
    network->GetPipe(p1).FlowUncompressed_m3s = 0.005;
    network->GetPipe(p2).FlowUncompressed_m3s = 0.003;
    network->GetPipe(p1).PipeFrictionLoss_mHd_Fluid = 1.25;
    network->GetPipe(p2).PipeFrictionLoss_mHd_Fluid = 0.5;
    network->GetNode(tank).Pressure_Bar_g = 0;
    network->GetNode(a).Pressure_Bar_g = 1.2;
    network->GetNode(b).Pressure_Bar_g = 0.4;
    return network;
}

TEST(SolveSummary, NotSolvedGetsHeadingConfigurationAndVolumeOnly)
{
    auto network = SmallSolvedNetwork();
    TResultsLog log;
    network->SolveLogSummary(log, false, false);
    // System Volume is the two bores: 100 m of 0.1 m pipe holds about 0.785 m³ and 50 m of 0.05 m
    // about 0.098 m³, giving 0.884; Flow Demands Out is 0.002 + 0.003 = 0.0050.
    const std::vector<std::string> expected = {
        " ",
        "SYSTEM WAS NOT SOLVED.",
        " ",
        "It may be that the system is over-controlled, or that flow rates cannot be met with the defined pressure "
        "conditions.",
        " ",
        std::string(123, '-'),
        "Configuration:",
        " ",
        "Pipes: 2",
        "Tanks: 1",
        "Join Points: 2",
        "Demand Pressures: 0",
        "Pumps: 0",
        "Components: 0",
        "Control Valves: 0",
        "Overall Volumes:",
        "Flow Demands In: 0.0000 m³/sec",
        "Flow Demands Out: 0.0050 m³/sec",
        "Flow Controls: 0.0000 m³/sec",
        "System Volume: 0.884 m³ (does not include any closed pipes)",
        " "};
    // Size is asserted first, so a missing or extra line fails before the loop can index past the
    // shorter vector; the streamed index names the line that differs.
    ASSERT_EQ(log.Lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(log.Lines[i], Localised(expected[i])) << i;
}

TEST(SolveSummary, SolvedAndValidWithoutLoops)
{
    auto network = SmallSolvedNetwork();
    TResultsLog log;
    network->SolveLogSummary(log, true, true);
    // With both solved and valid true, the third line opens the details block.
    EXPECT_EQ(log.Lines[2], "Final Solution Details:");
    EXPECT_TRUE(ContainsStart(log, "Method of Solution: "));
    // The joints balance: B takes what A passes on, A what the tank gives less its own demand.
    EXPECT_TRUE(ContainsStart(log, Localised("    Flow Balance to: 0.000000000000 kg/s")));
    EXPECT_FALSE(ContainsStart(log, "    Largest 'Loop'"));
    // 1.75 m is the sum of the two hand-set friction losses, 1.25 + 0.5.
    EXPECT_TRUE(ContainsStart(log, Localised("Total Friction Losses in all pipes is: 1.750000 m")));
    EXPECT_TRUE(ContainsStart(log, Localised("Lowest Pressure at any node is: 0.000000 bar.g (1 (Tank))")));
    EXPECT_TRUE(ContainsStart(log, Localised("Highest Pressure at any node is: 1.200000 bar.g (2 (A))")));
    EXPECT_TRUE(ContainsStart(log, Localised("Lowest Elevation of any node is: -3.000 m (A)")));
    EXPECT_TRUE(ContainsStart(log, Localised("Highest Elevation of any node is: 12.500 m (Tank)")));
}

TEST(SolveSummary, TwoFluidZonesLeaveOutTheTotals)
{
    auto network = SmallSolvedNetwork();
    // With two fluid zones the volume and friction totals are left out of the log, but the System
    // Volume line is still written.
    network->FluidZonesCount = 2;
    TResultsLog log;
    network->SolveLogSummary(log, true, true);
    EXPECT_FALSE(ContainsStart(log, "Overall Volumes:"));
    EXPECT_FALSE(ContainsStart(log, "Flow Demands In: "));
    EXPECT_FALSE(ContainsStart(log, "Total Friction Losses"));
    EXPECT_TRUE(ContainsStart(log, "System Volume: "));
}

TEST(SolveSummary, LoopBalanceLinesWithLoops)
{
    auto network = SmallSolvedNetwork();
    // Loops and the positions within a loop are both counted from 1: loop 1 holds two pipes, ids 1
    // and 2.
    network->PipeLoopsCount = 1;
    network->PipeLoopsPipeCount[1] = 2;
    network->PipeLoops[1][1] = 1;
    network->PipeLoops[1][2] = 2;
    TSystemSummaryData data;
    network->GetSystemSummaryData(data);
    // The loop loss is the 1.75 m friction sum turned into pressure as ρ·g·h / 1e5 with water at
    // 998 kg/m³: about 0.1713 bar, which the log shows as 0.171.
    EXPECT_NEAR(data.HighestLoopLoss_bar, 1.75 * 998.0 * 9.80665 / 1e5, 1e-9);

    TResultsLog log;
    network->SolveLogSummary(log, true, true);
    EXPECT_TRUE(ContainsStart(log, Localised("    Largest 'Loop' Resistance Loss balanced is: 0.171")));
    EXPECT_TRUE(ContainsStart(log, "    Loop Pressure Balance (percentage) to: "));

    // Under linear theory alone the loop line is left out even though the loop is still defined.
    network->ConfigOptions.MethodOfSolution = LinearTheoryOnly;
    log.Clear();
    network->SolveLogSummary(log, true, true);
    EXPECT_FALSE(ContainsStart(log, "    Largest 'Loop'"));
}

TEST(SolveSummary, InvalidSolutionNamesItsLeastAccuratePipe)
{
    auto network = SmallSolvedNetwork();
    // Pipe 2 runs from A (node 2, 1.2 bar g) to B (node 3, 0.4 bar g), which gives the 0.8 bar
    // difference expected in the last line.
    network->HighestPressureBalancingToleranceFinal_bar = 0.25;
    network->HighestPressureBalancingTolerancePipeId = 2;
    TResultsLog log;
    // Solved true with valid false selects the NOT VALID heading on the second line.
    network->SolveLogSummary(log, true, false);
    EXPECT_EQ(log.Lines[1], "System solved but solution is NOT VALID:");
    EXPECT_TRUE(ContainsStart(log, Localised("*** Solution is only accurate to: 0.250000 bar")));
    EXPECT_TRUE(ContainsStart(log, "*** Pipe Id 2 has the largest inaccuracy"));
    EXPECT_TRUE(ContainsStart(log, Localised("    Pressure at Node 2 is 1.2000 bar.g")));
    EXPECT_TRUE(ContainsStart(log, Localised("    Pressure at Node 3 is 0.4000 bar.g")));
    EXPECT_TRUE(ContainsStart(log, Localised("    The Node Pressure Diff = 0.80000000 bar")));
}

TEST(SolveSummary, FlowBalanceStopsAtTheFirstJointAboveTheLimit)
{
    auto network = SmallSolvedNetwork();
    // A loses 2 kg/s more than it gets, B 5 kg/s: the scan stops at A.
    network->GetNode(2).JointDischarge_m3s += 2.0 / 998.0;
    network->GetNode(3).JointDischarge_m3s += 5.0 / 998.0;
    bool ok = true;
    int nodeId = 0;
    double largest = 0;
    // The limit is 1.0 kg/s; A's extra 2/998 m³/s times 998 kg/m³ is 2 kg/s, over the limit, so
    // node 2 is reported and B's larger 5 kg/s is never reached.
    network->CheckNetworkFlowContinuity(1.0, ok, nodeId, largest);
    EXPECT_FALSE(ok);
    EXPECT_EQ(nodeId, 2);
    EXPECT_NEAR(largest, 2.0, 1e-9);
}

TEST(SolveSummary, PumpHeadsAndOneTimeMessages)
{
    auto network = SmallSolvedNetwork();
    // A fixed-flow pump on pipe 1 and a flow control valve set to 0.003 m³/s on pipe 2; the
    // valve's setting is what the Flow Controls total then shows.
    AddFixedFlowPump(*network, 1, 0.005);
    network->GetPipe(1).Pump_mHd_Fluid = 7.5;
    AddValve(*network, 2, FCV, 0.003, 0);
    TResultsLog log;
    network->SolveLogSummary(log, true, true);
    EXPECT_TRUE(ContainsStart(log, "Pumps: 1"));
    EXPECT_TRUE(ContainsStart(log, "Control Valves: 1"));
    EXPECT_TRUE(ContainsStart(log, Localised("Flow Controls: 0.0030 m³/sec")));
    EXPECT_TRUE(ContainsStart(log, Localised("Pipe 1: Pump Head Added is 7.500 m")));
    // There is only one pump, so the note about pumps in parallel is not written.
    EXPECT_FALSE(ContainsStart(log, "Note: Systems that contain pumps in parallel"));

    log.Clear();
    // The log is cleared first, so the empty check sees only what LogOneTimeMessages writes:
    // nothing with no warning flag set, and eight lines once FixedFlowRatePumpWarning is true.
    network->LogOneTimeMessages(log);
    EXPECT_TRUE(log.Lines.empty());
    network->FixedFlowRatePumpWarning = true;
    network->LogOneTimeMessages(log);
    EXPECT_EQ(log.Lines.size(), 8u);
    EXPECT_EQ(log.Lines[2], "Items for consideration:");
}

} // namespace
} // namespace tessaran
