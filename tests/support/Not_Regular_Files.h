#pragma once
// What a path can name where a file should be and is none: a pipe nobody
// writes to, a link to a device that never ends, a folder. A reader must
// refuse each at once, with the reason, never wait on it or pass it over.

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace tessaran::test {

struct TNotRegularFile {
    const char *Name;
    void (*Make)(const std::string &path);
};

inline const std::vector<TNotRegularFile> &NotRegularFiles()
{
    static const std::vector<TNotRegularFile> kinds{
        {"pipe", [](const std::string &path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }},
        {"device", [](const std::string &path) { std::filesystem::create_symlink("/dev/zero", path); }},
        {"folder", [](const std::string &path) { std::filesystem::create_directory(path); }},
    };
    return kinds;
}

} // namespace tessaran::test
