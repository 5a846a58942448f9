/*
 * Builds and runs the modal editor for the pump on one pipe. The constructor lays out the
 * pump-data side, the graph side and their overlays once, and OpenForm reopens that same instance
 * for each pump. Open copies the caller's pump into SavedPump and EditedPump, fills the boxes and
 * point grid from EditedPump, and enables controls by pump type and by design or results mode
 * before it runs exec. Edits change EditedPump only. A save copies it into SavedPump, and every
 * close passes through done, which copies SavedPump back into EditedPump before Open hands it to
 * the caller. Free helpers map unit-list positions to units and back.
 */
#include "pumps/Pump_Data_Form.h"

#include <algorithm>
#include <array>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

#include "platform/qt/Dialog_Keys.h"
#include "platform/qt/Kept_Forms.h"
#include "platform/qt/Theme_Icon.h"
#include "docexport/Pdf_Ex_Engine.h"
#include "model/Pipe_Class.h"
#include "network/Network_Class.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Named_Widget.h"
#include "pumps/Image_Box.h"
#include "units/widgets/Number_Box.h"
#include "pumps/Pump_Popup_Form.h"
#include "pumps/Pump_Sheet_Image_Form.h"
#include "units/Unit_Format.h"
#include "units/widgets/RightEdit.h"
#include "platform/qt/Text_Box.h"

namespace tessaran {

namespace {

// Converts the model's std::string fields for Qt widgets; used for every name, unit name and
// formatted value written into the form.
QString q(const std::string &text) { return QString::fromStdString(text); }

// Boxes the editor disables are painted grey; enabled ones in the window colour.
const QColor DisabledBoxColour{224, 224, 224};

// A unit's position in this table is its item index in both flow unit lists, so the order must
// match FlowUnitCaptions, which fills ComboBoxSetFlowUnits and ComboBoxPumpFlowUnits. Items 0 to
// 13 are volume flows and items 14 to 19 are mass flows.
const std::array<TUnit, PumpFlowUnitItems> FlowUnits = {
    unt_m3_sec,   unt_m3_min,    unt_m3_hour,    unt_L_sec,  unt_L_min,  unt_L_hour,  unt_ft3_sec,
    unt_ft3_min,  unt_ft3_hour,  unt_inch3_sec,  unt_inch3_min, unt_inch3_hour, unt_gpm_UK, unt_gpm_USA,
    unt_kg_sec,   unt_kg_min,    unt_kg_hour,    unt_lb_sec, unt_lb_min, unt_lb_hour};
// Same order as SetHeadCaptions and the grid's head list. Items 0 to 3 are heads of fluid and
// items 4 onward are pressures; SaveToPipe1Click relies on that split when it tests for an index
// above 3.
const std::array<TUnit, PumpHeadUnitItems> HeadUnits = {unt_m_hd_fluid, unt_ft_hd_fluid, unt_mm_hd_fluid,
                                                        unt_in_hd_fluid, unt_Bar_G,      unt_Psi_G,
                                                        unt_kPa_G,       unt_mm_Hg,      unt_in_Hg,
                                                        unt_mm_H2O,      unt_in_H2O};
// Gives NPSHr as a length of fluid for each head item: the fluid-head unit at the same position,
// or m or ft of fluid for a pressure item. For example, item 5 (psi.g) gives ft fluid and item 6
// (kPa.g) gives m fluid.
const std::array<TUnit, PumpHeadUnitItems> NPSHrUnits = {
    unt_m_hd_fluid, unt_ft_hd_fluid, unt_mm_hd_fluid, unt_in_hd_fluid, unt_m_hd_fluid, unt_ft_hd_fluid,
    unt_m_hd_fluid, unt_m_hd_fluid,  unt_ft_hd_fluid, unt_m_hd_fluid,  unt_ft_hd_fluid};
// Same order as DiameterCaptions, which fills ComboBoxImpellerDiameterUnits.
const std::array<TUnit, PumpDiameterUnitItems> DiameterUnits = {unt_m, unt_mm, unt_ft, unt_inch};

const char *const FlowUnitCaptions[] = {"m³/sec", "m³/min", "m³/hour", "l/sec",    "l/min",    "l/hour", "ft³/sec",
                                        "ft³/min", "ft³/hour", "in³/sec", "in³/min", "in³/hour", "UK gpm", "US gpm",
                                        "kg/sec", "kg/min", "kg/hour", "lb/sec",   "lb/min",   "lb/hour"};
const char *const SetHeadCaptions[] = {"m Fluid", "ft Fluid", "mm Fluid", "in. Fluid", "bar.g", "psi.g",
                                       "kPa.g",   "mm Hg",    "in. Hg",   "mm H20",    "in. H20"};
const char *const DiameterCaptions[] = {"metres", "millimetres", "feet", "inches"};

// One entry per line of Memo1's read-only note; empty entries give blank lines once Lines joins
// them.
const char *const Memo1Lines[] = {"Note:",
                                  "When the Pump's speed and impeller ",
                                  "diameter ",
                                  "are specified (and they are not zero)",
                                  "",
                                  "and the following are also specified ",
                                  "(and they are not zero)",
                                  "",
                                  "Min Speed",
                                  "Max Speed ",
                                  "Min Impeller Diameter ",
                                  "Max Impeller Diameter ",
                                  "",
                                  "then the software can predict pump",
                                  "performance data for:",
                                  "",
                                  "changes in pump speed ",
                                  "changes in impeller diameter",
                                  "changes in power and pump efficiency"};

// One entry per line of Memo2's read-only note, joined by Lines in the same way as Memo1Lines.
const char *const Memo2Lines[] = {
    "Notes (scroll down to read):", "", "PUMP AFFINITY LAWS", "",
    "Predicted Flow: q2 = q1 * (s2/s1) * (d2/d1)", "Predicted Head: h2 = h1 * (s2/s1)^2 * (d2/d1)^2",
    "Predicted Power: p2 = p1 * (s2/s1)^3 * (d2/d1)^3", "", "where", "", "s1=Speed (original curve)",
    "d1=Impeller Diameter (original curve) ", "q1=Flow (on original curve)", "h1=Head (on original curve)",
    "p1=Power (on original curve)", "", "s2=Speed (new curve)", "d2=Impeller diameter (new curve)",
    "q2=Predicted Flow (on new curve)", "h2=Head (on new curve)", "p2=Predicted Power (on new curve)", "",
    "Pump affinity laws allow prediction of pump", "performance at different speeds and different",
    "impeller sizes, however they do not take", "account of real-world performance and the",
    "actual variation in performance that is", "specific to a particular pump.", "", "",
    "REAL WORLD PERFORMANCE AND MODELING", "", "Tessaran provides further customization",
    "of performance data through the use of variable", "multipliers, which are used to adjust the affinity",
    "laws for real-world performance, when predicting", "the pump curves for the specified minimum and ",
    "maximum impeller diameters, and for specified", "minimum and maximum speeds.", "",
    "In addition, for each curve point there is an", "individual multiplier which is then applied to",
    "the predicted efficiency to provide a precise", "adjustment of efficiency values (if required).", "",
    "The custom mutilpliers allow Tessaran", "to accurately model performance data of any",
    "pump across a range of impeller sizes running", "at different speed.", "",
    "The user interface provide sliders and up/down", "adjustment buttons which allow the user to",
    "change the pump performance data in real-time,", "to match for example an imported scanned image",
    "of a real-world pump performance graph.", "", "Points inbetween the predicted minimum impeller ",
    "diameter curve and the predicted maximum impeller", "diameter curve are then calculated using a ",
    "proprietary algorithm to provide pump curve data", "across the whole pump graph for any changes in ",
    "pump speed and impeller diameter.", "", "For further information refer to the User Guide.", "", ""};

// Deleting this overload makes a call with a braced list fail to compile, so only named arrays
// reach the template below, which takes its count N from the array's type.
QString Lines(std::initializer_list<const char *>) = delete;
template <std::size_t N>
QString Lines(const char *const (&lines)[N])
{
    // Each entry is read as UTF-8, so characters such as ³ in the captions survive. The entries
    // are joined with '\n' and no newline follows the last one; for example, {"a", "", "b"} gives
    // "a\n\nb".
    QStringList list;
    for (const char *line : lines)
        list << QString::fromUtf8(line);
    return list.join(QLatin1Char('\n'));
}

} // namespace

// True only when both point sets are empty and the set flow rates, set head and impeller diameter
// are all exactly zero; speed and the catalogue fields play no part. Open uses it to decide
// whether a pump still takes the program's units.
bool IsBlankPump(const TPump &ThePump)
{
    return ThePump.PumpPoints.PointsCount == 0 && ThePump.BaseDataPumpPoints.PointsCount == 0 &&
           ThePump.SetFlowRate_m3s == 0 && ThePump.SetFlowRate_kgs == 0 && ThePump.SetFixedHead_FluidHead_m == 0 &&
           ThePump.ImpellerDiameter_m == 0;
}

void UseProgramUnits(TPump &ThePump, const TConfigOptions &Options)
{
    // The system counts as metric only for a length unit of m, mm or km; any other length unit
    // gives the imperial choices below.
    const TUnit length = Options.UnitOfLength;
    const bool metric = length == unt_m || length == unt_mm || length == unt_km;
    TUnit flow = Options.UnitOfFlow;
    // A flow unit missing from FlowUnits, or any mass flow, gives way to m³/sec or ft³/sec. For
    // example, a foot-based network set to kg/sec gets ft³/sec.
    if (PumpFlowItemOfUnit(flow) < 0 || isMassFlowUnit(flow))
        flow = metric ? unt_m3_sec : unt_ft3_sec;
    const TUnit head = metric ? unt_m_hd_fluid : unt_ft_hd_fluid;
    // Running and base points get the same display units, so switching between the two curves does
    // not change what the grid shows.
    for (TPumpPoints *points : {&ThePump.PumpPoints, &ThePump.BaseDataPumpPoints}) {
        points->FlowDisplayUnit = flow;
        points->HeadDisplayUnit = head;
        points->NPSHrDisplayUnit = head;
        points->PowerDisplayUnit = metric ? unt_KW : unt_HP;
    }
    ThePump.SetFlowRateDisplayUnit = flow;
    ThePump.SetFixedHeadDisplayUnit = head;
    ThePump.ImpellerDiameterDisplayUnit = metric ? unt_mm : unt_inch;
}

// Any index outside 0 to PumpFlowUnitItems-1, such as -1, gives m³/sec instead of reading past the
// table. Index 12, for example, gives the UK gpm unit.
TUnit PumpFlowUnitOfItem(int index)
{
    return index >= 0 && index < PumpFlowUnitItems ? FlowUnits[static_cast<std::size_t>(index)] : unt_m3_sec;
}
// Linear search returning the first matching position, or -1 when the unit is not offered. The
// callers here leave a list unchanged on -1, and UseProgramUnits swaps such a unit out.
int PumpFlowItemOfUnit(TUnit unit)
{
    for (int i = 0; i < PumpFlowUnitItems; ++i)
        if (FlowUnits[static_cast<std::size_t>(i)] == unit)
            return i;
    return -1;
}
// Out-of-range indices fall back to m of fluid, the first head item.
TUnit PumpHeadUnitOfItem(int index)
{
    return index >= 0 && index < PumpHeadUnitItems ? HeadUnits[static_cast<std::size_t>(index)] : unt_m_hd_fluid;
}
// Returns -1 for a unit not in HeadUnits; SetPumpDisplayUnits then leaves the set-head list where
// it was.
int PumpHeadItemOfUnit(TUnit unit)
{
    for (int i = 0; i < PumpHeadUnitItems; ++i)
        if (HeadUnits[static_cast<std::size_t>(i)] == unit)
            return i;
    return -1;
}
// Takes a head list index, not a unit, and reads NPSHrUnits at that position; out-of-range indices
// give m of fluid.
TUnit PumpNPSHrUnitOfHeadItem(int index)
{
    return index >= 0 && index < PumpHeadUnitItems ? NPSHrUnits[static_cast<std::size_t>(index)] : unt_m_hd_fluid;
}
// Out-of-range indices fall back to metres, the first diameter item.
TUnit PumpDiameterUnitOfItem(int index)
{
    return index >= 0 && index < PumpDiameterUnitItems ? DiameterUnits[static_cast<std::size_t>(index)] : unt_m;
}
// Returns -1 for a unit not in DiameterUnits; the fill code then keeps the current item and
// rememberedDiameterIndex_.
int PumpDiameterItemOfUnit(TUnit unit)
{
    for (int i = 0; i < PumpDiameterUnitItems; ++i)
        if (DiameterUnits[static_cast<std::size_t>(i)] == unit)
            return i;
    return -1;
}

// --- construction ---------------------------------------------------------------

TPumpDataForm::TPumpDataForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PumpDataForm"));
    setWindowTitle(QStringLiteral("Pump Data"));
    // CustomizeWindowHint with only these hints gives a title bar with the system menu and close
    // box but no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Every child inherits this 11-pixel Arial font, and the width and height measurements taken
    // in the build steps depend on it, so the font must be set before they run.
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    setFont(arial);

