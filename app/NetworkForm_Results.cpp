// Design, results and selection modes, the two floating results keys, the
// colour key drawn for the screen, prints and PDFs, the hover panel and the
// one-line item results of the status bar.
#include "app/NetworkForm.h"

#include "app/Status_Bar.h"
#include "drawing/Canvas_Drawings.h"
#include "drawing/MetaFileDrawing_Class.h"
#include "platform/qt/Qt_Canvas.h"
#include "units/Unit_Format.h"
#include "units/Units.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QStyle>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace tessaran {

namespace {

// Hint colour of the status bar in results and selection modes, and while an open pipe's results
// are shown.
constexpr TColor Yellow = 0x00FFFF;

// Sets the object name and hands the same widget back, so a widget can be created, named and
// stored in one expression.
template <typename Widget> Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(name);
    return widget;
}

// Sets the widget's window role to background and its text to text. Auto-fill is switched on
// because without it Qt does not paint the palette background, and the background colour would not
// show.
void setColours(QWidget *widget, const QColor &background, const QColor &text)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, text);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

// Changes only the text colour, taking it from the application palette's role so it follows the
// current style. The background set by setColours stays as it was.
void setTextColour(QWidget *widget, QPalette::ColorRole role)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, QApplication::palette().color(role));
    widget->setPalette(colours);
}

// The mouse on the key panels: their titles and bodies drag the panel
// about inside the drawing area; the key texts and the colour image open
// the units, labels and colouring choices.
class TKeyPanelMouse : public QObject {
public:
    // Parented to the form, so Qt deletes the filter with it.
    explicit TKeyPanelMouse(TNetworkForm &form) : QObject(&form), form_(form) {}

protected:
    // Clicks on the key text and on the colour image are acted on but return false, so those
    // widgets still receive them. The dialogs open through a zero-delay timer, after the mouse
    // event has finished being delivered. Double clicks on the two titles open the same choices.
    // Every other mouse event on a title or panel drives the drag.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        const QEvent::Type type = event->type();
        if (widget == form_.LabelResultsKey) {
            if (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick)
                QTimer::singleShot(0, &form_, [f = &form_] { f->ChangeUnits1Click(); });
            return false;
        }
        if (widget == form_.ImageResultsColors) {
            if (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick)
                QTimer::singleShot(0, &form_, [f = &form_] { f->ResultsColorsSelect(); });
            return false;
        }
        if (type == QEvent::MouseButtonDblClick) {
            if (widget == form_.LabelresultsKeyTitle)
                QTimer::singleShot(0, &form_, [f = &form_] { f->ChangeUnits1Click(); });
            else if (widget == form_.LabelColorKeyTitle)
                QTimer::singleShot(0, &form_, [f = &form_] { f->ResultsColorsSelect(); });
            return false;
        }
        // The key text and the colour image were dealt with above, so only the two titles and the
        // two panels reach here. The results-key title or panel drags the results key; anything
        // else drags the colour key.
        QWidget *panel = widget == form_.LabelresultsKeyTitle || widget == form_.PanelResultsKey
                             ? form_.PanelResultsKey
                             : form_.PanelResultsColorKey;
        auto *mouse = dynamic_cast<QMouseEvent *>(event);
        // Non-mouse events, such as paint or resize, pass through untouched.
        if (!mouse)
            return false;
        // The offset between the global cursor and the panel's position in its parent stays
        // constant through the drag. Example: a press at global (500, 300) on a panel at (18, -1)
        // gives an offset of (482, 301). A move to (520, 310) then puts the panel at (38, 9).
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            dragging_ = panel;
            grabOffset_ = mouse->globalPosition().toPoint() - panel->pos();
            return true;
        }
        if (type == QEvent::MouseMove && dragging_ == panel && (mouse->buttons() & Qt::LeftButton)) {
            const QWidget *area = panel->parentWidget();
            QPoint to = mouse->globalPosition().toPoint() - grabOffset_;
            // The panel is kept inside its parent area. The max with 0 (and with -1 below) keeps
            // the upper bound from falling under the lower one when the panel is larger than the
            // area. The top limit of -1 is the height at which SetResultsMode places the keys.
            to.setX(std::clamp(to.x(), 0, std::max(0, area->width() - panel->width())));
            to.setY(std::clamp(to.y(), -1, std::max(-1, area->height() - panel->height())));
            panel->move(to);
            return true;
        }
        // A drag may have moved a key onto the invalid-solution banner, so the banner is placed
        // again.
        if (type == QEvent::MouseButtonRelease && dragging_ == panel) {
            dragging_ = nullptr;
            form_.keepInvalidSolutionBannerInSight();
            return true;
        }
        return false;
    }

private:
    TNetworkForm &form_;
    // The panel being dragged, or null; moves and releases over any other panel are ignored.
    QWidget *dragging_ = nullptr;
    QPoint grabOffset_;
};

// The colour item's range, its scale ends and the key title, in the display unit where the item
// has one.
struct TKeyValues {
    double Min = 0, Max = 0, AxisMin = 0, AxisMax = 0;
    std::string Title;
    TResultsColorItemEnum Item = ResultsVelocity;
};

TKeyValues keyValues(const TNetwork &net)
{
    const TConfigOptions &o = net.ConfigOptions;
    TKeyValues k;
    k.Item = o.ResultsColorItem;
    const std::string caption = net.GetResultsColorItemStringsText(k.Item);
    // Total K and Reynolds number are taken without conversion and titled without a unit.
    if (k.Item == ResultsPipeTotalK || k.Item == ResultsPipeReynoldsNumber) {
        k.Min = o.ResultsColorItemMinValue;
        k.Max = o.ResultsColorItemMaxValue;
        k.AxisMin = o.ResultsColorItemAxisMinValue;
        k.AxisMax = o.ResultsColorItemAxisMaxValue;
        k.Title = " Color of " + caption;
        return k;
    }
    // Each value is converted with the fluid zone index stored beside it.
    const TUnit unit = net.GetResultsColorItemUnit(k.Item);
    k.Min = net.GetResultsColorItemConvertedValue(o.ResultsColorItemMinValue, o.ResultsColorItemMinValueFluidZoneIndex);
    k.Max = net.GetResultsColorItemConvertedValue(o.ResultsColorItemMaxValue, o.ResultsColorItemMaxValueFluidZoneIndex);
    k.AxisMin = net.GetResultsColorItemConvertedValue(o.ResultsColorItemAxisMinValue,
                                                      o.ResultsColorItemAxisMinValueFluidZoneIndex);
    k.AxisMax = net.GetResultsColorItemConvertedValue(o.ResultsColorItemAxisMaxValue,
                                                      o.ResultsColorItemAxisMaxValueFluidZoneIndex);
    k.Title = " Color of " + caption + " in " + unitName(unit);
    return k;
}

