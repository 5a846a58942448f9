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

#include <cctype>
#include <functional>
#include <map>
#include <memory>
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
    MethodAnswer answer;
    bool solved = false, ok = false;
    TResultsLog privateLog;
    network.SolveNetwork(solved, ok, answer.Log, privateLog);
    answer.Verified = solved && ok;
    ExpectEveryPipeMeetsItsLawIfVerified(network, answer);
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

AnswerTolerance ToleranceOf(const TNetwork &network)
{
    if (!network.IsAllGasSystem())
        return LiquidTolerance(network);
    return GasTolerance(network, GasRun{network.ConfigOptions.MethodOfSolution,
                                        network.ConfigOptions.MethodOfCalculationCompressible, true});
}

void AskLiquid(TNetwork &network, TMethodOfSolution method) { network.ConfigOptions.MethodOfSolution = method; }

const std::vector<ReportedRun> &VerifiedRuns()
{
    static const std::vector<ReportedRun> runs = {
        // A back-pressure valve delivering into a reducing valve's held
        // outlet joint, which carries a demand, while a branch check valve
        // shuts.
        {"bpv_into_prv_outlet.trz", "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }},
        {"bpv_into_prv_outlet.trz", "discharge estimate", [](TNetwork &n) { AskLiquid(n, EstimateDischargeNewtonOnly); }},
        {"cp209046.trz", "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }},
        // A pump of fixed head beside two curve pumps that cannot lift
        // against it, each in a pipe set to prevent backflow: with every
        // valve open Newton finds no answer.
        {"cn100161.trz", "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }},
    };
    return runs;
}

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
    const MethodAnswer twin = SolveAndReadFile(*twinLoaded->Network);
    ASSERT_TRUE(twin.Verified) << LogText(twin.Log);
    ExpectTwinAgrees(answer, twin, ToleranceOf(*loaded->Network), run.File + " by " + run.Method);
}

INSTANTIATE_TEST_SUITE_P(Files, ReportedNetworkIsVerified, ::testing::ValuesIn(VerifiedRuns()),
                         [](const ::testing::TestParamInfo<ReportedRun> &info) {
                             std::string name = info.param.File.substr(0, info.param.File.find('.')) + "_" +
                                                info.param.Method;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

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

std::string RunName(const ReportedRun &run)
{
    std::string name = run.File.substr(0, run.File.find('.')) + "_" + run.Method;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, ReportedNetworkIsRefused, ::testing::ValuesIn(RefusedRuns()),
                         [](const ::testing::TestParamInfo<RefusedRun> &info) { return RunName(info.param.Run); });

// The valve rule by brute force: every open/closed combination of the
// file's check valves, solved by the method with the closed ones deleted and
// the open ones free to carry flow either way. A state is consistent where it
// is verified, every open valve carries its flow forward and every closed
// one is held shut by the heads across it, a pump's lift at no flow
// included. Gives the closed valves of each consistent state.
std::vector<std::set<int>> ConsistentValveStates(const ReportedRun &run)
{
    std::vector<int> valves;
    {
        auto loaded = LoadReported(run);
        for (int id = loaded->Network->GetNextPipeId(0); id > 0; id = loaded->Network->GetNextPipeId(id))
            if (loaded->Network->GetPipe(id).PreventBackflow)
                valves.push_back(id);
    }
    std::vector<std::set<int>> consistent;
    for (unsigned mask = 0; mask < (1u << valves.size()); ++mask) {
        auto loaded = LoadReported(run);
        TNetwork &network = *loaded->Network;
        const double density = network.FluidZones[1].Fluid.density_kgs_m3;
        std::map<int, std::pair<int, int>> ends;
        std::map<int, double> lift_m;
        std::set<int> closed;
        for (std::size_t i = 0; i < valves.size(); ++i) {
            const int id = valves[i];
            TPipe &pipe = network.GetPipe(id);
            network.GetFromAndToNodeIds(id, ends[id].first, ends[id].second);
            lift_m[id] = pipe.PumpCount > 0 && pipe.PumpUseInCalc ? pipe.Pump.calcPumpHead_mHd_Fluid(0, density) : 0;
            pipe.PreventBackflow = false;
            if (mask & (1u << i)) {
                closed.insert(id);
                network.RemovePipeLink(id);
            }
        }
        bool solved = false, ok = false;
        TResultsLog log, privateLog;
        network.SolveNetwork(solved, ok, log, privateLog);
        if (!solved || !ok)
            continue;
        const auto head_m = [&](int node) {
            return network.GetNode(node).Pressure_Bar_g * 1e5 / (density * Gravity_ms2) + network.GetNode(node).Elevation_m;
        };
        bool keeps = true;
        for (const int id : valves) {
            const auto [from, to] = ends[id];
            if (closed.count(id)) {
                keeps = keeps && head_m(from) + lift_m[id] <= head_m(to) + 1e-3;
            } else {
                // A pipe the method turned round to show its flow forward
                // ran backwards as drawn.
                int nowFrom = 0, nowTo = 0;
                network.GetFromAndToNodeIds(id, nowFrom, nowTo);
                const double flow_m3s = network.GetPipe(id).FlowUncompressed_m3s * (nowFrom == from ? 1 : -1);
                keeps = keeps && flow_m3s >= -1e-9;
            }
        }
        if (keeps)
            consistent.push_back(closed);
    }
    return consistent;
}

// The one consistent state is the method's answer: the valves it shut are
// those the brute force closes.
TEST(ReportedNetworkValveStates, TheMethodShutsTheValvesOfTheOneConsistentState)
{
    const ReportedRun run{"cn100161.trz", "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }};
    const std::vector<std::set<int>> states = ConsistentValveStates(run);
    ASSERT_EQ(states.size(), 1u);
    auto loaded = LoadReported(run);
    const MethodAnswer answer = SolveAndReadFile(*loaded->Network);
    ASSERT_TRUE(answer.Verified) << LogText(answer.Log);
    EXPECT_EQ(answer.State.Closed, states.front()) << LogText(answer.Log);
}

// With its pumps running, no state of the valves is consistent: the refusal
// is the answer, not a failure to find one.
TEST(ReportedNetworkValveStates, NoStateOfTheValvesLetsEveryPumpLift)
{
    for (const RefusedRun &run : RefusedRuns()) {
        if (run.Run.Method == "Newton") {
            EXPECT_TRUE(ConsistentValveStates(run.Run).empty()) << run.Run.File;
        }
    }
}

} // namespace
} // namespace tessaran::test
