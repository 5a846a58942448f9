// Every dialog as a user meets it on a 1366 x 768 laptop screen at 100 %
// and (through the test's second run) on 2560 x 1440 at 200 % scale, as it
// opens and in each state it grows into (entry panels open, the pump editor
// with its notes and table, its large graph): no caption cut, nothing
// covered, nothing outside the window or the screen.

#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "app/Config_Form.h"
#include "app/Report_Options_Form.h"
#include "app/Results_Log_Form.h"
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
#include "docexport/dialogs/Document_Dlg.h"
#include "docexport/dialogs/Pdf_Engine_Dlg.h"
#include "model/Fitting_Set_Class.h"
#include "model/Fluid_Class.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"
#include "network/Liquid_Network_Fixture.h"
#include "network/Network_Class.h"
#include "pumps/Image_Box.h"
#include "pumps/Pump_Data_Form.h"
#include "pumps/Pump_Database_Class.h"
#include "pumps/Pump_Manager_Form.h"
#include "pumps/Pump_Manager_Save_Form.h"
#include "pumps/Pump_Popup_Form.h"
#include "pumps/Pump_Sheet_Image_Form.h"
#include "pumps/Sample_Pump.h"
#include "support/Layout_Check.h"
#include "support/Recording_Main_Window.h"
#include "support/qt/Scripted_Dialogs.h"
#include "support/Test_Paths.h"

