/*
 * Edits the one control valve a pipe may hold. That valve is either a flow control valve with a
 * set flow, or a pressure reducing or back pressure valve with a set pressure and the elevation of
 * its node, plus an optional allowed dP range and a choked-flow check for gases only. OpenForm
 * snapshots the pipe's valve, fills the widgets and runs the dialog modally; while the dialog is
 * open, typing and unit changes write straight into the pipe's TFlowControl through valve().
 * ButtonOKClick checks the boxes before accepting. After exec, OpenForm applies the entries, puts
 * the snapshot back on Cancel, or clears the valve on Delete. The filling_ flag tells text the
 * form sets itself apart from the user's typing.
 */
#include "dialogs/Flow_Control_Form.h"

#include <algorithm>
#include <array>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/qt/Dialog_Keys.h"
#include "dialogs/Dialog_Look.h"
#include "dialogs/Flow_Unit_List.h"
#include "network/Network_Class.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Stored_Text_Check.h"
#include "units/Calculations.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"
#include "platform/qt/Text_Box.h"

namespace tessaran {

namespace {

// Turns the model's std::string text into a QString for the widgets.
QString q(const std::string &text) { return QString::fromStdString(text); }

// Shown in the read-only choked-flow memo, one entry per line, joined with newlines and read as
// Latin-1; the empty entries give blank lines.
const char *const ChokedFlowLines[] = {"",
                                       "If the component / valve has a contraction",
                                       "restriction then the flow velocity can ",
                                       "become sonic resulting in choked flow.",
                                       "",
                                       "The Critical Pressure Drop Ratio for gases",
                                       "(Pressure downstream/Pressure upstream)",
                                       "at which choked flow occurs, can be ",
                                       "expressed as",
                                       "",
                                       "P*/P1 = (2/(k+1))^(k/(k-1))",
                                       "",
                                       "where",
                                       "",
                                       "P*  = Crictical Pressure downstream ",
                                       "P1  = Pressure upstream",
                                       "k = Specific Heat Ratio of the gas"};

} // namespace

TFlowControlForm::TFlowControlForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FlowControlForm"));
    setWindowTitle(QStringLiteral("Set Control Data"));

    LabelPipeId = Named<QLabel>("LabelPipeId", this);
    LabelPipeName = Named<QLabel>("LabelPipeName", this);
    EditName = Named<QLineEdit>("EditName", this);
    // The box takes thirty characters; applyEntries cuts the name again to
    // TFlowControl::NameLength when it stores it.
    EditName->setMaxLength(30);
    WarnOfCharactersNotStored(EditName);
    RadioButtonFCV = Named<QRadioButton>("RadioButtonFCV", QStringLiteral("Flow Control Valve (FCV)"), this);
    RadioButtonPRV = Named<QRadioButton>("RadioButtonPRV", QStringLiteral("Pressure Reducing Valve (PRV)"), this);
    RadioButtonBPV = Named<QRadioButton>("RadioButtonBPV", QStringLiteral("Back Pressure Valve (BPV)"), this);
    LabelFlowControl = Named<QLabel>("LabelFlowControl", QStringLiteral("Set Flow"), this);
    RightEditFlowControl = Named<TRightEdit>("RightEditFlowControl", this);
    ComboBoxFlowControlUnits = Named<QComboBox>("ComboBoxFlowControlUnits", this);
    LabelFlowControlUnits = Named<QLabel>("LabelFlowControlUnits", this);
    LabelElevation = Named<QLabel>("LabelElevation", QStringLiteral("Elevation"), this);
    RightEditElevation = Named<TRightEdit>("RightEditElevation", this);
    // Only shown: ShowPressureFields fills it from the valve's node, and nothing reads it back.
    RightEditElevation->setReadOnly(true);
    LabelElevationUnits = Named<QLabel>("LabelElevationUnits", this);
    Panel1 = Named<QFrame>("Panel1", this);
    LabelText2 = Named<QLabel>("LabelText2", Panel1);
    LabelText1 = Named<QLabel>("LabelText1", Panel1);
    auto *notes = new QVBoxLayout(Panel1);
    notes->addWidget(LabelText2);
    notes->addWidget(LabelText1);
    CheckBoxIncludeDpRange =
        Named<QCheckBox>("CheckBoxIncludeDpRange", QStringLiteral("Specify Allowable dP Range (Optional)"), this);
    RightEditFromDpRange = Named<TRightEdit>("RightEditFromDpRange", this);
    RightEditToDpRange = Named<TRightEdit>("RightEditToDpRange", this);
    // An emptied box is set to zero, with a word, when OK is pressed.
    for (TRightEdit *box : {RightEditFlowControl, RightEditFromDpRange, RightEditToDpRange})
        AcceptBlankEntry(box);
    LabelFromDpRangeUnits = Named<QLabel>("LabelFromDpRangeUnits", this);
    LabelToDpRangeUnits = Named<QLabel>("LabelToDpRangeUnits", this);
    CheckBoxCompressibleChokedFlow =
        Named<QCheckBox>("CheckBoxCompressibleChokedFlow", QStringLiteral("Check for Choked Flow"), this);
    BitBtnChokedFlowText = Named<QPushButton>("BitBtnChokedFlowText", QStringLiteral("?"), this);
    BitBtnChokedFlowText->setToolTip(QStringLiteral("More about choked flow"));
    PanelChokedFlowText = Named<QFrame>("PanelChokedFlowText", this);
    MemoChokedFlowText = Named<TPlainTextBox>("MemoChokedFlowText", PanelChokedFlowText);
    MemoChokedFlowText->setReadOnly(true);
    QStringList chokedLines;
    for (const char *line : ChokedFlowLines)
        chokedLines << QString::fromLatin1(line);
    MemoChokedFlowText->setPlainText(chokedLines.join(QLatin1Char('\n')));
    BitBtn2 = Named<QPushButton>("BitBtn2", QStringLiteral("Close"), PanelChokedFlowText);
    auto *chokedLayout = new QVBoxLayout(PanelChokedFlowText);
    chokedLayout->addWidget(MemoChokedFlowText);
    chokedLayout->addWidget(BitBtn2);
    ButtonOK = Named<QPushButton>("ButtonOK", QStringLiteral("OK"), this);
    ButtonCancel = Named<QPushButton>("ButtonCancel", QStringLiteral("Cancel"), this);
    ButtonDelete = Named<QPushButton>("ButtonDelete", QStringLiteral("Delete"), this);
    // With auto-default off, a focused button does not take Enter for itself, so Enter reaches OK.
    for (QPushButton *button : {BitBtnChokedFlowText, BitBtn2, ButtonOK, ButtonCancel, ButtonDelete})
        button->setAutoDefault(false);
    // Enter confirms, Escape cancels.
    SetDialogKeys(this, ButtonOK);

