// The pump editor's predictions and model adjustment: the graph speed and
// diameter boxes with their spin buttons, the flow-head, efficiency, NPSH and
// minimum-flow corrections, the two preset lists with their user-defined
// match, the multiplier listings and the loading of every option control
// from a pump. Each adjustment ends by applying the pump's multipliers and
// redrawing the charts.

#include "pumps/Pump_Data_Form.h"

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/qt/Dialog_Keys.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Named_Widget.h"
#include "pumps/Image_Box.h"
#include "units/widgets/Number_Box.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/widgets/RightEdit.h"
#include "platform/qt/Text_Box.h"

namespace tessaran {

namespace {

QString q(const std::string &text) { return QString::fromStdString(text); }

const QString CannotUpdate = QStringLiteral("Cannot update pump data.\r\rCheck pump speed and impeller data has been set.");

// A spin button pair beside each other, as the form's other steppers: the
// upper arrow named name + "Up", the lower name + "Down". Their size comes
// from the style.
QHBoxLayout *SpinPair(const char *name, QWidget *parent, QToolButton *&up, QToolButton *&down)
{
    up = Named<QToolButton>((std::string(name) + "Up").c_str(), parent);
    up->setArrowType(Qt::UpArrow);
    down = Named<QToolButton>((std::string(name) + "Down").c_str(), parent);
    down->setArrowType(Qt::DownArrow);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(0);
    pair->addWidget(up);
    pair->addWidget(down);
    return pair;
}

QLabel *Caption(const char *text, QWidget *parent) { return new QLabel(QString::fromUtf8(text), parent); }

// The multiplier listings ask for room for a handful of lines and the
// widest line they show; a plain text box would ask for a whole page.
class TListingBox : public TPlainTextBox {
public:
    using TPlainTextBox::TPlainTextBox;

