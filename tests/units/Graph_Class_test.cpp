/*
 * Exercises TGraph against a TCanvasLog, whose recorded lines (call name, coordinates, pen and
 * brush) the tests compare as text, or against a null canvas where only geometry and settings
 * matter. Most drawing tests first call standardGraph, which fixes a 640 by 480 plot area at (80,
 * 510) with x running 0 to 100 in four divisions and y 0 to 50 in five, so the expected pixels
 * below follow from those figures. Other tests cover construction defaults, colour sets, scale
 * rounding, print scaling and the settings stream.
 */
#include "units/Graph_Class.h"

#include "support/Canvas_Log.h"
#include "support/Locale_Texts.h"

#include <gtest/gtest.h>

#include <algorithm>

using tessaran::test::Localised;

namespace tessaran {
namespace {

TEST(Graph, CreateGivesTheDefaultFontsPensAndTicks)
{
    // The pixels-per-inch value given to the constructor reaches the canvas font as well as each
    // of the graph's five fonts.
    TCanvasLog canvas;
    TGraph g(&canvas, 120, 800, 600);
    EXPECT_EQ(canvas.Font.PixelsPerInch, 120);
    for (const TFont *f : {&g.XValueFont, &g.YValueFont, &g.XHeadingFont, &g.YHeadingFont, &g.TitleFont}) {
        EXPECT_EQ(f->Name, "Arial");
        EXPECT_EQ(f->Size, 8);
        EXPECT_TRUE(f->Style.Empty());
        EXPECT_EQ(f->PixelsPerInch, 120);
    }
    EXPECT_EQ(g.XValueFont.Color, clBlack);
    EXPECT_EQ(g.XHeadingFont.Color, clBlack); // colour set 0 applied last
    EXPECT_EQ(g.YHeadingFont.Color, clBlack);
    EXPECT_EQ(g.TitleFont.Color, clBlue);
    EXPECT_EQ(g.XGridlinesPen.Color, clSilver);
    EXPECT_EQ(g.YGridlinesPen.Color, clSilver);
    for (const TPen *p : {&g.XAxisPen, &g.XMinorTickPen, &g.XMajorTickPen, &g.XValueTickPen, &g.YAxisPen,
                          &g.YMinorTickPen, &g.YMajorTickPen, &g.YValueTickPen}) {
        EXPECT_EQ(p->Color, clBlack);
        EXPECT_EQ(p->Width, 1);
        EXPECT_EQ(p->Style, TPenStyle::psSolid);
    }
    EXPECT_EQ(g.PlotLinePen.Color, clBlue);
    EXPECT_EQ(g.XDecPlaces, 1);
    EXPECT_EQ(g.YDecPlaces, 1);
    // X ticks point one way and y ticks the other, so the y lengths are the negatives of the x
    // ones.
    EXPECT_EQ((std::vector<int>{g.XMinorTickLength, g.XMajorTickLength, g.XValueTickLength, g.YMinorTickLength,
                                g.YMajorTickLength, g.YValueTickLength}),
              (std::vector<int>{2, 4, 6, -2, -4, -6}));
    EXPECT_EQ(g.GraphWidth, 800);
    EXPECT_EQ(g.GraphHeight, 600);
    EXPECT_EQ(g.GetGraphQuadrant(), 1);
}

TEST(Graph, ColourSetsColourFontsAndPensInEntryOrder)
{
    TGraph g(nullptr, 96, 100, 100);
    // Set 2 makes the x heading font and the plot line green while the gridline pen keeps its
    // silver, so a set need not touch every pen.
    g.SelectColorArray(2);
    EXPECT_EQ(g.XHeadingFont.Color, 0x008000);
    EXPECT_EQ(g.XGridlinesPen.Color, clSilver);
    EXPECT_EQ(g.PlotLinePen.Color, 0x008000);
    g.SelectColorArray(1);
    EXPECT_EQ(g.YValueFont.Color, 0xFF0000);
    EXPECT_EQ(g.YAxisPen.Color, clBlack);
    g.SelectColorArray(9); // no such set: nothing changes
    EXPECT_EQ(g.YValueFont.Color, 0xFF0000);
}

TEST(Graph, PlotAreaByPercentages)
{
    TGraph g(nullptr, 96, 800, 600);
    // X percentages are taken from the left of the 800 pixel width and y percentages from the
    // bottom of the 600 pixel height. The origin is 10% of 800 = 80 and the width 80% = 640. The y
    // origin is 600 - 15% of 600 = 510, and the height of 80% of 600 = 480 is stored negative
    // because pixel y grows downward. The last two arguments are the pixel multiples, and 640 and
    // 480 are already multiples of 10.
    g.SetGraphPositionByPercentages(10, 90, 15, 95, 10, 10);
    EXPECT_EQ(g.XOrigin, 80);
    EXPECT_EQ(g.XWidth, 640);
    EXPECT_EQ(g.YOrigin, 510);
    EXPECT_EQ(g.YHeight, -480);
    // Sizes are rounded down to the pixel multiple.
    g.SetGraphPositionByPercentages(10, 91, 15, 96, 50, 100);
    EXPECT_EQ(g.XWidth, 600);  // 648 down to 600
    EXPECT_EQ(g.YHeight, -400); // 486 down to 400
}

TEST(Graph, ScaleRoundsToAMultiple)
{
    // Each case rounds the x scale end so that each division spans a multiple of the step: 37 over
    // 4 is 9.25 a division, raised to 10, giving 40; 40.08 gives 10.02, raised to 15, giving 60;
    // 10 to 47 spans 37 and ends at 10 + 40 = 50; a step of 0 leaves 37.
    struct Case {
        double start, end;
        int divisions;
        double multiple, expected;
    } cases[] = {
        {0, 37, 4, 5, 40}, {0, 40, 4, 5, 40}, {0, 40.08, 4, 5, 60}, {10, 47, 4, 5, 50}, {0, 37, 4, 0, 37},
    };
    for (const Case &c : cases) {
        TGraph g(nullptr, 96, 800, 600);
        g.SetGraphPositionAndScale(80, 510, 640, -480, c.start, 0, c.end, 100, c.divisions, 5, c.multiple, 10);
        EXPECT_DOUBLE_EQ(g.XScaleEndValue, c.expected) << c.start << ".." << c.end << " on " << c.multiple;
        // 640 pixels over 4 divisions is 160 each and -480 over 5 is -96; the y end of 100 over 5
        // divisions is already a multiple of 10, so it stays 100.
        EXPECT_EQ(g.XIncrement, 160);
        EXPECT_EQ(g.YIncrement, -96);
        EXPECT_DOUBLE_EQ(g.YScaleEndValue, 100);
    }
}

TEST(Graph, ScaleRoundsToAnAutoChosenValue)
{
    struct Case {
        double end;
        int divisions;
        double expectedEnd;
        int expectedDecimals;
    } cases[] = {
        {148, 4, 160, 0},     // 37 a division becomes 40
        {0.148, 4, 0.16, 2},  // 0.037 becomes 0.04
        {12.8, 4, 14, 0},     // 3.2 becomes 3.5
        {3840, 4, 4000, 0},   // 960 becomes 1000
        {0, 4, 0, 1},
    };
    for (const Case &c : cases) {
        TGraph g(nullptr, 96, 800, 600);
        // Both axes get the same numbers so the x and y auto rounding are checked alike; an end of
        // 0 keeps the scale at 0 with one decimal place.
        g.SetGraphScaleValues(0, 0, c.end, c.end, c.divisions, c.divisions);
        g.SetXRangeToRoundOnAutoChosenValue();
        g.SetYRangeToRoundOnAutoChosenValue();
        EXPECT_NEAR(g.XScaleEndValue, c.expectedEnd, 1e-12) << c.end;
        EXPECT_EQ(g.XDecPlaces, c.expectedDecimals) << c.end;
        EXPECT_NEAR(g.YScaleEndValue, c.expectedEnd, 1e-12) << c.end;
        EXPECT_EQ(g.YDecPlaces, c.expectedDecimals) << c.end;
    }
}

// Gives the plot area and scales the later tests rely on, returning the same graph so a call can
// be chained.
TGraph &standardGraph(TGraph &g)
{
    g.SetGraphPositionByPercentages(10, 90, 15, 95, 10, 10);
    g.SetGraphScaleValues(0, 0, 100, 50, 4, 5);
    return g;
}

TEST(Graph, DataValuesAndPixels)
{
    TGraph g(nullptr, 96, 800, 600);
    standardGraph(g);
    int x = -1, y = -1;
    // The x pixel is 80 + 50/100 x 640 = 400 and the y pixel is 510 - 25/50 x 480 = 270.
    ASSERT_TRUE(g.GetXYpoint(50, 25, x, y, false));
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 270);
    // A value beyond the scale is refused and x comes back 0, unless the last argument allows
    // out-of-range values, which then map linearly: 80 + 1.2 x 640 = 848.
    EXPECT_FALSE(g.GetXYpoint(120, 25, x, y, false));
    EXPECT_EQ(x, 0);
    EXPECT_TRUE(g.GetXYpoint(120, 25, x, y, true));
    EXPECT_EQ(x, 848);

