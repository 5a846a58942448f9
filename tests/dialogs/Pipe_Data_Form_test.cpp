/*
 * Drives the edit grid, a tabbed sheet of pipes, nodes, valves, components and pumps, and checks
 * that its cells, filters, bulk updates, menus and exports read and write the network. The
 * parameterised fixture builds a small network with one of each item kind on its first three
 * pipes, adds a steel 40 size set, a scripted pump editor and scripted dialogs, and runs every
 * test once with "." and once with "," as the user's decimal separator. Open polls on zero-delay
 * timers until the form is visible, runs the script, then clicks "Done" if the form is still up.
 * Helpers find rows by the id in column 0 from row 2 down, below the title and unit rows, and type
 * through the cell's line editor, committing with Return and flushing deferred deletes.
 */
#include "dialogs/Pipe_Data_Form.h"
#include "dialogs/Excel_Functions.h"

#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "support/qt/Locale_Numbers.h"

#include "Spreadsheet_Reader.h"
#include "model/Pipe_Diameter_Set_Class.h"
#include "network/Network_Class.h"
#include "network/Network_Fixture.h"
#include "pumps/Pump_Database_Class.h"
#include "support/Recording_Main_Window.h"
#include "support/qt/Scripted_Dialogs.h"
#include "support/qt/Stored_Text_Typing.h"
#include "units/Unit_Format.h"
#include "units/Units.h"

// Texts in failure messages as text.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace tessaran {
namespace {

using Form = TPipeDataForm;

// The confirmation shown when a cell refuses an entry; the tests then expect the cell's earlier
// value back.
const QString InvalidCellValue = "Value entered is not valid for this cell. The value will be reset.";
// Shown when a pressure goes below 0 bar absolute; the value is then stored as −1.01325 bar g. The
// text must match exactly, double space included.
const QString VacuumMessage = "The pressure value is less than that of a perfect vacuum, i.e. < 0.0 bar "
                              "absolute.\r\rThe  value will be set to 0.0 bar absolute (or equivalent in other "
                              "units).\r\r ";

QString Q(const std::string &text) { return QString::fromStdString(text); }

// The pump data editor as a script: records each opening, renames the
// pump it is given and asks for a delete when told to.
class TScriptedPumpEditor : public TEditGridPumpEditor {
public:
    // Records the pipe and mode of each opening, renames the pump so the caller can see the edit
    // landed, and reports AskDelete as the user's delete request.
    void OpenForm(TPumpDatabase &, TPump &ThePump, int ThePipeId, TNetwork &, bool &DeletePump,
                  bool ResultsMode) override
    {
        Openings.push_back(ThePipeId);
        ResultsModes.push_back(ResultsMode);
        ThePump.Name = "Edited";
        DeletePump = AskDelete;
    }
    std::vector<int> Openings;
    std::vector<bool> ResultsModes;
    bool AskDelete = false;
};

// Tank T -> A -> B -> end pressure E, and a spur B -> C. Pipes "Main",
// "Riser", "Drain" and "Spur" in that order; every kind of valve, component
// and pump sits on the first three. Runs under "." and "," as separator.
class EditGrid : public ::testing::TestWithParam<char> {
protected:
    // Keeps the user's separator so the destructor can put it back, and sets the test's separator
    // before any value is formatted.
    EditGrid() : previous_(userDecimalSeparator())
    {
        setUserDecimalSeparator(GetParam());
        TNetwork &n = main.Network;
        // Tank T at the origin, joints A and B and end pressure E along y = 0, and C off B.
        T = test::AddJoint(n, 0, 0, Tank);
        A = test::AddJoint(n, 100, 0);
        B = test::AddJoint(n, 200, 0);
        E = test::AddJoint(n, 300, 0, EndPressure);
        C = test::AddJoint(n, 200, 100);
        n.GetNode(T).Name = "T";
        n.GetNode(T).Elevation_m = 10;
        n.GetNode(E).Name = "E";
        P1 = AddPipe(T, A, "Main", "Steel", "40", 0.080, 100);
        P2 = AddPipe(A, B, "Riser", "Steel", "40", 0.100, 200);
        P3 = AddPipe(B, E, "Drain", "Copper", "K", 0.150, 300);
        P4 = AddPipe(B, C, "Spur", "STEEL", "80", 0.050, 50);
        // 1000 kg/m³ makes every mass flow 1000 times its volume flow: 0.01 m³/s shows as 10 kg/s.
        n.FluidZones[1].Fluid.density_kgs_m3 = 1000;

        // Each valve, component and pump kind sits on one of P1 to P3, so every item tab lists one
        // pipe; P4 carries none.
        Valve(P1, FCV).FlowControl_m3s = 0.01;
        Valve(P2, PRV).RegulatedPressure_Bar_g = 2;
        Valve(P3, BPV).RegulatedPressure_Bar_g = 1.5;
        Component(P1, ComponentPressureCv).Cv = 10;
        Component(P2, ComponentPressureKv).Kv = 20;
        Component(P3, ComponentPressureFixed).FixedPressureLoss_mHd = 3;
        PumpOf(P1, PumpFixedFlow).SetFlowRate_m3s = 0.02;
        PumpOf(P2, PumpFixedHead).SetFixedHead_FluidHead_m = 30;
        // P3's pump runs on a curve, so it appears on the curve tab with its "View/Edit" cell.
        TPump &curve = PumpOf(P3, PumpFixedSpeed);
        curve.Name = "Curve pump";
        curve.Speed_rpm = 1450;
        curve.ImpellerDiameter_m = 0.2;

        // Steel 40: 50 and 80 mm bores.
        TPipeDiameterSet sizes(4);
        // Two steel 40 rows of 50 and 80 mm bore with 5 mm walls and outer diameters 10 mm larger;
        // a diameter matching one of them takes its outer diameter and nominal size.
        for (auto [bore, nominal] : {std::pair{0.05, "DN 50"}, std::pair{0.08, "DN 80"}}) {
            TPipe row;
            row.Material = "Steel";
            row.ScheduleClass = "40";
            row.WallThickness_m = 0.005;
            row.InnerDiameter_m = bore;
            row.OuterDiameter_m = bore + 0.01;
            // bore × 1000 gives the metric size in mm: 0.05 becomes 50.
            row.NominalDiameterMetric = static_cast<int>(bore * 1000);
            row.NominalDiameterMetricString = nominal;
            row.NominalDiameterImperialString = nominal;
            sizes.AddPipeDiameterData(row);
        }
        main.PipeNominalSizeSet().AddOnPipeDiameterSetData(sizes, nullptr);
        main.PipeNominalSizeSet().AddToPipeMaterialSetData("Steel", "40", "steel40.trpi", nullptr);

        // The pump database and the scripted editor must be in place before a pump cell is
        // selected.
        main.PumpDatabaseInUse = &pumps;
        form.SetPumpEditor(&editor);
    }
    ~EditGrid() override { setUserDecimalSeparator(previous_); }

