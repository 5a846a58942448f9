// The pump editor's commands around its chart: the graph options panel with
// its colours, "Save" and "Cancel", the preferred-region boxes, the point
// read-out, the large view with its live read-out and magnifier, picking a
// predicted point, the fade bars, the traced image and logo imports and
// copying the chart to the clipboard.

#include "pumps/Pump_Data_Form.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

#include "network/Network_Class.h"
#include "platform/qt/Window_Fit.h"
#include "platform/Bitmap.h"
#include "platform/Picture_Budget.h"
#include "platform/qt/Picture_File.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Named_Widget.h"
#include "pumps/Image_Box.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {

namespace {

// Lays out and wires the pump editor's chart controls and handles their commands. Controls on the
// graph options panel write into EditedPump.PumpGraphOptions as they change, and GraphOptionsPump
// holds the snapshot that Cancel copies back. The counter filling_ is raised around each change
// the form makes itself, so the change handlers skip it. The read-out turns a typed flow or head
// into the other quantity, efficiency, NPSHr and power through the fitted curves. The large view
// keeps ImageSaved, a copy of its picture from which the magnifier redraws on each pointer move.
// That copy is refreshed when the view opens, when the magnifier is switched on and when its fade
// bar moves.
QString q(const std::string &text) { return QString::fromStdString(text); }

// TColor is 0x00BBGGRR.
QColor ToQColor(TColor colour)
{
    // Example: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// The inverse of ToQColor; alpha is dropped and the top byte stays zero.
TColor FromQColor(const QColor &colour)
{
    return static_cast<TColor>(colour.red()) | (static_cast<TColor>(colour.green()) << 8) |
           (static_cast<TColor>(colour.blue()) << 16);
}

// FlowConvert and FlowText pass the same fixed standard-condition arguments, so a flow converted
// by one and formatted by the other agree. FlowText uses the target unit's usual number of
// decimals.
double FlowConvert(TUnit from, TUnit to, double value, double density)
{
    return convertFlowUnit(from, to, std_15degC_101325Pa, value, density, 0, 288.15, 1.01325);
}

std::string FlowText(TUnit to, double flow_m3s, double density)
{
    return convertFlowUnitToString(unt_m3_sec, to, unitDecimals(to), std_15degC_101325Pa, flow_m3s, density, 0,
                                   288.15, 1.01325);
}

} // namespace

// --- building ---------------------------------------------------------------------

void TPumpDataForm::buildViewControls()
{
    // The read-out: the headers above their values.
    QWidget *s = GroupBoxShowPoint;
    // Headers go in row 0 and values in row 1. Column 2 holds only the calculate button beside the
    // head value, and the three result columns share any spare width equally.
    auto *readOut = new QGridLayout(s);
    readOut->setContentsMargins(6, 4, 6, 4);
    readOut->setHorizontalSpacing(6);
    readOut->setVerticalSpacing(1);
    LabelHeaderPower = Named<QLabel>("LabelHeaderPower", QStringLiteral("Power"), s);
    readOut->addWidget(LabelShowFlow, 0, 0);
    readOut->addWidget(RightEditFlow, 1, 0);
    readOut->addWidget(LabelShowHead, 0, 1);
    readOut->addWidget(RightEditHead, 1, 1);
    readOut->addWidget(ButtonCalcCurvePoint, 1, 2);
    readOut->addWidget(new QLabel(QStringLiteral("Effic.%"), s), 0, 3);
    readOut->addWidget(new QLabel(QStringLiteral("NPSHr"), s), 0, 4);
    readOut->addWidget(LabelHeaderPower, 0, 5);
    readOut->addWidget(LabelShowEffic, 1, 3);
    readOut->addWidget(LabelShowNPSHr, 1, 4);
    readOut->addWidget(LabelShowPower, 1, 5);
    for (int column : {3, 4, 5})
        readOut->setColumnStretch(column, 1);

    ImagePumpCurve->installEventFilter(this);
    BitBtnEnlargeGraph->setToolTip(QStringLiteral("Expand graph to show in full window"));
    BitBtnAddLogo->setToolTip(QStringLiteral("Add Logo Image to Pump Graph"));
    GroupBoxImageOpacity2->setTitle(QStringLiteral("Fade Imported Image"));
    TrackBarImageOpacity2 = Named<QSlider>("TrackBarImageOpacity2", Qt::Horizontal, GroupBoxImageOpacity2);
    // The 0..100 range is stored unchanged as PumpSheetOpacity.
    TrackBarImageOpacity2->setRange(0, 100);
    {
        auto *fade = new QVBoxLayout(GroupBoxImageOpacity2);
        fade->setContentsMargins(4, 0, 4, 2);
        fade->addWidget(TrackBarImageOpacity2);
    }

    QWidget *p = Panel2;
    // BitBtn1 closes the large view through Exit1Click, and BitBtn2 switches the magnifier.
    BitBtn1 = Named<QPushButton>("BitBtn1", QStringLiteral("Close"), p);
    BitBtn2 = Named<QPushButton>("BitBtn2", QStringLiteral("Magnify Off"), p);
    // Not auto-default, so Enter does not press them just because they have focus.
    for (QPushButton *b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);
    LabelSpeedLargeGraph = Named<QLabel>("LabelSpeedLargeGraph", p);
    LabelDiameterLargeGraph = Named<QLabel>("LabelDiameterLargeGraph", p);
    LabelFlow = Named<QLabel>("LabelFlow", QStringLiteral("Flow ="), p);
    LabelHead = Named<QLabel>("LabelHead", QStringLiteral("Head  ="), p);
    GroupBoxImageOpacity->setTitle(QStringLiteral("Fade Imported Image"));
    TrackBarImageOpacity = Named<QSlider>("TrackBarImageOpacity", Qt::Horizontal, GroupBoxImageOpacity);
    // Same 0..100 opacity scale as the bar beside the small graph; both bars write the same field.
    TrackBarImageOpacity->setRange(0, 100);
    {
        auto *fade = new QVBoxLayout(GroupBoxImageOpacity);
        fade->setContentsMargins(4, 0, 4, 2);
        fade->addWidget(TrackBarImageOpacity);
        // The read-out of the pointer's flow and head, as wide as its
        // longest figures so that the row does not jump as they change.
        for (QLabel *label : {LabelFlow, LabelHead})
            label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("Head  = 000000.000 ft Fluid")));
        auto *readings = new QVBoxLayout;
        readings->setSpacing(0);
        readings->addWidget(LabelFlow);
        readings->addWidget(LabelHead);
        auto *top = new QHBoxLayout;
        top->setSpacing(4);
        top->addWidget(LabelSpeedLargeGraph);
        top->addWidget(UpDownSpeedLargeGraphUp);
        top->addWidget(UpDownSpeedLargeGraphDown);
        top->addSpacing(12);
        top->addWidget(LabelDiameterLargeGraph);
        top->addWidget(UpDownImpellerDiameterLargeGraphUp);
        top->addWidget(UpDownImpellerDiameterLargeGraphDown);
        top->addSpacing(12);
        top->addLayout(readings);
        top->addWidget(GroupBoxImageOpacity);
        top->addStretch(1);
        top->addWidget(BitBtn2);
        top->addWidget(BitBtn1);
        // Thin margins above and below: the large graph fills the height
        // of a 720 px high screen.
        auto *large = new QVBoxLayout(p);
        large->setContentsMargins(8, 2, 8, 2);
        large->setSpacing(4);
        large->addLayout(top);
        // The graph is centred horizontally, and the stretch below keeps it against the tool row.
        large->addWidget(ImagePumpCurveLarge, 0, Qt::AlignHCenter);
        large->addStretch(1);
    }
    // Tracking makes move events arrive with no button held, which the live read-out and the
    // magnifier need.
    ImagePumpCurveLarge->setMouseTracking(true);
}

