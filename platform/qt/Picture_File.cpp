#include "platform/qt/Picture_File.h"

#include "platform/Stream.h"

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

} // namespace tessaran
