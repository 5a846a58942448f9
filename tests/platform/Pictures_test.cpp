/*
 * Tests for the picture layer. BMP decoding is checked for each bit depth, header form and
 * run-length kind, along with BMP encoding and writing to a stream and the refusal of malformed
 * data. JPEG encoding, decoding and the marker-based data length are tested, as are bitmap
 * revisions, byte fingerprints and the picture shelf. Test BMP files are built byte by byte with
 * makeBmp, whose little-endian helpers fix the header offsets that the malformed cases patch: 10
 * pixel offset, 14 header size, 18 width, 22 height, 28 bit count, 30 compression and 46 colours
 * used. Each refusal test starts from a known picture and checks that a throwing load leaves it as
 * it was.
 */
#include "platform/Bitmap.h"
#include "platform/Bmp_Codec.h"
#include "platform/Fingerprint.h"
#include "platform/Jpeg_Image.h"
#include "platform/Picture_Shelf.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace tessaran {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes little-endian, low byte first: 0x1234 becomes 0x34, 0x12, as BMP headers store their
// fields.
void put16(Bytes &b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes &b, std::uint32_t v)
{
    // Four bytes, least significant first, so put32(b, 40) appends 40, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A BMP file with a 40-byte info header (or a 12-byte core header), an
// optional colour table or masks and the given pixel bytes.
Bytes makeBmp(int width, int height, int bitCount, std::uint32_t compression, const Bytes &table, const Bytes &bits,
              bool core = false)
{
    // The 12-byte core header holds only 16-bit width and height and has no compression field, so
    // the compression argument is ignored when core is set.
    Bytes info;
    if (core) {
        put32(info, 12);
        put16(info, static_cast<std::uint16_t>(width));
        put16(info, static_cast<std::uint16_t>(height));
        put16(info, 1);
        put16(info, static_cast<std::uint16_t>(bitCount));
    } else {
        put32(info, 40);
        // A negative height is cast to its two's complement, which marks top-down rows in the
        // file.
        put32(info, static_cast<std::uint32_t>(width));
        put32(info, static_cast<std::uint32_t>(height));
        put16(info, 1);
        put16(info, static_cast<std::uint16_t>(bitCount));
        put32(info, compression);
        // Image size is the pixel byte count; the four zeros after it are the resolutions, colours
        // used and colours important.
        put32(info, static_cast<std::uint32_t>(bits.size()));
        put32(info, 0);
        put32(info, 0);
        put32(info, 0);
        put32(info, 0);
    }
    Bytes out = {'B', 'M'};
    // Pixels start after the 14-byte file header, the info header and the table: with a 40-byte
    // header and no table that is 54.
    std::uint32_t offBits = static_cast<std::uint32_t>(14 + info.size() + table.size());
    put32(out, offBits + static_cast<std::uint32_t>(bits.size()));
    put32(out, 0);
    put32(out, offBits);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

// Colour table entries blue, green, red, reserved: red, green, blue, white.
const Bytes kTable4 = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};

// One 2 x 2 decoding case; Pixel(x, y) counts y from the top, whatever the row order in the file.
struct DecodeCase {
    const char *name;
    Bytes bmp;
    // Expected 2 x 2 pixels, top row first.
    TColor topLeft, topRight, bottomLeft, bottomRight;
};

TEST(Bmp, DecodesEveryCommonVariant)
{
    Bytes table2 = {0, 0, 0, 0, 255, 255, 255, 0}; // black, white
    Bytes table16 = kTable4;
    // Padded to 16 entries of 4 bytes for 4-bit data and, below, to 256 entries for 8-bit data.
    table16.resize(64, 0);
    Bytes table256 = kTable4;
    table256.resize(1024, 0);
    Bytes coreTable = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}; // three bytes each
    coreTable.resize(3 * 256, 0);
    // Worked 1-bit case: the first stored row 0x40 is 0100..., so the bottom row is index 0 then
    // 1, black then white; the top row 0x80 gives white then black. In 4-bit data the high nibble
    // is the left pixel. In 16-bit 5-5-5 data, 0x001F is full blue, 0x7C00 full red and 0x7FFF
    // white. Compression 3 takes red, green and blue masks from the table. In run-length 8, the
    // pairs 2,2 then 0,0 then 1,0 then 1,1 then 0,1 give a bottom row of two blues, end of line,
    // red, lime, end of bitmap. In the absolute run 0,3 the three indices are followed by a pad
    // byte, and only the first two fit the row.
    std::vector<DecodeCase> cases = {
        // Bottom-up rows padded to 4 bytes: the first stored row is the bottom one.
        {"1 bit", makeBmp(2, 2, 1, 0, table2, {0x40, 0, 0, 0, 0x80, 0, 0, 0}), clWhite, clBlack, clBlack, clWhite},
        {"4 bits", makeBmp(2, 2, 4, 0, table16, {0x23, 0, 0, 0, 0x01, 0, 0, 0}), clRed, clLime, clBlue, clWhite},
        {"8 bits", makeBmp(2, 2, 8, 0, table256, {2, 3, 0, 0, 0, 1, 0, 0}), clRed, clLime, clBlue, clWhite},
        {"8 bits, core header", makeBmp(2, 2, 8, 0, coreTable, {2, 3, 0, 0, 0, 1, 0, 0}, true), clRed, clLime,
         clBlue, clWhite},
        {"16 bits 5-5-5", makeBmp(2, 2, 16, 0, {}, {0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03}), clRed,
         clLime, clBlue, clWhite},
        {"16 bits 5-6-5 masks",
         makeBmp(2, 2, 16, 3, {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0},
                 {0x1F, 0x00, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07}),
         clRed, clLime, clBlue, clWhite},
        {"24 bits", makeBmp(2, 2, 24, 0, {}, {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}), clRed,
         clLime, clBlue, clWhite},
        {"top-down 24 bits", makeBmp(2, -2, 24, 0, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}),
         clRed, clLime, clBlue, clWhite},
        {"run-length 8", makeBmp(2, 2, 8, 1, table256, {2, 2, 0, 0, 1, 0, 1, 1, 0, 1}), clRed, clLime, clBlue,
         clBlue},
        {"run-length 4", makeBmp(2, 2, 4, 2, table16, {2, 0x01, 0, 0, 2, 0x23, 0, 1}), clBlue, clWhite, clRed,
         clLime},
        {"run-length 8, absolute run", makeBmp(2, 2, 8, 1, table256, {0, 3, 3, 2, 1, 0, 0, 0, 2, 2, 0, 1}), clBlue,
         clBlue, clWhite, clBlue},
    };
    // SCOPED_TRACE labels every failure inside the loop with the case name.
    for (const DecodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bmp = DecodeBmp(c.bmp);
        ASSERT_EQ(bmp.Width(), 2);
        ASSERT_EQ(bmp.Height(), 2);
        EXPECT_EQ(bmp.Pixel(0, 0), c.topLeft);
        EXPECT_EQ(bmp.Pixel(1, 0), c.topRight);
        EXPECT_EQ(bmp.Pixel(0, 1), c.bottomLeft);
        EXPECT_EQ(bmp.Pixel(1, 1), c.bottomRight);
    }
}

