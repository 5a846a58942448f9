/*
 * Tests of the pipe size database. Most tests fill it through AddTable, which builds one diameter
 * set from plain rows, appends it, and can add a material entry naming the table's file. Others
 * write table files into a scratch folder and load the folder, checking which tables are read, in
 * what order, and which warnings come back. Rows and material entries are addressed from 1, and
 * the default table's rows stay first. The lookups by outer or inner diameter, the choice of
 * material and schedule, the tolerance-bound diameter match, capacity limits, sorting and saving
 * are each checked on small hand-made tables.
 */
#include "model/Pipe_Nominal_Size_Set_Class.h"

#include "units/Calculations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "platform/Stream.h"

namespace tessaran {
namespace {

// One pipe size for AddTable, in metres; nominal and weight have defaults, so most rows give only
// material, schedule, outer diameter and wall.
struct SizeRow {
    std::string material, schedule;
    double od_m, wall_m;
    int nominal = 0;
    double weight_kgm = 5.0;
};

// Appends rows to a database as one table would, with a material slot for
// the table.
void AddTable(TPipeNominalSizeSet &db, const std::vector<SizeRow> &rows, const std::string &file = "",
              const TWarningProc &warning = nullptr)
{
    // The set is sized one larger than the number of rows it receives.
    TPipeDiameterSet set(static_cast<int>(rows.size()) + 1);
    for (const auto &r : rows) {
        TPipe pipe;
        pipe.Material = r.material;
        pipe.ScheduleClass = r.schedule;
        pipe.OuterDiameter_m = r.od_m;
        pipe.WallThickness_m = r.wall_m;
        // Inner diameter is the outer less two walls, e.g. 0.060325 − 2·0.003912 = 0.052501 m for
        // the first test's row.
        pipe.InnerDiameter_m = r.od_m - 2 * r.wall_m;
        pipe.NominalDiameterMetric = r.nominal;
        // Both nominal texts come from the nominal number, so a match can be checked against "50
        // mm" and "NPS 50".
        pipe.NominalDiameterMetricString = std::to_string(r.nominal) + " mm";
        pipe.NominalDiameterImperialString = "NPS " + std::to_string(r.nominal);
        pipe.WeightPerMetre_kg = r.weight_kgm;
        set.AddPipeDiameterData(pipe);
    }
    // Rows go in first; a material entry is added only when a file name is given, so a table
    // without a file, such as each default table here, lists no material.
    db.AddOnPipeDiameterSetData(set, warning);
    // The material entry takes the material and schedule of the table's first row.
    if (!file.empty())
        db.AddToPipeMaterialSetData(rows.front().material, rows.front().schedule, file, warning);
}

// Material and schedule are stored as lower-case keys with spaces and punctuation removed: "Carbon
// Steel" becomes "carbonsteel" and "Sch.40-X S" becomes "sch40xs".
TEST(PipeNominalSizeSet, RowsAndMaterialsAreStoredAsMatchKeys)
{
    TPipeNominalSizeSet db(10, 10);
    AddTable(db, {{"Carbon Steel", "Sch.40-X S", 0.060325, 0.003912, 50, 5.44}}, "cs40.trpi");
    const TPipeNominalSizeData row = db.getPipeNominalSizeData(1);
    EXPECT_EQ(row.Material, "carbonsteel");
    EXPECT_EQ(row.ScheduleClass, "sch40xs");
    EXPECT_DOUBLE_EQ(row.InnerDiameter_m, 0.060325 - 2 * 0.003912);
    // Density is derived from the row's weight per metre and its inner and outer diameters, so
    // 5.44 kg/m gives the expected value.
    EXPECT_DOUBLE_EQ(row.Density_lb_per_inch3,
                     calcMaterialDensityFromPipeWeight(0.060325 - 2 * 0.003912, 0.060325, 5.44));
    EXPECT_EQ(db.getPipeMaterialData(1).Material, "carbonsteel");
    EXPECT_EQ(db.getPipeMaterialData(1).PipeDataFilename, "cs40.trpi");
    // Out-of-range indexes give row 1.
    EXPECT_EQ(db.getPipeNominalSizeData(7).Material, "carbonsteel");
    // The arguments are turned into keys as well ("carbon steel" matches), but the schedule must
    // match whole: "sch40" does not match "sch40xs".
    EXPECT_TRUE(db.ExistsExactMaterialScheduleMatch("carbon steel", "sch40xs"));
    EXPECT_FALSE(db.ExistsExactMaterialScheduleMatch("carbonsteel", "sch40"));
}

TEST(PipeNominalSizeSet, OuterDiameterLookupRoundsToTheNearerSizeWithinItsBlock)
{
    TPipeNominalSizeSet db(10, 10);
    AddTable(db, {{"pvc", "150", 0.020, 0.001}});
    AddTable(db, {{"cs", "40", 0.060, 0.004}, {"cs", "40", 0.070, 0.004}});
    AddTable(db, {{"zz", "1", 0.100, 0.004}});
    // Rows are 1 pvc, 2 and 3 the cs 40 block (60 and 70 mm outer), 4 zz. 64.9 mm and the 65.0 mm
    // midpoint give row 2 and 65.1 mm gives row 3; 50 mm below the block gives its first row and
    // 80 mm above it its last.
    struct Case {
        double od_mm;
        int row;
    } cases[] = {{64.9, 2}, {65.0, 2}, {65.1, 3}, {50, 2}, {80, 3}};
    for (const auto &c : cases)
        EXPECT_EQ(db.getODPipeNominalSizeSetIndex(c.od_mm / 1000, "cs", "40"), c.row) << c.od_mm;
    // Texts are compared as given: only keys match.
    EXPECT_EQ(db.getODPipeNominalSizeSetIndex(0.065, "CS", "40"), 4);
    EXPECT_EQ(db.getODPipeNominalSizeSetIndex(0.065, "none", "40"), 4);
}

TEST(PipeNominalSizeSet, InnerDiameterLookupTakesTheFirstLargerSizeOrTheBlocksLast)
{
    TPipeNominalSizeSet db(10, 10);
    AddTable(db, {{"pvc", "150", 0.020, 0.001}});
    AddTable(db, {{"cs", "40", 0.060, 0.004}, {"cs", "40", 0.070, 0.004}});
    AddTable(db, {{"zz", "1", 0.100, 0.004}});
    // Unlike the outer diameter lookup, "C-S" and "4.0" are turned into keys and find the cs 40
    // block. 0.055 m gives row 2 (outer 0.060 m), 0.065 m gives row 3, and 0.075 m, beyond every
    // size in the block, also gives its last row 3.
    EXPECT_EQ(db.getIDPipeNominalSizeSetIndex(0.055, "C-S", "4.0"), 2);
    EXPECT_EQ(db.getIDPipeNominalSizeSetIndex(0.065, "cs", "40"), 3);
    EXPECT_EQ(db.getIDPipeNominalSizeSetIndex(0.075, "cs", "40"), 3);
    // No copper block exists, so the result is PipeCount.
    EXPECT_EQ(db.getIDPipeNominalSizeSetIndex(0.010, "copper", "k"), 4);
    TPipeNominalSizeSet empty(1, 1);
    // An empty database returns 0 from both lookups.
    EXPECT_EQ(empty.getIDPipeNominalSizeSetIndex(0.05, "cs", "40"), 0);
    EXPECT_EQ(empty.getODPipeNominalSizeSetIndex(0.05, "cs", "40"), 0);
}

TEST(PipeNominalSizeSet, MaterialAndScheduleChoiceByExactTextThenPrefixes)
{
    TPipeNominalSizeSet db(10, 10);
    // The default table comes first and has no file. Every other table lists one material entry
    // with its file.
    AddTable(db, {{"Default", "Std", 0.1, 0.005}});
    AddTable(db, {{"Carbon Steel", "Sch 40", 0.06, 0.004}}, "cs40.trpi");
    AddTable(db, {{"Carbon Steel", "Sch 80", 0.06, 0.005}}, "cs80.trpi");
    AddTable(db, {{"PVC", "Class 150", 0.06, 0.003}}, "pvc.trpi");

    struct Case {
        std::string material, schedule, chosenMaterial, chosenSchedule, file;
    } cases[] = {
        {"Carbon-Steel", "Sch 4", "carbonsteel", "sch40", "cs40.trpi"},
        {"carbonsteel", "SCH80", "carbonsteel", "sch80", "cs80.trpi"},
        {"Carbon Steel Pipe", "Sch 80 heavy", "carbonsteel", "sch80", "cs80.trpi"},
        {"Carbonxx", "sch40", "carbonsteel", "sch40", "cs40.trpi"},
        {"PVC", "Class 150", "pvc", "class150", "pvc.trpi"},
        // Keys shorter than 3 characters match only exactly: the default
        // table's row 1 is taken, without a file.
        {"PV", "40", "default", "std", ""},
        {"pvc", "Sch 40", "default", "std", ""},
    };
    for (const auto &c : cases) {
        // The outputs start as "x" so each case shows they are overwritten, also with an empty
        // file.
        std::string m = "x", s = "x", f = "x";
        db.getMaterialAndScheduleString(c.material, c.schedule, m, s, f);
        EXPECT_EQ(m, c.chosenMaterial) << c.material << " / " << c.schedule;
        EXPECT_EQ(s, c.chosenSchedule) << c.material << " / " << c.schedule;
        EXPECT_EQ(f, c.file) << c.material << " / " << c.schedule;
    }

    // With no rows at all, the three outputs are all set to empty strings.
    TPipeNominalSizeSet empty(5, 5);
    std::string m = "x", s = "x", f = "x";
    empty.getMaterialAndScheduleString("cs", "40", m, s, f);
    EXPECT_EQ(m, "");
    EXPECT_EQ(s, "");
    EXPECT_EQ(f, "");
}

// Sizes chosen as binary fractions so that the 6 % bounds are met exactly.
class PipeMatching : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default table has no file, so it lists no material. Its row 1 is 250 mm outer with a
        // 10 mm wall, an inner diameter of 0.23 m.
        AddTable(db, {{"Default", "Std", 0.25, 0.01, 250}});
        // Rows 2 and 3 are the CS 40 block: outer 31.25 and 62.5 mm, each with a 7.8125 mm wall.
        // Row 3 weighs 7.0 kg/m, which the first match test reads back.
        AddTable(db, {{"CS", "40", 0.03125, 0.0078125, 25}, {"CS", "40", 0.0625, 0.0078125, 50, 7.0}}, "cs.trpi");
        // Another material right after the block, that an inner diameter
        // just above the last size would fit.
        AddTable(db, {{"ZZ", "1", 0.0664, 0.0078, 65}}, "zz.trpi");
    }

