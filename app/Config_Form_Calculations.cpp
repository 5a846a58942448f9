// The options dialog's Calculations page: the method of solution, the gas
// flow equation and compressibility, the final node balance and the
// solver's 46 calculation parameters.
#include "app/Config_Form.h"

#include <functional>
#include <memory>

#include <QFileInfo>
#include <QCheckBox>
#include <QComboBox>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "app/Program_Folder.h"
#include "dialogs/Dialog_Look.h"
#include "network/Network_Class.h"
#include "platform/qt/Dialog_Service.h"
#include "units/Calculation_Enums.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {

namespace {

// One row of the gas equation list: the caption shown, the equation it stands for, and whether
// that equation takes the pipeline efficiency entry, which
// UpdateDisplayMethodOfCalculationCompressible shows or hides from this flag.
struct TEquationItem {
    const char *Caption;
    TMethodOfCalculationCompressible Equation;
    bool Efficiency;
};

// Combo row i is entry i: createCalculationsPage adds the captions in this order and
// ComboBoxMethodOfCalculationCompressibleChange maps a chosen row back through the same array, so
// the two stay in step. Five of the seven take an efficiency.
const std::array<TEquationItem, 7> EquationItems{{
    {"General Fundamental Isothermal Flow Equation", GeneralIsothermalFlowEquation, false},
    {"Complete Isothermal Flow Equation", CompleteIsothermalFlowEquation, false},
    {"AGA Isothermal Flow Equation", AGAIsothermalFlowEquation, true},
    {"Weymouth Isothermal Flow Equation", WeymouthIsothermalFlowEquation, true},
    {"Panhandle A Isothermal FlowEquation", PanhandleAIsomthermalFlowEquation, true},
    {"Panhandle B Isothermal Flow Equation", PanhandleBIsomthermalFlowEquation, true},
    {"IGT Isothermal Flow Equation", IGTIsothermalFlowEquation, true},
}};

// The parameters each method of solution reads, first and last index.
std::pair<int, int> ParameterGroup(TMethodOfSolution method)
{
    // The five groups cover indices 0 to 45 with no gap or overlap; for example,
    // CompressibleNodeAdjust uses the seven parameters 31 to 37.
    switch (method) {
    case LinearTheoryOnly: return {0, 5};
    case EstimateDischargeNewtonOnly: return {6, 19};
    case LinearTheoryThenNewton: return {20, 30};
    case CompressibleNodeAdjust: return {31, 37};
    case CompressibleFlowAdjust: return {38, 45};
    }
    // A value outside the five cases falls back to the LinearTheoryThenNewton group.
    return {20, 30};
}

// The two gas methods; SetCompressibleEntryValues uses this to choose which controls to show.
bool IsCompressible(TMethodOfSolution method)
{
    return method == CompressibleNodeAdjust || method == CompressibleFlowAdjust;
}

std::string MethodTitle(TMethodOfSolution method)
{
    // Uses the enum's numeric value as an index into MethodOfSolutionNames, which assumes the
    // names are listed in enum order; an index past the end gives an empty name, so the title
    // reads Calculation Parameter ().
    const auto index = static_cast<std::size_t>(method);
    return "Calculation Parameter (" +
           std::string(index < MethodOfSolutionNames.size() ? MethodOfSolutionNames[index] : "") + ")";
}

} // namespace

