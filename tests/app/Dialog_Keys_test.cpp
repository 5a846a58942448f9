// The desktop's keys in the main window's own dialogs, pressed as a user
// presses them: Escape cancels and leaves the network's settings as they
// were, Enter confirms from a box, a list or a check box.

#include <functional>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "app/Config_Form.h"
#include "app/Report_Options_Form.h"
#include "network/Network_Class.h"
#include "support/qt/Press_While_Open.h"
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

} // namespace
} // namespace tessaran::test
