#include "dialogs/Component_Pressure_Form.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/qt/Dialog_Keys.h"
#include "dialogs/Dialog_Look.h"
#include "dialogs/String_Grid_Procedures.h"
#include "drawing/Canvas_Drawings.h"
#include "drawing/Component_Symbols.h"
#include "model/Pipe_Class.h"
#include "network/Network_Class.h"
#include "platform/Stream.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Qt_Canvas.h"
#include "platform/qt/Stored_Text_Check.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"
#include "platform/qt/Text_Box.h"

namespace tessaran {

namespace {

// Turns the std::string texts of the model and the unit formatters into QString for the widgets.
QString q(const std::string &text) { return QString::fromStdString(text); }

// Reference density of water for the coefficient calculator: a fluid's specific gravity is its
// density over this value, and sprinkler K flows are turned into the volume this water would take.
constexpr double WaterDensity_kg_m3 = 998.0;
// Version passed to the component's Save and Load when a .trco file is written or read.
const char *const ComponentFileVersion = "7.40";
const QColor PanelColour(0xF1, 0xFA, 0xFF);

// Order of the items in all three loss-unit lists: an item's index is its unit's index here. Items
// 0 to 3 are heads of the pipe's fluid, items 4 and on are pressures or water columns, which is
// why a loss-list choice above 3 switches the stored basis to m H2O.
const TUnit LossUnits[] = {unt_m_hd_fluid, unt_ft_hd_fluid, unt_mm_hd_fluid, unt_in_hd_fluid, unt_Bar_G, unt_Psi_G,
                           unt_kPa_G,      unt_mm_Hg,       unt_in_Hg,       unt_mm_H2O,      unt_in_H2O};
// Names shown in the fixed loss list, item for item with LossUnits.
const char *const FixedLossNames[] = {"m Fluid", "ft Fluid", "mm Fluid", "in. Fluid", "bar",   "psi",
                                      "kPa",     "mm Hg",    "in. Hg",   "mm.H²O",    "in.H²O"};
// Names for the curve's loss list, in the same order; the pressures carry a gauge suffix here.
const char *const CurveLossNames[] = {"m Fluid", "ft Fluid", "mm Fluid", "in. Fluid", "bar.g", "psi.g",
                                      "kPa.g",   "mm Hg",    "in. Hg",   "mm.H²O",    "in.H²O"};
// Names for the calculator's loss list, again in LossUnits order, so the same lookups serve it.
const char *const CalculatorLossNames[] = {"m Fluid", "ft Fluid", "mm Fluid", "in. Fluid", "bar",    "psi",
                                           "kPa",     "mm Hg",    "in. Hg",   "mm H20",    "in. H20"};
// Mass flow units for flow-list items 14 to 19; items 0 to 13 are volumetric and come from the
// unit enumeration itself.
const TUnit MassFlowUnits[] = {unt_kg_sec, unt_kg_min, unt_kg_hour, unt_lb_sec, unt_lb_min, unt_lb_hour};
// Curve flow list names: twenty items, the first fourteen following the volumetric units from
// unt_m3_sec on, the last six following MassFlowUnits.
const char *const CurveFlowNames[] = {"m³/sec",  "m³/min",   "m³/hour", "l/sec",   "l/min",    "l/hour", "ft³/sec",
                                      "ft³/min", "ft³/hour", "in³/sec", "in³/min", "in³/hour", "gpm,UK", "gpm,US",
                                      "kg/sec",  "kg/min",   "kg/hour", "lb/sec",  "lb/min",   "lb/hour"};
// The same twenty items for the calculator's flow list, so ComponentFlowUnitOfItem and
// ComponentFlowItemOfUnit serve both lists.
const char *const CalculatorFlowNames[] = {"m³/sec",  "m³/min",   "m³/hour", "l/sec",   "l/min",    "l/hour", "ft³/sec",
                                           "ft³/min", "ft³/hour", "in³/sec", "in³/min", "in³/hour", "UK gpm", "US gpm",
                                           "kg/sec",  "kg/min",   "kg/hour", "lb/sec",  "lb/min",   "lb/hour"};
// Item counts of the flow and loss lists; the lookups and the unit handlers refuse items outside
// them.
constexpr int FlowItems = 20;
constexpr int LossItems = 11;
// Grid rows that hold curve points, one point a row.
constexpr int PointRows = TComponentPressureCurvePoints::MaxPoints;

// Text of the choked-flow panel, one entry a line; the constructor joins them with line breaks
// into the memo.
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

// The locale's decimal separator as a char, for reading and checking typed numbers.
char separator() { return static_cast<char>(LocaleDecimalSeparator()); }

// Boxes and grid cells are typed: "1.5E-2" is read as meant.
double readReal(const QString &text, bool &valid, bool allowZero, bool allowNegative)
{
    // Reads a number with the locale separator; valid reports whether the text read, and the two
    // flags are passed on to say whether zero and negative values are accepted.
    return ReadRealFromEntry(text.toStdString(), valid, allowZero, allowNegative, separator());
}

// A box is read as the value it holds.
double readReal(const TRightEdit *box, bool &valid, bool allowZero, bool allowNegative)
{
    return readReal(HeldText(box), valid, allowZero, allowNegative);
}

} // namespace

// Item of a loss list to its unit; an item outside 0 to 10 falls back to metres of fluid head.
// Item 4, for example, gives unt_Bar_G.
TUnit ComponentLossUnitOfItem(int item) { return item >= 0 && item < LossItems ? LossUnits[item] : unt_m_hd_fluid; }

// Unit to loss-list item, or -1 for a unit not in LossUnits, such as metres of water;
// setUnitsQuietly leaves a list unchanged on -1.
int ComponentLossItemOfUnit(TUnit unit)
{
    for (int item = 0; item < LossItems; ++item)
        if (LossUnits[item] == unit)
            return item;
    return -1;
}

// Items 0 to 13 map onto consecutive volumetric units from unt_m3_sec, so item 2 is unt_m3_sec +
// 2; items 14 to 19 take MassFlowUnits, item 15 giving unt_kg_min; any other item falls back to
// m³/sec.
TUnit ComponentFlowUnitOfItem(int item)
{
    if (item >= 0 && item < 14)
        return static_cast<TUnit>(unt_m3_sec + item);
    if (item >= 14 && item < FlowItems)
        return MassFlowUnits[item - 14];
    return unt_m3_sec;
}

// Inverse of ComponentFlowUnitOfItem: a volumetric unit up to unt_gpm_USA gives its offset from
// unt_m3_sec, a mass unit gives 14 plus its place in MassFlowUnits, and any other unit gives -1.
int ComponentFlowItemOfUnit(TUnit unit)
{
    if (unit >= unt_m3_sec && unit <= unt_gpm_USA)
        return unit - unt_m3_sec;
    for (int i = 0; i < 6; ++i)
        if (MassFlowUnits[i] == unit)
            return 14 + i;
    return -1;
}

// Builds every control, the two panels that float over the form and the layout, then wires each
// control to its handler. No component is loaded here; handlers such as showCurveRows and
// initialiseCalculator read network_ without a check, so they need OpenForm to have run first.
TComponentPressureForm::TComponentPressureForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ComponentPressureForm"));
    setWindowTitle(QStringLiteral("Set Component Pressure Loss"));

    EditName = Named<QLineEdit>("EditName", this);
    // Names are held to 30 typed characters; the textChanged handler also cuts them to
    // ShortStringLength before they reach the working copy.
    EditName->setMaxLength(30);
    WarnOfCharactersNotStored(EditName);
    ImageComponentPressureSymbol = Named<QLabel>("ImageComponentPressureSymbol", this);
    // The size of the image UpdateComponentPressureImageSymbol draws.
    ImageComponentPressureSymbol->setFixedSize(25, 22);
    // Its range runs one beyond the styles each way, from -1 to ComponentStyleCount, so an arrow
    // always changes the value; UpDown1Click then wraps the style and sets the box back inside.
    UpDown1 = Named<QSpinBox>("UpDown1", this);
    // Only the arrows count: the value is the component's style, kept by the form.
    UpDown1->setRange(-1, ComponentStyleCount);
    UpDown1->setFixedWidth(18);
    UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    LabelPipeId = Named<QLabel>("LabelPipeId", this);
    LabelPipeName = Named<QLabel>("LabelPipeName", this);
    RadioButtonComponentFixedLoss =
        Named<QRadioButton>("RadioButtonComponentFixedLoss", QStringLiteral("Fixed Loss"), this);
    RadioButtonComponentCurveLoss =
        Named<QRadioButton>("RadioButtonComponentCurveLoss", QStringLiteral("Curve Loss"), this);
    RadioButtonComponentCv = Named<QRadioButton>("RadioButtonComponentCv", QStringLiteral("Cv"), this);
    RadioButtonComponentKv = Named<QRadioButton>("RadioButtonComponentKv", QStringLiteral("Kv"), this);
    RadioButtonSprinklerKimperial =
        Named<QRadioButton>("RadioButtonSprinklerKimperial", QStringLiteral("Sprinkler K"), this);
    RadioButtonSprinklerKmetric =
        Named<QRadioButton>("RadioButtonSprinklerKmetric", QStringLiteral("Sprinkler K"), this);
    RightEditComponentPressure = Named<TRightEdit>("RightEditComponentPressure", this);
    ComboBoxFixedLossUnits = Named<QComboBox>("ComboBoxFixedLossUnits", this);
    ComboBoxComponentPressureFlowUnits = Named<QComboBox>("ComboBoxComponentPressureFlowUnits", this);
    ComboBoxComponentPressureLossUnits = Named<QComboBox>("ComboBoxComponentPressureLossUnits", this);
    for (int item = 0; item < LossItems; ++item) {
        ComboBoxFixedLossUnits->addItem(QString::fromUtf8(FixedLossNames[item]));
        ComboBoxComponentPressureLossUnits->addItem(QString::fromUtf8(CurveLossNames[item]));
    }
    for (int item = 0; item < FlowItems; ++item)
        ComboBoxComponentPressureFlowUnits->addItem(QString::fromUtf8(CurveFlowNames[item]));
    StringGridPressureCurve = Named<TStringGridWidget>("StringGridPressureCurve", this);
    StringGridPressureCurve->SetColCount(2);
    // One grid row more than there are points: grid row 0 carries the flow and loss unit names set
    // by OpenForm, while the points sit in grid rows 1 to PointRows, whose table items are one row
    // up, as paintGrid reads them.
    StringGridPressureCurve->SetRowCount(PointRows + 1);
    // The two unit lists stand where the title row would be.
    StringGridPressureCurve->horizontalHeader()->hide();
    StringGridPressureCurve->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every point cell is set empty before any component is shown.
    for (int row = 1; row <= PointRows; ++row)
        for (int col = 0; col < 2; ++col)
            StringGridPressureCurve->SetCells(col, row, QString());
    // The first point's flow is always 0.
    if (QTableWidgetItem *first = StringGridPressureCurve->item(0, 0))
        first->setFlags(Qt::ItemIsEnabled);
    StringGridPressureCurve->setColumnWidth(0, 110);
    StringGridPressureCurve->setColumnWidth(1, 110);
    for (int row = 0; row < PointRows; ++row)
        StringGridPressureCurve->setRowHeight(row, 20);
    // Fixed to two 110-pixel columns and exactly PointRows rows of 20 pixels, with a few pixels
    // over for the frame.
    StringGridPressureCurve->setFixedSize(224, PointRows * 20 + 4);
    ButtonGenerateCurve = Named<QPushButton>("ButtonGenerateCurve", QStringLiteral("Generate Curve"), this);
    auto *generateNote = new QLabel(QStringLiteral("To generate a 2nd order curve first enter three points"), this);
    generateNote->setWordWrap(true);