void TConfigForm::createCalculationsPage()
{
    // Expects the panel to have a QVBoxLayout already; static_cast does not check the type.
    auto *page = static_cast<QVBoxLayout *>(PanelConfigCalculations->layout());
    auto *engine = new QGroupBox(" Calculation Engine ", PanelConfigCalculations);
    engine->setObjectName("GroupBoxCalculationEngine");
    page->addWidget(engine);
    auto *grid = new QGridLayout(engine);
    grid->addWidget(new QLabel("Method of Solution", engine), 0, 0);
    ComboBoxMethodOfSolution = Named<QComboBox>("ComboBoxMethodOfSolution", engine);
    grid->addWidget(ComboBoxMethodOfSolution, 0, 1, 1, 2);
    // Only three methods are offered; ComboBoxMethodOfSolutionChange maps row 1 to
    // LinearTheoryOnly, row 2 to CompressibleNodeAdjust and any other row to
    // LinearTheoryThenNewton.
    for (const char *caption : {"Non-Compressible Flow [Accurate] ", "Non-Compressible Flow [Linear Approx]  ",
                                "Compressible Gas Flow [Node Adjust]"})
        ComboBoxMethodOfSolution->addItem(caption);
    // QComboBox::activated is emitted only on the user's choice, not on setCurrentIndex, so code
    // that sets the row does not rerun this handler.
    connect(ComboBoxMethodOfSolution, &QComboBox::activated, this, &TConfigForm::ComboBoxMethodOfSolutionChange);
    grid->addWidget(new QLabel("Method of Calculation", engine), 1, 0);
    // The liquid and the gas equation lists take turns in one place.
    ComboBoxMethodOfCalculationNonCompressible =
        Named<QComboBox>("ComboBoxMethodOfCalculationNonCompressible", engine);
    ComboBoxMethodOfCalculationNonCompressible->addItem("Darcy-Weisbach Equation");
    ComboBoxMethodOfCalculationCompressible = Named<QComboBox>("ComboBoxMethodOfCalculationCompressible", engine);
    for (const TEquationItem &item : EquationItems)
        ComboBoxMethodOfCalculationCompressible->addItem(item.Caption);
    grid->addWidget(ComboBoxMethodOfCalculationNonCompressible, 1, 1, Qt::AlignLeft);
    grid->addWidget(ComboBoxMethodOfCalculationCompressible, 1, 1, Qt::AlignLeft);
    connect(ComboBoxMethodOfCalculationCompressible, &QComboBox::activated, this,
            &TConfigForm::ComboBoxMethodOfCalculationCompressibleChange);
    // UpdateDisplayMethodOfCalculationCompressible renames this label Drag while the AGA equation
    // is chosen.
    LabelPipelineEfficiency = Named<QLabel>("LabelPipelineEfficiency", "Efficiency", engine);
    RightEditPipelineEfficiency = Named<TRightEdit>("RightEditPipelineEfficiency", engine);
    auto *efficiency = new QHBoxLayout;
    efficiency->addWidget(LabelPipelineEfficiency);
    efficiency->addWidget(RightEditPipelineEfficiency);
    grid->addLayout(efficiency, 1, 2);
    LabelZ = Named<QLabel>("LabelZ", "Z =", engine);
    grid->addWidget(LabelZ, 2, 0);
    ComboBoxZ = Named<QComboBox>("ComboBoxZ", engine);
    for (const char *caption : {"Ideal Gas Law", "Custom Compressibility Factor", "CNGA Compressibility Factor"})
        ComboBoxZ->addItem(caption);
    connect(ComboBoxZ, &QComboBox::activated, this, &TConfigForm::ComboBoxZChange);
    RightEditZ = Named<TRightEdit>("RightEditZ", engine);
    grid->addWidget(ComboBoxZ, 2, 1, Qt::AlignLeft);
    grid->addWidget(RightEditZ, 2, 2);
    LabelNodeBalanceFinal = Named<QLabel>("LabelNodeBalanceFinal", "Final Node Balance to", engine);
    RightEditNodeBalancingTolerance = Named<TRightEdit>("RightEditNodeBalancingTolerance", engine);
    LabelNodeBalanceFinalUnits = Named<QLabel>("LabelNodeBalanceFinalUnits", engine);
    CheckBoxFinalNodeBalanceUsePercent = Named<QCheckBox>("CheckBoxFinalNodeBalanceUsePercent", "Use %", engine);
    grid->addWidget(LabelNodeBalanceFinal, 3, 0);
    auto *balance = new QHBoxLayout;
    balance->addWidget(RightEditNodeBalancingTolerance);
    balance->addWidget(LabelNodeBalanceFinalUnits);
    balance->addStretch(1);
    balance->addWidget(CheckBoxFinalNodeBalanceUsePercent);
    grid->addLayout(balance, 3, 1, 1, 2);
    connect(CheckBoxFinalNodeBalanceUsePercent, &QCheckBox::clicked, this,
            &TConfigForm::CheckBoxFinalNodeBalanceUsePercentClick);
    BitBtnCompressibleFlowEquations = Named<QPushButton>("BitBtnCompressibleFlowEquations", "Equations", engine);
    grid->addWidget(BitBtnCompressibleFlowEquations, 0, 3);
    grid->setColumnStretch(1, 1);
    BitBtnCompressibleFlowEquations->setToolTip("Open PDF showing Compressible Flow Equations");
    connect(BitBtnCompressibleFlowEquations, &QPushButton::clicked, this,
            &TConfigForm::BitBtnCompressibleFlowEquationsClick);

    // Factor and efficiency: above 1.0 is stored as 1.0; zero and invalid store nothing.
    auto limitedToOne = [this](TRightEdit *edit, double TConfigOptions::*field) {
        connect(edit, &QLineEdit::textChanged, this, [this, edit, field] {
            if (filling_)
                return;
            bool valid = false;
            // The third argument, false, is the allowZero switch, as refusedWhole below passes it.
            // For example, typing 1.2 in the Z box stores 1.0 in ZCompressibilityFactor; this
            // handler does not rewrite the box, which still shows 1.2.
            double value = ReadRealFromEdit(edit, valid, false, false);
            if (!valid)
                return;
            working_.*field = std::min(value, 1.0);
        });
    };
    limitedToOne(RightEditZ, &TConfigOptions::ZCompressibilityFactor);
    limitedToOne(RightEditPipelineEfficiency, &TConfigOptions::PipelineEfficiencyE);
    // Z is shown with 6 decimals and the efficiency with 3 elsewhere in this file, the same
    // numbers these two filters pass last.
    RightEditZ->OnKeyPress = [](TRightEdit *sender, char16_t &key) { FilterRealKey(sender, key, false, 1, 6); };
    RightEditPipelineEfficiency->OnKeyPress = [](TRightEdit *sender, char16_t &key) {
        FilterRealKey(sender, key, false, 1, 3);
    };
    // The tolerance accepts zero and has no upper limit. It is typed in the user's pressure unit,
    // taken from working_.UnitOfPressure at the time of typing, and stored converted to bar gauge.
    connect(RightEditNodeBalancingTolerance, &QLineEdit::textChanged, this, [this] {
        if (filling_)
            return;
        bool valid = false;
        const double value = ReadRealFromEdit(RightEditNodeBalancingTolerance, valid, true, false);
        if (valid)
            working_.NodeBalancingToleranceFinal_bar = convertPressure(working_.UnitOfPressure, unt_Bar_G, value, 0, 0);
    });
    RightEditNodeBalancingTolerance->OnKeyPress = [](TRightEdit *sender, char16_t &key) {
        FilterRealKey(sender, key, false, 3, 6);
    };
    // These boxes store what their entry commits; a number the value cannot
    // take (a Z of 0) is refused whole, and the value held is shown again.
    auto refusedWhole = [](TRightEdit *edit, const QString &name, bool allowZero) {
        SetEntryCheck(edit, name, [edit, allowZero] {
            bool valid = false;
            ReadRealFromEdit(edit, valid, allowZero, false);
            return valid;
        });
    };
    // Z and efficiency refuse 0, matching their textChanged handlers above; the tolerance accepts
    // 0.
    refusedWhole(RightEditZ, "Z", false);
    refusedWhole(RightEditPipelineEfficiency, "Efficiency", false);
    refusedWhole(RightEditNodeBalancingTolerance, "Final Node Balance to", true);

    auto *parameters = new QGroupBox(" Calculation Parameters ", PanelConfigCalculations);
    page->addWidget(parameters, 1);
    auto *list = new QVBoxLayout(parameters);
    list->addWidget(new QLabel("Most systems will solve without any changes to these parameters.", parameters));
    auto *however = new QLabel("However, these values can be amended to change solution criteria or to adjust "
                               "convergence properties. ",
                               parameters);
    however->setWordWrap(true);
    list->addWidget(however);
    // Starts with no rows and two columns; fillParameterEditor adds one row per parameter.
    ValueListEditor1 = Named<QTableWidget>("ValueListEditor1", 0, 2, parameters);
    list->addWidget(ValueListEditor1, 1);
    ValueListEditor1->setHorizontalHeaderLabels({"Calculation Parameter", "Value"});
    // The parameters' names show whole; their values take the rest.
    ValueListEditor1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ValueListEditor1->setColumnWidth(1, 145);
    ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
    ValueListEditor1->verticalHeader()->setVisible(false);
    // Values typed into the parameter grid: no minus, 7 digits before and 12
    // after the separator; the column's title names a refused entry.
    ValueListEditor1->setItemDelegateForColumn(1, new TRealCellDelegate(ValueListEditor1, false, 7, 12, nullptr, 20));
    // Any trigger opens a value cell for editing; the name cells cannot be edited, because
    // fillParameterEditor gives them only Qt::ItemIsEnabled.
    ValueListEditor1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    ButtonResetAllToDefaults = Named<QPushButton>("ButtonResetAllToDefaults", "Reset to Default Values", parameters);
    ButtonRelaxNodeAdjust = Named<QPushButton>("ButtonRelaxNodeAdjust", "Reset to Lower Accuracy", parameters);
    auto *resets = new QHBoxLayout;
    resets->addWidget(ButtonResetAllToDefaults);
    resets->addWidget(ButtonRelaxNodeAdjust);
    resets->addStretch(1);
    list->addLayout(resets);
    connect(ButtonResetAllToDefaults, &QPushButton::clicked, this, &TConfigForm::ButtonResetAllToDefaultsClick);
    connect(ButtonRelaxNodeAdjust, &QPushButton::clicked, this, &TConfigForm::ButtonRelaxNodeAdjustClick);
}

