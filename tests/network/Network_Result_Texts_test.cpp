/*
 * Checks the texts a network builds from solved values: short pipe labels picked by the display
 * flags, pump suction, discharge and NPSHa heads, and the fluid, node and pipe texts whose lines
 * are joined by carriage returns. Each test writes result fields of a ResultNetwork straight in,
 * so nothing is solved, and reads the text back. Expected texts go through Localised. Heads are
 * metres of fluid at the default 1000 kg/m3, where 1 bar is OneBar_m, about 10.197 m.
 */
#include "network/Network_Class.h"

#include "Result_Tables_Fixture.h"
#include "support/Locale_Texts.h"

#include <gtest/gtest.h>

using tessaran::test::Localised;

using namespace tessaran;
using namespace tessaran::test;

namespace {

// 1 bar as metres of a fluid of 1000 kg/m3.
constexpr double OneBar_m = 100000.0 / (1000.0 * 9.80665);

// Clears all nine pipe-label flags before setting the listed ones. Each case therefore starts from
// only its own choice, whatever the previous case left in the shared options.
void ShowOnly(TConfigOptions &o, std::initializer_list<bool TConfigOptions::*> flags)
{
    for (bool TConfigOptions::*flag :
         {&TConfigOptions::ShowPipeId, &TConfigOptions::ShowPipeName, &TConfigOptions::ShowPipeDiam,
          &TConfigOptions::ShowPipeLength, &TConfigOptions::ShowPipeFlowRate, &TConfigOptions::ShowPipeMassFlowRate,
          &TConfigOptions::ShowPipeGasFlowRate, &TConfigOptions::ShowPipeVelocity,
          &TConfigOptions::ShowPipePressureLoss})
        o.*flag = false;
    for (bool TConfigOptions::*flag : flags)
        o.*flag = true;
}

} // namespace

TEST(PipeLabel, DesignLabelJoinsTheChosenPartsWithoutALeadingSeparator)
{
    struct Case {
        std::initializer_list<bool TConfigOptions::*> Flags;
        const char *Label;
    };
    using O = TConfigOptions;
    // The id comes first in brackets with no separator before the name. A results part alone, like
    // flow rate, adds nothing in design mode, so its label is as empty as the one with no flags.
    const Case cases[] = {
        {{&O::ShowPipeId, &O::ShowPipeName, &O::ShowPipeDiam}, "(1),Main, 100.0mm"},
        {{&O::ShowPipeDiam}, "100.0mm"},
        {{&O::ShowPipeName, &O::ShowPipeLength}, "Main, 100.0m"},
        {{&O::ShowPipeFlowRate}, ""}, // a results part only
        {{}, ""},
    };
    ResultNetwork r;
    ASSERT_EQ(r.P1, 1);
    // Spaces on both sides show that the label trims the name.
    r.Pipe(r.P1).Name = "  Main ";
    for (const Case &c : cases) {
        ShowOnly(r.N.ConfigOptions, c.Flags);
        EXPECT_EQ(r.N.GetPipeLabel(r.P1, false), Localised(c.Label));
    }
}

TEST(PipeLabel, ResultsLabelShowsTheNameAndTheFirstChosenValue)
{
    struct Case {
        std::initializer_list<bool TConfigOptions::*> Flags;
        const char *Label;
    };
    using O = TConfigOptions;
    // Results mode shows the name and then only the first chosen value, so flow rate beats
    // velocity. dP=-10.197 is the 1 bar rise from start to end in metres of fluid. Gas flow on a
    // liquid reads N/A, and the id and length flags give nothing here.
    const Case cases[] = {
        {{&O::ShowPipeName, &O::ShowPipeFlowRate}, "Main, f=0.0300"},
        {{&O::ShowPipeName}, "Main, "},
        {{&O::ShowPipeFlowRate, &O::ShowPipeVelocity}, "f=0.0300"},
        {{&O::ShowPipeMassFlowRate}, "mf=30.0000"},
        {{&O::ShowPipeGasFlowRate}, "gf=N/A fluid is not gas"},
        {{&O::ShowPipeVelocity}, "v=3.820"},
        {{&O::ShowPipePressureLoss}, "dP=-10.197"},
        {{&O::ShowPipeId, &O::ShowPipeLength}, ""},
    };
    ResultNetwork r;
    r.Pipe(r.P1).Name = " Main";
    r.Pipe(r.P1).Velocity_ms = 3.82;
    for (const Case &c : cases) {
        ShowOnly(r.N.ConfigOptions, c.Flags);
        EXPECT_EQ(r.N.GetPipeLabel(r.P1, true), Localised(c.Label));
    }

    // Once the fluid is gas, the velocity part gives the entry and exit velocities instead of
    // Velocity_ms.
    r.MakeGas();
    r.Pipe(r.P1).EntryVelocity_ms = 10;
    r.Pipe(r.P1).ExitVelocity_ms = 12.5;
    ShowOnly(r.N.ConfigOptions, {&O::ShowPipeVelocity});
    EXPECT_EQ(r.N.GetPipeLabel(r.P1, true), Localised("vEntry=10.000 vExit=12.500"));
}

