/*
 * Checks that the network's result-table writers fill a string grid as expected. Each test builds
 * a ResultNetwork fixture and changes its pipes, nodes or fluid zones. It then calls a
 * PopulateStringGrid...Results method with a start row and an output finish row, and compares cell
 * texts. Numeric texts pass through Localised so that decimal separators follow the locale. Most
 * tables put headings on their start row, units on the next row and data after that, but what the
 * finish row means differs from one table to another.
 */
#include "network/Network_Class.h"

#include "Result_Tables_Fixture.h"
#include "support/Locale_Texts.h"

#include <gtest/gtest.h>

using tessaran::test::Localised;

using namespace tessaran;
using namespace tessaran::test;

namespace {

// Gives the pipe a single flow control named "V" plus the pipe name, so P3 gets "VP3". inUse
// decides whether a table lists the valve among those in use or marks it NOT IN USE further down.
void AddValve(TPipe &pipe, TControlType type, bool inUse)
{
    pipe.FlowControlCount = 1;
    pipe.FlowControlUseInCalc = inUse;
    pipe.FlowControl.ControlType = type;
    pipe.FlowControl.Name = "V" + pipe.Name;
    pipe.FlowControl.FlowControlFlowType = VolumeFlow;
    // The expected row shows this as 0.0200 m³/sec beside 20.0000 kg/sec, so the fixture's fluid
    // must come out at 1000 kg per m³.
    pipe.FlowControl.FlowControl_m3s = 0.02;
    // This shows as the BPV Pressure text 2.5000. The loss of 3 shows as 3.000.
    pipe.FlowControl.RegulatedPressure_Bar_g = 2.5;
    pipe.FlowControlLoss_mHd_Fluid = 3;
}

// Returns the texts of one row from firstCol to lastCol inclusive, in column order. If lastCol is
// below firstCol it returns an empty vector. Note that grid.Cell takes the column before the row.
std::vector<std::string> Cells(const TStringGrid &grid, int row, int firstCol, int lastCol)
{
    std::vector<std::string> texts;
    for (int col = firstCol; col <= lastCol; ++col)
        texts.push_back(grid.Cell(col, row));
    return texts;
}

// Four curve points at flows 0, 0.02, 0.04 and 0.06 m3/s with heads 40 - 2i², which gives 40, 38,
// 32 and 22. The two notes appear in the table joined by a space, as "duty standby".
TPump CurvePump()
{
    TPump pump;
    pump.Name = "Pump A";
    pump.PumpType = PumpFixedSpeed;
    pump.Speed_rpm = 1450;
    pump.PreferredOpRegionFromPercent = 70;
    pump.PreferredOpRegionToPercent = 120;
    pump.Notes = {"duty", "standby"};
    for (int i = 0; i < 4; ++i)
        pump.AddPumpCurvePointFlowm3s(0.02 * i, 40 - 2.0 * i * i, 60, 2, 1000);
    return pump;
}

} // namespace

TEST(ValveTables, ValvesInUseComeFirstAndTheOthersAreMarked)
{
    ResultNetwork r;
    AddValve(r.Pipe(r.P1), FCV, false);
    TStringGrid grid = NewGrid();
    int finish = 0;
    // With one valve and nothing in use, finish is 2: the last row written, not one past it.
    r.N.PopulateStringGridFCVResults(grid, 0, finish);
    EXPECT_EQ(finish, 2);
    EXPECT_EQ(grid.Cell(0, 2), std::to_string(r.P1));
    EXPECT_EQ(grid.Cell(4, 2), Localised("100.000"));
    EXPECT_EQ(Cells(grid, 2, 5, 8), (std::vector<std::string>{"NOT IN USE", "", "", ""}));

    // A valve in use on P3 is listed ahead of P1's unused one, so P3 takes row 2, P1 moves to row
    // 3 and finish becomes 3.
    AddValve(r.Pipe(r.P3), FCV, true);
    // Starting from a fresh grid keeps the texts of the first call from lingering in rows the
    // second call leaves alone.
    grid = NewGrid();
    r.N.PopulateStringGridFCVResults(grid, 0, finish);
    EXPECT_EQ(finish, 3);
    EXPECT_EQ(Cells(grid, 2, 0, 0), std::vector<std::string>{std::to_string(r.P3)});
    EXPECT_EQ(Cells(grid, 2, 5, 8), Localised(std::vector<std::string>{"VP3", "20.0000", "0.0200", "3.000"}));
    EXPECT_EQ(grid.Cell(0, 3), std::to_string(r.P1));
    EXPECT_EQ(Cells(grid, 1, 6, 8), (std::vector<std::string>{"kg/sec", "m³/sec", "m.hd"}));
    EXPECT_EQ(grid.Cell(7, 0), "FCV Vol Flow");
}

