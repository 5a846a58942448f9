// What the gas methods need around their iterations: the zone densities
// adjusted to the pressures of the system and put back afterwards, the mass
// balance of every joint, and the entry and exit velocities of gas pipes,
// whose density changes along their length.

#include "network/Network_Class.h"

#include "units/Gas_Calculations.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessaran {

namespace {

// Turns the 1-based int positions that the node, zone and link tables use into the unsigned index
// that the containers take.
std::size_t at(int position) { return static_cast<std::size_t>(position); }

double flowArea_m2(const TPipe &pipe)
{
    // This is the circular bore area πd²/4. For example, d = 0.1 m gives about 0.00785 m².
    return std::numbers::pi * pipe.InnerDiameter_m * pipe.InnerDiameter_m / 4.0;
}

} // namespace

const TFluid &TNetwork::fluidOfZone(int FluidZoneIndex) const
{
    // A zone index outside 1..MaxFluidZones reads zone 1 instead. For example, index 0 or
    // MaxFluidZones+1 both give zone 1's fluid.
    if (FluidZoneIndex < 1 || FluidZoneIndex > MaxFluidZones)
        FluidZoneIndex = 1;
    return FluidZones[at(FluidZoneIndex)].Fluid;
}

double TNetwork::pipeMassFlow_kgs(int ThePipeId) const
{
    // The volume flow is held at the zone fluid's stored density, so mass flow is volume flow
    // times that density. For example, 0.02 m³/s at 1.2 kg/m³ gives 0.024 kg/s.
    return GetPipe(ThePipeId).FlowUncompressed_m3s * GetPipeFluid(ThePipeId).density_kgs_m3;
}

// --- Zone data kept aside and adjusted -------------------------------------------

void TNetwork::SaveCurrentFluidZonesData()
{
    // Only zones 1..FluidZonesCount are copied. The restore below walks the same range, so the
    // pair has to run around any adjustment that changes the zones.
    for (int zone = 1; zone <= FluidZonesCount; ++zone) {
        FluidZonesSaved[at(zone)].Fluid.CopyFluid(FluidZones[at(zone)].Fluid);
        FluidZonesSaved[at(zone)].Color = FluidZones[at(zone)].Color;
        FluidZonesSaved[at(zone)].ShowColor = FluidZones[at(zone)].ShowColor;
    }
}

void TNetwork::RestoreCurrentFluidZonesData()
{
    for (int zone = 1; zone <= FluidZonesCount; ++zone) {
        FluidZones[at(zone)].Fluid.CopyFluid(FluidZonesSaved[at(zone)].Fluid);
        FluidZones[at(zone)].Color = FluidZonesSaved[at(zone)].Color;
        FluidZones[at(zone)].ShowColor = FluidZonesSaved[at(zone)].ShowColor;
    }
}

// Every zone is moved to one common pressure, the average that calcAveragePressure derives from
// the given extremes and the atmosphere. Its density is recalculated from the zone's current
// pressure at an unchanged temperature.
void TNetwork::adjustFluidZoneDensities(double LowestPressure_bar_g, double HighestPressure_bar_g)
{
    const double atmosphere = ConfigOptions.Atmosphere_bar_a;
    const double average = calcAveragePressure(LowestPressure_bar_g, HighestPressure_bar_g, atmosphere);
    for (int zone = 1; zone <= FluidZonesCount; ++zone) {
        TFluid &fluid = FluidZones[at(zone)].Fluid;
        fluid.density_kgs_m3 =
            calcGasDensity(fluid.density_kgs_m3, fluid.pressure_bar_g, fluid.degrees_K, atmosphere, average,
                           fluid.degrees_K);
        // The pressure is stored with the new density. A second adjustment then converts from this
        // adjusted state and not from the saved one.
        fluid.pressure_bar_g = average;
    }
}

void TNetwork::AdjustCurrentFluidZonesDataBasedOnFixedPressureReferenceInSystem()
{
    // Only Tank and EndPressure nodes fix pressures, so only they set the range. The starting
    // values are replaced by the first such node.
    double lowest = 1e13, highest = 0;
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id)) {
        const TNode &node = GetNode(id);
        if (node.NodeType != Tank && node.NodeType != EndPressure)
            continue;
        lowest = std::min(lowest, node.Pressure_Bar_g);
        highest = std::max(highest, node.Pressure_Bar_g);
    }
    adjustFluidZoneDensities(lowest, highest);
}

