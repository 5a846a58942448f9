// Gas grids of the kind where a joint-by-joint pressure sweep stalls: many
// near-zero-flow cross pipes. Both gas methods must balance them, checked by
// a Weymouth balance of our own, and a stop must end the run at once.

#include "network/Network_Class.h"

#include "Gas_Grid_Network.h"
#include "support/Scripted_User_Interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace tessaran;
using namespace tessaran::test;

namespace {

struct SolvedGrid {
    std::unique_ptr<TNetwork> Network;
    TScriptedUserInterface Ui;
    TResultsLog Log, PrivateLog;
    bool Solved = false, SolutionOk = false;

    SolvedGrid(const GasGridOptions &options, TMethodOfSolution method)
    {
        Network = GasGridNetwork(options, &Ui);
        Network->ConfigOptions.MethodOfSolution = method;
        Ui.Answers.assign(20, true); // pipes drawn against the flow are turned round
        Network->SolveNetwork(Solved, SolutionOk, Log, PrivateLog);
    }
    int Sweeps() const
    {
        int total = 0;
        const std::string prefix = "Node Adjust Iterations: ";
        for (const std::string &line : Log.Lines)
            if (line.rfind(prefix, 0) == 0)
                total += std::stoi(line.substr(prefix.size()));
        return total;
    }
};

} // namespace

TEST(GasGrid, BothMethodsBalanceGridsOfManyNearZeroFlowPipes)
{
    struct Case {
        int Pipes;
        double Demand_kgs;
    };
    for (const Case c : {Case{100, 0.002}, Case{300, 0.002}, Case{100, 0.2}}) {
        GasGridOptions options;
        options.Pipes = c.Pipes;
        options.DemandPerJoint_kgs = c.Demand_kgs;
        for (const TMethodOfSolution method : {CompressibleNodeAdjust, CompressibleFlowAdjust}) {
            SolvedGrid grid(options, method);
            const std::string name = std::to_string(c.Pipes) + " pipes, " + std::to_string(c.Demand_kgs) +
                                     " kg/s, method " + std::to_string(static_cast<int>(method));
            ASSERT_TRUE(grid.Solved) << name;
            EXPECT_TRUE(grid.SolutionOk) << name;
            // The balance of the Weymouth flows between the solved pressures.
            EXPECT_LT(LargestRelativeJointImbalance(*grid.Network), 0.02) << name;
            // Well short of the hundreds of thousands of sweeps a stall takes.
            EXPECT_LT(grid.Sweeps(), 20000) << name;
        }
    }
}

// Turning a pipe round to its flow turns its rise into a fall; the next
// run and the checks must weigh it that way.
TEST(GasGrid, BothMethodsVerifyWhereTheJointsLieAtDifferentHeights)
{
    GasGridOptions options;
    options.Pipes = 100;
    options.Elevations = true;
    for (const TMethodOfSolution method : {CompressibleNodeAdjust, CompressibleFlowAdjust}) {
        SolvedGrid grid(options, method);
        ASSERT_TRUE(grid.Solved) << static_cast<int>(method);
        EXPECT_TRUE(grid.SolutionOk) << static_cast<int>(method);
        EXPECT_LT(grid.Sweeps(), 20000);
        // Node adjust weighs the gas column at the pipe's average pressure,
        // as the independent balance does.
        if (method == CompressibleNodeAdjust)
            EXPECT_LT(LargestRelativeJointImbalance(*grid.Network), 0.02);
    }
}

TEST(GasGrid, StopEndsTheCalculationWithoutFurtherQuestions)
{
    for (const TMethodOfSolution method : {CompressibleNodeAdjust, CompressibleFlowAdjust}) {
        TScriptedUserInterface ui;
        GasGridOptions options;
        options.Pipes = 100;
        auto network = GasGridNetwork(options, &ui);
        network->ConfigOptions.MethodOfSolution = method;
        // Stop pressed as soon as the gas method shows its first progress.
        ui.OnProcessMessages = [&] {
            if (network->CalculatingString.rfind("Node Adjust", 0) == 0)
                network->StopCalculating = true;
        };
        TResultsLog log, privateLog;
        bool solved = true, solutionOk = true;
        network->SolveNetwork(solved, solutionOk, log, privateLog);
        EXPECT_FALSE(solved);
        EXPECT_EQ(ui.QuestionsAsked, 0) << static_cast<int>(method);
        EXPECT_NE(std::find(log.Lines.begin(), log.Lines.end(), "*** Calculation Stopped. System was not solved."),
                  log.Lines.end());
    }
}