    SelectAllOnEntry(RightEditFlowControl);
    SelectAllOnEntry(EditName);
    // The lambda reads settings_ at each key press, so the digit count follows the options copied
    // by the latest OpenForm.
    for (TRightEdit *box : {RightEditFlowControl, RightEditFromDpRange, RightEditToDpRange})
        box->OnKeyPress = [this](TRightEdit *sender, char16_t &key) {
            FilterRealKey(sender, key, false, unitEntryDigits(settings_.UnitOfFlow), 4);
        };

    // Rows 0 to 13 hold, in order: the pipe, the name, the three kinds, the value row with its
    // unit combo and label, the elevation, the PRV/BPV notes panel, the dP range tick box and its
    // From and To rows, choked flow, its text panel, and the buttons.
    auto *grid = new QGridLayout(this);
    grid->addWidget(LabelPipeId, 0, 0);
    grid->addWidget(LabelPipeName, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Control Name"), this), 1, 0);
    grid->addWidget(EditName, 1, 1, 1, 3);
    grid->addWidget(RadioButtonFCV, 2, 0, 1, 4);
    grid->addWidget(RadioButtonPRV, 3, 0, 1, 4);
    grid->addWidget(RadioButtonBPV, 4, 0, 1, 4);
    auto *valueRow = new QHBoxLayout;
    valueRow->setSpacing(2);
    valueRow->addWidget(RightEditFlowControl);
    valueRow->addWidget(ComboBoxFlowControlUnits);
    valueRow->addSpacing(3);
    valueRow->addWidget(LabelFlowControlUnits);
    valueRow->addStretch();
    grid->addWidget(LabelFlowControl, 5, 0);
    grid->addLayout(valueRow, 5, 1, 1, 3);
    grid->addWidget(LabelElevation, 6, 0);
    grid->addWidget(RightEditElevation, 6, 1);
    grid->addWidget(LabelElevationUnits, 6, 2);
    grid->addWidget(Panel1, 7, 0, 1, 4);
    grid->addWidget(CheckBoxIncludeDpRange, 8, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("From"), this), 9, 0);
    grid->addWidget(RightEditFromDpRange, 9, 1);
    grid->addWidget(LabelFromDpRangeUnits, 9, 2);
    grid->addWidget(new QLabel(QStringLiteral("To"), this), 10, 0);
    grid->addWidget(RightEditToDpRange, 10, 1);
    grid->addWidget(LabelToDpRangeUnits, 10, 2);
    grid->addWidget(CheckBoxCompressibleChokedFlow, 11, 0, 1, 3);
    grid->addWidget(BitBtnChokedFlowText, 11, 3);
    grid->addWidget(PanelChokedFlowText, 12, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonDelete);
    grid->addLayout(buttons, 13, 0, 1, 4);

    // Each radio goes through chooseKind, which may refuse PRV or BPV for the pipe's end nodes and
    // fall back to FCV.
    connect(RadioButtonFCV, &QRadioButton::clicked, this, [this] { chooseKind(FCV); });
    connect(RadioButtonPRV, &QRadioButton::clicked, this, [this] { chooseKind(PRV); });
    connect(RadioButtonBPV, &QRadioButton::clicked, this, [this] { chooseKind(BPV); });
    // Every text change reaches valueChanged, including the form's own; filling_ is what tells
    // them apart.
    connect(RightEditFlowControl, &QLineEdit::textChanged, this, [this] { valueChanged(); });
    connect(ComboBoxFlowControlUnits, &QComboBox::activated, this, [this](int index) { unitChanged(index); });
    connect(CheckBoxIncludeDpRange, &QCheckBox::toggled, this, [this](bool ticked) { rangeTicked(ticked); });
    // The choked-flow text panel opens with the ? button and closes with its own Close button;
    // OpenForm hides it again each time.
    connect(BitBtnChokedFlowText, &QPushButton::clicked, PanelChokedFlowText, &QWidget::show);
    connect(BitBtn2, &QPushButton::clicked, PanelChokedFlowText, &QWidget::hide);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    // Cancel and Delete only set the two flags and close; OpenForm acts on the flags once exec
    // returns. Delete accepts with confirmed_ false, so the snapshot is put back before the valve
    // is cleared.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] {
        confirmed_ = false;
        delete_ = false;
        reject();
    });
    connect(ButtonDelete, &QPushButton::clicked, this, [this] {
        confirmed_ = false;
        delete_ = true;
        accept();
    });
}

