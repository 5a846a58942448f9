// Pressure valves in pockets that shut check valves cut off: a refusal
// names the valve that cannot hold its setting, never a check valve judged
// by a joint nothing placed, nor a demand where there is none.

#include "network/Network_Class.h"

#include "Liquid_Network_Fixture.h"
#include "support/Scripted_User_Interface.h"
#include "units/Gas_Calculations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessaran;
using namespace tessaran::test;

namespace {

void SetUpGas(TNetwork &network)
{
    network.FluidZones[1].Fluid.SetToAir();
    network.ConfigOptions.ZCompressibilityModel = IdealGasLawModel;
    gasStandardConditions(network.ConfigOptions.GasFlowTemperaturePressureModel, network.GasModel_Std_Temp_degrees_k,
                          network.GasModel_Std_Pressure_Pa_a);
}

std::string LogText(const TResultsLog &log)
{
    std::string text;
    for (const std::string &line : log.Lines)
        text += line + "\n";
    return text;
}

bool LogHas(const TResultsLog &log, const std::string &part)
{
    for (const std::string &line : log.Lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

} // namespace

// A reducing valve whose inlet joint hangs on a check valve from one fed
// joint, its outlet piped to another fed joint held above the setting:
// with every valve open flow would run back through it, so it must shut
// and its inlet joint with it. The refusal is the valve's own.
TEST(ValvePocketFixtures, AReducingValveHangingOnItsInletValveIsRefusedByName)
{
    struct Case {
        bool Gas;
        TMethodOfSolution Method;
        TMethodOfCalculationCompressible Equation;
    };
    const Case cases[] = {{false, LinearTheoryThenNewton, WeymouthIsothermalFlowEquation},
                          {false, EstimateDischargeNewtonOnly, WeymouthIsothermalFlowEquation},
                          {false, LinearTheoryOnly, WeymouthIsothermalFlowEquation},
                          {true, CompressibleNodeAdjust, WeymouthIsothermalFlowEquation},
                          {true, CompressibleFlowAdjust, WeymouthIsothermalFlowEquation},
                          {true, CompressibleFlowAdjust, CompleteIsothermalFlowEquation}};
    for (const Case &c : cases)
        for (const double inletLevel_m : {0.0, 6.0}) {
            SCOPED_TRACE(std::string(c.Gas ? "gas" : "liquid") + ", method " +
                         std::to_string(static_cast<int>(c.Method)) + ", equation " +
                         std::to_string(static_cast<int>(c.Equation)) + ", inlet at " + std::to_string(inletLevel_m));
            TScriptedUserInterface ui;
            ui.Answers.assign(400, true);
            TNetwork network;
            network.UserInterface = &ui;
            if (c.Gas)
                SetUpGas(network);
            network.ConfigOptions.MethodOfSolution = c.Method;
            network.ConfigOptions.MethodOfCalculationCompressible = c.Equation;
            const double density = network.FluidZones[1].Fluid.density_kgs_m3;
            const double draw = (c.Gas ? 0.01 : 2.0) / density;
            const int a = c.Gas ? AddTank(network, "A", 0, 0, 2.0) : AddTank(network, "A", 0, 25);
            const int b = c.Gas ? AddTank(network, "B", 0, 0, 3.0) : AddTank(network, "B", 0, 40);
            const int j1 = AddSolverNode(network, "J1", Joint, 0, draw);
            const int j2 = AddSolverNode(network, "J2", Joint, 0, draw);
            const int x = AddSolverNode(network, "X", Joint, inletLevel_m);
            const int y = AddSolverNode(network, "Y", Joint);
            AddSolverPipe(network, a, j1, 200, 0.15, "PA");
            AddSolverPipe(network, b, j2, 200, 0.15, "PB");
            const int inlet = AddSolverPipe(network, j1, x, 100, 0.1, "CV1");
            const int valve = AddSolverPipe(network, x, y, 20, 0.1, "VX");
            AddSolverPipe(network, y, j2, 100, 0.1, "PY");
            network.GetPipe(inlet).PreventBackflow = true;
            AddValve(network, valve, PRV, 0, c.Gas ? 2.2 : 2.0);
            bool solved = false, ok = false;
            TResultsLog log, privateLog;
            network.SolveNetwork(solved, ok, log, privateLog);
            EXPECT_FALSE(solved && ok) << LogText(log);
            EXPECT_TRUE(LogHas(log, "In practice the PRV would Fully Close")) << LogText(log);
            EXPECT_FALSE(LogHas(log, "would drive flow forward")) << "a check valve is blamed\n" << LogText(log);
            for (const auto &[node, name] : {std::pair{x, "X"}, std::pair{y, "Y"}})
                EXPECT_FALSE(LogHas(log, "Node " + std::to_string(node) + ", " + name + ": the pipes closed"))
                    << "a joint without demand is taken for one\n"
                    << LogText(log);
        }
}
