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

// The liquid files whose valve state is judged by brute force as well: every
// open/closed combination of their check valves solved by the same method
// with the closed ones' pipes deleted and the open ones free to run either
// way. A closed valve must be held shut by the heads at its ends, an open
// one must carry its flow forward, and the answer must be the one state
// that does.
const std::vector<ReportedRun> &BruteForceRuns()
{
    static const std::vector<ReportedRun> runs = {
        {"bpv_into_prv_outlet.trz", "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }},
        {"cp209046.trz", "Newton", [](TNetwork &n) { AskLiquid(n, LinearTheoryThenNewton); }},
    };
    return runs;
}

class ReportedNetworkValveState : public ::testing::TestWithParam<ReportedRun> {};

TEST_P(ReportedNetworkValveState, IsTheOneTheHeadsAllow)
{
    const ReportedRun &run = GetParam();
    auto loaded = LoadReported(run);
    std::vector<int> valves;
    for (int id = loaded->Network->GetNextPipeId(0); id > 0; id = loaded->Network->GetNextPipeId(id)) {
        const TPipe &pipe = loaded->Network->GetPipe(id);
        if (pipe.PreventBackflow) {
            // A pump's lift at no flow is not read here.
            ASSERT_FALSE(pipe.PumpInUse()) << "pipe " << id;
            valves.push_back(id);
        }
    }
    ASSERT_FALSE(valves.empty());
    ASSERT_LE(valves.size(), 6u) << "too many combinations";
    const MethodAnswer answer = SolveAndReadFile(*loaded->Network);
    ASSERT_TRUE(answer.Verified) << LogText(answer.Log);

    const auto solve = [&](const std::set<int> &closed) {
        auto combination = LoadReported(run);
        TNetwork &network = *combination->Network;
        std::map<int, std::pair<int, int>> ends;
        for (int i = 1; i <= network.NodeLinksCount; ++i) {
            const TNodeLink link = network.GetNodeLink(i);
            if (std::count(valves.begin(), valves.end(), link.PipeId))
                ends[link.PipeId] = {link.FromNodeId, link.ToNodeId};
        }
        for (const int valve : valves)
            network.GetPipe(valve).PreventBackflow = false;
        for (const int valve : closed)
            network.RemovePipeLink(valve);
        const MethodAnswer solved = SolveAndReadFile(network);
        std::optional<ValveState> state;
        if (!solved.Verified)
            return state;
        state.emplace();
        state->Closed = closed;
        // The solve may leave a pipe's link turned round, its flow then read
        // along the turned link.
        for (int i = 1; i <= network.NodeLinksCount; ++i) {
            const TNodeLink link = network.GetNodeLink(i);
            if (!ends.count(link.PipeId) || closed.count(link.PipeId))
                continue;
            const bool turned = link.FromNodeId == ends[link.PipeId].second;
            state->Flow[link.PipeId] = (turned ? -1 : 1) * solved.State.Flow.at(link.PipeId);
        }
        for (const int valve : valves)
            if (closed.count(valve))
                state->Flow[valve] = 0.0;
        const auto head_m = [&](int node) {
            const double density = network.FluidZones[1].Fluid.density_kgs_m3;
            return solved.Pressure_bar_g.at(node) * 1e5 / (density * Gravity_ms2) + network.GetNode(node).Elevation_m;
        };
        for (const int valve : closed)
            state->HoldMargin[valve] = head_m(ends[valve].second) - head_m(ends[valve].first);
        return state;
    };
    // A combination the method refuses (a pressure valve that cannot hold
    // with a valve left open backwards) is no state at all.
    std::vector<ValveState> consistent;
    for (int mask = 0; mask < (1 << valves.size()); ++mask) {
        std::set<int> closed;
        for (std::size_t v = 0; v < valves.size(); ++v)
            if (mask & (1 << v))
                closed.insert(valves[v]);
        const std::optional<ValveState> state = solve(closed);
        if (!state)
            continue;
        bool holds = true;
        for (const int valve : valves)
            holds = holds && (closed.count(valve) ? state->HoldMargin.at(valve) >= -1e-6 : state->Flow.at(valve) >= 0);
        if (holds)
            consistent.push_back(*state);
    }
    // States that differ only by a valve open without flow are one answer.
    ASSERT_FALSE(consistent.empty());
    constexpr double NoFlow_m3s = 1e-7;
    for (const ValveState &state : consistent)
        for (const int valve : valves) {
            const bool shutHere = state.Closed.count(valve) > 0, shutInAnswer = answer.State.Closed.count(valve) > 0;
            if (shutHere != shutInAnswer) {
                EXPECT_LE(std::fabs(shutHere ? answer.State.Flow.at(valve) : state.Flow.at(valve)), NoFlow_m3s)
                    << "a consistent state has pipe " << valve << (shutHere ? " shut" : " open");
            }
        }
    EXPECT_LT(consistent.size(), std::size_t{1} << valves.size()) << "the heads rule out no combination";
    EXPECT_TRUE(std::any_of(consistent.begin(), consistent.end(),
                            [&](const ValveState &state) { return state.Closed == answer.State.Closed; }));
}

INSTANTIATE_TEST_SUITE_P(Files, ReportedNetworkValveState, ::testing::ValuesIn(BruteForceRuns()),
                         [](const ::testing::TestParamInfo<ReportedRun> &info) {
                             std::string name = info.param.File.substr(0, info.param.File.find('.')) + "_" +
                                                info.param.Method;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
} // namespace tessaran::test
