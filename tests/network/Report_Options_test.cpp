/*
 * Tests how report options are saved and loaded, and the defaults they start from. ChangedOptions
 * builds options that differ from the defaults in texts, flags and several column tables. Saving
 * those options and loading them back checks the exact byte layout and that the load is lossless.
 * OldLayoutFile writes the older layouts by hand to check how the reader handles them. Other tests
 * check defaults for liquid and gas systems, a gas file opened in a liquid network, damaged files,
 * which must be refused with a specific message, and the page-count choice, which the file does
 * not store.
 */
#include "network/Report_Options.h"

#include "support/Scripted_User_Interface.h"

#include <gtest/gtest.h>

using namespace tessaran;

namespace {

TReportOptions ChangedOptions()
{
    TReportOptions options;
    options.companyName = "Acme Hydraulics";
    // The title mixes escaped bytes above plain ASCII with text split across two literals, so the
    // round trip also shows that such bytes survive saving and loading.
    options.title = "Ring main \xC2\xB0" "C";
    options.includeCoverSheet = false;
    options.pageOrientation = PageOrientationLandscape;
    options.includePumpGraph = false;
    options.includePipeMaterials = true;
    options.includeBPVs = false;
    // All fifteen entries are given, so the whole table differs from its default and a lost or
    // shifted entry would fail the equality check after loading.
    options.fluidDataColumns = {3, 2, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    options.pipeDataColumns[3] = 12;
    options.nodeDataColumns[0] = 5;
    options.BPVsColumns[2] = 9;
    return options;
}

// A file in the oldest layouts, written field by field as those versions did.
TMemoryStream OldLayoutFile(const std::string &version, bool withPumpGraph)
{
    TMemoryStream stream;
    stream.WriteShortString(version, 24);
    for (const char *text : {"Old Co", "Old Project", "Old Eng"})
        stream.WriteShortString(text, 40);
    stream.WriteBool(false); // cover sheet
    stream.WriteShortString("Old Title", 40);
    stream.WriteShortString("Old Subtitle", 40);
    for (int i = 0; i < 4; ++i)
        stream.WriteBool(false);
    stream.WriteByte(PageOrientationPortrait);
    for (int i = 0; i < 3; ++i)
        stream.WriteBool(false);
    // The older layout with a pump graph has one more flag than the layout without it; the test at
    // 485 reads this six-flag form.
    int flags = withPumpGraph ? 6 : 5;
    for (int i = 0; i < flags; ++i)
        stream.WriteBool(false);
    // Five tables of fifteen 4-byte column numbers, each holding 7 first and -1 after, so a reader
    // that lands on a wrong offset returns a column other than 7.
    for (int table = 0; table < 5; ++table)
        for (int i = 0; i < 15; ++i)
            stream.WriteInt32(i == 0 ? 7 : -1);
    stream.Seek(0);
    return stream;
}

} // namespace

TEST(ReportOptions, DefaultsFollowTheKindOfSystem)
{
    TReportOptions liquid;
    // The argument picks gas (true) or liquid (false), and the two give different default pipe
    // columns, as the gas object below shows.
    liquid.ClearPDFReportOptions(false);
    EXPECT_EQ(liquid.companyName, "Orlenk");
    EXPECT_EQ(liquid.title, "Tessaran Design 1");
    EXPECT_EQ(liquid.pipeDataColumns, (TReportDataColumns{0, 1, 4, 5, 6, 7, 8, 15, 16, 17, -1, -1, -1, -1, -1}));
    EXPECT_EQ(liquid.ComponentsColumns, (TReportDataColumns{0, 1, 4, 5, 6, 7, 8, 9, 10, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(liquid.nodeDataColumns[11], 11);
    EXPECT_EQ(liquid.nodeDataColumns[12], -1);

    TReportOptions gas;
    gas.ClearPDFReportOptions(true);
    EXPECT_EQ(gas.pipeDataColumns, (TReportDataColumns{0, 1, 4, 5, 6, 7, 8, 9, 10, 17, 18, 19, -1, -1, -1}));
}

TEST(ReportOptions, SavedFileHasTheVersionTextAndReadsBackWhole)
{
    TReportOptions saved = ChangedOptions();
    TMemoryStream stream;
    saved.SaveReportOptions(stream, false);
    // The size adds up as follows: a 25-byte version (a length byte plus 24 characters), a gas
    // flag, five 41-byte texts, an orientation byte, 21 flags (8 + 13), and twelve tables of
    // fifteen 4-byte columns (60 bytes each).
    EXPECT_EQ(stream.Size(), 25 + 1 + 5 * 41 + 1 + 8 + 13 + 12 * 60);
    const auto &bytes = stream.Bytes();
    EXPECT_EQ(bytes[0], 24);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 25), "000000000000000000007.40");

    stream.Seek(0);
    test::TScriptedUserInterface ui;
    TReportOptions loaded;
    loaded.LoadReportOptions(stream, false, ui);
    EXPECT_EQ(loaded, saved);
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(stream.Remaining(), 0);
}

TEST(ReportOptions, GasFileInLiquidNetworkResetsPipeNodeAndEnergyColumns)
{
    TReportOptions saved = ChangedOptions();
    TMemoryStream stream;
    saved.SaveReportOptions(stream, true);
    stream.Seek(0);
    test::TScriptedUserInterface ui;
    TReportOptions loaded;
    // The file was saved for gas but is loaded as liquid, so the loader must warn once and reset
    // only the columns that depend on the kind of system.
    loaded.LoadReportOptions(stream, false, ui);

    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text.rfind("The PDF options file was saved with options for a compressible gas system.\r\r"
                                        "The current system is not an 'all gas' system.",
                                        0),
              0u);
    TReportOptions defaults;
    defaults.ClearPDFReportOptions(false);
    EXPECT_EQ(loaded.pipeDataColumns, defaults.pipeDataColumns);
    EXPECT_EQ(loaded.nodeDataColumns, defaults.nodeDataColumns);
    EXPECT_EQ(loaded.fluidDataColumns, saved.fluidDataColumns);
    EXPECT_EQ(loaded.BPVsColumns, saved.BPVsColumns);
    EXPECT_EQ(loaded.companyName, saved.companyName);
}

TEST(ReportOptions, OlderVersionsReadTheirOwnFields)
{
    struct Case {
        const char *version;
        bool pumpGraph;
    } cases[] = {{"00000000000000000006.40", true}, {"not a number", false}, {"6,38", true}};
    for (const auto &c : cases) {
        TMemoryStream stream = OldLayoutFile(c.version, c.pumpGraph);
        test::TScriptedUserInterface ui;
        TReportOptions loaded;
        loaded.LoadReportOptions(stream, false, ui);
        EXPECT_EQ(stream.Remaining(), 0) << c.version;
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0].Text.rfind("The PDF options file was saved with an older version of the software.", 0),
                  0u);
        EXPECT_EQ(loaded.companyName, "Old Co");
        EXPECT_EQ(loaded.pageOrientation, PageOrientationPortrait);
        EXPECT_EQ(loaded.fluidDataColumns[0], 7);
        // The file's 7 for the pipe table is not used; only the fluid table keeps the value it
        // read.
        EXPECT_EQ(loaded.pipeDataColumns[0], 0) << "pipe columns go back to the defaults";
        EXPECT_FALSE(loaded.includePipeMaterials);
        EXPECT_TRUE(loaded.includeBPVs) << "fields the file lacks keep their defaults";
    }
}

