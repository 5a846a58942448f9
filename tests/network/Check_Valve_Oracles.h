#pragma once
// What the generated check-valve tests share, liquid and gas: the valve
// rule's brute force over every open/closed combination, and the twin (the
// same network with the answer's shut pipes and the joints they cut off
// deleted), which the same method must solve to the same flows and
// pressures.

#include "network/Network_Class.h"

#include "Pipe_Law_Check.h"
#include "Reference_Liquid_Solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tessaran::test {

inline std::string LogText(const TResultsLog &log)
{
    std::string text;
    for (const std::string &line : log.Lines)
        text += line + "\n";
    return text;
}

inline bool LogHasLineStarting(const TResultsLog &log, const std::string &start)
{
    return std::any_of(log.Lines.begin(), log.Lines.end(),
                       [&](const std::string &line) { return line.rfind(start, 0) == 0; });
}

inline bool NamesAValve(const std::vector<int> &valves, const TResultsLog &log)
{
    for (const std::string &line : log.Lines)
        for (int valve : valves)
            for (const std::string &name : {"Pipe " + std::to_string(valve) + ", ",
                                            "Prevent BackFlow in Pipe " + std::to_string(valve) + " "})
                if (line.find(name) != std::string::npos)
                    return true;
    return false;
}

inline int SeedCount()
{
    const char *text = std::getenv("TESSARAN_CHECK_VALVE_SEEDS");
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : 24;
}

// A pipe as the valve rule sees it: its ends and the lift a pump in it adds
// forward (in the unit of the values it is judged by).
struct PipeEnds {
    int From = 0, To = 0;
    double Lift = 0;
};

// The joints no open pipe joins to a fixed node; nothing when one of them
// has a demand, which no state with those valves closed can deliver.
inline std::optional<std::set<int>> CutOffJoints(const std::map<int, bool> &fixed, const std::map<int, bool> &demand,
                                                 const std::map<int, PipeEnds> &pipes, const std::set<int> &closed)
{
    std::set<int> reached;
    std::vector<int> stack;
    for (const auto &[id, isFixed] : fixed)
        if (isFixed) {
            reached.insert(id);
            stack.push_back(id);
        }
    while (!stack.empty()) {
        const int node = stack.back();
        stack.pop_back();
        for (const auto &[id, pipe] : pipes) {
            if (closed.count(id) || (pipe.From != node && pipe.To != node))
                continue;
            const int other = pipe.From == node ? pipe.To : pipe.From;
            if (reached.insert(other).second)
                stack.push_back(other);
        }
    }
    std::set<int> cutOff;
    for (const auto &[id, isFixed] : fixed)
        if (!reached.count(id)) {
            if (demand.at(id))
                return std::nullopt;
            cutOff.insert(id);
        }
    return cutOff;
}