    double vx = -1, vy = -1;
    EXPECT_TRUE(g.GetXYvalue(400, 270, vx, vy));
    EXPECT_DOUBLE_EQ(vx, 50);
    EXPECT_DOUBLE_EQ(vy, 25);
    // The reverse conversion still succeeds left of the origin, giving an x value of 0 there
    // rather than a negative one.
    EXPECT_TRUE(g.GetXYvalue(40, 270, vx, vy)); // left of the origin
    EXPECT_EQ(vx, 0);
    EXPECT_DOUBLE_EQ(vy, 25);

    // With y start and end both 10 there is no range to divide by, so the conversion fails even
    // when out-of-range values are allowed.
    g.SetGraphScaleValues(0, 10, 100, 10, 4, 5); // a y scale of no length
    EXPECT_FALSE(g.GetXYpoint(50, 10, x, y, true));
}

TEST(Graph, PlotPointMarksByRadius)
{
    TCanvasLog canvas;
    TGraph g(&canvas, 96, 800, 600);
    standardGraph(g);
    // A positive radius draws a circle with a clear brush; radius 4 gives the box 395..405 around
    // (400, 270), five pixels on each side.
    g.PlotPoint(50, 25, 4, "", GraphTextNone);
    ASSERT_EQ(canvas.Calls("Ellipse").size(), 1u);
    EXPECT_EQ(canvas.Calls("Ellipse")[0].substr(0, 24), "Ellipse 395,265 405,275 ");
    EXPECT_EQ(canvas.Brush.Style, TBrushStyle::bsClear);

    canvas.Clear();
    // A negative radius draws a cross of two lines instead; the horizontal one runs from 397 to
    // 404, since a LineTo leaves its end pixel undrawn.
    g.PlotPoint(50, 25, -3, "", GraphTextNone);
    EXPECT_EQ(canvas.Calls("Ellipse").size(), 0u);
    auto lines = canvas.Calls("LineTo");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 14), "LineTo 404,270");
    EXPECT_EQ(canvas.Calls("MoveTo")[0], "MoveTo 397,270");

    canvas.Clear();
    // The label starts one radius to the right of the point, at 400 + 25 = 425, and is centred on
    // y 270 by half the text height.
    g.PlotPoint(50, 25, 25, "Duty", GraphTextPosRight);
    ASSERT_EQ(canvas.Lines.size(), 1u);
    int h = canvas.TextHeight("Duty");
    EXPECT_EQ(canvas.Lines[0].substr(0, canvas.Lines[0].find(" \"")),
              "TextOut 425," + std::to_string(270 - h / 2));

    canvas.Clear();
    g.PlotPoint(50, 25, 1, "", GraphTextNone); // radius 1 becomes 2, then 3
    EXPECT_EQ(canvas.Calls("Ellipse")[0].substr(0, 24), "Ellipse 397,267 403,273 ");
    canvas.Clear();
    g.PlotPoint(150, 25, 4, "x", GraphTextPosRight); // outside the scales: nothing
    EXPECT_TRUE(canvas.Lines.empty());
}

