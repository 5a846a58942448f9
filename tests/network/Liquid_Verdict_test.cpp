// The verdict of the liquid methods: a result called verified balances the
// flows at every joint as well as the pressures along every pipe, and a
// network at rest is verified without a log line or message that divides by
// its zero flows.

#include "network/Network_Class.h"

#include "Liquid_Network_Fixture.h"
#include "support/Scripted_User_Interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

using namespace tessaran;
using namespace tessaran::test;

namespace {

std::string Scientific(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

bool HasLine(const TResultsLog &log, const std::string &line)
{
    return std::find(log.Lines.begin(), log.Lines.end(), line) != log.Lines.end();
}

// A tank feeding J1 and then J2 through two thin pipes, each joint drawing
// the same small flow.
std::unique_ptr<TNetwork> SeriesOfTwoDemands(double demand_m3s, double diameter_m)
{
    auto network = std::make_unique<TNetwork>();
    TNetwork &n = *network;
    const int tank = AddTank(n, "T", 10, 1), j1 = AddSolverNode(n, "J1", Joint, 0, demand_m3s),
              j2 = AddSolverNode(n, "J2", Joint, 0, demand_m3s);
    AddSolverPipe(n, tank, j1, 10, diameter_m);
    AddSolverPipe(n, j1, j2, 10, diameter_m);
    return network;
}

// Flow into each joint less the flow out of it (demands included), and the
// flow through it, from the pipes' results.
struct JointBalance {
    double Imbalance_m3s = 0, Through_m3s = 0;
};

std::map<int, JointBalance> JointBalances(const TNetwork &n)
{
    std::map<int, JointBalance> joints;
    for (int id = n.GetNextNodeId(0); id > 0; id = n.GetNextNodeId(id)) {
        const TNode &node = n.GetNode(id);
        if (node.NodeType != Joint)
            continue;
        joints[id].Imbalance_m3s = node.JointSupply_m3s - node.JointDischarge_m3s;
        joints[id].Through_m3s = node.JointSupply_m3s + node.JointDischarge_m3s;
    }
    for (int id = n.GetNextPipeId(0); id > 0; id = n.GetNextPipeId(id)) {
        int from = 0, to = 0;
        n.GetFromAndToNodeIds(id, from, to);
        const double flow = n.GetPipe(id).FlowUncompressed_m3s;
        for (const auto &[node, sign] : {std::pair{from, -1.0}, std::pair{to, 1.0}}) {
            const auto joint = joints.find(node);
            if (joint == joints.end())
                continue;
            joint->second.Imbalance_m3s += sign * flow;
            joint->second.Through_m3s += std::fabs(flow);
        }
    }
    return joints;
}

// A line or message that shows a number that is not one.
bool ShowsNoNumber(const std::string &text)
{
    static const std::regex notANumber(R"(\b(inf|infinity|nan)\b)", std::regex::icase);
    return std::regex_search(text, notANumber);
}

} // namespace

// Small flows through thin pipes, where a fixed flow error of linear theory
// was larger than the demands themselves, under every liquid method.
TEST(LiquidVerdict, EveryMethodBalancesEveryJointOfAVerifiedResult)
{
    struct Case {
        double Demand_m3s, Diameter_m;
    };
    const Case cases[] = {{1e-9, 0.001}, {1e-8, 0.002}, {1e-7, 0.004}, {1e-6, 0.006}};
    for (const Case &c : cases) {
        for (const TMethodOfSolution method : {LinearTheoryOnly, LinearTheoryThenNewton, EstimateDischargeNewtonOnly}) {
            SCOPED_TRACE(Scientific(c.Demand_m3s) + " m3/s, method " + std::to_string(method));
            TScriptedUserInterface ui;
            auto network = SeriesOfTwoDemands(c.Demand_m3s, c.Diameter_m);
            network->UserInterface = &ui;
            network->ConfigOptions.MethodOfSolution = method;
            bool solved = false, ok = false;
            TResultsLog log, privateLog;
            network->SolveNetwork(solved, ok, log, privateLog);
            // A tree's flows follow from its demands alone: every method finds them.
            ASSERT_TRUE(solved && ok) << ::testing::PrintToString(log.Lines);
            EXPECT_TRUE(HasLine(log, ">>> Solution Verified."));
            for (const auto &[joint, balance] : JointBalances(*network))
                EXPECT_LE(std::fabs(balance.Imbalance_m3s), 1e-9 * balance.Through_m3s)
                    << "joint " << joint << " through " << balance.Through_m3s;
        }
    }
}

// The check itself: flows that leave a joint out of balance by less than the
// pressure check can see are refused with the joint named, in proportion to
// the flows that meet there.
TEST(LiquidVerdict, TheCheckRefusesAJointOutOfBalance)
{
    struct Case {
        double Demand_m3s, Excess_m3s;
        bool Verified;
    };
    const Case cases[] = {
        {1e-9, 5.97e-9, false}, {1e-7, 5.97e-9, false}, {1e-3, 5.97e-9, false},
        {1e-3, 1e-16, true},    // rounding of the flows
        {1e-9, 1e-21, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Scientific(c.Demand_m3s) + " m3/s demand, " + Scientific(c.Excess_m3s) + " m3/s more");
        TScriptedUserInterface ui;
        auto network = SeriesOfTwoDemands(c.Demand_m3s, 0.05);
        network->UserInterface = &ui;
        network->ConfigOptions.MethodOfSolution = LinearTheoryThenNewton;
        bool solved = false, ok = false;
        TResultsLog log, privateLog;
        network->SolveNetwork(solved, ok, log, privateLog);
        ASSERT_TRUE(solved && ok) << ::testing::PrintToString(log.Lines);

        // Both pipes carry the excess, as linear theory left it: the joint
        // at the end of the line draws less than arrives.
        for (int id = network->GetNextPipeId(0); id > 0; id = network->GetNextPipeId(id))
            network->GetPipe(id).FlowUncompressed_m3s += c.Excess_m3s;
        ui.Messages.clear();
        TResultsLog check;
        bool verified = true;
        network->CheckNetworkSolutionOk(check, verified);
        EXPECT_EQ(verified, c.Verified) << ::testing::PrintToString(check.Lines);
        EXPECT_EQ(HasLine(check, ">>> Solution Verified."), c.Verified);
        if (!c.Verified) {
            EXPECT_TRUE(HasLine(check, ">>> PROBLEM:")) << ::testing::PrintToString(check.Lines);
            const bool jointNamed = std::any_of(check.Lines.begin(), check.Lines.end(), [](const std::string &line) {
                return line.rfind("Node 3, J2:", 0) == 0;
            });
            EXPECT_TRUE(jointNamed) << ::testing::PrintToString(check.Lines);
            EXPECT_FALSE(ui.Messages.empty());
        }
    }
}

// Two tanks at one level with a loop between them: nothing flows, at any
// loop tolerance and under every liquid method, and nothing the calculation
// says divides by the zero flows.
TEST(LiquidVerdict, ANetworkAtRestIsVerifiedAtEveryLoopTolerance)
{
    for (const double tolerance_bar : {0.0, 1e-9, 1e-12, 1e-14}) {
        for (const TMethodOfSolution method : {LinearTheoryOnly, LinearTheoryThenNewton, EstimateDischargeNewtonOnly}) {
            SCOPED_TRACE("loop tolerance " + Scientific(tolerance_bar) + " bar, method " + std::to_string(method));
            TScriptedUserInterface ui;
            auto network = std::make_unique<TNetwork>();
            TNetwork &n = *network;
            n.UserInterface = &ui;
            const int a = AddTank(n, "A", 10, 2), j1 = AddSolverNode(n, "J1", Joint, 0.1),
                      j2 = AddSolverNode(n, "J2", Joint, 0.2), j3 = AddSolverNode(n, "J3", Joint, 0.7),
                      b = AddTank(n, "B", 10, 2);
            AddSolverPipe(n, a, j1);
            AddSolverPipe(n, j1, j2);
            AddSolverPipe(n, j2, j3, 150, 0.08);
            AddSolverPipe(n, j3, j1, 120, 0.05);
            AddSolverPipe(n, j3, b);
            n.ConfigOptions.MethodOfSolution = method;
            if (tolerance_bar > 0) { // else the default
                n.ConfigOptions.CalculationParameters[NewtonDarcyFromDischargeEstMinLoopHeadBalanceFinalBar] =
                    tolerance_bar;
                n.ConfigOptions.CalculationParameters[NewtonDarcyFromLinearMinLoopHeadBalanceFinalBar] = tolerance_bar;
            }
            bool solved = false, ok = false;
            TResultsLog log, privateLog;
            n.SolveNetwork(solved, ok, log, privateLog);
            EXPECT_TRUE(solved && ok) << ::testing::PrintToString(log.Lines);
            EXPECT_TRUE(HasLine(log, ">>> Solution Verified.")) << ::testing::PrintToString(log.Lines);
            for (const std::string &line : log.Lines) {
                EXPECT_FALSE(ShowsNoNumber(line)) << line;
                // A percentage of balances that are all zero means nothing.
                EXPECT_EQ(line.find("accurate to within"), std::string::npos) << line;
            }
            for (const auto &shown : ui.Messages)
                EXPECT_FALSE(ShowsNoNumber(shown.Text)) << shown.Text;
            // No circulation beyond what a loop balance of 1e-5 bar can tell.
            for (int id = n.GetNextPipeId(0); id > 0; id = n.GetNextPipeId(id))
                EXPECT_LE(std::fabs(n.GetPipe(id).FlowUncompressed_m3s), 1e-8) << "pipe " << id;
        }
    }
}