    RightEditCv = Named<TRightEdit>("RightEditCv", this);
    RightEditKv = Named<TRightEdit>("RightEditKv", this);
    RightEditSprinklerKimperial = Named<TRightEdit>("RightEditSprinklerKimperial", this);
    RightEditSprinklerKmetric = Named<TRightEdit>("RightEditSprinklerKmetric", this);
    BitBtnCalcCv = Named<QPushButton>("BitBtnCalcCv", QStringLiteral("..."), this);
    BitBtnCalcCv->setToolTip(QStringLiteral("Calculate Cv from a flow and pressure loss"));
    BitBtnCalcKv = Named<QPushButton>("BitBtnCalcKv", QStringLiteral("..."), this);
    BitBtnCalcKv->setToolTip(QStringLiteral("Calculate Kv from a flow and pressure loss"));
    BitBtnCalcSprinklerKimperial = Named<QPushButton>("BitBtnCalcSprinklerKimperial", QStringLiteral("..."), this);
    BitBtnCalcSprinklerKimperial->setToolTip(QStringLiteral("Calculate Sprinkler K from a flow and pressure loss"));
    BitBtnCalcSprinklerKmetric = Named<QPushButton>("BitBtnCalcSprinklerKmetric", QStringLiteral("..."), this);
    BitBtnCalcSprinklerKmetric->setToolTip(QStringLiteral("Calculate Sprinkler K from a flow and pressure loss"));

    CheckBoxCompressibleChokedFlow =
        Named<QCheckBox>("CheckBoxCompressibleChokedFlow", QStringLiteral("Check for Choked Flow"), this);
    // Checked by default; UpdateFormFromComponentPressure sets it from the component.
    CheckBoxCompressibleChokedFlow->setChecked(true);
    BitBtnChokedFlowText = Named<QPushButton>("BitBtnChokedFlowText", QStringLiteral("?"), this);
    BitBtnChokedFlowText->setToolTip(QStringLiteral("More about choked flow"));
    ButtonOK = Named<QPushButton>("ButtonOK", QStringLiteral("OK"), this);
    ButtonCancel = Named<QPushButton>("ButtonCancel", QStringLiteral("Cancel"), this);
    ButtonClear = Named<QPushButton>("ButtonClear", QStringLiteral("Clear"), this);
    ButtonDelete = Named<QPushButton>("ButtonDelete", QStringLiteral("Delete"), this);
    ButtonSaveFile = Named<QPushButton>("ButtonSaveFile", QStringLiteral("Save To File"), this);
    ButtonLoadFile = Named<QPushButton>("ButtonLoadFile", QStringLiteral("Load From File"), this);

    // The two panels lie over the lower part of the form, outside its layout.
    PanelChokedFlowText = Named<QFrame>("PanelChokedFlowText", this);
    PanelChokedFlowText->setFrameShape(QFrame::Panel);
    MemoChokedFlowText = Named<TPlainTextBox>("MemoChokedFlowText", PanelChokedFlowText);
    MemoChokedFlowText->setReadOnly(true);
    QStringList chokedLines;
    for (const char *line : ChokedFlowLines)
        chokedLines << QString::fromLatin1(line);
    MemoChokedFlowText->setPlainText(chokedLines.join(QLatin1Char('\n')));
    // The panel's own Close button; it is wired to hide the panel.
    BitBtn2 = Named<QPushButton>("BitBtn2", QStringLiteral("Close"), PanelChokedFlowText);
    auto *chokedLayout = new QVBoxLayout(PanelChokedFlowText);
    chokedLayout->addWidget(MemoChokedFlowText);
    chokedLayout->addWidget(BitBtn2);
    // Hidden until the question-mark button places it through showOverForm.
    PanelChokedFlowText->hide();

    PanelCalcCvKvSprinklerK = Named<QFrame>("PanelCalcCvKvSprinklerK", this);
    PanelCalcCvKvSprinklerK->setFrameShape(QFrame::Panel);
    GroupBoxCalcCvKv = Named<QGroupBox>("GroupBoxCalcCvKv", PanelCalcCvKvSprinklerK);
    LabelCalcDescription =
        Named<QLabel>("LabelCalcDescription", QStringLiteral("Using Fluid Data from pipe:"), GroupBoxCalcCvKv);
    // A filled background, so the yellow Window colour openCalculator sets shows behind the label.
    LabelCalcDescription->setAutoFillBackground(true);
    RightEditDensity = Named<TRightEdit>("RightEditDensity", GroupBoxCalcCvKv);
    // The density comes from the pipe's fluid zone and is only shown, never typed.
    RightEditDensity->setEnabled(false);
    LabelDensityUnits = Named<QLabel>("LabelDensityUnits", GroupBoxCalcCvKv);
    RightEditFlowRate = Named<TRightEdit>("RightEditFlowRate", GroupBoxCalcCvKv);
    ComboBoxFlowRateUnits = Named<QComboBox>("ComboBoxFlowRateUnits", GroupBoxCalcCvKv);
    for (const char *name : CalculatorFlowNames)
        ComboBoxFlowRateUnits->addItem(QString::fromUtf8(name));
    RightEditLoss = Named<TRightEdit>("RightEditLoss", GroupBoxCalcCvKv);
    ComboBoxLossUnits = Named<QComboBox>("ComboBoxLossUnits", GroupBoxCalcCvKv);
    for (const char *name : CalculatorLossNames)
        ComboBoxLossUnits->addItem(QString::fromUtf8(name));
    ButtonCalc = Named<QPushButton>("ButtonCalc", QStringLiteral("Calculate"), GroupBoxCalcCvKv);
    ButtonCancelCalc = Named<QPushButton>("ButtonCancelCalc", QStringLiteral("Cancel"), GroupBoxCalcCvKv);
    auto *calcGrid = new QGridLayout(GroupBoxCalcCvKv);
    calcGrid->addWidget(LabelCalcDescription, 0, 0, 1, 3);
    calcGrid->addWidget(new QLabel(QStringLiteral("Fluid Density"), GroupBoxCalcCvKv), 1, 0);
    calcGrid->addWidget(RightEditDensity, 1, 1);
    calcGrid->addWidget(LabelDensityUnits, 1, 2);
    calcGrid->addWidget(new QLabel(QStringLiteral("Flow Rate"), GroupBoxCalcCvKv), 2, 0);
    calcGrid->addWidget(RightEditFlowRate, 2, 1);
    calcGrid->addWidget(ComboBoxFlowRateUnits, 2, 2);
    calcGrid->addWidget(new QLabel(QStringLiteral("Pressure Loss"), GroupBoxCalcCvKv), 3, 0);
    calcGrid->addWidget(RightEditLoss, 3, 1);
    calcGrid->addWidget(ComboBoxLossUnits, 3, 2);
    auto *calcButtons = new QHBoxLayout;
    calcButtons->addWidget(ButtonCalc);
    calcButtons->addWidget(ButtonCancelCalc);
    calcGrid->addLayout(calcButtons, 4, 0, 1, 3);
    auto *calcLayout = new QVBoxLayout(PanelCalcCvKvSprinklerK);
    calcLayout->addWidget(GroupBoxCalcCvKv);
    // Hidden until one of the four calculator buttons opens it through openCalculator.
    PanelCalcCvKvSprinklerK->hide();

    // No button becomes the default just by taking focus, so Enter reaches only the default button
    // that SetDialogKeys, hideCalculator and openCalculator choose.
    for (QPushButton *button : {ButtonGenerateCurve, BitBtnCalcCv, BitBtnCalcKv, BitBtnCalcSprinklerKimperial,
                                BitBtnCalcSprinklerKmetric, BitBtnChokedFlowText, ButtonOK, ButtonCancel, ButtonClear,
                                ButtonDelete, ButtonSaveFile, ButtonLoadFile, BitBtn2, ButtonCalc, ButtonCancelCalc})
        button->setAutoDefault(false);
    // Enter confirms the form, or the calculator while it is open.
    SetDialogKeys(this, ButtonOK);

