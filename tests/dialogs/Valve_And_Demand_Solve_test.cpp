// A valve and a demand set through their dialogs hold in a solved network.

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/qt/Locale_Numbers.h"

#include "dialogs/Demands_Form.h"
#include "dialogs/Flow_Control_Form.h"
#include "network/Liquid_Network_Fixture.h"
#include "network/Network_Class.h"
#include "support/Scripted_User_Interface.h"
#include "support/qt/Scripted_Dialogs.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {
namespace {

// Queues the user script on a zero-delay timer and then calls open, so the script runs once the
// dialog's event loop is running. A dialog the script leaves showing is rejected so open can
// return. The timer lambda holds form and user by reference, so open must run that loop before
// WhileOpen returns.
template <class Form, class Open>
void WhileOpen(Form &form, Open open, const std::function<void(Form &)> &user)
{
    QTimer::singleShot(0, [&] {
        user(form);
        if (form.isVisible())
            form.reject();
    });
    open();
}

TEST(ValveAndDemandDialogs, APrvAndADemandSetInTheDialogsHoldWhenSolved)
{
    TNetwork network;
    test::TScriptedUserInterface ui;
    network.UserInterface = &ui;
    // The tank at 6.0 feeds A through "feed", and the pipe "valve" joins A to B, where the demand
    // is set.
    const int high = test::AddTank(network, "High", 0, 0, 6.0);
    const int a = test::AddSolverNode(network, "A", Joint);
    const int b = test::AddSolverNode(network, "B", Joint);
    test::AddSolverPipe(network, high, a, 100, 0.1, "feed");
    const int valvePipe = test::AddSolverPipe(network, a, b, 50, 0.1, "valve");

    test::TScriptedDialogs dialogs;
    TFlowControlForm valveForm;
    WhileOpen<TFlowControlForm>(
        valveForm, [&] { valveForm.OpenForm(network, valvePipe, network.ConfigOptions, false); },
        [](TFlowControlForm &f) {
            // Chooses a PRV with setting 3.5, the pressure the solve must hold at B.
            QTest::mouseClick(f.RadioButtonPRV, Qt::LeftButton);
            f.RightEditFlowControl->setText("3.5");
            QTest::mouseClick(f.ButtonOK, Qt::LeftButton);
        });

    // The demands dialog shows this information message when it opens; the scripted dialogs expect
    // exactly this text, \r breaks included.
    dialogs.Expect(TDialogKind::Information, "The Demand Flow values will be converted and displayed in the current "
                                             "default unit for volumetric flow, which is m³/sec\r\rThis unit can be "
                                             "changed on the Units tab of the Configuration Options screen.\r");
    TDemandsForm demandsForm;
    WhileOpen<TDemandsForm>(
        demandsForm,
        [&] { demandsForm.OpenForm(network.GetNode(b), b, network.ConfigOptions, network.FluidZones[1].Fluid, false); },
        [](TDemandsForm &f) {
            const int item = f.ComboBoxDemandOutUnits->findText("l/min");
            f.ComboBoxDemandOutUnits->setCurrentIndex(item);
            // Qt emits activated only on a user's choice, not on setCurrentIndex, so it is emitted
            // by hand to run the form's unit handler.
            emit f.ComboBoxDemandOutUnits->activated(item);
            // 120 l/min is 2 l/s, or 0.002 m³/s, the flow the valve pipe must carry.
            f.RightEditDemandOutFlow->setText("120");
            QTest::mouseClick(f.ButtonOK, Qt::LeftButton);
        });

    bool solved = false, solutionOk = false;
    TResultsLog log, privateLog;
    network.SolveNetwork(solved, solutionOk, log, privateLog);
    ASSERT_TRUE(solved) << ::testing::PrintToString(log.Lines);
    EXPECT_TRUE(solutionOk) << ::testing::PrintToString(log.Lines);
    // B is held at the valve's 3.5 setting.
    EXPECT_NEAR(network.GetNode(b).Pressure_Bar_g, 3.5, 1e-6);
    EXPECT_NEAR(network.GetPipe(valvePipe).FlowUncompressed_m3s, 0.002, 1e-9);
    // A, upstream of the valve, stays above the setting because the valve reduces the pressure.
    EXPECT_GT(network.GetNode(a).Pressure_Bar_g, 3.5);

    // Reopening both dialogs checks that they show the stored values.
    WhileOpen<TFlowControlForm>(
        valveForm, [&] { valveForm.OpenForm(network, valvePipe, network.ConfigOptions, false); },
        [](TFlowControlForm &f) {
            EXPECT_TRUE(f.RadioButtonPRV->isChecked());
            // Localised applies the locale's decimal separator; the form shows four decimals.
            EXPECT_EQ(f.RightEditFlowControl->text(), test::Localised("3.5000"));
        });
    WhileOpen<TDemandsForm>(
        demandsForm,
        [&] { demandsForm.OpenForm(network.GetNode(b), b, network.ConfigOptions, network.FluidZones[1].Fluid, false); },
        [](TDemandsForm &f) {
            // Reopened, the demand shows in the default unit: 120 l/min converts to 0.0020 m³/sec.
            EXPECT_EQ(f.ComboBoxDemandOutUnits->currentText(), "m³/sec");
            EXPECT_EQ(f.RightEditDemandOutFlow->text(), test::Localised("0.0020"));
        });
    EXPECT_EQ(network.GetPipe(valvePipe).FlowControl.ControlType, PRV);
    // The discharge is stored in m³/s, whatever unit it was entered in.
    EXPECT_DOUBLE_EQ(network.GetNode(b).JointDischarge_m3s, 0.002);
}

} // namespace
} // namespace tessaran
