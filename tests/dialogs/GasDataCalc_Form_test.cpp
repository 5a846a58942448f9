/*
 * Drives the gas data calculator and the specific-gravity helper through scripted actions and
 * checks their results, messages and saved values. The fixture writes gas tables into a
 * FluidTables folder under a temporary program folder. Each table is a header line naming the gas
 * and its formula, then rows of temperature, pressure, density, Z, viscosity and specific-heat
 * ratio, with fields separated by "~|~". Open queues the script on a zero-delay timer and then
 * blocks in OpenForm, cancelling the form if the script leaves it open; the fluid and the two
 * flags passed to OpenForm carry out what the user saved.
 */
#include "dialogs/GasDataCalc_Form.h"

#include <fstream>
#include <functional>

#include <QLocale>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/qt/Locale_Numbers.h"

#include "dialogs/Gravity_Helper_Form.h"
#include "support/qt/Scripted_Dialogs.h"
#include "support/qt/Typed_Entry.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {
namespace {

// The message the tests expect for a point inside the table that cannot be calculated;
// OutsideTable is the one for a point beyond the table's rows.
const QString ChangeOfState =
    "Cannot calculate gas data for the given temperature and pressure condition.\r\rThe values specified may be "
    "outside of the range of conditions for which the software can calculate the gas properties (this includes "
    "conditions at which the gas approaches a change of state or conditions where the gas has already changed "
    "state)\r\rPlease check appropriate values have been entered in the correct units and try again.";
const QString OutsideTable =
    "Cannot calculate gas data for the given temperature and pressure condition.\r\rThe values specified may be "
    "outside of the range of conditions for which the software can calculate the gas properties.\r\rPlease check "
    "appropriate values have been entered in the correct units and try again.";
// The helper's warning when a value it needs is blank; the gas form's own version names only
// Temperature and Pressure.
const QString ValidValuesNeeded = "Valid values must be provided for Specific Gravity, Temperature, Pressure.";

void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

// One table row as text, in the order the file's columns take.
struct Row {
    const char *t, *p, *density, *z, *viscosity, *ratio;
};

class GasDataCalc : public ::testing::Test {
protected:
    GasDataCalc()
    {
        // The folder must exist before Table writes into it; ProgramFolder ends in "/" because the
        // form's path is built on it as a prefix, as Path does.
        QDir(dir.path()).mkdir("FluidTables");
        form.ProgramFolder = dir.path().toStdString() + "/";
    }
    // Where Table writes a file and where LoadFromText_GasDataArray is pointed at.
    std::string Path(const std::string &file) const { return dir.path().toStdString() + "/FluidTables/" + file; }
    void Table(const std::string &file, const char *name, const std::vector<Row> &rows)
    {
        // Binary mode keeps the "\r\n" line ends exactly as written on every platform.
        std::ofstream out(Path(file), std::ios::binary);
        // Header: a version field, the gas name, then the formula, which is what the saved fluid's
        // chemicalFormula is later checked against.
        out << "1.00~|~" << name << "~|~X2~|~\r\n";
        for (const Row &r : rows)
            out << r.t << "~|~" << r.p << "~|~" << r.density << "~|~" << r.z << "~|~" << r.viscosity << "~|~" << r.ratio
                << "\r\n";
    }
    // The four-corner table of 0 and 100 °C by 0 and 10 bar g.
    void Square(const char *zAtHotHigh = "1.0")
    {
        // Corners at 0 and 100 °C by 0 and 10 bar g; zAtHotHigh changes Z only at the hot,
        // high-pressure corner so that one cell can be made uncalculable.
        Table("Test.trzgp", "Testgas",
              {{"0", "0", "1.25", "1.0", "0.017", "1.40"},
               {"0", "10", "13.0", "1.0", "0.018", "1.41"},
               {"100", "0", "0.5", "1.0", "0.021", "1.38"},
               {"100", "10", "9.0", zAtHotHigh, "0.022", "1.39"}});
    }
    void Open(const std::function<void(TFormGasDataCalc &)> &user, bool metric = true)
    {
        // Capturing by reference is sound because OpenForm blocks until the form closes, so user
        // outlives the callback.
        QTimer::singleShot(0, [&] {
            user(form);
            // A script that ends without closing the form would leave OpenForm blocked; Cancel
            // ends it without saving anything.
            if (form.isVisible())
                Click(form.CancelBitBtn);
        });
        // toCurrent and toDatabase report which save button closed the form; fluid receives the
        // values saved.
        form.OpenForm(fluid, toCurrent, toDatabase, metric);
    }
    static void Calculate(TFormGasDataCalc &f, const QString &t, const QString &p)
    {
        // setText writes the boxes directly, skipping the key-by-key checks that typing goes
        // through.
        f.EditTemperature->setText(t);
        f.EditPressure->setText(p);
        Click(f.CalculateGasDataBitBtn);
    }

