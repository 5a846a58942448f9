#pragma once
// Binary streams as the program's files store them: packed little-endian
// fields written one by one (4-byte integers, 8-byte reals, 1-byte Booleans
// and enumerations) and short strings at their full declared width.
// Reading past the end or a short-string length above its capacity raises
// EStreamError; nothing ever reads garbage.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaran {

class EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest table or user file the program reads.
inline constexpr std::int64_t MaxReadFileBytes = 64 * 1024 * 1024;
// The largest network file the program writes or reads. Its pictures alone
// can pass the table bound many times over (ten background pictures of
// 2000 x 2000 with their adjusted copies take 240 MB), so it has its own:
// what the file format's 4-byte counts and sizes can describe.
inline constexpr std::int64_t MaxNetworkFileBytes = std::int64_t{2048} * 1024 * 1024;
// The bound network files are held to, by the reader and by every writer
// alike, so that no save writes a file that cannot be opened again:
// MaxNetworkFileBytes, unless a test has set a smaller one to reach the bound
// without writing gigabytes.
std::int64_t NetworkFileByteLimit();
void SetNetworkFileByteLimit(std::int64_t bytes);

class TStream {
public:
    virtual ~TStream() = default;

    // Reads exactly count bytes or raises EStreamError.
    virtual void ReadBuffer(void *buffer, std::size_t count) = 0;
    virtual void WriteBuffer(const void *buffer, std::size_t count) = 0;
    virtual std::int64_t Position() const = 0;
    virtual void Seek(std::int64_t position) = 0;
    virtual std::int64_t Size() const = 0;
    std::int64_t Remaining() const { return Size() - Position(); }

    void WriteInt32(std::int32_t value);
    void WriteInt16(std::int16_t value);
    void WriteUInt32(std::uint32_t value);
    void WriteInt64(std::int64_t value);
    void WriteDouble(double value);
    void WriteSingle(float value);
    void WriteBool(bool value);
    void WriteByte(std::uint8_t value);
    void WriteBytes(const std::vector<std::uint8_t> &bytes);
    // A short string of `capacity` characters: one length byte then exactly
    // `capacity` bytes (code page 1252, zero-padded). Longer texts are cut.
    void WriteShortString(std::string_view utf8, int capacity);
    // A wide string as a 4-byte character count then UTF-16LE characters.
    void WriteWideString(std::string_view utf8);

    std::int32_t ReadInt32();
    std::int16_t ReadInt16();
    std::uint32_t ReadUInt32();
    std::int64_t ReadInt64();
    double ReadDouble();
    float ReadSingle();
    bool ReadBool();
    std::uint8_t ReadByte();
    std::vector<std::uint8_t> ReadBytes(std::size_t count);
    std::string ReadShortString(int capacity);
    // Reads a count-prefixed UTF-16LE string; the count is checked against
    // what is left of the stream before anything is allocated.
    std::string ReadWideString();
    // Reads an enumeration byte and checks it against its highest ordinal.
    template <typename Enum>
    Enum ReadEnum(int highest)
    {
        std::uint8_t value = ReadByte();
        if (value > highest)
            throw EStreamError("Stream read failed: enumeration value " + std::to_string(value) +
                               " out of range");
        return static_cast<Enum>(value);
    }
    template <typename Enum>
    void WriteEnum(Enum value)
    {
        WriteByte(static_cast<std::uint8_t>(value));
    }
    void Skip(std::int64_t count);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    void ReadBuffer(void *buffer, std::size_t count) override;
    void WriteBuffer(const void *buffer, std::size_t count) override;
    std::int64_t Position() const override { return position_; }
    void Seek(std::int64_t position) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }

    const std::vector<std::uint8_t> &Bytes() const { return bytes_; }
    // Room for size bytes, so that writing up to them never moves the data.
    void Reserve(std::size_t size) { bytes_.reserve(size); }
    // The bytes handed over without a copy; the stream is left empty.
    std::vector<std::uint8_t> TakeBytes()
    {
        position_ = 0;
        return std::exchange(bytes_, {});
    }
    void Clear()
    {
        bytes_.clear();
        position_ = 0;
    }
    void LoadFromFile(const std::string &path, std::int64_t maxBytes = MaxReadFileBytes);
    // Writes the whole stream to path atomically (see SaveFileAtomically).
    void SaveToFile(const std::string &path) const;

