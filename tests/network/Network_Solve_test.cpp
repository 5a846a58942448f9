/*
 * Drives whole solves through SolveNetwork and the pre-check IsNetworkOkToCalculate. Small fixture
 * structs build each network directly on a TNetwork with a scripted user interface attached: a gas
 * ring for the two compressible methods, a two-tank liquid ring that the cases then spoil, and one
 * supply pipe carrying a component. The tests check that bad data is refused with a message naming
 * the item. They also check that refused or impossible networks never log a verified solution
 * under any of the three liquid methods, and that real component coefficients and the two gas
 * methods give the expected flows and losses.
 */
#include "network/Network_Class.h"

#include "Liquid_Network_Fixture.h"
#include "support/Scripted_User_Interface.h"
#include "units/Units.h"
#include "support/Locale_Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

using tessaran::test::Localised;

namespace tessaran {
namespace {

// Air from a supply held at 7 bar g through a ring of joints drawing gas to
// an outlet held at 2 bar g.
struct GasRing {
    std::unique_ptr<TNetwork> Network = std::make_unique<TNetwork>();
    // The network's UserInterface is pointed at this member in the constructor, so prompts and
    // messages during the solve go to the scripted interface.
    test::TScriptedUserInterface Ui;
    // Ids in creation order: the four joints, then the six pipes in the order the constructor
    // lists them.
    std::vector<int> Joints, Pipes;

    GasRing()
    {
        TNetwork &n = *Network;
        n.UserInterface = &Ui;
        // Zone 1 is set to air and the standard conditions of the chosen gas flow model are filled
        // in before any joint is added, since joint() converts each demand using zone 1's fluid
        // and that model.
        n.FluidZones[1].Fluid.SetToAir();
        gasStandardConditions(n.ConfigOptions.GasFlowTemperaturePressureModel, n.GasModel_Std_Temp_degrees_k,
                              n.GasModel_Std_Pressure_Pa_a);
        // The supply is a Tank held at 7 bar g and the outlet an End Pressure node at 2 bar g; the
        // 5 bar between them drives the gas.
        const int supply = fixed(Tank, 7);
        // Draws are in kg/s; the first joint takes nothing and only splits the flow.
        for (double draw : {0.0, 0.3, 0.2, 0.1})
            Joints.push_back(joint(draw));
        const int outlet = fixed(EndPressure, 2);
        // Joints[0] feeds both Joints[1] and Joints[3], and both of those feed Joints[2], so the
        // six pipes hold one loop between the supply and the outlet.
        Pipes = {pipe(supply, Joints[0], 500, 0.15), pipe(Joints[0], Joints[1], 300, 0.1),
                 pipe(Joints[1], Joints[2], 400, 0.08), pipe(Joints[0], Joints[3], 350, 0.1),
                 pipe(Joints[3], Joints[2], 300, 0.08), pipe(Joints[2], outlet, 600, 0.1)};
    }

