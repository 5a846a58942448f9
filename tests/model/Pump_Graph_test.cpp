/*
 * Checks how pump curves become graph data and drawing calls: the sampling functions turn a
 * TPump's running points into display-unit polylines, and the TPump Draw methods pass those to a
 * TGraph whose canvas only records. Most tests build the six-point fixture pump, or a three-point
 * one, and compare samples or recorded lines, discs and texts with values traced from the point
 * rows. Iso-efficiency tests first set running data at the base 1450 rpm and 250 mm, then check
 * that lines are found and that the pump comes back unchanged, even when a prediction throws. The
 * join tests feed hand-made left and right lines to the bridging helpers and check which shapes
 * get closed.
 */
#include "model/Pump_Graph.h"

#include "Pump_Fixture.h"
#include "platform/Canvas.h"
#include "support/Locale_Texts.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tessaran {
namespace {

using test::MakeTypicalPump;
using test::PumpPointRow;
using test::SetPumpPoints;
using test::Water;

// Flows 0, 20 and 40 m³/h with falling heads give round expected values; only the flow and head
// display units are set.
TPump ThreePointPump()
{
    const PumpPointRow rows[] = {{0, 30, 0, 1}, {20, 27, 60, 2}, {40, 18, 70, 3}};
    TPump pump;
    pump.PumpPoints.FlowDisplayUnit = unt_m3_hour;
    pump.PumpPoints.HeadDisplayUnit = unt_m_hd_fluid;
    SetPumpPoints(pump, rows);
    return pump;
}

TEST(PumpGraph, HeadCurveIn51SamplesEndingAtTheLastPoint)
{
    const TPump pump = ThreePointPump();
    const TPumpGraphLine samples = PumpHeadCurveSamples(pump, Water);
    // 51 samples over 0..40 m³/h give a step of 0.8, so sample 25 lands exactly on the middle
    // point (20 m³/h, 27 m).
    ASSERT_EQ(samples.size(), 51u);
    EXPECT_EQ(samples.front().X, 0);
    EXPECT_NEAR(samples.front().Y, 30, 1e-9);
    EXPECT_NEAR(samples[25].X, 20, 1e-9);
    EXPECT_NEAR(samples[25].Y, 27, 1e-9);
    // The last sample is the display end flow itself, which here is the last point's 40 m³/h.
    EXPECT_EQ(samples.back().X, PumpDisplayEndFlow(pump, Water));
    EXPECT_NEAR(samples.back().X, 40, 1e-9);
}

TEST(PumpGraph, HeadCurveInAnotherHeadUnit)
{
    TPump pump = ThreePointPump();
    pump.PumpPoints.HeadDisplayUnit = unt_Bar_G;
    const TPumpGraphLine samples = PumpHeadCurveSamples(pump, 800);
    // In bar the head scales with density: 30 m of a fluid at 800 kg/m³ is 30 × 800 × 9.80665 /
    // 1e5 ≈ 2.354 bar.
    EXPECT_NEAR(samples.front().Y, 30 * 800 * 9.80665 / 1e5, 1e-9);
}

// A pump whose curve ends at zero flow gives no step to sample with: every
// sampling ends at once.
TEST(PumpGraph, ZeroFlowStepEndsTheSampling)
{
    const PumpPointRow rows[] = {{0, 30, 0, 1}, {0, 27, 60, 2}, {0, 18, 70, 3}};
    TPump flat;
    flat.PumpPoints.FlowDisplayUnit = unt_m3_hour;
    SetPumpPoints(flat, rows);
    // A preferred range is set so that the range sampler must be stopped by the zero step, not by
    // an unset range.
    flat.PreferredOpRegionFromPercent = 50;
    flat.PreferredOpRegionToPercent = 150;
    // A default pump with no points at all goes through the same checks.
    const TPump empty;
    for (const TPump *pump : {static_cast<const TPump *>(&flat), &empty}) {
        // The head curve may still give its single start sample; every other sampler must return
        // nothing.
        EXPECT_LE(PumpHeadCurveSamples(*pump, Water).size(), 1u);
        EXPECT_TRUE(PumpEfficiencyCurveSamples(*pump, Water).empty());
        EXPECT_TRUE(PumpPowerCurveSamples(*pump, Water).empty());
        EXPECT_TRUE(PumpNPSHrCurveSamples(*pump, Water).empty());
        EXPECT_TRUE(PumpPreferredRangeSamples(*pump, Water, 100).empty());
        EXPECT_TRUE(PumpSystemCurveSamples(*pump, 10, Water, 100).empty());
    }
}

TEST(PumpGraph, PreferredRangeFollowsTheHeadCurve)
{
    TPump pump;
    MakeTypicalPump(pump);
    EXPECT_TRUE(PumpPreferredRangeSamples(pump, Water, 200).empty()); // no range set
    pump.PreferredOpRegionFromPercent = 70;
    pump.PreferredOpRegionToPercent = 120;
    const TPumpGraphLine range = PumpPreferredRangeSamples(pump, Water, 200);
    // Best point at 60 m³/h: from 42 to 72 m³/h in steps of 2.
    ASSERT_FALSE(range.empty());
    // Samples lie strictly inside 42..72, so the first is 44 and the last 70.
    EXPECT_NEAR(range.front().X, 44, 1e-9);
    EXPECT_NEAR(range.back().X, 70, 1e-9);
    for (const auto &p : range)
        EXPECT_NEAR(p.Y, PumpDisplayHeadAtDisplayFlow(pump, p.X, Water), 1e-12);
    // The graph's end cuts the range short.
    EXPECT_NEAR(PumpPreferredRangeSamples(pump, Water, 50).back().X, 48, 1e-9);
}

TEST(PumpGraph, SecondaryCurvesSpanThePointsWithEfficiency)
{
    TPump pump;
    MakeTypicalPump(pump);
    const TPumpGraphLine efficiency = PumpEfficiencyCurveSamples(pump, Water);
    // From the second point (20 m³/h) to the last with an efficiency (100 m³/h)
    // in steps of 2 m³/h; the ends may fall either side of their flow.
    ASSERT_GE(efficiency.size(), 39u);
    // The first sample may lie up to one step past 20 m³/h but never before it; the last likewise
    // within one step below 100 m³/h.
    EXPECT_NEAR(efficiency.front().X, 20, 2.001);
    EXPECT_GE(efficiency.front().X, 20 - 1e-9);
    EXPECT_NEAR(efficiency.back().X, 100, 2.001);
    EXPECT_LE(efficiency.back().X, 100 + 1e-9);
    // Only a sample landing exactly on the 60 m³/h point is checked, where the fixture's
    // efficiency is 75.
    for (const auto &p : efficiency)
        if (std::fabs(p.X - 60) < 1e-9) {
            EXPECT_NEAR(p.Y, 75, 1e-6);
        }

    const TPumpGraphLine kw = PumpPowerCurveSamples(pump, Water);
    // Power is sampled over the same flows as efficiency, so the counts must match.
    ASSERT_EQ(kw.size(), efficiency.size());
    // With flows in US gallons per minute the power samples are expected in horsepower: each is
    // the kW value divided by 0.7456999.
    pump.PumpPoints.FlowDisplayUnit = unt_gpm_USA;
    const TPumpGraphLine hp = PumpPowerCurveSamples(pump, Water);
    ASSERT_EQ(hp.size(), kw.size());
    EXPECT_NEAR(hp[5].Y, kw[5].Y / 0.7456999, 1e-9);

    pump.PumpPoints.FlowDisplayUnit = unt_m3_hour;
    const TPumpGraphLine npshr = PumpNPSHrCurveSamples(pump, Water);
    // NPSHr starts at the second point (20 m³/h, 1.2 m) but, unlike efficiency, takes 51 samples
    // up to the display end flow.
    ASSERT_EQ(npshr.size(), 51u);
    EXPECT_NEAR(npshr.front().X, 20, 1e-9);
    EXPECT_NEAR(npshr.front().Y, 1.2, 1e-9);
    EXPECT_EQ(npshr.back().X, PumpDisplayEndFlow(pump, Water));
}

TEST(PumpGraph, SystemCurveThroughTheOperatingPoint)
{
    TPump pump;
    MakeTypicalPump(pump);
    // A static head of 20 m at zero flow, so the curve must rise from 20 m to the pump's 41 m at
    // the 60 m³/h operating point.
    pump.PumpGraphOptions.SystemCurveHeadStart_mHd = 20;
    TPumpGraphLine curve = PumpSystemCurveSamples(pump, 60, Water, 100);
    // 50 samples with sample 30 at 60 m³/h imply a 2 m³/h step.
    ASSERT_EQ(curve.size(), 50u);
    EXPECT_EQ(curve.front().X, 0);
    EXPECT_NEAR(curve.front().Y, 20, 1e-9);
    EXPECT_NEAR(curve[30].X, 60, 1e-9);
    EXPECT_NEAR(curve[30].Y, 41, 1e-9);

    // A static head above the pump's head there starts the curve at 0.
    pump.PumpGraphOptions.SystemCurveHeadStart_mHd = 45;
    // 45 m exceeds the 41 m the pump gives at 60 m³/h, so the curve is expected to start at zero
    // head.
    curve = PumpSystemCurveSamples(pump, 60, Water, 100);
    EXPECT_EQ(curve.front().Y, 0);
    // A low head scale keeps the curve below its top.
    curve = PumpSystemCurveSamples(pump, 60, Water, 30);
    for (const auto &p : curve)
        EXPECT_LE(p.Y, 30);
    // Zero flow or zero density gives an empty curve.
    EXPECT_TRUE(PumpSystemCurveSamples(pump, 0, Water, 100).empty());
    EXPECT_TRUE(PumpSystemCurveSamples(pump, 60, 0, 100).empty());
}

TEST(PumpGraph, OperatingPointCornerSpansATwentyFourthOfEachAxis)
{
    TPump pump;
    MakeTypicalPump(pump);
    // Axes run 0..120 m³/h and 10..58 m, so a twenty-fourth is 5 m³/h and 2 m: the corner runs
    // from 55 to 60 m³/h at 41 m, then down to 39 m.
    const TPumpGraphLine corner = PumpOperatingPointCorner(pump, 60, Water, 0, 120, 10, 58);
    const TPumpGraphLine expected = {{55, 41}, {60, 41}, {60, 39}};
    ASSERT_EQ(corner.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(corner[i].X, expected[i].X, 1e-9);
        EXPECT_NEAR(corner[i].Y, expected[i].Y, 1e-9);
    }
    // Zero density gives no corner.
    EXPECT_TRUE(PumpOperatingPointCorner(pump, 60, 0, 0, 120, 10, 58).empty());
}

class PumpIsoLines : public ::testing::Test {
protected:
    // Base speed and diameter equal the running ones and running data is recomputed at those
    // values, so running and base curves agree before any iso-line search; the valid flag is not
    // checked.
    void SetUp() override
    {
        MakeTypicalPump(pump);
        pump.BaseDataSpeed_rpm = 1450;
        pump.BaseDataImpellerDiameter_m = 0.25;
        bool valid = false;
        pump.UpdateRunningDataForSpeedAndImpellerDiameter2(1450, 0.25, Water, valid);
    }
    TPump pump;
};

TEST_F(PumpIsoLines, LinesOnBothSidesOfTheBestPoint)
{
    const TPump before(pump);
    // 65% lies below the 75% best efficiency and is crossed once between 20 and 40 m³/h and again
    // between 80 and 100 m³/h, so both sides should have a line.
    const TPumpIsoLines lines = PumpEfficiencyIsoLines(pump, 65, Water);
    // The search must leave the running points as they were.
    EXPECT_EQ(pump.PumpPoints, before.PumpPoints);
    ASSERT_GE(lines.Left.size(), 2u);
    ASSERT_GE(lines.Right.size(), 2u);
    EXPECT_LT(lines.Left.front().X, lines.Right.front().X);
    // From the largest impeller down, the heads fall.
    EXPECT_GT(lines.Left.front().Y, lines.Left.back().Y);
}

TEST_F(PumpIsoLines, EfficiencyAboveEveryCurveGivesNoLines)
{
    // 99% exceeds every efficiency in the fixture (best 75%), so neither side has a crossing.
    const TPumpIsoLines lines = PumpEfficiencyIsoLines(pump, 99, Water);
    EXPECT_TRUE(lines.Left.empty());
    EXPECT_TRUE(lines.Right.empty());
}

// --- drawing --------------------------------------------------------------------------------

// A canvas that keeps what was drawn on it.
class RecordingCanvas : public TCanvas {
public:
    // Each LineTo records a two-point segment from the pen position and each Polyline records all
    // its points, both with the pen in force at the time.
    struct Line {
        TPen pen;
        TPointArray points;
    };
    struct Text {
        TFont font;
        int x, y;
        std::string text;
    };
    std::vector<Line> lines;
    std::vector<Text> texts;
    // Ellipse keeps only half its width as radius and the brush colour, enough to tell point
    // markers apart.
    struct Disc {
        int radius;
        TColor color;
    };
    std::vector<Disc> discs;

