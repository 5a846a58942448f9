#pragma once
// Every open pipe of a verified answer must meet its own law at the flow and
// end pressures the program shows, to the balance the run was asked for.
// The law is worked out here from those values alone: Darcy-Weisbach with
// the system's friction factor (and fittings, pump and elevation) for a
// liquid, the chosen gas equation's flow between the two end pressures for
// a gas. A gas pipe passes while its shown flow lies within the flow balance
// of the law's flow at end pressures moved by no more than the loop balance;
// a liquid pipe while the law's loss at a flow within the flow balance of the
// shown one lies within the loop balance of the shown pressure difference.
// Linear theory alone is left out: it is judged by the accuracy of its own
// fitted law. Pipes whose flow a valve or a fixed-flow pump sets, shut check
// valves, and pipes with components are not judged here.

#include "network/Network_Class.h"

#include "Gas_Grid_Network.h"
#include "units/Calculations.h"
#include "units/Constants.h"
#include "units/Gas_Calculations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace tessaran::test {

// The pressure balance (bar) and joint flow balance (kg/s) the settings ask
// of the method that ran: a liquid method's loop balance or its final node
// balance, whichever is the coarser; flow adjust's loop balance; none for
// node adjust, which balances flows only.
inline std::pair<double, double> BalancesAskedOf(const TNetwork &n)
{
    const auto &p = n.ConfigOptions.CalculationParameters;
    const double node = n.ConfigOptions.NodeBalancingToleranceFinal_bar;
    switch (n.ConfigOptions.MethodOfSolution) {
    case EstimateDischargeNewtonOnly:
        return {std::max(node, p[NewtonDarcyFromDischargeEstMinLoopHeadBalanceFinalBar]),
                p[NewtonDarcyFromDischargeEstMinFlowBalanceKgPerSec]};
    case CompressibleNodeAdjust:
        return {0.0, p[CompressibleNodeAdjustMinFlowBalanceKgPerSec]};
    case CompressibleFlowAdjust:
        return {p[CompressibleFlowAdjustMinLoopHeadBalanceFinalBar], p[CompressibleFlowAdjustMinFlowBalanceKgPerSec]};
    default:
        return {std::max(node, p[NewtonDarcyFromLinearMinLoopHeadBalanceFinalBar]),
                p[NewtonDarcyFromLinearMinFlowBalanceKgPerSec]};
    }
}

// A liquid pipe's loss from its start to its end at a volume flow, in bar.
inline double LiquidLawLoss_bar(const TPipe &pipe, const TFluid &fluid, double flow_m3s, double rise_m)
{
    const double area = std::numbers::pi * pipe.InnerDiameter_m * pipe.InnerDiameter_m / 4;
    const double velocity = flow_m3s / area;
    const double reynolds = calcReynoldsNumber(velocity, pipe.InnerDiameter_m, fluid.centipoise, fluid.density_kgs_m3, 1.0);
    const double f = velocity == 0 ? 0.0 : calcFrictionFactor(reynolds, pipe.InnerDiameter_m, pipe.InnerRoughness_m);
    const double velocityHead = velocity * std::fabs(velocity) / TwoGravity_ms2;
    double head = f * pipe.Length_m / pipe.InnerDiameter_m * velocityHead + rise_m;
    if (pipe.FittingsInUse())
        head += pipe.FittingSet.CalculateTotal_KValue() * velocityHead;
    // A pump running backwards holds its no-flow head.
    if (pipe.PumpInUse())
        head -= pipe.Pump.calcPumpHead_mHd_Fluid(std::max(flow_m3s, 0.0), fluid.density_kgs_m3);
    return head * fluid.density_kgs_m3 * Gravity_ms2 / 1e5;
}

// A gas pipe's mass flow from its start to its end between two pressures by
// the network's equation, the rise weighed as a column of the gas at the
// pipe's average pressure.
inline double GasLawFlow_kgs(const TNetwork &n, const TPipe &pipe, double p1_bar_g, double p2_bar_g, double rise_m)
{
    const TFluid &gas = n.FluidZones[1].Fluid;
    const double A = n.ConfigOptions.Atmosphere_bar_a;
    if (rise_m != 0) {
        const double P1 = p1_bar_g + A, P2 = p2_bar_g + A;
        const double average = 2.0 / 3.0 * (P1 + P2 - P1 * P2 / (P1 + P2));
        p2_bar_g += rise_m * Gravity_ms2 * gas.density_kgs_m3 * average / (gas.pressure_bar_g + A) / 1e5;
    }
    const TConfigOptions &o = n.ConfigOptions;
    switch (o.MethodOfCalculationCompressible) {
    case WeymouthIsothermalFlowEquation:
        return WeymouthMassFlow_kgs(n, pipe, p1_bar_g, p2_bar_g);
    case CompleteIsothermalFlowEquation:
        return SettledCompleteIsothermalMassFlow_kgs(n, pipe, p1_bar_g, p2_bar_g);
    default:
        return calcCompressibleFlowWithZ(o.MethodOfCalculationCompressible, o.ZCompressibilityModel,
                                         n.GasModel_Std_Temp_degrees_k, n.GasModel_Std_Pressure_Pa_a,
                                         o.PipelineEfficiencyE, p1_bar_g, p2_bar_g, A, pipe.Length_m,
                                         pipe.InnerDiameter_m, pipe.InnerRoughness_m, pipe.FrictionFactor,
                                         gas.density_kgs_m3, gas.pressure_bar_g, gas.degrees_K, gas.centipoise,
                                         o.ZCompressibilityFactor);
    }
}

