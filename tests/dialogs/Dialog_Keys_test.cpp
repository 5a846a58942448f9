// The desktop's keys in the dialogs, pressed as a user presses them:
// Escape cancels and leaves what the dialog edits as it was, Enter confirms. Enter in
// a multi-line text box starts a new line, and Enter that ends a cell's edit
// in the edit grid keeps the grid open.

#include <functional>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "dialogs/Component_Pressure_Form.h"
#include "dialogs/Demands_Form.h"
#include "dialogs/File_Header_Display.h"
#include "dialogs/Fitting_ChooseSymbol_Form.h"
#include "dialogs/Fitting_Gradual_Forms.h"
#include "dialogs/Fitting_LongBendCalculation_Form.h"
#include "dialogs/Fitting_PipeEntranceCalculation_Form.h"
#include "dialogs/Fitting_Sudden_Forms.h"
#include "dialogs/Flow_Control_Form.h"
#include "dialogs/Free_Texts_Form.h"
#include "dialogs/Gravity_Helper_Form.h"
#include "dialogs/Pipe_Data_Form.h"
#include "model/Fluid_Class.h"
#include "model/Free_Text_Class.h"
#include "network/Network_Class.h"
#include "network/Network_Fixture.h"
#include "pumps/Pump_Data_Form.h"
#include "pumps/Pump_Database_Class.h"
#include "pumps/Pump_Popup_Form.h"
#include "pumps/Pump_Sheet_Image_Form.h"
#include "pumps/Sample_Pump.h"
#include "support/Recording_Main_Window.h"
#include "support/qt/Press_While_Open.h"
#include "support/qt/Scripted_Dialogs.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {
namespace {

using test::PressWhileOpen;

class DialogKeys : public ::testing::Test {
protected:
    DialogKeys()
    {
        const int a = test::AddJoint(*network, 0, 0, Tank);
        const int b = test::AddJoint(*network, 100, 0);
        const int c = test::AddJoint(*network, 200, 0, EndPressure);
        pipe = test::AddPipeBetween(*network, a, b);
        test::AddPipeBetween(*network, b, c);
        network->GetPipe(pipe).InnerDiameter_m = 0.1;
        network->GetPipe(pipe).Name = "P1";
        joint = b;
        text = network->AddFreeText("Pump house", 400, 400, 0, 10, {});
    }
    // What the dialogs below can change.
    std::string State()
    {
        const TPipe &p = network->GetPipe(pipe);
        const TNode &n = network->GetNode(joint);
        return std::to_string(p.ComponentPressureCount) + "|" + std::to_string(p.FlowControlCount) + "|" +
               std::to_string(n.JointSupply_m3s) + "|" + std::to_string(n.JointDischarge_m3s) + "|" +
               network->GetFreeText(text).GetText();
    }