// The start and width of the coloured part of a bar of full width w.
void colouredPart(const TKeyValues &k, int left, int w, int &x, int &width)
{
    // Maps the range Min..Max onto a bar spanning AxisMin..AxisMax. Example: axis 0..10, Min 2,
    // Max 8, left 25 and w 200 give lo 40 and hi 40, so x 65 and width 120. A zero axis range
    // leaves the whole bar coloured and avoids dividing by zero. Values outside the axis give a
    // start before left or a width beyond w.
    x = left;
    width = w;
    const double range = k.AxisMax - k.AxisMin;
    if (range == 0)
        return;
    const int lo = static_cast<int>(std::lrint((k.Min - k.AxisMin) / range * w));
    const int hi = static_cast<int>(std::lrint((k.AxisMax - k.Max) / range * w));
    x = left + lo;
    width = w - hi - lo;
}

const TFluid &zoneFluid(const TNetwork &net, int zone)
{
    // A zone index below 1 or above MaxFluidZones falls back to zone 1, so index 0 of FluidZones
    // is never read.
    if (zone < 1 || zone > TNetwork::MaxFluidZones)
        zone = 1;
    return net.FluidZones[static_cast<std::size_t>(zone)].Fluid;
}

// "flow unit @ density unit (mass flow unit)" for a liquid; the standard
// flow and the mass flow for a gas with flow; nothing for a gas at rest.
std::string flowPart(const TNetwork &net, const TPipe &pipe)
{
    const TConfigOptions &o = net.ConfigOptions;
    const TFluid &fluid = zoneFluid(net, pipe.FluidZoneIndex);
    const double density = fluid.density_kgs_m3;
    // Mass flow is the uncompressed volume flow times the zone's density, formatted with 4
    // decimals in the mass-flow unit.
    const double massFlow = pipe.FlowUncompressed_m3s * density;
    const std::string mass = convertAndFormatDecimals(unt_kg_sec, o.UnitOfMassFlow, 4, massFlow) + " " +
                             unitName(o.UnitOfMassFlow);
    if (!fluid.FluidIsGas)
        return convertAndFormat(unt_m3_sec, o.UnitOfFlow, pipe.FlowUncompressed_m3s) + " " + unitName(o.UnitOfFlow) +
               " @ " + convertAndFormat(unt_kg_m3, o.UnitOfDensity, density) + " " + unitName(o.UnitOfDensity) +
               " (" + mass + ")";
    // A gas with zero or reverse mass flow gives an empty string. StatusBarShowPipe cuts the last
    // character of a gas result and adds its own "),", so it relies on the string ending in the
    // closing bracket added here.
    if (massFlow <= 0)
        return "";
    return convertFlowUnitToString(unt_kg_sec, o.UnitOfGasFlow, unitDecimals(o.UnitOfGasFlow),
                                   o.GasFlowTemperaturePressureModel, massFlow, density, fluid.pressure_bar_g,
                                   fluid.degrees_K, o.Atmosphere_bar_a) +
           " " + unitName(o.UnitOfGasFlow) + " (" + mass + ")";
}

} // namespace

