// The solve summary written to the results log after the solution checks:
// outcome, engine, balances reached, configuration counts, volumes, losses,
// pump heads and extreme node pressures and elevations, and the one block of
// advice about fixed-flow pumps and flow controls.

#include "network/Network_Class.h"

#include "units/Unit_Format.h"
#include "units/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace tessaran {

namespace {

// Turns a table position into an index for the link, node and loop tables, which this file reads
// from position 1 upward.
std::size_t at(int position) { return static_cast<std::size_t>(position); }

// Ids are logged as plain decimal text.
std::string idText(int id) { return std::to_string(id); }

} // namespace

namespace {

// The flow balance of a joint over the links at the given positions (those
// that do not touch it are passed over), in table order. zoneOfNode gives
// the joint's fluid zone when no pipe leaves it.
template <typename Positions, typename ZoneOfNode>
void flowContinuityKgSec(const TNetwork &network, int NodeId, const Positions &positions, ZoneOfNode zoneOfNode,
                         double &flowUncompressedContinuitySumKgSec, double &flowUncompressedDivPressDiffContinuitySum)
{
    // Both outputs are zeroed first, so a node that is not a joint, or a joint that no link
    // touches, reports a zero balance and a zero pressure sum.
    flowUncompressedContinuitySumKgSec = 0;
    flowUncompressedDivPressDiffContinuitySum = 0;
    if (network.GetNode(NodeId).NodeType != Joint)
        return;
    // touched records whether any link reaches the node; zone keeps the fluid zone of the last
    // pipe that leaves it, and stays 0 when every pipe only arrives.
    bool touched = false;
    int zone = 0;
    double sum = 0, pressureSum = 0;
    for (const int i : positions) {
        const TNodeLink &link = network.NodeLinks[at(i)];
        if (link.FromNodeId != NodeId && link.ToNodeId != NodeId)
            continue;
        touched = true;
        const TPipe &pipe = network.GetPipe(link.PipeId);
        // The balance is a mass balance: volume flow times the pipe's own fluid density, for
        // example 0.01 m3/s at 1000 kg/m3 gives 10 kg/s.
        const double m = pipe.FlowUncompressed_m3s * network.GetPipeFluid(link.PipeId).density_kgs_m3;
        // Flow leaving the joint counts negative and flow arriving counts positive. A link from
        // the joint to itself passes both tests and adds nothing to the sum, but still sets the
        // zone.
        if (link.FromNodeId == NodeId) {
            sum -= m;
            zone = pipe.FluidZoneIndex;
        }
        if (link.ToNodeId == NodeId)
            sum += m;
        // The pressure sum adds each touching pipe's flow-over-pressure-difference term whatever
        // its direction.
        pressureSum += pipe.FlowKgsDivPressDiffBar;
    }
    // With no touching link, the joint's own supply and discharge are left out and both outputs
    // stay zero.
    if (!touched)
        return;
    // A zone outside 1..MaxFluidZones, including the 0 left when no pipe leaves the joint, is
    // replaced by the node's zone from zoneOfNode.
    if (zone < 1 || zone > TNetwork::MaxFluidZones)
        zone = zoneOfNode(NodeId);
    const TFluid &fluid = network.FluidZones[at(zone)].Fluid;
    const TNode &node = network.GetNode(NodeId);
    const TConfigOptions &options = network.ConfigOptions;
    // The joint's own demands are evaluated with the zone's fluid. Discharge is taken off and
    // supply added, so a balanced joint sums to zero; for example 10 kg/s in, 4 out and 6
    // discharged gives 0.
    sum -= node.GetJointDischarge_kgs(fluid, options.Atmosphere_bar_a, options.GasFlowTemperaturePressureModel);
    sum += node.GetJointSupply_kgs(fluid, options.Atmosphere_bar_a, options.GasFlowTemperaturePressureModel);
    flowUncompressedContinuitySumKgSec = sum;
    flowUncompressedDivPressDiffContinuitySum = pressureSum;
}

// The positions 1..count.
struct TAllPositions {
    // Count is the last position; begin() starts at 1 and end() is Count + 1, so a Count of 0
    // gives an empty range.
    int Count;
    struct TIterator {
        int Position;
        int operator*() const { return Position; }
        TIterator &operator++()
        {
            ++Position;
            return *this;
        }
        bool operator!=(const TIterator &other) const { return Position != other.Position; }
    };
    TIterator begin() const { return {1}; }
    TIterator end() const { return {Count + 1}; }
};

// The positions of a node's links, in table order.
struct TPositionRange {
    // A half-open range [First, Last) into the per-node position list built by
    // CheckNetworkFlowContinuity.
    const int *First, *Last;
    const int *begin() const { return First; }
    const int *end() const { return Last; }
};

} // namespace