    // The build steps create every widget that the connect steps, the layout below and the graph
    // set-up use, so they must run first. buildGraphSide in particular creates the image boxes
    // whose sizes the graphs take.
    buildMenusAndTools();
    buildPumpDataSide();
    buildGraphSide();
    buildIconPanel();
    connectEntries();
    connectGrid();
    connectAdjustment();
    connectViews();
    connectPumpFiles();
    connectPdfSheet();
    {
        // Menu and tool bar across the top, the two groups side by side
        // below; the enlarged graph takes the groups' place when shown.
        auto *body = new QHBoxLayout;
        body->setContentsMargins(8, 2, 8, 8);
        body->setSpacing(8);
        body->addWidget(GroupBoxPumpData);
        body->addWidget(GroupBoxPumpGraph);
        // The body layout and Panel2 share cell (1,0), so the enlarged graph lies exactly where
        // the two groups are. Only one is meant to be visible at a time, and Panel2 starts hidden.
        auto *form = new QGridLayout(this);
        form->setContentsMargins(0, 0, 0, 0);
        form->setSpacing(0);
        form->setMenuBar(MainMenu);
        form->addWidget(ToolBar1, 0, 0);
        form->addLayout(body, 1, 0);
        form->addWidget(Panel2, 1, 0);
        // The dialog's size follows the layout's size hint and cannot be dragged larger or
        // smaller.
        form->setSizeConstraint(QLayout::SetFixedSize);
    }
    // No button takes Enter by having had the focus (see SetDialogKeys
    // above); the open panels give Enter to their own buttons.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    // A handler assigned before construction is kept. Otherwise, importing a curve image opens
    // TPumpSheetImageForm on the pump and fluid it is given.
    if (!OpenCurveImageDigitiser)
        OpenCurveImageDigitiser = [](TPump &ThePump, const TFluid &TheFluid) {
            TPumpSheetImageForm::OpenForm(ThePump, TheFluid);
        };

    // Each graph gets the pixel size of the image box it draws into, the small one for
    // ImagePumpCurve and the large one for ImagePumpCurveLarge.
    PumpGraphSmall = std::make_unique<TGraph>(nullptr, 96, ImagePumpCurve->width(), ImagePumpCurve->height());
    PumpGraphLarge =
        std::make_unique<TGraph>(nullptr, 96, ImagePumpCurveLarge->width(), ImagePumpCurveLarge->height());
    // Both working copies start empty, so the grid titles written next do not come from any
    // earlier pump.
    SavedPump.Clear();
    EditedPump.Clear();
    writeGridTitles();
}

TPumpDataForm::~TPumpDataForm() = default;

TPumpDataForm &TPumpDataForm::Instance() { return KeptForm<TPumpDataForm>(); }