void TNetworkForm::createResultsKeys()
{
    // One filter serves every key widget. It tells the panels apart by comparing the watched
    // widget with the form's members.
    auto *mouse = windowEventFilter(new TKeyPanelMouse(*this));
    QFont bold = font();
    bold.setBold(true);
    const QString dragHint = "Left Click on the title bar and then drag the window to re-position ";
    // Titles use the highlight colours and carry the filter, which makes them drag handles.
    auto title = [&](QWidget *panel, const char *name, const char *text) {
        auto *label = named(new QLabel(text, panel), name);
        label->setFont(bold);
        label->setToolTip(dragHint);
        setColours(label, QApplication::palette().color(QPalette::Highlight),
                   QApplication::palette().color(QPalette::HighlightedText));
        label->installEventFilter(mouse);
        return label;
    };
    // The keys' small buttons are no wider than their few characters need.
    auto button = [&](QWidget *panel, const char *name, const char *text, const QString &hint) {
        auto *b = named(new QPushButton(text, panel), name);
        b->setToolTip(hint);
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        // Example: a text advance of 8, a margin of 6 and a frame of 1 cap a one-character button
        // at 18 pixels.
        b->setMaximumWidth(b->fontMetrics().horizontalAdvance(b->text()) + margin + 2 * frame + 2);
        b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        return b;
    };

    // Both keys are children of ScrollBox1, so the drag clamp in TKeyPanelMouse keeps them inside
    // its area.
    PanelResultsKey->setParent(ScrollBox1);
    setColours(PanelResultsKey, Qt::white, Qt::black);
    LabelresultsKeyTitle = title(PanelResultsKey, "LabelresultsKeyTitle", " Results Key");
    BitBtnresultsKeyLabel = button(PanelResultsKey, "BitBtnresultsKeyLabel", "L", "Labels");
    LabelResultsKey = named(new QLabel(PanelResultsKey), "LabelResultsKey");
    LabelResultsKey->setToolTip("Click to change the displayed units");
    BitBtnResultsKeyUnits = button(PanelResultsKey, "BitBtnResultsKeyUnits", "U", "Units");
    // The key's text sets the panel's width (UpdatePanelResultsKey), never
    // narrower than the panel has always been.
    auto *resultsKey = new QGridLayout(PanelResultsKey);
    resultsKey->setContentsMargins(0, 0, 2, 2);
    resultsKey->setHorizontalSpacing(4);
    resultsKey->setVerticalSpacing(2);
    // Row 0 is the title across all three columns. Row 1 holds the labels button, the key text and
    // the units button, and the text column takes any spare width.
    resultsKey->addWidget(LabelresultsKeyTitle, 0, 0, 1, 3);
    resultsKey->addWidget(BitBtnresultsKeyLabel, 1, 0);
    resultsKey->addWidget(LabelResultsKey, 1, 1);
    resultsKey->addWidget(BitBtnResultsKeyUnits, 1, 2);
    resultsKey->setColumnStretch(1, 1);
    PanelResultsKey->setMinimumWidth(200);
    PanelResultsKey->adjustSize();
    // The small buttons do not get the filter, so their clicks reach the buttons directly.
    LabelResultsKey->installEventFilter(mouse);
    PanelResultsKey->installEventFilter(mouse);
    connect(BitBtnresultsKeyLabel, &QPushButton::clicked, this, &TNetworkForm::ToolButtonConfigureLabellingClick);
    connect(BitBtnResultsKeyUnits, &QPushButton::clicked, this, &TNetworkForm::ToolButtonConfigureUnitsClick);

    PanelResultsColorKey->setParent(ScrollBox1);
    setColours(PanelResultsColorKey, Qt::white, Qt::black);
    LabelColorKeyTitle = title(PanelResultsColorKey, "LabelColorKeyTitle", "  Results Color Key");
    ImageResultsColors = new QLabel(PanelResultsColorKey);
    ImageResultsColors->setObjectName("ImageResultsColors");
    // The scale is drawn at the label's size: room for its bar and figures.
    ImageResultsColors->setMinimumSize(266, 24);
    ImageResultsColors->setToolTip("Click to change the color key items");
    ImageResultsColors->installEventFilter(mouse);
    const QString bottomHint = "Click to adjust the bottom end of the color range";
    const QString topHint = "Click to adjust the top end of the color range";
    // The arrows sit beside the scale, each pair by the end it moves, no
    // wider than their one character needs.
    Button2 = button(PanelResultsColorKey, "Button2", "<", bottomHint);
    // Button2 and Button1 move the bottom end down and up; Button3 and Button4 do the same for the
    // top end, as their arrows show.
    Button1 = button(PanelResultsColorKey, "Button1", ">", bottomHint);
    Button3 = button(PanelResultsColorKey, "Button3", "<", topHint);
    Button4 = button(PanelResultsColorKey, "Button4", ">", topHint);
    BitBtnResultsColorKey =
        button(PanelResultsColorKey, "BitBtnResultsColorKey", "...", "Click to change the color key items");
    auto *key = new QGridLayout(PanelResultsColorKey);
    key->setContentsMargins(0, 0, 2, 2);
    key->setSpacing(0);
    // The title spans all six columns, and the scale's column takes any spare width.
    key->addWidget(LabelColorKeyTitle, 0, 0, 1, 6);
    key->addWidget(Button2, 1, 0, Qt::AlignBottom);
    key->addWidget(Button1, 1, 1, Qt::AlignBottom);
    key->addWidget(ImageResultsColors, 1, 2);
    key->addWidget(Button3, 1, 3, Qt::AlignBottom);
    key->addWidget(Button4, 1, 4, Qt::AlignBottom);
    key->addWidget(BitBtnResultsColorKey, 1, 5, Qt::AlignBottom);
    key->setColumnStretch(2, 1);
    PanelResultsColorKey->adjustSize();
    PanelResultsColorKey->installEventFilter(mouse);
    connect(Button1, &QPushButton::clicked, this, &TNetworkForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TNetworkForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TNetworkForm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TNetworkForm::Button4Click);
    connect(BitBtnResultsColorKey, &QPushButton::clicked, this, &TNetworkForm::ResultsColorsSelect);
    // The keys stay hidden until SetResultsMode shows them.
    PanelResultsKey->hide();
    PanelResultsColorKey->hide();

    // The hover panel shows data in design mode and results in results mode.
    LabelInfo1->setWordWrap(true);
    LabelInfo1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setColours(PanelResultInfo, Qt::white, Qt::black);
    LabelInfoTitle->setFont(bold);
    setColours(LabelInfoTitle, QApplication::palette().color(QPalette::ToolTipBase),
               QApplication::palette().color(QPalette::ToolTipText));
}

// --- modes ------------------------------------------------------------------------

void TNetworkForm::SetDesignMode()
{
    // The flag is cleared first, so the panel updates and the redraw at the end work in design
    // mode.
    ResultsMode = false;
    if (FormResults)
        FormResults->hide();
    BitBtnCalculate->setText("CALCULATE");
    // Results-only buttons are disabled and the example buttons brought back.
    for (QPushButton *button : {BitBtnResultsTable, BitBtnResultsPDF, BitBtnShowLog})
        button->setEnabled(false);
    PanelInvalidSolution->hide();
    for (QPushButton *button : {BitBtnLoadExamples, BitBtnNextExample}) {
        button->show();
        button->setEnabled(true);
    }
    // Members that may be null are checked. The edit buttons below are looked up by name and
    // skipped when absent.
    for (QToolButton *button :
         {ToolButtonCursorArrow, ToolButtonHand1, ToolButtonTank1, ToolButtonPipeAdd1, ToolButtonJoint1,
          ToolButtonPumpAdd1, ToolButtonFittingsAdd, ToolButtonFlowControlAdd, ToolButtonComponentPressureLossAdd,
          ToolButtonDragNode, ToolButtonSelection, ToolButtonSelection2, ToolButtonDemandPressure,
          ToolButtonDemandFlow, ToolButtonAdjustPipes, ToolButtonAdjustNodes, ToolButtonEditGrid,
          ToolButtonIsometric, ToolButtonClosePipe, ToolButtonText})
        if (button)
            button->setEnabled(true);
    for (const char *name : {"ToolButtonUndo1", "ToolButtonRedo1", "ToolButtonDelete", "ToolButtonCut",
                             "ToolButtonCopy", "ToolButtonPaste", "ToolButtonMirror", "ToolButtonInvert",
                             "ToolButtonZoomSelection"})
        if (auto *button = findChild<QToolButton *>(name))
            button->setEnabled(true);
    if (auto *edit = menuBar()->findChild<QMenu *>("Edit1"))
        edit->menuAction()->setEnabled(true);

    // The cursor goes back to the standard arrow, both on the widget and in the network states.
    NetworkImage->setCursor(Qt::ArrowCursor);
    showToolCursorImage(0);
    DrawingObject = DrawingStandardCursor;
    NetworkStates.DrawingObject = DrawingStandardCursor;
    // The selection and its rectangle are reset, and the reset states are handed to the network
    // through SetSelectedItems.
    NetworkStates.SelectionStatus = 0;
    NetworkStates.SelectionStartX = NetworkStates.SelectionStartY = 0;
    NetworkStates.SelectionEndX = NetworkStates.SelectionEndY = 0;
    if (CurrentNetwork)
        CurrentNetwork->SetSelectedItems(NetworkStates);

    ToolButtonCursorArrow->setChecked(true);
    for (QToolButton *button : {ToolButtonTank1, ToolButtonPipeAdd1, ToolButtonJoint1, ToolButtonPumpAdd1,
                                ToolButtonDragNode, ToolButtonSelection, ToolButtonSelection2,
                                ToolButtonDemandPressure, ToolButtonDemandFlow})
        button->setChecked(false);
    if (auto *button = findChild<QToolButton *>("ToolButtonZoomSelection"))
        button->setChecked(false);

    // Status panel 2 carries the mode hint; panels 1 and 0 are blanked.
    StatusBarHintColor = StatusBarDefaultColor;
    StatusBar1->SetPanelText(2, "Show Info: Left click on an item to show its details in the left hand panel.");
    StatusBar1->SetPanelText(1, " ");
    StatusBar1->SetPanelText(0, " ");

    // The hover panel, both keys and the calculating panel are hidden, and the calculating timer
    // is stopped. The customised report is enabled only in results mode.
    for (QWidget *panel : {PanelResultInfo, PanelResultsKey, PanelResultsColorKey, PanelCalculating})
        panel->hide();
    TimerCalculating->stop();
    CreatePDFCustomizedReport->setEnabled(false);
    PanelTankTypes->hide();
    UpdateDrawingMenuFromNetwork();
    ClickCalculateTextOnOff();
    RefreshScreen(true);
}