    // The name and each number box select their whole text on entry, so typing replaces it.
    SelectAllOnEntry(EditName);
    for (TRightEdit *box : {RightEditComponentPressure, RightEditCv, RightEditKv, RightEditSprinklerKimperial,
                            RightEditSprinklerKmetric}) {
        SelectAllOnEntry(box);
        // A negative loss or coefficient would add pressure from nowhere.
        box->OnKeyPress = [](TRightEdit *sender, char16_t &key) { FilterRealKey(sender, key, false, 6, 4); };
    }
    // The calculator's flow and loss boxes take the same key filter, so they refuse a negative
    // sign as well.
    for (TRightEdit *box : {RightEditFlowRate, RightEditLoss}) {
        SelectAllOnEntry(box);
        box->OnKeyPress = [](TRightEdit *sender, char16_t &key) { FilterRealKey(sender, key, false, 6, 4); };
    }

    // Layout of the form.
    auto *grid = new QGridLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(LabelPipeId);
    top->addWidget(LabelPipeName, 1);
    grid->addLayout(top, 0, 0, 1, 4);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Component Name"), this));
    nameRow->addWidget(EditName, 1);
    nameRow->addSpacing(8);
    nameRow->addWidget(new QLabel(QStringLiteral("Symbol"), this));
    nameRow->addWidget(ImageComponentPressureSymbol);
    nameRow->addWidget(UpDown1);
    grid->addLayout(nameRow, 1, 0, 1, 4);
    // Rows below the name use four columns: the kind's radio, its value or curve, its unit list or
    // calculator button, and a definition or the generate button.
    grid->addWidget(RadioButtonComponentFixedLoss, 2, 0);
    grid->addWidget(RightEditComponentPressure, 2, 1);
    grid->addWidget(ComboBoxFixedLossUnits, 2, 2);
    grid->addWidget(RadioButtonComponentCurveLoss, 3, 0);
    auto *curve = new QGridLayout;
    curve->setSpacing(0);
    curve->addWidget(ComboBoxComponentPressureFlowUnits, 0, 0);
    curve->addWidget(ComboBoxComponentPressureLossUnits, 0, 1);
    curve->addWidget(StringGridPressureCurve, 1, 0, 1, 2);
    grid->addLayout(curve, 3, 1, 1, 2);
    auto *generate = new QVBoxLayout;
    generate->addWidget(ButtonGenerateCurve);
    generate->addWidget(generateNote);
    generate->addStretch();
    grid->addLayout(generate, 3, 3);
    // One form row per coefficient kind: its radio, an optional label beside it, its box, its
    // calculator button and the definition of the coefficient.
    struct CoefficientRow {
        QRadioButton *radio;
        const char *label;
        TRightEdit *box;
        QPushButton *calc;
        const char *definition;
    };
    const CoefficientRow rows[] = {
        {RadioButtonComponentCv, nullptr, RightEditCv, BitBtnCalcCv, "Cv = US gpm (water) for a 1 psi loss"},
        {RadioButtonComponentKv, nullptr, RightEditKv, BitBtnCalcKv, "Kv = m³/hour (water) for a 1 bar loss"},
        {RadioButtonSprinklerKimperial, "(imperial)", RightEditSprinklerKimperial, BitBtnCalcSprinklerKimperial,
         "K = gpm (water) / SQRT(loss in psi)"},
        {RadioButtonSprinklerKmetric, "(metric)", RightEditSprinklerKmetric, BitBtnCalcSprinklerKmetric,
         "K = L/min (water) / SQRT(loss in bar)"},
    };
    // Coefficient rows follow the fixed loss row (2) and the curve row (3); after them come the
    // choked-flow row, a stretch row and the buttons.
    int row = 4;
    for (const CoefficientRow &r : rows) {
        auto *kind = new QHBoxLayout;
        kind->addWidget(r.radio);
        if (r.label)
            kind->addWidget(new QLabel(QString::fromLatin1(r.label), this));
        kind->addStretch();
        grid->addLayout(kind, row, 0);
        grid->addWidget(r.box, row, 1);
        grid->addWidget(r.calc, row, 2, Qt::AlignLeft);
        grid->addWidget(new QLabel(QString::fromUtf8(r.definition), this), row, 3);
        ++row;
    }
    auto *choked = new QHBoxLayout;
    choked->addWidget(CheckBoxCompressibleChokedFlow);
    choked->addWidget(BitBtnChokedFlowText);
    choked->addStretch();
    grid->addLayout(choked, row++, 0, 1, 4);
    // Extra height goes above the buttons, not into the curve's rows.
    grid->setRowStretch(row++, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {ButtonOK, ButtonCancel, ButtonClear, ButtonDelete, ButtonSaveFile, ButtonLoadFile})
        buttons->addWidget(button);
    grid->addLayout(buttons, row, 0, 1, 4);

    connect(RadioButtonComponentFixedLoss, &QRadioButton::clicked, this,
            [this] { chooseKind(ComponentPressureFixed); });
    connect(RadioButtonComponentCurveLoss, &QRadioButton::clicked, this,
            [this] { chooseKind(ComponentPressureCurve); });
    connect(RadioButtonComponentCv, &QRadioButton::clicked, this, [this] { chooseKind(ComponentPressureCv); });
    connect(RadioButtonComponentKv, &QRadioButton::clicked, this, [this] { chooseKind(ComponentPressureKv); });
    connect(RadioButtonSprinklerKimperial, &QRadioButton::clicked, this,
            [this] { chooseKind(ComponentPressureSprinklerKimperial); });
    connect(RadioButtonSprinklerKmetric, &QRadioButton::clicked, this,
            [this] { chooseKind(ComponentPressureSprinklerKmetric); });
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int value) {
        // Changes the form makes itself, while filling the controls, are ignored.
        if (filling_)
            return;
        // The box stands at the style between clicks; one step either way.
        const int step = value > working_.ImageIndex ? 1 : -1;
        // From style 3 an up click makes 4, larger than ImageIndex, so the step is +1; from style
        // 0 a down click makes -1, a step of -1, which UpDown1Click wraps to the last style.
        UpDown1Click(step);
    });
    // Typing a name goes straight into the working copy; filling_ keeps
    // UpdateFormFromComponentPressure's own setText from writing it back.
    connect(EditName, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!filling_)
            working_.Name = text.left(TComponentPressure::ShortStringLength).toStdString();
    });
    connect(ButtonGenerateCurve, &QPushButton::clicked, this, [this] { ButtonGenerateCurveClick(); });
    // activated fires only on a user's choice, so programmatic changes made through
    // setUnitsQuietly never reach these handlers.
    connect(ComboBoxComponentPressureFlowUnits, &QComboBox::activated, this,
            [this](int item) { ComboBoxComponentPressureFlowUnitsChange(item); });
    connect(ComboBoxComponentPressureLossUnits, &QComboBox::activated, this,
            [this](int item) { ComboBoxComponentPressureLossUnitsChange(item); });
    connect(ComboBoxFixedLossUnits, &QComboBox::activated, this,
            [this](int item) { ComboBoxFixedLossUnitsChange(item); });
    connect(BitBtnCalcCv, &QPushButton::clicked, this, [this] { openCalculator(CoefficientCv); });
    connect(BitBtnCalcKv, &QPushButton::clicked, this, [this] { openCalculator(CoefficientKv); });
    connect(BitBtnCalcSprinklerKimperial, &QPushButton::clicked, this,
            [this] { openCalculator(CoefficientKimperial); });
    connect(BitBtnCalcSprinklerKmetric, &QPushButton::clicked, this, [this] { openCalculator(CoefficientKmetric); });
    connect(ButtonCalc, &QPushButton::clicked, this, [this] { ButtonCalcClick(); });
    connect(ButtonCancelCalc, &QPushButton::clicked, this, [this] { hideCalculator(); });
    connect(ComboBoxFlowRateUnits, &QComboBox::activated, this,
            [this](int item) { ComboBoxFlowRateUnitsChange(item); });
    connect(ComboBoxLossUnits, &QComboBox::activated, this, [this](int item) { ComboBoxLossUnitsChange(item); });
    // 330 is the least width asked for the panel; showOverForm widens it to its size hint and
    // bounds it by the form.
    connect(BitBtnChokedFlowText, &QPushButton::clicked, this, [this] { showOverForm(PanelChokedFlowText, 330); });
    connect(BitBtn2, &QPushButton::clicked, PanelChokedFlowText, &QWidget::hide);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    // Cancel puts the snapshot back into the working copy; with confirmed_ still false, OpenForm
    // leaves the caller's component untouched.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] {
        working_.CopyComponentPressure(snapshot_);
        reject();
    });
    connect(ButtonDelete, &QPushButton::clicked, this, [this] { ButtonDeleteClick(); });
    connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });
    connect(ButtonSaveFile, &QPushButton::clicked, this, [this] { ButtonSaveFileClick(); });
    connect(ButtonLoadFile, &QPushButton::clicked, this, [this] { ButtonLoadFileClick(); });
    // Moving the current cell repaints the cell colours.
    connect(StringGridPressureCurve, &QTableWidget::currentCellChanged, this, [this] { paintGrid(); });
}

// Atmospheric pressure in bar absolute from the network options, or 1.01325 while network_ has not
// been set by OpenForm.
double TComponentPressureForm::atmosphere() const
{
    return network_ ? network_->ConfigOptions.Atmosphere_bar_a : 1.01325;
}

// The unit the working copy stores its losses in: metres of water when SetPressureLoss_Stored_mH2O
// is set, else metres of head of the pipe's fluid. Every loss shown or read is converted between
// this unit and a display unit.
TUnit TComponentPressureForm::basisUnit() const
{
    return working_.SetPressureLoss_Stored_mH2O ? unt_m_H2O : unt_m_hd_fluid;
}

