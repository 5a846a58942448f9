/*
 * Tests the pipe size table code at two levels: TPipe, which turns one separator-delimited text
 * row into SI fields and writes it back, and TPipeDiameterSet, a fixed-capacity list of pipes
 * addressed by 1-based ids. Rows given in inches, pounds per foot and either decimal separator
 * must come out in metres and kilograms, and a bad row must leave the pipe blank with a false
 * flag. The set tests follow a table from stream to rows and back. Skipped lines, overflow and
 * read failures are reported through a callback with file line numbers. Each row remembers whether
 * it came from a program or a user table, so saving can split them again.
 */
#include "model/Pipe_Diameter_Set_Class.h"

#include "model/Pipe_Table_Text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <vector>

namespace tessaran {
namespace {

// Field separator of a row; texts that hold it must be escaped when written, as the separator test
// below checks.
const std::string Sep = "~|~";

// A row line of a current table: material, schedule, roughness (in),
// nominal mm, metric text, imperial text, wall (in), OD (in), weight (lb/ft).
std::string Row(const std::string &material, const std::string &schedule, const std::string &od_in,
                const std::string &wall_in = "0.154", int nominal = 50)
{
    // Roughness 0.0018 in and weight 3.65 lb/ft are fixed, and the metric text is "DN" plus the
    // nominal size, so the default nominal 50 yields "DN50".
    return material + Sep + schedule + Sep + "0.0018" + Sep + std::to_string(nominal) + Sep + "DN" +
           std::to_string(nominal) + Sep + "2\"" + Sep + wall_in + Sep + od_in + Sep + "3.65";
}

TEST(PipeSizeRow, ReadsEveryFieldInSiUnitsUnderEitherDecimalSeparator)
{
    // The same outer diameter written with a point and with a comma must both parse, giving 2.375
    // × 0.0254 = 0.060325 m either way.
    for (const char *od : {"2.375", "2,375"}) {
        TPipe pipe;
        bool ok = false;
        pipe.LoadDiameterDataFromLine(Row("Carbon Steel", "Sch 40", od), "tables/cs40.trpi", "1.05", ok);
        ASSERT_TRUE(ok) << od;
        EXPECT_EQ(pipe.Material, "Carbon Steel");
        EXPECT_EQ(pipe.ScheduleClass, "Sch 40");
        EXPECT_DOUBLE_EQ(pipe.OuterDiameter_m, 0.060325);
        EXPECT_DOUBLE_EQ(pipe.WallThickness_m, 0.154 * 0.0254);
        // The inner diameter is not read but derived as the outer diameter less two walls,
        // 0.060325 − 2 × 0.0039116 m.
        EXPECT_DOUBLE_EQ(pipe.InnerDiameter_m, 0.060325 - 2 * 0.154 * 0.0254);
        EXPECT_DOUBLE_EQ(pipe.InnerRoughness_m, 0.0018 * 0.0254);
        // Pounds per foot become kilograms per metre by multiplying by the pound in kilograms and
        // dividing by the foot in metres; EXPECT_NEAR allows for the rounding of that division.
        EXPECT_NEAR(pipe.WeightPerMetre_kg, 3.65 * 0.45359237 / 0.3048, 1e-12);
        EXPECT_EQ(pipe.NominalDiameterMetric, 50);
        EXPECT_EQ(pipe.NominalDiameterMetricString, "DN50");
        EXPECT_EQ(pipe.NominalDiameterImperialString, "2\"");
        EXPECT_EQ(pipe.PipeDataFilename, "tables/cs40.trpi");
    }
}

TEST(PipeSizeRow, OldTablesHaveNoMetricTextAndTakeItFromTheNominalSize)
{
    TPipe pipe;
    bool ok = false;
    // A "1.02" row has eight fields and no metric text, so the loader builds that text from the
    // nominal size followed by " mm".
    const std::string line = "PVC" + Sep + "Class 150" + Sep + "0.00006" + Sep + "50" + Sep + "2\"" + Sep + "0.1" +
                             Sep + "2.375" + Sep + "0.5";
    pipe.LoadDiameterDataFromLine(line, "pvc.trpi", "1.02", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(pipe.NominalDiameterMetricString, "50 mm");
    EXPECT_EQ(pipe.NominalDiameterImperialString, "2\"");
    EXPECT_DOUBLE_EQ(pipe.OuterDiameter_m, 0.060325);

    // The same 8 fields read as a current table lack their ninth field.
    pipe.LoadDiameterDataFromLine(line, "pvc.trpi", "1.05", ok);
    // The field layout follows the version string, not the field count: under "1.05" these eight
    // fields are one short and the row is refused.
    EXPECT_FALSE(ok);
}

TEST(PipeSizeRow, ALineThatDoesNotParseClearsThePipe)
{
    // Each line breaks one rule: a malformed number, too few separators, a zero outside diameter,
    // a wall so thick the bore would be negative (0.2 − 2 × 0.154 in), a negative wall, roughness
    // or weight, a non-numeric nominal size, or an empty line.
    const std::string cases[] = {
        Row("CS", "40", "2.375", "thin"),                      // wall not a number
        Row("CS", "40", "2.375x"),                             // trailing characters
        Row("CS", "40", "2.37.5"),                             // two separators
        Row("CS", "40", "2.375").substr(0, 30),                // separators missing
        Row("CS", "40", "0"),                                  // no outer diameter
        Row("CS", "40", "0.2", "0.154"),                       // a wall wider than the bore
        Row("CS", "40", "2.375", "-0.1"),                      // negative wall
        "CS" + Sep + "40" + Sep + "-0.0018" + Sep + "50" + Sep + "a" + Sep + "b" + Sep + "0.1" + Sep + "2" + Sep + "3",
        "CS" + Sep + "40" + Sep + "0.0018" + Sep + "50" + Sep + "a" + Sep + "b" + Sep + "0.1" + Sep + "2" + Sep + "-3",
        "CS" + Sep + "40" + Sep + "0" + Sep + "fifty" + Sep + "a" + Sep + "b" + Sep + "1" + Sep + "2" + Sep + "3",
        "",
    };
    for (const auto &line : cases) {
        TPipe pipe;
        // Name and Length_m are not row fields, so seeing them reset shows that a failed parse
        // clears the whole pipe, not just the fields it read.
        pipe.Name = "kept?";
        pipe.Length_m = 12;
        bool ok = true;
        pipe.LoadDiameterDataFromLine(line, "f.trpi", "1.05", ok);
        EXPECT_FALSE(ok) << line;
        EXPECT_EQ(pipe.Name, "") << line;
        EXPECT_EQ(pipe.Length_m, 0) << line;
        EXPECT_EQ(pipe.Material, "") << line;
    }
}

TEST(PipeSizeRow, ANewMaterialsPlaceholderRowLoadsWithoutASize)
{
    // Negative nominal size, no wall and no outside diameter: the one row of a
    // user material that has no sizes yet.
    TPipe pipe;
    bool ok = false;
    // A nominal size of −1 with empty texts and zero wall, diameter and weight is accepted as a
    // placeholder, although a zero outside diameter is refused for any real size.
    pipe.LoadDiameterDataFromLine("HDPE~|~PE100~|~0.0000600~|~-1~|~~|~~|~0~|~0~|~0", "UserMaterial1.trpi", "1.05",
                                  ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(pipe.Material, "HDPE");
    EXPECT_EQ(pipe.ScheduleClass, "PE100");
    EXPECT_EQ(pipe.NominalDiameterMetric, -1);
    EXPECT_EQ(pipe.OuterDiameter_m, 0);

    // A real size still needs a real bore, and a placeholder still needs a sane roughness.
    pipe.LoadDiameterDataFromLine("HDPE~|~PE100~|~0.0000600~|~50~|~~|~~|~0~|~0~|~0", "f.trpi", "1.05", ok);
    // Nominal 50 with a zero outside diameter is refused, so the placeholder exemption rests on
    // the negative nominal size alone.
    EXPECT_FALSE(ok);
    pipe.LoadDiameterDataFromLine("HDPE~|~PE100~|~-0.0000600~|~-1~|~~|~~|~0~|~0~|~0", "f.trpi", "1.05", ok);
    // A negative roughness is refused even in a placeholder row.
    EXPECT_FALSE(ok);
}

TEST(PipeSizeRow, WritesSevenSignificantDigitsWithNineDecimalsAndReadsBack)
{
    TPipe pipe;
    bool ok = false;
    pipe.LoadDiameterDataFromLine(Row("Carbon Steel", "Sch 40", "2.375"), "a.trpi", "1.05", ok);
    ASSERT_TRUE(ok);
    // DiameterDataLine converts the SI values back to inches and lb/ft and writes each real with
    // seven significant digits padded to nine decimals.
    const std::string line = pipe.DiameterDataLine();
    EXPECT_EQ(line, "Carbon Steel~|~Sch 40~|~0.001800000~|~50~|~DN50~|~2\"~|~0.154000000~|~2.375000000~|~"
                    "3.650000000");
    // 123.456789 rounds to seven significant digits, 123.4568, and is then printed with nine
    // decimals.
    EXPECT_EQ(TableRealText(123.456789, 7, 9), "123.456800000");
    // A value that rounds to zero at three decimals prints without a minus sign.
    EXPECT_EQ(TableRealText(-0.0000001, 7, 3), "0.000");

    std::ostringstream out;
    pipe.SaveDiameterDataToText(out);
    // SaveDiameterDataToText ends each row with CR LF.
    EXPECT_EQ(out.str(), line + "\r\n");
    TPipe again;
    std::istringstream in(out.str());
    again.LoadDiameterDataFromText(in, "a.trpi", "1.05", ok);
    ASSERT_TRUE(ok);
    // Reloading the written text reproduces the same line, so the fixed precision is stable across
    // a save and load.
    EXPECT_EQ(again.DiameterDataLine(), line);
}

// A material or schedule that holds the field separator (as a pipe read
// from a network file may) is written so that the row still loads, and a
// text cut to its width never ends in half a separator.
TEST(PipeSizeRow, TextsHoldingTheSeparatorAreWrittenSoTheRowLoads)
{
    TPipe pipe;
    bool ok = false;
    pipe.LoadDiameterDataFromLine(Row("Carbon Steel", "Sch 40", "2.375"), "a.trpi", "1.05", ok);
    ASSERT_TRUE(ok);
    pipe.Material = "Steel ~|~ black";
    pipe.ScheduleClass = "Sch~|";
    pipe.NominalDiameterImperialString = "2~|~in";
    const std::string line = pipe.DiameterDataLine();
    TPipe again;
    again.LoadDiameterDataFromLine(line, "a.trpi", "1.05", ok);
    ASSERT_TRUE(ok) << line;
    // Each "~|" inside a text is written as "~!", so "~|~" reads back as "~!~" and a trailing "~|"
    // as "~!"; the reloaded texts keep the escaped form.
    EXPECT_EQ(again.Material, "Steel ~!~ black");
    EXPECT_EQ(again.ScheduleClass, "Sch~!");
    EXPECT_EQ(again.NominalDiameterImperialString, "2~!~in");
    EXPECT_DOUBLE_EQ(again.OuterDiameter_m, pipe.OuterDiameter_m);
    // Writing the reloaded pipe gives the same line again, so escaping an already escaped text
    // changes nothing.
    EXPECT_EQ(again.DiameterDataLine(), line);

    // A schedule cut at its 20 characters right after "~|" keeps only "~".
    again.LoadDiameterDataFromLine(Row("Carbon Steel", std::string(18, 's') + "~|x", "2.375"), "a.trpi", "1.05", ok);
    ASSERT_TRUE(ok);
    // The schedule is 21 characters; cutting to 20 during loading ends it in "~|", and the
    // dangling "|" is then dropped.
    EXPECT_EQ(again.ScheduleClass, std::string(18, 's') + "~");
}

TEST(PipeDiameterSet, RemoveClosesTheGapAndRefusesIdsOutsideTheRows)
{
    // Capacity 5, so ids 1 to 5 can be looked up even while fewer rows exist.
    TPipeDiameterSet set(5);
    for (const char *name : {"one", "two", "three"}) {
        TPipe pipe;
        pipe.Name = name;
        set.AddPipeDiameterData(pipe);
    }
    // Row 3's file type is set before the removal so the test can see it move with its row into id
    // 2.
    set.SetPipeFileType(3, PipeFileTessaran);
    set.RemovePipeDiameterData(2);
    EXPECT_EQ(set.PipeCount, 2);
    EXPECT_EQ(set.GetPipeDiameterData(1).Name, "one");
    EXPECT_EQ(set.GetPipeDiameterData(2).Name, "three");
    EXPECT_EQ(set.GetPipeDiameterFileType(2), PipeFileTessaran);
    // Id 3 is past the two rows but within capacity, so lookup returns an empty pipe; only ids
    // beyond the capacity, such as 6, throw.
    EXPECT_EQ(set.GetPipeDiameterData(3).Name, "");
    // Removal, unlike lookup, checks the current row count: 0, −1 and 3 (now past the two rows)
    // all throw the same message.
    for (int id : {0, 3, -1}) {
        try {
            set.RemovePipeDiameterData(id);
            ADD_FAILURE() << id;
        } catch (const EPipeDiameterSetClass &e) {
            EXPECT_STREQ(e.what(), "TPipeDiameterSet.RemovePipeDiameterData Failed: Specified Id may not be valid");
        }
    }
    EXPECT_THROW(set.GetPipeDiameterData(6), EPipeDiameterSetClass);
}

TEST(PipeDiameterSet, AddToAFullSetRaisesAndChangesNothing)
{
    TPipeDiameterSet set(2);
    TPipe pipe;
    // Add returns the new 1-based id, and a pipe added directly is marked as a user pipe.
    EXPECT_EQ(set.AddPipeDiameterData(pipe), 1);
    EXPECT_EQ(set.GetPipeDiameterFileType(1), PipeFileUser);
    EXPECT_EQ(set.AddPipeDiameterData(pipe), 2);
    try {
        set.AddPipeDiameterData(pipe);
        ADD_FAILURE();
    } catch (const EPipeDiameterSetClass &e) {
        EXPECT_STREQ(e.what(),
                     "TPipeDiameterSet.AddPipeDiameterData Failed: May have reached Max number of Pipes allowed");
    }
    // The refused add leaves the count at the capacity.
    EXPECT_EQ(set.PipeCount, 2);
}

TEST(PipeDiameterSet, BadRowsAreSkippedAndReportedWithTheirLineNumbers)
{
    std::ostringstream file;
    file << Row("CS", "40", "1.315") << "\r\n"
         << Row("CS", "40", "1.660", "oops") << "\r\n"
         << Row("CS", "40", "1.900") << "\r\n"
         << "\r\n"
         << Row("CS", "40", "2.375");
    std::istringstream in(file.str());
    TPipeDiameterSet set(10);
    std::vector<std::string> warnings;
    set.LoadFromText_DiameterData(in, "cs.trpi", "1.05", [&](const std::string &w) { warnings.push_back(w); });
    // The three good rows take ids in file order, so the 1.900 row lands in id 2.
    ASSERT_EQ(set.PipeCount, 3);
    EXPECT_DOUBLE_EQ(set.GetPipeDiameterData(2).OuterDiameter_m, 1.9 * 0.0254);
    EXPECT_DOUBLE_EQ(set.GetPipeDiameterData(3).OuterDiameter_m, 2.375 * 0.0254);
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(set.GetPipeDiameterFileType(id), PipeFileTessaran);
    // The header is line 1 of the file, so the damaged row is line 3; the
    // blank line is not a row and passes without a word.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Line 3 of cs.trpi is not a valid pipe size row and was skipped.");
}

// However many rows of a file are bad, the file gives one message naming
// them (the first twenty, then how many more).
TEST(PipeDiameterSet, ManyBadRowsGiveOneMessagePerFile)
{
    const struct {
        int bad;
        std::string warning;
    } cases[] = {
        {2, "Lines 3, 5 of cs.trpi are not valid pipe size rows and were skipped."},
        {30, "Lines 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41 and 10 more of "
             "cs.trpi are not valid pipe size rows and were skipped."},
    };
    for (const auto &c : cases) {
        std::ostringstream file;
        for (int i = 0; i < c.bad; ++i)
            file << Row("CS", "40", std::to_string(1 + i)) << "\r\n" << Row("CS", "40", "2", "oops") << "\r\n";
        std::istringstream in(file.str());
        TPipeDiameterSet set(100);
        std::vector<std::string> warnings;
        set.LoadFromText_DiameterData(in, "cs.trpi", "1.05", [&](const std::string &w) { warnings.push_back(w); });
        // One good row is written per bad one, so the good rows number exactly c.bad.
        EXPECT_EQ(set.PipeCount, c.bad);
        EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
    }
}

TEST(PipeDiameterSet, AnOverfullTableKeepsTheRowsThatFitAndWarns)
{
    std::ostringstream file;
    for (int i = 0; i < 4; ++i)
        file << Row("CS", "40", std::to_string(1 + i)) << "\r\n";

    // Both loaders keep rows up to the capacity and name the first line not loaded. They differ in
    // the wording before the single CR and in the file type recorded for the rows they kept.
    struct Case {
        bool user;
        std::string warning;
        TPipeFileType type;
    } cases[] = {
        {false, "File too large. Max Pipes allowed in file is 3.\rLine 5 of big.trpi was not loaded.",
         PipeFileTessaran},
        {true, "Too many pipes in file big.trpi. Ignore remaining data in file.\rLine 5 of big.trpi was not loaded.",
         PipeFileUser},
    };
    for (const auto &c : cases) {
        std::istringstream in(file.str());
        TPipeDiameterSet set(3);
        std::vector<std::string> warnings;
        auto sink = [&](const std::string &w) { warnings.push_back(w); };
        if (c.user)
            set.LoadUserPipes_DiameterData_FromText(in, "big.trpi", "1.05", sink);
        else
            set.LoadFromText_DiameterData(in, "big.trpi", "1.05", sink);
        EXPECT_EQ(set.PipeCount, 3);
        EXPECT_DOUBLE_EQ(set.GetPipeDiameterData(3).OuterDiameter_m, 3 * 0.0254);
        EXPECT_EQ(set.GetPipeDiameterFileType(1), c.type);
        EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
    }

    // Exactly full is no overflow.
    std::ostringstream three;
    for (int i = 0; i < 3; ++i)
        three << Row("CS", "40", std::to_string(1 + i)) << "\r\n";
    std::istringstream in(three.str());
    TPipeDiameterSet set(3);
    std::vector<std::string> warnings;
    set.LoadFromText_DiameterData(in, "f.trpi", "1.05", [&](const std::string &w) { warnings.push_back(w); });
    EXPECT_EQ(set.PipeCount, 3);
    EXPECT_TRUE(warnings.empty());
}

// A stream that gives its text and then fails, as a file does whose disk
// stops answering.
class FailingAfter : public std::streambuf {
public:
    // setg exposes the whole text as the read area, so reads succeed until it is used up.
    explicit FailingAfter(std::string text) : Text(std::move(text))
    {
        setg(Text.data(), Text.data(), Text.data() + Text.size());
    }

protected:
    // Reached only once the text is exhausted; by standard istream rules the throw is caught and
    // the stream set bad, unless its exception mask asks for a rethrow.
    int_type underflow() override { throw std::ios_base::failure("read error"); }

private:
    std::string Text;
};

// A table that cannot be read to its end is not taken in part, and the
// message says where reading stopped, not a guess at the cause.
TEST(PipeDiameterSet, ATableThatCannotBeReadToItsEndIsRefusedWithWhereItStopped)
{
    const struct {
        std::string text;
        const char *message;
    } cases[] = {
        {"", "Error in File: cs.trpi\r\rThe file could not be read after line 1, so none of its pipe sizes were "
             "loaded."},
        {Row("CS", "40", "1.315") + "\r\n\r\n" + Row("CS", "40", "1.660") + "\r\n",
         "Error in File: cs.trpi\r\rThe file could not be read after line 4, so none of its pipe sizes were "
         "loaded."},
    };
    for (const auto &c : cases) {
        TPipeDiameterSet set(10);
        FailingAfter buffer(c.text);
        std::istream file(&buffer);
        std::vector<std::string> warnings;
        set.LoadFromText_DiameterData(file, "cs.trpi", "1.05",
                                      [&](const std::string &text) { warnings.push_back(text); });
        // Rows parsed before the failure are not kept: a table loads whole or not at all.
        EXPECT_EQ(set.PipeCount, 0);
        EXPECT_EQ(warnings, std::vector<std::string>{c.message});
    }
}

TEST(PipeDiameterSet, LoadsAppendAndSavesSplitRowsByTheirList)
{
    TPipeDiameterSet set(10);
    std::istringstream program(Row("CS", "40", "1.315") + "\r\n" + Row("CS", "40", "1.660") + "\r\n");
    std::istringstream user(Row("Copper", "K", "0.625") + "\r\n");
    // Both loaders accept a null sink. Program rows take ids 1 and 2, and the user row is appended
    // after them as id 3.
    set.LoadFromText_DiameterData(program, "cs.trpi", "1.05", nullptr);
    set.LoadUserPipes_DiameterData_FromText(user, "mine.trpiu", "1.05", nullptr);
    ASSERT_EQ(set.PipeCount, 3);

    std::ostringstream programOut, userOut;
    set.SaveToText_DiameterData(programOut);
    set.SaveUserPipes_DiameterData_ToText(userOut);
    // Each save writes only the rows of its own kind, in id order, each ending in CR LF.
    EXPECT_EQ(programOut.str(), set.GetPipeDiameterData(1).DiameterDataLine() + "\r\n" +
                                    set.GetPipeDiameterData(2).DiameterDataLine() + "\r\n");
    EXPECT_EQ(userOut.str(), set.GetPipeDiameterData(3).DiameterDataLine() + "\r\n");

    std::ostringstream broken;
    // With badbit set beforehand every write fails, and both save methods report it by throwing
    // EPipeDiameterSetClass.
    broken.setstate(std::ios::badbit);
    try {
        set.SaveUserPipes_DiameterData_ToText(broken);
        ADD_FAILURE();
    } catch (const EPipeDiameterSetClass &e) {
        EXPECT_STREQ(e.what(), "Code -03a: Could not save file.");
    }
    EXPECT_THROW(set.SaveToText_DiameterData(broken), EPipeDiameterSetClass);
}

TEST(PipeDiameterSet, SortOrdersRowsByOuterDiameterEitherWay)
{
    TPipeDiameterSet set(5);
    for (double od : {0.2, 0.05, 0.1}) {
        TPipe pipe;
        pipe.OuterDiameter_m = od;
        set.AddPipeDiameterData(pipe);
    }
    // true orders the rows by ascending outer diameter and false by descending.
    set.SortPipeSet(true);
    EXPECT_EQ(set.GetPipeDiameterData(1).OuterDiameter_m, 0.05);
    EXPECT_EQ(set.GetPipeDiameterData(3).OuterDiameter_m, 0.2);
    set.SortPipeSet(false);
    EXPECT_EQ(set.GetPipeDiameterData(1).OuterDiameter_m, 0.2);
    EXPECT_EQ(set.GetPipeDiameterData(3).OuterDiameter_m, 0.05);
}

} // namespace
} // namespace tessaran