TEST(PumpPressures, WithoutAPumpAllAreZeroButTheDischargeCarriesThePumpHead)
{
    ResultNetwork r;
    // With no pump the head still passes into the discharge value, 0 + 5, while suction and NPSHa
    // stay 0.
    r.Pipe(r.P1).Pump_mHd_Fluid = 5;
    EXPECT_EQ(r.N.GetPumpSuctionPressure_mFluid(r.P1), 0);
    EXPECT_EQ(r.N.GetPumpNPSHa_mFluid(r.P1), 0);
    EXPECT_EQ(r.N.GetPumpDischargePressure_mFluid(r.P1), 5);
}

TEST(PumpPressures, SuctionDischargeAndNetPositiveSuctionHead)
{
    ResultNetwork r;
    // P3 runs level from J (2 bar) to K.
    TPipe &pipe = r.Pipe(r.P3);
    pipe.AddPump(TPump());
    pipe.Pump_mHd_Fluid = 30;
    // Suction is the start node's 2 bar as head, and discharge adds the 30 m pump head. NPSHa is 2
    // + 1 atmosphere - 0.5 vapour = 2.5 bar as head.
    EXPECT_NEAR(r.N.GetPumpSuctionPressure_mFluid(r.P3), 2 * OneBar_m, 1e-9);
    EXPECT_NEAR(r.N.GetPumpDischargePressure_mFluid(r.P3), 2 * OneBar_m + 30, 1e-9);
    // Atmosphere 1 bar, vapour pressure 0.5 bar absolute.
    EXPECT_NEAR(r.N.GetPumpNPSHa_mFluid(r.P3), 2.5 * OneBar_m, 1e-9);

    // A quarter along the pipe, 1 m up, after the entry fittings.
    pipe.PumpDistanceFromStartOfPipe_m = 25;
    pipe.PipeFrictionLoss_mHd_Fluid = 8;
    pipe.PumpElevation_m = 1;
    pipe.EntryFittingsLoss_mHd_Fluid = 0.5;
    // Friction ahead of the pump is its share of the pipe, 8 m x 25/100 = 2 m. The 1 m rise and
    // the 0.5 m of entry fittings also come off.
    EXPECT_NEAR(r.N.GetPumpSuctionPressure_mFluid(r.P3), 2 * OneBar_m - 2 - 1 - 0.5, 1e-9);

    // A pipe of no length has no friction ahead of its pump.
    pipe.Length_m = 0;
    // With zero length no friction share is taken, so only the rise and the entry fittings come
    // off.
    EXPECT_NEAR(r.N.GetPumpSuctionPressure_mFluid(r.P3), 2 * OneBar_m - 1 - 0.5, 1e-9);
}

TEST(ResultTexts, FluidTextDescribesTheZoneItNames)
{
    ResultNetwork r;
    r.N.FluidZonesCount = 2;
    TFluid &oil = r.N.FluidZones[2].Fluid;
    oil.name = "Oil";
    oil.chemicalFormula = "C8H18";
    oil.density_kgs_m3 = 850;
    oil.centipoise = 5;
    oil.vapourPressure_bar_a = 0.01;
    // Node id 2 exists (J) and lies in zone 1: the text is still zone 2's.
    EXPECT_EQ(r.N.PopulateStringFluidInfo(2, true),
              Localised("Name:Oil\rFormula: C8H18\rTemperature: 20.000\rPressure: 0.0000 bar.g\r"
                        "Density: 850.000000 kg/m³\rViscosity: 5.000000 centipoise\r"
                        "Selected State: Liquid\rVapour Pressure: 0.0100 bar.a\r"));
    // The results flag does not change the fluid text.
    EXPECT_EQ(r.N.PopulateStringFluidInfo(2, false), r.N.PopulateStringFluidInfo(2, true));

    r.N.FluidZones[2].Fluid.SetToAir();
    const std::string gas = r.N.PopulateStringFluidInfo(2, false);
    EXPECT_NE(gas.find(Localised("\rSelected State: Gas\rSpecific Heat Ratio: 1.401968\r")), std::string::npos);
    // An id beyond FluidZonesCount gives an empty text.
    EXPECT_EQ(r.N.PopulateStringFluidInfo(21, false), "");
}

