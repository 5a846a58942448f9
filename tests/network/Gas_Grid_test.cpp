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
        TMethodOfCalculationCompressible Equation;
    };
    // A small demand, and ten and a hundred times it. The complete equation's
    // friction factor is settled from the flows after each run, so it is
    // held to the balance where the flows are fully turbulent.
    const TMethodOfCalculationCompressible weymouth = WeymouthIsothermalFlowEquation,
                                           complete = CompleteIsothermalFlowEquation;
    for (const Case c : {Case{100, 0.002, weymouth}, Case{300, 0.002, weymouth}, Case{300, 0.02, weymouth},
                         Case{100, 0.2, weymouth}, Case{300, 0.02, complete}, Case{100, 0.2, complete}}) {
        GasGridOptions options;
        options.Pipes = c.Pipes;
        options.DemandPerJoint_kgs = c.Demand_kgs;
        options.Equation = c.Equation;
        for (const TMethodOfSolution method : {CompressibleNodeAdjust, CompressibleFlowAdjust}) {
            SolvedGrid grid(options, method);
            const std::string name = std::to_string(c.Pipes) + " pipes, " + std::to_string(c.Demand_kgs) +
                                     " kg/s, equation " + std::to_string(static_cast<int>(c.Equation)) + ", method " +
                                     std::to_string(static_cast<int>(method));
            ASSERT_TRUE(grid.Solved) << name;
            EXPECT_TRUE(grid.SolutionOk) << name;
            // The balance of the equation's flows between the solved pressures.
            EXPECT_LT(LargestRelativeJointImbalance(*grid.Network), 0.02) << name;
            // Well short of the hundreds of thousands of sweeps a stall takes.
            EXPECT_LT(grid.Sweeps(), 20000) << name;
        }
    }
}

// Demands the supplies cannot deliver above absolute zero (no balance exists,
// as a Newton solve of the same equations confirms): both methods refuse
// soon, saying why, and never ask to turn pipes of a solution that is none.
TEST(GasGrid, DemandsBeyondWhatTheSuppliesCanDeliverAreRefusedWithTheReason)
{
    for (const TMethodOfCalculationCompressible equation :
         {WeymouthIsothermalFlowEquation, CompleteIsothermalFlowEquation}) {
        GasGridOptions options;
        options.Pipes = 300;
        options.DemandPerJoint_kgs = 0.2;
        options.Equation = equation;
        for (const TMethodOfSolution method : {CompressibleNodeAdjust, CompressibleFlowAdjust}) {
            SolvedGrid grid(options, method);
            const std::string name =
                "equation " + std::to_string(static_cast<int>(equation)) + ", method " + std::to_string(static_cast<int>(method));
            EXPECT_FALSE(grid.Solved) << name;
            EXPECT_FALSE(grid.SolutionOk) << name;
            EXPECT_EQ(grid.Ui.QuestionsAsked, 0) << name;
            EXPECT_LT(grid.Sweeps(), 20000) << name;
            const auto reason = std::find_if(grid.Log.Lines.begin(), grid.Log.Lines.end(), [](const std::string &line) {
                return line.find("falls to absolute zero: the demands cannot be delivered") != std::string::npos;
            });
            EXPECT_NE(reason, grid.Log.Lines.end()) << name;
            // No refinement of a start that has no balance.
            EXPECT_EQ(std::find(grid.Log.Lines.begin(), grid.Log.Lines.end(),
                                "Find Compressible Isothermal Flow Balance solution:"),
                      grid.Log.Lines.end())
                << name;
        }
    }
}

