// The two methods for gas networks. Node adjust balances every joint's mass
// by moving its pressure (see Network_Node_Adjust_Iteration.cpp) over up to
// a set number of full recalculations; flow adjust refines that result with
// the Newton-Raphson solution of the isothermal equation system, offering to
// relax the loop balance when it cannot converge further. Both prepare the
// network as the liquid methods do and always put the links back.

#include "network/Network_Class.h"
#include "network/Network_Gas_Results.h"

#include "platform/Pascal.h"
#include "units/Calculations.h"
#include "units/Gas_Calculations.h"
#include "units/Unit_Format.h"
#include "units/Units.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <vector>

namespace tessaran {

namespace {

std::size_t at(int position) { return static_cast<std::size_t>(position); }

// The Newton iteration's status when its step multiplier fell below its
// floor: it cannot converge any further.
constexpr int StatusCannotConvergeFurther = 1;

// Rounds of the damped fixed point that settles a pipe's friction factor with
// its flow between two pressures.
constexpr int FrictionFactorRounds = 200;

// The gas columns in the loop equations are settled when the solved pressures
// change none of them by more than this. A pipe that carries little gas
// passes a flow that goes as the root of its pressure difference, which a
// column only slightly off would move by far more than the flow balance.
// Each setting-up moves the columns by about the column's share of the
// absolute pressure, so a few suffice.
constexpr double GasColumnSettled_bar = 1e-11;
constexpr int MaxGasColumnReweighings = 20;

// The loop equations take each pipe's gas loss at the start pressure it had
// when they were set up. Where the absolute pressure is low, the loss moves
// nearly as much as that pressure does, so the equations are set up again
// until the solved pressures move none by more than this share of the loop
// balance.
constexpr double StartPressuresSettledShareOfLoopBalance = 0.01;

// The results are verified pipe by pipe against a balance that, as a share
// of the absolute pressure, shrinks where the pressure is low; a loop may
// carry its whole imbalance in one pipe, so the loops are balanced at least
// this much more finely than the verification's balance of any pipe.
constexpr double LoopBalanceShareOfVerification = 0.5;

// The finest balance the verification will ask of any linked pipe's loss
// against its node pressures, at the pressures now: never coarser than the
// loop balance asked, which each pipe's own law is held to.
double finestVerifiedPipeBalance_bar(const TNetwork &network)
{
    const TConfigOptions &options = network.ConfigOptions;
    const double loopBalance_bar = options.CalculationParameters[CompressibleFlowAdjustMinLoopHeadBalanceFinalBar];
    if (!options.GasSystemCheckFinalNodeBalanceUsePercent)
        return std::min(loopBalance_bar, options.NodeBalancingToleranceFinal_bar);
    const double percent = options.CalculationParameters[CompressibleFlowAdjustPressureTolerancePercent];
    double finest = loopBalance_bar;
    for (int i = 1; i <= network.NodeLinksCount; ++i) {
        const TNodeLink &link = network.NodeLinks[static_cast<std::size_t>(i)];
        for (const int id : {link.FromNodeId, link.ToNodeId}) {
            const double allowed = (network.GetNode(id).Pressure_Bar_g + options.Atmosphere_bar_a) * percent / 100.0;
            // A joint at or below absolute zero is refused on its own account.
            if (allowed > 0)
                finest = std::min(finest, allowed);
        }
    }
    return finest;
}

// The largest change of any node's pressure from those given, by node id.
std::vector<double> nodePressures_bar(const TNetwork &network)
{
    std::vector<double> pressures(static_cast<std::size_t>(TNetwork::MaxNodes + 1), 0.0);
    for (int id = network.GetNextNodeId(0); id > 0; id = network.GetNextNodeId(id))
        pressures[static_cast<std::size_t>(id)] = network.GetNode(id).Pressure_Bar_g;
    return pressures;
}

double largestNodePressureChange_bar(const TNetwork &network, const std::vector<double> &pressures_bar)
{
    double largest = 0;
    for (int id = network.GetNextNodeId(0); id > 0; id = network.GetNextNodeId(id)) {
        const double change = std::fabs(network.GetNode(id).Pressure_Bar_g - pressures_bar[static_cast<std::size_t>(id)]);
        // A change that is not a number is never settled.
        if (!(change <= largest))
            largest = std::isnan(change) ? std::numeric_limits<double>::infinity() : change;
    }
    return largest;
}

// Converged solutions with a joint at absolute zero after which the demands
// are taken to be beyond what the supplies can deliver.
constexpr int MaxSolutionsAtAbsoluteZero = 2;

} // namespace

bool TNetwork::isNegativeFlowInAnyNonControlPipe() const
{
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const int pipeId = NodeLinks[at(i)].PipeId;
        // A check valve keeps its direction; the closing pass shuts it.
        if (GetPipe(pipeId).FlowUncompressed_m3s < 0 && !IsPipePRVOrBPVNewControlPipe(pipeId) &&
            !GetPipe(pipeId).PreventBackflow)
            return true;
    }
    return false;
}