    QSize sizeHint() const override
    {
        const QFontMetrics metrics = fontMetrics();
        const int margins = 2 * (frameWidth() + qRound(document()->documentMargin()));
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        return {metrics.horizontalAdvance(QStringLiteral("e10 = 100.00")) + margins + bar,
                VisibleLines * metrics.lineSpacing() + margins};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    static constexpr int VisibleLines = 5;
};

// The options panel stands over the pump data and must fit the form's
// height: its groups keep narrow margins.
const QMargins Tight(6, 2, 6, 4);

QString Percent0(double value) { return q(formatFixed(0, value)) + QStringLiteral("%"); }

// Two multiplier arrays are equal to a preset row when every value is the
// same, bit for bit as the lists compare them.
bool SameAs(const TPumpArray<double, 2> &max, const TPumpArray<double, 2> &min, const TPumpMultiplierPreset &row)
{
    return max[1] == row.Max1 && max[2] == row.Max2 && min[1] == row.Min1 && min[2] == row.Min2;
}

} // namespace

// --- building ---------------------------------------------------------------------

void TPumpDataForm::buildAdjustmentPanel()
{
    // The options panel floats over the pump data side of the form; its
    // layout gives its size, the form gives its place.
    PanelGraphOptions = Named<QFrame>("PanelGraphOptions", this);
    PanelGraphOptions->setFrameShape(QFrame::Box);
    PanelGraphOptions->setAutoFillBackground(true);
    {
        QPalette white = PanelGraphOptions->palette();
        white.setColor(QPalette::Window, Qt::white);
        PanelGraphOptions->setPalette(white);
    }
    QWidget *p = PanelGraphOptions;

    GroupBoxCurveMultipliers =
        Named<QGroupBox>("GroupBoxCurveMultipliers", QStringLiteral(" Pump Data: Curve Predictions "), p);
    QWidget *c = GroupBoxCurveMultipliers;
    ComboBoxDesignCurve = Named<QComboBox>("ComboBoxDesignCurve", c);
    ComboBoxEfficiencyCurve = Named<QComboBox>("ComboBoxEfficiencyCurve", c);
    GroupBoxMultiplierInfo = Named<QGroupBox>("GroupBoxMultiplierInfo", QStringLiteral(" Multipliers "), c);
    MemoMinImpellerMultipliers = Named<TListingBox>("MemoMinImpellerMultipliers", c);
    MemoMaxImpellerMultipliers = Named<TListingBox>("MemoMaxImpellerMultipliers", c);
    for (QPlainTextEdit *memo : {MemoMinImpellerMultipliers, MemoMaxImpellerMultipliers})
        memo->setReadOnly(true);
    BitBtnNotes = Named<QPushButton>("BitBtnNotes", QStringLiteral("More Info"), c);
    BitBtnAdjustPumpGraphs = Named<QPushButton>("BitBtnAdjustPumpGraphs", QStringLiteral("Adjust Pump Model"), c);
    BitBtnExitAdjustPumpGraphs =
        Named<QPushButton>("BitBtnExitAdjustPumpGraphs", QStringLiteral("Done Adjusting Pump"), c);
    BitBtnExitAdjustPumpGraphs->hide();
    {
        // The explanation group heads the two listings, one caption over each.
        auto *heads = new QHBoxLayout(GroupBoxMultiplierInfo);
        heads->setContentsMargins(Tight);
        heads->addWidget(Caption("Min Impeller", GroupBoxMultiplierInfo), 1);
        heads->addWidget(Caption("Max Impeller", GroupBoxMultiplierInfo), 1);
        auto *presets = new QGridLayout;
        presets->addWidget(Caption("Design Curve", c), 0, 0);
        presets->addWidget(ComboBoxDesignCurve, 0, 1);
        presets->addWidget(Caption("Efficiency", c), 1, 0);
        presets->addWidget(ComboBoxEfficiencyCurve, 1, 1);
        presets->setColumnStretch(1, 1);
        auto *listings = new QHBoxLayout;
        listings->addWidget(MemoMinImpellerMultipliers, 1);
        listings->addWidget(MemoMaxImpellerMultipliers, 1);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(BitBtnNotes);
        buttons->addStretch(1);
        buttons->addWidget(BitBtnAdjustPumpGraphs);
        buttons->addWidget(BitBtnExitAdjustPumpGraphs);
        auto *column = new QVBoxLayout(c);
        column->setContentsMargins(Tight);
        column->setSpacing(4);
        column->addLayout(presets);
        column->addWidget(GroupBoxMultiplierInfo);
        column->addLayout(listings, 1);
        column->addLayout(buttons);
    }

    // The notes float over the display options, and the note about missing
    // data over the predictions box, each where it is opened.
    GroupBoxNotes->setParent(p);
    GroupBoxNotes->setAutoFillBackground(true);
    BitBtnCloseNotes = Named<QPushButton>("BitBtnCloseNotes", QStringLiteral("Close"), GroupBoxNotes);
    {
        auto *notes = new QVBoxLayout(GroupBoxNotes);
        notes->addWidget(Memo2, 1);
        notes->addWidget(BitBtnCloseNotes, 0, Qt::AlignRight);
    }
    GroupBoxNotes->hide();
    GroupBoxNoteSingleCurve->setParent(p);
    GroupBoxNoteSingleCurve->setAutoFillBackground(true);
    (new QVBoxLayout(GroupBoxNoteSingleCurve))->addWidget(Memo1);
    GroupBoxNoteSingleCurve->hide();

    GroupBoxGraphOptions = Named<QGroupBox>("GroupBoxGraphOptions", QStringLiteral(" Graph Display Options "), p);
    QWidget *g = GroupBoxGraphOptions;
    auto *options = new QVBoxLayout(g);
    options->setContentsMargins(Tight);
    options->setSpacing(2);
    // Each sub-group lists its options one a row: the box, its colour
    // swatch, then any choices of its own.
    auto group = [g, options](const char *caption) {
        auto *box = new QGroupBox(QString::fromUtf8(caption), g);
        auto *rows = new QGridLayout(box);
        rows->setContentsMargins(Tight);
        rows->setVerticalSpacing(0);
        rows->setColumnStretch(2, 1);
        options->addWidget(box);
        return std::pair{box, rows};
    };
    auto check = [](const char *name, const char *caption, QGroupBox *box, QGridLayout *rows, bool checked) {
        auto *option = Named<QCheckBox>(name, QString::fromUtf8(caption), box);
        option->setChecked(checked);
        rows->addWidget(option, rows->rowCount(), 0);
        return option;
    };
    // A swatch beside the last row's box, as high as a line of text.
    auto swatch = [](const char *name, QGroupBox *box, QGridLayout *rows) {
        auto *label = Named<QLabel>(name, box);
        const int side = label->fontMetrics().ascent();
        label->setMinimumSize(side, side);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        label->setToolTip(QStringLiteral("Select Color"));
        label->setAutoFillBackground(true);
        label->setFrameShape(QFrame::Box);
        rows->addWidget(label, rows->rowCount() - 1, 1);
        return label;
    };
    // Choices beside the last row's swatch (radio buttons of one choice
    // share a parent, which keeps them exclusive).
    auto choices = [](QGroupBox *box, QGridLayout *rows) {
        auto *choice = new QWidget(box);
        auto *line = new QHBoxLayout(choice);
        line->setContentsMargins(0, 0, 0, 0);
        rows->addWidget(choice, rows->rowCount() - 1, 2);
        return std::pair{choice, line};
    };

    auto [curves, curveRows] = group(" Pump Curves ");
    CheckBoxHead = check("CheckBoxHead", "Design Curve", curves, curveRows, true);
    LabelColorDesignCurve = swatch("LabelColorDesignCurve", curves, curveRows);
    CheckBoxEnvelope = check("CheckBoxEnvelope", "Envelope", curves, curveRows, true);
    LabelColorEnvelope = swatch("LabelColorEnvelope", curves, curveRows);
    CheckBoxPrefOp = check("CheckBoxPrefOp", "Pref. Op.", curves, curveRows, true);
    LabelColorPrefOpRange = swatch("LabelColorPrefOpRange", curves, curveRows);
    CheckBoxDesignPoint = check("CheckBoxDesignPoint", "Design Point", curves, curveRows, false);
    LabelColorDesignPoint = swatch("LabelColorDesignPoint", curves, curveRows);
    CheckBoxSystemCurve = check("CheckBoxSystemCurve", "System Curve", curves, curveRows, false);
    LabelColorSystemCurve = swatch("LabelColorSystemCurve", curves, curveRows);
    {
        auto [staticHead, line] = choices(curves, curveRows);
        RightEditSystemCurveStartHead =
            Named<TNumberBox>("RightEditSystemCurveStartHead", QStringLiteral("00000.00"), staticHead);
        RightEditSystemCurveStartHead->setText(QStringLiteral("0.00"));
        LabelStartHeadUnit = Named<QLabel>("LabelStartHeadUnit", staticHead);
        line->addWidget(Caption("Static", staticHead));
        line->addWidget(RightEditSystemCurveStartHead);
        line->addWidget(LabelStartHeadUnit);
        line->addStretch(1);
    }

    auto [more, moreRows] = group(" Additional Curves ");
    CheckBoxEffic = check("CheckBoxEffic", "Efficiency %", more, moreRows, true);
    LabelColorEfficiency = swatch("LabelColorEfficiency", more, moreRows);
    {
        auto [efficiencyChoice, line] = choices(more, moreRows);
        RadioButtonEfficLine = Named<QRadioButton>("RadioButtonEfficLine", QStringLiteral("Line"), efficiencyChoice);
        RadioButtonEfficIso = Named<QRadioButton>("RadioButtonEfficIso", QStringLiteral("Iso @"), efficiencyChoice);
        LabelIsoPercent = Named<QLabel>("LabelIsoPercent", efficiencyChoice);
        line->addWidget(RadioButtonEfficLine);
        line->addWidget(RadioButtonEfficIso);
        line->addWidget(LabelIsoPercent);
        line->addLayout(SpinPair("UpDown6", efficiencyChoice, UpDown6Up, UpDown6Down));
        line->addStretch(1);
    }
    CheckBoxPower = check("CheckBoxPower", "Power", more, moreRows, true);
    LabelColorPower = swatch("LabelColorPower", more, moreRows);
    CheckBoxNPSHr = check("CheckBoxNPSHr", "NPSHr", more, moreRows, true);
    LabelColorNpshr = swatch("LabelColorNpshr", more, moreRows);

    auto [lines, lineRows] = group(" Graph Lines ");
    CheckBoxGridLines = check("CheckBoxGridLines", "Grid Lines", lines, lineRows, true);
    LabelColorGridLines = swatch("LabelColorGridLines", lines, lineRows);
    {
        auto [gridChoice, line] = choices(lines, lineRows);
        RadioButtonGridStandard =
            Named<QRadioButton>("RadioButtonGridStandard", QStringLiteral("Standard"), gridChoice);
        RadioButtonGridFine = Named<QRadioButton>("RadioButtonGridFine", QStringLiteral("Fine"), gridChoice);
        line->addWidget(RadioButtonGridStandard);
        line->addWidget(RadioButtonGridFine);
        line->addStretch(1);
    }
    CheckBoxMinFlowLine = check("CheckBoxMinFlowLine", "Min Flow Line", lines, lineRows, true);
    LabelColorMinFlowLine = swatch("LabelColorMinFlowLine", lines, lineRows);

    auto [images, imageRows] = group(" Imported Images ");
    CheckBoxImportedLogo = check("CheckBoxImportedLogo", "Imported Logo", images, imageRows, false);
    CheckBoxImportedPumpSheet = check("CheckBoxImportedPumpSheet", "Imported Curve", images, imageRows, false);

    for (QLabel *label : {LabelColorDesignCurve, LabelColorEnvelope, LabelColorPrefOpRange, LabelColorEfficiency,
                          LabelColorPower, LabelColorNpshr, LabelColorGridLines, LabelColorDesignPoint,
                          LabelColorSystemCurve, LabelColorMinFlowLine})
        label->installEventFilter(this);

    BitBtnGraphOptionsPanelMove =
        Named<QPushButton>("BitBtnGraphOptionsPanelMove", QStringLiteral("View Table Data"), p);
    ButtonGraphOptionsOk = Named<QPushButton>("ButtonGraphOptionsOk", QStringLiteral("Save"), p);
    ButtonCancel = Named<QPushButton>("ButtonCancel", QStringLiteral("Cancel"), p);
    for (QPushButton *b : {BitBtnNotes, BitBtnAdjustPumpGraphs, BitBtnExitAdjustPumpGraphs, BitBtnCloseNotes,
                           BitBtnGraphOptionsPanelMove, ButtonGraphOptionsOk, ButtonCancel})
        b->setAutoDefault(false);
    {
        // "View Table Data" changes its caption while the panel is away;
        // it keeps the room of the longer one.
        BitBtnGraphOptionsPanelMove->setMinimumWidth(
            BitBtnGraphOptionsPanelMove->fontMetrics().horizontalAdvance(QStringLiteral("Returns in 5 secs")) +
            BitBtnGraphOptionsPanelMove->sizeHint().width() -
            BitBtnGraphOptionsPanelMove->fontMetrics().horizontalAdvance(BitBtnGraphOptionsPanelMove->text()));
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(BitBtnGraphOptionsPanelMove);
        buttons->addStretch(1);
        buttons->addWidget(ButtonGraphOptionsOk);
        buttons->addWidget(ButtonCancel);
        auto *panel = new QVBoxLayout(p);
        panel->setSizeConstraint(QLayout::SetFixedSize);
        panel->setContentsMargins(4, 4, 4, 4);
        panel->setSpacing(4);
        panel->addWidget(GroupBoxCurveMultipliers);
        panel->addWidget(GroupBoxGraphOptions);
        panel->addLayout(buttons);
    }
    PanelGraphOptions->hide();

    // The three adjustment groups open beside the panel, each as large as
    // its layout asks.
    auto adjustmentGroup = [this](const char *name, const char *caption) {
        auto *box = Named<QGroupBox>(name, QString::fromUtf8(caption), this);
        box->setAutoFillBackground(true);
        return box;
    };
    GroupBoxGraphOptionsMultipliers =
        adjustmentGroup("GroupBoxGraphOptionsMultipliers", " Flow - Head Curve Adjustments ");
    {
        QWidget *m = GroupBoxGraphOptionsMultipliers;
        auto *rows = new QGridLayout(m);
        rows->setSizeConstraint(QLayout::SetFixedSize);
        auto curve = [m, rows](const char *caption, const char *head, QToolButton *&headUp,
                               QToolButton *&headDown, const char *bend, QToolButton *&bendUp,
                               QToolButton *&bendDown) {
            const int row = rows->rowCount();
            rows->addWidget(Caption(caption, m), row, 0, 1, 4);
            rows->addWidget(Caption("Move Head", m), row + 1, 0);
            rows->addLayout(SpinPair(head, m, headUp, headDown), row + 1, 1);
            rows->addWidget(Caption("Curvature", m), row + 1, 2);
            rows->addLayout(SpinPair(bend, m, bendUp, bendDown), row + 1, 3);
        };
        curve("Max Impeller Diameter Curve", "UpDown1", UpDown1Up, UpDown1Down, "UpDown2", UpDown2Up, UpDown2Down);
        curve("Min Impeller Diameter Curve", "UpDown3", UpDown3Up, UpDown3Down, "UpDown4", UpDown4Up, UpDown4Down);
    }

    GroupBoxGraphOptionsEfficiency = adjustmentGroup("GroupBoxGraphOptionsEfficiency", " Efficiency Curve Adjustments ");
    {
        QWidget *e = GroupBoxGraphOptionsEfficiency;
        auto slider = [e](const char *name) {
            auto *bar = Named<QSlider>(name, Qt::Horizontal, e);
            bar->setRange(-100, 100);
            return bar;
        };
        TrackBar3 = slider("TrackBar3");
        TrackBar4 = slider("TrackBar4");
        TrackBar1 = slider("TrackBar1");
        TrackBar2 = slider("TrackBar2");
        auto *rows = new QGridLayout(e);
        rows->setSizeConstraint(QLayout::SetFixedSize);
        rows->addWidget(Caption("Max Impeller Efficiency", e), 0, 0, 1, 2);
        rows->addWidget(Caption("Curvature", e), 1, 0, 1, 2);
        rows->addWidget(TrackBar3, 2, 0);
        rows->addWidget(TrackBar4, 2, 1);
        rows->addWidget(Caption("Min Impeller Efficiency", e), 3, 0, 1, 2);
        rows->addWidget(TrackBar1, 4, 0);
        rows->addWidget(TrackBar2, 4, 1);
    }

    GroupBoxAdjustPumpGraphs = adjustmentGroup("GroupBoxAdjustPumpGraphs", " Additional Adjustments ");
    QWidget *a = GroupBoxAdjustPumpGraphs;
    // The adjustment rows and the individual efficiency panel take turns
    // in the group.
    adjustmentRows_ = new QWidget(a);
    {
        QWidget *r = adjustmentRows_;
        // A percentage with its spin pair; the label keeps room for "-100%".
        auto *rows = new QGridLayout(r);
        rows->setContentsMargins(0, 0, 0, 0);
        auto value = [r, rows](const char *name, const char *spin, QToolButton *&up, QToolButton *&down, int row,
                               int column) {
            auto *label = Named<QLabel>(name, r);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("-100%")));
            auto *cell = new QHBoxLayout;
            cell->addWidget(label, 1);
            cell->addLayout(SpinPair(spin, r, up, down));
            rows->addLayout(cell, row, column);
            return label;
        };
        rows->addWidget(Caption("NPSH", r), 0, 0);
        rows->addWidget(Caption("Start", r), 0, 1, Qt::AlignRight);
        rows->addWidget(Caption("End", r), 0, 2, Qt::AlignRight);
        rows->addWidget(Caption("Max Impeller", r), 1, 0);
        LabelNPSHStartMaxDiamPercentIncrease = value("LabelNPSHStartMaxDiamPercentIncrease", "UpDownNPSHstartMaxImpeller",
                                                     UpDownNPSHstartMaxImpellerUp, UpDownNPSHstartMaxImpellerDown, 1, 1);
        LabelNPSHEndMaxDiamPercentIncrease = value("LabelNPSHEndMaxDiamPercentIncrease", "UpDownNPSHEndMaxImpeller",
                                                   UpDownNPSHEndMaxImpellerUp, UpDownNPSHEndMaxImpellerDown, 1, 2);
        rows->addWidget(Caption("Min Impeller", r), 2, 0);
        LabelNPSHStartMinDiamPercentIncrease = value("LabelNPSHStartMinDiamPercentIncrease", "UpDownNPSHStartMinImpeller",
                                                     UpDownNPSHStartMinImpellerUp, UpDownNPSHStartMinImpellerDown, 2, 1);
        LabelNPSHEndMinDiamPercentIncrease = value("LabelNPSHEndMinDiamPercentIncrease", "UpDownNPSHEndMinImpeller",
                                                   UpDownNPSHEndMinImpellerUp, UpDownNPSHEndMinImpellerDown, 2, 2);
        rows->addWidget(Caption("Efficiency increase at Max Speed", r), 3, 0, 1, 2);
        LabelEfficiencyMaxSpeedPercentIncrease =
            value("LabelEfficiencyMaxSpeedPercentIncrease", "UpDownEfficiencyMaxSpeed", UpDownEfficiencyMaxSpeedUp,
                  UpDownEfficiencyMaxSpeedDown, 3, 2);
        rows->addWidget(Caption("Min Flow Line", r), 4, 0);
        rows->addWidget(Caption("Min Diam", r), 4, 1, Qt::AlignRight);
        rows->addWidget(Caption("Max Diam", r), 4, 2, Qt::AlignRight);
        LabelMinDiamMinFlowPercent = value("LabelMinDiamMinFlowPercent", "UpDownMinFlowLineMinDiam",
                                           UpDownMinFlowLineMinDiamUp, UpDownMinFlowLineMinDiamDown, 5, 1);
        LabelMaxDiamMinFlowPercent = value("LabelMaxDiamMinFlowPercent", "UpDownMinFlowLineMaxDiam",
                                           UpDownMinFlowLineMaxDiamUp, UpDownMinFlowLineMaxDiamDown, 5, 2);
        ButtonUpdateIndividualPoints = Named<QPushButton>("ButtonUpdateIndividualPoints",
                                                          QStringLiteral("Update Individual Efficiency Points"), r);
        rows->addWidget(ButtonUpdateIndividualPoints, 6, 0, 1, 3);
        LabelIndividualEffics = Named<QLabel>("LabelIndividualEffics", r);
        LabelIndividualEffics->hide();
        rows->addWidget(LabelIndividualEffics, 7, 0, 1, 3);
    }

