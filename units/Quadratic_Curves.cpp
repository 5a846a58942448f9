/*
 * Holds a piecewise-quadratic curve through up to MaxCurvePoints points, stored from index 1.
 * Curve n passes through points n, n+1 and n+2, and its coefficients sit at index n in constant,
 * linear, quadratic order. InsertCurvePoint and RemoveCurvePoint only move points and counts;
 * coefficients are refit only by CalculateCurveCoeffs, which Load also calls. The evaluators
 * choose a curve with GetCurveNumber, or search the curves for a Y through SolveQuadratic. point()
 * and coeffs() return a shared zero value for out-of-range indexes, so lookups outside the data
 * read zeros instead of failing.
 */
#include "units/Quadratic_Curves.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessaran {

// Solves [x², x, 1]·[c2, c1, c0] = y by elimination and back substitution. Example with (0,1),
// (1,2), (2,5): row 3 becomes the pivot, row 2 becomes [0, -2, -3, -3], c0 = 1, c1 = 0, c2 = (5 -
// 1)/4 = 1, giving {1, 0, 1}, that is y = x² + 1.
void calcQuadraticPumpCoefficents(double x1, double y1, double x2, double y2, double x3, double y3,
                                  TCurveCoefficents &Coeffs)
{
    using Row = std::array<double, 4>;
    std::array<Row, 3> m = {Row{x1 * x1, x1, 1.0, y1}, Row{x2 * x2, x2, 1.0, y2}, Row{x3 * x3, x3, 1.0, y3}};
    // An overflow or an invalid operation anywhere makes the points unusable.
    const auto checkFinite = [&m] {
        for (const Row &row : m)
            for (const double v : row)
                if (!std::isfinite(v))
                    throw ECalculations("TR4_Calculations.calcQuadraticPumpCoefficents Failed: Pump Points are not valid.");
    };
    checkFinite();

    // First pivot: each row is compared with the one before it.
    int pivot = 0;
    if (std::fabs(m[1][0]) > std::fabs(m[0][0]))
        pivot = 1;
    if (std::fabs(m[2][0]) > std::fabs(m[1][0]))
        pivot = 2;
    std::swap(m[0], m[pivot]);
    for (int i = 1; i <= 2; ++i) {
        if (m[i][0] == 0.0)
            continue;
        const double f = m[0][0] / m[i][0];
        for (int j = 0; j < 4; ++j)
            m[i][j] = m[0][j] - f * m[i][j];
    }
    checkFinite();
    if (std::fabs(m[1][1]) < std::fabs(m[2][1]))
        std::swap(m[1], m[2]);
    if (m[2][1] != 0.0) {
        const double f = m[1][1] / m[2][1];
        m[2][2] = m[1][2] - f * m[2][2];
        m[2][3] = m[1][3] - f * m[2][3];
    }
    checkFinite();
    // A zero on the diagonal gives a coefficient of 0 instead of a division by zero.
    const double c0 = m[2][2] != 0.0 ? m[2][3] / m[2][2] : 0.0;
    const double c1 = m[1][1] != 0.0 ? (m[1][3] - m[1][2] * c0) / m[1][1] : 0.0;
    const double c2 = m[0][0] != 0.0 ? (m[0][3] - m[0][2] * c0 - m[0][1] * c1) / m[0][0] : 0.0;
    if (!std::isfinite(c0) || !std::isfinite(c1) || !std::isfinite(c2))
        throw ECalculations("TR4_Calculations.calcQuadraticPumpCoefficents Failed: Pump Points are not valid.");
    Coeffs = {c0, c1, c2};
}

// Roots of a2·x² + a1·x + a0 = 0. Writing !(d >= 0) also catches a NaN discriminant; in that case,
// and when a2 is 0, the roots are left unchanged.
void SolveQuadratic(double a2, double a1, double a0, double &Root1, double &Root2, bool &Found)
{
    const double d = a1 * a1 - 4.0 * a2 * a0;
    if (!(d >= 0.0) || a2 == 0.0) {
        Found = false;
        return;
    }
    // root1 = (√D − a1) ÷ 2a2, root2 = (−a1 − √D) ÷ 2a2, each taken in the
    // form that does not subtract nearly equal numbers.
    const double s = std::sqrt(d);
    double r1, r2;
    // Example with a2 = 1, a1 = -3, a0 = 2: d = 1, q = 4, so r1 = 4/2 = 2 and r2 = 4/4 = 1. With
    // a2 > 0, Root1 ≥ Root2. In this branch q is 0 only when a1 and a0 are both 0, and then both
    // roots are 0.
    if (a1 >= 0.0) {
        const double q = -a1 - s;
        r2 = q / (2.0 * a2);
        r1 = q != 0.0 ? 2.0 * a0 / q : 0.0;
    } else {
        const double q = -a1 + s;
        r1 = q / (2.0 * a2);
        r2 = 2.0 * a0 / q;
    }
    if (!std::isfinite(r1) || !std::isfinite(r2)) {
        Root1 = Root2 = 0.0;
        Found = false;
        return;
    }
    Root1 = r1;
    Root2 = r2;
    Found = true;
}

