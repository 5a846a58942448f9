// TPump: running data predicted from the base data for another speed or
// impeller diameter: affinity laws with two empirical trim corrections,
// efficiencies from the predicted shaft powers, NPSHr at constant suction
// specific speed, and iso-efficiency interpolation between the smallest, the
// base and the largest impeller.

#include "model/Pump_Class.h"

#include "platform/Pascal.h"
#include "units/Calculations.h"
#include "units/Quadratic_Curves.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessaran {

namespace {

// Each caller treats a zero speed or diameter as giving a zero result, so none of the ratios below
// ever divides by zero.
bool anyZero(double s1, double s2, double d1, double d2) { return s1 == 0 || s2 == 0 || d1 == 0 || d2 == 0; }

// Runs an operation that may raise from a curve fit; on an exception the pump
// is put back exactly as it was before the call.
template <typename Operation>
void allOrNothing(TPump &pump, Operation &&operation)
{
    // The whole pump is copied before anything runs, so a throw partway through a prediction
    // cannot leave half-updated running data or curves.
    TPump saved(pump);
    try {
        operation();
    } catch (...) {
        // Only the pump is restored; a caller's Valid flag written by the operation before the
        // throw keeps whatever was written, and the exception still reaches the caller.
        pump = std::move(saved);
        throw;
    }
}

} // namespace

void TPump::getPredictedFlowForSpeedAndDiameterChangeStdAffinityLaw(double s1, double s2, double d1, double d2,
                                                                    double q1, double &q2)
{
    // Flow scales with both ratios: with s1 = 1450, s2 = 2900, d1 = 0.30, d2 = 0.27 and q1 = 10,
    // q2 = 2 × 10 × 0.9 = 18.
    q2 = anyZero(s1, s2, d1, d2) ? 0.0 : (s2 / s1) * q1 * (d2 / d1);
}

void TPump::getPredictedFlowForSpeedAndDiameterChange(double s1, double s2, double d1, double d2, double q1,
                                                      double &q2)
{
    // The corrected flow is the plain affinity law; only head and power get trim corrections.
    getPredictedFlowForSpeedAndDiameterChangeStdAffinityLaw(s1, s2, d1, d2, q1, q2);
}

void TPump::getPredictedHeadForSpeedAndDiameterChangeStdAffinityLaw(double s1, double s2, double d1, double d2,
                                                                    double h1, double &h2)
{
    // Head scales with the square of both ratios: with the numbers above, h2 = 4 × 0.81 × h1 =
    // 3.24 × h1.
    h2 = anyZero(s1, s2, d1, d2) ? 0.0 : Sqr(s2 / s1) * h1 * Sqr(d2 / d1);
}

void TPump::getPredictedHeadForSpeedAndDiameterChange(double s1, double s2, double d1, double d2, double h1,
                                                      double h1Max, double &h2) const
{
    if (anyZero(s1, s2, d1, d2)) {
        h2 = 0;
        return;
    }
    const double r = std::fabs(d1 - d2) / d1;
    double m1, m2, u;
    // Equal diameters take the larger-impeller branch, but r and u are then 0, so b and k are 1
    // and the result equals the plain affinity law.
    if (d2 < d1) {
        m1 = FlowHeadCurveMinImpellerMultipliers[1];
        m2 = FlowHeadCurveMinImpellerMultipliers[2];
        u = (d1 - d2) / d1;
    } else {
        m1 = FlowHeadCurveMaxImpellerMultipliers[1];
        m2 = FlowHeadCurveMaxImpellerMultipliers[2];
        u = (d2 - d1) / d1;
    }
    const double b = 1 + m2 * r * r;
    // Without a shut-off head there is no position along the curve to weigh
    // the correction by.
    const double c = h1Max == 0 ? 0.0 : (h1Max - h1) / h1Max;
    // k weighs the first multiplier by the square of the distance below shut-off, so a point at
    // shut-off head gets no correction: with h1Max = 50, h1 = 40, u = 0.1 and m1 = 0.5, k = 1 +
    // 0.04 × 0.1 × 20 × 0.5 = 1.04.
    const double k = 1 + c * c * u * 20 * m1;
    // The second multiplier enters squared through b, on top of the plain affinity law.
    h2 = h1 * Sqr(s2 / s1) * Sqr(d2 / d1) * b * b * k;
}

