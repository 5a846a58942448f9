// Cut, Copy and Paste through the clipboard network, the conversions
// between standard and isometric drawing, the isometric tank view, and the
// rotations, mirrors and inversions of the whole drawing or the selection.
// The geometry is the network's; these commands check, ask and redraw.
#include "app/NetworkForm.h"

#include "app/Action_Log_Class.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace tessaran {

namespace {

// Builds one of the five clipboard tool buttons with ToolBar1 as parent; createClipboardCommands
// places it in the row and connects its click.
QToolButton *ClipboardToolButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    // They take the room the tool bar has to spare and never widen the window.
    button->setMinimumSize(1, 22);
    // Height is pinned at 22 by equal minimum and maximum, so only the width gives way, anywhere
    // from 1 to 34 pixels.
    button->setMaximumSize(34, 22);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

// What stays unavailable while a pasted selection waits to be dropped.
const char *const PastedSelectionLockedButtons[] = {
    "ToolButtonDelete",      "ToolButtonCut",         "ToolButtonCopy",         "ToolButtonPaste",
    "ToolButtonMirror",      "ToolButtonInvert",      "ToolButtonAdjustPipes",  "ToolButtonAdjustNodes",
    "ToolButtonZoomSelection"};

// Builds the refusal shown when Cut or Copy finds nothing selected; the verb appears twice, so
// "Copy" gives "Nothing to Copy. ..." and "before the Copy function can be used."
std::string NothingSelectedText(const char *command)
{
    return std::string("Nothing to ") + command +
           ". No items are selected. \r\rThe selection rectangle must enclose a node or other selectable item\r"
           "before the " +
           command + " function can be used.";
}

// Builds the refusal for a paste that would go over a network maximum; excess is how far the
// combined count goes over, so 95 nodes on the drawing plus 10 in the clipboard against a maximum
// of 100 gives 5, shown as "by at least 5".
std::string CapacityText(const char *items, const char *itemsToAdd, int excess)
{
    return std::string("Problem: Cannot add on selection. \r\rToo many ") + items +
           " to add to existing network.\rReduce number of " + itemsToAdd + " to add by at least " +
           std::to_string(excess) + "." + "\r";
}

} // namespace