    PanelPointEfficiencies->setParent(a);
    PanelPointEfficiencies->setAutoFillBackground(true);
    {
        QWidget *pp = PanelPointEfficiencies;
        auto *pointNote =
            new QLabel(QStringLiteral("Click on a red point of the graph to adjust its efficiency."), pp);
        pointNote->setWordWrap(true);
        LabelMaxDiamAdjustedPoints = Named<QLabel>("LabelMaxDiamAdjustedPoints", pp);
        BitBtnClearMaxDiamEfficAdjustments =
            Named<QPushButton>("BitBtnClearMaxDiamEfficAdjustments", QStringLiteral("Clear"), pp);
        LabelMinDiamAdjustedPoints = Named<QLabel>("LabelMinDiamAdjustedPoints", pp);
        BitBtnClearMinDiamEfficAdjustments =
            Named<QPushButton>("BitBtnClearMinDiamEfficAdjustments", QStringLiteral("Clear"), pp);
        BitBtnReturnToGroupAdjustments =
            Named<QPushButton>("BitBtnReturnToGroupAdjustments", QStringLiteral("Save"), pp);
        auto *column = new QVBoxLayout(pp);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(pointNote);
        column->addWidget(LabelMaxDiamAdjustedPoints);
        column->addWidget(BitBtnClearMaxDiamEfficAdjustments, 0, Qt::AlignRight);
        column->addWidget(LabelMinDiamAdjustedPoints);
        column->addWidget(BitBtnClearMinDiamEfficAdjustments, 0, Qt::AlignRight);
        column->addStretch(1);
        column->addWidget(BitBtnReturnToGroupAdjustments, 0, Qt::AlignRight);
    }
    {
        auto *turns = new QVBoxLayout(a);
        turns->setSizeConstraint(QLayout::SetFixedSize);
        turns->addWidget(adjustmentRows_);
        turns->addWidget(PanelPointEfficiencies);
    }
    for (QPushButton *b : {ButtonUpdateIndividualPoints, BitBtnClearMaxDiamEfficAdjustments,
                           BitBtnClearMinDiamEfficAdjustments, BitBtnReturnToGroupAdjustments})
        b->setAutoDefault(false);
    for (QGroupBox *box : {GroupBoxGraphOptionsMultipliers, GroupBoxGraphOptionsEfficiency, GroupBoxAdjustPumpGraphs})
        box->hide();

    // The point popups of the two charts, placed beside the picked point.
    auto popup = [](const char *name, QWidget *parent, QLabel *&label, const char *labelName, const char *spin,
                    QToolButton *&up, QToolButton *&down, QPushButton *&ok, const char *okName) {
        auto *box = Named<QGroupBox>(name, parent);
        box->setAutoFillBackground(true);
        label = Named<QLabel>(labelName, box);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("100.0%")));
        ok = Named<QPushButton>(okName, QStringLiteral("OK"), box);
        ok->setAutoDefault(false);
        auto *line = new QHBoxLayout(box);
        line->setSizeConstraint(QLayout::SetFixedSize);
        line->addWidget(label);
        line->addLayout(SpinPair(spin, box, up, down));
        line->addWidget(ok);
        box->hide();
        return box;
    };
    GroupBoxPointEffic = popup("GroupBoxPointEffic", GroupBoxPumpGraph, LabelPointEffic, "LabelPointEffic",
                               "UpDownIndividualEfficiency", UpDownIndividualEfficiencyUp,
                               UpDownIndividualEfficiencyDown, ButtonPointEfiicOk, "ButtonPointEfiicOk");
    GroupBoxPointEfficLargeGraph =
        popup("GroupBoxPointEfficLargeGraph", Panel2, LabelPointEfficLargeGraph, "LabelPointEfficLargeGraph",
              "UpDownIndividualEfficiencyLargeGraph", UpDownIndividualEfficiencyLargeGraphUp,
              UpDownIndividualEfficiencyLargeGraphDown, ButtonPointEfficOkLargeGraph, "ButtonPointEfficOkLargeGraph");

    // Enter saves and Escape cancels the options panel; in the notes and
    // the individual-efficiency panel opened on it both close that panel.
    SetPanelKeys(PanelGraphOptions, ButtonGraphOptionsOk, nullptr, [this] { ButtonCancel->click(); });
    SetPanelKeys(GroupBoxNotes, BitBtnCloseNotes, ButtonGraphOptionsOk, [this] { BitBtnCloseNotes->click(); });
    SetPanelKeys(PanelPointEfficiencies, BitBtnReturnToGroupAdjustments, ButtonGraphOptionsOk,
                 [this] { BitBtnReturnToGroupAdjustments->click(); });

    PopulateComboBoxDropDowns();
    userPointMax_.Fill(1.0);
    userPointMin_.Fill(1.0);
}