    double MassFlow(int pipeId) const
    {
        // Turns the solved volumetric flow back into kg/s with zone 1's density, so the same pipe
        // in two networks can be compared in one unit.
        return Network->GetPipe(pipeId).FlowUncompressed_m3s * Network->FluidZones[1].Fluid.density_kgs_m3;
    }

private:
    int node(TNodeType type)
    {
        TNode n;
        n.NodeType = type;
        // The node count plus one is the id the node is about to get, giving names N1, N2, … and x
        // positions 40 apart.
        n.x = 40 * (Network->GetNodeCount() + 1);
        n.Name = "N" + std::to_string(Network->GetNodeCount() + 1);
        return Network->AddNode(n);
    }
    int fixed(TNodeType type, double pressure)
    {
        const int id = node(type);
        // Both the surface pressure and the current pressure are set to the held value.
        Network->GetNode(id).Surface_Pressure_Bar_g = pressure;
        Network->GetNode(id).Pressure_Bar_g = pressure;
        return id;
    }
    int joint(double discharge_kgs)
    {
        const int id = node(Joint);
        TNode &n = Network->GetNode(id);
        // The demand is entered as a mass flow; the call that follows fills in its volumetric and
        // gas-flow equivalents from zone 1's fluid and the gas model.
        n.JointDemandUseFlowType = TFlowType::MassFlow;
        n.JointDischarge_kgs = discharge_kgs;
        n.SetAllJointInFlowOutFlowVolumetricMassAndGasFlowsEquivalent(Network->FluidZones[1].Fluid,
                                                                      Network->ConfigOptions.Atmosphere_bar_a,
                                                                      Network->ConfigOptions.GasFlowTemperaturePressureModel);
        return id;
    }
    int pipe(int from, int to, double length, double diameter)
    {
        TPipe p;
        p.Length_m = length;
        p.InnerDiameter_m = diameter;
        // Every pipe gets the same roughness, 0.046 mm.
        p.InnerRoughness_m = 0.000046;
        return Network->AddPipeLink(from, to, p);
    }
};

// The driver runs both gas methods from its linear-theory start with the
// zone data put back afterwards; they find the same flows.
TEST(SolveDriver, GasMethodsRunFromTheDriverAndAgree)
{
    // Two separate networks, so neither solve starts from the other's results.
    GasRing nodeAdjust, flowAdjust;
    // A copy of zone 1's fluid taken before solving, so the node-adjust run can be shown to leave
    // the zone's density and pressure as they were.
    const TFluid zoneBefore = nodeAdjust.Network->FluidZones[1].Fluid;
    TResultsLog log1, private1, log2, private2;
    bool solved1 = false, ok1 = false, solved2 = false, ok2 = false;
    nodeAdjust.Network->ConfigOptions.MethodOfSolution = CompressibleNodeAdjust;
    nodeAdjust.Network->SolveNetwork(solved1, ok1, log1, private1);
    flowAdjust.Network->ConfigOptions.MethodOfSolution = CompressibleFlowAdjust;
    flowAdjust.Network->SolveNetwork(solved2, ok2, log2, private2);

    ASSERT_TRUE(solved1) << ::testing::PrintToString(log1.Lines);
    ASSERT_TRUE(solved2) << ::testing::PrintToString(log2.Lines);
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
    // The node-adjust run's first log line is the linear-theory start; the flow-adjust log only
    // has to contain its own heading somewhere.
    EXPECT_EQ(log1.Lines.front(), "Solve Network: Linear Theory method for initial approximate solution");
    EXPECT_NE(std::find(log2.Lines.begin(), log2.Lines.end(), "Find Compressible Isothermal Flow Balance solution:"),
              log2.Lines.end());
    // Compared exactly, not within a tolerance: the zone's fluid must be what it was before the
    // solve.
    EXPECT_EQ(nodeAdjust.Network->FluidZones[1].Fluid.density_kgs_m3, zoneBefore.density_kgs_m3);
    EXPECT_EQ(nodeAdjust.Network->FluidZones[1].Fluid.pressure_bar_g, zoneBefore.pressure_bar_g);
    // The driver puts back the parameter it lends to the flow-adjust start.
    EXPECT_EQ(flowAdjust.Network->ConfigOptions.CalculationParameters[CompressibleNodeAdjustMinFlowBalanceKgPerSec],
              TConfigOptions::DefaultCalculationParameters()[CompressibleNodeAdjustMinFlowBalanceKgPerSec]);
    // Pipe ids match between the two rings because both were built in the same order; each flow
    // must agree within 0.1 % of its own value.
    for (std::size_t i = 0; i < nodeAdjust.Pipes.size(); ++i) {
        const double expected = nodeAdjust.MassFlow(nodeAdjust.Pipes[i]);
        EXPECT_NEAR(flowAdjust.MassFlow(flowAdjust.Pipes[i]), expected, 1e-3 * std::fabs(expected)) << i;
    }
}

// --- Impossible data ---------------------------------------------------------------------

// Two tanks and a ring of joints with a demand: sound until a case spoils it.
struct RingWithTanks {
    std::unique_ptr<TNetwork> Network = std::make_unique<TNetwork>();
    test::TScriptedUserInterface Ui;
    // Node ids in order of adding: High, A, B, C, Low, then Loose, which no pipe reaches.
    int High = 0, Low = 0, A = 0, B = 0, C = 0, Loose = 0;
    // Feed joins High to A and Out joins C to Low; AB, AC and BC close a loop among A, B and C.
    int Feed = 0, AB = 0, AC = 0, BC = 0, Out = 0;

