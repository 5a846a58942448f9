/*
 * Font services for shaping and bidirectional text: which installed faces a family has and which
 * character sets they declare, the list of families, a TrueType face that covers a text, a font
 * file's bytes, a line's runs in visual order, and HarfBuzz shaping. A process-wide Faces object
 * opens each font file once with its own FreeType library and caches failures as null. ShapeText
 * gives glyph positions in thousandths of an em. While a TShapingMemo lives on the thread its
 * shapings are kept, and a shorter text found inside one is cut from it instead of being shaped
 * again.
 */
#include "platform/Font_Services.h"

#include <fontconfig/fontconfig.h>
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

namespace tessaran {

namespace {

// Surrogate pairs become one code point each; a lone surrogate passes through as its own value, so
// the result can be shorter than the text.
std::vector<char32_t> CodePoints(std::u16string_view text)
{
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        points.push_back(c);
    }
    return points;
}

// Faces opened once for the life of the process.
class Faces {
public:
    static Faces &Instance()
    {
        static Faces faces;
        return faces;
    }
    FT_Face Get(const TFontFile &file)
    {
        const auto key = std::make_pair(file.Path, file.FaceIndex);
        auto found = FFaces.find(key);
        if (found != FFaces.end())
            return found->second;
        FT_Face face = nullptr;
        // A file FreeType cannot open is cached as null: callers test the result, and the file is
        // not tried again.
        if (FT_New_Face(FLibrary, file.Path.c_str(), file.FaceIndex, &face) != 0)
            face = nullptr;
        FFaces.emplace(key, face);
        return face;
    }
    FcConfig *Config() const { return FConfig; }

private:
    Faces()
    {
        if (FT_Init_FreeType(&FLibrary) != 0)
            throw EFontError("FreeType cannot be initialised");
        // May stay null; every user of Config checks it first.
        FConfig = FcInitLoadConfigAndFonts();
    }
    ~Faces()
    {
        for (auto &entry : FFaces)
            if (entry.second)
                FT_Done_Face(entry.second);
        FT_Done_FreeType(FLibrary);
        if (FConfig)
            FcConfigDestroy(FConfig);
    }
    FT_Library FLibrary = nullptr;
    FcConfig *FConfig = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> FFaces;
};

struct PatternDeleter {
    void operator()(FcPattern *p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
    void operator()(FcFontSet *s) const { FcFontSetDestroy(s); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet *s) const { FcObjectSetDestroy(s); }
};

// Every installed face of a family: file and face index.
std::vector<TFontFile> FamilyFaces(std::string_view faceName)
{
    // Asked for every face a fallback walks, line after line: the listing
    // does not change while the program runs.
    static std::map<std::string, std::vector<TFontFile>> known;
    // Cached under the substituted family name, so "Arial" and "Liberation Sans" share an entry; a
    // listing that could not be made is not cached.
    const std::string family = SubstituteFaceName(faceName);
    const auto found = known.find(family);
    if (found != known.end())
        return found->second;
    std::vector<TFontFile> files;
    FcConfig *config = Faces::Instance().Config();
    if (!config)
        return files;
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, nullptr));
    std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontList(config, pattern.get(), objects.get()));
    if (!set)
        return files;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8 *path = nullptr;
        int index = 0;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) != FcResultMatch || !path)
            continue;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        // Family is the substituted name asked for, not the one fontconfig reports.
        files.push_back(TFontFile{reinterpret_cast<const char *>(path), index, family});
    }
    known.emplace(family, files);
    return files;
}

} // namespace

std::vector<int> FontFamilyCharsets(std::string_view faceName)
{
    // Code-page bits of the OS/2 table and the character set each stands for.
    static const std::pair<int, int> bits[] = {
        {0, 0},    {1, 238},  {2, 204},  {3, 161},  {4, 162},  {5, 177},  {6, 178},  {7, 186},  {8, 163},
        {16, 222}, {17, 128}, {18, 134}, {19, 129}, {20, 136}, {21, 130}, {29, 77},  {30, 255}, {31, 2},
    };
    std::vector<int> charsets;
    // The result is the union over every face of the family, in the order first seen and without
    // repeats; a face that does not open or has no usable OS/2 table adds nothing.
    for (const TFontFile &file : FamilyFaces(faceName)) {
        FT_Face face = Faces::Instance().Get(file);
        if (!face)
            continue;
        const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (!os2 || os2->version == 0xFFFF)
            continue;
        // Each table bit set in ulCodePageRange1 adds the character-set value paired with it, as
        // it stands.
        for (const auto &[bit, charset] : bits)
            if ((os2->ulCodePageRange1 >> bit) & 1u)
                if (std::find(charsets.begin(), charsets.end(), charset) == charsets.end())
                    charsets.push_back(charset);
    }
    return charsets;
}

