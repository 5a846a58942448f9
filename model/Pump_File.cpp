// TPump: the binary pump record (embedded in every pipe record and, behind a
// marker and version header, the standalone pump file) and the seven-point
// text import.

#include "model/Pump_Class.h"

#include "platform/Bmp_Codec.h"
#include "platform/Pascal.h"
#include "platform/Picture_Budget.h"
#include "platform/TextFile.h"
#include "units/Numeric_Entry.h"
#include "units/Util_Functions.h"
#include "units/Unit_Format.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <iterator>
#include <utility>

namespace tessaran {

namespace {

// Version texts compare as strings; a range holds both of its ends.
bool versionIn(const std::string &v, const char *from, const char *to) { return v >= from && v <= to; }

// Bytes of the gaps that older versions left in the record.
constexpr int OldRecordTailGap = 260;

// Five doubles, 40 bytes, in the order that readPoint reads them with mass flow included.
void writePoint(TStream &s, const TPumpPoint &p)
{
    s.WriteDouble(p.Flow_m3s);
    s.WriteDouble(p.Flow_kgs);
    s.WriteDouble(p.Head_mHd);
    s.WriteDouble(p.EfficiencyPercent);
    s.WriteDouble(p.NPSHr_mHd);
}

// Without mass flow only four doubles (32 bytes) are read, and Flow_kgs is set to zero; the flag
// must match the record's version, or every later field is read from the wrong offset.
void readPoint(TStream &s, TPumpPoint &p, bool withMassFlow)
{
    p.Flow_m3s = s.ReadDouble();
    p.Flow_kgs = withMassFlow ? s.ReadDouble() : 0.0;
    p.Head_mHd = s.ReadDouble();
    p.EfficiencyPercent = s.ReadDouble();
    p.NPSHr_mHd = s.ReadDouble();
}

// All ten points of a table. Points whose every byte is zero, as an unused
// pump's are, are left unwritten so that the table takes no storage; a
// negative zero is written, so that it saves back as it was read.
void readPoints(TStream &s, TPumpArray<TPumpPoint, MaxPumpPoints> &points, bool withMassFlow)
{
    // The table is reset first, so a point that is skipped below stays a default TPumpPoint rather
    // than keeping earlier data.
    points.Fill(TPumpPoint{});
    for (int i = 1; i <= MaxPumpPoints; ++i) {
        TPumpPoint point;
        readPoint(s, point, withMassFlow);
        const double values[] = {point.Flow_m3s, point.Flow_kgs, point.Head_mHd, point.EfficiencyPercent,
                                 point.NPSHr_mHd};
        // The bit pattern is tested rather than the value; -0.0 compares equal to 0.0 but its sign
        // bit is set, so a point holding only -0.0 is still stored.
        if (std::any_of(std::begin(values), std::end(values),
                        [](double v) { return std::bit_cast<std::uint64_t>(v) != 0; }))
            points[i] = point;
    }
}

// The largest accepted value is TUnitCount - 1, the last unit in the enumeration.
TUnit readUnit(TStream &s) { return s.ReadEnum<TUnit>(TUnitCount - 1); }

std::int32_t readCount(TStream &s, int capacity, const char *what)
{
    // A count outside 0..capacity stops the read; for example, 11 with capacity 10 gives "... pump
    // points count 11 outside 0..10", which Load then wraps in EPumpClass.
    const std::int32_t count = s.ReadInt32();
    if (count < 0 || count > capacity)
        throw EStreamError(std::string("Stream read failed: ") + what + " " + std::to_string(count) +
                           " outside 0.." + std::to_string(capacity));
    return count;
}

// Older records stored the sheet as a bitmap blob; it is made a JPEG once,
// here, with the picture library's default settings, and kept as that JPEG,
// undecoded like any other. The bitmap is decoded now, so it counts against
// what the file may decode; one beyond that is left out. False when it was.
bool readBitmapBlobAsJpeg(TStream &s, TJPEGImage &picture, TPictureBudget &budget, const char *what)
{
    // The whole blob is read before any check, so the stream moves past the picture whether it is
    // kept or left out.
    const std::vector<std::uint8_t> blob = ReadPictureBlob(s);
    const std::int64_t pixels = BmpDeclaredPixels(blob);
    // The bitmap's declared pixel count is taken from the shared budget before decoding; when the
    // budget refuses, the picture is cleared and the refusal is recorded under the given name.
    if (!budget.TakeDecoded(pixels)) {
        picture.Clear();
        budget.LeaveOut(what, pixels);
        return false;
    }
    TBitmap bitmap;
    BitmapFromPictureBlob(blob, bitmap);
    // An empty bitmap clears the picture but still counts as kept, because nothing was refused.
    if (bitmap.Empty()) {
        picture.Clear();
        return true;
    }
    TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    // The JPEG bytes are stored undecoded, the same as a blob that was a JPEG from the start.
    picture.LoadFromBytesDeferred(jpeg.SaveToBytes());
    return true;
}

// A JPEG blob is kept undecoded: its header is read and its size checked, and
// it is decoded only when it is shown. A picture beyond the limit per picture
// is left out; false when it was.
bool readJpegBlob(TStream &s, TJPEGImage &picture, TPictureBudget &budget, const char *what)
{
    const std::vector<std::uint8_t> blob = ReadPictureBlob(s);
    // An empty blob charges nothing to the budget and is not reported as left out.
    if (blob.empty()) {
        picture.Clear();
        return true;
    }
    const std::int64_t pixels = JpegDeclaredPixels(blob);
    // Only the limit for a single picture is checked here; no decode happens, so nothing is taken
    // from the decoded total that the bitmap path uses.
    if (!budget.AdmitsPicture(pixels)) {
        picture.Clear();
        budget.LeaveOut(what, pixels);
        return false;
    }
    picture.LoadFromBytesDeferred(blob);
    return true;
}

} // namespace

// --- Save ---------------------------------------------------------------------------------

void TPump::Save(TStream &TheFileStream, const std::string &FileVersion, double, bool SaveFileVersion)
{
    TStream &s = TheFileStream;
    // The version text is cut to the 20-character field width before it is stored on the pump, so
    // the member holds exactly what a later Load reads back.
    PumpFileVersionString = CutToShortString(FileVersion, 20);
    // The marker and version header go out only when asked for; readRecord expects them only when
    // its LoadFileVersion flag is set and the version passed in is "4.01" or later, so the two
    // flags must match between Save and Load.
    if (SaveFileVersion) {
        PumpFileVersionMarker = PumpFileMarker;
        s.WriteShortString(PumpFileVersionMarker, 20);
        s.WriteShortString(PumpFileVersionString, 20);
    }
    s.WriteShortString(Name, 20);
    s.WriteEnum(PumpType);
    s.WriteDouble(SetFlowRate_m3s);
    s.WriteDouble(SetFlowRate_kgs);
    s.WriteEnum(SetFlowRateDisplayUnit);
    // The flag is worked out from the display unit here and is not itself written; readRecord
    // works it out the same way for records from "4.06" on.
    SetFixedHead_Stored_mH2O = !isFluidHeadUnit(SetFixedHeadDisplayUnit);
    s.WriteDouble(SetFixedHead_FluidHead_m);
    s.WriteEnum(SetFixedHeadDisplayUnit);
    // Each value becomes a 32-bit integer, written in this order: speed, the two preferred-region
    // percentages, x, y, image index, colour index. readRecord reads them back in the same order,
    // with the colour index read only from "7.06".
    for (std::int32_t value : {Speed_rpm, PreferredOpRegionFromPercent, PreferredOpRegionToPercent, x, y,
                               PumpImageIndex, PumpColorIndex})
        s.WriteInt32(value);
    s.WriteDouble(PumpScale);

    s.WriteEnum(PumpPoints.FlowDisplayUnit);
    s.WriteEnum(PumpPoints.HeadDisplayUnit);
    s.WriteEnum(PumpPoints.NPSHrDisplayUnit);
    s.WriteBool(PumpPoints.SetHead_Stored_mH2O);
    s.WriteBool(PumpPoints.SetNPSHr_Stored_mH2O);
    // The count is stored, but all MaxPumpPoints points follow whatever it says, so the record
    // length never depends on it.
    s.WriteInt32(PumpPoints.PointsCount);
    // Read through const: saving an unused pump must not make its tables.
    for (int i = 1; i <= MaxPumpPoints; ++i)
        writePoint(s, std::as_const(PumpPoints).Points[i]);
    s.WriteInt32(BaseDataSpeed_rpm);
    s.WriteDouble(BaseDataImpellerDiameter_m);
    for (int i = 1; i <= MaxPumpPoints; ++i)
        writePoint(s, std::as_const(BaseDataPumpPoints).Points[i]);

    s.WriteDouble(ImpellerDiameter_m);
    s.WriteEnum(ImpellerDiameterDisplayUnit);
    s.WriteShortString(PumpCatalog, 30);
    s.WriteShortString(PumpManufacturer, 30);
    s.WriteShortString(PumpTypeKind, 30);
    s.WriteInt32(PumpMotorRpm);
    s.WriteInt32(PumpSpeedMinRpm);
    s.WriteInt32(PumpSpeedMaxRpm);
    s.WriteShortString(PumpSize, 20);
    s.WriteDouble(PumpImpellerDiameterMin_m);
    s.WriteDouble(PumpImpellerDiameterMax_m);
    s.WriteInt32(PumpStages);
    s.WriteInt32(PumpSpeedRpmGraph);
    s.WriteDouble(PumpImpellerDiameterGraph_m);
    s.WriteDouble(FlowHeadCurveMaxImpellerMultipliers[1]);
    s.WriteDouble(FlowHeadCurveMaxImpellerMultipliers[2]);
    s.WriteDouble(EfficiencyCurveMaxImpellerMultipliers[1]);
    s.WriteDouble(EfficiencyCurveMaxImpellerMultipliers[2]);
    s.WriteDouble(FlowHeadCurveMinImpellerMultipliers[1]);
    s.WriteDouble(FlowHeadCurveMinImpellerMultipliers[2]);
    s.WriteDouble(EfficiencyCurveMinImpellerMultipliers[1]);
    s.WriteDouble(EfficiencyCurveMinImpellerMultipliers[2]);
    for (int i = 1; i <= MaxPumpPoints; ++i)
        s.WriteDouble(EfficiencyMinImpellerPointMultipliers[i]);
    for (int i = 1; i <= MaxPumpPoints; ++i)
        s.WriteDouble(EfficiencyMaxImpellerPointMultipliers[i]);
    s.WriteDouble(PumpEfficiencyMaxSpeedEfficPercentIncrease);
    s.WriteDouble(PumpNPSHStartMinDiamNpshPercentIncrease);
    s.WriteDouble(PumpNPSHEndMinDiamNpshPercentIncrease);
    s.WriteDouble(PumpNPSHStartMaxDiamNpshPercentIncrease);
    s.WriteDouble(PumpNPSHEndMaxDiamNpshPercentIncrease);

    const TImportedPumpSheet &sheet = ImportedPumpSheet;
    s.WriteBool(sheet.Imported);
    s.WriteInt32(sheet.PumpSheetOpacity);
    s.WriteBool(sheet.SaveImportedBitmap);
    // The picture blob is present only when this flag is set; readRecord reads the flag first and
    // reads a blob only when it is true.
    if (sheet.SaveImportedBitmap)
        WriteJpegToStream(s, sheet.PumpSheetBitmap);
    for (std::int32_t value : {sheet.xAxisMinImageX, sheet.xAxisMinImageY, sheet.xAxisMaxImageX, sheet.xAxisMaxImageY,
                               sheet.yAxisMinImageX, sheet.yAxisMinImageY, sheet.yAxisMaxImageX, sheet.yAxisMaxImageY})
        s.WriteInt32(value);
    s.WriteDouble(sheet.xMin);
    s.WriteDouble(sheet.xMax);
    s.WriteDouble(sheet.yMin);
    s.WriteDouble(sheet.yMax);
    s.WriteEnum(sheet.xUnits);
    s.WriteEnum(sheet.yUnits);
    s.WriteInt32(sheet.PumpSpeed_rpm);
    s.WriteDouble(sheet.PumpImpellerDiameter_m);
    s.WriteInt32(sheet.pointsCount);
    // Each digitised point takes 32 bytes: X, Y, Y again, the next point's X
    // (for the last point the first 4 bytes of the first efficiency), then its
    // efficiency and NPSHr.
    for (int i = 1; i <= 10; ++i) {
        // Each point takes four int32 and two doubles, 32 bytes in all; readRecord keeps only X, Y
        // and the two doubles and skips the middle 8 bytes.
        s.WriteInt32(sheet.Points[i].X);
        s.WriteInt32(sheet.Points[i].Y);
        s.WriteInt32(sheet.Points[i].Y);
        if (i < 10) {
            s.WriteInt32(sheet.Points[i + 1].X);
        } else {
            TMemoryStream first;
            first.WriteDouble(sheet.EfficPoints[1]);
            s.WriteBuffer(first.Bytes().data(), 4);
        }
        s.WriteDouble(sheet.EfficPoints[i]);
        s.WriteDouble(sheet.NPSHrPoints_mHd[i]);
    }
    s.WriteBool(ImportedLogoLoaded);
    if (ImportedLogoLoaded)
        WriteJpegToStream(s, ImportedLogoBitmap);

    const TPumpGraphOptions &g = PumpGraphOptions;
    s.WriteBool(g.ShowDesignCurve);
    s.WriteBool(g.ShowEnvelope);
    s.WriteBool(g.ShowPrefOpRange);
    s.WriteBool(g.ShowEfficiencyIso);
    s.WriteDouble(g.EfficiencyIsoPercent);
    s.WriteBool(g.ShowEfficiencyLine);
    s.WriteBool(g.ShowPower);
    s.WriteBool(g.ShowNPSHr);
    s.WriteEnum(g.GridLinesStyle);
    s.WriteBool(g.ShowDesignPoint);
    s.WriteBool(g.ShowSystemCurve);
    s.WriteDouble(g.SystemCurveHeadStart_mHd);
    s.WriteBool(g.ShowImportedPumpSheet);
    s.WriteBool(g.ShowImportedLogo);
    s.WriteBool(g.ShowMinFlowLine);
    s.WriteDouble(g.MinDiamMinFlowPercent);
    s.WriteDouble(g.MaxDiamMinFlowPercent);
    // Eleven colours, each written as an int32; readRecord reads ColorBEPCurve only from "6.24"
    // and ColorMinFlowLine only from "6.26".
    for (TColor color : {g.ColorDesignCurve, g.ColorEnvelope, g.ColorPrefOpRange, g.ColorEfficiency, g.ColorPower,
                         g.ColorNpshr, g.ColorGridLines, g.ColorBEPCurve, g.ColorDesignPoint, g.ColorSystemCurve,
                         g.ColorMinFlowLine})
        s.WriteInt32(static_cast<std::int32_t>(color));

    // Notes are written last, as one short string with a length of 200; readRecord reads them last
    // for every version, and SetNotesText takes them back.
    s.WriteShortString(NotesText(), 200);
}

// --- Load ------------------------------------------------------------------------------------

void TPump::Load(TStream &TheFileStream, const std::string &FileVersion, double FluidDensity_kgs_m3,
                 bool LoadFileVersion, TPictureBudget *Budget)
{
    // Read into a copy, so a record that breaks off half-way changes nothing.
    TPump loaded(*this);
    // When the caller passes no budget, a fresh local one is used, and its record of left-out
    // pictures is thrown away at the end.
    TPictureBudget ownBudget;
    // Counted into a copy as well: a refused record takes nothing from it.
    TPictureBudget budget = Budget ? *Budget : ownBudget;
    // Only entries added by this record are tagged with their holder; entries already in the list
    // belong to other pumps. Tagging runs after the move, so Holder points at this object and not
    // at the copy.
    const std::size_t leftOutBefore = budget.LeftOut().size();
    try {
        loaded.readRecord(TheFileStream, FileVersion, FluidDensity_kgs_m3, LoadFileVersion, budget);
    } catch (const std::exception &error) {
        throw EPumpClass(std::string("TPump.Load Failed: the pump record cannot be read. ") + error.what());
    }
    *this = std::move(loaded);
    // The pictures left out are this pump's, for the reader to name.
    for (std::size_t i = leftOutBefore; i < budget.LeftOut().size(); ++i)
        budget.LeftOut()[i].Holder = this;
    // The caller's budget changes only once the whole record has been read; on a throw it keeps
    // what it had.
    if (Budget)
        *Budget = std::move(budget);
}

void TPump::LoadPumpFile(TStream &TheFileStream, double FluidDensity_kgs_m3, TPictureBudget *Budget)
{
    TPump loaded(*this);
    TPictureBudget ownBudget;
    TPictureBudget budget = Budget ? *Budget : ownBudget;
    // Load runs on the copy, so it tags the new left-out entries with &loaded; the loop below
    // moves them to this object after the move.
    loaded.Load(TheFileStream, PumpCurrentFileVersion, FluidDensity_kgs_m3, true, &budget);
    // A pump file holds one record: anything after it means the file is not
    // what it claims to be. A file from before the version header is read
    // only as far as its name, for the callers' own message about it.
    const bool beforeHeader = loaded.PumpFileVersionString.empty() || loaded.PumpFileVersionString == "0";
    // An empty or "0" version marks a file from before the header, and any bytes that follow its
    // record are allowed; a headed file must end exactly at its record.
    if (!beforeHeader && TheFileStream.Remaining() != 0)
        throw EPumpClass("TPump.Load Failed: the pump record cannot be read. Bytes after the end of the pump");
    *this = std::move(loaded);
    for (TLeftOutPicture &picture : budget.LeftOut())
        if (picture.Holder == &loaded)
            picture.Holder = this;
    if (Budget)
        *Budget = std::move(budget);
}

void TPump::readRecord(TStream &s, const std::string &FileVersion, double FluidDensity_kgs_m3, bool LoadFileVersion,
                       TPictureBudget &Budget)
{
    // Everything is cleared before reading, so fields that older versions do not store keep what
    // Clear leaves, unless a branch below sets them.
    Clear();
    PumpFileVersionString.clear();
    std::string v = FileVersion;

    // A leading marker field is looked for only when reading a standalone file whose given version
    // is "4.01" or later; records embedded in pipe records begin with the name.
    if (LoadFileVersion && v >= "4.01") {
        const std::string first = s.ReadShortString(20);
        if (first == PumpFileMarker) {
            v = s.ReadShortString(20);
            Name = s.ReadShortString(20);
        } else {
            // A pump file from before the header: its first field is the name.
            Name = first;
            // "0" compares below every version tested below, since '0' sorts before '2', so a file
            // with no header takes the oldest branch at every step.
            v = "0";
        }
    } else {
        Name = s.ReadShortString(20);
    }
    // From here on, each optional field is read only when v is at or above the version that first
    // wrote it.
    PumpFileVersionString = v;

    PumpType = s.ReadEnum<TPumpType>(PumpFixedHead);
    SetFlowRate_m3s = s.ReadDouble();
    // String comparison decides this; for example "2.1" is at least "2.063" because '1' sorts
    // after '0' at the third character.
    SetFlowRate_kgs = v >= "2.063" ? s.ReadDouble() : 0.0;
    SetFlowRateDisplayUnit = readUnit(s);

    SetFixedHead_FluidHead_m = 0;
    SetFixedHeadDisplayUnit = unt_m_hd_fluid;
    // Three layouts of the fixed head, tried in order: from "4.06" the value is a fluid head
    // together with its unit; standalone files from "4.01" to before "4.06" are converted from m
    // of water with the fluid density; other records from "2.02" on hold a fluid head. Older
    // records keep the zero set just above.
    if (v >= "4.06") {
        SetFixedHead_FluidHead_m = s.ReadDouble();
        SetFixedHeadDisplayUnit = readUnit(s);
        SetFixedHead_Stored_mH2O = !isFluidHeadUnit(SetFixedHeadDisplayUnit);
    } else if (LoadFileVersion && v >= "4.01") {
        // Standalone files of these versions held the fixed head in m of water.
        SetFixedHead_FluidHead_m = PumpHead_mH2O_to_mFluid(s.ReadDouble(), FluidDensity_kgs_m3);
        SetFixedHeadDisplayUnit = readUnit(s);
        SetFixedHead_Stored_mH2O = false;
    } else if (v >= "2.02") {
        // This branch also covers embedded records from "4.01" up to "4.06", because only
        // standalone files go through the conversion above.
        SetFixedHead_Stored_mH2O = false;
        SetFixedHead_FluidHead_m = s.ReadDouble();
        SetFixedHeadDisplayUnit = readUnit(s);
    }

    Speed_rpm = s.ReadInt32();
    PreferredOpRegionFromPercent = s.ReadInt32();
    PreferredOpRegionToPercent = s.ReadInt32();
    x = s.ReadInt32();
    y = s.ReadInt32();
    PumpImageIndex = s.ReadInt32();
    PumpScale = 1.0;
    if (v >= "7.06") {
        PumpColorIndex = s.ReadInt32();
        PumpScale = s.ReadDouble();
    } else {
        // Older records chose the symbol colour through the image index.
        PumpColorIndex = (PumpImageIndex >= 0 && PumpImageIndex <= 3) ? PumpImageIndex : 0;
        // For example, an old image index of 2 becomes colour 2 with image 0, and an index of 7
        // becomes colour 0 with image 0.
        PumpImageIndex = 0;
    }
    // Records from "2.063" to "6.38", both ends included, hold one padding byte here.
    if (versionIn(v, "2.063", "6.38"))
        s.Skip(1);

    PumpPoints.FlowDisplayUnit = readUnit(s);
    PumpPoints.HeadDisplayUnit = readUnit(s);
    PumpPoints.NPSHrDisplayUnit = readUnit(s);
    // Older records held every head and NPSHr in m of water.
    PumpPoints.SetHead_Stored_mH2O = true;
    PumpPoints.SetNPSHr_Stored_mH2O = true;
    // The two flags are stored only from "4.06"; for earlier records the true values set just
    // above stand.
    if (v >= "4.06") {
        PumpPoints.SetHead_Stored_mH2O = s.ReadBool();
        PumpPoints.SetNPSHr_Stored_mH2O = s.ReadBool();
    }
    PumpPoints.PointsCount = readCount(s, MaxPumpPoints, "pump points count");
    // Mass flow is present in each point only from "2.063", the same version at which
    // SetFlowRate_kgs appears.
    readPoints(s, PumpPoints.Points, v >= "2.063");

    // Base data is filled from the running data first; from "5.50" on, the stored base speed,
    // diameter and points then overwrite it, while older records keep the copy.
    CopyBaseDataFromRunningData();
    if (v >= "5.50") {
        BaseDataSpeed_rpm = s.ReadInt32();
        BaseDataImpellerDiameter_m = s.ReadDouble();
        readPoints(s, BaseDataPumpPoints.Points, true);
    }
    BaseDataPumpPoints.SetHead_Stored_mH2O = PumpPoints.SetHead_Stored_mH2O;
    BaseDataPumpPoints.SetNPSHr_Stored_mH2O = PumpPoints.SetNPSHr_Stored_mH2O;
    // A mass-flow display unit is not carried into base data; unt_m3_sec is used in its place, and
    // every other unit is kept.
    BaseDataPumpPoints.FlowDisplayUnit =
        isMassFlowUnit(PumpPoints.FlowDisplayUnit) ? unt_m3_sec : PumpPoints.FlowDisplayUnit;
    BaseDataPumpPoints.HeadDisplayUnit = PumpPoints.HeadDisplayUnit;
    BaseDataPumpPoints.NPSHrDisplayUnit = PumpPoints.NPSHrDisplayUnit;

    // Records before "5.50" hold OldRecordTailGap bytes here, which are skipped, so impeller,
    // catalogue, sheet, logo and graph options keep what was set before, and only the notes
    // follow.
    if (v < "5.50") {
        s.Skip(OldRecordTailGap);
    } else {
        ImpellerDiameter_m = s.ReadDouble();
        ImpellerDiameterDisplayUnit = readUnit(s);
        PumpCatalog = s.ReadShortString(30);
        PumpManufacturer = s.ReadShortString(30);
        PumpTypeKind = s.ReadShortString(30);
        PumpMotorRpm = s.ReadInt32();
        PumpSpeedMinRpm = s.ReadInt32();
        PumpSpeedMaxRpm = s.ReadInt32();
        PumpSize = s.ReadShortString(20);
        PumpImpellerDiameterMin_m = s.ReadDouble();
        PumpImpellerDiameterMax_m = s.ReadDouble();
        PumpStages = s.ReadInt32();
        PumpSpeedRpmGraph = s.ReadInt32();
        PumpImpellerDiameterGraph_m = s.ReadDouble();
        FlowHeadCurveMaxImpellerMultipliers[1] = s.ReadDouble();
        FlowHeadCurveMaxImpellerMultipliers[2] = s.ReadDouble();
        EfficiencyCurveMaxImpellerMultipliers[1] = s.ReadDouble();
        // The second efficiency multiplier on the maximum side exists only from "6.22"; versions
        // "6.22" to "6.25" also carry 16 unused bytes after it.
        if (v >= "6.22")
            EfficiencyCurveMaxImpellerMultipliers[2] = s.ReadDouble();
        if (versionIn(v, "6.22", "6.25"))
            s.Skip(16);

        // Before the trim side had its own multipliers, both sides shared them.
        FlowHeadCurveMinImpellerMultipliers = FlowHeadCurveMaxImpellerMultipliers;
        // Only the first efficiency multiplier is shared from the maximum side; the second on the
        // minimum side is read from "6.22" and otherwise keeps its earlier value.
        EfficiencyCurveMinImpellerMultipliers[1] = EfficiencyCurveMaxImpellerMultipliers[1];
        if (v >= "6.12") {
            FlowHeadCurveMinImpellerMultipliers[1] = s.ReadDouble();
            FlowHeadCurveMinImpellerMultipliers[2] = s.ReadDouble();
            EfficiencyCurveMinImpellerMultipliers[1] = s.ReadDouble();
        }
        if (v >= "6.22")
            EfficiencyCurveMinImpellerMultipliers[2] = s.ReadDouble();
        if (versionIn(v, "6.22", "6.25"))
            s.Skip(16);

        // The per-point multipliers are stored from "6.25", minimum side first and then maximum
        // side, ten each.
        if (v >= "6.25") {
            for (int i = 1; i <= MaxPumpPoints; ++i)
                EfficiencyMinImpellerPointMultipliers[i] = s.ReadDouble();
            for (int i = 1; i <= MaxPumpPoints; ++i)
                EfficiencyMaxImpellerPointMultipliers[i] = s.ReadDouble();
        }
        // Before "6.29" the efficiency increase is zero.
        PumpEfficiencyMaxSpeedEfficPercentIncrease = v >= "6.29" ? s.ReadDouble() : 0.0;
        PumpNPSHStartMinDiamNpshPercentIncrease = 0;
        PumpNPSHEndMinDiamNpshPercentIncrease = 0;
        PumpNPSHStartMaxDiamNpshPercentIncrease = 0;
        PumpNPSHEndMaxDiamNpshPercentIncrease = 0;
        // The NPSH increases have three layouts: "6.28" to "6.30" store only the two end values;
        // "6.31" and later store start and end for each diameter; earlier records leave all four
        // at zero.
        if (versionIn(v, "6.28", "6.30")) {
            PumpNPSHEndMinDiamNpshPercentIncrease = s.ReadDouble();
            PumpNPSHEndMaxDiamNpshPercentIncrease = s.ReadDouble();
        } else if (v >= "6.31") {
            PumpNPSHStartMinDiamNpshPercentIncrease = s.ReadDouble();
            PumpNPSHEndMinDiamNpshPercentIncrease = s.ReadDouble();
            PumpNPSHStartMaxDiamNpshPercentIncrease = s.ReadDouble();
            PumpNPSHEndMaxDiamNpshPercentIncrease = s.ReadDouble();
        }

        TImportedPumpSheet &sheet = ImportedPumpSheet;
        sheet.Imported = s.ReadBool();
        sheet.PumpSheetOpacity = s.ReadInt32();
        sheet.SaveImportedBitmap = s.ReadBool();
        if (sheet.SaveImportedBitmap) {
            // A sheet left out is no longer saved; its calibration and
            // points stay.
            const bool kept = v >= "6.27" ? readJpegBlob(s, sheet.PumpSheetBitmap, Budget, "sheet")
                                          : readBitmapBlobAsJpeg(s, sheet.PumpSheetBitmap, Budget, "sheet");
            // A refused sheet clears the save flag, so the next Save writes no picture for it and
            // the record stays consistent.
            sheet.SaveImportedBitmap = kept;
        }
        sheet.xAxisMinImageX = s.ReadInt32();
        sheet.xAxisMinImageY = s.ReadInt32();
        sheet.xAxisMaxImageX = s.ReadInt32();
        sheet.xAxisMaxImageY = s.ReadInt32();
        sheet.yAxisMinImageX = s.ReadInt32();
        sheet.yAxisMinImageY = s.ReadInt32();
        sheet.yAxisMaxImageX = s.ReadInt32();
        sheet.yAxisMaxImageY = s.ReadInt32();
        sheet.xMin = s.ReadDouble();
        sheet.xMax = s.ReadDouble();
        sheet.yMin = s.ReadDouble();
        sheet.yMax = s.ReadDouble();
        sheet.xUnits = readUnit(s);
        sheet.yUnits = readUnit(s);
        sheet.PumpSpeed_rpm = s.ReadInt32();
        sheet.PumpImpellerDiameter_m = s.ReadDouble();
        // readCount limits the count to 0..10, but all ten slots are read below whatever the count
        // is.
        sheet.pointsCount = readCount(s, 10, "digitised points count");
        for (int i = 1; i <= 10; ++i) {
            sheet.Points[i].X = s.ReadInt32();
            sheet.Points[i].Y = s.ReadInt32();
            // These 8 bytes match the repeated Y and the next point's X that Save writes; they are
            // not read back.
            s.Skip(8); // Y again and the next point's X
            sheet.EfficPoints[i] = s.ReadDouble();
            sheet.NPSHrPoints_mHd[i] = s.ReadDouble();
        }

        ImportedLogoLoaded = false;
        // The logo flag and blob exist only from "6.37"; a logo left out by the budget reads as
        // not loaded.
        if (v >= "6.37") {
            ImportedLogoLoaded = s.ReadBool();
            if (ImportedLogoLoaded)
                ImportedLogoLoaded = readJpegBlob(s, ImportedLogoBitmap, Budget, "logo");
        }

        TPumpGraphOptions &g = PumpGraphOptions;
        g.ShowDesignCurve = s.ReadBool();
        g.ShowEnvelope = s.ReadBool();
        g.ShowPrefOpRange = s.ReadBool();
        g.ShowEfficiencyIso = s.ReadBool();
        // Before "6.24" the step between efficiency lines is set to 5.0 percent.
        g.EfficiencyIsoPercent = v >= "6.24" ? s.ReadDouble() : 5.0;
        g.ShowEfficiencyLine = s.ReadBool();
        g.ShowPower = s.ReadBool();
        g.ShowNPSHr = s.ReadBool();
        g.GridLinesStyle = s.ReadEnum<TGraphGridLines>(GraphGridFine);
        // Versions "6.24" and "6.25" hold one extra byte after the grid style.
        if (versionIn(v, "6.24", "6.25"))
            s.Skip(1);
        g.ShowDesignPoint = s.ReadBool();
        g.ShowSystemCurve = s.ReadBool();
        g.SystemCurveHeadStart_mHd = s.ReadDouble();
        g.ShowImportedPumpSheet = s.ReadBool();
        // Before "6.37" the logo switch keeps what was set before, the same as the minimum-flow
        // options before "6.26".
        if (v >= "6.37")
            g.ShowImportedLogo = s.ReadBool();
        if (v >= "6.26") {
            g.ShowMinFlowLine = s.ReadBool();
            g.MinDiamMinFlowPercent = s.ReadDouble();
            g.MaxDiamMinFlowPercent = s.ReadDouble();
        }
        // Each colour is a raw int32 cast straight to TColor, in the order Save writes them.
        g.ColorDesignCurve = static_cast<TColor>(s.ReadInt32());
        g.ColorEnvelope = static_cast<TColor>(s.ReadInt32());
        g.ColorPrefOpRange = static_cast<TColor>(s.ReadInt32());
        g.ColorEfficiency = static_cast<TColor>(s.ReadInt32());
        g.ColorPower = static_cast<TColor>(s.ReadInt32());
        g.ColorNpshr = static_cast<TColor>(s.ReadInt32());
        g.ColorGridLines = static_cast<TColor>(s.ReadInt32());
        if (v >= "6.24")
            g.ColorBEPCurve = static_cast<TColor>(s.ReadInt32());
        g.ColorDesignPoint = static_cast<TColor>(s.ReadInt32());
        g.ColorSystemCurve = static_cast<TColor>(s.ReadInt32());
        if (v >= "6.26")
            g.ColorMinFlowLine = static_cast<TColor>(s.ReadInt32());
    }

    // Notes come last in every version, read after either the old tail gap or the graph options.
    SetNotesText(s.ReadShortString(200));
}

// --- text import -------------------------------------------------------------------------------

namespace {

std::string trimmed(const std::string &text)
{
    // Only spaces and tabs are removed; a line made of nothing but blanks gives an empty string.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::pair<std::string, std::string> splitAtFirstComma(const std::string &line)
{
    // Without a comma the whole line is the first part and the second is empty; "1450, 250 mm"
    // gives "1450" and " 250 mm".
    const auto comma = line.find(',');
    if (comma == std::string::npos)
        return {line, {}};
    return {line.substr(0, comma), line.substr(comma + 1)};
}

// Numbers are read as typed entries are: either decimal separator, nothing
// but digits, a sign and the separator; zero and negative values allowed.
double importReal(const std::string &text, int line)
{
    // The value is trimmed first, so blanks around a value between commas are accepted.
    const std::string value = trimmed(text);
    bool valid = false;
    const double result = ReadRealFromString(value, valid, true, true, userDecimalSeparator());
    if (!valid)
        throw EPumpClass("line " + std::to_string(line) + " holds the unreadable value \"" + value + "\"");
    return result;
}

int importInteger(const std::string &text, int line)
{
    const std::string value = trimmed(text);
    bool valid = false;
    const int result = ReadIntegerFromString(value, valid, true, true);
    if (!valid)
        throw EPumpClass("line " + std::to_string(line) + " holds the unreadable integer \"" + value + "\"");
    return result;
}

// The seven values of a line, the last one running to the end of the line.
std::array<double, 7> sevenValues(const std::string &text, int line)
{
    std::array<double, 7> values{};
    std::string rest = text;
    // Each of the first six values must end at a comma; any further commas stay inside the text of
    // the seventh value.
    for (int i = 0; i < 7; ++i) {
        if (i < 6) {
            const auto comma = rest.find(',');
            if (comma == std::string::npos)
                throw EPumpClass("line " + std::to_string(line) + " holds fewer than seven values");
            values[i] = importReal(rest.substr(0, comma), line);
            rest = rest.substr(comma + 1);
        } else {
            values[i] = importReal(rest, line);
        }
    }
    return values;
}

} // namespace

void TPump::LoadFromPumpImportFile(const std::string &TheFileName)
{
    // Work goes into a copy, and any failure is rethrown with the file name, so the pump is
    // changed only when all ten lines have been read.
    TPump imported(*this);
    try {
        std::istringstream file = ReadTextFile(TheFileName);
        std::vector<std::string> lines;
        // Only the first ten lines are read; anything after them is ignored.
        while (lines.size() < 10 && HasAnotherTextLine(file))
            lines.push_back(ReadTextLine(file));
        if (lines.size() < 10)
            throw EPumpClass("the file holds fewer than ten lines");

        TPump &p = imported;
        // The curves are cleared and the fixed-speed settings reset, so the imported points are
        // the only data in the table.
        p.ClearPumpCurves();
        p.PumpType = PumpFixedSpeed;
        p.SetFlowRate_m3s = 0;
        p.SetFlowRate_kgs = 0;
        p.SetFixedHead_FluidHead_m = 0;
        p.SetFixedHead_Stored_mH2O = false;
        p.PumpPoints.SetHead_Stored_mH2O = false;
        p.PumpPoints.SetNPSHr_Stored_mH2O = false;
        p.PreferredOpRegionFromPercent = 0;
        p.PreferredOpRegionToPercent = 0;

        p.Name = CutToShortString(trimmed(lines[0]), 20);
        p.Notes.assign(1, trimmed(lines[1]) + ": " + trimmed(lines[2]));
        // Line 4 holds the units of the speed and of the impeller size, line 5
        // their values.
        const auto [speedUnit, sizeUnit] = splitAtFirstComma(lines[3]);
        // The speed must be an integer; the impeller size is kept only as text in the notes and is
        // never parsed.
        const auto [speedText, sizeText] = splitAtFirstComma(lines[4]);
        p.Speed_rpm = importInteger(speedText, 5);
        p.Notes.push_back("Speed: " + std::to_string(p.Speed_rpm) + " " + speedUnit);
        p.Notes.push_back("Impeller Size: " + sizeText + " " + sizeUnit);

        // Line numbers passed here count from one, to match the messages, while the vector index
        // counts from zero.
        const auto flows_m3h = sevenValues(lines[6], 7);
        const auto heads = sevenValues(lines[7], 8);
        const auto efficiencies = sevenValues(lines[8], 9);
        const auto npshrs = sevenValues(lines[9], 10);
        p.PumpPoints.PointsCount = 7;
        for (int i = 1; i <= 7; ++i) {
            TPumpPoint &point = p.PumpPoints.Points[i];
            // Flows are typed in m³/h; for example, 36 m³/h divided by 3600 gives 0.01 m³/s. Heads
            // and NPSHr are taken as fluid head because both stored flags were cleared above.
            point.Flow_m3s = flows_m3h[i - 1] / 3600;
            point.Head_mHd = heads[i - 1];
            point.EfficiencyPercent = efficiencies[i - 1];
            point.NPSHr_mHd = npshrs[i - 1];
        }
    } catch (const std::exception &error) {
        // Read and parse errors alike come out as EPumpClass carrying the file name and the
        // original message.
        throw EPumpClass("TPump.LoadFromPumpImportFile Failed: " + TheFileName + ": " + error.what());
    }
    *this = std::move(imported);
}

} // namespace tessaran