    RingWithTanks()
    {
        TNetwork &n = *Network;
        n.UserInterface = &Ui;
        // High sits at 30 and Low at 0; B is the only joint with a demand, 0.004 m³/s.
        High = test::AddTank(n, "High", 30);
        A = test::AddSolverNode(n, "A", Joint);
        B = test::AddSolverNode(n, "B", Joint, 0, 0.004);
        C = test::AddSolverNode(n, "C", Joint);
        Low = test::AddTank(n, "Low", 0);
        Loose = test::AddSolverNode(n, "Loose", Joint);
        Feed = test::AddSolverPipe(n, High, A, 100, 0.1, "Feed");
        AB = test::AddSolverPipe(n, A, B, 80, 0.08, "AB");
        AC = test::AddSolverPipe(n, A, C, 120, 0.08, "AC");
        BC = test::AddSolverPipe(n, B, C, 60, 0.05, "BC");
        Out = test::AddSolverPipe(n, C, Low, 100, 0.1, "Out");
    }
    void SetDemand(int nodeId, double discharge_m3s)
    {
        TNode &node = Network->GetNode(nodeId);
        // The demand is set as a volume flow, and the other forms of the demand are then refreshed
        // from it using zone 1's fluid.
        node.JointDischarge_m3s = discharge_m3s;
        node.SetAllJointInFlowOutFlowVolumetricMassAndGasFlowsEquivalent(
            Network->FluidZones[1].Fluid, Network->ConfigOptions.Atmosphere_bar_a,
            Network->ConfigOptions.GasFlowTemperaturePressureModel);
    }
};

// Every impossible network is refused before the calculation with a message
// naming the item and its value; run anyway, no liquid method verifies it.
TEST(ImpossibleNetworks, AreRefusedAndNeverVerified)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *Name;
        // Spoil breaks one item of a fresh ring; Message builds the expected first line from that
        // ring, because the ids and names in the text come from it.
        std::function<void(RingWithTanks &)> Spoil;
        std::function<std::string(const RingWithTanks &)> Message;
    };
    // Pipe messages open with the pipe's id and its name, both read back from the network.
    const auto pipeText = [](const RingWithTanks &r, int id, const std::string &rest) {
        return "Pipe " + std::to_string(id) + ", " + r.Network->GetPipe(id).Name + ", " + rest;
    };
    // Sizes are set in metres but reported in millimetres: a diameter of -0.08 m appears as
    // -80.000 mm.
    const Case cases[] = {
        {"zero diameter", [](RingWithTanks &r) { r.Network->GetPipe(r.BC).InnerDiameter_m = 0; },
         [&](const RingWithTanks &r) { return pipeText(r, r.BC, "has an inner diameter of 0.000 mm, which is not allowed."); }},
        {"negative diameter", [](RingWithTanks &r) { r.Network->GetPipe(r.AB).InnerDiameter_m = -0.08; },
         [&](const RingWithTanks &r) { return pipeText(r, r.AB, "has an inner diameter of -80.000 mm, which is not allowed."); }},
        {"NaN diameter", [&](RingWithTanks &r) { r.Network->GetPipe(r.AB).InnerDiameter_m = nan; },
         [&](const RingWithTanks &r) { return pipeText(r, r.AB, "has an inner diameter of NAN mm, which is not allowed."); }},
        {"negative length", [](RingWithTanks &r) { r.Network->GetPipe(r.AC).Length_m = -5; },
         [&](const RingWithTanks &r) { return pipeText(r, r.AC, "has a length of -5.000 m, which is not allowed."); }},
        {"NaN roughness", [&](RingWithTanks &r) { r.Network->GetPipe(r.Feed).InnerRoughness_m = nan; },
         [&](const RingWithTanks &r) { return pipeText(r, r.Feed, "has an inner roughness of NAN mm, which is not allowed."); }},
        {"infinite roughness",
         [](RingWithTanks &r) { r.Network->GetPipe(r.Feed).InnerRoughness_m = std::numeric_limits<double>::infinity(); },
         [&](const RingWithTanks &r) { return pipeText(r, r.Feed, "has an inner roughness of INF mm, which is not allowed."); }},
        {"roughness above the bore", [](RingWithTanks &r) { r.Network->GetPipe(r.Out).InnerRoughness_m = 1e6; },
         [&](const RingWithTanks &r) {
             // A roughness of 1e6 m is 1000000000.000 mm, against the 100 mm bore of Out.
             return pipeText(r, r.Out, "has an inner roughness of 1000000000.000 mm, which is not less than its inner diameter (100.000 mm).");
         }},
        {"NaN demand", [&](RingWithTanks &r) { r.SetDemand(r.B, nan); },
         [](const RingWithTanks &r) { return "Node " + std::to_string(r.B) + ", B, has a demand out flow of NAN m\u00B3/sec, which is not allowed."; }},
        {"demand on a joint without pipes", [](RingWithTanks &r) { r.SetDemand(r.Loose, 0.002); },
         [](const RingWithTanks &r) { return "Node " + std::to_string(r.Loose) + ", Loose, has a demand flow but no pipe connects to it."; }},
        {"density zero", [](RingWithTanks &r) { r.Network->FluidZones[1].Fluid.density_kgs_m3 = 0; },
         [](const RingWithTanks &r) { return "Fluid Zone 1, " + r.Network->FluidZones[1].Fluid.name + ", has a density of 0.000000 kg/m\u00B3, which is not allowed."; }},
        // Data no pipe law can take, which the solver's own preparation
        // refuses as well.
        {"zero length", [](RingWithTanks &r) { r.Network->GetPipe(r.AC).Length_m = 0; },
         [&](const RingWithTanks &r) { return pipeText(r, r.AC, "has zero length, which is not allowed."); }},
        {"infinite diameter",
         [](RingWithTanks &r) { r.Network->GetPipe(r.BC).InnerDiameter_m = std::numeric_limits<double>::infinity(); },
         [&](const RingWithTanks &r) { return pipeText(r, r.BC, "has an inner diameter of INF mm, which is not allowed."); }},
        {"viscosity zero", [](RingWithTanks &r) { r.Network->FluidZones[1].Fluid.centipoise = 0; },
         [](const RingWithTanks &r) { return "Fluid Zone 1, " + r.Network->FluidZones[1].Fluid.name + ", has a viscosity of 0.0000 cP, which is not allowed."; }},
        {"negative viscosity", [](RingWithTanks &r) { r.Network->FluidZones[1].Fluid.centipoise = -1; },
         [](const RingWithTanks &r) { return "Fluid Zone 1, " + r.Network->FluidZones[1].Fluid.name + ", has a viscosity of -1.0000 cP, which is not allowed."; }},
        // Items read from a file: values that are not numbers, and losses
        // that would add pressure.
        {"NaN fixed-flow pump", [&](RingWithTanks &r) { test::AddFixedFlowPump(*r.Network, r.Feed, nan); },
         [&](const RingWithTanks &r) { return pipeText(r, r.Feed, "has a pump whose flow or head is not a number, which is not allowed."); }},
        {"infinite fixed-flow pump",
         [](RingWithTanks &r) { test::AddFixedFlowPump(*r.Network, r.Feed, std::numeric_limits<double>::infinity()); },
         [&](const RingWithTanks &r) { return pipeText(r, r.Feed, "has a pump whose flow or head is not a number, which is not allowed."); }},
        {"NaN valve setting", [&](RingWithTanks &r) { test::AddValve(*r.Network, r.AB, PRV, 0, nan); },
         [&](const RingWithTanks &r) { return pipeText(r, r.AB, "has a control valve whose set flow or pressure is not a number, which is not allowed."); }},
        {"negative fitting K",
         [](RingWithTanks &r) {
             TFitting fitting;
             // A bend whose loss coefficient is -50, a loss that would add pressure.
             fitting.SetFittingData(0, 0, "Bend", "", "", "Bend", -50);
             r.Network->GetPipe(r.Feed).FittingSet.AddFitting(fitting, 1, EntryFitting);
         },
         [&](const RingWithTanks &r) { return pipeText(r, r.Feed, "has a fitting with a loss coefficient (K) of -50.00, which is not allowed."); }},
        {"negative component loss",
         [](RingWithTanks &r) {
             TPipe &pipe = r.Network->GetPipe(r.Out);
             // One fixed-pressure component of -30 m head, which the check reports as a negative
             // loss.
             pipe.ComponentPressureCount = 1;
             pipe.ComponentPressure.PressureType = ComponentPressureFixed;
             pipe.ComponentPressure.FixedPressureLoss_mHd = -30;
         },
         [&](const RingWithTanks &r) { return pipeText(r, r.Out, "has a component with a negative pressure loss or coefficient, which is not allowed."); }},
        {"NaN component loss",
         [&](RingWithTanks &r) {
             TPipe &pipe = r.Network->GetPipe(r.Out);
             pipe.ComponentPressureCount = 1;
             pipe.ComponentPressure.PressureType = ComponentPressureKv;
             pipe.ComponentPressure.Kv = nan;
         },
         [&](const RingWithTanks &r) { return pipeText(r, r.Out, "has a component whose pressure loss data is not a number, which is not allowed."); }},
        {"no tank", [](RingWithTanks &r) {
             // Turning both tanks into joints leaves no fixed pressure anywhere in the network.
             r.Network->GetNode(r.High).NodeType = Joint;
             r.Network->GetNode(r.Low).NodeType = Joint;
         },
         [](const RingWithTanks &) { return std::string("The network has neither a Tank nor an End Pressure node."); }},
    };
    // Every case is run under each of the three liquid methods, each time on a fresh ring, so a
    // spoiled item never carries into the next run.
    for (const Case &c : cases) {
        for (const TMethodOfSolution method : {LinearTheoryOnly, LinearTheoryThenNewton, EstimateDischargeNewtonOnly}) {
            SCOPED_TRACE(std::string(c.Name) + " method " + std::to_string(static_cast<int>(method)));
            RingWithTanks ring;
            TNetwork &n = *ring.Network;
            n.ConfigOptions.MethodOfSolution = method;
            bool ok = true;
            std::string message;
            int zoomPipe = 0, zoomNode = 0;
            // The unspoiled ring must pass first, which ties the later refusal to the spoiled item
            // alone.
            n.IsNetworkOkToCalculate(ok, message, zoomPipe, zoomNode);
            ASSERT_TRUE(ok) << message;
            c.Spoil(ring);
            n.IsNetworkOkToCalculate(ok, message, zoomPipe, zoomNode);
            EXPECT_FALSE(ok);
            // Only the text before the first carriage return is compared; whatever follows it is
            // not checked.
            EXPECT_EQ(message.substr(0, message.find('\r')), Localised(c.Message(ring)));

            bool solved = false, solutionOk = true;
            TResultsLog log, privateLog;
            // Solved despite the refusal: the result must never count as a valid solution, and no
            // verified line may appear.
            n.SolveNetwork(solved, solutionOk, log, privateLog);
            EXPECT_FALSE(solutionOk && solved) << ::testing::PrintToString(log.Lines);
            EXPECT_FALSE(solutionOk);
            EXPECT_FALSE(n.solvedSuccessful);
            EXPECT_EQ(std::count(log.Lines.begin(), log.Lines.end(), ">>> Solution Verified."), 0);
            // Without a fixed pressure every method says what is missing.
            if (std::string(c.Name) == "no tank") {
                EXPECT_TRUE(std::any_of(log.Lines.begin(), log.Lines.end(), [](const std::string &line) {
                    return line.find("neither a Tank nor an End Pressure node") != std::string::npos;
                })) << ::testing::PrintToString(log.Lines);
            }
        }
    }
}