// This is the pipe's own valve, not a copy: every edit made while the dialog is open changes the
// network at once, which is why OpenForm keeps snapshot_.
TFlowControl &TFlowControlForm::valve() { return pipe_->FlowControl; }

void TFlowControlForm::OpenForm(TNetwork &TheNetwork, int ThePipeId, const TConfigOptions &TheConfigOptions,
                                bool ResultsMode)
{
    PaintDialogBackground(this, QColor(0xF1, 0xFA, 0xFF));
    PaintDialogBackground(PanelChokedFlowText, QColor(0xF1, 0xFA, 0xFF));
    network_ = &TheNetwork;
    settings_ = TheConfigOptions;
    pipe_ = &TheNetwork.GetPipe(ThePipeId);
    fluid_ = TheNetwork.GetPipeFluid(ThePipeId);
    // Taken before any widget is filled, since filling and the handlers write into the valve.
    // Cancel restores from it, and putBackStoredValue reads it.
    snapshot_.CopyFlowControl(pipe_->FlowControl);
    snapshotPosition_ = pipe_->FlowControlPositionPercentageAlongPipe;
    confirmed_ = false;
    delete_ = false;

    // A pipe without a valve may get one only when no joining pipe holds one. Here the dialog
    // never runs and the valve has not been touched, so nothing changes.
    if (pipe_->FlowControlCount == 0 && !TheNetwork.IsPipeOkToAddFlowControl(ThePipeId)) {
        Dialogs().ShowMessage(
            TDialogKind::Warning,
            QStringLiteral("A control valve (FCV,PRV,BPV) cannot be added to this pipe.\r\rOne of the pipes joining to "
                           "this pipe or from this pipe already contains a control valve.\r\rTo add a control valve "
                           "to this pipe there must be no joining pipes that contain a control valve."),
            this);
        return;
    }

    PanelChokedFlowText->hide();
    // The choked-flow tick box and its help button appear only for a gas.
    CheckBoxCompressibleChokedFlow->setVisible(fluid_.FluidIsGas);
    BitBtnChokedFlowText->setVisible(fluid_.FluidIsGas);

    const QList<QWidget *> editable = {EditName,           RadioButtonFCV,        RadioButtonPRV,       RadioButtonBPV,
                                       RightEditFlowControl, ComboBoxFlowControlUnits, CheckBoxIncludeDpRange,
                                       RightEditFromDpRange, RightEditToDpRange,    ButtonOK,             ButtonDelete,
                                       CheckBoxCompressibleChokedFlow};
    // In results mode every entry is greyed out; Cancel stays enabled so the dialog can still be
    // closed.
    for (QWidget *control : editable)
        control->setEnabled(!ResultsMode);
    ButtonCancel->setEnabled(true);
    // When editing, a pipe with no valve starts from a cleared one, so no leftover values appear
    // in the boxes.
    if (!ResultsMode && pipe_->FlowControlCount == 0)
        valve().Clear();
    CheckBoxCompressibleChokedFlow->setChecked(valve().CheckCompressibleChokedFlow);

    LabelPipeId->setText(QStringLiteral("Pipe:") + QString::number(ThePipeId));
    LabelPipeName->setText(q(pipe_->Name));
    EditName->setText(q(valve().Name));
    TheNetwork.GetPipeNodes(ThePipeId, fromNodeId_, toNodeId_);

    // The list must exist before an item is chosen; if the unit's item is out of range, the combo
    // stays where it is.
    buildUnitList();
    const int item = FlowUnitListItem(valve().FlowControlDisplayUnit);
    if (item >= 0 && item < ComboBoxFlowControlUnits->count())
        ComboBoxFlowControlUnits->setCurrentIndex(item);

    // For an FCV the equivalent flows are refreshed first, so the value shown matches the stored
    // flow type. For a PRV or BPV the radio must be checked before ShowPressureFields runs,
    // because that function reads RadioButtonPRV to choose between PRV and BPV.
    if (valve().ControlType == FCV) {
        valve().SetEquivalentFlowAndMassFlowRate(fluid_, settings_.Atmosphere_bar_a,
                                                 settings_.GasFlowTemperaturePressureModel);
        RadioButtonFCV->setChecked(true);
        HidePressureFields();
    } else {
        (valve().ControlType == PRV ? RadioButtonPRV : RadioButtonBPV)->setChecked(true);
        ShowPressureFields();
    }

    {
        // Blocked so the toggle does not run rangeTicked with the stored tick alone; the explicit
        // call below also forces the boxes off in results mode.
        const QSignalBlocker blocker(CheckBoxIncludeDpRange);
        CheckBoxIncludeDpRange->setChecked(valve().UseAllowedDpRange);
    }
    rangeTicked(valve().UseAllowedDpRange && !ResultsMode);
    if (ResultsMode) {
        RightEditFromDpRange->setEnabled(false);
        RightEditToDpRange->setEnabled(false);
    }
    // The dP limits are shown as differences in the surface pressure unit, and both carry the same
    // unit label.
    const TUnit rangeUnit = settings_.UnitOfSurfacePressure;
    RightEditFromDpRange->setText(dpRangeText(valve().MinAllowedDp_Bar_g));
    RightEditToDpRange->setText(dpRangeText(valve().MaxAllowedDp_Bar_g));
    LabelFromDpRangeUnits->setText(q(unitPlainName(rangeUnit)));
    LabelToDpRangeUnits->setText(q(unitPlainName(rangeUnit)));

    exec();

    // On OK the boxes are written into the valve; the choked-flow tick is stored only in this
    // case.
    if (confirmed_) {
        applyEntries();
        valve().CheckCompressibleChokedFlow = CheckBoxCompressibleChokedFlow->isChecked();
    } else {
        // The position too: OK with a PRV or BPV moves the valve before its
        // checks, and a later Cancel must not keep that move.
        valve().CopyFlowControl(snapshot_);
        pipe_->FlowControlPositionPercentageAlongPipe = snapshotPosition_;
    }
    // Runs after the snapshot is put back and then removes the valve from the pipe, setting the
    // position to 0 and the count to 0.
    if (delete_) {
        valve().Clear();
        pipe_->FlowControlPositionPercentageAlongPipe = 0.0;
        pipe_->FlowControlCount = 0;
    }
}