void TNetworkForm::SetResultsMode()
{
    ResultsMode = true;
    PanelResultInfo->hide(); // it showed the design's values
    BitBtnCalculate->setText("RE-DESIGN");
    for (QPushButton *button : {BitBtnResultsTable, BitBtnResultsPDF, BitBtnShowLog}) {
        button->show();
        button->setEnabled(true);
    }
    // The example buttons are hidden as well as disabled.
    for (QPushButton *button : {BitBtnNextExample, BitBtnLoadExamples}) {
        button->hide();
        button->setEnabled(false);
    }
    ToolButtonCursorArrow->setChecked(true);
    ToolButtonCursorArrow->setEnabled(true);
    ToolButtonDragNode->setEnabled(true);
    // Editing tools, undo and the clipboard commands are disabled, leaving only the arrow cursor
    // and node dragging usable.
    for (QToolButton *button :
         {ToolButtonTank1, ToolButtonPipeAdd1, ToolButtonJoint1, ToolButtonPumpAdd1, ToolButtonFittingsAdd,
          ToolButtonComponentPressureLossAdd, ToolButtonFlowControlAdd, ToolButtonSelection, ToolButtonSelection2,
          ToolButtonDemandPressure, ToolButtonDemandFlow, ToolButtonAdjustPipes, ToolButtonAdjustNodes,
          ToolButtonEditGrid, ToolButtonIsometric, ToolButtonClosePipe})
        if (button)
            button->setEnabled(false);
    for (const char *name : {"ToolButtonUndo1", "ToolButtonRedo1", "ToolButtonDelete", "ToolButtonCut",
                             "ToolButtonCopy", "ToolButtonPaste", "ToolButtonMirror", "ToolButtonInvert",
                             "ToolButtonZoomSelection"})
        if (auto *button = findChild<QToolButton *>(name))
            button->setEnabled(false);

    NetworkImage->setCursor(Qt::ArrowCursor);
    showToolCursorImage(0);
    DrawingObject = DrawingStandardCursor;
    NetworkStates.DrawingObject = DrawingStandardCursor;

    StatusBarHintColor = Yellow;
    StatusBar1->SetPanelText(2, " RESULTS MODE - Click on Re-Design button to return to edit mode.");

    // The results key is sized by UpdatePanelResultsKey before the colour key is placed 4 pixels
    // to its right, both at y -1. Example: a key 200 pixels wide at x 18 puts the colour key at x
    // 222.
    PanelResultsKey->move(18, -1);
    UpdatePanelResultsKey();
    PanelResultsKey->show();
    PanelResultsKey->raise();
    PanelResultsColorKey->move(PanelResultsKey->x() + PanelResultsKey->width() + 4, -1);
    // The colour key decides its own visibility. The banner is placed only once both keys are in
    // position.
    UpdatePanelResultsColorKey();
    keepInvalidSolutionBannerInSight();
    ClickCalculateTextOnOff(); // the example is solved: the hint goes

    CreatePDFCustomizedReport->setEnabled(true);
    PanelTankTypes->hide();
    UpdateDrawingMenuFromNetwork();
    RefreshScreen(true);
}

void TNetworkForm::SetSelectionMode()
{
    // What overlapped before anything was selected may still overlap when
    // the selection is set down.
    if (CurrentNetwork)
        OverlapsBeforeSelection = drawingOverlaps();
    // The arrow cursor is disabled, so the active selection tool or a right click is the way out.
    ToolButtonCursorArrow->setChecked(false);
    ToolButtonCursorArrow->setEnabled(false);
    for (QToolButton *button :
         {ToolButtonHand1, ToolButtonTank1, ToolButtonPipeAdd1, ToolButtonJoint1, ToolButtonPumpAdd1,
          ToolButtonFittingsAdd, ToolButtonComponentPressureLossAdd, ToolButtonFlowControlAdd, ToolButtonDragNode,
          ToolButtonSelection, ToolButtonSelection2, ToolButtonDemandPressure, ToolButtonDemandFlow, ToolButtonText})
        button->setEnabled(false);
    // The selection tool in use stays a way out: clicked again, it sets the
    // selection down as a right click does.
    (NetworkStates.SelectionStatus == 9 ? ToolButtonSelection2 : ToolButtonSelection)->setEnabled(true);
    // Undo and redo are off while a selection is held, but delete stays available.
    for (const char *name : {"ToolButtonUndo1", "ToolButtonRedo1"})
        if (auto *button = findChild<QToolButton *>(name))
            button->setEnabled(false);
    if (auto *button = findChild<QToolButton *>("ToolButtonDelete"))
        button->setEnabled(true);
    // With SelectionStatus 9, the case named individual here, cut, copy, paste, mirror, invert and
    // zoom to selection are disabled and the arrow cursor is enabled again.
    const bool individual = NetworkStates.SelectionStatus == 9;
    for (const char *name :
         {"ToolButtonCut", "ToolButtonCopy", "ToolButtonPaste", "ToolButtonMirror", "ToolButtonInvert",
          "ToolButtonZoomSelection"})
        if (auto *button = findChild<QToolButton *>(name))
            button->setEnabled(!individual);
    if (individual)
        ToolButtonCursorArrow->setEnabled(true);
    for (QToolButton *button : {ToolButtonAdjustPipes, ToolButtonAdjustNodes})
        if (button)
            button->setEnabled(true);
    for (QToolButton *button : {ToolButtonEditGrid, ToolButtonIsometric, ToolButtonClosePipe})
        if (button)
            button->setEnabled(false);

    NetworkImage->setCursor(Qt::ArrowCursor);
    showToolCursorImage(0);
    DrawingObject = DrawingSelection;
    NetworkStates.DrawingObject = DrawingSelection;
    StatusBarHintColor = Yellow;
    StatusBar1->SetPanelText(
        2, " SELECTION MODE - Left Click and drag to move the selection. Right Click to release.");
    // The keys' contents are refreshed, then both panels are hidden while the selection is held.
    UpdatePanelResultsKey();
    UpdatePanelResultsColorKey();
    PanelResultsKey->hide();
    PanelResultsColorKey->hide();
    RefreshScreen(true);
}