// The unnamed parameters are accepted and ignored; only the base flow and the BEP flow choose the
// multiplier.
void TPump::getPredictedPowerBeforeBEPForSpeedAndDiameterChange(double s1, double s2, double d1, double d2,
                                                                double f1, double, double, double, double fBEP,
                                                                double, double, double p1, double &p2) const
{
    if (anyZero(s1, s2, d1, d2)) {
        p2 = 0;
        return;
    }
    const double r = std::fabs(d1 - d2) / d1;
    // Points up to 1% beyond the BEP flow use multiplier 1, the rest multiplier 2: with fBEP = 10,
    // f1 = 10.05 gives side 1 because 10.1 > 10.05.
    const int side = 1.01 * fBEP > f1 ? 1 : 2;
    const double m = d2 < d1 ? EfficiencyCurveMinImpellerMultipliers[side] : EfficiencyCurveMaxImpellerMultipliers[side];
    const double g = 1 + m * r * r;
    const double ratio = (s2 / s1) * (d2 / d1) * g;
    // Shaft power scales with the cube of the combined speed and diameter ratio, widened by g.
    p2 = p1 * ratio * ratio * ratio;
}

// e(H) through the (head, efficiency) pairs of the smallest, the base and the
// largest impeller at the same relative position along their curves.
double TPump::getEfficiencyFromQuadraticIsoEfficiencyCurves6(double TheFlow_kgs, double TheHead_mHd,
                                                             double MaxFlow_kgs) const
{
    // A zero maximum flow gives 0, which keeps the division below defined.
    if (MaxFlow_kgs == 0)
        return 0;
    const double f = TheFlow_kgs / MaxFlow_kgs;
    const std::pair<const TQuadraticCurves *, const TQuadraticCurves *> sizes[3] = {
        {&PumpMinDiamCurve_Qkgs_mHd, &PumpMinDiamCurrentSpeedEfficiencyCurve},
        {&PumpBaseDiamCurve_Qkgs_mHd, &PumpBaseDiamCurrentSpeedEfficiencyCurve},
        {&PumpMaxDiamCurve_Qkgs_mHd, &PumpMaxDiamCurrentSpeedEfficiencyCurve},
    };
    double head[3], efficiency[3];
    for (int s = 0; s < 3; ++s) {
        const TQuadraticCurves &headCurve = *sizes[s].first;
        const TQuadraticCurves &efficiencyCurve = *sizes[s].second;
        // Curve points are numbered from 1, so CurvePoints[PointsCount] is the last point; an
        // empty curve gives x = 0.
        const double lastX =
            efficiencyCurve.PointsCount > 0 ? efficiencyCurve.CurvePoints[efficiencyCurve.PointsCount].X : 0.0;
        // Each impeller is sampled at the same fraction of its own last flow, not at the same
        // absolute flow.
        const double x = f * lastX;
        head[s] = headCurve.CalculateY(x);
        efficiency[s] = efficiencyCurve.CalculateY(x);
    }
    // Where the largest or the smallest impeller is the base impeller two of
    // the three pairs are one: a parabola through them is anything at all,
    // so the line through the two distinct pairs is taken instead.
    const auto same = [&head](int a, int b) {
        // The tolerance is relative, with a floor of 1 so that heads near zero compare on an
        // absolute 1e-9.
        return std::fabs(head[a] - head[b]) <= 1e-9 * std::max({std::fabs(head[a]), std::fabs(head[b]), 1.0});
    };
    const auto line = [&](int a, int b) {
        return efficiency[a] + (efficiency[b] - efficiency[a]) * (TheHead_mHd - head[a]) / (head[b] - head[a]);
    };
    // When all three heads coincide, no line or parabola can be drawn, and the base efficiency is
    // returned.
    if (same(0, 1) && same(1, 2))
        return efficiency[1];
    if (same(1, 2) || same(0, 2))
        return line(0, 1);
    if (same(0, 1))
        return line(1, 2);
    TCurveCoefficents c{};
    // Three distinct heads fix the parabola through the three pairs, which is then evaluated at
    // the requested head.
    calcQuadraticPumpCoefficents(head[0], efficiency[0], head[1], efficiency[1], head[2], efficiency[2], c);
    // c[0] is the constant term, c[2] the square term.
    return c[0] + c[1] * TheHead_mHd + c[2] * TheHead_mHd * TheHead_mHd;
}

