// Feeds arbitrary bytes to the TrueType reader, as a font or a collection
// member. It must never read outside the data; a font it finds valid is
// asked for its glyphs and subset, and the subset it writes reads as a
// valid font again.

#include "docexport/TrueType_File.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

using namespace tessaran;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int face = data[0] & 3;
    TTrueTypeFile font(std::vector<std::uint8_t>(data + 1, data + size), face);
    if (!font.Valid())
        return 0;
    std::set<int> keep{0};
    for (const auto &[character, glyph] : font.UnicodeMap()) {
        if (keep.size() >= 8)
            break;
        keep.insert(glyph);
    }
    for (int glyph : std::set<int>(keep)) {
        (void)font.AdvanceWidth(glyph);
        (void)font.GlyphRange(glyph);
        for (std::uint16_t component : font.Components(glyph))
            keep.insert(component);
    }
    const std::vector<std::uint8_t> subset = font.Write(keep, false, true);
    TTrueTypeFile again(subset, 0);
    if (!again.Valid())
        std::abort(); // what we embed must read as a font
    if (again.NumGlyphs() != font.NumGlyphs())
        std::abort();
    return 0;
}
