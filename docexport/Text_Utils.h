#pragma once
// Small text routines shared by the engine's text layout and the PDF text
// output: line justification, reversing, trailing line breaks, file paths
// and web links found inside a text, and the user's date and time formats.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "docexport/Doc_Types.h"
#include "platform/Graphics.h"

namespace tessaran {

// The characters of text in reverse order.
WideString ReverseString(const WideString &text);

// Fills a line to width (native pixels) with extra blanks: between the
// words, or between the letters of a single word. Integer division sends
// the remainder towards the end (5 blanks over 3 gaps: 1, 2, 2). A CR LF
// that ends the line stays at its end, outside the spacing.
WideString JustifyLine(const WideString &line, const TFont &font, double width);

// text without one trailing CR LF pair.
std::string StripTrailingCRLF(const std::string &text);
WideString StripTrailingCRLF(const WideString &text);

// A line as it is drawn: its soft hyphens show nothing, except one that
// ends the line (before its blanks and line break), where the line was
// broken: that one is drawn as a hyphen.
WideString ShownLineText(const WideString &line);
constexpr char16_t SoftHyphen = 0x00AD;

// 1-based position just past the dotted file name that follows the last
// backslash: the first blank, double quote, '*', '?' or '|' after its dot;
// length + 1 when nothing follows the dot; 0 without a backslash or a dot.
int FindFilePathEnd(const WideString &text);

// Links found in a text are whole, and end where Unicode's link detection
// (UTS #58) ends them: a web address that starts with "www.", "ftp://",
// "http://" or "https://", whose host is the run of characters the host
// mapping accepts (the full stops of other scripts as dots), and whose path,
// query and fragment run over the characters that continue an address,
// without the punctuation that ends a sentence after it or a bracket it
// did not open; an e-mail address with a local part of the characters a
// mailbox may hold (no dot first, last or twice) and the "mailto:" written
// before it, "@" and a domain of at least two labels; a drive path up to
// the end of its own dotted file name. A host the mapping refuses, one with
// a user part, or one the text goes on from as a word gives no link at all.
// A drive path's file name is the first of its names with a dot that a
// blank or a tab ends: a path, an address or a tab after it on the line is
// not its own.
enum class TdeLinkKind : std::uint8_t { lkNone, lkWeb, lkMail, lkPath };
struct TdeTextLink {
    int Start = 0; // 0-based
    int Length = 0;
    TdeLinkKind Kind = TdeLinkKind::lkNone;
};
// Every link of text, in order, none overlapping another.
std::vector<TdeTextLink> FindHyperlinks(const WideString &text);
// The first link in text. Link is empty when there is none; otherwise start
// is its 1-based position.
void FindNextHyperlink(const WideString &text, int &start, WideString &link);
// The link's address as a URI, without its scheme (a "mailto:" written
// before a mail address is dropped): a mail address's local part with
// every character that has a meaning of its own in a mailto URI, or none
// in a URI at all ("#", "%", "/", "?", "{" and the like) percent-encoded; a
// web address with a "%" that starts no escape encoded. A host beyond
// ASCII, of a web or a mail address, is written in the ASCII form that the
// Unicode IDNA rules map it to, and every other character beyond ASCII
// percent-encoded as UTF-8. Empty when the address cannot be written whole
// (a host the IDNA rules with their STD3 rules refuse, such as one whose
// mapping holds a delimiter; a lone surrogate).
std::string LinkAddressForURI(const WideString &address, TdeLinkKind kind);

// The user's date and time formats (strftime patterns), handed in by the
// application from its locale as the decimal separator is.
struct TdeDateTimeFormats {
    std::string ShortDate = "%d/%m/%Y";
    std::string LongDate = "%A, %d %B %Y";
    std::string ShortTime = "%H:%M";
    std::string LongTime = "%H:%M:%S";
};
const TdeDateTimeFormats &UserDateTimeFormats();
void SetUserDateTimeFormats(const TdeDateTimeFormats &formats);
std::string FormatDateTime(const std::string &format, const std::tm &time);

} // namespace tessaran