namespace tessaran {
namespace {

// Builds the suffix that keeps the pictures of each scale apart: with TESSARAN_LAYOUT_SCALE set to
// 2 it gives "_scale2", and with the variable unset it gives "_scale1".
QString ScaleSuffix() { return QStringLiteral("_scale") + qEnvironmentVariable("TESSARAN_LAYOUT_SCALE", "1"); }

// Runs the layout check with the given options, defaulting to none, and reports every problem
// under the window's name. It saves the window's picture as "layout_<name>_scale<n>.png" whether
// or not the check passed, so a failing state can be looked at afterwards.
void ExpectFits(QWidget *window, const QString &name, const test::TLayoutCheckOptions &options = {})
{
    const std::vector<test::TLayoutProblem> problems = test::CheckLayout(window, options);
    EXPECT_TRUE(problems.empty()) << name.toStdString() << ":\n"
                                  << test::DescribeLayoutProblems(problems).toStdString();
    test::SaveWindowPicture(window, test::TestOutputPath("layout_" + name + ScaleSuffix() + ".png"));
}

// Every shown grid of a form shows its headings and the texts of its first
// shown rows whole: each needs no more room than its column gives, as the
// header and the cell's painter measure it (margins, icon and grid line
// included), so no "…" takes the place of a figure.
void ExpectGridTextsWhole(const QWidget *form, const QString &name)
{
    for (const QTableWidget *grid : form->findChildren<QTableWidget *>()) {
        // isVisibleTo asks whether the grid would show if the form were shown, so grids on hidden
        // pages or panels are skipped even while the form itself is open.
        if (!grid->isVisibleTo(form))
            continue;
        // When grid lines are drawn, each cell loses one pixel of its column to the line, so cells
        // are measured against width minus this.
        const int gridLine = grid->showGrid() ? 1 : 0;
        const QHeaderView *header = grid->horizontalHeader();
        for (int col = 0; col < grid->columnCount(); ++col) {
            if (grid->isColumnHidden(col))
                continue;
            const int width = grid->columnWidth(col);
            const QTableWidgetItem *title = grid->horizontalHeaderItem(col);
            // A heading is measured only if the header row is shown and the title has text other
            // than blanks.
            if (header->isVisibleTo(form) && title && !title->text().trimmed().isEmpty()) {
                const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
                int needed = 2 * margin;
                for (const QString &line : title->text().split(QLatin1Char('\n')))
                    needed = std::max(needed, header->fontMetrics().horizontalAdvance(line) + 2 * margin);
                // An icon in the heading takes the small-icon width and one more margin beside the
                // text.
                if (!title->icon().isNull())
                    needed += header->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, header) + margin;
                EXPECT_LE(needed, width) << name.toStdString() << " " << grid->objectName().toStdString()
                                         << " heading \"" << title->text().toStdString() << "\"";
            }
            // At most 30 filled cells per column are measured, which bounds the cost on long
            // lists; rows that are skipped below do not count toward the 30.
            int checked = 0;
            for (int row = 0; row < grid->rowCount() && checked < 30; ++row) {
                const QTableWidgetItem *cell = grid->item(row, col);
                // Hidden rows, empty positions, blank texts and cells covered by a cell widget are
                // skipped, because no item text is painted in any of them.
                if (grid->isRowHidden(row) || !cell || cell->text().isEmpty() || grid->cellWidget(row, col))
                    continue;
                ++checked;
                const QModelIndex index = grid->model()->index(row, col);
                // The option is built from the grid's own font and metrics with only the display
                // feature set. The delegate's size hint then measures the text with the same
                // padding it paints with.
                QStyleOptionViewItem option;
                option.initFrom(grid);
                option.font = grid->font();
                option.fontMetrics = grid->fontMetrics();
                option.features = QStyleOptionViewItem::HasDisplay;
                // The delegate is looked up for the index, so a grid's own delegate sizes its
                // cells rather than the default one.
                const int needed = grid->itemDelegateForIndex(index)->sizeHint(option, index).width();
                // For a column 80 pixels wide with grid lines shown, the cell's hint may be at
                // most 79.
                EXPECT_LE(needed, width - gridLine) << name.toStdString() << " " << grid->objectName().toStdString()
                                                    << " cell \"" << cell->text().toStdString() << "\"";
            }
        }
    }
}

// A dialog shown as it stands after construction.
struct TShownDialog {
    // Used both as the failure trace label and as the name of the saved picture.
    const char *Name;
    // Builds a fresh dialog for each case; the unique_ptr owns it and destroys it at the end of
    // that loop pass.
    std::function<std::unique_ptr<QWidget>()> Make;
};

// The fixture keeps a scripted-dialog helper and a recording main window alive for the whole test.
// mainWindow is handed to the forms whose constructors take one.
class DialogsLayout : public ::testing::Test {
protected:
    test::TScriptedDialogs dialogs;
    test::TRecordingMainWindow mainWindow;
};

TEST_F(DialogsLayout, EveryDialogFitsTheScreenWithNothingCutOrCovered)
{
    // The lambdas that capture this are the ones whose forms need the fixture's mainWindow.
    const TShownDialog cases[] = {
        {"ComponentPressureForm", [] { return std::make_unique<TComponentPressureForm>(); }},
        {"DemandsForm", [] { return std::make_unique<TDemandsForm>(); }},
        {"FileHeaderDisplayForm",
         [] {
             auto form = std::make_unique<TFileHeaderDisplayForm>();
             // A long file name fills the header form's field, so the check runs against the
             // widest text that form is given here.
             form->SetData("1.02", "Trn_Fittings_of_the_upper_reservoir_and_its_transfer_station.trfi",
                           "2024-03-01 14:05:33");
             return form;
         }},
        {"ChooseSymbolForm", [] { return std::make_unique<TChooseSymbolForm>(); }},
        {"GradualContractionCalculationForm", [] { return std::make_unique<TGradualContractionCalculationForm>(); }},
        {"GradualEnlargementCalculationForm", [] { return std::make_unique<TGradualEnlargementCalculationForm>(); }},
        {"LongPipeBendCalculationForm", [] { return std::make_unique<TLongPipeBendCalculationForm>(); }},
        {"PipeEntranceCalculationForm", [] { return std::make_unique<TPipeEntranceCalculationForm>(); }},
        {"SuddenContractionCalculationForm", [] { return std::make_unique<TSuddenContractionCalculationForm>(); }},
        {"SuddenEnlargementCalculationForm", [] { return std::make_unique<TSuddenEnlargementCalculationForm>(); }},
        {"FlowControlForm", [] { return std::make_unique<TFlowControlForm>(); }},
        {"FluidDataManagerForm", [] { return std::make_unique<TFluidDataManagerForm>(); }},
        {"FormImageEdit", [this] { return std::make_unique<TFormImageEdit>(mainWindow); }},
        {"FreeTextsForm", [] { return std::make_unique<TFreeTextsForm>(); }},
        {"FormGasDataCalc", [] { return std::make_unique<TFormGasDataCalc>(); }},
        {"FormSpecificGravity", [] { return std::make_unique<TFormSpecificGravity>(); }},
        {"PipeDataForm", [this] { return std::make_unique<TPipeDataForm>(mainWindow); }},
        {"PumpManagerSaveForm", [] { return std::make_unique<TPumpManagerSaveForm>(); }},
        {"PumpPopupForm", [] { return std::make_unique<TPumpPopupForm>(); }},
        {"PumpSheetImageForm", [] { return std::make_unique<TPumpSheetImageForm>(); }},
        {"DocumentDlg", [] { return std::make_unique<TdeDocumentDlg>(); }},
        {"PlainSheetDlg", [] { return std::make_unique<TdePlainSheetDlg>(); }},
        {"ImgPrvwDlg", [] { return std::make_unique<TdeImgPrvwDlg>(); }},
        {"PDFEngineDlg", [] { return std::make_unique<TdePDFEngineDlg>(); }},
        {"ConfigForm", [] { return std::make_unique<TConfigForm>(); }},
        {"FormPDFConfig", [] { return std::make_unique<TFormPDFConfig>(); }},
        {"ResultsLogForm", [] { return std::make_unique<TResultsLogForm>(); }},
    };
    // Each case is shown, checked and hidden in turn, so only one dialog is on screen at a time.
    for (const TShownDialog &c : cases) {
        // Labels every failure inside this pass with the case's name.
        SCOPED_TRACE(c.Name);
        std::unique_ptr<QWidget> window = c.Make();
        test::ShowForLayoutCheck(window.get());
        ExpectFits(window.get(), QString::fromLatin1(c.Name));
        // The window is hidden before its unique_ptr destroys it at the end of the pass.
        window->hide();
    }
}

// The dialogs that open on a pipe and its databases, checked while open.
class OpenedDialogsLayout : public DialogsLayout {
protected:
    // Every opened-dialog test gets a small network of a tank "T" and a joint "J" joined by one
    // pipe. Its id is kept in pipeId for the dialogs that open on a pipe.
    OpenedDialogsLayout()
    {
        const int tank = test::AddTank(network, "T", 2.0);
        const int joint = test::AddSolverNode(network, "J", Joint, 3.0);
        pipeId = test::AddSolverPipe(network, tank, joint, 100, 0.1, "Pumped");
    }
    // Runs the opening, checks the dialog it shows and closes it.
    void CheckWhileOpen(const QString &name, const std::function<void()> &open)
    {
        // The timer is queued before open() because open() does not return while the dialog is
        // modal. The zero-delay callback then runs from within the dialog's own event loop.
        bool checked = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // If no modal dialog is active when the timer fires, nothing is checked, and the
            // expectation after open() reports that the dialog was not shown.
            if (!dialog)
                return;
            // Four rounds of event processing let pending layout and resize events settle before
            // anything is measured.
            for (int pass = 0; pass < 4; ++pass)
                QApplication::processEvents();
            ExpectFits(dialog, name);
            checked = true;
            // Rejecting the dialog ends its modal loop, which makes open() return.
            dialog->done(QDialog::Rejected);
        });
        open();
        // checked is captured by reference; it is still alive here because open() returns only
        // after the timer has run or the dialog has closed without it.
        EXPECT_TRUE(checked) << name.toStdString() << " was not shown";
    }
    TNetwork network;
    int pipeId = 0;
};