// Places each group of cut-off joints at the value (head or pressure) of the
// side it is shut from, as the program shows it: the lowest every closed
// valve into it allows (the highest inlet, along a chain of groups from the
// nodes joined to a fixed node) or, without one, the highest every valve out
// of it allows. An open pipe inside a group carries nothing, so a pump in it
// stands its joints apart by its lift: a group is placed by the value of its
// first joint, each other joint that far above or below it. Gives every
// closed valve the margin by which the values hold it shut: its own where
// both its ends are joined to a fixed node, the range its group may stand in
// where it faces cut-off joints.
inline std::map<int, double> PlaceCutOffJoints(std::map<int, double> &value, const std::set<int> &cutOff,
                                               const std::map<int, PipeEnds> &pipes, const std::set<int> &closed)
{
    std::map<int, int> groupOf;
    std::map<int, double> above; // each cut-off joint's value above its group's
    int groups = 0;
    for (const int first : cutOff) {
        if (groupOf.count(first))
            continue;
        const int group = ++groups;
        std::vector<int> members{first};
        groupOf[first] = group;
        above[first] = 0;
        for (std::size_t m = 0; m < members.size(); ++m)
            for (const auto &[id, pipe] : pipes) {
                if (closed.count(id) || (pipe.From != members[m] && pipe.To != members[m]))
                    continue;
                const int other = pipe.From == members[m] ? pipe.To : pipe.From;
                if (cutOff.count(other) && !groupOf.count(other)) {
                    groupOf[other] = group;
                    above[other] = above[members[m]] + (pipe.From == members[m] ? pipe.Lift : -pipe.Lift);
                    members.push_back(other);
                }
            }
    }
    std::map<int, double> lowest, highest, highestOfAll;
    for (int group = 1; group <= groups; ++group) {
        lowest[group] = -HUGE_VAL;
        highest[group] = highestOfAll[group] = HUGE_VAL;
    }
    // The value a node stands at, by the bounds given for the groups.
    const auto standing = [&](int node, const std::map<int, double> &bound, double &at) {
        at = groupOf.count(node) ? bound.at(groupOf.at(node)) + above.at(node) : value.at(node);
        return std::isfinite(at);
    };
    for (int pass = 0; pass <= groups; ++pass)
        for (const int id : closed) {
            const PipeEnds &pipe = pipes.at(id);
            double from = 0;
            if (groupOf.count(pipe.To) && standing(pipe.From, lowest, from))
                lowest[groupOf.at(pipe.To)] =
                    std::max(lowest[groupOf.at(pipe.To)], from + pipe.Lift - above.at(pipe.To));
        }
    std::map<int, double> placedBelow;
    for (int group = 1; group <= groups; ++group)
        placedBelow[group] = std::isfinite(lowest[group]) ? lowest[group] : HUGE_VAL;
    for (int pass = 0; pass <= groups; ++pass)
        for (const int id : closed) {
            const PipeEnds &pipe = pipes.at(id);
            if (!groupOf.count(pipe.From))
                continue;
            const int group = groupOf.at(pipe.From);
            double to = 0;
            if (!std::isfinite(lowest[group])) {
                std::map<int, double> bound = highest;
                for (const auto &[g, below] : placedBelow)
                    if (std::isfinite(below))
                        bound[g] = below;
                if (standing(pipe.To, bound, to))
                    highest[group] = std::min(highest[group], to - pipe.Lift - above.at(pipe.From));
            }
            if (standing(pipe.To, highestOfAll, to))
                highestOfAll[group] = std::min(highestOfAll[group], to - pipe.Lift - above.at(pipe.From));
        }
    for (const auto &[node, group] : groupOf)
        value[node] = above.at(node) + (std::isfinite(lowest[group])    ? lowest[group]
                                        : std::isfinite(highest[group]) ? highest[group]
                                                                        : 0);
    const auto range = [&](int group) {
        return std::isfinite(lowest[group]) && std::isfinite(highestOfAll[group]) ? highestOfAll[group] - lowest[group]
                                                                                   : HUGE_VAL;
    };
    std::map<int, double> margin;
    for (const int id : closed) {
        const PipeEnds &pipe = pipes.at(id);
        if (groupOf.count(pipe.From) || groupOf.count(pipe.To)) {
            margin[id] = HUGE_VAL;
            for (const int end : {pipe.From, pipe.To})
                if (groupOf.count(end))
                    margin[id] = std::min(margin[id], range(groupOf.at(end)));
        } else {
            margin[id] = value.at(pipe.To) - value.at(pipe.From) - pipe.Lift;
        }
    }
    return margin;
}

// The state a method reaches, as the valve rule and the twin read it:
// flows along each pipe as generated, heads (liquid) or pressures (gas) at
// each node by the ids of the generated network.
struct ValveState {
    std::set<int> Closed, CutOff;
    std::map<int, double> Flow;       // m3/s for a liquid, kg/s for a gas
    std::map<int, double> Value;      // head in m, or pressure in bar g
    std::map<int, double> HoldMargin; // of each closed valve, in the unit of Value
};