void TPumpDataForm::connectViews()
{
    // Generic helper so that each handler lambda can be attached to a button's clicked signal in
    // one line.
    auto onClick = [this](QAbstractButton *button, auto handler) {
        connect(button, &QAbstractButton::clicked, this, handler);
    };
    connect(GraphOptions1, &QAction::triggered, this, [this] { GraphOptions1Click(); });
    onClick(BitBtnGraphOptions, [this] { GraphOptions1Click(); });
    onClick(ToolButtonGraphOptions, [this] { GraphOptions1Click(); });
    for (QAbstractButton *box :
         std::initializer_list<QAbstractButton *>{CheckBoxHead, CheckBoxEnvelope, CheckBoxPrefOp, CheckBoxDesignPoint,
                                                  CheckBoxSystemCurve, CheckBoxEffic, RadioButtonEfficIso,
                                                  RadioButtonEfficLine, CheckBoxPower, CheckBoxNPSHr, CheckBoxGridLines,
                                                  RadioButtonGridStandard, RadioButtonGridFine, CheckBoxMinFlowLine,
                                                  CheckBoxImportedLogo, CheckBoxImportedPumpSheet})
        connect(box, &QAbstractButton::clicked, this, [this, box] {
            // Each control writes only the option it owns. filling_ is non-zero while
            // UpdateGraphOptionsFromPump sets the controls from the pump.
            if (!filling_)
                writeOptionFromControls(box);
        });
    connect(RightEditSystemCurveStartHead, &QLineEdit::textChanged, this, [this] {
        if (!filling_)
            writeOptionFromControls(RightEditSystemCurveStartHead);
    });
    RightEditSystemCurveStartHead->OnKeyPress = [](TRightEdit *sender, char16_t &key) {
        FilterRealKey(sender, key, false, 5, 2);
    };
    SetEntryName(RightEditSystemCurveStartHead, QStringLiteral("Static"));
    onClick(ButtonGraphOptionsOk, [this] { ButtonGraphOptionsOkClick(); });
    onClick(ButtonCancel, [this] { ButtonCancelClick(); });
    onClick(BitBtnGraphOptionsPanelMove, [this] { BitBtnGraphOptionsPanelMoveClick(); });
    // Closing the notes restores the multiplier info and the notes button. It then shows the
    // adjust button or the exit button, depending on whether the adjustment group is showing.
    onClick(BitBtnCloseNotes, [this] {
        GroupBoxNotes->hide();
        GroupBoxCurveMultipliers->setMinimumHeight(0);
        GroupBoxMultiplierInfo->show();
        BitBtnNotes->show();
        const bool adjusting = GroupBoxAdjustPumpGraphs->isVisible();
        BitBtnExitAdjustPumpGraphs->setVisible(adjusting);
        BitBtnAdjustPumpGraphs->setVisible(!adjusting);
    });

    // The preferred region.
    for (TRightEdit *box : {RightEditPreferredOpRegionFromPercent, RightEditPreferredOpRegionToPercent}) {
        // The graph is cleared on every key press in these boxes, whether or not the filter kept
        // the key.
        box->OnKeyPress = [this](TRightEdit *sender, char16_t &key) {
            FilterIntegerKey(sender, key, false, 3);
            ClearPumpGraph();
        };
    }
    connect(RightEditPreferredOpRegionFromPercent, &QLineEdit::textChanged, this, [this] {
        // The pump field is passed by reference, so preferredRegionChanged writes the matching end
        // of the region.
        if (!filling_)
            preferredRegionChanged(RightEditPreferredOpRegionFromPercent, EditedPump.PreferredOpRegionFromPercent);
    });
    connect(RightEditPreferredOpRegionToPercent, &QLineEdit::textChanged, this, [this] {
        if (!filling_)
            preferredRegionChanged(RightEditPreferredOpRegionToPercent, EditedPump.PreferredOpRegionToPercent);
    });
    for (auto [box, name] :
         {std::pair{RightEditPreferredOpRegionFromPercent, QStringLiteral("Preferred Operating Region From")},
          std::pair{RightEditPreferredOpRegionToPercent, QStringLiteral("Preferred Operating Region To")}}) {
        // An empty box stores 0.
        AcceptBlankEntry(box);
        // box is copied into the capture because a structured binding cannot be captured directly
        // in C++17. The check accepts a valid integer or a blank box.
        SetEntryCheck(box, name, [box = box] {
            bool valid = false;
            ReadIntegerFromEdit(box, valid, true, false);
            return valid || HeldText(box).trimmed().isEmpty();
        });
    }

    // The read-out.
    onClick(ButtonCalcCurvePoint, [this] { ButtonCalcCurvePointClick(); });
    // A flow the user edits is theirs, even where it reads as the form wrote it.
    connect(RightEditFlow, &QLineEdit::textEdited, this, [this] { readoutFlowText_.clear(); });
    // A read-out box may be left empty: the other box gives the point.
    for (auto [box, name] :
         {std::pair{RightEditFlow, QStringLiteral("Flow")}, std::pair{RightEditHead, QStringLiteral("Head")}}) {
        AcceptBlankEntry(box);
        SetEntryName(box, name);
    }
    // Enter runs the calculation. Any other key the filter keeps (key not zeroed) empties the head
    // box, so only the box being typed in is read. The head box below mirrors this.
    RightEditFlow->OnKeyPress = [this](TRightEdit *sender, char16_t &key) {
        if (key == u'\r') {
            ButtonCalcCurvePointClick();
            return;
        }
        FilterRealKey(sender, key, false, 6, 3);
        if (key != 0)
            RightEditHead->clear();
    };
    RightEditHead->OnKeyPress = [this](TRightEdit *sender, char16_t &key) {
        if (key == u'\r') {
            ButtonCalcCurvePointClick();
            return;
        }
        FilterRealKey(sender, key, false, 6, 3);
        if (key != 0)
            RightEditFlow->clear();
    };

    // The views.
    onClick(BitBtnEnlargeGraph, [this] { BitBtnEnlargeGraphClick(); });
    onClick(BitBtn1, [this] { Exit1Click(); });
    onClick(BitBtn2, [this] { BitBtn2Click(); });
    connect(ImagePumpCurveLarge, &TImageBox::Moved, this, [this](QPoint at) { ImagePumpCurveLargeMouseMove(at); });
    // A click on either graph tries to pick a predicted point on that graph.
    connect(ImagePumpCurve, &TImageBox::Clicked, this, [this](QPoint at) { PickPredictedPoint(false, at); });
    connect(ImagePumpCurveLarge, &TImageBox::Clicked, this, [this](QPoint at) { PickPredictedPoint(true, at); });
    onClick(ButtonPointEfficOkLargeGraph, [this] {
        GroupBoxPointEfficLargeGraph->hide();
        // The selection is reset to 0 before the redraw.
        selectedPoint_ = 0;
        UpdateGraphOptionsUpdateRunningDataDrawGraph(EditedPump);
    });
    // Both fade bars are guarded, because the form sets their values under filling_.
    connect(TrackBarImageOpacity, &QSlider::valueChanged, this, [this] {
        if (!filling_)
            TrackBarImageOpacityChange(true);
    });
    connect(TrackBarImageOpacity2, &QSlider::valueChanged, this, [this] {
        if (!filling_)
            TrackBarImageOpacityChange(false);
    });

    // The images and the clipboard.
    connect(ImportPumpSheetImage1, &QAction::triggered, this, [this] { ImportPumpSheetImage1Click(); });
    onClick(ToolButtonImportCurveImage, [this] { ImportPumpSheetImage1Click(); });
    onClick(BitBtnImportCurveImage, [this] { ImportPumpSheetImage1Click(); });
    connect(ImportLogoImageontograph1, &QAction::triggered, this, [this] { ImportLogoImageontograph1Click(); });
    onClick(BitBtnAddLogo, [this] { ImportLogoImageontograph1Click(); });
    connect(CopyGraphImage1, &QAction::triggered, this, [this] { CopyGraphImage1Click(); });
    onClick(ToolButtonCopyGraph, [this] { CopyGraphImage1Click(); });
}

