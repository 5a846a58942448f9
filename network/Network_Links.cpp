// The link tables that join pipes to nodes, and the topology queries of the
// drawing, the dialogs, the checks and the solver.

#include "network/Network_Class.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tessaran {

namespace {

// Keeps the links that join each pipe to its from and to nodes in the active, closed,
// prevent-backflow and flow-control tables, and answers topology and flow questions from them.
// Each table is used from position 1 up to its count, so slot 0 is never read, and at turns a
// position into an index. Closing a pipe moves its entry from the active table to the closed one,
// and restoring moves it back. Most counting and flow queries read only the active table, so a
// closed pipe drops out of them. Removal shifts later entries down, which keeps the remaining
// entries in order.
std::size_t at(int position) { return static_cast<std::size_t>(position); }

bool touches(const TNodeLink &link, int nodeId) { return link.FromNodeId == nodeId || link.ToNodeId == nodeId; }

} // namespace

// Linear search for the first entry with this pipe id; returns its 1-based position, or 0 when the
// id is absent, which is why callers test position > 0.
int TNetwork::findLink(const TNodeLinks &links, int count, int pipeId)
{
    for (int i = 1; i <= count; ++i)
        if (links[at(i)].PipeId == pipeId)
            return i;
    return 0;
}

// Shifts every later entry down one place, so the order of the remaining links is kept; the old
// last slot keeps its stale copy but sits beyond the new count.
void TNetwork::removeLinkAt(TNodeLinks &links, int &count, int position)
{
    for (int i = position; i < count; ++i)
        links[at(i)] = links[at(i + 1)];
    --count;
}

// --- Adding and removing -----------------------------------------------------------

bool TNetwork::AddLink(int TheFromNodeId, int TheToNodeId, int ThePipeId)
{
    // A full table leaves the count and the table unchanged and reports failure to the caller.
    if (NodeLinksCount >= MaxLinks)
        return false;
    ++NodeLinksCount;
    NodeLinks[at(NodeLinksCount)] = {TheFromNodeId, TheToNodeId, ThePipeId};
    return true;
}

bool TNetwork::AddLinkPreventBackflow(int TheFromNodeId, int TheToNodeId, int ThePipeId)
{
    if (NodeLinksPreventBackflowCount >= MaxLinks)
        return false;
    ++NodeLinksPreventBackflowCount;
    NodeLinksPreventBackflow[at(NodeLinksPreventBackflowCount)] = {TheFromNodeId, TheToNodeId, ThePipeId};
    return true;
}

// Returns the new pipe id, or -1 when the link table is full; in that case the pipe just added is
// removed again, so no pipe is left without a link.
int TNetwork::AddPipeLink(int TheFromNodeId, int TheToNodeId, const TPipe &ThePipe)
{
    const int pipeId = AddPipe(ThePipe);
    if (!AddLink(TheFromNodeId, TheToNodeId, pipeId)) {
        RemovePipe(pipeId);
        return -1;
    }
    return pipeId;
}

// Searches the active table first and falls back to the closed table, so a pipe can be unlinked
// whether it is open or closed.
void TNetwork::RemoveLink(int ThePipeId)
{
    const int position = findLink(NodeLinks, NodeLinksCount, ThePipeId);
    if (position > 0)
        removeLinkAt(NodeLinks, NodeLinksCount, position);
    else
        RemoveLinkClosedPipe(ThePipeId);
}

void TNetwork::RemoveLinkClosedPipe(int ThePipeId)
{
    const int position = findLink(NodeLinksClosedPipe, NodeLinksClosedPipeCount, ThePipeId);
    if (position > 0)
        removeLinkAt(NodeLinksClosedPipe, NodeLinksClosedPipeCount, position);
}

void TNetwork::RemovePipeLink(int ThePipeId)
{
    // The link goes first, while the pipe id is still known to the network; then the pipe itself
    // is removed.
    RemoveLink(ThePipeId);
    RemovePipe(ThePipeId);
}

