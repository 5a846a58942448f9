#include "docexport/Text_Utils.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

#include <hb.h>
#include <idn2.h>

#include "docexport/Doc_Utils.h"
#include "docexport/unicode/Link_Detection_Tables.h"
#include "platform/Codepage1252.h"
#include "platform/Pascal.h"

namespace tessaran {

namespace {

TdeDateTimeFormats &Formats()
{
    static TdeDateTimeFormats formats;
    return formats;
}

bool IsAsciiLetterOrDigit(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

// The character at i, a surrogate pair taken whole; units is how many
// UTF-16 units it takes. A lone half of a pair stands for itself.
char32_t CodePointAt(std::u16string_view text, std::size_t i, std::size_t &units)
{
    units = 1;
    const char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        units = 2;
        return 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    }
    return c;
}

// The character that ends just before end.
char32_t CodePointBefore(std::u16string_view text, std::size_t end, std::size_t &units)
{
    if (end >= 2 && text[end - 1] >= 0xDC00 && text[end - 1] <= 0xDFFF && text[end - 2] >= 0xD800 &&
        text[end - 2] <= 0xDBFF)
        return CodePointAt(text, end - 2, units);
    return CodePointAt(text, end - 1, units);
}

WideString LowerAscii(WideString text)
{
    for (char16_t &c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

} // namespace

WideString ReverseString(const WideString &text) { return WideString(text.rbegin(), text.rend()); }

WideString JustifyLine(const WideString &line, const TFont &font, double width)
{
    // The line break that ends a line is kept at its end and takes no part
    // in the spacing: spread over, it would no longer be a break.
    const WideString text = StripTrailingCRLF(line);
    const WideString lineBreak = line.substr(text.size());
    if (text.empty())
        return line;
    std::vector<WideString> words;
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    WideString word;
    for (; i < text.size(); ++i) {
        word += text[i];
        if (text[i] == u' ' || i + 1 == text.size()) {
            words.push_back(word);
            word.clear();
        }
    }
    const int textWidth = GetTextSize(text, font).cx;
    const int blankWidth = GetTextSize(u" ", font).cx;
    int extra = blankWidth > 0 ? static_cast<int>(Trunc((width - textWidth) / blankWidth)) : 0;
    if (extra < 0)
        extra = 0;
    // A single word is spaced out letter by letter.
    std::vector<WideString> pieces;
    if (words.size() >= 2)
        pieces = words;
    else
        for (char16_t c : (words.empty() ? text : words.front()))
            pieces.emplace_back(1, c);
    WideString result;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        result += pieces[k];
        const int gaps = static_cast<int>(pieces.size() - 1 - k);
        if (gaps > 0) {
            const int add = extra / gaps;
            result.append(static_cast<std::size_t>(add), u' ');
            extra -= add;
        }
    }
    return result + lineBreak;
}

std::string StripTrailingCRLF(const std::string &text)
{
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        return text.substr(0, text.size() - 2);
    return text;
}

WideString StripTrailingCRLF(const WideString &text)
{
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0)
        return text.substr(0, text.size() - 2);
    return text;
}

WideString ShownLineText(const WideString &line)
{
    if (line.find(SoftHyphen) == WideString::npos)
        return line;
    std::size_t end = line.size();
    while (end > 0 && (line[end - 1] == u' ' || line[end - 1] == u'\r' || line[end - 1] == u'\n'))
        --end;
    WideString shown;
    shown.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] != SoftHyphen)
            shown += line[i];
        else if (i + 1 == end)
            shown += u'-';
    return shown;
}

int FindFilePathEnd(const WideString &text)
{
    const auto backslash = text.rfind(u'\\');
    if (backslash == WideString::npos)
        return 0;
    const auto dot = text.find(u'.', backslash);
    if (dot == WideString::npos)
        return 0;
    const auto end = text.find_first_of(u" \"*?|", dot);
    if (end == WideString::npos)
        return static_cast<int>(text.size()) + 1;
    return static_cast<int>(end) + 1;
}

