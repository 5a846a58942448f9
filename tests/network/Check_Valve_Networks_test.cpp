// Check valves (pipes that prevent backflow) in generated looped liquid
// networks: tanks at different levels on hilly ground, joints with demands,
// one to five check valves drawn either way, some behind a pump. The valve
// states the heads allow are found by brute force: every open/closed
// combination solved by the independent reference solver and judged by the
// valve rule (a closed valve's heads would not drive flow forward through it,
// an open one carries its flow forward). Every method's verified answer must
// be that state's flows and keep the rule; a method may refuse only where its
// single closing pass, made on the flows of the all-open network, cannot
// reach that state, and then names a valve.
//
// Gas networks are the same on flat ground, fed at different pressures, with
// the Weymouth law written out in the test's own helpers; there a closed
// valve holds while its inlet pressure is not above its outlet pressure.
//
// TESSARAN_CHECK_VALVE_SEEDS sets how many networks of each fluid are tried
// (default 24 liquid, a third of that gas).

#include "network/Network_Class.h"

#include "Gas_Grid_Network.h"
#include "Liquid_Network_Fixture.h"
#include "Reference_Liquid_Solver.h"
#include "support/Scripted_User_Interface.h"
#include "units/Constants.h"
#include "units/Gas_Calculations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace tessaran;
using namespace tessaran::test;

namespace {

struct CheckValveNetwork {
    unsigned Seed = 0;
    std::map<int, RefNode> Nodes;
    std::map<int, RefPipe> Pipes;
    std::vector<int> Valves; // pipe ids of the check valves
    double Density = 0, Viscosity_cP = 0;

    // The network as the program holds it.
    std::unique_ptr<TNetwork> Build() const
    {
        auto network = std::make_unique<TNetwork>();
        std::map<int, int> ids;
        for (const auto &[id, node] : Nodes) {
            if (node.Fixed) {
                ids[id] = AddTank(*network, "T" + std::to_string(id), node.Elevation_m,
                                  node.Head_m - node.Elevation_m);
            } else {
                ids[id] = AddSolverNode(*network, "J" + std::to_string(id), Joint, node.Elevation_m,
                                        node.Demand_m3s);
            }
            network->GetNode(ids[id]).x = 150 * (id % 4);
            network->GetNode(ids[id]).y = 150 * (id / 4);
        }
        for (const auto &[id, pipe] : Pipes) {
            const int made = AddSolverPipe(*network, ids.at(pipe.From), ids.at(pipe.To), pipe.Length_m,
                                           pipe.Diameter_m, "P" + std::to_string(id));
            EXPECT_EQ(made, id);
            TPipe &p = network->GetPipe(made);
            p.InnerRoughness_m = pipe.Roughness_m;
            if (pipe.PumpHead_m > 0) {
                p.PumpCount = 1;
                p.PumpUseInCalc = true;
                p.Pump.PumpType = PumpFixedHead;
                p.Pump.SetFixedHead_FluidHead_m = pipe.PumpHead_m;
            }
        }
        for (int valve : Valves)
            network->GetPipe(valve).PreventBackflow = true;
        return network;
    }
};

// Node ids and pipe ids as the program will number them: nodes in the order
// of the map, pipes likewise.
CheckValveNetwork Generate(unsigned seed)
{
    std::mt19937 random(seed);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    CheckValveNetwork n;
    n.Seed = seed;
    TNetwork probe;
    n.Density = probe.FluidZones[1].Fluid.density_kgs_m3;
    n.Viscosity_cP = probe.FluidZones[1].Fluid.centipoise;

    const int rows = 2, columns = 2 + pick(2);
    const int tanks = 2 + pick(2);
    int nextNode = 1;
    std::vector<int> joints;
    for (int j = 0; j < rows * columns; ++j) {
        // Hilly ground: joints between 0 and 12 m.
        n.Nodes[nextNode] = RefNode{false, 0, uniform(0, 12), uniform(0.005, 0.02)};
        joints.push_back(nextNode++);
    }
    std::vector<int> tankIds;
    for (int t = 0; t < tanks; ++t) {
        const double elevation = uniform(10, 40);
        n.Nodes[nextNode] = RefNode{true, elevation + uniform(1, 4), elevation, 0};
        tankIds.push_back(nextNode++);
    }
    int nextPipe = 1;
    auto pipe = [&](int a, int b, double diameter) {
        if (pick(2) == 1)
            std::swap(a, b);
        n.Pipes[nextPipe++] = RefPipe{a, b, uniform(60, 300), diameter, 0.000046};
    };
    static const double diameters[] = {0.1, 0.125, 0.15};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int here = joints[static_cast<std::size_t>(r * columns + c)];
            if (c + 1 < columns)
                pipe(here, joints[static_cast<std::size_t>(r * columns + c + 1)], diameters[pick(3)]);
            if (r + 1 < rows)
                pipe(here, joints[static_cast<std::size_t>((r + 1) * columns + c)], diameters[pick(3)]);
        }
    for (int t = 0; t < tanks; ++t)
        pipe(tankIds[static_cast<std::size_t>(t)], joints[static_cast<std::size_t>(pick(rows * columns))], 0.15);

