/*
 * Drives TComponentPressureForm, the dialog that edits a pipe's component loss as a fixed loss, a
 * curve, Cv, Kv or a sprinkler K, through scripted clicks, picks and typing. The fixture's Open
 * queues the script on a zero-delay timer before calling OpenForm, so the script runs while the
 * form is open, and Cancel is clicked if the script leaves the form showing. Message boxes and
 * file names the form should ask for are queued on TScriptedDialogs beforehand and checked with
 * AllShown. Results are read back from the pipes of a small two-zone network with one water pipe
 * and one gas pipe.
 */
#include "dialogs/Component_Pressure_Form.h"

#include <cmath>
#include <functional>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/qt/Locale_Numbers.h"

#include "dialogs/String_Grid_Procedures.h"
#include "network/Network_Class.h"
#include "network/Network_Fixture.h"
#include "platform/Stream.h"
#include "support/qt/Scripted_Dialogs.h"
#include "support/qt/Typed_Entry.h"
#include "support/qt/Stored_Text_Typing.h"
#include "units/Unit_Format.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"
#include "support/Test_Paths.h"

namespace tessaran {
namespace {

// Messages are compared as exact text, including the \r separators, so any change to the form's
// wording must be made here too.
const QString AtLeastThree = "At least 3 points on the component pressure curve must be specified.\r\rPlease enter "
                             "additional values in grid.";
const QString BlankRow = "Component pressure points cannot contain a blank row between two completed rows.\r\rCheck "
                         "your entry and adjust the values.";

// A real mouse click, so the button's clicked handlers run as they would for a user.
void Click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

// setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so it is
// emitted here by hand. If the text is missing, ASSERT_GE returns from Pick only, and the test
// goes on after recording the failure.
void Pick(QComboBox *list, const QString &text)
{
    const int index = list->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// The text the form should show for a value at the given number of decimals, for example Fixed(4,
// 2.5) for a fixed loss box.
QString Fixed(int decimals, double value) { return QString::fromStdString(formatFixed(decimals, value)); }

// Rows of the curve grid from point 1; empty texts leave a cell empty.
void TypePoints(TComponentPressureForm &f, const std::vector<std::pair<QString, QString>> &points)
{
    // Writes all 8 rows and blanks those past the given points, so typing left from an earlier
    // call cannot linger. For example, 3 points fill rows 1 to 3 and empty rows 4 to 8. The flow
    // cell of row 1 is never written, and the tests expect it to show "0".
    for (int row = 1; row <= 8; ++row) {
        const bool given = row <= int(points.size());
        if (row > 1)
            f.StringGridPressureCurve->SetCells(0, row, given ? points[row - 1].first : QString());
        f.StringGridPressureCurve->SetCells(1, row, given ? points[row - 1].second : QString());
    }
}

// Joint A -> joint B in zone 1 (water), joint B -> joint C in zone 2 (a gas).
class ComponentPressureForm : public ::testing::Test {
protected:
    // Three joints 100 apart carry two pipes, and the extra argument puts the gas pipe in zone 2.
    // Zone 1 is water at 998 kg/m³. Zone 2 is a gas at 10 kg/m³, 288.15 K and 7 bar g, and these
    // figures reappear in the text of GasNote.
    ComponentPressureForm()
    {
        const int a = test::AddJoint(*network, 0, 0);
        const int b = test::AddJoint(*network, 100, 0);
        const int c = test::AddJoint(*network, 200, 0);
        liquidPipe = test::AddPipeBetween(*network, a, b);
        gasPipe = test::AddPipeBetween(*network, b, c, 2);
        network->FluidZonesCount = 2;
        network->FluidZones[1].Fluid.density_kgs_m3 = 998;
        network->FluidZones[1].Fluid.FluidIsGas = false;
        TFluid &gas = network->FluidZones[2].Fluid;
        gas.FluidIsGas = true;
        gas.density_kgs_m3 = 10;
        gas.degrees_K = 288.15;
        gas.pressure_bar_g = 7;
    }
    void Open(int pipeId, const std::function<void(TComponentPressureForm &)> &user, bool resultsMode = false)
    {
        TPipe &pipe = network->GetPipe(pipeId);
        Open(pipe, pipeId, user, resultsMode);
    }
    void Open(TPipe &pipe, int pipeId, const std::function<void(TComponentPressureForm &)> &user,
              bool resultsMode = false)
    {
        // The script runs from the event loop once OpenForm has the form up. Clicking Cancel when
        // the script leaves the form visible means each Open ends with the form closed and nothing
        // stored unless OK was accepted.
        QTimer::singleShot(0, [&] {
            user(form);
            if (form.isVisible())
                Click(form.ButtonCancel);
        });
        form.OpenForm(pipe.ComponentPressure, pipe, pipeId, *network, resultsMode);
        // Lets the queued timer fire before Open returns, while the captured user callback is
        // still alive.
        QApplication::processEvents();
    }
    // Looks the pipe up each time instead of holding a reference, because the network object is
    // replaced when a saved network is loaded back.
    TPipe &Pipe(int id) { return network->GetPipe(id); }

    std::unique_ptr<TNetwork> network = test::NewNetwork();
    // Expectations queued here must be met in order, and file dialogs are answered from its
    // FileNames list in order.
    test::TScriptedDialogs dialogs;
    TComponentPressureForm form;
    int liquidPipe = 0, gasPipe = 0;
};

// For each case, the curve is cleared, the points are typed as a curve and OK is clicked. A
// refused curve keeps the form open with its message and stores nothing, while an accepted one is
// stored and counts as one component. The last case is the only accepted one, so the stored values
// checked after the loop are its values.
TEST_F(ComponentPressureForm, GridCheckRefusesBadCurvesInOrder)
{
    struct Case {
        const char *name;
        std::vector<std::pair<QString, QString>> points;
        QString message; // empty: accepted
    };
    // The cases show the order of the checks. Rows 1, 2 and 4 give only two points before the gap,
    // so the point count message wins over the blank-row one. Rows 1 to 3 and 5 give three points,
    // then the gap is refused. An empty flow cell reads as not increasing. Equal losses are
    // allowed, but equal flows are not.
    const Case cases[] = {
        {"points in rows 1, 2 and 4", {{"0", "1"}, {"1", "2"}, {"", ""}, {"3", "4"}}, AtLeastThree},
        {"rows 1 to 3 and 5", {{"0", "1"}, {"1", "2"}, {"2", "3"}, {"", ""}, {"4", "5"}}, BlankRow},
        {"equal flows",
         {{"0", "1"}, {"1", "2"}, {"1", "3"}},
         "The flow points entered must always be increasing in value.\r\rPlease re-enter the flow value in grid for "
         "point 3."},
        {"a flow cell left empty",
         {{"0", "1"}, {"1", "2"}, {"", "3"}},
         "The flow points entered must always be increasing in value.\r\rPlease re-enter the flow value in grid for "
         "point 3."},
        {"falling loss",
         {{"0", "1"}, {"1", "2"}, {"2", "1.5"}},
         "The component loss points entered must always be increasing with increased flow.\r\rPlease re-enter the "
         "loss value in grid for point 3."},
        {"not a number",
         {{"0", "1"}, {"1", "2x"}, {"2", "3"}},
         "Component pressure data for row 2 column 2 is not valid.\r\rCheck your entries and adjust the values to "
         "valid numbers."},
        {"a negative loss in point 1 passes the check and is refused by the read",
         {{"0", "-1"}, {"1", "2"}, {"2", "3"}},
         "Component Pressure data for row 1 is not valid.\r\rCheck your entries and adjust the values to valid "
         "numbers."},
        {"an empty grid is not taken for a curve", {}, AtLeastThree},
        {"equal losses pass", {{"0", "1"}, {"1", "1"}, {"2", "1"}}, ""},
    };
    for (const Case &c : cases) {
        // Count and curve are reset so that the count checked below reflects only this case.
        Pipe(liquidPipe).ComponentPressureCount = 0;
        Pipe(liquidPipe).ComponentPressure.Clear();
        // A message is queued only for cases that should be refused, and AllShown then confirms it
        // appeared.
        if (!c.message.isEmpty())
            dialogs.Expect(TDialogKind::Information, c.message);
        bool stayedOpen = false;
        Open(liquidPipe, [&](TComponentPressureForm &f) {
            Click(f.RadioButtonComponentCurveLoss);
            TypePoints(f, c.points);
            Click(f.ButtonOK);
            stayedOpen = f.isVisible();
        });
        EXPECT_EQ(stayedOpen, !c.message.isEmpty()) << c.name;
        EXPECT_TRUE(dialogs.AllShown()) << c.name;
        EXPECT_EQ(Pipe(liquidPipe).ComponentPressureCount, c.message.isEmpty() ? 1 : 0) << c.name;
    }
    const TComponentPressure &stored = Pipe(liquidPipe).ComponentPressure;
    // Point 3 of the accepted curve has a flow of 2 m³/s, kept also as 2 × 998 = 1996 kg/s, and a
    // loss of 1 m. The position reads back as 30 although this test never sets it.
    EXPECT_EQ(stored.PressureType, ComponentPressureCurve);
    ASSERT_EQ(stored.CurvePoints.PointsCount, 3);
    EXPECT_DOUBLE_EQ(stored.CurvePoints.Point(3).Flow_m3s, 2.0);
    EXPECT_DOUBLE_EQ(stored.CurvePoints.Point(3).Flow_kgs, 2.0 * 998);
    EXPECT_DOUBLE_EQ(stored.CurvePoints.Point(3).Loss_mHd, 1.0);
    EXPECT_EQ(Pipe(liquidPipe).ComponentPressurePositionPercentageAlongPipe, 30.0);
}

TEST_F(ComponentPressureForm, LossesKeepHeadOrPressureByTheirUnitWhenTheDensityChanges)
{
    struct Case {
        QString unit;
        bool storedAsWater;
    };
    // For each unit, a fixed loss of 2.5 is stored at 998 kg/m³. The density is then changed to
    // 700 and the form reopened, and the box still shows 2.5 in that unit. Pressure units keep
    // SetPressureLoss_Stored_mH2O set and fluid-head units clear it, so neither shown value moves
    // with density.
    for (const Case &c : {Case{"m Fluid", false}, Case{"bar", true}, Case{"in.H²O", true}, Case{"ft Fluid", false}}) {
        network->FluidZones[1].Fluid.density_kgs_m3 = 998;
        Pipe(liquidPipe).ComponentPressure.Clear();
        Open(liquidPipe, [&](TComponentPressureForm &f) {
            Click(f.RadioButtonComponentFixedLoss);
            Pick(f.ComboBoxFixedLossUnits, c.unit);
            // Picking the fixed loss unit moves the curve's loss list to the same entry.
            EXPECT_EQ(f.ComboBoxComponentPressureLossUnits->currentIndex(), f.ComboBoxFixedLossUnits->currentIndex());
            f.RightEditComponentPressure->setText("2.5");
            Click(f.ButtonOK);
        });
        EXPECT_EQ(Pipe(liquidPipe).ComponentPressure.SetPressureLoss_Stored_mH2O, c.storedAsWater)
            << c.unit.toStdString();
        network->FluidZones[1].Fluid.density_kgs_m3 = 700;
        Open(liquidPipe, [&](TComponentPressureForm &f) {
            EXPECT_EQ(f.ComboBoxFixedLossUnits->currentText(), c.unit);
            EXPECT_EQ(f.RightEditComponentPressure->text(), Fixed(4, 2.5)) << c.unit.toStdString();
        });
    }

    // A curve in bar keeps its pressures too; the curve's loss list moves the
    // stored points onto the new basis.
    network->FluidZones[1].Fluid.density_kgs_m3 = 998;
    Pipe(liquidPipe).ComponentPressure.Clear();
    Open(liquidPipe, [&](TComponentPressureForm &f) {
        Click(f.RadioButtonComponentCurveLoss);
        TypePoints(f, {{"0", "1"}, {"1", "2"}, {"2", "3"}});
        // Switching the loss list converts the points already shown, using the zone density of
        // 998. The points are then typed again as bar values before OK.
        Pick(f.ComboBoxComponentPressureLossUnits, "bar.g");
        // The typed points were metres of fluid; shown again in bar.
        EXPECT_EQ(f.StringGridPressureCurve->Cells(1, 2),
                  QString::fromStdString(convertHeadPressureUnitToString(unt_m_hd_fluid, unt_Bar_G, 3, 2, 998)));
        TypePoints(f, {{"0", "1"}, {"1", "2"}, {"2", "3"}});
        Click(f.ButtonOK);
    });
    EXPECT_TRUE(Pipe(liquidPipe).ComponentPressure.SetPressureLoss_Stored_mH2O);
    network->FluidZones[1].Fluid.density_kgs_m3 = 700;
    Open(liquidPipe, [&](TComponentPressureForm &f) {
        EXPECT_EQ(f.ComboBoxComponentPressureLossUnits->currentText(), "bar.g");
        // After the density changes to 700, point 3 still shows 3.000 bar.g, because a curve in a
        // pressure unit keeps pressures.
        EXPECT_EQ(f.StringGridPressureCurve->Cells(1, 3), Fixed(3, 3));
    });

    // Metres of water are not in the lists: shown and kept as millimetres.
    TComponentPressure &component = Pipe(liquidPipe).ComponentPressure;
    component.Clear();
    component.SetPressureLoss_Stored_mH2O = true;
    component.FixedPressureLoss_mHd = 1.5;
    component.CurvePoints.LossDisplayUnit = unt_m_H2O;
    // The fixed loss of 1.5 m H2O opens as 1500 mm with 4 decimals. After OK the display unit is
    // mm H2O, but the stored loss in metres is still 1.5.
    Open(liquidPipe, [&](TComponentPressureForm &f) {
        EXPECT_EQ(f.ComboBoxFixedLossUnits->currentText(), "mm.H²O");
        EXPECT_EQ(f.RightEditComponentPressure->text(), Fixed(4, 1500));
        Click(f.ButtonOK);
    });
    EXPECT_EQ(component.CurvePoints.LossDisplayUnit, unt_mm_H2O);
    EXPECT_DOUBLE_EQ(component.FixedPressureLoss_mHd, 1.5);
}

TEST_F(ComponentPressureForm, UnitChangesRefusedByTheGridPutTheListBack)
{
    // Two BlankRow messages are expected, one for each list pick, because each unit change runs
    // the grid check first.
    dialogs.Expect(TDialogKind::Information, BlankRow);
    dialogs.Expect(TDialogKind::Information, BlankRow);
    Open(liquidPipe, [&](TComponentPressureForm &f) {
        Click(f.RadioButtonComponentCurveLoss);
        TypePoints(f, {{"0", "1"}, {"1", "2"}, {"2", "3"}, {"", ""}, {"4", "5"}});
        Pick(f.ComboBoxComponentPressureFlowUnits, "l/min");
        // A refused pick puts the list back on m³/sec, and the loss pick back on m Fluid, without
        // switching the working copy to pressure storage.
        EXPECT_EQ(f.ComboBoxComponentPressureFlowUnits->currentText(), "m³/sec");
        Pick(f.ComboBoxComponentPressureLossUnits, "kPa.g");
        EXPECT_EQ(f.ComboBoxComponentPressureLossUnits->currentText(), "m Fluid");
        EXPECT_FALSE(f.WorkingCopy().SetPressureLoss_Stored_mH2O);
        // A change that passes converts the shown points.
        TypePoints(f, {{"0", "1"}, {"0.001", "2"}, {"0.002", "3"}});
        Pick(f.ComboBoxComponentPressureFlowUnits, "l/min");
        // 0.002 m³/s is 0.002 × 60000 = 120 l/min.
        EXPECT_EQ(f.StringGridPressureCurve->Cells(0, 3), Fixed(4, 120));
        EXPECT_FALSE(f.WorkingCopy().CurvePoints.UseMassFlow);
        Pick(f.ComboBoxComponentPressureFlowUnits, "kg/sec");
        // The mass flow 0.002 m³/s × 998 kg/m³ = 1.996 kg/s comes from the stored volume flow, and
        // picking it sets UseMassFlow.
        EXPECT_EQ(f.StringGridPressureCurve->Cells(0, 3), Fixed(4, 0.002 * 998));
        EXPECT_TRUE(f.WorkingCopy().CurvePoints.UseMassFlow);
    });
}

TEST_F(ComponentPressureForm, GenerateCurveMakesEightPointsFromThree)
{
    Open(liquidPipe, [&](TComponentPressureForm &f) {
        Click(f.RadioButtonComponentCurveLoss);
        // loss = 1 + q²
        TypePoints(f, {{"0", "1"}, {"1", "2"}, {"2", "5"}});
        // Three points are fitted by a quadratic, then rewritten as eight points evenly spaced
        // from 0 to the last flow, in steps of 2/7. For example, row 4 has a flow of 6/7 ≈ 0.8571
        // and a loss of 1 + 0.7347 = 1.735. Row 1 shows a bare "0".
        Click(f.ButtonGenerateCurve);
        for (int row = 1; row <= 8; ++row) {
            const double flow = 2.0 * (row - 1) / 7;
            EXPECT_EQ(f.StringGridPressureCurve->Cells(0, row), row == 1 ? "0" : Fixed(4, flow)) << row;
            EXPECT_EQ(f.StringGridPressureCurve->Cells(1, row), Fixed(3, 1 + flow * flow)) << row;
        }
        EXPECT_EQ(f.WorkingCopy().CurvePoints.PointsCount, 8);
    });

    // With four points, generation is refused and the grid is kept, so row 4 still shows flow 3.
    dialogs.Expect(TDialogKind::Information,
                   "The first three points only must entered to generate a second order curve.");
    // Falls below zero between its points: the curve stays, with the warning.
    dialogs.Expect(TDialogKind::Information,
                   "The quadratic fit generated some points with negative values.\r\rPlease review the curve data and "
                   "correct the entries to be all positive values.");
    Open(liquidPipe, [&](TComponentPressureForm &f) {
        Click(f.RadioButtonComponentCurveLoss);
        TypePoints(f, {{"0", "1"}, {"1", "2"}, {"2", "5"}, {"3", "10"}});
        Click(f.ButtonGenerateCurve);
        EXPECT_EQ(f.StringGridPressureCurve->Cells(0, 4), "3");
        // Through (0,0), (1,0) and (2,1) the fit is 0.5q² − 0.5q, which gives −0.125 at q = 0.5.
        // The eight points are still generated, followed by the warning.
        TypePoints(f, {{"0", "0"}, {"1", "0"}, {"2", "1"}});
        Click(f.ButtonGenerateCurve);
        EXPECT_EQ(f.WorkingCopy().CurvePoints.PointsCount, 8);
    });
}

// The record of a component file written before files carried a marker:
// the name first, no coefficients, the fixed loss in bar, no mass flows.
std::vector<std::uint8_t> PreMarkerFile()
{
    // The name is written as a short string of 20 characters, then the curve type, a fixed loss of
    // 0.5, the flow unit l/sec and the loss unit m H2O. Eight flow and loss pairs follow. Pairs 1
    // to 3 hold flows 0, 0.001 and 0.002 m³/s with losses 2, 4 and 6, and the rest are zeros.
    TMemoryStream s;
    s.WriteShortString("Old valve", 20);
    s.WriteInt32(3);
    s.WriteByte(ComponentPressureCurve);
    s.WriteDouble(0.5); // bar
    s.WriteByte(unt_L_sec);
    s.WriteByte(unt_m_H2O);
    s.WriteInt32(3);
    for (int k = 1; k <= 8; ++k) {
        s.WriteDouble(k <= 3 ? 0.001 * (k - 1) : 0.0);
        s.WriteDouble(k <= 3 ? 2.0 * k : 0.0);
    }
    return s.Bytes();
}

TEST_F(ComponentPressureForm, ComponentFilesSaveAndLoadBack)
{
    // File dialogs are answered in order. The first save goes to valve.trco and the load reads it
    // back. The second save goes to "again", with no suffix, and should be written as again.trco,
    // byte for byte the same as the first file.
    QTemporaryDir folder;
    const QString first = folder.filePath("valve.trco");
    const QString second = folder.filePath("again");
    Pipe(liquidPipe).ComponentPressure.Name = "Gate";
    dialogs.FileNames = {first, first, second};
    Open(liquidPipe, [&](TComponentPressureForm &f) {
        Click(f.RadioButtonComponentCurveLoss);
        Pick(f.ComboBoxComponentPressureFlowUnits, "l/min");
        Pick(f.ComboBoxComponentPressureLossUnits, "psi.g");
        TypePoints(f, {{"0", "1"}, {"10", "2"}, {"20", "4"}});
        Click(f.ButtonSaveFile);
        f.EditName->setText("Changed");
        Click(f.ButtonLoadFile);
        // Loading restores the saved name over the edited one, along with the flow unit and the
        // points: point 3 shows 20 l/min and a loss of 4.
        EXPECT_EQ(f.EditName->text(), "Gate");
        EXPECT_EQ(f.ComboBoxComponentPressureFlowUnits->currentText(), "l/min");
        EXPECT_EQ(f.StringGridPressureCurve->Cells(0, 3), Fixed(4, 20));
        EXPECT_EQ(f.StringGridPressureCurve->Cells(1, 3), Fixed(3, 4));
        Click(f.ButtonSaveFile);
    });
    ASSERT_EQ(dialogs.FileDialogs.size(), 3u);
    EXPECT_EQ(dialogs.FileDialogs[0].Filter, "Tessaran Component (*.trco)");
    EXPECT_EQ(dialogs.FileDialogs[0].DefaultSuffix, "trco");
    const std::vector<std::uint8_t> bytes = ReadWholeFile(first.toStdString());
    EXPECT_EQ(ReadWholeFile((second + ".trco").toStdString()), bytes);
    // The marker text lies at bytes 1 to 15 and the version text at bytes 22 to 25 of the written
    // file.
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 16), "trcowithversion");
    EXPECT_EQ(std::string(bytes.begin() + 22, bytes.begin() + 26), "7.40");

