// The rich text reader. It knows the fonts, sizes, bold, italic, underline,
// strike-out, colours, paragraphs, alignment, indents, tabs and line breaks
// of the format; pictures, objects, fields' instructions, headers, footers,
// style sheets and document information are passed over.

#include "docexport/Rich_Text.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/Codepage1252.h"
#include "platform/Stream.h"

namespace tessaran {

// Sums the sizes of the run texts, so a paragraph with no runs, or with only empty runs, gives 0;
// the paragraph break is not counted here, and TextLength and DrawRichText add one for it.
std::size_t TRichTextParagraph::Length() const
{
    std::size_t n = 0;
    for (const auto &run : Runs)
        n += run.Text.size();
    return n;
}

namespace {

// Deeper nesting than this is not a document but an attack on the stack.
constexpr int MaxGroupDepth = 256;

// FontIndex -1 matches no font table entry, so CurrentFont keeps the default font's name until \f
// names a font; 24 half points give size (24 + 1) / 2 = 12; ColorIndex 0 is never looked up, so it
// means the default font's colour.
struct CharacterState {
    int FontIndex = -1;
    int HalfPoints = 24;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    int ColorIndex = 0;
};

// Text appends characters to the open paragraph, Skip drops everything, and FontTable and
// ColorTable collect entries; being part of GroupState, the destination ends with its group.
enum class Destination : std::uint8_t { Text, Skip, FontTable, ColorTable };

struct GroupState {
    CharacterState Character;
    Destination Where = Destination::Text;
    int UnicodeSkip = 1;
    TRichTextAlignment Alignment = TRichTextAlignment::Left;
    int LeftIndent = 0, FirstLineIndent = 0;
    std::vector<int> TabStops;
};

// Bytes below 0x80 are returned as they are; other bytes go through UTF-8 to UTF-16 and the first
// code unit is kept, with '?' when the conversion yields nothing.
char16_t Cp1252Character(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    const std::u16string wide = Utf8ToUtf16(Cp1252ToUtf8(std::string(1, static_cast<char>(byte))));
    return wide.empty() ? u'?' : wide[0];
}

class Reader {
public:
    Reader(std::string_view rtf, const TFont &defaultFont) : text_(rtf), defaultFont_(defaultFont) {}

    // Scanning starts at the document's own '{', so the outermost group sits on the stack and its
    // '}' ends the reading in EndGroup.
    std::vector<TRichTextParagraph> Read()
    {
        std::size_t i = 0;
        while (i < text_.size() && std::isspace(static_cast<unsigned char>(text_[i])))
            ++i;
        // When fewer than five characters remain, only the shorter tail is compared and it cannot
        // match, so short or empty data throws.
        if (text_.compare(i, 5, "{\\rtf") != 0)
            throw ERichTextError("The data is not rich text.");
        pos_ = i;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '{') {
                // The check comes before the push, so 256 open groups are allowed and the next '{'
                // throws.
                if (static_cast<int>(stack_.size()) >= MaxGroupDepth)
                    throw ERichTextError("The rich text nests its groups too deeply.");
                stack_.push_back(state_);
                // "{\*\dest" marks a destination that a reader may pass over
                // when it does not know it.
                if (text_.compare(pos_, 2, "\\*") == 0) {
                    // PeekWord reads the starred word without moving pos_, so ControlWord still
                    // handles it; a starred font or colour table is read as usual, while any other
                    // starred group is marked Skip.
                    pos_ += 2;
                    const std::string word = PeekWord();
                    if (!KnownDestination(word))
                        state_.Where = Destination::Skip;
                }
            } else if (c == '}') {
                EndGroup();
            } else if (c == '\\') {
                ControlWord();
            } else if (c == '\r' || c == '\n') {
                // Raw line breaks in the data are not text; only \par or a backslash followed by a
                // line break ends a paragraph.
                continue;
            } else {
                Character(static_cast<unsigned char>(c));
            }
        }
        // With false, trailing text that has no paragraph mark still becomes a paragraph, but a
        // final \par adds no extra empty one; empty data still yields one empty paragraph.
        FinishParagraph(false);
        if (paragraphs_.empty())
            paragraphs_.emplace_back();
        return std::move(paragraphs_);
    }

private:
    static bool KnownDestination(const std::string &word) { return word == "fonttbl" || word == "colortbl"; }