std::vector<std::string> InstalledFontFamilies()
{
    // A set sorts and drops repeats, since a family is listed once per face.
    std::set<std::string> names;
    FcConfig *config = Faces::Instance().Config();
    if (!config)
        return {};
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontList(config, pattern.get(), objects.get()));
    if (!set)
        return {};
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8 *family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
            names.insert(reinterpret_cast<const char *>(family));
    }
    return std::vector<std::string>(names.begin(), names.end());
}

// Goes through substitution, so a mapped name counts as installed when its substitute is.
bool IsFontFamilyInstalled(std::string_view faceName) { return !FamilyFaces(faceName).empty(); }

namespace {

// A face in fontconfig's order of preference for a style.
struct RankedFace {
    std::string Family;
    TFontFile File;
    // Points into the sorted font set that RankedFaces keeps alive, which owns it.
    FcCharSet *Characters = nullptr;
    // Whether the face has TrueType outlines, read when first asked.
    int TrueType = -1;
};

// The installed faces in fontconfig's order for the style, TrueType ones
// only, sorted once. Among the faces that have every character of a text
// the order is the one a search with the text's characters gives (their
// coverage is equal), so the first such face here is that search's
// answer, found without sorting every face again for every text.
std::vector<RankedFace> &RankedFaces(bool bold)
{
    static std::map<bool, std::vector<RankedFace>> ranked;
    static std::map<bool, std::unique_ptr<FcFontSet, FontSetDeleter>> sets;
    auto found = ranked.find(bold);
    if (found != ranked.end())
        return found->second;
    // The entry exists before anything can fail, so a missing configuration leaves an empty list
    // that later calls return as it is.
    std::vector<RankedFace> &faces = ranked[bold];
    FcConfig *config = Faces::Instance().Config();
    if (!config)
        return faces;
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcPatternAddString(pattern.get(), FC_FONTFORMAT, reinterpret_cast<const FcChar8 *>("TrueType"));
    // Only weight is asked for: bold and regular are ranked separately, and italic plays no part.
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // With FcFalse, faces that add no coverage stay in the list too, so a late face can still
    // answer for a rare character.
    std::unique_ptr<FcFontSet, FontSetDeleter> sorted(FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
    if (!sorted)
        return faces;
    for (int i = 0; i < sorted->nfont; ++i) {
        FcCharSet *has = nullptr;
        FcChar8 *family = nullptr;
        FcChar8 *path = nullptr;
        int index = 0;
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
            FcPatternGetString(sorted->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch ||
            FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &path) != FcResultMatch)
            continue;
        FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
        faces.push_back({reinterpret_cast<const char *>(family), TFontFile{reinterpret_cast<const char *>(path), index, {}},
                         has});
    }
    // The sorted set owns the character sets.
    sets[bold] = std::move(sorted);
    return faces;
}

} // namespace

std::string FontFamilyCovering(std::u16string_view text, const TFont &font)
{
    if (text.empty())
        return {};
    std::vector<char32_t> characters;
    // Only characters above 0x20 must be covered, so spaces and controls never rule a face out; a
    // text of spaces only gets the first TrueType face.
    for (char32_t c : CodePoints(text))
        if (c > 0x20)
            characters.push_back(c);
    // Faces are tried in fontconfig's ranking for the weight; the first TrueType face covering
    // every character wins, and an empty name means none does.
    for (RankedFace &face : RankedFaces(font.Style.Contains(TFontStyle::fsBold))) {
        if (!std::all_of(characters.begin(), characters.end(),
                         [&](char32_t c) { return FcCharSetHasChar(face.Characters, c); }))
            continue;
        // The outline check opens the face, so it runs only for faces that cover the text, and its
        // answer is kept in the shared list.
        if (face.TrueType < 0)
            face.TrueType = HasTrueTypeOutlines(face.File) ? 1 : 0;
        if (face.TrueType == 1)
            return face.Family;
    }
    return {};
}

