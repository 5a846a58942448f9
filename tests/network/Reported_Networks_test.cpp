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
        // A flat gas grid whose check valves shut three of its pipes, saved
        // with flow adjust under the complete equation and its loop and flow
        // balances at 1e-8; node adjust at its own balance closes the same.
        {"cg60024.trz", "gas flow adjust 1e-8", AskAsSaved},
        {"cg60024.trz", "gas node adjust", [](TNetwork &n) { n.ConfigOptions.MethodOfSolution = CompressibleNodeAdjust; }},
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

} // namespace
} // namespace tessaran::test
