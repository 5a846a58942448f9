// Verifying a solution and the conventions of the results log.
//
// Every pipe's loss is compared with the pressure difference of its end
// nodes; zero-flow flow controls, choked valves and components, node
// pressures against absolute zero and the vapour pressure, and gas exit
// velocities against the sonic velocity are checked; the findings go to the
// results log. Lines of the log: " " separates, ">>> PROBLEM:" introduces a
// finding that invalidates the result, "*** " starts a note or verdict;
// warnings and comments are written only through CountWarnings and
// CountComments, which count them.

#include "network/Network_Class.h"

#include "units/Gas_Calculations.h"
#include "units/Unit_Format.h"
#include "units/Units.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tessaran {

namespace {

// Turns an int position into the size type that the node, link and zone tables are indexed by. The
// loops here read those tables from position 1, or from 0 where a prefix sum needs it.
std::size_t at(int position) { return static_cast<std::size_t>(position); }

// The decimal text of an id, as it is shown in the log lines.
std::string idText(int id) { return std::to_string(id); }

// The share of a pipe's loss to which the gas laws are worked out, by
// halving and settled friction factors: no balance asked can be finer.
constexpr double LawPrecision = 1e-6;

// A few units in the last place of a pressure, as a share of it.
constexpr double PressureRounding = 8 * std::numeric_limits<double>::epsilon();

// The loss of a pipe's results as the checks weigh it, pumps negative and
// elevation included, in bar.
double resultsLoss_bar(const TPipe &pipe, double density)
{
    // The loss is summed in metres head of the pipe's fluid, starting from friction. Each element
    // in use then adds its own head, except the pump, whose head is subtracted. A pump that gives
    // more head than the losses therefore yields a negative loss.
    double loss_mHd = pipe.PipeFrictionLoss_mHd_Fluid;
    if (pipe.FittingsInUse())
        loss_mHd += pipe.FittingsLoss_mHd_Fluid;
    if (pipe.ComponentInUse())
        loss_mHd += pipe.ComponentPressureLoss_mHd_Fluid;
    if (pipe.PumpInUse())
        loss_mHd -= pipe.Pump_mHd_Fluid;
    if (pipe.FlowControlInUse())
        loss_mHd += pipe.FlowControlLoss_mHd_Fluid;
    // The head is converted to bar with the fluid's density. The elevation term is already held in
    // bar, so it is added after the conversion, not before.
    return convertHeadPressureUnit(unt_m_hd_fluid, unt_Bar_G, loss_mHd, density) +
           pipe.PressureLossDueToElevationChange_Bar;
}

} // namespace

// Reads the loss from the pipe's stored results, using its own fluid's density. It recomputes
// nothing: a caller that has changed the pipe's flow must run the pipe calculation first, as
// closedCheckValveForwardDrive_bar does.
double TNetwork::pipeSolutionLoss_bar(int pipeId) const
{
    return resultsLoss_bar(GetPipe(pipeId), GetPipeFluid(pipeId).density_kgs_m3);
}

// The tolerance allowed to a pipe's balance, given its downstream gauge pressure Pe. Only a
// compressible engine with the percent option scales it by absolute pressure. For example, Pe = 4
// bar g, atmosphere 1.01325 bar a and 0.1 % give (5.01325 × 0.1) / 100 ≈ 0.005 bar. Every other
// case returns the fixed final node tolerance.
double TNetwork::finalBalanceAllowed_bar(double Pe) const
{
    const TConfigOptions &options = ConfigOptions;
    if (!(options.IsMethodOfSolutionCompressibleEngine() && options.GasSystemCheckFinalNodeBalanceUsePercent))
        return options.NodeBalancingToleranceFinal_bar;
    return (Pe + options.Atmosphere_bar_a) * finalBalancePercent() / 100.0;
}

// Node adjust has its own percentage. Every other method, liquid ones included, reads the flow
// adjust percentage. Callers use it only where the percent option applies, or to print it.
double TNetwork::finalBalancePercent() const
{
    const auto &parameters = ConfigOptions.CalculationParameters;
    return ConfigOptions.MethodOfSolution == CompressibleNodeAdjust
               ? parameters[CompressibleNodeAdjustPressureTolerancePercent]
               : parameters[CompressibleFlowAdjustPressureTolerancePercent];
}

namespace {

// A difference with 8 decimals, or with as many more (up to 16) as the
// smallest nonzero of the figures shown beside it needs to show a digit.
std::string significantDifferenceText(double value, std::initializer_list<double> beside)
{
    // HUGE_VAL stands where no finite nonzero figure is given. It never falls below the threshold,
    // so those calls stay at 8 decimals.
    double smallest = HUGE_VAL;
    for (const double figure : beside)
        if (std::isfinite(figure) && figure != 0)
            smallest = std::min(smallest, std::fabs(figure));
    int decimals = 8;
    // A decimal is added while the smallest figure would still round to zero. For 3e-10: at 8
    // decimals the threshold is 5e-9, so go to 9; at 9 it is 5e-10, so go to 10; at 10 it is
    // 5e-11, so stop. Ten decimals show it as 0.0000000003.
    while (decimals < 16 && smallest < 0.5 * std::pow(10.0, -decimals))
        ++decimals;
    return formatFixed(decimals, value);
}

} // namespace

// Returns the pressure balance in bar and the flow balance in kg/s that the chosen method iterated
// to. The caller sets the pipe law check against these.
std::pair<double, double> TNetwork::askedLoopAndFlowBalance() const
{
    const auto &parameters = ConfigOptions.CalculationParameters;
    // A liquid method is asked for the final node balance too, an absolute
    // figure the person sets beside the loop balance. A gas method's final
    // balance is a share of the absolute pressure, far coarser than the
    // balances it iterates to: only those count.
    const double node_bar = ConfigOptions.NodeBalancingToleranceFinal_bar;
    switch (ConfigOptions.MethodOfSolution) {
    case EstimateDischargeNewtonOnly:
        return {std::max(node_bar, parameters[NewtonDarcyFromDischargeEstMinLoopHeadBalanceFinalBar]),
                parameters[NewtonDarcyFromDischargeEstMinFlowBalanceKgPerSec]};
    // Node adjust has no loop balance of its own. The zero leaves the caller's floors (pressure
    // rounding and the last node adjustments) to set the pressure side.
    case CompressibleNodeAdjust:
        return {0.0, parameters[CompressibleNodeAdjustMinFlowBalanceKgPerSec]};
    case CompressibleFlowAdjust:
        return {parameters[CompressibleFlowAdjustMinLoopHeadBalanceFinalBar],
                parameters[CompressibleFlowAdjustMinFlowBalanceKgPerSec]};
    // Reached by the Newton-from-linear method and by linear theory alone. The caller skips the
    // law check for linear theory alone.
    default:
        return {std::max(node_bar, parameters[NewtonDarcyFromLinearMinLoopHeadBalanceFinalBar]),
                parameters[NewtonDarcyFromLinearMinFlowBalanceKgPerSec]};
    }
}

// Works out the pipe's loss afresh at the flow and end pressures the results show. It does so on
// the scratch pipe TempPipe1, so the shown pipe's results are not changed. Where that loss misses
// the end pressure difference, it also finds how far the loss moves within one flow balance either
// way, which widens what the caller allows.
TNetwork::TPipeLawAtShownValues TNetwork::pipeLawAtShownValues(int pipeId, int fromNodeId, int toNodeId,
                                                               double flowBalance_kgs, double minimumAllowed_bar)
{
    const TPipe &shown = GetPipe(pipeId);
    const TFluid &fluid = GetPipeFluid(pipeId);
    const TNode &from = GetNode(fromNodeId);
    const TNode &to = GetNode(toNodeId);
    const TConfigOptions &options = ConfigOptions;
    TPipe &pipe = TempPipe1;
    // The scratch pipe is a member. It is cleared before returning, so nothing carries over
    // between calls.
    pipe.Copy(shown);
    // Worked out by the methods' preparation, not copied with the pipe.
    pipe.equivPipeLengthForFittings_m = shown.equivPipeLengthForFittings_m;
    pipe.equivPipeLengthForEntryFittings_m = shown.equivPipeLengthForEntryFittings_m;
    pipe.equivPipeLengthForExitFittings_m = shown.equivPipeLengthForExitFittings_m;
    pipe.equivPipeLengthForComponentCvKvSprinklerK = shown.equivPipeLengthForComponentCvKvSprinklerK;
    // Sets the scratch pipe's flow and runs its full calculation with the end elevations and
    // pressures, which the compressible laws depend on. It then reads the loss the same way the
    // results are read.
    const auto lossAt = [&](double flow_m3s) {
        pipe.FlowUncompressed_m3s = flow_m3s;
        pipe.CalcPipeInfo(fluid, options.UnitOfLength, options.MethodOfSolution, options.MethodOfCalculationCompressible,
                          GasModel_Std_Temp_degrees_k, GasModel_Std_Pressure_Pa_a, options.PipelineEfficiencyE,
                          options.ZCompressibilityModel, options.ZCompressibilityFactor, from.Elevation_m,
                          to.Elevation_m, from.Pressure_Bar_g, to.Pressure_Bar_g, options.Atmosphere_bar_a);
        return resultsLoss_bar(pipe, fluid.density_kgs_m3);
    };
    const double flow_m3s = shown.FlowUncompressed_m3s;
    // The flow balance is asked in kg/s and the pipe is driven in m3/s, so it is divided by
    // density. A density that is not positive gives a zero step, so both sides equal Loss_bar and
    // the spread is 0.
    const double balance_m3s = fluid.density_kgs_m3 > 0 ? flowBalance_kgs / fluid.density_kgs_m3 : 0.0;
    TPipeLawAtShownValues law;
    law.Loss_bar = lossAt(flow_m3s);
    // Worked out only where the loss alone is not within the balance.
    const double error = std::fabs(from.Pressure_Bar_g - to.Pressure_Bar_g - law.Loss_bar);
    // Written as a negated test so that an error that is not a number also goes on to work out the
    // spread. For example, a loss of 0.5 bar with 1e-5 bar asked gives a threshold of max(1e-5,
    // 5e-7) = 1e-5 bar. An error of 2e-5 bar then needs the spread.
    if (!(error <= std::max(minimumAllowed_bar, LawPrecision * std::fabs(law.Loss_bar)))) {
        const double above = lossAt(flow_m3s + balance_m3s);
        const double below = lossAt(flow_m3s - balance_m3s);
        // The larger one-sided change is kept because a law is not linear in flow. For example,
        // 0.52 bar above and 0.481 bar below a loss of 0.5 bar give max(0.02, 0.019) = 0.02 bar.
        law.LossWithinFlowBalance_bar = std::max(std::fabs(above - law.Loss_bar), std::fabs(law.Loss_bar - below));
    }
    // The returned values are plain copies, so clearing the scratch pipe before returning leaves
    // them intact.
    TempPipe1.Clear();
    return law;
}