// --- keys ---------------------------------------------------------------------------

void TNetworkForm::UpdatePanelResultsKey()
{
    if (!LabelResultsKey || !CurrentNetwork)
        return;
    setTextColour(LabelresultsKeyTitle, QPalette::HighlightedText);
    const TConfigOptions &o = CurrentNetwork->ConfigOptions;
    std::string key;
    // Each shown result overwrites the key, so the last enabled one wins, in the order flow, mass
    // flow, gas flow, velocity, pressure drop. With flow and velocity both shown, the key names
    // velocity. With none shown, the label keeps its previous text.
    if (o.ShowPipeFlowRate)
        key = "f = flow in " + unitPlainName(o.UnitOfFlow);
    if (o.ShowPipeMassFlowRate)
        key = "mf = flow in " + unitPlainName(o.UnitOfMassFlow);
    if (o.ShowPipeGasFlowRate)
        key = "gf = flow in " + unitPlainName(o.UnitOfGasFlow);
    if (o.ShowPipeVelocity)
        key = "v = velocity in " + unitPlainName(o.UnitOfVelocity);
    if (o.ShowPipePressureLoss)
        key = "dP = pressure drop in " + unitPlainName(o.UnitOfPressureLoss);
    if (!key.empty())
        LabelResultsKey->setText(QString::fromStdString(key));
    // adjustSize fits the panel to the new text before the overlap check. QRect::right() is x +
    // width - 1, so right() + 5 leaves the same 4-pixel gap that SetResultsMode uses. A colour key
    // lying left of the results key is never moved.
    PanelResultsKey->adjustSize();
    // A key widened by a longer unit moves the colour key on beside it
    // rather than covering it.
    if (PanelResultsColorKey->x() >= PanelResultsKey->x() &&
        PanelResultsKey->geometry().intersects(PanelResultsColorKey->geometry()))
        PanelResultsColorKey->move(PanelResultsKey->geometry().right() + 5, PanelResultsColorKey->y());
}

void TNetworkForm::UpdatePanelResultsColorKey()
{
    if (!LabelColorKeyTitle || !CurrentNetwork)
        return;
    setTextColour(LabelColorKeyTitle, QPalette::HighlightedText);
    // In design mode the colour key is hidden and not drawn.
    if (!ResultsMode) {
        PanelResultsColorKey->hide();
        return;
    }
    // The scale is drawn into an image of the label's current size and set as its pixmap. The
    // panel then shows only if results colouring is switched on.
    QImage image(ImageResultsColors->size(), QImage::Format_RGB32);
    DrawResultsColorKey(image, 7, 0x000000, 0x808080, 3);
    ImageResultsColors->setPixmap(QPixmap::fromImage(image));
    LabelColorKeyTitle->setText(QString::fromStdString(keyValues(*CurrentNetwork).Title));
    PanelResultsColorKey->setVisible(CurrentNetwork->ConfigOptions.UseResultsColors);
    if (PanelResultsColorKey->isVisible())
        PanelResultsColorKey->raise();
    keepInvalidSolutionBannerInSight();
}

void TNetworkForm::keepInvalidSolutionBannerInSight()
{
    // A hidden banner is left where it is.
    if (!PanelInvalidSolution || PanelInvalidSolution->isHidden())
        return;
    // The warning goes below whichever key panel it would meet and stays on
    // top: an invalid solution is never shown without it.
    QRect banner(QPoint(0, 0), PanelInvalidSolution->size());
    // The banner starts at the top left and drops below any visible key it meets. Two passes are
    // made because dropping below the colour key, which is checked second, can land it on the
    // results key. Example: a results key from y -1 to 58 that overlaps the banner sends it to y
    // 61.
    for (int pass = 0; pass < 2; ++pass)
        for (QWidget *key : {PanelResultsKey, PanelResultsColorKey})
            if (key && !key->isHidden() && key->geometry().intersects(banner))
                banner.moveTop(key->geometry().bottom() + 3);
    PanelInvalidSolution->move(banner.topLeft());
    PanelInvalidSolution->raise();
}

// Draws the colour key for the on-screen label: a white background, then the gradient over the
// coloured part of a bar inset 25 pixels from each side, then the scale along yMid. Example: a 266
// by 24 image gives w 216 and yMid 10. The scale uses 0 decimals for Reynolds number and 1
// otherwise.
void TNetworkForm::DrawResultsColorKey(QImage &Image, int TextSize, TColor TextColor, TColor AxisColor,
                                       int TickLength)
{
    if (Image.isNull() || !CurrentNetwork)
        return;
    const TKeyValues k = keyValues(*CurrentNetwork);
    const TConfigOptions &o = CurrentNetwork->ConfigOptions;
    const int W = Image.width();
    const int H = Image.height();
    const int w = W - 50;
    const int yMid = static_cast<int>(std::trunc((H - 4) / 2.0));
    TQtCanvas canvas(&Image);
    DrawStyledRectangle(canvas, 0, 0, W, H, 0xFFFFFF, TPenStyle::psSolid, TBrushStyle::bsSolid);
    int x = 25, width = w;
    colouredPart(k, 25, w, x, width);
    DrawThreeColorGradientBar(canvas, x, 0, width, yMid, o.ResultsColor1, o.ResultsColor2, o.ResultsColor3);
    DrawColorKeyScale(canvas, 25, yMid, w + 26, yMid, k.AxisMin, k.AxisMax,
                      k.Item == ResultsPipeReynoldsNumber ? 0 : 1, 5, "", 0, AxisColor, AxisColor, TickLength,
                      TextColor, TextSize, true);
}

