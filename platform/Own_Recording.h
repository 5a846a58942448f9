#pragma once
// How a recording says that the program made it, and what it keeps of the
// pictures of other programs played into it. A window-extent record of
// another program's recording may mean that its font heights are in
// hundredths; in the program's own recordings the window extents are only
// the recorder's placement of the pictures it plays.

#include "platform/Emf_Writer.h"
#include "platform/Metafile.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace tessaran {

// The description in the header of every recording the program makes: the
// program's name, a zero, the picture's name, two zeros.
inline constexpr char16_t OwnRecordingText[] = u"Tessaran\0Recording\0";
inline constexpr std::u16string_view OwnRecordingDescription{OwnRecordingText, std::size(OwnRecordingText)};

// The comment record (EMR_GDICOMMENT whose data is this tag) that stands in a
// recording for a window-extent record of another program's picture played
// into it, whose own mapping the recorder has taken over.
inline constexpr std::uint32_t PlayedWindowExtentTag = 0x45575354; // "TSWE"

// Puts the description into the header a writer has just written: before
// any other record.
void DescribeAsOwnRecording(TEmfWriter &writer);

// The header's description; empty when there is none or it lies outside
// the header.
std::u16string MetafileDescription(const TMetafile &metafile);

inline bool IsOwnRecording(const TMetafile &metafile)
{
    return MetafileDescription(metafile) == OwnRecordingDescription;
}

} // namespace tessaran