void TNetwork::RemoveAllPipeLinksFromToNode(int TheNodeId)
{
    int i = 1;
    // The index is not advanced after a removal, because the shift pulls the next entry into the
    // same position. For links [A, B, C] where A and B touch the node, position 1 is checked twice
    // and only C remains.
    while (i <= NodeLinksCount) {
        const TNodeLink link = NodeLinks[at(i)];
        if (touches(link, TheNodeId)) {
            removeLinkAt(NodeLinks, NodeLinksCount, i);
            RemovePipe(link.PipeId);
        } else {
            ++i;
        }
    }
    // Closed pipes attached to the node are removed too.
    i = 1;
    while (i <= NodeLinksClosedPipeCount) {
        const TNodeLink link = NodeLinksClosedPipe[at(i)];
        if (touches(link, TheNodeId)) {
            removeLinkAt(NodeLinksClosedPipe, NodeLinksClosedPipeCount, i);
            RemovePipe(link.PipeId);
        } else {
            ++i;
        }
    }
}

void TNetwork::RemovePipeLinkBetweenNodes(int TheFromNodeId, int TheToNodeId)
{
    // Matches in either direction, so the pair (3, 7) also finds a link stored as 7 to 3.
    auto joins = [&](const TNodeLink &link) {
        return (link.FromNodeId == TheFromNodeId && link.ToNodeId == TheToNodeId) ||
               (link.FromNodeId == TheToNodeId && link.ToNodeId == TheFromNodeId);
    };
    int pipeId = 0;
    // The last match in the active table wins; the closed table is searched only when no active
    // link joins the two nodes.
    for (int i = 1; i <= NodeLinksCount; ++i)
        if (joins(NodeLinks[at(i)]))
            pipeId = NodeLinks[at(i)].PipeId;
    if (pipeId == 0)
        for (int i = 1; i <= NodeLinksClosedPipeCount; ++i)
            if (joins(NodeLinksClosedPipe[at(i)]))
                pipeId = NodeLinksClosedPipe[at(i)].PipeId;
    // A pipe id of 0 stands for no match here, so nothing is removed.
    if (pipeId > 0)
        RemovePipeLink(pipeId);
}

void TNetwork::ReversePipeLink(int ThePipeId)
{
    const int position = findLink(NodeLinks, NodeLinksCount, ThePipeId);
    // Only open links can be reversed; a closed or unknown pipe is left as it is.
    if (position > 0)
        std::swap(NodeLinks[at(position)].FromNodeId, NodeLinks[at(position)].ToNodeId);
}

// --- Closing and opening ------------------------------------------------------------

void TNetwork::RemoveNodeLinkAddClosedPipeLink(int ThePipeId)
{
    // Only an open pipe can be closed; an unknown or already closed pipe is ignored.
    const int position = findLink(NodeLinks, NodeLinksCount, ThePipeId);
    if (position == 0)
        return;
    // The link is copied before the active entry is shifted away, so the closed table gets its own
    // values.
    const TNodeLink link = NodeLinks[at(position)];
    ++NodeLinksClosedPipeCount;
    NodeLinksClosedPipe[at(NodeLinksClosedPipeCount)] = link;

    TPipe &pipe = GetPipe(ThePipeId);
    // With both flows set to zero, the pipe info recalculated below reflects a pipe that carries
    // nothing, using the current elevations and pressures of its end nodes.
    pipe.FlowGuessUncompressed_m3s = 0;
    pipe.FlowUncompressed_m3s = 0;
    const TNode &from = GetNode(link.FromNodeId);
    const TNode &to = GetNode(link.ToNodeId);
    const TConfigOptions &options = ConfigOptions;
    pipe.CalcPipeInfo(GetPipeFluid(ThePipeId), options.UnitOfLength, CurrentMethodOfSolution,
                      options.MethodOfCalculationCompressible, GasModel_Std_Temp_degrees_k,
                      GasModel_Std_Pressure_Pa_a, options.PipelineEfficiencyE, options.ZCompressibilityModel,
                      options.ZCompressibilityFactor, from.Elevation_m, to.Elevation_m, from.Pressure_Bar_g,
                      to.Pressure_Bar_g, options.Atmosphere_bar_a);

    // The active entry is dropped last, once the closed copy and the pipe data are in place.
    removeLinkAt(NodeLinks, NodeLinksCount, position);
}