TEST(ResultTexts, NodeTexts)
{
    ResultNetwork r;
    r.N.GetNode(r.E).Surface_Pressure_Bar_g = 1.5;
    EXPECT_EQ(r.N.PopulateStringNodeResultsInfo(r.J, false), Localised("Elevation = 0.000 m"));
    // A joint shows only its elevation in design mode, and results mode adds its pressure.
    EXPECT_EQ(r.N.PopulateStringNodeResultsInfo(r.J, true), Localised("Elevation = 0.000 m\rPressure = 2.0000 bar.g"));
    // 2 m of liquid on the surface: 0.1961 bar.
    EXPECT_EQ(r.N.PopulateStringNodeResultsInfo(r.T, false),
              Localised("Surface Pressure = 0.0000 bar.g\rLiquid Level = 2.000\rElevation = 10.000 m\r"
                        "Node Pressure = 0.1961 bar.g"));
    // The end node reports the surface pressure set on it as its end pressure.
    EXPECT_EQ(r.N.PopulateStringNodeResultsInfo(r.E, false),
              Localised("Elevation = 5.000 m\rEnd Pressure = 1.5000 bar.g"));

    r.MakeGas();
    // For gas the tank text opens with its outlet pressure and later gives the gas density at its
    // pressure.
    const std::string tank = r.N.PopulateStringNodeResultsInfo(r.T, true);
    EXPECT_EQ(tank.rfind(Localised("Outlet Pressure = 0.0000 bar.g\r"), 0), 0u);
    EXPECT_NE(tank.find(Localised("\rPressure = 1.0000 bar.g\rGas Density = ")), std::string::npos);
}

TEST(ResultTexts, PipeTextOfAClosedPipe)
{
    ResultNetwork r;
    const int closed = r.AddClosedPipe("Spare");
    // A closed pipe gets one sentence instead of any values, even in results mode.
    EXPECT_EQ(r.N.PopulateStringPipeResultsInfo(closed, true), " Pipe " + std::to_string(closed) + " is closed.");
}

TEST(ResultTexts, PipeTextInDesignAndResultsMode)
{
    ResultNetwork r;
    TPipe &pipe = r.Pipe(r.P1);
    pipe.Velocity_ms = 3.82;
    pipe.PipeFrictionLoss_mHd_Fluid = 4.5;
    // -0.980665 bar is 10 m of 1000 kg/m3 fluid. It comes back as Elevation Change -10 m and as a
    // 10 m.hd gain.
    pipe.PressureLossDueToElevationChange_Bar = -0.980665; // 10 m down
    EXPECT_EQ(
        r.N.PopulateStringPipeResultsInfo(r.P1, false),
        Localised("Length = 100.000 m\rInner Diam = 100.000 mm\rStart Elevation = 10.000 m\rEnd Elevation = 0.000 m\r"
                  "Fittings = none"));
    // Results mode puts flows and velocity first and pressures and losses after the geometry. Mass
    // flow is 0.03 m3/s x 1000 kg/m3 = 30 kg/s, and Total dP Loss is start minus end, 1 - 2 bar =
    // -10.197 m.
    EXPECT_EQ(
        r.N.PopulateStringPipeResultsInfo(r.P1, true),
        Localised("Flow = 0.0300 m³/sec\rMass Flow = 30.0000 kg/sec\rVelocity = 3.820 m/sec\r"
                  "Length = 100.000 m\rInner Diam = 100.000 mm\rStart Elevation = 10.000 m\rEnd Elevation = 0.000 m\r"
                  "Start Pressure = 1.0000 bar.g\rEnd Pressure = 2.0000 bar.g\rTotal dP Loss = -10.197 m.hd\r"
                  "Elevation Change = -10.000 m\rElevation Change Gain = 10.000 m.hd\rFriction Loss = 4.500 m.hd\r"
                  "Fitting Loss = none"));
}

