// Results of the two gas methods that must be right or refused with their
// reason: gas columns between joints at different heights, demands just
// beyond what a network can deliver, the flows a verified result reports
// against the pipe law at its own pressures, and tight flow balances.

#include "network/Network_Class.h"

#include "Gas_Grid_Network.h"
#include "support/Scripted_User_Interface.h"
#include "units/Gas_Calculations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace tessaran;
using namespace tessaran::test;

namespace {

constexpr double Gravity = 9.80665;
constexpr double Pi = 3.14159265358979323846;

const TMethodOfSolution GasMethods[] = {CompressibleNodeAdjust, CompressibleFlowAdjust};

std::string methodName(TMethodOfSolution method)
{
    return method == CompressibleNodeAdjust ? "node adjust" : "flow adjust";
}

// A natural gas of specific gravity 0.6 at 10 C, described at 0 bar g.
void SetToNaturalGas(TFluid &gas, double atmosphere_bar_a)
{
    gas.SetToAir();
    gas.name = "Natural gas";
    gas.degrees_K = 283.15;
    gas.pressure_bar_g = 0;
    // 0.6 times air's 1.225 kg/m3 at 1.01325 bar a and 15 C, at 10 C.
    gas.density_kgs_m3 = 0.6 * 1.225 * 288.15 / 283.15 * atmosphere_bar_a / 1.01325;
    gas.centipoise = 0.011;
    gas.specificHeatRatio = 1.3;
}

// A network built by hand and solved the way the program solves it.
struct GasNetwork {
    std::unique_ptr<TNetwork> Network = std::make_unique<TNetwork>();
    TScriptedUserInterface Ui;
    TResultsLog Log, PrivateLog;
    bool Solved = false, SolutionOk = false;

    GasNetwork()
    {
        TNetwork &n = *Network;
        n.UserInterface = &Ui;
        SetToNaturalGas(n.FluidZones[1].Fluid, n.ConfigOptions.Atmosphere_bar_a);
        n.ConfigOptions.ZCompressibilityModel = IdealGasLawModel;
        gasStandardConditions(n.ConfigOptions.GasFlowTemperaturePressureModel, n.GasModel_Std_Temp_degrees_k,
                              n.GasModel_Std_Pressure_Pa_a);
    }
    int Supply(double pressure_bar_g, double elevation_m = 0)
    {
        const int id = node(Tank, elevation_m);
        Network->GetNode(id).Surface_Pressure_Bar_g = pressure_bar_g;
        Network->GetNode(id).Pressure_Bar_g = pressure_bar_g;
        return id;
    }
    int Joint(double discharge_kgs, double elevation_m = 0)
    {
        const int id = node(tessaran::Joint, elevation_m);
        TNode &joint = Network->GetNode(id);
        joint.JointDemandUseFlowType = MassFlow;
        joint.JointDischarge_kgs = discharge_kgs;
        joint.SetAllJointInFlowOutFlowVolumetricMassAndGasFlowsEquivalent(
            Network->FluidZones[1].Fluid, Network->ConfigOptions.Atmosphere_bar_a,
            Network->ConfigOptions.GasFlowTemperaturePressureModel);
        return id;
    }
    int Pipe(int from, int to, double length_m, double diameter_m)
    {
        TPipe pipe;
        pipe.Length_m = length_m;
        pipe.InnerDiameter_m = diameter_m;
        pipe.InnerRoughness_m = 0.000046;
        return Network->AddPipeLink(from, to, pipe);
    }
    void Solve(TMethodOfSolution method)
    {
        Network->ConfigOptions.MethodOfSolution = method;
        Ui.Answers.assign(20, true); // pipes drawn against the flow are turned round
        Network->SolveNetwork(Solved, SolutionOk, Log, PrivateLog);
    }
    bool LogHas(const std::string &text) const
    {
        return std::any_of(Log.Lines.begin(), Log.Lines.end(),
                           [&](const std::string &line) { return line.find(text) != std::string::npos; });
    }

private:
    int node(TNodeType type, double elevation_m)
    {
        TNode n;
        n.NodeType = type;
        n.Elevation_m = elevation_m;
        n.x = 40 * (Network->GetNodeCount() + 1);
        n.Name = "N" + std::to_string(Network->GetNodeCount() + 1);
        return Network->AddNode(n);
    }
};

const std::string BeyondTheSupplies = "falls to absolute zero: the demands cannot be delivered";

} // namespace

