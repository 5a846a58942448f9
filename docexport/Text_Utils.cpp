#include "docexport/Text_Utils.h"

#include <algorithm>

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

bool IsAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// A letter, digit or mark of a script beyond ASCII, as a host name or a
// path may hold it ("für", "münchen", "泵"); not the punctuation, symbols
// and spaces of any script, which end an address as ASCII punctuation does.
// The halves of a surrogate pair count as letters.
bool IsLetterBeyondAscii(char16_t c)
{
    if (c < 0xC0 || c == 0xD7 || c == 0xF7)
        return false;
    if (c == 0x037E || c == 0x0387 || c == 0x060C || c == 0x061B || c == 0x061F || c == 0x06D4 || c == 0x0964 ||
        c == 0x0965)
        return false;
    return !((c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xE000 && c <= 0xF8FF) ||
             (c >= 0xFE10 && c <= 0xFE1F) || (c >= 0xFE30 && c <= 0xFE6F) || (c >= 0xFF00 && c <= 0xFF0F) ||
             (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65) ||
             c >= 0xFFF0);
}

// The characters of a web address's path, query and fragment, as the URI
// syntax allows them ("!", "$", "'" and "*" among them), and the letters
// of other scripts, which the link carries percent-encoded. Brackets are
// link characters only in pairs (WebAddressAt).
bool IsLinkCharacter(char16_t c)
{
    return IsAsciiLetterOrDigit(c) || IsLetterBeyondAscii(c) ||
           WideString(u"!#$%&'*+,-./:;=?@_~").find(c) != WideString::npos;
}

// Every character a mail address's local part may hold unquoted: the
// mailbox of "j.o'brien" or "first.last+tag" is all of it, not its tail.
bool IsLocalPartCharacter(char16_t c)
{
    return IsAsciiLetterOrDigit(c) || WideString(u"!#$%&'*+-/=?^_`{|}~.").find(c) != WideString::npos;
}

// A character that, written against an address, would make the address
// only a piece of a longer word: another "@", or a letter of a script that
// parts its words with blanks (an accented Latin, a Greek or a Cyrillic
// letter: "josé@…" is not "jos…"). Scripts written without blanks between
// words may run up to an address.
bool ContinuesWord(char16_t c)
{
    return c == u'@' || (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) || (c >= 0x0370 && c <= 0x052F) ||
           (c >= 0x1E00 && c <= 0x1FFF);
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
    if (first > 0 && (IsLocalPartCharacter(text[first - 1]) || ContinuesWord(text[first - 1])))
        return {};
    while (first < at && text[first] == u'.')
        ++first;
    std::size_t last = at + 1;
    while (last < text.size() && IsDomainCharacter(text[last]))
        ++last;
    if (last < text.size() && (text[last] == u'_' || ContinuesWord(text[last])))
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
// around it: "(see https://ex.org/a)".
TdeTextLink WebAddressAt(const WideString &text, std::size_t at, std::size_t markerLength)
{
    std::size_t last = at;
    std::vector<std::size_t> open;
    for (; last < text.size(); ++last) {
        if (text[last] == u'(') {
            open.push_back(last);
        } else if (text[last] == u')') {
            if (open.empty())
                break;
            open.pop_back();
        } else if (!IsLinkCharacter(text[last])) {
            break;
        }
    }
    // A bracket never closed is not the address's.
    if (!open.empty())
        last = open.front();
    // Punctuation that ends the address ends the sentence around it, and a
    // quote mark closes a quotation.
    while (last > at + markerLength && WideString(u".,;:?!'").find(text[last - 1]) != WideString::npos)
        --last;
    bool named = false;
    for (std::size_t i = at + markerLength; i < last && !named; ++i)
        named = IsAsciiLetterOrDigit(text[i]) || IsLetterBeyondAscii(text[i]);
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

// The code points of a text; an unpaired surrogate stands for itself.
std::vector<char32_t> CodePointsOf(std::u16string_view text)
{
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        points.push_back(c);
    }
    return points;
}

// "%" and two hexadecimal digits for each byte of the character's UTF-8 form.
std::string PercentEncoded(char32_t c)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    std::string escaped;
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        escaped += '%';
        escaped += hex[byte >> 4];
        escaped += hex[byte & 15];
    }
    return escaped;
}

// The small letter of a capital of the Latin, Greek and Cyrillic
// alphabets; other characters as they are.
char32_t SmallLetter(char32_t c)
{
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if (((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x460 && c <= 0x4BF)) && c % 2 == 0)
        return c + 1;
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 1)
        return c + 1;
    return c;
}