TQuadraticCurves::TQuadraticCurves(int NumberOfCurvePoints)
{
    // Points use indexes 1..MaxCurvePoints, with slot 0 unused. The coefficient array holds curves
    // 1..MaxCurvePoints-2: for 10 points, sizes 11 and 9.
    MaxCurvePoints = std::max(0, NumberOfCurvePoints);
    CurvePoints = TOnDemandArray<TCurvePoint>(static_cast<std::size_t>(MaxCurvePoints) + 1);
    QuadraticCurvesSet.QuadraticCurvesCoeffs =
        TOnDemandArray<TCurveCoefficents>(static_cast<std::size_t>(std::max(1, MaxCurvePoints - 1)));
}

void TQuadraticCurves::Clear()
{
    PointsCount = 0;
    QuadraticCurvesSet.QuadraticCurvesCount = 0;
    CurvePoints.Release();
    QuadraticCurvesSet.QuadraticCurvesCoeffs.Release();
}

void TQuadraticCurves::CopyCurve(const TQuadraticCurves &TheCurve)
{
    // Without this guard, Clear would release the very arrays about to be copied.
    if (&TheCurve == this)
        return;
    Clear();
    const auto &points = TheCurve.CurvePoints;
    if (points.Made())
        for (std::size_t i = 0, n = std::min(CurvePoints.size(), points.size()); i < n; ++i)
            CurvePoints[i] = points[i];
    auto &mine = QuadraticCurvesSet.QuadraticCurvesCoeffs;
    const auto &theirs = TheCurve.QuadraticCurvesSet.QuadraticCurvesCoeffs;
    if (theirs.Made())
        for (std::size_t i = 0, n = std::min(mine.size(), theirs.size()); i < n; ++i)
            mine[i] = theirs[i];
    // Only as many entries as both arrays hold are copied, and the counts are clamped to this
    // curve's own capacity.
    PointsCount = std::clamp(TheCurve.PointsCount, 0, MaxCurvePoints);
    QuadraticCurvesSet.QuadraticCurvesCount =
        std::clamp(TheCurve.QuadraticCurvesSet.QuadraticCurvesCount, 0, std::max(0, MaxCurvePoints - 2));
}

void TQuadraticCurves::InsertCurvePoint(int &ThePointNum, double X, double Y)
{
    // A full curve has no place for another point.
    if (PointsCount >= MaxCurvePoints)
        return;
    for (int i = 1; i < PointsCount; ++i) {
        if (CurvePoints[static_cast<std::size_t>(i)].X < X && X < CurvePoints[static_cast<std::size_t>(i) + 1].X) {
            for (int j = PointsCount; j > i; --j)
                CurvePoints[static_cast<std::size_t>(j) + 1] = CurvePoints[static_cast<std::size_t>(j)];
            CurvePoints[static_cast<std::size_t>(i) + 1] = {X, Y};
            ThePointNum = i + 1;
            ++PointsCount;
            QuadraticCurvesSet.QuadraticCurvesCount = std::max(0, PointsCount - 2);
            return;
        }
    }
}

void TQuadraticCurves::RemoveCurvePoint(int ThePointNum)
{
    if (ThePointNum < 1 || ThePointNum > PointsCount)
        return;
    for (int j = ThePointNum; j < PointsCount; ++j)
        CurvePoints[static_cast<std::size_t>(j)] = CurvePoints[static_cast<std::size_t>(j) + 1];
    // The freed last slot is zeroed so it no longer repeats the moved point.
    CurvePoints[static_cast<std::size_t>(PointsCount)] = TCurvePoint{};
    --PointsCount;
    QuadraticCurvesSet.QuadraticCurvesCount = std::max(0, PointsCount - 2);
}

void TQuadraticCurves::CalculateIndividualCurveCoeffs(int CurveNumber, bool &solved)
{
    auto &all = QuadraticCurvesSet.QuadraticCurvesCoeffs;
    // All three points of the curve must lie within the point slots. A failed fit leaves zero
    // coefficients.
    if (CurveNumber < 1 || CurveNumber + 2 > MaxCurvePoints ||
        static_cast<std::size_t>(CurveNumber) >= all.size()) {
        solved = false;
        return;
    }
    TCurveCoefficents &c = all[static_cast<std::size_t>(CurveNumber)];
    const TCurvePoint &p1 = point(CurveNumber), &p2 = point(CurveNumber + 1), &p3 = point(CurveNumber + 2);
    try {
        calcQuadraticPumpCoefficents(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, c);
        solved = true;
    } catch (const ECalculations &) {
        c = TCurveCoefficents{};
        solved = false;
    }
}

