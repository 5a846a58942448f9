// One run of the gas node-adjust iteration: every pipe's mass flow follows
// from its two end pressures through the chosen isothermal gas equation, and
// every joint's pressure moves in proportion to its mass imbalance, until the
// joints balance or the adjustments become negligible. Pressure-reducing and
// back-pressure valves are carried by their control node and control pipe.

#include "network/Network_Class.h"
#include "network/Network_Gas_Results.h"

#include "units/Calculations.h"
#include "units/Gas_Calculations.h"
#include "units/SparSolv.h"
#include "units/Unit_Format.h"
#include "units/Units.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tessaran {

namespace {

// Turns a 1-based id or count into a container index; the arrays and vectors here are read at the
// id itself, so slot 0 goes unused.
std::size_t at(int position) { return static_cast<std::size_t>(position); }

// Caps the halvings in the flow bisection for a machine curve or a loss curve. Each halving
// narrows the search interval by half, so this cap is never the binding limit.
constexpr int BisectionSteps = 2000;

// The sweep moves each joint by its imbalance over its pipes' slopes; where
// flow goes as the root of the pressure difference, the near-zero-flow pipes
// of a grid make those slopes huge and the steps tiny. A sweep that has not
// balanced after this many iterations hands over to Newton steps on all the
// joint pressures together.
constexpr int SweepsBeforeNewton = 3001;
// Caps how many Newton steps one run of the Newton stage tries. A step counts toward the run's
// iteration limit only when it is accepted.
constexpr int MaxNewtonSteps = 100;
// A sweep that cannot take Newton steps (valves, set-flow machines) and whose
// largest joint imbalance, read every 300 iterations, has not reached a new
// low for this many readings is cycling, not converging: the run ends there
// rather than at its iteration limit.
constexpr int ReadingsWithoutProgress = 40;
// A Newton step whose full length does not lower the sum of squared joint imbalances is tried at
// 1/2, 1/4 and so on, down to 2^-39 of its length. If none of these lowers the sum, the stage
// ends.
constexpr int MaxStepHalvings = 40;
// A pipe's friction factor is settled with its flow when the friction
// factor of the flow differs from the one that gave it by this share, on a
// log scale; a few secant steps get there.
constexpr double FrictionFactorSettled = 1e-13;
// Caps the secant steps that settle one pipe's friction factor at one pair of end pressures.
constexpr int MaxFrictionFactorSteps = 60;

} // namespace

// Pipe length as the gas law sees it. A fixed or curve component is not added here, because
// nodeAdjustDrivingPressures applies it as a pressure instead.
double TNetwork::compressiblePipeLength_m(const TPipe &pipe) const
{
    double length = pipe.Length_m;
    if (pipe.FittingsInUse())
        length += pipe.equivPipeLengthForFittings_m;
    if (pipe.ComponentInUse()) {
        const TPressureType type = pipe.ComponentPressure.PressureType;
        if (type != ComponentPressureFixed && type != ComponentPressureCurve)
            length += pipe.equivPipeLengthForComponentCvKvSprinklerK;
    }
    return length;
}

// The pipe's isothermal mass flow for two gauge end pressures. It uses the configured method, Z
// model, efficiency and the pipe's current FrictionFactor, with the fluid's reference density,
// pressure, temperature and viscosity.
double TNetwork::compressiblePipeFlow_kgs(const TPipe &pipe, const TFluid &fluid, double length_m,
                                          double startPressure_bar_g, double endPressure_bar_g) const
{
    const TConfigOptions &options = ConfigOptions;
    return calcCompressibleFlowWithZ(options.MethodOfCalculationCompressible, options.ZCompressibilityModel,
                                     GasModel_Std_Temp_degrees_k, GasModel_Std_Pressure_Pa_a,
                                     options.PipelineEfficiencyE, startPressure_bar_g, endPressure_bar_g,
                                     options.Atmosphere_bar_a, length_m, pipe.InnerDiameter_m,
                                     pipe.InnerRoughness_m, pipe.FrictionFactor, fluid.density_kgs_m3,
                                     fluid.pressure_bar_g, fluid.degrees_K, fluid.centipoise,
                                     options.ZCompressibilityFactor);
}

// Folds a pump's head into the start pressure and a component's loss into the end pressure. Both
// pressures are changed in place. A pipe with neither leaves them as given.
void TNetwork::nodeAdjustDrivingPressures(const TPipe &pipe, const TFluid &fluid, double length_m,
                                          double &startPressure_bar_g, double &endPressure_bar_g) const
{
    const double rho = fluid.density_kgs_m3;
    double &ps = startPressure_bar_g;
    double &pe = endPressure_bar_g;

    // The flow at which a flow-dependent head or loss and the pipe's own
    // gas law agree, by bisection; converged is false when none was met.
    auto bisect = [&](double upper_kgs, auto pipeFlowForFlow, bool &converged) {
        // Bisection on flow between zero and the last curve point's flow. A trial flow at or above
        // the pipe's flow at that head or loss becomes the new upper bound. A trial flow below it
        // becomes the new lower bound.
        double lower = 0, upper = upper_kgs;
        double q = (lower + upper) / 2;
        converged = false;
        for (int step = 1; step <= BisectionSteps; ++step) {
            const double m = pipeFlowForFlow(q);
            if (q >= m)
                upper = q;
            else
                lower = q;
            const double previous = q;
            q = (lower + upper) / 2;
            // Stops once the pipe's flow lies within 1e-10 kg/s of the new midpoint and returns
            // the midpoint that produced that flow. Example: with bounds 0 and 4, the first trial
            // is 2; if the pipe carries 1.5 there, the bounds become 0 and 2.
            if (std::fabs(m - q) <= 1e-10) {
                converged = true;
                return previous;
            }
        }
        return q;
    };

    // Only a single pump that is used in the calculation adds head. A fixed-head pump is read at a
    // nominal flow of 1.0.
    if (pipe.PumpCount == 1 && pipe.PumpUseInCalc) {
        const TPump &pump = pipe.Pump;
        if (pump.PumpType == PumpFixedHead) {
            ps += pump.calcPumpHead_Bar(1.0, rho);
        } else if (pump.PumpType == PumpFixedSpeed) {
            const int points = pump.PumpPoints.PointsCount;
            const double upper = points >= 1 ? pump.PumpPoints.Points[points].Flow_kgs : 0.0;
            bool converged = false;
            const double q = bisect(
                upper,
                [&](double flow) {
                    return compressiblePipeFlow_kgs(pipe, fluid, length_m, ps + pump.calcPumpHead_Bar(flow, rho), pe);
                },
                converged);
            // Adds the head at the flow where curve and pipe agree. If the bisection did not
            // converge, the head at zero flow is added.
            ps += pump.calcPumpHead_Bar(converged ? q : 0.0, rho);
        }
    }

    if (pipe.ComponentInUse()) {
        const TComponentPressure &component = pipe.ComponentPressure;
        const double diameter = pipe.InnerDiameter_m;
        // A fixed component loss is read at a nominal flow of 1.0 and raises the end pressure the
        // flow has to reach.
        if (component.PressureType == ComponentPressureFixed) {
            pe += component.calcLoss_Bar(1.0, rho, diameter);
        } else if (component.PressureType == ComponentPressureCurve) {
            const int points = component.CurvePoints.PointsCount;
            const double upper = points >= 1 ? component.CurvePoints.Point(points).Flow_kgs : 0.0;
            bool converged = false;
            const double q = bisect(
                upper,
                [&](double flow) {
                    return compressiblePipeFlow_kgs(pipe, fluid, length_m, ps,
                                                    pe + component.calcLoss_Bar(flow, rho, diameter));
                },
                converged);
            // Adds the loss at the flow where curve and pipe agree. Otherwise, the loss at the
            // curve's last flow is added.
            pe += component.calcLoss_Bar(converged ? q : upper, rho, diameter);
        }
    }
}

