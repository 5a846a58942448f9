/*
 * Tests the two gas solution methods of TNetwork, node adjust and Newton flow adjust, on small air
 * networks built through the AirNetwork fixture. AirNetwork adds fixed-pressure nodes, joints that
 * draw mass flows, and pipes. It can replay the solver's start (two linear-theory passes around
 * saved zone data) before calling a gas method directly, or it can leave the whole solve to
 * SolveNetwork. Each test then reads the result through pipe mass flows, node pressures, node
 * continuity and the lines written to Log. Questions raised during a solve are answered by a
 * scripted interface; the tests queue its answers beforehand and check how many questions were
 * asked.
 */
#include "network/Network_Class.h"

#include "Network_Fixture.h"
#include "support/Scripted_User_Interface.h"
#include "units/Gas_Calculations.h"
#include "units/Units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace tessaran;
using namespace tessaran::test;

namespace {

// An air network: fixed-pressure nodes hold their pressure as a calculation
// leaves them, joints draw mass flows.
struct AirNetwork {
    // Each AirNetwork owns its own network, so tests that build two of them solve them
    // independently.
    std::unique_ptr<TNetwork> Network = NewNetwork();
    // Tests fill Answers before solving and afterwards read QuestionsAsked and Messages to see
    // what the solve asked.
    TScriptedUserInterface Ui;
    // Log holds the lines the tests search for iteration counts and verdicts; PrivateLog is passed
    // alongside it and never inspected.
    TResultsLog Log, PrivateLog;