TEST_F(OpenedDialogsLayout, TheFittingsManagerShowsEveryColumnWhole)
{
    TFittingManagerForm form;
    // Points the form at the source tree's data folder.
    form.ProgramFolder = tessaran::test::SourceDir() + "/data/";
    // The set is sized by the form's own constant for pipe fittings.
    TFittingSet pipeFittings{TFittingManagerForm::PipeFittingSetSize};
    CheckWhileOpen("FittingManagerForm",
                   [&] { form.OpenFittingManager(pipeFittings, pipeId, "P1 50 mm", 50, false, EntryFitting); });
    // With the new-fitting panel open as well.
    QTimer::singleShot(0, [&] {
        form.CreateNewFittingBitBtn->click();
        for (int pass = 0; pass < 4; ++pass)
            QApplication::processEvents();
        ExpectFits(&form, "FittingManagerForm_NewFitting");
        ExpectGridTextsWhole(&form, "FittingManagerForm_NewFitting");
        // Rejecting the form returns from the OpenFittingManager call below.
        form.done(QDialog::Rejected);
    });
    form.OpenFittingManager(pipeFittings, pipeId, "P1 50 mm", 50, false, EntryFitting);
}

// The shipped fluids' names, formulas and figures and the long headings
// ("Vapour Press.", "kPa (abs)") show whole on every page of the list: the
// design's column widths cut "Ethylene glycol 30..." and "1043.000...".
TEST_F(OpenedDialogsLayout, TheFluidManagerShowsEveryCellWhole)
{
    TFluidDataManagerForm form;
    form.ProgramFolder = tessaran::test::SourceDir() + "/data/";
    TFluid fluid;
    bool saved = false;
    QTimer::singleShot(0, [&] {
        // Each page pairs a units radio button with a kind radio button. Clicking both selects one
        // of the four combinations of metric or imperial with liquids or gases.
        const struct {
            const char *Name;
            QRadioButton *Units;
            QRadioButton *Kind;
        } pages[] = {
            {"FluidDataManagerForm_Liquids", form.MetricRadioButton, form.LiquidsRadioButton},
            {"FluidDataManagerForm_Gases", form.MetricRadioButton, form.GasesRadioButton},
            {"FluidDataManagerForm_ImperialLiquids", form.ImperialRadioButton, form.LiquidsRadioButton},
            {"FluidDataManagerForm_ImperialGases", form.ImperialRadioButton, form.GasesRadioButton},
        };
        for (const auto &page : pages) {
            SCOPED_TRACE(page.Name);
            page.Units->click();
            page.Kind->click();
            for (int pass = 0; pass < 4; ++pass)
                QApplication::processEvents();
            // A page with no fluids would give the grid checks nothing to measure.
            ASSERT_GT(form.FluidDataSet.FluidCount, 0);
            ExpectFits(&form, QString::fromLatin1(page.Name));
            ExpectGridTextsWhole(&form, QString::fromLatin1(page.Name));
            // Grown by the new-fluid panel below the list.
            QTest::mouseClick(form.CreateNewEntryBitBtn, Qt::LeftButton);
            for (int pass = 0; pass < 4; ++pass)
                QApplication::processEvents();
            EXPECT_TRUE(form.AddFluidPanel->isVisible());
            ExpectFits(&form, QString::fromLatin1(page.Name) + "_NewFluid");
            QTest::mouseClick(form.CloseNewEntryBitBtn, Qt::LeftButton);
        }
        form.done(QDialog::Rejected);
    });
    form.OpenFluidDataManager(fluid, saved, true, false);
}

