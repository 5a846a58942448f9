// The edit grid's writes into the network: the in-cell edit, run on every
// keystroke, and the bulk update of one column of every listed row.

#include "dialogs/Pipe_Data_Form.h"

#include <cmath>
#include <exception>
#include <limits>

#include <QLineEdit>
#include <QTimer>
#include <QTableWidget>

#include "dialogs/Main_Window_Services.h"
#include "network/Network_Class.h"
#include "platform/qt/Dialog_Service.h"
#include "pumps/Form_Message.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/widgets/RightEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace tessaran {

namespace {

// Shown both when a typed number is refused and when a cell edit throws; tell gives it once
// however many keys ask for it before it appears.
const QString InvalidCellValueMessage =
    QStringLiteral("Value entered is not valid for this cell. The value will be reset.");
// Shown by nodePressure when a cell edit sets a pressure below the gauge equivalent of zero
// absolute; the pressure is then held at that limit.
const QString VacuumMessage =
    QStringLiteral("The pressure value is less than that of a perfect vacuum, i.e. < 0.0 bar absolute.\r\rThe  value "
                   "will be set to 0.0 bar absolute (or equivalent in other units).\r\r ");

// Whether the text writes a number with an exponent ("1e3"): the number
// boxes take plain digits only, so the grid's cells do too.
bool holdsExponent(const QString &text)
{
    // Any 'e' or 'E' anywhere in the text counts, so such a text is never accepted as a number in
    // a cell.
    return text.contains(QLatin1Char('e'), Qt::CaseInsensitive);
}

// A number typed into a cell or the update box, read as the item panel
// reads its boxes: "3,5" or "2,000" under a point separator is refused,
// never taken as 3.5 or 2.
double readTypedCellNumber(const QString &text, bool &valid, bool allowZero, bool allowNegative)
{
    // The number is read first and then overruled: a text holding the separator that is not the
    // user's own is refused whatever ReadRealFromEntry made of it.
    const std::string typed = text.toStdString();
    const double value = ReadRealFromEntry(typed, valid, allowZero, allowNegative, userDecimalSeparator());
    if (HoldsOtherDecimalSeparator(text, userDecimalSeparator())) {
        valid = false;
        // Callers go by valid; the -1.0 only stands for no number.
        return -1.0;
    }
    return value;
}

// A cell's number, judged as a number box judges its whole text: "1e3" is
// refused, never taken as 1000, and "+5" is not the 5 it would store.
double readCellNumber(const QString &text, bool &valid, bool allowNegative)
{
    // Zero is always allowed in a cell; only the negative sign depends on the column's rule.
    const double value = readTypedCellNumber(text, valid, true, allowNegative);
    // The check runs on the trimmed text, so " +5" is refused just as "+5" is.
    if (holdsExponent(text) || text.trimmed().startsWith(QLatin1Char('+')))
        valid = false;
    return value;
}

// The fixed conditions of the pump flow conversions.
constexpr double PumpFlowGaugePressure_bar = 0.0;
// The pump flow conversions use these fixed conditions and the std_15degC_101325Pa model, not the
// fluid's own pressure and temperature or the network's gas model, unlike valveFlow and
// nodeDemand.
constexpr double PumpFlowTemperature_K = 288.15;
constexpr double PumpFlowAtmosphere_bar_a = 1.01325;

// Converts a pump flow between any two flow or mass flow units, with density as the only fluid
// property used.
double PumpFlow(TUnit from, TUnit to, double value, double density)
{
    return convertFlowUnit(from, to, std_15degC_101325Pa, value, density, PumpFlowGaugePressure_bar,
                           PumpFlowTemperature_K, PumpFlowAtmosphere_bar_a);
}

// Cuts a cell text to at most the given number of characters before it is stored, so longer names
// are kept shortened, never refused.
std::string Left(const QString &text, int characters) { return text.left(characters).toStdString(); }

// An empty cell clears the item's notes; any other text becomes a single note holding the whole
// text.
std::vector<std::string> NotesFromCell(const QString &text)
{
    if (text.isEmpty())
        return {};
    return {text.toStdString()};
}

} // namespace

// --- Yes and no ----------------------------------------------------------------------------

bool TPipeDataForm::CheckCellValueYesNoString(const QString &Text, bool &Yes)
{
    // The No texts are tried first, and every comparison is a whole-text match ignoring case, so
    // "NO" is No but " No" with a space matches nothing and returns false.
    for (const char *no : {"No", "No (Not In Use)", "False", "n", "f"})
        if (Text.compare(QLatin1String(no), Qt::CaseInsensitive) == 0) {
            Yes = false;
            return true;
        }
    for (const char *yes : {"Yes", "True", "y", "t", ""})
        if (Text.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0) {
            Yes = true;
            return true;
        }
    return false;
}

