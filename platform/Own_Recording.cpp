#include "platform/Own_Recording.h"

namespace tessaran {

namespace {
// Fields of the header record.
constexpr std::size_t kSize = 4, kDescriptionCount = 64, kDescriptionOffset = 68;

std::uint32_t ReadU32(const std::vector<std::uint8_t> &bytes, std::size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}
} // namespace

void DescribeAsOwnRecording(TEmfWriter &writer)
{
    if (writer.Position() != emr::HEADER_SIZE)
        throw EMetafileError("A recording's description goes right after its header");
    for (char16_t c : OwnRecordingDescription)
        writer.U16(static_cast<std::uint16_t>(c));
    writer.Pad4();
    writer.PatchU32(kSize, static_cast<std::uint32_t>(writer.Position()));
    writer.PatchU32(kDescriptionCount, static_cast<std::uint32_t>(OwnRecordingDescription.size()));
    writer.PatchU32(kDescriptionOffset, emr::HEADER_SIZE);
}

std::u16string MetafileDescription(const TMetafile &metafile)
{
    const std::vector<std::uint8_t> &bytes = metafile.Bytes();
    if (bytes.size() < emr::HEADER_SIZE)
        return {};
    const std::uint64_t headerSize = ReadU32(bytes, kSize);
    const std::uint64_t count = ReadU32(bytes, kDescriptionCount), offset = ReadU32(bytes, kDescriptionOffset);
    // Past the header's fixed part and inside the header record.
    if (count == 0 || offset < 88 || offset + 2 * count > headerSize || headerSize > bytes.size())
        return {};
    std::u16string text;
    for (std::uint64_t i = 0; i < count; ++i)
        text.push_back(static_cast<char16_t>(bytes[offset + 2 * i] | (bytes[offset + 2 * i + 1] << 8)));
    return text;
}

} // namespace tessaran