bool TPumpDataForm::viewEventFilter(QObject *watched, QEvent *event)
{
    // Only button releases are examined; every other event passes on untouched.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    for (QLabel *swatch : {LabelColorDesignCurve, LabelColorEnvelope, LabelColorPrefOpRange, LabelColorEfficiency,
                           LabelColorPower, LabelColorNpshr, LabelColorGridLines, LabelColorDesignPoint,
                           LabelColorSystemCurve, LabelColorMinFlowLine})
        if (watched == swatch) {
            // Returning true consumes the release on a colour swatch. Events on any other watched
            // object return false.
            ColourSwatchClick(swatch);
            return true;
        }
    return false;
}

void TPumpDataForm::setColourSwatch(QLabel *swatch, TColor colour)
{
    QPalette palette = swatch->palette();
    // The swatch shows the colour through its palette's Window role.
    palette.setColor(QPalette::Window, ToQColor(colour));
    swatch->setPalette(palette);
}

void TPumpDataForm::redrawSmallAndLarge()
{
    // Both graphs are drawn with the same arguments from EditedPump.
    DrawPumpGraphAfterUpdateFromStringGrid(*PumpGraphSmall, false, 65, EditedPump);
    DrawPumpGraphAfterUpdateFromStringGrid(*PumpGraphLarge, false, 65, EditedPump);
}

// --- the options panel ------------------------------------------------------------------

void TPumpDataForm::PanelGraphOptionsSetPosition()
{
    // Below the tool bar, over the pump data group (or the enlarged graph's
    // left edge).
    if (Panel2->isVisible())
        PanelGraphOptions->move(4, Panel2->y() + 10);
    else
        PanelGraphOptions->move(GroupBoxPumpData->x() + 16, GroupBoxPumpData->y());
    // The panel is raised and shown before the adjustment groups are placed, because their
    // position is taken from its new geometry.
    PanelGraphOptions->raise();
    PanelGraphOptions->show();
    PlaceAdjustmentGroups();
}

void TPumpDataForm::PlaceAdjustmentGroups()
{
    // Beside the panel, never over it, so that its own buttons stay in
    // reach: the flow-head group, the efficiency group below it and the
    // additional adjustments to their right.
    for (QWidget *box : {static_cast<QWidget *>(GroupBoxGraphOptionsMultipliers),
                         static_cast<QWidget *>(GroupBoxGraphOptionsEfficiency),
                         static_cast<QWidget *>(GroupBoxAdjustPumpGraphs)})
        box->adjustSize();
    // Example: with the panel's right edge at 300 and the two stacked groups 220 and 260 wide,
    // both go to x 305. The additional adjustments then go to x 305 + 260 + 4 = 569.
    const int left = PanelGraphOptions->geometry().right() + 5;
    const int width = std::max(GroupBoxGraphOptionsMultipliers->width(), GroupBoxGraphOptionsEfficiency->width());
    GroupBoxGraphOptionsMultipliers->move(left, PanelGraphOptions->y());
    GroupBoxGraphOptionsEfficiency->move(left, GroupBoxGraphOptionsMultipliers->geometry().bottom() + 5);
    GroupBoxAdjustPumpGraphs->move(left + width + 4, PanelGraphOptions->y());
    // Over the large view too, when it is open.
    for (QWidget *box : {static_cast<QWidget *>(GroupBoxGraphOptionsMultipliers),
                         static_cast<QWidget *>(GroupBoxGraphOptionsEfficiency),
                         static_cast<QWidget *>(GroupBoxAdjustPumpGraphs)})
        box->raise();
}

void TPumpDataForm::ShowPointEfficiencies(bool shown)
{
    // The individual efficiency panel takes the place of the adjustment rows.
    adjustmentRows_->setVisible(!shown);
    // Enabled state follows visibility, so the hidden panel cannot keep focus.
    PanelPointEfficiencies->setEnabled(shown);
    PanelPointEfficiencies->setVisible(shown);
}

void TPumpDataForm::GraphOptions1Click()
{
    // Start on the options, with the adjustment panels hidden.
    BitBtnAdjustPumpGraphs->show();
    BitBtnExitAdjustPumpGraphs->hide();
    GroupBoxAdjustPumpGraphs->hide();
    GroupBoxNoteSingleCurve->hide();
    GroupBoxPointEffic->setVisible(PanelPointEfficiencies->isVisible());
    // Snapshot of the options for Cancel, and the controls set from the pump.
    GraphOptionsPump.CopyGraphOptions(EditedPump);
    UpdateGraphOptionsFromPump(EditedPump);
    // Place the panel over the graph.
    PanelGraphOptionsSetPosition();
    // The adjustments are read-only in results mode.
    const bool enabled = !resultsMode_;
    // In results mode these controls are disabled, while the show/hide options and colours stay
    // usable.
    for (QWidget *w : std::initializer_list<QWidget *>{
             BitBtnNotes, BitBtnAdjustPumpGraphs, BitBtnExitAdjustPumpGraphs, GroupBoxGraphOptionsMultipliers,
             GroupBoxGraphOptionsEfficiency, GroupBoxAdjustPumpGraphs, GroupBoxCurveMultipliers, ComboBoxDesignCurve,
             ComboBoxEfficiencyCurve, UpDownNPSHstartMaxImpellerUp, UpDownNPSHstartMaxImpellerDown,
             UpDownNPSHEndMaxImpellerUp, UpDownNPSHEndMaxImpellerDown, UpDownNPSHStartMinImpellerUp,
             UpDownNPSHStartMinImpellerDown, UpDownNPSHEndMinImpellerUp, UpDownNPSHEndMinImpellerDown,
             UpDownMinFlowLineMaxDiamUp, UpDownMinFlowLineMaxDiamDown, UpDownMinFlowLineMinDiamUp,
             UpDownMinFlowLineMinDiamDown})
        w->setEnabled(enabled);
    // The curve multipliers only for a pump whose speed and impeller limits allow predictions.
    GroupBoxGraphOptionsMultipliers->hide();
    GroupBoxGraphOptionsEfficiency->hide();
    GroupBoxAdjustPumpGraphs->hide();
    // The single-curve note takes the curve multipliers' place. It is shown when any of the six
    // speed and impeller values is zero.
    GroupBoxNoteSingleCurve->setGeometry(GroupBoxCurveMultipliers->geometry());
    const TPump &p = EditedPump;
    if (p.Speed_rpm == 0 || p.ImpellerDiameter_m == 0 || p.PumpImpellerDiameterMin_m == 0 ||
        p.PumpImpellerDiameterMax_m == 0 || p.PumpSpeedMinRpm == 0 || p.PumpSpeedMaxRpm == 0) {
        GroupBoxNoteSingleCurve->show();
        GroupBoxNoteSingleCurve->raise();
    }
    // Redraw both graphs with the options.
    DrawPumpGraphAfterUpdateFromStringGrid(*PumpGraphLarge, false, 65, EditedPump);
    // Both graphs are redrawn from the pump after the controls are set.
    DrawPumpGraphAfterUpdateFromStringGrid(*PumpGraphSmall, false, 65, EditedPump);
}