    // One to five check valves on distinct pipes; about one in three behind
    // a pump that lifts 5 to 25 m in the pipe's own direction.
    std::vector<int> all;
    for (const auto &[id, p] : n.Pipes)
        all.push_back(id);
    std::shuffle(all.begin(), all.end(), random);
    const int valves = 1 + pick(std::min(5, static_cast<int>(all.size())));
    for (int v = 0; v < valves; ++v) {
        const int id = all[static_cast<std::size_t>(v)];
        n.Valves.push_back(id);
        if (pick(3) == 0)
            n.Pipes[id].PumpHead_m = uniform(5, 25);
    }
    std::sort(n.Valves.begin(), n.Valves.end());
    return n;
}

struct ValveState {
    std::set<int> Closed;
    std::map<int, double> Flow_m3s;
    std::map<int, double> Head_m;
};

// Solves the network with the given valves closed; nothing when that state
// has no solution (a joint cut off from every tank).
std::optional<ValveState> SolveState(const CheckValveNetwork &n, const std::set<int> &closed)
{
    ReferenceLiquidSolver reference(n.Density, n.Viscosity_cP);
    reference.Nodes = n.Nodes;
    for (const auto &[id, pipe] : n.Pipes)
        if (!closed.count(id))
            reference.Pipes[id] = pipe;
    try {
        reference.Solve();
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!(reference.LargestImbalance_m3s < 1e-10))
        return std::nullopt;
    ValveState state;
    state.Closed = closed;
    state.Flow_m3s = reference.Flow_m3s;
    for (int id : closed)
        state.Flow_m3s[id] = 0;
    for (const auto &[id, node] : reference.Nodes)
        state.Head_m[id] = node.Head_m;
    return state;
}

// How far a valve's heads would drive flow forward through it, in m.
double ForwardDrive_m(const CheckValveNetwork &n, const ValveState &state, int valve)
{
    const RefPipe &pipe = n.Pipes.at(valve);
    return state.Head_m.at(pipe.From) - state.Head_m.at(pipe.To) + pipe.PumpHead_m;
}

// Every open/closed combination of the valves, each solved and judged by
// the valve rule: a closed valve must be held shut, an open one must carry
// its flow forward.
template <typename State> struct Consistency {
    std::vector<State> Consistent;
    std::set<int> ClosedByOnePass; // the valves running backwards with all open
    bool WellPosed = true;         // no valve on the edge between its states
};

template <typename State, typename Solve, typename Flow, typename HeldShut>
Consistency<State> EveryConsistentState(const std::vector<int> &valves, Solve solve, Flow flow, HeldShut heldShut)
{
    Consistency<State> oracle;
    const int count = static_cast<int>(valves.size());
    for (int mask = 0; mask < (1 << count); ++mask) {
        std::set<int> closed;
        for (int v = 0; v < count; ++v)
            if (mask & (1 << v))
                closed.insert(valves[static_cast<std::size_t>(v)]);
        const std::optional<State> state = solve(closed);
        if (!state) {
            if (mask == 0)
                oracle.WellPosed = false;
            continue;
        }
        if (mask == 0)
            for (int valve : valves)
                if (flow(*state, valve) < 0)
                    oracle.ClosedByOnePass.insert(valve);
        bool consistent = true;
        for (int valve : valves)
            consistent = consistent && (closed.count(valve) ? heldShut(*state, valve) : flow(*state, valve) >= 0);
        if (consistent)
            oracle.Consistent.push_back(*state);
    }
    if (oracle.Consistent.size() != 1)
        oracle.WellPosed = false;
    return oracle;
}

using Oracle = Consistency<ValveState>;