// One DN200 pipe, 200 m long, from a 5 bar g supply 60 m up to a joint at
// 0 m drawing 0.05 kg/s. The gas in the pipe weighs about 4.45 kg/m3, so the
// 60 m column adds 0.026 bar at the joint; at the gas's 0 bar g density it
// would add only 0.0044 bar.
TEST(GasMethodResults, AGasColumnWeighsWhatTheGasInThePipeWeighs)
{
    constexpr double supply_bar_g = 5, drop_m = 60, length_m = 200, diameter_m = 0.2, demand_kgs = 0.05;
    for (const TMethodOfSolution method : GasMethods) {
        GasNetwork net;
        const int supply = net.Supply(supply_bar_g, drop_m);
        const int joint = net.Joint(demand_kgs, 0);
        net.Pipe(supply, joint, length_m, diameter_m);
        net.Solve(method);
        ASSERT_TRUE(net.Solved) << methodName(method);
        EXPECT_TRUE(net.SolutionOk) << methodName(method);

        // By hand: the joint is the supply plus the column at the pipe's
        // average pressure, less the friction loss (Darcy, Swamee-Jain), to
        // a fixed point.
        const TFluid &gas = net.Network->FluidZones[1].Fluid;
        const double A = net.Network->ConfigOptions.Atmosphere_bar_a;
        const double area = Pi * diameter_m * diameter_m / 4;
        const double reynolds = demand_kgs * diameter_m / (area * gas.centipoise / 1000);
        const double f =
            0.25 / std::pow(std::log10(0.000046 / (3.7 * diameter_m) + 5.74 / std::pow(reynolds, 0.9)), 2);
        double joint_bar_g = supply_bar_g;
        for (int i = 0; i < 50; ++i) {
            const double P1 = supply_bar_g + A, P2 = joint_bar_g + A;
            const double average_bar_a = 2.0 / 3.0 * (P1 + P2 - P1 * P2 / (P1 + P2));
            const double density = gas.density_kgs_m3 * average_bar_a / (gas.pressure_bar_g + A);
            const double velocity = demand_kgs / (density * area);
            const double friction_bar = f * length_m / diameter_m * density * velocity * velocity / 2 / 1e5;
            joint_bar_g = supply_bar_g + drop_m * Gravity * density / 1e5 - friction_bar;
        }
        EXPECT_GT(joint_bar_g - supply_bar_g, 0.025); // the column, not the 0.0044 bar of the gas at 0 bar g
        EXPECT_NEAR(net.Network->GetNode(joint).Pressure_Bar_g, joint_bar_g, 1e-5) << methodName(method);
    }
}

// Joints between 0 and 200 m on a 100-pipe grid: both methods give the same
// pressures and flows, and each balances the Weymouth flows between its own
// pressures with the columns weighed at the pipes' average pressures.
TEST(GasMethodResults, BothGasMethodsAgreeWhereTheJointsLieAtDifferentHeights)
{
    GasGridOptions options;
    options.Pipes = 100;
    options.Elevations = true;
    std::unique_ptr<TNetwork> results[2];
    TScriptedUserInterface ui[2];
    for (int m = 0; m < 2; ++m) {
        results[m] = GasGridNetwork(options, &ui[m]);
        TNetwork &n = *results[m];
        for (int id = n.GetNextNodeId(0); id > 0; id = n.GetNextNodeId(id))
            n.GetNode(id).Elevation_m *= 5;
        n.ConfigOptions.MethodOfSolution = GasMethods[m];
        n.ConfigOptions.CalculationParameters[CompressibleFlowAdjustMinLoopHeadBalanceFinalBar] = 1e-6;
        ui[m].Answers.assign(20, true);
        TResultsLog log, privateLog;
        bool solved = false, solutionOk = false;
        n.SolveNetwork(solved, solutionOk, log, privateLog);
        ASSERT_TRUE(solved) << methodName(GasMethods[m]);
        EXPECT_TRUE(solutionOk) << methodName(GasMethods[m]);
        EXPECT_LT(LargestRelativeJointImbalance(n), 0.01) << methodName(GasMethods[m]);
    }
    const TNetwork &nodeAdjust = *results[0], &flowAdjust = *results[1];
    for (int id = nodeAdjust.GetNextNodeId(0); id > 0; id = nodeAdjust.GetNextNodeId(id))
        EXPECT_NEAR(flowAdjust.GetNode(id).Pressure_Bar_g, nodeAdjust.GetNode(id).Pressure_Bar_g, 2e-5)
            << "node " << id;
    for (int id = nodeAdjust.GetNextPipeId(0); id > 0; id = nodeAdjust.GetNextPipeId(id)) {
        int from = 0, to = 0, flowFrom = 0, flowTo = 0;
        nodeAdjust.GetFromAndToNodeIds(id, from, to);
        flowAdjust.GetFromAndToNodeIds(id, flowFrom, flowTo);
        const double sign = from == flowFrom ? 1 : -1;
        const double density = nodeAdjust.FluidZones[1].Fluid.density_kgs_m3;
        EXPECT_NEAR(sign * flowAdjust.GetPipe(id).FlowUncompressed_m3s * density,
                    nodeAdjust.GetPipe(id).FlowUncompressed_m3s * density, 2e-4)
            << "pipe " << id;
    }
}

