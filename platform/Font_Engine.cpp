/*
 * Finds font files through fontconfig and measures fonts and text with FreeType. A process-wide
 * FontLibrary caches the file chosen per lower-cased name and style, the file chosen per character
 * a face lacks, and one opened FreeType face per file and face index, shared by every pixel size.
 * MeasureFont and MeasureText go through cacheFor, which keeps per name, style and pixel size the
 * vertical metrics and each character's advance measured so far. Because a face is shared, its
 * pixel size must be set through SizedFace before glyphs are loaded from it.
 */
#include "platform/Font_Engine.h"

#include "platform/Codepage1252.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace tessaran {

namespace {

// Lower-cases byte by byte; the cache keys use it so that "Arial" and "ARIAL" share entries.
std::string lower(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Scaled font units rounded outwards, so that a glyph's ink always fits.
int scaleUp(long units, int emPixels, int unitsPerEm)
{
    if (unitsPerEm <= 0)
        return 0;
    // The small subtraction keeps an exact product from rounding up on floating-point error: 2048
    // units at 16 px and 2048 per em give 16, while 1854 units give 14.48 and so 15.
    return static_cast<int>(std::ceil(static_cast<double>(units) * emPixels / unitsPerEm - 1e-9));
}

int scaleRound(long units, int emPixels, int unitsPerEm)
{
    if (unitsPerEm <= 0)
        return 0;
    return static_cast<int>(std::lround(static_cast<double>(units) * emPixels / unitsPerEm));
}

// One instance for the process, built on first use; its maps only grow, so a returned face stays
// open until the instance is destroyed at exit.
class FontLibrary {
public:
    static FontLibrary &Instance()
    {
        static FontLibrary library;
        return library;
    }

    TFontFile Find(std::string_view name, bool bold, bool italic)
    {
        // Keyed by the name as asked, lower-cased and before substitution: "arial" and "Liberation
        // Sans" are separate entries that may resolve to the same file.
        auto key = std::make_tuple(lower(name), bold, italic);
        auto found = files_.find(key);
        if (found != files_.end())
            return found->second;
        TFontFile file = match(SubstituteFaceName(name), bold, italic);
        files_.emplace(key, file);
        return file;
    }

    FT_Face Face(const TFontFile &file)
    {
        auto key = std::make_pair(file.Path, file.FaceIndex);
        auto found = faces_.find(key);
        if (found != faces_.end())
            return found->second;
        FT_Face face = nullptr;
        // A failed open is not cached, so the next call tries the file again.
        if (FT_New_Face(library_, file.Path.c_str(), file.FaceIndex, &face) != 0 || face == nullptr)
            throw EFontError("Font file cannot be opened: " + file.Path);
        faces_.emplace(key, face);
        return face;
    }

    TFontFile FindFor(const TFont &font, char32_t code)
    {
        const bool bold = font.Style.Contains(TFontStyle::fsBold);
        const bool italic = font.Style.Contains(TFontStyle::fsItalic);
        TFontFile own = Find(font.Name, bold, italic);
        // The font's own file answers whenever its character map has the code; only otherwise are
        // the per-character cache and fontconfig consulted.
        if (FT_Get_Char_Index(Face(own), code) != 0)
            return own;
        auto key = std::make_tuple(lower(font.Name), bold, italic, code);
        auto found = covering_.find(key);
        if (found != covering_.end())
            return found->second;
        // Starts as the font's own file, which is what is cached and returned when fontconfig is
        // unavailable or no face has the character.
        TFontFile file = own;
        if (config_) {
            FcCharSet *characters = FcCharSetCreate();
            FcCharSetAddChar(characters, code);
            FcPattern *pattern = FcPatternCreate();
            const std::string family = SubstituteFaceName(font.Name);
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
            FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
            FcPatternAddCharSet(pattern, FC_CHARSET, characters);
            FcConfigSubstitute(config_, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            // Every face, ranked by the style asked for: the first that has
            // the character may be of another slant or weight.
            FcFontSet *sorted = FcFontSort(config_, pattern, FcFalse, nullptr, &result);
            for (int i = 0; sorted && i < sorted->nfont; ++i) {
                FcCharSet *has = nullptr;
                FcChar8 *path = nullptr;
                if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
                    !FcCharSetHasChar(has, code) ||
                    FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &path) != FcResultMatch || !path)
                    continue;
                // The face index stays 0 when the pattern has none; Family becomes fontconfig's
                // family, empty if it reports none.
                file.Path = reinterpret_cast<const char *>(path);
                file.FaceIndex = 0;
                FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &file.FaceIndex);
                FcChar8 *chosenFamily = nullptr;
                file.Family.clear();
                if (FcPatternGetString(sorted->fonts[i], FC_FAMILY, 0, &chosenFamily) == FcResultMatch && chosenFamily)
                    file.Family = reinterpret_cast<const char *>(chosenFamily);
                break;
            }
            if (sorted)
                FcFontSetDestroy(sorted);
            FcPatternDestroy(pattern);
            FcCharSetDestroy(characters);
        }
        covering_.emplace(key, file);
        return file;
    }