void TNetwork::AdjustCurrentFluidZonesDataBasedOnPressureInSystem()
{
    double lowest = 1e13, highest = 0;
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id)) {
        const double pressure = GetNode(id).Pressure_Bar_g;
        lowest = std::min(lowest, pressure);
        highest = std::max(highest, pressure);
    }
    // The lowest pressure is held at 0 bar absolute. For example, with atmosphere 1.013 bar a, a
    // node at -2 bar g counts as -1.013. The highest pressure starts at 0, so it is never below 0
    // bar g.
    lowest = std::max(lowest, -ConfigOptions.Atmosphere_bar_a);
    adjustFluidZoneDensities(lowest, highest);
}

bool TNetwork::linearTheoryAtGasDensities(const std::function<void(bool &)> &pass)
{
    // The first pass runs at densities from the fixed references. Only if it solves does a second
    // pass run at densities from the pressures that solution found, and the second pass's result
    // is what is returned.
    bool solved = false;
    SaveCurrentFluidZonesData();
    AdjustCurrentFluidZonesDataBasedOnFixedPressureReferenceInSystem();
    pass(solved);
    if (solved) {
        AdjustCurrentFluidZonesDataBasedOnPressureInSystem();
        pass(solved);
    }
    // This has to come before the restore, because it scales each flow by the ratio of the
    // adjusted density to the saved density. It runs whether or not the passes solved.
    AdjustVolumetricFlowRatesToMatchDensityInSavedFluidZonesData();
    RestoreCurrentFluidZonesData();
    return solved;
}

void TNetwork::AdjustVolumetricFlowRatesToMatchDensityInSavedFluidZonesData()
{
    for (int i = 1; i <= NodeLinksCount; ++i) {
        TPipe &pipe = GetPipe(NodeLinks[at(i)].PipeId);
        int zone = pipe.FluidZoneIndex;
        if (zone < 1 || zone > MaxFluidZones)
            zone = 1;
        const double saved = FluidZonesSaved[at(zone)].Fluid.density_kgs_m3;
        if (saved > 0)
            pipe.FlowUncompressed_m3s = pipe.FlowUncompressed_m3s * fluidOfZone(zone).density_kgs_m3 / saved;
        // The guess is set to match the scaled flow, so a later iteration starts from it.
        pipe.FlowGuessUncompressed_m3s = pipe.FlowUncompressed_m3s;
    }
}

void TNetwork::AdjustInitialFlowGuessesBasedOnPressureInSystem()
{
    double lowest = 1e13, highest = 0;
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id)) {
        const TNode &node = GetNode(id);
        if (node.NodeType != Tank && node.NodeType != EndPressure)
            continue;
        lowest = std::min(lowest, node.Pressure_Bar_g);
        highest = std::max(highest, node.Pressure_Bar_g);
    }
    const double atmosphere = ConfigOptions.Atmosphere_bar_a;
    // This is the ratio of the mean reference pressure, taken absolute, to the atmosphere. For
    // example, references at 1 and 3 bar g with atmosphere 1 bar a give c = (2 + 1) / 1 = 3.
    const double c = ((lowest + highest) / 2 + atmosphere) / atmosphere;
    // A ratio that is zero, negative, NaN or infinite leaves every flow untouched.
    if (!(c > 0) || !std::isfinite(c))
        return;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        TPipe &pipe = GetPipe(NodeLinks[at(i)].PipeId);
        pipe.FlowUncompressed_m3s /= c;
        pipe.FlowGuessUncompressed_m3s = pipe.FlowUncompressed_m3s / c;
    }
}

// --- Joint mass balance -----------------------------------------------------------

void TNetwork::SetNodeFluidZoneIndexArray()
{
    // All MaxNodes slots are cleared, used or not, so ids without a node read zone 0 and count as
    // isolated.
    for (int id = 1; id <= MaxNodes; ++id) {
        NodeFluidZoneIndex[at(id)] = 0;
        NodeContinuityIsolated[at(id)] = true;
    }
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id))
        NodeFluidZoneIndex[at(id)] = GetNodeFluidZoneIndex(id);
}

