/*
 * Tests TPipe in two groups. The first is its record: FillPipe puts a value in every stored field.
 * Clear, Copy, the nominal-size texts, the size checks and the item add and remove calls are
 * checked against it. So are the byte layout Save writes, the older layouts that Load's version
 * gates read, and records Load must refuse. The second is CalcPipeInfo. Liquid results are checked
 * against a friction factor and losses worked out in this file. Gas results are checked by putting
 * the reported drop back into calcCompressibleFlowWithZ with the pipe's own friction factor and
 * requiring the pipe's mass flow.
 */
#include "model/Pipe_Class.h"

#include "Byte_Fixture.h"
#include "platform/Stream.h"
#include "units/Calculations.h"
#include "units/Gas_Calculations.h"
#include "units/Unit_Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace tessaran {
namespace {

using test::ByteFixture;

constexpr double Pi = std::numbers::pi;

// A pipe with something in every field that the record stores.
void FillPipe(TPipe &pipe)
{
    pipe.Name = "P-101";
    pipe.Length_m = 123.5;
    pipe.InnerDiameter_m = 0.1023;
    pipe.InnerRoughness_m = 4.6e-5;
    pipe.Material = "Carbon Steel";
    pipe.NominalDiameterMetric = 100;
    pipe.NominalDiameterMetricString = "100 mm";
    pipe.NominalDiameterImperialString = "4\"";
    pipe.SpecificationReference = "ASME B36.10";
    pipe.ScheduleClass = "Sch 40";
    pipe.OuterDiameter_m = 0.1143;
    pipe.WallThickness_m = 0.00602;
    pipe.WeightPerMetre_kg = 16.07;
    pipe.FluidZoneIndex = 3;
    pipe.LineColor = 0x00FF00;
    pipe.LineWidth = 2;
    // Saved as the byte 6 in the record (see VersionRecord).
    pipe.LineStyle = TBrushStyle::bsCross;
    pipe.PipeDataFilename = "PipeTables/steel.trpi";
    pipe.labelPositionPercentageAlongPipe = 30;
    pipe.labelx = -7;
    pipe.labely = 9;
    pipe.CompressedFlowFactor = 1.0;
    pipe.FlowUncompressed_m3s = 0.0123;
    // Every use-in-calc flag is false here, the opposite of the Clear default, so a round trip
    // shows each one was stored.
    pipe.FittingsUseInCalc = false;
    TFitting bend;
    bend.SetFittingData(100, 1, "Bend", "100", "4\"", "Long radius bend", 0.3);
    // Two bends at the entry and one exit fitting: the loaded set reports position ExitFitting for
    // its second entry.
    pipe.FittingSet.AddFitting(bend, 2, EntryFitting);
    TFitting exit;
    exit.SetFittingData(0, 3, "ExitCon", "", "", "Exit", 1.0);
    pipe.FittingSet.AddFitting(exit, 1, ExitFitting);
    pipe.FittingsPositionPercentageAlongPipe = 40;
    pipe.EntryFittingsx = 11;
    pipe.EntryFittingsy = 12;
    pipe.ComponentPressureCount = 1;
    pipe.ComponentPressureUseInCalc = false;
    pipe.ComponentPressure.Name = "Strainer";
    pipe.ComponentPressure.FixedPressureLoss_mHd = 2.5;
    pipe.ComponentPressurePositionPercentageAlongPipe = 60;
    pipe.ComponentPressurex = 13;
    pipe.ComponentPressurey = 14;
    pipe.FlowControlCount = 1;
    pipe.FlowControlUseInCalc = false;
    pipe.FlowControl.Name = "PRV-1";
    pipe.FlowControl.ControlType = PRV;
    pipe.FlowControl.RegulatedPressure_Bar_g = 3.5;
    pipe.PreventBackflow = true;
    pipe.FlowControlPositionPercentageAlongPipe = 70;
    pipe.FlowControlx = 15;
    pipe.FlowControly = 16;
    pipe.PumpCount = 1;
    pipe.PumpUseInCalc = false;
    pipe.Pump.PumpType = PumpFixedHead;
    pipe.Pump.SetFixedHead_FluidHead_m = 25;
    // Load does not keep the pump distance or percentage position; see the round-trip test.
    pipe.PumpDistanceFromStartOfPipe_m = 5;
    pipe.PumpPositionPercentageAlongPipe = 20;
    pipe.PumpElevation_m = 1.5;
    pipe.Velocity_ms = 1.5;
    pipe.ReynoldsNumber = 150000;
    pipe.FlowType = "Turbulent";
    pipe.PipeFrictionLoss_mHd_Fluid = 3.25;
    pipe.FittingsLoss_mHd_Fluid = 0.75;
    // The second note holds a non-ASCII character, which the record stores as one byte.
    pipe.Notes = {"Insulated", "Café line"};
}

std::vector<std::uint8_t> SavedBytes(TPipe &pipe, const std::string &version)
{
    TMemoryStream stream;
    pipe.Save(stream, version);
    return stream.Bytes();
}

TEST(Pipe, ClearGivesTheDefaults)
{
    TPipe pipe;
    FillPipe(pipe);
    pipe.Selected = true;
    // Selected and the notes are reset too, not only the stored inputs.
    pipe.Clear();
    EXPECT_EQ(pipe.Name, "");
    EXPECT_EQ(pipe.FluidZoneIndex, 1);
    EXPECT_EQ(pipe.FlowType, "NotSet");
    EXPECT_EQ(pipe.CompressedFlowFactor, 1.0);
    EXPECT_EQ(pipe.LineStyle, TBrushStyle::bsSolid);
    EXPECT_EQ(pipe.labelPositionPercentageAlongPipe, 50);
    EXPECT_EQ(pipe.FittingsPositionPercentageAlongPipe, 50);
    EXPECT_TRUE(pipe.FittingsUseInCalc && pipe.ComponentPressureUseInCalc && pipe.FlowControlUseInCalc &&
                pipe.PumpUseInCalc);
    EXPECT_EQ(pipe.FittingSet.FittingCount, 0);
    EXPECT_EQ(pipe.PumpCount + pipe.ComponentPressureCount + pipe.FlowControlCount, 0);
    EXPECT_EQ(pipe.ComponentPressure.Name, "");
    EXPECT_EQ(pipe.Pump.SetFixedHead_FluidHead_m, 0);
    // Of the flow control only its name and set flow go.
    EXPECT_EQ(pipe.FlowControl.Name, "");
    EXPECT_EQ(pipe.FlowControl.RegulatedPressure_Bar_g, 3.5);
    EXPECT_FALSE(pipe.PreventBackflow);
    EXPECT_FALSE(pipe.Selected);
    EXPECT_TRUE(pipe.Notes.empty());
}

TEST(Pipe, CopyTakesInputsItemsAndFlowResultsButNotThePumpPosition)
{
    TPipe from;
    FillPipe(from);
    from.Selected = true;
    from.FrictionFactor = 0.02;
    from.TotalPressureLossWithElevationChange_Bar = 9;
    from.equivPipeLengthForFittings_m = 8;
    TPipe to;
    to.PumpDistanceFromStartOfPipe_m = 42;
    // The target's pump distance of 42 must survive the copy, so it is set beforehand.
    to.Copy(from);
    // Equal record sizes show the copy took every fitting and the note text.
    EXPECT_EQ(SavedBytes(to, "7.40").size(), SavedBytes(from, "7.40").size());
    EXPECT_EQ(to.Name, "P-101");
    EXPECT_EQ(to.FittingSet.FittingCount, 2);
    EXPECT_EQ(to.ComponentPressure.Name, "Strainer");
    EXPECT_EQ(to.FlowControl.Name, "PRV-1");
    EXPECT_EQ(to.Pump.SetFixedHead_FluidHead_m, 25);
    EXPECT_EQ(to.PumpCount, 1);
    EXPECT_TRUE(to.Selected);
    EXPECT_EQ(to.FrictionFactor, 0.02);
    EXPECT_EQ(to.Notes, from.Notes);
    // The pump percentage becomes 0 and the distance keeps the target's value, while derived
    // losses and equivalent lengths stay 0.
    EXPECT_EQ(to.PumpPositionPercentageAlongPipe, 0);
    EXPECT_EQ(to.PumpDistanceFromStartOfPipe_m, 42);
    EXPECT_EQ(to.TotalPressureLossWithElevationChange_Bar, 0);
    EXPECT_EQ(to.equivPipeLengthForFittings_m, 0);

    TPipe bare;
    bare.PumpCount = 0;
    bare.ComponentPressure.Name = "own";
    // This copy takes the pipe's own fields but keeps the target's item counts, component and
    // PreventBackflow.
    bare.CopyWithoutComponents(from);
    EXPECT_EQ(bare.Name, "P-101");
    EXPECT_EQ(bare.PumpCount, 0);
    EXPECT_EQ(bare.ComponentPressureCount, 0);
    EXPECT_EQ(bare.ComponentPressure.Name, "own");
    EXPECT_FALSE(bare.PreventBackflow);
}

TEST(Pipe, NominalSizeTextsFollowTheDiameterUnit)
{
    TPipe pipe;
    FillPipe(pipe);
    pipe.InnerDiameter_m = 0.0525;
    // Metric units (mm, m) pick the metric text and imperial ones (inch, ft) the imperial text.
    EXPECT_EQ(pipe.getNominalDiameterString(unt_mm), "100 mm");
    EXPECT_EQ(pipe.getNominalDiameterString(unt_m), "100 mm");
    EXPECT_EQ(pipe.getNominalDiameterString(unt_inch), "4\"");
    EXPECT_EQ(pipe.getNominalDiameterString(unt_ft), "4\"");
    EXPECT_EQ(pipe.getNominalDiameterLabelString(unt_inch), "Nom: 4\"");
    // The name-size text ends with a space, which the ID form keeps before its comma.
    EXPECT_EQ(pipe.GetPipeNameSizeString(unt_mm), "P-101, Carbon Steel, 100 mm ");
    const std::string id = formatForUnit(unt_mm, 52.5) + " mm";
    EXPECT_EQ(pipe.GetPipeInternalDiameterString(unt_mm), id);
    EXPECT_EQ(pipe.GetPipeNameSizeInternalDiameterString(unt_mm), "P-101, Carbon Steel, 100 mm ,ID=" + id);
    pipe.FlowType = "  Laminar ";
    EXPECT_EQ(pipe.getFlowType(), "Laminar");
    // The volume per metre uses the inner diameter, πd²/4; the surface per metre uses the outer
    // one, πD.
    EXPECT_DOUBLE_EQ(pipe.InternalVolume_m3_m(), Pi * 0.0525 * 0.0525 / 4);
    EXPECT_DOUBLE_EQ(pipe.SurfaceArea_m2_m(), Pi * 0.1143);
}

TEST(Pipe, SizeChecksAcceptTheirBoundsAndNameTheValues)
{
    struct Case {
        double od, id, wall;
        bool ok;
    } cases[] = {
        {0.1, 1.05 * 0.1, 0, true},   {0.1, 0.95 * 0.1, 0, true},  {0.1, 1.0501 * 0.1, 0, false},
        {0.1, 0.9499 * 0.1, 0, false}, {0.1, 0.09, 0.005, true},
    };
    for (const auto &c : cases) {
        TPipe pipe;
        pipe.OuterDiameter_m = c.od;
        pipe.InnerDiameter_m = c.id;
        pipe.WallThickness_m = c.wall;
        // ok starts at the opposite of the expected answer, and the message as "stale", so the
        // check must set both on every path.
        bool ok = !c.ok;
        std::string message = "stale";
        pipe.CheckPipeSizeIDMatchOD(unt_mm, ok, message);
        EXPECT_EQ(ok, c.ok) << c.id;
        if (c.ok)
            EXPECT_EQ(message, "");
        else
            EXPECT_EQ(message, " Inconsistent data: Outer Diameter (" + formatForUnit(unt_mm, c.od * 1000) +
                                   "mm), Inner Diameter (" + formatForUnit(unt_mm, c.id * 1000) +
                                   "mm), Wall Thickness (" + formatForUnit(unt_mm, 0) + "mm)");
    }

    struct FittingCase {
        int size;
        bool ok;
    } fittings[] = {{150, true}, {148, true}, {147, false}, {0, true}, {-1, true}, {160, true}, {161, false}};
    TPipe pipe;
    pipe.NominalDiameterMetric = 160;
    for (const auto &c : fittings) {
        TFitting fitting;
        fitting.MetricSize = c.size;
        bool ok = !c.ok;
        std::string message;
        pipe.CheckFittingSizeMatch(unt_mm, fitting, ok, message);
        EXPECT_EQ(ok, c.ok) << c.size;
        if (!c.ok) {
            EXPECT_EQ(message, " Inconsistent data: Nominal Fitting Size (" + formatForUnit(unt_mm, c.size) +
                                   "mm), Nominal Pipe Size (" + formatForUnit(unt_mm, 160) + "mm)");
        }
    }
}

TEST(Pipe, PumpAddAndRemoveGuardTheCount)
{
    TPipe pipe;
    TPump pump;
    pump.PumpType = PumpFixedHead;
    pump.SetFixedHead_FluidHead_m = 12;
    EXPECT_THROW(
        {
            try {
                pipe.RemovePump();
            } catch (const EPipeClass &e) {
                EXPECT_STREQ(e.what(), "TPipe.RemovePump Failed: Pipe May not have contained a pump");
                throw;
            }
        },
        EPipeClass);
    pipe.AddPump(pump);
    EXPECT_EQ(pipe.PumpCount, 1);
    EXPECT_EQ(pipe.Pump.SetFixedHead_FluidHead_m, 12);
    try {
        // A second AddPump throws rather than replacing the first.
        pipe.AddPump(pump);
        ADD_FAILURE();
    } catch (const EPipeClass &e) {
        EXPECT_STREQ(e.what(), "TPipe.AddPump Failed: Pipe may already have a pump");
    }
    pipe.RemovePump();
    EXPECT_EQ(pipe.PumpCount, 0);
    // Removing the pump resets it as well as the count.
    EXPECT_EQ(pipe.Pump.SetFixedHead_FluidHead_m, 0);

    pipe.ComponentPressureCount = 1;
    pipe.ComponentPressure.Name = "x";
    // Removing a component or a flow control clears its fields, and for the flow control its
    // position.
    pipe.RemoveComponentPressure();
    EXPECT_EQ(pipe.ComponentPressureCount, 0);
    EXPECT_EQ(pipe.ComponentPressure.Name, "");
    pipe.FlowControlCount = 1;
    pipe.FlowControl.Name = "v";
    pipe.FlowControlPositionPercentageAlongPipe = 30;
    pipe.RemoveFlowControl();
    EXPECT_EQ(pipe.FlowControlCount, 0);
    EXPECT_EQ(pipe.FlowControl.Name, "");
    EXPECT_EQ(pipe.FlowControlPositionPercentageAlongPipe, 0);
}

TEST(PipeRecord, APipeWithEveryItemRoundTripsByteForByte)
{
    TPipe pipe;
    FillPipe(pipe);
    // Loading zeroes the pump position, so only a pipe without one can
    // come back byte for byte.
    pipe.PumpDistanceFromStartOfPipe_m = 0;
    pipe.PumpPositionPercentageAlongPipe = 0;
    const std::vector<std::uint8_t> bytes = SavedBytes(pipe, "7.40");
    TMemoryStream stream(bytes);
    TPipe loaded;
    loaded.Load(stream, "7.40");
    // Nothing left over shows the load read exactly what Save wrote.
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_EQ(SavedBytes(loaded, "7.40"), bytes);
    EXPECT_EQ(loaded.Name, "P-101");
    EXPECT_EQ(loaded.FluidZoneIndex, 3);
    EXPECT_EQ(loaded.LineStyle, TBrushStyle::bsCross);
    EXPECT_TRUE(loaded.PreventBackflow);
    EXPECT_EQ(loaded.FittingSet.FittingCount, 2);
    EXPECT_EQ(loaded.FittingSet.GetFittingPosition(2), ExitFitting);
    EXPECT_EQ(loaded.ComponentPressure.Name, "Strainer");
    EXPECT_EQ(loaded.ComponentPressure.FixedPressureLoss_mHd, 2.5);
    EXPECT_EQ(loaded.FlowControl.ControlType, PRV);
    EXPECT_EQ(loaded.Pump.SetFixedHead_FluidHead_m, 25);
    EXPECT_EQ(loaded.PumpElevation_m, 1.5);
    EXPECT_EQ(loaded.PumpDistanceFromStartOfPipe_m, 0);
    EXPECT_EQ(loaded.PumpPositionPercentageAlongPipe, 0);
    EXPECT_EQ(loaded.Notes, pipe.Notes);
    EXPECT_EQ(loaded.FlowType, "Turbulent");
}

// The bytes of an embedded record as the item's loader of `version` reads
// them: the leading part of the current record that the loader consumes.
std::vector<std::uint8_t> AsReadBy(const std::function<void(TStream &)> &saveCurrent,
                                   const std::function<void(TStream &)> &loadVersion)
{
    TMemoryStream stream;
    saveCurrent(stream);
    stream.Seek(0);
    loadVersion(stream);
    // Only the bytes up to where the loader stopped are kept, so a loader that reads fewer fields
    // yields a shorter prefix of the current record.
    return std::vector<std::uint8_t>(stream.Bytes().begin(), stream.Bytes().begin() + stream.Position());
}

// The pipe record of FillPipe (without fittings, its items cleared) as a
// version lays it out, built field by field.
std::vector<std::uint8_t> VersionRecord(const std::string &version, bool metricText, bool zone, bool lineStyle,
                                        bool preventBackflow, double pumpDistance, double pumpPosition,
                                        std::uint8_t filler)
{
    // filler pads the unused bytes of each short string. The tests load with 0xCD padding to show
    // the loader ignores it, and expect the writer to pad with 0.
    ByteFixture f;
    auto append = [&](const std::vector<std::uint8_t> &b) { f.bytes.insert(f.bytes.end(), b.begin(), b.end()); };
    f.Short("P-101", 20, filler).Double(123.5).Double(0.1023).Double(4.6e-5).Short("Carbon Steel", 40, filler);
    // NominalDiameterMetric as an int32.
    f.Int32(100);
    // The metric size text is present from version 6.35.
    if (metricText)
        f.Short("100 mm", 20, filler);
    f.Short("4\"", 20, filler).Short("ASME B36.10", 20, filler).Short("Sch 40", 20, filler);
    f.Double(0.1143).Double(0.00602).Double(16.07);
    // The fluid zone is present from 2.063.
    if (zone)
        f.Int32(3);
    // Line colour, width and style are present from 1.15.
    if (lineStyle)
        f.Int32(0x00FF00).Int32(2).Byte(6);
    // Label position, label x and y, compressed flow factor, uncompressed flow, then the fittings
    // use flag as 0.
    f.Short("PipeTables/steel.trpi", 100, filler).Double(30).Int32(-7).Int32(9).Double(1.0).Double(0.0123).Byte(0);
    f.Int32(0); // no fittings
    // Fittings position and entry x and y, then a component count of 1 and its use flag.
    f.Double(40).Int32(11).Int32(12).Int32(1).Byte(0).Short("", 20, filler);
    // The component as this version's loader reads it, taken from a default component saved in the
    // current form.
    append(AsReadBy([](TStream &s) { TComponentPressure().Save(s, "7.40", false); },
                    [&](TStream &s) { TComponentPressure().Load(s, version, false); }));
    // Component position and x, y, then a flow-control count of 1 and its use flag.
    f.Double(60).Int32(13).Int32(14).Int32(1).Byte(0);
    append(AsReadBy([](TStream &s) { TFlowControl().Save(s, "7.40"); },
                    [&](TStream &s) { TFlowControl().Load(s, version); }));
    // PreventBackflow is present from 2.062.
    if (preventBackflow)
        f.Byte(1);
    // Flow-control position and x, y, then a pump count of 1 and its use flag.
    f.Double(70).Int32(15).Int32(16).Int32(1).Byte(0);
    append(AsReadBy([](TStream &s) { TPump().Save(s, "7.40", 0.0, false); },
                    [&](TStream &s) { TPump().Load(s, version, 0.0, false); }));
    // Pump distance and position, pump elevation, velocity and Reynolds number.
    f.Double(pumpDistance).Double(pumpPosition).Double(1.5).Double(1.5).Double(150000);
    f.Short("Turbulent", 30, filler).Double(3.25).Double(0.75);
    // The notes are one 200-character text with lines joined by CR LF and é held as one byte.
    f.Short("Insulated\r\nCaf\xE9 line", 200, filler);
    return f.bytes;
}

TEST(PipeRecord, EveryVersionGateReadsItsLayout)
{
    struct Case {
        std::string version;
        bool metricText, zone, lineStyle, preventBackflow;
    } cases[] = {
        {"7.40", true, true, true, true},     {"6.35", true, true, true, true},
        {"6.34", false, true, true, true},    {"2.063", false, true, true, true},
        {"2.062", false, false, true, true},  {"2.0", false, false, true, false},
        {"1.15", false, false, true, false},  {"1.10", false, false, false, false},
        {"0", false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        // The pump distance and position in the bytes (5 and 20) must come back as 0.
        const auto bytes = VersionRecord(c.version, c.metricText, c.zone, c.lineStyle, c.preventBackflow, 5, 20, 0xCD);
        TMemoryStream stream(bytes);
        TPipe pipe;
        ASSERT_NO_THROW(pipe.Load(stream, c.version));
        EXPECT_EQ(stream.Remaining(), 0);
        EXPECT_EQ(pipe.Name, "P-101");
        EXPECT_EQ(pipe.NominalDiameterImperialString, "4\"");
        // Without its own text, the metric size takes the imperial one.
        EXPECT_EQ(pipe.NominalDiameterMetricString, c.metricText ? "100 mm" : "4\"");
        EXPECT_EQ(pipe.SpecificationReference, "ASME B36.10");
        EXPECT_EQ(pipe.FluidZoneIndex, c.zone ? 3 : 1);
        EXPECT_EQ(pipe.LineStyle, c.lineStyle ? TBrushStyle::bsCross : TBrushStyle::bsSolid);
        EXPECT_EQ(pipe.LineWidth, c.lineStyle ? 2 : 0);
        EXPECT_EQ(pipe.PipeDataFilename, "PipeTables/steel.trpi");
        EXPECT_EQ(pipe.PreventBackflow, c.preventBackflow);
        EXPECT_EQ(pipe.FlowControlCount, 1);
        EXPECT_EQ(pipe.PumpElevation_m, 1.5);
        EXPECT_EQ(pipe.PumpDistanceFromStartOfPipe_m, 0);
        EXPECT_EQ(pipe.PumpPositionPercentageAlongPipe, 0);
        EXPECT_EQ(pipe.FittingsLoss_mHd_Fluid, 0.75);
        EXPECT_EQ(pipe.Notes, (std::vector<std::string>{"Insulated", "Café line"}));
    }
    // The writer lays out the current version exactly so.
    TMemoryStream stream(VersionRecord("7.40", true, true, true, true, 5, 20, 0xCD));
    TPipe pipe;
    pipe.Load(stream, "7.40");
    // The rewrite has zero pump fields and zero padding, so it must match the record built that
    // way.
    EXPECT_EQ(SavedBytes(pipe, "7.40"), VersionRecord("7.40", true, true, true, true, 0, 0, 0));
}

TEST(PipeRecord, NotesKeepTheirCharactersAndTheFileHoldsTheFirst200)
{
    TPipe pipe;
    const std::string longLine(250, 'n');
    pipe.Notes = {"Übergabe €", longLine};
    TPipe copy;
    copy.Copy(pipe);
    // Only the file form has a length limit.
    EXPECT_EQ(copy.Notes, pipe.Notes) << "nothing is cut in memory";

    TMemoryStream stream(SavedBytes(pipe, "7.40"));
    TPipe loaded;
    loaded.Load(stream, "7.40");
    ASSERT_EQ(loaded.Notes.size(), 2u);
    EXPECT_EQ(loaded.Notes[0], "Übergabe €");
    // The first line takes 10 one-byte characters plus CR LF, 12 bytes, so 188 of the long line
    // fit in 200.
    EXPECT_EQ(loaded.Notes[1], std::string(200 - 12, 'n'));
}

TEST(PipeRecord, DamagedRecordsRaiseAndLeaveThePipeCleared)
{
    TPipe full;
    FillPipe(full);
    const std::vector<std::uint8_t> good = SavedBytes(full, "7.40");
    // Offset of the component count: everything before it, from the layout.
    TMemoryStream probe;
    full.FittingSet.Save(probe, "7.40");
    // Name 21, three doubles 24, material 41, size 4, four short texts 84, three doubles 24, zone
    // 4, line style 9, filename 101, label position 8, label x and y 8, flow factor 8, flow 8, use
    // flag 1.
    const std::size_t fittingsAt = 21 + 24 + 41 + 4 + 21 * 4 + 24 + 4 + 9 + 101 + 8 + 8 + 8 + 8 + 1;
    // After the fittings record come the fittings position double and the entry x and y, 16 bytes
    // in all.
    const std::size_t componentCountAt = fittingsAt + probe.Bytes().size() + 8 + 8;
    const std::size_t zoneAt = 21 + 24 + 41 + 4 + 21 * 4 + 24;

    // Writes the int32 little-endian over the saved record.
    auto withInt = [&](std::size_t at, std::int32_t value) {
        auto bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes.at(at + i) = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
        return bytes;
    };
    // Writing back the values FillPipe stored leaves the record unchanged, which proves both
    // offsets.
    ASSERT_EQ(withInt(componentCountAt, 1), good);
    ASSERT_EQ(withInt(zoneAt, 3), good);

    struct Case {
        std::vector<std::uint8_t> bytes;
        bool streamError;
    } cases[] = {
        {withInt(componentCountAt, 2), false},
        {withInt(zoneAt, 0), false},
        {withInt(zoneAt, 21), false},
        {std::vector<std::uint8_t>(good.begin(), good.end() - 5), true},
    };
    for (const auto &c : cases) {
        TPipe pipe;
        FillPipe(pipe);
        TMemoryStream stream(c.bytes);
        if (c.streamError)
            EXPECT_THROW(pipe.Load(stream, "7.40"), EStreamError);
        else
            EXPECT_THROW(pipe.Load(stream, "7.40"), EPipeClass);
        // Whatever the error, Load leaves the pipe cleared rather than half filled.
        EXPECT_EQ(pipe.Name, "");
        EXPECT_EQ(pipe.PumpCount, 0);
        EXPECT_EQ(pipe.FittingSet.FittingCount, 0);
        EXPECT_TRUE(pipe.Notes.empty());
    }
}

// --- Hydraulics -------------------------------------------------------------

TFluid Liquid(double density, double centipoise)
{
    TFluid fluid;
    fluid.density_kgs_m3 = density;
    fluid.centipoise = centipoise;
    fluid.degrees_K = 293.15;
    fluid.pressure_bar_g = 0;
    return fluid;
}

// The Darcy friction factor worked out independently: laminar, the linear
// critical zone, and the turbulent equation 1/sqrt(f) = 1.14 - 2 log10(e/D +
// 9.35 / (Re sqrt(f))) solved by bisection.
double ExpectedFrictionFactor(double Re, double D, double e)
{
    // In the linear zone Re 3000 gives (3000 − 1500) / 30000 = 0.05.
    if (Re <= 2300)
        return 64 / Re;
    if (Re <= 3500)
        return (Re - 1500) / 30000;
    double lo = 0.01, hi = 1.0; // bounds on sqrt(f)
    // G falls as x rises, so a positive G means the root lies above mid. 200 halvings go far past
    // double precision.
    auto G = [&](double x) { return 2 * std::log10(e / D + 9.35 / (Re * x)) + 1 / x - 1.14; };
    for (int i = 0; i < 200; ++i) {
        double mid = (lo + hi) / 2;
        (G(mid) > 0 ? lo : hi) = mid;
    }
    return lo * lo;
}

struct LiquidCase {
    const char *name;
    double Q, centipoise;
    const char *regime;
};

class PipeHydraulics : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 100 m of 0.1 m bore with 4.5e-5 m roughness; the tests change only the flow, bore,
        // roughness, fluid and items.
        pipe.Length_m = 100;
        pipe.InnerDiameter_m = 0.1;
        pipe.InnerRoughness_m = 4.5e-5;
    }
    void Solve(const TFluid &fluid, double startElevation = 0, double endElevation = 0,
               TMethodOfSolution method = LinearTheoryThenNewton)
    {
        // Only the fluid, method and end elevations vary between calls; every other argument is
        // fixed.
        pipe.CalcPipeInfo(fluid, unt_ft, method, GeneralIsothermalFlowEquation, 288.15, 101325, 1.0,
                          IdealGasLawModel, 1.0, startElevation, endElevation, 5.0, 4.0, 1.01325);
    }
    TPipe pipe;
};

