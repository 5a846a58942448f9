/*
 * Tests the piecewise quadratic curves that pass through a list of points: the three-point fit,
 * the quadratic root solver, evaluation and extrapolation with the curve chosen by x, inversion of
 * y to x from either end, the highest point in a range, reporting of failed fits, point insertion
 * and removal, the point stream format and copies. Most tests build a curve with curveThrough,
 * which fills CurvePoints from index 1 and fits it, then check TQuadraticCurves against
 * hand-worked values.
 */
#include "units/Quadratic_Curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

using namespace tessaran;

namespace {

// Points go into the 1-based slots 1..n, which fit because a curve made with capacity N holds N+1
// slots; every test built this way expects the fit to succeed.
TQuadraticCurves curveThrough(const std::vector<TCurvePoint> &points, int capacity = 10)
{
    TQuadraticCurves curve(capacity);
    for (std::size_t i = 0; i < points.size(); ++i)
        curve.CurvePoints[i + 1] = points[i];
    bool solved = false;
    curve.CalculateCurveCoeffs(static_cast<int>(points.size()), solved);
    EXPECT_TRUE(solved);
    return curve;
}

// Coefficients are stored constant first, so a fit through this parabola must give c[0]=1, c[1]=2,
// c[2]=3.
double parabola(double x) { return 1.0 + 2.0 * x + 3.0 * x * x; }

// A falling head curve: every segment a different quadratic.
const std::vector<TCurvePoint> fallingHead = {{0, 50}, {10, 49}, {20, 45}, {30, 37}, {40, 24}};

} // namespace

TEST(QuadraticFit, RecoversTheCoefficientsWhateverThePointOrder)
{
    // Ascending, descending, mixed and negative x orders, so the fit must not depend on the points
    // being sorted.
    const double orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}, {-3, 0.5, 4}, {4, -3, 0.5}, {-1, -2, -5}};
    for (const auto &x : orders) {
        TCurveCoefficents c{};
        calcQuadraticPumpCoefficents(x[0], parabola(x[0]), x[1], parabola(x[1]), x[2], parabola(x[2]), c);
        EXPECT_NEAR(c[0], 1.0, 1e-12) << x[0] << " " << x[1] << " " << x[2];
        EXPECT_NEAR(c[1], 2.0, 1e-12);
        EXPECT_NEAR(c[2], 3.0, 1e-12);
    }
}

TEST(QuadraticFit, SingularPointsGiveZeroCoefficientsAndBrokenArithmeticRaises)
{
    TCurveCoefficents c{};
    // Two points share x=1, so no parabola fits; the fit gives a zero constant term and finite
    // other terms rather than throwing.
    ASSERT_NO_THROW(calcQuadraticPumpCoefficents(1, 1, 1, 2, 2, 3, c));
    EXPECT_EQ(c[0], 0.0);
    EXPECT_TRUE(std::isfinite(c[1]) && std::isfinite(c[2]));

    // Squaring an x of 1e200 goes beyond the double range, and that must surface as ECalculations.
    EXPECT_THROW(calcQuadraticPumpCoefficents(1e200, 1, 2, 3, 4, 5, c), ECalculations);
}

