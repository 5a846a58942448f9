// The desktop's keys in the dialogs, pressed as a user presses them:
// Escape cancels and leaves what the dialog edits as it was, Enter confirms. Enter in
// a multi-line text box starts a new line, and Enter that ends a cell's edit
// in the edit grid keeps the grid open.

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "dialogs/Component_Pressure_Form.h"
#include "dialogs/Demands_Form.h"
#include "dialogs/File_Header_Display.h"
#include "dialogs/Fitting_ChooseSymbol_Form.h"
#include "dialogs/Fitting_Gradual_Forms.h"
#include "dialogs/Fitting_LongBendCalculation_Form.h"
#include "dialogs/Fitting_Manager_Form.h"
#include "dialogs/Fitting_PipeEntranceCalculation_Form.h"
#include "dialogs/Fitting_Sudden_Forms.h"
#include "dialogs/Flow_Control_Form.h"
#include "dialogs/Fluid_Manager_Form.h"
#include "dialogs/Form_Image_Edit.h"
#include "dialogs/Free_Texts_Form.h"
#include "dialogs/GasDataCalc_Form.h"
#include "dialogs/Gravity_Helper_Form.h"
#include "dialogs/Pipe_Data_Form.h"
#include "dialogs/Pipe_Diameter_Data_Form.h"
#include "dialogs/String_Grid_Procedures.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"
#include "model/Fluid_Class.h"
#include "model/Free_Text_Class.h"
#include "platform/Bitmap.h"
#include "network/Network_Class.h"
#include "network/Network_Fixture.h"
#include "pumps/Pump_Data_Form.h"
#include "pumps/Pump_Database_Class.h"
#include "pumps/Pump_Popup_Form.h"
#include "pumps/Pump_Sheet_Image_Form.h"
#include "pumps/Sample_Pump.h"
#include "support/Recording_Main_Window.h"
#include "support/qt/Locale_Numbers.h"
#include "support/qt/Press_While_Open.h"
#include "support/qt/Scripted_Dialogs.h"
#include "support/qt/Tab_Walk.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {
namespace {

using test::PressWhileOpen;

// The fixture lays out three joints along a line: a tank at 0, a plain joint at 100 and an
// end-pressure joint at 200, joined by two pipes. The first pipe, named P1 with a 0.1 m bore, the
// middle joint and one free text are what the dialogs edit.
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
        // The middle joint lies between the two pipes, and it is the joint the demand dialog opens
        // on.
        joint = b;
        // The free text starts as "Pump house", which the Enter-in-memo test extends with a
        // newline.
        text = network->AddFreeText("Pump house", 400, 400, 0, 10, {});
    }
    // What the dialogs below can change.
    std::string State()
    {
        const TPipe &p = network->GetPipe(pipe);
        const TNode &n = network->GetNode(joint);
        // The fields are joined with '|' so one string compare catches a write to any of them.
        // std::to_string prints six decimals, so a demand change below that would not show.
        return std::to_string(p.ComponentPressureCount) + "|" + std::to_string(p.FlowControlCount) + "|" +
               std::to_string(n.JointSupply_m3s) + "|" + std::to_string(n.JointDischarge_m3s) + "|" +
               network->GetFreeText(text).GetText();
    }

    test::TScriptedDialogs dialogs;
    // The network is owned by the fixture and built afresh for each test.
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
    // The gravity helper writes back through references to these locals.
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
             // Selecting first makes "2" replace the In Flow, a value Enter should store and
             // Escape must not.
             QTest::keyClicks(demands.RightEditDemandInFlow, "2");
         }},
        {"flow control",
         [&] { flowControl.OpenForm(*network, pipe, network->ConfigOptions, false); },
         [&](QDialog &) {
             flowControl.RightEditFlowControl->setFocus();
             flowControl.RightEditFlowControl->selectAll();
             // "0" replaces the flow control value, so the flow-control count in State shows
             // whether it was kept.
             QTest::keyClicks(flowControl.RightEditFlowControl, "0");
         }},
        {"component pressure",
         [&] {
             TPipe &p = network->GetPipe(pipe);
             component.OpenForm(p.ComponentPressure, p, pipe, *network, false);
         },
         [&](QDialog &) {
             // Fixed loss is chosen before the pressure is typed, so the entry is read as that
             // kind.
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
             // Focus sits in a one-line box so Enter confirms, where in the memo it would add a
             // newline.
             freeTexts.EditAngle->setFocus();
         }},
        {"file data",
         [&] {
             fileData.SetData("Version 2", "pipes.dat", "2026-01-01");
             // exec runs it modally, and there is no Prepare because nothing needs typing.
             fileData.exec();
         },
         nullptr,
         // Nothing to confirm: Enter closes it as accepted, Escape as cancelled.
         [&] { return std::to_string(fileData.result()); }},
        {"specific gravity",
         [&] {
             // The references let the form write the density and the saved flag.
             gravity.OpenFormSpecificGravity(false, true, temperature_K, pressure_bar_g, density, densitySaved);
         },
         [&](QDialog &) {
             gravity.EditSpecificGravity->setFocus();
             QTest::keyClicks(gravity.EditSpecificGravity, "1");
             // Clicked as a person clicks: the entry is committed first.
             QTest::mouseClick(gravity.BitBtnCalcDensity, Qt::LeftButton);
             // Focus returns to the box so Enter is pressed from an entry, as the later gravity
             // test does.
             gravity.EditSpecificGravity->setFocus();
         },
         // The density counts only when saved.
         [&] { return densitySaved ? "saved " + std::to_string(density) : std::string("not saved"); }},
        {"fitting symbol",
         [&] {
             // The symbol starts at 0. Enter with cell 5 current must give 5, and Escape must keep
             // 0.
             symbols.SymbolIndex = 0;
             symbols.exec();
         },
         [&](QDialog &) {
             symbols.SymbolDrawGrid->setFocus();
             // Cell (0, 5) is made current after focus, as a click on that symbol would.
             symbols.SymbolDrawGrid->setCurrentCell(0, 5);
         },
         [&] { return std::string(symbols.SymbolIndex == 5 ? "chose 5" : "kept"); }},
        {"sudden contraction, from a box",
         [&] { suddenContraction.exec(); },
         [&](QDialog &) {
             // A ratio the calculator takes without asking.
             suddenContraction.SmallDiameterEdit->setFocus();
             suddenContraction.SmallDiameterEdit->selectAll();
             // "3" replaces the small diameter before the key is pressed.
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
    // PressWhileOpen opens the dialog, runs the prepare step and presses the key. Its result is -2
    // when the dialog is still open afterwards.
    const int result = PressWhileOpen([&] { form.OpenForm(network->GetFreeText(text), text, *network); },
                                      Qt::Key_Return, [&](QDialog &) {
                                          form.MemoFreeText->setFocus();
                                          // The cursor goes to the end so the new line lands after
                                          // the existing text.
                                          form.MemoFreeText->moveCursor(QTextCursor::End);
                                      });
    EXPECT_EQ(result, -2) << "Enter closed the dialog";
    // The memo keeps its text and gains one newline, proving Enter went to the memo.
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
        // Rows are scanned until committed is set. The break leaves only the inner loop, and the
        // outer condition then stops the scan.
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
        // The cell editor is found by its object name on the grid.
        auto *editor = grid->findChild<QLineEdit *>("StringGridDataEditor");
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        // Typing after selectAll replaces "P1" with "Main".
        QTest::keyClicks(editor, "Main");
    });
    EXPECT_EQ(result, -2) << "Enter closed the edit grid";
    // Enter committed the edit into the network's pipe even though the grid stayed open.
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
    // Enter is pressed from the specific gravity box after the calculation has run.
    PressWhileOpen([&] { form.OpenFormSpecificGravity(false, true, temperature_K, pressure_bar_g, density, saved); },
                   Qt::Key_Return, [&](QDialog &) {
                       form.EditSpecificGravity->setFocus();
                       QTest::keyClicks(form.EditSpecificGravity, "1");
                       // The calculator reads what the box holds: the
                       // person's click commits the entry first.
                       QTest::mouseClick(form.BitBtnCalcDensity, Qt::LeftButton);
                       form.EditSpecificGravity->setFocus();
                   });
    EXPECT_TRUE(saved);
    // The expected density is 1.205 × 293.15 / 288.15, about 1.2259, checked within 1e-3.
    EXPECT_NEAR(density, 1.205 * 293.15 / 288.15, 1e-3);
    // Escape saves nothing.
    PressWhileOpen([&] { form.OpenFormSpecificGravity(false, true, temperature_K, pressure_bar_g, density, saved); },
                   Qt::Key_Escape);
    // saved was true going in, so the false after Escape shows the form itself cleared the flag.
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
        // answer starts as DialogNo, which neither case expects, so a key that sets nothing fails.
        TDialogButton answer = DialogNo;
        PressWhileOpen([&] { TPumpPopupForm::OpenForm(pump, answer); }, c.Key);
        // Enter gives DialogYes and Escape gives DialogCancel.
        EXPECT_EQ(answer, c.Answer) << c.Key;
    }
}