    // Outputs start as sentinels (-1 and "caller") so a test can tell which ones
    // GetMatchingDiameterData wrote.
    struct Result {
        double wall = -1, od = -1, weight = -1;
        int nominal = -1;
        std::string metric = "caller", imperial = "caller";
        bool found = false;
    };
    Result Match(const std::string &material, const std::string &schedule, double id)
    {
        Result r;
        db.GetMatchingDiameterData(material, schedule, id, r.wall, r.od, r.weight, r.nominal, r.metric, r.imperial,
                                   r.found);
        return r;
    }

    TPipeNominalSizeSet db{10, 10};
};

TEST_F(PipeMatching, CompletesAPipeFromTheRowOfItsMaterialAndSize)
{
    // 0.0625 − 0.015625 = 0.046875 m, exactly row 3's inner diameter; "C S" and "4-0" become the
    // keys "cs" and "40".
    const double id = 0.0625 - 2 * 0.0078125;
    const Result r = Match("C S", "4-0", id);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.wall, 0.0078125);
    EXPECT_EQ(r.od, 0.0625);
    EXPECT_EQ(r.nominal, 50);
    EXPECT_EQ(r.metric, "50 mm");
    EXPECT_EQ(r.imperial, "NPS 50");
    // The row's density gives back its weight for its own inner diameter.
    EXPECT_NEAR(r.weight, 7.0, 1e-9);
}