    int AddPipe(int from, int to, const char *name, const char *material, const char *schedule, double bore,
                double length)
    {
        // Returns the pipe's id, which the tests use to find its row.
        const int id = test::AddPipeBetween(main.Network, from, to);
        TPipe &pipe = Pipe(id);
        pipe.Name = name;
        pipe.Material = material;
        pipe.ScheduleClass = schedule;
        pipe.InnerDiameter_m = bore;
        // Same 5 mm wall as the size set, so outer diameter is bore + 10 mm.
        pipe.WallThickness_m = 0.005;
        pipe.OuterDiameter_m = bore + 0.01;
        pipe.Length_m = length;
        return id;
    }
    TFlowControl &Valve(int id, TControlType type)
    {
        // A count of 1 makes the pipe carry the item; the name is a letter followed by the pipe
        // name, e.g. "VMain" for P1.
        Pipe(id).FlowControlCount = 1;
        Pipe(id).FlowControl.ControlType = type;
        Pipe(id).FlowControl.Name = "V" + Pipe(id).Name;
        return Pipe(id).FlowControl;
    }
    TComponentPressure &Component(int id, TPressureType type)
    {
        Pipe(id).ComponentPressureCount = 1;
        Pipe(id).ComponentPressure.PressureType = type;
        Pipe(id).ComponentPressure.Name = "C" + Pipe(id).Name;
        return Pipe(id).ComponentPressure;
    }
    TPump &PumpOf(int id, TPumpType type)
    {
        Pipe(id).PumpCount = 1;
        Pipe(id).Pump.PumpType = type;
        Pipe(id).Pump.Name = "U" + Pipe(id).Name;
        return Pipe(id).Pump;
    }
    TPipe &Pipe(int id) { return main.Network.GetPipe(id); }
    TNode &Node(int id) { return main.Network.GetNode(id); }
    const TConfigOptions &Options() { return main.Network.ConfigOptions; }

    // Opens the grid; user acts while it is up, then "Done" closes it.
    void Open(const std::function<void(Form &)> &user)
    {
        // The form pumps pending events before it shows itself: the user
        // acts once it is up.
        bool shown = false;
        // act captures itself by reference; it stays valid because OpenForm blocks until the form
        // closes.
        std::function<void()> act = [&] {
            if (!form.isVisible()) {
                QTimer::singleShot(0, act);
                return;
            }
            shown = true;
            user(form);
            // "Done" closes the grid if the script left it open, so OpenForm returns.
            if (form.isVisible())
                form.BitBtn1->click();
        };
        QTimer::singleShot(0, act);
        form.OpenForm(main.Network);
        // False if the form never became visible and the script never ran.
        EXPECT_TRUE(shown);
    }

