// Checks of a drawn network before its calculation: whether it may be
// calculated at all, pipes shorter than their rise, very short pipes, and
// the fix-ups that move pumps, components and flow-control valves to the
// places the solver expects. Questions are the user interface's; a few
// checks show a message box of their own after they logged or repaired.

#include "network/Network_Class.h"

#include "units/Unit_Format.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tessaran {

namespace {

// Runs the checks between a drawn network and its solver. IsNetworkOkToCalculate walks the node
// links, fluid zones and nodes, and reports one failure together with a pipe or node to zoom to.
// pipeItemDataFault judges the pump, valve, component and fittings of a single pipe, and the
// length checks compare each pipe with the rise between its end nodes. The CheckAndSet methods
// write new positions into pipes and log each change, so their changes count only if they run
// before the calculation. Every method walks NodeLinks from index 1 to NodeLinksCount and reads
// units from ConfigOptions, and CR and CR2 are the one- and two-line breaks every message is built
// with.
const std::string CR = "\r";
const std::string CR2 = "\r\r";

// Used only when at least one link exists. With none, the first rule of IsNetworkOkToCalculate has
// already reported.
const std::string NoPressureReferenceMessage =
    "The network has neither a Tank nor an End Pressure node." + CR2 +
    "Flows and pressures can only be found from a known pressure: please add a tank or end pressure node.";

// Both prefixes end in ", " so each message appends its own wording straight after, e.g. "Pipe 7,
// Main, has zero length...".
std::string PipeText(int pipeId, const TPipe &pipe) { return "Pipe " + std::to_string(pipeId) + ", " + pipe.Name + ", "; }

std::string NodeText(int nodeId, const TNode &node) { return "Node " + std::to_string(nodeId) + ", " + node.Name + ", "; }

// An item counts for the calculation only when it is present (count above zero) and its
// use-in-calculation flag is set. An item that is present but switched off is passed over by every
// check that uses these helpers.
bool PumpInUse(const TPipe &pipe) { return pipe.PumpCount > 0 && pipe.PumpUseInCalc; }
bool ComponentInUse(const TPipe &pipe) { return pipe.ComponentPressureCount > 0 && pipe.ComponentPressureUseInCalc; }
bool ControlInUse(const TPipe &pipe, TControlType type)
{
    // A valve of another type on the same pipe does not match, so the rule for each valve type
    // sees only its own valves.
    return pipe.FlowControlCount > 0 && pipe.FlowControlUseInCalc && pipe.FlowControl.ControlType == type;
}

// Declared ahead so that JointHasDemand, written first, can call it.
std::pair<double, double> JointDemand(const TNode &node);

// A joint's demand in its own flow type.
bool JointHasDemand(const TNode &node)
{
    const auto [supply, discharge] = JointDemand(node);
    // Either direction being non-zero counts as demand, and so does a NaN, since NaN != 0 is true.
    // A joint with supply 0 and discharge 0.2 has demand.
    return supply != 0 || discharge != 0;
}

// A joint's demand flows in its own flow type, supply then discharge.
std::pair<double, double> JointDemand(const TNode &node)
{
    // Only the pair for the selected flow type is read and the other stored pairs are ignored. Any
    // unlisted type falls to volume flow.
    switch (node.JointDemandUseFlowType) {
    case MassFlow:
        return {node.JointSupply_kgs, node.JointDischarge_kgs};
    case GasFlow:
        return {node.JointSupply_SCMH, node.JointDischarge_SCMH};
    case VolumeFlow:
    default:
        return {node.JointSupply_m3s, node.JointDischarge_m3s};
    }
}

TUnit JointDemandUnit(const TNode &node)
{
    // Must make the same choice as JointDemand, so that a reported value is printed in the unit it
    // is stored in.
    switch (node.JointDemandUseFlowType) {
    case MassFlow:
        return unt_kg_sec;
    case GasFlow:
        return unt_SCMH;
    case VolumeFlow:
    default:
        return unt_m3_sec;
    }
}

// NaN and both infinities fail, whereas a plain value > 0 would let +infinity pass.
bool IsPositive(double value) { return std::isfinite(value) && value > 0; }

double FlowControlSetFlow(const TFlowControl &control)
{
    // Reads only the flow field of the valve's own flow type, and volume for any unlisted type.
    switch (control.FlowControlFlowType) {
    case MassFlow:
        return control.FlowControl_kgs;
    case GasFlow:
        return control.FlowControl_SCMH;
    case VolumeFlow:
    default:
        return control.FlowControl_m3s;
    }
}

bool AllFinite(std::initializer_list<double> values)
{
    // Stops at the first NaN or infinity. An empty list gives true.
    for (const double value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

// The values the solver reads for the pump's type (a file may hold anything).
bool PumpValuesFinite(const TPump &pump)
{
    // A fixed-flow pump stores its rate in both a volume field and a mass field, and both are
    // checked. A type not listed is judged by its curve points.
    switch (pump.PumpType) {
    case PumpFixedFlow:
        return AllFinite({pump.SetFlowRate_m3s, pump.SetFlowRate_kgs});
    case PumpFixedHead:
        return AllFinite({pump.SetFixedHead_FluidHead_m});
    case PumpFixedSpeed:
    default:
        // Points are numbered from 1. The count is capped at MaxPumpPoints so a count read from a
        // file cannot index past the array, and a zero or negative count checks nothing and
        // passes.
        for (int k = 1; k <= std::min<int>(pump.PumpPoints.PointsCount, MaxPumpPoints); ++k) {
            const TPumpPoint &point = pump.PumpPoints.Points[k];
            if (!AllFinite({point.Flow_m3s, point.Flow_kgs, point.Head_mHd}))
                return false;
        }
        return true;
    }
}

bool FlowControlValuesFinite(const TFlowControl &control)
{
    // The allowed drop range is judged only when it is switched on, so unused range fields may
    // hold anything.
    return AllFinite({control.FlowControl_m3s, control.FlowControl_kgs, control.FlowControl_SCMH,
                      control.RegulatedPressure_Bar_g}) &&
           (!control.UseAllowedDpRange || AllFinite({control.MinAllowedDp_Bar_g, control.MaxAllowedDp_Bar_g}));
}

// None is the passing result. Closed is given only for coefficient types, where zero means no
// flow.
enum class ComponentLossFault { None, NotFinite, Negative, Closed };

// The loss data of the component's own kind.
ComponentLossFault ComponentLossFaultOf(const TComponentPressure &component)
{
    // The tests run in this order so that a NaN reads NotFinite: NaN < 0 is false and would
    // otherwise pass as None.
    auto judge = [](double value) {
        return !std::isfinite(value) ? ComponentLossFault::NotFinite
               : value < 0           ? ComponentLossFault::Negative
                                     : ComponentLossFault::None;
    };
    // A flow coefficient is the flow at a rated drop: zero passes nothing,
    // while the loss law would read it as no loss at all.
    auto judgeCoefficient = [&](double value) {
        return value == 0 ? ComponentLossFault::Closed : judge(value);
    };
    // A type not listed falls through to None after the switch, so it is never faulted here.
    switch (component.PressureType) {
    case ComponentPressureFixed:
        return judge(component.FixedPressureLoss_mHd);
    case ComponentPressureCv:
        return judgeCoefficient(component.Cv);
    case ComponentPressureKv:
        return judgeCoefficient(component.Kv);
    case ComponentPressureSprinklerKimperial:
        return judgeCoefficient(component.SprinklerKimperial);
    case ComponentPressureSprinklerKmetric:
        return judgeCoefficient(component.SprinklerKmetric);
    case ComponentPressureCurve: {
        // For a curve, a non-finite value returns at once while a negative one is only remembered,
        // so NotFinite outranks Negative. Points (1, -2) then (NaN, 3) give NotFinite. Zero values
        // pass.
        ComponentLossFault worst = ComponentLossFault::None;
        // Capped at MaxPoints as for pump points, and read through Point(k) counting from 1.
        const int count = std::min(component.CurvePoints.PointsCount, TComponentPressureCurvePoints::MaxPoints);
        for (int k = 1; k <= count; ++k) {
            const auto &point = component.CurvePoints.Point(k);
            for (const double value : {point.Flow_m3s, point.Flow_kgs, point.Loss_mHd}) {
                const ComponentLossFault fault = judge(value);
                if (fault == ComponentLossFault::NotFinite)
                    return fault;
                if (fault == ComponentLossFault::Negative)
                    worst = fault;
            }
        }
        return worst;
    }
    }
    return ComponentLossFault::None;
}

} // namespace

// --- Validity ------------------------------------------------------------------------------

std::string TNetwork::pipeItemDataFault(int pipeId) const
{
    // The checks run in a fixed order: pump, valve, component, fittings. The first fault returns
    // its message at once, so a pipe with a bad pump and a bad fitting reports only the pump. An
    // empty string means the pipe passed.
    const TPipe &pipe = GetPipe(pipeId);
    // Named only for a fault: every calculation asks this of every pipe.
    const auto pipeText = [&] { return PipeText(pipeId, pipe); };
    if (PumpInUse(pipe) && !PumpValuesFinite(pipe.Pump))
        return pipeText() + "has a pump whose flow or head is not a number, which is not allowed." + CR2 +
               "Please enter the pump's data again.";
    // Unlike the pump and component checks, this asks the pipe itself whether its valve is in use.
    if (pipe.FlowControlInUse() && !FlowControlValuesFinite(pipe.FlowControl))
        return pipeText() + "has a control valve whose set flow or pressure is not a number, which is not allowed." +
               CR2 + "Please enter the control valve's settings again.";
    // A negative loss would add pressure from nowhere and still balance.
    if (ComponentInUse(pipe)) {
        // Only the message differs between faults. None falls through to the fittings.
        const ComponentLossFault fault = ComponentLossFaultOf(pipe.ComponentPressure);
        if (fault == ComponentLossFault::NotFinite)
            return pipeText() + "has a component whose pressure loss data is not a number, which is not allowed." +
                   CR2 + "Please enter the component's data again.";
        if (fault == ComponentLossFault::Negative)
            return pipeText() + "has a component with a negative pressure loss or coefficient, which is not allowed." +
                   CR2 + "Please amend the component's data to zero or positive values.";
        if (fault == ComponentLossFault::Closed)
            return pipeText() + "has a component with a " + pipe.ComponentPressure.getComponentTypeString() +
                   " of zero, which passes no flow and is not allowed." + CR2 +
                   "To close this pipe, click it with the Open / Close Pipe tool (or choose Re-Open / Close Pipe "
                   "from its right-click menu)." +
                   CR + "Otherwise please amend the component's " + pipe.ComponentPressure.getComponentTypeString() +
                   " to a positive value.";
    }
    // Each fitting's K and quantity are checked, with fittings numbered from 1 to FittingCount.
    if (pipe.FittingsInUse())
        for (int f = 1; f <= pipe.FittingSet.FittingCount; ++f) {
            const double k = pipe.FittingSet.GetFitting(f).KValue;
            // !(k >= 0) is true both for a negative K and for NaN, and isfinite adds infinity. K =
            // -0.5 or NaN fails, while K = 0 passes.
            if (!(k >= 0) || !std::isfinite(k))
                return pipeText() + "has a fitting with a loss coefficient (K) of " + formatFixed(2, k) +
                       ", which is not allowed." + CR2 + "Please amend the fitting's K value to zero or a positive value.";
            // A quantity of zero passes; only a negative one is refused.
            if (pipe.FittingSet.GetQuantity(f) < 0)
                return pipeText() + "has a fitting with a negative quantity, which is not allowed." + CR2 +
                       "Please amend the fitting's quantity to zero or a positive number.";
        }
    return {};
}

// When every rule passes, NetworkOk stays true, the message empty and both zoom ids 0. A failure
// sets either a pipe id or a node id to zoom to, and the other stays 0.
void TNetwork::IsNetworkOkToCalculate(bool &NetworkOk, std::string &MessageString, int &ZoomToPipeId,
                                      int &ZoomToNodeId) const
{
    NetworkOk = true;
    MessageString.clear();
    ZoomToPipeId = 0;
    ZoomToNodeId = 0;
    // Every rule runs; the last failure found is the one reported.
    auto fail = [&](const std::string &message, int pipeId, int nodeId) {
        // Each call overwrites the one before, so the message and the zoom ids always come from
        // one and the same failure.
        NetworkOk = false;
        MessageString = message;
        ZoomToPipeId = pipeId;
        ZoomToNodeId = nodeId;
    };

    // Fails on no links or no used nodes. The later loops then have little or nothing to walk.
    if (NodeLinksCount == 0 || NodeSet.NumberOfNodesUsed() == 0)
        fail("Not enough of Network defined to run calculations.", 0, 0);

    // Both flags are read once and reused by the Z check and the per-pipe rules below.
    const bool allGas = IsAllGasSystem();
    const bool compressible = ConfigOptions.IsMethodOfSolutionCompressibleEngine();
    // Z is checked only when a custom Z is actually used: an all-gas network, the compressible
    // engine and a custom Z model together. E.g. Z = 0.45 or 1.2 fails, while 0.5 and 1.1 pass.
    if (allGas && compressible && ConfigOptions.ZCompressibilityModel == CustomZModel) {
        const double z = ConfigOptions.ZCompressibilityFactor;
        if (z < 0.5 || z > 1.1)
            fail("Invalid value for Z Compressibility Factor" + CR2 + "Z Compressibility Factor = " + formatFixed(2, z) +
                     CR2 + "Valid range for Z is " + formatFixed(1, 0.5) + " to " + formatFixed(1, 1.1),
                 0, 0);
    }

    // Without a tank or end pressure node no pressure is known to start from.
    bool pressureReference = false;
    // The walk starts from GetNextNodeId(0). It stops at the first Tank or End Pressure node, or
    // when no id above zero comes back.
    for (int nodeId = GetNextNodeId(0); nodeId > 0 && !pressureReference; nodeId = GetNextNodeId(nodeId))
        pressureReference = GetNode(nodeId).NodeType == Tank || GetNode(nodeId).NodeType == EndPressure;
    if (NodeLinksCount > 0 && !pressureReference)
        fail(NoPressureReferenceMessage, 0, 0);

    const TConfigOptions &options = ConfigOptions;
    // Converts a value stored in one unit to the user's shown unit, with that unit's decimals, and
    // appends the unit's name.
    auto valueText = [](TUnit unit, TUnit shown, double value) {
        return convertAndFormatDecimals(unit, shown, unitDecimals(shown), value) + " " + unitName(shown);
    };
    // Indexed by zone number 1 to MaxFluidZones, with slot 0 unused. Each zone's fluid is
    // therefore checked once, at the first link whose pipe uses it, and that pipe is the one
    // zoomed to. A zone number outside the range is not checked here.
    std::vector<bool> zoneChecked(static_cast<std::size_t>(MaxFluidZones) + 1, false);
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
        const TPipe &pipe = GetPipe(link.PipeId);
        const std::string pipeText = PipeText(link.PipeId, pipe);
        const int zone = pipe.FluidZoneIndex;
        if (zone >= 1 && zone <= MaxFluidZones && !zoneChecked[static_cast<std::size_t>(zone)]) {
            zoneChecked[static_cast<std::size_t>(zone)] = true;
            const TFluid &fluid = FluidZones[static_cast<std::size_t>(zone)].Fluid;
            const std::string zoneText = "Fluid Zone " + std::to_string(zone) + ", " + fluid.name + ", ";
            // NaN or infinite densities and viscosities fail, as well as zero and negative ones.
            if (!IsPositive(fluid.density_kgs_m3))
                fail(zoneText + "has a density of " + valueText(unt_kg_m3, options.UnitOfDensity, fluid.density_kgs_m3) +
                         ", which is not allowed." + CR2 + "Please amend the fluid density to a positive value.",
                     link.PipeId, 0);
            if (!IsPositive(fluid.centipoise))
                fail(zoneText + "has a viscosity of " + formatFixed(4, fluid.centipoise) + " cP" +
                         ", which is not allowed." + CR2 + "Please amend the fluid viscosity to a positive value.",
                     link.PipeId, 0);
        }
        // Exactly zero gets its own wording. Negative, NaN and infinite lengths fall to the else
        // branch.
        if (pipe.Length_m == 0)
            fail(pipeText + "has zero length, which is not allowed." + CR2 +
                     "Please remove this pipe or amend its length to a non-zero value.",
                 link.PipeId, 0);
        else if (!IsPositive(pipe.Length_m))
            fail(pipeText + "has a length of " + valueText(unt_m, options.UnitOfLength, pipe.Length_m) +
                     ", which is not allowed." + CR2 + "Please amend its length to a positive value.",
                 link.PipeId, 0);
        if (!IsPositive(pipe.InnerDiameter_m))
            fail(pipeText + "has an inner diameter of " +
                     valueText(unt_m, options.UnitOfDiameter, pipe.InnerDiameter_m) + ", which is not allowed." +
                     CR2 + "Please amend its inner diameter to a positive value.",
                 link.PipeId, 0);
        // Roughness may be zero. The else branch compares roughness with diameter only when the
        // roughness was valid and the diameter positive, so one bad value is not reported twice.
        // E.g. a roughness of 0.06 m on a 0.05 m bore fails.
        if (!std::isfinite(pipe.InnerRoughness_m) || pipe.InnerRoughness_m < 0)
            fail(pipeText + "has an inner roughness of " +
                     valueText(unt_m, options.UnitOfRoughness, pipe.InnerRoughness_m) + ", which is not allowed." +
                     CR2 + "Please amend its inner roughness to zero or a positive value.",
                 link.PipeId, 0);
        else if (IsPositive(pipe.InnerDiameter_m) && pipe.InnerRoughness_m >= pipe.InnerDiameter_m)
            fail(pipeText + "has an inner roughness of " +
                     valueText(unt_m, options.UnitOfRoughness, pipe.InnerRoughness_m) +
                     ", which is not less than its inner diameter (" +
                     valueText(unt_m, options.UnitOfDiameter, pipe.InnerDiameter_m) + ")." + CR2 +
                     "Please amend its inner roughness or inner diameter.",
                 link.PipeId, 0);
        // Reads the set flow in the valve's own flow type. !(x > 0) also catches negative and NaN
        // set flows.
        if (pipe.FlowControlCount == 1 && ControlInUse(pipe, FCV) && !(FlowControlSetFlow(pipe.FlowControl) > 0))
            fail(pipeText + "has a Flow Control Valve (FCV) with a set flow rate of zero, which is not allowed." + CR2 +
                     "Please update the FCV flow rate to a non-zero value.",
                 link.PipeId, 0);
        // Only the counts decide here, so a pump or component switched off for the calculation
        // still counts.
        if (pipe.PumpCount > 0 && pipe.ComponentPressureCount > 0 && allGas)
            fail(pipeText + "includes both a Pump and a Component." + CR2 +
                     "For gas systems, a single pipe may only include either a pump or a component." + CR2 +
                     "To include both a Pump and a Component, split the pipe in to 2 pipes, and add the Pump and the "
                     "Component on to separate pipes.",
                 link.PipeId, 0);
        // A PRV needs a join point after it and a BPV needs one before it. Each rule reads the
        // node type through the link's to-node or from-node respectively.
        if (ControlInUse(pipe, PRV) && GetNode(link.ToNodeId).NodeType != Joint)
            fail(pipeText + "contains a PRV." + CR2 +
                     "The node immediately after a PRV cannot be a tank or end pressure." + CR2 +
                     "Please remove the PRV or change the node after the PRV to be a join point node.",
                 link.PipeId, 0);
        if (ControlInUse(pipe, BPV) && GetNode(link.FromNodeId).NodeType != Joint)
            fail(pipeText + "contains a BPV." + CR2 +
                     "The node immediately before a BPV cannot be a tank or end pressure." + CR2 +
                     "Please remove the BPV or change the node before the BPV to be a join point node.",
                 link.PipeId, 0);
        // Fixed-flow pumps are exempt. A fixed-speed pump is judged by its curve's stored-head
        // flag and a fixed-head pump by its own flag; a clear flag fails.
        if (compressible && PumpInUse(pipe) && pipe.Pump.PumpType != PumpFixedFlow &&
            ((pipe.Pump.PumpType == PumpFixedSpeed && !pipe.Pump.PumpPoints.SetHead_Stored_mH2O) ||
             (pipe.Pump.PumpType == PumpFixedHead && !pipe.Pump.SetFixedHead_Stored_mH2O)))
            fail(pipeText + "contains a pump representing a compressor/blower." + CR2 +
                     "When calculating a system with Compressible Flow, " +
                     "the pump head units MUST be defined in terms of an absolute pressure unit (such as bar or psi) " +
                     "and cannot be defined in terms of relative pressure units such as fluid head (which would refer "
                     "to a height of gas)." +
                     CR2 + "The pipe with the pump on will now be selected. " + CR2 +
                     "Please update the pump to specify the head data in absolute units of pressure (such as bar or "
                     "psi)." +
                     CR,
                 link.PipeId, 0);
        // Only the fixed and curve component types are tested against the stored flag. Coefficient
        // types are not tested by this rule.
        if (compressible && ComponentInUse(pipe) &&
            (pipe.ComponentPressure.PressureType == ComponentPressureFixed ||
             pipe.ComponentPressure.PressureType == ComponentPressureCurve) &&
            !pipe.ComponentPressure.SetPressureLoss_Stored_mH2O)
            fail(pipeText + "contains a component with pressure loss defined in fluid head." + CR2 +
                     "When calculating a system with Compressible Flow, " +
                     "the component pressure loss units MUST be defined in terms of an absolute pressure unit (such as "
                     "bar or psi) " +
                     "and cannot be defined in terms of relative pressure units such as fluid head (which would refer "
                     "to a height of gas)." +
                     CR2 +
                     "Please update the component to specify the pressure loss data in absolute units such as bar or "
                     "psi." +
                     CR,
                 link.PipeId, 0);
        // The pipe's item data is checked last in the loop, so under the last-failure rule its
        // fault outranks this pipe's earlier ones.
        if (const std::string fault = pipeItemDataFault(link.PipeId); !fault.empty())
            fail(fault, link.PipeId, 0);
    }

    // Maps a node id to its counts of out-flow and in-flow pipes. A node with no pipes is absent
    // from the map and reads as {0, 0}.
    const auto flowPipes = CountOutAndInFlowPipesByNode();
    const auto outAndIn = [&flowPipes](int nodeId) {
        const auto linked = flowPipes.find(nodeId);
        return linked == flowPipes.end() ? std::pair<int, int>{0, 0} : linked->second;
    };
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
        // Only a pipe between two join points is tested. Tank and end pressure ends are skipped.
        if (GetNode(link.FromNodeId).NodeType != Joint || GetNode(link.ToNodeId).NodeType != Joint)
            continue;
        // A pipe counts as isolated when its start node has only this pipe leaving and nothing
        // entering, and its end node has only this pipe entering and nothing leaving: counts {1,
        // 0} and {0, 1}.
        if (outAndIn(link.FromNodeId) == std::pair<int, int>{1, 0} && outAndIn(link.ToNodeId) == std::pair<int, int>{0, 1})
            fail(PipeText(link.PipeId, GetPipe(link.PipeId)) + "is isolated." + CR2 +
                     "It is not connected to any other part of the system." + CR2 +
                     "Please remove this pipe or connect it into the system.",
                 link.PipeId, 0);
    }

