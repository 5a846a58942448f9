/*
 * Computes steady gas flow through a pipe with one of seven flow equations, and inverts those
 * equations by bisection to find the pressure drop that carries a target flow from a known inlet
 * or outlet pressure. Every equation takes the same argument list and puts the higher pressure
 * upstream. It returns a mass flow whose sign gives the direction of flow. The standard-flow
 * equations share StandardFlowTerms for unit conversion and for turning standard m3/day into kg/s,
 * while per-thread caches keep repeated evaluations of one pipe cheap during a search.
 * Compressibility comes from an ideal, user or CNGA model, and for CNGA the drop solvers
 * re-evaluate Z at the pipe's average pressure a few times; density, fitting-loss, elevation and
 * sonic helpers complete the set.
 */
#include "units/Gas_Calculations.h"

#include "platform/Pascal.h"
#include "units/Constants.h"
#include "units/Units.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessaran {

// One parameter list for every flow equation and solver, so equationFlow can dispatch with a
// single signature; GAS_PIPE_VALUES forwards the same names in the same order, and both are
// undefined at the end of the file.
#define GAS_PIPE_ARGS                                                                                           \
    double Tb, double Pb, double E, double P1, double P2, double A, double L, double D, double e, double f,    \
        double RhoRef, double PRef, double T, double Mu, double Z
#define GAS_PIPE_VALUES Tb, Pb, E, P1, P2, A, L, D, e, f, RhoRef, PRef, T, Mu, Z

namespace {

using LD = long double;

// base^exponent for the constants of a pipe and its gas (its diameter, the
// gas's gravity, the base-condition ratio). A pressure-drop search evaluates
// one pipe's equation many times over with these unchanged, and powl is the
// dearest step of each evaluation; the few latest powers are kept, and a
// kept one is the very value powl gave for those bits.
LD constantPower(LD base, LD exponent)
{
    struct TKept {
        LD Base, Exponent, Value;
    };
    constexpr int Kept = 8;
    // Per-thread ring of eight powers, read and written without locking: filled counts valid
    // entries, next is the slot to overwrite, latest the slot of the last hit.
    thread_local TKept kept[Kept] = {};
    thread_local int filled = 0, next = 0, latest = 0;
    const auto holds = [&](const TKept &k) {
        // The signbit test tells +0 from -0, which compare equal but can give different powers,
        // such as +inf and -inf for exponent -1.
        return k.Base == base && k.Exponent == exponent && std::signbit(k.Base) == std::signbit(base);
    };
    // Most often the power asked for last time.
    if (filled > 0 && holds(kept[latest]))
        return kept[latest].Value;
    for (int i = 0; i < filled; ++i)
        if (holds(kept[i])) {
            latest = i;
            return kept[i].Value;
        }
    const LD value = std::pow(base, exponent);
    // A new power overwrites the oldest slot in round-robin order.
    kept[next] = {base, exponent, value};
    latest = next;
    next = (next + 1) % Kept;
    // After the third insert next is 3 and filled 3; after the eighth, next wraps to 0, filled
    // becomes 8 and stays there.
    filled = std::max(filled, next == 0 ? Kept : next);
    return value;
}

// The value of a pure function for the arguments of its latest call, kept
// while the same argument bits come again: the gas's gravity and standard
// density are the same for every evaluation of a pipe's equation.
template <int N>
class TLatestValue {
public:
    // Compares the argument bits with memcmp, so -0 and +0 count as different arguments and a NaN
    // argument matches itself; calculate runs only when the bits change.
    template <typename F>
    double Of(const double (&args)[N], F calculate)
    {
        if (!valid_ || std::memcmp(args, args_, sizeof args_) != 0) {
            std::memcpy(args_, args, sizeof args_);
            value_ = calculate();
            valid_ = true;
        }
        return value_;
    }

private:
    double args_[N] = {};
    double value_ = 0;
    bool valid_ = false;
};

// Narrows to double, giving the fallback when the value is NaN or infinite.
double finiteOr(LD value, double fallback)
{
    return std::isfinite(value) ? static_cast<double>(value) : fallback;
}

// What the standard-flow equations share: the ordered absolute end pressures
// in kPa, Tb/Pb with Pb in kPa, the specific gravity, L in km and D in mm.
struct StandardFlowTerms {
    LD p1_kPa, p2_kPa, tbOverPb, g, l_km, d_mm;
    bool swapped;