TEST(Graph, PolylinesClipToThePlotAreaOrLeaveOutsidePointsOut)
{
    TCanvasLog canvas;
    TGraph g(&canvas, 96, 800, 600);
    standardGraph(g);
    std::vector<TGraphPoint> pts = {{0, 0}, {50, 60}, {100, 50}, {120, 10}};
    // Last index 3 takes all four points. (50, 60) lies above the y scale at 510 - 60/50 x 480 =
    // -66 and (120, 10) lies right of it at x 848. The clip rectangle, one pixel wider and taller
    // than the area, trims the line, and the save and restore keep the clip from outliving the
    // call.
    g.Polyline(pts, 3);
    EXPECT_EQ(canvas.Lines[0], "SaveState");
    EXPECT_EQ(canvas.Lines[1], "IntersectClipRect 80,30 721,511");
    EXPECT_EQ(canvas.Lines[2].substr(0, 38), "Polyline 80,510 400,-66 720,30 848,414");
    EXPECT_EQ(canvas.Lines[3], "RestoreState");

    canvas.Clear();
    // The back-line version drops points outside the scales instead of clipping, so only (0, 0)
    // and (100, 50) remain; the wide yellow back line is drawn first and the thin red line over
    // it.
    g.PolylineWithBackLine(pts, 3, clRed, 1, clYellow, 5, TPenStyle::psSolid);
    auto polylines = canvas.Calls("Polyline");
    ASSERT_EQ(polylines.size(), 2u);
    EXPECT_EQ(polylines[0], "Polyline 80,510 720,30 pen 00FFFF 5 solid");
    EXPECT_EQ(polylines[1], "Polyline 80,510 720,30 pen 0000FF 1 solid");
    canvas.Clear();
    g.Polyline(pts, 10); // a last index beyond the points draws what there is
    EXPECT_EQ(canvas.Calls("Polyline").size(), 1u);
}