double TNetwork::checkValveAllowed_bar(double Pe) const
{
    // The smaller of the two tolerances. A gas percentage cannot loosen a shut check valve's test
    // beyond the absolute figure, nor can the absolute figure loosen it beyond the percentage.
    return std::min(finalBalanceAllowed_bar(Pe), ConfigOptions.NodeBalancingToleranceFinal_bar);
}

// Writes zero flow into the stored pipe and recalculates it between its nodes, so the pipe's
// results are changed by this call. It returns the start pressure minus the end pressure minus the
// loss at zero flow. For example, 3.0 − 2.5 − 0.2 (elevation) = 0.3 bar of drive that would push
// flow forward. A negative value means the valve is held shut.
double TNetwork::closedCheckValveForwardDrive_bar(int pipeId, int fromNodeId, int toNodeId)
{
    TPipe &pipe = GetPipe(pipeId);
    pipe.FlowUncompressed_m3s = 0;
    calcPipeInfoBetweenNodes(pipeId, fromNodeId, toNodeId);
    return GetNode(fromNodeId).Pressure_Bar_g - GetNode(toNodeId).Pressure_Bar_g - pipeSolutionLoss_bar(pipeId);
}

// Every pipe in the prevent-backflow table must show no more forward drive than the tolerance at
// its downstream node. The scan stops at the first pipe that fails, and each pipe checked is left
// recalculated at zero flow.
bool TNetwork::closedCheckValvesHold()
{
    for (int i = 1; i <= NodeLinksPreventBackflowCount; ++i) {
        const TNodeLink link = NodeLinksPreventBackflow[at(i)];
        if (!(closedCheckValveForwardDrive_bar(link.PipeId, link.FromNodeId, link.ToNodeId) <=
              checkValveAllowed_bar(GetNode(link.ToNodeId).Pressure_Bar_g)))
            return false;
    }
    return true;
}

// One pair of held node and control node for each reducing or back-pressure valve that has a
// control node. The held node is a reducing valve's outlet and a back-pressure valve's inlet.
std::vector<std::pair<int, int>> TNetwork::pressureValveHeldAndControlNodes() const
{
    std::vector<std::pair<int, int>> pairs;
    for (int i = 1; i <= NodeLinksFlowControlCount; ++i) {
        const TFlowControlLink &entry = NodeLinksFlowControl[at(i)];
        if (entry.ControlNodeId > 0 && (entry.ControlType == PRV || entry.ControlType == BPV))
            pairs.emplace_back(entry.ControlType == PRV ? entry.ToNodeId : entry.FromNodeId, entry.ControlNodeId);
    }
    return pairs;
}

// Plain connectivity to tanks and end pressures through the links. The given pipe's links are left
// out, and nothing passes through the pressure valves.
std::vector<char> TNetwork::nodesJoinedToFixedPressure(int leavingOutPipeId) const
{
    return nodesReachedFrom(false, leavingOutPipeId);
}

// The same walk, passing through the pressure valves the way they pass supply, with no pipe left
// out.
std::vector<char> TNetwork::nodesJoinedToSupply() const
{
    return nodesReachedFrom(true, 0);
}

// Marks, by node id from 0 to MaxNodes, each node that a tank or end pressure reaches. The walk
// goes along the links both ways and, if asked, through the pressure valves. Ids outside 1 to
// MaxNodes are neither seeds nor steps.
std::vector<char> TNetwork::nodesReachedFrom(bool throughPressureValves, int leavingOutPipeId) const
{
    const auto valid = [](int id) { return id >= 1 && id <= MaxNodes; };
    // Through a pressure valve, its held node passes on what reaches its
    // control node and supplies nothing itself.
    std::vector<std::pair<int, int>> heldAndControl;
    if (throughPressureValves)
        heldAndControl = pressureValveHeldAndControlNodes();
    std::vector<std::pair<int, int>> passing;
    // Both valve types pass from the control node to the held node. A back-pressure valve also
    // passes from its held inlet to its control node.
    if (throughPressureValves)
        for (int i = 1; i <= NodeLinksFlowControlCount; ++i) {
            const TFlowControlLink &entry = NodeLinksFlowControl[at(i)];
            if (entry.ControlNodeId <= 0 || (entry.ControlType != PRV && entry.ControlType != BPV))
                continue;
            const int held = entry.ControlType == PRV ? entry.ToNodeId : entry.FromNodeId;
            passing.emplace_back(entry.ControlNodeId, held);
            if (entry.ControlType == BPV)
                passing.emplace_back(held, entry.ControlNodeId);
        }
    // Held nodes are kept out of the seeds even where they stand as tanks. They are reached only
    // through the passes.
    std::vector<char> held(at(MaxNodes + 1), 0);
    for (const auto &[heldNode, controlNode] : heldAndControl)
        if (valid(heldNode))
            held[at(heldNode)] = 1;
    std::vector<char> reached(at(MaxNodes + 1), 0);
    std::vector<int> stack;
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id))
        if (valid(id) && !held[at(id)] && (GetNode(id).NodeType == Tank || GetNode(id).NodeType == EndPressure)) {
            reached[at(id)] = 1;
            stack.push_back(id);
        }
    // Each node's neighbours in one table (node n's from start[n] to
    // start[n + 1]), so that the walk reads every link once. A reducing
    // valve's held outlet feeds nothing back to its inlet side.
    std::vector<std::pair<int, int>> steps;
    // Two steps for each link, one each way, plus one for each valve pass.
    steps.reserve(at(2 * NodeLinksCount) + passing.size());
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[at(i)];
        if (link.PipeId != leavingOutPipeId && valid(link.FromNodeId) && valid(link.ToNodeId)) {
            steps.emplace_back(link.FromNodeId, link.ToNodeId);
            steps.emplace_back(link.ToNodeId, link.FromNodeId);
        }
    }
    for (const auto &[passesFrom, passesTo] : passing)
        if (valid(passesFrom) && valid(passesTo))
            steps.emplace_back(passesFrom, passesTo);
    // A counting sort into one flat table. For example, node 1 with two steps and node 2 with one
    // give counts start[2] = 2 and start[3] = 1. The prefix sums then give start[1] = 0, start[2]
    // = 2 and start[3] = 3.
    std::vector<int> start(at(MaxNodes + 2), 0), neighbours(steps.size());
    for (const auto &[from, to] : steps)
        ++start[at(from + 1)];
    for (int n = 1; n <= MaxNodes + 1; ++n)
        start[at(n)] += start[at(n - 1)];
    {
        // Fill cursors, one per node, starting at each node's first slot. They are scoped so they
        // are freed before the walk.
        std::vector<int> next(start.begin(), start.end() - 1);
        for (const auto &[from, to] : steps)
            neighbours[at(next[at(from)]++)] = to;
    }
    // A depth-first walk. A node is marked when it is pushed, so each node enters the stack at
    // most once.
    while (!stack.empty()) {
        const int node = stack.back();
        stack.pop_back();
        for (int e = start[at(node)]; e < start[at(node + 1)]; ++e) {
            const int other = neighbours[at(e)];
            if (!reached[at(other)]) {
                reached[at(other)] = 1;
                stack.push_back(other);
            }
        }
    }
    return reached;
}

bool TNetwork::jointCarriesDemand(int nodeId) const
{
    const TNode &node = GetNode(nodeId);
    // Any nonzero figure counts, of either sign and in either the volume or the mass form.
    return node.JointDischarge_m3s != 0 || node.JointSupply_m3s != 0 || node.JointDischarge_kgs != 0 ||
           node.JointSupply_kgs != 0;
}

