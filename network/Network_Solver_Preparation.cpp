// Turning a drawn network into the form the equations carry, and back.
//
// A pipe with a fixed flow (a flow-control valve of type FCV, a pump of type
// PumpFixedFlow) leaves the active links for the calculation; its flow is
// drawn from its start node and delivered to its end node as a pair of
// demands. A pressure-reducing valve makes its downstream node a tank at the
// set pressure, a back-pressure valve its upstream node; the flow through the
// valve runs through a control pipe (a copy of the valve pipe) into or out of
// a control node (a joint copy of the fixed node). The restores undo all of
// it. After the solution, each valve's loss and each fixed-flow pump's head
// follow from the node pressures.

#include "network/Network_Class.h"

#include "platform/Pascal.h"
#include "units/Unit_Format.h"
#include "units/Units.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace tessaran {

namespace {

std::size_t at(int position) { return static_cast<std::size_t>(position); }

std::string idText(int id) { return std::to_string(id); }

constexpr double DemandZeroLimit_kgs = 1e-10;

} // namespace

// --- Demands and pipe results --------------------------------------------------

void TNetwork::adjustNodeDemandFlow(int TheNodeId, bool Discharge, double Flow_kgs, double Flow_m3s, int Sign)
{
    TNode &node = GetNode(TheNodeId);
    const TFluid &fluid = FluidZones[at(GetNodeFluidZoneIndex(TheNodeId))].Fluid;
    double &m3s = Discharge ? node.JointDischarge_m3s : node.JointSupply_m3s;
    double &kgs = Discharge ? node.JointDischarge_kgs : node.JointSupply_kgs;
    double &scmh = Discharge ? node.JointDischarge_SCMH : node.JointSupply_SCMH;

    if (Sign > 0) {
        auto [entry, first] = preparedDemands_.try_emplace(TheNodeId);
        if (first)
            entry->second = {0,
                             node.JointSupply_m3s,
                             node.JointDischarge_m3s,
                             node.JointSupply_kgs,
                             node.JointDischarge_kgs,
                             node.JointSupply_SCMH,
                             node.JointDischarge_SCMH};
        ++entry->second.Adjustments;
    }

    // Volume and mass flow are related by the density alone.
    auto volumeMass = [&](TUnit from, TUnit to, double value) {
        return convertFlowUnit(from, to, std_15degC_101325Pa, value, fluid.density_kgs_m3, 0.0, 288.15, 1.01325);
    };
    auto massStandard = [&](TUnit from, TUnit to, double value) {
        return convertFlowUnit(from, to, ConfigOptions.GasFlowTemperaturePressureModel, value, fluid.density_kgs_m3,
                               fluid.pressure_bar_g, fluid.degrees_K, ConfigOptions.Atmosphere_bar_a);
    };

    switch (node.JointDemandUseFlowType) {
    case MassFlow:
        kgs += Sign * Flow_kgs;
        m3s = volumeMass(unt_kg_sec, unt_m3_sec, kgs);
        break;
    case GasFlow:
        kgs = massStandard(unt_SCMH, unt_kg_sec, scmh);
        kgs += Sign * Flow_kgs;
        m3s = volumeMass(unt_kg_sec, unt_m3_sec, kgs);
        break;
    default:
        m3s += Sign * Flow_m3s;
        kgs = volumeMass(unt_m3_sec, unt_kg_sec, m3s);
        break;
    }
    scmh = massStandard(unt_kg_sec, unt_SCMH, kgs);

    if (Sign < 0 && std::fabs(kgs) < DemandZeroLimit_kgs) {
        m3s = 0;
        kgs = 0;
        scmh = 0;
    }

    // Adding and taking away the same flow need not give back the same
    // number: the user's demands come back exactly once all is taken away.
    if (Sign < 0) {
        auto entry = preparedDemands_.find(TheNodeId);
        if (entry != preparedDemands_.end() && --entry->second.Adjustments <= 0) {
            const TPreparedDemand &saved = entry->second;
            node.JointSupply_m3s = saved.JointSupply_m3s;
            node.JointDischarge_m3s = saved.JointDischarge_m3s;
            node.JointSupply_kgs = saved.JointSupply_kgs;
            node.JointDischarge_kgs = saved.JointDischarge_kgs;
            node.JointSupply_SCMH = saved.JointSupply_SCMH;
            node.JointDischarge_SCMH = saved.JointDischarge_SCMH;
            preparedDemands_.erase(entry);
        }
    }
}

void TNetwork::calcPipeInfoBetweenNodes(int ThePipeId, int TheFromNodeId, int TheToNodeId)
{
    const TNode &from = GetNode(TheFromNodeId);
    const TNode &to = GetNode(TheToNodeId);
    const TConfigOptions &options = ConfigOptions;
    GetPipe(ThePipeId).CalcPipeInfo(GetPipeFluid(ThePipeId), options.UnitOfLength, CurrentMethodOfSolution,
                                    options.MethodOfCalculationCompressible, GasModel_Std_Temp_degrees_k,
                                    GasModel_Std_Pressure_Pa_a, options.PipelineEfficiencyE,
                                    options.ZCompressibilityModel, options.ZCompressibilityFactor, from.Elevation_m,
                                    to.Elevation_m, from.Pressure_Bar_g, to.Pressure_Bar_g, options.Atmosphere_bar_a);
}

// --- Fixed-flow pumps -------------------------------------------------------------

void TNetwork::RemoveAllNodeLinksForPipesWithPumpAtSetFlowRate()
{
    NodeLinksPumpAtSetFlowRate.fill(TNodeLink{});
    NodeLinksPumpAtSetFlowRateCount = 0;

    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink link = NodeLinks[at(i)];
        const TPipe &pipe = GetPipe(link.PipeId);
        if (!(pipe.PumpCount > 0 && pipe.PumpUseInCalc && pipe.Pump.PumpType == PumpFixedFlow))
            continue;
        NodeLinksPumpAtSetFlowRate[at(++NodeLinksPumpAtSetFlowRateCount)] = link;
        adjustNodeDemandFlow(link.FromNodeId, true, pipe.Pump.SetFlowRate_kgs, pipe.Pump.SetFlowRate_m3s, 1);
        adjustNodeDemandFlow(link.ToNodeId, false, pipe.Pump.SetFlowRate_kgs, pipe.Pump.SetFlowRate_m3s, 1);
    }
    for (int i = 1; i <= NodeLinksPumpAtSetFlowRateCount; ++i)
        RemoveLink(NodeLinksPumpAtSetFlowRate[at(i)].PipeId);
}

void TNetwork::RestoreAllNodeLinksForPipesWithPumpsAtSetFlowRate(TResultsLog & /*Log*/)
{
    for (int i = 1; i <= NodeLinksPumpAtSetFlowRateCount; ++i) {
        const TNodeLink link = NodeLinksPumpAtSetFlowRate[at(i)];
        TPipe &pipe = GetPipe(link.PipeId);
        adjustNodeDemandFlow(link.FromNodeId, true, pipe.Pump.SetFlowRate_kgs, pipe.Pump.SetFlowRate_m3s, -1);
        adjustNodeDemandFlow(link.ToNodeId, false, pipe.Pump.SetFlowRate_kgs, pipe.Pump.SetFlowRate_m3s, -1);
        AddLink(link.FromNodeId, link.ToNodeId, link.PipeId);
        pipe.FlowGuessUncompressed_m3s = pipe.Pump.SetFlowRate_m3s;
        pipe.FlowUncompressed_m3s = pipe.Pump.SetFlowRate_m3s;
        calcPipeInfoBetweenNodes(link.PipeId, link.FromNodeId, link.ToNodeId);
    }
    NodeLinksPumpAtSetFlowRate.fill(TNodeLink{});
    NodeLinksPumpAtSetFlowRateCount = 0;
}

// --- Flow-control valves ----------------------------------------------------------