TEST(ValveTables, PressureValveTablesListOnlyTheirOwnKind)
{
    ResultNetwork r;
    AddValve(r.Pipe(r.P2), BPV, true);
    TStringGrid grid = NewGrid();
    int finish = 0;
    // With no PRV present and a start row of 4, only the heading rows 4 and 5 are written, and
    // finish is the units row 5.
    r.N.PopulateStringGridPRVResults(grid, 4, finish);
    EXPECT_EQ(finish, 5);
    EXPECT_EQ(grid.Cell(5, 4), "PRV Name");
    EXPECT_EQ(grid.Cell(0, 6), "");

    grid = NewGrid();
    r.N.PopulateStringGridBPVResults(grid, 0, finish);
    EXPECT_EQ(finish, 2);
    EXPECT_EQ(Headings(grid, 0), (std::vector<std::string>{"Pipe Id", "Pipe Name", "Fluid Zone", "Material",
                                                            "Inner Diameter", "BPV Name", "BPV Pressure",
                                                            "BPV Loss"}));
    EXPECT_EQ(Cells(grid, 2, 5, 7), Localised(std::vector<std::string>{"VP2", "2.5000", "3.000"}));
}

// Both pipes carry a Kv component, but P1's is taken out of the calculation. P2 is therefore
// listed first and P1 follows with NOT IN USE.
TEST(ComponentTable, ComponentsInUseThenNotInUse)
{
    ResultNetwork r;
    for (int id : {r.P1, r.P2}) {
        TPipe &pipe = r.Pipe(id);
        pipe.ComponentPressureCount = 1;
        pipe.ComponentPressure.Name = "C" + pipe.Name;
        pipe.ComponentPressure.PressureType = ComponentPressureKv;
        pipe.ComponentPressure.Kv = 12.5;
        pipe.ComponentPressureLoss_mHd_Fluid = 1.25;
    }
    r.Pipe(r.P1).ComponentPressureUseInCalc = false;
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridComponentResults(grid, 0, finish);
    EXPECT_EQ(finish, 3);
    EXPECT_EQ(Cells(grid, 2, 5, 10),
              Localised(std::vector<std::string>{"CP2", "Kv", "12.5000", "0.0200", "20.0000", "1.2500"}));
    EXPECT_EQ(Cells(grid, 3, 0, 0), std::vector<std::string>{std::to_string(r.P1)});
    EXPECT_EQ(Cells(grid, 3, 5, 6), (std::vector<std::string>{"NOT IN USE", ""}));
    // In this table the units run m³/sec then kg/sec, the reverse of the FCV table's order.
    EXPECT_EQ(Cells(grid, 1, 8, 10), (std::vector<std::string>{"m³/sec", "kg/sec", "m.hd"}));
}

