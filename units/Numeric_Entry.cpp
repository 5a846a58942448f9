/*
 * Filters keys typed into numeric and file-name edit boxes, reads box or file text back as
 * integers or reals with a validity flag, and supplies small padding and matching helpers. The key
 * filters judge the text as it will be once the key replaces the selection, and refuse a key by
 * setting it to KeyNone. The real readers go in the same order each time: normalise the decimal
 * separator, run a character test, convert strictly through convertReal, then apply the zero and
 * sign rules. The integer readers do the same with IsIntegerText and std::from_chars.
 * FilterRealKey and IsRealTextBeingTyped both use isRealTextPrefix, so they agree on which
 * unfinished texts may still become a number.
 */
#include "units/Numeric_Entry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tessaran {

namespace {

// An empty box must never read as valid: it is replaced by a text that
// fails every test.
constexpr std::string_view Unreadable = "A";

// ASCII digits only; other Unicode digits count as ordinary characters.
bool isDigit(char16_t key) { return key >= u'0' && key <= u'9'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Lets each filter refuse in one statement, "return refuse(key);", with the key already cleared.
bool refuse(char16_t &key)
{
    key = KeyNone;
    return false;
}

// The entry's text with its selected part removed: typing replaces the
// selection. A selection outside the text is clipped to it.
std::u16string withoutSelection(const TEntryText &entry, std::u16string *selected = nullptr)
{
    // Start is clipped to [0, size] first, so that length can then be clipped to what remains: for
    // text "123" with selStart 5 and selLength 2, start is 3, length is 0, and nothing is removed.
    const int size = static_cast<int>(entry.text.size());
    const int start = std::clamp(entry.selStart, 0, size);
    const int length = std::clamp(entry.selLength, 0, size - start);
    if (selected)
        *selected = entry.text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    std::u16string text = entry.text;
    text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    return text;
}

std::string_view trimBlanks(std::string_view text)
{
    // Only the blank ' ' is trimmed; tabs stay and later fail the conversion. An empty or
    // all-blank text gives an empty view.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    // The length runs from the first to the last non-blank inclusive: for "  12 ", first is 2 and
    // last is 3, which gives a length of 2 and the text "12".
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A real written with the given decimal separator: optional sign, digits
// with at most one separator, optional exponent. Blanks around it are
// ignored. Anything else, or a value out of range, fails.
bool convertReal(std::string_view text, char decimalSeparator, double &value)
{
    // The text is rebuilt in the form std::from_chars reads. The separator becomes '.', and a
    // leading '+' is dropped because from_chars takes no leading plus: "+1,5e3" with ',' becomes
    // "1.5e3".
    text = trimBlanks(text);
    std::string plain;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            plain += '-';
        ++i;
    }
    int mantissaDigits = 0;
    bool separatorSeen = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            plain += c;
            ++mantissaDigits;
        } else if (c == decimalSeparator && !separatorSeen) {
            plain += '.';
            separatorSeen = true;
        } else {
            break;
        }
    }
    // A sign or separator with no digits fails here, as do "-", "," and "-,".
    if (mantissaDigits == 0)
        return false;
    // The exponent sign is copied as typed, '+' included, because from_chars accepts a sign after
    // the exponent letter.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        int exponentDigits = 0;
        for (; i < text.size() && isDigit(text[i]); ++i, ++exponentDigits)
            plain += text[i];
        // "1e" and "1e-" stop here.
        if (exponentDigits == 0)
            return false;
    }
    // Anything left over fails, such as a second separator ("1.2.3" stops at the second '.'), a
    // blank inside the number, or a trailing letter.
    if (i != text.size())
        return false;
    double parsed = 0.0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    // A value out of double range, such as "1e999", gives result_out_of_range and fails here.
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