TEST_F(OpenedDialogsLayout, ThePipeDatabaseShowsItsEntryRowsWhole)
{
    const std::string folder = tessaran::test::SourceDir() + "/data/PipeTables";
    // The set's capacities are given as 500 and 5000 so the shipped tables can be loaded into it.
    TPipeNominalSizeSet sizes{500, 5000};
    // Loads the shipped pipe tables, passing null for both trailing arguments.
    sizes.LoadFromPipeDiameterSetData(folder, nullptr, nullptr);
    TPipeDiameterDataForm form(folder, &mainWindow);
    TPipe &pipe = network.GetPipe(pipeId);
    // The pipe is given a material and a schedule class before the manager opens on it.
    pipe.Material = "Steel ANSI";
    pipe.ScheduleClass = "STD";
    // The manager is opened three times, each opening with its own queued timer: first plain, then
    // with the new-size panel, then on the material screens.
    CheckWhileOpen("PipeDiameterDataForm",
                   [&] { form.OpenPipeDiameterManager(sizes, pipe, pipeId, true, false); });
    // The new-size panel open below the list.
    QTimer::singleShot(0, [&] {
        form.AddNewSizeButton->click();
        for (int pass = 0; pass < 4; ++pass)
            QApplication::processEvents();
        ExpectFits(&form, "PipeDiameterDataForm_NewSize");
        ExpectGridTextsWhole(&form, "PipeDiameterDataForm_NewSize");
        form.done(QDialog::Rejected);
    });
    form.OpenPipeDiameterManager(sizes, pipe, pipeId, true, false);
    // The choose-material screen, then with its new-material panel open.
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(form.ChangeMaterialButton, Qt::LeftButton);
        for (int pass = 0; pass < 4; ++pass)
            QApplication::processEvents();
        EXPECT_TRUE(form.ChooseMaterialScreenShown());
        test::TLayoutCheckOptions options;
        // ChooseMaterialPanel is listed as an overlay, and the same options are reused for the
        // new-material state below.
        options.Overlays << QStringLiteral("ChooseMaterialPanel");
        ExpectFits(&form, "PipeDiameterDataForm_ChooseMaterial", options);
        QTest::mouseClick(form.AddNewMaterialButton, Qt::LeftButton);
        for (int pass = 0; pass < 4; ++pass)
            QApplication::processEvents();
        EXPECT_TRUE(form.NewMaterialPanel->isVisible());
        ExpectFits(&form, "PipeDiameterDataForm_NewMaterial", options);
        form.done(QDialog::Rejected);
    });
    form.OpenPipeDiameterManager(sizes, pipe, pipeId, true, false);
}