// Larger scales get fewer decimals: an AxisMax of 250 gives 1, 5 gives 3, and 0.5 or any negative
// value gives 4. Reynolds number always gets 0.
int TNetworkForm::ColorKeyDecimals(TResultsColorItemEnum Item, double AxisMax)
{
    if (Item == ResultsPipeReynoldsNumber || AxisMax >= 1000)
        return 0;
    if (AxisMax >= 100)
        return 1;
    if (AxisMax >= 10)
        return 2;
    if (AxisMax >= 1)
        return 3;
    return 4;
}

// Draws the key onto a print or PDF canvas inside the given box, framed without fill. The side
// margin is 10% of the box width but at least 40 units. A box 1000 wide gives a margin of 100 and
// a bar 800 wide from X1 + 100. A box 300 wide gives a margin of 40 and a bar 220 wide.
void TNetworkForm::UpdateResultsColorKeyOnCanvas(TCanvas &Canvas, int X1, int Y1, int X2, int Y2, int TextSize,
                                                 TColor TextColor, TColor AxisColor, int TickLength)
{
    if (!CurrentNetwork)
        return;
    const TKeyValues k = keyValues(*CurrentNetwork);
    const TConfigOptions &o = CurrentNetwork->ConfigOptions;
    DrawStyledRectangle(Canvas, X1, Y1, X2, Y2, 0x000000, TPenStyle::psSolid, TBrushStyle::bsClear);
    const int m = std::max(40, static_cast<int>(std::trunc((X2 - X1) * 0.1)));
    const int left = X1 + m;
    const int w = (X2 - m) - left;
    const int yMid = static_cast<int>(std::trunc((Y2 - Y1) / 2.0));
    int x = left, width = w;
    colouredPart(k, left, w, x, width);
    DrawThreeColorGradientBar(Canvas, x, Y1 + 4, width, yMid, o.ResultsColor1, o.ResultsColor2, o.ResultsColor3);
    // Unlike the on-screen key, the decimals follow the axis maximum through ColorKeyDecimals.
    DrawColorKeyScale(Canvas, left, yMid, left + w, yMid, k.AxisMin, k.AxisMax, ColorKeyDecimals(k.Item, k.AxisMax),
                      5, "", 0, AxisColor, AxisColor, TickLength, TextColor, TextSize, true);
    Canvas.Pen.Color = 0x000000;
    Canvas.Pen.Width = 1;
    // The title is written 4 in from the bar's left end and 4 below the box top.
    DrawCanvasText(Canvas, left + 4, Y1 + 4, k.Title, 0x000000, TextSize);
}

namespace {

// Refreshes both key panels, rebuilds the metafile from the network and repaints the image at the
// stored offsets. CurrentNetwork must not be null.
void redrawAfterKeyChange(TNetworkForm &form)
{
    form.UpdatePanelResultsKey();
    form.UpdatePanelResultsColorKey();
    form.MetaFileDrawing->DrawMetaFileFromNetwork(*form.CurrentNetwork, form.NetworkStates, form.ResultsMode, true,
                                                  false, 0, true);
    form.DrawNetworkImageFromMetaFileAutomatic(form.MetaFileOffsetX, form.MetaFileOffsetY);
    form.NetworkImage->repaint();
}

} // namespace

// The ends of the coloured range move in steps of a twentieth of the scale;
// each stays on the scale and a step away from the other end.
void TNetworkForm::Button2Click()
{
    TConfigOptions &o = CurrentNetwork->ConfigOptions;
    // The step comes from the stored scale ends, in the same terms as the stored range. Example:
    // an axis of 0..100 gives a step of 5, and a minimum of 3 drops to 0, not -2.
    const double step = 0.05 * (o.ResultsColorItemAxisMaxValue - o.ResultsColorItemAxisMinValue);
    o.ResultsColorItemMinValue = std::max(o.ResultsColorItemMinValue - step, o.ResultsColorItemAxisMinValue);
    redrawAfterKeyChange(*this);
}

void TNetworkForm::Button1Click()
{
    TConfigOptions &o = CurrentNetwork->ConfigOptions;
    const double step = 0.05 * (o.ResultsColorItemAxisMaxValue - o.ResultsColorItemAxisMinValue);
    // The minimum rises by a step but stops a step below both the scale's top and the current
    // maximum. The outer max means an end already past that limit is not pulled back down.
    // Example: with axis 0..100 and maximum 50, a minimum of 44 becomes 45 and a minimum of 46
    // stays 46.
    const double limit =
        std::min(o.ResultsColorItemAxisMaxValue - step, o.ResultsColorItemMaxValue - step);
    const double raised = std::min(o.ResultsColorItemMinValue + step, limit);
    o.ResultsColorItemMinValue = std::max(o.ResultsColorItemMinValue, raised);
    redrawAfterKeyChange(*this);
}

void TNetworkForm::Button3Click()
{
    TConfigOptions &o = CurrentNetwork->ConfigOptions;
    const double step = 0.05 * (o.ResultsColorItemAxisMaxValue - o.ResultsColorItemAxisMinValue);
    // The maximum falls by a step but stays a step above both the scale's bottom and the current
    // minimum, and it is never raised. Example: with axis 0..100 and minimum 20, a maximum of 27
    // becomes 25.
    const double limit =
        std::max(o.ResultsColorItemAxisMinValue + step, o.ResultsColorItemMinValue + step);
    const double lowered = std::max(o.ResultsColorItemMaxValue - step, limit);
    o.ResultsColorItemMaxValue = std::min(o.ResultsColorItemMaxValue, lowered);
    redrawAfterKeyChange(*this);
}

void TNetworkForm::Button4Click()
{
    TConfigOptions &o = CurrentNetwork->ConfigOptions;
    const double step = 0.05 * (o.ResultsColorItemAxisMaxValue - o.ResultsColorItemAxisMinValue);
    // The maximum rises by a step, at most to the scale's top.
    o.ResultsColorItemMaxValue = std::min(o.ResultsColorItemMaxValue + step, o.ResultsColorItemAxisMaxValue);
    redrawAfterKeyChange(*this);
}

