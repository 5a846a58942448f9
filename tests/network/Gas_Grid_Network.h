#pragma once
// A gas distribution grid of about `pipes` pipes shared by the gas method
// tests and the solver benchmark: joints on a near-square grid, each drawing
// a small mass flow, fed by three supplies held at 5 bar g, and an
// independent check of the Weymouth balance at every joint.

#include "Benchmark_Networks.h"
#include "network/Network_Class.h"
#include "units/Units.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaran::test {

struct GasGridOptions {
    int Pipes = 100;
    double DemandPerJoint_kgs = 0.002;
    bool Elevations = false; // joints between 0 and 40 m
    TMethodOfCalculationCompressible Equation = WeymouthIsothermalFlowEquation;
    unsigned Seed = 5;
    double SupplyPressure_bar_g = 5;
};

inline std::unique_ptr<TNetwork> GasGridNetwork(const GasGridOptions &o, TUserInterfaceSeam *ui)
{
    std::mt19937 random(o.Seed);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto network = std::make_unique<TNetwork>();
    TNetwork &n = *network;
    n.UserInterface = ui;
    n.FluidZones[1].Fluid.SetToAir();
    n.ConfigOptions.MethodOfCalculationCompressible = o.Equation;
    n.ConfigOptions.ZCompressibilityModel = IdealGasLawModel;
    gasStandardConditions(n.ConfigOptions.GasFlowTemperaturePressureModel, n.GasModel_Std_Temp_degrees_k,
                          n.GasModel_Std_Pressure_Pa_a);

    constexpr int supplies = 3;
    const GridShape shape = NearSquareGridShape(o.Pipes, supplies);
    const int rows = shape.Rows, columns = shape.Columns;
    auto node = [&](TNodeType type, int x, int y) {
        TNode node;
        node.NodeType = type;
        node.Name = "N" + std::to_string(n.GetNodeCount() + 1);
        node.x = x;
        node.y = y;
        return n.AddNode(node);
    };
    std::vector<int> ids;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int id = node(Joint, 100 * c, 100 * r);
            TNode &joint = n.GetNode(id);
            joint.Elevation_m = o.Elevations ? uniform(0, 40) : 0;
            joint.JointDemandUseFlowType = MassFlow;
            joint.JointDischarge_kgs = o.DemandPerJoint_kgs * uniform(0.5, 1.5);
            joint.SetAllJointInFlowOutFlowVolumetricMassAndGasFlowsEquivalent(
                n.FluidZones[1].Fluid, n.ConfigOptions.Atmosphere_bar_a, n.ConfigOptions.GasFlowTemperaturePressureModel);
            ids.push_back(id);
        }
    int count = 0;
    auto pipe = [&](int a, int b, double diameter, double length) {
        if (std::uniform_int_distribution<int>(0, 1)(random) == 1)
            std::swap(a, b);
        TPipe p;
        p.Length_m = length;
        p.InnerDiameter_m = diameter;
        p.InnerRoughness_m = 0.000046;
        if (n.AddPipeLink(a, b, p) < 1)
            throw std::runtime_error("network full");
        ++count;
    };
    static const double diameters[] = {0.05, 0.08, 0.1, 0.15};
    ForEachGridNeighbourPair(shape, [&](int here, int neighbour) {
        pipe(ids[static_cast<std::size_t>(here)], ids[static_cast<std::size_t>(neighbour)], diameters[random() % 4],
             uniform(80, 300));
    });
    const int fed[supplies] = {0, columns - 1, rows * columns - 1 - columns / 2};
    for (int s = 0; s < supplies; ++s) {
        const int supply = node(Tank, -200, 100 * s);
        n.GetNode(supply).Surface_Pressure_Bar_g = o.SupplyPressure_bar_g;
        n.GetNode(supply).Pressure_Bar_g = o.SupplyPressure_bar_g;
        pipe(supply, ids[static_cast<std::size_t>(fed[s])], 0.2, 50);
    }
    // Dead-end service pipes make up the count.
    for (int i = 0; count < o.Pipes; ++i) {
        const int from = ids[static_cast<std::size_t>((i * 7919) % static_cast<int>(ids.size()))];
        const int leaf = node(Joint, 100 * columns + 50 * i, 0);
        TNode &joint = n.GetNode(leaf);
        joint.JointDemandUseFlowType = MassFlow;
        joint.JointDischarge_kgs = o.DemandPerJoint_kgs / 4;
        joint.SetAllJointInFlowOutFlowVolumetricMassAndGasFlowsEquivalent(
            n.FluidZones[1].Fluid, n.ConfigOptions.Atmosphere_bar_a, n.ConfigOptions.GasFlowTemperaturePressureModel);
        pipe(from, leaf, 0.05, 30);
    }
    return network;
}

