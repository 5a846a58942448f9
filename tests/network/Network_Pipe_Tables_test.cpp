/*
 * Checks the five pipe result tables that TNetwork writes into a TStringGrid. Each Populate method
 * takes a grid and a start row, and writes the last row it used into the int reference. The
 * PipeTables array and the TTable member-function pointer run the same empty-network checks over
 * all five tables. The other tests build a ResultNetwork fixture, set pipe or node fields
 * directly, fill a table and read cells by (column, row). Expected numbers pass through Localised,
 * so the decimal separator follows the user's locale. Headings come first, then linked pipes in
 * link-table order, then closed pipes.
 */
#include "network/Network_Class.h"

#include "Result_Tables_Fixture.h"
#include "support/Locale_Texts.h"

#include <gtest/gtest.h>

using tessaran::test::Localised;

using namespace tessaran;
using namespace tessaran::test;

namespace {

using TTable = void (TNetwork::*)(TStringGrid &, int, int &) const;

// One entry of the table-driven test. The first data row is start + HeadingRows.
struct TableCase {
    const char *Name;
    TTable Table;
    int HeadingRows;
    int EmptyFinishOffset; // TheFinishRow - TheStartRow without pipes
};

// Four tables use two heading rows and report finish = start + 1 with no pipes. The energy table
// uses three heading rows and finish = start + 3. So with start 4 it expects finish 7, and the
// test expects cell (0, 7) to be empty.
const TableCase PipeTables[] = {
    {"full", &TNetwork::PopulateStringGridPipeResults, 2, 1},
    {"summary", &TNetwork::PopulateStringGridPipeSummaryResults, 2, 1},
    {"factors", &TNetwork::PopulateStringGridPipeFactorResults, 2, 1},
    {"materials", &TNetwork::PopulateStringGridPipeMaterialResults, 2, 1},
    // The energy table counts one row past its three heading rows.
    {"energy", &TNetwork::PopulateStringGridEnergyResults, 3, 3},
};

// Returns the texts of one column from firstRow to lastRow inclusive, so Column(grid, 0, 5, 8) has
// four entries. If lastRow < firstRow the vector is empty.
std::vector<std::string> Column(const TStringGrid &grid, int col, int firstRow, int lastRow)
{
    std::vector<std::string> texts;
    for (int row = firstRow; row <= lastRow; ++row)
        texts.push_back(grid.Cell(col, row));
    return texts;
}

TPump CurvePump(double efficiencyPercent)
{
    TPump pump;
    pump.Name = "Pump A";
    pump.PumpType = PumpFixedSpeed;
    pump.Speed_rpm = 1450;
    for (int i = 0; i < 4; ++i)
        pump.AddPumpCurvePointFlowm3s(0.02 * i, 40 - 2.0 * i * i, efficiencyPercent, 2, 1000);
    return pump;
}

} // namespace

// Runs every table at start rows 0 and 4 on a network with no pipes. Filling the table must not
// shrink the 28-row grid from NewGrid, and it must set the first two column widths.
TEST(PipeTables, WithoutPipesOnlyTheHeadingsAreWrittenAndTheGridKeepsTwentyEightRows)
{
    auto network = NewNetwork();
    for (const TableCase &table : PipeTables) {
        SCOPED_TRACE(table.Name);
        for (int start : {0, 4}) {
            TStringGrid grid = NewGrid();
            // Starting at -1 makes the test fail if a method never writes finish.
            int finish = -1;
            ((*network).*table.Table)(grid, start, finish);
            EXPECT_EQ(finish, start + table.EmptyFinishOffset);
            EXPECT_EQ(grid.RowCount(), 28);
            EXPECT_EQ(grid.Cell(0, start), "Pipe Id");
            EXPECT_EQ(grid.Cell(0, start + table.HeadingRows), "");
            EXPECT_EQ(grid.ColWidth(0), 50);
            EXPECT_EQ(grid.ColWidth(1), 80);
        }
    }
}