// Sets one pipe's flow from its two joint pressures. It also stores the pipe's flow per bar of
// driving difference, which becomes the pipe's share of the joint slopes in the sweep.
void TNetwork::nodeAdjustPipeFlow(int ThePipeId, int TheFromNodeId, int TheToNodeId)
{
    TPipe &pipe = GetPipe(ThePipeId);
    const TFluid &fluid = GetPipeFluid(ThePipeId);
    const double rho = fluid.density_kgs_m3;
    double ps = GetNode(TheFromNodeId).Pressure_Bar_g;
    // The elevation loss is added to the end side, so a pipe that climbs needs a larger start
    // pressure to carry the same flow.
    double pe = GetNode(TheToNodeId).Pressure_Bar_g + pipe.PressureLossDueToElevationChange_Bar;
    const double length = compressiblePipeLength_m(pipe);
    nodeAdjustDrivingPressures(pipe, fluid, length, ps, pe);

    // PRV and BPV control pipes get their flow and slope from the valve steps instead. A pipe
    // without a positive friction factor keeps its last values.
    if (IsPipePRVOrBPVNewControlPipe(ThePipeId) || !(pipe.FrictionFactor > 0))
        return;
    const double m = compressiblePipeFlow_kgs(pipe, fluid, length, ps, pe);
    // Mass flow is stored as a volume at the fluid's reference density. A non-positive density
    // stores zero.
    pipe.FlowUncompressed_m3s = rho > 0 ? m / rho : 0.0;
    // Equal driving pressures divide by 1e-6 bar, which keeps the slope finite. Example: 0.002
    // kg/s at equal pressures gives 2000 kg/s per bar.
    pipe.FlowKgsDivPressDiffBar = ps == pe ? std::fabs(m / 1e-6) : std::fabs(m / (ps - pe));
}

// --- Pressure-reducing and back-pressure valves ------------------------------------

double TNetwork::netOutflowAtNode_m3s(int TheNodeId, const TFluid &controlFluid) const
{
    const TNode &node = GetNode(TheNodeId);
    // Net volume leaving the node: discharge minus supply, plus every linked pipe's flow out,
    // minus its flow in. Pipe flows are converted at the control fluid's density. Example:
    // discharge 0.3, supply 0.1, one pipe bringing 2 kg/s at density 10 gives 0.2 − 0.2 = 0 m³/s.
    double flow = node.JointDischarge_m3s - node.JointSupply_m3s;
    // Without a positive density, pipe flows cannot be converted, and only the node's own demand
    // is returned.
    if (!(controlFluid.density_kgs_m3 > 0))
        return flow;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[at(i)];
        if (link.ToNodeId == TheNodeId)
            flow -= pipeMassFlow_kgs(link.PipeId) / controlFluid.density_kgs_m3;
        if (link.FromNodeId == TheNodeId)
            flow += pipeMassFlow_kgs(link.PipeId) / controlFluid.density_kgs_m3;
    }
    return flow;
}

// Loads a valve's control node with a volume supply and discharge. The flow type is volume while
// the node sets its equivalent mass and gas flows, and mass flow afterwards.
void TNetwork::setControlNodeDemand(int ControlNodeId, const TFluid &controlFluid, double Supply_m3s,
                                    double Discharge_m3s)
{
    TNode &node = GetNode(ControlNodeId);
    node.JointDemandUseFlowType = VolumeFlow;
    node.JointSupply_m3s = Supply_m3s;
    node.JointDischarge_m3s = Discharge_m3s;
    node.SetAllJointInFlowOutFlowVolumetricMassAndGasFlowsEquivalent(controlFluid, ConfigOptions.Atmosphere_bar_a,
                                                                     ConfigOptions.GasFlowTemperaturePressureModel);
    node.JointDemandUseFlowType = MassFlow;
}

void TNetwork::setControlPipePressureTerm(TPipe &controlPipe, double m_kgs, double inlet_bar_g, double outlet_bar_g)
{
    // The control pipe's flow per bar of the difference across it. Equal ends give 0.001, which
    // keeps the control node tied weakly to the valve joint.
    controlPipe.FlowKgsDivPressDiffBar = inlet_bar_g == outlet_bar_g ? 0.001 : m_kgs / (inlet_bar_g - outlet_bar_g);
}