    AirNetwork()
    {
        // Attached before any solve, so questions raised during a calculation go to the scripted
        // interface.
        Network->UserInterface = &Ui;
        // Fluid zone 1 is the only zone used, and every density read below comes from it, so it is
        // set to air before any joint or pipe is added.
        Network->FluidZones[1].Fluid.SetToAir();
        // Fills the network's standard temperature and pressure from the configured model; the law
        // check in the equation test passes these same two values to calcCompressibleFlowWithZ.
        gasStandardConditions(Network->ConfigOptions.GasFlowTemperaturePressureModel,
                              Network->GasModel_Std_Temp_degrees_k, Network->GasModel_Std_Pressure_Pa_a);
    }
    // Adds a fixed-pressure node with its surface and working pressure both set to the same gauge
    // value, and returns its id.
    int Fixed(TNodeType type, double pressure_bar_g)
    {
        const int id = node(type);
        Network->GetNode(id).Surface_Pressure_Bar_g = pressure_bar_g;
        Network->GetNode(id).Pressure_Bar_g = pressure_bar_g;
        return id;
    }
    // Adds a joint whose demand is a mass flow in kg/s (0 by default, a pass-through joint), then
    // derives its volumetric and gas-flow equivalents from zone 1 air at the configured
    // atmosphere.
    int Joint(double discharge_kgs = 0)
    {
        const int id = node(tessaran::Joint);
        TNode &n = Network->GetNode(id);
        n.JointDemandUseFlowType = TFlowType::MassFlow;
        n.JointDischarge_kgs = discharge_kgs;
        n.SetAllJointInFlowOutFlowVolumetricMassAndGasFlowsEquivalent(
            Network->FluidZones[1].Fluid, Network->ConfigOptions.Atmosphere_bar_a,
            Network->ConfigOptions.GasFlowTemperaturePressureModel);
        return id;
    }
    // Every pipe gets the same inner roughness; the returned id is what the tests later pass to
    // GetPipe and GetFromAndToNodeIds.
    int Pipe(int from, int to, double length_m, double diameter_m, const std::string &name = "")
    {
        TPipe pipe;
        pipe.Name = name;
        pipe.Length_m = length_m;
        pipe.InnerDiameter_m = diameter_m;
        pipe.InnerRoughness_m = 0.000046;
        return Network->AddPipeLink(from, to, pipe);
    }
    double MassFlow(int pipeId) const
    {
        // Mass flow is the pipe's uncompressed volumetric flow times zone 1 density: for example,
        // 0.1 m3/s at 1.2 kg/m3 gives 0.12 kg/s. The result keeps the sign of the volumetric flow.
        return Network->GetPipe(pipeId).FlowUncompressed_m3s * Network->FluidZones[1].Fluid.density_kgs_m3;
    }
    std::map<int, double> MassFlows() const
    {
        std::map<int, double> flows;
        // GetNextPipeId is walked from 0 until it returns a non-positive id; keying by pipe id
        // lets two identically built networks be compared pipe by pipe.
        for (int id = Network->GetNextPipeId(0); id > 0; id = Network->GetNextPipeId(id))
            flows[id] = MassFlow(id);
        return flows;
    }
    // The start the solve driver gives a gas method: two linear-theory
    // passes on zone densities adjusted to the system's pressures.
    void LinearStart(bool &solved)
    {
        // The linear passes' solutionOk is discarded; only solved decides whether the second pass
        // runs and whether the caller goes on.
        bool solutionOk = false;
        // The zone data is saved first so the closing Restore can undo both density adjustments;
        // the saved densities are also the target for the flow rescale.
        Network->SaveCurrentFluidZonesData();
        Network->AdjustCurrentFluidZonesDataBasedOnFixedPressureReferenceInSystem();
        // The first pass uses densities adjusted to the fixed-pressure reference; the second, only
        // if the first solved, uses densities from the pressures the first produced.
        Network->SolveNetworkLinearTheory(solved, solutionOk, PrivateLog);
        if (solved) {
            Network->AdjustCurrentFluidZonesDataBasedOnPressureInSystem();
            Network->SolveNetworkLinearTheory(solved, solutionOk, PrivateLog);
        }
        // Volumetric flows are rescaled to the saved densities before those densities come back,
        // so the gas method starts from flows that match the zone data it will see.
        Network->AdjustVolumetricFlowRatesToMatchDensityInSavedFluidZonesData();
        Network->RestoreCurrentFluidZonesData();
    }
    void NodeAdjust(bool &solved, bool &solutionOk)
    {
        Network->ConfigOptions.MethodOfSolution = CompressibleNodeAdjust;
        LinearStart(solved);
        // A failed ASSERT inside a void helper returns from the helper, not from the test, so
        // callers re-check solved themselves.
        ASSERT_TRUE(solved);
        Network->SolveNetworkCompressibleIsothermalNodeAdjustments(solved, solutionOk, Log, PrivateLog);
    }
    // As the solve driver runs it: a node-adjust start to a looser balance,
    // then the Newton refinement.
    void FlowAdjust(bool &solved, bool &solutionOk)
    {
        Network->ConfigOptions.MethodOfSolution = CompressibleFlowAdjust;
        auto &parameters = Network->ConfigOptions.CalculationParameters;
        // The node-adjust stage runs to the looser initial-balance tolerance, with the configured
        // value kept for restoring.
        const double kept = parameters[CompressibleNodeAdjustMinFlowBalanceKgPerSec];
        parameters[CompressibleNodeAdjustMinFlowBalanceKgPerSec] =
            parameters[CompressibleFlowAdjustInitialNodeBalanceSolutionMinFlowBalanceKgPerSec];
        LinearStart(solved);
        ASSERT_TRUE(solved);
        Network->SolveNetworkCompressibleIsothermalNodeAdjustments(solved, solutionOk, Log, PrivateLog);
        parameters[CompressibleNodeAdjustMinFlowBalanceKgPerSec] = kept;
        // Asserted only after the tolerance is restored, because a failed ASSERT returns at once
        // and would leave the looser value in place.
        ASSERT_TRUE(solved);
        // Newton refinement starts from the pressures and flows the node-adjust stage left.
        Network->SolveNetworkNewtonCompressibleIsothermalFlowAdjustments(solved, solutionOk, Log, PrivateLog);
    }

private:
    int node(TNodeType type)
    {
        TNode n;
        n.NodeType = type;
        // Nodes are spaced 40 units apart in creation order; names run N1, N2 and so on from the
        // count before the add.
        n.x = 40 * (Network->GetNodeCount() + 1);
        n.Name = "N" + std::to_string(Network->GetNodeCount() + 1);
        return Network->AddNode(n);
    }
};

// A supply at 7 bar g feeding a ring of joints that draws gas, with an
// outlet held at 2 bar g.
struct GasRing : AirNetwork {
    // Members initialise in declaration order after the base's network, so every node exists
    // before the pipes that join them are added.
    int Supply = Fixed(Tank, 7);
    // R1 passes gas through; R2, R3 and R4 draw 0.3, 0.2 and 0.1 kg/s, 0.6 kg/s in all.
    int R1 = Joint(), R2 = Joint(0.3), R3 = Joint(0.2), R4 = Joint(0.1);
    int Outlet = Fixed(EndPressure, 2);
    // The paths R1-R2-R3 and R1-R4-R3 form the loop; Pipes[0] is the supply main feeding R1.
    std::vector<int> Pipes = {Pipe(Supply, R1, 500, 0.15), Pipe(R1, R2, 300, 0.1), Pipe(R2, R3, 400, 0.08),
                              Pipe(R1, R4, 350, 0.1),      Pipe(R4, R3, 300, 0.08), Pipe(R3, Outlet, 600, 0.1)};
};

// A reducing or back-pressure valve on the pipe, at its setting.
void FitPressureValve(TPipe &pipe, TControlType type, double setting_bar_g)
{
    // Only the control type and regulated pressure differ between the reducing and back-pressure
    // cases.
    pipe.FlowControlCount = 1;
    pipe.FlowControl.ControlType = type;
    pipe.FlowControl.RegulatedPressure_Bar_g = setting_bar_g;
}

} // namespace

