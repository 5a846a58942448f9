#pragma once
// A picture file the user names, read as every user file is (a regular file
// of bounded size, see ReadWholeFile) and handed to Qt's readers from memory,
// so that a pipe or a device chosen as a picture is refused at once.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <string>

namespace tessaran {

// The file's bytes; empty when it cannot be read or is refused, with the
// reason in *refusal when asked for.
QByteArray ReadPictureFileBytes(const QString &path, std::string *refusal = nullptr);

} // namespace tessaran