    // Overwriting asks; No keeps the file.
    dialogs.FileNames = {first, first};
    // No leaves the file unchanged. Yes then overwrites it with the name "Other", so the bytes
    // differ and the folder still holds only the two files.
    dialogs.Expect(TDialogKind::Confirmation, "File already exists. Do wish to overwrite? \r", DialogNo);
    dialogs.Expect(TDialogKind::Confirmation, "File already exists. Do wish to overwrite? \r", DialogYes);
    Open(liquidPipe, [&](TComponentPressureForm &f) {
        f.EditName->setText("Other");
        Click(f.ButtonSaveFile);
        EXPECT_EQ(ReadWholeFile(first.toStdString()), bytes);
        Click(f.ButtonSaveFile);
    });
    EXPECT_NE(ReadWholeFile(first.toStdString()), bytes);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(ComponentPressureForm, OldAndUnreadableComponentFiles)
{
    QTemporaryDir folder;
    const QString old = folder.filePath("old.trco");
    // The pre-marker record loads as file version 0, which leads to the question about m H2O
    // heads. The copy cut to 40 bytes cannot be read in full.
    SaveFileAtomically(old.toStdString(), PreMarkerFile());
    const QString broken = folder.filePath("broken.trco");
    std::vector<std::uint8_t> cut = PreMarkerFile();
    cut.resize(40);
    SaveFileAtomically(broken.toStdString(), cut);
    const QString question =
        "The component file version is 0\r\rThe component data was previously stored in m H2O (m Water).\rYou can "
        "choose to accept the head values as m Head of the current fluid in the pipe?\rOr you can decline and "
        "convert the m H2O to the equivalent m head of the fluid in the pipe?\r\rChoose Yes to accept the head values "
        "as m Head of the current fluid in the pipe.\r \r";

    const QString unwritable = folder.filePath("missing/new.trco");
    dialogs.FileNames = {broken, old, old, unwritable};
    // The broken file is reported with its path, and the name already typed stays.
    dialogs.Expect(TDialogKind::Error, "The component file could not be read.\r\r" + broken);
    dialogs.Expect(TDialogKind::Confirmation, question, DialogYes);
    dialogs.Expect(TDialogKind::Confirmation, question, DialogNo);
    dialogs.Expect(TDialogKind::Error, "The component file could not be saved.\r\r" + unwritable);
    // A density of 800 makes a water-to-fluid conversion visibly differ from the raw values.
    network->FluidZones[1].Fluid.density_kgs_m3 = 800;
    Open(liquidPipe, [&](TComponentPressureForm &f) {
        f.EditName->setText("Mine");
        Click(f.ButtonLoadFile);
        EXPECT_EQ(f.EditName->text(), "Mine");
        Click(f.ButtonLoadFile);
        EXPECT_EQ(f.EditName->text(), "Old valve");
        EXPECT_EQ(f.ComboBoxComponentPressureLossUnits->currentText(), "m Fluid");
        EXPECT_EQ(f.ComboBoxFixedLossUnits->currentText(), "m Fluid");
        EXPECT_TRUE(f.RadioButtonComponentCurveLoss->isChecked());
        // Taken as heads of the fluid, unconverted.
        EXPECT_EQ(f.StringGridPressureCurve->Cells(1, 2), Fixed(3, 4));
        EXPECT_EQ(f.StringGridPressureCurve->Cells(0, 3), Fixed(4, 2)); // l/sec
        // No: the heads stay water and are shown in the small water unit.
        Click(f.ButtonLoadFile);
        EXPECT_EQ(f.ComboBoxComponentPressureLossUnits->currentText(), "mm.H²O");
        // No keeps them as water: 4 m becomes 4000 mm H2O, and the display unit is mm H2O.
        EXPECT_EQ(f.StringGridPressureCurve->Cells(1, 2), Fixed(3, 4000));
        EXPECT_EQ(f.WorkingCopy().CurvePoints.LossDisplayUnit, unt_mm_H2O);
        // A file that cannot be created is reported, not taken for saved.
        Click(f.ButtonSaveFile);
        // The save target sits in a folder that does not exist, so the error is shown, the form
        // stays open and no file appears.
        EXPECT_TRUE(f.isVisible());
    });
    EXPECT_FALSE(QFile::exists(unwritable));
}

// The gas note of the calculator as the user reads it.
QString GasNote(const QString &n, bool tolerance, const QString &flow, const QString &flowUnit, const QString &loss,
                const QString &lossUnit, const QString &result)
{
    // Builds the exact warning text for a gas pipe from the zone figures of the fixture, 10 kg/m³
    // and 7 bar.g. The tolerance paragraph appears only for the kinds that ask for it: Cv and Kv.
    QString text = "IMPORTANT NOTE for " + n + " calculation from Gas data: \r\rThe " + n +
                   " value will be calculated by converting the specified flow rate to mass flow using the density of "
                   "the current fluid zone, and this mass flow will then be converted to an equivalent volume of "
                   "water at normal conditions.\r\rThe volume of water and the stated pressure drop will then be used "
                   "to calculate a " +
                   n +
                   " value for this component.\r\rNOTE:\rWHEN ENTERING DATA FOR USE WITH THIS HELPER CALCULATOR, THE "
                   "SPECIFIED FLOW RATE AND PRESSURE DROP ARE FOR THE DENSITY OF FLUID DEFINED IN THE CURRENT FLUID "
                   "ZONE.\r\r";
    if (tolerance)
        text += "Tolerance: \r\rWhen selecting a valve for a maximum flow and pressure loss condition \rit is "
                "recommended that 30% is added to the calculated " +
                n + " value to \rensure the valve is not undersized.\r\r";
    text += "The equivalent " + n + " value will now be calculated based on this data:\r\rFluid Density = " +
            Fixed(unitDecimals(unt_kg_m3), 10) + " kg/m³ at " + Fixed(1, 7) + " bar.g\rFlow Rate = " + flow + " " +
            flowUnit + "\rPresure Loss = " + loss + " " + lossUnit + "\r\r" + n + " = " + result + "\r\r";
    return text;
}

TEST_F(ComponentPressureForm, CalculatorPresetThenCalculateGivesTheValueBack)
{
    using F = TComponentPressureForm;
    // Member pointers select each kind's radio button, value box and calculator button, so one
    // loop covers the four coefficients on both the water and the gas pipe.
    struct Kind {
        const char *name;
        QRadioButton *F::*radio;
        TRightEdit *F::*box;
        QPushButton *F::*button;
        const char *flowItem, *lossItem, *caption, *densityUnit;
        TUnit flowUnit, lossUnit;
        bool tolerance;
    };
    const Kind kinds[] = {
        {"Cv", &F::RadioButtonComponentCv, &F::RightEditCv, &F::BitBtnCalcCv, "US gpm", "psi", " Calculate Cv value",
         "lb/ft³", unt_gpm_USA, unt_Psi_G, true},
        {"Kv", &F::RadioButtonComponentKv, &F::RightEditKv, &F::BitBtnCalcKv, "m³/hour", "bar", " Calculate Kv value",
         "kg/m³", unt_m3_hour, unt_Bar_G, true},
        {"Sprinkler K (imperial)", &F::RadioButtonSprinklerKimperial, &F::RightEditSprinklerKimperial,
         &F::BitBtnCalcSprinklerKimperial, "US gpm", "psi", " Calculate Sprinkler K (Imperial)", "lb/ft³", unt_gpm_USA,
         unt_Psi_G, false},
        {"Sprinkler K (metric)", &F::RadioButtonSprinklerKmetric, &F::RightEditSprinklerKmetric,
         &F::BitBtnCalcSprinklerKmetric, "l/min", "bar", " Calculate Sprinkler K (Metric)", "kg/m³", unt_L_min,
         unt_Bar_G, false},
    };
    const auto name = [](TUnit unit) { return QString::fromStdString(unitName(unit)); };
    for (const Kind &k : kinds) {
        for (int pipe : {liquidPipe, gasPipe}) {
            const bool gas = pipe == gasPipe;
            const QString value = test::Typed("12.3456");
            Open(pipe, [&](F &f) {
                // The calculator panel is hidden until the kind's calculator button is clicked. It
                // then opens preset from the typed value with a loss of 1.
                Click(f.*k.radio);
                EXPECT_TRUE((f.*k.button)->isEnabled());
                EXPECT_FALSE(f.PanelCalcCvKvSprinklerK->isVisible());
                (f.*k.box)->setText(value);
                Click(f.*k.button);
                EXPECT_TRUE(f.PanelCalcCvKvSprinklerK->isVisible()) << k.name;
                EXPECT_EQ(f.GroupBoxCalcCvKv->title(), k.caption);
                EXPECT_EQ(f.LabelCalcDescription->text(), "For Current Fluid flowing at:");
                EXPECT_EQ(f.ComboBoxFlowRateUnits->currentText(), QString::fromUtf8(k.flowItem));
                EXPECT_EQ(f.ComboBoxLossUnits->currentText(), k.lossItem);
                EXPECT_EQ(f.LabelDensityUnits->text(), QString::fromUtf8(k.densityUnit));
                EXPECT_EQ(f.RightEditLoss->text(), Fixed(4, 1));
                // For water at a loss of one unit the flow is the value itself.
                if (!gas) {
                    // On the water pipe, the preset flow is the coefficient itself.
                    EXPECT_EQ(f.RightEditFlowRate->text(), value) << k.name;
                } else {
                    // On the gas pipe, the warning text is queued only once the panel is open,
                    // because it quotes the flow and loss the panel shows.
                    dialogs.Expect(TDialogKind::Warning,
                                   GasNote(k.name, k.tolerance, f.RightEditFlowRate->text(), name(k.flowUnit),
                                           f.RightEditLoss->text(), name(k.lossUnit), value));
                }
                (f.*k.box)->setText("0");
                Click(f.ButtonCalc);
                EXPECT_EQ((f.*k.box)->text(), value) << k.name << (gas ? " gas" : " water");
                EXPECT_FALSE(f.PanelCalcCvKvSprinklerK->isVisible());
            });
            EXPECT_TRUE(dialogs.AllShown()) << k.name;
        }
    }
}

TEST_F(ComponentPressureForm, CalculatorResetsWhatDoesNotReadAndConvertsOnUnitChanges)
{
    dialogs.Expect(TDialogKind::Information, "Pressure Loss is not valid. It will be reset to unity.\r");
    dialogs.Expect(TDialogKind::Information, "Flow rate is not valid. It will be reset to unity.\r");
    Open(liquidPipe, [&](TComponentPressureForm &f) {
        Click(f.RadioButtonComponentKv);
        // A Kv of −3 presets a flow of 1.
        f.RightEditKv->setText("-3"); // taken as 1
        Click(f.BitBtnCalcKv);
        EXPECT_EQ(f.RightEditFlowRate->text(), Fixed(4, 1));
        f.RightEditLoss->clear();
        // An empty loss is reset to "1.0" with a message. Kv is not changed and the panel stays
        // open.
        Click(f.ButtonCalc);
        EXPECT_EQ(f.RightEditLoss->text(), "1.0");
        EXPECT_EQ(f.RightEditKv->text(), "-3");
        EXPECT_TRUE(f.PanelCalcCvKvSprinklerK->isVisible());
        f.RightEditFlowRate->setText("0");
        f.RightEditLoss->setText("x");
        // With both boxes bad, only the flow message appears and the loss text "x" is left alone,
        // so the checks stop at the first bad box, with flow checked first.
        Click(f.ButtonCalc);
        EXPECT_EQ(f.RightEditFlowRate->text(), "1.0");
        EXPECT_EQ(f.RightEditLoss->text(), "x");

        // 36 m³/hour is 600 l/min; text that does not read turns into 0.
        f.RightEditFlowRate->setText("36");
        Pick(f.ComboBoxFlowRateUnits, "l/min");
        EXPECT_EQ(f.RightEditFlowRate->text(), Fixed(4, 600));
        f.RightEditLoss->setText("1");
        Pick(f.ComboBoxLossUnits, "kPa");
        EXPECT_EQ(f.RightEditLoss->text(), Fixed(unitDecimals(unt_kPa_G), 100));
        f.RightEditFlowRate->setText("?");
        Pick(f.ComboBoxFlowRateUnits, "m³/hour");
        EXPECT_EQ(f.RightEditFlowRate->text(), Fixed(4, 0));
        // Kv of 600 l/min at 100 kPa of water.
        f.RightEditFlowRate->setText("36");
        // The flow list is back on m³/hour, so 36 m³/h at 100 kPa gives a Kv of 36, which OK
        // stores together with the Kv type.
        Click(f.ButtonCalc);
        EXPECT_EQ(f.RightEditKv->text(), Fixed(4, 36));
        Click(f.ButtonOK);
    });
    EXPECT_DOUBLE_EQ(Pipe(liquidPipe).ComponentPressure.Kv, 36);
    EXPECT_EQ(Pipe(liquidPipe).ComponentPressure.PressureType, ComponentPressureKv);
}

// A negative loss or coefficient would add pressure from nowhere: the boxes
// take no minus key, and one pasted in is refused at OK.
TEST_F(ComponentPressureForm, NegativeLossesAndCoefficientsAreRefused)
{
    struct Case {
        const char *name;
        QRadioButton *TComponentPressureForm::*kind;
        TRightEdit *TComponentPressureForm::*box;
    };
    const Case cases[] = {
        {"fixed loss", &TComponentPressureForm::RadioButtonComponentFixedLoss,
         &TComponentPressureForm::RightEditComponentPressure},
        {"Kv", &TComponentPressureForm::RadioButtonComponentKv, &TComponentPressureForm::RightEditKv},
    };
    // Each case queues the warning that a negative value should raise at OK, then records the
    // stored values so that they can be shown unchanged afterwards.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid");
        const double fixedBefore = Pipe(liquidPipe).ComponentPressure.FixedPressureLoss_mHd;
        const double kvBefore = Pipe(liquidPipe).ComponentPressure.Kv;
        Open(liquidPipe, [&](TComponentPressureForm &f) {
            Click(f.*c.kind);
            TRightEdit *box = f.*c.box;
            box->setFocus();
            box->selectAll();
            // The minus key is dropped, leaving 30. setText then bypasses the key filter to put
            // the negative value in for OK to refuse.
            QTest::keyClicks(box, "-30");
            EXPECT_EQ(box->text(), "30");
            box->setText("-30");
            Click(f.ButtonOK);
            EXPECT_TRUE(f.isVisible()) << "refused, the dialog stays open";
        });
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(Pipe(liquidPipe).ComponentPressure.FixedPressureLoss_mHd, fixedBefore);
        EXPECT_EQ(Pipe(liquidPipe).ComponentPressure.Kv, kvBefore);
    }
}

// A lone "-" where the loss takes no sign is a refused key alone: the box
// keeps showing the loss it held, and that loss is what OK stores, however
// the box was left; no bare message stands in for the box's own rule.
TEST_F(ComponentPressureForm, ALoneRefusedSignLeavesTheHeldLossToBeStored)
{
    // The four ways of leaving the box after a lone minus are Return, Tab, a click on the name
    // box, or doing nothing. In the last way, OK gets no focus policy, so clicking it does not
    // move the focus first.
    for (int way = 0; way < 4; ++way) {
        SCOPED_TRACE(way);
        TComponentPressure &held = Pipe(liquidPipe).ComponentPressure;
        held.PressureType = ComponentPressureFixed;
        held.FixedPressureLoss_mHd = 2.5;
        Open(liquidPipe, [&](TComponentPressureForm &f) {
            Click(f.RadioButtonComponentFixedLoss);
            TRightEdit *box = f.RightEditComponentPressure;
            const QString shown = box->text();
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, "-");
            if (way == 0)
                QTest::keyClick(box, Qt::Key_Return);
            else if (way == 1)
                QTest::keyClick(box, Qt::Key_Tab);
            else if (way == 2)
                QTest::mouseClick(f.EditName, Qt::LeftButton);
            else
                f.ButtonOK->setFocusPolicy(Qt::NoFocus);
            // If a way already closed the form, nothing is left to check inside. Otherwise the box
            // must show the held loss before OK stores it.
            if (f.isVisible()) {
                EXPECT_EQ(box->text(), shown);
                Click(f.ButtonOK);
            }
            EXPECT_FALSE(f.isVisible());
        });
        // Hides any tooltip left showing, so the next pass does not start with one.
        QToolTip::hideText();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(Pipe(liquidPipe).ComponentPressure.PressureType, ComponentPressureFixed);
        EXPECT_DOUBLE_EQ(Pipe(liquidPipe).ComponentPressure.FixedPressureLoss_mHd, 2.5);
    }
}