    // Pressures arrive in bar gauge with A the atmospheric pressure in bar. Tb and Pb are the base
    // temperature and the base pressure in Pa.
    StandardFlowTerms(double Tb, double Pb, double P1, double P2, double A, double L, double D, double RhoRef,
                      double PRef, double T)
    {
        double a1 = 0, a2 = 0;
        swapped = false;
        // swapped records whether the ends were exchanged, so massFlow can give the flow back its
        // direction.
        absoluteEndPressuresHighFirst(a1, a2, swapped, P1, P2, A);
        p1_kPa = a1 / 1000.0L;
        p2_kPa = a2 / 1000.0L;
        tbOverPb = Tb / (Pb / 1000.0L);
        // The gravity is recomputed only when RhoRef, PRef or T change on this thread.
        thread_local TLatestValue<3> gravity;
        g = gravity.Of({RhoRef, PRef, T}, [&] { return calcGasSpecificGravity(RhoRef, PRef, T); });
        l_km = L / 1000.0L;
        d_mm = D * 1000.0L;
    }
    // The clamp keeps the square root in the equations away from a negative argument.
    LD squaresDifference() const { return std::max(0.0L, p1_kPa * p1_kPa - p2_kPa * p2_kPa); }

    // Standard m3 per day to kg/s, signed by the direction of flow.
    double massFlow(LD standardFlow_m3day, double Tb, double Pb, double A, double RhoRef, double PRef,
                    double T) const
    {
        thread_local TLatestValue<6> standard;
        // Density at base conditions: a gauge pressure of Pb/100000 - A plus A gives back Pb in
        // bar absolute, so with Pb = 101325 and A = 1.01325 the gauge value is 0.
        const LD standardDensity = standard.Of(
            {RhoRef, PRef, T, A, Pb, Tb}, [&] { return calcGasDensity(RhoRef, PRef, T, A, Pb / 100000.0 - A, Tb); });
        // Dividing by SecondsPerDay turns per day into per second before scaling by density.
        const LD m = standardFlow_m3day / SecondsPerDay * standardDensity;
        return finiteOr(swapped ? -m : m, 0.0);
    }
};

// An enumerator not listed here gives zero flow.
double equationFlow(TMethodOfCalculationCompressible equation, GAS_PIPE_ARGS)
{
    switch (equation) {
    case CompleteIsothermalFlowEquation: return calcCompleteIsothermalFlow(GAS_PIPE_VALUES);
    case GeneralIsothermalFlowEquation: return calcGeneralIsothermalFlow(GAS_PIPE_VALUES);
    case WeymouthIsothermalFlowEquation: return calcWeymouthIsothermalFlow(GAS_PIPE_VALUES);
    case PanhandleAIsomthermalFlowEquation: return calcPanhandleAIsothermalFlow(GAS_PIPE_VALUES);
    case PanhandleBIsomthermalFlowEquation: return calcPanhandleBIsothermalFlow(GAS_PIPE_VALUES);
    case AGAIsothermalFlowEquation: return calcAGAIsothermalFlow(GAS_PIPE_VALUES);
    case IGTIsothermalFlowEquation: return calcIGTIsothermalFlow(GAS_PIPE_VALUES);
    }
    return 0.0;
}

// A flow target is met to 1e-10 kg/s, or as closely as the numbers allow
// for large flows.
bool targetMet(double flow, double target)
{
    // For a target of 1000 kg/s the tolerance is 1e-6 kg/s; for 0.01 kg/s it is the 1e-10 floor.
    return std::fabs(flow - target) <= std::max(1e-10, 1e-9 * std::fabs(target));
}

// Bisects the outlet pressure between zero absolute (-A bar gauge) and the inlet pressure, then
// returns the drop inlet - outlet with Converged set by targetMet.
double dropKnownInlet(TMethodOfCalculationCompressible equation, GAS_PIPE_ARGS, bool &converged)
{
    // Here P1 is the known inlet pressure and P2 the target flow.
    const double inlet = P1, target = P2;
    LD low = -A, high = inlet;
    // flow starts at a placeholder far from a real target so that the first round runs.
    double mid = inlet, flow = -1000000.0;
    // The search runs until the pressure can take no finer step: the loop
    // equations add up the drops of pipes whose flow moves little with their
    // pressures, and one stopped at a flow tolerance leaves a drop off by far
    // more than a fine loop balance, which no flows can then meet. A flow
    // that is not a number ends it at once: no search can meet it.
    for (int round = 0; std::fabs(flow - target) > 0.0 && round < 1000; ++round) {
        // The midpoint is taken in long double and then rounded to the double the equation
        // receives.
        const double next = static_cast<double>((low + high) / 2.0L);
        if (round > 0 && next == mid)
            break; // the interval cannot shrink further: every later round repeats this one
        mid = next;
        flow = equationFlow(equation, Tb, Pb, E, inlet, mid, A, L, D, e, f, RhoRef, PRef, T, Mu, Z);
        // Probes a drop 0.1% larger: for an inlet of 50 and mid 40 the probe is at 39.99.
        const double further = inlet - 1.001 * (inlet - mid);
        const double flow2 = equationFlow(equation, Tb, Pb, E, inlet, further, A, L, D, e, f, RhoRef, PRef, T, Mu, Z);
        // If the outlet is too high the flow is too large, so low = mid raises the next outlet and
        // cuts the drop and the flow; otherwise high = mid lowers it.
        if (flow2 < flow) // past the flow maximum: a larger drop gives less flow
            low = mid;
        else if (flow > target)
            low = mid;
        else
            high = mid;
    }
    converged = targetMet(flow, target);
    return inlet - mid;
}

// Bisects the inlet pressure between the outlet and 10000 bar gauge, where a higher inlet gives
// more flow, and returns inlet - outlet.
double dropKnownOutlet(TMethodOfCalculationCompressible equation, GAS_PIPE_ARGS, bool &converged)
{
    // Here P1 is the known outlet pressure and P2 the target flow.
    const double outlet = P1, target = P2;
    LD low = outlet, high = 10000.0L;
    double mid = outlet, flow = -1000000.0;
    // Up to 5000 rounds, though the break on a repeated midpoint usually ends the search far
    // sooner.
    for (int round = 0; std::fabs(flow - target) > 0.0 && round < 5000; ++round) {
        const double next = static_cast<double>((low + high) / 2.0L);
        if (round > 0 && next == mid)
            break;
        mid = next;
        flow = equationFlow(equation, Tb, Pb, E, mid, outlet, A, L, D, e, f, RhoRef, PRef, T, Mu, Z);
        if (flow > target)
            high = mid;
        else
            low = mid;
    }
    converged = targetMet(flow, target);
    return mid - outlet;
}

} // namespace

