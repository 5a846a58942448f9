/*
 * Checks the fluid text line and TFluidDataSet. FluidToString writes one fluid as eight fields
 * joined by "~|~": name, formula, temperature in kelvin, pressure, density, viscosity, a seventh
 * value, and a state flag that is 1 for a gas. SetFluidFromString reads such a line into the fluid
 * a TFluidDataRec points at. TFluidDataSet holds a fixed number of slots addressed by ids from 1
 * to FluidCount. Its loaders read CRLF-ended lines from a stream and return an empty string on
 * success, a code text when the lines outnumber the free slots, and throw EFluidDataSetClass on a
 * malformed line. TSeparator sets the user's decimal separator for one scope, so writing and
 * reading can be tried under '.' and ','.
 */
#include "dialogs/Fluid_Data_Set_Class.h"

#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/qt/Locale_Numbers.h"

#include "units/Unit_Format.h"

namespace tessaran {
namespace {

// Runs a piece of a test with the user's decimal separator set.
class TSeparator {
public:
    // Saves the separator in force before setting the new one, so the destructor can put it back
    // and the next test starts from the setting it would otherwise have had.
    explicit TSeparator(char separator) : saved_(userDecimalSeparator()) { setUserDecimalSeparator(separator); }
    ~TSeparator() { setUserDecimalSeparator(saved_); }

private:
    char saved_;
};

TFluid Water()
{
    TFluid water;
    water.SetToWater();
    return water;
}

TFluid Named(const std::string &name, bool gas, double kelvin = 293.15)
{
    TFluid fluid;
    fluid.name = name;
    fluid.FluidIsGas = gas;
    fluid.degrees_K = kelvin;
    return fluid;
}

TEST(FluidLine, WrittenUnderEitherSeparatorReadsBackUnderTheOther)
{
    const TFluid water = Water();
    std::string pointLine, commaLine;
    {
        TSeparator point('.');
        pointLine = FluidToString(water);
    }
    {
        TSeparator comma(',');
        commaLine = FluidToString(water);
    }
    // The seventh field is written with six decimals and the others with three; only the decimal
    // character differs between the two lines.
    EXPECT_EQ(pointLine, "Water~|~H2O~|~293.150~|~0.000~|~998.000~|~1.002~|~2.400000~|~0");
    EXPECT_EQ(commaLine, "Water~|~H2O~|~293,150~|~0,000~|~998,000~|~1,002~|~2,400000~|~0");

    // Each line is read under the other separator, so reading may not depend on the separator in
    // force when it runs.
    for (const auto &[line, reader] : {std::pair{pointLine, ','}, std::pair{commaLine, '.'}}) {
        TSeparator separator(reader);
        // Starting from a gas named "x" means every checked field shows that the read overwrote
        // it, the state included.
        TFluid read = Named("x", true);
        // The record points at read, so SetFluidFromString's results land in that local; the false
        // is Is_UserFluidData.
        TFluidDataRec record{&read, false};
        SetFluidFromString(line, record);
        EXPECT_EQ(read.name, "Water");
        EXPECT_EQ(read.chemicalFormula, "H2O");
        EXPECT_DOUBLE_EQ(read.degrees_K, 293.15);
        EXPECT_DOUBLE_EQ(read.density_kgs_m3, 998.0);
        EXPECT_DOUBLE_EQ(read.centipoise, 1.002);
        // For a liquid the seventh field is its vapour pressure in kPa: 2.400000 kPa reads as
        // 0.024 bar.
        EXPECT_DOUBLE_EQ(read.vapourPressure_bar_a, 0.024);
        EXPECT_FALSE(read.FluidIsGas);
        // Centistokes is not in the line; it is derived on reading as centipoise / density × 1000,
        // here 1.002 / 998 × 1000 ≈ 1.004.
        EXPECT_DOUBLE_EQ(read.centistokes, 1.002 / 998.0 * 1000.0);
    }
}

TEST(FluidLine, ReadingCutsLongTextsAndTakesTheStateFromTheLastCharacter)
{
    TFluid fluid;
    TFluidDataRec record{&fluid, false};
    // 85 and 35 characters exceed the lengths kept: the name is cut to 80 and the formula to 30.
    const std::string name(85, 'N');
    const std::string formula(35, 'F');
    SetFluidFromString(name + "~|~" + formula + "~|~300.000~|~1.000~|~1.200~|~0.018~|~1.400000~|~1", record);
    EXPECT_EQ(fluid.name, std::string(80, 'N'));
    EXPECT_EQ(fluid.chemicalFormula, std::string(30, 'F'));
    // The last field, 1, makes the fluid a gas, and for a gas the seventh field 1.400000 becomes
    // specificHeatRatio.
    EXPECT_TRUE(fluid.FluidIsGas);
    EXPECT_DOUBLE_EQ(fluid.specificHeatRatio, 1.4);

    // An empty line, a line of seven fields and a non-numeric temperature all fail with the same
    // message, which names no field.
    for (const char *bad : {"", "Water~|~H2O~|~293.150~|~0.000~|~998.000~|~1.002~|~0",
                            "Water~|~H2O~|~warm~|~0.000~|~998.000~|~1.002~|~2.4~|~0"}) {
        try {
            SetFluidFromString(bad, record);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const EFluidDataSetClass &error) {
            EXPECT_STREQ(error.what(),
                         "TFluidDataSetClass.SetFluidFromString Failed: String format may not be correct");
        }
    }
}

TEST(FluidLine, NamesThatWouldBreakTheLineAreRefused)
{
    // A field separator inside a name, or a CR or LF that would end the line early, is caught by
    // BreaksFluidLine and makes FluidToString throw; the formula is checked the same way.
    for (const char *name : {"A~|~B", "Two\rlines", "Two\nlines"}) {
        TFluid fluid = Water();
        fluid.name = name;
        EXPECT_TRUE(BreaksFluidLine(name));
        EXPECT_THROW(FluidToString(fluid), EFluidDataSetClass) << name;
    }
    TFluid fluid = Water();
    fluid.chemicalFormula = "C~|~H";
    EXPECT_THROW(FluidToString(fluid), EFluidDataSetClass);

    // Room for five fluids; the unwritable fluid is the only entry.
    TFluidDataSet set(5);
    fluid.name = "Bad~|~Name";
    fluid.chemicalFormula = "X";
    set.AddFluidDataRec({&fluid, false});
    std::ostringstream out;
    try {
        // Saving a set that holds an unwritable fluid throws the Code -03 message of the standard
        // liquids file.
        set.SaveToText_LiquidsDataSet(out);
        ADD_FAILURE();
    } catch (const EFluidDataSetClass &error) {
        EXPECT_STREQ(error.what(), "Code -03: Could not save Standard Liquids file.");
    }
}

TEST(FluidLine, OldCombinedLines)
{
    struct Case {
        const char *line;
        bool user, gas;
        double vapour_bar_a, ratio;
    };
    // Old lines carry a ninth field, the user flag. A liquid's seventh field of 1.000000 kPa gives
    // 0.01 bar.
    const Case cases[] = {
        {"Oil~|~-~|~293.150~|~0.000~|~850.000~|~5.000~|~1.000000~|~0~|~1", true, false, 0.01, 7.0},
        {"Oil~|~-~|~293.150~|~0.000~|~850.000~|~5.000~|~1.000000~|~0~|~0", false, false, 0.01, 7.0},
        {"Gas~|~-~|~293.150~|~0.000~|~1.200~|~0.018~|~1.000000~|~1~|~1", true, true, 0.0, 0.0},
        // A state field not followed by the separator reads as a gas.
        {"Gas~|~-~|~293.150~|~0.000~|~1.200~|~0.018~|~1.000000~|~0", false, true, 0.0, 0.0},
    };
    for (const Case &c : cases) {
        TFluidDataSet set(3);
        // A ratio of 7.0 planted in the slot the line will fill survives a liquid line and is
        // cleared to 0 by a gas line, showing which fields the loader writes for each state.
        set.FluidDataArray[1].Fluid->specificHeatRatio = 7.0;
        std::istringstream in(std::string(c.line) + "\r\n");
        // The old-line loader returns an empty string on success, like the others.
        EXPECT_EQ(set.LoadFromText_V639FluidsDataSet(in), "");
        ASSERT_EQ(set.FluidCount, 1) << c.line;
        const TFluidDataRec entry = set.GetFluidDataRec(1);
        EXPECT_EQ(entry.Is_UserFluidData, c.user) << c.line;
        EXPECT_EQ(entry.Fluid->FluidIsGas, c.gas) << c.line;
        EXPECT_DOUBLE_EQ(entry.Fluid->vapourPressure_bar_a, c.vapour_bar_a) << c.line;
        EXPECT_DOUBLE_EQ(entry.Fluid->specificHeatRatio, c.ratio) << c.line;
    }
}

// Count lines named Fluid1, Fluid2 and so on, each with water's numbers and the given state; a
// count of 0 gives an empty text.
std::string Lines(int count, const char *state = "0")
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "Fluid" + std::to_string(i) + "~|~F~|~293.150~|~0.000~|~998.000~|~1.002~|~2.400000~|~" + state + "\r\n";
    return text;
}

TEST(FluidDataSet, LoadersFillTheFreeSlotsOrLeaveTheCountAsItWas)
{
    // Six slots: the two taken here leave four free.
    TFluidDataSet set(6);
    std::istringstream two(Lines(2));
    EXPECT_EQ(set.LoadFromText_LiquidsDataSet(two), "");
    ASSERT_EQ(set.FluidCount, 2);

    // Exactly the four free slots: loaded whole and silently.
    std::istringstream four(Lines(4, "1"));
    // The user gases loader marks what it loads as user data; the lines' own state 1 makes them
    // gases.
    EXPECT_EQ(set.LoadFromText_UserGasesDataSet(four), "");
    EXPECT_EQ(set.FluidCount, 6);
    EXPECT_TRUE(set.GetFluidDataRec(6).Is_UserFluidData);
    EXPECT_TRUE(set.GetFluidDataRec(6).Fluid->FluidIsGas);

    TFluidDataSet small(6);
    std::istringstream first(Lines(2));
    ASSERT_EQ(small.LoadFromText_LiquidsDataSet(first), "");
    struct Case {
        std::string (TFluidDataSet::*loader)(std::istream &);
        const char *text;
    };
    const Case tooLarge[] = {
        {&TFluidDataSet::LoadFromText_LiquidsDataSet,
         "Code -02: File too large - Read past max number of Fluid entries."},
        {&TFluidDataSet::LoadFromText_UserLiquidsDataSet,
         "Code -02a: File too large - Read past max number of Fluids."},
        {&TFluidDataSet::LoadFromText_GasesDataSet,
         "Code -02b: File too large - Read past max number of Fluid entries."},
        {&TFluidDataSet::LoadFromText_UserGasesDataSet, "Code -02c: File too large - Read past max number of Fluids."},
    };
    // Five lines into four free slots fail before any is kept: each loader returns its own code
    // text and the count stays 2, so a too-large file adds nothing.
    for (const Case &c : tooLarge) {
        std::istringstream five(Lines(5));
        EXPECT_EQ((small.*c.loader)(five), c.text);
        EXPECT_EQ(small.FluidCount, 2);
    }

    // A line of seven fields, the third fluid line and so the fourth line of
    // its file: the message names that line, and the two fluids before it
    // stay listed, whatever the set held before.
    for (int before : {0, 3}) {
        TFluidDataSet set(10);
        std::istringstream earlier(Lines(before));
        ASSERT_EQ(set.LoadFromText_LiquidsDataSet(earlier), "");
        std::istringstream broken(Lines(2) + "Short~|~F~|~293.150~|~0.000~|~998.000~|~1.002~|~0\r\n" + Lines(1));
        try {
            (void)set.LoadFromText_UserLiquidsDataSet(broken);
            ADD_FAILURE();
        } catch (const EFluidDataSetClass &error) {
            EXPECT_STREQ(error.what(), "Code -01: Error on line number 4");
        }
        EXPECT_EQ(set.FluidCount, before + 2);
    }
    TFluidDataSet empty(10);

    // An empty stream is no error: it returns an empty string and adds nothing.
    std::istringstream nothing("");
    EXPECT_EQ(empty.LoadFromText_GasesDataSet(nothing), "");
    EXPECT_EQ(empty.FluidCount, 0);
}

TEST(FluidDataSet, EachSaverWritesItsCategoryByTheLinesOwnState)
{
    TFluidDataSet set(10);
    // The last line is a gas although it stands in the standard liquids file.
    std::istringstream liquids(Lines(2) + "Air~|~N2~|~293.150~|~0.000~|~1.204~|~0.018~|~1.400000~|~1\r\n");
    ASSERT_EQ(set.LoadFromText_LiquidsDataSet(liquids), "");
    std::istringstream user(Lines(1));
    ASSERT_EQ(set.LoadFromText_UserLiquidsDataSet(user), "");
    std::ostringstream standardLiquids, standardGases, userLiquids, userGases;
    // Each saver writes its category, chosen by standard or user origin together with each fluid's
    // own state. Air loaded from the liquids file therefore comes out of the standard gases saver,
    // and the user gases saver writes nothing. None of the four writes a header line.
    set.SaveToText_LiquidsDataSet(standardLiquids);
    set.SaveToText_GasesDataSet(standardGases);
    set.SaveToText_UserLiquidsDataSet(userLiquids);
    set.SaveToText_UserGasesDataSet(userGases);
    EXPECT_EQ(test::WithPoints(standardLiquids.str()), Lines(2));
    EXPECT_EQ(standardGases.str(), test::Localised(std::string("Air~|~N2~|~293.150~|~0.000~|~1.204~|~0.018~|~1.400000~|~1\r\n")));
    EXPECT_EQ(test::WithPoints(userLiquids.str()), Lines(1));
    EXPECT_EQ(userGases.str(), "");
}

TEST(FluidDataSet, SortFindAndRemove)
{
    TFluidDataSet set(5);
    for (const TFluid &fluid : {Named("Water", false), Named("Air", true), Named("Benzene", false)}) {
        TFluid copy = fluid;
        set.AddFluidDataRec({&copy, false});
    }
    auto names = [&] {
        std::string joined;
        for (int i = 1; i <= set.FluidCount; ++i)
            joined += set.GetFluidDataRec(i).Fluid->name + " ";
        return joined;
    };
    // true orders liquids before gases and names ascending. false gives the exact reverse, so Air
    // comes first and Water precedes Benzene.
    set.SortFluidDataSet(true);
    EXPECT_EQ(names(), "Benzene Water Air ");
    set.SortFluidDataSet(false);
    EXPECT_EQ(names(), "Air Water Benzene ");

    TFluid again = Named("Water", false, 300.0);
    // A second Water, at 300 K and flagged as user data, lands at id 4.
    set.AddFluidDataRec({&again, true});
    // FindEntryNameId returns the later Water, while adding temperature and pressure picks id 2 at
    // 293.15 K. The name match is case sensitive, and a miss gives -1.
    EXPECT_EQ(set.FindEntryNameId("Water"), 4);
    EXPECT_EQ(set.FindEntryNameIDAndTemperaturePressure("Water", 293.15, 0.0), 2);
    EXPECT_EQ(set.FindEntryNameId("water"), -1);

    TFluid extra = Named("Extra", false);
    // The fifth entry fills the five slots, so the next add throws.
    set.AddFluidDataRec({&extra, false});
    try {
        set.AddFluidDataRec({&extra, false});
        ADD_FAILURE();
    } catch (const EFluidDataSetClass &error) {
        EXPECT_STREQ(error.what(), "TFluidDataSet.AddFluidData Failed: May have reached Max number of Fluids allowed");
    }
    // Removing shifts later entries down by one: removing id 1 then moves the user Water from id 4
    // to id 3.
    set.RemoveFluidDataRec(5);
    EXPECT_EQ(names(), "Air Water Benzene Water ");
    set.RemoveFluidDataRec(1);
    EXPECT_EQ(names(), "Water Benzene Water ");
    EXPECT_TRUE(set.GetFluidDataRec(3).Is_UserFluidData);
    EXPECT_EQ(set.GetFluidDataRec(5).Fluid->name, "Water");
    // 0 is below the first id and 4 is above FluidCount 3; both throw and the count stays 3.
    for (int id : {0, 4}) {
        try {
            set.RemoveFluidDataRec(id);
            ADD_FAILURE() << id;
        } catch (const EFluidDataSetClass &error) {
            EXPECT_STREQ(error.what(), "TFluidDataSet.RemoveFluidData Failed: Specified Id may not be valid");
        }
    }
    EXPECT_EQ(set.FluidCount, 3);
}

// Every line a loader accepts is saved and loaded back the same; a line
// its writer could not put back is refused when loading.
TEST(FluidDataSet, WhatLoadsSavesAndLoadsBackTheSame)
{
    // The six numeric fields and the state shared by most cases, in point form.
    const std::string numbers = "~|~293.150~|~0.000~|~998.000~|~1.002~|~2.400000~|~0";
    const std::string latin1Name(90, '\xE9');  // é in the files' code page
    const struct {
        const char *what;
        std::string line;  // as on disk, code page 1252
        bool loads;
    } cases[] = {
        {"plain", "Water~|~H2O" + numbers, true},
        {"long Latin-1 name", latin1Name + "~|~" + std::string(40, '\xFC') + numbers, true},
        {"euro sign and unassigned byte", "Caf\xE9 \x80 \x81~|~X" + numbers, true},
        {"comma decimals", "Oil~|~C~|~293,150~|~0,5~|~900~|~12,25~|~0,1~|~0", true},
        {"largest fixed number", "Big~|~B~|~999999999999.999~|~-999999999999.999~|~1.000~|~1.000~|~1.000000~|~1",
         true},
        {"bare carriage return in the name", "Two\rparts~|~X" + numbers, false},
        {"NUL in the name", std::string("Nul\0name~|~X", 12) + numbers, false},
        {"control character in the formula", "Water~|~H\x01O" + numbers, false},
        {"tab in the name", "Tab\tname~|~X" + numbers, false},
        {"formula cut to end in the separator's start", "F~|~" + std::string(28, 'x') + "~|yy" + numbers, false},
        {"exponent", "Huge~|~X~|~2.93E+50~|~0.000~|~998.000~|~1.002~|~2.400000~|~0", false},
        {"number beyond the fixed form", "Huge~|~X~|~293" + std::string(48, '0') + ".000~|~0.000~|~998.000~|~1.002~|~2.4~|~0",
         false},
    };
    // Every case runs under both user separators; the comma decimals case loads under either.
    for (char separator : {'.', ','}) {
        TSeparator user(separator);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " under '" + separator + "'");
            // A case that loads must save and load again to the same text; a refused case leaves
            // the set empty.
            TFluidDataSet first(4);
            std::istringstream file(c.line + "\r\n");
            if (!c.loads) {
                EXPECT_THROW((void)first.LoadFromText_UserLiquidsDataSet(file), EFluidDataSetClass);
                EXPECT_EQ(first.FluidCount, 0);
                continue;
            }
            ASSERT_EQ(first.LoadFromText_UserLiquidsDataSet(file), "");
            ASSERT_EQ(first.FluidCount, 1);
            const TFluid &loaded = *first.GetFluidDataRec(1).Fluid;
            // The user category for the fluid's state, so SaveToText writes the one loaded line.
            const TFluidCategory category = FluidCategoryOf(true, loaded.FluidIsGas);
            std::ostringstream saved;
            ASSERT_NO_THROW(first.SaveToText(category, saved));

            TFluidDataSet second(4);
            std::istringstream again(saved.str());
            ASSERT_EQ(second.LoadFromText_UserLiquidsDataSet(again), "");
            ASSERT_EQ(second.FluidCount, 1);
            const TFluid &reloaded = *second.GetFluidDataRec(1).Fluid;
            EXPECT_EQ(reloaded.name, loaded.name);
            EXPECT_EQ(reloaded.chemicalFormula, loaded.chemicalFormula);
            EXPECT_EQ(reloaded.FluidIsGas, loaded.FluidIsGas);
            std::ostringstream savedAgain;
            second.SaveToText(category, savedAgain);
            // The second save must match the first byte for byte, so one round trip reaches a
            // stable text.
            EXPECT_EQ(savedAgain.str(), saved.str());
        }
    }
    // The long name is cut to the names' 80 characters, no fewer.
    TFluidDataSet set(2);
    // 90 one-byte characters on disk, read through the standard liquids loader.
    std::istringstream file(latin1Name + "~|~X" + numbers + "\r\n");
    ASSERT_EQ(set.LoadFromText_LiquidsDataSet(file), "");
    std::string eighty;
    for (int i = 0; i < 80; ++i)
        eighty += "\u00e9";
    // The name keeps 80 characters converted from the file's single bytes, so the limit counts
    // characters, not the stored text's bytes.
    EXPECT_EQ(set.GetFluidDataRec(1).Fluid->name, eighty);
}

// A value the fixed form cannot hold is refused when saving: the file it
// would go to stays loadable.
TEST(FluidLine, ValuesBeyondTheFixedFormAreNotWritten)
{
    // 2.93e50 and -1e16 lie outside ±999999999999.999, the largest fixed value the loader accepted
    // above, and infinity has no fixed form; each makes FluidToString throw.
    for (double value : {2.93e50, -1e16, std::numeric_limits<double>::infinity()}) {
        TFluid fluid = Water();
        fluid.density_kgs_m3 = value;
        EXPECT_THROW(FluidToString(fluid), EFluidDataSetClass) << value;
    }
    TFluid fluid = Water();
    // A NUL inside the name is refused on writing too, matching the loader's refusal.
    fluid.name = std::string("Nul\0", 4);
    EXPECT_THROW(FluidToString(fluid), EFluidDataSetClass);
}

} // namespace
} // namespace tessaran