TEST_F(ComponentPressureForm, SymbolImagesAndTheirWrappingStyles)
{
    const QString referenceDir = QString::fromStdString(tessaran::test::TestDataDir() + "/dialogs/");
    Open(liquidPipe, [&](TComponentPressureForm &f) {
        // The image index wraps: stepping down from 0 gives 14, and stepping up from 14 gives 0.
        EXPECT_EQ(f.WorkingCopy().ImageIndex, 0);
        f.UpDown1->stepDown();
        EXPECT_EQ(f.WorkingCopy().ImageIndex, 14);
        f.UpDown1->stepUp();
        EXPECT_EQ(f.WorkingCopy().ImageIndex, 0);
        for (int style : {0, 7, 13}) {
            // Steps up to each style in turn. Each rendering must be 25×22 and equal its reference
            // PNG pixel for pixel.
            while (f.WorkingCopy().ImageIndex != style)
                f.UpDown1->stepUp();
            const QImage image = f.SymbolImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(image.size(), QSize(25, 22));
            const QString path = referenceDir + QStringLiteral("component_symbol_%1.png").arg(style);
            // With the variable set, the references are written from the current rendering first,
            // so the comparison in that run cannot fail.
            if (qEnvironmentVariableIsSet("TESSARAN_WRITE_REFERENCES")) {
                QDir().mkpath(referenceDir);
                ASSERT_TRUE(image.save(path));
            }
            const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(reference.isNull()) << "missing reference " << path.toStdString();
            EXPECT_EQ(image, reference) << style;
        }
        Click(f.ButtonOK);
    });
    // The last style reached, 13, is what OK stores.
    EXPECT_EQ(Pipe(liquidPipe).ComponentPressure.ImageIndex, 13);
}