    static QString Cell(Form &f, int col, int row)
    {
        const QTableWidgetItem *item = f.StringGridData->item(row, col);
        // A cell without an item reads as empty text.
        return item ? item->text() : QString();
    }
    static QStringList Row(Form &f, int row)
    {
        QStringList texts;
        for (int col = 0; col < f.StringGridData->columnCount(); ++col)
            texts << Cell(f, col, row);
        return texts;
    }
    // The ids the grid lists, top to bottom.
    static std::vector<int> Listed(Form &f)
    {
        std::vector<int> ids;
        // Rows 0 and 1 hold titles and units; items start at row 2 with their id in column 0, and
        // an empty row reads as id 0.
        for (int row = 2; row < f.StringGridData->rowCount(); ++row)
            ids.push_back(Cell(f, 0, row).toInt());
        return ids;
    }
    static int RowOf(Form &f, int id)
    {
        for (int row = 2; row < f.StringGridData->rowCount(); ++row)
            if (Cell(f, 0, row).toInt() == id)
                return row;
        // A missing id fails the test but returns row 2 so the script goes on inside the grid.
        ADD_FAILURE() << "no row for id " << id;
        return 2;
    }
    static QLineEdit *Editor(Form &f)
    {
        // The grid's cell editors carry the object name "StringGridDataEditor"; only a visible one
        // is the cell being edited, since a closed editor can linger until it is deleted.
        for (QLineEdit *editor : f.StringGridData->findChildren<QLineEdit *>("StringGridDataEditor"))
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    // Selects a cell, opens its editor and types the keys over its text.
    static void Type(Form &f, int row, int col, const QString &keys)
    {
        QTableWidget *grid = f.StringGridData;
        grid->setCurrentCell(row, col);
        // Making the cell current before editing it keeps the edited cell and the selection in
        // step.
        grid->editItem(grid->item(row, col));
        QLineEdit *editor = Editor(f);
        ASSERT_NE(editor, nullptr) << "no editor on cell " << col << "," << row;
        // Selecting all makes the keys replace the cell's text.
        editor->selectAll();
        QTest::keyClicks(editor, keys);
    }
    // Further keys into the open editor.
    static void TypeMore(Form &f, const QString &keys)
    {
        QLineEdit *editor = Editor(f);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, keys);
    }
    static void EndEdit(Form &f)
    {
        if (QLineEdit *editor = Editor(f))
            QTest::keyClick(editor, Qt::Key_Return);
        // The view commits and closes the editor from its event queue.
        QCoreApplication::processEvents();
        // processEvents does not deliver deferred deletes; sending them removes the closed editor
        // so Editor finds only a live one next time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void ShowTab(Form &f, int tab) { f.TabControlForStringGrid->setCurrentIndex(tab); }
    static void Filter(Form &f, const QString &column, int criteria, const QString &value)
    {
        // setChecked does not emit clicked, so the handler is called directly; the column list's
        // popup is closed so it does not catch later clicks.
        if (!f.CheckBoxFilter->isChecked()) {
            f.CheckBoxFilter->setChecked(true);
            f.CheckBoxFilterClick();
            f.ComboBoxShowColumn->hidePopup();
        }
        // Columns are picked by their caption in the list.
        const int index = f.ComboBoxShowColumn->findText(column);
        ASSERT_GE(index, 0) << column.toStdString();
        f.ComboBoxShowColumn->setCurrentIndex(index);
        // criteria is one of the Form::Filter indexes.
        f.ComboBoxShowCriteria->setCurrentIndex(criteria);
        f.EditShowValue->setText(value);
        QTest::mouseClick(f.BitBtnShowRows, Qt::LeftButton);
    }
    // A bulk update answered Yes; then, when given, the message that follows.
    void Bulk(Form &f, const QString &column, const QString &value, const QString &then = {})
    {
        const int index = f.ComboBoxUpdateColumn->findText(column);
        ASSERT_GE(index, 0) << column.toStdString();
        f.ComboBoxUpdateColumn->setCurrentIndex(index);
        f.EditUpdateValue->setText(value);
        // The confirmation text is built from the column and value and answered Yes.
        dialogs.Expect(TDialogKind::Confirmation,
                       "Confirm update of ALL rows listed in edit grid.\r\rSet " + column + " = " + value + " ?\r",
                       DialogYes);
        // then is the message that follows the Yes, such as the refusal of an invalid value.
        if (!then.isEmpty())
            dialogs.Expect(TDialogKind::Confirmation, then);
        QTest::mouseClick(f.BitBtnUpdateRows, Qt::LeftButton);
    }
    // The text formatFixed gives a value at this many decimals, as the grid shows numbers.
    QString Fixed(int decimals, double value) const { return Q(formatFixed(decimals, value)); }

    test::TRecordingMainWindow main;
    TPumpDatabase pumps;
    TScriptedPumpEditor editor;
    test::TScriptedDialogs dialogs;
    // Declared after main, pumps, editor and dialogs, so it is built after them and destroyed
    // before them.
    Form form{main};
    int T = 0, A = 0, B = 0, E = 0, C = 0;
    int P1 = 0, P2 = 0, P3 = 0, P4 = 0;

private:
    // The separator in use before the fixture changed it.
    char previous_;
};

TEST_P(EditGrid, EveryTabListsItsItemsWithTitlesAndUnits)
{
    const QString U = "Used in Model";
    // A unit's display name, as the unit row shows it.
    const auto u = [](TUnit unit) { return Q(unitName(unit)); };
    const TConfigOptions &o = Options();
    // Tab index, tab caption, export sheet title, title row, unit row and the ids listed, top to
    // bottom.
    const struct {
        int Tab;
        const char *Caption;
        const char *Sheet;
        QStringList Titles;
        QStringList Units;
        std::vector<int> Ids;
    } tabs[] = {
        {Form::TabPipes, "Pipes", "TRZ - Pipe Data",
         {"Pipe Id", "Pipe Name", "Nom. Size", "Material", "Sch / Class", "Diameter", "Roughness", "Length",
          "Pipe Notes"},
         {"", "", "", "", "", u(o.UnitOfDiameter), u(o.UnitOfRoughness), u(o.UnitOfLength), ""},
         {P1, P2, P3, P4}},
        {Form::TabTanks, "Tanks", "TRZ - Tank Data",
         {"Id", "Node Type", "Node Name", "Elevation", "Liquid Level", "Surface Press.", "Node Notes"},
         {"", "", "", u(o.UnitOfElevation), u(o.UnitOfLiquidLevel), u(o.UnitOfSurfacePressure), ""},
         {T}},
        {Form::TabEndPressures, "End Pressures", "TRZ - End Pressure Data",
         {"Node Id", "Node Type", "Node Name", "Elevation", "End Pressure", "Node Notes"},
         {"", "", "", u(o.UnitOfElevation), u(o.UnitOfSurfacePressure), ""},
         {E}},
        {Form::TabNodes, "Nodes", "TRZ - Join Points Data",
         {"Node Id", "Node Type", "Node Name", "Elevation", "In Flow Demand", "Out Flow Demand", "Node Notes"},
         {"", "", "", u(o.UnitOfElevation), u(o.UnitOfFlow), u(o.UnitOfFlow), ""},
         {A, B, C}},
        {Form::TabFCVs, "FCVs", "TRZ - Flow Control Valve Data",
         {"Pipe Id", "Pipe Name", "Nom. Size", "Diameter", "FCV Name", "Flow Rate", "Mass Flow", ""},
         {"", "", "", u(o.UnitOfDiameter), "", u(o.UnitOfFlow), u(o.UnitOfMassFlow), U},
         {P1}},
        {Form::TabPRVs, "PRVs", "TRZ - PRV Data",
         {"Pipe Id", "Pipe Name", "Nom. Size", "Diameter", "PRV Name", "PRV Pressure", ""},
         {"", "", "", u(o.UnitOfDiameter), "", u(o.UnitOfSurfacePressure), U},
         {P2}},
        {Form::TabBPVs, "BPVs", "TRZ - BPV Data",
         {"Pipe Id", "Pipe Name", "Nom. Size", "Diameter", "BPV Name", "BPV Pressure", ""},
         {"", "", "", u(o.UnitOfDiameter), "", u(o.UnitOfSurfacePressure), U},
         {P3}},
        {Form::TabCvValues, "Cv Values", "TRZ - Cv Data",
         {"Pipe Id", "Pipe Name", "Nom. Size", "Diameter", "Component Name", "Cv", ""},
         {"", "", "", u(o.UnitOfDiameter), "", "", U},
         {P1}},
        {Form::TabKvValues, "Kv Values", "TRZ - Kv Data",
         {"Pipe Id", "Pipe Name", "Nom. Size", "Diameter", "Component Name", "Kv", ""},
         {"", "", "", u(o.UnitOfDiameter), "", "", U},
         {P2}},
        {Form::TabFixedLosses, "Fixed Losses", "TRZ - Fixed Loss Data",
         {"Pipe Id", "Pipe Name", "Nom. Size", "Diameter", "Component Name", "Fixed Loss", ""},
         {"", "", "", u(o.UnitOfDiameter), "", u(o.UnitOfPressureLoss), U},
         {P3}},
        {Form::TabPumpsFixedFlow, "Pumps (Fixed Flow)", "TRZ - Pumps with Fixed Flow",
         {"Pipe Id", "Pipe Name", "Nom. Size", "Diameter", "Pump Name", "Fixed Flow", "Mass Flow", ""},
         {"", "", "", u(o.UnitOfDiameter), "", u(o.UnitOfFlow), u(o.UnitOfMassFlow), U},
         {P1}},
        {Form::TabPumpsFixedHead, "Pumps (Fixed Head)", "TRZ - Pumps with Fixed Head",
         {"Pipe Id", "Pipe Name", "Nom. Size", "Diameter", "Pump Name", "Pump Fixed Head", ""},
         {"", "", "", u(o.UnitOfDiameter), "", u(o.UnitOfPressureLoss), U},
         {P2}},
        {Form::TabPumpsCurve, "Pumps (Curve)", "TRZ - Pumps with Flow Curve",
         {"Pipe Id", "Pipe Name", "Nom. Size", "Diameter", "Pump Name", "Speed", "Imp. Diam.", "Curve", ""},
         {"", "", "", u(o.UnitOfDiameter), "", "Rpm", u(o.UnitOfDiameter), "", U},
         {P3}},
    };
    Open([&](Form &f) {
        ASSERT_EQ(f.TabControlForStringGrid->count(), Form::TabCount);
        EXPECT_EQ(f.windowTitle(), "Edit Grid - Sheet View");
        EXPECT_EQ(f.TabControlForStringGrid->currentIndex(), Form::TabPipes);
        EXPECT_FALSE(f.CheckBoxFilter->isChecked());
        EXPECT_FALSE(f.BitBtnShowRows->isEnabled());
        // T is a tank and E an end pressure, so the nodes tab lists only A, B and C; P4 carries no
        // item and shows only on the pipes tab.
        for (const auto &t : tabs) {
            ShowTab(f, t.Tab);
            EXPECT_EQ(f.TabControlForStringGrid->tabText(t.Tab), t.Caption);
            EXPECT_EQ(Form::SheetTitle(t.Tab), t.Sheet);
            EXPECT_EQ(Row(f, 0), t.Titles) << t.Caption;
            EXPECT_EQ(Row(f, 1), t.Units) << t.Caption;
            EXPECT_EQ(Listed(f), t.Ids) << t.Caption;
            // Every tab starts with "equals" as its filter criterion.
            EXPECT_EQ(f.ComboBoxShowCriteria->currentText(), "equals");
        }
        ShowTab(f, Form::TabFCVs);
        // P1's valve row: diameter 0.08 m shown as 80 in the unit row's unit, flow 0.01, mass flow
        // 0.01 × 1000 = 10, and in use.
        EXPECT_EQ(Row(f, 2), (QStringList{QString::number(P1), "Main", "", Fixed(3, 80), "VMain",
                                          Fixed(4, 0.01), Fixed(4, 10), "Yes"}));
        // The FCV tab offers four columns for bulk update, the last being "Used in Model".
        EXPECT_EQ(f.ComboBoxUpdateColumn->count(), 4);
        EXPECT_EQ(f.ComboBoxUpdateColumn->itemText(3), "Used in Model");
        ShowTab(f, Form::TabPumpsCurve);
        // The curve column shows a link text in place of values.
        EXPECT_EQ(Cell(f, 7, 2), "View/Edit");
        // The show-column list names this column "Impeller Diam", not the title row's "Imp.
        // Diam.".
        EXPECT_EQ(f.ComboBoxShowColumn->itemText(6), "Impeller Diam");
    });
}

TEST_P(EditGrid, FilterKeepsTheRowsThatMatch)
{
    const struct {
        const char *Column;
        int Criteria;
        const char *Value;
        std::vector<int> Kept;
    } cases[] = {
        {"Diameter", Form::FilterLessThan, "100", {P1, P4}},
        {"Diameter", Form::FilterMoreThan, "80", {P2, P3}},
        {"Diameter", Form::FilterEquals, "100", {P2}},
        {"Length", Form::FilterMoreThan, "150", {P2, P3}},
        {"Material/Sch", Form::FilterStartsWith, "steel/", {P1, P2, P4}},
        {"Material/Sch", Form::FilterStartsWith, "Steel / 8", {P4}},
        {"Pipe Name", Form::FilterEquals, "riser", {P2}},
        {"Pipe Name", Form::FilterEquals, "rise", {}},
        {"Pipe Name", Form::FilterStartsWith, "S", {P4}},
    };
    // Diameters are 80, 100, 150 and 50 mm: "less than 100" keeps P1 and P4 and "more than 80"
    // keeps P2 and P3, so comparisons are strict. Names compare without regard to case, and
    // "equals" needs the whole name. Per these cases, Material/Sch prefixes match without regard
    // to case or the spaces around the slash.
    Open([&](Form &f) {
        for (const auto &c : cases) {
            Filter(f, c.Column, c.Criteria, c.Value);
            EXPECT_EQ(Listed(f), c.Kept) << c.Column << " " << c.Criteria << " " << c.Value;
        }
        // Unticking lists every row again.
        f.CheckBoxFilter->click();
        EXPECT_EQ(Listed(f), (std::vector<int>{P1, P2, P3, P4}));
        // With the filter off its value box is disabled.
        EXPECT_FALSE(f.EditShowValue->isEnabled());
    });
}

// Signed numbers filter by their values, and a bulk update that follows
// writes to the rows listed and no others.
TEST_P(EditGrid, FilterComparesSignedNumbersAndUpdatesOnlyTheListedRows)
{
    // Elevations are set through the grid's unit so that typed values compare with what is shown:
    // A −10, B −2, C 3.
    const TUnit unit = Options().UnitOfElevation;
    Node(A).Elevation_m = convertUnit(unit, unt_m, -10);
    Node(B).Elevation_m = convertUnit(unit, unt_m, -2);
    Node(C).Elevation_m = convertUnit(unit, unt_m, 3);
    const struct {
        int Criteria;
        const char *Value;
        std::vector<int> Kept;
    } cases[] = {
        {Form::FilterLessThan, "-5", {A}},
        {Form::FilterMoreThan, "-5", {B, C}},
        {Form::FilterLessThan, "-2", {A}},
        {Form::FilterMoreThan, "2", {C}},
        {Form::FilterEquals, "-2", {B}},
        {Form::FilterEquals, "2", {}},
    };
    // −5 as "less than" keeps only A and as "more than" keeps B and C; "less than −2" excludes B
    // itself; "equals −2" finds B while "equals 2" finds none, so the sign is part of the value.
    Open([&](Form &f) {
        ShowTab(f, Form::TabNodes);
        for (const auto &c : cases) {
            Filter(f, "Elevation", c.Criteria, c.Value);
            EXPECT_EQ(Listed(f), c.Kept) << c.Criteria << " " << c.Value;
        }
        // Filtering to A alone first shows that B and C, not listed, keep their elevations.
        Filter(f, "Elevation", Form::FilterLessThan, "-5");
        Bulk(f, "Elevation", "-20");
    });
    EXPECT_NEAR(Node(A).Elevation_m, convertUnit(unit, unt_m, -20), 1e-9);
    EXPECT_NEAR(Node(B).Elevation_m, convertUnit(unit, unt_m, -2), 1e-9);
    EXPECT_NEAR(Node(C).Elevation_m, convertUnit(unit, unt_m, 3), 1e-9);
}

TEST_P(EditGrid, CellEditsWriteAsTheUserTypes)
{
    // The BPV is gone: its tab has only the empty row.
    Pipe(P3).FlowControlCount = 0;
    // The BPV tab now has no item, which the last block below relies on.
    Open([&](Form &f) {
        // A diameter on "PRVs": bore, outer diameter and nominal size.
        ShowTab(f, Form::TabPRVs);
        // Diameters are shown in mm here: "50" is 0.05 m, matching the steel 40 row of P2's
        // material, so outer diameter 0.06 and "DN 50" come from that row.
        Type(f, 2, 3, "50");
        EXPECT_DOUBLE_EQ(Pipe(P2).InnerDiameter_m, 0.05);
        EXPECT_DOUBLE_EQ(Pipe(P2).OuterDiameter_m, 0.06);
        EXPECT_EQ(Cell(f, 2, 2), "DN 50");
        EXPECT_EQ(Pipe(P2).NominalDiameterMetricString, "DN 50");
        // A cell edit marks the network changed at once.
        EXPECT_TRUE(main.States.SystemUpdatedSinceLoad);
        EndEdit(f);

        // A tank below a perfect vacuum is raised to it, with the message.
        ShowTab(f, Form::TabTanks);
        dialogs.Expect(TDialogKind::Information, VacuumMessage);
        // −2 bar g is below 0 bar absolute; −1.01325 is stored and the cell shows it in the
        // column's unit.
        Type(f, 2, 5, "-2");
        EXPECT_DOUBLE_EQ(Node(T).Surface_Pressure_Bar_g, -1.01325);
        EXPECT_EQ(Cell(f, 5, 2), Q(convertPressureAndFormat(unt_Bar_G, Options().UnitOfSurfacePressure, -1.01325,
                                                            1.01325, 1000)));
        EndEdit(f);

        // A lone "-" in an elevation waits for the digits.
        ShowTab(f, Form::TabNodes);
        // Elevation takes a sign, so a lone "-" brings no message yet.
        Type(f, RowOf(f, B), 3, "-");
        EXPECT_TRUE(dialogs.AllShown());
        // The next key completes −7, written at once.
        TypeMore(f, "7");
        EXPECT_DOUBLE_EQ(Node(B).Elevation_m, -7);
        EndEdit(f);

        // ... but not in a length; a later bad key refuses the whole entry:
        // the pipe gets back the length it had before the "2".
        ShowTab(f, Form::TabPipes);
        dialogs.Expect(TDialogKind::Confirmation, InvalidCellValue);
        // Length takes no sign, so the "-" is refused on the first key.
        Type(f, RowOf(f, P1), 7, "-");
        EXPECT_EQ(Cell(f, 7, RowOf(f, P1)), Fixed(3, 100));
        EXPECT_DOUBLE_EQ(Pipe(P1).Length_m, 100);
        EndEdit(f);
        dialogs.Expect(TDialogKind::Confirmation, InvalidCellValue);
        Type(f, RowOf(f, P1), 7, "2x");
        EXPECT_DOUBLE_EQ(Pipe(P1).Length_m, 100);
        EXPECT_EQ(Cell(f, 7, RowOf(f, P1)), Fixed(3, 100));
        EndEdit(f);

        // Names are cut to 20 characters; the nominal size is not editable.
        Type(f, RowOf(f, P4), 1, "A spur pipe with a long name");
        // The first 20 characters are kept.
        EXPECT_EQ(Pipe(P4).Name, "A spur pipe with a l");
        EndEdit(f);
        // Typing into the nominal size cell changes nothing.
        Type(f, RowOf(f, P4), 2, "9");
        EXPECT_EQ(Cell(f, 2, RowOf(f, P4)), "");
        EndEdit(f);
        Type(f, RowOf(f, P4), 8, "Check wall");
        // Notes are stored as a list of lines.
        EXPECT_EQ(Pipe(P4).Notes, std::vector<std::string>{"Check wall"});
        EndEdit(f);

        // "Used in Model": "n" turns the valve off; a stray letter goes back.
        ShowTab(f, Form::TabFCVs);
        // Per these cases the first letter decides: "n" sets No, "T" sets Yes, and a stray "q"
        // leaves the value as it was.
        Type(f, 2, 7, "n");
        EXPECT_FALSE(Pipe(P1).FlowControlUseInCalc);
        EXPECT_EQ(Cell(f, 7, 2), "No (Not In Use)");
        EndEdit(f);
        Type(f, 2, 7, "q");
        EXPECT_FALSE(Pipe(P1).FlowControlUseInCalc);
        EXPECT_EQ(Cell(f, 7, 2), "No (Not In Use)");
        EndEdit(f);
        Type(f, 2, 7, "T");
        EXPECT_TRUE(Pipe(P1).FlowControlUseInCalc);
        EXPECT_EQ(Cell(f, 7, 2), "Yes");
        EndEdit(f);

        // A flow rate writes the valve and the mass-flow cell of its row.
        Type(f, 2, 5, "0" + QString(QChar::fromLatin1(GetParam())) + "05");
        EXPECT_EQ(Pipe(P1).FlowControl.FlowControlFlowType, VolumeFlow);
        EXPECT_DOUBLE_EQ(Pipe(P1).FlowControl.FlowControl_m3s, 0.05);
        EXPECT_EQ(Cell(f, 6, 2), Fixed(4, 50));
        EndEdit(f);

        // Switching tabs leaves no cell highlighted.
        ShowTab(f, Form::TabNodes);
        EXPECT_FALSE(f.StringGridData->currentIndex().isValid());

        // A demand held as mass flow becomes a volume flow, the other forms
        // derived again.
        Node(A).JointDemandUseFlowType = MassFlow;
        Node(A).JointDischarge_kgs = 5;
        Node(A).JointDischarge_m3s = 0.005;
        // 0.02 m³/s sets supply to 20 kg/s, and the demand becomes a volume flow while the
        // discharge keeps its 5 kg/s.
        Type(f, RowOf(f, A), 4, "0" + QString(QChar::fromLatin1(GetParam())) + "02");
        EXPECT_EQ(Node(A).JointDemandUseFlowType, VolumeFlow);
        EXPECT_DOUBLE_EQ(Node(A).JointSupply_m3s, 0.02);
        EXPECT_DOUBLE_EQ(Node(A).JointSupply_kgs, 20);
        EXPECT_DOUBLE_EQ(Node(A).JointDischarge_kgs, 5);
        EndEdit(f);

        // A pump's fixed flow writes both flows and the mass-flow cell.
        ShowTab(f, Form::TabPumpsFixedFlow);
        // 0.03 m³/s gives 30 kg/s in both the pump and its mass-flow cell.
        Type(f, 2, 5, "0" + QString(QChar::fromLatin1(GetParam())) + "03");
        EXPECT_DOUBLE_EQ(Pipe(P1).Pump.SetFlowRate_m3s, 0.03);
        EXPECT_DOUBLE_EQ(Pipe(P1).Pump.SetFlowRate_kgs, 30);
        EXPECT_EQ(Cell(f, 6, 2), Fixed(4, 30));
        EndEdit(f);

        // A row without an item.
        ShowTab(f, Form::TabBPVs);
        // Titles, units and one empty row.
        ASSERT_EQ(f.StringGridData->rowCount(), 3);
        dialogs.Expect(TDialogKind::Confirmation, "This cell cannot be edited.");
        // Typing into an empty row is refused with a message and writes nothing.
        Type(f, 2, 4, "x");
        EXPECT_EQ(Cell(f, 4, 2), "");
        EndEdit(f);
    });
}

// Message boxes as on screen: a modal window that takes the focus (which
// closes and destroys the cell editor) and runs its own event loop until
// answered with OK.
void AnswerInBoxesOnScreen(test::TScriptedDialogs &dialogs)
{
    // Replaces the scripted answer with a real box parented like the request, so focus moves as it
    // does on screen.
    dialogs.OnMessageBox = [](const TMessageBoxRequest &request) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("TRZ"), request.Text, QMessageBox::Ok,
                        request.Parent);
        // answer polls once per turn of the box's loop until the box is active, and gives up after
        // 200 turns so a box that never activates cannot hang the test.
        int waits = 0;
        std::function<void()> answer = [&] {
            if (box.isActiveWindow() || ++waits > 200)
                box.accept();
            else
                QTimer::singleShot(0, &box, answer);
        };
        // With the box as context, the timer is dropped if the box is gone before it fires.
        QTimer::singleShot(0, &box, answer);
        box.exec();
        // Delivers the deletion of the cell editor that the box's focus closed, before control
        // returns to the grid.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
}

// Counts the warnings Qt gives while it lives.
class TQtWarnings {
public:
    // Installs the handler and keeps the one it replaced, restoring it on destruction; lifetimes
    // must nest for that to unwind correctly.
    TQtWarnings() { previous_ = qInstallMessageHandler(&TQtWarnings::handle); }
    ~TQtWarnings() { qInstallMessageHandler(previous_); }
    // Static, so it is shared by all instances and must be cleared before use.
    static inline QStringList Seen;

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        // Debug and info messages are skipped; warnings and worse are recorded.
        if (type != QtDebugMsg && type != QtInfoMsg)
            Seen << text;
    }
    QtMessageHandler previous_ = nullptr;
};

