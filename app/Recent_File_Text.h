#pragma once
// The text of the recent-file list file: the number of entries on the
// first line, then one path a line, in code page 1252 with CR LF. Free of
// Qt, so that the reader can be fuzzed on its own.

#include <string>
#include <string_view>
#include <vector>

namespace tessaran {

// Whether the list file can hold the path (UTF-8): not empty, no line
// break, every character in code page 1252.
bool RecentFilePathFits(std::string_view path);
// The paths of the file's text (at most capacity, UTF-8). The list ends at
// the count, at the end of the text, or at the first line the writer could
// not have written (empty, or holding a carriage return).
std::vector<std::string> ReadRecentFileText(std::string_view fileText, int capacity);
// The file's text for the paths (UTF-8), as ReadRecentFileText reads it.
std::string RecentFileText(const std::vector<std::string> &paths);

} // namespace tessaran