double TNetwork::controlPipeFarPressure_bar_g(const TPipe &controlPipe, const TFluid &fluid, double m_kgs,
                                              double known_bar_g, bool inletKnown) const
{
    const TConfigOptions &options = ConfigOptions;
    // Gas driven backwards through the valve enters the control pipe at its
    // end and leaves at its start, so the loss is taken along that way:
    // the start then stands above the end. Taken the forward way, no drop
    // gives a backward flow, and the pipe would tie its two ends together
    // as if it had no resistance at all, freezing the valve's inlet joint.
    const bool forward = m_kgs >= 0;
    // Decides whether the known pressure sits where the flow enters. A PRV with forward flow, or a
    // BPV with backward flow, is known at the entry, so its far end lies lower by the loss. The
    // other two cases add the loss. Example: known 5 bar, loss 0.3 gives 4.7 or 5.3 bar.
    const bool knownAtFlowInlet = inletKnown == forward;
    // Both pressure-drop routines take the size of the flow. The direction is carried only by
    // which routine is used and by the sign applied to the result.
    const double m = std::fabs(m_kgs);
    const double length = compressiblePipeLength_m(controlPipe);
    const double loss =
        knownAtFlowInlet
            ? calcPressureDropKnownInlet(options.MethodOfCalculationCompressible, options.ZCompressibilityModel,
                                         GasModel_Std_Temp_degrees_k, GasModel_Std_Pressure_Pa_a,
                                         options.PipelineEfficiencyE, known_bar_g, m, options.Atmosphere_bar_a, length,
                                         controlPipe.InnerDiameter_m, controlPipe.InnerRoughness_m,
                                         controlPipe.FrictionFactor, fluid.density_kgs_m3, fluid.pressure_bar_g,
                                         fluid.degrees_K, fluid.centipoise, options.ZCompressibilityFactor)
            : calcPressureDropKnownOutlet(options.MethodOfCalculationCompressible, options.ZCompressibilityModel,
                                          GasModel_Std_Temp_degrees_k, GasModel_Std_Pressure_Pa_a,
                                          options.PipelineEfficiencyE, known_bar_g, m, options.Atmosphere_bar_a, length,
                                          controlPipe.InnerDiameter_m, controlPipe.InnerRoughness_m,
                                          controlPipe.FrictionFactor, fluid.density_kgs_m3, fluid.pressure_bar_g,
                                          fluid.degrees_K, fluid.centipoise, options.ZCompressibilityFactor);
    return knownAtFlowInlet ? known_bar_g - loss : known_bar_g + loss;
}

// For every PRV that has a control pipe, it sets the control pipe's flow to the net outflow at the
// valve's outlet joint. It then charges the same volume as a discharge at the control node, so the
// valve delivers what lies downstream of it.
void TNetwork::NodeAdjustCalculationSetFlowRateInAllControlPipesForPRVsToDownnstreamFlowRate()
{
    for (int f = 1; f <= NodeLinksFlowControlCount; ++f) {
        const TFlowControlLink &link = NodeLinksFlowControl[at(f)];
        if (link.ControlType != PRV || link.ControlPipeId < 1)
            continue;
        const TFluid &fluid = GetPipeFluid(link.ControlPipeId);
        const double flow = netOutflowAtNode_m3s(link.ToNodeId, fluid);
        GetPipe(link.ControlPipeId).FlowUncompressed_m3s = flow;
        setControlNodeDemand(link.ControlNodeId, fluid, 0, flow);
    }
}

// Puts each PRV's control node below the valve's inlet joint by the control pipe's loss at its
// current mass flow. It then sets the pipe's flow-per-bar term from that drop. It runs after the
// flow step, which writes the flow this step reads.
void TNetwork::NodeAdjustCalculationSetEndNodePressureToMatchFlowRatePressureLossInAllControlPipesForPRVs()
{
    for (int f = 1; f <= NodeLinksFlowControlCount; ++f) {
        const TFlowControlLink &link = NodeLinksFlowControl[at(f)];
        if (link.ControlType != PRV || link.ControlPipeId < 1)
            continue;
        TPipe &pipe = GetPipe(link.ControlPipeId);
        const TFluid &fluid = GetPipeFluid(link.ControlPipeId);
        const double m = pipeMassFlow_kgs(link.ControlPipeId);
        const double inlet = GetNode(link.FromNodeId).Pressure_Bar_g;
        TNode &controlNode = GetNode(link.ControlNodeId);
        controlNode.Pressure_Bar_g = controlPipeFarPressure_bar_g(pipe, fluid, m, inlet, true);
        setControlPipePressureTerm(pipe, m, inlet, controlNode.Pressure_Bar_g);
    }
}

// For every BPV that has a control pipe, it sets the control pipe's flow to the net inflow at the
// valve's inlet joint, and charges that volume as a supply at the control node.
void TNetwork::NodeAdjustCalculationSetFlowRateInAllControlPipesForBPVsToUpstreamFlowRate()
{
    for (int f = 1; f <= NodeLinksFlowControlCount; ++f) {
        const TFlowControlLink &link = NodeLinksFlowControl[at(f)];
        if (link.ControlType != BPV || link.ControlPipeId < 1)
            continue;
        const TFluid &fluid = GetPipeFluid(link.ControlPipeId);
        // The sign is reversed because the net outflow at the inlet joint is negative when gas
        // arrives there to be passed on.
        const double flow = -netOutflowAtNode_m3s(link.FromNodeId, fluid);
        GetPipe(link.ControlPipeId).FlowUncompressed_m3s = flow;
        setControlNodeDemand(link.ControlNodeId, fluid, flow, 0);
    }
}

// Puts each BPV's control node above the valve's outlet joint by the control pipe's loss at its
// current flow, and sets the pipe's flow-per-bar term across that rise.
void TNetwork::NodeAdjustCalculationSetStartNodePressureToMatchFlowRatePressureLossInAllControlPipesForBPVs()
{
    for (int f = 1; f <= NodeLinksFlowControlCount; ++f) {
        const TFlowControlLink &link = NodeLinksFlowControl[at(f)];
        if (link.ControlType != BPV || link.ControlPipeId < 1)
            continue;
        TPipe &pipe = GetPipe(link.ControlPipeId);
        const TFluid &fluid = GetPipeFluid(link.ControlPipeId);
        const double m = pipeMassFlow_kgs(link.ControlPipeId);
        const double outlet = GetNode(link.ToNodeId).Pressure_Bar_g;
        TNode &controlNode = GetNode(link.ControlNodeId);
        controlNode.Pressure_Bar_g = controlPipeFarPressure_bar_g(pipe, fluid, m, outlet, false);
        setControlPipePressureTerm(pipe, m, controlNode.Pressure_Bar_g, outlet);
    }
}

// --- The iteration run ----------------------------------------------------------------