void TPumpDataForm::writeOptionFromControls(QObject *control)
{
    // The control that changed picks the option it owns; a control not listed here only causes a
    // redraw.
    TPumpGraphOptions &o = EditedPump.PumpGraphOptions;
    if (control == CheckBoxHead)
        o.ShowDesignCurve = CheckBoxHead->isChecked();
    else if (control == CheckBoxEnvelope)
        o.ShowEnvelope = CheckBoxEnvelope->isChecked();
    else if (control == CheckBoxPrefOp)
        o.ShowPrefOpRange = CheckBoxPrefOp->isChecked();
    else if (control == CheckBoxDesignPoint)
        o.ShowDesignPoint = CheckBoxDesignPoint->isChecked();
    else if (control == CheckBoxSystemCurve)
        o.ShowSystemCurve = CheckBoxSystemCurve->isChecked();
    else if (control == CheckBoxPower)
        o.ShowPower = CheckBoxPower->isChecked();
    else if (control == CheckBoxNPSHr)
        o.ShowNPSHr = CheckBoxNPSHr->isChecked();
    else if (control == CheckBoxMinFlowLine)
        o.ShowMinFlowLine = CheckBoxMinFlowLine->isChecked();
    else if (control == CheckBoxImportedLogo)
        o.ShowImportedLogo = CheckBoxImportedLogo->isChecked();
    else if (control == CheckBoxImportedPumpSheet)
        o.ShowImportedPumpSheet = CheckBoxImportedPumpSheet->isChecked();
    else if (control == CheckBoxEffic) {
        // The check box switches efficiency drawing on and off, and the radio buttons choose the
        // kind. Unchecking the box clears both flags, while a radio button sets its own flag and
        // clears the other whatever the box shows.
        o.ShowEfficiencyIso = CheckBoxEffic->isChecked() && RadioButtonEfficIso->isChecked();
        o.ShowEfficiencyLine = CheckBoxEffic->isChecked() && RadioButtonEfficLine->isChecked();
    } else if (control == RadioButtonEfficIso) {
        o.ShowEfficiencyIso = RadioButtonEfficIso->isChecked();
        o.ShowEfficiencyLine = !o.ShowEfficiencyIso;
    } else if (control == RadioButtonEfficLine) {
        o.ShowEfficiencyLine = RadioButtonEfficLine->isChecked();
        o.ShowEfficiencyIso = !o.ShowEfficiencyLine;
    } else if (control == CheckBoxGridLines) {
        // Grid: unchecked means none; otherwise the checked radio gives the style. If neither
        // radio is checked, the style is left as it was.
        if (!CheckBoxGridLines->isChecked())
            o.GridLinesStyle = GraphGridNone;
        else if (RadioButtonGridStandard->isChecked())
            o.GridLinesStyle = GraphGridStandard;
        else if (RadioButtonGridFine->isChecked())
            o.GridLinesStyle = GraphGridFine;
    } else if (control == RadioButtonGridStandard) {
        if (RadioButtonGridStandard->isChecked())
            o.GridLinesStyle = GraphGridStandard;
    } else if (control == RadioButtonGridFine) {
        if (RadioButtonGridFine->isChecked())
            o.GridLinesStyle = GraphGridFine;
    } else if (control == RightEditSystemCurveStartHead) {
        // An empty box is no static head; an entry that does not read keeps
        // the head held until it is refused whole on commit.
        bool valid = false;
        const double value = ReadRealFromEdit(RightEditSystemCurveStartHead, valid, true, false);
        if (RightEditSystemCurveStartHead->text().trimmed().isEmpty())
            o.SystemCurveHeadStart_mHd = 0;
        else if (valid)
            o.SystemCurveHeadStart_mHd =
                convertHeadPressureUnit(EditedPump.PumpPoints.HeadDisplayUnit, unt_m_hd_fluid, value, density_);
        else
            return;
    }
    // Every handled change, and every unlisted control, ends in a redraw with the data check.
    DrawPumpGraphAndCheckData(true);
}

void TPumpDataForm::ColourSwatchClick(QLabel *Swatch)
{
    TPumpGraphOptions &o = EditedPump.PumpGraphOptions;
    // Each swatch label is paired with the colour field it edits, so one loop serves all ten
    // swatches.
    const std::pair<QLabel *, TColor *> fields[] = {
        {LabelColorDesignCurve, &o.ColorDesignCurve}, {LabelColorEnvelope, &o.ColorEnvelope},
        {LabelColorPrefOpRange, &o.ColorPrefOpRange}, {LabelColorEfficiency, &o.ColorEfficiency},
        {LabelColorPower, &o.ColorPower},             {LabelColorNpshr, &o.ColorNpshr},
        {LabelColorGridLines, &o.ColorGridLines},     {LabelColorDesignPoint, &o.ColorDesignPoint},
        {LabelColorSystemCurve, &o.ColorSystemCurve}, {LabelColorMinFlowLine, &o.ColorMinFlowLine}};
    for (const auto &[label, field] : fields) {
        if (label != Swatch)
            continue;
        const std::optional<QColor> chosen = Dialogs().ChooseColour(ToQColor(*field), this);
        // A cancelled colour dialog leaves the colour alone and skips the redraw.
        if (!chosen)
            return;
        *field = FromQColor(*chosen);
        setColourSwatch(label, *field);
        DrawPumpGraphAndCheckData(true);
        return;
    }
}

void TPumpDataForm::ButtonGraphOptionsOkClick()
{
    // OK keeps the options already written as each control changed. It only closes the panels,
    // redraws and refreshes the read-out from the boxes as they stand.
    PanelGraphOptions->hide();
    GroupBoxGraphOptionsMultipliers->hide();
    GroupBoxGraphOptionsEfficiency->hide();
    GroupBoxAdjustPumpGraphs->hide();
    DrawPumpGraphAndCheckData(true);
    ButtonCalcCurvePointClick();
    // Focus goes to Save when the pump can be saved, otherwise to Cancel if that is enabled.
    if (!resultsMode_ && BitBtnSavePump->isEnabled())
        BitBtnSavePump->setFocus();
    else if (BitBtnCancelPump->isEnabled())
        BitBtnCancelPump->setFocus();
}