// P1 gets a fixed-flow pump with no curve and P2 gets the curve pump with a set head, NPSHr and
// velocity. Rows follow link order, not whether the pump is in use.
TEST(PumpTable, PumpsOfEveryKindInLinkOrder)
{
    ResultNetwork r;
    TPump fixedFlow;
    fixedFlow.Name = "Fixed";
    fixedFlow.PumpType = PumpFixedFlow;
    r.Pipe(r.P1).AddPump(fixedFlow);
    r.Pipe(r.P2).AddPump(CurvePump());
    r.Pipe(r.P2).Pump_mHd_Fluid = 30;
    r.Pipe(r.P2).PumpNPSHr_mHd_Fluid = 2;
    r.Pipe(r.P2).Velocity_ms = 2.55;
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridPumpResults(grid, 0, finish);
    EXPECT_EQ(finish, 3);
    EXPECT_EQ(WrittenColumns(grid, 0), 16);
    EXPECT_EQ(Cells(grid, 1, 11, 14),
              (std::vector<std::string>{"m.hd (absolute)", "m.hd (absolute)", "Percentage", "Kilowatts"}));

    // A fixed-flow pump shows Set Flow Rate where a speed would go. Its unknown values keep the
    // exact casing of the texts asserted here, "Not known" and "Not Known".
    EXPECT_EQ(Cells(grid, 2, 2, 5), (std::vector<std::string>{"Fixed", "Set Flow Rate", "", ""}));
    EXPECT_EQ(grid.Cell(11, 2), "Not known");
    EXPECT_EQ(Cells(grid, 2, 13, 14), (std::vector<std::string>{"Not known", "Not Known"}));

    EXPECT_EQ(Cells(grid, 3, 1, 3), (std::vector<std::string>{"P2", "Pump A", "1450"}));
    EXPECT_EQ(Cells(grid, 3, 6, 7), Localised(std::vector<std::string>{"0.0200", "2.550"}));
    EXPECT_EQ(Cells(grid, 3, 10, 11), Localised(std::vector<std::string>{"30.000", "2.000"}));
    EXPECT_EQ(grid.Cell(13, 3), Localised("60.00"));
    // 0.02 m3/s x 30 m x 1000 kg/m3 x g / 0.6 = 9.8067 kW
    EXPECT_EQ(grid.Cell(14, 3), Localised("9.8067"));
    EXPECT_EQ(grid.Cell(15, 3), "duty standby");

    // The same grid is written again without a reset. The blank columns 6 to 14 expected below
    // show that the writer clears result cells it no longer fills, while the name, speed and notes
    // stay.
    r.Pipe(r.P2).PumpUseInCalc = false;
    r.N.PopulateStringGridPumpResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(2, 3), "NOT IN USE: Pump A");
    EXPECT_EQ(grid.Cell(3, 3), "1450");
    EXPECT_EQ(Cells(grid, 3, 6, 14), std::vector<std::string>(9, ""));
    EXPECT_EQ(grid.Cell(15, 3), "duty standby");
}

TEST(PumpTable, NetPositiveSuctionHeadNotes)
{
    ResultNetwork r;
    r.Pipe(r.P3).AddPump(CurvePump());
    r.Pipe(r.P3).PumpNPSHr_mHd_Fluid = 30;
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridPumpResults(grid, 0, finish);
    // 2 bar + 1 bar atmosphere - 0.5 bar vapour pressure
    EXPECT_EQ(grid.Cell(12, 2), Localised("25.493 (Too Low - Cavitation may occur at the pump)"));

    // Once J is set this way the available head turns negative, and both warnings are appended to
    // it in this order.
    r.SetNode(r.J, 0, -3);
    r.N.PopulateStringGridPumpResults(grid, 0, finish);
    EXPECT_EQ(grid.Cell(12, 2),
              Localised("-25.493 (Too Low - Cavitation may occur at the pump) (NPSHa cannot be negative)"));
}

// The joint's supply of 0.1 m³/s (100 kg/s) is its only inflow, while P2 carries 0.12 out and P3
// runs 0.02 back in. The joint row's flow columns are compared against these values.
TEST(NodeTable, DemandsAndTheFlowsThroughEachNode)
{
    ResultNetwork r;
    r.N.GetNode(r.J).JointSupply_m3s = 0.1;
    r.N.GetNode(r.J).JointSupply_kgs = 100;
    r.Pipe(r.P1).FlowUncompressed_m3s = 0; // so that only the supply enters J
    r.Pipe(r.P2).FlowUncompressed_m3s = 0.12;
    r.Pipe(r.P3).FlowUncompressed_m3s = -0.02; // runs back into J
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridNodeResults(grid, 0, finish);
    EXPECT_EQ(finish, 5);
    EXPECT_EQ(WrittenColumns(grid, 0), 17);
    EXPECT_EQ(grid.Cell(11, 0), "Demand Out (Vol) @ Fluid Zone Density Downstrem");
    // The writer sets the widths of the first two columns itself.
    EXPECT_EQ(grid.ColWidth(0), 55);
    EXPECT_EQ(grid.ColWidth(1), 86);

    const int tankRow = 2, jointRow = 3;
    EXPECT_EQ(Cells(grid, tankRow, 1, 5),
              Localised(std::vector<std::string>{"Tank", "T", "10.000", "2.000", "0.0000"}));
    // A tank has no demand, so its four demand columns read N/A.
    EXPECT_EQ(Cells(grid, tankRow, 8, 11), std::vector<std::string>(4, "N/A"));
    // HGL: 1 bar as metres plus 10 m.
    EXPECT_EQ(grid.Cell(7, tankRow), Localised("20.197"));

    EXPECT_EQ(Cells(grid, jointRow, 1, 5),
              Localised(std::vector<std::string>{"Join Point", "J", "0.000", "N/A", "N/A"}));
    EXPECT_EQ(Cells(grid, jointRow, 8, 15),
              Localised(std::vector<std::string>{"100.0000", "0.0000", "0.1000", "0.0000", "100.0000", "100.0000",
                                                 "0.1000", "0.1000"}));
    EXPECT_EQ(Cells(grid, 4, 1, 1), std::vector<std::string>{"Demand Pressure"});
}

