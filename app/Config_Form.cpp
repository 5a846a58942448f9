// The options dialog: opening, page switching, OK and Cancel, and the
// Labels, Units and Results Colors pages. The Pipe Data and Node Data pages
// are in Config_Form_Copy.cpp, the Calculations page in
// Config_Form_Calculations.cpp.
#include "app/Config_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>

#include "dialogs/Dialog_Look.h"
#include "drawing/Canvas_Drawings.h"
#include "model/Pipe_Class.h"
#include "network/Network_Class.h"
#include "platform/qt/Dialog_Keys.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Qt_Canvas.h"
#include "units/Unit_Format.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {

namespace {

// A row of a unit combo: its caption and the unit it stands for. An item's index in its list is
// its row in the combo.
struct TUnitItem {
    const char *Caption;
    TUnit Unit;
};

// Shared by the length, diameter, roughness, liquid level and elevation combos. It has no
// kilometres, so a stored km leaves the length combo on the row it had.
const std::vector<TUnitItem> LengthItems{
    {"metres", unt_m}, {"millimetres", unt_mm}, {"feet", unt_ft}, {"inches", unt_inch}};

// Kept the same length and order as GaugePressureItems, so one row names twin units in the two
// lists: row 1 is psi a here and psi g there. Switching the reference keeps the row, and so the
// twin unit.
const std::array<TUnitItem, 7> AbsolutePressureItems{{{"bar a", unt_Bar_A},
                                                      {"psi a", unt_Psi_A},
                                                      {"kPa a", unt_kPa_A},
                                                      {"m H20 a", unt_m_H2O_A},
                                                      {"ft H20 a", unt_ft_H2O_A},
                                                      {"mm Hg a", unt_mm_Hg_A},
                                                      {"in Hg a", unt_in_Hg_A}}};
const std::array<TUnitItem, 7> GaugePressureItems{{{"bar g", unt_Bar_G},
                                                   {"psi g", unt_Psi_G},
                                                   {"kPa g", unt_kPa_G},
                                                   {"m H20", unt_m_H2O},
                                                   {"ft H20", unt_ft_H2O},
                                                   {"mm Hg", unt_mm_Hg},
                                                   {"in Hg", unt_in_Hg}}};

// The results colour items in the order of the list's rows.
const std::array<TResultsColorItemEnum, 15> ResultsColorItemsInListOrder{
    ResultsFlow,
    ResultsMassFlow,
    ResultsVelocity,
    ResultsPipeTotalPressureLossIncludingElevationChange,
    ResultsPipeTotalPressureLossIncludingElevationChangePer100,
    ResultsPipeFrictionLoss,
    ResultsPipeFrictionLossPer100,
    ResultsPipeTotalK,
    ResultsPipeFittingsLoss,
    ResultsPipeReynoldsNumber,
    ResultsPipeInternalDiameter,
    ResultsPipeLength,
    ResultsPressure,
    ResultsHGL,
    ResultsElevation};

// One unit combo of the Units page: its items and the field it edits.
struct TUnitCombo {
    // The combo the user picks in.
    QComboBox *Combo;
    // The member of TConfigOptions that a pick writes, and that fillUnitCombos reads to choose the
    // row.
    TUnit TConfigOptions::*Field;
    // Captions and units in row order.
    std::vector<TUnitItem> Items;
};

// Built afresh on each call from the form's combo pointers, so it is usable only once
// createUnitsPage has made them. createUnitsPage uses it to fill and connect the combos;
// fillUnitCombos uses it to select their rows.
std::vector<TUnitCombo> UnitCombos(const TConfigForm &form)
{
    std::vector<TUnitItem> flows;
    static const char *flowCaptions[19] = {"m³/sec",      "m³/min",      "m³/hour ",     "Litres/sec ", "Litres/min ",
                                           "Litres/hour", "ft³/sec",     "ft³/min",      "ft³/hour ",   "inches³/sec",
                                           "inches³/min", "inches³/hour", "UK gpm",      "US gpm",      "UK MGD",
                                           "US MGD ",     "Barrels/min", "Barrels/hour", "Barrels/day"};
    // Row i stands for the unit i enumerators past unt_m3_sec, so the captions must keep the
    // enum's order: row 2, m³/hour, is unt_m3_sec + 2.
    for (int i = 0; i < 19; ++i)
        flows.push_back({flowCaptions[i], static_cast<TUnit>(unt_m3_sec + i)});
    std::vector<TUnitItem> gasFlows;
    static const char *gasCaptions[10] = {"SCCM ", "SLM",  "SCMH", "MMSCMH", "MMSCMD",
                                          "SCFM",  "SCFH", "SCFD", "MMSCFH", "MMSCFD"};
    // The same rule for gas flows, counted from unt_SCCM.
    for (int i = 0; i < 10; ++i)
        gasFlows.push_back({gasCaptions[i], static_cast<TUnit>(unt_SCCM + i)});
    // The pressure loss list mixes head-of-fluid units with gauge pressure units, so either kind
    // can be picked.
    std::vector<TUnitCombo> combos{
        {form.ComboBoxLengthUnits, &TConfigOptions::UnitOfLength, LengthItems},
        {form.ComboBoxDiameterUnits, &TConfigOptions::UnitOfDiameter, LengthItems},
        {form.ComboBoxRoughnessUnits, &TConfigOptions::UnitOfRoughness, LengthItems},
        {form.ComboBoxWeightUnits, &TConfigOptions::UnitOfWeight, {{"kgs", unt_kgs}, {"lbs", unt_lbs}}},
        {form.ComboBoxAreaUnits,
         &TConfigOptions::UnitOfArea,
         {{"m²", unt_m2}, {"mm²", unt_mm2}, {"ft²", unt_ft2}, {"in²", unt_in2}}},
        {form.ComboBoxFlowRateUnits, &TConfigOptions::UnitOfFlow, flows},
        {form.ComboBoxVelocityUnits, &TConfigOptions::UnitOfVelocity, {{"m/sec", unt_m_Sec}, {"ft/sec", unt_ft_Sec}}},
        {form.ComboBoxVolumeUnits,
         &TConfigOptions::UnitOfVolume,
         {{"m³", unt_m3}, {"mm³", unt_mm3}, {"ft³", unt_ft3}, {"in³", unt_in3}}},
        {form.ComboBoxPressureLossUnits,
         &TConfigOptions::UnitOfPressureLoss,
         {{"m fluid", unt_m_hd_fluid},
          {"ft fluid", unt_ft_hd_fluid},
          {"bar", unt_Bar_G},
          {"psi", unt_Psi_G},
          {"kPa", unt_kPa_G},
          {"m H2O", unt_m_H2O},
          {"mm H2O", unt_mm_H2O},
          {"mm Hg", unt_mm_Hg},
          {"ft H2O", unt_ft_H2O},
          {"in H2O", unt_in_H2O},
          {"in Hg", unt_in_Hg}}},
        {form.ComboBoxMassFlowUnits,
         &TConfigOptions::UnitOfMassFlow,
         {{"kgs/sec", unt_kg_sec},
          {"kgs/min", unt_kg_min},
          {"kgs/hour", unt_kg_hour},
          {"lb/sec", unt_lb_sec},
          {"lb/min", unt_lb_min},
          {"lb/hour", unt_lb_hour}}},
        {form.ComboBoxEnergyUnits, &TConfigOptions::UnitOfEnergy, {{"KiloWatts", unt_KW}, {"HorsePower", unt_HP}}},
        {form.ComboBoxGasFlowUnits, &TConfigOptions::UnitOfGasFlow, gasFlows},
        {form.ComboBoxTemperatureUnits,
         &TConfigOptions::UnitOfTemperature,
         {{"°C - Centigrade", unt_degrees_C}, {"°F - Fahrenheit", unt_degrees_F}, {"°K - Kelvin", unt_degrees_K}}},
        {form.ComboBoxDensityUnits, &TConfigOptions::UnitOfDensity, {{"kg/m³", unt_kg_m3}, {"lb/ft³", unt_lb_ft3}}},
        {form.ComboBoxLiquidLevelUnits, &TConfigOptions::UnitOfLiquidLevel, LengthItems},
        {form.ComboBoxElevationUnits, &TConfigOptions::UnitOfElevation, LengthItems},
        {form.ComboBoxSurfacePressureUnits,
         &TConfigOptions::UnitOfSurfacePressure,
         {{"bar g", unt_Bar_G}, {"psi g", unt_Psi_G}, {"kPa g", unt_kPa_G}}},
    };
    return combos;
}

// Finds the row of a unit in a pressure list by linear search, or gives -1 when the unit is not
// there, as for a gauge unit looked up in the absolute list.
int PositionOf(const std::array<TUnitItem, 7> &list, TUnit unit)
{
    for (int i = 0; i < 7; ++i)
        if (list[static_cast<std::size_t>(i)].Unit == unit)
            return i;
    return -1;
}

QString Q(const std::string &text) { return QString::fromStdString(text); }

// A page: filled by one group box that its layout stretches to the page.
QWidget *Panel(QWidget *parent, const char *name)
{
    // Margins are zero so that the one group box PageGroup adds fills the page.
    auto *panel = Named<QWidget>(name, parent);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    return panel;
}

// The page's outer group box, laid out into the page.
QGroupBox *PageGroup(QWidget *panel, const char *caption)
{
    // Needs a panel made by Panel, since it adds to that panel's layout.
    auto *group = new QGroupBox(caption, panel);
    panel->layout()->addWidget(group);
    return group;
}

} // namespace