void TNetworkForm::ResultsColorsSelect()
{
    // Marks the system changed, then opens the results page of the options. Afterwards it
    // refreshes the engine display, the selected node's and pipe's panels, the keys, the drawing
    // and the results sheet so they show the new choices. CurrentNetwork must not be null.
    NetworkStates.SystemUpdatedSinceLoad = true;
    OpenConfigForm(ConfigResults, CurrentNetwork->ConfigOptions, *CurrentNetwork, ResultsMode, false);
    StatusBarShowCalculationEngine();
    UpdatePanelsNode(NetworkStates.CurrentNodeIdSelected, false);
    UpdatePanelsPipe(NetworkStates.CurrentPipeIdSelected, false);
    redrawAfterKeyChange(*this);
    ResultsSheetShowSelected();
}

void TNetworkForm::BitBtnResultsTableClick()
{
    // Works only in results mode. The 300 ms sleep blocks the GUI thread before the screen is
    // refreshed.
    if (!ResultsMode)
        return;
    ShowResultsSheet();
    QThread::msleep(300);
    RefreshScreen(true);
}

// --- hover panel --------------------------------------------------------------------

namespace {

void fillHoverPanel(TNetworkForm &form, const std::string &title, const std::string &text)
{
    form.LabelInfoTitle->setText(QString::fromStdString(title));
    // Carriage returns become line feeds so QLabel breaks the lines. The label's height is then
    // set to its word-wrapped height at the current width, at least 16.
    form.LabelInfo1->setText(QString::fromStdString(text).replace('\r', '\n'));
    const int width = form.LabelInfo1->width();
    form.LabelInfo1->resize(width, std::max(16, form.LabelInfo1->heightForWidth(width)));
}

} // namespace

void TNetworkForm::UpdatePanelResultNodeInfo(int NodeId)
{
    // Titled with the node's id and name; the text comes from the network for the current mode.
    fillHoverPanel(*this, "   Node " + std::to_string(NodeId) + " (" + CurrentNetwork->GetNode(NodeId).Name + ")",
                   CurrentNetwork->PopulateStringNodeResultsInfo(NodeId, ResultsMode));
}

void TNetworkForm::UpdatePanelResultPipeInfo(int PipeId)
{
    fillHoverPanel(*this, "   Pipe " + std::to_string(PipeId) + " (" + CurrentNetwork->GetPipe(PipeId).Name + ")",
                   CurrentNetwork->PopulateStringPipeResultsInfo(PipeId, ResultsMode));
}

// --- item results in the status bar -------------------------------------------------

namespace {

// Runs a composer of the status text; a failure blanks the panel.
template <typename Compose> void showItemText(TNetworkForm &form, Compose compose, bool blankGrid = false)
{
    // Exceptions from the composer are caught here, so a failed lookup or conversion leaves status
    // panel 2 blank. blankGrid also blanks panel 1. The bar is repainted at once either way.
    try {
        const std::string text = compose();
        form.StatusBar1->SetPanelText(2, QString::fromStdString(text));
    } catch (const std::exception &) {
        form.StatusBar1->SetPanelText(2, " ");
        if (blankGrid)
            form.StatusBar1->SetPanelText(1, " ");
    }
    form.StatusBar1->repaint();
}

} // namespace

void TNetworkForm::StatusBarShowPipe(int PipeId)
{
    // The hint colour and text are reset first, so an invalid id or a missing network leaves a
    // blank panel in the default colour.
    StatusBarHintColor = StatusBarDefaultColor;
    StatusBar1->SetPanelText(2, " ");
    if (PipeId <= 0 || !CurrentNetwork) {
        StatusBar1->repaint();
        return;
    }
    showItemText(
        *this,
        [&]() -> std::string {
            const TNetwork &net = *CurrentNetwork;
            const std::string id = std::to_string(PipeId);
            // A closed pipe gets only a short notice and keeps the default colour.
            if (net.IsPipeClosed(PipeId))
                return " Pipe " + id + " is closed.";
            StatusBarHintColor = Yellow;
            const TConfigOptions &o = net.ConfigOptions;
            const TPipe &pipe = net.GetPipe(PipeId);
            const TFluid &fluid = zoneFluid(net, pipe.FluidZoneIndex);
            int from = 0, to = 0;
            net.GetFromAndToNodeIds(PipeId, from, to);
            // This is the from-node's pressure minus the to-node's, shown in the pressure unit
            // with zero atmosphere. For a liquid it is also shown in the pressure-loss unit.
            const double dp = net.GetNode(from).Pressure_Bar_g - net.GetNode(to).Pressure_Bar_g;
            std::string text = " Pipe " + id + ", " + pipe.Name + ", dP " +
                               convertPressureAndFormat(unt_Bar_G, o.UnitOfPressure, dp, 0, fluid.density_kgs_m3) +
                               " " + unitPlainName(o.UnitOfPressure) + " ";
            if (!fluid.FluidIsGas)
                text += "(" +
                        convertPressureAndFormat(unt_Bar_G, o.UnitOfPressureLoss, dp, 0, fluid.density_kgs_m3) +
                        " " + unitName(o.UnitOfPressureLoss) + ") ";
            text += "at Flow ";
            if (!fluid.FluidIsGas) {
                text += flowPart(net, pipe) + ", Velocity " +
                        convertAndFormat(unt_m_Sec, o.UnitOfVelocity, pipe.Velocity_ms) + " " +
                        unitName(o.UnitOfVelocity);
            } else if (pipe.FlowUncompressed_m3s * fluid.density_kgs_m3 > 0) {
                double entry = 0, exit = 0, exitFlow = 0;
                net.GetGasFlowEntryAndExitVelocity_ms(PipeId, entry, exit, exitFlow);
                const std::string gas = flowPart(net, pipe);
                text += gas.substr(0, gas.size() - 1) + "), " + "vEntry " +
                        convertAndFormat(unt_m_Sec, o.UnitOfVelocity, entry) + " " + unitName(o.UnitOfVelocity) +
                        ", " + "vExit " + convertAndFormat(unt_m_Sec, o.UnitOfVelocity, exit) + " " +
                        unitName(o.UnitOfVelocity);
            }
            return text;
        },
        true);
}