void TNetwork::RemoveAllNodeLinksForPipesWithFlowControl(bool RemoveFCV, bool RemovePRV, bool RemoveBPV)
{
    auto selected = [&](const TPipe &pipe) {
        if (!(pipe.FlowControlCount > 0 && pipe.FlowControlUseInCalc))
            return false;
        switch (pipe.FlowControl.ControlType) {
        case FCV:
            return RemoveFCV;
        case PRV:
            return RemovePRV;
        case BPV:
            return RemoveBPV;
        }
        return false;
    };

    // Every pressure valve adds a node, a pipe and a link before the valve's
    // own link goes: refuse while nothing has been changed yet.
    int controlPipesNeeded = 0;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TPipe &pipe = GetPipe(NodeLinks[at(i)].PipeId);
        if (selected(pipe) && pipe.FlowControl.ControlType != FCV)
            ++controlPipesNeeded;
    }
    if (controlPipesNeeded > 0 &&
        (NodeSet.NumberOfNodesUsed() + controlPipesNeeded > TNodeSet::MaxNumberOfNodes ||
         PipeSet.NumberOfPipesUsed() + controlPipesNeeded > TPipeSet::MaxNumberOfPipes ||
         NodeLinksCount + controlPipesNeeded > MaxLinks))
        throw ENetworkClass("The network is too large to model its " + idText(controlPipesNeeded) +
                            " pressure reducing and back pressure valves: each needs one more node and one more "
                            "pipe during the calculation, beyond the " +
                            idText(MaxNodes) + " nodes and " + idText(MaxPipes) + " pipes allowed.");

    NodeLinksFlowControl.fill(TFlowControlLink{});
    NodeLinksFlowControlCount = 0;
    controlledNodeStates_.clear();

    const int linksToScan = NodeLinksCount; // control pipes are appended behind
    for (int i = 1; i <= linksToScan; ++i) {
        const TNodeLink link = NodeLinks[at(i)];
        TPipe &pipe = GetPipe(link.PipeId);
        if (!selected(pipe))
            continue;
        TFlowControlLink &entry = NodeLinksFlowControl[at(++NodeLinksFlowControlCount)];
        entry = TFlowControlLink{link.FromNodeId, link.ToNodeId, link.PipeId, 0, 0, FCV};
        TFlowControl &valve = pipe.FlowControl;

        if (valve.ControlType == FCV) {
            valve.SetEquivalentFlowAndMassFlowRate(GetPipeFluid(link.PipeId), ConfigOptions.Atmosphere_bar_a,
                                                   ConfigOptions.GasFlowTemperaturePressureModel);
            adjustNodeDemandFlow(link.FromNodeId, true, valve.FlowControl_kgs, valve.FlowControl_m3s, 1);
            adjustNodeDemandFlow(link.ToNodeId, false, valve.FlowControl_kgs, valve.FlowControl_m3s, 1);
            continue;
        }

        // The fixed node: downstream of a PRV, upstream of a BPV.
        const bool reducing = valve.ControlType == PRV;
        const int fixedNodeId = reducing ? link.ToNodeId : link.FromNodeId;
        TNode &fixedNode = GetNode(fixedNodeId);
        TempNode1.Copy(fixedNode);
        TempNode1.SetType(Joint);
        TempNode1.x = fixedNode.x;
        TempNode1.y = fixedNode.y;
        TempNode1.Elevation_m = fixedNode.Elevation_m;
        TempNode1.NodeImageIndex = 0;
        TempNode1.LiquidLevel_m = 0;
        TempNode1.Surface_Pressure_Bar_g = 0;
        entry.ControlNodeId = AddNode(TempNode1);

        TempPipe1.Copy(pipe);
        entry.ControlPipeId = reducing ? AddPipeLink(link.FromNodeId, entry.ControlNodeId, TempPipe1)
                                       : AddPipeLink(entry.ControlNodeId, link.ToNodeId, TempPipe1);
        entry.ControlType = valve.ControlType;

        // AddNode may have moved the node table's storage.
        TNode &fixed = GetNode(fixedNodeId);
        controlledNodeStates_.push_back({fixedNodeId, fixed.NodeType, fixed.LiquidLevel_m, fixed.Surface_Pressure_Bar_g});
        fixed.NodeType = Tank;
        fixed.LiquidLevel_m = 0;
        fixed.Surface_Pressure_Bar_g = GetPipe(link.PipeId).FlowControl.RegulatedPressure_Bar_g;
    }
    for (int i = 1; i <= NodeLinksFlowControlCount; ++i)
        RemoveLink(NodeLinksFlowControl[at(i)].PipeId);
}

void TNetwork::RestoreAllNodeLinksForPipesWithFlowControl(TResultsLog & /*Log*/)
{
    restoreCutOffPressureValves();
    for (int i = 1; i <= NodeLinksFlowControlCount; ++i) {
        const TFlowControlLink entry = NodeLinksFlowControl[at(i)];
        TPipe &pipe = GetPipe(entry.PipeId);
        AddLink(entry.FromNodeId, entry.ToNodeId, entry.PipeId);

        // The type recorded at preparation says what was done, whatever the
        // valve says now.
        if (entry.ControlType == FCV) {
            const TFlowControl &valve = pipe.FlowControl;
            adjustNodeDemandFlow(entry.FromNodeId, true, valve.FlowControl_kgs, valve.FlowControl_m3s, -1);
            adjustNodeDemandFlow(entry.ToNodeId, false, valve.FlowControl_kgs, valve.FlowControl_m3s, -1);
            pipe.FlowGuessUncompressed_m3s = valve.FlowControl_m3s;
            pipe.FlowUncompressed_m3s = valve.FlowControl_m3s;
        } else {
            if (entry.ControlPipeId > 0) {
                const TPipe &controlPipe = GetPipe(entry.ControlPipeId);
                pipe.FlowGuessUncompressed_m3s = controlPipe.FlowGuessUncompressed_m3s;
                pipe.FlowUncompressed_m3s = controlPipe.FlowUncompressed_m3s;
                RemovePipeLink(entry.ControlPipeId);
            }
            if (entry.ControlNodeId > 0)
                RemoveNode(entry.ControlNodeId);
            const int fixedNodeId = entry.ControlType == PRV ? entry.ToNodeId : entry.FromNodeId;
            TNode &fixed = GetNode(fixedNodeId);
            fixed.NodeType = Joint;
            fixed.Surface_Pressure_Bar_g = 0;
            for (const TControlledNodeState &state : controlledNodeStates_)
                if (state.NodeId == fixedNodeId) {
                    fixed.NodeType = state.NodeType;
                    fixed.LiquidLevel_m = state.LiquidLevel_m;
                    fixed.Surface_Pressure_Bar_g = state.Surface_Pressure_Bar_g;
                    break;
                }
        }
        calcPipeInfoBetweenNodes(entry.PipeId, entry.FromNodeId, entry.ToNodeId);
    }
    NodeLinksFlowControl.fill(TFlowControlLink{});
    NodeLinksFlowControlCount = 0;
    controlledNodeStates_.clear();
}

void TNetwork::CheckFlowControlPipesAreFromToJoints(TResultsLog &Log, bool &Solved)
{
    for (int i = 1; i <= NodeLinksFlowControlCount; ++i) {
        const TFlowControlLink &entry = NodeLinksFlowControl[at(i)];
        const TPipe &pipe = GetPipe(entry.PipeId);
        if (!pipe.FlowControlInUse())
            continue;
        if (GetNode(entry.FromNodeId).NodeType != Joint || GetNode(entry.ToNodeId).NodeType != Joint) {
            Solved = false;
            Log.Add(" ");
            Log.Add(">>> PROBLEM: Pipe " + idText(entry.PipeId));
            Log.Add(pipe.Name +
                    " cannot contain a flow control unless the nodes it connects are of type \"Join Point\".");
            Log.Add("Solution: Amend the drawing (perhaps split this pipe into two) to meet this requirement and then "
                    "re-calculate.");
        }
    }
}

// --- Prevent-backflow pipes and the saved links -----------------------------------------

void TNetwork::RemoveLinkPreventBackflow(int ThePipeId)
{
    bool found = false;
    int i = 1;
    while (i <= NodeLinksPreventBackflowCount) {
        if (NodeLinksPreventBackflow[at(i)].PipeId == ThePipeId) {
            removeLinkAt(NodeLinksPreventBackflow, NodeLinksPreventBackflowCount, i);
            NodeLinksPreventBackflow[at(NodeLinksPreventBackflowCount + 1)] = TNodeLink{};
            found = true;
        } else {
            ++i;
        }
    }
    if (!found)
        throw ENetworkClass("TNetwork.RemoveLinkPreventBackflowPipe Failed: Specified PipeId may not be valid");
}

void TNetwork::RestoreNodeLinkForPreventBackflow(int ThePipeId)
{
    for (int i = 1; i <= NodeLinksPreventBackflowCount; ++i) {
        const TNodeLink &link = NodeLinksPreventBackflow[at(i)];
        if (link.PipeId == ThePipeId)
            AddLink(link.FromNodeId, link.ToNodeId, link.PipeId);
    }
    RemoveLinkPreventBackflow(ThePipeId);
}

void TNetwork::RestoreAllNodeLinksForPreventBackflow(TResultsLog &Log)
{
    if (NodeLinksPreventBackflowCount > 0)
        Log.Add(" ");
    for (int i = 1; i <= NodeLinksPreventBackflowCount; ++i) {
        const int pipeId = NodeLinksPreventBackflow[at(i)].PipeId;
        Log.Add(">>> BACKFLOW prevented in Pipe " + idText(pipeId) + ", " + GetPipe(pipeId).Name);
    }
    putBackClosedCheckValves();
}