TEST(Graph, PlotLineElementStartsTheSeriesAtItsFirstPoint)
{
    TCanvasLog canvas;
    TGraph g(&canvas, 96, 800, 600);
    standardGraph(g);
    g.SetPlotData(clRed, GraphPlotLine, GraphPlotOriginNone);
    // (0, 10) is pixel (80, 414). With no plot origin, the first element moves there and draws a
    // zero-length line, and later elements continue from the pen, which is why PlotOrigin becomes
    // the current pen position.
    g.PlotLineElement(0, 10, 1);
    g.PlotLineElement(50, 25, 2);
    std::vector<std::string> expected = {"MoveTo 79,509", "MoveTo 80,414", "LineTo 80,414 pen 0000FF 1 solid",
                                         "LineTo 400,270 pen 0000FF 2 solid"};
    EXPECT_EQ(canvas.Lines, expected);
    EXPECT_EQ(g.PlotOrigin, GraphPlotOriginCurrentPenPos);

    canvas.Clear();
    // With the graph origin as plot origin, each element starts from (80, 510); the dotted type
    // draws with a width-2 dot pen although width 1 is passed.
    g.SetPlotData(clRed, GraphPlotDotted, GraphPlotOriginGraphOrigin);
    g.PlotLineElement(50, 25, 1);
    expected = {"MoveTo 80,510", "LineTo 400,270 pen 0000FF 2 dot"};
    EXPECT_EQ(canvas.Lines, expected);
}

TEST(Graph, AntialiasedLineBlendsByCoverage)
{
    TCanvasLog canvas;
    TGraph g(&canvas, 96, 800, 600);
    // A 10 by 10 pixel area with origin (0, 10) and one unit per pixel, so value (4, 10) is pixel
    // (4, 0).
    g.SetGraphPositionAndScale(0, 10, 10, -10, 0, 0, 10, 10, 1, 1, 0, 0);
    canvas.MoveTo(0, 0);
    g.LineToXYPointAntialias(4, 10, clBlack); // pixel (4, 0)
    // Level line: the end pixels are half covered, the inner ones fully.
    EXPECT_EQ(canvas.GetPixel(0, 0), RGB(128, 128, 128));
    EXPECT_EQ(canvas.GetPixel(1, 0), clBlack);
    EXPECT_EQ(canvas.GetPixel(3, 0), clBlack);
    EXPECT_EQ(canvas.GetPixel(4, 0), RGB(128, 128, 128));
    EXPECT_EQ(canvas.GetPixel(2, 1), clWhite);
    // The pen ends at the target, so the next antialiased segment can start from there.
    EXPECT_EQ(canvas.PenPos(), (TPoint{4, 0}));

    canvas.Clear();
    g.LineToXYPointAntialias(4, 10, clBlack); // no length: nothing drawn
    EXPECT_TRUE(canvas.Calls("SetPixel").empty());
    EXPECT_EQ(canvas.PenPos(), (TPoint{4, 0}));
}