template <typename Integer>
bool convertInteger(std::string_view text, Integer &value)
{
    // For integers, from_chars takes no '+', so "+5" fails. A value outside the type, such as
    // "3000000000" for int32, also fails.
    if (text.empty() || text == "-")
        return false;
    Integer parsed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

template <typename Number>
void applyZeroAndSign(Number value, bool &valid, bool allowZero, bool allowNegative)
{
    // This only ever clears valid and never sets it, so each caller sets valid to true first.
    if (value == 0 && !allowZero)
        valid = false;
    if (value < 0 && !allowNegative)
        valid = false;
}

template <typename Integer>
Integer readInteger(std::string_view text, bool &valid, bool allowZero, bool allowNegative)
{
    if (text.empty())
        text = Unreadable;
    Integer value = 0;
    // The character test allows "-5-", but from_chars stops at the second '-' and the end-pointer
    // check refuses it. The -1 returned is also a readable value, so callers must look at valid.
    if (!IsIntegerText(text) || !convertInteger(text, value)) {
        valid = false;
        return -1;
    }
    valid = true;
    applyZeroAndSign(value, valid, allowZero, allowNegative);
    return value;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so each character counts once
// whatever its length: "é" is two bytes but one character.
int characterCount(const std::string &text)
{
    int count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

// Whether typing may still turn the text into a real: an optional sign,
// digits with at most one separator, and an exponent letter (after at least
// one digit) with an optional sign and digits. "", "-", "1e" and "1.5E-"
// qualify; "e3", "1-" and "1e3e" do not.
template <typename Char>
bool isRealTextPrefix(std::basic_string_view<Char> text, Char decimalSeparator)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == Char('+') || text[i] == Char('-')))
        ++i;
    int digits = 0;
    bool separatorSeen = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= Char('0') && text[i] <= Char('9'))
            ++digits;
        else if (text[i] == decimalSeparator && !separatorSeen)
            separatorSeen = true;
        else
            break;
    }
    // A text that ends inside the mantissa, even "" or "-.", may still become a number.
    if (i == text.size())
        return true;
    // At this point only an exponent letter can continue the text, and only after a digit: "e3"
    // and "1-" fail here.
    if ((text[i] != Char('e') && text[i] != Char('E')) || digits == 0)
        return false;
    ++i;
    if (i < text.size() && (text[i] == Char('+') || text[i] == Char('-')))
        ++i;
    // After the letter and its optional sign, only digits may follow, so "1e3e" fails at the
    // second letter.
    for (; i < text.size(); ++i)
        if (text[i] < Char('0') || text[i] > Char('9'))
            return false;
    return true;
}

// Template deduction does not convert a u16string into a basic_string_view, so the caller in
// FilterRealKey needs this overload.
bool isRealTextPrefix(const std::u16string &text, char16_t decimalSeparator)
{
    return isRealTextPrefix(std::u16string_view(text), decimalSeparator);
}

// The characters a real may be written with: digits, signs, the separator
// and the exponent letter. Blanks are not among them.
bool isRealNumberText(std::string_view text, char decimalSeparator)
{
    // Tests the character set only, which is wider than IsRealText because it includes '+' and
    // exponent letters. The order of the characters is judged by convertReal.
    for (const char c : text)
        if (!isDigit(c) && c != '-' && c != '+' && c != decimalSeparator && c != 'e' && c != 'E')
            return false;
    return true;
}

} // namespace

// This filter looks at the whole text and ignores the selection. A '-' or separator is refused if
// the text already holds one anywhere, and a minus is accepted at any position. Tab and return are
// refused.
bool FilterNumericKey(std::u16string_view text, char16_t &key, bool allowNegative, char16_t decimalSeparator)
{
    const bool inSet = key == KeyBackspace || isDigit(key) || key == decimalSeparator ||
                       (key == u'-' && allowNegative);
    if (!inSet)
        return refuse(key);
    if ((key == u'-' || key == decimalSeparator) && text.find(key) != std::u16string_view::npos)
        return refuse(key);
    return true;
}

