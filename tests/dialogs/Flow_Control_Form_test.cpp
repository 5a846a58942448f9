/*
 * Tests the flow control dialog against a small network built by the fixture: each test queues the
 * message boxes it expects on a scripted dialogs object, opens the form on one pipe, acts on its
 * widgets through a zero-delay timer while the dialog is up, then checks what the pipe holds
 * afterwards. The cases cover where each valve kind may stand, the one-valve-per-junction refusal,
 * unit lists and unit changes, the checks OK makes, how typed flows are filtered or refused,
 * velocity warnings after OK, pressure units and the vacuum limit, Cancel, Delete, results mode,
 * and name characters the file cannot hold.
 */
#include "dialogs/Flow_Control_Form.h"

#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolTip>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/qt/Locale_Numbers.h"

#include "network/Network_Class.h"
#include "network/Network_Fixture.h"
#include "support/qt/Scripted_Dialogs.h"
#include "support/qt/Typed_Entry.h"
#include "support/qt/Stored_Text_Typing.h"
#include "units/Calculations.h"
#include "units/Unit_Format.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {
namespace {

// Expected as an Information box when a PRV is picked on the pipe into the end pressure node; that
// case then expects FCV to be stored instead.
const QString PrvRefused = "A PRV cannot be placed on a pipe that flows in to a Tank or End Pressure node. \r\rA PRV "
                           "control can only be added to a pipe that flows in to a Join Point. \r\rThe control valve "
                           "type will be set to FCV (Flow Control Valve).";
// Expected when a BPV is picked on the pipe out of the tank; as with the PRV refusal, the case
// expects the valve to fall back to FCV.
const QString BpvRefused = "A BPV cannot be placed on a pipe that comes out of a Tank.\r\rA BPV control can only be "
                           "added to a pipe that flows out of a Join Point. \r\rThe control valve type will be set to "
                           "FCV (Flow Control Valve).";

// A real mouse click, so the button's clicked and toggled handlers run as they would for a user,
// which setChecked or setDown alone would not give.
void Click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

// Selects a unit by its shown text; a missing unit fails the ASSERT, which returns only from this
// helper, so the calling test goes on without the unit change.
void PickUnit(TFlowControlForm &f, const QString &unit)
{
    const int index = f.ComboBoxFlowControlUnits->findText(unit);
    ASSERT_GE(index, 0) << unit.toStdString();
    f.ComboBoxFlowControlUnits->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so it is
    // emitted here so that the form's unit handler runs.
    emit f.ComboBoxFlowControlUnits->activated(index);
}

// Tank T -> joint A -> joint B -> end pressure E, and a branch B -> C;
// pipe ids in that order, 100 mm bore. Zone 2 holds a gas.
class FlowControlForm : public ::testing::Test {
protected:
    // Joints are placed at x/y coordinates, with kind Tank or EndPressure where given; the pipe
    // ids are stored so that tests can name pipes by where they run.
    FlowControlForm()
    {
        const int t = test::AddJoint(network, 0, 0, Tank);
        const int a = test::AddJoint(network, 100, 0);
        const int b = test::AddJoint(network, 200, 0);
        const int e = test::AddJoint(network, 300, 0, EndPressure);
        const int c = test::AddJoint(network, 200, 100);
        tankToA = test::AddPipeBetween(network, t, a);
        aToB = test::AddPipeBetween(network, a, b);
        bToEnd = test::AddPipeBetween(network, b, e);
        bToC = test::AddPipeBetween(network, b, c);
        // The 0.1 m bore is what the velocity expectations compute with; pipes stay in fluid zone
        // 1 unless a test moves them to zone 2.
        for (int id : {tankToA, aToB, bToEnd, bToC})
            network.GetPipe(id).InnerDiameter_m = 0.1;
        // Setting the count to 2 makes zone 2 usable; its 7 bar g pressure feeds the gas velocity
        // limit checked in HighVelocitiesAreWarnedOfAfterOk.
        network.FluidZonesCount = 2;
        TFluid &gas = network.FluidZones[2].Fluid;
        gas.FluidIsGas = true;
        gas.density_kgs_m3 = 10;
        gas.degrees_K = 288.15;
        gas.pressure_bar_g = 7;
    }
    // Opens the dialog on a pipe; user acts while it is up (not called when
    // the dialog refuses to open).
    bool Open(int pipeId, const std::function<void(TFlowControlForm &)> &user, bool resultsMode = false)
    {
        bool shown = false;
        // The zero-delay timer fires once an event loop runs; if OpenForm shows the dialog and
        // waits in its own loop, the callback acts while the dialog is up.
        QTimer::singleShot(0, [&] {
            // When the form refused to open, the timer fires only in the processEvents below,
            // after OpenForm has returned, so the user actions are skipped and Open returns false.
            if (!form.isVisible())
                return;
            shown = true;
            user(form);
            // Anything the user actions left open is cancelled so that OpenForm can return and the
            // test goes on.
            if (form.isVisible())
                Click(form.ButtonCancel);
        });
        form.OpenForm(network, pipeId, network.ConfigOptions, resultsMode);
        // Flushes the timer when OpenForm returned without running an event loop, so a stale
        // callback cannot fire during a later Open.
        QApplication::processEvents();
        return shown;
    }
    TPipe &Pipe(int id) { return network.GetPipe(id); }

public:
    TNetwork network;
    test::TScriptedDialogs dialogs;
    TFlowControlForm form;
    int tankToA = 0, aToB = 0, bToEnd = 0, bToC = 0;
};

TEST_F(FlowControlForm, ValvesStandWhereTheirKindAllows)
{
    // Each case names the pipe by a pointer to the fixture's id member, read through this->*
    // below, together with the radio to click, the refusal expected, the type stored and the
    // position percentage expected for it.
    struct Case {
        const char *name;
        int FlowControlForm::*pipe;
        int kind; // 0 FCV, 1 PRV, 2 BPV
        const QString *refusal;
        TControlType stored;
        double position;
    };
    const Case cases[] = {
        {"FCV", &FlowControlForm::aToB, 0, nullptr, FCV, 70.0},
        {"PRV into a joint", &FlowControlForm::tankToA, 1, nullptr, PRV, 98.0},
        {"PRV into an end pressure", &FlowControlForm::bToEnd, 1, &PrvRefused, FCV, 70.0},
        {"BPV out of a joint", &FlowControlForm::aToB, 2, nullptr, BPV, 3.0},
        {"BPV out of a tank", &FlowControlForm::tankToA, 2, &BpvRefused, FCV, 70.0},
    };
    for (const Case &c : cases) {
        const int id = this->*c.pipe;
        for (int other : {tankToA, aToB, bToEnd, bToC}) {
            // Clears valves on every pipe so each case starts with none; otherwise the PRV left on
            // tankToA by case two would share joint A with aToB and the BPV case would be refused
            // by the one-valve-per-junction rule.
            Pipe(other).FlowControlCount = 0;
            Pipe(other).FlowControlPositionPercentageAlongPipe = 0;
        }
        if (c.refusal)
            dialogs.Expect(TDialogKind::Information, *c.refusal);
        EXPECT_TRUE(Open(id, [&](TFlowControlForm &f) {
            // A pipe without a valve opens as an FCV with a zero flow shown in m³/sec, whatever
            // kind the case then picks.
            EXPECT_TRUE(f.RadioButtonFCV->isChecked());
            EXPECT_EQ(f.RightEditFlowControl->text(), test::Localised("0.0000"));
            EXPECT_EQ(f.LabelFlowControlUnits->text(), "m³/sec");
            Click(c.kind == 0 ? f.RadioButtonFCV : c.kind == 1 ? f.RadioButtonPRV : f.RadioButtonBPV);
            // After a refused kind the refusal box has put the radio back to FCV, so only the
            // accepted kinds leave their own radio checked.
            EXPECT_EQ(f.RadioButtonFCV->isChecked(), c.stored == FCV) << c.name;
            Click(f.ButtonOK);
        })) << c.name;
        EXPECT_EQ(Pipe(id).FlowControlCount, 1) << c.name;
        EXPECT_EQ(Pipe(id).FlowControl.ControlType, c.stored) << c.name;
        EXPECT_EQ(Pipe(id).FlowControlPositionPercentageAlongPipe, c.position) << c.name;
    }
}

TEST_F(FlowControlForm, OneValvePerJunction)
{
    // aToB and bToC both meet joint B, so a valve on aToB makes the form refuse to open on bToC
    // and the timer's callback never runs.
    Pipe(aToB).FlowControlCount = 1;
    dialogs.Expect(TDialogKind::Warning,
                   "A control valve (FCV,PRV,BPV) cannot be added to this pipe.\r\rOne of the pipes joining to this "
                   "pipe or from this pipe already contains a control valve.\r\rTo add a control valve to this pipe "
                   "there must be no joining pipes that contain a control valve.");
    EXPECT_FALSE(Open(bToC, [](TFlowControlForm &) {}));
    EXPECT_EQ(Pipe(bToC).FlowControlCount, 0);
    // The pipe that has the valve opens as usual.
    EXPECT_TRUE(Open(aToB, [](TFlowControlForm &) {}));
}

TEST_F(FlowControlForm, UnitListsAndAUnitChangeUndoneByCancel)
{
    // A liquid zone offers 20 units; moving bToC to gas zone 2 gives 30, with the background
    // colours of items 0 and 14 and the last item's text checked.
    Open(aToB, [](TFlowControlForm &f) { EXPECT_EQ(f.ComboBoxFlowControlUnits->count(), 20); });
    Pipe(bToC).FluidZoneIndex = 2;
    Open(bToC, [](TFlowControlForm &f) {
        EXPECT_EQ(f.ComboBoxFlowControlUnits->count(), 30);
        EXPECT_EQ(f.ComboBoxFlowControlUnits->itemData(0, Qt::BackgroundRole).value<QColor>(), QColor(0xF0, 0xF0, 0xF0));
        EXPECT_EQ(f.ComboBoxFlowControlUnits->itemData(14, Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
        EXPECT_EQ(f.ComboBoxFlowControlUnits->itemText(29), "MMSCFD");
    });

    // A valve of 36 m³/hour.
    TFlowControl &valve = Pipe(aToB).FlowControl;
    Pipe(aToB).FlowControlCount = 1;
    // 0.01 m³/s times 3600 s/hour is the 36 m³/hour the box shows on opening.
    valve.FlowControl_m3s = 0.01;
    valve.FlowControlDisplayUnit = unt_m3_hour;
    const double density = network.FluidZones[1].Fluid.density_kgs_m3;
    Open(aToB, [&](TFlowControlForm &f) {
        EXPECT_EQ(f.RightEditFlowControl->text(), test::Localised("36.0000"));
        PickUnit(f, "kg/hour");
        // The change to kg/hour converts the shown value with zone 1's density: 36 m³/hour times
        // the density in kg/m³, to four decimals.
        EXPECT_EQ(f.RightEditFlowControl->text(), QString::fromStdString(formatFixed(4, 36 * density)));
        EXPECT_EQ(f.LabelFlowControlUnits->text(), "kg/hour");
        // The flow type is read straight from the pipe while the dialog is still open, so a unit
        // change is written through at once.
        EXPECT_EQ(Pipe(aToB).FlowControl.FlowControlFlowType, MassFlow);
        EXPECT_EQ(f.RightEditFlowControl->width(), 67);
        // 7200 kg/hour divided by 3600 is 2 kg/s, stored as soon as the text changes, with no OK.
        f.RightEditFlowControl->setText("7200");
        EXPECT_NEAR(Pipe(aToB).FlowControl.FlowControl_kgs, 2.0, 1e-12);
        f.RightEditFlowControl->setText("123456789.01");
        // The box widens for a longer text: 67 pixels for "7200", 80 for "123456789.01".
        EXPECT_EQ(f.RightEditFlowControl->width(), 80);
        f.RightEditFlowControl->setText("7200");
        Click(f.ButtonCancel);
    });
    // Cancel puts back the display unit, the flow type and the m³/s flow that the edits inside the
    // dialog had changed.
    EXPECT_EQ(valve.FlowControlDisplayUnit, unt_m3_hour);
    EXPECT_EQ(valve.FlowControlFlowType, VolumeFlow);
    EXPECT_DOUBLE_EQ(valve.FlowControl_m3s, 0.01);
}

TEST_F(FlowControlForm, OkChecksEveryEntry)
{
    const QString emptyFlow = "Flow value is empty. \r\rFlow will be set to zero. \r\rPlease reset the Flow to a "
                              "valid value.";
    const QString invalidFlow = "Flow value entered is invalid. \r\rThe stored Flow is put back. \r\rPlease reset the "
                                "Flow to a valid value.";
    const QString emptyFrom = "From dP value is empty. \r\rFrom dP will be set to zero. \r\rPlease reset the From "
                              "dP to a valid value.";
    const QString invalidFrom = "From dP value entered is invalid. \r\rThe stored From dP is put back. \r\rPlease "
                                "reset the From dP to a valid value.";
    const QString emptyTo = "To dP value is empty. \r\rTo dP will be set to zero. \r\rPlease reset the To dP to a "
                            "valid value.";
    const QString invalidTo = "To dP value entered is invalid. \r\rThe stored To dP is put back. \r\rPlease reset the "
                              "To dP to a valid value.";
    const QString badRange = "The dP range entered is invalid. \r\rPlease reset the From dP to be less than the To dP "
                             "value.";
    const QString notAbove0 = "The dP range values must be numbers greater than zero. \r\rPlease reset the From dP and To dP "
                              "to valid values.";
    struct Case {
        QString flow, from, to;
        std::vector<const QString *> messages;
    };
    const Case cases[] = {
        {"", "", "", {&emptyFlow}},
        {"1.2x", "", "", {&invalidFlow}},
        {"1", "", "1", {&emptyFrom}},
        {"1", "a", "1", {&invalidFrom}},
        {"1", "1", "", {&emptyTo}},
        {"1", "1", "1x", {&invalidTo}},
        {"1", "1", "1..", {&invalidTo}}, // number-like text that reads as no number
        {"1", "1.5", "1.5", {&badRange}},
        {"1", "0", "1.5", {&notAbove0}},
        {"", "", "", {&emptyFlow, &emptyFrom, &emptyTo}}, // every check runs
        {"0.01", "0.5", "1.5", {}},
    };
    int index = 0;
    for (const Case &c : cases) {
        // The first two cases leave the dP range unchecked, so only the flow is checked; every
        // later case turns the range on.
        const bool withRange = index++ >= 2;
        for (const QString *message : c.messages)
            dialogs.Expect(TDialogKind::Information, *message);
        bool stayedOpen = false;
        Open(aToB, [&](TFlowControlForm &f) {
            f.RightEditFlowControl->setText(c.flow);
            f.CheckBoxIncludeDpRange->setChecked(withRange);
            f.RightEditFromDpRange->setText(c.from);
            f.RightEditToDpRange->setText(c.to);
            Click(f.ButtonOK);
            // Read before Open cancels any dialog still up: a refused OK leaves the form visible.
            stayedOpen = f.isVisible();
            // An empty flow is set to zero, as its message says.
            if (c.flow.isEmpty()) {
                EXPECT_EQ(f.RightEditFlowControl->text(), "0");
            }
        });
        // The dialog stays open exactly when at least one message was expected; the valid last
        // case closes it.
        EXPECT_EQ(stayedOpen, !c.messages.empty()) << c.flow.toStdString() << " " << c.from.toStdString();
        // Fails if a queued message was never shown, as in the all-empty case where each of the
        // three checks must report.
        EXPECT_TRUE(dialogs.AllShown());
    }
    // Only the last, valid case is stored: its flow, its range, and the range switched on.
    const TFlowControl &valve = Pipe(aToB).FlowControl;
    EXPECT_EQ(Pipe(aToB).FlowControlCount, 1);
    EXPECT_TRUE(valve.UseAllowedDpRange);
    EXPECT_DOUBLE_EQ(valve.MinAllowedDp_Bar_g, 0.5);
    EXPECT_DOUBLE_EQ(valve.MaxAllowedDp_Bar_g, 1.5);
    EXPECT_DOUBLE_EQ(valve.FlowControl_m3s, 0.01);
}

// The valve's flow is what the box shows once its entry is committed:
// refused keys never reach the box ("-0.005" shows and stores 0.005), a
// text that is no plain number (exponents, pasted signs or separators) is
// refused whole when OK takes the focus, and that click does nothing more:
// the box gets back the stored flow and the dialog stays open. An emptied
// box is set to zero, as its message says.
TEST_F(FlowControlForm, TypedFlowsAreStoredAsMeantOrRefusedWhole)
{
    const QString emptyFlow = "Flow value is empty. \r\rFlow will be set to zero. \r\rPlease reset the Flow to a "
                              "valid value.";
    // None means the typed text is stored, ByTheBox means the box refuses it with a warning and
    // gets back the stored flow, and Empty means the box ended empty and is set to zero.
    enum class TRefusal { None, ByTheBox, Empty };
    const struct {
        const char *typed; // after a Backspace that empties the box
        TRefusal refusal;
        double flow_m3s;
    } cases[] = {
        {"0.015", TRefusal::None, 0.015},       {"0", TRefusal::None, 0},
        {"-0.005", TRefusal::None, 0.005},      {"0.005-", TRefusal::None, 0.005},
        {"0.01#5", TRefusal::None, 0.015},      {"^ 0.015 ", TRefusal::None, 0.015},
        {"1.5E-2", TRefusal::ByTheBox, 0.01},   {"2e-2", TRefusal::ByTheBox, 0.01},
        {"1e", TRefusal::ByTheBox, 0.01},       {"1.5E-", TRefusal::ByTheBox, 0.01},
        {"^-0.005", TRefusal::ByTheBox, 0.01},  {"^0.005-", TRefusal::ByTheBox, 0.01},
        {"^1#5", TRefusal::ByTheBox, 0.01},     {"^2#000", TRefusal::ByTheBox, 0.01},
        {"^abc", TRefusal::ByTheBox, 0.01},     {"", TRefusal::Empty, 0},
        // Letters alone are refused keys: the box stays empty.
        {"abc", TRefusal::Empty, 0},
    };
    TPipe &pipe = Pipe(aToB);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Every case starts from the same FCV holding 0.01 m³/s in m³/sec, which is the flow a
        // ByTheBox refusal puts back.
        pipe.FlowControlCount = 1;
        pipe.FlowControl.ControlType = FCV;
        pipe.FlowControl.FlowControlFlowType = VolumeFlow;
        pipe.FlowControl.FlowControlDisplayUnit = unt_m3_sec;
        pipe.FlowControl.FlowControl_m3s = 0.01;
        if (c.refusal == TRefusal::ByTheBox)
            dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Set Flow");
        else if (c.refusal == TRefusal::Empty)
            dialogs.Expect(TDialogKind::Information, emptyFlow);
        QString shown;
        Open(aToB, [&](TFlowControlForm &f) {
            const QString stored = f.RightEditFlowControl->text();
            f.RightEditFlowControl->setFocus();
            f.RightEditFlowControl->selectAll();
            // Selecting all and pressing Backspace empties the box through a key, so the typed
            // text that follows goes through the box's own key filtering.
            QTest::keyClick(f.RightEditFlowControl, Qt::Key_Backspace);
            test::TypeOrPaste(f.RightEditFlowControl, test::Typed(c.typed));
            Click(f.ButtonOK);
            if (c.refusal != TRefusal::None) {
                EXPECT_TRUE(f.isVisible());
                // After a refusal the box holds the stored flow, or "0" when it was empty, and a
                // second OK must then accept it and close the dialog.
                EXPECT_EQ(f.RightEditFlowControl->text(), c.refusal == TRefusal::Empty ? QString("0") : stored);
                Click(f.ButtonOK);
            }
            EXPECT_FALSE(f.isVisible()) << "the flow shown is a valid one";
            shown = f.RightEditFlowControl->text();
        });
        // Hides any tooltip still up after a refusal so that it does not carry into the next case.
        QToolTip::hideText();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_NEAR(pipe.FlowControl.FlowControl_m3s, c.flow_m3s, 1e-15);
        // What is stored is what the box showed.
        EXPECT_NEAR(test::PointNumber(shown.replace(',', '.')), c.flow_m3s, 1e-15);
    }
}

// A lone "-" where the flow takes no sign is a refused key alone: the box
// keeps showing the flow it held, and OK stores that flow, however the box
// was left, without a word.
TEST_F(FlowControlForm, ALoneRefusedSignLeavesTheHeldFlowToBeStored)
{
    TPipe &pipe = Pipe(aToB);
    // Way 0 leaves the box by Tab, way 1 by clicking the name box, and way 2 takes focus from OK
    // so that its click leaves the box focused.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        pipe.FlowControlCount = 1;
        pipe.FlowControl.ControlType = FCV;
        pipe.FlowControl.FlowControlFlowType = VolumeFlow;
        pipe.FlowControl.FlowControlDisplayUnit = unt_m3_sec;
        pipe.FlowControl.FlowControl_m3s = 0.01;
        pipe.FlowControlPositionPercentageAlongPipe = 40;
        Open(aToB, [&](TFlowControlForm &f) {
            const QString shown = f.RightEditFlowControl->text();
            f.RightEditFlowControl->setFocus();
            f.RightEditFlowControl->selectAll();
            QTest::keyClicks(f.RightEditFlowControl, "-");
            if (way == 0)
                QTest::keyClick(f.RightEditFlowControl, Qt::Key_Tab);
            else if (way == 1)
                QTest::mouseClick(f.EditName, Qt::LeftButton);
            else
                f.ButtonOK->setFocusPolicy(Qt::NoFocus);
            // The "-" alone is a refused key, so the box still shows the flow it held before
            // selectAll.
            EXPECT_EQ(f.RightEditFlowControl->text(), shown);
            Click(f.ButtonOK);
            EXPECT_FALSE(f.isVisible());
        });
        QToolTip::hideText();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(pipe.FlowControlCount, 1);
        // Compared exactly: OK stores the flow that was held, not a value read back from rounded
        // text, and keeps the 40 percent position.
        EXPECT_EQ(pipe.FlowControl.FlowControl_m3s, 0.01);
        EXPECT_EQ(pipe.FlowControlPositionPercentageAlongPipe, 40);
    }
}

TEST_F(FlowControlForm, HighVelocitiesAreWarnedOfAfterOk)
{
    // 0.5 m³/s through 100 mm.
    const double velocity = calcVelocity(0.5, 0.1, 1.0);
    dialogs.Expect(TDialogKind::Warning, "The set flow rate is high in comparison to the current diameter of the "
                                         "pipe.\r\rThis will cause a High Liquid Flow Velocity (" +
                                             QString::fromStdString(formatFixed(3, velocity)) + "m/sec)");
    Open(aToB, [](TFlowControlForm &f) {
        f.RightEditFlowControl->setText("0.5");
        Click(f.ButtonOK);
    });
    // After OK the pipe gets the valve's flow as its uncompressed flow and the velocity computed
    // from it.
    EXPECT_DOUBLE_EQ(Pipe(aToB).Velocity_ms, velocity);
    EXPECT_DOUBLE_EQ(Pipe(aToB).FlowUncompressed_m3s, 0.5);

    // A gas in m³/sec: the velocity warning names the pressure below which
    // the gas would flow too fast, then the note on volumetric units.
    Pipe(aToB).FlowControlCount = 0;
    Pipe(bToC).FluidZoneIndex = 2;
    const double highGas = network.ConfigOptions.getHighGasVelocity_ms();
    const double gasVelocity = calcVelocity(1.0, 0.1, 1.0);
    // Velocity scales inversely with absolute pressure, so the gas at 7 + 1.01325 bar absolute
    // with velocity v reaches the high limit at (8.01325 × v / limit) bar absolute; subtracting
    // 1.01325 gives that pressure in bar g.
    const double limit = (7 + 1.01325) * gasVelocity / highGas - 1.01325;
    dialogs.Expect(TDialogKind::Warning,
                   "When the system is solved:\r\rIf the pressure after the FCV is lower than " +
                       QString::fromStdString(formatFixed(unitDecimals(unt_Bar_G), limit)) +
                       " bar.g then this will cause a Gas Flow Velocity > " +
                       QString::fromStdString(formatFixed(3, highGas)) +
                       " m/sec\r\rThe high velocity warning value can be set on the Calculations Tab of Configuration "
                       "Options screen.");
    // Expected after the velocity warning; the density in it is zone 2's 10 kg/m³.
    dialogs.Expect(TDialogKind::Confirmation,
                   "The FCV is currently showing in units of volumetric flow (m³/sec) \r\rThe flow rate refers to the "
                   "volume of flow at the current fluid zone density used with this pipe (" +
                       QString::fromStdString(formatFixed(unitDecimals(unt_kg_m3), 10)) +
                       "kg/m³).\r\rNOTE: \rThis is not a volume at standard conditions (unless the fluid data is "
                       "defined for standard conditions).\r\rUse Gas Flow units such as SCMH to define flow rate in "
                       "standard volume.\r");
    Open(bToC, [](TFlowControlForm &f) {
        f.RightEditFlowControl->setText("1.0");
        Click(f.ButtonOK);
    });
}

TEST_F(FlowControlForm, SetPressuresKeepToTheirUnitAndAboveVacuum)
{
    dialogs.Expect(TDialogKind::Information, "The pressure value is less than that of a perfect vacuum, i.e. < 0.0 "
                                             "bar absolute.\r\rThe  value will be set to 0.0 bar absolute (or "
                                             "equivalent in other units).\r\r ");
    Open(tankToA, [this](TFlowControlForm &f) {
        Click(f.RadioButtonPRV);
        EXPECT_EQ(f.LabelFlowControl->text(), "Set Pressure");
        // -2 bar g is below vacuum at -1.01325 bar g, so the box is clamped to -1.01325 as the
        // text changes and the pipe already holds that value.
        f.RightEditFlowControl->setText("-2");
        EXPECT_EQ(f.RightEditFlowControl->text(), QString::fromStdString(formatFixed(unitDecimals(unt_Bar_G), -1.01325)));
        EXPECT_DOUBLE_EQ(Pipe(tankToA).FlowControl.RegulatedPressure_Bar_g, -1.01325);
        f.RightEditFlowControl->setText("3.5");
        Click(f.ButtonOK);
    });
    EXPECT_DOUBLE_EQ(Pipe(tankToA).FlowControl.RegulatedPressure_Bar_g, 3.5);

    // In an absolute unit the set pressure and the range read as the box
    // shows them.
    network.ConfigOptions.UnitOfSurfacePressure = unt_Bar_A;
    Open(tankToA, [](TFlowControlForm &f) {
        EXPECT_EQ(f.RightEditFlowControl->text(), QString::fromStdString(formatFixed(unitDecimals(unt_Bar_A), 4.51325)));
        f.RightEditFlowControl->setText("5.5");
        f.CheckBoxIncludeDpRange->setChecked(true);
        f.RightEditFromDpRange->setText("0.5");
        f.RightEditToDpRange->setText("1.5");
        Click(f.ButtonOK);
    });
    const TFlowControl &valve = Pipe(tankToA).FlowControl;
    // 5.5 bar A is stored as 5.5 - 1.01325 bar g, while the dP range, a difference, is stored as
    // typed.
    EXPECT_NEAR(valve.RegulatedPressure_Bar_g, 5.5 - 1.01325, 1e-12);
    EXPECT_NEAR(valve.MinAllowedDp_Bar_g, 0.5, 1e-12);
    EXPECT_NEAR(valve.MaxAllowedDp_Bar_g, 1.5, 1e-12);
}

TEST_F(FlowControlForm, CancelDeleteAndResultsModeLeaveTheValveAsTheyShould)
{
    TPipe &pipe = Pipe(aToB);
    pipe.FlowControlCount = 1;
    pipe.FlowControlPositionPercentageAlongPipe = 40;
    // Four decimals show this flow as 0.0000, which the OK further down must not read back as
    // zero.
    pipe.FlowControl.FlowControl_m3s = 0.00001; // shows as 0.0000 m³/sec
    pipe.FlowControl.Name = "Valve 1";

    // A PRV refused on OK, then Cancel: nothing moved.
    dialogs.Expect(TDialogKind::Information, "Pressure value is empty. \r\rPressure will be set to zero. "
                                             "\r\rPlease reset the Pressure to a valid value.");
    // The PRV with an empty pressure is refused on OK and Cancel then closes; the valve keeps its
    // FCV type and its 40 percent position.
    Open(aToB, [](TFlowControlForm &f) {
        Click(f.RadioButtonPRV);
        f.RightEditFlowControl->clear();
        Click(f.ButtonOK);
        EXPECT_TRUE(f.isVisible());
        Click(f.ButtonCancel);
    });
    EXPECT_EQ(pipe.FlowControlPositionPercentageAlongPipe, 40);
    EXPECT_EQ(pipe.FlowControl.ControlType, FCV);

    // Opening and OK keep a flow too small for the box's decimals.
    Open(aToB, [](TFlowControlForm &f) { Click(f.ButtonOK); });
    EXPECT_DOUBLE_EQ(pipe.FlowControl.FlowControl_m3s, 0.00001);
    EXPECT_EQ(pipe.FlowControl.Name, "Valve 1");

    // In results mode the flow box and OK are disabled and only Cancel stays enabled, so the valve
    // is left as it was.
    Open(
        aToB,
        [](TFlowControlForm &f) {
            EXPECT_FALSE(f.ButtonOK->isEnabled());
            EXPECT_FALSE(f.RightEditFlowControl->isEnabled());
            EXPECT_TRUE(f.ButtonCancel->isEnabled());
        },
        true);
    EXPECT_EQ(pipe.FlowControlCount, 1);

    // Delete removes the valve: the count, the position and the name are all cleared.
    Open(aToB, [](TFlowControlForm &f) { Click(f.ButtonDelete); });
    EXPECT_EQ(pipe.FlowControlCount, 0);
    EXPECT_EQ(pipe.FlowControlPositionPercentageAlongPipe, 0.0);
    EXPECT_EQ(pipe.FlowControl.Name, "");
}

// Files hold the name in code page 1252: a Japanese character would come
// back as "?", so the first one typed is named at once.
TEST_F(FlowControlForm, ANameCharacterTheFileCannotHoldIsNamedWhenTyped)
{
    // The helper types the name and expects the character U+5F01, which code page 1252 cannot
    // hold, to be named as soon as it is typed.
    EXPECT_TRUE(Open(aToB, [&](TFlowControlForm &f) {
        test::ExpectCharacterNamedWhenTyped(f.EditName, QStringLiteral("FCV \u5f01"), QStringLiteral("\u5f01"));
    }));
}

} // namespace
} // namespace tessaran