TEST(ReportOptions, FirstLayoutReaderReadsTheSixFlagLayout)
{
    TMemoryStream stream = OldLayoutFile("6.38", true);
    TReportOptions loaded;
    loaded.LoadReportOptionsFirstV638(stream);
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_EQ(loaded.title, "Old Title");
    EXPECT_EQ(loaded.pipeDataColumns[0], 7);
}

TEST(ReportOptions, BadFilesRaiseAndLeaveTheOptionsUnchanged)
{
    TMemoryStream good;
    ChangedOptions().SaveReportOptions(good, false);
    auto truncated = good.Bytes();
    truncated.resize(truncated.size() - 3);
    auto badColumn = good.Bytes();
    // The -1 in the last four bytes is FF FF FF FF; setting the first of them to 0x40 gives
    // 0xFFFFFF40, which read little-endian is -192.
    badColumn[badColumn.size() - 4] = 0x40; // last column number becomes huge

    for (const auto &bytes : {truncated, badColumn}) {
        TMemoryStream stream(bytes);
        test::TScriptedUserInterface ui;
        TReportOptions options;
        options.companyName = "Kept";
        EXPECT_THROW(options.LoadReportOptions(stream, false, ui), EStreamError);
        // The load either succeeds fully or changes nothing: a text field read before the fault
        // must not overwrite "Kept".
        EXPECT_EQ(options.companyName, "Kept");
    }
}

