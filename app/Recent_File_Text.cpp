/*
 * Converts between the text of the recent-file list file and UTF-8 paths. The writer puts a count
 * line, then one code page 1252 line per path. The reader accepts only text of that shape and
 * stops early rather than guessing.
 */
#include "app/Recent_File_Text.h"

#include <algorithm>
#include <charconv>

#include "platform/Codepage1252.h"

namespace tessaran {

bool RecentFilePathFits(std::string_view path)
{
    // The round trip equals the input only when conversion to code page 1252 lost nothing.
    return !path.empty() && path.find_first_of("\r\n") == std::string_view::npos &&
           Cp1252ToUtf8(Utf8ToCp1252(path)) == path;
}

std::vector<std::string> ReadRecentFileText(std::string_view fileText, int capacity)
{
    std::vector<std::string_view> lines;
    // Splitting on LF and dropping one trailing CR accepts both CR LF and LF. A final line break
    // makes no empty last line, because the loop stops at the end of the text.
    for (std::size_t start = 0; start < fileText.size();) {
        std::size_t end = fileText.find('\n', start);
        if (end == std::string_view::npos)
            end = fileText.size();
        std::string_view line = fileText.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    std::vector<std::string> paths;
    if (lines.empty())
        return paths;
    std::string_view countText = lines.front();
    while (!countText.empty() && (countText.front() == ' ' || countText.front() == '\t'))
        countText.remove_prefix(1);
    while (!countText.empty() && (countText.back() == ' ' || countText.back() == '\t'))
        countText.remove_suffix(1);
    int stored = 0;
    // After trimming, the count line must be digits alone: "2 " gives 2, while "2x" or an empty
    // line gives no paths. "-3" parses but is clamped to 0.
    const auto [end, error] = std::from_chars(countText.data(), countText.data() + countText.size(), stored);
    if (error != std::errc() || end != countText.data() + countText.size())
        return paths;
    // The list holds at most its capacity, whatever the file claims.
    const int count = std::clamp(stored, 0, std::max(capacity, 0));
    // For example, "5\r\nA\r\nB\r\n" with capacity 4 clamps the count to 4 but yields only A and
    // B, because the text ends.
    for (int k = 1; k <= count && k < static_cast<int>(lines.size()); ++k) {
        const std::string_view line = lines[static_cast<std::size_t>(k)];
        if (line.empty() || line.find('\r') != std::string_view::npos)
            break;
        paths.push_back(Cp1252ToUtf8(line));
    }
    return paths;
}

std::string RecentFileText(const std::vector<std::string> &paths)
{
    std::string text = std::to_string(paths.size()) + "\r\n";
    for (const std::string &path : paths)
        text += Utf8ToCp1252(path) + "\r\n";
    return text;
}

} // namespace tessaran
