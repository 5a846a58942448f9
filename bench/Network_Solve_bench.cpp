// Loop finding, equation generation and the whole calculation by each liquid
// method on seeded looped networks: grids of 100, 500 and 1000 pipes (joints
// with demands, fed by four tanks, dead-end branches to make up the count) and
// an irregular network of 950 pipes with three tanks, a pump, fittings and
// laminar and transitional service pipes, also with 4 and 8 standby stations
// of two unalike pumps behind check valves. Iteration counts are counters; the
// discharge-estimate method's questions are all answered Yes. Gas grids of
// 100, 300 and 990 pipes from three supplies at 5 bar g are solved by both
// gas methods and two gas equations at a small demand at every joint and at
// fifty and a hundred times it; node adjust also on the 990-pipe grid with 0,
// 1, 2 and 6 check valves that close, and flow adjust on the 100-pipe grid
// with 5 that close at tight flow balances, beside the grid without them; the
// gas grid reported with check valves that close, beside its twin.
//
// Beside the steady re-solve stand what a person waits for: the first
// calculation of a network as drawn (a new network object each round, so the
// loops are found, the pipes drawn against the flow reversed and the memory
// touched for the first time), the same in a process of its own that has
// solved nothing before, making and destroying an empty network, and the
// peak memory of a process that builds and solves one network.

#include "bench/Bench_Main.h"
#include "network/Network_Class.h"
#include "platform/Stream.h"
#include "tests/network/Benchmark_Networks.h"
#include "tests/network/Gas_Grid_Network.h"

#include <benchmark/benchmark.h>

#include <linux/perf_event.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace tessaran;

namespace {

// Accepts every question (the reversal of pipes drawn against the flow).
class AcceptingUserInterface : public TUserInterfaceSeam {
public:
    void ShowMessage(TMessageKind, const std::string &) override {}
    bool AskYesNo(TMessageKind, const std::string &) override { return true; }
    void ProcessMessages() override {}
    int TestResultsMode() const override { return 1; }
};

AcceptingUserInterface acceptingUserInterface;

// range(0) pipes, range(1) 0 for the grid, 1 for the irregular network.
std::unique_ptr<TNetwork> benchNetwork(const benchmark::State &state)
{
    const int pipes = static_cast<int>(state.range(0));
    return state.range(1) == 0 ? test::GridNetwork(pipes, 7, &acceptingUserInterface)
                               : test::IrregularNetwork(pipes, 11, &acceptingUserInterface);
}

void requireSolved(benchmark::State &state, bool solved)
{
    if (!solved)
        state.SkipWithError("not solved");
}

void BM_LoopFinding(benchmark::State &state)
{
    auto network = benchNetwork(state);
    TResultsLog log;
    for (auto _ : state) {
        network->PipeLoopsRemoveAllLoops();
        network->PipeLoopsGenerateAllLoops(log);
        log.Clear();
    }
    state.counters["loops"] = network->PipeLoopsCount;
}

// Loops are kept while the layout stays: each round searches a network
// that has never been searched, built outside the timing.
void BM_LoopFindingFresh(benchmark::State &state)
{
    TResultsLog log;
    int loops = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto network = benchNetwork(state);
        log.Clear();
        state.ResumeTiming();
        network->PipeLoopsRemoveAllLoops();
        network->PipeLoopsGenerateAllLoops(log);
        state.PauseTiming();
        loops = network->PipeLoopsCount;
        network.reset();
        state.ResumeTiming();
    }
    state.counters["loops"] = loops;
}

// A reversed pipe keeps the searches of the last generation: each round
// turns one pipe and finds the loops again.
void BM_LoopFindingAfterReversal(benchmark::State &state)
{
    auto network = benchNetwork(state);
    TResultsLog log;
    network->PipeLoopsGenerateAllLoops(log);
    const int pipe = network->NodeLinks[1].PipeId;
    for (auto _ : state) {
        network->ReversePipeLink(pipe);
        network->PipeLoopsRemoveAllLoops();
        network->PipeLoopsGenerateAllLoops(log);
        log.Clear();
    }
    state.counters["loops"] = network->PipeLoopsCount;
}