void TPumpDataForm::connectAdjustment()
{
    auto onClick = [this](QAbstractButton *button, auto handler) {
        connect(button, &QAbstractButton::clicked, this, handler);
    };
    // A speed or diameter of 0 is refused when committed, as any entry that
    // is no number.
    SetEntryCheck(RightEditPumpSpeedRpmGraph, QStringLiteral("Speed"), [this] {
        bool valid = false;
        ReadIntegerFromEdit(RightEditPumpSpeedRpmGraph, valid, false, false);
        return valid || HeldText(RightEditPumpSpeedRpmGraph).trimmed().isEmpty();
    });
    SetEntryCheck(RightEditPumpImpellerDiameterGraph, QStringLiteral("Diameter"), [this] {
        bool valid = false;
        ReadRealFromEdit(RightEditPumpImpellerDiameterGraph, valid, false, false);
        return valid || HeldText(RightEditPumpImpellerDiameterGraph).trimmed().isEmpty();
    });
    connect(RightEditPumpSpeedRpmGraph, &QLineEdit::editingFinished, this, [this] {
        if (!filling_)
            UpdateFormFromRightEditPumpSpeedRpmGraph();
    });
    connect(RightEditPumpImpellerDiameterGraph, &QLineEdit::editingFinished, this, [this] {
        if (!filling_)
            UpdateFormFromRightEditPumpImpellerDiameterGraph();
    });
    RightEditPumpSpeedRpmGraph->OnKeyPress = [this](TRightEdit *sender, char16_t &key) {
        EditingBaseData = false;
        FilterIntegerKey(sender, key, false, 6);
    };
    RightEditPumpImpellerDiameterGraph->OnKeyPress = [this](TRightEdit *sender, char16_t &key) {
        if (!FilterRealKey(sender, key, false, 3, 3))
            return;
        if (key == 0)
            return;
        if (RightEditImpellerDiameter->isEnabled() && EditedPump.ImpellerDiameter_m == 0) {
            if (resultsMode_)
                return;
            key = 0;
            RightEditImpellerDiameter->setFocus();
            Dialogs().ShowMessage(TDialogKind::Information,
                                  QStringLiteral("Please specify Impeller Diameter with pump data on left hand "
                                                 "panel.\r\r"),
                                  this);
            return;
        }
        if ((RightEditImpellerDiameterMin->isEnabled() && EditedPump.PumpImpellerDiameterMin_m == 0) ||
            (RightEditImpellerDiameterMax->isEnabled() && EditedPump.PumpImpellerDiameterMax_m == 0)) {
            if (resultsMode_)
                return;
            key = 0;
            Dialogs().ShowMessage(TDialogKind::Information,
                                  QStringLiteral("Please specifiy minimum and maximum Impeller Diameter data.\r\r"),
                                  this);
        }
    };
    for (auto [up, down] : {std::pair{UpDownSpeedUp, UpDownSpeedDown},
                            std::pair{UpDownSpeedLargeGraphUp, UpDownSpeedLargeGraphDown}}) {
        onClick(up, [this] { UpDownSpeedClick(true); });
        onClick(down, [this] { UpDownSpeedClick(false); });
    }
    for (auto [up, down] : {std::pair{UpDownImpellerDiameterUp, UpDownImpellerDiameterDown},
                            std::pair{UpDownImpellerDiameterLargeGraphUp, UpDownImpellerDiameterLargeGraphDown}}) {
        onClick(up, [this] { UpDownImpellerDiameterClick(true); });
        onClick(down, [this] { UpDownImpellerDiameterClick(false); });
    }
    onClick(UpDown1Up, [this] { MoveHeadClick(true, true); });
    onClick(UpDown1Down, [this] { MoveHeadClick(true, false); });
    onClick(UpDown3Up, [this] { MoveHeadClick(false, true); });
    onClick(UpDown3Down, [this] { MoveHeadClick(false, false); });
    onClick(UpDown2Up, [this] { CurvatureClick(true, true); });
    onClick(UpDown2Down, [this] { CurvatureClick(true, false); });
    onClick(UpDown4Up, [this] { CurvatureClick(false, true); });
    onClick(UpDown4Down, [this] { CurvatureClick(false, false); });
    int which = 1;
    for (QSlider *bar : {TrackBar1, TrackBar2, TrackBar3, TrackBar4}) {
        connect(bar, &QSlider::valueChanged, this, [this, which] {
            if (!filling_)
                TrackBarChange(which);
        });
        ++which;
    }
    connect(ComboBoxDesignCurve, &QComboBox::activated, this, [this] {
        if (!filling_)
            ComboBoxDesignCurveChange();
    });
    connect(ComboBoxEfficiencyCurve, &QComboBox::activated, this, [this] {
        if (!filling_)
            ComboBoxEfficiencyCurveChange();
    });
    for (auto [up, down] : {std::pair{UpDownIndividualEfficiencyUp, UpDownIndividualEfficiencyDown},
                            std::pair{UpDownIndividualEfficiencyLargeGraphUp, UpDownIndividualEfficiencyLargeGraphDown}}) {
        onClick(up, [this] { UpDownIndividualEfficiencyClick(true); });
        onClick(down, [this] { UpDownIndividualEfficiencyClick(false); });
    }
    onClick(ButtonPointEfiicOk, [this] {
        GroupBoxPointEffic->hide();
        selectedPoint_ = 0;
        UpdateGraphOptionsUpdateRunningDataDrawGraph(EditedPump);
    });
    onClick(ButtonUpdateIndividualPoints, [this] {
        ShowPointEfficiencies(true);
        UpdateGraphOptionsUpdateRunningDataDrawGraph(EditedPump);
    });
    onClick(BitBtnReturnToGroupAdjustments, [this] {
        ShowPointEfficiencies(false);
        GroupBoxPointEffic->hide();
        UpdateGraphOptionsUpdateRunningDataDrawGraph(EditedPump);
    });
    onClick(BitBtnClearMaxDiamEfficAdjustments, [this] {
        EditedPump.EfficiencyMaxImpellerPointMultipliers.Fill(1.0);
        UpdateGraphOptionsUpdateRunningDataDrawGraph(EditedPump);
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("Individual Efficiency Adjustments for points on Max Diameter have been "
                                             "cleared.\r\r"),
                              this);
    });
    onClick(BitBtnClearMinDiamEfficAdjustments, [this] {
        EditedPump.EfficiencyMinImpellerPointMultipliers.Fill(1.0);
        UpdateGraphOptionsUpdateRunningDataDrawGraph(EditedPump);
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("Individual Efficiency Adjustments for points on Min Diameter have been "
                                             "cleared.\r\r"),
                              this);
    });
    auto npsh = [this](QToolButton *up, QToolButton *down, double TPump::*field) {
        auto step = [this, field](double by) {
            double &value = EditedPump.*field;
            value += by;
            if (value > 99)
                value = 99;
            else if (value < -50)
                value = -50;
            UpdateGraphOptionsUpdateRunningDataDrawGraph(EditedPump);
        };
        connect(up, &QToolButton::clicked, this, [step] { step(1); });
        connect(down, &QToolButton::clicked, this, [step] { step(-1); });
    };
    npsh(UpDownNPSHstartMaxImpellerUp, UpDownNPSHstartMaxImpellerDown, &TPump::PumpNPSHStartMaxDiamNpshPercentIncrease);
    npsh(UpDownNPSHEndMaxImpellerUp, UpDownNPSHEndMaxImpellerDown, &TPump::PumpNPSHEndMaxDiamNpshPercentIncrease);
    npsh(UpDownNPSHStartMinImpellerUp, UpDownNPSHStartMinImpellerDown, &TPump::PumpNPSHStartMinDiamNpshPercentIncrease);
    npsh(UpDownNPSHEndMinImpellerUp, UpDownNPSHEndMinImpellerDown, &TPump::PumpNPSHEndMinDiamNpshPercentIncrease);
    auto efficiencyStep = [this](double by) {
        double &value = EditedPump.PumpEfficiencyMaxSpeedEfficPercentIncrease;
        value += by;
        if (value > 20)
            value = 20;
        else if (value < 0)
            value = 0;
        UpdateGraphOptionsUpdateRunningDataDrawGraph(EditedPump);
    };
    onClick(UpDownEfficiencyMaxSpeedUp, [efficiencyStep] { efficiencyStep(0.5); });
    onClick(UpDownEfficiencyMaxSpeedDown, [efficiencyStep] { efficiencyStep(-0.5); });
    auto minFlow = [this](QToolButton *up, QToolButton *down, double TPumpGraphOptions::*field) {
        connect(up, &QToolButton::clicked, this, [this, field] {
            double &value = EditedPump.PumpGraphOptions.*field;
            if (value < 100)
                value += 1;
            UpdateGraphOptionsUpdateRunningDataDrawGraph(EditedPump);
        });
        connect(down, &QToolButton::clicked, this, [this, field] {
            double &value = EditedPump.PumpGraphOptions.*field;
            if (value > 0)
                value -= 1;
            UpdateGraphOptionsUpdateRunningDataDrawGraph(EditedPump);
        });
    };
    minFlow(UpDownMinFlowLineMaxDiamUp, UpDownMinFlowLineMaxDiamDown, &TPumpGraphOptions::MaxDiamMinFlowPercent);
    minFlow(UpDownMinFlowLineMinDiamUp, UpDownMinFlowLineMinDiamDown, &TPumpGraphOptions::MinDiamMinFlowPercent);
    auto isoStep = [this](bool up) {
        double &value = EditedPump.PumpGraphOptions.EfficiencyIsoPercent;
        if (up && value < 20)
            value += 1;
        else if (!up && value >= 2)
            value -= 1;
        LabelIsoPercent->setText(Percent0(value));
        DrawPumpGraphAndCheckData(true);
    };
    onClick(UpDown6Up, [isoStep] { isoStep(true); });
    onClick(UpDown6Down, [isoStep] { isoStep(false); });
    onClick(BitBtnAdjustPumpGraphs, [this] {
        GroupBoxGraphOptionsEfficiency->show();
        GroupBoxGraphOptionsMultipliers->show();
        PlaceAdjustmentGroups();
        GroupBoxAdjustPumpGraphs->show();
        for (QWidget *w : {static_cast<QWidget *>(GroupBoxGraphOptionsEfficiency),
                           static_cast<QWidget *>(GroupBoxGraphOptionsMultipliers),
                           static_cast<QWidget *>(GroupBoxAdjustPumpGraphs)})
            w->raise();
        BitBtnAdjustPumpGraphs->hide();
        BitBtnExitAdjustPumpGraphs->show();
    });
    onClick(BitBtnExitAdjustPumpGraphs, [this] {
        GroupBoxGraphOptionsEfficiency->hide();
        GroupBoxGraphOptionsMultipliers->hide();
        GroupBoxAdjustPumpGraphs->hide();
        BitBtnAdjustPumpGraphs->show();
        BitBtnExitAdjustPumpGraphs->hide();
    });
    onClick(BitBtnNotes, [this] {
        // The notes cover the display options; the predictions box keeps its
        // height, so the listings take the room of the captions and buttons.
        GroupBoxNotes->setGeometry(GroupBoxGraphOptions->geometry());
        GroupBoxCurveMultipliers->setMinimumHeight(GroupBoxCurveMultipliers->height());
        GroupBoxNotes->show();
        GroupBoxNotes->raise();
        GroupBoxMultiplierInfo->hide();
        BitBtnNotes->hide();
        BitBtnAdjustPumpGraphs->hide();
        BitBtnExitAdjustPumpGraphs->hide();
    });
    onClick(BitBtnMoveToProblemDiam, [this] { BitBtnMoveToProblemDiamClick(); });
}