    for (int nodeId = GetNextNodeId(0); nodeId > 0; nodeId = GetNextNodeId(nodeId)) {
        const TNode &node = GetNode(nodeId);
        const std::string nodeText = NodeText(nodeId, node);
        if (node.NodeType == Joint) {
            // Checked in the joint's own flow type and labelled with its matching unit.
            const auto [supply, discharge] = JointDemand(node);
            const TUnit unit = JointDemandUnit(node);
            // Each direction is reported on its own, so a NaN discharge fails even with a valid
            // supply.
            for (const auto &[flow, what] : {std::pair{supply, "demand in flow"}, {discharge, "demand out flow"}})
                if (!std::isfinite(flow))
                    fail(nodeText + "has a " + what + " of " + formatFixed(unitDecimals(unit), flow) + " " +
                             unitName(unit) + ", which is not allowed." + CR2 +
                             "Please amend the demand flow to a number.",
                         0, nodeId);
            // A joint with demand but not one connected pipe has nowhere to pass that flow.
            if (JointHasDemand(node) && outAndIn(nodeId) == std::pair<int, int>{0, 0})
                fail(nodeText + "has a demand flow but no pipe connects to it." + CR2 +
                         "Please connect the node into the system or remove its demand flow.",
                     0, nodeId);
        }
        const bool tankOrEndPressure = node.NodeType == Tank || node.NodeType == EndPressure;
        // Every pipe touching a tank, an end pressure node or a joint with demand must share one
        // fluid zone. The first link found sets the zone, and each later link in another zone
        // records a failure.
        if (tankOrEndPressure || (node.NodeType == Joint && JointHasDemand(node))) {
            int zone = 0;
            for (int i = 1; i <= NodeLinksCount; ++i) {
                const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
                if (link.FromNodeId != nodeId && link.ToNodeId != nodeId)
                    continue;
                const int linkZone = GetPipe(link.PipeId).FluidZoneIndex;
                if (zone == 0)
                    zone = linkZone;
                else if (linkZone != zone)
                    fail(nodeText + "has connecting pipes with different Fluid Zones." + CR2 +
                             (tankOrEndPressure ? "All pipes connecting to a tank must have the same fluid," + CR +
                                                      "since this determines the fluid in the tank."
                                                : "All pipes connecting to a node with a demand in / out flow must "
                                                  "have the same fluid," +
                                                      CR + "since this determines the demand flow fluid properties.") +
                             CR2 + "Please change the connecting pipes so that they have the same fluid zone.",
                         0, nodeId);
            }
        }
        // The remaining rules apply to join points only.
        if (node.NodeType != Joint)
            continue;
        // Pipes leaving the joint must share one zone. Pipes entering it are not compared here.
        int outZone = 0;
        for (int i = 1; i <= NodeLinksCount; ++i) {
            const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
            if (link.FromNodeId != nodeId)
                continue;
            const int linkZone = GetPipe(link.PipeId).FluidZoneIndex;
            if (outZone == 0)
                outZone = linkZone;
            else if (linkZone != outZone)
                fail(nodeText + "has out flow pipes with different Fluid Zones." + CR2 +
                         "All pipes leaving a node must have the same fluid." + CR,
                     0, nodeId);
        }
        // Runs only while no failure has been recorded, and stops at this node's first failure.
        // CheckNodeAllPipesSameFluidZone resets NetworkOk to true before checking, so calling it
        // after an earlier failure would clear that failure.
        for (int i = 1; i <= NodeLinksCount && NetworkOk; ++i) {
            const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
            if (link.FromNodeId != nodeId && link.ToNodeId != nodeId)
                continue;
            const TPipe &pipe = GetPipe(link.PipeId);
            std::string message;
            // A fixed-flow pump on any pipe at this joint, in use or not, requires every pipe at
            // the joint to share one zone. An FCV requires the same, but is checked only if the
            // pump check passed.
            if (pipe.PumpCount > 0 && pipe.Pump.PumpType == PumpFixedFlow) {
                CheckNodeAllPipesSameFluidZone(nodeId, NetworkOk, message);
                if (!NetworkOk)
                    fail(message, 0, nodeId);
            }
            if (NetworkOk && pipe.FlowControlCount > 0 && pipe.FlowControl.ControlType == FCV) {
                CheckNodeAllPipesSameFluidZone(nodeId, NetworkOk, message);
                if (!NetworkOk)
                    fail(message, 0, nodeId);
            }
        }
    }
}