inline double LargestFlow(const std::map<int, double> &flows)
{
    double largest = 0;
    for (const auto &[id, q] : flows)
        largest = std::max(largest, std::fabs(q));
    return largest;
}

// Every open/closed combination of the valves, each solved and judged by
// the valve rule: a closed valve must be held shut, an open one must carry
// its flow forward. States with the same flows are one answer (a valve open
// without flow is as good as shut): the network is well posed when exactly
// one answer is consistent, and its state is the one with most valves shut.
// The single closing pass reaches it when it shuts the valves of any state
// of that answer.
struct Consistency {
    std::vector<ValveState> Consistent;
    std::set<int> ClosedByOnePass; // backwards with all open; a liquid's: as the program closes
    bool OnePassReaches = false;
    bool WellPosed = true; // no valve on the edge between its states
    const ValveState &Right() const { return Consistent.front(); }
};

inline bool SameFlows(const ValveState &a, const ValveState &b)
{
    const double tolerance = 1e-9 * std::max(LargestFlow(a.Flow), LargestFlow(b.Flow));
    for (const auto &[id, q] : a.Flow)
        if (!(std::fabs(q - b.Flow.at(id)) <= tolerance))
            return false;
    return true;
}

template <typename Solve> Consistency EveryConsistentState(const std::vector<int> &valves, Solve solve)
{
    Consistency oracle;
    const int count = static_cast<int>(valves.size());
    for (int mask = 0; mask < (1 << count); ++mask) {
        std::set<int> closed;
        for (int v = 0; v < count; ++v)
            if (mask & (1 << v))
                closed.insert(valves[static_cast<std::size_t>(v)]);
        const std::optional<ValveState> state = solve(closed);
        if (!state) {
            if (mask == 0)
                oracle.WellPosed = false;
            continue;
        }
        if (mask == 0)
            for (int valve : valves)
                if (state->Flow.at(valve) < 0)
                    oracle.ClosedByOnePass.insert(valve);
        bool consistent = true;
        for (int valve : valves)
            consistent = consistent && (closed.count(valve) ? state->HoldMargin.at(valve) >= -1e-9
                                                            : state->Flow.at(valve) >= 0);
        if (consistent)
            oracle.Consistent.push_back(*state);
    }
    if (oracle.Consistent.empty()) {
        oracle.WellPosed = false;
        return oracle;
    }
    for (const ValveState &state : oracle.Consistent)
        if (!SameFlows(state, oracle.Consistent.front()))
            oracle.WellPosed = false;
    std::stable_sort(oracle.Consistent.begin(), oracle.Consistent.end(),
                     [](const ValveState &a, const ValveState &b) { return a.Closed.size() > b.Closed.size(); });
    oracle.OnePassReaches = std::any_of(oracle.Consistent.begin(), oracle.Consistent.end(),
                                        [&](const ValveState &state) { return state.Closed == oracle.ClosedByOnePass; });
    return oracle;
}

// Whether a state's flows keep every valve's rule with room to spare: each
// open valve carries a tenth of a percent of the largest flow forward, each
// closed one is held shut by more than the margin given.
inline bool KeepsEveryValveWithRoom(const ValveState &state, const std::vector<int> &valves, double holdMargin)
{
    const double largest = LargestFlow(state.Flow);
    for (int valve : valves) {
        if (state.Closed.count(valve) ? !(state.HoldMargin.at(valve) > holdMargin)
                                      : !(state.Flow.at(valve) > 1e-3 * largest))
            return false;
    }
    return true;
}

// The tolerance two answers of one method may differ by and both be right:
// flows to a share of the largest flow plus what the joint balances allow,
// pressures to the balance the final check allows.
struct AnswerTolerance {
    double FlowShare = 0;   // of the largest flow
    double Flow = 0;        // absolute, in the unit of the flows
    double Pressure_bar = 0;
};