Oracle BruteForce(const CheckValveNetwork &n)
{
    Oracle oracle = EveryConsistentState<ValveState>(
        n.Valves, [&n](const std::set<int> &closed) { return SolveState(n, closed); },
        [](const ValveState &state, int valve) { return state.Flow_m3s.at(valve); },
        [&n](const ValveState &state, int valve) { return ForwardDrive_m(n, state, valve) <= 0; });
    if (!oracle.WellPosed)
        return oracle;
    // A valve barely open or barely held shut, or a pipe in the band where
    // the friction law changes, leaves the answer to the tolerances.
    const ValveState &state = oracle.Consistent.front();
    double largest = 0;
    for (const auto &[id, q] : state.Flow_m3s)
        largest = std::max(largest, std::fabs(q));
    for (int valve : n.Valves) {
        if (state.Closed.count(valve) ? ForwardDrive_m(n, state, valve) > -0.05
                                      : state.Flow_m3s.at(valve) < 0.01 * largest)
            oracle.WellPosed = false;
    }
    // A joint near absolute zero is refused for that, rightly.
    for (const auto &[id, node] : n.Nodes)
        if ((state.Head_m.at(id) - node.Elevation_m) * n.Density * Gravity_ms2 / 1e5 < -0.8)
            oracle.WellPosed = false;
    for (const auto &[id, q] : state.Flow_m3s) {
        if (state.Closed.count(id))
            continue;
        const RefPipe &pipe = n.Pipes.at(id);
        const double velocity = std::fabs(q) / (3.14159265358979 * pipe.Diameter_m * pipe.Diameter_m / 4);
        const double reynolds = velocity * pipe.Diameter_m * n.Density / (n.Viscosity_cP / 1000);
        if (reynolds < 5000)
            oracle.WellPosed = false;
    }
    return oracle;
}

struct MethodAnswer {
    bool Verified = false;
    std::map<int, double> Flow_m3s; // along each pipe as generated
    std::map<int, double> Head_m;   // at each node
    TResultsLog Log;
};

// Tight: the linear start balanced closely (as linear theory alone always
// is here) and, for the default method, a final loop balance a hundred
// times finer than its own.
MethodAnswer SolveWith(const CheckValveNetwork &n, TMethodOfSolution method, bool tight = false)
{
    TScriptedUserInterface ui;
    ui.Answers.assign(400, true); // every reversal of an ordinary pipe is agreed to
    auto network = n.Build();
    network->UserInterface = &ui;
    network->ConfigOptions.MethodOfSolution = method;
    auto &parameters = network->ConfigOptions.CalculationParameters;
    if (method == LinearTheoryOnly || tight) {
        parameters[LinearTheoryFlowBalanceStopAdjustKgPerSec] = 1e-9;
        parameters[LinearTheoryFlowBalanceStopRatioKgPerSec] = 1e-8;
    }
    if (tight)
        parameters[NewtonDarcyFromLinearMinLoopHeadBalanceFinalBar] /= 100;
    MethodAnswer answer;
    bool solved = false, ok = false;
    TResultsLog privateLog;
    network->SolveNetwork(solved, ok, answer.Log, privateLog);
    answer.Verified = solved && ok;
    for (const auto &[id, pipe] : n.Pipes) {
        int from = 0, to = 0;
        network->GetFromAndToNodeIds(id, from, to);
        answer.Flow_m3s[id] = (from == pipe.From ? 1 : -1) * network->GetPipe(id).FlowUncompressed_m3s;
    }
    for (const auto &[id, node] : n.Nodes)
        answer.Head_m[id] = network->GetNode(id).Pressure_Bar_g * 1e5 / (n.Density * Gravity_ms2) + node.Elevation_m;
    return answer;
}

bool NamesAValve(const std::vector<int> &valves, const TResultsLog &log)
{
    for (const std::string &line : log.Lines)
        for (int valve : valves)
            for (const std::string &name : {"Pipe " + std::to_string(valve) + ", ",
                                            "Prevent BackFlow in Pipe " + std::to_string(valve) + " "})
                if (line.find(name) != std::string::npos)
                    return true;
    return false;
}

std::string LogText(const TResultsLog &log)
{
    std::string text;
    for (const std::string &line : log.Lines)
        text += line + "\n";
    return text;
}

int SeedCount()
{
    const char *text = std::getenv("TESSARAN_CHECK_VALVE_SEEDS");
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : 24;
}

TEST(CheckValveNetworks, EveryVerifiedAnswerIsTheStateTheHeadsAllow)
{
    int judged = 0, verified = 0, refused = 0;
    for (unsigned seed = 1; judged < SeedCount() && seed < 20u * static_cast<unsigned>(SeedCount()); ++seed) {
        const CheckValveNetwork n = Generate(seed);
        const Oracle oracle = BruteForce(n);
        if (!oracle.WellPosed)
            continue;
        ++judged;
        const ValveState &right = oracle.Consistent.front();
        const bool onePassReaches = oracle.ClosedByOnePass == right.Closed;
        double largest = 0;
        for (const auto &[id, q] : right.Flow_m3s)
            largest = std::max(largest, std::fabs(q));

        for (const TMethodOfSolution method : {LinearTheoryThenNewton, EstimateDischargeNewtonOnly, LinearTheoryOnly}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", method " + std::to_string(static_cast<int>(method)));
            const MethodAnswer answer = SolveWith(n, method);
            if (!answer.Verified) {
                ++refused;
                // Linear theory alone may fall short of the final balance.
                if (method != LinearTheoryOnly) {
                    EXPECT_FALSE(onePassReaches) << "a reachable state was refused\n" << LogText(answer.Log);
                }
                if (!onePassReaches) {
                    EXPECT_TRUE(NamesAValve(n.Valves, answer.Log)) << LogText(answer.Log);
                }
                continue;
            }
            ++verified;
            for (const auto &[id, q] : right.Flow_m3s)
                EXPECT_NEAR(answer.Flow_m3s.at(id), q, 1e-3 * largest) << "pipe " << id << "\n" << LogText(answer.Log);
            for (int valve : n.Valves) {
                const double q = answer.Flow_m3s.at(valve);
                EXPECT_GE(q, 0.0) << "valve " << valve << " runs backwards";
                if (q == 0) {
                    const RefPipe &pipe = n.Pipes.at(valve);
                    EXPECT_LE(answer.Head_m.at(pipe.From) - answer.Head_m.at(pipe.To) + pipe.PumpHead_m, 1e-3)
                        << "valve " << valve << " is held shut against heads that open it";
                }
            }
        }
    }
    EXPECT_EQ(judged, SeedCount());
    EXPECT_GT(verified, 0);
    std::cout << "check valve networks: " << judged << " judged, " << verified << " answers verified, " << refused
              << " refused\n";
}

