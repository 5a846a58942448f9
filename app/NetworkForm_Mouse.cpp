// The canvas's mouse: a press acts by the current tool (placing items,
// drawing pipes with the rubber band, moving the end of a pipe, showing the
// item under the mouse), a move pans, follows the rubber band and shows the
// hover panel, a release ends a pan. Escape is a right press on the canvas.
#include "app/NetworkForm.h"

#include "app/Action_Log_Class.h"
#include "app/Status_Bar.h"
#include "app/Viewport_Geometry.h"
#include "drawing/MetaFileDrawing_Class.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <cstdlib>

namespace tessaran {

namespace {

// A press counts as near the grid when CheckXYMatch accepts the raw and snapped points within one
// more than this value.
constexpr int NearGridTolerance = 14;
// These are indexes into Cursors.
constexpr int PanCursorSlot = 13, GrabCursorSlot = 14, DragCursorSlot = 17;
// These are picture numbers passed to showToolCursorImage when the standard cursor's image
// changes.
constexpr int InfoPicture = 4, FreeTextPicture = 17;

// Redraws during mouse moves are skipped while the application is not in the foreground.
bool applicationActive() { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

// Clears a flag when the press that set it ends, however it ends.
struct TPressGuard {
    // The flag is set in the constructor and cleared in the destructor, so it is cleared on every
    // return path. The flag must outlive the guard.
    explicit TPressGuard(bool &flag) : flag_(flag) { flag_ = true; }
    ~TPressGuard() { flag_ = false; }
    bool &flag_;
};

} // namespace

// --- press ---------------------------------------------------------------------

void TNetworkForm::NetworkImageMouseDown(Qt::MouseButton Button, bool, bool DoubleClick, int X, int Y)
{
    // A press ends by handling the events waiting meanwhile; a press among
    // them would act on the state of an edit still under way.
    if (mouseDownRunning_ || CalculationRunning)
        return;
    // The guard stays set through processEvents at the end, so any press that arrives meanwhile is
    // dropped.
    TPressGuard guard(mouseDownRunning_);
    // The widget coordinates are kept for fluidZonePress, which needs them along with the drawing
    // coordinates.
    pressCanvasX_ = X;
    pressCanvasY_ = Y;
    TNetworkStates &s = NetworkStates;
    TNetwork &n = *CurrentNetwork;

    s.HideAllImages = false;
    if (StatusBar1->isEnabled())
        StatusBar1->setFocus(Qt::MouseFocusReason);

    int rawX = 0, rawY = 0;
    // rawX and rawY are drawing coordinates derived from the widget point. The snapped pair starts
    // as a copy of them and is then moved onto the grid.
    CalcMetaFileDrawingXY(X, Y, rawX, rawY);
    int snappedX = rawX, snappedY = rawY;
    CalcSnapToGridXY(snappedX, snappedY);
    const bool nearGrid = CheckXYMatch(rawX, rawY, snappedX, snappedY, NearGridTolerance + 1);
    ImageDrawCursorType->hide();
    // Reset on every press; CheckPipeFittingClick may set it while the item tests run.
    PressFittingPosition = EntryFitting;

    if (Button == Qt::LeftButton) {
        // DragStatus is reset before the tool acts, and tools that begin a pan set it again
        // through startPan.
        DragStatus = 0;
        mouseDownLeft(rawX, rawY, snappedX, snappedY, nearGrid, DoubleClick);
    } else if (Button == Qt::RightButton) {
        mouseDownRight(rawX, rawY);
    }

    if (s.CurrentNodeIdSelected < 1) {
        UpdatePanelsNode(0, false);
    } else {
        // The fluid-zone rectangle assigns the zone chosen before it was
        // started; a node still highlighted from earlier must not replace it.
        if (s.CurrentPipeIdSelected < 1 && DrawingObject != DrawingFluidZone) {
            const int zone = n.GetNodeFluidZoneIndex(s.CurrentNodeIdSelected);
            if (zone >= 1 && zone <= n.FluidZonesCount)
                n.CurrentFluidZone = zone;
        }
        UpdatePanelsNode(s.CurrentNodeIdSelected, false);
        if (ResultsMode)
            ResultsSheetShowNode(s.CurrentNodeIdSelected);
    }
    UpdatePanelsPipe(s.CurrentPipeIdSelected > 0 ? s.CurrentPipeIdSelected : 0, false);
    if (ResultsMode && s.CurrentPipeIdSelected > 0)
        ResultsSheetShowPipe(s.CurrentPipeIdSelected);
    UpdateFluidDisplay(true);
    UpdateDrawingMenuFromNetwork();
    // The tank-types panel is refreshed only when it is already open and a node is selected;
    // otherwise it is closed.
    if (s.CurrentNodeIdSelected > 0 && PanelTankTypes->isVisible())
        ButtonTankTypeClick();
    else
        PanelTankTypes->hide();
    // The tool's cursor image returns unless the tool is the hand or selection tool, or a pan has
    // begun.
    if (DrawingObject != DrawingHand && DrawingObject != DrawingSelection && DragStatus == 0)
        ImageDrawCursorType->show();
    RefreshScreenImageOnly(true);
    NetworkImage->repaint();
    repaint();
    QApplication::processEvents();
}

void TNetworkForm::mouseDownLeft(int rawX, int rawY, int snappedX, int snappedY, bool nearGrid, bool doubleClick)
{
    // A separator opens an action group before the add. If the current action is still that
    // separator afterwards, the add logged nothing and the empty group is removed.
    auto logged = [this](auto add) {
        ActionLog->AddSeparator();
        const int separator = ActionLog->ActionIdCurrent;
        add();
        // Nothing was added: the group would be empty.
        if (ActionLog->ActionIdCurrent == separator &&
            ActionLog->GetAction(separator).Action == ActionSeparator)
            ActionLog->RemoveSeparator();
    };
    // The item tools act on the node under the cursor wherever it lies:
    // nodes off the snap grid (as older files hold them) are found too.
    int itemX = snappedX, itemY = snappedY;
    // When the press lands on a node, the item is placed at that node's stored position rather
    // than at the snapped point.
    if (const int node = CheckNodeClick(rawX, rawY); node > 0) {
        itemX = CurrentNetwork->GetNode(node).x;
        itemY = CurrentNetwork->GetNode(node).y;
    }
    switch (DrawingObject) {
    case DrawingSupply: logged([&] { AddTankContainer(itemX, itemY, 0); }); break;
    case DrawingDemandPressure: logged([&] { AddDemandPressure(itemX, itemY, 5); }); break;
    case DrawingDemandFlow: AddDemandFlow(itemX, itemY, 5); break;
    case DrawingPump: AddPump(rawX, rawY, itemX, itemY); break;
    case DrawingFittings: AddFittings(rawX, rawY, itemX, itemY); break;
    case DrawingComponentPressure: AddComponentPressureLoss(rawX, rawY, itemX, itemY); break;
    case DrawingFlowControl: AddFlowControl(rawX, rawY, itemX, itemY); break;
    case DrawingJoint: logged([&] { AddJoint(itemX, itemY, 0, 0); }); break;
    case DrawingPipeAdd: pipeDrawingPress(rawX, rawY, snappedX, snappedY, nearGrid); break;
    case DrawingHand: startPan(1, rawX, rawY); break;
    case DrawingStandardCursor: showItemInfoPress(rawX, rawY, snappedX, snappedY, doubleClick); break;
    case DrawingText: AddFreeText(rawX, rawY, snappedX, snappedY); break;
    // The tool looks for an open pipe first and then a closed one, toggling its state. A press
    // away from any pipe does nothing.
    case DrawingClosePipe: {
        TNetwork &n = *CurrentNetwork;
        int pipeId = n.IsPointOnAnyNetworkLine(rawX, rawY);
        if (pipeId == 0)
            pipeId = n.IsPointOnAnyClosedNetworkLine(rawX, rawY);
        if (pipeId > 0) {
            NetworkStates.CurrentPipeIdSelected = pipeId;
            if (n.IsPipeClosed(pipeId))
                n.RestoreNodeLinkForClosedPipe(pipeId);
            else
                n.RemoveNodeLinkAddClosedPipeLink(pipeId);
            RefreshScreen(true);
        }
        break;
    }
    case DrawingDragNode: dragPress(rawX, rawY); break;
    case DrawingSelection: selectionPress(rawX, rawY); break;
    // The press is given both the widget and the drawing coordinates.
    case DrawingFluidZone: fluidZonePress(pressCanvasX_, pressCanvasY_, rawX, rawY); break;
    default: break;
    }
}

void TNetworkForm::pipeDrawingPress(int rawX, int rawY, int snappedX, int snappedY, bool nearGrid)
{
    TNetworkStates &s = NetworkStates;
    TNetwork &n = *CurrentNetwork;
    // A start node is already chosen, so this press picks the end of the pipe.
    if (s.NodeIdClick1 > 0) {
        s.NodeIdClick2 = CheckNodeClick(rawX, rawY);
        if (s.NodeIdClick2 > 0) {
            s.CurrentNodeIdSelected = s.NodeIdClick2;
            s.RubberBand = true;
        } else {
            // On empty canvas, the pipe is refused if it would cross other nodes or run back along
            // one of the start node's own pipes.
            const TNode start = n.GetNode(s.NodeIdClick1);
            if (n.ExistsNodesOnPipeLine(start.x, start.y, snappedX, snappedY)) {
                info("Pipe cannot be added. \r\rThe pipe would pass through other nodes on the drawing \rand then "
                     "some nodes would appear to be connected when \rthey were not. This is not allowed so as to "
                     "avoid confusion. \r\rIn order to create a flow between the chosen points, \rfirst add a "
                     "separate joint elsewhere and then connect \rthe nodes via the joint.");
            } else if (n.IsPointOnAnyLineFromThisNode(s.NodeIdClick1, snappedX, snappedY) > 0) {
                info("Pipe cannot be added. \r\rCannot draw a pipe line back along a pipe alrady connecting to \rto "
                     "this node.");
            } else if (n.ExistsNodeWithSamePosition(snappedX, snappedY, 0) > 0) {
                // A node sits exactly at the snapped point without being hit, so drawing is
                // abandoned instead of linking.
                s.NodeIdClick1 = s.NodeIdClick2 = 0;
                ImageDrawCursorType->hide();
                s.RubberBand = false;
            } else if (nearGrid) {
                // Near the grid, a joint is added at the snapped point with the start node's image
                // and elevation, and the pipe ends there. Off the grid, nothing happens.
                ActionLog->AddSeparator();
                const int joint = AddJoint(snappedX, snappedY, start.NodeImageIndex, start.Elevation_m);
                if (joint < 1) {
                    ActionLog->RemoveSeparator();
                } else if (AddPipeLink(s.NodeIdClick1, joint)) {
                    // The new joint becomes the start of the next pipe, so the drawing chains from
                    // point to point.
                    s.NodeIdClick1 = joint;
                    s.CurrentNodeIdSelected = joint;
                    s.NodeIdClick2 = 0;
                    s.RubberBand = true;
                } else {
                    // The joint may have split a pipe: the whole group is
                    // taken back, so that no pipe is left on a missing node.
                    withdrawLastActionGroup();
                    // The start node stays chosen, so drawing can continue from it.
                    s.NodeIdClick2 = 0;
                    s.CurrentNodeIdSelected = s.NodeIdClick1;
                    s.CurrentPipeIdSelected = s.PipeIdClick1 = s.PipeIdClick2 = 0;
                }
            }
        }
    } else {
        // No start node is chosen yet, so this press picks one: a node, a new joint, or a pipe to
        // highlight or pick up.
        s.MovingPipe = false;
        s.NodeIdClick1 = CheckNodeClick(rawX, rawY);
        if (s.NodeIdClick1 < 1) {
            s.NodeIdClick1 = 0;
            int pipeId = n.IsPointOnAnyNetworkLine(rawX, rawY);
            // Negative results from the line test are treated as no pipe.
            if (pipeId < 0)
                pipeId = 0;
            if (pipeId == 0) {
                if (n.ExistsNodeWithSamePosition(snappedX, snappedY, 0) < 1 && nearGrid) {
                    ActionLog->AddSeparator();
                    const int joint = AddJoint(snappedX, snappedY, 0, 0);
                    if (joint > 0) {
                        s.NodeIdClick1 = joint;
                        s.CurrentNodeIdSelected = joint;
                    } else {
                        ActionLog->RemoveSeparator();
                    }
                }
            } else if (pipeId == s.CurrentPipeIdSelected) {
                int fromId = -1, toId = -1;
                n.GetFromAndToNodeIds(pipeId, fromId, toId);
                s.CurrentNodeIdSelected = fromId;
                s.NodeIdClick1 = fromId;
                s.NodeIdClick2 = 0;
                // -1 marks that no pipe is highlighted while the picked-up pipe is moving.
                s.CurrentPipeIdSelected = -1;
                s.RubberBand = true;
                s.MovingPipe = true;
                ScratchPipes[0]->Copy(n.GetPipe(pipeId));
                ActionLog->AddSeparator();
                ActionLog->RemovePipeLink(fromId, toId, n.GetPipe(pipeId));
                n.RemovePipeLink(pipeId);
            } else {
                s.CurrentPipeIdSelected = pipeId;
                s.NodeIdClick1 = 0;
            }
        }
        // The rubber band is switched on even when no start node was found. The move handler draws
        // it only while a node is selected.
        s.CurrentNodeIdSelected = s.NodeIdClick1;
        s.RubberBand = true;
        // End-pressure nodes cannot start a pipe, so drawing is cancelled.
        if (s.NodeIdClick1 > 0 && n.GetNode(s.NodeIdClick1).NodeType == EndPressure) {
            info("Demand pressure nodes cannot have any out flow pipes. \r\rIf you wish to draw a pipe from this "
                 "node then you will first\rneed to change the node type to either a Joint or a tank.");
            s.NodeIdClick1 = 0;
            s.CurrentNodeIdSelected = 0;
            s.RubberBand = false;
        }
    }

    // A press on the start node again ends a running rubber band, or starts one if none is
    // running.
    if (s.NodeIdClick2 > 0 && s.NodeIdClick2 == s.NodeIdClick1) {
        if (s.RubberBand) {
            s.CurrentNodeIdSelected = s.NodeIdClick1;
            s.NodeIdClick1 = s.NodeIdClick2 = 0;
            ImageDrawCursorType->hide();
            s.RubberBand = false;
        } else {
            s.CurrentNodeIdSelected = s.NodeIdClick1;
            s.NodeIdClick2 = 0;
            s.RubberBand = true;
        }
    }

    if (s.NodeIdClick1 > 0 && s.NodeIdClick2 > 0 && s.NodeIdClick2 != s.NodeIdClick1) {
        const bool endPressure = n.GetNode(s.NodeIdClick2).NodeType == EndPressure;
        // An end-pressure node accepts only one incoming pipe.
        if (endPressure && n.GetNumberOfInFlowPipes(s.NodeIdClick2) > 0) {
            info("Pipe cannot be added. \r\rCannot connect more than one pipe to a End Pressure Demand node.\r");
            s.NodeIdClick2 = 0;
            s.CurrentNodeIdSelected = s.NodeIdClick1;
        } else if (s.RubberBand) {
            ActionLog->AddSeparator();
            if (AddPipeLink(s.NodeIdClick1, s.NodeIdClick2)) {
                // The end node becomes the next start. Reaching an end-pressure node stops the
                // drawing, because pipes cannot leave it.
                s.NodeIdClick1 = s.NodeIdClick2;
                s.CurrentNodeIdSelected = s.NodeIdClick2;
                s.NodeIdClick2 = 0;
                if (endPressure) {
                    s.CurrentNodeIdSelected = s.NodeIdClick1 = 0;
                    s.RubberBand = false;
                }
            } else {
                ActionLog->RemoveSeparator();
                s.NodeIdClick2 = 0;
                s.CurrentNodeIdSelected = s.NodeIdClick1;
            }
        } else {
            s.CurrentNodeIdSelected = s.NodeIdClick1;
            s.NodeIdClick2 = 0;
            s.RubberBand = true;
        }
    }

    // The pipe-item IDs are whatever the last item-info press left. A press that completed no link
    // starts a pan, so holding and dragging moves the view.
    const bool pipeItem =
        s.PumpPipeId > 0 || s.FittingsPipeId > 0 || s.ComponentPressurePipeId > 0 || s.FlowControlPipeId > 0;
    if (s.NodeIdClick2 < 1 && !pipeItem)
        startPan(1, rawX, rawY);
    // The rubber band's loose end starts at the snapped press point.
    s.CursorX = snappedX;
    s.CursorY = snappedY;
}

// An item dialog may change what it shows; its network then holds unsaved
// work (results mode only shows).
void TNetworkForm::markChangedByDialog()
{
    if (!ResultsMode)
        NetworkStates.SystemUpdatedSinceLoad = true;
}

void TNetworkForm::showItemInfoPress(int rawX, int rawY, int snappedX, int snappedY, bool doubleClick)
{
    TNetworkStates &s = NetworkStates;
    TNetwork &n = *CurrentNetwork;
    // The item and demand IDs are cleared so that each press tests them afresh.
    s.PumpPipeId = s.FittingsPipeId = s.ComponentPressurePipeId = s.FlowControlPipeId = 0;
    s.DemandinNodeId = s.DemandOutNodeId = 0;

    bool nodeFound = false;
    // Runs when no node was hit: a demand marker on a node, either in or out, opens that node's
    // demands dialog, and the last argument says which kind was hit.
    auto demandTest = [&] {
        s.DemandinNodeId = CheckNodeDemandInClick(rawX, rawY);
        s.DemandOutNodeId = CheckNodeDemandOutClick(rawX, rawY);
        const int node = s.DemandinNodeId > 0 ? s.DemandinNodeId : s.DemandOutNodeId;
        if (node < 1)
            return;
        nodeFound = true;
        RefreshScreen(true);
        if (ItemDialogs)
            ItemDialogs->DemandsOpenForm(n.GetNode(node), node, n.ConfigOptions, nodeFluid(node), ResultsMode,
                                         s.DemandinNodeId > 0);
        markChangedByDialog();
        s.NodeIdClick1 = node;
        s.CurrentNodeIdSelected = node;
    };
    const int node = CheckNodeClick(rawX, rawY);
    if (s.NodeIdClick1 > 0) {
        s.NodeIdClick2 = node;
        // A second press on the selected node deselects it. A press on another node moves the
        // selection to that node.
        if (node == s.NodeIdClick1) {
            s.NodeIdClick1 = s.NodeIdClick2 = s.CurrentNodeIdSelected = 0;
            nodeFound = true;
        } else if (node > 0) {
            s.NodeIdClick1 = node;
            s.CurrentNodeIdSelected = node;
            nodeFound = true;
        } else {
            demandTest();
        }
    } else {
        s.NodeIdClick1 = node;
        if (node > 0) {
            s.CurrentNodeIdSelected = node;
            ShowLeftPanel();
            nodeFound = true;
        } else {
            demandTest();
        }
    }

    auto pipeItemSet = [&] {
        return s.PumpPipeId > 0 || s.FittingsPipeId > 0 || s.ComponentPressurePipeId > 0 || s.FlowControlPipeId > 0;
    };
    // Runs the item tests on the pipe under the press. Only the first item found, in the order
    // pump, fittings, component, flow control, opens its dialog.
    auto itemTest = [&] {
        s.PumpPipeId = CheckPumpClick(rawX, rawY);
        int fittingsPipe = 0;
        CheckPipeFittingClick(rawX, rawY, fittingsPipe, PressFittingPosition);
        s.FittingsPipeId = fittingsPipe;
        s.ComponentPressurePipeId = CheckPipeComponentPressureClick(rawX, rawY);
        s.FlowControlPipeId = CheckTessaranControlClick(rawX, rawY);
        OpenPipeItemsSelectPopupMenuIfNeeded();
        if (s.PumpPipeId > 0) {
            // The zone display follows the pump's pipe before the pump dialog opens.
            n.CurrentFluidZone = n.GetPipe(s.PumpPipeId).FluidZoneIndex;
            UpdateFluidDisplay(true);
            OpenPumpDialog(s.PumpPipeId);
        } else if (s.FittingsPipeId > 0) {
            RefreshScreen(true);
            TPipe &pipe = n.GetPipe(s.FittingsPipeId);
            // The nominal size is set from the pipe first, so the fittings dialog shows the pipe's
            // current size.
            TNetwork::SetNominalPipeSize(*PipeNominalSizeSet, pipe);
            if (ItemDialogs)
                ItemDialogs->OpenFittingManager(
                    pipe.FittingSet, s.FittingsPipeId,
                    pipe.GetPipeNameSizeInternalDiameterString(n.ConfigOptions.UnitOfDiameter),
                    pipe.NominalDiameterMetric, ResultsMode, PressFittingPosition);
            markChangedByDialog();
        } else if (s.ComponentPressurePipeId > 0) {
            RefreshScreen(true);
            TPipe &pipe = n.GetPipe(s.ComponentPressurePipeId);
            if (ItemDialogs)
                ItemDialogs->ComponentPressureOpenForm(pipe.ComponentPressure, pipe, s.ComponentPressurePipeId, n,
                                                       ResultsMode);
            markChangedByDialog();
        } else if (s.FlowControlPipeId > 0) {
            RefreshScreen(true);
            if (ItemDialogs)
                ItemDialogs->FlowControlOpenForm(n, s.FlowControlPipeId, n.ConfigOptions, ResultsMode);
            markChangedByDialog();
        }
    };
    if (!nodeFound) {
        const int pipe = CheckPipeClick(rawX, rawY);
        if (s.PipeIdClick1 > 0) {
            s.PipeIdClick2 = pipe;
            // A second press on the same pipe retries its items. Missing them on a single click
            // deselects the pipe; a double click keeps it highlighted.
            if (pipe == s.PipeIdClick1) {
                itemTest();
                if (!pipeItemSet() && !doubleClick) {
                    s.PipeIdClick1 = s.PipeIdClick2 = 0;
                    s.CurrentPipeIdSelected = 0;
                }
            } else {
                s.PipeIdClick1 = pipe;
            }
        } else {
            s.PipeIdClick1 = pipe;
        }
        // A newly hit pipe is highlighted, and its items are tested on the same press.
        if (s.PipeIdClick1 > 0 && !pipeItemSet()) {
            s.CurrentPipeIdSelected = s.PipeIdClick1;
            if (PanelPipes)
                PanelPipes->raise();
            itemTest();
        }
    }

    // A press that hit no node, pipe or pipe item starts a pan.
    if (s.NodeIdClick2 < 1 && s.PipeIdClick1 < 1 && s.PipeIdClick2 < 1 && !pipeItemSet())
        startPan(1, rawX, rawY);

    if (!ResultsMode) {
        if (CheckFreeTextClick(rawX, rawY) > 0)
            AddFreeText(rawX, rawY, snappedX, snappedY);
        // In edit mode a double click on a highlighted pipe opens its diameter database.
        if (doubleClick && s.CurrentPipeIdSelected > 0)
            BitBtnPipeDiameterClick();
        return;
    }
    if (s.CurrentPipeIdSelected > 0) {
        StatusBarShowPipe(s.CurrentPipeIdSelected);
        // The item on the pipe under the click tells its own results.
        const std::pair<int, void (TNetworkForm::*)(int)> items[] = {
            {CheckPumpClick(rawX, rawY), &TNetworkForm::StatusBarShowPump},
            {s.FittingsPipeId, &TNetworkForm::StatusBarShowFitting},
            {CheckPipeComponentPressureClick(rawX, rawY), &TNetworkForm::StatusBarShowComponent},
            {CheckTessaranControlClick(rawX, rawY), &TNetworkForm::StatusBarShowFlowControl}};
        for (const auto &[pipe, show] : items)
            if (pipe > 0) {
                s.CurrentPipeIdSelected = pipe;
                (this->*show)(pipe);
            }
    }
    // Node results are shown when the press is on that node itself, or when no pipe is
    // highlighted.
    if (s.CurrentNodeIdSelected > 0 &&
        (CheckNodeClick(rawX, rawY) == s.CurrentNodeIdSelected || s.CurrentPipeIdSelected < 1))
        StatusBarShowNode(s.CurrentNodeIdSelected);
    if (s.CurrentNodeIdSelected < 1 && s.CurrentPipeIdSelected < 1)
        showResultsModeStatus();
}

void TNetworkForm::mouseDownRight(int rawX, int rawY)
{
    TNetworkStates &s = NetworkStates;
    // In selection mode, a right press drops or leaves the selection instead of acting on the
    // tool.
    if (InSelectionMode()) {
        selectionDropOrLeave();
        return;
    }
    switch (DrawingObject) {
    case DrawingPipeAdd:
        DragStatus = 0;
        s.NodeIdClick1 = s.NodeIdClick2 = 0;
        // A right press stops a running rubber band but keeps the pipe tool. With no band running,
        // it switches to the arrow tool.
        if (s.RubberBand) {
            s.RubberBand = false;
            s.MovingPipe = false;
            if (CheckNodeClick(rawX, rawY) > 0)
                s.CurrentPipeIdSelected = s.PipeIdClick1 = s.PipeIdClick2 = 0;
        } else {
            ToolButtonCursorArrowClick();
        }
        break;
    case DrawingStandardCursor:
        DragStatus = 0;
        s.NodeIdClick1 = s.NodeIdClick2 = 0;
        s.RubberBand = false;
        break;
    // Every other tool goes back to the arrow on a right press, and FormKeyPress makes Escape
    // arrive here as one.
    default: ToolButtonCursorArrowClick(); break;
    }
}

void TNetworkForm::startPan(int code, int rawX, int rawY)
{
    DragStatus = code;
    ImageDrawCursorType->hide();
    // The tool's cursor image is moved off the canvas so it cannot flash at its old place during
    // the pan.
    ImageDrawCursorType->move(-50, -50);
    NetworkImage->setCursor(Cursors[GrabCursorSlot]);
    // The drawing point under the press, which panTo keeps under the mouse.
    PressPointX = rawX;
    PressPointY = rawY;
}

// The point grabbed at the press stays under the mouse.
void TNetworkForm::panTo(int X, int Y)
{
    // The offset is the grabbed point minus the mouse position in drawing units. For example, with
    // PressPointX = 500, a scale of 2 and X = 200, the offset is 400, and 200/2 + 400 gives back
    // 500.
    MetaFileOffsetX = static_cast<int>(PressPointX - X / MetaFileScale);
    MetaFileOffsetY = static_cast<int>(PressPointY - Y / MetaFileScale);
    {
        // The scroll bars' signals are blocked so that setting them does not start a second
        // redraw. Each bar takes its share of the sheet; for example, an offset of 400 on a sheet
        // 2000 wide with a maximum of 1000 gives 200.
        const QSignalBlocker blockX(ScrollBar1), blockY(ScrollBar2);
        ScrollBar1->setValue(static_cast<int>(static_cast<double>(MetaFileOffsetX) / SheetWidth * ScrollBar1->maximum()));
        ScrollBar2->setValue(
            static_cast<int>(static_cast<double>(MetaFileOffsetY) / SheetHeight * ScrollBar2->maximum()));
    }
    DrawNetworkImageFromMetaFileAutomatic(MetaFileOffsetX, MetaFileOffsetY);
    repaintNetworkImage();
}

// --- move ----------------------------------------------------------------------

void TNetworkForm::NetworkImageMouseMove(bool LeftHeld, int X, int Y)
{
    TNetworkStates &s = NetworkStates;
    s.HideAllImages = false;
    int rawX = 0, rawY = 0;
    CalcMetaFileDrawingXY(X, Y, rawX, rawY);

    auto follow = [this](int x, int y) {
        ImageDrawCursorType->move(x, y);
        ImageDrawCursorType->show();
    };
    switch (DrawingObject) {
    case DrawingSupply:
    case DrawingDemandPressure:
    case DrawingDemandFlow:
    case DrawingPump:
    case DrawingFittings:
    case DrawingComponentPressure:
    case DrawingFlowControl:
    case DrawingJoint:
    // The placing tools' cursor image trails 15 pixels right of and 21 pixels below the pointer.
    case DrawingText: follow(X + 15, Y + 21); break;
    case DrawingPipeAdd:
        follow(X + 15, Y + 21);
        // Holding the left button after a press that started a pan drags the view. Otherwise the
        // cursor stays an arrow.
        if (DragStatus == 1 && LeftHeld) {
            ImageDrawCursorType->hide();
            panTo(X, Y);
        } else {
            NetworkImage->setCursor(Qt::ArrowCursor);
        }
        if (s.CurrentNodeIdSelected > 0 && s.RubberBand) {
            // The rubber band's loose end follows the raw, unsnapped pointer.
            s.CursorX = rawX;
            s.CursorY = rawY;
            if (applicationActive())
                RefreshScreenImageOnly(true);
        }
        break;
    case DrawingHand:
        ImageDrawCursorType->hide();
        if (DragStatus == 1 && LeftHeld)
            panTo(X, Y);
        else
            NetworkImage->setCursor(Cursors[PanCursorSlot]);
        break;
    case DrawingStandardCursor: {
        ImageDrawCursorType->move(X + 12, Y + 20);
        if (DragStatus == 1 && LeftHeld) {
            ImageDrawCursorType->hide();
            panTo(X, Y);
        } else {
            NetworkImage->setCursor(Qt::ArrowCursor);
            const int picture = CheckFreeTextClick(rawX, rawY) > 0 ? FreeTextPicture : InfoPicture;
            // The image is swapped only when the picture changes: it shows free text over free
            // text and information elsewhere.
            if (picture != toolCursorPicture_) {
                showToolCursorImage(picture);
                toolCursorPicture_ = picture;
            }
            ImageDrawCursorType->show();
        }
        break;
    }
    case DrawingDragNode:
        ImageDrawCursorType->move(X + 12, Y + 23);
        NetworkImage->setCursor(Cursors[DragCursorSlot]);
        if (LeftHeld)
            dragMove(X, Y, rawX, rawY);
        // While a node is being dragged, the canvas and the window are redrawn on every move.
        if (DragStatus >= 1 && applicationActive()) {
            RefreshScreenImageOnly(true);
            repaint();
        }
        break;
    case DrawingClosePipe: ImageDrawCursorType->move(X + 11, Y + 20); break;
    case DrawingSelection: selectionMove(X, Y, LeftHeld, rawX, rawY); break;
    case DrawingFluidZone: fluidZoneMove(X, Y, rawX, rawY); break;
    default: break;
    }

    if (ResultsMode && s.CurrentNodeIdSelected < 1 && s.CurrentPipeIdSelected < 1)
        showResultsModeStatus();

    // The hover panel appears with the standard cursor, or in selection mode with status 9, and
    // only when no pan is in progress.
    const bool pickSelection = DrawingObject == DrawingSelection && s.SelectionStatus == 9;
    if ((DrawingObject == DrawingStandardCursor || pickSelection) && DragStatus == 0)
        updateHoverPanel(X, Y, rawX, rawY);

    const int gridX = MetaFileDrawing->MetaFileDrawing_XGridSpacing;
    const int gridY = MetaFileDrawing->MetaFileDrawing_YGridSpacing;
    // The grid position is the drawing coordinate divided by the grid spacing and truncated. For
    // example, X = 300 at a scale of 1.5 with an offset of 100 and a spacing of 20 gives (200 +
    // 100) / 20 = 15.
    StatusBar1->SetPanelText(
        1, QString(" Grid  X=%1  Y=%2")
               .arg(static_cast<int>((X / MetaFileScale + MetaFileOffsetX) / gridX))
               .arg(static_cast<int>((Y / MetaFileScale + MetaFileOffsetY) / gridY)));
}

void TNetworkForm::updateHoverPanel(int X, int Y, int rawX, int rawY)
{
    const int node = CheckNodeClick(rawX, rawY);
    // A node takes precedence, so the pipe test runs only when no node is under the pointer.
    const int pipe = node > 0 ? -1 : CheckPipeClick(rawX, rawY);
    if (node < 1 && pipe < 1) {
        PanelResultInfo->hide();
        return;
    }
    if (node > 0)
        UpdatePanelResultNodeInfo(node);
    else
        UpdatePanelResultPipeInfo(pipe);
    // The panel is 30 pixels taller than its label.
    PanelResultInfo->resize(PanelResultInfo->width(), LabelInfo1->height() + 30);
    // Just below and right of the mouse, or lifted clear of the bottom of
    // the view.
    const QWidget *parent = PanelResultInfo->parentWidget();
    // The canvas point is mapped through the window into the panel's parent's coordinates. The
    // bottom of the view is taken as the bottom of the vertical scroll bar.
    QPoint at = parent->mapFrom(this, NetworkImage->mapTo(this, QPoint(X + 11, Y + 14)));
    const int viewBottom = parent->mapFrom(this, ScrollBar2->mapTo(this, QPoint(0, ScrollBar2->height()))).y();
    // For example, with the view's bottom at 600, a panel height of 120 and at.y() = 520, the sum
    // 640 passes the bottom, so the panel's top is moved to 470.
    if (at.y() + PanelResultInfo->height() > viewBottom)
        at.setY(viewBottom - 10 - PanelResultInfo->height());
    PanelResultInfo->move(at);
    PanelResultInfo->show();
    PanelResultInfo->raise();
}

void TNetworkForm::showResultsModeStatus()
{
    StatusBarHintColor = 0x00FFFF;
    StatusBar1->SetPanelText(0, "           Results Mode");
    StatusBar1->SetPanelText(2, QString::fromStdString(" " + CurrentNetwork->ConfigOptions.GetMethodOfSolutionAndCalculationString()));
}

// --- release -------------------------------------------------------------------

void TNetworkForm::NetworkImageMouseUp(Qt::MouseButton Button, int X, int Y)
{
    NetworkStates.HideAllImages = false;
    int rawX = 0, rawY = 0;
    CalcMetaFileDrawingXY(X, Y, rawX, rawY);
    // Only left releases end anything here. A right release only redraws.
    if (Button == Qt::LeftButton) {
        switch (DrawingObject) {
        case DrawingPipeAdd:
        case DrawingStandardCursor:
            DragStatus = 0;
            NetworkImage->setCursor(Qt::ArrowCursor);
            break;
        case DrawingHand:
            DragStatus = 0;
            NetworkImage->setCursor(Cursors[PanCursorSlot]);
            break;
        case DrawingDragNode:
            // A node is dropped only if a drag started on one. Otherwise the drag state is simply
            // cleared.
            if (DragStatus == 1 && DragNodeId > 0) {
                dropNode(rawX, rawY);
            } else {
                DragStatus = 0;
                DragNodeId = 0;
            }
            break;
        case DrawingSelection: selectionRelease(); break;
        case DrawingFluidZone: fluidZoneRelease(); break;
        default: break;
        }
    }
    UpdateDrawingMenuFromNetwork();
    RefreshScreenImageOnly(true);
    repaintNetworkImage();
}

// --- keys ------------------------------------------------------------------------

void TNetworkForm::FormKeyPress(int Key)
{
    if (Key != 27)
        return;
    // A right press and release on the canvas where the mouse is; with the
    // mouse elsewhere nothing else receives a click.
    const QPoint at = NetworkImage->mapFromGlobal(QCursor::pos());
    if (!NetworkImage->rect().contains(at))
        return;
    const QPointF local(at), global(NetworkImage->mapToGlobal(at));
    // Both events are queued, so they are handled after the key handling returns. The press
    // carries the right button in its button state, and the release carries none.
    QCoreApplication::postEvent(NetworkImage, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::RightButton,
                                                              Qt::RightButton, Qt::NoModifier));
    QCoreApplication::postEvent(NetworkImage, new QMouseEvent(QEvent::MouseButtonRelease, local, global,
                                                              Qt::RightButton, Qt::NoButton, Qt::NoModifier));
}

// --- pipe items --------------------------------------------------------------------

// The pipe-size database on the highlighted pipe: its size list, or its
// material list.
void TNetworkForm::openPipeSizeDatabase(bool DisplayChangeMaterial)
{
    const int pipeId = NetworkStates.CurrentPipeIdSelected;
    if (pipeId < 1)
        return;
    TNetwork &n = *CurrentNetwork;
    TPipe &pipe = n.GetPipe(pipeId);
    const bool metric = n.ConfigOptions.UnitOfDiameter == unt_m || n.ConfigOptions.UnitOfDiameter == unt_mm;
    // The nominal size is set before the dialog so it shows the current size, and again afterwards
    // because the dialog may change the pipe's diameter or material.
    TNetwork::SetNominalPipeSize(*PipeNominalSizeSet, pipe);
    if (ItemDialogs)
        ItemDialogs->OpenPipeDiameterManager(*PipeNominalSizeSet, pipe, pipeId, metric, DisplayChangeMaterial);
    markChangedByDialog();
    TNetwork::SetNominalPipeSize(*PipeNominalSizeSet, pipe);
    UpdatePanelsPipe(pipeId, false);
    RefreshScreen(true);
}

void TNetworkForm::BitBtnPipeDiameterClick() { openPipeSizeDatabase(false); }

void TNetworkForm::BitBtnPipeMaterialClick() { openPipeSizeDatabase(true); }

void TNetworkForm::BitBtnPipeDefaultsClick()
{
    // The question is asked first; the copy is made only if a pipe is highlighted when it is
    // answered.
    if (ask("Use the values from this pipe as the default values when drawing new pipes?") &&
        NetworkStates.CurrentPipeIdSelected > 0)
        CurrentNetwork->ConfigOptions.DefaultPipe->Copy(CurrentNetwork->GetPipe(NetworkStates.CurrentPipeIdSelected));
}

} // namespace tessaran