void TNetwork::SolveNetworkCompressibleIsothermalNodeAdjustmentsIterate(
    double CompressibleNodeBalancingToleranceStopAdjustP_bar, int CompressibleMaxAllowedIterations,
    double CompressibleDeltaMultiper, double CompressibleMaxAllowedFlowContinuitySumKgSec, bool &solved,
    bool &solutionOk, TResultsLog &Log, double &largestFlowContinuitySumKgSec, double &largestNodeAdjustP_bar)
{
    // Counts as one more solve in the total, whatever the number of sweeps run below.
    CurrentMethodOfSolution = CompressibleNodeAdjust;
    ++MatrixEquations.IterationCountTotal;
    // Refreshes each linked pipe's equivalent lengths before any flow is computed, because
    // compressiblePipeLength_m reads them. Ids below 1 mark links that have no pipe.
    auto setEquivalentLengths = [&](int pipeId) {
        if (pipeId < 1)
            return;
        TPipe &pipe = GetPipe(pipeId);
        pipe.SetEquivPipeLengthForFittings_m();
        pipe.SetEquivPipeLengthForComponentCvKvSprinklerK();
    };
    for (int i = 1; i <= NodeLinksCount; ++i)
        setEquivalentLengths(NodeLinks[at(i)].PipeId);
    for (int i = 1; i <= NodeLinksFlowControlCount; ++i)
        setEquivalentLengths(NodeLinksFlowControl[at(i)].PipeId);
    for (int i = 1; i <= NodeLinksPumpAtSetFlowRateCount; ++i)
        setEquivalentLengths(NodeLinksPumpAtSetFlowRate[at(i)].PipeId);

    const double atmosphere = ConfigOptions.Atmosphere_bar_a;
    int k = 0;
    bool ok = false;
    int largestImbalanceNodeId = 0;
    int largestAdjustmentNodeId = 0;
    largestFlowContinuitySumKgSec = 0;
    // Set to 1 bar so that the first sweep runs whenever the stop tolerance is below 1 bar.
    largestNodeAdjustP_bar = 1.0;
    // Decided once per run. With valves or set-flow pumps present, the sweep alone runs to the
    // iteration limit, to cycling, or to balance.
    const bool newton = nodeAdjustNewtonApplies();
    double lowestImbalance = std::numeric_limits<double>::max();
    int readingsWithoutProgress = 0;
    bool cycling = false;
    // A sweep ends on balance, cycling, an adjustment at or below tolerance, the iteration limit,
    // a user stop, or the hand-over to Newton steps after SweepsBeforeNewton sweeps.
    while (!ok && !cycling && largestNodeAdjustP_bar > CompressibleNodeBalancingToleranceStopAdjustP_bar &&
           k < CompressibleMaxAllowedIterations && !StopCalculating && !(newton && k >= SweepsBeforeNewton)) {
        ++k;
        // Every pipe's flow is computed from the same pressures before any joint moves, so the
        // joint updates in this pass use one consistent set of flows.
        for (int i = 1; i <= NodeLinksCount; ++i) {
            const TNodeLink &link = NodeLinks[at(i)];
            nodeAdjustPipeFlow(link.PipeId, link.FromNodeId, link.ToNodeId);
        }
        // The valve steps run in order: PRV flows, PRV control pressures, BPV flows, BPV control
        // pressures. Each pressure step reads the flow its own flow step just set.
        NodeAdjustCalculationSetFlowRateInAllControlPipesForPRVsToDownnstreamFlowRate();
        NodeAdjustCalculationSetEndNodePressureToMatchFlowRatePressureLossInAllControlPipesForPRVs();
        NodeAdjustCalculationSetFlowRateInAllControlPipesForBPVsToUpstreamFlowRate();
        NodeAdjustCalculationSetStartNodePressureToMatchFlowRatePressureLossInAllControlPipesForBPVs();

        SetNodeFlowContinuityKgSecArray();
        largestNodeAdjustP_bar = 0;
        for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id)) {
            TNode &node = GetNode(id);
            // The joint's summed flow per bar over its pipes. Slopes of 1e-7 or less are skipped,
            // because dividing by them would throw the joint far off.
            const double perBar = NodeFlowKgsDivPressDiffBar[at(id)];
            if (node.NodeType != Joint || !(std::fabs(perBar) > 1e-7))
                continue;
            // Moves the joint by its imbalance over its slope, scaled by the multiplier. Example:
            // multiplier 0.5, imbalance 0.02 kg/s, slope 0.4 kg/s per bar gives 0.025 bar.
            const double adjustment = CompressibleDeltaMultiper * NodeContinuityFlowKgs[at(id)] / std::fabs(perBar);
            if (!std::isfinite(adjustment))
                continue;
            if (std::fabs(adjustment) > largestNodeAdjustP_bar) {
                largestNodeAdjustP_bar = std::fabs(adjustment);
                largestAdjustmentNodeId = id;
            }
            // A gauge pressure of −atmosphere is absolute zero. No joint is pushed below it.
            node.Pressure_Bar_g = std::max(node.Pressure_Bar_g + adjustment, -atmosphere);
        }

        // Only a continuity check sets ok. Between the readings at iterations 1, 301, 601 and so
        // on, it stays false, so balance can end the sweep only at a reading.
        ok = false;
        if (k % 300 == 1) {
            CheckNetworkGasFlowContinuity(CompressibleMaxAllowedFlowContinuitySumKgSec, ok, largestImbalanceNodeId,
                                          largestFlowContinuitySumKgSec);
            CalculatingString = "Node Adjust, Iteration: " + std::to_string(k) + "\r" + "Node " +
                                std::to_string(largestImbalanceNodeId) + ",   Flow Balance: " +
                                formatFixed(12, largestFlowContinuitySumKgSec) + " " + unitName(unt_kg_sec) + "\r" +
                                "Node " + std::to_string(largestAdjustmentNodeId) + ",   Largest Adjustment: " +
                                formatFixed(12, largestNodeAdjustP_bar) + " " + unitPlainName(unt_Bar_G);
            UserInterface->ProcessMessages();
            // The cycling test compares readings of the largest imbalance. With Newton steps
            // available, a lack of progress is left for the hand-over to handle.
            if (largestFlowContinuitySumKgSec < lowestImbalance) {
                lowestImbalance = largestFlowContinuitySumKgSec;
                readingsWithoutProgress = 0;
            } else if (!newton && ++readingsWithoutProgress >= ReadingsWithoutProgress) {
                cycling = true;
            }
        }
    }

    // The Newton steps count against the same iteration limit. Where they
    // settle the friction factors, they also take over a sweep that balanced
    // with friction factors of earlier flows.
    if ((!ok || nodeAdjustSettlesFrictionFactors) && newton && !StopCalculating && k < CompressibleMaxAllowedIterations)
        nodeAdjustNewtonStage(CompressibleMaxAllowedFlowContinuitySumKgSec, CompressibleMaxAllowedIterations, k,
                              largestNodeAdjustP_bar, largestAdjustmentNodeId);

    // Fills in each pipe's results at the final joint pressures, whatever ended the run.
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[at(i)];
        calcCompressiblePipeInfo(link.PipeId, link.FromNodeId, link.ToNodeId);
    }

    // The final continuity check decides ok, whatever the sweep or the Newton stage reported.
    CheckNetworkGasFlowContinuity(CompressibleMaxAllowedFlowContinuitySumKgSec, ok, largestImbalanceNodeId,
                                  largestFlowContinuitySumKgSec);
    solved = ok;
    solutionOk = ok;
    // Any node at or below absolute zero, or with a pressure that is not a number, marks the
    // network unsolved, even when the flows balance.
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id))
        if (!(GetNode(id).Pressure_Bar_g + atmosphere > 0))
            solved = false;
    int firstJointAtAbsoluteZero = 0;
    const int atAbsoluteZero = jointsAtAbsoluteZero(*this, firstJointAtAbsoluteZero);
    // Newton steps on all joints together find a balance wherever one exists
    // above absolute zero; joints still held there mean the demands exceed
    // what the supply pressures can drive through the pipes.
    nodeAdjustJointsAtAbsoluteZero = newton && !ok && !StopCalculating && atAbsoluteZero > 0;
    // Keeps a finite last adjustment for callers. A non-finite one is stored as zero.
    nodeAdjustLastAdjustment_bar = std::isfinite(largestNodeAdjustP_bar) ? largestNodeAdjustP_bar : 0.0;

    const std::string massUnit = unitName(unt_kg_sec);
    Log.Add(" ");
    Log.Add(" ");
    Log.Add("Solve Network: Calculate compressible flow solution using updated node pressures");
    Log.Add(" ");
    Log.Add("Node Adjust Iterations: " + std::to_string(k));
    Log.Add("Largest Pressure Adjustment (bar): " + formatFixed(14, largestNodeAdjustP_bar));
    Log.Add("Node " + std::to_string(largestImbalanceNodeId) + ", Flow Balance: " +
            formatFixed(12, largestFlowContinuitySumKgSec) + " " + massUnit);
    if (ok)
        Log.Add("Flow Balanced at all Nodes to within " + formatFixed(12, CompressibleMaxAllowedFlowContinuitySumKgSec) +
                " " + massUnit + ")");
    else
        Log.Add("(outside specified tolerance of " + formatFixed(12, CompressibleMaxAllowedFlowContinuitySumKgSec) +
                " " + massUnit + ")");
    if (cycling && !ok)
        Log.Add("The flow balance has not improved in " + std::to_string(ReadingsWithoutProgress * 300) +
                " iterations: node adjust cannot balance this network.");
    if (nodeAdjustJointsAtAbsoluteZero)
        logDemandsBeyondSupplies(Log, atAbsoluteZero, firstJointAtAbsoluteZero);
}