// --- loading the controls -------------------------------------------------------------

void TPumpDataForm::PopulateComboBoxDropDowns()
{
    ++filling_;
    ComboBoxDesignCurve->clear();
    ComboBoxDesignCurve->addItem(QStringLiteral("User Defined Match"));
    for (const TPumpMultiplierPreset &row : PumpHeadMultiplierPresets)
        ComboBoxDesignCurve->addItem(QString::fromUtf8(row.Name));
    ComboBoxDesignCurve->setMaxVisibleItems(7);
    ComboBoxEfficiencyCurve->clear();
    ComboBoxEfficiencyCurve->addItem(QStringLiteral("User Defined Match"));
    for (const TPumpMultiplierPreset &row : PumpEfficiencyMultiplierPresets)
        ComboBoxEfficiencyCurve->addItem(QString::fromUtf8(row.Name));
    ComboBoxEfficiencyCurve->setMaxVisibleItems(11);
    --filling_;
}

void TPumpDataForm::SaveFlowHeadCustomizedMultipliers()
{
    userFlowHeadMax_ = EditedPump.FlowHeadCurveMaxImpellerMultipliers;
    userFlowHeadMin_ = EditedPump.FlowHeadCurveMinImpellerMultipliers;
}

void TPumpDataForm::RestoreFlowHeadCustomizedMultipliers()
{
    EditedPump.FlowHeadCurveMaxImpellerMultipliers = userFlowHeadMax_;
    EditedPump.FlowHeadCurveMinImpellerMultipliers = userFlowHeadMin_;
}

void TPumpDataForm::SaveEfficiencyCustomizedMultipliers()
{
    userEfficiencyMax_ = EditedPump.EfficiencyCurveMaxImpellerMultipliers;
    userEfficiencyMin_ = EditedPump.EfficiencyCurveMinImpellerMultipliers;
    userPointMax_ = EditedPump.EfficiencyMaxImpellerPointMultipliers;
    userPointMin_ = EditedPump.EfficiencyMinImpellerPointMultipliers;
}

void TPumpDataForm::RestoreEfficiencyCustomizedMultipliers()
{
    EditedPump.EfficiencyCurveMaxImpellerMultipliers = userEfficiencyMax_;
    EditedPump.EfficiencyCurveMinImpellerMultipliers = userEfficiencyMin_;
    EditedPump.EfficiencyMaxImpellerPointMultipliers = userPointMax_;
    EditedPump.EfficiencyMinImpellerPointMultipliers = userPointMin_;
}

