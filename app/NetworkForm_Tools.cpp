// The drawing tools: choosing one sets the current tool, its status text,
// the tool-cursor image and the screen cursor over the drawing.
#include "app/NetworkForm.h"

#include "app/Status_Bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace tessaran {

// Tool is the value chooseTool stores both in DrawingObject and in NetworkStates.DrawingObject, so
// the form and the drawing state always name the same tool after a choice.
struct TToolChoice {
    TDrawingObjectEnum Tool;
    // The text goes to panel 2 of the status bar as it stands, with its leading space kept.
    const char *Status;
    // NoPicture hides the picture. Any other value indexes ImageListCursorTypes, and an index past
    // its end shows a blank white square.
    int CursorImage;  // entry of ImageListCursorTypes, or none
    // DefaultCursor gives Qt's arrow. Any other value is used directly as an index into Cursors.
    int ScreenCursor; // cursor slot, or the default arrow
};

namespace {

// -1 makes showToolCursorImage hide the picture instead of drawing one.
constexpr int NoPicture = -1;
// -1 makes chooseTool set Qt's arrow instead of indexing Cursors.
constexpr int DefaultCursor = -1;

// Picture indexes map to cursors through loadCursorTypeImages, so picture 2 here shows Cursors[4],
// drawn small.
constexpr TToolChoice SupplyTool{DrawingSupply,
                             " Add Tank: Left click on the drawing to add a Tank at the cursor position.", 2,
                             DefaultCursor};
constexpr TToolChoice DemandPressureTool{
    DrawingDemandPressure, " Add Demand Pressure: Left click on the drawing to add a fixed pressure demand.", 6,
    DefaultCursor};
constexpr TToolChoice DemandFlowTool{DrawingDemandFlow,
                                 " Add Demand Flow: Left click on a node to set a demand flow at that point.", 7,
                                 DefaultCursor};
constexpr TToolChoice PumpTool{DrawingPump, " Add Pump: Left click on a pipe to add the pump at the cursor position.", 3,
                           DefaultCursor};
constexpr TToolChoice FittingsTool{DrawingFittings,
                               " Add Fittings: Left click on a pipe to add Fittings at the cursor position.", 8,
                               DefaultCursor};
constexpr TToolChoice ComponentTool{
    DrawingComponentPressure, " Add Component: Left click on a pipe to add a Component with a Pressure Loss.", 9,
    DefaultCursor};
constexpr TToolChoice FlowControlTool{
    DrawingFlowControl, " Add Control Valve: Left click on a pipe to add a Control valve component.", 10,
    DefaultCursor};
constexpr TToolChoice JointTool{DrawingJoint,
                            " Add Joint: Left click on the drawing to add a Joint at the cursor position.", 1,
                            DefaultCursor};
constexpr TToolChoice PipeAddTool{
    DrawingPipeAdd,
    " Add Pipes: Left click to select node. Left Click to draw pipe. Right click to stop rubber banding.", 0,
    DefaultCursor};
// Panning shows no picture at all, only the screen cursor from slot 13.
constexpr TToolChoice HandTool{DrawingHand,
                           " Pan Drawing: Left click and hold down, then move mouse to pan the drawing.", NoPicture,
                           13};
constexpr TToolChoice StandardCursorTool{
    DrawingStandardCursor, " Show Info: Left click on an item to show its details in the left hand panel.", 4,
    DefaultCursor};
// This is the only tool that sets both a picture and a non-default screen cursor: picture 5, which
// shows Cursors[7], and screen cursor 17.
constexpr TToolChoice DragNodeTool{
    DrawingDragNode,
    " Drag Node: Left click on a highlighted object and hold down while dragging to new position.", 5, 17};
constexpr TToolChoice TextTool{DrawingText, " Add Free Text: Click on the grid at the position to add text.", 11,
                           DefaultCursor};
constexpr TToolChoice ClosePipeTool{
    DrawingClosePipe, " Toggle to Open /Close Pipe: Left click on a pipe to toggle between closed and open.", 13,
    DefaultCursor};

// Rectangle selection and pick selection share the Tool value DrawingSelection. They differ in
// text, picture and cursor, and ToolButtonSelection2Click also sets SelectionStatus to 9.
constexpr TToolChoice SelectionTool{
    DrawingSelection,
    " Selection Mode: Left click and hold down while dragging to select items. Right click to exit selection mode.",
    NoPicture, 15};
constexpr TToolChoice PickSelectionTool{
    DrawingSelection,
    " Select Items: Left click on a pipe or node to select items then use Adjust Pipes/Nodes buttons. Right click to "
    "exit selection mode.",
    16, DefaultCursor};

// Callers pass this to chooseTool as an int, and most pass a literal 0, so AllIds must stay first.
// Each case names which NetworkStates fields are reset.
enum class Clearing { AllIds, KeepRubberBandAndSelection, OnlyRubberBandAndSelection, Selection };

} // namespace