void TPumpDataForm::ButtonCancelClick()
{
    PanelGraphOptions->hide();
    GroupBoxGraphOptionsMultipliers->hide();
    GroupBoxGraphOptionsEfficiency->hide();
    GroupBoxAdjustPumpGraphs->hide();
    // The two curve boxes are reset to row 1 with filling_ raised, before the snapshot is copied
    // back into the pump and everything is redrawn.
    ++filling_;
    ComboBoxDesignCurve->setCurrentIndex(1);
    ComboBoxEfficiencyCurve->setCurrentIndex(1);
    --filling_;
    EditedPump.CopyGraphOptions(GraphOptionsPump);
    UpdateGraphOptionsUpdateRunningDataDrawGraph(EditedPump);
    if (!resultsMode_ && BitBtnSavePump->isEnabled())
        BitBtnSavePump->setFocus();
    else if (resultsMode_ && BitBtnCancelPump->isEnabled())
        BitBtnCancelPump->setFocus();
}

// The panel slides up in 10 px steps to y −440 to uncover the table beneath it. The form is then
// disabled for ten 500 ms waits (about 5 s) while events are still processed, and the panel slides
// back down. From y 120 the slide takes (120 + 440) / 10 = 56 steps. The two groups get back the
// enabled state they had before.
void TPumpDataForm::BitBtnGraphOptionsPanelMoveClick()
{
    if (PanelGraphOptions->x() <= 0)
        return;
    const QPoint saved = PanelGraphOptions->pos();
    const bool dataEnabled = GroupBoxPumpData->isEnabled();
    const bool graphEnabled = GroupBoxPumpGraph->isEnabled();
    GroupBoxPumpData->setEnabled(false);
    GroupBoxPumpGraph->setEnabled(false);
    constexpr int hiddenTop = -440;
    while (PanelGraphOptions->y() > hiddenTop) {
        PanelGraphOptions->move(PanelGraphOptions->x(), PanelGraphOptions->y() - 10);
        PanelGraphOptions->repaint();
        QApplication::processEvents();
    }
    PanelGraphOptions->move(PanelGraphOptions->x(), hiddenTop);
    BitBtnGraphOptionsPanelMove->setText(QStringLiteral("Returns in 5 secs"));
    setEnabled(false);
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 500) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
    }
    setEnabled(true);
    GroupBoxPumpData->setEnabled(true);
    GroupBoxPumpGraph->setEnabled(true);
    BitBtnGraphOptionsPanelMove->setText(QStringLiteral("View Table Data"));
    while (PanelGraphOptions->y() < saved.y()) {
        // min stops the last step from passing the saved y.
        PanelGraphOptions->move(saved.x(), std::min(saved.y(), PanelGraphOptions->y() + 10));
        QApplication::processEvents();
    }
    PanelGraphOptions->move(saved);
    PanelGraphOptions->repaint();
    GroupBoxPumpData->setEnabled(dataEnabled);
    GroupBoxPumpGraph->setEnabled(graphEnabled);
}

// A blank box stores 0 and a valid integer is stored. Any other text leaves the field unchanged
// and flags the box yellow.
void TPumpDataForm::preferredRegionChanged(TRightEdit *box, std::int32_t &field)
{
    const QString text = HeldText(box).trimmed();
    if (text.isEmpty()) {
        field = 0;
        return;
    }
    bool valid = false;
    const std::int32_t value = ReadIntegerFromEdit(box, valid, true, false);
    if (valid) {
        field = value;
        return;
    }
    ShowInvalidNumericEntry(box, QColor(0xFF, 0xFF, 0x00), x(), y(), box->x() + 200, box->y() + 400);
}

// --- the read-out ---------------------------------------------------------------------

void TPumpDataForm::showReadoutFlow(double Flow_m3s, const QString &text)
{
    // Known before the box changes, so that what is held for a refused entry
    // is the flow shown.
    readoutFlow_m3s_ = Flow_m3s;
    readoutFlowText_ = text;
    // The box changes under filling_, so the flow's own change handler ignores the form's write.
    ++filling_;
    RightEditFlow->setText(text);
    --filling_;
    // The text is re-read from the box so the exact comparison in shownReadoutFlow matches what
    // the box really holds.
    readoutFlowText_ = RightEditFlow->text();
}

// The exact SI flow is returned only while the box still holds the very text the form wrote; a
// user edit empties readoutFlowText_. For example, 0.0123456 m³/s shown as "44.44" is reused at
// full precision, not re-read from the rounded text.
bool TPumpDataForm::shownReadoutFlow(double &Flow_m3s) const
{
    if (readoutFlowText_.isEmpty() || RightEditFlow->text() != readoutFlowText_)
        return false;
    Flow_m3s = readoutFlow_m3s_;
    return true;
}