    // Passes one backslash and collects the letters after it without consuming them: at "\pict" it
    // returns "pict".
    std::string PeekWord() const
    {
        std::size_t p = pos_;
        if (p < text_.size() && text_[p] == '\\')
            ++p;
        std::string word;
        while (p < text_.size() && std::isalpha(static_cast<unsigned char>(text_[p])))
            word += text_[p++];
        return word;
    }

    void EndGroup()
    {
        // A font name whose ';' is missing is stored when the font table's group closes.
        if (state_.Where == Destination::FontTable && !fontName_.empty())
            EndFontEntry();
        // A '}' with no open group is ignored.
        if (stack_.empty())
            return;
        // The inner destination is kept before the outer state is restored, for the font entry
        // test below.
        const Destination inner = state_.Where;
        state_ = stack_.back();
        stack_.pop_back();
        // The closing brace of the document: anything after it is not read.
        if (stack_.empty())
            pos_ = text_.size();
        // A font entry in a group of its own ends with its group.
        if (inner == Destination::FontTable && state_.Where == Destination::FontTable && !fontName_.empty())
            EndFontEntry();
    }

    void ControlWord()
    {
        // A backslash at the very end of the data is ignored.
        if (pos_ >= text_.size())
            return;
        const char c = text_[pos_];
        // A non-letter after the backslash is a control symbol of one character.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            ControlSymbol(c);
            return;
        }
        std::string word;
        // The word keeps at most 32 letters; any further letters are consumed and dropped.
        while (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_])) && word.size() < 32)
            word += text_[pos_++];
        while (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
        bool hasParameter = false;
        long parameter = 0;
        bool negative = false;
        // A '-' counts as a sign only when a digit follows it.
        if (pos_ < text_.size() && text_[pos_] == '-' && pos_ + 1 < text_.size() &&
            std::isdigit(static_cast<unsigned char>(text_[pos_ + 1]))) {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            // Only the first nine digits are accumulated, so the value stays below 10^9 and fits
            // the int passed to Apply; further digits are consumed and ignored.
            if (digits++ < 9)
                parameter = parameter * 10 + (text_[pos_] - '0');
            hasParameter = true;
            ++pos_;
        }
        if (negative)
            parameter = -parameter;
        // A single space ends the word and is consumed: "\fs24 x" gives word "fs", parameter 24,
        // and the text then starts at "x".
        if (pos_ < text_.size() && text_[pos_] == ' ')
            ++pos_;
        Apply(word, hasParameter, static_cast<int>(parameter));
    }

    void ControlSymbol(char c)
    {
        switch (c) {
        // Escaped braces and backslashes go through Character, so they obey the destination and
        // the fallback skip.
        case '\\': case '{': case '}': Character(static_cast<unsigned char>(c)); break;
        case '~': Append(u'\u00A0'); break;
        case '_': Append(u'\u2011'); break;
        case '\'': {
            // Up to two hex digits are read: "\'e9" gives 14 * 16 + 9 = 233.
            int value = 0, n = 0;
            while (n < 2 && pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) {
                const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(text_[pos_++])));
                value = value * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
                ++n;
            }
            if (skipCharacters_ > 0) {
                --skipCharacters_;
                return;
            }
            if (n > 0)
                Character(static_cast<unsigned char>(value), true);
            break;
        }
        // A backslash followed by a raw line break ends the paragraph, like \par.
        case '\r': case '\n': EndParagraph(); break;
        default: break; // "\-" optional hyphen, "\*" outside a group start, "\:" and others
        }
    }

    // The order matters: a pending fallback is dropped first, then listed destinations switch the
    // group to Skip, then a skipped group ignores everything, including fonttbl and colortbl, and
    // only then are tables and formatting handled.
    void Apply(const std::string &w, bool has, int n)
    {
        // A fallback character after \u is skipped whatever form it takes.
        if (skipCharacters_ > 0 && w != "u") {
            --skipCharacters_;
            return;
        }
        CharacterState &ch = state_.Character;
        static const char *const skipped[] = {
            "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer",
            "footerl", "footerr", "footerf", "footnote", "fldinst", "themedata", "colorschememapping",
            "latentstyles", "datastore", "xmlnstbl", "listtable", "listoverridetable", "rsidtbl", "generator",
            "pgdsctbl", "bkmkstart", "bkmkend", "annotation", "atnid", "atnauthor", "comment", "revtbl",
            "filetbl", "title", "author", "operator", "keywords", "subject", "doccomm", "falt", "nonshppict",
            "shppict", "shp", "shpinst", "userprops", "template", "mmathPr", "listtext", "pntext", "pntxta",
            "pntxtb", "xe", "tc", "txe"};
        for (const char *name : skipped)
            if (w == name) {
                state_.Where = Destination::Skip;
                return;
            }
        if (state_.Where == Destination::Skip)
            return;
        if (w == "fonttbl") {
            state_.Where = Destination::FontTable;
            return;
        }
        if (w == "colortbl") {
            state_.Where = Destination::ColorTable;
            // A second colour table replaces the first.
            colors_.clear();
            return;
        }
        if (state_.Where == Destination::FontTable) {
            // "\f2" opens a new entry, first storing a previous name that had no ';'; other words
            // in the table, such as the font family or charset, are ignored.
            if (w == "f" && has) {
                if (!fontName_.empty())
                    EndFontEntry();
                fontIndex_ = n;
            }
            return;
        }
        if (state_.Where == Destination::ColorTable) {
            if (has && (w == "red" || w == "green" || w == "blue")) {
                (w == "red" ? red_ : w == "green" ? green_ : blue_) = n & 0xFF;
                seenColor_ = true;
            }
            return;
        }
        if (w == "par") EndParagraph();
        else if (w == "line") Append(u'\n');
        else if (w == "tab") Append(u'\t');
        else if (w == "pard") {
            state_.Alignment = TRichTextAlignment::Left;
            state_.LeftIndent = state_.FirstLineIndent = 0;
            state_.TabStops.clear();
        } else if (w == "ql") state_.Alignment = TRichTextAlignment::Left;
        else if (w == "qc") state_.Alignment = TRichTextAlignment::Center;
        else if (w == "qr") state_.Alignment = TRichTextAlignment::Right;
        else if (w == "qj") state_.Alignment = TRichTextAlignment::Justify;
        else if (w == "li") state_.LeftIndent = std::max(0, n);
        else if (w == "fi") state_.FirstLineIndent = n;
        else if (w == "tx" && has && n > 0 && state_.TabStops.size() < 64) state_.TabStops.push_back(n);
        else if (w == "plain") ch = CharacterState{};
        else if (w == "f" && has) ch.FontIndex = n;
        else if (w == "fs" && has) ch.HalfPoints = std::clamp(n, 2, 3276);
        else if (w == "b") ch.Bold = !has || n != 0;
        else if (w == "i") ch.Italic = !has || n != 0;
        else if (w == "strike") ch.StrikeOut = !has || n != 0;
        else if (w == "ulnone") ch.Underline = false;
        else if (w.rfind("ul", 0) == 0 && w.find("c", 2) == std::string::npos) ch.Underline = !has || n != 0;
        else if (w == "cf" && has) ch.ColorIndex = n;
        else if (w == "uc" && has) state_.UnicodeSkip = std::clamp(n, 0, 8);
        else if (w == "u" && has) {
            Append(static_cast<char16_t>(n < 0 ? n + 65536 : n));
            skipCharacters_ = state_.UnicodeSkip;
        } else if (w == "emdash") Append(u'\u2014');
        else if (w == "endash") Append(u'\u2013');
        else if (w == "bullet") Append(u'\u2022');
        else if (w == "lquote") Append(u'\u2018');
        else if (w == "rquote") Append(u'\u2019');
        else if (w == "ldblquote") Append(u'\u201C');
        else if (w == "rdblquote") Append(u'\u201D');
        else if (w == "emspace" || w == "enspace") Append(u' ');
    }

    void Character(unsigned char byte, bool escaped = false)
    {
        // A pending fallback consumes the byte before any destination sees it.
        if (skipCharacters_ > 0) {
            --skipCharacters_;
            return;
        }
        switch (state_.Where) {
        case Destination::Skip: return;
        case Destination::FontTable:
            if (byte == ';')
                EndFontEntry();
            else if (fontName_.size() < 64)
                fontName_ += Cp1252Character(byte);
            return;
        case Destination::ColorTable:
            if (byte == ';') {
                // Red sits in the low byte, green is shifted by 8 and blue by 16; an entry with no
                // components, as in the usual leading ";", becomes black, and index 0 is never
                // used by CurrentFont.
                colors_.push_back(seenColor_ ? static_cast<TColor>(red_ | (green_ << 8) | (blue_ << 16)) : clBlack);
                red_ = green_ = blue_ = 0;
                seenColor_ = false;
            }
            return;
        case Destination::Text: break;
        }
        (void)escaped;
        Append(Cp1252Character(byte));
    }

    void EndFontEntry()
    {
        // Trailing spaces are trimmed; the entry is stored only with an index of 0 or more and a
        // non-empty name, and a later entry with the same index replaces the earlier one.
        while (!fontName_.empty() && fontName_.back() == u' ')
            fontName_.pop_back();
        // Once 4096 fonts are held, no entry is stored, not even for an index already present.
        if (fontIndex_ >= 0 && !fontName_.empty() && fonts_.size() < 4096)
            fonts_[fontIndex_] = Utf16ToUtf8(fontName_);
        fontName_.clear();
    }

    TFont CurrentFont() const
    {
        const CharacterState &ch = state_.Character;
        TFont font = defaultFont_;
        if (const auto f = fonts_.find(ch.FontIndex); f != fonts_.end())
            font.Name = f->second;
        // Half points round up: \fs21 gives (21 + 1) / 2 = 11, and the minimum of 2 gives 1.
        font.Size = std::max(1, (ch.HalfPoints + 1) / 2);
        // The style is built from the flags alone, not from the default font's style.
        font.Style = TFontStyles{};
        if (ch.Bold) font.Style.Include(TFontStyle::fsBold);
        if (ch.Italic) font.Style.Include(TFontStyle::fsItalic);
        if (ch.Underline) font.Style.Include(TFontStyle::fsUnderline);
        if (ch.StrikeOut) font.Style.Include(TFontStyle::fsStrikeOut);
        // Only indices 1 to size - 1 pick a table colour; 0 and any index out of range give the
        // default colour.
        if (ch.ColorIndex > 0 && ch.ColorIndex < static_cast<int>(colors_.size()))
            font.Color = colors_[static_cast<std::size_t>(ch.ColorIndex)];
        else
            font.Color = defaultFont_.Color;
        return font;
    }

    void Append(char16_t c)
    {
        // Text in tables or skipped groups never reaches the paragraph.
        if (state_.Where != Destination::Text)
            return;
        // The paragraph properties are copied on every character, so a paragraph takes the values
        // in force at its last character.
        paragraph_.Alignment = state_.Alignment;
        paragraph_.LeftIndent_twips = state_.LeftIndent;
        paragraph_.FirstLineIndent_twips = state_.FirstLineIndent;
        paragraph_.TabStops_twips = state_.TabStops;
        const TFont font = CurrentFont();
        // A new run starts whenever the name, size, style or colour differs from the last run.
        if (paragraph_.Runs.empty() || !SameFont(paragraph_.Runs.back().Font, font))
            paragraph_.Runs.push_back({WideString(), font});
        paragraph_.Runs.back().Text += c;
    }

    static bool SameFont(const TFont &a, const TFont &b)
    {
        return a.Name == b.Name && a.Size == b.Size && a.Style == b.Style && a.Color == b.Color;
    }

    void EndParagraph()
    {
        // A \par inside a skipped group or a table ends no paragraph.
        if (state_.Where != Destination::Text)
            return;
        FinishParagraph(true);
    }

    void FinishParagraph(bool always)
    {
        // With always false, an empty paragraph is dropped; this is the end-of-data case.
        if (!always && paragraph_.Runs.empty())
            return;
        if (paragraph_.Runs.empty()) {
            // An empty paragraph keeps its font for its height.
            paragraph_.Alignment = state_.Alignment;
            // Only the alignment is set here; the indents and tab stops of an empty paragraph stay
            // 0.
            paragraph_.Runs.push_back({WideString(), CurrentFont()});
        }
        paragraphs_.push_back(std::move(paragraph_));
        // The moved-from paragraph is reset so the next one starts with no runs and default
        // properties.
        paragraph_ = TRichTextParagraph{};
    }

    std::string_view text_;
    // The scan position in text_; EndGroup moves it to the end after the document's closing brace.
    std::size_t pos_ = 0;
    TFont defaultFont_;
    GroupState state_;
    std::vector<GroupState> stack_;
    std::map<int, std::string> fonts_;
    // The index and name of the font table entry being read, kept until ';' or the group's end.
    int fontIndex_ = -1;
    std::u16string fontName_;
    std::vector<TColor> colors_;
    // Colour components of the colour table entry being read; seenColor_ tells an entry with
    // components from an empty one.
    int red_ = 0, green_ = 0, blue_ = 0;
    bool seenColor_ = false;
    int skipCharacters_ = 0;
    TRichTextParagraph paragraph_;
    std::vector<TRichTextParagraph> paragraphs_;
};

} // namespace