void TConfigForm::UpdateDisplayMethodOfCalculationCompressible(const TConfigOptions &R)
{
    // Reset first, since the AGA case below may have left Drag on the label from an earlier call.
    LabelPipelineEfficiency->setText("Efficiency");
    int index = -1;
    // No match leaves index at -1. The combo then shows row 0, and the fallback item below, whose
    // Efficiency is false, hides the efficiency entry.
    for (std::size_t i = 0; i < EquationItems.size(); ++i)
        if (EquationItems[i].Equation == R.MethodOfCalculationCompressible)
            index = static_cast<int>(i);
    {
        // The blocker mutes all of the combo's signals only for this inner block, so setting the
        // row notifies no listener.
        const QSignalBlocker blocker(ComboBoxMethodOfCalculationCompressible);
        ComboBoxMethodOfCalculationCompressible->setCurrentIndex(std::max(index, 0));
    }
    const TEquationItem item = index >= 0 ? EquationItems[static_cast<std::size_t>(index)]
                                          : TEquationItem{"", GeneralIsothermalFlowEquation, false};
    LabelPipelineEfficiency->setVisible(item.Efficiency);
    RightEditPipelineEfficiency->setVisible(item.Efficiency);
    RightEditPipelineEfficiency->setEnabled(item.Efficiency);
    if (index >= 0 && item.Equation == AGAIsothermalFlowEquation)
        LabelPipelineEfficiency->setText("Drag");
    // The value is shown even while the entry is hidden, so it is already in place if a later
    // choice reveals it; showText keeps this 3-decimal text from being stored.
    showText(RightEditPipelineEfficiency, formatFixed(3, R.PipelineEfficiencyE));
}