void TPump::predictRunningData(int TheSpeed_rpm, double TheImpellerDiameter_m, double FluidDensity_kgs_m3,
                               bool &Valid)
{
    // Valid stays false on an early return, and the running points are then left untouched.
    Valid = false;
    if (TheSpeed_rpm == 0 || BaseDataSpeed_rpm == 0 || TheImpellerDiameter_m == 0 || BaseDataImpellerDiameter_m == 0)
        return;
    // These are written before the loop because the speed correction below reads Speed_rpm.
    Speed_rpm = TheSpeed_rpm;
    ImpellerDiameter_m = TheImpellerDiameter_m;
    const double density = FluidDensity_kgs_m3;
    const double n1 = BaseDataSpeed_rpm;
    const double n2 = TheSpeed_rpm;
    const double d1 = BaseDataImpellerDiameter_m;
    const double d2 = TheImpellerDiameter_m;
    // The BEP flow is converted from m3/s to kg/s, so it compares directly with the points'
    // Flow_kgs.
    const double fBEP = GetFlowAtBaseDataBEP_m3s(density) * density;
    const double emax = GetPointBaseDataMaxEfficiencywithEffiencyGreaterThanZero();
    const int n = PumpPoints.PointsCount;
    // The first base point is taken as the shut-off point, and its head weighs the trim correction
    // of every point.
    const double shutOffHead = BaseDataPumpPoints.Points[1].Head_mHd;

    for (int i = 1; i <= n; ++i) {
        const TPumpPoint &base = BaseDataPumpPoints.Points[i];
        TPumpPoint &running = PumpPoints.Points[i];
        const double q1 = base.Flow_kgs;
        const double h1 = base.Head_mHd;
        const double e1 = base.EfficiencyPercent;

        // Base shaft power is hydraulic power divided by the efficiency fraction; a
        // zero-efficiency point gets zero power.
        const double p1 = e1 != 0 ? calcPumpPower(q1 / density, h1, density) / (e1 / 100) : 0.0;
        double qa = 0, ha = 0;
        // These plain affinity values are used only to measure how far the corrected values depart
        // from them.
        getPredictedFlowForSpeedAndDiameterChangeStdAffinityLaw(n1, n2, d1, d2, q1, qa);
        getPredictedHeadForSpeedAndDiameterChangeStdAffinityLaw(n1, n2, d1, d2, h1, ha);
        getPredictedFlowForSpeedAndDiameterChange(n1, n2, d1, d2, base.Flow_m3s, running.Flow_m3s);
        getPredictedFlowForSpeedAndDiameterChange(n1, n2, d1, d2, q1, running.Flow_kgs);
        getPredictedHeadForSpeedAndDiameterChange(n1, n2, d1, d2, h1, shutOffHead, running.Head_mHd);

        double p2 = 0;
        getPredictedPowerBeforeBEPForSpeedAndDiameterChange(n1, n2, d1, d2, q1, running.Flow_kgs, 0, 0, fBEP, h1,
                                                            running.Head_mHd, p1, p2);
        if (qa != 0 && ha != 0) {
            // Because corrected flow equals plain flow, this ratio reduces to the head correction
            // factor, and it scales the power by the same amount.
            double ratio = (running.Flow_kgs / qa) * (running.Head_mHd / ha);
            double h0 = 0;
            // Unit speeds isolate the trim-only head at this diameter; f is how far the base head
            // lies below it.
            getPredictedHeadForSpeedAndDiameterChange(1, 1, d1, d2, h1, shutOffHead, h0);
            const double f = h0 == 0 ? 0.0 : 1 - h1 / h0;
            const int side = 1.01 * fBEP > q1 ? 1 : 2;
            if (d2 < d1)
                ratio *= 1 + f * f * EfficiencyCurveMinImpellerMultipliers[side];
            else if (d2 > d1)
                ratio *= 1 + f * f * EfficiencyCurveMaxImpellerMultipliers[side];
            // For equal diameters only the head ratio is applied, since no efficiency multiplier
            // is chosen.
            p2 *= ratio;
        }
        const double hydraulicPower = calcPumpPower(running.Flow_kgs / density, running.Head_mHd, density);

        double e = 0;
        // A diameter within 1e-6 of the base keeps the base efficiency, and no ratio of powers is
        // computed.
        if (std::fabs(d2 - d1) <= 1e-6) {
            e = e1;
        } else if (p2 > 0) {
            e = hydraulicPower / p2 * 100;
            if (d2 > d1)
                e *= EfficiencyMaxImpellerPointMultipliers[i];
            else if (d2 < d1)
                e *= EfficiencyMinImpellerPointMultipliers[i];
            // The order matters: with emax = 80 an efficiency of 110 is cut to 96, and with emax =
            // 90 a value of 115 becomes 108, which is above 100 and so drops to 90.
            if (e > 1.2 * emax)
                e = 1.2 * emax;
            if (e > 100)
                e = emax;
        }
        const double speedRange = PumpSpeedMaxRpm - PumpSpeedMinRpm;
        // The efficiency rises linearly with the speed's place in the speed range, relative to the
        // base speed: with a range of 1000 to 3000, base 1500, speed 2500 and 5%, e grows by 0.05
        // × 0.5 = 2.5%.
        if (speedRange > 0)
            e += PumpEfficiencyMaxSpeedEfficPercentIncrease / 100 *
                 ((Speed_rpm - PumpSpeedMinRpm) / speedRange - (n1 - PumpSpeedMinRpm) / speedRange) * e;
        running.EfficiencyPercent = e;
    }

    const int truncatedSpeed = static_cast<int>(Trunc(n2));
    // At the base speed and impeller the NPSHr is the base NPSHr as given,
    // not sent through the suction specific speed, which loses its last bits
    // and has no value at zero flow (it would give 0 there).
    const bool atBase = n2 == n1 && d2 == d1;
    for (int i = 1; i <= n; ++i) {
        const TPumpPoint &base = BaseDataPumpPoints.Points[i];
        TPumpPoint &running = PumpPoints.Points[i];
        double npshr = base.NPSHr_mHd;
        if (!atBase) {
            // The suction specific speed of each base point, held constant, gives the NPSHr at the
            // new speed and flow.
            const double nss = calcSuctionSpecificSpeed(BaseDataSpeed_rpm, base.Flow_kgs, base.NPSHr_mHd, density);
            npshr = calcNPSHr_mHd_fromSuctionSpecificSpeed(nss, truncatedSpeed, running.Flow_kgs, density);
        }
        // Base points at or below 70% of the BEP flow use the start-of-curve percentages, the rest
        // use the end-of-curve ones.
        const bool curveStart = 0.7 * fBEP >= base.Flow_kgs;
        double t = 0, percent = 0;
        if (d2 < d1) {
            const double range = d1 - PumpImpellerDiameterMin_m;
            // t is the share of the trim range used: with d1 = 0.30, a minimum of 0.25 and d2 =
            // 0.27, t = 0.6, so a 10% increase multiplies NPSHr by 1.06.
            t = range <= 0 ? 0.0 : (d1 - d2) / range;
            percent = curveStart ? PumpNPSHStartMinDiamNpshPercentIncrease : PumpNPSHEndMinDiamNpshPercentIncrease;
        } else if (d2 > d1) {
            const double range = PumpImpellerDiameterMax_m - d1;
            t = range <= 0 ? 0.0 : (d2 - d1) / range;
            percent = curveStart ? PumpNPSHStartMaxDiamNpshPercentIncrease : PumpNPSHEndMaxDiamNpshPercentIncrease;
        }
        npshr *= 1 + percent / 100 * t;
        // The shut-off point takes no part in the rise, as in the grid's checks.
        const TPumpPoint &previous = PumpPoints.Points[i > 1 ? i - 1 : 1];
        // From the second point on, NPSHr never falls below the previous point's value, unless
        // that point has zero flow.
        if (i > 1 && previous.Flow_kgs > 0 && npshr < previous.NPSHr_mHd)
            npshr = previous.NPSHr_mHd;
        running.NPSHr_mHd = npshr;
    }
    Valid = true;
}