void TNetwork::RestoreNodeLinkForClosedPipe(int ThePipeId)
{
    const int position = findLink(NodeLinksClosedPipe, NodeLinksClosedPipeCount, ThePipeId);
    if (position == 0)
        return;
    const TNodeLink link = NodeLinksClosedPipe[at(position)];
    // Only drop the closed entry once the pipe is back among the active ones.
    if (AddLink(link.FromNodeId, link.ToNodeId, link.PipeId))
        removeLinkAt(NodeLinksClosedPipe, NodeLinksClosedPipeCount, position);
}

// A pipe counts as closed only when it has an entry in the closed table.
bool TNetwork::IsPipeClosed(int ThePipeId) const
{
    return findLink(NodeLinksClosedPipe, NodeLinksClosedPipeCount, ThePipeId) > 0;
}

// --- Reading links ------------------------------------------------------------------

int TNetwork::GetNextUndirectedNodeLinkId(int TheNodeId, int TheLastNodeLinkId) const
{
    // Walks the active table like an iterator and returns a table position, not a pipe id. Passing
    // 0 starts the walk, and each result is passed back in: with matches at positions 2 and 5, the
    // calls return 2, then 5, then -1. The i >= 1 test skips slot 0 when a negative start value is
    // given.
    for (int i = TheLastNodeLinkId + 1; i <= NodeLinksCount; ++i)
        if (i >= 1 && touches(NodeLinks[at(i)], TheNodeId))
            return i;
    return -1;
}

void TNetwork::GetPipeNodes(int ThePipeId, int &TheFromNodeId, int &TheToNodeId) const
{
    // Searches the active, flow-control, closed and prevent-backflow tables in that order and
    // takes the first match. When no table holds the pipe, both outputs keep their incoming
    // values.
    if (int p = findLink(NodeLinks, NodeLinksCount, ThePipeId); p > 0) {
        TheFromNodeId = NodeLinks[at(p)].FromNodeId;
        TheToNodeId = NodeLinks[at(p)].ToNodeId;
        return;
    }
    for (int i = 1; i <= NodeLinksFlowControlCount; ++i)
        if (NodeLinksFlowControl[at(i)].PipeId == ThePipeId) {
            TheFromNodeId = NodeLinksFlowControl[at(i)].FromNodeId;
            TheToNodeId = NodeLinksFlowControl[at(i)].ToNodeId;
            return;
        }
    if (int p = findLink(NodeLinksClosedPipe, NodeLinksClosedPipeCount, ThePipeId); p > 0) {
        TheFromNodeId = NodeLinksClosedPipe[at(p)].FromNodeId;
        TheToNodeId = NodeLinksClosedPipe[at(p)].ToNodeId;
        return;
    }
    if (int p = findLink(NodeLinksPreventBackflow, NodeLinksPreventBackflowCount, ThePipeId); p > 0) {
        TheFromNodeId = NodeLinksPreventBackflow[at(p)].FromNodeId;
        TheToNodeId = NodeLinksPreventBackflow[at(p)].ToNodeId;
    }
}

