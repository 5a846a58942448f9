// Every loader of tables and of files the user names reads only regular
// files of a bounded size: a pipe where a table should be, a link to an
// endless device or a huge file is refused at once, with a message that says
// why, before anything waits for or reads its contents.

#include "model/Pump_Class.h"
#include "platform/Bitmap.h"
#include "platform/Jpeg_Image.h"
#include "platform/Stream.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tessaran {
namespace {

namespace fs = std::filesystem;

class FileLoaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("tessaran-loaders-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(FileLoaders, PipesDevicesAndHugeFilesAreRefusedAtOnce)
{
    // A pipe with no writer: reading it would wait for ever.
    const fs::path fifo = folder_ / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A link to a device that never ends.
    const fs::path zero = folder_ / "zero.txt";
    fs::create_symlink("/dev/zero", zero);
    // One byte beyond the bound; sparse, so it costs no disk.
    const fs::path huge = folder_ / "huge.txt";
    std::ofstream(huge, std::ios::binary) << "x";
    fs::resize_file(huge, static_cast<std::uintmax_t>(MaxReadFileBytes) + 1);
    const std::string notRegular = ": it is not a regular file.";
    const std::string tooLarge = ": the file is larger than 64 MB, the limit for this file.";

    struct Loader {
        const char *what;
        std::function<void(const std::string &)> load;
    };
    const Loader loaders[] = {
        {"whole file", [](const std::string &path) { ReadWholeFile(path); }},
        {"text table", [](const std::string &path) { ReadTextFile(path); }},
        {"network file", [](const std::string &path) { TMemoryStream().LoadFromFile(path); }},
        {"bitmap picture", [](const std::string &path) { TBitmap().LoadFromFile(path); }},
        {"JPEG picture", [](const std::string &path) { TJPEGImage().LoadFromFile(path); }},
        {"pump import", [](const std::string &path) { TPump().LoadFromPumpImportFile(path); }},
    };
    const std::pair<fs::path, std::string> files[] = {{fifo, notRegular}, {zero, notRegular}, {huge, tooLarge}};
    for (const Loader &loader : loaders) {
        for (const auto &[path, why] : files) {
            SCOPED_TRACE(std::string(loader.what) + ": " + path.filename().string());
            try {
                loader.load(path.string());
                ADD_FAILURE() << "loaded";
            } catch (const std::exception &refused) {
                EXPECT_NE(std::string(refused.what()).find("Cannot read " + path.string() + why), std::string::npos)
                    << refused.what();
            }
        }
    }
}

// A regular file within the bound, and a link to one, read as before; a
// missing file says it cannot be opened.
TEST_F(FileLoaders, RegularFilesAndLinksToThemRead)
{
    const fs::path table = folder_ / "table.txt";
    std::ofstream(table, std::ios::binary) << "7.40~|~~|~\r\nrow\r\n";
    const fs::path link = folder_ / "link.txt";
    fs::create_symlink(table, link);
    for (const fs::path &path : {table, link}) {
        std::istringstream text = ReadTextFile(path.string());
        std::string first;
        std::getline(text, first);
        EXPECT_EQ(first, "7.40~|~~|~\r");
        EXPECT_EQ(ReadWholeFile(path.string(), 17).size(), 17u);
        EXPECT_THROW(ReadWholeFile(path.string(), 16), EFileRefused);
    }
    try {
        ReadWholeFile((folder_ / "missing.txt").string());
        ADD_FAILURE() << "read";
    } catch (const EFileRefused &) {
        ADD_FAILURE() << "a missing file is not refused, it cannot be opened";
    } catch (const EStreamError &error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + (folder_ / "missing.txt").string());
    }
}

} // namespace
} // namespace tessaran