// What the discharge-estimate method repeats for each pipe the user agrees
// to turn round: the loops, the equations and a Newton run again. Each round
// turns another pipe of the solved network against the flow it carries (and
// back again outside the timing), so the run starts from one flow the wrong
// way round in a layout the loop finder has not seen.
void BM_ReRunAfterReversal(benchmark::State &state)
{
    auto network = benchNetwork(state);
    network->ConfigOptions.MethodOfSolution = EstimateDischargeNewtonOnly;
    TResultsLog log, privateLog;
    bool solved = false, solutionOk = false;
    network->SolveNetwork(solved, solutionOk, log, privateLog);
    requireSolved(state, solved);
    const auto &parameters = network->ConfigOptions.CalculationParameters;
    TMatrixEquations &equations = network->MatrixEquations;
    int status = 0, iterations = 0, round = 0;
    std::string statusText;
    for (auto _ : state) {
        log.Clear();
        const auto link = static_cast<std::size_t>(1 + (round++ * 7) % network->NodeLinksCount);
        const int pipe = network->NodeLinks[link].PipeId;
        network->ReversePipeLink(pipe);
        network->PipeLoopsRemoveAllLoops();
        network->PipeLoopsGenerateAllLoops(log);
        network->MatrixEquationsGenerate(equations, log, true);
        // The settings of the approximate run whose reverse flows are taken.
        equations.MaxNewtonIterations =
            static_cast<std::int32_t>(parameters[NewtonDarcyFromDischargeEstMaxIterationsInitial]);
        equations.NewtonIterationDeltaMultiplier = 1.0;
        equations.MinHeadTermsAccuracy_bar = parameters[NewtonDarcyFromDischargeEstMinLoopHeadBalanceInitialBar];
        equations.SolveQkgsVariables(solved, status, statusText, log, MatrixCalculationMethodDarcy);
        state.PauseTiming();
        iterations += equations.IterationCount;
        network->ReversePipeLink(pipe);
        state.ResumeTiming();
    }
    state.counters["newton_iterations"] = benchmark::Counter(iterations, benchmark::Counter::kAvgIterations);
}

void BM_EquationGeneration(benchmark::State &state)
{
    auto network = benchNetwork(state);
    TResultsLog log;
    network->PipeLoopsRemoveAllLoops();
    network->PipeLoopsGenerateAllLoops(log);
    for (auto _ : state) {
        network->MatrixEquationsGenerate(network->MatrixEquations, log, true);
        log.Clear();
    }
    state.counters["unknowns"] = network->MatrixEquations.DimensionX;
}

void solveBenchmark(benchmark::State &state, TMethodOfSolution method)
{
    auto network = benchNetwork(state);
    network->ConfigOptions.MethodOfSolution = method;
    TResultsLog log, privateLog;
    bool solved = false, solutionOk = false;
    // Once before timing: pipes drawn against the flow are reversed then.
    network->SolveNetwork(solved, solutionOk, log, privateLog);
    requireSolved(state, solved);
    for (auto _ : state) {
        log.Clear();
        network->SolveNetwork(solved, solutionOk, log, privateLog);
    }
    requireSolved(state, solved);
    state.counters["newton_iterations"] = network->getIterationCount();
    state.counters["iterations_total"] = network->getIterationCountTotal();
    state.counters["valid"] = solutionOk ? 1 : 0;
}

void BM_SolveLinearTheoryThenNewton(benchmark::State &state) { solveBenchmark(state, LinearTheoryThenNewton); }
void BM_SolveLinearTheoryOnly(benchmark::State &state) { solveBenchmark(state, LinearTheoryOnly); }
void BM_SolveDischargeEstimate(benchmark::State &state) { solveBenchmark(state, EstimateDischargeNewtonOnly); }

