/*
 * Tests for single fittings (TFitting) and for sets of them (TFittingSet). A fitting reaches a
 * test in one of three ways: built by MakeFitting through SetFittingData, read from a binary
 * record assembled in a ByteFixture, or parsed from a "~|~"-separated text line. A set holds its
 * fittings at ids 1 to FittingCount, each with a quantity, a position and a file type. Removing,
 * copying, loading and sorting all shift or rewrite these ids, and any slot that falls out of use
 * is left cleared with ImageIndex -1. Binary records depend on the version string, and text tables
 * report trouble through coded messages or EFittingClass.
 */
#include "model/Fitting_Set_Class.h"

#include "Byte_Fixture.h"
#include "model/FileHeader.h"
#include "platform/Stream.h"
#include "support/Locale_Texts.h"

#include <gtest/gtest.h>

#include <sstream>

using tessaran::test::Localised;

namespace tessaran {
namespace {

using test::ByteFixture;

// The metric diameter text comes from the size (100 gives "100 mm"), and the imperial diameter is
// left empty. Because construction goes through SetFittingData, the same entry checks apply here
// as for user input, so a bad description makes this helper throw.
TFitting MakeFitting(int size, int image, const std::string &partType, double k, const std::string &description = "")
{
    TFitting f;
    f.SetFittingData(size, image, partType, std::to_string(size) + " mm", "", description, k);
    return f;
}

// Fields are appended in the order Load reads them: size, image, part type, metric diameter,
// imperial diameter, description, K. The two ints, the four text widths (40, 16, 16, 80) and the
// double add up to 168 bytes, so the fixture's text fields carry 4 more bytes to reach the 172
// asserted below.
void AppendFitting(ByteFixture &fixture, int size, int image, const std::string &partType, double k)
{
    fixture.Int32(size).Int32(image).Short(partType, 40).Short("100 mm", 16).Short("4 in", 16).Short("Bend", 80).Double(k);
}

TEST(Fitting, RecordIs172BytesWithSizeBeforeImage)
{
    ByteFixture fixture;
    AppendFitting(fixture, 100, 3, "LR90", 0.045);
    ASSERT_EQ(fixture.Size(), 172u);
    ASSERT_EQ(TFitting::RecordSize, 172);

    // The stream is a copy of the fixture's bytes, so loading from it leaves the fixture
    // unchanged.
    TMemoryStream stream = fixture.Stream();
    TFitting f;
    f.Load(stream);
    EXPECT_EQ(f.MetricSize, 100);
    EXPECT_EQ(f.ImageIndex, 3);
    EXPECT_EQ(f.PartTypeStr, "LR90");
    EXPECT_EQ(f.MetricDiameter, "100 mm");
    EXPECT_EQ(f.ImperialDiameter, "4 in");
    EXPECT_EQ(f.Description, "Bend");
    EXPECT_EQ(f.KValue, 0.045);

    TMemoryStream written;
    f.Save(written);
    // Save leaves the position at the end of the 172 bytes it wrote, so without rewinding, Load
    // would find no data to read.
    written.Seek(0);
    TFitting again;
    again.Load(written);
    EXPECT_EQ(written.Size(), 172);
    // Comparing text lines checks every field at once, K included.
    EXPECT_EQ(again.GetTextLine(), f.GetTextLine());
}

// K is written with at least two decimals and with as many digits as an exact read-back needs. So
// 12 becomes "12.00", 0.045 stays "0.045", and 0.1 + 0.2 needs seventeen significant digits.
TEST(Fitting, TextLineKeepsEnoughDigitsToReadBack)
{
    // K used to be written with two decimals, so 0.045 came back as 0.05.
    struct Case {
        double k;
        const char *text;
    } cases[] = {{0.5, "0.50"}, {0.045, "0.045"}, {12, "12.00"}, {0.1 + 0.2, "0.30000000000000004"}, {-1.25, "-1.25"}};
    for (const Case &c : cases) {
        TFitting f = MakeFitting(25, 9, "GateV", c.k, "Gate valve");
        std::string line = f.GetTextLine();
        // The line carries seven fields; the imperial diameter is empty here because MakeFitting
        // leaves it so.
        EXPECT_EQ(line, "25~|~9~|~GateV~|~25 mm~|~~|~Gate valve~|~" + std::string(c.text));
        TFitting read;
        // A negative K is still written out; only the read-back is refused, so the round trip is
        // skipped for that case.
        if (c.k < 0) {
            // Written as it is, but a table never gives a negative K back.
            EXPECT_THROW(read.SetFromTextLine(line), EFittingClass);
            continue;
        }
        read.SetFromTextLine(line);
        // An exact double comparison is used on purpose: the digits written must give back the
        // same bits.
        EXPECT_EQ(read.KValue, c.k);
        EXPECT_EQ(read.GetTextLine(), line);
    }
}

TEST(Fitting, TextLineReadsEitherDecimalSeparatorAndCutsTexts)
{
    TFitting f;
    // A size of 0 and an image of -1 are both accepted, not treated as malformed.
    f.SetFromTextLine("0~|~-1~|~SuCon~|~~|~~|~Sudden contraction~|~0.5");
    EXPECT_EQ(f.KValue, 0.5);
    EXPECT_EQ(f.MetricSize, 0);
    EXPECT_EQ(f.ImageIndex, -1);
    f.SetFromTextLine("0~|~1~|~SuCon~|~~|~~|~Sudden contraction~|~0,5");
    EXPECT_EQ(f.KValue, 0.5);
    // The 45-character part type is cut to 40 characters rather than refused.
    f.SetFromTextLine("0~|~1~|~" + std::string(45, 'p') + "~|~~|~~|~~|~2");
    EXPECT_EQ(f.PartTypeStr, std::string(40, 'p'));

    // Only the first line is taken. The trailing "\r\n" must not reach the K field, or 0.05 would
    // fail to parse.
    std::istringstream in("50~|~7~|~Ball~|~50 mm~|~2 in~|~Ball valve~|~0.05\r\nnext");
    f.LoadFromText(in);
    EXPECT_EQ(f.Description, "Ball valve");
    EXPECT_EQ(f.KValue, 0.05);
}

// Every malformed line gives the same message, and whatever was parsed before the failure is
// thrown away.
TEST(Fitting, MalformedLinesAreRefusedAndLeaveTheFittingCleared)
{
    for (const char *line : {
             "50~|~7~|~Ball~|~50 mm~|~2 in~|~0.05",         // six fields
             "5O~|~7~|~Ball~|~50 mm~|~2 in~|~Ball~|~0.05",  // letter O in the size
             "50~|~7~|~Ball~|~50 mm~|~2 in~|~Ball~|~",      // no K
             "50~|~7~|~Ball~|~50 mm~|~2 in~|~Ball~|~0,0,5", // two separators
             "50~|~7~|~Ball~|~50 mm~|~2 in~|~Ball~|~0.05~|~x",
             "50~|~7~|~Ball~|~50 mm~|~2 in~|~Ball~|~nan",
             "50~|~7~|~Ball~|~50 mm~|~2 in~|~Ball~|~-50",   // a loss coefficient never adds pressure
             "",
         }) {
        // The fitting starts with real values, so the checks below prove it was cleared to
        // MetricSize -1 and K 0, not simply left at defaults.
        TFitting f = MakeFitting(80, 2, "LR90", 0.3);
        try {
            f.SetFromTextLine(line);
            ADD_FAILURE() << "accepted: " << line;
        } catch (const EFittingClass &e) {
            EXPECT_STREQ(e.what(), "TFitting.LoadFromText Failed: String format may not be correct");
        }
        EXPECT_EQ(f.MetricSize, -1) << line;
        EXPECT_EQ(f.KValue, 0) << line;
    }
}

// What is saved always loads: entry refuses the field separator, a cut
// never makes one, and one read from a binary record is written as "~!~".
TEST(Fitting, SavedTextsNeverHoldTheFieldSeparator)
{
    // A description ending in "~|" is refused too. When written, it would be followed by the "~|~"
    // before K and form "ends in ~|~|~", which holds a separator at a shifted place.
    for (const char *bad : {"Gate ~|~ valve", "ends in ~|"})
        EXPECT_THROW(MakeFitting(25, 9, "GateV", 0.5, bad), EFittingClass) << bad;

    // 78 'd's plus "~|x" make 81 characters. Cutting to 80 would leave a trailing "~|", so the cut
    // goes one character further and keeps 78 'd's and "~".
    const TFitting cut = MakeFitting(25, 9, "GateV", 0.5, std::string(78, 'd') + "~|x");
    EXPECT_EQ(cut.Description, std::string(78, 'd') + "~");

    ByteFixture record;
    // The binary record skips the entry checks, so separators in the part type and description get
    // into the fitting unchanged.
    record.Int32(25).Int32(9).Short("Gate~|", 40).Short("25 mm", 16).Short("1 in", 16).Short("a~|~b", 80).Double(0.5);
    TMemoryStream stream(record.bytes);
    TFitting binary;
    binary.Load(stream);
    ASSERT_EQ(binary.Description, "a~|~b");

    for (const TFitting &saved : {cut, binary}) {
        TFitting read;
        // Both the cut entry and the binary one must give a line that reads back without error and
        // writes out identically.
        ASSERT_NO_THROW(read.SetFromTextLine(saved.GetTextLine())) << saved.GetTextLine();
        EXPECT_EQ(read.KValue, 0.5);
        EXPECT_EQ(read.GetTextLine(), saved.GetTextLine());
    }
    TFitting read;
    read.SetFromTextLine(binary.GetTextLine());
    // The part type "Gate~|" comes back as "Gate~!": after the rewrite no "~|" is left for the
    // next separator to join.
    EXPECT_EQ(read.PartTypeStr, "Gate~!");
    EXPECT_EQ(read.Description, "a~!~b");
}

TEST(Fitting, GridCellsAndSortKeys)
{
    TFitting f = MakeFitting(100, 12, "Globe", 6.125, "Globe valve");
    // Localised is applied to the expected cells because the grid's number formatting follows the
    // locale; K is shown with four decimals.
    EXPECT_EQ(f.DisplayOnStringGrid(),
              Localised(std::vector<std::string>{"100", "12", "Globe", "100 mm", "", "Globe valve", "6.1250"}));
    // Sized fields are right-aligned to a fixed width: image and size take 4, the diameters and K
    // take 16, and K is shown there with two decimals, so 6.125 shows as "6.13". A column number
    // with no field, such as 7, gives an empty string.
    EXPECT_EQ(f.GetSizedField(0), "  12");
    EXPECT_EQ(f.GetSizedField(6), "            6.13");
    EXPECT_EQ(f.GetSizedField(7), "");
    EXPECT_EQ(f.GetSizedField(3), "          100 mm");
    // The first three arguments are columns, each sized as above: size " 100", then the part type
    // padded to 40, then size again. The last argument follows a tab.
    EXPECT_EQ(f.GetSortString(1, 2, 1, 17), " 100Globe" + std::string(35, ' ') + " 100\t17");
    // A value wider than its field is kept whole, so sizes of five or more digits do not line up
    // in the grid or the sort keys.
    f.MetricSize = 123456; // a wider value is not cut
    EXPECT_EQ(f.GetSizedField(1), "123456");
}

TEST(FittingSet, CapacityAddAndRemove)
{
    TFittingSet set(5);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(set.AddFitting(MakeFitting(10 * i, i, "F" + std::to_string(i), i), i, EntryFitting), i);
    try {
        set.AddFitting(MakeFitting(60, 6, "F6", 6), 1, EntryFitting);
        ADD_FAILURE() << "sixth fitting accepted";
    } catch (const EFittingSetClass &e) {
        EXPECT_STREQ(e.what(), "TFittingSet.AddFitting Failed: May have reached Max number of Fittings allowed");
    }
    EXPECT_EQ(set.FittingCount, 5);
    // A fitting added one by one is marked as a user fitting.
    EXPECT_EQ(set.GetFittingFileType(1), FittingFileUser);

    // The higher id is removed first; removing 2 first would shift the old 5 down to 4, and 5
    // would then be out of range.
    set.RemoveFitting(5);
    set.RemoveFitting(2);
    EXPECT_EQ(set.FittingCount, 3);
    // The later entries moved down one id and took their quantities with them: old entry 3,
    // quantity 3, is now id 2. The vacated slot 4 is cleared.
    EXPECT_EQ(set.GetFitting(2).PartTypeStr, "F3");
    EXPECT_EQ(set.GetQuantity(2), 3);
    EXPECT_EQ(set.GetFitting(3).PartTypeStr, "F4");
    EXPECT_EQ(set.FittingArray[4].Fitting.ImageIndex, -1);

    const char *removeError =
        "TFittingSet.RemoveFitting Failed: Specified FittingId may not be valid (or is not a used Fitting)";
    // Zero, negative ids and ids above the count of 3 are all refused with the same message.
    for (int id : {0, 4, -1}) {
        try {
            set.RemoveFitting(id);
            ADD_FAILURE() << "removed " << id;
        } catch (const EFittingSetClass &e) {
            EXPECT_STREQ(e.what(), removeError);
        }
    }
    // Whether an entry is used is judged from the fitting it holds, not only from the count. The
    // emptied entry 1 can no longer be removed, and the count stays 3.
    set.ReplaceFitting(1, TFitting()); // a cleared fitting is not a used one
    EXPECT_THROW(set.RemoveFitting(1), EFittingSetClass);
    EXPECT_EQ(set.FittingCount, 3);
}

TEST(FittingSet, CopyTakesEveryEntryFieldAndNeedsTheRoom)
{
    TFittingSet source(5);
    source.AddFitting(MakeFitting(25, 1, "LR90", 0.3), 2, ExitFitting);
    source.AddFitting(MakeFitting(25, 9, "Gate", 0.15), 1, EntryFitting);
    source.SetFittingFileType(2, FittingFileTessaran);

    TFittingSet target(5);
    for (int i = 0; i < 4; ++i)
        target.AddFitting(MakeFitting(1, 1, "stale", 1), 1, EntryFitting);
    // Copying replaces the target's four stale entries outright. Quantity, position and file type
    // are copied with each fitting, and the leftover slot 3 is cleared.
    target.CopyFittingSet(source);
    ASSERT_EQ(target.FittingCount, 2);
    EXPECT_EQ(target.GetFitting(1).PartTypeStr, "LR90");
    EXPECT_EQ(target.GetQuantity(1), 2);
    EXPECT_EQ(target.GetFittingPosition(1), ExitFitting);
    EXPECT_EQ(target.GetFittingFileType(2), FittingFileTessaran);
    EXPECT_EQ(target.FittingArray[3].Fitting.ImageIndex, -1);

    TFittingSet tooSmall(1);
    // A target with room for fewer fittings than the source has throws, and the empty target stays
    // empty.
    EXPECT_THROW(tooSmall.CopyFittingSet(source), EFittingSetClass);
    EXPECT_EQ(tooSmall.FittingCount, 0);
}

// The accessors used to index the array without a test; an id outside the
// used entries now raises instead of reading or writing past them.
TEST(FittingSet, AccessorsRefuseIdsOutsideTheUsedEntries)
{
    TFittingSet set(5);
    set.AddFitting(MakeFitting(25, 1, "LR90", 0.3), 2, ExitFitting);
    // With one fitting in a set of 5, the ids refused are 0, 2 (past the count), 6 (past the
    // capacity) and -3.
    for (int id : {0, 2, 6, -3}) {
        EXPECT_THROW(set.GetQuantity(id), EFittingSetClass) << id;
        EXPECT_THROW(set.GetFitting(id), EFittingSetClass) << id;
        EXPECT_THROW(set.GetFittingPosition(id), EFittingSetClass) << id;
        EXPECT_THROW(set.UpdateFittingQuantity(id, 1), EFittingSetClass) << id;
        EXPECT_THROW(set.ReplaceFitting(id, TFitting()), EFittingSetClass) << id;
    }
    set.UpdateFittingQuantity(1, 4);
    set.UpdateFittingPosition(1, EntryFitting);
    set.SetFittingFileType(1, FittingFileTessaran);
    EXPECT_EQ(set.GetQuantity(1), 4);
    EXPECT_EQ(set.DisplayQuantityOnStringGrid(1), "4");
    // An entry fitting is shown as "Start of Pipe" in the grid.
    EXPECT_EQ(set.DisplayPositionOnStringGrid(1), "Start of Pipe");
    EXPECT_EQ(set.GetFittingFileType(1), FittingFileTessaran);
}

TEST(FittingSet, SumsAndCountsByPositionKindAndSize)
{
    TFittingSet set(10);
    set.AddFitting(MakeFitting(0, 1, "SuCon", 0.5), 1, EntryFitting);  // contraction, bespoke size
    set.AddFitting(MakeFitting(25, 1, "SuCon", 0.4), 1, EntryFitting); // sized: not counted as contraction
    set.AddFitting(MakeFitting(0, 2, "GrEn", 0.2), 1, ExitFitting);
    set.AddFitting(MakeFitting(-1, 2, "sucon", 0.1), 1, EntryFitting); // case differs: no contraction
    set.AddFitting(MakeFitting(50, 7, "Gate", 0.15), 2, EntryFitting);
    set.AddFitting(MakeFitting(50, 20, "Check", 2.0), 1, ExitFitting);
    set.AddFitting(MakeFitting(50, 21, "LR90", 0.25), 3, ExitFitting);

    // Quantities are counted here, 1+1+1+1+2+1+3 = 10. The count*Fittings methods below count
    // entries instead: 4 entry and 3 exit.
    EXPECT_EQ(set.GetFittingCountIncludingQuantities(), 10);
    // Each K is weighted by its quantity: entry 0.5+0.4+0.1+0.3 = 1.3, exit 0.2+2.0+0.75 = 2.95.
    EXPECT_DOUBLE_EQ(set.CalculateEntryFittingsKValue(), 0.5 + 0.4 + 0.1 + 2 * 0.15);
    EXPECT_DOUBLE_EQ(set.CalculateExitFittingsKValue(), 0.2 + 2.0 + 3 * 0.25);
    EXPECT_DOUBLE_EQ(set.CalculateTotal_KValue(), set.CalculateEntryFittingsKValue() + set.CalculateExitFittingsKValue());
    EXPECT_EQ(set.countEntryFittings(), 4);
    EXPECT_EQ(set.countExitFittings(), 3);
    EXPECT_EQ(set.countEntryFittingsValves(), 1);
    EXPECT_EQ(set.countExitFittingsValves(), 1);
    // The two size-0 fittings and the size -1 one are counted as bespoke, so a negative size
    // counts as well.
    EXPECT_EQ(set.countBespokeNominalSizeZeroFittings(), 3);
    // Only the exact-case "SuCon" with size 0 counts as a contraction. It is an entry fitting, so
    // it also counts at the start of the pipe; "GrEn" is an exit fitting, so it does not.
    EXPECT_EQ(set.countContractionFittings(), 1);
    EXPECT_EQ(set.countContractionFittingsAtStartOfPipe(), 1);
    EXPECT_EQ(set.countExpansionFittings(), 1);
    EXPECT_EQ(set.countExpansionFittingsAtStartOfPipe(), 0);
    EXPECT_EQ(set.GetFittingSetSymbolType(true, true), FittingSetSymbolBendAndValve);
    EXPECT_EQ(set.GetFittingSetSymbolType(false, true), FittingSetSymbolValve);
    EXPECT_EQ(set.GetFittingSetSymbolType(true, false), FittingSetSymbolBend);
    EXPECT_EQ(set.GetFittingSetSymbolType(false, false), FittingSetSymbolNone);

    // The exit fittings left behind move down to ids 1 to 3 in their former order: GrEn, Check,
    // LR90.
    set.RemoveEntryFittings();
    ASSERT_EQ(set.FittingCount, 3);
    EXPECT_EQ(set.GetFitting(1).PartTypeStr, "GrEn");
    EXPECT_EQ(set.GetFitting(3).PartTypeStr, "LR90");
    set.RemoveExitFittings();
    EXPECT_EQ(set.FittingCount, 0);
}

TEST(FittingSet, SameTypeNewSizeLooksWithinSevenAndAHalfPercentBelow)
{
    TFittingSet set(10);
    // K is set from the size only so each entry differs; the search below ignores K.
    for (int size : {92, 93, 100, 101})
        set.AddFitting(MakeFitting(size, 1, "LR90", size / 100.0), 1, EntryFitting);
    set.AddFitting(MakeFitting(95, 1, "SR90", 9), 1, EntryFitting);
    for (int id = 1; id <= set.FittingCount; ++id)
        set.SetFittingFileType(id, FittingFileTessaran);
    set.SetFittingFileType(5, FittingFileTessaran);

    TFitting wanted = MakeFitting(50, 1, "LR90", 0);
    bool found = false;
    // The search covers fittings of the given file type and part type whose size is from 7.5%
    // below the wanted size up to the size itself, so 92.5 to 100 for 100. That takes 93 and 100
    // but not 92 or 101.
    set.GetFittingSameTypeNewSize(FittingFileTessaran, 100, wanted, found);
    EXPECT_TRUE(found);
    // On a match, the wanted fitting is overwritten with the matched one, so its size changes from
    // 50.
    EXPECT_EQ(wanted.MetricSize, 100); // 93 matches too; the last match stays

    set.RemoveFitting(3); // without 100 mm only 93 mm fits
    wanted = MakeFitting(50, 1, "LR90", 0);
    set.GetFittingSameTypeNewSize(FittingFileTessaran, 100, wanted, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(wanted.MetricSize, 93);

    set.RemoveFitting(2); // 92 and 101 never fit
    wanted = MakeFitting(50, 1, "LR90", 0);
    set.GetFittingSameTypeNewSize(FittingFileTessaran, 100, wanted, found);
    // When nothing matches, found is reset to false and the wanted fitting is left as it was.
    EXPECT_FALSE(found);
    EXPECT_EQ(wanted.MetricSize, 50);
    // No fitting is a user fitting, so a search by the user file type finds nothing even for 101.
    set.GetFittingSameTypeNewSize(FittingFileUser, 101, wanted, found);
    EXPECT_FALSE(found);

    EXPECT_TRUE(set.CheckForDuplicateFittingReference("SR90", 95));
    // After the two removals the ids are 92 at 1, 101 at 2 and SR90 at 3. A reference that is not
    // found gives -1.
    EXPECT_EQ(set.FindFittingReference("LR90", 101), 2);
    EXPECT_EQ(set.FindFittingReference("LR90", 100), -1);
}

TEST(FittingSet, RecordRoundTripsAndKeepsPositions)
{
    TFittingSet set(5);
    set.AddFitting(MakeFitting(25, 1, "LR90", 0.045), 3, EntryFitting);
    set.AddFitting(MakeFitting(25, 9, "Gate", 0.15), 1, ExitFitting);
    TMemoryStream stream;
    set.Save(stream, "7.40");
    // The record is a count of 4 bytes, then each fitting's 172-byte record, its 4-byte quantity
    // and a 1-byte position.
    EXPECT_EQ(stream.Size(), 4 + 2 * (172 + 4 + 1));

    stream.Seek(0);
    TFittingSet read(5);
    read.AddFitting(MakeFitting(1, 1, "stale", 1), 1, ExitFitting);
    // Loading replaces the stale exit fitting rather than adding after it.
    read.Load(stream, "7.40");
    ASSERT_EQ(read.FittingCount, 2);
    EXPECT_EQ(read.GetFitting(1).KValue, 0.045);
    EXPECT_EQ(read.GetQuantity(1), 3);
    EXPECT_EQ(read.GetFittingPosition(1), EntryFitting);
    EXPECT_EQ(read.GetFitting(2).PartTypeStr, "Gate");
    EXPECT_EQ(read.GetFittingPosition(2), ExitFitting);
}

TEST(FittingSet, RecordBefore640DerivesThePositionFromThePartType)
{
    ByteFixture fixture;
    fixture.Int32(4);
    // Before 6.40 an entry has no position byte. Exact "ExitCon" and "Open" are taken as exit
    // fittings; lower-case "exitcon" and anything else are entry fittings.
    for (const char *partType : {"ExitCon", "exitcon", "Open", "LR90"}) {
        AppendFitting(fixture, 0, 1, partType, 1.0);
        fixture.Int32(1); // quantity, no position byte
    }
    TMemoryStream stream = fixture.Stream();
    TFittingSet set(5);
    set.Load(stream, "6.39");
    // Nothing left over proves no position byte was read: 4 + 4 × (172 + 4) = 708 bytes.
    EXPECT_EQ(stream.Remaining(), 0);
    ASSERT_EQ(set.FittingCount, 4);
    EXPECT_EQ(set.GetFittingPosition(1), ExitFitting);
    EXPECT_EQ(set.GetFittingPosition(2), EntryFitting);
    EXPECT_EQ(set.GetFittingPosition(3), ExitFitting);
    EXPECT_EQ(set.GetFittingPosition(4), EntryFitting);

    TMemoryStream written;
    // Saving under the old version also leaves the position byte out, giving the same 708 bytes,
    // and the positions are derived again on reload.
    set.Save(written, "6.39");
    EXPECT_EQ(written.Bytes().size(), fixture.Size());
    written.Seek(0);
    TFittingSet again(5);
    again.Load(written, "6.39");
    EXPECT_EQ(again.FittingCount, 4);
    EXPECT_EQ(again.GetFittingPosition(3), ExitFitting);
}

// A count above the capacity used to be loaded into the fixed array; now the
// record is refused before anything is read and the set stays cleared.
TEST(FittingSet, RecordWithBadCountOrPositionIsRefused)
{
    // The count field may differ from the number of entries written, so a record can claim more
    // entries than the stream holds.
    auto record = [](int count, int entries, std::uint8_t position) {
        ByteFixture fixture;
        fixture.Int32(count);
        for (int i = 0; i < entries; ++i) {
            AppendFitting(fixture, 25, 1, "LR90", 0.3);
            fixture.Int32(1).Byte(position);
        }
        return fixture;
    };
    struct Case {
        ByteFixture fixture;
        const char *what;
    } cases[] = {
        {record(6, 6, 0), "count above capacity"},
        {record(-1, 0, 0), "negative count"},
        {record(2, 1, 0), "stream ends inside the second entry"},
        {record(1, 1, 2), "position byte out of range"},
    };
    for (const Case &c : cases) {
        TFittingSet set(5);
        set.AddFitting(MakeFitting(1, 1, "stale", 1), 1, ExitFitting);
        TMemoryStream stream = c.fixture.Stream();
        EXPECT_ANY_THROW(set.Load(stream, "7.40")) << c.what;
        // Even after a partial read, the set ends empty and its former first slot is cleared.
        EXPECT_EQ(set.FittingCount, 0) << c.what;
        EXPECT_EQ(set.FittingArray[1].Fitting.ImageIndex, -1) << c.what;
    }
}

// Each line is terminated with "\r\n" and has no header line, so lines are numbered from 1 at the
// first fitting.
std::string TableLines(int count, int firstSize = 1)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(firstSize + i) + "~|~1~|~LR90~|~~|~~|~Bend~|~0.3\r\n";
    return text;
}

TEST(FittingSet, TablesFillTheDatabaseUpToItsCapacity)
{
    TFittingSet set(5000);
    std::istringstream full(TableLines(5000));
    // An empty message means the whole table was read; table fittings get the file type
    // FittingFileTessaran and a quantity of 0.
    EXPECT_EQ(set.LoadFromTextWithoutQuantity(full), "");
    EXPECT_EQ(set.FittingCount, 5000);
    EXPECT_EQ(set.GetFitting(5000).MetricSize, 5000);
    EXPECT_EQ(set.GetFittingFileType(1), FittingFileTessaran);
    EXPECT_EQ(set.GetQuantity(1), 0);

    // An over-full table used to be dropped whole; the fittings that fit are
    // now kept and the user interface is told the rest was not read.
    TFittingSet small(3);
    std::istringstream overfull(TableLines(4));
    EXPECT_EQ(small.LoadFromTextWithoutQuantity(overfull),
              "Code -02: File too large - Read past max number of fittings.");
    EXPECT_EQ(small.FittingCount, 3);
    // The set is already full, so the user table adds nothing and reports with the "u" code.
    std::istringstream user(TableLines(1, 900));
    EXPECT_EQ(small.LoadUserFittings_FromTextWithoutQuantity(user),
              "Code -02u: File too large - Read past max number of fittings.");
    EXPECT_EQ(small.FittingCount, 3);
}

TEST(FittingSet, DamagedTableLineRaisesWithItsLineNumberAndChangesNothing)
{
    TFittingSet set(10);
    std::istringstream standard(TableLines(2));
    ASSERT_EQ(set.LoadFromTextWithoutQuantity(standard), "");

    struct Case {
        bool user;
        const char *message;
    } cases[] = {{true, "Code -01u: Error on line number 3"}, {false, "Code -01: Error on line number 3"}};
    for (const Case &c : cases) {
        // The broken line is the third, after 500 and 501, so the message gives line number 3.
        std::istringstream damaged(TableLines(2, 500) + "broken line\r\n" + TableLines(1, 600));
        try {
            auto message = c.user ? set.LoadUserFittings_FromTextWithoutQuantity(damaged)
                                  : set.LoadFromTextWithoutQuantity(damaged);
            ADD_FAILURE() << "accepted, " << message;
        } catch (const EFittingClass &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(set.FittingCount, 2);
        EXPECT_EQ(set.GetFitting(1).MetricSize, 1);
        EXPECT_EQ(set.FittingArray[3].Fitting.ImageIndex, -1);
    }
}

TEST(FittingSet, TablesRoundTripEachListInItsOwnFile)
{
    TFittingSet set(10);
    // The first line's K uses a comma and is written back below with a point.
    std::istringstream standard("100~|~3~|~LR90~|~100 mm~|~4 in~|~Long radius bend~|~0,045\r\n"
                                "50~|~7~|~Ball~|~50 mm~|~2 in~|~Ball valve~|~0.05");
    ASSERT_EQ(set.LoadFromTextWithoutQuantity(standard), "");
    std::istringstream user("0~|~1~|~SuCon~|~~|~~|~Own contraction~|~0.5\r\n");
    ASSERT_EQ(set.LoadUserFittings_FromTextWithoutQuantity(user), "");
    ASSERT_EQ(set.FittingCount, 3);
    EXPECT_EQ(set.GetFittingFileType(3), FittingFileUser);

    std::ostringstream standardOut, userOut;
    TFileHeader header;
    header.SetData(std::string(TFittingSet::FittingTablesVersion), "", "");
    header.SaveToText(standardOut);
    // Each save writes only the fittings of its own file type: the two table fittings go after the
    // header, and the user one goes to its own stream.
    set.SaveToTextWithoutQuantity(standardOut);
    set.SaveUserFittings_ToTextWithoutQuantity(userOut);
    EXPECT_EQ(standardOut.str(), "1.02~|~~|~\r\n"
                                 "100~|~3~|~LR90~|~100 mm~|~4 in~|~Long radius bend~|~0.045\r\n"
                                 "50~|~7~|~Ball~|~50 mm~|~2 in~|~Ball valve~|~0.05\r\n");
    EXPECT_EQ(userOut.str(), "0~|~1~|~SuCon~|~~|~~|~Own contraction~|~0.50\r\n");

    std::ostringstream failing;
    // The stream is marked as failed before saving, so the write is seen to fail and the user save
    // raises its "u" code.
    failing.setstate(std::ios::badbit);
    try {
        set.SaveUserFittings_ToTextWithoutQuantity(failing);
        ADD_FAILURE();
    } catch (const EFittingClass &e) {
        EXPECT_STREQ(e.what(), "Code -03u: Could not save file.");
    }
}

TEST(FittingSet, SortByColumnInEitherDirection)
{
    TFittingSet set(10);
    set.AddFitting(MakeFitting(50, 2, "tee", 1.2, "b"), 1, ExitFitting);
    set.AddFitting(MakeFitting(25, 1, "LR90", 0.3, "c"), 2, EntryFitting);
    set.AddFitting(MakeFitting(100, 7, "Gate", 0.15, "a"), 3, EntryFitting);
    set.AddFitting(MakeFitting(25, 1, "Bend", 10.5, "d"), 4, ExitFitting);

    // Fittings are identified by their one-letter descriptions, read in id order.
    auto order = [&set] {
        std::string s;
        for (int i = 1; i <= set.FittingCount; ++i)
            s += set.GetFitting(i).Description;
        return s;
    };
    struct Case {
        int sortCol;
        bool ascending;
        const char *order;
    } cases[] = {
        {7, true, "acbd"},  // K value
        {7, false, "dbca"},
        {3, true, "dacb"},  // part type, case ignored: Bend, Gate, LR90, tee
        {6, true, "abcd"},  // description
        {8, true, "cadb"},  // start of pipe first, then size
        {0, true, "dcba"},  // image index then size: (1,25,Bend) (1,25,LR90) (2) (7)
        {1, false, "abdc"}, // size, image index, description, reversed
    };
    for (const Case &c : cases) {
        // Each case sorts the order left by the one before it, on the same set.
        set.SortFittingSet(c.sortCol, c.ascending);
        EXPECT_EQ(order(), c.order) << "column " << c.sortCol;
    }
    // Quantities and positions travel with their fittings.
    set.SortFittingSet(6, true);
    // After sorting by description, a is at id 1 with its quantity of 3, and b at id 2 keeps its
    // exit position.
    EXPECT_EQ(set.GetQuantity(1), 3);
    EXPECT_EQ(set.GetFittingPosition(2), ExitFitting);
}

} // namespace
} // namespace tessaran