// --- The Newton stage ------------------------------------------------------------------

bool TNetwork::nodeAdjustNewtonApplies() const
{
    // Valves and set-flow pumps are carried by steps of their own, outside
    // the joints' equations: those stay with the sweep. A machine's head or
    // a component's loss joins the pipe's law as the sweep applies it.
    return NodeLinksFlowControlCount == 0 && NodeLinksPumpAtSetFlowRateCount == 0;
}

// The pipe's flow at given end pressures, with the same elevation, head and loss handling as
// nodeAdjustPipeFlow, but nothing on the pipe is written.
double TNetwork::nodeAdjustFlowAt_kgs(int ThePipeId, double startPressure_bar_g, double endPressure_bar_g) const
{
    const TPipe &pipe = GetPipe(ThePipeId);
    const TFluid &fluid = GetPipeFluid(ThePipeId);
    double ps = startPressure_bar_g;
    double pe = endPressure_bar_g + pipe.PressureLossDueToElevationChange_Bar;
    const double length = compressiblePipeLength_m(pipe);
    nodeAdjustDrivingPressures(pipe, fluid, length, ps, pe);
    return compressiblePipeFlow_kgs(pipe, fluid, length, ps, pe);
}

// The friction factor a flow implies. Density is taken at the start pressure with its Z, giving a
// volume flow, a velocity and a Reynolds number. The flow's size alone is used, so a backward flow
// gives the same factor.
double TNetwork::nodeAdjustFrictionFactorOfFlow(int ThePipeId, double m_kgs, double startPressure_bar_g) const
{
    const TPipe &pipe = GetPipe(ThePipeId);
    const TFluid &fluid = GetPipeFluid(ThePipeId);
    const double Z = calcCompressibilityZ(ConfigOptions.ZCompressibilityModel, startPressure_bar_g, fluid.degrees_K,
                                          fluid.density_kgs_m3, fluid.pressure_bar_g, fluid.degrees_K,
                                          ConfigOptions.ZCompressibilityFactor);
    const double density = calcGasDensityAtPressure(fluid.density_kgs_m3, fluid.pressure_bar_g, Z,
                                                    startPressure_bar_g, ConfigOptions.Atmosphere_bar_a);
    const double volume_m3s = density > 0 ? std::fabs(m_kgs) / density : 0.0;
    const double velocity = calcVelocity(volume_m3s, pipe.InnerDiameter_m, 1.0);
    const double reynolds = calcReynoldsNumber(velocity, pipe.InnerDiameter_m, fluid.centipoise, density, 1.0);
    return calcFrictionFactor(reynolds, pipe.InnerDiameter_m, pipe.InnerRoughness_m);
}

// Only pipes whose flow the sweep computes are settled: not valve control pipes, and not pipes
// without a positive factor.
bool TNetwork::nodeAdjustFrictionPipe(int ThePipeId) const
{
    return !IsPipePRVOrBPVNewControlPipe(ThePipeId) && GetPipe(ThePipeId).FrictionFactor > 0;
}