void TNetwork::GetFromAndToNodeIds(int ThePipeId, int &TheFromNodeId, int &TheToNodeId) const
{
    // Unlike GetPipeNodes, both outputs default to -1 and only the active and closed tables are
    // searched.
    TheFromNodeId = -1;
    TheToNodeId = -1;
    if (int p = findLink(NodeLinks, NodeLinksCount, ThePipeId); p > 0) {
        TheFromNodeId = NodeLinks[at(p)].FromNodeId;
        TheToNodeId = NodeLinks[at(p)].ToNodeId;
    } else if (int q = findLink(NodeLinksClosedPipe, NodeLinksClosedPipeCount, ThePipeId); q > 0) {
        TheFromNodeId = NodeLinksClosedPipe[at(q)].FromNodeId;
        TheToNodeId = NodeLinksClosedPipe[at(q)].ToNodeId;
    }
}

bool TNetwork::ExistsPipeLink(int TheFromNodeId, int TheToNodeId) const
{
    // Only open links count, in either direction.
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[at(i)];
        if ((link.FromNodeId == TheFromNodeId && link.ToNodeId == TheToNodeId) ||
            (link.FromNodeId == TheToNodeId && link.ToNodeId == TheFromNodeId))
            return true;
    }
    return false;
}

namespace {

void sortByPipeId(TNetwork::TNodeLinks &links, int count)
{
    // Links already in order (the common case) stay as they are; distinct
    // pipe ids have one sorted order whatever the sort. Repeated ids keep
    // the exchange sort, which decides where each of them ends.
    bool ordered = true, distinct = true;
    // The loop stops at the first pair out of order, so distinct is then known only for the pairs
    // checked. With zero or one link both flags stay true and the function returns.
    for (int i = 1; i < count && ordered; ++i) {
        ordered = links[at(i)].PipeId <= links[at(i + 1)].PipeId;
        distinct = distinct && links[at(i)].PipeId != links[at(i + 1)].PipeId;
    }
    if (ordered && distinct)
        return;
    if (count > 1) {
        // A sorted copy of the ids reveals duplicates without changing the table. With ids 3, 1, 2
        // the copy is 1, 2, 3, which has no neighbours that are equal, so std::sort is used on
        // positions 1 to count.
        std::vector<int> ids;
        ids.reserve(at(count));
        for (int i = 1; i <= count; ++i)
            ids.push_back(links[at(i)].PipeId);
        std::sort(ids.begin(), ids.end());
        if (std::adjacent_find(ids.begin(), ids.end()) == ids.end()) {
            std::sort(links.begin() + 1, links.begin() + count + 1,
                      [](const TNodeLink &a, const TNodeLink &b) { return a.PipeId < b.PipeId; });
            return;
        }
    }
    // Reached only when repeated ids exist. The exchange sort swaps whenever a later entry has a
    // smaller id, which fixes the final order of entries that share an id.
    for (int i = 1; i < count; ++i)
        for (int j = i + 1; j <= count; ++j)
            if (links[at(j)].PipeId < links[at(i)].PipeId)
                std::swap(links[at(i)], links[at(j)]);
}

} // namespace

// Slot 0 is not moved, because sortByPipeId sorts only positions 1 to count.
void TNetwork::SortNodeLinksByPipeId() { sortByPipeId(NodeLinks, NodeLinksCount); }

void TNetwork::SortNodeLinksClosedPipeByPipeId() { sortByPipeId(NodeLinksClosedPipe, NodeLinksClosedPipeCount); }

// --- Counting pipes at a node ---------------------------------------------------------

int TNetwork::GetNumberOfOutFlowPipes(int TheNodeId) const
{
    // These counts read only the active table, so closed pipes at the node are not included.
    int count = 0;
    for (int i = 1; i <= NodeLinksCount; ++i)
        if (NodeLinks[at(i)].FromNodeId == TheNodeId)
            ++count;
    return count;
}

int TNetwork::GetNumberOfInFlowPipes(int TheNodeId) const
{
    int count = 0;
    for (int i = 1; i <= NodeLinksCount; ++i)
        if (NodeLinks[at(i)].ToNodeId == TheNodeId)
            ++count;
    return count;
}

