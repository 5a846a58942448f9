// The tools that move things: the drag tool (nodes, labels, demand arrows,
// components, control valves, free texts, background images), the
// rectangle and pick selections with their moves and drops, and the
// fluid-zone rectangle.
#include "app/NetworkForm.h"

#include "app/Action_Log_Class.h"
#include "app/Viewport_Geometry.h"

#include <QLabel>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tessaran {

namespace {

constexpr int SelectionCursorSlot = 15, SelectionDragCursorSlot = 16, PanCursorSlot = 13, GrabCursorSlot = 14;

// True only for a point strictly between the rectangle's edges, whichever corner the drag began
// from; a point on an edge counts as outside. Example: start (50,10), end (10,40): (30,20) is
// inside, (10,20) is not.
bool strictlyInside(const TNetworkStates &s, int x, int y)
{
    return std::min(s.SelectionStartX, s.SelectionEndX) < x && x < std::max(s.SelectionStartX, s.SelectionEndX) &&
           std::min(s.SelectionStartY, s.SelectionEndY) < y && y < std::max(s.SelectionStartY, s.SelectionEndY);
}

// Orders the corners so the start holds the smaller x and y, since a rectangle dragged up or left
// leaves them reversed; SetSelectedItems is called only after this.
void normalise(TNetworkStates &s)
{
    if (s.SelectionStartX > s.SelectionEndX)
        std::swap(s.SelectionStartX, s.SelectionEndX);
    if (s.SelectionStartY > s.SelectionEndY)
        std::swap(s.SelectionStartY, s.SelectionEndY);
}

// Zeroes all four corners, leaving no rectangle.
void clearRectangle(TNetworkStates &s) { s.SelectionStartX = s.SelectionStartY = s.SelectionEndX = s.SelectionEndY = 0; }

} // namespace

// The drawing's overlaps: two nodes on one spot as (node, node), lower id
// first, and a pipe across a node not its own as (-pipe, node). Empty for
// a drawing without any, which is found without listing them.
std::set<std::pair<int, int>> TNetworkForm::drawingOverlaps() const
{
    std::set<std::pair<int, int>> found;
    const TNetwork &n = *CurrentNetwork;
    // The cheap check answers the common case; the listing below tests every pipe against every
    // node.
    if (!n.ExistsAnyNodeOrPipeDrawingIssue())
        return found;
    // Walks the used node ids from GetNextNodeId(0) until it yields no positive id.
    for (int id = n.GetNextNodeId(0); id > 0; id = n.GetNextNodeId(id)) {
        const TNode &node = n.GetNode(id);
        // Each pair is found from both of its nodes; minmax stores it as (lower, higher) so the
        // set keeps it once. Example: nodes 7 and 3 on one spot give (3,7) twice.
        if (const int other = n.ExistsNodeWithSamePosition(node.x, node.y, id); other > 0)
            found.insert(std::minmax(id, other));
    }
    // The pipe id is negated so these pairs cannot equal a node pair, whose first member is a
    // positive id.
    for (int i = 1; i <= n.NodeLinksCount; ++i) {
        const TNodeLink &link = n.NodeLinks.at(static_cast<std::size_t>(i));
        const TNode &from = n.GetNode(link.FromNodeId);
        const TNode &to = n.GetNode(link.ToNodeId);
        for (int id = n.GetNextNodeId(0); id > 0; id = n.GetNextNodeId(id)) {
            const TNode &node = n.GetNode(id);
            if (TNetwork::IsPointOnLine(node.x, node.y, from.x, from.y, to.x, to.y))
                found.insert({-link.PipeId, id});
        }
    }
    return found;
}

// An overlap the selection's moves made, not one the drawing already had
// when selection mode began: only those keep a selection from being set
// down. Otherwise an old overlap elsewhere would trap every selection.
bool TNetworkForm::selectionMadeAnOverlap() const
{
    const std::set<std::pair<int, int>> now = drawingOverlaps();
    // Reached either with no issue at all, giving false, or with the cheap check flagging
    // something the listing does not name, which counts as new.
    if (now.empty())
        return CurrentNetwork->ExistsAnyNodeOrPipeDrawingIssue();
    // Both sets are ordered alike, as std::includes needs; any pair now present but absent from
    // the snapshot is new. Example: snapshot {(3,7)}, now {(3,7),(-2,5)} gives true.
    return !std::includes(OverlapsBeforeSelection.begin(), OverlapsBeforeSelection.end(), now.begin(), now.end());
}