TEST_F(OpenedDialogsLayout, TheComponentPanelsOpenWholeOverTheForm)
{
    TComponentPressureForm form;
    TPipe &pipe = network.GetPipe(pipeId);
    const struct {
        const char *Name;
        QPushButton *Opener;
        const char *Panel;
    } panels[] = {{"ComponentPressureForm_Calculator", form.BitBtnCalcCv, "PanelCalcCvKvSprinklerK"},
                  {"ComponentPressureForm_ChokedFlow", form.BitBtnChokedFlowText, "PanelChokedFlowText"}};
    // Each panel gets a fresh timer and a fresh OpenForm, so every panel is checked on a newly
    // opened form.
    for (const auto &p : panels) {
        SCOPED_TRACE(p.Name);
        bool checked = false;
        QTimer::singleShot(0, [&] {
            // The coefficient's own kind enables its calculator; the choked
            // flow note is offered for a gas.
            form.RadioButtonComponentCv->click();
            // setVisible(true) shows the opener whatever the form decided for this pipe's fluid,
            // so its panel can be opened here.
            p.Opener->setVisible(true);
            p.Opener->click();
            for (int pass = 0; pass < 4; ++pass)
                QApplication::processEvents();
            // The panel is found by object name; the expectation fails if the name matches no
            // child or the panel did not become visible.
            auto *panel = form.findChild<QWidget *>(QString::fromLatin1(p.Panel));
            EXPECT_TRUE(panel && panel->isVisible());
            test::TLayoutCheckOptions options;
            options.Overlays << QString::fromLatin1(p.Panel);
            ExpectFits(&form, QString::fromLatin1(p.Name), options);
            checked = true;
            form.done(QDialog::Rejected);
        });
        form.OpenForm(pipe.ComponentPressure, pipe, pipeId, network, false);
        EXPECT_TRUE(checked);
    }
}

TEST_F(OpenedDialogsLayout, EveryOptionsPageShowsWhole)
{
    // Gas shows the calculation page's longest rows (equation, efficiency,
    // compressibility and the final balance).
    network.FluidZones[1].Fluid.FluidIsGas = true;
    network.ConfigOptions.MethodOfSolution = CompressibleNodeAdjust;
    network.ConfigOptions.MethodOfCalculationCompressible = AGAIsothermalFlowEquation;
    network.ConfigOptions.UnitOfPressure = unt_ft_H2O_A;
    network.ConfigOptions.PressureReference = PressureAbsolute;
    TConfigForm form;
    const struct {
        const char *Name;
        TConfigTabs Tab;
    } pages[] = {{"ConfigForm_Labels", ConfigDrawing},   {"ConfigForm_Units", ConfigUnits},
                 {"ConfigForm_PipeData", ConfigDefaults}, {"ConfigForm_NodeData", ConfigNodes},
                 {"ConfigForm_ResultsColors", ConfigResults}, {"ConfigForm_Calculations", ConfigSystem}};
    // Stays empty until the first page has been opened; each later page's size is compared with
    // it.
    QSize first;
    for (const auto &p : pages) {
        SCOPED_TRACE(p.Name);
        // Opens the form on the page's tab and checks it while it is open; size() is read after
        // the form has closed again.
        CheckWhileOpen(QString::fromLatin1(p.Name),
                       [&] { form.openForm(p.Tab, network.ConfigOptions, network, false, false); });
        // Every page opens in a window of the same size.
        if (first.isEmpty())
            first = form.size();
        EXPECT_EQ(form.size(), first);
    }
}

