// The liquid method that needs no linear-theory pass: start flows come from a
// guessed discharge velocity, Newton-Raphson finds a coarse balance and then
// refines it, and up to 100 guess velocities are tried, in a first pass that
// refuses reverse flows and a second that may accept them once the user has
// agreed to turn the pipes concerned round.

#include "network/Network_Class.h"

#include "platform/Pascal.h"
#include "units/Unit_Format.h"
#include "units/Units.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace tessaran {

namespace {

std::size_t at(int position) { return static_cast<std::size_t>(position); }

// Status values of the method's own beside those of the Newton iteration.
constexpr int StatusCalculationOverflow = -3;
constexpr int StatusStoppedByNegativeFlow = -4;
constexpr int StatusStopSearching = -9;

// A reset after a failed final run starts the two passes over again; the
// search runs no more than two such rounds.
constexpr int MaxSearchPasses = 4;

// A loop's flows are balanced when the change of flow round it that would
// balance its losses exactly is at most this part of its largest flow.
constexpr double RelativeLoopFlowCorrection = 1e-3;

// Newton steps allowed to balance the loops beyond the loop tolerance; full
// steps near a solution need a handful.
constexpr int FurtherBalanceIterations = 100;

} // namespace

void TNetwork::SolvedMessage(bool Solved, bool LookingForAccurateSolution, bool IncludesNegFlow,
                             bool AcceptNegativeFlow, TResultsLog &Log)
{
    const std::string count = std::to_string(getIterationCount()) + " calculations)";
    if (!Solved) {
        if (LookingForAccurateSolution) {
            Log.Add("Did Not Converge to an Accurate Solution (" + count);
            Log.Add("Continue to next iteration");
            FinalPressureBalanceToleranceMaybeTooSmall = true;
        } else {
            Log.Add("Failed to find Approximate Solution (" + count);
        }
        return;
    }
    if (AcceptNegativeFlow) {
        if (!IncludesNegFlow)
            return;
        Log.Add((LookingForAccurateSolution ? "Found Accurate Solution with some negative flows ("
                                            : "Found Approximate Solution with some negative flows (") +
                count);
        return;
    }
    if (LookingForAccurateSolution) {
        Log.Add((IncludesNegFlow ? "Found Accurate Solution BUT with some negative flows (" : "Found Accurate Solution (") +
                count);
    } else if (IncludesNegFlow) {
        Log.Add("Found Approximate Solution with some negative flows (" + count);
        Log.Add("Continue search for positive flow solution.");
    } else {
        Log.Add("Found Approximate Solution (" + count);
        Log.Add("Refining solution values");
    }
}

void TNetwork::fillInitialGuessFlowVelocities()
{
    const auto &parameters = ConfigOptions.CalculationParameters;
    const double minimum = parameters[NewtonDarcyFromDischargeEstMinVelocity_mPerSec];
    const double maximum = parameters[NewtonDarcyFromDischargeEstMaxVelocity_mPerSec];
    // A count below one would divide by zero and give no usable velocity.
    const double guesses = std::max(1.0, parameters[NewtonDarcyFromDischargeEstNumOfVelocityGuesses]);
    for (int i = 1; i <= InitialGuessVelocityCount; ++i)
        NetworkClass_ArrayInitialGuessFlowVelocity_ms[at(i)] = minimum + (i - 1) * (maximum - minimum) / guesses;
}

void TNetwork::solveNewtonDarcy(bool &solved, int &status, std::string &statusText, TResultsLog &Log,
                                int maxIterations, double deltaMultiplier, double minHeadTerms_bar)
{
    MatrixEquations.MaxNewtonIterations = maxIterations;
    MatrixEquations.NewtonIterationDeltaMultiplier = deltaMultiplier;
    MatrixEquations.MinHeadTermsAccuracy_bar = minHeadTerms_bar;
    MatrixEquations.SolveQkgsVariables(solved, status, statusText, Log, MatrixCalculationMethodDarcy);
}

void TNetwork::solveFinalBalance(bool &solved, int &status, std::string &statusText, TResultsLog &Log)
{
    const auto &parameters = ConfigOptions.CalculationParameters;
    const int maxIterations = Trunc(parameters[NewtonDarcyFromDischargeEstMaxIterationsFinal]);
    const double multiplier = parameters[NewtonDarcyFromDischargeEstDeltaMultiperFinal];
    const double loopBalance = parameters[NewtonDarcyFromDischargeEstMinLoopHeadBalanceFinalBar];
    MatrixEquations.SaveQkgsVariablesLinearTheory();
    solveNewtonDarcy(solved, status, statusText, Log, maxIterations, multiplier, loopBalance);
    // A small step multiplier crawls where the flows are near zero (a network
    // at rest, laminar pipes): the run is tried once more from the flows it
    // started with, with the full step of the approximate runs.
    if (!solved && status != StatusCalculationOverflow && multiplier < 1.0 && !StopCalculating) {
        Log.Add("Solution outside specified loop balance tolerance (using refinement delta=" +
                formatFixed(2, multiplier) + " over " + std::to_string(getIterationCount()) + " iterations)");
        Log.Add("Set Delta Multiplier to " + formatFixed(2, 1.0));
        MatrixEquations.RestoreQkgsVariablesLinearTheory();
        solveNewtonDarcy(solved, status, statusText, Log, maxIterations, 1.0, loopBalance);
    }
}

void TNetwork::regenerateAndSolveAfterLinkChange(bool &solved, int &status, std::string &statusText, TResultsLog &Log)
{
    PipeLoopsRemoveAllLoops();
    PipeLoopsGenerateAllLoops(Log);
    MatrixEquationsGenerate(MatrixEquations, Log, true);
    MatrixEquations.SaveQkgsVariablesLinearTheory();
    MatrixEquations.SolveQkgsVariables(solved, status, statusText, Log, MatrixCalculationMethodDarcy);
    // With one pump of a station shut, a pump beside it that cannot lift
    // runs backwards on its turned curve, where Newton finds no balance, and
    // the start would end there: the run is tried again from the same flows
    // with pumps running backwards holding their no-flow head, as a start's
    // coarse run is. The walk goes on to shut that pump's valve, and the
    // final balance judges the state it leaves.
    bool pumpsInLinks = false;
    for (int k = 1; k <= NodeLinksCount; ++k)
        pumpsInLinks = pumpsInLinks || GetPipe(NodeLinks[at(k)].PipeId).PumpInUse();
    if (!solved && pumpsInLinks) {
        MatrixEquations.RestoreQkgsVariablesLinearTheory();
        MatrixEquations.ReversedPumpsHoldNoFlowHead = true;
        MatrixEquations.SolveQkgsVariables(solved, status, statusText, Log, MatrixCalculationMethodDarcy);
        MatrixEquations.ReversedPumpsHoldNoFlowHead = false;
    }
}