void TNetworkForm::createToolButtons()
{
    // Each button is checkable but not auto-exclusive, so Qt never unchecks the others. The click
    // handlers do that themselves through releaseAll. Buttons appear in ToolBar2 in the order they
    // are added.
    auto add = [this](const char *name, const QString &text, const QString &hint, void (TNetworkForm::*click)()) {
        auto *button = new QToolButton(ToolBar2);
        button->setObjectName(name);
        button->setText(text);
        button->setToolTip(hint);
        button->setCheckable(true);
        button->setAutoExclusive(false);
        ToolBar2->layout()->addWidget(button);
        // A checkable button toggles its own checked state before the connected handler runs.
        connect(button, &QToolButton::clicked, this, click);
        return button;
    };
    ToolButtonCursorArrow = add("ToolButtonCursorArrow", "Info", "Show Item Info", &TNetworkForm::ToolButtonCursorArrowClick);
    ToolButtonHand1 = add("ToolButtonHand1", "Pan", "Pan the drawing", &TNetworkForm::ToolButtonHand1Click);
    ToolButtonTank1 = add("ToolButtonTank1", "Tank", "Add Tank", &TNetworkForm::ToolButtonTank1Click);
    ToolButtonPipeAdd1 = add("ToolButtonPipeAdd1", "Pipe", "Add Pipes", &TNetworkForm::ToolButtonPipeAdd1Click);
    ToolButtonJoint1 = add("ToolButtonJoint1", "Joint", "Add Join Point", &TNetworkForm::ToolButtonJoint1Click);
    ToolButtonDemandPressure = add("ToolButtonDemandPressure", "P", "Add Demand Pressure",
                                   &TNetworkForm::ToolButtonDemandPressureClick);
    ToolButtonDemandFlow = add("ToolButtonDemandFlow", "Q", "Add Demand Flow", &TNetworkForm::ToolButtonDemandFlowClick);
    ToolButtonPumpAdd1 = add("ToolButtonPumpAdd1", "Pump", "Add Pump", &TNetworkForm::ToolButtonPumpAdd1Click);
    ToolButtonFittingsAdd = add("ToolButtonFittingsAdd", "Fit", "Add Fittings", &TNetworkForm::ToolButtonFittingsAddClick);
    ToolButtonComponentPressureLossAdd = add("ToolButtonComponentPressureLossAdd", "Comp", "Add Component",
                                             &TNetworkForm::ToolButtonComponentPressureLossAddClick);
    ToolButtonFlowControlAdd = add("ToolButtonFlowControlAdd", "Valve", "Add Control Valve",
                                   &TNetworkForm::ToolButtonFlowControlAddClick);
    ToolButtonDragNode = add("ToolButtonDragNode", "Drag", "Drag and Move Items", &TNetworkForm::ToolButtonDragNodeClick);
    ToolButtonText = add("ToolButtonText", "Text", "Add Text", &TNetworkForm::ToolButtonTextClick);
    ToolButtonClosePipe = add("ToolButtonClosePipe", "Close", "Open / Close Pipe",
                              &TNetworkForm::ToolButtonClosePipeClick);
    ToolButtonSelection = add("ToolButtonSelection", "Select", "Select items with a rectangle",
                              &TNetworkForm::ToolButtonSelectionClick);
    ToolButtonSelection2 = add("ToolButtonSelection2", "Pick", "Select Individual Pipes & Nodes",
                               &TNetworkForm::ToolButtonSelection2Click);
}

