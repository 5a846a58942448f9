// The desktop's keys in the main window's own dialogs, pressed as a user
// presses them: Escape cancels and leaves the network's settings as they
// were, Enter confirms from a box, a list or a check box.

#include <functional>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "app/Config_Form.h"
#include "app/Examples_Form.h"
#include "app/NetworkForm.h"
#include "app/Qt_Dialog_Service.h"
#include "app/Report_Options_Form.h"
#include "network/Network_Class.h"
#include "Main_Window_Fixture.h"
#include "support/qt/Press_While_Open.h"
#include "support/qt/Tab_Walk.h"
#include "support/qt/Scripted_Dialogs.h"
#include "units/widgets/RightEdit.h"

namespace tessaran::test {
namespace {

TEST(AppDialogKeys, EscapeCancelsAndEnterConfirmsTheOptionsAndReportDialogs)
{
    TScriptedDialogs dialogs;
    TNetwork network;
    TConfigForm options;
    TFormPDFConfig report;
    bool generate = false;
    // Each case's Prepare is what a user changes before the key, and where
    // the focus is left.
    const test::TDialogKeyCase cases[] = {
        {"options: labels, from a list",
         [&] { options.openForm(ConfigDrawing, network.ConfigOptions, network, false, false); },
         [&](QDialog &) {
             options.CheckBoxDrawingShowPipeId->click();
             options.ComboBoxTextSize->setFocus();
         },
         [&] { return std::to_string(network.ConfigOptions.ShowPipeId); }},
        {"options: units, from the atmosphere box",
         [&] { options.openForm(ConfigUnits, network.ConfigOptions, network, false, false); },
         [&](QDialog &) {
             options.RightEditAtmosphere->setFocus();
             options.RightEditAtmosphere->selectAll();
             QTest::keyClicks(options.RightEditAtmosphere, "2");
         },
         [&] { return std::to_string(network.ConfigOptions.Atmosphere_bar_a); }},
        {"report options, from a check box",
         [&] { report.OpenForm(network, generate); },
         [&](QDialog &) { report.CheckBoxFluidData->setFocus(); },
         [&] { return std::to_string(generate); }},
    };
    for (const auto &c : cases)
        test::ExpectEscapeCancelsAndEnterConfirms(c, c.Outcome, "Escape changed the settings");
    EXPECT_TRUE(dialogs.AllShown());
}

// A question whose No would destroy work names the answer Escape gives;
// one without gives No, or Cancel where the box has it.
TEST(AppDialogKeys, EscapeOnAQuestionGivesItsAnswerForClosing)
{
    TQtDialogService service;
    struct Case {
        const char *name;
        TDialogButtons buttons;
        TDialogButton closed;
        TDialogButton expected;
    } const cases[] = {
        {"Yes/No", DialogYesNo, DialogNone, DialogNo},
        {"Yes/No/Cancel", DialogYesNoCancel, DialogNone, DialogCancel},
        {"Yes/No, closing is Yes", DialogYesNo, DialogYes, DialogYes},
        {"Yes/No/Cancel, closing is Yes", DialogYesNoCancel, DialogYes, DialogYes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDialogButton answer = DialogNone;
        PressWhileOpen(
            [&] {
                answer = service.ShowMessageBox(
                    {TDialogKind::Confirmation, "Delete?", c.buttons, nullptr, std::nullopt, QString(), c.closed});
            },
            Qt::Key_Escape);
        EXPECT_EQ(answer, c.expected);
    }
}

TEST(AppDialogKeys, EnterEndingAParameterEditKeepsTheOptionsOpen)
{
    TScriptedDialogs dialogs;
    TNetwork network;
    TConfigForm options;
    const int result = PressWhileOpen(
        [&] { options.openForm(ConfigSystem, network.ConfigOptions, network, false, false); }, Qt::Key_Return,
        [&](QDialog &) {
            QTableWidget *grid = options.ValueListEditor1;
            int row = 0;
            while (row < grid->rowCount() && grid->isRowHidden(row))
                ++row;
            ASSERT_LT(row, grid->rowCount());
            grid->setFocus();
            grid->setCurrentCell(row, 1);
            grid->editItem(grid->item(row, 1));
            auto *editor = grid->findChild<QLineEdit *>();
            ASSERT_NE(editor, nullptr);
            editor->setFocus();
        });
    EXPECT_EQ(result, -2) << "Enter closed the options";
}


// The examples form loads from the list with Enter and closes with Escape,
// leaving the network as it was; Tab walks its tabs, list and description.
class ExamplesKeys : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QDir(folder.path()).mkpath("ExampleSystems");
        TNetwork example;
        for (int n = 0; n < 3; ++n)
            AddNodeAt(example, 200 + 200 * n, 400);
        example.SaveToFile(folder.filePath("ExampleSystems/Common_Three.trz").toStdString());
    }
    void Open()
    {
        bool loaded = false;
        form->ExamplesForm->OpenForm(*form->CurrentNetwork, loaded, true);
    }
};

TEST_F(ExamplesKeys, EscapeClosesAndEnterLoadsTheSelectedExample)
{
    const TDialogKeyCase example{"examples, from the list", [&] { Open(); },
                                 [&](QDialog &) { form->ExamplesForm->ListBoxFilenames->setFocus(); },
                                 [&] {
                                     return std::to_string(form->ExamplesForm->Loaded()) + "|" +
                                            std::to_string(form->CurrentNetwork->NodeSet.NumberOfNodesUsed());
                                 }};
    ExpectEscapeCancelsAndEnterConfirms(example, example.Outcome, "Escape loaded the example");
    EXPECT_EQ(form->CurrentNetwork->NodeSet.NumberOfNodesUsed(), 3);
}

TEST_F(ExamplesKeys, TabWalksTheFormInReadingOrder)
{
    std::vector<std::string> faults{"not shown"};
    PressWhileOpen([&] { Open(); }, Qt::Key_Escape, [&](QDialog &shown) { faults = TabWalkFaults(&shown); });
    for (const std::string &fault : faults)
        ADD_FAILURE() << fault;
}

} // namespace
} // namespace tessaran::test