bool HasTrueTypeOutlines(const TFontFile &file)
{
    FT_Face face = Faces::Instance().Get(file);
    if (!face || !FT_IS_SFNT(face))
        return false;
    FT_ULong length = 0;
    // A null buffer asks FreeType only for the table's length: the face has TrueType outlines when
    // its glyf table is present and not empty, which CFF-based faces are not.
    return FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &length) == 0 && length > 0;
}

bool FaceCoversText(const TFontFile &file, std::u16string_view text)
{
    FT_Face face = Faces::Instance().Get(file);
    if (!face)
        return false;
    // Unlike FontFamilyCovering, the space itself must be in the face; only codes below 0x20 are
    // skipped.
    for (char32_t c : CodePoints(text))
        if (c >= 0x20 && FT_Get_Char_Index(face, c) == 0)
            return false;
    return true;
}

std::vector<std::uint8_t> ReadFontFileBytes(const TFontFile &file)
{
    // Read whole at once: a CJK face is megabytes, read for each document.
    std::ifstream in(file.Path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    // Opened at the end, so tellg gives the size; any failure, or an empty file, gives an empty
    // vector.
    const std::streamoff size = in.tellg();
    if (size <= 0)
        return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char *>(bytes.data()), size))
        return {};
    return bytes;
}

std::vector<TBidiRun> VisualRuns(std::u16string_view text, bool rightToLeftBase)
{
    std::vector<TBidiRun> runs;
    const int n = static_cast<int>(text.size());
    if (n == 0)
        return runs;
    // Work in UTF-16 units: surrogates take the class of a letter, which
    // keeps a pair together in one run.
    std::vector<FriBidiChar> units(text.begin(), text.end());
    std::vector<FriBidiCharType> types(static_cast<std::size_t>(n));
    std::vector<FriBidiBracketType> brackets(static_cast<std::size_t>(n));
    std::vector<FriBidiLevel> levels(static_cast<std::size_t>(n));
    fribidi_get_bidi_types(units.data(), n, types.data());
    fribidi_get_bracket_types(units.data(), n, types.data(), brackets.data());
    FriBidiParType direction = rightToLeftBase ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    // If FriBidi fails, every unit takes the base level: 1 for right to left, 0 otherwise.
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()))
        std::fill(levels.begin(), levels.end(), rightToLeftBase ? 1 : 0);

    // Runs of one level and one script (common characters join their neighbour).
    hb_unicode_funcs_t *unicode = hb_unicode_funcs_get_default();
    hb_script_t script = HB_SCRIPT_COMMON;
    for (int i = 0; i < n; ++i) {
        hb_script_t s = hb_unicode_script(unicode, text[static_cast<std::size_t>(i)]);
        // Surrogate halves count as common, so a pair never splits a run and takes the script of
        // the run it sits in.
        if (text[static_cast<std::size_t>(i)] >= 0xD800 && text[static_cast<std::size_t>(i)] <= 0xDFFF)
            s = HB_SCRIPT_COMMON;
        const bool common = s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
        // A run breaks when the level changes, or when a character with its own script meets a
        // different one; a run of only common characters so far adopts the first script that
        // comes. "ab" then two Hebrew letters, base left to right, give levels 0 0 1 1 and runs
        // [0, 2) and [2, 4).
        const bool newRun = runs.empty() || runs.back().Level != levels[static_cast<std::size_t>(i)] ||
                            (!common && script != HB_SCRIPT_COMMON && s != script);
        if (newRun) {
            runs.push_back(TBidiRun{i, i + 1, levels[static_cast<std::size_t>(i)]});
            script = common ? HB_SCRIPT_COMMON : s;
        } else {
            runs.back().End = i + 1;
            if (!common)
                script = s;
        }
    }
    // Visual order: from the highest level down, reverse every stretch of
    // runs at that level or above.
    int highest = 0, lowestOdd = 255;
    for (const TBidiRun &run : runs) {
        highest = std::max(highest, run.Level);
        if (run.Level & 1)
            lowestOdd = std::min(lowestOdd, run.Level);
    }
    // Runs at levels 0, 1, 2, 1 (A, B, C, D): at level 2 the lone C stays, at level 1 B, C, D
    // reverse, giving A, D, C, B. Runs keep their logical start and end, and the units inside a
    // run are not reversed; with no odd level nothing moves.
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        std::size_t i = 0;
        while (i < runs.size()) {
            if (runs[i].Level < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < runs.size() && runs[j].Level >= level)
                ++j;
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    return runs;
}