TEST_F(DialogKeys, EscapeInThePumpEditorAsksAsTheCloseBoxDoesAndLeavesThePipe)
{
    TPumpDatabase database;
    TPump pump;
    bool deleted = false;
    const int pumpsBefore = network->GetPipe(pipe).PumpCount;
    // Answering Yes to this question lets Escape end the editor without saving.
    dialogs.Expect(TDialogKind::Confirmation, "To save changes you must click Save Pump.\r\rCancel without saving changes?",
                   DialogYes);
    // Escape asks the same question the close box asks and ends as Rejected.
    EXPECT_EQ(PressWhileOpen([&] { TPumpDataForm::OpenForm(database, pump, pipe, *network, deleted, false); },
                             Qt::Key_Escape),
              QDialog::Rejected);
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_FALSE(deleted);
    // The pipe keeps its pump count and the pump is not marked deleted.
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
    // The editor and digitiser are single shared instances, so their panels can be captured before
    // any case opens them.
    TPumpDataForm &editor = TPumpDataForm::Instance();
    auto openEditor = [&] { TPumpDataForm::OpenForm(database, pump, pipe, *network, deleted, false); };
    // A pump whose traced sheet was drawn for another speed opens the
    // digitiser with its note.
    TPump traced;
    traced.ImportedPumpSheet.Imported = true;
    traced.ImportedPumpSheet.PumpSpeed_rpm = 1450;
    // The sheet was traced at 1450 rpm but the base data is at 2900 rpm, and this mismatch makes
    // the digitiser open with its note.
    traced.BaseDataSpeed_rpm = 2900;
    TPumpSheetImageForm &digitiser = TPumpSheetImageForm::Instance();
    auto openDigitiser = [&] { TPumpSheetImageForm::OpenForm(traced, TFluid{}); };
    const auto chooseStyle2 = [&](QDialog &) {
        editor.BitBtnPumpIcon->click();
        ASSERT_TRUE(editor.PanelPumpIcon->isVisible());
        QListWidget *list = editor.ListBoxPumpTypes;
        // A mouse click on the third item's centre inside the viewport, as a person selects it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        // The pick must reach the pump being edited at once, or the Escape case could not show it
        // being dropped.
        ASSERT_EQ(editor.EditedPump.PumpImageIndex, 2);
    };
    const auto switchGridLines = [&](QDialog &) {
        editor.BitBtnGraphOptions->click();
        ASSERT_TRUE(editor.PanelGraphOptions->isVisible());
        editor.CheckBoxGridLines->setFocus();
        editor.CheckBoxGridLines->click();
        // Grid lines switch to GraphGridNone. The Escape case expects GraphGridStandard back.
        ASSERT_EQ(editor.EditedPump.PumpGraphOptions.GridLinesStyle, GraphGridNone);
    };
    const auto noteShown = [&](QDialog &) {
        ASSERT_TRUE(digitiser.PanelNote->isVisible());
        // Focus goes to the speed box so the key comes from an entry while the note is shown.
        digitiser.RightEditSpeed->setFocus();
    };
    const struct {
        const char *Name;
        std::function<void()> Open;
        std::function<void(QDialog &)> Prepare;
        Qt::Key Key;
        // The panel must be hidden after the key while the form itself stays visible.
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
        // The check runs while the form is still open, after the key has acted on the panel.
        const int result = PressWhileOpen(c.Open, c.Key, c.Prepare, [&](QDialog &shown) {
            EXPECT_TRUE(shown.isVisible()) << "the key closed the form";
            EXPECT_TRUE(c.Panel->isHidden()) << "the key left the panel open";
            c.Check();
            checked = true;
        });
        // Fails if the check never ran, for example if the form closed before it.
        EXPECT_TRUE(checked);
        // -2 confirms the form stayed open after the key.
        EXPECT_EQ(result, -2);
    }
    // Neither key on the note changed the sheet's speed.
    EXPECT_EQ(traced.ImportedPumpSheet.PumpSpeed_rpm, 1450) << "the digitiser saved";
}