void TNetwork::acceptNegativeFlowsOfGuess(bool &solved, int &status, int &guessIndex, TResultsLog &Log,
                                          TWalkOrder &order)
{
    // A pump running backwards is disallowed, unless a check valve running
    // backwards may stop it: the walk shuts those first and judges the
    // pumps on the flows it leaves.
    const auto disallowPumps = [&] {
        solved = false;
        backwardsPumpsOfLastRefusal_ = pumpsRunningBackwards();
        Log.Add("Found solution with negative flow in a pipe containing a pump: Disallow and continue");
    };
    const bool pumpsAfterTheWalk = anyCheckValveRunsBackwards();
    if (!pumpsRunningBackwards().empty() && !pumpsAfterTheWalk) {
        disallowPumps();
        return;
    }
    const TConfigOptions &options = ConfigOptions;
    // Reverse flow through a pressure valve's control pipe ends the walk,
    // with the advice for that valve.
    auto pressureValveStopsTheWalk = [&](int pipeId) {
        if (!IsPipePRVOrBPVNewControlPipe(pipeId))
            return false;
        solved = false;
        status = StatusStoppedByNegativeFlow;
        backwardsPumpsOfLastRefusal_.clear();
        logPressureValveWouldClose(pipeId, Log);
        return true;
    };
    // A pressure valve is judged with no check valve running backwards: the
    // walk shuts those first and then judges the pressure valves on the
    // flows it leaves.
    const bool pressureValvesAfterTheWalk = anyCheckValveRunsBackwards();

    std::string statusText;
    bool aborted = false;
    // Between two runs only the pipe turned changes: each generation after
    // the first rewrites that pipe's equations and takes the rest as they were.
    const TGenerationRecording recording(*this);
    // The walk shuts valves in the order the closing does. The valves of
    // pumps running backwards on the flows it starts from go first: a pump
    // that cannot lift turns the flows round behind it (a station's main
    // runs backwards while a weak pump circulates what a strong one
    // delivers), and a valve shut on those flows could strand the pump that
    // lifts. In the first order a further pump's valve goes with them as soon
    // as its pump turns backwards; in the second it waits until the other
    // pipes are walked, since the backflow through valves still to be shut
    // may be all that turned that pump, which delivers once they are shut.
    enum class TWalkStage { PumpValvesRunningBackwards, OtherPipes, FurtherPumpValves };
    const auto isPumpValve = [&](const TPipe &pipe) { return pipe.PumpInUse() && pipe.PreventBackflow; };
    const auto otherValveRunsBackwards = [&] {
        for (int k = 1; k <= NodeLinksCount; ++k) {
            const TPipe &pipe = GetPipe(NodeLinks[at(k)].PipeId);
            if (pipe.PreventBackflow && !pipe.PumpInUse() && pipe.FlowUncompressed_m3s < 0)
                return true;
        }
        return false;
    };
    std::set<int> pumpValvesBackwardsAtStart;
    for (int k = 1; k <= NodeLinksCount; ++k) {
        const TPipe &pipe = GetPipe(NodeLinks[at(k)].PipeId);
        if (isPumpValve(pipe) && pipe.FlowUncompressed_m3s < 0)
            pumpValvesBackwardsAtStart.insert(NodeLinks[at(k)].PipeId);
    }
    const bool othersFirst = order.OthersBeforeFurtherPumps;
    for (const TWalkStage stage :
         {TWalkStage::PumpValvesRunningBackwards, TWalkStage::OtherPipes, TWalkStage::FurtherPumpValves}) {
        for (int i = NodeLinksCount; i >= 1 && !aborted; --i) {
            const TNodeLink link = NodeLinks[at(i)];
            TPipe &pipe = GetPipe(link.PipeId);
            if (!(pipe.FlowUncompressed_m3s < 0))
                continue;
            const bool pressureValve = IsPipePRVOrBPVNewControlPipe(link.PipeId);
            const bool pumpValve = isPumpValve(pipe);
            const bool atStart = pumpValvesBackwardsAtStart.count(link.PipeId) > 0;
            const bool inThisStage = stage == TWalkStage::PumpValvesRunningBackwards
                                         ? pumpValve && (atStart || !othersFirst)
                                     : stage == TWalkStage::OtherPipes ? !pumpValve || !othersFirst
                                                                       : pumpValve && othersFirst;
            if ((pressureValve && pressureValvesAfterTheWalk) || (pipe.PumpInUse() && !pipe.PreventBackflow) ||
                !inThisStage)
                continue;
            if (pumpValve && !atStart && !othersFirst && otherValveRunsBackwards())
                order.OrderMattered = true;
            HighlightPipeIdForNetworkFormTimer = link.PipeId;
            UserInterface->ProcessMessages();
            if (pressureValve) {
                aborted = pressureValveStopsTheWalk(link.PipeId);
            } else if (pipe.PreventBackflow &&
                       (nodesJoinedToFixedPressure(link.PipeId) != nodesJoinedToFixedPressure() ||
                        joinsAPressureValvesHeldNode(link) || leavesAStandingLoop(link))) {
                // Shut, this valve would cut joints off from every tank and end
                // pressure, leaving nothing to solve, or leave a pressure valve
                // holding a node nothing else feeds or drains, or leave a loop
                // that no flow passes through (pumps round their sump, a ring
                // behind a pump, behind a shut main), whose flows at rest Newton
                // cannot balance: on these approximate flows it stays open, and
                // the closing pass on the accurate flows judges it.
            } else if (pipe.PreventBackflow) {
                AddLinkPreventBackflow(link.FromNodeId, link.ToNodeId, link.PipeId);
                RemoveLink(link.PipeId);
                regenerateAndSolveAfterLinkChange(solved, status, statusText, Log);
                // The rest of the walk reads the flows with this valve shut: a
                // valve the shutting turned forward is not shut as well. Without
                // them the walk would go on reading flows that no longer stand,
                // and shut valves they alone ran backwards: this start ends.
                if (solved)
                    copyEquationFlowsToPipes();
                else
                    aborted = true;
            } else {
                const std::string question =
                    "Flow in " + pipe.Name + " is negative (" +
                    convertAndFormat(unt_m3_sec, options.UnitOfFlow, pipe.FlowUncompressed_m3s) + " " +
                    unitName(options.UnitOfFlow) + ")." + "\r\r" +
                    "The direction of this pipe must be reversed to continue solving the network." + "\r\r" +
                    "You may wish to review your system design at this point OR you may" + "\r\r" +
                    "Reverse the pipe direction now and continue?";
                if (order.ReversalsAgreed.count(link.PipeId) ||
                    UserInterface->AskYesNo(TMessageKind::Confirmation, question)) {
                    order.ReversalsAgreed.insert(link.PipeId);
                    std::swap(NodeLinks[at(i)].FromNodeId, NodeLinks[at(i)].ToNodeId);
                    Log.Add("Direction of pipe " + std::to_string(link.PipeId) + ", named " + pipe.Name +
                            " was reversed.");
                    regenerateAndSolveAfterLinkChange(solved, status, statusText, Log);
                } else {
                    solved = false;
                    status = StatusStoppedByNegativeFlow;
                    guessIndex = InitialGuessVelocityCount;
                    backwardsPumpsOfLastRefusal_.clear();
                    // The user's answer ends the search in either order.
                    order.OrderMattered = false;
                    aborted = true;
                }
            }
            HighlightPipeIdForNetworkFormTimer = 0;
        }
    }
    if (pumpsAfterTheWalk && solved && !aborted) {
        copyEquationFlowsToPipes();
        // A check valve the walk left open that still runs backwards is
        // shut by the closing pass, which judges the pumps then.
        if (!pumpsRunningBackwards().empty() && !anyCheckValveRunsBackwards())
            disallowPumps();
    }
    if (pressureValvesAfterTheWalk && solved && !aborted) {
        copyEquationFlowsToPipes();
        // A check valve the walk left open that still runs backwards is
        // shut by the closing pass, which judges the pressure valves then.
        for (int i = NodeLinksCount; i >= 1 && !aborted && !anyCheckValveRunsBackwards(); --i)
            if (GetPipe(NodeLinks[at(i)].PipeId).FlowUncompressed_m3s < 0)
                aborted = pressureValveStopsTheWalk(NodeLinks[at(i)].PipeId);
    }
    if (!solved && NodeLinksPreventBackflowCount > 0)
        reopenShutCheckValves(Log);
}