TEST_F(OpenedDialogsLayout, ThePumpEditorIsShown)
{
    TPumpDatabase database;
    TPump pump;
    bool deleted = false;
    // The editor is opened first on an empty pump, then again below on a sample pump.
    CheckWhileOpen("PumpDataForm", [&] { TPumpDataForm::OpenForm(database, pump, pipeId, network, deleted, false); });
    // A pump with its curve: the grid's figures, the symbol chooser over
    // the pump data group, the enlarged graph.
    TPump sample;
    // The sample is built by test::MakeSamplePump with 2900.
    test::MakeSamplePump(sample, 2900);
    // Notes longer than their box holds: the box scrolls, the form keeps its size.
    for (int line = 1; line <= 12; ++line)
        sample.Notes.push_back("Note line " + std::to_string(line) + " of the pump's data sheet");
    // Impeller and speed limits are set on the sample, as in the graph-options test below.
    sample.PumpImpellerDiameterMin_m = 0.20;
    sample.PumpImpellerDiameterMax_m = 0.27;
    sample.PumpSpeedMinRpm = 1000;
    sample.PumpSpeedMaxRpm = 3000;
    // The form is taken from Instance() before opening, so the timer below works on that
    // instance's widgets.
    TPumpDataForm &form = TPumpDataForm::Instance();
    QTimer::singleShot(0, [&] {
        for (int pass = 0; pass < 4; ++pass)
            QApplication::processEvents();
        EXPECT_FALSE(form.MemoPumpNotes->toPlainText().isEmpty());
        ExpectFits(&form, "PumpDataForm_NotesAndTable");
        form.BitBtnPumpIcon->click();
        for (int pass = 0; pass < 4; ++pass)
            QApplication::processEvents();
        EXPECT_TRUE(form.PanelPumpIcon->isVisible());
        test::TLayoutCheckOptions options;
        // The icon panel is listed as floating for this check only.
        options.Floating << QStringLiteral("PanelPumpIcon");
        ExpectFits(&form, "PumpDataForm_Icon", options);
        // The icon choice is saved before the graph is enlarged.
        form.BitBtnSavePumpIcon->click();
        // The enlarged graph takes the place of both groups.
        form.BitBtnEnlargeGraph->click();
        for (int pass = 0; pass < 4; ++pass)
            QApplication::processEvents();
        EXPECT_TRUE(form.Panel2->isVisible());
        test::TLayoutCheckOptions enlarged;
        enlarged.Overlays << QStringLiteral("Panel2");
        enlarged.Floating << QStringLiteral("GroupBoxGraphMessage");
        ExpectFits(&form, "PumpDataForm_Enlarged", enlarged);
        // BitBtn1 is the button that leaves the enlarged graph, as the next expectation shows.
        form.BitBtn1->click();
        EXPECT_FALSE(form.Panel2->isVisible());
        // Ends the modal loop of OpenForm with Rejected.
        static_cast<QDialog &>(form).done(QDialog::Rejected);
    });
    TPumpDataForm::OpenForm(database, sample, pipeId, network, deleted, false);
}