    // MoveTo only moves the pen so that the next LineTo starts there.
    void MoveTo(int x, int y) override { penPos_ = {x, y}; }
    void LineTo(int x, int y) override
    {
        lines.push_back({Pen, {penPos_, {x, y}}});
        penPos_ = {x, y};
    }
    // The remaining primitives record nothing, so tests only see lines, texts and discs.
    void Rectangle(int, int, int, int) override {}
    void Ellipse(int x1, int, int x2, int) override { discs.push_back({(x2 - x1) / 2, Brush.Color}); }
    void Chord(int, int, int, int, int, int, int, int) override {}
    void Polygon(std::span<const TPoint>) override {}
    void Polyline(std::span<const TPoint> points) override { lines.push_back({Pen, {points.begin(), points.end()}}); }
    void PolyBezier(std::span<const TPoint>) override {}
    void BeginPath() override {}
    void EndPath() override {}
    void StrokePath() override {}
    void FillPath() override {}
    void StrokeAndFillPath() override {}
    void FlattenPath() override {}
    TPointArray GetPath() const override { return {}; }
    void TextOut(int x, int y, std::string_view text) override { texts.push_back({Font, x, y, std::string(text)}); }
    void IntersectClipRect(const TRect &) override {}
    void SaveState() override {}
    void RestoreState() override {}
    TColor GetPixel(int, int) const override { return 0xFFFFFFFF; }
    void SetPixel(int, int, TColor) override {}
    void StretchDraw(const TRect &, const TBitmap &) override {}
    void StretchDraw(const TRect &, const TMetafile &) override {}
    void GradientFillVertical(const TRect &, TColor, TColor) override {}
};

class PumpDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeTypicalPump(pump);
        pump.BaseDataSpeed_rpm = 1450;
        pump.BaseDataImpellerDiameter_m = 0.25;
        graph.SetGraphPositionAndScale(50, 450, 500, -400, 0, 0, 120, 60, 6, 6, 0, 0);
    }
    TPump pump;
    RecordingCanvas canvas;
    // The canvas is declared first, so it is constructed before the graph that holds its address.
    TGraph graph{&canvas, 96, 600, 500};
};