    test::TScriptedDialogs dialogs;
    std::unique_ptr<TNetwork> network = test::NewNetwork();
    int pipe = 0, joint = 0, text = 0;
};

TEST_F(DialogKeys, EscapeCancelsAndEnterConfirmsEveryDialog)
{
    TDemandsForm demands;
    TFlowControlForm flowControl;
    TComponentPressureForm component;
    TFreeTextsForm freeTexts;
    TFileHeaderDisplayForm fileData;
    TFormSpecificGravity gravity;
    double temperature_K = 288.15, pressure_bar_g = 0, density = 0;
    bool densitySaved = false;
    TChooseSymbolForm symbols;
    TSuddenContractionCalculationForm suddenContraction;
    TSuddenEnlargementCalculationForm suddenEnlargement;
    TGradualContractionCalculationForm gradualContraction;
    TGradualEnlargementCalculationForm gradualEnlargement;
    TLongPipeBendCalculationForm longBend;
    TPipeEntranceCalculationForm pipeEntrance;
    // A fitting calculator confirms by offering its K as a new fitting.
    auto offered = [](const TFittingCalculationForm &form) {
        return std::to_string(form.UseAsNewFitting()) + "|" + form.KResultText().toStdString();
    };
    // Each case's Prepare makes the entries valid for Enter, as a user would
    // type them; an empty Outcome stands for the network's items.
    const test::TDialogKeyCase cases[] = {
        {"demand flows",
         [&] { demands.OpenForm(network->GetNode(joint), joint, network->ConfigOptions, TFluid{}, false); },
         [&](QDialog &) {
             demands.RightEditDemandInFlow->setFocus();
             demands.RightEditDemandInFlow->selectAll();
             QTest::keyClicks(demands.RightEditDemandInFlow, "2");
         }},
        {"flow control",
         [&] { flowControl.OpenForm(*network, pipe, network->ConfigOptions, false); },
         [&](QDialog &) {
             flowControl.RightEditFlowControl->setFocus();
             flowControl.RightEditFlowControl->selectAll();
             QTest::keyClicks(flowControl.RightEditFlowControl, "0");
         }},
        {"component pressure",
         [&] {
             TPipe &p = network->GetPipe(pipe);
             component.OpenForm(p.ComponentPressure, p, pipe, *network, false);
         },
         [&](QDialog &) {
             component.RadioButtonComponentFixedLoss->click();
             component.RightEditComponentPressure->setFocus();
             component.RightEditComponentPressure->selectAll();
             QTest::keyClicks(component.RightEditComponentPressure, "2");
         }},
        {"free text",
         [&] { freeTexts.OpenForm(network->GetFreeText(text), text, *network); },
         [&](QDialog &) {
             // Typed, then Enter from a one-line box of the form.
             freeTexts.MemoFreeText->setPlainText("Valve house");
             freeTexts.EditAngle->setFocus();
         }},
        {"file data",
         [&] {
             fileData.SetData("Version 2", "pipes.dat", "2026-01-01");
             fileData.exec();
         },
         nullptr,
         // Nothing to confirm: Enter closes it as accepted, Escape as cancelled.
         [&] { return std::to_string(fileData.result()); }},
        {"specific gravity",
         [&] {
             gravity.OpenFormSpecificGravity(false, true, temperature_K, pressure_bar_g, density, densitySaved);
         },
         [&](QDialog &) {
             gravity.EditSpecificGravity->setFocus();
             QTest::keyClicks(gravity.EditSpecificGravity, "1");
             gravity.BitBtnCalcDensity->click();
             gravity.EditSpecificGravity->setFocus();
         },
         // The density counts only when saved.
         [&] { return densitySaved ? "saved " + std::to_string(density) : std::string("not saved"); }},
        {"fitting symbol",
         [&] {
             symbols.SymbolIndex = 0;
             symbols.exec();
         },
         [&](QDialog &) {
             symbols.SymbolDrawGrid->setFocus();
             symbols.SymbolDrawGrid->setCurrentCell(0, 5);
         },
         [&] { return std::string(symbols.SymbolIndex == 5 ? "chose 5" : "kept"); }},
        {"sudden contraction, from a box",
         [&] { suddenContraction.exec(); },
         [&](QDialog &) {
             // A ratio the calculator takes without asking.
             suddenContraction.SmallDiameterEdit->setFocus();
             suddenContraction.SmallDiameterEdit->selectAll();
             QTest::keyClicks(suddenContraction.SmallDiameterEdit, "3");
         },
         [&] { return offered(suddenContraction); }},
        {"sudden enlargement", [&] { suddenEnlargement.exec(); }, nullptr,
         [&] { return offered(suddenEnlargement); }},
        {"gradual contraction", [&] { gradualContraction.exec(); }, nullptr,
         [&] { return offered(gradualContraction); }},
        {"gradual enlargement", [&] { gradualEnlargement.exec(); }, nullptr,
         [&] { return offered(gradualEnlargement); }},
        {"long bend", [&] { longBend.exec(); }, nullptr, [&] { return offered(longBend); }},
        {"pipe entrance", [&] { pipeEntrance.exec(); }, nullptr, [&] { return offered(pipeEntrance); }},
    };
    for (const auto &c : cases)
        test::ExpectEscapeCancelsAndEnterConfirms(c, c.Outcome ? c.Outcome : [&] { return State(); },
                                                  "Escape changed what the dialog edits");
}

TEST_F(DialogKeys, EnterInTheFreeTextBoxStartsANewLine)
{
    TFreeTextsForm form;
    const int result = PressWhileOpen([&] { form.OpenForm(network->GetFreeText(text), text, *network); },
                                      Qt::Key_Return, [&](QDialog &) {
                                          form.MemoFreeText->setFocus();
                                          form.MemoFreeText->moveCursor(QTextCursor::End);
                                      });
    EXPECT_EQ(result, -2) << "Enter closed the dialog";
    EXPECT_EQ(form.MemoFreeText->toPlainText(), "Pump house\n");
}

TEST_F(DialogKeys, EnterEndingACellEditKeepsTheEditGridOpen)
{
    test::TRecordingMainWindow mainWindow;
    TPipeDataForm form(mainWindow);
    QString committed;
    const int result = PressWhileOpen([&] { form.OpenForm(*network); }, Qt::Key_Return, [&](QDialog &) {
        // The pipe's name cell, edited as typed.
        QTableWidget *grid = form.StringGridData;
        for (int row = 0; row < grid->rowCount() && committed.isEmpty(); ++row)
            for (int col = 0; col < grid->columnCount(); ++col)
                if (grid->item(row, col) && grid->item(row, col)->text() == "P1" &&
                    (grid->item(row, col)->flags() & Qt::ItemIsEditable)) {
                    grid->setCurrentCell(row, col);
                    grid->setFocus();
                    grid->editItem(grid->item(row, col));
                    committed = "edited";
                    break;
                }
        ASSERT_FALSE(committed.isEmpty()) << "no editable name cell";
        auto *editor = grid->findChild<QLineEdit *>("StringGridDataEditor");
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, "Main");
    });
    EXPECT_EQ(result, -2) << "Enter closed the edit grid";
    EXPECT_EQ(network->GetPipe(pipe).Name, "Main");
    // Escape closes the grid.
    EXPECT_EQ(PressWhileOpen([&] { form.OpenForm(*network); }, Qt::Key_Escape), QDialog::Rejected);
}