void TPumpDataForm::buildMenusAndTools()
{
    MainMenu = Named<QMenuBar>("MainMenu", this);
    // Each action gets its object name as well as its caption, like the widgets made with Named.
    auto action = [](QMenu *menu, const char *name, const char *caption) {
        QAction *a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QMenu *file = MainMenu->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("File1"));
    LoadfromPumpDatabase1 = action(file, "LoadfromPumpDatabase1", "Open Pump Database");
    SavetoPumpDatabase1 = action(file, "SavetoPumpDatabase1", "Add to Pump Database");
    file->addSeparator();
    LoadPump1 = action(file, "LoadPump1", "Load Standalone Pump File");
    SavePump1 = action(file, "SavePump1", "Save Standalone Pump File");
    file->addSeparator();
    SaveToPipe1 = action(file, "SaveToPipe1", "Save Pump (to pipe)");
    file->addSeparator();
    Exit1 = action(file, "Exit1", "Exit");
    QMenu *edit = MainMenu->addMenu(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    GraphOptions1 = action(edit, "GraphOptions1", "Graph Options");
    CopyGraphImage1 = action(edit, "CopyGraphImage1", "Copy Graph Image");
    QMenu *graph = MainMenu->addMenu(QStringLiteral("Graph"));
    graph->setObjectName(QStringLiteral("Graph1"));
    DrawGraph1 = action(graph, "DrawGraph1", "Draw Graph");
    graph->addSeparator();
    ImportLogoImageontograph1 = action(graph, "ImportLogoImageontograph1", "Import Logo Image (on to graph)");
    ImportPumpSheetImage1 = action(graph, "ImportPumpSheetImage1", "Import Curve Image (to trace over)");
    graph->addSeparator();
    CreatePDFPumpSheet1 = action(graph, "CreatePDFPumpSheet1", "Create PDF Pump Sheet");

    ToolBar1 = Named<QToolBar>("ToolBar1", this);
    // Tool buttons show pictures from the desktop's theme, with their full
    // names as tooltips; a theme without the picture gets the button's
    // short caption drawn in a frame.
    auto tool = [this](const char *name, const char *hint, const char *themeIcon, const char *letters) {
        auto *button = Named<QToolButton>(name, ToolBar1);
        button->setToolTip(QString::fromUtf8(hint));
        button->setText(QString::fromUtf8(hint));
        button->setIcon(ThemeIcon(QString::fromLatin1(themeIcon), QString::fromLatin1(letters)));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        ToolBar1->addWidget(button);
        return button;
    };
    ToolButtonLoadPump = tool("ToolButtonLoadPump", "Load Pump from File", "document-open", "Open");
    ToolButtonSavePump = tool("ToolButtonSavePump", "Save Pump to File", "document-save", "Save");
    ToolButtonOpenPumpDatabase = tool("ToolButtonOpenPumpDatabase", "Open Pump Database", "folder-open", "DB");
    ToolButtonAddToPumpDatabase = tool("ToolButtonAddToPumpDatabase", "Add to Pump Database", "list-add", "+DB");
    ToolButtonImportCurveImage =
        tool("ToolButtonImportCurveImage", "Import Pump Curve Image (to trace over)", "insert-image", "Img");
    ToolButtonPDF = tool("ToolButtonPDF", "Create PDF Pump Sheet", "application-pdf", "PDF");
    // The tool lambda used the full hint as the button's text; this one is given a short text
    // instead, and the tooltip keeps the full hint.
    ToolButtonPDF->setText(QStringLiteral("PDF"));
    ToolButtonGraphOptions = tool("ToolButtonGraphOptions", "Graph Options", "preferences-system", "Opt");
    ToolButtonDrawGraph = tool("ToolButtonDrawGraph", "Draw Graph", "view-refresh", "Draw");
    ToolButtonCopyGraph = tool("ToolButtonCopyGraph", "Copy Graph Image to Clipboard", "edit-copy", "Cpy");
    ToolBar1->addSeparator();
    // Push buttons on the tool bar, with auto-default turned off so that none becomes the default
    // button after it has had the focus.
    auto toolBarButton = [this](const char *name, const char *caption) {
        auto *button = Named<QPushButton>(name, QString::fromUtf8(caption), ToolBar1);
        button->setAutoDefault(false);
        ToolBar1->addWidget(button);
        return button;
    };
    BitBtnOpenPumpDatabase = toolBarButton("BitBtnOpenPumpDatabase", "Open Pump Database");
    BitBtnAddPumpToDatabase = toolBarButton("BitBtnAddPumpToDatabase", "Add Pump to Database");
    BitBtnImportCurveImage = toolBarButton("BitBtnImportCurveImage", "Import Curve Image  ");
    BitBtnCreatePumpSheet = toolBarButton("BitBtnCreatePumpSheet", "Create Pump Sheet ");

    // The menu item and the tool button both call DrawGraph1Click, so the two entry points behave
    // the same.
    connect(SaveToPipe1, &QAction::triggered, this, [this] { SaveToPipe1Click(); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(DrawGraph1, &QAction::triggered, this, [this] { DrawGraph1Click(); });
    connect(ToolButtonDrawGraph, &QToolButton::clicked, this, [this] { DrawGraph1Click(); });
}

void TPumpDataForm::buildPumpDataSide()
{
    GroupBoxPumpData = Named<QGroupBox>("GroupBoxPumpData", QStringLiteral(" Pump Data "), this);
    QWidget *g = GroupBoxPumpData;

    auto *labelName = new QLabel(QStringLiteral("Name"), g);
    EditPumpName = Named<QLineEdit>("EditPumpName", g);
    // The name box accepts at most 20 characters.
    EditPumpName->setMaxLength(20);
    auto *labelElevation = new QLabel(QStringLiteral("Elevation"), g);
    RightEditElevation = Named<TRightEdit>("RightEditElevation", g);
    // The elevation box is only a read-out; Open writes the pipe's start elevation into it and
    // keeps it disabled.
    RightEditElevation->setEnabled(false);
    LabelElevationUnit = Named<QLabel>("LabelElevationUnit", g);
    // Wide enough for "ft" plus 4 pixels, so switching between unit names does not shift the
    // layout.
    LabelElevationUnit->setMinimumWidth(LabelElevationUnit->fontMetrics().horizontalAdvance(QStringLiteral("ft")) + 4);
    ImagePumpSymbol = Named<TImageBox>("ImagePumpSymbol", 100, 60, g);
    BitBtnPumpIcon = Named<QPushButton>("BitBtnPumpIcon", QStringLiteral("Icon"), g);

    GroupBoxModelPump = Named<QGroupBox>("GroupBoxModelPump", QStringLiteral(" Model Pump for "), g);
    QWidget *m = GroupBoxModelPump;
    RadioButtonFixedFlow = Named<QRadioButton>("RadioButtonFixedFlow", QStringLiteral("Set Flow Rate"), m);
    RightEditSetFlowRate = Named<TRightEdit>("RightEditSetFlowRate", m);
    ComboBoxSetFlowUnits = Named<QComboBox>("ComboBoxSetFlowUnits", m);
    for (const char *caption : FlowUnitCaptions)
        ComboBoxSetFlowUnits->addItem(QString::fromUtf8(caption));
    RadioButtonFixedHeadRise = Named<QRadioButton>("RadioButtonFixedHeadRise", QStringLiteral("Set Head Increase"), m);
    RightEditSetFixedHead = Named<TRightEdit>("RightEditSetFixedHead", m);
    ComboBoxSetFixedHeadUnits = Named<QComboBox>("ComboBoxSetFixedHeadUnits", m);
    for (const char *caption : SetHeadCaptions)
        ComboBoxSetFixedHeadUnits->addItem(QString::fromUtf8(caption));
    LabelOrigCurveText = Named<QLabel>("LabelOrigCurveText", QStringLiteral("Edit Orig Curve:"), m);
    LabelOrigCurveText->setCursor(Qt::PointingHandCursor);
    LabelOrigCurveText->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    LabelOrigCurveText->installEventFilter(this);
    LabelOrigCurve = Named<QLabel>("LabelOrigCurve", m);
    RadioButtonFixedSpeed = Named<QRadioButton>("RadioButtonFixedSpeed", QStringLiteral("Set Speed"), m);
    RightEditPumpSpeed = Named<TRightEdit>("RightEditPumpSpeed", m);
    auto *labelRpm = new QLabel(QStringLiteral("rpm"), m);
    auto *labelDiameter = new QLabel(QStringLiteral("Set Impeller Diameter"), m);
    RightEditImpellerDiameter = Named<TRightEdit>("RightEditImpellerDiameter", m);
    ComboBoxImpellerDiameterUnits = Named<QComboBox>("ComboBoxImpellerDiameterUnits", m);
    for (const char *caption : DiameterCaptions)
        ComboBoxImpellerDiameterUnits->addItem(QString::fromUtf8(caption));
    // Without auto-exclusivity, clicking a checked button unchecks it. Each click handler calls
    // applyTypeEnabling, which sets all three buttons again, so exactly one stays checked after a
    // click.
    for (QRadioButton *button : {RadioButtonFixedFlow, RadioButtonFixedHeadRise, RadioButtonFixedSpeed})
        button->setAutoExclusive(false);
    // Each value box is at least as wide as "00000.0000" in its own font.
    for (TRightEdit *box : {RightEditSetFlowRate, RightEditSetFixedHead, RightEditPumpSpeed, RightEditImpellerDiameter})
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00000.0000")));

    // Twelve rows by four columns with no headers; the first rows of the grid itself hold the
    // titles and unit lists.
    StringGridPumpPoints = Named<QTableWidget>("StringGridPumpPoints", 12, 4, m);
    StringGridPumpPoints->horizontalHeader()->hide();
    StringGridPumpPoints->verticalHeader()->hide();
    StringGridPumpPoints->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGridPumpPoints->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows 0 and 1 and cells (2,0) and (2,2) get only ItemIsEnabled, so they can be neither
    // selected nor edited. All other cells keep the default flags and take typing.
    for (int r = 0; r < 12; ++r) {
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem;
            if (r < 2 || (r == 2 && (c == 0 || c == 2)))
                item->setFlags(Qt::ItemIsEnabled);
            StringGridPumpPoints->setItem(r, c, item);
        }
    }
    StringGridPumpPoints->setTabKeyNavigation(true);
    // The column's title names a refused cell entry.
    StringGridPumpPoints->setItemDelegate(new TRealCellDelegate(
        StringGridPumpPoints, false, 6, 4, [this](const QModelIndex &index) { return Cell(index.column(), 0); }));
    // Only one contiguous block of cells can be selected at a time.
    StringGridPumpPoints->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // These lists are made without a parent and placed into cells (1,0) and (1,1) below;
    // setCellWidget gives the table ownership of them.
    ComboBoxPumpFlowUnits = Named<QComboBox>("ComboBoxPumpFlowUnits");
    for (const char *caption : FlowUnitCaptions)
        ComboBoxPumpFlowUnits->addItem(QString::fromUtf8(caption));
    ComboBoxPumpHeadUnits = Named<QComboBox>("ComboBoxPumpHeadUnits");
    // The spelling differs from SetHeadCaptions, but the count and order are the same, so an index
    // here maps through HeadUnits the same way.
    for (const char *caption : {"m Fluid", "ft Fluid", "mm Fluid", "in. Fluid", "bar.g", "psi.g", "kPa.g", "mm Hg",
                                "in. Hg", "mm.H²O", "in.H²O"})
        ComboBoxPumpHeadUnits->addItem(QString::fromUtf8(caption));
    StringGridPumpPoints->setCellWidget(1, 0, ComboBoxPumpFlowUnits);
    StringGridPumpPoints->setCellWidget(1, 1, ComboBoxPumpHeadUnits);
    {
        // Every row as high as the unit lists in the title rows, every
        // column as wide as a list or a value with its decimals; the grid
        // shows all twelve rows without scrolling.
        const QFontMetrics metrics = StringGridPumpPoints->fontMetrics();
        // Rows take the tallest of the two lists' minimum heights and the font height plus 6.
        // Columns take the widest of the lists, "Efficiency 00", and a value with four decimals
        // plus 8. For example, a column width of 80 and a frame width of 1 give a grid 4 × 80 + 2
        // = 322 pixels wide.
        const int rowHeight = std::max({ComboBoxPumpFlowUnits->minimumSizeHint().height(),
                                        ComboBoxPumpHeadUnits->minimumSizeHint().height(), metrics.height() + 6});
        const int columnWidth = std::max({ComboBoxPumpFlowUnits->minimumSizeHint().width(),
                                          ComboBoxPumpHeadUnits->minimumSizeHint().width(),
                                          metrics.horizontalAdvance(QStringLiteral("Efficiency 00")),
                                          metrics.horizontalAdvance(QStringLiteral("00000.0000")) + 8});
        for (int r = 0; r < 12; ++r)
            StringGridPumpPoints->setRowHeight(r, rowHeight);
        for (int c = 0; c < 4; ++c)
            StringGridPumpPoints->setColumnWidth(c, columnWidth);
        const int frame = 2 * StringGridPumpPoints->frameWidth();
        StringGridPumpPoints->setFixedSize(4 * columnWidth + frame, 12 * rowHeight + frame);
    }

    // The results-mode note lies over the set-flow and set-head rows
    // (placed where it is shown).
    PanelWarning = Named<QFrame>("PanelWarning", m);
    PanelWarning->setAutoFillBackground(true);
    PanelWarning->setStyleSheet(QStringLiteral("QFrame#PanelWarning { background: yellow; }"));
    auto *warning = new QLabel(
        QStringLiteral("In Results Mode, the Flow and Head values are shown in the units specified on the 'Units' "
                       "configuration screen."),
        PanelWarning);
    warning->setObjectName(QStringLiteral("LabelWarning"));
    warning->setWordWrap(true);
    (new QVBoxLayout(PanelWarning))->addWidget(warning);
    PanelWarning->hide();

    // The from and to percentages are written by UpdateFormFromPump and are enabled only for a
    // set-speed pump in design mode.
    GroupBoxPreferredRegion =
        Named<QGroupBox>("GroupBoxPreferredRegion", QStringLiteral(" Preferred Operating Region "), g);
    RightEditPreferredOpRegionFromPercent = Named<TNumberBox>("RightEditPreferredOpRegionFromPercent", QStringLiteral("00000"), GroupBoxPreferredRegion);
    RightEditPreferredOpRegionToPercent = Named<TNumberBox>("RightEditPreferredOpRegionToPercent", QStringLiteral("00000"), GroupBoxPreferredRegion);
    {
        auto *row = new QHBoxLayout(GroupBoxPreferredRegion);
        row->setContentsMargins(8, 4, 8, 6);
        row->addWidget(new QLabel(QStringLiteral("From"), GroupBoxPreferredRegion));
        row->addWidget(RightEditPreferredOpRegionFromPercent);
        row->addWidget(new QLabel(QStringLiteral("% to"), GroupBoxPreferredRegion));
        row->addWidget(RightEditPreferredOpRegionToPercent);
        row->addWidget(new QLabel(QStringLiteral("% of BEP flow"), GroupBoxPreferredRegion));
        row->addStretch(1);
    }

    // Shared by the six command buttons under the pump data; like the other push buttons, none
    // becomes the default.
    auto button = [g](const char *name, const char *caption) {
        auto *b = Named<QPushButton>(name, QString::fromUtf8(caption), g);
        b->setAutoDefault(false);
        return b;
    };
    BitBtnClearPump = button("BitBtnClearPump", "Clear Pump Curve");
    BitBtnDeletePump = button("BitBtnDeletePump", "Delete Pump");
    BitBtnCancelPump = button("BitBtnCancelPump", "Cancel and Close");
    BitBtnGraphOptions = button("BitBtnGraphOptions", "Graph Options");
    BitBtnDrawGraph = button("BitBtnDrawGraph", "Draw Graph");
    BitBtnSavePump = button("BitBtnSavePump", "Save Pump to Pipe");

    {
        // The name and elevation sit in a grid, with the symbol preview and its Icon button to the
        // right, top-aligned and centred respectively.
        auto *name = new QGridLayout;
        name->addWidget(labelName, 0, 0);
        name->addWidget(EditPumpName, 0, 1, 1, 2);
        name->addWidget(labelElevation, 1, 0);
        name->addWidget(RightEditElevation, 1, 1);
        name->addWidget(LabelElevationUnit, 1, 2);
        name->setColumnStretch(1, 1);
        auto *top = new QHBoxLayout;
        top->addLayout(name, 1);
        top->addWidget(ImagePumpSymbol, 0, Qt::AlignTop);
        top->addWidget(BitBtnPumpIcon, 0, Qt::AlignVCenter);

        // Rows 0 to 4 hold the set flow, set head, original curve link, speed and diameter. The
        // point grid spans all three columns in row 5, and row 6 takes the spare height.
        auto *model = new QGridLayout(m);
        model->setContentsMargins(8, 4, 8, 6);
        model->setVerticalSpacing(4);
        model->addWidget(RadioButtonFixedFlow, 0, 0);
        model->addWidget(RightEditSetFlowRate, 0, 1);
        model->addWidget(ComboBoxSetFlowUnits, 0, 2);
        model->addWidget(RadioButtonFixedHeadRise, 1, 0);
        model->addWidget(RightEditSetFixedHead, 1, 1);
        model->addWidget(ComboBoxSetFixedHeadUnits, 1, 2);
        model->addWidget(LabelOrigCurveText, 2, 0);
        model->addWidget(LabelOrigCurve, 2, 1, 1, 2);
        model->addWidget(RadioButtonFixedSpeed, 3, 0);
        model->addWidget(RightEditPumpSpeed, 3, 1);
        model->addWidget(labelRpm, 3, 2);
        // The indent equals the radio indicator's width plus 4, so this label's text starts in
        // line with the radio buttons' captions above it.
        labelDiameter->setIndent(RadioButtonFixedSpeed->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) + 4);
        model->addWidget(labelDiameter, 4, 0);
        model->addWidget(RightEditImpellerDiameter, 4, 1);
        model->addWidget(ComboBoxImpellerDiameterUnits, 4, 2);
        model->addWidget(StringGridPumpPoints, 5, 0, 1, 3, Qt::AlignHCenter | Qt::AlignTop);
        model->setRowStretch(6, 1);

        auto *buttons = new QGridLayout;
        buttons->addWidget(BitBtnClearPump, 0, 0);
        buttons->addWidget(BitBtnDeletePump, 1, 0);
        buttons->addWidget(BitBtnCancelPump, 2, 0);
        buttons->addWidget(BitBtnGraphOptions, 0, 1);
        buttons->addWidget(BitBtnDrawGraph, 1, 1);
        buttons->addWidget(BitBtnSavePump, 2, 1);

        auto *side = new QVBoxLayout(g);
        side->setContentsMargins(6, 4, 6, 6);
        side->setSpacing(4);
        side->addLayout(top);
        side->addWidget(GroupBoxModelPump, 1);
        side->addWidget(GroupBoxPreferredRegion);
        side->addLayout(buttons);
    }
    // Enter commits the box it is typed in and nothing more: the pump is
    // saved and the editor closed by their buttons only, so that a value
    // confirmed with Enter is not taken for "Save Pump to Pipe". In the
    // point grid Enter ends the cell's edit. Escape asks, as the close box
    // does.
    SetDialogKeys(this, nullptr);

    // These connect to clicked, not toggled, so the setChecked calls in Open and applyTypeEnabling
    // do not run the handlers again.
    connect(RadioButtonFixedSpeed, &QRadioButton::clicked, this, [this] { RadioButtonFixedSpeedClick(); });
    connect(RadioButtonFixedFlow, &QRadioButton::clicked, this, [this] { RadioButtonFixedFlowClick(); });
    connect(RadioButtonFixedHeadRise, &QRadioButton::clicked, this, [this] { RadioButtonFixedHeadRiseClick(); });
    // The Save button and the Save Pump (to pipe) menu item share one handler.
    connect(BitBtnSavePump, &QPushButton::clicked, this, [this] { SaveToPipe1Click(); });
    connect(BitBtnClearPump, &QPushButton::clicked, this, [this] { BitBtnClearPumpClick(); });
    connect(BitBtnDeletePump, &QPushButton::clicked, this, [this] { BitBtnDeletePumpClick(); });
    connect(BitBtnCancelPump, &QPushButton::clicked, this, [this] { BitBtnCancelPumpClick(); });
    connect(BitBtnDrawGraph, &QPushButton::clicked, this, [this] { DrawGraph1Click(); });
}

void TPumpDataForm::buildGraphSide()
{
    GroupBoxPumpGraph = Named<QGroupBox>("GroupBoxPumpGraph", QStringLiteral(" Pump Performance Curve "), this);
    QWidget *g = GroupBoxPumpGraph;

    // Every caption on the graph side is a child of the graph group.
    auto labelled = [g](const char *caption) { return new QLabel(QString::fromUtf8(caption), g); };
    auto *details = new QGridLayout;
    details->setHorizontalSpacing(4);
    details->setVerticalSpacing(1);
    // Puts the caption in row 0 and the box in row 1 of the given column, gives that column its
    // stretch weight, and makes the box at least six digit widths wide.
    auto detail = [&](const char *caption, QLineEdit *box, int column, int stretch) {
        details->addWidget(labelled(caption), 0, column);
        details->addWidget(box, 1, column);
        details->setColumnStretch(column, stretch);
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 6);
    };
    EditPumpCatalog = Named<QLineEdit>("EditPumpCatalog", g);
    EditPumpManufacturer = Named<QLineEdit>("EditPumpManufacturer", g);
    EditPumpType = Named<QLineEdit>("EditPumpType", g);
    RightEditPumpMotorRpm = Named<TRightEdit>("RightEditPumpMotorRpm", g);
    EditPumpSize = Named<QLineEdit>("EditPumpSize", g);
    RightEditPumpStages = Named<TRightEdit>("RightEditPumpStages", g);
    detail("Pump Catalog", EditPumpCatalog, 0, 3);
    detail("Manufacturer", EditPumpManufacturer, 1, 3);
    detail("Type", EditPumpType, 2, 2);
    detail("Motor rpm", RightEditPumpMotorRpm, 3, 2);
    detail("Pump Size", EditPumpSize, 4, 2);
    detail("Stages", RightEditPumpStages, 5, 1);
    // The catalogue, manufacturer and type boxes accept 30 characters each, and the size box
    // accepts 20.
    for (QLineEdit *box : {EditPumpCatalog, EditPumpManufacturer, EditPumpType})
        box->setMaxLength(30);
    EditPumpSize->setMaxLength(20);

    GroupBoxPumpNotes = Named<QGroupBox>("GroupBoxPumpNotes", QStringLiteral(" Notes "), g);
    MemoPumpNotes = Named<TPlainTextBox>("MemoPumpNotes", GroupBoxPumpNotes);
    MemoPumpNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    {
        auto *notes = new QVBoxLayout(GroupBoxPumpNotes);
        notes->setContentsMargins(6, 2, 6, 6);
        notes->addWidget(MemoPumpNotes);
        // Three lines of text; the box scrolls for more. The form takes its
        // height from what its parts ask for: more lines here would push it
        // past a 720 px high screen.
        MemoPumpNotes->setFixedHeight(MemoPumpNotes->fontMetrics().lineSpacing() * 3 + 8);
    }
    // The four limit boxes are written by UpdateFormFromPump and read as the speed and diameter
    // limits that SaveToPipe1Click checks.
    RightEditPumpSpeedMinRpm = Named<TNumberBox>("RightEditPumpSpeedMinRpm", QStringLiteral("0000.000"), g);
    RightEditPumpSpeedMaxRpm = Named<TNumberBox>("RightEditPumpSpeedMaxRpm", QStringLiteral("0000.000"), g);
    RightEditImpellerDiameterMin = Named<TNumberBox>("RightEditImpellerDiameterMin", QStringLiteral("0000.000"), g);
    RightEditImpellerDiameterMax = Named<TNumberBox>("RightEditImpellerDiameterMax", QStringLiteral("0000.000"), g);
    LabelPumpMinDiam = Named<QLabel>("LabelPumpMinDiam", g);
    LabelPumpMaxDiam = Named<QLabel>("LabelPumpMaxDiam", g);
    auto *limits = new QGridLayout;
    limits->setHorizontalSpacing(4);
    limits->setVerticalSpacing(2);
    {
        // Each row holds a caption, its box and its unit label; the two diameter rows use the unit
        // labels that SetPumpDisplayUnits keeps in step with the diameter list.
        const struct {
            const char *Caption;
            TRightEdit *Box;
            QLabel *Unit;
        } rows[] = {{"Min Speed", RightEditPumpSpeedMinRpm, labelled("rpm")},
                    {"Max Speed", RightEditPumpSpeedMaxRpm, labelled("rpm")},
                    {"Min Impeller", RightEditImpellerDiameterMin, LabelPumpMinDiam},
                    {"Max Impeller", RightEditImpellerDiameterMax, LabelPumpMaxDiam}};
        // Minimum and maximum side by side: two rows beside the notes leave
        // the graph room on a 720 px high screen.
        int place = 0;
        // Places each row at row place/2 and column (place%2)×3. Place 0 goes to (0,0), place 1 to
        // (0,3), place 2 to (1,0) and place 3 to (1,3), each filling three columns with its
        // caption, box and unit.
        for (const auto &r : rows) {
            const int row = place / 2, column = (place % 2) * 3;
            limits->addWidget(labelled(r.Caption), row, column);
            limits->addWidget(r.Box, row, column + 1);
            limits->addWidget(r.Unit, row, column + 2);
            ++place;
        }
        // Room for the longest diameter unit name.
        for (QLabel *unit : {LabelPumpMinDiam, LabelPumpMaxDiam})
            unit->setMinimumWidth(unit->fontMetrics().horizontalAdvance(QStringLiteral("millimetres")) + 4);
    }

    // Its 550 by 400 size is what the constructor gives PumpGraphSmall.
    ImagePumpCurve = Named<TImageBox>("ImagePumpCurve", 550, 400, g);
    QLabel *labelSpeed = labelled("Speed");
    RightEditPumpSpeedRpmGraph = Named<TNumberBox>("RightEditPumpSpeedRpmGraph", QStringLiteral("0000.000"), g);
    UpDownSpeedUp = Named<QToolButton>("UpDownSpeedUp", g);
    UpDownSpeedUp->setArrowType(Qt::UpArrow);
    UpDownSpeedDown = Named<QToolButton>("UpDownSpeedDown", g);
    UpDownSpeedDown->setArrowType(Qt::DownArrow);
    QLabel *labelDiameter = labelled("Diameter");
    RightEditPumpImpellerDiameterGraph = Named<TNumberBox>("RightEditPumpImpellerDiameterGraph", QStringLiteral("0000.000"), g);
    UpDownImpellerDiameterUp = Named<QToolButton>("UpDownImpellerDiameterUp", g);
    UpDownImpellerDiameterUp->setArrowType(Qt::UpArrow);
    UpDownImpellerDiameterDown = Named<QToolButton>("UpDownImpellerDiameterDown", g);
    UpDownImpellerDiameterDown->setArrowType(Qt::DownArrow);
    BitBtnEnlargeGraph = Named<QPushButton>("BitBtnEnlargeGraph", QStringLiteral("Enlarge"), g);
    BitBtnAddLogo = Named<QPushButton>("BitBtnAddLogo", QStringLiteral("Logo"), g);
    for (QPushButton *b : {BitBtnEnlargeGraph, BitBtnAddLogo})
        b->setAutoDefault(false);
    // The fade group starts hidden.
    GroupBoxImageOpacity2 = Named<QGroupBox>("GroupBoxImageOpacity2", QStringLiteral(" Fade "), g);
    GroupBoxImageOpacity2->hide();

    // The show-point group holds the flow and head entry boxes, the Calculate button and the
    // efficiency, NPSHr and power read-outs. SetPumpDisplayUnits writes the labels' unit names and
    // clears the read-outs.
    GroupBoxShowPoint = Named<QGroupBox>("GroupBoxShowPoint", g);
    QWidget *s = GroupBoxShowPoint;
    LabelShowFlow = Named<QLabel>("LabelShowFlow", s);
    RightEditFlow = Named<TNumberBox>("RightEditFlow", QStringLiteral("000000.000"), s);
    LabelShowHead = Named<QLabel>("LabelShowHead", s);
    RightEditHead = Named<TNumberBox>("RightEditHead", QStringLiteral("000000.000"), s);
    ButtonCalcCurvePoint = Named<QPushButton>("ButtonCalcCurvePoint", QStringLiteral("Calculate"), s);
    ButtonCalcCurvePoint->setAutoDefault(false);
    LabelShowEffic = Named<QLabel>("LabelShowEffic", s);
    LabelShowNPSHr = Named<QLabel>("LabelShowNPSHr", s);
    LabelShowPower = Named<QLabel>("LabelShowPower", s);

    {
        auto *upper = new QHBoxLayout;
        upper->addWidget(GroupBoxPumpNotes, 1);
        upper->addLayout(limits);
        auto *steer = new QHBoxLayout;
        steer->setSpacing(4);
        steer->addWidget(labelSpeed);
        steer->addWidget(RightEditPumpSpeedRpmGraph);
        steer->addWidget(UpDownSpeedUp);
        steer->addWidget(UpDownSpeedDown);
        steer->addSpacing(8);
        steer->addWidget(labelDiameter);
        steer->addWidget(RightEditPumpImpellerDiameterGraph);
        steer->addWidget(UpDownImpellerDiameterUp);
        steer->addWidget(UpDownImpellerDiameterDown);
        steer->addStretch(1);
        steer->addWidget(GroupBoxImageOpacity2);
        steer->addWidget(BitBtnAddLogo);
        steer->addWidget(BitBtnEnlargeGraph);
        // From top to bottom: the catalogue details, then the notes beside the limits, then the
        // graph centred, then the speed and diameter controls, then the point read-out, with any
        // spare height left below them.
        auto *side = new QVBoxLayout(g);
        side->setContentsMargins(6, 2, 6, 6);
        side->setSpacing(4);
        side->addLayout(details);
        side->addLayout(upper);
        side->addWidget(ImagePumpCurve, 0, Qt::AlignHCenter);
        side->addLayout(steer);
        side->addWidget(GroupBoxShowPoint);
        side->addStretch(1);
    }

    // The graph's message box opens over the graph (placed where it is shown).
    GroupBoxGraphMessage = Named<QGroupBox>("GroupBoxGraphMessage", g);
    LabelGraphMessage = Named<QLabel>("LabelGraphMessage", GroupBoxGraphMessage);
    LabelGraphMessage->setWordWrap(true);
    LabelGraphMessage->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    BitBtnMoveToProblemDiam = Named<QPushButton>("BitBtnMoveToProblemDiam", QStringLiteral("Show Problem Efficiency Line"),
                                                 GroupBoxGraphMessage);
    BitBtnMoveToProblemDiam->setAutoDefault(false);
    BitBtnMoveToProblemDiam->hide();
    {
        auto *message = new QVBoxLayout(GroupBoxGraphMessage);
        message->setContentsMargins(8, 8, 8, 8);
        message->addWidget(LabelGraphMessage, 1);
        message->addWidget(BitBtnMoveToProblemDiam, 0, Qt::AlignLeft);
    }
    GroupBoxGraphMessage->hide();
    // Starts disabled and hidden; Open hides it again through ShowPointEfficiencies(false).
    PanelPointEfficiencies = Named<QFrame>("PanelPointEfficiencies", g);
    PanelPointEfficiencies->setEnabled(false);
    PanelPointEfficiencies->hide();

    // The enlarged graph takes the place of both groups (laid out with the form).
    Panel2 = Named<QFrame>("Panel2", this);
    Panel2->setAutoFillBackground(true);
    // Its 900 by 620 size is what the constructor gives PumpGraphLarge.
    ImagePumpCurveLarge = Named<TImageBox>("ImagePumpCurveLarge", 900, 620, Panel2);
    // Makes the arrow buttons that sit on the enlarged-graph panel.
    auto arrow = [this](const char *name, Qt::ArrowType type) {
        auto *b = Named<QToolButton>(name, Panel2);
        b->setArrowType(type);
        return b;
    };
    // These four large-graph arrows are among the controls that Open disables in results mode.
    UpDownSpeedLargeGraphUp = arrow("UpDownSpeedLargeGraphUp", Qt::UpArrow);
    UpDownSpeedLargeGraphDown = arrow("UpDownSpeedLargeGraphDown", Qt::DownArrow);
    UpDownImpellerDiameterLargeGraphUp = arrow("UpDownImpellerDiameterLargeGraphUp", Qt::UpArrow);
    UpDownImpellerDiameterLargeGraphDown = arrow("UpDownImpellerDiameterLargeGraphDown", Qt::DownArrow);
    GroupBoxImageOpacity = Named<QGroupBox>("GroupBoxImageOpacity", QStringLiteral(" Fade "), Panel2);
    GroupBoxImageOpacity->hide();
    Panel2->hide();

    // Both note groups start hidden, and Open hides them again each time the editor opens.
    GroupBoxNoteSingleCurve = Named<QGroupBox>("GroupBoxNoteSingleCurve", QStringLiteral(" Pump Data "), g);
    Memo1 = Named<TPlainTextBox>("Memo1", GroupBoxNoteSingleCurve);
    Memo1->setReadOnly(true);
    Memo1->setPlainText(Lines(Memo1Lines));
    GroupBoxNoteSingleCurve->hide();
    GroupBoxNotes = Named<QGroupBox>("GroupBoxNotes", QStringLiteral(" Notes "), g);
    Memo2 = Named<TPlainTextBox>("Memo2", GroupBoxNotes);
    Memo2->setReadOnly(true);
    Memo2->setPlainText(Lines(Memo2Lines));
    {
        // Gives the read-only affinity-law note the application's tooltip background, so it looks
        // different from the editable notes box.
        QPalette tip = Memo2->palette();
        tip.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
        Memo2->setPalette(tip);
    }
    GroupBoxNotes->hide();
    buildAdjustmentPanel();
    buildViewControls();
}