void TNetworkForm::loadCursorTypeImages()
{
    // The tool-cursor pictures are the tools' own cursors, drawn small.
    ImageListCursorTypes.clear();
    // Entry i takes Cursors[i+2], capped at 17: entry 0 uses Cursors[2], and entries 15 and 16
    // both use Cursors[17]. Cursors must therefore hold at least 18 cursors, giving 18 entries in
    // all with the one below.
    for (int index = 0; index <= 16; ++index)
        ImageListCursorTypes.push_back(Cursors[static_cast<std::size_t>(std::min(index + 2, 17))].pixmap());
    // 17: the Show Item Info tool over a free text.
    ImageListCursorTypes.push_back(Cursors[6].pixmap());
}

void TNetworkForm::showToolCursorImage(int imageIndex)
{
    if (imageIndex == NoPicture) {
        ImageDrawCursorType->hide();
        return;
    }
    // The picture takes the label's size and starts white, so a smaller cursor pixmap keeps a
    // white border. An index at or past the list's end, such as 18, leaves the square blank.
    QPixmap picture(ImageDrawCursorType->size());
    picture.fill(Qt::white);
    if (imageIndex < static_cast<int>(ImageListCursorTypes.size())) {
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, ImageListCursorTypes[static_cast<std::size_t>(imageIndex)]);
    }
    ImageDrawCursorType->setPixmap(picture);
    ImageDrawCursorType->show();
}

// The colour is set and the 800 ms timer started before the status bar repaints, so the new colour
// is painted at once rather than at the next queued update.
void TNetworkForm::flashStatusBarHint()
{
    StatusBarHintColor = 0x00FFFF;
    TimerStatusBarHint->start(800);
    StatusBar1->repaint();
}

namespace {

// Every button passed in must already exist, so createToolButtons has to run before any click
// handler.
void releaseAll(std::initializer_list<QToolButton *> buttons)
{
    for (QToolButton *button : buttons)
        button->setChecked(false);
}

} // namespace

void TNetworkForm::chooseTool(const TToolChoice &choice, int clearing, bool refreshWholeWindow)
{
    // Pan and both selection buttons are released on every tool change. Their own handlers check
    // their button again after chooseTool returns.
    releaseAll({ToolButtonHand1, ToolButtonSelection, ToolButtonSelection2});
    // The hover panel told of the item under the old tool: it goes with it.
    PanelResultInfo->hide();
    // The screen cursor changes only over the drawing widget, not over the whole form.
    NetworkImage->setCursor(choice.ScreenCursor == DefaultCursor
                                ? QCursor(Qt::ArrowCursor)
                                : Cursors[static_cast<std::size_t>(choice.ScreenCursor)]);
    StatusBar1->SetPanelText(2, choice.Status);
    showToolCursorImage(choice.CursorImage);
    DrawingObject = choice.Tool;
    NetworkStates.DrawingObject = choice.Tool;
    TNetworkStates &s = NetworkStates;
    // The fields cleared here decide which clicks, selections and rubber banding survive the
    // change of tool.
    switch (static_cast<Clearing>(clearing)) {
    case Clearing::AllIds:
        // Everything is cleared: the first and second clicked nodes and pipes, the current
        // selections, rubber banding and the selection status.
        s.NodeIdClick1 = s.NodeIdClick2 = s.CurrentNodeIdSelected = s.CurrentPipeIdSelected = 0;
        s.PipeIdClick1 = s.PipeIdClick2 = 0;
        s.RubberBand = false;
        s.SelectionStatus = 0;
        break;
    // Only the clicked and selected ids are cleared; rubber banding and selection status stay as
    // they were.
    case Clearing::KeepRubberBandAndSelection:
        s.NodeIdClick1 = s.NodeIdClick2 = s.CurrentNodeIdSelected = s.CurrentPipeIdSelected = 0;
        s.PipeIdClick1 = s.PipeIdClick2 = 0;
        break;
    // Only rubber banding and selection status are cleared; clicked and selected ids are kept.
    case Clearing::OnlyRubberBandAndSelection:
        s.RubberBand = false;
        s.SelectionStatus = 0;
        break;
    // The selection rectangle and stored cursor position are zeroed for a fresh drag, while
    // clicked and selected node and pipe ids are kept.
    case Clearing::Selection:
        s.RubberBand = false;
        s.SelectionStatus = 0;
        s.SelectionPasted = false;
        s.SelectionStartX = s.SelectionStartY = s.SelectionEndX = s.SelectionEndY = 0;
        s.CursorX = s.CursorY = 0;
        break;
    }
    flashStatusBarHint();
    // Id 0 makes both item panels show no node and no pipe.
    UpdatePanelsNode(0, false);
    UpdatePanelsPipe(0, false);
    // A whole-window refresh also updates the side panels and repaints at once. The image-only
    // path re-renders and redraws the picture without touching the panels.
    if (refreshWholeWindow)
        RefreshScreen(true);
    else
        RefreshScreenImageOnly(true);
}