// For gas the liquid-level column is dropped, leaving 16 columns instead of 17 and moving later
// headings one place left, for example Demand In (Gas) in SCMH at column 9.
TEST(NodeTable, AGasNetworkDropsTheLiquidLevel)
{
    ResultNetwork r;
    r.MakeGas();
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridNodeResults(grid, 0, finish);
    EXPECT_EQ(WrittenColumns(grid, 0), 16);
    EXPECT_EQ(grid.Cell(4, 0), "Outlet Press.");
    EXPECT_EQ(grid.Cell(6, 0), "Density at Node");
    EXPECT_EQ(grid.Cell(9, 0), "Demand In (Gas)");
    EXPECT_EQ(grid.Cell(9, 1), "SCMH");
    EXPECT_EQ(grid.Cell(15, 0), "Notes");
    EXPECT_EQ(grid.Cell(4, 2), Localised("0.0000")); // the tank's outlet pressure
}

// With only a liquid zone the table has 10 columns. A gas zone adds Specific Heat Ratio as column
// 10, filled with 0.000000 for the water row.
TEST(FluidTable, SpecificHeatRatioOnlyWithAGasZone)
{
    ResultNetwork r;
    r.N.FluidZones[1].Fluid.SetToWater();
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridFluidResults(grid, 0, finish);
    EXPECT_EQ(finish, 2);
    EXPECT_EQ(WrittenColumns(grid, 0), 10);
    EXPECT_EQ(Headings(grid, 2),
              Localised(std::vector<std::string>{"1", "Water", "H2O", "20.000", "0.0000", "998.000000", "1.000000",
                                                 "1.002000", "0.024000", "Liquid"}));

    // Raising FluidZonesCount is what brings zone 2 into the table. Setting its fluid alone would
    // not.
    r.N.FluidZonesCount = 2;
    r.N.FluidZones[2].Fluid.SetToAir();
    grid = NewGrid();
    // Starting at row 3 puts headings on rows 3 and 4 and zones on rows 5 and 6, and finish is the
    // last zone row.
    r.N.PopulateStringGridFluidResults(grid, 3, finish);
    EXPECT_EQ(finish, 6);
    EXPECT_EQ(grid.Cell(10, 3), "Specific Heat");
    EXPECT_EQ(grid.Cell(10, 4), "Ratio");
    EXPECT_EQ(grid.Cell(10, 5), Localised("0.000000"));
    EXPECT_EQ(Cells(grid, 6, 8, 10), Localised(std::vector<std::string>{"N/A", "Gas", "1.401968"}));
}

TEST(FluidTable, PressureInAFluidHeadUnitIsFinite)
{
    ResultNetwork r;
    r.N.FluidZones[1].Fluid.pressure_bar_g = 1;
    r.N.ConfigOptions.UnitOfPressure = unt_m_hd_fluid;
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridFluidResults(grid, 0, finish);
    // 1 bar is 100000 Pa, and 100000 / (1000 × 9.80665) gives 10.197 m of fluid.
    EXPECT_EQ(grid.Cell(4, 2), Localised("10.197"));
}