// --- opening ----------------------------------------------------------------------

bool TPumpDataForm::OpenForm(TPumpDatabase &ThePumpDatabase, TPump &ThePump, int ThePipeId, TNetwork &TheNetwork,
                             bool &DeletePump, bool ResultsMode)
{
    // The call goes through Instance, so the form built once is reopened for each pump; Open
    // therefore has to reset everything the previous pump left on it.
    return Instance().Open(ThePumpDatabase, ThePump, ThePipeId, TheNetwork, DeletePump, ResultsMode);
}

// network_ is set only while Open runs. Outside that, conversions use 1.01325 bar absolute, one
// standard atmosphere.
double TPumpDataForm::atmosphere() const { return network_ ? network_->ConfigOptions.Atmosphere_bar_a : 1.01325; }

void TPumpDataForm::setBoxEnabled(QWidget *box, bool enabled)
{
    // Sets the Base colour in both the active and the disabled palette groups, so the box shows
    // the window colour when enabled and DisabledBoxColour when disabled, whichever group the
    // style paints with.
    box->setEnabled(enabled);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, enabled ? QApplication::palette().color(QPalette::Base) : DisabledBoxColour);
    palette.setColor(QPalette::Disabled, QPalette::Base,
                     enabled ? QApplication::palette().color(QPalette::Base) : DisabledBoxColour);
    box->setPalette(palette);
}

