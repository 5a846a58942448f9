// The pump editor's performance chart: the checked redraw that explains in
// the graph message box why a chart cannot be drawn, the redraw after the
// grid was read back, the placeholder picture and the chart itself.

#include "pumps/Pump_Data_Form.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "drawing/Canvas_Drawings.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Qt_Canvas.h"
#include "pumps/Image_Box.h"
#include "pumps/Pump_Popup_Form.h"
#include "units/Numeric_Entry.h"
#include "units/Util_Functions.h"
#include "units/widgets/RightEdit.h"
#include "network/Network_Class.h"
#include "platform/Bitmap.h"
#include "units/Unit_Format.h"

namespace tessaran {

namespace {

// Draws a fixed-speed pump's performance chart onto the form's picture boxes and uses a message
// box over the graph to explain why a chart cannot be drawn. The Draw button runs the checked
// redraw, which validates the grid and reports impeller limits that rule out iso-efficiency lines.
// It then asks for both charts through the grid-reading redraw, which fills the pump from the grid
// and paints only the chart on view. A chart is painted by binding a Qt canvas to the graph's
// GraphCanvas for the length of one drawing, because DrawPumpGraph does nothing without a canvas.
// The form's DrawingPump is a scratch copy that each drawing step refills before using it.
QString q(const std::string &text) { return QString::fromStdString(text); }

// Runs a drawing on a chart whose canvas paints the box's picture.
template <class Drawing>
void drawOnBox(TGraph &graph, TImageBox *box, Drawing drawing)
{
    {
        // The canvas paints straight into the box's Picture, and the chart code reaches it only
        // through GraphCanvas.
        TQtCanvas canvas(&box->Picture);
        graph.GraphCanvas = &canvas;
        drawing();
        // The pointer is cleared before the canvas dies, so any later DrawPumpGraph outside this
        // helper finds no canvas and returns at once.
        graph.GraphCanvas = nullptr;
    }
    // The repaint is requested only after the canvas's scope has closed.
    box->update();
}

} // namespace

void TPumpDataForm::showGraphMessage(const QString &text)
{
    // Sizing depends on the text, so the text is set first.
    LabelGraphMessage->setText(DialogDisplayText(text));
    // Over the graph's top left corner, as high as the text needs.
    const int width = std::min(400, ImagePumpCurve->width() - 20);
    // The width is capped at 400 and kept 20 pixels inside the picture (a 300-pixel picture gives
    // 280). A QWidget without height-for-width gives -1 from heightForWidth, so the max keeps at
    // least the minimum hint's height.
    GroupBoxGraphMessage->resize(width, std::max(GroupBoxGraphMessage->heightForWidth(width),
                                                 GroupBoxGraphMessage->minimumSizeHint().height()));
    GroupBoxGraphMessage->move(ImagePumpCurve->pos() + QPoint(10, 10));
    GroupBoxGraphMessage->show();
    // The box is a sibling laid over the picture, so raising it keeps it above the image.
    GroupBoxGraphMessage->raise();
}

void TPumpDataForm::ClearPumpGraph()
{
    // With drawing disabled the picture is left as it is and the enlarge button is not touched.
    if (!GraphDrawingEnabled)
        return;
    QImage &picture = ImagePumpCurve->Picture;
    {
        TQtCanvas canvas(&picture);
        // The whole picture is filled grey before the text goes on it.
        DrawFilledRectangle(canvas, 0, 0, picture.width(), picture.height(), 0xE0E0E0);
        canvas.Font.SetHeight(16);
        const struct {
            int y;
            const char *text;
        } lines[] = {{40, "To enter a pump curve:"},
                     {70, "Select 'Set Speed' as the pump model."},
                     {95, "Enter the pump curve points in the grid."},
                     {150, "Click on the Draw Graph button."},
                     {170, "to show the pump curve."}};
        // Each line is centred across the picture: a 200-pixel line on a 400-pixel picture starts
        // at x = 100.
        for (const auto &line : lines) {
            const int width = canvas.TextWidth(line.text);
            DrawCanvasText(canvas, (picture.width() - width) / 2, line.y, line.text, 0x808080, 10);
        }
    }
    ImagePumpCurve->update();
    // There is no chart to enlarge while the placeholder is shown.
    BitBtnEnlargeGraph->setEnabled(false);
}

// Not forced, so a grid locked on predicted data leads to the base-or-predicted question instead
// of a chart.
void TPumpDataForm::DrawGraph1Click() { DrawPumpGraphAndCheckData(false); }

void TPumpDataForm::DrawPumpGraphAndCheckData(bool ForceDrawGraph)
{
    // Only a set-speed pump's graph, and only while drawing is enabled.
    if (!GraphDrawingEnabled || EditedPump.PumpType != PumpFixedSpeed)
        return;
    // Any message left from an earlier draw is removed before the checks decide on a new one.
    GroupBoxGraphMessage->hide();
    // The diameter range of the iso-efficiency lines.
    const double Dmin = EditedPump.ImpellerDiameter_m * MinImpellerPercentOfBaseForIsoLines / 100.0;
    const double Dmax = EditedPump.ImpellerDiameter_m * MaxImpellerPercentOfBaseForIsoLines / 100.0;
    // The grid locked on predicted data: edit the points of which data?
    if (BitBtnDrawGraph->text() != QStringLiteral("Draw Graph") && !StringGridPumpPoints->isEnabled() &&
        !resultsMode_ && !ForceDrawGraph) {
        // A pump already running on its base data needs no choice, so nothing is drawn.
        if (EditedPump.isRunningOnBaseData())
            return;
        askBaseOrPredictedData();
        return;
    }
    // A grid that fails its checks clears the graph and says why.
    bool valid = false;
    int firstBlankRow = 0;
    QString message;
    // Only the flag and the message are used here; the blank-row index is ignored.
    CheckStringGridValid(valid, firstBlankRow, message);
    if (!valid) {
        // The placeholder is painted first so the message box sits over it and not over a stale
        // chart.
        ClearPumpGraph();
        showGraphMessage(message);
        return;
    }
    // Impeller limits that leave no room for the iso-efficiency lines are reported.
    LabelGraphMessage->clear();
    GroupBoxGraphMessage->hide();
    const TPump &p = EditedPump;
    // The reasons are searched only when isobars cannot be drawn and at least one impeller limit
    // is set; a pump with neither limit gets no message here.
    if (!p.isEfficiencyIsobarDrawingInfoValid() && (p.PumpImpellerDiameterMin_m > 0 || p.PumpImpellerDiameterMax_m > 0)) {
        const TUnit unit = p.ImpellerDiameterDisplayUnit;
        // Diameters are shown in the pump's display unit with three decimals, converted from
        // metres.
        auto D = [unit](double metres) { return q(convertUnitToString(unt_m, unit, 3, metres)); };
        const QString U = q(unitName(unit));
        const QString pc65 = q(formatFixed(0, MinImpellerPercentOfBaseForIsoLines));
        const QString pc140 = q(formatFixed(0, MaxImpellerPercentOfBaseForIsoLines));
        const QString pc40 = q(formatFixed(0, MaxImpellerTrimRangePercent));
        // One micrometre of slack keeps diameters that are equal up to rounding from tripping the
        // checks.
        constexpr double tolerance = 1e-6;
        QString text = QStringLiteral("Cannot draw efficiency isobars for the current data.");
        // The first matching reason wins, in this order; when none matches, the generic sentence
        // above stays. For example, with Dmin = 0.13 m and a specified minimum of 0.12 m, 0.13 −
        // 1e-6 > 0.12 selects this text.
        if (Dmin - tolerance > p.PumpImpellerDiameterMin_m)
            text = QStringLiteral("Re: Impeller Diameter \r\rThe data does not meet requirements to draw predicted "
                                  "curve for min diameter specified.\r\rMin Impeller Diameter specified as ") +
                   D(p.PumpImpellerDiameterMin_m) + QStringLiteral(" ") + U + QStringLiteral("\r\r") +
                   QStringLiteral("Can only predict data for impeller diameter down to ") + pc65 +
                   QStringLiteral("% of the diameter used to specify the base data.") + QStringLiteral("\r\r") +
                   QStringLiteral("Base Impeller Diameter is ") + D(p.ImpellerDiameter_m) + QStringLiteral(" ") + U +
                   QStringLiteral("\r\r") + QStringLiteral("Min predictable diameter is ") + D(Dmin) +
                   QStringLiteral(" ") + U;
        else if (p.PumpImpellerDiameterMin_m > p.ImpellerDiameter_m + tolerance)
            text = QStringLiteral("Re: Impeller Diameter \r\rMin impeller diameter cannot be greater than impeller "
                                  "diameter used to specify the base data.");
        else if (Dmax + tolerance < p.PumpImpellerDiameterMax_m)
            text = QStringLiteral("Re: Impeller Diameter \r\rThe data does not meet requirements to draw predicted "
                                  "curve for max diameter specified.\r\rMax Impeller Diameter specified as ") +
                   D(p.PumpImpellerDiameterMax_m) + QStringLiteral(" ") + U + QStringLiteral("\r\r") +
                   QStringLiteral("Can only predict data for impeller diameter up to ") + pc140 +
                   QStringLiteral("% of the diameter used to specify the base data.") + QStringLiteral("\r") +
                   QStringLiteral("Base Impeller Diameter is ") + D(p.ImpellerDiameter_m) + QStringLiteral(" ") + U +
                   QStringLiteral("\r\r") + QStringLiteral("Max predictable diameter is ") + D(Dmax) +
                   QStringLiteral(" ") + U;
        else if (p.ImpellerDiameter_m - tolerance > p.PumpImpellerDiameterMax_m)
            text = QStringLiteral("Re: Impeller Diameter \r\rMax impeller diameter cannot be smaller than impeller "
                                  "diameter used to specify the base data.");
        else if (!p.IsMinImpellerToMaxImpellerRatioOk())
            text = QStringLiteral("The minimum impeller diameter is over \r") + pc40 +
                   QStringLiteral("% less than the maximum impeller diameter. ") + QStringLiteral("\r\r") +
                   QStringLiteral("Check if this is correct.");
        else if (p.isEfficiencyCurveZero())
            text = QStringLiteral("Re: Efficiency Data \r\rEfficiency values for each data point should be specified "
                                  "at between 0% and 100% to allow efficiency lines to be shown on the graph.\r\r");
        // The message is only a warning: the charts below are still drawn.
        showGraphMessage(text);
    }
    // Draw both graphs.
    BitBtnEnlargeGraph->setEnabled(true);
    // Both graphs are passed, but the callee paints only the one on view, so the other is left as
    // it was.
    DrawPumpGraphAfterUpdateFromStringGrid(*PumpGraphLarge, false, 65, EditedPump);
    DrawPumpGraphAfterUpdateFromStringGrid(*PumpGraphSmall, false, 65, EditedPump);
}

// Re-checks the grid and reads it into ThePump before drawing, so the chart always shows what the
// grid holds.
void TPumpDataForm::DrawPumpGraphAfterUpdateFromStringGrid(TGraph &PumpGraph, bool PDFversion, int xOffset,
                                                           TPump &ThePump)
{
    if (ThePump.PumpType != PumpFixedSpeed)
        return;
    bool valid = false;
    int firstBlankRow = 0;
    QString message;
    CheckStringGridValid(valid, firstBlankRow, message);
    if (!valid) {
        // Unlike the checked redraw, this path only shows the reason and leaves the old picture in
        // place.
        showGraphMessage(message);
        return;
    }
    // Reading the grid can still fail after the checks passed, and the flag is reused for that
    // result.
    UpdatePumpFromStringGrid(ThePump, valid);
    if (!valid)
        return;
    // Only the chart on view is drawn.
    const bool largeOnView = !Panel2->isHidden();
    if (&PumpGraph == PumpGraphLarge.get() && largeOnView)
        drawOnBox(PumpGraph, ImagePumpCurveLarge, [&] { DrawPumpGraph(PumpGraph, PDFversion, xOffset, ThePump); });
    else if (&PumpGraph == PumpGraphSmall.get() && !largeOnView)
        drawOnBox(PumpGraph, ImagePumpCurve, [&] { DrawPumpGraph(PumpGraph, PDFversion, xOffset, ThePump); });
}

// Redraws both charts from EditedPump as it stands, without checking or reading the grid.
void TPumpDataForm::drawBothCharts()
{
    drawOnBox(*PumpGraphLarge, ImagePumpCurveLarge, [&] { DrawPumpGraph(*PumpGraphLarge, false, 65, EditedPump); });
    drawOnBox(*PumpGraphSmall, ImagePumpCurve, [&] { DrawPumpGraph(*PumpGraphSmall, false, 65, EditedPump); });
}

// Blends TheColor over the canvas's top-left TheWidth × TheHeight area at TheOpacityPercent: 40
// gives alpha lround(0.4 × 255) = 102.
void ConvertCanvasOpacity(TCanvas &TheCanvas, int TheWidth, int TheHeight, int TheOpacityPercent, TColor TheColor)
{
    const int alpha = static_cast<int>(std::lround(TheOpacityPercent / 100.0 * 255));
    // Zero or negative opacity leaves the canvas untouched.
    if (alpha <= 0)
        return;
    if (auto *qt = dynamic_cast<TQtCanvas *>(&TheCanvas)) {
        QPainter &painter = qt->Painter();
        painter.save();
        // Alpha is clamped to 255, so any percentage over 100 gives a solid fill.
        painter.setOpacity(std::min(alpha, 255) / 255.0);
        painter.fillRect(QRect(0, 0, TheWidth, TheHeight), ToQColor(TheColor));
        painter.restore();
        return;
    }
    // Another canvas: blend pixel by pixel.
    const int a = std::min(alpha, 255);
    for (int y = 0; y < TheHeight; ++y)
        for (int x = 0; x < TheWidth; ++x) {
            const TColor p = TheCanvas.GetPixel(x, y);
            // Integer blend, rounded to the nearest value by the +127: with a = 102, blending 0
            // toward 255 gives (26010 + 127) / 255 = 102.
            auto mix = [a](int from, int to) { return (from * (255 - a) + to * a + 127) / 255; };
            // Red is read from the low byte, green from the next and blue from the third, and the
            // colour is rebuilt in that layout; any higher byte of the pixel is dropped.
            const int r = mix(p & 0xFF, TheColor & 0xFF);
            const int g = mix((p >> 8) & 0xFF, (TheColor >> 8) & 0xFF);
            const int b = mix((p >> 16) & 0xFF, (TheColor >> 16) & 0xFF);
            TheCanvas.SetPixel(x, y, static_cast<TColor>(r | (g << 8) | (b << 16)));
        }
}

void TPumpDataForm::DrawPumpGraph(TGraph &PumpGraph, bool PDFversion, int xOffset, TPump &ThePump)
{
    (void)xOffset; // every caller passes 65; the chart does not depend on it
    TCanvas *C = PumpGraph.GraphCanvas;
    // The canvas is bound by drawOnBox, or by the caller for another target; without one nothing
    // is drawn.
    if (!C)
        return;
    const double rho = density_;
    TFluid fluid;
    TConfigOptions settings;
    // Without a network the fluid and settings keep their default-constructed values, so the
    // headings use those defaults.
    if (network_) {
        fluid = network_->GetPipeFluid(pipeId_);
        settings = network_->ConfigOptions;
    }
    const TPumpGraphOptions &o = ThePump.PumpGraphOptions;
    const TPumpPoints &shown = ThePump.PumpPoints;
    const TUnit flowUnit = shown.FlowDisplayUnit;
    const TUnit headUnit = shown.HeadDisplayUnit;
    // Flow conversions use a standard 15 °C, 101325 Pa reference together with the form's density.
    auto flowTo = [&](TUnit from, double value) {
        return convertFlowUnit(from, flowUnit, std_15degC_101325Pa, value, rho, 0, 288.15, 1.01325);
    };
    auto headTo = [&](double head_mHd) { return convertHeadPressureUnit(unt_m_hd_fluid, headUnit, head_mHd, rho); };
    try {
        // Ranges from the maximum impeller.
        bool valid = false;
        // DrawingPump is a scratch copy moved to the maximum impeller diameter at the pump's
        // speed; its points set the axis ranges.
        DrawingPump.CopyPump(ThePump);
        DrawingPump.UpdateRunningDataForSpeedAndImpellerDiameter1(ThePump.Speed_rpm,
                                                                  DrawingPump.PumpImpellerDiameterMax_m, rho, valid);
        double Emax = 0.01;
        // When a maximum impeller at least as large as the base is set, the base curves' peak
        // efficiency is taken first, and the scratch pump is then returned to the maximum
        // impeller.
        if (ThePump.PumpImpellerDiameterMax_m > 0 && ThePump.PumpImpellerDiameterMax_m >= ThePump.ImpellerDiameter_m) {
            DrawingPump.CopyRunningDataFromBaseData();
            DrawingPump.calcPumpCurves(rho);
            Emax = DrawingPump.GetMaxEfficiencywithEffiencyGreaterThanZero();
            DrawingPump.UpdateRunningDataForSpeedAndImpellerDiameter1(
                ThePump.Speed_rpm, DrawingPump.PumpImpellerDiameterMax_m, rho, valid);
        }
        // The lowest efficiency comes from the maximum-impeller data; the highest is the larger of
        // the two peaks, capped at 90, and both bound the iso-efficiency values.
        const double Emin = DrawingPump.GetPointMinEfficiencywithEffiencyGreaterThanZero();
        Emax = std::max(Emax, DrawingPump.GetMaxEfficiencywithEffiencyGreaterThanZero());
        if (Emax > 90)
            Emax = 90;

        // Headings.
        std::string flowHeading = "Flow - " + unitName(flowUnit);
        // A gas shown in a volume-flow unit gets the density the flow is quoted at in the heading.
        if (fluid.FluidIsGas && !isMassFlowUnit(flowUnit))
            flowHeading += " @ " +
                           convertUnitToString(unt_kg_m3, settings.UnitOfDensity,
                                               unitDecimals(settings.UnitOfDensity), rho) +
                           " " + unitName(settings.UnitOfDensity);
        std::string headHeading = "Head - " + unitName(headUnit);
        // Water-column units need no fluid name; other fluid-head units name the fluid and its
        // temperature.
        if (headUnit == unt_m_H2O || headUnit == unt_mm_H2O || headUnit == unt_ft_H2O || headUnit == unt_in_H2O)
            headHeading += " ";
        else if (isFluidHeadUnit(headUnit))
            headHeading += " " + fluid.name + " (" +
                           convertUnitToString(unt_degrees_K, settings.UnitOfTemperature, 0, fluid.degrees_K) +
                           unitName(settings.UnitOfTemperature) + ")";

        // The largest values, at the maximum impeller.
        const TPumpPoints &top = DrawingPump.PumpPoints;
        // Points are indexed from 1 to PointsCount, so Points[n] is the last point and gives the
        // largest flow.
        const int n = top.PointsCount;
        double Qmax = 0, Hmax = 0, Nmax = 0;
        if (n >= 1) {
            Qmax = flowTo(unt_m3_sec, top.Points[n].Flow_m3s);
            double atMax = 0, maxHead = 0;
            // The head axis is sized by the curve's peak head between the first and last flows,
            // which can lie above the head at either end.
            DrawingPump.PumpCurve_Qkgs_mHd.CalculateXAtMaxY(atMax, maxHead, top.Points[1].Flow_kgs,
                                                            top.Points[n].Flow_kgs);
            Hmax = headTo(maxHead);
            double npshr = top.Points[n].NPSHr_mHd;
            // While n is within the base data's capacity, the base data's last NPSHr also counts,
            // so the strip fits both.
            if (n <= MaxPumpPoints)
                npshr = std::max(npshr, DrawingPump.BaseDataPumpPoints.Points[n].NPSHr_mHd);
            // The stored NPSHr is in water column or fluid head depending on the flag, and is
            // converted to its own display unit.
            Nmax = convertHeadPressureUnit(top.SetNPSHr_Stored_mH2O ? unt_m_H2O : unt_m_hd_fluid,
                                           top.NPSHrDisplayUnit, npshr, rho);
        }
        // A zero, negative or NaN maximum becomes 1, so no axis gets an empty range.
        if (!(Qmax > 0))
            Qmax = 1;
        if (!(Hmax > 0))
            Hmax = 1;
        if (!(Nmax > 0))
            Nmax = 1;

        // Set-up.
        PumpGraph.ClearImage(clWhite);
        // The graph is wiped and its data cleared before the strips and the head chart are drawn
        // over it.
        PumpGraph.ClearData();
        PumpGraph.SetCanvasFontData(clBlack, 8, TFontStyles{}, "Arial", TBrushStyle::bsClear);
        PumpGraph.SetAxisFontSize(8);
        int widthHead = 2, widthIso = 2, widthPref = 8, widthStrip = 1, widthPoint = 4;
        // The PDF version uses larger text and thicker lines throughout.
        if (PDFversion) {
            PumpGraph.SetAxisFontSize(18);
            C->Font.Size = 18;
            widthHead = 3;
            widthIso = 3;
            widthPref = 10;
            widthStrip = 3;
            widthPoint = 6;
        }
        PumpGraph.SelectColorArray(0);
        // Sets the first six Y colour slots to one colour and the last to silver, so each strip's
        // axis takes its curve's colour.
        auto yColours = [&](TColor colour) {
            PumpGraph.SetYColorData(colour, colour, colour, colour, colour, colour, clSilver);
        };
        yColours(clBlack);

        // Layout.
        const TPumpGraphLayout layout = PumpGraphLayout(o.ShowNPSHr, o.ShowPower);
        // When either strip is shown it carries the flow heading, so the head chart leaves its x
        // heading blank.
        const bool strips = o.ShowNPSHr || o.ShowPower;

        // The head chart's scale fixes the plot rectangle.
        auto headChart = [&] {
            // The head chart is placed and scaled before anything is drawn so that the traced
            // image lands in its plot rectangle. It is placed again after the strips have moved
            // the graph. The 2 % headroom turns a maximum flow of 50 into a scale end of 51.
            PumpGraph.SetGraphPositionByPercentages(12, 95, layout.HeadFrom, layout.HeadTo, 60, 20);
            PumpGraph.SetGraphScaleValues(0, 0, 1.02 * Qmax, 1.02 * Hmax, 10, 10);
            PumpGraph.SetXRangeToRoundOnAutoChosenValue();
            PumpGraph.SetYRangeToRoundOnAutoChosenValue();
            PumpGraph.SetAxisHeadingOffsetsAutomatic();
        };
        headChart();

        // The traced image behind the chart.
        const TImportedPumpSheet &sheet = ThePump.ImportedPumpSheet;
        // The sheet is drawn only if it was imported, its bitmap was kept and the option is on.
        if (sheet.Imported && sheet.SaveImportedBitmap && o.ShowImportedPumpSheet)
            drawTracedImage(PumpGraph, ThePump);

        // NPSHr strip.
        if (o.ShowNPSHr) {
            yColours(o.ColorNpshr);
            // Negative tick lengths are used for the left-hand axes; the right-hand efficiency
            // axis uses positive ones.
            PumpGraph.SetYTickLengths(-2, -4, -6);
            PumpGraph.SetGraphPositionByPercentages(12, 95, layout.NPSHrFrom, layout.NPSHrTo, 60, 20);
            // NPSHr gets 40 % headroom and a coarser Y division than the head chart.
            PumpGraph.SetGraphScaleValues(0, 0, 1.02 * Qmax, 1.4 * Nmax, 10, 2);
            PumpGraph.SetXRangeToRoundOnAutoChosenValue();
            PumpGraph.SetYRangeToRoundOnAutoChosenValue();
            PumpGraph.SetAxisHeadings(flowHeading, "NPSHr - " + unitPlainName(top.NPSHrDisplayUnit), "");
            // The canvas font follows the axis value font so the strip's headings are sized by it.
            C->Font.Size = PumpGraph.XValueFont.Size;
            PumpGraph.SetAxisHeadingOffsetsAutomatic();
            PumpGraph.SetYDecimalPlaces(2);
            PumpGraph.DrawGraph(true, o.GridLinesStyle, true, true, true, true, !o.ShowPower, true, false);
            ThePump.DrawNPSHrCurve(PumpGraph, rho, o.ColorNpshr, widthStrip, clWhite);
        }

        // Power strip (the power unit is settled on a copy: the pump
        // drawn stays as it is).
        if (o.ShowPower) {
            TPump powered;
            powered.CopyPump(ThePump);
            const TUnit powerUnit = powered.getPowerDisplayUnit();
            yColours(o.ColorPower);
            PumpGraph.SetYTickLengths(-2, -4, -6);
            PumpGraph.SetGraphPositionByPercentages(12, 95, layout.PowerFrom, layout.PowerTo, 60, 20);
            // The power scale comes from the drawn pump's largest point power, converted from kW
            // to the unit chosen on the copy.
            double Pmax = convertUnit(unt_KW, powerUnit, ThePump.GetPointMaxPower_Kw_withEffiencyGreaterThanZero());
            if (!(Pmax > 0))
                Pmax = 1.0;
            PumpGraph.SetGraphScaleValues(0, 0, 1.02 * Qmax, 1.02 * Pmax, 10, 2);
            PumpGraph.SetXRangeToRoundOnAutoChosenValue();
            PumpGraph.SetYRangeToRoundOnAutoChosenValue();
            PumpGraph.SetAxisHeadings(flowHeading, "Power " + unitPlainName(powerUnit), "");
            PumpGraph.SetAxisHeadingOffsetsAutomatic();
            PumpGraph.SetYDecimalPlaces(2);
            PumpGraph.DrawGraph(true, o.GridLinesStyle, true, true, true, true, true, true, true);
            powered.DrawPowerCurve(PumpGraph, rho, o.ColorPower, widthStrip, clWhite);
        }

        // The head chart's frame.
        yColours(clBlack);
        PumpGraph.SetYTickLengths(-2, -4, -6);
        // The strips left the graph at their own position and scale, so the head chart's frame is
        // set up again before its axes are drawn.
        headChart();
        std::string title;
        if (o.ShowPrefOpRange) {
            double from = 0, to = 0;
            TUnit unit = flowUnit;
            // The preferred-range limits are filled in the flow display unit for the title.
            ThePump.CalcBEPFlow(rho, from, to, unit);
            title = "Preferred Operating region between " + formatForUnit(flowUnit, from) + " and " +
                    formatForUnit(flowUnit, to) + " " + unitName(flowUnit);
        }
        PumpGraph.SetAxisHeadings(strips ? "" : flowHeading, headHeading, title);
        PumpGraph.XGridlinesPen.Color = o.ColorGridLines;
        PumpGraph.YGridlinesPen.Color = o.ColorGridLines;
        PumpGraph.XGridLinesColor = o.ColorGridLines;
        PumpGraph.YGridLinesColor = o.ColorGridLines;
        // Scales ending below 100 get one decimal and larger ones get none.
        PumpGraph.SetYDecimalPlaces(PumpGraph.YScaleEndValue < 100 ? 1 : 0);
        PumpGraph.DrawGraph(false, o.GridLinesStyle, true, true, true, true, true, true, true);

        // Iso-efficiency lines.
        if (o.ShowEfficiencyIso && ThePump.isEfficiencyIsobarDrawingInfoValid()) {
            // The step is capped between 1 and 20, and the values run from just below Emin up to
            // Emax.
            const double step = IsoEfficiencyStep(o.EfficiencyIsoPercent);
            std::string errorText;
            double errorDiameter = 0;
            for (double e : IsoEfficiencyValues(Emin, Emax, step))
                DrawingPump.DrawEfficiencyIsoLine(PumpGraph, e, rho, o.ColorEfficiency, widthIso,
                                                  LightenColor(o.ColorEfficiency), widthIso + 1, errorText,
                                                  errorDiameter);
            // A failing diameter is stored for the move-to-problem button, which is shown along
            // with the error text.
            if (errorDiameter > 0 && !errorText.empty()) {
                problemDiameter_m_ = errorDiameter;
                BitBtnMoveToProblemDiam->show();
                showGraphMessage(q(errorText));
            }
        }

        // Preferred operating region.
        if (o.ShowPrefOpRange)
            ThePump.DrawBestEfficiencyHighlight(PumpGraph, rho, o.ColorPrefOpRange, widthPref);

        // Envelope, minimum impeller first.
        double Qa = 0, Ha = 0, Qb = 0, Hb = 0;
        // The envelope's points are marked only while the point-efficiency panel is visible and
        // outside results mode.
        const bool pointsShown = PanelPointEfficiencies->isVisible() && !resultsMode_;
        if (o.ShowEnvelope) {
            // Each call refills DrawingPump from ThePump's base data and moves it to a limit
            // diameter. A minimum below the lower isobar limit is raised to that limit, and a
            // maximum above the upper limit is lowered to it.
            auto envelope = [&](double diameter_m, bool minimum, double percent, double &Qx, double &Hx) {
                DrawingPump.CopyPump(ThePump);
                DrawingPump.CopyRunningDataFromBaseData();
                DrawingPump.calcPumpCurves(rho);
                const double base = DrawingPump.ImpellerDiameter_m;
                double d = diameter_m;
                if (minimum && d < base * MinImpellerPercentOfBaseForIsoLines / 100)
                    d = base * MinImpellerPercentOfBaseForIsoLines / 100;
                if (!minimum && d > base * MaxImpellerPercentOfBaseForIsoLines / 100)
                    d = base * MaxImpellerPercentOfBaseForIsoLines / 100;
                bool ok = false;
                DrawingPump.UpdateRunningDataForSpeedAndImpellerDiameter1(ThePump.Speed_rpm, d, rho, ok);
                DrawingPump.DrawFlowVersusHeadCurve(PumpGraph, rho, o.ColorEnvelope, widthHead,
                                                    LightenColor(o.ColorEnvelope));
                const int last = DrawingPump.PumpPoints.PointsCount;
                if (last >= 1) {
                    // The minimum-flow point is a percentage of the last point's flow, in kg/s;
                    // for example, 30 % of 20 kg/s gives 6 kg/s. Dividing by the density gives the
                    // volume flow the head is read at.
                    Qx = DrawingPump.PumpPoints.Points[last].Flow_kgs * percent / 100;
                    Hx = DrawingPump.calcPumpHead_mHd_Fluid(Qx / rho, rho);
                }
                if (pointsShown) {
                    // The selected point is highlighted only on the curve it belongs to; 0 is
                    // passed for the other curve.
                    const int highlight = selectedPointOnMinimum_ == minimum ? selectedPoint_ : 0;
                    if (minimum)
                        DrawingPump.DrawMinDiameterFlowVersusHeadPoints(PumpGraph, rho, 0x008000, GraphTextNone,
                                                                        highlight, 0x00FFFF);
                    else
                        DrawingPump.DrawMaxDiameterFlowVersusHeadPoints(PumpGraph, rho, 0x008000, GraphTextNone,
                                                                        highlight, 0x00FFFF);
                }
            };
            // Qa and Ha belong to the minimum impeller and Qb and Hb to the maximum; a limit that
            // is not set leaves its pair at 0.
            if (ThePump.PumpImpellerDiameterMin_m > 0)
                envelope(ThePump.PumpImpellerDiameterMin_m, true, o.MinDiamMinFlowPercent, Qa, Ha);
            if (ThePump.PumpImpellerDiameterMax_m > 0)
                envelope(ThePump.PumpImpellerDiameterMax_m, false, o.MaxDiamMinFlowPercent, Qb, Hb);
        }

        // Design curve.
        if (o.ShowDesignCurve)
            ThePump.DrawFlowVersusHeadCurve(PumpGraph, rho, o.ColorDesignCurve, widthHead,
                                            LightenColor(o.ColorDesignCurve));

        // Best-efficiency point.
        if (CheckBoxEffic->isChecked() && ThePump.GetMaxEfficiencywithEffiencyGreaterThanZero() > 0)
            ThePump.DrawBestEfficiencyPoint(PumpGraph, rho, o.ColorEfficiency, 2);

        // Efficiency curve on a right-hand axis.
        if (o.ShowEfficiencyLine) {
            yColours(o.ColorEfficiency);
            PumpGraph.SetAxisHeadingOffsetsAutomatic();
            const double factor = PDFversion ? 1.0 : 0.6;
            // The heading offset is negated, and shrunk to 60 % on screen, so the heading sits
            // outside the right-hand axis.
            PumpGraph.YHeadingHorzOffset = -static_cast<int>(std::trunc(PumpGraph.YHeadingHorzOffset * factor));
            PumpGraph.SetYTickLengths(2, 4, 6);
            PumpGraph.YHeading = "Efficiency %";
            const double savedEnd = PumpGraph.YScaleEndValue;
            // The efficiency axis and curve use a 0–100 scale. The head chart's end value is
            // restored afterwards, and anything drawn later still uses the head scale.
            PumpGraph.YScaleEndValue = 100;
            PumpGraph.SetYDecimalPlaces(0);
            // Shifting the origin by the plot width draws the Y axis on the right edge; the origin
            // is moved back before the curve is drawn.
            PumpGraph.XOrigin += PumpGraph.XWidth;
            PumpGraph.DrawYAxis();
            PumpGraph.DrawYAxisValues(999);
            PumpGraph.DrawYAxisHeading();
            PumpGraph.XOrigin -= PumpGraph.XWidth;
            ThePump.DrawEfficiencyCurve(PumpGraph, rho, o.ColorEfficiency, widthIso, LightenColor(o.ColorEfficiency));
            PumpGraph.YScaleEndValue = savedEnd;
            // An efficiency curve that does not rise to the BEP and then fall raises a warning;
            // the chart stays drawn.
            if (!ThePump.isEfficiencyCurveValid()) {
                const TUnit unit = ThePump.ImpellerDiameterDisplayUnit;
                showGraphMessage(
                    QStringLiteral("Warning:\r\rThe predicted pump efficiency curve for \r\rImpeller diameter = ") +
                    q(convertUnitToString(unt_m, unit, 3, ThePump.ImpellerDiameter_m)) + QStringLiteral(" ") +
                    q(unitPlainName(unit)) + QStringLiteral(" ") + QStringLiteral("\r\r") +
                    QStringLiteral("has efficiencies that do not always increase up to the BEP (Best Efficiency "
                                   "Point) ") +
                    QStringLiteral("and decrease after the BEP.") + QStringLiteral("\r\r") +
                    QStringLiteral("i.e. the efficiency curve has a 'bump' in it which may not be correct.") +
                    QStringLiteral("\r\r") + QStringLiteral("Please adjust the efficiency curve multipliers ") +
                    QStringLiteral("until this message no longer appears."));
            }
        }

        // Minimum-flow line.
        if (o.ShowMinFlowLine)
            ThePump.DrawLine(PumpGraph, flowTo(unt_kg_sec, Qb), headTo(Hb), flowTo(unt_kg_sec, Qa), headTo(Ha),
                             o.ColorMinFlowLine, 3);

        // In results mode the read-out shows the pipe's calculated flow.
        if (resultsMode_ && pipe_)
            showReadoutFlow(pipe_->FlowUncompressed_m3s,
                            q(convertFlowUnitToString(unt_m3_sec, flowUnit, 4, std_15degC_101325Pa,
                                                      pipe_->FlowUncompressed_m3s, rho, 0, 288.15, 1.01325)));

        // Operating point and system curve, at the read-out's flow: the one
        // the form wrote at its full value, a typed one as read.
        if (o.ShowDesignPoint && !RightEditFlow->text().isEmpty()) {
            bool flowValid = false;
            double flow = 0;
            // A read-out still holding what the form wrote gives the stored m³/s value; otherwise
            // the typed text is parsed, and unreadable text gives a flow of 0.
            if (double shown_m3s = 0; shownReadoutFlow(shown_m3s)) {
                flow = flowTo(unt_m3_sec, shown_m3s);
            } else {
                flow = ReadRealFromEdit(RightEditFlow, flowValid, true, false);
                if (!flowValid)
                    flow = 0;
            }
            if (o.ShowSystemCurve)
                ThePump.DrawSystemCurve(PumpGraph, flow, rho, o.ColorSystemCurve, widthHead, o.ColorSystemCurve);
            ThePump.DrawOperatingPoint(PumpGraph, flow, rho, o.ColorDesignPoint, widthPoint);
        }

        // Logo.
        if (o.ShowImportedLogo && ThePump.ImportedLogoLoaded)
            drawLogo(PumpGraph, ThePump.ImportedLogoBitmap.Bitmap());

        // The enlarge button and the fade controls of a traced image.
        BitBtnEnlargeGraph->setEnabled(true);
        const bool faded = sheet.Imported && o.ShowImportedPumpSheet;
        GroupBoxImageOpacity->setVisible(faded);
        GroupBoxImageOpacity2->setVisible(faded);
        ImagePumpCurve->update();
    } catch (const std::exception &) {
        // Any std::exception stops the drawing and leaves whatever was already painted.
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("An error occured while drawing the pump graph.\r\rPlease check the values "
                                             "and units are correct.\r\rIn particular, check the impeller diameter "
                                             "value and the diameter units."),
                              this);
    }
}