void TPump::predictRunningData1(int TheSpeed_rpm, double TheImpellerDiameter_m, double FluidDensity_kgs_m3,
                                bool &Valid)
{
    // The base NPSHr and efficiency curves are built first because the suction specific speed at
    // BEP is read from them.
    calcPumpBaseDataNPSHCurve();
    calcPumpBaseDataEfficiencyCurve();
    PumpBaseDataSuctionSpecificSpeedAtBEP = calcBaseDataSuctionSpecificSpeed(FluidDensity_kgs_m3);

    // The smallest, base and largest impellers are predicted in turn and fitted into the curves
    // that iso-efficiency interpolation reads; each pass overwrites the running data.
    predictRunningData(TheSpeed_rpm, PumpImpellerDiameterMin_m, FluidDensity_kgs_m3, Valid);
    calcPumpCurveFlowAndEfficFromRunningData(FluidDensity_kgs_m3, PumpMinDiamCurve_Qkgs_mHd,
                                             PumpMinDiamCurrentSpeedEfficiencyCurve);
    predictRunningData(TheSpeed_rpm, BaseDataImpellerDiameter_m, FluidDensity_kgs_m3, Valid);
    calcPumpCurveFlowAndEfficFromRunningData(FluidDensity_kgs_m3, PumpBaseDiamCurve_Qkgs_mHd,
                                             PumpBaseDiamCurrentSpeedEfficiencyCurve);
    predictRunningData(TheSpeed_rpm, PumpImpellerDiameterMax_m, FluidDensity_kgs_m3, Valid);
    calcPumpCurveFlowAndEfficFromRunningData(FluidDensity_kgs_m3, PumpMaxDiamCurve_Qkgs_mHd,
                                             PumpMaxDiamCurrentSpeedEfficiencyCurve);

    // The last pass leaves the requested diameter as the running data, and Valid reflects this
    // pass alone.
    predictRunningData(TheSpeed_rpm, TheImpellerDiameter_m, FluidDensity_kgs_m3, Valid);
    calcPumpCurves(FluidDensity_kgs_m3);
}