// --- Gas ----------------------------------------------------------------------------------

struct GasNode {
    bool Fixed = false;
    double Pressure_bar_g = 0; // given for a supply, solved for a joint
    double Demand_kgs = 0;
};

struct GasPipe {
    int From = 0, To = 0;
    double Length_m = 0, Diameter_m = 0;
};

void SetUpGas(TNetwork &network)
{
    network.FluidZones[1].Fluid.SetToAir();
    network.ConfigOptions.MethodOfCalculationCompressible = WeymouthIsothermalFlowEquation;
    network.ConfigOptions.ZCompressibilityModel = IdealGasLawModel;
    gasStandardConditions(network.ConfigOptions.GasFlowTemperaturePressureModel, network.GasModel_Std_Temp_degrees_k,
                          network.GasModel_Std_Pressure_Pa_a);
}

struct GasCheckValveNetwork {
    std::map<int, GasNode> Nodes;
    std::map<int, GasPipe> Pipes;
    std::vector<int> Valves;

    std::unique_ptr<TNetwork> Build() const
    {
        auto network = std::make_unique<TNetwork>();
        SetUpGas(*network);
        for (const auto &[id, node] : Nodes) {
            TNode n;
            n.NodeType = node.Fixed ? Tank : Joint;
            n.Name = "N" + std::to_string(id);
            n.x = 150 * (id % 4);
            n.y = 150 * (id / 4);
            const int made = network->AddNode(n);
            EXPECT_EQ(made, id);
            TNode &added = network->GetNode(made);
            if (node.Fixed) {
                added.Surface_Pressure_Bar_g = node.Pressure_bar_g;
                added.Pressure_Bar_g = node.Pressure_bar_g;
            } else {
                added.JointDemandUseFlowType = MassFlow;
                added.JointDischarge_kgs = node.Demand_kgs;
                added.SetAllJointInFlowOutFlowVolumetricMassAndGasFlowsEquivalent(
                    network->FluidZones[1].Fluid, network->ConfigOptions.Atmosphere_bar_a,
                    network->ConfigOptions.GasFlowTemperaturePressureModel);
            }
        }
        for (const auto &[id, pipe] : Pipes) {
            TPipe p;
            p.Name = "P" + std::to_string(id);
            p.Length_m = pipe.Length_m;
            p.InnerDiameter_m = pipe.Diameter_m;
            p.InnerRoughness_m = 0.000046;
            p.FluidZoneIndex = 1;
            EXPECT_EQ(network->AddPipeLink(pipe.From, pipe.To, p), id);
        }
        for (int valve : Valves)
            network->GetPipe(valve).PreventBackflow = true;
        return network;
    }
};

GasCheckValveNetwork GenerateGas(unsigned seed)
{
    std::mt19937 random(seed);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    GasCheckValveNetwork n;
    const int rows = 2, columns = 2 + pick(2), supplies = 2 + pick(2);
    int nextNode = 1;
    std::vector<int> joints, feeds;
    for (int j = 0; j < rows * columns; ++j) {
        n.Nodes[nextNode] = GasNode{false, 0, uniform(0.01, 0.04)};
        joints.push_back(nextNode++);
    }
    for (int s = 0; s < supplies; ++s) {
        n.Nodes[nextNode] = GasNode{true, uniform(1.0, 3.0), 0};
        feeds.push_back(nextNode++);
    }
    int nextPipe = 1;
    auto pipe = [&](int a, int b, double diameter) {
        if (pick(2) == 1)
            std::swap(a, b);
        n.Pipes[nextPipe++] = GasPipe{a, b, uniform(100, 400), diameter};
    };
    static const double diameters[] = {0.08, 0.1, 0.15};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int here = joints[static_cast<std::size_t>(r * columns + c)];
            if (c + 1 < columns)
                pipe(here, joints[static_cast<std::size_t>(r * columns + c + 1)], diameters[pick(3)]);
            if (r + 1 < rows)
                pipe(here, joints[static_cast<std::size_t>((r + 1) * columns + c)], diameters[pick(3)]);
        }
    for (int feed : feeds)
        pipe(feed, joints[static_cast<std::size_t>(pick(rows * columns))], 0.1);
    std::vector<int> all;
    for (const auto &[id, p] : n.Pipes)
        all.push_back(id);
    std::shuffle(all.begin(), all.end(), random);
    const int valves = 1 + pick(4);
    n.Valves.assign(all.begin(), all.begin() + valves);
    std::sort(n.Valves.begin(), n.Valves.end());
    return n;
}