void TNetwork::nodeAdjustStartFromLinearTheory(TResultsLog &Log)
{
    // As the driver starts the method: linear theory at the zone densities
    // of the fixed pressures, then at those of the pressures it gave. Its
    // lines belong to a start, not to the results.
    const std::vector<double> pressures = nodePressures_bar(*this);
    std::vector<double> flows;
    for (int i = 1; i <= NodeLinksCount; ++i)
        flows.push_back(GetPipe(NodeLinks[at(i)].PipeId).FlowUncompressed_m3s);
    TResultsLog passLog;
    CurrentMethodOfSolution = LinearTheoryOnly;
    const bool solved = linearTheoryAtGasDensities([&](bool &passSolved) {
        linearTheoryPass(passSolved, passLog);
        if (passSolved)
            ReCalcNetworkFromMatrixQVariables(passSolved, passLog);
    });
    CurrentMethodOfSolution = CompressibleNodeAdjust;
    // Without a linear start, the runs start where the method stood.
    if (!solved) {
        for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id))
            GetNode(id).Pressure_Bar_g = pressures[at(id)];
        for (int i = 1; i <= NodeLinksCount; ++i)
            GetPipe(NodeLinks[at(i)].PipeId).FlowUncompressed_m3s = flows[at(i - 1)];
    }
    MatrixEquationsGenerate(MatrixEquations, Log, true);
}