void TPumpDataForm::UpdateGraphOptionsFromPump(TPump &ThePump)
{
    GraphDrawingEnabled = false;
    ++filling_;
    const TPumpGraphOptions &o = ThePump.PumpGraphOptions;
    CheckBoxHead->setChecked(o.ShowDesignCurve);
    CheckBoxEnvelope->setChecked(o.ShowEnvelope);
    CheckBoxPrefOp->setChecked(o.ShowPrefOpRange);
    CheckBoxImportedPumpSheet->setChecked(o.ShowImportedPumpSheet);
    CheckBoxImportedLogo->setChecked(o.ShowImportedLogo);
    RadioButtonEfficIso->setChecked(o.ShowEfficiencyIso);
    RadioButtonEfficLine->setChecked(o.ShowEfficiencyLine);
    CheckBoxEffic->setChecked(RadioButtonEfficIso->isChecked() || RadioButtonEfficLine->isChecked());
    LabelIsoPercent->setText(Percent0(o.EfficiencyIsoPercent));
    CheckBoxPower->setChecked(o.ShowPower);
    CheckBoxNPSHr->setChecked(o.ShowNPSHr);
    CheckBoxGridLines->setChecked(o.GridLinesStyle != GraphGridNone);
    if (o.GridLinesStyle == GraphGridStandard)
        RadioButtonGridStandard->setChecked(true);
    else if (o.GridLinesStyle == GraphGridFine)
        RadioButtonGridFine->setChecked(true);
    CheckBoxDesignPoint->setChecked(o.ShowDesignPoint);
    CheckBoxSystemCurve->setChecked(o.ShowSystemCurve);
    CheckBoxMinFlowLine->setChecked(o.ShowMinFlowLine);
    const TUnit headUnit = ThePump.PumpPoints.HeadDisplayUnit;
    RightEditSystemCurveStartHead->setText(
        q(convertHeadPressureUnitToString(unt_m_hd_fluid, headUnit, 2, o.SystemCurveHeadStart_mHd, density_)));
    LabelStartHeadUnit->setText(q(unitPlainName(headUnit)));
    setColourSwatch(LabelColorDesignCurve, o.ColorDesignCurve);
    setColourSwatch(LabelColorEnvelope, o.ColorEnvelope);
    setColourSwatch(LabelColorPrefOpRange, o.ColorPrefOpRange);
    setColourSwatch(LabelColorEfficiency, o.ColorEfficiency);
    setColourSwatch(LabelColorPower, o.ColorPower);
    setColourSwatch(LabelColorNpshr, o.ColorNpshr);
    setColourSwatch(LabelColorGridLines, o.ColorGridLines);
    setColourSwatch(LabelColorDesignPoint, o.ColorDesignPoint);
    setColourSwatch(LabelColorSystemCurve, o.ColorSystemCurve);
    setColourSwatch(LabelColorMinFlowLine, o.ColorMinFlowLine);

    LabelMinDiamMinFlowPercent->setText(Percent0(o.MinDiamMinFlowPercent));
    LabelMaxDiamMinFlowPercent->setText(Percent0(o.MaxDiamMinFlowPercent));
    LabelEfficiencyMaxSpeedPercentIncrease->setText(
        q(formatFixed(1, ThePump.PumpEfficiencyMaxSpeedEfficPercentIncrease)) + QStringLiteral("%"));

    // The NPSH percentages with the NPSHr each gives as its hint.
    const TPumpPoints &base = ThePump.BaseDataPumpPoints;
    struct {
        QLabel *label;
        double percent;
        bool start, minimum;
        const char *note;
    } npsh[] = {
        {LabelNPSHStartMinDiamPercentIncrease, ThePump.PumpNPSHStartMinDiamNpshPercentIncrease, true, true,
         " (NPSH start value when on Min Impeller)"},
        {LabelNPSHEndMinDiamPercentIncrease, ThePump.PumpNPSHEndMinDiamNpshPercentIncrease, false, true,
         " (NPSH end value when on Min Impeller)"},
        {LabelNPSHStartMaxDiamPercentIncrease, ThePump.PumpNPSHStartMaxDiamNpshPercentIncrease, true, false,
         " (NPSH start value when on Max Impeller)"},
        {LabelNPSHEndMaxDiamPercentIncrease, ThePump.PumpNPSHEndMaxDiamNpshPercentIncrease, false, false,
         " (NPSH end value when on Max Impeller)"},
    };
    for (const auto &n : npsh) {
        n.label->setText((n.percent >= 0 ? QStringLiteral("+") : QString()) + Percent0(n.percent));
        QString hint;
        const int point = n.start ? 2 : base.PointsCount;
        if (base.PointsCount >= 2 && ThePump.BaseDataSpeed_rpm > 0 && ThePump.BaseDataImpellerDiameter_m > 0) {
            const TPumpPoint &p = base.Points[point];
            const double D = n.minimum ? ThePump.PumpImpellerDiameterMin_m : ThePump.PumpImpellerDiameterMax_m;
            double q2 = 0;
            TPump::getPredictedFlowForSpeedAndDiameterChange(ThePump.BaseDataSpeed_rpm, ThePump.Speed_rpm,
                                                             ThePump.BaseDataImpellerDiameter_m, D, p.Flow_kgs, q2);
            const double nss =
                TPump::calcSuctionSpecificSpeed(ThePump.BaseDataSpeed_rpm, p.Flow_kgs, p.NPSHr_mHd, density_);
            const double N = TPump::calcNPSHr_mHd_fromSuctionSpecificSpeed(nss, ThePump.Speed_rpm, q2, density_) *
                             (1 + n.percent / 100);
            const TUnit unit = ThePump.PumpPoints.NPSHrDisplayUnit;
            if (std::isfinite(N))
                hint = QStringLiteral(" ") +
                       q(convertHeadPressureUnitToString(unt_m_hd_fluid, unit, 2, N, density_)) +
                       QStringLiteral(" ") + q(unitName(unit)) + QString::fromUtf8(n.note);
        }
        n.label->setToolTip(hint);
    }

    // The preset lists show the last row the pump matches; otherwise the
    // user-defined match, which then takes the pump's values.
    int design = 0;
    for (std::size_t k = 0; k < PumpHeadMultiplierPresets.size(); ++k)
        if (SameAs(ThePump.FlowHeadCurveMaxImpellerMultipliers, ThePump.FlowHeadCurveMinImpellerMultipliers,
                   PumpHeadMultiplierPresets[k]))
            design = static_cast<int>(k) + 1;
    int efficiency = 0;
    bool pointsPlain = true;
    for (int i = 1; i <= std::min(ThePump.PumpPoints.PointsCount, MaxPumpPoints); ++i)
        if (ThePump.EfficiencyMinImpellerPointMultipliers[i] != 1.0 ||
            ThePump.EfficiencyMaxImpellerPointMultipliers[i] != 1.0)
            pointsPlain = false;
    if (pointsPlain)
        for (std::size_t k = 0; k < PumpEfficiencyMultiplierPresets.size(); ++k)
            if (SameAs(ThePump.EfficiencyCurveMaxImpellerMultipliers, ThePump.EfficiencyCurveMinImpellerMultipliers,
                       PumpEfficiencyMultiplierPresets[k]))
                efficiency = static_cast<int>(k) + 1;
    ComboBoxDesignCurve->setCurrentIndex(design);
    ComboBoxEfficiencyCurve->setCurrentIndex(efficiency);
    if (design == 0) {
        userFlowHeadMax_ = ThePump.FlowHeadCurveMaxImpellerMultipliers;
        userFlowHeadMin_ = ThePump.FlowHeadCurveMinImpellerMultipliers;
    }
    if (efficiency == 0) {
        userEfficiencyMax_ = ThePump.EfficiencyCurveMaxImpellerMultipliers;
        userEfficiencyMin_ = ThePump.EfficiencyCurveMinImpellerMultipliers;
        userPointMax_ = ThePump.EfficiencyMaxImpellerPointMultipliers;
        userPointMin_ = ThePump.EfficiencyMinImpellerPointMultipliers;
    }

    SetMemoMultiplierStrings();
    TrackBar1->setValue(static_cast<int>(std::lround(100 * ThePump.EfficiencyCurveMinImpellerMultipliers[1])));
    TrackBar2->setValue(static_cast<int>(std::lround(-100 * ThePump.EfficiencyCurveMinImpellerMultipliers[2])));
    TrackBar3->setValue(static_cast<int>(std::lround(100 * ThePump.EfficiencyCurveMaxImpellerMultipliers[1])));
    TrackBar4->setValue(static_cast<int>(std::lround(-100 * ThePump.EfficiencyCurveMaxImpellerMultipliers[2])));
    const int minimumUsed = ThePump.EfficiencyMinImpellerPointMultipliersUsed();
    const int maximumUsed = ThePump.EfficiencyMaxImpellerPointMultipliersUsed();
    LabelIndividualEffics->setText(QStringLiteral("Individual Updates = ") + QString::number(minimumUsed + maximumUsed));
    LabelIndividualEffics->setVisible(minimumUsed + maximumUsed != 0);
    LabelMaxDiamAdjustedPoints->setText(QStringLiteral("Max Diam, Red Points Individually Adjusted = ") +
                                        QString::number(maximumUsed));
    LabelMinDiamAdjustedPoints->setText(QStringLiteral("Min Diam,  Red Points Individually Adjusted = ") +
                                        QString::number(minimumUsed));
    --filling_;
    GraphDrawingEnabled = true;
}

void TPumpDataForm::SetMemoMultiplierStrings()
{
    GroupBoxNotes->hide();
    GroupBoxCurveMultipliers->setMinimumHeight(0);
    GroupBoxMultiplierInfo->show();
    BitBtnNotes->show();
    auto lines = [this](const TPumpArray<double, 2> &flowHead, const TPumpArray<double, 2> &efficiency,
                        const TPumpArray<double, MaxPumpPoints> &points) {
        auto f = [](double v) { return q(formatFixed(2, v)); };
        QStringList text{QStringLiteral("Qm = ") + f(flowHead[1]), QStringLiteral("Hm = ") + f(flowHead[2]),
                         QStringLiteral("c1 = ") + f(efficiency[1]), QStringLiteral("c2 = ") + f(efficiency[2])};
        for (int i = 1; i <= std::min(EditedPump.PumpPoints.PointsCount, MaxPumpPoints); ++i)
            text << QStringLiteral("e") + QString::number(i) + QStringLiteral(" = ") + f(points[i]);
        return text.join(QLatin1Char('\n'));
    };
    const TPump &p = EditedPump;
    MemoMinImpellerMultipliers->setPlainText(lines(p.FlowHeadCurveMinImpellerMultipliers,
                                                   p.EfficiencyCurveMinImpellerMultipliers,
                                                   p.EfficiencyMinImpellerPointMultipliers));
    MemoMaxImpellerMultipliers->setPlainText(lines(p.FlowHeadCurveMaxImpellerMultipliers,
                                                   p.EfficiencyCurveMaxImpellerMultipliers,
                                                   p.EfficiencyMaxImpellerPointMultipliers));
    Memo1->moveCursor(QTextCursor::Start);
}

void TPumpDataForm::UpdateGraphOptionsUpdateRunningDataDrawGraph(TPump &ThePump)
{
    UpdateGraphOptionsFromPump(ThePump);
    GraphDrawingEnabled = false;
    bool valid = false;
    ThePump.UpdateRunningDataForSpeedAndImpellerDiameter2(ThePump.Speed_rpm, ThePump.ImpellerDiameter_m, density_,
                                                          valid);
    UpdateStringGridFromPump(ThePump, valid);
    GraphDrawingEnabled = true;
    DrawPumpGraphAndCheckData(true);
}

// --- predictions ----------------------------------------------------------------------