void TNetwork::putBackClosedCheckValves()
{
    restoreCutOffPressureValves();
    auto restore = [&](const TNodeLink &link) {
        AddLink(link.FromNodeId, link.ToNodeId, link.PipeId);
        TPipe &pipe = GetPipe(link.PipeId);
        pipe.FlowGuessUncompressed_m3s = 0;
        pipe.FlowUncompressed_m3s = 0;
        calcPipeInfoBetweenNodes(link.PipeId, link.FromNodeId, link.ToNodeId);
    };
    for (int i = 1; i <= NodeLinksPreventBackflowCount; ++i)
        restore(NodeLinksPreventBackflow[at(i)]);
    for (const TNodeLink &link : cutOffLinks_)
        restore(link);
    cutOffLinks_.clear();
    cutOffJoints_.clear();
    restingJoints_.clear();
    NodeLinksPreventBackflow.fill(TNodeLink{});
    NodeLinksPreventBackflowCount = 0;
}

// --- Joints cut off by closed check valves ------------------------------------------------

void TNetwork::takeCutOffJointsOut(TResultsLog &Log)
{
    const auto valid = [](int id) { return id >= 1 && id <= MaxNodes; };
    const std::vector<char> reached = nodesJoinedToSupply();
    const std::vector<std::pair<int, int>> heldAndControl = pressureValveHeldAndControlNodes();
    std::vector<char> seen(at(MaxNodes + 1), 0), cutOff(at(MaxNodes + 1), 0);
    for (const int node : cutOffJoints_)
        if (valid(node))
            seen[at(node)] = 1;
    std::vector<int> newlyCutOff;
    for (int first = GetNextNodeId(0); first > 0; first = GetNextNodeId(first)) {
        // A joint joined to no pipe at all is isolated, not cut off: the
        // after-solve check names it so.
        if (!valid(first) || reached[at(first)] || seen[at(first)] || jointJoinedToNoPipe(first))
            continue;
        // The nodes the links still join to this one: one region, cut off
        // whole or not at all.
        std::vector<int> region{first};
        seen[at(first)] = 1;
        bool demand = false;
        // Only a pressure valve's tie can lead to a node that is reached.
        const auto join = [&](int other) {
            if (valid(other) && !seen[at(other)] && !reached[at(other)]) {
                seen[at(other)] = 1;
                region.push_back(other);
            }
        };
        for (std::size_t r = 0; r < region.size(); ++r) {
            const int node = region[r];
            demand = demand || (GetNode(node).NodeType == Joint && jointCarriesDemand(node));
            for (int i = 1; i <= NodeLinksCount; ++i) {
                const TNodeLink &link = NodeLinks[at(i)];
                join(link.FromNodeId == node ? link.ToNodeId : link.ToNodeId == node ? link.FromNodeId : 0);
            }
            for (const auto &[heldNode, controlNode] : heldAndControl)
                join(heldNode == node ? controlNode : controlNode == node ? heldNode : 0);
        }
        // A demand cut off is refused by name (checkValvesHold).
        if (demand)
            continue;
        for (const int node : region) {
            cutOff[at(node)] = 1;
            newlyCutOff.push_back(node);
        }
    }
    if (newlyCutOff.empty())
        return;
    for (int i = NodeLinksCount; i >= 1; --i) {
        const TNodeLink link = NodeLinks[at(i)];
        if ((valid(link.FromNodeId) && cutOff[at(link.FromNodeId)]) ||
            (valid(link.ToNodeId) && cutOff[at(link.ToNodeId)])) {
            cutOffLinks_.push_back(link);
            removeLinkAt(NodeLinks, NodeLinksCount, i);
        }
    }
    // A held node cut off holds nothing: it is a joint of its region until
    // its valve is put back.
    for (const auto &[heldNode, controlNode] : heldAndControl)
        if (valid(heldNode) && cutOff[at(heldNode)] && GetNode(heldNode).NodeType != Joint) {
            cutOffHeldNodes_.push_back(heldNode);
            GetNode(heldNode).NodeType = Joint;
        }
    std::sort(newlyCutOff.begin(), newlyCutOff.end());
    for (const int node : newlyCutOff) {
        cutOffJoints_.push_back(node);
        if (!IsNodeControlNode(node))
            Log.Add("Node " + idText(node) + ", " + GetNode(node).Name +
                    ": cut off by the closed pipes from every tank, end pressure and supply; no flow reaches it.");
    }
    Log.Add(" ");
}

std::vector<std::pair<int, std::vector<int>>> TNetwork::regionsHangingOffOneNode() const
{
    const auto valid = [](int id) { return id >= 1 && id <= MaxNodes; };
    // The links at each node, and the fixed pressures, which a root stands
    // above: a region hangs off one node when the search from the root finds
    // nothing below that node's child leading back above the node.
    // Node n's links are linksAt[linksStart[n]..linksStart[n + 1]), in
    // table order.
    std::vector<int> linksStart(at(MaxNodes + 2), 0);
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[at(i)];
        if (valid(link.FromNodeId) && valid(link.ToNodeId)) {
            ++linksStart[at(link.FromNodeId + 1)];
            ++linksStart[at(link.ToNodeId + 1)];
        }
    }
    for (int n = 1; n <= MaxNodes + 1; ++n)
        linksStart[at(n)] += linksStart[at(n - 1)];
    std::vector<int> linksAt(at(linksStart[at(MaxNodes + 1)]));
    {
        std::vector<int> next(linksStart.begin(), linksStart.end() - 1);
        for (int i = 1; i <= NodeLinksCount; ++i) {
            const TNodeLink &link = NodeLinks[at(i)];
            if (valid(link.FromNodeId) && valid(link.ToNodeId)) {
                linksAt[at(next[at(link.FromNodeId)]++)] = i;
                linksAt[at(next[at(link.ToNodeId)]++)] = i;
            }
        }
    }
    std::vector<int> fixedPressures;
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id))
        if (valid(id) && (GetNode(id).NodeType == Tank || GetNode(id).NodeType == EndPressure))
            fixedPressures.push_back(id);
    // Node 0 is the root; order is the depth-first numbering, sequence the
    // nodes in that order, so that a node's subtree runs from its own number
    // to the last number given before the search leaves it.
    std::vector<int> order(at(MaxNodes + 1), 0), low(at(MaxNodes + 1), 0), last(at(MaxNodes + 1), 0);
    std::vector<int> sequence{0};
    struct TStep {
        int node, viaLink;
        std::size_t next;
    };
    std::vector<std::pair<int, int>> hanging; // the node hung off, the first node of the region
    int time = 1;
    order[0] = low[0] = 1;
    std::vector<TStep> stack{{0, 0, 0}};
    while (!stack.empty()) {
        TStep &step = stack.back();
        const int u = step.node;
        const std::span<const int> links =
            u == 0 ? std::span<const int>(fixedPressures)
                   : std::span<const int>(linksAt.data() + linksStart[at(u)], linksAt.data() + linksStart[at(u + 1)]);
        if (step.next < links.size()) {
            const int k = links[step.next++];
            if (k == step.viaLink && u != 0)
                continue;
            const int v = u == 0 ? k : NodeLinks[at(k)].FromNodeId == u ? NodeLinks[at(k)].ToNodeId
                                                                         : NodeLinks[at(k)].FromNodeId;
            if (order[at(v)] == 0) {
                order[at(v)] = low[at(v)] = ++time;
                // A fixed pressure is joined to the root, however it is reached.
                if (GetNode(v).NodeType == Tank || GetNode(v).NodeType == EndPressure)
                    low[at(v)] = order[0];
                sequence.push_back(v);
                stack.push_back({v, u == 0 ? 0 : k, 0});
            } else if (u != 0) {
                low[at(u)] = std::min(low[at(u)], order[at(v)]);
            }
            continue;
        }
        last[at(u)] = time;
        stack.pop_back();
        if (stack.empty())
            break;
        const int p = stack.back().node;
        low[at(p)] = std::min(low[at(p)], low[at(u)]);
        if (p != 0 && low[at(u)] >= order[at(p)])
            hanging.emplace_back(p, u);
    }
    std::sort(hanging.begin(), hanging.end(),
              [&](const auto &a, const auto &b) { return order[at(a.second)] < order[at(b.second)]; });
    std::vector<std::pair<int, std::vector<int>>> regions;
    for (const auto &[node, first] : hanging)
        regions.emplace_back(node, std::vector<int>(sequence.begin() + order[at(first)] - 1,
                                                    sequence.begin() + last[at(first)]));
    return regions;
}