TEST_F(PipeMatching, TheSixPercentBoundIsExcludedAndNoOtherMaterialIsTaken)
{
    // The wall of the 62.5 mm row makes the outer diameter exactly 6 % above
    // that row's; the next row belongs to another material and must not be
    // used, and the default material is too large: no match.
    const double id = 1.06 * 0.0625 - 2 * 0.0078125;
    const Result r = Match("cs", "40", id);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.nominal, 250) << "the outputs keep the last row tried";

    // Just inside the bound it matches.
    const Result inside = Match("cs", "40", id - 1e-9);
    EXPECT_TRUE(inside.found);
    EXPECT_EQ(inside.nominal, 50);
}

TEST_F(PipeMatching, TheDefaultMaterialIsAFallbackHeldToTheSameTolerance)
{
    // Far above every CS size, but a default-table size.
    const Result r = Match("cs", "40", 0.23);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.nominal, 250);
    EXPECT_DOUBLE_EQ(r.od, 0.25);

    // Unknown schedule: the default row's material straight away.
    EXPECT_TRUE(Match("cs", "unknown", 0.23).found);
    EXPECT_FALSE(Match("cs", "unknown", 0.10).found);
}

TEST_F(PipeMatching, NominalSizesChangeOnlyOnAMatch)
{
    int mm = 7;
    std::string metric = "mine", imperial = "mine";
    bool updated = true;
    // updated starts true and the outputs hold the caller's values, so the test shows a miss
    // clears only updated.
    db.CalcNominalMetricSize(0.10, "cs", "unknown", mm, metric, imperial, updated);
    EXPECT_FALSE(updated);
    EXPECT_EQ(mm, 7);
    EXPECT_EQ(metric, "mine");

    // Row 3's exact inner diameter matches and writes its nominal size and texts.
    db.CalcNominalMetricSize(0.0625 - 2 * 0.0078125, "cs", "40", mm, metric, imperial, updated);
    EXPECT_TRUE(updated);
    EXPECT_EQ(mm, 50);
    EXPECT_EQ(imperial, "NPS 50");

    TPipeNominalSizeSet empty(5, 5);
    Result r;
    // An empty database finds nothing and leaves the caller's texts alone.
    empty.GetMatchingDiameterData("cs", "40", 0.05, r.wall, r.od, r.weight, r.nominal, r.metric, r.imperial, r.found);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.metric, "caller");
}