bool FilterIntegerKey(const TEntryText &entry, char16_t &key, bool allowNegative, int maximumLength)
{
    // The selection is removed first, so a key typed over a selected "-" or over selected digits
    // is judged without them. For "1234" with a maximum of 4, all selected, the text becomes ""
    // and a digit is accepted.
    const std::u16string text = withoutSelection(entry);
    const bool inSet = key == KeyBackspace || key == KeyTab || key == KeyReturn || isDigit(key) ||
                       (key == u'-' && allowNegative);
    if (!inSet)
        return refuse(key);
    if (key == u'-' && text.find(u'-') != std::u16string::npos)
        return refuse(key);
    // The length counts every character, the minus included: "-123" with a maximum of 4 refuses
    // another digit.
    if (isDigit(key) && static_cast<int>(text.size()) >= maximumLength)
        return refuse(key);
    return true;
}

bool FilterRealKey(const TEntryText &entry, char16_t &key, bool allowNegative, int maximumPreDecimalDigits,
                   int maximumPostDecimalDigits, char16_t decimalSeparator, std::string *message)
{
    if (message)
        message->clear();
    const std::u16string text = withoutSelection(entry);
    // The cursor is the selection start, which is where the key lands once the selection is
    // removed.
    const int cursor = std::clamp(entry.selStart, 0, static_cast<int>(entry.text.size()));

    // The exponent letter and its sign are taken wherever they can still
    // make a number ("1.5E-2"); a leading minus only where negatives are
    // allowed.
    const bool sign = key == u'-' || key == u'+';
    const bool exponent = key == u'e' || key == u'E';
    const bool inSet = key == KeyBackspace || key == KeyTab || key == KeyReturn || isDigit(key) ||
                       key == decimalSeparator || sign || exponent;
    if (!inSet)
        return refuse(key);

    if (sign || exponent || key == decimalSeparator) {
        // A second sign or separator, a sign or letter out of place: never a number.
        const std::size_t at = static_cast<std::size_t>(std::min(cursor, static_cast<int>(text.size())));
        // The key is tried in place. For "12", a '-' at cursor 0 gives "-12", a prefix, while a
        // '-' at cursor 2 gives "12-", which is not.
        std::u16string typed = text;
        typed.insert(at, 1, key);
        if (!isRealTextPrefix(typed, decimalSeparator))
            return refuse(key);
        // The place of a minus is checked after the prefix test, so a minus after an exponent
        // letter ("1e-") is accepted even when negatives are not.
        if (key == u'-' && at == 0 && !allowNegative)
            return refuse(key);
        return true;
    }

    if (isDigit(key)) {
        // The digit limits bound the mantissa; the exponent's digits are
        // judged with the whole number when it is committed.
        const std::size_t mark = text.find_first_of(u"eE");
        if (mark != std::u16string::npos && cursor > static_cast<int>(mark))
            return true;
        // With no exponent letter, mark is npos and the mantissa is the whole text.
        const std::u16string mantissa = text.substr(0, mark);
        const std::size_t at = mantissa.find(decimalSeparator);
        const int length = static_cast<int>(mantissa.size());
        // 1-based position of the separator, or just past the end.
        const int separator = at == std::u16string::npos ? length + 1 : static_cast<int>(at) + 1;
        // Example with at most 3 digits before the separator: for "123" with the cursor at 3,
        // separator is 4, which exceeds 3, and the cursor 3 is not past 3, so the digit is
        // refused. With no separator the whole length counts, the sign included.
        if (separator > maximumPreDecimalDigits && cursor <= maximumPreDecimalDigits) {
            if (message)
                *message = MaxPreDecimalDigitsMessage;
            return refuse(key);
        }
        // length - separator is the number of characters after the separator, or -1 without one.
        // Example with at most 2 digits after it: for "1.25" with the cursor at 4, separator is 2,
        // 4 - 2 = 2 reaches the limit, and the cursor is past the separator, so the digit is
        // refused.
        if (length - separator >= maximumPostDecimalDigits && cursor >= separator) {
            if (message)
                *message = MaxPostDecimalDigitsMessage;
            return refuse(key);
        }
    }
    return true;
}

