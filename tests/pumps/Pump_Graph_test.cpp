/*
 * Tests for how the pump data form draws a pump's chart, and for the rules behind the chart:
 * iso-efficiency values, strip layout, fading a canvas, line widths, messages about impeller
 * diameters, and the popup that chooses between base and predicted data. MakePump builds one
 * sample pump with every chart layer on. The PumpGraph fixture pairs it with a tank, pipe and
 * joint network. Open runs a test's steps inside the open form. Chart draws a pump onto a picture,
 * which ExpectMatchesPicture compares with a stored reference image. Scripted dialogs answer the
 * messages the form raises, matching each text exactly.
 */
#include "Sample_Pump.h"
#include "pumps/Pump_Data_Form.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/qt/Locale_Numbers.h"

#include "network/Liquid_Network_Fixture.h"
#include "network/Network_Class.h"
#include "platform/Bitmap.h"
#include "platform/Stream.h"
#include "platform/qt/Qt_Canvas.h"
#include "pumps/Image_Box.h"
#include "pumps/Pump_Database_Class.h"
#include "pumps/Pump_Popup_Form.h"
#include "support/Canvas_Log.h"
#include "support/qt/Scripted_Dialogs.h"
#include "units/Unit_Format.h"
#include "units/Util_Functions.h"
#include "units/widgets/RightEdit.h"
#include "support/Test_Paths.h"

namespace tessaran {
namespace {

// A real mouse click through QTest, so the button emits its signals as if a user had pressed it.
void Click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

// Used both as the network fluid's density and in every pump calculation, so the pump and the
// network agree.
constexpr double Water = 998.0;

// Five points at 1450 rpm and 250 mm, trim range 200 to 270 mm, in m³/h and
// m of fluid, with every option of the chart on.
void MakePump(TPump &pump, double density)
{
    test::MakeSamplePump(pump, 1450, density);
    // The base diameter is 250 mm, so this range is 80% to 108% of it. That is inside the 65% to
    // 140% the form can predict, so the default pump raises no diameter message.
    pump.PumpImpellerDiameterMin_m = 0.20;
    pump.PumpImpellerDiameterMax_m = 0.27;
    pump.PumpSpeedMinRpm = 1000;
    pump.PumpSpeedMaxRpm = 1800;
    TPumpGraphOptions &o = pump.PumpGraphOptions;
    // Every layer is switched on so that the reference pictures and the line-width checks see each
    // one drawn.
    o.ShowNPSHr = o.ShowPower = o.ShowEfficiencyIso = o.ShowEnvelope = o.ShowEfficiencyLine = true;
    o.ShowPrefOpRange = o.ShowDesignCurve = o.ShowMinFlowLine = true;
    o.EfficiencyIsoPercent = 5;
    pump.PreferredOpRegionFromPercent = 70;
    pump.PreferredOpRegionToPercent = 120;
}

// Serialises the pump in the current file version so two states can be compared byte for byte;
// this is how the tests prove drawing changed nothing.
std::vector<std::uint8_t> Saved(TPump &pump)
{
    TMemoryStream stream;
    pump.Save(stream, PumpCurrentFileVersion, Water, true);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Size()));
    // Reads from the start rather than from wherever Save left the stream position.
    stream.Seek(0);
    stream.ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

// The share of pixels that differ clearly from the stored picture; setting
// TESSARAN_WRITE_REFERENCES writes the pictures instead.
void ExpectMatchesPicture(const QImage &rendered, const QString &name)
{
    // Both images are converted to RGB32 so that pixel() gives comparable values, whatever format
    // the renderer or the PNG loader produced.
    const QImage image = rendered.convertToFormat(QImage::Format_RGB32);
    const QString dir = QString::fromStdString(tessaran::test::TestDataDir() + "/pumps/");
    // In write mode the rendered picture becomes the new reference and no comparison is made.
    if (std::getenv("TESSARAN_WRITE_REFERENCES")) {
        QDir().mkpath(dir);
        ASSERT_TRUE(image.save(dir + name));
        return;
    }
    const QImage reference = QImage(dir + name).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull()) << "missing " << name.toStdString();
    // Sizes must match exactly before the per-pixel loop; a chart rendered at a different size
    // fails here.
    ASSERT_EQ(reference.size(), image.size());
    long differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y), b = reference.pixel(x, y);
            // A pixel counts as differing only if some channel moves by more than 64 of 255;
            // smaller shifts are tolerated.
            if (std::abs(qRed(a) - qRed(b)) > 64 || std::abs(qGreen(a) - qGreen(b)) > 64 ||
                std::abs(qBlue(a) - qBlue(b)) > 64)
                ++differing;
        }
    // At most 0.5% of pixels may differ: on a 550 x 400 chart that is 1100 of 220000.
    EXPECT_LE(double(differing) / (image.width() * image.height()), 0.005) << name.toStdString();
}