void TConfigForm::SetCompressibleEntryValues(const TConfigOptions &R)
{
    // Runs first because it sets the efficiency entry's visibility, which the compressible branch
    // below reads through isVisibleTo.
    UpdateDisplayMethodOfCalculationCompressible(R);
    // The table owns the new header item and deletes the previous one, so replacing it on every
    // change does not pile up items.
    ValueListEditor1->setHorizontalHeaderItem(0, new QTableWidgetItem(QString::fromStdString(
                                                     MethodTitle(R.MethodOfSolution))));
    const bool compressible = IsCompressible(R.MethodOfSolution);
    // Liquid methods: the tolerance row is shown, while the percentage box, gas equation list,
    // efficiency, Z controls and Equations button are hidden.
    if (!compressible) {
        CheckBoxFinalNodeBalanceUsePercent->setVisible(false);
        CheckBoxFinalNodeBalanceUsePercent->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{RightEditNodeBalancingTolerance, LabelNodeBalanceFinal,
                                                           LabelNodeBalanceFinalUnits})
            w->setVisible(true);
        RightEditNodeBalancingTolerance->setEnabled(true);
        ComboBoxMethodOfCalculationCompressible->setEnabled(false);
        ComboBoxMethodOfCalculationCompressible->setVisible(false);
        LabelPipelineEfficiency->setVisible(false);
        RightEditPipelineEfficiency->setVisible(false);
        RightEditPipelineEfficiency->setEnabled(false);
        ComboBoxMethodOfSolution->setEnabled(true);
        ValueListEditor1->setEnabled(true);
        ComboBoxMethodOfCalculationNonCompressible->setEnabled(true);
        ComboBoxMethodOfCalculationNonCompressible->setVisible(true);
        LabelZ->setVisible(false);
        ComboBoxZ->setVisible(false);
        ComboBoxZ->setEnabled(false);
        RightEditZ->setVisible(false);
        RightEditZ->setEnabled(false);
        BitBtnCompressibleFlowEquations->setVisible(false);
    }
    // The lower-accuracy reset is offered only for CompressibleNodeAdjust.
    const bool relax = R.MethodOfSolution == CompressibleNodeAdjust;
    ButtonRelaxNodeAdjust->setVisible(relax);
    ButtonRelaxNodeAdjust->setEnabled(relax);
    if (compressible) {
        RightEditNodeBalancingTolerance->setEnabled(true);
        ComboBoxMethodOfSolution->setEnabled(true);
        // isVisibleTo checks visibility relative to the page, so this works before the dialog is
        // shown: the efficiency entry is enabled only when the chosen equation left it visible.
        RightEditPipelineEfficiency->setEnabled(RightEditPipelineEfficiency->isVisibleTo(PanelConfigCalculations));
        ValueListEditor1->setEnabled(true);
        CheckBoxFinalNodeBalanceUsePercent->setVisible(true);
        CheckBoxFinalNodeBalanceUsePercent->setEnabled(true);
        // setChecked does not emit clicked, so the handler is called directly to hide or show the
        // tolerance row; it also copies the box into working_, whichever record R is.
        CheckBoxFinalNodeBalanceUsePercent->setChecked(R.GasSystemCheckFinalNodeBalanceUsePercent);
        CheckBoxFinalNodeBalanceUsePercentClick();
        ComboBoxMethodOfCalculationCompressible->setEnabled(true);
        ComboBoxMethodOfCalculationCompressible->setVisible(true);
        ComboBoxMethodOfCalculationNonCompressible->setEnabled(false);
        ComboBoxMethodOfCalculationNonCompressible->setVisible(false);
        LabelZ->setVisible(true);
        LabelZ->setText("Z =");
        ComboBoxZ->setVisible(true);
        ComboBoxZ->setEnabled(true);
        double factor = R.ZCompressibilityFactor;
        // Held to the end of this branch, so the setCurrentIndex calls below notify nothing.
        const QSignalBlocker blocker(ComboBoxZ);
        switch (R.ZCompressibilityModel) {
        case IdealGasLawModel:
            ComboBoxZ->setCurrentIndex(0);
            RightEditZ->setVisible(true);
            RightEditZ->setEnabled(false);
            // The ideal gas law shows 1 with 6 decimals in a disabled box, whatever factor R
            // holds; R itself is not changed, so a stored 0.9 stays 0.9.
            factor = 1.0;
            break;
        case CustomZModel:
            ComboBoxZ->setCurrentIndex(1);
            RightEditZ->setVisible(true);
            RightEditZ->setEnabled(true);
            break;
        case CNGAModel:
            ComboBoxZ->setCurrentIndex(2);
            RightEditZ->setVisible(false);
            RightEditZ->setEnabled(false);
            LabelZ->setText("Z = Calculated");
            break;
        default:
            // An unknown model shows row 0 with the Z entry hidden.
            ComboBoxZ->setCurrentIndex(0);
            RightEditZ->setVisible(false);
            RightEditZ->setEnabled(false);
            break;
        }
        showText(RightEditZ, formatFixed(6, factor));
        BitBtnCompressibleFlowEquations->setVisible(true);
    }
    // Runs last, so it overrides every enable set above; in results mode all these entries stay
    // read-only.
    if (ResultsMode)
        for (QWidget *w : std::initializer_list<QWidget *>{
                 CheckBoxFinalNodeBalanceUsePercent, RightEditNodeBalancingTolerance,
                 ComboBoxMethodOfCalculationNonCompressible, ComboBoxMethodOfCalculationCompressible,
                 RightEditPipelineEfficiency, ComboBoxMethodOfSolution, ComboBoxZ, RightEditZ, ValueListEditor1})
            w->setEnabled(false);
}

