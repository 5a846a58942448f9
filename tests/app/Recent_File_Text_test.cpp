#include "app/Recent_File_Text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessaran {
namespace {

using Paths = std::vector<std::string>;

// What the reader takes, the writer writes back the same; it stops at the
// count, the capacity and at lines the writer could not have written.
TEST(RecentFileText, ReadsWhatItsWriterWritesAndStopsAtWhatItCannot)
{
    const struct {
        const char *what;
        std::string text;
        int capacity;
        Paths paths;
    } cases[] = {
        {"two paths", "2\r\n/a/one.trz\r\n/b/\xD6l.trz\r\n", 4, {"/a/one.trz", "/b/\u00d6l.trz"}},
        {"count above the lines", "5\r\n/a.trz\r\n", 4, {"/a.trz"}},
        {"count above the capacity", "3\r\n/a\r\n/b\r\n/c\r\n", 2, {"/a", "/b"}},
        {"empty line ends the list", "3\r\n/a\r\n\r\n/c\r\n", 4, {"/a"}},
        {"carriage return inside a line", "2\r\n/a\rb\r\n/c\r\n", 4, {}},
        {"count not a number", "two\r\n/a\r\n", 4, {}},
        {"empty file", "", 4, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Paths read = ReadRecentFileText(c.text, c.capacity);
        EXPECT_EQ(read, c.paths);
        for (const std::string &path : read)
            EXPECT_TRUE(RecentFilePathFits(path)) << path;
        EXPECT_EQ(ReadRecentFileText(RecentFileText(read), c.capacity), read);
    }
    EXPECT_FALSE(RecentFilePathFits(""));
    EXPECT_FALSE(RecentFilePathFits("/a\rb"));
    EXPECT_FALSE(RecentFilePathFits("/\u4e2d.trz")); // outside code page 1252
}

} // namespace
} // namespace tessaran
