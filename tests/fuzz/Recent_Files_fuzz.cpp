// Feeds arbitrary bytes to the recent-file list reader: what it reads is
// written back and reads again the same, and every path it reads is one the
// list may hold.

#include "app/Recent_File_Text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace tessaran;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int capacity = data[0] % 12;
    const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::vector<std::string> paths = ReadRecentFileText(text, capacity);
    if (static_cast<int>(paths.size()) > capacity)
        std::abort();
    for (const std::string &path : paths)
        if (!RecentFilePathFits(path))
            std::abort(); // read, though the list could not take it
    if (ReadRecentFileText(RecentFileText(paths), capacity) != paths)
        std::abort();
    return 0;
}