void TFlowControlForm::buildUnitList()
{
    // Rebuilt whenever the kind changes, since the second argument depends on the valve being an
    // FCV on a gas.
    FitFlowUnitList(ComboBoxFlowControlUnits, fluid_.FluidIsGas, fluid_.FluidIsGas && valve().ControlType == FCV);
}

QString TFlowControlForm::dpRangeText(double difference_bar) const
{
    const TUnit unit = settings_.UnitOfSurfacePressure;
    // The value and zero are both converted and then subtracted, so any offset between gauge and
    // the shown unit cancels. A range therefore never picks up the offset of an absolute unit.
    const double shown = convertPressure(unt_Bar_G, unit, difference_bar, settings_.Atmosphere_bar_a, density()) -
                         convertPressure(unt_Bar_G, unit, 0, settings_.Atmosphere_bar_a, density());
    return q(formatFixed(unitDecimals(unit), shown));
}

QString TFlowControlForm::setFlowText() const
{
    // Reads the pipe's valve directly. The stored field is picked by FlowControlFlowType: kg/s for
    // mass flow, SCMH for gas flow, m³/s otherwise. That field is converted to the display unit at
    // the fluid's density, pressure and temperature and shown to four decimals.
    const TFlowControl &shown = pipe_->FlowControl;
    TUnit from = unt_m3_sec;
    double value = shown.FlowControl_m3s;
    if (shown.FlowControlFlowType == MassFlow) {
        from = unt_kg_sec;
        value = shown.FlowControl_kgs;
    } else if (shown.FlowControlFlowType == GasFlow) {
        from = unt_SCMH;
        value = shown.FlowControl_SCMH;
    }
    const double converted =
        convertFlowUnit(from, shown.FlowControlDisplayUnit, settings_.GasFlowTemperaturePressureModel, value,
                        density(), fluid_.pressure_bar_g, fluid_.degrees_K, settings_.Atmosphere_bar_a);
    return q(formatFixed(4, converted));
}

void TFlowControlForm::showValue(const QString &text)
{
    // What the form shows is not an entry: the stored value stays exact.
    filling_ = true;
    RightEditFlowControl->setText(text);
    filling_ = false;
    // The box width follows the length of the new text.
    fitValueBox();
}

void TFlowControlForm::HidePressureFields()
{
    // Setting the type here means that any caller which hides the pressure fields also makes the
    // valve an FCV.
    valve().ControlType = FCV;
    LabelFlowControl->setText(QStringLiteral("Set Flow"));
    LabelFlowControlUnits->setText(q(unitName(valve().FlowControlDisplayUnit)));
    showValue(setFlowText());
    for (QWidget *control : {static_cast<QWidget *>(LabelElevation), static_cast<QWidget *>(RightEditElevation),
                             static_cast<QWidget *>(LabelElevationUnits), static_cast<QWidget *>(Panel1)})
        control->hide();
    // The unit combo follows the FCV radio's enabled state, so it stays greyed out in results
    // mode.
    ComboBoxFlowControlUnits->setEnabled(RadioButtonFCV->isEnabled());
    ComboBoxFlowControlUnits->show();
    // Rebuilt after the type is set to FCV, so the list is the one for a flow control valve.
    buildUnitList();
}