// A low-pressure mesh fed at 30 mbar g through one DN50 pipe: the feeder
// passes no more than its Weymouth flow with its far end at absolute zero,
// and the DN300 mesh beyond it takes a little of the pressure too. Demands
// 2 % beyond that flow cannot be delivered; 80 % of it can.
TEST(GasMethodResults, DemandsJustBeyondALowPressureMeshAreRefusedByBothMethods)
{
    struct Case {
        double PartOfFeederLimit;
        bool Deliverable;
    };
    for (const Case c : {Case{1.02, false}, Case{0.8, true}}) {
        for (const TMethodOfSolution method : GasMethods) {
            GasNetwork net;
            TNetwork &n = *net.Network;
            n.ConfigOptions.MethodOfCalculationCompressible = WeymouthIsothermalFlowEquation;
            const int supply = net.Supply(0.03);
            constexpr int side = 4;
            int joints[side][side];
            for (auto &row : joints)
                for (int &joint : row)
                    joint = net.Joint(0);
            const int service = net.Joint(0);
            const int feeder = net.Pipe(supply, joints[0][0], 500, 0.05);
            for (int r = 0; r < side; ++r)
                for (int k = 0; k < side; ++k) {
                    if (k + 1 < side)
                        net.Pipe(joints[r][k], joints[r][k + 1], 50, 0.3);
                    if (r + 1 < side)
                        net.Pipe(joints[r][k], joints[r + 1][k], 50, 0.3);
                }
            net.Pipe(joints[side - 1][side - 1], service, 10, 0.3);
            ASSERT_EQ(n.GetPipeCount(), 26);

            const double A = n.ConfigOptions.Atmosphere_bar_a;
            const double limit_kgs = WeymouthMassFlow_kgs(n, n.GetPipe(feeder), 0.03, -A);
            const int jointCount = side * side + 1;
            for (int id = n.GetNextNodeId(0); id > 0; id = n.GetNextNodeId(id)) {
                TNode &joint = n.GetNode(id);
                if (joint.NodeType != Joint)
                    continue;
                joint.JointDischarge_kgs = c.PartOfFeederLimit * limit_kgs / jointCount;
                joint.SetAllJointInFlowOutFlowVolumetricMassAndGasFlowsEquivalent(
                    n.FluidZones[1].Fluid, A, n.ConfigOptions.GasFlowTemperaturePressureModel);
            }
            net.Solve(method);
            const std::string name = methodName(method) + ", " + std::to_string(c.PartOfFeederLimit) + " of the limit";
            EXPECT_EQ(net.Solved, c.Deliverable) << name;
            EXPECT_EQ(net.SolutionOk, c.Deliverable) << name;
            // Flow adjust refines a start balanced only roughly, which does
            // deliver the demands; its own balance leaves a joint at absolute
            // zero. Node adjust cannot balance them and says so.
            if (method == CompressibleFlowAdjust) {
                EXPECT_EQ(net.LogHas(BeyondTheSupplies), !c.Deliverable) << name;
            }
            if (!c.Deliverable) {
                EXPECT_FALSE(net.LogHas("SOLUTION IS NOT VALID")) << name;
                EXPECT_EQ(net.Ui.QuestionsAsked, 0) << name;
            }
        }
    }
}
// A grid of 100 pipes fed by three DN400 supplies at 5 bar g, DN50 to DN250
// grid pipes, a small demand at every joint, the complete isothermal
// equation: the mains carry little gas at a Reynolds number in the laminar
// range, where the friction factor follows the flow closely. Every pipe's
// reported flow is what the pipe law gives between its reported end
// pressures, with the friction factor of that flow, to the flow balance.
// (Flow adjust balances its loops in pressure, to which the flows of pipes
// carrying next to no gas answer far more loosely.)
TEST(GasMethodResults, NodeAdjustFlowsFollowThePipeLawAtTheReportedPressures)
{
    for (const TMethodOfSolution method : {CompressibleNodeAdjust}) {
        GasGridOptions options;
        options.Pipes = 100;
        options.DemandPerJoint_kgs = 0.0003;
        options.Equation = CompleteIsothermalFlowEquation;
        TScriptedUserInterface ui;
        auto network = GasGridNetwork(options, &ui);
        TNetwork &n = *network;
        SetToNaturalGas(n.FluidZones[1].Fluid, n.ConfigOptions.Atmosphere_bar_a);
        for (int id = n.GetNextNodeId(0); id > 0; id = n.GetNextNodeId(id))
            n.GetNode(id).SetAllJointInFlowOutFlowVolumetricMassAndGasFlowsEquivalent(
                n.FluidZones[1].Fluid, n.ConfigOptions.Atmosphere_bar_a, n.ConfigOptions.GasFlowTemperaturePressureModel);
        for (int id = n.GetNextPipeId(0); id > 0; id = n.GetNextPipeId(id)) {
            TPipe &pipe = n.GetPipe(id);
            pipe.InnerDiameter_m = pipe.InnerDiameter_m == 0.2    ? 0.4   // the mains
                                   : pipe.InnerDiameter_m == 0.15 ? 0.25
                                   : pipe.InnerDiameter_m == 0.1  ? 0.15
                                                                  : pipe.InnerDiameter_m;
        }
        n.ConfigOptions.MethodOfSolution = method;
        ui.Answers.assign(20, true);
        TResultsLog log, privateLog;
        bool solved = false, solutionOk = false;
        n.SolveNetwork(solved, solutionOk, log, privateLog);
        ASSERT_TRUE(solved) << methodName(method);
        EXPECT_TRUE(solutionOk) << methodName(method);

        const TFluid &gas = n.FluidZones[1].Fluid;
        const double allowed = n.ConfigOptions.CalculationParameters[CompressibleNodeAdjustMinFlowBalanceKgPerSec];
        int laminar = 0;
        for (int id = n.GetNextPipeId(0); id > 0; id = n.GetNextPipeId(id)) {
            int from = 0, to = 0;
            n.GetFromAndToNodeIds(id, from, to);
            TPipe &pipe = n.GetPipe(id);
            const double m = pipe.FlowUncompressed_m3s * gas.density_kgs_m3;
            const double area = Pi * pipe.InnerDiameter_m * pipe.InnerDiameter_m / 4;
            const double reynolds = std::fabs(m) * pipe.InnerDiameter_m / (area * gas.centipoise / 1000);
            if (reynolds > 100 && reynolds <= 2300) {
                pipe.FrictionFactor = 64 / reynolds; // worked out here, not taken from the results
                ++laminar;
            }
            const double law =
                CompleteIsothermalMassFlow_kgs(n, pipe, n.GetNode(from).Pressure_Bar_g, n.GetNode(to).Pressure_Bar_g);
            EXPECT_NEAR(m, law, allowed) << methodName(method) << ", pipe " << id << ", Re " << reynolds;
        }
        EXPECT_GT(laminar, 3) << methodName(method);
    }
}