TEST(NetworkCompressibleMethods, NodeAdjustBalancesALoopedNetworkAndPutsTheLinksBack)
{
    GasRing ring;
    bool solved = false, solutionOk = false;
    ring.NodeAdjust(solved, solutionOk);
    ASSERT_TRUE(solved);
    EXPECT_TRUE(solutionOk);
    // SetNodeFlowContinuityKgSecArray recomputes each node's net flow into an array indexed by
    // node id, and each joint must sit within the node-adjust tolerance.
    const double allowed = ring.Network->ConfigOptions.CalculationParameters[CompressibleNodeAdjustMinFlowBalanceKgPerSec];
    ring.Network->SetNodeFlowContinuityKgSecArray();
    for (int joint : {ring.R1, ring.R2, ring.R3, ring.R4})
        EXPECT_LE(std::fabs(ring.Network->NodeContinuityFlowKgs[static_cast<std::size_t>(joint)]), allowed);
    // A solved network still gets three full recalculations.
    int runs = 0;
    // rfind with position 0 is a starts-with test, so only lines beginning with the iteration
    // prefix are counted.
    for (const std::string &line : ring.Log.Lines)
        runs += line.rfind("Node Adjust Iterations: ", 0) == 0;
    EXPECT_EQ(runs, 3);
    // The link count must come back to the six pipes GasRing added.
    EXPECT_EQ(ring.Network->NodeLinksCount, 6);
    // Velocities are set on the way out: the gas speeds up as it expands.
    const TPipe &first = ring.Network->GetPipe(ring.Pipes[0]);
    EXPECT_GT(first.ExitVelocity_ms, first.EntryVelocity_ms);
}

TEST(NetworkCompressibleMethods, TheTwoGasMethodsAgree)
{
    // Both rings are built the same way, so their pipe and node ids match and their results can be
    // compared directly.
    GasRing nodeAdjust, flowAdjust;
    bool solved = false, solutionOk = false;
    nodeAdjust.NodeAdjust(solved, solutionOk);
    ASSERT_TRUE(solved);
    flowAdjust.FlowAdjust(solved, solutionOk);
    ASSERT_TRUE(solved);
    const auto expected = nodeAdjust.MassFlows();
    for (const auto &[pipe, flow] : flowAdjust.MassFlows()) {
        EXPECT_GT(flow, 0);
        // The tolerance is relative: a 0.3 kg/s flow must match within 0.0003 kg/s. Joint
        // pressures must agree within 0.001 bar.
        EXPECT_NEAR(flow, expected.at(pipe), 1e-3 * expected.at(pipe)) << "pipe " << pipe;
    }
    for (int joint : {nodeAdjust.R1, nodeAdjust.R2, nodeAdjust.R3, nodeAdjust.R4})
        EXPECT_NEAR(flowAdjust.Network->GetNode(joint).Pressure_Bar_g, nodeAdjust.Network->GetNode(joint).Pressure_Bar_g,
                    1e-3);
}