// A tank feeding, through one pipe with a component, a dead-end joint that
// draws 10 L/s: every drop of the demand passes the component.
struct ComponentOnTheOnlySupply {
    std::unique_ptr<TNetwork> Network = std::make_unique<TNetwork>();
    test::TScriptedUserInterface Ui;
    int Supply = 0;

    // The type selects which coefficient the loss law reads; all four coefficient fields get the
    // same value, so the chosen one holds coefficient whatever the type.
    ComponentOnTheOnlySupply(TPressureType type, double coefficient)
    {
        TNetwork &n = *Network;
        n.UserInterface = &Ui;
        const int tank = test::AddTank(n, "Tank", 30);
        // Draw is a dead end taking 0.010 m³/s, so the whole demand must pass through Supply.
        const int draw = test::AddSolverNode(n, "Draw", Joint, 0, 0.010);
        Supply = test::AddSolverPipe(n, tank, draw, 100, 0.1, "Supply");
        TComponentPressure &component = n.GetPipe(Supply).ComponentPressure;
        // One component on Supply, marked for use in the calculation.
        n.GetPipe(Supply).ComponentPressureCount = 1;
        n.GetPipe(Supply).ComponentPressureUseInCalc = true;
        component.PressureType = type;
        component.Cv = component.Kv = component.SprinklerKimperial = component.SprinklerKmetric = coefficient;
    }
};