std::vector<TRichTextParagraph> ParseRichText(std::string_view rtf, const TFont &defaultFont)
{
    // Each call parses with a new Reader, so no state is shared between parses.
    return Reader(rtf, defaultFont).Read();
}

void TRichEdit::LoadFromString(std::string_view data)
{
    std::size_t i = 0;
    while (i < data.size() && std::isspace(static_cast<unsigned char>(data[i])))
        ++i;
    // The same test as Read makes after leading whitespace; rich text is passed on whole, and Read
    // skips that whitespace again.
    if (data.compare(i, 5, "{\\rtf") == 0) {
        FParagraphs = ParseRichText(data, DefaultFont);
        return;
    }
    // Plain text: one paragraph per line, in the default font.
    std::vector<TRichTextParagraph> paragraphs;
    TRichTextParagraph paragraph;
    WideString line;
    auto finish = [&] {
        paragraph.Runs.push_back({line, DefaultFont});
        paragraphs.push_back(std::move(paragraph));
        paragraph = TRichTextParagraph{};
        line.clear();
    };
    for (std::size_t k = 0; k < data.size(); ++k) {
        const char c = data[k];
        if (c == '\r' || c == '\n') {
            // CR LF counts as one break, while a lone CR or LF each end a line: "a\r\nb" gives two
            // paragraphs.
            if (c == '\r' && k + 1 < data.size() && data[k + 1] == '\n')
                ++k;
            finish();
        } else {
            // Each byte is read as code page 1252.
            line += Cp1252Character(static_cast<unsigned char>(c));
        }
    }
    // Text ending in a break adds no empty paragraph after it, while empty data gives one empty
    // paragraph.
    if (!line.empty() || paragraphs.empty())
        finish();
    FParagraphs = std::move(paragraphs);
}