// --- construction -----------------------------------------------------------------

TConfigForm::TConfigForm(QWidget *parent) : QDialog(parent), DefaultPipeCopy(std::make_unique<TPipe>())
{
    // DefaultPipeCopy, made in the initialiser list, is the form's own pipe. The dialog edits it
    // in place of the caller's default pipe.
    setObjectName("ConfigForm");
    setWindowTitle("Configuration Options");
    setModal(true);

    TabControlConfigOptions = Named<QTabBar>("TabControlConfigOptions", this);
    // Tab indexes 0 to 5 are the ones SetSelectedTab switches on, in this order.
    for (const char *caption : {"Labels", "Units", "Pipe Data", "Node Data", "Results Colors", "Calculations"})
        TabControlConfigOptions->addTab(caption);
    // Tabs keep an even width where their captions allow it.
    TabControlConfigOptions->setStyleSheet("QTabBar::tab { min-width: 96px; }");
    TabControlConfigOptions->setExpanding(false);
    // Only a click on another tab gets through; -1 is a click beside the tabs. Signals are blocked
    // while the index is set, so the change sends no signal and is handled once, by
    // TabControlConfigOptionsChange.
    connect(TabControlConfigOptions, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index < 0 || index == TabControlConfigOptions->currentIndex())
            return;
        const QSignalBlocker blocker(TabControlConfigOptions);
        TabControlConfigOptions->setCurrentIndex(index);
        TabControlConfigOptionsChange();
    });

    // The pages share one place; the tab shown decides which is visible.
    auto *pages = new QWidget(this);
    auto *stack = new QGridLayout(pages);
    stack->setContentsMargins(0, 0, 0, 0);
    PanelConfigDrawing = Panel(pages, "PanelConfigDrawing");
    PanelConfigUnits = Panel(pages, "PanelConfigUnits");
    PanelConfigPipeDefaults = Panel(pages, "PanelConfigPipeDefaults");
    PanelConfigNodes = Panel(pages, "PanelConfigNodes");
    PanelConfigResultsColors = Panel(pages, "PanelConfigResultsColors");
    PanelConfigCalculations = Panel(pages, "PanelConfigCalculations");
    PanelConfigNotes = Panel(pages, "PanelConfigNotes");
    // Every panel takes cell 0,0, so only the visible one is seen. PanelConfigNotes has no tab; it
    // shows only through SetOpeningTab or the default case of SetSelectedTab.
    for (QWidget *panel : {PanelConfigDrawing, PanelConfigUnits, PanelConfigPipeDefaults, PanelConfigNodes,
                           PanelConfigResultsColors, PanelConfigCalculations, PanelConfigNotes})
        stack->addWidget(panel, 0, 0);

    ButtonOK = Named<QPushButton>("ButtonOK", "OK", this);
    ButtonCancel = Named<QPushButton>("ButtonCancel", "Cancel", this);
    connect(ButtonOK, &QPushButton::clicked, this, &TConfigForm::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TConfigForm::ButtonCancelClick);
    // Enter confirms, Escape cancels; Enter that ends a parameter's edit
    // stays in the parameter grid.
    SetDialogKeys(this, ButtonOK);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TabControlConfigOptions);
    layout->addWidget(pages, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);

    // Built after the panels and the OK and Cancel buttons exist, since each page fills its panel.
    createLabelsPage();
    createUnitsPage();
    createPipeDataPage();
    createNodeDataPage();
    createResultsColorsPage();
    createCalculationsPage();

    // The window keeps one size whichever page shows: room for the largest.
    QSize largest;
    // PanelConfigNotes takes no part in the sizing.
    for (QWidget *panel : {PanelConfigDrawing, PanelConfigUnits, PanelConfigPipeDefaults, PanelConfigNodes,
                           PanelConfigResultsColors, PanelConfigCalculations})
        largest = largest.expandedTo(panel->sizeHint());
    // Set on the pages' container, so switching pages never resizes the dialog.
    pages->setMinimumSize(largest);
    // Until a caller opens it on a page, the first page shows.
    for (QWidget *panel : {PanelConfigUnits, PanelConfigPipeDefaults, PanelConfigNodes, PanelConfigResultsColors,
                           PanelConfigCalculations, PanelConfigNotes})
        panel->setVisible(false);
}

TConfigForm::~TConfigForm() = default;

// Sets filling_ while the text changes, so code that reads filling_ can tell text the form writes
// from text the user types. The old value is put back, so a call made while already filling leaves
// the flag set.
void TConfigForm::showText(TRightEdit *edit, const std::string &text)
{
    const bool wasFilling = filling_;
    filling_ = true;
    edit->setText(Q(text));
    filling_ = wasFilling;
}