void TConfigForm::SetTopRowForValueListEditor(TMethodOfSolution TheMethodOfSolution)
{
    // Rows outside the method's group are hidden, not removed, so their values survive a method
    // change; for LinearTheoryOnly only rows 0 to 5 stay visible.
    const auto [first, last] = ParameterGroup(TheMethodOfSolution);
    for (int row = 0; row < ValueListEditor1->rowCount(); ++row) {
        ValueListEditor1->setRowHidden(row, row < first || row > last);
        if (row >= first && row <= last)
            ValueListEditor1->setRowHeight(row, 18);
    }
    // Guards the empty grid: before fillParameterEditor has added rows, there is no item at the
    // first row to scroll to.
    if (first < ValueListEditor1->rowCount())
        ValueListEditor1->scrollToItem(ValueListEditor1->item(first, 0), QAbstractItemView::PositionAtTop);
}

void TConfigForm::fillParameterEditor()
{
    ValueListEditor1->setHorizontalHeaderItem(
        0, new QTableWidgetItem(QString::fromStdString(MethodTitle(working_.MethodOfSolution))));
    // Clearing to zero rows first drops every old item, so the grid is rebuilt wholly from
    // working_.
    ValueListEditor1->setRowCount(0);
    ValueListEditor1->setRowCount(TCalculationParameterCount);
    parametersShown_.assign(TCalculationParameterCount, std::string());
    for (int i = 0; i < TCalculationParameterCount; ++i) {
        auto *name = new QTableWidgetItem(
            QString::fromUtf8(CalculationParameterNames[static_cast<std::size_t>(i)].data(),
                              static_cast<int>(CalculationParameterNames[static_cast<std::size_t>(i)].size())));
        // Enabled only: the name can be neither selected nor edited.
        name->setFlags(Qt::ItemIsEnabled);
        name->setBackground(QColor(0xE0, 0xE0, 0xE0));
        ValueListEditor1->setItem(i, 0, name);
        // Twelve decimals cut to 20 characters. A value below 10,000,000 fits whole: 1234567 gives
        // 7 digits, a point and 12 decimals, exactly 20. A larger value loses decimals from the
        // end.
        const std::string text =
            formatFixed(12, working_.CalculationParameters[static_cast<std::size_t>(i)]).substr(0, 20);
        // Kept so that readBackParameterEditor can tell an untouched row from a retyped one.
        parametersShown_[static_cast<std::size_t>(i)] = text;
        auto *value = new QTableWidgetItem(QString::fromStdString(text));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ValueListEditor1->setItem(i, 1, value);
    }
    SetTopRowForValueListEditor(working_.MethodOfSolution);
}