TEST(NetworkCompressibleMethods, TheRelaxQuestionIsAskedOnceAndItsAnswerHonoured)
{
    // Runs once refusing the relax offer and once accepting it.
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        GasRing ring;
        // Steps that only ever lead away from the balance: the first
        // failure takes the step multiplier under its floor.
        ring.Network->ConfigOptions.CalculationParameters[CompressibleFlowAdjustDeltaMultiperFinal] = -1;
        // A single queued answer; QuestionsAsked then confirms the offer was made exactly once.
        ring.Ui.Answers = {answer};
        bool solved = false, solutionOk = false;
        ring.FlowAdjust(solved, solutionOk);
        ASSERT_EQ(ring.Ui.QuestionsAsked, 1);
        EXPECT_EQ(ring.Ui.Messages[0].Text.rfind("Cannot converge further.\r\rOption: Allow relaxation of Loop Balance.", 0),
                  0u);
        // Accepting relaxes the tolerance, and the run may or may not solve afterwards, so solved
        // is checked only after a refusal.
        if (!answer) {
            EXPECT_FALSE(solved);
        }
        // A refusal must leave StopCalculating set, and an acceptance must leave it clear.
        EXPECT_EQ(ring.Network->StopCalculating, !answer);
        const bool relaxedLine =
            std::any_of(ring.Log.Lines.begin(), ring.Log.Lines.end(), [](const std::string &line) {
                return line.rfind("Relax Loop Balance Tolerance to ", 0) == 0;
            });
        // The relaxation is logged exactly when it was accepted.
        EXPECT_EQ(relaxedLine, answer);
    }
}

TEST(NetworkCompressibleMethods, NodeAdjustReversalQuestionIsNotRepeatedAfterARefusal)
{
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        AirNetwork gas;
        const int low = gas.Fixed(Tank, 1);
        const int mid = gas.Joint();
        // Mid sits between a 1 bar g tank and a 5 bar g tank, so gas runs from high to low,
        // against the direction P1 is drawn (low to mid); the solve asks once whether to turn P1
        // round.
        const int high = gas.Fixed(Tank, 5);
        const int p1 = gas.Pipe(low, mid, 400, 0.1, "P1");
        gas.Pipe(mid, high, 400, 0.1, "P2");
        gas.Ui.Answers = {answer};
        bool solved = false, solutionOk = false;
        gas.NodeAdjust(solved, solutionOk);
        EXPECT_EQ(gas.Ui.QuestionsAsked, 1);
        EXPECT_EQ(solved, answer);
        int from = 0, to = 0;
        gas.Network->GetFromAndToNodeIds(p1, from, to);
        // Accepting turns P1 round so that it starts at mid and carries positive flow; refusing
        // leaves it as drawn and the network unsolved.
        EXPECT_EQ(from, answer ? mid : low);
        if (answer) {
            EXPECT_GT(gas.MassFlow(p1), 0);
        }
    }
}

// Every gas equation under every compressibility model: the flow-adjust
// result balances each joint, and each pipe carries its own law's flow
// between the pressures its end nodes were given.
TEST(NetworkCompressibleMethods, EveryEquationAndCompressibilityModelSolves)
{
    // Seven equations under three compressibility models give 21 separate GasRing solves.
    const TMethodOfCalculationCompressible equations[] = {
        CompleteIsothermalFlowEquation,    GeneralIsothermalFlowEquation,     WeymouthIsothermalFlowEquation,
        PanhandleAIsomthermalFlowEquation, PanhandleBIsomthermalFlowEquation, AGAIsothermalFlowEquation,
        IGTIsothermalFlowEquation};
    for (TMethodOfCalculationCompressible equation : equations)
        for (TZCompressibilityModel model : {IdealGasLawModel, CustomZModel, CNGAModel}) {
            SCOPED_TRACE(std::to_string(equation) + " " + std::to_string(model));
            GasRing ring;
            TConfigOptions &options = ring.Network->ConfigOptions;
            options.MethodOfCalculationCompressible = equation;
            options.ZCompressibilityModel = model;
            // The same factor is set for every model and passed to the law check, so both sides
            // use one value whichever model reads it.
            options.ZCompressibilityFactor = 0.95;
            bool solved = false, solutionOk = false;
            ring.FlowAdjust(solved, solutionOk);
            ASSERT_TRUE(solved);
            ring.Network->SetNodeFlowContinuityKgSecArray();
            // Joints are held to the flow-adjust tolerance, the stage that produced this result.
            for (int joint : {ring.R1, ring.R2, ring.R3, ring.R4})
                EXPECT_LE(std::fabs(ring.Network->NodeContinuityFlowKgs[static_cast<std::size_t>(joint)]),
                          options.CalculationParameters[CompressibleFlowAdjustMinFlowBalanceKgPerSec]);
            for (int pipeId : ring.Pipes) {
                const TPipe &pipe = ring.Network->GetPipe(pipeId);
                const TFluid &fluid = ring.Network->FluidZones[1].Fluid;
                int from = 0, to = 0;
                ring.Network->GetFromAndToNodeIds(pipeId, from, to);
                // The law's flow comes from the solved end pressures, the pipe's own data and the
                // zone fluid's properties, so each pipe is checked on its own, apart from the
                // network.
                const double law = calcCompressibleFlowWithZ(
                    equation, model, ring.Network->GasModel_Std_Temp_degrees_k, ring.Network->GasModel_Std_Pressure_Pa_a,
                    options.PipelineEfficiencyE, ring.Network->GetNode(from).Pressure_Bar_g,
                    ring.Network->GetNode(to).Pressure_Bar_g, options.Atmosphere_bar_a, pipe.Length_m,
                    pipe.InnerDiameter_m, pipe.InnerRoughness_m, pipe.FrictionFactor, fluid.density_kgs_m3,
                    fluid.pressure_bar_g, fluid.degrees_K, fluid.centipoise, options.ZCompressibilityFactor);
                // Relative tolerance of 0.1% of the law's flow.
                EXPECT_NEAR(ring.MassFlow(pipeId), law, 1e-3 * law) << "pipe " << pipeId;
            }
        }
}