void TFlowControlForm::ShowPressureFields()
{
    // PRV or BPV is taken from the radios, so the right radio must be checked before this runs.
    const bool prv = RadioButtonPRV->isChecked();
    valve().ControlType = prv ? PRV : BPV;
    LabelText2->setText(prv ? QStringLiteral(" PRV placed at end of pipe") : QStringLiteral(" BPV placed at start of pipe"));
    LabelText1->setText(prv ? QStringLiteral(" Elevation set from end node")
                            : QStringLiteral(" Elevation set from start node"));
    // A PRV sits near the pipe's end and a BPV near its start (98% and 3% in ButtonOKClick), so
    // the elevation shown is that of the to node or the from node.
    const TNode &node = network_->GetNode(prv ? toNodeId_ : fromNodeId_);
    RightEditElevation->setText(q(formatFixed(unitDecimals(settings_.UnitOfElevation),
                                              convertUnit(unt_m, settings_.UnitOfElevation, node.Elevation_m))));
    LabelElevationUnits->setText(q(unitName(settings_.UnitOfElevation)));
    LabelFlowControl->setText(QStringLiteral("Set Pressure"));
    const TUnit unit = settings_.UnitOfSurfacePressure;
    LabelFlowControlUnits->setText(q(unitName(unit)));
    // The set pressure is held in bar gauge and shown in the surface pressure unit.
    showValue(q(formatFixed(unitDecimals(unit), convertPressure(unt_Bar_G, unit, valve().RegulatedPressure_Bar_g,
                                                                settings_.Atmosphere_bar_a, density()))));
    for (QWidget *control : {static_cast<QWidget *>(LabelElevation), static_cast<QWidget *>(RightEditElevation),
                             static_cast<QWidget *>(LabelElevationUnits), static_cast<QWidget *>(Panel1)})
        control->show();
    // Pressures have no unit choice: the combo is hidden and only the label names the unit.
    ComboBoxFlowControlUnits->setEnabled(false);
    ComboBoxFlowControlUnits->hide();
}

void TFlowControlForm::chooseKind(TControlType kind)
{
    // A PRV needs a Joint downstream and a BPV needs a Joint upstream; otherwise the user is told
    // and the kind falls back to FCV. For example, choosing PRV on a pipe that flows into a Tank
    // leaves the FCV radio checked and the flow fields shown.
    if (kind == PRV && network_->GetNode(toNodeId_).NodeType != Joint) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("A PRV cannot be placed on a pipe that flows in to a Tank or End Pressure "
                                             "node. \r\rA PRV control can only be added to a pipe that flows in to a "
                                             "Join Point. \r\rThe control valve type will be set to FCV (Flow Control "
                                             "Valve)."),
                              this);
        kind = FCV;
    } else if (kind == BPV && network_->GetNode(fromNodeId_).NodeType != Joint) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("A BPV cannot be placed on a pipe that comes out of a Tank.\r\rA BPV "
                                             "control can only be added to a pipe that flows out of a Join Point. "
                                             "\r\rThe control valve type will be set to FCV (Flow Control Valve)."),
                              this);
        kind = FCV;
    }
    if (kind == FCV) {
        RadioButtonFCV->setChecked(true);
        HidePressureFields();
    } else {
        ShowPressureFields();
    }
}

void TFlowControlForm::valueChanged()
{
    // Ignores text the form sets itself, and any change made before OpenForm has set pipe_.
    if (filling_ || !pipe_)
        return;
    bool valid = false;
    const double value = ReadRealFromEdit(RightEditFlowControl, valid, true, true);
    // Unfinished or invalid text leaves the stored value as it was; ButtonOKClick deals with such
    // text on OK.
    if (!valid)
        return;
    TFlowControl &edited = valve();
    if (edited.ControlType != FCV) {
        const TUnit unit = settings_.UnitOfSurfacePressure;
        double pressure_bar_g = convertPressure(unit, unt_Bar_G, value, settings_.Atmosphere_bar_a, density());
        // This is zero bar absolute expressed in gauge, the lowest pressure allowed. A lower entry
        // is raised to it, and the box is rewritten under filling_, so this handler does not run
        // again for that text.
        const double vacuum_bar_g = convertPressure(unt_Bar_A, unt_Bar_G, 0, settings_.Atmosphere_bar_a, density());
        if (pressure_bar_g < vacuum_bar_g) {
            Dialogs().ShowMessage(
                TDialogKind::Information,
                QStringLiteral("The pressure value is less than that of a perfect vacuum, i.e. < 0.0 bar "
                               "absolute.\r\rThe  value will be set to 0.0 bar absolute (or equivalent in other "
                               "units).\r\r "),
                this);
            pressure_bar_g = vacuum_bar_g;
            showValue(q(formatFixed(unitDecimals(unit), convertPressure(unt_Bar_G, unit, vacuum_bar_g,
                                                                        settings_.Atmosphere_bar_a, density()))));
        }
        edited.RegulatedPressure_Bar_g = pressure_bar_g;
        return;
    }
    const TUnit unit = edited.FlowControlDisplayUnit;
    // Converts the typed value from the display unit to a target unit at the fluid's density,
    // pressure and temperature.
    const auto to = [&](TUnit target) {
        return convertFlowUnit(unit, target, settings_.GasFlowTemperaturePressureModel, value, density(),
                               fluid_.pressure_bar_g, fluid_.degrees_K, settings_.Atmosphere_bar_a);
    };
    // Only the field for the display unit's class is set, together with the flow type;
    // SetEquivalentFlowAndMassFlowRate then works out the other fields from it.
    if (isMassFlowUnit(unit)) {
        edited.FlowControl_kgs = to(unt_kg_sec);
        edited.FlowControlFlowType = MassFlow;
    } else if (isGasFlowUnit(unit)) {
        edited.FlowControl_SCMH = to(unt_SCMH);
        edited.FlowControlFlowType = GasFlow;
    } else {
        edited.FlowControl_m3s = to(unt_m3_sec);
        edited.FlowControlFlowType = VolumeFlow;
    }
    edited.SetEquivalentFlowAndMassFlowRate(fluid_, settings_.Atmosphere_bar_a, settings_.GasFlowTemperaturePressureModel);
    fitValueBox();
}

