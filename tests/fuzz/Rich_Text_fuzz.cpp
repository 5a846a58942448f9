// Feeds arbitrary data to the rich text reader: it reads it or refuses it
// with ERichTextError, and what it reads counts its characters consistently.

#include "docexport/Rich_Text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace tessaran;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TRichEdit edit;
    try {
        edit.LoadFromString(std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const ERichTextError &) {
        return 0;
    }
    if (edit.Paragraphs().empty() || edit.Text().size() != edit.TextLength() + edit.Paragraphs().size())
        std::abort();
    return 0;
}