// Pressure valves in a gas network, through the solve driver: a reducing
// valve holds its outlet, a back-pressure valve its inlet, at the setting,
// and the gas either passes is what the joints downstream draw.
TEST(NetworkCompressibleMethods, PressureValvesHoldTheirSettingUnderBothMethods)
{
    // holdsOutlet picks the node expected at the setting: after for the reducing valve at 3 bar g,
    // before for the back-pressure valve at 7.5 bar g, between an 8 bar g supply and a 1 bar g
    // outlet.
    struct Case {
        TControlType type;
        double setting_bar_g;
        bool holdsOutlet;
    };
    for (const Case c : {Case{PRV, 3, true}, Case{BPV, 7.5, false}})
        for (TMethodOfSolution method : {CompressibleNodeAdjust, CompressibleFlowAdjust}) {
            SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(method));
            AirNetwork gas;
            const int supply = gas.Fixed(Tank, 8);
            const int before = gas.Joint();
            const int after = gas.Joint();
            const int user = gas.Joint(0.2);
            const int outlet = gas.Fixed(EndPressure, 1);
            const int feed = gas.Pipe(supply, before, 300, 0.1);
            const int valvePipe = gas.Pipe(before, after, 5, 0.1);
            const int toUser = gas.Pipe(after, user, 200, 0.1);
            gas.Pipe(user, outlet, 300, 0.08);
            FitPressureValve(gas.Network->GetPipe(valvePipe), c.type, c.setting_bar_g);
            gas.Network->ConfigOptions.MethodOfSolution = method;
            bool solved = false, solutionOk = false;
            // Runs through SolveNetwork rather than the fixture helpers, so the driver's own start
            // and its valve handling are exercised.
            gas.Network->SolveNetwork(solved, solutionOk, gas.Log, gas.PrivateLog);
            ASSERT_TRUE(solved);
            // The 1e-9 tolerance requires the controlled node to sit at the setting itself.
            EXPECT_NEAR(gas.Network->GetNode(c.holdsOutlet ? after : before).Pressure_Bar_g, c.setting_bar_g, 1e-9);
            EXPECT_EQ(gas.Network->NodeLinksCount, 4); // the valve pipe is back, the control items gone
            // The node count must still be the five nodes added here.
            EXPECT_EQ(gas.Network->GetNodeCount(), 5);
            // Before and after draw nothing, so feed, valve pipe and toUser carry one flow; the
            // user joint draws 0.2 kg/s, so toUser carries more, the rest going on to the outlet.
            EXPECT_NEAR(gas.MassFlow(valvePipe), gas.MassFlow(feed), 1e-4);
            EXPECT_NEAR(gas.MassFlow(toUser), gas.MassFlow(valvePipe), 1e-4);
            EXPECT_GT(gas.MassFlow(toUser), 0.2);
        }
}

