// Networks that Newton from discharge estimates once got wrong: a wrong
// answer shown as verified, a right one marked not valid, a network it gave
// up on. Each is solved by the default method and by the discharge-estimate
// method, which must find the default method's flows and verify them.

#include "network/Network_Class.h"

#include "Liquid_Network_Fixture.h"
#include "support/Scripted_User_Interface.h"
#include "support/Test_Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace tessaran;
using namespace tessaran::test;

namespace {

using Builder = std::function<std::unique_ptr<TNetwork>()>;

std::size_t at(int index) { return static_cast<std::size_t>(index); }

struct Outcome {
    bool Solved = false, SolutionOk = false;
    std::map<int, double> Flows; // along each pipe as first drawn
    std::map<int, double> Pressures_bar_g;
    TResultsLog Log;
    int Questions = 0;
};

// With `after`, what the window does next is done with the solved network.
Outcome SolveWith(const Builder &build, TMethodOfSolution method,
                  const std::function<void(TConfigOptions &)> &settings = {},
                  const std::function<void(TNetwork &, const Outcome &)> &after = {})
{
    TScriptedUserInterface ui;
    ui.Answers.assign(200, true); // every reversal is agreed to
    auto network = build();
    network->UserInterface = &ui;
    std::map<int, int> drawnFrom;
    for (int id = network->GetNextPipeId(0); id > 0; id = network->GetNextPipeId(id)) {
        int from = 0, to = 0;
        network->GetFromAndToNodeIds(id, from, to);
        drawnFrom[id] = from;
    }
    network->ConfigOptions.MethodOfSolution = method;
    if (settings)
        settings(network->ConfigOptions);
    Outcome o;
    TResultsLog privateLog;
    network->SolveNetwork(o.Solved, o.SolutionOk, o.Log, privateLog);
    for (const auto &[id, from] : drawnFrom) {
        int now = 0, to = 0;
        network->GetFromAndToNodeIds(id, now, to);
        o.Flows[id] = (now == from ? 1 : -1) * network->GetPipe(id).FlowUncompressed_m3s;
    }
    for (int id = network->GetNextNodeId(0); id > 0; id = network->GetNextNodeId(id))
        o.Pressures_bar_g[id] = network->GetNode(id).Pressure_Bar_g;
    o.Questions = ui.QuestionsAsked;
    if (after)
        after(*network, o);
    return o;
}

bool HasLine(const TResultsLog &log, const std::string &text)
{
    return std::find(log.Lines.begin(), log.Lines.end(), text) != log.Lines.end();
}

// A tank (level 0 m, 3.5 bar g on its surface) and two joints at 0 m: J1
// draws 0.2783 L/s and J2 puts the same back in. The pipes to the tank run
// laminar (Re 300-400), the pipe between the joints at Re about 3250; the
// three losses are all below a thousandth of a bar. Each digit of the
// drawing says whether a pipe is drawn towards its flow (1) or from J1/J2
// as the drawing has it (0): J1-tank, J2-tank, J1-J2.
std::unique_ptr<TNetwork> Triangle(const std::string &drawing)
{
    auto network = std::make_unique<TNetwork>();
    TNetwork &n = *network;
    const int tank = AddTank(n, "Tank", 0, 0, 3.5), j1 = AddSolverNode(n, "J1", Joint, 0, 0.0002783),
              j2 = AddSolverNode(n, "J2", Joint, 0, 0, 0.0002783);
    const int toJ1 = drawing[0] == '1' ? AddSolverPipe(n, tank, j1, 1000, 0.075, "J1-tank")
                                       : AddSolverPipe(n, j1, tank, 1000, 0.075, "J1-tank");
    const int fromJ2 = drawing[1] == '1' ? AddSolverPipe(n, j2, tank, 200, 0.09, "J2-tank")
                                         : AddSolverPipe(n, tank, j2, 200, 0.09, "J2-tank");
    const int between = drawing[2] == '1' ? AddSolverPipe(n, j2, j1, 100, 0.1, "J1-J2")
                                          : AddSolverPipe(n, j1, j2, 100, 0.1, "J1-J2");
    for (const int pipe : {toJ1, fromJ2, between})
        n.GetPipe(pipe).InnerRoughness_m = 0.001;
    return network;
}

// A tank feeds joint A through a 100 m pipe; A, B and C form a loop of three
// smooth pipes 1e-9 m long and 10 m wide, and C draws 10 L/s. Round the loop
// any circulation loses some 1e-19 bar, far inside any loop tolerance; only
// the split by resistance, 3.33 L/s by B and 6.67 L/s straight to C, solves
// it. The third pipe is drawn from A to C, or from C back to A.
std::unique_ptr<TNetwork> LoopOfAlmostNothing(bool closingPipeDrawnBack)
{
    auto network = std::make_unique<TNetwork>();
    TNetwork &n = *network;
    const int tank = AddTank(n, "Tank", 10, 2), a = AddSolverNode(n, "A", Joint), b = AddSolverNode(n, "B", Joint),
              c = AddSolverNode(n, "C", Joint, 0, 0.01);
    AddSolverPipe(n, tank, a, 100, 0.1, "feed");
    const int ab = AddSolverPipe(n, a, b, 1e-9, 10, "A-B"), bc = AddSolverPipe(n, b, c, 1e-9, 10, "B-C");
    const int ac = closingPipeDrawnBack ? AddSolverPipe(n, c, a, 1e-9, 10, "C-A") : AddSolverPipe(n, a, c, 1e-9, 10, "A-C");
    for (const int pipe : {ab, bc, ac})
        n.GetPipe(pipe).InnerRoughness_m = 0;
    return network;
}

// A ladder fed at one corner: rail A and rail B joined at their first joints
// and by a rung at every later pair, every joint drawing a few L/s. The
// pressures reach rail B along its own pipes, so each later rung is weighed
// against the balance errors of all the loops between it and the first: with
// the loops balanced to just inside the loop tolerance, as a damped
// iteration leaves them, a rung is out by more than the pipe check allows.
std::unique_ptr<TNetwork> Ladder(int rungs, double spread)
{
    auto network = std::make_unique<TNetwork>();
    TNetwork &n = *network;
    const int tank = AddTank(n, "Tank", 30, 2);
    std::vector<int> a, b;
    for (int i = 0; i <= rungs; ++i)
        a.push_back(AddSolverNode(n, "A" + std::to_string(i), Joint, 0, 0.002 + 0.001 * std::fmod(i * spread, 3.0)));
    for (int i = 0; i <= rungs; ++i)
        b.push_back(
            AddSolverNode(n, "B" + std::to_string(i), Joint, 0, 0.003 + 0.001 * std::fmod(i * spread * 1.7, 2.0)));
    AddSolverPipe(n, tank, a[0], 200, 0.2);
    for (int i = 0; i < rungs; ++i)
        AddSolverPipe(n, a[i], a[i + 1], 150 + 10 * i, 0.15);
    AddSolverPipe(n, a[0], b[0], 120, 0.1);
    for (int i = 0; i < rungs; ++i)
        AddSolverPipe(n, b[i], b[i + 1], 140 + 7 * i, 0.12);
    for (int i = 1; i <= rungs; ++i)
        AddSolverPipe(n, a[i], b[i], 100 + 13 * i, 0.08);
    return network;
}

struct Case {
    std::string Name;
    Builder Build;
    // How far apart the two methods' flows may be, as a part of each flow,
    // when both balance the loops to 1e-9 bar.
    double TightRelative = 1e-4;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    // No loop tolerance reaches losses of 1e-19 bar: the method balances such
    // a loop until the flow change that would balance it is below a
    // thousandth of the largest flow round it, twice the smaller flows here.
    cases.push_back({"LoopOfAlmostNothing", [] { return LoopOfAlmostNothing(false); }, 3e-3});
    cases.push_back({"LoopOfAlmostNothingClosedBackwards", [] { return LoopOfAlmostNothing(true); }, 3e-3});
    for (const double spread : {0.7, 1.3, 2.9})
        cases.push_back({"LadderOfEightRungs" + std::to_string(spread), [spread] { return Ladder(8, spread); }});
    for (const std::string drawing : {"000", "001", "010", "011", "100", "101", "110", "111"})
        cases.push_back({"TriangleWithALaminarPairDrawn" + drawing, [drawing] { return Triangle(drawing); }});
    return cases;
}

// The balances both methods are held to when their flows are compared: the
// losses of some of these networks are so small that the default balance of
// 1e-5 bar leaves their laminar flows a few per cent apart.
void TightBalances(TConfigOptions &options)
{
    options.CalculationParameters[NewtonDarcyFromLinearMinLoopHeadBalanceFinalBar] = 1e-9;
    options.CalculationParameters[NewtonDarcyFromDischargeEstMinLoopHeadBalanceFinalBar] = 1e-9;
    options.NodeBalancingToleranceFinal_bar = 1.8e-9;
}

} // namespace

