#include "Sample_Pump.h"
#include "pumps/Pump_Data_Form.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QClipboard>
#include <QComboBox>
#include <QEventLoop>
#include <QKeySequence>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "support/qt/Desktop_Icon_Theme.h"
#include "support/qt/Locale_Numbers.h"

#include "network/Liquid_Network_Fixture.h"
#include "network/Network_Class.h"
#include "platform/Stream.h"
#include "pumps/Image_Box.h"
#include "units/widgets/Number_Box.h"
#include "pumps/Pump_Database_Class.h"
#include "support/qt/Scripted_Dialogs.h"
#include "support/qt/Stored_Text_Typing.h"
#include "support/qt/Typed_Entry.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/widgets/RightEdit.h"
#include "support/Test_Paths.h"

namespace tessaran {
namespace {

QString q(const std::string &text) { return QString::fromStdString(text); }

void Click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

void Pick(QComboBox *list, const QString &caption)
{
    const int index = list->findText(caption);
    ASSERT_GE(index, 0) << caption.toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);
}

using Rows = std::vector<std::vector<QString>>;

void FillGrid(TPumpDataForm &f, const Rows &rows)
{
    for (int r = 2; r <= 11; ++r)
        for (int c = 0; c < 4; ++c)
            f.SetCell(c, r, QString());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t c = 0; c < rows[i].size(); ++c)
            f.SetCell(static_cast<int>(c), static_cast<int>(i) + 2, rows[i][c]);
}

const QString AtLeast3 = "At least 3 points on the pump curve must be specified\rbefore a graph can be drawn.\r\rPlease "
                         "enter the values in grid on the left hand side.";
const QString HeadTrend = "The head points should generally decrease as the flow increases such that the last head "
                          "value is less than the first head value.\r\rPlease re-enter the head values to meet this "
                          "requirement.";

// A pump of five points at 1450 rpm and 250 mm, in m³/h and m of fluid.
void MakePump(TPump &pump, double density = 1000) { test::MakeSamplePump(pump, 1450, density); }

// Tank (elevation 2 m) -> pump pipe -> joint -> end pressure (elevation 5 m).
class PumpDataForm : public ::testing::Test {
protected:
    PumpDataForm()
    {
        tank = test::AddTank(network, "T", 2.0);
        joint = test::AddSolverNode(network, "J", Joint, 3.0);
        outlet = test::AddSolverNode(network, "E", EndPressure, 5.0);
        pumpPipe = test::AddSolverPipe(network, tank, joint, 100, 0.1, "Pumped");
        test::AddSolverPipe(network, joint, outlet, 200, 0.1, "Out");
        MakePump(pump, density());
    }

    // Opens the editor on the pump pipe; the user acts while it is up and
    // the editor is cancelled if still open.
    void Open(const std::function<void(TPumpDataForm &)> &user, bool resultsMode = false)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            TPumpDataForm &f = TPumpDataForm::Instance();
            if (!f.isVisible())
                return;
            shown = true;
            user(f);
            if (f.isVisible())
                Click(f.BitBtnCancelPump);
        });
        saved = TPumpDataForm::OpenForm(database, pump, pumpPipe, network, deleted, resultsMode);
        QApplication::processEvents();
        EXPECT_TRUE(shown);
    }

public:
    double density() const { return network.FluidZones[1].Fluid.density_kgs_m3; }
    TPipe &Pipe() { return network.GetPipe(pumpPipe); }
    TNetwork network;
    TPumpDatabase database;
    test::TScriptedDialogs dialogs;
    TPump pump;
    bool deleted = false;
    bool saved = false;
    int tank = 0, joint = 0, outlet = 0, pumpPipe = 0;
};

TEST_F(PumpDataForm, GridCheckTable)
{
    struct Case {
        const char *name;
        Rows rows;
        bool valid;
        int firstBlankRow;
        QString message;
    };
    const Case cases[] = {
        {"empty grid", {}, false, 2, AtLeast3},
        {"three points", {{"0", "50"}, {"10", "45"}, {"20", "30"}}, true, 5, ""},
        // With two points the trend check compares point 2 with point 1.
        {"two points, head falling", {{"0", "50"}, {"10", "45"}}, false, 4, HeadTrend},
        {"two points, head rising", {{"0", "40"}, {"10", "45"}}, false, 4, AtLeast3},
        {"equal flows", {{"0", "50"}, {"10", "45"}, {"10", "40"}, {"30", "20"}}, false, 6,
         "The flow points entered must always be increasing in value.\r\rPlease re-enter the flow value in grid for "
         "point 3."},
        {"text in a cell", {{"0", "50"}, {"10", "4S"}, {"20", "30"}}, false, 12,
         "Pump data for row 3 column 2 is not valid: the Head of point 2 reads \"4S\".\r\rCheck your entries and "
         "adjust the values to valid numbers."},
        // The cell at fault is named, not a trend the unreadable cell upsets.
        {"text in an efficiency cell", {{"0", "50", "0", "1"}, {"10", "45", "abc", "2"}, {"20", "30", "60", "3"}},
         false, 12,
         "Pump data for row 3 column 3 is not valid: the Efficiency of point 2 reads \"abc\".\r\rCheck your "
         "entries and adjust the values to valid numbers."},
        {"exponent notation", {{"0", "5e1"}, {"1e1", "45"}, {"20", "3.0E1"}}, true, 5, ""},
        {"blank row between", {{"0", "40"}, {"10", "45"}, {"20", "30"}, {}, {"40", "10"}}, false, 5,
         "Pump data points cannot contain a blank row between two completed rows.\r\rCheck your entry and adjust "
         "the values."},
        {"NPSHr falling", {{"0", "50", "0", "3"}, {"10", "45", "50", "3"}, {"20", "30", "60", "2"}}, false, 5,
         "The NPSHr points entered should generally increase as the flow increases such that the last NPSHr value is "
         "greater than the first NPSHr value.\r\rPlease re-enter the NPSHr values to meet this requirement."},
    };
    TPumpDataForm form;
    for (const Case &c : cases) {
        FillGrid(form, c.rows);
        bool valid = !c.valid;
        int firstBlankRow = 0;
        QString message;
        form.CheckStringGridValid(valid, firstBlankRow, message);
        EXPECT_EQ(valid, c.valid) << c.name;
        EXPECT_EQ(firstBlankRow, c.firstBlankRow) << c.name;
        EXPECT_EQ(message.toStdString(), c.message.toStdString()) << c.name;
    }
    // The efficiency and NPSHr columns, left empty, are completed with "0".
    FillGrid(form, {{"0", "50"}, {"10", "45"}, {"20", "30"}});
    bool valid = false;
    int firstBlankRow = 0;
    QString message;
    form.CheckStringGridValid(valid, firstBlankRow, message);
    for (int r = 2; r <= 4; ++r) {
        EXPECT_EQ(form.Cell(2, r), "0") << r;
        EXPECT_EQ(form.Cell(3, r), "0") << r;
    }
    EXPECT_EQ(form.Cell(2, 5), "");
}

// A cell that is not a number ("abc" in an efficiency cell, which the
// cell editor refuses at the key but a file or a paste may bring): Draw
// Graph names that cell and what it holds.
TEST_F(PumpDataForm, DrawGraphNamesTheCellThatIsNotANumber)
{
    Open([&](TPumpDataForm &f) {
        // Letters typed into a cell are refused at the key; such a text
        // reaches a cell only from elsewhere (here, the program).
        FillGrid(f, {{"0", "50", "0", "1"}, {"10", "45", "abc", "2"}, {"20", "30", "60", "3"}});
        Click(f.BitBtnDrawGraph);
        EXPECT_TRUE(f.GroupBoxGraphMessage->isVisible());
        const QString shown = f.LabelGraphMessage->text();
        EXPECT_TRUE(shown.contains("row 3 column 3")) << shown.toStdString();
        EXPECT_TRUE(shown.contains("Efficiency of point 2 reads \"abc\"")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("NPSHr")) << shown.toStdString();
    });
}

// Enter in a box of the editor commits that box; it does not save the pump
// nor close the editor, which "Save Pump to Pipe" does.
// The set speed is stored as typed or refused whole when the entry is
// committed: the warning names the box and the speed held before stays,
// in the pump and in both boxes that show it.
TEST_F(PumpDataForm, ATypedSetSpeedIsStoredAsMeantOrRefusedWhole)
{
    const QString other = QLocale().decimalPoint() == "." ? "," : ".";
    const struct {
        QString typed;
        int stored; // 0: refused
    } cases[] = {{"-2000", 2000},       {"1e3", 13},          {"1" + other + "5", 15},
                 {"2" + other + "000", 2000}, {"^-2000", 0},   {"^1e3", 0},
                 {"^1" + other + "5", 0}, {"^2" + other + "000", 0}, {"", 0}, {"2000", 2000}};
    Open([&](TPumpDataForm &f) {
        Click(f.RadioButtonFixedSpeed);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            f.RightEditPumpSpeed->setText("1450");
            ASSERT_EQ(f.EditedPump.Speed_rpm, 1450);
            f.RightEditPumpSpeed->setFocus();
            QApplication::processEvents();
            f.RightEditPumpSpeed->selectAll();
            QTest::keyClick(f.RightEditPumpSpeed, Qt::Key_Backspace);
            // Typed, the keys the filter refuses never reach the box; pasted
            // ("^"), the text is judged whole.
            test::TypeOrPaste(f.RightEditPumpSpeed, c.typed);
            if (c.stored == 0)
                dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Set Speed");
            QTest::keyClick(f.RightEditPumpSpeed, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_TRUE(dialogs.AllShown());
            const int expected = c.stored == 0 ? 1450 : c.stored;
            EXPECT_EQ(f.EditedPump.Speed_rpm, expected);
            EXPECT_EQ(f.RightEditPumpSpeed->text(), QString::number(expected));
            EXPECT_EQ(f.RightEditPumpSpeedRpmGraph->text(), QString::number(expected));
        }
    });
}