bool TPumpDataForm::Open(TPumpDatabase &ThePumpDatabase, TPump &ThePump, int ThePipeId, TNetwork &TheNetwork,
                         bool &DeletePump, bool ResultsMode)
{
    // The form's colour; nothing deleted or saved yet.
    QPalette background = palette();
    // Window colour for the editor, with autoFillBackground so that the dialog actually paints it.
    background.setColor(QPalette::Window, QColor(241, 250, 255));
    setPalette(background);
    setAutoFillBackground(true);
    // These flags are read after exec returns. Because the form is reused, they must be cleared
    // here, or a delete or save from the last pump would carry over.
    deleted_ = false;
    savedToPipe_ = false;
    DeletePump = false;
    // The read-out's remembered flow text and the Draw button's caption are reset, since a
    // predicted-data pump left the caption as "Edit Pump Points".
    readoutFlowText_.clear();
    BitBtnDrawGraph->setText(QStringLiteral("Draw Graph"));
    PanelPumpIcon->hide();
    // Beside the symbol preview, inside the pump data group.
    PanelPumpIcon->move(std::max(0, GroupBoxPumpData->width() - PanelPumpIcon->width() - 4), 20);

    // The pump stands at its pipe's start node's elevation. Only a save
    // writes that to the pipe: a cancel leaves the pipe as it was.
    network_ = &TheNetwork;
    pipeId_ = ThePipeId;
    pipe_ = &TheNetwork.GetPipe(ThePipeId);
    int fromNodeId = 0, toNodeId = 0;
    TheNetwork.GetFromAndToNodeIds(ThePipeId, fromNodeId, toNodeId);
    // The start node's elevation is used when the pipe has a start node with an id above zero;
    // otherwise the pipe's stored pump elevation is used.
    openingElevation_m_ = fromNodeId > 0 ? TheNetwork.GetNode(fromNodeId).Elevation_m : pipe_->PumpElevation_m;

    // The mode, database, fluid density and the caption for a liquid or a gas.
    resultsMode_ = ResultsMode;
    pumpDatabase_ = &ThePumpDatabase;
    const TFluid &fluid = TheNetwork.GetPipeFluid(ThePipeId);
    // A fluid without a positive density is treated as 1000 kg/m³ everywhere this form converts
    // between mass and volume.
    density_ = fluid.density_kgs_m3 > 0 ? fluid.density_kgs_m3 : 1000.0;
    setWindowTitle(fluid.FluidIsGas ? QStringLiteral("Pump Data (Fan / Blower / Compressor)")
                                    : QStringLiteral("Pump Data"));

    // Working copies: SavedPump is what the closing hands back.
    SavedPump.CopyPump(ThePump);
    EditedPump.CopyPump(ThePump);
    GraphOptionsPump.CopyPump(ThePump);
    // A pump without a curve yet is entered in the program's unit system
    // (the pump library then opens in it too); a pump with data keeps the
    // units its data was entered in.
    if (!ResultsMode && IsBlankPump(EditedPump))
        UseProgramUnits(EditedPump, TheNetwork.ConfigOptions);

    // The pump's position as opened, and its elevation (never edited here).
    openingDistance_m_ = pipe_->PumpDistanceFromStartOfPipe_m;
    const TUnit elevationUnit = TheNetwork.ConfigOptions.UnitOfElevation;
    // Shown with one decimal in the network's elevation unit.
    RightEditElevation->setText(q(convertUnitToString(unt_m, elevationUnit, 1, openingElevation_m_)));
    LabelElevationUnit->setText(q(unitName(elevationUnit)));
    RightEditElevation->setEnabled(false);

    // The overlays.
    PanelGraphOptions->hide();
    GroupBoxNoteSingleCurve->hide();
    GroupBoxNotes->hide();
    GroupBoxCurveMultipliers->setMinimumHeight(0);
    GroupBoxGraphMessage->hide();
    BitBtnMoveToProblemDiam->hide();
    ShowPointEfficiencies(false);
    Panel2->hide();
    // The group is put back at x = 8 and keeps its current y.
    GroupBoxPumpData->move(8, GroupBoxPumpData->y());
    GroupBoxPumpData->setTitle(QStringLiteral(" Details of pump on pipe ") + QString::number(ThePipeId) +
                               QStringLiteral(", ") + q(pipe_->Name) + QStringLiteral(" "));

    // The type of the pump, enabled as its button does, graph not drawn.
    GraphDrawingEnabled = false;
    RadioButtonFixedSpeed->setChecked(EditedPump.PumpType == PumpFixedSpeed);
    RadioButtonFixedHeadRise->setChecked(EditedPump.PumpType == PumpFixedHead);
    RadioButtonFixedFlow->setChecked(EditedPump.PumpType == PumpFixedFlow);
    applyTypeEnabling(EditedPump.PumpType);

    // Read-only in results mode.
    setResultsModeEnabling();

    // The grid's column titles.
    writeGridTitles();

    // In results mode the curve is shown in the network's flow and pressure-loss units.
    if (ResultsMode) {
        // The network's mass flow unit is used when it shows mass flow; otherwise its volume flow
        // unit. Head goes into the network's pressure-loss unit.
        EditedPump.PumpPoints.FlowDisplayUnit = TheNetwork.ConfigOptions.ShowPipeMassFlowRate
                                                    ? TheNetwork.ConfigOptions.UnitOfMassFlow
                                                    : TheNetwork.ConfigOptions.UnitOfFlow;
        EditedPump.PumpPoints.HeadDisplayUnit = TheNetwork.ConfigOptions.UnitOfPressureLoss;
        // The adjustment arrows and the Draw command are disabled in results mode;
        // SetPumpStringGridState and setResultsModeEnabling keep them disabled too.
        for (QWidget *w : std::initializer_list<QWidget *>{
                 UpDownSpeedUp, UpDownSpeedDown, UpDownImpellerDiameterUp, UpDownImpellerDiameterDown,
                 UpDownSpeedLargeGraphUp, UpDownSpeedLargeGraphDown, UpDownImpellerDiameterLargeGraphUp,
                 UpDownImpellerDiameterLargeGraphDown, BitBtnDrawGraph})
            w->setEnabled(false);
        DrawGraph1->setEnabled(false);
    }

    // Fill the unit lists and boxes from the pump.
    EditingBaseData = false;
    SetPumpDisplayUnits();
    GraphDrawingEnabled = true;

    // Draw a set-speed pump's valid curve; in results mode in the units of
    // the read-out, with the pipe's calculated flow as its operating point.
    // A graph not drawn for this pump is cleared: the form is used again
    // and must not show the curve of the pump it held before.
    bool drawn = false;
    // Only a set-speed pump has a curve to draw, and only a grid that CheckStringGridValid accepts
    // is drawn.
    if (EditedPump.PumpType == PumpFixedSpeed) {
        bool valid = false;
        int firstBlankRow = 0;
        QString message;
        CheckStringGridValid(valid, firstBlankRow, message);
        if (valid) {
            // The read-out is computed at the pipe's flow itself; the box
            // shows it rounded.
            if (ResultsMode) {
                const TUnit flowUnit = EditedPump.PumpPoints.FlowDisplayUnit;
                // The pipe's uncompressed flow in m³/s goes to the read-out together with its text
                // in the display unit, rounded to that unit's decimals at the pipe's density and
                // the network's atmosphere.
                showReadoutFlow(pipe_->FlowUncompressed_m3s,
                                q(convertFlowUnitToString(unt_m3_sec, flowUnit, unitDecimals(flowUnit),
                                                          std_15degC_101325Pa, pipe_->FlowUncompressed_m3s, density_,
                                                          0, 288.15, atmosphere())));
            }
            DrawPumpGraphAndCheckData(true);
            // In results mode, Calculate fills the efficiency, NPSHr and power read-outs at the
            // flow just placed in the read-out box.
            if (ResultsMode)
                ButtonCalcCurvePointClick();
            drawn = true;
        }
    }
    // A pump of another type, or one with an invalid grid, gets an empty graph.
    if (!drawn)
        ClearPumpGraph();

    // The read-out boxes take typing only in design mode.
    RightEditFlow->setEnabled(!ResultsMode);
    RightEditHead->setEnabled(!ResultsMode);

    // Save has the focus where it can be used.
    if (!ResultsMode && BitBtnSavePump->isEnabled())
        BitBtnSavePump->setFocus();
    // Blocks until done runs; each way out, whether save, cancel, delete, close box or Escape,
    // ends in done.
    exec();

    // The closing has put SavedPump back into EditedPump.
    ThePump.CopyPump(EditedPump);
    // The handed-back pump has its curves recalculated at this pipe's fluid density.
    ThePump.calcPumpCurves(density_);
    DeletePump = deleted_;
    // The network and pipe belong to the caller; none of them is kept.
    network_ = nullptr;
    pipe_ = nullptr;
    // True only when SaveToPipe1Click closed the editor. A delete returns false, with DeletePump
    // set to true.
    return savedToPipe_;
}