void TConfigForm::createLabelsPage()
{
    // Two columns of group boxes. Pipes, nodes, fittings and pumps go on the left; the four
    // results groups and the text size go on the right. Radio buttons are auto-exclusive only with
    // their siblings, so each results group is a choice of its own.
    QGroupBox *group = PageGroup(PanelConfigDrawing, " Drawing Options");
    group->setObjectName("GroupBoxDrawingOptions");
    auto *columns = new QHBoxLayout(group);
    auto *left = new QVBoxLayout, *right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    // A group of options stacked one under the other in its column.
    auto box = [group](QVBoxLayout *column, const char *caption) {
        auto *b = new QGroupBox(caption, group);
        new QVBoxLayout(b);
        column->addWidget(b);
        return b;
    };
    auto check = [](QGroupBox *g, const char *name, const char *caption) {
        auto *button = Named<QCheckBox>(name, caption, g);
        g->layout()->addWidget(button);
        return button;
    };
    auto radio = [](QGroupBox *g, const char *name, const char *caption) {
        auto *button = Named<QRadioButton>(name, caption, g);
        g->layout()->addWidget(button);
        return button;
    };
    QGroupBox *pipes = box(left, " Pipes");
    CheckBoxDrawingShowPipeId = check(pipes, "CheckBoxDrawingShowPipeId", "Show Pipe#");
    CheckBoxDrawingShowPipeName = check(pipes, "CheckBoxDrawingShowPipeName", "Show Name");
    CheckBoxDrawingShowPipeDiam = check(pipes, "CheckBoxDrawingShowPipeDiam", "Show Diameter");
    CheckBoxDrawingShowPipeLength = check(pipes, "CheckBoxDrawingShowPipeLength", "Show Length");
    CheckBoxDrawingShowComponentName = check(pipes, "CheckBoxDrawingShowComponentName", "Component Name");
    CheckBoxDrawingShowFlowControlName = check(pipes, "CheckBoxDrawingShowFlowControlName", "Flow Control Name");
    QGroupBox *pipeResults = box(right, " Pipe Results ");
    RadioButtonShowFlowRate = radio(pipeResults, "RadioButtonShowFlowRate", "Show Flow Rate");
    RadioButtonShowVelocity = radio(pipeResults, "RadioButtonShowVelocity", "Show Velocity");
    RadioButtonShowPipePressureLoss =
        radio(pipeResults, "RadioButtonShowPipePressureLoss", "Show dP (Total Pressure Drop)");
    RadioButtonShowMassFlowRate = radio(pipeResults, "RadioButtonShowMassFlowRate", "Show Mass Flow");
    RadioButtonShowGasFlowRate = radio(pipeResults, "RadioButtonShowGasFlowRate", "Show Gas Flow (Std Vol)");
    QGroupBox *nodes = box(left, " Nodes ");
    CheckBoxDrawingShowNodeId = check(nodes, "CheckBoxDrawingShowNodeId", "Show Node#");
    CheckBoxDrawingShowNodeName = check(nodes, "CheckBoxDrawingShowNodeName", "Show Name");
    CheckBoxDrawingShowNodeElevation = check(nodes, "CheckBoxDrawingShowNodeElevation", "Show Elevation");
    CheckBoxDrawingShowNodeTankInfo = check(nodes, "CheckBoxDrawingShowNodeTankInfo", "Show Tank Info");
    QGroupBox *nodeResults = box(right, " Node Results ");
    RadioButtonShowNodePressure = radio(nodeResults, "RadioButtonShowNodePressure", "Show Pressure at Node");
    RadioButtonShowNodeNothing = radio(nodeResults, "RadioButtonShowNodeNothing", "Do Not Show on drawing");
    QGroupBox *fittings = box(left, " Fittings ");
    CheckBoxDrawingShowFittingsValves = check(fittings, "CheckBoxDrawingShowFittingsValves", "Show Valve Symbols");
    CheckBoxDrawingShowFittingsKValue = check(fittings, "CheckBoxDrawingShowFittingsKValue", "Show K Values");
    CheckBoxDrawingShowFittingsBends = check(fittings, "CheckBoxDrawingShowFittingsBends", "Show Fitting Symbols");
    QGroupBox *pumps = box(left, " Pumps");
    CheckBoxDrawingShowPumpDistance = check(pumps, "CheckBoxDrawingShowPumpDistance", "Show Distance on Pipe ");
    CheckBoxDrawingShowPumpElevation = check(pumps, "CheckBoxDrawingShowPumpElevation", "Show Elevation");
    CheckBoxDrawingShowPumpName = check(pumps, "CheckBoxDrawingShowPumpName", "Show Pump Name");
    // These two stay hidden but are still listed in LabelFlags, so their flags are shown and read
    // back like the rest.
    CheckBoxDrawingShowPumpDistance->setVisible(false);
    CheckBoxDrawingShowPumpElevation->setVisible(false);
    QGroupBox *fittingResults = box(right, " Fitting Results ");
    RadioButtonShowFittingsNothing = radio(fittingResults, "RadioButtonShowFittingsNothing", "Do Not Show on drawing");
    RadioButtonShowFittingsPressureLoss =
        radio(fittingResults, "RadioButtonShowFittingsPressureLoss", "Show Fitting Pressure Losses ");
    QGroupBox *pumpResults = box(right, " Pump Results ");
    RadioButtonShowPumpHead = radio(pumpResults, "RadioButtonShowPumpHead", "Show Pump Head");
    RadioButtonShowPumpNPSHa = radio(pumpResults, "RadioButtonShowPumpNPSHa", "Show NPSH available");
    RadioButtonShowPumpNothing = radio(pumpResults, "RadioButtonShowPumpNothing", "Do Not Show on drawing");
    auto *system = new QGroupBox(" System ", group);
    auto *size = new QHBoxLayout(system);
    size->addWidget(new QLabel("Drawing Text Size", system));
    ComboBoxTextSize = Named<QComboBox>("ComboBoxTextSize", system);
    size->addWidget(ComboBoxTextSize);
    size->addStretch(1);
    right->addWidget(system);
    left->addStretch(1);
    right->addStretch(1);
    // Rows 0 to 5 hold sizes 7 to 12. The handler below works from the row index, not the caption.
    for (int size = 7; size <= 12; ++size)
        ComboBoxTextSize->addItem(QString::number(size));
    // Only a user's pick fires activated. Row i sets three sizes together: row 3 gives a default
    // text size of 10, a demand text size of 11 and a node label spacing of 14.
    connect(ComboBoxTextSize, &QComboBox::activated, this, [this](int i) {
        working_.DefaultTextSize = 7 + i;
        working_.DemandTextSize = 8 + i;
        working_.NodeLabelSpacingY = 11 + i;
    });
}

namespace {

// The Labels page's controls with the flags they show.
template <class Form>
std::vector<std::pair<QAbstractButton *, bool TConfigOptions::*>> LabelFlags(Form &f)
{
    // One table serves both directions. SetTabStartValues shows each flag in its control, and
    // SetConfigOptionsFromLabelsTab reads it back, so a control added here is both shown and
    // saved.
    return {{f.CheckBoxDrawingShowPipeId, &TConfigOptions::ShowPipeId},
            {f.CheckBoxDrawingShowPipeName, &TConfigOptions::ShowPipeName},
            {f.CheckBoxDrawingShowPipeDiam, &TConfigOptions::ShowPipeDiam},
            {f.CheckBoxDrawingShowPipeLength, &TConfigOptions::ShowPipeLength},
            {f.CheckBoxDrawingShowComponentName, &TConfigOptions::ShowComponentName},
            {f.CheckBoxDrawingShowFlowControlName, &TConfigOptions::ShowFlowControlName},
            {f.RadioButtonShowFlowRate, &TConfigOptions::ShowPipeFlowRate},
            {f.RadioButtonShowVelocity, &TConfigOptions::ShowPipeVelocity},
            {f.RadioButtonShowPipePressureLoss, &TConfigOptions::ShowPipePressureLoss},
            {f.RadioButtonShowMassFlowRate, &TConfigOptions::ShowPipeMassFlowRate},
            {f.RadioButtonShowGasFlowRate, &TConfigOptions::ShowPipeGasFlowRate},
            {f.CheckBoxDrawingShowNodeId, &TConfigOptions::ShowNodeId},
            {f.CheckBoxDrawingShowNodeName, &TConfigOptions::ShowNodeName},
            {f.CheckBoxDrawingShowNodeElevation, &TConfigOptions::ShowNodeElevation},
            {f.CheckBoxDrawingShowNodeTankInfo, &TConfigOptions::ShowNodeTankInfo},
            {f.RadioButtonShowNodePressure, &TConfigOptions::ShowNodePressure},
            {f.RadioButtonShowNodeNothing, &TConfigOptions::ShowNodeNothing},
            {f.CheckBoxDrawingShowFittingsValves, &TConfigOptions::ShowFittingsValves},
            {f.CheckBoxDrawingShowFittingsKValue, &TConfigOptions::ShowFittingsKValue},
            {f.CheckBoxDrawingShowFittingsBends, &TConfigOptions::ShowFittingsBends},
            {f.CheckBoxDrawingShowPumpDistance, &TConfigOptions::ShowPumpDistance},
            {f.CheckBoxDrawingShowPumpElevation, &TConfigOptions::ShowPumpElevation},
            {f.CheckBoxDrawingShowPumpName, &TConfigOptions::ShowPumpName},
            {f.RadioButtonShowFittingsNothing, &TConfigOptions::ShowFittingsNothing},
            {f.RadioButtonShowFittingsPressureLoss, &TConfigOptions::ShowFittingsPressureLoss},
            {f.RadioButtonShowPumpHead, &TConfigOptions::ShowPumpHead},
            {f.RadioButtonShowPumpNPSHa, &TConfigOptions::ShowPumpNPSHa},
            {f.RadioButtonShowPumpNothing, &TConfigOptions::ShowPumpNothing}};
}

// Sets a control from a stored flag without its group undoing the change. The exclusiveness the
// control had is restored afterwards.
void SetButtonState(QAbstractButton *button, bool checked)
{
    // A radio button of a group can be unchecked only outside its group's
    // exclusiveness; two flags stored True both show.
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(checked);
    button->setAutoExclusive(exclusive);
}

} // namespace

