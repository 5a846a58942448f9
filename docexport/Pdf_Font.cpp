/*
 * Describes one font for PDF export: it finds the font file, reads its TrueType tables into
 * metrics and per-glyph widths, and renders the Type 0, CIDFontType2 and font descriptor
 * dictionaries, the ToUnicode CMap and the embedded font program. Text enters through
 * AddUsedGlyphs, which maps shaped glyphs back to the characters they came from, and through
 * AddUsedCharacters. Both fill the parallel lists FCID and FCharCode, the list of used glyph
 * numbers and the first and last glyph. The writing methods only read that state, so they give
 * complete output only after all text has been added. AddWholeCharacterMap's extra glyphs reach
 * GetWidthsArray and GetCMap only if it runs before them.
 */
#include "docexport/Pdf_Font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include <unicode/unorm2.h>

#include "docexport/Doc_Utils.h"
#include "docexport/Font_Charsets.h"
#include "docexport/Measurement_Units.h"
#include "docexport/TrueType_File.h"
#include "platform/Codepage1252.h"
#include "platform/Font_Services.h"
#include "platform/Pascal.h"

namespace tessaran {

namespace {

const std::string CRLF = "\r\n";

// Four upper-case hex digits, zero padded: 0x41 gives "0041". Values above 0xFFFF give more
// digits.
std::string Hex4(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

// Parses the file's bytes fresh on each call, choosing the face by FaceIndex when the file is a
// collection.
TTrueTypeFile LoadFont(const TFontFile &file) { return TTrueTypeFile(ReadFontFileBytes(file), file.FaceIndex); }

// The character's compatibility decomposition (Thai SARA AM into NIKHAHIT
// and SARA AA); the character itself when it has none.
WideString CompatibilityDecomposition(const WideString &character)
{
    // Any ICU failure, including a decomposition longer than the 32-unit buffer, falls back to the
    // character unchanged, so callers always get at least one unit back.
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *nfkd = unorm2_getNFKDInstance(&status);
    if (U_FAILURE(status))
        return character;
    UChar parts[32];
    const int32_t length =
        unorm2_normalize(nfkd, character.data(), static_cast<int32_t>(character.size()), parts, 32, &status);
    if (U_FAILURE(status) || length <= 0)
        return character;
    return WideString(parts, parts + length);
}

// The Unicode character a code of code page 1252 stands for.
char16_t Cp1252Character(int code)
{
    // Converts through UTF-8 and falls back to the code itself if conversion yields nothing. For
    // example, code 0x80 becomes the euro sign, while 0x41 stays 'A'.
    const std::string byte(1, static_cast<char>(code));
    const std::u16string text = Utf8ToUtf16(Cp1252ToUtf8(byte));
    return text.empty() ? static_cast<char16_t>(code) : text[0];
}

} // namespace

TdePDFFont::TdePDFFont(const TFont &font, int fontObjRef, bool isCID, bool subset, bool charset,
                       const std::string &subsetTag)
    : FSubsetTag(subsetTag), FFont(font)
{
    // The strikeout and underscore values set here are defaults; ReadFontMetrics overwrites them
    // when the OS/2 or post table is present.
    FFontInfo.FfiFontObjRef = fontObjRef;
    FFontInfo.FfiStrikeoutSize = font.Size / 20;
    FFontInfo.FfiStrikeoutPosition = std::abs(font.Height()) / 5;
    FFontInfo.FfiUnderscoreSize = font.Size / 10;
    // Must run before MakeBaseFontName and before ReadCmapGlyphs, because it sets FFile and
    // FfiType, and it may change FFont.Charset.
    ReadFontMetrics(subset, charset);
    MakeBaseFontName();
    FSubset = subset;
    FFontEncoding = isCID ? TdeFontEncoding::feCID : TdeFontEncoding::feWinAnsi;
    // Only a subset WinAnsi TrueType font preloads every BMP character of the cmap into FCID and
    // FCharCode.
    if (FFontInfo.FfiType == TdeFontType::ftTrueType && FFontEncoding == TdeFontEncoding::feWinAnsi && subset)
        ReadCmapGlyphs();
}

void TdePDFFont::ReadFontMetrics(bool subset, bool charset)
{
    try {
        // Without a font file there are no tables to read, so the font stays Type 1 with its
        // widths and metrics left unset.
        FFile = FindFontFile(FFont);
    } catch (const EFontError &) {
        FFontInfo.FfiType = TdeFontType::ftType1;
        return;
    }
    const TTrueTypeFile font = LoadFont(FFile);
    if (!font.Valid() || !HasTrueTypeOutlines(FFile)) {
        // Outlines we cannot embed: described as a Type 1 font, so no text goes out in it.
        FFontInfo.FfiType = TdeFontType::ftType1;
        return;
    }
    FFontInfo.FfiType = TdeFontType::ftTrueType;
    // Charset 1 is treated as the default request. It is replaced only when the family reports
    // exactly one charset.
    if (charset) {
        // The font adopts its family's one character set when it asked for the default.
        std::vector<int> charsets;
        GetFontCharsets(FFont.Name, charsets);
        if (FFont.Charset == 1 && charsets.size() == 1)
            FFont.Charset = static_cast<std::uint8_t>(charsets.front());
    }
    const double upem = font.UnitsPerEm();
    // Converts font units to the 1000-unit glyph space: with 2048 units per em, an advance of 1229
    // gives 600.1.
    auto units = [&](double value) { return value * 1000.0 / upem; };
    // Pixels of the size-1000 font on the screen, as the platform measures.
    auto pixels = [&](double value) { return Round(value * 1000.0 / upem * ScreenPixelsPerInch / 72); };
    const TTrueTypeFile::Table *post = font.Find("post");
    const TTrueTypeFile::Table *os2 = font.Find("OS/2");
    const TTrueTypeFile::Table *head = font.Find("head");
    // The post table's isFixedPitch field sits at offset 12, so the table must hold at least 16
    // bytes.
    FFontInfo.FfiIsFixedPitch = post && post->Length >= 16 && font.U32(post->Offset + 12) != 0;

    FGlyphWidths.resize(static_cast<std::size_t>(font.NumGlyphs()));
    for (int g = 0; g < font.NumGlyphs(); ++g)
        FGlyphWidths[static_cast<std::size_t>(g)] = static_cast<int>(Round(units(font.AdvanceWidth(g))));
    const auto unicode = font.UnicodeMap();
    // A character missing from the cmap falls back to glyph 0, and a glyph index beyond the font
    // gives width 0.
    auto widthOf = [&](char16_t c) {
        auto found = unicode.find(c);
        return GlyphWidth(found == unicode.end() ? 0 : found->second);
    };
    // A fixed-pitch font that is not subset takes the space's width as its maximum width. Other
    // fonts get theirs from the widest glyph below.
    if (FFontInfo.FfiIsFixedPitch && !subset)
        FFontInfo.FfiMaxWidth = widthOf(u' ');
    // Codes 128 to 159 are written as their code page 1252 characters.
    for (int c = 32; c <= 255; ++c)
        FFontInfo.FfiWidths[c - 32] = widthOf(Cp1252Character(c));

    // Builds the PDF descriptor flags: 1 fixed pitch, 2 serif, 4 symbolic, 8 script, 32
    // nonsymbolic, 64 italic.
    int flags = FFontInfo.FfiIsFixedPitch ? 1 : 0;
    bool italic = FFont.Style.Contains(TFontStyle::fsItalic);
    // OS/2 bytes 32 and 33 are the PANOSE family type and serif style. Family 2 (Latin text) with
    // serif style 2 to 10 counts as serif, and family 3 counts as script.
    if (os2 && os2->Length >= 78) {
        const std::uint8_t familyType = font.Data()[os2->Offset + 32];
        const std::uint8_t serifStyle = font.Data()[os2->Offset + 33];
        if (familyType == 2 && serifStyle >= 2 && serifStyle <= 10)
            flags += 2;
        if (familyType == 3)
            flags += 8;
        // Bit 0 of fsSelection at offset 62 marks the face italic, even when the requested style
        // does not.
        italic = italic || (font.U16(os2->Offset + 62) & 1);
    }
    // Exactly one of the symbolic and nonsymbolic bits is set. Charset 2 selects symbolic.
    if (FFont.Charset == 2)
        flags += 4;
    else
        flags += 32;
    if (italic)
        flags += 64;
    FFontInfo.FfiFlags = flags;

    double ascent = 0, descent = 0;
    // usWinAscent and usWinDescent at offsets 74 and 76 are both unsigned, so descent is a
    // positive depth. The hhea fallback negates its signed descender to match.
    if (os2 && os2->Length >= 78) {
        ascent = font.U16(os2->Offset + 74);
        descent = font.U16(os2->Offset + 76);
        const auto average = pixels(font.S16(os2->Offset + 2));
        FFontInfo.FfiAvgWidth = static_cast<int>(average / ScreenPixelsPerInch * 72);
        FFontInfo.FfiStrikeoutSize = FFont.Size * units(font.S16(os2->Offset + 26)) / 1000;
        FFontInfo.FfiStrikeoutPosition = FFont.Size * units(font.S16(os2->Offset + 28)) / 1000;
    } else if (const TTrueTypeFile::Table *hhea = font.Find("hhea")) {
        ascent = font.S16(hhea->Offset + 4);
        descent = -font.S16(hhea->Offset + 6);
    }
    // Passing through whole screen pixels keeps metrics in step with what the screen shows. At 96
    // ppi, an ascent of 1854 in a 2048-unit em becomes 1207 pixels, which is 905.25 here.
    FFontInfo.FfiAscent = pixels(ascent) / static_cast<double>(ScreenPixelsPerInch) * 72;
    FFontInfo.FfiDescent = -(pixels(descent) / static_cast<double>(ScreenPixelsPerInch) * 72);
    FFontInfo.FfiCapHeight = FFontInfo.FfiAscent;
    // The widest advance is turned back into font units so that it gets the same screen-pixel
    // rounding as the other metrics.
    if (!FFontInfo.FfiIsFixedPitch && head) {
        int widest = 0;
        for (int width : FGlyphWidths)
            widest = std::max(widest, width);
        FFontInfo.FfiMaxWidth = static_cast<int>(pixels(widest * upem / 1000.0) / ScreenPixelsPerInch * 72);
    }
    // The box reuses the rounded ascent and descent and the maximum width, with a fixed left edge
    // of -250.
    FFontInfo.FfiFontBBox = TRect{-250, static_cast<int>(Round(FFontInfo.FfiAscent)), FFontInfo.FfiMaxWidth,
                                  static_cast<int>(Round(FFontInfo.FfiDescent))};
    if (post && post->Length >= 12) {
        // The high 16 bits of the post table's 16.16 italic angle, read as signed, give its whole
        // degrees.
        FFontInfo.FfiItalicAngle = static_cast<std::int16_t>(font.U16(post->Offset + 4));
        FFontInfo.FfiUnderscorePosition = FFont.Size * units(font.S16(post->Offset + 8)) / 1000;
        FFontInfo.FfiUnderscoreSize = FFont.Size * units(font.S16(post->Offset + 10)) / 1000;
    }
    FFontInfo.FfiStemV = 78;
}

void TdePDFFont::MakeBaseFontName()
{
    // Spaces are dropped so the name is a single PDF name token: Times New Roman in bold italic
    // becomes TimesNewRoman,BoldItalic.
    FBaseFont.clear();
    for (char c : FFont.Name)
        if (c != ' ')
            FBaseFont += c;
    // Symbol keeps its bare name whatever style was asked for.
    if (FFont.Name == "Symbol")
        return;
    const bool bold = FFont.Style.Contains(TFontStyle::fsBold);
    const bool italic = FFont.Style.Contains(TFontStyle::fsItalic);
    if (bold || italic)
        FBaseFont += ",";
    if (bold)
        FBaseFont += "Bold";
    if (italic)
        FBaseFont += "Italic";
}

void TdePDFFont::ReadCmapGlyphs()
{
    const TTrueTypeFile font = LoadFont(FFile);
    // Characters outside the BMP are skipped, since FCharCode entries made here hold a single
    // UTF-16 unit.
    for (const auto &[code, glyph] : font.UnicodeMap()) {
        if (code > 0xFFFF)
            continue;
        FCID.push_back(glyph);
        FCharCode.push_back(WideString(1, static_cast<char16_t>(code)));
    }
}

bool TdePDFFont::IsEqual(const TFont &font, TdeFontEncoding encoding, bool isIdentityH) const
{
    // Font equality ignores size and any style but bold and italic. Two entries match only if
    // their encoding and writing direction also agree.
    return IsEqual(font) && encoding == FFontEncoding && isIdentityH == FIsIdentityH;
}

bool TdePDFFont::IsEqual(const TFont &font) const
{
    return font.Name == FFont.Name &&
           font.Style.Contains(TFontStyle::fsBold) == FFont.Style.Contains(TFontStyle::fsBold) &&
           font.Style.Contains(TFontStyle::fsItalic) == FFont.Style.Contains(TFontStyle::fsItalic);
}

int TdePDFFont::WrittenGlyphWidth(std::uint16_t glyph) const
{
    // A width recorded from shaping in FWidths wins over the width read from the font's tables.
    const auto used = std::find(FCID.begin(), FCID.end(), glyph);
    if (used != FCID.end())
        return FWidths[static_cast<std::size_t>(used - FCID.begin())];
    return GlyphWidth(glyph);
}

int TdePDFFont::GlyphWidth(std::uint16_t glyph) const
{
    // Glyph indexes outside the font give 0 rather than failing.
    return glyph < FGlyphWidths.size() ? FGlyphWidths[glyph] : 0;
}

void TdePDFFont::AddUsedGlyph(std::uint16_t glyph)
{
    // Used glyphs are stored as decimal strings. The linear search keeps each number once, in
    // first-use order.
    const std::string number = std::to_string(glyph);
    if (std::find(FUsedGlyphs.begin(), FUsedGlyphs.end(), number) == FUsedGlyphs.end())
        FUsedGlyphs.push_back(number);
}

std::vector<WideString> TdePDFFont::GlyphCharacters(const WideString &text, const TdeGlyphInfoList &glyphs,
                                                    const TdeWordArray &logClust)
{
    // The cmap is read from the file once per font object and then cached.
    if (!FCharacterGlyphsRead) {
        FCharacterGlyphsRead = true;
        FCharacterGlyphs = LoadFont(FFile).UnicodeMap();
    }
    const auto ownGlyph = [&](const WideString &character) -> int {
        char32_t code = character[0];
        // A surrogate pair combines into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        if (character.size() == 2)
            code = 0x10000 + ((code - 0xD800) << 10) + (character[1] - 0xDC00);
        const auto found = FCharacterGlyphs.find(code);
        return found == FCharacterGlyphs.end() ? -1 : found->second;
    };
    // Shaping merges and reorders, so glyph i is not character i: the
    // characters of a cluster point at its first glyph, and the cluster's
    // glyphs run from there to the next cluster's first.
    const std::size_t n = std::min(logClust.size(), text.size());
    std::set<std::size_t> starts;
    for (std::size_t j = 0; j < n; ++j)
        starts.insert(logClust[j]);
    // One entry per glyph. A glyph that no rule below reaches keeps an empty string, which GetCMap
    // writes as FFFD.
    std::vector<WideString> result(glyphs.size());
    for (const std::size_t first : starts) {
        // Cluster starts past the glyph list come from bad logClust values and are skipped.
        if (first >= glyphs.size())
            continue;
        const auto next = starts.upper_bound(first);
        const std::size_t end = next == starts.end() ? glyphs.size() : std::min(*next, glyphs.size());
        std::vector<WideString> characters; // whole code points, in order
        for (std::size_t j = 0; j < n; ++j)
            if (logClust[j] == first) {
                // A low surrogate joins the preceding lone high surrogate of the same cluster, so
                // each entry is a whole code point.
                if (j > 0 && text[j] >= 0xDC00 && text[j] <= 0xDFFF && !characters.empty() &&
                    characters.back().size() == 1 && characters.back()[0] >= 0xD800 && characters.back()[0] <= 0xDBFF)
                    characters.back() += text[j];
                else
                    characters.emplace_back(1, text[j]);
            }
        // A glyph that is the font's own for one of the characters stands
        // for it: a letter and each of its marks read as themselves.
        std::vector<bool> taken(characters.size(), false);
        std::vector<std::size_t> glyphsLeft;
        for (std::size_t g = first; g < end; ++g) {
            bool found = false;
            for (std::size_t c = 0; c < characters.size() && !found; ++c)
                if (!taken[c] && ownGlyph(characters[c]) == glyphs[g].ID) {
                    result[g] = characters[c];
                    taken[c] = found = true;
                }
            if (!found)
                glyphsLeft.push_back(g);
        }
        std::vector<WideString> left;
        for (std::size_t c = 0; c < characters.size(); ++c)
            if (!taken[c])
                left.push_back(characters[c]);
        if (left.empty())
            continue;
        // The other glyphs (a mark's other form, the parts of a character
        // drawn in two) take the characters left one each, or their parts.
        if (left.size() != glyphsLeft.size()) {
            std::vector<WideString> parts;
            for (const WideString &character : left)
                for (char16_t unit : CompatibilityDecomposition(character))
                    parts.emplace_back(1, unit);
            if (parts.size() == glyphsLeft.size())
                left = parts;
        }
        if (left.size() == glyphsLeft.size()) {
            for (std::size_t k = 0; k < left.size(); ++k)
                result[glyphsLeft[k]] = left[k];
            continue;
        }
        // A ligature: its first glyph stands for them all.
        const std::size_t owner = glyphsLeft.empty() ? first : glyphsLeft.front();
        for (const WideString &character : left)
            result[owner] += character;
    }
    return result;
}

void TdePDFFont::AddUsedGlyphs(const WideString &text, const TdeGlyphInfoList &glyphs, const TdeWordArray &logClust)
{
    const std::vector<WideString> glyphCharacters = GlyphCharacters(text, glyphs, logClust);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const std::uint16_t id = glyphs[i].ID;
        // A glyph already in FCID keeps its first characters and width; later occurrences are
        // ignored even if they stand for different text.
        if (std::find(FCID.begin(), FCID.end(), id) != FCID.end())
            continue;
        const WideString &characters = glyphCharacters[i];
        // FCID, FCharCode and FWidths grow together here, so one index refers to the same glyph in
        // each.
        FCID.push_back(id);
        AddUsedGlyph(id);
        FCharCode.push_back(characters);
        if (FSubset)
            for (char16_t c : characters)
                if (c != u' ' && FIncludedCharCode.find(c) == WideString::npos)
                    FIncludedCharCode += c;
        // The advance measured by shaping is converted from pixels to points and rounded.
        FWidths.push_back(static_cast<int>(Round(PixelsToPoints(glyphs[i].AdvWidth))));
        FFirstGlyph = std::min<int>(FFirstGlyph, id);
        FLastGlyph = std::max<int>(FLastGlyph, id);
    }
}

void TdePDFFont::AddWholeCharacterMap()
{
    // Runs at most once, and only for CID-encoded TrueType fonts.
    if (FWholeMapAdded || FFontEncoding != TdeFontEncoding::feCID || FFontInfo.FfiType != TdeFontType::ftTrueType)
        return;
    FWholeMapAdded = true;
    const std::set<std::uint16_t> drawn(FCID.begin(), FCID.end());
    // A glyph several characters share stands for the first of them.
    std::map<std::uint16_t, char32_t> characters;
    // Glyph 0 and glyphs already drawn are skipped. A glyph reached by several codes keeps the
    // first code met in the map's order.
    for (const auto &[code, glyph] : LoadFont(FFile).UnicodeMap())
        if (glyph != 0 && !drawn.contains(glyph) && !characters.contains(glyph))
            characters.emplace(glyph, code);
    // Copied from a std::map, so FMapOnly is sorted by glyph, and its front and back are its
    // lowest and highest glyphs.
    FMapOnly.assign(characters.begin(), characters.end());
    if (!FMapOnly.empty()) {
        FFirstGlyph = std::min<int>(FFirstGlyph, FMapOnly.front().first);
        FLastGlyph = std::max<int>(FLastGlyph, FMapOnly.back().first);
    }
}

void TdePDFFont::AddUsedCharacters(const WideString &text)
{
    if (!FSubset)
        return;
    for (char16_t c : text) {
        // Each character is handled once per font, and spaces never are.
        if (c == u' ' || FIncludedCharCode.find(c) != WideString::npos)
            continue;
        FIncludedCharCode += c;
        // Only an entry mapping to exactly this one character counts. The first match is marked
        // used and the search stops.
        for (std::size_t i = 0; i < FCharCode.size(); ++i)
            if (FCharCode[i].size() == 1 && FCharCode[i][0] == c) {
                AddUsedGlyph(FCID[i]);
                break;
            }
    }
}

std::string TdePDFFont::GetWidthsArray() const
{
    // A fixed-pitch font writes no /W array and relies on /DW instead.
    if (FFontInfo.FfiIsFixedPitch)
        return {};
    std::string text;
    for (std::size_t i = 0; i < FCID.size(); ++i)
        text += std::to_string(FCID[i]) + "[" + std::to_string(FWidths[i]) + "]";
    // The rest of the character map: a run of glyphs of one width in one
    // entry, as a composite script's glyphs mostly are.
    for (std::size_t i = 0; i < FMapOnly.size();) {
        const std::uint16_t first = FMapOnly[i].first;
        const int width = GlyphWidth(first);
        std::size_t j = i + 1;
        // A run continues while glyph numbers are consecutive and widths are equal. Glyphs 10, 11
        // and 12 of width 500 give " 10 12 500 ", while a lone glyph gives "10[500]".
        while (j < FMapOnly.size() && FMapOnly[j].first == FMapOnly[j - 1].first + 1 &&
               GlyphWidth(FMapOnly[j].first) == width)
            ++j;
        if (j - i == 1)
            text += std::to_string(first) + "[" + std::to_string(width) + "]";
        else
            text += " " + std::to_string(first) + " " + std::to_string(FMapOnly[j - 1].first) + " " +
                    std::to_string(width) + " ";
        i = j;
    }
    return text;
}

std::string TdePDFFont::GetType0FontDictionary(int fontNo, const std::string &unicodeObjRef,
                                               const std::string &desFontObjRef) const
{
    return "/Type/Font/Subtype/Type0/Name/F" + std::to_string(fontNo) + "/BaseFont/" + SubsetPrefix() + FBaseFont +
           (FIsIdentityH ? "/Encoding/Identity-H" : "/Encoding/Identity-V") + "/ToUnicode " + unicodeObjRef +
           "/DescendantFonts [" + desFontObjRef + "]" + CRLF;
}

std::string TdePDFFont::GetCIDFontDictionary(const std::string &fontDescriptorRef, const std::string &registry,
                                             const std::string &ordering) const
{
    std::string text = "/Type/Font/Subtype/CIDFontType2/BaseFont/" + SubsetPrefix() + FBaseFont + "/FontDescriptor " +
                       fontDescriptorRef + "/CIDSystemInfo<</Registry" + registry + "/Ordering" + ordering +
                       "/Supplement 0>>";
    if (!FFontInfo.FfiIsFixedPitch)
        text += "/W [" + GetWidthsArray() + "]";
    // A fixed-pitch font uses its first recorded width when that is nonzero; otherwise the maximum
    // width becomes the default.
    const int defaultWidth = FFontInfo.FfiIsFixedPitch && !FWidths.empty() && FWidths.front() != 0
                                 ? FWidths.front()
                                 : FFontInfo.FfiMaxWidth;
    return text + "/DW " + std::to_string(defaultWidth) + "/CIDToGIDMap/Identity";
}

std::string TdePDFFont::GetFontDescriptor(const std::string &fontFile2Obj) const
{
    const TRect &box = FFontInfo.FfiFontBBox;
    std::string text = "/Type/FontDescriptor/FontName/" + SubsetPrefix() + FBaseFont + "/Flags " +
                       std::to_string(FFontInfo.FfiFlags) + "/FontBBox [" + std::to_string(box.Left) + " " +
                       std::to_string(box.Bottom) + " " + std::to_string(box.Right) + " " + std::to_string(box.Top) +
                       "]" + "/Ascent " + FloatToPDFStr(FFontInfo.FfiAscent) + "/Descent " +
                       FloatToPDFStr(FFontInfo.FfiDescent) + "/CapHeight " + FloatToPDFStr(FFontInfo.FfiCapHeight) +
                       "/AvgWidth " + std::to_string(FFontInfo.FfiAvgWidth) + "/MaxWidth " +
                       std::to_string(FFontInfo.FfiMaxWidth) + "/MissingWidth " +
                       std::to_string(FFontInfo.FfiMaxWidth) + "/StemV " + std::to_string(FFontInfo.FfiStemV) +
                       "/ItalicAngle " + std::to_string(FFontInfo.FfiItalicAngle);
    if (!fontFile2Obj.empty())
        text += "/FontFile2 " + fontFile2Obj;
    return text + CRLF;
}

void TdePDFFont::GetCMap(TdeExtMemStream &stream)
{
    // Nothing is written, not even an empty CMap, when no glyph was used and no whole map was
    // added.
    if (FCID.empty() && FMapOnly.empty())
        return;
    std::string text = "/CIDInit /ProcSet findresource begin" + CRLF + "12 dict begin" + CRLF + "begincmap" + CRLF +
                       "/CIDSystemInfo" + CRLF + "<</Registry(Adobe)/Ordering(UCS)/Supplement 0>> def" + CRLF +
                       "/CMapName /Adobe-Identity-UCS def" + CRLF + "/CMapType 2 def" + CRLF +
                       "1 begincodespacerange" + CRLF + "<" + Hex4(static_cast<unsigned>(FFirstGlyph)) + "><" +
                       Hex4(static_cast<unsigned>(FLastGlyph)) + ">" + CRLF + "endcodespacerange" + CRLF;
    std::vector<std::string> ranges;
    for (std::size_t i = 0; i < FCID.size(); ++i) {
        std::string characters;
        for (char16_t c : FCharCode[i])
            characters += Hex4(c);
        // A glyph with no known characters maps to U+FFFD.
        if (characters.empty())
            characters = "FFFD";
        ranges.push_back("<" + Hex4(FCID[i]) + "><" + Hex4(FCID[i]) + "><" + characters + ">");
    }
    // The rest of the character map, after the drawn glyphs: consecutive
    // glyphs of consecutive characters in one range, which stays within
    // one last byte of glyph and character as the format asks.
    for (std::size_t i = 0; i < FMapOnly.size();) {
        const auto [glyph, code] = FMapOnly[i];
        std::size_t j = i + 1;
        // Only BMP codes form runs; a supplementary code is always its own one-glyph range.
        if (code <= 0xFFFF)
            while (j < FMapOnly.size() && FMapOnly[j].first == glyph + (j - i) &&
                   FMapOnly[j].second == code + (j - i) && (FMapOnly[j].first & 0xFF) != 0 &&
                   (FMapOnly[j].second & 0xFF) != 0)
                ++j;
        std::string characters;
        if (code > 0xFFFF) {
            const char32_t v = code - 0x10000;
            // Supplementary code points are written as their UTF-16 surrogate pair. U+1F600 gives
            // D83DDE00.
            characters = Hex4(0xD800 + (v >> 10)) + Hex4(0xDC00 + (v & 0x3FF));
        } else {
            characters = Hex4(code);
        }
        ranges.push_back("<" + Hex4(glyph) + "><" + Hex4(FMapOnly[j - 1].first) + "><" + characters + ">");
        i = j;
    }
    // The format allows at most 100 pairs per block.
    for (std::size_t start = 0; start < ranges.size(); start += 100) {
        const std::size_t end = std::min(ranges.size(), start + 100);
        text += std::to_string(end - start) + " beginbfrange" + CRLF;
        for (std::size_t i = start; i < end; ++i)
            text += ranges[i] + CRLF;
        text += "endbfrange" + CRLF;
    }
    text += "endcmap" + CRLF + "CMapName currentdict /CMap defineresource pop" + CRLF + "end end";
    // The finished CMap is kept in FPDFCMap as well as written to the stream.
    FPDFCMap = text;
    stream.WriteString(text);
}

void TdePDFFont::GetFontFile2(TdeExtMemStream &stream)
{
    // Fonts described as Type 1 have no program to embed.
    if (FFontInfo.FfiType != TdeFontType::ftTrueType)
        return;
    std::vector<std::uint8_t> data = ReadFontFileBytes(FFile);
    const TTrueTypeFile font(data, FFile.FaceIndex);
    // A font file holds one font: a collection member is written out alone.
    if (font.IsCollection()) {
        if (!font.Valid())
            return;
        // A collection member is rewritten as a standalone font. An invalid member writes nothing.
        data = font.Write({}, true, false);
    }
    stream.WriteByteArray(data);
}

void TdePDFFont::GetFontFile2Subset(TdeExtMemStream &stream)
{
    if (FFontInfo.FfiType != TdeFontType::ftTrueType)
        return;
    const TTrueTypeFile font(ReadFontFileBytes(FFile), FFile.FaceIndex);
    TdeExtMemStream whole;
    // The full program is built first so it can serve as the fallback for both an invalid font and
    // a subset that is no smaller.
    GetFontFile2(whole);
    if (!font.Valid()) {
        stream.WriteByteArray(whole.Bytes());
        return;
    }
    // Used glyphs and, at every depth, the components they are built of.
    std::set<int> keep;
    std::vector<int> pending;
    // Numbers that fail to parse are dropped.
    for (const std::string &number : FUsedGlyphs) {
        try {
            pending.push_back(std::stoi(number));
        } catch (const std::exception &) {
        }
    }
    while (!pending.empty()) {
        const int glyph = pending.back();
        pending.pop_back();
        // Out-of-range glyphs are skipped, and a glyph already kept is not expanded again, so
        // shared or repeated components are visited once.
        if (glyph < 0 || glyph >= font.NumGlyphs() || !keep.insert(glyph).second)
            continue;
        for (std::uint16_t component : font.Components(glyph))
            pending.push_back(component);
    }
    const std::vector<std::uint8_t> subset = font.Write(keep, false, true);
    // The subset replaces the whole font only when it is non-empty and strictly smaller.
    if (!subset.empty() && subset.size() < whole.Bytes().size())
        stream.WriteByteArray(subset);
    else
        stream.WriteByteArray(whole.Bytes());
}

} // namespace tessaran