// The 950-pipe irregular network with range(0) standby stations of two
// unalike pumps behind check valves (none, 4 or 8), by Newton from linear
// theory: the first calculation of the network as drawn (range(1) 1) or a
// re-solve of one solved before (0). The stations' pumps cannot lift, so
// every calculation runs them backwards first and then shuts their valves.
void BM_PumpStationsBeside950Pipes(benchmark::State &state)
{
    const auto build = [&] {
        auto network = test::IrregularNetwork(950, 11, &acceptingUserInterface);
        test::AddStandbyPumpStations(*network, static_cast<int>(state.range(0)), 5);
        network->ConfigOptions.MethodOfSolution = LinearTheoryThenNewton;
        return network;
    };
    const bool first = state.range(1) == 1;
    TResultsLog log, privateLog;
    bool solved = false, solutionOk = false;
    auto network = build();
    if (!first)
        network->SolveNetwork(solved, solutionOk, log, privateLog);
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            network = build();
            state.ResumeTiming();
        }
        log.Clear();
        network->SolveNetwork(solved, solutionOk, log, privateLog);
        if (!solved || !solutionOk)
            break;
    }
    if (!solved || !solutionOk)
        state.SkipWithError("not solved and verified");
    state.counters["iterations_total"] = network->getIterationCountTotal();
}