    FT_Face SizedFace(const TFont &font)
    {
        TFontFile file = Find(font.Name, font.Style.Contains(TFontStyle::fsBold),
                              font.Style.Contains(TFontStyle::fsItalic));
        FT_Face face = Face(file);
        // At least 1 pixel, so a zero or negative height never asks FreeType for size 0.
        int em = std::max(1, font.PixelHeight());
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0)
            throw EFontError("Font size cannot be set: " + file.Path);
        return face;
    }

private:
    FontLibrary()
    {
        if (FT_Init_FreeType(&library_) != 0)
            throw EFontError("FreeType cannot be initialised");
        // A fontconfig failure leaves config_ null: match then raises EFontError, and FindFor
        // falls back to the font's own file.
        config_ = FcInitLoadConfigAndFonts();
    }
    ~FontLibrary()
    {
        for (auto &entry : faces_)
            FT_Done_Face(entry.second);
        FT_Done_FreeType(library_);
        if (config_)
            FcConfigDestroy(config_);
    }

    TFontFile match(const std::string &family, bool bold, bool italic)
    {
        if (!config_)
            throw EFontError("fontconfig cannot be initialised");
        FcPattern *pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern *matched = FcFontMatch(config_, pattern, &result);
        FcPatternDestroy(pattern);
        if (!matched)
            throw EFontError("No font found for \"" + family + "\"");
        TFontFile file;
        FcChar8 *path = nullptr;
        FcChar8 *chosenFamily = nullptr;
        int index = 0;
        if (FcPatternGetString(matched, FC_FILE, 0, &path) == FcResultMatch && path)
            file.Path = reinterpret_cast<const char *>(path);
        if (FcPatternGetInteger(matched, FC_INDEX, 0, &index) == FcResultMatch)
            file.FaceIndex = index;
        if (FcPatternGetString(matched, FC_FAMILY, 0, &chosenFamily) == FcResultMatch && chosenFamily)
            file.Family = reinterpret_cast<const char *>(chosenFamily);
        FcPatternDestroy(matched);
        // An empty path means fontconfig matched a pattern without a file.
        if (file.Path.empty())
            throw EFontError("No font file found for \"" + family + "\"");
        return file;
    }

    FT_Library library_ = nullptr;
    FcConfig *config_ = nullptr;
    std::map<std::tuple<std::string, bool, bool>, TFontFile> files_;
    std::map<std::tuple<std::string, bool, bool, char32_t>, TFontFile> covering_;
    std::map<std::pair<std::string, int>, FT_Face> faces_;
};

} // namespace

std::string SubstituteFaceName(std::string_view name)
{
    static const std::map<std::string, std::string> substitutes = {
        {"arial", "Liberation Sans"},       {"helvetica", "Liberation Sans"},
        {"times new roman", "Liberation Serif"}, {"courier new", "Liberation Mono"},
        {"verdana", "DejaVu Sans"},         {"tahoma", "DejaVu Sans"},
    };
    std::string key = lower(name);
    auto found = substitutes.find(key);
    if (found != substitutes.end())
        return found->second;
    // An empty name maps to Liberation Sans; names outside the table keep their original case.
    if (key.empty())
        return "Liberation Sans";
    return std::string(name);
}

TFontFile FindFontFile(std::string_view name, bool bold, bool italic)
{
    return FontLibrary::Instance().Find(name, bold, italic);
}

TFontFile FindFontFile(const TFont &font)
{
    return FindFontFile(font.Name, font.Style.Contains(TFontStyle::fsBold), font.Style.Contains(TFontStyle::fsItalic));
}

TFontFile FindFontFileForCharacter(const TFont &font, char32_t code)
{
    return FontLibrary::Instance().FindFor(font, code);
}

namespace {

TFontMetrics computeMetrics(FT_Face face, int em)
{
    int upem = face->units_per_EM;
    TFontMetrics m;
    auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The OS/2 Windows metrics are used when the table exists, its version is not 0xFFFF and it
    // gives a non-zero height: usWinAscent 1854 and usWinDescent 434 at 16 px and 2048 per em give
    // 15 and 4, so Height 19.
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent + os2->usWinDescent) > 0) {
        m.Ascent = scaleUp(os2->usWinAscent, em, upem);
        m.Descent = scaleUp(os2->usWinDescent, em, upem);
        m.StrikeoutPosition = scaleRound(os2->yStrikeoutPosition, em, upem);
        m.StrikeoutThickness = std::max(1, scaleRound(os2->yStrikeoutSize, em, upem));
    } else {
        m.Ascent = scaleUp(face->ascender, em, upem);
        m.Descent = scaleUp(-face->descender, em, upem);
        // Without those metrics strikeout sits a third of the ascent up and is em/14 thick, at
        // least 1: 2 pixels at 28 px.
        m.StrikeoutPosition = m.Ascent / 3;
        m.StrikeoutThickness = std::max(1, em / 14);
    }
    m.Height = m.Ascent + m.Descent;
    // FreeType's underline position is negative below the baseline; negating it gives the
    // positive-downwards value TFontMetrics keeps, at least 1.
    m.UnderlinePosition = std::max(1, scaleRound(-face->underline_position, em, upem));
    m.UnderlineThickness = std::max(1, scaleRound(face->underline_thickness, em, upem));
    return m;
}