// Every control element in a small looped gas network, through the solve
// driver by both gas methods: each run ends soon with a verdict (here the
// reducing valve would close, the back-pressure valve cannot hold, the
// set-flow machine would need a negative head and the fixed-speed machine's
// curve ends short of the demand under node adjust), and a solved run
// delivers the joints' demands from the supply above absolute zero.
TEST(NetworkCompressibleMethods, EveryControlElementEndsWithAVerdictUnderBothMethods)
{
    struct Case {
        std::string Name;
        // Cases marked false may fail, but a failure must still be reported in the log.
        bool Solves; // by both methods
        std::function<void(TPipe &, double rho)> Fit;
    };
    const std::vector<Case> cases = {
        {"flow control valve", true,
         [](TPipe &pipe, double rho) {
             pipe.FlowControlCount = 1;
             pipe.FlowControl.ControlType = FCV;
             pipe.FlowControl.FlowControl_kgs = 0.25;
             // The volumetric setting is the mass setting over zone 1 density: for example, 0.25
             // kg/s at 1.2 kg/m3 gives about 0.208 m3/s.
             pipe.FlowControl.FlowControl_m3s = 0.25 / rho;
         }},
        {"pressure reducing valve", false, [](TPipe &pipe, double) { FitPressureValve(pipe, PRV, 3); }},
        {"back pressure valve", false, [](TPipe &pipe, double) { FitPressureValve(pipe, BPV, 7.5); }},
        {"fixed head compressor", true,
         [](TPipe &pipe, double) {
             pipe.PumpCount = 1;
             pipe.Pump.PumpType = PumpFixedHead;
             pipe.Pump.SetFixedHead_FluidHead_m = 2000;
         }},
        {"fixed speed compressor", false,
         [](TPipe &pipe, double rho) {
             pipe.PumpCount = 1;
             pipe.Pump.PumpType = PumpFixedSpeed;
             // Three curve points at 0, 0.1 and 0.2 m3/s with falling head; calcPumpCurves is
             // called with the same density once all points are added.
             pipe.Pump.AddPumpCurvePointFlowm3s(0.0, 3000, 0, 0, rho);
             pipe.Pump.AddPumpCurvePointFlowm3s(0.1, 2700, 60, 0, rho);
             pipe.Pump.AddPumpCurvePointFlowm3s(0.2, 1800, 70, 0, rho);
             pipe.Pump.calcPumpCurves(rho);
         }},
        {"set flow compressor", false,
         [](TPipe &pipe, double rho) {
             pipe.PumpCount = 1;
             pipe.Pump.PumpType = PumpFixedFlow;
             pipe.Pump.SetFlowRate_m3s = 0.25 / rho;
             pipe.Pump.SetFlowRate_kgs = 0.25;
         }},
        {"fixed loss component", true,
         [](TPipe &pipe, double) {
             pipe.ComponentPressureCount = 1;
             pipe.ComponentPressure.PressureType = ComponentPressureFixed;
             pipe.ComponentPressure.SetPressureLoss_Stored_mH2O = false;
             pipe.ComponentPressure.FixedPressureLoss_mHd = 1000;
         }},
        {"loss curve component", true,
         [](TPipe &pipe, double rho) {
             TComponentPressure &component = pipe.ComponentPressure;
             pipe.ComponentPressureCount = 1;
             component.PressureType = ComponentPressureCurve;
             component.SetPressureLoss_Stored_mH2O = false;
             component.CurvePoints.UseMassFlow = true;
             component.CurvePoints.PointsCount = 3;
             component.CurvePoints.Point(1).Flow_kgs = 0;
             component.CurvePoints.Point(2).Flow_kgs = 1;
             component.CurvePoints.Point(2).Loss_mHd = 500;
             component.CurvePoints.Point(3).Flow_kgs = 2;
             component.CurvePoints.Point(3).Loss_mHd = 2000;
             // The curve is given in kg/s, and its volumetric flows are derived from it at zone 1
             // density.
             component.SetCurvePointsQm3sFromQkgs(rho);
         }},
        {"Kv component", true,
         [](TPipe &pipe, double) {
             pipe.ComponentPressureCount = 1;
             pipe.ComponentPressure.PressureType = ComponentPressureKv;
             pipe.ComponentPressure.Kv = 200;
         }},
    };
    for (const Case &c : cases)
        for (const TMethodOfSolution method : {CompressibleNodeAdjust, CompressibleFlowAdjust}) {
            SCOPED_TRACE(c.Name + ", method " + std::to_string(static_cast<int>(method)));
            AirNetwork gas;
            // Twenty true answers, so no run stops for want of a reply.
            gas.Ui.Answers.assign(20, true);
            const int supply = gas.Fixed(Tank, 8);
            const int before = gas.Joint(0.05);
            const int after = gas.Joint(0.2);
            const int side = gas.Joint(0.1);
            // The joints draw 0.05 + 0.2 + 0.1 = 0.35 kg/s, all of it through feed, which gives
            // the 0.35 expected for a solved run.
            const int feed = gas.Pipe(supply, before, 300, 0.1);
            const int element = gas.Pipe(before, after, 50, 0.1);
            gas.Pipe(after, side, 200, 0.08);
            gas.Pipe(before, side, 400, 0.05);
            c.Fit(gas.Network->GetPipe(element), gas.Network->FluidZones[1].Fluid.density_kgs_m3);
            gas.Network->ConfigOptions.MethodOfSolution = method;
            bool solved = false, solutionOk = false;
            gas.Network->SolveNetwork(solved, solutionOk, gas.Log, gas.PrivateLog);
            const auto &lines = gas.Log.Lines;
            // A sweep that cannot settle hands over to Newton steps rather
            // than running out its iteration limit run after run.
            int sweeps = 0;
            const std::string sweepLine = "Node Adjust Iterations: ";
            // Sums the iteration counts of every node-adjust run recorded in the log.
            for (const std::string &line : lines)
                if (line.rfind(sweepLine, 0) == 0)
                    sweeps += std::stoi(line.substr(sweepLine.size()));
            EXPECT_LT(sweeps, 30000);
            if (c.Solves) {
                EXPECT_TRUE(solved);
                EXPECT_TRUE(solutionOk);
            }
            if (solved && solutionOk) {
                // fabs accepts the feed flow in either drawn direction; absolute pressures (gauge
                // plus atmosphere) must stay above zero.
                EXPECT_NEAR(std::fabs(gas.MassFlow(feed)), 0.35, 1e-3);
                for (const int joint : {before, after, side})
                    EXPECT_GT(gas.Network->GetNode(joint).Pressure_Bar_g + gas.Network->ConfigOptions.Atmosphere_bar_a,
                              0);
            } else {
                // An unsolved or invalid run must leave a NOT SOLVED or NOT VALID line in the log.
                EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                                       [](const std::string &line) {
                                           return line.find("NOT SOLVED") != std::string::npos ||
                                                  line.find("NOT VALID") != std::string::npos;
                                       }),
                          lines.end());
            }
        }
}