private:
    std::vector<std::uint8_t> bytes_;
    std::int64_t position_ = 0;
};

// A stream that keeps only the count of bytes written to it: what a save
// will take, learnt before its bytes are kept.
class TByteCountStream : public TStream {
public:
    void ReadBuffer(void *, std::size_t) override { throw EStreamError("A byte count cannot be read."); }
    void WriteBuffer(const void *, std::size_t count) override { count_ += static_cast<std::int64_t>(count); }
    std::int64_t Position() const override { return count_; }
    void Seek(std::int64_t) override { throw EStreamError("A byte count cannot be sought in."); }
    std::int64_t Size() const override { return count_; }

private:
    std::int64_t count_ = 0;
};


// Raised for a path that names something other than a regular file (a pipe,
// a device, a folder) or a file beyond the size bound: refused at once,
// before anything waits for or reads its contents. The message says which.
class EFileRefused : public EStreamError {
public:
    EFileRefused(const std::string &path, std::string reason)
        : EStreamError("Cannot read " + path + ": " + reason), Reason(std::move(reason))
    {
    }
    // Why, without the path: "it is not a regular file."
    std::string Reason;
};

// Raised before a file is written whose size passes the bound its reader
// holds it to: written, it could never be opened again.
class EFileTooLarge : public EStreamError {
public:
    EFileTooLarge(std::int64_t bytes, std::int64_t limit);
    std::int64_t Bytes;
    std::int64_t Limit;
};
// Raises EFileTooLarge when a file of bytes bytes would pass limit.
void RefuseFileAboveLimit(std::int64_t bytes, std::int64_t limit);

// Raised when a file cannot be written because its disk (or the user's
// share of it) is full: the one failure the user can mend by making room.
class EDiskFull : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// Reads a whole table or user file: only a regular file (links followed) of
// at most maxBytes bytes, else EFileRefused; raises EStreamError when it
// cannot be read. Every loader of the program's tables and of files the user
// names reads through here. Without followLinks a symbolic link at path is
// refused as not a regular file, never read through.
std::vector<std::uint8_t> ReadWholeFile(const std::string &path, std::int64_t maxBytes = MaxReadFileBytes,
                                        bool followLinks = true);
// The same, as a text stream for the line readers of the tables.
std::istringstream ReadTextFile(const std::string &path, std::int64_t maxBytes = MaxReadFileBytes);
// Writes bytes to a temporary file in the target's folder and renames it over
// the target only once everything is written and synced, so a failed or
// killed save never destroys the previous file. A symbolic link is written
// through; the file keeps its permissions; temporaries that killed saves of
// the same file left behind are removed. Raises EStreamError on failure,
// EDiskFull when the disk has no room for the file.
void SaveFileAtomically(const std::string &path, const std::vector<std::uint8_t> &bytes);
// The same, except that a symbolic link at path is replaced by the file, not
// written through: for the files the program keeps in a folder of its own,
// where a link can only have been put by someone else.
void ReplaceFileAtomically(const std::string &path, const std::vector<std::uint8_t> &bytes);

// Creates a new file named prefix followed by six random letters and digits,
// never through a name or link that already exists, with mode less the
// umask; returns its open read-write descriptor and sets name. Raises
// EStreamError when no such file can be created.
int CreateExclusiveFile(const std::string &prefix, unsigned mode, std::string &name);
// The prefix of the temporaries this process's saves of a file create
// ("<file>.tmp<pid>."; a name too long for that keeps its beginning and a
// mark of the whole name in place of <file>), and the removal of those in
// folder that saves killed before they finished left behind (their process
// is gone).
std::string TemporaryPrefix(const std::string &fileName);
// A short mark of a name (FNV-1a), the same in every process and session,
// for names cut to fit a length.
std::uint32_t NameMark(const std::string &text);
void RemoveStaleTemporaries(const std::string &folder, const std::string &fileName);
// The same for every file in folder whose name ofFile accepts.
void RemoveStaleTemporariesIn(const std::string &folder, const std::function<bool(const std::string &)> &ofFile);

} // namespace tessaran