void TPumpDataForm::ButtonCalcCurvePointClick()
{
    // Pump points are 1-based: Points[1] is the shut-off point and Points[PointsCount] the last.
    // With no points, or with both boxes empty, nothing changes. When both boxes hold text, the
    // flow is used.
    TPump &p = EditedPump;
    const double rho = density_;
    const int last = p.PumpPoints.PointsCount;
    if (last < 1)
        return;
    const QString flowText = RightEditFlow->text().trimmed();
    const QString headText = RightEditHead->text().trimmed();
    if (flowText.isEmpty() && headText.isEmpty())
        return;
    const double Qend = p.PumpPoints.Points[last].Flow_m3s;
    // The stored heads as columns of the pumped fluid, as the fitted curve has them.
    auto fluidHead = [&](double stored) {
        // Heads stored as metres of water are converted to metres of the pumped fluid with density
        // rho.
        return p.PumpPoints.SetHead_Stored_mH2O ? PumpHead_mH2O_to_mFluid(stored, rho) : stored;
    };
    const double Hshut = fluidHead(p.PumpPoints.Points[1].Head_mHd);
    const double Hend = fluidHead(p.PumpPoints.Points[last].Head_mHd);
    // The curves are refitted for the current density before any lookup.
    p.calcPumpCurves(rho);
    const TUnit flowUnit = p.PumpPoints.FlowDisplayUnit;
    const TUnit headUnit = p.PumpPoints.HeadDisplayUnit;
    const TUnit npshUnit = p.PumpPoints.NPSHrDisplayUnit;
    auto powerHeader = [&] {
        LabelHeaderPower->setText(p.getPowerDisplayUnit() == unt_KW ? QStringLiteral("Power KW")
                                                                    : QStringLiteral("Power HP"));
    };
    auto hydraulic = [&](double Q, double H_fluid) {
        // Hydraulic power in kW is Q·H·ρ·9.80665/1000, divided by 0.7456999 for HP. Example: Q
        // 0.05 m³/s, H 30 m and ρ 1000 give 14.71 kW. At 75% efficiency the shown power is 14.71 /
        // 0.75 = 19.61 kW.
        const double kw = std::fabs(Q * H_fluid * rho * 9.80665 / 1000);
        return p.getPowerDisplayUnit() == unt_KW ? kw : kw / 0.7456999;
    };
    auto clearValues = [&] {
        LabelShowNPSHr->clear();
        LabelShowEffic->clear();
        LabelShowPower->clear();
    };
    if (!flowText.isEmpty()) {
        // A flow the form wrote itself is taken at its full value; a typed
        // one is read in the flow unit.
        bool valid = true;
        double Q = 0;
        if (!shownReadoutFlow(Q)) {
            const double typed = ReadRealFromEdit(RightEditFlow, valid, true, false);
            // An unreadable flow becomes −1 so the range check below refuses it.
            Q = valid ? FlowConvert(flowUnit, unt_m3_sec, typed, rho) : -1;
        }
        // The last point's flow is accepted as typed in its own unit.
        constexpr double tolerance = 1e-9;
        // The flow must lie from zero to the last point's flow; the relative tolerance lets that
        // end flow pass after unit conversion.
        if (valid && Q >= 0 && Q <= Qend * (1 + tolerance)) {
            const double H = p.calcPumpHead_mHd_Fluid(Q, rho);
            ++filling_;
            RightEditHead->setText(
                q(formatForUnit(headUnit, convertHeadPressureUnit(unt_m_hd_fluid, headUnit, H, rho))));
            --filling_;
            const double npsh = p.calcPumpNPSHr_mHd_Fluid(Q, rho);
            LabelShowNPSHr->setText(
                q(formatForUnit(npshUnit, convertHeadPressureUnit(unt_m_hd_fluid, npshUnit, npsh, rho))));
            const double E = p.calcPumpEfficiency(Q, rho);
            LabelShowEffic->setText(q(formatFixed(1, E)));
            // Power is shown only for a positive efficiency; otherwise the read-out shows N/A.
            if (E > 0) {
                powerHeader();
                LabelShowPower->setText(q(formatFixed(3, hydraulic(Q, H) / (E / 100))));
            } else {
                LabelShowPower->setText(QStringLiteral("N/A"));
            }
            redrawSmallAndLarge();
            return;
        }
        // An out-of-range flow empties the head box and results, explains, and then empties the
        // flow box for a new entry.
        RightEditHead->clear();
        clearValues();
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("Value is outside of the data points used to draw the pump curve.\r\r"
                                             "Please re-enter a Flow value that lies within the pump curve."),
                              this);
        RightEditFlow->clear();
        return;
    }
    // A head typed in a pressure unit is taken as a column of the pumped
    // fluid: the curve it is looked up on is in metres of fluid.
    bool valid = false;
    const double typed = ReadRealFromEdit(RightEditHead, valid, true, false);
    const double H = valid ? convertHeadPressureUnit(headUnit, unt_m_hd_fluid, typed, rho) : -1;
    // The range spans the shut-off and end heads in either order. Example: shut-off 40 m and end
    // 25 m accept heads from 25 to 40 m, widened by the tolerance at both ends.
    const double Hlow = std::min(Hend, Hshut), Hhigh = std::max(Hend, Hshut);
    constexpr double tolerance = 1e-9;
    if (valid && H >= Hlow * (1 - tolerance) && H <= Hhigh * (1 + tolerance)) {
        const double Q = p.calcPumpFlow_m3s(H);
        // The flow found is written through showReadoutFlow, so a later calculation reuses it
        // exactly rather than re-reading its rounded text.
        showReadoutFlow(Q, q(FlowText(flowUnit, Q, rho)));
        const double npsh = p.calcPumpNPSHr_mHd_Fluid(Q, rho);
        LabelShowNPSHr->setText(
            q(formatForUnit(npshUnit, convertHeadPressureUnit(unt_m_hd_fluid, npshUnit, npsh, rho))));
        const double E = p.calcPumpEfficiency(Q, rho);
        LabelShowEffic->setText(q(formatFixed(1, E)));
        double power = 0;
        // With zero efficiency the power shows 0, and the header is left as it was.
        if (E != 0) {
            powerHeader();
            power = hydraulic(Q, H) / (E / 100);
        }
        LabelShowPower->setText(q(formatFixed(3, power)));
        redrawSmallAndLarge();
        return;
    }
    // An out-of-range head empties the flow box and results, explains, and then empties the head
    // box.
    RightEditFlow->clear();
    clearValues();
    Dialogs().ShowMessage(TDialogKind::Information,
                          QStringLiteral("Value is outside of the data points used to draw the pump curve.\r\r"
                                         "Please re-enter a Head value that lies within the pump curve."),
                          this);
    RightEditHead->clear();
}

// --- the large view ---------------------------------------------------------------------

void TPumpDataForm::BitBtnEnlargeGraphClick()
{
    Panel2->show();
    Panel2->raise();
    // The large view makes the form taller: it stays on its screen.
    KeepWindowOnScreen(this);
    // If the options panel is open, it is moved over the large view's left edge.
    if (PanelGraphOptions->isVisible())
        PanelGraphOptionsSetPosition();
    GroupBoxPointEffic->hide();
    GroupBoxPointEfficLargeGraph->hide();
    const TPump &p = EditedPump;
    ++filling_;
    // Speed and diameter are written under filling_ and then applied through their update methods.
    // The labels copy the boxes' text.
    RightEditPumpSpeedRpmGraph->setText(QString::number(p.Speed_rpm));
    --filling_;
    UpdateFormFromRightEditPumpSpeedRpmGraph();
    LabelSpeedLargeGraph->setText(QStringLiteral("Speed: ") + RightEditPumpSpeedRpmGraph->text() +
                                  QStringLiteral(" rpm"));
    const TUnit unit = EditedPump.ImpellerDiameterDisplayUnit;
    ++filling_;
    RightEditPumpImpellerDiameterGraph->setText(q(convertUnitToString(unt_m, unit, 3, EditedPump.ImpellerDiameter_m)));
    --filling_;
    UpdateFormFromRightEditPumpImpellerDiameterGraph();
    LabelDiameterLargeGraph->setText(QStringLiteral("Diameter: ") + RightEditPumpImpellerDiameterGraph->text() +
                                     QStringLiteral(" ") + q(unitPlainName(unit)));
    ++filling_;
    TrackBarImageOpacity->setValue(EditedPump.ImportedPumpSheet.PumpSheetOpacity);
    --filling_;
    // The fade bar is shown only when a pump sheet is imported and set to be shown.
    GroupBoxImageOpacity->setVisible(EditedPump.ImportedPumpSheet.Imported &&
                                     EditedPump.PumpGraphOptions.ShowImportedPumpSheet);
    // First snapshot of the large picture, which the magnifier draws from.
    ImageSaved = ImagePumpCurveLarge->Picture.copy();
}

void TPumpDataForm::BitBtn2Click()
{
    magnifierOn_ = !magnifierOn_;
    BitBtn2->setText(magnifierOn_ ? QStringLiteral("Magnify On") : QStringLiteral("Magnify Off"));
    // The large graph is redrawn with the cursor reset. The snapshot is refreshed only when the
    // magnifier is being switched on.
    ImagePumpCurveLarge->unsetCursor();
    DrawPumpGraphAfterUpdateFromStringGrid(*PumpGraphLarge, false, 65, EditedPump);
    if (magnifierOn_)
        ImageSaved = ImagePumpCurveLarge->Picture.copy();
}

