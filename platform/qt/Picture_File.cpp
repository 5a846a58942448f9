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

} // namespace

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
        const QSize target = SizeFor(original).expandedTo(QSize(1, 1));
        reader.setScaledSize(target);
        // The decoder stops scaling at no less than the size asked for, under
        // twice it each way. Four bytes a pixel, in megabytes, rounded up.
        const std::int64_t largest =
            std::max(decoded, 4 * static_cast<std::int64_t>(target.width()) * target.height());
        reader.setAllocationLimit(static_cast<int>(largest * 4 / (1024 * 1024) + 1));
    }
    result.Picture = reader.read();
    if (result.Picture.isNull() || result.Picture.width() < 1 || result.Picture.height() < 1) {
        result.Picture = QImage();
        result.Message = cannotBeLoaded(readerError(reader));
    }
    return result;
}

} // namespace tessaran