// Wires the clipboard, isometric and rotation actions to their handlers and creates the five
// clipboard tool buttons. It has to run once, before these commands are used: ToolButtonCut to
// ToolButtonInvert are set here, and connecting a second time would run each handler twice per
// trigger.
void TNetworkForm::createClipboardCommands()
{
    Cut1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    Copy1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // Ctrl+R and Ctrl+Alt+R turn the selection in opposite directions; the handlers connected
    // below choose plus or minus 90 degrees.
    SelectionRotate90Degrees1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    SelectionRotate90Degrees2->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    SelectionMirror1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    SelectionInvert1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));

    connect(Cut1, &QAction::triggered, this, &TNetworkForm::Cut1Click);
    connect(Copy1, &QAction::triggered, this, &TNetworkForm::Copy1Click);
    connect(Paste1, &QAction::triggered, this, &TNetworkForm::Paste1Click);
    connect(SelectionRotate90Degrees1, &QAction::triggered, this, &TNetworkForm::SelectionRotate90Degrees1Click);
    connect(SelectionRotate90Degrees2, &QAction::triggered, this, &TNetworkForm::SelectionRotate90Degrees2Click);
    connect(SelectionMirror1, &QAction::triggered, this, &TNetworkForm::SelectionMirror1Click);
    connect(SelectionInvert1, &QAction::triggered, this, &TNetworkForm::SelectionInvert1Click);
    connect(SetStandardDrawingMode1, &QAction::triggered, this, &TNetworkForm::SetStandardDrawingMode1Click);
    connect(SetIsometricDrawingMode1, &QAction::triggered, this, &TNetworkForm::SetIsometricDrawingMode1Click);
    connect(IsometricTankViewFromLeft1, &QAction::triggered, this, &TNetworkForm::IsometricTankViewFromLeft1Click);
    connect(IsometricTankViewFromRight1, &QAction::triggered, this,
            &TNetworkForm::IsometricTankViewFromRight1Click);
    connect(RotateMirror1, &QAction::triggered, this, &TNetworkForm::RotateMirror1Click);
    connect(RotateInvert1, &QAction::triggered, this, &TNetworkForm::RotateInvert1Click);
    // The tool button switches to the mode opposite the current one, going through the same two
    // handlers as the menu items.
    connect(ToolButtonIsometric, &QToolButton::clicked, this, &TNetworkForm::ToolButtonIsometricClick);

    ToolButtonCut = ClipboardToolButton(ToolBar1, "ToolButtonCut", "Cut", "Cut");
    ToolButtonCopy = ClipboardToolButton(ToolBar1, "ToolButtonCopy", "Copy", "Copy");
    ToolButtonPaste = ClipboardToolButton(ToolBar1, "ToolButtonPaste", "Paste", "Paste");
    ToolButtonMirror = ClipboardToolButton(ToolBar1, "ToolButtonMirror", "Mir", "Selection: Mirror Items Left/Right");
    ToolButtonInvert = ClipboardToolButton(ToolBar1, "ToolButtonInvert", "Inv", "Selection: Invert Items Up/Down");
    // If BitBtnShowLog is not in the row, indexOf gives -1, so at starts at 0 and the buttons go
    // first; if the layout is not a box layout, the buttons are still created and connected but
    // not inserted into a row.
    if (auto *row = qobject_cast<QBoxLayout *>(ToolBar1->layout())) {
        // After the result buttons, in the tool bar's free room.
        int at = row->indexOf(BitBtnShowLog) + 1;
        // at grows after each insert, so the five keep the order Cut, Copy, Paste, Mirror, Invert.
        for (QToolButton *button : {ToolButtonCut, ToolButtonCopy, ToolButtonPaste, ToolButtonMirror, ToolButtonInvert})
            row->insertWidget(at++, button);
    }
    connect(ToolButtonCut, &QToolButton::clicked, this, &TNetworkForm::ToolButtonCutClick);
    connect(ToolButtonCopy, &QToolButton::clicked, this, &TNetworkForm::ToolButtonCopyClick);
    connect(ToolButtonPaste, &QToolButton::clicked, this, &TNetworkForm::ToolButtonPasteClick);
    connect(ToolButtonMirror, &QToolButton::clicked, this, &TNetworkForm::ToolButtonMirrorClick);
    connect(ToolButtonInvert, &QToolButton::clicked, this, &TNetworkForm::ToolButtonInvertClick);
}

// --- Cut and Copy --------------------------------------------------------------------

void TNetworkForm::copySelectionToClipboard()
{
    // The clipboard network is emptied and takes the drawing's mode flag, which the paste checks
    // compare; fluid zones go with the selection, so pasteAllowedOnDrawing can compare zone counts
    // between the two networks.
    ClipboardNetwork->Clear();
    ClipboardNetwork->IsometricDrawing = CurrentNetwork->IsometricDrawing;
    ClipboardNetwork->CopyFluidZonesFrom(*CurrentNetwork);
    ClipboardNetwork->AddOnNetworkSelection(*CurrentNetwork);
    // This flag lets Paste go on and keeps Paste1 enabled in UpdateDrawingMenuFromNetwork outside
    // results mode.
    CopyBufferFilled = true;
}

// Copying leaves the drawing untouched; SelectionPasted is cleared before anything else, even when
// nothing is selected, and the menus are refreshed in every case so Paste1 turns on once the
// buffer is filled.
void TNetworkForm::Copy1Click()
{
    NetworkStates.SelectionPasted = false;
    // Only nodes and free texts count: a pipe goes with its two ends.
    if (CurrentNetwork->GetNumberOfItemsSelected() == 0)
        Messages.ShowMessage(TMessageKind::Information, NothingSelectedText("Copy"));
    else
        copySelectionToClipboard();
    UpdateDrawingMenuFromNetwork();
}