double TNetwork::nodeAdjustSettledFlowAt_kgs(int ThePipeId, double startPressure_bar_g, double endPressure_bar_g)
{
    // The root, in x = ln f, of r(x) = ln f(flow at e^x) - x: a secant
    // search that keeps the root bracketed once it has been. r falls as x
    // rises, gently in laminar flow (where the flow's friction factor follows
    // it closely) and steeply in the transition range; it jumps where the
    // friction law changes its form, and the bracket then closes on one side.
    TPipe &pipe = GetPipe(ThePipeId);
    // Kept so that a residual that cannot be evaluated at the start leaves the pipe unchanged.
    const double start = pipe.FrictionFactor;
    auto flowWith = [&](double x) {
        pipe.FrictionFactor = std::exp(x);
        return nodeAdjustFlowAt_kgs(ThePipeId, startPressure_bar_g, endPressure_bar_g);
    };
    auto residual = [&](double x, double &m) {
        m = flowWith(x);
        const double f = nodeAdjustFrictionFactorOfFlow(ThePipeId, m, startPressure_bar_g);
        return f > 0 && std::isfinite(f) ? std::log(f) - x : std::numeric_limits<double>::quiet_NaN();
    };
    double x = std::log(start), m = 0;
    double r = residual(x, m);
    if (!std::isfinite(r)) {
        // No flow, or none the friction law can read: the factor stays.
        pipe.FrictionFactor = start;
        return nodeAdjustFlowAt_kgs(ThePipeId, startPressure_bar_g, endPressure_bar_g);
    }
    const double infinity = std::numeric_limits<double>::infinity();
    // below and above close in on the root from either side. They stay infinite until a residual
    // of that sign has been seen.
    double below = -infinity, above = infinity; // r > 0 at below, r < 0 at above
    double xBefore = 0, rBefore = 0;
    bool before = false;
    for (int step = 0; step < MaxFrictionFactorSteps && std::fabs(r) > FrictionFactorSettled; ++step) {
        if (r > 0)
            below = std::max(below, x);
        else
            above = std::min(above, x);
        const bool bracketed = below > -infinity && above < infinity;
        // Stops once the bracket is a few rounding steps wide, where further secant steps cannot
        // move x.
        if (bracketed && above - below <= 4 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(x)))
            break;
        // A secant through the last two points. The first step, or two equal residuals, move x by
        // half the residual instead.
        double next = before && r != rBefore ? x - r * (x - xBefore) / (r - rBefore) : x + r / 2;
        // Secant guesses outside the bracket fall back to its midpoint. Before a bracket exists, a
        // step may move x by at most 2, which changes the factor by at most a ratio of about 7.4.
        if (bracketed && !(next > below && next < above))
            next = (below + above) / 2;
        else if (!bracketed)
            next = std::clamp(next, x - 2.0, x + 2.0);
        double mNext = 0;
        const double rNext = residual(next, mNext);
        // A failed evaluation keeps the last good x and its flow.
        if (!std::isfinite(rNext))
            break;
        xBefore = x;
        rBefore = r;
        before = true;
        x = next;
        r = rNext;
        m = mNext;
    }
    // The pipe keeps the factor of the last accepted x, and the returned flow is the one computed
    // with that factor.
    pipe.FrictionFactor = std::exp(x);
    return m;
}

// Over joints that are not isolated, it returns the largest absolute imbalance and, through the
// out-parameter, the sum of squared imbalances that the Newton steps reduce.
double TNetwork::largestJointImbalance_kgs(double &sumOfSquares) const
{
    double largest = 0;
    sumOfSquares = 0;
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id)) {
        if (NodeContinuityIsolated[at(id)] || GetNode(id).NodeType != Joint)
            continue;
        const double imbalance = NodeContinuityFlowKgs[at(id)];
        largest = std::max(largest, std::fabs(imbalance));
        sumOfSquares += imbalance * imbalance;
    }
    return largest;
}