QString TPipeDataForm::GetCellValueYesNoString(bool Yes)
{
    // "No (Not In Use)" is itself in the No list, so the texts this writes always read back to the
    // same answer.
    return Yes ? QStringLiteral("Yes") : QStringLiteral("No (Not In Use)");
}

bool TPipeDataForm::IsStringYesOrTrue(const QString &Text)
{
    bool yes = false;
    // Yes is only trusted when the text was recognised; an unknown text gives false, not a
    // default.
    return CheckCellValueYesNoString(Text, yes) && yes;
}

// --- Cell edit -----------------------------------------------------------------------------

void TPipeDataForm::cellTextEdited(QLineEdit *editor, int col, int row, const QString &text)
{
    // The first key of an entry: keep what the row and its item hold, for
    // an entry that ends refused.
    if (editor != entryEditor_ && network_) {
        // entryEditor_ is a QPointer, so once the editor is destroyed it is null and the next
        // editor's first key starts a new snapshot.
        entryEditor_ = editor;
        entryId_ = GetCellIdValue(row);
        entryRowTexts_.clear();
        for (int c = 0; c < StringGridData->columnCount(); ++c)
            entryRowTexts_ << cell(c, row);
        // Rows without an item id get only the text snapshot; refuseEntry then writes nothing back
        // into the network for them.
        if (entryId_ > 0) {
            if (isPipeTab())
                entryPipe_ = TPipeEntryValues::Of(network_->GetPipe(entryId_));
            else
                entryNode_ = TNodeEntryValues::Of(network_->GetNode(entryId_));
        }
    }
    // The typed text goes into the cell with the table's signals blocked, so the grid's own change
    // signals do not run a second edit for it.
    if (QTableWidgetItem *item = StringGridData->item(row, col)) {
        const QSignalBlocker blocker(StringGridData);
        item->setText(text);
    }
    // While editor_ is set, tell defers its messages and refuseEntry can make the editor
    // read-only; it is cleared as soon as the handling returns.
    editor_ = editor;
    StringGridDataSetEditText(col, row, text);
    editor_ = nullptr;
}

void TPipeDataForm::tell(TDialogKind kind, const QString &text)
{
    // Outside an editor's signal the message is shown at once.
    if (!editor_) {
        Dialogs().ShowMessage(kind, text, this);
        return;
    }
    // Keys typed before the message shows give it once.
    if (waitingMessages_.contains(text))
        return;
    waitingMessages_ << text;
    // The zero-delay timer runs the message after the editor's signal has returned; the text
    // leaves the waiting list only once ShowMessage has returned, so repeats asked for meanwhile
    // are dropped.
    QTimer::singleShot(0, this, [this, kind, text] {
        Dialogs().ShowMessage(kind, text, this);
        waitingMessages_.removeOne(text);
    });
}

// Maps a column of the current tab to how typing in it is handled; None columns, such as the id in
// column 0 and the nominal size that pipeDiameter writes, are put back on every key.
TPipeDataForm::TCellRule TPipeDataForm::cellRule(int col) const
{
    const int t = tab();
    switch (t) {
    case TabPipes:
        switch (col) {
        case 1:
        case 3:
        case 4:
        case 8: return TCellRule::Text;
        case 5:
        case 6:
        case 7: return TCellRule::Numeric;
        default: return TCellRule::None;
        }
    case TabTanks:
    case TabEndPressures:
    case TabNodes: {
        // End pressure rows have one value column fewer than tanks and nodes, so their notes sit
        // in column 5 rather than 6.
        const int notes = t == TabEndPressures ? 5 : 6;
        if (col == 2 || col == notes)
            return TCellRule::Text;
        if (col == 3)
            return TCellRule::NumericNegative;
        if (t == TabTanks)
            return col == 4 ? TCellRule::Numeric : col == 5 ? TCellRule::NumericNegative : TCellRule::None;
        if (t == TabEndPressures)
            return col == 4 ? TCellRule::NumericNegative : TCellRule::None;
        return col == 4 || col == 5 ? TCellRule::Numeric : TCellRule::None;
    }
    default: break;
    }
    // The item tabs: pipe name, diameter, item name, values, use flag.
    if (col == 1 || col == 4)
        return TCellRule::Text;
    if (col == 3)
        return TCellRule::Numeric;
    // Valves of fixed flow and pumps of fixed flow show flow in two columns (5 and 6), which moves
    // their use flag to column 7; curve pumps have it in column 8, the other item tabs in column
    // 6. For a PRV: value in 5, use flag in 6.
    const bool twoValues = t == TabFCVs || t == TabPumpsFixedFlow;
    const int useColumn = t == TabPumpsCurve ? 8 : twoValues ? 7 : 6;
    if (col == useColumn)
        return TCellRule::YesNo;
    if (col == 5 || (twoValues && col == 6))
        return TCellRule::Numeric;
    return TCellRule::None;
}