TEST(FittingTable, OneRowPerFittingAndATotalsRowPerPipe)
{
    ResultNetwork r;
    TFittingSet &set = r.Pipe(r.P1).FittingSet;
    TFitting elbow, valve, exit;
    elbow.SetFittingData(100, 3, "E90", "100 mm", "4 in", "Elbow", 0.75);
    valve.SetFittingData(100, 8, "GV", "100 mm", "4 in", "Gate valve", 0.2);
    exit.SetFittingData(100, 2, "EX", "100 mm", "4 in", "Exit", 1.0);
    // The exit fitting is added first, yet the table lists the start-of-pipe fittings before the
    // end-of-pipe ones.
    set.AddFitting(exit, 1, ExitFitting);
    set.AddFitting(elbow, 2, EntryFitting);
    set.AddFitting(valve, 1, EntryFitting);
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridFittingResults(grid, 0, finish);

    EXPECT_EQ(WrittenColumns(grid, 0), 12);
    // This table has one heading row. Row 1 stays empty and the fittings begin at row 2.
    EXPECT_EQ(WrittenColumns(grid, 1), 0);
    EXPECT_EQ(Headings(grid, 2),
              Localised(std::vector<std::string>{std::to_string(r.P1), "P1", "Start of Pipe", "Elbow", "4 in", "100 mm",
                                                 "E90", "0.7500", "2", "1.5000"}));
    EXPECT_EQ(Cells(grid, 3, 0, 3), (std::vector<std::string>{"", "", "Start of Pipe", "Gate valve"}));
    EXPECT_EQ(Cells(grid, 4, 2, 3), (std::vector<std::string>{"End of Pipe", "Exit"}));
    // The totals row sums K times count for each end: entry fittings give 0.75 × 2 + 0.2 = 1.7,
    // and the exit gives 1.0 × 1.
    EXPECT_EQ(Headings(grid, 5),
              Localised(std::vector<std::string>{"", "", "", "", "", "", "", "", "", "", "1.7000", "1.0000"}));
    // Pipes without fittings still get a row each, so P2 and P3 take rows 6 and 7.
    EXPECT_EQ(Cells(grid, 6, 0, 2), (std::vector<std::string>{std::to_string(r.P2), "P2", "No Fittings"}));
    EXPECT_EQ(grid.Cell(2, 7), "No Fittings");
    EXPECT_EQ(finish, 8); // one past the last row
}

TEST(AllResultsGrid, StacksTheTablesUnderTheirTitlesFromRowTwo)
{
    ResultNetwork r;
    AddValve(r.Pipe(r.P2), PRV, true);
    TStringGrid grid = NewGrid();
    int finish = 0;
    r.N.PopulateStringGridAllResults(grid, 9, 1, finish);

    const std::vector<std::string> titles = {"Fluids",      "Pipe Materials", "Pipe Fittings",  "Pipe Results",
                                             "Pump Results", "FCV Results",    "PRV Results",    "BPV Results",
                                             "Node Results", "Energy Results", "Factor Results"};
    std::vector<int> titleRows;
    // Title rows are found as rows whose Headings give exactly two texts with the first one empty.
    // The title itself sits in column 1.
    for (int row = 0; row < grid.RowCount(); ++row) {
        const std::vector<std::string> texts = Headings(grid, row);
        if (texts.size() == 2 && texts[0].empty())
            titleRows.push_back(row);
    }
    ASSERT_EQ(titleRows.size(), titles.size());
    EXPECT_EQ(titleRows[0], 2);
    for (std::size_t i = 0; i < titles.size(); ++i)
        EXPECT_EQ(grid.Cell(1, titleRows[i]), titles[i]);
    EXPECT_EQ(grid.Cell(0, 3), "Zone");
    // Fluids end at row 5, materials at row 12 and the fittings at row 19,
    // whose table gives one past its last row as its finish row.
    EXPECT_EQ(titleRows[1], 7);
    EXPECT_EQ(titleRows[2], 14);
    EXPECT_EQ(titleRows[3], 22);
    // Counting from its title, the PRV table has a heading row, a units row and then P2's data
    // row, three rows down.
    EXPECT_EQ(grid.Cell(0, titleRows[6] + 3), std::to_string(r.P2));
    EXPECT_EQ(finish, titleRows[10] + 1 + 1 + 3);
    // The writer leaves the grid exactly one row longer than the finish row.
    EXPECT_EQ(grid.RowCount(), finish + 1);
    EXPECT_EQ(grid.ColWidth(0), 50);
    EXPECT_EQ(grid.ColWidth(1), 80);
}