TEST(PipeNominalSizeSet, AppendsStopAtTheCapacityWithAWarning)
{
    // Capacity is one material entry and three pipe rows.
    TPipeNominalSizeSet db(1, 3);
    std::vector<std::string> warnings;
    auto sink = [&](const std::string &w) { warnings.push_back(w); };
    // The first table fills rows 1 and 2 and the only material entry. The second table gets just
    // row 3; its material entry finds no room.
    AddTable(db, {{"a", "1", 0.1, 0.01}, {"a", "1", 0.2, 0.01}}, "a.trpi", sink);
    AddTable(db, {{"b", "1", 0.1, 0.01}, {"b", "1", 0.2, 0.01}}, "b.trpi", sink);
    EXPECT_EQ(db.PipeCount, 3);
    EXPECT_EQ(db.getPipeNominalSizeData(3).Material, "b");
    EXPECT_EQ(db.MaterialCount, 1);
    ASSERT_EQ(warnings.size(), 2u);
    // Each message ends in "\r", the line break used in this database's messages.
    EXPECT_EQ(warnings[0], "Pipe Nominal Size set File too large. Max Pipes allowed in file is 3.\r");
    EXPECT_EQ(warnings[1], warnings[0]);
}

TEST(PipeNominalSizeSet, SortsRowsByMaterialScheduleAndSizeAndMaterialsByName)
{
    TPipeNominalSizeSet db(10, 10);
    AddTable(db, {{"def", "s", 0.9, 0.01}});
    AddTable(db, {{"pvc", "150", 0.2, 0.01}, {"pvc", "150", 0.1, 0.01}}, "pvc.trpi");
    AddTable(db, {{"cs", "80", 0.05, 0.01}}, "cs80.trpi");
    AddTable(db, {{"cs", "40", 1.5, 0.01}, {"cs", "40", 0.3, 0.01}}, "cs40.trpi");
    // Sorting starts at index 2, so row 1, the default row, stays put. The rest is ordered by
    // material key, then schedule key ("40" before "80"), then outer diameter.
    db.QuickSortPipeNominalSizeDataByMaterialScheduleOD(2, db.PipeCount);
    const std::vector<std::pair<std::string, double>> expected = {
        {"def", 0.9}, {"cs", 0.3}, {"cs", 1.5}, {"cs", 0.05}, {"pvc", 0.1}, {"pvc", 0.2}};
    for (int i = 1; i <= db.PipeCount; ++i) {
        EXPECT_EQ(db.getPipeNominalSizeData(i).Material, expected[i - 1].first) << i;
        EXPECT_EQ(db.getPipeNominalSizeData(i).OuterDiameter_m, expected[i - 1].second) << i;
    }
    db.BubbleSortPipeMaterialDataByMaterial();
    // cs40.trpi comes ahead of cs80.trpi though it was added later.
    EXPECT_EQ(db.getPipeMaterialData(1).PipeDataFilename, "cs40.trpi");
    EXPECT_EQ(db.getPipeMaterialData(2).PipeDataFilename, "cs80.trpi");
    EXPECT_EQ(db.getPipeMaterialData(3).PipeDataFilename, "pvc.trpi");
}

class PipeTablesFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name carries the random seed and the test's name, so each test gets its own
        // folder; it is removed before use and after.
        folder = std::filesystem::temp_directory_path() /
                 ("tessaran_pipe_tables_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void Write(const std::string &name, const std::string &version, const std::vector<std::string> &rows)
    {
        // Binary mode keeps the "\r\n" line ends exactly as written.
        std::ofstream out(folder / name, std::ios::binary);
        // The header line is the version followed by "~|~~|~".
        out << version << "~|~~|~\r\n";
        for (const auto &row : rows)
            out << row << "\r\n";
    }
    // Builds one row of "~|~" fields. od_in is the outer diameter in inches, and the wall field is
    // always 0.1. A row given a metric text has one more field than one without; the rows without
    // one are written for the 1.02 table.
    static std::string Row(const std::string &material, const std::string &schedule, const std::string &od_in,
                           int nominal, const std::string &metric = "")
    {
        const std::string sep = "~|~";
        std::string line = material + sep + schedule + sep + "0.0018" + sep + std::to_string(nominal) + sep;
        if (!metric.empty())
            line += metric + sep;
        return line + "NPS" + std::to_string(nominal) + sep + "0.1" + sep + od_in + sep + "3.0";
    }

    std::filesystem::path folder;
};