    QTemporaryDir dir;
    test::TScriptedDialogs dialogs;
    TFormGasDataCalc form;
    TFluid fluid;
    bool toCurrent = false, toDatabase = false;
};

TEST_F(GasDataCalc, InterpolatesBetweenTheFourCornersAndTakesTheDensityFromTheZeroRow)
{
    Square();
    Table("Another.trzgp", "Another", {{"0", "0", "1", "1", "1", "1"}});
    Open([&](TFormGasDataCalc &f) {
        // Two tables were written; "Testgas" is the second item in the list.
        EXPECT_EQ(f.ComboBoxGasName->count(), 2);
        EXPECT_EQ(f.ComboBoxGasName->itemText(1), "Testgas");
        EXPECT_EQ(f.EditTemperature->text(), "20.0");
        EXPECT_EQ(f.EditPressure->text(), "0.0");
        EXPECT_EQ(f.ComboBoxTemperatureUnits->currentText(), "°C");
        f.ComboBoxGasName->setCurrentIndex(1);
        // Neither save button is enabled until a calculation succeeds.
        EXPECT_FALSE(f.SaveToFluidDatabaseBitBtn->isEnabled());
        Calculate(f, "50", "5");
        // 50 °C and 5 bar g lie midway between all four corners: viscosity (0.017 + 0.018 + 0.021
        // + 0.022) / 4 = 0.0195 and ratio (1.40 + 1.41 + 1.38 + 1.39) / 4 = 1.395.
        EXPECT_EQ(f.EditViscosity->text(), test::Localised("0.019500"));
        EXPECT_EQ(f.EditSpecificHeatRatio->text(), test::Localised("1.395000"));
        EXPECT_EQ(f.LabelZ->text(), test::Localised("Z = 1.000000"));
        // The density is the 0 °C, 0 bar g row's 1.25 kg/m³, scaled by absolute pressure (5 +
        // 1.01325) / 1.01325 and by absolute temperature 273.15 / 323.15.
        const double density = 1.25 * 6.01325 / 1.01325 * 273.15 / 323.15;
        EXPECT_NEAR(QLocale().toDouble(f.EditDensity->text()), density, 1e-6);
        EXPECT_TRUE(f.SaveToFluidDatabaseBitBtn->isEnabled());
        Click(f.SaveToFluidDatabaseBitBtn);
    });
    // Only the database button was clicked, so only its flag is set.
    EXPECT_TRUE(toDatabase);
    EXPECT_FALSE(toCurrent);
    EXPECT_EQ(fluid.name, "Testgas");
    EXPECT_EQ(fluid.chemicalFormula, "X2");
    EXPECT_TRUE(fluid.FluidIsGas);
    // The 50 °C entered is stored as 323.15 K.
    EXPECT_NEAR(fluid.degrees_K, 323.15, 1e-9);
    EXPECT_NEAR(fluid.pressure_bar_g, 5.0, 1e-12);
    EXPECT_NEAR(fluid.centipoise, 0.0195, 1e-12);
    EXPECT_NEAR(fluid.density_kgs_m3, 1.25 * 6.01325 / 1.01325 * 273.15 / 323.15, 1e-9);
}

// The kinematic viscosity is worked out from the density stored with it.
TEST_F(GasDataCalc, RealDensityIsStoredWithTheKinematicViscosityOfThatDensity)
{
    // All four corners alike, with Z 0.9, so interpolation gives the same values at any point.
    Table("Z.trzgp", "Zgas",
          {{"0", "0", "0.9", "0.9", "0.02", "1.3"},
           {"0", "10", "0.9", "0.9", "0.02", "1.3"},
           {"100", "0", "0.9", "0.9", "0.02", "1.3"},
           {"100", "10", "0.9", "0.9", "0.02", "1.3"}});
    Open([&](TFormGasDataCalc &f) {
        f.CheckBoxUseRealDensity->setChecked(true);
        Calculate(f, "0", "0");
        // The ideal density at 0 °C and 0 bar g is the row's 0.9; divided by Z 0.9 it gives the
        // 1.0 shown.
        EXPECT_EQ(f.EditDensity->text(), test::Localised("1.000000"));
        EXPECT_EQ(f.LabelDensity->text(), "Density (from Real Gas Law)");
        EXPECT_EQ(f.LabelRealDensity->text(), test::Localised("Real Density = 1.000000 kg/m³"));
        Click(f.SaveAsCurrentFluidBitBtn);
    });
    EXPECT_TRUE(toCurrent);
    EXPECT_NEAR(fluid.density_kgs_m3, 1.0, 1e-12);
    // Kinematic viscosity = centipoise / density × 1000: 0.02 / 1.0 × 1000 = 20 centistokes.
    EXPECT_NEAR(fluid.centistokes, 0.02 / 1.0 * 1000.0, 1e-9);
}

TEST_F(GasDataCalc, PointsItCannotCalculateGiveNoResultToSave)
{
    // Z 0.55 at the hot, high corner makes the cell around 50 °C, 5 bar g give the change-of-state
    // message.
    Square("0.55");
    // One message for each failing Calculate below, expected in this order.
    dialogs.Expect(TDialogKind::Information, ChangeOfState);
    dialogs.Expect(TDialogKind::Information, OutsideTable);
    dialogs.Expect(TDialogKind::Information, OutsideTable);
    Open([&](TFormGasDataCalc &f) {
        Calculate(f, "50", "5");
        EXPECT_EQ(f.EditViscosity->text(), "");
        EXPECT_FALSE(f.SaveAsCurrentFluidBitBtn->isEnabled());
        // Outside the table: a corner has no row at all.
        Calculate(f, "150", "5");
        // −1 bar g is below the table's lowest pressure of 0.
        Calculate(f, "50", "-1");
        // Failures leave both save buttons disabled.
        EXPECT_FALSE(f.SaveAsCurrentFluidBitBtn->isEnabled());
        EXPECT_FALSE(f.SaveToFluidDatabaseBitBtn->isEnabled());
    });
    EXPECT_FALSE(toCurrent);
    EXPECT_FALSE(toDatabase);
}

TEST_F(GasDataCalc, ChangedInputsTakeBackTheResult)
{
    Square();
    Open([&](TFormGasDataCalc &f) {
        Calculate(f, "50", "5");
        ASSERT_TRUE(f.SaveToFluidDatabaseBitBtn->isEnabled());
        // Changing an input after a result clears it, so what can be saved always matches the
        // inputs shown.
        f.EditPressure->setText("6");
        EXPECT_EQ(f.EditViscosity->text(), "");
        EXPECT_FALSE(f.SaveToFluidDatabaseBitBtn->isEnabled());
        EXPECT_FALSE(f.SaveAsCurrentFluidBitBtn->isEnabled());
    });
    EXPECT_FALSE(toDatabase);
    // The fluid keeps the name it held before the form opened, since nothing was saved.
    EXPECT_EQ(fluid.name, "Water");
}

// The pressure calculated with is what the box shows once its entry is
// committed: refused keys never reach the box ("-0.5" shows and is
// calculated as 0.5), and a text that is no plain number (exponents, pasted
// signs or the separator that is not the locale's, never guessed at) is
// refused whole by the box when Calculate takes the focus.
TEST_F(GasDataCalc, TypedPressuresAreCalculatedAsMeantOrRefusedWhole)
{
    // The locale's separator, swapped back to "." when reading a shown number with PointNumber.
    const QString sep = QLocale().decimalPoint();
    const struct {
        QString typed; // after a Backspace that empties the box
        double pressure_bar_g; // -1: refused by the box
    } cases[] = {
        {"0.5", 0.5},  {"1.5", 1.5},     {"-0.5", 0.5},    {"0.1#5", 0.15},   {"^ 0.5 ", 0.5},
        {"5e-1", -1},  {"", -1},         {"^-0.5", -1},    {"^1#5", -1},      {"^2#000", -1},
        {"^abc", -1},
    };
    // The table must be in place before the first Open so "Testgas" can be picked.
    Square();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Reset for each case so a save in an earlier case is not taken for this one; 9 bar g
        // marks a pressure not yet saved.
        toDatabase = false;
        fluid.pressure_bar_g = 9;
        // A refused entry, the box emptied of the pressure it held among
        // them, spends the click on Calculate: the pressure it held is shown
        // again, and what is calculated and saved is that pressure.
        const bool refusedByTheBox = c.pressure_bar_g < 0;
        if (refusedByTheBox)
            dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Pressure");
        // held is the box's text on opening, shown its text after Calculate, and savable whether a
        // result was produced.
        QString held, shown;
        bool savable = false;
        Open([&](TFormGasDataCalc &f) {
            f.ComboBoxGasName->setCurrentIndex(f.ComboBoxGasName->findText("Testgas"));
            f.EditTemperature->setText("50");
            held = f.EditPressure->text();
            f.EditPressure->setFocus();
            f.EditPressure->selectAll();
            // Backspace over the selection empties the box through a key, as a user would.
            QTest::keyClick(f.EditPressure, Qt::Key_Backspace);
            test::TypeOrPaste(f.EditPressure, test::Typed(c.typed));
            Click(f.CalculateGasDataBitBtn);
            shown = f.EditPressure->text();
            savable = f.SaveToFluidDatabaseBitBtn->isEnabled();
            if (savable)
                Click(f.SaveToFluidDatabaseBitBtn);
        });
        EXPECT_TRUE(dialogs.AllShown());
        if (refusedByTheBox) {
            EXPECT_EQ(shown, held);
            // A refused entry may still be calculated with the restored pressure; when it was
            // saved, it must be that pressure.
            if (toDatabase) {
                EXPECT_NEAR(fluid.pressure_bar_g, test::PointNumber(shown.replace(sep, ".")), 1e-12);
            }
            continue;
        }
        EXPECT_TRUE(savable);
        EXPECT_TRUE(toDatabase);
        EXPECT_NEAR(fluid.pressure_bar_g, c.pressure_bar_g, 1e-12);
        // What is calculated with is what the box showed.
        EXPECT_NEAR(test::PointNumber(shown.replace(sep, ".")), c.pressure_bar_g, 1e-12);
    }