void TPumpDataForm::UpdateFormFromRightEditPumpSpeedRpmGraph()
{
    TPump &p = EditedPump;
    // Without an impeller diameter there is nothing to predict from.
    if (!(p.ImpellerDiameter_m > 0)) {
        showGraphMessage(CannotUpdate);
        if (RightEditImpellerDiameter->isEnabled())
            RightEditImpellerDiameter->setFocus();
        Panel2->hide();
        return;
    }
    // Read the typed speed.
    EditingBaseData = false;
    bool valid = false;
    std::int32_t speed = ReadIntegerFromEdit(RightEditPumpSpeedRpmGraph, valid, false, false);
    if (!valid) {
        // A typed speed of 0 was refused when its entry was committed.
        return;
    }
    // Keep it within the pump's speed limits.
    if (p.PumpSpeedMinRpm > 0 && speed < p.PumpSpeedMinRpm)
        speed = p.PumpSpeedMinRpm;
    if (p.PumpSpeedMaxRpm > 0 && speed > p.PumpSpeedMaxRpm)
        speed = p.PumpSpeedMaxRpm;
    // Show the speed used, without triggering another update.
    ++filling_;
    RightEditPumpSpeedRpmGraph->setEnabled(false);
    RightEditPumpSpeedRpmGraph->setText(QString::number(speed));
    RightEditPumpSpeedRpmGraph->setEnabled(true);
    --filling_;
    LabelSpeedLargeGraph->setText(QStringLiteral("Speed: ") + RightEditPumpSpeedRpmGraph->text() +
                                  QStringLiteral(" rpm"));
    // A refused prediction leaves the pump as it ran before.
    TPump before;
    before.CopyPump(p);
    const double diameter = p.ImpellerDiameter_m;
    p.CopyRunningDataFromBaseData();
    p.PumpSpeedRpmGraph = speed;
    p.Speed_rpm = speed;
    p.UpdateRunningDataForSpeedAndImpellerDiameter2(p.PumpSpeedRpmGraph, diameter, density_, valid);
    // Show the predicted curve in the grid and both graphs.
    if (valid) {
        UpdateStringGridFromPump(p, valid);
        DrawPumpGraphAfterUpdateFromStringGrid(*PumpGraphSmall, false, 65, p);
        DrawPumpGraphAfterUpdateFromStringGrid(*PumpGraphLarge, false, 65, p);
        SetPumpStringGridState();
        ButtonCalcCurvePointClick();
        return;
    }
    // Refused: back to the pump as it ran.
    p.CopyPump(before);
    showGraphMessage(CannotUpdate);
}

void TPumpDataForm::UpdateFormFromRightEditPumpImpellerDiameterGraph()
{
    TPump &p = EditedPump;
    // Read the typed diameter.
    EditingBaseData = false;
    bool valid = false;
    const TUnit unit = p.ImpellerDiameterDisplayUnit;
    const double typed = ReadRealFromEdit(RightEditPumpImpellerDiameterGraph, valid, false, false);
    if (!valid) {
        // As the speed: refused when its entry was committed.
        return;
    }
    double D = convertUnit(unit, unt_m, typed);
    // Keep it within the pump's impeller limits.
    if (p.PumpImpellerDiameterMin_m > 0 && D < p.PumpImpellerDiameterMin_m)
        D = p.PumpImpellerDiameterMin_m;
    if (p.PumpImpellerDiameterMax_m > 0 && D > p.PumpImpellerDiameterMax_m)
        D = p.PumpImpellerDiameterMax_m;
    // And within the range the iso-efficiency lines are predicted for.
    const double low = p.BaseDataImpellerDiameter_m * MinImpellerPercentOfBaseForIsoLines / 100;
    const double high = p.BaseDataImpellerDiameter_m * MaxImpellerPercentOfBaseForIsoLines / 100;
    const QString baseText =
        q(convertUnitToString(unt_m, unit, 3, p.BaseDataImpellerDiameter_m)) + q(unitPlainName(unit));
    if (D < low) {
        D = low;
        showGraphMessage(QStringLiteral("\r\rThe predicted data cannot use an Impeller Diameter that is less than ") +
                         q(formatFixed(0, MinImpellerPercentOfBaseForIsoLines)) +
                         QStringLiteral("% of the Impeller Diameter (") + baseText +
                         QStringLiteral(") specified as part of the pump's base data."));
    } else if (D > high) {
        D = high;
        showGraphMessage(
            QStringLiteral("\r\rThe predicted data cannot use an Impeller Diameter that is greater than ") +
            q(formatFixed(0, MaxImpellerPercentOfBaseForIsoLines)) + QStringLiteral("%  of the Impeller Diameter (") +
            baseText + QStringLiteral(") specified as part of the pump's base data."));
    } else if (!p.IsMinImpellerToMaxImpellerRatioOk()) {
        showGraphMessage(QStringLiteral("The minimum impeller diameter is over \r") +
                         q(formatFixed(0, MaxImpellerTrimRangePercent)) +
                         QStringLiteral("% less than the maximum impeller diameter. ") + QStringLiteral("\r\r") +
                         QStringLiteral("Check if this is correct."));
    } else if (p.PumpImpellerDiameterMin_m == 0 && p.PumpImpellerDiameterMax_m == 0) {
        D = p.ImpellerDiameter_m;
        showGraphMessage(QStringLiteral("Cannot change to data based on a predicted pump impeller size until the "
                                        "minmum and maximum impeller diameters have been specified."));
    }
    // Show the diameter used.
    LabelDiameterLargeGraph->setText(QStringLiteral("Diameter: ") + q(convertUnitToString(unt_m, unit, 3, D)) +
                                     QStringLiteral(" ") + q(unitPlainName(unit)));
    // A diameter below the pump's minimum is named.
    if (D < p.PumpImpellerDiameterMin_m)
        showGraphMessage(QStringLiteral("The Impeller Diameter cannot be less than the specified Impeller Diameter "
                                        "Minimum: ") +
                         q(convertUnitToString(unt_m, unit, 3, p.PumpImpellerDiameterMin_m)));
    // A refused prediction leaves the pump as it ran before.
    TPump before;
    before.CopyPump(p);
    const std::int32_t speed = p.Speed_rpm;
    p.CopyRunningDataFromBaseData();
    p.UpdateRunningDataForSpeedAndImpellerDiameter2(speed, D, density_, valid);
    // Show the predicted curve in the grid and both graphs.
    if (valid) {
        p.ImpellerDiameter_m = D;
        p.PumpImpellerDiameterGraph_m = D;
        UpdateStringGridFromPump(p, valid);
        DrawPumpGraphAfterUpdateFromStringGrid(*PumpGraphSmall, false, 65, p);
        DrawPumpGraphAfterUpdateFromStringGrid(*PumpGraphLarge, false, 65, p);
        if (magnifierOn_)
            ImageSaved = ImagePumpCurveLarge->Picture.copy();
        SetPumpStringGridState();
        ButtonCalcCurvePointClick();
        return;
    }
    // Refused: back to the pump as it ran.
    p.CopyPump(before);
    showGraphMessage(CannotUpdate);
}

void TPumpDataForm::UpDownSpeedClick(bool Up)
{
    TPump &p = EditedPump;
    if (p.Speed_rpm > 0 && p.PumpSpeedMinRpm > 0 && p.PumpSpeedMaxRpm > 0) {
        std::int32_t speed = p.Speed_rpm + (Up ? 10 : -10);
        if (speed < p.PumpSpeedMinRpm)
            speed = p.PumpSpeedMinRpm;
        else if (speed > p.PumpSpeedMaxRpm)
            speed = p.PumpSpeedMaxRpm;
        ++filling_;
        RightEditPumpSpeedRpmGraph->setText(QString::number(speed));
        --filling_;
        LabelSpeedLargeGraph->setText(QStringLiteral("Speed: ") + RightEditPumpSpeedRpmGraph->text() +
                                      QStringLiteral(" rpm"));
        UpdateFormFromRightEditPumpSpeedRpmGraph();
        if (magnifierOn_)
            ImageSaved = ImagePumpCurveLarge->Picture.copy();
        return;
    }
    if (resultsMode_)
        return;
    if (RightEditPumpSpeed->isEnabled() && p.Speed_rpm == 0)
        RightEditPumpSpeed->setFocus();
    else if (RightEditPumpSpeedMinRpm->isEnabled() && p.PumpSpeedMinRpm == 0)
        showGraphMessage(QStringLiteral("Please specifiy Minimum Pump Speed data."));
    else if (RightEditPumpSpeedMaxRpm->isEnabled() && p.PumpSpeedMaxRpm == 0)
        showGraphMessage(QStringLiteral("Please specifiy Maximum Pump Speed data."));
}