struct MethodAnswer {
    bool Verified = false;
    ValveState State;
    std::map<int, double> Pressure_bar_g;
    TResultsLog Log;
};

// A verified answer meets every pipe's own law at the values it shows.
inline void ExpectEveryPipeMeetsItsLawIfVerified(const TNetwork &network, const MethodAnswer &answer)
{
    if (!answer.Verified)
        return;
    for (const std::string &miss : PipesMissingTheirLaw(network))
        ADD_FAILURE() << "verified, yet " << miss << "\n" << LogText(answer.Log);
}

// The answer matches the twin's wherever the twin has the pipe or node; the
// answer's shut pipes carry nothing.
inline void ExpectTwinAgrees(const MethodAnswer &answer, const MethodAnswer &twin, const AnswerTolerance &tolerance,
                             const std::string &what)
{
    const double flowTolerance = tolerance.FlowShare * LargestFlow(twin.State.Flow) + tolerance.Flow;
    for (const auto &[id, q] : answer.State.Flow) {
        const auto found = twin.State.Flow.find(id);
        if (found == twin.State.Flow.end())
            EXPECT_NEAR(q, 0.0, tolerance.Flow) << what << ": pipe " << id << " is shut in the answer";
        else
            EXPECT_NEAR(q, found->second, flowTolerance) << what << ": pipe " << id << "\n" << LogText(answer.Log);
    }
    for (const auto &[id, p] : twin.Pressure_bar_g)
        EXPECT_NEAR(answer.Pressure_bar_g.at(id), p, tolerance.Pressure_bar) << what << ": node " << id;
}

// Solves the network as it stands: the verdict and the log, a verified
// answer meeting every pipe's law.
inline MethodAnswer SolveForVerdict(TNetwork &network)
{
    MethodAnswer answer;
    bool solved = false, ok = false;
    TResultsLog privateLog;
    network.SolveNetwork(solved, ok, answer.Log, privateLog);
    answer.Verified = solved && ok;
    ExpectEveryPipeMeetsItsLawIfVerified(network, answer);
    return answer;
}

// A generated network as the program holds it, with the program's id of
// each generated node and pipe.
struct BuiltNetwork {
    std::unique_ptr<TNetwork> Network;
    std::map<int, int> NodeIds, PipeIds;

    // Built whole, the program numbers everything as generated.
    std::unique_ptr<TNetwork> AsGenerated()
    {
        for (const auto &ids : {NodeIds, PipeIds})
            for (const auto &[generated, made] : ids)
                EXPECT_EQ(generated, made);
        return std::move(Network);
    }
};

inline bool HasDemand(const RefNode &node) { return node.Demand_m3s != 0; }

// Solves a network built from one of the test's own and reads its answer by
// the ids it was drawn with: each pipe's flow along its drawn direction (in
// kg/s, or m3/s), the pipes set to prevent backflow that carry nothing as
// shut, each node's pressure. A verified answer must meet every pipe's law.
template <typename DrawnPipes>
MethodAnswer SolveAndRead(BuiltNetwork &built, const DrawnPipes &pipes, bool inKgs)
{
    TNetwork &network = *built.Network;
    MethodAnswer answer = SolveForVerdict(network);
    const double density = network.FluidZones[1].Fluid.density_kgs_m3;
    for (const auto &[id, made] : built.PipeIds) {
        int from = 0, to = 0;
        network.GetFromAndToNodeIds(made, from, to);
        const double flow_m3s =
            (from == built.NodeIds.at(pipes.at(id).From) ? 1 : -1) * network.GetPipe(made).FlowUncompressed_m3s;
        answer.State.Flow[id] = inKgs ? flow_m3s * density : flow_m3s;
        if (network.GetPipe(made).PreventBackflow && flow_m3s == 0)
            answer.State.Closed.insert(id);
    }
    for (const auto &[id, made] : built.NodeIds)
        answer.Pressure_bar_g[id] = network.GetNode(made).Pressure_Bar_g;
    return answer;
}