TEST_F(PumpDataForm, EnterInABoxCommitsItAndLeavesTheEditorOpen)
{
    Open([&](TPumpDataForm &f) {
        struct Case {
            QLineEdit *box;
            const char *typed;
        };
        const Case cases[] = {
            {f.RightEditPumpSpeed, "2900"},
            {f.EditPumpName, "Booster"},
            {f.RightEditPumpSpeedMaxRpm, "3000"},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.box->objectName().toStdString());
            c.box->setFocus();
            c.box->selectAll();
            QTest::keyClicks(c.box, c.typed);
            QTest::keyClick(c.box, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_TRUE(f.isVisible()) << "Enter closed the editor";
            EXPECT_EQ(c.box->text(), c.typed);
        }
        EXPECT_EQ(f.EditedPump.Speed_rpm, 2900);
        EXPECT_EQ(f.EditedPump.Name, "Booster");
        EXPECT_EQ(pump.Name, "P-1") << "nothing saved yet";
        Click(f.BitBtnSavePump);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(pump.Speed_rpm, 2900);
    EXPECT_EQ(pump.Name, "Booster");
}

// After a calculation the editor opens on the pipe's operating point: the
// graph drawn in the read-out's units with its marker, just as the graph
// options' Save draws it, and the read-out filled.
TEST_F(PumpDataForm, ResultsModeOpensOnTheOperatingPointInTheReadOutsUnits)
{
    network.ConfigOptions.UnitOfFlow = unt_m3_sec;
    network.ConfigOptions.ShowPipeMassFlowRate = false;
    const double flow_m3s = pump.PumpPoints.Points[pump.PumpPoints.PointsCount].Flow_m3s * 0.6;
    Pipe().FlowUncompressed_m3s = flow_m3s;
    Pipe().PumpCount = 1;
    Pipe().Pump.CopyPump(pump);
    // A design view first, in the pump's own units, leaves its picture behind.
    Open([](TPumpDataForm &) {});
    Open(
        [&](TPumpDataForm &f) {
            EXPECT_EQ(f.EditedPump.PumpPoints.FlowDisplayUnit, unt_m3_sec);
            EXPECT_EQ(f.LabelShowFlow->text(), "Flow " + q(unitName(unt_m3_sec)));
            bool valid = false;
            EXPECT_NEAR(ReadRealFromEdit(f.RightEditFlow, valid, true, false), flow_m3s, 1e-4);
            EXPECT_FALSE(f.RightEditHead->text().isEmpty()) << "the read-out is computed";
            EXPECT_FALSE(f.LabelShowEffic->text().isEmpty());
            const QImage first = f.ImagePumpCurve->Picture.copy();
            EXPECT_EQ(first.pixelColor(2, 2), QColor(Qt::white)) << "the graph is drawn";
            f.ButtonGraphOptionsOkClick();
            EXPECT_TRUE(f.ImagePumpCurve->Picture == first) << "the first view lacks what Save shows";
        },
        true);
}

TEST_F(PumpDataForm, TenRowsAndARefusedRowLeavesTheCurveWhole)
{
    TPumpDataForm form;
    TPump target;
    MakePump(target, density());
    target.PumpPoints.FlowDisplayUnit = unt_m3_sec;
    Rows ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back({QString::number(i * 0.01), QString::number(60 - i * i * 0.5), QString::number(i * 5), "1"});
    FillGrid(form, ten);
    bool valid = false;
    int firstBlankRow = 0;
    QString message;
    form.CheckStringGridValid(valid, firstBlankRow, message);
    EXPECT_TRUE(valid) << message.toStdString();
    EXPECT_EQ(firstBlankRow, 12);
    form.UpdatePumpFromStringGrid(target, valid);
    ASSERT_TRUE(valid);
    EXPECT_EQ(target.PumpPoints.PointsCount, 10);
    EXPECT_NEAR(target.PumpPoints.Points[10].Flow_m3s, 0.09, 1e-12);

    // A negative efficiency passes the text check but not the reading: the
    // curve read before stays whole.
    const TPumpPoints before = target.PumpPoints;
    FillGrid(form, {{"0", "50", "0", "1"}, {"0.01", "45", "60", "1"}, {"0.02", "30", "-5", "2"}});
    dialogs.Expect(TDialogKind::Information,
                   "Pump data for row 3 is not valid.\r\rCheck your entries and adjust the values to valid numbers.");
    form.UpdatePumpFromStringGrid(target, valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(target.PumpPoints, before);
}

TEST_F(PumpDataForm, OpensOnThePipesPumpAndCancelKeepsIt)
{
    Pipe().PumpCount = 1;
    Pipe().PumpElevation_m = 0;
    const TPump before = [&] {
        TPump copy;
        copy.CopyPump(pump);
        return copy;
    }();
    Open([&](TPumpDataForm &f) {
        EXPECT_EQ(f.windowTitle(), "Pump Data");
        EXPECT_TRUE(f.RadioButtonFixedSpeed->isChecked());
        EXPECT_EQ(f.ComboBoxPumpFlowUnits->currentText(), "m³/hour");
        EXPECT_EQ(f.ComboBoxPumpHeadUnits->currentText(), "m Fluid");
        EXPECT_EQ(f.Cell(0, 3), test::Localised("20.0000"));
        EXPECT_EQ(f.Cell(1, 3), test::Localised("48.000"));
        EXPECT_EQ(f.Cell(2, 3), test::Localised("50.00"));
        EXPECT_EQ(f.RightEditPumpSpeed->text(), "1450");
        EXPECT_EQ(f.RightEditImpellerDiameter->text(), test::Localised("250.000"));
        EXPECT_EQ(f.BitBtnDrawGraph->text(), "Draw Graph");
        EXPECT_TRUE(f.StringGridPumpPoints->isEnabled());
        EXPECT_FALSE(f.EditingBaseData); // until a speed or diameter is typed
        EXPECT_FALSE(f.PanelWarning->isVisible());
        EXPECT_EQ(f.GroupBoxPumpData->title(), " Details of pump on pipe 1, Pumped ");
        // The pump stands at the start node's elevation.
        EXPECT_EQ(f.RightEditElevation->text(), test::Localised("2.0"));
        f.EditPumpName->setText("Changed");
        f.SetCell(1, 3, "47");
        EXPECT_EQ(f.EditedPump.Name, "Changed");
    });
    EXPECT_FALSE(deleted);
    EXPECT_EQ(pump.Name, before.Name);
    EXPECT_EQ(pump.PumpPoints, before.PumpPoints);
    // The pipe too is as it was; only a save puts the pump at that elevation.
    EXPECT_EQ(Pipe().PumpElevation_m, 0.0);
    Open([](TPumpDataForm &f) { Click(f.BitBtnSavePump); });
    EXPECT_TRUE(saved);
    EXPECT_DOUBLE_EQ(Pipe().PumpElevation_m, 2.0);

    // In a gas zone the pump is a fan, blower or compressor.
    network.FluidZonesCount = 2;
    network.FluidZones[2].Fluid = network.FluidZones[1].Fluid;
    network.FluidZones[2].Fluid.FluidIsGas = true;
    Pipe().FluidZoneIndex = 2;
    Open([](TPumpDataForm &f) { EXPECT_EQ(f.windowTitle(), "Pump Data (Fan / Blower / Compressor)"); });
}

// A new pump is entered in the program's metric or imperial units, so the
// pump library opened from it and a pump taken from there use them too; a
// pump with data keeps its own. Only "Save Pump to Pipe" reports a save.
TEST_F(PumpDataForm, ANewPumpOpensInTheProgramsUnits)
{
    struct Case {
        const char *name;
        bool metric;
        TUnit flow;
        QString flowItem, headItem, diameterItem;
    };
    const Case cases[] = {
        {"metric, flow in m3/h", true, unt_m3_hour, "m³/hour", "m Fluid", "millimetres"},
        {"imperial, flow in ft3/min", false, unt_ft3_min, "ft³/min", "ft Fluid", "inches"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.metric)
            network.ConfigOptions.SetMetricUnits();
        else
            network.ConfigOptions.SetImperialUnits();
        network.ConfigOptions.UnitOfFlow = c.flow;
        pump.Clear();
        const TUnit callersFlowUnit = pump.PumpPoints.FlowDisplayUnit;
        Open([&](TPumpDataForm &f) {
            EXPECT_EQ(f.ComboBoxPumpFlowUnits->currentText(), c.flowItem);
            EXPECT_EQ(f.ComboBoxPumpHeadUnits->currentText(), c.headItem);
            EXPECT_EQ(f.ComboBoxSetFlowUnits->currentText(), c.flowItem);
            EXPECT_EQ(f.ComboBoxSetFixedHeadUnits->currentText(), c.headItem);
            EXPECT_EQ(f.ComboBoxImpellerDiameterUnits->currentText(), c.diameterItem);
        });
        EXPECT_FALSE(saved) << "cancelled";
        EXPECT_EQ(pump.PumpPoints.FlowDisplayUnit, callersFlowUnit) << "Cancel keeps the caller's pump";

        Open([&](TPumpDataForm &f) { Click(f.BitBtnSavePump); });
        EXPECT_TRUE(saved);
        EXPECT_EQ(pump.PumpPoints.FlowDisplayUnit, c.flow);
    }

    // A pump with a curve shows the units its data was entered in.
    network.ConfigOptions.SetImperialUnits();
    MakePump(pump, density());
    Open([&](TPumpDataForm &f) { EXPECT_EQ(f.ComboBoxPumpFlowUnits->currentText(), "m³/hour"); });
}

TEST_F(PumpDataForm, ResultsModeIsReadOnlyAndTheCloseBoxAsksOnlyInDesignMode)
{
    Open(
        [](TPumpDataForm &f) {
            EXPECT_TRUE(f.PanelWarning->isVisible());
            EXPECT_FALSE(f.StringGridPumpPoints->isEnabled());
            EXPECT_FALSE(f.BitBtnSavePump->isEnabled());
            EXPECT_FALSE(f.BitBtnDeletePump->isEnabled());
            EXPECT_FALSE(f.RadioButtonFixedFlow->isEnabled());
            EXPECT_FALSE(f.SaveToPipe1->isEnabled());
            EXPECT_TRUE(f.BitBtnCancelPump->isEnabled());
            EXPECT_TRUE(f.LabelOrigCurve->isVisible());
            f.close(); // no question in results mode
            EXPECT_FALSE(f.isVisible());
        },
        true);

    const QString closeQuestion = "To save changes you must click Save Pump.\r\rCancel without saving changes?";
    Open([&](TPumpDataForm &f) {
        f.EditPumpName->setText("Renamed");
        dialogs.Expect(TDialogKind::Confirmation, closeQuestion, DialogNo);
        f.close();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.EditedPump.Name, "Renamed");
        dialogs.Expect(TDialogKind::Confirmation, closeQuestion, DialogYes);
        f.close();
        EXPECT_FALSE(f.isVisible());
        // Every close puts the saved pump back into the working copy.
        EXPECT_EQ(f.EditedPump.Name, "P-1");
    });
    EXPECT_EQ(pump.Name, "P-1");
}

TEST_F(PumpDataForm, SaveChecksTable)
{
    const QString equalDiameters = "The pump's Min Impeller Diameter must be less than the Max Impeller Diameter. \r";
    struct Case {
        const char *name;
        std::function<void(PumpDataForm &)> setUp;
        std::vector<QString> messages;
        bool saved;
    };
    const QString tooFar = QStringLiteral("The distance of the pump from the start of the pipe \rcannot be greater than "
                                          "the length of the pipe (") +
                           q(formatForUnit(unt_m, 100.0)) + " m)";
    const Case cases[] = {
        {"equal speeds pass",
         [](PumpDataForm &t) {
             t.pump.PumpSpeedMinRpm = 1450;
             t.pump.PumpSpeedMaxRpm = 1450;
         },
         {},
         true},
        {"speeds the wrong way round",
         [](PumpDataForm &t) {
             t.pump.PumpSpeedMinRpm = 1500;
             t.pump.PumpSpeedMaxRpm = 1400;
         },
         {"The pump's Min Speed must be less than the Max Speed. \r"},
         false},
        {"running speed outside",
         [](PumpDataForm &t) {
             t.pump.PumpSpeedMinRpm = 1000;
             t.pump.PumpSpeedMaxRpm = 1400;
         },
         {"The pump's Base Data Speed must be between the Min and Max Speed.\r"},
         false},
        {"equal diameters fail",
         [](PumpDataForm &t) {
             t.pump.PumpImpellerDiameterMin_m = 0.25;
             t.pump.PumpImpellerDiameterMax_m = 0.25;
         },
         {equalDiameters},
         false},
        {"base diameter outside the limits",
         [](PumpDataForm &t) {
             t.pump.PumpImpellerDiameterMin_m = 0.26;
             t.pump.PumpImpellerDiameterMax_m = 0.30;
         },
         {"The Impeller Diameter for the pump's base data must be greater than the Min Impeller size and less than "
          "the Max Impeller size. \r"},
         false},
        {"distance beyond the length and equal diameters: both told",
         [](PumpDataForm &t) {
             t.Pipe().PumpDistanceFromStartOfPipe_m = 150;
             t.pump.PumpImpellerDiameterMin_m = 0.25;
             t.pump.PumpImpellerDiameterMax_m = 0.25;
         },
         {tooFar, equalDiameters},
         false},
    };
    for (const Case &c : cases) {
        MakePump(pump, density());
        Pipe().PumpDistanceFromStartOfPipe_m = 0;
        Pipe().PumpPositionPercentageAlongPipe = 30;
        c.setUp(*this);
        pump.Name = "Before";
        bool closedBySave = false;
        Open([&](TPumpDataForm &f) {
            f.EditPumpName->setText("After");
            for (const QString &message : c.messages)
                dialogs.Expect(TDialogKind::Information, message);
            Click(f.BitBtnSavePump);
            closedBySave = !f.isVisible();
        });
        EXPECT_TRUE(dialogs.AllShown()) << c.name;
        EXPECT_EQ(closedBySave, c.saved) << c.name;
        EXPECT_EQ(pump.Name, c.saved ? "After" : "Before") << c.name;
        if (c.saved) {
            EXPECT_EQ(Pipe().PumpDistanceFromStartOfPipe_m, 0) << c.name;
            EXPECT_EQ(Pipe().PumpPositionPercentageAlongPipe, 0) << c.name;
        }
    }
}

TEST_F(PumpDataForm, SaveWithAnEmptyOrAPartGridClearAndDelete)
{
    // A partly filled grid: its message, the editor stays open.
    Open([&](TPumpDataForm &f) {
        FillGrid(f, {{"0", "40"}, {"10", "45"}});
        dialogs.Expect(TDialogKind::Information, AtLeast3);
        Click(f.BitBtnSavePump);
        EXPECT_TRUE(f.isVisible());
        // Cleared, it saves as a pump without a curve.
        dialogs.Expect(TDialogKind::Confirmation, "Are you sure you wish to clear the pump curve data?\r", DialogYes);
        Click(f.BitBtnClearPump);
        EXPECT_TRUE(f.IsStringGridEmpty());
        Click(f.BitBtnSavePump);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(pump.PumpPoints.PointsCount, 0);

    MakePump(pump, density());
    const QString deleteQuestion = "Are you sure you wish to delete the pump \rand all pump data from this pipe?";
    Open([&](TPumpDataForm &f) {
        dialogs.Expect(TDialogKind::Confirmation, deleteQuestion, DialogNo);
        Click(f.BitBtnDeletePump);
        EXPECT_TRUE(f.isVisible());
        f.EditPumpName->setText("Edited");
        dialogs.Expect(TDialogKind::Confirmation, deleteQuestion, DialogYes);
        Click(f.BitBtnDeletePump);
    });
    EXPECT_TRUE(deleted);
    EXPECT_EQ(pump.Name, "P-1");
    EXPECT_EQ(pump.PumpPoints.PointsCount, 5);
}

TEST_F(PumpDataForm, MassFlowCurveIsNotedAndStoredAsVolumeFlow)
{
    pump.PumpPoints.FlowDisplayUnit = unt_kg_hour;
    Open([&](TPumpDataForm &f) {
        EXPECT_EQ(f.ComboBoxPumpFlowUnits->currentText(), "kg/hour");
        dialogs.Expect(
            TDialogKind::Confirmation,
            "Pump Curve is currently showing in units of mass flow (kg/hour) \r\rThe values will be converted and the "
            "pump's data will be stored in equivalent units of volumetric flow, based on the current fluid density "
            "used in this pipe (" +
                q(formatForUnit(unt_kg_m3, density())) +
                "kg/m³).\r\rNOTE: \rIf this pump is used on a pipe in a different fluid zone then the base data "
                "that is stored in volumetric flow will be converted to show the equivalent mass flow for the fluid "
                "in that zone. \r\ri.e. if this pump is used in a fluid zone with a different fluid density then the "
                "pump curve flow values (stored in volumetric flow) will convert to produce different mass flow values "
                "depending on the density of that fluid zone.\r");
        Click(f.BitBtnSavePump);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_NEAR(pump.PumpPoints.Points[2].Flow_m3s, 20.0 / 3600, 1e-9);
}

TEST_F(PumpDataForm, GridUnitChanges)
{
    Open([&](TPumpDataForm &f) {
        // A valid curve changes unit and shows its points converted.
        Pick(f.ComboBoxPumpFlowUnits, "US gpm");
        EXPECT_EQ(f.EditedPump.PumpPoints.FlowDisplayUnit, unt_gpm_USA);
        EXPECT_EQ(f.Cell(0, 3), q(convertUnitToString(unt_m3_hour, unt_gpm_USA, 4, 20)));
        // The points are read back from the grid as shown, in 4 decimals of US gpm.
        EXPECT_NEAR(f.EditedPump.PumpPoints.Points[2].Flow_m3s, 20.0 / 3600, 1e-7);
        EXPECT_EQ(f.LabelShowFlow->text(), "Flow US gpm");
        Pick(f.ComboBoxPumpHeadUnits, "ft Fluid");
        EXPECT_EQ(f.Cell(1, 3), q(convertHeadPressureUnitToString(unt_m_hd_fluid, unt_ft_hd_fluid, 3, 48, density())));
        EXPECT_EQ(f.Cell(3, 1), q(unitName(unt_ft_hd_fluid)));

        // An invalid curve of two rows asks to clear; No keeps the unit.
        const QString question = "The flow units can only be changed when there is a valid set of pump data or when "
                                 "the pump data is empty.\r\rClear the pump data and change the flow units?";
        FillGrid(f, {{"0", "50"}, {"10", "45"}});
        dialogs.Expect(TDialogKind::Information, question, DialogNo);
        Pick(f.ComboBoxPumpFlowUnits, "l/sec");
        EXPECT_EQ(f.ComboBoxPumpFlowUnits->currentText(), "US gpm");
        EXPECT_EQ(f.EditedPump.PumpPoints.FlowDisplayUnit, unt_gpm_USA);
        dialogs.Expect(TDialogKind::Information, question, DialogYes);
        Pick(f.ComboBoxPumpFlowUnits, "l/sec");
        EXPECT_EQ(f.EditedPump.PumpPoints.FlowDisplayUnit, unt_L_sec);
        EXPECT_TRUE(f.IsStringGridEmpty());
        EXPECT_EQ(f.EditedPump.PumpPoints.PointsCount, 0);

        // An invalid curve of three rows or more is refused with its message.
        FillGrid(f, {{"0", "50"}, {"10", "45"}, {"5", "30"}});
        dialogs.Expect(TDialogKind::Information, "The flow points entered must always be increasing in value.\r\r"
                                                 "Please re-enter the flow value in grid for point 3.");
        Pick(f.ComboBoxPumpHeadUnits, "bar.g");
        EXPECT_EQ(f.ComboBoxPumpHeadUnits->currentText(), "ft Fluid");
    });

    // A pump kept in m of water opens in mm of water.
    MakePump(pump, density());
    pump.PumpPoints.HeadDisplayUnit = unt_m_H2O;
    Open([](TPumpDataForm &f) {
        EXPECT_EQ(f.ComboBoxPumpHeadUnits->currentText(), "mm.H²O");
        EXPECT_EQ(f.EditedPump.PumpPoints.HeadDisplayUnit, unt_mm_H2O);
        EXPECT_EQ(f.EditedPump.PumpPoints.NPSHrDisplayUnit, unt_m_hd_fluid);
    });
}

// A catalogue pump: flows, heads and NPSHr in values no display unit shows
// whole, and an NPSHr above zero at shut-off.
void MakeCataloguePump(TPump &pump, double density)
{
    test::MakeSamplePump(pump, 1450, density);
    pump.ClearPumpCurves();
    const double rows[][4] = {{0, 52.3456789, 0, 0.58},
                              {0.0030555556, 51.2345678, 45.678, 0.9123456},
                              {0.0092027778, 47.7654321, 71.23456, 1.6543210},
                              {0.0150123457, 40.1234567, 74.32198, 2.7182818},
                              {0.0212345679, 28.9876543, 62.10987, 4.3141592}};
    for (const auto &row : rows)
        pump.AddPumpCurvePointFlowm3s(row[0], row[1], row[2], row[3], density);
    pump.CopyBaseDataFromRunningData();
}

void ExpectSamePoints(const TPumpPoints &got, const TPumpPoints &want, const std::string &context)
{
    ASSERT_EQ(got.PointsCount, want.PointsCount) << context;
    for (int i = 1; i <= want.PointsCount; ++i) {
        EXPECT_EQ(got.Points[i].Flow_m3s, want.Points[i].Flow_m3s) << context << " point " << i;
        EXPECT_EQ(got.Points[i].Head_mHd, want.Points[i].Head_mHd) << context << " point " << i;
        EXPECT_EQ(got.Points[i].EfficiencyPercent, want.Points[i].EfficiencyPercent) << context << " point " << i;
        EXPECT_EQ(got.Points[i].NPSHr_mHd, want.Points[i].NPSHr_mHd) << context << " point " << i;
    }
}

// Chooses a unit in one of the grid's lists as the user does.
void PickUnit(TPumpDataForm &f, const char *listName, int index)
{
    auto *list = f.findChild<QComboBox *>(listName);
    ASSERT_NE(list, nullptr) << listName;
    ASSERT_GE(index, 0) << listName;
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// Types a text over a cell of the point grid and commits it with Enter.
void TypeInCell(TPumpDataForm &f, int c, int r, const QString &text)
{
    QTableWidget *grid = f.StringGridPumpPoints;
    grid->setFocus();
    grid->setCurrentCell(r, c);
    grid->editItem(grid->item(r, c));
    QLineEdit *cellEditor = nullptr;
    for (QLineEdit *open : grid->viewport()->findChildren<QLineEdit *>())
        if (open->isVisible())
            cellEditor = open;
    ASSERT_NE(cellEditor, nullptr) << "no cell editor";
    cellEditor->selectAll();
    QTest::keyClicks(cellEditor, text);
    QTest::keyClick(cellEditor, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(f.Cell(c, r), text);
}

// The grid shows the pump's points rounded; switching its units back and
// forth and saving leaves the points the pump came with, bit for bit.
TEST_F(PumpDataForm, UnitSwitchesAndSaveKeepTheStoredPointsBitForBit)
{
    struct Case {
        const char *name;
        std::vector<TUnit> flowUnits;
        std::vector<TUnit> headUnits; // the last one a fluid head, so that the save keeps the heads as they are
    };
    const Case cases[] = {
        {"m3/hour, m3/sec, l/sec and back", {unt_m3_sec, unt_L_sec, unt_m3_hour}, {}},
        {"US gpm, kg/hour, ft3/min", {unt_gpm_USA, unt_kg_hour, unt_ft3_min}, {}},
        {"ft, bar.g, mm water, m", {}, {unt_ft_hd_fluid, unt_Bar_G, unt_mm_H2O, unt_m_hd_fluid}},
        {"l/min with psi.g, lb/hour, in.", {unt_L_min, unt_lb_hour, unt_L_sec}, {unt_Psi_G, unt_in_hd_fluid}},
    };
    for (const Case &c : cases) {
        MakeCataloguePump(pump, density());
        const TPump library(pump);
        Open([&](TPumpDataForm &f) {
            for (std::size_t k = 0; k < std::max(c.flowUnits.size(), c.headUnits.size()); ++k) {
                if (k < c.flowUnits.size()) {
                    PickUnit(f, "ComboBoxPumpFlowUnits", PumpFlowItemOfUnit(c.flowUnits[k]));
                    ASSERT_EQ(f.EditedPump.PumpPoints.FlowDisplayUnit, c.flowUnits[k]) << c.name;
                    // The grid shows the stored flow rounded in the new unit.
                    EXPECT_EQ(f.Cell(0, 4),
                              q(convertFlowUnitToString(unt_m3_sec, c.flowUnits[k], 4, std_15degC_101325Pa,
                                                        library.PumpPoints.Points[3].Flow_m3s, density(), 0, 288.15,
                                                        1.01325)))
                        << c.name;
                }
                if (k < c.headUnits.size()) {
                    PickUnit(f, "ComboBoxPumpHeadUnits", PumpHeadItemOfUnit(c.headUnits[k]));
                    ASSERT_EQ(f.EditedPump.PumpPoints.HeadDisplayUnit, c.headUnits[k]) << c.name;
                }
                ExpectSamePoints(f.EditedPump.PumpPoints, library.PumpPoints, c.name);
            }
            Click(f.BitBtnDrawGraph);
            ExpectSamePoints(f.EditedPump.PumpPoints, library.PumpPoints, std::string(c.name) + ", drawn");
            Click(f.BitBtnSavePump);
            EXPECT_FALSE(f.isVisible()) << c.name;
        });
        EXPECT_TRUE(saved) << c.name;
        ExpectSamePoints(pump.PumpPoints, library.PumpPoints, std::string(c.name) + ", saved");
        ExpectSamePoints(pump.BaseDataPumpPoints, library.PumpPoints, std::string(c.name) + ", saved base");
    }
}

// A value typed over a cell changes that value of that point alone, read in
// the unit the grid shows; every other point keeps its stored value.
TEST_F(PumpDataForm, TypingOneCellChangesOnlyThatValue)
{
    struct Case {
        int column, point;
        const char *typed;
        TUnit flowUnit;
        double stored; // the value the point should hold, in m³/s or m of fluid
    };
    const Case cases[] = {
        {1, 3, "40", unt_m3_hour, 40},
        {0, 4, "55", unt_m3_hour, 55.0 / 3600},
        {0, 2, "3", unt_L_sec, 0.003},
        {2, 2, "50.5", unt_m3_hour, 50.5},
        {3, 1, "0.75", unt_m3_hour, 0.75},
    };
    for (const Case &c : cases) {
        MakeCataloguePump(pump, density());
        const TPump library(pump);
        const std::string context = std::string(c.typed) + " in column " + std::to_string(c.column);
        Open([&](TPumpDataForm &f) {
            if (c.flowUnit != unt_m3_hour)
                PickUnit(f, "ComboBoxPumpFlowUnits", PumpFlowItemOfUnit(c.flowUnit));
            TypeInCell(f, c.column, c.point + 1, test::Localised(c.typed));
            Click(f.BitBtnDrawGraph);
            EXPECT_FALSE(f.GroupBoxGraphMessage->isVisible()) << context;
            Click(f.BitBtnSavePump);
            EXPECT_FALSE(f.isVisible()) << context;
        });
        TPumpPoints want = library.PumpPoints;
        TPumpPoint &changed = want.Points[c.point];
        double *fields[] = {&changed.Flow_m3s, &changed.Head_mHd, &changed.EfficiencyPercent, &changed.NPSHr_mHd};
        *fields[c.column] = c.stored;
        if (c.column == 0) {
            // The typed flow as the grid's unit converts it.
            EXPECT_NEAR(pump.PumpPoints.Points[c.point].Flow_m3s, c.stored, 1e-15) << context;
            changed.Flow_m3s = pump.PumpPoints.Points[c.point].Flow_m3s;
        }
        ExpectSamePoints(pump.PumpPoints, want, context);
    }
}

// A command that takes no focus (a tool button does not) while a cell's
// editor is still open: the entry is judged and put into the cell before
// the grid is read, so the pump saved holds what the cell shows; a refused
// entry stops the save, named, with the cell holding what it held.
TEST_F(PumpDataForm, ACommandThatTakesNoFocusCommitsTheOpenCellFirst)
{
    const QString own = QLocale().decimalPoint();
    const struct {
        QString typed;
        bool paste;
        double stored; // the head of point 3, m of fluid; < 0: refused
    } cases[] = {{"40", false, 40},
                 {"40" + own + "5 ", true, 40.5},
                 {" 41", true, 41},
                 {"-3", false, 3},
                 {"-3", true, -1},
                 {"1e3", true, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + (c.paste ? " pasted" : " typed"));
        MakeCataloguePump(pump, density());
        const TPump library(pump);
        Open([&](TPumpDataForm &f) {
            f.BitBtnSavePump->setFocusPolicy(Qt::NoFocus);
            QTableWidget *grid = f.StringGridPumpPoints;
            const QString before = f.Cell(1, 4);
            grid->setFocus();
            grid->setCurrentCell(4, 1);
            grid->editItem(grid->item(4, 1));
            QLineEdit *editor = nullptr;
            for (QLineEdit *open : grid->viewport()->findChildren<QLineEdit *>())
                if (open->isVisible())
                    editor = open;
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            if (c.paste) {
                QApplication::clipboard()->setText(c.typed);
                QTest::keySequence(editor, QKeySequence::Paste);
            } else {
                QTest::keyClicks(editor, c.typed);
            }
            if (c.stored < 0)
                dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Head");
            Click(f.BitBtnSavePump);
            QApplication::processEvents();
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.AllShown(); }, 2000));
            if (c.stored < 0) {
                EXPECT_TRUE(f.isVisible());
                EXPECT_EQ(f.Cell(1, 4), before);
            } else {
                EXPECT_FALSE(f.isVisible());
            }
        });
        if (c.stored < 0) {
            EXPECT_FALSE(saved);
            ExpectSamePoints(pump.PumpPoints, library.PumpPoints, "refused");
        } else {
            EXPECT_TRUE(saved);
            EXPECT_DOUBLE_EQ(pump.PumpPoints.Points[3].Head_mHd, c.stored);
        }
    }
}

// In results mode the read-out is computed at the pipe's calculated flow,
// not at that flow rounded for its box: it gives the head the solver found.
TEST_F(PumpDataForm, ResultsReadOutIsAtTheSolvedFlow)
{
    MakeCataloguePump(pump, density());
    network.ConfigOptions.UnitOfFlow = unt_m3_sec;
    network.ConfigOptions.ShowPipeMassFlowRate = false;
    network.ConfigOptions.UnitOfPressureLoss = unt_m_hd_fluid;
    // A back pressure that puts the operating point on the curve's steep part.
    network.GetNode(outlet).Surface_Pressure_Bar_g = 3.0;
    Pipe().AddPump(pump);
    bool solved = false, solutionOk = false;
    TResultsLog log, privateLog;
    network.SolveNetwork(solved, solutionOk, log, privateLog);
    ASSERT_TRUE(solved);
    const TPipe &pumped = Pipe();
    const double flow = pumped.FlowUncompressed_m3s;
    ASSERT_GT(flow, pump.PumpPoints.Points[3].Flow_m3s);
    ASSERT_LT(flow, pump.PumpPoints.Points[5].Flow_m3s);
    const TPump &onPipe = pumped.Pump;
    auto headText = [&](double flow_m3s) {
        return q(formatForUnit(unt_m_hd_fluid, onPipe.calcPumpHead_mHd_Fluid(flow_m3s, density())));
    };
    // The flow as its box shows it gives another head: the case is one that tells.
    bool readable = false;
    const double shownFlow = ReadRealFromEntry(
        convertFlowUnitToString(unt_m3_sec, unt_m3_sec, 4, std_15degC_101325Pa, flow, density(), 0, 288.15, 1.01325),
        readable, true, false, '.');
    ASSERT_TRUE(readable);
    ASSERT_NE(headText(shownFlow), headText(flow));
    ASSERT_NEAR(pumped.Pump_mHd_Fluid, onPipe.calcPumpHead_mHd_Fluid(flow, density()), 5e-4);

    pump.CopyPump(pumped.Pump);
    Open(
        [&](TPumpDataForm &f) {
            EXPECT_EQ(f.RightEditHead->text(), test::Localised(headText(flow)));
            EXPECT_EQ(f.LabelShowNPSHr->text(),
                      q(formatForUnit(unt_m_hd_fluid, onPipe.calcPumpNPSHr_mHd_Fluid(flow, density()))));
            // Calculate again, as the graph options' Save does: still the solved flow.
            f.ButtonGraphOptionsOkClick();
            EXPECT_EQ(f.RightEditHead->text(), test::Localised(headText(flow)));
        },
        true);
}

// A flow the read-out wrote from a head is calculated again at its full
// value; once the user retypes it, it is theirs and read as it reads.
TEST_F(PumpDataForm, ReadOutFlowIsTakenWholeUntilTheUserEditsIt)
{
    MakeCataloguePump(pump, density());
    Open([&](TPumpDataForm &f) {
        // Three decimals of m³/min, the most the box takes, leave a visible step.
        PickUnit(f, "ComboBoxPumpFlowUnits", PumpFlowItemOfUnit(unt_m3_min));
        f.RightEditHead->setFocus();
        QTest::keyClicks(f.RightEditHead, "40");
        QTest::keyClick(f.RightEditHead, Qt::Key_Return);
        const QString flowShown = f.RightEditFlow->text();
        ASSERT_FALSE(flowShown.isEmpty());
        const QString headAtFlow = q(formatForUnit(
            unt_m_hd_fluid, f.EditedPump.calcPumpHead_mHd_Fluid(f.EditedPump.calcPumpFlow_m3s(40), density())));

        Click(f.ButtonCalcCurvePoint);
        EXPECT_EQ(f.RightEditHead->text(), test::Localised(headAtFlow)) << "the flow written is used whole";

        bool readable = false;
        const double typed_m3s = ReadRealFromEdit(f.RightEditFlow, readable, true, false) / 60;
        ASSERT_TRUE(readable);
        const QString headAtTyped =
            q(formatForUnit(unt_m_hd_fluid, f.EditedPump.calcPumpHead_mHd_Fluid(typed_m3s, density())));
        ASSERT_NE(headAtTyped, headAtFlow) << "the case must tell the two apart";
        // Retyped as it was shown, the box holds what it held: nothing changes.
        f.RightEditFlow->setFocus();
        f.RightEditFlow->selectAll();
        QTest::keyClicks(f.RightEditFlow, flowShown);
        QTest::keyClick(f.RightEditFlow, Qt::Key_Return);
        EXPECT_EQ(f.RightEditHead->text(), test::Localised(headAtFlow)) << "a flow retyped as shown is no entry";
        // Another flow typed, then the one shown: that entry is the person's,
        // read as typed.
        f.RightEditFlow->selectAll();
        QTest::keyClicks(f.RightEditFlow, "1");
        QTest::keyClick(f.RightEditFlow, Qt::Key_Tab);
        f.RightEditFlow->setFocus();
        f.RightEditFlow->selectAll();
        QTest::keyClicks(f.RightEditFlow, flowShown);
        QTest::keyClick(f.RightEditFlow, Qt::Key_Return);
        EXPECT_EQ(f.RightEditHead->text(), test::Localised(headAtTyped)) << "a retyped flow is read as typed";
    });
}

TEST_F(PumpDataForm, EntryBoxes)
{
    pump.PumpMotorRpm = 1475;
    Open([&](TPumpDataForm &f) {
        TPump &p = f.EditedPump;
        // Set flow: kg/hour stored in kg/s and m³/s; l/min then shows it again.
        Click(f.RadioButtonFixedFlow);
        EXPECT_EQ(p.PumpType, PumpFixedFlow);
        EXPECT_TRUE(f.RightEditSetFlowRate->isEnabled());
        EXPECT_FALSE(f.StringGridPumpPoints->isEnabled());
        EXPECT_FALSE(f.BitBtnDrawGraph->isEnabled());
        Pick(f.ComboBoxSetFlowUnits, "kg/hour");
        f.RightEditSetFlowRate->setText("7200");
        EXPECT_NEAR(p.SetFlowRate_kgs, 2.0, 1e-12);
        EXPECT_NEAR(p.SetFlowRate_m3s, 2.0 / density(), 1e-12);
        Pick(f.ComboBoxSetFlowUnits, "l/min");
        EXPECT_EQ(f.RightEditSetFlowRate->text(), q(formatFixed(4, 2.0 / density() * 60000)));
        EXPECT_NEAR(p.SetFlowRate_m3s, 2.0 / density(), 1e-12);
        // An unreadable set flow becomes 0 in both units at the next unit change.
        f.RightEditSetFlowRate->setText("x");
        Pick(f.ComboBoxSetFlowUnits, "m³/hour");
        EXPECT_EQ(p.SetFlowRate_m3s, 0);
        EXPECT_EQ(p.SetFlowRate_kgs, 0);

        // Set head: bar.g stored in m of water, ft Fluid in m of fluid.
        Click(f.RadioButtonFixedHeadRise);
        EXPECT_EQ(p.PumpType, PumpFixedHead);
        Pick(f.ComboBoxSetFixedHeadUnits, "bar.g");
        f.RightEditSetFixedHead->setText("1");
        EXPECT_TRUE(p.SetFixedHead_Stored_mH2O);
        EXPECT_NEAR(p.SetFixedHead_FluidHead_m, convertUnit(unt_Bar_G, unt_m_H2O, 1.0), 1e-9);
        Pick(f.ComboBoxSetFixedHeadUnits, "ft Fluid");
        f.RightEditSetFixedHead->setText("10");
        EXPECT_FALSE(p.SetFixedHead_Stored_mH2O);
        EXPECT_NEAR(p.SetFixedHead_FluidHead_m, 3.048, 1e-9);

        Click(f.RadioButtonFixedSpeed);
        EXPECT_EQ(p.PumpType, PumpFixedSpeed);
        EXPECT_TRUE(f.StringGridPumpPoints->isEnabled());
        // Motor 0 is not stored; limits of 0 or empty are no limit.
        f.RightEditPumpMotorRpm->setText("0");
        EXPECT_EQ(p.PumpMotorRpm, 1475);
        f.RightEditPumpSpeedMinRpm->setText("1000");
        EXPECT_EQ(p.PumpSpeedMinRpm, 1000);
        f.RightEditPumpSpeedMinRpm->setText("0");
        EXPECT_EQ(p.PumpSpeedMinRpm, 0);
        f.RightEditImpellerDiameterMax->setText("270");
        EXPECT_NEAR(p.PumpImpellerDiameterMax_m, 0.27, 1e-12);
        f.RightEditImpellerDiameterMin->setText("");
        EXPECT_EQ(p.PumpImpellerDiameterMin_m, 0);
        f.RightEditPumpStages->setText("3");
        EXPECT_EQ(p.PumpStages, 3);

        // A typed speed moves the base data along while on the base data.
        f.RightEditPumpSpeed->clear();
        QTest::keyClicks(f.RightEditPumpSpeed, "2900");
        EXPECT_EQ(p.Speed_rpm, 1450) << "nothing is stored before the entry is committed";
        QTest::keyClick(f.RightEditPumpSpeed, Qt::Key_Return);
        EXPECT_EQ(p.Speed_rpm, 2900);
        EXPECT_EQ(p.BaseDataSpeed_rpm, 2900);
        EXPECT_EQ(f.RightEditPumpSpeedRpmGraph->text(), "2900");
        // Key filters: no sign and at most 6 digits.
        QTest::keyClicks(f.RightEditPumpSpeed, "-12345");
        EXPECT_EQ(f.RightEditPumpSpeed->text().size(), 6);
        // The keys the filter took stand as shown when the next entry opens.
        f.RightEditPumpStages->clear();
        QTest::keyClicks(f.RightEditPumpStages, "123");
        EXPECT_EQ(f.RightEditPumpStages->text(), "12");

        // The diameter unit converts all three diameters ...
        Pick(f.ComboBoxImpellerDiameterUnits, "metres");
        EXPECT_EQ(f.RightEditImpellerDiameter->text(), q(formatFixed(3, 0.25)));
        EXPECT_EQ(f.RightEditImpellerDiameterMax->text(), q(formatFixed(3, 0.27)));
        EXPECT_EQ(f.LabelPumpMinDiam->text(), "m");
        // ... the exact diameter kept, so the pump still runs on its base data.
        Pick(f.ComboBoxImpellerDiameterUnits, "inches");
        Pick(f.ComboBoxImpellerDiameterUnits, "millimetres");
        EXPECT_EQ(p.ImpellerDiameter_m, 0.25);
        EXPECT_TRUE(p.isRunningOnBaseData());
        // ... and with an empty box changes nothing, the list back on the pump's unit.
        f.RightEditImpellerDiameter->setText("");
        Pick(f.ComboBoxImpellerDiameterUnits, "feet");
        EXPECT_EQ(p.ImpellerDiameterDisplayUnit, unt_mm);
        EXPECT_EQ(f.ComboBoxImpellerDiameterUnits->currentText(), "millimetres");
        EXPECT_EQ(p.ImpellerDiameter_m, 0.25);

        // Text limits.
        QTest::keyClicks(f.EditPumpName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        EXPECT_EQ(p.Name.size(), 20u);
        f.MemoPumpNotes->setPlainText(QString(250, QLatin1Char('n')));
        EXPECT_EQ(p.NotesText().size(), 200u + 2u);
    });
}

TEST_F(PumpDataForm, PredictedDataLocksTheGridUntilEditOrigCurve)
{
    pump.Speed_rpm = 2900; // running off the base data
    Open([&](TPumpDataForm &f) {
        EXPECT_EQ(f.BitBtnDrawGraph->text(), "Edit Pump Points");
        EXPECT_FALSE(f.StringGridPumpPoints->isEnabled());
        EXPECT_FALSE(f.RightEditPumpSpeed->isEnabled());
        EXPECT_TRUE(f.RightEditPumpSpeedRpmGraph->isEnabled());
        EXPECT_FALSE(f.EditingBaseData);
        EXPECT_TRUE(f.LabelOrigCurve->isVisible());
        EXPECT_EQ(f.LabelOrigCurve->text(), test::Localised("Speed: 1450 rpm, Diam: 250.000 mm"));
        QTest::mouseClick(f.LabelOrigCurveText, Qt::LeftButton);
        EXPECT_EQ(f.EditedPump.Speed_rpm, 1450);
        EXPECT_EQ(f.BitBtnDrawGraph->text(), "Draw Graph");
        EXPECT_TRUE(f.StringGridPumpPoints->isEnabled());
        EXPECT_TRUE(f.EditingBaseData);
        EXPECT_FALSE(f.LabelOrigCurve->isVisible());
    });
}

// Every tool button shows a picture and its full name, and its command is
// in a menu too, under the menu's own wording. On the stock desktop theme
// the pictures are the theme's, lettered only where the theme has none.
TEST_F(PumpDataForm, EveryToolButtonHasAPictureItsNameAndAMenuEntry)
{
    struct Case {
        const char *button;
        const char *entry; // the menu command doing the same
        const char *picture;
    };
    const Case cases[] = {
        {"ToolButtonLoadPump", "LoadPump1", "document-open-symbolic"},
        {"ToolButtonSavePump", "SavePump1", "document-save-symbolic"},
        {"ToolButtonOpenPumpDatabase", "LoadfromPumpDatabase1", "folder-open-symbolic"},
        {"ToolButtonAddToPumpDatabase", "SavetoPumpDatabase1", "list-add-symbolic"},
        {"ToolButtonImportCurveImage", "ImportPumpSheetImage1", "insert-image-symbolic"},
        {"ToolButtonPDF", "CreatePDFPumpSheet1", ""},
        {"ToolButtonGraphOptions", "GraphOptions1", "preferences-system-symbolic"},
        {"ToolButtonDrawGraph", "DrawGraph1", "view-refresh-symbolic"},
        {"ToolButtonCopyGraph", "CopyGraphImage1", "edit-copy-symbolic"},
    };
    const bool themed = test::StockDesktopIconsInstalled();
    Open([&](TPumpDataForm &f) {
        QList<QAction *> commands;
        std::function<void(QMenu *)> walk = [&](QMenu *menu) {
            for (QAction *action : menu->actions()) {
                commands.push_back(action);
                if (action->menu())
                    walk(action->menu());
            }
        };
        for (QAction *action : f.MainMenu->actions())
            if (action->menu())
                walk(action->menu());
        int buttons = 0;
        for (QToolButton *button : f.ToolBar1->findChildren<QToolButton *>())
            buttons += button->objectName().startsWith("ToolButton");
        EXPECT_EQ(buttons, int(std::size(cases)));
        for (const Case &c : cases) {
            SCOPED_TRACE(c.button);
            auto *button = f.findChild<QToolButton *>(c.button);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible());
            EXPECT_FALSE(button->icon().pixmap(16, 16).isNull());
            EXPECT_GT(button->toolTip().size(), 5);
            const auto entry = std::find_if(commands.begin(), commands.end(), [&](QAction *action) {
                return action->objectName() == QLatin1String(c.entry);
            });
            ASSERT_NE(entry, commands.end());
            EXPECT_FALSE((*entry)->text().isEmpty());
            if (themed) {
                EXPECT_EQ(button->icon().name(), QString::fromLatin1(c.picture));
            }
        }
    });
}

TEST_F(PumpDataForm, TypeButtonsAndTheSetSpeedGraph)
{
    pump.PumpType = PumpFixedFlow;
    Open([&](TPumpDataForm &f) {
        EXPECT_TRUE(f.RadioButtonFixedFlow->isChecked());
        EXPECT_FALSE(f.StringGridPumpPoints->isEnabled());
        // The grid of a fixed-type pump is grey with silver text.
        EXPECT_EQ(f.StringGridPumpPoints->item(3, 1)->background().color(), QColor(224, 224, 224));
        EXPECT_EQ(f.StringGridPumpPoints->item(3, 1)->foreground().color(), QColor(192, 192, 192));
        // The chart shows how to enter a curve.
        EXPECT_EQ(f.ImagePumpCurve->Picture.pixelColor(2, 2), QColor(0xE0, 0xE0, 0xE0));
        Click(f.RadioButtonFixedSpeed);
        EXPECT_FALSE(f.RadioButtonFixedFlow->isChecked());
        EXPECT_EQ(f.StringGridPumpPoints->item(3, 1)->background().color(), QColor(Qt::white));
        EXPECT_EQ(f.StringGridPumpPoints->item(2, 0)->background().color(), QColor(192, 192, 192));
        // The valid grid is drawn at once.
        EXPECT_EQ(f.ImagePumpCurve->Picture.pixelColor(2, 2), QColor(Qt::white));
        EXPECT_TRUE(f.BitBtnEnlargeGraph->isEnabled());
    });
}

TEST_F(PumpDataForm, SymbolChooser)
{
    pump.PumpScale = 3.0;
    pump.PumpImageIndex = 4;
    pump.PumpColorIndex = 1;
    Open([&](TPumpDataForm &f) {
        EXPECT_FALSE(f.PanelPumpIcon->isVisible());
        Click(f.BitBtnPumpIcon);
        EXPECT_TRUE(f.PanelPumpIcon->isVisible());
        EXPECT_EQ(f.ComboBoxPumpScale->currentText(), "100%");
        EXPECT_EQ(f.ColorBoxPump->currentText(), "Blue");
        EXPECT_EQ(f.ListBoxPumpTypes->count(), 10);
        Pick(f.ColorBoxPump, "Green");
        Pick(f.ComboBoxPumpScale, "200%");
        f.ListBoxPumpTypes->setCurrentRow(7);
        emit f.ListBoxPumpTypes->itemClicked(f.ListBoxPumpTypes->item(7));
        Click(f.BitBtnSavePumpIcon);
        EXPECT_FALSE(f.PanelPumpIcon->isVisible());
        EXPECT_EQ(f.EditedPump.PumpImageIndex, 7);
        EXPECT_EQ(f.EditedPump.PumpColorIndex, 2);
        EXPECT_EQ(f.EditedPump.PumpScale, 2.0);
        Click(f.BitBtnSavePump);
    });
    EXPECT_EQ(pump.PumpImageIndex, 7);
    EXPECT_EQ(pump.PumpColorIndex, 2);
    EXPECT_EQ(pump.PumpScale, 2.0);
}

// The share of pixels that differ clearly from the stored picture; setting
// TESSARAN_WRITE_REFERENCES writes the pictures instead.
void ExpectMatchesPicture(const QImage &image, const QString &name)
{
    const QString dir = QString::fromStdString(tessaran::test::TestDataDir() + "/pumps/");
    if (std::getenv("TESSARAN_WRITE_REFERENCES")) {
        QDir().mkpath(dir);
        ASSERT_TRUE(image.save(dir + name));
        return;
    }
    const QImage reference = QImage(dir + name).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull()) << "missing " << name.toStdString();
    ASSERT_EQ(reference.size(), image.size());
    long differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y), b = reference.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 64 || std::abs(qGreen(a) - qGreen(b)) > 64 ||
                std::abs(qBlue(a) - qBlue(b)) > 64)
                ++differing;
        }
    EXPECT_LE(double(differing) / (image.width() * image.height()), 0.005) << name.toStdString();
}

TEST(PumpSymbolPreview, StylesInTwoColoursMatchTheirPictures)
{
    TPumpDataForm form;
    for (int style : {0, 3, 7})
        for (int colour : {0, 3}) {
            form.EditedPump.PumpColorIndex = colour;
            form.UpdatePumpImageSymbol(style);
            const QImage image = form.ImagePumpSymbol->Picture.convertToFormat(QImage::Format_RGB32);
            // Something of the pump's colour is drawn on the face.
            EXPECT_NE(image.pixelColor(50, 30), QColor(0xF0, 0xF0, 0xF0)) << style << "/" << colour;
            ExpectMatchesPicture(image, QStringLiteral("pump_symbol_%1_%2.png").arg(style).arg(colour));
        }
    // A style outside 0 to 9 leaves the bare face.
    form.UpdatePumpImageSymbol(12);
    EXPECT_EQ(form.ImagePumpSymbol->Picture.pixelColor(50, 30), QColor(0xF0, 0xF0, 0xF0));
}

TEST_F(PumpDataForm, EndToEndDefinedSavedReloadedAndSolved)
{
    TPump empty;
    empty.Clear();
    empty.PumpType = PumpFixedFlow;
    pump.CopyPump(empty);
    Open([&](TPumpDataForm &f) {
        Click(f.RadioButtonFixedSpeed);
        Pick(f.ComboBoxPumpFlowUnits, "m³/hour");
        Pick(f.ComboBoxPumpHeadUnits, "m Fluid");
        const Rows rows = {{"0", "40", "0", "1"},
                           {"20", "38", "55", "1.5"},
                           {"40", "34", "70", "2"},
                           {"60", "27", "74", "3"},
                           {"80", "17", "65", "4.5"}};
        FillGrid(f, rows);
        f.RightEditPumpSpeed->clear();
        QTest::keyClicks(f.RightEditPumpSpeed, "2900");
        f.RightEditImpellerDiameter->clear();
        QTest::keyClicks(f.RightEditImpellerDiameter, "250");
        Click(f.BitBtnSavePump);
        EXPECT_FALSE(f.isVisible());
    });
    ASSERT_EQ(pump.PumpPoints.PointsCount, 5);
    EXPECT_EQ(pump.Speed_rpm, 2900);
    EXPECT_EQ(pump.BaseDataSpeed_rpm, 2900);
    EXPECT_NEAR(pump.ImpellerDiameter_m, 0.25, 1e-12);
    Pipe().AddPump(pump);

    TMemoryStream stream;
    network.Save(stream);
    stream.Seek(0);
    TNetwork reloaded;
    reloaded.Load(stream);
    TPump &stored = reloaded.GetPipe(pumpPipe).Pump;
    ASSERT_EQ(reloaded.GetPipe(pumpPipe).PumpCount, 1);

    TPump reopened;
    reopened.CopyPump(stored);
    TPumpDatabase db;
    bool gone = false;
    QTimer::singleShot(0, [&] {
        TPumpDataForm &f = TPumpDataForm::Instance();
        EXPECT_TRUE(f.RadioButtonFixedSpeed->isChecked());
        EXPECT_EQ(f.ComboBoxPumpFlowUnits->currentText(), "m³/hour");
        EXPECT_EQ(f.ComboBoxPumpHeadUnits->currentText(), "m Fluid");
        EXPECT_EQ(f.Cell(0, 4), test::Localised("40.0000"));
        EXPECT_EQ(f.Cell(1, 4), test::Localised("34.000"));
        EXPECT_EQ(f.Cell(2, 5), test::Localised("74.00"));
        EXPECT_EQ(f.Cell(3, 6), test::Localised("4.500"));
        EXPECT_EQ(f.RightEditPumpSpeed->text(), "2900");
        EXPECT_EQ(f.RightEditImpellerDiameter->text(), test::Localised("250.000"));
        Click(f.BitBtnCancelPump);
    });
    TPumpDataForm::OpenForm(db, reopened, pumpPipe, reloaded, gone, false);

    bool solved = false, solutionOk = false;
    TResultsLog log, privateLog;
    reloaded.SolveNetwork(solved, solutionOk, log, privateLog);
    ASSERT_TRUE(solved);
    const TPipe &pumped = reloaded.GetPipe(pumpPipe);
    const double flow = pumped.FlowUncompressed_m3s;
    EXPECT_GT(flow, 0);
    EXPECT_LT(flow, 80.0 / 3600);
    EXPECT_NEAR(pumped.Pump_mHd_Fluid, pumped.Pump.calcPumpHead_mHd_Fluid(flow, density()), 0.05);
}

// Pump files hold the pump's names and notes in code page 1252: each box
// names the first character the file cannot hold as it is typed.
TEST_F(PumpDataForm, NamesAndNotesNameACharacterTheFileCannotHold)
{
    Open([&](TPumpDataForm &f) {
        const struct {
            QWidget *box;
            QString typed, refused;
        } cases[] = {
            {f.EditPumpName, QStringLiteral("\u0391\u03bd\u03c4"), QStringLiteral("\u0391")},
            {f.EditPumpCatalog, QStringLiteral("\u30ab\u30bf"), QStringLiteral("\u30ab")},
            {f.EditPumpManufacturer, QStringLiteral("\u03a9 AG"), QStringLiteral("\u03a9")},
            {f.EditPumpType, QStringLiteral("\u6e26\u5dfb"), QStringLiteral("\u6e26")},
            {f.EditPumpSize, QStringLiteral("\u00d850\u2192"), QStringLiteral("\u2192")},
            {f.MemoPumpNotes, QStringLiteral("\u039b\u03ac\u03b4\u03b9"), QStringLiteral("\u039b")},
        };
        for (const auto &c : cases) {
            if (auto *line = qobject_cast<QLineEdit *>(c.box))
                line->clear();
            test::ExpectCharacterNamedWhenTyped(c.box, c.typed, c.refused);
        }
    });
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

TEST(PumpNumberBox, ShowsItsWidestNumberWholeAfterTheFontGrows)
{
    // The editor's number boxes are built with the form's font; a larger
    // font set later must widen them, not cut their numbers.
    const QString widest = QStringLiteral("0000.000");
    QWidget window;
    auto *box = new TNumberBox(widest, &window);
    box->setText(widest);
    (new QHBoxLayout(&window))->addWidget(box);
    int smallWidth = 0;
    for (int pixels : {11, 22}) {
        SCOPED_TRACE(pixels);
        QFont font = window.font();
        font.setPixelSize(pixels);
        window.setFont(font);
        window.adjustSize();
        const int text = box->fontMetrics().horizontalAdvance(widest);
        EXPECT_GT(box->width(), text);
        if (smallWidth == 0)
            smallWidth = box->width();
        else
            EXPECT_GT(box->width(), smallWidth + text / 3);
    }
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// The tip naming a refused key is not left up between cases.
void HideTipNow() { QToolTip::hideText(); }

// Every entry box of the pump's data side stores the number it shows, or
// refuses the entry whole on commit with a warning naming the box and
// shows the held number again; a correction typed after a refused key is
// stored. Each box is read back in the unit it shows.
TEST_F(PumpDataForm, EveryEntryBoxStoresWhatItShowsOrRefusesTheEntryWhole)
{
    const QString own = QLocale().decimalPoint();
    const QString other = own == "." ? "," : ".";
    pump.PumpSpeedMinRpm = 1000;
    pump.PumpSpeedMaxRpm = 3000;
    pump.PumpImpellerDiameterMin_m = 0.2;
    pump.PumpImpellerDiameterMax_m = 0.27;
    pump.PumpMotorRpm = 1475;
    pump.PumpStages = 2;
    Open([&](TPumpDataForm &f) {
        TPump &p = f.EditedPump;
        const auto mm = [&p](double m) { return convertUnit(unt_m, p.ImpellerDiameterDisplayUnit, m); };
        const struct {
            TRightEdit *Box;
            const char *Name;
            QAbstractButton *Kind;
            std::function<double()> Stored;
        } boxes[] = {
            {f.RightEditPumpSpeedMinRpm, "Min Speed", f.RadioButtonFixedSpeed, [&] { return p.PumpSpeedMinRpm; }},
            {f.RightEditPumpSpeedMaxRpm, "Max Speed", f.RadioButtonFixedSpeed, [&] { return p.PumpSpeedMaxRpm; }},
            {f.RightEditImpellerDiameterMin, "Min Impeller", f.RadioButtonFixedSpeed,
             [&] { return mm(p.PumpImpellerDiameterMin_m); }},
            {f.RightEditImpellerDiameterMax, "Max Impeller", f.RadioButtonFixedSpeed,
             [&] { return mm(p.PumpImpellerDiameterMax_m); }},
            {f.RightEditPumpMotorRpm, "Motor rpm", f.RadioButtonFixedSpeed, [&] { return p.PumpMotorRpm; }},
            {f.RightEditPumpStages, "Stages", f.RadioButtonFixedSpeed, [&] { return p.PumpStages; }},
            {f.RightEditSetFlowRate, "Set Flow Rate", f.RadioButtonFixedFlow,
             [&] { return convertUnit(unt_m3_sec, p.SetFlowRateDisplayUnit, p.SetFlowRate_m3s); }},
            {f.RightEditSetFixedHead, "Set Head Increase", f.RadioButtonFixedHeadRise,
             [&] {
                 return convertPressure(p.SetFixedHead_Stored_mH2O ? unt_m_H2O : unt_m_hd_fluid,
                                        p.SetFixedHeadDisplayUnit, p.SetFixedHead_FluidHead_m, 1.01325, density());
             }},
        };
        const QString entries[] = {"-5", "1e3", "1" + other + "5", "2" + other + "000", "180" + other + "5", "45x"};
        enum { NoCorrection, OverSelection, BackspaceEach, DeleteEach };
        for (const auto &b : boxes) {
            Click(b.Kind);
            ASSERT_TRUE(b.Box->isEnabled()) << b.Name;
            for (const QString &typed : entries)
                for (int correction : {NoCorrection, OverSelection, BackspaceEach, DeleteEach})
                    for (bool leave : {false, true}) {
                        SCOPED_TRACE(::testing::Message() << b.Name << " \"" << typed.toStdString() << "\" correction "
                                                          << correction << (leave ? " left" : " Enter"));
                        b.Box->setText("12");
                        ASSERT_DOUBLE_EQ(b.Stored(), 12);
                        b.Box->setFocus();
                        QApplication::processEvents();
                        b.Box->selectAll();
                        QTest::keyClicks(b.Box, typed);
                        // Keys the filter refuses never reach the box: what
                        // it shows is a number, and stands.
                        const bool refusedKey = b.Box->text().contains(other) || b.Box->text().contains("e");
                        if (correction == OverSelection) {
                            b.Box->selectAll();
                            QTest::keyClick(b.Box, Qt::Key_Backspace);
                        } else if (correction == BackspaceEach || correction == DeleteEach) {
                            correction == BackspaceEach ? b.Box->end(false) : b.Box->home(false);
                            while (!b.Box->text().isEmpty())
                                QTest::keyClick(b.Box, correction == BackspaceEach ? Qt::Key_Backspace : Qt::Key_Delete);
                        }
                        if (correction != NoCorrection)
                            QTest::keyClicks(b.Box, "7");
                        const bool refused = refusedKey && correction == NoCorrection;
                        if (refused)
                            dialogs.Expect(TDialogKind::Warning, QStringLiteral("Numeric entry is not valid: ") + b.Name);
                        if (leave) {
                            f.EditPumpName->setFocus();
                            QApplication::processEvents();
                        } else {
                            QTest::keyClick(b.Box, Qt::Key_Return);
                        }
                        QApplication::processEvents();
                        EXPECT_TRUE(dialogs.AllShown());
                        bool valid = false;
                        std::string shown = b.Box->text().toStdString();
                        const double value = ReadRealFromEntry(shown, valid, true, false, userDecimalSeparator());
                        ASSERT_TRUE(valid) << shown;
                        if (refused) {
                            EXPECT_EQ(b.Box->text(), "12");
                        } else if (correction != NoCorrection) {
                            EXPECT_EQ(b.Box->text(), "7");
                        }
                        EXPECT_NEAR(b.Stored(), value, 1e-9 * std::max(1.0, value)) << shown;
                        HideTipNow();
                    }
        }
    });
}

// Min Speed "-1500" and Max Speed "3500x" pasted and corrected to 3200,
// then Save Pump to Pipe: the pipe's pump holds what the boxes show.
TEST_F(PumpDataForm, SpeedLimitsSavedToThePipeAreTheOnesShown)
{
    pump.PumpSpeedMinRpm = 1000;
    QString minShown;
    Open([&](TPumpDataForm &f) {
        Click(f.RadioButtonFixedSpeed);
        minShown = f.RightEditPumpSpeedMinRpm->text();
        f.RightEditPumpSpeedMinRpm->setFocus();
        QApplication::processEvents();
        f.RightEditPumpSpeedMinRpm->selectAll();
        QApplication::clipboard()->setText("-1500");
        QTest::keySequence(f.RightEditPumpSpeedMinRpm, QKeySequence::Paste);
        dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Min Speed");
        f.RightEditPumpSpeedMaxRpm->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(f.RightEditPumpSpeedMinRpm->text(), minShown);
        f.RightEditPumpSpeedMaxRpm->selectAll();
        QTest::keyClicks(f.RightEditPumpSpeedMaxRpm, "3500x");
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(f.RightEditPumpSpeedMaxRpm, Qt::Key_Backspace);
        QTest::keyClicks(f.RightEditPumpSpeedMaxRpm, "200");
        EXPECT_EQ(f.RightEditPumpSpeedMaxRpm->text(), "3200");
        Click(f.BitBtnSavePump);
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(minShown, "1000");
    EXPECT_EQ(pump.PumpSpeedMinRpm, 1000) << "the minimum held before the refused entry";
    EXPECT_EQ(pump.PumpSpeedMaxRpm, 3200);
}

// The curve grid's cells take a typed number as it is shown, or keep what
// they held: "2,000" under a point separator is not 2.
TEST_F(PumpDataForm, CurveGridCellsStoreWhatTheyShowOrKeepWhatTheyHeld)
{
    const QString own = QLocale().decimalPoint();
    const QString other = own == "." ? "," : ".";
    Open([&](TPumpDataForm &f) {
        Click(f.RadioButtonFixedSpeed);
        const QString before = f.Cell(0, 4);
        const struct {
            QString typed;
            QString kept; // empty: the cell keeps what it held
        } cases[] = {{"2" + other + "000", {}}, {"-3", {}}, {"25" + own + "5", "25" + own + "5"}, {"60", "60"}};
        for (const auto &c : cases)
            for (bool leave : {false, true}) {
                SCOPED_TRACE(::testing::Message() << c.typed.toStdString() << (leave ? " left" : " Enter"));
                f.SetCell(0, 4, before);
                f.StringGridPumpPoints->setFocus();
                f.StringGridPumpPoints->setCurrentCell(4, 0);
                f.StringGridPumpPoints->editItem(f.StringGridPumpPoints->item(4, 0));
                QLineEdit *editor = nullptr;
                for (QLineEdit *open : f.StringGridPumpPoints->viewport()->findChildren<QLineEdit *>())
                    if (open->isVisible())
                        editor = open;
                ASSERT_NE(editor, nullptr);
                editor->selectAll();
                // Pasted, the text is judged whole ("-3" typed would be 3).
                QApplication::clipboard()->setText(c.typed);
                QTest::keySequence(editor, QKeySequence::Paste);
                if (c.kept.isEmpty())
                    dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Flow");
                if (leave)
                    f.StringGridPumpPoints->setCurrentCell(5, 1);
                else
                    QTest::keyClick(editor, Qt::Key_Return);
                QApplication::processEvents();
                EXPECT_TRUE(dialogs.AllShown());
                EXPECT_EQ(f.Cell(0, 4), c.kept.isEmpty() ? before : c.kept);
                HideTipNow();
            }
    });
}

void PasteInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    QApplication::processEvents();
    box->selectAll();
    QApplication::clipboard()->setText(text);
    QTest::keySequence(box, QKeySequence::Paste);
}

// Text pasted into the entry boxes (from a data sheet, with a space beside
// the number) and then Save Pump to Pipe: the pipe's pump holds the number
// the box shows; a text that is not a number is refused whole, named, the
// Save click spent, and a second Save stores what the pump held.
TEST_F(PumpDataForm, PastedEntriesAreStoredAsShownOrRefusedWhole)
{
    pump.PumpSpeedMinRpm = 1000;
    pump.PumpSpeedMaxRpm = 3000;
    pump.PumpImpellerDiameterMin_m = 0.2;
    pump.PumpImpellerDiameterMax_m = 0.27;
    pump.PumpMotorRpm = 2900;
    pump.PumpStages = 1;
    const TPump original = pump;
    const auto mm = [](const TPump &p, double m) { return convertUnit(unt_m, p.ImpellerDiameterDisplayUnit, m); };
    const struct {
        const char *name;
        TRightEdit *TPumpDataForm::*box;
        QRadioButton *TPumpDataForm::*kind;
        QString pasted;
        double shown; // -1: refused
        std::function<double(const TPump &)> stored;
    } cases[] = {
        {"Min Speed", &TPumpDataForm::RightEditPumpSpeedMinRpm, &TPumpDataForm::RadioButtonFixedSpeed, "1200 ", 1200,
         [](const TPump &p) { return p.PumpSpeedMinRpm; }},
        {"Max Speed", &TPumpDataForm::RightEditPumpSpeedMaxRpm, &TPumpDataForm::RadioButtonFixedSpeed, "3200 ", 3200,
         [](const TPump &p) { return p.PumpSpeedMaxRpm; }},
        {"Min Speed", &TPumpDataForm::RightEditPumpSpeedMinRpm, &TPumpDataForm::RadioButtonFixedSpeed, "2900 rpm", -1,
         [](const TPump &p) { return p.PumpSpeedMinRpm; }},
        {"Min Speed", &TPumpDataForm::RightEditPumpSpeedMinRpm, &TPumpDataForm::RadioButtonFixedSpeed, "-1500", -1,
         [](const TPump &p) { return p.PumpSpeedMinRpm; }},
        {"Min Impeller", &TPumpDataForm::RightEditImpellerDiameterMin, &TPumpDataForm::RadioButtonFixedSpeed, " 150",
         150, [mm](const TPump &p) { return mm(p, p.PumpImpellerDiameterMin_m); }},
        {"Motor rpm", &TPumpDataForm::RightEditPumpMotorRpm, &TPumpDataForm::RadioButtonFixedSpeed, "3000 ", 3000,
         [](const TPump &p) { return p.PumpMotorRpm; }},
        {"Stages", &TPumpDataForm::RightEditPumpStages, &TPumpDataForm::RadioButtonFixedSpeed, "2 ", 2,
         [](const TPump &p) { return p.PumpStages; }},
        {"Stages", &TPumpDataForm::RightEditPumpStages, &TPumpDataForm::RadioButtonFixedSpeed, "7 x", -1,
         [](const TPump &p) { return p.PumpStages; }},
        {"Set Flow Rate", &TPumpDataForm::RightEditSetFlowRate, &TPumpDataForm::RadioButtonFixedFlow, "7 ", 7,
         [](const TPump &p) { return convertUnit(unt_m3_sec, p.SetFlowRateDisplayUnit, p.SetFlowRate_m3s); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " \"" << c.pasted.toStdString() << "\"");
        pump = original;
        const double held = c.stored(pump);
        Open([&](TPumpDataForm &f) {
            Click(f.*c.kind);
            TRightEdit *box = f.*c.box;
            PasteInto(box, c.pasted);
            if (c.shown < 0) {
                dialogs.Expect(TDialogKind::Warning, QStringLiteral("Numeric entry is not valid: ") + c.name);
                Click(f.BitBtnSavePump);
                EXPECT_TRUE(dialogs.AllShown());
                ASSERT_TRUE(f.isVisible()) << "the refused entry spent the Save click";
            }
            Click(f.BitBtnSavePump);
        });
        EXPECT_TRUE(dialogs.AllShown());
        ASSERT_TRUE(saved);
        EXPECT_NEAR(c.stored(pump), c.shown < 0 ? held : c.shown, 1e-9);
    }
}

// Motor rpm at 0, "2,900" pasted (a separator the locale does not use) and
// Enter: refused, and Save Pump to Pipe stores the 0 it held, not the 2
// on the way.
TEST_F(PumpDataForm, ARefusedEntryLeavesThePumpAsItWas)
{
    pump.PumpMotorRpm = 0;
    Open([&](TPumpDataForm &f) {
        Click(f.RadioButtonFixedSpeed);
        PasteInto(f.RightEditPumpMotorRpm, "2" + test::OtherDecimalSeparator() + "900");
        dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Motor rpm");
        QTest::keyClick(f.RightEditPumpMotorRpm, Qt::Key_Return);
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(f.RightEditPumpMotorRpm->text(), "0");
        Click(f.BitBtnSavePump);
    });
    EXPECT_TRUE(dialogs.AllShown());
    ASSERT_TRUE(saved);
    EXPECT_EQ(pump.PumpMotorRpm, 0);
}

// Set Speed " 2500" pasted: one entry, one verdict; the number is taken.
TEST_F(PumpDataForm, SetSpeedWithASpaceIsTakenWithoutTwoMessages)
{
    Open([&](TPumpDataForm &f) {
        PasteInto(f.RightEditPumpSpeed, " 2500");
        Click(f.BitBtnSavePump);
    });
    EXPECT_TRUE(dialogs.AllShown());
    ASSERT_TRUE(saved);
    EXPECT_EQ(pump.Speed_rpm, 2500);
}

// Enter on a refused curve cell: the grid deletes its editor while the
// warning is up (its event loop runs); the program goes on and the point
// keeps its flow.
TEST_F(PumpDataForm, EnterOnARefusedCurveCellDoesNotEndTheProgram)
{
    dialogs.OnMessageBox = [](const TMessageBoxRequest &) {
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
    };
    Open([&](TPumpDataForm &f) {
        Click(f.RadioButtonFixedSpeed);
        const QString before = f.Cell(0, 4);
        for (const QString &typed : {"2" + test::OtherDecimalSeparator() + "000", QStringLiteral("-5")}) {
            SCOPED_TRACE(typed.toStdString());
            f.StringGridPumpPoints->setFocus();
            f.StringGridPumpPoints->setCurrentCell(4, 0);
            f.StringGridPumpPoints->editItem(f.StringGridPumpPoints->item(4, 0));
            QLineEdit *editor = nullptr;
            for (QLineEdit *open : f.StringGridPumpPoints->viewport()->findChildren<QLineEdit *>())
                if (open->isVisible())
                    editor = open;
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            QApplication::clipboard()->setText(typed);
            QTest::keySequence(editor, QKeySequence::Paste);
            dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Flow");
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::qWait(60);
            EXPECT_TRUE(dialogs.AllShown());
            EXPECT_EQ(f.Cell(0, 4), before);
            HideTipNow();
        }
    });
}

} // namespace
} // namespace tessaran