void TConfigForm::readBackParameterEditor()
{
    // Bounded by both counts, so a grid with fewer rows than parameters is read only as far as it
    // goes.
    for (int i = 0; i < TCalculationParameterCount && i < ValueListEditor1->rowCount(); ++i) {
        const QTableWidgetItem *value = ValueListEditor1->item(i, 1);
        // A row with no value item reads as empty text.
        const std::string text = value ? value->text().toStdString() : std::string();
        // A value shown and not retyped keeps its stored precision.
        if (i < static_cast<int>(parametersShown_.size()) && text == parametersShown_[static_cast<std::size_t>(i)])
            continue;
        bool valid = false;
        // Typed values: "1e-6" is read as meant.
        const double read = ReadRealFromEntry(text, valid, true, false, userDecimalSeparator());
        // Parsed with the user's decimal separator.
        if (valid) {
            working_.CalculationParameters[static_cast<std::size_t>(i)] = read;
        } else {
            // An invalid row keeps its stored value and the loop goes on, so each bad row gets its
            // own message.
            Dialogs().ShowMessage(TDialogKind::Information,
                                  QString::fromUtf8(CalculationParameterNames[static_cast<std::size_t>(i)].data()) +
                                      " value = " + QString::fromStdString(text) + " is not valid." + "\r\r" +
                                      "This parameter value will not be updated.",
                                  this);
        }
    }
}

