/*
 * Checks that a pump record written by TPump::Save comes back through Load and LoadPumpFile field
 * for field and byte for byte. It covers both a standalone file with a 42-byte header and a record
 * embedded in a larger stream. RecordOfVersion writes records by hand as each older writer laid
 * them out, and ExpectRecordOfVersion states which fields each version gate brings and which
 * defaults fill the rest. Further tests check that damaged input throws EPumpClass and leaves the
 * pump unchanged, that pictures are kept as their stored JPEG bytes and counted against a
 * TPictureBudget, and that a pump can be imported from a text file.
 */
#include "model/Pump_Class.h"
#include "platform/Picture_Budget.h"

#include "Byte_Fixture.h"
#include "Pump_Fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace tessaran {
namespace {

using test::ByteFixture;
using test::MakeTypicalPump;
using test::JpegDeclaring;
using test::Water;

// Built once at static initialisation and shared by every test; saved pictures are compared
// against these exact bytes.
const std::vector<std::uint8_t> TinyJpeg = test::SmallJpeg();
const std::vector<std::uint8_t> TinyBitmap = test::SmallBmp();
// What an older record's bitmap becomes: a JPEG made once, at the default quality.
const std::vector<std::uint8_t> BitmapAsJpeg = test::SmallJpeg(90);

// A pump with every stored field away from its default.
TPump FullPump()
{
    // MakeTypicalPump fills the base pump; the last test relies on the name it leaves being
    // "Typical". Each value set below is distinct, so a field dropped or swapped on the way shows
    // in ExpectSameStoredFields.
    TPump pump;
    MakeTypicalPump(pump);
    pump.PumpType = PumpFixedHead;
    pump.SetFlowRate_m3s = 0.01;
    pump.SetFlowRate_kgs = 10;
    pump.SetFlowRateDisplayUnit = unt_L_sec;
    pump.SetFixedHead_FluidHead_m = 33;
    pump.SetFixedHeadDisplayUnit = unt_ft_hd_fluid;
    pump.PreferredOpRegionFromPercent = 70;
    pump.PreferredOpRegionToPercent = 120;
    pump.x = 1234;
    pump.y = -56;
    pump.PumpImageIndex = 7;
    pump.PumpColorIndex = 3;
    pump.PumpScale = 1.75;
    pump.BaseDataSpeed_rpm = 1450;
    pump.BaseDataImpellerDiameter_m = 0.25;
    pump.BaseDataPumpPoints.Points[2].Head_mHd = 48.5;
    pump.PumpPoints.SetNPSHr_Stored_mH2O = true;
    pump.ImpellerDiameterDisplayUnit = unt_inch;
    pump.PumpCatalog = "Catalogue 2026";
    pump.PumpManufacturer = "Maker";
    pump.PumpTypeKind = "End suction";
    pump.PumpMotorRpm = 1480;
    pump.PumpSpeedMinRpm = 900;
    pump.PumpSpeedMaxRpm = 1800;
    pump.PumpSize = "50-250";
    pump.PumpStages = 2;
    pump.PumpSpeedRpmGraph = 1450;
    pump.PumpImpellerDiameterGraph_m = 0.24;
    // Only entries 1 and 2 of each multiplier array are set, with opposite signs for min and max,
    // so loading one array into the other would be seen.
    for (int i = 1; i <= 2; ++i) {
        pump.FlowHeadCurveMaxImpellerMultipliers[i] = 0.1 * i;
        pump.FlowHeadCurveMinImpellerMultipliers[i] = -0.2 * i;
        pump.EfficiencyCurveMaxImpellerMultipliers[i] = 0.3 * i;
        pump.EfficiencyCurveMinImpellerMultipliers[i] = -0.4 * i;
    }
    pump.EfficiencyMinImpellerPointMultipliers[3] = 0.97;
    pump.EfficiencyMaxImpellerPointMultipliers[9] = 1.03;
    pump.PumpEfficiencyMaxSpeedEfficPercentIncrease = 4;
    pump.PumpNPSHStartMinDiamNpshPercentIncrease = 1;
    pump.PumpNPSHEndMinDiamNpshPercentIncrease = 2;
    pump.PumpNPSHStartMaxDiamNpshPercentIncrease = 3;
    pump.PumpNPSHEndMaxDiamNpshPercentIncrease = 4;
    // SaveImportedBitmap is on, so the sheet picture is written; PicturesAreStoredAsTheyCame shows
    // that turning it off drops the picture's length and bytes.
    TImportedPumpSheet &sheet = pump.ImportedPumpSheet;
    sheet.Imported = true;
    sheet.SaveImportedBitmap = true;
    sheet.PumpSheetBitmap.LoadFromBytes(TinyJpeg);
    sheet.PumpSheetOpacity = 40;
    sheet.xAxisMinImageX = 11;
    sheet.yAxisMaxImageY = 88;
    sheet.xMax = 120;
    sheet.yMax = 60;
    sheet.xUnits = unt_m3_hour;
    sheet.PumpSpeed_rpm = 1450;
    sheet.PumpImpellerDiameter_m = 0.25;
    // pointsCount is 3 while all ten entries are filled, because the record holds all ten whatever
    // the count, as RecordOfVersion also lays out.
    sheet.pointsCount = 3;
    for (int i = 1; i <= 10; ++i) {
        sheet.Points[i] = {100 + i, 200 - i};
        sheet.EfficPoints[i] = 40 + i;
        sheet.NPSHrPoints_mHd[i] = 0.5 * i;
    }
    pump.ImportedLogoLoaded = true;
    pump.ImportedLogoBitmap.LoadFromBytes(TinyJpeg);
    TPumpGraphOptions &g = pump.PumpGraphOptions;
    g.ShowEnvelope = false;
    g.ShowEfficiencyIso = true;
    g.EfficiencyIsoPercent = 2.5;
    g.ShowPower = true;
    g.GridLinesStyle = GraphGridFine;
    g.SystemCurveHeadStart_mHd = 12;
    g.ShowImportedLogo = true;
    g.ShowMinFlowLine = true;
    g.MinDiamMinFlowPercent = 15;
    g.MaxDiamMinFlowPercent = 25;
    g.ColorBEPCurve = 0x123456;
    g.ColorMinFlowLine = 0x654321;
    pump.SetNotesText("first line\r\nsecond line");
    return pump;
}

// Declared ahead because OldBitmapSheetIsMadeAJpegOnce uses it before its definition further down.
ByteFixture RecordOfVersion(const std::string &v, bool header);

// Always writes at PumpCurrentFileVersion with Water; standalone chooses whether the header is
// written. The pump is non-const since saving sets fields such as PumpFileVersionMarker.
std::vector<std::uint8_t> Saved(TPump &pump, bool standalone)
{
    TMemoryStream stream;
    pump.Save(stream, PumpCurrentFileVersion, Water, standalone);
    return stream.Bytes();
}

// Compares a chosen set of stored fields, not every member; pictures are compared by the bytes
// they would save, not by a decoded image.
void ExpectSameStoredFields(const TPump &a, const TPump &b)
{
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.PumpType, b.PumpType);
    EXPECT_EQ(a.SetFixedHead_FluidHead_m, b.SetFixedHead_FluidHead_m);
    EXPECT_EQ(a.PumpScale, b.PumpScale);
    EXPECT_EQ(a.PumpColorIndex, b.PumpColorIndex);
    EXPECT_EQ(a.PumpPoints.Points, b.PumpPoints.Points);
    EXPECT_EQ(a.PumpPoints.PointsCount, b.PumpPoints.PointsCount);
    EXPECT_EQ(a.BaseDataPumpPoints.Points, b.BaseDataPumpPoints.Points);
    EXPECT_EQ(a.PumpNPSHEndMaxDiamNpshPercentIncrease, b.PumpNPSHEndMaxDiamNpshPercentIncrease);
    EXPECT_EQ(a.EfficiencyMaxImpellerPointMultipliers, b.EfficiencyMaxImpellerPointMultipliers);
    const TImportedPumpSheet &sa = a.ImportedPumpSheet, &sb = b.ImportedPumpSheet;
    EXPECT_EQ(sa.Imported, sb.Imported);
    EXPECT_EQ(sa.SaveImportedBitmap, sb.SaveImportedBitmap);
    EXPECT_EQ(sa.PumpSheetBitmap.SaveToBytes(), sb.PumpSheetBitmap.SaveToBytes());
    EXPECT_EQ(sa.PumpSheetOpacity, sb.PumpSheetOpacity);
    EXPECT_EQ(sa.xAxisMinImageX, sb.xAxisMinImageX);
    EXPECT_EQ(sa.yAxisMaxImageY, sb.yAxisMaxImageY);
    EXPECT_EQ(sa.xMax, sb.xMax);
    EXPECT_EQ(sa.xUnits, sb.xUnits);
    EXPECT_EQ(sa.PumpImpellerDiameter_m, sb.PumpImpellerDiameter_m);
    EXPECT_EQ(sa.pointsCount, sb.pointsCount);
    EXPECT_EQ(sa.Points, sb.Points);
    EXPECT_EQ(sa.EfficPoints, sb.EfficPoints);
    EXPECT_EQ(sa.NPSHrPoints_mHd, sb.NPSHrPoints_mHd);
    EXPECT_EQ(a.ImportedLogoLoaded, b.ImportedLogoLoaded);
    EXPECT_EQ(a.ImportedLogoBitmap.SaveToBytes(), b.ImportedLogoBitmap.SaveToBytes());
    EXPECT_EQ(a.PumpGraphOptions, b.PumpGraphOptions);
    EXPECT_EQ(a.Notes, b.Notes);
}