// A canvas that fails at its first line, as a drawing that goes wrong.
class TFailingCanvas : public TCanvasLog {
public:
    // Throwing at the first line sends DrawPumpGraph down its failure path, where it should show
    // DrawingFailed and leave the pump untouched.
    void LineTo(int, int) override { throw std::runtime_error("no lines here"); }
};

// The form's text must match this exactly, \r breaks included, for dialogs.Expect to accept it.
const QString ConfirmPredicted =
    "Are you sure you wish to edit the predicted data values? \r\rThese values will then become the base data for "
    "predicting the rest of the pump performance and the predictions will be reset to use the standard pump affinity "
    "laws.\r\rContinue and edit the predicted data values?";

const QString DrawingFailed = "An error occured while drawing the pump graph.\r\rPlease check the values and units "
                              "are correct.\r\rIn particular, check the impeller diameter value and the diameter units.";

// Tank -> pump pipe -> joint, in water.
class PumpGraph : public ::testing::Test {
public:
    // The pipe index is kept because OpenForm needs the pipe the pump sits on.
    PumpGraph()
    {
        const int tank = test::AddTank(network, "T", 0.0);
        const int joint = test::AddSolverNode(network, "J", Joint, 0.0);
        pumpPipe = test::AddSolverPipe(network, tank, joint, 100, 0.1, "Pumped");
        // The fluid zone gets the same density as the pump, so network and chart use one fluid.
        network.FluidZones[1].Fluid.density_kgs_m3 = Water;
        MakePump(pump, Water);
    }
    void Open(const std::function<void(TPumpDataForm &)> &user)
    {
        // Set only when the callback finds the form visible; the check at the end fails if the
        // steps never ran against an open form.
        bool shown = false;
        // Queued with a zero delay, so it fires from the event loop once the form is open rather
        // than before OpenForm is called.
        QTimer::singleShot(0, [&] {
            TPumpDataForm &f = TPumpDataForm::Instance();
            if (!f.isVisible())
                return;
            shown = true;
            user(f);
            // The steps may have closed the form themselves. Otherwise Cancel closes it, so
            // OpenForm returns without saving.
            if (f.isVisible())
                Click(f.BitBtnCancelPump);
        });
        TPumpDataForm::OpenForm(database, pump, pumpPipe, network, deleted, false);
        // Flushes events still queued before checking that the steps ran.
        QApplication::processEvents();
        EXPECT_TRUE(shown);
    }
    // The chart of a pump drawn on a picture of the small chart's size.
    static QImage Chart(TPumpDataForm &f, TPump &thePump, bool pdf = false, int width = 550, int height = 400)
    {
        // The picture starts black, so any area the chart leaves unpainted stays black; the test
        // for an uncalibrated sheet relies on this.
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::black);
        TGraph graph(nullptr, 96, width, height);
        {
            // The canvas is destroyed at the end of this block, so drawing has ended before the
            // picture is returned; graph is not used after that.
            TQtCanvas canvas(&picture);
            graph.GraphCanvas = &canvas;
            f.DrawPumpGraph(graph, pdf, 65, thePump);
        }
        return picture;
    }

    TNetwork network;
    TPumpDatabase database;
    test::TScriptedDialogs dialogs;
    TPump pump;
    bool deleted = false;
    int pumpPipe = 0;
};