void TConfigForm::ComboBoxMethodOfSolutionChange()
{
    // Maps the combo row to a method; row 0 and any unexpected row give LinearTheoryThenNewton.
    switch (ComboBoxMethodOfSolution->currentIndex()) {
    case 1:
        working_.MethodOfSolution = LinearTheoryOnly;
        working_.MethodOfCalculationNonCompressible = DarcyWeisbachEquation;
        break;
    case 2:
        // Gas is refused only when the network has pipes and is not an all-gas system; an empty
        // network may choose it.
        if (TheNetwork->GetPipeCount() > 0 && !TheNetwork->IsAllGasSystem()) {
            Dialogs().ShowMessage(TDialogKind::Information,
                                  "Cannot select Compressible Calculation Engine unless all fluids are gas.\r\r", this);
            working_.MethodOfSolution = LinearTheoryThenNewton;
            working_.MethodOfCalculationNonCompressible = DarcyWeisbachEquation;
            // The combo shows what is stored, not the refused choice.
            const QSignalBlocker blocker(ComboBoxMethodOfSolution);
            ComboBoxMethodOfSolution->setCurrentIndex(0);
        } else {
            // Choosing gas always starts with the general isothermal equation, replacing any
            // earlier gas equation.
            working_.MethodOfSolution = CompressibleNodeAdjust;
            working_.MethodOfCalculationCompressible = GeneralIsothermalFlowEquation;
        }
        break;
    default:
        working_.MethodOfSolution = LinearTheoryThenNewton;
        working_.MethodOfCalculationNonCompressible = DarcyWeisbachEquation;
        break;
    }
    // Refreshes the controls, the grid's title and its visible rows for the method now stored.
    SetCompressibleEntryValues(working_);
    SetTopRowForValueListEditor(working_.MethodOfSolution);
}

void TConfigForm::ComboBoxMethodOfCalculationCompressibleChange()
{
    const int i = ComboBoxMethodOfCalculationCompressible->currentIndex();
    // An index outside the table, such as -1 for an empty combo, leaves the stored equation
    // unchanged.
    if (i >= 0 && i < static_cast<int>(EquationItems.size()))
        working_.MethodOfCalculationCompressible = EquationItems[static_cast<std::size_t>(i)].Equation;
    UpdateDisplayMethodOfCalculationCompressible(working_);
}