struct GasState {
    std::set<int> Closed;
    std::map<int, double> Flow_kgs;
    std::map<int, double> Pressure_bar_g;
};

// Newton on the joint pressures with a numerical Jacobian and a halving
// step, the Weymouth flows written out in the test's helpers.
std::optional<GasState> SolveGasState(const GasCheckValveNetwork &n, const std::set<int> &closed)
{
    TNetwork probe;
    SetUpGas(probe);
    std::map<int, TPipe> pipes;
    for (const auto &[id, pipe] : n.Pipes) {
        if (closed.count(id))
            continue;
        pipes[id].Length_m = pipe.Length_m;
        pipes[id].InnerDiameter_m = pipe.Diameter_m;
    }
    std::vector<int> joints;
    std::map<int, int> index;
    std::map<int, double> p;
    double lowest = 1e300;
    for (const auto &[id, node] : n.Nodes) {
        p[id] = node.Pressure_bar_g;
        if (node.Fixed) {
            lowest = std::min(lowest, node.Pressure_bar_g);
        } else {
            index[id] = static_cast<int>(joints.size());
            joints.push_back(id);
        }
    }
    for (int id : joints)
        p[id] = lowest * 0.9;
    auto residuals = [&](const std::map<int, double> &at) {
        std::vector<double> r(joints.size(), 0.0);
        for (std::size_t j = 0; j < joints.size(); ++j)
            r[j] = -n.Nodes.at(joints[j]).Demand_kgs;
        for (const auto &[id, tpipe] : pipes) {
            const GasPipe &pipe = n.Pipes.at(id);
            const double m = WeymouthMassFlow_kgs(probe, tpipe, at.at(pipe.From), at.at(pipe.To));
            if (index.count(pipe.From))
                r[static_cast<std::size_t>(index[pipe.From])] -= m;
            if (index.count(pipe.To))
                r[static_cast<std::size_t>(index[pipe.To])] += m;
        }
        return r;
    };
    auto norm = [](const std::vector<double> &r) {
        double largest = 0;
        for (double v : r)
            largest = std::max(largest, std::fabs(v));
        return largest;
    };
    const std::size_t size = joints.size();
    std::vector<double> r = residuals(p);
    for (int iteration = 0; iteration < 300 && norm(r) > 1e-13; ++iteration) {
        std::vector<std::vector<double>> jacobian(size, std::vector<double>(size));
        for (std::size_t k = 0; k < size; ++k) {
            const double step = 1e-7;
            std::map<int, double> up = p, down = p;
            up[joints[k]] += step;
            down[joints[k]] -= step;
            const std::vector<double> ru = residuals(up), rd = residuals(down);
            for (std::size_t j = 0; j < size; ++j)
                jacobian[j][k] = (ru[j] - rd[j]) / (2 * step);
        }
        // Gaussian elimination with partial pivoting.
        std::vector<double> b = r;
        for (std::size_t k = 0; k < size; ++k) {
            std::size_t pivot = k;
            for (std::size_t i = k + 1; i < size; ++i)
                if (std::fabs(jacobian[i][k]) > std::fabs(jacobian[pivot][k]))
                    pivot = i;
            std::swap(jacobian[k], jacobian[pivot]);
            std::swap(b[k], b[pivot]);
            if (jacobian[k][k] == 0)
                return std::nullopt;
            for (std::size_t i = k + 1; i < size; ++i) {
                const double factor = jacobian[i][k] / jacobian[k][k];
                for (std::size_t j = k; j < size; ++j)
                    jacobian[i][j] -= factor * jacobian[k][j];
                b[i] -= factor * b[k];
            }
        }
        std::vector<double> change(size);
        for (std::size_t i = size; i-- > 0;) {
            double sum = b[i];
            for (std::size_t j = i + 1; j < size; ++j)
                sum -= jacobian[i][j] * change[j];
            change[i] = sum / jacobian[i][i];
        }
        double factor = 1;
        for (int halving = 0; halving < 40; ++halving, factor /= 2) {
            std::map<int, double> next = p;
            for (std::size_t j = 0; j < size; ++j)
                next[joints[j]] -= factor * change[j];
            const std::vector<double> rn = residuals(next);
            if (norm(rn) < norm(r)) {
                p = next;
                r = rn;
                break;
            }
        }
    }
    if (!(norm(r) < 1e-11))
        return std::nullopt;
    GasState state;
    state.Closed = closed;
    state.Pressure_bar_g = p;
    for (const auto &[id, pipe] : n.Pipes)
        state.Flow_kgs[id] = closed.count(id) ? 0.0
                                              : WeymouthMassFlow_kgs(probe, pipes.at(id), p.at(pipe.From), p.at(pipe.To));
    for (const auto &[id, pressure] : p)
        if (pressure + probe.ConfigOptions.Atmosphere_bar_a <= 0.2)
            return std::nullopt;
    return state;
}