void TNetwork::reopenShutCheckValves(TResultsLog &Log)
{
    // The loops were drawn for the shut valves; what is solved next needs
    // them for the network as drawn.
    putBackClosedCheckValves();
    PipeLoopsRemoveAllLoops();
    PipeLoopsGenerateAllLoops(Log);
}

bool TNetwork::leavesAStandingLoop(const TNodeLink &link) const
{
    const std::vector<char> before = pipesInStandingLoops(0);
    const std::vector<char> after = pipesInStandingLoops(link.PipeId);
    for (std::size_t pipeId = 0; pipeId < after.size(); ++pipeId)
        if (after[pipeId] && !before[pipeId])
            return true;
    return false;
}

std::vector<char> TNetwork::pipesInStandingLoops(int leavingOutPipeId) const
{
    // Flow passes along a pipe only on a path from one tank, end pressure or
    // demand to another. With every such node joined to one more node of
    // its own, those paths become loops through that node: a pipe is in a
    // loop that nothing passes through when the pipes joined to it by more
    // than one path (its block) never reach that node. Such a loop stands
    // at rest unless its pumps drive a flow round it: where their heads at
    // no flow do not add up to nothing round every loop of the block.
    const auto valid = [](int id) { return id >= 1 && id <= MaxNodes; };
    struct TEdge {
        int A, B, PipeId;
        double Lift_bar;
    };
    std::vector<TEdge> edges;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &l = NodeLinks[at(i)];
        if (l.PipeId == leavingOutPipeId || !valid(l.FromNodeId) || !valid(l.ToNodeId) || l.FromNodeId == l.ToNodeId)
            continue;
        const TPipe &pipe = GetPipe(l.PipeId);
        const double lift_bar =
            pipe.PumpInUse() ? pipe.Pump.calcPumpHead_Bar(0, GetPipeFluid(l.PipeId).density_kgs_m3) : 0;
        edges.push_back({l.FromNodeId, l.ToNodeId, l.PipeId, lift_bar});
    }
    constexpr int Outside = 0;
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id))
        if (valid(id) && (GetNode(id).NodeType != Joint || jointCarriesDemand(id)))
            edges.push_back({Outside, id, 0, 0});
    // A pressure valve passes on what reaches its control node.
    for (const auto &[heldNode, controlNode] : pressureValveHeldAndControlNodes())
        if (valid(heldNode) && valid(controlNode))
            edges.push_back({heldNode, controlNode, 0, 0});
    const double tolerance_bar = ConfigOptions.NodeBalancingToleranceFinal_bar;
    const auto pumpsCancelRound = [&](const std::vector<int> &block) {
        std::map<int, double> head_bar{{edges[at(block.front())].A, 0.0}};
        for (bool grew = true; grew;) {
            grew = false;
            for (const int e : block) {
                const TEdge &edge = edges[at(e)];
                const auto a = head_bar.find(edge.A), b = head_bar.find(edge.B);
                if (a != head_bar.end() && b == head_bar.end()) {
                    head_bar[edge.B] = a->second + edge.Lift_bar;
                    grew = true;
                } else if (a == head_bar.end() && b != head_bar.end()) {
                    head_bar[edge.A] = b->second - edge.Lift_bar;
                    grew = true;
                } else if (a != head_bar.end() && !(std::fabs(a->second + edge.Lift_bar - b->second) <= tolerance_bar)) {
                    return false;
                }
            }
        }
        return true;
    };

    std::vector<std::vector<int>> touching(at(MaxNodes + 1));
    for (std::size_t e = 0; e < edges.size(); ++e) {
        touching[at(edges[e].A)].push_back(static_cast<int>(e));
        touching[at(edges[e].B)].push_back(static_cast<int>(e));
    }
    std::vector<char> standing(at(MaxPipes + 1), 0);
    std::vector<int> found(at(MaxNodes + 1), 0), low(at(MaxNodes + 1), 0);
    std::vector<int> edgeStack;
    int clock = 0;
    // The blocks by the edges met on a depth-first walk; without recursion,
    // each frame keeps its node, the edge it came by and its next edge.
    struct TFrame {
        int Node, ByEdge;
        std::size_t Next;
    };
    const auto closeBlock = [&](int lastEdge) {
        std::vector<int> block;
        bool reachesOutside = false;
        for (int e = -1; e != lastEdge;) {
            e = edgeStack.back();
            edgeStack.pop_back();
            block.push_back(e);
            reachesOutside = reachesOutside || edges[at(e)].A == Outside;
        }
        if (block.size() < 2 || reachesOutside || !pumpsCancelRound(block))
            return;
        for (const int e : block)
            if (edges[at(e)].PipeId >= 1 && edges[at(e)].PipeId <= MaxPipes)
                standing[at(edges[at(e)].PipeId)] = 1;
    };
    for (int root = 0; root <= MaxNodes; ++root) {
        if (found[at(root)] || touching[at(root)].empty())
            continue;
        std::vector<TFrame> frames{{root, -1, 0}};
        found[at(root)] = low[at(root)] = ++clock;
        while (!frames.empty()) {
            TFrame &frame = frames.back();
            const int u = frame.Node;
            if (frame.Next < touching[at(u)].size()) {
                const int e = touching[at(u)][frame.Next++];
                if (e == frame.ByEdge)
                    continue;
                const int v = edges[at(e)].A == u ? edges[at(e)].B : edges[at(e)].A;
                if (!found[at(v)]) {
                    edgeStack.push_back(e);
                    found[at(v)] = low[at(v)] = ++clock;
                    frames.push_back({v, e, 0});
                } else if (found[at(v)] < found[at(u)]) {
                    edgeStack.push_back(e);
                    low[at(u)] = std::min(low[at(u)], found[at(v)]);
                }
                continue;
            }
            const int byEdge = frame.ByEdge;
            frames.pop_back();
            if (frames.empty())
                break;
            const int parent = frames.back().Node;
            low[at(parent)] = std::min(low[at(parent)], low[at(u)]);
            if (low[at(u)] >= found[at(parent)])
                closeBlock(byEdge);
        }
    }
    return standing;
}