TEST_F(PipeTablesFolder, LoadsEveryKindInItsOrderAndSortsTheAddedRows)
{
    // Written in the opposite order of their names: the folder's own order
    // must not decide.
    Write("b_default.trpin", "1.05", {Row("Other", "X", "9", 9, "9 mm")});
    Write("a_default.trpin", "1.05",
          {Row("Default", "Std", "2.375", 50, "DN50"), Row("Default", "Std", "4.5", 100, "DN100")});
    Write("z_listed.trpil", "1.05", {Row("Steel", "Sch 80", "3.5", 80, "DN80")});
    Write("m_program.trpi", "1.05",
          {Row("Steel", "Sch 40", "4.5", 100, "DN100"), Row("Steel", "Sch 40", "2.375", 50, "DN50")});
    Write("c_program.trpi", "1.05", {Row("Copper", "K", "1.125", 25, "DN25")});
    // The 1.02 user table has rows without a metric text.
    Write("u_old.trpiu", "1.02", {Row("Mine", "A", "2.3", 7)});
    Write("v_new.trpiu", "1.05", {Row("Mine", "B", "2.3", 7, "own")});
    Write("notes.txt", "1.05", {"not a table"});

    // Capacity is 500 material entries and 5000 pipe rows.
    TPipeNominalSizeSet db(500, 5000);
    std::vector<std::string> progress, warnings;
    db.LoadFromPipeDiameterSetData(folder.string(), [&](const std::string &t) { progress.push_back(t); },
                                   [&](const std::string &w) { warnings.push_back(w); });
    // The message of the first warning, if one came, is printed with the failure.
    EXPECT_TRUE(warnings.empty()) << warnings.front();

    // Only the first default table, its rows in file order.
    ASSERT_EQ(db.LastDefaultPipeIndex, 2);
    EXPECT_EQ(db.getPipeNominalSizeData(1).NominalDiameterMetric, 50);
    EXPECT_EQ(db.getPipeNominalSizeData(2).NominalDiameterMetric, 100);
    // Two default rows plus six others: one listed, two Sch 40, one copper and two user rows.
    ASSERT_EQ(db.PipeCount, 8);
    // Rows after the default block are sorted by material, schedule and size; "mine" schedule "a"
    // comes before "b", and steel Sch 40 before Sch 80.
    const std::vector<std::pair<std::string, int>> rows = {{"copper", 25}, {"mine", 50},    {"mine", 7},
                                                           {"steel", 50},  {"steel", 100}, {"steel", 80}};
    for (int i = 3; i <= 8; ++i) {
        EXPECT_EQ(db.getPipeNominalSizeData(i).Material, rows[i - 3].first) << i;
        EXPECT_EQ(db.getPipeNominalSizeData(i).NominalDiameterMetric, rows[i - 3].second) << i;
    }
    // The old user table takes its nominal sizes from the default table
    // (2.3 in fits the 2.375 in default size); the current one keeps its own.
    EXPECT_EQ(db.getPipeNominalSizeData(4).ScheduleClass, "a");
    EXPECT_EQ(db.getPipeNominalSizeData(4).NominalDiameterMetricString, "DN50");
    EXPECT_EQ(db.getPipeNominalSizeData(5).ScheduleClass, "b");
    EXPECT_EQ(db.getPipeNominalSizeData(5).NominalDiameterMetricString, "own");

    ASSERT_EQ(db.MaterialCount, 5);
    // Material entries are ordered as their rows are, not by load order or file name.
    const std::vector<std::string> files = {"c_program.trpi", "u_old.trpiu", "v_new.trpiu", "m_program.trpi",
                                            "z_listed.trpil"};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(db.getPipeMaterialData(i).PipeDataFilename, files[i - 1]) << i;

    // Progress names the default table first, then .trpil, then .trpi and .trpiu files each by
    // name, then the two sorting steps, and ends with an empty text.
    const std::vector<std::string> expectedProgress = {
        "Loading Pipe Tables...",       "Loading: a_default.trpin",    "Loading: z_listed.trpil",
        "Loading: c_program.trpi",      "Loading: m_program.trpi",     "Loading: u_old.trpiu",
        "Loading: v_new.trpiu",         "Sorting Pipe Diameter Data...", "Sorting Pipe Material Data...", ""};
    EXPECT_EQ(progress, expectedProgress);
}

// A table too large for the database gives one message, naming its lines
// that were not added and the tables that found no room after it; a table
// with bad rows gives one message of its own; the others give none.
TEST_F(PipeTablesFolder, OneMessagePerTableListingItsLines)
{
    Write("default.trpin", "1.05", {Row("Default", "Std", "2.375", 50, "DN50")});
    std::vector<std::string> big;
    for (int i = 1; i <= 12; ++i)
        big.push_back(Row("Big", "1", std::to_string(i), i, "m"));
    Write("a_big.trpi", "1.05", big);
    Write("b_after.trpi", "1.05", {Row("After", "1", "1", 1, "m")});
    Write("c_after.trpi", "1.05", {Row("After", "2", "1", 1, "m")});
    Write("d_mine.trpiu", "1.05", {Row("Mine", "1", "1", 1, "m")});
    Write("0_bad.trpi", "1.05", {Row("Bad", "1", "1", 1, "m"), "broken", "also broken", Row("Bad", "1", "2", 2, "m")});

    TPipeNominalSizeSet db(50, 10);
    std::vector<std::string> warnings;
    db.LoadFromPipeDiameterSetData(folder.string(), nullptr, [&](const std::string &w) { warnings.push_back(w); });
    const std::string path = (folder / "a_big.trpi").string();
    const std::vector<std::string> expected = {
        "Lines 3, 4 of " + (folder / "0_bad.trpi").string() + " are not valid pipe size rows and were skipped.",
        // One default row and two good rows of 0_bad.trpi: room for seven.
        "Pipe Nominal Size set File too large. Max Pipes allowed in file is 10.\rLines 9 to 13 of " + path +
            " were not added.\r\rThe pipe database is full (10 pipe sizes), so these pipe tables were not "
            "added:\rb_after.trpi\rc_after.trpi\rd_mine.trpiu",
    };
    EXPECT_EQ(warnings, expected);
    EXPECT_EQ(db.PipeCount, 10);
    // The tables left out list no material without sizes.
    EXPECT_EQ(db.MaterialCount, 2);
}