TEST_F(PipeHydraulics, LiquidFrictionInEachRegime)
{
    // Laminar: 0.001 m³/s gives v = 0.127 m/s and Re = 127. Critical: v = 0.03 m/s and Re = 3000.
    // Turbulent: 0.01 m³/s gives v = 1.273 m/s and Re about 127,000.
    const LiquidCase cases[] = {{"laminar", 0.001, 100, "Laminar"},
                                {"critical", 0.03 * Pi * 0.0025, 1.0, "Critical"},
                                {"turbulent", 0.01, 1.0, "Turbulent"},
                                {"turbulent reversed", -0.01, 1.0, "Turbulent"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pipe.FlowUncompressed_m3s = c.Q;
        Solve(Liquid(1000, c.centipoise));
        const double v = c.Q / (Pi * 0.01 / 4);
        // Re uses the speed, so a reversed flow has the same Reynolds number.
        const double Re = std::fabs(v) * 0.1 * 1000 / (c.centipoise / 1000);
        const double f = ExpectedFrictionFactor(Re, 0.1, 4.5e-5);
        // Darcy head f·L/D·v²/2g, with 2g = 19.6133, signed with the flow.
        const double h = f * 100 / 0.1 * v * v / 19.6133 * (v < 0 ? -1 : 1);
        EXPECT_NEAR(pipe.Velocity_ms, v, 1e-12);
        EXPECT_NEAR(pipe.ReynoldsNumber, Re, Re * 1e-12);
        EXPECT_NEAR(pipe.FrictionFactor, f, f * 1e-7);
        EXPECT_EQ(pipe.FlowType, c.regime);
        EXPECT_NEAR(pipe.PipeFrictionLoss_mHd_Fluid, h, std::fabs(h) * 1e-7);
        // With unt_ft the per-100 figure is per 100 feet: the 100 m pipe is 100 / 0.3048 = 328.08
        // ft.
        EXPECT_NEAR(pipe.PipeFrictionLoss_mHd_Fluid_per100, h / (100 / 0.3048) * 100, std::fabs(h) * 1e-6);
        EXPECT_NEAR(pipe.TotalPressureLossWithoutElevationChange_mHd, h, std::fabs(h) * 1e-7);
        // Head to bar is h·ρ·g / 10⁵ for the liquid's density.
        EXPECT_NEAR(pipe.TotalPressureLossWithElevationChange_Bar, h * 1000 * 9.80665 / 1e5, std::fabs(h) * 1e-8);
    }
}

// A pipe's results are worked out many times in one calculation; each time
// they are those of its present flow, bore, roughness and fluid, whatever it
// was worked out for before.
TEST_F(PipeHydraulics, RepeatedWorkingsFollowEveryChangeOfFlowBoreRoughnessAndFluid)
{
    struct Step {
        const char *name;
        double Q, diameter, roughness, centipoise;
    };
    const Step steps[] = {{"start", 0.01, 0.1, 4.5e-5, 1.0},      {"same again", 0.01, 0.1, 4.5e-5, 1.0},
                          {"other flow", 0.02, 0.1, 4.5e-5, 1.0}, {"reversed", -0.02, 0.1, 4.5e-5, 1.0},
                          {"other bore", -0.02, 0.15, 4.5e-5, 1.0}, {"rougher", -0.02, 0.15, 1e-3, 1.0},
                          {"more viscous", -0.02, 0.15, 1e-3, 2.0}, {"laminar", 1e-5, 0.15, 1e-3, 2.0},
                          {"start again", 0.01, 0.1, 4.5e-5, 1.0}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        pipe.FlowUncompressed_m3s = step.Q;
        pipe.InnerDiameter_m = step.diameter;
        pipe.InnerRoughness_m = step.roughness;
        Solve(Liquid(1000, step.centipoise));
        // A pipe worked out once must give the same results exactly, so nothing from an earlier
        // call may carry over.
        TPipe fresh;
        fresh.Length_m = pipe.Length_m;
        fresh.FlowUncompressed_m3s = step.Q;
        fresh.InnerDiameter_m = step.diameter;
        fresh.InnerRoughness_m = step.roughness;
        fresh.CalcPipeInfo(Liquid(1000, step.centipoise), unt_ft, LinearTheoryThenNewton, GeneralIsothermalFlowEquation,
                           288.15, 101325, 1.0, IdealGasLawModel, 1.0, 0, 0, 5.0, 4.0, 1.01325);
        EXPECT_EQ(pipe.FrictionFactor, calcFrictionFactor(pipe.ReynoldsNumber, step.diameter, step.roughness));
        EXPECT_EQ(pipe.FrictionFactor, fresh.FrictionFactor);
        EXPECT_EQ(pipe.PipeFrictionLoss_mHd_Fluid, fresh.PipeFrictionLoss_mHd_Fluid);
        EXPECT_EQ(pipe.TotalPressureLossWithElevationChange_Bar, fresh.TotalPressureLossWithElevationChange_Bar);
    }
}

TEST_F(PipeHydraulics, ZeroFlowGivesNoLossesButThePumpHead)
{
    pipe.PumpCount = 1;
    pipe.Pump.PumpType = PumpFixedHead;
    pipe.Pump.SetFixedHead_FluidHead_m = 20;
    // The 99s show that a zero flow resets earlier losses instead of leaving them.
    pipe.PipeFrictionLoss_mHd_Fluid = 99;
    pipe.FittingsLoss_mHd_Fluid = 99;
    pipe.FlowUncompressed_m3s = 0;
    Solve(Liquid(1000, 1), 0, 10);
    EXPECT_EQ(pipe.FlowType, "None");
    // With no flow the Reynolds number is set to 1, so f = 64 / 1.
    EXPECT_EQ(pipe.ReynoldsNumber, 1);
    EXPECT_EQ(pipe.FrictionFactor, 64);
    EXPECT_EQ(pipe.PipeFrictionLoss_mHd_Fluid, 0);
    EXPECT_EQ(pipe.FittingsLoss_mHd_Fluid, 0);
    EXPECT_EQ(pipe.Pump_mHd_Fluid, 20);
    // The pump head counts against the loss, so a 20 m pump gives −20.
    EXPECT_EQ(pipe.TotalPressureLossWithoutElevationChange_mHd, -20);
    // A 10 m rise at 1000 kg/m³ adds 10 × 9.80665 × 1000 / 10⁵ = 0.98 bar.
    EXPECT_NEAR(pipe.PressureLossDueToElevationChange_Bar, 10 * 9.80665 * 1000 / 1e5, 1e-12);
    EXPECT_NEAR(pipe.TotalPressureLossWithElevationChange_Bar, (-20 + 10) * 9.80665 * 1000 / 1e5, 1e-12);
}

TEST_F(PipeHydraulics, FittingsComponentAndPumpAddUpWithTheElevation)
{
    TFitting bend, exit;
    bend.SetFittingData(100, 1, "Bend", "", "", "Bend", 0.3);
    exit.SetFittingData(0, 3, "ExitCon", "", "", "Exit", 1.0);
    pipe.FittingSet.AddFitting(bend, 2, EntryFitting);
    pipe.FittingSet.AddFitting(exit, 1, ExitFitting);
    pipe.ComponentPressureCount = 1;
    pipe.ComponentPressure.FixedPressureLoss_mHd = 2.5;
    pipe.PumpCount = 1;
    pipe.Pump.PumpType = PumpFixedHead;
    pipe.Pump.SetFixedHead_FluidHead_m = 30;
    pipe.FlowUncompressed_m3s = 0.01;
    Solve(Liquid(850, 1.2), 3, -2);

    const double v = 0.01 / (Pi * 0.01 / 4);
    const double hv = v * v / 19.6133;
    const double Re = v * 0.1 * 850 / 0.0012;
    // f·L/D with L = 100 and D = 0.1 gives f·1000 velocity heads.
    const double friction = ExpectedFrictionFactor(Re, 0.1, 4.5e-5) * 1000 * hv;
    // Two bends of K 0.3 make 0.6 velocity heads at the entry, and the exit adds K 1.0, 1.6 in
    // all.
    EXPECT_NEAR(pipe.EntryFittingsLoss_mHd_Fluid, 0.6 * hv, 1e-12);
    EXPECT_NEAR(pipe.ExitFittingsLoss_mHd_Fluid, 1.0 * hv, 1e-12);
    EXPECT_NEAR(pipe.FittingsLoss_mHd_Fluid, 1.6 * hv, 1e-12);
    EXPECT_NEAR(pipe.ComponentPressureLoss_mHd_Fluid, 2.5, 1e-12);
    EXPECT_EQ(pipe.Pump_mHd_Fluid, 30);
    const double total = friction + 1.6 * hv + 2.5 - 30;
    EXPECT_NEAR(pipe.TotalPressureLossWithoutElevationChange_mHd, total, 1e-6);
    // From 3 m down to −2 m is a 5 m fall, a negative loss.
    EXPECT_NEAR(pipe.PressureLossDueToElevationChange_Bar, -5 * 9.80665 * 850 / 1e5, 1e-12);
    EXPECT_NEAR(pipe.TotalPressureLossWithElevationChange_Bar, (total - 5) * 9.80665 * 850 / 1e5, 1e-7);

    // Items that are not in use take no part.
    pipe.FittingsUseInCalc = false;
    pipe.ComponentPressureUseInCalc = false;
    pipe.PumpUseInCalc = false;
    Solve(Liquid(850, 1.2), 3, -2);
    EXPECT_EQ(pipe.FittingsLoss_mHd_Fluid, 0);
    EXPECT_EQ(pipe.ComponentPressureLoss_mHd_Fluid, 0);
    EXPECT_EQ(pipe.Pump_mHd_Fluid, 0);
    EXPECT_NEAR(pipe.TotalPressureLossWithoutElevationChange_mHd, friction, 1e-6);
}

TEST_F(PipeHydraulics, AFlowBeyondAnyVelocityIsFlaggedTooLarge)
{
    pipe.FittingsLoss_mHd_Fluid = 5;
    pipe.FlowUncompressed_m3s = 1e29;
    Solve(Liquid(1000, 1));
    EXPECT_EQ(pipe.FlowType, "Too Large");
    EXPECT_EQ(pipe.FrictionFactor, 0);
    EXPECT_EQ(pipe.ReynoldsNumber, 0);
    // The friction loss is set to 1e24 and the fittings loss to 0 in place of a worked result.
    EXPECT_EQ(pipe.PipeFrictionLoss_mHd_Fluid, 1e24);
    EXPECT_EQ(pipe.FittingsLoss_mHd_Fluid, 0);
    EXPECT_EQ(pipe.TotalPressureLossWithoutElevationChange_mHd, 1e24);
}

TEST_F(PipeHydraulics, EquivalentLengthsOfFittingsAndCoefficientComponents)
{
    TFitting bend, exit;
    bend.SetFittingData(100, 1, "Bend", "", "", "Bend", 0.3);
    exit.SetFittingData(0, 3, "ExitCon", "", "", "Exit", 1.0);
    pipe.FittingSet.AddFitting(bend, 2, EntryFitting);
    pipe.FittingSet.AddFitting(exit, 1, ExitFitting);
    pipe.ComponentPressureCount = 1;
    pipe.ComponentPressure.PressureType = ComponentPressureKv;
    pipe.ComponentPressure.Kv = 100;
    pipe.FrictionFactor = 0.02;
    pipe.SetEquivPipeLengthForFittings_m();
    pipe.SetEquivPipeLengthForComponentCvKvSprinklerK();
    // Equivalent length is K·D/f: 1.6 × 0.1 / 0.02 = 8 m.
    EXPECT_NEAR(pipe.equivPipeLengthForFittings_m, 1.6 * 0.1 / 0.02, 1e-12);
    EXPECT_NEAR(pipe.equivPipeLengthForEntryFittings_m, 0.6 * 0.1 / 0.02, 1e-12);
    EXPECT_NEAR(pipe.equivPipeLengthForExitFittings_m, 1.0 * 0.1 / 0.02, 1e-12);
    // A Kv component is first turned into a K with calcKFromKv for the bore.
    EXPECT_NEAR(pipe.equivPipeLengthForComponentCvKvSprinklerK, calcKFromKv(100, 0.1) * 0.1 / 0.02, 1e-9);

    pipe.FrictionFactor = 0;
    pipe.SetEquivPipeLengthForFittings_m();
    pipe.SetEquivPipeLengthForComponentCvKvSprinklerK();
    // With a friction factor of 0 both lengths are 0 rather than a division by zero.
    EXPECT_EQ(pipe.equivPipeLengthForFittings_m, 0);
    EXPECT_EQ(pipe.equivPipeLengthForComponentCvKvSprinklerK, 0);
}

// Gas pipes: the pressure drop the pipe reports must be the one at which the
// gas flow equation passes the pipe's mass flow.
class GasPipe : public ::testing::Test {
protected:
    void SetUp() override
    {
        pipe.Length_m = 1000;
        pipe.InnerDiameter_m = 0.1;
        pipe.InnerRoughness_m = 4.5e-5;
        // At 1.2 kg/m³, 0.5 m³/s is 0.6 kg/s, the mass flow every check expects.
        pipe.FlowUncompressed_m3s = 0.5;
        gas.density_kgs_m3 = 1.2;
        gas.centipoise = 0.018;
        gas.degrees_K = 293.15;
        gas.pressure_bar_g = 0;
    }
    void Solve(TMethodOfSolution method)
    {
        pipe.CalcPipeInfo(gas, unt_m, method, GeneralIsothermalFlowEquation, 288.15, 101325, 1.0, IdealGasLawModel,
                          1.0, 0, 0, 5.0, 4.0, 1.01325);
    }
    // Mass flow of the pipe's equation between two gauge pressures.
    double FlowBetween(double p1, double p2, double length) const
    {
        // Uses the friction factor CalcPipeInfo left on the pipe, so only the pressures are under
        // test.
        return calcCompressibleFlowWithZ(GeneralIsothermalFlowEquation, IdealGasLawModel, 288.15, 101325, 1.0, p1,
                                         p2, 1.01325, length, 0.1, 4.5e-5, pipe.FrictionFactor, 1.2, 0, 293.15, 0.018,
                                         1.0);
    }
    // Head of gas to bar at the fixture's 1.2 kg/m³.
    double HeadToBar(double h) const { return h * 1.2 * 9.80665 / 1e5; }
    TPipe pipe;
    TFluid gas;
};

TEST_F(GasPipe, NodeAdjustDropPassesTheMassFlowFromTheKnownInlet)
{
    Solve(CompressibleNodeAdjust);
    EXPECT_GT(pipe.FrictionFactor, 0);
    EXPECT_EQ(pipe.FlowType, "Turbulent");
    const double dp = HeadToBar(pipe.PipeFrictionLoss_mHd_Fluid);
    EXPECT_GT(dp, 0);
    // The known inlet is the 5.0 passed to CalcPipeInfo, so the outlet stands at 5.0 − dp.
    EXPECT_NEAR(FlowBetween(5.0, 5.0 - dp, 1000), 0.6, 1e-6);
    EXPECT_EQ(pipe.EntryFittingsLoss_mHd_Fluid, 0);
    EXPECT_EQ(pipe.ExitFittingsLoss_mHd_Fluid, 0);
    EXPECT_NEAR(pipe.TotalPressureLossWithoutElevationChange_mHd, pipe.PipeFrictionLoss_mHd_Fluid, 1e-9);
}

// Gas running backwards under flow adjust enters at the end and leaves at the
// start, whose pressure is known: the start then stands below the end by the
// drop that passes the flow the way it runs, not at the end's pressure.
TEST_F(GasPipe, FlowAdjustTakesABackwardFlowsLossTheWayTheGasRuns)
{
    for (const double flow_m3s : {0.5, -0.5}) {
        SCOPED_TRACE(flow_m3s);
        pipe.FlowUncompressed_m3s = flow_m3s;
        Solve(CompressibleFlowAdjust);
        const double loss = HeadToBar(pipe.PipeFrictionLoss_mHd_Fluid);
        EXPECT_GT(std::fabs(loss), 0.01);
        // A backward flow reports a negative loss.
        EXPECT_EQ(loss > 0, flow_m3s > 0);
        // From the higher end to the lower one, the equation's flow.
        const double high = flow_m3s > 0 ? 5.0 : 5.0 - loss, low = flow_m3s > 0 ? 5.0 - loss : 5.0;
        EXPECT_NEAR(FlowBetween(high, low, 1000), 0.6, 1e-6);
    }
}

TEST_F(GasPipe, NodeAdjustSharesTheDropOverTheEquivalentLength)
{
    TFitting valve;
    valve.SetFittingData(100, 8, "Gate", "", "", "Gate valve", 2.0);
    pipe.FittingSet.AddFitting(valve, 1, EntryFitting);
    pipe.equivPipeLengthForFittings_m = 10;
    Solve(CompressibleNodeAdjust);
    const double total = pipe.PipeFrictionLoss_mHd_Fluid + pipe.FittingsLoss_mHd_Fluid;
    // The drop is split in proportion to length, 10 of the 1010 m.
    EXPECT_NEAR(pipe.FittingsLoss_mHd_Fluid / total, 10.0 / 1010.0, 1e-12);
    // The whole drop passes the mass flow over the 1010 m equivalent length.
    EXPECT_NEAR(FlowBetween(5.0, 5.0 - HeadToBar(total), 1010), 0.6, 1e-6);
    // Only entry fittings: all of the fitting loss is at the entry.
    EXPECT_NEAR(pipe.EntryFittingsLoss_mHd_Fluid, pipe.FittingsLoss_mHd_Fluid, 1e-12);
    EXPECT_EQ(pipe.ExitFittingsLoss_mHd_Fluid, 0);
}

TEST_F(GasPipe, ABackPressureValveSwitchesToTheKnownOutlet)
{
    pipe.FlowControlCount = 1;
    pipe.FlowControl.ControlType = BPV;
    Solve(CompressibleNodeAdjust);
    const double dp = HeadToBar(pipe.PipeFrictionLoss_mHd_Fluid);
    // With a BPV the known pressure is the outlet's 4.0, and the drop is measured up from it.
    EXPECT_NEAR(FlowBetween(4.0 + dp, 4.0, 1000), 0.6, 1e-6);
    EXPECT_GT(std::fabs(FlowBetween(5.0, 5.0 - dp, 1000) - 0.6), 1e-4) << "not the inlet-based drop";
}

TEST_F(GasPipe, FlowAdjustAddsEntryPipeAndExitTerms)
{
    Solve(CompressibleFlowAdjust);
    const double dp = HeadToBar(pipe.PipeFrictionLoss_mHd_Fluid);
    EXPECT_NEAR(FlowBetween(5.0, 5.0 - dp, 1000), 0.6, 1e-6);
    // Without fittings the whole loss is pipe friction.
    EXPECT_EQ(pipe.FittingsLoss_mHd_Fluid, 0);

    TFitting entry, exit;
    entry.SetFittingData(0, 1, "Entry", "", "", "Entry", 0.5);
    exit.SetFittingData(0, 3, "ExitCon", "", "", "Exit", 1.0);
    pipe.FittingSet.AddFitting(entry, 1, EntryFitting);
    pipe.FittingSet.AddFitting(exit, 1, ExitFitting);
    Solve(CompressibleFlowAdjust);
    // The entry loss is the gas fitting loss for K 0.5 at 0.6 kg/s and the inlet pressure of 5.0.
    EXPECT_NEAR(pipe.EntryFittingsLoss_mHd_Fluid,
                calcGasFittingHeadLoss(0.6, 0.1, 0.5, 1.2, 0, 1.0, 5.0, 1.01325), 1e-12);
    EXPECT_GT(pipe.ExitFittingsLoss_mHd_Fluid, 2 * pipe.EntryFittingsLoss_mHd_Fluid * 0.99)
        << "twice the K at a lower pressure";
    EXPECT_NEAR(pipe.FittingsLoss_mHd_Fluid, pipe.EntryFittingsLoss_mHd_Fluid + pipe.ExitFittingsLoss_mHd_Fluid,
                1e-12);
    EXPECT_NEAR(pipe.TotalPressureLossWithoutElevationChange_mHd,
                pipe.FittingsLoss_mHd_Fluid + pipe.PipeFrictionLoss_mHd_Fluid, 1e-9);
}

} // namespace
} // namespace tessaran