void TConfigForm::ComboBoxZChange()
{
    LabelZ->setText("Z =");
    switch (ComboBoxZ->currentIndex()) {
    // The ideal gas law forces the stored factor to 1.0, so choosing Custom afterwards starts from
    // 1.0 rather than an earlier custom value.
    case 0:
        working_.ZCompressibilityModel = IdealGasLawModel;
        working_.ZCompressibilityFactor = 1.0;
        RightEditZ->setEnabled(false);
        RightEditZ->setVisible(true);
        break;
    case 1:
        working_.ZCompressibilityModel = CustomZModel;
        RightEditZ->setEnabled(true);
        RightEditZ->setVisible(true);
        break;
    // CNGA keeps the stored factor but hides its box.
    case 2:
        working_.ZCompressibilityModel = CNGAModel;
        RightEditZ->setEnabled(false);
        RightEditZ->setVisible(false);
        LabelZ->setText("Z = Calculated");
        break;
    // With no row (-1), nothing changes but the label text set above.
    default: break;
    }
    // Shown through showText with 6 decimals, so the display does not write back.
    showText(RightEditZ, formatFixed(6, working_.ZCompressibilityFactor));
}

void TConfigForm::CheckBoxFinalNodeBalanceUsePercentClick()
{
    // With percent on, the tolerance row is hidden and disabled and the caption grows to explain
    // the choice; with it off, the row is shown and enabled unless in results mode.
    const bool percent = CheckBoxFinalNodeBalanceUsePercent->isChecked();
    working_.GasSystemCheckFinalNodeBalanceUsePercent = percent;
    RightEditNodeBalancingTolerance->setEnabled(!percent && !ResultsMode);
    for (QWidget *w : std::initializer_list<QWidget *>{RightEditNodeBalancingTolerance, LabelNodeBalanceFinal,
                                                       LabelNodeBalanceFinalUnits})
        w->setVisible(!percent);
    CheckBoxFinalNodeBalanceUsePercent->setText(percent ? "Use % tolerance for final node balance check" : "Use %");
}

void TConfigForm::ButtonResetAllToDefaultsClick()
{
    // The reset helper rewrites the parameters for the current method, then the grid is rebuilt
    // from them; any value typed into the grid but not yet read back is lost.
    ResetCalculationParametersBestAccuracy(working_.CalculationParameters, working_.MethodOfSolution);
    fillParameterEditor();
}

void TConfigForm::ButtonRelaxNodeAdjustClick()
{
    // Works like the default reset but with the lower-accuracy set; its button is shown only for
    // CompressibleNodeAdjust.
    ResetCalculationParametersRelaxNodeAdjust(working_.CalculationParameters, working_.MethodOfSolution);
    fillParameterEditor();
}

void TConfigForm::BitBtnCompressibleFlowEquationsClick()
{
    try {
        // The path is ProgramFolder() followed directly by Documents/..., so the folder string
        // must end with a separator for this to name the file.
        const QString file =
            QString::fromStdString(ProgramFolder() + "Documents/TessaranCompressibleEquations.pdf");
        // isFile is false both for a missing path and for a directory, so either case gives the
        // not-found message with the full path.
        if (QFileInfo(file).isFile())
            OpenWithDesktopOrTell(file, QStringLiteral("The document"), this);
        else
            Dialogs().ShowMessage(TDialogKind::Information,
                                  "Cannot find Tessaran Compressible Equations PDF file.\r\rIt should be at:\r\r" + file,
                                  this);
    } catch (const std::exception &) {
        // Any std::exception from building the path or opening the file ends here with a general
        // message instead of leaving the handler.
        Dialogs().ShowMessage(TDialogKind::Information,
                              "Error occured trying to load Tessaran Compressible Equations PDF file.",
                              this);
    }
}

} // namespace tessaran