TEST(DischargeEstimateNetworks, EachIsSolvedAndVerifiedWithTheDefaultMethodsFlows)
{
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.Name);
        for (const bool tight : {false, true}) {
            SCOPED_TRACE(tight ? "tight balances" : "default balances");
            const std::function<void(TConfigOptions &)> settings = tight ? TightBalances : nullptr;
            const Outcome reference = SolveWith(c.Build, LinearTheoryThenNewton, settings);
            ASSERT_TRUE(reference.Solved && reference.SolutionOk) << ::testing::PrintToString(reference.Log.Lines);
            const Outcome estimate = SolveWith(c.Build, EstimateDischargeNewtonOnly, settings);
            if (!(estimate.Solved && estimate.SolutionOk)) {
                ADD_FAILURE() << "not solved and verified: " << ::testing::PrintToString(estimate.Log.Lines);
                continue;
            }
            EXPECT_TRUE(HasLine(estimate.Log, ">>> Solution Verified."));
            // A flow that balances the loops to 1e-5 bar is within a few per
            // cent here; to 1e-9 bar, within a few parts in a million.
            const double relative = tight ? c.TightRelative : 0.05;
            for (const auto &[pipe, flow] : reference.Flows)
                EXPECT_NEAR(estimate.Flows.at(pipe), flow, relative * std::fabs(flow) + 1e-9) << "pipe " << pipe;
        }
    }
}