using GasOracle = Consistency<GasState>;

GasOracle BruteForceGas(const GasCheckValveNetwork &n)
{
    GasOracle oracle = EveryConsistentState<GasState>(
        n.Valves, [&n](const std::set<int> &closed) { return SolveGasState(n, closed); },
        [](const GasState &state, int valve) { return state.Flow_kgs.at(valve); },
        [&n](const GasState &state, int valve) {
            const GasPipe &pipe = n.Pipes.at(valve);
            return state.Pressure_bar_g.at(pipe.From) <= state.Pressure_bar_g.at(pipe.To);
        });
    if (!oracle.WellPosed)
        return oracle;
    const GasState &state = oracle.Consistent.front();
    double largest = 0;
    for (const auto &[id, m] : state.Flow_kgs)
        largest = std::max(largest, std::fabs(m));
    for (int valve : n.Valves) {
        const GasPipe &pipe = n.Pipes.at(valve);
        if (state.Closed.count(valve)
                ? state.Pressure_bar_g.at(pipe.From) - state.Pressure_bar_g.at(pipe.To) > -0.005
                : state.Flow_kgs.at(valve) < 0.02 * largest)
            oracle.WellPosed = false;
    }
    return oracle;
}

TEST(CheckValveNetworks, EveryVerifiedGasAnswerIsTheStateThePressuresAllow)
{
    const int wanted = std::max(1, SeedCount() / 3);
    int judged = 0, verified = 0, refused = 0;
    for (unsigned seed = 1; judged < wanted && seed < 30u * static_cast<unsigned>(wanted); ++seed) {
        const GasCheckValveNetwork n = GenerateGas(seed);
        const GasOracle oracle = BruteForceGas(n);
        if (!oracle.WellPosed)
            continue;
        ++judged;
        const GasState &right = oracle.Consistent.front();
        const bool onePassReaches = oracle.ClosedByOnePass == right.Closed;
        double largest = 0;
        for (const auto &[id, m] : right.Flow_kgs)
            largest = std::max(largest, std::fabs(m));
        for (const TMethodOfSolution method : {CompressibleNodeAdjust, CompressibleFlowAdjust}) {
            SCOPED_TRACE("gas seed " + std::to_string(seed) + ", method " + std::to_string(static_cast<int>(method)));
            TScriptedUserInterface ui;
            ui.Answers.assign(400, true);
            auto network = n.Build();
            network->UserInterface = &ui;
            network->ConfigOptions.MethodOfSolution = method;
            bool solved = false, ok = false;
            TResultsLog log, privateLog;
            network->SolveNetwork(solved, ok, log, privateLog);
            if (!(solved && ok)) {
                ++refused;
                EXPECT_FALSE(onePassReaches) << "a reachable state was refused\n" << LogText(log);
                if (!onePassReaches) {
                    EXPECT_TRUE(NamesAValve(n.Valves, log)) << LogText(log);
                }
                continue;
            }
            ++verified;
            const double density = network->FluidZones[1].Fluid.density_kgs_m3;
            for (const auto &[id, m] : right.Flow_kgs) {
                int from = 0, to = 0;
                network->GetFromAndToNodeIds(id, from, to);
                const double got = (from == n.Pipes.at(id).From ? 1 : -1) * network->GetPipe(id).FlowUncompressed_m3s *
                                   density;
                EXPECT_NEAR(got, m, 2e-3 * largest) << "pipe " << id << "\n" << LogText(log);
                if (std::count(n.Valves.begin(), n.Valves.end(), id)) {
                    EXPECT_GE(got, 0.0) << "valve " << id << " runs backwards";
                    if (got == 0) {
                        EXPECT_LE(network->GetNode(from).Pressure_Bar_g - network->GetNode(to).Pressure_Bar_g, 1e-4)
                            << "valve " << id << " is held shut against pressures that open it";
                    }
                }
            }
        }
    }
    EXPECT_EQ(judged, wanted);
    EXPECT_GT(verified, 0);
    std::cout << "gas check valve networks: " << judged << " judged, " << verified << " answers verified, "
              << refused << " refused\n";
}

} // namespace