// Cut is Copy followed by Delete, with stricter terms: SelectionStatus must be above 1 and the
// user must answer yes. With status 1, or a no, only the menus are refreshed. As the question
// says, the cut cannot be undone, and the action log is cleared with it.
void TNetworkForm::Cut1Click()
{
    // Any edit of the network is refused while the solver runs; Paste and the transform commands
    // open with the same guard.
    if (CalculationRunning)
        return;
    TNetworkStates &s = NetworkStates;
    if (CurrentNetwork->GetNumberOfItemsSelected() == 0) {
        Messages.ShowMessage(TMessageKind::Information, NothingSelectedText("Cut"));
    } else if (s.SelectionStatus > 1 &&
               Messages.AskYesNo(TMessageKind::Confirmation,
                                 "Are you sure you wish to cut the selected Nodes \rand all pipes that connect to "
                                 "these nodes?\r\rYou will not be able to undo this action, however \ryou will be "
                                 "able to paste back the cut items.")) {
        s.SelectionPasted = false;
        copySelectionToClipboard();
        // Copying must come before deleting, since the clipboard takes its items from the
        // selection that the deletion removes.
        CurrentNetwork->DeleteSelectedItems();
        ActionLog->Clear();
        // Status 0 means no selection, so the selection commands turn off and Delete stays on only
        // if a node or pipe is still selected.
        s.SelectionStatus = 0;
        s.SelectionPasted = false;
        // Back in design mode, the image is rebuilt and repainted at once, so the cut items
        // disappear before the menus are updated.
        SetDesignMode();
        RefreshScreenImageOnly(true);
        NetworkImage->repaint();
    }
    UpdateDrawingMenuFromNetwork();
}

// --- Paste ---------------------------------------------------------------------------

// The refusals that need neither the grid nor a redraw; true when the paste may go on.
bool TNetworkForm::pasteAllowedBeforeDrawingChecks()
{
    // Only a QLineEdit with the focus blocks the paste; any other focused widget, or none, lets it
    // go on.
    if (qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
        Messages.ShowMessage(
            TMessageKind::Information,
            "Cursor is currently active in a text box.\r\rPaste is not supported within text box areas on this "
            "screen (for validation reasons).\r\rIf you are trying to Paste previously copied items to the drawing "
            "then please click anywhere on the drawing first, in order to de-activate the current text box.");
        return false;
    }
    if (!CopyBufferFilled) {
        Messages.ShowMessage(TMessageKind::Information,
                             "Nothing to Paste. No item has been selected. \r\rFirst use the selection tool to draw "
                             "a rectangle around the selected items and then Cut or Copy the items to the "
                             "clipboard.");
        // The empty-buffer and mixed-mode refusals refresh the menus; the text-box refusal above
        // does not.
        UpdateDrawingMenuFromNetwork();
        return false;
    }
    // The clipboard's flag is the drawing's flag at copy time, so a copy made before a mode switch
    // on either drawing is refused here with one of the two messages below.
    const bool drawingIso = CurrentNetwork->IsometricDrawing;
    const bool clipboardIso = ClipboardNetwork->IsometricDrawing;
    if (!drawingIso && clipboardIso) {
        Messages.ShowMessage(TMessageKind::Information,
                             "Items cannot be pasted directly from an Isometric drawing onto a Standard "
                             "drawing.\r\rYou must either \r\rSwitch the current grid to Isometric "
                             "Drawing\r\rOR\r\rSwitch the original Isometric drawing to Standard drawing mode before "
                             "selecting the items you wish to copy.");
        UpdateDrawingMenuFromNetwork();
        return false;
    }
    if (drawingIso && !clipboardIso) {
        Messages.ShowMessage(TMessageKind::Information,
                             "Items cannot be pasted directly from an Standard drawing onto an Isometric "
                             "drawing.\r\rYou must either \r\rSwitch the current grid to Standard "
                             "Drawing\r\rOR\r\rSwitch the original Standard drawing to Isometric drawing mode before "
                             "selecting the items you wish to copy.");
        UpdateDrawingMenuFromNetwork();
        return false;
    }
    return true;
}