void TNetwork::calcFlowContinuityKgSec(int NodeId, double &flowUncompressedContinuitySumKgSec,
                                       double &flowUncompressedDivPressDiffContinuitySum) const
{
    // Scans every link position for the one node. CheckNetworkFlowContinuity calls it only for ids
    // outside 1..MaxNodes and uses its per-node lists for all the others.
    flowContinuityKgSec(
        *this, NodeId, TAllPositions{NodeLinksCount}, [this](int id) { return GetNodeFluidZoneIndex(id); },
        flowUncompressedContinuitySumKgSec, flowUncompressedDivPressDiffContinuitySum);
}

void TNetwork::CheckNetworkFlowContinuity(double MaxAllowedFlowContinuitySumKgSec, bool &TheFlowContinuityOk,
                                          int &TheLargestFlowContinuityNodeId,
                                          double &TheLargestFlowContinuitySumKgSec) const
{
    // Starting the largest at -1 lets the first node become the largest even when its balance is
    // exactly zero. The id stays 0 when there are no nodes.
    TheLargestFlowContinuityNodeId = 0;
    TheLargestFlowContinuitySumKgSec = -1.0;
    TheFlowContinuityOk = true;
    // Each node's links, in table order, and the nodes' fluid zones, found
    // once for all the nodes.
    const auto valid = [](int id) { return id >= 1 && id <= MaxNodes; };
    // A counting sort of link positions by node. Each count is stored at id + 1, so after the
    // prefix sum start[id] is the first slot of node id and start[id + 1] is one past its last.
    std::vector<int> start(at(MaxNodes + 2), 0), positions;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[at(i)];
        // A link whose two ends are the same node is listed once for that node, matching the
        // single visit the scan over all positions gives it.
        if (valid(link.FromNodeId))
            ++start[at(link.FromNodeId + 1)];
        if (valid(link.ToNodeId) && link.ToNodeId != link.FromNodeId)
            ++start[at(link.ToNodeId + 1)];
    }
    // Prefix sum over the counts. For example, node 1 with 2 links and node 2 with 1 link give
    // start[1] = 0, start[2] = 2 and start[3] = 3.
    for (int id = 1; id <= MaxNodes + 1; ++id)
        start[at(id)] += start[at(id - 1)];
    // The total number of slots is the last prefix value.
    positions.resize(at(start[at(MaxNodes + 1)]));
    {
        // next is each node's write cursor. It starts at the node's first slot; the final entry of
        // start is never written through, so it is not copied.
        std::vector<int> next(start.begin(), start.end() - 1);
        // Links are placed in increasing table position. Each node's list is therefore in table
        // order, and the sums add in the same order as a full scan would.
        for (int i = 1; i <= NodeLinksCount; ++i) {
            const TNodeLink &link = NodeLinks[at(i)];
            if (valid(link.FromNodeId))
                positions[at(next[at(link.FromNodeId)]++)] = i;
            if (valid(link.ToNodeId) && link.ToNodeId != link.FromNodeId)
                positions[at(next[at(link.ToNodeId)]++)] = i;
        }
    }
    // The fluid zone of every node is found once, instead of once per joint whose leaving pipes
    // give no usable zone.
    const std::vector<int> zones = NodeFluidZoneIndexes();
    const auto zoneOfNode = [&](int id) { return valid(id) ? zones[at(id)] : GetNodeFluidZoneIndex(id); };
    // The walk ends after the first node over the allowed balance. The largest balance reported is
    // then the largest up to that node, not over the whole network.
    for (int id = GetNextNodeId(0); id > 0 && TheFlowContinuityOk; id = GetNextNodeId(id)) {
        double sum = 0, pressureSum = 0;
        if (valid(id))
            flowContinuityKgSec(*this, id, TPositionRange{positions.data() + start[at(id)], positions.data() + start[at(id + 1)]},
                                zoneOfNode, sum, pressureSum);
        else
            calcFlowContinuityKgSec(id, sum, pressureSum);
        // Only the size of the imbalance counts; a surplus and a shortfall are judged alike.
        const double balance = std::fabs(sum);
        // A balance exactly equal to the allowed value still passes.
        if (balance > MaxAllowedFlowContinuitySumKgSec)
            TheFlowContinuityOk = false;
        // The strict comparison keeps the earliest node in walk order when two balances tie.
        if (balance > TheLargestFlowContinuitySumKgSec) {
            TheLargestFlowContinuitySumKgSec = balance;
            TheLargestFlowContinuityNodeId = id;
        }
    }
}