// A table longer than the reading set says which of its lines were left.
TEST_F(PipeTablesFolder, ATableLongerThanTheReadingSetNamesTheLinesLeft)
{
    std::vector<std::string> rows;
    for (int i = 1; i <= 5003; ++i)
        rows.push_back(Row("Long", "1", std::to_string(1 + i % 40), i, "m"));
    rows.push_back("");
    Write("long.trpiu", "1.05", rows);
    TPipeNominalSizeSet db(50, 6000);
    std::vector<std::string> warnings;
    db.LoadFromPipeDiameterSetData(folder.string(), nullptr, [&](const std::string &w) { warnings.push_back(w); });
    const std::string path = (folder / "long.trpiu").string();
    EXPECT_EQ(warnings, std::vector<std::string>{"Too many pipes in file " + path +
                                                 ". Ignore remaining data in file.\rLines 5002 to 5004 of " + path +
                                                 " were not loaded."});
    EXPECT_EQ(db.PipeCount, 5000);
}

TEST_F(PipeTablesFolder, TheUsersTablesJoinTheShippedOnesAndOneOfTheSameNameStandsInItsPlace)
{
    Write("a_default.trpin", "1.05", {Row("Default", "Std", "2.375", 50, "DN50")});
    Write("c_program.trpi", "1.05", {Row("Copper", "K", "1.125", 25, "DN25"), Row("Copper", "K", "2.125", 50, "DN50")});
    Write("m_program.trpi", "1.05", {Row("Steel", "Sch 40", "2.375", 50, "DN50")});
    const std::filesystem::path shipped = folder / "shipped";
    const std::filesystem::path user = folder / "user";
    std::filesystem::create_directories(shipped);
    std::filesystem::create_directories(user);
    // Write only writes into the fixture folder, so the shipped tables are written there first and
    // then moved.
    for (const char *name : {"a_default.trpin", "c_program.trpi", "m_program.trpi"})
        std::filesystem::rename(folder / name, shipped / name);
    // The user removed a copper size (a copy of the shipped table) and added a table of their own.
    Write("c_program.trpi", "1.05", {Row("Copper", "K", "1.125", 25, "DN25")});
    Write("v_mine.trpiu", "1.05", {Row("Mine", "B", "2.3", 7, "own")});
    for (const char *name : {"c_program.trpi", "v_mine.trpiu"})
        std::filesystem::rename(folder / name, user / name);

    TPipeNominalSizeSet db(500, 5000);
    std::vector<std::string> warnings;
    // The last argument names the user folder.
    db.LoadFromPipeDiameterSetData(shipped.string(), nullptr, [&](const std::string &w) { warnings.push_back(w); },
                                   user.string());
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // One default row, the user's single copper row, the user's own row and the shipped steel row.
    ASSERT_EQ(db.PipeCount, 4);
    std::vector<std::string> materials;
    for (int i = db.LastDefaultPipeIndex + 1; i <= db.PipeCount; ++i)
        materials.push_back(db.getPipeNominalSizeData(i).Material);
    EXPECT_EQ(materials, (std::vector<std::string>{"copper", "mine", "steel"}));
    EXPECT_EQ(db.MaterialCount, 3);

    // A user folder not made yet changes nothing.
    TPipeNominalSizeSet plain(500, 5000);
    plain.LoadFromPipeDiameterSetData(shipped.string(), nullptr, nullptr, (folder / "none").string());
    EXPECT_EQ(plain.PipeCount, 4);
    EXPECT_EQ(plain.MaterialCount, 2);
}

TEST_F(PipeTablesFolder, ADefaultTableAloneListsNoMaterialAndSortsNothing)
{
    // The rows are written with the larger size first.
    Write("d.trpin", "1.05", {Row("D", "S", "4.5", 100, "a"), Row("D", "S", "2.375", 50, "b")});
    TPipeNominalSizeSet db(5, 50);
    db.LoadFromPipeDiameterSetData(folder.string(), nullptr, nullptr);
    EXPECT_EQ(db.PipeCount, 2);
    EXPECT_EQ(db.LastDefaultPipeIndex, 2);
    EXPECT_EQ(db.MaterialCount, 0);
    // With no other table, nothing is sorted: the 100 nominal row written first stays first.
    EXPECT_EQ(db.getPipeNominalSizeData(1).NominalDiameterMetric, 100);
}