void TNetworkForm::ToolButtonTank1Click() { chooseTool(SupplyTool, 0, false); }
void TNetworkForm::ToolButtonDemandPressureClick() { chooseTool(DemandPressureTool, 0, false); }
// Demand flow, text and close-pipe choices refresh the whole window; the other adding tools redraw
// only the image.
void TNetworkForm::ToolButtonDemandFlowClick() { chooseTool(DemandFlowTool, 0, true); }
void TNetworkForm::ToolButtonPumpAdd1Click() { chooseTool(PumpTool, 0, false); }
void TNetworkForm::ToolButtonFittingsAddClick() { chooseTool(FittingsTool, 0, false); }
void TNetworkForm::ToolButtonComponentPressureLossAddClick() { chooseTool(ComponentTool, 0, false); }
void TNetworkForm::ToolButtonFlowControlAddClick() { chooseTool(FlowControlTool, 0, false); }
void TNetworkForm::ToolButtonJoint1Click() { chooseTool(JointTool, 0, false); }
void TNetworkForm::ToolButtonTextClick() { chooseTool(TextTool, 0, true); }

void TNetworkForm::ToolButtonPipeAdd1Click()
{
    chooseTool(PipeAddTool, 0, false);
    // Choosing the pipe tool alone counts as a change to the network since it was loaded.
    NetworkStates.SystemUpdatedSinceLoad = true;
}

void TNetworkForm::ToolButtonHand1Click()
{
    // Only these eight buttons are released. Fittings, component, valve, text and close-pipe keep
    // whatever checked state they had.
    releaseAll({ToolButtonCursorArrow, ToolButtonTank1, ToolButtonPipeAdd1, ToolButtonJoint1, ToolButtonPumpAdd1,
                ToolButtonDragNode, ToolButtonDemandPressure, ToolButtonDemandFlow});
    // Rubber banding and selection status survive, so panning does not drop a selection in
    // progress.
    chooseTool(HandTool, static_cast<int>(Clearing::KeepRubberBandAndSelection), false);
    // chooseTool has just unchecked this button, so it is checked again here.
    ToolButtonHand1->setChecked(true);
}

void TNetworkForm::ToolButtonDragNodeClick()
{
    // Node and pipe ids are kept, so items already clicked stay chosen for dragging.
    chooseTool(DragNodeTool, static_cast<int>(Clearing::OnlyRubberBandAndSelection), false);
}

void TNetworkForm::ToolButtonClosePipeClick()
{
    releaseAll({ToolButtonCursorArrow});
    chooseTool(ClosePipeTool, 0, true);
}