// Resets both outputs, then compares the zone of every link touching the node with the first
// link's zone, and stops at the first mismatch. The long message is built only on failure, and a
// node with no links passes.
void TNetwork::CheckNodeAllPipesSameFluidZone(int NodeId, bool &NetworkOk, std::string &MessageString) const
{
    MessageString.clear();
    NetworkOk = true;
    int zone = 0;
    for (int i = 1; i <= NodeLinksCount && NetworkOk; ++i) {
        const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
        if (link.FromNodeId != NodeId && link.ToNodeId != NodeId)
            continue;
        const int linkZone = GetPipe(link.PipeId).FluidZoneIndex;
        if (zone == 0)
            zone = linkZone;
        else if (linkZone != zone)
            NetworkOk = false;
    }
    if (NetworkOk)
        return;
    // The text names every case in which a node must keep to one zone, not only the case that was
    // checked.
    MessageString = NodeText(NodeId, GetNode(NodeId)) + "connects pipes within different Fluid Zones." + CR2 +
                    "This is not allowed when the node meets any of the following criteria:" + CR2 +
                    "  a) the node joins to a pipe that contains a flow control or" + CR +
                    "  b) the node joins to a pipe that contains a fixed flow rate pump or" + CR +
                    "  c) the node has a demand flow out of the node " + CR2 +
                    "Please re-draw your system so that the node which connects pipes from" + CR +
                    "different fluid zones does not match any of the criteria above." + CR2 +
                    "This can often be achieved by introducing an additional node in to the system" + CR +
                    "so that this node is not connected to any 'problem' pipe or demand flow.";
}