void TNetwork::takeRestingRegionsOut()
{
    const auto valid = [](int id) { return id >= 1 && id <= MaxNodes; };
    const auto marked = [&](const std::vector<char> &marks, int id) { return valid(id) && marks[at(id)]; };
    std::vector<char> taken(at(MaxNodes + 1), 0), beside(at(MaxNodes + 1), 0), inRegion(at(MaxNodes + 1), 0);
    for (int v = 1; v <= NodeLinksPreventBackflowCount; ++v)
        for (const int end : {NodeLinksPreventBackflow[at(v)].FromNodeId, NodeLinksPreventBackflow[at(v)].ToNodeId})
            if (valid(end))
                beside[at(end)] = 1;
    // What a pipe lifts at no flow: its pump's head there; the heights of
    // its ends add up to nothing round a loop.
    const auto liftAtNoFlow_bar = [&](int pipeId) {
        const TPipe &pipe = GetPipe(pipeId);
        if (!pipe.PumpInUse())
            return 0.0;
        const double density = GetPipeFluid(pipeId).density_kgs_m3;
        return convertHeadPressureUnit(unt_m_hd_fluid, unt_Bar_G, pipe.Pump.calcPumpHead_mHd_Fluid(0, density),
                                       density);
    };
    for (const auto &[attachment, members] : regionsHangingOffOneNode()) {
        if (taken[at(members.front())])
            continue;
        bool plain = true, besideAValve = false;
        for (const int node : members) {
            plain = plain && GetNode(node).NodeType == Joint && !jointCarriesDemand(node) && !IsNodeControlNode(node);
            besideAValve = besideAValve || beside[at(node)];
        }
        if (!plain || !besideAValve)
            continue;
        for (const int node : members)
            inRegion[at(node)] = 1;
        std::vector<int> links;
        for (int i = 1; i <= NodeLinksCount; ++i)
            if (marked(inRegion, NodeLinks[at(i)].FromNodeId) || marked(inRegion, NodeLinks[at(i)].ToNodeId))
                links.push_back(i);
        for (const int node : members)
            inRegion[at(node)] = 0;
        // A tree of pipes is at rest anyway, and the methods balance it.
        if (links.size() <= members.size())
            continue;
        // At rest when every pipe lifts what the lifts carried from the node
        // the region hangs off along the others say it lifts.
        std::map<int, double> lift{{attachment, 0.0}};
        bool atRest = true;
        for (std::size_t round = 0; atRest && round <= members.size(); ++round)
            for (const int i : links) {
                const TNodeLink &link = NodeLinks[at(i)];
                const double pipeLift = liftAtNoFlow_bar(link.PipeId);
                const auto from = lift.find(link.FromNodeId), to = lift.find(link.ToNodeId);
                if (from != lift.end() && to != lift.end())
                    atRest = atRest && std::fabs(to->second - from->second - pipeLift) <=
                                           checkValveAllowed_bar(GetNode(attachment).Pressure_Bar_g);
                else if (from != lift.end())
                    lift[link.ToNodeId] = from->second + pipeLift;
                else if (to != lift.end())
                    lift[link.FromNodeId] = to->second - pipeLift;
            }
        if (!atRest)
            continue;
        for (const int node : members) {
            taken[at(node)] = 1;
            cutOffJoints_.push_back(node);
            restingJoints_.emplace_back(node, attachment);
        }
    }
    for (int i = NodeLinksCount; i >= 1; --i) {
        const TNodeLink link = NodeLinks[at(i)];
        if (marked(taken, link.FromNodeId) || marked(taken, link.ToNodeId)) {
            cutOffLinks_.push_back(link);
            removeLinkAt(NodeLinks, NodeLinksCount, i);
        }
    }
}

void TNetwork::takeCutOffPressureValvesOutAgain()
{
    // The valves' restore left their held nodes among the cut-off joints
    // and put their control pipes back; the preparation has held the nodes
    // at their settings again, inside the region joined to no pressure.
    for (const auto &[heldNode, controlNode] : pressureValveHeldAndControlNodes()) {
        if (std::find(cutOffJoints_.begin(), cutOffJoints_.end(), heldNode) == cutOffJoints_.end())
            continue;
        for (int i = NodeLinksCount; i >= 1; --i) {
            const TNodeLink link = NodeLinks[at(i)];
            if (link.FromNodeId == controlNode || link.ToNodeId == controlNode) {
                cutOffLinks_.push_back(link);
                removeLinkAt(NodeLinks, NodeLinksCount, i);
            }
        }
        if (GetNode(heldNode).NodeType != Joint) {
            cutOffHeldNodes_.push_back(heldNode);
            GetNode(heldNode).NodeType = Joint;
        }
        cutOffJoints_.push_back(controlNode);
    }
}

void TNetwork::restoreCutOffPressureValves()
{
    for (const int node : cutOffHeldNodes_)
        GetNode(node).NodeType = Tank;
    cutOffHeldNodes_.clear();
    for (std::size_t i = cutOffLinks_.size(); i-- > 0;)
        if (IsPipePRVOrBPVNewControlPipe(cutOffLinks_[i].PipeId)) {
            const TNodeLink link = cutOffLinks_[i];
            cutOffLinks_.erase(cutOffLinks_.begin() + static_cast<std::ptrdiff_t>(i));
            AddLink(link.FromNodeId, link.ToNodeId, link.PipeId);
            GetPipe(link.PipeId).FlowUncompressed_m3s = 0;
            GetPipe(link.PipeId).FlowGuessUncompressed_m3s = 0;
        }
    cutOffJoints_.erase(std::remove_if(cutOffJoints_.begin(), cutOffJoints_.end(),
                                       [&](int node) { return IsNodeControlNode(node); }),
                        cutOffJoints_.end());
}

