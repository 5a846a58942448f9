/*
 * Checks how TPump predicts its running curves from its base data when the speed or the impeller
 * diameter changes. Most tests start from the fixture's typical pump, with a base speed of 1450
 * rpm and a base impeller of 0.25 m. They call one of the
 * UpdateRunningDataForSpeedAndImpellerDiameter variants and compare the running PumpPoints with
 * the base points or with values worked out by hand. Other tests call the static flow, head, power
 * and suction specific speed helpers directly. Points are indexed from 1, so the loops over the
 * six fixture points run from 1 to 6.
 */
#include "model/Pump_Class.h"

#include "Pump_Fixture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace tessaran {
namespace {

using test::MakeTypicalPump;
using test::PumpPointRow;
using test::Water;

// Gives each test a fresh pump, so multipliers and points changed in one test do not reach the
// next.
class PumpPredictions : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeTypicalPump(pump);
        // The base speed and diameter are the reference that every prediction below scales from.
        pump.BaseDataSpeed_rpm = 1450;
        pump.BaseDataImpellerDiameter_m = 0.25;
    }
    TPump pump;
};

TEST_F(PumpPredictions, DoubleSpeedFollowsTheAffinityLaws)
{
    bool valid = false;
    pump.UpdateRunningDataForSpeedAndImpellerDiameter(2900, 0.25, Water, valid);
    ASSERT_TRUE(valid);
    EXPECT_EQ(pump.Speed_rpm, 2900);
    // With the diameter unchanged, doubling the speed gives flow times 2 and head times 2² = 4.
    for (int i = 1; i <= 6; ++i) {
        const TPumpPoint &base = pump.BaseDataPumpPoints.Points[i];
        const TPumpPoint &run = pump.PumpPoints.Points[i];
        EXPECT_NEAR(run.Flow_m3s, 2 * base.Flow_m3s, 1e-12) << i;
        EXPECT_NEAR(run.Flow_kgs, 2 * base.Flow_kgs, 1e-9) << i;
        EXPECT_NEAR(run.Head_mHd, 4 * base.Head_mHd, 1e-9) << i;
        EXPECT_EQ(run.EfficiencyPercent, base.EfficiencyPercent) << i;
        // NPSHr is predicted at constant suction specific speed, N·√Q / NPSHr^0.75. Doubling N and
        // Q scales the numerator by 2^1.5, so NPSHr^0.75 must also grow by 2^1.5, which makes
        // NPSHr grow by 4.
        if (i > 1) { // no suction specific speed at zero flow
            EXPECT_NEAR(run.NPSHr_mHd, 4 * base.NPSHr_mHd, 1e-9) << i;
        }
    }
}

TEST_F(PumpPredictions, DiameterWithinAMicronReproducesTheBase)
{
    bool valid = false;
    // Adds half a micron to the base diameter. The heads must stay within a millimetre of the base
    // and the efficiencies must be exactly equal.
    pump.UpdateRunningDataForSpeedAndImpellerDiameter(1450, 0.25 + 5e-7, Water, valid);
    ASSERT_TRUE(valid);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_NEAR(pump.PumpPoints.Points[i].Head_mHd, pump.BaseDataPumpPoints.Points[i].Head_mHd, 1e-3) << i;
        EXPECT_EQ(pump.PumpPoints.Points[i].EfficiencyPercent, pump.BaseDataPumpPoints.Points[i].EfficiencyPercent);
    }
}