TEST_F(DialogKeys, EnterAfterCalculatingKeepsTheGasDensity)
{
    // Enter in a box used to empty the density just calculated, so the
    // helper saved none.
    TFormSpecificGravity form;
    double temperature_K = 288.15, pressure_bar_g = 0, density = 0;
    bool saved = false;
    PressWhileOpen([&] { form.OpenFormSpecificGravity(false, true, temperature_K, pressure_bar_g, density, saved); },
                   Qt::Key_Return, [&](QDialog &) {
                       form.EditSpecificGravity->setFocus();
                       QTest::keyClicks(form.EditSpecificGravity, "1");
                       form.BitBtnCalcDensity->click();
                       form.EditSpecificGravity->setFocus();
                   });
    EXPECT_TRUE(saved);
    EXPECT_NEAR(density, 1.205 * 293.15 / 288.15, 1e-3);
    // Escape saves nothing.
    PressWhileOpen([&] { form.OpenFormSpecificGravity(false, true, temperature_K, pressure_bar_g, density, saved); },
                   Qt::Key_Escape);
    EXPECT_FALSE(saved);
}

TEST_F(DialogKeys, ThePumpChoiceTakesEnterAsBaseDataAndEscapeAsViewing)
{
    TPump pump;
    const struct {
        Qt::Key Key;
        TDialogButton Answer;
    } cases[] = {{Qt::Key_Return, DialogYes}, {Qt::Key_Escape, DialogCancel}};
    for (const auto &c : cases) {
        TDialogButton answer = DialogNo;
        PressWhileOpen([&] { TPumpPopupForm::OpenForm(pump, answer); }, c.Key);
        EXPECT_EQ(answer, c.Answer) << c.Key;
    }
}

TEST_F(DialogKeys, EscapeInThePumpEditorAsksAsTheCloseBoxDoesAndLeavesThePipe)
{
    TPumpDatabase database;
    TPump pump;
    bool deleted = false;
    const int pumpsBefore = network->GetPipe(pipe).PumpCount;
    dialogs.Expect(TDialogKind::Confirmation, "To save changes you must click Save Pump.\r\rCancel without saving changes?",
                   DialogYes);
    EXPECT_EQ(PressWhileOpen([&] { TPumpDataForm::OpenForm(database, pump, pipe, *network, deleted, false); },
                             Qt::Key_Escape),
              QDialog::Rejected);
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_FALSE(deleted);
    EXPECT_EQ(network->GetPipe(pipe).PumpCount, pumpsBefore);
}