// --- The reported kinds, each on a small network ------------------------------------------

namespace {

// Liquid: joint A, 4.5 m up, fed from a tank at 25 m; joint B at ground
// level fed from a tank at 22 m; a check valve from A to B; and a check
// valve from B to a tank at 40 m, drawn against the flow that tank would
// push in. With everything open both valves run backwards. Shutting both
// at once leaves A's head about 3 m above B's, yet A's pressure below B's:
// the valve from A to B must open, as it does with only the other shut.
// The high tank stands either on a hill at 35 m (its pressure below B's)
// or on the ground (its pressure above B's, so that a comparison of
// pressures would pass both shut valves).
struct TwoValveNetwork : CheckValveNetwork {
    static constexpr int A = 1, B = 2, High = 5, ValveAB = 2, ValveUp = 4;
    explicit TwoValveNetwork(double highTankElevation_m)
    {
        TNetwork probe;
        Density = probe.FluidZones[1].Fluid.density_kgs_m3;
        Viscosity_cP = probe.FluidZones[1].Fluid.centipoise;
        Nodes[A] = RefNode{false, 0, 4.5, 0.005};
        Nodes[B] = RefNode{false, 0, 0, 0.01};
        Nodes[3] = RefNode{true, 25, 20, 0};
        Nodes[4] = RefNode{true, 22, 2, 0};
        Nodes[High] = RefNode{true, 40, highTankElevation_m, 0};
        Pipes[1] = RefPipe{3, A, 200, 0.15, 0.000046};
        Pipes[ValveAB] = RefPipe{A, B, 100, 0.1, 0.000046};
        Pipes[3] = RefPipe{4, B, 300, 0.15, 0.000046};
        Pipes[ValveUp] = RefPipe{B, High, 100, 0.15, 0.000046};
        Valves = {ValveAB, ValveUp};
    }
};

} // namespace

TEST(CheckValveNetworks, AValveShutAgainstHeadsThatOpenItIsNeverVerified)
{
    for (const double highTankElevation_m : {35.0, 0.0}) {
        SCOPED_TRACE("high tank at " + std::to_string(highTankElevation_m) + " m");
        const TwoValveNetwork n(highTankElevation_m);
        const Oracle oracle = BruteForce(n);
        ASSERT_EQ(oracle.Consistent.size(), 1u);
        const ValveState &right = oracle.Consistent.front();
        ASSERT_EQ(right.Closed, (std::set<int>{TwoValveNetwork::ValveUp}));
        ASSERT_EQ(oracle.ClosedByOnePass, (std::set<int>{TwoValveNetwork::ValveAB, TwoValveNetwork::ValveUp}));
        // Both shut: A's head is above B's while its pressure is below.
        const std::optional<ValveState> bothShut = SolveState(n, oracle.ClosedByOnePass);
        ASSERT_TRUE(bothShut);
        EXPECT_GT(ForwardDrive_m(n, *bothShut, TwoValveNetwork::ValveAB), 1.0);
        EXPECT_LT(bothShut->Head_m.at(TwoValveNetwork::A) - 4.5, bothShut->Head_m.at(TwoValveNetwork::B));
        EXPECT_EQ(bothShut->Head_m.at(TwoValveNetwork::B) < n.Nodes.at(TwoValveNetwork::High).Head_m -
                                                                 highTankElevation_m,
                  highTankElevation_m == 0);

        // The default method, at its own tolerances and at tight ones, shuts
        // both at once, and refuses, naming the valve.
        for (const bool tight : {false, true}) {
            SCOPED_TRACE(tight ? "tight tolerances" : "default tolerances");
            const MethodAnswer newton = SolveWith(n, LinearTheoryThenNewton, tight);
            EXPECT_FALSE(newton.Verified) << LogText(newton.Log);
            const std::string named = "Pipe 2, P2: closed to prevent backflow, but the heads at its ends would "
                                      "drive flow forward through it";
            EXPECT_TRUE(std::any_of(newton.Log.Lines.begin(), newton.Log.Lines.end(),
                                    [&](const std::string &line) { return line.rfind(named, 0) == 0; }))
                << LogText(newton.Log);
            EXPECT_FALSE(std::count(newton.Log.Lines.begin(), newton.Log.Lines.end(),
                                    "Prevent BackFlow in Pipe 2 verified ok against start and end node pressures."));
        }

        // The discharge method shuts one valve at a time and finds the answer.
        const MethodAnswer discharge = SolveWith(n, EstimateDischargeNewtonOnly);
        EXPECT_TRUE(discharge.Verified) << LogText(discharge.Log);
        if (!discharge.Verified)
            continue;
        double largest = 0;
        for (const auto &[id, q] : right.Flow_m3s)
            largest = std::max(largest, std::fabs(q));
        for (const auto &[id, q] : right.Flow_m3s)
            EXPECT_NEAR(discharge.Flow_m3s.at(id), q, 1e-4 * largest) << "pipe " << id;
    }
}