void TNetworkForm::StatusBarShowNode(int NodeId)
{
    // An invalid id or a missing network leaves the bar unchanged.
    if (NodeId <= 0 || !CurrentNetwork)
        return;
    showItemText(*this, [&]() -> std::string {
        const TNetwork &net = *CurrentNetwork;
        const TConfigOptions &o = net.ConfigOptions;
        const TNode &node = net.GetNode(NodeId);
        const TFluid &fluid = zoneFluid(net, net.GetNodeFluidZoneIndex(NodeId));
        std::string text = " Node " + std::to_string(NodeId) + ", " + node.Name + ", ";
        // Only joints, tanks and demand-pressure nodes get a type word.
        switch (node.NodeType) {
        case Joint: text += "Join Point, "; break;
        case Tank: text += "Tank, "; break;
        case EndPressure: text += "Demand Pressure, "; break;
        default: break;
        }
        // The node pressure is converted with the configured atmosphere and the density of the
        // node's zone fluid.
        return text +
               convertPressureAndFormat(unt_Bar_G, o.UnitOfPressure, node.Pressure_Bar_g, o.Atmosphere_bar_a,
                                        fluid.density_kgs_m3) +
               " " + unitName(o.UnitOfPressure) + " at " + convertAndFormat(unt_m, o.UnitOfElevation, node.Elevation_m) +
               unitName(o.UnitOfElevation) + " elevation";
    });
}

namespace {
// A pressure loss across an item of a pipe, in the surface-pressure unit
// with its name, for the pipe's own fluid.
std::string pipeLossText(const TNetwork &net, const TPipe &pipe, double mHd)
{
    // mHd is head in metres of the pipe's fluid, converted to the surface-pressure unit with that
    // fluid's density.
    const TConfigOptions &o = net.ConfigOptions;
    return convertPressureAndFormat(unt_m_hd_fluid, o.UnitOfSurfacePressure, mHd, o.Atmosphere_bar_a,
                                    zoneFluid(net, pipe.FluidZoneIndex).density_kgs_m3) +
           " " + unitPlainName(o.UnitOfSurfacePressure);
}
} // namespace

void TNetworkForm::StatusBarShowPump(int PipeId)
{
    // Pump results show only in results mode.
    if (PipeId <= 0 || !ResultsMode || !CurrentNetwork)
        return;
    showItemText(*this, [&]() -> std::string {
        const TNetwork &net = *CurrentNetwork;
        const TConfigOptions &o = net.ConfigOptions;
        const TPipe &pipe = net.GetPipe(PipeId);
        const double density = zoneFluid(net, pipe.FluidZoneIndex).density_kgs_m3;
        const double atmosphere = o.Atmosphere_bar_a;
        auto head = [&](double mHd, TUnit unit) {
            return convertPressureAndFormat(unt_m_hd_fluid, unit, mHd, atmosphere, density);
        };
        // The name is prefixed with a space and cut to 21 characters, that space included.
        const std::string name = (" " + pipe.Pump.Name).substr(0, 21);
        std::string text = name + ", Flow " + flowPart(net, pipe) + ", Head " +
                           head(pipe.Pump_mHd_Fluid, o.UnitOfPressureLoss) + " " + unitPlainName(o.UnitOfPressureLoss) +
                           ", Suction Pressure " + head(net.GetPumpSuctionPressure_mFluid(PipeId), o.UnitOfPressure) +
                           " " + unitName(o.UnitOfPressure) + ", NPSHa " +
                           head(net.GetPumpNPSHa_mFluid(PipeId), o.UnitOfPressureLoss) + " " +
                           unitPlainName(o.UnitOfPressureLoss);
        // The required NPSH is appended only when the pump gives a positive value at the pipe's
        // flow.
        const double npshr = pipe.Pump.calcPumpNPSHr_mHd_Fluid(pipe.FlowUncompressed_m3s, density);
        if (npshr > 0)
            text += ", NSPHr " + head(npshr, o.UnitOfPressureLoss) + " " + unitPlainName(o.UnitOfPressureLoss);
        return text;
    });
}

void TNetworkForm::StatusBarShowFitting(int PipeId)
{
    if (PipeId <= 0 || !CurrentNetwork)
        return;
    showItemText(*this, [&]() -> std::string {
        const TNetwork &net = *CurrentNetwork;
        const TPipe &pipe = net.GetPipe(PipeId);
        // The pipe's entry and exit fitting losses, both in the surface-pressure unit.
        return " Pipe " + std::to_string(PipeId) +
               ", Entry Fittings Loss = " + pipeLossText(net, pipe, pipe.EntryFittingsLoss_mHd_Fluid) +
               ", Exit Fittings Loss = " + pipeLossText(net, pipe, pipe.ExitFittingsLoss_mHd_Fluid);
    });
}

void TNetworkForm::StatusBarShowComponent(int PipeId)
{
    if (PipeId <= 0 || !CurrentNetwork)
        return;
    showItemText(*this, [&]() -> std::string {
        const TNetwork &net = *CurrentNetwork;
        const TPipe &pipe = net.GetPipe(PipeId);
        return " Component on Pipe " + std::to_string(PipeId) + ", " + pipe.ComponentPressure.Name + ", dP " +
               pipeLossText(net, pipe, pipe.ComponentPressureLoss_mHd_Fluid);
    });
}

void TNetworkForm::StatusBarShowFlowControl(int PipeId)
{
    if (PipeId <= 0 || !CurrentNetwork)
        return;
    showItemText(*this, [&]() -> std::string {
        const TNetwork &net = *CurrentNetwork;
        const TConfigOptions &o = net.ConfigOptions;
        const TPipe &pipe = net.GetPipe(PipeId);
        const TFlowControl &valve = pipe.FlowControl;
        const std::string id = std::to_string(PipeId);
        std::string text;
        // A flow control valve is named as such. Any other control type is titled PRV when it is
        // one and BPV otherwise, followed by its regulated pressure.
        if (valve.ControlType == FCV) {
            text = "Flow Control on Pipe " + id + ", " + valve.Name + ", ";
        } else {
            text = std::string(valve.ControlType == PRV ? " PRV @ " : " BPV @ ") +
                   convertUnitToString(unt_Bar_G, o.UnitOfSurfacePressure, unitDecimals(o.UnitOfSurfacePressure),
                                       valve.RegulatedPressure_Bar_g) +
                   unitName(o.UnitOfSurfacePressure) + " on Pipe " + id + ", " + valve.Name + ", ";
        }
        // Every control type ends with the valve's pressure loss and the pipe's flow.
        return text + "Valve dP " + pipeLossText(net, pipe, pipe.FlowControlLoss_mHd_Fluid) + ", Flow " +
               flowPart(net, pipe);
    });
}

} // namespace tessaran
