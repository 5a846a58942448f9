// Networks that Newton from discharge estimates once got wrong: a wrong
// answer shown as verified, a right one marked not valid, a network it gave
// up on. Each is solved by the default method and by the discharge-estimate
// method, which must find the default method's flows and verify them.

#include "network/Network_Class.h"

#include "Liquid_Network_Fixture.h"
#include "support/Scripted_User_Interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tessaran;
using namespace tessaran::test;

namespace {

using Builder = std::function<std::unique_ptr<TNetwork>()>;

struct Outcome {
    bool Solved = false, SolutionOk = false;
    std::map<int, double> Flows; // along each pipe as first drawn
    TResultsLog Log;
    int Questions = 0;
};

Outcome SolveWith(const Builder &build, TMethodOfSolution method,
                  const std::function<void(TConfigOptions &)> &settings = {})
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
    if (settings)
        settings(network->ConfigOptions);
    Outcome o;
    TResultsLog privateLog;
    network->SolveNetwork(o.Solved, o.SolutionOk, o.Log, privateLog);
    for (const auto &[id, from] : drawnFrom) {
        int now = 0, to = 0;
        network->GetFromAndToNodeIds(id, now, to);
        o.Flows[id] = (now == from ? 1 : -1) * network->GetPipe(id).FlowUncompressed_m3s;
    }
    o.Questions = ui.QuestionsAsked;
    return o;
}

bool HasLine(const TResultsLog &log, const std::string &text)
{
    return std::find(log.Lines.begin(), log.Lines.end(), text) != log.Lines.end();
}

// A tank (level 0 m, 3.5 bar g on its surface) and two joints at 0 m: J1
// draws 0.2783 L/s and J2 puts the same back in. The pipes to the tank run
// laminar (Re 300-400), the pipe between the joints at Re about 3250; the
// three losses are all below a thousandth of a bar. Each digit of the
// drawing says whether a pipe is drawn towards its flow (1) or from J1/J2
// as the drawing has it (0): J1-tank, J2-tank, J1-J2.
std::unique_ptr<TNetwork> Triangle(const std::string &drawing)
{
    auto network = std::make_unique<TNetwork>();
    TNetwork &n = *network;
    const int tank = AddTank(n, "Tank", 0, 0, 3.5), j1 = AddSolverNode(n, "J1", Joint, 0, 0.0002783),
              j2 = AddSolverNode(n, "J2", Joint, 0, 0, 0.0002783);
    const int toJ1 = drawing[0] == '1' ? AddSolverPipe(n, tank, j1, 1000, 0.075, "J1-tank")
                                       : AddSolverPipe(n, j1, tank, 1000, 0.075, "J1-tank");
    const int fromJ2 = drawing[1] == '1' ? AddSolverPipe(n, j2, tank, 200, 0.09, "J2-tank")
                                         : AddSolverPipe(n, tank, j2, 200, 0.09, "J2-tank");
    const int between = drawing[2] == '1' ? AddSolverPipe(n, j2, j1, 100, 0.1, "J1-J2")
                                          : AddSolverPipe(n, j1, j2, 100, 0.1, "J1-J2");
    for (const int pipe : {toJ1, fromJ2, between})
        n.GetPipe(pipe).InnerRoughness_m = 0.001;
    return network;
}

// A tank feeds joint A through a 100 m pipe; A, B and C form a loop of three
// smooth pipes 1e-9 m long and 10 m wide, and C draws 10 L/s. Round the loop
// any circulation loses some 1e-19 bar, far inside any loop tolerance; only
// the split by resistance, 3.33 L/s by B and 6.67 L/s straight to C, solves
// it. The third pipe is drawn from A to C, or from C back to A.
std::unique_ptr<TNetwork> LoopOfAlmostNothing(bool closingPipeDrawnBack)
{
    auto network = std::make_unique<TNetwork>();
    TNetwork &n = *network;
    const int tank = AddTank(n, "Tank", 10, 2), a = AddSolverNode(n, "A", Joint), b = AddSolverNode(n, "B", Joint),
              c = AddSolverNode(n, "C", Joint, 0, 0.01);
    AddSolverPipe(n, tank, a, 100, 0.1, "feed");
    const int ab = AddSolverPipe(n, a, b, 1e-9, 10, "A-B"), bc = AddSolverPipe(n, b, c, 1e-9, 10, "B-C");
    const int ac = closingPipeDrawnBack ? AddSolverPipe(n, c, a, 1e-9, 10, "C-A") : AddSolverPipe(n, a, c, 1e-9, 10, "A-C");
    for (const int pipe : {ab, bc, ac})
        n.GetPipe(pipe).InnerRoughness_m = 0;
    return network;
}