// A value below 1, or NaN, gives 1; values from 1 to 20 are kept and larger ones become 20. For
// example, 7.5 gives 7.5 and 35 gives 20.
double IsoEfficiencyStep(double EfficiencyIsoPercent)
{
    if (!(EfficiencyIsoPercent >= 1))
        return EfficiencyIsoPercent > 20 ? 20 : 1;
    return std::min(EfficiencyIsoPercent, 20.0);
}

std::vector<double> IsoEfficiencyValues(double Emin, double Emax, double Step)
{
    std::vector<double> values;
    // Starts on the multiple of 5 at or below Emin + 1: for Emin 33.2, trunc gives 34, 34 / 5 = 6,
    // so the start is 30.
    double e = 5.0 * (static_cast<long long>(std::trunc(Emin + 1)) / 5);
    // Steps over 5 start on a multiple of 10 instead, so 35 becomes 30.
    if (Step > 5)
        e = 10.0 * std::trunc(e / 10);
    // Values run up to Emax inclusive, with at most MaxIsoEfficiencyLines lines.
    while (e <= Emax && values.size() < MaxIsoEfficiencyLines) {
        values.push_back(e);
        e += Step;
    }
    // With a step of 10, a gap of 5 or more above the last line adds a half step: for Emax 77 the
    // values 30 to 70 gain 75.
    if (Step == 10 && !values.empty() && Emax - values.back() >= 5 && values.size() < MaxIsoEfficiencyLines)
        values.push_back(values.back() + 5);
    return values;
}