// True only when no link in any table touches the joint through a pipe, no flow control entry
// names it at any of its three nodes, and no cut-off link touches it.
bool TNetwork::jointJoinedToNoPipe(int nodeId) const
{
    const auto touches = [nodeId](const TNodeLink &link) {
        // A link with pipe id 0 does not count as touching. Flow control entries below count
        // whatever their pipe is.
        return link.PipeId != 0 && (link.FromNodeId == nodeId || link.ToNodeId == nodeId);
    };
    const auto anyIn = [&](const auto &links, int count) {
        for (int i = 1; i <= count; ++i)
            if (touches(links[at(i)]))
                return true;
        return false;
    };
    if (anyIn(NodeLinks, NodeLinksCount) || anyIn(NodeLinksPreventBackflow, NodeLinksPreventBackflowCount) ||
        anyIn(NodeLinksPumpAtSetFlowRate, NodeLinksPumpAtSetFlowRateCount))
        return false;
    for (int i = 1; i <= NodeLinksFlowControlCount; ++i) {
        const TFlowControlLink &entry = NodeLinksFlowControl[at(i)];
        if (entry.FromNodeId == nodeId || entry.ToNodeId == nodeId || entry.ControlNodeId == nodeId)
            return false;
    }
    return std::none_of(cutOffLinks_.begin(), cutOffLinks_.end(), touches);
}

bool TNetwork::jointCarriesOwnDemand(int nodeId) const
{
    // While prepared, a joint at a flow control's or fixed-flow pump's end
    // carries that element's flow as well: its own demand is the one kept.
    const auto kept = preparedDemands_.find(nodeId);
    // With nothing kept for the joint, its current figures are its own.
    if (kept == preparedDemands_.end())
        return jointCarriesDemand(nodeId);
    const TPreparedDemand &own = kept->second;
    return own.JointDischarge_m3s != 0 || own.JointSupply_m3s != 0 || own.JointDischarge_kgs != 0 ||
           own.JointSupply_kgs != 0;
}

// The log lines for demands that shut check valves have cut off. These cover joints with their own
// demand, flow control valves with a cut-off end, and fixed flow pumps with a cut-off end.
std::vector<std::string> TNetwork::demandsCutOffLines() const
{
    std::vector<std::string> lines;
    const std::vector<char> reached = nodesJoinedToSupply();
    // A joint is cut off when no supply reaches it yet some pipe or element touches it. A joint
    // joined to nothing is left to other checks.
    const auto cutOff = [&](int id) {
        return id >= 1 && id <= MaxNodes && GetNode(id).NodeType == Joint && !reached[at(id)] &&
               !jointJoinedToNoPipe(id);
    };
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id))
        if (cutOff(id) && jointCarriesOwnDemand(id))
            lines.push_back("Node " + idText(id) + ", " + GetNode(id).Name +
                            ": the pipes closed to prevent backflow cut its demand off from every supply.");
    // A fixed flow with an end cut off cannot be passed: the element is
    // named, not the ends its flow stands in for as demands.
    const TUnit flowUnit = ConfigOptions.UnitOfFlow;
    for (int i = 1; i <= NodeLinksFlowControlCount; ++i) {
        const TFlowControlLink &entry = NodeLinksFlowControl[at(i)];
        // Only flow control valves are named here. Pressure valves are dealt with by
        // pressureValvesCutOffBehind.
        if (entry.ControlType != FCV || !(cutOff(entry.FromNodeId) || cutOff(entry.ToNodeId)))
            continue;
        const TPipe &pipe = GetPipe(entry.PipeId);
        lines.push_back("Pipe " + idText(entry.PipeId) + ", " + pipe.Name);
        lines.push_back("Pressure in pipe is not enough to deliver the valve flow setting of " +
                        convertAndFormat(unt_m3_sec, flowUnit, pipe.FlowControl.FlowControl_m3s) +
                        unitName(flowUnit) + ".");
        lines.push_back("The pipes closed to prevent backflow cut this flow control valve off from every supply.");
    }
    for (int i = 1; i <= NodeLinksPumpAtSetFlowRateCount; ++i) {
        const TNodeLink &link = NodeLinksPumpAtSetFlowRate[at(i)];
        if (cutOff(link.FromNodeId) || cutOff(link.ToNodeId))
            lines.push_back("Pipe " + idText(link.PipeId) + ", " + GetPipe(link.PipeId).Name +
                            ": the pipes closed to prevent backflow cut this fixed flow pump off from every supply.");
    }
    return lines;
}

// The method's flow balance in kg/s. A flow below it counts as no flow, both for backflow and as
// the floor of the joint balance.
double TNetwork::noFlowLimit_kgs() const
{
    const auto &parameters = ConfigOptions.CalculationParameters;
    switch (ConfigOptions.MethodOfSolution) {
    case LinearTheoryOnly:
        return parameters[LinearTheoryFlowBalanceStopAdjustKgPerSec];
    case EstimateDischargeNewtonOnly:
        return parameters[NewtonDarcyFromDischargeEstMinFlowBalanceKgPerSec];
    case CompressibleNodeAdjust:
        return parameters[CompressibleNodeAdjustMinFlowBalanceKgPerSec];
    case CompressibleFlowAdjust:
        return parameters[CompressibleFlowAdjustMinFlowBalanceKgPerSec];
    default:
        return parameters[NewtonDarcyFromLinearMinFlowBalanceKgPerSec];
    }
}

// Backflow is counted only when the reversed mass flow exceeds the no flow limit. For example,
// −1e-6 m3/s of a fluid at 1000 kg/m3 is 1e-3 kg/s, which is not backwards against a 0.01 kg/s
// limit.
bool TNetwork::pipeRunsBackwards(int pipeId) const
{
    const double flow_m3s = GetPipe(pipeId).FlowUncompressed_m3s;
    if (flow_m3s >= 0)
        return false;
    // A flow that is not a number runs no way the check could pass.
    return !(-flow_m3s * GetPipeFluid(pipeId).density_kgs_m3 <= noFlowLimit_kgs());
}