void TNetwork::showCutOffJoints()
{
    if (cutOffJoints_.empty())
        return;
    const auto valid = [](int id) { return id >= 1 && id <= MaxNodes; };
    std::vector<char> isCutOff(at(MaxNodes + 1), 0);
    for (const int node : cutOffJoints_)
        if (valid(node))
            isCutOff[at(node)] = 1;
    const auto cutOff = [&](int node) { return valid(node) && isCutOff[at(node)]; };
    // A pipe's loss at no flow between its ends as they stand, as the final
    // check weighs a shut valve.
    const auto stillLoss = [&](const TNodeLink &link) {
        TPipe &pipe = GetPipe(link.PipeId);
        pipe.FlowUncompressed_m3s = 0;
        pipe.FlowGuessUncompressed_m3s = 0;
        calcPipeInfoBetweenNodes(link.PipeId, link.FromNodeId, link.ToNodeId);
        return pipeSolutionLoss_bar(link.PipeId);
    };
    const std::vector<std::pair<int, int>> heldAndControl = pressureValveHeldAndControlNodes();
    // The regions: nodes joined by the links kept aside, a held node to its
    // control node.
    std::vector<int> regionOf(at(MaxNodes + 1), 0);
    std::vector<std::vector<int>> regions;
    // Each node joined to a region node: the other end of a kept-aside link
    // (with the link) or a held node's control node and the other way round.
    const auto forEachNeighbour = [&](int here, const auto &visit) {
        for (const TNodeLink &link : cutOffLinks_)
            if (link.FromNodeId == here || link.ToNodeId == here)
                visit(link.FromNodeId == here ? link.ToNodeId : link.FromNodeId, &link);
        for (const auto &[heldNode, controlNode] : heldAndControl)
            if (heldNode == here || controlNode == here)
                visit(heldNode == here ? controlNode : heldNode, static_cast<const TNodeLink *>(nullptr));
    };
    for (const int first : cutOffJoints_) {
        if (!valid(first) || regionOf[at(first)] != 0)
            continue;
        regions.push_back({first});
        const int number = static_cast<int>(regions.size());
        regionOf[at(first)] = number;
        for (std::size_t m = 0; m < regions.back().size(); ++m)
            forEachNeighbour(regions.back()[m], [&](int other, const TNodeLink *) {
                if (cutOff(other) && regionOf[at(other)] == 0) {
                    regionOf[at(other)] = number;
                    regions.back().push_back(other);
                }
            });
    }
    const auto regionOfNode = [&](int node) { return cutOff(node) ? regionOf[at(node)] : 0; };
    // The shut valves that face a region.
    std::vector<TNodeLink> facing;
    for (int v = 1; v <= NodeLinksPreventBackflowCount; ++v) {
        const TNodeLink link = NodeLinksPreventBackflow[at(v)];
        if (regionOfNode(link.FromNodeId) != 0 || regionOfNode(link.ToNodeId) != 0)
            facing.push_back(link);
    }
    const std::size_t count = regions.size();
    // A region at rest stands at the head of the node it hangs off.
    std::vector<int> attachment(count, 0);
    for (std::size_t r = 0; r < count; ++r)
        for (const auto &[joint, node] : restingJoints_)
            if (joint == regions[r].front())
                attachment[r] = node;
    // A gas column weighs with the pressures it stands at: the regions are
    // placed until their pressures settle.
    const int rounds = ConfigOptions.IsMethodOfSolutionCompressibleEngine() ? 30 : 1;
    for (int round = 1; round <= rounds; ++round) {
        // Each member's pressure relative to its region's first, along the
        // region's pipes at no flow; a held node stands where its control
        // node stands.
        std::vector<double> offset(at(MaxNodes + 1), 0.0);
        for (std::size_t r = 0; r < count; ++r) {
            const int start = attachment[r] != 0 ? attachment[r] : regions[r].front();
            offset[at(start)] = 0;
            std::vector<int> done{start};
            for (std::size_t m = 0; m < done.size(); ++m) {
                const int here = done[m];
                forEachNeighbour(here, [&](int other, const TNodeLink *link) {
                    if (regionOfNode(other) != static_cast<int>(r + 1) ||
                        std::find(done.begin(), done.end(), other) != done.end())
                        return;
                    const double loss = link ? stillLoss(*link) : 0.0;
                    offset[at(other)] = !link ? offset[at(here)]
                                        : link->FromNodeId == here ? offset[at(here)] - loss
                                                                   : offset[at(here)] + loss;
                    done.push_back(other);
                });
            }
        }
        // A shut valve from a to b holds while b stands at least a's pressure
        // less the valve's loss at no flow. The lowest base of each region
        // that every valve into it allows, from the nodes that stand (those
        // joined to a tank, and regions already placed) along chains of
        // regions; then, for a region no valve leads into, the highest base
        // every valve out of it allows.
        std::vector<double> loss(facing.size());
        for (std::size_t v = 0; v < facing.size(); ++v)
            loss[v] = stillLoss(facing[v]);
        std::vector<double> lowest(count, -HUGE_VAL), highest(count, HUGE_VAL);
        for (std::size_t r = 0; r < count; ++r)
            if (attachment[r] != 0)
                lowest[r] = GetNode(attachment[r]).Pressure_Bar_g;
        std::vector<char> fromBelow(count, 0);
        const auto standing = [&](int node, bool lowSide, double &pressure) {
            const int region = regionOfNode(node);
            if (region == 0) {
                pressure = GetNode(node).Pressure_Bar_g;
                return true;
            }
            const std::size_t r = at(region - 1);
            const double base = lowSide ? lowest[r] : (fromBelow[r] ? lowest[r] : highest[r]);
            pressure = base + offset[at(node)];
            return std::isfinite(base);
        };
        for (std::size_t pass = 0; pass <= count; ++pass) {
            bool changed = false;
            for (std::size_t v = 0; v < facing.size(); ++v) {
                const int region = regionOfNode(facing[v].ToNodeId);
                double from = 0;
                if (region == 0 || attachment[at(region - 1)] != 0 || !standing(facing[v].FromNodeId, true, from))
                    continue;
                const double bound = from - loss[v] - offset[at(facing[v].ToNodeId)];
                if (bound > lowest[at(region - 1)]) {
                    lowest[at(region - 1)] = bound;
                    changed = true;
                }
            }
            if (!changed)
                break;
        }
        for (std::size_t r = 0; r < count; ++r)
            fromBelow[r] = std::isfinite(lowest[r]) ? 1 : 0;
        for (std::size_t pass = 0; pass <= count; ++pass) {
            bool changed = false;
            for (std::size_t v = 0; v < facing.size(); ++v) {
                const int region = regionOfNode(facing[v].FromNodeId);
                double to = 0;
                if (region == 0 || fromBelow[at(region - 1)] || !standing(facing[v].ToNodeId, false, to))
                    continue;
                const double bound = to + loss[v] - offset[at(facing[v].FromNodeId)];
                if (bound < highest[at(region - 1)]) {
                    highest[at(region - 1)] = bound;
                    changed = true;
                }
            }
            if (!changed)
                break;
        }
        double largestMove = 0;
        for (std::size_t r = 0; r < count; ++r) {
            const std::vector<int> &members = regions[r];
            const double base = fromBelow[r]                  ? lowest[r]
                                : std::isfinite(highest[r]) ? highest[r]
                                                            : GetNode(members.front()).Pressure_Bar_g;
            for (const int member : members) {
                TNode &node = GetNode(member);
                const double placed = base + offset[at(member)];
                largestMove = std::max(largestMove, std::fabs(placed - node.Pressure_Bar_g));
                node.Pressure_Bar_g = placed;
                node.IsPressureSet = true;
            }
        }
        if (!(largestMove > 1e-14))
            break;
    }
    for (const TNodeLink &link : cutOffLinks_)
        stillLoss(link);
}

bool TNetwork::CheckIfAnyFlowsNegative() const
{
    for (int i = 1; i <= NodeLinksCount; ++i)
        if (GetPipe(NodeLinks[at(i)].PipeId).FlowUncompressed_m3s < 0)
            return true;
    return false;
}

void TNetwork::NodeLinksSave()
{
    NodeLinksSaved = NodeLinks;
    NodeLinksSavedCount = NodeLinksCount;
}

void TNetwork::NodeLinksRestore()
{
    NodeLinks = NodeLinksSaved;
    NodeLinksCount = NodeLinksSavedCount;
}

// --- Valve losses and fixed-flow pump heads after the solution ------------------------