TEST_F(PumpDrawing, HeadCurveTwiceWithItsDiameterLabel)
{
    // The curve is drawn first as a back line one pixel wider in the back colour (white, width 3),
    // then in its own colour and width.
    pump.DrawFlowVersusHeadCurve(graph, Water, clBlue, 2, clWhite);
    ASSERT_EQ(canvas.lines.size(), 2u);
    EXPECT_EQ(canvas.lines[0].points.size(), 51u);
    EXPECT_EQ(canvas.lines[0].pen.Color, clWhite);
    EXPECT_EQ(canvas.lines[0].pen.Width, 3);
    EXPECT_EQ(canvas.lines[1].pen.Color, clBlue);
    EXPECT_EQ(canvas.lines[1].pen.Width, 2);
    ASSERT_EQ(canvas.texts.size(), 1u);
    // The label gives the 0.25 m impeller in millimetres with three decimals, in bold, 5 pixels
    // right of where the front curve starts.
    EXPECT_EQ(canvas.texts[0].text, test::Localised("250.000 mm"));
    EXPECT_TRUE(canvas.texts[0].font.Style.Contains(TFontStyle::fsBold));
    const TPoint start = canvas.lines[1].points.front();
    EXPECT_EQ(canvas.texts[0].x, start.X + 5);
}