// Flow into a node counts as positive and flow out as negative. Each link marks both of its ends
// as connected. The per-bar sensitivities add at both ends whatever the flow direction.
void TNetwork::SetNodeFlowContinuityKgSecArray()
{
    for (int id = 1; id <= MaxNodes; ++id) {
        NodeContinuityFlowKgs[at(id)] = 0;
        NodeFlowKgsDivPressDiffBar[at(id)] = 0;
        NodeContinuityIsolated[at(id)] = true;
    }
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[at(i)];
        const double m = pipeMassFlow_kgs(link.PipeId);
        const double perBar = GetPipe(link.PipeId).FlowKgsDivPressDiffBar;
        NodeContinuityIsolated[at(link.FromNodeId)] = false;
        NodeContinuityIsolated[at(link.ToNodeId)] = false;
        NodeContinuityFlowKgs[at(link.FromNodeId)] -= m;
        NodeContinuityFlowKgs[at(link.ToNodeId)] += m;
        NodeFlowKgsDivPressDiffBar[at(link.FromNodeId)] += perBar;
        NodeFlowKgsDivPressDiffBar[at(link.ToNodeId)] += perBar;
    }
    const double atmosphere = ConfigOptions.Atmosphere_bar_a;
    const TGasFlowTemperaturePressureModel model = ConfigOptions.GasFlowTemperaturePressureModel;
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id)) {
        if (NodeContinuityIsolated[at(id)])
            continue;
        const TNode &node = GetNode(id);
        if (node.NodeType == Tank || node.NodeType == EndPressure) {
            // Tanks and end pressures take up any imbalance, so their balance is set to zero
            // instead of summed.
            NodeContinuityFlowKgs[at(id)] = 0;
        } else if (node.NodeType == Joint) {
            const TFluid &fluid = fluidOfZone(NodeFluidZoneIndex[at(id)]);
            // A joint's external supply adds and its discharge subtracts. For example, 0.5 kg/s in
            // and 0.3 kg/s out with a 0.2 kg/s discharge gives a balance of 0. Isolated nodes are
            // skipped and keep 0.
            NodeContinuityFlowKgs[at(id)] +=
                node.GetJointSupply_kgs(fluid, atmosphere, model) - node.GetJointDischarge_kgs(fluid, atmosphere, model);
        }
    }
}

void TNetwork::getNodeFlowContinuityKgSec(int NodeId, double &flowUncompressedContinuitySumKgSec,
                                          double &flowUncompressedDivPressDiffContinuitySum) const
{
    // Reads the arrays as SetNodeFlowContinuityKgSecArray last left them. They are not recomputed
    // here.
    flowUncompressedContinuitySumKgSec = NodeContinuityFlowKgs[at(NodeId)];
    flowUncompressedDivPressDiffContinuitySum = NodeFlowKgsDivPressDiffBar[at(NodeId)];
}

// Each call scans every link for the one node. Unlike the array version, a tank or end pressure is
// not set to zero here.
void TNetwork::calcFlowContinuityAtJointOrTankNodesKgSec(int NodeId, double &flowUncompressedContinuitySumKgSec) const
{
    flowUncompressedContinuitySumKgSec = 0;
    bool touched = false;
    int lastOutZone = 0;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[at(i)];
        if (link.ToNodeId == NodeId) {
            flowUncompressedContinuitySumKgSec += pipeMassFlow_kgs(link.PipeId);
            touched = true;
        }
        if (link.FromNodeId == NodeId) {
            flowUncompressedContinuitySumKgSec -= pipeMassFlow_kgs(link.PipeId);
            lastOutZone = GetPipe(link.PipeId).FluidZoneIndex;
            touched = true;
        }
    }
    if (!touched) {
        flowUncompressedContinuitySumKgSec = 0;
        return;
    }
    const TNode &node = GetNode(NodeId);
    // The joint's own supply and demand are weighed with the fluid of the last outgoing pipe the
    // scan met. Only a node with no outgoing pipe falls back to its own zone.
    const TFluid &fluid = fluidOfZone(lastOutZone > 0 ? lastOutZone : GetNodeFluidZoneIndex(NodeId));
    const double atmosphere = ConfigOptions.Atmosphere_bar_a;
    const TGasFlowTemperaturePressureModel model = ConfigOptions.GasFlowTemperaturePressureModel;
    flowUncompressedContinuitySumKgSec +=
        node.GetJointSupply_kgs(fluid, atmosphere, model) - node.GetJointDischarge_kgs(fluid, atmosphere, model);
}

void TNetwork::CheckNetworkGasFlowContinuity(double MaxAllowedFlowContinuitySumKgSec, bool &TheFlowContinuityOk,
                                             int &TheLargestFlowContinuityNodeId,
                                             double &TheLargestFlowContinuitySumKgSec)
{
    SetNodeFlowContinuityKgSecArray();
    TheFlowContinuityOk = true;
    TheLargestFlowContinuityNodeId = 0;
    // Starting at -1 lets the first node with a finite balance, even a balance of 0, be recorded.
    // With no nodes, or only NaN balances, the node id stays 0.
    TheLargestFlowContinuitySumKgSec = -1.0;
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id)) {
        const double balance = std::fabs(NodeContinuityFlowKgs[at(id)]);
        // A balance that is not a number is never within the limit.
        if (!(balance <= MaxAllowedFlowContinuitySumKgSec))
            TheFlowContinuityOk = false;
        if (balance > TheLargestFlowContinuitySumKgSec) {
            TheLargestFlowContinuitySumKgSec = balance;
            TheLargestFlowContinuityNodeId = id;
        }
    }
}

