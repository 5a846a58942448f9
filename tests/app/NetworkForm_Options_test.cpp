/*
 * These tests check the main window's unit and option handling: the metric/imperial radios asking
 * before converting, actions refused in results mode, the selected pipe becoming the default pipe,
 * and units chosen in the configuration dialog surviving a save and reload. A closing end-to-end
 * test shows Imperial units in the pipe panel and in a calculation's status text. Each message box
 * is scripted with `dialogs.Expect` or `ExpectQuestion` before the action that raises it. A modal
 * dialog is driven by a `QTimer::singleShot(0, ...)` queued before the click that opens it, so the
 * lambda runs inside the dialog's event loop.
 */
#include "Drawing_Fixture.h"
#include "Main_Window_Fixture.h"

#include "app/Config_Form.h"
#include "app/Results_Log_Form.h"
#include "app/Status_Bar.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"
#include "model/Pipe_Class.h"
#include "platform/Stream.h"
#include "units/Unit_Format.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace tessaran::test {
namespace {

using Options = MainWindowTest;

const QString ImperialQuestion(TPressureReference reference)
{
    // The expected text embeds `unitsSummaryImperial` for the given pressure reference, so it
    // follows whatever summary that function produces.
    return "Change To Imperial Units\r\rThe Units will be set as follows: \r\r" +
           QString::fromStdString(unitsSummaryImperial(reference)) +
           "\r\rAll existing values will be converted to the new units.\r\rDo you wish to proceed?";
}

TEST_F(Options, NoToImperialKeepsEveryUnitAndMetricChecked)
{
    TNetwork &network = *form->CurrentNetwork;
    ASSERT_TRUE(form->RadioButtonMetricUnits->isChecked());
    // A copy of the options, to show that answering No converts nothing.
    const TConfigOptions before = network.ConfigOptions;
    ExpectQuestion(ImperialQuestion(before.PressureReference), false);
    form->RadioButtonImperialUnits->click();
    EXPECT_TRUE(form->RadioButtonMetricUnits->isChecked());
    EXPECT_FALSE(form->RadioButtonImperialUnits->isChecked());
    EXPECT_EQ(network.ConfigOptions.UnitOfLength, before.UnitOfLength);
    EXPECT_EQ(network.ConfigOptions.UnitOfPressure, before.UnitOfPressure);
    EXPECT_EQ(network.ConfigOptions.UnitOfFlow, before.UnitOfFlow);
    // After a No, the next click still asks.
    EXPECT_TRUE(form->AskBeforeUnitsChange);

    ExpectQuestion(ImperialQuestion(before.PressureReference), true);
    form->RadioButtonImperialUnits->click();
    EXPECT_TRUE(form->RadioButtonImperialUnits->isChecked());
    EXPECT_FALSE(form->RadioButtonMetricUnits->isChecked());
    EXPECT_EQ(network.ConfigOptions.UnitOfLength, unt_ft);

    // Set silently by code: no question, no change.
    form->UnitsRadioSilent = true;
    form->MetricUnits1Click();
    form->UnitsRadioSilent = false;
    EXPECT_EQ(network.ConfigOptions.UnitOfLength, unt_ft);
}

TEST_F(Options, RefusalsOpenNoDialog)
{
    form->ResultsMode = true;
    dialogs.Expect(TDialogKind::Information, "The Default Pipe values cannot be amended in Results mode.\r\rSwitch "
                                             "back to Design mode to adjust and reset default pipe values.");
    form->ChangeDefaultPipeData1->trigger();
    // The refusal happens before any configuration form is created.
    EXPECT_EQ(form->ConfigForm, nullptr);

    TScriptedItemDialogs itemDialogs;
    form->ItemDialogs = &itemDialogs;
    // Counts the "EditGrid" entries the local scripted dialogs recorded.
    const auto gridOpenings = [&itemDialogs] {
        return std::count(itemDialogs.Calls.begin(), itemDialogs.Calls.end(), "EditGrid");
    };
    const QString gridRefused = "Data cannot be edited in the network grid view when in results mode.";
    // Two refusals are expected: the menu action and the tool button each refuse on their own.
    dialogs.Expect(TDialogKind::Information, gridRefused);
    dialogs.Expect(TDialogKind::Information, gridRefused);
    form->EditGrid->trigger();
    form->ToolButtonEditGrid->click();
    EXPECT_EQ(gridOpenings(), 0);
    form->ResultsMode = false;
    // Back in design mode, the same button opens the grid once.
    form->ToolButtonEditGrid->click();
    EXPECT_EQ(gridOpenings(), 1);

    // A selection status of 0 means no pipes are selected, so the adjust tool refuses.
    form->NetworkStates.SelectionStatus = 0;
    dialogs.Expect(TDialogKind::Information,
                   "No Pipes are selected.\r\rUse the selection tool to select a group of pipes and then use this tool "
                   "to amend the properties of the pipes in one operation.");
    form->ToolButtonAdjustPipes->click();
    EXPECT_EQ(form->ConfigForm, nullptr);
}

TEST_F(Options, CurrentPipeBecomesTheDefaultPipeOnYes)
{
    TNetwork &network = *form->CurrentNetwork;
    const int pipe = AddPipeBetween(network, AddNodeAt(network, 100, 100), AddNodeAt(network, 300, 100));
    // A length distinct from the default: after No the default must differ from 77, and after Yes
    // it must equal it.
    network.GetPipe(pipe).Length_m = 77;
    form->NetworkStates.CurrentPipeIdSelected = pipe;
    const QString question = "Use the values from this pipe as the default values when drawing new pipes?";
    ExpectQuestion(question, false);
    form->BitBtnPipeDefaultsClick();
    EXPECT_NE(network.ConfigOptions.DefaultPipe->Length_m, 77);
    ExpectQuestion(question, true);
    form->BitBtnPipeDefaultsClick();
    EXPECT_EQ(network.ConfigOptions.DefaultPipe->Length_m, 77);
}

TEST_F(Options, UnitsChosenFromTheToolButtonAreKeptInTheFile)
{
    TNetwork &network = *form->CurrentNetwork;
    AddPipeBetween(network, AddNodeAt(network, 100, 100), AddNodeAt(network, 300, 100));
    // `setCurrentIndex` alone does not emit `activated`, so the lambda emits it as a user's choice
    // would. The dialog must also open on tab 1.
    QTimer::singleShot(0, form.get(), [this] {
        TConfigForm *dialog = form->ConfigForm;
        ASSERT_TRUE(dialog && dialog->isVisible());
        EXPECT_EQ(dialog->TabControlConfigOptions->currentIndex(), 1);
        dialog->ComboBoxLengthUnits->setCurrentIndex(2);
        emit dialog->ComboBoxLengthUnits->activated(2);
        dialog->RadioButtonGage->click();
        dialog->ComboBoxFluidPressureUnits->setCurrentIndex(1);
        emit dialog->ComboBoxFluidPressureUnits->activated(1);
        dialog->ButtonOK->click();
    });
    form->ToolButtonConfigureUnits->click();
    // Taking OK marks the network as changed since load.
    EXPECT_TRUE(form->NetworkStates.SystemUpdatedSinceLoad);
    EXPECT_EQ(network.ConfigOptions.UnitOfLength, unt_ft);
    EXPECT_EQ(network.ConfigOptions.UnitOfPressure, unt_Psi_G);

    const std::string file = folder.filePath("units.trz").toStdString();
    // A fresh network loaded from the saved file must read back feet and gauge psi.
    network.SaveToFile(file);
    TNetwork reopened;
    TMemoryStream stream;
    stream.LoadFromFile(file);
    reopened.Load(stream);
    EXPECT_EQ(reopened.ConfigOptions.UnitOfLength, unt_ft);
    EXPECT_EQ(reopened.ConfigOptions.UnitOfPressure, unt_Psi_G);
}


// The Units page's Imperial preset taken with OK from the tool button: the
// pipe panel speaks feet at once, and a calculation reports in the new units.
class OptionsEndToEnd : public DrawingTest {
protected:
    // The results log is never shown modally. Each showing is counted and closed with OK if it is
    // visible, otherwise with View Drawing.
    void SetUp() override
    {
        DrawingTest::SetUp();
        form->ResultsLogForm->ModalRunner = [this](TResultsLogForm &log) {
            ++LogsShown;
            log.ButtonOk->isVisibleTo(&log) ? log.ButtonOk->click() : log.BitBtnViewDrawing->click();
        };
    }
    int LogsShown = 0;
};

TEST_F(OptionsEndToEnd, ImperialUnitsFromTheDialogShowInThePanelAndTheResults)
{
    // Two tanks 400 units apart, joined by one pipe.
    const int pipe = AddTwoTanksAndAPipe(Net(), {ox + 200, oy + 200}, {ox + 600, oy + 200}).Pipe;
    form->RefreshScreen(true);

    QTimer::singleShot(0, form.get(), [this] {
        TConfigForm *dialog = form->ConfigForm;
        ASSERT_TRUE(dialog && dialog->isVisible());
        dialog->RadioButtonImperialUnits->click();
        dialog->ButtonOK->click();
    });
    form->ToolButtonConfigureUnits->click();
    const TConfigOptions &o = Net().ConfigOptions;
    ASSERT_EQ(o.UnitOfLength, unt_ft);
    EXPECT_EQ(o.UnitOfFlow, unt_ft3_sec);
    // Only the display changes; the stored metre value stays 100.
    EXPECT_DOUBLE_EQ(Net().GetPipe(pipe).Length_m, 100.0) << "a change of units keeps the stored value";

    // The clicked pipe's panel: its length in feet.
    form->ToolButtonCursorArrowClick();
    Click(ox + 400, oy + 200);
    ASSERT_EQ(States().CurrentPipeIdSelected, pipe);
    EXPECT_EQ(form->LabelPipeLengthUnits->text().toStdString(), unitName(unt_ft));
    // The stored 100 m is shown as 100 / 0.3048, about 328.08 ft.
    EXPECT_NEAR(form->RightEditPipeLength->text().toDouble(), 100 / 0.3048, 0.01);

    // CALCULATE; the clicked pipe's results name the Imperial flow unit.
    ExpectNoSizeTables();
    QTest::mouseClick(form->BitBtnCalculate, Qt::LeftButton);
    ASSERT_TRUE(dialogs.AllShown());
    EXPECT_EQ(LogsShown, 1);
    ASSERT_TRUE(form->ResultsMode);
    // A flow above 0.001 m³/s, so the status has a real flow to report.
    const double flow_m3s = Net().GetPipe(pipe).FlowUncompressed_m3s;
    EXPECT_GT(flow_m3s, 0.001);
    form->StatusBarShowPipe(pipe);
    // Panel 2 must name ft³/sec and ft/sec, and never m³/sec.
    const std::string status = form->StatusBar1->Panels[2].Text.toStdString();
    EXPECT_NE(status.find(unitName(unt_ft3_sec)), std::string::npos) << status;
    EXPECT_EQ(status.find(unitName(unt_m3_sec)), std::string::npos) << status;
    EXPECT_NE(status.find(", Velocity "), std::string::npos) << status;
    EXPECT_NE(status.find(unitName(unt_ft_Sec)), std::string::npos) << status;
}

} // namespace
} // namespace tessaran::test
