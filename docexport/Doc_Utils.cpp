/*
 * Turns doubles, colours and strings into the text forms the export writers emit. Each float
 * format starts from ToDecimal, which has std::to_chars round the magnitude to the requested
 * significant digits and splits the result into a digit string and a decimal exponent.
 * FormatExponent, FormatGeneral and FormatFixed then lay those digits out, and FloatToPDFStrF
 * clamps its arguments and picks one of them. The colour helpers first resolve system colours
 * through ResolvedRGB, and the hex helpers share one digit table. The wide-string helpers take
 * 1-based positions and return an empty string or 0 for out-of-range input instead of failing.
 */
#include "docexport/Doc_Utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <numbers>

#include "docexport/Measurement_Units.h"
#include "platform/Font_Engine.h"

namespace tessaran {

namespace {

// Decimal digits and exponent of value rounded to `precision` significant
// digits: value ~ 0.d1d2d3... x 10^(exponent + 1).
struct Decimal {
    bool negative = false;
    std::string digits; // at least one digit, no leading zero unless the value is 0
    int exponent = 0;   // of the first digit
};

// std::to_chars in scientific form with precision - 1 decimals yields exactly precision
// significant digits. For 1234.56 with precision 5 the text is "1.2346e+03", which gives digits
// "12346" and exponent 3. The sign is taken separately with signbit, so -0.0 counts as negative.
Decimal ToDecimal(double value, int precision)
{
    Decimal result;
    result.negative = std::signbit(value);
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                                   precision - 1);
    (void)ec;
    std::string text(buffer, end);
    // Every character before the 'e' except the point is a digit, and atoi reads the signed
    // exponent after it, so "+03" gives 3.
    const auto e = text.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            result.digits += text[i];
    result.exponent = std::atoi(text.c_str() + e + 1);
    return result;
}

// Upper-case NAN, INF and -INF, returned before any rounding is tried.
std::string NonFinite(double value)
{
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// Keeps every rounded digit, trailing zeros included, and pads the exponent with leading zeros to
// at least digits places. 1234.56 with precision 5 and digits 2 gives "1.2346E+03", and with
// digits 0 gives "1.2346E+3".
std::string FormatExponent(double value, int precision, int digits)
{
    const Decimal d = ToDecimal(value, precision);
    std::string text = d.negative ? "-" : "";
    text += d.digits[0];
    if (d.digits.size() > 1) {
        text += '.';
        text += d.digits.substr(1);
    }
    std::string exponent = std::to_string(std::abs(d.exponent));
    while (static_cast<int>(exponent.size()) < digits)
        exponent.insert(exponent.begin(), '0');
    text += d.exponent < 0 ? "E-" : "E+";
    return text + exponent;
}

std::string FormatGeneral(double value, int precision)
{
    // Both zeros, -0.0 included, print as "0" without going through ToDecimal.
    if (value == 0)
        return "0";
    Decimal d = ToDecimal(value, precision);
    // Trailing zeros are dropped but one digit always stays, so 1500 keeps "15" with exponent 3.
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    std::string text = d.negative ? "-" : "";
    // Exponent form is used only when the first digit's place reaches precision or lies below the
    // fourth decimal. 1e20 at precision 15 gives "1E20", while 0.00012 (exponent -4) stays
    // positional.
    if (d.exponent >= precision || d.exponent < -4) {
        text += d.digits[0];
        if (d.digits.size() > 1)
            text += "." + d.digits.substr(1);
        return text + "E" + std::to_string(d.exponent);
    }
    if (d.exponent < 0) {
        // The zeros between the point and the first digit number -exponent - 1: 0.00012 has
        // exponent -4, so three zeros give "0.00012".
        text += "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
        return text;
    }
    const std::size_t integerDigits = static_cast<std::size_t>(d.exponent) + 1;
    // Fewer digits than integer places are padded with zeros, so digits "15" with exponent 3 give
    // "1500". Otherwise the point goes after exponent + 1 digits, so "125" with exponent 1 gives
    // "12.5".
    if (d.digits.size() <= integerDigits)
        return text + d.digits + std::string(integerDigits - d.digits.size(), '0');
    return text + d.digits.substr(0, integerDigits) + "." + d.digits.substr(integerDigits);
}

std::string FormatFixed(double value, int precision, int digits)
{
    if (value != 0) {
        const Decimal d = ToDecimal(value, precision);
        // An integer part longer than precision digits switches to exponent form with no exponent
        // padding: 12345 at precision 3 gives "1.23E+4".
        if (d.exponent + 1 > precision)
            return FormatExponent(value, precision, 0);
        // Round to the significant digits first, as the run-time formatting does;
        // beyond 17 digits a double carries nothing more.
        if (precision < 17) {
            // The rounded digits are rebuilt as 0.ddd e(exponent + 1) and parsed back. For
            // example, 1.2345 at precision 3 becomes 1.23 before the fixed formatting adds the
            // decimals.
            std::string text = (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.exponent + 1);
            std::from_chars(text.data(), text.data() + text.size(), value);
        }
    }
    // The check above holds the integer part to at most 18 digits, and the caller allows at most
    // 18 decimals, so the text fits well inside this buffer.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    (void)ec;
    std::string text(buffer, end);
    // A text made only of '-', '0' and '.' is a negative value that rounded to zero, such as
    // -0.00001 with 4 decimals giving "-0.0000", and its sign is removed.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

const char kHexDigits[] = "0123456789ABCDEF";

// Maps one UTF-16 unit to one unit, so folded copies keep the positions of the original text. Only
// ASCII and Latin-1 capitals change.
char16_t FoldCase(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 32);
    // Latin-1 capitals, except the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char16_t>(c + 32);
    return c;
}

} // namespace

std::string FloatToPDFStrF(TFloatFormat format, int precision, int digits, double value)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    // Precision is held to 1..18, and digits to 0..4 for exponents and 0..18 for decimals, so
    // out-of-range requests still format. Non-finite values have already returned.
    precision = std::clamp(precision, 1, 18);
    switch (format) {
    case TFloatFormat::ffExponent:
        return FormatExponent(value, precision, std::clamp(digits, 0, 4));
    case TFloatFormat::ffFixed:
        return FormatFixed(value, precision, std::clamp(digits, 0, 18));
    case TFloatFormat::ffGeneral:
        break;
    }
    return FormatGeneral(value, precision);
}