bool TNetwork::nodeAdjustNewtonStage(double allowedImbalance_kgs, int maxIterations, int &iterations,
                                     double &largestAdjustment_bar, int &largestAdjustmentNodeId)
{
    const double atmosphere = ConfigOptions.Atmosphere_bar_a;
    double sumOfSquares = 0;
    // The flows as the sweep left them may balance already (unless their
    // friction factors are still to be settled with them).
    const bool settle = nodeAdjustSettlesFrictionFactors;
    // Imbalances of the flows the sweep left, checked before any flow is recomputed.
    SetNodeFlowContinuityKgSecArray();
    double largest = largestJointImbalance_kgs(sumOfSquares);
    if (!settle && largest <= allowedImbalance_kgs)
        return true;

    // Recomputes every pipe's flow at the current pressures, settling friction factors first when
    // asked, then returns the largest imbalance and the sum of squares.
    auto evaluate = [&](double &sum) {
        for (int i = 1; i <= NodeLinksCount; ++i) {
            const TNodeLink &link = NodeLinks[at(i)];
            if (settle && nodeAdjustFrictionPipe(link.PipeId))
                nodeAdjustSettledFlowAt_kgs(link.PipeId, GetNode(link.FromNodeId).Pressure_Bar_g,
                                            GetNode(link.ToNodeId).Pressure_Bar_g);
            nodeAdjustPipeFlow(link.PipeId, link.FromNodeId, link.ToNodeId);
        }
        SetNodeFlowContinuityKgSecArray();
        return largestJointImbalance_kgs(sum);
    };
    largest = evaluate(sumOfSquares);

    // Maps a node id to its row number, from 1. A row number of 0 marks a node that has no row,
    // such as a fixed-pressure node or an isolated joint.
    std::vector<int> index(at(MaxNodes + 1), 0);
    std::vector<int> joints;
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id))
        if (!NodeContinuityIsolated[at(id)] && GetNode(id).NodeType == Joint) {
            joints.push_back(id);
            index[at(id)] = static_cast<int>(joints.size());
        }
    const int n = static_cast<int>(joints.size());
    // With no joints there is nothing to solve for; the flows either balance already or do not.
    if (n == 0)
        return largest <= allowedImbalance_kgs;

    std::vector<double> start(at(n + 1)), step(at(n + 1)), diagonal(at(n + 1));
    for (int s = 1; s <= MaxNewtonSteps && iterations < maxIterations && !StopCalculating; ++s) {
        if (largest <= allowedImbalance_kgs)
            return true;
        // The joint balances' slopes against the joint pressures. A central
        // difference over a small span stays finite at zero flow, where the
        // root law's own slope does not.
        try {
            // Assembles the Jacobian of the joint imbalances and solves it against the negated
            // imbalances, so the step aims to bring every imbalance to zero at once.
            SparseSolvInit(n);
            std::fill(diagonal.begin(), diagonal.end(), 0.0);
            for (int i = 1; i <= NodeLinksCount; ++i) {
                const TNodeLink &link = NodeLinks[at(i)];
                const TPipe &pipe = GetPipe(link.PipeId);
                // A pipe without a positive friction factor adds no slope, matching the sweep,
                // which leaves its flow alone.
                if (!(pipe.FrictionFactor > 0))
                    continue;
                const double ps = GetNode(link.FromNodeId).Pressure_Bar_g;
                const double pe = GetNode(link.ToNodeId).Pressure_Bar_g;
                // The span follows the difference that drives the flow,
                // which the rise or fall of the pipe is part of.
                const double h =
                    std::max(1e-8, 1e-3 * std::fabs(ps - pe - pipe.PressureLossDueToElevationChange_Bar));
                // Settled or not, the pipe keeps the friction factor of its
                // flow at the joint pressures now.
                const bool settled = settle && nodeAdjustFrictionPipe(link.PipeId);
                const double f = pipe.FrictionFactor;
                // Each probe settles the factor at its own pressures and then puts the current
                // factor back, so the four probes start alike and the pipe leaves unchanged.
                auto flowAt = [&](double start_bar_g, double end_bar_g) {
                    if (!settled)
                        return nodeAdjustFlowAt_kgs(link.PipeId, start_bar_g, end_bar_g);
                    const double m = nodeAdjustSettledFlowAt_kgs(link.PipeId, start_bar_g, end_bar_g);
                    GetPipe(link.PipeId).FrictionFactor = f;
                    return m;
                };
                const double byStart = (flowAt(ps + h, pe) - flowAt(ps - h, pe)) / (2 * h);
                const double byEnd = (flowAt(ps, pe + h) - flowAt(ps, pe - h)) / (2 * h);
                // A pipe whose end has no row (fixed pressure) adds only to its other joint's row
                // and column.
                const int a = index[at(link.FromNodeId)], b = index[at(link.ToNodeId)];
                // The start joint loses the pipe's flow, the end joint gains it.
                if (a > 0) {
                    SparseSolvAddLHS(a, a, -byStart);
                    diagonal[at(a)] -= byStart;
                    if (b > 0)
                        SparseSolvAddLHS(a, b, -byEnd);
                }
                if (b > 0) {
                    SparseSolvAddLHS(b, b, byEnd);
                    diagonal[at(b)] += byEnd;
                    if (a > 0)
                        SparseSolvAddLHS(b, a, byStart);
                }
            }
            for (int r = 1; r <= n; ++r) {
                // A joint with no slope gets an identity row with a zero right side, so its step
                // is zero.
                if (diagonal[at(r)] == 0)
                    SparseSolvAddLHS(r, r, 1.0); // a joint no slope reaches keeps its pressure
                SparseSolvAddRHS(r, diagonal[at(r)] == 0 ? 0.0 : -NodeContinuityFlowKgs[at(joints[at(r - 1)])]);
            }
            SparseSolvSolve();
            for (int r = 1; r <= n; ++r)
                step[at(r)] = SparseSolvAnswer(r);
            // The solver's structure is released on both the normal path and the error path,
            // before the next step initializes it again.
            ReleaseStruc();
        } catch (const ESparSolvError &) {
            ReleaseStruc();
            // A singular or failed solve ends the Newton stage with the pressures as they stand.
            break;
        }

        // Halve the step until the joints' imbalances shrink.
        for (int r = 1; r <= n; ++r)
            start[at(r)] = GetNode(joints[at(r - 1)]).Pressure_Bar_g;
        double lambda = 1;
        bool accepted = false;
        // A trial is accepted only if the sum of squares is finite and below the last one. Each
        // rejected trial halves the step: 1, 0.5, 0.25, and so on.
        for (int t = 0; t < MaxStepHalvings && !accepted; ++t, lambda *= 0.5) {
            for (int r = 1; r <= n; ++r)
                GetNode(joints[at(r - 1)]).Pressure_Bar_g =
                    std::max(start[at(r)] + lambda * step[at(r)], -atmosphere);
            double trial = 0;
            const double trialLargest = evaluate(trial);
            if (std::isfinite(trial) && trial < sumOfSquares) {
                accepted = true;
                largest = trialLargest;
                sumOfSquares = trial;
                ++iterations;
                largestAdjustment_bar = 0;
                // The largest move reported is the one actually taken, after the step is scaled
                // and clipped at absolute zero.
                for (int r = 1; r <= n; ++r) {
                    const double moved = std::fabs(GetNode(joints[at(r - 1)]).Pressure_Bar_g - start[at(r)]);
                    if (moved > largestAdjustment_bar) {
                        largestAdjustment_bar = moved;
                        largestAdjustmentNodeId = joints[at(r - 1)];
                    }
                }
            }
        }
        // If no fraction of the step helps, the start pressures are restored and the flows are
        // recomputed, so the flows match those pressures again.
        if (!accepted) {
            for (int r = 1; r <= n; ++r)
                GetNode(joints[at(r - 1)]).Pressure_Bar_g = start[at(r)];
            evaluate(sumOfSquares);
            break;
        }
        CalculatingString = "Node Adjust, Iteration: " + std::to_string(iterations) + "\r" +
                            "Largest Flow Balance: " + formatFixed(12, largest) + " " + unitName(unt_kg_sec);
        UserInterface->ProcessMessages();
    }
    return largest <= allowedImbalance_kgs;
}

// Passes the pipe's fluid, the unit and solution settings and both end nodes' elevations and
// pressures to the pipe's own result calculation.
void TNetwork::calcCompressiblePipeInfo(int ThePipeId, int TheFromNodeId, int TheToNodeId)
{
    const TConfigOptions &options = ConfigOptions;
    const TNode &from = GetNode(TheFromNodeId);
    const TNode &to = GetNode(TheToNodeId);
    GetPipe(ThePipeId).CalcPipeInfo(GetPipeFluid(ThePipeId), options.UnitOfLength, CurrentMethodOfSolution,
                                    options.MethodOfCalculationCompressible, GasModel_Std_Temp_degrees_k,
                                    GasModel_Std_Pressure_Pa_a, options.PipelineEfficiencyE,
                                    options.ZCompressibilityModel, options.ZCompressibilityFactor, from.Elevation_m,
                                    to.Elevation_m, from.Pressure_Bar_g, to.Pressure_Bar_g, options.Atmosphere_bar_a);
}

// The pressure change across the pipe's gas column, from its end elevations and end pressures,
// under the method in use.
double gasColumnPressureChange_bar(const TNetwork &network, int ThePipeId, int TheFromNodeId, int TheToNodeId)
{
    const TConfigOptions &options = network.ConfigOptions;
    const TFluid &fluid = network.GetPipeFluid(ThePipeId);
    const TNode &from = network.GetNode(TheFromNodeId);
    const TNode &to = network.GetNode(TheToNodeId);
    // The compressibility at the end pressure, as the pipe's results take it.
    const double Z = calcCompressibilityZ(options.ZCompressibilityModel, to.Pressure_Bar_g, fluid.degrees_K,
                                          fluid.density_kgs_m3, fluid.pressure_bar_g, fluid.degrees_K,
                                          options.ZCompressibilityFactor);
    return calcElevationPressureChange(network.CurrentMethodOfSolution, from.Elevation_m, to.Elevation_m,
                                       from.Pressure_Bar_g, to.Pressure_Bar_g, options.Atmosphere_bar_a,
                                       fluid.density_kgs_m3, fluid.pressure_bar_g, Z);
}