void TConfigForm::SetConfigOptionsFromLabelsTab()
{
    // Every listed control is read, hidden ones included, so their flags go back as
    // SetTabStartValues left them.
    for (const auto &[button, flag] : LabelFlags(*this))
        working_.*flag = button->isChecked();
    // A stored size outside the list shows no item; it is kept as it was.
    const int i = ComboBoxTextSize->currentIndex();
    if (i >= 0) {
        working_.DefaultTextSize = 7 + i;
        working_.DemandTextSize = 8 + i;
        working_.NodeLabelSpacingY = 11 + i;
    }
}

// Builds three group boxes of caption-and-combo rows, the pressure reference and atmosphere rows,
// and the Imperial or Metric preset pair. Most unit combos are filled and connected from
// UnitCombos at the end. The fluid pressure combo is filled by setPressureList instead, because
// its list depends on the reference.
void TConfigForm::createUnitsPage()
{
    QGroupBox *group = PageGroup(PanelConfigUnits, " Units Settings ");
    auto *columns = new QHBoxLayout(group);
    auto *left = new QVBoxLayout, *right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    // A group of rows, each a caption and its control.
    auto box = [group](QVBoxLayout *column, const char *caption) {
        auto *b = new QGroupBox(caption, group);
        new QFormLayout(b);
        column->addWidget(b);
        return b;
    };
    // The cast holds because box gives every group a QFormLayout.
    auto rows = [](QGroupBox *g) { return static_cast<QFormLayout *>(g->layout()); };
    auto combo = [&rows](QGroupBox *g, const char *label, const char *name) {
        auto *c = Named<QComboBox>(name, g);
        rows(g)->addRow(new QLabel(label, g), c);
        return c;
    };
    QGroupBox *pipes = box(left, " Pipes ");
    ComboBoxLengthUnits = combo(pipes, "Length", "ComboBoxLengthUnits");
    ComboBoxDiameterUnits = combo(pipes, "Diameter", "ComboBoxDiameterUnits");
    ComboBoxRoughnessUnits = combo(pipes, "Roughness", "ComboBoxRoughnessUnits");
    ComboBoxWeightUnits = combo(pipes, "Weight", "ComboBoxWeightUnits");
    ComboBoxAreaUnits = combo(pipes, "Surface Area", "ComboBoxAreaUnits");
    ComboBoxFlowRateUnits = combo(pipes, "Flow Rate", "ComboBoxFlowRateUnits");
    ComboBoxVelocityUnits = combo(pipes, "Velocity", "ComboBoxVelocityUnits");
    ComboBoxVolumeUnits = combo(pipes, "Volume", "ComboBoxVolumeUnits");
    ComboBoxPressureLossUnits = combo(pipes, "Pressure Loss", "ComboBoxPressureLossUnits");
    ComboBoxMassFlowUnits = combo(pipes, "Mass Flow", "ComboBoxMassFlowUnits");
    ComboBoxEnergyUnits = combo(pipes, "Energy", "ComboBoxEnergyUnits");
    ComboBoxGasFlowUnits = combo(pipes, "Gas Flow", "ComboBoxGasFlowUnits");
    ComboBoxGasFlowTemperaturePressureModel = combo(pipes, "@ Standard", "ComboBoxGasFlowTemperaturePressureModel");
    // Rows follow TGasFlowTemperaturePressureModel in order. The handler stores row i as that enum
    // value, and fillUnitCombos selects row R.GasFlowTemperaturePressureModel.
    for (const char *model : {"0°C, 100.000 kPa.a", "0°C, 101.325 kPa.a", "15°C, 101.325 kPa.a", "20°C, 101.325 kPa.a",
                              "25°C, 101.325 kPa.a", "60°F,  14.696 psi.a", "68°F,  14.696 psi.a"})
        ComboBoxGasFlowTemperaturePressureModel->addItem(model);
    connect(ComboBoxGasFlowTemperaturePressureModel, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            working_.GasFlowTemperaturePressureModel = static_cast<TGasFlowTemperaturePressureModel>(i);
    });

    QGroupBox *results = box(right, " System Results ");
    ComboBoxTemperatureUnits = combo(results, "Temperature", "ComboBoxTemperatureUnits");
    // These are the only radio buttons in the System Results box, so they exclude each other.
    RadioButtonAbsolute = Named<QRadioButton>("RadioButtonAbsolute", "Absolute", results);
    RadioButtonGage = Named<QRadioButton>("RadioButtonGage", "Gage", results);
    auto *reference = new QHBoxLayout;
    reference->addWidget(RadioButtonAbsolute);
    reference->addWidget(RadioButtonGage);
    reference->addStretch(1);
    rows(results)->addRow(new QLabel("Pressure Ref", results), reference);
    connect(RadioButtonAbsolute, &QRadioButton::clicked, this, &TConfigForm::RadioButtonAbsoluteClick);
    connect(RadioButtonGage, &QRadioButton::clicked, this, &TConfigForm::RadioButtonGageClick);
    RightEditAtmosphere = Named<TRightEdit>("RightEditAtmosphere", results);
    LabelAtmosphereUnit = Named<QLabel>("LabelAtmosphereUnit", results);
    // Room for the longest unit it names, so the row does not jump.
    LabelAtmosphereUnit->setMinimumWidth(LabelAtmosphereUnit->fontMetrics().horizontalAdvance("ft H20 a") + 4);
    auto *atmosphere = new QHBoxLayout;
    atmosphere->addWidget(RightEditAtmosphere, 1);
    atmosphere->addWidget(LabelAtmosphereUnit);
    rows(results)->addRow(new QLabel("Atmosphere", results), atmosphere);
    RightEditAtmosphere->OnKeyPress = [](TRightEdit *sender, char16_t &key) {
        FilterRealKey(sender, key, false, 6, 6);
    };
    SelectAllOnEntry(RightEditAtmosphere);
    ComboBoxFluidPressureUnits = combo(results, "Pressure", "ComboBoxFluidPressureUnits");
    // Its items come from setPressureList, not UnitCombos; a pick goes to
    // ComboBoxFluidPressureUnitsChange.
    connect(ComboBoxFluidPressureUnits, &QComboBox::activated, this, &TConfigForm::ComboBoxFluidPressureUnitsChange);
    ComboBoxDensityUnits = combo(results, "Density", "ComboBoxDensityUnits");

    QGroupBox *tanks = box(right, " Tanks, Nodes, Controls && Components ");
    ComboBoxLiquidLevelUnits = combo(tanks, "Liquid Level", "ComboBoxLiquidLevelUnits");
    ComboBoxElevationUnits = combo(tanks, "Elevation", "ComboBoxElevationUnits");
    ComboBoxSurfacePressureUnits = combo(tanks, "Pressure", "ComboBoxSurfacePressureUnits");

    auto *all = new QGroupBox(" Change All Units ", group);
    auto *presets = new QHBoxLayout(all);
    // Placed in their own box, so this pair excludes each other and not the reference buttons.
    RadioButtonImperialUnits = Named<QRadioButton>("RadioButtonImperialUnits", "Imperial", all);
    RadioButtonMetricUnits = Named<QRadioButton>("RadioButtonMetricUnits", "Metric", all);
    presets->addWidget(RadioButtonImperialUnits);
    presets->addWidget(RadioButtonMetricUnits);
    presets->addStretch(1);
    right->addWidget(all);
    left->addStretch(1);
    right->addStretch(1);
    connect(RadioButtonImperialUnits, &QRadioButton::clicked, this, &TConfigForm::RadioButtonImperialUnitsClick);
    connect(RadioButtonMetricUnits, &QRadioButton::clicked, this, &TConfigForm::RadioButtonMetricUnitsClick);

    // Each combo's lambda keeps its own copy of the items, since the vector UnitCombos returns is
    // gone after the loop.
    for (const TUnitCombo &unitCombo : UnitCombos(*this)) {
        for (const TUnitItem &item : unitCombo.Items)
            unitCombo.Combo->addItem(QString::fromUtf8(item.Caption));
        QComboBox *c = unitCombo.Combo;
        TUnit TConfigOptions::*field = unitCombo.Field;
        const std::vector<TUnitItem> items = unitCombo.Items;
        connect(c, &QComboBox::activated, this, [this, c, field, items](int i) {
            // Any temperature row but 1 or 2, including -1, stores °C. Any density row but 1
            // stores kg/m³. Other combos ignore a row outside their list.
            if (c == ComboBoxTemperatureUnits && i != 1 && i != 2) {
                working_.UnitOfTemperature = unt_degrees_C;
                return;
            }
            if (c == ComboBoxDensityUnits && i != 1) {
                working_.UnitOfDensity = unt_kg_m3;
                return;
            }
            if (i >= 0 && i < static_cast<int>(items.size()))
                working_.*field = items[static_cast<std::size_t>(i)].Unit;
        });
    }
}