// Judges the cell's text after each key: rows with an item id are written into the network by the
// column's rule, other rows refuse any text, and the screen is refreshed either way.
void TPipeDataForm::StringGridDataSetEditText(int ACol, int ARow, const QString &Value)
{
    if (!network_)
        return;
    try {
        // GetCellIdValue gives 0 for title, units and any row whose first cell is not a positive
        // integer.
        const int id = GetCellIdValue(ARow);
        if (id > 0) {
            const TCellRule rule = cellRule(ACol);
            if (rule == TCellRule::None) {
                putBack(ACol, ARow);
            } else if (rule == TCellRule::Numeric || rule == TCellRule::NumericNegative) {
                bool valid = false;
                const double value = readCellNumber(Value, valid, rule == TCellRule::NumericNegative);
                // A number on its way ("1.", a lone "-" where the cell
                // takes negatives) is judged when the editor closes.
                const std::string typed = Value.toStdString();
                // A leading '-' in a column that takes no negatives never counts as a number still
                // being typed, so it is refused at once.
                const bool signAllowed = rule == TCellRule::NumericNegative || !Value.startsWith(QLatin1Char('-'));
                if (valid) {
                    // Every accepted keystroke is written: typing "12" writes 1, then 12, into the
                    // item.
                    applyCellRule(ACol, ARow, id, Value, value);
                    keepWrittenText(ACol, ARow);
                } else if (Value.isEmpty() || (!isPipeTab() && Value == QStringLiteral("-")) ||
                           (signAllowed && !holdsExponent(Value) && IsRealTextBeingTyped(typed, userDecimalSeparator()))) {
                    // Typing goes on.
                } else {
                    // refuseEntry restores the whole row and its item from the snapshot taken at
                    // the entry's first key.
                    refuseEntry(ARow);
                }
            } else {
                // Text and yes/no columns pass the text with a dummy value of 0, which
                // applyCellRule does not use for them.
                applyCellRule(ACol, ARow, id, Value, 0);
                keepWrittenText(ACol, ARow);
            }
        } else if (!Value.isEmpty()) {
            tell(TDialogKind::Confirmation, QStringLiteral("This cell cannot be edited."));
            putBack(ACol, ARow);
        }
        mainWindow_.RefreshScreen(true);
    } catch (const std::exception &) {
        tell(TDialogKind::Confirmation, InvalidCellValueMessage);
        refillKeepingFilter();
        mainWindow_.RefreshScreen(true);
        StringGridData->viewport()->update();
    }
}

// Columns that are not numeric always pass, so only numeric cells can be refused when their editor
// closes.
bool TPipeDataForm::readsAsCellNumber(int col, const QString &text) const
{
    const TCellRule rule = cellRule(col);
    if (rule != TCellRule::Numeric && rule != TCellRule::NumericNegative)
        return true;
    bool valid = false;
    readCellNumber(text, valid, rule == TCellRule::NumericNegative);
    return valid;
}

void TPipeDataForm::refuseEntry(int row)
{
    // The item is restored only while the row still shows the item the entry began on, so a grid
    // refilled or filtered in between never gets another item's values.
    const int id = entryId_;
    if (network_ && id > 0 && id == GetCellIdValue(row)) {
        if (isPipeTab())
            entryPipe_.PutBack(network_->GetPipe(id));
        else
            entryNode_.PutBack(network_->GetNode(id));
        for (int c = 0; c < entryRowTexts_.size(); ++c)
            setCell(c, row, entryRowTexts_[c]);
        // Keeps putBack in step with the restored row, so a later None or bad key returns the
        // restored text, not the refused one.
        if (row == selectedRow_)
            savedCellText_ = cell(selectedColumn_, row);
        mainWindow_.RefreshScreen(true);
    }
    // Keys typed before the message is answered belong to the refused
    // entry: they must not go on into the restored text ("-5" giving
    // 100.0005) nor start a new entry. The editor closes with the message.
    if (editor_)
        editor_->setReadOnly(true);
    // What is typed after the message is a new entry, judged on its own.
    entryEditor_ = nullptr;
    // The message is deferred when editor_ is set, since a box shown at once would take the focus
    // from the editor.
    tell(TDialogKind::Confirmation, InvalidCellValueMessage);
}