// --- the drag tool -------------------------------------------------------------

void TNetworkForm::dragPress(int rawX, int rawY)
{
    TNetworkStates &s = NetworkStates;
    TNetwork &n = *CurrentNetwork;
    // The press point is kept so that a refused node drop can be put back there.
    PressPointX = rawX;
    PressPointY = rawY;
    int imageId = 0, handle = 0;
    // An image hit yields its id and a handle number: handle 10 opens the image's edit dialog,
    // handles 1 to 9 start a resize or move below.
    CheckBackgroundImageClick(rawX, rawY, imageId, handle);
    s.ImageId = imageId;
    s.ImagePointId = handle;
    if (imageId > 0 && handle == 10 && ItemDialogs)
        ItemDialogs->ImageEditOpenForm(imageId, n, s);
    markChangedByDialog();

    // Every hit test runs on each press; the chain below picks one winner.
    DragNodeId = CheckNodeClick(rawX, rawY);
    s.TextPipeId = CheckPipeTextClick(rawX, rawY);
    s.DemandinNodeId = CheckNodeDemandInClick(rawX, rawY);
    s.DemandOutNodeId = CheckNodeDemandOutClick(rawX, rawY);
    s.TextNodeId = CheckNodeTextClick(rawX, rawY);
    s.ComponentPressurePipeId = CheckPipeComponentPressureClick(rawX, rawY);
    s.FlowControlPipeId = CheckTessaranControlClick(rawX, rawY);
    s.FreeTextId = CheckFreeTextClick(rawX, rawY);
    // This tool never drags pumps or fittings, so their ids are cleared.
    s.PumpPipeId = s.FittingsPipeId = 0;

    // In results mode a component hit is refused only when nothing earlier in the priority chain
    // was hit; otherwise that item wins and no message shows.
    if (ResultsMode && s.ComponentPressurePipeId > 0 && s.ImageId < 1 && s.TextPipeId < 1 && s.DemandinNodeId < 1 &&
        s.DemandOutNodeId < 1 && s.TextNodeId < 1) {
        info("Components cannot be moved when in results mode.");
        s.ComponentPressurePipeId = 0;
    }
    // The same refusal for control valves, which also lose to a component hit.
    if (ResultsMode && s.FlowControlPipeId > 0 && s.ImageId < 1 && s.TextPipeId < 1 && s.DemandinNodeId < 1 &&
        s.DemandOutNodeId < 1 && s.TextNodeId < 1 && s.ComponentPressurePipeId < 1) {
        info("Control valves cannot be moved when in results mode.");
        s.FlowControlPipeId = 0;
    }
    // Priority runs image handle, pipe label, demand-in arrow, demand-out arrow, node label,
    // component, control valve, free text, node; the status chosen tells dragMove which item to
    // update.
    if (s.ImageId > 0 && handle >= 1 && handle <= 9)
        DragStatus = 300;
    else if (s.TextPipeId > 0)
        DragStatus = 20;
    else if (s.DemandinNodeId > 0)
        DragStatus = 40;
    else if (s.DemandOutNodeId > 0)
        DragStatus = 30;
    else if (s.TextNodeId > 0)
        DragStatus = 50;
    else if (s.ComponentPressurePipeId > 0)
        DragStatus = 70;
    else if (s.FlowControlPipeId > 0)
        DragStatus = 80;
    else if (s.FreeTextId > 0)
        DragStatus = 90;
    else if (DragNodeId > 0)
        DragStatus = 1;
    // With no hit and DragStatus zero the press pans, using 200, the status dragMove treats as
    // panning.
    if (DragStatus == 0)
        startPan(200, rawX, rawY);
}

// Where along its pipe, in per cent, a point is; none for a pipe whose two
// nodes stand on one point.
bool TNetworkForm::percentAlong(int pipeId, int rawX, int rawY, double &percent, bool &reversed) const
{
    // The -1 defaults make a pipe whose ends are not found fail the check below.
    int fromId = -1, toId = -1;
    CurrentNetwork->GetFromAndToNodeIds(pipeId, fromId, toId);
    if (fromId < 1 || toId < 1)
        return false;
    const TNode &from = CurrentNetwork->GetNode(fromId);
    const TNode &to = CurrentNetwork->GetNode(toId);
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    if (length <= 0)
        return false;
    // The distance is straight from the from-node to the point, not projected onto the pipe, so a
    // point beside the pipe still gives a value. Example: pipe (0,0) to (100,0), point (50,20)
    // gives about 53.9.
    percent = std::hypot(rawX - from.x, rawY - from.y) / length * 100;
    reversed = to.x < from.x;
    return true;
}

