// Check valves (pipes that prevent backflow) in generated looped liquid
// networks: tanks at different levels on hilly ground, joints with demands,
// one to five check valves drawn either way, some behind a pump. Some
// networks also carry a joint without demand between two check valves, a
// chain of them, a standby pump station (two pumps side by side or in
// series, a check valve in each pump's pipe and one on its main, or on its
// main only; pumps of fixed head or with curves) whose pumps may or may not
// lift into the network, or a pressure-reducing or back-pressure valve with
// a check valve beside it or in a pocket between two. Every shape of station
// is also drawn on purpose, delivering and standing off, and so are stations
// of two to four curve pumps that differ in speed or wear, with valves in the
// pumps' pipes, on the main, both or none; and beside the grid two or three
// pressure valves in a line, side by side, or one feeding a pair.
//
// Two oracles judge every method's answer. The valve states the heads allow
// are found by brute force: every open/closed combination solved by the
// independent reference solver and judged by the valve rule (a closed valve's
// heads would not drive flow forward through it, an open one carries its
// flow forward; a joint the closed valves cut off from everything may stand
// at any head they all hold against). Every verified answer must be that
// state's flows and keep the rule; a method may refuse only where its single
// closing pass, made on the flows of the all-open network, cannot reach that
// state, and then names a valve. The twin is the same network with the
// answer's shut pipes and the joints they cut off deleted: the same method
// must give it the same flows and pressures within the tolerance asked; and
// where the twin of the closing the method makes is verified and its flows
// keep every valve's rule, the method must not refuse.
//
// Gas networks are the same on flat ground, fed at different pressures, some
// with a joint between two check valves, under the Weymouth law (whose states
// a brute force written out in the test's own helpers finds too) and the
// complete isothermal equation (judged by the twin), by node adjust and flow
// adjust at their own flow balances and at 1e-8 kg/s; there a closed valve
// holds while its inlet pressure is not above its outlet pressure. A gas
// method may refuse where the twin of its closing is refused too, or breaks
// a valve's rule (a pipe left without flow, which node adjust cannot balance
// finely, does); a refusal after a closing names a valve.
//
// TESSARAN_CHECK_VALVE_SEEDS sets how many networks of each fluid are tried
// (default 24 liquid, a third of that gas).

#include "network/Network_Class.h"

#include "Gas_Grid_Network.h"
#include "Liquid_Network_Fixture.h"
#include "Check_Valve_Oracles.h"
#include "Reference_Liquid_Solver.h"
#include "platform/Stream.h"
#include "support/Scripted_User_Interface.h"
#include "units/Constants.h"
#include "units/Gas_Calculations.h"
#include "support/Test_Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace tessaran;
using namespace tessaran::test;

namespace {

// --- Liquid -------------------------------------------------------------------------------

// What a generated network carries besides its grid and its valves.
enum class Extra { None, BetweenValves, PumpStation, ReducingValve, BackPressureValve, Chain, PressureValvePocket };

// How a pump station is drawn: two pumps side by side or one after the
// other, with a check valve in each pump's pipe and on the main or on the
// main alone, pumps of fixed head or with curves, and a shut-off head above
// the lift into the grid (it delivers) or below it (it stands rightly off).
struct StationShape {
    bool InSeries = false;
    bool MainValveOnly = false;
    bool CurvePumps = false;
    bool Lifts = false;

    std::string Name() const
    {
        return std::string(CurvePumps ? "curve" : "fixed-head") + (InSeries ? " pumps in series" : " pumps side by side") +
               (MainValveOnly ? ", a valve on the main only" : ", a valve in each pump and on the main") +
               (Lifts ? ", delivering" : ", off");
    }
    static std::vector<StationShape> Every()
    {
        std::vector<StationShape> shapes;
        for (const bool curve : {false, true})
            for (const bool series : {false, true})
                for (const bool mainOnly : {false, true})
                    for (const bool lifts : {false, true})
                        shapes.push_back(StationShape{series, mainOnly, curve, lifts});
        return shapes;
    }
};

struct CheckValveNetwork {
    unsigned Seed = 0;
    Extra Kind = Extra::None;
    StationShape Station;
    int StationMain = 0; // the pipe from the pump station into the grid
    std::map<int, RefNode> Nodes;
    std::map<int, RefPipe> Pipes;
    std::vector<int> Valves; // pipe ids of the check valves
    double Density = 0, Viscosity_cP = 0;

    using Built = BuiltNetwork;

    // The network as the program holds it, without the pipes and nodes left
    // out (a twin).
    Built BuildWithout(const std::set<int> &leftOutPipes, const std::set<int> &leftOutNodes) const
    {
        Built built;
        built.Network = std::make_unique<TNetwork>();
        TNetwork &network = *built.Network;
        for (const auto &[id, node] : Nodes) {
            if (leftOutNodes.count(id))
                continue;
            const int made = node.Fixed ? AddTank(network, "T" + std::to_string(id), node.Elevation_m,
                                                  node.Head_m - node.Elevation_m)
                                        : AddSolverNode(network, "J" + std::to_string(id), Joint, node.Elevation_m,
                                                        std::max(node.Demand_m3s, 0.0),
                                                        std::max(-node.Demand_m3s, 0.0));
            built.NodeIds[id] = made;
            network.GetNode(made).x = 150 * (id % 4);
            network.GetNode(made).y = 150 * (id / 4);
        }
        for (const auto &[id, pipe] : Pipes) {
            if (leftOutPipes.count(id) || leftOutNodes.count(pipe.From) || leftOutNodes.count(pipe.To))
                continue;
            const int made = AddSolverPipe(network, built.NodeIds.at(pipe.From), built.NodeIds.at(pipe.To),
                                           pipe.Length_m, pipe.Diameter_m, "P" + std::to_string(id));
            built.PipeIds[id] = made;
            TPipe &p = network.GetPipe(made);
            p.InnerRoughness_m = pipe.Roughness_m;
            if (pipe.PumpCurveFall > 0) {
                // Four points on the curve, to half the shut-off head.
                TPump pump;
                pump.PumpType = PumpFixedSpeed;
                pump.Speed_rpm = 1450;
                const double halfHeadFlow_m3s = std::sqrt(pipe.PumpHead_m / 2 / pipe.PumpCurveFall);
                for (int i = 0; i < 4; ++i) {
                    const double q = halfHeadFlow_m3s * i / 3;
                    pump.AddPumpCurvePointFlowm3s(q, pipe.PumpHead_m - pipe.PumpCurveFall * q * q, 70, 2, Density);
                }
                p.AddPump(pump);
                p.PumpUseInCalc = true;
            } else if (pipe.PumpHead_m > 0) {
                p.PumpCount = 1;
                p.PumpUseInCalc = true;
                p.Pump.PumpType = PumpFixedHead;
                p.Pump.SetFixedHead_FluidHead_m = pipe.PumpHead_m;
            }
            if (pipe.Control != RefControl::None)
                AddValve(network, made, pipe.Control == RefControl::ReducesPressure ? PRV : BPV, 0,
                         pipe.Setting_m * Density * Gravity_ms2 / 1e5);
            p.PreventBackflow = std::count(Valves.begin(), Valves.end(), id) > 0;
        }
        return built;
    }
    std::unique_ptr<TNetwork> Build() const { return BuildWithout({}, {}).AsGenerated(); }

    std::map<int, PipeEnds> Ends() const
    {
        std::map<int, PipeEnds> ends;
        for (const auto &[id, pipe] : Pipes)
            ends[id] = PipeEnds{pipe.From, pipe.To, pipe.PumpHead_m};
        return ends;
    }
};

// Node ids and pipe ids as the program will number them: nodes in the order
// of the map, pipes likewise. Without extras the networks are those the
// generated test has always drawn; extras come with fewer valves of the
// grid's own.
CheckValveNetwork Generate(unsigned seed, Extra extra = Extra::None,
                           const std::optional<StationShape> &stationShape = std::nullopt)
{
    std::mt19937 random(seed);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    CheckValveNetwork n;
    n.Seed = seed;
    n.Kind = extra;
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

    // One to five check valves on distinct pipes (one to three beside an
    // extra); about one in three behind a pump that lifts 5 to 25 m in the
    // pipe's own direction.
    std::vector<int> all;
    for (const auto &[id, p] : n.Pipes)
        all.push_back(id);
    std::shuffle(all.begin(), all.end(), random);
    const int valves =
        1 + pick(std::min(extra == Extra::None ? 5 : extra == Extra::Chain ? 1 : 3, static_cast<int>(all.size())));
    for (int v = 0; v < valves; ++v) {
        const int id = all[static_cast<std::size_t>(v)];
        n.Valves.push_back(id);
        if (pick(3) == 0)
            n.Pipes[id].PumpHead_m = uniform(5, 25);
    }
    if (extra == Extra::None) {
        std::sort(n.Valves.begin(), n.Valves.end());
        return n;
    }

    // The extras are placed against the heads of the grid with every pipe
    // open, so that they can go either way.
    ReferenceLiquidSolver open(n.Density, n.Viscosity_cP);
    open.Nodes = n.Nodes;
    open.Pipes = n.Pipes;
    open.Solve();
    const int at = joints[static_cast<std::size_t>(pick(rows * columns))];
    const double headThere = open.Nodes.at(at).Head_m;
    auto addValve = [&](int from, int to, double length, double diameter, double pumpHead = 0) {
        n.Pipes[nextPipe] = RefPipe{from, to, length, diameter, 0.000046, pumpHead};
        n.Valves.push_back(nextPipe);
        return nextPipe++;
    };
    // Another grid joint than the one the extra is placed at.
    const auto anotherJoint = [&] {
        const int other = joints[static_cast<std::size_t>(pick(rows * columns))];
        return other != at ? other
                           : joints[static_cast<std::size_t>(
                                 (std::find(joints.begin(), joints.end(), at) - joints.begin() + 1) % joints.size())];
    };
    switch (extra) {
    case Extra::Chain: {
        // Three to six check valves in a row, a joint without demand
        // between each two, from the grid joint to another or to a tank,
        // drawn either way.
        const int count = 3 + pick(4);
        std::vector<int> chain{at};
        for (int k = 0; k + 1 < count; ++k) {
            n.Nodes[nextNode] = RefNode{false, 0, uniform(0, 12), 0};
            chain.push_back(nextNode++);
        }
        chain.push_back(pick(3) == 0 ? tankIds[static_cast<std::size_t>(pick(tanks))] : anotherJoint());
        if (pick(2) == 1)
            std::reverse(chain.begin(), chain.end());
        for (std::size_t k = 0; k + 1 < chain.size(); ++k)
            addValve(chain[k], chain[k + 1], uniform(40, 120), 0.1);
        break;
    }
    case Extra::PressureValvePocket: {
        // A pressure-reducing or back-pressure valve between two check
        // valves, from the grid joint to another, each check valve drawn
        // either way; its setting either side of the heads around it.
        const int other = anotherJoint();
        const int inlet = nextNode++, outlet = nextNode++;
        n.Nodes[inlet] = RefNode{false, 0, uniform(0, 12), 0};
        n.Nodes[outlet] = RefNode{false, 0, uniform(0, 12), 0};
        RefPipe valve{inlet, outlet, uniform(10, 30), 0.1, 0.000046};
        valve.Control = pick(2) == 0 ? RefControl::ReducesPressure : RefControl::HoldsBackPressure;
        const int held = valve.Control == RefControl::ReducesPressure ? outlet : inlet;
        valve.Setting_m = std::max(2.0, headThere + uniform(-10, 10) - n.Nodes.at(held).Elevation_m);
        n.Pipes[nextPipe++] = valve;
        if (pick(2) == 1)
            addValve(at, inlet, uniform(40, 120), 0.1);
        else
            addValve(inlet, at, uniform(40, 120), 0.1);
        if (pick(2) == 1)
            addValve(outlet, other, uniform(40, 120), 0.1);
        else
            addValve(other, outlet, uniform(40, 120), 0.1);
        break;
    }
    case Extra::BetweenValves: {
        // A joint without demand between two grid joints, with a check valve
        // each side drawn either way.
        const int other = anotherJoint();
        const int between = nextNode++;
        n.Nodes[between] = RefNode{false, 0, uniform(0, 12), 0};
        if (pick(2) == 1)
            addValve(at, between, uniform(60, 200), 0.1), addValve(between, other, uniform(60, 200), 0.1);
        else
            addValve(other, between, uniform(60, 200), 0.1), addValve(between, at, uniform(60, 200), 0.1);
        break;
    }
    case Extra::PumpStation: {
        // Two pumps from a sump, each through its own check valve, into the
        // station's joint, and a check valve on the main into the grid. Their
        // shut-off head lies below the lift into the grid (the station stands
        // rightly off) or well above it.
        const double sumpElevation = uniform(0, 3);
        const int sump = nextNode++;
        n.Nodes[sump] = RefNode{true, sumpElevation + uniform(1, 2), sumpElevation, 0};
        const double lift = std::max(2.0, headThere - n.Nodes.at(sump).Head_m);
        // Drawn by chance, unless a shape is asked for; the draws are made
        // either way, so that the other values stay as they were.
        n.Station.Lifts = pick(2) == 1;
        const int layout = pick(3); // side by side; in series; in series, a valve on the main only
        n.Station.InSeries = layout != 0;
        n.Station.MainValveOnly = layout == 2;
        n.Station.CurvePumps = seed / 7 % 2 == 1;
        if (stationShape)
            n.Station = *stationShape;
        const int station = nextNode++;
        n.Nodes[station] = RefNode{false, 0, uniform(0, 3), 0};
        const double shutOffHead = lift * (n.Station.Lifts ? uniform(1.3, 1.8) : uniform(0.3, 0.8));
        auto pumpPipe = [&](int from, int to, double head) {
            if (n.Station.MainValveOnly)
                n.Pipes[nextPipe++] = RefPipe{from, to, 20, 0.1, 0.000046, head};
            else
                addValve(from, to, 20, 0.1, head);
        };
        if (!n.Station.InSeries) {
            for (int pump = 0; pump < 2; ++pump)
                pumpPipe(sump, station, shutOffHead);
        } else {
            // Each of the two pumps in series lifts half.
            const int between = nextNode++;
            n.Nodes[between] = RefNode{false, 0, uniform(0, 3), 0};
            pumpPipe(sump, between, shutOffHead / 2);
            pumpPipe(between, station, shutOffHead / 2);
        }
        n.StationMain = addValve(station, at, uniform(50, 150), 0.15);
        // Every other station's pumps have curves falling to half their
        // shut-off head at 10 to 30 l/s (drawn last, so that the stations of
        // fixed head stay as they were).
        if (n.Station.CurvePumps) {
            const double halfHeadFlow_m3s = uniform(0.01, 0.03);
            for (auto &[id, p] : n.Pipes)
                if (p.From == sump || p.To == station)
                    if (p.PumpHead_m > 0)
                        p.PumpCurveFall = p.PumpHead_m / 2 / (halfHeadFlow_m3s * halfHeadFlow_m3s);
        }
        break;
    }
    case Extra::ReducingValve:
    case Extra::BackPressureValve: {
        // A pressure-reducing valve from the grid to a joint with a demand,
        // which a tank may also feed through a check valve drawn against it;
        // or a back-pressure valve from a joint fed by a high tank into the
        // grid, which may also drain through a check valve drawn against it
        // into a low tank. The tank's head lies either side of the held
        // joint's, so that the check valve runs backwards with everything
        // open, or not.
        const bool reducing = extra == Extra::ReducingValve;
        const int held = nextNode++;
        const double elevation = uniform(0, 5);
        n.Nodes[held] = RefNode{false, 0, elevation, reducing ? uniform(0.005, 0.015) : 0};
        const double heldHead =
            reducing ? elevation + (headThere - elevation) * uniform(0.3, 0.6) : headThere + uniform(6, 12);
        const int tank = nextNode++;
        const double tankHead = heldHead + uniform(-6, 6);
        n.Nodes[tank] = RefNode{true, tankHead, tankHead - uniform(1, 4), 0};
        RefPipe valve{reducing ? at : held, reducing ? held : at, uniform(10, 30), 0.15, 0.000046};
        valve.Control = reducing ? RefControl::ReducesPressure : RefControl::HoldsBackPressure;
        valve.Setting_m = heldHead - elevation;
        n.Pipes[nextPipe++] = valve;
        if (!reducing) {
            const int feed = nextNode++;
            const double feedHead = heldHead + uniform(5, 15);
            n.Nodes[feed] = RefNode{true, feedHead, feedHead - 2, 0};
            n.Pipes[nextPipe++] = RefPipe{feed, held, uniform(60, 200), 0.15, 0.000046};
        }
        addValve(held, tank, uniform(60, 200), 0.1);
        break;
    }
    case Extra::None:
        break;
    }
    std::sort(n.Valves.begin(), n.Valves.end());
    return n;
}

// Solves the network with the given valves closed: the joints they cut off
// are placed as the program shows them. Nothing when that state has no
// solution (a demand cut off from every tank).
std::optional<ValveState> SolveState(const CheckValveNetwork &n, const std::set<int> &closed)
{
    const std::optional<std::set<int>> cutOff = CutOffBy(n, closed);
    if (!cutOff)
        return std::nullopt;
    ReferenceLiquidSolver reference(n.Density, n.Viscosity_cP);
    for (const auto &[id, node] : n.Nodes)
        if (!cutOff->count(id))
            reference.Nodes[id] = node;
    for (const auto &[id, pipe] : n.Pipes)
        if (!closed.count(id) && !cutOff->count(pipe.From) && !cutOff->count(pipe.To))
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
    state.CutOff = *cutOff;
    for (const auto &[id, pipe] : n.Pipes)
        state.Flow[id] = reference.Flow_m3s.count(id) ? reference.Flow_m3s.at(id) : 0.0;
    for (const auto &[id, node] : reference.Nodes)
        state.Value[id] = node.Head_m;
    state.HoldMargin = PlaceCutOffJoints(state.Value, *cutOff, n.Ends(), closed);
    return state;
}

// A pressure valve's flow and its own loss in a state (the program refuses
// a valve that would have to pass flow backwards or add pressure).
struct PressureValveState {
    double Flow_m3s = 0, Loss_m = 0;
    bool CutOff = false; // in a pocket the shut check valves cut off: it stands at rest
    // Its inlet side joined to no tank but through the valve itself: it
    // passes nothing, and would fully close.
    bool FedByNothing = false;
};

// Each pressure valve's, by pipe id.
std::map<int, PressureValveState> PressureValvesOf(const CheckValveNetwork &n, const ValveState &state)
{
    std::map<int, PressureValveState> valves;
    for (const auto &[id, pipe] : n.Pipes) {
        if (pipe.Control == RefControl::None)
            continue;
        ReferenceLiquidSolver reference(n.Density, n.Viscosity_cP);
        const double q = state.Flow.at(id);
        std::set<int> shut = state.Closed;
        shut.insert(id);
        const std::optional<std::set<int>> behind = CutOffBy(n, shut);
        valves[id] = PressureValveState{q,
                                        state.Value.at(pipe.From) - state.Value.at(pipe.To) -
                                            reference.FrictionLoss_m(pipe, q),
                                        state.CutOff.count(pipe.From) > 0, behind && behind->count(pipe.From) > 0};
    }
    return valves;
}

using Oracle = Consistency;

// The closing as the program makes it: the valves of pumps running
// backwards are shut first, round by round, and the other valves once, on
// the flows left when no pump runs backwards behind its valve. Where a later
// round had both a pump and other valves to shut and that closing reaches no
// consistent state, it starts again and shuts the others before any further
// pump. It reaches the right state where it shuts that state's valves.
void CloseAsTheProgramDoes(const CheckValveNetwork &n, Oracle &oracle)
{
    const auto close = [&](bool othersBeforeFurtherPumps, bool &orderMattered) {
        std::set<int> closed, othersWithAllOpen;
        bool othersClosed = false;
        for (;;) {
            const std::optional<ValveState> state = SolveState(n, closed);
            if (!state)
                break;
            std::set<int> pumps, others;
            for (const int valve : n.Valves)
                if (!closed.count(valve) && state->Flow.at(valve) < 0)
                    (n.Pipes.at(valve).PumpHead_m > 0 ? pumps : others).insert(valve);
            if (closed.empty())
                othersWithAllOpen = others;
            // Until the others are shut, so are those that ran backwards with
            // every valve open and carry nothing forward now.
            if (!othersClosed)
                for (const int valve : othersWithAllOpen)
                    if (!closed.count(valve) && state->Flow.at(valve) <= 1e-9 * LargestFlow(state->Flow))
                        others.insert(valve);
            const bool choice = !closed.empty() && !othersClosed && !pumps.empty() && !others.empty();
            orderMattered = orderMattered || choice;
            const bool shuttingOthers = choice && othersBeforeFurtherPumps;
            const std::set<int> &shut = shuttingOthers     ? others
                                        : !pumps.empty()   ? pumps
                                        : othersClosed     ? std::set<int>()
                                                           : others;
            if (shut.empty())
                break;
            othersClosed = othersClosed || shuttingOthers || pumps.empty();
            closed.insert(shut.begin(), shut.end());
        }
        return closed;
    };
    const auto reaches = [&](const std::set<int> &closed) {
        return std::any_of(oracle.Consistent.begin(), oracle.Consistent.end(),
                           [&](const ValveState &state) { return state.Closed == closed; });
    };
    bool orderMattered = false;
    oracle.ClosedByOnePass = close(false, orderMattered);
    oracle.OnePassReaches = reaches(oracle.ClosedByOnePass);
    if (!oracle.OnePassReaches && orderMattered) {
        oracle.ClosedByOnePass = close(true, orderMattered);
        oracle.OnePassReaches = reaches(oracle.ClosedByOnePass);
    }
}

// Whether a pipe with flow in a state runs where the friction law changes
// (a Reynolds number below 5000): there its loss may fall as its flow grows,
// and a head difference have more than one flow.
bool AnyPipeInTheFrictionBand(const CheckValveNetwork &n, const ValveState &state)
{
    for (const auto &[id, q] : state.Flow) {
        const RefPipe &pipe = n.Pipes.at(id);
        // A dead end carries no flow in any law's band.
        if (state.Closed.count(id) || state.CutOff.count(pipe.From) || state.CutOff.count(pipe.To) ||
            pipe.Control != RefControl::None || std::fabs(q) <= 1e-6 * LargestFlow(state.Flow))
            continue;
        const double velocity = std::fabs(q) / (3.14159265358979 * pipe.Diameter_m * pipe.Diameter_m / 4);
        const double reynolds = velocity * pipe.Diameter_m * n.Density / (n.Viscosity_cP / 1000);
        if (reynolds < 5000)
            return true;
    }
    return false;
}

Oracle BruteForce(const CheckValveNetwork &n)
{
    Oracle oracle =
        EveryConsistentState(n.Valves, [&n](const std::set<int> &closed) { return SolveState(n, closed); });
    if (!oracle.WellPosed)
        return oracle;
    CloseAsTheProgramDoes(n, oracle);
    // A valve barely open or barely held shut, or a pipe in the band where
    // the friction law changes, leaves the answer to the tolerances.
    const ValveState &state = oracle.Right();
    if (!KeepsEveryValveWithRoom(state, n.Valves, 0.05) ||
        !std::all_of(n.Valves.begin(), n.Valves.end(), [&](int valve) {
            return state.Closed.count(valve) || state.Flow.at(valve) >= 0.01 * LargestFlow(state.Flow);
        }))
        oracle.WellPosed = false;
    // A joint near absolute zero is refused for that, rightly.
    for (const auto &[id, node] : n.Nodes)
        if ((state.Value.at(id) - node.Elevation_m) * n.Density * Gravity_ms2 / 1e5 < -0.8)
            oracle.WellPosed = false;
    if (AnyPipeInTheFrictionBand(n, state))
        oracle.WellPosed = false;
    // A pressure valve that would pass flow backwards or add pressure is
    // refused; one near either edge is left to the tolerances.
    for (const auto &[id, valve] : PressureValvesOf(n, state))
        if (!valve.CutOff && !(valve.Flow_m3s > 0.02 * LargestFlow(state.Flow) && valve.Loss_m > 0.5))
            oracle.WellPosed = false;
    // The single closing may shut only the check valve past a pressure valve's
    // pocket, leaving the pocket hanging without flow on the other, open one:
    // the same flows as with the pocket cut off, but the valve is judged, and
    // at a setting it cannot meet without adding pressure it is refused as
    // such. So is a valve the closing leaves hanging on its shut inlet valve
    // alone: fed by nothing, it would fully close, whatever its setting. That
    // closing reaches no answer the method may give.
    for (const ValveState &reached : oracle.Consistent)
        if (reached.Closed == oracle.ClosedByOnePass)
            for (const auto &[id, valve] : PressureValvesOf(n, reached)) {
                if (valve.CutOff)
                    continue;
                if (valve.Loss_m < -0.5 || valve.FedByNothing)
                    oracle.OnePassReaches = false;
                else if (valve.Loss_m < 0.5)
                    oracle.WellPosed = false;
            }
    return oracle;
}

// Tight: the linear start balanced closely (as linear theory alone always
// is here) and, for the default method, a final loop balance a hundred
// times finer than its own.
void SetLiquidTolerances(TNetwork &network, TMethodOfSolution method, bool tight)
{
    network.ConfigOptions.MethodOfSolution = method;
    auto &parameters = network.ConfigOptions.CalculationParameters;
    if (method == LinearTheoryOnly || tight) {
        parameters[LinearTheoryFlowBalanceStopAdjustKgPerSec] = 1e-9;
        parameters[LinearTheoryFlowBalanceStopRatioKgPerSec] = 1e-8;
    }
    if (tight)
        parameters[NewtonDarcyFromLinearMinLoopHeadBalanceFinalBar] /= 100;
}

struct LiquidRun {
    TMethodOfSolution Method = LinearTheoryThenNewton;
    bool Tight = false;
    bool Fine = false; // every flow balance at 1e-8 kg/s, the start as fine
};

// Solves the network, or its twin without the pipes and nodes given, or the
// network with its check valves drawn as plain pipes.
MethodAnswer SolveLiquid(const CheckValveNetwork &n, const LiquidRun &run, const std::set<int> &leftOutPipes = {},
                         const std::set<int> &leftOutNodes = {}, AnswerTolerance *tolerance = nullptr)
{
    TScriptedUserInterface ui;
    ui.Answers.assign(400, true); // every reversal of an ordinary pipe is agreed to
    CheckValveNetwork::Built built = n.BuildWithout(leftOutPipes, leftOutNodes);
    TNetwork &network = *built.Network;
    network.UserInterface = &ui;
    SetLiquidTolerances(network, run.Method, run.Tight);
    if (run.Fine)
        AskFineBalances(network);
    if (tolerance)
        *tolerance = LiquidTolerance(network);
    MethodAnswer answer = SolveAndRead(built, n.Pipes, false);
    for (const auto &[id, pressure] : answer.Pressure_bar_g)
        answer.State.Value[id] = pressure * 1e5 / (n.Density * Gravity_ms2) + n.Nodes.at(id).Elevation_m;
    return answer;
}

MethodAnswer SolveWith(const CheckValveNetwork &n, TMethodOfSolution method, bool tight = false)
{
    return SolveLiquid(n, LiquidRun{method, tight});
}

// The twin leaves out, besides the closed pipes and the joints they cut off,
// the joints the closing leaves at rest behind them, and places those at
// the head their pumps stand them at.
std::optional<MethodAnswer> LiquidTwin(const CheckValveNetwork &n, const LiquidRun &run, const std::set<int> &closed,
                                       AnswerTolerance &tolerance)
{
    return TwinOf(n, run, closed, tolerance,
                  [](const CheckValveNetwork &network, const LiquidRun &r, const std::set<int> &pipes,
                     const std::set<int> &nodes, AnswerTolerance &t) {
                      return SolveLeavingOutJointsAtRest(network, pipes, nodes, [&](const std::set<int> &leftOut) {
                          MethodAnswer twin = SolveLiquid(network, r, pipes, leftOut, &t);
                          for (const auto &[joint, hangsOff] : JointsAtRestBehind(network, pipes))
                              twin.Pressure_bar_g[joint] =
                                  (twin.State.Value.at(hangsOff.first) + hangsOff.second -
                                   network.Nodes.at(joint).Elevation_m) *
                                  network.Density * Gravity_ms2 / 1e5;
                          return twin;
                      });
                  });
}

// The extras the generated liquid test draws, in turn.
Extra ExtraOfSeed(unsigned seed)
{
    static const Extra extras[] = {Extra::None,          Extra::BetweenValves,     Extra::PumpStation,
                                   Extra::ReducingValve, Extra::BackPressureValve, Extra::Chain,
                                   Extra::PressureValvePocket};
    return extras[seed % 7];
}

// What the generated liquid tests count: networks judged, answers verified
// (and their twins), answers refused, and verified answers of each kind
// worth counting.
struct LiquidTally {
    int Judged = 0, Verified = 0, Refused = 0, Twins = 0;
    std::map<std::string, int> Kinds;
};

// Every method's answer on a network the brute force judges well posed,
// held against both oracles.
void JudgeEveryMethod(const CheckValveNetwork &n, const Oracle &oracle, LiquidTally &tally)
{
    static const LiquidRun runs[] = {{LinearTheoryThenNewton, false},
                                     {LinearTheoryThenNewton, true},
                                     {EstimateDischargeNewtonOnly, false},
                                     {LinearTheoryOnly, false}};
    ++tally.Judged;
    const ValveState &right = oracle.Right();
    const bool onePassReaches = oracle.OnePassReaches;
    const double largest = LargestFlow(right.Flow);
    auto &kinds = tally.Kinds;

    for (const LiquidRun &run : runs) {
        SCOPED_TRACE("seed " + std::to_string(n.Seed) + ", method " + std::to_string(static_cast<int>(run.Method)) +
                     (run.Tight ? ", tight" : ""));
        const MethodAnswer answer = SolveLiquid(n, run);
        if (!answer.Verified) {
            ++tally.Refused;
            // Linear theory alone may fall short of the final balance,
            // but no more so than on the twin.
            if (run.Method != LinearTheoryOnly) {
                EXPECT_FALSE(onePassReaches) << "a reachable state was refused\n" << LogText(answer.Log);
            }
            // Nor may a method refuse the closing whose twin it verifies
            // with every valve kept.
            AnswerTolerance tolerance;
            const std::optional<MethodAnswer> twin = LiquidTwin(n, run, oracle.ClosedByOnePass, tolerance);
            EXPECT_FALSE(twin && twin->Verified && KeepsEveryValveWithRoom(twin->State, n.Valves, 0.05))
                << "the twin of the single closing is verified and keeps every valve\n"
                << LogText(answer.Log);
            if (!onePassReaches) {
                EXPECT_TRUE(NamesAValve(n.Valves, answer.Log)) << LogText(answer.Log);
            }
            continue;
        }
        ++tally.Verified;
        for (const auto &[id, q] : right.Flow)
            EXPECT_NEAR(answer.State.Flow.at(id), q, 1e-3 * largest) << "pipe " << id << "\n"
                                                                    << LogText(answer.Log);
        for (int valve : n.Valves) {
            EXPECT_GE(answer.State.Flow.at(valve), 0.0) << "valve " << valve << " runs backwards";
            if (answer.State.Flow.at(valve) == 0) {
                const RefPipe &pipe = n.Pipes.at(valve);
                EXPECT_LE(answer.State.Value.at(pipe.From) - answer.State.Value.at(pipe.To) + pipe.PumpHead_m, 1e-3)
                    << "valve " << valve << " is held shut against heads that open it";
            }
        }
        if (!right.CutOff.empty())
            ++kinds[n.Kind == Extra::PumpStation           ? "station off"
                    : n.Kind == Extra::Chain               ? "chain shut"
                    : n.Kind == Extra::PressureValvePocket ? "pressure valve pocket shut"
                                                           : "joint between shut valves"];
        if (n.Kind == Extra::PumpStation && n.Station.MainValveOnly)
            ++kinds[n.Station.Lifts ? "station with a valve on its main only, lifting"
                                    : "station with a valve on its main only, off"];
        if (n.Kind == Extra::PumpStation && n.Station.Lifts)
            ++kinds["station lifting"];
        if (n.Kind == Extra::PumpStation && n.Station.CurvePumps)
            ++kinds[right.CutOff.empty() ? "curve station delivering" : "curve station off"];
        if (n.Kind == Extra::ReducingValve || n.Kind == Extra::BackPressureValve)
            ++kinds[oracle.ClosedByOnePass.empty() ? "pressure valve" : "pressure valve beside a closing"];

        // The twin of the answer's shut pipes.
        if (answer.State.Closed.empty())
            continue;
        AnswerTolerance tolerance;
        const std::optional<MethodAnswer> twin = LiquidTwin(n, run, answer.State.Closed, tolerance);
        ASSERT_TRUE(twin);
        ++tally.Twins;
        EXPECT_TRUE(twin->Verified) << LogText(twin->Log);
        if (twin->Verified)
            ExpectTwinAgrees(answer, *twin, tolerance, "twin");
    }
}

void PrintTally(const char *what, const LiquidTally &tally)
{
    std::cout << what << ": " << tally.Judged << " judged, " << tally.Verified << " answers verified ("
              << tally.Twins << " with their twins), " << tally.Refused << " refused";
    std::cout << ";";
    for (const auto &[kind, count] : tally.Kinds)
        std::cout << " " << kind << " " << count << ";";
    std::cout << "\n";
}

TEST(CheckValveNetworks, EveryVerifiedAnswerIsTheStateTheHeadsAllow)
{
    LiquidTally tally;
    for (unsigned seed = 1; tally.Judged < SeedCount() && seed < 40u * static_cast<unsigned>(SeedCount()); ++seed) {
        const CheckValveNetwork n = Generate(seed, ExtraOfSeed(seed));
        const Oracle oracle = BruteForce(n);
        if (!oracle.WellPosed)
            continue;
        JudgeEveryMethod(n, oracle, tally);
    }
    EXPECT_EQ(tally.Judged, SeedCount());
    EXPECT_GT(tally.Verified, 0);
    // Every shape of pump station is judged on purpose below.
    if (SeedCount() >= 24) {
        for (const char *kind :
             {"joint between shut valves", "pressure valve beside a closing", "chain shut", "pressure valve pocket shut"})
            EXPECT_GT(tally.Kinds[kind], 0) << kind;
    }
    PrintTally("check valve networks", tally);
}

// Every shape of pump station, drawn on purpose into generated grids until
// one (or, with more seeds asked, one for every 24) is judged in which the
// heads the brute force finds have the station doing as drawn: delivering,
// or standing off behind its shut main.
TEST(CheckValveNetworks, EveryPumpStationShapeIsJudgedDeliveringAndOff)
{
    const int wanted = std::max(1, SeedCount() / 24);
    LiquidTally tally;
    for (const StationShape &shape : StationShape::Every()) {
        SCOPED_TRACE(shape.Name());
        int judged = 0;
        for (unsigned seed = 1; judged < wanted && seed < 60u * static_cast<unsigned>(wanted); ++seed) {
            const CheckValveNetwork n = Generate(seed, Extra::PumpStation, shape);
            const Oracle oracle = BruteForce(n);
            if (!oracle.WellPosed || (oracle.Right().Flow.at(n.StationMain) > 0) != shape.Lifts)
                continue;
            ++judged;
            ++tally.Kinds[shape.Name()];
            JudgeEveryMethod(n, oracle, tally);
        }
        EXPECT_EQ(judged, wanted) << "too few networks of this shape are judged";
    }
    PrintTally("pump stations", tally);
}

// --- Gas ----------------------------------------------------------------------------------

struct GasNode {
    bool Fixed = false;
    double Pressure_bar_g = 0; // given for a supply, solved for a joint
    double Demand_kgs = 0;
    double Elevation_m = 0;
};

struct GasPipe {
    int From = 0, To = 0;
    double Length_m = 0, Diameter_m = 0;
};

bool HasDemand(const GasNode &node) { return node.Demand_kgs != 0; }

void SetUpGas(TNetwork &network, TMethodOfCalculationCompressible equation = WeymouthIsothermalFlowEquation)
{
    network.FluidZones[1].Fluid.SetToAir();
    network.ConfigOptions.MethodOfCalculationCompressible = equation;
    network.ConfigOptions.ZCompressibilityModel = IdealGasLawModel;
    gasStandardConditions(network.ConfigOptions.GasFlowTemperaturePressureModel, network.GasModel_Std_Temp_degrees_k,
                          network.GasModel_Std_Pressure_Pa_a);
}

struct GasCheckValveNetwork {
    unsigned Seed = 0;
    bool BetweenValves = false;
    std::map<int, GasNode> Nodes;
    std::map<int, GasPipe> Pipes;
    std::vector<int> Valves;
    std::map<int, std::pair<TControlType, double>> PressureValves; // by pipe: its type and setting in bar g