TEST_F(OpenedDialogsLayout, ThePumpEditorsGraphOptionsAreShown)
{
    // A pump whose speed and impeller limits allow predictions, so that the
    // model adjustments open too.
    TPumpDatabase database;
    TPump pump;
    test::MakeSamplePump(pump, 2900);
    pump.PumpImpellerDiameterMin_m = 0.20;
    pump.PumpImpellerDiameterMax_m = 0.27;
    pump.PumpSpeedMinRpm = 1000;
    pump.PumpSpeedMaxRpm = 3000;
    bool deleted = false;
    TPumpDataForm &form = TPumpDataForm::Instance();
    QTimer::singleShot(0, [&] {
        // Once the adjustment step has run, these four widgets stay open for every later step, so
        // they are floating in each of those steps' lists.
        const QStringList adjusting{"PanelGraphOptions", "GroupBoxGraphOptionsMultipliers",
                                    "GroupBoxGraphOptionsEfficiency", "GroupBoxAdjustPumpGraphs"};
        // The panel and the adjustment groups float where the form puts them;
        // the notes float over the display options.
        const struct {
            const char *Name;
            QPushButton *Opener;
            QStringList Floating;
        } steps[] = {{"PumpDataForm_GraphOptions", form.BitBtnGraphOptions, {"PanelGraphOptions"}},
                     {"PumpDataForm_Adjusting", form.BitBtnAdjustPumpGraphs, adjusting},
                     {"PumpDataForm_PointEfficiencies", form.ButtonUpdateIndividualPoints, adjusting},
                     {"PumpDataForm_Notes", form.BitBtnNotes, adjusting + QStringList{"GroupBoxNotes"}},
                     {"PumpDataForm_LargeGraphOptions", form.BitBtnEnlargeGraph,
                      adjusting + QStringList{"GroupBoxNotes", "Panel2"}}};
        // Nothing is closed between steps, so each step adds to what the steps before it opened.
        // Each step's floating list grows to match.
        for (const auto &step : steps) {
            SCOPED_TRACE(step.Name);
            step.Opener->click();
            for (int pass = 0; pass < 4; ++pass)
                QApplication::processEvents();
            EXPECT_TRUE(form.PanelGraphOptions->isVisible());
            // The panel and the open adjustment groups stay in front, over the large view too.
            for (QWidget *shown : {static_cast<QWidget *>(form.PanelGraphOptions),
                                   static_cast<QWidget *>(form.GroupBoxAdjustPumpGraphs)})
                if (shown->isVisible()) {
                    // The top-most child at the centre of the widget must be that widget or one of
                    // its descendants, meaning nothing else is drawn over its middle.
                    QWidget *top = form.childAt(shown->mapTo(&form, shown->rect().center()));
                    EXPECT_TRUE(top == shown || shown->isAncestorOf(top)) << shown->objectName().toStdString();
                }
            test::TLayoutCheckOptions options;
            options.Floating = step.Floating;
            // The graph's message box opens over the graph.
            options.Floating << QStringLiteral("GroupBoxGraphMessage");
            ExpectFits(&form, QString::fromLatin1(step.Name), options);
            // Only the point-efficiency step also opens a point's pop-up.
            if (step.Opener == form.ButtonUpdateIndividualPoints) {
                // A predicted point picked on the chart opens its pop-up beside it.
                EXPECT_TRUE(form.PanelPointEfficiencies->isVisible());
                // The fifth point of the maximum-diameter curve is picked as the point to click.
                const TCurvePoint &point = form.DrawingPump.PumpMaxDiamCurve_Qkgs_mHd.CurvePoints[4];
                int x = 0, y = 0;
                // The point's X is scaled by 3600 / 1000 before it is turned into pixels; for
                // example, an X of 2.5 becomes 9.0. GetXYpoint writes the pixel position into x
                // and y.
                form.PumpGraphSmall->GetXYpoint(point.X / 1000 * 3600, point.Y, x, y, true);
                // Emitting Clicked directly with that pixel position stands for a click on the
                // chart at the point.
                emit form.ImagePumpCurve->Clicked(QPoint(x, y));
                QApplication::processEvents();
                EXPECT_TRUE(form.GroupBoxPointEffic->isVisible());
                options.Floating << QStringLiteral("GroupBoxPointEffic");
                ExpectFits(&form, "PumpDataForm_PointPopup", options);
                // The pop-up is closed and the form returns to the adjustment groups before the
                // notes step runs.
                form.ButtonPointEfiicOk->click();
                form.BitBtnReturnToGroupAdjustments->click();
            }
        }
        static_cast<QDialog &>(form).done(QDialog::Rejected);
    });
    TPumpDataForm::OpenForm(database, pump, pipeId, network, deleted, false);
}