// The refusals and questions that look at the drawing; true when the paste may go on.
bool TNetworkForm::pasteAllowedOnDrawing()
{
    // The checks run in a fixed order: snapping the existing selection, then overlaps, then node,
    // pipe and text capacities, then fluid zones. The snap runs before any refusal, so the drawing
    // can change even when false is returned.
    TNetwork &n = *CurrentNetwork;
    const TNetwork &clip = *ClipboardNetwork;
    // A selection already on the drawing is set down where it stands.
    SetSelectedNodesXYSnapToGrid();
    if (n.ExistsAnyNodeOrPipeDrawingIssue()) {
        Messages.ShowMessage(TMessageKind::Information,
                             "Cannot paste current selection because the existing selected items need to\r\rbe "
                             "de-selected and placed on the drawing at their current position, \r\rhowever either a "
                             "node is currently placed on top of an existing node or \ra pipe from one of the nodes "
                             "now crosses over another node.\r\rPlease move the current selection to an area where "
                             "it can deselected\r\rwithout the above problem occuring.");
        return false;
    }
    // Zero or below means the combined count fits; for example 5 free texts plus 3 against a
    // maximum of 8 gives 0, which passes.
    const int nodeExcess = n.GetNodeCount() + clip.GetNodeCount() - TNetwork::MaxNodes;
    const int pipeExcess = n.GetPipeCount() + clip.GetPipeCount() - TNetwork::MaxPipes;
    const int textExcess = n.FreeTextsCount + clip.FreeTextsCount - TNetwork::MaxFreeTexts;
    if (nodeExcess > 0) {
        Messages.ShowMessage(TMessageKind::Information, CapacityText("nodes", "nodes", nodeExcess));
        return false;
    }
    if (pipeExcess > 0) {
        Messages.ShowMessage(TMessageKind::Information, CapacityText("pipes", "pipes", pipeExcess));
        return false;
    }
    if (textExcess > 0) {
        Messages.ShowMessage(TMessageKind::Information, CapacityText("text items", "text items", textExcess));
        return false;
    }
    // When the clipboard has more zones, yes copies its zones into the drawing and refreshes the
    // zone list and fluid display before the paste goes on; no refuses.
    if (clip.FluidZonesCount > n.FluidZonesCount) {
        if (!Messages.AskYesNo(TMessageKind::Confirmation,
                               "Cannot paste current selection because the system where the selection came from "
                               "has " +
                                   std::to_string(clip.FluidZonesCount) + " fluid zones and the current " +
                                   "system only has " + std::to_string(n.FluidZonesCount) + " fluid zones." +
                                   "\r\r" + "Do you wish to copy and update all fluid zones in the current system " +
                                   "and then proceed with the paste operation?"))
            return false;
        n.CopyFluidZonesFrom(clip);
        RefillFluidZoneList();
        UpdateFluidDisplay(true);
    }
    // The opposite case only asks, and no zones are copied; with equal counts neither question is
    // asked.
    if (n.FluidZonesCount > clip.FluidZonesCount &&
        !Messages.AskYesNo(TMessageKind::Confirmation,
                           "Current system has more fluid zones (" + std::to_string(n.FluidZonesCount) + ") " +
                               "than exist (" + std::to_string(clip.FluidZonesCount) + ") " +
                               "in the system where the selection occured." + "\r\r" +
                               "The pipes will be copied with their existing fluid zone id and this will determine " +
                               "their fluid zone in the current system (which may have different fluid proprties)." +
                               "\r\r" + "Proceed with the paste operation?"))
        return false;
    return true;
}