// Works like CheckNodeAllPipesSameFluidZone, but compares only the links ending at the node, i.e.
// its in-flow pipes.
void TNetwork::CheckNodeAllInPipesSameFluidZone(int NodeId, bool &NetworkOk, std::string &MessageString) const
{
    MessageString.clear();
    NetworkOk = true;
    int zone = 0;
    for (int i = 1; i <= NodeLinksCount && NetworkOk; ++i) {
        const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
        if (link.ToNodeId != NodeId)
            continue;
        const int linkZone = GetPipe(link.PipeId).FluidZoneIndex;
        if (zone == 0)
            zone = linkZone;
        else if (linkZone != zone)
            NetworkOk = false;
    }
    if (NetworkOk)
        return;
    MessageString = NodeText(NodeId, GetNode(NodeId)) + "has in flow pipes with different Fluid Zones." + CR2 +
                    "All pipes entering a node that has a demand out or " +
                    "a pipe leaving the node that contains a flow control or a fixed flow rate pump " + CR +
                    "cannot have pipes entering the node from different fluid zones.";
}

// --- Pipe lengths ----------------------------------------------------------------------------

namespace {

// The difference is absolute, so a pipe running downhill is measured the same way as one running
// uphill.
double ElevationChange_m(const TNetwork &network, const TNodeLink &link)
{
    return std::fabs(network.GetNode(link.ToNodeId).Elevation_m - network.GetNode(link.FromNodeId).Elevation_m);
}

// Levels closer than a millimetre count as equal.
bool ShorterThanRise(double length_m, double change_m) { return change_m - 0.001 > length_m; }

} // namespace