void TFlowControlForm::fitValueBox()
{
    const auto length = RightEditFlowControl->text().size();
    // Text under 11 characters gets 67 pixels, 11 or 12 characters get 80, and longer text gets
    // 100; for example "1234.5678" (9 characters) gets 67.
    RightEditFlowControl->setFixedWidth(length < 11 ? 67 : length < 13 ? 80 : 100);
}

void TFlowControlForm::unitChanged(int index)
{
    // An index of -1 means no item is selected and changes nothing.
    if (index < 0)
        return;
    TFlowControl &edited = valve();
    // The equivalents are brought up to date before the unit changes, so the field that the new
    // flow type reads already holds the same flow. For example, going from m³/s to a mass unit
    // shows the current flow converted from FlowControl_kgs, not an old mass value.
    edited.SetEquivalentFlowAndMassFlowRate(fluid_, settings_.Atmosphere_bar_a, settings_.GasFlowTemperaturePressureModel);
    const TUnit unit = FlowUnitOfListItem(index);
    edited.FlowControlDisplayUnit = unit;
    edited.FlowControlFlowType = isMassFlowUnit(unit) ? MassFlow : isGasFlowUnit(unit) ? GasFlow : VolumeFlow;
    LabelFlowControlUnits->setText(q(unitName(unit)));
    showValue(setFlowText());
}

void TFlowControlForm::rangeTicked(bool ticked)
{
    // When ticked, the From and To boxes are enabled and white; when not, they are disabled and
    // grey.
    for (TRightEdit *box : {RightEditFromDpRange, RightEditToDpRange}) {
        box->setEnabled(ticked);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, ticked ? QColor(Qt::white) : QColor(0xC0, 0xC0, 0xC0));
        box->setPalette(palette);
    }
}

// An empty box is said to be set to zero, and shows 0. A box that does not
// hold a value its quantity allows ("-5" for a flow, an unfinished "1e") is
// refused as a whole: never read as zero nor as part of what was typed. The
// box, and the valve, get back the value the valve held when the dialog
// opened.
bool TFlowControlForm::checkBox(TRightEdit *box, bool allowNegative, const QString &emptyMessage,
                                const QString &invalidMessage)
{
    // The value is read here only to judge it; nothing is stored. Negative numbers pass only where
    // allowNegative is set, as it is for a set pressure.
    const QString text = HeldText(box);
    const bool empty = text.trimmed().isEmpty();
    bool valid = false;
    if (!empty)
        ReadRealFromEntry(text.toStdString(), valid, true, allowNegative, static_cast<char>(LocaleDecimalSeparator()));
    if (valid)
        return true;
    // Each failing box gets its own message, with the empty or the invalid wording.
    Dialogs().ShowMessage(TDialogKind::Information, empty ? emptyMessage : invalidMessage, this);
    // An empty box is set to zero, as its message says.
    if (empty)
        box->setText(QStringLiteral("0"));
    else
        putBackStoredValue(box);
    return false;
}

void TFlowControlForm::putBackStoredValue(TRightEdit *box)
{
    // The dP boxes only get back the text they opened with, because the valve's range is written
    // only by applyEntries. The value box also resets the valve, which valueChanged has been
    // editing as the user typed.
    TFlowControl &edited = valve();
    if (box == RightEditFromDpRange) {
        box->setText(dpRangeText(snapshot_.MinAllowedDp_Bar_g));
    } else if (box == RightEditToDpRange) {
        box->setText(dpRangeText(snapshot_.MaxAllowedDp_Bar_g));
    } else if (edited.ControlType == FCV) {
        // The flow type and all three flow fields are restored together, then the equivalents are
        // recomputed, so the fields agree with one another.
        edited.FlowControlFlowType = snapshot_.FlowControlFlowType;
        edited.FlowControl_m3s = snapshot_.FlowControl_m3s;
        edited.FlowControl_kgs = snapshot_.FlowControl_kgs;
        edited.FlowControl_SCMH = snapshot_.FlowControl_SCMH;
        edited.SetEquivalentFlowAndMassFlowRate(fluid_, settings_.Atmosphere_bar_a,
                                                settings_.GasFlowTemperaturePressureModel);
        showValue(setFlowText());
    } else {
        edited.RegulatedPressure_Bar_g = snapshot_.RegulatedPressure_Bar_g;
        const TUnit unit = settings_.UnitOfSurfacePressure;
        showValue(q(formatFixed(unitDecimals(unit), convertPressure(unt_Bar_G, unit, edited.RegulatedPressure_Bar_g,
                                                                    settings_.Atmosphere_bar_a, density()))));
    }
    // Focus goes to the refused box so the user can enter it again.
    if (box->isEnabled())
        box->setFocus();
}