// Wrong keys typed into number cells while the message is answered on
// screen: the cell goes back to its value, nothing is written and the grid
// keeps working, down to "Done".
TEST_P(EditGrid, WrongKeysAnsweredOnScreenPutTheCellBack)
{
    AnswerInBoxesOnScreen(dialogs);
    // Cleared before the handler goes in, so only this test's warnings are counted.
    TQtWarnings::Seen.clear();
    TQtWarnings warnings;
    struct Case {
        int Tab;
        int Col;
        int Id;
        const char *Keys;
        std::function<double()> Held;
    };
    const std::vector<Case> cases = {
        {Form::TabPipes, 5, P1, "abc", [&] { return Pipe(P1).InnerDiameter_m; }},
        {Form::TabPipes, 7, P2, "2x", [&] { return Pipe(P2).Length_m; }},
        {Form::TabPipes, 6, P3, "-", [&] { return Pipe(P3).InnerRoughness_m; }},
        {Form::TabNodes, 3, B, "abc", [&] { return Node(B).Elevation_m; }},
        {Form::TabPRVs, 3, P2, "abc", [&] { return Pipe(P2).InnerDiameter_m; }},
        {Form::TabFCVs, 5, P1, "q", [&] { return Pipe(P1).FlowControl.FlowControl_m3s; }},
        {Form::TabPumpsFixedHead, 5, P2, "abc", [&] { return Pipe(P2).Pump.SetFixedHead_FluidHead_m; }},
        // Refused when the editor closes on an unfinished number.
        {Form::TabPipes, 7, P3, "1e", [&] { return Pipe(P3).Length_m; }},
        {Form::TabNodes, 3, C, "-", [&] { return Node(C).Elevation_m; }},
    };
    Open([&](Form &f) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string("tab ") + std::to_string(c.Tab) + " column " + std::to_string(c.Col));
            ShowTab(f, c.Tab);
            // The pipes and nodes tabs list several items, so the row is found by id; the other
            // tabs list one item at row 2.
            const int row = c.Tab == Form::TabPipes || c.Tab == Form::TabNodes ? RowOf(f, c.Id) : 2;
            const QString before = Cell(f, c.Col, row);
            const double held = c.Held();
            // "2x" writes the 2 first; the x refuses the whole entry.
            dialogs.Expect(TDialogKind::Confirmation, InvalidCellValue);
            Type(f, row, c.Col, c.Keys);
            EndEdit(f);
            // With boxes on screen the message can come after EndEdit returns; waits up to two
            // seconds for it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.AllShown(); }, 2000));
            EXPECT_EQ(Cell(f, c.Col, row), before);
            EXPECT_DOUBLE_EQ(c.Held(), held);
            // The same cell takes a good value afterwards.
            Type(f, row, c.Col, "7");
            EXPECT_EQ(Cell(f, c.Col, row), "7");
            EndEdit(f);
        }
        // A pressure below a perfect vacuum gives its message on screen too.
        ShowTab(f, Form::TabTanks);
        dialogs.Expect(TDialogKind::Information, VacuumMessage);
        Type(f, 2, 5, "-2");
        EndEdit(f);
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_DOUBLE_EQ(Node(T).Surface_Pressure_Bar_g, -1.01325);
    });
    // The first case's final "7" went into P1's diameter column in mm: 7 mm is 0.007 m.
    EXPECT_EQ(Pipe(P1).InnerDiameter_m, 0.007);
    // No Qt warning containing "invalid type" may be logged; all warnings seen are printed on
    // failure.
    EXPECT_TRUE(TQtWarnings::Seen.filter("invalid type").isEmpty()) << TQtWarnings::Seen.join('\n').toStdString();
}