TEST(PumpGraphRules, IsoEfficiencyValues)
{
    struct Case {
        double step, emin, emax;
        std::vector<double> values;
    };
    // Lines start at the multiple of the step at or below emin and run up to emax. For step 10,
    // 43.2 to 78: 40, 50, 60, 70, then one more at 75, since 78 leaves 8 above 70. With 73 only 3
    // is left, so no extra line.
    const Case cases[] = {
        {10, 43.2, 78, {40, 50, 60, 70, 75}},     // the extra line at +5
        {10, 43.2, 73, {40, 50, 60, 70}},         // less than 5 left: none
        {5, 43.2, 60, {40, 45, 50, 55, 60}},      // step 5 starts at 40
        {2, 61.5, 68, {60, 62, 64, 66, 68}},      // below 5, on the multiple of 5
        {10, 96, 85, {}},                         // nothing between
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsoEfficiencyValues(c.emin, c.emax, c.step), c.values) << c.step << " " << c.emin;
    // A step read from a file is kept within 1 to 20: never hundreds of lines at one value.
    EXPECT_EQ(IsoEfficiencyStep(0), 1);
    // Zero and negative steps become 1, steps above 20 become 20, and 7.5 is kept as it is.
    EXPECT_EQ(IsoEfficiencyStep(-5), 1);
    EXPECT_EQ(IsoEfficiencyStep(50), 20);
    EXPECT_EQ(IsoEfficiencyStep(7.5), 7.5);
    // Even the smallest step over an enormous range yields no more than MaxIsoEfficiencyLines
    // values.
    EXPECT_LE(IsoEfficiencyValues(0, 1e9, IsoEfficiencyStep(0)).size(), MaxIsoEfficiencyLines);
}

TEST(PumpGraphRules, LayoutTable)
{
    struct Case {
        bool npshr, power;
        TPumpGraphLayout layout;
    };
    // Each field is a from-to pair for head, NPSHr and power. With no strips, head spans 10 to 95.
    // Each strip shown takes a band of 10 to 20 at the bottom, power lowest, and pushes head up;
    // with both strips, NPSHr moves to 26 to 36 and head to 43 to 92.
    const Case cases[] = {{false, false, {10, 95, 0, 0, 0, 0}},
                          {true, false, {26, 92, 10, 20, 0, 0}},
                          {false, true, {26, 92, 0, 0, 10, 20}},
                          {true, true, {43, 92, 26, 36, 10, 20}}};
    for (const Case &c : cases) {
        const TPumpGraphLayout l = PumpGraphLayout(c.npshr, c.power);
        EXPECT_EQ(std::vector<int>({l.HeadFrom, l.HeadTo, l.NPSHrFrom, l.NPSHrTo, l.PowerFrom, l.PowerTo}),
                  std::vector<int>({c.layout.HeadFrom, c.layout.HeadTo, c.layout.NPSHrFrom, c.layout.NPSHrTo,
                                    c.layout.PowerFrom, c.layout.PowerTo}))
            << c.npshr << c.power;
    }
}

TEST(PumpGraphRules, FadingACanvas)
{
    for (int percent : {0, 50, 100}) {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::black);
        {
            TQtCanvas canvas(&picture);
            // Fades the black picture toward white by the percentage: 0 keeps black, 100 makes it
            // white.
            ConvertCanvasOpacity(canvas, 4, 4, percent, clWhite);
        }
        // Integer arithmetic, so 50% gives 127; the tolerance of 2 allows for rounding in the
        // fade.
        const int expected = percent * 255 / 100;
        EXPECT_NEAR(qRed(picture.pixel(2, 2)), expected, 2) << percent;
    }
}