TEST(Graph, PrintRatioRoundsHalfAwayFromZero)
{
    TCanvasLog canvas;
    canvas.Font.Size = 8;
    TGraph g(&canvas, 96, 800, 600);
    g.XOrigin = 3;
    // Pixel measures and font sizes are multiplied by 2.5 and rounded half away from zero: origin
    // 3 becomes 7.5 and then 8, tick lengths 2 and -2 become 5 and -5, the y heading offset of -45
    // becomes -112.5 and then -113, and font size 8 becomes 20.
    g.SetPrintRatio(2.5);
    EXPECT_EQ(g.XOrigin, 8);
    EXPECT_EQ(g.XMinorTickLength, 5);
    EXPECT_EQ(g.YMinorTickLength, -5);
    EXPECT_EQ(g.YHeadingHorzOffset, -113); // -112.5
    EXPECT_EQ(canvas.Font.Size, 20);
}

TEST(Graph, DrawGraphDrawsThePartsInOrder)
{
    TCanvasLog canvas;
    TGraph g(&canvas, 96, 800, 600);
    standardGraph(g);
    g.SetAxisHeadings("Flow", "Head", "Pump");
    // With every drawing flag on and the standard grid, the log starts with the white plot
    // background.
    g.DrawGraph(true, GraphGridStandard, true, true, true, true, true, true, true);
    ASSERT_FALSE(canvas.Lines.empty());
    EXPECT_EQ(canvas.Lines[0], "Rectangle 80,30 720,510 pen FFFFFF 1 solid brush FFFFFF solid");
    // The x labels at 0, 25, ..., 100 come first, then the y labels at 0, 10, ..., 50, so index 4
    // is the last x label and index 10 the last y label.
    auto texts = canvas.Calls("TextOut");
    // Five x labels, six y labels, the two headings and the title.
    ASSERT_EQ(texts.size(), 14u);
    EXPECT_NE(texts[0].find(Localised("\"0.0\"")), std::string::npos);
    EXPECT_NE(texts[4].find(Localised("\"100.0\"")), std::string::npos);
    EXPECT_NE(texts[10].find(Localised("\"50.0\"")), std::string::npos);
    EXPECT_NE(texts[12].find("\"Head\""), std::string::npos);
    // The y heading is written with an escapement of 900, a quarter turn, because escapement is
    // given in tenths of a degree.
    EXPECT_NE(texts[12].find("esc 900"), std::string::npos);
    EXPECT_NE(texts[13].find("\"Pump\" font Arial 8 FF0000"), std::string::npos);
    EXPECT_EQ(canvas.Font.Escapement, 0); // the turned heading font does not stay
    // Grid: five vertical and six horizontal lines in silver.
    int silver = 0;
    // Only lines drawn with the silver gridline pen are counted, which leaves out the axis lines
    // and ticks drawn in black.
    for (const std::string &line : canvas.Calls("LineTo"))
        silver += line.find("pen C0C0C0") != std::string::npos;
    EXPECT_EQ(silver, 11);
}

TEST(Graph, AxesBeforeAnyScaleDrawOnlyTheirLines)
{
    TCanvasLog canvas;
    TGraph g(&canvas, 96, 800, 600);
    // Width and height are set but no scale, so neither ticks nor values are drawn, even when 999
    // labels are asked for.
    g.XWidth = 100;
    g.YHeight = -100;
    g.DrawXAxis();
    g.DrawYAxis();
    g.DrawXAxisValues(999);
    EXPECT_EQ(canvas.Calls("LineTo").size(), 2u);
    EXPECT_TRUE(canvas.Calls("TextOut").empty());
}