// Marks the nodes left without a computed pressure behind pressure valves and appends the lines
// naming those valves. First it marks each valve's inlet side that reaches no supply. Then, for
// back-pressure valves still held as tanks, it marks each outlet side that reaches no drain. The
// marks are indexed by node id.
std::vector<char> TNetwork::pressureValvesCutOffBehind(std::vector<std::string> &lines)
{
    const auto valid = [](int id) { return id >= 1 && id <= MaxNodes; };
    std::vector<char> behind(at(MaxNodes + 1), 0);
    const TUnit unit = ConfigOptions.UnitOfSurfacePressure;
    // The valve's regulated pressure, in the surface pressure unit with that unit's decimals,
    // ending the log sentence with its period.
    const auto settingOf = [&](const TFlowControlLink &entry) {
        return convertUnitToString(unt_Bar_G, unit, unitDecimals(unit),
                                   GetPipe(entry.PipeId).FlowControl.RegulatedPressure_Bar_g) +
               " " + unitName(unit) + ".";
    };
    // Every pressure valve's held node stands as a tank at its setting while
    // the network is solved, yet feeds or drains only what its joint's own
    // supply or demand does; and its control node carries the valve's flow
    // as a demand or a supply of its own, which is no other valve's to take
    // or give. Walking up a valve's inlet side, another pressure valve is
    // passed against the way it passes flow: from a reducing valve's held
    // outlet to its control node (joined to its inlet by the control pipe),
    // from a back-pressure valve's control node (its outlet side) to its held
    // inlet.
    std::vector<char> held(at(MaxNodes + 1), 0), control(at(MaxNodes + 1), 0);
    std::vector<std::pair<int, int>> upstream;
    // Entries without a valid control or held node are skipped in each of the three passes, so the
    // marks, the steps and the walks all cover the same valves.
    for (int k = 1; k <= NodeLinksFlowControlCount; ++k) {
        const TFlowControlLink &entry = NodeLinksFlowControl[at(k)];
        if (!valid(entry.ControlNodeId) || (entry.ControlType != PRV && entry.ControlType != BPV))
            continue;
        const int heldNode = entry.ControlType == PRV ? entry.ToNodeId : entry.FromNodeId;
        if (!valid(heldNode))
            continue;
        held[at(heldNode)] = 1;
        control[at(entry.ControlNodeId)] = 1;
        upstream.emplace_back(entry.ControlType == PRV ? heldNode : entry.ControlNodeId,
                              entry.ControlType == PRV ? entry.ControlNodeId : heldNode);
    }
    // A held joint feeds by its own supply alone, and drains by its own
    // demand alone; so does a back-pressure valve's own inlet joint, where
    // the walk starts, fed by a supply with no pipe before it.
    const auto givesOrTakes = [&](int id, bool giving) {
        const TNode &node = GetNode(id);
        if (control[at(id)])
            return false;
        const bool own = giving ? node.JointSupply_m3s > 0 || node.JointSupply_kgs > 0
                                : node.JointDischarge_m3s > 0 || node.JointDischarge_kgs > 0;
        if (held[at(id)])
            return own;
        return node.NodeType == Tank || node.NodeType == EndPressure || (node.NodeType == Joint && own);
    };
    const auto feeds = [&](int id) { return givesOrTakes(id, true); };
    // Each node's neighbours up its inlet side: along every link both ways,
    // and through the pressure valves against their flow.
    std::vector<std::vector<int>> neighbours;
    {
        std::vector<std::pair<int, int>> steps;
        for (int i = 1; i <= NodeLinksCount; ++i) {
            const TNodeLink &link = NodeLinks[at(i)];
            if (valid(link.FromNodeId) && valid(link.ToNodeId)) {
                steps.emplace_back(link.FromNodeId, link.ToNodeId);
                steps.emplace_back(link.ToNodeId, link.FromNodeId);
            }
        }
        steps.insert(steps.end(), upstream.begin(), upstream.end());
        neighbours.resize(at(MaxNodes + 1));
        for (const auto &[from, to] : steps)
            neighbours[at(from)].push_back(to);
    }
    // The nodes reached from start through the given neighbours, until one
    // is found, start included: whether it was found, and the region walked.
    const auto reachesFrom = [&](int start, const std::vector<std::vector<int>> &next, const auto &found,
                                 std::vector<int> &region) {
        region.assign(1, start);
        std::vector<char> inRegion(at(MaxNodes + 1), 0);
        inRegion[at(start)] = 1;
        for (std::size_t m = 0; m < region.size(); ++m) {
            const int here = region[m];
            if (found(here))
                return true;
            for (const int other : next[at(here)])
                if (!inRegion[at(other)]) {
                    inRegion[at(other)] = 1;
                    region.push_back(other);
                }
        }
        return false;
    };
    // The four lines for a back-pressure valve that would close. They are shared by the inlet
    // check and the outlet check.
    const auto refuseClosingBpv = [&](const TFlowControlLink &entry) {
        lines.push_back("The pressure upstream of the BPV on pipe " + idText(entry.PipeId) +
                        " is less than the BPV pressure setting.");
        lines.push_back("In practice the BPV would Fully Close.");
        lines.push_back("This scenario is not automatically re-calculated.");
        lines.push_back("Remove the Pipe/BPV or decrease the BPV pressure setting from " + settingOf(entry));
    };
    for (int k = 1; k <= NodeLinksFlowControlCount; ++k) {
        const TFlowControlLink &entry = NodeLinksFlowControl[at(k)];
        if (!valid(entry.ControlNodeId) || (entry.ControlType != PRV && entry.ControlType != BPV))
            continue;
        const bool reducing = entry.ControlType == PRV;
        // A back-pressure valve's held inlet stands as a tank at its setting;
        // its inlet side is what the links join to it.
        const int start = reducing ? entry.ControlNodeId : entry.FromNodeId;
        if (!valid(start))
            continue;
        // The inlet side is fed where it reaches a tank, an end pressure or a
        // supply, through open pipes and other pressure valves.
        std::vector<int> region;
        // A fed inlet side is what the solve can stand on, so nothing is marked for it.
        if (reachesFrom(start, neighbours, feeds, region))
            continue;
        // Here the walk found nothing, so region is complete and all of it is marked.
        for (const int node : region)
            behind[at(node)] = 1;
        // A held node still standing as a tank stands with the network, not
        // with the pocket: the valve passes nothing, so it is shut, and
        // cannot hold the setting there.
        const int heldNode = reducing ? entry.ToNodeId : entry.FromNodeId;
        // The nodes are marked either way, but only a valve whose held node still stands as a tank
        // is named in the log.
        if (!valid(heldNode) || GetNode(heldNode).NodeType != Tank)
            continue;
        if (reducing) {
            lines.push_back("The pressure downstream of the PRV on pipe " + idText(entry.PipeId) +
                            " is higher than the PRV pressure setting.");
            lines.push_back("In practice the PRV would Fully Close, preventing back flow in the pipe.");
            lines.push_back("This scenario is not automatically re-calculated.");
            lines.push_back("Remove the Pipe/PRV or increase the PRV pressure setting from " + settingOf(entry));
        } else {
            refuseClosingBpv(entry);
        }
    }
    // A back-pressure valve passes what its inlet side gives on from its
    // control node. Where that outlet side reaches no tank, end pressure or
    // demand (a held joint's own included) through open pipes and the
    // pressure valves it passes flow through, shut check valves left it
    // draining nothing: the valve passes nothing and closes, and no pressure
    // there is computed by any solve.
    std::vector<std::vector<int>> downstream(at(MaxNodes + 1));
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[at(i)];
        if (valid(link.FromNodeId) && valid(link.ToNodeId)) {
            downstream[at(link.FromNodeId)].push_back(link.ToNodeId);
            downstream[at(link.ToNodeId)].push_back(link.FromNodeId);
        }
    }
    for (int k = 1; k <= NodeLinksFlowControlCount; ++k) {
        const TFlowControlLink &entry = NodeLinksFlowControl[at(k)];
        if (!valid(entry.ControlNodeId) || (entry.ControlType != PRV && entry.ControlType != BPV))
            continue;
        const int heldNode = entry.ControlType == PRV ? entry.ToNodeId : entry.FromNodeId;
        if (!valid(heldNode))
            continue;
        if (entry.ControlType == PRV)
            downstream[at(entry.ControlNodeId)].push_back(heldNode);
        else
            downstream[at(heldNode)].push_back(entry.ControlNodeId);
    }
    const auto drains = [&](int id) { return givesOrTakes(id, false); };
    // Only back-pressure valves whose inlet the first pass left placed, and which still stand as a
    // tank, are tested. A valve already named for its inlet is not named twice.
    for (int k = 1; k <= NodeLinksFlowControlCount; ++k) {
        const TFlowControlLink &entry = NodeLinksFlowControl[at(k)];
        if (entry.ControlType != BPV || !valid(entry.ControlNodeId) || !valid(entry.FromNodeId) ||
            behind[at(entry.FromNodeId)] || GetNode(entry.FromNodeId).NodeType != Tank)
            continue;
        const int start = entry.ControlNodeId;
        std::vector<int> region;
        if (reachesFrom(start, downstream, drains, region))
            continue;
        for (const int node : region)
            behind[at(node)] = 1;
        refuseClosingBpv(entry);
    }
    return behind;
}

// Collects four kinds of finding under one problem heading. These are prevent-backflow pipes that
// run backwards, shut check valves that heads would drive open, demands cut off by shut valves,
// and pressure valves that would close. It returns false if any finding was made. Testing the shut
// valves recalculates those pipes at zero flow.
bool TNetwork::checkValvesHold(TResultsLog &Log)
{
    std::vector<std::string> broken;
    // A valve beside joints nothing placed is not judged by their pressures:
    // the pressure valve that left them so is named instead.
    std::vector<std::string> pressureValves;
    const std::vector<char> unplaced = pressureValvesCutOffBehind(pressureValves);
    // Ids outside 1 to MaxNodes count as placed, so only marked nodes excuse a valve from its
    // test.
    const auto placed = [&](int id) { return !(id >= 1 && id <= MaxNodes && unplaced[at(id)]); };
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TPipe &pipe = GetPipe(NodeLinks[at(i)].PipeId);
        if (pipe.PreventBackflow && pipeRunsBackwards(NodeLinks[at(i)].PipeId))
            broken.push_back("Pipe " + idText(NodeLinks[at(i)].PipeId) + ", " + pipe.Name +
                             ": flow runs backwards through this pipe, which is set to prevent backflow.");
    }
    for (int i = 1; i <= NodeLinksPreventBackflowCount; ++i) {
        const TNodeLink link = NodeLinksPreventBackflow[at(i)];
        if (!placed(link.FromNodeId) || !placed(link.ToNodeId))
            continue;
        const double drive = closedCheckValveForwardDrive_bar(link.PipeId, link.FromNodeId, link.ToNodeId);
        if (!(drive <= checkValveAllowed_bar(GetNode(link.ToNodeId).Pressure_Bar_g)))
            broken.push_back("Pipe " + idText(link.PipeId) + ", " + GetPipe(link.PipeId).Name +
                             ": closed to prevent backflow, but the heads at its ends would drive flow forward "
                             "through it (by " +
                             formatFixed(8, drive) + " bar), so it cannot stay closed.");
    }
    // Closed valves may cut joints off from every tank and end pressure: a
    // demand there cannot be delivered, whatever the iterations balance.
    if (NodeLinksPreventBackflowCount > 0)
        for (std::string &line : demandsCutOffLines())
            broken.push_back(std::move(line));
    for (std::string &line : pressureValves)
        broken.push_back(std::move(line));
    // With no finding, nothing is written to the log.
    if (broken.empty())
        return true;
    Log.Add(" ");
    Log.Add(">>> PROBLEM:");
    for (const std::string &line : broken)
        Log.Add(line);
    return false;
}