TEST(PumpFile, StandaloneFileRoundTripsByteForByte)
{
    TPump pump = FullPump();
    const auto bytes = Saved(pump, true);
    // Saving a standalone file also sets the marker on the pump that was saved.
    EXPECT_EQ(pump.PumpFileVersionMarker, "trpmwithversion");

    TPump loaded;
    TMemoryStream stream(bytes);
    loaded.Load(stream, PumpCurrentFileVersion, Water, true);
    // The whole stream must be consumed; a reader that stopped short or ran over would misplace
    // whatever follows an embedded record.
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(loaded.PumpFileVersionString, "7.40");
    ExpectSameStoredFields(loaded, pump);
    // The curves are not stored: they come back with the next fit.
    EXPECT_EQ(loaded.PumpCurve_Qm3s_mHd.PointsCount, 0);
    loaded.calcPumpCurves(Water);
    // The refit curve is compared at 0.01 m3/s, the set flow FullPump uses, against the source
    // pump's curve.
    EXPECT_EQ(loaded.PumpCurve_Qm3s_mHd.CalculateY(0.01), pump.PumpCurve_Qm3s_mHd.CalculateY(0.01));

    // Resaving gives back exactly the bytes read, which catches any field written at another
    // width, order or value.
    EXPECT_EQ(Saved(loaded, true), bytes);
}

TEST(PumpFile, EmbeddedRecordHasNoHeader)
{
    TPump pump = FullPump();
    const auto embedded = Saved(pump, false);
    const auto standalone = Saved(pump, true);
    // The header is two Shorts of 20, each a length byte plus 20 characters, so 2 * 21 = 42 bytes;
    // the embedded record must equal what follows them.
    ASSERT_EQ(standalone.size(), embedded.size() + 42);
    EXPECT_TRUE(std::equal(embedded.begin(), embedded.end(), standalone.begin() + 42));
    // An embedded record starts straight with the name's length byte.
    EXPECT_EQ(embedded[0], pump.Name.size());

    TPump loaded;
    TMemoryStream stream(embedded);
    // The caller names the version, since an embedded record has no header to carry it.
    loaded.Load(stream, "7.40", 0, false);
    EXPECT_EQ(stream.Position(), stream.Size());
    ExpectSameStoredFields(loaded, pump);
    EXPECT_EQ(Saved(loaded, false), embedded);
}

// Zero points are not kept in memory, yet every record must load back as
// it was saved: points of zeros and of negative zeros among the others, and
// a record of zeros read into a pump that had points.
TEST(PumpFile, ZeroAndNegativeZeroPointsComeBackByteForByte)
{
    // A default pump; its saved points load back as all TPumpPoint{}, as the end of this test
    // checks.
    TPump unused;
    TPump signedZeros = FullPump();
    // -0.0 compares equal to 0.0 but has another bit pattern, so only the byte comparison below
    // tells them apart.
    signedZeros.PumpPoints.Points[2] = {-0.0, -0.0, -0.0, -0.0, -0.0};
    signedZeros.PumpPoints.Points[4] = {};
    signedZeros.PumpPoints.Points[9].NPSHr_mHd = -0.0;
    signedZeros.BaseDataPumpPoints.Points[3] = {};
    signedZeros.BaseDataPumpPoints.Points[10].Head_mHd = -0.0;
    for (TPump *pump : {&unused, &signedZeros}) {
        for (bool standalone : {false, true}) {
            const auto bytes = Saved(*pump, standalone);
            // Loading into a FullPump rather than a fresh pump checks that points present before
            // are overwritten where the record holds zeros.
            TPump loaded = FullPump();
            TMemoryStream stream(bytes);
            loaded.Load(stream, PumpCurrentFileVersion, Water, standalone);
            EXPECT_EQ(Saved(loaded, standalone), bytes) << (pump == &unused ? "unused" : "signed zeros");
        }
    }

    // The same check the other way round: the zero record must clear the points that FullPump had.
    TPump reused = FullPump();
    TMemoryStream stream(Saved(unused, false));
    reused.Load(stream, PumpCurrentFileVersion, Water, false);
    const TPump &read = reused;
    for (int i = 1; i <= MaxPumpPoints; ++i) {
        EXPECT_EQ(read.PumpPoints.Points[i], TPumpPoint{}) << i;
        EXPECT_EQ(read.BaseDataPumpPoints.Points[i], TPumpPoint{}) << i;
    }
}

