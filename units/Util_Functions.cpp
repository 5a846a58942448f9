/*
 * Turns colours into gradient vertices and fills vertical gradients, stores pictures in streams as
 * length-prefixed blobs, lightens colours, grey-scales 24-bit bitmaps and compares strings by
 * character code. Every blob reader goes through readBlob, which checks the length before reading.
 * A fingerprint stream is handed the bitmap itself rather than its bytes.
 */
#include "units/Util_Functions.h"

#include "platform/Bmp_Codec.h"
#include "platform/Codepage1252.h"
#include "platform/Fingerprint.h"
#include "platform/Pascal.h"

#include <algorithm>
#include <stdexcept>

namespace tessaran {

void ColorToTriVertex(TColor Color, std::uint16_t &Red, std::uint16_t &Green, std::uint16_t &Blue)
{
    TColor rgb = ColorToRGB(Color);
    // Shifting left by 8 puts the byte in the high half of the 16-bit vertex value: 255 becomes
    // 65280.
    Red = static_cast<std::uint16_t>(GetRValue(rgb) << 8);
    Green = static_cast<std::uint16_t>(GetGValue(rgb) << 8);
    Blue = static_cast<std::uint16_t>(GetBValue(rgb) << 8);
}

void FillGradientRect(TCanvas &Canvas, const TRect &Rect, TColor TopColor, TColor BottomColor)
{
    std::uint16_t r1, g1, b1, r2, g2, b2;
    ColorToTriVertex(TopColor, r1, g1, b1);
    ColorToTriVertex(BottomColor, r2, g2, b2);
    // The vertex values are shifted back down by 8, so each channel reaches the canvas as the byte
    // it started as.
    Canvas.GradientFillVertical(Rect, RGB(r1 >> 8, g1 >> 8, b1 >> 8), RGB(r2 >> 8, g2 >> 8, b2 >> 8));
}

void WriteBitmapToStream(TStream &Stream, const TBitmap &Bitmap)
{
    // A fingerprint tells pictures apart by their revisions, unencoded.
    if (auto *fingerprint = dynamic_cast<TFingerprintStream *>(&Stream)) {
        fingerprint->WritePicture(Bitmap);
        return;
    }
    // As TBitmap::SaveToBytes makes it, without a copy of the whole file.
    if (Bitmap.Empty()) {
        // An empty bitmap is a length of 0 with no bytes after it.
        Stream.WriteInt32(0);
    } else if (!Bitmap.OriginalBytes().empty()) {
        // A bitmap that still has the bytes it was loaded from writes them unchanged.
        Stream.WriteInt32(static_cast<std::int32_t>(Bitmap.OriginalBytes().size()));
        Stream.WriteBytes(Bitmap.OriginalBytes());
    } else {
        // Otherwise the BMP is encoded afresh, with its size computed first so the length prefix
        // comes before the bytes.
        Stream.WriteInt32(static_cast<std::int32_t>(EncodedBmpSize(Bitmap)));
        WriteBmp(Stream, Bitmap);
    }
}

namespace {
std::vector<std::uint8_t> readBlob(TStream &Stream)
{
    std::int32_t length = Stream.ReadInt32();
    // A negative length, or one larger than what is left in the stream, raises before ReadBytes is
    // called.
    if (length < 0 || length > Stream.Remaining())
        throw EStreamError("Stream read failed: picture of " + std::to_string(length) +
                           " bytes runs past the end of the stream");
    return Stream.ReadBytes(static_cast<std::size_t>(length));
}
} // namespace

std::vector<std::uint8_t> ReadPictureBlob(TStream &Stream) { return readBlob(Stream); }

void BitmapFromPictureBlob(const std::vector<std::uint8_t> &Blob, TBitmap &Bitmap)
{
    // An empty blob gives a default bitmap, and LoadFromBytes is never called with no bytes.
    if (Blob.empty()) {
        Bitmap = TBitmap();
        return;
    }
    Bitmap.LoadFromBytes(Blob);
}

void ReadBitmapFromStream(TStream &Stream, TBitmap &Bitmap) { BitmapFromPictureBlob(readBlob(Stream), Bitmap); }

void WriteJpegToStream(TStream &Stream, const TJPEGImage &Jpeg)
{
    const std::vector<std::uint8_t> &data = Jpeg.SaveToBytes();
    Stream.WriteInt32(static_cast<std::int32_t>(data.size()));
    Stream.WriteBytes(data);
}

void ReadJpegFromStream(TStream &Stream, TJPEGImage &Jpeg)
{
    std::vector<std::uint8_t> data = readBlob(Stream);
    if (data.empty()) {
        Jpeg.Clear();
        return;
    }
    Jpeg.LoadFromBytes(data);
}

TColor LightenColor(TColor Color)
{
    // A channel of 100 becomes 202; a channel of 150 would become 252 but is capped at 224.
    auto lighten = [](int byte) { return std::min(byte + 102, 224); };
    return RGB(lighten(GetRValue(Color)), lighten(GetGValue(Color)), lighten(GetBValue(Color)));
}

std::uint8_t GrayOfPixel(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue, std::uint8_t Method)
{
    switch (Method) {
    case 0:
        // The sum is computed as int, so three channels of 255 give 765 / 3 = 255 without
        // overflow.
        return static_cast<std::uint8_t>((Red + Green + Blue) / 3);
    case 1:
        return static_cast<std::uint8_t>((std::max({Red, Green, Blue}) + std::min({Red, Green, Blue})) / 2);
    case 2:
        // The weights add up to 1.0, so white (255, 255, 255) rounds back to 255.
        return static_cast<std::uint8_t>(Round(0.2989L * Red + 0.587L * Green + 0.1141L * Blue));
    default:
        throw std::runtime_error("Unknown Color2Grayscale value");
    }
}

void ConvertBitmapToGrayscale(TBitmap &Bitmap, std::uint8_t Method)
{
    if (Bitmap.PixelFormat() != TPixelFormat::pf24bit)
        throw std::runtime_error("Not implemented. PixelFormat has to be \"pf24bit\"");
    for (int y = 0; y < Bitmap.Height(); ++y) {
        std::uint8_t *line = Bitmap.ScanLine(y);
        for (int x = 0; x < Bitmap.Width(); ++x) {
            std::uint8_t *p = line + 3 * static_cast<std::size_t>(x);
            // Each pixel is three bytes taken as blue, green, red, so p[2] is passed as the red
            // channel.
            std::uint8_t grey = GrayOfPixel(p[2], p[1], p[0], Method);
            p[0] = p[1] = p[2] = grey;
        }
    }
}

int CompareListStrings(const std::vector<std::string> &List, int Index1, int Index2)
{
    // at() throws std::out_of_range for an index outside the list, and a negative index converts
    // to a huge size_t and throws too.
    std::u16string a = Utf8ToUtf16(List.at(static_cast<std::size_t>(Index1)));
    std::u16string b = Utf8ToUtf16(List.at(static_cast<std::size_t>(Index2)));
    int c = a.compare(b);
    // compare may return any negative or positive value, and the result is narrowed here to -1, 0
    // or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace tessaran