TFlowPipeCounts TNetwork::CountOutAndInFlowPipesByNode() const
{
    // One pass over the active table records the out and in end of every link, instead of one
    // query per node.
    TFlowPipeCounts counts;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        counts.Count(NodeLinks[at(i)].FromNodeId, true);
        counts.Count(NodeLinks[at(i)].ToNodeId, false);
    }
    return counts;
}

// Returns the pipe id only when exactly one active pipe leaves the node; it returns 0 when there
// is none or when there are two or more.
int TNetwork::GetSingleOutFlowPipe(int TheNodeId) const
{
    int found = 0, count = 0;
    for (int i = 1; i <= NodeLinksCount; ++i)
        if (NodeLinks[at(i)].FromNodeId == TheNodeId) {
            found = NodeLinks[at(i)].PipeId;
            ++count;
        }
    return count == 1 ? found : 0;
}

// Same rule for pipes arriving: exactly one gives its id, otherwise the result is 0.
int TNetwork::GetSingleInFlowPipe(int TheNodeId) const
{
    int found = 0, count = 0;
    for (int i = 1; i <= NodeLinksCount; ++i)
        if (NodeLinks[at(i)].ToNodeId == TheNodeId) {
            found = NodeLinks[at(i)].PipeId;
            ++count;
        }
    return count == 1 ? found : 0;
}

int TNetwork::GetNumberOfOutFlowPipesNotSet(int TheNodeId) const
{
    int count = 0;
    for (int i = 1; i <= NodeLinksCount; ++i)
        if (NodeLinks[at(i)].FromNodeId == TheNodeId && !GetPipe(NodeLinks[at(i)].PipeId).FlowGuessUncompressedSet)
            ++count;
    return count;
}

int TNetwork::GetNumberOfInFlowPipesWithFluidZone(int TheNodeId, int TheFluidZoneIndex) const
{
    int count = 0;
    // Only arriving pipes in the given fluid zone are counted.
    for (int i = 1; i <= NodeLinksCount; ++i)
        if (NodeLinks[at(i)].ToNodeId == TheNodeId &&
            GetPipe(NodeLinks[at(i)].PipeId).FluidZoneIndex == TheFluidZoneIndex)
            ++count;
    return count;
}

int TNetwork::GetNumberOfOutFlowPipesWithFluidZone(int TheNodeId, int TheFluidZoneIndex) const
{
    int count = 0;
    for (int i = 1; i <= NodeLinksCount; ++i)
        if (NodeLinks[at(i)].FromNodeId == TheNodeId &&
            GetPipe(NodeLinks[at(i)].PipeId).FluidZoneIndex == TheFluidZoneIndex)
            ++count;
    return count;
}

int TNetwork::GetNumberOfInFlowPipesClosed(int TheNodeId) const
{
    int count = 0;
    // Reads only the closed table, so these counts complete the active-only counts above.
    for (int i = 1; i <= NodeLinksClosedPipeCount; ++i)
        if (NodeLinksClosedPipe[at(i)].ToNodeId == TheNodeId)
            ++count;
    return count;
}

int TNetwork::GetNumberOfOutFlowPipesClosed(int TheNodeId) const
{
    int count = 0;
    for (int i = 1; i <= NodeLinksClosedPipeCount; ++i)
        if (NodeLinksClosedPipe[at(i)].FromNodeId == TheNodeId)
            ++count;
    return count;
}

long double TNetwork::GetOutFlowSumAtNode_kgs(int TheNodeId) const
{
    long double sum = 0;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[at(i)];
        const TPipe &pipe = GetPipe(link.PipeId);
        // Mass flow in kg/s is volumetric flow times fluid density. For 0.01 m3/s of a fluid with
        // density 1000 this gives 10.
        const long double massFlow =
            static_cast<long double>(pipe.FlowUncompressed_m3s) * GetPipeFluid(link.PipeId).density_kgs_m3;
        // Outgoing flow adds and arriving flow subtracts, so a pipe with both ends at this node
        // adds nothing.
        if (link.FromNodeId == TheNodeId)
            sum += massFlow;
        if (link.ToNodeId == TheNodeId)
            sum -= massFlow;
    }
    const TNode &node = GetNode(TheNodeId);
    // With 10 kg/s out, 4 kg/s in, no discharge and 6 kg/s supply, the result is 10 - 4 + 0 - 6 =
    // 0, which means the node is balanced.
    return sum + node.JointDischarge_kgs - node.JointSupply_kgs;
}