void TPump::predictRunningData2(int TheSpeed_rpm, double TheImpellerDiameter_m, double FluidDensity_kgs_m3,
                                bool &Valid)
{
    Valid = false;
    Speed_rpm = TheSpeed_rpm;
    const double d = TheImpellerDiameter_m;
    const double d1 = BaseDataImpellerDiameter_m;
    const double dmin = PumpImpellerDiameterMin_m;
    const double dmax = PumpImpellerDiameterMax_m;
    bool innerValid = false;

    // Valid is set true whatever the inner prediction reported.
    auto snapTo = [&](double diameter) {
        ImpellerDiameter_m = diameter;
        predictRunningData1(TheSpeed_rpm, diameter, FluidDensity_kgs_m3, innerValid);
        Valid = true;
    };
    // At exactly the base diameter the running data is first copied from the base data.
    if (d == d1) {
        CopyRunningDataFromBaseData();
        snapTo(d1);
    } else if (d <= dmin + 1e-6) {
        snapTo(dmin);
    } else if (d1 - 1e-6 <= d && d <= d1 + 1e-6) {
        snapTo(d1);
    } else if (TheSpeed_rpm == BaseDataSpeed_rpm && d >= dmax - 1e-6) {
        snapTo(dmax);
    } else if (TheSpeed_rpm != 0 && BaseDataSpeed_rpm != 0 && d != 0 && d1 != 0) {
        ImpellerDiameter_m = d;
        predictRunningData1(TheSpeed_rpm, d, FluidDensity_kgs_m3, innerValid);
        const int n = PumpPoints.PointsCount;
        // The first point, taken as shut-off, is given zero efficiency.
        if (n >= 1)
            PumpPoints.Points[1].EfficiencyPercent = 0;
        if (d != d1 && n >= 2) {
            const double maxFlow = PumpPoints.Points[n].Flow_kgs;
            // Trimming never makes an impeller better: a trimmed point is no
            // more efficient than the base impeller at the same position.
            const TQuadraticCurves &base = PumpBaseDiamCurrentSpeedEfficiencyCurve;
            const double baseLastX = base.PointsCount > 0 ? base.CurvePoints[base.PointsCount].X : 0.0;
            for (int i = 2; i <= n; ++i) {
                double &efficiency = PumpPoints.Points[i].EfficiencyPercent;
                // Each later point's efficiency is replaced by the value interpolated between the
                // three impellers at the same head and relative flow.
                efficiency = getEfficiencyFromQuadraticIsoEfficiencyCurves6(PumpPoints.Points[i].Flow_kgs,
                                                                            PumpPoints.Points[i].Head_mHd, maxFlow);
                // For trims below the base, each value is also capped by the base impeller's
                // efficiency at the same fraction of its last flow.
                if (d < d1 && maxFlow != 0 && base.PointsCount > 0)
                    efficiency =
                        std::min(efficiency, base.CalculateY(PumpPoints.Points[i].Flow_kgs / maxFlow * baseLastX));
            }
            // The last point is kept no more efficient than the one before it.
            if (PumpPoints.Points[n].EfficiencyPercent > PumpPoints.Points[n - 1].EfficiencyPercent)
                PumpPoints.Points[n].EfficiencyPercent = PumpPoints.Points[n - 1].EfficiencyPercent;
        }
        Speed_rpm = TheSpeed_rpm;
        ImpellerDiameter_m = d;
        calcPumpCurves(FluidDensity_kgs_m3);
        Valid = true;
    }
}

