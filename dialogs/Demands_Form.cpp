/*
 * Edits the additional in and out demand flows of one node. OpenForm picks the flow type (volume,
 * mass or gas at standard conditions) and the unit to show. It then keeps each demand as three
 * values, in m3/s, kg/s and SCMH, which are all recomputed from the box whenever it holds a valid
 * number. The unit lists, the two boxes and the filling_ guard share this working state. OK checks
 * both boxes, then writeBack copies all three values of each demand to the node and may explain
 * the unit used; Cancel leaves the node as OpenForm left it.
 */
#include "dialogs/Demands_Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "platform/qt/Dialog_Keys.h"
#include "dialogs/Dialog_Look.h"
#include "dialogs/Flow_Unit_List.h"
#include "model/Node_Class.h"
#include "platform/qt/Dialog_Service.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {

namespace {

QString q(const std::string &text) { return QString::fromStdString(text); }

// Indexes into a TDemand and into FormUnits: each demand keeps its value in these three units, in
// this order.
constexpr int M3s = 0, Kgs = 1, Scmh = 2;
constexpr TUnit FormUnits[3] = {unt_m3_sec, unt_kg_sec, unt_SCMH};

// Mass units are tested first, then gas units at standard conditions; any other unit counts as
// volume flow.
TFlowType FlowTypeOf(TUnit unit)
{
    return isMassFlowUnit(unit) ? MassFlow : isGasFlowUnit(unit) ? GasFlow : VolumeFlow;
}

// The shared start and end of writeBack's notices when the shown unit differs from the default
// unit of its flow type.
const QString ConvertedTo = QStringLiteral("The Demand Flow values will be converted and displayed in the current "
                                           "default unit for ");
const QString CanBeChanged =
    QStringLiteral("\r\rThis unit can be changed on the Units tab of the Configuration Options screen.\r");

} // namespace

// Shared by every instance: showEvent focuses the In box when true and the Out box otherwise.
bool TDemandsForm::FocusDemandInFlow = false;

TDemandsForm::TDemandsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DemandsForm"));
    setWindowTitle(QStringLiteral("Set Flow Demands"));
    LabelNodeId = Named<QLabel>("LabelNodeId", this);
    QFont bold = LabelNodeId->font();
    bold.setBold(true);
    LabelNodeId->setFont(bold);
    LabelNodeId->setAutoFillBackground(true);
    QPalette yellow = LabelNodeId->palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    LabelNodeId->setPalette(yellow);
    LabelNodeName = Named<QLabel>("LabelNodeName", this);
    Label1 = Named<QLabel>("Label1", QStringLiteral("Additional Demand Flows"), this);
    LabelDemandInFlow = Named<QLabel>("LabelDemandInFlow", QStringLiteral("In Flow"), this);
    LabelDemandOutFlow = Named<QLabel>("LabelDemandOutFlow", QStringLiteral("Out Flow"), this);
    RightEditDemandInFlow = Named<TRightEdit>("RightEditDemandInFlow", this);
    RightEditDemandOutFlow = Named<TRightEdit>("RightEditDemandOutFlow", this);
    ComboBoxDemandInUnits = Named<QComboBox>("ComboBoxDemandInUnits", this);
    ComboBoxDemandOutUnits = Named<QComboBox>("ComboBoxDemandOutUnits", this);
    ButtonOK = Named<QPushButton>("ButtonOK", QStringLiteral("OK"), this);
    ButtonCancel = Named<QPushButton>("ButtonCancel", QStringLiteral("Cancel"), this);
    ButtonClear = Named<QPushButton>("ButtonClear", QStringLiteral("Clear"), this);
    // With auto-default off, focusing Cancel or Clear does not make it the button that Enter
    // presses.
    for (QPushButton *button : {ButtonOK, ButtonCancel, ButtonClear})
        button->setAutoDefault(false);
    // Enter confirms, Escape cancels.
    SetDialogKeys(this, ButtonOK);
    for (QComboBox *list : {ComboBoxDemandInUnits, ComboBoxDemandOutUnits})
        list->setMaxVisibleItems(30);

    for (TRightEdit *box : {RightEditDemandInFlow, RightEditDemandOutFlow}) {
        SelectAllOnEntry(box);
        // An emptied box is a demand of zero, set when OK is pressed.
        AcceptBlankEntry(box);
        // In results mode every key is swallowed, so the boxes show values but cannot be edited.
        // Otherwise keys are filtered by the digits and decimals of the default unit for the
        // current flow type, not by the unit the list shows.
        box->OnKeyPress = [this](TRightEdit *sender, char16_t &key) {
            if (resultsMode_) {
                key = KeyNone;
                return;
            }
            const TUnit unit = defaultUnitOfFlowType();
            FilterRealKey(sender, key, false, unitEntryDigits(unit), unitDecimals(unit));
        };
    }
    connect(RightEditDemandInFlow, &QLineEdit::textChanged, this, [this] { boxChanged(RightEditDemandInFlow, in_); });
    connect(RightEditDemandOutFlow, &QLineEdit::textChanged, this,
            [this] { boxChanged(RightEditDemandOutFlow, out_); });
    // activated fires only on a user choice, so the programmatic setCurrentIndex calls in OpenForm
    // and unitChanged do not call unitChanged again.
    connect(ComboBoxDemandInUnits, &QComboBox::activated, this, [this](int index) { unitChanged(index); });
    connect(ComboBoxDemandOutUnits, &QComboBox::activated, this, [this](int index) { unitChanged(index); });
    // A refused entry keeps the dialog open with the stored value put back; only fully checked
    // boxes reach accept.
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        if (!entriesValid())
            return;
        confirmed_ = true;
        accept();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] {
        confirmed_ = false;
        reject();
    });
    // Setting the text goes through textChanged and boxChanged, so both demands become zero in all
    // three units.
    connect(ButtonClear, &QPushButton::clicked, this, [this] {
        RightEditDemandInFlow->setText(QStringLiteral("0.0"));
        RightEditDemandOutFlow->setText(QStringLiteral("0.0"));
    });

    auto *grid = new QGridLayout(this);
    grid->addWidget(LabelNodeId, 0, 0);
    grid->addWidget(LabelNodeName, 0, 1, 1, 2);
    grid->addWidget(Label1, 1, 0, 1, 3);
    grid->addWidget(LabelDemandInFlow, 2, 0);
    grid->addWidget(RightEditDemandInFlow, 2, 1);
    grid->addWidget(ComboBoxDemandInUnits, 2, 2);
    grid->addWidget(LabelDemandOutFlow, 3, 0);
    grid->addWidget(RightEditDemandOutFlow, 3, 1);
    grid->addWidget(ComboBoxDemandOutUnits, 3, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonClear);
    grid->addLayout(buttons, 4, 0, 1, 3);
}