double TNetwork::GetPipeStartNodePressure_bar_g(int ThePipeId) const
{
    const int position = findLink(NodeLinks, NodeLinksCount, ThePipeId);
    // A closed or unknown pipe gives 0.0 instead of a node pressure.
    return position > 0 ? GetNode(NodeLinks[at(position)].FromNodeId).Pressure_Bar_g : 0.0;
}

bool TNetwork::IsNegativeFlowInAnyPipe() const
{
    for (int i = 1; i <= NodeLinksCount; ++i)
        if (!(GetPipe(NodeLinks[at(i)].PipeId).FlowUncompressed_m3s >= 0))
            return true;
    return false;
}

bool TNetwork::IsNegativeFlowInAnyPipeWithPump() const
{
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TPipe &pipe = GetPipe(NodeLinks[at(i)].PipeId);
        // Only pipes whose pump is in use and that do not prevent backflow are considered.
        if (pipe.PumpCount > 0 && pipe.PumpUseInCalc && !pipe.PreventBackflow && !(pipe.FlowUncompressed_m3s >= 0))
            return true;
    }
    return false;
}

// --- Flow controls and control pipes ----------------------------------------------------

bool TNetwork::IsPipeOkToAddFlowControl(int ThePipeId) const
{
    const int position = findLink(NodeLinks, NodeLinksCount, ThePipeId);
    // A pipe with no active link has no neighbours to conflict with, so the answer is yes.
    if (position == 0)
        return true;
    const TNodeLink &own = NodeLinks[at(position)];
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[at(i)];
        // The pipe itself and any pipe without a flow control are skipped.
        if (link.PipeId == ThePipeId || GetPipe(link.PipeId).FlowControlCount <= 0)
            continue;
        // Any other controlled pipe that shares either end node blocks a new flow control on this
        // pipe.
        if (touches(link, own.FromNodeId) || touches(link, own.ToNodeId))
            return false;
    }
    return true;
}

bool TNetwork::IsNodeAssociatedWithAnyPRV(int TheNodeId) const
{
    for (int i = 1; i <= NodeLinksCount; ++i) {
        // For a PRV, only active pipes arriving at the node are checked.
        if (NodeLinks[at(i)].ToNodeId != TheNodeId)
            continue;
        const TPipe &pipe = GetPipe(NodeLinks[at(i)].PipeId);
        if (pipe.FlowControlCount > 0 && pipe.FlowControl.ControlType == PRV)
            return true;
    }
    return false;
}

bool TNetwork::IsNodeAssociatedWithAnyBPV(int TheNodeId) const
{
    for (int i = 1; i <= NodeLinksCount; ++i) {
        // For a BPV, only active pipes leaving the node are checked.
        if (NodeLinks[at(i)].FromNodeId != TheNodeId)
            continue;
        const TPipe &pipe = GetPipe(NodeLinks[at(i)].PipeId);
        if (pipe.FlowControlCount > 0 && pipe.FlowControl.ControlType == BPV)
            return true;
    }
    return false;
}

bool TNetwork::IsNodeControlNode(int TheNodeId) const
{
    // The node is a control node when any flow-control entry names it, whatever the state of that
    // entry's pipe.
    for (int i = 1; i <= NodeLinksFlowControlCount; ++i)
        if (NodeLinksFlowControl[at(i)].ControlNodeId == TheNodeId)
            return true;
    return false;
}