void TQuadraticCurves::CalculateCurveCoeffs(int ThePointsCount, bool &solved)
{
    PointsCount = std::clamp(ThePointsCount, 0, MaxCurvePoints);
    // Every curve is fitted even after one fails, and solved reports whether all of them
    // succeeded. With fewer than three points the coefficient array is released.
    if (PointsCount >= 3) {
        QuadraticCurvesSet.QuadraticCurvesCount = PointsCount - 2;
        bool all = true;
        for (int n = 1; n <= PointsCount - 2; ++n) {
            bool one = false;
            CalculateIndividualCurveCoeffs(n, one);
            all = all && one;
        }
        solved = all;
    } else {
        QuadraticCurvesSet.QuadraticCurvesCount = 0;
        QuadraticCurvesSet.QuadraticCurvesCoeffs.Release();
    }
}

const TCurveCoefficents &TQuadraticCurves::coeffs(int curve) const
{
    // A shared zero value lets callers keep a reference without checking the index; index 0 gets
    // it too.
    static const TCurveCoefficents none{};
    const auto &all = QuadraticCurvesSet.QuadraticCurvesCoeffs;
    if (curve < 1 || static_cast<std::size_t>(curve) >= all.size())
        return none;
    return all[static_cast<std::size_t>(curve)];
}

const TCurvePoint &TQuadraticCurves::point(int n) const
{
    static const TCurvePoint none{};
    if (n < 1 || static_cast<std::size_t>(n) >= CurvePoints.size())
        return none;
    return CurvePoints[static_cast<std::size_t>(n)];
}

int TQuadraticCurves::GetCurveNumber(double x) const
{
    const int n = PointsCount;
    int found = 0;
    // Handles points in descending X, where the first X is larger than the last, as well as
    // ascending X. An x beyond the first point is clamped onto it.
    if (n > 2 && point(1).X > point(n).X) {
        if (x >= point(1).X)
            x = point(1).X;
        for (int i = 1; i < n && found == 0; ++i)
            if (point(i + 1).X < x && x <= point(i).X)
                found = i;
    } else {
        if (x <= point(1).X)
            x = point(1).X;
        for (int i = 1; i < n && found == 0; ++i)
            if (point(i).X <= x && x < point(i + 1).X)
                found = i;
    }
    // The last curve covers the last two segments, so a later segment, or an x past the last
    // point, maps to curve n-2. Example with X values 1, 3, 5, 7: x = 6 gives 2 and x = 2 gives 1.
    if (found == 0 || found > n - 2)
        found = n - 2;
    return std::max(1, found);
}

double TQuadraticCurves::CalculateY(double X) const
{
    const TCurveCoefficents &c = coeffs(GetCurveNumber(X));
    return c[0] + c[1] * X + c[2] * X * X;
}

double TQuadraticCurves::CalculateDifferentialDYDX(double X) const
{
    const TCurveCoefficents &c = coeffs(GetCurveNumber(X));
    return c[1] + 2.0 * c[2] * X;
}

double TQuadraticCurves::CalculateYfromStraightLine(double X) const
{
    int k = GetCurveNumber(X);
    // The straight-line value uses the segment, not the curve, so from the second-to-last point
    // onward the last segment is used and it extrapolates past the end. Example with (1,0), (3,4),
    // (5,8) and X = 4: k = 2, giving 4 + 4·1/2 = 6.
    if (X >= point(PointsCount - 1).X)
        k = PointsCount - 1;
    const TCurvePoint &a = point(k), &b = point(k + 1);
    if (std::fabs(b.X - a.X) <= 1e-11)
        return 0.0;
    return a.Y + (b.Y - a.Y) * (X - a.X) / (b.X - a.X);
}

// The x values at which curve n reaches Y. An exactly straight segment has
// one root, which the quadratic formula cannot give.
bool TQuadraticCurves::curveRoots(int curve, double Y, double &root1, double &root2) const
{
    const TCurveCoefficents &c = coeffs(curve);
    // A flat curve (c2 and c1 both 0) has no single x for a given Y.
    if (c[2] == 0.0) {
        if (c[1] == 0.0)
            return false;
        root1 = root2 = (Y - c[0]) / c[1];
        return std::isfinite(root1);
    }
    bool found = false;
    SolveQuadratic(c[2], c[1], c[0] - Y, root1, root2, found);
    return found;
}