// A JPEG made at another quality than the default one comes back byte for
// byte: nothing is re-encoded on the way.
TEST(PumpFile, PicturesAreStoredAsTheyCame)
{
    TPump pump = FullPump();
    const auto sheet = test::SmallJpeg(40);
    pump.ImportedPumpSheet.PumpSheetBitmap.LoadFromBytes(sheet);
    const auto bytes = Saved(pump, false);
    TPump loaded;
    TMemoryStream stream(bytes);
    loaded.Load(stream, "7.40", 0, false);
    EXPECT_EQ(loaded.ImportedPumpSheet.PumpSheetBitmap.SaveToBytes(), sheet);
    EXPECT_EQ(Saved(loaded, false), bytes);

    // Without its switches neither picture is written.
    pump.ImportedPumpSheet.SaveImportedBitmap = false;
    pump.ImportedLogoLoaded = false;
    EXPECT_EQ(Saved(pump, false).size(), bytes.size() - 2 * 4 - sheet.size() - TinyJpeg.size());
}

// An older record's bitmap sheet becomes a JPEG once, when it is read; saving
// it again and again writes the same bytes.
TEST(PumpFile, OldBitmapSheetIsMadeAJpegOnce)
{
    // 6.26 is below the 6.27 gate, so this record holds TinyBitmap rather than a JPEG.
    TMemoryStream stream = RecordOfVersion("6.26", false).Stream();
    TPump pump;
    TPictureBudget budget;
    // The budget is optional; passing one lets the test read what decoding the bitmap cost.
    pump.Load(stream, "6.26", Water, false, &budget);
    EXPECT_EQ(pump.ImportedPumpSheet.PumpSheetBitmap.SaveToBytes(), BitmapAsJpeg);
    // It is not kept decoded: a thousand old sheets cost their JPEG bytes.
    EXPECT_FALSE(pump.ImportedPumpSheet.PumpSheetBitmap.Decoded());
    const auto first = Saved(pump, false);
    TPump again;
    TMemoryStream firstStream(first);
    // The resaved record is loaded as 7.40, the version Saved writes, and saved again; equal bytes
    // show the conversion is not repeated.
    again.Load(firstStream, "7.40", Water, false);
    EXPECT_EQ(Saved(again, false), first);

    // The bitmap was decoded as it was read, so it counted against what the
    // file may decode; once that is spent, the sheet is left out.
    EXPECT_GT(budget.Used(), 0);
    TPictureBudget spent;
    // Taking MaxPixels up front leaves nothing to decode, so the bitmap cannot be converted.
    spent.Take(TPictureBudget::MaxPixels);
    TMemoryStream secondStream = RecordOfVersion("6.26", false).Stream();
    TPump late;
    late.Load(secondStream, "6.26", Water, false, &spent);
    EXPECT_TRUE(late.ImportedPumpSheet.PumpSheetBitmap.Empty());
    // The save switch is turned off with the empty picture, so the next save writes no sheet.
    EXPECT_FALSE(late.ImportedPumpSheet.SaveImportedBitmap);
    ASSERT_EQ(spent.LeftOut().size(), 1u);
    EXPECT_EQ(spent.LeftOut()[0].What, "sheet");
    // The name still loads: leaving the sheet out does not stop the rest of the record.
    EXPECT_EQ(late.Name, pump.Name);
}

// --- hand-built records of every version gate ---------------------------------------

bool from(const std::string &v, const char *gate) { return v >= gate; }
// Both compare versions as std::string, character by character, which orders the gate strings used
// here: "6.25" < "6.26" at the last digit, and "0" comes before every gate, so a headerless file
// passes none.
bool within(const std::string &v, const char *low, const char *high) { return v >= low && v <= high; }