void TFlowControlForm::ButtonOKClick()
{
    bool ok = true;
    // Checks use &= rather than &&, so every box is checked and each bad box gets its own message
    // and reset in one press.
    if (RadioButtonFCV->isChecked()) {
        ok &= checkBox(RightEditFlowControl, false,
                       QStringLiteral("Flow value is empty. \r\rFlow will be set to zero. \r\rPlease reset the "
                                      "Flow to a valid value."),
                       QStringLiteral("Flow value entered is invalid. \r\rThe stored Flow is put back. \r\rPlease "
                                      "reset the Flow to a valid value."));
    } else {
        // Set before the checks: a PRV goes 98% along the pipe and a BPV 3%. If the checks fail
        // and the user then cancels, OpenForm puts the old position back.
        pipe_->FlowControlPositionPercentageAlongPipe = RadioButtonPRV->isChecked() ? 98.0 : 3.0;
        ok &= checkBox(RightEditFlowControl, true,
                       QStringLiteral("Pressure value is empty. \r\rPressure will be set to zero. \r\rPlease "
                                      "reset the Pressure to a valid value."),
                       QStringLiteral("Pressure value entered is invalid. \r\rThe stored Pressure is put back. "
                                      "\r\rPlease reset the Pressure to a valid value."));
    }
    // From and To are checked separately so both are reset in one press; the range itself is
    // judged only when both boxes hold values.
    if (CheckBoxIncludeDpRange->isChecked()) {
        const bool from = checkBox(RightEditFromDpRange, false,
                                   QStringLiteral("From dP value is empty. \r\rFrom dP will be set to zero. "
                                                  "\r\rPlease reset the From dP to a valid value."),
                                   QStringLiteral("From dP value entered is invalid. \r\rThe stored From dP is put "
                                                  "back. \r\rPlease reset the From dP to a valid value."));
        const bool to = checkBox(RightEditToDpRange, false,
                                 QStringLiteral("To dP value is empty. \r\rTo dP will be set to zero. \r\rPlease "
                                                "reset the To dP to a valid value."),
                                 QStringLiteral("To dP value entered is invalid. \r\rThe stored To dP is put back. "
                                                "\r\rPlease reset the To dP to a valid value."));
        ok &= from && to;
        if (from && to) {
            bool fromValid = false, toValid = false;
            // Both values are read again under stricter terms, and the pair must rise. From 2 with
            // To 2 is refused, just as From 3 with To 2 is.
            const double low = ReadRealFromEdit(RightEditFromDpRange, fromValid, false, false);
            const double high = ReadRealFromEdit(RightEditToDpRange, toValid, false, false);
            if (!fromValid || !toValid) {
                Dialogs().ShowMessage(TDialogKind::Information,
                                      QStringLiteral("The dP range values must be numbers greater than zero. \r\rPlease reset "
                                                     "the From dP and To dP to valid values."),
                                      this);
                ok = false;
            } else if (low >= high) {
                Dialogs().ShowMessage(TDialogKind::Information,
                                      QStringLiteral("The dP range entered is invalid. \r\rPlease reset the From dP to "
                                                     "be less than the To dP value."),
                                      this);
                ok = false;
            }
        }
    }
    // On any failure the dialog stays open with the corrected boxes.
    if (!ok)
        return;
    confirmed_ = true;
    delete_ = false;
    accept();
}

double TFlowControlForm::pressureFromBox(const TRightEdit *box) const
{
    // Text that does not read as a number gives 0 bar gauge; ButtonOKClick has already checked
    // this box before applyEntries calls this.
    bool valid = false;
    const double value = ReadRealFromEntry(box->text().toStdString(), valid, true, true,
                                           static_cast<char>(LocaleDecimalSeparator()));
    if (!valid)
        return 0;
    return convertPressure(settings_.UnitOfSurfacePressure, unt_Bar_G, value, settings_.Atmosphere_bar_a, density());
}

double TFlowControlForm::pressureDifferenceFromBox(const TRightEdit *box) const
{
    bool valid = false;
    const double value = ReadRealFromEntry(box->text().toStdString(), valid, true, true,
                                           static_cast<char>(LocaleDecimalSeparator()));
    if (!valid)
        return 0;
    // A difference: an absolute unit's offset cancels out.
    const TUnit unit = settings_.UnitOfSurfacePressure;
    return convertPressure(unit, unt_Bar_G, value, settings_.Atmosphere_bar_a, density()) -
           convertPressure(unit, unt_Bar_G, 0, settings_.Atmosphere_bar_a, density());
}