TEST_F(DialogKeys, EnterEndingACellEditKeepsThePumpEditorOpen)
{
    TPumpDatabase database;
    TPump pump;
    // A sample pump at 1450 rpm gives the points grid rows to edit.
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
            // Row 3, column 1 must exist and be editable before it is edited.
            ASSERT_TRUE(cell && (cell->flags() & Qt::ItemIsEditable));
            before = cell->text();
            ASSERT_FALSE(before.isEmpty());
            grid->setFocus();
            grid->setCurrentCell(3, 1);
            grid->editItem(cell);
            // After editItem, the focused widget is the cell's editor.
            auto *cellEditor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            ASSERT_NE(cellEditor, nullptr) << "no cell editor";
            cellEditor->selectAll();
            // The same text is typed back, so a correct commit leaves the cell as it was.
            QTest::keyClicks(cellEditor, before);
        },
        [&](QDialog &shown) {
            EXPECT_TRUE(shown.isVisible()) << "Enter closed the pump editor";
            // Enter ended only the cell edit: the editor is open and the cell keeps its value.
            EXPECT_EQ(grid->item(3, 1)->text(), before);
        });
    EXPECT_EQ(result, -2);
}


// The database forms and the calculators that read their tables from the
// program's folders, each opened on a small set of its own files.
class DatabaseDialogKeys : public ::testing::Test {
protected:
    DatabaseDialogKeys()
    {
        const QDir root(dir.path());
        // The three folders the forms look in are made inside the temporary directory.
        for (const char *folder : {"FluidTables", "FittingTables", "PipeTables"})
            root.mkdir(folder);
        // A gas table of 0 and 100 degrees C by 0 and 10 bar g.
        Write("FluidTables/Test.trzgp", "1.00~|~Testgas~|~X2~|~\r\n0~|~0~|~1.25~|~1.0~|~0.017~|~1.40\r\n"
                                        "0~|~10~|~13.0~|~1.0~|~0.018~|~1.41\r\n100~|~0~|~0.5~|~1.0~|~0.021~|~1.38\r\n"
                                        "100~|~10~|~9.0~|~1.0~|~0.022~|~1.39\r\n");
        // The header line is followed by two rows for each nominal size index, a pipe and an
        // elbow. The fittings case searches for the 50 mm elbow row by its description.
        std::ostringstream fittings;
        fittings << "1.02~|~~|~\r\n";
        for (int i = 1; i <= TFittingManagerForm::NominalSizeCount; ++i) {
            const int size = TFittingManagerForm::IndexToNominalMetricSize(i);
            fittings << size << "~|~0~|~Pipe~|~" << size << " mm~|~-~|~Pipe size " << size << " mm~|~0.00\r\n";
            fittings << size << "~|~1~|~Elb~|~" << size << " mm~|~-~|~Elbow " << size << " mm~|~0.50\r\n";
        }
        Write("FittingTables/Trn_Fittings.trfi", fittings.str());
        // One size list with two sizes, written both as the default nominal sizes and as the Steel
        // ANSI Sch 40 table.
        const char *sizes = "1.05~|~~|~\n"
                            "Steel ANSI~|~Sch 40~|~0.001771654~|~80~|~80 mm~|~3\"~|~0.216~|~3.5~|~7.58\n"
                            "Steel ANSI~|~Sch 40~|~0.001771654~|~100~|~100 mm~|~4\"~|~0.237~|~4.5~|~10.79\n";
        Write("PipeTables/Default_Nominal_Sizes.trpin", sizes);
        Write("PipeTables/Steel_ANSI_Sch40.trpi", sizes);
        const std::string folder = dir.path().toStdString() + "/";
        fluids.ProgramFolder = folder;
        fittingManager.ProgramFolder = folder;
        gasCalculator.ProgramFolder = folder;
        // Sizes are loaded before the pipe database form is built from the same folder.
        pipeSizes.LoadFromPipeDiameterSetData(folder + "PipeTables", nullptr, nullptr);
        pipeDatabase = std::make_unique<TPipeDiameterDataForm>(folder + "PipeTables", &mainWindow);

        water.name = "Water";
        water.chemicalFormula = "H2O";
        water.degrees_K = 293.15;
        water.pressure_bar_g = 0;
        water.density_kgs_m3 = 998;
        water.centipoise = 1.002;
        // Material and schedule match the names in the size tables written above.
        pipe.Name = "P1";
        pipe.Material = "Steel ANSI";
        pipe.ScheduleClass = "Sch 40";
        pipe.InnerDiameter_m = 0.1;
        pipe.InnerRoughness_m = 0.000045;
        TNetwork &network = mainWindow.Network;
        // One background image, a 40 × 30 bitmap stretched to 1000 × 600. The image editor opens
        // it as image 1.
        network.BackgroundImagesCount = 1;
        network.BackgroundImages[1].Bitmap = std::make_unique<TBitmap>(40, 30);
        network.BackgroundImages[1].ImageStretchWidth = 1000;
        network.BackgroundImages[1].ImageStretchHeight = 600;
    }
    void Write(const char *file, const std::string &text)
    {
        // Binary mode writes the \r\n line ends exactly as given on every platform.
        std::ofstream out(dir.path().toStdString() + "/" + file, std::ios::binary);
        out << text;
    }
    void OpenFluids() { fluids.OpenFluidDataManager(water, fluidSaved, true, false); }
    // Opened on the fitting set with entry mode EntryFitting, outside results mode.
    void OpenFittings() { fittingManager.OpenFittingManager(fittings, 7, "P7 50 mm", 50, false, EntryFitting); }
    void OpenPipeDatabase() { pipeDatabase->OpenPipeDiameterManager(pipeSizes, pipe, 7, true, false); }
    void OpenImage() { imageEditor.OpenForm(1, mainWindow.Network, mainWindow.States); }
    void OpenGasCalculator() { gasCalculator.OpenForm(gas, toCurrentFluid, toDatabase, true); }
    // Focus, select all and type, so the text replaces the box's contents as a person's typing
    // would.
    static void Type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    // QTemporaryDir removes the folder and its files when the fixture ends.
    QTemporaryDir dir;
    test::TScriptedDialogs dialogs;
    test::TRecordingMainWindow mainWindow;
    TFluidDataManagerForm fluids;
    TFluid water;
    bool fluidSaved = false;
    TFittingManagerForm fittingManager;
    // Sized to the form's set size so the manager can add fittings into it.
    TFittingSet fittings{TFittingManagerForm::PipeFittingSetSize};
    TPipeNominalSizeSet pipeSizes{500, 5000};
    std::unique_ptr<TPipeDiameterDataForm> pipeDatabase;
    TPipe pipe;
    TFormImageEdit imageEditor{mainWindow};
    TFormGasDataCalc gasCalculator;
    TFluid gas;
    bool toCurrentFluid = false, toDatabase = false;
};