// Uses the settings' standard-conditions model and the fluid's density, pressure and temperature,
// so the mass and standard-volume figures depend on the fluid passed to OpenForm.
double TDemandsForm::convert(TUnit from, TUnit to, double value) const
{
    return convertFlowUnit(from, to, settings_.GasFlowTemperaturePressureModel, value, fluid_.density_kgs_m3,
                           fluid_.pressure_bar_g, fluid_.degrees_K, settings_.Atmosphere_bar_a);
}

TUnit TDemandsForm::formUnit() const
{
    return flowType_ == MassFlow ? unt_kg_sec : flowType_ == GasFlow ? unt_SCMH : unt_m3_sec;
}

// Key filtering uses this unit, so it follows flowType_ as OpenForm and unitChanged set it.
TUnit TDemandsForm::defaultUnitOfFlowType() const
{
    return flowType_ == MassFlow ? settings_.UnitOfMassFlow
           : flowType_ == GasFlow ? settings_.UnitOfGasFlow
                                  : settings_.UnitOfFlow;
}

void TDemandsForm::OpenForm(TNode &TheNode, int TheNodeId, const TConfigOptions &TheConfigOptions,
                            const TFluid &TheFluid, bool ResultsMode)
{
    PaintDialogBackground(this);
    settings_ = TheConfigOptions;
    fluid_ = TheFluid;
    resultsMode_ = ResultsMode;

    // A stored gas flow type is kept only for a gas fluid and becomes volume flow otherwise. A
    // volume type with a gas fluid is switched to gas flow.
    flowType_ = TheNode.JointDemandUseFlowType;
    if (flowType_ == MassFlow) {
        displayUnit_ = settings_.UnitOfMassFlow;
    } else if (flowType_ == GasFlow && fluid_.FluidIsGas) {
        displayUnit_ = settings_.UnitOfGasFlow;
    } else if (flowType_ == GasFlow) {
        flowType_ = VolumeFlow;
        displayUnit_ = settings_.UnitOfFlow;
    } else if (fluid_.FluidIsGas) {
        flowType_ = GasFlow;
        displayUnit_ = settings_.UnitOfGasFlow;
        // The node's SCMH values are rewritten from its m3/s values here, before the dialog runs,
        // so they hold even if it is cancelled.
        TheNode.JointSupply_SCMH = convert(unt_m3_sec, unt_SCMH, TheNode.JointSupply_m3s);
        TheNode.JointDischarge_SCMH = convert(unt_m3_sec, unt_SCMH, TheNode.JointDischarge_m3s);
    } else {
        displayUnit_ = settings_.UnitOfFlow;
    }

    // Results mode disables the lists, OK and Clear, but not the boxes; their keys are swallowed
    // instead.
    for (QWidget *control : {static_cast<QWidget *>(ComboBoxDemandInUnits),
                             static_cast<QWidget *>(ComboBoxDemandOutUnits), static_cast<QWidget *>(ButtonOK),
                             static_cast<QWidget *>(ButtonClear)})
        control->setEnabled(!ResultsMode);
    LabelNodeId->setText(QStringLiteral("Node:") + QString::number(TheNodeId));
    LabelNodeName->setText(q(TheNode.Name));

    // A unit the list lacks, or an item at or past FlowUnitListLiquidItems with a liquid fluid,
    // falls back to kg/hour as mass flow.
    int item = FlowUnitListItem(displayUnit_);
    if (item < 0 || (!fluid_.FluidIsGas && item >= FlowUnitListLiquidItems)) {
        displayUnit_ = unt_kg_hour;
        flowType_ = MassFlow;
        item = FlowUnitListItem(unt_kg_hour);
    }
    for (QComboBox *list : {ComboBoxDemandInUnits, ComboBoxDemandOutUnits}) {
        FitFlowUnitList(list, fluid_.FluidIsGas, fluid_.FluidIsGas);
        const QSignalBlocker blocker(list);
        list->setCurrentIndex(item);
    }

    // The stored field of the current flow type is the source. For mass flow, form is Kgs, so
    // JointSupply_kgs fills in_[1] as it is and in_[0] and in_[2] are converted from it; the
    // node's other two fields are not read.
    const int form = flowType_ == MassFlow ? Kgs : flowType_ == GasFlow ? Scmh : M3s;
    const double storedIn[3] = {TheNode.JointSupply_m3s, TheNode.JointSupply_kgs, TheNode.JointSupply_SCMH};
    const double storedOut[3] = {TheNode.JointDischarge_m3s, TheNode.JointDischarge_kgs, TheNode.JointDischarge_SCMH};
    for (int i = 0; i < 3; ++i) {
        in_[static_cast<std::size_t>(i)] = convert(FormUnits[form], FormUnits[i], storedIn[form]);
        out_[static_cast<std::size_t>(i)] = convert(FormUnits[form], FormUnits[i], storedOut[form]);
    }
    // Kept to restore a box whose entry is refused on OK.
    storedIn_ = in_;
    storedOut_ = out_;
    fillBox(RightEditDemandInFlow, in_);
    fillBox(RightEditDemandOutFlow, out_);

    confirmed_ = false;
    exec();
    if (confirmed_)
        writeBack(TheNode);
}