std::vector<int> TNetwork::pumpsRunningBackwards() const
{
    std::vector<int> pumps;
    for (int i = NodeLinksCount; i >= 1; --i) {
        const int pipeId = NodeLinks[at(i)].PipeId;
        if (GetPipe(pipeId).PumpInUse() && !GetPipe(pipeId).PreventBackflow && pipeRunsBackwards(pipeId))
            pumps.push_back(pipeId);
    }
    return pumps;
}

bool TNetwork::joinsAPressureValvesHeldNode(const TNodeLink &link) const
{
    for (const auto &[heldNode, controlNode] : pressureValveHeldAndControlNodes())
        if (link.FromNodeId == heldNode || link.ToNodeId == heldNode)
            return true;
    return false;
}

bool TNetwork::anyCheckValveRunsBackwards() const
{
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const int pipeId = NodeLinks[at(i)].PipeId;
        if (GetPipe(pipeId).PreventBackflow && pipeRunsBackwards(pipeId))
            return true;
    }
    return false;
}

bool TNetwork::anyCheckValveInLinks() const
{
    for (int i = 1; i <= NodeLinksCount; ++i)
        if (GetPipe(NodeLinks[at(i)].PipeId).PreventBackflow)
            return true;
    return NodeLinksPreventBackflowCount > 0;
}

void TNetwork::copyEquationFlowsToPipes()
{
    // The volume flows as of the last step taken.
    MatrixEquations.CalculateQm3sVariables();
    // Each pipe's column is the last link that holds it.
    std::vector<int> lastColumn(at(MaxPipes + 1), -1);
    for (int k = 1; k <= NodeLinksCount; ++k) {
        const int pipeId = NodeLinks[at(k)].PipeId;
        if (pipeId >= 1 && pipeId <= MaxPipes)
            lastColumn[at(pipeId)] = k;
    }
    for (int k = 1; k <= NodeLinksCount; ++k) {
        const int pipeId = NodeLinks[at(k)].PipeId;
        const int column = pipeId >= 1 && pipeId <= MaxPipes ? lastColumn[at(pipeId)] : getQIndexOfPipeId(pipeId);
        if (column > 0)
            GetPipe(pipeId).FlowUncompressed_m3s = static_cast<double>(MatrixEquations.Qm3sVariables[at(column)]);
    }
}