void TPumpDataForm::setLibraryCommandsEnabled(bool enabled)
{
    // The library, file, logo, save, clear and delete commands switch together, on the buttons and
    // on the menu items alike.
    for (QWidget *w : std::initializer_list<QWidget *>{
             BitBtnOpenPumpDatabase, BitBtnAddPumpToDatabase, BitBtnImportCurveImage, BitBtnAddLogo, BitBtnSavePump,
             BitBtnClearPump, BitBtnDeletePump, ToolButtonOpenPumpDatabase, ToolButtonAddToPumpDatabase,
             ToolButtonImportCurveImage, ToolButtonLoadPump, ToolButtonSavePump})
        w->setEnabled(enabled);
    for (QAction *a : {SavetoPumpDatabase1, LoadfromPumpDatabase1, ImportPumpSheetImage1, LoadPump1, SavePump1,
                       SaveToPipe1})
        a->setEnabled(enabled);
}

void TPumpDataForm::setResultsModeEnabling()
{
    // Design mode is simply not results mode; the library commands follow it at the end.
    const bool design = !resultsMode_;
    const TPumpType type = EditedPump.PumpType;
    // In results mode everything that edits the pump is disabled. Cancel stays enabled as the only
    // way to close apart from the close box and Escape.
    if (resultsMode_) {
        StringGridPumpPoints->setEnabled(false);
        setBoxEnabled(ComboBoxPumpFlowUnits, false);
        setBoxEnabled(ComboBoxPumpHeadUnits, false);
        for (QWidget *w : std::initializer_list<QWidget *>{
                 RightEditPreferredOpRegionFromPercent, RightEditPreferredOpRegionToPercent, EditPumpName,
                 BitBtnPumpIcon, ComboBoxImpellerDiameterUnits, RightEditImpellerDiameterMin,
                 RightEditImpellerDiameterMax, RightEditPumpSpeedMinRpm, RightEditPumpSpeedMaxRpm, EditPumpCatalog,
                 EditPumpManufacturer, EditPumpType, EditPumpSize, RightEditPumpStages, RightEditPumpMotorRpm,
                 MemoPumpNotes, UpDownSpeedUp, UpDownSpeedDown, UpDownImpellerDiameterUp, UpDownImpellerDiameterDown,
                 RadioButtonFixedSpeed, RadioButtonFixedFlow, RadioButtonFixedHeadRise, RightEditSetFlowRate,
                 ComboBoxSetFlowUnits, RightEditSetFixedHead, ComboBoxSetFixedHeadUnits, RightEditElevation})
            w->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{RightEditPumpSpeed, RightEditImpellerDiameter,
                                                            RightEditPumpSpeedRpmGraph,
                                                            RightEditPumpImpellerDiameterGraph})
            setBoxEnabled(w, false);
        BitBtnCancelPump->setEnabled(true);
        // Over the set-flow and set-head rows, whose values it explains.
        const QRect rows = RadioButtonFixedFlow->geometry().united(ComboBoxSetFixedHeadUnits->geometry());
        PanelWarning->setGeometry(rows.x(), rows.y(), rows.width(),
                                  std::max(rows.height(), PanelWarning->heightForWidth(rows.width())));
        // The note covers those rows only for a set-speed pump, whose curve is shown in the
        // network's units; raise keeps it above the rows' widgets.
        PanelWarning->setVisible(type == PumpFixedSpeed);
        PanelWarning->raise();
    } else {
        PanelWarning->hide();
        // Enabled for every pump type in design mode.
        for (QWidget *w : std::initializer_list<QWidget *>{EditPumpName, BitBtnPumpIcon, RadioButtonFixedSpeed,
                                                            RadioButtonFixedFlow, RadioButtonFixedHeadRise,
                                                            BitBtnCancelPump, MemoPumpNotes})
            w->setEnabled(true);
        // Elevation stays a read-out in design mode as well.
        RightEditElevation->setEnabled(false);
        // A set-speed pump gets its curve controls back. SetPumpStringGridState then narrows them
        // according to whether it runs on base or predicted data.
        if (type == PumpFixedSpeed) {
            StringGridPumpPoints->setEnabled(true);
            setBoxEnabled(RightEditPumpSpeed, true);
            setBoxEnabled(RightEditImpellerDiameter, true);
            for (QWidget *w : std::initializer_list<QWidget *>{
                     ComboBoxImpellerDiameterUnits, RightEditImpellerDiameterMin, RightEditImpellerDiameterMax,
                     RightEditPumpSpeedMinRpm, RightEditPumpSpeedMaxRpm, EditPumpCatalog, EditPumpManufacturer,
                     EditPumpType, EditPumpSize, RightEditPumpStages, RightEditPumpMotorRpm})
                w->setEnabled(true);
            SetPumpStringGridState();
            for (QWidget *w : std::initializer_list<QWidget *>{RightEditPreferredOpRegionFromPercent,
                                                                RightEditPreferredOpRegionToPercent, UpDownSpeedUp,
                                                                UpDownSpeedDown, UpDownImpellerDiameterUp,
                                                                UpDownImpellerDiameterDown})
                w->setEnabled(true);
            setBoxEnabled(ComboBoxPumpFlowUnits, true);
            setBoxEnabled(ComboBoxPumpHeadUnits, true);
        } else if (type == PumpFixedHead) {
            RightEditSetFixedHead->setEnabled(true);
            ComboBoxSetFixedHeadUnits->setEnabled(true);
        } else {
            RightEditSetFlowRate->setEnabled(true);
            ComboBoxSetFlowUnits->setEnabled(true);
        }
    }
    setLibraryCommandsEnabled(design);
}

// --- filling the form -------------------------------------------------------------

void TPumpDataForm::SetPumpDisplayUnits()
{
    // filling_ is a counter, not a flag, so it stays raised across nested fills. It is lowered
    // before UpdateFormFromPump, which raises it again itself.
    ++filling_;
    selectGridUnitLists();
    LabelShowFlow->setText(QStringLiteral("Flow ") + q(unitName(EditedPump.PumpPoints.FlowDisplayUnit)));
    LabelShowHead->setText(QStringLiteral("Head ") + q(unitName(EditedPump.PumpPoints.HeadDisplayUnit)));
    RightEditFlow->clear();
    RightEditHead->clear();
    for (QLabel *label : {LabelShowEffic, LabelShowNPSHr, LabelShowPower})
        label->clear();
    // An item of -1 leaves the list on its current choice.
    if (const int item = PumpFlowItemOfUnit(EditedPump.SetFlowRateDisplayUnit); item >= 0)
        ComboBoxSetFlowUnits->setCurrentIndex(item);
    if (const int item = PumpHeadItemOfUnit(EditedPump.SetFixedHeadDisplayUnit); item >= 0)
        ComboBoxSetFixedHeadUnits->setCurrentIndex(item);
    if (const int item = PumpDiameterItemOfUnit(EditedPump.ImpellerDiameterDisplayUnit); item >= 0) {
        ComboBoxImpellerDiameterUnits->setCurrentIndex(item);
        // Records the diameter list's item as the last one the form chose.
        rememberedDiameterIndex_ = item;
    }
    // Both limit unit labels show the name of the unit the diameters are written in.
    LabelPumpMinDiam->setText(q(unitName(EditedPump.ImpellerDiameterDisplayUnit)));
    LabelPumpMaxDiam->setText(q(unitName(EditedPump.ImpellerDiameterDisplayUnit)));
    --filling_;
    UpdateFormFromPump(EditedPump);
}

void TPumpDataForm::UpdateFormFromPump(TPump &ThePump)
{
    ++filling_;
    // Name and symbol.
    EditPumpName->setText(q(ThePump.Name));
    UpdatePumpImageSymbol(ThePump.PumpImageIndex);
    // Set flow rate, in mass or volume flow as the pump holds it.
    if (ThePump.isSetFlowRateUsingMassFlow())
        RightEditSetFlowRate->setText(q(convertUnitToString(unt_kg_sec, ThePump.SetFlowRateDisplayUnit, 4,
                                                            ThePump.SetFlowRate_kgs)));
    else
        RightEditSetFlowRate->setText(q(convertUnitToString(unt_m3_sec, ThePump.SetFlowRateDisplayUnit, 4,
                                                            ThePump.SetFlowRate_m3s)));
    // Set head increase, from m of water or of fluid to its display unit.
    {
        // The stored head is in m of water or in m of fluid, depending on the pump's flag; the
        // conversion uses this form's atmosphere and density.
        const TUnit from = ThePump.SetFixedHead_Stored_mH2O ? unt_m_H2O : unt_m_hd_fluid;
        const TUnit to = ThePump.SetFixedHeadDisplayUnit;
        double value = 0;
        // If the conversion throws, the raw stored metres are shown unconverted, so the form still
        // fills.
        try {
            value = convertPressure(from, to, ThePump.SetFixedHead_FluidHead_m, atmosphere(), density_);
        } catch (const std::exception &) {
            value = ThePump.SetFixedHead_FluidHead_m;
        }
        // The head is written with the display unit's usual number of decimals.
        RightEditSetFixedHead->setText(q(formatFixed(unitDecimals(to), value)));
    }
    // Speed, preferred operating region and notes.
    RightEditPumpSpeed->setText(QString::number(ThePump.Speed_rpm));
    RightEditPreferredOpRegionFromPercent->setText(QString::number(ThePump.PreferredOpRegionFromPercent));
    RightEditPreferredOpRegionToPercent->setText(QString::number(ThePump.PreferredOpRegionToPercent));
    // Windows line breaks become '\n', and the final character is cut when Notes is non-empty;
    // empty notes are left as they are.
    MemoPumpNotes->setPlainText(q(ThePump.NotesText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).chopped(
        ThePump.Notes.empty() ? 0 : 1));
    // The curve points.
    writeGridRows(ThePump);
    // Impeller diameters in their unit, then the catalogue details.
    const TUnit diameterUnit = ThePump.ImpellerDiameterDisplayUnit;
    if (const int item = PumpDiameterItemOfUnit(diameterUnit); item >= 0) {
        ComboBoxImpellerDiameterUnits->setCurrentIndex(item);
        rememberedDiameterIndex_ = item;
    }
    // The running, minimum and maximum diameters are written with three decimals in the pump's
    // diameter unit.
    RightEditImpellerDiameter->setText(q(convertUnitToString(unt_m, diameterUnit, 3, ThePump.ImpellerDiameter_m)));
    RightEditImpellerDiameterMin->setText(
        q(convertUnitToString(unt_m, diameterUnit, 3, ThePump.PumpImpellerDiameterMin_m)));
    RightEditImpellerDiameterMax->setText(
        q(convertUnitToString(unt_m, diameterUnit, 3, ThePump.PumpImpellerDiameterMax_m)));
    EditPumpCatalog->setText(q(ThePump.PumpCatalog));
    EditPumpManufacturer->setText(q(ThePump.PumpManufacturer));
    EditPumpType->setText(q(ThePump.PumpTypeKind));
    RightEditPumpMotorRpm->setText(QString::number(ThePump.PumpMotorRpm));
    EditPumpSize->setText(q(ThePump.PumpSize));
    RightEditPumpStages->setText(QString::number(ThePump.PumpStages));
    RightEditPumpSpeedMinRpm->setText(QString::number(ThePump.PumpSpeedMinRpm));
    RightEditPumpSpeedMaxRpm->setText(QString::number(ThePump.PumpSpeedMaxRpm));
    // The graph's speed and diameter start at the running ones.
    ThePump.PumpSpeedRpmGraph = ThePump.Speed_rpm;
    ThePump.PumpImpellerDiameterGraph_m = ThePump.ImpellerDiameter_m;
    RightEditPumpSpeedRpmGraph->setText(QString::number(ThePump.Speed_rpm));
    RightEditPumpImpellerDiameterGraph->setText(
        q(convertUnitToString(unt_m, diameterUnit, 3, ThePump.ImpellerDiameter_m)));
    // A pump running on predicted data, or in results mode, cannot edit its base curve.
    if (!ThePump.isRunningOnBaseData() || resultsMode_) {
        StringGridPumpPoints->setEnabled(false);
        setBoxEnabled(RightEditPumpSpeed, false);
        setBoxEnabled(RightEditImpellerDiameter, false);
        ComboBoxImpellerDiameterUnits->setEnabled(false);
        SetLabelOrigCurve(ThePump);
        LabelOrigCurve->show();
        LabelOrigCurveText->show();
    } else {
        // On base data in design mode, the grid, speed, diameter and unit list are enabled only
        // for a set-speed pump.
        const bool speedPump = ThePump.PumpType == PumpFixedSpeed;
        StringGridPumpPoints->setEnabled(speedPump);
        setBoxEnabled(RightEditPumpSpeed, speedPump);
        setBoxEnabled(RightEditImpellerDiameter, speedPump);
        ComboBoxImpellerDiameterUnits->setEnabled(speedPump);
        LabelOrigCurve->hide();
        LabelOrigCurveText->hide();
    }
    // The library and file commands only in design mode.
    setLibraryCommandsEnabled(!resultsMode_);
    RepaintStringGrid();
    --filling_;
}