// A number typed into a cell is stored as meant, or refused as a whole
// ("1e3" is neither 1 then 3 nor a thousand: the cells, like the number
// boxes, take plain digits only): the message, the
// item back to the value it held before the entry, and the cell showing
// it. Keys typed after a refusal do not carry on into the restored text.
TEST_P(EditGrid, TypedNumbersAreStoredAsMeantOrRefusedWhole)
{
    const QString sep(QChar::fromLatin1(GetParam()));
    // The separator not in use, which cells must refuse.
    const QString other = sep == "." ? "," : ".";
    const struct {
        int Tab;
        int Col;
        QString Keys;
        bool Refused;
        double Stored; // in the column's unit, when not refused
    } cases[] = {
        {Form::TabPipes, 7, "1e3", true, 0},
        {Form::TabPipes, 7, "1" + sep + "5E-2", true, 0},
        {Form::TabPipes, 7, "-5", true, 0},
        {Form::TabPipes, 7, "", true, 0},
        {Form::TabPipes, 7, "abc", true, 0},
        {Form::TabPipes, 7, "1e", true, 0},
        {Form::TabPipes, 7, "2x", true, 0},
        // The other separator is never guessed at: "2,000" under a point may
        // mean two thousand, and is not stored as 2.
        {Form::TabPipes, 7, "2" + other + "000", true, 0},
        {Form::TabPipes, 7, "3" + other + "5", true, 0},
        {Form::TabPipes, 7, "3" + sep + "5", false, 3.5},
        {Form::TabNodes, 3, "-5", false, -5},
        {Form::TabNodes, 3, "-2e1", true, 0},
        {Form::TabNodes, 3, "-2", false, -2},
        // Pasted ("^"): judged as a whole as typed text is.
        {Form::TabPipes, 7, "^1e3", true, 0},
        {Form::TabNodes, 3, "^-2e1", true, 0},
        {Form::TabPipes, 7, "^3" + sep + "5", false, 3.5},
        {Form::TabNodes, 3, "-", true, 0},
        {Form::TabNodes, 4, "-5", true, 0},
    };
    Open([&](Form &f) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::to_string(c.Tab) + "/" + std::to_string(c.Col) + " " + c.Keys.toStdString());
            // Reset every case so each starts from length 100, elevation 4 and supply 0.003.
            Pipe(P1).Length_m = 100;
            Node(B).Elevation_m = 4;
            Node(B).JointSupply_m3s = 0.003;
            // Through another tab, so that the grid is filled again.
            ShowTab(f, Form::TabTanks);
            ShowTab(f, c.Tab);
            const bool pipes = c.Tab == Form::TabPipes;
            const int row = RowOf(f, pipes ? P1 : B);
            const QString before = Cell(f, c.Col, row);
            // Reads the stored value in the column's unit; the supply column is compared as stored
            // in m³/s.
            const auto held = [&] {
                return pipes ? convertUnit(unt_m, Options().UnitOfLength, Pipe(P1).Length_m)
                       : c.Col == 3 ? convertUnit(unt_m, Options().UnitOfElevation, Node(B).Elevation_m)
                                    : Node(B).JointSupply_m3s;
            };
            const double heldBefore = held();
            if (c.Refused)
                dialogs.Expect(TDialogKind::Confirmation, InvalidCellValue);
            // The empty case: the editor is opened with no keys and emptied with Backspace.
            if (c.Keys.isEmpty()) {
                Type(f, row, c.Col, "");
                QTest::keyClick(Editor(f), Qt::Key_Backspace);
            } else if (c.Keys.startsWith('^')) {
                Type(f, row, c.Col, "");
                QApplication::clipboard()->setText(c.Keys.mid(1));
                QTest::keySequence(Editor(f), QKeySequence::Paste);
            } else {
                Type(f, row, c.Col, c.Keys);
            }
            EndEdit(f);
            // A refusal on closing the editor speaks once the editor is gone.
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.AllShown(); }, 2000));
            if (c.Refused) {
                // On refusal both the stored value and the cell's text are as before.
                EXPECT_DOUBLE_EQ(held(), heldBefore);
                EXPECT_EQ(Cell(f, c.Col, row), before);
            } else {
                EXPECT_NEAR(held(), c.Stored, 1e-12);
            }
        }
    });
}