// The joints the closed pipes cut off in a network of the test's own
// (liquid or gas); nothing when one of them has a demand.
template <typename Network> std::optional<std::set<int>> CutOffBy(const Network &n, const std::set<int> &closed)
{
    std::map<int, bool> fixed, demand;
    for (const auto &[id, node] : n.Nodes) {
        fixed[id] = node.Fixed;
        demand[id] = HasDemand(node);
    }
    return CutOffJoints(fixed, demand, n.Ends(), closed);
}

// Joints without demand beside a closed pipe whose open pipes, two or more,
// all run to one same node and lift alike at no flow (pumps side by side
// into a station whose main is shut): they carry nothing. Each with the
// node it hangs off and the lift it stands above that node by.
template <typename Network>
std::map<int, std::pair<int, double>> JointsAtRestBehind(const Network &n, const std::set<int> &closed)
{
    std::map<int, std::pair<int, double>> atRest;
    const std::map<int, PipeEnds> ends = n.Ends();
    for (const int valve : closed)
        for (const int joint : {ends.at(valve).From, ends.at(valve).To}) {
            if (n.Nodes.at(joint).Fixed || HasDemand(n.Nodes.at(joint)))
                continue;
            std::set<int> others;
            std::set<double> lifts;
            int open = 0;
            for (const auto &[id, pipe] : ends)
                if (!closed.count(id) && (pipe.From == joint || pipe.To == joint)) {
                    ++open;
                    others.insert(pipe.From == joint ? pipe.To : pipe.From);
                    lifts.insert(pipe.To == joint ? pipe.Lift : -pipe.Lift);
                }
            if (open >= 2 && others.size() == 1 && lifts.size() == 1)
                atRest[joint] = {*others.begin(), *lifts.begin()};
        }
    return atRest;
}

// Solves a twin without those joints as well (solve is given the nodes to
// leave out) and gives each the value of the node it hangs off, with its
// lift.
template <typename Network, typename Solve>
MethodAnswer SolveLeavingOutJointsAtRest(const Network &n, const std::set<int> &closed, const std::set<int> &nodes,
                                         Solve solve)
{
    const std::map<int, std::pair<int, double>> atRest = JointsAtRestBehind(n, closed);
    std::set<int> leftOut = nodes;
    for (const auto &[joint, hangsOff] : atRest)
        leftOut.insert(joint);
    MethodAnswer twin = solve(leftOut);
    for (const auto &[joint, hangsOff] : atRest)
        twin.State.Value[joint] = twin.State.Value.at(hangsOff.first) + hangsOff.second;
    return twin;
}

// The twin of a state: the same method on the network without its closed
// pipes and the joints they cut off, with its closed valves judged on the
// twin's heads or pressures.
template <typename Network, typename Run, typename Solve>
std::optional<MethodAnswer> TwinOf(const Network &n, const Run &run, const std::set<int> &closed,
                                   AnswerTolerance &tolerance, Solve solve)
{
    const std::optional<std::set<int>> cutOff = CutOffBy(n, closed);
    if (!cutOff)
        return std::nullopt;
    MethodAnswer twin = solve(n, run, closed, *cutOff, tolerance);
    twin.State.Closed = closed;
    twin.State.CutOff = *cutOff;
    for (const int id : closed)
        twin.State.Flow[id] = 0;
    twin.State.HoldMargin = PlaceCutOffJoints(twin.State.Value, *cutOff, n.Ends(), closed);
    return twin;
}

