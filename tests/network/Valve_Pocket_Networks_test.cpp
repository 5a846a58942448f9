// Pressure valves in pockets that shut check valves cut off: a refusal
// names the valve that cannot hold its setting, never a check valve judged
// by a joint nothing placed, nor a demand where there is none.

#include "network/Network_Class.h"

#include "Liquid_Network_Fixture.h"
#include "Pipe_Law_Check.h"
#include "support/Scripted_User_Interface.h"
#include "units/Gas_Calculations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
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

std::string LogText(const TResultsLog &log)
{
    std::string text;
    for (const std::string &line : log.Lines)
        text += line + "\n";
    return text;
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
// and Y, sizes, heights and the valve's setting all varied.
struct PocketNetwork {
    int X = 0, Y = 0, Valve = 0;
};

PocketNetwork BuildPocket(TNetwork &network, const PocketCase &c, unsigned seed)
{
    std::mt19937 random(seed);
    const auto between = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const double density = network.FluidZones[1].Fluid.density_kgs_m3;
    const double draw = (c.Gas ? between(0.005, 0.02) : between(1.0, 4.0)) / density;
    const double lowHead = c.Gas ? between(1.5, 2.2) : between(18, 28);
    const double highHead = lowHead + (c.Gas ? between(0.4, 1.2) : between(6, 16));
    const int a = c.Gas ? AddTank(network, "A", 0, 0, lowHead) : AddTank(network, "A", between(0, 3), lowHead);
    const int b = c.Gas ? AddTank(network, "B", 0, 0, highHead) : AddTank(network, "B", between(0, 3), highHead);
    const int j1 = AddSolverNode(network, "J1", Joint, between(0, 4), draw);
    const int j2 = AddSolverNode(network, "J2", Joint, between(0, 4), draw);
    PocketNetwork built;
    built.X = AddSolverNode(network, "X", Joint, between(0, 8));
    built.Y = AddSolverNode(network, "Y", Joint, between(0, 8));
    AddSolverPipe(network, a, j1, between(100, 400), between(0.1, 0.2), "PA");
    AddSolverPipe(network, b, j2, between(100, 400), between(0.1, 0.2), "PB");
    AddSolverPipe(network, j1, j2, between(200, 500), between(0.08, 0.15), "PJ");
    const auto checkValve = [&](int from, int to, const std::string &name) {
        const int pipe = AddSolverPipe(network, from, to, between(50, 200), between(0.08, 0.12), name);
        network.GetPipe(pipe).PreventBackflow = true;
        return pipe;
    };
    const int x = built.X, y = built.Y;
    switch (c.Shape) {
    case PocketShape::HangingOnInlet:
        checkValve(j1, x, "CV1");
        AddSolverPipe(network, y, j2, between(50, 200), 0.1, "PY");
        break;
    case PocketShape::HangingOnOutlet:
        AddSolverPipe(network, j2, x, between(50, 200), 0.1, "PX");
        checkValve(y, j1, "CV2");
        break;
    case PocketShape::Inside:
        checkValve(x, j1, "CV1");
        checkValve(j2, y, "CV2");
        break;
    case PocketShape::Beside:
        checkValve(x, j1, "CV1");
        checkValve(y, j2, "CV2");
        break;
    }
    built.Valve = AddSolverPipe(network, x, y, between(10, 40), 0.1, "VX");
    // The setting: a flow or a pressure within the heads around it.
    const double setting_bar_g =
        c.Gas ? between(lowHead - 0.3, highHead + 0.3) : between(lowHead - 8, highHead + 4) * density * 9.80665 / 1e5;
    AddValve(network, built.Valve, c.Valve, (c.Gas ? between(0.02, 0.08) : between(4, 12)) / density, setting_bar_g);
    return built;
}

std::string CaseName(const PocketCase &c, const PocketRun &run, unsigned seed)
{
    const char *shapes[] = {"hanging on its inlet", "hanging on its outlet", "inside", "beside"};
    const char *valves[] = {"FCV", "PRV", "BPV"};
    return std::string(c.Gas ? "gas " : "liquid ") + valves[static_cast<int>(c.Valve) % 3] + " " +
           shapes[static_cast<int>(c.Shape)] + ", method " + std::to_string(static_cast<int>(run.Method)) +
           ", equation " + std::to_string(static_cast<int>(run.Equation)) + ", seed " + std::to_string(seed);
}

} // namespace

// Generated pockets of every shape, valve and fluid, solved by every method:
// a refusal names the valve that cannot do what it is set to and never
// takes the valve's ends for demands; a verified answer meets every open
// pipe's own law at the pressures and flows it shows.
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
    int refused = 0, verified = 0;
    for (const PocketCase &c : cases)
        for (const PocketRun &run : c.Gas ? gasRuns : liquidRuns)
            for (unsigned seed = 1; seed <= 4; ++seed) {
                SCOPED_TRACE(CaseName(c, run, seed));
                TScriptedUserInterface ui;
                TNetwork network;
                SetUpRun(network, ui, c.Gas, run.Method, run.Equation);
                const PocketNetwork built = BuildPocket(network, c, seed * 7919 + static_cast<unsigned>(c.Shape));
                bool solved = false, ok = false;
                TResultsLog log, privateLog;
                network.SolveNetwork(solved, ok, log, privateLog);
                for (const auto &[node, name] : {std::pair{built.X, "X"}, std::pair{built.Y, "Y"}})
                    EXPECT_FALSE(LogHas(log, "Node " + std::to_string(node) + ", " + name + ": the pipes closed"))
                        << "a joint without demand is taken for one\n"
                        << LogText(log);
                if (solved && ok) {
                    ++verified;
                    const std::vector<std::string> misses = PipesMissingTheirLaw(network);
                    EXPECT_TRUE(misses.empty()) << misses.front() << "\n" << LogText(log);
                    // The valve's ends have no demand: what enters one leaves it.
                    const double balance_kgs = 2 * BalancesAskedOf(network).second + 1e-9;
                    for (const int node : {built.X, built.Y}) {
                        double net_kgs = 0;
                        for (int i = 1; i <= network.NodeLinksCount; ++i) {
                            const TNodeLink &link = network.NodeLinks[static_cast<std::size_t>(i)];
                            const double flow_kgs = network.GetPipe(link.PipeId).FlowUncompressed_m3s *
                                                    network.FluidZones[1].Fluid.density_kgs_m3;
                            net_kgs += link.ToNodeId == node ? flow_kgs : link.FromNodeId == node ? -flow_kgs : 0;
                        }
                        EXPECT_LE(std::fabs(net_kgs), balance_kgs)
                            << "node " << node << " makes or swallows flow\n"
                            << LogText(log);
                    }
                    continue;
                }
                ++refused;
                // Refused with the pocket's valve shut or unable to pass its
                // setting: the valve is named, by its pipe.
                const std::string valve = std::to_string(built.Valve);
                // (Linear theory alone may refuse first for the accuracy of
                // its fitted law.)
                if (network.GetPipe(built.Valve).FlowUncompressed_m3s == 0 && !LogHas(log, "INVALID SOLUTION using"))
                    EXPECT_TRUE(LogHas(log, "Pipe " + valve + ", VX") || LogHas(log, "on pipe " + valve + " "))
                        << "the valve is not named\n"
                        << LogText(log);
            }
    // Both verdicts are reached, or the table tests one side only.
    EXPECT_GT(refused, 0);
    EXPECT_GT(verified, 0);
}