// A flow coefficient of zero passes nothing; the loss law would read it as
// no loss, so it is refused with the way to close the pipe instead.
TEST(ImpossibleNetworks, AComponentWithAZeroFlowCoefficientIsRefusedNotLossFree)
{
    // Each coefficient type, paired with the name the refusal message uses for it.
    const std::pair<TPressureType, std::string> coefficients[] = {
        {ComponentPressureCv, "Cv"},
        {ComponentPressureKv, "Kv"},
        {ComponentPressureSprinklerKimperial, "Sprinkler K imperial"},
        {ComponentPressureSprinklerKmetric, "Sprinkler K metric"},
    };
    for (const auto &[type, name] : coefficients) {
        for (const TMethodOfSolution method : {LinearTheoryOnly, LinearTheoryThenNewton, EstimateDischargeNewtonOnly}) {
            SCOPED_TRACE(name + " method " + std::to_string(static_cast<int>(method)));
            ComponentOnTheOnlySupply net(type, 0);
            TNetwork &n = *net.Network;
            n.ConfigOptions.MethodOfSolution = method;
            bool ok = true;
            std::string message;
            int zoomPipe = 0, zoomNode = 0;
            n.IsNetworkOkToCalculate(ok, message, zoomPipe, zoomNode);
            EXPECT_FALSE(ok);
            // The check points zoomPipe at the offending pipe.
            EXPECT_EQ(zoomPipe, net.Supply);
            EXPECT_EQ(message.substr(0, message.find('\r')),
                      "Pipe " + std::to_string(net.Supply) + ", Supply, has a component with a " + name +
                          " of zero, which passes no flow and is not allowed.");
            // The message also names Open / Close Pipe as the way to take the pipe out.
            EXPECT_NE(message.find("Open / Close Pipe"), std::string::npos) << message;

            // Run anyway, the solver refuses it too.
            bool solved = true, solutionOk = true;
            TResultsLog log, privateLog;
            n.SolveNetwork(solved, solutionOk, log, privateLog);
            EXPECT_FALSE(solved && solutionOk) << ::testing::PrintToString(log.Lines);
            EXPECT_FALSE(n.solvedSuccessful);
            EXPECT_EQ(std::count(log.Lines.begin(), log.Lines.end(), ">>> Solution Verified."), 0);
        }
    }
    // A closed pipe is not calculated, so its component is no fault.
    ComponentOnTheOnlySupply closed(ComponentPressureKv, 0);
    // Nodes 1 and 2 are the tank and Draw; the parallel pipe keeps Draw connected once Supply is
    // closed, so the demand check still finds a pipe at Draw.
    test::AddSolverPipe(*closed.Network, 1, 2, 100, 0.1, "Parallel");
    // Supply leaves the node links and becomes a closed pipe, which takes its zero-coefficient
    // component out of the check.
    closed.Network->RemoveNodeLinkAddClosedPipeLink(closed.Supply);
    bool ok = false;
    std::string message;
    int zoomPipe = 0, zoomNode = 0;
    closed.Network->IsNetworkOkToCalculate(ok, message, zoomPipe, zoomNode);
    EXPECT_TRUE(ok) << message;
}