// Each point 2..6: an outer disc in the highlight colour (larger for the
// highlighted point), then a centre with the efficiency beside it.
TEST_F(PumpDrawing, PointsWithTheirEfficiencies)
{
    // Index 3 gets a multiplier below 1; only the max-diameter drawing shows it, as a red centre
    // on point 3.
    pump.EfficiencyMaxImpellerPointMultipliers[3] = 0.95;
    // Point 4 is the highlighted one, so its outer disc has radius 7 instead of 5.
    pump.DrawMaxDiameterFlowVersusHeadPoints(graph, Water, clBlue, GraphTextPosAbove, 4, clYellow);
    // The zero-flow first point gets no marks: five texts and ten discs cover points 2 to 6.
    ASSERT_EQ(canvas.texts.size(), 5u);
    EXPECT_EQ(canvas.texts[0].text, test::Localised("45.0"));
    EXPECT_EQ(canvas.texts[2].text, test::Localised("75.0"));
    ASSERT_EQ(canvas.discs.size(), 10u);
    for (int point = 2; point <= 6; ++point) {
        // Discs alternate outer then centre, so point p's pair sits at indexes 2(p−2) and
        // 2(p−2)+1.
        const auto &outer = canvas.discs[static_cast<std::size_t>(2 * (point - 2))];
        const auto &centre = canvas.discs[static_cast<std::size_t>(2 * (point - 2) + 1)];
        EXPECT_EQ(outer.color, clYellow) << point;
        EXPECT_EQ(outer.radius, point == 4 ? 7 : 5) << point;
        EXPECT_EQ(centre.radius, 3);
        EXPECT_EQ(centre.color, point == 3 ? clRed : clBlue) << point;
    }

    // The plain and the smaller-impeller variants do not mark that point.
    for (bool plain : {true, false}) {
        canvas.discs.clear();
        if (plain)
            pump.DrawFlowVersusHeadPoints(graph, Water, clBlue, GraphTextPosAbove, 4, clYellow);
        else
            pump.DrawMinDiameterFlowVersusHeadPoints(graph, Water, clBlue, GraphTextPosAbove, 4, clYellow);
        ASSERT_EQ(canvas.discs.size(), 10u);
        // Index 3 is point 3's centre, which stays blue in both variants.
        EXPECT_EQ(canvas.discs[3].color, clBlue);
    }
}