TEST_F(PumpGraph, HeadingsStripsAndDecimals)
{
    Open([&](TPumpDataForm &f) {
        struct Case {
            bool npshr, power;
            const char *lowestHeading; // the strip whose X heading is drawn
        };
        // Whichever strips are shown, exactly one flow heading must be drawn, under the lowest
        // strip.
        for (const Case &c : {Case{true, true, "power"}, Case{true, false, "npshr"}, Case{false, false, "head"}}) {
            TPump p;
            p.CopyPump(pump);
            p.PumpGraphOptions.ShowNPSHr = c.npshr;
            p.PumpGraphOptions.ShowPower = c.power;
            TCanvasLog log;
            TGraph graph(&log, 96, 550, 400);
            f.DrawPumpGraph(graph, false, 65, p);
            std::vector<std::string> flowHeadings;
            for (const std::string &line : log.Calls("TextOut"))
                if (line.find("Flow - m³/hour") != std::string::npos)
                    flowHeadings.push_back(line);
            // One flow heading only, under the lowest chart.
            EXPECT_EQ(flowHeadings.size(), 1u) << c.lowestHeading;
            bool headHeading = false;
            for (const std::string &line : log.Calls("TextOut"))
                headHeading = headHeading || line.find("Head - m.hd Fluid Water (20") != std::string::npos;
            EXPECT_TRUE(headHeading) << c.lowestHeading;
        }
        // Head axis decimals: none from 100 up, one below.
        for (double scale : {1.0, 4.0}) {
            TPump p;
            p.CopyPump(pump);
            p.PumpGraphOptions.ShowEfficiencyLine = false;
            for (int i = 1; i <= p.PumpPoints.PointsCount; ++i)
                p.PumpPoints.Points[i].Head_mHd *= scale;
            // The scaled points are made the base data and the curves refitted; otherwise the
            // chart would still draw the unscaled heads.
            p.CopyBaseDataFromRunningData();
            p.calcPumpCurves(Water);
            TCanvasLog log;
            TGraph graph(&log, 96, 550, 400);
            f.DrawPumpGraph(graph, false, 65, p);
            EXPECT_EQ(graph.YDecPlaces, graph.YScaleEndValue < 100 ? 1 : 0);
            EXPECT_EQ(graph.YScaleEndValue >= 100, scale > 1) << graph.YScaleEndValue;
        }
    });
}

TEST_F(PumpGraph, LineWidthsOfTheScreenAndThePdfVariant)
{
    Open([&](TPumpDataForm &f) {
        const TPumpGraphOptions &o = pump.PumpGraphOptions;
        struct Case {
            bool pdf;
            int head, highlight, strip;
        };
        // Widths for the screen and the PDF variant: head curves 2 and 3, the preferred-range
        // highlight 8 and 10, the NPSHr and power strips 1 and 3.
        for (const Case &c : {Case{false, 2, 8, 1}, Case{true, 3, 10, 3}}) {
            TPump p;
            p.CopyPump(pump);
            TCanvasLog log;
            TGraph graph(&log, 96, 550, 400);
            f.DrawPumpGraph(graph, c.pdf, 65, p);
            auto drawnWith = [&](TColor colour, int width) {
                // The trailing space keeps a width of 2 from also matching 20 or 25 in the log.
                const std::string pen = "pen " + TCanvasLog::ColorText(colour) + " " + std::to_string(width) + " ";
                return std::any_of(log.Lines.begin(), log.Lines.end(),
                                   [&](const std::string &line) { return line.find(pen) != std::string::npos; });
            };
            EXPECT_TRUE(drawnWith(o.ColorDesignCurve, c.head)) << c.pdf;
            // The design curve is also drawn with a lightened colour one pixel wider than the head
            // curves.
            EXPECT_TRUE(drawnWith(LightenColor(o.ColorDesignCurve), c.head + 1)) << c.pdf;
            EXPECT_TRUE(drawnWith(o.ColorEnvelope, c.head)) << c.pdf;
            EXPECT_TRUE(drawnWith(o.ColorPrefOpRange, c.highlight)) << c.pdf;
            EXPECT_TRUE(drawnWith(o.ColorNpshr, c.strip)) << c.pdf;
            EXPECT_TRUE(drawnWith(o.ColorPower, c.strip)) << c.pdf;
            // The minimum-flow line is 3 wide in both variants.
            EXPECT_TRUE(drawnWith(o.ColorMinFlowLine, 3)) << c.pdf;
            EXPECT_EQ(graph.XValueFont.Size, c.pdf ? 18 : 8);
        }
    });
}