// The fixture's three pipes plus these 40 give 43 links. With two heading rows they occupy rows 2
// to 44, so finish is 44. An empty grid grows to 45 rows and 25 columns, and row 44 holds
// NodeLinks[43].
TEST(PipeTables, GridsSmallerThanTheTableGrowAndTheRowCountFollowsTheLastRow)
{
    ResultNetwork r;
    for (int i = 0; i < 40; ++i)
        AddPipeBetween(r.N, r.J, r.K);
    TStringGrid grid; // no cells at all
    int finish = 0;
    r.N.PopulateStringGridPipeResults(grid, 0, finish);
    EXPECT_EQ(finish, 1 + 43);
    EXPECT_EQ(grid.RowCount(), 45);
    EXPECT_EQ(grid.ColCount(), 25);
    EXPECT_EQ(grid.Cell(0, 45 - 1), std::to_string(r.N.NodeLinks[43].PipeId));
}

// Checks headings by column index, because the columns shift with the fluid: the liquid summary
// has 18 columns and the gas summary has 20, with SCMH flow at column 7 and an exit Mach number at
// column 10.
TEST(PipeTables, HeadingsByPosition)
{
    ResultNetwork r;
    TStringGrid grid = NewGrid();
    int finish = 0;

    r.N.PopulateStringGridPipeResults(grid, 0, finish);
    EXPECT_EQ(WrittenColumns(grid, 0), 25);
    EXPECT_EQ(grid.Cell(1, 1), "and Notes");
    EXPECT_EQ(grid.Cell(15, 0), "Entry to Exit Loss");
    EXPECT_EQ(grid.Cell(15, 1), "bar");
    EXPECT_EQ(grid.Cell(13, 1), "bar.g");
    EXPECT_EQ(grid.Cell(24, 0), "Pump Head (+)");
    EXPECT_EQ(grid.Cell(24, 1), "m.hd");

    grid = NewGrid();
    r.N.PopulateStringGridPipeSummaryResults(grid, 0, finish);
    EXPECT_EQ(Headings(grid, 0),
              (std::vector<std::string>{"Pipe Id", "Pipe Name", "Fluid Zone", "Material", "Inner Diameter", "Length",
                                        "Mass Flow", "Vol Flow", "Velocity", "Friction Loss", "Entry Fitt. Loss",
                                        "Exit Fitt. Loss", "Comp. Loss", "Ctrl Valve Loss", "Pump Head(+)",
                                        "dP Total Loss", "Entry Pressure", "Exit Pressure"}));

    r.MakeGas();
    grid = NewGrid();
    r.N.PopulateStringGridPipeSummaryResults(grid, 0, finish);
    EXPECT_EQ(WrittenColumns(grid, 0), 20);
    EXPECT_EQ(grid.Cell(7, 0), "Gas Flow");
    EXPECT_EQ(grid.Cell(7, 1), "SCMH");
    EXPECT_EQ(grid.Cell(10, 0), "Exit Mach#");
    EXPECT_EQ(grid.Cell(19, 0), "Exit Pressure");

    grid = NewGrid();
    r.N.PopulateStringGridEnergyResults(grid, 0, finish);
    EXPECT_EQ(WrittenColumns(grid, 0), 11);
    EXPECT_EQ(grid.Cell(7, 0), "SUBTOTAL Loss");
    EXPECT_EQ(grid.Cell(7, 1), "Pipe Items +Pump");
    // In the energy table, column 1 is blank in both lower heading rows. Columns 2 and 10 carry
    // the energy unit in row 2.
    EXPECT_EQ(Column(grid, 1, 1, 2), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(grid.Cell(2, 2), "Kilowatts");
    EXPECT_EQ(grid.Cell(10, 2), "Kilowatts");
    // The same grid is refilled after only the unit changes, so the unit heading must follow
    // ConfigOptions.UnitOfEnergy on each call.
    r.N.ConfigOptions.UnitOfEnergy = unt_HP;
    r.N.PopulateStringGridEnergyResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(2, 2), "Horsepower");
}

