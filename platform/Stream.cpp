#include "platform/Stream.h"

#include "platform/Codepage1252.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaran {
namespace {

template <typename T>
void WriteLittleEndian(TStream &stream, T value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes, bytes + sizeof(T));
    stream.WriteBuffer(bytes, sizeof(T));
}

template <typename T>
T ReadLittleEndian(TStream &stream)
{
    unsigned char bytes[sizeof(T)];
    stream.ReadBuffer(bytes, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes, bytes + sizeof(T));
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

} // namespace

void TStream::WriteInt32(std::int32_t value) { WriteLittleEndian(*this, value); }
void TStream::WriteInt16(std::int16_t value) { WriteLittleEndian(*this, value); }
void TStream::WriteUInt32(std::uint32_t value) { WriteLittleEndian(*this, value); }
void TStream::WriteInt64(std::int64_t value) { WriteLittleEndian(*this, value); }
void TStream::WriteDouble(double value) { WriteLittleEndian(*this, value); }
void TStream::WriteSingle(float value) { WriteLittleEndian(*this, value); }
void TStream::WriteBool(bool value) { WriteByte(value ? 1 : 0); }
void TStream::WriteByte(std::uint8_t value) { WriteBuffer(&value, 1); }
void TStream::WriteBytes(const std::vector<std::uint8_t> &bytes)
{
    if (!bytes.empty())
        WriteBuffer(bytes.data(), bytes.size());
}

void TStream::WriteShortString(std::string_view utf8, int capacity)
{
    std::string text = Utf8ToCp1252(utf8);
    if (static_cast<int>(text.size()) > capacity)
        text.resize(static_cast<std::size_t>(capacity));
    std::vector<std::uint8_t> field(static_cast<std::size_t>(capacity) + 1, 0);
    field[0] = static_cast<std::uint8_t>(text.size());
    std::memcpy(field.data() + 1, text.data(), text.size());
    WriteBuffer(field.data(), field.size());
}

void TStream::WriteWideString(std::string_view utf8)
{
    std::u16string wide = Utf8ToUtf16(utf8);
    WriteInt32(static_cast<std::int32_t>(wide.size()));
    for (char16_t c : wide)
        WriteLittleEndian(*this, static_cast<std::uint16_t>(c));
}

std::int32_t TStream::ReadInt32() { return ReadLittleEndian<std::int32_t>(*this); }
std::int16_t TStream::ReadInt16() { return ReadLittleEndian<std::int16_t>(*this); }
std::uint32_t TStream::ReadUInt32() { return ReadLittleEndian<std::uint32_t>(*this); }
std::int64_t TStream::ReadInt64() { return ReadLittleEndian<std::int64_t>(*this); }
double TStream::ReadDouble() { return ReadLittleEndian<double>(*this); }
float TStream::ReadSingle() { return ReadLittleEndian<float>(*this); }
bool TStream::ReadBool() { return ReadByte() != 0; }
std::uint8_t TStream::ReadByte()
{
    std::uint8_t value;
    ReadBuffer(&value, 1);
    return value;
}

std::vector<std::uint8_t> TStream::ReadBytes(std::size_t count)
{
    if (static_cast<std::int64_t>(count) > Remaining())
        throw EStreamError("Stream read failed: " + std::to_string(count) + " bytes requested, " +
                           std::to_string(Remaining()) + " left");
    std::vector<std::uint8_t> bytes(count);
    if (count)
        ReadBuffer(bytes.data(), count);
    return bytes;
}

std::string TStream::ReadShortString(int capacity)
{
    std::vector<std::uint8_t> field = ReadBytes(static_cast<std::size_t>(capacity) + 1);
    if (field[0] > capacity)
        throw EStreamError("Stream read failed: string length " + std::to_string(field[0]) +
                           " above its capacity " + std::to_string(capacity));
    return Cp1252ToUtf8(std::string_view(reinterpret_cast<const char *>(field.data()) + 1, field[0]));
}

std::string TStream::ReadWideString()
{
    std::int32_t count = ReadInt32();
    if (count < 0 || static_cast<std::int64_t>(count) * 2 > Remaining())
        throw EStreamError("Stream read failed: wide string length " + std::to_string(count) + " invalid");
    std::u16string wide(static_cast<std::size_t>(count), u'\0');
    for (auto &c : wide)
        c = static_cast<char16_t>(ReadLittleEndian<std::uint16_t>(*this));
    return Utf16ToUtf8(wide);
}

void TStream::Skip(std::int64_t count)
{
    if (count < 0 || count > Remaining())
        throw EStreamError("Stream read failed: cannot skip " + std::to_string(count) + " bytes");
    Seek(Position() + count);
}

void TMemoryStream::ReadBuffer(void *buffer, std::size_t count)
{
    if (static_cast<std::int64_t>(count) > Size() - position_)
        throw EStreamError("Stream read failed: read past the end of the data");
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += static_cast<std::int64_t>(count);
}

