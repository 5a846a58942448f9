#pragma once
// A picture file the user names, read as every user file is (a regular file
// of bounded size, see ReadWholeFile) and handed to Qt's readers from memory,
// so that a pipe or a device chosen as a picture is refused at once.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <string>

namespace tessaran {

// The file's bytes; empty when it cannot be read or is refused, with the
// reason in *refusal when asked for.
QByteArray ReadPictureFileBytes(const QString &path, std::string *refusal = nullptr);

// Whether JPEG data holds its whole picture: its markers and scans run to
// the end-of-image marker within the data (what follows it is no matter).
bool JpegDataComplete(const QByteArray &data);

// A picture read for an import, which scales whatever it reads to a size of
// its own.
struct TPictureForImport {
    // Decoded whole when it is within the limit per picture; larger pictures
    // are decoded at the import's size, so that a photo of 48 million pixels
    // takes no more memory than the picture it becomes. Null on failure.
    QImage Picture;
    // The size the file declares.
    QSize Original;
    // What the user is told on failure: the system's message and the cause.
    std::string Message;
};

// Reads the picture at path for an import that makes it SizeFor(its size).
// Formats, when not empty, are the only formats taken ("jpeg", "bmp").
TPictureForImport ReadPictureForImport(const QString &path, const std::function<QSize(QSize)> &SizeFor,
                                       const QList<QByteArray> &Formats = {});

} // namespace tessaran