// Selects, in each combo of UnitCombos, the row whose unit equals that combo's field in R, with
// the combo's signals blocked. A unit found in none of the rows leaves the combo on the row it
// had.
void TConfigForm::fillUnitCombos(const TConfigOptions &R)
{
    for (const TUnitCombo &unitCombo : UnitCombos(*this)) {
        for (std::size_t i = 0; i < unitCombo.Items.size(); ++i)
            if (unitCombo.Items[i].Unit == R.*unitCombo.Field) {
                const QSignalBlocker blocker(unitCombo.Combo);
                unitCombo.Combo->setCurrentIndex(static_cast<int>(i));
            }
    }
    // A model past the last listed one leaves the combo as it was.
    if (R.GasFlowTemperaturePressureModel <= std_68degF_14pt696Psi)
        ComboBoxGasFlowTemperaturePressureModel->setCurrentIndex(static_cast<int>(R.GasFlowTemperaturePressureModel));
}

// Rebuilds the fluid pressure list for a reference and selects the given position; -1 leaves
// nothing selected. Signals stay blocked across the clear and the refill, so the passing empty
// list is never reported.
void TConfigForm::setPressureList(TPressureReference reference, int position)
{
    const QSignalBlocker blocker(ComboBoxFluidPressureUnits);
    ComboBoxFluidPressureUnits->clear();
    for (const TUnitItem &item : reference == PressureAbsolute ? AbsolutePressureItems : GaugePressureItems)
        ComboBoxFluidPressureUnits->addItem(item.Caption);
    ComboBoxFluidPressureUnits->setCurrentIndex(position);
}

// Shows the stored atmosphere, kept in bar absolute, in UnitOfAtmosphere to the given number of
// decimals. It remembers the text shown, so ButtonOKClick can tell whether the user retyped it.
void TConfigForm::showAtmosphere(int decimals)
{
    const std::string text = convertAbsolutePressureUnitToString(unt_Bar_A, working_.UnitOfAtmosphere, decimals,
                                                                 working_.Atmosphere_bar_a, working_.Atmosphere_bar_a);
    showText(RightEditAtmosphere, text);
    atmosphereShown_ = text;
    LabelAtmosphereUnit->setText(Q(unitName(working_.UnitOfAtmosphere)));
}

// Fills every page from R. openForm calls it with the caller's options; tab changes and unit
// presets call it with working_. The atmosphere unit and the text size are read from working_, not
// R, so every caller passes options that working_ already holds.
void TConfigForm::SetTabStartValues(const TConfigOptions &R)
{
    // 1. The pressure list of the reference in force.
    const bool absolute = R.PressureReference == PressureAbsolute;
    const int position = PositionOf(absolute ? AbsolutePressureItems : GaugePressureItems, R.UnitOfPressure);
    // If the stored unit is not in its reference's list, the row shown before the rebuild is kept.
    setPressureList(R.PressureReference, position >= 0 ? position : ComboBoxFluidPressureUnits->currentIndex());
    // 2. Length, with the unit-system buttons set without their presets.
    SuppressUnitPresets = true;
    const bool metric = R.UnitOfLength == unt_m || R.UnitOfLength == unt_mm || R.UnitOfLength == unt_km;
    RadioButtonMetricUnits->setChecked(metric);
    RadioButtonImperialUnits->setChecked(!metric);
    SuppressUnitPresets = false;
    // 3 and 6. The other combos.
    fillUnitCombos(R);
    // 4. The atmosphere in the absolute twin of the pressure unit.
    RightEditAtmosphere->setEnabled(!ResultsMode);
    // The atmosphere always shows in the absolute twin of the pressure unit. This replaces
    // whatever atmosphere unit working_ held.
    working_.UnitOfAtmosphere = associatedAbsolutePressureUnit(working_.UnitOfPressure);
    showAtmosphere(6);
    // 5. The reference buttons.
    RadioButtonAbsolute->setChecked(absolute);
    RadioButtonGage->setChecked(!absolute);
    // 7. The Labels page.
    for (const auto &[button, flag] : LabelFlags(*this))
        SetButtonState(button, R.*flag);
    // Sizes 7 to 12 map to rows 0 to 5. Any other size shows no row, and
    // SetConfigOptionsFromLabelsTab then keeps the stored sizes.
    ComboBoxTextSize->setCurrentIndex(working_.DefaultTextSize >= 7 && working_.DefaultTextSize <= 12
                                          ? working_.DefaultTextSize - 7
                                          : -1);
    // 8-10. Pipe Data and Node Data pages.
    SetTabDefaultValues(R);
    PopulateCheckListPipes();
    PopulateCheckListNodes();
    // RememberedElevation_m is held in metres and shown in the elevation unit.
    showText(RightEditJointElevation, convertAndFormat(unt_m, R.UnitOfElevation, RememberedElevation_m));
    LabelJointElevationUnits->setText(Q(unitName(R.UnitOfElevation)));
    // 11. The results colour list.
    {
        // Rebuilt on each call, with the network's captions in ResultsColorItemsInListOrder order,
        // so row r always means entry r of that array. The list sends no signals during the
        // rebuild.
        const QSignalBlocker blocker(ListBoxResultsColorItems);
        ListBoxResultsColorItems->clear();
        for (TResultsColorItemEnum item : ResultsColorItemsInListOrder)
            ListBoxResultsColorItems->addItem(Q(TheNetwork->GetResultsColorItemStringsText(item)));
    }
    // Paints the bar and selects the row of the stored results colour item.
    UpdateResultsColors();
    // 12. The calculation page.
    const std::string tolerance =
        formatFixed(6, convertPressure(unt_Bar_G, R.UnitOfPressure, R.NodeBalancingToleranceFinal_bar, 0, 0));
    showText(RightEditNodeBalancingTolerance, tolerance);
    LabelNodeBalanceFinalUnits->setText(Q(unitPlainName(R.UnitOfPressure)));
    {
        const QSignalBlocker blocker(ComboBoxMethodOfSolution);
        // Rows 0 to 2 are the three methods named here; any other method shows no row.
        switch (R.MethodOfSolution) {
        case LinearTheoryThenNewton: ComboBoxMethodOfSolution->setCurrentIndex(0); break;
        case LinearTheoryOnly: ComboBoxMethodOfSolution->setCurrentIndex(1); break;
        case CompressibleNodeAdjust: ComboBoxMethodOfSolution->setCurrentIndex(2); break;
        default: ComboBoxMethodOfSolution->setCurrentIndex(-1); break;
        }
    }
    // Always shown on its first row, whatever R holds.
    ComboBoxMethodOfCalculationNonCompressible->setCurrentIndex(0);
    SetCompressibleEntryValues(R);
}