TEST_F(PumpDrawing, SecondaryCurvesAndMarks)
{
    pump.DrawEfficiencyCurve(graph, Water, clGreen, 1, clWhite);
    pump.DrawPowerCurve(graph, Water, clMaroon, 1, clWhite);
    pump.DrawNPSHrCurve(graph, Water, clNavy, 1, clWhite);
    // Each of the three curves is drawn twice, back line then front, giving six lines; the power
    // curve's back line is grey rather than the given white.
    ASSERT_EQ(canvas.lines.size(), 6u);
    EXPECT_EQ(canvas.lines[2].pen.Color, clGray); // power back line
    EXPECT_EQ(canvas.lines[3].pen.Color, clMaroon);
    EXPECT_EQ(canvas.lines[5].pen.Color, clNavy);
    // With m³/h flows the power display unit is kW, unlike the gpm case in the sampling test.
    EXPECT_EQ(pump.PumpPoints.PowerDisplayUnit, unt_KW); // m³/h flows

    canvas.lines.clear();
    pump.DrawOperatingPoint(graph, 60, Water, clRed, 2);
    pump.DrawSystemCurve(graph, 60, Water, clOlive, 1, clWhite);
    pump.DrawLine(graph, 0, 0, 120, 60, clBlack, 1);
    // Three lines are recorded: the three-point operating corner first and the plain two-point
    // line last.
    ASSERT_EQ(canvas.lines.size(), 3u);
    EXPECT_EQ(canvas.lines[0].points.size(), 3u);
    EXPECT_EQ(canvas.lines[2].points.size(), 2u);

    canvas.texts.clear();
    pump.DrawBestEfficiencyPoint(graph, Water, clGray, 1);
    ASSERT_EQ(canvas.texts.size(), 1u);
    // The best efficiency point is labelled as a percentage.
    EXPECT_EQ(canvas.texts[0].text.back(), '%');
}