// A coefficient typed or pasted into its box is stored as the box shows it,
// or refused whole. Typed, a key the filter refuses never reaches the box
// ("-5" shows 5, "1,5" under a point shows 15; keys all refused leave the
// held coefficient); pasted, the whole text is judged. An entry that is no
// plain number, or an emptied box, is refused naming the box when OK takes
// the focus: that click does nothing more.
TEST_F(ComponentPressureForm, TypedCoefficientIsStoredAsMeantOrRefusedWhole)
{
    // A cv of −1 marks a case that should be refused. "abc" has every key refused, so it leaves
    // the held 4.5.
    const struct {
        QString typed;
        double cv; // -1: refused
    } cases[] = {
        {"25", 25},    {"0.015", 0.015}, {"1e3", -1},    {"1.5E-2", -1}, {"-5", 5},        {"", -1},
        {"abc", 4.5},  {"5-", 5},        {"1#5", 15},    {"2#000", 2000}, {"^1#5", -1},    {"^2#000", -1},
        {"^-5", -1},   {"^1e3", -1},     {"^ 25 ", 25},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The held Cv is reset to 4.5 before each case, so a refused case should leave exactly
        // 4.5.
        Pipe(liquidPipe).ComponentPressure.Cv = 4.5;
        // The emptied box held a Cv: the box refuses that entry too.
        if (c.cv < 0)
            dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Cv");
        Open(liquidPipe, [&](TComponentPressureForm &f) {
            Click(f.RadioButtonComponentCv);
            f.RightEditCv->setFocus();
            f.RightEditCv->selectAll();
            if (c.typed.isEmpty())
                QTest::keyClick(f.RightEditCv, Qt::Key_Backspace);
            else
                test::TypeOrPaste(f.RightEditCv, test::Localised(c.typed));
            const QString shown = f.RightEditCv->text();
            Click(f.ButtonOK);
            EXPECT_EQ(f.isVisible(), c.cv < 0);
            // A refused entry puts the box back to the held 4.5000 and keeps the form open, so the
            // script stops there and the fixture cancels.
            if (c.cv < 0) {
                EXPECT_EQ(f.RightEditCv->text(), test::Localised("4.5000"));
                return;
            }
            // What the box showed is what is stored.
            EXPECT_DOUBLE_EQ(QLocale().toDouble(shown.trimmed()), c.cv);
        });
        QToolTip::hideText();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_DOUBLE_EQ(Pipe(liquidPipe).ComponentPressure.Cv, c.cv < 0 ? 4.5 : c.cv);
    }
}