TEST_F(PumpGraph, DrawingLeavesThePumpAsItWas)
{
    Open([&](TPumpDataForm &f) {
        TPump p;
        p.CopyPump(pump);
        // The state is taken before drawing so that a normal draw and a failed one can each be
        // compared with it.
        const auto before = Saved(p);
        Chart(f, p);
        EXPECT_EQ(Saved(p), before);
        // Also when the drawing fails: its one message, the pump untouched.
        TFailingCanvas failing;
        TGraph graph(&failing, 96, 550, 400);
        // The message must be expected before the draw that raises it.
        dialogs.Expect(TDialogKind::Information, DrawingFailed);
        f.DrawPumpGraph(graph, false, 65, p);
        EXPECT_EQ(Saved(p), before);
    });
}

TEST_F(PumpGraph, GoldenCharts)
{
    Open([&](TPumpDataForm &f) {
        TPump p;
        p.CopyPump(pump);
        ExpectMatchesPicture(Chart(f, p), "graph_everything.png");
        // The PDF variant is checked at twice the screen size, 1100 x 800.
        ExpectMatchesPicture(Chart(f, p, true, 1100, 800), "graph_pdf.png");
        // Each further picture drops one strip, covering the three layouts that contain strips.
        p.PumpGraphOptions.ShowPower = false;
        ExpectMatchesPicture(Chart(f, p), "graph_npshr_only.png");
        p.PumpGraphOptions.ShowNPSHr = false;
        ExpectMatchesPicture(Chart(f, p), "graph_no_strips.png");

        // A traced sheet calibrated 0-100 m³/h and 0-60 m on a 200 x 150
        // picture, faded by half, and a logo.
        TBitmap sheet(200, 150);
        // A checkerboard of 20 x 15 pixel cells in two colours, so the fade, placement and scaling
        // of the sheet all show in the picture.
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                sheet.SetPixel(x, y, (x / 20 + y / 15) % 2 ? 0x00C0FF : 0xFF8000);
        TImportedPumpSheet &s = p.ImportedPumpSheet;
        s.Imported = s.SaveImportedBitmap = true;
        s.PumpSheetBitmap.Assign(sheet);
        s.PumpSheetOpacity = 50;
        // Image x 20 to 180 maps to 0 to 100 m³/h. Image y 130 to 10 maps to 0 to 60 m, with the
        // minimum lower on the picture, since image y grows downward.
        s.xAxisMinImageX = 20, s.xAxisMaxImageX = 180, s.yAxisMinImageY = 130, s.yAxisMaxImageY = 10;
        s.xMin = 0, s.xMax = 100, s.xUnits = unt_m3_hour;
        s.yMin = 0, s.yMax = 60, s.yUnits = unt_m_hd_fluid;
        p.PumpGraphOptions.ShowImportedPumpSheet = true;
        TBitmap logo(60, 20);
        logo.Fill(0x0000FF);
        p.ImportedLogoBitmap.Assign(logo);
        p.ImportedLogoLoaded = true;
        p.PumpGraphOptions.ShowImportedLogo = true;
        const QImage traced = Chart(f, p);
        ExpectMatchesPicture(traced, "graph_traced_logo.png");
        // A calibrated sheet gives no message.
        EXPECT_FALSE(f.GroupBoxGraphMessage->isVisible());
        // The logo sits in the top right of the plot.
        const QRgb logoPixel = traced.pixel(400, 54); // the logo is kept as a JPEG: nearly red
        // The margins allow for the logo being stored as a JPEG.
        EXPECT_GT(qRed(logoPixel), 240);
        EXPECT_LT(qGreen(logoPixel), 20);
        EXPECT_LT(qBlue(logoPixel), 20);
    });
}