// A network that holds a valve stays with the joint-by-joint sweep; where a
// fixed-speed machine's curve ends short of the demand that sweep cycles
// without end. Node adjust ends it soon, saying so, instead of running out
// 500,000 iterations in each of its runs.
TEST(NetworkCompressibleMethods, NodeAdjustEndsASweepThatCyclesWithTheReason)
{
    AirNetwork gas;
    gas.Ui.Answers.assign(20, true);
    const int supply = gas.Fixed(Tank, 8);
    const int before = gas.Joint(0.05);
    const int after = gas.Joint(0.2);
    const int side = gas.Joint(0.1);
    const int metered = gas.Joint(0.02);
    gas.Pipe(supply, before, 300, 0.1);
    const int machine = gas.Pipe(before, after, 50, 0.1);
    gas.Pipe(after, side, 200, 0.08);
    gas.Pipe(before, side, 400, 0.05);
    // The FCV on this pipe gives the network a valve, with the metered joint drawing the 0.02 kg/s
    // it controls.
    const int valve = gas.Pipe(side, metered, 50, 0.05);
    const double rho = gas.Network->FluidZones[1].Fluid.density_kgs_m3;
    TPump &pump = gas.Network->GetPipe(machine).Pump;
    gas.Network->GetPipe(machine).PumpCount = 1;
    pump.PumpType = PumpFixedSpeed;
    pump.AddPumpCurvePointFlowm3s(0.0, 3000, 0, 0, rho);
    pump.AddPumpCurvePointFlowm3s(0.1, 2700, 60, 0, rho);
    pump.AddPumpCurvePointFlowm3s(0.2, 1800, 70, 0, rho);
    pump.calcPumpCurves(rho);
    TPipe &valvePipe = gas.Network->GetPipe(valve);
    valvePipe.FlowControlCount = 1;
    valvePipe.FlowControl.ControlType = FCV;
    valvePipe.FlowControl.FlowControl_kgs = 0.02;
    valvePipe.FlowControl.FlowControl_m3s = 0.02 / rho;
    gas.Network->ConfigOptions.MethodOfSolution = CompressibleNodeAdjust;
    // Both flags start true, so EXPECT_FALSE shows that SolveNetwork itself cleared solved.
    bool solved = true, solutionOk = true;
    gas.Network->SolveNetwork(solved, solutionOk, gas.Log, gas.PrivateLog);
    EXPECT_FALSE(solved);
    int sweeps = 0;
    const std::string sweepLine = "Node Adjust Iterations: ";
    for (const std::string &line : gas.Log.Lines)
        if (line.rfind(sweepLine, 0) == 0)
            sweeps += std::stoi(line.substr(sweepLine.size()));
    // Each run ends after 12,000 iterations without a new low, against the
    // 500,000 of its limit.
    EXPECT_LT(sweeps, 150000);
    // The log must give the reason the sweep was ended.
    EXPECT_NE(std::find_if(gas.Log.Lines.begin(), gas.Log.Lines.end(),
                           [](const std::string &line) {
                               return line.find("node adjust cannot balance this network") != std::string::npos;
                           }),
              gas.Log.Lines.end());
}

