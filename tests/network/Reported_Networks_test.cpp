// Networks reported as refused, or as never finishing, though an earlier
// version solved them: each file as it was reported, calculated by the
// method named, and judged by its twin, the same file with the answer's shut
// pipes deleted, solved by the same method. Where no consistent state exists
// the refusal must name the pump or valve that stops it.

#include "Check_Valve_Oracles.h"
#include "network/Network_Class.h"
#include "platform/Stream.h"
#include "support/Scripted_User_Interface.h"
#include "support/Test_Paths.h"
#include "units/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tessaran::test {
namespace {

struct ReportedRun {
    std::string File;   // in tests/data/network/reported
    std::string Method; // as the trace names it
    std::function<void(TNetwork &)> Ask;
};

void PrintTo(const ReportedRun &run, std::ostream *os) { *os << run.File << " by " << run.Method; }

struct LoadedNetwork {
    TScriptedUserInterface Ui;
    std::unique_ptr<TNetwork> Network = std::make_unique<TNetwork>();
};

std::unique_ptr<LoadedNetwork> LoadReported(const ReportedRun &run)
{
    auto loaded = std::make_unique<LoadedNetwork>();
    loaded->Ui.Answers.assign(50, true);
    loaded->Network->UserInterface = &loaded->Ui;
    TMemoryStream stream;
    stream.LoadFromFile(SourceDir() + "/tests/data/network/reported/" + run.File);
    loaded->Network->Load(stream);
    run.Ask(*loaded->Network);
    return loaded;
}

// Each pipe's flow along its drawn direction (kg/s for a gas, m3/s for a
// liquid), the pipes set to prevent backflow that carry nothing as shut, and
// each node's pressure.
MethodAnswer SolveAndReadFile(TNetwork &network)
{
    MethodAnswer answer = SolveForVerdict(network);
    const bool gas = network.IsAllGasSystem();
    for (int id = network.GetNextPipeId(0); id > 0; id = network.GetNextPipeId(id)) {
        const TPipe &pipe = network.GetPipe(id);
        const double density = network.FluidZones[static_cast<std::size_t>(pipe.FluidZoneIndex)].Fluid.density_kgs_m3;
        answer.State.Flow[id] = pipe.FlowUncompressed_m3s * (gas ? density : 1);
        if (pipe.PreventBackflow && answer.State.Flow[id] == 0)
            answer.State.Closed.insert(id);
    }
    for (int id = network.GetNextNodeId(0); id > 0; id = network.GetNextNodeId(id))
        answer.Pressure_bar_g[id] = network.GetNode(id).Pressure_Bar_g;
    return answer;
}

// Nodes joined to no pipe: in a twin, the joints that only shut pipes
// reached, such as a station's header between its pumps' shut valves and its
// shut main. Their pressure is free between what would open either side, so
// the twin has none to compare.
std::set<int> NodesJoinedToNoPipe(const TNetwork &network)
{
    std::set<int> joined;
    for (int id = network.GetNextPipeId(0); id > 0; id = network.GetNextPipeId(id)) {
        int from = 0, to = 0;
        network.GetPipeNodes(id, from, to);
        joined.insert({from, to});
    }
    std::set<int> alone;
    for (int id = network.GetNextNodeId(0); id > 0; id = network.GetNextNodeId(id))
        if (!joined.count(id))
            alone.insert(id);
    return alone;
}

AnswerTolerance ToleranceOf(const TNetwork &network)
{
    if (!network.IsAllGasSystem())
        return LiquidTolerance(network);
    return GasTolerance(network, GasRun{network.ConfigOptions.MethodOfSolution,
                                        network.ConfigOptions.MethodOfCalculationCompressible, true});
}

void AskLiquid(TNetwork &network, TMethodOfSolution method) { network.ConfigOptions.MethodOfSolution = method; }

// The gas grid is run as it was saved: flow adjust, the complete equation,
// the loops and every flow balance at 1e-8. Its 1000 full recalculations are
// cut to 20, so that a return of the endless iteration fails in seconds
// instead of running for many minutes; one is all it takes.
void AskAsSaved(TNetwork &network)
{
    auto &parameters = network.ConfigOptions.CalculationParameters;
    parameters[CompressibleFlowAdjustMaxFullSystemRecalculations] = 20;
    EXPECT_EQ(network.ConfigOptions.MethodOfSolution, CompressibleFlowAdjust);
    EXPECT_EQ(network.ConfigOptions.MethodOfCalculationCompressible, CompleteIsothermalFlowEquation);
    for (const auto parameter : {CompressibleFlowAdjustMinLoopHeadBalanceFinalBar, CompressibleFlowAdjustMinFlowBalanceKgPerSec,
                                 CompressibleFlowAdjustInitialNodeBalanceSolutionMinFlowBalanceKgPerSec})
        EXPECT_EQ(parameters[parameter], 1e-8) << CalculationParameterNames[parameter];
}

const std::vector<ReportedRun> &VerifiedRuns()
{
    static const std::vector<ReportedRun> runs = {
        // A back-pressure valve delivering into a reducing valve's held
        // outlet joint, which carries a demand, while a branch check valve
        // shuts.
        {"bpv_into_prv_outlet.trz", "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }},
        {"bpv_into_prv_outlet.trz", "discharge estimate", [](TNetwork &n) { AskLiquid(n, EstimateDischargeNewtonOnly); }},
        {"cp209046.trz", "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }},
        // A station behind a suction joint on a 75 m tank.
        {"cs92037.trz", "discharge estimate", [](TNetwork &n) { AskLiquid(n, EstimateDischargeNewtonOnly); }},
        {"cs92037.trz", "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }},
        // Three unalike pumps side by side, each into a check valve.
        {"cm70125.trz", "discharge estimate", [](TNetwork &n) { AskLiquid(n, EstimateDischargeNewtonOnly); }},
        {"cm70125.trz", "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }},
        // A flat gas grid whose check valves shut three of its pipes, saved
        // with flow adjust under the complete equation and its loop and flow
        // balances at 1e-8; node adjust at its own balance closes the same.
        {"cg60024.trz", "gas flow adjust 1e-8", AskAsSaved},
        {"cg60024.trz", "gas node adjust", [](TNetwork &n) { n.ConfigOptions.MethodOfSolution = CompressibleNodeAdjust; }},
        // A pump of fixed head beside two curve pumps that cannot lift
        // against it, each in a pipe set to prevent backflow: with every
        // valve open Newton finds no answer.
        {"cn100161.trz", "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }},
    };
    return runs;
}

std::string RunName(const ReportedRun &run)
{
    std::string name = run.File.substr(0, run.File.find('.')) + "_" + run.Method;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

std::string ParamName(const ::testing::TestParamInfo<ReportedRun> &info) { return RunName(info.param); }

class ReportedNetworkIsVerified : public ::testing::TestWithParam<ReportedRun> {};

// Verified by the method named, and equal to the twin without the shut
// pipes.
TEST_P(ReportedNetworkIsVerified, AndEqualToItsTwin)
{
    const ReportedRun &run = GetParam();
    auto loaded = LoadReported(run);
    const MethodAnswer answer = SolveAndReadFile(*loaded->Network);
    ASSERT_TRUE(answer.Verified) << LogText(answer.Log);

    auto twinLoaded = LoadReported(run);
    for (const int id : answer.State.Closed)
        twinLoaded->Network->RemovePipeLink(id);
    MethodAnswer twin = SolveAndReadFile(*twinLoaded->Network);
    ASSERT_TRUE(twin.Verified) << LogText(twin.Log);
    for (const int id : NodesJoinedToNoPipe(*twinLoaded->Network))
        twin.Pressure_bar_g.erase(id);
    ExpectTwinAgrees(answer, twin, ToleranceOf(*loaded->Network), run.File + " by " + run.Method);
}

INSTANTIATE_TEST_SUITE_P(Files, ReportedNetworkIsVerified, ::testing::ValuesIn(VerifiedRuns()),
                         ParamName);

// The few check valves of a liquid file judged by brute force: every
// open/closed combination solved with the closed valves' pipes deleted and
// the open ones made plain pipes, each kept where the heads hold every closed
// valve shut and every open one carries its flow forward. No step of it shuts
// a valve, so it shares nothing with how a method decides which to shut.
struct DrawnNetwork {
    std::map<int, PipeEnds> Pipes; // as drawn, a pump's lift at no flow in m
    std::map<int, bool> Fixed, Demand;
    std::vector<int> Valves;
    double Density_kg_m3 = 0;
};

DrawnNetwork ReadDrawn(const TNetwork &network)
{
    DrawnNetwork drawn;
    for (int id = network.GetNextPipeId(0); id > 0; id = network.GetNextPipeId(id)) {
        const TPipe &pipe = network.GetPipe(id);
        drawn.Density_kg_m3 = network.FluidZones[static_cast<std::size_t>(pipe.FluidZoneIndex)].Fluid.density_kgs_m3;
        PipeEnds &ends = drawn.Pipes[id];
        network.GetPipeNodes(id, ends.From, ends.To);
        if (pipe.PumpInUse())
            ends.Lift = pipe.Pump.calcPumpHead_Bar(0, drawn.Density_kg_m3) * 1e5 / (drawn.Density_kg_m3 * Gravity_ms2);
        if (pipe.PreventBackflow)
            drawn.Valves.push_back(id);
    }
    for (int id = network.GetNextNodeId(0); id > 0; id = network.GetNextNodeId(id)) {
        const TNode &node = network.GetNode(id);
        drawn.Fixed[id] = node.NodeType == Tank || node.NodeType == EndPressure;
        drawn.Demand[id] = node.JointSupply_m3s != 0 || node.JointDischarge_m3s != 0;
    }
    return drawn;
}

// A solved network's flows along each pipe as drawn (a pipe the program
// turned round to show positive flow reads negative again) and heads in m.
ValveState ReadState(const TNetwork &network, const DrawnNetwork &drawn, const std::set<int> &closed)
{
    ValveState state;
    state.Closed = closed;
    for (const auto &[id, ends] : drawn.Pipes) {
        if (closed.count(id)) {
            state.Flow[id] = 0;
            continue;
        }
        int from = 0, to = 0;
        network.GetPipeNodes(id, from, to);
        const double q = network.GetPipe(id).FlowUncompressed_m3s;
        state.Flow[id] = from == ends.From ? q : -q;
    }
    for (int id = network.GetNextNodeId(0); id > 0; id = network.GetNextNodeId(id)) {
        const TNode &node = network.GetNode(id);
        state.Value[id] = node.Elevation_m + node.Pressure_Bar_g * 1e5 / (drawn.Density_kg_m3 * Gravity_ms2);
    }
    return state;
}

// Every open/closed combination of a file's check valves, each solved by
// Newton with the closed valves' pipes deleted and the open ones made plain
// pipes.
Consistency ValveStatesByBruteForce(const std::string &file, const DrawnNetwork &drawn)
{
    return EveryConsistentState(drawn.Valves, [&](const std::set<int> &closed) {
        std::optional<ValveState> state;
        const std::optional<std::set<int>> cutOff = CutOffJoints(drawn.Fixed, drawn.Demand, drawn.Pipes, closed);
        if (!cutOff)
            return state;
        auto combination = LoadReported({file, "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }});
        for (const int valve : drawn.Valves) {
            if (closed.count(valve))
                combination->Network->RemovePipeLink(valve);
            else
                combination->Network->GetPipe(valve).PreventBackflow = false;
        }
        if (!SolveAndReadFile(*combination->Network).Verified)
            return state;
        state = ReadState(*combination->Network, drawn, closed);
        state->HoldMargin = PlaceCutOffJoints(state->Value, *cutOff, drawn.Pipes, closed);
        return state;
    });
}

class ReportedValvesByBruteForce : public ::testing::TestWithParam<ReportedRun> {};

TEST_P(ReportedValvesByBruteForce, TheMethodReachesTheConsistentState)
{
    const ReportedRun &run = GetParam();
    auto loaded = LoadReported(run);
    const DrawnNetwork drawn = ReadDrawn(*loaded->Network);
    ASSERT_FALSE(drawn.Valves.empty());
    const MethodAnswer answer = SolveAndReadFile(*loaded->Network);
    ASSERT_TRUE(answer.Verified) << LogText(answer.Log);
    const ValveState reached = ReadState(*loaded->Network, drawn, {});

    const Consistency oracle = ValveStatesByBruteForce(run.File, drawn);
    ASSERT_FALSE(oracle.Consistent.empty()) << "no combination of the valves is consistent";
    const AnswerTolerance tolerance = ToleranceOf(*loaded->Network);
    // States that differ only by valves open without flow are one answer;
    // any other consistent state would leave the answer open.
    for (const ValveState &state : oracle.Consistent) {
        std::string closed;
        for (const int id : state.Closed)
            closed += " " + std::to_string(id);
        const double flowTolerance = tolerance.FlowShare * LargestFlow(state.Flow) + tolerance.Flow;
        for (const auto &[id, q] : state.Flow)
            EXPECT_NEAR(reached.Flow.at(id), q, flowTolerance)
                << run.File << " by " << run.Method << ": pipe " << id << ", consistent state with shut" << closed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReportedValvesByBruteForce,
    ::testing::Values(
        ReportedRun{"bpv_into_prv_outlet.trz", "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }},
        ReportedRun{"cp209046.trz", "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }},
        ReportedRun{"cs92037.trz", "discharge estimate", [](TNetwork &n) { AskLiquid(n, EstimateDischargeNewtonOnly); }},
        ReportedRun{"cs92037.trz", "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }},
        ReportedRun{"cm70125.trz", "discharge estimate", [](TNetwork &n) { AskLiquid(n, EstimateDischargeNewtonOnly); }},
        ReportedRun{"cm70125.trz", "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }},
        ReportedRun{"cn100161.trz", "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }}),
    ParamName);

// Files in which no state of the valves lets every pump lift: a pump with
// no valve of its own would have to run backwards. The refusal names that
// pump, and so does not read as an over-controlled system.
struct RefusedRun {
    ReportedRun Run;
    int PumpPipeId;
};

void PrintTo(const RefusedRun &run, std::ostream *os) { PrintTo(run.Run, os); }

const std::vector<RefusedRun> &RefusedRuns()
{
    static const std::vector<RefusedRun> runs = {
        // Two stations of unalike pumps, valves on the mains only: the
        // weaker station's main shuts, and the weakest pump of the other
        // cannot lift against the tanks.
        {{"cn100107.trz", "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }}, 23},
        {{"cn100107.trz", "linear theory", [](TNetwork &n) { AskLiquid(n, LinearTheoryOnly); }}, 23},
        {{"cn100107.trz", "discharge estimate", [](TNetwork &n) { AskLiquid(n, EstimateDischargeNewtonOnly); }}, 23},
    };
    return runs;
}

class ReportedNetworkIsRefused : public ::testing::TestWithParam<RefusedRun> {};

TEST_P(ReportedNetworkIsRefused, NamingThePumpThatCannotLift)
{
    const RefusedRun &run = GetParam();
    auto loaded = LoadReported(run.Run);
    const MethodAnswer answer = SolveAndReadFile(*loaded->Network);
    EXPECT_FALSE(answer.Verified) << LogText(answer.Log);
    EXPECT_TRUE(LogHasLineStarting(answer.Log, "   Pipe " + std::to_string(run.PumpPipeId) +
                                                   " with a pump cannot be reversed."))
        << LogText(answer.Log);
    for (const std::string &line : answer.Log.Lines)
        EXPECT_EQ(line.find("over-controlled"), std::string::npos) << LogText(answer.Log);
}

INSTANTIATE_TEST_SUITE_P(Files, ReportedNetworkIsRefused, ::testing::ValuesIn(RefusedRuns()),
                         [](const ::testing::TestParamInfo<RefusedRun> &info) { return RunName(info.param.Run); });

// With its pumps running, no state of the valves is consistent: the refusal
// is the answer, not a failure to find one.
TEST(ReportedNetworkValveStates, NoStateOfTheValvesLetsEveryPumpLift)
{
    for (const RefusedRun &run : RefusedRuns()) {
        if (run.Run.Method != "Newton")
            continue;
        auto loaded = LoadReported(run.Run);
        EXPECT_TRUE(ValveStatesByBruteForce(run.Run.File, ReadDrawn(*loaded->Network)).Consistent.empty())
            << run.Run.File;
    }
}

} // namespace
} // namespace tessaran::test