void TPump::UpdateRunningDataForSpeedAndImpellerDiameter(int TheSpeed_rpm, double TheImpellerDiameter_m,
                                                         double FluidDensity_kgs_m3, bool &Valid)
{
    allOrNothing(*this, [&] { predictRunningData(TheSpeed_rpm, TheImpellerDiameter_m, FluidDensity_kgs_m3, Valid); });
}

void TPump::UpdateRunningDataForSpeedAndImpellerDiameter1(int TheSpeed_rpm, double TheImpellerDiameter_m,
                                                          double FluidDensity_kgs_m3, bool &Valid)
{
    allOrNothing(*this, [&] { predictRunningData1(TheSpeed_rpm, TheImpellerDiameter_m, FluidDensity_kgs_m3, Valid); });
}

void TPump::UpdateRunningDataForSpeedAndImpellerDiameter2(int TheSpeed_rpm, double TheImpellerDiameter_m,
                                                          double FluidDensity_kgs_m3, bool &Valid)
{
    allOrNothing(*this, [&] { predictRunningData2(TheSpeed_rpm, TheImpellerDiameter_m, FluidDensity_kgs_m3, Valid); });
}

void TPump::ResetToAffinityLawPredictions()
{
    // Preset 0 supplies the curve multipliers; the per-point multipliers are set to 1, which
    // leaves the computed efficiencies unscaled.
    const TPumpMultiplierPreset &head = PumpHeadMultiplierPresets[0];
    const TPumpMultiplierPreset &efficiency = PumpEfficiencyMultiplierPresets[0];
    FlowHeadCurveMaxImpellerMultipliers[1] = head.Max1;
    FlowHeadCurveMaxImpellerMultipliers[2] = head.Max2;
    FlowHeadCurveMinImpellerMultipliers[1] = head.Min1;
    FlowHeadCurveMinImpellerMultipliers[2] = head.Min2;
    EfficiencyCurveMaxImpellerMultipliers[1] = efficiency.Max1;
    EfficiencyCurveMaxImpellerMultipliers[2] = efficiency.Max2;
    EfficiencyCurveMinImpellerMultipliers[1] = efficiency.Min1;
    EfficiencyCurveMinImpellerMultipliers[2] = efficiency.Min2;
    EfficiencyMinImpellerPointMultipliers.Fill(1.0);
    EfficiencyMaxImpellerPointMultipliers.Fill(1.0);
}