void TNetwork::nodeAdjustRecalculations(bool &solved, bool &solutionOk, TResultsLog &Log)
{
    const auto &parameters = ConfigOptions.CalculationParameters;
    // A run takes each pipe's friction factor as the flows before it
    // left it, and ends by setting it from its own flows. Where the gas
    // law reads it, and most where the flow is low and the friction
    // factor follows it closely, the run's flows need not be what the law
    // gives between the run's pressures with the friction factor of those
    // flows. Where the joint pressures alone decide the flows, the run's
    // Newton stage solves each pipe's flow with the friction factor of
    // that flow, so that its balance is the one the results give; the
    // sweep alone cannot, and after each of its runs every pipe is given
    // the friction factor of the flow that its law passes, with that
    // friction factor, between the pressures found (a damped fixed point,
    // which also settles in the transition range, where the friction
    // factor rises with the flow). A run counts as balanced when the
    // flows the law passes with settled friction factors between its
    // pressures balance every joint to the allowed balance; those flows
    // are then the results.
    const double allowedBalance_kgs = parameters[CompressibleNodeAdjustMinFlowBalanceKgPerSec];
    const TMethodOfCalculationCompressible equation = ConfigOptions.MethodOfCalculationCompressible;
    const bool lawReadsFrictionFactor =
        equation == CompleteIsothermalFlowEquation || equation == GeneralIsothermalFlowEquation;
    nodeAdjustSettlesFrictionFactors = lawReadsFrictionFactor && nodeAdjustNewtonApplies();
    // The friction factor each pipe id was last given for a run (at first
    // the one the first run's flows gave it).
    std::vector<double> frictionFactorsUsed(static_cast<std::size_t>(MaxPipes + 1), 0.0);
    // The last move of each pipe's friction factor, on a log scale.
    std::vector<double> frictionFactorMoves(static_cast<std::size_t>(MaxPipes + 1), 0.0);
    auto settleFrictionFactors = [&] {
        for (int i = 1; i <= NodeLinksCount; ++i) {
            const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
            if (!nodeAdjustFrictionPipe(link.PipeId))
                continue;
            TPipe &pipe = GetPipe(link.PipeId);
            const double ps = GetNode(link.FromNodeId).Pressure_Bar_g;
            const double pe = GetNode(link.ToNodeId).Pressure_Bar_g;
            double &used = frictionFactorsUsed[static_cast<std::size_t>(link.PipeId)];
            if (!(used > 0))
                used = pipe.FrictionFactor;
            double f = pipe.FrictionFactor;
            double m = nodeAdjustFlowAt_kgs(link.PipeId, ps, pe);
            for (int round = 0; round < FrictionFactorRounds; ++round) {
                const double next = nodeAdjustFrictionFactorOfFlow(link.PipeId, m, ps);
                if (!(next > 0) || !std::isfinite(next))
                    break;
                const double damped = std::sqrt(f * next);
                const bool settled = std::fabs(damped - f) <= 1e-12 * f;
                f = damped;
                pipe.FrictionFactor = f;
                m = nodeAdjustFlowAt_kgs(link.PipeId, ps, pe);
                if (settled)
                    break;
            }
            // Between runs the friction factor moves all the way, unless
            // it would turn back on its last move: where a pipe's flow
            // depends on its own friction factor through the balance of
            // its loop, a full move can overshoot about as far as it
            // moved, and it moves half way (on a log scale) instead.
            double &lastMove = frictionFactorMoves[static_cast<std::size_t>(link.PipeId)];
            double move = std::log(f / used);
            if (move * lastMove < 0)
                move /= 2;
            lastMove = move;
            used *= std::exp(move);
            pipe.FrictionFactor = used;
        }
    };
    // Puts the settled flows in the pipes and reports whether they
    // balance; where they do not, the run's flows and friction factors
    // are put back.
    TJointBalance settledBalance;
    auto settledFlowsBalance = [&] {
        std::vector<double> flows, factors;
        for (int i = 1; i <= NodeLinksCount; ++i) {
            const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
            TPipe &pipe = GetPipe(link.PipeId);
            flows.push_back(pipe.FlowUncompressed_m3s);
            factors.push_back(pipe.FrictionFactor);
            if (!nodeAdjustFrictionPipe(link.PipeId))
                continue;
            const double m = nodeAdjustSettledFlowAt_kgs(link.PipeId, GetNode(link.FromNodeId).Pressure_Bar_g,
                                                         GetNode(link.ToNodeId).Pressure_Bar_g);
            const double density = GetPipeFluid(link.PipeId).density_kgs_m3;
            pipe.FlowUncompressed_m3s = density > 0 ? m / density : 0.0;
        }
        settledBalance = jointBalance(*this, allowedBalance_kgs);
        if (settledBalance.Holds) {
            for (int i = 1; i <= NodeLinksCount; ++i) {
                const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
                calcCompressiblePipeInfo(link.PipeId, link.FromNodeId, link.ToNodeId);
            }
            return true;
        }
        for (int i = 1; i <= NodeLinksCount; ++i) {
            TPipe &pipe = GetPipe(NodeLinks[static_cast<std::size_t>(i)].PipeId);
            pipe.FlowUncompressed_m3s = flows[static_cast<std::size_t>(i - 1)];
            pipe.FrictionFactor = factors[static_cast<std::size_t>(i - 1)];
        }
        SetNodeFlowContinuityKgSecArray();
        return false;
    };

    // While the runs go on, a pressure valve's control node carries the
    // valve's flow as its demand; outside them it carries the demand the
    // preparation gave it, which is what linear theory and the closing's
    // judgement of cut-off demands read: the valve's flow is no demand.
    std::vector<std::pair<int, TNode>> controlNodes;
    for (int f = 1; f <= NodeLinksFlowControlCount; ++f)
        if (NodeLinksFlowControl[at(f)].ControlNodeId > 0)
            controlNodes.emplace_back(NodeLinksFlowControl[at(f)].ControlNodeId,
                                      GetNode(NodeLinksFlowControl[at(f)].ControlNodeId));
    const auto restoreControlNodeDemands = [&] {
        for (const auto &[id, prepared] : controlNodes) {
            TNode &node = GetNode(id);
            node.JointDemandUseFlowType = prepared.JointDemandUseFlowType;
            node.JointSupply_m3s = prepared.JointSupply_m3s;
            node.JointDischarge_m3s = prepared.JointDischarge_m3s;
            node.JointSupply_kgs = prepared.JointSupply_kgs;
            node.JointDischarge_kgs = prepared.JointDischarge_kgs;
            node.JointSupply_SCMH = prepared.JointSupply_SCMH;
            node.JointDischarge_SCMH = prepared.JointDischarge_SCMH;
        }
    };

    const int maxRecalculations = Trunc(parameters[CompressibleNodeAdjustMaxFullSystemRecalculations]);
    double previousImbalance = std::numeric_limits<double>::max();
    bool done = false;
    bool frictionSettled = true;
    bool reversalRefused = false;
    int runs = 0;
    for (int n = 1; n <= maxRecalculations && !StopCalculating && !done; ++n) {
        runs = n;
        double largestImbalance = 0, largestAdjustment = 0;
        SolveNetworkCompressibleIsothermalNodeAdjustmentsIterate(
            parameters[CompressibleNodeAdjustStopAdjustPBar],
            Trunc(parameters[CompressibleNodeAdjustMaxIterationsFinal]),
            parameters[CompressibleNodeAdjustDeltaMultiperFinal], allowedBalance_kgs, solved, solutionOk, Log,
            largestImbalance, largestAdjustment);
        if (lawReadsFrictionFactor && !StopCalculating && !nodeAdjustJointsAtAbsoluteZero) {
            frictionSettled = solved && settledFlowsBalance();
            if (!frictionSettled)
                settleFrictionFactors();
        }
        // A stop ends the calculation here, without the reversal question,
        // and so do demands the supplies cannot deliver.
        if (StopCalculating)
            break;
        if (nodeAdjustJointsAtAbsoluteZero) {
            solved = false;
            break;
        }
        // Runs past the third that no longer reduce the imbalance will not
        // find a balance.
        if (n > 3 && !solutionOk && !(largestImbalance < previousImbalance)) {
            solved = false;
            break;
        }
        previousImbalance = largestImbalance;
        if (solved && n >= 3 && frictionSettled)
            done = true;
        // Asked once per recalculation at most; a refusal is final, so the
        // question is not put again on the next recalculation.
        const bool negativeBefore = isNegativeFlowInAnyNonControlPipe();
        ReverseAnyNegativeFlowPipesForFinalSolutionNodeBalance(solved, Log);
        if (negativeBefore && isNegativeFlowInAnyNonControlPipe()) {
            solved = false;
            reversalRefused = true;
            break;
        }
    }
    nodeAdjustSettlesFrictionFactors = false;
    if (StopCalculating)
        solved = false;
    // An unbalanced end always says why, with its figures.
    const std::string unit = " " + unitName(unt_kg_sec);
    if (solved && !frictionSettled) {
        solved = false;
        solutionOk = false;
        Log.Add(" ");
        Log.Add("*** PROBLEM WITH SOLUTION: ");
        Log.Add("The pipes' friction factors have not settled with their flows: with the friction factor of "
                "each pipe's own flow, the flows between the node pressures leave Node " +
                std::to_string(settledBalance.NodeId) + " out of balance by " +
                gasFlowFigureText(settledBalance.Largest_kgs) + unit + ", outside the allowed " +
                gasFlowFigureText(settledBalance.Allowed_kgs) + unit + ".");
    } else if (!solved && !StopCalculating && !nodeAdjustJointsAtAbsoluteZero && !reversalRefused) {
        // Where the joints' pressures alone decide the flows, a balance
        // finer than the pressures can express cannot be reached: a pipe
        // carrying next to no gas, whose flow goes as the root of its
        // pressure difference, steps its flow by a measurable amount for
        // the smallest change a node pressure can take. A joint that
        // ended no further off than its pipes' flows step together is
        // refused with that reason.
        const TJointBalance balance = jointBalance(*this, allowedBalance_kgs);
        double step_kgs = 0, largestStep_kgs = 0;
        for (int i = 1; i <= NodeLinksCount && balance.NodeId > 0; ++i) {
            const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
            if (!nodeAdjustFrictionPipe(link.PipeId) ||
                (link.FromNodeId != balance.NodeId && link.ToNodeId != balance.NodeId))
                continue;
            const double ps = GetNode(link.FromNodeId).Pressure_Bar_g;
            const double pe = GetNode(link.ToNodeId).Pressure_Bar_g;
            const double m = nodeAdjustFlowAt_kgs(link.PipeId, ps, pe);
            const bool atStart = link.FromNodeId == balance.NodeId;
            const double p = atStart ? ps : pe;
            double pipeStep = 0;
            for (const double next : {std::nextafter(p, -1e300), std::nextafter(p, 1e300)})
                pipeStep = std::max(pipeStep, std::fabs((atStart ? nodeAdjustFlowAt_kgs(link.PipeId, next, pe)
                                                                 : nodeAdjustFlowAt_kgs(link.PipeId, ps, next)) -
                                                        m));
            step_kgs += pipeStep;
            largestStep_kgs = std::max(largestStep_kgs, pipeStep);
        }
        Log.Add(" ");
        Log.Add("*** PROBLEM WITH SOLUTION: ");
        if (balance.NodeId > 0 && balance.Largest_kgs <= step_kgs) {
            Log.Add("The flow balance cannot be brought within " + gasFlowFigureText(allowedBalance_kgs) + unit +
                    ": a pipe carrying almost no gas changes its flow by up to " +
                    gasFlowFigureText(largestStep_kgs) +
                    unit + " for the smallest change a node pressure can take, so no node pressures balance Node " +
                    std::to_string(balance.NodeId) + " more finely than " +
                    gasFlowFigureText(balance.Largest_kgs) + unit + ". Allow a flow balance above that.");
        } else {
            Log.Add("The flow balance was not brought within " + gasFlowFigureText(allowedBalance_kgs) + unit +
                    " in " + std::to_string(runs) + " full recalculation(s): Node " +
                    std::to_string(balance.NodeId) + " is out of balance by " +
                    gasFlowFigureText(balance.Largest_kgs) + unit + ".");
        }
    }
    restoreControlNodeDemands();
}