// Measured values per face and pixel size: renders measure the same few
// fonts over and over.
struct SizedFaceCache {
    TFontMetrics metrics;
    std::map<char32_t, int> advances;
};

SizedFaceCache &cacheFor(const TFont &font, FT_Face &face)
{
    // Entries are never removed; each keeps the shared face pointer, metrics computed once, and
    // advances added as characters are first measured.
    static std::map<std::tuple<std::string, bool, bool, int>, std::pair<FT_Face, SizedFaceCache>> caches;
    int em = std::max(1, font.PixelHeight());
    auto key = std::make_tuple(lower(font.Name), font.Style.Contains(TFontStyle::fsBold),
                               font.Style.Contains(TFontStyle::fsItalic), em);
    auto found = caches.find(key);
    if (found == caches.end()) {
        FT_Face sized = FontLibrary::Instance().SizedFace(font);
        SizedFaceCache cache;
        cache.metrics = computeMetrics(sized, em);
        found = caches.emplace(key, std::make_pair(sized, std::move(cache))).first;
    }
    // The face comes back through the out parameter; its pixel size is whatever was set on it
    // last, not necessarily this em.
    face = found->second.first;
    return found->second.second;
}

} // namespace

TFontMetrics MeasureFont(const TFont &font)
{
    FT_Face face = nullptr;
    return cacheFor(font, face).metrics;
}

TTextMeasure MeasureText(const TFont &font, std::u16string_view text)
{
    FT_Face face = nullptr;
    SizedFaceCache &cache = cacheFor(font, face);
    bool sized = false;
    TTextMeasure result;
    result.Advances.reserve(text.size());
    int width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        bool pair = false;
        // A high surrogate followed by a low one is joined: D83D DE00 gives 0x1F600. A lone
        // surrogate is measured as its own code.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            pair = true;
        }
        int advance = 0;
        auto known = cache.advances.find(code);
        if (known != cache.advances.end()) {
            advance = known->second;
        } else {
            // The face is shared by every size: set this one before loading.
            if (!sized) {
                // Done once per call and only when an advance is not cached, since another size of
                // the same face may have been set since.
                FontLibrary::Instance().SizedFace(font);
                sized = true;
            }
            FT_UInt glyph = FT_Get_Char_Index(face, code);
            FT_Face drawing = face;
            // Control characters below 0x20 are never sent to a fallback face and keep this face's
            // missing glyph.
            if (glyph == 0 && code >= 0x20) {
                // A character the face lacks is drawn from a face that has
                // it, and takes that face's width, not the missing glyph's.
                try {
                    FT_Face other = FontLibrary::Instance().Face(FontLibrary::Instance().FindFor(font, code));
                    const auto em = static_cast<FT_UInt>(std::max(1, font.PixelHeight()));
                    // The fallback face is set to the same em; it is passed over when it is this
                    // very face or cannot be sized.
                    if (other != face && FT_Set_Pixel_Sizes(other, 0, em) == 0) {
                        drawing = other;
                        glyph = FT_Get_Char_Index(other, code);
                    }
                } catch (const EFontError &) {
                    // Measured as the missing glyph it is then drawn as.
                }
            }
            // The advance is 26.6 fixed point, rounded to nearest: 600 (9.375 px) plus 32, shifted
            // right by 6, gives 9. A failed load leaves 0.
            if (FT_Load_Glyph(drawing, glyph, FT_LOAD_DEFAULT) == 0)
                advance = static_cast<int>((drawing->glyph->advance.x + 32) >> 6);
            // Cached under the requested font's key, so a fallback's width, or a 0 from a failed
            // load, is reused without asking again.
            cache.advances.emplace(code, advance);
        }
        result.Advances.push_back(advance);
        width += advance;
        if (pair) {
            // The low surrogate gets a 0 advance so that Advances keeps one entry per UTF-16 unit.
            result.Advances.push_back(0);
            ++i;
        }
    }
    // The height is the font's Height whatever the text, an empty one included.
    result.Extent = TSize{width, cache.metrics.Height};
    return result;
}

TTextMeasure MeasureText(const TFont &font, std::string_view utf8)
{
    // Advances refer to the UTF-16 units of the converted text, not to the UTF-8 bytes.
    return MeasureText(font, std::u16string_view(Utf8ToUtf16(utf8)));
}

} // namespace tessaran