// A pump record as a writer of version v laid it out, field by field.
ByteFixture RecordOfVersion(const std::string &v, bool header)
{
    ByteFixture f;
    // With a header the record opens with the marker and the version, each a Short of 20.
    if (header)
        f.Short("trpmwithversion", 20).Short(v, 20);
    // The name as a Short of 20, the pump type byte, then the set flow in m3/s.
    f.Short("Hand", 20).Byte(PumpFixedFlow).Double(0.02);
    // The set flow in kg/s exists from 2.063; older records expect 0.
    if (from(v, "2.063"))
        f.Double(20.0);
    f.Byte(unt_L_sec);
    // The fixed head and its unit exist from 2.02; older records get head 0 and unt_m_hd_fluid.
    if (from(v, "2.02"))
        f.Double(10.0).Byte(unt_m_H2O);
    // Six Integers, checked as speed 1450, the to-percent 120 and y 200 among them; the sixth, 2,
    // is the image index that OldImageIndexChoosesTheColour overwrites.
    f.Int32(1450).Int32(70).Int32(120).Int32(100).Int32(200).Int32(2);
    // From 7.06 a colour index 5 and a scale 1.5 follow; before that the colour comes from the
    // image index (2 here), and the image index and scale read as 0 and 1.0.
    if (from(v, "7.06"))
        f.Int32(5).Double(1.5);
    // A single byte present only from 2.063 through 6.38; no expectation reads it, but the loader
    // must step over it for the later fields to line up.
    if (within(v, "2.063", "6.38"))
        f.Byte(0xEE);
    f.Byte(unt_m3_hour).Byte(unt_m_hd_fluid).Byte(unt_ft_hd_fluid);
    // Two flag bytes from 4.06, giving SetFixedHead_Stored_mH2O true and SetHead_Stored_mH2O
    // false; older records get the opposite values.
    if (from(v, "4.06"))
        f.Byte(0).Byte(1);
    // PointsCount 3, then all ten points. Point 7 reads as flow 0.07, 70 kg/s from 2.063, head 60
    // - 7 = 53 and NPSHr 0.5 * 7 = 3.5.
    f.Int32(3);
    for (int i = 1; i <= 10; ++i) {
        f.Double(0.01 * i);
        if (from(v, "2.063"))
            f.Double(10.0 * i);
        f.Double(60 - i).Double(5.0 * i).Double(0.5 * i);
    }
    // Base data from 5.50: speed 1500, diameter 0.3, then ten points of five doubles with no kg/s
    // gate, so point 10 has NPSHr 0.4 * 10 = 4.0.
    if (from(v, "5.50")) {
        f.Int32(1500).Double(0.3);
        for (int i = 1; i <= 10; ++i)
            f.Double(0.02 * i).Double(20.0 * i).Double(70 - i).Double(6.0 * i).Double(0.4 * i);
    }
    // Before 5.50 the record carries 260 bytes here that no expectation reads, and the loader must
    // pass over them. The base points then equal the running points, the base speed copies the
    // running 1450, and the graph options keep their defaults.
    if (!from(v, "5.50")) {
        f.bytes.insert(f.bytes.end(), 260, 0xAB);
    } else {
        // The impeller diameter 0.28 with unit unt_inch, then catalogue, maker and kind as Shorts
        // of 30.
        f.Double(0.28).Byte(unt_inch).Short("Cat", 30).Short("Maker", 30).Short("Kind", 30);
        // Motor, minimum and maximum speed, the size, two doubles no expectation reads, an Integer
        // 2, and the graph speed 1490.
        f.Int32(1480).Int32(900).Int32(1800).Short("50-250", 20).Double(0.2).Double(0.3).Int32(2).Int32(1490);
        // The graph impeller diameter 0.29, then 0.11 and 0.12 as the two flow-head max-impeller
        // multipliers and 0.13 as the first efficiency one.
        f.Double(0.29).Double(0.11).Double(0.12).Double(0.13);
        if (from(v, "6.22"))
            f.Double(0.14);
        // Versions 6.22 to 6.25 carry sixteen more bytes here, and again below, which the loader
        // must consume without any checked effect.
        if (within(v, "6.22", "6.25"))
            f.bytes.insert(f.bytes.end(), 16, 0xAB);
        // From 6.12 the min-impeller multipliers are stored; before that they read as the max
        // ones, so FlowHeadCurveMin[1] is 0.11 and EfficiencyCurveMin[1] is 0.13.
        if (from(v, "6.12"))
            f.Double(-0.21).Double(-0.22).Double(0.23);
        if (from(v, "6.22"))
            f.Double(0.24);
        if (within(v, "6.22", "6.25"))
            f.bytes.insert(f.bytes.end(), 16, 0xAB);
        // Ten min- and ten max-impeller point multipliers from 6.25; older records get 1.0 in
        // each.
        if (from(v, "6.25")) {
            for (int i = 1; i <= 10; ++i)
                f.Double(0.9);
            for (int i = 1; i <= 10; ++i)
                f.Double(1.1);
        }
        if (from(v, "6.29"))
            f.Double(7.0);
        // Versions 6.28 to 6.30 store two NPSH increases, read as the end ones (31 and 32). From
        // 6.31 all four are stored, read as start-min 41, end-min 42 and end-max 44.
        if (within(v, "6.28", "6.30"))
            f.Double(31).Double(32);
        else if (from(v, "6.31"))
            f.Double(41).Double(42).Double(43).Double(44);
        // The sheet switch, opacity 60 and save switch, then the picture as an Integer length and
        // its bytes; before 6.27 it is a bitmap that loading turns into BitmapAsJpeg.
        f.Byte(1).Int32(60).Byte(1);
        const auto &picture = from(v, "6.27") ? TinyJpeg : TinyBitmap;
        f.Int32(static_cast<std::int32_t>(picture.size()));
        f.bytes.insert(f.bytes.end(), picture.begin(), picture.end());
        // Eight Integers, the last read as yAxisMaxImageY = 8.
        for (int i = 1; i <= 8; ++i)
            f.Int32(i);
        // Axis limits, of which yMax = 60 is checked, and two axis units.
        f.Double(0).Double(120).Double(0).Double(60).Byte(unt_m3_hour).Byte(unt_m_hd_fluid);
        f.Int32(1450).Double(0.25).Int32(2);
        // Per calibration point four Integers, the first two read as X and Y, then efficiency and
        // NPSHr: point 10 gives X 110, Y 210 and NPSHr 1.0.
        for (int i = 1; i <= 10; ++i)
            f.Int32(100 + i).Int32(200 + i).Int32(200 + i).Int32(101 + i).Double(40 + i).Double(0.1 * i);
        // The logo from 6.37: its switch, length and bytes; older records leave ImportedLogoLoaded
        // false.
        if (from(v, "6.37")) {
            f.Byte(1).Int32(static_cast<std::int32_t>(TinyJpeg.size()));
            f.bytes.insert(f.bytes.end(), TinyJpeg.begin(), TinyJpeg.end());
        }
        // Four graph switch bytes, read back with ShowDesignCurve off and ShowEfficiencyIso on.
        f.Byte(0).Byte(0).Byte(0).Byte(1);
        // The iso step 2.5 from 6.24; before that the default 5.0.
        if (from(v, "6.24"))
            f.Double(2.5);
        f.Byte(0).Byte(1).Byte(1).Byte(2);
        if (within(v, "6.24", "6.25"))
            f.Byte(0xAB);
        // The system curve head start 3.5 sits among these bytes.
        f.Byte(0).Byte(0).Double(3.5).Byte(1);
        if (from(v, "6.37"))
            f.Byte(1);
        // From 6.26 the min-flow line switch and its percentages 15 and 25; older records keep
        // MaxDiamMinFlowPercent at 20.
        if (from(v, "6.26"))
            f.Byte(1).Double(15).Double(25);
        // Seven colour Integers 0x10..0x70, the last read as ColorGridLines. From 6.24
        // ColorBEPCurve is 0x80, else 0x808080; then 0x90 and ColorSystemCurve 0xA0; from 6.26
        // ColorMinFlowLine is 0xB0, else 0x0000C0.
        for (int i = 1; i <= 7; ++i)
            f.Int32(0x10 * i);
        if (from(v, "6.24"))
            f.Int32(0x80);
        f.Int32(0x90).Int32(0xA0);
        if (from(v, "6.26"))
            f.Int32(0xB0);
    }
    // The notes, as a Short of 200, end every version.
    f.Short("note one\r\nnote two\r\n", 200);
    return f;
}

