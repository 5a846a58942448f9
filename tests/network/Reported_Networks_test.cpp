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

#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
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
    MethodAnswer twin = SolveAndReadFile(*twinLoaded->Network);
    ASSERT_TRUE(twin.Verified) << LogText(twin.Log);
    for (const int id : NodesJoinedToNoPipe(*twinLoaded->Network))
        twin.Pressure_bar_g.erase(id);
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

} // namespace
} // namespace tessaran::test