int TNetwork::GetOriginalPipeIdForThisControlPipe(int ThePipeId) const
{
    // Returns the pipe that carries the control for this control pipe, or 0 when the pipe is not a
    // control pipe.
    for (int i = 1; i <= NodeLinksFlowControlCount; ++i)
        if (NodeLinksFlowControl[at(i)].ControlPipeId == ThePipeId)
            return NodeLinksFlowControl[at(i)].PipeId;
    return 0;
}

namespace {

// Says which control types isNewControlPipe accepts: PRV only, BPV only, or both.
enum class ControlPipeKind { PRVOnly, BPVOnly, Either };

} // namespace

static bool isNewControlPipe(const TNetwork &network, int pipeId, ControlPipeKind kind)
{
    for (int i = 1; i <= network.NodeLinksFlowControlCount; ++i) {
        const TFlowControlLink &entry = network.NodeLinksFlowControl[at(i)];
        if (entry.ControlPipeId != pipeId)
            continue;
        const TPipe &carrier = network.GetPipe(entry.PipeId);
        // An entry whose carrier pipe has no control, or whose control is left out of the
        // calculation, is skipped, and the search goes on to later entries.
        if (carrier.FlowControlCount <= 0 || !carrier.FlowControlUseInCalc)
            continue;
        const TControlType type = carrier.FlowControl.ControlType;
        // PRVOnly rejects BPV and BPVOnly rejects PRV; Either accepts both.
        if ((kind != ControlPipeKind::BPVOnly && type == PRV) || (kind != ControlPipeKind::PRVOnly && type == BPV))
            return true;
    }
    return false;
}

bool TNetwork::IsPipePRVNewControlPipe(int ThePipeId) const
{
    return isNewControlPipe(*this, ThePipeId, ControlPipeKind::PRVOnly);
}

bool TNetwork::IsPipeBPVNewControlPipe(int ThePipeId) const
{
    return isNewControlPipe(*this, ThePipeId, ControlPipeKind::BPVOnly);
}

bool TNetwork::IsPipePRVOrBPVNewControlPipe(int ThePipeId) const
{
    return isNewControlPipe(*this, ThePipeId, ControlPipeKind::Either);
}

void TNetwork::GetNodeAfterPRVIfNewControlPipe(int ThePipeId, int &ToNodeIdAfterPRV) const
{
    // The type of the control is not checked here; the first entry naming this control pipe gives
    // its to node, and the result is 0 when there is none.
    ToNodeIdAfterPRV = 0;
    for (int i = 1; i <= NodeLinksFlowControlCount; ++i)
        if (NodeLinksFlowControl[at(i)].ControlPipeId == ThePipeId) {
            ToNodeIdAfterPRV = NodeLinksFlowControl[at(i)].ToNodeId;
            return;
        }
}

void TNetwork::GetNodeBeforeBPVIfNewControlPipe(int ThePipeId, int &FromNodeIdBeforePRV) const
{
    // Like the PRV variant, but it gives the from node of the first entry naming this control
    // pipe.
    FromNodeIdBeforePRV = 0;
    for (int i = 1; i <= NodeLinksFlowControlCount; ++i)
        if (NodeLinksFlowControl[at(i)].ControlPipeId == ThePipeId) {
            FromNodeIdBeforePRV = NodeLinksFlowControl[at(i)].FromNodeId;
            return;
        }
}

void TNetwork::GetPipeEnteringNodeBeforeBPVIfNewControlPipe(int ThePipeId, int &PipeIdBeforeBPV) const
{
    int nodeId = 0;
    GetNodeBeforeBPVIfNewControlPipe(ThePipeId, nodeId);
    // When no node is found, the output keeps its incoming value. Otherwise it gets the single
    // active pipe arriving at that node, or 0 when there is not exactly one.
    if (nodeId > 0)
        PipeIdBeforeBPV = GetSingleInFlowPipe(nodeId);
}

} // namespace tessaran