void TNetwork::SolveNetworkCompressibleIsothermalNodeAdjustments(bool &solved, bool &solutionOk, TResultsLog &Log,
                                                                 TResultsLog & /*PrivateLog*/)
{
    TCalculationScope busy(*this);
    CalculatingString = "Preparing to solve network.";
    UserInterface->ProcessMessages();
    solvedSuccessful = false;
    CalculationOverflowCount = 0;
    WarningCount = 0;
    CommentCount = 0;
    MatrixEquations.IterationCountTotal = 1;
    MatrixEquations.IterationCountTotalSaved = 1;
    CurrentMethodOfSolution = CompressibleNodeAdjust;
    solved = false;
    solutionOk = false;
    Log.Add("Solve Network: " + ConfigOptions.GetMethodOfSolutionAndCalculationString());
    CalculatingString = "Solving Network - Compressible Isothermal Node Adjust...";
    UserInterface->ProcessMessages();

    nodeAdjustJointsAtAbsoluteZero = false;
    nodeAdjustLastAdjustment_bar = 0;
    try {
        prepareLinksAndLoops(Log);
        ++MatrixEquations.IterationCountTotal;
        MatrixEquationsGenerate(MatrixEquations, Log, true);
        UserInterface->ProcessMessages();
        SetNodeFluidZoneIndexArray();

        nodeAdjustRecalculations(solved, solutionOk, Log);

        if (solved) {
            CheckNetworkForNegativeFlowsInPumpsPrvsBpvs(solved, Log);
            CheckNetworkForNegativeFlowsPreventBackflow(solved, Log);
        }
        // As the start of flow adjust, the valves shut here stay shut: the
        // refinement starts from this balance, and its own closing pass
        // judges them by the heads it finds.
        const bool keepValvesShut = solved && ConfigOptions.MethodOfSolution == CompressibleFlowAdjust;
        RestoreAllNodeLinksForPipesWithFlowControl(Log);
        RestoreAllNodeLinksForPipesWithPumpsAtSetFlowRate(Log);
        if (!keepValvesShut)
            RestoreAllNodeLinksForPreventBackflow(Log);
        SortNodeLinksByPipeId();
        SetAllPipeEntryAndExitVelocities();
        if (solved) {
            SetFlowControlPressureLosses(solved, Log, true);
            SetPumpsSetFlowRatePressureLosses(solved, Log, true);
        }
    } catch (const std::exception &e) {
        nodeAdjustSettlesFrictionFactors = false;
        restoreAllPreparedLinks(Log);
        logMethodException(Log, e);
        solved = false;
        solutionOk = false;
        solvedSuccessful = false;
    }
}