namespace {

using unicode::LinkTerm;

// Link_Term of a character: whether it continues an address (Include), ends
// it (Hard), ends it unless more of the address follows (Soft), or opens or
// closes a bracket. A lone half of a surrogate pair continues the address,
// so that an address holding one is found whole and refused, not cut.
LinkTerm LinkTermOf(char32_t c)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        return LinkTerm::Include;
    const auto *after = std::upper_bound(std::begin(unicode::LinkTermRanges), std::end(unicode::LinkTermRanges), c,
                                         [](char32_t code, const unicode::LinkTermRange &range) {
                                             return code < range.First;
                                         });
    if (after == std::begin(unicode::LinkTermRanges) || c > after[-1].Last)
        return LinkTerm::Hard;
    return after[-1].Term;
}

// Link_Email: a character a mail address's local part may hold.
bool IsLinkEmail(char32_t c)
{
    const auto *after = std::upper_bound(std::begin(unicode::LinkEmailRanges), std::end(unicode::LinkEmailRanges), c,
                                         [](char32_t code, const unicode::CodePointRange &range) {
                                             return code < range.First;
                                         });
    return after != std::begin(unicode::LinkEmailRanges) && c <= after[-1].Last;
}

// Link_Bracket: the opening partner of a closing bracket, 0 for none.
char32_t OpeningBracketOf(char32_t close)
{
    const auto *pair = std::lower_bound(std::begin(unicode::LinkBrackets), std::end(unicode::LinkBrackets), close,
                                        [](const unicode::LinkBracketPair &p, char32_t code) { return p.Close < code; });
    return pair != std::end(unicode::LinkBrackets) && pair->Close == close ? pair->Open : 0;
}

// A host name in its ASCII form, mapped by the Unicode IDNA rules (UTS #46,
// nontransitional: capitals, full-width letters, decomposed letters and the
// full stops of other scripts) with their STD3 rules, which refuse a host
// whose mapping holds anything but letters, digits, hyphens and dots: a
// full-width "@" or "/", or "℀" (a/c), would otherwise become a delimiter
// and the link would open another host. Empty when the rules refuse it.
std::string AsciiHost(std::u16string_view host)
{
    const std::string utf8 = Utf16ToUtf8(host);
    const auto lookup = [&](int flags) {
        std::uint8_t *ascii = nullptr;
        const int result = idn2_lookup_u8(reinterpret_cast<const std::uint8_t *>(utf8.c_str()), &ascii, flags);
        std::string mapped = result == IDN2_OK && ascii ? reinterpret_cast<const char *>(ascii) : "";
        idn2_free(ascii);
        return mapped;
    };
    constexpr int mapping = IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT;
    const std::string strict = lookup(mapping | IDN2_USE_STD3_ASCII_RULES);
    // Some libidn2 versions drop such a character rather than refuse the
    // host, which names yet another host: one the STD3 rules change is
    // refused too.
    if (strict.empty() || strict != lookup(mapping))
        return {};
    return strict;
}

// The full stops a host name may be written with: the host mapping reads
// each as a dot ("例子。中国").
bool IsHostDot(char32_t c) { return c == U'.' || c == 0x3002 || c == 0xFF0E || c == 0xFF61; }

// A character of a host name's labels: in ASCII the letters, digits, the
// hyphen and the underscore browsers allow; beyond it every character that
// continues an address, which the host mapping then keeps, maps, ignores
// (a soft hyphen, a zero-width space) or refuses.
bool IsHostCharacter(char32_t c)
{
    if (c < 0x80)
        return IsAsciiLetterOrDigit(c) || c == U'-' || c == U'_';
    return LinkTermOf(c) == LinkTerm::Include;
}

// The end of the run of host characters and dots that starts at from.
std::size_t HostRunEnd(std::u16string_view text, std::size_t from)
{
    std::size_t i = from;
    for (std::size_t units = 1; i < text.size(); i += units) {
        const char32_t c = CodePointAt(text, i, units);
        if (!IsHostCharacter(c) && !IsHostDot(c))
            break;
    }
    return i;
}

// end less the dots that end the host run before it: the sentence's.
std::size_t WithoutTrailingDots(std::u16string_view text, std::size_t from, std::size_t end)
{
    for (std::size_t units = 0; end > from && IsHostDot(CodePointBefore(text, end, units));)
        end -= units;
    return end;
}