bool StartsRightToLeft(std::u16string_view text)
{
    for (char32_t c : CodePoints(text)) {
        const FriBidiCharType type = fribidi_get_bidi_type(c);
        // The first strong letter decides; digits and punctuation are passed over, and a text with
        // no letter counts as left to right.
        if (FRIBIDI_IS_LETTER(type))
            return FRIBIDI_IS_RTL(type);
    }
    return false;
}

bool HasRightToLeftLetter(std::u16string_view text)
{
    for (char32_t c : CodePoints(text)) {
        const FriBidiCharType type = fribidi_get_bidi_type(c);
        if (FRIBIDI_IS_LETTER(type) && FRIBIDI_IS_RTL(type))
            return true;
    }
    return false;
}

bool IsComplexText(std::u16string_view text)
{
    hb_unicode_funcs_t *unicode = hb_unicode_funcs_get_default();
    for (char32_t c : CodePoints(text)) {
        const hb_script_t s = hb_unicode_script(unicode, c);
        switch (s) {
        case HB_SCRIPT_ARABIC:
        case HB_SCRIPT_HEBREW:
        case HB_SCRIPT_SYRIAC:
        case HB_SCRIPT_THAANA:
        case HB_SCRIPT_DEVANAGARI:
        case HB_SCRIPT_BENGALI:
        case HB_SCRIPT_GURMUKHI:
        case HB_SCRIPT_GUJARATI:
        case HB_SCRIPT_ORIYA:
        case HB_SCRIPT_TAMIL:
        case HB_SCRIPT_TELUGU:
        case HB_SCRIPT_KANNADA:
        case HB_SCRIPT_MALAYALAM:
        case HB_SCRIPT_SINHALA:
        case HB_SCRIPT_THAI:
        case HB_SCRIPT_LAO:
        case HB_SCRIPT_TIBETAN:
        case HB_SCRIPT_MYANMAR:
        case HB_SCRIPT_KHMER:
        case HB_SCRIPT_HANGUL: return true;
        default: break;
        }
        // A non-spacing mark in any script also counts: an e followed by a combining acute accent
        // is complex.
        if (hb_unicode_general_category(unicode, c) == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK)
            return true;
    }
    return false;
}

// One kept shaping: the face, direction and guessed script it was made with, the whole text, its
// glyphs, and one break flag per glyph.
struct TShapingMemo::Shaping {
    std::string Path;
    int FaceIndex = 0;
    bool RightToLeft = false;
    hb_script_t Script = HB_SCRIPT_INVALID;
    std::u16string Text;
    std::vector<TShapedGlyph> Glyphs;
    // Whether cutting the text where a glyph's cluster starts may shape
    // either side otherwise.
    std::vector<bool> UnsafeToBreak;
};

namespace {

// Counts real HarfBuzz runs only, not answers cut from kept shapings.
std::atomic<std::uint64_t> ShaperRunCount{0};

// The shapings kept on this thread, and whether a memo keeps them.
thread_local bool KeepingShapings = false;
// Per thread, so memos on different threads neither see nor clear each other's shapings.
thread_local std::vector<TShapingMemo::Shaping> KeptShapings;

// Enough for a paragraph's runs and the faces tried for them.
constexpr std::size_t MaxKeptShapings = 16;

// The script the shaper guesses for a text: that of its first character
// of a script of its own.
hb_script_t GuessedScript(std::u16string_view text)
{
    hb_unicode_funcs_t *unicode = hb_unicode_funcs_get_default();
    for (char32_t c : CodePoints(text)) {
        const hb_script_t s = hb_unicode_script(unicode, c);
        if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN)
            return s;
    }
    // HB_SCRIPT_INVALID when every character is common, inherited or unknown, as in "12 34".
    return HB_SCRIPT_INVALID;
}