// What a bad file is refused with names the fault in the user's words:
// which table holds which column number, or that the options end early.
TEST(ReportOptions, BadFilesSayWhatIsWrong)
{
    TMemoryStream good;
    ChangedOptions().SaveReportOptions(good, false);
    auto truncated = good.Bytes();
    truncated.resize(truncated.size() - 3);
    auto badColumn = good.Bytes();
    badColumn[badColumn.size() - 4] = 0x40; // the last BPV column, -1, becomes -192
    auto badFirstPipeColumn = good.Bytes();
    // Past the version, the gas flag, five texts, 21 flags, the orientation
    // and the fluid and pump columns: the first pipe column.
    const std::size_t pipeColumns = 25 + 1 + 5 * 41 + 21 + 1 + 2 * 60;
    // The bytes 01 00 01 00, read little-endian, are 0x00010001, which is 65537, the number the
    // expected message reports.
    badFirstPipeColumn[pipeColumns] = 0x01;
    badFirstPipeColumn[pipeColumns + 1] = 0x00;
    badFirstPipeColumn[pipeColumns + 2] = 0x01;
    badFirstPipeColumn[pipeColumns + 3] = 0x00;
    const struct {
        std::vector<std::uint8_t> Bytes;
        std::string Reason;
    } cases[] = {
        {truncated, "Its report options end early or hold a damaged text or choice, so they could not all be read."},
        {badColumn, "Its choice of columns for the BPVs table holds -192, which is not a column of the report "
                    "(they are numbered from 0 to 63)."},
        {badFirstPipeColumn, "Its choice of columns for the Pipe Data table holds 65537, which is not a column of "
                             "the report (they are numbered from 0 to 63)."},
    };
    for (const auto &c : cases) {
        TMemoryStream stream(c.Bytes);
        test::TScriptedUserInterface ui;
        TReportOptions options;
        try {
            options.LoadReportOptions(stream, false, ui);
            // If the load does not throw, this line is reached and fails the case; an exception of
            // any other type escapes and fails the test.
            ADD_FAILURE() << "loaded: " << c.Reason;
        } catch (const EReportOptionsFile &e) {
            EXPECT_EQ(e.what(), c.Reason);
        }
    }
}

TEST(ReportOptions, LoadingKeepsThePageCountChoiceTheFileDoesNotHold)
{
    for (bool pageCount : {true, false}) {
        TReportOptions saved = ChangedOptions();
        // Each run saves the opposite of the value the target already holds, so keeping the
        // target's own value shows the load never touches the page-count choice.
        saved.includePageCount = !pageCount;
        TMemoryStream stream;
        saved.SaveReportOptions(stream, false);
        stream.Seek(0);
        test::TScriptedUserInterface ui;
        TReportOptions options;
        options.includePageCount = pageCount;
        options.LoadReportOptions(stream, false, ui);
        EXPECT_EQ(options.includePageCount, pageCount);
        EXPECT_EQ(options.companyName, saved.companyName);
    }
}