void TNetwork::SetFlowControlPressureLosses(bool &solved, TResultsLog &Log, bool /*LoggingOn*/)
{
    const TConfigOptions &options = ConfigOptions;
    const double atmosphere = options.Atmosphere_bar_a;
    FixedFlowRatePumpWarning = false;
    const double absoluteZero_bar_g = convertPressure(unt_Bar_A, unt_Bar_G, 0.0, atmosphere, 1.0);

    int negativeLossCount = 0;
    bool pressureValveReported = false;
    // A valve pipe carries its setting whatever the network can take; an end
    // of it left without a pressure means the setting was never met (a set
    // flow into a dead end), so its loss is no loss at all. The compressible
    // methods keep no record of which pressures they found.
    const bool pressuresKnown = !options.IsMethodOfSolutionCompressibleEngine();

    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink link = NodeLinks[at(i)];
        TPipe &pipe = GetPipe(link.PipeId);
        pipe.FlowControlLoss_Bar = 0;
        pipe.FlowControlLoss_mHd_Fluid = 0;
        if (!(pipe.FlowControlCount > 0 && pipe.FlowControlUseInCalc))
            continue;

        const TNode &start = GetNode(link.FromNodeId);
        const TNode &end = GetNode(link.ToNodeId);
        const TFluid &fluid = GetPipeFluid(link.PipeId);
        const double density = fluid.density_kgs_m3;
        const double itemHead_mHd = pipe.PipeFrictionLoss_mHd_Fluid + pipe.FittingsLoss_mHd_Fluid +
                                    pipe.ComponentPressureLoss_mHd_Fluid - pipe.Pump_mHd_Fluid;
        const double itemLoss_bar = convertPressure(unt_m_hd_fluid, unt_Bar_G, itemHead_mHd, 0.0, density);
        pipe.FlowControlLoss_Bar =
            start.Pressure_Bar_g - pipe.PressureLossDueToElevationChange_Bar - itemLoss_bar - end.Pressure_Bar_g;
        pipe.FlowControlLoss_mHd_Fluid =
            convertHeadPressureUnit(unt_Bar_G, unt_m_hd_fluid, pipe.FlowControlLoss_Bar, density);
        const bool pressureMissing = pressuresKnown && (!start.IsPressureSet || !end.IsPressureSet);
        if (pipe.FlowControlLoss_Bar >= 0 && !pressureMissing)
            continue;

        // The setting cannot be met: report it and leave no flow in the pipe.
        const double velocity = fluid.FluidIsGas ? pipe.ExitVelocity_ms : pipe.Velocity_ms;
        pipe.FlowUncompressed_m3s = 0;
        pipe.Velocity_ms = 0;
        ++negativeLossCount;

        Log.Add(" ");
        Log.Add(">>> PROBLEM:");
        Log.Add("Pipe " + idText(link.PipeId) + ", " + pipe.Name);
        const std::string notCalculated =
            "has not been calculated. Additional reference pressures are required within the network.";
        if (!start.IsPressureSet) {
            Log.Add("Pressure at start of pipe (Node: " + start.Name + ") " + notCalculated);
        } else if (!end.IsPressureSet) {
            Log.Add("Pressure at end of pipe (Node: " + end.Name + ") " + notCalculated);
        } else {
            const std::string velocityUnit = unitName(options.UnitOfVelocity);
            if (!fluid.FluidIsGas && velocity > options.getHighLiquidVelocity_ms()) {
                Log.Add("The flow rate is high in comparison to the current diameter of the pipe.");
                Log.Add("This will cause a High Liquid Flow Velocity (" +
                        convertUnitToString(unt_m_Sec, options.UnitOfVelocity, 3, velocity) + velocityUnit + ")");
            }
            if (fluid.FluidIsGas && velocity > options.getHighGasVelocity_ms()) {
                Log.Add("The flow rate is high in comparison to the current diameter of the pipe.");
                Log.Add("This will cause a High Gas Flow Velocity (" +
                        convertUnitToString(unt_m_Sec, options.UnitOfVelocity, 3, velocity) + velocityUnit + ")");
            }
            Log.Add("The head loss across the control valve cannot be negative.");

            const TFlowControl &valve = pipe.FlowControl;
            const std::string pressureUnit = unitName(options.UnitOfPressure);
            auto pressureText = [&](double pressure_bar_g) {
                return convertPressureAndFormat(unt_Bar_G, options.UnitOfPressure, pressure_bar_g, atmosphere,
                                                density);
            };
            auto differenceText = [&](double difference_bar) {
                return convertPressureAndFormat(unt_Bar_G, options.UnitOfPressure, difference_bar, 0.0, density);
            };
            auto belowZero = [&](double pressure_bar_g) {
                return pressure_bar_g < absoluteZero_bar_g
                           ? std::string(" (this is below absolute zero pressure and is not possible)")
                           : std::string();
            };
            const std::string surfaceUnit = unitName(options.UnitOfSurfacePressure);
            auto settingText = [&] {
                return convertUnitToString(unt_Bar_G, options.UnitOfSurfacePressure,
                                           unitDecimals(options.UnitOfSurfacePressure), valve.RegulatedPressure_Bar_g);
            };
            switch (valve.ControlType) {
            case FCV: {
                const double elevationLoss = pipe.PressureLossDueToElevationChange_Bar;
                Log.Add("Pressure in pipe is not enough to deliver the valve flow setting of " +
                        convertAndFormat(unt_m3_sec, options.UnitOfFlow, valve.FlowControl_m3s) +
                        unitName(options.UnitOfFlow) + ".");
                Log.Add("Pressure at start of pipe is " + pressureText(start.Pressure_Bar_g) + " " + pressureUnit +
                        belowZero(start.Pressure_Bar_g) + " ");
                Log.Add("minus pressure loss due to elevation change is " + differenceText(elevationLoss) + " " +
                        pressureUnit + " ");
                Log.Add("minus pipe item losses of " + differenceText(itemLoss_bar) + " " + pressureUnit);
                Log.Add("means pressure at end of pipe must be less than " +
                        pressureText(start.Pressure_Bar_g - (elevationLoss + itemLoss_bar)) + " " + pressureUnit +
                        " but it is not ...");
                Log.Add("Pressure required at end of pipe (downstream) is " + pressureText(end.Pressure_Bar_g) + " " +
                        pressureUnit + belowZero(end.Pressure_Bar_g));
                Log.Add("The FCV would need to act as pump to add pressure, which it cannot do.");
                Log.Add(" ");
                FixedFlowRatePumpWarning = true;
                break;
            }
            case PRV:
                pressureValveReported = true;
                pipe.FlowUncompressed_m3s = 0;
                pipe.Velocity_ms = 0;
                Log.Add(" ");
                Log.Add(">>> PROBLEM:");
                Log.Add("Pipe " + idText(link.PipeId) + ", " + pipe.Name);
                Log.Add("The PRV pressure setting cannot be higher than the upstream pressure.");
                Log.Add("In practice the PRV valve would fully open, which may not meet your design criteria, so");
                Log.Add("Tessaran does not automatically recalculate for this scenario.");
                Log.Add("Reduce the PRV pressure setting from " + settingText() + " " + surfaceUnit +
                        " (or remove the PRV).");
                break;
            case BPV:
                pressureValveReported = true;
                pipe.FlowUncompressed_m3s = 0;
                pipe.Velocity_ms = 0;
                Log.Add(" ");
                Log.Add(">>> PROBLEM:");
                Log.Add("Pipe " + idText(link.PipeId) + ", " + pipe.Name);
                Log.Add("The BPV pressure setting cannot be lower than the upstream pressure.");
                Log.Add("In practice the BPV valve would fully open, which may not meet your design criteria, so");
                Log.Add("Tessaran does not automatically recalculate for this scenario.");
                Log.Add("Increase the BPV pressure setting from " + settingText() + " " + surfaceUnit +
                        " (or remove the BPV).");
                break;
            }
        }
        // A level that could be raised is the reason only for a loss that
        // came out negative.
        if (start.NodeType == Tank && pipe.FlowControlLoss_Bar < 0)
            Log.Add("Reason: The liquid level in the tank feeding the pipe is not suffcient.");
    }

    if (negativeLossCount > 0 || pressureValveReported) {
        solved = false;
        Log.Add(" ");
        Log.Add(">>> System not solved. Control valve settings not met.");
        Log.Add("Either remove the Controls where the setting cannot be met or adjust the specified control settings.");
        Log.Add(" ");
    }
}

void TNetwork::SetPumpsSetFlowRatePressureLosses(bool &solved, TResultsLog &Log, bool /*LoggingOn*/)
{
    const TConfigOptions &options = ConfigOptions;
    int negativeHeadCount = 0;
    int pressureMissingCount = 0;
    // As for the valves: a pump end left without a pressure gets its head
    // from nothing.
    const bool pressuresKnown = !options.IsMethodOfSolutionCompressibleEngine();
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink link = NodeLinks[at(i)];
        TPipe &pipe = GetPipe(link.PipeId);
        if (!(pipe.PumpCount > 0 && pipe.PumpUseInCalc && pipe.Pump.PumpType == PumpFixedFlow))
            continue;
        const TNode &start = GetNode(link.FromNodeId);
        const TNode &end = GetNode(link.ToNodeId);
        if (pressuresKnown && (!start.IsPressureSet || !end.IsPressureSet)) {
            ++pressureMissingCount;
            pipe.FlowUncompressed_m3s = 0;
            pipe.Velocity_ms = 0;
            const TNode &missing = start.IsPressureSet ? end : start;
            Log.Add(" ");
            Log.Add(">>> PROBLEM:");
            Log.Add("Pipe " + idText(link.PipeId) + ", " + pipe.Name);
            Log.Add(std::string(start.IsPressureSet ? "Pressure at end of pipe" : "Pressure at start of pipe") +
                    " (Node: " + missing.Name + ") " +
                    "has not been calculated. Additional reference pressures are required within the network.");
            continue;
        }
        const double density = GetPipeFluid(link.PipeId).density_kgs_m3;
        const double startHead =
            convertPressure(unt_Bar_G, unt_m_hd_fluid, start.Pressure_Bar_g, options.Atmosphere_bar_a, density);
        const double endHead =
            convertPressure(unt_Bar_G, unt_m_hd_fluid, end.Pressure_Bar_g, options.Atmosphere_bar_a, density);
        pipe.Pump_mHd_Fluid = endHead + pipe.PipeFrictionLoss_mHd_Fluid + pipe.FittingsLoss_mHd_Fluid +
                              pipe.ComponentPressureLoss_mHd_Fluid - startHead + (end.Elevation_m - start.Elevation_m);
        if (pipe.Pump_mHd_Fluid >= 0)
            continue;
        ++negativeHeadCount;
        pipe.FlowUncompressed_m3s = 0;
        pipe.Velocity_ms = 0;
        Log.Add(" ");
        Log.Add(">>> PROBLEM:");
        Log.Add("Pipe " + idText(link.PipeId) + ", " + pipe.Name + ", " +
                "The pump may not be needed (the pump head is negative). " +
                "The pressure in the pipe will already deliver more flow than the pump's fixed flow rate of " +
                convertAndFormat(unt_m3_sec, options.UnitOfFlow, pipe.Pump.SetFlowRate_m3s) +
                unitName(options.UnitOfFlow) + "." +
                " Remove the pump and use a flow control valve to limit the flow rate if required, " +
                "or increase the pump's fixed flow rate so that the pump head required is positive.");
    }
    if (pressureMissingCount > 0 && negativeHeadCount == 0) {
        solved = false;
        Log.Add(" ");
        Log.Add(">>> System not solved. Problem with some pumps.");
        Log.Add("Fixed Flow Pumps and Flow Controls are modelled as demand flows that depend on other points in the "
                "system to be used as reference pressures.");
        Log.Add("Solution: Connect the pump's pipe to a tank or end pressure through other pipes, or use a pump "
                "with a fixed head increase (rather than a set flow).");
        Log.Add(" ");
    }
    if (negativeHeadCount > 0) {
        solved = false;
        Log.Add(" ");
        Log.Add(">>> System not solved. Problem with some pumps.");
        Log.Add("Pumps (x" + idText(negativeHeadCount) + ") exist " +
                "where the pump head produced would have to be negative. " +
                "In these cases, the Pump's Fixed Flow Rate is set lower than the flow that " +
                "would occur in the pipe if the pump was not present. " +
                "See log details above for information on each problem pump.");
        Log.Add("Solution: Either remove the problem pump or increase the pump's fixed flow rate.");
        Log.Add(" ");
    }
}

// --- Reverse flow through pumps and pressure valves -------------------------------------