void TNetwork::SolveNetworkNewtonWithDischargeEstimates(bool &solved, bool &solutionOk, TResultsLog &Log)
{
    TCalculationScope busy(*this);
    CalculatingString = "Preparing to solve network.";
    UserInterface->ProcessMessages();
    solvedSuccessful = false;
    CalculationOverflowCount = 0;
    WarningCount = 0;
    CommentCount = 0;
    MatrixEquations.IterationCountTotal = 0;
    MatrixEquations.IterationCountTotalSaved = 0;
    int status = 0;
    CurrentMethodOfSolution = EstimateDischargeNewtonOnly;
    solved = false;
    solutionOk = false;
    StopCalculating = false;
    FinalPressureBalanceToleranceMaybeTooSmall = false;
    HighestPressureBalancingToleranceFinal_bar = 0;
    HighestPressureBalancingTolerancePipeId = 0;
    fillInitialGuessFlowVelocities();
    PumpsRefusedRunningBackwards = false;
    backwardsPumpsOfLastRefusal_.clear();
    // This method's own flow tolerance, not one an earlier run left behind.
    MatrixEquations.MinFlowTermsAccuracy_kgs =
        ConfigOptions.CalculationParameters[NewtonDarcyFromDischargeEstMinFlowBalanceKgPerSec];

    const TConfigOptions &options = ConfigOptions;
    const auto &parameters = options.CalculationParameters;
    const int maxIterationsInitial = Trunc(parameters[NewtonDarcyFromDischargeEstMaxIterationsInitial]);
    const double loopBalanceInitial = parameters[NewtonDarcyFromDischargeEstMinLoopHeadBalanceInitialBar];
    const TUnit velocityUnit = options.UnitOfVelocity;

    try {
        prepareLinksAndLoops(Log);

        int pass = 0;
        int passesRun = 0;
        bool acceptNegativeFlow = false;
        std::set<std::string> closingsWritten;
        // The valves a start's walk shut that its accurate heads would open,
        // where the network could then not be balanced with them open: the
        // cause named if no start succeeds and nothing else is named.
        std::vector<std::string> walkValvesNotHeld;
        bool pumpsInLinks = false;
        for (int k = 1; k <= NodeLinksCount; ++k)
            pumpsInLinks = pumpsInLinks || GetPipe(NodeLinks[at(k)].PipeId).PumpInUse();
        while (!solved && status != StatusStopSearching && pass < 2 && passesRun < MaxSearchPasses &&
               !StopCalculating) {
            ++pass;
            ++passesRun;
            acceptNegativeFlow = pass == 2;
            int i = 0;
            // Where a start's walk shut a further pump's valve while other
            // valves still ran backwards, and the start then failed, the same
            // start is walked once more in the second order, as the closing
            // starts again in its second order: from the links, log and
            // findings the start set out with.
            TWalkOrder walkOrder;
            struct TStartState {
                TNodeLinks Links{};
                int LinksCount = 0;
                std::size_t LogLines = 0;
                std::set<std::string> ClosingsWritten, CutOffProblemsLogged;
                std::vector<std::string> WalkValvesNotHeld;
                std::vector<int> BackwardsPumps;
                int Pass = 0;
                bool AcceptNegativeFlow = false;
            } startState;
            while (!solved && i < InitialGuessVelocityCount && !StopCalculating) {
                ++i;
                if (!walkOrder.OthersBeforeFurtherPumps) {
                    walkOrder = TWalkOrder{};
                    startState.Links = NodeLinks;
                    startState.LinksCount = NodeLinksCount;
                    startState.LogLines = Log.Lines.size();
                    startState.ClosingsWritten = closingsWritten;
                    startState.CutOffProblemsLogged = cutOffProblemsLogged_;
                    startState.WalkValvesNotHeld = walkValvesNotHeld;
                    startState.BackwardsPumps = backwardsPumpsOfLastRefusal_;
                    startState.Pass = pass;
                    startState.AcceptNegativeFlow = acceptNegativeFlow;
                }
                const double velocity = NetworkClass_ArrayInitialGuessFlowVelocity_ms[at(i)];
                const std::string velocityText =
                    convertAndFormat(unt_m_Sec, velocityUnit, velocity) + " " + unitName(velocityUnit);
                solved = true;

                // One attempt with this guess velocity.
                UserInterface->ProcessMessages();
                CalculatingString = "Set initial flow estimates using velocity: " + velocityText;
                UserInterface->ProcessMessages();
                bool flowBalanceAdjusted = false;
                SetAllInitialFlowGuesses(Log, flowBalanceAdjusted, velocity);
                ++MatrixEquations.IterationCountTotal;
                Log.Add(" ");
                Log.Add("Iteration " + std::to_string(MatrixEquations.IterationCountTotal));
                Log.Add("Start flow estimates using initial discharge velocity of " + velocityText);
                bool continuityOk = false, continuityPositive = false;
                CheckFlowContinuity(continuityOk, continuityPositive, Log);
                for (int k = 1; k <= NodeLinksCount; ++k) {
                    TPipe &pipe = GetPipe(NodeLinks[at(k)].PipeId);
                    pipe.FlowUncompressed_m3s = pipe.FlowGuessUncompressed_m3s;
                }
                CalculatingString = "Solving Network Equations...";
                UserInterface->ProcessMessages();
                MatrixEquationsGenerate(MatrixEquations, Log, true);
                UserInterface->ProcessMessages();

                status = 0;
                std::string statusText;
                MatrixEquations.SaveQkgsVariablesLinearTheory();
                solveNewtonDarcy(solved, status, statusText, Log, maxIterationsInitial, 1.0, loopBalanceInitial);
                // From rough start flows the run can swing through large
                // reverse flows in pumps, where the turned curve pushes back
                // hard: it is tried once more from the same flows with the
                // pumps holding their no-flow head running backwards.
                if (!solved && pumpsInLinks) {
                    MatrixEquations.RestoreQkgsVariablesLinearTheory();
                    MatrixEquations.ReversedPumpsHoldNoFlowHead = true;
                    solveNewtonDarcy(solved, status, statusText, Log, maxIterationsInitial, 1.0, loopBalanceInitial);
                    MatrixEquations.ReversedPumpsHoldNoFlowHead = false;
                }
                bool negative = MatrixEquations.IsAnyQVariableNegative();
                SolvedMessage(solved, false, negative, acceptNegativeFlow, Log);
                UserInterface->ProcessMessages();

                if (!solved) {
                    if (status == StatusCalculationOverflow) {
                        ++CalculationOverflowCount;
                        Log.Add(" ");
                        Log.Add("Iteration " + std::to_string(MatrixEquations.IterationCountTotal) +
                                ": Calculation failed");
                        Log.Add("Flows may be too small or too large to provide accurate results.");
                    } else {
                        Log.Add(statusText);
                    }
                } else {
                    copyEquationFlowsToPipes();
                    negative = MatrixEquations.IsAnyQVariableNegative();
                    // The user's reversals of the pipes with reverse flows,
                    // then the final run on the turned network.
                    auto acceptNegativeFlowsAndFinish = [&] {
                        acceptNegativeFlowsOfGuess(solved, status, i, Log, walkOrder);
                        if (solved) {
                            solveFinalBalance(solved, status, statusText, Log);
                            if (!solved) {
                                // The valves the walk shut on this start's
                                // flows are no part of the next start.
                                if (NodeLinksPreventBackflowCount > 0)
                                    reopenShutCheckValves(Log);
                                // Back to first-pass mode with the next guess.
                                acceptNegativeFlow = false;
                                pass = 0;
                            }
                        }
                    };
                    if (negative && !acceptNegativeFlow) {
                        solved = false;
                    } else if (negative) {
                        acceptNegativeFlowsAndFinish();
                    } else {
                        MatrixEquationsGenerate(MatrixEquations, Log, true);
                        CalculatingString = "Found approximate solution. Refining...";
                        UserInterface->ProcessMessages();
                        solveFinalBalance(solved, status, statusText, Log);
                        negative = MatrixEquations.IsAnyQVariableNegative();
                        if (solved && !negative) {
                            SolvedMessage(true, true, false, acceptNegativeFlow, Log);
                        } else if (solved && acceptNegativeFlow) {
                            // A refined flow that runs against its pipe is
                            // offered for reversal as an approximate one is.
                            SolvedMessage(true, true, true, acceptNegativeFlow, Log);
                            copyEquationFlowsToPipes();
                            acceptNegativeFlowsAndFinish();
                        } else {
                            CalculatingString = "Solving Network Equations...";
                            solved = false;
                            SolvedMessage(false, true, negative, acceptNegativeFlow, Log);
                        }
                    }
                }

                // Check valves running backwards in the accurate flows are
                // shut once and the network solved again; where that leaves
                // a valve the heads would open, or one running backwards,
                // this guess is no solution and the next starts from the
                // drawn valves.
                if (solved && anyCheckValveInLinks()) {
                    copyEquationFlowsToPipes();
                    ReCalcNetworkFromMatrixQVariables(solved, Log);
                    // The walk shut valves on approximate flows: where the
                    // accurate heads would open one of them, every valve is
                    // opened again and the accurate flows decide.
                    if (NodeLinksPreventBackflowCount > 0 && !closedCheckValvesHold()) {
                        TResultsLog notHeld;
                        checkValvesHold(notHeld);
                        reopenShutCheckValves(Log);
                        MatrixEquationsGenerate(MatrixEquations, Log, true);
                        solveFinalBalance(solved, status, statusText, Log);
                        if (!solved)
                            walkValvesNotHeld = notHeld.Lines;
                        if (solved) {
                            copyEquationFlowsToPipes();
                            ReCalcNetworkFromMatrixQVariables(solved, Log);
                        }
                    }
                    PumpsRefusedRunningBackwards = false;
                    // Start after start can end on the same closing: its
                    // lines are written the first time only.
                    TResultsLog closing;
                    CheckNetworkForNegativeFlowsPreventBackflow(solved, closing);
                    std::string closingText;
                    for (const std::string &line : closing.Lines)
                        closingText += line + '\n';
                    if (closingsWritten.insert(closingText).second)
                        for (const std::string &line : closing.Lines)
                            Log.Add(line);
                    if (!solved) {
                        // Refused for a pump still running backwards after
                        // the closing, or for something else.
                        backwardsPumpsOfLastRefusal_ =
                            PumpsRefusedRunningBackwards ? pumpsRunningBackwards() : std::vector<int>{};
                        status = StatusStoppedByNegativeFlow;
                        PipeLoopsRemoveAllLoops();
                        PipeLoopsGenerateAllLoops(Log);
                    }
                }
                if (!solved && walkOrder.OrderMattered && !walkOrder.OthersBeforeFurtherPumps && !StopCalculating) {
                    if (NodeLinksPreventBackflowCount > 0 || !cutOffLinks_.empty())
                        putBackClosedCheckValves();
                    NodeLinks = startState.Links;
                    NodeLinksCount = startState.LinksCount;
                    Log.Lines.resize(startState.LogLines);
                    closingsWritten = startState.ClosingsWritten;
                    cutOffProblemsLogged_ = startState.CutOffProblemsLogged;
                    walkValvesNotHeld = startState.WalkValvesNotHeld;
                    backwardsPumpsOfLastRefusal_ = startState.BackwardsPumps;
                    pass = startState.Pass;
                    acceptNegativeFlow = startState.AcceptNegativeFlow;
                    TResultsLog loopsLog;
                    PipeLoopsRemoveAllLoops();
                    PipeLoopsGenerateAllLoops(loopsLog);
                    walkOrder.OthersBeforeFurtherPumps = true;
                    walkOrder.OrderMattered = false;
                    status = 0;
                    --i;
                    continue;
                }
                walkOrder.OthersBeforeFurtherPumps = false;
                if (solved) {
                    balanceBeyondTheLoopTolerance(Log);
                    // Balanced further, a pump that stood near no flow can run
                    // backwards: it is disallowed as at every other step, never
                    // turned round with the pipes that show negative flow (its
                    // head would turn round with it).
                    if (!pumpsRunningBackwards().empty()) {
                        solved = false;
                        backwardsPumpsOfLastRefusal_ = pumpsRunningBackwards();
                        Log.Add("Found solution with negative flow in a pipe containing a pump: Disallow and continue");
                        if (NodeLinksPreventBackflowCount > 0 || !cutOffLinks_.empty())
                            reopenShutCheckValves(Log);
                        continue;
                    }
                    ReverseAnyNegativeFlowPipesForFinalSolution(solved, Log);
                    ReCalcNetworkFromMatrixQVariables(solved, Log);
                    if (!solved) {
                        i = InitialGuessVelocityCount;
                        status = StatusStopSearching;
                    }
                }
            }
        }
        if (StopCalculating)
            solved = false;
        // Where the search ended on solutions refused for pumps running
        // backwards, the pumps are named: the system is not over-controlled.
        PumpsRefusedRunningBackwards = !solved && !StopCalculating && !backwardsPumpsOfLastRefusal_.empty();
        if (PumpsRefusedRunningBackwards) {
            Log.Add(" ");
            Log.Add("Found solution with negative flow in a pipe containing a pump: Not Allowed ");
            for (const int pipeId : backwardsPumpsOfLastRefusal_)
                logPumpCannotBeReversed(pipeId, Log);
        } else if (!solved && !StopCalculating) {
            for (const std::string &line : walkValvesNotHeld)
                Log.Add(line);
        }
        // A balance reached from the start flows can leave any flow round a
        // loop whose pipes lose almost nothing; only balanced loops solve.
        if (solved && logUnbalancedLoops(Log))
            solved = false;

        restoreAllPreparedLinks(Log);
        if (solved) {
            SetFlowControlPressureLosses(solved, Log, true);
            SetPumpsSetFlowRatePressureLosses(solved, Log, true);
        }
        if (solved) {
            if (logPressureBelowAbsoluteZero(Log))
                solved = false;
            SetResultsColorItemMinMaxValues();
        }
        if (solved)
            CheckNetworkSolutionOk(Log, solutionOk);
        if (solutionOk) {
            solvedSuccessful = true;
            logDischargeEstimateSummary(Log);
        }
        if (StopCalculating) {
            Log.Add(" ");
            Log.Add("*** Calculation Stopped. System was not solved.");
        }
    } catch (const std::exception &e) {
        HighlightPipeIdForNetworkFormTimer = 0;
        // The pipes the walk shut, and the joints they cut off, go back with
        // the rest.
        restoreAllPreparedLinks(Log);
        logMethodException(Log, e);
        solved = false;
        solutionOk = false;
    }
}