// Converts bar gauge plus A to Pa absolute. A non-positive absolute becomes 0.0001 Pa, so that
// later logarithms and divisions stay finite. With P1=2, P2=5 and A=1 the result is 600000 and
// 300000 Pa with Swapped true.
void absoluteEndPressuresHighFirst(double &P1_Pa, double &P2_Pa, bool &Swapped, double P1, double P2, double A)
{
    Swapped = false;
    const double a1 = P1 + A, a2 = P2 + A;
    P1_Pa = a1 > 0 ? std::fabs(a1 * 100000.0) : 0.0001;
    P2_Pa = a2 > 0 ? std::fabs(a2 * 100000.0) : 0.0001;
    if (P1_Pa < P2_Pa) {
        std::swap(P1_Pa, P2_Pa);
        Swapped = true;
    }
}

// Swaps the gauge values in place instead of returning Pa; only the comparison is made on the Pa
// figures.
void orderEndPressuresHighFirst(double &P1, double &P2, bool &Swapped, double A)
{
    const double a1 = P1 + A, a2 = P2 + A;
    const double v1 = a1 > 0 ? std::fabs(a1 * 100000.0) : 0.001;
    const double v2 = a2 > 0 ? std::fabs(a2 * 100000.0) : 0.0001;
    Swapped = v1 < v2;
    if (Swapped)
        std::swap(P1, P2);
}

double calcCompleteIsothermalFlow(GAS_PIPE_ARGS)
{
    (void)Tb, (void)Pb, (void)E, (void)e, (void)T, (void)Mu;
    double a1 = 0, a2 = 0;
    bool swapped = false;
    absoluteEndPressuresHighFirst(a1, a2, swapped, P1, P2, A);
    // The density belongs to the upstream (higher-pressure) end, so that the
    // flow only changes its sign when the ends are exchanged.
    const LD rho1 = calcGasDensityAtPressure(RhoRef, PRef, Z, swapped ? P2 : P1, A);
    // k is the specific volume at the upstream end; a zero density falls back to 1.
    const LD k = rho1 == 0 ? 1.0L : 1.0L / rho1;
    // Equal ends, a non-positive diameter, or ends still out of order give zero flow.
    if (a1 == 0 || a2 == 0 || !(a1 > a2) || !(D > 0))
        return 0.0;
    const LD area = PiExtended * Sqr(D) / 4.0L;
    const LD pa1 = a1, pa2 = a2;
    // Mass flow = area * sqrt((p1^2 - p2^2) / (p1 * k * (f*L/D + 2*ln(p1/p2)))), with the
    // logarithm adding the gas's acceleration to its friction.
    const LD m = std::sqrt(area * area * (pa1 * pa1 - pa2 * pa2) / pa1 /
                           ((static_cast<LD>(f) * L / D + 2.0L * std::log(pa1 / pa2)) * k));
    return finiteOr(swapped ? -m : m, 0.0);
}