TEST_F(PumpGraph, UncalibratedSheetAndEmptyLogoAreToldOrSkipped)
{
    Open([&](TPumpDataForm &f) {
        TPump p;
        p.CopyPump(pump);
        TImportedPumpSheet &s = p.ImportedPumpSheet;
        s.Imported = s.SaveImportedBitmap = true;
        s.PumpSheetBitmap.Assign(TBitmap(50, 50));
        p.PumpGraphOptions.ShowImportedPumpSheet = true; // axes all 0: no scale
        p.ImportedLogoLoaded = true;                     // and a logo without pixels
        p.PumpGraphOptions.ShowImportedLogo = true;
        // The box is hidden first, so seeing it visible afterward proves this draw showed it.
        f.GroupBoxGraphMessage->hide();
        const QImage chart = Chart(f, p);
        EXPECT_TRUE(f.GroupBoxGraphMessage->isVisible());
        EXPECT_EQ(f.LabelGraphMessage->text(), DialogDisplayText("Cannot size and scale imported image.\r\rCheck x "
                                                                 "and y axis are defined on the imported image."));
        // The rest of the chart is drawn all the same.
        EXPECT_EQ(QColor(chart.pixel(2, 2)), QColor(Qt::white));
    });
}

TEST_F(PumpGraph, IsobarMessageTable)
{
    struct Case {
        double min_m, max_m;
        bool zeroEfficiency;
        QString message; // empty: the box stays hidden
    };
    const QString ratio = "The minimum impeller diameter is over \r40% less than the maximum impeller diameter. \r\rCheck "
                          "if this is correct.";
    // The base diameter is 250 mm. 150 mm is below 65% of it (162.5 mm); 260 mm is above the base;
    // 360 mm is above 140% of it (350 mm); a 240 mm maximum is below the base. 170 against 300 mm
    // is about 43% smaller, over the 40% ratio limit.
    const Case cases[] = {
        {0.20, 0.27, false, ""},
        {0.15, 0.27, false,
         "Re: Impeller Diameter \r\rThe data does not meet requirements to draw predicted curve for min diameter "
         "specified.\r\rMin Impeller Diameter specified as 150.000 mm\r\rCan only predict data for impeller diameter "
         "down to 65% of the diameter used to specify the base data.\r\rBase Impeller Diameter is 250.000 mm\r\rMin "
         "predictable diameter is 162.500 mm"},
        {0.26, 0.30, false,
         "Re: Impeller Diameter \r\rMin impeller diameter cannot be greater than impeller diameter used to specify "
         "the base data."},
        {0.25, 0.36, false,
         "Re: Impeller Diameter \r\rThe data does not meet requirements to draw predicted curve for max diameter "
         "specified.\r\rMax Impeller Diameter specified as 360.000 mm\r\rCan only predict data for impeller diameter "
         "up to 140% of the diameter used to specify the base data.\rBase Impeller Diameter is 250.000 mm\r\rMax "
         "predictable diameter is 350.000 mm"},
        {0.20, 0.24, false,
         "Re: Impeller Diameter \r\rMax impeller diameter cannot be smaller than impeller diameter used to specify "
         "the base data."},
        {0.17, 0.30, false, ratio},
        {0.20, 0.27, true,
         "Re: Efficiency Data \r\rEfficiency values for each data point should be specified at between 0% and 100% "
         "to allow efficiency lines to be shown on the graph.\r\r"},
    };
    for (const Case &c : cases) {
        // The pump is rebuilt for each case so that changes from earlier cases do not carry over.
        MakePump(pump, Water);
        pump.PumpGraphOptions.ShowEfficiencyLine = false;
        pump.PumpImpellerDiameterMin_m = c.min_m;
        pump.PumpImpellerDiameterMax_m = c.max_m;
        if (c.zeroEfficiency) {
            for (int i = 1; i <= pump.PumpPoints.PointsCount; ++i)
                pump.PumpPoints.Points[i].EfficiencyPercent = 0;
            // Copies the zeroed efficiencies into the base data, which the check reads.
            pump.CopyBaseDataFromRunningData();
        }
        Open([&](TPumpDataForm &f) {
            f.DrawPumpGraphAndCheckData(true);
            EXPECT_EQ(f.GroupBoxGraphMessage->isVisible(), !c.message.isEmpty()) << c.min_m << "-" << c.max_m;
            if (!c.message.isEmpty()) {
                // Both sides are localised because numbers such as 150.000 use the locale's
                // decimal separator.
                EXPECT_EQ(f.LabelGraphMessage->text().toStdString(), test::Localised(DialogDisplayText(c.message).toStdString()));
            }
        });
    }
}

