/*
 * Checks the configuration options: the unit sets chosen by the metric and imperial switches under
 * each pressure reference, the reset routines that rewrite only one solution method's parameter
 * slots, the warning thresholds read from the method in use, the description texts and log lines
 * for methods and models, and which fields ResetDefaults leaves alone. Each test builds its own
 * TConfigOptions, so no state passes between them.
 */
#include "network/Config_Options.h"
#include "support/Locale_Texts.h"

#include <gtest/gtest.h>

using tessaran::test::Localised;

using namespace tessaran;

TEST(ConfigOptions, UnitSetsFollowThePressureReference)
{
    // The atmosphere unit is absolute in every row, while the pressure unit follows the reference,
    // e.g. gauge metric gives bar g for pressure but bar a for atmosphere.
    struct Case {
        TPressureReference Reference;
        bool Imperial;
        TUnit Pressure, Atmosphere;
    } cases[] = {{PressureGage, false, unt_Bar_G, unt_Bar_A},
                 {PressureAbsolute, false, unt_Bar_A, unt_Bar_A},
                 {PressureGage, true, unt_Psi_G, unt_Psi_A},
                 {PressureAbsolute, true, unt_Psi_A, unt_Psi_A}};
    for (const auto &c : cases) {
        TConfigOptions options;
        options.PressureReference = c.Reference;
        // The reference is set before the unit switch because the switch reads it to pick gauge or
        // absolute units.
        c.Imperial ? options.SetImperialUnits() : options.SetMetricUnits();
        EXPECT_EQ(options.UnitOfPressure, c.Pressure);
        EXPECT_EQ(options.UnitOfAtmosphere, c.Atmosphere);
        EXPECT_EQ(options.GasFlowTemperaturePressureModel, c.Imperial ? std_60degF_14pt696Psi : std_15degC_101325Pa);
        EXPECT_EQ(options.UnitOfEnergy, c.Imperial ? unt_HP : unt_KW);
    }
}

TEST(ConfigOptions, ParameterResetsTouchOnlyTheirMethodsGroup)
{
    TCalculationParameters parameters;
    // Every slot is filled with -7 so that any slot the reset writes shows as changed.
    parameters.fill(-7);
    ResetCalculationParametersBestAccuracy(parameters, CompressibleFlowAdjust);
    // After the compressible flow adjust reset, every slot from index 38 on differs from -7 and
    // every slot below 38 still holds it.
    for (int i = 0; i < TCalculationParameterCount; ++i)
        EXPECT_EQ(parameters[static_cast<std::size_t>(i)] == -7, i < 38) << i;
    EXPECT_EQ(parameters[CompressibleFlowAdjustMaxFullSystemRecalculations], 1000);

    // The discharge-estimate reset writes its own slots and leaves the linear theory and
    // Newton-from-linear slots at -7.
    ResetCalculationParametersBestAccuracy(parameters, EstimateDischargeNewtonOnly);
    EXPECT_EQ(parameters[NewtonDarcyFromDischargeEstMaxVelocity_mPerSec], 50);
    EXPECT_EQ(parameters[LinearTheoryHighGasVelocity_ms], -7);
    EXPECT_EQ(parameters[NewtonDarcyFromLinearMinFlowBalanceKgPerSec], -7);

    TCalculationParameters before = parameters;
    // For LinearTheoryOnly the relaxing reset changes nothing, so the whole array still equals the
    // copy.
    ResetCalculationParametersRelaxNodeAdjust(parameters, LinearTheoryOnly);
    EXPECT_EQ(parameters, before);
    ResetCalculationParametersRelaxNodeAdjust(parameters, CompressibleNodeAdjust);
    EXPECT_EQ(parameters[CompressibleNodeAdjustMinFlowBalanceKgPerSec], 0.0005);
    EXPECT_EQ(parameters[CompressibleNodeAdjustPressureTolerancePercent], 0.5);
    EXPECT_EQ(parameters[CompressibleNodeAdjustMaxIterationsFinal], 500000);

    // A freshly built options object already holds the method defaults, with no reset called.
    TConfigOptions options;
    EXPECT_EQ(options.CalculationParameters[CompressibleNodeAdjustStopAdjustPBar], 1e-12);
    EXPECT_EQ(options.CalculationParameters[NewtonDarcyFromLinearMaxIterationsInitial], 500);
}