void TPumpDataForm::SetLabelOrigCurve(const TPump &ThePump)
{
    const TUnit unit = ThePump.ImpellerDiameterDisplayUnit;
    // For example, a base speed of 1450 and a diameter of 0.25 m shown in millimetres reads
    // "Speed: 1450 rpm, Diam: " then 250 to three decimals, a space and the unit's name.
    LabelOrigCurve->setText(QStringLiteral("Speed: ") + QString::number(ThePump.BaseDataSpeed_rpm) +
                            QStringLiteral(" rpm, Diam: ") +
                            q(convertUnitToString(unt_m, unit, 3, ThePump.BaseDataImpellerDiameter_m)) +
                            QStringLiteral(" ") + q(unitName(unit)));
}

// --- pump types and states --------------------------------------------------------

void TPumpDataForm::setCurveControlsEnabled(bool enabled)
{
    // Turns on or off, in one place, everything that belongs to a curve-driven pump: the grid, the
    // graph group, the read-outs, the limits and the Draw and Graph Options menu items.
    StringGridPumpPoints->setEnabled(enabled);
    setBoxEnabled(ComboBoxPumpFlowUnits, enabled);
    setBoxEnabled(ComboBoxPumpHeadUnits, enabled);
    for (QWidget *w : std::initializer_list<QWidget *>{
             GroupBoxPreferredRegion, RightEditPreferredOpRegionFromPercent, RightEditPreferredOpRegionToPercent,
             BitBtnDrawGraph, BitBtnGraphOptions, ButtonCalcCurvePoint, RightEditFlow, RightEditHead,
             GroupBoxPumpGraph, GroupBoxShowPoint, ComboBoxImpellerDiameterUnits, EditPumpCatalog,
             EditPumpManufacturer, EditPumpType, EditPumpSize, RightEditPumpStages, RightEditPumpMotorRpm,
             MemoPumpNotes, UpDownSpeedUp, UpDownSpeedDown, UpDownImpellerDiameterUp, UpDownImpellerDiameterDown})
        w->setEnabled(enabled);
    for (QWidget *w : std::initializer_list<QWidget *>{
             RightEditPumpSpeed, RightEditImpellerDiameter, RightEditImpellerDiameterMin, RightEditImpellerDiameterMax,
             RightEditPumpSpeedMinRpm, RightEditPumpSpeedMaxRpm, RightEditPumpSpeedRpmGraph,
             RightEditPumpImpellerDiameterGraph})
        setBoxEnabled(w, enabled);
    DrawGraph1->setEnabled(enabled);
    GraphOptions1->setEnabled(enabled);
}

void TPumpDataForm::applyTypeEnabling(TPumpType type)
{
    // Only a set-speed pump has curve controls and graph view check boxes; the set-flow and
    // set-head entries follow their own types.
    const bool speed = type == PumpFixedSpeed;
    setCurveControlsEnabled(speed);
    for (QCheckBox *box : {CheckBoxHead, CheckBoxNPSHr, CheckBoxGridLines, CheckBoxPower, CheckBoxPrefOp, CheckBoxEffic})
        box->setEnabled(speed);
    setBoxEnabled(RightEditSetFlowRate, type == PumpFixedFlow);
    setBoxEnabled(ComboBoxSetFlowUnits, type == PumpFixedFlow);
    setBoxEnabled(RightEditSetFixedHead, type == PumpFixedHead);
    setBoxEnabled(ComboBoxSetFixedHeadUnits, type == PumpFixedHead);
    // Checks each of the three buttons explicitly, since they are not auto-exclusive.
    RadioButtonFixedSpeed->setChecked(speed);
    RadioButtonFixedFlow->setChecked(type == PumpFixedFlow);
    RadioButtonFixedHeadRise->setChecked(type == PumpFixedHead);
}

void TPumpDataForm::RadioButtonFixedSpeedClick()
{
    // The type is stored on EditedPump first, because SetPumpStringGridState reads it from there.
    EditedPump.PumpType = PumpFixedSpeed;
    applyTypeEnabling(PumpFixedSpeed);
    SetPumpStringGridState();
    // The old graph is cleared, and a curve is redrawn only when the grid holds points that
    // CheckStringGridValid accepts.
    ClearPumpGraph();
    if (!IsStringGridEmpty()) {
        bool valid = false;
        int firstBlankRow = 0;
        QString message;
        CheckStringGridValid(valid, firstBlankRow, message);
        if (valid)
            DrawGraph1Click();
    }
    RepaintStringGrid();
}

void TPumpDataForm::RadioButtonFixedFlowClick()
{
    // Switching to set flow drops the drawn graph; the grid keeps its values but is disabled
    // through applyTypeEnabling.
    EditedPump.PumpType = PumpFixedFlow;
    applyTypeEnabling(PumpFixedFlow);
    ClearPumpGraph();
    RepaintStringGrid();
}

void TPumpDataForm::RadioButtonFixedHeadRiseClick()
{
    // Switching to set head drops the drawn graph in the same way.
    EditedPump.PumpType = PumpFixedHead;
    applyTypeEnabling(PumpFixedHead);
    ClearPumpGraph();
    RepaintStringGrid();
}

void TPumpDataForm::SetPumpStringGridState()
{
    const bool speedPump = EditedPump.PumpType == PumpFixedSpeed;
    // The pump counts as running on base data only when speed and diameter equal the base values
    // exactly. For example, a speed of 1450 against a base of 1450.5 makes the pump a predicted
    // one.
    if (speedPump && EditedPump.Speed_rpm == EditedPump.BaseDataSpeed_rpm &&
        EditedPump.ImpellerDiameter_m == EditedPump.BaseDataImpellerDiameter_m) {
        EditingBaseData = true;
        StringGridPumpPoints->setEnabled(true);
        BitBtnDrawGraph->setText(QStringLiteral("Draw Graph"));
        BitBtnDrawGraph->setEnabled(true);
        DrawGraph1->setEnabled(true);
        for (QWidget *w : std::initializer_list<QWidget *>{RightEditPumpSpeed, RightEditImpellerDiameter,
                                                            RightEditImpellerDiameterMin, RightEditImpellerDiameterMax,
                                                            RightEditPumpSpeedMinRpm, RightEditPumpSpeedMaxRpm,
                                                            RightEditPumpSpeedRpmGraph,
                                                            RightEditPumpImpellerDiameterGraph})
            setBoxEnabled(w, true);
        for (QWidget *w : std::initializer_list<QWidget *>{ComboBoxImpellerDiameterUnits, UpDownSpeedUp,
                                                            UpDownSpeedDown, UpDownImpellerDiameterUp,
                                                            UpDownImpellerDiameterDown})
            w->setEnabled(true);
        // While the base data is being edited, it is kept equal to the running data.
        EditedPump.CopyBaseDataFromRunningData();
        // Results mode then takes back the commands that base editing enabled.
        if (resultsMode_) {
            BitBtnDrawGraph->setEnabled(false);
            DrawGraph1->setEnabled(false);
            setBoxEnabled(RightEditPumpSpeedRpmGraph, false);
            setBoxEnabled(RightEditPumpImpellerDiameterGraph, false);
            for (QWidget *w : std::initializer_list<QWidget *>{UpDownSpeedUp, UpDownSpeedDown,
                                                                UpDownImpellerDiameterUp, UpDownImpellerDiameterDown})
                w->setEnabled(false);
        }
    } else if (!speedPump) {
        // A non-curve pump has nothing to edit or draw.
        EditingBaseData = false;
        StringGridPumpPoints->setEnabled(false);
        BitBtnDrawGraph->setText(QStringLiteral("Draw Graph"));
        BitBtnDrawGraph->setEnabled(false);
        DrawGraph1->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{RightEditPumpSpeed, RightEditImpellerDiameter,
                                                            ComboBoxImpellerDiameterUnits, RightEditImpellerDiameterMin,
                                                            RightEditImpellerDiameterMax, RightEditPumpSpeedMinRpm,
                                                            RightEditPumpSpeedMaxRpm})
            setBoxEnabled(w, false);
    } else {
        // A set-speed pump on predicted data cannot edit its points directly. The Draw button
        // becomes "Edit Pump Points", while the limits and the graph's speed and diameter stay
        // adjustable.
        EditingBaseData = false;
        StringGridPumpPoints->setEnabled(false);
        BitBtnDrawGraph->setText(QStringLiteral("Edit Pump Points"));
        BitBtnDrawGraph->setEnabled(true);
        DrawGraph1->setEnabled(true);
        setBoxEnabled(RightEditPumpSpeed, false);
        setBoxEnabled(RightEditImpellerDiameter, false);
        ComboBoxImpellerDiameterUnits->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{RightEditImpellerDiameterMin, RightEditImpellerDiameterMax,
                                                            RightEditPumpSpeedMinRpm, RightEditPumpSpeedMaxRpm,
                                                            RightEditPumpSpeedRpmGraph,
                                                            RightEditPumpImpellerDiameterGraph})
            setBoxEnabled(w, true);
        for (QWidget *w : std::initializer_list<QWidget *>{UpDownSpeedUp, UpDownSpeedDown, UpDownImpellerDiameterUp,
                                                            UpDownImpellerDiameterDown})
            w->setEnabled(true);
        if (resultsMode_) {
            BitBtnDrawGraph->setEnabled(false);
            DrawGraph1->setEnabled(false);
            for (QWidget *w : std::initializer_list<QWidget *>{
                     RightEditImpellerDiameterMin, RightEditImpellerDiameterMax, RightEditPumpSpeedMinRpm,
                     RightEditPumpSpeedMaxRpm, RightEditPumpSpeedRpmGraph, RightEditPumpImpellerDiameterGraph})
                setBoxEnabled(w, false);
            for (QWidget *w : std::initializer_list<QWidget *>{UpDownSpeedUp, UpDownSpeedDown,
                                                                UpDownImpellerDiameterUp, UpDownImpellerDiameterDown})
                w->setEnabled(false);
        }
    }
    RepaintStringGrid();
}

void TPumpDataForm::SetPumpToBaseData()
{
    StringGridPumpPoints->setEnabled(true);
    BitBtnDrawGraph->setText(QStringLiteral("Draw Graph"));
    // The running data is reset from the base data and the curves are rebuilt at this pipe's
    // density before the grid is refilled from them.
    EditedPump.CopyRunningDataFromBaseData();
    EditedPump.calcPumpCurves(density_);
    // The graph boxes are written inside the filling span, since their values come from the pump
    // rather than from typing.
    ++filling_;
    RightEditPumpSpeedRpmGraph->setText(QString::number(EditedPump.Speed_rpm));
    RightEditPumpImpellerDiameterGraph->setText(
        q(convertUnitToString(unt_m, EditedPump.ImpellerDiameterDisplayUnit, 3, EditedPump.ImpellerDiameter_m)));
    --filling_;
    bool valid = false;
    UpdateStringGridFromPump(EditedPump, valid);
    // A grid that cannot be filled from the pump triggers a warning. The curves are then cleared
    // and the grid refilled, so it shows the empty state.
    if (valid) {
        DrawGraph1Click();
    } else {
        Dialogs().ShowMessage(TDialogKind::Warning, QStringLiteral("Cannot update pump points grid from current pump "
                                                                   "data.\r\rThe pump points will be reset and "
                                                                   "cleared."),
                              this);
        EditedPump.ClearPumpCurves();
        UpdateStringGridFromPump(EditedPump, valid);
    }
}