void TPumpDataForm::ImagePumpCurveLargeMouseMove(QPoint at)
{
    double flow = 0, head = 0;
    // The flow and head labels update only when the point maps onto the graph; otherwise they keep
    // their last values.
    if (PumpGraphLarge->GetXYvalue(at.x(), at.y(), flow, head)) {
        LabelFlow->setText(QStringLiteral("Flow = ") + q(formatFixed(2, flow)));
        LabelHead->setText(QStringLiteral("Head = ") + q(formatFixed(2, head)));
    }
    if (!magnifierOn_ || ImageSaved.isNull())
        return;
    QImage &picture = ImagePumpCurveLarge->Picture;
    // The picture is rebuilt from the snapshot on each move, so earlier lenses leave no trace.
    picture = ImageSaved.copy();
    {
        QPainter painter(&picture);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        // A 200 × 200 source square centred on the pointer is stretched into a 400 × 400 circle,
        // which magnifies it 2×, and outlined at radius 201. Example: for the pointer at (500,
        // 300), the source is (400, 200)–(600, 400) and the target starts at (300, 100).
        painter.drawEllipse(QRect(QPoint(at.x() - 201, at.y() - 201), QPoint(at.x() + 201, at.y() + 201)));
        QPainterPath circle;
        circle.addEllipse(QRect(QPoint(at.x() - 200, at.y() - 200), QPoint(at.x() + 200, at.y() + 200)));
        painter.setClipPath(circle);
        painter.drawImage(QRect(at.x() - 200, at.y() - 200, 400, 400), ImageSaved,
                          QRect(at.x() - 100, at.y() - 100, 200, 200));
        painter.setClipping(false);
    }
    ImagePumpCurveLarge->update();
}

void TPumpDataForm::PickPredictedPoint(bool LargeGraph, QPoint at)
{
    QGroupBox *popup = LargeGraph ? GroupBoxPointEfficLargeGraph : GroupBoxPointEffic;
    QLabel *label = LargeGraph ? LabelPointEfficLargeGraph : LabelPointEffic;
    // Any earlier popup is hidden first. Picking works only while the individual efficiency panel
    // is visible.
    popup->hide();
    if (!PanelPointEfficiencies->isVisible())
        return;
    TGraph &graph = LargeGraph ? *PumpGraphLarge : *PumpGraphSmall;
    const TPump &p = EditedPump;
    const double rho = density_;
    double flowShown = 0, headShown = 0;
    graph.GetXYvalue(at.x(), at.y(), flowShown, headShown);
    // The click is converted to kg/s and metres of fluid, the units of the DrawingPump curves it
    // is compared with.
    const double flow_kgs = FlowConvert(p.PumpPoints.FlowDisplayUnit, unt_kg_sec, flowShown, rho);
    const double head_mHd = convertHeadPressureUnit(p.PumpPoints.HeadDisplayUnit, unt_m_hd_fluid, headShown, rho);
    const TQuadraticCurves &maxCurve = DrawingPump.PumpMaxDiamCurve_Qkgs_mHd;
    if (maxCurve.PointsCount < 1)
        return;
    // The tolerance is 1.5% of the max-diameter curve's last flow and of its first head. Example:
    // a last flow of 50 kg/s and a shut-off head of 40 m accept clicks within 0.75 kg/s and 0.6 m.
    const double tx = 0.015 * maxCurve.CurvePoints[static_cast<std::size_t>(maxCurve.PointsCount)].X;
    const double ty = 0.015 * maxCurve.CurvePoints[1].Y;
    bool found = false;
    for (bool minimum : {false, true}) {
        const TQuadraticCurves &curve = minimum ? DrawingPump.PumpMinDiamCurve_Qkgs_mHd : maxCurve;
        const TQuadraticCurves &efficiency = minimum ? DrawingPump.PumpMinDiamCurrentSpeedEfficiencyCurve
                                                     : DrawingPump.PumpMaxDiamCurrentSpeedEfficiencyCurve;
        // Points are searched from 2 up to the smallest of the three counts. A later match
        // replaces an earlier one, so a match on the minimum curve wins.
        const int count = std::min({p.PumpPoints.PointsCount, curve.PointsCount, MaxPumpPoints});
        for (int i = 2; i <= count; ++i) {
            const TCurvePoint &point = curve.CurvePoints[static_cast<std::size_t>(i)];
            if (std::fabs(flow_kgs - point.X) < tx && std::fabs(head_mHd - point.Y) < ty) {
                found = true;
                selectedPointOnMinimum_ = minimum;
                selectedPoint_ = i;
                // The efficiencies at the chosen point and at its neighbours are kept for the
                // efficiency editor. After the last point, the next value is 0.
                selectedEfficiency_ = efficiency.CalculateY(point.X);
                selectedEfficiencyBefore_ =
                    efficiency.CalculateY(curve.CurvePoints[static_cast<std::size_t>(i - 1)].X);
                selectedEfficiencyAfter_ =
                    i < count ? efficiency.CalculateY(curve.CurvePoints[static_cast<std::size_t>(i + 1)].X) : 0;
            }
        }
    }
    if (found) {
        label->setText(q(formatFixed(1, selectedEfficiency_)) + QStringLiteral("%"));
        QWidget *view = LargeGraph ? static_cast<QWidget *>(ImagePumpCurveLarge) : ImagePumpCurve;
        const QPoint inParent = view->mapTo(popup->parentWidget(), at);
        // The popup sits 10 px right of the click and 18 px above it, but never above the top of
        // its parent.
        popup->move(inParent.x() + 10, std::max(0, inParent.y() - 18));
        popup->show();
        popup->raise();
    }
    // The graphs are redrawn whether or not a point was found.
    UpdateGraphOptionsUpdateRunningDataDrawGraph(EditedPump);
}

void TPumpDataForm::TrackBarImageOpacityChange(bool LargeGraph)
{
    QSlider *bar = LargeGraph ? TrackBarImageOpacity : TrackBarImageOpacity2;
    // Both bars write the same opacity field, and both graphs are redrawn with it.
    EditedPump.ImportedPumpSheet.PumpSheetOpacity = bar->value();
    redrawSmallAndLarge();
    // A move of the large bar refreshes the magnifier's snapshot so the lens shows the new fade.
    if (LargeGraph && magnifierOn_)
        ImageSaved = ImagePumpCurveLarge->Picture.copy();
}

// --- images and the clipboard ---------------------------------------------------------------