TEST_F(ComponentPressureForm, OpeningsOkCancelDeleteAndResultsMode)
{
    // From the options form: no pipe of the network.
    TPipe defaultPipe;
    // An id of −999 with a pipe outside the network opens with no pipe labels and no choked flow
    // box. The name is cut to its first 20 characters on OK.
    Open(defaultPipe, -999, [](TComponentPressureForm &f) {
        EXPECT_EQ(f.LabelPipeId->text(), "Pipe: None");
        EXPECT_EQ(f.LabelPipeName->text(), "Default Pipe");
        EXPECT_FALSE(f.CheckBoxCompressibleChokedFlow->isVisible());
        f.EditName->setText("A name longer than twenty");
        Click(f.ButtonOK);
    });
    EXPECT_EQ(defaultPipe.ComponentPressure.Name, "A name longer than t");

    Pipe(liquidPipe).Name = "Main";
    Pipe(liquidPipe).ComponentPressurePositionPercentageAlongPipe = 55;
    // A box that does not read is refused, not stored as -1.
    dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid");
    Open(liquidPipe, [this](TComponentPressureForm &f) {
        EXPECT_EQ(f.LabelPipeId->text(), QString("Pipe:%1").arg(liquidPipe));
        EXPECT_EQ(f.LabelPipeName->text(), "Main");
        Click(f.RadioButtonComponentCv);
        // Choosing Cv disables the fixed loss box, the curve grid and the Kv calculator.
        EXPECT_FALSE(f.RightEditComponentPressure->isEnabled());
        EXPECT_FALSE(f.StringGridPressureCurve->isEnabled());
        EXPECT_FALSE(f.BitBtnCalcKv->isEnabled());
        // "1..2" does not read as a number, so OK warns and the form stays open. 4.5 is then
        // accepted, and the position of 55 set beforehand is kept, not reset to 30.
        f.RightEditCv->setText("1..2");
        Click(f.ButtonOK);
        EXPECT_TRUE(f.isVisible());
        f.RightEditCv->setText("4.5");
        Click(f.ButtonOK);
    });
    EXPECT_DOUBLE_EQ(Pipe(liquidPipe).ComponentPressure.Cv, 4.5);
    EXPECT_EQ(Pipe(liquidPipe).ComponentPressurePositionPercentageAlongPipe, 55);
    EXPECT_EQ(Pipe(liquidPipe).ComponentPressureCount, 1);

    // Cancel hands nothing back.
    Open(liquidPipe, [](TComponentPressureForm &f) {
        f.RightEditCv->setText("9");
        Click(f.RadioButtonComponentFixedLoss);
        // Clear empties the Cv box to "0.0" and the grid to "0" on screen only. The fixture's
        // Cancel then leaves Cv at 4.5 and the type at Cv.
        Click(f.ButtonClear);
        EXPECT_EQ(f.RightEditCv->text(), "0.0");
        EXPECT_EQ(f.StringGridPressureCurve->Cells(0, 1), "0");
    });
    EXPECT_DOUBLE_EQ(Pipe(liquidPipe).ComponentPressure.Cv, 4.5);
    EXPECT_EQ(Pipe(liquidPipe).ComponentPressure.PressureType, ComponentPressureCv);

    // Results mode: only Cancel.
    Open(
        gasPipe,
        [](TComponentPressureForm &f) {
            // The gas pipe shows the choked flow controls. In results mode every editing control
            // is disabled, only Cancel stays enabled, and grid text turns grey.
            EXPECT_TRUE(f.CheckBoxCompressibleChokedFlow->isVisible());
            EXPECT_TRUE(f.BitBtnChokedFlowText->isVisible());
            for (QWidget *control : std::initializer_list<QWidget *>{
                     f.ButtonOK, f.ButtonDelete, f.ButtonClear, f.ButtonSaveFile, f.ButtonLoadFile, f.EditName,
                     f.RightEditComponentPressure, f.RadioButtonComponentCv, f.UpDown1, f.StringGridPressureCurve,
                     f.CheckBoxCompressibleChokedFlow})
                EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
            EXPECT_TRUE(f.ButtonCancel->isEnabled());
            EXPECT_EQ(f.StringGridPressureCurve->item(0, 1)->foreground().color(), QColor(0xC0, 0xC0, 0xC0));
        },
        true);

    // Delete asks first.
    const QString question = "Are you sure you wish to delete the component \rand its data from this pipe?";
    // The first Delete is answered No and the form stays open. The second is answered Yes, which
    // closes the form, removes the component and zeroes its Cv.
    dialogs.Expect(TDialogKind::Confirmation, question, DialogNo);
    dialogs.Expect(TDialogKind::Confirmation, question, DialogYes);
    Open(liquidPipe, [](TComponentPressureForm &f) {
        Click(f.ButtonDelete);
        EXPECT_TRUE(f.isVisible());
        Click(f.ButtonDelete);
    });
    EXPECT_EQ(Pipe(liquidPipe).ComponentPressureCount, 0);
    EXPECT_DOUBLE_EQ(Pipe(liquidPipe).ComponentPressure.Cv, 0);
}