// Turning a pipe round to its flow turns its rise into a fall; the next
// run and the checks must weigh it that way.
TEST(GasGrid, BothMethodsVerifyWhereTheJointsLieAtDifferentHeights)
{
    for (const int pipes : {100, 300}) {
        GasGridOptions options;
        options.Pipes = pipes;
        options.Elevations = true;
        for (const TMethodOfSolution method : {CompressibleNodeAdjust, CompressibleFlowAdjust}) {
            SolvedGrid grid(options, method);
            const std::string name = std::to_string(pipes) + " pipes, method " + std::to_string(static_cast<int>(method));
            ASSERT_TRUE(grid.Solved) << name;
            EXPECT_TRUE(grid.SolutionOk) << name;
            EXPECT_LT(grid.Sweeps(), 20000) << name;
            // Both methods weigh the gas column at the pipe's average
            // pressure, as the independent balance does. Flow adjust balances
            // its loops in pressure, and a cross pipe carrying next to no gas
            // passes a flow that a hundred-millionth of a bar moves by a
            // quarter of a gram a second: the flow balance is held to node
            // adjust.
            if (method == CompressibleNodeAdjust) {
                EXPECT_LT(LargestRelativeJointImbalance(*grid.Network), 0.02) << name;
            }
            // After the last turning of pipes each pipe's elevation term is
            // the rise along the direction the pipe now has.
            const TNetwork &n = *grid.Network;
            const TFluid &gas = n.FluidZones[1].Fluid;
            const double A = n.ConfigOptions.Atmosphere_bar_a;
            for (int id = n.GetNextPipeId(0); id > 0; id = n.GetNextPipeId(id)) {
                int from = 0, to = 0;
                n.GetFromAndToNodeIds(id, from, to);
                const double rise = n.GetNode(to).Elevation_m - n.GetNode(from).Elevation_m;
                const double P1 = n.GetNode(from).Pressure_Bar_g + A, P2 = n.GetNode(to).Pressure_Bar_g + A;
                const double average = 2.0 / 3.0 * (P1 + P2 - P1 * P2 / (P1 + P2));
                const double density = gas.density_kgs_m3 * average / (gas.pressure_bar_g + A);
                EXPECT_NEAR(n.GetPipe(id).PressureLossDueToElevationChange_Bar, rise * 9.80665 * density / 1e5, 1e-6)
                    << name << ", pipe " << id;
                EXPECT_GE(n.GetPipe(id).FlowUncompressed_m3s, 0) << name << ", pipe " << id;
            }
        }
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

// A flow balance of 1e-8 kg/s under the complete equation, on the grids of
// the solver benchmark at a small demand and fifty times it: many pipes in
// laminar and transition flow, whose friction factor follows the flow
// closely. Node adjust verifies them, and its pressures are checked here by
// working every pipe's flow out again between them, with the friction factor
// of that same flow from a friction law of our own: every joint balances to
// the flow balance asked for.
TEST(GasGrid, NodeAdjustMeetsAFineFlowBalanceUnderTheCompleteEquation)
{
    constexpr double allowed_kgs = 1e-8;
    for (const int pipes : {100, 300, 990})
        for (const double demand_kgs : {0.0002, 0.01}) {
            GasGridOptions options;
            options.Pipes = pipes;
            options.DemandPerJoint_kgs = demand_kgs;
            options.Equation = CompleteIsothermalFlowEquation;
            TScriptedUserInterface ui;
            auto network = GasGridNetwork(options, &ui);
            TNetwork &n = *network;
            n.ConfigOptions.MethodOfSolution = CompressibleNodeAdjust;
            n.ConfigOptions.CalculationParameters[CompressibleNodeAdjustMinFlowBalanceKgPerSec] = allowed_kgs;
            ui.Answers.assign(20, true);
            TResultsLog log, privateLog;
            bool solved = false, solutionOk = false;
            n.SolveNetwork(solved, solutionOk, log, privateLog);
            const std::string name = std::to_string(pipes) + " pipes, " + std::to_string(demand_kgs) + " kg/s";
            ASSERT_TRUE(solved) << name;
            EXPECT_TRUE(solutionOk) << name;
            EXPECT_LE(LargestSettledJointImbalance_kgs(n), 1.5 * allowed_kgs) << name;
            // The reported flows are those of the pipe law between the
            // reported pressures.
            for (int id = n.GetNextPipeId(0); id > 0; id = n.GetNextPipeId(id)) {
                int from = 0, to = 0;
                n.GetFromAndToNodeIds(id, from, to);
                EXPECT_NEAR(n.GetPipe(id).FlowUncompressed_m3s * n.FluidZones[1].Fluid.density_kgs_m3,
                            SettledCompleteIsothermalMassFlow_kgs(n, n.GetPipe(id), n.GetNode(from).Pressure_Bar_g,
                                                                  n.GetNode(to).Pressure_Bar_g),
                            allowed_kgs / 10)
                    << name << ", pipe " << id;
            }
        }
}

// A low-pressure grid of 50 pipes fed at 30 mbar g, its joints drawing 98 %
// of the most that node adjust delivers to them (found by bisection with
// node adjust: 0.0727016 kg/s each under the Weymouth equation and
// 0.0750714 kg/s under the complete equation), which leaves the far joints
// near absolute zero, where a pipe's loss moves with its inlet pressure
// almost as much as that pressure does. Flow adjust verifies as node adjust
// does, with the same pressures and flows; two per cent beyond that most,
// both refuse.
TEST(GasGrid, BothMethodsVerifyALowPressureGridNearTheMostItCanDeliver)
{
    struct Case {
        TMethodOfCalculationCompressible Equation;
        double MostDelivered_kgs;
        double Part;
    };
    for (const Case c : {Case{WeymouthIsothermalFlowEquation, 0.0727016, 0.98},
                         Case{CompleteIsothermalFlowEquation, 0.0750714, 0.98},
                         Case{WeymouthIsothermalFlowEquation, 0.0727016, 1.02},
                         Case{CompleteIsothermalFlowEquation, 0.0750714, 1.02}}) {
        GasGridOptions options;
        options.Pipes = 50;
        options.SupplyPressure_bar_g = 0.03;
        options.DemandPerJoint_kgs = c.Part * c.MostDelivered_kgs;
        options.Equation = c.Equation;
        const bool deliverable = c.Part < 1;
        const SolvedGrid nodeAdjust(options, CompressibleNodeAdjust), flowAdjust(options, CompressibleFlowAdjust);
        const std::string name =
            "equation " + std::to_string(static_cast<int>(c.Equation)) + ", " + std::to_string(c.Part) + " of the most";
        for (const SolvedGrid *grid : {&nodeAdjust, &flowAdjust}) {
            EXPECT_EQ(grid->Solved, deliverable) << name;
            EXPECT_EQ(grid->SolutionOk, deliverable) << name;
            EXPECT_FALSE(std::any_of(grid->Ui.Messages.begin(), grid->Ui.Messages.end(), [](const auto &shown) {
                return shown.Text.rfind("SOLUTION IS NOT VALID", 0) == 0;
            })) << name;
        }
        if (!deliverable)
            continue;
        // Flow adjust balances its flows to a microgram a second.
        const TNetwork &a = *nodeAdjust.Network, &b = *flowAdjust.Network;
        for (int id = a.GetNextNodeId(0); id > 0; id = a.GetNextNodeId(id))
            EXPECT_NEAR(b.GetNode(id).Pressure_Bar_g, a.GetNode(id).Pressure_Bar_g, 5e-5) << name << ", node " << id;
        const double density = a.FluidZones[1].Fluid.density_kgs_m3;
        for (int id = a.GetNextPipeId(0); id > 0; id = a.GetNextPipeId(id)) {
            int from = 0, to = 0, flowFrom = 0, flowTo = 0;
            a.GetFromAndToNodeIds(id, from, to);
            b.GetFromAndToNodeIds(id, flowFrom, flowTo);
            const double sign = from == flowFrom ? 1 : -1;
            EXPECT_NEAR(sign * b.GetPipe(id).FlowUncompressed_m3s * density, a.GetPipe(id).FlowUncompressed_m3s * density,
                        5e-6)
                << name << ", pipe " << id;
        }
    }
}