// A ladder fed at one corner: rail A and rail B joined at their first joints
// and by a rung at every later pair, every joint drawing a few L/s. The
// pressures reach rail B along its own pipes, so each later rung is weighed
// against the balance errors of all the loops between it and the first: with
// the loops balanced to just inside the loop tolerance, as a damped
// iteration leaves them, a rung is out by more than the pipe check allows.
std::unique_ptr<TNetwork> Ladder(int rungs, double spread)
{
    auto network = std::make_unique<TNetwork>();
    TNetwork &n = *network;
    const int tank = AddTank(n, "Tank", 30, 2);
    std::vector<int> a, b;
    for (int i = 0; i <= rungs; ++i)
        a.push_back(AddSolverNode(n, "A" + std::to_string(i), Joint, 0, 0.002 + 0.001 * std::fmod(i * spread, 3.0)));
    for (int i = 0; i <= rungs; ++i)
        b.push_back(
            AddSolverNode(n, "B" + std::to_string(i), Joint, 0, 0.003 + 0.001 * std::fmod(i * spread * 1.7, 2.0)));
    AddSolverPipe(n, tank, a[0], 200, 0.2);
    for (int i = 0; i < rungs; ++i)
        AddSolverPipe(n, a[i], a[i + 1], 150 + 10 * i, 0.15);
    AddSolverPipe(n, a[0], b[0], 120, 0.1);
    for (int i = 0; i < rungs; ++i)
        AddSolverPipe(n, b[i], b[i + 1], 140 + 7 * i, 0.12);
    for (int i = 1; i <= rungs; ++i)
        AddSolverPipe(n, a[i], b[i], 100 + 13 * i, 0.08);
    return network;
}

struct Case {
    std::string Name;
    Builder Build;
    // How far apart the two methods' flows may be, as a part of each flow,
    // when both balance the loops to 1e-9 bar.
    double TightRelative = 1e-4;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    // No loop tolerance reaches losses of 1e-19 bar: the method balances such
    // a loop until the flow change that would balance it is below a
    // thousandth of the largest flow round it, twice the smaller flows here.
    cases.push_back({"LoopOfAlmostNothing", [] { return LoopOfAlmostNothing(false); }, 3e-3});
    cases.push_back({"LoopOfAlmostNothingClosedBackwards", [] { return LoopOfAlmostNothing(true); }, 3e-3});
    for (const double spread : {0.7, 1.3, 2.9})
        cases.push_back({"LadderOfEightRungs" + std::to_string(spread), [spread] { return Ladder(8, spread); }});
    for (const std::string drawing : {"000", "001", "010", "011", "100", "101", "110", "111"})
        cases.push_back({"TriangleWithALaminarPairDrawn" + drawing, [drawing] { return Triangle(drawing); }});
    return cases;
}

// The balances both methods are held to when their flows are compared: the
// losses of some of these networks are so small that the default balance of
// 1e-5 bar leaves their laminar flows a few per cent apart.
void TightBalances(TConfigOptions &options)
{
    options.CalculationParameters[NewtonDarcyFromLinearMinLoopHeadBalanceFinalBar] = 1e-9;
    options.CalculationParameters[NewtonDarcyFromDischargeEstMinLoopHeadBalanceFinalBar] = 1e-9;
    options.NodeBalancingToleranceFinal_bar = 1.8e-9;
}

} // namespace

TEST(DischargeEstimateNetworks, EachIsSolvedAndVerifiedWithTheDefaultMethodsFlows)
{
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.Name);
        for (const bool tight : {false, true}) {
            SCOPED_TRACE(tight ? "tight balances" : "default balances");
            const std::function<void(TConfigOptions &)> settings = tight ? TightBalances : nullptr;
            const Outcome reference = SolveWith(c.Build, LinearTheoryThenNewton, settings);
            ASSERT_TRUE(reference.Solved && reference.SolutionOk) << ::testing::PrintToString(reference.Log.Lines);
            const Outcome estimate = SolveWith(c.Build, EstimateDischargeNewtonOnly, settings);
            if (!(estimate.Solved && estimate.SolutionOk)) {
                ADD_FAILURE() << "not solved and verified: " << ::testing::PrintToString(estimate.Log.Lines);
                continue;
            }
            EXPECT_TRUE(HasLine(estimate.Log, ">>> Solution Verified."));
            // A flow that balances the loops to 1e-5 bar is within a few per
            // cent here; to 1e-9 bar, within a few parts in a million.
            const double relative = tight ? c.TightRelative : 0.05;
            for (const auto &[pipe, flow] : reference.Flows)
                EXPECT_NEAR(estimate.Flows.at(pipe), flow, relative * std::fabs(flow) + 1e-9) << "pipe " << pipe;
        }
    }
}

// The iteration stops at a loop balance, the check after it weighs every
// pipe against its end pressures with its own limit (1.8 times the loop
// balance, as files keep them): a ladder whose rungs each gather the errors
// of several loops passes the check at each scale of the two limits.
TEST(DischargeEstimateNetworks, TheIterationStopsWhereThePipeCheckPasses)
{
    for (const double loopBalance_bar : {1e-5, 1e-4, 1e-3}) {
        SCOPED_TRACE(loopBalance_bar);
        const auto settings = [loopBalance_bar](TConfigOptions &options) {
            options.CalculationParameters[NewtonDarcyFromDischargeEstMinLoopHeadBalanceFinalBar] = loopBalance_bar;
            options.NodeBalancingToleranceFinal_bar = 1.8 * loopBalance_bar;
        };
        TScriptedUserInterface ui;
        auto network = Ladder(8, 0.7);
        network->UserInterface = &ui;
        network->ConfigOptions.MethodOfSolution = EstimateDischargeNewtonOnly;
        settings(network->ConfigOptions);
        bool solved = false, ok = false;
        TResultsLog log, privateLog;
        network->SolveNetwork(solved, ok, log, privateLog);
        EXPECT_TRUE(solved && ok) << ::testing::PrintToString(log.Lines);
        EXPECT_FALSE(HasLine(log, ">>> FAILED: Solution Invalid."));
        EXPECT_LE(network->HighestPressureBalancingToleranceFinal_bar, 1.8 * loopBalance_bar);
        EXPECT_GT(network->HighestPressureBalancingToleranceFinal_bar, 0);
    }
}