// A component with a real coefficient still takes its rated loss: one bar
// of water at its rated flow, scaled with the square of the flow.
TEST(ImpossibleNetworks, AComponentWithAFlowCoefficientKeepsItsLoss)
{
    // Head in metres of one bar of water at 998 kg/m³, about 10.21 m; psi_m is the same for one
    // psi of 6894.757 Pa.
    const double waterBar_m = 1e5 / (998 * 9.80665);
    const double psi_m = 6894.757293168 / (998 * 9.80665);
    // 10 L/s is 36 m³/h, so Kv 50 loses (36/50)² = 0.518 bar; Cv is first scaled by 0.86497767.
    // Sprinkler K imperial works in US gallons per minute against psi, and sprinkler K metric in
    // L/min against bar, where 10 L/s is 600 L/min and (600/800)² = 0.5625 bar.
    const struct {
        TPressureType Type;
        double Coefficient, Expected_m;
    } cases[] = {
        {ComponentPressureKv, 50, waterBar_m * std::pow(36.0 / 50, 2)},
        {ComponentPressureCv, 60, waterBar_m * std::pow(36.0 / (0.86497767 * 60), 2)},
        {ComponentPressureSprinklerKimperial, 60, psi_m * std::pow(0.010 / (60 * 3.785411784e-3 / 60), 2)},
        {ComponentPressureSprinklerKmetric, 800, waterBar_m * std::pow(600.0 / 800, 2)},
    };
    for (const auto &c : cases) {
        for (const TMethodOfSolution method : {LinearTheoryOnly, LinearTheoryThenNewton, EstimateDischargeNewtonOnly}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.Type)) + " method " + std::to_string(static_cast<int>(method)));
            ComponentOnTheOnlySupply net(c.Type, c.Coefficient);
            TNetwork &n = *net.Network;
            n.ConfigOptions.MethodOfSolution = method;
            bool ok = false;
            std::string message;
            int zoomPipe = 0, zoomNode = 0;
            n.IsNetworkOkToCalculate(ok, message, zoomPipe, zoomNode);
            ASSERT_TRUE(ok) << message;
            bool solved = false, solutionOk = false;
            TResultsLog log, privateLog;
            n.SolveNetwork(solved, solutionOk, log, privateLog);
            // ASSERT rather than EXPECT: without a solution, the flow and loss checks below would
            // read unsolved results.
            ASSERT_TRUE(solved && solutionOk) << ::testing::PrintToString(log.Lines);
            const TPipe &pipe = n.GetPipe(net.Supply);
            // With a single path the pipe carries exactly the 0.010 m³/s demand, so the component
            // loss depends on the coefficient alone; it is checked within 0.1 %.
            EXPECT_NEAR(pipe.FlowUncompressed_m3s, 0.010, 1e-6);
            EXPECT_NEAR(pipe.ComponentPressureLoss_mHd_Fluid, c.Expected_m, 1e-3 * c.Expected_m);
        }
    }
}