// P1 gets two notes and a closed pipe with one note is added. The first three tables must list
// links as stored in NodeLinks, followed by the closed pipe.
TEST(PipeTables, LinkedPipesInLinkOrderThenClosedPipesWithTheirNotes)
{
    ResultNetwork r;
    r.Pipe(r.P1).Notes = {"a", "b"};
    const int closed = r.AddClosedPipe("Spare");
    r.Pipe(closed).Notes = {"kept shut"};
    r.N.ReversePipeLink(r.P2); // order of the link table, not of ids, counts
    const std::string closedName = "Closed. Spare [Notes: kept shut]";

    for (TTable table : {&TNetwork::PopulateStringGridPipeResults, &TNetwork::PopulateStringGridPipeSummaryResults,
                         &TNetwork::PopulateStringGridPipeFactorResults}) {
        TStringGrid grid = NewGrid();
        int finish = 0;
        (r.N.*table)(grid, 3, finish);
        EXPECT_EQ(finish, 3 + 1 + 4);
        std::vector<std::string> ids;
        // NodeLinks is read from index 1 to NodeLinksCount, and the closed pipe's id is expected
        // last.
        for (int i = 1; i <= r.N.NodeLinksCount; ++i)
            ids.push_back(std::to_string(r.N.NodeLinks[static_cast<std::size_t>(i)].PipeId));
        ids.push_back(std::to_string(closed));
        EXPECT_EQ(Column(grid, 0, 5, 8), ids);
        // Notes are joined with spaces and appended in brackets after the name. A closed pipe's
        // name is also prefixed with "Closed. ".
        EXPECT_EQ(grid.Cell(1, 5), "P1 [Notes: a b]");
        EXPECT_EQ(grid.Cell(1, 8), closedName);
    }

    TStringGrid grid = NewGrid();
    int finish = 0;
    // The material table puts the notes in column 13 instead of after the name. It lists only the
    // three linked pipes (rows 2 to 4, finish 4) and leaves row 5 empty.
    r.N.PopulateStringGridPipeMaterialResults(grid, 0, finish);
    EXPECT_EQ(finish, 4);
    EXPECT_EQ(grid.Cell(1, 2), "P1");
    EXPECT_EQ(grid.Cell(13, 2), "a b");
    EXPECT_EQ(grid.Cell(0, 5), "");

    grid = NewGrid();
    // Three heading rows put P1 on row 3. The closed pipe follows on row 6 with its name but
    // without notes and with an empty value, and finish is 6.
    r.N.PopulateStringGridEnergyResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(0, 3), std::to_string(r.P1));
    EXPECT_EQ(grid.Cell(1, 6), "Closed. Spare");
    EXPECT_EQ(grid.Cell(2, 6), "");
    EXPECT_EQ(finish, 6);
}

// With every pipe closed, the energy table leaves row 3 empty and starts the closed pipes on row
// 4, ending at finish 6. The summary table starts them on row 2, shows column 4 but leaves column
// 6 empty.
TEST(PipeTables, ClosedPipesWithoutLinksStartOneRowLowerInTheEnergyTable)
{
    ResultNetwork r;
    for (int id : {r.P1, r.P2, r.P3})
        r.N.RemoveNodeLinkAddClosedPipeLink(id);
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridEnergyResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(0, 3), "");
    EXPECT_EQ(grid.Cell(1, 4), "Closed. P1");
    EXPECT_EQ(finish, 6);

    grid = NewGrid();
    r.N.PopulateStringGridPipeSummaryResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(1, 2), "Closed. P1");
    EXPECT_EQ(grid.Cell(4, 2), Localised("100.000"));
    EXPECT_EQ(grid.Cell(6, 2), "");
    EXPECT_EQ(finish, 4);
}

// Row 2 is P1's row. The Reynolds number 381234.6 is shown rounded to 381235, the friction factor
// to five decimals and the friction loss to three. The four item columns read "none" and the pump
// head column is empty.
TEST(PipeTables, ValuesOfALinkedPipeInTheFullTable)
{
    ResultNetwork r;
    TPipe &pipe = r.Pipe(r.P1);
    pipe.Velocity_ms = 3.82;
    pipe.ReynoldsNumber = 381234.6;
    pipe.FrictionFactor = 0.0171234;
    pipe.PipeFrictionLoss_mHd_Fluid = 4.5;
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridPipeResults(grid, 0, finish);
    const std::vector<std::string> row = grid.Row(2);
    EXPECT_EQ(row[2], Localised("Liquid (20°C at 0.0bar.g, density 1000.000000 kg/m³)"));
    EXPECT_EQ(row[3], "  ");
    EXPECT_EQ(std::vector<std::string>(row.begin() + 4, row.begin() + 17),
              Localised(std::vector<std::string>{"100.000", "0.045000", "100.000", "0.0000", "30.0000", "0.0300",
                                                 "3.820", "10.000", "0.000", "1.0000", "2.0000", "-1.0000", "381235"}));
    EXPECT_EQ(row[17], "Turbulent");
    EXPECT_EQ(row[18], Localised("0.01712"));
    EXPECT_EQ(row[19], Localised("4.500"));
    EXPECT_EQ(std::vector<std::string>(row.begin() + 20, row.begin() + 25),
              (std::vector<std::string>{"none", "none", "none", "none", ""}));
}

