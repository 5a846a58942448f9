#include "docexport/Line_Breaks.h"

#include <memory>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace tessaran {

namespace {

struct BreakIteratorCloser {
    void operator()(UBreakIterator *iterator) const { ubrk_close(iterator); }
};
using BreakIterator = std::unique_ptr<UBreakIterator, BreakIteratorCloser>;

// The boundaries ICU finds in text, as a flag per position (0 to size).
// Without an iterator (ICU could not open one) only the text's ends count,
// and found is false.
std::vector<bool> Boundaries(UBreakIteratorType type, std::u16string_view text, bool &found)
{
    std::vector<bool> at(text.size() + 1, false);
    at.front() = at.back() = true;
    found = true;
    if (text.empty())
        return at;
    UErrorCode status = U_ZERO_ERROR;
    BreakIterator iterator(ubrk_open(type, "", text.data(), static_cast<int32_t>(text.size()), &status));
    found = U_SUCCESS(status) && iterator;
    if (!found)
        return at;
    for (int32_t p = ubrk_first(iterator.get()); p != UBRK_DONE; p = ubrk_next(iterator.get()))
        if (p >= 0 && static_cast<std::size_t>(p) <= text.size())
            at[static_cast<std::size_t>(p)] = true;
    return at;
}

// Line-breaking classes of the scripts written without blanks between
// their words: a break the rules allow beside one of them is taken.
bool BreaksWithoutBlanks(UChar32 c)
{
    switch (u_getIntPropertyValue(c, UCHAR_LINE_BREAK)) {
    case U_LB_IDEOGRAPHIC:
    case U_LB_CONDITIONAL_JAPANESE_STARTER:
    case U_LB_COMPLEX_CONTEXT:
    case U_LB_H2:
    case U_LB_H3:
    case U_LB_JL:
    case U_LB_JV:
    case U_LB_JT: return true;
    default: return false;
    }
}

} // namespace

std::vector<bool> BreaksBetweenBlanks(std::u16string_view text)
{
    bool found = false;
    std::vector<bool> breaks = Boundaries(UBRK_LINE, text, found);
    breaks.front() = breaks.back() = false;
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t p = 1; p < length; ++p) {
        if (!breaks[static_cast<std::size_t>(p)])
            continue;
        UChar32 before = 0, after = 0;
        int32_t i = p;
        U16_PREV(text.data(), 0, i, before);
        i = p;
        U16_NEXT(text.data(), i, length, after);
        // A soft hyphen is where its writer allows a word to be broken.
        breaks[static_cast<std::size_t>(p)] = BreaksWithoutBlanks(before) || BreaksWithoutBlanks(after) ||
                                              u_getIntPropertyValue(before, UCHAR_LINE_BREAK) == U_LB_ZWSPACE ||
                                              before == 0x00AD;
    }
    return breaks;
}

std::vector<bool> CharacterStarts(std::u16string_view text)
{
    bool found = false;
    std::vector<bool> starts = Boundaries(UBRK_CHARACTER, text, found);
    if (!found) {
        // ICU could not say: every code point stands alone.
        for (std::size_t p = 1; p < text.size(); ++p)
            starts[p] = !U16_IS_TRAIL(text[p]) || !U16_IS_LEAD(text[p - 1]);
    }
    return starts;
}

} // namespace tessaran