void TPipeDataForm::cellEditorClosed(QLineEdit *editor, int col, int row)
{
    // Ignores editors that are not the current entry's, including one whose entry was already
    // refused, since refuseEntry clears entryEditor_.
    if (!editor || editor != entryEditor_)
        return;
    const QString text = cell(col, row);
    // A number that reads, such as "5", or a row without an item ends the entry quietly; an
    // unfinished text such as "1." or "-" is refused here.
    if (readsAsCellNumber(col, text) || GetCellIdValue(row) <= 0) {
        entryEditor_ = nullptr;
        return;
    }
    // The editor is on its way out: the message waits for it to go.
    editor_ = editor;
    refuseEntry(row);
    editor_ = nullptr;
}

// A cell put back after a later bad key shows the value last written
// into the item, not the text it had before the edit began.
void TPipeDataForm::keepWrittenText(int col, int row)
{
    // Only the selected cell's saved text matters, since putBack restores from savedCellText_.
    if (col == selectedColumn_ && row == selectedRow_)
        savedCellText_ = cell(col, row);
}

const TFluid &TPipeDataForm::nodeFluid(int nodeId) const
{
    // A node whose zone index is outside 1 to MaxFluidZones uses zone 1's fluid.
    int zone = network_->GetNodeFluidZoneIndex(nodeId);
    if (zone < 1 || zone > TNetwork::MaxFluidZones)
        zone = 1;
    return network_->FluidZones[static_cast<std::size_t>(zone)].Fluid;
}

void TPipeDataForm::applyCellRule(int col, int row, int id, const QString &text, double value)
{
    // Converts an accepted cell into the item's stored units and marks the network changed;
    // columns with no write return without marking it.
    const TConfigOptions &o = network_->ConfigOptions;
    const int t = tab();

    // Node tabs write into the node; every other tab writes into the pipe of the row's id.
    if (!isPipeTab()) {
        TNode &node = network_->GetNode(id);
        const int notes = t == TabEndPressures ? 5 : 6;
        if (col == 2)
            node.Name = Left(text, 20);
        else if (col == notes)
            node.Notes = NotesFromCell(text);
        else if (col == 3)
            node.Elevation_m = convertUnit(o.UnitOfElevation, unt_m, value);
        else if (t == TabTanks && col == 4)
            node.LiquidLevel_m = convertUnit(o.UnitOfLiquidLevel, unt_m, value);
        else if ((t == TabTanks && col == 5) || (t == TabEndPressures && col == 4))
            nodePressure(node, id, value, col, row, true);
        else if (t == TabNodes && (col == 4 || col == 5))
            nodeDemand(node, id, value, col == 4);
        else
            return;
        // Reached only after a write; columns that match none of the branches return before this.
        markChanged();
        return;
    }

    TPipe &pipe = network_->GetPipe(id);
    // Column 1 is the pipe name on every pipe-based tab.
    if (col == 1) {
        pipe.Name = Left(text, 20);
        markChanged();
        return;
    }
    if (t == TabPipes) {
        switch (col) {
        case 3: pipe.Material = Left(text, 40); break;
        case 4: pipe.ScheduleClass = Left(text, 20); break;
        case 5: pipeDiameter(pipe, id, value, row, 2); break;
        case 6: pipe.InnerRoughness_m = convertUnit(o.UnitOfRoughness, unt_m, value); break;
        case 7: pipe.Length_m = convertUnit(o.UnitOfLength, unt_m, value); break;
        case 8: pipe.Notes = NotesFromCell(text); break;
        default: return;
        }
        markChanged();
        return;
    }
    // On the item tabs column 3 is the pipe diameter, with the nominal size written back into
    // column 2 as on the pipes tab.
    if (col == 3) {
        pipeDiameter(pipe, id, value, row, 2);
        markChanged();
        return;
    }
    // An empty cell is skipped here although CheckCellValueYesNoString reads it as Yes; a
    // recognised text is rewritten in the standard form, so "t" shows as "Yes".
    if (cellRule(col) == TCellRule::YesNo) {
        if (text.isEmpty())
            return;
        bool yes = false;
        if (!CheckCellValueYesNoString(text, yes)) {
            putBack(col, row);
            return;
        }
        setUseFlag(pipe, yes);
        setCell(col, row, GetCellValueYesNoString(yes));
        markChanged();
        return;
    }
    // The pipe's fluid density is used by the pressure and head conversions below.
    const double density = network_->GetPipeFluid(id).density_kgs_m3;
    switch (t) {
    case TabFCVs:
    case TabPRVs:
    case TabBPVs:
        if (col == 4)
            pipe.FlowControl.Name = Left(text, 20);
        else if (t == TabFCVs)
            valveFlow(pipe, id, value, col == 6, row, true);
        else
            pipe.FlowControl.RegulatedPressure_Bar_g =
                convertPressure(o.UnitOfSurfacePressure, unt_Bar_G, value, o.Atmosphere_bar_a, density);
        break;
    case TabCvValues:
    case TabKvValues:
    case TabFixedLosses: {
        // Whether the fixed loss is converted to metres of water or metres of the fluid follows
        // the item's own stored flag.
        TComponentPressure &component = pipe.ComponentPressure;
        if (col == 4)
            component.Name = Left(text, 20);
        else if (t == TabCvValues)
            component.Cv = value;
        else if (t == TabKvValues)
            component.Kv = value;
        else
            component.FixedPressureLoss_mHd = convertHeadPressureUnit(
                o.UnitOfPressureLoss, component.SetPressureLoss_Stored_mH2O ? unt_m_H2O : unt_m_hd_fluid, value,
                density);
        break;
    }
    case TabPumpsFixedFlow:
    case TabPumpsFixedHead:
    case TabPumpsCurve: {
        TPump &pump = pipe.Pump;
        if (col == 4)
            pump.Name = Left(text, 20);
        else if (t == TabPumpsFixedFlow)
            pumpFlow(pipe, id, value, col == 6, row, true);
        else if (t == TabPumpsFixedHead)
            pump.SetFixedHead_FluidHead_m =
                convertPressureUnit(o.UnitOfPressureLoss, pump.SetFixedHead_Stored_mH2O ? unt_m_H2O : unt_m_hd_fluid,
                                    value, o.Atmosphere_bar_a, density);
        else {
            // Speed and impeller diameter of a curve pump are changed in the
            // pump data editor or by a bulk update.
            putBack(col, row);
            // Nothing is written, so the network is not marked as changed.
            return;
        }
        break;
    }
    default: return;
    }
    markChanged();
}

