/*
 * Keeps a running 128-bit hash of everything written through the stream interface, without storing
 * the data. WriteBuffer feeds whole 8-byte words, in host byte order, into two mixing lanes and
 * holds up to 7 leftover bytes in pending_ for the next call, so the same bytes split differently
 * across calls give the same result. Fingerprint works on a copy, so writing can go on afterwards;
 * reading and seeking throw.
 */
#include "platform/Fingerprint.h"

#include <algorithm>
#include <cstring>

namespace tessaran {

namespace {

// by must lie between 1 and 63; the callers pass 31 and 27.
std::uint64_t rotate(std::uint64_t v, int by) { return (v << by) | (v >> (64 - by)); }

std::uint64_t finish(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}

} // namespace

void TFingerprintStream::ReadBuffer(void *, std::size_t) { throw EStreamError("A fingerprint cannot be read."); }

void TFingerprintStream::Seek(std::int64_t) { throw EStreamError("A fingerprint cannot be sought in."); }

// Two lanes mixed differently: a change must fool both.
void TFingerprintStream::mix(std::uint64_t word)
{
    a_ = rotate(a_ ^ (word * 0x87c37b91114253d5ULL), 31) * 0x4cf5ad432745937fULL;
    b_ = (rotate(b_ + word, 27) ^ a_) * 0x9e3779b97f4a7c15ULL + 0x52dce729;
}

void TFingerprintStream::WriteBuffer(const void *buffer, std::size_t count)
{
    const auto *bytes = static_cast<const std::uint8_t *>(buffer);
    length_ += count;
    if (pendingCount_ > 0) {
        // A partial word is topped up first: 3 bytes held and 5 written make one full word, mixed
        // exactly as if all 8 had come in one call.
        const std::size_t taken = std::min(count, sizeof pending_ - pendingCount_);
        std::memcpy(pending_ + pendingCount_, bytes, taken);
        pendingCount_ += taken;
        bytes += taken;
        count -= taken;
        if (pendingCount_ < sizeof pending_)
            return;
        std::uint64_t word = 0;
        std::memcpy(&word, pending_, sizeof word);
        mix(word);
        pendingCount_ = 0;
    }
    for (; count >= 8; bytes += 8, count -= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, sizeof word);
        mix(word);
    }
    std::memcpy(pending_, bytes, count);
    pendingCount_ = count;
}

void TFingerprintStream::WritePicture(const TBitmap &picture)
{
    // Five 64-bit words, 40 bytes, led by a fixed tag; only Revision changes when the pixels may
    // have.
    const std::uint64_t fields[] = {0x5049435455524531ULL, picture.Revision(),
                                    static_cast<std::uint64_t>(picture.Width()),
                                    static_cast<std::uint64_t>(picture.Height()),
                                    static_cast<std::uint64_t>(picture.BytesPerPixel())};
    WriteBuffer(fields, sizeof fields);
}

TFingerprint TFingerprintStream::Fingerprint() const
{
    TFingerprintStream last = *this;
    std::uint64_t tail = 0;
    // The leftover bytes are zero-padded and the length is mixed after them, so input ending in
    // zero bytes is told apart from shorter input.
    std::memcpy(&tail, pending_, pendingCount_);
    last.mix(tail);
    last.mix(length_);
    return {finish(last.a_), finish(last.b_)};
}

} // namespace tessaran