// Stretches the imported pump sheet so that its calibrated axes line up with the chart's axes,
// fades it toward white, and paints it into the plot rectangle.
void TPumpDataForm::drawTracedImage(TGraph &PumpGraph, const TPump &ThePump)
{
    const TImportedPumpSheet &sheet = ThePump.ImportedPumpSheet;
    const QString failed = QStringLiteral("Cannot size and scale imported image.\r\rCheck x and y axis are defined "
                                          "on the imported image.");
    try {
        const double rho = density_;
        const double atm = atmosphere();
        const TUnit flowUnit = ThePump.PumpPoints.FlowDisplayUnit;
        const TUnit headUnit = ThePump.PumpPoints.HeadDisplayUnit;
        const double x0 = convertFlowUnit(sheet.xUnits, flowUnit, std_15degC_101325Pa, sheet.xMin, rho, 0, 288.15, 1.01325);
        const double x1 = convertFlowUnit(sheet.xUnits, flowUnit, std_15degC_101325Pa, sheet.xMax, rho, 0, 288.15, 1.01325);
        // Head values are converted as pressures, using the atmosphere and the density.
        const double y0 = convertPressure(sheet.yUnits, headUnit, sheet.yMin, atm, rho);
        const double y1 = convertPressure(sheet.yUnits, headUnit, sheet.yMax, atm, rho);
        // An uncalibrated sheet has no scale to stretch by.
        if (std::abs(y1 - y0) == 0 || y1 == 0 || std::abs(x1 - x0) == 0 || x1 == 0 || !std::isfinite(x0 + x1 + y0 + y1))
            throw std::runtime_error("axes not defined");
        const int px0 = sheet.xAxisMinImageX, px1 = sheet.xAxisMaxImageX;
        const int py0 = sheet.yAxisMinImageY, py1 = sheet.yAxisMaxImageY;
        const double dy = std::abs(py1 - py0);
        // The pixel offset from the head-axis minimum down to zero head. For example, rows 400 to
        // 100 spanning 10 to 40 give 10 pixels per unit, so oy = 100, zero head is row 500, and a
        // scale end of 50 maps to row 500 − 500 = 0.
        const long oy = std::lround(dy / std::abs(y1 - y0) * y0);
        const long rowHead0 = py0 + oy;
        const long rowYEnd = py0 + oy - std::lround(PumpGraph.YScaleEndValue / y1 * (dy + oy));
        const double dx = std::abs(px1 - px0);
        // The same mapping across the width. For example, columns 50 to 350 spanning 20 to 80 give
        // 5 pixels per unit, so ox = 100, zero flow is column −50, and a scale end of 100 maps to
        // column 450.
        const long ox = std::lround(dx / std::abs(x1 - x0) * x0);
        const long colFlow0 = px0 - ox;
        const long colXEnd = px0 - ox + std::lround(PumpGraph.XScaleEndValue / x1 * (dx + ox));
        const TBitmap &picture = sheet.PumpSheetBitmap.Bitmap();
        // An empty bitmap or a zero-size source rectangle would divide by zero in the scales
        // below.
        if (picture.Empty() || colXEnd == colFlow0 || rowHead0 == rowYEnd)
            throw std::runtime_error("empty picture rectangle");

        // YHeight is negative because the plot rises from its origin, so it is negated to give a
        // size.
        const int plotWidth = PumpGraph.XWidth, plotHeight = -PumpGraph.YHeight;
        TBitmap faded(plotWidth + 1, plotHeight + 1);
        faded.Fill(clWhite);
        {
            TBitmapCanvas onFaded(faded);
            const double sx = double(plotWidth + 1) / double(colXEnd - colFlow0);
            const double sy = double(plotHeight + 1) / double(rowHead0 - rowYEnd);
            // The whole picture is offset so that the zero-flow column lands at x = 0 and the
            // scale-end row at y = 0 of the faded bitmap; the overhang is clipped.
            const int left = static_cast<int>(std::lround(-colFlow0 * sx));
            const int top = static_cast<int>(std::lround(-rowYEnd * sy));
            const TRect whole{left, top, left + static_cast<int>(std::lround(picture.Width() * sx)),
                              top + static_cast<int>(std::lround(picture.Height() * sy))};
            if (auto *qt = dynamic_cast<TQtCanvas *>(&onFaded.Canvas()))
                qt->Painter().setRenderHint(QPainter::SmoothPixmapTransform, true);
            onFaded.Canvas().StretchDraw(whole, picture);
            // The sheet's opacity percentage fades the stretched image toward white so the curves
            // stay readable over it.
            ConvertCanvasOpacity(onFaded.Canvas(), plotWidth + 1, plotHeight + 1, sheet.PumpSheetOpacity, clWhite);
        }
        // With YHeight negative, the plot's top edge lies above YOrigin.
        const int plotTop = PumpGraph.YOrigin + PumpGraph.YHeight;
        PumpGraph.GraphCanvas->StretchDraw(
            TRect{PumpGraph.XOrigin, plotTop, PumpGraph.XOrigin + plotWidth + 1, plotTop + plotHeight + 1}, faded);
    } catch (const std::exception &) {
        showGraphMessage(failed);
    }
}