// --- opening, tabs, OK and Cancel ---------------------------------------------------

void TConfigForm::SetOpeningTab(TConfigTabs TheTab)
{
    // Hides every page and shows both buttons. It selects the tab but shows no page, which is left
    // to SetSelectedTab. ConfigNotes leaves the tab bar as it is. For any other tab, the enum's
    // value is the tab index, and Pipe Data and Node Data open without Cancel.
    for (QWidget *panel : {PanelConfigDrawing, PanelConfigUnits, PanelConfigPipeDefaults, PanelConfigNodes,
                           PanelConfigResultsColors, PanelConfigCalculations, PanelConfigNotes})
        panel->setVisible(false);
    ButtonOK->setVisible(true);
    ButtonOK->setEnabled(true);
    ButtonCancel->setVisible(true);
    ButtonCancel->setEnabled(true);
    if (TheTab == ConfigNotes) {
        PanelConfigNotes->setVisible(true);
        return;
    }
    const QSignalBlocker blocker(TabControlConfigOptions);
    TabControlConfigOptions->setCurrentIndex(static_cast<int>(TheTab));
    if (TheTab == ConfigDefaults || TheTab == ConfigNodes) {
        ButtonCancel->setVisible(false);
        ButtonCancel->setEnabled(false);
    }
}

// Shows the page of a tab index after hiding all pages; -1 or any index past 5 shows the Notes
// page. The buttons are reset each time, so a state one page sets does not carry to the next page.
void TConfigForm::SetSelectedTab(int TheTabIndex)
{
    for (QWidget *panel : {PanelConfigDrawing, PanelConfigUnits, PanelConfigPipeDefaults, PanelConfigNodes,
                           PanelConfigResultsColors, PanelConfigCalculations, PanelConfigNotes})
        panel->setVisible(false);
    ButtonOK->setVisible(true);
    ButtonOK->setEnabled(true);
    ButtonCancel->setVisible(true);
    ButtonCancel->setEnabled(true);
    ButtonResetAllToDefaults->setEnabled(true);
    ButtonRelaxNodeAdjust->setEnabled(true);
    switch (TheTabIndex) {
    case 0: PanelConfigDrawing->setVisible(true); break;
    case 1:
        PanelConfigUnits->setVisible(true);
        // The standard conditions can be changed only in design mode.
        ComboBoxGasFlowTemperaturePressureModel->setEnabled(!ResultsMode);
        break;
    case 2:
    case 3:
        (TheTabIndex == 2 ? PanelConfigPipeDefaults : PanelConfigNodes)->setVisible(true);
        // Pipe Data and Node Data offer OK alone.
        ButtonCancel->setVisible(false);
        ButtonCancel->setEnabled(false);
        break;
    case 4: PanelConfigResultsColors->setVisible(true); break;
    case 5:
        PanelConfigCalculations->setVisible(true);
        // In results mode this page can be viewed, but OK and the two calculation buttons are off.
        // It can be left only by Cancel or another tab.
        if (ResultsMode) {
            ButtonOK->setVisible(false);
            ButtonOK->setEnabled(false);
            ButtonResetAllToDefaults->setEnabled(false);
            ButtonRelaxNodeAdjust->setEnabled(false);
        }
        break;
    default: PanelConfigNotes->setVisible(true); break;
    }
}

namespace {
const QString PipeDataRefused = "The Default Pipe values cannot be amended in Results mode.\r\rSwitch back to "
                                "Design mode to adjust and reset default pipe values.";
const QString NodeDataRefused =
    "Node updates cannot be amended in Results mode.\r\rSwitch back to Design mode to adjust and reset nodes values.";
} // namespace

// Runs the dialog modally on working_, a copy of the caller's options whose DefaultPipe points at
// DefaultPipeCopy, so nothing of the caller's changes before OK. On OK, working_ is copied back
// with the caller's own DefaultPipe pointer kept, and that pipe's contents are overwritten from
// the copy. The network is then updated, and the call returns true only in this case.
bool TConfigForm::openForm(TConfigTabs TheTab, TConfigOptions &TheConfigOptions, TNetwork &TheNetwork_,
                           bool ResultsMode_, bool /*TickSelectedPipes: the lists start from the items' flags*/)
{
    PaintDialogBackground(this, QColor(0xF1, 0xFA, 0xFF));
    SuppressUnitPresets = false;
    ResultsMode = ResultsMode_;
    TheNetwork = &TheNetwork_;

    working_ = TheConfigOptions;
    // With no caller pipe, DefaultPipeCopy keeps whatever it last held.
    if (TheConfigOptions.DefaultPipe)
        DefaultPipeCopy->Copy(*TheConfigOptions.DefaultPipe);
    working_.DefaultPipe = DefaultPipeCopy.get();

    SetOpeningTab(TheTab);
    SetTabStartValues(TheConfigOptions);
    // ConfigNotes passes -1, which SetSelectedTab shows as the Notes page.
    SetSelectedTab(TheTab == ConfigNotes ? -1 : TabControlConfigOptions->currentIndex());

    // In results mode, a request to open on Pipe Data or Node Data is refused with a message, and
    // the dialog never shows.
    if (ResultsMode && TheTab != ConfigNotes) {
        const int tab = TabControlConfigOptions->currentIndex();
        if (tab == 2 || tab == 3) {
            Dialogs().ShowMessage(TDialogKind::Information, tab == 2 ? PipeDataRefused : NodeDataRefused, this);
            return false;
        }
    }

    {
        const QSignalBlocker blocker(ComboBoxPipeColors);
        ComboBoxPipeColors->setCurrentIndex(0);
        // The 18 rows are six colours by three widths: row i is colour i % 6 at width i / 6, so
        // row 8 is colour 2 at width 1. Row 0 stays selected when no pair matches.
        for (int i = 0; i < 18; ++i)
            if (PipeColorChoices[static_cast<std::size_t>(i % 6)] == DefaultPipeCopy->LineColor &&
                PipeWidthChoices[static_cast<std::size_t>(i / 6)] == DefaultPipeCopy->LineWidth) {
                ComboBoxPipeColors->setCurrentIndex(i);
                break;
            }
    }
    CheckListPipesClick();
    RememberedElevation_m = 0;
    CheckListNodesClick();
    fillParameterEditor();

    // Only ButtonOKClick sets this to true; closing the dialog any other way leaves it false.
    OptionsAccepted = false;
    exec();
    if (!OptionsAccepted)
        return false;

    readBackParameterEditor();
    // The caller's pointer is kept across the copy, which would otherwise set it to
    // DefaultPipeCopy. The pipe's contents are then copied over.
    TPipe *ownDefaultPipe = TheConfigOptions.DefaultPipe;
    TheConfigOptions = working_;
    TheConfigOptions.DefaultPipe = ownDefaultPipe;
    if (ownDefaultPipe)
        ownDefaultPipe->Copy(*DefaultPipeCopy);
    // With the accepted units in force, the network's demand flows and equivalent mass flows are
    // updated by these calls, in this order.
    TheNetwork->SetAllDemandFlowsMasterUnitToUseGasFlowUnitIfCurrentlyGasAndUseVolumetricFlowUnit();
    TheNetwork->SetAllDemandFlowsMasterUnitToUseMassFlowUnitIfCurrentlyLiquidAndUseGasFlowUnit();
    TheNetwork->SetAllComponentEquivalentMassFlowRates();
    TheNetwork->SetAllFlowControlEquivalentMassFlowRates();
    TheNetwork->SetAllPumpAtSetFlowRateEquivalentMassFlowRates();
    // The results colour range is recomputed only in results mode.
    if (ResultsMode)
        TheNetwork->SetResultsColorItemMinMaxValues();
    return true;
}