// The radio for each kind; a value outside the six kinds gets the fixed loss radio.
QRadioButton *TComponentPressureForm::radioOf(TPressureType kind) const
{
    switch (kind) {
    case ComponentPressureFixed:
        return RadioButtonComponentFixedLoss;
    case ComponentPressureCurve:
        return RadioButtonComponentCurveLoss;
    case ComponentPressureCv:
        return RadioButtonComponentCv;
    case ComponentPressureKv:
        return RadioButtonComponentKv;
    case ComponentPressureSprinklerKimperial:
        return RadioButtonSprinklerKimperial;
    case ComponentPressureSprinklerKmetric:
        return RadioButtonSprinklerKmetric;
    }
    return RadioButtonComponentFixedLoss;
}

// The kind of the first checked radio, in the order listed; fixed loss when none is checked.
TPressureType TComponentPressureForm::selectedKind() const
{
    for (TPressureType kind : {ComponentPressureFixed, ComponentPressureCurve, ComponentPressureCv, ComponentPressureKv,
                               ComponentPressureSprinklerKimperial, ComponentPressureSprinklerKmetric})
        if (radioOf(kind)->isChecked())
            return kind;
    return ComponentPressureFixed;
}

// Checks the kind's radio and enables only that kind's controls. Only fixed and curve are written
// to PressureType here; a coefficient kind reaches it when UpdateComponentPressureFromFormFields
// reads the boxes. In results mode the enabling is skipped, so the controls OpenForm disabled stay
// disabled.
void TComponentPressureForm::chooseKind(TPressureType kind)
{
    radioOf(kind)->setChecked(true);
    if (kind == ComponentPressureFixed || kind == ComponentPressureCurve)
        working_.PressureType = kind;
    if (resultsMode_)
        return;
    const bool fixed = kind == ComponentPressureFixed, curve = kind == ComponentPressureCurve;
    RightEditComponentPressure->setEnabled(fixed);
    ComboBoxFixedLossUnits->setEnabled(fixed);
    for (QWidget *control :
         {static_cast<QWidget *>(StringGridPressureCurve), static_cast<QWidget *>(ButtonGenerateCurve),
          static_cast<QWidget *>(ComboBoxComponentPressureFlowUnits),
          static_cast<QWidget *>(ComboBoxComponentPressureLossUnits)})
        control->setEnabled(curve);
    RightEditCv->setEnabled(kind == ComponentPressureCv);
    BitBtnCalcCv->setEnabled(kind == ComponentPressureCv);
    RightEditKv->setEnabled(kind == ComponentPressureKv);
    BitBtnCalcKv->setEnabled(kind == ComponentPressureKv);
    RightEditSprinklerKimperial->setEnabled(kind == ComponentPressureSprinklerKimperial);
    BitBtnCalcSprinklerKimperial->setEnabled(kind == ComponentPressureSprinklerKimperial);
    RightEditSprinklerKmetric->setEnabled(kind == ComponentPressureSprinklerKmetric);
    BitBtnCalcSprinklerKmetric->setEnabled(kind == ComponentPressureSprinklerKmetric);
    paintGrid();
}

// Colours the point cells for the chosen kind: grey text under fixed loss or in results mode; a
// grey background under fixed loss and always on the locked first flow cell; white under curve
// loss; the default brush for the coefficient kinds. Grid row r's items are table row r - 1.
void TComponentPressureForm::paintGrid()
{
    const bool fixed = RadioButtonComponentFixedLoss->isChecked();
    const bool curve = RadioButtonComponentCurveLoss->isChecked();
    const QColor text = fixed || resultsMode_ ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black);
    for (int row = 1; row <= PointRows; ++row)
        for (int col = 0; col < 2; ++col) {
            QTableWidgetItem *cell = StringGridPressureCurve->item(row - 1, col);
            if (!cell)
                continue;
            cell->setForeground(text);
            if (fixed || (row == 1 && col == 0))
                cell->setBackground(QColor(0xE0, 0xE0, 0xE0));
            else if (curve)
                cell->setBackground(QColor(Qt::white));
            else
                cell->setBackground(QBrush());
        }
}

// Edits the caller's component modally for one pipe of the network. The pipe and network are kept
// for the dialog's handlers, the pipe's fluid zone supplies the density and gas state, and
// ResultsMode shows the data with every input disabled.
void TComponentPressureForm::OpenForm(TComponentPressure &TheComponentPressure, TPipe &ThePipe, int ThePipeId,
                                      TNetwork &TheNetwork, bool ResultsMode)
{
    PaintDialogBackground(this, PanelColour);
    PaintDialogBackground(PanelCalcCvKvSprinklerK, PanelColour);
    PaintDialogBackground(PanelChokedFlowText, PanelColour);
    resultsMode_ = ResultsMode;
    network_ = &TheNetwork;
    pipe_ = &ThePipe;
    caller_ = &TheComponentPressure;
    // Fluid zones are read from index 1 to MaxFluidZones; a pipe's index outside that, such as 0,
    // is moved to the nearest end, here zone 1.
    const int zone = std::clamp(ThePipe.FluidZoneIndex, 1, TNetwork::MaxFluidZones);
    fluid_ = TheNetwork.FluidZones[static_cast<std::size_t>(zone)].Fluid;
    // snapshot_ is what Cancel restores and working_ is what the controls edit; the caller's
    // component is written only after exec returns.
    snapshot_ = TheComponentPressure;
    working_ = TheComponentPressure;

    // A pipe id of 0 or less is shown as the default pipe.
    if (ThePipeId > 0) {
        LabelPipeId->setText(QStringLiteral("Pipe:") + QString::number(ThePipeId));
        LabelPipeName->setText(q(ThePipe.Name));
    } else {
        LabelPipeId->setText(QStringLiteral("Pipe: None"));
        LabelPipeName->setText(QStringLiteral("Default Pipe"));
    }
    // Grid row 0 shows the network's flow and pressure loss units, not the component's display
    // units.
    StringGridPressureCurve->SetCells(0, 0, q(unitName(TheNetwork.ConfigOptions.UnitOfFlow)));
    StringGridPressureCurve->SetCells(1, 0, q(unitName(TheNetwork.ConfigOptions.UnitOfPressureLoss)));
    // Both outcomes are reset on each open; ButtonOKClick or ButtonDeleteClick sets one before
    // accept.
    confirmed_ = false;
    delete_ = false;
    // The calculator is closed, and its units reset to the network's, on every open.
    hideCalculator();
    initialiseCalculator();
    PanelChokedFlowText->hide();
    // The choked flow check and its help are shown only for a gas.
    CheckBoxCompressibleChokedFlow->setVisible(fluid_.FluidIsGas);
    BitBtnChokedFlowText->setVisible(fluid_.FluidIsGas);

    // In results mode every button, line edit, list, spin box and the grid is disabled; the
    // density box stays disabled in either mode, and Cancel is enabled again so the form can still
    // be closed.
    const QList<QWidget *> all = findChildren<QWidget *>();
    for (QWidget *control : all)
        if (qobject_cast<QAbstractButton *>(control) || qobject_cast<QLineEdit *>(control) ||
            qobject_cast<QComboBox *>(control) || qobject_cast<QAbstractSpinBox *>(control) ||
            control == StringGridPressureCurve)
            control->setEnabled(!ResultsMode);
    RightEditDensity->setEnabled(false);
    ButtonCancel->setEnabled(true);

    // Equivalent flows are brought up to date with this pipe's fluid density before the form shows
    // them.
    working_.SetEquivalentFlowAndMassFlowRate(density());
    UpdateFormAndDisplayUnitsFromComponentPressure();
    paintGrid();

    // Blocks until OK, Delete or Cancel closes the dialog.
    exec();

    // On OK the edited copy replaces the caller's component; a position of 0 along the pipe
    // becomes 30, the pipe counts one component, and the network recomputes all equivalent mass
    // flows.
    if (confirmed_) {
        caller_->CopyComponentPressure(working_);
        if (pipe_->ComponentPressurePositionPercentageAlongPipe == 0.0)
            pipe_->ComponentPressurePositionPercentageAlongPipe = 30.0;
        pipe_->ComponentPressureCount = 1;
        network_->SetAllComponentEquivalentMassFlowRates();
    }
    // Delete removes the component only after the dialog has closed.
    if (delete_)
        pipe_->RemoveComponentPressure();
}

// Sets a list's item with its signals blocked, so no handler runs; a -1 from the lookups leaves
// the list as it was.
void TComponentPressureForm::setUnitsQuietly(QComboBox *list, int item)
{
    if (item < 0)
        return;
    const QSignalBlocker blocker(list);
    list->setCurrentIndex(item);
}

// Sets the curve's two unit lists from the working copy's display units.
void TComponentPressureForm::UpdateFormUnitDropDownsFromComponentPressure()
{
    auto &points = working_.CurvePoints;
    setUnitsQuietly(ComboBoxComponentPressureFlowUnits, ComponentFlowItemOfUnit(points.FlowDisplayUnit));
    // Metres and feet of water are shown, and kept, as their small twins.
    if (points.LossDisplayUnit == unt_m_H2O)
        points.LossDisplayUnit = unt_mm_H2O;
    else if (points.LossDisplayUnit == unt_ft_H2O)
        points.LossDisplayUnit = unt_in_H2O;
    setUnitsQuietly(ComboBoxComponentPressureLossUnits, ComponentLossItemOfUnit(points.LossDisplayUnit));
}

// lastFlowItem_ and lastLossItem_ record the items now shown, which the unit handlers restore when
// a change is refused; the fixed loss list takes the same item as the curve's loss list.
void TComponentPressureForm::UpdateFormAndDisplayUnitsFromComponentPressure()
{
    UpdateFormUnitDropDownsFromComponentPressure();
    lastFlowItem_ = ComboBoxComponentPressureFlowUnits->currentIndex();
    lastLossItem_ = ComboBoxComponentPressureLossUnits->currentIndex();
    setUnitsQuietly(ComboBoxFixedLossUnits, lastLossItem_);
    UpdateFormFromComponentPressure();
}