// A panel opened inside a pump form takes the keys while it is open: Enter
// confirms the panel and Escape closes it, dropping what it changed, and
// the form stays open under it.
TEST_F(DialogKeys, APanelOpenInAPumpFormTakesEnterAndEscapeForItself)
{
    TPumpDatabase database;
    TPump pump;
    bool deleted = false;
    TPumpDataForm &editor = TPumpDataForm::Instance();
    auto openEditor = [&] { TPumpDataForm::OpenForm(database, pump, pipe, *network, deleted, false); };
    // A pump whose traced sheet was drawn for another speed opens the
    // digitiser with its note.
    TPump traced;
    traced.ImportedPumpSheet.Imported = true;
    traced.ImportedPumpSheet.PumpSpeed_rpm = 1450;
    traced.BaseDataSpeed_rpm = 2900;
    TPumpSheetImageForm &digitiser = TPumpSheetImageForm::Instance();
    auto openDigitiser = [&] { TPumpSheetImageForm::OpenForm(traced, TFluid{}); };
    const auto chooseStyle2 = [&](QDialog &) {
        editor.BitBtnPumpIcon->click();
        ASSERT_TRUE(editor.PanelPumpIcon->isVisible());
        QListWidget *list = editor.ListBoxPumpTypes;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        ASSERT_EQ(editor.EditedPump.PumpImageIndex, 2);
    };
    const auto switchGridLines = [&](QDialog &) {
        editor.BitBtnGraphOptions->click();
        ASSERT_TRUE(editor.PanelGraphOptions->isVisible());
        editor.CheckBoxGridLines->setFocus();
        editor.CheckBoxGridLines->click();
        ASSERT_EQ(editor.EditedPump.PumpGraphOptions.GridLinesStyle, GraphGridNone);
    };
    const auto noteShown = [&](QDialog &) {
        ASSERT_TRUE(digitiser.PanelNote->isVisible());
        digitiser.RightEditSpeed->setFocus();
    };
    const struct {
        const char *Name;
        std::function<void()> Open;
        std::function<void(QDialog &)> Prepare;
        Qt::Key Key;
        QWidget *Panel;
        // What the panel left behind.
        std::function<void()> Check;
    } cases[] = {
        {"icon, Enter", openEditor, chooseStyle2, Qt::Key_Return, editor.PanelPumpIcon,
         [&] { EXPECT_EQ(editor.EditedPump.PumpImageIndex, 2); }},
        {"icon, Escape", openEditor, chooseStyle2, Qt::Key_Escape, editor.PanelPumpIcon,
         [&] { EXPECT_EQ(editor.EditedPump.PumpImageIndex, 0); }},
        {"graph options, Enter", openEditor, switchGridLines, Qt::Key_Return, editor.PanelGraphOptions,
         [&] { EXPECT_EQ(editor.EditedPump.PumpGraphOptions.GridLinesStyle, GraphGridNone); }},
        {"graph options, Escape", openEditor, switchGridLines, Qt::Key_Escape, editor.PanelGraphOptions,
         [&] { EXPECT_EQ(editor.EditedPump.PumpGraphOptions.GridLinesStyle, GraphGridStandard); }},
        {"digitiser note, Enter", openDigitiser, noteShown, Qt::Key_Return, digitiser.PanelNote, [] {}},
        {"digitiser note, Escape", openDigitiser, noteShown, Qt::Key_Escape, digitiser.PanelNote, [] {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        bool checked = false;
        const int result = PressWhileOpen(c.Open, c.Key, c.Prepare, [&](QDialog &shown) {
            EXPECT_TRUE(shown.isVisible()) << "the key closed the form";
            EXPECT_TRUE(c.Panel->isHidden()) << "the key left the panel open";
            c.Check();
            checked = true;
        });
        EXPECT_TRUE(checked);
        EXPECT_EQ(result, -2);
    }
    EXPECT_EQ(traced.ImportedPumpSheet.PumpSpeed_rpm, 1450) << "the digitiser saved";
}

TEST_F(DialogKeys, EnterEndingACellEditKeepsThePumpEditorOpen)
{
    TPumpDatabase database;
    TPump pump;
    test::MakeSamplePump(pump, 1450);
    bool deleted = false;
    TPumpDataForm &editor = TPumpDataForm::Instance();
    QTableWidget *grid = editor.StringGridPumpPoints;
    QString before;
    const int result = PressWhileOpen(
        [&] { TPumpDataForm::OpenForm(database, pump, pipe, *network, deleted, false); }, Qt::Key_Return,
        [&](QDialog &) {
            // The second point's head, typed again as the user reads it.
            QTableWidgetItem *cell = grid->item(3, 1);
            ASSERT_TRUE(cell && (cell->flags() & Qt::ItemIsEditable));
            before = cell->text();
            ASSERT_FALSE(before.isEmpty());
            grid->setFocus();
            grid->setCurrentCell(3, 1);
            grid->editItem(cell);
            auto *cellEditor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            ASSERT_NE(cellEditor, nullptr) << "no cell editor";
            cellEditor->selectAll();
            QTest::keyClicks(cellEditor, before);
        },
        [&](QDialog &shown) {
            EXPECT_TRUE(shown.isVisible()) << "Enter closed the pump editor";
            EXPECT_EQ(grid->item(3, 1)->text(), before);
        });
    EXPECT_EQ(result, -2);
}

} // namespace
} // namespace tessaran