TEST(Bmp, ThirtyTwoBitDataStaysThirtyTwoBit)
{
    // 32-bit pixels are blue, green, red, fourth byte; the fourth byte (4) must survive in the
    // scan line and through an encode/decode round trip.
    TBitmap bmp = DecodeBmp(makeBmp(1, 1, 32, 0, {}, {1, 2, 3, 4}));
    EXPECT_EQ(bmp.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(bmp.Pixel(0, 0), RGB(3, 2, 1));
    EXPECT_EQ(bmp.ScanLine(0)[3], 4);
    TBitmap again = DecodeBmp(EncodeBmp(bmp));
    EXPECT_TRUE(SamePixels(bmp, again));
}

TEST(Bmp, WritesAndReadsBackOddWidths)
{
    TBitmap bmp(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            bmp.SetPixel(x, y, RGB(x * 40, y * 80, 7));
    Bytes data = EncodeBmp(bmp);
    // 54 header bytes plus three rows: 5 pixels x 3 bytes = 15, padded to 16; byte 28 is the bit
    // count.
    EXPECT_EQ(data.size(), 54u + 3 * 16); // rows of 15 bytes padded to 16
    EXPECT_EQ(data[28], 24);
    TBitmap back = DecodeBmp(data);
    EXPECT_TRUE(SamePixels(bmp, back));
}

// The file written to a stream as it is made is the file EncodeBmp makes,
// for odd widths (padded rows) and both pixel formats.
TEST(Bmp, WrittenToAStreamAsEncoded)
{
    // Width 1 pads 3 bytes to 4, width 5 pads 15 to 16 and width 8 (24 bytes) needs no padding in
    // 24-bit; 32-bit rows never pad.
    for (const TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit})
        for (const int width : {1, 5, 8}) {
            TBitmap bmp(width, 3, format);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x)
                    bmp.SetPixel(x, y, RGB(x * 40, y * 80, 7));
            TMemoryStream stream;
            WriteBmp(stream, bmp);
            EXPECT_EQ(stream.Bytes(), EncodeBmp(bmp)) << width;
            // EncodedBmpSize must predict the encoder's length without encoding.
            EXPECT_EQ(EncodedBmpSize(bmp), EncodeBmp(bmp).size()) << width;
        }
}