// --- Velocities ----------------------------------------------------------------------

void TNetwork::GetGasFlowEntryAndExitVelocity_ms(int ThePipeId, double &EntryVelocity_ms, double &ExitVelocity_ms,
                                                 double &ExitFlowActual_m3_sec) const
{
    const TPipe &pipe = GetPipe(ThePipeId);
    const TFluid &fluid = GetPipeFluid(ThePipeId);
    const double area = flowArea_m2(pipe);
    EntryVelocity_ms = 0;
    ExitVelocity_ms = 0;
    ExitFlowActual_m3_sec = 0;
    // A liquid keeps its density, so entry and exit velocity are both Q/A.
    if (!fluid.FluidIsGas) {
        ExitFlowActual_m3_sec = pipe.FlowUncompressed_m3s;
        if (area > 0)
            EntryVelocity_ms = ExitVelocity_ms = pipe.FlowUncompressed_m3s / area;
        return;
    }
    int fromNodeId = 0, toNodeId = 0;
    GetFromAndToNodeIds(ThePipeId, fromNodeId, toNodeId);
    // A pipe without both end nodes leaves all three outputs at zero.
    if (fromNodeId < 1 || toNodeId < 1)
        return;
    const double atmosphere = ConfigOptions.Atmosphere_bar_a;
    // The gas is re-densified from the zone's stored state to the node pressure, at the zone
    // temperature and with the configured compressibility model.
    auto densityAt = [&](double pressure_bar_g) {
        const double z =
            calcCompressibilityZ(ConfigOptions.ZCompressibilityModel, pressure_bar_g, fluid.degrees_K,
                                 fluid.density_kgs_m3, fluid.pressure_bar_g, fluid.degrees_K,
                                 ConfigOptions.ZCompressibilityFactor);
        return calcGasDensityAtPressure(fluid.density_kgs_m3, fluid.pressure_bar_g, z, pressure_bar_g, atmosphere);
    };
    // The mass flow is the same at both ends, so each velocity is m/ρ/A. For example, 0.12 kg/s at
    // 2.4 kg/m³ through 0.00785 m² gives about 6.37 m/s.
    const double m = pipe.FlowUncompressed_m3s * fluid.density_kgs_m3;
    const double entryDensity = densityAt(GetNode(fromNodeId).Pressure_Bar_g);
    const double exitDensity = densityAt(GetNode(toNodeId).Pressure_Bar_g);
    // A density or area that is zero or below leaves the matching output at zero, so there is no
    // division by it.
    if (exitDensity > 0)
        ExitFlowActual_m3_sec = m / exitDensity;
    if (area > 0) {
        if (entryDensity > 0)
            EntryVelocity_ms = m / entryDensity / area;
        if (exitDensity > 0)
            ExitVelocity_ms = m / exitDensity / area;
    }
}

void TNetwork::SetAllPipeEntryAndExitVelocities()
{
    for (int i = 1; i <= NodeLinksCount; ++i) {
        TPipe &pipe = GetPipe(NodeLinks[at(i)].PipeId);
        double exitFlow = 0;
        // The velocities are written straight into the pipe record through the references. The
        // actual exit flow is thrown away.
        GetGasFlowEntryAndExitVelocity_ms(NodeLinks[at(i)].PipeId, pipe.EntryVelocity_ms, pipe.ExitVelocity_ms,
                                          exitFlow);
    }
}

double TNetwork::GetMaxFlowInAnyPipe_m3s() const
{
    // Starting at 0 means a reverse (negative) flow never counts. If every pipe runs reversed, the
    // result is 0.
    double largest = 0;
    for (int i = 1; i <= NodeLinksCount; ++i)
        largest = std::max(largest, GetPipe(NodeLinks[at(i)].PipeId).FlowUncompressed_m3s);
    return largest;
}

void TNetwork::GetMinMaxDischargeVelocity_ms(double &MinDischargeVelocity_ms, double &MaxDischargeVelocity_ms) const
{
    // Only pipes whose link ends at a Tank or EndPressure count, using each pipe's stored
    // Velocity_ms. With no such pipe, the minimum stays 1e13 and the maximum stays 0.
    MinDischargeVelocity_ms = 1e13;
    MaxDischargeVelocity_ms = 0;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[at(i)];
        const TNodeType endType = GetNode(link.ToNodeId).NodeType;
        if (endType != Tank && endType != EndPressure)
            continue;
        const double velocity = GetPipe(link.PipeId).Velocity_ms;
        MinDischargeVelocity_ms = std::min(MinDischargeVelocity_ms, velocity);
        MaxDischargeVelocity_ms = std::max(MaxDischargeVelocity_ms, velocity);
    }
}

} // namespace tessaran