std::string FloatToPDFStr(double value)
{
    return FloatToPDFStrF(TFloatFormat::ffGeneral, 15, 0, value);
}

TColor GetSysColor(int index)
{
    // Indices outside 0..255 give black instead of reaching ColorToRGB.
    if (index < 0 || index > 0xFF)
        return clBlack;
    return ColorToRGB(clSystemColor | index);
}

void ResolveSysColor(TColor &color)
{
    const auto bits = static_cast<std::uint32_t>(color);
    // A high byte of 0xFF marks the system-colour form, so 0xFF000005 becomes GetSysColor(5). A
    // low part above 0xFF resolves to black.
    if ((bits >> 24) == 0xFF)
        color = GetSysColor(static_cast<int>(bits & 0xFFFFFF));
}

namespace {
// Either form of system colour resolved, then red, green, blue bytes.
std::uint32_t ResolvedRGB(TColor color)
{
    ResolveSysColor(color);
    // Masked to the low three bytes, red lowest, which is how both callers read them.
    return static_cast<std::uint32_t>(ColorToRGB(color)) & 0xFFFFFF;
}
} // namespace

std::string ColorToPDFRGB(TColor color)
{
    const std::uint32_t rgb = ResolvedRGB(color);
    std::string text;
    // Shifts 0, 8 and 16 take red, green and blue in that order. A byte of 128 gives 128 / 255,
    // written as "0.5020".
    for (int shift = 0; shift <= 16; shift += 8) {
        char buffer[32];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, ((rgb >> shift) & 0xFF) / 255.0,
                                       std::chars_format::fixed, 4);
        (void)ec;
        if (!text.empty())
            text += ' ';
        text.append(buffer, end);
    }
    return text;
}

std::string ColorToHex(TColor color)
{
    const std::uint32_t rgb = ResolvedRGB(color);
    std::string text;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned byte = (rgb >> shift) & 0xFF;
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0xF];
    }
    return text;
}

std::string StrToHex(const std::string &text)
{
    std::string result;
    result.reserve(text.size() * 2);
    for (unsigned char c : text) {
        result += kHexDigits[c >> 4];
        result += kHexDigits[c & 0xF];
    }
    return result;
}

std::string WideStrToHex(const WideString &text)
{
    std::string result;
    result.reserve(text.size() * 4);
    for (char16_t c : text)
        for (int shift = 12; shift >= 0; shift -= 4)
            result += kHexDigits[(c >> shift) & 0xF];
    return result;
}

bool IsHexString(const std::string &text)
{
    for (char c : text)
        if (HexDigitValue(c) < 0)
            return false;
    return true;
}

bool HexToByte(const std::string &text, std::uint8_t &value)
{
    value = 0;
    // A non-hex character is the failure case, reported by returning true with value 0. The empty
    // string passes and yields 0 with false.
    if (!IsHexString(text))
        return true;
    unsigned accumulated = 0;
    unsigned weight = 1;
    // Digits are read from the right with weights 1 and 16, so only the last two count: "1A3"
    // gives 3 + 10 x 16 = 163.
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        accumulated = (accumulated + static_cast<unsigned>(HexDigitValue(*it)) * weight) & 0xFF;
        weight = (weight * 16) & 0xFF; // past two digits the weight is 0 modulo 256
    }
    value = static_cast<std::uint8_t>(accumulated);
    return false;
}

