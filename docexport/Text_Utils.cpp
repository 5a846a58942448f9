#include "docexport/Text_Utils.h"

#include <algorithm>
#include <cstdint>

#include <hb.h>
#include <idn2.h>

#include "docexport/Doc_Utils.h"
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

// What kind of character it is, from the Unicode character database that
// the text shaping uses.
enum class CharacterKind : std::uint8_t { Letter, Mark, Number, Symbol, Surrogate, Other };

CharacterKind KindOf(char32_t c)
{
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER: return CharacterKind::Letter;
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK: return CharacterKind::Mark;
    case HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER:
    case HB_UNICODE_GENERAL_CATEGORY_LETTER_NUMBER:
    case HB_UNICODE_GENERAL_CATEGORY_OTHER_NUMBER: return CharacterKind::Number;
    case HB_UNICODE_GENERAL_CATEGORY_CURRENCY_SYMBOL:
    case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_SYMBOL:
    case HB_UNICODE_GENERAL_CATEGORY_MATH_SYMBOL:
    case HB_UNICODE_GENERAL_CATEGORY_OTHER_SYMBOL: return CharacterKind::Symbol;
    case HB_UNICODE_GENERAL_CATEGORY_SURROGATE: return CharacterKind::Surrogate;
    default: return CharacterKind::Other;
    }
}

bool IsLetter(char32_t c)
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    return KindOf(c) == CharacterKind::Letter;
}

// A letter or digit of any script; a lone half of a surrogate pair counts,
// so that an address holding one is found whole and refused.
bool IsLetterOrDigit(char32_t c)
{
    if (c < 0x80)
        return IsAsciiLetterOrDigit(c);
    const CharacterKind kind = KindOf(c);
    return kind == CharacterKind::Letter || kind == CharacterKind::Number || kind == CharacterKind::Surrogate;
}

// Marks belong to the word around them, as do the joiners and the marks
// of punctuation that the IDNA rules allow inside a word: the middle dots
// of Catalan "l·l" and of Japanese "ジョン・レノン", the Hebrew geresh and
// gershayim, the Greek numeral sign.
bool JoinsLetters(char32_t c)
{
    switch (c) {
    case 0x00B7:
    case 0x0375:
    case 0x05F3:
    case 0x05F4:
    case 0x200C:
    case 0x200D:
    case 0x30FB:
    case 0xFF65: return true;
    default: return KindOf(c) == CharacterKind::Mark;
    }
}

// The writing system of a letter. Han, kana and hangul are written
// together in one language, so they count as one. Digits, punctuation and
// marks belong to none (Common).
hb_script_t WritingSystem(char32_t c)
{
    switch (const hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), c)) {
    case HB_SCRIPT_INHERITED:
    case HB_SCRIPT_UNKNOWN: return HB_SCRIPT_COMMON;
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA:
    case HB_SCRIPT_HANGUL:
    case HB_SCRIPT_BOPOMOFO: return HB_SCRIPT_HAN;
    default: return script;
    }
}

// The full stops that a host name may be written with ("ex。org"):
// the host mapping reads them as dots.
bool IsFullStopOfAHost(char32_t c) { return c == 0x3002 || c == 0xFF0E || c == 0xFF61; }

// The characters of a web address: those the URI syntax allows ("!", "$",
// "'" and "*" among them), and the letters and digits of every script with
// what joins them ("1ª", "5µm", "col·legi", "für", "泵"), which the link
// carries percent-encoded. A host also holds symbols ("i❤.ws") and the full
// stops of other scripts; the host mapping judges them. Brackets are link
// characters only in pairs (WebAddressAt).
bool IsLinkCharacter(char32_t c, bool inHost)
{
    if (c < 0x80)
        return IsAsciiLetterOrDigit(c) || std::u16string_view(u"!#$%&'*+,-./:;=?@_~").find(static_cast<char16_t>(c)) !=
                                              std::u16string_view::npos;
    if (IsLetterOrDigit(c) || JoinsLetters(c))
        return true;
    return inHost && (KindOf(c) == CharacterKind::Symbol || IsFullStopOfAHost(c));
}