// Writes every control from the working copy; filling_ is raised around the name and the style box
// so their change handlers do not write back.
void TComponentPressureForm::UpdateFormFromComponentPressure()
{
    filling_ = true;
    EditName->setText(q(working_.Name));
    UpDown1->setValue(working_.ImageIndex);
    filling_ = false;
    UpdateComponentPressureImageSymbol();
    // The fixed loss is stored in the basis unit and shown in the curve's loss display unit to 4
    // decimals.
    RightEditComponentPressure->setText(q(convertHeadPressureUnitToString(
        basisUnit(), working_.CurvePoints.LossDisplayUnit, 4, working_.FixedPressureLoss_mHd, density())));
    // Sets the radio and the enabled controls for the stored kind.
    chooseKind(working_.PressureType);
    working_.SetEquivalentFlowAndMassFlowRate(density());
    showCurveRows();
    RightEditCv->setText(q(formatFixed(4, working_.Cv)));
    RightEditKv->setText(q(formatFixed(4, working_.Kv)));
    RightEditSprinklerKimperial->setText(q(formatFixed(4, working_.SprinklerKimperial)));
    RightEditSprinklerKmetric->setText(q(formatFixed(4, working_.SprinklerKmetric)));
    CheckBoxCompressibleChokedFlow->setChecked(working_.CheckCompressibleChokedFlow);
}

// Fills the point rows from the working copy: flows go from m³/sec into the flow display unit to 4
// decimals, with the fluid's density, pressure and temperature passed for the gas model, and
// losses go from the basis unit into the loss display unit to 3 decimals. Rows past PointsCount
// are blanked.
void TComponentPressureForm::showCurveRows()
{
    const auto &points = working_.CurvePoints;
    const TGasFlowTemperaturePressureModel model = network_->ConfigOptions.GasFlowTemperaturePressureModel;
    for (int row = 1; row <= PointRows; ++row) {
        if (row <= points.PointsCount) {
            const auto &point = points.Point(row);
            StringGridPressureCurve->SetCells(
                0, row,
                q(convertFlowUnitToString(unt_m3_sec, points.FlowDisplayUnit, 4, model, point.Flow_m3s, density(),
                                          fluid_.pressure_bar_g, fluid_.degrees_K, atmosphere())));
            StringGridPressureCurve->SetCells(
                1, row,
                q(convertHeadPressureUnitToString(basisUnit(), points.LossDisplayUnit, 3, point.Loss_mHd, density())));
        } else {
            StringGridPressureCurve->SetCells(0, row, QString());
            StringGridPressureCurve->SetCells(1, row, QString());
        }
    }
    // The first flow is always shown as 0, whatever was stored.
    StringGridPressureCurve->SetCells(0, 1, QStringLiteral("0"));
    // Table row 0, column 1: the first point's loss, the first cell the user can edit.
    StringGridPressureCurve->setCurrentCell(0, 1);
}

// Draws the current style's symbol on a button-face rectangle the size of the label; the canvas
// lives in its own block, so it is gone before the image becomes the label's pixmap.
void TComponentPressureForm::UpdateComponentPressureImageSymbol()
{
    QImage &image = symbol_;
    {
        TQtCanvas canvas(&image);
        DrawStyledRectangle(canvas, 0, 0, 25, 22, clBtnFace, TPenStyle::psSolid, TBrushStyle::bsSolid);
        DrawComponentSymbol(working_.ImageIndex, canvas, 0, 11, 12, 11, "", clBlack, false, 0.0, 0.0, 1.0, 7);
    }
    ImageComponentPressureSymbol->setPixmap(QPixmap::fromImage(image));
    update();
}

// Steps the style and wraps it: up from ComponentStyleCount - 1 goes to 0, down from 0 goes to
// ComponentStyleCount - 1. The box is set under filling_ so this does not run again through
// valueChanged.
void TComponentPressureForm::UpDown1Click(int step)
{
    int index = working_.ImageIndex + step;
    if (index > ComponentStyleCount - 1)
        index = 0;
    if (index < 0)
        index = ComponentStyleCount - 1;
    working_.ImageIndex = index;
    filling_ = true;
    UpDown1->setValue(index);
    filling_ = false;
    UpdateComponentPressureImageSymbol();
}

// Reads the name, the fixed loss and the four coefficients into the working copy, and sets
// PressureType to the selected kind. Returns false when the selected kind's box does not read,
// naming that box through offending if one is given; the other boxes are stored when they read and
// left alone when they do not.
bool TComponentPressureForm::UpdateComponentPressureFromFormFields(TRightEdit **offending)
{
    const TPressureType kind = selectedKind();
    bool valid = true;
    working_.Name = EditName->text().left(TComponentPressure::ShortStringLength).toStdString();
    // A box that does not read keeps the stored value; the selected kind's
    // box must read, as zero or a positive value.
    const auto readBox = [&](TRightEdit *box, bool mine, double &target, bool isLoss) {
        bool read = false;
        const double value = readReal(box, read, true, false);
        if (read)
            target = isLoss
                         ? convertHeadPressureUnit(working_.CurvePoints.LossDisplayUnit, basisUnit(), value, density())
                         : value;
        else if (mine) {
            valid = false;
            if (offending && !*offending)
                *offending = box;
        }
    };
    // The fixed loss is typed in the loss display unit and stored in the basis unit.
    readBox(RightEditComponentPressure, kind == ComponentPressureFixed, working_.FixedPressureLoss_mHd, true);
    working_.PressureType = kind;
    readBox(RightEditCv, kind == ComponentPressureCv, working_.Cv, false);
    readBox(RightEditKv, kind == ComponentPressureKv, working_.Kv, false);
    readBox(RightEditSprinklerKimperial, kind == ComponentPressureSprinklerKimperial, working_.SprinklerKimperial,
            false);
    readBox(RightEditSprinklerKmetric, kind == ComponentPressureSprinklerKmetric, working_.SprinklerKmetric, false);
    working_.CheckCompressibleChokedFlow = CheckBoxCompressibleChokedFlow->isChecked();
    return valid;
}

// True when no point cell holds text, leaving out the locked first flow cell, which showCurveRows
// always fills with 0.
bool TComponentPressureForm::IsStringGridEmpty() const
{
    for (int row = 1; row <= PointRows; ++row)
        for (int col = 0; col < 2; ++col)
            if (!(row == 1 && col == 0) && !StringGridPressureCurve->Cells(col, row).trimmed().isEmpty())
                return false;
    return true;
}

// Checks the grid's text without storing it. Each filled cell must be a number with the locale
// separator or a point; the first row with both cells empty ends the points, and a filled row
// after it is refused; at least three points are needed; flows must rise strictly and losses must
// not fall. firstEmptyRow returns that empty row, or PointRows + 1 when all rows are filled, and
// message the reason for a refusal.
bool TComponentPressureForm::CheckStringGridValid(int &firstEmptyRow, QString &message) const
{
    bool valid = true;
    firstEmptyRow = PointRows + 1;
    message.clear();
    const auto cell = [this](int col, int row) { return StringGridPressureCurve->Cells(col, row).trimmed(); };
    for (int row = 1; row <= PointRows && valid; ++row) {
        for (int col = 0; col < 2 && valid; ++col) {
            const QString text = cell(col, row);
            if (!text.isEmpty() && !IsRealTextWithSeparatorOrPoint(text.toStdString(), separator())) {
                valid = false;
                message = QStringLiteral("Component pressure data for row ") + QString::number(row) +
                          QStringLiteral(" column ") + QString::number(col + 1) + QStringLiteral(" is not valid.") +
                          QStringLiteral("\r\r") +
                          QStringLiteral("Check your entries and adjust the values to valid numbers.");
            }
        }
        if (!valid)
            break;
        // Points in rows 1 to 3 with row 4 blank give firstEmptyRow 4, which passes the
        // three-point test; a filled row 6 after that would be refused.
        const bool empty = cell(0, row).isEmpty() && cell(1, row).isEmpty();
        if (empty && firstEmptyRow > PointRows)
            firstEmptyRow = row;
        else if (!empty && row > firstEmptyRow) {
            valid = false;
            message = QStringLiteral("Component pressure points cannot contain a blank row between two completed "
                                     "rows.\r\rCheck your entry and adjust the values.");
        }
    }
    // A firstEmptyRow below 4 means rows 1 to 3 are not all filled; an empty grid gives 1.
    if (firstEmptyRow < 4) {
        valid = false;
        message = QStringLiteral("At least 3 points on the component pressure curve must be specified.\r\rPlease enter "
                                 "additional values in grid.");
    }
    // Each point from the second is compared with the one before it; equal flows are refused,
    // equal losses allowed. The texts have already passed the format test, so their validity flags
    // are not used.
    for (int i = 2; valid && i < firstEmptyRow; ++i) {
        bool ignored = false;
        const double flow = readReal(cell(0, i), ignored, true, true);
        const double previousFlow = readReal(cell(0, i - 1), ignored, true, true);
        if (!(flow > previousFlow)) {
            valid = false;
            message = QStringLiteral("The flow points entered must always be increasing in value.\r\rPlease re-enter "
                                     "the flow value in grid for point ") +
                      QString::number(i) + QStringLiteral(".");
            break;
        }
        const double loss = readReal(cell(1, i), ignored, true, true);
        const double previousLoss = readReal(cell(1, i - 1), ignored, true, true);
        if (loss < previousLoss) {
            valid = false;
            message = QStringLiteral("The component loss points entered must always be increasing with increased "
                                     "flow.\r\rPlease re-enter the loss value in grid for point ") +
                      QString::number(i) + QStringLiteral(".");
        }
    }
    return valid;
}