void TConfigForm::TabControlConfigOptionsChange()
{
    // The Labels page is read into working_ first. SetTabStartValues rewrites every page from
    // working_, the Labels page included, so unsaved label choices would otherwise be lost.
    SetConfigOptionsFromLabelsTab();
    SetTabStartValues(working_);
    int tab = TabControlConfigOptions->currentIndex();
    // In results mode, Pipe Data and Node Data are refused and the Units tab is shown in their
    // place.
    if (ResultsMode && (tab == 2 || tab == 3)) {
        Dialogs().ShowMessage(TDialogKind::Information, tab == 2 ? PipeDataRefused : NodeDataRefused, this);
        const QSignalBlocker blocker(TabControlConfigOptions);
        TabControlConfigOptions->setCurrentIndex(1);
        tab = 1;
    }
    SetSelectedTab(tab);
}

void TConfigForm::ButtonOKClick()
{
    // An HGL colour gradient is refused for an all-gas network and replaced by node pressure
    // before the options are read.
    if (working_.ResultsColorItem == ResultsHGL && TheNetwork->IsAllGasSystem()) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              "HGL is not displayed for gas systems. \r\rColor gradient will be set to show Node "
                              "Pressures.",
                              this);
        working_.ResultsColorItem = ResultsPressure;
    }
    SetConfigOptionsFromLabelsTab();
    // An atmosphere the user did not retype keeps its stored precision.
    const std::string text = RightEditAtmosphere->text().toStdString();
    // The text is parsed only when it differs from what showAtmosphere last wrote, then converted
    // from the atmosphere unit to bar absolute. Invalid text shows a message and keeps the stored
    // value, and the dialog still closes.
    if (text != atmosphereShown_) {
        bool valid = false;
        const double value = ReadRealFromEdit(RightEditAtmosphere, valid, true, false);
        if (valid)
            working_.Atmosphere_bar_a =
                convertAbsolutePressureUnit(working_.UnitOfAtmosphere, unt_Bar_A, value, working_.Atmosphere_bar_a);
        else
            Dialogs().ShowMessage(TDialogKind::Information, "Atmosphere value is invalid.", this);
    }
    // Set before accept, because openForm reads it once exec returns.
    OptionsAccepted = true;
    accept();
}

void TConfigForm::ButtonCancelClick()
{
    // Leaves openForm with nothing to copy back.
    OptionsAccepted = false;
    reject();
}

// --- Units page ----------------------------------------------------------------------

// A click on the reference already chosen unchecks it in Qt: the pair stays
// exclusive, and the unit keeps its place in the other list.
void TConfigForm::choosePressureReference(TPressureReference Reference)
{
    // When the clicked button ends up unchecked, the other button is checked again and nothing
    // else changes. Otherwise the unit keeps its row in the new list, so psi g at row 1 becomes
    // psi a. The atmosphere is then shown in that unit's absolute twin.
    const bool absolute = Reference == PressureAbsolute;
    QRadioButton *chosen = absolute ? RadioButtonAbsolute : RadioButtonGage;
    QRadioButton *other = absolute ? RadioButtonGage : RadioButtonAbsolute;
    if (!chosen->isChecked()) {
        other->setChecked(true);
        return;
    }
    // A combo with no row selected counts as row 0.
    const int position = std::max(0, ComboBoxFluidPressureUnits->currentIndex());
    working_.PressureReference = Reference;
    working_.UnitOfPressure = absolute ? AbsolutePressureItems[static_cast<std::size_t>(position)].Unit
                                       : GaugePressureItems[static_cast<std::size_t>(position)].Unit;
    other->setChecked(false);
    setPressureList(Reference, position);
    working_.UnitOfAtmosphere = associatedAbsolutePressureUnit(working_.UnitOfPressure);
    showAtmosphere(6);
}

void TConfigForm::RadioButtonAbsoluteClick() { choosePressureReference(PressureAbsolute); }

void TConfigForm::RadioButtonGageClick() { choosePressureReference(PressureGage); }

void TConfigForm::ComboBoxFluidPressureUnitsChange()
{
    const int position = ComboBoxFluidPressureUnits->currentIndex();
    if (position < 0)
        return;
    // The list is chosen by which reference button is checked. Here the atmosphere is shown to
    // three decimals; the reference and start paths use six.
    const auto &list = RadioButtonAbsolute->isChecked() ? AbsolutePressureItems : GaugePressureItems;
    working_.UnitOfPressure = list[static_cast<std::size_t>(position)].Unit;
    working_.UnitOfAtmosphere = associatedAbsolutePressureUnit(working_.UnitOfPressure);
    showAtmosphere(3);
}

void TConfigForm::applyUnitPreset(bool imperial)
{
    // Sets every unit to the imperial or metric set, keeping the pressure reference, then redraws
    // all pages through SetTabStartValues. That call replaces the atmosphere unit with the
    // absolute twin of the pressure unit, so a gauge atmosphere unit set here does not last.
    if (SuppressUnitPresets)
        return;
    TConfigOptions &w = working_;
    const bool gage = RadioButtonGage->isChecked();
    w.UnitOfLength = imperial ? unt_ft : unt_m;
    w.UnitOfDiameter = w.UnitOfRoughness = imperial ? unt_inch : unt_mm;
    w.UnitOfPressureLoss = imperial ? unt_ft_hd_fluid : unt_m_hd_fluid;
    w.UnitOfFlow = imperial ? unt_ft3_sec : unt_m3_sec;
    w.UnitOfMassFlow = imperial ? unt_lb_sec : unt_kg_sec;
    w.UnitOfGasFlow = imperial ? unt_SCFM : unt_SCMH;
    w.GasFlowTemperaturePressureModel = imperial ? std_60degF_14pt696Psi : std_15degC_101325Pa;
    w.UnitOfVelocity = imperial ? unt_ft_Sec : unt_m_Sec;
    w.UnitOfWeight = imperial ? unt_lbs : unt_kgs;
    w.UnitOfArea = imperial ? unt_ft2 : unt_m2;
    w.UnitOfVolume = imperial ? unt_ft3 : unt_m3;
    w.UnitOfSurfacePressure = imperial ? unt_Psi_G : unt_Bar_G;
    w.UnitOfLiquidLevel = w.UnitOfElevation = imperial ? unt_ft : unt_m;
    w.UnitOfTemperature = imperial ? unt_degrees_F : unt_degrees_C;
    w.UnitOfDensity = imperial ? unt_lb_ft3 : unt_kg_m3;
    w.UnitOfEnergy = imperial ? unt_HP : unt_KW;
    if (imperial)
        w.UnitOfPressure = w.UnitOfAtmosphere = gage ? unt_Psi_G : unt_Psi_A;
    else
        w.UnitOfPressure = w.UnitOfAtmosphere = gage ? unt_Bar_G : unt_Bar_A;
    RadioButtonImperialUnits->setChecked(imperial);
    RadioButtonMetricUnits->setChecked(!imperial);
    SetTabStartValues(working_);
}

void TConfigForm::RadioButtonImperialUnitsClick() { applyUnitPreset(true); }
void TConfigForm::RadioButtonMetricUnitsClick() { applyUnitPreset(false); }

// --- Results Colors page ------------------------------------------------------------