TEST_F(DatabaseDialogKeys, EscapeCancelsAndEnterConfirms)
{
    const test::TDialogKeyCase cases[] = {
        {"fluid manager, from the name box", [&] { OpenFluids(); },
         [&](QDialog &) { Type(fluids.Fm.Name, "Brine"); },
         [&] { return std::to_string(fluidSaved) + "|" + water.name; }},
        {"fittings manager, from the quantity list", [&] { OpenFittings(); },
         [&](QDialog &) {
             // An elbow added from the database, its quantity list in focus.
             TStringGridWidget *grid = fittingManager.FittingDataStringGrid;
             // Rows from 1 are scanned on column 6, and the row described "Elbow 50 mm" is
             // selected before it is added.
             for (int row = 1; row < grid->RowCount(); ++row)
                 if (grid->Cells(6, row) == "Elbow 50 mm")
                     grid->SetRow(row);
             fittingManager.AddSelectedItemBitBtn->click();
             fittingManager.QuantityComboBox->setFocus();
         },
         [&] { return std::to_string(fittings.FittingCount); }},
        {"pipe database, from the roughness box", [&] { OpenPipeDatabase(); },
         [&](QDialog &) {
             pipeDatabase->PipeDiameterDataStringGrid->setCurrentCell(0, 0);
             // The first size is transferred so the roughness box holds a value before the key.
             pipeDatabase->TransferSelectedSizeButton->click();
             pipeDatabase->RoughnessEdit->setFocus();
         },
         [&] { return std::to_string(pipe.InnerDiameter_m); }},
        {"gas calculator, calculated, from the temperature box", [&] { OpenGasCalculator(); },
         [&](QDialog &) {
             // The gas is calculated first, so Enter confirms a finished result.
             gasCalculator.CalculateGasDataBitBtn->click();
             gasCalculator.EditTemperature->setFocus();
         },
         [&] { return std::to_string(toCurrentFluid) + "|" + gas.name; }},
    };
    for (const auto &c : cases)
        test::ExpectEscapeCancelsAndEnterConfirms(c, c.Outcome, "Escape changed what the dialog edits");
    // Every message scripted by the forms across all cases was shown.
    EXPECT_TRUE(dialogs.AllShown());
}