// Verifies the solution pipe by pipe and node by node, logging each finding. SolutionOk starts
// from FoundInvalid and is only ever lowered, so an earlier invalid finding stands. The highest
// balance error and its pipe are recorded afresh on every call.
void TNetwork::CheckNetworkSolutionOk(TResultsLog &Log, bool &SolutionOk, bool FoundInvalid)
{
    HighestPressureBalancingToleranceFinal_bar = 0;
    HighestPressureBalancingTolerancePipeId = 0;
    SolutionOk = !FoundInvalid;

    const TConfigOptions &options = ConfigOptions;
    const double atmosphere = options.Atmosphere_bar_a;
    const bool compressible = options.IsMethodOfSolutionCompressibleEngine();

    // An exception thrown by any check ends the checks and fails the solution. Lines already
    // logged stay in the log.
    try {
        const TUnit pressureUnit = options.UnitOfPressure;
        const std::string pressureName = unitName(pressureUnit);
        const std::string pressurePlain = unitPlainName(pressureUnit);
        // Gauge pressure shown in the chosen unit. Atmosphere is passed for absolute units and
        // density for head units.
        auto pressureText = [&](double pressure_bar_g, double density) {
            return convertPressureAndFormat(unt_Bar_G, pressureUnit, pressure_bar_g, atmosphere, density);
        };
        // A difference, so atmosphere is passed as 0: it does not shift a difference.
        auto differenceText = [&](double difference_bar, double density) {
            return formatFixed(8, convertPressure(unt_Bar_G, pressureUnit, difference_bar, 0.0, density));
        };

        bool preventBackflowFailed = false;
        bool otherCheckFailed = false;
        bool balanceFailed = false;
        // Linear theory alone is judged by the accuracy of its fitted law.
        const bool lawsChecked = options.MethodOfSolution != LinearTheoryOnly;
        const auto [askedLoop_bar, askedFlow_kgs] = askedLoopAndFlowBalance();

        // Each link is judged in turn. A failure never stops the loop, so every failing pipe is
        // logged.
        for (int i = 1; i <= NodeLinksCount; ++i) {
            const TNodeLink link = NodeLinks[at(i)];
            const TPipe &pipe = GetPipe(link.PipeId);
            const TFluid &fluid = GetPipeFluid(link.PipeId);
            const double density = fluid.density_kgs_m3;
            const double Ps = GetNode(link.FromNodeId).Pressure_Bar_g;
            const double Pe = GetNode(link.ToNodeId).Pressure_Bar_g;

            // Balance of the pipe's loss against its end pressures.
            const double d = Ps - Pe;
            const double L = pipeSolutionLoss_bar(link.PipeId);
            const double error = std::fabs(d - L);
            // A check valve shut against heads that would not drive it open.
            const bool shut = pipe.PreventBackflow && pipe.FlowUncompressed_m3s == 0;
            // A shut check valve whose start pressure is below the end pressure plus its loss is
            // legitimately closed. Its imbalance is neither recorded nor failed.
            const bool closedByBackflow = shut && d < L;
            // A result that is not a number balances nothing.
            if (!(error <= HighestPressureBalancingToleranceFinal_bar) && !closedByBackflow &&
                !std::isnan(HighestPressureBalancingToleranceFinal_bar)) {
                HighestPressureBalancingToleranceFinal_bar = error;
                HighestPressureBalancingTolerancePipeId = link.PipeId;
            }
            // A flow or pressure that is not a number, or a loss the pipe law
            // had to cap, balances on both sides without being a solution.
            if (!std::isfinite(pipe.FlowUncompressed_m3s) || !std::isfinite(Ps) || !std::isfinite(Pe) ||
                !std::isfinite(L) || pipe.PipeFrictionLoss_mHd_Fluid >= TPipe::CappedFrictionLoss_mHd) {
                SolutionOk = false;
                balanceFailed = true;
                Log.Add("*** PROBLEM WITH SOLUTION: ");
                Log.Add("Pipe " + idText(link.PipeId) +
                        ": the calculated flow, pressures or pressure loss are not numbers, or the flow is beyond "
                        "any physical flow.");
                Log.Add(" ");
                continue;
            }
            const bool usePercent = compressible && options.GasSystemCheckFinalNodeBalanceUsePercent;
            const double percent = finalBalancePercent();
            const double allowed = finalBalanceAllowed_bar(Pe);

            // Backflow is judged first, so a pipe running backwards is not also reported for its
            // balance.
            if (pipe.PreventBackflow && pipeRunsBackwards(link.PipeId)) {
                SolutionOk = false;
                preventBackflowFailed = true;
                FinalPressureBalanceToleranceMaybeTooSmall = false;
                Log.Add("*** PROBLEM WITH SOLUTION: ");
                Log.Add(">>> Prevent BackFlow in Pipe " + idText(link.PipeId) +
                        " FAILED CHECK: the solution carries flow backwards through this pipe.");
                Log.Add(" ");
            } else if (!(error <= allowed) || (shut && !(d - L <= checkValveAllowed_bar(Pe)))) {
                if (shut) {
                    // d < L is reached only through the tolerance test, since a negative drive
                    // always passes the second test. The valve is shut against heads that hold it
                    // closed, so it is reported as verified even though the pipe is out of
                    // balance.
                    if (d < L) {
                        Log.Add("Prevent BackFlow in Pipe " + idText(link.PipeId) +
                                " verified ok against start and end node pressures.");
                    } else {
                        SolutionOk = false;
                        preventBackflowFailed = true;
                        FinalPressureBalanceToleranceMaybeTooSmall = false;
                        Log.Add("*** PROBLEM WITH SOLUTION: ");
                        Log.Add(">>> Prevent BackFlow in Pipe " + idText(link.PipeId) +
                                " FAILED CHECK against start and end node pressures.");
                        Log.Add("The Initial Approximate Solution must have converged to give a system where flow in "
                                "this pipe was reversed, but since it was marked to prevent backflow, the system was "
                                "then recalculated with no flow in this pipe.");
                        Log.Add(">>> However the recalculated solution has been detected to be invalid since the "
                                "calculated pressure at the start of this pipe is now greater than the pressure at "
                                "the end of this pipe, hence positive flow should occur in this pipe.");
                        Log.Add(">>> The issue is caused by convergence to an initial approximate solution that is "
                                "not valid.");
                        Log.Add(">>> Try reducing the Pressure Balance Tolerance for the Initial Approximate "
                                "Soltuion on the Config Options Calculation Tab, to a lower value, so that the "
                                "system converges to a different intial solution.");
                        Log.Add(">>> Note: This problem normally only occurs with systems that contain pipes that "
                                "are set to Prevent Backflow.");
                        Log.Add(" ");
                    }
                } else {
                    SolutionOk = false;
                    balanceFailed = true;
                    Log.Add("*** PROBLEM WITH SOLUTION: ");
                    Log.Add("Pressure at Node " + idText(link.FromNodeId) + " is " + pressureText(Ps, density) + " " +
                            pressureName);
                    Log.Add("Pressure at Node " + idText(link.ToNodeId) + " is " + pressureText(Pe, density) + " " +
                            pressureName);
                    Log.Add("The Node Pressure Diff = " + differenceText(d, density) + " " + pressurePlain);
                    Log.Add("Pipe " + idText(link.PipeId) + " Pressure Loss = " + differenceText(L, density) + " " +
                            pressurePlain + " (out by " + differenceText(d - L, density) + " " + pressurePlain + ")");
                    // The start pressure less the loss, in bar absolute. Anything below 1e-7 bar a
                    // is taken as below zero.
                    if (Ps - L + atmosphere < 1e-7)
                        Log.Add("Pressure at end of pipe would be below zero bar absolute, which is not physically "
                                "possible.");
                    // The tolerance is shown in the form that was applied: absolute for liquids, a
                    // percentage with its absolute equivalent for gas with the percent option, and
                    // otherwise the absolute gas tolerance.
                    if (!compressible) {
                        Log.Add("Node balance absolute tolerance is set at " +
                                differenceText(options.NodeBalancingToleranceFinal_bar, 1.0) + " " + pressureName);
                    } else if (usePercent) {
                        Log.Add("Node balance percentage tolerance is set at " + formatFixed(8, percent) +
                                "% of absolute pressure at downstream node. ");
                        Log.Add("In absolute terms Node balance tolerance is " + differenceText(allowed, density) +
                                " " + pressurePlain + " " + "(solution tolerance has not been met)");
                    } else {
                        Log.Add("Node balance absolute tolerance is set at " + differenceText(allowed, density) + " " +
                                pressurePlain + " (solution tolerance has not been met)");
                    }
                    Log.Add(" ");
                }
            } else if (lawsChecked && !shut && !pipe.FlowControlInUse() &&
                       !(pipe.PumpInUse() && pipe.Pump.PumpType == PumpFixedFlow)) {
                // The tolerance above may be far coarser than the balance
                // the run was solved to: the pipe's own law, worked out
                // afresh from what is shown, must hold to that balance.
                // No balance is finer than the rounding of the pressures
                // themselves, which a pipe with next to no flow shows.
                const double rounding_bar =
                    PressureRounding * (std::fabs(Ps) + std::fabs(Pe) + std::fabs(options.Atmosphere_bar_a));
                // Nor finer than node adjust's own last pressure adjustments,
                // which each end may still be off by.
                const double reached_bar = options.MethodOfSolution == CompressibleNodeAdjust
                                               ? 2 * nodeAdjustLastAdjustment_bar
                                               : 0.0;
                // The pressure floor is the largest of the method's loop balance, the rounding and
                // node adjust's reach. For node adjust with a last adjustment of 1e-6 bar, it is
                // at least 2e-6 bar.
                const double askedPressure_bar = std::max({askedLoop_bar, rounding_bar, reached_bar});
                const TPipeLawAtShownValues law = pipeLawAtShownValues(link.PipeId, link.FromNodeId, link.ToNodeId,
                                                                       askedFlow_kgs, askedPressure_bar);
                // The law's own spread within the flow balance, and its working precision, can
                // only widen what is allowed.
                const double lawAllowed = std::max(
                    {askedPressure_bar, law.LossWithinFlowBalance_bar, LawPrecision * std::fabs(law.Loss_bar)});
                // The signed error is kept so that the log shows which way the law is out.
                const double lawError = d - law.Loss_bar;
                if (!(std::fabs(lawError) <= lawAllowed)) {
                    SolutionOk = false;
                    balanceFailed = true;
                    // Shown with as many decimals as the smallest figure
                    // needs, so that none of them reads as nothing.
                    const auto lawText = [&](double difference_bar) {
                        return significantDifferenceText(
                            convertPressure(unt_Bar_G, pressureUnit, difference_bar, 0.0, density),
                            {convertPressure(unt_Bar_G, pressureUnit, lawError, 0.0, density),
                             convertPressure(unt_Bar_G, pressureUnit, lawAllowed, 0.0, density)});
                    };
                    Log.Add("*** PROBLEM WITH SOLUTION: ");
                    Log.Add("Pipe " + idText(link.PipeId) + ", " + pipe.Name +
                            ": its own law gives a pressure loss of " + lawText(law.Loss_bar) + " " +
                            pressurePlain + " at the calculated flow, but its end pressures differ by " +
                            lawText(d) + " " + pressurePlain + " (out by " + lawText(lawError) + " " +
                            pressurePlain + ").");
                    Log.Add("The balance the system was solved to allows this pipe " + lawText(lawAllowed) + " " +
                            pressurePlain + ", so the calculated flows and pressures are not a solution.");
                    Log.Add(" ");
                }
            }

            // A flow control set to zero flow cannot regulate anything.
            if (pipe.FlowUncompressed_m3s == 0 && pipe.FlowControlInUse() && pipe.FlowControl.ControlType == FCV &&
                pipe.FlowControl.FlowControl_m3s == 0) {
                SolutionOk = false;
                otherCheckFailed = true;
                Log.Add(" ");
                Log.Add(">>> PROBLEM:");
                Log.Add("Pipe " + idText(link.PipeId) + ": Flow Control is set to zero flow.");
                Log.Add("Pipe " + idText(link.PipeId) + ": Hence there is No Flow in the pipe, " +
                        "which means the Control Valve cannot operate correctly. " +
                        "Please review your system design or remove the control valve from this pipe.");
            }

            // Choked flow through a valve or a component of a gas.
            if (!(fluid.FluidIsGas && fluid.specificHeatRatio > 0))
                continue;
            const TUnit surfaceUnit = options.UnitOfSurfacePressure;
            const TUnit absoluteUnit = associatedAbsolutePressureUnit(surfaceUnit);
            const int decimals = unitDecimals(absoluteUnit);
            // The critical drop is taken as this ratio times the upstream absolute pressure, and
            // each test below compares the element's loss against it.
            const double ratio = calcCriticalPressureRatio(fluid.specificHeatRatio);
            auto absoluteText = [&](double pressure_bar_a) {
                return formatFixed(decimals, convertPressure(unt_Bar_A, absoluteUnit, pressure_bar_a, atmosphere, density));
            };
            auto lossText = [&](double loss_bar) {
                return formatFixed(decimals, convertPressure(unt_Bar_G, surfaceUnit, loss_bar, 0.0, density));
            };
            // Logs a choked finding and fails the solution. The caller adds the lines that are
            // particular to the element.
            auto reportChoked = [&](const std::string &heading, const std::string &through, double loss_bar,
                                    double upstream_bar_a, double downstream_bar_a) {
                SolutionOk = false;
                otherCheckFailed = true;
                Log.Add(" ");
                Log.Add(">>> PROBLEM:");
                Log.Add("Pipe " + idText(link.PipeId) + ": " + heading);
                Log.Add("Pressure Loss (" + lossText(loss_bar) + " " + unitPlainName(surfaceUnit) + ") through " +
                        through + " exceeds the Critical Pressure Drop (" + lossText(ratio * upstream_bar_a) + " " +
                        unitPlainName(surfaceUnit) + ").");
                Log.Add("For this fluid the Critical Pressure Drop Ratio (P_downstream/P_upstream) is calculated to be " +
                        formatFixed(decimals, ratio));
                Log.Add("P_upstream is " + absoluteText(upstream_bar_a) + " " + unitName(absoluteUnit));
                Log.Add("P_downstream is " + absoluteText(downstream_bar_a) + " " + unitName(absoluteUnit));
            };
            if (pipe.FlowControlInUse() && pipe.FlowControl.CheckCompressibleChokedFlow) {
                const double lossValve = convertHeadPressureUnit(unt_m_hd_fluid, unt_Bar_G, pipe.FlowControlLoss_mHd_Fluid, density);
                double upstream = 0, downstream = 0;
                // A back-pressure valve holds its inlet, so it is measured from the start node
                // downwards. Any other control valve is measured from the end node upwards. For
                // example, Pe = 1 bar g with a 2 bar loss gives 4.01325 bar a upstream; with a
                // ratio of 0.5 the critical drop is about 2.007 bar, so the flow is not choked.
                if (pipe.FlowControl.ControlType == BPV) {
                    upstream = Ps + atmosphere;
                    downstream = Ps - lossValve + atmosphere;
                } else {
                    downstream = Pe + atmosphere;
                    upstream = Pe + lossValve + atmosphere;
                }
                if (ratio * upstream < lossValve) {
                    reportChoked("Choked Flow through control valve (" + pipe.FlowControl.GetControlValveTypeString() +
                                     ").",
                                 "the control valve", lossValve, upstream, downstream);
                    Log.Add("Tessaran does not currently support calculations for conditions where sonic choked flow "
                            "may occur.");
                }
            }
            if (pipe.ComponentInUse() && pipe.ComponentPressure.CheckCompressibleChokedFlow) {
                const double lossComponent =
                    convertHeadPressureUnit(unt_m_hd_fluid, unt_Bar_G, pipe.ComponentPressureLoss_mHd_Fluid, density);
                // The component is taken to sit at the pipe's end, so its upstream pressure is the
                // end pressure plus its loss.
                const double upstream = Pe + lossComponent + atmosphere;
                const double downstream = Pe + atmosphere;
                if (ratio * upstream < lossComponent) {
                    reportChoked("Choked Flow through component.", "the component", lossComponent, upstream, downstream);
                    Log.Add("Where the component represents a nozzle or orifice with a contraction of cross sectional "
                            "area followed by an expansion of cross sectional area, the flow velocity will increase "
                            "through the contracted 'throat' of the component, and when the pressure loss exceeds "
                            "the critical pressure loss, then sonic flow will occur.");
                    Log.Add("Tessaran does not currently support calculations for conditions where sonic flow "
                            "occurs.");
                }
            }
        }

        // Liquids only. Their pipe balance cannot reveal a flow error hidden within the pressure
        // tolerance.
        if (!compressible && !jointFlowsBalance(Log)) {
            SolutionOk = false;
            otherCheckFailed = true;
        }

        // Both messages can be shown: the backflow message, then the general one when a balance or
        // other check failed too.
        if (preventBackflowFailed)
            UserInterface->ShowMessage(TMessageKind::Information,
                                       "SOLUTION IS NOT VALID: Failed solution verification\r\rThe problem relates to "
                                       "preventing backflow in certain pipes.\r\rMore information is provided at the "
                                       "end of the log file.\r");
        if (balanceFailed || otherCheckFailed)
            UserInterface->ShowMessage(TMessageKind::Information,
                                       "SOLUTION IS NOT VALID: Failed solution verification\r\rMore information is "
                                       "provided at the end of the log file.\r");

        // Node pressures against absolute zero and the vapour pressure.
        const bool allGas = IsAllGasSystem();
        const TUnit absolutePressureUnit = associatedAbsolutePressureUnit(pressureUnit);
        const std::string absoluteName = unitName(absolutePressureUnit);
        const std::vector<int> zones = NodeFluidZoneIndexes();
        // Only joints, tanks and end pressures carry pressures to judge.
        for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id)) {
            const TNode &node = GetNode(id);
            if (!(node.NodeType == Joint || node.NodeType == Tank || node.NodeType == EndPressure))
                continue;
            const double absolute_bar_a = node.Pressure_Bar_g + atmosphere;
            // A pressure below absolute zero fails the solution here without a line of its own.
            // The balance lines above may already mention it.
            if (absolute_bar_a < 0)
                SolutionOk = false;
            // Gas systems have no vapour pressure to compare with.
            if (allGas)
                continue;
            // The zone table covers ids up to MaxNodes. Higher ids ask for their zone one at a
            // time.
            const TFluid &fluid = FluidZones[at(id <= MaxNodes ? zones[at(id)] : GetNodeFluidZoneIndex(id))].Fluid;
            if (absolute_bar_a < fluid.vapourPressure_bar_a) {
                SolutionOk = false;
                Log.Add(">>> PROBLEM:");
                Log.Add("Node " + idText(id) + ", " + node.Name + ", Pressure at node " +
                        formatFixed(4, convertPressure(unt_Bar_G, absolutePressureUnit, node.Pressure_Bar_g, atmosphere,
                                                       fluid.density_kgs_m3)) +
                        " " + absoluteName + " is less than the fluid vapour pressure " +
                        formatFixed(4, convertPressure(unt_Bar_A, absolutePressureUnit, fluid.vapourPressure_bar_a,
                                                       atmosphere, fluid.density_kgs_m3)) +
                        " " + absoluteName);
            }
        }

        // Sonic velocities are checked only when the whole system is gas.
        if (allGas)
            checkSonicVelocities(Log, SolutionOk);

        // Sprinkler K values describe liquids.
        if (compressible) {
            bool first = true;
            for (int i = 1; i <= NodeLinksCount; ++i) {
                const int pipeId = NodeLinks[at(i)].PipeId;
                const TPipe &pipe = GetPipe(pipeId);
                if (!pipe.ComponentInUse())
                    continue;
                const auto type = pipe.ComponentPressure.PressureType;
                if (type != ComponentPressureSprinklerKimperial && type != ComponentPressureSprinklerKmetric)
                    continue;
                // A single blank line opens the list. Each pipe is counted as a warning, and one
                // summary line closes the list.
                if (first)
                    Log.Add(" ");
                first = false;
                CountWarnings(WarningCount, Log);
                Log.Add("Pipe " + idText(pipeId) + ", " + pipe.Name + ", " + "contains a component " +
                        "that is defined by a Sprinkler K value, however the fluid associated with this pipe is a "
                        "compressible gas.");
            }
            if (!first) {
                Log.Add(" ");
                Log.Add("Sprinkler K values are normally used to define liquid flow rate versus pressure loss through "
                        "a sprinkler, however the associated fluid is a compressible gas for some pipes with "
                        "Sprinkler K components (as listed above).");
            }
        }

        // Only a balance failure gets the failed verdict block. Other failures rest on their own
        // problem lines.
        if (SolutionOk) {
            Log.Add(" ");
            LogAddBreakLine(Log);
            Log.Add(">>> Found final solution.");
            Log.Add(">>> Verifying pipe losses against node pressures at start and end of pipe... Passed.");
            Log.Add(">>> Solution Verified.");
        } else if (balanceFailed) {
            Log.Add(" ");
            LogAddBreakLine(Log);
            Log.Add(">>> Check Results");
            Log.Add(">>> Verifying pipe losses against node pressures at start and end of pipe.");
            Log.Add(">>> FAILED: Solution Invalid.");
        }
        // A refused solution says which check valves it had shut, whatever
        // the check that refused it named.
        if (!SolutionOk) {
            std::string shut;
            for (int i = 1; i <= NodeLinksCount; ++i) {
                const int pipeId = NodeLinks[at(i)].PipeId;
                const TPipe &pipe = GetPipe(pipeId);
                if (pipe.PreventBackflow && pipe.FlowUncompressed_m3s == 0)
                    shut += std::string(shut.empty() ? "" : "; ") + "Pipe " + idText(pipeId) + ", " + pipe.Name;
            }
            if (!shut.empty())
                Log.Add("Pipes shut to prevent backflow in this solution: " + shut + ".");
        }
    } catch (const std::exception &) {
        SolutionOk = false;
        UserInterface->ShowMessage(TMessageKind::Information,
                                   "An error occured while verifying the system solution.\r");
        Log.Add(" ");
        Log.Add("**** Exception occured while verifying the solution.");
        Log.Add(" ");
    }
}