// Outer diameter follows from the inner one and the unchanged wall: an inner diameter of 0.1 m
// with a 0.005 m wall gives 0.11 m. A row of -1, as from the bulk update, skips writing the
// nominal size cell.
void TPipeDataForm::pipeDiameter(TPipe &pipe, int, double value, int row, int nominalColumn)
{
    const TUnit unit = network_->ConfigOptions.UnitOfDiameter;
    pipe.InnerDiameter_m = convertUnit(unit, unt_m, value);
    pipe.OuterDiameter_m = pipe.InnerDiameter_m + 2.0 * pipe.WallThickness_m;
    TNetwork::SetNominalPipeSize(mainWindow_.PipeNominalSizeSet(), pipe);
    if (row >= 0)
        setCell(nominalColumn, row, QString::fromStdString(pipe.getNominalDiameterString(unit)));
}

void TPipeDataForm::nodePressure(TNode &node, int nodeId, double value, int col, int row, bool vacuumLimit)
{
    const TConfigOptions &o = network_->ConfigOptions;
    const double density = nodeFluid(nodeId).density_kgs_m3;
    // Through the atmosphere, so that an absolute display unit converts too.
    node.Surface_Pressure_Bar_g = convertPressure(o.UnitOfSurfacePressure, unt_Bar_G, value, o.Atmosphere_bar_a, density);
    if (!vacuumLimit)
        return;
    // The limit is 0 bar absolute expressed in bar gauge through the network's atmosphere; the
    // bulk update passes vacuumLimit false, so it neither clamps nor tells.
    const double limit = convertPressure(unt_Bar_A, unt_Bar_G, 0, o.Atmosphere_bar_a, density);
    if (node.Surface_Pressure_Bar_g < limit) {
        tell(TDialogKind::Information, VacuumMessage);
        node.Surface_Pressure_Bar_g = limit;
        // The cell is rewritten with the clamped value in the display unit, replacing what was
        // typed.
        setCell(col, row,
                QString::fromStdString(convertPressureAndFormat(unt_Bar_G, o.UnitOfSurfacePressure, limit,
                                                                o.Atmosphere_bar_a, density)));
    }
}