TEST_F(PumpGraph, ChoiceDialog)
{
    TPump predicted;
    MakePump(predicted, Water);
    // 230 mm against the 250 mm base, so the popup's two labels differ.
    predicted.ImpellerDiameter_m = 0.23;
    TPumpPopupForm &popup = TPumpPopupForm::Instance();
    struct Case {
        const char *name;
        std::function<void()> user;
        TDialogButton answer;
    };
    // The first button answers Yes, the third and closing the box answer Cancel. The second
    // answers No, but only after the confirmation is accepted: a No there leaves the popup open.
    const Case cases[] = {
        {"base", [&] { Click(popup.BitBtn1); }, DialogYes},
        {"view", [&] { Click(popup.BitBtn3); }, DialogCancel},
        {"close box", [&] { popup.close(); }, DialogCancel},
        {"predicted, after No then Yes",
         [&] {
             dialogs.Expect(TDialogKind::Confirmation, ConfirmPredicted, DialogNo);
             Click(popup.BitBtn2);
             EXPECT_TRUE(popup.isVisible());
             dialogs.Expect(TDialogKind::Confirmation, ConfirmPredicted, DialogYes);
             Click(popup.BitBtn2);
         },
         DialogNo},
    };
    for (const Case &c : cases) {
        // Queued before OpenForm so the checks and the click run while the popup is showing.
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(popup.windowTitle(), "Pump Data ");
            EXPECT_EQ(popup.Label1->text(), "Speed: 1450 rpm");
            EXPECT_EQ(popup.Label2->text(), test::Localised("Imp. Diam: 250.000 mm"));
            EXPECT_EQ(popup.Label4->text(), test::Localised("Imp. Diam: 230.000 mm"));
            c.user();
            // A popup still open is rejected so that OpenForm returns and the loop can go on.
            if (popup.isVisible())
                popup.reject();
        });
        // Starts as Ok, a value no case expects, so each case must overwrite it.
        TDialogButton answer = DialogOk;
        TPumpPopupForm::OpenForm(predicted, answer);
        EXPECT_EQ(answer, c.answer) << c.name;
    }
}