// SetNode's third argument is set to 5 on one node and 3 on the other. With bar A the columns show
// 6.0000 and 4.0000 while the loss column shows 2.0000, so the difference has no atmosphere added.
TEST(PipeTables, PressureDifferencesCarryNoAtmosphereAndStayFiniteInAFluidHead)
{
    ResultNetwork r;
    r.SetNode(r.T, 10, 5);
    r.SetNode(r.J, 0, 3);
    r.N.ConfigOptions.UnitOfPressure = unt_Bar_A;
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridPipeResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(13, 2), Localised("6.0000"));
    EXPECT_EQ(grid.Cell(14, 2), Localised("4.0000"));
    EXPECT_EQ(grid.Cell(15, 2), Localised("2.0000"));

    // A pressure difference shown as a head of the fluid needs its density.
    r.SetNode(r.J, 0, 4);
    // A 1 bar difference over a fluid of 1000 kg/m³ is 100000 / (1000 × 9.80665) = 10.197 m. Both
    // the full and summary tables must show it.
    r.N.ConfigOptions.UnitOfPressure = unt_m_hd_fluid;
    r.N.PopulateStringGridPipeResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(15, 2), Localised("10.197"));
    r.N.PopulateStringGridPipeSummaryResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(15, 2), Localised("10.197"));
}

// The comparison is strict: exactly 5.0 is printed plain, while 5.001 gets a leading asterisk and
// the high-velocity note.
TEST(PipeTables, VelocityIsMarkedOnlyAboveTheHighVelocity)
{
    ResultNetwork r;
    r.Pipe(r.P1).Velocity_ms = 5.0; // the default high liquid velocity
    r.Pipe(r.P2).Velocity_ms = 5.001;
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridPipeSummaryResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(8, 2), Localised("5.000"));
    EXPECT_EQ(grid.Cell(8, 3), Localised("*5.001 (Flow Velocity is high)"));
}

// A Kv component shows 12.5 in column 11 of the factor table, where the row-1 heading reads "Cv".
// In the full table the 1.25 m loss is followed by 1.25 × 1000 × 9.80665 / 100000 = 0.1226 bar.g.
// The summary shows the head only.
TEST(PipeTables, ItemCellsShowNoneUnlessTheItemIsInUse)
{
    ResultNetwork r;
    TPipe &pipe = r.Pipe(r.P1);
    pipe.ComponentPressureCount = 1;
    pipe.ComponentPressure.PressureType = ComponentPressureKv;
    pipe.ComponentPressure.Kv = 12.5;
    pipe.ComponentPressureLoss_mHd_Fluid = 1.25;
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridPipeFactorResults(grid, 0, finish);
    ASSERT_EQ(grid.Cell(10, 1), "Cv");
    EXPECT_EQ(Headings(grid, 2), Localised(std::vector<std::string>{std::to_string(r.P1), "P1", "0.045000", "100.000",
                                                                    "100.000", "0", "Turbulent", "0.000000", "none",
                                                                    "none", "none", "12.5000", "none", "none"}));
    r.N.PopulateStringGridPipeResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(21, 2), Localised("1.250 (0.1226 bar.g)"));
    r.N.PopulateStringGridPipeSummaryResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(12, 2), Localised("1.250"));

    // Once the component is not used in the calculation, both tables fall back to "none" even
    // though its data is still set.
    pipe.ComponentPressureUseInCalc = false;
    r.N.PopulateStringGridPipeFactorResults(grid, 0, finish);
    EXPECT_EQ(Column(grid, 11, 2, 2), std::vector<std::string>{"none"});
    r.N.PopulateStringGridPipeResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(21, 2), "none");
}