double TQuadraticCurves::CalculateX(double Y) const
{
    const int curves = QuadraticCurvesSet.QuadraticCurvesCount;
    for (int n = 1; n <= curves; ++n) {
        double r1 = 0.0, r2 = 0.0;
        if (!curveRoots(n, Y, r1, r2))
            continue;
        // Each root is accepted only within its own curve's span, with 1e-6 slack; the last curve
        // reaches to the last point. Of two roots in range the smaller is taken, and no root
        // anywhere gives 0.
        const double low = point(n).X - 1e-6;
        const double high = (n == curves ? point(PointsCount).X : point(n + 1).X) + 1e-6;
        const bool in1 = low <= r1 && r1 <= high;
        const bool in2 = low <= r2 && r2 <= high;
        if (in1 && in2)
            return std::min(r1, r2);
        if (in1)
            return r1;
        if (in2)
            return r2;
    }
    return 0.0;
}

double TQuadraticCurves::CalculateXBackwardsFromEndOfCurve(double Y, double XPercentAllowedAfterEndOfCurvePoints) const
{
    const int curves = QuadraticCurvesSet.QuadraticCurvesCount;
    for (int n = curves; n >= 1; --n) {
        double r1 = 0.0, r2 = 0.0;
        if (!curveRoots(n, Y, r1, r2))
            continue;
        const double low = point(n).X - 1e-6;
        double high;
        if (n == curves) {
            const double last = point(PointsCount).X;
            // The last curve may be followed past its last point by a percentage of that X: for a
            // last X of 100 and 10 percent, up to 110. Of two roots in range the larger is taken.
            high = last + last * XPercentAllowedAfterEndOfCurvePoints / 100.0 + 1e-6;
        } else {
            high = point(n + 1).X + 1e-6;
        }
        double result = 0.0;
        bool answered = false;
        if (low <= r1 && r1 <= high) {
            result = r1;
            answered = true;
        }
        if (low <= r2 && r2 <= high) {
            if (r2 > result)
                result = r2;
            answered = true;
        }
        if (answered)
            return result;
    }
    return 0.0;
}

void TQuadraticCurves::CalculateXAtMaxY(double &X, double &MaxY, double FromX1, double ToX1) const
{
    double bestX = 0.0, bestY = 0.0;
    const int curves = QuadraticCurvesSet.QuadraticCurvesCount;
    for (int n = 1; n <= curves; ++n) {
        const TCurveCoefficents &c = coeffs(n);
        if (c[2] == 0.0)
            continue;
        // The vertex counts whether it is a maximum or a minimum; only its Y decides. Each vertex
        // must lie inside its own curve's span and within [FromX1, ToX1].
        const double v = -c[1] / (2.0 * c[2]);
        const bool inCurve = n == curves ? point(n).X <= v && v <= point(PointsCount).X
                                         : point(n).X <= v && v < point(n + 1).X;
        if (!inCurve || v < FromX1 || v > ToX1)
            continue;
        const double y = c[0] + c[1] * v + c[2] * v * v;
        if (y > bestY) {
            bestY = y;
            bestX = v;
        }
    }
    // Stored points in the window compete too. The best value starts at (0, 0), so if every Y is
    // at or below 0 the result is X 0 and MaxY 0.
    for (int i = 1; i <= PointsCount; ++i) {
        const TCurvePoint &p = point(i);
        if (FromX1 <= p.X && p.X <= ToX1 && p.Y > bestY) {
            bestY = p.Y;
            bestX = p.X;
        }
    }
    X = bestX;
    MaxY = bestY;
}

void TQuadraticCurves::Save(TStream &stream, const std::string &) const
{
    // Every slot up to MaxCurvePoints is written, used or not, so Load needs the same
    // MaxCurvePoints to read the data back.
    for (int i = 1; i <= MaxCurvePoints; ++i) {
        stream.WriteDouble(point(i).X);
        stream.WriteDouble(point(i).Y);
    }
    stream.WriteInt32(PointsCount);
}

void TQuadraticCurves::Load(TStream &stream, const std::string &)
{
    // Points are read into a separate array and only put in place once the count has been checked.
    // On a read error or a count outside 0..MaxCurvePoints, the curve is cleared and the error
    // passed on.
    TOnDemandArray<TCurvePoint> points(CurvePoints.size());
    std::int32_t count = 0;
    try {
        for (int i = 1; i <= MaxCurvePoints; ++i) {
            points[static_cast<std::size_t>(i)].X = stream.ReadDouble();
            points[static_cast<std::size_t>(i)].Y = stream.ReadDouble();
        }
        count = stream.ReadInt32();
    } catch (...) {
        Clear();
        throw;
    }
    if (count < 0 || count > MaxCurvePoints) {
        Clear();
        throw EStreamError("TQuadraticCurves.Load Failed: Points count is not valid.");
    }
    CurvePoints = std::move(points);
    bool solved = false;
    // The fit result is not passed on to the caller.
    CalculateCurveCoeffs(count, solved);
}

} // namespace tessaran
