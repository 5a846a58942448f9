// Equation generation from links, loops and demands; both iterations on a
// generated liquid network; writing the flows back; reversing negative flows.

#include "network/Network_Solver_Fixture.h"

#include "Benchmark_Networks.h"
#include "support/Scripted_User_Interface.h"

#include "units/Calculations.h"
#include "units/Unit_Format.h"
#include "units/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tessaran {
namespace {

using test::SolverNetwork;

// Standard gravity in m/s², used to turn a head in metres of liquid into bar as rho·g·h/1e5; 22 m
// of water at 1000 kg/m3 gives about 2.157 bar.
constexpr double g = 9.80665;

// Density of the fluid in zone 1, which these tests take as the network's liquid. Rows and known
// values are in kg/s, so m3/s values are multiplied by it and solved mass flows are divided by it.
double waterDensity(const TNetwork &n) { return n.FluidZones[1].Fluid.density_kgs_m3; }

// Two tanks joined through two joints.
struct Chain {
    SolverNetwork s;
    // Node ids t1, a, b, t2 and pipe ids p1 (t1 to a), p2 (a to b) and p3 (b to t2), as the
    // fixture returned them.
    int t1, a, b, t2, p1, p2, p3;
    // With the defaults the pipes are drawn from the higher tank to the lower, the way the water
    // runs. That gives three pipes, two joints and, once loops are found, one path between the
    // tanks.
    Chain(double high = 30, double low = 10)
    {
        t1 = s.Tank(high), a = s.Joint(), b = s.Joint(), t2 = s.Tank(low);
        p1 = s.Pipe(t1, a), p2 = s.Pipe(a, b), p3 = s.Pipe(b, t2);
    }
};

// Rows come from joints with links plus loops and tank-to-tank paths. The chain gives two joint
// rows and one path row for three pipes; the ring gives three joint rows and one loop row for four
// pipes.
TEST(NetworkEquations, RowsMatchTheUnknownFlowsOnValidNetworks)
{
    Chain chain;
    SolverNetwork ring;
    const int t = ring.Tank(20), r1 = ring.Joint(0, 0.01), r2 = ring.Joint(), r3 = ring.Joint(0, 0.02);
    ring.Pipe(t, r1), ring.Pipe(r1, r2), ring.Pipe(r2, r3), ring.Pipe(r3, r1);
    for (SolverNetwork *s : {&chain.s, &ring}) {
        // Loops and paths have to be found before generation, since their rows are what bring the
        // count up to the number of unknown flows.
        s->FindLoops();
        TNetwork &n = *s->net;
        n.MatrixEquationsGenerate(n.MatrixEquations, s->log, true);
        EXPECT_EQ(n.MatrixEquations.DimensionX, n.NodeLinksCount);
        EXPECT_EQ(n.MatrixEquations.DimensionY, n.NodeLinksCount);
        // Equal to DimensionY here, so no extra rows are added beyond the joint, loop and path
        // rows.
        EXPECT_EQ(n.MatrixEquations.DimensionYWithLinearTransformationEquations, n.NodeLinksCount);
        EXPECT_TRUE(s->log.Lines.empty()) << "generation writes no log";
        EXPECT_TRUE(s->ui.Messages.empty());
    }
}

// Two tanks joined by two pipes and no joints give no continuity rows, so one hand-made loop over
// p1 gives one equation for two flows.
TEST(NetworkEquations, TooFewEquationsAreRefusedWithTheCounts)
{
    SolverNetwork s;
    const int t1 = s.Tank(10), t2 = s.Tank();
    const int p1 = s.Pipe(t1, t2);
    s.Pipe(t1, t2);
    // Building the network may already have put messages on the interface; clearing them leaves
    // only the one the refused generation shows.
    s.ui.Messages.clear();
    TNetwork &n = *s.net;
    // One path for the two unknown flows.
    n.PipeLoopAddPipe(n.PipeLoopCreate(), p1);
    try {
        n.MatrixEquationsGenerate(n.MatrixEquations, s.log, true);
        FAIL() << "generated";
    } catch (const ENetworkClass &error) {
        EXPECT_STREQ(error.what(), "TNetwork.TheMatrixEquationsGenerate Failed: Number of equations generated (1) "
                                   "does not match number of unknown flows (2)");
    }
    // The same counts reach the user once, after a checklist of the usual causes.
    ASSERT_EQ(s.ui.Messages.size(), 1u);
    EXPECT_EQ(s.ui.Messages[0].Text,
              "The Network could not be solved.\r\rCheck the following:\r   is there at least one supply point?\r   is "
              "there at least one discharge point?\r   are all nodes connected?\r\rSpecific Information: Number of "
              "equations generated (1) does not match number of unknown flows (2)");
}

TEST(NetworkEquations, ContinuityRowsCarryTheDemandsAsMassFlows)
{
    SolverNetwork s;
    const int t = s.Tank(), a = s.Joint(), b = s.Joint(), isolated = s.Joint();
    const int p1 = s.Pipe(t, a), p2 = s.Pipe(a, b);
    (void)isolated;
    TNetwork &n = *s.net;
    // A supply goes into the known value with a minus sign and in kg/s: 0.2 m3/s of water near
    // 1000 kg/m3 gives about -200.
    n.GetNode(a).JointSupply_m3s = 0.2;
    TNode &gas = n.GetNode(b);
    // Joint b's demand is given as a gas flow in SCMH. Generation converts it to kg/s with the
    // configured model, the fluid's pressure and temperature and the atmosphere, and stores it on
    // the node in kg/s and m3/s.
    gas.JointDemandUseFlowType = GasFlow;
    gas.JointDischarge_SCMH = 360;
    n.MatrixEquationsGenerate(n.MatrixEquations, s.log, true);
    const TMatrixEquations &e = n.MatrixEquations;
    const double rho = waterDensity(n);
    // Row 1 is joint a: in over p1, out over p2; the joint without links has no row.
    EXPECT_EQ(e.QMatrix[1][n.getQIndexOfPipeId(p1)], one);
    EXPECT_EQ(e.QMatrix[1][n.getQIndexOfPipeId(p2)], minus_one);
    EXPECT_NEAR(static_cast<double>(e.QKnowns[1]), -0.2 * rho, 1e-9);
    // There are two rows because only joints a and b have links, and FindLoops is not called, so
    // there are no loop or path rows.
    EXPECT_EQ(e.DimensionY, 2);
    // The standard flow is completed in kg/s and m3/s on the node.
    const TFluid &water = n.FluidZones[1].Fluid;
    const double kgs = SCMH_To_kgsec(n.ConfigOptions.GasFlowTemperaturePressureModel, 360, rho, water.pressure_bar_g,
                                     water.degrees_K, n.ConfigOptions.Atmosphere_bar_a);
    EXPECT_NEAR(gas.JointDischarge_kgs, kgs, 1e-9);
    EXPECT_NEAR(gas.JointDischarge_m3s, kgs / rho, 1e-12);
    EXPECT_NEAR(static_cast<double>(e.QKnowns[2]), kgs, 1e-9);
    // A pipe id that has no column gives -1.
    EXPECT_EQ(n.getQIndexOfPipeId(999), -1);
}

TEST(NetworkEquations, PseudoLoopCarriesTheHeadDifferenceOfItsTanks)
{
    Chain chain(30, 10);
    // A liquid level adds to the tank's head: 30 m plus 2 m gives 32 m at the first tank.
    chain.s.net->GetNode(chain.t1).LiquidLevel_m = 2;
    chain.s.FindLoops();
    TNetwork &n = *chain.s.net;
    n.MatrixEquationsGenerate(n.MatrixEquations, chain.s.log, true);
    // Rows 1 and 2 are joints a and b, so the path between the tanks is row 3.
    const TMatrixEquations &e = n.MatrixEquations;
    // The path is walked from the second tank back against every pipe.
    for (int pipe : {chain.p1, chain.p2, chain.p3})
        EXPECT_EQ(e.QMatrix[3][n.getQIndexOfPipeId(pipe)], minus_HeadKqn);
    const double rho = waterDensity(n);
    // The known is the head difference in bar, end tank minus start tank: (10 - 32)·rho·g/1e5,
    // about -2.157 bar for water near 1000 kg/m3.
    EXPECT_NEAR(static_cast<double>(e.QKnowns[3]), (10.0 - 32.0) * rho * g / 1e5, 1e-9);
}

TEST(NetworkEquations, LoopWhosePipesDoNotJoinIsRefused)
{
    Chain chain;
    TNetwork &n = *chain.s.net;
    // The hand-made loop is p1 (t1 to a) then p3 (b to t2). After p1 the walk stands at a, and p3
    // neither starts nor ends there.
    const int loop = n.PipeLoopCreate();
    n.PipeLoopAddPipe(loop, chain.p1);
    n.PipeLoopAddPipe(loop, chain.p3);
    try {
        n.MatrixEquationsGenerate(n.MatrixEquations, chain.s.log, true);
        FAIL();
    } catch (const ENetworkClass &error) {
        // The error names the failing pipe's two nodes and the node the walk had reached.
        EXPECT_EQ(std::string(error.what()),
                  "TNetwork.TheMatrixEquationsGenerate Failed: Loop:  FromNodeId=" + std::to_string(chain.b) +
                      " ToNodeId=" + std::to_string(chain.t2) + " LastNodeId=" + std::to_string(chain.a) +
                      " - the ordering of the loop may be wrong?");
    }
    ASSERT_EQ(chain.s.ui.Messages.size(), 1u);
    // The user's message names the loop by number and the pipe by id where the walk broke.
    EXPECT_NE(chain.s.ui.Messages[0].Text.find("Specific Information: Could not generate equations for all loops "
                                               "and end to end paths.\r\rProblem occured generating loop  1, pipe id " +
                                               std::to_string(chain.p3)),
              std::string::npos);
}

TEST(NetworkEquations, FlowContinuityFormFixesPipesIntoTanksAtTheirGuess)
{
    // Tank -> a -> b -> tank, plus a second path a -> b: three joints' worth
    // of flows but only two joints; the pipe into the lower tank is fixed.
    Chain chain;
    TNetwork &n = *chain.s.net;
    // A second pipe from a to b gives four unknown flows against two joints, so one row must fix a
    // flow.
    const int p4 = chain.s.Pipe(chain.a, chain.b);
    n.GetNode(chain.a).JointDischarge_m3s = 0.01;
    // Both the guess and the current flow are set to 0.004 m3/s on every pipe.
    for (int pipe : {chain.p1, chain.p2, chain.p3, p4})
        n.GetPipe(pipe).FlowGuessUncompressed_m3s = 0.004;
    for (int pipe : {chain.p1, chain.p2, chain.p3, p4})
        n.GetPipe(pipe).FlowUncompressed_m3s = 0.004;
    TMatrixEquations &e = n.MatrixEquationsFlowContinuity;
    // Generated into the separate flow continuity table. With no loops found there are two joint
    // rows and a third row fixing p3.
    n.MatrixEquationsGenerate(e, chain.s.log, false);
    EXPECT_EQ(e.DimensionY, 3);
    EXPECT_EQ(e.DimensionX, 4) << "every flow stays a column";
    const double rho = waterDensity(n);
    EXPECT_EQ(e.QMatrix[3][n.getQIndexOfPipeId(chain.p3)], one);
    // The fixed flow's known is its guess in kg/s: 0.004 m3/s times rho.
    EXPECT_NEAR(static_cast<double>(e.QKnowns[3]), 0.004 * rho, 1e-9);

    bool solved = false;
    int status = 0;
    std::string text;
    // The system has three rows for four columns; the solve keeps the free column at its guess and
    // balances the rest.
    e.SolveQkgsVariablesForFlowContinuity(solved, status, text, chain.s.log);
    EXPECT_TRUE(solved);
    const auto q = [&](int pipe) { return static_cast<double>(e.QkgsVariables[n.getQIndexOfPipeId(pipe)]) / rho; };
    // Worked through: p3 = 0.004 and p4 = 0.004, so joint b gives p2 = 0 and joint a gives p1 =
    // 0.01 + 0 + 0.004 = 0.014 m3/s.
    EXPECT_NEAR(q(chain.p3), 0.004, 1e-12);
    EXPECT_NEAR(q(p4), 0.004, 1e-12) << "the free flow keeps its guess";
    EXPECT_NEAR(q(chain.p2) + q(p4), q(chain.p3), 1e-12) << "joint b balances";
    EXPECT_NEAR(q(chain.p1) - q(chain.p2) - q(p4), 0.01, 1e-12) << "joint a balances";
}

// Tank at 40 m feeding a ring of four joints with demands, and a pipe from
// the ring down to a tank at 5 m.
struct LoopedSystem {
    SolverNetwork s;
    int high, low;
    std::vector<int> joints;
    // The ring joints[0] to joints[3] and back, split by the chord from joints[0] to joints[2],
    // gives two real loops. The path from high to low gives one pseudo loop, so 4 + 2 + 1 = 7 rows
    // for 7 flows.
    LoopedSystem()
    {
        high = s.Tank(40);
        for (double demand : {0.004, 0.006, 0.003, 0.005})
            joints.push_back(s.Joint(2, demand));
        low = s.Tank(5);
        s.Pipe(high, joints[0], 0.15, 200);
        s.Pipe(joints[0], joints[1], 0.1, 300);
        s.Pipe(joints[1], joints[2], 0.08, 250);
        s.Pipe(joints[2], joints[3], 0.1, 300);
        s.Pipe(joints[3], joints[0], 0.08, 350);
        s.Pipe(joints[0], joints[2], 0.05, 400);
        s.Pipe(joints[2], low, 0.1, 150);
        // Loops are found here so each user can generate at once.
        s.FindLoops();
    }
};

TEST(NetworkEquations, GeneratedLiquidNetworkSolvesByBothIterations)
{
    // Method 0 stops after the linear theory; method 1 goes on to Newton with Darcy-Weisbach from
    // the linear theory's flows.
    for (int method = 0; method < 2; ++method) {
        LoopedSystem system;
        TNetwork &n = *system.s.net;
        TResultsLog &log = system.s.log;
        ASSERT_TRUE(log.Lines.empty());
        ASSERT_EQ(n.PipeRealLoopCount, 2);
        ASSERT_EQ(n.PipePseudoLoopCount, 1);
        n.MatrixEquationsGenerate(n.MatrixEquations, log, true);
        TMatrixEquations &e = n.MatrixEquations;
        // Accuracies and stop values sit far below the 1e-9 balance check, so the joint balances
        // below hold for either method.
        e.MinFlowTermsAccuracy_kgs = 1e-9;
        e.MinHeadTermsAccuracy_bar = 1e-9;
        e.LinearTheoryFlowBalanceStopAdjustKgPerSec = 1e-10;
        e.LinearTheoryFlowBalanceStopRatioKgPerSec = 1e-10;
        bool solved = false;
        int status = 0;
        std::string text;
        e.LinearTheorySolveQkgsVariables(solved, status, text, log);
        ASSERT_TRUE(solved);
        if (method == 1) {
            e.SolveQkgsVariables(solved, status, text, log, MatrixCalculationMethodDarcy);
            ASSERT_TRUE(solved);
        }
        // Writes the solved mass flows back to the pipes as m3/s and sets the node pressures along
        // the links.
        n.ReCalcNetworkFromMatrixQVariables(solved, log);

        const double rho = waterDensity(n);
        // At each joint, flow in over links ending there minus flow out over links starting there
        // must equal its discharge.
        for (int j : system.joints) {
            double balance = 0;
            for (int k = 1; k <= n.NodeLinksCount; ++k) {
                const TNodeLink link = n.GetNodeLink(k);
                const double flow = n.GetPipe(link.PipeId).FlowUncompressed_m3s;
                balance += (link.ToNodeId == j ? flow : 0) - (link.FromNodeId == j ? flow : 0);
            }
            EXPECT_NEAR(balance, n.GetNode(j).JointDischarge_m3s, 1e-9) << "joint " << j;
        }
        // The feeding tank's node is at zero gauge pressure after the write-back.
        EXPECT_NEAR(n.GetNode(system.high).Pressure_Bar_g, 0, 1e-12);
        // Newton meets every pipe's law exactly; the linear theory's power
        // law is only fitted around each flow.
        const double tolerance = method == 1 ? 1e-6 : 1e-2;
        for (int k = 1; k <= n.NodeLinksCount; ++k) {
            const TNodeLink link = n.GetNodeLink(k);
            const TNode &from = n.GetNode(link.FromNodeId), &to = n.GetNode(link.ToNodeId);
            EXPECT_TRUE(to.IsPressureSet && from.IsPressureSet);
            // The pressure drop along each link equals its pipe's total loss including the change
            // of elevation.
            EXPECT_NEAR(from.Pressure_Bar_g - to.Pressure_Bar_g,
                        n.GetPipe(link.PipeId).TotalPressureLossWithElevationChange_Bar, tolerance)
                << "pipe " << link.PipeId << " method " << method;
        }
        (void)rho;
    }
}

// The liquid methods write the solved flows back once and rely on a second
// write-back from the same flows and links changing nothing: for a liquid the
// pipes' results do not depend on the node pressures the first one set.
TEST(NetworkEquations, WritingTheSameFlowsBackAgainChangesNothingForALiquid)
{
    // Run with each liquid method set as the current method of solution.
    for (const TMethodOfSolution method : {LinearTheoryOnly, LinearTheoryThenNewton}) {
        LoopedSystem system;
        TNetwork &n = *system.s.net;
        TResultsLog &log = system.s.log;
        n.CurrentMethodOfSolution = method;
        n.MatrixEquationsGenerate(n.MatrixEquations, log, true);
        bool solved = false;
        int status = 0;
        std::string text;
        n.MatrixEquations.LinearTheorySolveQkgsVariables(solved, status, text, log);
        ASSERT_TRUE(solved);
        // Captures every pipe's results and flow regime, and every node's pressure and whether it
        // is set, for an exact comparison.
        const auto state = [&] {
            std::vector<double> values;
            std::vector<std::string> regimes;
            for (int k = 1; k <= n.NodeLinksCount; ++k) {
                const TPipe &p = n.GetPipe(n.GetNodeLink(k).PipeId);
                values.insert(values.end(),
                              {p.FlowUncompressed_m3s, p.Velocity_ms, p.ReynoldsNumber, p.FrictionFactor,
                               p.PipeFrictionLoss_mHd_Fluid, p.PipeFrictionLoss_mHd_Fluid_per100,
                               p.TotalPressureLossWithoutElevationChange_mHd, p.PressureLossDueToElevationChange_Bar,
                               p.TotalPressureLossWithElevationChange_Bar});
                regimes.push_back(p.FlowType);
            }
            for (int id = n.GetNextNodeId(0); id > 0; id = n.GetNextNodeId(id))
                values.insert(values.end(), {n.GetNode(id).Pressure_Bar_g, n.GetNode(id).IsPressureSet ? 1.0 : 0.0});
            return std::make_pair(values, regimes);
        };
        n.ReCalcNetworkFromMatrixQVariables(solved, log);
        const auto once = state();
        // A positive pressure at a joint shows the first write-back set the pressures, so the
        // second has set values it could change.
        ASSERT_GT(n.GetNode(system.joints[2]).Pressure_Bar_g, 0) << "the first write-back set the pressures";
        n.ReCalcNetworkFromMatrixQVariables(solved, log);
        // Compared with exact equality, not within a tolerance.
        EXPECT_EQ(state(), once) << "method " << method;
    }
}

TEST(NetworkEquations, NodeReachedOnlyThroughAClosedPipeKeepsNoPressure)
{
    Chain chain;
    TNetwork &n = *chain.s.net;
    const int spur = chain.s.Joint();
    const int closed = chain.s.Pipe(chain.a, spur);
    // The spur's only pipe is moved out of the links into the closed pipes, so no link reaches the
    // spur.
    n.RemoveNodeLinkAddClosedPipeLink(closed);
    // A stale pressure on the spur shows that the write-back clears it rather than leaving it.
    n.GetNode(spur).Pressure_Bar_g = 3;
    bool solved = true;
    n.ReCalcNetworkFromMatrixQVariables(solved, chain.s.log);
    EXPECT_EQ(n.GetNode(spur).Pressure_Bar_g, 0);
    EXPECT_FALSE(n.GetNode(spur).IsPressureSet);
    EXPECT_TRUE(n.GetNode(chain.b).IsPressureSet);
    // A node left without pressure behind a closed pipe does not fail the solution.
    EXPECT_TRUE(solved);
}

// A generation leaves the linear theory's pipe law of its flows to be worked
// out when read; a reader then finds the law of the generated flows and
// lengths, and once the linear theory has worked out its own law, that one.
TEST(NetworkEquations, PipeLawOfTheGeneratedFlowsUntilTheLinearTheoryWorksOutItsOwn)
{
    LoopedSystem system;
    TNetwork &n = *system.s.net;
    TResultsLog &log = system.s.log;
    for (int k = 1; k <= n.NodeLinksCount; ++k)
        n.GetPipe(n.GetNodeLink(k).PipeId).FlowUncompressed_m3s = 0.001 * k * (k % 3 == 0 ? -1 : 1);
    n.MatrixEquationsGenerate(n.MatrixEquations, log, true);
    TMatrixEquations &e = n.MatrixEquations;
    // Equivalent lengths change the columns' lengths, not the generated law.
    n.MatrixEquationsAddEquivalentLengthForFittings(e, log);
    // Indexed from 1 like the columns, so each holds NodeLinksCount + 1 entries.
    std::vector<double> K(static_cast<std::size_t>(n.NodeLinksCount) + 1), N = K;
    TResultsLog listing;
    n.PrintKVariables(listing);
    n.PrintNVariables(listing);
    // Each print writes NodeLinksCount + 1 lines. Column c of the K listing is line c, and of the
    // N listing line NodeLinksCount + 1 + c.
    ASSERT_EQ(listing.Lines.size(), 2u * (static_cast<std::size_t>(n.NodeLinksCount) + 1));
    for (int c = 1; c <= n.NodeLinksCount; ++c) {
        const TPipe &pipe = n.GetPipe(n.GetNodeLink(c).PipeId);
        const double rho = waterDensity(n);
        // The expected law comes from the pipe's own length, its generated flow in kg/s, bore,
        // roughness and the fluid's viscosity and density.
        calcLinearTheoryPipeKN(pipe.Length_m, volumeFlowToMassFlow(pipe.FlowUncompressed_m3s, rho), pipe.InnerDiameter_m,
                               pipe.InnerRoughness_m, n.FluidZones[1].Fluid.centipoise, rho, 1.0, K[c], N[c]);
        EXPECT_NE(K[c], 0) << "column " << c;
        const auto line = [](const char *name, int c, double value) {
            // Listings print each value fixed to 8 decimals with a point.
            return std::string(name) + "[" + std::to_string(c) + "]=" + formatFixed(8, value, '.');
        };
        EXPECT_EQ(listing.Lines[static_cast<std::size_t>(c)], line("KVariables", c, K[c]));
        EXPECT_EQ(listing.Lines[static_cast<std::size_t>(n.NodeLinksCount + 1 + c)], line("NVariables", c, N[c]));
    }
    // Resolving fills KVariables and NVariables with exactly the law the listings printed.
    e.ResolveGeneratedPipeLaws();
    for (int c = 1; c <= n.NodeLinksCount; ++c) {
        EXPECT_EQ(e.KVariables[static_cast<std::size_t>(c)], K[c]) << "column " << c;
        EXPECT_EQ(e.NVariables[static_cast<std::size_t>(c)], N[c]) << "column " << c;
    }

    // Generated again so the linear theory starts from a fresh system.
    n.MatrixEquationsGenerate(n.MatrixEquations, log, true);
    e.LinearTheoryFlowBalanceStopAdjustKgPerSec = 1e-6;
    e.LinearTheoryFlowBalanceStopRatioKgPerSec = 1e-6;
    bool solved = false;
    int status = 0;
    std::string text;
    e.LinearTheorySolveQkgsVariables(solved, status, text, log);
    ASSERT_TRUE(solved);
    // The linear theory's own K values, columns 0 to NodeLinksCount.
    const std::vector<double> own(e.KVariables.begin(), e.KVariables.begin() + n.NodeLinksCount + 1);
    e.ResolveGeneratedPipeLaws();
    // Once the linear theory has its own law, resolving leaves it unchanged instead of putting
    // back the generated one.
    EXPECT_EQ(std::vector<double>(e.KVariables.begin(), e.KVariables.begin() + n.NodeLinksCount + 1), own);
}

// A generation after a change of layout leaves nothing of the last system in
// the equation table: it reads as that of a network drawn that way.
TEST(NetworkEquations, RegenerationAfterAClosedPipeLeavesNothingOfTheLastSystem)
{
    // The again case generates first, then closes the pipe of link 2 and regenerates; the fresh
    // case closes that pipe before any generation.
    const auto closeAndGenerate = [](LoopedSystem &system, bool generateFirst) {
        TNetwork &n = *system.s.net;
        if (generateFirst)
            n.MatrixEquationsGenerate(n.MatrixEquations, system.s.log, true);
        n.RemoveNodeLinkAddClosedPipeLink(n.GetNodeLink(2).PipeId);
        // Loops are found again after the closure, since loops through the closed pipe no longer
        // hold.
        system.s.FindLoops();
        n.MatrixEquationsGenerate(n.MatrixEquations, system.s.log, true);
    };
    LoopedSystem again, fresh;
    closeAndGenerate(again, true);
    closeAndGenerate(fresh, false);
    const TMatrixEquations &e = again.s.net->MatrixEquations;
    ASSERT_EQ(e.DimensionX, fresh.s.net->MatrixEquations.DimensionX);
    ASSERT_EQ(e.DimensionY, fresh.s.net->MatrixEquations.DimensionY);
    // The whole table up to MaxDimension is compared, so a cell left over from the larger first
    // system would show even outside the new dimensions.
    for (int r = 1; r <= TMatrixEquations::MaxDimension; ++r)
        for (int c = 1; c <= TMatrixEquations::MaxDimension; ++c)
            ASSERT_EQ(e.QMatrix[r][c], fresh.s.net->MatrixEquations.QMatrix[r][c]) << "row " << r << " column " << c;
}

// The comparison a regeneration after a reversal is checked with: two
// generations of one network are the same system, and a change to any part
// a Newton run reads is named.
TEST(NetworkEquations, ADifferenceFromAFullGenerationIsNamed)
{
    // Each case changes one part of a generated system and gives the text the difference must
    // start with; an empty text means no difference is expected.
    struct Case {
        const char *Change;
        std::function<void(TMatrixEquations &)> Make;
        std::string Named;
    };
    // The first head element of the last row (a loop) turned round.
    const auto turnHeadElement = [](TMatrixEquations &e) {
        const int r = e.DimensionY;
        for (int c = 1; c <= e.DimensionX; ++c) {
            const TMatrixElementEnum element = std::as_const(e.QMatrix)[r][c];
            if (element == HeadKqn || element == minus_HeadKqn) {
                e.QMatrix[r][c] = element == HeadKqn ? minus_HeadKqn : HeadKqn;
                return;
            }
        }
        // Row 7 is a loop row, so a head element is expected there.
        FAIL() << "no head element in row " << r;
    };
    // The diameter moves by one representable step and a known by 1e-12, so the comparison must be
    // exact, not within a tolerance.
    const Case cases[] = {
        {"nothing", [](TMatrixEquations &) {}, ""},
        {"a known value", [](TMatrixEquations &e) { e.QKnowns[2] += 1e-12L; }, "known value of row 2"},
        {"a head element's sign", turnHeadElement, "element at row 7, column"},
        {"a start flow", [](TMatrixEquations &e) { e.QkgsVariables[3] = -e.QkgsVariables[3]; }, "mass flow of column 3"},
        {"a diameter", [](TMatrixEquations &e) { e.PipeDiameters_m[4] = std::nextafter(e.PipeDiameters_m[4], 1.0); },
         "diameter of column 4"},
        {"a start pressure", [](TMatrixEquations &e) { e.PipeStartPressure_bar_g[1] += 0.5; },
         "start pressure of column 1"},
        {"the iteration limit", [](TMatrixEquations &e) { e.MaxNewtonIterations = 200; }, "limits or settings"},
    };
    for (const Case &c : cases) {
        LoopedSystem system;
        TNetwork &n = *system.s.net;
        n.MatrixEquationsGenerate(n.MatrixEquations, system.s.log, true);
        // A second table generated from the same network: the full generation the changed one is
        // compared against.
        TMatrixEquations full(0, TMatrixEquations::MaxDimension);
        n.MatrixEquationsGenerate(full, system.s.log, true);
        ASSERT_EQ(n.MatrixEquations.DimensionY, 7);
        c.Make(n.MatrixEquations);
        const std::string difference = n.MatrixEquations.GenerationDifference(full);
        if (c.Named.empty())
            EXPECT_EQ(difference, "") << c.Change;
        else
            EXPECT_EQ(difference.rfind(c.Named, 0), 0u) << c.Change << ": " << difference;
    }
}

TEST(NetworkEquations, EquivalentLengthsOfFittingsAndFlowCoefficients)
{
    Chain chain;
    TNetwork &n = *chain.s.net;
    TPipe &pipe = n.GetPipe(chain.p2);
    // One component on p2, given as a flow coefficient Kv of 50.
    pipe.ComponentPressureCount = 1;
    pipe.ComponentPressure.PressureType = ComponentPressureKv;
    pipe.ComponentPressure.Kv = 50;
    n.MatrixEquationsGenerate(n.MatrixEquations, chain.s.log, false);
    TMatrixEquations &e = n.MatrixEquations;
    const int c = n.getQIndexOfPipeId(chain.p2);
    const double before = e.PipeLengths_m[c];
    // The length grows by the K of that Kv, scaled by 0.1 over 0.02, so the coefficient becomes an
    // equivalent length of pipe.
    n.MatrixEquationsAddEquivalentLengthForComponents(e, chain.s.log);
    EXPECT_NEAR(e.PipeLengths_m[c] - before, calcKFromKv(50, 0.1) * 0.1 / 0.02, 1e-9);
    EXPECT_EQ(e.PipeLengths_m[n.getQIndexOfPipeId(chain.p1)], 100) << "a pipe without a coefficient adds nothing";
}

// Eleven pipes in a row, every flow variable negative.
struct ReversedChain {
    SolverNetwork s;
    std::vector<int> pipes;
    // A tank at 10, ten joints, then a second tank, each pipe drawn from the node before to the
    // next.
    ReversedChain()
    {
        int previous = s.Tank(10);
        for (int i = 0; i < 11; ++i) {
            const int next = i == 10 ? s.Tank() : s.Joint();
            pipes.push_back(s.Pipe(previous, next));
            previous = next;
        }
        TMatrixEquations &e = s.net->MatrixEquations;
        // Clears the results for an 11 by 11 system before flows are written into it.
        e.ClearResults(11, 11);
        for (int c = 1; c <= 11; ++c)
            e.QkgsVariables[c] = -2.0 - c;
    }
};

TEST(NetworkEquations, NegativeFlowsAreReversedOnlyWithConsent)
{
    for (bool yes : {false, true}) {
        ReversedChain chain;
        TNetwork &n = *chain.s.net;
        // One scripted answer for the one question asked.
        chain.s.ui.Answers.push_back(yes);
        const TNodeLink before = n.GetNodeLink(1);
        bool solved = true;
        // Only pipes actually reversed call for the flows to be written back again.
        EXPECT_EQ(n.ReverseAnyNegativeFlowPipesForFinalSolution(solved, chain.s.log), yes);
        ASSERT_EQ(chain.s.ui.QuestionsAsked, 1);
        const std::string &question = chain.s.ui.Messages[0].Text;
        EXPECT_EQ(question.rfind("Solution found with flow showing as negative in some pipes\r\rThe following pipe "
                                 "directions will be automatically reversed to give a solution with positive flows:"
                                 "\r\rPipe 1 direction will be changed to show positive flow.",
                                 0),
                  0u);
        EXPECT_NE(question.find("Pipe 10 direction"), std::string::npos);
        // The question lists only the first ten pipes and sends the user to the log for the rest.
        EXPECT_EQ(question.find("Pipe 11 direction"), std::string::npos) << "ten are listed";
        EXPECT_NE(question.find("\r...\r*** See Results Log for a full list of pipe direction changes.\r\rDo you "
                                "wish to reverse the pipes and accept this solution?\r"),
                  std::string::npos);
        // The log's third line states the negative flows, whatever the answer.
        EXPECT_EQ(chain.s.log[2], "NEGATIVE FLOW: Solution found with flow showing as negative in some pipes.");
        if (yes) {
            EXPECT_TRUE(solved);
            // Consent turns link 1 round, so it now starts at its old end node, and its flow
            // becomes +3.
            EXPECT_EQ(n.GetNodeLink(1).FromNodeId, before.ToNodeId);
            EXPECT_EQ(n.MatrixEquations.QkgsVariables[1], 3);
            EXPECT_EQ(chain.s.log.Lines.back(), " ");
            // The log lists all eleven pipes, ending with pipe 11 and a blank line.
            EXPECT_EQ(chain.s.log[chain.s.log.Count() - 2], "  Pipe 11 direction changed to show positive flow.");
        } else {
            // Refusal leaves the link and flow as they were and marks the system unsolved.
            EXPECT_FALSE(solved);
            EXPECT_EQ(n.GetNodeLink(1), before);
            EXPECT_EQ(n.MatrixEquations.QkgsVariables[1], -3);
            EXPECT_EQ(chain.s.log.Lines.back(), "System not solved.");
        }
    }
}

TEST(NetworkEquations, NothingNegativeAsksNothing)
{
    ReversedChain chain;
    TNetwork &n = *chain.s.net;
    for (int c = 1; c <= 11; ++c)
        n.MatrixEquations.QkgsVariables[c] = 1;
    for (int pipe : chain.pipes)
        n.GetPipe(pipe).FlowUncompressed_m3s = 0.001;
    bool solved = true;
    EXPECT_FALSE(n.ReverseAnyNegativeFlowPipesForFinalSolution(solved, chain.s.log));
    n.ReverseAnyNegativeFlowPipesForFinalSolutionNodeBalance(solved, chain.s.log);
    EXPECT_EQ(chain.s.ui.QuestionsAsked, 0);
    EXPECT_TRUE(chain.s.log.Lines.empty());
    EXPECT_TRUE(solved);
    // Between them the two calls pump the interface's events twice, even with nothing to ask.
    EXPECT_EQ(chain.s.ui.EventPumps, 2);
}

TEST(NetworkEquations, NegativePipeFlowsAreReversedByTheNodeBalanceTwin)
{
    ReversedChain chain;
    TNetwork &n = *chain.s.net;
    for (int pipe : chain.pipes)
        n.GetPipe(pipe).FlowUncompressed_m3s = pipe == 3 ? -0.002 : 0.001;
    chain.s.ui.Answers.push_back(true);
    bool solved = true;
    const TNodeLink before = n.GetNodeLink(n.getQIndexOfPipeId(3));
    n.ReverseAnyNegativeFlowPipesForFinalSolutionNodeBalance(solved, chain.s.log);
    EXPECT_EQ(chain.s.ui.Messages[0].Text,
              "Solution found with negative flow in some pipes\r\rThe following pipe directions will be automatically "
              "reversed to give a solution with positive flows:\r\rPipe 3 direction will be changed to show positive "
              "flow.\rDo you wish to reverse the pipes and accept this solution?\r");
    // Reversal flips the pipe flow to +0.002 and swaps the link's ends.
    EXPECT_EQ(n.GetPipe(3).FlowUncompressed_m3s, 0.002);
    EXPECT_EQ(n.GetNodeLink(n.getQIndexOfPipeId(3)).ToNodeId, before.FromNodeId);
    const std::vector<std::string> expected = {" ", "Negative Flow: Solution found with negative in some pipes.",
                                               "The following pipe directions have been reversed to give a solution "
                                               "with positive flows:",
                                               "  Pipe 3 direction changed to show positive flow.", " "};
    EXPECT_EQ(chain.s.log.Lines, expected);
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

TEST(NetworkEquations, CompressibleWriteBackReportsTheFirstPressureBelowAbsoluteZero)
{
    Chain chain;
    chain.s.FindLoops();
    TNetwork &n = *chain.s.net;
    n.MatrixEquationsGenerate(n.MatrixEquations, chain.s.log, true);
    for (int c = 1; c <= 3; ++c)
        n.MatrixEquations.QkgsVariables[c] = 400; // far more than the head can drive
    bool solved = true;
    // Works along the links from the flows; the first node whose pressure falls below absolute
    // zero is reported and the solution fails.
    n.ReCalcCompressibleFlowNetworkFromMatrixQVariables(solved, chain.s.log);
    EXPECT_FALSE(solved);
    // Two log lines: a heading, then the first such node, joint a, with its negative gauge
    // pressure.
    ASSERT_EQ(chain.s.log.Count(), 2);
    EXPECT_EQ(chain.s.log[0], "*** PROBLEM WITH SOLUTION: ");
    const std::string prefix = "Pressure at Node " + std::to_string(chain.a) + " is -";
    EXPECT_EQ(chain.s.log[1].rfind(prefix, 0), 0u) << chain.s.log[1];
    const std::string suffix = " bar.g (which is not physically possible)";
    EXPECT_EQ(chain.s.log[1].substr(chain.s.log[1].size() - suffix.size()), suffix);

    // Cleared so the second run can be shown to write nothing.
    chain.s.log.Clear();
    for (int c = 1; c <= 3; ++c)
        n.MatrixEquations.QkgsVariables[c] = 1;
    // Reset because the first run left it false.
    solved = true;
    n.ReCalcCompressibleFlowNetworkFromMatrixQVariables(solved, chain.s.log);
    EXPECT_TRUE(solved);
    EXPECT_TRUE(chain.s.log.Lines.empty());
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// The linear theory's steps on the loop corrections take the pipes' linear
// K values without DMatrix; when the iteration ends, DMatrix still holds the
// system of its last step as a fresh fill of it writes it.
TEST(NetworkEquations, LinearTheoryEndsWithTheSystemOfItsLastStepInDMatrix)
{
    test::TScriptedUserInterface ui;
    // Fifty Yes answers, so any reversal question during the solve is accepted.
    ui.Answers.assign(50, true);
    auto network = test::GridNetwork(100, 7, &ui);
    network->ConfigOptions.MethodOfSolution = LinearTheoryOnly;
    bool solved = false, solutionOk = false;
    TResultsLog log, privateLog;
    // A full solve with the linear theory only, so DMatrix is left as the linear theory's last
    // step set it.
    network->SolveNetwork(solved, solutionOk, log, privateLog);
    TMatrixEquations &e = network->MatrixEquations;
    // At least fifty columns, so the comparison covers a sizeable system.
    ASSERT_GE(e.DimensionX, 50);
    std::vector<Extended> held;
    for (int r = 1; r <= e.DimensionY; ++r)
        for (int c = 1; c <= e.DimensionX; ++c)
            held.push_back(std::as_const(e.DMatrix)[r][c]);
    // Refills DMatrix from the current state; an exact match with the copy shows nothing changed
    // it after the last step.
    e.LinearTheoryCalculateDMatrix();
    int heads = 0, differing = 0;
    std::size_t i = 0;
    for (int r = 1; r <= e.DimensionY; ++r)
        for (int c = 1; c <= e.DimensionX; ++c, ++i) {
            const TMatrixElementEnum element = std::as_const(e.QMatrix)[r][c];
            heads += element == HeadKqn || element == minus_HeadKqn;
            differing += held[i] != std::as_const(e.DMatrix)[r][c];
        }
    // More head elements than columns shows the loop rows are present, so the comparison covers
    // them as well as the continuity rows.
    EXPECT_GT(heads, e.DimensionX);
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace tessaran