// supply picks the in-flow (supply) field, otherwise the discharge field; the node's flow type is
// set to the kind stored so the derived equivalents start from it.
void TPipeDataForm::nodeDemand(TNode &node, int nodeId, double value, bool supply)
{
    const TConfigOptions &o = network_->ConfigOptions;
    const TFluid &fluid = nodeFluid(nodeId);
    const auto flow = [&](TUnit from, TUnit to) {
        return convertFlowUnit(from, to, o.GasFlowTemperaturePressureModel, value, fluid.density_kgs_m3,
                               fluid.pressure_bar_g, fluid.degrees_K, o.Atmosphere_bar_a);
    };
    // In an all-gas network the value is read in the gas flow unit and stored as standard cubic
    // metres per hour; otherwise it is read in the flow unit and stored in m3/s.
    if (network_->IsAllGasSystem()) {
        node.JointDemandUseFlowType = GasFlow;
        (supply ? node.JointSupply_SCMH : node.JointDischarge_SCMH) = flow(o.UnitOfGasFlow, unt_SCMH);
    } else {
        node.JointDemandUseFlowType = VolumeFlow;
        (supply ? node.JointSupply_m3s : node.JointDischarge_m3s) = flow(o.UnitOfFlow, unt_m3_sec);
    }
    // The other flow forms of the node are then derived from the one just written.
    node.SetAllJointInFlowOutFlowVolumetricMassAndGasFlowsEquivalent(fluid, o.Atmosphere_bar_a,
                                                                     o.GasFlowTemperaturePressureModel);
}

void TPipeDataForm::valveFlow(TPipe &pipe, int pipeId, double value, bool massFlow, int row, bool writeOtherCell)
{
    const TConfigOptions &o = network_->ConfigOptions;
    const TFluid &fluid = network_->GetPipeFluid(pipeId);
    const bool allGas = network_->IsAllGasSystem();
    const TUnit flowUnit = allGas ? o.UnitOfGasFlow : o.UnitOfFlow;
    const auto flow = [&](TUnit from, TUnit to, double v) {
        return convertFlowUnit(from, to, o.GasFlowTemperaturePressureModel, v, fluid.density_kgs_m3,
                               fluid.pressure_bar_g, fluid.degrees_K, o.Atmosphere_bar_a);
    };
    TFlowControl &valve = pipe.FlowControl;
    // The mass flow column wins even in a gas network; otherwise the gas or volume form is chosen
    // by the network.
    if (massFlow) {
        valve.FlowControlFlowType = MassFlow;
        valve.FlowControl_kgs = flow(o.UnitOfMassFlow, unt_kg_sec, value);
    } else if (allGas) {
        valve.FlowControlFlowType = GasFlow;
        valve.FlowControl_SCMH = flow(o.UnitOfGasFlow, unt_SCMH, value);
    } else {
        valve.FlowControlFlowType = VolumeFlow;
        valve.FlowControl_m3s = flow(o.UnitOfFlow, unt_m3_sec, value);
    }
    // The mass flow is derived here, and the other column is written from it, not from the typed
    // value.
    valve.SetEquivalentFlowAndMassFlowRate(fluid, o.Atmosphere_bar_a, o.GasFlowTemperaturePressureModel);
    if (!writeOtherCell)
        return;
    // Editing the mass flow rewrites column 5 in the gas or liquid flow unit; editing the flow
    // rewrites column 6 in the mass flow unit, both with 4 decimals.
    if (massFlow)
        setCell(5, row, QString::fromStdString(formatFixed(4, flow(unt_kg_sec, flowUnit, valve.FlowControl_kgs))));
    else
        setCell(6, row,
                QString::fromStdString(formatFixed(4, flow(unt_kg_sec, o.UnitOfMassFlow, valve.FlowControl_kgs))));
}

void TPipeDataForm::pumpFlow(TPipe &pipe, int pipeId, double value, bool massFlow, int row, bool writeOtherCell)
{
    const TConfigOptions &o = network_->ConfigOptions;
    const double density = network_->GetPipeFluid(pipeId).density_kgs_m3;
    const TUnit from = massFlow ? o.UnitOfMassFlow : o.UnitOfFlow;
    TPump &pump = pipe.Pump;
    // The mass flow is the primary value; the volume flow is always derived from it, whichever
    // column was typed.
    pump.SetFlowRate_kgs = PumpFlow(from, unt_kg_sec, value, density);
    pump.SetFlowRate_m3s = PumpFlow(unt_kg_sec, unt_m3_sec, pump.SetFlowRate_kgs, density);
    if (writeOtherCell) {
        const TUnit other = massFlow ? o.UnitOfFlow : o.UnitOfMassFlow;
        // The other column is converted straight from the typed value rather than from the stored
        // mass flow.
        setCell(massFlow ? 5 : 6, row, QString::fromStdString(formatFixed(4, PumpFlow(from, other, value, density))));
    }
}