// Node adjust sets joint pressures, which take discrete values: across a pipe
// that carries next to no gas the flow, as the root of the pressure
// difference, jumps by a measurable amount for the smallest change of an end
// pressure. A flow balance finer than those jumps at a joint cannot be met by
// any joint pressures, and is refused with that reason; a coarser one is met.
// Where a balance is refused, the reason gives the balance asked for and the
// figures that stand against it as they are, however small.
TEST(GasMethodResults, ABalanceFinerThanThePressuresCanExpressIsRefusedWithTheReason)
{
    enum TReason { None, PressureSteps, Any };
    struct Case {
        std::string Network;
        double Allowed_kgs;
        TReason Reason;
    };
    const Case cases[] = {{"twin supplies", 1e-13, PressureSteps},
                          {"twin supplies", 1e-12, PressureSteps},
                          {"twin supplies", 1e-5, None},
                          {"grid", 1e-8, Any},
                          {"grid", 1e-7, None}};
    for (const Case &c : cases) {
        const std::string name = c.Network + ", " + std::to_string(c.Allowed_kgs) + " kg/s";
        const bool balanced = c.Reason == None;
        TScriptedUserInterface ui;
        std::unique_ptr<TNetwork> network;
        GasNetwork twin;
        if (c.Network == "twin supplies") {
            // Two equal supplies feed two joints tied by a cross pipe that
            // carries half the 40 nanograms a second by which their demands
            // differ.
            const int a = twin.Supply(5), b = twin.Supply(5);
            const int j1 = twin.Joint(0.1), j2 = twin.Joint(0.1 + 4e-11);
            twin.Pipe(a, j1, 300, 0.15);
            twin.Pipe(b, j2, 300, 0.15);
            twin.Pipe(j1, j2, 50, 0.3);
            twin.Network->ConfigOptions.MethodOfCalculationCompressible = WeymouthIsothermalFlowEquation;
            network = std::move(twin.Network);
            network->UserInterface = &ui;
        } else {
            // The grid of the friction factor test under the Weymouth equation.
            GasGridOptions options;
            options.Pipes = 100;
            options.DemandPerJoint_kgs = 0.0003;
            options.Seed = 11;
            network = GasGridNetwork(options, &ui);
            TNetwork &n = *network;
            SetToNaturalGas(n.FluidZones[1].Fluid, n.ConfigOptions.Atmosphere_bar_a);
            for (int id = n.GetNextNodeId(0); id > 0; id = n.GetNextNodeId(id))
                n.GetNode(id).SetAllJointInFlowOutFlowVolumetricMassAndGasFlowsEquivalent(
                    n.FluidZones[1].Fluid, n.ConfigOptions.Atmosphere_bar_a,
                    n.ConfigOptions.GasFlowTemperaturePressureModel);
            for (int id = n.GetNextPipeId(0); id > 0; id = n.GetNextPipeId(id)) {
                TPipe &pipe = n.GetPipe(id);
                pipe.InnerDiameter_m = pipe.InnerDiameter_m == 0.2    ? 0.4
                                       : pipe.InnerDiameter_m == 0.15 ? 0.25
                                       : pipe.InnerDiameter_m == 0.1  ? 0.15
                                                                      : pipe.InnerDiameter_m;
            }
        }
        TNetwork &n = *network;
        n.ConfigOptions.MethodOfSolution = CompressibleNodeAdjust;
        n.ConfigOptions.CalculationParameters[CompressibleNodeAdjustMinFlowBalanceKgPerSec] = c.Allowed_kgs;
        ui.Answers.assign(20, true);
        TResultsLog log, privateLog;
        bool solved = false, solutionOk = false;
        n.SolveNetwork(solved, solutionOk, log, privateLog);
        EXPECT_EQ(solved, balanced) << name;
        EXPECT_EQ(solutionOk, balanced) << name;
        const auto reason = std::find_if(log.Lines.begin(), log.Lines.end(), [](const std::string &line) {
            return line.rfind("The flow balance ", 0) == 0;
        });
        ASSERT_EQ(reason != log.Lines.end(), !balanced) << name;
        if (balanced)
            continue;
        if (c.Reason == PressureSteps) {
            EXPECT_NE(reason->find("for the smallest change a node pressure can take"), std::string::npos)
                << name << ": " << *reason;
        }
        // Every figure is in kg/s: the first is the balance asked for, and
        // the joint's imbalance, the last, lies beyond it.
        std::vector<double> figures;
        for (std::size_t at = reason->find(" kg/sec"); at != std::string::npos;
             at = reason->find(" kg/sec", at + 1)) {
            const std::size_t begin = reason->find_last_of(' ', at - 1) + 1;
            std::string text = reason->substr(begin, at - begin);
            std::replace(text.begin(), text.end(), ',', '.'); // a comma-decimal run
            double figure = -1;
            std::from_chars(text.data(), text.data() + text.size(), figure);
            figures.push_back(figure);
        }
        ASSERT_GE(figures.size(), 2u) << name << ": " << *reason;
        EXPECT_NEAR(figures.front(), c.Allowed_kgs, 1e-3 * c.Allowed_kgs) << name << ": " << *reason;
        EXPECT_GT(figures.back(), c.Allowed_kgs) << name << ": " << *reason;
        for (const double figure : figures)
            EXPECT_GT(figure, 0) << name << ": " << *reason;
    }
}