void TNetwork::logPressureValveWouldClose(int controlPipeId, TResultsLog &Log) const
{
    for (int k = 1; k <= NodeLinksFlowControlCount; ++k) {
        const TFlowControlLink &entry = NodeLinksFlowControl[at(k)];
        if (entry.ControlPipeId != controlPipeId)
            continue;
        const TUnit unit = ConfigOptions.UnitOfSurfacePressure;
        const std::string setting =
            convertUnitToString(unt_Bar_G, unit, unitDecimals(unit),
                                GetPipe(entry.PipeId).FlowControl.RegulatedPressure_Bar_g) +
            " " + unitName(unit) + ".";
        if (IsPipePRVNewControlPipe(controlPipeId)) {
            Log.Add("The pressure downstream of the PRV on pipe " + idText(entry.PipeId) +
                    " is higher than the PRV pressure setting.");
            Log.Add("In practice the PRV would Fully Close, preventing back flow in the pipe.");
            Log.Add("This scenario is not automatically re-calculated.");
            Log.Add("Remove the Pipe/PRV or increase the PRV pressure setting from " + setting);
        } else {
            Log.Add("The pressure upstream of the BPV on pipe " + idText(entry.PipeId) +
                    " is less than the BPV pressure setting.");
            Log.Add("In practice the BPV would Fully Close.");
            Log.Add("This scenario is not automatically re-calculated.");
            Log.Add("Remove the Pipe/BPV or decrease the BPV pressure setting from " + setting);
        }
        return;
    }
}

void TNetwork::CheckNetworkForNegativeFlowsInPumpsPrvsBpvs(bool &solved, TResultsLog &Log)
{
    if (!IsNegativeFlowInAnyPipe())
        return;
    solved = true;

    // Pumps and pressure valves are judged with no check valve running
    // backwards: where one does, the closing pass shuts it and judges them
    // on the flows it leaves, since a valve in a pump's line stops its
    // reverse flow. A pressure valve is judged on the accurate flows, not on
    // a start.
    const bool judgePumps = !anyCheckValveRunsBackwards();
    const bool judgeValves = judgePumps && !isPreparatoryPass();
    if (judgePumps && IsNegativeFlowInAnyPipeWithPump())
        Log.Add("Found solution with negative flow in a pipe containing a pump: Not Allowed ");
    bool endWalk = false;
    for (int i = NodeLinksCount; i >= 1 && !endWalk; --i) {
        const int pipeId = NodeLinks[at(i)].PipeId;
        const TPipe &pipe = GetPipe(pipeId);
        if (!pipeRunsBackwards(pipeId))
            continue;
        HighlightPipeIdForNetworkFormTimer = pipeId;
        UserInterface->ProcessMessages();
        if (judgePumps && pipe.PumpCount > 0 && pipe.PumpUseInCalc && !pipe.PreventBackflow) {
            solved = false;
            endWalk = true;
            logPumpCannotBeReversed(pipeId, Log);
        }
        if (judgeValves && IsPipePRVOrBPVNewControlPipe(pipeId)) {
            solved = false;
            endWalk = true;
            logPressureValveWouldClose(pipeId, Log);
        }
        HighlightPipeIdForNetworkFormTimer = 0;
    }
}

void TNetwork::logPumpCannotBeReversed(int pipeId, TResultsLog &Log)
{
    PumpsRefusedRunningBackwards = true;
    Log.Add("   Pipe " + idText(pipeId) + " with a pump cannot be reversed.");
    Log.Add("   Consider using a pump that can generate additional fluid head (additional pressure).");
}

// --- Prevent-backflow pipes that run backwards --------------------------------------------

bool TNetwork::isPreparatoryPass() const
{
    return CurrentMethodOfSolution == LinearTheoryOnly && ConfigOptions.MethodOfSolution != LinearTheoryOnly;
}

void TNetwork::CheckNetworkForNegativeFlowsPreventBackflow(bool &solved, TResultsLog &Log)
{
    // Valves closed from start flows would be closed on a guess: the method
    // that refines them closes its own, once, on its accurate flows.
    if (!solved || isPreparatoryPass())
        return;
    if (!IsNegativeFlowInAnyPipe() && NodeLinksPreventBackflowCount == 0)
        return;
    // What the closing starts from, should it have to start again.
    const bool startsOpen = NodeLinksPreventBackflowCount == 0 && cutOffLinks_.empty();
    std::vector<std::pair<int, double>> flows;
    for (int i = 1; i <= NodeLinksCount; ++i)
        flows.emplace_back(NodeLinks[at(i)].PipeId, GetPipe(NodeLinks[at(i)].PipeId).FlowUncompressed_m3s);
    std::vector<std::pair<int, double>> pressures;
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id))
        pressures.emplace_back(id, GetNode(id).Pressure_Bar_g);
    const std::size_t logLines = Log.Lines.size();
    const std::set<std::string> problemsLogged = cutOffProblemsLogged_;

    bool orderMattered = false;
    closeCheckValvesRunningBackwards(solved, Log, false, orderMattered);
    // Where a pump and valves of the open network both ran backwards in a
    // later round, the pump's valve was shut first; if that closing cannot
    // stand, the backflow those valves carried may be all that turned the
    // pump: the closing starts again from the open network's flows and shuts
    // them before any further pump's valve.
    if (!solved && orderMattered && startsOpen && !StopCalculating) {
        putBackClosedCheckValves();
        for (const auto &[pipeId, flow_m3s] : flows)
            GetPipe(pipeId).FlowUncompressed_m3s = flow_m3s;
        for (const auto &[nodeId, pressure_bar_g] : pressures)
            GetNode(nodeId).Pressure_Bar_g = pressure_bar_g;
        Log.Lines.resize(logLines);
        cutOffProblemsLogged_ = problemsLogged;
        TResultsLog loopsLog;
        PipeLoopsRemoveAllLoops();
        PipeLoopsGenerateAllLoops(loopsLog);
        solved = true;
        closeCheckValvesRunningBackwards(solved, Log, true, orderMattered);
    }
    if (!solved && NodeLinksPreventBackflowCount > 0) {
        // The discharge method goes on to its next start, and no answer it
        // reports has these shut: they are named as the pipes this closing
        // could not hold, not as backflow prevented.
        if (CurrentMethodOfSolution == EstimateDischargeNewtonOnly) {
            Log.Add(" ");
            for (int i = 1; i <= NodeLinksPreventBackflowCount; ++i) {
                const int pipeId = NodeLinksPreventBackflow[at(i)].PipeId;
                Log.Add("   Pipe " + idText(pipeId) + ", " + GetPipe(pipeId).Name);
            }
            putBackClosedCheckValves();
        } else
            RestoreAllNodeLinksForPreventBackflow(Log);
        Log.Add("System cannot be solved when backflow is prevented in these pipes.");
    }
}