// Stops at the first link, from FromNodeLinkId (raised to 1 if lower), whose pipe is shorter than
// its rise, and returns that pipe and link index. A later call can pass a larger start index to go
// on past it. With the 1 mm margin, a 9.99 m pipe across a 10 m rise fails, while 9.9995 m passes.
void TNetwork::IsNetworkOkForPipeLengths(int FromNodeLinkId, bool &NetworkOk, std::string &MessageString,
                                         int &ZoomToPipeId, int &PipeNodeLinkId) const
{
    NetworkOk = true;
    MessageString.clear();
    ZoomToPipeId = 0;
    PipeNodeLinkId = 0;
    const TUnit unit = ConfigOptions.UnitOfLength;
    for (int i = std::max(FromNodeLinkId, 1); i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
        const TPipe &pipe = GetPipe(link.PipeId);
        const double change = ElevationChange_m(*this, link);
        if (!ShorterThanRise(pipe.Length_m, change))
            continue;
        NetworkOk = false;
        ZoomToPipeId = link.PipeId;
        PipeNodeLinkId = i;
        // Both lengths are shown with four decimals in the user's length unit, so a near miss
        // still reads as different numbers.
        MessageString = PipeText(link.PipeId, pipe) + "Length (" + convertAndFormatDecimals(unt_m, unit, 4, pipe.Length_m) +
                        " " + unitName(unit) + ") is less than the change in elevation (" +
                        convertAndFormatDecimals(unt_m, unit, 4, change) + " " + unitName(unit) +
                        ") between the start and end nodes.";
        return;
    }
}