// The glyphs of text[start, end) cut from a kept shaping of text, or
// nothing where a cut is not at a cluster start safe to break.
bool CutFromShaping(const TShapingMemo::Shaping &kept, std::size_t start, std::size_t end,
                    std::vector<TShapedGlyph> &glyphs)
{
    // The ends of the kept text are always safe; an inner cut must fall where some glyph's cluster
    // starts, with no glyph of that cluster flagged unsafe to break.
    const auto safeStart = [&](std::size_t at) {
        if (at == 0 || at == kept.Text.size())
            return true;
        bool found = false;
        for (std::size_t g = 0; g < kept.Glyphs.size(); ++g)
            if (static_cast<std::size_t>(kept.Glyphs[g].Cluster) == at) {
                if (kept.UnsafeToBreak[g])
                    return false;
                found = true;
            }
        return found;
    };
    if (!safeStart(start) || !safeStart(end))
        return false;
    std::size_t first = kept.Glyphs.size(), last = 0, count = 0;
    for (std::size_t g = 0; g < kept.Glyphs.size(); ++g) {
        const auto cluster = static_cast<std::size_t>(kept.Glyphs[g].Cluster);
        if (cluster < start || cluster >= end)
            continue;
        first = std::min(first, g);
        last = g;
        ++count;
    }
    // The cut's glyphs stand together in the visual order.
    if (count == 0 || last - first + 1 != count)
        return false;
    // Clusters are rebased to the cut: in a kept "Hello world", the cut 6 to 11 turns clusters 6
    // to 10 into 0 to 4. On failure glyphs is left untouched.
    glyphs.assign(kept.Glyphs.begin() + static_cast<std::ptrdiff_t>(first),
                  kept.Glyphs.begin() + static_cast<std::ptrdiff_t>(last + 1));
    for (TShapedGlyph &glyph : glyphs)
        glyph.Cluster -= static_cast<int>(start);
    return true;
}

bool FindKeptShaping(const TFontFile &file, std::u16string_view text, bool rightToLeft, hb_script_t script,
                     std::vector<TShapedGlyph> &glyphs)
{
    for (const TShapingMemo::Shaping &kept : KeptShapings) {
        if (kept.RightToLeft != rightToLeft || kept.Script != script || kept.FaceIndex != file.FaceIndex ||
            kept.Path != file.Path || kept.Text.size() < text.size())
            continue;
        const std::u16string_view whole(kept.Text);
        // Each occurrence in a kept shaping of the same face, direction and guessed script is
        // tried in turn, since one may sit on an unsafe break and another not.
        for (std::size_t at = whole.find(text); at != std::u16string_view::npos; at = whole.find(text, at + 1))
            if (CutFromShaping(kept, at, at + text.size(), glyphs))
                return true;
    }
    return false;
}

} // namespace

TShapingMemo::TShapingMemo()
{
    // An inner memo leaves the outer one keeping.
    if (!KeepingShapings) {
        // Only the outermost memo marks itself active, so only its destructor stops keeping and
        // drops the kept shapings.
        KeepingShapings = true;
        FActive = true;
    }
}

TShapingMemo::~TShapingMemo()
{
    if (FActive) {
        KeepingShapings = false;
        KeptShapings.clear();
    }
}

std::uint64_t ShaperRuns() { return ShaperRunCount.load(std::memory_order_relaxed); }