TEST(ResultTexts, PipeTextOfTheItemsOnAPipe)
{
    ResultNetwork r;
    TPipe &pipe = r.Pipe(r.P1);
    pipe.ComponentPressureCount = 1;
    pipe.ComponentPressure.PressureType = ComponentPressureCv;
    pipe.ComponentPressure.Cv = 3.5;
    pipe.FlowControlCount = 1;
    pipe.FlowControl.ControlType = FCV;
    pipe.FlowControl.FlowControlFlowType = MassFlow;
    pipe.FlowControl.FlowControl_kgs = 20;
    pipe.AddPump(TPump());
    pipe.Pump.PumpType = PumpFixedHead;
    pipe.Pump.SetFixedHead_FluidHead_m = 12;

    // Building the design text updates the valve's other forms of its setting: 20 kg/s at 1000
    // kg/m3 is 0.02 m3/s.
    const std::string design = r.N.PopulateStringPipeResultsInfo(r.P1, false);
    EXPECT_NE(
        design.find(Localised("\rComponent with Cv = 3.50\rFCV @ 20.0000 kg/sec\rPump @ fixed head = 12.000 m.hd")),
        std::string::npos);
    // The valve's other forms of its setting are brought up to date.
    EXPECT_DOUBLE_EQ(pipe.FlowControl.FlowControl_m3s, 0.02);

    pipe.ComponentPressure.PressureType = ComponentPressureSprinklerKmetric;
    pipe.FlowControl.ControlType = PRV;
    pipe.FlowControl.RegulatedPressure_Bar_g = 2.5;
    pipe.Pump.PumpType = PumpFixedSpeed;
    // A sprinkler component adds no line between the fittings and the PRV. A curve pump sends the
    // user to the pump itself.
    EXPECT_NE(r.N.PopulateStringPipeResultsInfo(r.P1, false)
                  .find(Localised("Fittings = none\rPRV @ 2.5000 bar.g\rPump with curve. Click pump for details.")),
              std::string::npos);

    pipe.ComponentPressureUseInCalc = false;
    pipe.FlowControlLoss_mHd_Fluid = 3;
    pipe.Pump.PumpType = PumpFixedFlow;
    pipe.Pump_mHd_Fluid = 15;
    // With the component left out of the calculation its loss line goes. Control loss, pump head
    // and NPSHa lines appear, and the text does not end in a carriage return.
    const std::string results = r.N.PopulateStringPipeResultsInfo(r.P1, true);
    EXPECT_EQ(results.find("Comp Loss = "), std::string::npos);
    EXPECT_NE(results.find(Localised("\rControl Loss = 3.000 m.hd\rPRV @ 2.5000 bar.g\r")), std::string::npos);
    EXPECT_NE(results.find(Localised("\rPump Head = 15.000 m.hd\rPump NPSHa = ")), std::string::npos);
    EXPECT_NE(results.back(), '\r');
}

TEST(ResultTexts, PipeTextOfAGasPipeGivesEntryAndExitConditions)
{
    ResultNetwork r;
    r.MakeGas(); // air, 1.204 kg/m3 at 0 bar g; the atmosphere is 1 bar
    TPipe &pipe = r.Pipe(r.P1);
    pipe.FlowUncompressed_m3s = 1.0;
    const std::string text = r.N.PopulateStringPipeResultsInfo(r.P1, true);
    // Mass flow is 1 m3/s of air at 1.204 kg/m3, and the standard gas volume is given in SCMH.
    EXPECT_EQ(text.rfind(Localised("Mass Flow = 1.2040 kg/sec\rGas Flow = "), 0), 0u);
    EXPECT_NE(text.find(" SCMH (15°C, 101.325 kPa.a) \r"), std::string::npos);
    // The gas is twice as dense at 1 bar g (entry) and three times at 2 bar g
    // (exit); the bore is 0.0078540 m2.
    EXPECT_NE(text.find(Localised("\rEntry Velocity = 63.662 m/sec\rExit Velocity = 42.441 m/sec\r"
                                  "Exit Flow  = 0.3333 m³/sec (Compressed Volume)\rLength = ")),
              std::string::npos);

    // A reverse flow reports zero mass flow and skips the gas flow, velocity and exit lines, going
    // straight to Length.
    pipe.FlowUncompressed_m3s = -1.0;
    EXPECT_EQ(r.N.PopulateStringPipeResultsInfo(r.P1, true).rfind("Mass Flow = 0.0 kg/sec\rLength = ", 0), 0u);
}