// Runs the checks that need no drawing, then the drawing checks, then merges the clipboard into
// the drawing as a new selection. The image is redrawn and the menus refreshed whether or not the
// paste went ahead, so a refusal that comes after the snap still shows the snapped selection.
void TNetworkForm::Paste1Click()
{
    if (CalculationRunning)
        return;
    if (!pasteAllowedBeforeDrawingChecks())
        return;
    TNetworkStates &s = NetworkStates;
    TNetwork &n = *CurrentNetwork;
    const bool pasted = pasteAllowedOnDrawing();
    if (pasted) {
        // The window goes into selection mode with the pasted items as the selection.
        SetSelectionMode();
        // Deselecting first leaves the added items as the only selection, so the move and the
        // extents below cover only them.
        n.DeselectItems();
        n.AddOnNetworkSelection(*ClipboardNetwork);
        n.MoveSelectedNodes(10, 10);
        // The extents are read after the shift of 10 in x and y, so the stored selection rectangle
        // matches where the pasted items now lie.
        n.GetMinMaxXYSelection(s.SelectionStartX, s.SelectionStartY, s.SelectionEndX, s.SelectionEndY, false);
        s.SelectionPasted = true;
        // Status 2 is accepted by Cut and the selection commands, but the buttons in
        // PastedSelectionLockedButtons and the whole Edit menu are disabled while the pasted
        // selection waits.
        s.SelectionStatus = 2;
        // Buttons are looked up by object name, and a name with no matching child is skipped.
        for (const char *name : PastedSelectionLockedButtons)
            if (auto *button = findChild<QToolButton *>(name))
                button->setEnabled(false);
        // Disabling the menu's own action greys out the whole Edit menu in the menu bar, not just
        // one entry.
        if (auto *edit = findChild<QMenu *>("Edit1"))
            edit->menuAction()->setEnabled(false);
        UpdateFluidDisplay(true);
    }
    RefreshScreenImageOnly(true);
    NetworkImage->repaint();
    if (pasted) {
        // The pasted items may lie where the view does not reach: then show the whole drawing.
        const int viewWidth = static_cast<int>(ViewWidth() / MetaFileScale);
        const int viewHeight = static_cast<int>(ViewHeight() / MetaFileScale);
        // The view in pixels divided by the scale gives drawing units. For example, 800 pixels at
        // scale 2 is 400 units, so with offset 100 the view spans x from 100 to 500; a selection
        // starting at 520 lies wholly outside and triggers zoom to fit. A partly visible selection
        // does not.
        if (s.SelectionEndX < MetaFileOffsetX || s.SelectionEndY < MetaFileOffsetY ||
            s.SelectionStartX > MetaFileOffsetX + viewWidth || s.SelectionStartY > MetaFileOffsetY + viewHeight)
            ZoomtoFitonScreen1Click();
    }
    // Called last, so the disabled Edit actions reflect SelectionStatus 2 and the filled buffer.
    UpdateDrawingMenuFromNetwork();
}

// --- Standard and isometric drawing -------------------------------------------------------

// Zooms to fit, then goes back to the scale the list showed before a whole-drawing change.
void TNetworkForm::zoomToFitKeepingScale(int ScaleItemIndex)
{
    // Zoom to fit can change the scale list; the saved index is put back first, and then the image
    // is rescaled from that index.
    ZoomtoFitonScreen1Click();
    ScaleComboBox1->setCurrentIndex(ScaleItemIndex);
    NetWorkImageRescaleFromIndex(ScaleItemIndex, 1, false);
}