void TRichEdit::LoadFromStream(TStream &stream)
{
    const std::int64_t size = stream.Size();
    // A negative size throws before anything is read.
    if (size < 0)
        throw ERichTextError("The rich text stream cannot be read.");
    std::string data(static_cast<std::size_t>(size), '\0');
    // Reading starts at position 0 whatever the stream's current position.
    stream.Seek(0);
    if (size > 0)
        stream.ReadBuffer(data.data(), data.size());
    LoadFromString(data);
}

void TRichEdit::LoadFromFile(const std::string &path)
{
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const EFileRefused &refused) {
        throw ERichTextError(refused.what());
    } catch (const EStreamError &) {
        throw ERichTextError("Cannot open file \"" + path + "\".");
    }
    LoadFromString(std::string(bytes.begin(), bytes.end()));
}

WideString TRichEdit::Text() const
{
    WideString text;
    for (const auto &paragraph : FParagraphs) {
        for (const auto &run : paragraph.Runs)
            text += run.Text;
        // Every paragraph, the last included, is followed by CR LF.
        text += u"\r\n";
    }
    return text;
}

std::size_t TRichEdit::TextLength() const
{
    std::size_t n = 0;
    // One extra per paragraph for its break, the same offsets DrawRichText uses: paragraphs "ab"
    // and "c" give 3 + 2 = 5.
    for (const auto &paragraph : FParagraphs)
        n += paragraph.Length() + 1;
    return n;
}

} // namespace tessaran