// The Weymouth mass flow from the first node to the second as the equation
// gives it for an ideal gas, written out here rather than taken from the
// program. The rise from the first node to the second weighs as a column of
// the gas at the pipe's average pressure.
inline double WeymouthMassFlow_kgs(const TNetwork &n, const TPipe &pipe, double p1_bar_g, double p2_bar_g,
                                   double rise_m = 0)
{
    if (rise_m != 0) {
        const TFluid &gas = n.FluidZones[1].Fluid;
        const double A = n.ConfigOptions.Atmosphere_bar_a;
        const double P1 = p1_bar_g + A, P2 = p2_bar_g + A;
        const double average = 2.0 / 3.0 * (P1 + P2 - P1 * P2 / (P1 + P2));
        const double density = gas.density_kgs_m3 * average / (gas.pressure_bar_g + A);
        p2_bar_g += rise_m * 9.80665 * density / 100000;
    }
    const TFluid &gas = n.FluidZones[1].Fluid;
    const double A = n.ConfigOptions.Atmosphere_bar_a;
    const double Tb = n.GasModel_Std_Temp_degrees_k, Pb_kPa = n.GasModel_Std_Pressure_Pa_a / 1000;
    const double T = gas.degrees_K;
    const double G = gas.density_kgs_m3 * T * 1.01325 / ((gas.pressure_bar_g + 1.01325) * 288.15) / 1.225;
    const double standardDensity = gas.density_kgs_m3 * (Pb_kPa / 100) / (gas.pressure_bar_g + A) * T / Tb;
    const double P1 = (p1_bar_g + A) * 100, P2 = (p2_bar_g + A) * 100; // kPa
    const double sign = P1 >= P2 ? 1 : -1;
    const double difference = std::fabs(P1 * P1 - P2 * P2);
    const double L_km = pipe.Length_m / 1000, D_mm = pipe.InnerDiameter_m * 1000;
    const double standardPerDay = 0.0037435 * n.ConfigOptions.PipelineEfficiencyE * (Tb / Pb_kPa) *
                                  std::sqrt(difference / (G * T * L_km)) * std::pow(D_mm, 2.667);
    return sign * standardPerDay / 86400 * standardDensity;
}

// The complete isothermal mass flow from the first node to the second for an
// ideal gas, with the friction factor the solver settled on: the gas density
// is taken at the first node's pressure, as the equation is stated. A
// friction factor given replaces the pipe's.
inline double CompleteIsothermalMassFlow_kgs(const TNetwork &n, const TPipe &pipe, double p1_bar_g, double p2_bar_g,
                                             double frictionFactor = 0)
{
    const double f = frictionFactor > 0 ? frictionFactor : pipe.FrictionFactor;
    const TFluid &gas = n.FluidZones[1].Fluid;
    const double A = n.ConfigOptions.Atmosphere_bar_a;
    const double density1 = gas.density_kgs_m3 * (p1_bar_g + A) / (gas.pressure_bar_g + A);
    double P1 = (p1_bar_g + A) * 1e5, P2 = (p2_bar_g + A) * 1e5;
    const double sign = P1 >= P2 ? 1 : -1;
    if (P1 < P2)
        std::swap(P1, P2);
    if (P1 == P2)
        return 0;
    const double area = 3.14159265358979 * pipe.InnerDiameter_m * pipe.InnerDiameter_m / 4;
    const double resistance = f * pipe.Length_m / pipe.InnerDiameter_m + 2 * std::log(P1 / P2);
    return sign * std::sqrt(area * area * (P1 * P1 - P2 * P2) / P1 * density1 / resistance);
}

// The friction factor of a Reynolds number: laminar, the straight line
// across the transition range, and above it the Colebrook law in the form
// 1/sqrt(f) = 1.14 - 2 log10(e/D + 9.35/(Re sqrt(f))), by fixed point.
inline double FrictionFactorOfReynolds(double reynolds, double relativeRoughness)
{
    if (reynolds <= 2300)
        return 64 / reynolds;
    if (reynolds <= 3500)
        return (reynolds - 1500) / 30000;
    double y = 8; // 1/sqrt(f)
    for (int i = 0; i < 200; ++i)
        y = 1.14 - 2 * std::log10(relativeRoughness + 9.35 * y / reynolds);
    return 1 / (y * y);
}