void TPumpDataForm::ImportPumpSheetImage1Click()
{
    // Imports are refused in results mode, and for any pump type other than fixed speed.
    if (resultsMode_) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("Cannot import a pump sheet image in Results Mode.\r\r"), this);
        return;
    }
    if (EditedPump.PumpType != PumpFixedSpeed) {
        Dialogs().ShowMessage(TDialogKind::Confirmation,
                              QStringLiteral("The pump type must be switched to 'Set Speed' before the Pump Database "
                                             "can be opened.\r\ri.e. You cannot open the pump database when the pump "
                                             "type is 'Set Flow Rate' or 'Set Head Increase'.\r\r"),
                              this);
        return;
    }
    // Without a digitiser callback or a network, the command does nothing.
    if (!OpenCurveImageDigitiser || !network_)
        return;
    TPump &p = EditedPump;
    OpenCurveImageDigitiser(p, network_->GetPipeFluid(pipeId_));
    p.calcPumpCurves(density_);
    // For a pump running on base data, the user is offered tighter impeller limits wherever a
    // stored limit lies outside the predictable range. Each question is asked only for a non-zero
    // limit.
    if (p.isRunningOnBaseData()) {
        const TUnit unit = p.ImpellerDiameterDisplayUnit;
        auto D = [unit](double metres) {
            return q(convertAndFormatDecimals(unt_m, unit, 3, metres)) + q(unitName(unit));
        };
        const double Dmin = p.ImpellerDiameter_m * MinImpellerPercentOfBaseForIsoLines / 100;
        const double Dmax = p.ImpellerDiameter_m * MaxImpellerPercentOfBaseForIsoLines / 100;
        if (p.PumpImpellerDiameterMin_m > 0 && p.PumpImpellerDiameterMin_m < Dmin &&
            Dialogs().AskYesNo(TDialogKind::Confirmation,
                               QStringLiteral("Previous Minimum Impeller Diameter is ") +
                                   D(p.PumpImpellerDiameterMin_m) + QStringLiteral("\r\r") +
                                   QStringLiteral("Minimum Predictable Impeller Diameter is ") + D(Dmin) +
                                   QStringLiteral("\r\r") + QStringLiteral("Set the Minimum Impeller Diameter to ") +
                                   D(Dmin) + QStringLiteral(" ?") + QStringLiteral("\r\r"),
                               this))
            p.PumpImpellerDiameterMin_m = Dmin;
        if (p.PumpImpellerDiameterMax_m > 0 && p.PumpImpellerDiameterMax_m > Dmax &&
            Dialogs().AskYesNo(TDialogKind::Confirmation,
                               QStringLiteral("Previous Maximum Impeller Diameter is ") +
                                   D(p.PumpImpellerDiameterMax_m) + QStringLiteral("\r\r") +
                                   QStringLiteral("Maximum Predictable Impeller Diameter is ") + D(Dmax) +
                                   QStringLiteral("\r\r") + QStringLiteral("Set the Maximum Impeller Diameter to ") +
                                   D(Dmax) + QStringLiteral(" ?") + QStringLiteral("\r\r"),
                               this))
            p.PumpImpellerDiameterMax_m = Dmax;
    }
    // A speed limit that no longer brackets the pump speed is reset to 0.
    if (p.PumpSpeedMinRpm > p.Speed_rpm)
        p.PumpSpeedMinRpm = 0;
    if (p.PumpSpeedMaxRpm < p.Speed_rpm)
        p.PumpSpeedMaxRpm = 0;
    SetPumpDisplayUnits();
    SetPumpStringGridState();
    ++filling_;
    // The small fade bar is set under filling_ so its handler does not redraw before the final
    // draw.
    TrackBarImageOpacity2->setValue(p.ImportedPumpSheet.PumpSheetOpacity);
    --filling_;
    GroupBoxImageOpacity2->setVisible(p.ImportedPumpSheet.Imported);
    DrawPumpGraphAndCheckData(true);
}

void TPumpDataForm::ImportLogoImageontograph1Click()
{
    TPump &p = EditedPump;
    // After the user agrees, the old logo is dropped and the charts redrawn before the file is
    // chosen, so cancelling the file dialog leaves the pump with no logo.
    if (p.ImportedLogoLoaded) {
        if (!Dialogs().AskYesNo(TDialogKind::Confirmation,
                                QStringLiteral("Delete existing logo image and load new image?"), this))
            return;
        p.ImportedLogoLoaded = false;
        drawBothCharts();
    }
    const std::optional<QString> name =
        ChooseExistingPicture(this, QStringLiteral("Open Logo Image"),
                              QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp *.gif);;All files (*)"));
    if (!name)
        return;
    constexpr int logoWidth = 1000;
    // The height is scaled for a width of 1000 and truncated. Example: an 800 × 600 picture gives
    // 600 / 800 × 1000 = 750.
    auto logoHeightOf = [](QSize original) {
        return std::trunc(static_cast<double>(original.height()) / original.width() * logoWidth);
    };
    // The reader is asked for a picture 1000 wide with its height clamped to 1..4000.
    const TPictureForImport read = ReadPictureForImport(*name, [&](QSize original) {
        return QSize(logoWidth, static_cast<int>(std::clamp(logoHeightOf(original), 1.0, 4000.0)));
    });
    if (read.Picture.isNull()) {
        Dialogs().ShowMessage(TDialogKind::Information, QString::fromStdString(read.Message), this);
        return;
    }
    const QImage &picture = read.Picture;
    const double scaledHeight = logoHeightOf(read.Original);
    // The logo is saved with the pump: a picture so tall that its logo would
    // pass the limit per picture is refused here, before anything is saved.
    if (scaledHeight * logoWidth > static_cast<double>(TPictureBudget::MaxPicturePixels)) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QString::fromStdString("Image File cannot be loaded: the logo, " +
                                                     std::to_string(logoWidth) + " pixels wide, would be " +
                                                     std::to_string(static_cast<long long>(scaledHeight)) +
                                                     " pixels high; the limit is " +
                                                     PixelCountText(TPictureBudget::MaxPicturePixels) + ".\r"),
                              this);
        return;
    }
    try {
        // At least 1 pixel high, so a very wide picture still gives a logo.
        const int logoHeight = std::max(1, static_cast<int>(scaledHeight));
        const QImage scaled = picture.convertToFormat(QImage::Format_RGB32)
                                  .scaled(logoWidth, logoHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        TBitmap bitmap(logoWidth, logoHeight);
        for (int y = 0; y < logoHeight; ++y)
            for (int x = 0; x < logoWidth; ++x) {
                const QRgb c = scaled.pixel(x, y);
                // Each pixel is packed in TColor order, with red in the low byte and blue in the
                // third.
                bitmap.SetPixel(x, y, static_cast<TColor>(qRed(c)) | (static_cast<TColor>(qGreen(c)) << 8) |
                                          (static_cast<TColor>(qBlue(c)) << 16));
            }
        p.ImportedLogoBitmap.Assign(bitmap);
        p.ImportedLogoLoaded = true;
        p.PumpGraphOptions.ShowImportedLogo = true;
    } catch (const std::exception &) {
        Dialogs().ShowMessage(TDialogKind::Information, QStringLiteral("Image File cannot be loaded: Error occured.\r"),
                              this);
        return;
    }
    drawBothCharts();
}

void TPumpDataForm::CopyGraphImage1Click()
{
    // The graph is redrawn first so the clipboard gets the current options. The large image is
    // copied when the large view is showing.
    DrawPumpGraphAndCheckData(true);
    if (Panel2->isVisible()) {
        QApplication::clipboard()->setImage(ImagePumpCurveLarge->Picture);
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("A large image of the pump graph has been copied to the clipboard."),
                              this);
    } else {
        QApplication::clipboard()->setImage(ImagePumpCurve->Picture);
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("An image of the pump graph has been copied to the clipboard."), this);
    }
}

} // namespace tessaran