// A tank feeding, through a pipe that holds a set flow, a dead-end joint
// that draws less: the flow set has nowhere to go and the joint no
// pressure, so no method may call the result solved; the valve's or pump's
// own check says which end has no pressure.
// With an outlet pipe to a lower tank the same valve is a sound network.
TEST(SolveDriver, AContinuityBreakIsNeverVerified)
{
    struct Case {
        const char *Name;
        // Pump fits a fixed-flow pump on Set instead of a flow control valve, Outlet adds a pipe
        // from End to a tank at 0, and Sound says whether the result must solve.
        bool Pump, Outlet;
        double Set_m3s;
        bool Sound;
    };
    // In the dead-end cases the set 0.020 m³/s exceeds End's 0.005 m³/s demand; with the outlet,
    // Low gives End a pressure and the valve is set to the demand itself.
    const Case cases[] = {
        {"valve into a dead end", false, false, 0.020, false},
        {"pump into a dead end", true, false, 0.020, false},
        {"valve with an outlet", false, true, 0.005, true},
    };
    for (const Case &c : cases) {
        for (const TMethodOfSolution method : {LinearTheoryOnly, LinearTheoryThenNewton, EstimateDischargeNewtonOnly}) {
            SCOPED_TRACE(std::string(c.Name) + " method " + std::to_string(static_cast<int>(method)));
            TNetwork n;
            test::TScriptedUserInterface ui;
            n.UserInterface = &ui;
            const int tank = test::AddTank(n, "Tank", 30);
            // End draws 0.005 m³/s and has no pipe but Set unless Outlet adds one.
            const int end = test::AddSolverNode(n, "End", Joint, 0, 0.005);
            const int set = test::AddSolverPipe(n, tank, end, 100, 0.1, "Set");
            if (c.Outlet)
                test::AddSolverPipe(n, end, test::AddTank(n, "Low", 0), 100, 0.1, "Outlet");
            if (c.Pump)
                test::AddFixedFlowPump(n, set, c.Set_m3s);
            else
                test::AddValve(n, set, FCV, c.Set_m3s, 0);
            n.ConfigOptions.MethodOfSolution = method;
            bool solved = false, solutionOk = false;
            TResultsLog log, privateLog;
            n.SolveNetwork(solved, solutionOk, log, privateLog);
            // Counts lines that match exactly, so each message must appear word for word and as
            // many times as expected.
            const auto count = [&](const std::string &line) {
                return std::count(log.Lines.begin(), log.Lines.end(), line);
            };
            if (c.Sound) {
                EXPECT_TRUE(solved && solutionOk) << ::testing::PrintToString(log.Lines);
                EXPECT_EQ(count(">>> Solution Verified."), 1);
                // A sound run holds the set flow to within 1e-12 m³/s.
                EXPECT_NEAR(n.GetPipe(set).FlowUncompressed_m3s, c.Set_m3s, 1e-12);
                // A sound run ends here; the failure checks that follow apply to the dead-end
                // cases only.
                continue;
            }
            EXPECT_FALSE(solutionOk) << ::testing::PrintToString(log.Lines);
            EXPECT_FALSE(n.solvedSuccessful);
            EXPECT_EQ(count(">>> Solution Verified."), 0) << ::testing::PrintToString(log.Lines);
            EXPECT_FALSE(solved);
            // The missing pressure at End is reported exactly once, whether a valve or a pump
            // holds the flow.
            EXPECT_EQ(count("Pressure at end of pipe (Node: End) has not been calculated. Additional reference "
                            "pressures are required within the network."),
                      1)
                << ::testing::PrintToString(log.Lines);
            // The verdict line names pumps or control valves according to what holds the set flow.
            EXPECT_EQ(count(c.Pump ? ">>> System not solved. Problem with some pumps."
                                   : ">>> System not solved. Control valve settings not met."),
                      1);
            // The tank's level is not what is wrong.
            EXPECT_EQ(count("Reason: The liquid level in the tank feeding the pipe is not suffcient."), 0);
            EXPECT_EQ(count("SYSTEM WAS NOT SOLVED."), 1);
        }
    }
}