void TNetworkForm::dragMove(int X, int Y, int rawX, int rawY)
{
    TNetworkStates &s = NetworkStates;
    TNetwork &n = *CurrentNetwork;
    double percent = 0;
    bool reversed = false;
    // Each case updates only the item the press picked; only node drops are checked, in dropNode.
    switch (DragStatus) {
    case 1:
        if (DragNodeId > 0) {
            // The node follows the raw mouse position; snapping and overlap checks wait for
            // dropNode.
            n.GetNode(DragNodeId).x = rawX;
            n.GetNode(DragNodeId).y = rawY;
        }
        break;
    case 20:
        // On a pipe drawn right to left the percentage is flipped before storing, and the clamp
        // keeps the label off both ends. Example: reversed, 20 per cent stores 80.
        if (percentAlong(s.TextPipeId, rawX, rawY, percent, reversed))
            n.GetPipe(s.TextPipeId).labelPositionPercentageAlongPipe =
                std::clamp(reversed ? 100 - percent : percent, 3.0, 97.0);
        break;
    case 30: {
        TNode &node = n.GetNode(s.DemandOutNodeId);
        // Demand arrows are stored as offsets from their node, so they move with it.
        node.JointDischargeRelativeX = rawX - node.x;
        node.JointDischargeRelativeY = rawY - node.y;
        break;
    }
    case 40: {
        TNode &node = n.GetNode(s.DemandinNodeId);
        node.JointSupplyRelativeX = rawX - node.x;
        node.JointSupplyRelativeY = rawY - node.y;
        break;
    }
    case 50: {
        TNode &node = n.GetNode(s.TextNodeId);
        const double scale = node.NodeScale;
        // The label offset bounds scale with NodeScale: at 1.0, x lies in [-80,20] and y in
        // [-38,25]; at 1.5, x lies in [-120,30].
        node.labelRelativex = std::clamp(rawX - node.x, static_cast<int>(scale * -80), static_cast<int>(scale * 20));
        node.labelRelativey = std::clamp(rawY - node.y, static_cast<int>(scale * -38), static_cast<int>(scale * 25));
        break;
    }
    case 70:
        // Components are measured from the from-node whatever the pipe's direction, kept within 3
        // to 90 per cent.
        if (percentAlong(s.ComponentPressurePipeId, rawX, rawY, percent, reversed))
            n.GetPipe(s.ComponentPressurePipeId).ComponentPressurePositionPercentageAlongPipe =
                std::clamp(percent, 3.0, 90.0);
        break;
    case 80:
        if (percentAlong(s.FlowControlPipeId, rawX, rawY, percent, reversed))
            n.GetPipe(s.FlowControlPipeId).FlowControlPositionPercentageAlongPipe = std::clamp(percent, 3.0, 98.0);
        break;
    case 90:
        // Free texts are numbered 1 to FreeTextsCount; any other id moves nothing.
        if (s.FreeTextId >= 1 && s.FreeTextId <= n.FreeTextsCount) {
            n.GetFreeText(s.FreeTextId).x = rawX;
            n.GetFreeText(s.FreeTextId).y = rawY;
        }
        break;
    case 200: panTo(X, Y); break;
    case 300: dragImageHandle(rawX, rawY); break;
    default: break;
    }
}