    // A box that holds no pressure is the form's to refuse.
    toDatabase = false;
    // With the box emptied directly the form's own check refuses, naming only Temperature and
    // Pressure.
    dialogs.Expect(TDialogKind::Warning, "Valid values must be provided for Temperature, Pressure.");
    Open([&](TFormGasDataCalc &f) {
        f.ComboBoxGasName->setCurrentIndex(f.ComboBoxGasName->findText("Testgas"));
        f.EditTemperature->setText("50");
        f.EditPressure->setText("");
        Click(f.CalculateGasDataBitBtn);
        EXPECT_FALSE(f.SaveToFluidDatabaseBitBtn->isEnabled());
    });
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_FALSE(toDatabase);
}

TEST_F(GasDataCalc, LongTablesLoadTheirFirst5000Rows)
{
    // 5000 rows load without a message; 5001 load the first 5000 and warn. Every row is the same.
    for (int rows : {5000, 5001}) {
        std::vector<Row> table(static_cast<std::size_t>(rows), Row{"0", "0", "1", "1", "0.01", "1.4"});
        Table("Long.trzgp", "Long", table);
        const std::string path = Path("Long.trzgp");
        if (rows > 5000)
            dialogs.Expect(TDialogKind::Warning,
                           QString::fromStdString("Gas data file: " + path +
                                                  "\r\rContains more than 5000 rows.\r\rLoaded first 5000 data "
                                                  "points.\r\rAny data outside of these points cannot be used for "
                                                  "calculations."));
        // Loaded directly, without opening the form.
        form.LoadFromText_GasDataArray(path);
        EXPECT_EQ(form.GasDataCount, 5000);
    }
    dialogs.Expect(TDialogKind::Warning,
                   QString::fromStdString("Cannot load/read gas data file: " + Path("Missing.trzgp")));
    // A missing file warns and leaves the count at 0, replacing the 5000 left from the loop.
    form.LoadFromText_GasDataArray(Path("Missing.trzgp"));
    EXPECT_EQ(form.GasDataCount, 0);
}