// The pump library over the shipped pumps: browsing with a pump previewed,
// and the search page.
TEST_F(OpenedDialogsLayout, ThePumpLibraryIsShown)
{
    // Both library roots are static overrides: the shipped one points at the source pumps, and the
    // user one at a temporary folder removed when userPumps is destroyed.
    TPumpManagerSaveForm::ShippedLibraryRootOverride = QString::fromStdString(tessaran::test::SourceDir() + "/data/Pumps");
    QTemporaryDir userPumps;
    TPumpManagerSaveForm::LibraryRootOverride = userPumps.path();
    TPumpDatabase database;
    TPump pump;
    TPumpManagerForm &form = TPumpManagerForm::Instance();
    bool checked = false;
    // Retries every 10 ms until the form is visible. After the last try it goes on regardless, so
    // the checks still run and report the failure.
    std::function<void(int)> whenShown = [&](int tries) {
        // tries is copied into each callback, while whenShown is captured by reference so that it
        // can queue the next try.
        QTimer::singleShot(10, [&, tries] {
            if (!form.isVisible() && tries > 0)
                return whenShown(tries - 1);
            for (int pass = 0; pass < 4; ++pass)
                QApplication::processEvents();
            QTreeWidgetItem *pumpNode = nullptr;
            // The first item without children, in iteration order, is selected so that a pump is
            // previewed.
            for (QTreeWidgetItemIterator it(form.TreeViewPumps); *it && !pumpNode; ++it)
                if ((*it)->childCount() == 0)
                    pumpNode = *it;
            ASSERT_NE(pumpNode, nullptr);
            form.TreeViewPumps->setCurrentItem(pumpNode);
            for (int pass = 0; pass < 4; ++pass)
                QApplication::processEvents();
            test::TLayoutCheckOptions options;
            // The pumps grid is listed in ElidedAllowed for both checks.
            options.ElidedAllowed << QStringLiteral("StringGridPumps");
            ExpectFits(&form, "PumpManagerForm_Browse", options);
            QTest::mouseClick(form.RadioButtonSearch, Qt::LeftButton);
            for (int pass = 0; pass < 4; ++pass)
                QApplication::processEvents();
            ExpectFits(&form, "PumpManagerForm_Search", options);
            checked = true;
            // Cancel closes the form, which returns from OpenForm below.
            QTest::mouseClick(form.BitBtnCancel, Qt::LeftButton);
        });
    };
    // Queued before OpenForm; 200 tries of 10 ms wait up to about two seconds for the form to
    // appear.
    whenShown(200);
    TPumpManagerForm::OpenForm(database, pump, pipeId, network);
    EXPECT_TRUE(checked);
    // The static overrides are cleared so that later tests do not see them.
    TPumpManagerSaveForm::ShippedLibraryRootOverride.clear();
    TPumpManagerSaveForm::LibraryRootOverride.clear();
}

TEST_F(OpenedDialogsLayout, TheDigitiserShowsItsNoteWhole)
{
    // A sheet traced for another speed than the pump's base data.
    TPump pump;
    // The imported sheet's speed, 1450, differs from the base data speed, 2900.
    pump.ImportedPumpSheet.Imported = true;
    pump.ImportedPumpSheet.PumpSpeed_rpm = 1450;
    pump.BaseDataSpeed_rpm = 2900;
    TPumpSheetImageForm &form = TPumpSheetImageForm::Instance();
    QTimer::singleShot(0, [&] {
        for (int pass = 0; pass < 4; ++pass)
            QApplication::processEvents();
        EXPECT_TRUE(form.PanelNote->isVisible());
        test::TLayoutCheckOptions options;
        options.Floating << QStringLiteral("PanelNote");
        ExpectFits(&form, "PumpSheetImageForm_Note", options);
        // The point panel docks over the picture's right-hand side and back
        // to its place beside the picture.
        form.ButtonDockRight->click();
        // Docked right, the point panel's right edge lines up with the picture's right edge and
        // stays inside the form.
        EXPECT_EQ(form.PanelPoints->geometry().right(), form.ImagePumpSheet->geometry().right());
        EXPECT_TRUE(form.rect().contains(form.PanelPoints->geometry()));
        form.ButtonDockLeft->click();
        // Docked left again, the panel overlaps neither the picture nor the Cancel button.
        EXPECT_FALSE(form.PanelPoints->geometry().intersects(form.ImagePumpSheet->geometry()));
        EXPECT_FALSE(form.PanelPoints->geometry().intersects(form.ButtonCancel->geometry()));
        form.done(QDialog::Rejected);
    });
    TPumpSheetImageForm::OpenForm(pump, TFluid{});
}

} // namespace
} // namespace tessaran