// The iteration stops at a loop balance, the check after it weighs every
// pipe against its end pressures with its own limit (1.8 times the loop
// balance, as files keep them): a ladder whose rungs each gather the errors
// of several loops passes the check at each scale of the two limits.
TEST(DischargeEstimateNetworks, TheIterationStopsWhereThePipeCheckPasses)
{
    for (const double loopBalance_bar : {1e-5, 1e-4, 1e-3}) {
        SCOPED_TRACE(loopBalance_bar);
        const auto settings = [loopBalance_bar](TConfigOptions &options) {
            options.CalculationParameters[NewtonDarcyFromDischargeEstMinLoopHeadBalanceFinalBar] = loopBalance_bar;
            options.NodeBalancingToleranceFinal_bar = 1.8 * loopBalance_bar;
        };
        TScriptedUserInterface ui;
        auto network = Ladder(8, 0.7);
        network->UserInterface = &ui;
        network->ConfigOptions.MethodOfSolution = EstimateDischargeNewtonOnly;
        settings(network->ConfigOptions);
        bool solved = false, ok = false;
        TResultsLog log, privateLog;
        network->SolveNetwork(solved, ok, log, privateLog);
        EXPECT_TRUE(solved && ok) << ::testing::PrintToString(log.Lines);
        EXPECT_FALSE(HasLine(log, ">>> FAILED: Solution Invalid."));
        EXPECT_LE(network->HighestPressureBalancingToleranceFinal_bar, 1.8 * loopBalance_bar);
        EXPECT_GT(network->HighestPressureBalancingToleranceFinal_bar, 0);
    }
}

// --- Pumps and check valves -----------------------------------------------------------------