void TNetwork::GetMinAndMaxPressureAtAnyNode_bar_g(double &MinPressure_bar_g, std::string &MinPressureNodeString,
                                                   double &MaxPressure_bar_g, std::string &MaxPressureNodeString) const
{
    // The minimum starts at a large sentinel. The maximum starts at 0, so if every node is at or
    // below 0 bar g the maximum stays 0 and its text stays empty.
    MinPressure_bar_g = 999999999.0;
    MaxPressure_bar_g = 0;
    MinPressureNodeString.clear();
    MaxPressureNodeString.clear();
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id)) {
        const TNode &node = GetNode(id);
        if (node.Pressure_Bar_g < MinPressure_bar_g) {
            MinPressure_bar_g = node.Pressure_Bar_g;
            // Each extreme is named as "id (name)"; ties keep the first node in walk order.
            MinPressureNodeString = idText(id) + " (" + node.Name + ")";
        }
        if (node.Pressure_Bar_g > MaxPressure_bar_g) {
            MaxPressure_bar_g = node.Pressure_Bar_g;
            MaxPressureNodeString = idText(id) + " (" + node.Name + ")";
        }
    }
}

void TNetwork::GetSystemSummaryData(TSystemSummaryData &Data) const
{
    // Data is reset first, so every count and total starts from TSystemSummaryData's defaults.
    Data = TSystemSummaryData{};
    // PipesCount is the number of links in the active table. Pipes taken out of it for the
    // calculation are not counted.
    Data.PipesCount = NodeLinksCount;
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id)) {
        const TNode &node = GetNode(id);
        switch (node.NodeType) {
        case Joint:
            ++Data.JointsCount;
            // Only joints carry demands. Supplies and discharges are summed in m3/s across every
            // fluid zone.
            Data.TotalFlowDemandsIn_m3s += node.JointSupply_m3s;
            Data.TotalFlowDemandsOut_m3s += node.JointDischarge_m3s;
            break;
        case Tank:
            ++Data.TanksCount;
            break;
        case EndPressure:
            ++Data.DemandPressuresCount;
            break;
        default:
            break;
        }
        // Strict comparisons keep the first node in walk order when elevations tie.
        if (node.Elevation_m < Data.LowestElevation_m) {
            Data.LowestElevation_m = node.Elevation_m;
            Data.LowestElevationNodeName = node.Name;
        }
        if (node.Elevation_m > Data.HighestElevation_m) {
            Data.HighestElevation_m = node.Elevation_m;
            Data.HighestElevationNodeName = node.Name;
        }
    }
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TPipe &pipe = GetPipe(NodeLinks[at(i)].PipeId);
        if (pipe.PumpInUse())
            ++Data.PumpsCount;
        if (pipe.ComponentInUse())
            ++Data.ComponentsCount;
        if (pipe.FlowControlInUse()) {
            ++Data.FlowControlsCount;
            Data.TotalFlowControls_m3s += pipe.FlowControl.FlowControl_m3s;
        }
        // Volume per metre times length, over the active links only. This is why the log line
        // notes that closed pipes are not included.
        Data.SystemVolume_m3 += pipe.InternalVolume_m3_m() * pipe.Length_m;
        Data.TotalFrictionLosses_mHd += pipe.PipeFrictionLoss_mHd_Fluid;
        Data.TotalFittingLosses_mHd += pipe.FittingsLoss_mHd_Fluid;
        Data.TotalComponentLosses_mHd += pipe.ComponentPressureLoss_mHd_Fluid;
        Data.TotalFlowControlLosses_mHd += pipe.FlowControlLoss_mHd_Fluid;
        // Only pipes holding a pump add their pump head to the total.
        if (pipe.PumpCount > 0)
            Data.TotalPumpHeadAdded_mHd += pipe.Pump_mHd_Fluid;
    }
    // Loops past MaxLoops, and pipes past MaxLoopPipes within a loop, are never read.
    for (int loop = 1; loop <= PipeLoopsCount && loop <= MaxLoops; ++loop) {
        double loss_bar = 0;
        const int count = std::min(PipeLoopsPipeCount[at(loop)], static_cast<std::int32_t>(MaxLoopPipes));
        for (int k = 1; k <= count; ++k) {
            // The sign of a loop entry gives direction; it is dropped here, so every member's
            // losses add as magnitudes. Entries below 1 are skipped.
            const int pipeId = std::abs(PipeLoops[at(loop)][at(k)]);
            if (pipeId < 1)
                continue;
            const TPipe &pipe = GetPipe(pipeId);
            // Pump head is left out. Each pipe's losses are converted to bar with that pipe's
            // fluid density, so loops crossing fluid zones add in one unit.
            const double head = pipe.PipeFrictionLoss_mHd_Fluid + pipe.FittingsLoss_mHd_Fluid +
                                pipe.ComponentPressureLoss_mHd_Fluid + pipe.FlowControlLoss_mHd_Fluid;
            loss_bar += convertHeadPressureUnit(unt_m_hd_fluid, unt_Bar_G, head, GetPipeFluid(pipeId).density_kgs_m3);
        }
        // The loss compared with the loop balance is the largest total over all loops, and stays
        // at the reset value when there are no loops.
        if (loss_bar > Data.HighestLoopLoss_bar)
            Data.HighestLoopLoss_bar = loss_bar;
    }
}

