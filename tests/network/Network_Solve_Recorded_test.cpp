// The liquid methods give the results recorded in tests/data/network/solve:
// the same flows (relative 1e-9), the same iteration counts and the same
// logs and messages, on grids, an irregular network, a network with every
// control element and the small looped networks of the loop finder's tests.
// Run with TESSARAN_RECORD_SOLVE=1 to write the recordings afresh.

#include "network/Network_Class.h"

#include "Benchmark_Networks.h"
#include "Liquid_Network_Fixture.h"
#include "Looped_Networks.h"
#include "support/Scripted_User_Interface.h"
#include "support/Locale_Texts.h"
#include "support/Test_Paths.h"

#include <gtest/gtest.h>

#include <charconv>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using tessaran::test::Localised;
using tessaran::test::WithPoints;

namespace tessaran {
namespace {

struct Recorded {
    std::unique_ptr<TNetwork> Network;
    std::unique_ptr<test::TScriptedUserInterface> Ui = std::make_unique<test::TScriptedUserInterface>();
};

// A tank feeding a ring through a pressure-reducing valve, a fixed-flow pump
// from a second tank, a flow control, a back-pressure valve before the low
// tank, a booster with a curve from a sump, a component curve, a fixed
// component loss and fittings.
Recorded ControlElementsNetwork()
{
    Recorded r;
    r.Network = std::make_unique<TNetwork>();
    TNetwork &n = *r.Network;
    n.UserInterface = r.Ui.get();
    using namespace test;
    const int high = AddTank(n, "High", 60, 2), second = AddTank(n, "Second", 10, 2), low = AddTank(n, "Low", 0, 1),
              sump = AddTank(n, "Sump", 0, 2);
    const int a = AddSolverNode(n, "A", Joint, 5), b = AddSolverNode(n, "B", Joint, 4, 0.002),
              c = AddSolverNode(n, "C", Joint, 3, 0.004), d = AddSolverNode(n, "D", Joint, 2, 0.003),
              e = AddSolverNode(n, "E", Joint, 2, 0.002), f = AddSolverNode(n, "F", Joint, 1, 0.001),
              g = AddSolverNode(n, "G", Joint, 1), h = AddSolverNode(n, "H", Joint, 0, 0.001);
    AddSolverPipe(n, high, a, 200, 0.3, "feed");
    const int reducing = AddSolverPipe(n, a, b, 50, 0.2, "reducing");
    AddSolverPipe(n, b, c, 150, 0.15, "ring 1");
    const int curved = AddSolverPipe(n, c, d, 120, 0.1, "ring 2");
    AddSolverPipe(n, d, e, 130, 0.1, "ring 3");
    const int fixedLoss = AddSolverPipe(n, e, b, 140, 0.125, "ring 4");
    const int fed = AddSolverPipe(n, second, f, 80, 0.1, "fixed-flow pump");
    AddSolverPipe(n, f, e, 90, 0.1, "from pump");
    const int controlled = AddSolverPipe(n, d, g, 100, 0.1, "flow control");
    const int backPressure = AddSolverPipe(n, g, low, 100, 0.1, "back pressure");
    const int boosted = AddSolverPipe(n, sump, h, 300, 0.1, "boosted");
    AddSolverPipe(n, h, c, 500, 0.05, "boosted on");
    AddValve(n, reducing, PRV, 0, 3.0);
    AddFixedFlowPump(n, fed, 0.004);
    AddValve(n, controlled, FCV, 0.003, 0);
    AddValve(n, backPressure, BPV, 0, 0.3);
    TPump booster;
    booster.PumpType = PumpFixedSpeed;
    booster.Speed_rpm = 1450;
    for (int i = 0; i < 4; ++i)
        booster.AddPumpCurvePointFlowm3s(0.005 * i, 45 - 5.0 * i * i, 60, 2, 1000);
    n.GetPipe(boosted).AddPump(booster);
    n.GetPipe(boosted).PumpUseInCalc = true;
    const double rho = n.FluidZones[1].Fluid.density_kgs_m3;
    for (const auto &[id, type] : {std::pair{curved, ComponentPressureCurve}, std::pair{fixedLoss, ComponentPressureFixed}}) {
        TPipe &pipe = n.GetPipe(id);
        TComponentPressure &component = pipe.ComponentPressure;
        pipe.ComponentPressureCount = 1;
        pipe.ComponentPressureUseInCalc = true;
        component.PressureType = type;
        component.SetPressureLoss_Stored_mH2O = false;
        component.FixedPressureLoss_mHd = 1.5;
        component.CurvePoints.UseMassFlow = true;
        component.CurvePoints.PointsCount = 3;
        component.CurvePoints.Point(1).Flow_kgs = 0;
        component.CurvePoints.Point(2).Flow_kgs = 5;
        component.CurvePoints.Point(2).Loss_mHd = 1;
        component.CurvePoints.Point(3).Flow_kgs = 10;
        component.CurvePoints.Point(3).Loss_mHd = 4;
        component.SetCurvePointsQm3sFromQkgs(rho);
    }
    TFitting elbow;
    elbow.SetFittingData(100, 3, "E90", "100 mm", "4 in", "Elbow", 0.75);
    n.GetPipe(curved).FittingSet.AddFitting(elbow, 3, EntryFitting);
    n.GetPipe(curved).FittingsUseInCalc = true;
    return r;
}

struct NetworkCase {
    std::string Name;
    std::function<Recorded()> Build;
    bool DischargeEstimate; // small enough for the discharge-estimate method
};

std::vector<NetworkCase> Networks()
{
    std::vector<NetworkCase> cases;
    for (int pipes : {100, 500, 1000})
        cases.push_back({"grid" + std::to_string(pipes),
                         [pipes] {
                             Recorded r;
                             r.Network = test::GridNetwork(pipes, 7, r.Ui.get());
                             return r;
                         },
                         pipes == 100});
    cases.push_back({"irregular950",
                     [] {
                         Recorded r;
                         r.Network = test::IrregularNetwork(950, 11, r.Ui.get());
                         return r;
                     },
                     false});
    cases.push_back({"controls", ControlElementsNetwork, true});
    int i = 0;
    for (const auto &looped : test::ThroughFixedCases())
        cases.push_back({"looped" + std::to_string(++i),
                         [looped] {
                             Recorded r;
                             test::SolverNetwork s;
                             looped.Build(s);
                             r.Network = std::move(s.net);
                             r.Network->UserInterface = r.Ui.get();
                             return r;
                         },
                         true});
    return cases;
}

std::string Number(double value)
{
    // The recorded files hold points whatever the locale of the run.
    char text[40];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
    return std::string(text, written.ptr);
}

// Everything a calculation shows: outcome, iteration counts, the flows and
// pressures, both logs and every message or question.
std::vector<std::string> Outcome(const NetworkCase &c, TMethodOfSolution method)
{
    Recorded r = c.Build();
    TNetwork &n = *r.Network;
    r.Ui->Answers.assign(50, true);
    n.ConfigOptions.MethodOfSolution = method;
    bool solved = false, solutionOk = false;
    TResultsLog log, privateLog;
    n.SolveNetwork(solved, solutionOk, log, privateLog);
    std::vector<std::string> lines;
    lines.push_back("solved " + std::to_string(solved) + " ok " + std::to_string(solutionOk));
    lines.push_back("iterations " + std::to_string(n.getIterationCount()) + " total " +
                    std::to_string(n.getIterationCountTotal()));
    for (int id = n.GetNextPipeId(0); id > 0; id = n.GetNextPipeId(id)) {
        int from = 0, to = 0;
        n.GetFromAndToNodeIds(id, from, to);
        lines.push_back("flow " + std::to_string(id) + " " + std::to_string(from) + ">" + std::to_string(to) + " " +
                        Number(n.GetPipe(id).FlowUncompressed_m3s));
    }
    for (int id = n.GetNextNodeId(0); id > 0; id = n.GetNextNodeId(id))
        lines.push_back("pressure " + std::to_string(id) + " " + Number(n.GetNode(id).Pressure_Bar_g));
    for (const std::string &line : log.Lines)
        lines.push_back("log " + line);
    for (const std::string &line : privateLog.Lines)
        lines.push_back("private " + line);
    for (const auto &shown : r.Ui->Messages) {
        std::string text = shown.Text;
        for (char &ch : text)
            if (ch == '\r' || ch == '\n')
                ch = '|';
        lines.push_back(std::string(shown.Question ? "question " : "message ") +
                        std::to_string(static_cast<int>(shown.Kind)) + " " + text);
    }
    return lines;
}

std::string FileOf(const std::string &name, TMethodOfSolution method)
{
    return tessaran::test::TestDataDir() + "/network/solve/" + name + "_" +
           std::to_string(static_cast<int>(method)) + ".txt";
}

// Numbers within the tolerance are the same; every other word must match.
bool SameLine(const std::string &expected, const std::string &actual)
{
    if (expected == actual)
        return true;
    std::istringstream e(expected), a(actual);
    std::string x, y;
    while (true) {
        const bool more = static_cast<bool>(e >> x);
        if (more != static_cast<bool>(a >> y))
            return false;
        if (!more)
            return true;
        if (x == y)
            continue;
        double vx = 0, vy = 0;
        const auto readX = std::from_chars(x.data(), x.data() + x.size(), vx);
        const auto readY = std::from_chars(y.data(), y.data() + y.size(), vy);
        if (readX.ec != std::errc() || readY.ec != std::errc() || readX.ptr != x.data() + x.size() ||
            readY.ptr != y.data() + y.size())
            return false;
        // Recorded flows and pressures to 1e-9; texts with 8 decimals to their last one.
        if (std::fabs(vx - vy) > 1e-9 * std::max(std::fabs(vx), std::fabs(vy)) + 1.01e-8)
            return false;
    }
}

// The log says how closely the flows balance only when they do not balance
// exactly. When that reads zero to its eight decimals, whether the line is
// there at all turns on the last bit of a sum, which any change of rounding
// can flip; such lines say the same with or without them.
std::vector<std::string> WithoutZeroFlowBalance(std::vector<std::string> lines)
{
    std::erase_if(lines, [](const std::string &line) {
        const std::string lead = "log Flows Balanced to ";
        if (line.rfind(lead, 0) != 0)
            return false;
        double value = 0;
        const auto read = std::from_chars(line.data() + lead.size(), line.data() + line.size(), value);
        return read.ec == std::errc() && read.ptr != line.data() + lead.size() && std::fabs(value) < 1e-8;
    });
    return lines;
}

class RecordedSolve : public ::testing::TestWithParam<TMethodOfSolution> {};

TEST_P(RecordedSolve, SameResultsLogsAndIterationsAsRecorded)
{
    const TMethodOfSolution method = GetParam();
    const bool record = std::getenv("TESSARAN_RECORD_SOLVE") != nullptr;
    for (const NetworkCase &c : Networks()) {
        if (method == EstimateDischargeNewtonOnly && !c.DischargeEstimate)
            continue;
        SCOPED_TRACE(c.Name);
        const std::vector<std::string> outcome = Outcome(c, method);
        const std::string file = FileOf(c.Name, method);
        if (record) {
            std::ofstream out(file, std::ios::binary);
            for (const std::string &line : outcome)
                out << line << '\n';
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        std::vector<std::string> expected;
        for (std::string line; std::getline(in, line);)
            expected.push_back(line);
        expected = WithoutZeroFlowBalance(std::move(expected));
        const std::vector<std::string> actual = WithoutZeroFlowBalance(outcome);
        ASSERT_EQ(actual.size(), expected.size()) << file;
        int shown = 0;
        for (std::size_t i = 0; i < expected.size() && shown < 10; ++i)
            if (!SameLine(expected[i], WithPoints(actual[i]))) {
                ADD_FAILURE() << file << " line " << i + 1 << "\n  recorded: " << expected[i]
                              << "\n  now:      " << actual[i];
                ++shown;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(LiquidMethods, RecordedSolve,
                         ::testing::Values(LinearTheoryThenNewton, LinearTheoryOnly, EstimateDischargeNewtonOnly),
                         [](const auto &info) {
                             return std::string(info.param == LinearTheoryThenNewton ? "Default"
                                                : info.param == LinearTheoryOnly    ? "LinearTheoryOnly"
                                                                                    : "DischargeEstimate");
                         });

// The flows, pressures, outcome, iteration counts and log lines of one
// calculation of a network as it stands.
std::vector<std::string> SolveAsItStands(TNetwork &n, TMethodOfSolution method)
{
    n.ConfigOptions.MethodOfSolution = method;
    bool solved = false, solutionOk = false;
    TResultsLog log, privateLog;
    n.SolveNetwork(solved, solutionOk, log, privateLog);
    std::vector<std::string> lines;
    lines.push_back("solved " + std::to_string(solved) + " ok " + std::to_string(solutionOk));
    lines.push_back("iterations " + std::to_string(n.getIterationCount()) + " total " +
                    std::to_string(n.getIterationCountTotal()));
    for (int id = n.GetNextPipeId(0); id > 0; id = n.GetNextPipeId(id)) {
        int from = 0, to = 0;
        n.GetFromAndToNodeIds(id, from, to);
        lines.push_back("flow " + std::to_string(id) + " " + std::to_string(from) + ">" + std::to_string(to) + " " +
                        Number(n.GetPipe(id).FlowUncompressed_m3s));
    }
    for (int id = n.GetNextNodeId(0); id > 0; id = n.GetNextNodeId(id))
        lines.push_back("pressure " + std::to_string(id) + " " + Number(n.GetNode(id).Pressure_Bar_g));
    for (const std::string &line : log.Lines)
        lines.push_back("log " + line);
    return lines;
}

// What a calculation keeps for the next one (its loops, the loop system's
// ordering) never goes stale: after an edit of the layout, the next
// calculation gives what a network that was never calculated gives.
TEST(KeptBetweenCalculations, AnEditGivesTheAnswerOfAFreshCalculation)
{
    struct Edit {
        const char *Name;
        std::function<void(TNetwork &)> Apply;
    };
    const Edit edits[] = {
        {"a pipe added",
         [](TNetwork &n) {
             TPipe pipe;
             pipe.Length_m = 120;
             pipe.InnerDiameter_m = 0.1;
             pipe.InnerRoughness_m = 0.000046;
             ASSERT_GT(n.AddPipeLink(1, 12, pipe), 0);
         }},
        {"a pipe reversed", [](TNetwork &n) { n.ReversePipeLink(5); }},
        {"a node deleted",
         [](TNetwork &n) {
             n.RemoveAllPipeLinksFromToNode(9);
             n.RemoveNode(9);
         }},
        {"nothing", [](TNetwork &) {}},
    };
    for (const TMethodOfSolution method : {LinearTheoryThenNewton, LinearTheoryOnly, EstimateDischargeNewtonOnly})
        for (const Edit &edit : edits) {
            // Newton from discharge estimates is slow on the grid (and spends its
            // 200 iterations and fails with pipe 5 turned against its flow): one
            // edit for it.
            if (method == EstimateDischargeNewtonOnly && std::string(edit.Name) != "a pipe added")
                continue;
            SCOPED_TRACE(std::string(edit.Name) + ", method " + std::to_string(static_cast<int>(method)));
            test::TScriptedUserInterface keptUi, freshUi;
            keptUi.Answers.assign(200, true);
            freshUi.Answers.assign(200, true);
            auto kept = test::GridNetwork(100, 3, &keptUi), fresh = test::GridNetwork(100, 3, &freshUi);
            ASSERT_EQ(SolveAsItStands(*kept, method)[0].rfind("solved 1", 0), 0u);
            // The fresh network takes the pipe directions the calculation turned.
            for (int id = kept->GetNextPipeId(0); id > 0; id = kept->GetNextPipeId(id)) {
                int keptFrom = 0, keptTo = 0, freshFrom = 0, freshTo = 0;
                kept->GetFromAndToNodeIds(id, keptFrom, keptTo);
                fresh->GetFromAndToNodeIds(id, freshFrom, freshTo);
                if (keptFrom != freshFrom)
                    fresh->ReversePipeLink(id);
            }
            edit.Apply(*kept);
            edit.Apply(*fresh);

            const std::vector<std::string> again = WithoutZeroFlowBalance(SolveAsItStands(*kept, method));
            const std::vector<std::string> anew = WithoutZeroFlowBalance(SolveAsItStands(*fresh, method));
            ASSERT_EQ(again[0].rfind("solved 1", 0), 0u) << again[0];
            ASSERT_EQ(again.size(), anew.size());
            int shown = 0;
            for (std::size_t i = 0; i < again.size() && shown < 5; ++i)
                if (!SameLine(anew[i], again[i])) {
                    ADD_FAILURE() << "line " << i + 1 << "\n  fresh: " << anew[i] << "\n  kept:  " << again[i];
                    ++shown;
                }
        }
}

// The equation system keeps a pump's or component's record only for the
// columns that had one: after the booster and the component curve are taken
// out of the calculation, the next calculation gives what a network that was
// never calculated with them gives, and so does one that puts them back.
TEST(KeptBetweenCalculations, PumpsAndComponentsTakenOutLeaveNoTrace)
{
    const auto setInCalc = [](TNetwork &n, bool inCalc) {
        for (int k = 1; k <= n.NodeLinksCount; ++k) {
            TPipe &pipe = n.GetPipe(n.GetNodeLink(k).PipeId);
            if (pipe.PumpCount > 0 && pipe.Pump.PumpType == PumpFixedSpeed)
                pipe.PumpUseInCalc = inCalc;
            if (pipe.ComponentPressureCount > 0 && pipe.ComponentPressure.PressureType == ComponentPressureCurve)
                pipe.ComponentPressureUseInCalc = inCalc;
        }
    };
    for (const TMethodOfSolution method : {LinearTheoryThenNewton, LinearTheoryOnly}) {
        SCOPED_TRACE("method " + std::to_string(static_cast<int>(method)));
        Recorded kept = ControlElementsNetwork();
        kept.Ui->Answers.assign(200, true);
        ASSERT_EQ(SolveAsItStands(*kept.Network, method)[0].rfind("solved 1", 0), 0u);
        for (const bool inCalc : {false, true}) {
            SCOPED_TRACE(inCalc ? "put back" : "taken out");
            Recorded fresh = ControlElementsNetwork();
            fresh.Ui->Answers.assign(200, true);
            for (int id = kept.Network->GetNextPipeId(0); id > 0; id = kept.Network->GetNextPipeId(id)) {
                int keptFrom = 0, keptTo = 0, freshFrom = 0, freshTo = 0;
                kept.Network->GetFromAndToNodeIds(id, keptFrom, keptTo);
                fresh.Network->GetFromAndToNodeIds(id, freshFrom, freshTo);
                if (keptFrom != freshFrom)
                    fresh.Network->ReversePipeLink(id);
            }
            setInCalc(*kept.Network, inCalc);
            setInCalc(*fresh.Network, inCalc);
            const std::vector<std::string> again = WithoutZeroFlowBalance(SolveAsItStands(*kept.Network, method));
            const std::vector<std::string> anew = WithoutZeroFlowBalance(SolveAsItStands(*fresh.Network, method));
            ASSERT_EQ(again.size(), anew.size());
            for (std::size_t i = 0; i < again.size(); ++i)
                EXPECT_TRUE(SameLine(anew[i], again[i])) << "line " << i + 1 << "\n  fresh: " << anew[i]
                                                         << "\n  kept:  " << again[i];
        }
    }
}

} // namespace
} // namespace tessaran