void ExpectRecordOfVersion(const TPump &pump, const std::string &v, const std::string &readAs)
{
    SCOPED_TRACE("version " + v);
    EXPECT_EQ(pump.PumpFileVersionString, readAs);
    EXPECT_EQ(pump.Name, "Hand");
    EXPECT_EQ(pump.PumpType, PumpFixedFlow);
    EXPECT_EQ(pump.SetFlowRate_m3s, 0.02);
    EXPECT_EQ(pump.SetFlowRate_kgs, from(v, "2.063") ? 20.0 : 0.0);
    EXPECT_EQ(pump.SetFlowRateDisplayUnit, unt_L_sec);
    EXPECT_EQ(pump.SetFixedHead_FluidHead_m, from(v, "2.02") ? 10.0 : 0.0);
    EXPECT_EQ(pump.SetFixedHeadDisplayUnit, from(v, "2.02") ? unt_m_H2O : unt_m_hd_fluid);
    EXPECT_EQ(pump.SetFixedHead_Stored_mH2O, from(v, "4.06"));
    EXPECT_EQ(pump.Speed_rpm, 1450);
    EXPECT_EQ(pump.PreferredOpRegionToPercent, 120);
    EXPECT_EQ(pump.y, 200);
    EXPECT_EQ(pump.PumpImageIndex, from(v, "7.06") ? 2 : 0);
    EXPECT_EQ(pump.PumpColorIndex, from(v, "7.06") ? 5 : 2);
    EXPECT_EQ(pump.PumpScale, from(v, "7.06") ? 1.5 : 1.0);
    EXPECT_EQ(pump.PumpPoints.NPSHrDisplayUnit, unt_ft_hd_fluid);
    EXPECT_EQ(pump.PumpPoints.SetHead_Stored_mH2O, !from(v, "4.06"));
    EXPECT_EQ(pump.PumpPoints.SetNPSHr_Stored_mH2O, true);
    EXPECT_EQ(pump.PumpPoints.PointsCount, 3);
    const TPumpPoint &p7 = pump.PumpPoints.Points[7];
    EXPECT_EQ(p7.Flow_m3s, 0.07);
    EXPECT_EQ(p7.Flow_kgs, from(v, "2.063") ? 70.0 : 0.0);
    EXPECT_EQ(p7.Head_mHd, 53);
    EXPECT_EQ(p7.NPSHr_mHd, 3.5);
    EXPECT_EQ(pump.BaseDataPumpPoints.PointsCount, 3);
    EXPECT_EQ(pump.BaseDataPumpPoints.FlowDisplayUnit, unt_m3_hour);
    EXPECT_EQ(pump.NotesText(), "note one\r\nnote two\r\n");

    // Records before 5.50 hold none of the later fields, so the checks stop here.
    if (!from(v, "5.50")) {
        EXPECT_EQ(pump.BaseDataPumpPoints.Points, pump.PumpPoints.Points);
        EXPECT_EQ(pump.BaseDataSpeed_rpm, 1450);
        EXPECT_EQ(pump.ImpellerDiameterDisplayUnit, unt_mm);
        EXPECT_EQ(pump.PumpGraphOptions, TPumpGraphOptions{});
        EXPECT_FALSE(pump.ImportedPumpSheet.Imported);
        return;
    }
    EXPECT_EQ(pump.BaseDataSpeed_rpm, 1500);
    EXPECT_EQ(pump.BaseDataImpellerDiameter_m, 0.3);
    EXPECT_EQ(pump.BaseDataPumpPoints.Points[10].NPSHr_mHd, 4.0);
    EXPECT_EQ(pump.ImpellerDiameter_m, 0.28);
    EXPECT_EQ(pump.PumpManufacturer, "Maker");
    EXPECT_EQ(pump.PumpSize, "50-250");
    EXPECT_EQ(pump.PumpSpeedRpmGraph, 1490);
    EXPECT_EQ(pump.PumpImpellerDiameterGraph_m, 0.29);
    EXPECT_EQ(pump.FlowHeadCurveMaxImpellerMultipliers[2], 0.12);
    EXPECT_EQ(pump.EfficiencyCurveMaxImpellerMultipliers[1], 0.13);
    EXPECT_EQ(pump.EfficiencyCurveMaxImpellerMultipliers[2], from(v, "6.22") ? 0.14 : 0.0);
    EXPECT_EQ(pump.FlowHeadCurveMinImpellerMultipliers[1], from(v, "6.12") ? -0.21 : 0.11);
    EXPECT_EQ(pump.EfficiencyCurveMinImpellerMultipliers[1], from(v, "6.12") ? 0.23 : 0.13);
    EXPECT_EQ(pump.EfficiencyCurveMinImpellerMultipliers[2], from(v, "6.22") ? 0.24 : 0.0);
    EXPECT_EQ(pump.EfficiencyMinImpellerPointMultipliers[5], from(v, "6.25") ? 0.9 : 1.0);
    EXPECT_EQ(pump.EfficiencyMaxImpellerPointMultipliers[5], from(v, "6.25") ? 1.1 : 1.0);
    EXPECT_EQ(pump.PumpEfficiencyMaxSpeedEfficPercentIncrease, from(v, "6.29") ? 7.0 : 0.0);
    EXPECT_EQ(pump.PumpNPSHStartMinDiamNpshPercentIncrease, from(v, "6.31") ? 41 : 0);
    EXPECT_EQ(pump.PumpNPSHEndMinDiamNpshPercentIncrease, from(v, "6.31") ? 42 : within(v, "6.28", "6.30") ? 31 : 0);
    EXPECT_EQ(pump.PumpNPSHEndMaxDiamNpshPercentIncrease, from(v, "6.31") ? 44 : within(v, "6.28", "6.30") ? 32 : 0);
    const TImportedPumpSheet &sheet = pump.ImportedPumpSheet;
    EXPECT_TRUE(sheet.Imported);
    EXPECT_EQ(sheet.PumpSheetOpacity, 60);
    // Before 6.27 the sheet comes back as BitmapAsJpeg, the converted bitmap.
    EXPECT_EQ(sheet.PumpSheetBitmap.SaveToBytes(), from(v, "6.27") ? TinyJpeg : BitmapAsJpeg);
    EXPECT_EQ(sheet.yAxisMaxImageY, 8);
    EXPECT_EQ(sheet.yMax, 60);
    EXPECT_EQ(sheet.pointsCount, 2);
    EXPECT_EQ(sheet.Points[10].X, 110);
    EXPECT_EQ(sheet.Points[10].Y, 210);
    EXPECT_EQ(sheet.EfficPoints[1], 41);
    EXPECT_EQ(sheet.NPSHrPoints_mHd[10], 1.0);
    EXPECT_EQ(pump.ImportedLogoLoaded, from(v, "6.37"));
    const TPumpGraphOptions &g = pump.PumpGraphOptions;
    EXPECT_FALSE(g.ShowDesignCurve);
    EXPECT_TRUE(g.ShowEfficiencyIso);
    EXPECT_EQ(g.EfficiencyIsoPercent, from(v, "6.24") ? 2.5 : 5.0);
    EXPECT_FALSE(g.ShowEfficiencyLine);
    EXPECT_EQ(g.GridLinesStyle, GraphGridFine);
    EXPECT_EQ(g.SystemCurveHeadStart_mHd, 3.5);
    EXPECT_TRUE(g.ShowImportedPumpSheet);
    EXPECT_EQ(g.ShowImportedLogo, from(v, "6.37"));
    EXPECT_EQ(g.ShowMinFlowLine, from(v, "6.26"));
    EXPECT_EQ(g.MaxDiamMinFlowPercent, from(v, "6.26") ? 25.0 : 20.0);
    EXPECT_EQ(g.ColorGridLines, 0x70);
    EXPECT_EQ(g.ColorBEPCurve, from(v, "6.24") ? 0x80 : 0x808080);
    EXPECT_EQ(g.ColorSystemCurve, 0xA0);
    EXPECT_EQ(g.ColorMinFlowLine, from(v, "6.26") ? 0xB0 : 0x0000C0);
}