namespace {

bool HasLineStarting(const TResultsLog &log, const std::string &start)
{
    return std::any_of(log.Lines.begin(), log.Lines.end(),
                       [&](const std::string &line) { return line.rfind(start, 0) == 0; });
}

// A pump pipe of 20 m: a fixed head, or a curve falling from that head at no
// flow to half of it at 50 l/s.
int AddPumpPipe(TNetwork &network, int from, int to, double head_m, bool curve, bool checkValve,
                const std::string &name)
{
    const int id = AddSolverPipe(network, from, to, 20, 0.1, name);
    TPipe &pipe = network.GetPipe(id);
    if (curve) {
        TPump pump;
        pump.PumpType = PumpFixedSpeed;
        pump.Speed_rpm = 1450;
        for (int i = 0; i < 4; ++i) {
            const double q = 0.05 * i / 3;
            pump.AddPumpCurvePointFlowm3s(q, head_m * (1 - 0.5 * (q / 0.05) * (q / 0.05)), 70, 2,
                                          network.FluidZones[1].Fluid.density_kgs_m3);
        }
        pipe.AddPump(pump);
    } else {
        pipe.PumpCount = 1;
        pipe.Pump.PumpType = PumpFixedHead;
        pipe.Pump.SetFixedHead_FluidHead_m = head_m;
    }
    pipe.PumpUseInCalc = true;
    pipe.PreventBackflow = checkValve;
    return id;
}

// A joint N at 5 m drawing 20 l/s, fed from a tank whose surface stands at
// 40 m, and a pump station on a sump at 2 m whose pumps give 15 m at no flow
// in all: far below the lift, so the station stands at no flow behind its
// main (a check valve unless the station is drawn without it).
enum class StationShape {
    RingBehindThePump,     // the pump into a ring of three pipes, the main from the ring
    RingRoundThePump,      // a ring of three pipes, one of them the pump's
    PumpsSideBySide,       // two pumps from the sump into one joint
    PumpsIntoAHeader,      // from a suction joint, two pumps into a header of two joints
    PumpsInSeries,         // two pumps in series, each lifting half
};

struct Station {
    StationShape Shape;
    bool Curves = false, ValveInEachPump = false, Main = true;
};

constexpr int MainPipeId = 1;

std::unique_ptr<TNetwork> BuildStation(const Station &s)
{
    constexpr double Head_m = 15;
    auto network = std::make_unique<TNetwork>();
    TNetwork &n = *network;
    const int high = AddTank(n, "High", 35, 5);
    const int demand = AddSolverNode(n, "N", Joint, 5, 0.02);
    const int sump = AddTank(n, "Sump", 2, 0);
    const auto joint = [&](const std::string &name) { return AddSolverNode(n, name, Joint, 1); };
    const auto pump = [&](int from, int to, double head_m, const std::string &name) {
        return AddPumpPipe(n, from, to, head_m, s.Curves, s.ValveInEachPump, name);
    };
    // The main is drawn first, so that it is pipe 1 with or without the rest.
    const int outlet = joint("Outlet");
    if (s.Main) {
        const int main = AddSolverPipe(n, outlet, demand, 100, 0.15, "Main");
        n.GetPipe(main).PreventBackflow = true;
    }
    AddSolverPipe(n, high, demand, 300, 0.15, "Feed");
    switch (s.Shape) {
    case StationShape::RingBehindThePump: {
        const int a = joint("A"), b = joint("B");
        pump(sump, a, Head_m, "Pump");
        AddSolverPipe(n, a, b, 30, 0.1, "R1");
        AddSolverPipe(n, b, outlet, 30, 0.1, "R2");
        AddSolverPipe(n, outlet, a, 30, 0.1, "R3");
        break;
    }
    case StationShape::RingRoundThePump: {
        const int a = joint("A"), b = joint("B");
        AddSolverPipe(n, sump, a, 30, 0.1, "Suction");
        pump(a, b, Head_m, "Pump");
        AddSolverPipe(n, b, outlet, 30, 0.1, "R2");
        AddSolverPipe(n, outlet, a, 30, 0.1, "R3");
        break;
    }
    case StationShape::PumpsSideBySide:
        pump(sump, outlet, Head_m, "Pump1");
        pump(sump, outlet, Head_m, "Pump2");
        break;
    case StationShape::PumpsIntoAHeader: {
        const int suction = joint("Suction"), a = joint("A");
        AddSolverPipe(n, sump, suction, 30, 0.1, "Suction");
        pump(suction, a, Head_m, "Pump1");
        pump(suction, outlet, Head_m, "Pump2");
        AddSolverPipe(n, a, outlet, 10, 0.1, "Header");
        break;
    }
    case StationShape::PumpsInSeries: {
        const int between = joint("Between");
        pump(sump, between, Head_m / 2, "Pump1");
        pump(between, outlet, Head_m / 2, "Pump2");
        break;
    }
    }
    return network;
}

} // namespace

