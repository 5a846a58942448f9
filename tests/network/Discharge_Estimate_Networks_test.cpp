// Networks that Newton from discharge estimates once got wrong: each is
// solved by the default method and by the discharge-estimate method, and the
// discharge-estimate method either finds the default method's flows and
// verifies them, or leaves the network unsolved with its reason in the log.
// It never shows a wrong answer as solved, nor marks a right one not valid.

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

TEST(DischargeEstimateNetworks, EachIsSolvedWithTheDefaultMethodsFlowsOrRefusedWithItsReason)
{
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.Name);
        for (const bool tight : {false, true}) {
            SCOPED_TRACE(tight ? "tight balances" : "default balances");
            const std::function<void(TConfigOptions &)> settings = tight ? TightBalances : nullptr;
            const Outcome reference = SolveWith(c.Build, LinearTheoryThenNewton, settings);
            ASSERT_TRUE(reference.Solved && reference.SolutionOk) << ::testing::PrintToString(reference.Log.Lines);
            const Outcome estimate = SolveWith(c.Build, EstimateDischargeNewtonOnly, settings);
            ASSERT_TRUE(estimate.Solved && estimate.SolutionOk) << ::testing::PrintToString(estimate.Log.Lines);
            EXPECT_TRUE(HasLine(estimate.Log, ">>> Solution Verified."));
            // A flow that balances the loops to 1e-5 bar is within a few per
            // cent here; to 1e-9 bar, within a few parts in a million.
            const double relative = tight ? c.TightRelative : 0.05;
            for (const auto &[pipe, flow] : reference.Flows)
                EXPECT_NEAR(estimate.Flows.at(pipe), flow, relative * std::fabs(flow) + 1e-9) << "pipe " << pipe;
        }
    }
}