TEST_P(EditGrid, BulkUpdatesSetAColumnOfEveryListedRow)
{
    // Starts off so that "t" has to turn it on.
    Pipe(P1).FlowControlUseInCalc = false;
    // The pump's own display unit is inch, yet the update below reads 250 in the column's unit,
    // mm, giving 0.25 m.
    Pipe(P3).Pump.ImpellerDiameterDisplayUnit = unt_inch;
    Open([&](Form &f) {
        ShowTab(f, Form::TabFCVs);
        // Per these calls "t" and "Y" mean yes and "No" means no.
        Bulk(f, "Used in Model", "t");
        EXPECT_TRUE(Pipe(P1).FlowControlUseInCalc);
        Bulk(f, "Used in Model", "No");
        EXPECT_FALSE(Pipe(P1).FlowControlUseInCalc);
        Bulk(f, "Used in Model", "Y");
        EXPECT_TRUE(Pipe(P1).FlowControlUseInCalc);
        EXPECT_EQ(Cell(f, 7, 2), "Yes");
        // An answer that is neither yes nor no changes nothing.
        Bulk(f, "Used in Model", "maybe",
             "Update column Used in Model = maybe is not valid.\r\rPlease correct the value and try again.\r");
        EXPECT_TRUE(Pipe(P1).FlowControlUseInCalc);

        ShowTab(f, Form::TabEndPressures);
        // Applies to E, the only end pressure, shown to three decimals.
        Bulk(f, "Elevation", "-3");
        EXPECT_DOUBLE_EQ(Node(E).Elevation_m, -3);
        EXPECT_EQ(Cell(f, 3, 2), Fixed(3, -3));

        ShowTab(f, Form::TabPipes);
        // A zero diameter is refused, and every pipe keeps its bore.
        Bulk(f, "Diameter", "0", "Update column Diameter = 0 is not valid.\r\rPlease correct the value and try again.\r");
        EXPECT_DOUBLE_EQ(Pipe(P1).InnerDiameter_m, 0.08);
        EXPECT_DOUBLE_EQ(Pipe(P3).InnerDiameter_m, 0.15);

        // Only the listed rows change, and the filter is applied again.
        Filter(f, "Material/Sch", Form::FilterStartsWith, "steel/40");
        // 50 mm matches the steel 40 row, so P1 and P2 also get outer diameter 0.06 and "DN 50";
        // P4 already had 0.05 and P3 is not listed.
        Bulk(f, "Diameter", "50");
        // After the update the filter still lists only P1 and P2.
        EXPECT_EQ(Listed(f), (std::vector<int>{P1, P2}));
        for (int id : {P1, P2}) {
            EXPECT_DOUBLE_EQ(Pipe(id).InnerDiameter_m, 0.05);
            // The outer diameter and nominal size follow, as in a cell.
            EXPECT_DOUBLE_EQ(Pipe(id).OuterDiameter_m, 0.06);
            EXPECT_EQ(Pipe(id).NominalDiameterMetricString, "DN 50");
        }
        EXPECT_DOUBLE_EQ(Pipe(P4).InnerDiameter_m, 0.05);
        EXPECT_DOUBLE_EQ(Pipe(P3).InnerDiameter_m, 0.15);
        // Row 2 is P1 in the filtered list.
        EXPECT_EQ(Cell(f, 2, 2), "DN 50");

        // The impeller diameter is read in the column's unit.
        ShowTab(f, Form::TabPumpsCurve);
        Bulk(f, "Impeller Diam", "250");
        EXPECT_DOUBLE_EQ(Pipe(P3).Pump.ImpellerDiameter_m, 0.25);
        EXPECT_TRUE(main.States.SystemUpdatedSinceLoad);
    });
}