double TNetwork::laminarSlope_bar_per_kgs(int pipeId) const
{
    // Hagen-Poiseuille: a still pipe's loss rises with the first small flow
    // at 128·μ·L / (π·D⁴·ρ), and no faster flow loses less for its flow.
    const TPipe &pipe = GetPipe(pipeId);
    const TFluid &fluid = GetPipeFluid(pipeId);
    const double viscosity_Pas = fluid.centipoise / 1000.0;
    const double d = pipe.InnerDiameter_m;
    const double slope_Pa_per_kgs =
        128.0 * viscosity_Pas * pipe.Length_m / (std::numbers::pi * d * d * d * d * fluid.density_kgs_m3);
    const double slope_bar_per_kgs = slope_Pa_per_kgs / 1e5;
    return std::isfinite(slope_bar_per_kgs) && slope_bar_per_kgs > 0 ? slope_bar_per_kgs : 0;
}

TNetwork::TLoopBalance TNetwork::loopBalance(int loop) const
{
    TLoopBalance balance;
    const auto &pipes = PipeLoops[at(loop)];
    const int count = PipeLoopsPipeCount[at(loop)];
    if (count < 2)
        return balance;
    int from = 0, to = 0;
    GetFromAndToNodeIds(pipes[1], from, to);
    const int start = from;
    int w = from;
    double largestFlow_kgs = 0;
    for (int i = 1; i <= count; ++i) {
        const int pipeId = pipes[at(i)];
        GetFromAndToNodeIds(pipeId, from, to);
        const double loss = pipeSolutionLoss_bar(pipeId);
        if (from == w) {
            balance.Sum_bar += loss;
            w = to;
        } else if (to == w) {
            balance.Sum_bar -= loss;
            w = from;
        } else {
            return balance;
        }
        balance.Magnitude_bar += std::fabs(loss);
        // Friction and fitting losses grow at least as fast as the flow, so
        // their loss over the flow is the least their slope can be.
        const TPipe &pipe = GetPipe(pipeId);
        const double flow_kgs = std::fabs(pipe.FlowUncompressed_m3s) * GetPipeFluid(pipeId).density_kgs_m3;
        double resistance_mHd = pipe.PipeFrictionLoss_mHd_Fluid;
        if (pipe.FittingsInUse())
            resistance_mHd += pipe.FittingsLoss_mHd_Fluid;
        const double resistance_bar = std::fabs(
            convertHeadPressureUnit(unt_m_hd_fluid, unt_Bar_G, resistance_mHd, GetPipeFluid(pipeId).density_kgs_m3));
        const double slope = flow_kgs > 0 ? resistance_bar / flow_kgs : 0;
        // A pipe without flow resists the first flow at its laminar slope.
        balance.Slope_bar_per_kgs += slope > 0 && std::isfinite(slope) ? slope : laminarSlope_bar_per_kgs(pipeId);
        largestFlow_kgs = std::max(largestFlow_kgs, flow_kgs);
    }
    // Only a loop that closes on itself must add up to nothing.
    balance.Closed = w == start;
    // The change of flow round the loop that would balance it, at the least
    // slope: none where nothing in the loop resists a flow.
    balance.Correction_kgs = balance.Slope_bar_per_kgs > 0 ? std::fabs(balance.Sum_bar) / balance.Slope_bar_per_kgs
                             : balance.Sum_bar == 0      ? 0
                                                         : HUGE_VAL;
    balance.AllowedCorrection_kgs =
        std::max(MatrixEquations.MinFlowTermsAccuracy_kgs, RelativeLoopFlowCorrection * largestFlow_kgs);
    return balance;
}