void TNetwork::flowAdjustRecalculations(bool &solved, TResultsLog &Log)
{
    const TConfigOptions &options = ConfigOptions;
    const auto &parameters = options.CalculationParameters;
    TMatrixEquations &equations = MatrixEquations;
    int status = 0;
    solved = false;
    const int maxRecalculations = Trunc(parameters[CompressibleFlowAdjustMaxFullSystemRecalculations]);
    std::string statusText;
    int reweighings = 0;
    int startPressureSetUps = 0;
    double loopBalance_bar = parameters[CompressibleFlowAdjustMinLoopHeadBalanceFinalBar];
    int loopBalanceTightenings = 0;
    int solutionsAtAbsoluteZero = 0;
    bool demandsBeyondSupplies = false;
    for (int r = 1; !solved && r <= maxRecalculations && !StopCalculating && status == 0; ++r) {
        // The gas columns and start pressures the loop equations take, at
        // the pressures now.
        const std::vector<double> columnsInEquations = gasColumnsOfLinkedPipes_bar(*this);
        const std::vector<double> pressuresInEquations = nodePressures_bar(*this);
        MatrixEquationsGenerate(equations, Log, true);
        equations.ClearBestAccuracyFound();
        equations.MinFlowTermsAccuracy_kgs = parameters[CompressibleFlowAdjustMinFlowBalanceKgPerSec];
        equations.MinHeadTermsAccuracy_bar = loopBalance_bar;
        equations.MaxNewtonIterations = Trunc(parameters[CompressibleFlowAdjustMaxIterationsFinal]);
        equations.NewtonIterationDeltaMultiplier = parameters[CompressibleFlowAdjustDeltaMultiperFinal];
        equations.SolveQkgsVariables(solved, status, statusText, Log, MatrixCalculationMethodIsothermal);
        equations.IterationCountTotal += equations.IterationCount;
        const std::string progress =
            "Flow Adjustment " + std::to_string(r) + ", Total Iterations: " +
            std::to_string(equations.IterationCountTotal);
        Log.Add(progress);
        CalculatingString = progress + "\r" + "Loops Balanced to:  " +
                            formatFixed(8, static_cast<double>(equations.FResultBestHeadBarAccuracy)) + " " +
                            unitPlainName(unt_Bar_G);
        UserInterface->ProcessMessages();
        if (!solved)
            equations.LogBestAccuracyFound(Log, options.UnitOfMassFlow, options.UnitOfSurfacePressure);
        const bool converged = solved;
        ReCalcCompressibleFlowNetworkFromMatrixQVariables(solved, Log);
        // Flows that balance every joint and loop yet leave a joint at
        // absolute zero ask more of some pipe than its inlet pressure can
        // drive through it. Set up again at the pressures they give, the
        // equations come to the same end when the supplies cannot
        // deliver the demands: then the method refuses, saying why.
        int firstJoint = 0;
        const int atAbsoluteZero = converged ? jointsAtAbsoluteZero(*this, firstJoint) : 0;
        if (atAbsoluteZero > 0) {
            solved = false;
            if (++solutionsAtAbsoluteZero >= MaxSolutionsAtAbsoluteZero) {
                logDemandsBeyondSupplies(Log, atAbsoluteZero, firstJoint);
                demandsBeyondSupplies = true;
                break;
            }
            continue;
        }
        // The gas columns of the equations were weighed at the pressures
        // before this solution: while the new pressures weigh them
        // noticeably differently, the equations are set up again from
        // here.
        if (solved && reweighings < MaxGasColumnReweighings &&
            largestGasColumnChange_bar(*this, columnsInEquations) > GasColumnSettled_bar) {
            ++reweighings;
            solved = false;
        }
        // So were the pipes' losses, at their start pressures then.
        if (solved && startPressureSetUps < MaxGasColumnReweighings &&
            largestNodePressureChange_bar(*this, pressuresInEquations) >
                StartPressuresSettledShareOfLoopBalance * equations.MinHeadTermsAccuracy_bar) {
            ++startPressureSetUps;
            solved = false;
        }
        // A loop balance coarser than the verification will hold a pipe
        // to at the pressures found is tightened, and solved again.
        const double verified_bar = LoopBalanceShareOfVerification * finestVerifiedPipeBalance_bar(*this);
        if (solved && loopBalanceTightenings < MaxGasColumnReweighings &&
            static_cast<double>(equations.FResultBestHeadBarAccuracy) > verified_bar &&
            loopBalance_bar > verified_bar) {
            ++loopBalanceTightenings;
            loopBalance_bar = verified_bar;
            solved = false;
        }
    }

    if (status == StatusCannotConvergeFurther && !StopCalculating && !demandsBeyondSupplies) {
        const double relaxed = static_cast<double>(equations.FResultBestHeadBarAccuracy) + 1e-10;
        const TUnit unit = options.UnitOfSurfacePressure;
        const std::string relaxedText =
            formatFixed(12, convertPressure(unt_Bar_G, unit, relaxed, options.Atmosphere_bar_a,
                                            FluidZones[1].Fluid.density_kgs_m3)) +
            " " + unitPlainName(unit);
        const std::string question = "Cannot converge further.\r\rOption: Allow relaxation of Loop Balance.\r\r"
                                     "Set Loop Balance to " +
                                     relaxedText + " ?" + "\r";
        if (UserInterface->AskYesNo(TMessageKind::Confirmation, question)) {
            Log.Add(" ");
            Log.Add("Relax Loop Balance Tolerance to " + relaxedText + " [Confirmed by User]");
            equations.MinHeadTermsAccuracy_bar = relaxed;
            equations.SolveQkgsVariables(solved, status, statusText, Log, MatrixCalculationMethodIsothermal);
        } else {
            StopCalculating = true;
        }
    }

    if (StopCalculating)
        solved = false;
    if (!solved && !demandsBeyondSupplies) {
        Log.Add("Solution did not converge to accurate solution.");
        equations.LogBestAccuracyFound(Log, options.UnitOfMassFlow, options.UnitOfSurfacePressure);
    }
    if (solved) {
        ReCalcCompressibleFlowNetworkFromMatrixQVariables(solved, Log);
        // The pressures worked out again from the balanced flows: a joint
        // at absolute zero now is the same end.
        int firstJoint = 0;
        const int atAbsoluteZero = jointsAtAbsoluteZero(*this, firstJoint);
        if (atAbsoluteZero > 0) {
            logDemandsBeyondSupplies(Log, atAbsoluteZero, firstJoint);
            demandsBeyondSupplies = true;
            solved = false;
        }
    }
}

