#pragma once
// Where a line of text may end, by Unicode's line-breaking rules (UAX #14)
// as ICU's line breaker applies them (with its dictionaries for Thai and the
// other scripts written without blanks between their words), and where a
// word too long for any line may be cut: between whole characters as they
// are drawn (grapheme clusters), never between a letter and its marks.

#include <string_view>
#include <vector>

namespace tessaran {

// Entry p (0 < p < size) says whether the word wrap may end a line between
// text[p - 1] and text[p] inside a run of characters between blanks: where
// the rules allow a break next to a character of a script written without
// blanks (ideographs, kana, Hangul, Thai, Lao, Khmer, Myanmar) or after a
// zero-width space or a soft hyphen. The other breaks the rules allow
// inside Latin words (after a hyphen or a slash) are not taken: Latin text
// breaks at its blanks alone, as it always has. Entries 0 and size are
// false.
std::vector<bool> BreaksBetweenBlanks(std::u16string_view text);

// Entry p (0 < p < size) says whether text[p] starts a new character as it
// is drawn (a grapheme cluster). Entries 0 and size are true.
std::vector<bool> CharacterStarts(std::u16string_view text);

} // namespace tessaran