TEST(Bmp, LoadedBytesAreSavedUnchangedUntilAPixelChanges)
{
    // An 8-bit, indexed file: saved unchanged it keeps that form, while after any pixel change it
    // is written as 24-bit, so byte 28 becomes 24.
    Bytes original = makeBmp(2, 2, 8, 0, [] {
        Bytes t = kTable4;
        t.resize(1024);
        return t;
    }(), {2, 3, 0, 0, 0, 1, 0, 0});
    TBitmap bmp;
    bmp.LoadFromBytes(original);
    EXPECT_EQ(bmp.SaveToBytes(), original);
    bmp.SetPixel(0, 0, clBlack);
    Bytes changed = bmp.SaveToBytes();
    EXPECT_NE(changed, original);
    EXPECT_EQ(changed[28], 24);
}

TEST(Bmp, MalformedDataIsRefused)
{
    // A valid 2 x 2, 24-bit file of 54 + 16 bytes that every case below corrupts in one way.
    Bytes good = makeBmp(2, 2, 24, 0, {}, Bytes(16, 0));
    // Returns a copy of good with a 32-bit little-endian field replaced at the given offset; at()
    // throws if the offset runs past the data.
    auto with32 = [&](std::size_t at, std::uint32_t v) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i)
            b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
        return b;
    };
    struct Case {
        const char *name;
        Bytes data;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"not BM", Bytes(good.begin() + 2, good.end())},
        {"pixels cut off", Bytes(good.begin(), good.end() - 1)},
        {"header cut off", Bytes(good.begin(), good.begin() + 30)},
        {"zero width", with32(18, 0)},
        {"negative width", with32(18, 0xFFFFFFFF)},
        {"oversized", [&] {
             // Width and height both 200000, a picture too large to accept.
             Bytes b = with32(18, 200000);
             for (int i = 0; i < 4; ++i)
                 b[22 + i] = static_cast<std::uint8_t>(200000 >> (8 * i));
             return b;
         }()},
        {"bit count 7", [&] {
             Bytes b = good;
             b[28] = 7;
             return b;
         }()},
        {"unknown header size", with32(14, 20)},
        {"pixel offset outside", with32(10, 5000)},
        {"run-length 24 bits", with32(30, 1)},
        {"run-length without end", makeBmp(2, 2, 8, 1, Bytes(1024, 0), {2, 1, 2, 1})},
        {"colour table too large", [&] {
             Bytes b = makeBmp(2, 2, 8, 0, Bytes(1024, 0), Bytes(8, 0));
             for (int i = 0; i < 4; ++i)
                 b[46 + i] = static_cast<std::uint8_t>(100000 >> (8 * i));
             return b;
         }()},
    };
    for (const Case &c : cases) {
        // Starting from a known 1 x 1 red picture lets the checks below see that a refused load
        // changed nothing.
        TBitmap bmp(1, 1);
        bmp.SetPixel(0, 0, clRed);
        EXPECT_THROW(bmp.LoadFromBytes(c.data), EInvalidGraphic) << c.name;
        EXPECT_EQ(bmp.Width(), 1) << c.name << ": a refused load leaves the bitmap as it was";
        EXPECT_EQ(bmp.Pixel(0, 0), clRed) << c.name;
    }
}