void TPumpDataForm::LabelOrigCurveTextClick()
{
    // Results mode ignores the link, since nothing may be edited.
    if (resultsMode_)
        return;
    StringGridPumpPoints->setEnabled(true);
    setBoxEnabled(ComboBoxPumpFlowUnits, true);
    setBoxEnabled(ComboBoxPumpHeadUnits, true);
    RepaintStringGrid();
    // The pump is reset to base data before SetPumpStringGridState runs, so that the state test
    // finds speed and diameter equal to the base and enables base editing.
    SetPumpToBaseData();
    SetPumpStringGridState();
    UpdateFormFromRightEditPumpImpellerDiameterGraph();
    if (BitBtnDrawGraph->isEnabled())
        BitBtnDrawGraph->setFocus();
}

// --- save, clear, delete, close -----------------------------------------------------

void TPumpDataForm::SaveToPipe1Click()
{
    // Outside Open there is no pipe to save to, so the command does nothing.
    if (!network_ || !pipe_)
        return;
    // A refused cell entry stops the save: the person sees the message and
    // the value the cell holds again before anything is stored.
    if (!commitOpenPointEditor())
        return;
    bool refused = false;
    // Each refusal shows its message at once and the checks continue, so every failing rule is
    // reported before the single return below.
    auto refuse = [&](const QString &text) {
        Dialogs().ShowMessage(TDialogKind::Information, text, this);
        refused = true;
    };
    const TConfigOptions &options = network_->ConfigOptions;
    // The pump cannot lie beyond the end of its pipe.
    if (openingDistance_m_ > pipe_->Length_m) {
        const TUnit unit = options.UnitOfLength;
        refuse(QStringLiteral("The distance of the pump from the start of the pipe \rcannot be greater than the length "
                              "of the pipe (") +
               q(convertUnitToString(unt_m, unit, unitDecimals(unit), pipe_->Length_m)) + QStringLiteral(" ") +
               q(unitName(unit)) + QStringLiteral(")"));
    }
    // Its elevation must lie between those of the pipe's ends.
    {
        int fromNodeId = 0, toNodeId = 0;
        network_->GetFromAndToNodeIds(pipeId_, fromNodeId, toNodeId);
        // The check applies only when both end nodes exist. Using min and max handles a pipe
        // running downhill: ends at 10 m and 4 m allow 4 to 10 m.
        if (fromNodeId > 0 && toNodeId > 0) {
            const double start = network_->GetNode(fromNodeId).Elevation_m;
            const double end = network_->GetNode(toNodeId).Elevation_m;
            if (openingElevation_m_ < std::min(start, end) || openingElevation_m_ > std::max(start, end)) {
                const TUnit unit = options.UnitOfElevation;
                refuse(QStringLiteral("The elevation of the pump must be between start and end elevation of the "
                                      "pipe. \r(") +
                       q(convertUnitToString(unt_m, unit, unitDecimals(unit), start)) + QStringLiteral(" ") +
                       q(unitName(unit)) + QStringLiteral(" to ") +
                       q(convertUnitToString(unt_m, unit, unitDecimals(unit), end)) + QStringLiteral(" ") +
                       q(unitName(unit)) + QStringLiteral(")"));
            }
        }
    }
    const TPump &p = EditedPump;
    // Base and running impeller diameters within the pump's limits.
    if (p.PumpImpellerDiameterMin_m > 0 || p.PumpImpellerDiameterMax_m > 0) {
        if (!(p.PumpImpellerDiameterMin_m < p.PumpImpellerDiameterMax_m))
            refuse(QStringLiteral("The pump's Min Impeller Diameter must be less than the Max Impeller Diameter. \r"));
        else if (p.BaseDataImpellerDiameter_m < p.PumpImpellerDiameterMin_m ||
                 p.BaseDataImpellerDiameter_m > p.PumpImpellerDiameterMax_m)
            refuse(QStringLiteral("The Impeller Diameter for the pump's base data must be greater than the Min "
                                  "Impeller size and less than the Max Impeller size. \r"));
        else if (p.ImpellerDiameter_m < p.PumpImpellerDiameterMin_m ||
                 p.ImpellerDiameter_m > p.PumpImpellerDiameterMax_m)
            refuse(QStringLiteral("The pump's running Impeller Diameter must be between the Min Impeller size and "
                                  "the Max Impeller size. \r"));
    }
    // Base and running speeds within the pump's limits.
    if (p.PumpSpeedMinRpm > 0 || p.PumpSpeedMaxRpm > 0) {
        if (p.PumpSpeedMaxRpm < p.PumpSpeedMinRpm)
            refuse(QStringLiteral("The pump's Min Speed must be less than the Max Speed. \r"));
        else if (p.BaseDataSpeed_rpm < p.PumpSpeedMinRpm || p.BaseDataSpeed_rpm > p.PumpSpeedMaxRpm)
            refuse(QStringLiteral("The pump's Base Data Speed must be between the Min and Max Speed.\r"));
        else if (p.Speed_rpm < p.PumpSpeedMinRpm || p.Speed_rpm > p.PumpSpeedMaxRpm)
            refuse(QStringLiteral("The pump's Running Speed must be between the Min and Max Speed.\r"));
    }
    if (refused)
        return;

    // A valid curve, or an empty grid, is saved to the pipe and closes the editor.
    auto writePipe = [this] {
        pipe_->PumpElevation_m = openingElevation_m_;
        pipe_->PumpDistanceFromStartOfPipe_m = 0;
        pipe_->PumpPositionPercentageAlongPipe = 0;
    };
    const bool empty = IsStringGridEmpty();
    bool valid = false;
    int firstBlankRow = 0;
    QString message;
    CheckStringGridValid(valid, firstBlankRow, message);
    if (valid) {
        // Head units past item 3 are pressures, so the curve's head is then stored in m of water;
        // for example, psi.g at index 5 sets the flag.
        EditedPump.PumpPoints.SetHead_Stored_mH2O = ComboBoxPumpHeadUnits->currentIndex() > 3;
        UpdatePumpFromStringGrid(EditedPump, valid);
        // If reading the grid into the pump fails, the editor stays open and nothing is written to
        // the pipe.
        if (!valid)
            return;
        // Base data follows the running data only when the pump runs on base data, and is then put
        // into fluid head or water head to match the running curve's unit.
        EditedPump.CopyBaseDataFromRunningDataOnlyIfRunningOnBaseData();
        EditedPump.ConvertBaseDataTomHeadFluidOrmH2ODependingOnRunningCurveHeadDisplayUnit(density_);
        // From here on, done copies this saved pump back, and Open returns it to the caller.
        SavedPump.CopyPump(EditedPump);
        writePipe();
        savedToPipe_ = true;
        // Only a set-speed pump shown in mass flow gets the notice that its data is stored as
        // volume flow at this pipe's density.
        if (SavedPump.PumpType == PumpFixedSpeed && SavedPump.isPumpCurveShowingInMassFlow()) {
            const TConfigOptions &o = network_->ConfigOptions;
            Dialogs().ShowMessage(
                TDialogKind::Confirmation,
                QStringLiteral("Pump Curve is currently showing in units of mass flow (") +
                    q(unitName(SavedPump.PumpPoints.FlowDisplayUnit)) + QStringLiteral(") ") + QStringLiteral("\r\r") +
                    QStringLiteral("The values will be converted and the pump's data will be stored in equivalent "
                                   "units of volumetric flow, ") +
                    QStringLiteral("based on the current fluid density used in this pipe (") +
                    q(convertUnitToString(unt_kg_m3, o.UnitOfDensity, unitDecimals(o.UnitOfDensity), density_)) +
                    q(unitName(o.UnitOfDensity)) + QStringLiteral(").") + QStringLiteral("\r\r") +
                    QStringLiteral("NOTE: ") + QStringLiteral("\r") +
                    QStringLiteral("If this pump is used on a pipe in a different fluid zone then the base data that "
                                   "is stored in volumetric flow ") +
                    QStringLiteral("will be converted to show the equivalent mass flow for the fluid in that zone. ") +
                    QStringLiteral("\r\r") +
                    QStringLiteral("i.e. if this pump is used in a fluid zone with a different fluid density then the "
                                   "pump curve flow values ") +
                    QStringLiteral("(stored in volumetric flow) will convert to produce different mass flow values "
                                   "depending on the density of that fluid zone.") +
                    QStringLiteral("\r"),
                this);
        }
        done(QDialog::Accepted);
    } else if (empty) {
        writePipe();
        EditedPump.ClearPumpCurves();
        SavedPump.CopyPump(EditedPump);
        savedToPipe_ = true;
        done(QDialog::Accepted);
    } else {
        // A partly filled or invalid grid shows CheckStringGridValid's message and keeps the
        // editor open.
        Dialogs().ShowMessage(TDialogKind::Information, message, this);
    }
}

void TPumpDataForm::BitBtnClearPumpClick()
{
    if (!Dialogs().AskYesNo(TDialogKind::Confirmation,
                            QStringLiteral("Are you sure you wish to clear the pump curve data?\r"), this))
        return;
    // Only the curves are cleared. Name, type and other fields stay, and the form is refilled from
    // the pump.
    EditedPump.ClearPumpCurves();
    UpdateFormFromPump(EditedPump);
}

void TPumpDataForm::BitBtnDeletePumpClick()
{
    if (!Dialogs().AskYesNo(TDialogKind::Confirmation,
                            QStringLiteral("Are you sure you wish to delete the pump \rand all pump data from this "
                                           "pipe?"),
                            this))
        return;
    // The editor closes as rejected. done puts back the opening pump, and Open reports DeletePump
    // so that the caller removes it.
    deleted_ = true;
    done(QDialog::Rejected);
}

// done restores SavedPump, which still holds the opening copy unless a save happened.
void TPumpDataForm::BitBtnCancelPumpClick() { done(QDialog::Rejected); }

// Leaves the enlarged graph; the editor stays open.
void TPumpDataForm::Exit1Click()
{
    // Pending events are handled before the large panel is hidden and the small graph is drawn
    // again.
    QApplication::processEvents();
    Panel2->hide();
    DrawPumpGraphAndCheckData(true);
}

void TPumpDataForm::closeEvent(QCloseEvent *event)
{
    // Design mode asks before closing. An answer of No keeps the editor open, while results mode
    // closes without asking.
    if (!resultsMode_ &&
        !Dialogs().AskYesNo(TDialogKind::Confirmation,
                            QStringLiteral("To save changes you must click Save Pump.\r\rCancel without saving changes?"),
                            this)) {
        event->ignore();
        return;
    }
    event->accept();
    // Routing through done means that closing by the close box also restores SavedPump.
    done(QDialog::Rejected);
}

bool TPumpDataForm::eventFilter(QObject *watched, QEvent *event)
{
    // A release on the link label counts as its click and is consumed. Other events go to the view
    // filter and then to QDialog.
    if (watched == LabelOrigCurveText && event->type() == QEvent::MouseButtonRelease) {
        LabelOrigCurveTextClick();
        return true;
    }
    if (viewEventFilter(watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Escape is the close box's question too.
void TPumpDataForm::reject() { close(); }

void TPumpDataForm::done(int result)
{
    // Every way out passes here, so EditedPump always leaves equal to SavedPump, which holds the
    // opening pump unless a save replaced it.
    EditedPump.CopyPump(SavedPump);
    QDialog::done(result);
}

} // namespace tessaran