void TMemoryStream::WriteBuffer(const void *buffer, std::size_t count)
{
    auto end = static_cast<std::size_t>(position_) + count;
    if (end > bytes_.size())
        bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, buffer, count);
    position_ = static_cast<std::int64_t>(end);
}

void TMemoryStream::Seek(std::int64_t position)
{
    if (position < 0 || position > Size())
        throw EStreamError("Stream seek failed: position outside the data");
    position_ = position;
}

void TMemoryStream::LoadFromFile(const std::string &path, std::int64_t maxBytes)
{
    bytes_ = ReadWholeFile(path, maxBytes);
    position_ = 0;
}

void TMemoryStream::SaveToFile(const std::string &path) const { SaveFileAtomically(path, bytes_); }

namespace {

std::string megabytesText(std::int64_t bytes)
{
    if (bytes % (1024 * 1024) == 0)
        return std::to_string(bytes / (1024 * 1024)) + " MB";
    return std::to_string(bytes) + " bytes";
}

[[noreturn]] void refuseSize(const std::string &path, std::int64_t maxBytes)
{
    throw EFileRefused(path, "the file is larger than " + megabytesText(maxBytes) + ", the limit for this file.");
}

// A size as the messages give it, never rounded down to the limit it passes.
std::string sizeText(std::int64_t bytes)
{
    constexpr std::int64_t megabyte = 1024 * 1024;
    if (bytes >= megabyte && bytes % megabyte != 0)
        return std::to_string(bytes / megabyte + 1) + " MB";
    return megabytesText(bytes);
}

std::int64_t networkFileByteLimit = MaxNetworkFileBytes;

} // namespace

std::int64_t NetworkFileByteLimit() { return networkFileByteLimit; }

void SetNetworkFileByteLimit(std::int64_t bytes) { networkFileByteLimit = bytes; }

EFileTooLarge::EFileTooLarge(std::int64_t bytes, std::int64_t limit)
    : EStreamError("the file would be " + sizeText(bytes) + ", larger than " + megabytesText(limit) +
                   ", the limit for this file: it could not be opened again."),
      Bytes(bytes), Limit(limit)
{
}

void RefuseFileAboveLimit(std::int64_t bytes, std::int64_t limit)
{
    if (bytes > limit)
        throw EFileTooLarge(bytes, limit);
}

std::vector<std::uint8_t> ReadWholeFile(const std::string &path, std::int64_t maxBytes, bool followLinks)
{
    // Looked at before it is opened, and opened without waiting: a pipe or a
    // device where a file should be is refused at once, never read from.
    struct stat before{};
    if ((followLinks ? ::stat(path.c_str(), &before) : ::lstat(path.c_str(), &before)) != 0)
        throw EStreamError("Cannot open file " + path);
    if (!S_ISREG(before.st_mode))
        throw EFileRefused(path, "it is not a regular file.");
    const int fd =
        ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        // A link put there since it was looked at.
        if (errno == ELOOP && !followLinks)
            throw EFileRefused(path, "it is not a regular file.");
        throw EStreamError("Cannot open file " + path);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // What was opened may not be what was looked at.
    struct stat opened{};
    if (::fstat(fd, &opened) != 0)
        throw EStreamError("Cannot read file " + path);
    if (!S_ISREG(opened.st_mode))
        throw EFileRefused(path, "it is not a regular file.");
    if (opened.st_size > maxBytes)
        refuseSize(path, maxBytes);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(opened.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw EStreamError("Cannot read file " + path);
        }
        if (got == 0)
            break;
        // A file that grows while it is read is held to the same bound.
        if (static_cast<std::int64_t>(bytes.size()) + got > maxBytes)
            refuseSize(path, maxBytes);
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

std::istringstream ReadTextFile(const std::string &path, std::int64_t maxBytes)
{
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path, maxBytes);
    return std::istringstream(std::string(bytes.begin(), bytes.end()), std::ios::in | std::ios::binary);
}

namespace {

// The file a path names once every symbolic link on the way is followed, so
// that a save replaces the file and leaves the link a link.
std::filesystem::path FollowLinks(std::filesystem::path path)
{
    namespace fs = std::filesystem;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error)))
            return path;
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            throw EStreamError("Cannot follow link " + path.string());
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    throw EStreamError("Too many links from " + path.string());
}

// Temporaries are "<file>.tmp<pid>.<six letters or digits>"; saves before the
// names were random wrote "<file>.tmp<pid>".
bool IsTemporaryOf(const std::string &name, const std::string &prefix, long &pid)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::string digits = name.substr(prefix.size());
    const auto dot = digits.find('.');
    if (dot != std::string::npos) {
        const std::string random = digits.substr(dot + 1);
        if (random.size() != 6 || !std::all_of(random.begin(), random.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            }))
            return false;
        digits.resize(dot);
    }
    if (digits.empty() || digits.size() > 10 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    pid = std::stol(digits);
    return true;
}