// Sets the pipe's length to exactly the rise between its end nodes, found through GetPipeNodes,
// and hands back the old and new lengths. The new length then passes ShorterThanRise.
void TNetwork::UpdatePipeLengthToDiffInStartEndElevation(int ThePipeId, double &oldLength_m, double &NewLength_m)
{
    TPipe &pipe = GetPipe(ThePipeId);
    int fromId = 0, toId = 0;
    GetPipeNodes(ThePipeId, fromId, toId);
    oldLength_m = pipe.Length_m;
    pipe.Length_m = std::fabs(GetNode(toId).Elevation_m - GetNode(fromId).Elevation_m);
    NewLength_m = pipe.Length_m;
}

// Logs every pipe that is shorter than its rise. NetworkOk is set true and not changed here, so
// the findings reach the caller only through the log.
void TNetwork::CheckPipeLengthsVersusElevationChange(bool &NetworkOk, TResultsLog &Log) const
{
    NetworkOk = true;
    const TUnit unit = ConfigOptions.UnitOfLength;
    bool first = true;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
        const TPipe &pipe = GetPipe(link.PipeId);
        const double change = ElevationChange_m(*this, link);
        if (!ShorterThanRise(pipe.Length_m, change))
            continue;
        // The heading is written once, just before the first such pipe.
        if (first) {
            first = false;
            Log.Add(" ");
            Log.Add("Some pipe lengths are less than the change in elevation between start and end of pipe:");
            Log.Add(" ");
        }
        Log.Add(PipeText(link.PipeId, pipe) + "Length (" + convertAndFormatDecimals(unt_m, unit, 4, pipe.Length_m) + " " +
                unitName(unit) + ") is less than change in elevation (" +
                convertAndFormatDecimals(unt_m, unit, 4, change) + " " + unitName(unit) + ")");
    }
}

// Flags every pipe under 5 cm in an all-gas network and under 1 cm otherwise, so a 3 cm pipe is
// flagged for gas but not for liquid. !(length < minimum) lets a NaN length pass.
void TNetwork::CheckShortPipeLengths(bool &NetworkOk, TResultsLog &Log)
{
    NetworkOk = true;
    const TUnit unit = ConfigOptions.UnitOfLength;
    const double minimum_m = IsAllGasSystem() ? 0.05 : 0.01;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const int pipeId = NodeLinks[static_cast<std::size_t>(i)].PipeId;
        const TPipe &pipe = GetPipe(pipeId);
        if (!(pipe.Length_m < minimum_m))
            continue;
        NetworkOk = false;
        Log.Add(PipeText(pipeId, pipe) + "Length is very short (" + convertAndFormatDecimals(unt_m, unit, 4, pipe.Length_m) +
                " " + unitName(unit) + ")");
    }
    if (NetworkOk)
        return;
    // The minimum is converted to the user's length unit for the advice text.
    const std::string minimum = convertAndFormat(unt_m, unit, minimum_m) + " " + unitName(unit);
    // Called once, after the list of short pipes, with the shared WarningCount and the log.
    CountWarnings(WarningCount, Log);
    Log.Add("Systems that contain pipes with very short lengths can make it difficult to converge to an accurate "
            "solution.");
    Log.Add("If the system cannot be solved, consider changing the pipe lengths so that they are set to at least " +
            minimum);
    Log.Add(" ");
    // The message box is skipped in test-results mode, but the log lines are written either way.
    if (UserInterface->TestResultsMode() == 0)
        UserInterface->ShowMessage(TMessageKind::Information,
                                   "This system contains pipes with very short lengths" + CR + "(less than " + minimum +
                                       ")" + CR2 +
                                       "Very short pipe lengths can make it difficult to converge to an accurate "
                                       "solution." +
                                       CR2 + "The very short pipes will be listed in the log." + CR2 +
                                       "We recommend updating and increasing the length of these pipes to at least " +
                                       minimum);
}

// --- Positions of pumps, components and valves -----------------------------------------------