// A host the link can open: labels, none empty (a final dot aside), that the
// host mapping accepts whole. Any piece of a host it refuses would open
// another host.
bool IsWholeHost(std::u16string_view host)
{
    bool afterDot = true;
    for (std::size_t i = 0, units = 1; i < host.size(); i += units) {
        const bool dot = IsHostDot(CodePointAt(host, i, units));
        if (dot && afterDot)
            return false;
        afterDot = dot;
    }
    return !host.empty() && !AsciiHost(host).empty();
}

// A mail domain has a dot, and its top-level label is a name: "3.0m" after a
// tank's "@" is a height.
bool HasNamedTopLabel(std::u16string_view domain)
{
    std::size_t top = WideString::npos;
    for (std::size_t i = 0, units = 1; i < domain.size(); i += units)
        if (IsHostDot(CodePointAt(domain, i, units)))
            top = i + units;
    if (top == WideString::npos || domain.size() - top < 2)
        return false;
    std::size_t units = 1;
    const char32_t first = CodePointAt(domain, top, units);
    if (first < 0x80)
        return (first >= U'a' && first <= U'z') || (first >= U'A' && first <= U'Z');
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), first)) {
    case HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER: return true;
    default: return false;
    }
}

// The end of the path, query and fragment that start at from with "/", "?"
// or "#", by the termination algorithm of Unicode's link detection: the
// address runs over the characters that continue it (Include), takes the
// soft ones (punctuation that may end a sentence) only where more of it
// follows, stops at a hard one, and keeps a closing bracket only where it
// closes the last bracket opened in the same piece of the address (a path
// segment, a query's name or value).
std::size_t PathQueryFragmentEnd(std::u16string_view text, std::size_t from)
{
    enum class Part : std::uint8_t { None, Path, Query, Fragment, Directive };
    // Deeper nesting than this is no address.
    constexpr std::size_t maxOpen = 125;
    Part part = Part::None;
    std::vector<char32_t> open;
    std::size_t lastSafe = from;
    for (std::size_t i = from, units = 1; i < text.size(); i += units) {
        const char32_t c = CodePointAt(text, i, units);
        Part next = part;
        if (c == U'/' && part <= Part::Path)
            next = Part::Path;
        else if (c == U'?' && part <= Part::Path)
            next = Part::Query;
        else if (c == U'#' && part <= Part::Query)
            next = Part::Fragment;
        else if (part == Part::Fragment && text.substr(i, 3) == u":~:")
            next = Part::Directive;
        if (next != part || (part == Part::Path && c == U'/') ||
            (part == Part::Query && (c == U'&' || c == U'=')) ||
            (part == Part::Directive && (c == U'&' || c == U',')))
            open.clear();
        part = next;
        switch (LinkTermOf(c)) {
        case LinkTerm::Include: lastSafe = i + units; break;
        case LinkTerm::Soft: break;
        case LinkTerm::Hard: return lastSafe;
        case LinkTerm::Open:
            if (open.size() == maxOpen)
                return lastSafe;
            open.push_back(c);
            break;
        case LinkTerm::Close:
            if (open.empty() || OpeningBracketOf(c) != open.back())
                return lastSafe;
            open.pop_back();
            lastSafe = i + units;
            break;
        }
    }
    return lastSafe;
}

bool StartsWithAt(const WideString &lower, std::size_t at, std::u16string_view marker)
{
    return lower.compare(at, marker.size(), marker) == 0;
}