double calcGeneralIsothermalFlow(GAS_PIPE_ARGS)
{
    (void)E, (void)e, (void)Mu;
    const StandardFlowTerms s(Tb, Pb, P1, P2, A, L, D, RhoRef, PRef, T);
    // A non-positive friction factor is replaced by 0.001 so that the division stays finite.
    const LD friction = f > 0 ? f : 0.001;
    // q is in standard m3/day from kPa, km, mm and kelvin, and the diameter power comes from the
    // per-thread cache.
    const LD q = 0.0011494L * s.tbOverPb *
                 std::sqrt((s.p1_kPa * s.p1_kPa - s.p2_kPa * s.p2_kPa) / (s.g * T * s.l_km * Z * friction)) *
                 constantPower(s.d_mm, 2.5L);
    return s.massFlow(q, Tb, Pb, A, RhoRef, PRef, T);
}

double calcWeymouthIsothermalFlow(GAS_PIPE_ARGS)
{
    (void)e, (void)f, (void)Mu;
    const StandardFlowTerms s(Tb, Pb, P1, P2, A, L, D, RhoRef, PRef, T);
    // E scales the whole flow, and D enters to the 2.667 power in mm.
    const LD q = 0.0037435L * E * s.tbOverPb * std::sqrt(s.squaresDifference() / (s.g * T * s.l_km * Z)) *
                 constantPower(s.d_mm, 2.667L);
    return s.massFlow(q, Tb, Pb, A, RhoRef, PRef, T);
}

double calcPanhandleAIsothermalFlow(GAS_PIPE_ARGS)
{
    (void)e, (void)f, (void)Mu;
    const StandardFlowTerms s(Tb, Pb, P1, P2, A, L, D, RhoRef, PRef, T);
    // The three powers of constants come from constantPower; only the pressure term needs a fresh
    // powl on each call.
    const LD q = 0.0045965L * E * constantPower(s.tbOverPb, 1.0788L) *
                 std::pow(s.squaresDifference() / (constantPower(s.g, 0.8539L) * T * s.l_km * Z), 0.5394L) *
                 constantPower(s.d_mm, 2.6182L);
    return s.massFlow(q, Tb, Pb, A, RhoRef, PRef, T);
}

double calcPanhandleBIsothermalFlow(GAS_PIPE_ARGS)
{
    (void)e, (void)f, (void)Mu;
    const StandardFlowTerms s(Tb, Pb, P1, P2, A, L, D, RhoRef, PRef, T);
    const LD q = 0.01002L * E * constantPower(s.tbOverPb, 1.02L) *
                 std::pow(s.squaresDifference() / (constantPower(s.g, 0.961L) * T * s.l_km * Z), 0.51L) *
                 constantPower(s.d_mm, 2.53L);
    return s.massFlow(q, Tb, Pb, A, RhoRef, PRef, T);
}

double calcIGTIsothermalFlow(GAS_PIPE_ARGS)
{
    (void)e, (void)f, (void)Z;
    const StandardFlowTerms s(Tb, Pb, P1, P2, A, L, D, RhoRef, PRef, T);
    // Uses the viscosity term (Mu/100)^0.2 in place of Z, which this equation ignores.
    const LD q = 0.0012822L * E * s.tbOverPb *
                 std::pow(s.squaresDifference() /
                              (constantPower(s.g, 0.8L) * T * s.l_km * constantPower(static_cast<LD>(Mu) / 100.0L, 0.2L)),
                          0.555L) *
                 constantPower(s.d_mm, 2.667L);
    return s.massFlow(q, Tb, Pb, A, RhoRef, PRef, T);
}

// The AGA flow for a given transmission factor F, which calcAGAIsothermalFlow finds by iteration.
double calcAGAFlowForTransmissionFactor(double Tb, double Pb, double P1, double P2, double A, double L, double D,
                                        double RhoRef, double PRef, double T, double Z, double F)
{
    const StandardFlowTerms s(Tb, Pb, P1, P2, A, L, D, RhoRef, PRef, T);
    const LD q = 0.0005747L * F * s.tbOverPb * std::sqrt(s.squaresDifference() / (s.g * T * s.l_km * Z)) *
                 constantPower(s.d_mm, 2.5L);
    return s.massFlow(q, Tb, Pb, A, RhoRef, PRef, T);
}

