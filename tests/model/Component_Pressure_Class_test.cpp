/*
 * Tests that TComponentPressure reads and writes its component record at each version gate,
 * rejects damaged input, and computes pressure losses and their derivatives. ComponentRecord
 * builds a record byte by byte in the order Load reads it, adding each field only from the version
 * that brings it in. ComponentFile puts a marker and a version text in front of such a record.
 * Tests load these bytes, check each field, and write the component back to compare sizes and
 * values. Loss tests use Curve's helper points at density 1000, so 1 m³/s equals 1000 kg/s.
 */
#include "model/Component_Pressure_Class.h"

#include "Byte_Fixture.h"
#include "platform/Stream.h"
#include "support/Locale_Texts.h"

#include <gtest/gtest.h>

#include <cmath>

using tessaran::test::Localised;

namespace tessaran {
namespace {

using test::ByteFixture;

// Values that a test may vary per record: the pressure type byte, the stored point count and the
// fixed loss. The defaults are a curve with 3 points and a fixed loss of 2.0.
struct ComponentBytes {
    std::uint8_t pressureType = ComponentPressureCurve;
    std::int32_t pointsCount = 3;
    double fixedLoss = 2.0;
};

// A component record of the given version, with the fields that version
// holds (the mass-flow column as the caller says), built from the record's
// field table.
ByteFixture ComponentRecord(const std::string &version, bool massFlowColumn, const ComponentBytes &c = {})
{
    // The name takes 21 bytes: 4.05 without the mass-flow column gives 21 + 4 + 1 + 8 + 1 + 1 + 4
    // + 8 × 16 = 168 bytes.
    ByteFixture f;
    f.Short("Strainer", 20).Int32(4).Byte(c.pressureType);
    // Version gates compare the texts as std::string, so the order is character by character; it
    // holds for every version these tests use.
    if (version >= "5.10")
        f.Double(12.0).Double(10.4);
    if (version >= "7.11")
        f.Double(5.6).Double(80.0);
    if (version >= "7.12")
        f.Byte(0);
    // The 4.06 byte is written after the 5.10, 7.11 and 7.12 fields because that is where Load
    // expects it. A record without it has its fixed loss in bar.
    if (version >= "4.06")
        f.Byte(0);
    f.Double(c.fixedLoss);
    // The flag byte and the per-point kg/s column appear together, so each point takes 24 bytes
    // instead of 16.
    if (massFlowColumn)
        f.Byte(1);
    f.Byte(unt_L_sec).Byte(unt_kPa_G).Int32(c.pointsCount);
    // All eight point slots are written whatever pointsCount says. Point k has a flow of 0.01·k
    // m³/s and a loss of k², so point 8 holds 0.08 and 64.
    for (int k = 1; k <= 8; ++k) {
        f.Double(0.01 * k);
        if (massFlowColumn)
            f.Double(9.98 * k);
        f.Double(1.0 * k * k);
    }
    return f;
}

// A component file: two 21-byte texts (the marker and the version), then one record. That is 42
// header bytes, so a 7.40 file holds 42 + 267 bytes.
ByteFixture ComponentFile(const std::string &version, const ComponentBytes &c = {})
{
    ByteFixture f;
    f.Short("trcowithversion", 20).Short(version, 20);
    // Within the file, the mass-flow column depends only on the version text reaching "2.063"; the
    // caller cannot choose it.
    auto record = ComponentRecord(version, version >= "2.063", c);
    f.bytes.insert(f.bytes.end(), record.bytes.begin(), record.bytes.end());
    return f;
}

TEST(ComponentPressure, EmbeddedRecordAtEveryVersionGate)
{
    // Expected sizes: 4.06 adds the stored-as-water byte, the flag and a kg/s column (168 + 1 + 1
    // + 64 = 234). 5.10 and 7.11 each add two doubles (+16), and 7.12 adds one byte (267). 7.40
    // adds nothing.
    struct Case {
        const char *version;
        std::size_t size;
    } cases[] = {{"4.05", 168}, {"4.06", 234}, {"5.10", 250}, {"7.11", 266}, {"7.12", 267}, {"7.40", 267}};
    for (const Case &c : cases) {
        std::string version = c.version;
        bool modern = version >= "4.06";
        ByteFixture fixture = ComponentRecord(version, modern);
        ASSERT_EQ(fixture.Size(), c.size) << version;
        TMemoryStream stream = fixture.Stream();
        TComponentPressure component;
        // The last argument false reads a bare record with no file header, so
        // ComponentFileVersionString stays empty.
        component.Load(stream, version, false);
        EXPECT_EQ(stream.Remaining(), 0) << version;
        EXPECT_EQ(component.Name, "Strainer");
        EXPECT_EQ(component.ImageIndex, 4);
        EXPECT_EQ(component.PressureType, ComponentPressureCurve);
        // The second double of the 5.10 pair lands in Kv and the second of the 7.11 pair in
        // SprinklerKmetric; older records leave them at 0.
        EXPECT_EQ(component.Kv, version >= "5.10" ? 10.4 : 0.0) << version;
        EXPECT_EQ(component.SprinklerKmetric, version >= "7.11" ? 80.0 : 0.0) << version;
        // The 7.12 byte is written as 0 and reads back false. Records older than 7.12 have no such
        // byte and keep the default true.
        EXPECT_EQ(component.CheckCompressibleChokedFlow, version < "7.12") << version;
        // Only records from before 4.06 keep their losses in water head. From 4.06 on, the written
        // 0 byte makes the flag false.
        EXPECT_TRUE(component.SetPressureLoss_Stored_mH2O == !modern) << version;
        EXPECT_EQ(component.CurvePoints.UseMassFlow, modern);
        EXPECT_EQ(component.CurvePoints.FlowDisplayUnit, unt_L_sec);
        EXPECT_EQ(component.CurvePoints.LossDisplayUnit, unt_kPa_G);
        EXPECT_EQ(component.CurvePoints.PointsCount, 3);
        // Point 8 is read even though only 3 points count, which shows that every stored slot is
        // loaded.
        EXPECT_EQ(component.CurvePoints.Point(8).Flow_m3s, 0.08);
        EXPECT_EQ(component.CurvePoints.Point(8).Flow_kgs, modern ? 9.98 * 8 : 0.0);
        EXPECT_EQ(component.CurvePoints.Point(8).Loss_mHd, 64.0);
        EXPECT_EQ(component.ComponentFileVersionString, "");

        TMemoryStream written;
        component.Save(written, version, false);
        EXPECT_EQ(written.Size(), static_cast<std::int64_t>(c.size)) << version;
        written.Seek(0);
        TComponentPressure again;
        again.Load(written, version, false);
        // The fixed loss is compared with a tolerance because older records convert between bar
        // and head on the way in and out.
        EXPECT_NEAR(again.FixedPressureLoss_mHd, component.FixedPressureLoss_mHd, 1e-12) << version;
        EXPECT_EQ(again.CurvePoints.Point(8).Flow_kgs, component.CurvePoints.Point(8).Flow_kgs);
        EXPECT_EQ(again.SetPressureLoss_Stored_mH2O, component.SetPressureLoss_Stored_mH2O);
        EXPECT_EQ(again.CheckCompressibleChokedFlow, component.CheckCompressibleChokedFlow);
    }
    // The constant equals the largest layout, which is the 7.12-and-later size from the table
    // above.
    EXPECT_EQ(TComponentPressure::RecordSize, 267);
}

TEST(ComponentPressure, OldRecordsHoldTheFixedLossInBar)
{
    // A pre-4.06 fixed-loss record holding 1.0, read as 1 bar.
    TMemoryStream stream = ComponentRecord("4.05", false, {ComponentPressureFixed, 0, 1.0}).Stream();
    TComponentPressure component;
    component.Load(stream, "4.05", false);
    EXPECT_TRUE(component.SetPressureLoss_Stored_mH2O);
    EXPECT_NEAR(component.FixedPressureLoss_mHd, 1.0 / 0.0980665, 1e-9); // 1 bar as metres of water
}

TEST(ComponentPressure, ComponentFileWithMarkerReadsTheVersionItHolds)
{
    ByteFixture file = ComponentFile("7.40");
    // 42 header bytes followed by a 267-byte 7.40 record.
    ASSERT_EQ(file.Size(), 42u + 267u);
    TMemoryStream stream = file.Stream();
    TComponentPressure component;
    component.Load(stream, "7.40", true);
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_EQ(component.ComponentFileVersionMarker, "trcowithversion");
    EXPECT_EQ(component.ComponentFileVersionString, "7.40");
    EXPECT_EQ(component.Name, "Strainer");

    // The dialog reads every file as the current version; the file's own
    // version decides the layout.
    ByteFixture older = ComponentFile("4.10");
    stream = older.Stream();
    // The caller's version stays 7.40; the 4.10 text in the header sets the layout that is read.
    component.Load(stream, "7.40", true);
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_EQ(component.ComponentFileVersionString, "4.10");
    // 4.10 is before 5.10, so there is no Cv/Kv pair and Cv stays 0. 4.10 is past 2.063, so the
    // kg/s column is read.
    EXPECT_EQ(component.Cv, 0.0);
    EXPECT_TRUE(component.CurvePoints.UseMassFlow);

    // What Save writes, Load reads back, the marker included.
    component.Kv = 3.25;
    TMemoryStream written;
    component.Save(written, "7.40", true);
    EXPECT_EQ(written.Size(), 42 + 267);
    // Save writes the caller's version into the header and also updates the component's version
    // text to it.
    EXPECT_EQ(component.ComponentFileVersionString, "7.40");
    written.Seek(0);
    TComponentPressure again;
    again.Load(written, "7.40", true);
    EXPECT_EQ(again.Kv, 3.25);
    EXPECT_EQ(again.ComponentFileVersionMarker, "trcowithversion");
}

TEST(ComponentPressure, ComponentFileWithoutMarkerReadsAsVersionZero)
{
    ByteFixture file = ComponentRecord("4.05", false, {ComponentPressureFixed, 0, 1.0});
    TMemoryStream stream = file.Stream();
    TComponentPressure component;
    component.Kv = 7;
    // Kv is set to 7 first, to show that Load resets fields the record does not supply.
    component.Load(stream, "7.40", true);
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_EQ(component.Name, "Strainer");
    // With no marker at the start, the version reads as "0". That is below every gate, so the
    // record is read in the 4.05 layout.
    EXPECT_EQ(component.ComponentFileVersionString, "0");
    EXPECT_EQ(component.Kv, 0.0);
    EXPECT_FALSE(component.CurvePoints.UseMassFlow);
    EXPECT_NEAR(component.FixedPressureLoss_mHd, 1.0 / 0.0980665, 1e-9);

    // A file read at a version below the marker has the mass-flow column
    // from "2.063" on.
    ByteFixture v300 = ComponentRecord("3.00", true);
    stream = v300.Stream();
    // Here the caller's 3.00 is below the version that carries the marker. The record is read at
    // 3.00, which is past "2.063", so the kg/s column is expected.
    component.Load(stream, "3.00", true);
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_TRUE(component.CurvePoints.UseMassFlow);
    EXPECT_EQ(component.CurvePoints.Point(2).Flow_kgs, 9.98 * 2);
}

// A damaged record used to be swallowed: the component looked loaded and a
// pipe record around it went on reading out of step. Now the caller hears.
TEST(ComponentPressure, DamagedRecordOrFileIsReportedAndLeavesTheComponentCleared)
{
    ByteFixture shortRecord = ComponentRecord("7.40", true);
    // Each case damages one thing: a record cut to 200 of 267 bytes, point counts past 8 or below
    // 0, an unknown type byte, an unknown unit byte, or a file cut to 100 bytes.
    shortRecord.bytes.resize(200);
    ByteFixture badCount = ComponentRecord("7.40", true, {ComponentPressureCurve, 9});
    ByteFixture negativeCount = ComponentRecord("7.40", true, {ComponentPressureCurve, -1});
    ByteFixture badType = ComponentRecord("7.40", true, {6});
    ByteFixture badUnit = ComponentRecord("7.40", true);
    // Offset 69 = name 21 + image 4 + type 1 + four doubles 32 + the 7.12 byte + the 4.06 byte +
    // fixed loss 8 + mass-flow flag 1, so it is the flow display unit byte.
    badUnit.bytes[21 + 4 + 1 + 32 + 1 + 1 + 8 + 1] = 100;
    ByteFixture shortFile = ComponentFile("7.40");
    // 100 bytes leaves the 42-byte header whole and only 58 bytes of the record.
    shortFile.bytes.resize(100);
    struct Case {
        const ByteFixture *fixture;
        bool file;
    } cases[] = {{&shortRecord, false}, {&badCount, false}, {&negativeCount, false},
                 {&badType, false},     {&badUnit, false},  {&shortFile, true}};
    for (const Case &c : cases) {
        TComponentPressure component;
        component.Name = "old";
        component.Kv = 5;
        component.PressureType = ComponentPressureKv;
        TMemoryStream stream = c.fixture->Stream();
        try {
            component.Load(stream, "7.40", c.file);
            ADD_FAILURE() << "damaged record accepted";
        } catch (const EComponentPressureClass &e) {
            // rfind from position 0 returns 0 only when the message begins with that prefix.
            EXPECT_EQ(std::string(e.what()).rfind("TComponentPressure.Load Failed", 0), 0u) << e.what();
        }
        // Each failure leaves the fields cleared, including the version text. Clear alone keeps
        // that text, as the last test shows.
        EXPECT_EQ(component.Name, "");
        EXPECT_EQ(component.Kv, 0);
        EXPECT_EQ(component.PressureType, ComponentPressureFixed);
        EXPECT_EQ(component.ComponentFileVersionString, "");
    }
}

// Builds a curve-type component from (flow m³/s, loss m) pairs at density 1000, so each point's
// kg/s value is 1000 × its flow.
TComponentPressure Curve(std::initializer_list<std::pair<double, double>> points)
{
    TComponentPressure component;
    component.PressureType = ComponentPressureCurve;
    for (auto [flow, loss] : points)
        component.AddCurvePointFlowm3s(flow, loss, 1000);
    return component;
}

TEST(ComponentPressure, FixedAndCurveLossesInBothFlowDirections)
{
    TComponentPressure fixed;
    fixed.FixedPressureLoss_mHd = 2;
    TComponentPressure fixedWater = fixed;
    fixedWater.SetPressureLoss_Stored_mH2O = true;
    TComponentPressure parabola = Curve({{0, 0}, {0.01, 1}, {0.02, 4}});
    TComponentPressure offset = Curve({{0.01, 1}, {0.02, 2}, {0.03, 5}});
    TComponentPressure step = Curve({{0, 0}, {0.01, 1}, {0.01, 3}});
    TComponentPressure onePoint = Curve({{0.01, 2}});
    TComponentPressure empty = Curve({});

    // Worked values: parabola at 0.015 interpolates 1 + 0.5 × (4 − 1) = 2.5. At 0.03 the last
    // segment continues to 4 + 3 = 7. Offset at 0.005 uses the first segment, 1 − 0.5 × 1 = 0.5.
    // Water head at density 500 becomes 2 × 1000 / 500 = 4. A negative flow gives the same loss
    // with the sign flipped, and a fixed loss at zero flow stays positive.
    struct Case {
        const char *what;
        const TComponentPressure *component;
        double flow, density, loss;
    } cases[] = {
        {"fixed at zero flow", &fixed, 0, 1000, 2},
        {"fixed reversed", &fixed, -0.01, 1000, -2},
        {"fixed stored as water", &fixedWater, 0.01, 500, 4},
        {"curve inside", &parabola, 0.015, 1000, 2.5},
        {"curve above the last point", &parabola, 0.03, 1000, 7},
        {"curve reversed", &parabola, -0.015, 1000, -2.5},
        // Below the first point the first segment serves; the last one
        // used to give -2.5 m at a positive flow.
        {"curve below the first point", &offset, 0.005, 1000, 0.5},
        // Two points at one flow are a step, not a division by zero.
        {"step at its flow", &step, 0.01, 1000, 3},
        {"beyond a closing step", &step, 0.02, 1000, 3},
        {"one point", &onePoint, 0.05, 1000, 2},
        {"one point reversed", &onePoint, -0.05, 1000, -2},
        {"no points", &empty, 0.05, 1000, 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(c.component->calcLoss_mHd_Fluid(c.flow, c.density, 0.1), c.loss, 1e-9) << c.what;

    // 10 kg/s at 1000 kg/m³ is 0.01 m³/s, the step's own flow. There, and for one point or a fixed
    // loss, the derivative is 0.
    EXPECT_EQ(step.calcLoss_Bar_DifferentialQkgs(10, 1000, 0.1), 0);
    EXPECT_EQ(onePoint.calcLoss_Bar_DifferentialQkgs(10, 1000, 0.1), 0);
    EXPECT_EQ(fixed.calcLoss_Bar_DifferentialQkgs(10, 1000, 0.1), 0);
}

TEST(ComponentPressure, CoefficientsGiveTheirRatedDropAtTheirRatedFlow)
{
    // Rated drops expressed in metres of fluid at 998 kg/m³, the density every case below uses.
    const double oneBar_m = convertHeadPressureUnit(unt_Bar_G, unt_m_hd_fluid, 1, 998);
    const double onePsi_m = convertHeadPressureUnit(unt_Psi_G, unt_m_hd_fluid, 1, 998);
    struct Case {
        TPressureType type;
        double coefficient, ratedFlow_m3s, ratedHead_m;
    } cases[] = {
        {ComponentPressureKv, 36, 0.01, oneBar_m},
        {ComponentPressureCv, 40, 0.86497767 * 40 / 3600, oneBar_m},
        {ComponentPressureSprinklerKimperial, 40, convertUnit(unt_gpm_USA, unt_m3_sec, 40), onePsi_m},
        {ComponentPressureSprinklerKmetric, 80, 80 / 60000.0, oneBar_m},
    };
    for (const Case &c : cases) {
        TComponentPressure component;
        component.PressureType = c.type;
        // Setting all four coefficients means only PressureType decides which one is used.
        component.Kv = component.Cv = component.SprinklerKimperial = component.SprinklerKmetric = c.coefficient;
        const double d = 0.08;
        SCOPED_TRACE(component.getComponentTypeString());
        // Kv 36 passes 36 m³/h, which is 0.01 m³/s, at 1 bar. Cv 40 is scaled by 0.86497767. The
        // imperial K passes 40 US gpm at 1 psi, and the metric K passes 80 L/min (80/60000 m³/s)
        // at 1 bar.
        EXPECT_NEAR(component.calcLoss_mHd_Fluid(c.ratedFlow_m3s, 998, d), c.ratedHead_m, 1e-9);
        // Doubling the flow quadruples the drop, and reversing the flow flips its sign.
        EXPECT_NEAR(component.calcLoss_mHd_Fluid(-2 * c.ratedFlow_m3s, 998, d), -4 * c.ratedHead_m, 1e-8);
        // With a diameter of 0, every coefficient type returns a loss of exactly 0.
        EXPECT_EQ(component.calcLoss_mHd_Fluid(c.ratedFlow_m3s, 998, 0), 0);

        // The derivative is that of calcLoss_Bar and the same in both directions.
        const double m = c.ratedFlow_m3s * 998, dm = m * 1e-6;
        // Central difference in kg/s with a step of one millionth of the flow. calcLoss_Bar takes
        // mass flow, so m = Q × ρ.
        const double numeric = (component.calcLoss_Bar(m + dm, 998, d) - component.calcLoss_Bar(m - dm, 998, d)) / (2 * dm);
        const double derivative = component.calcLoss_Bar_DifferentialQkgs(m, 998, d);
        EXPECT_NEAR(derivative, numeric, 1e-6 * std::fabs(numeric));
        EXPECT_EQ(component.calcLoss_Bar_DifferentialQkgs(-m, 998, d), derivative);
        EXPECT_GT(derivative, 0);
    }
}

TEST(ComponentPressure, CurveDerivativeIsTheSegmentSlopeInBarPerKgs)
{
    TComponentPressure curve = Curve({{0, 0}, {0.01, 1}, {0.02, 4}});
    const double rho = 1000;
    // At 1000 kg/m³ the curve's points sit at 0, 10 and 20 kg/s. These flows hit the first segment
    // forwards and backwards, the second segment, and the extension past the last point.
    for (double m : {5.0, -5.0, 15.0, 30.0}) {
        // A step of 1e-4 kg/s keeps both sample points inside one straight segment, so the
        // difference matches the slope exactly.
        const double dm = 1e-4;
        const double numeric = (curve.calcLoss_Bar(m + dm, rho, 0.1) - curve.calcLoss_Bar(m - dm, rho, 0.1)) / (2 * dm);
        EXPECT_NEAR(curve.calcLoss_Bar_DifferentialQkgs(m, rho, 0.1), numeric, 1e-9) << m;
    }
}

TEST(ComponentPressure, CurvePointsAndFits)
{
    TComponentPressure component;
    // Fills all eight slots. Point k gets 0.01·k m³/s, which is 10·k kg/s at density 1000.
    for (int k = 1; k <= 8; ++k)
        component.AddCurvePointFlowm3s(0.01 * k, k, 1000);
    try {
        component.AddCurvePointFlowm3s(0.09, 9, 1000);
        ADD_FAILURE() << "ninth point accepted";
    } catch (const EComponentPressureClass &e) {
        EXPECT_STREQ(e.what(), "TComponentPressure.AddCurvePoint Failed: Max number of curve points reached.");
    }
    EXPECT_EQ(component.CurvePoints.PointsCount, 8);
    // Points are numbered from 1, and point 3's flow of 0.03 m³/s is stored as 30 kg/s.
    EXPECT_EQ(component.CurvePoints.Point(3).Flow_kgs, 30);

    component.CurvePoints.UseMassFlow = true;
    component.CurvePoints.Point(2).Flow_kgs = 50;
    // With UseMassFlow set, kg/s is the source: 50 / 500 gives 0.1 m³/s. With it cleared, m³/s is
    // the source: 0.1 × 1000 gives 100 kg/s.
    component.SetEquivalentFlowAndMassFlowRate(500);
    EXPECT_EQ(component.CurvePoints.Point(2).Flow_m3s, 0.1);
    component.CurvePoints.UseMassFlow = false;
    component.SetEquivalentFlowAndMassFlowRate(1000);
    EXPECT_EQ(component.CurvePoints.Point(2).Flow_kgs, 100);

    bool negative = true;
    component.CheckIfCurveContainsNegativeValues(negative);
    EXPECT_FALSE(negative);
    // Point 8 is the last slot, which shows the check looks at every slot.
    component.CurvePoints.Point(9 - 1).Loss_mHd = -1;
    component.CheckIfCurveContainsNegativeValues(negative);
    EXPECT_TRUE(negative);

    TComponentPressure parabola = Curve({{0, 0}, {0.01, 1}, {0.02, 4}});
    // The first three points give h = 10000·Q². Eight points are then spread evenly from 0 to the
    // third point's flow, in steps of 0.02/7.
    parabola.CreateQuadraticCurvePointsFromFirst3Points(1000);
    ASSERT_EQ(parabola.CurvePoints.PointsCount, 8);
    for (int i = 1; i <= 8; ++i) {
        const double flow = (i - 1) * 0.02 / 7;
        EXPECT_NEAR(parabola.CurvePoints.Point(i).Flow_m3s, flow, 1e-15);
        EXPECT_NEAR(parabola.CurvePoints.Point(i).Flow_kgs, flow * 1000, 1e-12);
        EXPECT_NEAR(parabola.CurvePoints.Point(i).Loss_mHd, 10000 * flow * flow, 1e-9);
    }

    // Loss in bar against kg/s through points 1, 2 and the last, as
    // a·Q² + b·Q + c: the square term comes back in a, as for pumps.
    double a = -1, b = -1, c = -1;
    parabola.LinearTheoryGetQuadraticCoeffForCurveFlowKgsAndBar(1000, a, b, c);
    const double barPerMetre = 1000 * 9.80665 / 1e5;
    // h = 10000·(m/1000)² = 0.01·m² metres, and each metre is 0.0980665 bar at 1000 kg/m³. So a =
    // 9.80665e-4 bar per (kg/s)², and at 20 kg/s a·400 ≈ 0.392 bar, which is 4 m.
    EXPECT_NEAR(a, 10000 * barPerMetre / 1e6, 1e-12);
    EXPECT_NEAR(b, 0, 1e-12);
    EXPECT_NEAR(c, 0, 1e-12);
    const double flow_kgs = 20; // the last curve point
    EXPECT_NEAR(a * flow_kgs * flow_kgs + b * flow_kgs + c,
                parabola.calcLoss_Bar(flow_kgs, 1000, 0.1), 1e-6);

    TComponentPressure tooFew = Curve({{0.01, 1}});
    // A single point cannot give a fit, so the call throws.
    EXPECT_THROW(tooFew.LinearTheoryGetQuadraticCoeffForCurveFlowKgsAndBar(1000, a, b, c), EComponentPressureClass);
}

TEST(ComponentPressure, StoredHeadKindFollowsTheDisplayUnit)
{
    TComponentPressure component;
    component.SetPressureLoss_Stored_mH2O = true;
    component.FixedPressureLoss_mHd = 2;
    component.AddCurvePointFlowm3s(0.01, 1, 500);
    component.CurvePoints.LossDisplayUnit = unt_ft_hd_fluid;
    // A fluid-head display unit moves the values off water head. At density 500, 2 m of water
    // becomes 4 m of fluid and the 1 m point becomes 2 m.
    component.UpdateToStoredFluidHeadIfDisplaySetFluidHead(500);
    EXPECT_FALSE(component.SetPressureLoss_Stored_mH2O);
    EXPECT_NEAR(component.FixedPressureLoss_mHd, 4, 1e-12);
    EXPECT_NEAR(component.CurvePoints.Point(1).Loss_mHd, 2, 1e-12);
    // A second call changes nothing, because the flag is already cleared.
    component.UpdateToStoredFluidHeadIfDisplaySetFluidHead(500);
    EXPECT_NEAR(component.FixedPressureLoss_mHd, 4, 1e-12);

    component.CurvePoints.LossDisplayUnit = unt_Bar_G;
    // A pressure unit sets the flag again and converts back: 4 × 500 / 1000 = 2 m of water.
    component.UpdateToStoredFluidHeadIfDisplaySetFluidHead(500);
    EXPECT_TRUE(component.SetPressureLoss_Stored_mH2O);
    EXPECT_NEAR(component.FixedPressureLoss_mHd, 2, 1e-12);
}

TEST(ComponentPressure, TypeAndValueTexts)
{
    TComponentPressure component;
    component.FixedPressureLoss_mHd = 10;
    component.SetPressureLoss_Stored_mH2O = true;
    component.CurvePoints.LossDisplayUnit = unt_Bar_G;
    EXPECT_EQ(component.getComponentTypeString(), "Fixed Loss " + unitPlainName(unt_Bar_G));
    // 10 m of water shown in bar is 0.980665, printed with four decimals.
    EXPECT_EQ(component.getComponentValueString(unt_Bar_G, 1.01325, 998), Localised("0.9807"));
    component.SetPressureLoss_Stored_mH2O = false;
    EXPECT_EQ(component.getComponentValueString(unt_m_hd_fluid, 1.01325, 998), Localised("10.0000"));

    struct Case {
        TPressureType type;
        const char *typeText, *valueText;
    } cases[] = {{ComponentPressureCurve, "Curve Loss", "From Curve"},
                 {ComponentPressureCv, "Cv", "1.5000"},
                 {ComponentPressureKv, "Kv", "2.2500"},
                 {ComponentPressureSprinklerKimperial, "Sprinkler K imperial", "5.6000"},
                 {ComponentPressureSprinklerKmetric, "Sprinkler K metric", "80.0000"}};
    component.Cv = 1.5;
    component.Kv = 2.25;
    component.SprinklerKimperial = 5.6;
    component.SprinklerKmetric = 80;
    // Coefficient types show their stored value with four decimals whatever the unit, and a curve
    // shows a fixed text instead of a number.
    for (const Case &c : cases) {
        component.PressureType = c.type;
        EXPECT_EQ(component.getComponentTypeString(), c.typeText);
        EXPECT_EQ(component.getComponentValueString(unt_Bar_G, 1.01325, 998), Localised(c.valueText));
    }
}

TEST(ComponentPressure, ClearAndCopyLeaveTheFileTextsAlone)
{
    TComponentPressure source;
    source.Name = "Filter";
    source.Kv = 4;
    source.ComponentFileVersionMarker = "trcowithversion";
    source.ComponentFileVersionString = "7.40";
    TComponentPressure target;
    target.ComponentFileVersionString = "6.00";
    // The copy takes the name and values but leaves the target's version text, and does not copy
    // the marker.
    target.CopyComponentPressure(source);
    EXPECT_EQ(target.Name, "Filter");
    EXPECT_EQ(target.Kv, 4);
    EXPECT_EQ(target.ComponentFileVersionString, "6.00");
    EXPECT_EQ(target.ComponentFileVersionMarker, "");

    // Clear empties the data but keeps the version text. It sets the choked-flow check back to
    // true and the loss display unit back to metres of fluid.
    source.Clear();
    EXPECT_EQ(source.Name, "");
    EXPECT_EQ(source.ComponentFileVersionString, "7.40");
    EXPECT_TRUE(source.CheckCompressibleChokedFlow);
    EXPECT_EQ(source.CurvePoints.LossDisplayUnit, unt_m_hd_fluid);
}

} // namespace
} // namespace tessaran