// The PRV cell shows its regulated pressure, and its 10 m loss converts to 0.9807 bar.g. The FCV
// cell shows 0.0200 m³/sec and 20 kg/sec, which is 0.02 × 1000 and not FlowControl_m3s.
TEST(PipeTables, ControlValveTextsOfTheFullTable)
{
    ResultNetwork r;
    TPipe &prv = r.Pipe(r.P1);
    prv.FlowControlCount = 1;
    prv.FlowControl.ControlType = PRV;
    prv.FlowControl.RegulatedPressure_Bar_g = 2.5;
    prv.FlowControlLoss_mHd_Fluid = 10.0;
    TPipe &fcv = r.Pipe(r.P2);
    fcv.FlowControlCount = 1;
    fcv.FlowControl.ControlType = FCV;
    fcv.FlowControl.FlowControl_m3s = 0.5; // the setting is not shown
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridPipeResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(22, 2), Localised("PRV @ 2.5000bar.g"));
    EXPECT_EQ(grid.Cell(23, 2), Localised("10.000 (0.9807 bar.g)"));
    EXPECT_EQ(grid.Cell(22, 3), Localised("FCV @ 0.0200 m³/sec (20.0000 kg/sec)"));
}

// One pump cell gathers four bracketed notes in this order: elevation outside the pipe's end
// elevations, flow past the curve's last point (0.07 > 0.06), zero head, and NPSHa below the NPSHr
// of 100.
TEST(PipeTables, PumpHeadCellWithItsNotes)
{
    ResultNetwork r;
    TPipe &pipe = r.Pipe(r.P1);
    pipe.AddPump(CurvePump(70));
    pipe.Pump_mHd_Fluid = 0;
    pipe.PumpElevation_m = 12; // above both ends (10 m and 0 m)
    pipe.FlowUncompressed_m3s = 0.07; // beyond the last curve point
    // NPSHa: 1 bar (10.197 m) + 10 m - 12 m at the pump + 1 bar atmosphere
    // - 0.5 bar vapour pressure = 13.296 m.
    pipe.PumpNPSHr_mHd_Fluid = 100;
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridPipeResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(24, 2), Localised("0.000 [* Elevation 12.000m not between start and end elevation of pipe ]"
                                          " [* Head calculated is outside of points on the Pump Curve.]"
                                          " [* Head added is zero. Pump is not used.]"
                                          " [* NPSHa 13.296m.hd Fluid Too Low - Cavitation may occur at the pump.]"));

    // With the pump excluded, the summary shows "Not Included" for P1 and leaves the next pipe's
    // pump cell empty.
    pipe.PumpUseInCalc = false;
    r.N.PopulateStringGridPipeSummaryResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(14, 2), "Not Included");
    EXPECT_EQ(grid.Cell(14, 3), "");
}

// The factor table has 14 base headings. The gas equation inserts its extra columns at index 8 and
// they end with Compressibility, so "Entry Fittings" always follows them. A liquid network adds
// none.
TEST(PipeTables, FactorColumnsFollowTheGasEquation)
{
    struct Case {
        bool Gas;
        TMethodOfCalculationCompressible Method;
        std::vector<std::string> Extra;
    };
    const Case cases[] = {
        {false, AGAIsothermalFlowEquation, {}},
        {true, AGAIsothermalFlowEquation, {"Transmission", "Drag", "Compressibility"}},
        {true, WeymouthIsothermalFlowEquation, {"Efficiency", "Compressibility"}},
        {true, PanhandleBIsomthermalFlowEquation, {"Efficiency", "Compressibility"}},
        {true, CompleteIsothermalFlowEquation, {"Compressibility"}},
    };
    for (const Case &c : cases) {
        ResultNetwork r;
        if (c.Gas)
            r.MakeGas();
        r.N.ConfigOptions.MethodOfCalculationCompressible = c.Method;
        r.N.ConfigOptions.PipelineEfficiencyE = 0.92;
        TStringGrid grid = NewGrid();
        int finish = 0;
        r.N.PopulateStringGridPipeFactorResults(grid, 0, finish);
        const std::vector<std::string> headings = Headings(grid, 0);
        ASSERT_EQ(headings.size(), 14 + c.Extra.size());
        EXPECT_EQ(std::vector<std::string>(headings.begin() + 8, headings.begin() + 8 + c.Extra.size()), c.Extra);
        EXPECT_EQ(headings[8 + c.Extra.size()], "Entry Fittings");
        if (c.Method == WeymouthIsothermalFlowEquation) {
            EXPECT_EQ(grid.Cell(8, 2), Localised("0.920000"));
        }
        // An ideal gas has Z = 1 whatever its pressure.
        if (c.Gas) {
            // The compressibility value sits in the last extra column, 7 + Extra.size().
            EXPECT_EQ(grid.Cell(7 + static_cast<int>(c.Extra.size()), 2), Localised("1.0000"));
        }
    }
}