// Maps x from 0..w-1 onto 0..255 and y likewise, with blue fixed at 128; w and h must be at least
// 2, or the division is by zero. For w = 32, x = 1 gives 7 and x = 31 gives 255.
TBitmap gradientBitmap(int w, int h)
{
    TBitmap bmp(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bmp.SetPixel(x, y, RGB(x * 255 / (w - 1), y * 255 / (h - 1), 128));
    return bmp;
}

TEST(Jpeg, EncodesAtTheQualityAndDecodesClose)
{
    TBitmap bmp = gradientBitmap(32, 16);
    TJPEGImage jpeg;
    jpeg.CompressionQuality = 95;
    jpeg.Assign(bmp);
    const Bytes &data = jpeg.SaveToBytes();
    ASSERT_GE(data.size(), 4u);
    // Every JPEG stream begins with the start-of-image marker 0xFF 0xD8.
    EXPECT_EQ(data[0], 0xFF);
    EXPECT_EQ(data[1], 0xD8);
    EXPECT_FALSE(jpeg.Grayscale);
    EXPECT_EQ(jpeg.Width(), 32);
    EXPECT_EQ(jpeg.Height(), 16);
    int worst = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            TColor a = bmp.Pixel(x, y), b = jpeg.Bitmap().Pixel(x, y);
            // The largest difference in any channel of any pixel between the source and the
            // decoded JPEG bitmap.
            worst = std::max({worst, std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                              std::abs(GetBValue(a) - GetBValue(b))});
        }
    EXPECT_LE(worst, 12);

    TJPEGImage low;
    low.CompressionQuality = 10;
    low.Assign(bmp);
    // Quality 10 must produce fewer bytes than quality 95 for the same picture.
    EXPECT_LT(low.SaveToBytes().size(), data.size());
}

// The length of JPEG data is found from its markers: bytes after the end
// marker are not part of it, and data without an end has no length.
TEST(Jpeg, DataLengthEndsAtTheEndMarker)
{
    for (bool grey : {false, true}) {
        const Bytes data = EncodeJpeg(gradientBitmap(40, 24), 90, grey);
        ASSERT_GT(data.size(), 100u);
        EXPECT_EQ(JpegDataLength(data), data.size()) << grey;
        Bytes longer = data;
        // A second end marker and more bytes are appended; the length must still stop at the
        // first, real end.
        longer.insert(longer.end(), {0xFF, 0xD9, 'x', 0x00});
        EXPECT_EQ(JpegDataLength(longer), data.size()) << grey;
        // Cutting 1, 2, half or all but one byte from the end leaves no end marker, so the length
        // is 0.
        for (std::size_t cut : {std::size_t{1}, std::size_t{2}, data.size() / 2, data.size() - 1})
            EXPECT_EQ(JpegDataLength(Bytes(data.begin(), data.end() - static_cast<std::ptrdiff_t>(cut))), 0u)
                << grey << " " << cut;
    }
    EXPECT_EQ(JpegDataLength(Bytes{}), 0u);
    EXPECT_EQ(JpegDataLength(Bytes{'B', 'M', 0, 0, 0}), 0u);
}