// A back-pressure valve relieving a branch into a main, set near the
// pressure its inlet would have with the valve shut: the linear-theory start
// may show it closed, but the accurate iterations hold its inlet at the
// setting with gas relieved forward.
TEST(NetworkCompressibleMethods, ABackPressureValveSetNearItsClosedPressureIsJudgedOnTheAccurateFlows)
{
    struct Layout {
        AirNetwork Gas;
        int Inlet = 0, Valve = 0;
        explicit Layout(double setting_bar_g)
        {
            // Every layout uses Panhandle A, so the open, shut and relief runs differ only in the
            // valve.
            Gas.Network->ConfigOptions.MethodOfCalculationCompressible = PanhandleAIsomthermalFlowEquation;
            const int supply = Gas.Fixed(Tank, 5);
            Inlet = Gas.Joint(0.1);
            const int main = Gas.Joint(0.05);
            const int outlet = Gas.Fixed(EndPressure, 3);
            Gas.Pipe(supply, Inlet, 300, 0.05);
            Valve = Gas.Pipe(Inlet, main, 5, 0.1);
            Gas.Pipe(main, outlet, 300, 0.1);
            // A setting of 0 fits no valve, which gives the open and shut reference layouts.
            if (setting_bar_g > 0)
                FitPressureValve(Gas.Network->GetPipe(Valve), BPV, setting_bar_g);
        }
        bool Solve(TMethodOfSolution method)
        {
            Gas.Network->ConfigOptions.MethodOfSolution = method;
            Gas.Ui.Answers.assign(20, true); // pipes drawn against the flow are turned round
            bool solved = false, ok = false;
            Gas.Network->SolveNetwork(solved, ok, Gas.Log, Gas.PrivateLog);
            // Success needs the solve to finish and its solution to be valid.
            return solved && ok;
        }
    };
    for (TMethodOfSolution method : {CompressibleNodeAdjust, CompressibleFlowAdjust}) {
        SCOPED_TRACE(std::to_string(method));
        // The inlet's pressure with the valve wide open, and with it shut.
        Layout open(0);
        ASSERT_TRUE(open.Solve(method));
        const double openInlet = open.Gas.Network->GetNode(open.Inlet).Pressure_Bar_g;
        Layout shut(0);
        // The valve pipe is replaced by a closed link, giving the inlet's pressure with nothing
        // relieved.
        shut.Gas.Network->RemoveNodeLinkAddClosedPipeLink(shut.Valve);
        ASSERT_TRUE(shut.Solve(method)) << ::testing::PrintToString(shut.Gas.Log.Lines);
        const double shutInlet = shut.Gas.Network->GetNode(shut.Inlet).Pressure_Bar_g;
        // The shut inlet must be at least 0.5 bar above the open one, so the settings between them
        // are well apart.
        ASSERT_LT(openInlet + 0.5, shutInlet);

        for (const double share : {0.5, 0.9, 0.97}) {
            SCOPED_TRACE(share);
            // For example, an open inlet of 4.0 and a shut inlet of 4.8 give settings of 4.4, 4.72
            // and 4.776 bar g.
            const double setting = openInlet + share * (shutInlet - openInlet);
            Layout relief(setting);
            EXPECT_TRUE(relief.Solve(method)) << ::testing::PrintToString(relief.Gas.Log.Lines);
            EXPECT_NEAR(relief.Gas.Network->GetNode(relief.Inlet).Pressure_Bar_g, setting, 1e-6);
            // Positive flow means gas is relieved forward, from the inlet into the main.
            EXPECT_GT(relief.Gas.MassFlow(relief.Valve), 0.0);
        }
    }
}