std::vector<TShapedGlyph> ShapeText(const TFontFile &file, std::u16string_view text, bool rightToLeft)
{
    // HarfBuzz's own reading of the face, in font units: the advances do not
    // depend on any pixel size.
    static std::map<std::pair<std::string, int>, hb_font_t *> fonts;
    std::vector<TShapedGlyph> glyphs;
    if (text.empty())
        return glyphs;
    // The HarfBuzz fonts are never freed; a file HarfBuzz cannot read is stored as null and gives
    // an empty result every time.
    const auto key = std::make_pair(file.Path, file.FaceIndex);
    auto found = fonts.find(key);
    if (found == fonts.end()) {
        hb_blob_t *blob = hb_blob_create_from_file_or_fail(file.Path.c_str());
        hb_font_t *font = nullptr;
        if (blob) {
            hb_face_t *face = hb_face_create(blob, static_cast<unsigned>(file.FaceIndex));
            font = hb_font_create(face);
            hb_face_destroy(face);
            hb_blob_destroy(blob);
        }
        found = fonts.emplace(key, font).first;
    }
    hb_font_t *font = found->second;
    if (!font)
        return glyphs;
    // The guessed script is part of what a kept shaping must match; it is worked out only while
    // shapings are kept.
    const hb_script_t script = KeepingShapings ? GuessedScript(text) : HB_SCRIPT_INVALID;
    if (KeepingShapings && FindKeptShaping(file, text, rightToLeft, script, glyphs))
        return glyphs;
    if (KeepingShapings) {
        // A text inside a paragraph kept in another face falls back to this
        // one: the paragraph is shaped once in this face too, and the text
        // cut from it.
        for (const TShapingMemo::Shaping &kept : KeptShapings) {
            // Only the first longer kept text that contains this one, in the same direction and
            // script, is tried. If this face has shaped it already the cut has just failed, and
            // shaping it again would not help.
            if (kept.RightToLeft != rightToLeft || kept.Script != script || kept.Text.size() <= text.size() ||
                std::u16string_view(kept.Text).find(text) == std::u16string_view::npos)
                continue;
            const std::u16string whole = kept.Text;
            const bool shapedHere = std::any_of(KeptShapings.begin(), KeptShapings.end(), [&](const auto &other) {
                return other.Path == file.Path && other.FaceIndex == file.FaceIndex &&
                       other.RightToLeft == rightToLeft && other.Text == whole;
            });
            if (shapedHere)
                break;
            // Recursive: with keeping on, the whole text's shaping in this face is itself kept, so
            // the search that follows can cut from it. Each level asks for a strictly longer text,
            // so the recursion ends.
            ShapeText(file, whole, rightToLeft);
            if (FindKeptShaping(file, text, rightToLeft, script, glyphs))
                return glyphs;
            break;
        }
    }
    ShaperRunCount.fetch_add(1, std::memory_order_relaxed);
    const unsigned upem = std::max(1u, hb_face_get_upem(hb_font_get_face(font)));
    // The scale equals units per em, so HarfBuzz positions come in font units; they become
    // thousandths of an em below: 1229 units at 2048 per em give 600.
    hb_font_set_scale(font, static_cast<int>(upem), static_cast<int>(upem));
    hb_buffer_t *buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(text.data()), static_cast<int>(text.size()), 0,
                        static_cast<int>(text.size()));
    // Script and language are guessed from the text; the direction is then set over the guess.
    hb_buffer_guess_segment_properties(buffer);
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t *position = hb_buffer_get_glyph_positions(buffer, &count);
    // Clusters are UTF-16 unit indices into the text; the glyph id is kept in 16 bits.
    for (unsigned i = 0; i < count; ++i)
        glyphs.push_back(TShapedGlyph{static_cast<std::uint16_t>(info[i].codepoint), static_cast<int>(info[i].cluster),
                                      static_cast<int>(std::lround(position[i].x_advance * 1000.0 / upem)),
                                      static_cast<int>(std::lround(position[i].x_offset * 1000.0 / upem)),
                                      static_cast<int>(std::lround(position[i].y_offset * 1000.0 / upem))});
    if (KeepingShapings) {
        TShapingMemo::Shaping kept{file.Path, file.FaceIndex, rightToLeft, script, std::u16string(text), glyphs, {}};
        for (unsigned i = 0; i < count; ++i)
            kept.UnsafeToBreak.push_back((hb_glyph_info_get_glyph_flags(&info[i]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) != 0);
        // The longest shapings are the ones lines are cut from.
        if (KeptShapings.size() >= MaxKeptShapings) {
            // With 16 kept, the new shaping replaces the shortest only if it is longer: when a
            // 5-unit text is the shortest, a 40-unit paragraph takes its place and a 3-unit text
            // is not kept.
            auto shortest = std::min_element(KeptShapings.begin(), KeptShapings.end(), [](const auto &a, const auto &b) {
                return a.Text.size() < b.Text.size();
            });
            if (shortest->Text.size() < kept.Text.size())
                *shortest = std::move(kept);
        } else {
            KeptShapings.push_back(std::move(kept));
        }
    }
    hb_buffer_destroy(buffer);
    return glyphs;
}

} // namespace tessaran