// The whole address around the "@" at position at, or a link of length 0:
// a local part of the characters a mailbox may hold, with no dot first,
// last or twice, then a domain the host mapping accepts, with a dot and a
// named top-level label. A "mailto:" written before it belongs to the link.
// A dot that ends the domain ends the sentence. The local part goes back no
// further than from.
TdeTextLink AddressAt(std::u16string_view text, std::size_t at, std::size_t from)
{
    std::size_t first = at;
    for (std::size_t units = 0; first > from && IsLinkEmail(CodePointBefore(text, first, units));)
        first -= units;
    const std::size_t last = WithoutTrailingDots(text, at + 1, HostRunEnd(text, at + 1));
    // Quote marks, braces and bars opened before the address and closed
    // right after it are the sentence's: "'ops@plant.org'", "{ops@plant.org}",
    // "|m14@ex.org|". A mailbox may start with any of them, but one closed
    // right after the domain is punctuation: kept, it would send the mail to
    // a mailbox whose closing half the link left out.
    const auto closing = [](char16_t c) -> char16_t {
        switch (c) {
        case u'\'':
        case u'`':
        case u'|': return c;
        case u'{': return u'}';
        default: return 0;
        }
    };
    std::size_t openers = 0;
    while (first + openers < at && closing(text[first + openers]) != 0)
        ++openers;
    std::size_t closed = 0;
    while (closed < openers && last + closed < text.size() &&
           text[last + closed] == closing(text[first + openers - 1 - closed]))
        ++closed;
    if (openers > 0 && closed == openers)
        first += openers;
    const std::u16string_view local = text.substr(first, at - first);
    const std::u16string_view domain = text.substr(at + 1, last - at - 1);
    if (local.empty() || local.front() == u'.' || local.back() == u'.' || local.find(u"..") != WideString::npos ||
        !HasNamedTopLabel(domain) || !IsWholeHost(domain))
        return {};
    constexpr std::u16string_view scheme = u"mailto:";
    if (first >= from + scheme.size() && LowerAscii(WideString(text.substr(first - scheme.size(), scheme.size()))) == scheme)
        first -= scheme.size();
    return TdeTextLink{static_cast<int>(first), static_cast<int>(last - first), TdeLinkKind::lkMail};
}

// The web address whose host starts at hostStart, after a marker at
// position at: a host the host mapping accepts, a port, then a path, query
// and fragment by the termination algorithm. A host that the text goes on
// from as a word ("https://ex.org©2024") or whose user part hides it
// ("http://name@ex.org") gives no link: a shorter one would open another
// host. "www.name@host.org" is a mail address. seen is where the text
// that could belong to the address ends, linked or not.
TdeTextLink WebAddressAt(std::u16string_view text, std::size_t at, std::size_t hostStart, std::size_t from,
                         std::size_t &seen)
{
    std::size_t hostEnd = HostRunEnd(text, hostStart);
    seen = hostEnd;
    while (seen < text.size() && (text[seen] == u':' || IsHostCharacter(text[seen]) || IsHostDot(text[seen])))
        ++seen;
    if (seen < text.size() && text[seen] == u'@') {
        if (at == hostStart) {
            const TdeTextLink address = AddressAt(text, seen, from);
            if (address.Length > 0 && static_cast<std::size_t>(address.Start) <= at)
                return address;
        }
        seen = HostRunEnd(text, seen + 1);
        return {};
    }
    std::size_t next = hostEnd;
    const auto isDigit = [&](std::size_t k) { return k < text.size() && text[k] >= u'0' && text[k] <= u'9'; };
    if (next < text.size() && text[next] == u':' && isDigit(next + 1))
        for (++next; isDigit(next);)
            ++next;
    std::size_t last = next;
    std::size_t units = 1;
    if (next < text.size() && (text[next] == u'/' || text[next] == u'?' || text[next] == u'#'))
        last = PathQueryFragmentEnd(text, next);
    else if (next < text.size() && LinkTermOf(CodePointAt(text, next, units)) == LinkTerm::Include)
        return {};
    if (last == hostEnd)
        last = hostEnd = WithoutTrailingDots(text, hostStart, hostEnd);
    seen = std::max(seen, last);
    // "www." alone names nothing.
    if (hostEnd <= at + (at == hostStart ? 4 : 0) || !IsWholeHost(text.substr(hostStart, hostEnd - hostStart)))
        return {};
    return TdeTextLink{static_cast<int>(at), static_cast<int>(last - at), TdeLinkKind::lkWeb};
}

// A drive path starts at letter: a drive letter that starts a word, then ":\".
bool IsDrivePathAt(const WideString &lower, std::size_t letter, std::size_t from)
{
    return IsAsciiLetterOrDigit(lower[letter]) && StartsWithAt(lower, letter + 1, u":\\") &&
           (letter == from || !IsAsciiLetterOrDigit(lower[letter - 1]));
}