bool FilterFileNameKey(char16_t &key, bool allowPoint)
{
    // ASCII letters, digits, '-' and '_' are accepted, and '.' only when allowPoint is set; tab
    // and return are refused.
    const bool inSet = key == KeyBackspace || key == u'-' || isDigit(key) || (key >= u'A' && key <= u'Z') ||
                       key == u'_' || (key >= u'a' && key <= u'z') || (key == u'.' && allowPoint);
    return inSet ? true : refuse(key);
}

namespace {
// One reading for both readers; they differ only in the texts they take.
double readRealAs(bool (*accepts)(std::string_view, char), std::string_view text, bool &valid, bool allowZero,
                  bool allowNegative, char decimalSeparator)
{
    std::string normalised(text);
    // The separator is normalised before the character test, so "1.5" typed where ',' is the
    // separator reads as 1.5.
    NormaliseDecimalSeparator(normalised, decimalSeparator);
    if (normalised.empty())
        normalised = Unreadable;
    double value = 0.0;
    // The character test alone lets "1-2" through; the strict conversion refuses it.
    if (!accepts(normalised, decimalSeparator) || !convertReal(normalised, decimalSeparator, value)) {
        valid = false;
        return -1.0;
    }
    valid = true;
    applyZeroAndSign(value, valid, allowZero, allowNegative);
    return value;
}
} // namespace

double ReadRealFromString(std::string_view text, bool &valid, bool allowZero, bool allowNegative,
                          char decimalSeparator)
{
    // IsRealText has no '+' or exponent letter, so "1e3" is unreadable here but readable through
    // ReadRealFromEntry.
    return readRealAs(IsRealText, text, valid, allowZero, allowNegative, decimalSeparator);
}

double ReadRealFromEntry(std::string_view text, bool &valid, bool allowZero, bool allowNegative,
                         char decimalSeparator)
{
    return readRealAs(isRealNumberText, text, valid, allowZero, allowNegative, decimalSeparator);
}

bool IsRealTextBeingTyped(std::string_view text, char decimalSeparator)
{
    std::string normalised(text);
    NormaliseDecimalSeparator(normalised, decimalSeparator);
    double value = 0.0;
    // Prefix and unfinished: "1e" and "" give true, while "12" and "1e3" give false because they
    // already convert. Blanks are not trimmed here, so " 1e" gives false.
    return isRealTextPrefix(std::string_view(normalised), decimalSeparator) &&
           !convertReal(normalised, decimalSeparator, value);
}

double ReadRealFromEdit(std::string_view editText, bool &valid, bool allowZero, bool allowNegative,
                        char decimalSeparator)
{
    // A lone minus is a negative number on its way: it reads as 0 and is
    // judged as 0, so a caller's earlier flag never decides.
    if (editText == "-") {
        valid = true;
        applyZeroAndSign(0.0, valid, allowZero, allowNegative);
        return 0.0;
    }
    return ReadRealFromEntry(editText, valid, allowZero, allowNegative, decimalSeparator);
}

std::int32_t ReadIntegerFromString(std::string_view text, bool &valid, bool allowZero, bool allowNegative)
{
    return readInteger<std::int32_t>(text, valid, allowZero, allowNegative);
}

// Same reading as ReadIntegerFromString. A lone "-" fails here, unlike in ReadRealFromEdit.
std::int32_t ReadIntegerFromEdit(std::string_view editText, bool &valid, bool allowZero, bool allowNegative)
{
    return readInteger<std::int32_t>(editText, valid, allowZero, allowNegative);
}

std::int64_t ReadInt64FromString(std::string_view text, bool &valid, bool allowZero, bool allowNegative)
{
    return readInteger<std::int64_t>(text, valid, allowZero, allowNegative);
}