// Does nothing while the solver runs or when the drawing is already isometric. The notice appears
// only when there are nodes and offers no way to cancel, and, as in Cut, the action log is cleared
// before the conversion.
void TNetworkForm::SetIsometricDrawingMode1Click()
{
    if (CalculationRunning)
        return;
    TNetwork &n = *CurrentNetwork;
    if (n.IsometricDrawing)
        return;
    if (n.GetNodeCount() > 0)
        Messages.ShowMessage(TMessageKind::Information,
                             "The current drawing on the standard grid will be transposed on to the isometric "
                             "grid.\r\rThe result will be a flat view of the current drawing on the isometric "
                             "plane.\r\rNote: The logical model remains the same and any elevation settings remain "
                             "unchanged.\r");
    // The scale is read before the conversion so that zoomToFitKeepingScale can return to it
    // afterwards.
    const int scaleItem = ScaleComboBox1->currentIndex();
    SetIsometricDrawingMode1->setChecked(true);
    SetStandardDrawingMode1->setChecked(false);
    ActionLog->Clear();
    n.RotateNormalDrawingToIso();
    zoomToFitKeepingScale(scaleItem);
    RefreshScreen(true);
}

void TNetworkForm::SetStandardDrawingMode1Click()
{
    if (CalculationRunning)
        return;
    TNetwork &n = *CurrentNetwork;
    if (!n.IsometricDrawing)
        return;
    if (n.GetNodeCount() > 0)
        Messages.ShowMessage(TMessageKind::Information,
                             "The current drawing on the isometric grid will be transposed on to the standard "
                             "square grid.\r\rVertical lines from the isometric grid will become diagonal lines on "
                             "the standard grid,\r\rsince Tessaran does not allow two nodes to appear at the same "
                             "point on the grid.\r\rThe result is a view from a very high overhead position where "
                             "the vertical pipes can still be seen.\r\rNote: The transformation does not produce an "
                             "exact plan view (where the vertical lines would not be seen).\r");
    const int scaleItem = ScaleComboBox1->currentIndex();
    SetIsometricDrawingMode1->setChecked(false);
    SetStandardDrawingMode1->setChecked(true);
    ActionLog->Clear();
    // Items copied from the isometric drawing would not fit the converted one.
    ClipboardNetwork->Clear();
    ClipboardNetwork->IsometricDrawing = n.IsometricDrawing;
    n.IsometricXRadAng = std::fabs(n.IsometricXRadAng);
    if (IsometricTankViewFromRight1->isChecked())
        IsometricTankViewFromRight1Click();
    n.RotateIsoDrawingToNormal();
    zoomToFitKeepingScale(scaleItem);
    RefreshScreen(true);
}

// Marks the system as updated since load, then switches mode through the menu handlers, which keep
// their own guards.
void TNetworkForm::ToolButtonIsometricClick()
{
    NetworkStates.SystemUpdatedSinceLoad = true;
    if (CurrentNetwork->IsometricDrawing)
        SetStandardDrawingMode1Click();
    else
        SetIsometricDrawingMode1Click();
}

// Left and right differ only in the sign of IsometricXRadAng, whose size is kept: -0.5 becomes
// 0.5. UpdateDrawingMenuFromNetwork reads the same sign, and treats zero as the left view.
void TNetworkForm::IsometricTankViewFromLeft1Click()
{
    IsometricTankViewFromLeft1->setChecked(true);
    IsometricTankViewFromRight1->setChecked(false);
    CurrentNetwork->IsometricXRadAng = std::fabs(CurrentNetwork->IsometricXRadAng);
    RefreshScreen(true);
}

// Both 0.5 and -0.5 become -0.5, so choosing the right view twice leaves it unchanged.
void TNetworkForm::IsometricTankViewFromRight1Click()
{
    IsometricTankViewFromLeft1->setChecked(false);
    IsometricTankViewFromRight1->setChecked(true);
    CurrentNetwork->IsometricXRadAng = -std::fabs(CurrentNetwork->IsometricXRadAng);
    RefreshScreen(true);
}

