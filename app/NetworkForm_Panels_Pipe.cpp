// The pipe panel: the selected pipe's values, edited in place, and the
// buttons of the items it carries.
#include "app/NetworkForm.h"

#include "app/Action_Log_Class.h"
#include "app/NetworkForm_Panels.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"
#include "platform/Text_Lines.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/widgets/RightEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace tessaran {

namespace {

const QColor NormalColour(0xF1, 0xFA, 0xFF);
const QColor HighlightColour(0xFF, 0xFF, 0x00);

void paintPipePanel(QWidget *panel, const QColor &colour)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    panel->update();
}

QString pipeEntry(int id)
{
    char text[16];
    std::snprintf(text, sizeof text, "Pipe:%4d", id);
    return QString::fromLatin1(text);
}

bool hasDigit(const QString &text)
{
    for (QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

TPipe *selectedPipe(TNetwork *network, int id)
{
    if (!network || id < 1 || id > TNetwork::MaxPipes)
        return nullptr;
    return &network->GetPipe(id);
}

} // namespace

void TNetworkForm::UpdatePanelsPipe(int ThePipeId, bool Highlight)
{
    if (!CurrentNetwork || !BitBtnPump)
        return;
    TNetwork &n = *CurrentNetwork;
    const TConfigOptions &o = n.ConfigOptions;
    // Blocks the change signals of the listed controls for the rest of this function, so the
    // setText and setCurrentIndex calls below do not run the Change handlers and write the shown
    // values back into the pipe. The blockers are released when `blocked` goes out of scope, on
    // either return.
    const TPanelSignalBlock blocked({EditPipeName, RightEditPipeLength, RightEditPipeDiameter, RightEditPipeRoughness,
                                     MemoPipeNotes, ComboBoxPipeColors, ComboBoxPipeId, CheckBoxCalcFittings,
                                     CheckBoxCalcComponentPressure, CheckBoxCalcFlowControl, CheckBoxCalcPump});
    // An id above MaxPipes is treated as no pipe, so MaxPipes + 1 shows the empty, disabled panel.
    if (ThePipeId > TNetwork::MaxPipes)
        ThePipeId = 0;

    // 1. Unit labels, grey labels, the id list.
    LabelPipeLengthUnits->setText(QString::fromStdString(unitName(o.UnitOfLength)));
    LabelPipeDiameterUnits->setText(QString::fromStdString(unitName(o.UnitOfDiameter)));
    LabelPipeRoughnessUnits->setText(QString::fromStdString(unitName(o.UnitOfRoughness)));
    // The grey captions are cleared first, so a caption never keeps the previous pipe's text on
    // either path.
    for (QLabel *caption : {LabelPipeSize, LabelPipeMaterial, LabelPipeSchedule})
        SetCaptionText(caption, QString());
    // The id dropdown is rebuilt from the network on every call and pointed at its first entry, or
    // at none (-1) when the list is empty; step 4 then moves it to the shown pipe.
    std::vector<std::string> ids;
    n.GetTStringsOfPipeIdForDropdownList(ids);
    ComboBoxPipeId->clear();
    for (const std::string &entry : ids)
        ComboBoxPipeId->addItem(QString::fromStdString(entry));
    ComboBoxPipeId->setCurrentIndex(ComboBoxPipeId->count() > 0 ? 0 : -1);

    // These controls are enabled and disabled as one group. BitBtnPipeDefaults and
    // BitBtnAlterDefaults are handled on their own and are disabled on both paths.
    QWidget *const controls[] = {EditPipeName,         RightEditPipeLength,
                                 RightEditPipeDiameter, RightEditPipeRoughness,
                                 MemoPipeNotes,         BitBtnReversePipe,
                                 BitBtnPipeFittings,    BitBtnComponentPressure,
                                 BitBtnFlowControl,     BitBtnPump,
                                 CheckBoxCalcFittings,  CheckBoxCalcComponentPressure,
                                 CheckBoxCalcFlowControl, CheckBoxCalcPump,
                                 LabelInclude,          BitBtnPipeDiameter,
                                 BitBtnPipeMaterial,    BitBtnPipePopupMenu,
                                 ComboBoxPipeColors};
    // An id of 0 or below zeroes the values, disables the group and returns before GetPipe, so no
    // pipe is read.
    if (ThePipeId <= 0) {
        // 2. No pipe.
        EditPipeName->clear();
        RightEditPipeLength->setText("0");
        RightEditPipeDiameter->setText("0");
        RightEditPipeRoughness->setText("0");
        ComboBoxPipeColors->setCurrentIndex(0);
        SetCaptionText(LabelPipeMaterial, QString());
        SetNotesText(MemoPipeNotes, QString());
        for (QWidget *w : controls)
            w->setEnabled(false);
        BitBtnPipeDefaults->setEnabled(false);
        BitBtnAlterDefaults->setEnabled(false);
        TabControlLeftMenu->update();
        // repaint draws the panel at once, where update would only schedule it.
        PanelPipes->repaint();
        return;
    }

    TPipe &pipe = n.GetPipe(ThePipeId);
    // 3. Enabling by mode: in results mode only the buttons of items switched
    // on for the calculation open, read-only.
    for (QWidget *w : controls)
        w->setEnabled(!ResultsMode);
    BitBtnPipeDefaults->setEnabled(false);
    BitBtnAlterDefaults->setEnabled(false);
    const int fittings = pipe.GetFittingCountIncludingQuantities();
    // In results mode the whole group was just disabled. Each item button is enabled again only
    // when the pipe has that item and it is included: for example, 3 fittings with
    // FittingsUseInCalc false leave the fittings button disabled.
    if (ResultsMode) {
        BitBtnPump->setEnabled(pipe.PumpCount > 0 && pipe.PumpUseInCalc);
        BitBtnPipeFittings->setEnabled(fittings > 0 && pipe.FittingsUseInCalc);
        BitBtnComponentPressure->setEnabled(pipe.ComponentPressureCount > 0 && pipe.ComponentPressureUseInCalc);
        BitBtnFlowControl->setEnabled(pipe.FlowControlCount > 0 && pipe.FlowControlUseInCalc);
    }

    // 4. Highlight and id entry.
    paintPipePanel(PanelPipes,
                   Highlight && ThePipeId != NetworkStates.CurrentPanelPipeId ? HighlightColour : NormalColour);
    // The id is stored after the paint, so the comparison above sees the pipe shown before.
    // Showing the same pipe again with Highlight paints the normal colour, though the timer still
    // starts.
    NetworkStates.CurrentPanelPipeId = ThePipeId;
    // The lookup text comes from pipeEntry. When no entry matches, findText gives -1 and the
    // dropdown shows no selection.
    ComboBoxPipeId->setCurrentIndex(ComboBoxPipeId->findText(pipeEntry(ThePipeId)));

    // 5. Values.
    EditPipeName->setText(QString::fromStdString(pipe.Name));
    // Values are stored in metres and converted to the configured unit for display. The edit
    // handlers convert back from the same ConfigOptions unit.
    RightEditPipeLength->setText(QString::fromStdString(convertAndFormat(unt_m, o.UnitOfLength, pipe.Length_m)));
    RightEditPipeDiameter->setText(
        QString::fromStdString(convertAndFormat(unt_m, o.UnitOfDiameter, pipe.InnerDiameter_m)));
    RightEditPipeRoughness->setText(
        QString::fromStdString(formatFixed(6, convertUnit(unt_m, o.UnitOfRoughness, pipe.InnerRoughness_m))));
    // A colour index encodes colour and width together: index % 6 picks from PipeLineColors and
    // index / 6 from PipeLineWidths, giving at most 18 pairs. For example, index 8 is colour 2 at
    // width 1. With no match index 0 is shown, and with several matches the last one wins.
    // ComboBoxPipeColorsClick uses the same mapping.
    int colour = 0;
    for (int i = 0; i < ComboBoxPipeColors->count() && i < 18; ++i)
        if (PipeLineColors[static_cast<std::size_t>(i % 6)] == pipe.LineColor &&
            PipeLineWidths[static_cast<std::size_t>(i / 6)] == pipe.LineWidth)
            colour = i;
    ComboBoxPipeColors->setCurrentIndex(colour);
    SetCaptionText(LabelPipeSize, QString::fromStdString(pipe.getNominalDiameterLabelString(o.UnitOfDiameter)));
    SetCaptionText(LabelPipeMaterial, QString::fromStdString(pipe.Material));
    SetCaptionText(LabelPipeSchedule, QString::fromStdString(pipe.ScheduleClass));
    // Notes are kept as lines. They are joined and each CRLF is turned into LF; SetNotesText also
    // makes this the text an over-long entry falls back to.
    SetNotesText(MemoPipeNotes, QString::fromStdString(JoinLines(pipe.Notes)).replace("\r\n", "\n"));

    // 6. Item buttons: the count of items switched on; the Include box only
    // beside an item the pipe has.
    const auto item = [this](QPushButton *button, QCheckBox *box, int count, bool useInCalc) {
        // The button shows the count only when the item is included, otherwise 0: four excluded
        // fittings read "0". The checkbox appears only when the pipe has the item.
        button->setText(QString::number(count > 0 && useInCalc ? count : 0));
        box->setVisible(count > 0);
        box->setEnabled(count > 0 && !ResultsMode);
        box->setChecked(useInCalc);
    };
    // Pump, component pressure and flow control pass a count of 1 or 0, so their buttons read at
    // most 1. Only fittings show a real count, with quantities included.
    item(BitBtnPump, CheckBoxCalcPump, pipe.PumpCount > 0 ? 1 : 0, pipe.PumpUseInCalc);
    item(BitBtnPipeFittings, CheckBoxCalcFittings, fittings, pipe.FittingsUseInCalc);
    // The padding follows the same fitting count and becomes narrower from 10 upward.
    BitBtnPipeFittings->setStyleSheet(QString::fromLatin1(FittingsButtonPadding(fittings)));
    item(BitBtnComponentPressure, CheckBoxCalcComponentPressure, pipe.ComponentPressureCount > 0 ? 1 : 0,
         pipe.ComponentPressureUseInCalc);
    item(BitBtnFlowControl, CheckBoxCalcFlowControl, pipe.FlowControlCount > 0 ? 1 : 0, pipe.FlowControlUseInCalc);
    // The "Include" caption only when the pipe has an item.
    LabelInclude->setVisible(fittings + pipe.PumpCount + pipe.ComponentPressureCount + pipe.FlowControlCount > 0);
    // A newly shown pipe's panel flashes.
    if (Highlight)
        TimerPipePanelHighlight->start(500);
    // Show it at once.
    PanelPipes->repaint();
}

// Runs when TimerPipePanelHighlight fires, 500 ms after a highlighted show. It stops the timer so
// the panel is painted back only once.
void TNetworkForm::TimerPipePanelHighlightTimer()
{
    TimerPipePanelHighlight->stop();
    paintPipePanel(PanelPipes, NormalColour);
}

// --- pipe edits --------------------------------------------------------------------

void TNetworkForm::EditPipeNameChange()
{
    // Writes to the selected pipe (CurrentPipeIdSelected), not to CurrentPanelPipeId. The name is
    // cut to TNode::NameLength characters before it is stored.
    if (TPipe *pipe = selectedPipe(CurrentNetwork, NetworkStates.CurrentPipeIdSelected))
        pipe->Name = EditPipeName->text().left(TNode::NameLength).toStdString();
}

void TNetworkForm::MemoPipeNotesChange()
{
    TPipe *pipe = selectedPipe(CurrentNetwork, NetworkStates.CurrentPipeIdSelected);
    // When LimitNotesAtEntry refuses the change it has already put the earlier text back, so the
    // pipe's notes stay as they were.
    if (!pipe || !LimitNotesAtEntry(MemoPipeNotes, TNode::NotesLength))
        return;
    // The text is split into lines, with a trailing line break dropped, matching the JoinLines
    // used when filling.
    pipe->Notes = SplitLines(MemoPipeNotes->toPlainText().toStdString(), TTrailingBreak::IsDropped);
}

void TNetworkForm::RightEditPipeLengthChange()
{
    TPipe *pipe = selectedPipe(CurrentNetwork, NetworkStates.CurrentPipeIdSelected);
    bool valid = false;
    const double value = ReadRealFromEdit(RightEditPipeLength, valid, true, false);
    // Nothing is stored unless the reader reports the text valid and the text holds at least one
    // digit. The value is converted from the configured length unit to metres.
    if (pipe && valid && hasDigit(RightEditPipeLength->text()))
        pipe->Length_m = convertUnit(CurrentNetwork->ConfigOptions.UnitOfLength, unt_m, value);
}

void TNetworkForm::RightEditPipeDiameterChange()
{
    TPipe *pipe = selectedPipe(CurrentNetwork, NetworkStates.CurrentPipeIdSelected);
    bool valid = false;
    const double value = ReadRealFromEdit(RightEditPipeDiameter, valid, false, false);
    // An invalid text, or no selected pipe, leaves the stored diameter unchanged.
    if (!pipe || !valid)
        return;
    pipe->InnerDiameter_m = convertUnit(CurrentNetwork->ConfigOptions.UnitOfDiameter, unt_m, value);
    // After a new inner diameter the nominal size is recomputed when a size set is loaded. The
    // size caption is refreshed here because UpdatePanelsPipe does not run on this edit.
    if (PipeNominalSizeSet)
        TNetwork::SetNominalPipeSize(*PipeNominalSizeSet, *pipe);
    SetCaptionText(LabelPipeSize, QString::fromStdString(pipe->getNominalDiameterLabelString(
                                      CurrentNetwork->ConfigOptions.UnitOfDiameter)));
}

void TNetworkForm::RightEditPipeRoughnessChange()
{
    TPipe *pipe = selectedPipe(CurrentNetwork, NetworkStates.CurrentPipeIdSelected);
    bool valid = false;
    const double value = ReadRealFromEdit(RightEditPipeRoughness, valid, false, false);
    if (pipe && valid)
        pipe->InnerRoughness_m = convertUnit(CurrentNetwork->ConfigOptions.UnitOfRoughness, unt_m, value);
}

void TNetworkForm::ComboBoxPipeColorsClick(int Index)
{
    TPipe *pipe = selectedPipe(CurrentNetwork, NetworkStates.CurrentPipeIdSelected);
    // Rejects -1 (no selection) and any index past the 18 colour and width pairs before indexing
    // the arrays.
    if (!pipe || Index < 0 || Index >= 18)
        return;
    pipe->LineColor = PipeLineColors[static_cast<std::size_t>(Index % 6)];
    pipe->LineWidth = PipeLineWidths[static_cast<std::size_t>(Index / 6)];
    RefreshScreen(true);
}

// --- item buttons and Include boxes ------------------------------------------------

void TNetworkForm::BitBtnPipeFittingsClick()
{
    const int id = NetworkStates.CurrentPipeIdSelected;
    TPipe *pipe = selectedPipe(CurrentNetwork, id);
    if (!pipe)
        return;
    // The nominal size is brought up to date before the dialog, which receives
    // NominalDiameterMetric.
    if (PipeNominalSizeSet)
        TNetwork::SetNominalPipeSize(*PipeNominalSizeSet, *pipe);
    if (ItemDialogs)
        ItemDialogs->OpenFittingManager(
            pipe->FittingSet, id,
            pipe->GetPipeNameSizeInternalDiameterString(CurrentNetwork->ConfigOptions.UnitOfDiameter),
            pipe->NominalDiameterMetric, ResultsMode, EntryFitting);
    // The form is marked changed after the dialog whether or not anything was edited. The panel is
    // then reloaded without a flash.
    markChangedByDialog();
    UpdatePanelsPipe(id, false);
    RefreshScreen(true);
}

void TNetworkForm::BitBtnPumpClick()
{
    const int id = NetworkStates.CurrentPipeIdSelected;
    TPipe *pipe = selectedPipe(CurrentNetwork, id);
    if (!pipe)
        return;
    // A pipe with a flow control cannot get a pump, and the dialog is not opened.
    // BitBtnFlowControlClick refuses the opposite case, so neither dialog opens while the other
    // item is present.
    if (pipe->FlowControlCount >= 1) {
        info("Pump cannot be added on to a pipe with a Control Valve on. \r\rEither remove the Control Valve, or add "
             "the Pump to a different pipe.\r");
        return;
    }
    // Both flags are set by the dialog. With no ItemDialogs or PumpDatabase both stay false, and
    // the pump is left as it was.
    bool deletePump = false;
    bool saved = false;
    if (ItemDialogs && PumpDatabase)
        saved = ItemDialogs->PumpDataOpenForm(*PumpDatabase, pipe->Pump, id, *CurrentNetwork, deletePump, ResultsMode);
    if (saved || deletePump)
        markChangedByDialog();
    if (!ResultsMode) {
        // A pipe gets its pump by a save only: cancelling the editor on a
        // pipe without one leaves no pump without a curve behind.
        if (saved)
            pipe->PumpCount = 1;
        // The pump is removed only when the pipe had one, and the action log is cleared before the
        // removal.
        if (deletePump && pipe->PumpCount == 1) {
            ActionLog->Clear();
            pipe->RemovePump();
        }
    }
    UpdatePanelsPipe(id, false);
    // Only the image is refreshed here, where the other item handlers call RefreshScreen.
    RefreshScreenImageOnly(true);
}

void TNetworkForm::BitBtnComponentPressureClick()
{
    const int id = NetworkStates.CurrentPipeIdSelected;
    TPipe *pipe = selectedPipe(CurrentNetwork, id);
    if (!pipe)
        return;
    // Without ItemDialogs no dialog opens, but the panel and screen are still refreshed.
    if (ItemDialogs)
        ItemDialogs->ComponentPressureOpenForm(pipe->ComponentPressure, *pipe, id, *CurrentNetwork, ResultsMode);
    UpdatePanelsPipe(id, false);
    RefreshScreen(true);
}

void TNetworkForm::BitBtnFlowControlClick()
{
    const int id = NetworkStates.CurrentPipeIdSelected;
    TPipe *pipe = selectedPipe(CurrentNetwork, id);
    if (!pipe)
        return;
    // Refused for a pipe with a pump, which is the reverse of the check in BitBtnPumpClick.
    if (pipe->PumpCount > 0) {
        info("Control valve component cannot be added on to a pipe with a pump on. \r\rEither remove the pump, or "
             "add the control valve to a different pipe.\r\rNote: If the pump type is 'variable speed' then the flow "
             "can be set directly on the pump.");
        return;
    }
    if (ItemDialogs)
        ItemDialogs->FlowControlOpenForm(*CurrentNetwork, id, CurrentNetwork->ConfigOptions, ResultsMode);
    UpdatePanelsPipe(id, false);
    RefreshScreen(true);
}

namespace {

// Copies the checkbox state into the bool member named by `field` on the selected pipe. The four
// Include handlers differ only in the member and the box they pass.
void setUseInCalc(TNetwork *network, int id, bool TPipe::*field, const QCheckBox *box)
{
    if (TPipe *pipe = selectedPipe(network, id))
        pipe->*field = box->isChecked();
}

} // namespace

void TNetworkForm::CheckBoxCalcFittingsClick()
{
    setUseInCalc(CurrentNetwork, NetworkStates.CurrentPipeIdSelected, &TPipe::FittingsUseInCalc, CheckBoxCalcFittings);
    // The panel is reloaded so the item button's count follows the new state; unchecking fittings,
    // for example, shows 0.
    UpdatePanelsPipe(NetworkStates.CurrentPipeIdSelected, false);
    RefreshScreen(true);
}

void TNetworkForm::CheckBoxCalcComponentPressureClick()
{
    setUseInCalc(CurrentNetwork, NetworkStates.CurrentPipeIdSelected, &TPipe::ComponentPressureUseInCalc,
                 CheckBoxCalcComponentPressure);
    UpdatePanelsPipe(NetworkStates.CurrentPipeIdSelected, false);
    RefreshScreen(true);
}

void TNetworkForm::CheckBoxCalcFlowControlClick()
{
    setUseInCalc(CurrentNetwork, NetworkStates.CurrentPipeIdSelected, &TPipe::FlowControlUseInCalc,
                 CheckBoxCalcFlowControl);
    UpdatePanelsPipe(NetworkStates.CurrentPipeIdSelected, false);
    RefreshScreen(true);
}

void TNetworkForm::CheckBoxCalcPumpClick()
{
    setUseInCalc(CurrentNetwork, NetworkStates.CurrentPipeIdSelected, &TPipe::PumpUseInCalc, CheckBoxCalcPump);
    UpdatePanelsPipe(NetworkStates.CurrentPipeIdSelected, false);
    RefreshScreen(true);
}

void TNetworkForm::BitBtnReversePipeClick()
{
    // The link is reversed only for a valid selected id, but the screen is refreshed either way.
    if (selectedPipe(CurrentNetwork, NetworkStates.CurrentPipeIdSelected))
        CurrentNetwork->ReversePipeLink(NetworkStates.CurrentPipeIdSelected);
    RefreshScreen(true);
}

void TNetworkForm::PanelPipesClick()
{
    // A click on the panel with no pipe selected explains how to select one. With a pipe selected,
    // the click does nothing.
    if (NetworkStates.CurrentPipeIdSelected <= 0) {
        info("No pipe selected. Click on a pipe on the drawing to select it.");
        RefreshScreen(true);
    }
}

// Steps through pipe ids with wrap-around. Moving up from the first pipe, when the previous id is
// 0 or below, goes to the highest id. Moving down past the last pipe goes to GetNextPipeId(0).
void TNetworkForm::UpDownPipeClick(bool Up)
{
    TNetwork &n = *CurrentNetwork;
    const int current = NetworkStates.CurrentPipeIdSelected;
    int id = Up ? n.GetPreviousPipeId(current) : n.GetNextPipeId(current);
    if (id <= 0)
        id = Up ? n.GetHighestPipeId() : n.GetNextPipeId(0);
    // Only the selection changes here. RefreshScreen is left to show the newly selected pipe.
    NetworkStates.CurrentPipeIdSelected = id;
    RefreshScreen(true);
}

} // namespace tessaran