void TNetwork::CheckAndSetPumpsAtStartOfPipe(TResultsLog &Log)
{
    // An in-use pump that sits off the start of its pipe, by distance, by percentage or by an
    // elevation other than the start node's, is moved there, and a log line says what changed. One
    // warning box follows if any pump moved.
    const TUnit elevationUnit = ConfigOptions.UnitOfElevation;
    const TUnit lengthUnit = ConfigOptions.UnitOfLength;
    bool moved = false;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
        TPipe &pipe = GetPipe(link.PipeId);
        if (!PumpInUse(pipe))
            continue;
        const double startElevation_m = GetNode(link.FromNodeId).Elevation_m;
        const bool elevationDiffers = pipe.PumpElevation_m != startElevation_m;
        // A pump already at distance 0, percentage 0 and the start node's elevation is left alone.
        // The elevation is compared as an exact double.
        if (!(pipe.PumpDistanceFromStartOfPipe_m > 0 || pipe.PumpPositionPercentageAlongPipe > 0 || elevationDiffers))
            continue;
        // A blank line opens the group of log lines, before the first moved pump only.
        if (!moved)
            Log.Add(" ");
        moved = true;
        const std::string pipeText = "Pipe " + std::to_string(link.PipeId) + ": ";
        std::string line;
        // The elevation text comes first and the distance text is appended to it, so one log line
        // covers both changes.
        if (elevationDiffers)
            line = pipeText + "Pump elevation set to " + convertAndFormat(unt_m, elevationUnit, startElevation_m) +
                   unitName(elevationUnit) + " (was " + convertAndFormat(unt_m, elevationUnit, pipe.PumpElevation_m) +
                   unitName(elevationUnit) + "). ";
        if (pipe.PumpDistanceFromStartOfPipe_m != 0) {
            if (line.empty())
                line = pipeText;
            line += "Positioned at start of pipe (was " +
                    convertAndFormat(unt_m, lengthUnit, pipe.PumpDistanceFromStartOfPipe_m) + unitName(lengthUnit) +
                    " along pipe)";
        }
        Log.Add(line);
        // All three values are reset together, whichever of them triggered the move.
        pipe.PumpDistanceFromStartOfPipe_m = 0;
        pipe.PumpPositionPercentageAlongPipe = 0;
        pipe.PumpElevation_m = startElevation_m;
    }
    if (!moved)
        return;
    Log.Add(" ");
    UserInterface->ShowMessage(TMessageKind::Warning,
                               "Pumps must be positioned at the start of the pipe." + CR2 +
                                   "Pump elevations and positions have been updated to match the start of pipe "
                                   "conditions. " +
                                   CR2 + "Please review the Log for further information");
}

void TNetwork::CheckAndSetComponentsAtEndOfPipe(TResultsLog &Log)
{
    // Runs for the compressible engine or for an all-gas network. Otherwise components keep their
    // place along the pipe.
    if (!(ConfigOptions.IsMethodOfSolutionCompressibleEngine() || IsAllGasSystem()))
        return;
    bool moved = false;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const int pipeId = NodeLinks[static_cast<std::size_t>(i)].PipeId;
        TPipe &pipe = GetPipe(pipeId);
        // A component at 90 percent or more counts as at the end. One below that, e.g. at 50
        // percent, is set to 90.
        if (!ComponentInUse(pipe) || !(pipe.ComponentPressurePositionPercentageAlongPipe < 90))
            continue;
        pipe.ComponentPressurePositionPercentageAlongPipe = 90.0;
        Log.Add("Pipe " + std::to_string(pipeId) + ": Component position set to end of pipe");
        moved = true;
    }
    if (!moved)
        return;
    Log.Add(" ");
    UserInterface->ShowMessage(TMessageKind::Warning,
                               "For Gas Systems:" + CR2 + "Components must be positioned at the end of the pipe." +
                                   CR2 + "Components will automatically be updated and positioned at the end of the pipe." +
                                   CR2 + "Please review the Log for further information.");
}

// Only all-gas networks are affected. The end of the pipe is judged from the pipe's drawn length
// between its end nodes' x and y.
void TNetwork::CheckAndSetFCVsAtEndOfPipe(TResultsLog &Log)
{
    if (!IsAllGasSystem())
        return;
    bool moved = false;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
        TPipe &pipe = GetPipe(link.PipeId);
        // Only in-use FCVs are considered, so PRVs and BPVs keep their positions.
        if (!ControlInUse(pipe, FCV))
            continue;
        const TNode &from = GetNode(link.FromNodeId);
        const TNode &to = GetNode(link.ToNodeId);
        // The coordinates are turned into double before subtracting, so the difference is taken in
        // floating point.
        const double dx = static_cast<double>(to.x) - from.x;
        const double dy = static_cast<double>(to.y) - from.y;
        const double drawnLength = std::sqrt(dx * dx + dy * dy);
        // A valve sits within 26 drawing units of the end. Two end nodes
        // drawn on one spot leave no room to move it along: it stays.
        if (!(drawnLength > 0))
            continue;
        // E.g. a drawn length of 200 gives 100 - 13 = 87, so a valve at 80 percent moves to 98. A
        // drawn length of 20 gives -30, below any position from 0 up, so nothing moves.
        const double limitPercent = 100.0 - 26.0 / drawnLength * 100.0;
        if (!(pipe.FlowControlPositionPercentageAlongPipe < limitPercent))
            continue;
        pipe.FlowControlPositionPercentageAlongPipe = 98.0;
        Log.Add("Pipe " + std::to_string(link.PipeId) + ": FCV position set to end of pipe");
        moved = true;
    }
    if (!moved)
        return;
    Log.Add(" ");
    UserInterface->ShowMessage(TMessageKind::Warning,
                               "For Gas Systems:" + CR2 +
                                   "Flow Control Valves (FCVs) must be positioned at the end of the pipe." + CR2 +
                                   "FCVs will automatically be updated and positioned at the end of the pipe." + CR2 +
                                   "Please review the Log for further information.");
}

// --- Volume flows of compressors and components --------------------------------------------

namespace {

// How a zone fluid's density and pressure read in a log line.
std::string DensityAtPressure(const TConfigOptions &options, const TFluid &fluid)
{
    // Density is shown in the user's density unit, and pressure is converted from bar gauge to the
    // user's pressure unit. The atmosphere and the density are also handed to that conversion.
    return convertAndFormat(unt_kg_m3, options.UnitOfDensity, fluid.density_kgs_m3) + " " +
           unitName(options.UnitOfDensity) + " @ " +
           convertPressureAndFormat(unt_Bar_G, options.UnitOfPressure, fluid.pressure_bar_g, options.Atmosphere_bar_a,
                                    fluid.density_kgs_m3) +
           " " + unitName(options.UnitOfPressure);
}

// Shared by the pump and component notices when a zone's fluid pressure is not zero.
const std::string StandardConditionsAdvice =
    "If you want to specify the flow rate in terms of gas volume at standard conditions then you should "
    "define the fluid zone data for this pipe at standard atmospheric conditions.";

} // namespace