void TNetwork::SolveNetworkNewtonCompressibleIsothermalFlowAdjustments(bool &solved, bool &solutionOk,
                                                                       TResultsLog &Log, TResultsLog & /*PrivateLog*/)
{
    TCalculationScope busy(*this);
    CalculatingString = "Preparing to solve network.";
    UserInterface->ProcessMessages();
    solvedSuccessful = false;
    CalculationOverflowCount = 0;
    WarningCount = 0;
    CommentCount = 0;
    MatrixEquations.IterationCountTotal = 1;
    MatrixEquations.IterationCountTotalSaved = 1;
    CurrentMethodOfSolution = CompressibleFlowAdjust;
    solved = false;
    solutionOk = false;
    FinalPressureBalanceToleranceMaybeTooSmall = false;
    HighestPressureBalancingToleranceFinal_bar = 0;

    const TConfigOptions &options = ConfigOptions;
    TMatrixEquations &equations = MatrixEquations;
    try {
        prepareLinksAndLoops(Log);
        ++equations.IterationCountTotal;
        CalculatingString = "Solving Network Equations...";
        Log.Add(" ");
        Log.Add("Compressible Isothermal Flow Balance. Refining...");
        CalculatingString = "Compressible Isothermal Flow Balance. Refining...";
        NodeLinksSave();

        flowAdjustRecalculations(solved, Log);
        if (solved) {
            CheckNetworkForNegativeFlowsInPumpsPrvsBpvs(solved, Log);
            CheckNetworkForNegativeFlowsPreventBackflow(solved, Log);
            if (solved) {
                CalculatingString = "Found accurate solution.";
                Log.Add("Final solution iterations: " + std::to_string(equations.IterationCount));
                equations.LogBestAccuracyFound(Log, options.UnitOfMassFlow, options.UnitOfSurfacePressure);
            }
        }
        UserInterface->ProcessMessages();
        if (solved) {
            ReverseAnyNegativeFlowPipesForFinalSolution(solved, Log);
            ReCalcCompressibleFlowNetworkFromMatrixQVariables(solved, Log);
        }

        restoreAllPreparedLinks(Log);
        SetAllPipeEntryAndExitVelocities();
        if (solved) {
            SetFlowControlPressureLosses(solved, Log, true);
            SetPumpsSetFlowRatePressureLosses(solved, Log, true);
        }
    } catch (const std::exception &e) {
        restoreAllPreparedLinks(Log);
        logMethodException(Log, e);
        solved = false;
        solutionOk = false;
        solvedSuccessful = false;
    }
}

} // namespace tessaran
