#pragma once
// Pictures as people bring them: a scanned page, often taller than wide, and
// a JPEG whose download or copy was cut off part way.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

namespace tessaran::test {

// A JPEG of the given size. With detail its coded data is spread over the
// whole file, as a photo's is (a flat picture codes to almost nothing).
inline QByteArray JpegOf(QSize size, bool detail = false, bool progressive = false)
{
    QImage picture(size, QImage::Format_RGB888);
    picture.fill(QColor(200, 210, 220));
    if (detail)
        for (int y = 0; y < size.height(); ++y) {
            uchar *line = picture.scanLine(y);
            for (int x = 0; x < size.width() * 3; ++x)
                line[x] = static_cast<uchar>((x * 7 + y * 13) ^ ((x * y) >> 5));
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
    return bytes;
}

// The first part of a file, as an interrupted download leaves it.
inline QByteArray CutOff(const QByteArray &bytes, double kept)
{
    return bytes.left(static_cast<qsizetype>(static_cast<double>(bytes.size()) * kept));
}

inline QString WritePictureFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    return path;
}

// Pages scanned at 300 dots an inch: A3 upright, a tall strip, and A1.
inline const QSize ScannedPages[] = {{3508, 4961}, {2480, 7016}, {7016, 9933}};

// What an import says of a JPEG that ends before its picture does.
inline const char *const CutOffJpegMessage =
    "Image File cannot be loaded: Error occured.\r\rThe picture's data is damaged or incomplete: the file ends "
    "before the picture does (an interrupted download or copy).\r";

} // namespace tessaran::test