// A character that ends a sentence rather than the address it follows:
// the punctuation of a sentence, and beyond ASCII all but letters, digits
// and marks (a symbol after a host, a full stop of another script).
bool EndsSentence(char32_t c)
{
    if (c < 0x80)
        return std::u16string_view(u".,;:?!'").find(static_cast<char16_t>(c)) != std::u16string_view::npos;
    return !IsLetterOrDigit(c) && KindOf(c) != CharacterKind::Mark;
}

// Every character a mail address's local part may hold unquoted: the
// mailbox of "j.o'brien" or "first.last+tag" is all of it, not its tail.
bool IsLocalPartCharacter(char16_t c)
{
    return IsAsciiLetterOrDigit(c) || WideString(u"!#$%&'*+-/=?^_`{|}~.").find(c) != WideString::npos;
}

// A character that, written against a mail address, would make the
// address only a piece of a longer word: another "@", or a letter or mark
// of the address's own script ("josé@…" is not "jos…"). Letters
// of another script part the address from the text as a blank does.
bool ContinuesWord(char32_t c)
{
    return c == U'@' || KindOf(c) == CharacterKind::Mark ||
           (KindOf(c) == CharacterKind::Letter && WritingSystem(c) == HB_SCRIPT_LATIN);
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

bool IsDomainCharacter(char16_t c) { return IsAsciiLetterOrDigit(c) || c == u'-' || c == u'.'; }

bool StartsWithAt(const WideString &lower, std::size_t at, std::u16string_view marker)
{
    return lower.compare(at, marker.size(), marker) == 0;
}

// The whole address around the "@" at position at, or a link of length 0:
// a local part of the characters a mailbox may hold unquoted, not starting
// with a dot, then a domain of labels joined by single dots, at least two
// of them, none empty, the last of letters. A full stop or hyphen that ends
// the domain ends the sentence, not the address. An address that is only
// the end or the start of a longer word is no address: linking the piece
// would send the mail to another mailbox. The local part goes back no
// further than from.
TdeTextLink AddressAt(const WideString &text, std::size_t at, std::size_t from)
{
    std::size_t first = at;
    while (first > from && IsLocalPartCharacter(text[first - 1]))
        --first;
    std::size_t units = 0;
    if (first > 0 && (IsLocalPartCharacter(text[first - 1]) || ContinuesWord(CodePointBefore(text, first, units))))
        return {};
    while (first < at && text[first] == u'.')
        ++first;
    std::size_t last = at + 1;
    while (last < text.size() && IsDomainCharacter(text[last]))
        ++last;
    if (last < text.size() && (text[last] == u'_' || ContinuesWord(CodePointAt(text, last, units))))
        return {};
    while (last > at + 1 && (text[last - 1] == u'.' || text[last - 1] == u'-'))
        --last;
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
    const WideString domain = text.substr(at + 1, last - at - 1);
    const auto lastDot = domain.rfind(u'.');
    if (first == at || domain.empty() || lastDot == WideString::npos || domain.find(u"..") != WideString::npos ||
        domain.front() == u'.' || domain.front() == u'-')
        return {};
    // The top-level label is a name: "3.0m" after a tank's "@" is a height.
    const WideString top = domain.substr(lastDot + 1);
    if (top.size() < 2 || !std::all_of(top.begin(), top.end(), [](char16_t c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        }))
        return {};
    return TdeTextLink{static_cast<int>(first), static_cast<int>(last - first), TdeLinkKind::lkMail};
}

// The web address that starts with a marker at position at: it runs over
// the link characters and brackets opened inside it ("Pump_(device)"),
// less the punctuation that closes a sentence, and needs a letter or digit
// after the marker. A closing bracket it did not open belongs to the text
// around it: "(see https://ex.org/a)". Each word of the address, between
// its ASCII punctuation, is written in one script: letters of another
// script that follow with no blank are the sentence's ("…/infoをご覧");
// digits and marks take no part. A full stop of another script between
// words of two scripts ends a sentence ("https://ex.cn。然后"), not a label,
// once the host before it has a dot; before, a host of one label is no
// site, and the full stop is its dot ("https://baidu。中国").
TdeTextLink WebAddressAt(const WideString &text, std::size_t at, std::size_t markerLength)
{
    std::size_t last = at;
    std::vector<std::size_t> open;
    bool inHost = true, hostHasDot = false;
    hb_script_t wordScript = HB_SCRIPT_COMMON;
    for (std::size_t units = 1; last < text.size(); last += units) {
        const char32_t c = CodePointAt(text, last, units);
        if (c == U'(') {
            open.push_back(last);
        } else if (c == U')') {
            if (open.empty())
                break;
            open.pop_back();
        } else if (!IsLinkCharacter(c, inHost)) {
            break;
        }
        if (IsLetter(c)) {
            const hb_script_t script = WritingSystem(c);
            if (script != HB_SCRIPT_COMMON) {
                if (wordScript != HB_SCRIPT_COMMON && script != wordScript)
                    break;
                wordScript = script;
            }
        } else if (!IsLetterOrDigit(c) && !JoinsLetters(c) && !IsFullStopOfAHost(c)) {
            wordScript = HB_SCRIPT_COMMON;
        }
        if (inHost && last >= at + markerLength && (c == U'.' || IsFullStopOfAHost(c))) {
            if (!hostHasDot)
                wordScript = HB_SCRIPT_COMMON;
            hostHasDot = true;
        }
        if (last >= at + markerLength && (c == U'/' || c == U'?' || c == U'#'))
            inHost = false;
    }
    // A bracket never closed is not the address's.
    if (!open.empty())
        last = open.front();
    // Punctuation that ends the address ends the sentence around it, as
    // does a symbol or another script's full stop after a host, and a quote
    // mark closes a quotation.
    for (std::size_t units = 0; last > at + markerLength && EndsSentence(CodePointBefore(text, last, units));)
        last -= units;
    // A symbol in a host that the host mapping refuses was the sentence's
    // ("https://ex.org©2024", "https://ex.org→next"): the address ends before
    // it where what comes before still names a dotted host; else there is
    // no address ("https://i❤.ws" is not "https://i").
    const std::size_t hostEnd = std::min(last, text.find_first_of(u"/?#", at + markerLength));
    for (std::size_t i = at + markerLength, units = 1; i < hostEnd; i += units) {
        if (KindOf(CodePointAt(text, i, units)) != CharacterKind::Symbol)
            continue;
        if (!LinkAddressForURI(text.substr(at, last - at), TdeLinkKind::lkWeb).empty())
            break;
        last = i;
        for (std::size_t back = 0; last > at + markerLength && EndsSentence(CodePointBefore(text, last, back));)
            last -= back;
        bool dotted = false;
        for (std::size_t k = at + markerLength, step = 1; k < last && !dotted; k += step) {
            const char32_t d = CodePointAt(text, k, step);
            dotted = d == U'.' || IsFullStopOfAHost(d);
        }
        if (!dotted)
            return {};
        break;
    }
    bool named = false;
    for (std::size_t i = at + markerLength, units = 1; i < last && !named; i += units)
        named = IsLetterOrDigit(CodePointAt(text, i, units));
    if (!named)
        return {};
    return TdeTextLink{static_cast<int>(at), static_cast<int>(last - at), TdeLinkKind::lkWeb};
}

// The first whole link that starts at or after from.
TdeTextLink FirstLinkFrom(const WideString &text, const WideString &lower, std::size_t from)
{
    static constexpr std::u16string_view webMarkers[] = {u"https://", u"http://", u"ftp://", u"www."};
    for (std::size_t i = from; i < lower.size(); ++i) {
        // A marker inside a word starts nothing.
        const bool wordStart = i == from || !IsAsciiLetterOrDigit(lower[i - 1]);
        for (std::u16string_view marker : webMarkers) {
            if (!wordStart || !StartsWithAt(lower, i, marker))
                continue;
            TdeTextLink link = WebAddressAt(text, i, marker.size());
            if (link.Length == 0)
                break;
            // "www.name@host.org" is an address, not a web page.
            if (marker == u"www.") {
                const auto at = text.find(u'@', i);
                if (at != WideString::npos && at < static_cast<std::size_t>(link.Start + link.Length)) {
                    const TdeTextLink address = AddressAt(text, at, from);
                    if (address.Length > 0 && address.Start <= link.Start)
                        return address;
                }
            }
            return link;
        }
        if (text[i] == u'@') {
            const TdeTextLink address = AddressAt(text, i, from);
            if (address.Length > 0)
                return address;
        } else if (StartsWithAt(lower, i, u":\\") && i > from && IsAsciiLetterOrDigit(lower[i - 1]) &&
                   (i - 1 == from || !IsAsciiLetterOrDigit(lower[i - 2]))) {
            const int end = FindFilePathEnd(lower.substr(i - 1));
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

// A host name in its ASCII form, mapped as browsers map it by the Unicode
// IDNA rules (UTS #46, nontransitional: capitals, full-width letters,
// decomposed letters and the full stops of other scripts); empty when the
// rules refuse it.
std::string AsciiHost(std::u16string_view host)
{
    const std::string utf8 = Utf16ToUtf8(host);
    std::uint8_t *ascii = nullptr;
    const int result = idn2_lookup_u8(reinterpret_cast<const std::uint8_t *>(utf8.c_str()), &ascii,
                                      IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
    std::string mapped = result == IDN2_OK && ascii ? reinterpret_cast<const char *>(ascii) : "";
    idn2_free(ascii);
    return mapped;
}

} // namespace

std::string LinkAddressForURI(const WideString &address, TdeLinkKind kind)
{
    const auto isHex = [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    // A lone half of a surrogate pair is no character: the address cannot
    // be written whole.
    for (std::size_t i = 0, units = 1; i < address.size(); i += units) {
        const char32_t c = CodePointAt(address, i, units);
        if (c >= 0xD800 && c <= 0xDFFF)
            return {};
    }
    std::size_t at = kind == TdeLinkKind::lkMail ? address.rfind(u'@') : WideString::npos;
    std::string uri;
    std::size_t i = 0;
    if (kind == TdeLinkKind::lkWeb) {
        // The host, after the scheme and any user, up to its port, path,
        // query or fragment: a name beyond ASCII goes in its ASCII form.
        const std::size_t scheme = address.find(u"://");
        const std::size_t start = scheme == WideString::npos ? 0 : scheme + 3;
        std::size_t end = address.find_first_of(u"/?#", start);
        if (end == WideString::npos)
            end = address.size();
        std::size_t hostStart = start;
        const std::size_t user = address.rfind(u'@', end);
        if (user != WideString::npos && user >= start)
            hostStart = user + 1;
        std::size_t hostEnd = address.find(u':', hostStart);
        if (hostEnd == WideString::npos || hostEnd > end)
            hostEnd = end;
        const std::u16string_view host = std::u16string_view(address).substr(hostStart, hostEnd - hostStart);
        if (std::any_of(host.begin(), host.end(), [](char16_t c) { return c >= 0x80; })) {
            const std::string ascii = AsciiHost(host);
            if (ascii.empty())
                return {};
            for (std::size_t k = 0; k < hostStart; ++k)
                if (address[k] >= 0x80)
                    return {};
            uri = Utf16ToUtf8(address.substr(0, hostStart)) + ascii;
            i = hostEnd;
        }
    }
    for (std::size_t units = 1; i < address.size(); i += units) {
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
        uri += encode ? PercentEncoded(std::u16string_view(address).substr(i, units))
                      : std::string(1, static_cast<char>(c));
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