TEST_F(PumpGraph, EndToEndDrawAndTheChoiceOnPredictedData)
{
    TPump empty;
    empty.Clear();
    pump.CopyPump(empty);
    // The chart options are taken from the sample pump so the drawing can match its reference
    // picture.
    pump.PumpGraphOptions = [] {
        TPump p;
        MakePump(p, Water);
        return p.PumpGraphOptions;
    }();
    Open([&](TPumpDataForm &f) {
        // The units first, on the empty grid; then the points.
        for (auto [list, unit] : {std::pair{f.ComboBoxPumpFlowUnits, "m³/hour"}, std::pair{f.ComboBoxPumpHeadUnits, "m Fluid"}}) {
            const int index = list->findText(QString::fromUtf8(unit));
            list->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, so the signal is emitted by hand for the
            // form to apply the unit.
            emit list->activated(index);
        }
        // The form must be the active window with focus in the grid, so that moving focus away
        // triggers reading the grid.
        QApplication::setActiveWindow(&f);
        f.StringGridPumpPoints->setFocus();
        const double rows[][4] = {{0, 50, 0, 1}, {20, 48, 50, 1.5}, {40, 44, 70, 2}, {60, 36, 72, 3}, {80, 24, 60, 4.5}};
        // The points go into grid rows 2 to 6, below the two heading rows; cell (1, 3) is the
        // second point's head, 48.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c)
                f.SetCell(c, r + 2, QString::number(rows[r][c]));
        // Leaving the grid reads it into the pump's base data.
        f.RightEditPumpSpeed->setFocus();
        EXPECT_EQ(f.EditedPump.BaseDataPumpPoints.PointsCount, 5);
        f.RightEditPumpSpeed->clear();
        // Typed key by key so that the edits' own input handling runs.
        QTest::keyClicks(f.RightEditPumpSpeed, "1450");
        f.RightEditImpellerDiameter->clear();
        QTest::keyClicks(f.RightEditImpellerDiameter, "250");
        f.RightEditImpellerDiameterMin->setText("200");
        f.RightEditImpellerDiameterMax->setText("270");
        f.RightEditPumpSpeedMinRpm->setText("1000");
        f.RightEditPumpSpeedMaxRpm->setText("1800");
        Click(f.BitBtnDrawGraph);
        EXPECT_FALSE(f.GroupBoxGraphMessage->isVisible()) << f.LabelGraphMessage->text().toStdString();
        ExpectMatchesPicture(f.ImagePumpCurve->Picture, "graph_editor.png");
        // Saving copies the edited pump back into the fixture's pump, which the check below reads.
        Click(f.BitBtnSavePump);
    });
    ASSERT_EQ(pump.PumpPoints.PointsCount, 5);

    // Loaded running at 230 mm, off its base data of 250 mm.
    bool predictedOk = false;
    // Running at 230 mm makes the shown points predicted data rather than base data.
    pump.UpdateRunningDataForSpeedAndImpellerDiameter(1450, 0.23, Water, predictedOk);
    ASSERT_TRUE(predictedOk);
    ASSERT_FALSE(pump.isRunningOnBaseData());
    Open([&](TPumpDataForm &f) {
        // On predicted data the button offers editing instead of drawing, and the grid is locked.
        EXPECT_EQ(f.BitBtnDrawGraph->text(), "Edit Pump Points");
        EXPECT_FALSE(f.StringGridPumpPoints->isEnabled());
        const QString predictedHead = f.Cell(1, 3);
        // View: the grid stays locked on the predicted points.
        QTimer::singleShot(0, [] { Click(TPumpPopupForm::Instance().BitBtn3); });
        Click(f.BitBtnDrawGraph);
        EXPECT_FALSE(f.StringGridPumpPoints->isEnabled());
        EXPECT_EQ(f.Cell(1, 3), predictedHead);
        // Edit the base data: the grid unlocked on the base points.
        QTimer::singleShot(0, [] { Click(TPumpPopupForm::Instance().BitBtn1); });
        Click(f.BitBtnDrawGraph);
        EXPECT_TRUE(f.StringGridPumpPoints->isEnabled());
        EXPECT_EQ(f.BitBtnDrawGraph->text(), "Draw Graph");
        EXPECT_EQ(f.Cell(1, 3), test::Localised("48.000"));
        // Choosing base data also returns the diameter to the base 250 mm.
        EXPECT_NEAR(f.EditedPump.ImpellerDiameter_m, 0.25, 1e-12);
    });

    // Editing the predicted data makes it the new base data.
    Open([&](TPumpDataForm &f) {
        const QString predictedHead = f.Cell(1, 3);
        QTimer::singleShot(0, [&] {
            // The confirmation is expected inside the queued step, just before the button that
            // raises it.
            dialogs.Expect(TDialogKind::Confirmation, ConfirmPredicted, DialogYes);
            Click(TPumpPopupForm::Instance().BitBtn2);
        });
        Click(f.BitBtnDrawGraph);
        EXPECT_TRUE(f.StringGridPumpPoints->isEnabled());
        // The predicted points and their 230 mm diameter become the base data, so the grid keeps
        // the predicted head.
        EXPECT_NEAR(f.EditedPump.BaseDataImpellerDiameter_m, 0.23, 1e-12);
        EXPECT_EQ(f.Cell(1, 3), predictedHead);
    });
}

} // namespace
} // namespace tessaran