TEST(QuadraticRoots, GivesBothRootsAndNoneWithoutRealOnes)
{
    double r1 = 7, r2 = 7;
    bool found = false;
    // With a>0 the larger root comes back in r1 (2, then 1 in r2); flipping every sign, as on the
    // next call, swaps which root lands in r1.
    SolveQuadratic(1, -3, 2, r1, r2, found); // (x - 1)(x - 2)
    ASSERT_TRUE(found);
    EXPECT_DOUBLE_EQ(r1, 2.0);
    EXPECT_DOUBLE_EQ(r2, 1.0);
    SolveQuadratic(-1, 3, -2, r1, r2, found); // same roots, the other way up
    EXPECT_DOUBLE_EQ(r1, 1.0);
    EXPECT_DOUBLE_EQ(r2, 2.0);
    // Tiny quadratic term: the small root keeps its accuracy.
    SolveQuadratic(1e-12, 1, -1, r1, r2, found);
    // The root of 1e-12x² + x - 1 is 1 - 1e-12 to first order, and must be found to within 1e-15.
    EXPECT_NEAR(r1, 1.0 - 1e-12, 1e-15); // x = 1 - 1e-12 to first order
    // Set to 7 so the next checks can show that a call without real roots leaves the outputs
    // alone.
    r1 = r2 = 7;
    SolveQuadratic(1, 0, 1, r1, r2, found);
    EXPECT_FALSE(found);
    // With a=0 there is no quadratic, and the solver reports no root even though the linear
    // equation has one.
    SolveQuadratic(0, 1, 1, r1, r2, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(r1, 7.0);
}

TEST(QuadraticCurves, EvaluatesAndExtrapolatesWithTheServingCurve)
{
    const TQuadraticCurves curve = curveThrough(fallingHead);
    // Five points give three curves.
    EXPECT_EQ(curve.QuadraticCurvesSet.QuadraticCurvesCount, 3);
    for (const auto &p : fallingHead)
        EXPECT_NEAR(curve.CalculateY(p.X), p.Y, 1e-9);
    const auto &c = curve.QuadraticCurvesSet.QuadraticCurvesCoeffs;
    const auto eval = [](const TCurveCoefficents &k, double x) { return k[0] + k[1] * x + k[2] * x * x; };
    // Outside the points the end curves are extended: x=-5 uses curve 1 and x=55 uses curve 3.
    EXPECT_DOUBLE_EQ(curve.CalculateY(-5), eval(c[1], -5));
    EXPECT_DOUBLE_EQ(curve.CalculateY(15), eval(c[2], 15));
    EXPECT_DOUBLE_EQ(curve.CalculateY(55), eval(c[3], 55));
    // The slope comes from the serving curve's derivative b + 2cx, here at x=15 on curve 2.
    EXPECT_DOUBLE_EQ(curve.CalculateDifferentialDYDX(15), c[2][1] + 2 * c[2][2] * 15);

    struct Case {
        double x;
        int curve;
    } increasing[] = {{-1, 1}, {0, 1}, {9.99, 1}, {10, 2}, {25, 3}, {30, 3}, {40, 3}, {99, 3}};
    for (const auto &k : increasing)
        EXPECT_EQ(curve.GetCurveNumber(k.x), k.curve) << k.x;

    const TQuadraticCurves reversed = curveThrough({{40, 24}, {30, 37}, {20, 45}, {10, 49}, {0, 50}});
    // With x falling the same rule holds in reverse: 30 belongs to curve 2 and 30.5 to curve 1.
    Case decreasing[] = {{50, 1}, {40, 1}, {30.5, 1}, {30, 2}, {29, 2}, {15, 3}, {5, 3}, {-5, 3}};
    for (const auto &k : decreasing)
        EXPECT_EQ(reversed.GetCurveNumber(k.x), k.curve) << k.x;

    struct Line {
        double x, y;
    } lines[] = {{5, 49.5}, {25, 41}, {35, 30.5}, {40, 24}, {50, 11}};
    for (const auto &l : lines)
        EXPECT_NEAR(curve.CalculateYfromStraightLine(l.x), l.y, 1e-12) << l.x;
}

TEST(QuadraticCurves, InvertsForwardsAndBackwardsOnEverySegmentKind)
{
    // Falling head: a head between two points gives the flow inside that interval.
    const TQuadraticCurves head = curveThrough(fallingHead);
    for (std::size_t i = 0; i + 1 < fallingHead.size(); ++i) {
        const double y = (fallingHead[i].Y + fallingHead[i + 1].Y) / 2;
        const double x = head.CalculateX(y);
        EXPECT_GT(x, fallingHead[i].X) << y;
        EXPECT_LT(x, fallingHead[i + 1].X) << y;
        EXPECT_NEAR(head.CalculateY(x), y, 1e-9);
        // On a falling curve each head is crossed once, so searching from the end with 0 percent
        // allowed finds the same x.
        EXPECT_NEAR(head.CalculateXBackwardsFromEndOfCurve(y, 0), x, 1e-9);
    }
    // 80 is above the highest head of 50, and an unreached y gives 0.
    EXPECT_EQ(head.CalculateX(80), 0.0); // never reached

    // A hill: forwards finds the rising side, backwards the falling side.
    const TQuadraticCurves hill = curveThrough({{0, 0}, {1, 3}, {2, 4}, {3, 3}, {4, 0}});
    EXPECT_NEAR(hill.CalculateX(3), 1.0, 1e-9);
    EXPECT_NEAR(hill.CalculateXBackwardsFromEndOfCurve(3, 0), 3.0, 1e-9);
    // Beyond the last point only within the allowed percentage.
    EXPECT_EQ(hill.CalculateXBackwardsFromEndOfCurve(-2.25, 0), 0.0);
    // y=-2.25 is reached at x=4.5, which is 0.5 past the last x of 4; that is refused at 0 percent
    // and found at 20.
    EXPECT_NEAR(hill.CalculateXBackwardsFromEndOfCurve(-2.25, 20), 4.5, 1e-9);

    // Exactly straight segments have a root too.
    const TQuadraticCurves line = curveThrough({{0, 10}, {1, 8}, {2, 6}, {3, 4}});
    // The quadratic term of this straight line is zero, and CalculateX must still find the root
    // where SolveQuadratic reports none.
    EXPECT_EQ(line.QuadraticCurvesSet.QuadraticCurvesCoeffs[1][2], 0.0);
    for (const double y : {9.0, 7.0, 5.0, 4.0}) {
        EXPECT_NEAR(line.CalculateX(y), (10 - y) / 2, 1e-12) << y;
        EXPECT_NEAR(line.CalculateXBackwardsFromEndOfCurve(y, 0), (10 - y) / 2, 1e-12) << y;
    }
}

TEST(QuadraticCurves, FindsTheHighestPointInARange)
{
    // These points lie on y = 4-(x-2)² with no point at the apex, so the full range must find the
    // vertex (2, 4) between points.
    const TQuadraticCurves hill = curveThrough({{0, 0}, {1, 3}, {2.5, 3.75}, {3, 3}, {4, 0}});
    struct Case {
        double from, to, x, y;
    } cases[] = {{0, 4, 2, 4}, {0, 1.5, 1, 3}, {2.6, 4, 3, 3}, {5, 6, 0, 0}};
    for (const auto &c : cases) {
        double x = -1, y = -1;
        hill.CalculateXAtMaxY(x, y, c.from, c.to);
        EXPECT_NEAR(x, c.x, 1e-9) << c.from << ".." << c.to;
        EXPECT_NEAR(y, c.y, 1e-9) << c.from << ".." << c.to;
    }
    const TQuadraticCurves below = curveThrough({{0, -1}, {1, -0.5}, {2, -1}});
    double x = -1, y = -1;
    // Every y here is below zero, and the result stays at (0, 0).
    below.CalculateXAtMaxY(x, y, 0, 2);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
}

TEST(QuadraticCurves, FailedFitOfAnyCurveIsReported)
{
    // The first curve cannot be fitted; the later ones can. The caller must
    // hear of the failure even though the last fit worked.
    TQuadraticCurves curve(6);
    // The 1e200 x breaks the first curve in the same way as the single fit above.
    const std::vector<TCurvePoint> points = {{1e200, 1}, {1, 2}, {2, 3}, {3, 5}, {4, 8}};
    for (std::size_t i = 0; i < points.size(); ++i)
        curve.CurvePoints[i + 1] = points[i];
    bool solved = true;
    curve.CalculateCurveCoeffs(5, solved);
    EXPECT_FALSE(solved);
    // The coefficients of the failed curve are cleared.
    EXPECT_EQ(curve.QuadraticCurvesSet.QuadraticCurvesCoeffs[1], (TCurveCoefficents{0, 0, 0}));
    bool one = false;
    curve.CalculateIndividualCurveCoeffs(3, one);
    EXPECT_TRUE(one);

    // Fewer than three points: no curves, coefficients cleared.
    curve.CalculateCurveCoeffs(2, solved);
    EXPECT_EQ(curve.QuadraticCurvesSet.QuadraticCurvesCount, 0);
    EXPECT_EQ(curve.QuadraticCurvesSet.QuadraticCurvesCoeffs[3], (TCurveCoefficents{0, 0, 0}));
}

TEST(QuadraticCurves, InsertsAndRemovesPoints)
{
    // Capacity 6, so one more point fills the curve later.
    TQuadraticCurves curve = curveThrough({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, 6);
    // Indices are 1-based: this removes x=2, shifts the later points down, clears the freed last
    // slot and leaves two curves.
    curve.RemoveCurvePoint(2);
    EXPECT_EQ(curve.PointsCount, 4);
    EXPECT_EQ(curve.QuadraticCurvesSet.QuadraticCurvesCount, 2);
    const double xs[] = {1, 3, 4, 5};
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(curve.CurvePoints[static_cast<std::size_t>(i)].X, xs[i - 1]);
    EXPECT_EQ(curve.CurvePoints[5].X, 0.0);
    EXPECT_EQ(curve.CurvePoints[5].Y, 0.0);

    int at = -1;
    // A point is taken only strictly inside the x range and never on an existing x; the refused
    // calls leave at unchanged.
    curve.InsertCurvePoint(at, 3, 9); // on a point, not strictly inside
    curve.InsertCurvePoint(at, 7, 9); // beyond the last point
    EXPECT_EQ(at, -1);
    // 3.5 falls between 3 and 4, so it takes slot 3 and the later points move up one.
    curve.InsertCurvePoint(at, 3.5, 9);
    EXPECT_EQ(at, 3);
    EXPECT_EQ(curve.PointsCount, 5);
    EXPECT_EQ(curve.CurvePoints[3].Y, 9.0);
    EXPECT_EQ(curve.CurvePoints[5].X, 5.0);
    curve.InsertCurvePoint(at, 1.5, 2);
    EXPECT_EQ(curve.PointsCount, 6);
    // Full: a further point has no place and is refused.
    at = -1;
    curve.InsertCurvePoint(at, 1.2, 2);
    EXPECT_EQ(at, -1);
    EXPECT_EQ(curve.PointsCount, 6);
    // Refusing the point does not grow the storage past capacity + 1.
    EXPECT_EQ(curve.CurvePoints.size(), 7u);
}

TEST(QuadraticCurves, PointFileRoundTripsAndBadFilesLeaveTheCurveCleared)
{
    const TQuadraticCurves curve = curveThrough(fallingHead, 6);
    TMemoryStream stream;
    curve.Save(stream, "7.40");
    // All capacity slots are written, filled or not, at 16 bytes each, followed by 4 bytes that
    // hold the point count.
    EXPECT_EQ(stream.Size(), 6 * 16 + 4);

    TQuadraticCurves loaded(6);
    stream.Seek(0);
    // Loading fits the coefficients again, so they must equal those of the saved curve.
    loaded.Load(stream, "7.40");
    EXPECT_EQ(loaded.PointsCount, 5);
    EXPECT_EQ(loaded.QuadraticCurvesSet.QuadraticCurvesCount, 3);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(loaded.CurvePoints[static_cast<std::size_t>(i)].Y, fallingHead[static_cast<std::size_t>(i - 1)].Y);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(loaded.QuadraticCurvesSet.QuadraticCurvesCoeffs[static_cast<std::size_t>(n)],
                  curve.QuadraticCurvesSet.QuadraticCurvesCoeffs[static_cast<std::size_t>(n)]);

    TQuadraticCurves copy(6);
    copy.CopyCurve(curve);
    EXPECT_EQ(copy.CalculateY(12.5), curve.CalculateY(12.5));

    std::vector<std::uint8_t> bytes = stream.Bytes();
    TMemoryStream truncated(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 2));
    // A stream cut 2 bytes short raises EStreamError and leaves the curve cleared, not partly
    // loaded.
    EXPECT_THROW(loaded.Load(truncated, "7.40"), EStreamError);
    EXPECT_EQ(loaded.PointsCount, 0);
    EXPECT_EQ(loaded.CurvePoints[1].Y, 0.0);

    // The first of the four trailing count bytes is set to 7, one more than the capacity of 6.
    bytes[bytes.size() - 4] = 7; // more points than places
    TMemoryStream tooMany(bytes);
    EXPECT_THROW(copy.Load(tooMany, "7.40"), EStreamError);
    EXPECT_EQ(copy.PointsCount, 0);
    EXPECT_EQ(copy.QuadraticCurvesSet.QuadraticCurvesCount, 0);
}

// Every pump carries fifteen curves, most never fitted: a new or cleared
// curve holds no points, evaluates as the zero curve, and a copy of a fitted
// curve is its own.
TEST(QuadraticCurves, UnfittedCurvesHoldNothingAndCopiesAreTheirOwn)
{
    const TQuadraticCurves unfitted(10);
    EXPECT_FALSE(unfitted.CurvePoints.Made());
    EXPECT_FALSE(unfitted.QuadraticCurvesSet.QuadraticCurvesCoeffs.Made());
    EXPECT_EQ(unfitted.CurvePoints.size(), 11u);
    // An unfitted curve evaluates to 0 in both directions.
    EXPECT_EQ(unfitted.CalculateY(3.0), 0.0);
    EXPECT_EQ(unfitted.CalculateX(1.0), 0.0);
    TMemoryStream stream;
    unfitted.Save(stream, "7.40");
    // Saving an unfitted curve writes the full-size record, with every byte zero.
    EXPECT_EQ(stream.Bytes(), std::vector<std::uint8_t>(10 * 16 + 4, 0));
    EXPECT_FALSE(unfitted.CurvePoints.Made()) << "saving reads without making";

    TQuadraticCurves fitted = curveThrough(fallingHead);
    const double y = fitted.CalculateY(25);
    TQuadraticCurves constructed(fitted);
    TQuadraticCurves assigned(10);
    assigned = fitted;
    TQuadraticCurves copied(10);
    copied.CopyCurve(fitted);
    for (TQuadraticCurves *copy : {&constructed, &assigned, &copied}) {
        EXPECT_EQ(copy->CalculateY(25), y);
        // Writing into each copy must not reach the original's points or coefficients.
        copy->CurvePoints[3].Y = 1000;
        copy->QuadraticCurvesSet.QuadraticCurvesCoeffs[2][0] = 1000;
        EXPECT_EQ(fitted.CalculateY(25), y);
        // as_const selects the reading accessor, so that checking the original does not itself
        // make its storage.
        EXPECT_EQ(std::as_const(fitted).CurvePoints[3].Y, 45);
    }

    TQuadraticCurves fromUnfitted(10);
    fromUnfitted.CopyCurve(unfitted);
    // Copying an unfitted curve keeps the copy unmade too.
    EXPECT_FALSE(fromUnfitted.CurvePoints.Made());

    // Clear returns a fitted curve to the unmade state, and it then evaluates to 0.
    fitted.Clear();
    EXPECT_FALSE(fitted.CurvePoints.Made());
    EXPECT_FALSE(fitted.QuadraticCurvesSet.QuadraticCurvesCoeffs.Made());
    EXPECT_EQ(fitted.CalculateY(25), 0.0);
    EXPECT_EQ(std::as_const(fitted).CurvePoints[3].Y, 0.0);
}