void TNetworkForm::dragImageHandle(int mx, int my)
{
    const int id = NetworkStates.ImageId;
    // Images are numbered 1 to BackgroundImagesCount; any other id leaves them untouched.
    if (id < 1 || id > CurrentNetwork->BackgroundImagesCount)
        return;
    TBackgroundImage &image = CurrentNetwork->BackgroundImages[static_cast<std::size_t>(id)];
    // Moving the left or top edge sets the origin to the mouse and grows the size by the distance
    // moved, so the opposite edge stays put. Example: ImageX 100, width 200, mouse at 80 gives
    // ImageX 80, width 220, right edge still 300.
    auto left = [&] {
        image.ImageStretchWidth += image.ImageX - mx;
        image.ImageX = mx;
    };
    auto top = [&] {
        image.ImageStretchHeight += image.ImageY - my;
        image.ImageY = my;
    };
    // The right and bottom edges change only the size; the origin stays.
    auto right = [&] { image.ImageStretchWidth = mx - image.ImageX; };
    auto bottom = [&] { image.ImageStretchHeight = my - image.ImageY; };
    // Handles 1 to 8 go clockwise from the top-left corner: corners are odd and take two edges,
    // sides are even and take one; 9 moves the whole image.
    switch (NetworkStates.ImagePointId) {
    case 1: left(); top(); break;
    case 2: top(); break;
    case 3: right(); top(); break;
    case 4: right(); break;
    case 5: right(); bottom(); break;
    case 6: bottom(); break;
    case 7: left(); bottom(); break;
    case 8: left(); break;
    case 9:
        NetworkImage->setCursor(Cursors[GrabCursorSlot]);
        // Centres the image on the mouse without changing its size.
        image.ImageX = mx - image.ImageStretchWidth / 2;
        image.ImageY = my - image.ImageStretchHeight / 2;
        break;
    default: break;
    }
    // The floor of 10 stops an edge dragged past its opposite from giving a zero or negative size;
    // the origin stays at the mouse.
    image.ImageStretchWidth = std::max(image.ImageStretchWidth, 10);
    image.ImageStretchHeight = std::max(image.ImageStretchHeight, 10);
}

void TNetworkForm::dropNode(int rawX, int rawY)
{
    TNetwork &n = *CurrentNetwork;
    TNode &node = n.GetNode(DragNodeId);
    int x = rawX, y = rawY;
    // The drop point is snapped to the grid before any check, so the checks test where the node
    // will rest.
    CalcSnapToGridXY(x, y);
    CalcSnapToGridXY(node.x, node.y);
    node.x = x;
    node.y = y;
    const char *refusal = nullptr;
    // The checks run in order and the first that fails gives the message: another node there, a
    // pipe not its own there, then its own pipes crossing an unconnected node.
    if (n.ExistsNodeWithSamePosition(x, y, DragNodeId) > 0)
        refusal = "The node cannot be moved on top of another node. ";
    else if (n.IsPointOnAnyLineNotFromThisNode(DragNodeId, x, y) > 0)
        refusal = "The node cannot be moved on top of an existing pipe. ";
    else if (n.ExistsNodesOnAnyLineFromThisNode(DragNodeId))
        refusal = "The node cannot be moved to a position which would cause a joining \rpipe to cross over another "
                  "node that is not connected to the pipe. ";
    if (refusal) {
        // A refused drop puts the node at the snapped press point of the drag.
        int backX = PressPointX, backY = PressPointY;
        CalcSnapToGridXY(backX, backY);
        node.x = backX;
        node.y = backY;
        info(refusal);
    }
    // Clears the drag so the next press starts afresh.
    DragStatus = 0;
    DragNodeId = 0;
    RefreshScreenImageOnly(true);
}

// --- the selection tools -------------------------------------------------------------

void TNetworkForm::selectionPress(int rawX, int rawY)
{
    TNetworkStates &s = NetworkStates;
    TNetwork &n = *CurrentNetwork;
    // Status 9 picks items one at a time: a click toggles a node, else a pipe under the click,
    // else pans.
    if (s.SelectionStatus == 9) {
        if (const int node = CheckNodeClick(rawX, rawY); node > 0) {
            n.GetNode(node).Selected = !n.GetNode(node).Selected;
            RefreshScreen(true);
        } else if (const int pipe = CheckPipeClick(rawX, rawY); pipe > 0) {
            n.GetPipe(pipe).Selected = !n.GetPipe(pipe).Selected;
            RefreshScreen(true);
        } else {
            startPan(1, rawX, rawY);
        }
        return;
    }
    // As used here: 0 none, 1 rectangle being drawn, 2 rectangle held, 3 moving, 4 move released.
    if (s.SelectionStatus == 0) {
        s.SelectionStatus = 1;
        s.SelectionStartX = s.SelectionEndX = rawX;
        s.SelectionStartY = s.SelectionEndY = rawY;
    } else if (s.SelectionStatus == 2 && strictlyInside(s, rawX, rawY)) {
        s.SelectionStatus = 3;
        PressPointX = rawX;
        PressPointY = rawY;
        SelectionMoveStart = s;
    } else if (s.SelectionStatus == 4) {
        s.SelectionStatus = 3;
        PressPointX = rawX;
        PressPointY = rawY;
        SelectionMoveStart = s;
    }
    // A press outside a held or moving rectangle sets the selection down or leaves selection mode.
    if ((s.SelectionStatus == 2 || s.SelectionStatus == 3) && !strictlyInside(s, rawX, rawY))
        selectionDropOrLeave();
}

