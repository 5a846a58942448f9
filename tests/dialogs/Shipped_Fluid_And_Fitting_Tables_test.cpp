// The fluid and fitting dialogs on the tables the program ships with.
#include <QLocale>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "dialogs/Fitting_Manager_Form.h"
#include "dialogs/Fluid_Manager_Form.h"
#include "dialogs/GasDataCalc_Form.h"
#include "dialogs/String_Grid_Procedures.h"
#include "support/qt/Scripted_Dialogs.h"
#include "units/widgets/RightEdit.h"
#include "support/Test_Paths.h"

namespace tessaran {
namespace {

// Each test loads the fluid and fitting tables from the source tree's data folder.
const std::string ShippedData = tessaran::test::SourceDir() + "/data/";

TEST(ShippedTables, FluidsLoadAndAirIsCalculatedFromItsTable)
{
    test::TScriptedDialogs dialogs;
    TFluidDataManagerForm form;
    form.ProgramFolder = ShippedData;
    TFluid zone;
    zone.SetToAir();
    bool saved = false;
    // The zero-delay timer fires only once OpenFluidDataManager's modal loop is running, so the
    // script acts on the open form.
    QTimer::singleShot(0, [&] {
        int liquids = 0, gases = 0;
        for (int id = 1; id <= form.FluidDataSet.FluidCount; ++id)
            (form.FluidDataSet.GetFluidDataRec(id).Fluid->FluidIsGas ? gases : liquids)++;
        EXPECT_GT(liquids, 0);
        EXPECT_GT(gases, 0);
        EXPECT_GE(form.FluidDataSet.FindEntryNameId("Water"), 1);
        EXPECT_GE(form.FluidDataSet.FindEntryNameId("Air"), 1);
        // Queued before the button click below, so it runs inside the calculator dialog's loop
        // once that dialog opens.
        QTimer::singleShot(0, [&] {
            TFormGasDataCalc &calculator = *form.GasDataCalcForm;
            EXPECT_GE(calculator.ComboBoxGasName->count(), 11);
            calculator.ComboBoxGasName->setCurrentIndex(calculator.ComboBoxGasName->findText("Air"));
            calculator.EditTemperature->setText("20");
            // At gauge pressure 0, the expected density is the constant scaled by 273.15/293.15,
            // falling as absolute temperature rises to 20 degrees.
            calculator.EditPressure->setText("0");
            QTest::mouseClick(calculator.CalculateGasDataBitBtn, Qt::LeftButton);
            EXPECT_NEAR(QLocale().toDouble(calculator.EditDensity->text()), 1.292315 * 273.15 / 293.15, 1e-6);
            EXPECT_NEAR(QLocale().toDouble(calculator.EditViscosity->text()), 0.0181, 0.0005);
            // Saving hands the calculated air back to the fluid form, whose name field is checked
            // next.
            QTest::mouseClick(calculator.SaveAsCurrentFluidBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(form.CalculateGasDataBitBtn, Qt::LeftButton);
        EXPECT_EQ(form.Fm.Name->text(), "Air");
        QTest::mouseClick(form.CloseWindowBitBtn, Qt::LeftButton);
    });
    form.OpenFluidDataManager(zone, saved, true, false);
    // saved is true only if the form stored the fluid into zone, so the checks below read the
    // calculated values.
    ASSERT_TRUE(saved);
    EXPECT_NEAR(zone.density_kgs_m3, 1.292315 * 273.15 / 293.15, 1e-5);
    EXPECT_NEAR(zone.degrees_K, 293.15, 1e-9);
}

TEST(ShippedTables, FittingsOpenOnThePipesSize)
{
    test::TScriptedDialogs dialogs;
    TFittingManagerForm form;
    form.ProgramFolder = ShippedData;
    TFittingSet pipe(TFittingManagerForm::PipeFittingSetSize);
    QTimer::singleShot(0, [&] {
        // A pipe of size 50 opens the tables on the matching 50 mm and 2" entries.
        EXPECT_EQ(form.MetricDiameterComboBox2->currentText(), "50 mm");
        EXPECT_EQ(form.ImperialDiameterComboBox2->currentText(), "2\"");
        EXPECT_EQ(form.FittingDataStringGrid->Cells(6, form.FittingDataStringGrid->TopRow()), "Pipe size 50 mm");
        // reject closes the dialog so OpenFittingManager returns.
        form.reject();
    });
    form.OpenFittingManager(pipe, 1, "P1", 50, false, EntryFitting);
    // The fitting table stays loaded in the form after the dialog closes.
    EXPECT_GT(form.FittingDataSet.FittingCount, 44);
}

} // namespace
} // namespace tessaran