double calcAGAIsothermalFlow(GAS_PIPE_ARGS)
{
    (void)f;
    // Starts from F = 20 and iterates flow, velocity, Reynolds number and a new F until F changes
    // by no more than 0.0001 or 20 rounds pass.
    double F = 20.0, change = 1000.0, flow = 0.0;
    bool swapped = false;
    double p1 = P1, p2 = P2;
    for (int round = 0; change > 0.0001 && round < 20; ++round) {
        bool swappedNow = false;
        // The first round orders p1 and p2 in place, so later rounds find them ordered and swapped
        // keeps the first round's answer.
        orderEndPressuresHighFirst(p1, p2, swappedNow, A);
        swapped = swapped || swappedNow;
        flow = calcAGAFlowForTransmissionFactor(Tb, Pb, p1, p2, A, L, D, RhoRef, PRef, T, Z, F);
        // Dividing the mass flow by RhoRef gives the volume flow that the velocity is computed
        // from.
        const double velocity = calcVelocity(flow / RhoRef, D, 1.0);
        const double re = calcReynoldsNumber(velocity, D, Mu, RhoRef, 1.0);
        const double next = calcAGATransmissionFactor(D, e, re, E);
        change = std::fabs(next - F);
        F = next;
    }
    return finiteOr(swapped ? -flow : flow, 0.0);
}

// The smaller of the fully turbulent and partially turbulent factors governs, as the AGA method
// takes it.
double calcAGATransmissionFactor(double D, double e, double ReynoldsNumber, double DragFactor)
{
    const double partial = calcAGAPartiallyTurbulentTransmissionFactor(ReynoldsNumber, DragFactor);
    // A smooth pipe never reaches the fully turbulent zone: its factor grows
    // without bound as the roughness goes to 0, so the partial one governs.
    if (!(e > 0))
        return partial;
    return std::min(calcAGAFullyTurbulentTransmissionFactor(D, e), partial);
}

double calcAGAFullyTurbulentTransmissionFactor(double D, double e)
{
    if (!(e > 0))
        return 1.0;
    // For D = 0.5 and e = 0.00005, 3.7*D/e is 37000, log10 about 4.568, and the factor about
    // 18.27.
    return finiteOr(4.0L * std::log10(3.7L * D / e), 1.0);
}

double calcAGAPartiallyTurbulentTransmissionFactor(double ReynoldsNumber, double DragFactor)
{
    if (!(ReynoldsNumber > 0))
        return 1.0;
    const LD ft = calcAGASmoothPipeTransmissionFactor(ReynoldsNumber);
    // A negative argument is raised to 1e-7 so that log10 stays defined.
    LD argument = ReynoldsNumber / (1.4125L * ft);
    if (argument < 0)
        argument = 1e-7L;
    return finiteOr(4.0L * DragFactor * std::log10(argument), 1.0);
}

// Solves x = 4*log10(Re/x) - 0.6 by the secant method from 19 and 20. A failed solve gives 20, and
// any result below 10 is raised to 10.
double calcAGASmoothPipeTransmissionFactor(double ReynoldsNumber, bool &Converged)
{
    const auto h = [ReynoldsNumber](LD x) {
        LD ratio = ReynoldsNumber / x;
        if (ratio < 0)
            ratio = 1e-7L;
        return x - (4.0L * std::log10(ratio) - 0.6L);
    };
    LD x1 = 20.0L, x0 = 19.0L;
    LD h1 = h(x1), h0 = h(x0);
    int rounds = 0;
    while (std::fabs(h1) > 0.0001L && rounds < 100) {
        ++rounds;
        const LD next = x1 - h1 * (x1 - x0) / (h1 - h0);
        x0 = x1;
        h0 = h1;
        x1 = next;
        h1 = h(x1);
    }
    // Converged needs both the residual met within 100 rounds and a positive root.
    Converged = rounds < 100 && std::fabs(h1) <= 0.0001L && x1 > 0;
    const LD factor = Converged ? x1 : 20.0L;
    return static_cast<double>(factor < 10.0L ? 10.0L : factor);
}

double calcAGASmoothPipeTransmissionFactor(double ReynoldsNumber)
{
    bool converged = false;
    return calcAGASmoothPipeTransmissionFactor(ReynoldsNumber, converged);
}

double calcCompressibleFlow(TMethodOfCalculationCompressible Equation, GAS_PIPE_ARGS)
{
    return equationFlow(Equation, GAS_PIPE_VALUES);
}

