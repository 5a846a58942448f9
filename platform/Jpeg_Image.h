#pragma once
// JPEG pictures through libjpeg. A picture loaded from JPEG data keeps those
// bytes and saves them unchanged; only a picture assigned from a bitmap is
// encoded, at CompressionQuality, in grey when Grayscale is set. Pictures
// kept from files may be decoded only when their pixels are first asked for.

#include "platform/Bitmap.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessaran {

class TJPEGImage {
public:
    // The picture library's default settings.
    int CompressionQuality = 90;
    bool Grayscale = false;

    bool Empty() const { return bytes_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Decodes the data at once, so that malformed or truncated data is
    // refused here (EInvalidGraphic) and the picture stays as it was.
    // Grayscale tells whether the data holds one colour component.
    void LoadFromBytes(std::span<const std::uint8_t> jpeg);
    // Keeps the data and reads only its header (size and colour components),
    // so a picture stored in a file costs its bytes until it is shown. Data
    // whose header or markers are malformed is refused here (EInvalidGraphic);
    // data that still fails to decode when shown shows as an empty picture.
    void LoadFromBytesDeferred(std::span<const std::uint8_t> jpeg);
    const std::vector<std::uint8_t> &SaveToBytes() const { return bytes_; }
    void LoadFromFile(const std::string &path);
    void SaveToFile(const std::string &path) const;

    // Encodes a bitmap with the current quality and grey setting.
    void Assign(const TBitmap &bitmap);
    // The decoded pixels, 24 bits per pixel; a deferred picture is decoded here.
    const TBitmap &Bitmap() const;
    // Whether the pixels are held decoded (a deferred picture not yet shown is not).
    bool Decoded() const { return !pending_; }
    void Clear();

private:
    std::vector<std::uint8_t> bytes_;
    mutable TBitmap bitmap_;
    mutable bool pending_ = false;
    int width_ = 0;
    int height_ = 0;
};

TBitmap DecodeJpeg(std::span<const std::uint8_t> jpeg, bool *grayscale = nullptr);
// The pixel count (width times height) a JPEG header declares, read without
// decoding, so that a caller can refuse a picture before it is made; 0 when
// the data does not start with a readable header.
std::int64_t JpegDeclaredPixels(std::span<const std::uint8_t> jpeg);
// How many bytes the JPEG data at the start of the span takes, up to and
// including its end marker; 0 when its markers do not lead to an end
// (decoders stop at the end marker and never look at what follows).
std::size_t JpegDataLength(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> EncodeJpeg(const TBitmap &bitmap, int quality, bool grayscale);

} // namespace tessaran