// The minor page faults of this process so far: each is a page touched for
// the first time.
long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The page faults this thread takes one at a time, each a trap of its own:
// a page made present in bulk counts among the faults above but not here.
// -1 where the system does not count them for this program.
class FaultTrapCounter {
public:
    FaultTrapCounter()
    {
        perf_event_attr attr{};
        attr.type = PERF_TYPE_SOFTWARE;
        attr.size = sizeof attr;
        attr.config = PERF_COUNT_SW_PAGE_FAULTS;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    FaultTrapCounter(const FaultTrapCounter &) = delete;
    FaultTrapCounter &operator=(const FaultTrapCounter &) = delete;
    ~FaultTrapCounter()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    long Count() const
    {
        long long count = 0;
        if (fd_ < 0 || read(fd_, &count, sizeof count) != static_cast<ssize_t>(sizeof count))
            return -1;
        return static_cast<long>(count);
    }

private:
    int fd_ = -1;
};

// Each round solves a network that has never been solved: built afresh
// outside the timing, solved once inside it. The pages the calculation
// touches for the first time are counted: on a virtual machine each costs
// about as much as the arithmetic of several pipes.
void firstCalculationBenchmark(benchmark::State &state, TMethodOfSolution method)
{
    TResultsLog log, privateLog;
    bool solved = false, solutionOk = false;
    int newtonIterations = 0, iterationsTotal = 0, reversals = 0, regenerations = 0;
    long faults = 0, traps = 0;
    const FaultTrapCounter trapCounter;
    for (auto _ : state) {
        state.PauseTiming();
        auto network = benchNetwork(state);
        network->ConfigOptions.MethodOfSolution = method;
        log.Clear();
        privateLog.Clear();
        const long faultsBefore = pageFaults();
        const long trapsBefore = trapCounter.Count();
        state.ResumeTiming();
        network->SolveNetwork(solved, solutionOk, log, privateLog);
        state.PauseTiming();
        faults += pageFaults() - faultsBefore;
        traps += trapCounter.Count() - trapsBefore;
        newtonIterations = network->getIterationCount();
        iterationsTotal = network->getIterationCountTotal();
        // The discharge-estimate method runs again after each pipe it turns.
        reversals = static_cast<int>(std::count_if(log.Lines.begin(), log.Lines.end(), [](const std::string &line) {
            return line.rfind("Direction of pipe ", 0) == 0;
        }));
        // Of the runs after a reversal, those whose equations were taken from
        // the run before but for the turned pipe's.
        regenerations = network->RegenerationsAfterReversal;
        network.reset();
        state.ResumeTiming();
        if (!solved)
            break;
    }
    requireSolved(state, solved);
    state.counters["page_faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    if (trapCounter.Count() >= 0)
        state.counters["fault_traps"] = benchmark::Counter(static_cast<double>(traps), benchmark::Counter::kAvgIterations);
    state.counters["newton_iterations"] = newtonIterations;
    state.counters["iterations_total"] = iterationsTotal;
    state.counters["valid"] = solutionOk ? 1 : 0;
    if (method == EstimateDischargeNewtonOnly) {
        state.counters["reversals"] = reversals;
        state.counters["regenerations"] = regenerations;
    }
}

void BM_FirstCalculationLinearTheoryThenNewton(benchmark::State &state)
{
    firstCalculationBenchmark(state, LinearTheoryThenNewton);
}
void BM_FirstCalculationDischargeEstimate(benchmark::State &state)
{
    firstCalculationBenchmark(state, EstimateDischargeNewtonOnly);
}

void BM_EmptyNetworkConstruct(benchmark::State &state)
{
    for (auto _ : state) {
        auto network = std::make_unique<TNetwork>();
        benchmark::DoNotOptimize(network.get());
        state.PauseTiming();
        network.reset();
        state.ResumeTiming();
    }
}

void BM_EmptyNetworkDestroy(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto network = std::make_unique<TNetwork>();
        state.ResumeTiming();
        network.reset();
    }
}

// Builds (and, for a non-zero pipe count, solves) one network: the work of
// the fresh process whose peak memory BM_PeakMemory reports.
int buildAndSolve(int pipes, bool irregular)
{
    try {
        if (pipes < 0)
            return 0; // the bare process, for the network's own share
        if (pipes == 0) {
            TNetwork network;
            benchmark::DoNotOptimize(&network);
            return 0;
        }
        auto network = irregular ? test::IrregularNetwork(pipes, 11, &acceptingUserInterface)
                                 : test::GridNetwork(pipes, 7, &acceptingUserInterface);
        TResultsLog log, privateLog;
        bool solved = false, solutionOk = false;
        network->SolveNetwork(solved, solutionOk, log, privateLog);
        return solved ? 0 : 2;
    } catch (...) {
        return 3;
    }
}

// The child's work, then its own peak resident memory (kB) on its output.
// The peak comes from its memory map's high-water mark: the rusage figure a
// parent receives also counts the pages the child shared with it before its
// exec, that is, the whole of a grown benchmark process.
int peakMemoryChild(int pipes, bool irregular)
{
    const int status = buildAndSolve(pipes, irregular);
    std::ifstream self("/proc/self/status");
    std::string line;
    while (std::getline(self, line))
        if (line.rfind("VmHWM:", 0) == 0)
            std::cout << std::stol(line.substr(6)) << std::endl;
    return status;
}


// The child's work for BM_FirstCalculationFreshProcess: builds one network
// as drawn, then solves it once and writes the CPU time of the solve (ns),
// the pages it touched for the first time and the faults among them taken
// one at a time (-1 where not counted) on its output.
int firstCalculationChild(int pipes, bool irregular)
{
    try {
        auto network = irregular ? test::IrregularNetwork(pipes, 11, &acceptingUserInterface)
                                 : test::GridNetwork(pipes, 7, &acceptingUserInterface);
        TResultsLog log, privateLog;
        bool solved = false, solutionOk = false;
        timespec start{}, end{};
        const FaultTrapCounter trapCounter;
        const long trapsBefore = trapCounter.Count();
        const long faultsBefore = pageFaults();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        network->SolveNetwork(solved, solutionOk, log, privateLog);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        const long faults = pageFaults() - faultsBefore;
        const long traps = trapsBefore < 0 ? -1 : trapCounter.Count() - trapsBefore;
        const long long ns = (static_cast<long long>(end.tv_sec) - start.tv_sec) * 1000000000LL + end.tv_nsec - start.tv_nsec;
        std::cout << ns << ' ' << faults << ' ' << traps << std::endl;
        return solved && solutionOk ? 0 : 2;
    } catch (...) {
        return 3;
    }
}

constexpr const char *peakMemoryChildFlag = "--peak-memory-child";
constexpr const char *firstCalculationChildFlag = "--first-calculation-child";

// The output of a new process (this program started again with the given
// flag and arguments); empty when the process failed.
std::string childOutput(const char *flag, long pipes, long irregular)
{
    const std::string pipesArgument = std::to_string(pipes);
    const std::string irregularArgument = std::to_string(irregular);
    int output[2];
    if (pipe(output) != 0)
        return {};
    const pid_t child = fork();
    if (child < 0)
        return {};
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        execl("/proc/self/exe", "Network_Solve_bench", flag, pipesArgument.c_str(), irregularArgument.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    close(output[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(output[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return text;
}

// The peak resident memory, in MB, of a new process with the given
// arguments; negative when the process failed.
double childPeak_MB(long pipes, long irregular)
{
    const std::string text = childOutput(peakMemoryChildFlag, pipes, irregular);
    return text.empty() ? -1 : std::stod(text) / 1024.0;
}

// The peak resident memory, in MB, of a new process that builds and solves
// one network; range(0) = 0 is an empty network. A new process leaves out
// whatever this one holds. network_MB is the part above the peak of the same
// program that builds nothing: the network's own share.
void BM_PeakMemory(benchmark::State &state)
{
    double peak_MB = 0, bare_MB = 0;
    for (auto _ : state) {
        peak_MB = childPeak_MB(state.range(0), state.range(1));
        bare_MB = childPeak_MB(-1, 0);
        if (peak_MB < 0 || bare_MB < 0) {
            state.SkipWithError("the child process failed");
            return;
        }
    }
    state.counters["peak_MB"] = peak_MB;
    state.counters["network_MB"] = peak_MB - bare_MB;
}

// The first calculation as a person meets it: in a process that has
// solved nothing before, so that no memory a former network gave back is
// handed out again warm. Each round starts this program afresh, which
// builds the network and times its one solve (CPU time of the solving
// thread); the figure is that time, with the pages the solve touched first.
void BM_FirstCalculationFreshProcess(benchmark::State &state)
{
    double faults = 0, traps = 0;
    bool trapsCounted = true;
    for (auto _ : state) {
        const std::string text = childOutput(firstCalculationChildFlag, state.range(0), state.range(1));
        long long ns = 0;
        long childFaults = 0, childTraps = -1;
        if (text.empty() || std::sscanf(text.c_str(), "%lld %ld %ld", &ns, &childFaults, &childTraps) != 3) {
            state.SkipWithError("the child process failed");
            return;
        }
        state.SetIterationTime(static_cast<double>(ns) * 1e-9);
        faults += static_cast<double>(childFaults);
        traps += static_cast<double>(childTraps);
        trapsCounted = trapsCounted && childTraps >= 0;
    }
    state.counters["page_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
    if (trapsCounted)
        state.counters["fault_traps"] = benchmark::Counter(traps, benchmark::Counter::kAvgIterations);
}

// A gas grid: range(0) pipes, range(1) 0 for node adjust, 1 for flow adjust,
// range(2) the demand of each joint in tenths of g/s, range(3) 1 for the
// complete isothermal equation instead of Weymouth. The 990-pipe grid cannot
// carry a hundred times the small demand above absolute zero (its three
// supply pipes cannot, even to a vacuum): that case times the refusal, and
// fifty times the demand is the largest solved.
void BM_SolveGasGrid(benchmark::State &state)
{
    test::GasGridOptions options;
    options.Pipes = static_cast<int>(state.range(0));
    options.DemandPerJoint_kgs = static_cast<double>(state.range(2)) / 10000;
    if (state.range(3) == 1)
        options.Equation = CompleteIsothermalFlowEquation;
    bool solved = false, solutionOk = false;
    int iterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto network = test::GasGridNetwork(options, &acceptingUserInterface);
        network->ConfigOptions.MethodOfSolution = state.range(1) == 0 ? CompressibleNodeAdjust : CompressibleFlowAdjust;
        TResultsLog log, privateLog;
        state.ResumeTiming();
        network->SolveNetwork(solved, solutionOk, log, privateLog);
        iterations = network->getIterationCountTotal();
    }
    const bool beyondSupply = state.range(0) == 990 && state.range(2) == 200;
    if (beyondSupply)
        state.counters["refused"] = solved ? 0 : 1;
    else
        requireSolved(state, solved && solutionOk);
    state.counters["iterations_total"] = iterations;
}

// The grid pipes between joints of three or more pipes, by falling flow in
// the solved network without valves.
std::vector<int> pipesByFallingFlow(TNetwork &open)
{
    std::vector<std::pair<double, int>> candidates;
    auto pipesAt = [&](int node) { return open.GetNumberOfInFlowPipes(node) + open.GetNumberOfOutFlowPipes(node); };
    for (int id = open.GetNextPipeId(0); id > 0; id = open.GetNextPipeId(id)) {
        int from = 0, to = 0;
        open.GetFromAndToNodeIds(id, from, to);
        if (open.GetNode(from).NodeType == Joint && open.GetNode(to).NodeType == Joint && pipesAt(from) >= 3 &&
            pipesAt(to) >= 3)
            candidates.push_back({std::fabs(open.GetPipe(id).FlowUncompressed_m3s), id});
    }
    std::sort(candidates.rbegin(), candidates.rend());
    std::vector<int> ids;
    for (const auto &[flow, id] : candidates)
        ids.push_back(id);
    return ids;
}

// Sets the pipes given to prevent backflow, each drawn against the flow it
// carries in the solved network without valves.
void drawValvesAgainstTheFlow(TNetwork &open, TNetwork &network, const std::vector<int> &valves)
{
    for (const int id : valves) {
        int openFrom = 0, openTo = 0, from = 0, to = 0;
        open.GetFromAndToNodeIds(id, openFrom, openTo);
        network.GetFromAndToNodeIds(id, from, to);
        // The flow with every valve open, in the direction drawn here.
        const bool forward = (open.GetPipe(id).FlowUncompressed_m3s > 0) == (openFrom == from);
        if (forward)
            network.ReversePipeLink(id);
        network.GetPipe(id).PreventBackflow = true;
    }
}

// The pipes a calculation's log says were closed to prevent backflow.
std::vector<int> pipesClosedInLog(const TResultsLog &log)
{
    const std::string prefix = ">>> BACKFLOW prevented in Pipe ";
    std::vector<int> ids;
    for (const std::string &line : log.Lines)
        if (line.rfind(prefix, 0) == 0)
            ids.push_back(std::atoi(line.c_str() + prefix.size()));
    return ids;
}

double solveTimed(TNetwork &network, bool &solved, TResultsLog &log)
{
    TResultsLog privateLog;
    bool solutionOk = false;
    const auto start = std::chrono::steady_clock::now();
    network.SolveNetwork(solved, solutionOk, log, privateLog);
    solved = solved && solutionOk;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Gas node adjust on the 990-pipe grid at the small demand with range(0)
// check valves that close (0, 1, 2 or 6), range(1) 1 for the complete
// equation. The valves are grid pipes between joints of three or more pipes,
// drawn against the flow they carry with every valve open: by falling flow
// from the tenth share of the grid's pipes, every seventh, so that each is
// held shut by the heads once all are closed. Beside the time of the whole
// calculation stand the closings' cost in solves of the same grid without
// valves (extra_first_solves: the time over that of the solve without
// valves, less one) and the number of valves closed.
void BM_GasNodeAdjustClosings(benchmark::State &state)
{
    test::GasGridOptions options;
    options.Pipes = 990;
    options.DemandPerJoint_kgs = 0.0002;
    if (state.range(1) == 1)
        options.Equation = CompleteIsothermalFlowEquation;
    auto newGrid = [&] {
        auto network = test::GasGridNetwork(options, &acceptingUserInterface);
        network->ConfigOptions.MethodOfSolution = CompressibleNodeAdjust;
        return network;
    };

    // The grid without valves: its flows choose the valves, and its time is
    // the first solve the closings are weighed against.
    auto open = newGrid();
    bool solved = false;
    TResultsLog openLog;
    const double firstSolve_s = solveTimed(*open, solved, openLog);
    if (!solved) {
        state.SkipWithError("the grid without valves was not solved");
        return;
    }
    const std::vector<int> candidates = pipesByFallingFlow(*open);
    const int valves = static_cast<int>(state.range(0));
    const std::size_t first = candidates.size() / 10;
    if (first + 7 * static_cast<std::size_t>(valves) >= candidates.size()) {
        state.SkipWithError("too few pipes to draw valves on");
        return;
    }
    std::vector<int> valveIds;
    for (int v = 0; v < valves; ++v)
        valveIds.push_back(candidates[first + 7 * static_cast<std::size_t>(v)]);

    int closed = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto network = newGrid();
        drawValvesAgainstTheFlow(*open, *network, valveIds);
        TResultsLog log;
        state.ResumeTiming();
        seconds = solveTimed(*network, solved, log);
        closed = static_cast<int>(pipesClosedInLog(log).size());
    }
    requireSolved(state, solved && closed == valves);
    state.counters["closed"] = closed;
    state.counters["extra_first_solves"] = seconds / firstSolve_s - 1;
}

// Gas flow adjust under the complete equation on a flat grid of 100 pipes
// with 5 check valves that close, at a flow balance (the start's as fine) of
// 1e-6 or 1e-8 kg/s (range(0) 6 or 8), beside its twin: the same grid with
// the pipes the closing shut deleted. The valved grid should cost at most a
// few times its twin (times_twin).
void BM_GasFlowAdjustClosingsBesideTwin(benchmark::State &state)
{
    test::GasGridOptions options;
    options.Pipes = 100;
    options.DemandPerJoint_kgs = 0.0002;
    options.Equation = CompleteIsothermalFlowEquation;
    const double balance_kgs = std::pow(10.0, -static_cast<double>(state.range(0)));
    auto newGrid = [&] {
        auto network = test::GasGridNetwork(options, &acceptingUserInterface);
        network->ConfigOptions.MethodOfSolution = CompressibleFlowAdjust;
        auto &parameters = network->ConfigOptions.CalculationParameters;
        for (const auto parameter :
             {CompressibleNodeAdjustMinFlowBalanceKgPerSec, CompressibleFlowAdjustMinFlowBalanceKgPerSec,
              CompressibleFlowAdjustInitialNodeBalanceSolutionMinFlowBalanceKgPerSec})
            parameters[parameter] = balance_kgs;
        return network;
    };
    auto open = newGrid();
    bool solved = false;
    TResultsLog openLog;
    solveTimed(*open, solved, openLog);
    if (!solved) {
        state.SkipWithError("the grid without valves was not solved");
        return;
    }
    constexpr int valves = 5;
    const std::vector<int> candidates = pipesByFallingFlow(*open);
    const std::size_t first = candidates.size() / 10;
    if (first + 3 * valves >= candidates.size()) {
        state.SkipWithError("too few pipes to draw valves on");
        return;
    }
    std::vector<int> valveIds;
    for (int v = 0; v < valves; ++v)
        valveIds.push_back(candidates[first + 3 * static_cast<std::size_t>(v)]);

    std::vector<int> closed;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto network = newGrid();
        drawValvesAgainstTheFlow(*open, *network, valveIds);
        TResultsLog log;
        state.ResumeTiming();
        seconds = solveTimed(*network, solved, log);
        closed = pipesClosedInLog(log);
    }
    requireSolved(state, solved && !closed.empty());
    if (!solved || closed.empty())
        return;
    auto twin = newGrid();
    for (const int id : closed)
        twin->RemovePipeLink(id);
    TResultsLog twinLog;
    bool twinSolved = false;
    const double twinSeconds = solveTimed(*twin, twinSolved, twinLog);
    if (!twinSolved) {
        state.SkipWithError("the twin was not solved");
        return;
    }
    state.counters["closed"] = static_cast<double>(closed.size());
    state.counters["twin_ms"] = twinSeconds * 1000;
    state.counters["times_twin"] = seconds / twinSeconds;
}

// The flat gas grid reported with five check valves, three of which close,
// as saved (flow adjust, the complete equation, loop and flow balances at
// 1e-8), beside its twin: the file with the pipes the closing shut deleted.
// Both are loaded afresh and solved each round; times_twin is the file's
// time over the twin's, which should stay within a few times.
void BM_ReportedGasGridBesideTwin(benchmark::State &state)
{
    const std::string path = std::string(TESSARAN_SOURCE_DIR) + "/tests/data/network/reported/cg60024.trz";
    const auto load = [&] {
        auto network = std::make_unique<TNetwork>();
        network->UserInterface = &acceptingUserInterface;
        TMemoryStream stream;
        stream.LoadFromFile(path);
        network->Load(stream);
        return network;
    };
    bool solved = false, twinSolved = false;
    std::vector<int> closed;
    double seconds = 0, twinSeconds = 0;
    int iterations = 0, twinIterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto network = load();
        TResultsLog log;
        state.ResumeTiming();
        seconds += solveTimed(*network, solved, log);
        iterations = network->getIterationCountTotal();
        state.PauseTiming();
        closed = pipesClosedInLog(log);
        auto twin = load();
        for (const int id : closed)
            twin->RemovePipeLink(id);
        TResultsLog twinLog;
        twinSeconds += solveTimed(*twin, twinSolved, twinLog);
        twinIterations = twin->getIterationCountTotal();
        state.ResumeTiming();
        if (!solved || !twinSolved || closed.empty())
            break;
    }
    requireSolved(state, solved && twinSolved && !closed.empty());
    state.counters["closed"] = static_cast<double>(closed.size());
    state.counters["iterations_total"] = iterations;
    state.counters["twin_iterations_total"] = twinIterations;
    state.counters["twin_ms"] = benchmark::Counter(twinSeconds * 1000, benchmark::Counter::kAvgIterations);
    if (twinSeconds > 0)
        state.counters["times_twin"] = seconds / twinSeconds;
}

} // namespace

void gasGridSizes(benchmark::internal::Benchmark *b)
{
    for (const int pipes : {100, 300, 990})
        for (const int method : {0, 1})
            for (const int demand : {2, 100, 200})
                for (const int complete : {0, 1})
                    b->Args({pipes, method, demand, complete});
    b->ArgNames({"pipes", "flow_adjust", "demand_dg_s", "complete"});
    b->Unit(benchmark::kMillisecond);
    b->Iterations(1);
}

void networkSizes(benchmark::internal::Benchmark *b)
{
    for (const int pipes : {100, 500, 1000})
        b->Args({pipes, 0});
    b->Args({950, 1});
    b->ArgNames({"pipes", "irregular"});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LoopFinding)->Apply(networkSizes);
BENCHMARK(BM_LoopFindingFresh)->Apply(networkSizes);
BENCHMARK(BM_LoopFindingAfterReversal)->Apply(networkSizes);
BENCHMARK(BM_ReRunAfterReversal)->Apply(networkSizes);
BENCHMARK(BM_EquationGeneration)->Apply(networkSizes);
BENCHMARK(BM_SolveLinearTheoryThenNewton)->Apply(networkSizes);
BENCHMARK(BM_SolveLinearTheoryOnly)->Apply(networkSizes);
BENCHMARK(BM_SolveDischargeEstimate)->Apply(networkSizes);
BENCHMARK(BM_SolveGasGrid)->Apply(gasGridSizes);
BENCHMARK(BM_GasNodeAdjustClosings)
    ->ArgsProduct({{0, 1, 2, 6}, {0, 1}})
    ->ArgNames({"valves", "complete"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_GasFlowAdjustClosingsBesideTwin)
    ->Arg(6)
    ->Arg(8)
    ->ArgNames({"balance_exponent"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_ReportedGasGridBesideTwin)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK(BM_PumpStationsBeside950Pipes)
    ->ArgsProduct({{0, 4, 8}, {1, 0}})
    ->ArgNames({"stations", "first"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FirstCalculationLinearTheoryThenNewton)->Apply(networkSizes);
BENCHMARK(BM_FirstCalculationDischargeEstimate)->Apply(networkSizes)->Iterations(3);
BENCHMARK(BM_FirstCalculationFreshProcess)->Apply(networkSizes)->UseManualTime()->Iterations(20);
BENCHMARK(BM_EmptyNetworkConstruct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyNetworkDestroy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemory)
    ->Args({0, 0})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({950, 1})
    ->ArgNames({"pipes", "irregular"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == peakMemoryChildFlag)
        return peakMemoryChild(std::stoi(argv[2]), std::stoi(argv[3]) != 0);
    if (argc == 4 && std::string(argv[1]) == firstCalculationChildFlag)
        return firstCalculationChild(std::stoi(argv[2]), std::stoi(argv[3]) != 0);
    return bench::RunBenchmarks(argc, argv);
}