TEST(PumpFile, EmbeddedRecordsOfEveryVersionGate)
{
    // Each version sits on a gate or beside one, so every branch of RecordOfVersion and of the
    // reader is taken both ways.
    for (const char *v : {"1.15", "2.02", "2.063", "4.01", "4.06", "5.50", "6.12", "6.22", "6.25", "6.26", "6.28",
                          "6.30", "6.31", "6.37", "6.38", "6.39", "7.06", "7.40"}) {
        const ByteFixture record = RecordOfVersion(v, false);
        TMemoryStream stream = record.Stream();
        TPump pump;
        // The whole record must be consumed with no throw, and every field of its version must
        // land where ExpectRecordOfVersion looks.
        ASSERT_NO_THROW(pump.Load(stream, v, Water, false)) << v;
        EXPECT_EQ(stream.Position(), stream.Size()) << v;
        ExpectRecordOfVersion(pump, v, v);
    }
}

TEST(PumpFile, StandaloneFilesOfEveryVersionGate)
{
    for (const char *v : {"4.01", "5.50", "6.25", "6.37", "7.06", "7.40"}) {
        TMemoryStream stream = RecordOfVersion(v, true).Stream();
        TPump pump;
        // Standalone files take their version from the header; ExpectRecordOfVersion checks
        // PumpFileVersionString equals v, not the version passed here.
        pump.Load(stream, PumpCurrentFileVersion, Water, true);
        EXPECT_EQ(stream.Position(), stream.Size()) << v;
        if (std::string(v) == "4.01")
            continue; // its fixed head is converted, see below
        ExpectRecordOfVersion(pump, v, v);
    }
}

// A file from before the header starts with the pump's name and is read as
// version "0", which every gate leaves out.
TEST(PumpFile, FileWithoutMarkerIsReadAsVersionZero)
{
    // Written with header false, so the stream opens with the name, yet Load is told the file is
    // standalone.
    TMemoryStream stream = RecordOfVersion("0", false).Stream();
    TPump pump;
    pump.Load(stream, PumpCurrentFileVersion, Water, true);
    EXPECT_EQ(stream.Position(), stream.Size());
    ExpectRecordOfVersion(pump, "0", "0");
}

TEST(PumpFile, StandaloneFixedHeadOfEarlyFilesWasInWater)
{
    for (bool standalone : {true, false}) {
        TMemoryStream stream = RecordOfVersion("4.01", standalone).Stream();
        TPump pump;
        // With 500 as the fluid argument, the standalone 4.01 file's fixed head of 10 comes back
        // as 20, while the embedded record keeps 10; either way the flag ends false.
        pump.Load(stream, standalone ? PumpCurrentFileVersion : "4.01", 500, standalone);
        EXPECT_NEAR(pump.SetFixedHead_FluidHead_m, standalone ? 20 : 10, 1e-9) << standalone;
        EXPECT_FALSE(pump.SetFixedHead_Stored_mH2O);
    }
}

TEST(PumpFile, OldImageIndexChoosesTheColour)
{
    // Before 7.06 only image indexes 2 and 3 carry over as colours; 5 and -1 give colour 0, and
    // the image index and scale become 0 and 1.0.
    for (auto [image, colour] : {std::pair{2, 2}, {3, 3}, {5, 0}, {-1, 0}}) {
        ByteFixture f = RecordOfVersion("7.00", false);
        // The image index is the sixth Integer after the fixed head's unit.
        const std::size_t at = 21 + 1 + 8 + 8 + 1 + 8 + 1 + 5 * 4;
        ByteFixture index;
        index.Int32(image);
        std::copy(index.bytes.begin(), index.bytes.end(), f.bytes.begin() + static_cast<long>(at));
        TMemoryStream stream = f.Stream();
        TPump pump;
        pump.Load(stream, "7.00", Water, false);
        EXPECT_EQ(pump.PumpColorIndex, colour) << image;
        EXPECT_EQ(pump.PumpImageIndex, 0);
        EXPECT_EQ(pump.PumpScale, 1.0);
    }
}

