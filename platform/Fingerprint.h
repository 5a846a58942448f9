#pragma once
// A 128-bit fingerprint of bytes, kept as they are written: a network or a
// picture is told apart from its earlier self without a copy of it. Not
// cryptographic; made to catch changes, fast enough for pictures.

#include "platform/Bitmap.h"
#include "platform/Stream.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessaran {

using TFingerprint = std::array<std::uint64_t, 2>;

// A stream that keeps nothing of what is written to it but its fingerprint.
class TFingerprintStream : public TStream {
public:
    void ReadBuffer(void *buffer, std::size_t count) override;
    void WriteBuffer(const void *buffer, std::size_t count) override;
    std::int64_t Position() const override { return static_cast<std::int64_t>(length_); }
    void Seek(std::int64_t position) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(length_); }

    // Stands for a picture's pixels by their revision (TBitmap::Revision),
    // which changes whenever they may: a network's pictures are then told
    // apart without their pixels being encoded or read.
    void WritePicture(const TBitmap &picture);

    // The fingerprint of everything written so far.
    TFingerprint Fingerprint() const;

private:
    void mix(std::uint64_t word);

    std::uint64_t a_ = 0x6a09e667f3bcc908ULL, b_ = 0xbb67ae8584caa73bULL;
    std::uint8_t pending_[8] = {};
    std::size_t pendingCount_ = 0;
    std::uint64_t length_ = 0;
};

} // namespace tessaran