bool TNetwork::loopsLeftUndriven(double &headBalanceNeeded_bar) const
{
    bool undriven = false;
    headBalanceNeeded_bar = HUGE_VAL;
    for (int loop = 1; loop <= PipeLoopsCount; ++loop) {
        const TLoopBalance balance = loopBalance(loop);
        if (!balance.Closed || balance.Correction_kgs <= balance.AllowedCorrection_kgs)
            continue;
        undriven = true;
        headBalanceNeeded_bar =
            std::min(headBalanceNeeded_bar, 0.01 * balance.AllowedCorrection_kgs * balance.Slope_bar_per_kgs);
    }
    return undriven;
}

double TNetwork::largestPipeBalanceError_bar() const
{
    // As the checks after the solve weigh it: each pipe's loss against the
    // pressures that the losses of other pipes carried to its ends.
    double largest = 0;
    for (int k = 1; k <= NodeLinksCount; ++k) {
        const TNodeLink &link = NodeLinks[at(k)];
        const TNode &from = GetNode(link.FromNodeId);
        const TNode &to = GetNode(link.ToNodeId);
        if (!from.IsPressureSet || !to.IsPressureSet)
            continue;
        const double error =
            std::fabs(from.Pressure_Bar_g - to.Pressure_Bar_g - pipeSolutionLoss_bar(link.PipeId));
        if (std::isfinite(error))
            largest = std::max(largest, error);
    }
    return largest;
}

double TNetwork::headBalanceStillNeeded_bar() const
{
    double needed = HUGE_VAL;
    loopsLeftUndriven(needed);
    // A pipe whose ends were reached along other pipes carries the balance
    // errors of every loop between, so the pipe check after the solve can
    // find more than the loop tolerance the iteration stopped at. The loop
    // errors scale together: they are brought down in the ratio the pipe
    // check asks for.
    const double allowed = ConfigOptions.NodeBalancingToleranceFinal_bar;
    const double largest = largestPipeBalanceError_bar();
    const double loopError = static_cast<double>(MatrixEquations.FResultBestHeadBarAccuracy);
    if (largest > allowed && loopError > 0)
        needed = std::min(needed, 0.5 * loopError * allowed / largest);
    return needed;
}