void TNetworkForm::ToolButtonSelectionClick()
{
    // A second click while selecting does not restart selection; it hands over to
    // selectionDropOrLeave and leaves the tool unchanged.
    if (InSelectionMode()) {
        selectionDropOrLeave();
        return;
    }
    releaseAll({ToolButtonCursorArrow, ToolButtonTank1, ToolButtonPipeAdd1, ToolButtonJoint1, ToolButtonPumpAdd1,
                ToolButtonFittingsAdd, ToolButtonComponentPressureLossAdd, ToolButtonFlowControlAdd,
                ToolButtonDemandPressure, ToolButtonDemandFlow, ToolButtonDragNode, ToolButtonText,
                ToolButtonClosePipe});
    SetSelectionMode();
    // Selection mode always leaves results mode before the tool is chosen and the menu is updated.
    ResultsMode = false;
    chooseTool(SelectionTool, static_cast<int>(Clearing::Selection), false);
    // chooseTool unchecked this button along with the pan button, so it is checked again
    // afterwards.
    ToolButtonSelection->setChecked(true);
    UpdateDrawingMenuFromNetwork();
    // chooseTool only redrew the image, so this full refresh brings the panels up to date as well.
    RefreshScreen(true);
}

void TNetworkForm::ToolButtonSelection2Click()
{
    if (InSelectionMode()) {
        selectionDropOrLeave();
        return;
    }
    releaseAll({ToolButtonCursorArrow, ToolButtonTank1, ToolButtonPipeAdd1, ToolButtonJoint1, ToolButtonPumpAdd1,
                ToolButtonFittingsAdd, ToolButtonComponentPressureLossAdd, ToolButtonFlowControlAdd,
                ToolButtonDemandPressure, ToolButtonDemandFlow, ToolButtonDragNode, ToolButtonText,
                ToolButtonClosePipe});
    // The status is set before SetSelectionMode. chooseTool's AllIds clearing then zeroes it,
    // which is why the status is set to 9 again after the call.
    NetworkStates.SelectionStatus = 9;
    SetSelectionMode();
    ResultsMode = false;
    chooseTool(PickSelectionTool, static_cast<int>(Clearing::AllIds), false);
    TNetworkStates &s = NetworkStates;
    // AllIds leaves the selection rectangle and cursor position alone, so they are zeroed here.
    s.SelectionPasted = false;
    s.SelectionStartX = s.SelectionStartY = s.SelectionEndX = s.SelectionEndY = 0;
    s.CursorX = s.CursorY = 0;
    s.SelectionStatus = 9;
    ToolButtonSelection2->setChecked(true);
    UpdateDrawingMenuFromNetwork();
    RefreshScreen(true);
}

void TNetworkForm::ToolButtonCursorArrowClick()
{
    // chooseTool's AllIds clearing zeroes PipeIdClick1, so the last clicked pipe is read before
    // the call.
    const int pipeClickedLast = NetworkStates.PipeIdClick1;
    releaseAll({ToolButtonDragNode});
    chooseTool(StandardCursorTool, 0, false);
    ToolButtonCursorArrow->setChecked(true);
    // In results mode the editing buttons keep whatever enabled state they had; outside it they
    // are all enabled.
    if (!ResultsMode)
        for (QToolButton *button :
             {ToolButtonHand1, ToolButtonTank1, ToolButtonPipeAdd1, ToolButtonJoint1, ToolButtonPumpAdd1,
              ToolButtonFittingsAdd, ToolButtonFlowControlAdd, ToolButtonComponentPressureLossAdd, ToolButtonDragNode,
              ToolButtonDemandPressure, ToolButtonDemandFlow, ToolButtonClosePipe, ToolButtonText})
            button->setEnabled(true);
    // The pipe clicked before the change becomes the current pipe. The zeroed selection rectangle
    // means SetSelectedItems receives no drag area.
    NetworkStates.CurrentPipeIdSelected = pipeClickedLast;
    NetworkStates.SelectionStartX = NetworkStates.SelectionStartY = 0;
    NetworkStates.SelectionEndX = NetworkStates.SelectionEndY = 0;
    CurrentNetwork->SetSelectedItems(NetworkStates);
    UpdatePanelsPipe(NetworkStates.CurrentPipeIdSelected, false);
    UpdateDrawingMenuFromNetwork();
}

} // namespace tessaran