TEST(SpecificGravity, DensityOfAGasByTheIdealGasLaw)
{
    test::TScriptedDialogs dialogs;
    TFormSpecificGravity form;
    struct Case {
        QString pressure;
        QString density;
    };
    // Specific gravity 1.0 at 20 °C gives 1.205 kg/m³ at 0 bar g; at 1.01325 bar g the absolute
    // pressure doubles, and so does the density, to 2.41.
    for (const Case &c : {Case{"0", "1.205000"}, Case{"1.01325", "2.410000"}}) {
        // In/out values for the helper; density starts at −1 so a result that is never written
        // back shows in the check.
        double kelvin = 293.15, bar = 0, density = -1;
        bool save = true;
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(form.windowTitle(), "Specific Gravity Helper");
            EXPECT_EQ(form.EditTemperature->text(), test::Localised("20.000"));
            EXPECT_EQ(form.LabelPressureUnits->text(), "bar.g");
            form.EditSpecificGravity->setText(test::Typed("1.0"));
            form.EditPressure->setText(test::Typed(c.pressure));
            Click(form.BitBtnCalcDensity);
            EXPECT_EQ(form.EditDensity->text(), test::Localised(c.density));
            // This button saves: save stays true, and density and pressure come back through the
            // references.
            Click(form.CloseWindowBitBtn);
        });
        form.OpenFormSpecificGravity(false, true, kelvin, bar, density, save);
        EXPECT_TRUE(save);
        EXPECT_NEAR(density, c.density.toDouble(), 1e-9);
        // The pressure is returned in bar g as entered.
        EXPECT_NEAR(bar, c.pressure.toDouble(), 1e-12);
    }

    // A blank temperature: no calculation and no Save; liquids refused.
    dialogs.Expect(TDialogKind::Warning, ValidValuesNeeded);
    dialogs.Expect(TDialogKind::Warning, "Specific Gravity helper not currently available for liquids.");
    // The first argument true opens the helper for a liquid, which shows the liquid note and
    // refuses to calculate.
    double kelvin = 293.15, bar = 0, density = 0;
    bool save = true;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(form.MemoLiquid->isVisibleTo(&form));
        form.EditSpecificGravity->setText("0.8");
        form.EditTemperature->clear();
        // With the temperature blank the close is refused with ValidValuesNeeded and the form
        // stays up.
        Click(form.CloseWindowBitBtn);
        EXPECT_TRUE(form.isVisible());
        form.EditTemperature->setText("20");
        // Calculating for a liquid gives the second queued warning.
        Click(form.BitBtnCalcDensity);
        Click(form.CancelBitBtn);
    });
    form.OpenFormSpecificGravity(true, true, kelvin, bar, density, save);
    // Cancel clears save.
    EXPECT_FALSE(save);
}

} // namespace
} // namespace tessaran