// --- Whole drawing -------------------------------------------------------------------------

void TNetworkForm::RotateMirror1Click()
{
    if (CalculationRunning)
        return;
    const int scaleItem = ScaleComboBox1->currentIndex();
    // false applies the mirror to the whole drawing; SelectionMirror1Click passes true to the same
    // network call.
    CurrentNetwork->RotateMirrorLeftRight(NetworkStates, false);
    zoomToFitKeepingScale(scaleItem);
    RefreshScreen(true);
}

void TNetworkForm::RotateInvert1Click()
{
    if (CalculationRunning)
        return;
    const int scaleItem = ScaleComboBox1->currentIndex();
    // The whole-drawing inversion, guarded and rezoomed the same way as the mirror above.
    CurrentNetwork->RotateFlipUpDown(NetworkStates, false);
    zoomToFitKeepingScale(scaleItem);
    RefreshScreen(true);
}

// --- The selection ---------------------------------------------------------------------------

bool TNetworkForm::selectionToTransform(const char *verb)
{
    // Shared guard for the four selection commands. Any non-zero SelectionStatus lets them go on,
    // including status 1, which Cut turns away; status 0 gives "Nothing to Mirror. No Items are
    // selected." with the verb filled in.
    if (CalculationRunning)
        return false;
    if (NetworkStates.SelectionStatus != 0)
        return true;
    Messages.ShowMessage(TMessageKind::Information, std::string("Nothing to ") + verb + ". No Items are selected. ");
    return false;
}

// A rotation, mirror or inversion changes the selection's extents (turning a 40 by 10 selection by
// 90 degrees gives 10 by 40), so they are read again into NetworkStates and SelectionMoveStart
// before the redraw.
void TNetworkForm::selectionTransformed()
{
    TNetworkStates &s = NetworkStates;
    CurrentNetwork->GetMinMaxXYSelection(s.SelectionStartX, s.SelectionStartY, s.SelectionEndX, s.SelectionEndY,
                                         false);
    // The drag of the selection starts from the new extents.
    SelectionMoveStart.SelectionStartX = s.SelectionStartX;
    SelectionMoveStart.SelectionStartY = s.SelectionStartY;
    SelectionMoveStart.SelectionEndX = s.SelectionEndX;
    SelectionMoveStart.SelectionEndY = s.SelectionEndY;
    RefreshScreen(true);
}

void TNetworkForm::SelectionRotate90Degrees1Click()
{
    if (!selectionToTransform("Rotate"))
        return;
    // The isometric and standard grids need separate rotations; the drawing's mode picks one, and
    // true limits the rotation to the selection.
    if (CurrentNetwork->IsometricDrawing)
        CurrentNetwork->RotateIsoDrawingPlus90Degrees(NetworkStates, true);
    else
        CurrentNetwork->RotateNormalDrawingPlus90Degrees(NetworkStates, true);
    selectionTransformed();
}

void TNetworkForm::SelectionRotate90Degrees2Click()
{
    if (!selectionToTransform("Rotate"))
        return;
    // The minus-90 counterpart, chosen by drawing mode in the same way.
    if (CurrentNetwork->IsometricDrawing)
        CurrentNetwork->RotateIsoDrawingMinus90Degrees(NetworkStates, true);
    else
        CurrentNetwork->RotateNormalDrawingMinus90Degrees(NetworkStates, true);
    selectionTransformed();
}

void TNetworkForm::SelectionMirror1Click()
{
    if (!selectionToTransform("Mirror"))
        return;
    CurrentNetwork->RotateMirrorLeftRight(NetworkStates, true);
    selectionTransformed();
}

void TNetworkForm::SelectionInvert1Click()
{
    if (!selectionToTransform("Invert"))
        return;
    CurrentNetwork->RotateFlipUpDown(NetworkStates, true);
    selectionTransformed();
}

} // namespace tessaran