TEST_F(PipeTablesFolder, FailuresAreReportedToTheCallerNotRaised)
{
    TPipeNominalSizeSet db(5, 50);
    std::vector<std::string> warnings;
    auto sink = [&](const std::string &w) { warnings.push_back(w); };
    const std::string missing = (folder / "nowhere").string();
    // A folder that does not exist gives one warning and no exception.
    EXPECT_NO_THROW(db.LoadFromPipeDiameterSetData(missing, nullptr, sink));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Error reading Pipe database files.\r\rPlease check read/write file permissions on:\r" +
                               missing);

    // A damaged header line ends the load; rows already added stay.
    warnings.clear();
    // The same database is reused; the failed load above added nothing, so its count starts at
    // zero.
    Write("a.trpi", "1.05", {Row("A", "1", "1", 1, "x")});
    {
        std::ofstream bad(folder / "b.trpi", std::ios::binary);
        bad << "no header here\r\n";
    }
    // a.trpi loads before b.trpi, so its row stays when b.trpi's bad header ends the load.
    db.LoadFromPipeDiameterSetData(folder.string(), nullptr, sink);
    EXPECT_EQ(db.PipeCount, 1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find((folder / "b.trpi").string()), std::string::npos);
}

// A table's name on a pipe, a device, a folder or a file far too large for a
// table is refused with the reason, in the message of that table, and every
// other table still loads.
TEST_F(PipeTablesFolder, WhatIsNoTableIsRefusedWithItsReasonAndTheRestLoads)
{
    Write("a.trpi", "1.05", {Row("A", "1", "1", 1, "x")});
    // mkfifo makes a named pipe carrying a table's name.
    ASSERT_EQ(::mkfifo((folder / "b_pipe.trpi").c_str(), 0600), 0);
    // A symbolic link to /dev/zero stands as a device under a table's name.
    std::filesystem::create_symlink("/dev/zero", folder / "c_device.trpiu");
    std::filesystem::create_directories(folder / "d_folder.trpil");
    const std::filesystem::path huge = folder / "e_huge.trpi";
    std::ofstream(huge, std::ios::binary) << "x";
    // resize_file makes the file one byte over MaxReadFileBytes.
    std::filesystem::resize_file(huge, static_cast<std::uintmax_t>(MaxReadFileBytes) + 1);

    TPipeNominalSizeSet db(5, 50);
    std::vector<std::string> warnings;
    db.LoadFromPipeDiameterSetData(folder.string(), nullptr, [&](const std::string &w) { warnings.push_back(w); });
    EXPECT_EQ(db.PipeCount, 1);
    const std::string notRegular = ": it is not a regular file.";
    // Warnings follow the table kind order: .trpil, then .trpi files by name, then .trpiu.
    const std::vector<std::string> expected{
        "Cannot read " + (folder / "d_folder.trpil").string() + notRegular,
        "Cannot read " + (folder / "b_pipe.trpi").string() + notRegular,
        "Cannot read " + huge.string() + ": the file is larger than 64 MB, the limit for this file.",
        "Cannot read " + (folder / "c_device.trpiu").string() + notRegular,
    };
    EXPECT_EQ(warnings, expected);
}

TEST(PipeNominalSizeSet, SavesRowsAsEightFieldLines)
{
    TPipeNominalSizeSet db(2, 2);
    AddTable(db, {{"Carbon Steel", "Sch 40", 0.060325, 0.0039116, 50}});
    std::ostringstream out;
    // Output goes to a plain ostringstream.
    db.SaveToTextPipeNominalSizeData(out);
    // Keys are saved in place of the given texts. The wall 0.0039116 m and outer diameter 0.060325
    // m come out in inches as 0.154 and 2.375, and each line ends in "\r\n".
    EXPECT_EQ(out.str(), "carbonsteel~|~sch40~|~0.000000~|~50~|~50 mm~|~NPS 50~|~0.154~|~2.375\r\n");
}

} // namespace
} // namespace tessaran