// Each item tab has its own use flag on the pipe; the pipes tab and the node tabs have none, so
// nothing is set for them.
void TPipeDataForm::setUseFlag(TPipe &pipe, bool yes)
{
    switch (tab()) {
    case TabFCVs:
    case TabPRVs:
    case TabBPVs: pipe.FlowControlUseInCalc = yes; break;
    case TabCvValues:
    case TabKvValues:
    case TabFixedLosses: pipe.ComponentPressureUseInCalc = yes; break;
    case TabPumpsFixedFlow:
    case TabPumpsFixedHead:
    case TabPumpsCurve: pipe.PumpUseInCalc = yes; break;
    default: break;
    }
}

// --- Bulk update ---------------------------------------------------------------------------

void TPipeDataForm::BitBtnUpdateRowsClick()
{
    // Asks first; the grid is disabled while the rows are written so no cell edit runs in between.
    if (!network_)
        return;
    const QString column = ComboBoxUpdateColumn->currentText();
    const QString value = EditUpdateValue->text();
    if (!Dialogs().AskYesNo(TDialogKind::Confirmation,
                            QStringLiteral("Confirm update of ALL rows listed in edit grid.\r\rSet ") + column +
                                QStringLiteral(" = ") + value + QStringLiteral(" ?") + QStringLiteral("\r"),
                            this))
        return;
    TFormMessageShown wait(QStringLiteral("Updating Rows in Edit Grid... \r\rPlease Wait..."), this);
    StringGridData->setEnabled(false);
    bool valid = true;
    try {
        UpdateStringGridForSelectedTabAndUpdateColumn(valid);
    } catch (const std::exception &error) {
        // The rows written before the error stay written and are shown.
        wait.Close();
        Dialogs().ShowMessage(TDialogKind::Error,
                              QStringLiteral("Update column ") + column + QStringLiteral(" = ") + value +
                                  QStringLiteral(" failed.\r\r") + QString::fromStdString(error.what()),
                              this);
        refillKeepingFilter();
        StringGridData->setEnabled(true);
        return;
    }
    // With an active filter the grid is refilled and filtered again; otherwise the filter is
    // switched off and CheckBoxFilterClick rebuilds the grid.
    if (valid) {
        if (CheckBoxFilter->isChecked() && !EditShowValue->text().trimmed().isEmpty()) {
            refillKeepingFilter();
        } else {
            if (CheckBoxFilter->isChecked())
                CheckBoxFilter->setChecked(false);
            CheckBoxFilterClick();
        }
    } else {
        wait.Close();
        Dialogs().ShowMessage(TDialogKind::Confirmation,
                              QStringLiteral("Update column ") + column + QStringLiteral(" = ") + value +
                                  QStringLiteral(" is not valid.") + QStringLiteral("\r\r") +
                                  QStringLiteral("Please correct the value and try again.") + QStringLiteral("\r"),
                              this);
    }
    StringGridData->setEnabled(true);
}

void TPipeDataForm::UpdateStringGridForSelectedTabAndUpdateColumn(bool &Valid)
{
    Valid = true;
    const int choice = ComboBoxUpdateColumn->currentIndex();
    // Rows 0 and 1 are the title and units rows; the loop also ends as soon as one row sets Valid
    // false.
    for (int row = 2; row < StringGridData->rowCount() && Valid; ++row)
        if (GetCellIdValue(row) > 0)
            UpdateValueForSelectedTabAndColumnAndRow(tab(), choice, Valid, row);
}

