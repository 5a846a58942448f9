/*
 * Tests TFluid's fixed-size binary record and its presets. FluidRecord builds a record field by
 * field with ByteFixture, with or without the specific heat ratio; Load reads it under a version
 * string. The tests check the fields that come back and that Save writes RecordSize bytes that
 * load again under "7.40". They also check that a damaged record throws and leaves water, the
 * water and air presets, and the metric and imperial grid rows.
 */
#include "model/Fluid_Class.h"

#include "Byte_Fixture.h"
#include "platform/Stream.h"
#include "support/Locale_Texts.h"

#include <gtest/gtest.h>

using tessaran::test::Localised;

namespace tessaran {
namespace {

using test::ByteFixture;

// Each Short(text, n) takes n + 1 bytes, so the record is 81 + 31 + 6 × 8 + 8 + 1 + 8 = 177 bytes
// with the ratio and 169 without it.
ByteFixture FluidRecord(bool withSpecificHeatRatio)
{
    ByteFixture f;
    f.Short("Natural gas", 80).Short("CH4", 30);
    f.Double(288.15).Double(2.0).Double(14.1).Double(0.011).Double(0.78).Double(0.0);
    if (withSpecificHeatRatio)
        f.Double(1.31);
    return f.Byte(1).Double(1.0);
}

TEST(Fluid, RecordIs177BytesAnd169BeforeSpecificHeatRatio)
{
    struct Case {
        const char *version;
        bool ratio;
        std::size_t size;
    } cases[] = {{"7.40", true, 177}, {"7.02", true, 177}, {"7.01", false, 169}, {"5.00", false, 169}};
    // Versions 7.02 and later carry the ratio; 7.01 and earlier do not.
    for (const Case &c : cases) {
        ByteFixture fixture = FluidRecord(c.ratio);
        ASSERT_EQ(fixture.Size(), c.size);
        TMemoryStream stream = fixture.Stream();
        TFluid fluid;
        fluid.specificHeatRatio = 9; // must not survive a record without the field
        fluid.Load(stream, c.version);
        // Nothing left over shows the loader reads exactly the length of that version's record.
        EXPECT_EQ(stream.Remaining(), 0) << c.version;
        EXPECT_EQ(fluid.name, "Natural gas");
        EXPECT_EQ(fluid.chemicalFormula, "CH4");
        EXPECT_EQ(fluid.degrees_K, 288.15);
        EXPECT_EQ(fluid.pressure_bar_g, 2.0);
        EXPECT_EQ(fluid.centistokes, 14.1);
        EXPECT_EQ(fluid.centipoise, 0.011);
        EXPECT_EQ(fluid.density_kgs_m3, 0.78);
        EXPECT_EQ(fluid.specificHeatRatio, c.ratio ? 1.31 : 0.0) << c.version;
        EXPECT_TRUE(fluid.FluidIsGas);
        EXPECT_EQ(fluid.compressedFlowFactor, 1.0);

        TMemoryStream written;
        // Save always writes the full current form, whatever version was loaded, so the copy is
        // read back as "7.40".
        fluid.Save(written);
        ASSERT_EQ(written.Size(), TFluid::RecordSize);
        written.Seek(0);
        TFluid again;
        again.Load(written, "7.40");
        EXPECT_EQ(again.specificHeatRatio, fluid.specificHeatRatio);
        EXPECT_EQ(again.compressedFlowFactor, fluid.compressedFlowFactor);
    }
    EXPECT_EQ(TFluid::RecordSize, 177);
}

TEST(Fluid, DamagedRecordRaisesAndLeavesWater)
{
    ByteFixture shortRecord = FluidRecord(true);
    // Cut to 170 bytes, the record ends inside the last double.
    shortRecord.bytes.resize(170);
    ByteFixture badName = FluidRecord(true);
    // A length byte of 81 does not fit the 80-character name field.
    badName.bytes[0] = 81;
    for (const ByteFixture *fixture : {&shortRecord, &badName}) {
        TFluid fluid;
        // Starting from air shows the failed load resets to water rather than keeping the old
        // fields.
        fluid.SetToAir();
        TMemoryStream stream = fixture->Stream();
        EXPECT_THROW(fluid.Load(stream, "7.40"), EStreamError);
        EXPECT_EQ(fluid.name, "Water");
        EXPECT_FALSE(fluid.FluidIsGas);
    }
}

TEST(Fluid, PresetsAndClear)
{
    TFluid fluid;
    EXPECT_EQ(fluid.name, "Water");
    EXPECT_EQ(fluid.chemicalFormula, "H2O");
    EXPECT_DOUBLE_EQ(fluid.degrees_K, 293.15);
    EXPECT_EQ(fluid.density_kgs_m3, 998.0);
    EXPECT_EQ(fluid.vapourPressure_bar_a, 0.024);

    fluid.SetToAir();
    EXPECT_EQ(fluid.chemicalFormula, "N/A");
    EXPECT_DOUBLE_EQ(fluid.centistokes, 14.950166112956811);
    EXPECT_EQ(fluid.specificHeatRatio, 1.401968);
    EXPECT_TRUE(fluid.FluidIsGas);

    fluid.Clear();
    EXPECT_EQ(fluid.name, "Water");
    EXPECT_FALSE(fluid.FluidIsGas);
    EXPECT_EQ(fluid.specificHeatRatio, 0.0);

    // Litres to cubic metres multiply by 1000: 0.85 kg/L is stored as 850 kg/m3.
    fluid.SetDensity_KgPerLitre(0.85);
    EXPECT_DOUBLE_EQ(fluid.density_kgs_m3, 850);
    EXPECT_DOUBLE_EQ(fluid.density_KgPerLitre(), 0.85);
}

TEST(Fluid, GridRowsInBothSystems)
{
    TFluid water;
    // In the metric row 293.15 K shows as 20.000 and 0.024 bar shows as 2.400000, so pressures are
    // shown at 100 times their bar value.
    EXPECT_EQ(water.DisplayOnStringGrid_Metric(4),
              Localised(std::vector<std::string>{"Water", "H2O", "20.000", "0.000000", "998.000000", "1.002000",
                                                 "2.400000", "Liquid", "4"}));
    auto imperial = water.DisplayOnStringGrid_Imperial(4);
    EXPECT_EQ(imperial[2], Localised("68.000"));
    EXPECT_EQ(imperial[4], Localised("62.303105")); // 998 kg/m3 in lb/ft3
    EXPECT_EQ(imperial[6], Localised("0.348091"));  // 0.024 bar in psi

    // The "N/A" test applies to the converted value.
    water.vapourPressure_bar_a = 0.00005;
    EXPECT_EQ(water.DisplayOnStringGrid_Imperial(1)[6], "N/A");
    EXPECT_EQ(water.DisplayOnStringGrid_Metric(1)[6], Localised("0.005000"));

    TFluid air;
    air.SetToAir();
    air.vapourPressure_bar_a = 5;
    // For a gas, column 6 shows the specific heat ratio rather than the vapour pressure, in both
    // systems.
    EXPECT_EQ(air.DisplayOnStringGrid_Metric(2)[6], Localised("1.401968"));
    EXPECT_EQ(air.DisplayOnStringGrid_Imperial(2)[6], Localised("1.401968"));
    EXPECT_EQ(air.DisplayOnStringGrid_Imperial(2)[7], "Gas");
}

} // namespace
} // namespace tessaran
