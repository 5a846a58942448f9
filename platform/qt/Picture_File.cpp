#include "platform/qt/Picture_File.h"

#include "platform/Picture_Budget.h"
#include "platform/Stream.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace tessaran {

QByteArray ReadPictureFileBytes(const QString &path, std::string *refusal)
{
    try {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(path.toStdString());
        return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    } catch (const EStreamError &error) {
        if (refusal)
            *refusal = error.what();
        return QByteArray();
    }
}

namespace {

std::string cannotBeLoaded(const std::string &cause)
{
    return "Image File cannot be loaded: Error occured.\r\r" + cause + "\r";
}

std::string readerError(const QImageReader &reader)
{
    if (reader.error() == QImageReader::UnknownError || reader.errorString().isEmpty())
        return "The picture's data is damaged or incomplete.";
    return reader.errorString().toStdString() + ".";
}

// What one decode of an import may allocate, the same for every import: the
// pixels a file's pictures may hold together, at four bytes a pixel, in
// megabytes rounded up. The decoder's own scaling depends on the picture's
// shape as well as on the size asked for, so no smaller bound fits all.
constexpr int ImportAllocationLimitMB =
    static_cast<int>(TPictureBudget::MaxPixels * 4 / (1024 * 1024) + 1);

} // namespace

bool JpegDataComplete(const QByteArray &data)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype size = data.size();
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return false;
    qsizetype at = 2;
    for (;;) {
        if (at >= size || bytes[at] != 0xFF)
            return false;
        while (at < size && bytes[at] == 0xFF) // fill bytes before a marker
            ++at;
        if (at >= size)
            return false;
        const unsigned char marker = bytes[at++];
        if (marker == 0xD9) // end of image
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a length
        if (at + 2 > size)
            return false;
        const qsizetype length = (qsizetype{bytes[at]} << 8) | bytes[at + 1];
        if (length < 2 || at + length > size)
            return false;
        at += length;
        if (marker != 0xDA)
            continue;
        // A scan's coded data runs to the next marker other than a restart;
        // 0xFF 0x00 is a coded 0xFF.
        for (;;) {
            if (at + 1 >= size)
                return false;
            if (bytes[at] != 0xFF) {
                ++at;
                continue;
            }
            const unsigned char next = bytes[at + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                at += 2;
            else if (next == 0xFF)
                ++at;
            else
                break;
        }
    }
}

TPictureForImport ReadPictureForImport(const QString &path, const std::function<QSize(QSize)> &SizeFor,
                                       const QList<QByteArray> &Formats)
{
    TPictureForImport result;
    std::string refusal;
    QByteArray bytes = ReadPictureFileBytes(path, &refusal);
    if (bytes.isEmpty()) {
        result.Message = refusal.empty() ? cannotBeLoaded("The file is empty.")
                                         : "Image File cannot be loaded: " + refusal + "\r";
        return result;
    }
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty()) {
        result.Message = cannotBeLoaded(readerError(reader));
        return result;
    }
    if (!Formats.isEmpty() && !Formats.contains(format) && !(format == "jpg" && Formats.contains("jpeg"))) {
        result.Message = cannotBeLoaded("The picture is in " + format.toUpper().toStdString() +
                                        " format, which is not taken here.");
        return result;
    }
    // The decoder fills what a cut-off file lacks with grey and calls it read.
    if ((format == "jpeg" || format == "jpg") && !JpegDataComplete(bytes)) {
        result.Message = cannotBeLoaded("The picture's data is damaged or incomplete: the file ends before the "
                                        "picture does (an interrupted download or copy).");
        return result;
    }
    const QSize original = reader.size();
    if (!original.isValid() || original.isEmpty()) {
        result.Message = cannotBeLoaded(reader.canRead() ? std::string("The picture declares no size.")
                                                         : readerError(reader));
        return result;
    }
    result.Original = original;
    const std::int64_t pixels = static_cast<std::int64_t>(original.width()) * original.height();
    if (pixels > TPictureBudget::MaxPicturePixels) {
        // The JPEG decoder scales while it decodes (by 1/2, 1/4 or 1/8), so it
        // never holds more than 64 times fewer pixels than the file; other
        // formats are decoded whole before they are scaled.
        const bool scaledWhileDecoded = format == "jpeg" || format == "jpg";
        const std::int64_t decoded = scaledWhileDecoded ? pixels / 64 : pixels;
        if (decoded > TPictureBudget::MaxPixels) {
            result.Message = cannotBeLoaded("The picture is too large: " + std::to_string(original.width()) + " x " +
                                            std::to_string(original.height()) + " pixels; at most " +
                                            PixelCountText(TPictureBudget::MaxPixels) + " can be read.");
            return result;
        }
        reader.setScaledSize(SizeFor(original).expandedTo(QSize(1, 1)));
    }
    reader.setAllocationLimit(ImportAllocationLimitMB);
    result.Picture = reader.read();
    if (result.Picture.isNull() || result.Picture.width() < 1 || result.Picture.height() < 1) {
        result.Picture = QImage();
        result.Message = cannotBeLoaded(readerError(reader));
    }
    return result;
}

} // namespace tessaran