// The Punycode form of a label (RFC 3492) after "xn--", or empty when it
// cannot have one.
std::string Punycode(const std::vector<char32_t> &label)
{
    constexpr std::uint32_t base = 36, tMin = 1, tMax = 26, skew = 38, damp = 700;
    const auto digit = [](std::uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); };
    const auto adapt = [&](std::uint32_t delta, std::uint32_t points, bool first) {
        delta = first ? delta / damp : delta / 2;
        delta += delta / points;
        std::uint32_t k = 0;
        while (delta > ((base - tMin) * tMax) / 2) {
            delta /= base - tMin;
            k += base;
        }
        return k + (base - tMin + 1) * delta / (delta + skew);
    };
    std::string output;
    for (char32_t c : label)
        if (c < 0x80)
            output += static_cast<char>(c);
    const std::uint32_t basic = static_cast<std::uint32_t>(output.size());
    std::uint32_t handled = basic;
    if (basic > 0)
        output += '-';
    std::uint32_t n = 0x80, delta = 0, bias = 72;
    while (handled < label.size()) {
        std::uint32_t m = 0x10FFFF + 1;
        for (char32_t c : label)
            if (c >= n && c < m)
                m = c;
        if ((m - n) > (0xFFFFFFFFu - delta) / (handled + 1))
            return {};
        delta += (m - n) * (handled + 1);
        n = m;
        for (char32_t c : label) {
            if (c < n && ++delta == 0)
                return {};
            if (c != n)
                continue;
            std::uint32_t q = delta;
            for (std::uint32_t k = base;; k += base) {
                const std::uint32_t t = k <= bias ? tMin : k >= bias + tMax ? tMax : k - bias;
                if (q < t)
                    break;
                output += digit(t + (q - t) % (base - t));
                q = (q - t) / (base - t);
            }
            output += digit(q);
            bias = adapt(delta, handled + 1, handled == basic);
            delta = 0;
            ++handled;
        }
        ++delta;
        ++n;
    }
    return output;
}

// A host name in its ASCII form: each label with a letter beyond ASCII in
// small letters and Punycode after "xn--". Empty when a label cannot be
// written so (too long, or not a character at all).
std::string AsciiHost(std::u16string_view host)
{
    std::string ascii;
    std::size_t from = 0;
    for (;;) {
        const std::size_t dot = host.find(u'.', from);
        const std::u16string_view label = host.substr(from, dot == std::u16string_view::npos ? dot : dot - from);
        std::vector<char32_t> points = CodePointsOf(label);
        if (std::all_of(points.begin(), points.end(), [](char32_t c) { return c < 0x80; })) {
            for (char32_t c : points)
                ascii += static_cast<char>(c);
        } else {
            for (char32_t &c : points) {
                if (c >= 0xD800 && c <= 0xDFFF)
                    return {};
                c = SmallLetter(c);
            }
            const std::string encoded = Punycode(points);
            if (encoded.empty() || encoded.size() + 4 > 63)
                return {};
            ascii += "xn--" + encoded;
        }
        if (dot == std::u16string_view::npos)
            return ascii;
        ascii += '.';
        from = dot + 1;
    }
}

} // namespace

std::string LinkAddressForURI(const WideString &address, TdeLinkKind kind)
{
    const auto isHex = [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    std::size_t at = kind == TdeLinkKind::lkMail ? address.rfind(u'@') : WideString::npos;
    std::string uri;
    std::size_t i = 0;
    if (kind == TdeLinkKind::lkWeb) {
        // The host, after the scheme and any user, up to its port, path,
        // query or fragment: a name in another script goes in its ASCII form.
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
    for (; i < address.size(); ++i) {
        char32_t c = address[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < address.size() && address[i + 1] >= 0xDC00 &&
            address[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (address[i + 1] - 0xDC00);
            uri += PercentEncoded(c);
            ++i;
            continue;
        }
        // A lone half of a surrogate pair is no character: the address
        // cannot be written whole.
        if (c >= 0xD800 && c <= 0xDFFF)
            return {};
        bool encode = c < 0x21 || c > 0x7E;
        if (at != WideString::npos && i < at)
            // Unreserved characters and those a mailto address may hold as
            // they are; the rest would start a query, a fragment or an escape.
            encode = encode ||
                     !(IsAsciiLetterOrDigit(static_cast<char16_t>(c)) ||
                       WideString(u"-._~!$'()*+,;:@").find(static_cast<char16_t>(c)) != WideString::npos);
        else if (c == u'%')
            encode = !(i + 2 < address.size() && isHex(address[i + 1]) && isHex(address[i + 2]));
        uri += encode ? PercentEncoded(c) : std::string(1, static_cast<char>(c));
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