// A calculation that cannot meet a fixed-flow pump's setting (the tanks
// alone would drive more) ends, by every liquid method, with one verdict:
// not solved, never verified, and never a valid solution.
TEST(SolveDriver, AnUnmetPumpSettingEndsWithOneVerdictByEveryMethod)
{
    // Each method gets a fresh ring, with a 0.005 m³/s fixed-flow pump on Out, the pipe into the
    // lower tank.
    for (const TMethodOfSolution method : {LinearTheoryOnly, LinearTheoryThenNewton, EstimateDischargeNewtonOnly}) {
        SCOPED_TRACE(static_cast<int>(method));
        RingWithTanks ring;
        TNetwork &n = *ring.Network;
        test::AddFixedFlowPump(n, ring.Out, 0.005);
        n.ConfigOptions.MethodOfSolution = method;
        // The outputs start true, so a solve that left them untouched would fail the checks.
        bool solved = true, solutionOk = true;
        TResultsLog log, privateLog;
        n.SolveNetwork(solved, solutionOk, log, privateLog);
        const auto count = [&](const std::string &line) {
            return std::count(log.Lines.begin(), log.Lines.end(), line);
        };
        EXPECT_FALSE(solved);
        EXPECT_FALSE(solutionOk);
        EXPECT_FALSE(n.solvedSuccessful);
        EXPECT_EQ(count(">>> System not solved. Problem with some pumps."), 1) << ::testing::PrintToString(log.Lines);
        EXPECT_EQ(count(">>> Solution Verified."), 0);
        // Neither form of details block, valid or not valid, may follow the verdict.
        EXPECT_EQ(count("Final Solution Details:"), 0);
        EXPECT_EQ(count("System solved but solution is NOT VALID:"), 0);
        EXPECT_EQ(count("SYSTEM WAS NOT SOLVED."), 1);
    }
}

} // namespace
} // namespace tessaran