// Adds up each joint's pipe flows in kg/s, positive into the joint, along with its own supply and
// demand. The remainder must be within a millionth of the flow through the joint plus a floor. For
// example, 10 kg/s through the joint with a 0.01 kg/s limit allows 1e-5 + 1e-5 = 2e-5 kg/s.
bool TNetwork::jointFlowsBalance(TResultsLog &Log) const
{
    // The pipe check cannot see a flow error whose losses are within the
    // pressure tolerance, which small laminar flows always are: every joint
    // must pass on what reaches it, in proportion to the flow through it.
    // Below a thousandth of the flow balance set, the noise a dead end's
    // pipes carry either way, a joint passes on nothing.
    constexpr double RelativeJointImbalance = 1e-6;
    const double JointImbalanceFloor_kgs = std::max(1e-12, 1e-3 * noFlowLimit_kgs());
    const auto valid = [](int id) { return id >= 1 && id <= MaxNodes; };
    std::vector<double> net(at(MaxNodes + 1), 0), magnitudes(at(MaxNodes + 1), 0);
    std::vector<int> zoneLeaving(at(MaxNodes + 1), 0);
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[at(i)];
        const TPipe &pipe = GetPipe(link.PipeId);
        const double flow_kgs = pipe.FlowUncompressed_m3s * GetPipeFluid(link.PipeId).density_kgs_m3;
        if (valid(link.FromNodeId)) {
            net[at(link.FromNodeId)] -= flow_kgs;
            magnitudes[at(link.FromNodeId)] += std::fabs(flow_kgs);
            // The zone of the last pipe leaving the joint, in table order, decides the fluid for
            // its own flows. A joint with no leaving pipe falls back to its node zone, then to
            // zone 1.
            zoneLeaving[at(link.FromNodeId)] = pipe.FluidZoneIndex;
        }
        if (valid(link.ToNodeId)) {
            net[at(link.ToNodeId)] += flow_kgs;
            magnitudes[at(link.ToNodeId)] += std::fabs(flow_kgs);
        }
    }
    const TConfigOptions &options = ConfigOptions;
    const TUnit flowUnit = options.UnitOfMassFlow;
    const auto flowText = [&](double flow_kgs) {
        return formatFixed(12, convertUnit(unt_kg_sec, flowUnit, flow_kgs)) + " " + unitName(flowUnit);
    };
    const std::vector<int> zones = NodeFluidZoneIndexes();
    bool balanced = true;
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id)) {
        const TNode &node = GetNode(id);
        if (node.NodeType != Joint || !valid(id))
            continue;
        int zone = zoneLeaving[at(id)];
        if (zone < 1 || zone > MaxFluidZones)
            zone = zones[at(id)];
        if (zone < 1 || zone > MaxFluidZones)
            zone = 1;
        const TFluid &fluid = FluidZones[at(zone)].Fluid;
        // Supply and demand given in volume are converted to mass with the zone's fluid and the
        // gas flow model.
        const double discharge_kgs =
            node.GetJointDischarge_kgs(fluid, options.Atmosphere_bar_a, options.GasFlowTemperaturePressureModel);
        const double supply_kgs =
            node.GetJointSupply_kgs(fluid, options.Atmosphere_bar_a, options.GasFlowTemperaturePressureModel);
        const double imbalance_kgs = std::fabs(net[at(id)] + supply_kgs - discharge_kgs);
        // Every flow counts once on each side of a balanced joint, so the half sum is what passes
        // through. For example, 3 kg/s in, 2 kg/s out by pipe and a 1 kg/s demand give an
        // imbalance of 0 and 3 kg/s through.
        const double through_kgs = (magnitudes[at(id)] + std::fabs(supply_kgs) + std::fabs(discharge_kgs)) / 2;
        // Flows that are not numbers fail the pipe check, which names them.
        if (!std::isfinite(imbalance_kgs) || !std::isfinite(through_kgs) ||
            imbalance_kgs <= RelativeJointImbalance * through_kgs + JointImbalanceFloor_kgs)
            continue;
        balanced = false;
        Log.Add(" ");
        Log.Add(">>> PROBLEM:");
        Log.Add("Node " + idText(id) + ", " + node.Name + ": the flows into and out of the node differ by " +
                flowText(imbalance_kgs) + " while " + flowText(through_kgs) + " flows through it.");
        Log.Add("The calculated flows do not balance at this node, so they are not a solution of the system.");
    }
    return balanced;
}