double ReadPositiveRealFromEdit(std::string_view editText, bool &valid, bool allowZeroOrNegative,
                                char decimalSeparator)
{
    std::string normalised(editText);
    NormaliseDecimalSeparator(normalised, decimalSeparator);
    if (normalised.empty())
        normalised = Unreadable;
    double value = 0.0;
    // With no character test, '+', exponents and surrounding blanks are accepted.
    if (!convertReal(normalised, decimalSeparator, value)) {
        valid = false;
        return -1.0;
    }
    // "0" and "-3" read with valid false unless allowZeroOrNegative is set.
    valid = value > 0.0 || allowZeroOrNegative;
    return value;
}

bool CheckRealInEdit(std::string_view editText, bool allowZeroOrNegative, char decimalSeparator)
{
    bool valid = false;
    ReadPositiveRealFromEdit(editText, valid, allowZeroOrNegative, decimalSeparator);
    return valid;
}

void NormaliseDecimalSeparator(std::string &text, char decimalSeparator)
{
    // Only '.' and ',' are swapped; any other separator leaves the text unchanged. With ',',
    // "1.234,5" becomes "1,234,5", which then fails conversion.
    const char other = decimalSeparator == '.' ? ',' : decimalSeparator == ',' ? '.' : '\0';
    if (other == '\0')
        return;
    const std::size_t at = text.find(other);
    if (at != std::string::npos)
        text[at] = decimalSeparator;
}

// Only the first occurrence changes; any later ones stay.
std::string DecimalSeparatorToPoint(std::string_view text, char decimalSeparator)
{
    std::string result(text);
    const std::size_t at = result.find(decimalSeparator);
    if (at != std::string::npos)
        result[at] = '.';
    return result;
}

// Characters only: "", "-", "--" and "1-2" all pass.
bool IsIntegerText(std::string_view text)
{
    for (const char c : text)
        if (!isDigit(c) && c != '-')
            return false;
    return true;
}

bool IsRealText(std::string_view text, char decimalSeparator)
{
    for (const char c : text)
        if (!isDigit(c) && c != '-' && c != decimalSeparator)
            return false;
    return true;
}

bool IsRealTextWithSeparatorOrPoint(std::string_view text, char decimalSeparator)
{
    // Each test allows one separator kind, so "1,5" and "1.5" both pass with ',' but "1.2,5" does
    // not.
    return IsRealText(text, decimalSeparator) || IsRealText(text, '.');
}

void PadLeft(std::string &text, int width) { PadLeftWith(text, ' ', width); }

// A text already at or over the width is left unchanged and is never cut. "é" padded to 3 counts
// as one character and gets two blanks.
void PadRight(std::string &text, int width)
{
    const int count = characterCount(text);
    if (count < width)
        text.append(static_cast<std::size_t>(width - count), ' ');
}

void PadLeftWith(std::string &text, char character, int width)
{
    const int count = characterCount(text);
    if (count < width)
        text.insert(0, static_cast<std::size_t>(width - count), character);
}

std::string LineBreaksToSpaces(std::string_view text) { return ReplaceLineBreaks(text, " "); }

// "\r\n" becomes one replacement, and a lone '\n' simply vanishes. The reserve fits the input
// size; a longer replacement grows the string beyond it.
std::string ReplaceLineBreaks(std::string_view text, std::string_view replacement)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        if (c == '\n')
            continue;
        if (c == '\r')
            result += replacement;
        else
            result += c;
    }
    return result;
}

std::string RemoveSpaces(std::string_view text)
{
    std::string result;
    for (const char c : text)
        if (c != ' ')
            result += c;
    return result;
}

namespace {

// Only ASCII A-Z is lowered; other bytes, UTF-8 included, are kept as they are.
std::string matchKey(std::string_view text, bool dropPoints)
{
    std::string result;
    for (char c : text) {
        if (c == ' ' || c == '-' || (dropPoints && c == '.'))
            continue;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        result += c;
    }
    return result;
}

} // namespace

std::string FilterMatchKey(std::string_view text) { return matchKey(text, false); }

std::string NameMatchKey(std::string_view text) { return matchKey(text, true); }

} // namespace tessaran