    using Built = BuiltNetwork;

    Built BuildWithout(const std::set<int> &leftOutPipes, const std::set<int> &leftOutNodes,
                       TMethodOfCalculationCompressible equation = WeymouthIsothermalFlowEquation) const
    {
        Built built;
        built.Network = std::make_unique<TNetwork>();
        TNetwork &network = *built.Network;
        SetUpGas(network, equation);
        for (const auto &[id, node] : Nodes) {
            if (leftOutNodes.count(id))
                continue;
            TNode n;
            n.NodeType = node.Fixed ? Tank : Joint;
            n.Name = "N" + std::to_string(id);
            n.x = 150 * (id % 4);
            n.y = 150 * (id / 4);
            const int made = network.AddNode(n);
            built.NodeIds[id] = made;
            TNode &added = network.GetNode(made);
            added.Elevation_m = node.Elevation_m;
            if (node.Fixed) {
                added.Surface_Pressure_Bar_g = node.Pressure_bar_g;
                added.Pressure_Bar_g = node.Pressure_bar_g;
            } else {
                added.JointDemandUseFlowType = MassFlow;
                added.JointDischarge_kgs = std::max(node.Demand_kgs, 0.0);
                added.JointSupply_kgs = std::max(-node.Demand_kgs, 0.0);
                added.SetAllJointInFlowOutFlowVolumetricMassAndGasFlowsEquivalent(
                    network.FluidZones[1].Fluid, network.ConfigOptions.Atmosphere_bar_a,
                    network.ConfigOptions.GasFlowTemperaturePressureModel);
            }
        }
        for (const auto &[id, pipe] : Pipes) {
            if (leftOutPipes.count(id) || leftOutNodes.count(pipe.From) || leftOutNodes.count(pipe.To))
                continue;
            TPipe p;
            p.Name = "P" + std::to_string(id);
            p.Length_m = pipe.Length_m;
            p.InnerDiameter_m = pipe.Diameter_m;
            p.InnerRoughness_m = 0.000046;
            p.FluidZoneIndex = 1;
            const int made = network.AddPipeLink(built.NodeIds.at(pipe.From), built.NodeIds.at(pipe.To), p);
            built.PipeIds[id] = made;
            network.GetPipe(made).PreventBackflow = std::count(Valves.begin(), Valves.end(), id) > 0;
            if (const auto valve = PressureValves.find(id); valve != PressureValves.end())
                AddValve(network, made, valve->second.first, 0, valve->second.second);
        }
        return built;
    }
    std::unique_ptr<TNetwork> Build() const { return BuildWithout({}, {}).AsGenerated(); }