// Generated networks on which a method once gave a wrong answer as verified
// or refused a right one: the discharge method with flow backwards through a
// check valve, turned round by the final reversal (6), with a valve its walk
// shut on approximate flows that the heads open (2), or with its walk
// shutting the valves of both tanks' pipes on approximate flows and so
// leaving nothing to solve (730); the default method with a valve shut
// against heads that open it (657); node adjust with backflow through a
// valve (gas 59); flow adjust refusing what its node-adjust start had found
// (gas 1).
TEST(CheckValveNetworks, ReportedNetworksAreSolvedRight)
{
    for (const unsigned seed : {2u, 6u, 730u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const CheckValveNetwork n = Generate(seed);
        const Oracle oracle = BruteForce(n);
        ASSERT_TRUE(oracle.WellPosed);
        const MethodAnswer answer = SolveWith(n, EstimateDischargeNewtonOnly);
        EXPECT_TRUE(answer.Verified) << LogText(answer.Log);
        if (!answer.Verified)
            continue;
        double largest = 0;
        for (const auto &[id, q] : oracle.Consistent.front().Flow_m3s)
            largest = std::max(largest, std::fabs(q));
        for (const auto &[id, q] : oracle.Consistent.front().Flow_m3s)
            EXPECT_NEAR(answer.Flow_m3s.at(id), q, 1e-3 * largest) << "pipe " << id;
        for (int valve : n.Valves)
            for (const std::string &line : answer.Log.Lines)
                EXPECT_NE(line, "  Pipe " + std::to_string(valve) + " direction changed to show positive flow.");
    }
    {
        // Valve 7 runs backwards with every valve open, so the single closing
        // pass shuts it with valves 1 and 2; its inlet then stands 4.9 m of
        // head above its outlet, though at a lower pressure. The heads allow
        // only valves 1 and 2 shut, which the pass cannot reach: refused,
        // naming the valve.
        const CheckValveNetwork n = Generate(657);
        const Oracle oracle = BruteForce(n);
        ASSERT_TRUE(oracle.WellPosed);
        ASSERT_EQ(oracle.Consistent.front().Closed, (std::set<int>{1, 2}));
        ASSERT_EQ(oracle.ClosedByOnePass, (std::set<int>{1, 2, 7}));
        for (const bool tight : {false, true}) {
            SCOPED_TRACE(tight ? "seed 657, tight tolerances" : "seed 657, default tolerances");
            const MethodAnswer newton = SolveWith(n, LinearTheoryThenNewton, tight);
            EXPECT_FALSE(newton.Verified) << LogText(newton.Log);
            const std::string named = "Pipe 7, P7: closed to prevent backflow, but the heads at its ends would "
                                      "drive flow forward through it";
            EXPECT_TRUE(std::any_of(newton.Log.Lines.begin(), newton.Log.Lines.end(),
                                    [&](const std::string &line) { return line.rfind(named, 0) == 0; }))
                << LogText(newton.Log);
        }
    }
    for (const auto &[seed, method] : {std::pair{59u, CompressibleNodeAdjust}, std::pair{1u, CompressibleFlowAdjust}}) {
        SCOPED_TRACE("gas seed " + std::to_string(seed));
        const GasCheckValveNetwork n = GenerateGas(seed);
        const GasOracle oracle = BruteForceGas(n);
        ASSERT_TRUE(oracle.WellPosed);
        TScriptedUserInterface ui;
        ui.Answers.assign(400, true);
        auto network = n.Build();
        network->UserInterface = &ui;
        network->ConfigOptions.MethodOfSolution = method;
        bool solved = false, ok = false;
        TResultsLog log, privateLog;
        network->SolveNetwork(solved, ok, log, privateLog);
        ASSERT_TRUE(solved && ok) << LogText(log);
        const double density = network->FluidZones[1].Fluid.density_kgs_m3;
        double largest = 0;
        for (const auto &[id, m] : oracle.Consistent.front().Flow_kgs)
            largest = std::max(largest, std::fabs(m));
        for (const auto &[id, m] : oracle.Consistent.front().Flow_kgs) {
            int from = 0, to = 0;
            network->GetFromAndToNodeIds(id, from, to);
            EXPECT_NEAR((from == n.Pipes.at(id).From ? 1 : -1) * network->GetPipe(id).FlowUncompressed_m3s * density, m,
                        2e-3 * largest)
                << "pipe " << id;
        }
    }
}