TEST(Jpeg, LoadedBytesRoundTripExactlyAndGreyIsDetected)
{
    TJPEGImage grey;
    grey.Grayscale = true;
    grey.Assign(gradientBitmap(8, 8));
    Bytes bytes = grey.SaveToBytes();

    TJPEGImage loaded;
    loaded.LoadFromBytes(bytes);
    // Greyness comes from the loaded data itself, and the same bytes are saved back unchanged.
    EXPECT_TRUE(loaded.Grayscale);
    EXPECT_EQ(loaded.SaveToBytes(), bytes);
    TColor c = loaded.Bitmap().Pixel(3, 3);
    // A grey JPEG decodes to pixels with equal red, green and blue.
    EXPECT_EQ(GetRValue(c), GetGValue(c));
    EXPECT_EQ(GetGValue(c), GetBValue(c));

    TJPEGImage colour;
    colour.Assign(gradientBitmap(8, 8));
    TJPEGImage colourLoaded;
    colourLoaded.LoadFromBytes(colour.SaveToBytes());
    EXPECT_FALSE(colourLoaded.Grayscale);
}

TEST(Jpeg, TruncatedAndCorruptDataIsRefused)
{
    TJPEGImage source;
    source.Assign(gradientBitmap(64, 64));
    const Bytes &good = source.SaveToBytes();
    Bytes corrupt = good;
    // Bytes 20 to 199 become 0xFF, overwriting the headers and tables after the start marker.
    for (std::size_t i = 20; i < 200 && i < corrupt.size(); ++i)
        corrupt[i] = 0xFF;
    std::vector<std::pair<const char *, Bytes>> cases = {
        {"empty", {}},
        {"no start marker", Bytes(good.begin() + 2, good.end())},
        {"header only", Bytes(good.begin(), good.begin() + 30)},
        {"cut in the scan", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
        {"corrupt tables", corrupt},
    };
    for (auto &[name, data] : cases) {
        TJPEGImage jpeg;
        jpeg.Assign(gradientBitmap(4, 4));
        // The bytes saved before the failed load are the reference for "unchanged" below.
        Bytes before = jpeg.SaveToBytes();
        EXPECT_THROW(jpeg.LoadFromBytes(data), EInvalidGraphic) << name;
        EXPECT_EQ(jpeg.SaveToBytes(), before) << name << ": a refused load leaves the picture as it was";
    }
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// Whatever may change a bitmap's pixels gives it a revision no bitmap had;
// a copy shares its original's until either changes.
TEST(BitmapRevision, ChangesWithEveryChangeOfThePixels)
{
    TBitmap bitmap(4, 3);
    // Two fresh bitmaps start with different revisions, and both enter seen so that no later
    // revision may repeat them.
    std::vector<std::uint64_t> seen = {bitmap.Revision(), TBitmap(4, 3).Revision()};
    TBitmap copy = bitmap;
    EXPECT_EQ(copy.Revision(), bitmap.Revision());
    // Each step changes pixels in a different way, including a write through the non-const
    // ScanLine, resizing, changing the format and loading; each must yield a revision never seen
    // before.
    const std::function<void(TBitmap &)> changes[] = {
        [](TBitmap &b) { b.SetPixel(1, 1, clRed); },
        [](TBitmap &b) { b.Fill(clBlue); },
        [](TBitmap &b) { b.ScanLine(2)[0] = 9; },
        [](TBitmap &b) { b.SetSize(5, 3); },
        [](TBitmap &b) { b.SetPixelFormat(TPixelFormat::pf32bit); },
        [](TBitmap &b) { b.LoadFromBytes(EncodeBmp(TBitmap(2, 2))); },
    };
    for (const auto &change : changes) {
        change(bitmap);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), bitmap.Revision()), 0);
        seen.push_back(bitmap.Revision());
    }
    // The copy made before the changes keeps the first revision, so changing the original does not
    // touch the copy.
    EXPECT_EQ(copy.Revision(), seen[0]);
    // Reads through a const reference must not count as changes.
    const TBitmap &constant = bitmap;
    const std::uint64_t before = bitmap.Revision();
    (void)constant.ScanLine(0);
    (void)constant.Pixel(0, 0);
    EXPECT_EQ(bitmap.Revision(), before);
}