void TPipeDataForm::UpdateValueForSelectedTabAndColumnAndRow(int Tab, int Choice, bool &Valid, int Row)
{
    // A row without an item id is skipped and leaves Valid as it was.
    const int id = GetCellIdValue(Row);
    if (id <= 0 || !network_)
        return;
    const TConfigOptions &o = network_->ConfigOptions;
    const QString text = EditUpdateValue->text();
    const QString choice = ComboBoxUpdateColumn->itemText(Choice);
    // Every read sets Valid, so one bad value ends the whole bulk update.
    const auto number = [&](bool allowZero, bool allowNegative) {
        bool valid = false;
        const double value = readTypedCellNumber(text, valid, allowZero, allowNegative);
        Valid = valid;
        return value;
    };
    // Column choices are told apart by their list text, not by their index.
    const bool isName = choice.endsWith(QStringLiteral("Name"));
    const bool isUse = choice == QStringLiteral("Used in Model");

    if (Tab == TabTanks || Tab == TabEndPressures || Tab == TabNodes) {
        TNode &node = network_->GetNode(id);
        const bool elevation = choice == QStringLiteral("Elevation");
        // On the node tabs zero is allowed everywhere and a negative value only for elevation.
        const double value = number(true, elevation);
        if (!Valid)
            return;
        if (elevation)
            node.Elevation_m = convertUnit(o.UnitOfElevation, unt_m, value);
        else if (choice == QStringLiteral("Liquid Level"))
            node.LiquidLevel_m = convertUnit(o.UnitOfLiquidLevel, unt_m, value);
        else if (choice == QStringLiteral("Surface Press.") || choice == QStringLiteral("End Pressure"))
            nodePressure(node, id, value, -1, -1, false);
        else
            nodeDemand(node, id, value, choice == QStringLiteral("In-Flow Demand"));
        markChanged();
        return;
    }

    TPipe &pipe = network_->GetPipe(id);
    if (isUse) {
        bool yes = false;
        // Here an empty update text counts as Yes, unlike an emptied cell.
        Valid = CheckCellValueYesNoString(text, yes);
        if (!Valid)
            return;
        setUseFlag(pipe, yes);
        markChanged();
        return;
    }
    if (isName) {
        // Which item's name is written follows from the tab; any tab not named above writes the
        // pump's name.
        const std::string name = Left(text, 20);
        if (Tab == TabFCVs || Tab == TabPRVs || Tab == TabBPVs)
            pipe.FlowControl.Name = name;
        else if (Tab == TabCvValues || Tab == TabKvValues || Tab == TabFixedLosses)
            pipe.ComponentPressure.Name = name;
        else
            pipe.Pump.Name = name;
        markChanged();
        return;
    }
    // Every other pipe-side column refuses zero and negative values, unlike the cell edit, which
    // allows zero.
    const double value = number(false, false);
    if (!Valid)
        return;
    const double density = network_->GetPipeFluid(id).density_kgs_m3;
    switch (Tab) {
    case TabPipes:
        // Any pipes-tab choice other than Diameter or Roughness writes the length.
        if (choice == QStringLiteral("Diameter"))
            // As the cell edit: the outer diameter and nominal size follow.
            pipeDiameter(pipe, id, value, -1, 2);
        else if (choice == QStringLiteral("Roughness"))
            pipe.InnerRoughness_m = convertUnit(o.UnitOfRoughness, unt_m, value);
        else
            pipe.Length_m = convertUnit(o.UnitOfLength, unt_m, value);
        break;
    // The other flow cell is not written, since the grid is refilled after the update.
    case TabFCVs: valveFlow(pipe, id, value, choice == QStringLiteral("Mass Flow Rate"), Row, false); break;
    case TabPRVs:
    case TabBPVs:
        pipe.FlowControl.RegulatedPressure_Bar_g =
            convertPressure(o.UnitOfSurfacePressure, unt_Bar_G, value, o.Atmosphere_bar_a, density);
        break;
    case TabCvValues: pipe.ComponentPressure.Cv = value; break;
    case TabKvValues: pipe.ComponentPressure.Kv = value; break;
    case TabFixedLosses:
        pipe.ComponentPressure.FixedPressureLoss_mHd = convertHeadPressureUnit(
            o.UnitOfPressureLoss, pipe.ComponentPressure.SetPressureLoss_Stored_mH2O ? unt_m_H2O : unt_m_hd_fluid,
            value, density);
        break;
    case TabPumpsFixedFlow: pumpFlow(pipe, id, value, choice == QStringLiteral("Mass Flow"), Row, false); break;
    case TabPumpsFixedHead:
        pipe.Pump.SetFixedHead_FluidHead_m = convertHeadPressureUnit(
            o.UnitOfPressureLoss, pipe.Pump.SetFixedHead_Stored_mH2O ? unt_m_H2O : unt_m_hd_fluid, value, density);
        break;
    case TabPumpsCurve: {
        TPump &pump = pipe.Pump;
        if (choice == QStringLiteral("Speed")) {
            // The speed is truncated, not rounded: 1450.7 gives 1450, and 0.9 gives 0, which is
            // refused.
            const double speed = std::trunc(value);
            if (speed < 1 || speed > std::numeric_limits<std::int32_t>::max()) {
                Valid = false;
                return;
            }
            pump.Speed_rpm = static_cast<std::int32_t>(speed);
        } else {
            // In the column's unit, the unit the grid shows the diameter in.
            pump.ImpellerDiameter_m = convertUnit(o.UnitOfDiameter, unt_m, value);
        }
        // The running data are recomputed from the stored speed and impeller diameter; the updated
        // result is not used.
        bool updated = false;
        pump.UpdateRunningDataForSpeedAndImpellerDiameter2(pump.Speed_rpm, pump.ImpellerDiameter_m, density, updated);
        break;
    }
    default: return;
    }
    // Reached for every written pipe-side value; invalid values returned before any write.
    markChanged();
}

} // namespace tessaran