// The update value is read as the person meant it, exponent notation and a
// sign where the column takes one included, or refused whole: nothing of it
// is stored then.
TEST_P(EditGrid, BulkUpdateReadsTheTypedValueAsMeantOrRefusesIt)
{
    const QString sep(QChar::fromLatin1(GetParam()));
    const QString other = sep == "." ? "," : ".";
    // Unlike a cell, the update box accepts exponents: "1e3" is 1000, "1.5E-2" 0.015 and "-2E1"
    // −20. Signs are still refused where the column takes none, and so is the other separator.
    const struct {
        int Tab;
        QString Column;
        QString Keys;
        bool Refused;
        double Stored; // in the column's unit, when not refused
    } cases[] = {
        {Form::TabPipes, "Length", "1e3", false, 1000},
        {Form::TabPipes, "Length", "1" + sep + "5E-2", false, 0.015},
        {Form::TabPipes, "Length", "-5", true, 0},
        {Form::TabPipes, "Length", "", true, 0},
        {Form::TabPipes, "Length", "abc", true, 0},
        {Form::TabPipes, "Length", "2" + other + "000", true, 0},
        {Form::TabPipes, "Length", "3" + other + "5", true, 0},
        {Form::TabPipes, "Length", "3" + sep + "5", false, 3.5},
        {Form::TabNodes, "Elevation", "-5", false, -5},
        {Form::TabNodes, "Elevation", "-2E1", false, -20},
    };
    Open([&](Form &f) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.Column.toStdString() + " " + c.Keys.toStdString());
            Pipe(P1).Length_m = 100;
            Node(B).Elevation_m = 4;
            ShowTab(f, Form::TabTanks);
            ShowTab(f, c.Tab);
            const bool pipes = c.Tab == Form::TabPipes;
            const auto held = [&] {
                return pipes ? convertUnit(unt_m, Options().UnitOfLength, Pipe(P1).Length_m)
                             : convertUnit(unt_m, Options().UnitOfElevation, Node(B).Elevation_m);
            };
            const double heldBefore = held();
            const int index = f.ComboBoxUpdateColumn->findText(c.Column);
            ASSERT_GE(index, 0);
            f.ComboBoxUpdateColumn->setCurrentIndex(index);
            // Focus and clear first, so keyClicks types into an empty box.
            f.EditUpdateValue->setFocus();
            f.EditUpdateValue->clear();
            QTest::keyClicks(f.EditUpdateValue, c.Keys);
            dialogs.Expect(TDialogKind::Confirmation,
                           "Confirm update of ALL rows listed in edit grid.\r\rSet " + c.Column + " = " + c.Keys +
                               " ?\r",
                           DialogYes);
            // Even a refused value first gets the Yes confirmation, then the refusal.
            if (c.Refused)
                dialogs.Expect(TDialogKind::Confirmation, "Update column " + c.Column + " = " + c.Keys +
                                                              " is not valid.\r\rPlease correct the value and try "
                                                              "again.\r");
            QTest::mouseClick(f.BitBtnUpdateRows, Qt::LeftButton);
            EXPECT_TRUE(dialogs.AllShown());
            if (c.Refused)
                EXPECT_DOUBLE_EQ(held(), heldBefore);
            else
                EXPECT_NEAR(held(), c.Stored, 1e-9);
        }
    });
}

TEST_P(EditGrid, SelectingARowHighlightsItsItemAndKeepsEditsUnsaved)
{
    // The scripted editor will ask for a delete, which the grid must refuse.
    editor.AskDelete = true;
    Open([&](Form &f) {
        ShowTab(f, Form::TabNodes);
        // Cleared so only calls made by the selection below are compared.
        main.Calls.clear();
        // Selecting a cell in B's row selects node B in the main window, clears the pipe selection
        // and refreshes the screen.
        f.StringGridData->setCurrentCell(RowOf(f, B), 2);
        EXPECT_EQ(main.States.CurrentNodeIdSelected, B);
        EXPECT_EQ(main.States.CurrentPipeIdSelected, 0);
        EXPECT_EQ(main.Calls, (std::vector<std::string>{"ClearNetworkStates", "RefreshScreen(true)"}));
        // ToolButton1 zooms to the selected node.
        QTest::mouseClick(f.ToolButton1, Qt::LeftButton);
        EXPECT_EQ(main.Calls.back(), "ZoomtoNodeBottomOfScreen");
        // Selection alone does not mark the network changed.
        EXPECT_FALSE(main.States.SystemUpdatedSinceLoad);

        // An edit stays unsaved across the next selection's reset.
        Type(f, RowOf(f, B), 2, "Bend");
        EndEdit(f);
        EXPECT_EQ(Node(B).Name, "Bend");
        // Selecting C resets the network states, yet the edit's changed flag stays set.
        f.StringGridData->setCurrentCell(RowOf(f, C), 2);
        EXPECT_TRUE(main.States.SystemUpdatedSinceLoad);
        EXPECT_EQ(main.States.CurrentNodeIdSelected, C);

        // "View/Edit" opens the pump data editor; a delete is refused.
        ShowTab(f, Form::TabPumpsCurve);
        // Switching tabs clears the node selection.
        EXPECT_EQ(main.States.CurrentNodeIdSelected, 0);
        dialogs.Expect(TDialogKind::Confirmation,
                       "Pump cannot be deleted when editing network data via the Edit Grid.");
        // The curve column opens the pump editor for P3 in edit mode; the rename is kept and the
        // delete is refused with a message.
        f.StringGridData->setCurrentCell(2, 7);
        EXPECT_EQ(editor.Openings, std::vector<int>{P3});
        EXPECT_EQ(editor.ResultsModes, std::vector<bool>{false});
        EXPECT_EQ(Pipe(P3).PumpCount, 1);
        EXPECT_EQ(Pipe(P3).Pump.Name, "Edited");
        EXPECT_EQ(main.States.CurrentPipeIdSelected, P3);
        QTest::mouseClick(f.ToolButton1, Qt::LeftButton);
        EXPECT_EQ(main.Calls.back(), "ZoomtoPipeBottomOfScreen");
        // Another column of the row opens nothing.
        f.StringGridData->setCurrentCell(2, 6);
        EXPECT_EQ(editor.Openings.size(), 1u);
    });
}