// A station that cannot lift into the network stands at no flow behind its
// shut main, whatever loops its pumps and pipes make behind it: a ring the
// pump feeds stands at rest, a ring round the pump circulates. The walk must
// not leave either standing at rest on approximate flows it cannot balance,
// nor refuse pumps that the main's valve stops. Each answer is the twin
// without the main, as the default method solves it.
TEST(DischargeEstimateNetworks, AStationBehindItsShutMainIsItsTwinWithoutTheMain)
{
    std::vector<Station> stations;
    for (const bool curves : {false, true}) {
        stations.push_back({StationShape::RingBehindThePump, curves});
        stations.push_back({StationShape::RingRoundThePump, curves});
        stations.push_back({StationShape::RingRoundThePump, curves, true});
        stations.push_back({StationShape::PumpsSideBySide, curves});
        stations.push_back({StationShape::PumpsSideBySide, curves, true});
        stations.push_back({StationShape::PumpsIntoAHeader, curves, true});
        stations.push_back({StationShape::PumpsInSeries, curves});
    }
    for (Station station : stations) {
        SCOPED_TRACE("shape " + std::to_string(static_cast<int>(station.Shape)) + (station.Curves ? ", curves" : "") +
                     (station.ValveInEachPump ? ", a valve in each pump" : ""));
        const Outcome answer = SolveWith([&] { return BuildStation(station); }, EstimateDischargeNewtonOnly);
        ASSERT_TRUE(answer.Solved && answer.SolutionOk) << ::testing::PrintToString(answer.Log.Lines);
        EXPECT_EQ(answer.Flows.at(MainPipeId), 0.0);
        EXPECT_TRUE(HasLine(answer.Log, ">>> BACKFLOW prevented in Pipe 1, Main") || station.ValveInEachPump)
            << ::testing::PrintToString(answer.Log.Lines);
        station.Main = false;
        const Outcome twin = SolveWith([&] { return BuildStation(station); }, LinearTheoryThenNewton);
        ASSERT_TRUE(twin.Solved && twin.SolutionOk) << ::testing::PrintToString(twin.Log.Lines);
        for (const auto &[pipe, flow] : twin.Flows)
            EXPECT_NEAR(answer.Flows.at(pipe + 1), flow, 1e-3 * std::fabs(flow) + 1e-7) << "pipe " << pipe + 1;
        // With a valve in each pump those shut too, and the station's
        // joints, cut off, stand anywhere the shut valves allow.
        if (station.ValveInEachPump)
            continue;
        for (const auto &[node, pressure] : twin.Pressures_bar_g)
            EXPECT_NEAR(answer.Pressures_bar_g.at(node), pressure, 1e-4) << "node " << node;
    }
}

// Pumps that cannot lift against the head, with no check valve to stop them:
// every start the search tries is refused for them, and the run ends naming
// each pump running backwards, with none of the advice for an
// over-controlled system or a missing pressure reference. The shipped
// pumped transfer with its storage tank raised to 80 m and a second tank
// feeding it (one curve pump), and a station of two pumps in series.
TEST(DischargeEstimateNetworks, PumpsThatCannotLiftAreRefusedByName)
{
    struct Refusal {
        std::string Name;
        Builder Build;
        std::vector<int> Pumps;
    };
    const std::vector<Refusal> refusals = {
        {"pumped transfer raised",
         [] {
             auto network = std::make_unique<TNetwork>();
             TMemoryStream stream;
             stream.LoadFromFile(tessaran::test::SourceDir() + "/data/ExampleSystems/Common_Pumped_Transfer.trz");
             network->Load(stream);
             constexpr int Storage = 3;
             network->GetNode(Storage).Elevation_m = 80;
             const int upper = AddTank(*network, "Upper", 90, 2);
             AddSolverPipe(*network, upper, Storage, 200, 0.1, "Feed");
             return network;
         },
         {1}},
        {"two pumps in series",
         [] {
             auto network = BuildStation({StationShape::PumpsInSeries, true});
             network->GetPipe(MainPipeId).PreventBackflow = false;
             return network;
         },
         {4, 3}},
    };
    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(refusal.Name);
        TResultsLog checks;
        const Outcome outcome =
            SolveWith(refusal.Build, EstimateDischargeNewtonOnly, {}, [&](TNetwork &network, const Outcome &o) {
                bool checked = o.Solved;
                std::int32_t warnings = network.WarningCount;
                network.CheckResults(checks, checked, warnings);
            });
        const TResultsLog &log = outcome.Log;
        ASSERT_FALSE(outcome.Solved) << ::testing::PrintToString(log.Lines);
        EXPECT_TRUE(HasLine(log, "Found solution with negative flow in a pipe containing a pump: Disallow and continue"));
        const auto notAllowed = std::find(log.Lines.begin(), log.Lines.end(),
                                          "Found solution with negative flow in a pipe containing a pump: Not Allowed ");
        ASSERT_NE(notAllowed, log.Lines.end()) << ::testing::PrintToString(log.Lines);
        std::vector<std::string> expected;
        for (const int pump : refusal.Pumps) {
            expected.push_back("   Pipe " + std::to_string(pump) + " with a pump cannot be reversed.");
            expected.push_back("   Consider using a pump that can generate additional fluid head (additional pressure).");
        }
        EXPECT_EQ(std::vector<std::string>(notAllowed + 1, notAllowed + 1 + static_cast<long>(expected.size())),
                  expected);
        EXPECT_FALSE(HasLineStarting(log, "It may be that the system is over-controlled"))
            << ::testing::PrintToString(log.Lines);

        EXPECT_FALSE(HasLineStarting(checks, "Pressure was not calculated")) << ::testing::PrintToString(checks.Lines);
        EXPECT_FALSE(HasLineStarting(checks, "Suggestion: If you are using a fixed flow pump"));

    }
}