// The image editor writes each change into the network as it is made and
// has no cancel: Escape closes it as its close box does and Enter as its
// "Save" does, and neither loses the size typed.
TEST_F(DatabaseDialogKeys, EscapeAndEnterCloseTheImageEditorKeepingTheSizeTyped)
{
    const struct {
        Qt::Key Key;
        const char *Width;
        int Result;
    } cases[] = {{Qt::Key_Escape, "500", QDialog::Rejected}, {Qt::Key_Return, "700", QDialog::Accepted}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Width);
        EXPECT_EQ(test::PressWhileOpen([&] { OpenImage(); }, c.Key,
                                       [&](QDialog &) { Type(imageEditor.RightEditScaledWidth, c.Width); }),
                  c.Result);
        // The stored stretch width equals the typed number in both cases.
        EXPECT_EQ(mainWindow.Network.BackgroundImages[1].ImageStretchWidth, std::atoi(c.Width));
    }
}

// Enter with the gas's conditions typed but not yet calculated calculates
// them, and the form stays open to show the result; a second Enter keeps
// it as the current fluid.
TEST_F(DatabaseDialogKeys, EnterInTheGasCalculatorCalculatesWhatWasTypedBeforeItSaves)
{
    bool calculated = false;
    const int result = PressWhileOpen([&] { OpenGasCalculator(); }, Qt::Key_Return,
                                      [&](QDialog &) { Type(gasCalculator.EditTemperature, "50"); },
                                      [&](QDialog &shown) {
                                          EXPECT_TRUE(shown.isVisible()) << "Enter closed the calculator unsaved";
                                          // The viscosity box is filled only by a calculation, so
                                          // text there shows Enter calculated.
                                          calculated = !gasCalculator.EditViscosity->text().isEmpty();
                                          // The second Enter goes to whatever holds focus, as a
                                          // person's next key would.
                                          if (shown.isVisible())
                                              QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                                      });
    EXPECT_TRUE(calculated);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(toCurrentFluid);
    // The name comes from the table file, and 50 °C is stored as 323.15 K.
    EXPECT_EQ(gas.name, "Testgas");
    EXPECT_NEAR(gas.degrees_K, 323.15, 1e-9);
}

