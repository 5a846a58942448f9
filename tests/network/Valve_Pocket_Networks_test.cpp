// Pressure valves in pockets that shut check valves cut off: a refusal
// names the valve that cannot hold its setting, never a check valve judged
// by a joint nothing placed, nor a demand where there is none.

#include "network/Network_Class.h"

#include "Check_Valve_Oracles.h"
#include "Liquid_Network_Fixture.h"
#include "support/Scripted_User_Interface.h"
#include "units/Constants.h"
#include "units/Gas_Calculations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace tessaran;
using namespace tessaran::test;

namespace {

// A network answering every question yes, for a liquid or air, solved by
// the method and gas equation given.
void SetUpRun(TNetwork &network, TScriptedUserInterface &ui, bool gas, TMethodOfSolution method,
              TMethodOfCalculationCompressible equation)
{
    ui.Answers.assign(400, true);
    network.UserInterface = &ui;
    if (gas) {
        network.FluidZones[1].Fluid.SetToAir();
        network.ConfigOptions.ZCompressibilityModel = IdealGasLawModel;
        gasStandardConditions(network.ConfigOptions.GasFlowTemperaturePressureModel,
                              network.GasModel_Std_Temp_degrees_k, network.GasModel_Std_Pressure_Pa_a);
    }
    network.ConfigOptions.MethodOfSolution = method;
    network.ConfigOptions.MethodOfCalculationCompressible = equation;
}

bool LogHas(const TResultsLog &log, const std::string &part)
{
    for (const std::string &line : log.Lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

} // namespace

// A pressure valve whose inlet joint hangs on a check valve from one fed
// joint, its outlet piped to another fed joint: a reducing valve set below
// the outlet side's pressure, or a back-pressure valve set above what the
// inlet side can give. Either passes nothing, so must shut, and its inlet
// joint with it. The refusal is the valve's own.
TEST(ValvePocketFixtures, APressureValveHangingOnItsInletValveIsRefusedByName)
{
    struct Case {
        bool Gas;
        TMethodOfSolution Method;
        TMethodOfCalculationCompressible Equation;
    };
    const Case cases[] = {{false, LinearTheoryThenNewton, WeymouthIsothermalFlowEquation},
                          {false, EstimateDischargeNewtonOnly, WeymouthIsothermalFlowEquation},
                          {false, LinearTheoryOnly, WeymouthIsothermalFlowEquation},
                          {true, CompressibleNodeAdjust, WeymouthIsothermalFlowEquation},
                          {true, CompressibleFlowAdjust, WeymouthIsothermalFlowEquation},
                          {true, CompressibleFlowAdjust, CompleteIsothermalFlowEquation}};
    for (const TControlType control : {PRV, BPV})
        for (const Case &c : cases)
            for (const double inletLevel_m : {0.0, 6.0}) {
                const bool reducing = control == PRV;
                SCOPED_TRACE(std::string(reducing ? "PRV, " : "BPV, ") + (c.Gas ? "gas" : "liquid") + ", method " +
                             std::to_string(static_cast<int>(c.Method)) + ", equation " +
                             std::to_string(static_cast<int>(c.Equation)) + ", inlet at " +
                             std::to_string(inletLevel_m));
                TScriptedUserInterface ui;
                TNetwork network;
                SetUpRun(network, ui, c.Gas, c.Method, c.Equation);
                const double density = network.FluidZones[1].Fluid.density_kgs_m3;
                const double draw = (c.Gas ? 0.01 : 2.0) / density;
                const int a = c.Gas ? AddTank(network, "A", 0, 0, 2.0) : AddTank(network, "A", 0, 25);
                const int b = c.Gas ? AddTank(network, "B", 0, 0, 3.0) : AddTank(network, "B", 0, 40);
                const int j1 = AddSolverNode(network, "J1", Joint, 0, draw);
                const int j2 = AddSolverNode(network, "J2", Joint, 0, draw);
                const int x = AddSolverNode(network, "X", Joint, inletLevel_m);
                const int y = AddSolverNode(network, "Y", Joint);
                AddSolverPipe(network, a, j1, 200, 0.15, "PA");
                AddSolverPipe(network, b, j2, 200, 0.15, "PB");
                const int inlet = AddSolverPipe(network, j1, x, 100, 0.1, "CV1");
                const int valve = AddSolverPipe(network, x, y, 20, 0.1, "VX");
                AddSolverPipe(network, y, j2, 100, 0.1, "PY");
                network.GetPipe(inlet).PreventBackflow = true;
                // Tank A stands at 2.0 bar g of air, or 25 m of water (2.45 bar g).
                const double setting_bar_g = reducing ? (c.Gas ? 2.2 : 2.0) : (c.Gas ? 2.5 : 3.0);
                AddValve(network, valve, control, 0, setting_bar_g);
                bool solved = false, ok = false;
                TResultsLog log, privateLog;
                network.SolveNetwork(solved, ok, log, privateLog);
                EXPECT_FALSE(solved && ok) << LogText(log);
                EXPECT_TRUE(LogHas(log, reducing ? "In practice the PRV would Fully Close"
                                                 : "In practice the BPV would Fully Close"))
                    << LogText(log);
                EXPECT_TRUE(LogHas(log, "on pipe " + std::to_string(valve) + " ")) << LogText(log);
                // Not the opposite cause, a valve that would open fully.
                EXPECT_FALSE(LogHas(log, "valve would fully open")) << LogText(log);
                EXPECT_FALSE(LogHas(log, "would drive flow forward")) << "a check valve is blamed\n" << LogText(log);
                for (const auto &[node, name] : {std::pair{x, "X"}, std::pair{y, "Y"}})
                    EXPECT_FALSE(LogHas(log, "Node " + std::to_string(node) + ", " + name + ": the pipes closed"))
                        << "a joint without demand is taken for one\n"
                        << LogText(log);
            }
}

namespace {

// Where the control valve stands against the check valves that cut its
// pocket off: its inlet hanging on a valve from one fed joint and its outlet
// piped to the other; its outlet hanging on a valve into a fed joint and
// its inlet piped from the other; or the valve between two check valves
// drawn one way (inside a pocket) or both towards it (beside one).
enum class PocketShape { HangingOnInlet, HangingOnOutlet, Inside, Beside };

struct PocketCase {
    PocketShape Shape;
    TControlType Valve;
    bool Gas;
};

struct PocketRun {
    TMethodOfSolution Method;
    TMethodOfCalculationCompressible Equation;
};

// A pocket network drawn from a seed: two supplies of different heads
// feeding joints with demands, a joint between them, the valve between X
// and Y, sizes, heights and the valve's setting all varied. Nodes and pipes
// by the ids the program gives them when built whole.
struct PocketNode {
    bool Fixed = false;
    double Elevation_m = 0;
    double Level = 0; // a tank's: its liquid level in m, or its gas pressure in bar g
    double Demand_m3s = 0;
    std::string Name;
};

bool HasDemand(const PocketNode &node) { return node.Demand_m3s != 0; }

struct PocketPipe {
    int From = 0, To = 0;
    double Length_m = 0, Diameter_m = 0;
    bool PreventBackflow = false;
    std::string Name;
};

struct PocketNetwork {
    PocketCase Case{};
    std::map<int, PocketNode> Nodes;
    std::map<int, PocketPipe> Pipes;
    int X = 0, Y = 0, Valve = 0;
    double ValveFlow_m3s = 0, Setting_bar_g = 0;

    // The network as the program holds it, set up for the run, without the
    // pipes and nodes left out (a twin).
    BuiltNetwork BuildWithout(TScriptedUserInterface &ui, const PocketRun &run, bool fine,
                              const std::set<int> &leftOutPipes = {}, const std::set<int> &leftOutNodes = {}) const
    {
        BuiltNetwork built;
        built.Network = std::make_unique<TNetwork>();
        TNetwork &network = *built.Network;
        SetUpRun(network, ui, Case.Gas, run.Method, run.Equation);
        if (fine)
            AskFineBalances(network);
        for (const auto &[id, node] : Nodes) {
            if (leftOutNodes.count(id))
                continue;
            const std::string &name = node.Name;
            built.NodeIds[id] = !node.Fixed ? AddSolverNode(network, name, Joint, node.Elevation_m, node.Demand_m3s)
                                : Case.Gas  ? AddTank(network, name, 0, 0, node.Level)
                                            : AddTank(network, name, node.Elevation_m, node.Level);
        }
        for (const auto &[id, pipe] : Pipes) {
            if (leftOutPipes.count(id) || leftOutNodes.count(pipe.From) || leftOutNodes.count(pipe.To))
                continue;
            const int made = AddSolverPipe(network, built.NodeIds.at(pipe.From), built.NodeIds.at(pipe.To),
                                           pipe.Length_m, pipe.Diameter_m, pipe.Name);
            built.PipeIds[id] = made;
            network.GetPipe(made).PreventBackflow = pipe.PreventBackflow;
            if (id == Valve)
                AddValve(network, made, Case.Valve, ValveFlow_m3s, Setting_bar_g);
        }
        return built;
    }

    std::map<int, PipeEnds> Ends() const
    {
        std::map<int, PipeEnds> ends;
        for (const auto &[id, pipe] : Pipes)
            ends[id] = PipeEnds{pipe.From, pipe.To, 0};
        return ends;
    }
};

PocketNetwork DrawPocket(const PocketCase &c, unsigned seed)
{
    std::mt19937 random(seed);
    const auto between = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    TNetwork probe;
    if (c.Gas)
        probe.FluidZones[1].Fluid.SetToAir();
    const double density = probe.FluidZones[1].Fluid.density_kgs_m3;
    PocketNetwork n;
    n.Case = c;
    const double draw = (c.Gas ? between(0.005, 0.02) : between(1.0, 4.0)) / density;
    const double lowHead = c.Gas ? between(1.5, 2.2) : between(18, 28);
    const double highHead = lowHead + (c.Gas ? between(0.4, 1.2) : between(6, 16));
    constexpr int A = 1, B = 2, J1 = 3, J2 = 4;
    n.X = 5;
    n.Y = 6;
    const auto node = [&](bool fixed, double low, double high, double level, double demand, const char *name) {
        const double elevation = c.Gas && fixed ? 0 : between(low, high);
        return PocketNode{fixed, elevation, level, demand, name};
    };
    n.Nodes[A] = node(true, 0, 3, lowHead, 0, "A");
    n.Nodes[B] = node(true, 0, 3, highHead, 0, "B");
    n.Nodes[J1] = node(false, 0, 4, 0, draw, "J1");
    n.Nodes[J2] = node(false, 0, 4, 0, draw, "J2");
    n.Nodes[n.X] = node(false, 0, 8, 0, 0, "X");
    n.Nodes[n.Y] = node(false, 0, 8, 0, 0, "Y");
    // Each pipe's length is drawn, then its diameter where that is drawn.
    int nextPipe = 1;
    const auto pipe = [&](int from, int to, std::pair<double, double> length, std::pair<double, double> diameter,
                          const char *name, bool preventBackflow = false) {
        const double length_m = between(length.first, length.second);
        const double diameter_m = diameter.first == diameter.second ? diameter.first
                                                                    : between(diameter.first, diameter.second);
        n.Pipes[nextPipe] = PocketPipe{from, to, length_m, diameter_m, preventBackflow, name};
        return nextPipe++;
    };
    pipe(A, J1, {100, 400}, {0.1, 0.2}, "PA");
    pipe(B, J2, {100, 400}, {0.1, 0.2}, "PB");
    pipe(J1, J2, {200, 500}, {0.08, 0.15}, "PJ");
    const auto checkValve = [&](int from, int to, const char *name) {
        return pipe(from, to, {50, 200}, {0.08, 0.12}, name, true);
    };
    const int x = n.X, y = n.Y;
    switch (c.Shape) {
    case PocketShape::HangingOnInlet:
        checkValve(J1, x, "CV1");
        pipe(y, J2, {50, 200}, {0.1, 0.1}, "PY");
        break;
    case PocketShape::HangingOnOutlet:
        pipe(J2, x, {50, 200}, {0.1, 0.1}, "PX");
        checkValve(y, J1, "CV2");
        break;
    case PocketShape::Inside:
        checkValve(x, J1, "CV1");
        checkValve(J2, y, "CV2");
        break;
    case PocketShape::Beside:
        checkValve(x, J1, "CV1");
        checkValve(y, J2, "CV2");
        break;
    }
    n.Valve = pipe(x, y, {10, 40}, {0.1, 0.1}, "VX");
    // The setting: a flow or a pressure within the heads around it.
    n.Setting_bar_g =
        c.Gas ? between(lowHead - 0.3, highHead + 0.3) : between(lowHead - 8, highHead + 4) * density * 9.80665 / 1e5;
    n.ValveFlow_m3s = (c.Gas ? between(0.02, 0.08) : between(4, 12)) / density;
    // Every other pocket's joints are also joined by a check valve drawn
    // from the low supply's side, against the way the high supply drives,
    // which the closing may shut beside a valve that works (drawn last, so
    // that the other values stay as they were).
    n.Pipes.at(3).PreventBackflow = between(0, 1) < 0.5;
    return n;
}

// Solves the pocket, or its twin: flows along each pipe as drawn (kg/s for
// a gas), heads (liquid) or pressures (gas) at each node, by drawn id.
MethodAnswer SolvePocket(const PocketNetwork &n, const PocketRun &run, bool fine,
                         const std::set<int> &leftOutPipes = {}, const std::set<int> &leftOutNodes = {},
                         AnswerTolerance *tolerance = nullptr)
{
    TScriptedUserInterface ui;
    BuiltNetwork built = n.BuildWithout(ui, run, fine, leftOutPipes, leftOutNodes);
    TNetwork &network = *built.Network;
    MethodAnswer answer = SolveAndRead(built, n.Pipes, n.Case.Gas);
    if (tolerance)
        *tolerance = n.Case.Gas ? GasTolerance(network, GasRun{run.Method, run.Equation, fine})
                                : LiquidTolerance(network);
    const double density = network.FluidZones[1].Fluid.density_kgs_m3;
    for (const auto &[id, pressure] : answer.Pressure_bar_g)
        answer.State.Value[id] =
            n.Case.Gas ? pressure : pressure * 1e5 / (density * Gravity_ms2) + n.Nodes.at(id).Elevation_m;
    return answer;
}

std::string CaseName(const PocketCase &c, const PocketRun &run, unsigned seed, bool fine)
{
    const char *shapes[] = {"hanging on its inlet", "hanging on its outlet", "inside", "beside"};
    const char *valves[] = {"FCV", "PRV", "BPV"};
    return std::string(c.Gas ? "gas " : "liquid ") + valves[static_cast<int>(c.Valve) % 3] + " " +
           shapes[static_cast<int>(c.Shape)] + ", method " + std::to_string(static_cast<int>(run.Method)) +
           ", equation " + std::to_string(static_cast<int>(run.Equation)) + ", seed " + std::to_string(seed) +
           (fine ? ", balanced to 1e-8" : "");
}

} // namespace

// Generated pockets of every shape, valve and fluid, solved by every method
// at the default balances and at 1e-8 with the start as fine: a refusal
// names the valve that cannot do what it is set to and never takes the
// valve's ends for demands; a verified answer meets every open pipe's own
// law at the pressures and flows it shows (SolvePocket checks that), passes
// its valve's flow on through the valve's ends, and agrees with its twin,
// the pocket without the pipes it shut.
TEST(ValvePocketNetworks, EveryRefusalNamesTheValveAndEveryAnswerMeetsThePipeLaws)
{
    std::vector<PocketCase> cases;
    for (const bool gas : {false, true}) {
        for (const PocketShape shape : {PocketShape::HangingOnInlet, PocketShape::HangingOnOutlet, PocketShape::Inside,
                                        PocketShape::Beside})
            cases.push_back({shape, FCV, gas});
        for (const TControlType valve : {PRV, BPV})
            cases.push_back({PocketShape::HangingOnInlet, valve, gas});
    }
    const std::vector<PocketRun> liquidRuns = {{LinearTheoryThenNewton, WeymouthIsothermalFlowEquation},
                                               {EstimateDischargeNewtonOnly, WeymouthIsothermalFlowEquation},
                                               {LinearTheoryOnly, WeymouthIsothermalFlowEquation}};
    const std::vector<PocketRun> gasRuns = {{CompressibleNodeAdjust, WeymouthIsothermalFlowEquation},
                                            {CompressibleFlowAdjust, WeymouthIsothermalFlowEquation},
                                            {CompressibleFlowAdjust, CompleteIsothermalFlowEquation}};
    int refused = 0, verified = 0, twins = 0;
    for (const PocketCase &c : cases)
        for (const PocketRun &run : c.Gas ? gasRuns : liquidRuns)
            for (unsigned seed = 1; seed <= 4; ++seed)
                for (const bool fine : {false, true}) {
                    SCOPED_TRACE(CaseName(c, run, seed, fine));
                    const PocketNetwork n = DrawPocket(c, seed * 7919 + static_cast<unsigned>(c.Shape));
                    const MethodAnswer answer = SolvePocket(n, run, fine);
                    const TResultsLog &log = answer.Log;
                    for (const auto &[node, name] : {std::pair{n.X, "X"}, std::pair{n.Y, "Y"}})
                        EXPECT_FALSE(LogHas(log, "Node " + std::to_string(node) + ", " + name + ": the pipes closed"))
                            << "a joint without demand is taken for one\n"
                            << LogText(log);
                    if (answer.Verified) {
                        ++verified;
                        // The valve's ends have no demand: what enters one
                        // leaves it, to the flow balance asked.
                        TScriptedUserInterface probeUi;
                        const BuiltNetwork probe = n.BuildWithout(probeUi, run, fine);
                        const double balance =
                            (2 * BalancesAskedOf(*probe.Network).second + 1e-9) /
                            (c.Gas ? 1.0 : probe.Network->FluidZones[1].Fluid.density_kgs_m3);
                        for (const int node : {n.X, n.Y}) {
                            double net = 0;
                            for (const auto &[id, pipe] : n.Pipes)
                                net += pipe.To == node ? answer.State.Flow.at(id)
                                       : pipe.From == node ? -answer.State.Flow.at(id)
                                                           : 0;
                            EXPECT_LE(std::fabs(net), balance) << "node " << node << " makes or swallows flow\n"
                                                               << LogText(log);
                        }
                        if (answer.State.Closed.empty())
                            continue;
                        AnswerTolerance tolerance;
                        const std::optional<MethodAnswer> twin = TwinOf(
                            n, run, answer.State.Closed, tolerance,
                            [fine](const PocketNetwork &network, const PocketRun &r, const std::set<int> &pipes,
                                   const std::set<int> &nodes, AnswerTolerance &t) {
                                return SolvePocket(network, r, fine, pipes, nodes, &t);
                            });
                        ASSERT_TRUE(twin);
                        ++twins;
                        EXPECT_TRUE(twin->Verified) << LogText(twin->Log);
                        if (twin->Verified)
                            ExpectTwinAgrees(answer, *twin, tolerance, "twin");
                        continue;
                    }
                    ++refused;
                    // Refused with the pocket's valve shut or unable to pass
                    // its setting: the valve is named, by its pipe. (Linear
                    // theory alone may refuse first for the accuracy of its
                    // fitted law.)
                    const std::string valve = std::to_string(n.Valve);
                    if (answer.State.Flow.at(n.Valve) == 0 && !LogHas(log, "INVALID SOLUTION using")) {
                        EXPECT_TRUE(LogHas(log, "Pipe " + valve + ", VX") || LogHas(log, "on pipe " + valve + " "))
                            << "the valve is not named\n"
                            << LogText(log);
                    }
                }
    // Both verdicts are reached, and twins are made, or the table tests
    // one side only.
    EXPECT_GT(refused, 0);
    EXPECT_GT(verified, 0);
    EXPECT_GT(twins, 0);
    std::cout << "valve pockets: " << verified << " answers verified (" << twins << " with their twins), " << refused
              << " refused\n";
}