// Stores the grid's points in the working copy; an empty grid clears the curve. The grid is
// checked first and the check's message dropped, since readCurveForChange and ButtonOKClick show
// it themselves. Cells are then read again refusing negatives, which the format test let through,
// and that refusal is shown here.
bool TComponentPressureForm::UpdateComponentPressureFromStringGrid()
{
    if (IsStringGridEmpty()) {
        working_.ClearComponentPressureCurve();
        return true;
    }
    int firstEmptyRow = 0;
    QString ignored;
    if (!CheckStringGridValid(firstEmptyRow, ignored))
        return false;
    // The name is taken from its box as well.
    working_.Name = EditName->text().left(TComponentPressure::ShortStringLength).toStdString();
    // Read into a copy: a row refused half-way leaves the curve as it was.
    TComponentPressure read = working_;
    read.ClearComponentPressureCurve();
    const auto &points = working_.CurvePoints;
    const TGasFlowTemperaturePressureModel model = network_->ConfigOptions.GasFlowTemperaturePressureModel;
    // The points are the rows before the first empty one, at most PointRows.
    const int last = std::min(firstEmptyRow - 1, PointRows);
    for (int row = 1; row <= last; ++row) {
        bool flowValid = false, lossValid = false;
        const double flow = readReal(StringGridPressureCurve->Cells(0, row).trimmed(), flowValid, true, false);
        const double loss = readReal(StringGridPressureCurve->Cells(1, row).trimmed(), lossValid, true, false);
        if (!flowValid || !lossValid) {
            Dialogs().ShowMessage(TDialogKind::Information,
                                  QStringLiteral("Component Pressure data for row ") + QString::number(row) +
                                      QStringLiteral(" is not valid.") + QStringLiteral("\r\r") +
                                      QStringLiteral("Check your entries and adjust the values to valid numbers."),
                                  this);
            return false;
        }
        const auto convert = [&](TUnit target) {
            return convertFlowUnit(points.FlowDisplayUnit, target, model, flow, density(), fluid_.pressure_bar_g,
                                   fluid_.degrees_K, atmosphere());
        };
        // With a mass flow unit the flow becomes kg/sec and is divided by the density to give
        // m³/sec; a density of 0 gives a flow of 0 instead of a division by it. Volumetric units
        // convert to m³/sec directly.
        const double flow_m3s =
            points.UseMassFlow ? (density() != 0 ? convert(unt_kg_sec) / density() : 0.0) : convert(unt_m3_sec);
        // Losses go from the loss display unit into the basis unit.
        read.AddCurvePointFlowm3s(
            flow_m3s, convertHeadPressureUnit(points.LossDisplayUnit, basisUnit(), loss, density()), density());
    }
    // Only the new points go back into the working copy; the rest of the copy is dropped.
    read.CurvePoints.PointsCount = last;
    working_.CurvePoints = read.CurvePoints;
    return true;
}

// Like UpdateComponentPressureFromStringGrid, but shows the check's message when the grid is
// refused. The unit handlers and Generate Curve call it so the grid as typed is stored before it
// is redrawn.
bool TComponentPressureForm::readCurveForChange()
{
    if (IsStringGridEmpty()) {
        working_.ClearComponentPressureCurve();
        return true;
    }
    int firstEmptyRow = 0;
    QString message;
    if (!CheckStringGridValid(firstEmptyRow, message)) {
        Dialogs().ShowMessage(TDialogKind::Information, message, this);
        return false;
    }
    return UpdateComponentPressureFromStringGrid();
}

// Reads the boxes and, for a curve, the grid; used before saving to a file.
bool TComponentPressureForm::UpdateComponentPressureFromForm()
{
    TRightEdit *offending = nullptr;
    if (!UpdateComponentPressureFromFormFields(&offending))
        return false;
    if (selectedKind() != ComponentPressureCurve)
        return true;
    return readCurveForChange();
}

// Confirms the form: every box of the selected kind must read, and a curve must pass the grid
// check before it is converted and stored. The snapshot then follows the working copy, and
// OpenForm copies it to the caller after exec returns.
void TComponentPressureForm::ButtonOKClick()
{
    confirmed_ = false;
    delete_ = false;
    TRightEdit *offending = nullptr;
    if (!UpdateComponentPressureFromFormFields(&offending)) {
        // Storing -1 for a box that does not read would pass for a value.
        Dialogs().ShowMessage(TDialogKind::Warning, q(std::string(InvalidNumericEntryMessage)), this);
        // Focus goes to the box only if it can take it.
        if (offending && offending->isEnabled())
            offending->setFocus();
        return;
    }
    if (selectedKind() == ComponentPressureCurve) {
        int firstEmptyRow = 0;
        QString message;
        if (!CheckStringGridValid(firstEmptyRow, message)) {
            // An empty grid too: closing would pass for an accepted curve
            // while the component stayed as it was.
            Dialogs().ShowMessage(TDialogKind::Information, message, this);
            return;
        }
        // The working copy's basis is updated through UpdateToStoredFluidHeadIfDisplaySetFluidHead
        // before the grid is read, so the points are converted against that basis.
        working_.UpdateToStoredFluidHeadIfDisplaySetFluidHead(density());
        if (!UpdateComponentPressureFromStringGrid())
            return;
    }
    snapshot_ = working_;
    confirmed_ = true;
    accept();
}

// Asks before deleting; on Yes the dialog closes with delete_ set, and OpenForm removes the
// component from the pipe without copying the edits.
void TComponentPressureForm::ButtonDeleteClick()
{
    if (!Dialogs().AskYesNo(
            TDialogKind::Confirmation,
            QStringLiteral("Are you sure you wish to delete the component \rand its data from this pipe?"), this))
        return;
    delete_ = true;
    confirmed_ = false;
    accept();
}

// Empties the boxes and the grid on screen only; the working copy changes when the controls are
// next read into it.
void TComponentPressureForm::ButtonClearClick()
{
    RightEditComponentPressure->setText(QStringLiteral("0.0"));
    for (int row = 1; row <= PointRows; ++row) {
        StringGridPressureCurve->SetCells(0, row, QString());
        StringGridPressureCurve->SetCells(1, row, QString());
    }
    // The locked first flow cell keeps its 0.
    StringGridPressureCurve->SetCells(0, 1, QStringLiteral("0"));
    for (TRightEdit *box : {RightEditCv, RightEditKv, RightEditSprinklerKimperial, RightEditSprinklerKmetric})
        box->setText(QStringLiteral("0.0"));
}

// Stores the grid and, with exactly three points, has the working copy build the quadratic curve
// through them, then shows the new points; more or fewer points are refused with a message.
void TComponentPressureForm::ButtonGenerateCurveClick()
{
    if (!readCurveForChange())
        return;
    if (working_.CurvePoints.PointsCount != 3) {
        Dialogs().ShowMessage(
            TDialogKind::Information,
            QStringLiteral("The first three points only must entered to generate a second order curve."), this);
        return;
    }
    try {
        working_.CreateQuadraticCurvePointsFromFirst3Points(density());
    } catch (const std::exception &) {
        // Three points the quadratic cannot pass through leave the curve as it was.
        return;
    }
    showCurveRows();
    paintGrid();
    bool negative = false;
    // Points the fit makes below zero are reported but kept for the user to correct.
    working_.CheckIfCurveContainsNegativeValues(negative);
    if (negative)
        Dialogs().ShowMessage(
            TDialogKind::Information,
            QStringLiteral("The quadratic fit generated some points with negative values.\r\rPlease "
                           "review the curve data and correct the entries to be all positive values."),
            this);
}

// Reads the grid in the old flow unit before the unit changes, so typed values are converted
// rather than reread in the new unit; a refused read puts the list back on lastFlowItem_. Choosing
// kg/min, item 15, sets UseMassFlow, and the stored m³/sec points are then shown again in kg/min.
void TComponentPressureForm::ComboBoxComponentPressureFlowUnitsChange(int item)
{
    if (item < 0 || item >= FlowItems)
        return;
    if (!readCurveForChange()) {
        setUnitsQuietly(ComboBoxComponentPressureFlowUnits, lastFlowItem_);
        return;
    }
    working_.CurvePoints.FlowDisplayUnit = ComponentFlowUnitOfItem(item);
    working_.CurvePoints.UseMassFlow = item >= 14;
    lastFlowItem_ = item;
    if (working_.CurvePoints.PointsCount > 0) {
        working_.SetEquivalentFlowAndMassFlowRate(density());
        showCurveRows();
        paintGrid();
    }
}

// Changes the unit of the curve losses and of the fixed loss together. The basis flag is set for
// the new item first, m H2O above item 3, so the grid, still read in the old display unit, is
// stored in the new basis; a refused read restores both the flag and the list.
void TComponentPressureForm::ComboBoxComponentPressureLossUnitsChange(int item)
{
    if (item < 0 || item >= LossItems)
        return;
    const bool oldBasis = working_.SetPressureLoss_Stored_mH2O;
    const TUnit oldBasisUnit = basisUnit();
    working_.SetPressureLoss_Stored_mH2O = item > 3;
    if (!readCurveForChange()) {
        working_.SetPressureLoss_Stored_mH2O = oldBasis;
        setUnitsQuietly(ComboBoxComponentPressureLossUnits, lastLossItem_);
        return;
    }
    working_.CurvePoints.LossDisplayUnit = ComponentLossUnitOfItem(item);
    // The stored fixed loss moves from the old basis to the new one, and the box is refilled from
    // it.
    working_.FixedPressureLoss_mHd =
        convertHeadPressureUnit(oldBasisUnit, basisUnit(), working_.FixedPressureLoss_mHd, density());
    setUnitsQuietly(ComboBoxFixedLossUnits, item);
    lastLossItem_ = item;
    RightEditComponentPressure->setText(q(convertHeadPressureUnitToString(
        basisUnit(), working_.CurvePoints.LossDisplayUnit, 4, working_.FixedPressureLoss_mHd, density())));
    if (working_.CurvePoints.PointsCount > 0) {
        showCurveRows();
        paintGrid();
        // The redrawn grid is read again, so the stored points match the rounded values now shown.
        UpdateComponentPressureFromStringGrid();
    }
}