// Runs only with the compressible engine and outside test-results mode, and tells the user how a
// pump's volume flow is read. Mass-flow pumps and fixed-head pumps are passed over.
void TNetwork::CheckPumpsVolumeFlowRate(TResultsLog &Log) const
{
    if (UserInterface->TestResultsMode() != 0 || !ConfigOptions.IsMethodOfSolutionCompressibleEngine())
        return;
    int reported = 0;
    bool compressedShown = false;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const int pipeId = NodeLinks[static_cast<std::size_t>(i)].PipeId;
        const TPipe &pipe = GetPipe(pipeId);
        if (!PumpInUse(pipe))
            continue;
        const TPump &pump = pipe.Pump;
        // A fixed-speed pump is judged by its curve's flow unit and a fixed-flow pump by its
        // set-rate unit. A fixed-head pump matches neither and yields false.
        const bool volumeFlows = (pump.PumpType == PumpFixedSpeed && !isMassFlowUnit(pump.PumpPoints.FlowDisplayUnit)) ||
                                 (pump.PumpType == PumpFixedFlow && !isMassFlowUnit(pump.SetFlowRateDisplayUnit));
        if (!volumeFlows)
            continue;
        // The curve note goes only with fixed-speed pumps, the type judged by a curve above.
        const std::string note =
            pump.PumpType == PumpFixedSpeed
                ? CR + "Note: " + CR +
                      "The performance curve must define the pressure added by the fan / blower / compressor at its " +
                      "operating pressure condition within the system." + CR
                : std::string();
        // The pipe's zone fluid decides the case by its gauge pressure, and exactly zero reads as
        // standard conditions.
        const TFluid &fluid = GetPipeFluid(pipeId);
        // Compressed volume: the box is shown once, at the first such pump, and every such pump is
        // logged.
        if (fluid.pressure_bar_g != 0) {
            if (!compressedShown)
                UserInterface->ShowMessage(
                    TMessageKind::Information,
                    "Fan / Blower / Compressor =>" + CR2 +
                        "This system contains at least one pump representing a fan / blower / compressor where the "
                        "flow rate is defined in volume of the gas at the fluid density for a specific pressure "
                        "condition." +
                        CR2 +
                        "Where the fluid zone density is defined for a particular pressure condition the compressor "
                        "flow rate refers to the 'compressed' volume of flow at the given fluid density." +
                        CR2 + "E.g. Pipe " + std::to_string(pipeId) + ", " + pipe.Name + ", " +
                        "contains such a compressor." + CR2 + StandardConditionsAdvice + CR + note);
            compressedShown = true;
            Log.Add(pipe.Name + ", " + " compressor flow specified in volume at compressed density (" +
                    DensityAtPressure(ConfigOptions, fluid) + ")");
            ++reported;
        } else if (reported == 0) {
            UserInterface->ShowMessage(TMessageKind::Information,
                                       "Fan / Blower / Compressor =>" + CR2 +
                                           "This system contains at least one pump representing a fan / blower / "
                                           "compressor where flow rate is defined in volume at standard atmospheric "
                                           "conditions." +
                                           CR + note);
            Log.Add(pipe.Name + ", " + " compressor flow specified in volume at standard gas density (" +
                    DensityAtPressure(ConfigOptions, fluid) + ")");
            ++reported;
        }
    }
    // The two blank lines close the group only when something was logged.
    if (reported > 0) {
        Log.Add(" ");
        Log.Add(" ");
    }
}

// Mirrors CheckPumpsVolumeFlowRate for components, with the same once-only box and logging rules.
void TNetwork::CheckComponentsVolumeFlowRate(TResultsLog &Log) const
{
    if (UserInterface->TestResultsMode() != 0 || !ConfigOptions.IsMethodOfSolutionCompressibleEngine())
        return;
    int reported = 0;
    bool compressedShown = false;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const int pipeId = NodeLinks[static_cast<std::size_t>(i)].PipeId;
        const TPipe &pipe = GetPipe(pipeId);
        if (!ComponentInUse(pipe))
            continue;
        const TComponentPressure &component = pipe.ComponentPressure;
        // Only curve components whose flow display unit is a volume unit go on.
        if (component.PressureType != ComponentPressureCurve || isMassFlowUnit(component.CurvePoints.FlowDisplayUnit))
            continue;
        const TFluid &fluid = GetPipeFluid(pipeId);
        if (fluid.pressure_bar_g != 0) {
            if (!compressedShown)
                UserInterface->ShowMessage(
                    TMessageKind::Information,
                    "Components =>" + CR2 +
                        "This system contains at least one component where the flow rate is defined in volume of "
                        "the gas at the fluid density for a specific pressure condition." +
                        CR2 +
                        "Where the fluid zone density is defined for a particular pressure condition the component "
                        "flow rate values refers to the 'compressed' volume of flow at the given fluid density." +
                        CR2 + "E.g. Pipe " + std::to_string(pipeId) + ", " + component.Name + ", " +
                        "contains such a component." + CR2 + StandardConditionsAdvice + CR);
            compressedShown = true;
            Log.Add(pipe.Name + ", " + " component flow values are specified in volume at compressed density (" +
                    DensityAtPressure(ConfigOptions, fluid) + ")");
            ++reported;
        } else if (reported == 0) {
            UserInterface->ShowMessage(TMessageKind::Information,
                                       "Components =>" + CR2 +
                                           "This system contains at least one component where the flow rate is "
                                           "defined in volume at standard atmospheric conditions." +
                                           CR + CR + "Note: " + CR +
                                           "The performance curve must define the pressure loss that occurs through "
                                           "the component at its " +
                                           "operating pressure condition within the system." + CR);
            Log.Add(pipe.Name + ", " + " component flow specified in volume at standard gas density (" +
                    DensityAtPressure(ConfigOptions, fluid) + ")");
            ++reported;
        }
    }
    if (reported > 0) {
        Log.Add(" ");
        Log.Add(" ");
    }
}

} // namespace tessaran