    std::map<int, PipeEnds> Ends() const
    {
        std::map<int, PipeEnds> ends;
        for (const auto &[id, pipe] : Pipes)
            ends[id] = PipeEnds{pipe.From, pipe.To, 0};
        return ends;
    }
};

// Without a joint between valves, the networks the generated gas test has
// always drawn.
GasCheckValveNetwork GenerateGas(unsigned seed, bool betweenValves = false)
{
    std::mt19937 random(seed);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    GasCheckValveNetwork n;
    n.Seed = seed;
    n.BetweenValves = betweenValves;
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
    const int valves = betweenValves ? pick(2) : 1 + pick(4);
    n.Valves.assign(all.begin(), all.begin() + valves);
    if (betweenValves) {
        // One to three joints without demand in a row between a grid joint
        // and a supply or another grid joint, with a check valve each side
        // of each drawn either way.
        const int a = joints[static_cast<std::size_t>(pick(rows * columns))];
        int b = pick(2) == 0 ? feeds[static_cast<std::size_t>(pick(supplies))]
                             : joints[static_cast<std::size_t>(pick(rows * columns))];
        if (b == a)
            b = feeds.front();
        const int between = 1 + pick(3);
        int previous = a;
        for (int k = 0; k <= between; ++k) {
            const int next = k < between ? nextNode++ : b;
            if (k < between)
                n.Nodes[next] = GasNode{false, 0, 0};
            pipe(previous, next, 0.1);
            n.Valves.push_back(nextPipe - 1);
            previous = next;
        }
    }
    std::sort(n.Valves.begin(), n.Valves.end());
    return n;
}

// Newton on the joint pressures with a numerical Jacobian and a halving
// step, the Weymouth flows written out in the test's helpers. The joints the
// closed valves cut off are placed as the program shows them.
std::optional<ValveState> SolveGasState(const GasCheckValveNetwork &n, const std::set<int> &closed)
{
    const std::optional<std::set<int>> cutOff = CutOffBy(n, closed);
    if (!cutOff)
        return std::nullopt;
    TNetwork probe;
    SetUpGas(probe);
    std::map<int, TPipe> pipes;
    for (const auto &[id, pipe] : n.Pipes) {
        if (closed.count(id) || cutOff->count(pipe.From) || cutOff->count(pipe.To))
            continue;
        pipes[id].Length_m = pipe.Length_m;
        pipes[id].InnerDiameter_m = pipe.Diameter_m;
    }
    std::vector<int> joints;
    std::map<int, int> index;
    std::map<int, double> p;
    double lowest = 1e300;
    for (const auto &[id, node] : n.Nodes) {
        if (cutOff->count(id))
            continue;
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
    ValveState state;
    state.Closed = closed;
    state.CutOff = *cutOff;
    state.Value = p;
    for (const auto &[id, pipe] : n.Pipes)
        state.Flow[id] = pipes.count(id) ? WeymouthMassFlow_kgs(probe, pipes.at(id), p.at(pipe.From), p.at(pipe.To))
                                         : 0.0;
    for (const auto &[id, pressure] : p)
        if (pressure + probe.ConfigOptions.Atmosphere_bar_a <= 0.2)
            return std::nullopt;
    state.HoldMargin = PlaceCutOffJoints(state.Value, *cutOff, n.Ends(), closed);
    return state;
}

using GasOracle = Consistency;

GasOracle BruteForceGas(const GasCheckValveNetwork &n)
{
    GasOracle oracle = EveryConsistentState(
        n.Valves, [&n](const std::set<int> &closed) { return SolveGasState(n, closed); });
    if (!oracle.WellPosed)
        return oracle;
    const ValveState &state = oracle.Right();
    if (!KeepsEveryValveWithRoom(state, n.Valves, 0.005) ||
        !std::all_of(n.Valves.begin(), n.Valves.end(), [&](int valve) {
            return state.Closed.count(valve) || state.Flow.at(valve) >= 0.02 * LargestFlow(state.Flow);
        }))
        oracle.WellPosed = false;
    return oracle;
}

std::string GasRunName(const GasRun &run)
{
    const char *equation = run.Equation == WeymouthIsothermalFlowEquation      ? ", Weymouth"
                           : run.Equation == PanhandleAIsomthermalFlowEquation ? ", Panhandle A"
                           : run.Equation == PanhandleBIsomthermalFlowEquation ? ", Panhandle B"
                                                                               : ", complete";
    return std::string(run.Method == CompressibleNodeAdjust ? "node adjust" : "flow adjust") + equation +
           (run.Fine ? ", 1e-8 kg/s" : "");
}

// The joints of a gas answer left hanging on an open check valve that
// carries nothing: joints without demand, not cut off by the valves the
// closing shut (as its log names them), every pipe at which is shut or
// carries no more than the flow balance set.
std::set<int> HangingJoints(const GasCheckValveNetwork &n, const MethodAnswer &answer, double balance_kgs)
{
    std::set<int> shut;
    for (const int valve : n.Valves)
        if (LogHasLineStarting(answer.Log, ">>> BACKFLOW prevented in Pipe " + std::to_string(valve) + ", "))
            shut.insert(valve);
    std::set<int> hanging;
    const std::optional<std::set<int>> cutOff = CutOffBy(n, shut);
    for (const auto &[id, node] : n.Nodes) {
        if (node.Fixed || HasDemand(node) || (cutOff && cutOff->count(id)))
            continue;
        bool still = true, onAnOpenValve = false;
        for (const auto &[pipeId, pipe] : n.Pipes) {
            if (pipe.From != id && pipe.To != id)
                continue;
            const bool open = !shut.count(pipeId);
            still = still && (!open || std::fabs(answer.State.Flow.at(pipeId)) <= balance_kgs);
            onAnOpenValve = onAnOpenValve ||
                            (open && std::count(n.Valves.begin(), n.Valves.end(), pipeId) > 0);
        }
        if (still && onAnOpenValve)
            hanging.insert(id);
    }
    return hanging;
}

constexpr double FineFlowBalance_kgs = 1e-8;

// Node adjust and flow adjust under each equation given, each at its own
// flow balance and at 1e-8 kg/s.
std::vector<GasRun> EveryGasRun(std::initializer_list<TMethodOfCalculationCompressible> equations)
{
    std::vector<GasRun> runs;
    for (const auto equation : equations)
        for (const auto method : {CompressibleNodeAdjust, CompressibleFlowAdjust})
            for (const bool fine : {false, true})
                runs.push_back(GasRun{method, equation, fine});
    return runs;
}

// The equations the generated gas test and the hanging-joint fixture run.
const std::initializer_list<TMethodOfCalculationCompressible> FourGasEquations = {
    WeymouthIsothermalFlowEquation, CompleteIsothermalFlowEquation, PanhandleAIsomthermalFlowEquation,
    PanhandleBIsomthermalFlowEquation};

void SetGasTolerances(TNetwork &network, const GasRun &run)
{
    network.ConfigOptions.MethodOfSolution = run.Method;
    if (run.Fine) {
        network.ConfigOptions.CalculationParameters[CompressibleNodeAdjustMinFlowBalanceKgPerSec] = FineFlowBalance_kgs;
        network.ConfigOptions.CalculationParameters[CompressibleFlowAdjustMinFlowBalanceKgPerSec] = FineFlowBalance_kgs;
        network.ConfigOptions.CalculationParameters[CompressibleFlowAdjustInitialNodeBalanceSolutionMinFlowBalanceKgPerSec] =
            FineFlowBalance_kgs;
    }
}

// The flow balance a gas run is asked to meet at every joint, in kg/s.
double GasFlowBalance_kgs(const GasRun &run)
{
    TNetwork probe;
    SetGasTolerances(probe, run);
    const auto &parameters = probe.ConfigOptions.CalculationParameters;
    return run.Method == CompressibleNodeAdjust ? parameters[CompressibleNodeAdjustMinFlowBalanceKgPerSec]
                                                : parameters[CompressibleFlowAdjustMinFlowBalanceKgPerSec];
}

// Solves the gas network, or its twin, or the network with its check valves
// drawn as plain pipes.
MethodAnswer SolveGas(const GasCheckValveNetwork &n, const GasRun &run, const std::set<int> &leftOutPipes = {},
                      const std::set<int> &leftOutNodes = {}, bool valvesAsPipes = false,
                      AnswerTolerance *tolerance = nullptr)
{
    TScriptedUserInterface ui;
    ui.Answers.assign(400, true);
    GasCheckValveNetwork::Built built = n.BuildWithout(leftOutPipes, leftOutNodes, run.Equation);
    TNetwork &network = *built.Network;
    network.UserInterface = &ui;
    SetGasTolerances(network, run);
    if (valvesAsPipes)
        for (const auto &[id, made] : built.PipeIds)
            network.GetPipe(made).PreventBackflow = false;
    MethodAnswer answer = SolveAndRead(built, n.Pipes, true);
    if (tolerance)
        *tolerance = GasTolerance(network, run);
    answer.State.Value = answer.Pressure_bar_g;
    return answer;
}

std::optional<MethodAnswer> GasTwin(const GasCheckValveNetwork &n, const GasRun &run, const std::set<int> &closed,
                                    AnswerTolerance &tolerance)
{
    return TwinOf(n, run, closed, tolerance,
                  [](const GasCheckValveNetwork &network, const GasRun &r, const std::set<int> &pipes,
                     const std::set<int> &nodes, AnswerTolerance &t) {
                      return SolveLeavingOutJointsAtRest(network, pipes, nodes, [&](const std::set<int> &leftOut) {
                          return SolveGas(network, r, pipes, leftOut, false, &t);
                      });
                  });
}

// The answer's twin, the network with the valves it shut deleted, verified
// and agreeing with it; empty where no twin could be made.
std::optional<MethodAnswer> ExpectGasTwinAgrees(const GasCheckValveNetwork &n, const GasRun &run,
                                                const MethodAnswer &answer)
{
    AnswerTolerance tolerance;
    std::optional<MethodAnswer> twin = GasTwin(n, run, answer.State.Closed, tolerance);
    EXPECT_TRUE(twin);
    if (twin) {
        EXPECT_TRUE(twin->Verified) << LogText(twin->Log);
        if (twin->Verified)
            ExpectTwinAgrees(answer, *twin, tolerance, "twin");
    }
    return twin;
}

TEST(CheckValveNetworks, EveryVerifiedGasAnswerIsTheStateThePressuresAllow)
{
    const int wanted = std::max(1, SeedCount() / 3);
    int judged = 0, verified = 0, refused = 0, twins = 0, cutOff = 0;
    std::map<std::string, int> hanging; // verified answers with a joint left hanging, by run
    const std::vector<GasRun> runs = EveryGasRun(FourGasEquations);
    for (unsigned seed = 1; judged < wanted && seed < 30u * static_cast<unsigned>(wanted); ++seed) {
        const GasCheckValveNetwork n = GenerateGas(seed, seed % 2 == 0);
        const GasOracle oracle = BruteForceGas(n);
        if (!oracle.WellPosed)
            continue;
        ++judged;
        for (const GasRun &run : runs) {
            SCOPED_TRACE("gas seed " + std::to_string(seed) + ", " + GasRunName(run));
            const bool weymouth = run.Equation == WeymouthIsothermalFlowEquation;
            // The closing the method's single pass makes: the valves that
            // run backwards in its answer with every valve open.
            std::set<int> onePass = oracle.ClosedByOnePass;
            if (!weymouth) {
                const MethodAnswer open = SolveGas(n, run, {}, {}, true);
                onePass.clear();
                for (int valve : n.Valves)
                    if (open.State.Flow.at(valve) < 0)
                        onePass.insert(valve);
            }
            const MethodAnswer answer = SolveGas(n, run);
            if (!answer.Verified) {
                ++refused;
                AnswerTolerance tolerance;
                const std::optional<MethodAnswer> twin = GasTwin(n, run, onePass, tolerance);
                EXPECT_FALSE(twin && twin->Verified && KeepsEveryValveWithRoom(twin->State, n.Valves, 0.005))
                    << "the twin of the single closing is verified and keeps every valve\n"
                    << LogText(answer.Log);
                if (!onePass.empty()) {
                    EXPECT_TRUE(NamesAValve(n.Valves, answer.Log)) << LogText(answer.Log);
                }
                continue;
            }
            ++verified;
            if (!HangingJoints(n, answer, GasFlowBalance_kgs(run)).empty())
                ++hanging[GasRunName(run)];
            const ValveState &right = oracle.Right();
            if (weymouth) {
                for (const auto &[id, m] : right.Flow)
                    EXPECT_NEAR(answer.State.Flow.at(id), m, 2e-3 * LargestFlow(right.Flow)) << "pipe " << id << "\n"
                                                                                            << LogText(answer.Log);
            }
            for (int valve : n.Valves) {
                // A flow within the balance set is no flow.
                EXPECT_GE(answer.State.Flow.at(valve), -GasFlowBalance_kgs(run)) << "valve " << valve << " runs backwards";
                if (answer.State.Flow.at(valve) == 0) {
                    const GasPipe &pipe = n.Pipes.at(valve);
                    EXPECT_LE(answer.State.Value.at(pipe.From) - answer.State.Value.at(pipe.To), 1e-4)
                        << "valve " << valve << " is held shut against pressures that open it";
                }
            }
            if (answer.State.Closed.empty())
                continue;
            const std::optional<MethodAnswer> twin = ExpectGasTwinAgrees(n, run, answer);
            ++twins;
            cutOff += twin && !twin->State.CutOff.empty();
        }
    }
    EXPECT_EQ(judged, wanted);
    EXPECT_GT(verified, 0);
    if (wanted >= 8) {
        EXPECT_GT(cutOff, 0);
        for (const GasRun &run : runs)
            EXPECT_GT(hanging[GasRunName(run)], 0) << "no verified answer of " << GasRunName(run)
                                                   << " leaves a joint hanging on an open check valve";
    }
    std::cout << "gas check valve networks: " << judged << " judged, " << verified << " answers verified (" << twins
              << " with their twins, " << cutOff << " with a joint cut off), " << refused << " refused;";
    for (const auto &[name, count] : hanging)
        std::cout << " " << name << " with a joint left hanging " << count << ";";
    std::cout << "\n";
}

// A grid of side x side joints joined by pipes that differ, fed at one
// corner, with two standby supplies at lower heads or pressures each behind
// two check valves in a row into the far corners, and one or two inner pipes
// set to prevent backflow drawn towards the feed, against the way the flow
// runs: the closing shuts the standby chains and, mostly, the inner valves.
// Drawn alike for either fluid: the demands and levels are shares the
// fluid's network scales.
struct StandbyGrid {
    std::map<int, double> Demand;  // of each grid joint, 0.002 to 0.008
    std::set<int> Between;         // the joints between a standby's valves
    int Feed = 0;
    double FeedLevel = 0;          // 2 to 3
    std::map<int, double> Standby; // each standby supply's level, a share of the feed's
    std::map<int, GasPipe> Pipes;
    std::vector<int> Valves;
};

StandbyGrid DrawStandbyGrid(std::mt19937 &random, int side)
{
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    StandbyGrid n;
    const auto joint = [side](int r, int c) { return 1 + r * side + c; };
    for (int j = 1; j <= side * side; ++j)
        n.Demand[j] = uniform(0.002, 0.008);
    int nextNode = side * side + 1, nextPipe = 1;
    const auto pipe = [&](int a, int b, double diameter) {
        n.Pipes[nextPipe] = GasPipe{a, b, uniform(100, 400), diameter};
        return nextPipe++;
    };
    // Grid pipes drawn either way; the inner valves towards the feed at the
    // corner (0, 0), against the way the flow runs.
    const auto either = [&](int a, int b) { return pick(2) == 0 ? std::pair{a, b} : std::pair{b, a}; };
    std::vector<int> inner;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            if (c + 1 < side) {
                const bool isInner = r > 0 && r + 1 < side && c > 0;
                const auto [a, b] = isInner ? std::pair{joint(r, c + 1), joint(r, c)} : either(joint(r, c), joint(r, c + 1));
                const int id = pipe(a, b, uniform(0.05, 0.15));
                if (isInner)
                    inner.push_back(id);
            }
            if (r + 1 < side) {
                const auto [a, b] = either(joint(r, c), joint(r + 1, c));
                pipe(a, b, uniform(0.05, 0.15));
            }
        }
    n.Feed = nextNode++;
    n.FeedLevel = uniform(2.0, 3.0);
    pipe(n.Feed, joint(0, 0), 0.15);
    for (const int far : {joint(side - 1, 0), joint(0, side - 1)}) {
        const int standby = nextNode++, between = nextNode++;
        n.Standby[standby] = uniform(0.3, 0.9);
        n.Between.insert(between);
        n.Valves.push_back(pipe(standby, between, 0.1));
        n.Valves.push_back(pipe(between, far, 0.1));
    }
    std::shuffle(inner.begin(), inner.end(), random);
    n.Valves.insert(n.Valves.end(), inner.begin(), inner.begin() + 1 + pick(2));
    std::sort(n.Valves.begin(), n.Valves.end());
    return n;
}

// The 5 x 5 gas grid: demands in kg/s, the feed at 2 to 3 bar g.
GasCheckValveNetwork GenerateStandbyGrid(unsigned seed)
{
    std::mt19937 random(seed);
    const StandbyGrid grid = DrawStandbyGrid(random, 5);
    GasCheckValveNetwork n;
    n.Seed = seed;
    for (const auto &[id, demand] : grid.Demand)
        n.Nodes[id] = GasNode{false, 0, demand};
    for (const int id : grid.Between)
        n.Nodes[id] = GasNode{false, 0, 0};
    n.Nodes[grid.Feed] = GasNode{true, grid.FeedLevel, 0};
    for (const auto &[id, share] : grid.Standby)
        n.Nodes[id] = GasNode{true, grid.FeedLevel * share, 0};
    n.Pipes = grid.Pipes;
    n.Valves = grid.Valves;
    return n;
}

// A liquid grid of 3 x 3 to 6 x 6 joints on ground 0 to 8 m high, drawing
// 25 l/s or so in all, fed from a tank at 50 to 70 m.
CheckValveNetwork GenerateLiquidStandbyGrid(unsigned seed)
{
    const int side = 3 + static_cast<int>(seed % 4);
    std::mt19937 random(seed);
    const StandbyGrid grid = DrawStandbyGrid(random, side);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    CheckValveNetwork n;
    n.Seed = seed;
    TNetwork probe;
    n.Density = probe.FluidZones[1].Fluid.density_kgs_m3;
    n.Viscosity_cP = probe.FluidZones[1].Fluid.centipoise;
    for (const auto &[id, demand] : grid.Demand)
        n.Nodes[id] = RefNode{false, 0, uniform(0, 8), demand * 10 / (side * side)};
    for (const int id : grid.Between)
        n.Nodes[id] = RefNode{false, 0, uniform(0, 8), 0};
    const double feedHead = 20 * grid.FeedLevel + 10;
    n.Nodes[grid.Feed] = RefNode{true, feedHead, feedHead - 3, 0};
    for (const auto &[id, share] : grid.Standby)
        n.Nodes[id] = RefNode{true, feedHead * share, feedHead * share - 2, 0};
    for (const auto &[id, pipe] : grid.Pipes)
        n.Pipes[id] = RefPipe{pipe.From, pipe.To, pipe.Length_m, pipe.Diameter_m, 0.000046};
    n.Valves = grid.Valves;
    return n;
}

// The reported wrong answer's shape, by both methods under the complete
// equation and Weymouth's, at both balances: a verified answer meets every pipe's law (SolveGas checks that) and agrees
// with its twin, the grid without the pipes it shut; a refusal names a
// valve and has no verified twin that keeps every valve.
TEST(CheckValveNetworks, AStandbyGridIsItsTwinOrRefused)
{
    const int grids = std::max(1, SeedCount() / 24);
    int verified = 0, twins = 0, innerShut = 0;
    for (unsigned seed = 1; seed <= static_cast<unsigned>(grids); ++seed) {
        const GasCheckValveNetwork n = GenerateStandbyGrid(seed);
        for (const GasRun &run : EveryGasRun({CompleteIsothermalFlowEquation, WeymouthIsothermalFlowEquation})) {
            SCOPED_TRACE("standby grid " + std::to_string(seed) + ", " + GasRunName(run));
            const MethodAnswer answer = SolveGas(n, run);
            if (!answer.Verified) {
                EXPECT_TRUE(NamesAValve(n.Valves, answer.Log)) << LogText(answer.Log);
                std::set<int> onePass;
                const MethodAnswer open = SolveGas(n, run, {}, {}, true);
                for (const int valve : n.Valves)
                    if (open.State.Flow.at(valve) < 0)
                        onePass.insert(valve);
                AnswerTolerance tolerance;
                const std::optional<MethodAnswer> twin = GasTwin(n, run, onePass, tolerance);
                EXPECT_FALSE(twin && twin->Verified && KeepsEveryValveWithRoom(twin->State, n.Valves, 0.005))
                    << "the twin of the single closing is verified and keeps every valve\n"
                    << LogText(answer.Log);
                continue;
            }
            ++verified;
            innerShut += answer.State.Closed.size() > 4;
            if (answer.State.Closed.empty())
                continue;
            ExpectGasTwinAgrees(n, run, answer);
            ++twins;
        }
    }
    EXPECT_GT(verified, 0);
    EXPECT_GT(innerShut, 0) << "no verified answer shuts an inner valve besides the standby chains";
    std::cout << "standby gas grids: " << grids << " grids, " << verified << " answers verified (" << twins
              << " with their twins, " << innerShut << " with an inner valve shut)\n";
}

// The same shape for a liquid, grids of every size from 3 x 3 to 6 x 6 on
// hilly ground, by every liquid method at its own balances and at 1e-8 with
// the start as fine: a verified answer meets every pipe's law (SolveLiquid
// checks that) and agrees with its twin; a refusal names a valve.
TEST(CheckValveNetworks, ALiquidStandbyGridIsItsTwinOrRefused)
{
    const int grids = std::max(4, SeedCount() / 6);
    int verified = 0, twins = 0, innerShut = 0, inTheBand = 0;
    for (unsigned seed = 1; seed <= static_cast<unsigned>(grids); ++seed) {
        const CheckValveNetwork n = GenerateLiquidStandbyGrid(seed);
        for (const TMethodOfSolution method : {LinearTheoryThenNewton, EstimateDischargeNewtonOnly, LinearTheoryOnly})
            for (const bool fine : {false, true}) {
                const LiquidRun run{method, false, fine};
                SCOPED_TRACE("liquid standby grid " + std::to_string(seed) + ", method " +
                             std::to_string(static_cast<int>(method)) + (fine ? ", 1e-8 kg/s" : ""));
                const MethodAnswer answer = SolveLiquid(n, run);
                if (!answer.Verified) {
                    // Linear theory alone may fall short of its fitted law's
                    // accuracy, with or without a valve shut.
                    if (!(method == LinearTheoryOnly && LogHasLineStarting(answer.Log, "INVALID SOLUTION using"))) {
                        EXPECT_TRUE(NamesAValve(n.Valves, answer.Log)) << LogText(answer.Log);
                    }
                    continue;
                }
                ++verified;
                // The grid's joints come first, the feed, standby supplies and
                // the joints between their valves after.
                const int gridJoints = static_cast<int>(n.Nodes.size()) - 5;
                innerShut += std::any_of(answer.State.Closed.begin(), answer.State.Closed.end(), [&](int valve) {
                    return n.Pipes.at(valve).From <= gridJoints && n.Pipes.at(valve).To <= gridJoints;
                });
                if (answer.State.Closed.empty())
                    continue;
                // Where a pipe runs in the friction law's band, the answer and
                // its twin may rightly settle on different flows.
                const std::optional<ValveState> exact = SolveState(n, answer.State.Closed);
                if (!exact || AnyPipeInTheFrictionBand(n, *exact)) {
                    ++inTheBand;
                    continue;
                }
                AnswerTolerance tolerance;
                const std::optional<MethodAnswer> twin = LiquidTwin(n, run, answer.State.Closed, tolerance);
                ASSERT_TRUE(twin);
                ++twins;
                EXPECT_TRUE(twin->Verified) << LogText(twin->Log);
                if (twin->Verified)
                    ExpectTwinAgrees(answer, *twin, tolerance, "twin");
            }
    }
    EXPECT_GT(verified, 0);
    EXPECT_GT(twins, 0);
    EXPECT_GT(innerShut, 0) << "no verified answer shuts an inner valve besides the standby chains";
    std::cout << "standby liquid grids: " << grids << " grids, " << verified << " answers verified (" << twins
              << " with their twins, " << inTheBand << " in the friction law's band; " << innerShut
              << " with an inner valve shut)\n";
}

// The test's own liquid pipe law: a pipe fed from a tank to a joint drawing a
// set flow is judged at that flow. Just above a Reynolds number of 3500 the
// law's loss falls as the flow grows, so that its pressure difference is
// also met by a smaller flow; the flow shown is right all the same. A flow
// shown 1 % off its pressures misses, as in the turbulent range.
TEST(CheckValveFixtures, TheTestsLiquidPipeLawJudgesTheFlowShown)
{
    struct Case {
        double Reynolds, FlowShown;
        bool Misses;
    };
    for (const Case c : {Case{3600, 1.0, false}, Case{3600, 1.01, true}, Case{50000, 1.0, false},
                         Case{50000, 1.01, true}}) {
        SCOPED_TRACE("Reynolds number " + std::to_string(c.Reynolds) + ", flow shown times " +
                     std::to_string(c.FlowShown));
        TScriptedUserInterface ui;
        TNetwork network;
        network.UserInterface = &ui;
        const TFluid &water = network.FluidZones[1].Fluid;
        const double diameter = 0.05;
        const double flow_m3s =
            c.Reynolds * 3.14159265358979 * diameter * water.centipoise / 1000 / (4 * water.density_kgs_m3);
        const int tank = AddTank(network, "T", 0, 30);
        const int joint = AddSolverNode(network, "J", Joint, 0, flow_m3s);
        const int pipe = AddSolverPipe(network, tank, joint, 200, diameter, "P");
        bool solved = false, ok = false;
        TResultsLog log, privateLog;
        network.SolveNetwork(solved, ok, log, privateLog);
        ASSERT_TRUE(solved && ok) << LogText(log);
        network.GetPipe(pipe).FlowUncompressed_m3s *= c.FlowShown;
        EXPECT_EQ(!PipesMissingTheirLaw(network).empty(), c.Misses);
    }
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
        EXPECT_GT(-bothShut->HoldMargin.at(TwoValveNetwork::ValveAB), 1.0);
        EXPECT_LT(bothShut->Value.at(TwoValveNetwork::A) - 4.5, bothShut->Value.at(TwoValveNetwork::B));
        EXPECT_EQ(bothShut->Value.at(TwoValveNetwork::B) < n.Nodes.at(TwoValveNetwork::High).Head_m -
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
        for (const auto &[id, q] : right.Flow)
            largest = std::max(largest, std::fabs(q));
        for (const auto &[id, q] : right.Flow)
            EXPECT_NEAR(discharge.State.Flow.at(id), q, 1e-4 * largest) << "pipe " << id;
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
    // Seed 86 is a station of two pumps side by side, a valve in each and
    // one on the main, rightly off: the walk of the discharge method must not
    // shut the main alone and leave the pumps standing round their sump.
    for (const auto &[seed, extra] : {std::pair{2u, Extra::None}, std::pair{6u, Extra::None},
                                      std::pair{730u, Extra::None}, std::pair{86u, Extra::PumpStation}}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const CheckValveNetwork n = Generate(seed, extra);
        const Oracle oracle = BruteForce(n);
        ASSERT_TRUE(oracle.WellPosed);
        const MethodAnswer answer = SolveWith(n, EstimateDischargeNewtonOnly);
        EXPECT_TRUE(answer.Verified) << LogText(answer.Log);
        if (!answer.Verified)
            continue;
        double largest = 0;
        for (const auto &[id, q] : oracle.Consistent.front().Flow)
            largest = std::max(largest, std::fabs(q));
        for (const auto &[id, q] : oracle.Consistent.front().Flow)
            EXPECT_NEAR(answer.State.Flow.at(id), q, 1e-3 * largest) << "pipe " << id;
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
        for (const auto &[id, m] : oracle.Consistent.front().Flow)
            largest = std::max(largest, std::fabs(m));
        for (const auto &[id, m] : oracle.Consistent.front().Flow) {
            int from = 0, to = 0;
            network->GetFromAndToNodeIds(id, from, to);
            EXPECT_NEAR((from == n.Pipes.at(id).From ? 1 : -1) * network->GetPipe(id).FlowUncompressed_m3s * density, m,
                        2e-3 * largest)
                << "pipe " << id;
        }
    }
}

// --- Joints cut off, pump stations, pressure valves, node adjust after a closing ----------------

namespace {

const LiquidRun AllLiquidRuns[] = {{LinearTheoryThenNewton, false},
                                   {LinearTheoryThenNewton, true},
                                   {EstimateDischargeNewtonOnly, false},
                                   {LinearTheoryOnly, false}};

std::string LiquidRunName(const LiquidRun &run)
{
    const char *names[] = {"linear theory", "Newton", "discharge estimates"};
    const int method = static_cast<int>(run.Method);
    return std::string(method >= 0 && method < 3 ? names[method] : "method") + (run.Tight ? ", tight" : "");
}

// The answer is the oracle's state, and the state's twin agrees with it.
void ExpectTheStateTheHeadsAllow(const CheckValveNetwork &n, const Oracle &oracle, const LiquidRun &run,
                                 const MethodAnswer &answer)
{
    const ValveState &right = oracle.Right();
    for (const auto &[id, q] : right.Flow)
        EXPECT_NEAR(answer.State.Flow.at(id), q, 1e-3 * LargestFlow(right.Flow)) << "pipe " << id << "\n"
                                                                                << LogText(answer.Log);
    // A joint cut off may stand at any head every shut valve allows.
    for (const auto &[id, head] : right.Value) {
        if (!right.CutOff.count(id)) {
            EXPECT_NEAR(answer.State.Value.at(id), head, 0.01) << "node " << id;
        }
    }
    for (const int valve : n.Valves)
        if (answer.State.Closed.count(valve)) {
            const RefPipe &pipe = n.Pipes.at(valve);
            EXPECT_LE(answer.State.Value.at(pipe.From) + pipe.PumpHead_m - answer.State.Value.at(pipe.To), 1e-3)
                << "valve " << valve << " is held shut against heads that open it";
        }
    AnswerTolerance tolerance;
    const std::optional<MethodAnswer> twin = LiquidTwin(n, run, answer.State.Closed, tolerance);
    ASSERT_TRUE(twin);
    EXPECT_TRUE(twin->Verified) << LogText(twin->Log);
    if (twin->Verified)
        ExpectTwinAgrees(answer, *twin, tolerance, "twin");
}

// Linear theory alone may fall short of the final balance where flow runs
// through pipes (its power-law pipe laws are not the exact ones), but no
// more than the twin with the answer's shut pipes deleted: its answer is
// refused only where the twin's is too.
void ExpectLinearTheoryNoShorterThanItsTwin(const CheckValveNetwork &n, const LiquidRun &run,
                                            const MethodAnswer &answer)
{
    AnswerTolerance tolerance;
    const std::optional<MethodAnswer> twin = LiquidTwin(n, run, answer.State.Closed, tolerance);
    ASSERT_TRUE(twin);
    EXPECT_FALSE(twin->Verified) << "the twin of the answer's closing is verified\n" << LogText(answer.Log);
}

} // namespace

// A joint without demand between two check valves that both shut rightly:
// the head past each is the higher. Nothing can drive either valve, and the
// joint is shown at the head of the side it is shut from (the inlet of the
// valve into it), cut off from everything; every method verifies it, for a
// liquid and, with the supply past it at the higher pressure, for a gas.
TEST(CheckValveFixtures, AJointBetweenTwoShutValvesIsCutOffAndHolds)
{
    CheckValveNetwork n;
    TNetwork probe;
    n.Density = probe.FluidZones[1].Fluid.density_kgs_m3;
    n.Viscosity_cP = probe.FluidZones[1].Fluid.centipoise;
    constexpr int X = 1, Y = 2, J = 3, Into = 3, OutOf = 4;
    n.Nodes[X] = RefNode{false, 0, 0, 0.01};
    n.Nodes[Y] = RefNode{false, 0, 0, 0.01};
    n.Nodes[J] = RefNode{false, 0, 3, 0};
    n.Nodes[4] = RefNode{true, 25, 20, 0};
    n.Nodes[5] = RefNode{true, 40, 35, 0};
    n.Pipes[1] = RefPipe{4, X, 200, 0.15, 0.000046};
    n.Pipes[2] = RefPipe{5, Y, 200, 0.15, 0.000046};
    n.Pipes[Into] = RefPipe{X, J, 100, 0.1, 0.000046};
    n.Pipes[OutOf] = RefPipe{J, Y, 100, 0.1, 0.000046};
    n.Valves = {Into, OutOf};
    const Oracle oracle = BruteForce(n);
    ASSERT_TRUE(oracle.WellPosed);
    ASSERT_EQ(oracle.Right().Closed, (std::set<int>{Into, OutOf}));
    ASSERT_EQ(oracle.Right().CutOff, (std::set<int>{J}));
    ASSERT_TRUE(oracle.OnePassReaches);
    for (const LiquidRun &run : AllLiquidRuns) {
        SCOPED_TRACE(LiquidRunName(run));
        const MethodAnswer answer = SolveLiquid(n, run);
        ASSERT_TRUE(answer.Verified) << LogText(answer.Log);
        ExpectTheStateTheHeadsAllow(n, oracle, run, answer);
        EXPECT_NEAR(answer.State.Value.at(J), answer.State.Value.at(X), 1e-6);
        // The discharge method leaves the valve into the joint open without
        // flow; the others shut both and say the joint is cut off.
        if (run.Method != EstimateDischargeNewtonOnly) {
            EXPECT_TRUE(LogHasLineStarting(answer.Log, "Node 3, J3: cut off by the closed pipes from every tank, end "
                                                       "pressure and supply; no flow reaches it."))
                << LogText(answer.Log);
        }
    }

    GasCheckValveNetwork gas;
    gas.Nodes[X] = GasNode{false, 0, 0.05};
    gas.Nodes[Y] = GasNode{false, 0, 0.05};
    gas.Nodes[J] = GasNode{false, 0, 0};
    gas.Nodes[4] = GasNode{true, 2.0, 0};
    gas.Nodes[5] = GasNode{true, 3.0, 0};
    gas.Pipes[1] = GasPipe{4, X, 200, 0.1};
    gas.Pipes[2] = GasPipe{5, Y, 200, 0.1};
    gas.Pipes[Into] = GasPipe{X, J, 200, 0.1};
    gas.Pipes[OutOf] = GasPipe{J, Y, 200, 0.1};
    gas.Valves = {Into, OutOf};
    const GasOracle gasOracle = BruteForceGas(gas);
    ASSERT_TRUE(gasOracle.WellPosed);
    ASSERT_EQ(gasOracle.Right().CutOff, (std::set<int>{J}));
    for (const auto equation : {WeymouthIsothermalFlowEquation, CompleteIsothermalFlowEquation})
        for (const auto method : {CompressibleNodeAdjust, CompressibleFlowAdjust}) {
            const GasRun run{method, equation, false};
            SCOPED_TRACE(GasRunName(run));
            const MethodAnswer answer = SolveGas(gas, run);
            ASSERT_TRUE(answer.Verified) << LogText(answer.Log);
            EXPECT_EQ(answer.State.Closed, (std::set<int>{Into, OutOf}));
            EXPECT_NEAR(answer.Pressure_bar_g.at(J), answer.Pressure_bar_g.at(X), 1e-9);
            EXPECT_TRUE(LogHasLineStarting(answer.Log, "Node 3, N3: cut off by the closed pipes")) << LogText(answer.Log);
            if (equation == WeymouthIsothermalFlowEquation) {
                for (const auto &[id, m] : gasOracle.Right().Flow)
                    EXPECT_NEAR(answer.State.Flow.at(id), m, 2e-3 * LargestFlow(gasOracle.Right().Flow)) << "pipe " << id;
            }
            AnswerTolerance tolerance;
            const std::optional<MethodAnswer> twin = GasTwin(gas, run, answer.State.Closed, tolerance);
            ASSERT_TRUE(twin && twin->Verified);
            ExpectTwinAgrees(answer, *twin, tolerance, "twin");
        }
}

namespace {

// Water at the program's own density and viscosity.
CheckValveNetwork WaterNetwork()
{
    CheckValveNetwork n;
    TNetwork probe;
    n.Density = probe.FluidZones[1].Fluid.density_kgs_m3;
    n.Viscosity_cP = probe.FluidZones[1].Fluid.centipoise;
    return n;
}

// Joints 1 and 2, each with a demand, fed from a tank at 25 m and one at
// 40 m (the tanks' ids given); pipes 1 and 2 feed them.
CheckValveNetwork TwoFedJoints(int lowTank, int highTank)
{
    CheckValveNetwork n = WaterNetwork();
    n.Nodes[1] = RefNode{false, 0, 0, 0.01};
    n.Nodes[2] = RefNode{false, 0, 0, 0.01};
    n.Nodes[lowTank] = RefNode{true, 25, 20, 0};
    n.Nodes[highTank] = RefNode{true, 40, 35, 0};
    n.Pipes[1] = RefPipe{lowTank, 1, 200, 0.15, 0.000046};
    n.Pipes[2] = RefPipe{highTank, 2, 200, 0.15, 0.000046};
    return n;
}

// The same for a gas, fed at 2 and 3 bar g.
GasCheckValveNetwork TwoFedGasJoints(int lowSupply, int highSupply)
{
    GasCheckValveNetwork gas;
    gas.Nodes[1] = GasNode{false, 0, 0.05};
    gas.Nodes[2] = GasNode{false, 0, 0.05};
    gas.Nodes[lowSupply] = GasNode{true, 2.0, 0};
    gas.Nodes[highSupply] = GasNode{true, 3.0, 0};
    gas.Pipes[1] = GasPipe{lowSupply, 1, 200, 0.1};
    gas.Pipes[2] = GasPipe{highSupply, 2, 200, 0.1};
    return gas;
}

// A gas answer is verified, shuts the valves given, agrees with its twin and
// leaves every shut valve held by the pressures and heights around it.
void ExpectGasAnswerHolds(const GasCheckValveNetwork &gas, const GasRun &run, const std::set<int> &shut,
                          const MethodAnswer &answer)
{
    ASSERT_TRUE(answer.Verified) << LogText(answer.Log);
    EXPECT_EQ(answer.State.Closed, shut) << LogText(answer.Log);
    AnswerTolerance tolerance;
    const std::optional<MethodAnswer> twin = GasTwin(gas, run, answer.State.Closed, tolerance);
    ASSERT_TRUE(twin && twin->Verified) << (twin ? LogText(twin->Log) : std::string());
    ExpectTwinAgrees(answer, *twin, tolerance, "twin");
}

// The brute force finds the state with the valves given shut, the single
// closing reaches it, and every method gives it, each answer handed on to
// the further check given; linear theory alone may fall short of the final
// balance where flows run, no more than on its twin.
void ExpectEveryMethodGivesTheState(const CheckValveNetwork &n, const std::set<int> &shut,
                                    const std::function<void(const LiquidRun &, const MethodAnswer &)> &check = {})
{
    const Oracle oracle = BruteForce(n);
    ASSERT_TRUE(oracle.WellPosed);
    ASSERT_TRUE(oracle.OnePassReaches);
    ASSERT_EQ(oracle.Right().Closed, shut);
    for (const LiquidRun &run : AllLiquidRuns) {
        SCOPED_TRACE(LiquidRunName(run));
        const MethodAnswer answer = SolveLiquid(n, run);
        if (run.Method == LinearTheoryOnly && !answer.Verified) {
            ExpectLinearTheoryNoShorterThanItsTwin(n, run, answer);
            continue;
        }
        ASSERT_TRUE(answer.Verified) << LogText(answer.Log);
        EXPECT_EQ(answer.State.Closed, shut);
        ExpectTheStateTheHeadsAllow(n, oracle, run, answer);
        if (check)
            check(run, answer);
    }
}

} // namespace

// Chains of three to six check valves in a row, a joint without demand
// between each two, from a joint fed by a low tank to a joint fed by a high
// one: drawn against the flow every valve shuts and every joint between them
// is cut off, each shown at the head of the inlet of the chain; drawn with
// the flow every valve carries it. For a liquid on hilly ground, and for a
// gas with joints of the chain up hills and down.
TEST(CheckValveFixtures, AChainOfShutValvesCutsOffEveryJointBetweenThem)
{
    static const double hills_m[] = {3, 8, 1, 6, 2};
    constexpr int A = 1, B = 2, FirstValve = 3, FirstBetween = 5;
    for (const int valves : {3, 4, 6})
        for (const bool against : {true, false}) {
            SCOPED_TRACE(std::to_string(valves) + " valves drawn " + (against ? "against" : "with") + " the flow");
            std::vector<int> chain{A};
            for (int k = 0; k + 1 < valves; ++k)
                chain.push_back(FirstBetween + k);
            chain.push_back(B);
            if (!against)
                std::reverse(chain.begin(), chain.end());
            std::set<int> shut;
            if (against)
                for (int k = 0; k < valves; ++k)
                    shut.insert(FirstValve + k);

            CheckValveNetwork n = TwoFedJoints(3, 4);
            for (int k = 0; k + 1 < valves; ++k)
                n.Nodes[FirstBetween + k] = RefNode{false, 0, hills_m[k], 0};
            for (int k = 0; k < valves; ++k) {
                n.Pipes[FirstValve + k] = RefPipe{chain[static_cast<std::size_t>(k)],
                                                  chain[static_cast<std::size_t>(k + 1)], 100, 0.1, 0.000046};
                n.Valves.push_back(FirstValve + k);
            }
            ExpectEveryMethodGivesTheState(n, shut);

            GasCheckValveNetwork gas = TwoFedGasJoints(3, 4);
            for (int k = 0; k + 1 < valves; ++k)
                gas.Nodes[FirstBetween + k] = GasNode{false, 0, 0, 20 * hills_m[k]};
            for (int k = 0; k < valves; ++k) {
                gas.Pipes[FirstValve + k] = GasPipe{chain[static_cast<std::size_t>(k)],
                                                    chain[static_cast<std::size_t>(k + 1)], 200, 0.1};
                gas.Valves.push_back(FirstValve + k);
            }
            for (const GasRun &run : EveryGasRun({WeymouthIsothermalFlowEquation, CompleteIsothermalFlowEquation})) {
                SCOPED_TRACE(GasRunName(run));
                ExpectGasAnswerHolds(gas, run, shut, SolveGas(gas, run));
            }
        }
}

// A gas joint without demand between two check valves drawn out of it, one
// towards the joint fed at 2 bar g and one towards the joint fed at 3 bar g:
// with both open gas runs from the high side through it to the low side, so
// the valve into the high side runs backwards and is shut, and the joint is
// left hanging on the other, open, valve, which can carry nothing. What node
// adjust leaves in it is noise within the flow balance set: no backflow, no
// second closing, and the same flows and pressures as the network without
// the shut valve, by both methods under every equation, at their own balance
// and at 1e-8 kg/s. The joint hangs either below the low joint or on the
// valve from the high one: there it stands as near the high joint's pressure
// as node adjust's last adjustments bring it, which the pipe at no flow
// between them must be allowed.
TEST(CheckValveFixtures, AGasJointLeftHangingOnAnOpenValveCarriesOnlyNoise)
{
    constexpr int Low = 1, High = 2, X = 3, Open = 3, Shut = 4;
    for (const bool onTheHighSide : {false, true}) {
        GasCheckValveNetwork gas = TwoFedGasJoints(4, 5);
        gas.Nodes[X] = GasNode{false, 0, 0};
        gas.Pipes[Open] = onTheHighSide ? GasPipe{High, X, 200, 0.1} : GasPipe{X, Low, 200, 0.1};
        gas.Pipes[Shut] = onTheHighSide ? GasPipe{Low, X, 200, 0.1} : GasPipe{X, High, 200, 0.1};
        gas.Valves = {Open, Shut};
        for (const GasRun &run : EveryGasRun(FourGasEquations)) {
            SCOPED_TRACE(GasRunName(run) + (onTheHighSide ? ", hanging on the high joint" : ", hanging below the low"));
            const MethodAnswer answer = SolveGas(gas, run);
            ASSERT_TRUE(answer.Verified) << LogText(answer.Log);
            EXPECT_TRUE(LogHasLineStarting(answer.Log, ">>> BACKFLOW prevented in Pipe 4, ")) << LogText(answer.Log);
            EXPECT_FALSE(LogHasLineStarting(answer.Log, ">>> BACKFLOW prevented in Pipe 3, ")) << LogText(answer.Log);
            EXPECT_EQ(HangingJoints(gas, answer, GasFlowBalance_kgs(run)), std::set<int>{X});
            EXPECT_LE(std::fabs(answer.State.Flow.at(Open)), GasFlowBalance_kgs(run));
            AnswerTolerance tolerance;
            const std::optional<MethodAnswer> twin = GasTwin(gas, run, {Shut}, tolerance);
            ASSERT_TRUE(twin && twin->Verified) << (twin ? LogText(twin->Log) : std::string());
            ExpectTwinAgrees(answer, *twin, tolerance, "twin");
        }
    }
}

// A gas joint without demand joined to another by two pipes side by side
// and to a higher one by a check valve drawn against the flow: once the
// valve is shut the joint hangs off the first by a loop at rest. Every gas
// method and equation, at 1e-8 kg/s as well, verifies it with the valve shut
// and gives the state of the twin.
TEST(CheckValveFixtures, AGasJointHangingByTwoPipesBehindAShutValveStandsAtRest)
{
    constexpr int Low = 1, X = 3, Shut = 5;
    GasCheckValveNetwork gas = TwoFedGasJoints(4, 5);
    gas.Nodes[X] = GasNode{false, 0, 0};
    gas.Pipes[3] = GasPipe{X, Low, 200, 0.1};
    gas.Pipes[4] = GasPipe{Low, X, 150, 0.08};
    gas.Pipes[Shut] = GasPipe{X, 2, 200, 0.1};
    gas.Valves = {Shut};
    for (const GasRun &run : EveryGasRun(FourGasEquations)) {
        SCOPED_TRACE(GasRunName(run));
        const MethodAnswer answer = SolveGas(gas, run);
        ExpectGasAnswerHolds(gas, run, {Shut}, answer);
        EXPECT_NEAR(answer.Pressure_bar_g.at(X), answer.Pressure_bar_g.at(Low), 1e-9);
    }
}

// The gas joint between two shut valves of the fixture above, standing 80 m
// to 600 m above or below its inlet: it is shown at the pressure the column
// of gas up or down from the inlet gives it, which the final check weighs
// the valves by, and both stay shut.
TEST(CheckValveFixtures, ACutOffGasJointUpOrDownHillIsPlacedByTheColumnTheCheckWeighs)
{
    constexpr int X = 1, Y = 2, J = 3, Into = 3, OutOf = 4;
    for (const double height_m : {80.0, -80.0, 600.0, -600.0}) {
        SCOPED_TRACE("joint " + std::to_string(height_m) + " m above its inlet");
        GasCheckValveNetwork gas = TwoFedGasJoints(4, 5);
        gas.Nodes[J] = GasNode{false, 0, 0, height_m};
        gas.Pipes[Into] = GasPipe{X, J, 200, 0.1};
        gas.Pipes[OutOf] = GasPipe{J, Y, 200, 0.1};
        gas.Valves = {Into, OutOf};
        for (const GasRun &run : EveryGasRun({WeymouthIsothermalFlowEquation, CompleteIsothermalFlowEquation})) {
            SCOPED_TRACE(GasRunName(run));
            const MethodAnswer answer = SolveGas(gas, run);
            ExpectGasAnswerHolds(gas, run, {Into, OutOf}, answer);
            // Up the hill the column weighs less than the inlet pressure,
            // down it more.
            EXPECT_EQ(answer.Pressure_bar_g.at(J) < answer.Pressure_bar_g.at(X), height_m > 0);
        }
    }
}

// A pressure-reducing or back-pressure valve between two check valves that
// both shut rightly: its held joint is no demand, and the pocket between the
// check valves is cut off whole, valve and all, at the head of its inlet;
// for a liquid and for a gas.
TEST(CheckValveFixtures, APressureValveInACutOffPocketStandsWithIt)
{
    constexpr int J1 = 1, J2 = 2, X = 3, Y = 4, Inlet = 3, ValvePipe = 4, Outlet = 5;
    for (const RefControl control : {RefControl::ReducesPressure, RefControl::HoldsBackPressure}) {
        SCOPED_TRACE(control == RefControl::ReducesPressure ? "reducing valve" : "back-pressure valve");
        CheckValveNetwork n = TwoFedJoints(5, 6);
        n.Nodes[X] = RefNode{false, 0, 4, 0};
        n.Nodes[Y] = RefNode{false, 0, 2, 0};
        n.Pipes[Inlet] = RefPipe{J1, X, 100, 0.1, 0.000046};
        RefPipe valve{X, Y, 20, 0.1, 0.000046};
        valve.Control = control;
        // Held above the inlet's head (back pressure) or below the outlet's
        // (reducing): with every valve open, flow runs back through all
        // three.
        valve.Setting_m = control == RefControl::ReducesPressure ? 12 : 26;
        n.Pipes[ValvePipe] = valve;
        n.Pipes[Outlet] = RefPipe{Y, J2, 100, 0.1, 0.000046};
        n.Valves = {Inlet, Outlet};
        ASSERT_EQ(BruteForce(n).Right().CutOff, (std::set<int>{X, Y}));
        ExpectEveryMethodGivesTheState(n, {Inlet, Outlet}, [&](const LiquidRun &, const MethodAnswer &answer) {
            EXPECT_EQ(answer.State.Flow.at(ValvePipe), 0.0);
        });

        // For a gas fed at 2 and 3 bar g: held at 2.2 bar g past the
        // reducing valve, or at 2.6 bar g before the back-pressure valve.
        // With every valve open the pressure valve passes gas backwards,
        // which node adjust must balance before it can shut anything; flow
        // adjust starts from that closing, the valve prepared afresh.
        GasCheckValveNetwork gas = TwoFedGasJoints(5, 6);
        gas.Nodes[X] = GasNode{false, 0, 0};
        gas.Nodes[Y] = GasNode{false, 0, 0};
        gas.Pipes[Inlet] = GasPipe{J1, X, 200, 0.1};
        gas.Pipes[ValvePipe] = GasPipe{X, Y, 20, 0.1};
        gas.Pipes[Outlet] = GasPipe{Y, J2, 200, 0.1};
        gas.Valves = {Inlet, Outlet};
        gas.PressureValves[ValvePipe] = control == RefControl::ReducesPressure ? std::pair{PRV, 2.2} : std::pair{BPV, 2.6};
        for (const GasRun &run : EveryGasRun({WeymouthIsothermalFlowEquation, CompleteIsothermalFlowEquation})) {
            SCOPED_TRACE(GasRunName(run));
            const MethodAnswer answer = SolveGas(gas, run);
            ExpectGasAnswerHolds(gas, run, {Inlet, Outlet}, answer);
            EXPECT_EQ(answer.State.Flow.at(ValvePipe), 0.0);
            // Without the check valves the pressure valve runs backwards in
            // the answer, and is refused by name.
            const MethodAnswer open = SolveGas(gas, run, {}, {}, true);
            EXPECT_FALSE(open.Verified);
            EXPECT_TRUE(LogHasLineStarting(open.Log, control == RefControl::ReducesPressure
                                                         ? "In practice the PRV would Fully Close"
                                                         : "In practice the BPV would Fully Close"))
                << LogText(open.Log);
        }
    }
}

// A standby pump station: two pumps from a sump, each behind its own check
// valve, into the station's joint, and a check valve on its main into the
// network. With a shut-off head below the lift the station stands rightly
// off, every valve shut and its joint cut off at the sump's head and the
// pumps' shut-off head; with a shut-off head above the lift it delivers.
TEST(CheckValveFixtures, AStandbyPumpStationBelowTheLiftStandsOffAndAboveItDelivers)
{
    constexpr int N = 1, Station = 2, Sump = 3, FirstPump = 2, SecondPump = 3, Main = 4;
    for (const double shutOffHead_m : {15.0, 60.0}) {
        const bool off = shutOffHead_m < 38;
        SCOPED_TRACE(off ? "station off" : "station delivering");
        CheckValveNetwork n;
        TNetwork probe;
        n.Density = probe.FluidZones[1].Fluid.density_kgs_m3;
        n.Viscosity_cP = probe.FluidZones[1].Fluid.centipoise;
        n.Nodes[N] = RefNode{false, 0, 5, 0.02};
        n.Nodes[Station] = RefNode{false, 0, 1, 0};
        n.Nodes[Sump] = RefNode{true, 2, 0, 0};
        n.Nodes[4] = RefNode{true, 40, 35, 0};
        n.Pipes[1] = RefPipe{4, N, 300, 0.15, 0.000046};
        n.Pipes[FirstPump] = RefPipe{Sump, Station, 20, 0.1, 0.000046, shutOffHead_m};
        n.Pipes[SecondPump] = RefPipe{Sump, Station, 20, 0.1, 0.000046, shutOffHead_m};
        n.Pipes[Main] = RefPipe{Station, N, 100, 0.15, 0.000046};
        n.Valves = {FirstPump, SecondPump, Main};
        ExpectEveryMethodGivesTheState(
            n, off ? std::set<int>({FirstPump, SecondPump, Main}) : std::set<int>(),
            [&](const LiquidRun &run, const MethodAnswer &answer) {
                if (off && run.Method != EstimateDischargeNewtonOnly) {
                    EXPECT_NEAR(answer.State.Value.at(Station), 2 + shutOffHead_m, 1e-6);
                }
            });
    }
}

// Two pumps in series in plain pipes from a sump, with a check valve on the
// station's main alone, as a discharge main usually has: with a shut-off
// head below the lift the main's valve shuts and the station stands at no
// flow, its pumps in a dead end, neither refused nor turned round; above the
// lift it delivers.
TEST(CheckValveFixtures, AStationWithAValveOnItsMainOnlyStandsOffBehindIt)
{
    constexpr int N = 1, Station = 2, Between = 3, Sump = 4, FirstPump = 2, SecondPump = 3, Main = 4;
    for (const double shutOffHead_m : {15.0, 60.0}) {
        const bool off = shutOffHead_m < 38;
        SCOPED_TRACE(off ? "station off" : "station delivering");
        CheckValveNetwork n = WaterNetwork();
        n.Nodes[N] = RefNode{false, 0, 5, 0.02};
        n.Nodes[Station] = RefNode{false, 0, 1, 0};
        n.Nodes[Between] = RefNode{false, 0, 1, 0};
        n.Nodes[Sump] = RefNode{true, 2, 0, 0};
        n.Nodes[5] = RefNode{true, 40, 35, 0};
        n.Pipes[1] = RefPipe{5, N, 300, 0.15, 0.000046};
        n.Pipes[FirstPump] = RefPipe{Sump, Between, 20, 0.1, 0.000046, shutOffHead_m / 2};
        n.Pipes[SecondPump] = RefPipe{Between, Station, 20, 0.1, 0.000046, shutOffHead_m / 2};
        n.Pipes[Main] = RefPipe{Station, N, 100, 0.15, 0.000046};
        n.Valves = {Main};
        ExpectEveryMethodGivesTheState(n, off ? std::set<int>({Main}) : std::set<int>(),
                                       [&](const LiquidRun &, const MethodAnswer &answer) {
                                           if (off) {
                                               EXPECT_NEAR(answer.State.Value.at(Station), 2 + shutOffHead_m, 1e-3);
                                           }
                                       });
    }
}

// Two pumps side by side in plain pipes from a sump, a check valve on the
// station's main alone, their shut-off head below the lift: once the main is
// shut the station's joint hangs off the sump by the pumps' two pipes alone,
// a loop at rest whose losses have no slope at no flow. Every method, Newton
// at the default balance and at 1e-8 too, gives the state of the twin, the
// station at the sump's head and the pumps' shut-off head, with fixed-head
// pumps and with curves. Pumps that lift unalike drive flow round the loop,
// back through the weaker pump, which is refused.
TEST(CheckValveFixtures, PumpsSideBySideBehindAShutMainStandAtRestRoundTheirSump)
{
    constexpr int N = 1, Station = 2, Sump = 3, FirstPump = 2, SecondPump = 3, Main = 4;
    const auto station = [&](double curveFall, double secondShutOffHead_m) {
        CheckValveNetwork n = WaterNetwork();
        n.Nodes[N] = RefNode{false, 0, 5, 0.02};
        n.Nodes[Station] = RefNode{false, 0, 1, 0};
        n.Nodes[Sump] = RefNode{true, 2, 0, 0};
        n.Nodes[4] = RefNode{true, 40, 35, 0};
        n.Pipes[1] = RefPipe{4, N, 300, 0.15, 0.000046};
        n.Pipes[FirstPump] = RefPipe{Sump, Station, 20, 0.1, 0.000046, 15};
        n.Pipes[SecondPump] = RefPipe{Sump, Station, 20, 0.1, 0.000046, secondShutOffHead_m};
        n.Pipes[FirstPump].PumpCurveFall = n.Pipes[SecondPump].PumpCurveFall = curveFall;
        n.Pipes[Main] = RefPipe{Station, N, 100, 0.15, 0.000046};
        // A second tank feeds the grid round a joint of its own, so that
        // the re-solve takes more than one step.
        n.Nodes[5] = RefNode{true, 30, 26, 0};
        n.Nodes[6] = RefNode{false, 0, 3, 0.01};
        n.Pipes[5] = RefPipe{5, 6, 250, 0.1, 0.000046};
        n.Pipes[6] = RefPipe{N, 6, 150, 0.1, 0.000046};
        n.Valves = {Main};
        return n;
    };
    for (const double curveFall : {0.0, 15 / 2 / (0.02 * 0.02)}) {
        SCOPED_TRACE(curveFall > 0 ? "curve pumps" : "fixed-head pumps");
        ExpectEveryMethodGivesTheState(station(curveFall, 15), {Main}, [&](const LiquidRun &, const MethodAnswer &answer) {
            EXPECT_NEAR(answer.State.Value.at(Station), 2 + 15, 1e-6);
            EXPECT_EQ(answer.State.Flow.at(FirstPump), 0.0);
            EXPECT_EQ(answer.State.Flow.at(SecondPump), 0.0);
        });
    }
    const MethodAnswer unalike = SolveWith(station(0, 12), LinearTheoryThenNewton);
    EXPECT_FALSE(unalike.Verified);
    EXPECT_NE(LogText(unalike.Log).find("Pipe 3 with a pump cannot be reversed."), std::string::npos)
        << LogText(unalike.Log);
}

// A pressure-reducing valve into a joint that a higher tank also feeds
// through a check valve drawn against it: with every valve open the tank
// pushes more than the joint draws back through the reducing valve, which
// would close it; once the check valve is shut, as it must be, the reducing
// valve holds its setting with a loss. The same for a back-pressure valve
// whose held joint drains through a check valve drawn against it into a low
// tank, faster than its feed fills it.
TEST(CheckValveFixtures, APressureValveIsJudgedOnceTheCheckValveBesideItIsShut)
{
    for (const RefControl control : {RefControl::ReducesPressure, RefControl::HoldsBackPressure}) {
        const bool reducing = control == RefControl::ReducesPressure;
        SCOPED_TRACE(reducing ? "reducing valve" : "back-pressure valve");
        CheckValveNetwork n;
        TNetwork probe;
        n.Density = probe.FluidZones[1].Fluid.density_kgs_m3;
        n.Viscosity_cP = probe.FluidZones[1].Fluid.centipoise;
        constexpr int A = 1, B = 2, ValvePipe = 2, CheckValve = 3;
        n.Nodes[A] = RefNode{false, 0, 0, reducing ? 0.005 : 0};
        n.Nodes[B] = RefNode{false, 0, 0, 0.01};
        n.Nodes[3] = RefNode{true, 40, 35, 0};
        // Past the check valve: a higher tank beside the reducing valve's
        // joint, a low one beside the back-pressure valve's; and a tank
        // below the reducing valve's setting, or above the back-pressure
        // valve's outlet, on the outlet side.
        n.Nodes[4] = reducing ? RefNode{true, 25, 22, 0} : RefNode{true, 3, 0, 0};
        n.Nodes[5] = reducing ? RefNode{true, 5, 2, 0} : RefNode{true, 15, 12, 0};
        n.Pipes[1] = RefPipe{3, A, reducing ? 200.0 : 400.0, reducing ? 0.15 : 0.05, 0.000046};
        RefPipe valve{A, B, 20, 0.15, 0.000046};
        valve.Control = control;
        valve.Setting_m = reducing ? 10 : 20;
        n.Pipes[ValvePipe] = valve;
        n.Pipes[CheckValve] = reducing ? RefPipe{B, 4, 100, 0.1, 0.000046} : RefPipe{4, A, 100, 0.15, 0.000046};
        n.Pipes[4] = RefPipe{5, B, 300, 0.1, 0.000046};
        n.Valves = {CheckValve};
        const std::optional<ValveState> open = SolveState(n, {});
        ASSERT_TRUE(open);
        ASSERT_LT(open->Flow.at(ValvePipe), 0) << "the pressure valve runs backwards with every valve open";
        ExpectEveryMethodGivesTheState(n, {CheckValve}, [&](const LiquidRun &, const MethodAnswer &answer) {
            EXPECT_NEAR(answer.Pressure_bar_g.at(reducing ? B : A), valve.Setting_m * n.Density * Gravity_ms2 / 1e5,
                        1e-6);
        });
    }
}

// The compressed-air ring example with one ring pipe drawn against its flow
// and set to prevent backflow: node adjust shuts it, as flow adjust does, and
// at a flow balance of 1e-8 kg/s as at its own, under both gas equations, it
// gives the flows and pressures of the ring with that pipe deleted.
TEST(CheckValveFixtures, NodeAdjustAfterTheRightClosingIsTheRingWithoutThePipe)
{
    constexpr int RingEast = 3;
    auto ring = [](TScriptedUserInterface &ui, TMethodOfSolution method, TMethodOfCalculationCompressible equation,
                   bool fine) {
        auto network = std::make_unique<TNetwork>();
        network->UserInterface = &ui;
        TMemoryStream stream;
        stream.LoadFromFile(tessaran::test::SourceDir() +
                            "/data/ExampleSystemsCompressible/Gases_Compressed_Air_Ring.trz");
        network->Load(stream);
        network->ConfigOptions.MethodOfCalculationCompressible = equation;
        gasStandardConditions(network->ConfigOptions.GasFlowTemperaturePressureModel,
                              network->GasModel_Std_Temp_degrees_k, network->GasModel_Std_Pressure_Pa_a);
        SetGasTolerances(*network, GasRun{method, equation, fine});
        return network;
    };
    for (const auto equation : {WeymouthIsothermalFlowEquation, CompleteIsothermalFlowEquation})
        for (const auto method : {CompressibleNodeAdjust, CompressibleFlowAdjust})
            for (const bool fine : {false, true}) {
                const GasRun run{method, equation, fine};
                SCOPED_TRACE(GasRunName(run));
                TScriptedUserInterface ui, twinUi;
                ui.Answers.assign(20, true);
                twinUi.Answers.assign(20, true);
                auto network = ring(ui, method, equation, fine);
                network->ReversePipeLink(RingEast);
                network->GetPipe(RingEast).PreventBackflow = true;
                auto twin = ring(twinUi, method, equation, fine);
                twin->RemovePipeLink(RingEast);
                bool solved = false, ok = false, twinSolved = false, twinOk = false;
                TResultsLog log, twinLog, privateLog;
                network->SolveNetwork(solved, ok, log, privateLog);
                twin->SolveNetwork(twinSolved, twinOk, twinLog, privateLog);
                ASSERT_TRUE(twinSolved && twinOk) << LogText(twinLog);
                ASSERT_TRUE(solved && ok) << LogText(log);
                EXPECT_TRUE(LogHasLineStarting(log, ">>> BACKFLOW prevented in Pipe 3, Ring E")) << LogText(log);
                EXPECT_EQ(network->GetPipe(RingEast).FlowUncompressed_m3s, 0.0);
                const AnswerTolerance tolerance = GasTolerance(*twin, run);
                const double density = twin->FluidZones[1].Fluid.density_kgs_m3;
                double largest = 0;
                for (int id = twin->GetNextPipeId(0); id > 0; id = twin->GetNextPipeId(id))
                    largest = std::max(largest, std::fabs(twin->GetPipe(id).FlowUncompressed_m3s * density));
                for (int id = twin->GetNextPipeId(0); id > 0; id = twin->GetNextPipeId(id))
                    EXPECT_NEAR(network->GetPipe(id).FlowUncompressed_m3s * density,
                                twin->GetPipe(id).FlowUncompressed_m3s * density,
                                tolerance.FlowShare * largest + tolerance.Flow)
                        << "pipe " << id;
                for (int id = twin->GetNextNodeId(0); id > 0; id = twin->GetNextNodeId(id))
                    EXPECT_NEAR(network->GetNode(id).Pressure_Bar_g, twin->GetNode(id).Pressure_Bar_g,
                                tolerance.Pressure_bar)
                        << "node " << id;
            }
}

// However a calculation ends, verified or broken off by an exception once
// pipes are shut, the shut pipes and the pipes of the joints they cut off
// are back among the links as drawn.
TEST(CheckValveFixtures, EveryEndOfACalculationPutsTheShutPipesBack)
{
    CheckValveNetwork n;
    TNetwork probe;
    n.Density = probe.FluidZones[1].Fluid.density_kgs_m3;
    n.Viscosity_cP = probe.FluidZones[1].Fluid.centipoise;
    // A joint between two shut check valves, with a pipe on to a second
    // joint that the valves cut off with it.
    n.Nodes[1] = RefNode{false, 0, 0, 0.01};
    n.Nodes[2] = RefNode{false, 0, 0, 0.01};
    n.Nodes[3] = RefNode{false, 0, 3, 0};
    n.Nodes[4] = RefNode{false, 0, 2, 0};
    n.Nodes[5] = RefNode{true, 25, 20, 0};
    n.Nodes[6] = RefNode{true, 40, 35, 0};
    n.Pipes[1] = RefPipe{5, 1, 200, 0.15, 0.000046};
    n.Pipes[2] = RefPipe{6, 2, 200, 0.15, 0.000046};
    n.Pipes[3] = RefPipe{1, 3, 100, 0.1, 0.000046};
    n.Pipes[4] = RefPipe{3, 2, 100, 0.1, 0.000046};
    n.Pipes[5] = RefPipe{3, 4, 50, 0.1, 0.000046};
    n.Valves = {3, 4};
    for (const TMethodOfSolution method : {LinearTheoryThenNewton, EstimateDischargeNewtonOnly, LinearTheoryOnly})
        for (const bool brokenOff : {false, true}) {
            SCOPED_TRACE(LiquidRunName(LiquidRun{method, false}) + (brokenOff ? ", broken off" : ""));
            TScriptedUserInterface ui;
            ui.Answers.assign(50, true);
            auto network = n.Build();
            network->UserInterface = &ui;
            network->ConfigOptions.MethodOfSolution = method;
            TNetwork &shut = *network;
            bool thrown = false;
            if (brokenOff)
                ui.OnProcessMessages = [&] {
                    if (shut.NodeLinksPreventBackflowCount > 0 && !thrown) {
                        thrown = true;
                        throw std::runtime_error("broken off");
                    }
                };
            const auto before = InputSnapshot(*network);
            bool solved = false, ok = false;
            TResultsLog log, privateLog;
            network->SolveNetwork(solved, ok, log, privateLog);
            EXPECT_EQ(thrown, brokenOff);
            EXPECT_EQ(solved && ok, !brokenOff) << LogText(log);
            EXPECT_EQ(InputSnapshot(*network), before);
        }
}

// The shipped pumped transfer with a second tank feeding its storage tank.
// Raised to 80 m the storage tank stands above the 61.7 m the pump gives at
// no flow: the curve pump cannot lift and runs backwards, so with check
// valves on the suction and the rising main both shut and the station stands
// at no flow, and without them the reversed pump is refused by name; never an
// over-controlled system with the tanks listed as joints. At its own 35 m the
// pump delivers, valves or not.
TEST(CheckValveFixtures, ACurvePumpThatCannotLiftRunsBackwardsForTheValvesOrTheRefusal)
{
    constexpr int Sump = 1, Discharge = 2, Storage = 3, Suction = 1, RisingMain = 2;
    struct Transfer {
        std::unique_ptr<TNetwork> Network = std::make_unique<TNetwork>();
        TScriptedUserInterface Ui;
        int Upper = 0, Feed = 0;
        bool Solved = false, Ok = false;
        TResultsLog Log;
    };
    // Solved by the run's method; with the station's pipes and the joint
    // between them deleted, the twin of the station shut.
    auto solve = [&](const LiquidRun &run, bool lifts, bool valves, bool deleteStation) {
        auto transfer = std::make_unique<Transfer>();
        TNetwork &network = *transfer->Network;
        transfer->Ui.Answers.assign(50, true);
        network.UserInterface = &transfer->Ui;
        TMemoryStream stream;
        stream.LoadFromFile(tessaran::test::SourceDir() + "/data/ExampleSystems/Common_Pumped_Transfer.trz");
        network.Load(stream);
        EXPECT_EQ(network.GetPipe(Suction).Pump.PumpType, PumpFixedSpeed);
        if (!lifts)
            network.GetNode(Storage).Elevation_m = 80;
        const double storageHead_m = network.GetNode(Storage).Elevation_m + 3;
        transfer->Upper = AddTank(network, "Upper", storageHead_m + 7, 2);
        transfer->Feed = AddSolverPipe(network, transfer->Upper, Storage, 200, 0.1, "Feed");
        network.GetPipe(Suction).PreventBackflow = valves;
        network.GetPipe(RisingMain).PreventBackflow = valves;
        if (deleteStation) {
            network.RemovePipeLink(Suction);
            network.RemovePipeLink(RisingMain);
            network.RemoveNode(Discharge);
        }
        SetLiquidTolerances(network, run.Method, run.Tight);
        TResultsLog privateLog;
        network.SolveNetwork(transfer->Solved, transfer->Ok, transfer->Log, privateLog);
        return transfer;
    };
    for (const bool lifts : {false, true})
        for (const bool valves : {false, true})
            for (const LiquidRun &run : AllLiquidRuns) {
                SCOPED_TRACE(LiquidRunName(run) + (lifts ? ", lifts" : ", cannot lift") +
                             (valves ? ", check valves" : ""));
                const auto transfer = solve(run, lifts, valves, false);
                TNetwork &network = *transfer->Network;
                const int upper = transfer->Upper, feed = transfer->Feed;
                const bool solved = transfer->Solved, ok = transfer->Ok;
                const TResultsLog &log = transfer->Log;
                EXPECT_FALSE(LogHasLineStarting(log, "It may be that the system is over-controlled")) << LogText(log);
                if (!lifts && !valves) {
                    EXPECT_FALSE(solved && ok);
                    EXPECT_TRUE(LogHasLineStarting(log, "Found solution with negative flow in a pipe containing a pump"))
                        << LogText(log);
                    EXPECT_TRUE(LogHasLineStarting(log, "   Pipe 1 with a pump cannot be reversed.")) << LogText(log);
                    TResultsLog checks;
                    bool checked = solved;
                    std::int32_t warnings = 0;
                    network.CheckResults(checks, checked, warnings);
                    for (const int tank : {Sump, Storage, upper})
                        EXPECT_FALSE(LogHasLineStarting(checks, "Node Id " + std::to_string(tank) + ", "))
                            << LogText(checks);
                    continue;
                }
                ASSERT_TRUE(solved) << LogText(log);
                if (run.Method != LinearTheoryOnly) {
                    EXPECT_TRUE(ok) << LogText(log);
                }
                // Linear theory's power-law pipe laws leave its flows a
                // little short of the exact ones (here the feed's loss by
                // 0.001 bar, far above the final balance), with the station
                // shut as without it: the closed run is as good as its twin
                // with the station deleted, and the lifting run as the same
                // network without the valves.
                if (run.Method == LinearTheoryOnly && valves) {
                    const auto twin = solve(run, lifts, false, !lifts);
                    EXPECT_EQ(ok, twin->Ok) << LogText(log) << LogText(twin->Log);
                    EXPECT_NEAR(network.GetPipe(feed).FlowUncompressed_m3s,
                                twin->Network->GetPipe(twin->Feed).FlowUncompressed_m3s, 1e-12);
                    EXPECT_LE(network.HighestPressureBalancingToleranceFinal_bar,
                              twin->Network->HighestPressureBalancingToleranceFinal_bar + 1e-12);
                }
                EXPECT_GT(network.GetPipe(feed).FlowUncompressed_m3s, 0);
                if (lifts) {
                    EXPECT_GT(network.GetPipe(Suction).FlowUncompressed_m3s, 0.005);
                    EXPECT_FALSE(LogHasLineStarting(log, ">>> BACKFLOW prevented")) << LogText(log);
                } else {
                    EXPECT_EQ(network.GetPipe(Suction).FlowUncompressed_m3s, 0.0);
                    EXPECT_EQ(network.GetPipe(RisingMain).FlowUncompressed_m3s, 0.0);
                    // The discharge walk shuts the pump's own valve first, the
                    // main then carrying nothing; the closing shuts the main too.
                    const bool suctionShut = LogHasLineStarting(log, ">>> BACKFLOW prevented in Pipe 1, Suction");
                    const bool mainShut = LogHasLineStarting(log, ">>> BACKFLOW prevented in Pipe 2, Rising main");
                    EXPECT_TRUE(run.Method == EstimateDischargeNewtonOnly ? suctionShut || mainShut : mainShut)
                        << LogText(log);
                }
            }
}

// A flow control valve (FX, X to Y) next to a pocket the shut check valves
// cut off: beside one (X -> J1 shuts, Y -> J2 carries the valve's flow on) or
// inside one (X -> J1 and J2 -> Y both shut). Tanks feed J1 and J2, which
// are joined and draw a little. No answer can pass the valve's setting: the
// refusal names the valve with its own words, and never takes its ends,
// which draw nothing of their own, for demands; a search over many starts
// writes it once.
TEST(CheckValveFixtures, AFlowControlValveCutOffByShutValvesIsNamedNotItsEnds)
{
    for (const bool gas : {false, true})
        for (const bool inside : {false, true}) {
            std::vector<std::pair<TMethodOfSolution, TMethodOfCalculationCompressible>> runs;
            if (gas)
                for (const auto equation : {WeymouthIsothermalFlowEquation, CompleteIsothermalFlowEquation})
                    for (const auto method : {CompressibleNodeAdjust, CompressibleFlowAdjust})
                        runs.emplace_back(method, equation);
            else
                for (const auto method : {LinearTheoryThenNewton, EstimateDischargeNewtonOnly, LinearTheoryOnly})
                    runs.emplace_back(method, WeymouthIsothermalFlowEquation);
            for (const auto &[method, equation] : runs) {
                SCOPED_TRACE(std::string(gas ? "gas" : "liquid") + (inside ? ", inside" : ", beside") + ", method " +
                             std::to_string(static_cast<int>(method)) + ", equation " +
                             std::to_string(static_cast<int>(equation)));
                TScriptedUserInterface ui;
                ui.Answers.assign(400, true);
                TNetwork network;
                network.UserInterface = &ui;
                if (gas)
                    SetUpGas(network, equation);
                network.ConfigOptions.MethodOfSolution = method;
                const double density = network.FluidZones[1].Fluid.density_kgs_m3;
                // Demands and the valve's setting in kg/s, as volume flows.
                const double draw = (gas ? 0.01 : 2.0) / density, setting = (gas ? 0.05 : 10.0) / density;
                const int a = gas ? AddTank(network, "A", 0, 0, 2.0) : AddTank(network, "A", 0, 30);
                const int b = gas ? AddTank(network, "B", 0, 0, 1.8) : AddTank(network, "B", 0, 25);
                const int j1 = AddSolverNode(network, "J1", Joint, 0, draw);
                const int j2 = AddSolverNode(network, "J2", Joint, 0, draw);
                const int x = AddSolverNode(network, "X", Joint);
                const int y = AddSolverNode(network, "Y", Joint);
                AddSolverPipe(network, a, j1, 200, 0.15, "PA");
                AddSolverPipe(network, b, j2, 200, 0.15, "PB");
                AddSolverPipe(network, j1, j2, 300, 0.1, "PJ");
                const int shut = AddSolverPipe(network, x, j1, 100, 0.1, "CV1");
                const int fcv = AddSolverPipe(network, x, y, 20, 0.1, "FX");
                const int other = inside ? AddSolverPipe(network, j2, y, 100, 0.1, "CV2")
                                         : AddSolverPipe(network, y, j2, 100, 0.1, "CV2");
                network.GetPipe(shut).PreventBackflow = true;
                network.GetPipe(other).PreventBackflow = true;
                AddValve(network, fcv, FCV, setting, 0);
                bool solved = false, ok = false;
                TResultsLog log, privateLog;
                network.SolveNetwork(solved, ok, log, privateLog);
                EXPECT_FALSE(solved && ok) << LogText(log);
                for (const auto &[node, name] : {std::pair{x, "X"}, std::pair{y, "Y"}})
                    EXPECT_FALSE(LogHasLineStarting(log, "Node " + std::to_string(node) + ", " + name + ": "))
                        << "the valve's end is taken for a demand\n"
                        << LogText(log);
                const std::string valveLine = "Pipe " + std::to_string(fcv) + ", FX";
                const auto count = std::count(log.Lines.begin(), log.Lines.end(), valveLine);
                EXPECT_GE(count, 1) << LogText(log);
                EXPECT_LE(count, 2) << "the refusal is written over and over\n" << LogText(log);
                EXPECT_TRUE(LogHasLineStarting(log, "Pressure in pipe is not enough to deliver the valve flow setting of "))
                    << LogText(log);
            }
        }
}

// A joint joined to no pipe at all, in a network whose closing shuts a check
// valve: it is isolated, as without the valve, not cut off by the closing.
TEST(CheckValveFixtures, AJointJoinedToNoPipeStaysIsolatedWhenAValveShuts)
{
    for (const TMethodOfSolution method : {LinearTheoryThenNewton, EstimateDischargeNewtonOnly}) {
        SCOPED_TRACE(static_cast<int>(method));
        TScriptedUserInterface ui;
        ui.Answers.assign(400, true);
        TNetwork network;
        network.UserInterface = &ui;
        network.ConfigOptions.MethodOfSolution = method;
        const int high = AddTank(network, "High", 0, 30), low = AddTank(network, "Low", 0, 20);
        const int j = AddSolverNode(network, "J", Joint, 0, 0.005);
        const int lone = AddSolverNode(network, "Lone", Joint);
        AddSolverPipe(network, high, j, 200, 0.1, "Feed");
        // Drawn from the low tank into J, against the flow J would send it.
        const int valve = AddSolverPipe(network, low, j, 100, 0.1, "CV");
        network.GetPipe(valve).PreventBackflow = true;
        bool solved = false, ok = false;
        TResultsLog log, privateLog;
        network.SolveNetwork(solved, ok, log, privateLog);
        ASSERT_TRUE(solved && ok) << LogText(log);
        EXPECT_TRUE(LogHasLineStarting(log, ">>> BACKFLOW prevented in Pipe " + std::to_string(valve)));
        EXPECT_FALSE(LogHasLineStarting(log, "Node " + std::to_string(lone) + ", Lone: cut off")) << LogText(log);
        bool checked = true;
        std::int32_t warnings = 0;
        TResultsLog after;
        network.CheckResults(after, checked, warnings);
        EXPECT_TRUE(checked) << LogText(after);
        EXPECT_TRUE(LogHasLineStarting(after, "Pressure was not calculated at 1 'Isolated' nodes:")) << LogText(after);
        EXPECT_TRUE(LogHasLineStarting(after, "Node Id " + std::to_string(lone) +
                                                  ", Lone, Isolated - Pressure at node set to zero."))
            << LogText(after);
    }
}

// --- Stations of unalike pumps ----------------------------------------------------------------

namespace {

// Curve pumps side by side from a sump at 2 m into a station joint, its main
// into a joint drawing 5 l/s that a tank also feeds. The pumps share one
// curve at the speeds given (48.96 m at no flow at 1450 rpm, half that at
// 12.7 l/s), scaled by the affinity laws: the head at no flow goes with the
// square of the speed, the fall with the flow squared stays.
CheckValveNetwork UnalikeStation(std::initializer_list<double> speeds_rpm, bool valvesInPumps, bool valveOnMain,
                                 double tankHead_m)
{
    constexpr int N = 1, Station = 2, Sump = 3, Tank = 4;
    CheckValveNetwork n = WaterNetwork();
    n.Kind = Extra::PumpStation;
    n.Nodes[N] = RefNode{false, 0, 5, 0.005};
    n.Nodes[Station] = RefNode{false, 0, 1, 0};
    n.Nodes[Sump] = RefNode{true, 2, 0, 0};
    n.Nodes[Tank] = RefNode{true, tankHead_m, tankHead_m - 3, 0};
    n.Pipes[1] = RefPipe{Tank, N, 300, 0.15, 0.000046};
    int id = 2;
    for (const double speed : speeds_rpm) {
        const double head_m = 48.96 * (speed / 1450) * (speed / 1450);
        n.Pipes[id] = RefPipe{Sump, Station, 20, 0.1, 0.000046, head_m};
        n.Pipes[id].PumpCurveFall = 48.96 / 2 / (0.0127 * 0.0127);
        if (valvesInPumps)
            n.Valves.push_back(id);
        ++id;
    }
    n.StationMain = id;
    n.Pipes[id] = RefPipe{Station, N, 100, 0.15, 0.000046};
    if (valveOnMain)
        n.Valves.push_back(id);
    return n;
}

} // namespace

// Pumps side by side that differ in speed: a pump that cannot lift against
// the head across the station stands at no flow behind its valve while the
// others deliver, by every method; with no valve to stop it, it is refused by
// name, never an over-controlled system with nothing named.
TEST(CheckValveFixtures, AnUnalikePumpThatCannotLiftStandsBehindItsValveOrIsNamed)
{
    struct Case {
        const char *Name;
        std::initializer_list<double> Speeds_rpm;
        double TankHead_m;
        std::set<int> Shut;
    };
    const Case cases[] = {
        {"1450 and 1500 rpm", {1450, 1500}, 51.5, {2}},
        {"1450 and 1500 rpm, the tank a metre higher", {1450, 1500}, 52.5, {2}},
        {"1139, 1650 and 1325 rpm", {1139, 1650, 1325}, 51.5, {2, 4}},
        {"1467 and 1484 rpm, both delivering", {1467, 1484}, 40, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectEveryMethodGivesTheState(UnalikeStation(c.Speeds_rpm, true, true, c.TankHead_m), c.Shut);
        if (c.Shut.empty())
            continue;
        const CheckValveNetwork plain = UnalikeStation(c.Speeds_rpm, false, false, c.TankHead_m);
        for (const LiquidRun &run : AllLiquidRuns) {
            SCOPED_TRACE(LiquidRunName(run) + ", no valves");
            const MethodAnswer answer = SolveLiquid(plain, run);
            EXPECT_FALSE(answer.Verified);
            EXPECT_TRUE(std::any_of(c.Shut.begin(), c.Shut.end(), [&](int pump) {
                return LogHasLineStarting(answer.Log, "   Pipe " + std::to_string(pump) + " with a pump cannot be reversed.");
            })) << LogText(answer.Log);
            EXPECT_FALSE(LogHasLineStarting(answer.Log, "It may be that the system is over-controlled"))
                << LogText(answer.Log);
        }
    }
}

namespace {

// A station of two to four curve pumps that differ, side by side or in
// series, with check valves in each pump's pipe, on the main, both or none,
// drawn to lift into the grid or to stand below it; the count of pumps goes
// round the shapes.
struct UnalikeStationShape {
    int Pumps = 2;
    bool InSeries = false;
    bool ValvesInPumps = true, ValveOnMain = true;
    bool Lifts = false;

    std::string Name() const
    {
        return std::to_string(Pumps) + (InSeries ? " unalike pumps in series" : " unalike pumps side by side") +
               (ValvesInPumps && ValveOnMain ? ", a valve in each pump and on the main"
                : ValvesInPumps              ? ", a valve in each pump"
                : ValveOnMain                ? ", a valve on the main only"
                                             : ", no valve") +
               (Lifts ? ", delivering" : ", off");
    }
    static std::vector<UnalikeStationShape> Every()
    {
        std::vector<UnalikeStationShape> shapes;
        for (const bool series : {false, true})
            for (const int valves : {0, 1, 2, 3})
                for (const bool lifts : {false, true})
                    shapes.push_back(UnalikeStationShape{2 + static_cast<int>(shapes.size() % 3), series,
                                                         (valves & 1) != 0, (valves & 2) != 0, lifts});
        return shapes;
    }
};

// The grid, its valves and sump of the generated station network of the
// seed, with the station drawn again: two to four curve pumps, each pump's
// speed (its head at no flow going with the speed squared) or its curve's
// fall (wear) 1 to 15 % off the first's.
CheckValveNetwork GenerateUnalikeStation(unsigned seed, const UnalikeStationShape &shape)
{
    CheckValveNetwork n = Generate(seed, Extra::PumpStation, StationShape{false, false, true, shape.Lifts});
    const int at = n.Pipes.at(n.StationMain).To;
    const int station = n.Pipes.at(n.StationMain).From;
    int sump = 0, firstStationPipe = n.StationMain;
    for (const auto &[id, pipe] : n.Pipes)
        if (pipe.To == station && pipe.PumpHead_m > 0) {
            sump = pipe.From;
            firstStationPipe = std::min(firstStationPipe, id);
        }
    // The station was drawn last: its pipes and joints go, the sump stays.
    n.Pipes.erase(n.Pipes.find(firstStationPipe), n.Pipes.end());
    n.Nodes.erase(n.Nodes.find(station), n.Nodes.end());
    n.Valves.erase(std::remove_if(n.Valves.begin(), n.Valves.end(), [&](int id) { return id >= firstStationPipe; }),
                   n.Valves.end());

    std::mt19937 random(seed * 2654435761u + 17);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    const int pumps = shape.Pumps;
    ReferenceLiquidSolver open(n.Density, n.Viscosity_cP);
    for (const auto &[id, node] : n.Nodes)
        if (id != sump)
            open.Nodes[id] = node;
    open.Pipes = n.Pipes;
    open.Solve();
    const double lift = std::max(2.0, open.Nodes.at(at).Head_m - n.Nodes.at(sump).Head_m);
    const double shutOffHead = lift * (shape.Lifts ? uniform(1.3, 1.8) : uniform(0.3, 0.8)) /
                               (shape.InSeries ? pumps : 1);
    const double halfHeadFlow_m3s = uniform(0.01, 0.03);

    int nextNode = station, nextPipe = firstStationPipe;
    n.Nodes[nextNode++] = RefNode{false, 0, uniform(0, 3), 0};
    n.Station = StationShape{shape.InSeries, !shape.ValvesInPumps, true, shape.Lifts};
    int from = sump;
    for (int k = 0; k < pumps; ++k) {
        int to = station;
        if (shape.InSeries && k + 1 < pumps) {
            to = nextNode++;
            n.Nodes[to] = RefNode{false, 0, uniform(0, 3), 0};
        }
        const double off = k == 0 ? 1 : 1 + uniform(0.01, 0.15);
        const bool bySpeed = k == 0 || uniform(0, 1) < 0.6;
        RefPipe pipe{shape.InSeries ? from : sump, to, 20, 0.1, 0.000046, shutOffHead * (bySpeed ? off * off : 1)};
        pipe.PumpCurveFall = shutOffHead / 2 / (halfHeadFlow_m3s * halfHeadFlow_m3s) * (bySpeed ? 1 : off);
        n.Pipes[nextPipe] = pipe;
        if (shape.ValvesInPumps)
            n.Valves.push_back(nextPipe);
        ++nextPipe;
        from = to;
    }
    n.StationMain = nextPipe;
    n.Pipes[nextPipe] = RefPipe{station, at, uniform(50, 150), 0.15, 0.000046};
    if (shape.ValveOnMain)
        n.Valves.push_back(nextPipe);
    std::sort(n.Valves.begin(), n.Valves.end());
    return n;
}

// Whether the discharge method's log writes one closing twice: from the
// first line that lists the pipes closed to the next start's number.
bool RepeatsAClosing(const TResultsLog &log)
{
    std::set<std::string> blocks;
    std::string block;
    for (const std::string &line : log.Lines) {
        if (line.rfind("Iteration ", 0) == 0) {
            if (!block.empty() && !blocks.insert(block).second)
                return true;
            block.clear();
        }
        if (!block.empty() || line.rfind("The following pipes have been closed", 0) == 0)
            block += line + "\n";
    }
    return !block.empty() && !blocks.insert(block).second;
}

// A pump with no valve in its own pipe that the heads would run backwards.
std::optional<int> PumpRunningBackwards(const CheckValveNetwork &n, const ValveState &state)
{
    for (const auto &[id, pipe] : n.Pipes)
        if (pipe.PumpHead_m > 0 && !std::count(n.Valves.begin(), n.Valves.end(), id) &&
            state.Flow.at(id) < -1e-3 * LargestFlow(state.Flow))
            return id;
    return std::nullopt;
}

// Where the heads run a pump with no valve of its own backwards, every
// method refuses by naming a pump, never as an over-controlled system.
void ExpectEveryMethodNamesAReversedPump(const CheckValveNetwork &n)
{
    for (const LiquidRun &run : AllLiquidRuns) {
        SCOPED_TRACE(LiquidRunName(run));
        const MethodAnswer answer = SolveLiquid(n, run);
        EXPECT_FALSE(answer.Verified) << LogText(answer.Log);
        EXPECT_NE(LogText(answer.Log).find(" with a pump cannot be reversed."), std::string::npos)
            << LogText(answer.Log);
        EXPECT_FALSE(LogHasLineStarting(answer.Log, "It may be that the system is over-controlled"))
            << LogText(answer.Log);
    }
}

} // namespace

// Every shape of station of unalike pumps, drawn into generated grids until
// one (or one for every 24 seeds asked) is judged with the station doing as
// drawn, and each count of pumps is judged somewhere. Where a pump with no
// valve of its own would run backwards every method refuses it by name;
// otherwise every method's answer is held against the brute force and the
// twin, and a refusal names a valve.
TEST(CheckValveNetworks, EveryStationOfUnalikePumpsIsJudgedByEveryMethod)
{
    const int wanted = std::max(1, SeedCount() / 24);
    LiquidTally tally;
    std::set<std::size_t> pumpCounts;
    int pumpsNamed = 0;
    for (const UnalikeStationShape &shape : UnalikeStationShape::Every()) {
        SCOPED_TRACE(shape.Name());
        int judged = 0;
        for (unsigned seed = 1; judged < wanted && seed < 80u * static_cast<unsigned>(wanted); ++seed) {
            const CheckValveNetwork n = GenerateUnalikeStation(seed, shape);
            const Oracle oracle = BruteForce(n);
            if (!oracle.WellPosed || (oracle.Right().Flow.at(n.StationMain) > 0) != shape.Lifts)
                continue;
            ++judged;
            SCOPED_TRACE("seed " + std::to_string(seed));
            std::size_t pumps = 0;
            for (const auto &[id, pipe] : n.Pipes)
                pumps += pipe.PumpCurveFall > 0 ? 1 : 0;
            pumpCounts.insert(pumps);
            if (PumpRunningBackwards(n, oracle.Right())) {
                ++pumpsNamed;
                ExpectEveryMethodNamesAReversedPump(n);
                continue;
            }
            JudgeEveryMethod(n, oracle, tally);
            // Start after start may end on the same closing; it is written once.
            const MethodAnswer discharge = SolveWith(n, EstimateDischargeNewtonOnly);
            EXPECT_FALSE(RepeatsAClosing(discharge.Log)) << LogText(discharge.Log);
        }
        EXPECT_EQ(judged, wanted) << "too few networks of this shape are judged";
    }
    EXPECT_EQ(pumpCounts, std::set<std::size_t>({2, 3, 4}));
    EXPECT_GT(pumpsNamed, 0);
    EXPECT_GT(tally.Verified, 0);
    std::cout << "stations of unalike pumps: " << pumpsNamed << " refused by name as they should be; ";
    PrintTally("the rest", tally);
}

// Unalike pumps without valves of their own that cannot lift: the closing
// shuts grid valves on the open network's flows and is refused (a second
// set of valves running backwards, or a demand cut off), with the weaker
// pumps still running backwards. The refusal names those pumps.
TEST(CheckValveFixtures, AClosingRefusedWithUnalikePumpsRunningBackwardsNamesThem)
{
    struct Case {
        unsigned Seed;
        UnalikeStationShape Shape;
    };
    // A second set after the closing; a demand the closing cut off.
    const Case cases[] = {{6, UnalikeStationShape{2, false, false, false, false}},
                          {13, UnalikeStationShape{3, false, false, true, false}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Shape.Name() + ", seed " + std::to_string(c.Seed));
        const CheckValveNetwork n = GenerateUnalikeStation(c.Seed, c.Shape);
        const Oracle oracle = BruteForce(n);
        ASSERT_TRUE(oracle.WellPosed);
        ASSERT_FALSE(oracle.OnePassReaches);
        ASSERT_TRUE(PumpRunningBackwards(n, oracle.Right()));
        ExpectEveryMethodNamesAReversedPump(n);
    }
}

// The discharge method's walk shuts check valves on a start's approximate
// flows. Where that start's final run then falls short, the next start sets
// out from the network as drawn, not with the valves the last one shut: a
// generated chain of valves with the final run held to five iterations,
// whose first start falls short after its walk shut a valve, is solved by a
// later start to the state the brute force finds, and its twin agrees.
TEST(CheckValveFixtures, ADischargeStartThatFallsShortLeavesNoValveShutForTheNext)
{
    constexpr unsigned Seed = 355;
    const CheckValveNetwork n = Generate(Seed, ExtraOfSeed(Seed));
    ASSERT_EQ(n.Kind, Extra::Chain);
    const Oracle oracle = BruteForce(n);
    ASSERT_TRUE(oracle.WellPosed);
    ASSERT_TRUE(oracle.OnePassReaches);
    const LiquidRun run{EstimateDischargeNewtonOnly, false};

    TScriptedUserInterface ui;
    ui.Answers.assign(400, true);
    CheckValveNetwork::Built built = n.BuildWithout({}, {});
    TNetwork &network = *built.Network;
    network.UserInterface = &ui;
    SetLiquidTolerances(network, run.Method, run.Tight);
    network.ConfigOptions.CalculationParameters[NewtonDarcyFromDischargeEstMaxIterationsFinal] = 5;
    MethodAnswer answer = SolveAndRead(built, n.Pipes, false);
    // A start's final run fell short before the one that solved.
    ASSERT_TRUE(LogHasLineStarting(answer.Log, "Solution outside specified loop balance tolerance"))
        << LogText(answer.Log);
    ASSERT_TRUE(answer.Verified) << LogText(answer.Log);
    for (const auto &[id, pressure] : answer.Pressure_bar_g)
        answer.State.Value[id] = pressure * 1e5 / (n.Density * Gravity_ms2) + n.Nodes.at(id).Elevation_m;
    EXPECT_EQ(answer.State.Closed, oracle.Right().Closed);
    ExpectTheStateTheHeadsAllow(n, oracle, run, answer);
}

// A station of two equal pumps, each behind its valve, beside a grid pump:
// the discharge method's walk shuts the pump valves on approximate flows,
// the accurate heads would open them, and with them open again the final
// run cannot balance from any start. The refusal names the valves whose
// closing did not hold, not an over-controlled system with nothing named.
TEST(CheckValveFixtures, ADischargeRefusalAfterItsWalksValvesWouldOpenNamesThem)
{
    constexpr unsigned Seed = 226;
    const CheckValveNetwork n = Generate(Seed, ExtraOfSeed(Seed));
    const Oracle oracle = BruteForce(n);
    ASSERT_TRUE(oracle.WellPosed);
    ASSERT_FALSE(oracle.OnePassReaches);
    const MethodAnswer answer = SolveLiquid(n, {EstimateDischargeNewtonOnly, false});
    ASSERT_FALSE(answer.Verified) << LogText(answer.Log);
    EXPECT_TRUE(NamesAValve(n.Valves, answer.Log)) << LogText(answer.Log);
    EXPECT_TRUE(std::any_of(answer.Log.Lines.begin(), answer.Log.Lines.end(), [](const std::string &line) {
        return line.find(": closed to prevent backflow, but the heads at its ends would drive flow forward") !=
               std::string::npos;
    })) << LogText(answer.Log);
}

// Two back-pressure valves in a line: a tank at 80 m feeds joint 2 through
// 300 m of DN50; the first valve holds it at 5 bar g and passes on to joint
// 3 (1 l/s out), 100 m on from which the second holds joint 4 at 2 bar g and
// passes on to joint 5 and a tank at 5 m. Beside them, off the same tank,
// joint 7 (2 l/s out) with a check valve drawn toward a tank at 90 m, which
// must shut. The second valve's inlet is fed through the first: shutting the
// check valve elsewhere leaves it fed, and every method holds both settings.
// So for a gas fed at 3 bar g, held at 2 and at 1 bar g, the branch's valve
// drawn toward a supply at 3.5 bar g.
TEST(CheckValveFixtures, APressureValveFedThroughAnotherStaysFedWhenACheckValveShutsElsewhere)
{
    constexpr int High = 1, J1 = 2, J2 = 3, J2b = 4, J3 = 5, Low = 6, J6 = 7, Higher = 8;
    constexpr int FirstValve = 2, SecondValve = 4, CheckValve = 7;
    CheckValveNetwork n = WaterNetwork();
    n.Nodes[High] = RefNode{true, 80, 75, 0};
    n.Nodes[J1] = RefNode{false, 0, 0, 0};
    n.Nodes[J2] = RefNode{false, 0, 0, 0.001};
    n.Nodes[J2b] = RefNode{false, 0, 0, 0};
    n.Nodes[J3] = RefNode{false, 0, 0, 0};
    n.Nodes[Low] = RefNode{true, 5, 2, 0};
    n.Nodes[J6] = RefNode{false, 0, 0, 0.002};
    n.Nodes[Higher] = RefNode{true, 90, 85, 0};
    const double toHead_m = 1e5 / (n.Density * Gravity_ms2);
    n.Pipes[1] = RefPipe{High, J1, 300, 0.05, 0.000046};
    RefPipe first{J1, J2, 10, 0.05, 0.000046};
    first.Control = RefControl::HoldsBackPressure;
    first.Setting_m = 5 * toHead_m;
    n.Pipes[FirstValve] = first;
    n.Pipes[3] = RefPipe{J2, J2b, 100, 0.05, 0.000046};
    RefPipe second{J2b, J3, 10, 0.05, 0.000046};
    second.Control = RefControl::HoldsBackPressure;
    second.Setting_m = 2 * toHead_m;
    n.Pipes[SecondValve] = second;
    n.Pipes[5] = RefPipe{J3, Low, 50, 0.05, 0.000046};
    n.Pipes[6] = RefPipe{High, J6, 200, 0.05, 0.000046};
    n.Pipes[CheckValve] = RefPipe{J6, Higher, 100, 0.05, 0.000046};
    n.Valves = {CheckValve};
    const std::optional<ValveState> right = SolveState(n, {CheckValve});
    ASSERT_TRUE(right);
    ASSERT_GT(right->Flow.at(SecondValve), 0.002) << "the second valve passes what the first passes on";
    ExpectEveryMethodGivesTheState(n, {CheckValve}, [&](const LiquidRun &, const MethodAnswer &answer) {
        EXPECT_NEAR(answer.Pressure_bar_g.at(J1), 5.0, 1e-6);
        EXPECT_NEAR(answer.Pressure_bar_g.at(J2b), 2.0, 1e-6);
        EXPECT_FALSE(LogHasLineStarting(answer.Log, "In practice the BPV would Fully Close")) << LogText(answer.Log);
    });

    GasCheckValveNetwork gas;
    gas.Nodes[High] = GasNode{true, 3.0, 0};
    gas.Nodes[J1] = GasNode{false, 0, 0};
    gas.Nodes[J2] = GasNode{false, 0, 0.02};
    gas.Nodes[J2b] = GasNode{false, 0, 0};
    gas.Nodes[J3] = GasNode{false, 0, 0};
    gas.Nodes[Low] = GasNode{true, 0.2, 0};
    gas.Nodes[J6] = GasNode{false, 0, 0.05};
    gas.Nodes[Higher] = GasNode{true, 3.5, 0};
    gas.Pipes[1] = GasPipe{High, J1, 300, 0.05};
    gas.Pipes[FirstValve] = GasPipe{J1, J2, 10, 0.1};
    gas.Pipes[3] = GasPipe{J2, J2b, 100, 0.1};
    gas.Pipes[SecondValve] = GasPipe{J2b, J3, 10, 0.1};
    gas.Pipes[5] = GasPipe{J3, Low, 50, 0.1};
    gas.Pipes[6] = GasPipe{High, J6, 200, 0.1};
    gas.Pipes[CheckValve] = GasPipe{J6, Higher, 200, 0.1};
    gas.Valves = {CheckValve};
    gas.PressureValves[FirstValve] = {BPV, 2.0};
    gas.PressureValves[SecondValve] = {BPV, 1.0};
    for (const GasRun &run : EveryGasRun({WeymouthIsothermalFlowEquation, CompleteIsothermalFlowEquation})) {
        SCOPED_TRACE(GasRunName(run));
        const MethodAnswer answer = SolveGas(gas, run);
        ExpectGasAnswerHolds(gas, run, {CheckValve}, answer);
        EXPECT_GT(answer.State.Flow.at(SecondValve), 0.0);
        EXPECT_NEAR(answer.Pressure_bar_g.at(J1), 2.0, 1e-6);
        EXPECT_NEAR(answer.Pressure_bar_g.at(J2b), 1.0, 1e-6);
    }
}

// A back-pressure valve whose inlet joint has no pipe before it, only a
// supply of its own, passing on to a low tank that also feeds a branch whose
// check valve shuts against a higher tank: the supply is what feeds the
// valve, so it holds its setting and passes the whole supply. For a liquid
// and for a gas.
TEST(CheckValveFixtures, ABackPressureValveFedBySupplyOnItsOwnInletStaysFedWhenACheckValveShuts)
{
    constexpr int Inlet = 1, Outlet = 2, Low = 3, Branch = 4, Higher = 5;
    constexpr int Valve = 1, CheckValve = 4;
    CheckValveNetwork n = WaterNetwork();
    n.Nodes[Inlet] = RefNode{false, 0, 1, -0.003};
    n.Nodes[Outlet] = RefNode{false, 0, 0, 0};
    n.Nodes[Low] = RefNode{true, 7, 2, 0};
    n.Nodes[Branch] = RefNode{false, 0, 0, 0.002};
    n.Nodes[Higher] = RefNode{true, 90, 85, 0};
    RefPipe valve{Inlet, Outlet, 10, 0.05, 0.000046};
    valve.Control = RefControl::HoldsBackPressure;
    valve.Setting_m = 5 * 1e5 / (n.Density * Gravity_ms2);
    n.Pipes[Valve] = valve;
    n.Pipes[2] = RefPipe{Outlet, Low, 100, 0.05, 0.000046};
    n.Pipes[3] = RefPipe{Low, Branch, 200, 0.05, 0.000046};
    n.Pipes[CheckValve] = RefPipe{Branch, Higher, 100, 0.05, 0.000046};
    n.Valves = {CheckValve};
    ExpectEveryMethodGivesTheState(n, {CheckValve}, [&](const LiquidRun &, const MethodAnswer &answer) {
        EXPECT_NEAR(answer.Pressure_bar_g.at(Inlet), 5.0, 1e-6);
        EXPECT_NEAR(answer.State.Flow.at(Valve), 0.003, 1e-9);
        EXPECT_FALSE(LogHasLineStarting(answer.Log, "In practice the BPV would Fully Close")) << LogText(answer.Log);
    });

    GasCheckValveNetwork gas;
    gas.Nodes[Inlet] = GasNode{false, 0, -0.03};
    gas.Nodes[Outlet] = GasNode{false, 0, 0};
    gas.Nodes[Low] = GasNode{true, 0.2, 0};
    gas.Nodes[Branch] = GasNode{false, 0, 0.05};
    gas.Nodes[Higher] = GasNode{true, 3.5, 0};
    gas.Pipes[Valve] = GasPipe{Inlet, Outlet, 10, 0.1};
    gas.Pipes[2] = GasPipe{Outlet, Low, 100, 0.1};
    gas.Pipes[3] = GasPipe{Low, Branch, 200, 0.1};
    gas.Pipes[CheckValve] = GasPipe{Branch, Higher, 200, 0.1};
    gas.Valves = {CheckValve};
    gas.PressureValves[Valve] = {BPV, 1.0};
    for (const GasRun &run : EveryGasRun({WeymouthIsothermalFlowEquation, CompleteIsothermalFlowEquation})) {
        SCOPED_TRACE(GasRunName(run));
        const MethodAnswer answer = SolveGas(gas, run);
        ExpectGasAnswerHolds(gas, run, {CheckValve}, answer);
        EXPECT_NEAR(answer.Pressure_bar_g.at(Inlet), 1.0, 1e-6);
        EXPECT_NEAR(answer.State.Flow.at(Valve), 0.03, 1e-6);
    }
}

// Three unalike curve pumps side by side, each behind its own valve, in
// generated grids with valves of their own that shut: with every valve open
// the two weaker pumps run backwards; once they are shut, the backflow the
// grid's valves still carry turns the third backwards too, though it
// delivers once those valves are shut. Shutting that pump's valve next
// leaves a closing that cannot stand, so the closing starts again and shuts
// the grid's valves before judging that pump, and every method gives the
// state the brute force finds, the third pump delivering. The discharge
// method's walk on a start's flows shuts that pump's valve first as well,
// and walks the start again in the closing's second order.
TEST(CheckValveFixtures, APumpTurnedBackwardsOnlyByGridValvesStillToBeShutDelivers)
{
    for (const unsigned seed : {47u, 115u, 118u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const CheckValveNetwork n = GenerateUnalikeStation(seed, UnalikeStationShape{3, false, true, false, false});
        const Oracle oracle = BruteForce(n);
        ASSERT_TRUE(oracle.WellPosed);
        const ValveState &right = oracle.Right();
        int pumpsShut = 0, delivering = 0, gridShut = 0;
        for (const auto &[id, pipe] : n.Pipes) {
            if (pipe.PumpCurveFall > 0)
                (right.Closed.count(id) ? pumpsShut : delivering) += right.Closed.count(id) || right.Flow.at(id) > 0;
            else
                gridShut += right.Closed.count(id) > 0;
        }
        ASSERT_EQ(pumpsShut, 2);
        ASSERT_EQ(delivering, 1);
        ASSERT_GT(gridShut, 0);
        ASSERT_TRUE(oracle.OnePassReaches);
        for (const LiquidRun &run : AllLiquidRuns) {
            SCOPED_TRACE(LiquidRunName(run));
            const MethodAnswer answer = SolveLiquid(n, run);
            if (run.Method == LinearTheoryOnly && !answer.Verified) {
                ExpectLinearTheoryNoShorterThanItsTwin(n, run, answer);
                continue;
            }
            ASSERT_TRUE(answer.Verified) << LogText(answer.Log);
            EXPECT_EQ(answer.State.Closed, right.Closed);
            ExpectTheStateTheHeadsAllow(n, oracle, run, answer);
        }
    }
}

// Generated back-pressure valves in pockets between check valves whose
// consistent state, by the brute force, has the valve passing nothing: the
// closing shuts the valve that drains its outlet side, and the solve left
// there has no pressure to compute on that side. The refusal is the valve's
// own, never a check valve driven forward by heads no solve computed.
TEST(CheckValveFixtures, ABackPressureValveDrainingIntoShutValvesIsRefusedByName)
{
    for (const unsigned seed : {13u, 62u, 195u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const CheckValveNetwork n = Generate(seed, ExtraOfSeed(seed));
        ASSERT_EQ(n.Kind, Extra::PressureValvePocket);
        int valve = 0;
        for (const auto &[id, pipe] : n.Pipes)
            if (pipe.Control == RefControl::HoldsBackPressure)
                valve = id;
        ASSERT_GT(valve, 0);
        const Oracle oracle = BruteForce(n);
        ASSERT_TRUE(oracle.WellPosed);
        ASSERT_FALSE(oracle.OnePassReaches);
        ASSERT_EQ(oracle.Right().Flow.at(valve), 0.0) << "the valve passes nothing";
        for (const LiquidRun &run : AllLiquidRuns) {
            SCOPED_TRACE(LiquidRunName(run));
            const MethodAnswer answer = SolveLiquid(n, run);
            if (answer.Verified) {
                ExpectTheStateTheHeadsAllow(n, oracle, run, answer);
                continue;
            }
            EXPECT_TRUE(LogHasLineStarting(answer.Log, "The pressure upstream of the BPV on pipe " +
                                                           std::to_string(valve) + " is less than"))
                << LogText(answer.Log);
            EXPECT_EQ(LogText(answer.Log).find("would drive flow forward"), std::string::npos)
                << "a check valve is blamed\n"
                << LogText(answer.Log);
        }
    }
}

namespace {

// How the pressure valves beside a generated grid are drawn: in a line, one
// feeding the next; side by side between one feed and one outlet; one
// feeding a pair side by side; a back-pressure valve delivering into a
// reducing valve's held outlet; or a reducing valve delivering into a
// back-pressure valve's held inlet. In the last two the held joints carry
// demands or supplies of their own.
enum class ValveLayout { Series, SideBySide, Nested, BackPressureIntoReducing, ReducingIntoBackPressure };

std::string LayoutName(ValveLayout layout, int count)
{
    return std::to_string(count) +
           (layout == ValveLayout::Series                     ? " pressure valves in a line"
            : layout == ValveLayout::SideBySide               ? " pressure valves side by side"
            : layout == ValveLayout::Nested                   ? " pressure valves, one feeding a pair"
            : layout == ValveLayout::BackPressureIntoReducing ? " pressure valves, a BPV into a PRV's held outlet"
                                                              : " pressure valves, a PRV into a BPV's held inlet");
}

// The grid and check valves of the generated network of the seed, and beside
// it two or three pressure-reducing or back-pressure valves drawn by chance,
// fed from a tank of their own above the grid and passing on to a low tank
// or to a grid joint. Each valve holds its own joint at a head between the
// feed's and the outlet's, falling from one valve to the next, so that each
// passes flow with room on its setting; the joints between carry small
// demands.
CheckValveNetwork GeneratePressureValves(unsigned seed, ValveLayout layout, int count)
{
    CheckValveNetwork n = Generate(seed, Extra::None);
    std::mt19937 random(seed * 2246822519u + 7);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto pick = [&](int options) { return std::uniform_int_distribution<int>(0, options - 1)(random); };
    ReferenceLiquidSolver open(n.Density, n.Viscosity_cP);
    open.Nodes = n.Nodes;
    open.Pipes = n.Pipes;
    open.Solve();
    int nextNode = n.Nodes.rbegin()->first + 1, nextPipe = n.Pipes.rbegin()->first + 1;
    std::vector<int> gridJoints;
    for (const auto &[id, node] : n.Nodes)
        if (!node.Fixed)
            gridJoints.push_back(id);
    // The outlet: a low tank, or a grid joint at the head it has with every
    // valve open.
    int outlet = 0;
    double outletHead = 0;
    if (pick(2) == 0) {
        outlet = nextNode++;
        outletHead = uniform(3, 8);
        n.Nodes[outlet] = RefNode{true, outletHead, outletHead - 2, 0};
    } else {
        outlet = gridJoints[static_cast<std::size_t>(pick(static_cast<int>(gridJoints.size())))];
        outletHead = open.Nodes.at(outlet).Head_m;
    }
    const double feedHead = outletHead + 12.0 * (count + 1) + uniform(0, 10);
    const int feed = nextNode++;
    n.Nodes[feed] = RefNode{true, feedHead, feedHead - 3, 0};
    const auto joint = [&](double demand_m3s) {
        n.Nodes[nextNode] = RefNode{false, 0, uniform(0, 5), demand_m3s};
        return nextNode++;
    };
    const auto pipe = [&](int from, int to) { n.Pipes[nextPipe++] = RefPipe{from, to, uniform(40, 120), 0.1, 0.000046}; };
    // A valve from one new joint to another, holding its own at the head
    // given; gives the two joints.
    const auto valve = [&](double heldHead) {
        const int from = joint(0), to = joint(0);
        RefPipe v{from, to, uniform(5, 20), 0.1, 0.000046};
        v.Control = pick(2) == 0 ? RefControl::ReducesPressure : RefControl::HoldsBackPressure;
        v.Setting_m = heldHead - n.Nodes.at(v.Control == RefControl::ReducesPressure ? to : from).Elevation_m;
        n.Pipes[nextPipe++] = v;
        return std::pair{from, to};
    };
    // The held head a share of the way down from the feed to the outlet.
    const auto down = [&](double share) { return feedHead - (feedHead - outletHead) * share; };
    // A valve of the kind given, and a held joint's own demand, supply or
    // neither.
    const auto valveOf = [&](RefControl control, double heldHead) {
        const int from = joint(0), to = joint(0);
        RefPipe v{from, to, uniform(5, 20), 0.1, 0.000046};
        v.Control = control;
        v.Setting_m = heldHead - n.Nodes.at(control == RefControl::ReducesPressure ? to : from).Elevation_m;
        n.Pipes[nextPipe++] = v;
        return std::pair{from, to};
    };
    const auto ownFlow = [&]() {
        switch (pick(3)) {
        case 0:
            return uniform(0.001, 0.004);
        case 1:
            return -uniform(0.001, 0.003);
        default:
            return 0.0;
        }
    };
    // The flow the pipe just drawn carries between two held heads.
    const auto lastPipeFlow = [&](double fromHead, double toHead) {
        return open.PipeFlow(n.Pipes.at(nextPipe - 1), fromHead - toHead);
    };
    switch (layout) {
    case ValveLayout::Series: {
        int previous = feed;
        for (int k = 0; k < count; ++k) {
            const auto [from, to] = valve(down((k + uniform(0.6, 0.9)) / (count + 1)));
            pipe(previous, from);
            previous = to;
            if (k + 1 < count) {
                const int between = joint(uniform(0.001, 0.004));
                pipe(previous, between);
                previous = between;
            }
        }
        pipe(previous, outlet);
        break;
    }
    case ValveLayout::SideBySide:
    case ValveLayout::Nested: {
        int source = feed;
        int sideBySide = count;
        if (layout == ValveLayout::Nested) {
            const auto [from, to] = valve(down(uniform(0.25, 0.35)));
            pipe(feed, from);
            source = joint(uniform(0.001, 0.004));
            pipe(to, source);
            sideBySide = count - 1;
        }
        const int gather = joint(uniform(0.001, 0.004));
        for (int k = 0; k < sideBySide; ++k) {
            const auto [from, to] = valve(down(uniform(0.5, 0.7)));
            pipe(source, from);
            pipe(to, gather);
        }
        pipe(gather, outlet);
        break;
    }
    case ValveLayout::BackPressureIntoReducing: {
        // The back-pressure valve, fed from the feed (or, for three, from a
        // reducing valve's held outlet), holds its inlet above the reducing
        // valve's held outlet it delivers into. That outlet may drain by its
        // own demand alone, more than the back-pressure valve passes.
        const double reducedHead = down(uniform(0.55, 0.7)), backHead = down(uniform(0.3, 0.4));
        const auto [reducingIn, reducingOut] = valveOf(RefControl::ReducesPressure, reducedHead);
        pipe(feed, reducingIn);
        const auto [backIn, backOut] = valveOf(RefControl::HoldsBackPressure, backHead);
        double into_m3s = 0;
        if (count == 3) {
            const double firstHead = down(uniform(0.1, 0.2));
            const auto [firstIn, firstOut] = valveOf(RefControl::ReducesPressure, firstHead);
            pipe(feed, firstIn);
            n.Nodes[firstOut].Demand_m3s = ownFlow();
            pipe(firstOut, backIn);
            into_m3s = lastPipeFlow(firstHead, backHead);
        } else {
            pipe(feed, backIn);
            into_m3s = lastPipeFlow(feedHead, backHead);
        }
        n.Nodes[backIn].Demand_m3s = ownFlow();
        pipe(backOut, reducingOut);
        if (pick(3) == 0) {
            n.Nodes[reducingOut].Demand_m3s = into_m3s - n.Nodes[backIn].Demand_m3s + uniform(0.002, 0.01);
        } else {
            n.Nodes[reducingOut].Demand_m3s = ownFlow();
            pipe(reducingOut, outlet);
        }
        break;
    }
    case ValveLayout::ReducingIntoBackPressure: {
        // The reducing valve holds its outlet above the back-pressure valve's
        // held inlet it delivers into; that inlet is fed from the feed as
        // well, or by a supply of its own alone. For three, a second reducing
        // valve delivers into it beside the first.
        const double reducedHead = down(uniform(0.1, 0.2)), backHead = down(uniform(0.35, 0.45));
        const auto [reducingIn, reducingOut] = valveOf(RefControl::ReducesPressure, reducedHead);
        pipe(feed, reducingIn);
        n.Nodes[reducingOut].Demand_m3s = ownFlow();
        const auto [backIn, backOut] = valveOf(RefControl::HoldsBackPressure, backHead);
        // Narrow pipes into the held inlet, so that the reducing valve has
        // the room it needs on its feed.
        const auto narrowPipe = [&](int from, int to) {
            n.Pipes[nextPipe++] = RefPipe{from, to, uniform(40, 120), 0.05, 0.000046};
        };
        narrowPipe(reducingOut, backIn);
        if (pick(3) == 0) {
            n.Nodes[backIn].Demand_m3s = -uniform(0.002, 0.006);
        } else {
            narrowPipe(feed, backIn);
            n.Nodes[backIn].Demand_m3s = ownFlow();
        }
        if (count == 3) {
            const auto [secondIn, secondOut] = valveOf(RefControl::ReducesPressure, down(uniform(0.15, 0.25)));
            pipe(feed, secondIn);
            n.Nodes[secondOut].Demand_m3s = ownFlow();
            narrowPipe(secondOut, backIn);
        }
        pipe(backOut, outlet);
        break;
    }
    }
    return n;
}

} // namespace

// Two and three pressure valves beside generated grids whose check valves
// shut elsewhere: in a line, each fed through the one before it; side by
// side; and one feeding a pair. Each network the brute force judges well
// posed is held against it and the twin by every method, and a refusal
// where the single closing reaches its state fails.
TEST(CheckValveNetworks, PressureValvesFeedingEachOtherBesideShutCheckValves)
{
    const int wanted = std::max(1, SeedCount() / 24);
    LiquidTally tally;
    for (const ValveLayout layout : {ValveLayout::Series, ValveLayout::SideBySide, ValveLayout::Nested,
                                     ValveLayout::BackPressureIntoReducing, ValveLayout::ReducingIntoBackPressure})
        for (const int count : {2, 3}) {
            SCOPED_TRACE(LayoutName(layout, count));
            int judged = 0;
            for (unsigned seed = 1; judged < 2 * wanted && seed < 80u * static_cast<unsigned>(wanted); ++seed) {
                const CheckValveNetwork n = GeneratePressureValves(seed, layout, count);
                const Oracle oracle = BruteForce(n);
                if (!oracle.WellPosed || oracle.Right().Closed.empty())
                    continue;
                ++judged;
                ++tally.Kinds[LayoutName(layout, count)];
                JudgeEveryMethod(n, oracle, tally);
                // The valves hold their settings in every verified answer.
                for (const LiquidRun &run : AllLiquidRuns) {
                    SCOPED_TRACE(LiquidRunName(run) + ", seed " + std::to_string(seed));
                    const MethodAnswer answer = SolveLiquid(n, run);
                    if (!answer.Verified)
                        continue;
                    for (const auto &[id, pipe] : n.Pipes)
                        if (pipe.Control != RefControl::None) {
                            const int held = pipe.Control == RefControl::ReducesPressure ? pipe.To : pipe.From;
                            EXPECT_NEAR(answer.State.Value.at(held) - n.Nodes.at(held).Elevation_m, pipe.Setting_m,
                                        1e-3)
                                << "pipe " << id;
                        }
                }
            }
            EXPECT_EQ(judged, 2 * wanted) << "too few networks of this layout are judged";
        }
    EXPECT_GT(tally.Verified, 0);
    PrintTally("pressure valves feeding each other", tally);
}
namespace {

// The station with its first pump one of fixed head, at four fifths of that
// pump's head at no flow, beside the curve pumps.
CheckValveNetwork WithAFixedHeadPump(CheckValveNetwork n)
{
    for (auto &[id, pipe] : n.Pipes)
        if (pipe.PumpCurveFall > 0) {
            pipe.PumpCurveFall = 0;
            pipe.PumpHead_m *= 0.8;
            break;
        }
    return n;
}

} // namespace

// Stations of unalike pumps without valves of their own, where in the
// brute-force state a pump runs backwards: the discharge method's start
// found the pump near no flow, and balancing beyond the loop tolerance then
// carried it backwards. It is named, never turned round with the pipes that
// show negative flow (which turned its head round too and left the loops
// out by its head, "over-controlled" with nothing named). Side by side with
// a pump of fixed head, and in series.
TEST(CheckValveFixtures, APumpCarriedBackwardsByTheFinalBalanceIsNamedNotTurnedRound)
{
    struct Case {
        unsigned Seed;
        std::size_t Shape;
        bool FixedHead;
    };
    const std::vector<UnalikeStationShape> shapes = UnalikeStationShape::Every();
    for (const Case &c : {Case{18, 1, true}, Case{39, 8, false}, Case{39, 8, true}, Case{14, 9, false}}) {
        SCOPED_TRACE(shapes[c.Shape].Name() + (c.FixedHead ? ", one pump of fixed head" : "") + ", seed " +
                     std::to_string(c.Seed));
        const CheckValveNetwork station = GenerateUnalikeStation(c.Seed, shapes[c.Shape]);
        const CheckValveNetwork n = c.FixedHead ? WithAFixedHeadPump(station) : station;
        const Oracle oracle = BruteForce(n);
        ASSERT_TRUE(oracle.WellPosed);
        ASSERT_TRUE(PumpRunningBackwards(n, oracle.Right()));
        ExpectEveryMethodNamesAReversedPump(n);
    }
}

// Every shape of station of unalike pumps with one of them of fixed head, as
// the stations of curve pumps above: a pump of fixed head is judged as a
// curve pump is, stopped by its valve where it cannot lift or named where it
// has none.
TEST(CheckValveNetworks, EveryStationMixingFixedHeadAndCurvePumpsIsJudgedByEveryMethod)
{
    const int wanted = std::max(1, SeedCount() / 24);
    LiquidTally tally;
    int pumpsNamed = 0;
    for (const UnalikeStationShape &shape : UnalikeStationShape::Every()) {
        SCOPED_TRACE(shape.Name() + ", one pump of fixed head");
        int judged = 0;
        for (unsigned seed = 1; judged < wanted && seed < 80u * static_cast<unsigned>(wanted); ++seed) {
            const CheckValveNetwork n = WithAFixedHeadPump(GenerateUnalikeStation(seed, shape));
            const Oracle oracle = BruteForce(n);
            if (!oracle.WellPosed)
                continue;
            ++judged;
            SCOPED_TRACE("seed " + std::to_string(seed));
            if (PumpRunningBackwards(n, oracle.Right())) {
                ++pumpsNamed;
                ExpectEveryMethodNamesAReversedPump(n);
                continue;
            }
            JudgeEveryMethod(n, oracle, tally);
        }
        EXPECT_EQ(judged, wanted) << "too few networks of this shape are judged";
    }
    EXPECT_GT(pumpsNamed, 0);
    EXPECT_GT(tally.Verified, 0);
    std::cout << "stations with a pump of fixed head: " << pumpsNamed << " refused by name; ";
    PrintTally("the rest", tally);
}

namespace {

// The gas grid of the seed and beside it two or three pressure valves drawn
// by chance, laid out as the liquid ones are, fed from a supply of their own
// above the grid's and passing on to a low supply; each holds its own joint
// at a pressure falling from one valve to the next.
GasCheckValveNetwork GenerateGasPressureValves(unsigned seed, ValveLayout layout, int count)
{
    GasCheckValveNetwork n = GenerateGas(seed);
    std::mt19937 random(seed * 3266489917u + 11);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto pick = [&](int options) { return std::uniform_int_distribution<int>(0, options - 1)(random); };
    int nextNode = n.Nodes.rbegin()->first + 1, nextPipe = n.Pipes.rbegin()->first + 1;
    const double outletPressure = uniform(0.2, 0.5), feedPressure = uniform(3.5, 4.5);
    const int outlet = nextNode++, feed = nextNode++;
    n.Nodes[outlet] = GasNode{true, outletPressure, 0};
    n.Nodes[feed] = GasNode{true, feedPressure, 0};
    const auto joint = [&](double demand_kgs) {
        n.Nodes[nextNode] = GasNode{false, 0, demand_kgs};
        return nextNode++;
    };
    const auto pipe = [&](int from, int to) { n.Pipes[nextPipe++] = GasPipe{from, to, uniform(50, 150), 0.1}; };
    const auto valve = [&](double held_bar_g) {
        const int from = joint(0), to = joint(0);
        n.Pipes[nextPipe] = GasPipe{from, to, uniform(5, 20), 0.1};
        n.PressureValves[nextPipe++] = {pick(2) == 0 ? PRV : BPV, held_bar_g};
        return std::pair{from, to};
    };
    const auto down = [&](double share) { return feedPressure - (feedPressure - outletPressure) * share; };
    if (layout == ValveLayout::Series) {
        int previous = feed;
        for (int k = 0; k < count; ++k) {
            const auto [from, to] = valve(down((k + uniform(0.6, 0.9)) / (count + 1)));
            pipe(previous, from);
            previous = to;
            if (k + 1 < count) {
                const int between = joint(uniform(0.01, 0.04));
                pipe(previous, between);
                previous = between;
            }
        }
        pipe(previous, outlet);
        return n;
    }
    int source = feed, sideBySide = count;
    if (layout == ValveLayout::Nested) {
        const auto [from, to] = valve(down(uniform(0.25, 0.35)));
        pipe(feed, from);
        source = joint(uniform(0.01, 0.04));
        pipe(to, source);
        sideBySide = count - 1;
    }
    const int gather = joint(uniform(0.01, 0.04));
    for (int k = 0; k < sideBySide; ++k) {
        const auto [from, to] = valve(down(uniform(0.5, 0.7)));
        pipe(source, from);
        pipe(to, gather);
    }
    pipe(gather, outlet);
    return n;
}

} // namespace

// The gas form of the pressure valves beside generated grids whose check
// valves shut: by both methods under Weymouth's and the complete equation,
// at their own balances, a verified answer holds every valve's setting and
// agrees with its twin, the network without the pipes it shut; a refusal
// names a check valve or a pressure valve, or the twin of the closing is
// refused too.
TEST(CheckValveNetworks, GasPressureValvesFeedingEachOtherBesideShutCheckValves)
{
    const int wanted = std::max(1, SeedCount() / 24);
    int judged = 0, verified = 0, refused = 0;
    for (const ValveLayout layout : {ValveLayout::Series, ValveLayout::SideBySide, ValveLayout::Nested})
        for (const int count : {2, 3}) {
            SCOPED_TRACE("gas, " + LayoutName(layout, count));
            int withClosing = 0;
            for (unsigned seed = 1; withClosing < wanted && seed < 40u * static_cast<unsigned>(wanted); ++seed) {
                const GasCheckValveNetwork n = GenerateGasPressureValves(seed, layout, count);
                // Only grids whose check valves run backwards with every
                // valve open.
                const MethodAnswer open = SolveGas(n, GasRun{}, {}, {}, true);
                if (!open.Verified || std::none_of(n.Valves.begin(), n.Valves.end(),
                                                   [&](int valve) { return open.State.Flow.at(valve) < 0; }))
                    continue;
                ++withClosing;
                ++judged;
                for (const GasRun &run : EveryGasRun({WeymouthIsothermalFlowEquation, CompleteIsothermalFlowEquation})) {
                    if (run.Fine)
                        continue;
                    SCOPED_TRACE(GasRunName(run) + ", seed " + std::to_string(seed));
                    const MethodAnswer answer = SolveGas(n, run);
                    if (!answer.Verified) {
                        ++refused;
                        // Refused for a balance its twin cannot meet either,
                        // or naming a valve.
                        std::set<int> onePass;
                        const MethodAnswer openRun = SolveGas(n, run, {}, {}, true);
                        for (const int valve : n.Valves)
                            if (openRun.State.Flow.at(valve) < 0)
                                onePass.insert(valve);
                        AnswerTolerance tolerance;
                        const std::optional<MethodAnswer> twin = GasTwin(n, run, onePass, tolerance);
                        bool named = NamesAValve(n.Valves, answer.Log);
                        for (const auto &[id, valve] : n.PressureValves)
                            named = named || LogText(answer.Log).find("on pipe " + std::to_string(id) + " ") !=
                                                 std::string::npos;
                        EXPECT_TRUE(named || !(twin && twin->Verified)) << LogText(answer.Log);
                        continue;
                    }
                    ++verified;
                    for (const auto &[id, valve] : n.PressureValves) {
                        const GasPipe &pipe = n.Pipes.at(id);
                        EXPECT_NEAR(answer.Pressure_bar_g.at(valve.first == PRV ? pipe.To : pipe.From), valve.second,
                                    1e-6)
                            << "pipe " << id;
                    }
                    if (!answer.State.Closed.empty())
                        ExpectGasTwinAgrees(n, run, answer);
                }
            }
            EXPECT_EQ(withClosing, wanted) << "too few networks of this layout close a check valve";
        }
    EXPECT_GT(verified, 0);
    std::cout << "gas pressure valves feeding each other: " << judged << " judged, " << verified
              << " answers verified, " << refused << " refused\n";
}

// --- The verdicts of the generated networks, kept ---------------------------------------------

namespace {

// One generated network solved by one method, as the verdict table names
// it: its family (how it is generated), its seed and the run.
struct VerdictCase {
    std::string Family;
    unsigned Seed = 0;
    std::string Run;
    std::string Key() const { return Family + " " + std::to_string(Seed) + " " + Run; }
};

const std::pair<const char *, LiquidRun> LiquidRunNames[] = {{"newton", {LinearTheoryThenNewton, false}},
                                                             {"newton-tight", {LinearTheoryThenNewton, true}},
                                                             {"discharge", {EstimateDischargeNewtonOnly, false}},
                                                             {"linear", {LinearTheoryOnly, false}}};
const std::pair<const char *, GasRun> GasRunNames[] = {
    {"node-weymouth", {CompressibleNodeAdjust, WeymouthIsothermalFlowEquation, false}},
    {"node-complete", {CompressibleNodeAdjust, CompleteIsothermalFlowEquation, false}},
    {"flow-weymouth", {CompressibleFlowAdjust, WeymouthIsothermalFlowEquation, false}},
    {"flow-complete", {CompressibleFlowAdjust, CompleteIsothermalFlowEquation, false}}};

// The liquid network of a family and seed: "liquid" as the generated test
// draws it, "valves-<layout>-<count>" with pressure valves beside the grid,
// "unalike-<shape>" a station of unalike pumps of the shape at that place.
std::optional<CheckValveNetwork> LiquidOfFamily(const std::string &family, unsigned seed)
{
    if (family == "liquid")
        return Generate(seed, ExtraOfSeed(seed));
    int a = 0, b = 0;
    if (std::sscanf(family.c_str(), "valves-%d-%d", &a, &b) == 2)
        return GeneratePressureValves(seed, static_cast<ValveLayout>(a), b);
    if (std::sscanf(family.c_str(), "unalike-%d", &a) == 1) {
        const std::vector<UnalikeStationShape> shapes = UnalikeStationShape::Every();
        if (a >= 0 && a < static_cast<int>(shapes.size()))
            return GenerateUnalikeStation(seed, shapes[static_cast<std::size_t>(a)]);
    }
    return std::nullopt;
}

// Every case the table holds: the networks of each family at the first
// seeds that the brute force judges well posed, by every run.
std::vector<VerdictCase> EveryVerdictCase()
{
    std::vector<VerdictCase> cases;
    const auto liquid = [&](const std::string &family, unsigned seeds) {
        for (unsigned seed = 1; seed <= seeds; ++seed)
            if (BruteForce(*LiquidOfFamily(family, seed)).WellPosed)
                for (const auto &[name, run] : LiquidRunNames)
                    cases.push_back(VerdictCase{family, seed, name});
    };
    liquid("liquid", 40);
    for (const int layout : {0, 1, 2, 3, 4})
        for (const int count : {2, 3})
            liquid("valves-" + std::to_string(layout) + "-" + std::to_string(count), layout < 3 ? 20 : 30);
    for (std::size_t shape = 0; shape < UnalikeStationShape::Every().size(); ++shape)
        liquid("unalike-" + std::to_string(shape), 6);
    for (unsigned seed = 1; seed <= 12; ++seed)
        if (BruteForceGas(GenerateGas(seed)).WellPosed)
            for (const auto &[name, run] : GasRunNames)
                cases.push_back(VerdictCase{"gas", seed, name});
    return cases;
}

// The answer of one case now.
std::optional<MethodAnswer> SolveCase(const VerdictCase &c)
{
    if (c.Family == "gas") {
        for (const auto &[name, run] : GasRunNames)
            if (c.Run == name)
                return SolveGas(GenerateGas(c.Seed), run);
        return std::nullopt;
    }
    const std::optional<CheckValveNetwork> n = LiquidOfFamily(c.Family, c.Seed);
    if (!n)
        return std::nullopt;
    for (const auto &[name, run] : LiquidRunNames)
        if (c.Run == name)
            return SolveLiquid(*n, run);
    return std::nullopt;
}

std::string VerdictTablePath() { return SourceDir() + "/tests/network/Check_Valve_Verdicts.txt"; }

} // namespace

// The verdict of every generated case as the table beside the tests keeps
// it: a case verified there that is refused now fails, naming the refusal;
// one refused there and verified now passes here (the tests above hold it
// against the brute force and the twin). With TESSARAN_WRITE_CHECK_VALVE_VERDICTS
// set to a file name, the table of the program as it stands is written there
// instead.
TEST(CheckValveNetworks, NoGeneratedCaseVerifiedBeforeIsRefusedNow)
{
    if (const char *write = std::getenv("TESSARAN_WRITE_CHECK_VALVE_VERDICTS")) {
        std::ofstream out(write);
        out << "# family seed run verdict: the generated check-valve networks as the program judged them\n";
        for (const VerdictCase &c : EveryVerdictCase()) {
            const std::optional<MethodAnswer> answer = SolveCase(c);
            ASSERT_TRUE(answer) << c.Key();
            out << c.Key() << " " << (answer->Verified ? "verified" : "refused") << "\n";
        }
        return;
    }
    std::ifstream in(VerdictTablePath());
    ASSERT_TRUE(in) << VerdictTablePath();
    int cases = 0, verifiedBefore = 0, verifiedNow = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        VerdictCase c;
        std::string verdict;
        ASSERT_TRUE(fields >> c.Family >> c.Seed >> c.Run >> verdict) << line;
        ASSERT_TRUE(verdict == "verified" || verdict == "refused") << line;
        const std::optional<MethodAnswer> answer = SolveCase(c);
        ASSERT_TRUE(answer) << line;
        ++cases;
        verifiedBefore += verdict == "verified";
        verifiedNow += answer->Verified;
        if (verdict == "verified") {
            EXPECT_TRUE(answer->Verified) << c.Key() << " was verified and is refused now\n" << LogText(answer->Log);
        }
    }
    EXPECT_GT(cases, 0);
    std::cout << "kept verdicts: " << cases << " cases, " << verifiedBefore << " verified in the table, "
              << verifiedNow << " now\n";
}