// A record that cannot be read changes nothing and says why.
TEST(PumpFile, DamagedRecordsLeaveThePumpAsItWas)
{
    const TPump original = FullPump();
    const auto good = RecordOfVersion("7.40", false).bytes;
    struct Damage {
        const char *what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Damage> damages;
    // 600 bytes cut inside the base points: for 7.40 the running points end at byte 493, the base
    // speed and diameter take 12 bytes, and the base points start at 505.
    damages.push_back({"ends in the base points", {good.begin(), good.begin() + 600}});
    damages.push_back({"empty", {}});
    auto badCount = good;
    // 48 bytes up to the fixed-head unit, 28 for the seven Integers of a 7.40 record, 8 for the
    // scale, 3 unit bytes and 2 flag bytes give 89, the first byte of the running PointsCount; 11
    // exceeds the ten points written.
    badCount[21 + 1 + 8 + 8 + 1 + 8 + 1 + 7 * 4 + 8 + 3 + 2] = 11; // running PointsCount
    damages.push_back({"eleven points", badCount});
    auto notJpeg = good;
    // The first copy of TinyJpeg in the record is the sheet, written before the logo; setting its
    // first byte to 'B' makes it no JPEG.
    const auto jpegAt = std::search(notJpeg.begin(), notJpeg.end(), TinyJpeg.begin(), TinyJpeg.end());
    ASSERT_NE(jpegAt, notJpeg.end());
    *jpegAt = 'B';
    damages.push_back({"sheet picture not a JPEG", notJpeg});
    auto badUnit = good;
    // 38 = 21 + 1 + 8 + 8, the byte after the two set-flow doubles.
    badUnit[21 + 1 + 8 + 8] = 200; // set-flow display unit
    damages.push_back({"unit out of range", badUnit});

    for (const Damage &damage : damages) {
        // A fresh copy for each damage, so one case cannot hide behind state left by another.
        TPump pump(original);
        TMemoryStream stream(damage.bytes);
        EXPECT_THROW(pump.Load(stream, "7.40", Water, false), EPumpClass) << damage.what;
        ExpectSameStoredFields(pump, original);
        // Even the version string must not be taken from a record that fails.
        EXPECT_EQ(pump.PumpFileVersionString, original.PumpFileVersionString) << damage.what;
    }
}

TPump PumpWithPictures(const std::vector<std::uint8_t> &sheet, const std::vector<std::uint8_t> &logo)
{
    TPump pump = FullPump();
    // Deferred loads keep only the bytes, so the large test pictures need no decoding to be placed
    // in the pump.
    pump.ImportedPumpSheet.PumpSheetBitmap.LoadFromBytesDeferred(sheet);
    pump.ImportedLogoBitmap.LoadFromBytesDeferred(logo);
    return pump;
}

// Pictures are read as their stored bytes and decoded only when shown; the
// pump saves back byte for byte without ever decoding them.
TEST(PumpFile, PicturesAreDecodedWhenShownNotWhenRead)
{
    TPump source = FullPump();
    const auto bytes = Saved(source, true);
    TPump pump;
    TMemoryStream stream(bytes);
    pump.LoadPumpFile(stream, Water);
    const TJPEGImage &sheet = pump.ImportedPumpSheet.PumpSheetBitmap;
    EXPECT_FALSE(sheet.Decoded());
    EXPECT_FALSE(pump.ImportedLogoBitmap.Decoded());
    // The width comes from the stored bytes, and asking for it leaves the sheet undecoded.
    EXPECT_EQ(sheet.Width(), test::SmallPicture().Width());
    EXPECT_EQ(Saved(pump, true), bytes);
    // Copying the pump keeps the logo undecoded.
    TPump copy(pump);
    EXPECT_FALSE(copy.ImportedLogoBitmap.Decoded());

    // Bitmap() is what decodes; the save afterwards must still match, since the stored bytes are
    // written rather than the decoded image.
    const TBitmap &shown = sheet.Bitmap();
    EXPECT_TRUE(sheet.Decoded());
    EXPECT_EQ(shown.Width(), test::SmallPicture().Width());
    EXPECT_EQ(shown.Height(), test::SmallPicture().Height());
    EXPECT_EQ(Saved(pump, true), bytes);

    // A picture whose header breaks off is refused when read, as before.
    TJPEGImage picture;
    // The first 20 bytes of TinyJpeg, cut off inside its header.
    const std::vector<std::uint8_t> noFrame(TinyJpeg.begin(), TinyJpeg.begin() + 20);
    EXPECT_THROW(picture.LoadFromBytesDeferred(noFrame), EInvalidGraphic);
    EXPECT_TRUE(picture.Empty());
}

// Sheets and logos are kept undecoded, so each is held to the limit per
// picture and none to the sum a file may decode: a picture beyond it is left
// out and listed, held by the pump, and the rest of the record is read. The
// largest pictures the editors make (a logo of 1000 x 4000) load and save back.
TEST(PumpFile, PicturesBeyondTheLimitPerPictureAreLeftOut)
{
    // 2000 x 2000 and 1000 x 4000 are both 4,000,000 pixels and must pass; 2000 x 2001 = 4,002,000
    // must not, so the limit per picture lies between.
    const auto atLimit = JpegDeclaring(2000, 2000);
    const auto tallestLogo = JpegDeclaring(1000, 4000);
    const auto beyond = JpegDeclaring(2000, 2001);
    constexpr std::int64_t beyondPixels = 2000 * 2001;
    struct Case {
        const char *what;
        std::vector<std::uint8_t> sheet, logo;
        std::int64_t countedBefore;
        bool sheetKept, logoKept;
    };
    // Each case gives the pictures, what the budget already holds, and which pictures must
    // survive; the third case shows a spent budget does not stop undecoded pictures.
    const Case cases[] = {
        {"two small pictures", TinyJpeg, TinyJpeg, 0, true, true},
        {"two pictures at the limit", atLimit, tallestLogo, 0, true, true},
        {"two pictures at the limit when the file has decoded all it may", atLimit, atLimit,
         TPictureBudget::MaxPixels, true, true},
        {"a sheet one row beyond", beyond, TinyJpeg, 0, false, true},
        {"a logo one row beyond", TinyJpeg, beyond, 0, true, false},
        {"both beyond", beyond, beyond, 5, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TPump source = PumpWithPictures(c.sheet, c.logo);
        const auto bytes = Saved(source, true);
        TPictureBudget budget;
        // Precharges the budget; Used must stay at this value, since undecoded pictures add
        // nothing to it.
        budget.Take(c.countedBefore);
        TPump pump(FullPump());
        // Renamed so that the name check proves the record, not FullPump, set the name.
        pump.Name = "Before";
        TMemoryStream stream(bytes);
        ASSERT_NO_THROW(pump.LoadPumpFile(stream, Water, &budget));
        EXPECT_EQ(pump.Name, source.Name);
        EXPECT_EQ(budget.Used(), c.countedBefore);
        // A kept sheet must also still be undecoded after loading.
        EXPECT_FALSE(c.sheetKept && pump.ImportedPumpSheet.PumpSheetBitmap.Decoded());
        EXPECT_EQ(pump.ImportedPumpSheet.SaveImportedBitmap, c.sheetKept);
        EXPECT_EQ(pump.ImportedPumpSheet.PumpSheetBitmap.SaveToBytes(),
                  c.sheetKept ? c.sheet : std::vector<std::uint8_t>{});
        EXPECT_EQ(pump.ImportedLogoLoaded, c.logoKept);
        EXPECT_EQ(pump.ImportedLogoBitmap.SaveToBytes(), c.logoKept ? c.logo : std::vector<std::uint8_t>{});
        // The calibration of a sheet left out stays.
        EXPECT_EQ(pump.ImportedPumpSheet.Imported, source.ImportedPumpSheet.Imported);
        EXPECT_EQ(pump.ImportedPumpSheet.Points[3].X, source.ImportedPumpSheet.Points[3].X);

        std::vector<std::string> leftOut;
        for (const TLeftOutPicture &picture : budget.LeftOut()) {
            leftOut.push_back(picture.What);
            EXPECT_EQ(picture.Pixels, beyondPixels);
            // Each left-out entry names the pump that held the picture.
            EXPECT_EQ(picture.Holder, &pump);
        }
        std::vector<std::string> expected;
        if (!c.sheetKept)
            expected.push_back("sheet");
        if (!c.logoKept)
            expected.push_back("logo");
        EXPECT_EQ(leftOut, expected);

        // What was kept saves back as it came, and opens again whole.
        const auto again = Saved(pump, true);
        // Only when nothing was left out do the bytes match; a left-out picture has its switch
        // off, so the resave is shorter.
        if (expected.empty()) {
            EXPECT_EQ(again, bytes);
        }
        TPump reopened;
        TPictureBudget second;
        TMemoryStream secondStream(again);
        // Reopening with a fresh budget must leave nothing out, since the left-out pictures were
        // not saved.
        reopened.LoadPumpFile(secondStream, Water, &second);
        EXPECT_TRUE(second.LeftOut().empty());
        EXPECT_EQ(Saved(reopened, true), again);
    }
}

TEST(PumpFile, NotesTakeTheirLineBreaksAndAreCutAt200)
{
    TPump pump;
    pump.SetNotesText("12345678\r\nabcdefgh");
    auto bytes = Saved(pump, false);
    // The notes are the last 201 bytes: a length byte and 200 characters.
    const std::size_t notesAt = bytes.size() - 201;
    EXPECT_EQ(bytes[notesAt], 20);
    // The 18 characters gain a closing line break, giving 20.
    EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(notesAt) + 1, bytes.begin() + static_cast<long>(notesAt) + 21),
              "12345678\r\nabcdefgh\r\n");

    pump.SetNotesText(std::string(300, 'n'));
    bytes = Saved(pump, false);
    // 300 characters are cut to the 200 the field holds.
    EXPECT_EQ(bytes[bytes.size() - 201], 200);
}