double calcCompressibleFlowWithZ(TMethodOfCalculationCompressible Equation, TZCompressibilityModel ZModel,
                                 GAS_PIPE_ARGS)
{
    // CNGA takes Z at the pipe's average pressure, the other models at P1.
    const double atPressure = ZModel == CNGAModel ? calcAveragePressure(P1, P2, A) : P1;
    const double z = calcCompressibilityZ(ZModel, atPressure, T, RhoRef, PRef, T, Z);
    return equationFlow(Equation, Tb, Pb, E, P1, P2, A, L, D, e, f, RhoRef, PRef, T, Mu, z);
}

// P2 carries the target flow here, and the result is the drop below the known inlet.
double solvePressureDropKnownInlet(TMethodOfCalculationCompressible Equation, GAS_PIPE_ARGS, bool &Converged)
{
    return dropKnownInlet(Equation, GAS_PIPE_VALUES, Converged);
}

double solvePressureDropKnownInlet(TMethodOfCalculationCompressible Equation, GAS_PIPE_ARGS)
{
    bool converged = false;
    return dropKnownInlet(Equation, GAS_PIPE_VALUES, converged);
}

double solvePressureDropKnownOutlet(TMethodOfCalculationCompressible Equation, GAS_PIPE_ARGS, bool &Converged)
{
    return dropKnownOutlet(Equation, GAS_PIPE_VALUES, Converged);
}

double solvePressureDropKnownOutlet(TMethodOfCalculationCompressible Equation, GAS_PIPE_ARGS)
{
    bool converged = false;
    return dropKnownOutlet(Equation, GAS_PIPE_VALUES, converged);
}

double calcPressureDropKnownInlet(TMethodOfCalculationCompressible Equation, TZCompressibilityModel ZModel,
                                  GAS_PIPE_ARGS, bool &Converged)
{
    // P1 is the known inlet pressure, P2 the target flow, Z the user's factor.
    double z = calcCompressibilityZ(ZModel, P1, T, RhoRef, PRef, T, Z);
    double drop = dropKnownInlet(Equation, Tb, Pb, E, P1, P2, A, L, D, e, f, RhoRef, PRef, T, Mu, z, Converged);
    // For CNGA three refinements re-evaluate Z at the average of the inlet and the inlet minus the
    // latest drop, then solve again; Converged reflects the last solve.
    if (ZModel == CNGAModel)
        for (int i = 0; i < 3; ++i) {
            z = calcCompressibilityZ(ZModel, calcAveragePressure(P1, P1 - drop, A), T, RhoRef, PRef, T, Z);
            drop = dropKnownInlet(Equation, Tb, Pb, E, P1, P2, A, L, D, e, f, RhoRef, PRef, T, Mu, z, Converged);
        }
    return drop;
}

double calcPressureDropKnownInlet(TMethodOfCalculationCompressible Equation, TZCompressibilityModel ZModel,
                                  GAS_PIPE_ARGS)
{
    bool converged = false;
    return calcPressureDropKnownInlet(Equation, ZModel, GAS_PIPE_VALUES, converged);
}

double calcPressureDropKnownOutlet(TMethodOfCalculationCompressible Equation, TZCompressibilityModel ZModel,
                                   GAS_PIPE_ARGS, bool &Converged)
{
    // P1 is the known outlet pressure, P2 the target flow, Z the user's factor.
    double z = calcCompressibilityZ(ZModel, P1, T, RhoRef, PRef, T, Z);
    double drop = dropKnownOutlet(Equation, Tb, Pb, E, P1, P2, A, L, D, e, f, RhoRef, PRef, T, Mu, z, Converged);
    if (ZModel == CNGAModel)
        for (int i = 0; i < 3; ++i) {
            // The average pressure here is of the outlet and the outlet plus the latest drop.
            z = calcCompressibilityZ(ZModel, calcAveragePressure(P1, P1 + drop, A), T, RhoRef, PRef, T, Z);
            drop = dropKnownOutlet(Equation, Tb, Pb, E, P1, P2, A, L, D, e, f, RhoRef, PRef, T, Mu, z, Converged);
        }
    return drop;
}

double calcPressureDropKnownOutlet(TMethodOfCalculationCompressible Equation, TZCompressibilityModel ZModel,
                                   GAS_PIPE_ARGS)
{
    bool converged = false;
    return calcPressureDropKnownOutlet(Equation, ZModel, GAS_PIPE_VALUES, converged);
}