void TNetwork::SolveLogSummary(TResultsLog &Log, bool solved, bool solutionOk)
{
    const TConfigOptions &options = ConfigOptions;
    const double atmosphere = options.Atmosphere_bar_a;
    const double zoneOneDensity = FluidZones[1].Fluid.density_kgs_m3;
    const TUnit pressureUnit = options.UnitOfPressure;
    const std::string pressurePlain = unitPlainName(pressureUnit);
    // Differences are converted with an atmosphere of 0, so no gauge-to-absolute offset is added.
    // Zone one's density serves any head unit.
    auto pressureDifference = [&](int decimals, double difference_bar) {
        return formatFixed(decimals, convertPressure(unt_Bar_G, pressureUnit, difference_bar, 0.0, zoneOneDensity));
    };

    // 1. The outcome.
    if (solved && solutionOk) {
        Log.Add(" ");
        Log.Add(" ");
        Log.Add("Final Solution Details:");
        LogAddBreakLine(Log);
        Log.Add("Calculation Engine:");
        Log.Add("Method of Solution: " + options.GetMethodOfSolutionString());
        Log.Add("Method of Calculation: " + options.GetMethodOfCalculationString());
        Log.Add("Friction Model: " + options.GetFrictionModelString());
        // The compressibility model and standard conditions are shown only for an all-gas system
        // solved by a compressible engine.
        if (IsAllGasSystem() && options.IsMethodOfSolutionCompressibleEngine()) {
            Log.Add("Compressibility Model: " + options.GetCompressibilityModelString());
            Log.Add(" ");
            Log.Add("Standard Conditions => Flow Volumes @ Temperature & Pressure: " +
                    gasStandardConditionName(options.GasFlowTemperaturePressureModel));
            Log.Add(" ");
        }
    } else if (solved) {
        Log.Add(" ");
        Log.Add("System solved but solution is NOT VALID:");
        LogAddBreakLine(Log);
        Log.Add("INVALID SOLUTION using " + options.GetMethodOfSolutionAndCalculationString());
        Log.Add(" ");
    } else {
        Log.Add(" ");
        Log.Add("SYSTEM WAS NOT SOLVED.");
        Log.Add(" ");
        // Pumps refused for running backwards are named above: the system
        // is not over-controlled, its pumps cannot lift against its heads.
        if (!PumpsRefusedRunningBackwards)
            Log.Add("It may be that the system is over-controlled, or that flow rates cannot be met with the defined "
                    "pressure conditions.");
    }

    // 2. The data.
    TSystemSummaryData data;
    // The data is gathered for every outcome; the configuration part is written even when nothing
    // was solved.
    GetSystemSummaryData(data);

    // 3. The balances reached.
    if (solved) {
        bool continuityOk = true;
        int largestNodeId = 0;
        double largestImbalance_kgs = 0;
        // Only the largest imbalance is logged. The pass flag this call returns against the 1.0
        // kg/s limit is not used.
        CheckNetworkFlowContinuity(1.0, continuityOk, largestNodeId, largestImbalance_kgs);
        Log.Add("    Flow Balance to: " +
                formatFixed(12, convertUnit(unt_kg_sec, options.UnitOfMassFlow, largestImbalance_kgs)) + " " +
                unitName(options.UnitOfMassFlow));
        Log.Add("    Node Pressure Balance to: " + pressureDifference(12, HighestPressureBalancingToleranceFinal_bar) +
                " " + pressurePlain);
        // -1 marks a method with no loop balance setting, and such methods log no loop lines.
        double loopBalance_bar = -1;
        switch (options.MethodOfSolution) {
        case LinearTheoryThenNewton:
            loopBalance_bar = options.CalculationParameters[NewtonDarcyFromLinearMinLoopHeadBalanceFinalBar];
            break;
        case EstimateDischargeNewtonOnly:
            loopBalance_bar = options.CalculationParameters[NewtonDarcyFromDischargeEstMinLoopHeadBalanceFinalBar];
            break;
        case CompressibleFlowAdjust:
            loopBalance_bar = options.CalculationParameters[CompressibleFlowAdjustMinLoopHeadBalanceFinalBar];
            break;
        default:
            break;
        }
        // Loop lines are written only when the method has a loop balance and some loop has a
        // positive loss.
        if (loopBalance_bar >= 0 && data.HighestLoopLoss_bar > 0) {
            Log.Add(" ");
            Log.Add("    Largest 'Loop' Resistance Loss balanced is: " + pressureDifference(12, data.HighestLoopLoss_bar) +
                    " " + pressurePlain);
            Log.Add(" ");
            Log.Add("    Loop Pressure Balance (absolute) to: " + pressureDifference(12, loopBalance_bar) + " " +
                    pressurePlain);
            // Only a part of a loss beyond the balance means anything.
            if (data.HighestLoopLoss_bar > loopBalance_bar) {
                Log.Add(" ");
                Log.Add("    Loop Pressure Balance (percentage) to: " +
                        formatFixed(4, loopBalance_bar / data.HighestLoopLoss_bar * 100.0) + "%");
            }
        }
    }

    // 4. Where an invalid solution is least accurate.
    if (solved && !solutionOk) {
        Log.Add(" ");
        Log.Add("*** Solution is only accurate to: " + pressureDifference(6, HighestPressureBalancingToleranceFinal_bar) +
                " " + pressurePlain);
        Log.Add(" ");
        // The pipe with the worst mismatch between loss and pressure difference, as recorded
        // during the solution.
        const int pipeId = HighestPressureBalancingTolerancePipeId;
        Log.Add("*** Pipe Id " + idText(pipeId) +
                " has the largest inaccuracy when comparing pipe loss for the given flow");
        Log.Add("    against the diff in node pressures:");
        int fromNodeId = 0, toNodeId = 0;
        // A pipe id of 0 leaves both node ids at 0, and the detail lines are skipped.
        if (pipeId > 0)
            GetPipeNodes(pipeId, fromNodeId, toNodeId);
        if (pipeId > 0 && fromNodeId > 0 && toNodeId > 0) {
            const TPipe &pipe = GetPipe(pipeId);
            const double density = GetPipeFluid(pipeId).density_kgs_m3;
            const double Ps = GetNode(fromNodeId).Pressure_Bar_g;
            const double Pe = GetNode(toNodeId).Pressure_Bar_g;
            // d is the measured drop and L the drop the pipe's loss calls for, its loss without
            // elevation in bar plus its elevation loss. The difference is the mismatch; for
            // example Ps 3, Pe 1 and L 1.9 give "out by" 0.1.
            const double d = Ps - Pe;
            const double L = convertHeadPressureUnit(unt_m_hd_fluid, unt_Bar_G,
                                                     pipe.TotalPressureLossWithoutElevationChange_mHd, density) +
                             pipe.PressureLossDueToElevationChange_Bar;
            auto differenceText = [&](double value) {
                return formatFixed(8, convertPressure(unt_Bar_G, pressureUnit, value, 0.0, density));
            };
            Log.Add("    Pressure at Node " + idText(fromNodeId) + " is " +
                    convertPressureAndFormat(unt_Bar_G, pressureUnit, Ps, atmosphere, density) + " " +
                    unitName(pressureUnit));
            Log.Add("    Pressure at Node " + idText(toNodeId) + " is " +
                    convertPressureAndFormat(unt_Bar_G, pressureUnit, Pe, atmosphere, density) + " " +
                    unitName(pressureUnit));
            Log.Add("    The Node Pressure Diff = " + differenceText(d) + " " + pressurePlain);
            Log.Add("    Pipe " + idText(pipeId) + " Pressure Loss = " + differenceText(L) + " " + pressurePlain +
                    " (out by " + differenceText(d - L) + " " + pressurePlain + ")");
            // Ps - L + atmosphere is the absolute pressure the pipe's loss would leave at its end.
            // Anything under 1e-7 bar a is flagged.
            if (Ps - L + atmosphere < 1e-7)
                Log.Add("Pressure at end of pipe would be below zero bar absolute, which is not physically possible.");
        }
        Log.Add(" ");
        Log.Add("If the inaccuracy is small enough to be acceptable then the specified final balance accuracy can be "
                "increased on Calculations tab of Configuration Options screen.");
        Log.Add(" ");
    }

    // 5. The configuration.
    Log.Add(" ");
    LogAddBreakLine(Log);
    // The configuration and extremes close every summary, whether or not the system was solved.
    logSummaryConfigurationAndExtremes(Log, data, solved);
}

