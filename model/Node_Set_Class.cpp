/*
 * Keeps the network's nodes in the fixed item table, addressed by ids 1 to MaxNumberOfNodes, and
 * turns misuse into ENodeClass errors. Adds take the most recently freed id and removes put an id
 * back. Walks over used ids go through the table's bounded search. A writer that reaches a node by
 * id must touch its slot, as GetNode does, so that later clears and walks reach that node. Saving
 * and loading are left to the table, which checks the ids it reads.
 */
#include "model/Node_Set_Class.h"

#include <cstdlib>

namespace tessaran {

namespace {

[[noreturn]] void OutOfRange(const char *operation, int id)
{
    throw ENodeClass(std::string("TNodeSet.") + operation + " Failed: Specified NodeId " + std::to_string(id) +
                     " is outside 1 to " + std::to_string(TNodeSet::MaxNumberOfNodes));
}

} // namespace

void TNodeSet::Clear() { NodeArray.Clear(); }

void TNodeSet::CopyNodeSet(const TNodeSet &TheNodeSet)
{
    NodeArray.CopyFrom(TheNodeSet.NodeArray, [](TNode &to, const TNode &from) { to.Copy(from); });
}

void TNodeSet::DeSelectNodes()
{
    for (int id = 1; id <= MaxNumberOfNodes; ++id)
        if (NodeArray.SlotAt(id).item.Made())
            NodeArray.SlotAt(id).item->Selected = false;
}

int TNodeSet::AddNode(const TNode &TheNode)
{
    // The table hands out its free-list head, so the id removed last is reused first; -1 means
    // every slot is in use.
    int id = NodeArray.Take();
    if (id < 1)
        throw ENodeClass("TNodeSet.AddNode Failed: May have reached Max number of nodes allowed");
    NodeArray.SlotAt(id).item->Copy(TheNode);
    return id;
}

void TNodeSet::RemoveNode(int TheNodeId)
{
    // Ids below 1 are ignored quietly, while ids above the range or free ids raise; the free-id
    // message shows the slot's link, which is non-zero for any free id.
    if (TheNodeId < 1)
        return;
    if (TheNodeId > MaxNumberOfNodes)
        throw ENodeClass("TNodeSet.RemoveNode Failed: Specified NodeId " + std::to_string(TheNodeId) +
                         " may not be valid (or is not a used Node).");
    if (!NodeArray.IsUsed(TheNodeId))
        throw ENodeClass("TNodeSet.RemoveNode Failed: Specified NodeId " + std::to_string(TheNodeId) +
                         " may not be valid (or is not a used Node). NextNodeId=" +
                         std::to_string(NodeArray.SlotAt(TheNodeId).NextFreeId));
    NodeArray.Release(TheNodeId);
}

void TNodeSet::ReplaceNode(int TheNodeId, const TNode &TheNode) { GetNode(TheNodeId).Copy(TheNode); }

// Only the range is checked, not whether the id is used: a free id yields its as-new item, made
// here on first access.
TNode &TNodeSet::GetNode(int TheNodeId)
{
    if (!NodeArray.InRange(TheNodeId))
        OutOfRange("GetNode", TheNodeId);
    NodeArray.Touch(TheNodeId); // the caller may change it
    return *NodeArray.SlotAt(TheNodeId).item;
}

const TNode &TNodeSet::GetNode(int TheNodeId) const
{
    if (!NodeArray.InRange(TheNodeId))
        OutOfRange("GetNode", TheNodeId);
    return *NodeArray.SlotAt(TheNodeId).item;
}

int TNodeSet::NextFreeId(int TheNodeId) const
{
    if (!NodeArray.InRange(TheNodeId))
        OutOfRange("NextFreeId", TheNodeId);
    return NodeArray.SlotAt(TheNodeId).NextFreeId;
}

int TNodeSet::getNextNodeId(int CurrentNodeId) const { return NodeArray.NextUsedId(CurrentNodeId); }

int TNodeSet::getPreviousNodeId(int CurrentNodeId) const { return NodeArray.PreviousUsedId(CurrentNodeId); }

// Passing one past the last id starts the backward walk at the highest touched slot, so the answer
// is the largest used id, or -1 when none is used.
int TNodeSet::getHighestNodeId() const { return NodeArray.PreviousUsedId(MaxNumberOfNodes + 1); }

int TNodeSet::ExistsNodeWithSamePosition(int X, int Y, int CurrentNodeId) const
{
    for (int id = MaxNumberOfNodes; id >= 1; --id) {
        if (id == CurrentNodeId || !NodeArray.IsUsed(id))
            continue;
        const TNode &node = *NodeArray.SlotAt(id).item;
        if (node.x == X && node.y == Y)
            return id;
    }
    return 0;
}

int TNodeSet::ExistsNodeWithinGivenDistance(int X, int Y, int xDistance, int yDistance, double OfScaleOrHigher,
                                            int CurrentNodeId) const
{
    for (int id = MaxNumberOfNodes; id >= 1; --id) {
        if (id == CurrentNodeId || !NodeArray.IsUsed(id))
            continue;
        const TNode &node = *NodeArray.SlotAt(id).item;
        // Both gaps are strict: with X = 100 and xDistance = 5 only x from 96 to 104 matches, and
        // the node also needs a scale of at least OfScaleOrHigher.
        if (std::abs(node.x - X) < xDistance && std::abs(node.y - Y) < yDistance && node.NodeScale >= OfScaleOrHigher)
            return id;
    }
    return 0;
}

void TNodeSet::Save(TStream &TheFileStream, const std::string &FileVersion) const
{
    NodeArray.Save(TheFileStream, FileVersion);
}

void TNodeSet::Load(TStream &TheFileStream, const std::string &FileVersion)
{
    NodeArray.Load(TheFileStream, FileVersion,
                   [](const std::string &why) { throw ENodeClass("TNodeSet.Load Failed: " + why); });
}

} // namespace tessaran