void TNetworkForm::selectionDropOrLeave()
{
    TNetworkStates &s = NetworkStates;
    TNetwork &n = *CurrentNetwork;
    // leave passes the zeroed rectangle to SetSelectedItems, then restores the selection cursor
    // and design mode.
    auto leave = [&] {
        clearRectangle(s);
        n.SetSelectedItems(s);
        NetworkImage->setCursor(Cursors[SelectionCursorSlot]);
        SetDesignMode();
    };
    if (s.SelectionStatus == 0) {
        leave();
        return;
    }
    // Snapping comes before the off-grid and overlap checks so they test the positions that will
    // be kept.
    SetSelectedNodesXYSnapToGrid();
    // Rebuilds the rectangle around the selected items and returns to status 2, so the user can
    // place the selection again.
    auto keepSelected = [&] {
        n.GetMinMaxXYSelection(s.SelectionStartX, s.SelectionStartY, s.SelectionEndX, s.SelectionEndY, false);
        s.SelectionStatus = 2;
    };
    if (n.ExistsSelectedNodeOffScreen()) {
        info("The selection cannot be moved off the drawing grid.\r\rPlease reposition the selection elsewhere.");
        n.ResetSelectedNodesXY(0, 0);
        keepSelected();
        return;
    }
    if (selectionMadeAnOverlap()) {
        // Escape or closing the box repositions: only the No button deletes.
        const TDialogButton answer = Dialogs().ShowMessageBox(
            {TDialogKind::Confirmation,
             "The selection cannot be moved to this position. \r\rEither a node has been placed on top of an "
             "existing node or \ra pipe from one of the nodes now crosses over an unconnected node.\r\rThis type of "
             "drawing overlap is disallowed to avoid confusion.\r\rYou can now either delete the selected items or "
             "try to reposition them.\r\r\rChoose 'No' to delete the currently selected items.\r\rChoose 'Yes' to "
             "reposition the selection elsewhere.",
             DialogYesNo, this, std::nullopt, QString(), DialogYes});
        if (answer != DialogNo) {
            n.ResetSelectedNodesXY(0, 0);
            n.MoveSelectedNodes(10, 10);
            keepSelected();
        } else {
            // The undo log is emptied before the delete, as deleteSelection also does.
            ActionLog->Clear();
            n.DeleteSelectedItems();
            s.SelectionStatus = 0;
            leave();
        }
        return;
    }
    // Only a drop that passed both checks offers, for a pasted selection with nodes, to rename
    // items after their ids.
    if (s.SelectionPasted && n.GetNumberOfNodesSelected() > 0 &&
        ask("The names/ids of the pasted items were copied from the original items.\r\rDo you wish to auto update the "
            "item names to match the actual pipe and node ids?\r"))
        n.UpdateSelectedItemsToAutoNameIds();
    // A successful drop ends selection mode and forgets that the items were pasted.
    s.SelectionStatus = 0;
    s.SelectionPasted = false;
    leave();
}

