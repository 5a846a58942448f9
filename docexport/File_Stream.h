#pragma once
// A stream on a new output file, as the engines write their output files.
// The data goes to a temporary beside the file; only Close puts it under the
// file's name, so a document that never completes leaves no file and an
// earlier file of that name stays as it was.

#include <cstdio>
#include <string>

#include "platform/Stream.h"

namespace tessaran {

class TdeFileStream : public TStream {
public:
    // Raises EStreamError when the file cannot be created.
    explicit TdeFileStream(const std::string &fileName);
    // Without Close, removes what was written.
    ~TdeFileStream() override;
    TdeFileStream(const TdeFileStream &) = delete;
    TdeFileStream &operator=(const TdeFileStream &) = delete;

    void ReadBuffer(void *buffer, std::size_t count) override;
    void WriteBuffer(const void *buffer, std::size_t count) override;
    std::int64_t Position() const override;
    void Seek(std::int64_t position) override;
    std::int64_t Size() const override;
    // Flushes, syncs and closes, then gives the data the file's name; raises
    // EStreamError (and removes the data) when it cannot be written.
    void Close();
    const std::string &FileName() const { return FFileName; }

private:
    void Abandon();

    std::FILE *FFile = nullptr;
    std::string FFileName;
    std::string FTemporaryName;
};

} // namespace tessaran