// Fails the solution for any pipe whose exit velocity reaches the sonic velocity at its end
// pressure. If any zone's specific heat ratio is not positive, it only warns and returns, and no
// pipe is checked at all.
void TNetwork::checkSonicVelocities(TResultsLog &Log, bool &SolutionOk)
{
    const TConfigOptions &options = ConfigOptions;
    const double atmosphere = options.Atmosphere_bar_a;

    bool anyZeroRatio = false;
    std::string zoneLines;
    for (int zone = 1; zone <= FluidZonesCount; ++zone) {
        const TFluid &fluid = FluidZones[at(zone)].Fluid;
        if (fluid.specificHeatRatio > 0)
            continue;
        // The heading is written and counted as a warning once, however many zones follow.
        if (!anyZeroRatio) {
            CountWarnings(WarningCount, Log);
            Log.Add("This system contains gas fluid zones where the Specific Heat Ratio is set to zero.");
            Log.Add(" ");
        }
        anyZeroRatio = true;
        const std::string line = "Fluid Zone " + idText(zone) + ": " + fluid.name + " has " +
                                 "Specific Heat Ratio =  " + formatFixed(8, fluid.specificHeatRatio);
        Log.Add(line);
        zoneLines += line + "\r";
    }
    if (anyZeroRatio) {
        Log.Add(" ");
        Log.Add("The calculated results for flow in these fluid zones have not be checked against sonic flow "
                "conditions.");
        Log.Add("The Specific Heat Ratio for each fluid should be specified in order to allow the software to check "
                "and warn of any sonic flow conditions.");
        // The dialog is shown only when the results test mode is 0. The log lines are written
        // either way.
        if (UserInterface->TestResultsMode() == 0)
            UserInterface->ShowMessage(
                TMessageKind::Warning,
                "This system contains gas fluid zones where the Specific Heat Ratio is set to zero.\r\r" + zoneLines +
                    "\r" + "The calculated results for flow in these fluid zones have not be checked against sonic "
                           "flow conditions." +
                    "\r\r" +
                    "If the calculated results give high velocities then it is up to the user to check if these are "
                    "actually achievable and to confirm that sonic flow conditions have not been exceeded." +
                    "\r\r" +
                    "The Specific Heat Ratio for each fluid should be specified in order to allow the software to "
                    "check and warn of any sonic flow conditions." +
                    "\r");
        return;
    }

    bool anySonic = false;
    const TUnit velocityUnit = options.UnitOfVelocity;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink link = NodeLinks[at(i)];
        const TPipe &pipe = GetPipe(link.PipeId);
        const TFluid &fluid = GetPipeFluid(link.PipeId);
        const double Pe = GetNode(link.ToNodeId).Pressure_Bar_g;
        // The compressibility at the end node pressure scales the fluid's reference density to
        // that pressure, and the sonic velocity is taken there.
        const double Z = calcCompressibilityZ(options.ZCompressibilityModel, Pe, fluid.degrees_K, fluid.density_kgs_m3,
                                              fluid.pressure_bar_g, fluid.degrees_K, options.ZCompressibilityFactor);
        const double density = calcGasDensityAtPressure(fluid.density_kgs_m3, fluid.pressure_bar_g, Z, Pe, atmosphere);
        const double sonic = calcSonicVelocity(fluid.specificHeatRatio, Pe, density, atmosphere);
        // Reaching the sonic velocity exactly already fails.
        if (pipe.ExitVelocity_ms >= sonic) {
            SolutionOk = false;
            anySonic = true;
            Log.Add(">>> PROBLEM:");
            Log.Add("Pipe " + idText(link.PipeId) + ": Exit Velocity of " +
                    convertAndFormat(unt_m_Sec, velocityUnit, pipe.ExitVelocity_ms) + " " + unitName(velocityUnit) +
                    " exceeds calculated sonic velocity of " + convertAndFormat(unt_m_Sec, velocityUnit, sonic) + " " +
                    unitName(velocityUnit) + " based on defined fluid Specific Heat Ratio =" +
                    formatFixed(6, fluid.specificHeatRatio));
        }
    }
    if (anySonic)
        UserInterface->ShowMessage(TMessageKind::Information,
                                   "SOLUTION IS NOT VALID: \r\rVelocity in some pipes exceeds sonic velocity.\r\rMore "
                                   "information is provided at the end of the log file.\r");
}

