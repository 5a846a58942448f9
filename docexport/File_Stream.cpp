/*
 * Writes through a C FILE opened on an exclusively created temporary beside the target. Reads,
 * writes and seeks act on it only while FFile is set. Either Close renames the temporary to the
 * target, or the destructor's Abandon deletes it. Both clear FFile, so whichever runs second does
 * nothing.
 */
#include "docexport/File_Stream.h"

#include <filesystem>

#include <unistd.h>

namespace tessaran {

TdeFileStream::TdeFileStream(const std::string &fileName) : FFileName(fileName)
{
    namespace fs = std::filesystem;
    const fs::path target(fileName);
    RemoveStaleTemporaries(target.parent_path().string(), target.filename().string());
    const int fd = CreateExclusiveFile(
        (target.parent_path() / TemporaryPrefix(target.filename().string())).string(), 0666, FTemporaryName);
    FFile = ::fdopen(fd, "w+b");
    // A constructor that throws runs no destructor, so the descriptor and the temporary must be
    // released here.
    if (!FFile) {
        ::close(fd);
        ::unlink(FTemporaryName.c_str());
        throw EStreamError("Cannot create file " + fileName);
    }
}

TdeFileStream::~TdeFileStream() { Abandon(); }

void TdeFileStream::Abandon()
{
    if (!FFile)
        return;
    std::fclose(FFile);
    FFile = nullptr;
    ::unlink(FTemporaryName.c_str());
}

void TdeFileStream::Close()
{
    if (!FFile)
        return;
    // The data must be on disk before the name points at it.
    const bool failed = std::fflush(FFile) != 0 || std::ferror(FFile) || ::fsync(::fileno(FFile)) != 0;
    const bool closeFailed = std::fclose(FFile) != 0;
    FFile = nullptr;
    // FFile is cleared before any throw, so a later Abandon from the destructor does nothing. When
    // flushing or closing failed, the rename is never tried, and a file already under the name
    // stays as it was.
    if (failed || closeFailed || std::rename(FTemporaryName.c_str(), FFileName.c_str()) != 0) {
        ::unlink(FTemporaryName.c_str());
        throw EStreamError("Cannot write file " + FFileName);
    }
}

void TdeFileStream::ReadBuffer(void *buffer, std::size_t count)
{
    if (!FFile || std::fread(buffer, 1, count, FFile) != count)
        throw EStreamError("Stream read failed: " + FFileName);
}

void TdeFileStream::WriteBuffer(const void *buffer, std::size_t count)
{
    if (count == 0)
        return;
    if (!FFile || std::fwrite(buffer, 1, count, FFile) != count)
        throw EStreamError("Cannot write file " + FFileName);
}

std::int64_t TdeFileStream::Position() const { return FFile ? static_cast<std::int64_t>(std::ftell(FFile)) : 0; }

void TdeFileStream::Seek(std::int64_t position)
{
    if (!FFile || std::fseek(FFile, static_cast<long>(position), SEEK_SET) != 0)
        throw EStreamError("Stream seek failed: " + FFileName);
}

std::int64_t TdeFileStream::Size() const
{
    if (!FFile)
        return 0;
    const long here = std::ftell(FFile);
    // Moves to the end to read the size and then back to where it was, so the caller's position is
    // unchanged.
    std::fseek(FFile, 0, SEEK_END);
    const long size = std::ftell(FFile);
    std::fseek(FFile, here, SEEK_SET);
    return size;
}

} // namespace tessaran