void TNetwork::LogOneTimeMessages(TResultsLog &Log) const
{
    // FixedFlowRatePumpWarning is set only when a flow-control valve's setting could not be met
    // (SetFlowControlPressureLosses), so the advice appears only then.
    if (!FixedFlowRatePumpWarning)
        return;
    Log.Add(" ");
    LogAddBreakLine(Log);
    Log.Add("Items for consideration:");
    Log.Add(" ");
    Log.Add("Note: If your system contains a Pump set to a fixed flow rate and you have a number of branch lines, all "
            "with a flow control on except for one branch line  without a flow control (where the flow will be set "
            "anyway by the total flow from the pump minus the sum of the flows in each of the other branch lines) "
            "then try one of the following options:");
    Log.Add("a) remove the flow control from one of the branch lines and replace it with a flow control on a branch "
            "line that currently has no flow control. Ideally, the branch line that has the maximum pressure loss to "
            "overcome should contain no flow control, when you are using a fixed flow pump with a set flow.");
    Log.Add("OR");
    Log.Add("b) Change the pump type to be a Fixed Head Pump and set the fixed pressure to be added by the pump "
            "(rather than setting a fixed flow). If necessary, you can now also place a flow control on every branch "
            "line. If the system will not solve then you will need to increase the head added by the pump.");
}