// For each pipe, asks the gas law for its flow at the end pressure and at an end pressure 0.1 %
// further below. If the larger drop gives less flow, the law is outside its valid range. The first
// such pipe fails the solution and ends the check.
void TNetwork::CheckNetworkCompressibleSolutionOk(TResultsLog &Log, bool &SolutionOk)
{
    const TConfigOptions &options = ConfigOptions;
    const double atmosphere = options.Atmosphere_bar_a;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink link = NodeLinks[at(i)];
        const TPipe &pipe = GetPipe(link.PipeId);
        const TFluid &fluid = GetPipeFluid(link.PipeId);
        // Mass flow through the pipe, used for the pump's head.
        const double m = pipe.FlowUncompressed_m3s * fluid.density_kgs_m3;
        double Ps = GetNode(link.FromNodeId).Pressure_Bar_g;
        double Pe = GetNode(link.ToNodeId).Pressure_Bar_g;
        // The pump's head raises the start side.
        if (pipe.PumpInUse())
            Ps += pipe.Pump.calcPumpHead_Bar(m, fluid.density_kgs_m3);
        // A reducing valve's loss is added on the end side. Any other control's loss is taken from
        // the start side.
        if (pipe.FlowControlInUse()) {
            if (pipe.FlowControl.ControlType == PRV)
                Pe += pipe.FlowControlLoss_Bar;
            else
                Ps -= pipe.FlowControlLoss_Bar;
        }
        if (pipe.ComponentInUse())
            Pe += convertHeadPressureUnit(unt_m_hd_fluid, unt_Bar_G, pipe.ComponentPressureLoss_mHd_Fluid,
                                          fluid.density_kgs_m3);
        // The elevation loss is added on the end side, so the law sees only the friction drop.
        Pe += pipe.PressureLossDueToElevationChange_Bar;

        // The compressibility is taken at the adjusted start pressure.
        const double Z = calcCompressibilityZ(options.ZCompressibilityModel, Ps, fluid.degrees_K, fluid.density_kgs_m3,
                                              fluid.pressure_bar_g, fluid.degrees_K, options.ZCompressibilityFactor);
        auto flowTo = [&](double endPressure) {
            return calcCompressibleFlow(options.MethodOfCalculationCompressible, GasModel_Std_Temp_degrees_k,
                                        GasModel_Std_Pressure_Pa_a, options.PipelineEfficiencyE, Ps, endPressure,
                                        atmosphere, pipe.Length_m, pipe.InnerDiameter_m, pipe.InnerRoughness_m,
                                        pipe.FrictionFactor, fluid.density_kgs_m3, fluid.pressure_bar_g,
                                        fluid.degrees_K, fluid.centipoise, Z);
        };
        const double q1 = flowTo(Pe);
        // For example, Ps = 5 and Pe = 3 give a second end pressure of 5 − 2.002 = 2.998 bar g.
        const double q2 = flowTo(Ps - 1.001 * std::fabs(Ps - Pe));
        if (q2 < q1) {
            Log.Add(" ");
            Log.Add("Compressible Flow Check:");
            Log.Add(" ");
            Log.Add("INVALID RESULT: Pipe " + idText(link.PipeId) + " (" + pipe.Name + ")");
            Log.Add("PRESSURE AND PIPE DATA OUTSIDE VALID RANGE for " + options.GetMethodOfCalculationString() + ".");
            Log.Add("The difference in node pressures may cause a very high flow velocity which is beyond the valid "
                    "bounds for this equation (especially if the length of pipe is short).");
            SolutionOk = false;
            Log.Add(" ");
            return;
        }
    }
}

// Checks the initial flow guesses, in m3/s, for continuity at every joint and writes one verdict
// line. The link tables are rebuilt per node on every call. thread_local buffers keep their
// capacity between calls on the same thread.
void TNetwork::CheckFlowContinuity(bool &FlowContinuityOk, bool &FlowContinuityBalancePositive,
                                   TResultsLog &TheMemo) const
{
    FlowContinuityOk = true;
    FlowContinuityBalancePositive = true;
    // Every node's incoming and outgoing links in table order, so that each
    // joint adds up its guesses in the order of a scan of the whole table.
    thread_local std::vector<int> inStart, outStart, inLinks, outLinks;
    const auto valid = [](int node) { return node >= 1 && node <= MaxNodes; };
    // Counts are stored one place up, so the prefix sums leave each node's first slot at its own
    // index.
    inStart.assign(at(MaxNodes + 2), 0);
    outStart.assign(at(MaxNodes + 2), 0);
    bool anyNegative = false;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[at(i)];
        if (GetPipe(link.PipeId).FlowGuessUncompressed_m3s < 0)
            anyNegative = true;
        if (valid(link.ToNodeId))
            ++inStart[at(link.ToNodeId + 1)];
        if (valid(link.FromNodeId))
            ++outStart[at(link.FromNodeId + 1)];
    }
    for (int id = 1; id <= MaxNodes + 1; ++id) {
        inStart[at(id)] += inStart[at(id - 1)];
        outStart[at(id)] += outStart[at(id - 1)];
    }
    inLinks.resize(at(inStart[at(MaxNodes + 1)]));
    outLinks.resize(at(outStart[at(MaxNodes + 1)]));
    {
        thread_local std::vector<int> nextIn, nextOut;
        nextIn.assign(inStart.begin(), inStart.end() - 1);
        nextOut.assign(outStart.begin(), outStart.end() - 1);
        for (int i = 1; i <= NodeLinksCount; ++i) {
            const TNodeLink &link = NodeLinks[at(i)];
            if (valid(link.ToNodeId))
                inLinks[at(nextIn[at(link.ToNodeId)]++)] = i;
            if (valid(link.FromNodeId))
                outLinks[at(nextOut[at(link.FromNodeId)]++)] = i;
        }
    }
    const auto guess = [&](int link) { return GetPipe(NodeLinks[at(link)].PipeId).FlowGuessUncompressed_m3s; };
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id)) {
        const TNode &node = GetNode(id);
        if (node.NodeType != Joint)
            continue;
        // The negative flag is lowered only once some joint is met, so a network without joints
        // stays positive.
        if (anyNegative)
            FlowContinuityBalancePositive = false;
        double in = node.JointSupply_m3s;
        double out = node.JointDischarge_m3s;
        if (valid(id)) {
            for (int e = inStart[at(id)]; e < inStart[at(id + 1)]; ++e)
                in += guess(inLinks[at(e)]);
            for (int e = outStart[at(id)]; e < outStart[at(id + 1)]; ++e)
                out += guess(outLinks[at(e)]);
        }
        // A 0.1 % allowance either way. For example, 1.0 in against 0.9985 out fails, since 1.001
        // × 0.9985 = 0.9995. Against 0.9995 out it passes. Two zero sides pass.
        if (std::fabs(in) > std::fabs(1.001 * out) || std::fabs(out) > std::fabs(1.001 * in))
            FlowContinuityOk = false;
    }
    // The three outcomes: balanced, balanced but with negative guesses, or not balanced.
    if (FlowContinuityOk && FlowContinuityBalancePositive)
        TheMemo.Add("Initial Flow Continuity Adjusted: Balanced Ok");
    else if (FlowContinuityOk)
        TheMemo.Add("Initial Flow Continuity Adjusted: Balanced with negative flows");
    else
        TheMemo.Add("Initial Flow Continuity Adjusted: Not Fully Balanced");
}

} // namespace tessaran