TEST(ConfigOptions, WarningThresholdsComeFromTheMethodInUse)
{
    TConfigOptions options;
    // Under the default method the liquid velocity warning comes from the Newton-from-linear slot.
    options.CalculationParameters[NewtonDarcyFromLinearHighLiquidVelocity_ms] = 4.5;
    EXPECT_EQ(options.getHighLiquidVelocity_ms(), 4.5);
    // Under a compressible engine the liquid velocity and NPSH thresholds read 0, and the gas
    // velocity comes from the compressible node adjust slot.
    options.MethodOfSolution = CompressibleNodeAdjust;
    options.CalculationParameters[CompressibleNodeAdjustHighGasVelocity_ms] = 77;
    EXPECT_EQ(options.getHighLiquidVelocity_ms(), 0);
    EXPECT_EQ(options.getNPSHPercentWarningTolerance(), 0);
    EXPECT_EQ(options.getHighGasVelocity_ms(), 77);
    EXPECT_TRUE(options.IsMethodOfSolutionCompressibleEngine());
}

TEST(ConfigOptions, MethodTexts)
{
    TConfigOptions options;
    EXPECT_EQ(options.GetMethodOfSolutionAndCalculationString(),
              "Non-Compressible Flow [Accurate] with Darcy-Weisbach Equation (Colebrook-White Friction Factors).");

    options.MethodOfSolution = CompressibleFlowAdjust;
    options.MethodOfCalculationCompressible = IGTIsothermalFlowEquation;
    options.PipelineEfficiencyE = 0.95;
    // IGT gives an empty friction text, while AGA reports PipelineEfficiencyE as a drag factor to
    // three decimals.
    EXPECT_EQ(options.GetFrictionModelString(), "");
    EXPECT_EQ(
        options.GetMethodOfSolutionAndCalculationString(),
        Localised(
            "Compressible Gas Flow [Accurate Flow Adjust] with IGT Isothermal Flow Equation (Pipeline Efficiency = "
            "0.950)."));
    options.MethodOfCalculationCompressible = AGAIsothermalFlowEquation;
    EXPECT_EQ(options.GetFrictionModelString(), Localised("AGA Transmission Factors with Drag Factor = 0.950"));

    options.ZCompressibilityModel = CustomZModel;
    options.ZCompressibilityFactor = 0.9;
    EXPECT_EQ(options.GetCompressibilityModelString(),
              Localised("Real Gas with Custom Compressibility Factor Z = 0.900"));

    TResultsLog log;
    // Compressible flow adjust adds no log line, EstimateDischargeNewtonOnly adds one, and the
    // break line is 123 dashes.
    options.LogAddMethodOfSolution(log);
    EXPECT_EQ(log.Count(), 0);
    options.MethodOfSolution = EstimateDischargeNewtonOnly;
    options.LogAddMethodOfSolution(log);
    LogAddBreakLine(log);
    ASSERT_EQ(log.Count(), 2);
    EXPECT_EQ(log[0], "Calculation Engine: Accurate Newton Solution using Discharge Estimates");
    EXPECT_EQ(log[1], std::string(123, '-'));
}

TEST(ConfigOptions, ResetDefaultsKeepsTheColourRangeAndDefaultPipe)
{
    TConfigOptions options;
    options.ShowPipeId = true;
    options.MethodOfSolution = LinearTheoryOnly;
    options.ResultsColorItemMaxValue = 12.5;
    options.ResultsColorItemUnit = unt_ft_Sec;
    auto *pipe = reinterpret_cast<TPipe *>(&options);
    options.DefaultPipe = pipe;
    // ResetDefaults restores ShowPipeId and the method, here to LinearTheoryThenNewton, but keeps
    // the colour range value, its unit and DefaultPipe.
    options.ResetDefaults();
    EXPECT_FALSE(options.ShowPipeId);
    EXPECT_EQ(options.MethodOfSolution, LinearTheoryThenNewton);
    EXPECT_EQ(options.ResultsColorItemMaxValue, 12.5);
    EXPECT_EQ(options.ResultsColorItemUnit, unt_ft_Sec);
    EXPECT_EQ(options.DefaultPipe, pipe);
}
