/*
 * Drives the demand-flow dialog for a joint node as a user would, then checks what it writes back
 * to the node. Each test sets the node's stored flows and flow type and then calls Open. Open
 * queues the test's actions to run inside the form's own loop, and clicks Cancel if those actions
 * left the form open. test::TScriptedDialogs answers and records the message boxes the form
 * raises, so a test declares the messages it expects before opening. Expected values come from
 * convertFlowUnit through Convert, using the fixture's water or gas and the shared settings.
 */
#include "dialogs/Demands_Form.h"

#include <functional>

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include "support/qt/Locale_Numbers.h"

#include "model/Node_Class.h"
#include "support/qt/Scripted_Dialogs.h"
#include "support/qt/Typed_Entry.h"
#include "units/Unit_Format.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {
namespace {

// A hidden tip lingers a moment; wait until it is gone.
void HideTip()
{
    // The hide is requested first, then the wait polls for up to 2000 ms until the tip reports
    // hidden. The wait's result is dropped, so a tip still showing does not fail the test here.
    QToolTip::hideText();
    (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
}

// Matched exactly against the message the form shows when an emptied Out Flow box is stored as
// zero. Both the write-back test and the typed-entry test use it.
const QString OutFlowSetToZero = "Joint Out Flow value entered was not valid (may have been empty). \r\rThe value will "
                                 "be set to zero. \r\rPlease reset the Out Flow to a valid value.";

// A real mouse click through QTest, so focus moves to the button as it would for a person. The
// typed-entry refusals depend on that focus change reaching the box.
void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

void PickUnit(QComboBox *list, const QString &unit)
{
    // findText needs an exact match. A unit the list lacks gives -1, and the ASSERT then ends the
    // calling lambda with the unit's text in the failure.
    const int index = list->findText(unit);
    ASSERT_GE(index, 0) << unit.toStdString();
    list->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for picks made by the user, so the
    // signal is emitted here to run the form's unit-change handler.
    emit list->activated(index);
}

class DemandsForm : public ::testing::Test {
protected:
    // Water at 1000 kg/m3 makes kilograms and cubic metres differ by exactly 1000, which the mass
    // expectations rely on: 0.02 m3/s is 20 kg/s. The gas has density 10, 288.15 K and 7 bar g,
    // and these feed every gas conversion below.
    DemandsForm()
    {
        node.NodeType = Joint;
        node.Name = "J7";
        water.density_kgs_m3 = 1000;
        gas.FluidIsGas = true;
        gas.density_kgs_m3 = 10;
        gas.degrees_K = 288.15;
        gas.pressure_bar_g = 7;
    }
    double Convert(TUnit from, TUnit to, double value, const TFluid &fluid) const
    {
        // The settings' gas model and atmosphere and the fluid's density, pressure and temperature
        // are passed, so expected values are computed from the same inputs the form is given.
        return convertFlowUnit(from, to, settings.GasFlowTemperaturePressureModel, value, fluid.density_kgs_m3,
                               fluid.pressure_bar_g, fluid.degrees_K, settings.Atmosphere_bar_a);
    }
    void Open(const TFluid &fluid, const std::function<void(TDemandsForm &)> &user, bool resultsMode = false)
    {
        // The zero-delay timer fires inside OpenForm's event loop. The lambda captures user and
        // the fixture by reference, which is only valid because OpenForm does not return before
        // the timer has fired.
        QTimer::singleShot(0, [&] {
            user(form);
            // If the actions already closed the form with OK or Cancel, nothing more is done.
            // Otherwise Cancel ends it, so OpenForm returns and the test can read the node.
            if (form.isVisible())
                Click(form.ButtonCancel);
        });
        // The 7 passed here is the id the form shows as "Node:7". The same form object is reused
        // by every Open within one test.
        form.OpenForm(node, 7, settings, fluid, resultsMode);
    }

    TNode node;
    TFluid water, gas;
    TConfigOptions settings;
    // It lives as long as the fixture, so every message a test expects must have appeared by the
    // time it checks AllShown.
    test::TScriptedDialogs dialogs;
    TDemandsForm form;
};

TEST_F(DemandsForm, OpensInTheFlowTypeTheZoneAllows)
{
    // Volume demands in a gas zone: shown as gas flow; the standard flows
    // are refreshed even on Cancel.
    node.JointDemandUseFlowType = VolumeFlow;
    node.JointSupply_m3s = 0.02;
    node.JointDischarge_m3s = 0.01;
    // The standard flows are zeroed so the later checks prove the form wrote them itself, even
    // though the actions end with Cancel.
    node.JointSupply_SCMH = node.JointDischarge_SCMH = 0;
    // The expected SCMH for 0.02 m3/s of the fixture gas, which the box must show to four
    // decimals.
    const double inScmh = Convert(unt_m3_sec, unt_SCMH, 0.02, gas);
    Open(gas, [&](TDemandsForm &f) {
        // The number of units offered for a gas zone is pinned exactly, as is the unit chosen.
        EXPECT_EQ(f.ComboBoxDemandInUnits->count(), 30);
        EXPECT_EQ(f.ComboBoxDemandInUnits->currentText(), "SCMH");
        EXPECT_EQ(f.RightEditDemandInFlow->text(), QString::fromStdString(formatFixed(4, inScmh)));
        EXPECT_EQ(f.LabelNodeId->text(), "Node:7");
        EXPECT_EQ(f.LabelNodeName->text(), "J7");
    });
    // Refreshed on Cancel, as the comment above the case states.
    EXPECT_DOUBLE_EQ(node.JointSupply_SCMH, inScmh);
    EXPECT_DOUBLE_EQ(node.JointDischarge_SCMH, Convert(unt_m3_sec, unt_SCMH, 0.01, gas));
    // Cancel leaves the node's stored flow type as it was.
    EXPECT_EQ(node.JointDemandUseFlowType, VolumeFlow);

    // Gas demands in a liquid zone: volume flow in the settings' unit.
    node.JointDemandUseFlowType = GasFlow;
    // With l/sec set, the stored 0.02 m3/s shows as 20.0000 and 0.01 m3/s as 10.0000.
    settings.UnitOfFlow = unt_L_sec;
    Open(water, [](TDemandsForm &f) {
        EXPECT_EQ(f.ComboBoxDemandOutUnits->count(), 20);
        EXPECT_EQ(f.ComboBoxDemandOutUnits->currentText(), "l/sec");
        EXPECT_EQ(f.RightEditDemandInFlow->text(), test::Localised("20.0000"));
        EXPECT_EQ(f.RightEditDemandOutFlow->text(), test::Localised("10.0000"));
    });

    // A settings unit the list does not offer falls back to kg/hour.
    node.JointDemandUseFlowType = VolumeFlow;
    settings.UnitOfFlow = unt_MGD_UK;
    // unt_MGD_UK is not offered in the list here, so the form falls back to kg/hour.
    Open(water, [](TDemandsForm &f) { EXPECT_EQ(f.ComboBoxDemandInUnits->currentText(), "kg/hour"); });
}

TEST_F(DemandsForm, BothListsShowOneUnitAndBothBoxesFollow)
{
    node.JointDemandUseFlowType = VolumeFlow;
    node.JointSupply_m3s = 0.02;
    node.JointDischarge_m3s = 0.001;
    // The unit notice appears while the form is open, so it is scripted before Open.
    dialogs.Expect(TDialogKind::Information, "The Demand Flow values will be converted and displayed in the current "
                                             "default unit for mass flow, which is kg/sec\r\rThis unit can be changed "
                                             "on the Units tab of the Configuration Options screen.\r");
    Open(water, [](TDemandsForm &f) {
        // The pick is made in the Out list, and the In list is expected to follow.
        PickUnit(f.ComboBoxDemandOutUnits, "kg/hour");
        EXPECT_EQ(f.ComboBoxDemandInUnits->currentText(), "kg/hour");
        // Both boxes are shown again in the new unit.
        EXPECT_EQ(f.RightEditDemandInFlow->text(), test::Localised("72000.0000"));
        EXPECT_EQ(f.RightEditDemandOutFlow->text(), test::Localised("3600.0000"));
        // 36000 kg/hour is 10 kg/s, so the stored volume is 10 / 1000 = 0.01 m3/s. The untouched
        // Out Flow keeps 0.001.
        f.RightEditDemandInFlow->setText("36000");
        Click(f.ButtonOK);
    });
    // Choosing a mass unit switches the node's flow type to mass flow.
    EXPECT_EQ(node.JointDemandUseFlowType, MassFlow);
    EXPECT_DOUBLE_EQ(node.JointSupply_kgs, 10);
    EXPECT_DOUBLE_EQ(node.JointSupply_m3s, 0.01);
    EXPECT_DOUBLE_EQ(node.JointDischarge_m3s, 0.001);
}

TEST_F(DemandsForm, WriteBackOfEveryFormAndItsMessages)
{
    // Each case holds the volume flows stored before Open, the user's actions, the messages
    // expected, and the volume flows expected afterwards.
    struct Case {
        const char *name;
        double storedIn, storedOut;
        std::function<void(TDemandsForm &)> user;
        std::vector<QString> messages;
        double in, out;
    };
    const Case cases[] = {
        // An emptied box is a demand of 0, with the form's message; the box
        // shows it.
        {"empty out-flow", 0.02, 0.01,
         [](TDemandsForm &f) {
             f.RightEditDemandOutFlow->clear();
             Click(f.ButtonOK);
             EXPECT_FALSE(f.isVisible());
             // OK both stores zero and rewrites the emptied box as zero.
             EXPECT_EQ(f.RightEditDemandOutFlow->text(), test::Localised("0.0000"));
         },
         {OutFlowSetToZero}, 0.02, 0},
        {"Clear", 0.02, 0.01,
         [](TDemandsForm &f) {
             Click(f.ButtonClear);
             // This text is compared unlocalised, unlike the other box texts in these tests.
             EXPECT_EQ(f.RightEditDemandInFlow->text(), "0.0");
             Click(f.ButtonOK);
         },
         {}, 0, 0},
        {"a demand below the box's decimals", 0.00001, 0.000002,
         [](TDemandsForm &f) {
             // 0.00001 rounds to 0.0000 at four decimals, yet OK must keep the stored value rather
             // than the rounded text.
             EXPECT_EQ(f.RightEditDemandInFlow->text(), test::Localised("0.0000"));
             Click(f.ButtonOK);
         },
         {}, 0.00001, 0.000002},
        {"Cancel", 0.02, 0.01,
         [](TDemandsForm &f) {
             // The typed 5 is dropped by Cancel, so the stored flows stay as set.
             f.RightEditDemandInFlow->setText("5");
             Click(f.ButtonCancel);
         },
         {}, 0.02, 0.01},
    };
    for (const Case &c : cases) {
        node.JointDemandUseFlowType = VolumeFlow;
        node.JointSupply_m3s = c.storedIn;
        // Mass is kept in step with water's 1000 kg/m3 so the mass check holds in every case,
        // including Cancel, which leaves it as set here.
        node.JointSupply_kgs = c.storedIn * 1000;
        node.JointDischarge_m3s = c.storedOut;
        for (const QString &message : c.messages)
            dialogs.Expect(TDialogKind::Information, message);
        Open(water, c.user);
        EXPECT_DOUBLE_EQ(node.JointSupply_m3s, c.in) << c.name;
        EXPECT_DOUBLE_EQ(node.JointDischarge_m3s, c.out) << c.name;
        EXPECT_DOUBLE_EQ(node.JointSupply_kgs, c.in * 1000) << c.name;
        // Each message scripted for this case must have been shown before the next case begins.
        EXPECT_TRUE(dialogs.AllShown()) << c.name;
    }
}

TEST_F(DemandsForm, AVolumeUnitForAGasAlwaysGivesTheLongNotice)
{
    node.JointDemandUseFlowType = GasFlow;
    // A gas zone opens standard flows in SCMH, so the box shows 100.0000.
    node.JointSupply_SCMH = 100;
    dialogs.Expect(TDialogKind::Information,
                   "The chosen Demand Flow units specify the Actual Volume of gas at the density defined in the fluid "
                   "properties for this fluid zone.\r\rThis is not defining the volume of gas at Standard Atmospheric "
                   "and Temperature conditions.\r\rFlow of gas is normally specified at 'Standard Volume Conditions', "
                   "such as\r\rSCMH (Standard Cubic Metres per Hour)\rSCFH (Standard Cubic Feet per Hour)\rSCFM "
                   "(Standard Cubic Feet per Minute)\rEtc.\r\rThe Demand Flow values will be converted and displayed "
                   "in the current default unit for gas flow at standard conditions, which is SCMH\r\rThe default gas "
                   "flow units can be selected on the Units tab of the Configuration Options screen, as can the "
                   "Standard Conditions model.\r");
    Open(gas, [](TDemandsForm &f) {
        EXPECT_EQ(f.RightEditDemandInFlow->text(), test::Localised("100.0000"));
        // Choosing an actual-volume unit for a gas raises the long notice scripted above.
        PickUnit(f.ComboBoxDemandInUnits, "m³/sec");
        Click(f.ButtonOK);
    });
    EXPECT_EQ(node.JointDemandUseFlowType, VolumeFlow);
    // The flow type becomes volume, but the standard flow comes back as 100 within 1e-9.
    EXPECT_NEAR(node.JointSupply_SCMH, 100, 1e-9);
}

// What the user types or pastes is stored as the box shows it, or refused
// whole. Typed, a key the filter refuses never reaches the box ("-5" shows
// 5); pasted, the whole text is judged. An entry that is no plain number
// ("1e3", "1e", pasted "1,5" under a point) is refused naming the box when
// OK takes the focus: the click does nothing more, the box shows the stored
// demand again and a second OK keeps it. An emptied box is a demand of 0,
// with the form's message.
TEST_F(DemandsForm, TypedDemandsAreStoredAsMeantOrRefusedWhole)
{
    // Stored means the box's text becomes the demand. Refused means a warning naming Out Flow,
    // with the stored demand put back. SetToZero means the information message and a demand of 0.
    enum TOutcome { Stored, Refused, SetToZero };
    const struct {
        const char *typed;
        TOutcome outcome;
        double shown; // in the settings' flow unit, when stored
    } cases[] = {
        {"1e3", Refused, 0},   {"1.5E-2", Refused, 0}, {"25", Stored, 25},       {"-5", Stored, 5},
        {"", SetToZero, 0},    {"abc", SetToZero, 0},  {"1e", Refused, 0},       {"2e-", Refused, 0},
        {"5-", Stored, 5},     {"1#5", Stored, 15},    {"2#000", Stored, 2000},  {"^1#5", Refused, 0},
        {"^2#000", Refused, 0}, {"^-5", Refused, 0},   {"^ 25 ", Stored, 25},    {"^2900 l", Refused, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        node.JointDemandUseFlowType = VolumeFlow;
        node.JointSupply_m3s = 0.02;
        node.JointDischarge_m3s = 0.01;
        // The message each outcome brings appears during the form's loop, so it is scripted before
        // Open.
        if (c.outcome == Refused)
            dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Out Flow");
        else if (c.outcome == SetToZero)
            dialogs.Expect(TDialogKind::Information, OutFlowSetToZero);
        Open(water, [&](TDemandsForm &f) {
            f.RightEditDemandOutFlow->setFocus();
            f.RightEditDemandOutFlow->selectAll();
            // The old value is selected and cleared with a real key, so the box's filter sees a
            // user edit before the entry arrives.
            QTest::keyClick(f.RightEditDemandOutFlow, Qt::Key_Backspace);
            test::TypeOrPaste(f.RightEditDemandOutFlow, test::Typed(c.typed));
            // Read before OK, because OK may rewrite the box.
            const QString shown = f.RightEditDemandOutFlow->text();
            Click(f.ButtonOK);
            if (c.outcome == Stored) {
                // Parsed with the current locale after trimming, so " 25 " reads as 25.
                EXPECT_DOUBLE_EQ(QLocale().toDouble(shown.trimmed()), c.shown) << "what the box showed is stored";
            }
            // Stored and SetToZero cases end here, with OK having closed the form.
            if (c.outcome != Refused)
                return;
            EXPECT_TRUE(f.isVisible());
            // After a refusal, the box shows the stored 0.01 m3/s again at four decimals in the
            // settings' unit.
            EXPECT_EQ(f.RightEditDemandOutFlow->text(), test::Localised("0.0100"));
            // The demand put back is a real one: OK now keeps it.
            Click(f.ButtonOK);
            EXPECT_FALSE(f.isVisible());
        });
        // Any tooltip left by the entry is hidden before the next case's checks and typing.
        HideTip();
        EXPECT_TRUE(dialogs.AllShown());
        // In Flow is never touched, so it stays at 0.02 in every case.
        EXPECT_DOUBLE_EQ(node.JointSupply_m3s, 0.02);
        switch (c.outcome) {
        case Stored:
            // The shown number is converted back from the settings' unit to m3/s, allowing 1e-15
            // for the round trip.
            EXPECT_NEAR(node.JointDischarge_m3s, Convert(settings.UnitOfFlow, unt_m3_sec, c.shown, water), 1e-15);
            break;
        case Refused:
            EXPECT_DOUBLE_EQ(node.JointDischarge_m3s, 0.01);
            break;
        case SetToZero:
            EXPECT_DOUBLE_EQ(node.JointDischarge_m3s, 0);
            // Zeroing the volume also zeroes the stored mass.
            EXPECT_DOUBLE_EQ(node.JointDischarge_kgs, 0);
            break;
        }
    }
}

TEST_F(DemandsForm, ResultsModeTakesNoKeysAndWritesNothing)
{
    node.JointDemandUseFlowType = VolumeFlow;
    node.JointSupply_m3s = 0.02;
    Open(
        water,
        [](TDemandsForm &f) {
            // Results mode leaves OK, Clear and the unit list disabled.
            EXPECT_FALSE(f.ButtonOK->isEnabled());
            EXPECT_FALSE(f.ButtonClear->isEnabled());
            EXPECT_FALSE(f.ComboBoxDemandInUnits->isEnabled());
            QTest::keyClicks(f.RightEditDemandInFlow, "9");
            // A typed key leaves the box at its shown 0.0200.
            EXPECT_EQ(f.RightEditDemandInFlow->text(), test::Localised("0.0200"));
        },
        true);
    // Open's Cancel closes the form, and nothing has been written.
    EXPECT_DOUBLE_EQ(node.JointSupply_m3s, 0.02);
}

} // namespace
} // namespace tessaran