namespace {

// Six joints in a grid of two rows, some drawing water, fed by three tanks at
// random heights; pipes of random size drawn either way, two in five of them
// check valves.
std::unique_ptr<TNetwork> GridWithCheckValves(unsigned seed)
{
    std::mt19937 random(seed);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    auto network = std::make_unique<TNetwork>();
    std::vector<int> joints;
    for (int i = 0; i < 6; ++i)
        joints.push_back(
            AddSolverNode(*network, "J" + std::to_string(i), Joint, uniform(0, 5), pick(2) ? uniform(0.002, 0.01) : 0));
    std::vector<int> tanks;
    for (int t = 0; t < 3; ++t)
        tanks.push_back(AddTank(*network, "T" + std::to_string(t), uniform(5, 40), 1));
    auto pipe = [&](int a, int b) {
        if (pick(2))
            std::swap(a, b);
        const int id = AddSolverPipe(*network, a, b, uniform(50, 300), uniform(0.05, 0.15));
        network->GetPipe(id).Name = "P" + std::to_string(id);
        network->GetPipe(id).PreventBackflow = pick(5) < 2;
    };
    for (int c = 0; c < 3; ++c) {
        if (c < 2) {
            pipe(joints[at(c)], joints[at(c + 1)]);
            pipe(joints[at(3 + c)], joints[at(3 + c + 1)]);
        }
        pipe(joints[at(c)], joints[at(3 + c)]);
    }
    for (int t = 0; t < 3; ++t)
        pipe(tanks[at(t)], joints[at(pick(6))]);
    return network;
}

} // namespace

// The search shuts check valves on approximate flows and puts them back when
// a start comes to nothing or the accurate heads would open one. The log
// names as prevented only the valves shut in the answer it reports: in
// grids 24 and 32 valves shut and put back during the search end open.
TEST(DischargeEstimateNetworks, OnlyValvesShutInTheAnswerAreNamedAsPrevented)
{
    const std::map<unsigned, std::vector<int>> endOpen = {{24, {2, 8}}, {32, {10}}};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("grid " + std::to_string(seed));
        const Outcome answer = SolveWith([seed] { return GridWithCheckValves(seed); }, EstimateDischargeNewtonOnly);
        if (endOpen.count(seed))
            ASSERT_TRUE(answer.Solved && answer.SolutionOk) << ::testing::PrintToString(answer.Log.Lines);
        if (!(answer.Solved && answer.SolutionOk))
            continue;
        const auto network = GridWithCheckValves(seed);
        for (const auto &[pipe, flow] : answer.Flows) {
            if (!network->GetPipe(pipe).PreventBackflow)
                continue;
            const bool named = HasLine(answer.Log, ">>> BACKFLOW prevented in Pipe " + std::to_string(pipe) + ", P" +
                                                       std::to_string(pipe));
            // A shut valve carries exactly nothing.
            if (named)
                EXPECT_EQ(flow, 0.0) << "pipe " << pipe;
        }
        if (endOpen.count(seed))
            for (const int pipe : endOpen.at(seed))
                EXPECT_GT(answer.Flows.at(pipe), 1e-6) << "pipe " << pipe;
    }
}