void TNetwork::balanceBeyondTheLoopTolerance(TResultsLog &Log)
{
    // The iteration stops when every loop balances to within the loop
    // tolerance. Two kinds of flows can meet that and still not be the
    // solution the checks expect: a circulation round a loop of pipes that
    // lose almost nothing, which balances whatever flow goes round it, and
    // loop errors that add up along the pipes between a pipe and the
    // pressures at its ends to more than the pipe check allows. The
    // iteration goes on with full steps to the balance these need; a run
    // that leaves the equations less balanced than the method's tolerances
    // ask is undone.
    bool recalculated = true;
    ReCalcNetworkFromMatrixQVariables(recalculated, Log);
    double headBalance_bar = headBalanceStillNeeded_bar();
    if (!(headBalance_bar > 0 && headBalance_bar < HUGE_VAL))
        return;
    TMatrixEquations &e = MatrixEquations;
    const double loopBalanceFinal =
        ConfigOptions.CalculationParameters[NewtonDarcyFromDischargeEstMinLoopHeadBalanceFinalBar];
    e.SaveQkgsVariablesLinearTheory();
    bool solved = false;
    int status = 0;
    std::string statusText;
    TResultsLog runLog; // the lines of a run that may be undone
    for (int round = 1; round <= 3 && !StopCalculating; ++round) {
        solveNewtonDarcy(solved, status, statusText, runLog, FurtherBalanceIterations, 1.0, headBalance_bar);
        ReCalcNetworkFromMatrixQVariables(recalculated, Log);
        headBalance_bar = headBalanceStillNeeded_bar();
        if (!(headBalance_bar > 0 && headBalance_bar < HUGE_VAL))
            break;
    }
    // The flows must still meet the method's own tolerances.
    e.MinHeadTermsAccuracy_bar = loopBalanceFinal;
    bool evaluated = false, accurate = false;
    Extended size = 0;
    e.CalculateAndCheckFAccurate(evaluated, accurate, size);
    if (!evaluated || !accurate || status == StatusCalculationOverflow) {
        e.RestoreQkgsVariablesLinearTheory();
        e.CalculateQm3sVariables();
        ReCalcNetworkFromMatrixQVariables(recalculated, Log);
    }
}

bool TNetwork::logUnbalancedLoops(TResultsLog &Log)
{
    // A loop balanced within the user's loop tolerance is balanced when the
    // change of flow that would balance it exactly is a small part of the
    // flows in it; a circulation that the heads round the loop do not drive
    // is refused however small its losses.
    const double tolerance_bar =
        ConfigOptions.CalculationParameters[NewtonDarcyFromDischargeEstMinLoopHeadBalanceFinalBar];
    bool unbalanced = false;
    for (int loop = 1; loop <= PipeLoopsCount; ++loop) {
        const TLoopBalance balance = loopBalance(loop);
        if (!balance.Closed)
            continue;
        const bool headsBalance = std::fabs(balance.Sum_bar) <= tolerance_bar;
        if (headsBalance && balance.Correction_kgs <= balance.AllowedCorrection_kgs)
            continue;
        unbalanced = true;
        Log.Add(" ");
        Log.Add(">>> PROBLEM:");
        if (!std::isfinite(balance.Sum_bar))
            Log.Add("The pipe losses round loop " + std::to_string(loop) + " are not numbers.");
        else if (headsBalance && std::isfinite(balance.Correction_kgs))
            Log.Add("The pipe losses round loop " + std::to_string(loop) + " add up to " +
                    formatFixed(12, balance.Sum_bar) + " bar, but the flow round the loop is " +
                    formatFixed(9, balance.Correction_kgs) +
                    " kg/sec away from the flow its pipe losses would balance (a circulation that nothing drives).");
        else if (headsBalance)
            Log.Add("The pipe losses round loop " + std::to_string(loop) + " add up to " +
                    formatFixed(12, balance.Sum_bar) +
                    " bar, but nothing in the loop resists a flow round it (a circulation that nothing drives).");
        else
            Log.Add("The pipe losses round loop " + std::to_string(loop) + " add up to " +
                    formatFixed(12, balance.Sum_bar) + " bar instead of balancing (" +
                    formatFixed(2, balance.Magnitude_bar > 0 ? std::fabs(balance.Sum_bar) / balance.Magnitude_bar * 100
                                                             : 100) +
                    "% of the losses in the loop).");
        Log.Add("The flows found from the discharge estimates do not solve the system.");
    }
    return unbalanced;
}

void TNetwork::logDischargeEstimateSummary(TResultsLog &Log)
{
    const TConfigOptions &options = ConfigOptions;
    const double atmosphere = options.Atmosphere_bar_a;
    const double zoneOneDensity = FluidZones[1].Fluid.density_kgs_m3;
    const TUnit pressureUnit = options.UnitOfPressure;
    auto pressureText = [&](double value_bar) {
        return formatFixed(6, convertPressure(unt_Bar_G, pressureUnit, value_bar, atmosphere, zoneOneDensity)) + " " +
               unitPlainName(pressureUnit);
    };
    const double loopBalanceFinal =
        options.CalculationParameters[NewtonDarcyFromDischargeEstMinLoopHeadBalanceFinalBar];
    TSystemSummaryData data;
    GetSystemSummaryData(data);

    Log.Add(" ");
    Log.Add(" ");
    Log.Add("Final Solution Details:");
    LogAddBreakLine(Log);
    Log.Add("Darcy-Weisbach Calculation method with Colebrook-White Friction Factor equations.");
    Log.Add(" ");
    Log.Add("All Node Pressure balances accurate to: " + pressureText(HighestPressureBalancingToleranceFinal_bar));
    Log.Add(" ");
    Log.Add("All Loop Pressure balances accurate to: " + pressureText(loopBalanceFinal));
    if (data.HighestLoopLoss_bar > 0) {
        Log.Add(" ");
        Log.Add("Largest Resistance Loss balanced is: " + pressureText(data.HighestLoopLoss_bar));
        Log.Add("(across any single pressure equation for a pipe loop or end to end section)");
        // Losses within the loop balance itself are those of flows that are
        // as good as none: a part of them says nothing.
        if (data.HighestLoopLoss_bar > loopBalanceFinal) {
            Log.Add(" ");
            Log.Add("Pressure balances for loops accurate to within " +
                    formatFixed(6, loopBalanceFinal / data.HighestLoopLoss_bar * 100.0) + "%");
            Log.Add("(of the Largest Resistance Loss across any single pressure equation)");
        }
    }

    Log.Add(" ");
    logSummaryConfigurationAndExtremes(Log, data, true);
}

} // namespace tessaran
