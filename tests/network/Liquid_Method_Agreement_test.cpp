// The three liquid methods on one table of networks: each either finds the
// flows the others find, within the tolerances, or refuses with its reason
// in the log; Newton from discharge estimates never leaves unsolved a
// network that the default method solves and verifies.

#include "network/Network_Class.h"

#include "Benchmark_Networks.h"
#include "Liquid_Network_Fixture.h"
#include "support/Scripted_User_Interface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

using namespace tessaran;
using namespace tessaran::test;

namespace {

using Builder = std::function<std::unique_ptr<TNetwork>()>;

struct Outcome {
    bool Solved = false, SolutionOk = false;
    std::map<int, double> Flows; // along each pipe as first drawn
    TResultsLog Log;
};

Outcome SolveWith(const Builder &build, TMethodOfSolution method)
{
    TScriptedUserInterface ui;
    ui.Answers.assign(200, true); // every reversal is agreed to
    auto network = build();
    network->UserInterface = &ui;
    std::map<int, int> drawnFrom;
    for (int id = network->GetNextPipeId(0); id > 0; id = network->GetNextPipeId(id)) {
        int from = 0, to = 0;
        network->GetFromAndToNodeIds(id, from, to);
        drawnFrom[id] = from;
    }
    network->ConfigOptions.MethodOfSolution = method;
    if (method == LinearTheoryOnly) {
        // Linear theory stops on the change of its flows; ask for a change
        // well below the agreement looked for.
        network->ConfigOptions.CalculationParameters[LinearTheoryFlowBalanceStopAdjustKgPerSec] = 1e-9;
        network->ConfigOptions.CalculationParameters[LinearTheoryFlowBalanceStopRatioKgPerSec] = 1e-8;
    }
    Outcome o;
    TResultsLog privateLog;
    network->SolveNetwork(o.Solved, o.SolutionOk, o.Log, privateLog);
    for (const auto &[id, from] : drawnFrom) {
        int now = 0, to = 0;
        network->GetFromAndToNodeIds(id, now, to);
        o.Flows[id] = (now == from ? 1 : -1) * network->GetPipe(id).FlowUncompressed_m3s;
    }
    return o;
}

bool HasReason(const TResultsLog &log)
{
    for (const std::string &line : log.Lines)
        if (line == ">>> PROBLEM:" || line == ">>> FAILED: Solution Invalid." ||
            line.rfind("*** PROBLEM WITH SOLUTION", 0) == 0 || line.rfind("System cannot be solved", 0) == 0)
            return true;
    return false;
}

std::unique_ptr<TNetwork> Liquid() { return std::make_unique<TNetwork>(); }

// A tank at 40 m feeding joint A, the element between A and B, a branch on
// to a low tank and a dead end, as the control-element tests have it.
std::unique_ptr<TNetwork> ControlNetwork(const std::function<void(TNetwork &, int)> &element)
{
    auto network = Liquid();
    TNetwork &n = *network;
    const int high = AddTank(n, "High", 40, 2), a = AddSolverNode(n, "A", Joint, 5),
              b = AddSolverNode(n, "B", Joint, 4), c = AddSolverNode(n, "C", Joint, 2, 0.004),
              d = AddSolverNode(n, "D", Joint, 1, 0.003), low = AddTank(n, "Low", 0, 1);
    AddSolverPipe(n, high, a, 200, 0.3, "feed");
    const int pipe = AddSolverPipe(n, a, b, 50, 0.3, "element");
    AddSolverPipe(n, b, c, 150, 0.2, "branch");
    AddSolverPipe(n, c, low, 300, 0.2, "to low");
    AddSolverPipe(n, b, d, 120, 0.1, "dead end");
    element(n, pipe);
    return network;
}

TPump CurvePump()
{
    TPump pump;
    pump.Name = "Booster";
    pump.PumpType = PumpFixedSpeed;
    pump.Speed_rpm = 1450;
    for (int i = 0; i < 4; ++i)
        pump.AddPumpCurvePointFlowm3s(0.05 * i, 30 - 2000.0 * 0.05 * i * 0.05 * i, 70, 2, 1000);
    return pump;
}

struct Case {
    std::string Name;
    Builder Build;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    // A delta fed at one corner with the demand at another; the pipe
    // between the other two corners is drawn against the flow it carries.
    cases.push_back({"DeltaWithAPipeDrawnAgainstItsFlow", [] {
                         auto network = Liquid();
                         TNetwork &n = *network;
                         const int tank = AddTank(n, "T", 30), a = AddSolverNode(n, "A", Joint),
                                   b = AddSolverNode(n, "B", Joint), c = AddSolverNode(n, "C", Joint, 0, 0.01);
                         AddSolverPipe(n, tank, a, 200, 0.15);
                         AddSolverPipe(n, a, b, 100, 0.1);
                         AddSolverPipe(n, c, b, 100, 0.1);
                         AddSolverPipe(n, a, c, 300, 0.1);
                         return network;
                     }});
    cases.push_back({"OnePipeBetweenTanksUnderASurfacePressure", [] {
                         auto network = Liquid();
                         TNetwork &n = *network;
                         const int a = AddTank(n, "A", 10, 1, 1.0), b = AddTank(n, "B", 10, 1);
                         AddSolverPipe(n, a, b, 100, 0.1);
                         return network;
                     }});
    cases.push_back({"ANetworkAtRest", [] {
                         auto network = Liquid();
                         TNetwork &n = *network;
                         const int a = AddTank(n, "A", 10, 2), j1 = AddSolverNode(n, "J1", Joint),
                                   j2 = AddSolverNode(n, "J2", Joint), b = AddTank(n, "B", 10, 2);
                         AddSolverPipe(n, a, j1);
                         AddSolverPipe(n, j1, j2);
                         AddSolverPipe(n, j2, j1, 150, 0.08);
                         AddSolverPipe(n, j2, b);
                         return network;
                     }});
    cases.push_back({"BenchGrid100", [] { return GridNetwork(100, 7, nullptr); }});
    cases.push_back({"BenchGrid100WithOnePipeTurnedAgainstItsFlow", [] {
                         // Solved once, its pipes turned to their flows, then
                         // one pipe turned back.
                         TScriptedUserInterface ui;
                         ui.Answers.assign(10, true);
                         auto network = GridNetwork(100, 7, &ui);
                         TResultsLog log, privateLog;
                         bool solved = false, ok = false;
                         network->SolveNetwork(solved, ok, log, privateLog);
                         network->ReversePipeLink(network->NodeLinks[10].PipeId);
                         network->UserInterface = nullptr;
                         return network;
                     }});
    cases.push_back({"IrregularBench100", [] { return IrregularNetwork(100, 11, nullptr); }});
    cases.push_back({"FlowControlValve", [] {
                         return ControlNetwork([](TNetwork &n, int p) { AddValve(n, p, FCV, 0.02, 0); });
                     }});
    cases.push_back({"PressureReducingValve", [] {
                         return ControlNetwork([](TNetwork &n, int p) { AddValve(n, p, PRV, 0, 1.5); });
                     }});
    cases.push_back({"BackPressureValve", [] {
                         return ControlNetwork([](TNetwork &n, int p) { AddValve(n, p, BPV, 0, 3.5); });
                     }});
    cases.push_back({"FixedFlowPump", [] {
                         return ControlNetwork([](TNetwork &n, int p) { AddFixedFlowPump(n, p, 0.2); });
                     }});
    TPump fixedHead;
    fixedHead.Name = "Boost";
    fixedHead.PumpType = PumpFixedHead;
    fixedHead.SetFixedHead_Stored_mH2O = true;
    fixedHead.SetFixedHead_FluidHead_m = 10;
    // One pump in the element pipe, by its curve or at a fixed head.
    for (const auto &[name, pump] : {std::pair<const char *, TPump>{"CurvePump", CurvePump()},
                                     std::pair<const char *, TPump>{"FixedHeadPump", fixedHead}})
        cases.push_back({name, [pump] {
                             return ControlNetwork([&pump](TNetwork &n, int p) {
                                 n.GetPipe(p).AddPump(pump);
                                 n.GetPipe(p).PumpUseInCalc = true;
                             });
                         }});
    // One component in the element pipe, each as the pipe's dialog sets it.
    struct ComponentCase {
        const char *Name;
        std::function<void(TComponentPressure &)> Set;
    };
    const ComponentCase components[] = {
        {"KvComponent",
         [](TComponentPressure &c) {
             c.Name = "Strainer";
             c.PressureType = ComponentPressureKv;
             c.Kv = 400;
         }},
        {"FixedLossComponent",
         [](TComponentPressure &c) {
             c.Name = "Meter";
             c.PressureType = ComponentPressureFixed;
             c.FixedPressureLoss_mHd = 3;
         }},
    };
    for (const ComponentCase &component : components)
        cases.push_back({component.Name, [set = component.Set] {
                             return ControlNetwork([&set](TNetwork &n, int p) {
                                 TPipe &pipe = n.GetPipe(p);
                                 pipe.ComponentPressureCount = 1;
                                 pipe.ComponentPressureUseInCalc = true;
                                 set(pipe.ComponentPressure);
                             });
                         }});
    return cases;
}

} // namespace