// The configuration, volumes, and for a solved system the losses, pump
// heads and extreme pressures and elevations: the closing part of every
// solve summary.
void TNetwork::logSummaryConfigurationAndExtremes(TResultsLog &Log, const TSystemSummaryData &data, bool solved) const
{
    const TConfigOptions &options = ConfigOptions;
    const double atmosphere = options.Atmosphere_bar_a;
    // Zone one's density converts the head totals below; with more than one zone those totals are
    // not printed.
    const double zoneOneDensity = FluidZones[1].Fluid.density_kgs_m3;
    Log.Add("Configuration:");
    Log.Add(" ");
    Log.Add("Pipes: " + idText(data.PipesCount));
    Log.Add("Tanks: " + idText(data.TanksCount));
    Log.Add("Join Points: " + idText(data.JointsCount));
    Log.Add("Demand Pressures: " + idText(data.DemandPressuresCount));
    Log.Add("Pumps: " + idText(data.PumpsCount));
    Log.Add("Components: " + idText(data.ComponentsCount));
    Log.Add("Control Valves: " + idText(data.FlowControlsCount));

    // 6. Volumes.
    const TUnit flowUnit = options.UnitOfFlow;
    // The flow totals add m3/s from every zone, and are printed only when there is a single fluid
    // zone.
    if (FluidZonesCount == 1) {
        Log.Add("Overall Volumes:");
        Log.Add("Flow Demands In: " + convertAndFormat(unt_m3_sec, flowUnit, data.TotalFlowDemandsIn_m3s) + " " +
                unitName(flowUnit));
        Log.Add("Flow Demands Out: " + convertAndFormat(unt_m3_sec, flowUnit, data.TotalFlowDemandsOut_m3s) + " " +
                unitName(flowUnit));
        Log.Add("Flow Controls: " + convertAndFormat(unt_m3_sec, flowUnit, data.TotalFlowControls_m3s) + " " +
                unitName(flowUnit));
    }
    Log.Add("System Volume: " + convertAndFormat(unt_m3, options.UnitOfVolume, data.SystemVolume_m3) + " " +
            unitName(options.UnitOfVolume) + " (does not include any closed pipes)");
    Log.Add(" ");

    // For an unsolved system the summary ends after the configuration and volumes; losses, heads
    // and pressures are not shown.
    if (!solved)
        return;

    // 7. Losses, pump heads, extreme pressures and elevations.
    const TUnit lossUnit = options.UnitOfPressureLoss;
    // Loss totals are mixed heads converted with zone one's density, so they appear only for a
    // single fluid zone.
    if (FluidZonesCount == 1) {
        auto lossText = [&](double head_mHd) {
            return formatFixed(6, convertPressure(unt_m_hd_fluid, lossUnit, head_mHd, 0.0, zoneOneDensity)) + " " +
                   unitPlainName(lossUnit);
        };
        Log.Add("Total Friction Losses in all pipes is: " + lossText(data.TotalFrictionLosses_mHd));
        Log.Add("Total Fitting Losses in all pipes is: " + lossText(data.TotalFittingLosses_mHd));
        Log.Add("Total Component Losses in all pipes is: " + lossText(data.TotalComponentLosses_mHd));
        Log.Add("Total Control Valve Losses in all pipes is: " + lossText(data.TotalFlowControlLosses_mHd));
    }
    if (data.PumpsCount > 0) {
        Log.Add(" ");
        // Every link in table order (what GetNextPipeId walks, one step at a time).
        for (int k = 1; k <= NodeLinksCount; ++k) {
            const int id = NodeLinks[at(k)].PipeId;
            if (id <= 0)
                break;
            const TPipe &pipe = GetPipe(id);
            // Only pipes holding exactly one pump get a line. Each head is converted with its own
            // pipe's density.
            if (pipe.PumpCount != 1)
                continue;
            Log.Add("Pipe " + idText(id) + ": Pump Head Added is " +
                    formatFixed(3, convertPressure(unt_m_hd_fluid, lossUnit, pipe.Pump_mHd_Fluid, 0.0,
                                                   GetPipeFluid(id).density_kgs_m3)) +
                    " " + unitName(lossUnit));
        }
        // The note on parallel pumps is added whenever more than one pump is in use.
        if (data.PumpsCount > 1)
            Log.Add("Note: Systems that contain pumps in parallel have multiple paths of flow that have to be moved, "
                    "and therefore although the elevation change across the whole system may only be 'X' m Head, "
                    "each pump may be working against this and hence the total sum of all pump heads can be much "
                    "larger than the elevation change along one particular path of flow.");
    }
    double minPressure = 0, maxPressure = 0;
    std::string minNode, maxNode;
    GetMinAndMaxPressureAtAnyNode_bar_g(minPressure, minNode, maxPressure, maxNode);
    const TUnit surfaceUnit = options.UnitOfSurfacePressure;
    // Node pressures go to the surface-pressure unit with the configured atmosphere, so an
    // absolute unit gets the offset.
    auto surfaceText = [&](double pressure_bar_g) {
        return formatFixed(6, convertPressure(unt_Bar_G, surfaceUnit, pressure_bar_g, atmosphere, zoneOneDensity)) +
               " " + unitName(surfaceUnit);
    };
    Log.Add(" ");
    Log.Add("Lowest Pressure at any node is: " + surfaceText(minPressure) + " (" + minNode + ")");
    Log.Add("Highest Pressure at any node is: " + surfaceText(maxPressure) + " (" + maxNode + ")");
    Log.Add(" ");
    const TUnit elevationUnit = options.UnitOfElevation;
    Log.Add("Lowest Elevation of any node is: " + convertAndFormat(unt_m, elevationUnit, data.LowestElevation_m) + " " +
            unitName(elevationUnit) + " (" + data.LowestElevationNodeName + ")");
    Log.Add("Highest Elevation of any node is: " + convertAndFormat(unt_m, elevationUnit, data.HighestElevation_m) +
            " " + unitName(elevationUnit) + " (" + data.HighestElevationNodeName + ")");
    Log.Add(" ");
}

} // namespace tessaran
