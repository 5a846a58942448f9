/*
 * Reads, writes and measures JPEG data with libjpeg for a TJPEGImage that keeps the file bytes
 * alongside a decoded bitmap. libjpeg errors are turned into EInvalidGraphic through an error
 * manager that jumps back with longjmp to the setjmp in each caller, and data that ends early is
 * noted as a warning and refused once libjpeg is done. readHeader reads only the markers before
 * the first scan. LoadFromBytesDeferred uses it with JpegDataLength to accept a picture without
 * decoding it, and Bitmap decodes it on first use.
 */
#include "platform/Jpeg_Image.h"

#include "platform/Stream.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jerror.h>
#include <jpeglib.h>

namespace tessaran {

namespace {

// pub must stay the first member: libjpeg hands back only the jpeg_error_mgr pointer, and the
// handlers cast it to the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

// libjpeg's error_exit must not return, so the formatted message is saved and control jumps to the
// caller's setjmp, which cleans up and throws.
void onError(j_common_ptr info)
{
    auto *err = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Negative levels are warnings. JWRN_JPEG_EOF is the one raised when the source runs out, and
// every other message is ignored.
void onMessage(j_common_ptr info, int level)
{
    auto *err = reinterpret_cast<ErrorManager *>(info->err);
    // Data that ends before the image does is refused, not filled with grey.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        err->truncated = true;
}

// Must run before jpeg_create_*, which already reports through info.err.
void initErrors(ErrorManager &err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.emit_message = onMessage;
    err.message[0] = 0;
    err.truncated = false;
}

struct JpegHeader {
    int Width = 0;
    int Height = 0;
    bool Grey = false;
};

// Reads the markers up to the first scan: size and components. Raises
// EInvalidGraphic for data that is not a JPEG header.
JpegHeader readHeader(std::span<const std::uint8_t> jpeg)
{
    // Data not starting with the FF D8 start-of-image marker is refused before libjpeg sees it.
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        throw EInvalidGraphic("JPEG image is not valid: it does not start with a start-of-image marker");
    jpeg_decompress_struct info{};
    ErrorManager err{};
    initErrors(err);
    info.err = &err.pub;
    // A nonzero return means onError jumped back from inside a libjpeg call below.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        throw EInvalidGraphic(std::string("JPEG image is not valid: ") + err.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    JpegHeader header;
    header.Width = static_cast<int>(info.image_width);
    header.Height = static_cast<int>(info.image_height);
    header.Grey = info.num_components == 1;
    // A header that ran past the end of the data is still read in full, then refused here.
    const bool truncated = err.truncated;
    jpeg_destroy_decompress(&info);
    if (truncated)
        throw EInvalidGraphic("JPEG image is not valid: the data ends before the image does");
    return header;
}

} // namespace

// Width times height in 64 bits, since 65535 × 65535 does not fit an int. Zero covers both invalid
// data and an empty picture.
std::int64_t JpegDeclaredPixels(std::span<const std::uint8_t> jpeg)
{
    try {
        const JpegHeader header = readHeader(jpeg);
        return static_cast<std::int64_t>(header.Width) * header.Height;
    } catch (const EInvalidGraphic &) {
        return 0;
    }
}

// The result holds three bytes per pixel in blue, green, red order. grayscale may be null.
TBitmap DecodeJpeg(std::span<const std::uint8_t> jpeg, bool *grayscale)
{
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        throw EInvalidGraphic("JPEG image is not valid: it does not start with a start-of-image marker");
    jpeg_decompress_struct info{};
    ErrorManager err{};
    initErrors(err);
    info.err = &err.pub;
    // Everything that must survive a jump back is declared before setjmp.
    TBitmap *volatile result = nullptr;
    std::vector<std::uint8_t> *volatile row = nullptr;
    if (setjmp(err.jump)) {
        delete result;
        delete row;
        jpeg_destroy_decompress(&info);
        throw EInvalidGraphic(std::string("JPEG image is not valid: ") + err.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    // Checked before jpeg_start_decompress and before the bitmap is allocated, so an oversized
    // header allocates nothing.
    if (static_cast<std::int64_t>(info.image_width) * info.image_height > TBitmap::MaxPixels) {
        jpeg_destroy_decompress(&info);
        throw EInvalidGraphic("JPEG image is not valid: the picture is too large");
    }
    // YCCK is asked for as CMYK output, and libjpeg converts it, so both share one branch below.
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    bool grey = info.num_components == 1;
    info.out_color_space = cmyk ? JCS_CMYK : (grey ? JCS_GRAYSCALE : JCS_RGB);
    jpeg_start_decompress(&info);
    result = new TBitmap(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    row = new std::vector<std::uint8_t>(static_cast<std::size_t>(info.output_width) * info.output_components);
    while (info.output_scanline < info.output_height) {
        int y = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {row->data()};
        jpeg_read_scanlines(&info, rows, 1);
        std::uint8_t *dst = result->ScanLine(y);
        const std::uint8_t *src = row->data();
        for (std::size_t x = 0; x < info.output_width; ++x) {
            std::uint8_t r, g, b;
            if (grey) {
                r = g = b = src[x];
            } else if (cmyk) {
                // Stored inverted, as the usual writers of CMYK JPEG do.
                const std::uint8_t *p = src + 4 * x;
                // Each inverted channel is scaled by the inverted K. For example, p[0]=200 and
                // p[3]=128 give 200*128/255 = 100.
                r = static_cast<std::uint8_t>(p[0] * p[3] / 255);
                g = static_cast<std::uint8_t>(p[1] * p[3] / 255);
                b = static_cast<std::uint8_t>(p[2] * p[3] / 255);
            } else {
                r = src[3 * x];
                g = src[3 * x + 1];
                b = src[3 * x + 2];
            }
            dst[3 * x] = b;
            dst[3 * x + 1] = g;
            dst[3 * x + 2] = r;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    delete row;
    TBitmap out = std::move(*result);
    delete result;
    // Truncation is only known after every scanline was read, so the finished bitmap is discarded
    // here.
    if (err.truncated)
        throw EInvalidGraphic("JPEG image is not valid: the data ends before the image does");
    if (grayscale)
        *grayscale = grey;
    return out;
}

// Source pixels are read as blue, green, red at the bitmap's own bytes per pixel. Quality is
// clamped to 1..100.
std::vector<std::uint8_t> EncodeJpeg(const TBitmap &bitmap, int quality, bool grayscale)
{
    if (bitmap.Empty())
        throw EInvalidGraphic("JPEG image cannot be written: the bitmap is empty");
    jpeg_compress_struct info{};
    ErrorManager err{};
    initErrors(err);
    info.err = &err.pub;
    unsigned char *volatile buffer = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> *volatile row = nullptr;
    if (setjmp(err.jump)) {
        delete row;
        jpeg_destroy_compress(&info);
        std::free(buffer);
        throw EInvalidGraphic(std::string("JPEG image cannot be written: ") + err.message);
    }
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    // libjpeg allocates and grows out itself, and it is released with std::free after the bytes
    // are copied.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(bitmap.Width());
    info.image_height = static_cast<JDIMENSION>(bitmap.Height());
    info.input_components = grayscale ? 1 : 3;
    info.in_color_space = grayscale ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults depends on in_color_space, so that field must be set first.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    row = new std::vector<std::uint8_t>(static_cast<std::size_t>(bitmap.Width()) * info.input_components);
    int bpp = bitmap.BytesPerPixel();
    while (info.next_scanline < info.image_height) {
        const std::uint8_t *src = bitmap.ScanLine(static_cast<int>(info.next_scanline));
        for (int x = 0; x < bitmap.Width(); ++x) {
            const std::uint8_t *p = src + static_cast<std::size_t>(x) * bpp;
            // Luma weights 299/587/114 with +500 to round. Pure red (R=255, G=B=0) gives
            // (76245+500)/1000 = 76.
            if (grayscale) {
                (*row)[static_cast<std::size_t>(x)] =
                    static_cast<std::uint8_t>((p[2] * 299 + p[1] * 587 + p[0] * 114 + 500) / 1000);
            } else {
                (*row)[3 * static_cast<std::size_t>(x)] = p[2];
                (*row)[3 * static_cast<std::size_t>(x) + 1] = p[1];
                (*row)[3 * static_cast<std::size_t>(x) + 2] = p[0];
            }
        }
        JSAMPROW rows[1] = {row->data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    buffer = out;
    std::vector<std::uint8_t> result(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    delete row;
    return result;
}

// Walks the markers from SOI and returns the offset just past the EOI marker, which is the JPEG's
// length without trailing bytes. It returns 0 when the structure breaks or no EOI appears.
std::size_t JpegDataLength(std::span<const std::uint8_t> data)
{
    const std::size_t size = data.size();
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return 0;
    // TEM (0x01) and the restart markers RST0..RST7 carry no length field.
    const auto standalone = [](std::uint8_t marker) {
        return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
    };
    std::size_t i = 2;
    while (i + 1 < size) {
        if (data[i] != 0xFF)
            return 0;
        const std::uint8_t marker = data[i + 1];
        if (marker == 0xFF) { // fill byte before a marker
            ++i;
            continue;
        }
        i += 2;
        if (marker == 0xD9)
            return i;
        if (standalone(marker))
            continue;
        if (i + 2 > size)
            return 0;
        // The big-endian length counts its own two bytes. FF E0 00 10 skips 16 bytes starting at
        // the 00, so a length below 2 is invalid.
        const std::size_t length = static_cast<std::size_t>(data[i]) << 8 | data[i + 1];
        if (length < 2 || length > size - i)
            return 0;
        i += length;
        // Only SOS (0xDA) is followed by entropy-coded data.
        if (marker != 0xDA)
            continue;
        // Entropy-coded data runs to the next marker that is neither a
        // stuffed zero nor a restart.
        while (i + 1 < size) {
            if (data[i] == 0xFF && data[i + 1] != 0x00 && data[i + 1] != 0xFF && !standalone(data[i + 1]))
                break;
            // A stuffed FF 00 or a restart skips two bytes. FF FF moves one, so the second FF is
            // examined again as a possible marker start.
            i += data[i] == 0xFF && data[i + 1] != 0xFF ? 2 : 1;
        }
    }
    // The data ran out before an EOI marker.
    return 0;
}

// The decode runs before any member changes, so a throw leaves the image as it was.
void TJPEGImage::LoadFromBytes(std::span<const std::uint8_t> jpeg)
{
    bool grey = false;
    TBitmap decoded = DecodeJpeg(jpeg, &grey);
    bitmap_ = std::move(decoded);
    bytes_.assign(jpeg.begin(), jpeg.end());
    pending_ = false;
    width_ = bitmap_.Width();
    height_ = bitmap_.Height();
    Grayscale = grey;
}

// The header, the size cap and the marker structure are checked, but not the entropy-coded data.
// That waits until Bitmap asks for pixels.
void TJPEGImage::LoadFromBytesDeferred(std::span<const std::uint8_t> jpeg)
{
    const JpegHeader header = readHeader(jpeg);
    if (static_cast<std::int64_t>(header.Width) * header.Height > TBitmap::MaxPixels)
        throw EInvalidGraphic("JPEG image is not valid: the picture is too large");
    // The markers must lead to an end, as a whole picture's do.
    if (JpegDataLength(jpeg) == 0)
        throw EInvalidGraphic("JPEG image is not valid: its markers do not lead to an end of image");
    bytes_.assign(jpeg.begin(), jpeg.end());
    bitmap_ = TBitmap();
    pending_ = true;
    width_ = header.Width;
    height_ = header.Height;
    Grayscale = header.Grey;
}

// pending_ is cleared before decoding, so a failed decode is not retried on later calls. width_
// and height_ keep the header's values even when the bitmap comes out empty.
const TBitmap &TJPEGImage::Bitmap() const
{
    if (pending_) {
        pending_ = false;
        try {
            bitmap_ = DecodeJpeg(bytes_);
        } catch (const EInvalidGraphic &) {
            // Damaged past its header: nothing is shown, the bytes are kept.
            bitmap_ = TBitmap();
        }
    }
    return bitmap_;
}

void TJPEGImage::LoadFromFile(const std::string &path)
{
    LoadFromBytes(ReadWholeFile(path));
}

// Writes the kept bytes as they are, never a re-encoding of the bitmap.
void TJPEGImage::SaveToFile(const std::string &path) const
{
    SaveFileAtomically(path, bytes_);
}

// Decoding its own output makes the bitmap show the lossy result that SaveToFile would write. If
// encoding or decoding throws, nothing changes, and Grayscale is read but never set.
void TJPEGImage::Assign(const TBitmap &bitmap)
{
    std::vector<std::uint8_t> encoded = EncodeJpeg(bitmap, CompressionQuality, Grayscale);
    TBitmap decoded = DecodeJpeg(encoded);
    bytes_ = std::move(encoded);
    bitmap_ = std::move(decoded);
    pending_ = false;
    width_ = bitmap_.Width();
    height_ = bitmap_.Height();
}

void TJPEGImage::Clear()
{
    bytes_.clear();
    bitmap_ = TBitmap();
    pending_ = false;
    width_ = height_ = 0;
}

} // namespace tessaran