TEST(LiquidMethodAgreement, EveryMethodFindsTheSameFlowsOrSaysWhyNot)
{
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.Name);
        const Outcome reference = SolveWith(c.Build, LinearTheoryThenNewton);
        const Outcome estimate = SolveWith(c.Build, EstimateDischargeNewtonOnly);
        const Outcome linear = SolveWith(c.Build, LinearTheoryOnly);
        ASSERT_TRUE(reference.Solved && reference.SolutionOk) << ::testing::PrintToString(reference.Log.Lines);

        // Never unsolved where the default method verifies.
        EXPECT_TRUE(estimate.Solved && estimate.SolutionOk) << ::testing::PrintToString(estimate.Log.Lines);
        // Both stop within a loop balance of 1e-5 bar, the pressure a
        // laminar flow of some 2e-5 m3/s loses in the thinnest pipe here.
        if (estimate.Solved && estimate.SolutionOk) {
            for (const auto &[pipe, flow] : reference.Flows)
                EXPECT_NEAR(estimate.Flows.at(pipe), flow, 1e-3 * std::fabs(flow) + 1e-5) << "pipe " << pipe;
        }

        // Linear theory settles on its own power-law form of the pipe law.
        if (linear.Solved && linear.SolutionOk) {
            for (const auto &[pipe, flow] : reference.Flows)
                EXPECT_NEAR(linear.Flows.at(pipe), flow, 1e-2 * std::fabs(flow) + 1e-5) << "pipe " << pipe;
        } else {
            EXPECT_TRUE(HasReason(linear.Log)) << ::testing::PrintToString(linear.Log.Lines);
        }
    }
}