TEST_F(ComponentPressureForm, CurveEnteredGeneratedSavedWithTheNetworkAndReopened)
{
    Open(liquidPipe, [](TComponentPressureForm &f) {
        Click(f.RadioButtonComponentCurveLoss);
        Pick(f.ComboBoxComponentPressureFlowUnits, "l/min");
        Pick(f.ComboBoxComponentPressureLossUnits, "kPa.g");
        // In l/min and kPa.g, the points (0,5), (100,20) and (200,65) fit 5 + 0.0015q², because
        // 100b + 10000c = 15 and 200b + 40000c = 60 give c = 0.0015 and b = 0. The eight generated
        // points run to 65 at 200 l/min.
        TypePoints(f, {{"0", "5"}, {"100", "20"}, {"200", "65"}});
        Click(f.ButtonGenerateCurve);
        Click(f.ButtonOK);
    });
    ASSERT_EQ(Pipe(liquidPipe).ComponentPressureCount, 1);
    EXPECT_EQ(Pipe(liquidPipe).ComponentPressurePositionPercentageAlongPipe, 30.0);

    QTemporaryDir folder;
    const std::string path = folder.filePath("system.trz").toStdString();
    // The network is saved, replaced with a new one and loaded back from the file's bytes, so the
    // reopened form shows only what the network file carried: the units, the curve type and the
    // generated points.
    network->SaveToFile(path);
    network = test::NewNetwork();
    TMemoryStream stream(ReadWholeFile(path));
    network->Load(stream);
    ASSERT_EQ(Pipe(liquidPipe).ComponentPressureCount, 1);
    EXPECT_EQ(Pipe(liquidPipe).ComponentPressurePositionPercentageAlongPipe, 30.0);
    Open(liquidPipe, [](TComponentPressureForm &f) {
        EXPECT_TRUE(f.RadioButtonComponentCurveLoss->isChecked());
        EXPECT_EQ(f.ComboBoxComponentPressureFlowUnits->currentText(), "l/min");
        EXPECT_EQ(f.ComboBoxComponentPressureLossUnits->currentText(), "kPa.g");
        // loss = 5 + 0.001 5 q²/... through (0, 5), (100, 20), (200, 65): 5 + 0.0015 q²
        for (int row = 1; row <= 8; ++row) {
            const double flow = 200.0 * (row - 1) / 7;
            EXPECT_EQ(f.StringGridPressureCurve->Cells(0, row), row == 1 ? "0" : Fixed(4, flow)) << row;
            EXPECT_EQ(f.StringGridPressureCurve->Cells(1, row), Fixed(3, 5 + 0.0015 * flow * flow)) << row;
        }
    });
}

// Files hold the name in code page 1252: a Greek letter would come back as
// "?", so the first one typed is named at once.
TEST_F(ComponentPressureForm, ANameCharacterTheFileCannotHoldIsNamedWhenTyped)
{
    Open(liquidPipe, [&](TComponentPressureForm &f) {
        // The helper types the Greek text and expects the first letter to be named as one the file
        // cannot hold.
        test::ExpectCharacterNamedWhenTyped(f.EditName, QStringLiteral("\u0392\u03b1\u03bb\u03b2\u03af\u03b4\u03b1"),
                                            QStringLiteral("\u0392"));
    });
}

} // namespace
} // namespace tessaran