// Curves that end at zero flow have no step to sample with: drawing them ends.
TEST_F(PumpDrawing, ZeroStepDrawsNothingAndEnds)
{
    // All flows are zero, as in the sampling test above.
    const PumpPointRow rows[] = {{0, 30, 0, 1}, {0, 27, 60, 2}, {0, 18, 70, 3}};
    SetPumpPoints(pump, rows);
    pump.PreferredOpRegionFromPercent = 50;
    pump.PreferredOpRegionToPercent = 150;
    pump.DrawEfficiencyCurve(graph, Water, clGreen, 1, clWhite);
    pump.DrawPowerCurve(graph, Water, clMaroon, 1, clWhite);
    pump.DrawNPSHrCurve(graph, Water, clNavy, 1, clWhite);
    // The highlight and a system curve through 10 m³/h are tried too; none may draw a line.
    pump.DrawBestEfficiencyHighlight(graph, Water, clYellow, 3);
    pump.DrawSystemCurve(graph, 10, Water, clOlive, 1, clWhite);
    EXPECT_TRUE(canvas.lines.empty());
    pump.DrawFlowVersusHeadCurve(graph, Water, clBlue, 1, clWhite);
    // The head curve still draws its single starting sample.
    EXPECT_EQ(canvas.lines.back().points.size(), 1u);
}

TEST_F(PumpDrawing, IsoLinesLeaveThePumpUnchanged)
{
    bool valid = false;
    // Running data at a 240 mm trim gives a running state that differs from the base data and must
    // survive the call.
    pump.UpdateRunningDataForSpeedAndImpellerDiameter2(1450, 0.24, Water, valid);
    const TPump before(pump);
    // The final check only requires an empty error to go with a zero diameter and a non-empty one
    // with a non-zero diameter.
    std::string error = "stale";
    double errorDiameter = -1;
    pump.DrawEfficiencyIsoLine(graph, 65, Water, clGreen, 1, clWhite, 3, error, errorDiameter);
    EXPECT_EQ(pump.PumpPoints, before.PumpPoints);
    EXPECT_EQ(pump.Speed_rpm, before.Speed_rpm);
    EXPECT_EQ(pump.ImpellerDiameter_m, before.ImpellerDiameter_m);
    // Besides points, speed and diameter, the min-diameter head curve and the efficiency curve
    // must give the same value at 10.
    EXPECT_EQ(pump.PumpMinDiamCurve_Qkgs_mHd.CalculateY(10), before.PumpMinDiamCurve_Qkgs_mHd.CalculateY(10));
    EXPECT_EQ(pump.PumpEfficiencyCurve.CalculateY(10), before.PumpEfficiencyCurve.CalculateY(10));
    EXPECT_FALSE(canvas.lines.empty());
    ASSERT_FALSE(canvas.texts.empty());
    // The iso-line is labelled with the efficiency as a whole number.
    EXPECT_EQ(canvas.texts.front().text, "65");
    EXPECT_EQ(error.empty(), errorDiameter == 0);
}

// A prediction that raises inside the iso-lines leaves the pump as it was.
TEST_F(PumpDrawing, FailedIsoLinesLeaveThePumpUnchanged)
{
    // A point count of 11 over six rows is expected to make the prediction throw
    // std::out_of_range; the pump must still come back with its points and speed.
    pump.PumpPoints.PointsCount = 11;
    const TPump before(pump);
    std::string error;
    double errorDiameter = 0;
    EXPECT_THROW(pump.DrawEfficiencyIsoLine(graph, 65, Water, clGreen, 1, clWhite, 3, error, errorDiameter),
                 std::out_of_range);
    EXPECT_EQ(pump.PumpPoints, before.PumpPoints);
    EXPECT_EQ(pump.Speed_rpm, before.Speed_rpm);
}