// An unknown model gives Z = 1, as the ideal gas law does.
double calcCompressibilityZ(TZCompressibilityModel ZModel, double Pressure_Bar_g, double T, double RhoRef,
                            double PRef, double ReferenceTemperature_K, double UserZ)
{
    switch (ZModel) {
    case IdealGasLawModel: return 1.0;
    case CustomZModel: return UserZ;
    case CNGAModel:
        return finiteOr(calcCNGACompressibilityForGas(Pressure_Bar_g, T, RhoRef, PRef, ReferenceTemperature_K), 1.0);
    }
    return 1.0;
}

double calcCNGACompressibilityForGas(double Pressure_Bar_g, double T, double RhoRef, double PRef,
                                     double ReferenceTemperature_K)
{
    return calcCNGACompressibility(Pressure_Bar_g, T, calcGasSpecificGravity(RhoRef, PRef, ReferenceTemperature_K));
}

double calcCNGACompressibility(double Pressure_Bar_g, double T, double SpecificGravity)
{
    try {
        // Gauge to gauge: the atmosphere and density play no part.
        const LD p_psig = convertPressure(unt_Bar_G, unt_Psi_G, Pressure_Bar_g, AirReferencePressure_Bar_a, 1.0);
        const LD t_R = convertUnit(unt_degrees_K, unt_degrees_F, T) + 459.67L;
        // d = 1 + p * 344400 * 10^(1.785*G) / T^3.825 with p in psig and T in degrees Rankine; Z
        // is 1/d.
        const LD d = 1.0L + p_psig * 344400.0L * std::pow(10.0L, 1.785L * SpecificGravity) / std::pow(t_R, 3.825L);
        if (p_psig > 100 && d != 0)
            return finiteOr(1.0L / d, 1.0);
        return 1.0;
    } catch (const std::exception &) {
        return 1.0;
    }
}

// The gas density is moved to the air reference conditions and divided by the air density there;
// RhoRef of zero gives 1.
double calcGasSpecificGravity(double RhoRef, double PRef, double TRef)
{
    if (RhoRef == 0)
        return 1.0;
    return static_cast<double>(
        static_cast<LD>(calcGasDensity(RhoRef, PRef, TRef, AirReferencePressure_Bar_a, 0.0, AirReferenceTemperature_K)) /
        AirDensity_kg_m3);
}

double calcMolecularWeight(double Density_kgm3, double Pressure_Bar_g, double T, double A)
{
    const LD absolute = static_cast<LD>(Pressure_Bar_g) + A;
    if (!(absolute > 0))
        return 0.0;
    // M = rho * R * T / p with p in Pa absolute; a non-positive absolute pressure gives 0.
    return static_cast<double>(Density_kgm3 * UniversalGasConstant_J_kmolK * T / (absolute * 100000.0L));
}

double calcSpecificGasConstant(double MolecularWeight)
{
    return static_cast<double>(UniversalGasConstant_J_kmolK / static_cast<LD>(MolecularWeight));
}

// Derives a molecular weight from the reference state and applies the ideal gas law at the new
// absolute pressure and temperature T.
double calcGasDensity(double RhoRef, double PRef, double TRef, double A, double Pressure_Bar_g, double T)
{
    const LD refAbsolute = static_cast<LD>(PRef) + A;
    const LD newAbsolute = static_cast<LD>(Pressure_Bar_g) + A;
    // Without a positive reference pressure there is no density to scale.
    if (!(refAbsolute > 0))
        return 0.0;
    // A non-positive new pressure scales the reference density to 0.1 bar absolute.
    if (!(newAbsolute > 0))
        return static_cast<double>(RhoRef * 0.1L / refAbsolute);
    const double m = calcMolecularWeight(RhoRef, PRef, TRef, A);
    const LD rs = m > 0 ? UniversalGasConstant_J_kmolK / static_cast<LD>(m) : 0.0L;
    if (rs > 0 && T > 0)
        return static_cast<double>(newAbsolute * 100000.0L / (rs * T));
    return 0.0;
}

// rho = RhoRef * p/pRef / Z with both pressures absolute; temperature plays no part. With RhoRef
// 0.8 at PRef 0, A 1 and Z 1, 4 bar gauge gives 4.0.
double calcGasDensityAtPressure(double RhoRef, double PRef, double Z, double Pressure_Bar_g, double A)
{
    const LD refAbsolute = static_cast<LD>(PRef) + A;
    if (!(refAbsolute > 0))
        return 0.0;
    const LD absolute = static_cast<LD>(Pressure_Bar_g) + A;
    if (!(absolute > 0) || !(Z > 0))
        return static_cast<double>(RhoRef * 0.1L / refAbsolute);
    return static_cast<double>(RhoRef * absolute / refAbsolute / Z);
}