std::string PdfLiteralString(const std::string &bytes)
{
    std::string result = "(";
    result.reserve(bytes.size() + 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // The three characters that could close or escape the literal get a backslash. Bytes from
        // 0x80 up pass through unchanged.
        if (c == '(' || c == ')' || c == '\\') {
            result += '\\';
            result += c;
        } else if (b < 0x20 || b == 0x7F) {
            char octal[5];
            // A control byte becomes a backslash and three octal digits, so byte 10 becomes \012.
            // The five chars hold these four and the terminating null.
            std::snprintf(octal, sizeof octal, "\\%03o", b);
            result += octal;
        } else {
            result += c;
        }
    }
    return result + ")";
}

std::string PdfName(const std::string &bytes)
{
    static const std::string delimiters = "()<>[]{}/%#";
    std::string name;
    name.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Any byte outside "!".."~" or among the delimiters is written as "#" and two hex digits,
        // so a blank becomes "#20". The delimiters include "#", so a literal "#" never reads as
        // the start of a code.
        if (b < 0x21 || b > 0x7E || delimiters.find(c) != std::string::npos) {
            char code[4];
            std::snprintf(code, sizeof code, "#%02X", b);
            name += code;
        } else {
            name += c;
        }
    }
    return name;
}

WideString EscapePDFString(const WideString &text)
{
    constexpr int kTabStop = 8;
    WideString result;
    result.reserve(text.size());
    // Counts input characters, not output ones, so an escaped "(" advances one column, and
    // backspace and form feed advance none.
    int column = kTabStop; // columns left to the next tab stop
    for (char16_t c : text) {
        switch (c) {
        case u'(': result += u"\\("; --column; break;
        case u')': result += u"\\)"; --column; break;
        case u'\\': result += u"\\\\"; --column; break;
        case u'\r': result += u"\\r"; --column; break;
        case u'\n': result += u"\\n"; --column; break;
        case u'\b': result += u"\\b"; break;
        case u'\f': result += u"\\f"; break;
        case u'\t':
            // A tab fills the remaining columns: after "ab" six remain, so six blanks reach the
            // stop. A tab that starts exactly at a stop adds eight.
            result.append(static_cast<std::size_t>(column), u' ');
            column = 0;
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                const char16_t octal[] = {u'\\', static_cast<char16_t>(u'0' + (c >> 6)),
                                          static_cast<char16_t>(u'0' + ((c >> 3) & 7)),
                                          static_cast<char16_t>(u'0' + (c & 7)), 0};
                result += octal;
            } else {
                result += c;
            }
            --column;
            break;
        }
        // After the eighth column, or after a tab, the count starts over at a full stop width.
        if (column == 0)
            column = kTabStop;
    }
    return result;
}

TSize GetTextSize(const WideString &text, const TFont &font) { return MeasureText(font, text).Extent; }

// Points are 1/72 inch, so pixels are first divided by the screen's pixels per inch.
long double PixelsToPoints(long double pixels) { return pixels / ScreenPixelsPerInch * 72; }
long double PointsToPixels(long double points) { return points * PixelsPerPoint; }
double DegToRad(double degrees) { return degrees * std::numbers::pi / 180; }
double RadToDeg(double radians) { return radians * 180 / std::numbers::pi; }

WideString RightWideStr(const WideString &text, int count)
{
    if (count <= 0)
        return {};
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(count));
    return text.substr(text.size() - n);
}

WideString CopyWideStr(const WideString &text, int start, int count)
{
    // A start before 1 counts as 1, and substr cuts a count that runs past the end, so
    // CopyWideStr(u"abc", 0, 9) gives "abc".
    if (start < 1)
        start = 1;
    if (count <= 0 || static_cast<std::size_t>(start) > text.size())
        return {};
    return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

int PosWideStr(const WideString &pattern, const WideString &text, int start)
{
    // An empty pattern or a start outside the text finds nothing. Otherwise the zero-based find
    // result is turned back into a 1-based position.
    if (pattern.empty() || start < 1 || static_cast<std::size_t>(start) > text.size())
        return 0;
    const std::size_t found = text.find(pattern, static_cast<std::size_t>(start - 1));
    return found == WideString::npos ? 0 : static_cast<int>(found) + 1;
}

WideString ReplaceAllText(const WideString &text, const WideString &oldPattern, const WideString &newPattern)
{
    if (text.empty())
        return {};
    if (oldPattern.empty())
        return text;
    // Matching runs on case-folded copies, but text is copied from the original, so the parts
    // between matches keep their case. Folding keeps the lengths equal, so indices in the copies
    // and in the original agree.
    WideString folded(text), foldedPattern(oldPattern);
    for (auto &c : folded)
        c = FoldCase(c);
    for (auto &c : foldedPattern)
        c = FoldCase(c);
    WideString result;
    std::size_t from = 0;
    for (std::size_t at = folded.find(foldedPattern); at != WideString::npos;
         at = folded.find(foldedPattern, from)) {
        result.append(text, from, at - from);
        result += newPattern;
        // The search resumes after the whole match, so matches never overlap: replacing "aa" in
        // "aaa" replaces only the first two characters.
        from = at + oldPattern.size();
    }
    result.append(text, from, WideString::npos);
    return result;
}

} // namespace tessaran