// Lines that stop short of the smallest impeller and bend towards each
// other are bridged from the right line's end to the left line's end.
TEST(PumpIsoLineJoins, BottomBridgeClosesTheLine)
{
    const TPumpGraphLine left = {{10, 50}, {12, 45}, {14, 40}};
    TPumpGraphLine right = {{30, 50}, {28, 45}, {26, 40}};
    // The lines end at (14,40) and (26,40), 12 apart; six points are appended to the right line,
    // the first 0.3 × 12 = 3.6 in from its end at 22.4, the last on the left line's end.
    ASSERT_TRUE(PumpIsoLinesCloseAtSmallDiameter(left, right, 1, 1));
    ASSERT_EQ(right.size(), 9u);
    EXPECT_EQ(right.back().X, 14);
    EXPECT_EQ(right.back().Y, 40);
    for (std::size_t i = 3; i < right.size(); ++i)
        EXPECT_LT(right[i].X, right[i - 1].X) << i; // moving left towards the left line's end
    EXPECT_NEAR(right[3].X, 26 - 12 * 0.3, 1e-12);
    EXPECT_NEAR(right[3].Y, 40, 1e-12);

    struct Case {
        const char *why;
        TPumpGraphLine left, right;
        int firstLeft, firstRight;
    };
    // Two 25-point lines falling 1 m per point, for the case where the left line reaches the
    // smallest impeller.
    TPumpGraphLine full(25), fullRight(25);
    for (int i = 0; i < 25; ++i) {
        full[static_cast<std::size_t>(i)] = {10.0 + 0.1 * i, 50.0 - i};
        fullRight[static_cast<std::size_t>(i)] = {30.0 - 0.1 * i, 50.0 - i};
    }
    const Case open[] = {
        {"left line reaches the smallest impeller", full, fullRight, 1, 1},
        {"counts differ by 3", {{10, 50}, {12, 45}, {13, 42}, {14, 40}, {15, 38}}, {{30, 50}, {26, 40}}, 1, 1},
        {"ends too far apart", {{10, 50}, {11, 40}}, {{30, 50}, {28, 40}}, 1, 1},
        {"right line turning away", {{10, 50}, {14, 40}}, {{26, 50}, {28, 40}}, 1, 1},
    };
    for (const Case &c : open) {
        TPumpGraphLine r = c.right;
        // A refused join must leave the right line's length unchanged.
        EXPECT_FALSE(PumpIsoLinesCloseAtSmallDiameter(c.left, r, c.firstLeft, c.firstRight)) << c.why;
        EXPECT_EQ(r.size(), c.right.size()) << c.why;
    }
}

// Lines that start below the largest impeller and open away from each other
// are joined at the top: the right line starts at the left line's first point.
TEST(PumpIsoLineJoins, TopBridgeJoinsTheLines)
{
    const TPumpGraphLine left = {{14, 40}, {12, 45}, {10, 50}};
    const TPumpGraphLine original = {{26, 40}, {28, 45}, {30, 50}};
    TPumpGraphLine right = original;
    // The left line starts at (14,40) and the right at (26,40); six points go before the right
    // line, from 14 up to 17.6 (14 + 0.3 × 12), just before the right's original start at 26.
    ASSERT_TRUE(PumpIsoLinesJoinAtTop(left, right, 3, 3));
    ASSERT_EQ(right.size(), 9u);
    EXPECT_EQ(right[0].X, 14);
    EXPECT_EQ(right[6].X, 26);
    for (std::size_t i = 1; i <= 6; ++i)
        EXPECT_GT(right[i].X, right[i - 1].X) << i; // from the left line's top over to the right line
    EXPECT_NEAR(right[5].X, 14 + 12 * 0.3, 1e-12);

    TPumpGraphLine fromTheLargest = original;
    // With a first left index of 1 the lines are not joined and the right line keeps its three
    // points.
    EXPECT_FALSE(PumpIsoLinesJoinAtTop(left, fromTheLargest, 1, 3));
    EXPECT_EQ(fromTheLargest.size(), 3u);
}

TEST_F(PumpIsoLines, WarningNamesTheDiameterOfACurveWithABump)
{
    // 0.2 m is the 200 mm minimum trim; the warning is expected to name that diameter, mention a
    // 'bump' and end with a prompt.
    const std::string warning = PumpEfficiencyCurveWarning(pump, 0.2);
    // rfind from position 0 can only match at the start, so this checks that the warning begins
    // with the localised text.
    EXPECT_EQ(warning.rfind(test::Localised("Efficiency Curve Warning:\r\rThe predicted pump efficiency curve for \r\r"
                                            "Impeller diameter = 200.000 mm \r\rhas efficiencies"),
                            0),
              0u);
    EXPECT_NE(warning.find("'bump'"), std::string::npos);
    EXPECT_EQ(warning.substr(warning.size() - 19), "Click button below ");
}

} // namespace
} // namespace tessaran