void TConfigForm::createResultsColorsPage()
{
    // Lets the user choose between design colours and a three-colour gradient, and, for the
    // gradient, the item it follows and its three colours. The colours are chosen one by one or
    // from eight samples.
    QGroupBox *group = PageGroup(PanelConfigResultsColors, " Results Colors ");
    auto *page = new QVBoxLayout(group);
    page->addWidget(new QLabel("Color Gradient: Used to highlight items on the Results Screen", group));
    RadioButtonUseDesignColors = Named<QRadioButton>("RadioButtonUseDesignColors", "Use Design Colors", group);
    RadioButtonUseResultsColors = Named<QRadioButton>("RadioButtonUseResultsColors", "Use Color Gradient", group);
    CheckBoxShowColorKey = Named<QCheckBox>("CheckBoxShowColorKey", "Show Color Key on Results Screen", group);
    page->addWidget(RadioButtonUseDesignColors);
    auto *useGradient = new QHBoxLayout;
    useGradient->addWidget(RadioButtonUseResultsColors);
    useGradient->addWidget(CheckBoxShowColorKey);
    useGradient->addStretch(1);
    page->addLayout(useGradient);
    connect(RadioButtonUseDesignColors, &QRadioButton::clicked, this, &TConfigForm::RadioButtonUseDesignColorsClick);
    connect(RadioButtonUseResultsColors, &QRadioButton::clicked, this,
            &TConfigForm::RadioButtonUseResultsColorsClick);
    // The key check box stays hidden; its flag is set by choosing the gradient.
    CheckBoxShowColorKey->setVisible(false);
    // The key flag goes into the working copy: Cancel leaves the network's own.
    connect(CheckBoxShowColorKey, &QCheckBox::toggled, this,
            [this](bool checked) { working_.ShowResultsColorKey = checked; });

    auto *gradient = new QGroupBox(" Color Gradient", group);
    page->addWidget(gradient, 1);
    auto *grid = new QGridLayout(gradient);
    grid->addWidget(new QLabel("Determine the Results Color based on:", gradient), 0, 0);
    ListBoxResultsColorItems = Named<QListWidget>("ListBoxResultsColorItems", gradient);
    grid->addWidget(ListBoxResultsColorItems, 1, 0);
    grid->setColumnStretch(0, 1);
    connect(ListBoxResultsColorItems, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // Row r stores entry r of ResultsColorItemsInListOrder; the bound 15 is that array's size.
        const int row = ListBoxResultsColorItems->row(item);
        if (row >= 0 && row < 15)
            working_.ResultsColorItem = ResultsColorItemsInListOrder[static_cast<std::size_t>(row)];
    });
    // A double click chooses the item and confirms the whole dialog through ButtonOKClick.
    connect(ListBoxResultsColorItems, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        const int row = ListBoxResultsColorItems->row(item);
        if (row >= 0 && row < 15)
            working_.ResultsColorItem = ResultsColorItemsInListOrder[static_cast<std::size_t>(row)];
        ButtonOKClick();
    });
    ImageColorBar = Named<QLabel>("ImageColorBar", gradient);
    // The bar is painted at the size the layout gives it.
    ImageColorBar->setMinimumSize(220, 30);
    ImageColorBar->setScaledContents(true);
    ButtonLowColor = Named<QPushButton>("ButtonLowColor", "Low Color", gradient);
    ButtonMiddleColor = Named<QPushButton>("ButtonMiddleColor", "Middle Color", gradient);
    ButtonHighColor = Named<QPushButton>("ButtonHighColor", "High Color", gradient);
    // 1, 2 and 3 select ResultsColor1, ResultsColor2 and ResultsColor3 in ButtonColorClick.
    connect(ButtonLowColor, &QPushButton::clicked, this, [this] { ButtonColorClick(1); });
    connect(ButtonMiddleColor, &QPushButton::clicked, this, [this] { ButtonColorClick(2); });
    connect(ButtonHighColor, &QPushButton::clicked, this, [this] { ButtonColorClick(3); });
    ComboBoxSetColors = Named<QComboBox>("ComboBoxSetColors", gradient);
    auto *colours = new QVBoxLayout;
    colours->addWidget(ImageColorBar);
    for (QPushButton *button : {ButtonLowColor, ButtonMiddleColor, ButtonHighColor})
        colours->addWidget(button, 0, Qt::AlignLeft);
    colours->addSpacing(12);
    colours->addWidget(new QLabel("Sample Gradients", gradient));
    colours->addWidget(ComboBoxSetColors, 0, Qt::AlignLeft);
    colours->addStretch(1);
    grid->addLayout(colours, 1, 1);
    // One 140 by 16 swatch for each of the eight sample gradients. The canvas lives in its own
    // scope, so it is gone before the image becomes an icon. Each item's text is its index.
    for (int i = 0; i < 8; ++i) {
        QImage swatch(140, 16, QImage::Format_RGB32);
        swatch.fill(Qt::white);
        {
            TQtCanvas canvas(&swatch);
            const auto &colours = SampleGradients[static_cast<std::size_t>(i)];
            DrawThreeColorGradientBar(canvas, 0, 0, swatch.width(), swatch.height(), colours[0], colours[1],
                                      colours[2]);
        }
        ComboBoxSetColors->addItem(QIcon(QPixmap::fromImage(swatch)), QString::number(i));
    }
    ComboBoxSetColors->setIconSize(QSize(140, 16));
    ComboBoxSetColors->setCurrentIndex(0);
    connect(ComboBoxSetColors, &QComboBox::activated, this, &TConfigForm::ComboBoxSetColorsClick);
}

void TConfigForm::RadioButtonUseDesignColorsClick()
{
    // Also repaints the bar and disables the gradient controls.
    working_.UseResultsColors = false;
    UpdateResultsColors();
}

void TConfigForm::RadioButtonUseResultsColorsClick()
{
    working_.UseResultsColors = true;
    // Choosing the gradient also turns the key on, both in working_ and in the hidden check box.
    working_.ShowResultsColorKey = true;
    CheckBoxShowColorKey->setChecked(true);
    UpdateResultsColors();
}

void TConfigForm::UpdateResultsColors()
{
    // Painted at the label's current size, but at least 1 by 1, so an image can be made before the
    // layout has sized the label.
    QImage bar(std::max(1, ImageColorBar->width()), std::max(1, ImageColorBar->height()), QImage::Format_RGB32);
    bar.fill(Qt::white);
    {
        TQtCanvas canvas(&bar);
        DrawThreeColorGradientBar(canvas, 0, 0, bar.width(), bar.height(), working_.ResultsColor1,
                                  working_.ResultsColor2, working_.ResultsColor3);
    }
    ImageColorBar->setPixmap(QPixmap::fromImage(bar));
    RadioButtonUseResultsColors->setChecked(working_.UseResultsColors);
    RadioButtonUseDesignColors->setChecked(!working_.UseResultsColors);
    // The gradient controls are enabled only while the gradient is in use.
    for (QWidget *control : std::initializer_list<QWidget *>{CheckBoxShowColorKey, ListBoxResultsColorItems,
                                                             ButtonLowColor, ButtonMiddleColor, ButtonHighColor,
                                                             ComboBoxSetColors})
        control->setEnabled(working_.UseResultsColors);
    // Selecting the row here sends none of the list's signals.
    const QSignalBlocker blocker(ListBoxResultsColorItems);
    for (int row = 0; row < 15; ++row)
        if (ResultsColorItemsInListOrder[static_cast<std::size_t>(row)] == working_.ResultsColorItem)
            ListBoxResultsColorItems->setCurrentRow(row);
}

void TConfigForm::ButtonColorClick(int which)
{
    // 1 is the low colour and 2 the middle; any other value edits the high colour.
    TColor &field = which == 1 ? working_.ResultsColor1 : which == 2 ? working_.ResultsColor2 : working_.ResultsColor3;
    if (std::optional<QColor> chosen = Dialogs().ChooseColour(ToQColor(field), this))
        field = static_cast<TColor>(chosen->red() | (chosen->green() << 8) | (chosen->blue() << 16));
    UpdateResultsColors();
}

void TConfigForm::ComboBoxSetColorsClick()
{
    const int i = ComboBoxSetColors->currentIndex();
    // Only rows 0 to 7 exist; -1 means no row is selected.
    if (i < 0 || i > 7)
        return;
    const auto &colours = SampleGradients[static_cast<std::size_t>(i)];
    working_.ResultsColor1 = colours[0];
    working_.ResultsColor2 = colours[1];
    working_.ResultsColor3 = colours[2];
    UpdateResultsColors();
}

} // namespace tessaran
