/*
 * Implements TBitmap's pixel storage as one byte vector of rows, alongside the BMP bytes the
 * bitmap was loaded from. Each change made through SetSize, SetPixelFormat or the writable
 * ScanLine (and so SetPixel and Fill) empties original_ and takes a new number from NewRevision.
 * SaveToBytes can therefore hand back the loaded bytes only while the pixels are untouched;
 * decoding and encoding go through Bmp_Codec.
 */
#include "platform/Bitmap.h"

#include "platform/Bmp_Codec.h"
#include "platform/Stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace tessaran {

namespace {

// Any format other than pf32bit becomes pf24bit, so format_ only ever holds one of those two and
// BytesPerPixel is 3 or 4.
TPixelFormat storedFormat(TPixelFormat format)
{
    return format == TPixelFormat::pf32bit ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
}

} // namespace

TBitmap::TBitmap(int width, int height, TPixelFormat format) : format_(storedFormat(format))
{
    SetSize(width, height);
}

void TBitmap::SetSize(int width, int height)
{
    // The product is taken in 64 bits, so that 70000 x 70000 cannot overflow int before it is
    // compared with MaxPixels.
    if (width < 0 || height < 0 || static_cast<std::int64_t>(width) * height > MaxPixels)
        throw EInvalidGraphic("Bitmap size " + std::to_string(width) + " x " + std::to_string(height) +
                              " is not valid");
    if (width == width_ && height == height_)
        return;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * BytesPerPixel(), 0);
    // Only the overlapping top-left area is copied: resizing 4x3 to 2x5 copies the first 2 pixels
    // of each of the 3 old rows and leaves rows 3 and 4 black.
    int copyWidth = std::min(width, width_) * BytesPerPixel();
    for (int y = 0; y < std::min(height, height_); ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width * BytesPerPixel(), ScanLine(y),
                    static_cast<std::size_t>(copyWidth));
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    original_.clear();
    revision_ = NewRevision();
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    format = storedFormat(format);
    if (format == format_)
        return;
    // Only the three colour bytes of each pixel are carried over, so going to 24 bits drops the
    // fourth byte and going to 32 bits leaves it 0.
    int from = BytesPerPixel();
    int to = format == TPixelFormat::pf32bit ? 4 : 3;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * height_ * to, 0);
    for (std::size_t i = 0, n = static_cast<std::size_t>(width_) * height_; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            pixels[i * to + k] = pixels_[i * from + k];
    pixels_ = std::move(pixels);
    format_ = format;
    original_.clear();
    revision_ = NewRevision();
}

std::uint64_t TBitmap::NewRevision()
{
    // One counter shared by all bitmaps and threads; it starts handing out numbers at 1.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

std::uint8_t *TBitmap::ScanLine(int y)
{
    // The caller may write through the returned pointer, so the loaded bytes are dropped and the
    // revision renewed before any write can happen.
    original_.clear();
    revision_ = NewRevision();
    return const_cast<std::uint8_t *>(static_cast<const TBitmap *>(this)->ScanLine(y));
}

const std::uint8_t *TBitmap::ScanLine(int y) const
{
    if (y < 0 || y >= height_)
        throw std::out_of_range("TBitmap: scan line " + std::to_string(y) + " outside 0.." +
                                std::to_string(height_ - 1));
    return pixels_.data() + static_cast<std::size_t>(y) * BytesPerLine();
}

TColor TBitmap::Pixel(int x, int y) const
{
    if (x < 0 || x >= width_ || y < 0 || y >= height_)
        return clBlack;
    const std::uint8_t *p = ScanLine(y) + static_cast<std::size_t>(x) * BytesPerPixel();
    return RGB(p[2], p[1], p[0]);
}

void TBitmap::SetPixel(int x, int y, TColor color)
{
    if (x < 0 || x >= width_ || y < 0 || y >= height_)
        return;
    std::uint8_t *p = ScanLine(y) + static_cast<std::size_t>(x) * BytesPerPixel();
    p[0] = GetBValue(color);
    p[1] = GetGValue(color);
    p[2] = GetRValue(color);
}

void TBitmap::Fill(TColor color)
{
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            SetPixel(x, y, color);
    original_.clear();
}

void TBitmap::LoadFromBytes(std::span<const std::uint8_t> bmp)
{
    // Decoding into a temporary means an exception from DecodeBmp leaves this bitmap unchanged;
    // the bytes are kept only after the assignment, which carries the decoded bitmap's empty
    // original_.
    TBitmap decoded = DecodeBmp(bmp);
    *this = std::move(decoded);
    original_.assign(bmp.begin(), bmp.end());
}

std::vector<std::uint8_t> TBitmap::SaveToBytes() const
{
    if (!original_.empty())
        return original_;
    return EncodeBmp(*this);
}

void TBitmap::LoadFromFile(const std::string &path)
{
    LoadFromBytes(ReadWholeFile(path));
}

void TBitmap::SaveToFile(const std::string &path) const
{
    SaveFileAtomically(path, SaveToBytes());
}

// Compares size, format and pixel bytes only; revision and original bytes take no part.
bool SamePixels(const TBitmap &a, const TBitmap &b)
{
    return a.width_ == b.width_ && a.height_ == b.height_ && a.format_ == b.format_ && a.pixels_ == b.pixels_;
}

} // namespace tessaran