void TNetwork::closeCheckValvesRunningBackwards(bool &solved, TResultsLog &Log, bool othersBeforeFurtherPumps,
                                                bool &orderMattered)
{
    // A check valve in a pump's pipe running backwards is shut before any
    // other: its pump cannot lift against the heads across it, and those
    // heads, with the pump turning backwards, are none the network can
    // have. The other valves are closed once, on the flows left when no
    // pump runs backwards behind its valve: those running backwards then,
    // and those that ran backwards with every valve open and carry nothing
    // forward now (a main behind its shut pumps). A pump that cannot lift
    // against the heads of a closing is shut behind its valve then too.
    // Each round shuts one more valve, so this ends, and every valve shut
    // is judged on the last answer.
    const auto backwardValves = [&](bool pumps) {
        std::vector<TNodeLink> valves;
        for (int i = NodeLinksCount; i >= 1; --i) {
            const TNodeLink link = NodeLinks[at(i)];
            const TPipe &pipe = GetPipe(link.PipeId);
            if (pipe.PreventBackflow && pipe.PumpInUse() == pumps && pipeRunsBackwards(link.PipeId))
                valves.push_back(link);
        }
        return valves;
    };
    // A pump with no valve of its own that runs backwards at the answer a
    // closing is refused on is stopped by no closing: it is named with the
    // refusal, which then does not read as an over-controlled system.
    const auto nameReversedPumps = [&] {
        bool named = false;
        for (int i = NodeLinksCount; i >= 1; --i) {
            const int pipeId = NodeLinks[at(i)].PipeId;
            const TPipe &pipe = GetPipe(pipeId);
            if (pipe.PumpCount == 0 || !pipe.PumpUseInCalc || pipe.PreventBackflow || !pipeRunsBackwards(pipeId))
                continue;
            if (!named)
                Log.Add("Found solution with negative flow in a pipe containing a pump: Not Allowed ");
            named = true;
            logPumpCannotBeReversed(pipeId, Log);
        }
    };
    // Shuts the valves given and takes out what they cut off or leave at
    // rest; false when there are none.
    const auto shutValves = [&](const std::vector<TNodeLink> &valves) {
        if (valves.empty())
            return false;
        for (const TNodeLink &link : valves) {
            AddLinkPreventBackflow(link.FromNodeId, link.ToNodeId, link.PipeId);
            RemoveLink(link.PipeId);
        }
        Log.Add("The following pipes have been closed to model operation of prevent backflow valve.");
        for (int i = 1; i <= NodeLinksPreventBackflowCount; ++i)
            Log.Add("  Pipe " + idText(NodeLinksPreventBackflow[at(i)].PipeId));
        Log.Add(" ");
        takeCutOffJointsOut(Log);
        takeRestingRegionsOut();
        // A demand the closing cut off from every supply cannot be
        // delivered, nor can a pressure valve it left fed by nothing hold its
        // setting: there is nothing to solve again.
        std::vector<std::string> cutOff = demandsCutOffLines();
        pressureValvesCutOffBehind(cutOff);
        if (!cutOff.empty()) {
            solved = false;
            std::string problem;
            for (const std::string &line : cutOff)
                problem += line + "\n";
            if (cutOffProblemsLogged_.insert(problem).second) {
                Log.Add(" ");
                Log.Add(">>> PROBLEM:");
                for (const std::string &line : cutOff)
                    Log.Add(line);
            }
            nameReversedPumps();
        }
        return true;
    };
    // The links the loops were found for: a liquid's re-solve keeps those
    // the shut pipes leave standing (each round shuts a few pipes of a
    // network of hundreds).
    const bool keepLoops =
        CurrentMethodOfSolution != CompressibleNodeAdjust && CurrentMethodOfSolution != CompressibleFlowAdjust;
    std::vector<TNodeLink> loopsLinks(NodeLinks.begin() + 1, NodeLinks.begin() + 1 + NodeLinksCount);
    const std::vector<TNodeLink> pumpsFirst = backwardValves(true), othersWithAllOpen = backwardValves(false);
    bool othersClosed = pumpsFirst.empty();
    const auto othersToClose = [&] {
        std::vector<TNodeLink> valves = backwardValves(false);
        for (const TNodeLink &shut : othersWithAllOpen) {
            const int position = getQIndexOfPipeId(shut.PipeId);
            if (position > 0 && !pipeRunsBackwards(shut.PipeId) &&
                !(GetPipe(shut.PipeId).FlowUncompressed_m3s * GetPipeFluid(shut.PipeId).density_kgs_m3 >
                  noFlowLimit_kgs()))
                valves.push_back(NodeLinks[at(position)]);
        }
        return valves;
    };
    // With the pumps' valves, those of the other valves running backwards
    // that nothing but pipes shut with them would leave joined to a joint
    // without demand: they will carry nothing (a main behind its pumps),
    // and a round of the closing is spared.
    const auto withDeadEnds = [&](std::vector<TNodeLink> valves) {
        std::set<int> shut;
        for (const TNodeLink &link : valves)
            shut.insert(link.PipeId);
        const auto deadEnd = [&](int nodeId) {
            if (GetNode(nodeId).NodeType != Joint || jointCarriesDemand(nodeId))
                return false;
            int open = 0;
            for (int i = 1; i <= NodeLinksCount; ++i) {
                const TNodeLink &link = NodeLinks[at(i)];
                open += (link.FromNodeId == nodeId || link.ToNodeId == nodeId) && !shut.count(link.PipeId) ? 1 : 0;
            }
            return open <= 1;
        };
        for (bool grew = true; grew;) {
            grew = false;
            for (const TNodeLink &other : othersWithAllOpen)
                if (!shut.count(other.PipeId) && (deadEnd(other.FromNodeId) || deadEnd(other.ToNodeId))) {
                    shut.insert(other.PipeId);
                    valves.push_back(other);
                    grew = true;
                }
        }
        return valves;
    };
    const bool anyClosed = shutValves(othersClosed ? othersWithAllOpen : withDeadEnds(pumpsFirst));
    for (bool again = anyClosed && solved; again;) {
        again = false;
        // Solved once more without them, by the method's own iterations to
        // the balance the person set, as at first; pipes without a pump that
        // turn negative after the closing are reported, not closed.
        if (!keepLoops || !PipeLoopsKeepAfterPipesTakenOut(loopsLinks)) {
            PipeLoopsRemoveAllLoops();
            PipeLoopsGenerateAllLoops(Log);
        }
        loopsLinks.assign(NodeLinks.begin() + 1, NodeLinks.begin() + 1 + NodeLinksCount);
        switch (CurrentMethodOfSolution) {
        case LinearTheoryOnly:
            linearTheoryPass(solved, Log);
            break;
        case CompressibleNodeAdjust: {
            // Node adjust starts again as at first, from the linear theory
            // of the network as it now stands: from the pressures of the
            // open valves its runs can stall short of the balance.
            nodeAdjustStartFromLinearTheory(Log);
            bool balanced = false;
            nodeAdjustRecalculations(solved, balanced, Log);
            showCutOffJoints();
            break;
        }
        case CompressibleFlowAdjust:
            flowAdjustRecalculations(solved, Log);
            break;
        default: {
            // Generating the equations resets their loop balance to a
            // coarse default: the re-solve keeps the balance the method
            // solved to.
            const double loopBalance_bar = MatrixEquations.MinHeadTermsAccuracy_bar;
            MatrixEquationsGenerate(MatrixEquations, Log, true);
            MatrixEquations.MinHeadTermsAccuracy_bar = loopBalance_bar;
            int status = 0;
            std::string statusText;
            MatrixEquations.SolveQkgsVariables(solved, status, statusText, Log, MatrixCalculationMethodDarcy);
            break;
        }
        }
        if (StopCalculating) {
            solved = false;
        } else if (!solved) {
            Log.Add(" ");
            Log.Add(">>> PROBLEM:");
            Log.Add("With the pipes closed to prevent backflow, the system was not solved to the balance set.");
        }
        if (solved) {
            if (CurrentMethodOfSolution != CompressibleNodeAdjust && CurrentMethodOfSolution != CompressibleFlowAdjust)
                ReCalcNetworkFromMatrixQVariables(solved, Log);
            const std::vector<TNodeLink> pumps = backwardValves(true), others = backwardValves(false);
            // A further pump's valve goes first; or, in the second order, the
            // other valves still to be shut go before it.
            std::vector<TNodeLink> toShut;
            if (!othersClosed && !pumps.empty()) {
                toShut = othersToClose();
                orderMattered = orderMattered || !toShut.empty();
                if (!othersBeforeFurtherPumps)
                    toShut.clear();
            }
            const bool shuttingOthers = !toShut.empty();
            if (!shuttingOthers)
                toShut = !pumps.empty() ? pumps : othersClosed ? std::vector<TNodeLink>() : othersToClose();
            if (shutValves(toShut)) {
                othersClosed = othersClosed || shuttingOthers || pumps.empty();
                again = solved;
                continue;
            }
            const bool stillNegative = !others.empty();
            if (!stillNegative)
                CheckNetworkForNegativeFlowsInPumpsPrvsBpvs(solved, Log);
            if (stillNegative) {
                solved = false;
                Log.Add(" ");
                Log.Add(">>> PROBLEM:");
                Log.Add("The system was solved with negative flows in some pipes where prevent backflow was set.");
                Log.Add("These pipes were effectively removed from the model (to prevent backflow) and the system was "
                        "re-solved however the new solution then contained further negative flows in pipes where "
                        "prevent backflow was set.");
                Log.Add(" ");
                Log.Add("This second set of pipes with negative flows cannot be safely removed (to prevent backflow) "
                        "and the model resolved since it may then be that pipes removed due the first set of prevent "
                        "backflow checks would not necessarily then have negative flow.");
                Log.Add(" ");
                Log.Add("NOTE: Only the first solution with negative flows in pipes where prevent backflow is "
                        "specified can be adjusted to prevent backflow and subsequent solution iterations must NOT "
                        "then produce further negative flows in the remaining pipes where prevent backflow has been "
                        "set.");
                Log.Add(" ");
                Log.Add("The existing model will need to be modified to reduce the number of pipes draw in the wrong "
                        "direction when compared to the actual flow solution.");
                nameReversedPumps();
            }
        }
    }
    // Whatever was closed, now or by an earlier pass, must still be held shut
    // by the heads of this solution, and nothing may run backwards.
    if (solved && NodeLinksPreventBackflowCount > 0 && !checkValvesHold(Log))
        solved = false;
}

void TNetwork::SetEquivalentMassFlowRateFromVolumeFlowForAllPumpPoints()
{
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const int pipeId = NodeLinks[at(i)].PipeId;
        GetPipe(pipeId).Pump.SetEquivalentMassFlowRateFromVolumeFlowForAllPumpPoints(GetPipeFluid(pipeId).density_kgs_m3);
    }
}

} // namespace tessaran