// --- text import --------------------------------------------------------------------------------

class PumpImport : public ::testing::Test {
protected:
    // The name joins the run's random seed and the test name, so separate tests and runs use
    // separate files. It is written in binary so the CR LF line ends stay as given.
    std::string Write(const std::string &text)
    {
        path = (std::filesystem::temp_directory_path() /
                ("pump_import_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt"))
                   .string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Removes the file of the test's last Write, if there was one.
    void TearDown() override
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
    std::string path;
};

// In order: name, maker, series, a header line, speed and impeller, a line the importer skips,
// then seven flows, heads, efficiencies and NPSHr values.
const char *ImportText = "  Pump 50-250 with a name longer than twenty \r\n"
                         "Maker\r\n"
                         " Series X \r\n"
                         "rpm,mm\r\n"
                         "1450,250\r\n"
                         "skipped\r\n"
                         "0,36,72,108,144,180,216\r\n"
                         "50,49,46,41,34,25,14\r\n"
                         "0,45,65,75,72,60,40\r\n"
                         "1,1.2,1.6,2.2,3.0,4.2,-1\r\n";

TEST_F(PumpImport, SevenPointsAndTheirDescription)
{
    TPump pump;
    pump.PumpType = PumpFixedHead;
    pump.PumpPoints.SetHead_Stored_mH2O = true;
    pump.PumpPoints.FlowDisplayUnit = unt_gpm_USA;
    // Starting from a fixed-head pump with heads stored in m H2O shows what the import resets; the
    // flow display unit stays as it was set.
    pump.LoadFromPumpImportFile(Write(ImportText));
    // The name loses its leading spaces and is cut to 20 characters.
    EXPECT_EQ(pump.Name, "Pump 50-250 with a n");
    EXPECT_EQ(pump.PumpType, PumpFixedSpeed);
    EXPECT_FALSE(pump.PumpPoints.SetHead_Stored_mH2O);
    EXPECT_EQ(pump.PumpPoints.FlowDisplayUnit, unt_gpm_USA);
    EXPECT_EQ(pump.Speed_rpm, 1450);
    ASSERT_EQ(pump.PumpPoints.PointsCount, 7);
    for (int i = 1; i <= 7; ++i)
        EXPECT_NEAR(pump.PumpPoints.Points[i].Flow_m3s, 0.01 * (i - 1), 1e-15) << i;
    EXPECT_EQ(pump.PumpPoints.Points[4].Head_mHd, 41);
    EXPECT_EQ(pump.PumpPoints.Points[5].EfficiencyPercent, 72);
    EXPECT_EQ(pump.PumpPoints.Points[7].NPSHr_mHd, -1);
    EXPECT_EQ(pump.PumpPoints.Points[2].Flow_kgs, 0); // left to the caller's fit
    // The maker with the trimmed series, the speed and the impeller size become the notes.
    const std::vector<std::string> notes = {"Maker: Series X", "Speed: 1450 rpm", "Impeller Size: 250 mm"};
    EXPECT_EQ(pump.Notes, notes);
}

TEST_F(PumpImport, BadFilesLeaveThePumpAsItWas)
{
    // Five lines only, stopping before the point rows.
    const std::string shortFile = "a\r\nb\r\nc\r\nrpm,mm\r\n1450,250\r\n";
    std::string badSpeed = ImportText;
    // Turns "1450,250" into "fast,250".
    badSpeed.replace(badSpeed.find("1450,"), 4, "fast");
    std::string fewFlows = ImportText;
    // Leaves six flows for seven heads.
    fewFlows.replace(fewFlows.find("0,36,72"), 7, "0,36");
    for (const std::string &text : {shortFile, badSpeed, fewFlows}) {
        TPump pump = FullPump();
        const TPump before(pump);
        EXPECT_THROW(pump.LoadFromPumpImportFile(Write(text)), EPumpClass);
        ExpectSameStoredFields(pump, before);
    }
    TPump pump = FullPump();
    // A path that cannot be opened throws too, and the name set by MakeTypicalPump stays.
    EXPECT_THROW(pump.LoadFromPumpImportFile("/nonexistent/folder/pump.txt"), EPumpClass);
    EXPECT_EQ(pump.Name, "Typical");
}

} // namespace
} // namespace tessaran