void TNetworkForm::selectionMove(int X, int Y, bool LeftHeld, int rawX, int rawY)
{
    TNetworkStates &s = NetworkStates;
    // In pick mode the tool label follows the mouse, and a held left button pans when the press
    // set DragStatus 1 through startPan.
    if (s.SelectionStatus == 9) {
        ImageDrawCursorType->move(X + 12, Y + 23);
        if (DragStatus == 1 && LeftHeld) {
            panTo(X, Y);
            RefreshScreenImageOnly(true);
        } else {
            NetworkImage->setCursor(Qt::ArrowCursor);
        }
        return;
    }
    ImageDrawCursorType->hide();
    NetworkImage->setCursor(Cursors[SelectionCursorSlot]);
    switch (s.SelectionStatus) {
    case 1:
        NetworkImage->setCursor(Cursors[SelectionDragCursorSlot]);
        s.SelectionEndX = rawX;
        s.SelectionEndY = rawY;
        RefreshScreenImageOnly(true);
        break;
    case 2:
    case 4: NetworkImage->setCursor(Cursors[PanCursorSlot]); break;
    case 3: {
        NetworkImage->setCursor(Cursors[PanCursorSlot]);
        // The offset counts from the press point and is added to the snapshot, so the rectangle
        // follows the mouse without piling up steps; MoveSelectedNodes gets the same total offset.
        // Example: press (100,100), mouse (130,90) gives dx 30, dy -10.
        const int dx = rawX - PressPointX, dy = rawY - PressPointY;
        s.SelectionStartX = SelectionMoveStart.SelectionStartX + dx;
        s.SelectionStartY = SelectionMoveStart.SelectionStartY + dy;
        s.SelectionEndX = SelectionMoveStart.SelectionEndX + dx;
        s.SelectionEndY = SelectionMoveStart.SelectionEndY + dy;
        CurrentNetwork->MoveSelectedNodes(dx, dy);
        RefreshScreenImageOnly(true);
        break;
    }
    default: break;
    }
}

void TNetworkForm::selectionRelease()
{
    TNetworkStates &s = NetworkStates;
    TNetwork &n = *CurrentNetwork;
    switch (s.SelectionStatus) {
    // A finished rectangle is ordered, selects the items inside it and is held.
    case 1:
        s.SelectionStatus = 2;
        normalise(s);
        n.SetSelectedItems(s);
        break;
    case 3:
        // After a move the items are snapped, the rectangle is rebuilt around them and the
        // snapshot retaken for the next move.
        SetSelectedNodesXYSnapToGrid();
        n.ResetSelectedNodesXY(0, 0);
        n.GetMinMaxXYSelection(s.SelectionStartX, s.SelectionStartY, s.SelectionEndX, s.SelectionEndY, false);
        SelectionMoveStart = s;
        RefreshScreenImageOnly(true);
        repaintNetworkImage();
        s.SelectionStatus = 4;
        break;
    case 4: s.SelectionStatus = 3; break;
    default: break;
    }
}

// --- the fluid-zone rectangle -------------------------------------------------------

void TNetworkForm::fluidZonePress(int X, int Y, int rawX, int rawY)
{
    TNetworkStates &s = NetworkStates;
    ImageDrawCursorType->move(X + 8, Y + 24);
    ImageDrawCursorType->show();
    // A press starts a rectangle only when none is being drawn.
    if (s.SelectionStatus == 0) {
        s.SelectionStatus = 1;
        s.SelectionStartX = s.SelectionEndX = rawX;
        s.SelectionStartY = s.SelectionEndY = rawY;
    }
}

void TNetworkForm::fluidZoneMove(int X, int Y, int rawX, int rawY)
{
    TNetworkStates &s = NetworkStates;
    NetworkImage->setCursor(Cursors[SelectionCursorSlot]);
    ImageDrawCursorType->move(X + 8, Y + 24);
    // While the rectangle is drawn its end corner follows the mouse and the tool label sits
    // further off.
    if (s.SelectionStatus == 1) {
        NetworkImage->setCursor(Cursors[SelectionDragCursorSlot]);
        ImageDrawCursorType->move(X + 15, Y + 33);
        s.SelectionEndX = rawX;
        s.SelectionEndY = rawY;
        RefreshScreenImageOnly(true);
    }
}

void TNetworkForm::fluidZoneRelease()
{
    TNetworkStates &s = NetworkStates;
    TNetwork &n = *CurrentNetwork;
    ImageDrawCursorType->hide();
    // A drawn rectangle selects the items inside it and gives them the network's current fluid
    // zone, then returns to status 0.
    if (s.SelectionStatus == 1) {
        s.SelectionStatus = 0;
        normalise(s);
        n.SetSelectedItems(s);
        n.UpdateSelectedItemsToFluidZone(n.CurrentFluidZone);
    }
    // Whether or not a rectangle was drawn, it is cleared and the arrow tool comes back, so the
    // fluid-zone tool serves one rectangle.
    clearRectangle(s);
    ToolButtonCursorArrowClick();
    RefreshScreenImageOnly(true);
}

} // namespace tessaran
