// Feeds arbitrary bytes to the pump index as one pump file of a library.
// The file is either indexed as a pump (without any picture beyond the
// limits), which then saves and reads back as a whole pump file, or skipped
// and named; exactly one of the two.

#include "model/Pump_Class.h"
#include "platform/Stream.h"
#include "pumps/Pump_Database_Class.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace tessaran;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const fs::path top =
        fs::temp_directory_path() / ("tessaran-pump-index-fuzz-" + std::to_string(getpid())) / "Pumps" / "Top";
    static TPumpDatabase database; // a thousand pumps: made once
    fs::create_directories(top);
    std::ofstream(top / "fuzz.trpm", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    database.IndexClear();
    int code = 0;
    std::string error, message;
    database.IndexBuild(top.string(), 998.0, code, error, message);
    if (code != 0 || database.pumpCount + static_cast<int>(database.SkippedFiles.size()) != 1)
        std::abort();
    if (database.pumpCount == 1) {
        TMemoryStream saved;
        database.Entry(1).Pump.Save(saved, PumpCurrentFileVersion, 998.0, true);
        saved.Seek(0);
        TPump again;
        again.LoadPumpFile(saved, 998.0); // raises, and so fails, if it cannot
    }
    return 0;
}