int TPump::EfficiencyMaxImpellerPointMultipliersUsed() const
{
    int used = 0;
    // Points 1 to MaxPumpPoints are counted where the multiplier differs from exactly 1.0.
    for (int i = 1; i <= MaxPumpPoints; ++i)
        if (EfficiencyMaxImpellerPointMultipliers[i] != 1.0)
            ++used;
    return used;
}

int TPump::EfficiencyMinImpellerPointMultipliersUsed() const
{
    int used = 0;
    for (int i = 1; i <= MaxPumpPoints; ++i)
        if (EfficiencyMinImpellerPointMultipliers[i] != 1.0)
            ++used;
    return used;
}

// Suction specific speed in US units: rpm, US gpm and ft.
double TPump::calcSuctionSpecificSpeed(int TheSpeed_rpm, double TheFlow_kgs, double TheNPSHr_mHd_Fluid,
                                       double TheFluidDensity_kgs_m3)
{
    // Non-positive flow, NPSHr or density gives 0, which the inverse below also treats as having
    // no value.
    if (TheFlow_kgs <= 0 || TheNPSHr_mHd_Fluid <= 0 || TheFluidDensity_kgs_m3 <= 0)
        return 0;
    const double q = convertFlowUnit(unt_kg_sec, unt_gpm_USA, std_15degC_101325Pa, TheFlow_kgs,
                                     TheFluidDensity_kgs_m3, 0.0, 288.15, 1.01325);
    const double h = convertUnit(unt_m, unt_ft, TheNPSHr_mHd_Fluid);
    if (q <= 0 || h <= 0)
        return 0;
    // Nss = N × √Q / H^0.75; the inverse below solves H = (N × √Q / Nss)^(4/3), so the same speed
    // and flow give back the same NPSHr.
    return TheSpeed_rpm * std::sqrt(q) / std::pow(h, 0.75);
}

double TPump::calcNPSHr_mHd_fromSuctionSpecificSpeed(double TheSuctionSpecificSpeed, int TheSpeed_rpm,
                                                     double TheFlow_kgs, double TheFluidDensity_kgs_m3)
{
    if (TheFlow_kgs <= 0 || TheSuctionSpecificSpeed <= 0 || TheFluidDensity_kgs_m3 <= 0)
        return 0;
    const double q = convertFlowUnit(unt_kg_sec, unt_gpm_USA, std_15degC_101325Pa, TheFlow_kgs,
                                     TheFluidDensity_kgs_m3, 0.0, 288.15, 1.01325);
    const double h_ft = std::pow(TheSpeed_rpm * std::sqrt(q) / TheSuctionSpecificSpeed, 4.0 / 3.0);
    return convertUnit(unt_ft, unt_m, h_ft);
}

double TPump::calcBaseDataSuctionSpecificSpeed(double TheFluidDensity_kgs_m3) const
{
    const TQuadraticCurves &efficiency = PumpBaseDataEfficiencyCurve;
    if (efficiency.PointsCount < 1)
        return 0;
    double x = 0, maxY = 0;
    // x is the flow of maximum efficiency between the curve's first and last points, and the NPSHr
    // is read at that flow.
    efficiency.CalculateXAtMaxY(x, maxY, efficiency.CurvePoints[1].X, efficiency.CurvePoints[efficiency.PointsCount].X);
    const double npshr = PumpBaseDataNPSHrCurve.CalculateY(x);
    return calcSuctionSpecificSpeed(BaseDataSpeed_rpm, x, npshr, TheFluidDensity_kgs_m3);
}

} // namespace tessaran