double calcAveragePressure(double P1, double P2, double A)
{
    const LD a1 = static_cast<LD>(P1) + A, a2 = static_cast<LD>(P2) + A;
    if (!(a1 + a2 > 0))
        return -A;
    // With absolute ends 5 and 3 the mean is 2/3 * (8 - 15/8) = 4.083 bar absolute, and A is taken
    // off again for gauge.
    return static_cast<double>(2.0L / 3.0L * (a1 + a2 - a1 * a2 / (a1 + a2)) - A);
}

double calcElevationPressureChange(TMethodOfSolution Method, double StartElevation_m, double EndElevation_m,
                                   double StartPressure_Bar_g, double EndPressure_Bar_g, double A, double RhoRef,
                                   double PRef, double Z)
{
    // A column of gas weighs what the gas in the pipe weighs: at the pipe's
    // average pressure, under either gas method.
    const bool gas = Method == CompressibleNodeAdjust || Method == CompressibleFlowAdjust;
    // Only the two gas methods scale density to the average pressure; the others use RhoRef as it
    // stands.
    const double rho = gas ? calcGasDensityAtPressure(RhoRef, PRef, Z,
                                                      calcAveragePressure(StartPressure_Bar_g, EndPressure_Bar_g, A), A)
                           : RhoRef;
    return fluidHeadToBar(EndElevation_m - StartElevation_m, rho);
}

double calcGasFittingHeadLoss(double MassFlow_kgs, double D, double K, double RhoRef, double PRef, double Z,
                              double Pressure_Bar_g, double A)
{
    const double rho = calcGasDensityAtPressure(RhoRef, PRef, Z, Pressure_Bar_g, A);
    const LD v = calcVelocityFromMassFlow(MassFlow_kgs, rho, D);
    // The head K*v^2/2g in the gas is scaled by rho/RhoRef into metres of a fluid of the reference
    // density.
    return finiteOr(K * v * v / TwoGravity_ms2 * rho / RhoRef, 0.0);
}

double calcGasFittingPressureLoss(double MassFlow_kgs, double D, double K, double RhoRef, double PRef, double Z,
                                  double Pressure_Bar_g, double A)
{
    try {
        // Converts that head to bar using RhoRef; a conversion that throws gives zero loss.
        return convertPressure(unt_m_hd_fluid, unt_Bar_G,
                               calcGasFittingHeadLoss(MassFlow_kgs, D, K, RhoRef, PRef, Z, Pressure_Bar_g, A), A,
                               RhoRef);
    } catch (const std::exception &) {
        return 0.0;
    }
}

double calcGasFittingPressureLossDerivative(double MassFlow_kgs, double D, double K, double RhoRef, double PRef,
                                            double Z, double Pressure_Bar_g, double A)
{
    const double high = calcGasFittingPressureLoss(1.001 * MassFlow_kgs, D, K, RhoRef, PRef, Z, Pressure_Bar_g, A);
    const double low = calcGasFittingPressureLoss(0.999 * MassFlow_kgs, D, K, RhoRef, PRef, Z, Pressure_Bar_g, A);
    const LD dp = static_cast<LD>(high) - low;
    // Central difference at ±0.1%: dq = 1.002m - 0.998m = 0.002m, so zero flow gives a derivative
    // of 0.
    const LD dq = 0.002L * MassFlow_kgs;
    if (dp == 0 || dq == 0)
        return 0.0;
    return finiteOr(dp / dq, 0.0);
}

double calcSonicVelocity(double SpecificHeatRatio, double Pressure_Bar_g, double Density_kgm3, double A)
{
    const LD absolute = static_cast<LD>(Pressure_Bar_g) + A;
    if (!(absolute > 0) || !(Density_kgm3 > 0))
        return 0.0;
    // c = sqrt(k * p / rho) with p in Pa absolute; a non-positive pressure or density gives 0.
    return finiteOr(std::sqrt(SpecificHeatRatio * absolute * 100000.0L / Density_kgm3), 0.0);
}

double calcCriticalPressureRatio(double SpecificHeatRatio)
{
    const LD k = SpecificHeatRatio;
    if (!(k > 1))
        return 0.5;
    // For k = 1.4 the ratio is (2/2.4)^3.5, about 0.528; k of 1 or less gives 0.5.
    return finiteOr(std::pow(2.0L / (k + 1.0L), k / (k - 1.0L)), 0.5);
}

#undef GAS_PIPE_ARGS
#undef GAS_PIPE_VALUES

} // namespace tessaran