void SyncFolder(const std::filesystem::path &folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

namespace {
// A failure to write with the error the system gave: a full disk is said so.
[[noreturn]] void throwWriteError(const std::string &message, int error)
{
    if (error == ENOSPC || error == EDQUOT)
        throw EDiskFull(message + ": the disk is full");
    // The system's reason: a name too long, a folder in the way, no right.
    throw EStreamError(message + ": " + std::strerror(error));
}
} // namespace

std::uint32_t NameMark(const std::string &text)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

namespace {

// What stands for the file in its temporaries' names: the name itself, or,
// when ".tmp", a process number of up to ten digits, "." and six letters
// would take the temporary past the 255 bytes a name may have, the name's
// beginning (cut where a character begins) and a mark of the whole name.
std::string temporaryStem(const std::string &fileName)
{
    constexpr std::size_t maxNameBytes = 255;
    constexpr std::size_t maxStemBytes = maxNameBytes - (4 + 10 + 1 + 6);
    if (fileName.size() <= maxStemBytes)
        return fileName;
    char mark[16];
    std::snprintf(mark, sizeof mark, "~%08X", static_cast<unsigned>(NameMark(fileName)));
    std::size_t keep = maxStemBytes - std::strlen(mark);
    while (keep > 0 && (static_cast<unsigned char>(fileName[keep]) & 0xC0) == 0x80)
        --keep;
    return fileName.substr(0, keep) + mark;
}
} // namespace

std::string TemporaryPrefix(const std::string &fileName)
{
    return temporaryStem(fileName) + ".tmp" + std::to_string(::getpid()) + ".";
}

// A save that was killed leaves its temporary behind; one whose process is
// gone will never finish, so the next save of the same file removes it.
void RemoveStaleTemporaries(const std::string &folder, const std::string &fileName)
{
    namespace fs = std::filesystem;
    const std::string prefix = temporaryStem(fileName) + ".tmp";
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), error), end;
         !error && it != end; it.increment(error)) {
        long pid = 0;
        if (!IsTemporaryOf(it->path().filename().string(), prefix, pid))
            continue;
        if (pid != static_cast<long>(::getpid()) && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

namespace {
// CreateExclusiveFile, with the file a failure is told of.
int createExclusiveFile(const std::string &prefix, unsigned mode, std::string &name, const std::string &told)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof letters) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (int i = 0; i < 6; ++i)
            name += letters[pick(device)];
        // O_EXCL with O_CREAT never opens an existing name, a planted link included.
        const int fd =
            ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0)
            return fd;
        if (errno != EEXIST && errno != EINTR)
            break;
    }
    throwWriteError("Cannot create file " + told, errno);
}
} // namespace

int CreateExclusiveFile(const std::string &prefix, unsigned mode, std::string &name)
{
    return createExclusiveFile(prefix, mode, name, prefix + "XXXXXX");
}

namespace {

// Writes bytes under a temporary name beside target and renames it over
// target once everything is on disk. A symbolic link at target itself is
// replaced, never written through (the callers decide whether to follow it).
void writeAndRename(const std::filesystem::path &target, const std::string &path,
                    const std::vector<std::uint8_t> &bytes)
{
    const std::filesystem::path folder = target.parent_path();
    RemoveStaleTemporaries(folder.string(), target.filename().string());

    // A file replaced keeps its permissions; a new one, or one that replaces
    // a link, gets the usual ones.
    struct stat existing {};
    const bool replacing = ::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    const mode_t mode = replacing ? (existing.st_mode & 07777) : 0666;

    std::string temporary;
    const int fd =
        createExclusiveFile((folder / TemporaryPrefix(target.filename().string())).string(), mode, temporary, path);
    auto fail = [&](const std::string &message) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        throwWriteError(message, error);
    };
    if (replacing && ::fchmod(fd, mode) != 0)
        fail("Cannot set the permissions of " + temporary);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("Cannot write file " + path);
        written += static_cast<std::size_t>(n);
    }
    // The data must be on disk before the name points at it.
    if (::fsync(fd) != 0)
        fail("Cannot write file " + path);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throwWriteError("Cannot write file " + path, error);
    }
    SyncFolder(folder);
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw EStreamError("Cannot replace file " + path + ": " + std::strerror(error));
    }
    SyncFolder(folder);
}

} // namespace

void SaveFileAtomically(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    writeAndRename(FollowLinks(path), path, bytes);
}

void ReplaceFileAtomically(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    writeAndRename(std::filesystem::path(path), path, bytes);
}

void RemoveStaleTemporariesIn(const std::string &folder, const std::function<bool(const std::string &)> &ofFile)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // "<file>.tmp<pid>" or "<file>.tmp<pid>.<six letters or digits>".
        for (std::size_t at = name.rfind(".tmp"); at != std::string::npos && at > 0;
             at = name.rfind(".tmp", at - 1)) {
            const std::string fileName = name.substr(0, at);
            long pid = 0;
            if (!IsTemporaryOf(name, fileName + ".tmp", pid))
                continue;
            std::error_code ignored;
            if (ofFile(fileName) && fs::is_regular_file(fs::symlink_status(it->path(), ignored)) &&
                pid != static_cast<long>(::getpid()) && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                fs::remove(it->path(), ignored);
            break;
        }
    }
}

} // namespace tessaran