// A line for each judged pipe that misses its law beyond the balance asked:
// its end pressures may be off by the pressure balance and by a millionth
// of their difference (the precision the gas laws are worked to), its flow
// by the flow balance of each joint at its ends.
inline std::vector<std::string> PipesMissingTheirLaw(const TNetwork &n)
{
    std::vector<std::string> misses;
    const TMethodOfSolution method = n.ConfigOptions.MethodOfSolution;
    if (method == LinearTheoryOnly)
        return misses;
    const bool gas = method == CompressibleNodeAdjust || method == CompressibleFlowAdjust;
    const auto [loop_bar, flow_kgs] = BalancesAskedOf(n);
    for (int i = 1; i <= n.NodeLinksCount; ++i) {
        const TNodeLink &link = n.NodeLinks[static_cast<std::size_t>(i)];
        const TPipe &pipe = n.GetPipe(link.PipeId);
        if (pipe.FlowControlInUse() || pipe.ComponentInUse() ||
            (pipe.PumpInUse() && pipe.Pump.PumpType == PumpFixedFlow) ||
            (pipe.PreventBackflow && pipe.FlowUncompressed_m3s == 0))
            continue;
        const TNode &from = n.GetNode(link.FromNodeId);
        const TNode &to = n.GetNode(link.ToNodeId);
        const double Ps = from.Pressure_Bar_g, Pe = to.Pressure_Bar_g;
        const double rise = to.Elevation_m - from.Elevation_m;
        const TFluid &fluid = n.FluidZones[static_cast<std::size_t>(pipe.FluidZoneIndex)].Fluid;
        const double m = pipe.FlowUncompressed_m3s * fluid.density_kgs_m3;
        const double pressure_bar = loop_bar + 1e-6 * std::fabs(Ps - Pe), flowBalance_kgs = 2 * flow_kgs;
        double low = 0, high = 0;
        if (gas) {
            if (pipe.FittingsInUse() || pipe.PumpInUse())
                continue;
            low = GasLawFlow_kgs(n, pipe, Ps, Pe + pressure_bar, rise) - flowBalance_kgs;
            high = GasLawFlow_kgs(n, pipe, Ps, Pe - pressure_bar, rise) + flowBalance_kgs;
        } else {
            // The law's losses at the flows within the flow balance of the
            // shown one must reach within the loop balance of the pressure
            // difference. Near a Reynolds number of 3500 the friction factor
            // falls as the flow grows, so the law is judged at the shown flow,
            // where a head difference may have more than one flow.
            const double d = Ps - Pe, q = pipe.FlowUncompressed_m3s;
            const double step_m3s = flowBalance_kgs / fluid.density_kgs_m3;
            double lowest = HUGE_VAL, highest = -HUGE_VAL;
            for (const double at : {q - step_m3s, q, q + step_m3s}) {
                const double loss = LiquidLawLoss_bar(pipe, fluid, at, rise);
                lowest = std::min(lowest, loss);
                highest = std::max(highest, loss);
            }
            if (!(lowest <= d + pressure_bar && highest >= d - pressure_bar)) {
                char text[200];
                std::snprintf(text, sizeof text,
                              "Pipe %d carries %.6g kg/s, its law's loss there %.6g to %.6g bar against %.6g bar shown",
                              link.PipeId, m, lowest, highest, d);
                misses.push_back(text);
            }
            continue;
        }
        if (!(m >= low && m <= high)) {
            char text[200];
            std::snprintf(text, sizeof text, "Pipe %d carries %.6g kg/s, its law between the pressures shown %.6g to %.6g kg/s",
                          link.PipeId, m, low, high);
            misses.push_back(text);
        }
    }
    return misses;
}

} // namespace tessaran::test