TEST(Fingerprint, SeesEveryByteAndNotHowTheyWereWritten)
{
    // 1001 bytes, an odd length, filled with a varying pattern (i * 31 + 7, wrapped to 8 bits).
    std::vector<std::uint8_t> bytes(1001);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    auto whole = [](const std::vector<std::uint8_t> &data) {
        TFingerprintStream stream;
        stream.WriteBuffer(data.data(), data.size());
        return stream.Fingerprint();
    };
    const TFingerprint first = whole(bytes);
    TFingerprintStream pieces;
    // Piece sizes run 1, 2, ..., 13, then 1 again, and the last piece is cut to what remains; the
    // result must match a single write.
    for (std::size_t at = 0, step = 1; at < bytes.size(); at += step, step = step % 13 + 1)
        pieces.WriteBuffer(bytes.data() + at, std::min(step, bytes.size() - at));
    EXPECT_EQ(pieces.Fingerprint(), first);
    // Flipping one bit at the first, middle or last byte must change the fingerprint.
    for (const std::size_t changed : {std::size_t{0}, std::size_t{500}, bytes.size() - 1}) {
        std::vector<std::uint8_t> other = bytes;
        other[changed] ^= 1;
        EXPECT_NE(whole(other), first) << changed;
    }
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    // A trailing zero byte, and then one byte fewer, must also change it, so the length counts.
    EXPECT_NE(whole(longer), first);
    bytes.pop_back();
    EXPECT_NE(whole(bytes), first);
}

// A picture is made ready once per revision and kept while the latest
// recording uses it; a failed recording lets nothing go.
TEST(PictureShelf, KeepsWhatTheLatestRecordingUses)
{
    TBitmap red(300, 300), blue(300, 300);
    red.Fill(clRed);
    blue.Fill(clBlue);
    // A 300 x 300 bitmap qualifies for the shelf and a 100 x 100 one does not.
    EXPECT_TRUE(TPictureShelf::Refers(red));
    EXPECT_FALSE(TPictureShelf::Refers(TBitmap(100, 100)));
    TPictureShelf shelf;
    shelf.BeginRecording();
    const std::uint64_t redKey = shelf.Keep(red);
    const TBitmap *ready = shelf.Find(redKey).get();
    ASSERT_NE(ready, nullptr);
    // The prepared copy is 4 bytes per pixel, blue, green, red, alpha: at pixel (9, 7) byte 2 is
    // red and byte 3 is full alpha.
    EXPECT_EQ(ready->BytesPerPixel(), 4);
    EXPECT_EQ(ready->ScanLine(7)[4 * 9 + 2], 255); // red
    EXPECT_EQ(ready->ScanLine(7)[4 * 9 + 3], 255); // opaque
    // Keeping the same, unchanged bitmap again returns the same key and the same prepared object.
    EXPECT_EQ(shelf.Keep(red), redKey);
    EXPECT_EQ(shelf.Find(redKey).get(), ready);
    shelf.EndRecording();

    shelf.BeginRecording();
    const std::uint64_t blueKey = shelf.Keep(blue); // a recording that fails: no end
    // A new BeginRecording with no EndRecording before it abandons the earlier recording; red,
    // from the finished one, is still held, hence two entries.
    shelf.BeginRecording();
    shelf.Keep(blue);
    EXPECT_EQ(shelf.Count(), 2U);
    shelf.EndRecording();
    // Ending this recording drops red, which it did not use, and keeps blue.
    EXPECT_EQ(shelf.Find(redKey), nullptr);
    EXPECT_NE(shelf.Find(blueKey), nullptr);
    red.SetPixel(0, 0, clBlack);
    // Once red's pixels change, its revision no longer equals the key it was kept under.
    EXPECT_NE(red.Revision(), redKey);
}

} // namespace
} // namespace tessaran