// Sets the fixed loss unit, which is also the curve's loss display unit: the curve's list follows,
// and the basis flag becomes m H2O for any unit that is not a head of fluid. The whole form is
// then refilled in the new unit.
void TComponentPressureForm::ComboBoxFixedLossUnitsChange(int item)
{
    if (item < 0 || item >= LossItems)
        return;
    // What the boxes hold goes in first, so the typed loss is converted
    // rather than lost.
    UpdateComponentPressureFromFormFields(nullptr);
    working_.CurvePoints.LossDisplayUnit = ComponentLossUnitOfItem(item);
    working_.UpdateToStoredFluidHeadIfDisplaySetFluidHead(density());
    setUnitsQuietly(ComboBoxComponentPressureLossUnits, item);
    working_.SetPressureLoss_Stored_mH2O = !isFluidHeadUnit(working_.CurvePoints.LossDisplayUnit);
    UpdateFormFromComponentPressure();
    lastLossItem_ = item;
}

// Checks and stores the form, asks for a file, adds .trco when the name has no suffix and asks
// before overwriting. A copy is written, and its version fields are copied back only after the
// file has been saved.
void TComponentPressureForm::ButtonSaveFileClick()
{
    working_.UpdateToStoredFluidHeadIfDisplaySetFluidHead(density());
    if (!UpdateComponentPressureFromForm()) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("Component is not valid and therefore cannot be saved. \r"), this);
        return;
    }
    TFileDialogRequest request;
    request.Caption = QStringLiteral("Save Component");
    request.Filter = QStringLiteral("Tessaran Component (*.trco)");
    request.DefaultSuffix = QStringLiteral("trco");
    request.Parent = this;
    std::optional<QString> chosen = Dialogs().SaveFileName(request);
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".trco");
    if (QFileInfo::exists(path) &&
        !Dialogs().AskYesNo(TDialogKind::Confirmation, QStringLiteral("File already exists. Do wish to overwrite? \r"),
                            this))
        return;
    // The copy takes the version Save writes; the working copy gets it only when the write
    // succeeded.
    TComponentPressure saved = working_;
    TMemoryStream stream;
    try {
        saved.Save(stream, ComponentFileVersion, true);
        // Written beside the file and renamed over it, so a failed save
        // keeps the file that was there.
        stream.SaveToFile(path.toStdString());
    } catch (const std::exception &) {
        Dialogs().ShowMessage(TDialogKind::Error, QStringLiteral("The component file could not be saved.\r\r") + path,
                              this);
        return;
    }
    working_.ComponentFileVersionMarker = saved.ComponentFileVersionMarker;
    working_.ComponentFileVersionString = saved.ComponentFileVersionString;
}

// Reads a .trco file into a fresh component, which replaces the working copy only once it has
// loaded; then handles two older file versions and refills the form.
void TComponentPressureForm::ButtonLoadFileClick()
{
    TFileDialogRequest request;
    request.Caption = QStringLiteral("Load Component");
    request.Filter = QStringLiteral("Tessaran Component (*.trco)");
    request.DefaultSuffix = QStringLiteral("trco");
    request.Parent = this;
    std::optional<QString> chosen = Dialogs().OpenFileName(request);
    if (!chosen || chosen->isEmpty())
        return;
    TComponentPressure loaded;
    try {
        TMemoryStream stream(ReadWholeFile(chosen->toStdString()));
        loaded.Load(stream, ComponentFileVersion, true);
    } catch (const std::exception &) {
        // The user's entries stay as they were.
        Dialogs().ShowMessage(TDialogKind::Error, QStringLiteral("The component file could not be read.\r\r") + *chosen,
                              this);
        return;
    }
    working_ = loaded;
    const std::string v = working_.ComponentFileVersionString;
    // Versions are compared as strings. A file with no version string, or one sorting before
    // "4.10", that stores its losses in m H2O may have them taken as head of the pipe's fluid
    // instead: Yes clears the basis flag and shows metres of fluid.
    if ((v.empty() || (v >= "0" && v < "4.10")) && working_.SetPressureLoss_Stored_mH2O) {
        const QString version = q(v);
        if (Dialogs().AskYesNo(
                TDialogKind::Confirmation,
                QStringLiteral("The component file version is ") + version + QStringLiteral("\r\r") +
                    QStringLiteral("The component data was previously stored in m H2O (m Water).") +
                    QStringLiteral("\r") +
                    QStringLiteral("You can choose to accept the head values as m Head of the current fluid in the "
                                   "pipe?") +
                    QStringLiteral("\r") +
                    QStringLiteral("Or you can decline and convert the m H2O to the equivalent m head of the fluid in "
                                   "the pipe?") +
                    QStringLiteral("\r\r") +
                    QStringLiteral("Choose Yes to accept the head values as m Head of the current fluid in the pipe.") +
                    QStringLiteral("\r") + QStringLiteral(" ") + QStringLiteral("\r"),
                this)) {
            working_.SetPressureLoss_Stored_mH2O = false;
            working_.CurvePoints.LossDisplayUnit = unt_m_hd_fluid;
        }
    } else if (v == "4.10" && !isFluidHeadUnit(working_.CurvePoints.LossDisplayUnit)) {
        // A 4.10 file whose display unit is not a head of fluid is warned about and then set to
        // store its losses in m H2O, the basis such units use elsewhere in the form.
        const QString version = q(v);
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("The component file version is ") + version + QStringLiteral("\r\r") +
                                  QStringLiteral("Due to a specific issue with program release ") + version +
                                  QStringLiteral(" it may be that the data") + QStringLiteral("\r") +
                                  QStringLiteral("for this individual component was not saved correctly.") +
                                  QStringLiteral("\r\r") +
                                  QStringLiteral("Please review the data to ensure it appears as you would expect.") +
                                  QStringLiteral("\r") + QStringLiteral(" ") + QStringLiteral("\r"),
                              this);
        working_.SetPressureLoss_Stored_mH2O = true;
    }
    // The basis is then made to fit the display unit, equivalent flows are updated and every
    // control is refilled.
    working_.UpdateToStoredFluidHeadIfDisplaySetFluidHead(density());
    working_.SetEquivalentFlowAndMassFlowRate(density());
    UpdateFormAndDisplayUnitsFromComponentPressure();
    paintGrid();
}

// --- The coefficient calculator ---------------------------------------------------

TRightEdit *TComponentPressureForm::coefficientBox(TCoefficient kind) const
{
    // The box holding each coefficient; an unknown kind gets the Cv box.
    switch (kind) {
    case CoefficientCv:
        return RightEditCv;
    case CoefficientKv:
        return RightEditKv;
    case CoefficientKimperial:
        return RightEditSprinklerKimperial;
    case CoefficientKmetric:
        return RightEditSprinklerKmetric;
    }
    return RightEditCv;
}

// The calculator starts in the network's flow and pressure loss units; a unit missing from a list
// leaves that list as it was.
void TComponentPressureForm::initialiseCalculator()
{
    calculatorFlowUnit_ = network_->ConfigOptions.UnitOfFlow;
    calculatorLossUnit_ = network_->ConfigOptions.UnitOfPressureLoss;
    setUnitsQuietly(ComboBoxFlowRateUnits, ComponentFlowItemOfUnit(calculatorFlowUnit_));
    setUnitsQuietly(ComboBoxLossUnits, ComponentLossItemOfUnit(calculatorLossUnit_));
}

// Places a panel over the form's lower part, at least as wide as asked and as its size hint, but
// never larger than the form less 8 pixels, and raises it above the form's other children.
void TComponentPressureForm::showOverForm(QWidget *panel, int width)
{
    // Over the lower part of the form, as far as the form's size allows.
    const QSize room = size() - QSize(8, 8);
    const QSize wanted(std::max(width, panel->sizeHint().width()), panel->sizeHint().height());
    panel->resize(wanted.boundedTo(room));
    // The top sits at two fifths of the form's height, raised if needed to keep 4 pixels below: in
    // a 600-pixel form a 250-pixel panel starts at 240, since 600 - 250 - 4 = 346 is lower.
    const int top = std::max(4, height() * 2 / 5);
    panel->move(4, std::min(top, height() - panel->height() - 4));
    panel->show();
    panel->raise();
}

// Closing the calculator gives Enter back to OK.
void TComponentPressureForm::hideCalculator()
{
    PanelCalcCvKvSprinklerK->hide();
    ButtonOK->setDefault(true);
}