void TFlowControlForm::applyEntries()
{
    TFlowControl &edited = valve();
    // Cut to the stored name length.
    edited.Name = EditName->text().left(TFlowControl::NameLength).toStdString();
    if (RadioButtonFCV->isChecked()) {
        edited.ControlType = FCV;
        // The set flow becomes the pipe's volumetric flow and velocity before solving, so the
        // velocity warnings can be judged now.
        pipe_->FlowUncompressed_m3s = edited.FlowControl_m3s;
        pipe_->Velocity_ms = calcVelocity(edited.FlowControl_m3s, pipe_->InnerDiameter_m, 1.0);
        const double velocity = pipe_->Velocity_ms;
        const double highLiquid = network_->ConfigOptions.getHighLiquidVelocity_ms();
        const double highGas = network_->ConfigOptions.getHighGasVelocity_ms();
        if (!fluid_.FluidIsGas && velocity > highLiquid) {
            Dialogs().ShowMessage(
                TDialogKind::Warning,
                QStringLiteral("The set flow rate is high in comparison to the current diameter of the pipe.\r\rThis "
                               "will cause a High Liquid Flow Velocity (") +
                    q(formatFixed(3, convertUnit(unt_m_Sec, settings_.UnitOfVelocity, velocity))) +
                    q(unitName(settings_.UnitOfVelocity)) + QStringLiteral(")"),
                this);
        }
        if (fluid_.FluidIsGas && velocity > highGas) {
            // The pressure named in the warning, below which the gas velocity would pass the
            // high-velocity value.
            const double limit_bar_g =
                scaleAbsolutePressure(highGas, velocity, fluid_.pressure_bar_g, settings_.Atmosphere_bar_a);
            const TNode &end = network_->GetNode(toNodeId_);
            // The warning is skipped only when the end node is a Tank or End Pressure node whose
            // surface plus liquid pressure is above that limit.
            const bool heldAbove = (end.NodeType == Tank || end.NodeType == EndPressure) &&
                                   end.getSurfacePlusLiquidPressure_bar_g(settings_.Atmosphere_bar_a, density()) >
                                       limit_bar_g;
            if (!heldAbove) {
                const TUnit pressureUnit = settings_.UnitOfPressure;
                Dialogs().ShowMessage(
                    TDialogKind::Warning,
                    QStringLiteral("When the system is solved:\r\rIf the pressure after the FCV is lower than ") +
                        q(formatFixed(unitDecimals(pressureUnit),
                                      convertPressure(unt_Bar_G, pressureUnit, limit_bar_g,
                                                      settings_.Atmosphere_bar_a, density()))) +
                        QStringLiteral(" ") + q(unitName(pressureUnit)) +
                        QStringLiteral(" then this will cause a Gas Flow Velocity > ") +
                        q(formatFixed(3, convertUnit(unt_m_Sec, settings_.UnitOfVelocity, highGas))) +
                        QStringLiteral(" ") + q(unitName(settings_.UnitOfVelocity)) + QStringLiteral("\r\r") +
                        QStringLiteral("The high velocity warning value can be set on the Calculations Tab of "
                                       "Configuration Options screen."),
                    this);
            }
        }
        // A gas FCV set in volumetric units gets a note that the volume is taken at the pipe's
        // fluid density, not at standard conditions.
        if (fluid_.FluidIsGas && edited.FlowControlFlowType == VolumeFlow) {
            const TUnit densityUnit = network_->ConfigOptions.UnitOfDensity;
            Dialogs().ShowMessage(
                TDialogKind::Confirmation,
                QStringLiteral("The FCV is currently showing in units of volumetric flow (") +
                    q(unitName(edited.FlowControlDisplayUnit)) + QStringLiteral(") ") + QStringLiteral("\r\r") +
                    QStringLiteral("The flow rate refers to the volume of flow ") +
                    QStringLiteral("at the current fluid zone density used with this pipe (") +
                    q(formatFixed(unitDecimals(densityUnit), convertUnit(unt_kg_m3, densityUnit, density()))) +
                    q(unitName(densityUnit)) + QStringLiteral(").") + QStringLiteral("\r\r") +
                    QStringLiteral("NOTE: ") + QStringLiteral("\r") +
                    QStringLiteral("This is not a volume at standard conditions (unless the fluid data is defined for "
                                   "standard conditions).") +
                    QStringLiteral("\r\r") +
                    QStringLiteral("Use Gas Flow units such as SCMH to define flow rate in standard volume.") +
                    QStringLiteral("\r"),
                this);
        }
    } else {
        edited.ControlType = RadioButtonPRV->isChecked() ? PRV : BPV;
        // The set pressure is read from the box again rather than taken from what valueChanged
        // stored.
        edited.RegulatedPressure_Bar_g = pressureFromBox(RightEditFlowControl);
    }
    // Unticking keeps the old limits in the valve; only the flag is turned off.
    if (CheckBoxIncludeDpRange->isChecked()) {
        edited.UseAllowedDpRange = true;
        edited.MinAllowedDp_Bar_g = pressureDifferenceFromBox(RightEditFromDpRange);
        edited.MaxAllowedDp_Bar_g = pressureDifferenceFromBox(RightEditToDpRange);
    } else {
        edited.UseAllowedDpRange = false;
    }
    // A newly added FCV still has position 0 and is placed 70% along the pipe; a PRV or BPV
    // already got its place in ButtonOKClick.
    if (pipe_->FlowControlPositionPercentageAlongPipe == 0.0)
        pipe_->FlowControlPositionPercentageAlongPipe = 70.0;
    // A pipe holds at most one valve, so OK always leaves the count at 1.
    pipe_->FlowControlCount = 1;
}

} // namespace tessaran