// The complete isothermal mass flow between two pressures with the friction
// factor of that same flow, found by a damped fixed point on the friction
// factor from the one the pipe reports (which picks the branch where the
// friction law jumps).
inline double SettledCompleteIsothermalMassFlow_kgs(const TNetwork &n, const TPipe &pipe, double p1_bar_g,
                                                    double p2_bar_g)
{
    const TFluid &gas = n.FluidZones[1].Fluid;
    const double area = 3.14159265358979 * pipe.InnerDiameter_m * pipe.InnerDiameter_m / 4;
    double f = pipe.FrictionFactor > 0 ? pipe.FrictionFactor : 0.02;
    double m = 0;
    for (int i = 0; i < 5000; ++i) {
        m = CompleteIsothermalMassFlow_kgs(n, pipe, p1_bar_g, p2_bar_g, f);
        if (m == 0)
            return 0;
        const double reynolds = std::fabs(m) * pipe.InnerDiameter_m / (area * gas.centipoise / 1000);
        const double next = std::sqrt(f * FrictionFactorOfReynolds(reynolds, pipe.InnerRoughness_m / pipe.InnerDiameter_m));
        if (std::fabs(next - f) <= 1e-15 * f)
            break;
        f = next;
    }
    return m;
}

// The largest mass imbalance, in kg/s, at any joint of the complete
// equation's flows with settled friction factors between the solved
// pressures.
inline double LargestSettledJointImbalance_kgs(const TNetwork &n)
{
    std::vector<double> balance(TNetwork::MaxNodes + 1, 0.0);
    for (int id = n.GetNextPipeId(0); id > 0; id = n.GetNextPipeId(id)) {
        int from = 0, to = 0;
        n.GetFromAndToNodeIds(id, from, to);
        const double m = SettledCompleteIsothermalMassFlow_kgs(n, n.GetPipe(id), n.GetNode(from).Pressure_Bar_g,
                                                               n.GetNode(to).Pressure_Bar_g);
        balance[static_cast<std::size_t>(from)] -= m;
        balance[static_cast<std::size_t>(to)] += m;
    }
    double worst = 0;
    for (int id = n.GetNextNodeId(0); id > 0; id = n.GetNextNodeId(id))
        if (n.GetNode(id).NodeType == Joint)
            worst = std::max(worst, std::fabs(balance[static_cast<std::size_t>(id)] - n.GetNode(id).JointDischarge_kgs));
    return worst;
}

// The largest imbalance of the gas equation's flows between the solved
// pressures at any joint, over the joint's demand plus the largest flow
// through it.
inline double LargestRelativeJointImbalance(const TNetwork &n)
{
    const bool complete = n.ConfigOptions.MethodOfCalculationCompressible == CompleteIsothermalFlowEquation;
    std::vector<double> balance(TNetwork::MaxNodes + 1, 0.0), scale(TNetwork::MaxNodes + 1, 0.0);
    for (int id = n.GetNextPipeId(0); id > 0; id = n.GetNextPipeId(id)) {
        int from = 0, to = 0;
        n.GetFromAndToNodeIds(id, from, to);
        const TNode &start = n.GetNode(from), &end = n.GetNode(to);
        const double m = complete ? CompleteIsothermalMassFlow_kgs(n, n.GetPipe(id), start.Pressure_Bar_g,
                                                                   end.Pressure_Bar_g)
                                  : WeymouthMassFlow_kgs(n, n.GetPipe(id), start.Pressure_Bar_g, end.Pressure_Bar_g,
                                                         end.Elevation_m - start.Elevation_m);
        balance[static_cast<std::size_t>(from)] -= m;
        balance[static_cast<std::size_t>(to)] += m;
        for (int node : {from, to})
            scale[static_cast<std::size_t>(node)] = std::max(scale[static_cast<std::size_t>(node)], std::fabs(m));
    }
    double worst = 0;
    for (int id = n.GetNextNodeId(0); id > 0; id = n.GetNextNodeId(id)) {
        const TNode &node = n.GetNode(id);
        if (node.NodeType != Joint)
            continue;
        const std::size_t i = static_cast<std::size_t>(id);
        worst = std::max(worst, std::fabs(balance[i] - node.JointDischarge_kgs) / (node.JointDischarge_kgs + scale[i]));
    }
    return worst;
}

} // namespace tessaran::test