TEST(Graph, SettingsRecordRoundTripsAndABadOneLeavesTheDefaults)
{
    TGraph g(nullptr, 96, 800, 600);
    standardGraph(g);
    g.SetAxisHeadings("Flow m³/h", "Head", "Pump 1");
    g.SelectColorArray(3);
    g.XValueFont.Style = TFontStyles{TFontStyle::fsBold};
    g.PlotType = GraphPlotDotted;
    TMemoryStream stream;
    // The stream holds every setting in a fixed layout: 4 + 4 + 753 + 96 + 32 + 12 + 210 + 99 + 8
    // = 1218 bytes.
    ASSERT_TRUE(g.SaveData(stream));
    // 4 flags, quadrant, three 251-byte texts, 24 integers, 4 reals, 3 offsets,
    // 5 fonts of 42 bytes, 11 pens of 9 bytes and two 4-byte enumerations.
    EXPECT_EQ(stream.Size(), 4 + 4 + 3 * 251 + 24 * 4 + 4 * 8 + 3 * 4 + 5 * 42 + 11 * 9 + 8);

    TGraph back(nullptr, 96, 800, 600);
    stream.Seek(0);
    ASSERT_TRUE(back.LoadData(stream));
    EXPECT_EQ(back.XHeading, "Flow m³/h");
    EXPECT_EQ(back.XWidth, 640);
    EXPECT_DOUBLE_EQ(back.YScaleEndValue, 50);
    EXPECT_EQ(back.XValueFont.Color, clRed);
    EXPECT_TRUE(back.XValueFont.Style.Contains(TFontStyle::fsBold));
    EXPECT_EQ(back.PlotType, GraphPlotDotted);

    // Cutting three bytes leaves the last field short, so the load fails, reports the format
    // message and leaves the graph at its defaults rather than keeping the values loaded earlier.
    std::vector<std::uint8_t> cut(stream.Bytes().begin(), stream.Bytes().end() - 3);
    TMemoryStream truncated(cut);
    std::string message;
    EXPECT_FALSE(back.LoadData(truncated, &message));
    EXPECT_EQ(message, "The file does not have the correct format and cannot be loaded.\r");
    EXPECT_EQ(back.XWidth, 0);
    EXPECT_TRUE(back.XHeading.empty());
    EXPECT_EQ(back.PlotType, GraphPlotLine);
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// Settings without divisions, without a rounding step or without a label
// spacing used to divide by zero; they now leave the scale alone and draw.
TEST(Graph, ZeroDivisionsStepsAndSpacingsChangeNothingAndDoNotFail)
{
    TCanvasLog canvas;
    TGraph g(&canvas, 96, 800, 600);
    g.SetGraphPositionByPercentages(10, 90, 15, 95, 0, 0);
    EXPECT_EQ(g.XWidth, 640);
    // Zero x divisions give an x increment of 0 and leave the end at 37; a y rounding step of 0
    // leaves the end at 50.
    g.SetGraphPositionAndScale(80, 510, 640, -480, 0, 0, 37, 50, 0, 5, 5, 0);
    EXPECT_EQ(g.XIncrement, 0);
    EXPECT_DOUBLE_EQ(g.XScaleEndValue, 37); // no divisions: nothing to round on
    EXPECT_DOUBLE_EQ(g.YScaleEndValue, 50); // no rounding step
    g.SetXRangeToRoundOnAutoChosenValue();
    EXPECT_DOUBLE_EQ(g.XScaleEndValue, 37);

    // 1e-310 over four divisions gives a subnormal division, and the only thing checked is that
    // the end stays non-negative.
    g.SetGraphScaleValues(0, 0, 1e-310, 50, 4, 5); // a division far below one
    g.SetXRangeToRoundOnAutoChosenValue();
    EXPECT_GE(g.XScaleEndValue, 0);

    g.SetGraphScaleValues(0, 0, 100, 50, 4, 5);
    // Even with zero label spacings, the fine grid still draws the 5 x labels and the 6 y labels.
    g.XValueIncrementSpacing = 0;
    g.YValueIncrementSpacing = 0;
    g.DrawGraph(false, GraphGridFine, true, true, true, true, false, false, false);
    EXPECT_EQ(canvas.Calls("TextOut").size(), 5u + 6u);
}

} // namespace
} // namespace tessaran