// Places the logo in the plot's top-right corner, in a box covering the right 40 % of the width
// and the top 20 % of the height.
void TPumpDataForm::drawLogo(TGraph &PumpGraph, const TBitmap &Logo)
{
    // A picture without pixels has no size to scale by.
    if (Logo.Width() <= 0 || Logo.Height() <= 0)
        return;
    TCanvas &C = *PumpGraph.GraphCanvas;
    const int left = static_cast<int>(std::trunc(PumpGraph.XOrigin + 0.6 * PumpGraph.XWidth)) + 1;
    const int right = PumpGraph.XOrigin + PumpGraph.XWidth;
    const int top = static_cast<int>(std::trunc(double(PumpGraph.YOrigin + PumpGraph.YHeight))) + 1;
    const int bottom = static_cast<int>(std::trunc(PumpGraph.YOrigin + 0.8 * PumpGraph.YHeight));
    // The box is blanked white even when the logo turns out too large to draw.
    DrawFilledRectangle(C, left, top, right, bottom, clWhite);
    const int boxWidth = right - left, boxHeight = bottom - top;
    if (boxWidth <= 0 || boxHeight <= 0)
        return;
    int w = Logo.Width(), h = Logo.Height();
    // The logo is only ever shrunk, keeping its aspect ratio. For example, 300×100 in a 200×60 box
    // becomes 200×66 and then 181×60.
    if (w > boxWidth) {
        h = static_cast<int>(std::trunc(double(boxWidth) / w * h));
        w = boxWidth;
    }
    if (h > boxHeight) {
        w = static_cast<int>(std::trunc(double(boxHeight) / h * w));
        h = boxHeight;
    }
    // The scaled logo is centred in the box.
    const int x = left + (boxWidth - w) / 2;
    const int y = top + (boxHeight - h) / 2;
    if (auto *qt = dynamic_cast<TQtCanvas *>(&C)) {
        qt->Painter().save();
        qt->Painter().setRenderHint(QPainter::SmoothPixmapTransform, true);
        C.StretchDraw(TRect{x, y, x + w, y + h}, Logo);
        qt->Painter().restore();
    } else {
        C.StretchDraw(TRect{x, y, x + w, y + h}, Logo);
    }
}