TEST_P(EditGrid, UnitsMenuConvertsTheDisplayUnits)
{
    // The confirmation texts must match the form's exactly, built from the same unit summaries.
    const QString imperial = "Change To Imperial Units\r\rThe Units will be set as follows: \r\r" +
                             Q(unitsSummaryImperial(PressureGage)) +
                             "\r\rAll existing values will be converted to the new units.\r\rDo you wish to proceed?";
    const QString metric = "Change To Metric Units\r\rThe Units will be set as follows: \r\r" +
                           Q(unitsSummaryMetric(PressureGage)) +
                           "\r\rAll existing values will be converted to the new units.\r\rDo you wish to proceed?";
    // Stands in for the config form: sets the length unit to mm and reports OK; results mode must
    // be off.
    main.OnOpenConfigForm = [](TConfigTabs, TConfigOptions &options, TNetwork &, bool resultsMode, bool) {
        EXPECT_FALSE(resultsMode);
        options.UnitOfLength = unt_mm;
        return true;
    };
    Open([&](Form &f) {
        dialogs.Expect(TDialogKind::Confirmation, imperial, DialogYes);
        // Answering Yes switches units: the diameter column now shows P2's 0.1 m in inches.
        f.Imperial1->trigger();
        EXPECT_EQ(Options().UnitOfDiameter, unt_inch);
        EXPECT_EQ(Cell(f, 5, 1), Q(unitName(unt_inch)));
        EXPECT_EQ(Cell(f, 5, RowOf(f, P2)), Q(convertAndFormat(unt_m, unt_inch, 0.1)));
        dialogs.Expect(TDialogKind::Confirmation, metric, DialogNo);
        // Answering No leaves the units as they are.
        f.Metric1->trigger();
        EXPECT_EQ(Options().UnitOfDiameter, unt_inch);

        // Opens the config form once on its units tab; the grid then shows lengths in mm, 200 m as
        // 200000.
        QTest::mouseClick(f.ToolButtonUnits, Qt::LeftButton);
        EXPECT_EQ(main.CallCount("OpenConfigForm(" + std::to_string(ConfigUnits) + ")"), 1);
        EXPECT_EQ(Cell(f, 7, 1), Q(unitName(unt_mm)));
        EXPECT_EQ(Cell(f, 7, RowOf(f, P2)), Q(convertAndFormat(unt_m, unt_mm, 200)));
    });
    // Unit changes mark the network changed.
    EXPECT_TRUE(main.States.SystemUpdatedSinceLoad);
}

TEST_P(EditGrid, FilteredBulkUpdateSavedToASpreadsheet)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath("steel pipes.xlsx");
    // The save dialog will be answered with this name.
    dialogs.FileNames.push_back(fileName);
    Open([&](Form &f) {
        // "steel" matches Steel and STEEL, so P1, P2 and P4 are listed and P3 (Copper) is not.
        Filter(f, "Material/Sch", Form::FilterStartsWith, "steel");
        Bulk(f, "Length", "25");
        f.SaveToExcel1->trigger();
    });
    for (int id : {P1, P2, P4})
        EXPECT_DOUBLE_EQ(Pipe(id).Length_m, 25);
    EXPECT_DOUBLE_EQ(Pipe(P3).Length_m, 300);
    ASSERT_EQ(dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.FileDialogs[0].DefaultSuffix, "xlsx");
    // Checked before the reader: the file must exist even where the reader cannot run.
    ASSERT_TRUE(QFileInfo::exists(fileName));
    // The reader needs python3; without it the rest is skipped after the network checks.
    if (!test::SpreadsheetReaderAvailable())
        GTEST_SKIP() << "python3 is not installed";
    const std::optional<test::TReadSheet> sheet = test::ReadSpreadsheet(fileName);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->SheetName, "TRZ - Pipe Data");
    // Nine columns A to I; title row, unit row and three pipes make rows 1 to 5.
    EXPECT_EQ(sheet->Dimension, "A1:I5");
    EXPECT_EQ(sheet->Cells.at("A1").Value, "Pipe Id");
    // The unit row's length unit.
    EXPECT_EQ(sheet->Cells.at("H2").Value, "m");
    const int ids[] = {P1, P2, P4};
    for (int i = 0; i < 3; ++i) {
        // Data rows 3 to 5, in the order the grid listed them.
        const std::string row = std::to_string(i + 3);
        // Ids and lengths are written as numbers, names as text.
        EXPECT_TRUE(sheet->Cells.at("A" + row).Number);
        EXPECT_EQ(std::stoi(sheet->Cells.at("A" + row).Value), ids[i]);
        EXPECT_TRUE(sheet->Cells.at("H" + row).Number);
        EXPECT_DOUBLE_EQ(test::PointNumber(sheet->Cells.at("H" + row).Value), 25);
    }
    EXPECT_FALSE(sheet->Cells.at("B3").Number);
    EXPECT_EQ(sheet->Cells.at("B3").Value, "Main");
}

TEST_P(EditGrid, ExportAndAFailedSaveAreReported)
{
    // A folder that does not exist, so any save to it fails.
    const QString unwritable = QStringLiteral("/nonexistent folder/pipes.xlsx");
    std::string why;
    // Gets the error text a save to this path gives, so the expected warning can include it.
    ASSERT_FALSE(SaveStringGridToExcelFile(TStringGrid(1, 1), "x", unwritable, &why));
    dialogs.FileNames.push_back(unwritable);
    Open([&](Form &f) {
        ShowTab(f, Form::TabTanks);
        // The Excel button writes the tab to a file named after its sheet title and opens it.
        QTest::mouseClick(f.ToolButtonExcel, Qt::LeftButton);
        ASSERT_EQ(dialogs.Opened.size(), 1u);
        EXPECT_EQ(QFileInfo(dialogs.Opened[0]).fileName(), "TRZ - Tank Data.xlsx");
        // Removes the folder the export wrote into.
        QDir(QFileInfo(dialogs.Opened[0]).absolutePath()).removeRecursively();

        dialogs.Expect(TDialogKind::Warning,
                       "The sheet could not be saved to " + unwritable + "\r\r" + Q(why));
        // Saving asks for a name, gets the unwritable one queued above and warns with the reason.
        QTest::mouseClick(f.ToolButtonSaveResults, Qt::LeftButton);
    });
}

// Every text cell the network file stores in code page 1252, and the bulk
// update's value box, name the first character the file cannot hold as it
// is typed; the cell's text still reaches the network as typed.
TEST_P(EditGrid, TextCellsNameACharacterTheFileCannotHold)
{
    const QString greek = QStringLiteral("\u03a0\u03b7\u03b3\u03ae"), japanese = QStringLiteral("\u30dd\u30f3\u30d7");
    struct Case {
        int tab, col;
        QString typed, refused;
        std::function<std::string()> stored;
    };
    // Each case is a text column on its tab; refused is the first character of the typed text, the
    // one the editor must name.
    const Case cases[] = {
        {Form::TabPipes, 1, greek, greek.left(1), [&] { return Pipe(P1).Name; }},
        {Form::TabPipes, 3, japanese, japanese.left(1), [&] { return Pipe(P1).Material; }},
        {Form::TabPipes, 8, greek, greek.left(1), [&] { return Pipe(P1).Notes.empty() ? "" : Pipe(P1).Notes[0]; }},
        {Form::TabTanks, 2, japanese, japanese.left(1), [&] { return Node(T).Name; }},
        {Form::TabFCVs, 4, greek, greek.left(1), [&] { return Pipe(P1).FlowControl.Name; }},
        {Form::TabCvValues, 4, japanese, japanese.left(1), [&] { return Pipe(P1).ComponentPressure.Name; }},
        {Form::TabPumpsCurve, 4, greek, greek.left(1), [&] { return Pipe(P3).Pump.Name; }},
    };
    Open([&](Form &f) {
        for (const Case &c : cases) {
            SCOPED_TRACE("tab " + std::to_string(c.tab) + " column " + std::to_string(c.col));
            ShowTab(f, c.tab);
            // Opens the editor on row 2 without typing.
            Type(f, 2, c.col, QString());
            test::ExpectCharacterNamedWhenTyped(Editor(f), c.typed, c.refused);
            EndEdit(f);
            // The typed characters are stored after the fixed prefix in the expectation, even
            // though they were named.
            EXPECT_EQ(Q(c.stored()), QStringLiteral("Caf\u00e9 ") + c.typed);
        }
        // The bulk update's value box names the character too.
        test::ExpectCharacterNamedWhenTyped(f.EditUpdateValue, greek, greek.left(1));
    });
}

// Test names end in Point or Comma after the separator.
INSTANTIATE_TEST_SUITE_P(Separators, EditGrid, ::testing::Values('.', ','),
                         [](const ::testing::TestParamInfo<char> &info) {
                             return info.param == '.' ? std::string("Point") : std::string("Comma");
                         });

} // namespace
} // namespace tessaran