// An uncompressed flow of 1 m³/s shows as 1.2040 in column 6. An entry velocity of 80 m/s is
// plain, while an exit velocity of 120 m/s is marked high.
TEST(PipeTables, GasSummaryShowsFlowsVelocitiesAndTheExitMachNumber)
{
    ResultNetwork r;
    r.MakeGas();
    TPipe &pipe = r.Pipe(r.P1);
    pipe.FlowUncompressed_m3s = 1.0;
    pipe.EntryVelocity_ms = 80;
    pipe.ExitVelocity_ms = 120;
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridPipeSummaryResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(6, 2), Localised("1.2040"));
    EXPECT_EQ(grid.Cell(8, 2), Localised("80.000"));
    EXPECT_EQ(grid.Cell(9, 2), Localised("*120.000 (Flow Velocity is high)"));
    // The Mach number is only checked for its shape: "0", the locale separator and four more
    // characters.
    const std::string mach = grid.Cell(10, 2);
    EXPECT_EQ(mach.size(), 6u);
    EXPECT_EQ(mach.substr(0, 2), std::string("0") + userDecimalSeparator());

    // A specific heat ratio of zero replaces the Mach number with a warning text.
    r.N.FluidZones[1].Fluid.specificHeatRatio = 0;
    r.N.PopulateStringGridPipeSummaryResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(10, 2), "?? Specific Heat Ratio not defined in Fluid Data");
}

// 2.5 kg/m over P1's length gives 250.000, and 34.558 equals π × 0.11 m × 100 m. P2, with no
// weight or outer diameter, leaves columns 10 and 12 empty but still fills column 11.
TEST(PipeTables, MaterialTableLeavesEmptyWhatHasNoSizeData)
{
    ResultNetwork r;
    TPipe &pipe = r.Pipe(r.P1);
    pipe.WeightPerMetre_kg = 2.5;
    pipe.OuterDiameter_m = 0.11;
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridPipeMaterialResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(10, 1), "kgs (full length)");
    EXPECT_EQ(grid.Cell(10, 2), Localised("250.000"));
    EXPECT_EQ(grid.Cell(11, 2), Localised("0.785"));
    EXPECT_EQ(grid.Cell(12, 2), Localised("34.558"));
    EXPECT_EQ(grid.Cell(10, 3), "");
    EXPECT_EQ(grid.Cell(12, 3), "");
    EXPECT_EQ(grid.Cell(11, 3), Localised("0.785"));
}

// A pump of 120 % efficiency is flagged in column 6, while the friction power still reaches the
// subtotal in column 7.
TEST(PipeTables, EnergyBalanceOfAPipeWithAPump)
{
    ResultNetwork r;
    TPipe &pipe = r.Pipe(r.P1);
    pipe.PipeFrictionLoss_mHd_Fluid = 2.0;
    pipe.AddPump(CurvePump(120));
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridEnergyResults(grid, 0, finish);
    // 0.03 m3/s x 2 m x 1000 kg/m3 x 9.80665 m/s2 = 0.588399 kW
    EXPECT_EQ(grid.Cell(2, 3), Localised("0.588399"));
    EXPECT_EQ(grid.Cell(6, 3), "*** Warning: Pump Efficiency specified is > 100% (not possible).");
    EXPECT_EQ(grid.Cell(7, 3), Localised("0.588399"));
    // -10 m × 0.03 m³/s × 1000 kg/m³ × 9.80665 m/s² = -2.941995 kW.
    EXPECT_EQ(grid.Cell(9, 3), Localised("-2.941995")); // down 10 m
    // P2 has no pump, so its efficiency cell is "N/A" and its subtotal is "0".
    EXPECT_EQ(grid.Cell(6, 4), "N/A");
    EXPECT_EQ(grid.Cell(7, 4), "0");

    // The pump is replaced in place with one of 0 % efficiency, then excluded, to reach the two
    // other texts of column 6.
    pipe.Pump.Clear();
    pipe.Pump.CopyPump(CurvePump(0));
    r.N.PopulateStringGridEnergyResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(6, 3), "Efficiency Not Specified");
    pipe.PumpUseInCalc = false;
    r.N.PopulateStringGridEnergyResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(6, 3), "Pump not in use");
}
