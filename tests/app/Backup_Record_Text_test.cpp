#include "app/Backup_Record_Text.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessaran {
namespace {

using Lines = std::vector<TBackupRecordLine>;

const std::string Mark = "Tessaran backup record, fields escaped\n";

// Every path the program can open reads back as it was written: a tab, a
// line feed or a carriage return in a folder's or a file's name, a
// backslash, and a text that looks like an escape.
TEST(BackupRecordText, EveryPathReadsBackAsWritten)
{
    const std::string written = "2026-12-14T04:10:02.123Z";
    const Lines lines = {
        {"A_0A1B2C3D4E5F.trz", "/home/p/A.trz"},
        {"No Name_0A1B2C3D4E5F.trz", ""},
        {"C_0A1B2C3D4E5F.trz", "/home/p/tab\there/C.trz", written},
        {"C (tab 2)_0A1B2C3D4E5F.trz", "/home/p/new\nline/C.trz", written},
        {"D_0A1B2C3D4E5F.trz", "/home/p/carriage\rreturn/D.trz", written, "/home/p/own\ttab\n/D.trz", written},
        {"tab\tin\nname\r_0A1B2C3D4E5F.trz", "/home/p/tab\tin\nname\r.trz"},
        {"E_0A1B2C3D4E5F.trz", "/home/p/back\\slash\\t\\n\\\\/E.trz", "", "/home/p/\\/E.trz"},
        {"\xC3\x96l_0A1B2C3D4E5F.trz", "/home/p/\xC3\x96l.trz", written, "", ""},
        {"F_0A1B2C3D4E5F.trz", "/home/p/F.trz\t", "", "", written},
    };
    const std::string text = BackupRecordText(lines);
    EXPECT_EQ(ReadBackupRecordText(text), lines);
    // One line a backup after the mark, whatever its paths hold.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<std::ptrdiff_t>(lines.size() + 1));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 0);
    EXPECT_EQ(text.substr(0, Mark.size()), Mark);
    EXPECT_EQ(ReadBackupRecordText(BackupRecordText({})), Lines{});
}

// A record written before fields were escaped reads as it was written: a
// backslash in a path is a backslash, and lines of two, three or four
// fields keep their meaning.
TEST(BackupRecordText, ARecordWithoutTheMarkReadsAsItWasWritten)
{
    const struct {
        const char *what;
        std::string text;
        Lines lines;
    } cases[] = {
        {"name and file", "A_X.trz\t/p/A.trz\n", {{"A_X.trz", "/p/A.trz"}}},
        {"never saved", "No Name_X.trz\t\n", {{"No Name_X.trz", ""}}},
        {"with the time", "A_X.trz\t/p/A.trz\t2026-12-14T04:10:02.123Z\n",
         {{"A_X.trz", "/p/A.trz", "2026-12-14T04:10:02.123Z"}}},
        {"with its own file and no time", "C_X.trz\t/p/C.trz\t\t/p/B.trz\n", {{"C_X.trz", "/p/C.trz", "", "/p/B.trz"}}},
        {"backslashes are backslashes", "A\\t_X.trz\t/p/back\\slash\\n/A.trz\n",
         {{"A\\t_X.trz", "/p/back\\slash\\n/A.trz"}}},
        {"several, no last line feed, an empty line between", "A_X.trz\t/p/A.trz\n\nB_X.trz\t/p/B.trz",
         {{"A_X.trz", "/p/A.trz"}, {"B_X.trz", "/p/B.trz"}}},
        {"a name alone", "A_X.trz\n", {{"A_X.trz", ""}}},
        {"fields past the fifth are passed over", "A_X.trz\t/p/A.trz\tt\to\tw\textra\n",
         {{"A_X.trz", "/p/A.trz", "t", "o", "w"}}},
        {"the mark not first is a line like any", "A_X.trz\t/p/A.trz\n" + Mark,
         {{"A_X.trz", "/p/A.trz"}, {"Tessaran backup record, fields escaped", ""}}},
        {"empty", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadBackupRecordText(c.text), c.lines);
        // Written again, escaped, they read the same.
        EXPECT_EQ(ReadBackupRecordText(BackupRecordText(c.lines)), c.lines);
    }
}

// In an escaped record a line with an escape the writer does not make is
// left out whole; the lines around it are read.
TEST(BackupRecordText, AnEscapedLineTheWriterCouldNotHaveWrittenIsLeftOut)
{
    for (const std::string bad : {"A_X.trz\t/p/\\x.trz", "A_X.trz\t/p/A.trz\\", "A\\_X.trz\t/p/A.trz",
                                  "A_X.trz\t/p/A.trz\t\t\t\\q"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ReadBackupRecordText(Mark + "B_X.trz\t/p/B\\t.trz\n" + bad + "\nC_X.trz\t/p/C.trz\n"),
                  (Lines{{"B_X.trz", "/p/B\t.trz"}, {"C_X.trz", "/p/C.trz"}}));
    }
}

} // namespace
} // namespace tessaran