// Tab walks each form's boxes in reading order.
TEST_F(DatabaseDialogKeys, TabWalksTheBoxesInReadingOrder)
{
    const struct {
        const char *Name;
        std::function<void()> Open;
        std::function<void()> Prepare;
    } cases[] = {
        {"fluid manager", [&] { OpenFluids(); }, nullptr},
        {"fluid manager, new fluid panel", [&] { OpenFluids(); }, [&] { fluids.CreateNewEntryBitBtn->click(); }},
        {"fittings manager", [&] { OpenFittings(); }, nullptr},
        {"fittings manager, new fitting panel", [&] { OpenFittings(); },
         [&] { fittingManager.CreateNewFittingBitBtn->click(); }},
        {"pipe database", [&] { OpenPipeDatabase(); }, nullptr},
        {"pipe database, new size panel", [&] { OpenPipeDatabase(); },
         [&] { pipeDatabase->AddNewSizeButton->click(); }},
        {"pipe database, new material panel", [&] { OpenPipeDatabase(); },
         [&] {
             pipeDatabase->ChangeMaterialButton->click();
             pipeDatabase->AddNewMaterialButton->click();
         }},
        {"image editor", [&] { OpenImage(); }, nullptr},
        {"gas calculator", [&] { OpenGasCalculator(); }, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts with a fault so the case fails if the open check never runs.
        std::vector<std::string> faults{"not shown"};
        // Escape closes each form once its walk is recorded.
        PressWhileOpen(c.Open, Qt::Key_Escape, [&](QDialog &shown) {
            if (c.Prepare)
                c.Prepare();
            // Events are processed so a panel opened by Prepare is shown before the walk.
            QApplication::processEvents();
            faults = test::TabWalkFaults(&shown);
        });
        for (const std::string &fault : faults)
            ADD_FAILURE() << fault;
    }
}


// Wrong things typed into a number box, then Enter: the box refuses
// letters, an empty or impossible number gets a message and leaves the
// form open with nothing saved, and a number the box takes is the number
// kept.
struct TMessage {
    // Information unless a case names another kind.
    TDialogKind Kind = TDialogKind::Information;
    QString Text;
};

TEST_F(DatabaseDialogKeys, WrongNumbersThenEnterGiveAMessageAndLoseNothing)
{
    // One digit more than each box takes before the separator; the image
    // size box takes five digits, more than the drawing can hold.
    const QString huge6 = "9999999", huge3 = "9999", huge5 = "99999";
    const TMessage tooLong{TDialogKind::Information, "Maximum number of pre-decimal digits reached.\r\rDelete "
                                                     "some pre-decimal digits and then update the value as required."};
    const QString letters = "abc";
    // Selects the first size and transfers it, so the pipe boxes hold a size before typing.
    const auto pickFirstSize = [&] {
        pipeDatabase->PipeDiameterDataStringGrid->setCurrentCell(0, 0);
        pipeDatabase->TransferSelectedSizeButton->click();
    };
    const auto boxNumber = [](const QLineEdit *box) {
        // The locale's decimal separator is swapped for a point before PointNumber reads it, so
        // the checks hold under any locale.
        return test::PointNumber(box->text().replace(QLocale().decimalPoint(), QStringLiteral(".")));
    };
    const struct {
        const char *Name;
        std::function<void()> Open;
        std::function<QLineEdit *()> Box;
        QString Typed;
        // The messages the typing and Enter bring, in order.
        std::vector<TMessage> Messages;
        // The dialog's result: -2 when it stays open.
        int Result;
        std::function<void(const QLineEdit *)> Check;
    } cases[] = {
        {"fluid density, letters", [&] { OpenFluids(); }, [&] { return fluids.Fm.Density; }, letters, {},
         QDialog::Accepted, [&](const QLineEdit *) { EXPECT_DOUBLE_EQ(water.density_kgs_m3, 998); }},
        {"fluid density, empty", [&] { OpenFluids(); }, [&] { return fluids.Fm.Density; }, "",
         {{TDialogKind::Warning, "The fluid data is not complete.\rPlease enter missing data."}}, -2,
         [&](const QLineEdit *) { EXPECT_FALSE(fluidSaved); }},
        {"fluid density, huge", [&] { OpenFluids(); }, [&] { return fluids.Fm.Density; }, huge6, {tooLong},
         QDialog::Accepted, [&](const QLineEdit *box) { EXPECT_DOUBLE_EQ(water.density_kgs_m3, boxNumber(box)); }},
        {"fitting K, empty",
         [&] { OpenFittings(); },
         [&] {
             fittingManager.CreateNewFittingBitBtn->click();
             return fittingManager.KValueEdit;
         },
         "", {{TDialogKind::Information, "The 'K' value is not valid"}}, -2, [&](const QLineEdit *) { EXPECT_EQ(fittings.FittingCount, 0); }},
        {"pipe roughness, empty",
         [&] { OpenPipeDatabase(); },
         [&] {
             pickFirstSize();
             return pipeDatabase->RoughnessEdit;
         },
         "", {{TDialogKind::Information, "The Internal Roughness must be set."}}, -2,
         [&](const QLineEdit *) { EXPECT_DOUBLE_EQ(pipe.InnerRoughness_m, 0.000045); }},
        {"pipe diameter, letters",
         [&] { OpenPipeDatabase(); },
         [&] {
             pickFirstSize();
             return pipeDatabase->InternalDiameterEdit;
         },
         letters, {}, QDialog::Accepted,
         [&](const QLineEdit *box) { EXPECT_NEAR(pipe.InnerDiameter_m, boxNumber(box) / 1000, 1e-12); }},
        {"pipe roughness, huge",
         [&] { OpenPipeDatabase(); },
         [&] {
             pickFirstSize();
             return pipeDatabase->RoughnessEdit;
         },
         huge3, {tooLong}, QDialog::Accepted,
         [&](const QLineEdit *box) { EXPECT_NEAR(pipe.InnerRoughness_m, boxNumber(box) / 1000, 1e-12); }},
        {"gas temperature, empty", [&] { OpenGasCalculator(); }, [&] { return gasCalculator.EditTemperature; }, "",
         {{TDialogKind::Warning, "Valid values must be provided for Temperature, Pressure."}}, -2,
         [&](const QLineEdit *) {
             EXPECT_TRUE(gasCalculator.EditDensity->text().isEmpty()) << "calculated from an empty box";
             EXPECT_FALSE(toCurrentFluid);
         }},
        {"gas temperature, huge", [&] { OpenGasCalculator(); }, [&] { return gasCalculator.EditTemperature; }, huge6,
         {tooLong,
          {TDialogKind::Information,
          "Cannot calculate gas data for the given temperature and pressure condition.\r\rThe values specified may "
          "be outside of the range of conditions for which the software can calculate the gas properties.\r\rPlease "
          "check appropriate values have been entered in the correct units and try again."}},
         -2, [&](const QLineEdit *) { EXPECT_FALSE(toCurrentFluid); }},
        {"image width, empty", [&] { OpenImage(); }, [&] { return imageEditor.RightEditScaledWidth; }, "", {},
         QDialog::Accepted,
         [&](const QLineEdit *) { EXPECT_EQ(mainWindow.Network.BackgroundImages[1].ImageStretchWidth, 1000); }},
        {"image width, huge", [&] { OpenImage(); }, [&] { return imageEditor.RightEditScaledWidth; }, huge5,
         {{TDialogKind::Information, "Scaled image width cannot be greater than max canvas drawing width (18060 pixels)"}},
         QDialog::Accepted,
         [&](const QLineEdit *box) {
             EXPECT_EQ(box->text(), QString::number(mainWindow.Network.BackgroundImages[1].ImageStretchWidth))
                 << "the box shows a size the image does not have";
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case scripts its messages on a fresh recorder, checked before the next case.
        test::TScriptedDialogs messages;
        QLineEdit *box = nullptr;
        // A number box emptied of the number it held refuses the entry
        // itself, naming the box: Enter is spent on that refusal and the
        // form is not asked.
        bool refusedByTheBox = false;
        const int result = PressWhileOpen(c.Open, Qt::Key_Return, [&](QDialog &) {
            box = c.Box();
            // Only a right-aligned number box that still holds text is refused by the box itself
            // when emptied.
            refusedByTheBox = c.Typed.isEmpty() && qobject_cast<TRightEdit *>(box) && !box->text().trimmed().isEmpty();
            if (refusedByTheBox)
                messages.Expect(TDialogKind::Warning, InvalidEntryMessage(EntryName(box)));
            else
                for (const TMessage &message : c.Messages)
                    messages.Expect(message.Kind, message.Text);
            box->setFocus();
            box->selectAll();
            // Backspace after select all empties the box, where the other cases type their text.
            if (c.Typed.isEmpty())
                QTest::keyClick(box, Qt::Key_Backspace);
            else
                QTest::keyClicks(box, c.Typed);
            // A refused key's message comes once the key is done, before
            // the person presses Enter.
            QApplication::processEvents();
            // Whatever was typed, no letters may reach the box.
            EXPECT_FALSE(box->text().contains(letters)) << "the box took letters";
        });
        EXPECT_EQ(result, refusedByTheBox ? -2 : c.Result);
        EXPECT_TRUE(messages.AllShown());
        // box stays null if the prepare step never ran, and then the check is skipped.
        if (box)
            c.Check(box);
    }
}


// Escape with an entry panel (or the choose-material screen) open closes
// only that, as its own "Cancel" does: the form and what was typed in it
// stay.
TEST_F(DatabaseDialogKeys, EscapeInAnOpenPanelClosesOnlyThePanel)
{
    const struct {
        const char *Name;
        std::function<void()> Open;
        std::function<void()> Prepare;
        QWidget *Panel;
    } cases[] = {
        {"new fluid", [&] { OpenFluids(); },
         [&] {
             Type(fluids.Fm.Name, "Brine");
             fluids.CreateNewEntryBitBtn->click();
             // The new-fluid panel gets its own name box, separate from the working fluid's
             // "Brine".
             Type(fluids.User.Name, "Mine");
         },
         fluids.AddFluidPanel},
        {"new fitting", [&] { OpenFittings(); },
         [&] {
             fittingManager.CreateNewFittingBitBtn->click();
             Type(fittingManager.DescriptionEdit, "Mine");
         },
         fittingManager.NewFittingPanel},
        {"new size", [&] { OpenPipeDatabase(); },
         [&] {
             pipeDatabase->AddNewSizeButton->click();
             Type(pipeDatabase->NewInternalDiameterEdit, "90");
         },
         pipeDatabase->NewSizePanel},
        {"choose material", [&] { OpenPipeDatabase(); },
         [&] {
             pipeDatabase->ChangeMaterialButton->click();
             pipeDatabase->FileListStringGrid->setFocus();
         },
         pipeDatabase->ChooseMaterialPanel},
        {"new material", [&] { OpenPipeDatabase(); },
         [&] {
             pipeDatabase->ChangeMaterialButton->click();
             pipeDatabase->AddNewMaterialButton->click();
             Type(pipeDatabase->NewMaterialEdit, "Mine");
         },
         pipeDatabase->NewMaterialPanel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        bool checked = false;
        const int result = PressWhileOpen(
            c.Open, Qt::Key_Escape,
            [&](QDialog &) {
                c.Prepare();
                // The panel must be open before Escape, or the case would prove nothing.
                ASSERT_TRUE(c.Panel->isVisible());
            },
            [&](QDialog &shown) {
                EXPECT_TRUE(shown.isVisible()) << "Escape closed the form";
                // Escape hid the panel but left the form open.
                EXPECT_TRUE(c.Panel->isHidden()) << "Escape left the panel open";
                checked = true;
            });
        EXPECT_TRUE(checked);
        // -2 means the form was still open after Escape.
        EXPECT_EQ(result, -2);
    }
    // The working fluid's typed name survived closing the panel, and nothing was saved.
    EXPECT_EQ(fluids.Fm.Name->text(), "Brine") << "the working fluid's name was lost";
    EXPECT_FALSE(fluidSaved);
    EXPECT_EQ(water.name, "Water");
    // No fitting was added and the pipe kept its 0.1 m bore after the panels were closed.
    EXPECT_EQ(fittings.FittingCount, 0);
    EXPECT_DOUBLE_EQ(pipe.InnerDiameter_m, 0.1);
}

} // namespace
} // namespace tessaran
