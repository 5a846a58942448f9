// Feeds arbitrary bytes to the pipe-table folder loader, as the tables of
// a folder: the input is cut at each line "--" into files, which take in
// turn the default, listed, program and user table extensions. Every file
// may be refused with its warning; none may be read outside its bytes or
// fill the set past its capacity.

#include "model/Pipe_Nominal_Size_Set_Class.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

using namespace tessaran;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const fs::path folder = fs::temp_directory_path() / ("tessaran-pipe-folder-fuzz-" + std::to_string(getpid()));
    static const char *const extensions[] = {".trpin", ".trpil", ".trpi", ".trpiu"};
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder);
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    constexpr std::string_view cut = "\n--\n";
    std::size_t start = 0;
    for (int n = 0; n < 8 && start <= text.size(); ++n) {
        std::size_t end = text.find(cut, start);
        if (end == std::string_view::npos)
            end = text.size();
        std::ofstream(folder / ("t" + std::to_string(n) + extensions[n % 4]), std::ios::binary)
            << text.substr(start, end - start);
        start = end + cut.size();
    }
    TPipeNominalSizeSet set(6, 40);
    try {
        set.LoadFromPipeDiameterSetData(folder.string(), nullptr, [](const std::string &) {});
    } catch (const std::exception &) {
    }
    if (set.PipeCount < 0 || set.PipeCount > set.MaxPipeCount || set.MaterialCount < 0 ||
        set.MaterialCount > set.MaxMaterialCount)
        std::abort();
    for (int i = 1; i <= set.PipeCount; ++i)
        (void)set.getPipeNominalSizeData(i);
    for (int i = 1; i <= set.MaterialCount; ++i)
        (void)set.getPipeMaterialData(i);
    return 0;
}