// Opens the calculator for one coefficient kind and fills it with the flow that would give the
// coefficient now in its box at a loss of 1, in that coefficient's own units.
void TComponentPressureForm::openCalculator(TCoefficient kind)
{
    calculatorKind_ = kind;
    LabelCalcDescription->setText(QStringLiteral("For Current Fluid flowing at:"));
    QPalette palette = LabelCalcDescription->palette();
    palette.setColor(QPalette::Window, QColor(Qt::yellow));
    LabelCalcDescription->setPalette(palette);
    static const char *const captions[] = {" Calculate Cv value", " Calculate Kv value",
                                           " Calculate Sprinkler K (Imperial)", " Calculate Sprinkler K (Metric)"};
    // captions is indexed by kind, so its order is that of the four TCoefficient values: Cv, Kv,
    // imperial K, metric K.
    GroupBoxCalcCvKv->setTitle(QString::fromLatin1(captions[kind]));
    showOverForm(PanelCalcCvKvSprinklerK, 360);
    ButtonCalc->setDefault(true);
    // Cv and imperial K show the density in lb/ft³, Kv and metric K in kg/m³.
    const TUnit densityUnit = kind == CoefficientCv || kind == CoefficientKimperial ? unt_lb_ft3 : unt_kg_m3;
    RightEditDensity->setEnabled(false);
    RightEditDensity->setText(q(convertAndFormat(unt_kg_m3, densityUnit, density())));
    LabelDensityUnits->setText(q(unitName(densityUnit)));

    bool valid = false;
    double x = readReal(coefficientBox(kind), valid, true, false);
    // A box that does not read is taken as 1.
    if (!valid)
        x = 1.0;
    const double rho = density();
    const double loss = 1.0;
    double flow = 0;
    switch (kind) {
    case CoefficientCv:
    case CoefficientKv:
        // From Cv = flow × sqrt(SG / loss) with SG = density / 998: a Cv of 10 on water gives 10
        // US gpm at 1 psi; on a fluid of 1996 kg/m³, SG 2, it gives 10 / 1.414 = 7.07.
        flow = x / std::sqrt((rho / WaterDensity_kg_m3) / loss);
        calculatorFlowUnit_ = kind == CoefficientCv ? unt_gpm_USA : unt_m3_hour;
        calculatorLossUnit_ = kind == CoefficientCv ? unt_Psi_G : unt_Bar_G;
        break;
    case CoefficientKimperial:
    case CoefficientKmetric:
        // K = flow / sqrt(loss) turned round and scaled by 998 / density: a K of 5.6 on water
        // gives 5.6 at a loss of 1.
        flow = std::sqrt(x * x * loss) * WaterDensity_kg_m3 / rho;
        calculatorFlowUnit_ = kind == CoefficientKimperial ? unt_gpm_USA : unt_L_min;
        calculatorLossUnit_ = kind == CoefficientKimperial ? unt_Psi_G : unt_Bar_G;
        break;
    }
    // A density of 0 makes these flows infinite or undefined; such a flow is shown as 0.
    if (!std::isfinite(flow))
        flow = 0;
    RightEditLoss->setText(q(formatFixed(4, loss)));
    RightEditFlowRate->setText(q(formatFixed(4, flow)));
    setUnitsQuietly(ComboBoxFlowRateUnits, ComponentFlowItemOfUnit(calculatorFlowUnit_));
    setUnitsQuietly(ComboBoxLossUnits, ComponentLossItemOfUnit(calculatorLossUnit_));
}

// Computes the coefficient from the flow and loss boxes in the calculator's units, writes it to
// the coefficient's box and closes the calculator. Both values must read, with zero and negatives
// refused, and the loss is read only once the flow has. A value that does not read is reset to 1
// with a message and the calculator stays open.
void TComponentPressureForm::ButtonCalcClick()
{
    const double rho = density();
    const double atm = atmosphere();
    const TGasFlowTemperaturePressureModel model = network_->ConfigOptions.GasFlowTemperaturePressureModel;
    bool flowValid = false, lossValid = false;
    const double flow = readReal(RightEditFlowRate, flowValid, false, false);
    double loss = 0;
    // With an unreadable flow the loss stays unread, so only the flow's message is shown.
    if (flowValid)
        loss = readReal(RightEditLoss, lossValid, false, false);
    const auto flowTo = [&](TUnit target, double value, TUnit from, double withDensity) {
        return convertFlowUnit(from, target, model, value, withDensity, fluid_.pressure_bar_g, fluid_.degrees_K, atm);
    };
    static const char *const names[] = {"Cv", "Kv", "Sprinkler K (imperial)", "Sprinkler K (metric)"};
    const QString name = QString::fromLatin1(names[calculatorKind_]);
    if (flowValid && lossValid) {
        double result = 0;
        switch (calculatorKind_) {
        case CoefficientCv:
        case CoefficientKv: {
            const bool cv = calculatorKind_ == CoefficientCv;
            const double q = flowTo(cv ? unt_gpm_USA : unt_m3_hour, flow, calculatorFlowUnit_, rho);
            const double dp = convertPressure(calculatorLossUnit_, cv ? unt_Psi_G : unt_Bar_G, loss, atm, rho);
            // Kv example: 10 m³/hour of water at 1 bar gives 10; at 4 bar, sqrt(1/4) × 10 = 5.
            result = std::sqrt((rho / WaterDensity_kg_m3) / dp) * q;
            break;
        }
        case CoefficientKimperial:
        case CoefficientKmetric: {
            const bool imperial = calculatorKind_ == CoefficientKimperial;
            // Sprinkler K goes through mass: the flow becomes kg/sec with the fluid's density,
            // then the volume that mass would take as water at 998 kg/m³.
            const double kgs = flowTo(unt_kg_sec, flow, calculatorFlowUnit_, rho);
            const double water = flowTo(imperial ? unt_gpm_USA : unt_L_min, kgs, unt_kg_sec, WaterDensity_kg_m3);
            const double dp = convertPressure(calculatorLossUnit_, imperial ? unt_Psi_G : unt_Bar_G, loss, atm, rho);
            // That water flow over sqrt(dp): 100 L/min of water at 4 bar gives 50.
            result = std::sqrt(water * water / dp);
            break;
        }
        }
        coefficientBox(calculatorKind_)->setText(q(formatFixed(4, result)));
        hideCalculator();
    }
    if (!flowValid) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("Flow rate is not valid. It will be reset to unity.\r"), this);
        RightEditFlowRate->setText(QStringLiteral("1.0"));
    } else if (!lossValid) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("Pressure Loss is not valid. It will be reset to unity.\r"), this);
        RightEditLoss->setText(QStringLiteral("1.0"));
    } else if (fluid_.FluidIsGas) {
        // For a gas, once the result is written, a note explains the conversion through mass flow
        // to water and lists the data used, the result included.
        const TConfigOptions &settings = network_->ConfigOptions;
        QString text = QStringLiteral("IMPORTANT NOTE for ") + name + QStringLiteral(" calculation from Gas data: ") +
                       QStringLiteral("\r\r") + QStringLiteral("The ") + name +
                       QStringLiteral(" value will be calculated by converting the specified flow rate to mass flow ") +
                       QStringLiteral("using the density of the current fluid zone, and this mass flow will then be "
                                      "converted to an equivalent volume of water at normal conditions.") +
                       QStringLiteral("\r\r") +
                       QStringLiteral("The volume of water and the stated pressure drop will then be used to "
                                      "calculate a ") +
                       name + QStringLiteral(" value for this component.") + QStringLiteral("\r\r") +
                       QStringLiteral("NOTE:") + QStringLiteral("\r") +
                       QStringLiteral("WHEN ENTERING DATA FOR USE WITH THIS HELPER CALCULATOR, THE SPECIFIED FLOW RATE "
                                      "AND PRESSURE DROP ARE FOR THE DENSITY OF FLUID DEFINED IN THE CURRENT FLUID "
                                      "ZONE.") +
                       QStringLiteral("\r\r");
        // Cv and Kv notes add the sizing tolerance; sprinkler K notes do not.
        if (calculatorKind_ == CoefficientCv || calculatorKind_ == CoefficientKv)
            text += QStringLiteral("Tolerance: ") + QStringLiteral("\r\r") +
                    QStringLiteral("When selecting a valve for a maximum flow and pressure loss condition ") +
                    QStringLiteral("\r") + QStringLiteral("it is recommended that 30% is added to the calculated ") +
                    name + QStringLiteral(" value to ") + QStringLiteral("\r") +
                    QStringLiteral("ensure the valve is not undersized.") + QStringLiteral("\r\r");
        text += QStringLiteral("The equivalent ") + name +
                QStringLiteral(" value will now be calculated based on this data:") + QStringLiteral("\r\r") +
                QStringLiteral("Fluid Density = ") + q(convertAndFormat(unt_kg_m3, settings.UnitOfDensity, rho)) +
                QStringLiteral(" ") + q(unitName(settings.UnitOfDensity)) + QStringLiteral(" at ") +
                q(formatFixed(
                    1, convertPressure(unt_Bar_G, settings.UnitOfSurfacePressure, fluid_.pressure_bar_g, atm, rho))) +
                QStringLiteral(" ") + q(unitName(settings.UnitOfSurfacePressure)) + QStringLiteral("\r") +
                QStringLiteral("Flow Rate = ") + RightEditFlowRate->text() + QStringLiteral(" ") +
                q(unitName(calculatorFlowUnit_)) + QStringLiteral("\r") + QStringLiteral("Presure Loss = ") +
                RightEditLoss->text() + QStringLiteral(" ") + q(unitName(calculatorLossUnit_)) + QStringLiteral("\r") +
                QStringLiteral("\r") + name + QStringLiteral(" = ") + coefficientBox(calculatorKind_)->text() +
                QStringLiteral("\r\r");
        Dialogs().ShowMessage(TDialogKind::Warning, text, this);
    }
}

// Converts the value in the flow box from the calculator's previous flow unit to the chosen one
// and makes that the calculator's unit; text that does not read converts as 0.
void TComponentPressureForm::ComboBoxFlowRateUnitsChange(int item)
{
    if (item < 0)
        return;
    const TUnit unit = ComponentFlowUnitOfItem(item);
    bool valid = false;
    double value = readReal(RightEditFlowRate->text(), valid, true, true);
    if (!valid)
        value = 0;
    RightEditFlowRate->setText(
        q(convertFlowUnitToString(calculatorFlowUnit_, unit, 4, network_->ConfigOptions.GasFlowTemperaturePressureModel,
                                  value, density(), fluid_.pressure_bar_g, fluid_.degrees_K, atmosphere())));
    calculatorFlowUnit_ = unit;
}

// The same for the loss box, with the fluid's density passed for the conversion; text that does
// not read converts as 0.
void TComponentPressureForm::ComboBoxLossUnitsChange(int item)
{
    if (item < 0)
        return;
    const TUnit unit = ComponentLossUnitOfItem(item);
    bool valid = false;
    double value = readReal(RightEditLoss->text(), valid, true, true);
    if (!valid)
        value = 0;
    RightEditLoss->setText(q(convertPressureAndFormat(calculatorLossUnit_, unit, value, atmosphere(), density())));
    calculatorLossUnit_ = unit;
}

} // namespace tessaran