// Gas columns matter only under the two compressible methods, and only if at least one linked pipe
// joins nodes at different elevations.
bool loopEquationsWeighGasColumns(const TNetwork &network)
{
    const TMethodOfSolution method = network.CurrentMethodOfSolution;
    if (method != CompressibleNodeAdjust && method != CompressibleFlowAdjust)
        return false;
    for (int i = 1; i <= network.NodeLinksCount; ++i) {
        const TNodeLink &link = network.NodeLinks[at(i)];
        if (network.GetNode(link.FromNodeId).Elevation_m != network.GetNode(link.ToNodeId).Elevation_m)
            return true;
    }
    return false;
}

// A table indexed by pipe id, holding each linked pipe's column change at the current pressures.
// Ids outside 1 to MaxPipes are left at zero.
std::vector<double> gasColumnsOfLinkedPipes_bar(const TNetwork &network)
{
    std::vector<double> columns(at(TNetwork::MaxPipes + 1), 0.0);
    for (int i = 1; i <= network.NodeLinksCount; ++i) {
        const TNodeLink &link = network.NodeLinks[at(i)];
        if (link.PipeId >= 1 && link.PipeId <= TNetwork::MaxPipes)
            columns[at(link.PipeId)] = gasColumnPressureChange_bar(network, link.PipeId, link.FromNodeId, link.ToNodeId);
    }
    return columns;
}

// The largest change of any linked pipe's column since the table was taken. Pipes the table cannot
// hold are skipped.
double largestGasColumnChange_bar(const TNetwork &network, const std::vector<double> &columns_bar)
{
    double largest = 0;
    for (int i = 1; i <= network.NodeLinksCount; ++i) {
        const TNodeLink &link = network.NodeLinks[at(i)];
        if (link.PipeId < 1 || at(link.PipeId) >= columns_bar.size())
            continue;
        const double now = gasColumnPressureChange_bar(network, link.PipeId, link.FromNodeId, link.ToNodeId);
        largest = std::max(largest, std::fabs(now - columns_bar[at(link.PipeId)]));
    }
    return largest;
}

// Counts joints whose absolute pressure is zero or less (or not a number) and reports the first
// one in node order.
int jointsAtAbsoluteZero(const TNetwork &network, int &firstJoint)
{
    const double atmosphere = network.ConfigOptions.Atmosphere_bar_a;
    int joints = 0;
    firstJoint = 0;
    for (int id = network.GetNextNodeId(0); id > 0; id = network.GetNextNodeId(id)) {
        const TNode &node = network.GetNode(id);
        if (node.NodeType == Joint && !(node.Pressure_Bar_g + atmosphere > 0) && ++joints == 1)
            firstJoint = id;
    }
    return joints;
}

TJointBalance jointBalance(TNetwork &network, double allowed_kgs)
{
    // The imbalances are refreshed first, so the balance reflects the flows as they stand now.
    network.SetNodeFlowContinuityKgSecArray();
    std::vector<double> met(at(TNetwork::MaxNodes + 1), 0.0);
    for (int i = 1; i <= network.NodeLinksCount; ++i) {
        const TNodeLink &link = network.NodeLinks[at(i)];
        // Each pipe's mass flow is counted at both its ends. Example: 2 kg/s between joints 3 and
        // 4 adds 2 kg/s to each.
        const double m =
            std::fabs(network.GetPipe(link.PipeId).FlowUncompressed_m3s * network.GetPipeFluid(link.PipeId).density_kgs_m3);
        met[at(link.FromNodeId)] += m;
        met[at(link.ToNodeId)] += m;
    }
    const TConfigOptions &options = network.ConfigOptions;
    TJointBalance balance;
    double worstExcess = -std::numeric_limits<double>::infinity();
    for (int id = network.GetNextNodeId(0); id > 0; id = network.GetNextNodeId(id)) {
        const TNode &node = network.GetNode(id);
        if (network.NodeContinuityIsolated[at(id)] || node.NodeType != Joint)
            continue;
        // A joint with no valid fluid zone is read with zone 1's fluid.
        int zone = network.NodeFluidZoneIndex[at(id)];
        if (zone < 1 || zone > TNetwork::MaxFluidZones)
            zone = 1;
        const TFluid &fluid = network.FluidZones[at(zone)].Fluid;
        const double demands =
            std::fabs(node.GetJointSupply_kgs(fluid, options.Atmosphere_bar_a, options.GasFlowTemperaturePressureModel)) +
            std::fabs(node.GetJointDischarge_kgs(fluid, options.Atmosphere_bar_a,
                                                 options.GasFlowTemperaturePressureModel));
        // The allowance grows with the flow that passes through the joint, because rounding grows
        // with it. Example: 1e6 kg/s passing gives about 3.6e-9 kg/s, if that is larger than the
        // tolerance given.
        const double allowed =
            std::max(allowed_kgs, 16 * std::numeric_limits<double>::epsilon() * (met[at(id)] + demands));
        const double imbalance = std::fabs(network.NodeContinuityFlowKgs[at(id)]);
        // An imbalance that is not a number is never within what is allowed.
        const bool within = imbalance <= allowed;
        // The worst joint is the one furthest over, or closest under, its own allowance, so the
        // first joint always sets a baseline.
        const double excess = within ? imbalance - allowed : std::numeric_limits<double>::infinity();
        if (!within)
            balance.Holds = false;
        if (excess > worstExcess) {
            worstExcess = excess;
            balance.NodeId = id;
            balance.Largest_kgs = imbalance;
            balance.Allowed_kgs = allowed;
        }
    }
    return balance;
}

// Small flows get enough decimals to show about three significant figures, never fewer than 12 and
// never more than 40. Example: 3e-15 kg/s gives 2 − (−15) = 17 decimals; 5 kg/s keeps 12.
std::string gasFlowFigureText(double flow_kgs)
{
    int decimals = 12;
    const double size = std::fabs(flow_kgs);
    if (size > 0 && std::isfinite(size))
        decimals = std::clamp(2 - static_cast<int>(std::floor(std::log10(size))), 12, 40);
    return formatFixed(decimals, flow_kgs);
}

// Writes the joint count and the first joint found at absolute zero.
void logDemandsBeyondSupplies(TResultsLog &Log, int joints, int firstJoint)
{
    Log.Add(" ");
    Log.Add("*** PROBLEM WITH SOLUTION: ");
    Log.Add("The pressure at " + std::to_string(joints) + " joint(s), first Node " + std::to_string(firstJoint) +
            ", falls to absolute zero: the demands cannot be delivered from the supply pressures through "
            "these pipes.");
}

} // namespace tessaran