// Chooses vertical percentage bands for the head chart and the two strips according to which
// strips are shown; with neither strip, the head chart takes the widest band and the strip bands
// are zero.
TPumpGraphLayout PumpGraphLayout(bool ShowNPSHr, bool ShowPower)
{
    if (ShowNPSHr && ShowPower)
        return {43, 92, 26, 36, 10, 20};
    if (ShowNPSHr)
        return {26, 92, 10, 20, 0, 0};
    if (ShowPower)
        return {26, 92, 0, 0, 10, 20};
    return {10, 95, 0, 0, 0, 0};
}

void TPumpDataForm::askBaseOrPredictedData()
{
    // A dialog that returns neither Yes nor No leaves the answer at Cancel.
    TDialogButton answer = DialogCancel;
    TPumpPopupForm::OpenForm(EditedPump, answer);
    // On No, the predicted running data is kept as the new base data and the saved multipliers
    // follow it.
    if (answer == DialogNo) {
        // The predicted data becomes the base data of a plain affinity-law model.
        EditedPump.CopyBaseDataFromRunningData();
        EditedPump.ResetToAffinityLawPredictions();
        SaveFlowHeadCustomizedMultipliers();
        SaveEfficiencyCustomizedMultipliers();
    }
    // Yes or No unlocks the grid and its unit boxes and shows the base data for editing.
    if (answer == DialogYes || answer == DialogNo) {
        StringGridPumpPoints->setEnabled(true);
        setBoxEnabled(ComboBoxPumpFlowUnits, true);
        setBoxEnabled(ComboBoxPumpHeadUnits, true);
        RepaintStringGrid();
        SetPumpToBaseData();
        SetPumpStringGridState();
        return;
    }
    // On Cancel the grid stays locked and both charts are redrawn from the pump as it is.
    drawBothCharts();
}
} // namespace tessaran