void TDemandsForm::fillBox(TRightEdit *box, const TDemand &demand)
{
    // What the form shows is not an entry: a demand too small for four
    // decimals keeps its value.
    filling_ = true;
    // The text always comes from the m3/s value. For example, 0.00001 m3/s shown in m3/s reads
    // 0.0000, while the demand keeps 0.00001.
    box->setText(q(formatFixed(4, convert(unt_m3_sec, displayUnit_, demand[M3s]))));
    filling_ = false;
}

void TDemandsForm::boxChanged(TRightEdit *box, TDemand &demand)
{
    if (filling_)
        return;
    bool valid = false;
    const double value = ReadRealFromEdit(box, valid, true, true);
    // Text that does not read as a number leaves all three values as they were; entriesValid deals
    // with it on OK.
    if (!valid)
        return;
    // All three values derive from the one typed, by way of m3/s, so they never disagree.
    demand[M3s] = convert(displayUnit_, unt_m3_sec, value);
    demand[Kgs] = convert(unt_m3_sec, unt_kg_sec, demand[M3s]);
    demand[Scmh] = convert(unt_m3_sec, unt_SCMH, demand[M3s]);
}

void TDemandsForm::unitChanged(int index)
{
    if (index < 0)
        return;
    // Choosing a unit of another kind changes the flow type too. For example, picking a mass unit
    // makes it MassFlow, which writeBack then stores on the node.
    displayUnit_ = FlowUnitOfListItem(index);
    flowType_ = FlowTypeOf(displayUnit_);
    // The two lists show one unit, and both boxes show their demand in it.
    for (QComboBox *list : {ComboBoxDemandInUnits, ComboBoxDemandOutUnits}) {
        const QSignalBlocker blocker(list);
        list->setCurrentIndex(index);
    }
    // The values are not changed, only shown again in the new unit.
    fillBox(RightEditDemandInFlow, in_);
    fillBox(RightEditDemandOutFlow, out_);
}