// 1-based end of the drive path that starts at letter, measured from the
// letter as FindFilePathEnd measures; 0 for none. The path's file name
// follows its own backslash, not that of another path further on:
// "C:\dir\file.txt and C:\x.y" is two, and so is a drive path followed by a UNC
// path, a relative path, an address or a tab. No Windows path holds a
// control character (a tab), a second colon or a double backslash: the
// text the path may take ends before them, at the start of their word.
int DrivePathEnd(const WideString &lower, std::size_t letter, std::size_t from)
{
    std::size_t next = letter + 3;
    const auto wordStart = [&](std::size_t p) {
        while (p > letter + 3 && lower[p - 1] != u' ')
            --p;
        return p;
    };
    while (next < lower.size() && !IsDrivePathAt(lower, next, from)) {
        const char16_t c = lower[next];
        if (c < 0x20)
            break;
        if (c == u':' || (c == u'\\' && lower[next - 1] == u'\\')) {
            next = wordStart(next - (c == u'\\' ? 1 : 0));
            break;
        }
        ++next;
    }
    const WideString path = lower.substr(letter, next - letter);
    // The first name with a dot that a blank (or the end of the text the
    // path may take) ends is the file name: a word after it that holds a
    // backslash is another, relative path.
    for (std::size_t slash = path.find(u'\\'); slash != WideString::npos;) {
        const std::size_t following = path.find(u'\\', slash + 1);
        const WideString name = path.substr(slash, following == WideString::npos ? WideString::npos : following - slash);
        const std::size_t dot = name.find(u'.');
        if (dot != WideString::npos && name.find_first_of(u" \"*?|", dot) != WideString::npos)
            return FindFilePathEnd(path.substr(0, following == WideString::npos ? path.size() : following));
        slash = following;
    }
    return FindFilePathEnd(path);
}

// The first whole link that starts at or after from.
TdeTextLink FirstLinkFrom(const WideString &text, const WideString &lower, std::size_t from)
{
    static constexpr std::u16string_view webMarkers[] = {u"https://", u"http://", u"ftp://", u"www."};
    for (std::size_t i = from; i < lower.size(); ++i) {
        // A marker inside a word starts nothing.
        const bool wordStart = i == from || !IsAsciiLetterOrDigit(lower[i - 1]);
        const auto *marker = std::find_if(std::begin(webMarkers), std::end(webMarkers),
                                          [&](std::u16string_view m) { return wordStart && StartsWithAt(lower, i, m); });
        if (marker != std::end(webMarkers)) {
            std::size_t seen = i;
            const std::size_t hostStart = *marker == u"www." ? i : i + marker->size();
            const TdeTextLink link = WebAddressAt(text, i, hostStart, from, seen);
            if (link.Length > 0)
                return link;
            // Nothing inside an address given no link starts another: its
            // user part is no mailbox.
            i = std::max(i, seen - 1);
        } else if (text[i] == u'@') {
            const TdeTextLink address = AddressAt(text, i, from);
            if (address.Length > 0)
                return address;
        } else if (i > from && IsDrivePathAt(lower, i - 1, from)) {
            // The path's file name follows its own last backslash, not that of
            // another path further on: "C:\dir\file.txt and C:\x.y" is two.
            const int end = DrivePathEnd(lower, i - 1, from);
            if (end > 1)
                return TdeTextLink{static_cast<int>(i - 1), end - 1, TdeLinkKind::lkPath};
        }
    }
    return {};
}

} // namespace

std::vector<TdeTextLink> FindHyperlinks(const WideString &text)
{
    const WideString lower = LowerAscii(text);
    std::vector<TdeTextLink> links;
    std::size_t from = 0;
    for (;;) {
        const TdeTextLink link = FirstLinkFrom(text, lower, from);
        if (link.Length <= 0)
            break;
        links.push_back(link);
        from = static_cast<std::size_t>(link.Start + link.Length);
    }
    return links;
}