// Each method's answers are right to a share of the largest flow that
// follows its loop balance (the share the loops count as balanced at, a
// thousandth at the default balance of 1e-5 bar), and to twice the final
// pressure balance at each node.
inline AnswerTolerance LiquidTolerance(const TNetwork &network)
{
    const auto &parameters = network.ConfigOptions.CalculationParameters;
    double loopBalance_bar = parameters[NewtonDarcyFromLinearMinLoopHeadBalanceFinalBar];
    if (network.ConfigOptions.MethodOfSolution == EstimateDischargeNewtonOnly)
        loopBalance_bar = parameters[NewtonDarcyFromDischargeEstMinLoopHeadBalanceFinalBar];
    AnswerTolerance tolerance;
    tolerance.FlowShare = 1e-3 * loopBalance_bar / 1e-5;
    tolerance.Pressure_bar = 2 * network.ConfigOptions.NodeBalancingToleranceFinal_bar;
    return tolerance;
}

// A gas run: the method, the equation and the flow balance asked of it
// (its own, or 1e-8 kg/s).
struct GasRun {
    TMethodOfSolution Method = CompressibleNodeAdjust;
    TMethodOfCalculationCompressible Equation = WeymouthIsothermalFlowEquation;
    bool Fine = false;
};

// Node adjust balances every joint to its flow balance, so that a pipe's
// flow may be off by the balances of the joints beyond it: twice the joints'
// count times the balance. Flow adjust balances its loops to its loop
// balance, which the results give as a share of the largest loss round a
// loop; its flows are right to that share of the largest flow, twice over
// for two answers. Pressures to the final check's balance at the node.
inline AnswerTolerance GasTolerance(const TNetwork &network, const GasRun &run)
{
    const auto &parameters = network.ConfigOptions.CalculationParameters;
    int joints = 0;
    for (int id = network.GetNextNodeId(0); id > 0; id = network.GetNextNodeId(id))
        joints += network.GetNode(id).NodeType == Joint;
    AnswerTolerance tolerance;
    const double balance = run.Method == CompressibleNodeAdjust ? parameters[CompressibleNodeAdjustMinFlowBalanceKgPerSec]
                                                                : parameters[CompressibleFlowAdjustMinFlowBalanceKgPerSec];
    tolerance.Flow = 2 * joints * balance;
    TSystemSummaryData summary;
    network.GetSystemSummaryData(summary);
    if (run.Method == CompressibleFlowAdjust && summary.HighestLoopLoss_bar > 0)
        tolerance.FlowShare =
            2 * parameters[CompressibleFlowAdjustMinLoopHeadBalanceFinalBar] / summary.HighestLoopLoss_bar;
    double lowest = HUGE_VAL;
    for (int id = network.GetNextNodeId(0); id > 0; id = network.GetNextNodeId(id))
        lowest = std::min(lowest, network.GetNode(id).Pressure_Bar_g);
    tolerance.Pressure_bar = (lowest + network.ConfigOptions.Atmosphere_bar_a) *
                             parameters[run.Method == CompressibleNodeAdjust ? CompressibleNodeAdjustPressureTolerancePercent
                                                                             : CompressibleFlowAdjustPressureTolerancePercent] /
                             100;
    return tolerance;
}

// The fine balance the generated tests ask besides the default: every
// method's joint flow balance at 1e-8 kg/s, and the start it refines (the
// linear passes, node adjust before flow adjust) balanced as finely.
constexpr double FineBalance_kgs = 1e-8;

inline void AskFineBalances(TNetwork &network)
{
    auto &parameters = network.ConfigOptions.CalculationParameters;
    for (const auto parameter :
         {LinearTheoryFlowBalanceStopAdjustKgPerSec, LinearTheoryFlowBalanceStopRatioKgPerSec,
          NewtonDarcyFromLinearMinFlowBalanceKgPerSec, NewtonDarcyFromDischargeEstMinFlowBalanceKgPerSec,
          CompressibleNodeAdjustMinFlowBalanceKgPerSec, CompressibleFlowAdjustMinFlowBalanceKgPerSec,
          CompressibleFlowAdjustInitialNodeBalanceSolutionMinFlowBalanceKgPerSec})
        parameters[parameter] = FineBalance_kgs;
}

} // namespace tessaran::test
