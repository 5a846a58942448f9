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

// Converged solutions with a joint at absolute zero after which the demands
// are taken to be beyond what the supplies can deliver.
constexpr int MaxSolutionsAtAbsoluteZero = 2;

} // namespace

bool TNetwork::isNegativeFlowInAnyNonControlPipe() const
{
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const int pipeId = NodeLinks[at(i)].PipeId;
        if (GetPipe(pipeId).FlowUncompressed_m3s < 0 && !IsPipePRVOrBPVNewControlPipe(pipeId))
            return true;
    }
    return false;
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

    const auto &parameters = ConfigOptions.CalculationParameters;
    nodeAdjustJointsAtAbsoluteZero = false;
    try {
        prepareLinksAndLoops(Log);
        ++MatrixEquations.IterationCountTotal;
        MatrixEquationsGenerate(MatrixEquations, Log, true);
        UserInterface->ProcessMessages();
        SetNodeFluidZoneIndexArray();

        // A run takes each pipe's friction factor as the flows before it
        // left it, and ends by setting it from its own flows. Where the gas
        // law reads it, and most where the flow is low and the friction
        // factor follows it closely, the run's flows need not be what the law
        // gives between the run's pressures with the friction factor of those
        // flows. After each run every such pipe is given the friction factor
        // of the flow that its law passes, with that friction factor, between
        // the pressures found (a damped fixed point, which also settles in
        // the transition range, where the friction factor rises with the
        // flow); the run's flows that differ from those by more than the
        // allowed balance send the calculation round again.
        const double allowedBalance_kgs = parameters[CompressibleNodeAdjustMinFlowBalanceKgPerSec];
        const TMethodOfCalculationCompressible equation = ConfigOptions.MethodOfCalculationCompressible;
        const bool lawReadsFrictionFactor =
            equation == CompleteIsothermalFlowEquation || equation == GeneralIsothermalFlowEquation;
        const double atmosphere = ConfigOptions.Atmosphere_bar_a;
        auto frictionFactorOfFlow = [&](const TPipe &pipe, const TFluid &fluid, double m_kgs, double start_bar_g) {
            // As the pipe's results work it out: the Reynolds number of the
            // flow at the start pressure's density.
            const double Z = calcCompressibilityZ(ConfigOptions.ZCompressibilityModel, start_bar_g, fluid.degrees_K,
                                                  fluid.density_kgs_m3, fluid.pressure_bar_g, fluid.degrees_K,
                                                  ConfigOptions.ZCompressibilityFactor);
            const double density =
                calcGasDensityAtPressure(fluid.density_kgs_m3, fluid.pressure_bar_g, Z, start_bar_g, atmosphere);
            const double volume_m3s = density > 0 ? std::fabs(m_kgs) / density : 0.0;
            const double velocity = calcVelocity(volume_m3s, pipe.InnerDiameter_m, 1.0);
            const double reynolds = calcReynoldsNumber(velocity, pipe.InnerDiameter_m, fluid.centipoise, density, 1.0);
            return calcFrictionFactor(reynolds, pipe.InnerDiameter_m, pipe.InnerRoughness_m);
        };
        // The pipes whose flow the friction factor decides.
        auto frictionPipe = [&](const TNodeLink &link) {
            return !IsPipePRVOrBPVNewControlPipe(link.PipeId) && GetPipe(link.PipeId).FrictionFactor > 0;
        };
        // The largest difference of a pipe's reported flow from the law's flow
        // between its reported end pressures with the friction factor of the
        // reported flow (which the run's end set).
        auto largestDepartureFromLaw_kgs = [&] {
            double largest = 0;
            for (int i = 1; i <= NodeLinksCount; ++i) {
                const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
                if (!frictionPipe(link))
                    continue;
                const double law = nodeAdjustFlowAt_kgs(link.PipeId, GetNode(link.FromNodeId).Pressure_Bar_g,
                                                        GetNode(link.ToNodeId).Pressure_Bar_g);
                largest = std::max(largest, std::fabs(law - pipeMassFlow_kgs(link.PipeId)));
            }
            return largest;
        };
        // The friction factor each pipe id was last given for a run (at first
        // the one the first run's flows gave it).
        std::vector<double> frictionFactorsUsed(static_cast<std::size_t>(MaxPipes + 1), 0.0);
        // The last move of each pipe's friction factor, on a log scale.
        std::vector<double> frictionFactorMoves(static_cast<std::size_t>(MaxPipes + 1), 0.0);
        auto settleFrictionFactors = [&] {
            for (int i = 1; i <= NodeLinksCount; ++i) {
                const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
                if (!frictionPipe(link))
                    continue;
                TPipe &pipe = GetPipe(link.PipeId);
                const TFluid &fluid = GetPipeFluid(link.PipeId);
                const double ps = GetNode(link.FromNodeId).Pressure_Bar_g;
                const double pe = GetNode(link.ToNodeId).Pressure_Bar_g;
                double &used = frictionFactorsUsed[static_cast<std::size_t>(link.PipeId)];
                if (!(used > 0))
                    used = pipe.FrictionFactor;
                double f = pipe.FrictionFactor;
                double m = nodeAdjustFlowAt_kgs(link.PipeId, ps, pe);
                for (int round = 0; round < FrictionFactorRounds; ++round) {
                    const double next = frictionFactorOfFlow(pipe, fluid, m, ps);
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

        const int maxRecalculations = Trunc(parameters[CompressibleNodeAdjustMaxFullSystemRecalculations]);
        double previousImbalance = std::numeric_limits<double>::max();
        bool done = false;
        bool frictionSettled = true;
        for (int n = 1; n <= maxRecalculations && !StopCalculating && !done; ++n) {
            double largestImbalance = 0, largestAdjustment = 0;
            SolveNetworkCompressibleIsothermalNodeAdjustmentsIterate(
                parameters[CompressibleNodeAdjustStopAdjustPBar],
                Trunc(parameters[CompressibleNodeAdjustMaxIterationsFinal]),
                parameters[CompressibleNodeAdjustDeltaMultiperFinal], allowedBalance_kgs, solved, solutionOk, Log,
                largestImbalance, largestAdjustment);
            if (lawReadsFrictionFactor && !StopCalculating && !nodeAdjustJointsAtAbsoluteZero) {
                frictionSettled = !(largestDepartureFromLaw_kgs() > allowedBalance_kgs);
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
                break;
            }
        }
        if (StopCalculating)
            solved = false;
        // Where the joints' pressures alone decide the flows, a balance
        // finer than the pressures can express cannot be reached: a pipe
        // carrying next to no gas, whose flow goes as the root of its
        // pressure difference, steps its flow by a measurable amount for the
        // smallest change a node pressure can take. A balance that ended no
        // further off than such a step is refused with that reason.
        if (!solved && !StopCalculating && !nodeAdjustJointsAtAbsoluteZero && nodeAdjustNewtonApplies()) {
            double largestImbalance_kgs = 0;
            SetNodeFlowContinuityKgSecArray();
            for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id))
                if (!NodeContinuityIsolated[static_cast<std::size_t>(id)] && GetNode(id).NodeType == Joint)
                    largestImbalance_kgs = std::max(largestImbalance_kgs,
                                                    std::fabs(NodeContinuityFlowKgs[static_cast<std::size_t>(id)]));
            double finestStep_kgs = 0;
            for (int i = 1; i <= NodeLinksCount; ++i) {
                const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
                if (!frictionPipe(link))
                    continue;
                const double ps = GetNode(link.FromNodeId).Pressure_Bar_g;
                const double pe = GetNode(link.ToNodeId).Pressure_Bar_g;
                const double m = nodeAdjustFlowAt_kgs(link.PipeId, ps, pe);
                auto stepTo = [&](double start_bar_g, double end_bar_g) {
                    finestStep_kgs = std::max(finestStep_kgs,
                                              std::fabs(nodeAdjustFlowAt_kgs(link.PipeId, start_bar_g, end_bar_g) - m));
                };
                const double up = std::numeric_limits<double>::infinity();
                stepTo(std::nextafter(ps, up), pe);
                stepTo(std::nextafter(ps, -up), pe);
                stepTo(ps, std::nextafter(pe, up));
                stepTo(ps, std::nextafter(pe, -up));
            }
            if (largestImbalance_kgs > allowedBalance_kgs && largestImbalance_kgs <= finestStep_kgs) {
                const std::string unit = " " + unitName(unt_kg_sec);
                Log.Add(" ");
                Log.Add("*** PROBLEM WITH SOLUTION: ");
                Log.Add("The flow balance cannot be brought within " + formatFixed(12, allowedBalance_kgs) + unit +
                        ": a pipe carrying almost no gas changes its flow by up to " +
                        formatFixed(12, finestStep_kgs) + unit +
                        " for the smallest change a node pressure can take, so no node pressures balance every "
                        "joint more finely. Allow a flow balance above that.");
            }
        }
        if (solved && !frictionSettled) {
            solved = false;
            solutionOk = false;
            Log.Add(" ");
            Log.Add("*** PROBLEM WITH SOLUTION: ");
            Log.Add("The pipes' friction factors have not settled with their flows: the flows do not follow the "
                    "pipe law between the node pressures to within " +
                    formatFixed(12, allowedBalance_kgs) + " " + unitName(unt_kg_sec) + ".");
        }

        if (solved) {
            CheckNetworkForNegativeFlowsInPumpsPrvsBpvs(solved, Log);
            CheckNetworkForNegativeFlowsPreventBackflow(solved, Log);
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
    int status = 0;
    CurrentMethodOfSolution = CompressibleFlowAdjust;
    solved = false;
    solutionOk = false;
    FinalPressureBalanceToleranceMaybeTooSmall = false;
    HighestPressureBalancingToleranceFinal_bar = 0;

    const TConfigOptions &options = ConfigOptions;
    const auto &parameters = options.CalculationParameters;
    TMatrixEquations &equations = MatrixEquations;
    try {
        prepareLinksAndLoops(Log);
        ++equations.IterationCountTotal;
        CalculatingString = "Solving Network Equations...";
        Log.Add(" ");
        Log.Add("Compressible Isothermal Flow Balance. Refining...");
        CalculatingString = "Compressible Isothermal Flow Balance. Refining...";
        NodeLinksSave();

        const int maxRecalculations = Trunc(parameters[CompressibleFlowAdjustMaxFullSystemRecalculations]);
        std::string statusText;
        int reweighings = 0;
        int solutionsAtAbsoluteZero = 0;
        bool demandsBeyondSupplies = false;
        for (int r = 1; !solved && r <= maxRecalculations && !StopCalculating && status == 0; ++r) {
            // The gas columns the loop equations take, at the pressures now.
            const std::vector<double> columnsInEquations = gasColumnsOfLinkedPipes_bar(*this);
            MatrixEquationsGenerate(equations, Log, true);
            equations.ClearBestAccuracyFound();
            equations.MinFlowTermsAccuracy_kgs = parameters[CompressibleFlowAdjustMinFlowBalanceKgPerSec];
            equations.MinHeadTermsAccuracy_bar = parameters[CompressibleFlowAdjustMinLoopHeadBalanceFinalBar];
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