// An empty box sets its demand to zero, with a word saying so. A box that
// does not hold a demand ("-5", an unfinished "1e") is refused as a whole:
// it is never read as zero nor as part of what was typed. The box gets back
// the demand the node holds and the dialog stays open.
bool TDemandsForm::entriesValid()
{
    bool allValid = true;
    const auto check = [this, &allValid](TRightEdit *box, TDemand &demand, const TDemand &stored,
                                         const QString &which) {
        const QString text = HeldText(box);
        if (text.trimmed().isEmpty()) {
            Dialogs().ShowMessage(TDialogKind::Information,
                                  QStringLiteral("Joint %1 Flow value entered was not valid (may have been empty). "
                                                 "\r\rThe value will be set to zero. \r\rPlease reset the %1 Flow to "
                                                 "a valid value.")
                                      .arg(which),
                                  this);
            demand = TDemand{};
            fillBox(box, demand);
            return;
        }
        bool valid = false;
        ReadRealFromEntry(text.toStdString(), valid, true, false, static_cast<char>(LocaleDecimalSeparator()));
        if (valid)
            return;
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("Joint %1 Flow value entered was not valid (may have been empty). "
                                             "\r\rThe stored %1 Flow is put back. \r\rPlease enter a valid %1 Flow "
                                             "or Cancel.")
                                  .arg(which),
                              this);
        demand = stored;
        fillBox(box, demand);
        if (allValid)
            box->setFocus();
        allValid = false;
    };
    // Out is checked before In, so when both are refused the Out message comes first and the Out
    // box gets the focus.
    check(RightEditDemandOutFlow, out_, storedOut_, QStringLiteral("Out"));
    check(RightEditDemandInFlow, in_, storedIn_, QStringLiteral("In"));
    return allValid;
}

void TDemandsForm::writeBack(TNode &TheNode)
{
    // The flow type chosen in the dialog is stored along with all three values of each demand, so
    // the next OpenForm reads the field that matches it.
    TheNode.JointDemandUseFlowType = flowType_;
    // OK has checked both boxes: their working values are the entries.
    const auto write = [](const TDemand &demand, double &m3s, double &kgs, double &scmh) {
        m3s = demand[M3s];
        kgs = demand[Kgs];
        scmh = demand[Scmh];
    };
    write(out_, TheNode.JointDischarge_m3s, TheNode.JointDischarge_kgs, TheNode.JointDischarge_SCMH);
    write(in_, TheNode.JointSupply_m3s, TheNode.JointSupply_kgs, TheNode.JointSupply_SCMH);

    // At most one notice is shown. A gas fluid with a volume unit gets the
    // actual-versus-standard-volume explanation; otherwise a notice appears only when the chosen
    // unit differs from the default of its flow type.
    QString notice;
    if (flowType_ == VolumeFlow && fluid_.FluidIsGas) {
        notice = QStringLiteral(
                     "The chosen Demand Flow units specify the Actual Volume of gas at the density defined in the fluid "
                     "properties for this fluid zone.\r\rThis is not defining the volume of gas at Standard Atmospheric "
                     "and Temperature conditions.\r\rFlow of gas is normally specified at 'Standard Volume Conditions', "
                     "such as\r\rSCMH (Standard Cubic Metres per Hour)\rSCFH (Standard Cubic Feet per Hour)\rSCFM "
                     "(Standard Cubic Feet per Minute)\rEtc.\r\rThe Demand Flow values will be converted and displayed "
                     "in the current default unit for gas flow at standard conditions, which is ") +
                 q(unitName(settings_.UnitOfGasFlow)) +
                 QStringLiteral("\r\rThe default gas flow units can be selected on the Units tab of the Configuration "
                                "Options screen, as can the Standard Conditions model.\r");
    } else if (flowType_ == VolumeFlow && displayUnit_ != settings_.UnitOfFlow) {
        notice = ConvertedTo + QStringLiteral("volumetric flow, which is ") + q(unitName(settings_.UnitOfFlow)) +
                 CanBeChanged;
    } else if (flowType_ == GasFlow && displayUnit_ != settings_.UnitOfGasFlow) {
        notice = ConvertedTo + QStringLiteral("gas flow, which is ") + q(unitName(settings_.UnitOfGasFlow)) +
                 CanBeChanged;
    } else if (flowType_ == MassFlow && displayUnit_ != settings_.UnitOfMassFlow) {
        notice = ConvertedTo + QStringLiteral("mass flow, which is ") + q(unitName(settings_.UnitOfMassFlow)) +
                 CanBeChanged;
    }
    if (!notice.isEmpty())
        Dialogs().ShowMessage(TDialogKind::Information, notice, this);
}

void TDemandsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus is set after the base show, so it lands once the dialog is visible; a disabled box is
    // left unfocused.
    TRightEdit *box = FocusDemandInFlow ? RightEditDemandInFlow : RightEditDemandOutFlow;
    if (box->isEnabled())
        box->setFocus();
}

} // namespace tessaran