TEST_F(PumpPredictions, ZeroSpeedOrDiameterPredictsNothing)
{
    double value = -1;
    // A zero speed gives no flow, and the head call with a zero new diameter gives no head; both
    // write 0 rather than leave the output at -1.
    TPump::getPredictedFlowForSpeedAndDiameterChangeStdAffinityLaw(0, 1450, 0.25, 0.25, 10, value);
    EXPECT_EQ(value, 0);
    pump.getPredictedHeadForSpeedAndDiameterChange(1450, 1450, 0.25, 0, 10, 50, value);
    EXPECT_EQ(value, 0);
    bool valid = true;
    const TPumpPoints before = pump.PumpPoints;
    // A zero diameter is rejected by clearing valid, and the running points stay as they were.
    pump.UpdateRunningDataForSpeedAndImpellerDiameter(1450, 0, Water, valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(pump.PumpPoints, before);
}

TEST_F(PumpPredictions, TrimCorrectsTheHeadTowardsTheCurveEnd)
{
    // The second min-impeller multiplier scales the head at every point, and the first one adds a
    // correction that grows along the curve.
    pump.FlowHeadCurveMinImpellerMultipliers[1] = 0.1;
    pump.FlowHeadCurveMinImpellerMultipliers[2] = 0.6;
    bool valid = false;
    pump.UpdateRunningDataForSpeedAndImpellerDiameter(1450, 0.225, Water, valid);
    ASSERT_TRUE(valid);
    // The diameter ratio is 0.225 / 0.25 = 0.9, so (1 − 0.9)² = 0.01 and b = 1 + 0.6·0.01 = 1.006.
    // The affinity factor for head is 0.9² = 0.81.
    const double b = 1 + 0.6 * 0.01;
    for (int i = 1; i <= 6; ++i) {
        const double h1 = pump.BaseDataPumpPoints.Points[i].Head_mHd;
        // c measures how far the base head lies below the shut-off head of 50 given to the call.
        // Where h1 is 50, c is 0 and k is 1, so the correction grows towards the curve end.
        const double c = (50 - h1) / 50;
        const double k = 1 + c * c * 0.1 * 20 * 0.1;
        EXPECT_NEAR(pump.PumpPoints.Points[i].Head_mHd, h1 * 0.81 * b * b * k, 1e-9) << i;
    }
}

// Without a shut-off head there is no place along the curve to weigh the
// trim correction by: the head follows the affinity law with b alone.
TEST_F(PumpPredictions, TrimCorrectionWithoutAShutOffHeadStaysFinite)
{
    pump.FlowHeadCurveMinImpellerMultipliers[1] = 0.1;
    pump.FlowHeadCurveMinImpellerMultipliers[2] = 0.6;
    double h2 = 0;
    pump.getPredictedHeadForSpeedAndDiameterChange(1450, 1450, 0.25, 0.225, 10, 0, h2);
    // Worked value: 10 · 0.81 · 1.006² = 10 · 0.81 · 1.012036 ≈ 8.1975.
    EXPECT_NEAR(h2, 10 * 0.81 * std::pow(1 + 0.6 * 0.01, 2), 1e-12);
}

TEST_F(PumpPredictions, PowerMultiplierSideSwitchesAtTheBestFlow)
{
    // The first min multiplier applies before the best flow, the second from 1.01 times the best
    // flow on, and the first max multiplier to an enlarged impeller.
    pump.EfficiencyCurveMinImpellerMultipliers[1] = 0.1;
    pump.EfficiencyCurveMinImpellerMultipliers[2] = 0.3;
    pump.EfficiencyCurveMaxImpellerMultipliers[1] = 0.5;
    struct Case {
        double d2, f1;
        double m;
    };
    const double fBEP = 10;
    const Case cases[] = {
        {0.9, 1.01 * fBEP - 1e-9, 0.1}, // before the best flow, trimmed
        {0.9, 1.01 * fBEP, 0.3},        // from 1.01 times the best flow on
        {1.1, 5, 0.5},                  // enlarged impeller
    };
    for (const Case &c : cases) {
        double p2 = 0;
        // Both speeds are 1000 and the base diameter is 1, so only the diameter change and its
        // multiplier act on the base power of 7.
        pump.getPredictedPowerBeforeBEPForSpeedAndDiameterChange(1000, 1000, 1.0, c.d2, c.f1, 0, 0, 0, fBEP, 0, 0, 7,
                                                                 p2);
        // For d2 = 0.9 and m = 0.1, g = 1 + 0.1·0.01 = 1.001 and p2 = 7·0.9009³ ≈ 5.118.
        const double g = 1 + c.m * std::pow(std::fabs(1 - c.d2), 2);
        EXPECT_NEAR(p2, 7 * std::pow(c.d2 * g, 3), 1e-12) << c.d2 << " " << c.f1;
    }
}

// An enlarged impeller at the affinity law keeps each efficiency, so the
// per-point multiplier alone sets the prediction before the caps.
TEST(PumpPredictionCaps, EfficienciesAreCappedByTheBestBaseEfficiency)
{
    struct Case {
        double bestEfficiency, predicted, expected;
    };
    // Each case is {best base efficiency, prediction before the caps, result}. With a best of 80,
    // a prediction of 130 ends at 96; with a best of 90, 115 ends at 90. A prediction of 90 with a
    // best of 80 passes unchanged.
    const Case cases[] = {{80, 130, 96}, {90, 115, 90}, {80, 90, 90}};
    for (const Case &c : cases) {
        const PumpPointRow rows[] = {
            {0, 50, 0, 1}, {20, 48, 50, 1.2}, {40, 44, c.bestEfficiency, 1.6}, {60, 35, 60, 2.2},
        };
        TPump pump;
        test::SetPumpPoints(pump, rows);
        pump.BaseDataSpeed_rpm = 1450;
        pump.BaseDataImpellerDiameter_m = 0.25;
        // Point 2 has a base efficiency of 50, so this multiplier makes its uncapped prediction
        // exactly c.predicted.
        pump.EfficiencyMaxImpellerPointMultipliers[2] = c.predicted / 50;
        bool valid = false;
        pump.UpdateRunningDataForSpeedAndImpellerDiameter(1450, 0.26, Water, valid);
        ASSERT_TRUE(valid);
        EXPECT_NEAR(pump.PumpPoints.Points[2].EfficiencyPercent, c.expected, 1e-9) << c.predicted;
        // Point 4 has no multiplier set, so it keeps its base efficiency of 60 whatever the cap
        // does to point 2.
        EXPECT_NEAR(pump.PumpPoints.Points[4].EfficiencyPercent, 60, 1e-9);
    }
}

TEST_F(PumpPredictions, SpeedRaisesEfficiencyAcrossTheSpeedRange)
{
    pump.PumpSpeedMinRpm = 1000;
    pump.PumpSpeedMaxRpm = 2000;
    // At the top of the speed range the efficiency rises by a share of this 10 %. For point 4 the
    // expected value is 75 · 1.055 = 79.125.
    pump.PumpEfficiencyMaxSpeedEfficPercentIncrease = 10;
    bool valid = false;
    pump.UpdateRunningDataForSpeedAndImpellerDiameter(2000, 0.25, Water, valid);
    EXPECT_NEAR(pump.PumpPoints.Points[4].EfficiencyPercent, 75 * (1 + 0.1 * (1.0 - 0.45)), 1e-9);
}

TEST_F(PumpPredictions, NPSHrNeverFallsWithFlow)
{
    // Lowering point 3 below point 2's 1.2 creates a dip in NPSHr along the curve.
    pump.BaseDataPumpPoints.Points[3].NPSHr_mHd = 1.1;
    bool valid = false;
    pump.UpdateRunningDataForSpeedAndImpellerDiameter(1450, 0.25, Water, valid);
    // The dip is lifted to the preceding value, so points 2 and 3 both read 1.2 while point 4
    // keeps 2.2.
    EXPECT_NEAR(pump.PumpPoints.Points[2].NPSHr_mHd, 1.2, 1e-9);
    EXPECT_NEAR(pump.PumpPoints.Points[3].NPSHr_mHd, 1.2, 1e-9);
    EXPECT_NEAR(pump.PumpPoints.Points[4].NPSHr_mHd, 2.2, 1e-9);
}

TEST_F(PumpPredictions, TrimRaisesNPSHrBySideAndCurvePart)
{
    // At 0.225 m the impeller lies half-way between the base 0.25 and the smallest 0.20, so half
    // of each increase applies: 5 % at the start of the curve and 20 % at its end.
    pump.PumpNPSHStartMinDiamNpshPercentIncrease = 10;
    pump.PumpNPSHEndMinDiamNpshPercentIncrease = 40;
    bool valid = false;
    // Half-way to the smallest impeller at the base speed.
    pump.UpdateRunningDataForSpeedAndImpellerDiameter(1450, 0.225, Water, valid);
    // Start of the curve (flows up to 70 % of the 60 m³/h best flow), then its end.
    const double scale = std::pow(0.9, 2.0 / 3.0); // NPSHr at constant Nss grows as Q^(2/3)
    // Worked value: 0.9^(2/3) ≈ 0.9322, so 1.2 · 0.9322 · 1.05 ≈ 1.1745.
    EXPECT_NEAR(pump.PumpPoints.Points[2].NPSHr_mHd, 1.2 * scale * 1.05, 1e-9);
    // Worked value: 2.2 · 0.9322 · 1.20 ≈ 2.461.
    EXPECT_NEAR(pump.PumpPoints.Points[4].NPSHr_mHd, 2.2 * scale * 1.20, 1e-9);
}

TEST(PumpSuctionSpecificSpeed, NPSHrComesBackFromItsSuctionSpecificSpeed)
{
    // Takes 20 kg/s of water as 0.02 m³/s. The expected value is computed in US gallons per minute
    // and feet of head, about 4650 here.
    const double nss = TPump::calcSuctionSpecificSpeed(1450, 20, 3, Water);
    const double gpm = 0.02 / 0.003785411784 * 60;
    EXPECT_NEAR(nss, 1450 * std::sqrt(gpm) / std::pow(3 / 0.3048, 0.75), 1e-6);
    // Turning the suction specific speed back into NPSHr at the same speed and flow must give the
    // 3 m it came from.
    EXPECT_NEAR(TPump::calcNPSHr_mHd_fromSuctionSpecificSpeed(nss, 1450, 20, Water), 3, 1e-9);
    // A zero flow, a negative NPSHr or a zero suction specific speed each give 0 rather than a
    // division or a root of a negative.
    EXPECT_EQ(TPump::calcSuctionSpecificSpeed(1450, 0, 3, Water), 0);
    EXPECT_EQ(TPump::calcSuctionSpecificSpeed(1450, 20, -1, Water), 0);
    EXPECT_EQ(TPump::calcNPSHr_mHd_fromSuctionSpecificSpeed(0, 1450, 20, Water), 0);
}

TEST_F(PumpPredictions, DiametersCloseToTheLimitsSnapToThem)
{
    bool valid = false;
    // The smallest impeller of this pump is 0.20 m and the largest 0.27 m. A diameter within half
    // a micron of either is stored as the limit itself.
    pump.UpdateRunningDataForSpeedAndImpellerDiameter2(1450, 0.20 + 5e-7, Water, valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(pump.ImpellerDiameter_m, 0.20);

    pump.UpdateRunningDataForSpeedAndImpellerDiameter2(1450, 0.27 - 5e-7, Water, valid);
    EXPECT_EQ(pump.ImpellerDiameter_m, 0.27);

    // Away from the base speed the largest impeller is not snapped to.
    pump.UpdateRunningDataForSpeedAndImpellerDiameter2(1600, 0.27 - 5e-7, Water, valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(pump.ImpellerDiameter_m, 0.27 - 5e-7);
    EXPECT_EQ(pump.Speed_rpm, 1600);
    EXPECT_EQ(pump.PumpPoints.Points[1].EfficiencyPercent, 0);
}

TEST_F(PumpPredictions, BaseDiameterGivesTheBaseCurvesBack)
{
    // NPSHr as a catalogue gives it: above zero at shut-off, dipping before
    // it rises, in values no suction specific speed gives back exactly.
    const double npshr[] = {0.58, 0.5123456789, 1.6543210987, 2.2, 3.0, 4.2};
    for (int i = 1; i <= 6; ++i)
        pump.PumpPoints.Points[i].NPSHr_mHd = npshr[i - 1];
    // Copies the running points, including these NPSHr values, into the base data, so the next
    // update starts from them.
    pump.CopyBaseDataFromRunningData();
    bool valid = false;
    pump.UpdateRunningDataForSpeedAndImpellerDiameter2(1450, 0.25, Water, valid);
    EXPECT_TRUE(valid);
    for (int i = 1; i <= 6; ++i) {
        const TPumpPoint &base = pump.BaseDataPumpPoints.Points[i];
        const TPumpPoint &run = pump.PumpPoints.Points[i];
        EXPECT_EQ(run.Flow_m3s, base.Flow_m3s) << i;
        EXPECT_EQ(run.Head_mHd, base.Head_mHd) << i;
        EXPECT_EQ(run.EfficiencyPercent, base.EfficiencyPercent) << i;
        // At the base speed and diameter the catalogue NPSHr comes back exactly, not recomputed
        // through a suction specific speed.
        EXPECT_EQ(run.NPSHr_mHd, npshr[i - 1]) << i;
    }
    // The same update also derives the suction specific speed at the best point and builds
    // six-point head and efficiency curves.
    EXPECT_GT(pump.PumpBaseDataSuctionSpecificSpeedAtBEP, 0);
    EXPECT_EQ(pump.PumpBaseDiamCurve_Qkgs_mHd.PointsCount, 6);
    EXPECT_EQ(pump.PumpMinDiamCurrentSpeedEfficiencyCurve.PointsCount, 6);
}

// e(H) is the parabola through the (head, efficiency) pairs of the smallest,
// the base and the largest impeller at the same place along their curves.
TEST_F(PumpPredictions, IsoEfficiencyPassesThroughItsThreePoints)
{
    bool valid = false;
    // This variant is expected to build the head and efficiency curves of the smallest, base and
    // largest impellers that are read below.
    pump.UpdateRunningDataForSpeedAndImpellerDiameter1(1450, 0.25, Water, valid);
    const double maxFlow = pump.PumpPoints.Points[6].Flow_kgs;
    for (double fraction : {0.3, 0.55, 0.8}) {
        const TQuadraticCurves *heads[] = {&pump.PumpMinDiamCurve_Qkgs_mHd, &pump.PumpBaseDiamCurve_Qkgs_mHd,
                                           &pump.PumpMaxDiamCurve_Qkgs_mHd};
        const TQuadraticCurves *efficiencies[] = {&pump.PumpMinDiamCurrentSpeedEfficiencyCurve,
                                                  &pump.PumpBaseDiamCurrentSpeedEfficiencyCurve,
                                                  &pump.PumpMaxDiamCurrentSpeedEfficiencyCurve};
        for (int s = 0; s < 3; ++s) {
            const TQuadraticCurves &e = *efficiencies[s];
            // CurvePoints is indexed from 1, so CurvePoints[PointsCount] is the last point. x is
            // the same fraction of each size's own curve end.
            const double x = fraction * e.CurvePoints[e.PointsCount].X;
            const double h = heads[s]->CalculateY(x);
            // The place along the curve is passed as the same fraction of the running maximum
            // flow, and the head picks the impeller size.
            EXPECT_NEAR(pump.getEfficiencyFromQuadraticIsoEfficiencyCurves6(fraction * maxFlow, h, maxFlow),
                        e.CalculateY(x), 1e-6)
                << fraction << " size " << s;
        }
    }
}

// However the presets shape them, and also where the largest impeller is the
// base impeller (two of the three iso-efficiency pairs then coincide), a
// trimmed impeller is never predicted more efficient than the untrimmed one.
TEST_F(PumpPredictions, TrimmingNeverRaisesTheEfficiency)
{
    // Takes the highest efficiency over all running points, starting from 0.
    const auto best = [](const TPump &p) {
        double e = 0;
        for (int i = 1; i <= p.PumpPoints.PointsCount; ++i)
            e = std::max(e, p.PumpPoints.Points[i].EfficiencyPercent);
        return e;
    };
    // With a largest impeller of 0.25 m, the largest and the base impeller coincide.
    for (double largest : {0.25, 0.27}) {
        for (const TPumpMultiplierPreset &head : {PumpHeadMultiplierPresets[0], PumpHeadMultiplierPresets[3]}) {
            for (const TPumpMultiplierPreset &efficiency : PumpEfficiencyMultiplierPresets) {
                SCOPED_TRACE(std::to_string(largest) + " " + head.Name + " " + efficiency.Name);
                pump.PumpImpellerDiameterMax_m = largest;
                pump.FlowHeadCurveMaxImpellerMultipliers[1] = head.Max1;
                pump.FlowHeadCurveMaxImpellerMultipliers[2] = head.Max2;
                pump.FlowHeadCurveMinImpellerMultipliers[1] = head.Min1;
                pump.FlowHeadCurveMinImpellerMultipliers[2] = head.Min2;
                pump.EfficiencyCurveMaxImpellerMultipliers[1] = efficiency.Max1;
                pump.EfficiencyCurveMaxImpellerMultipliers[2] = efficiency.Max2;
                pump.EfficiencyCurveMinImpellerMultipliers[1] = efficiency.Min1;
                pump.EfficiencyCurveMinImpellerMultipliers[2] = efficiency.Min2;
                bool valid = false;
                pump.UpdateRunningDataForSpeedAndImpellerDiameter2(1450, 0.25, Water, valid);
                ASSERT_TRUE(valid);
                const double untrimmed = best(pump);
                for (double d : {0.205, 0.22, 0.235, 0.245}) {
                    pump.UpdateRunningDataForSpeedAndImpellerDiameter2(1450, d, Water, valid);
                    ASSERT_TRUE(valid);
                    EXPECT_LE(best(pump), untrimmed + 1e-9) << d;
                    // The lower bound checks that the prediction stays at more than half the
                    // untrimmed best efficiency.
                    EXPECT_GT(best(pump), 0.5 * untrimmed) << d;
                }
            }
        }
    }
}

// A prediction that fails half-way (here on a damaged point count) leaves
// the pump as it was.
TEST_F(PumpPredictions, FailedPredictionLeavesThePumpUnchanged)
{
    // Eleven points lie beyond what the point arrays hold, so both update variants throw
    // std::out_of_range part-way through.
    pump.PumpPoints.PointsCount = 11;
    // The copy is taken before the calls, so the pump can be compared field by field afterwards.
    const TPump before(pump);
    bool valid = false;
    EXPECT_THROW(pump.UpdateRunningDataForSpeedAndImpellerDiameter(2900, 0.24, Water, valid), std::out_of_range);
    EXPECT_THROW(pump.UpdateRunningDataForSpeedAndImpellerDiameter2(2900, 0.24, Water, valid), std::out_of_range);
    EXPECT_EQ(pump.PumpPoints, before.PumpPoints);
    EXPECT_EQ(pump.Speed_rpm, before.Speed_rpm);
    EXPECT_EQ(pump.ImpellerDiameter_m, before.ImpellerDiameter_m);
    EXPECT_EQ(pump.PumpMinDiamCurve_Qkgs_mHd.PointsCount, before.PumpMinDiamCurve_Qkgs_mHd.PointsCount);
}

TEST_F(PumpPredictions, ResetGoesBackToThePlainAffinityLaws)
{
    pump.FlowHeadCurveMaxImpellerMultipliers[1] = PumpHeadMultiplierPresets[3].Max1;
    pump.EfficiencyCurveMinImpellerMultipliers[2] = PumpEfficiencyMultiplierPresets[9].Min2;
    pump.EfficiencyMaxImpellerPointMultipliers[4] = 0.95;
    pump.EfficiencyMinImpellerPointMultipliers[1] = 1.02;
    pump.EfficiencyMinImpellerPointMultipliers[9] = 0.9;
    // One max per-point multiplier and two min ones were set above, and the counts match that.
    EXPECT_EQ(pump.EfficiencyMaxImpellerPointMultipliersUsed(), 1);
    EXPECT_EQ(pump.EfficiencyMinImpellerPointMultipliersUsed(), 2);
    // Clears the curve multipliers to 0 and leaves no per-point multiplier counted as used.
    pump.ResetToAffinityLawPredictions();
    EXPECT_EQ(pump.FlowHeadCurveMaxImpellerMultipliers[1], 0);
    EXPECT_EQ(pump.EfficiencyCurveMinImpellerMultipliers[2], 0);
    EXPECT_EQ(pump.EfficiencyMaxImpellerPointMultipliersUsed(), 0);
    EXPECT_EQ(pump.EfficiencyMinImpellerPointMultipliersUsed(), 0);
    // The preset tables themselves are left untouched by the reset.
    EXPECT_STREQ(PumpHeadMultiplierPresets[5].Name, "Min to Max Range (+++++)");
    EXPECT_EQ(PumpEfficiencyMultiplierPresets[7].Min1, 0.06);
}

} // namespace
} // namespace tessaran