void FindNextHyperlink(const WideString &text, int &start, WideString &link)
{
    link.clear();
    const TdeTextLink found = FirstLinkFrom(text, LowerAscii(text), 0);
    if (found.Length <= 0)
        return;
    start = found.Start + 1;
    link = text.substr(static_cast<std::size_t>(found.Start), static_cast<std::size_t>(found.Length));
}

namespace {

// "%" and two hexadecimal digits for each byte of the UTF-8 form.
std::string PercentEncoded(std::u16string_view characters)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char b : Utf16ToUtf8(characters)) {
        const auto byte = static_cast<unsigned char>(b);
        escaped += '%';
        escaped += hex[byte >> 4];
        escaped += hex[byte & 15];
    }
    return escaped;
}

} // namespace

std::string LinkAddressForURI(const WideString &written, TdeLinkKind kind)
{
    const auto isHex = [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    // A lone half of a surrogate pair is no character: the address cannot
    // be written whole.
    for (std::size_t i = 0, units = 1; i < written.size(); i += units) {
        const char32_t c = CodePointAt(written, i, units);
        if (c >= 0xD800 && c <= 0xDFFF)
            return {};
    }
    // A mail address written with its scheme ("mailto:ops@ex.org") goes
    // without it.
    const bool mail = kind == TdeLinkKind::lkMail;
    const std::u16string_view address =
        std::u16string_view(written).substr(mail && LowerAscii(written.substr(0, 7)) == u"mailto:" ? 7 : 0);
    const std::size_t at = mail ? address.rfind(u'@') : WideString::npos;
    // The host: a mail address's domain, or a web address's name after the
    // scheme and any user, up to its port, path, query or fragment.
    std::size_t hostStart = address.size(), hostEnd = address.size();
    if (mail && at != WideString::npos) {
        hostStart = at + 1;
    } else if (kind == TdeLinkKind::lkWeb) {
        const std::size_t scheme = address.find(u"://");
        hostStart = scheme == WideString::npos ? 0 : scheme + 3;
        std::size_t end = address.find_first_of(u"/?#", hostStart);
        if (end == WideString::npos)
            end = address.size();
        const std::size_t user = address.rfind(u'@', end);
        if (user != WideString::npos && user >= hostStart)
            hostStart = user + 1;
        hostEnd = std::min(address.find(u':', hostStart), end);
    }
    std::string uri;
    const auto append = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from, units = 1; i < to; i += units) {
            const char32_t c = CodePointAt(address, i, units);
            bool encode = c < 0x21 || c > 0x7E;
            if (at != WideString::npos && i < at)
                // Unreserved characters and those a mailto address may hold as
                // they are; the rest would start a query, a fragment or an escape.
                encode = encode ||
                         !(IsAsciiLetterOrDigit(c) ||
                           WideString(u"-._~!$'()*+,;:@").find(static_cast<char16_t>(c)) != WideString::npos);
            else if (c == U'%')
                encode = !(i + 2 < address.size() && isHex(address[i + 1]) && isHex(address[i + 2]));
            uri += encode ? PercentEncoded(address.substr(i, units)) : std::string(1, static_cast<char>(c));
        }
    };
    // A host name beyond ASCII goes in its ASCII form.
    const std::u16string_view host = address.substr(hostStart, hostEnd - hostStart);
    if (std::any_of(host.begin(), host.end(), [](char16_t c) { return c >= 0x80; })) {
        const std::string ascii = AsciiHost(host);
        if (ascii.empty() || (!mail && std::any_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(hostStart),
                                                   [](char16_t c) { return c >= 0x80; })))
            return {};
        append(0, hostStart);
        uri += ascii;
        append(hostEnd, address.size());
    } else {
        append(0, address.size());
    }
    return uri;
}

const TdeDateTimeFormats &UserDateTimeFormats() { return Formats(); }

void SetUserDateTimeFormats(const TdeDateTimeFormats &formats) { Formats() = formats; }

std::string FormatDateTime(const std::string &format, const std::tm &time)
{
    if (format.empty())
        return {};
    std::string buffer(256, '\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::size_t n = std::strftime(buffer.data(), buffer.size(), format.c_str(), &time);
        if (n > 0) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 4);
    }
    return {};
}

} // namespace tessaran