void TPumpDataForm::UpDownImpellerDiameterClick(bool Up)
{
    TPump &p = EditedPump;
    double step = 0.001;
    TPump::GetImpellerDiameterIncrement(step, p.ImpellerDiameterDisplayUnit);
    if (p.ImpellerDiameter_m > 0 && p.PumpImpellerDiameterMin_m > 0 && p.PumpImpellerDiameterMax_m > 0) {
        // A diameter that is a whole number of steps, computed a hair low,
        // still counts as that number of steps.
        constexpr double tolerance = 1e-6;
        double D = Up ? (std::round(p.ImpellerDiameter_m / step) + 1) * step
                      : (std::trunc(p.ImpellerDiameter_m / step + tolerance) - 1) * step;
        if (D < p.PumpImpellerDiameterMin_m)
            D = p.PumpImpellerDiameterMin_m;
        else if (D > p.PumpImpellerDiameterMax_m)
            D = p.PumpImpellerDiameterMax_m;
        const TUnit unit = p.ImpellerDiameterDisplayUnit;
        ++filling_;
        RightEditPumpImpellerDiameterGraph->setText(q(convertUnitToString(unt_m, unit, 3, D)));
        --filling_;
        LabelDiameterLargeGraph->setText(QStringLiteral("Diameter: ") + RightEditPumpImpellerDiameterGraph->text() +
                                         QStringLiteral(" ") + q(unitPlainName(unit)));
        UpdateFormFromRightEditPumpImpellerDiameterGraph();
        return;
    }
    if (resultsMode_)
        return;
    if (RightEditImpellerDiameter->isEnabled() && p.ImpellerDiameter_m == 0)
        RightEditImpellerDiameter->setFocus();
    else if (RightEditImpellerDiameterMin->isEnabled() && p.PumpImpellerDiameterMin_m == 0)
        showGraphMessage(QStringLiteral("Please specifiy minimum Impeller Diameter data."));
    else if (RightEditImpellerDiameterMax->isEnabled() && p.PumpImpellerDiameterMax_m == 0)
        showGraphMessage(QStringLiteral("Please specifiy maximum Impeller Diameter data."));
}

// --- adjustments ----------------------------------------------------------------------

void TPumpDataForm::MoveHeadClick(bool MaxImpeller, bool Up)
{
    auto &multipliers =
        MaxImpeller ? EditedPump.FlowHeadCurveMaxImpellerMultipliers : EditedPump.FlowHeadCurveMinImpellerMultipliers;
    multipliers[2] += Up ? 0.05 : -0.05;
    UpdateGraphOptionsUpdateRunningDataDrawGraph(EditedPump);
}

void TPumpDataForm::CurvatureClick(bool MaxImpeller, bool Up)
{
    TPump &p = EditedPump;
    auto &multipliers = MaxImpeller ? p.FlowHeadCurveMaxImpellerMultipliers : p.FlowHeadCurveMinImpellerMultipliers;
    const double D = MaxImpeller ? p.PumpImpellerDiameterMax_m : p.PumpImpellerDiameterMin_m;
    const TPumpPoints &base = p.BaseDataPumpPoints;
    if (base.PointsCount >= 1) {
        const double Hshut = base.Points[1].Head_mHd;
        const double Hend = base.Points[base.PointsCount].Head_mHd;
        double Pend = 0, Pshut = 0;
        p.getPredictedHeadForSpeedAndDiameterChange(p.BaseDataSpeed_rpm, p.Speed_rpm, p.BaseDataImpellerDiameter_m, D,
                                                    Hend, Hshut, Pend);
        if (Up) {
            p.getPredictedHeadForSpeedAndDiameterChange(p.BaseDataSpeed_rpm, p.Speed_rpm,
                                                        p.BaseDataImpellerDiameter_m, D, Hshut, Hshut, Pshut);
            if (Pshut > Pend)
                multipliers[1] += 0.05;
        } else if (p.PumpPoints.PointsCount >= 1 && Pend > 0.05 * p.PumpPoints.Points[1].Head_mHd) {
            multipliers[1] -= 0.05;
        }
    }
    UpdateGraphOptionsUpdateRunningDataDrawGraph(p);
}

void TPumpDataForm::TrackBarChange(int Which)
{
    TPump &p = EditedPump;
    switch (Which) {
    case 1: p.EfficiencyCurveMinImpellerMultipliers[1] = TrackBar1->value() / 100.0; break;
    case 2: p.EfficiencyCurveMinImpellerMultipliers[2] = -(TrackBar2->value() / 100.0); break;
    case 3: p.EfficiencyCurveMaxImpellerMultipliers[1] = TrackBar3->value() / 100.0; break;
    default: p.EfficiencyCurveMaxImpellerMultipliers[2] = -(TrackBar4->value() / 100.0); break;
    }
    UpdateGraphOptionsUpdateRunningDataDrawGraph(p);
}

void TPumpDataForm::ComboBoxDesignCurveChange()
{
    const int k = ComboBoxDesignCurve->currentIndex();
    if (k >= 1 && k <= static_cast<int>(PumpHeadMultiplierPresets.size())) {
        const TPumpMultiplierPreset &row = PumpHeadMultiplierPresets[static_cast<std::size_t>(k - 1)];
        EditedPump.FlowHeadCurveMaxImpellerMultipliers[1] = row.Max1;
        EditedPump.FlowHeadCurveMaxImpellerMultipliers[2] = row.Max2;
        EditedPump.FlowHeadCurveMinImpellerMultipliers[1] = row.Min1;
        EditedPump.FlowHeadCurveMinImpellerMultipliers[2] = row.Min2;
    } else if (k == 0) {
        RestoreFlowHeadCustomizedMultipliers();
    }
    UpdateGraphOptionsUpdateRunningDataDrawGraph(EditedPump);
}

void TPumpDataForm::ComboBoxEfficiencyCurveChange()
{
    TPump &p = EditedPump;
    const int k = ComboBoxEfficiencyCurve->currentIndex();
    if (k >= 1 && k <= static_cast<int>(PumpEfficiencyMultiplierPresets.size())) {
        const TPumpMultiplierPreset &row = PumpEfficiencyMultiplierPresets[static_cast<std::size_t>(k - 1)];
        p.EfficiencyCurveMaxImpellerMultipliers[1] = row.Max1;
        p.EfficiencyCurveMaxImpellerMultipliers[2] = row.Max2;
        p.EfficiencyCurveMinImpellerMultipliers[1] = row.Min1;
        p.EfficiencyCurveMinImpellerMultipliers[2] = row.Min2;
        p.EfficiencyMaxImpellerPointMultipliers.Fill(1.0);
        p.EfficiencyMinImpellerPointMultipliers.Fill(1.0);
    } else if (k == 0) {
        RestoreEfficiencyCustomizedMultipliers();
    }
    ++filling_;
    TrackBar1->setValue(static_cast<int>(std::lround(100 * p.EfficiencyCurveMinImpellerMultipliers[1])));
    TrackBar2->setValue(static_cast<int>(std::lround(-100 * p.EfficiencyCurveMinImpellerMultipliers[2])));
    TrackBar3->setValue(static_cast<int>(std::lround(100 * p.EfficiencyCurveMaxImpellerMultipliers[1])));
    TrackBar4->setValue(static_cast<int>(std::lround(-100 * p.EfficiencyCurveMaxImpellerMultipliers[2])));
    --filling_;
    UpdateGraphOptionsUpdateRunningDataDrawGraph(p);
}

void TPumpDataForm::UpDownIndividualEfficiencyClick(bool Up)
{
    if (selectedPoint_ < 1 || selectedPoint_ > std::min(EditedPump.PumpPoints.PointsCount, MaxPumpPoints))
        return;
    auto &points = selectedPointOnMinimum_ ? EditedPump.EfficiencyMinImpellerPointMultipliers
                                           : EditedPump.EfficiencyMaxImpellerPointMultipliers;
    points[selectedPoint_] += Up ? 0.001 : -0.001;
    selectedEfficiency_ *= Up ? 1.001 : 0.999;
    const QString text = q(formatFixed(1, selectedEfficiency_)) + QStringLiteral("%");
    LabelPointEffic->setText(text);
    LabelPointEfficLargeGraph->setText(text);
    UpdateGraphOptionsUpdateRunningDataDrawGraph(EditedPump);
}

void TPumpDataForm::BitBtnMoveToProblemDiamClick()
{
    TPump &p = EditedPump;
    p.ImpellerDiameter_m = problemDiameter_m_;
    p.PumpGraphOptions.ShowEfficiencyIso = false;
    p.PumpGraphOptions.ShowEfficiencyLine = true;
    BitBtnMoveToProblemDiam->hide();
    const TUnit unit = p.ImpellerDiameterDisplayUnit;
    ++filling_;
    RightEditPumpImpellerDiameterGraph->setText(q(convertUnitToString(unt_m, unit, 3, p.ImpellerDiameter_m)));
    --filling_;
    LabelDiameterLargeGraph->setText(QStringLiteral("Diameter: ") + RightEditPumpImpellerDiameterGraph->text() +
                                     QStringLiteral(" ") + q(unitPlainName(unit)));
    UpdateFormFromRightEditPumpImpellerDiameterGraph();
    UpdateFormFromRightEditPumpImpellerDiameterGraph();
    ButtonGraphOptionsOkClick();
}

} // namespace tessaran
