#include "docexport/Glyph_Info.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "platform/Codepage1252.h"
#include "platform/Font_Engine.h"
#include "platform/Font_Services.h"
#include "platform/Pascal.h"

namespace tessaran {

namespace {

std::string Lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool SameName(const std::string &a, const std::string &b) { return Lower(a) == Lower(b); }

// A face that can write text: installed, with TrueType outlines.
bool IsTrueTypeFace(const std::string &name, const TFont &style)
{
    if (!IsFontFamilyInstalled(name))
        return false;
    try {
        return HasTrueTypeOutlines(FindFontFile(name, style.Style.Contains(TFontStyle::fsBold),
                                                style.Style.Contains(TFontStyle::fsItalic)));
    } catch (const EFontError &) {
        return false;
    }
}

// Whether the face surely shapes some character of text into its missing
// glyph: it has neither the character nor every part of its canonical
// decomposition, and the character is none that shaping draws without a
// glyph of its own (a default-ignorable one, a space, a hyphen). Spares
// shaping the text in every installed face when none has its script.
bool LacksALetterOf(const TFontFile &file, const WideString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *nfd = unorm2_getNFDInstance(&status);
    if (U_FAILURE(status))
        return false;
    const auto has = [&](UChar32 c) {
        char16_t units[2];
        int32_t length = 0;
        U16_APPEND_UNSAFE(units, length, c);
        return FaceCoversText(file, std::u16string_view(units, static_cast<std::size_t>(length)));
    };
    const auto drawnWithout = [](UChar32 c) {
        return c < 0x20 || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
               u_charType(c) == U_SPACE_SEPARATOR || c == 0x2010 || c == 0x2011;
    };
    for (std::size_t i = 0; i < text.size();) {
        UChar32 c = 0;
        U16_NEXT(text.data(), i, text.size(), c);
        if (drawnWithout(c) || has(c))
            continue;
        char16_t parts[32];
        status = U_ZERO_ERROR;
        const int32_t length = unorm2_getDecomposition(nfd, c, parts, 32, &status);
        if (U_FAILURE(status) || length <= 0)
            return true;
        for (int32_t k = 0; k < length;) {
            UChar32 part = 0;
            U16_NEXT(parts, k, length, part);
            if (!drawnWithout(part) && !has(part))
                return true;
        }
    }
    return false;
}

} // namespace

TdeMapFont::TdeMapFont()
{
    FSysFontList = InstalledFontFamilies();
    // The program's face names stand for installed free faces.
    for (const char *name : {"Arial", "Times New Roman", "Courier New", "Verdana", "Tahoma"})
        if (IsFontFamilyInstalled(name))
            FSysFontList.push_back(name);
    if (IsFontFamilyInstalled("Courier New"))
        FMappedFonts["courier"] = "Courier New";
    if (IsFontFamilyInstalled("Arial"))
        FMappedFonts["ms sans serif"] = "Arial";
}

TFont &TdeMapFont::GetTrueTypeFont(const WideString &text, TFont &font)
{
    const std::string key = Lower(font.Name);
    auto found = FMappedFonts.find(key);
    if (found != FMappedFonts.end()) {
        font.Name = found->second;
        return font;
    }
    if (IsTrueTypeFace(font.Name, font)) {
        FMappedFonts[key] = font.Name;
        return font;
    }
    const TFont mapped = GetMappedFont(text, font);
    FMappedFonts[key] = mapped.Name;
    font.Name = mapped.Name;
    return font;
}

TFont TdeMapFont::GetMappedFont(const WideString &text, const TFont &font)
{
    TFont result = font;
    result.Name = "Arial";
    const std::string covering = FontFamilyCovering(text, font);
    if (!covering.empty())
        result.Name = covering;
    return result;
}

int TdeMapFont::GetFontSize(const TFont &font)
{
    const auto key = std::make_pair(Lower(font.Name), font.Size);
    auto found = FMappedFontSizeList.find(key);
    if (found != FMappedFontSizeList.end())
        return found->second;
    // The cell height is the em plus the internal leading: the em is the
    // cell height scaled by the face's em over its ascent plus descent.
    TFont reference = font;
    reference.Size = 72;
    reference.PixelsPerInch = 96;
    const TFontMetrics metrics = MeasureFont(reference);
    const double cell = std::abs(font.Size) * 96.0 / 72;
    const double em = metrics.Height > 0 ? cell * 96.0 / metrics.Height : cell;
    const int size = static_cast<int>(Round(em * 72 / 96));
    FMappedFontSizeList.emplace(key, size);
    return size;
}

bool TdeMapFont::IsLatinUnicodeRangePresent(const TFont &font)
{
    const std::string key = Lower(font.Name);
    auto found = FUnicodeSubRangeInfo.find(key);
    if (found != FUnicodeSubRangeInfo.end())
        return found->second;
    bool latin = false;
    try {
        latin = FaceCoversText(FindFontFile(font), u"AZaz09");
    } catch (const EFontError &) {
    }
    FUnicodeSubRangeInfo.emplace(key, latin);
    return latin;
}

void TdeMapFont::AddUsedFont(const std::string &name)
{
    if (std::find(FAllUsedFonts.begin(), FAllUsedFonts.end(), name) == FAllUsedFonts.end())
        FAllUsedFonts.push_back(name);
}

void TdeStringAnalyzer::StringAnalyze(const WideString &text, TBiDiMode biDiMode, const TFont &font,
                                      const TdeScriptRunCallback &callback, TdeMapFont &mapFont)
{
    if (text.empty() || !callback)
        return;
    const bool rightToLeft = biDiMode != TBiDiMode::bdLeftToRight;
    const std::vector<TBidiRun> runs = VisualRuns(text, rightToLeft);
    const int runCount = static_cast<int>(runs.size());
    const bool bold = font.Style.Contains(TFontStyle::fsBold);
    const bool italic = font.Style.Contains(TFontStyle::fsItalic);
    int position = 0;
    for (int v = 0; v < runCount; ++v) {
        const TBidiRun &item = runs[static_cast<std::size_t>(v)];
        const WideString runText = text.substr(static_cast<std::size_t>(item.Start),
                                               static_cast<std::size_t>(item.End - item.Start));
        const bool simple = std::all_of(runText.begin(), runText.end(), [](char16_t c) { return c >= 0x20 && c <= 0xFF; });
        const bool complex = IsComplexText(runText);
        TdeRunInfo info;
        info.StartPos = item.Start;
        info.EndPos = item.End;
        if (!rightToLeft && !complex && simple && mapFont.IsLatinUnicodeRangePresent(font)) {
            info.MappedFontName = font.Name;
            callback(runText, v, runCount, nullptr, info, TdeWordArray(runText.size(), 0));
            continue;
        }

        // Faces in the fallback order: the requested one, the face covering
        // the text, then every installed face. Only faces with TrueType
        // outlines can be written. The order depends on the run alone, not
        // on the faces earlier text fell back to: a line is drawn in the
        // face it was measured in.
        std::vector<std::string> candidates{font.Name};
        // The face covering the text and the installed faces come after:
        // asked for only when the requested face lacks the run's letters.
        const std::size_t fromCovering = candidates.size();
        bool coveringAdded = false;
        const auto addCovering = [&] {
            coveringAdded = true;
            candidates.push_back(mapFont.GetMappedFont(runText, font).Name);
            for (const std::string &name : mapFont.SysFontList())
                candidates.push_back(name);
        };
        // The order is walked in the style asked for first; a script that no
        // face of that style has (no slanted face has Arabic letters) is then
        // written by another style of a family that has it, bold before
        // slant, upright and regular last.
        std::vector<std::pair<bool, bool>> styles{{bold, italic}};
        if (italic)
            styles.emplace_back(bold, false);
        if (bold)
            styles.emplace_back(false, italic);
        if (bold && italic)
            styles.emplace_back(false, false);
        struct Face {
            std::string Name;
            bool Bold = false;
            bool Italic = false;
            TFontFile File;
        };
        std::vector<Face> faces;
        std::vector<TShapedGlyph> shaped;
        std::size_t chosen = std::string::npos;
        for (const auto &[faceBold, faceItalic] : styles) {
            std::set<std::string> tried;
            for (std::size_t c = 0; c < candidates.size() || !coveringAdded; ++c) {
                if (c == fromCovering && !coveringAdded)
                    addCovering();
                if (c >= candidates.size())
                    break;
                const std::string name = candidates[c];
                if (!tried.insert(Lower(name)).second)
                    continue;
                if (!IsFontFamilyInstalled(name))
                    continue;
                TFontFile file;
                try {
                    file = FindFontFile(name, faceBold, faceItalic);
                } catch (const EFontError &) {
                    continue;
                }
                if (!HasTrueTypeOutlines(file))
                    continue;
                // A family without the style answers with a face already tried.
                if (std::any_of(faces.begin(), faces.end(), [&](const Face &f) {
                        return f.File.Path == file.Path && f.File.FaceIndex == file.FaceIndex;
                    }))
                    continue;
                faces.push_back({name, faceBold, faceItalic, file});
                if (LacksALetterOf(file, runText)) {
                    shaped.clear();
                    continue;
                }
                shaped = ShapeText(file, runText, item.RightToLeft());
                const bool missing = shaped.empty() || std::any_of(shaped.begin(), shaped.end(),
                                                                   [](const TShapedGlyph &g) { return g.GlyphId == 0; });
                if (!missing) {
                    chosen = faces.size() - 1;
                    break;
                }
            }
            if (chosen != std::string::npos)
                break;
        }
        // No one face has every character: each character goes to the first
        // face that has it (Latin digits from the Latin face, Han from a CJK
        // face), and one that no face has is drawn as a visible "?".
        struct Piece {
            std::size_t Start = 0;
            WideString Text;
            std::size_t Face = 0;
            std::vector<TShapedGlyph> Shaped;
        };
        std::vector<Piece> pieces;
        if (chosen != std::string::npos) {
            pieces.push_back({0, runText, chosen, std::move(shaped)});
        } else {
            auto faceOf = [&](std::u16string_view unit) {
                for (std::size_t f = 0; f < faces.size(); ++f)
                    if (FaceCoversText(faces[f].File, unit))
                        return static_cast<int>(f);
                return -1;
            };
            const int replacementFace = faceOf(u"?");
            if (replacementFace < 0) {
                if (OnError)
                    OnError("No installed TrueType font can write the text \"" + Utf16ToUtf8(runText) + "\"");
                continue;
            }
            bool replaced = false;
            for (std::size_t i = 0; i < runText.size();) {
                std::size_t length = 1;
                if (runText[i] >= 0xD800 && runText[i] <= 0xDBFF && i + 1 < runText.size() &&
                    runText[i + 1] >= 0xDC00 && runText[i + 1] <= 0xDFFF)
                    length = 2;
                WideString unit = runText.substr(i, length);
                int face = faceOf(unit);
                if (face < 0) {
                    face = replacementFace;
                    unit.assign(length, u'?');
                    replaced = true;
                }
                if (pieces.empty() || pieces.back().Face != static_cast<std::size_t>(face))
                    pieces.push_back({i, {}, static_cast<std::size_t>(face), {}});
                pieces.back().Text += unit;
                i += length;
            }
            if (replaced && OnError)
                OnError("No installed TrueType font has every character of the text \"" + Utf16ToUtf8(runText) + "\"");
            for (Piece &piece : pieces)
                piece.Shaped = ShapeText(faces[piece.Face].File, piece.Text, item.RightToLeft());
        }

        for (std::size_t p = 0; p < pieces.size(); ++p) {
            const Piece &piece = pieces[p];
            const WideString &pieceText = piece.Text;
            const std::vector<TShapedGlyph> &pieceShaped = piece.Shaped;
            const Face &face = faces[piece.Face];
            mapFont.AddUsedFont(face.Name);
            TdeRunInfo pieceInfo = info;
            pieceInfo.StartPos = item.Start + static_cast<int>(piece.Start);
            pieceInfo.EndPos = pieceInfo.StartPos + static_cast<int>(pieceText.size());
            pieceInfo.MappedFontName = face.Name;
            pieceInfo.IsFontMapped = !SameName(face.Name, font.Name) || face.Bold != bold || face.Italic != italic;
            pieceInfo.UprightFace = italic && !face.Italic;
            pieceInfo.RegularWeightFace = bold && !face.Bold;
            pieceInfo.ScriptProcessingRequired = true;
            pieceInfo.Complex = complex;
            pieceInfo.Ligature = !complex && pieceShaped.size() < pieceText.size();
            pieceInfo.RTL = item.RightToLeft();

            TdeGlyphInfoList glyphs;
            TdeWordArray logClust(pieceText.size(), 0);
            std::vector<bool> clusterSeen(pieceText.size() + 1, false);
            for (std::size_t g = 0; g < pieceShaped.size(); ++g) {
                const TShapedGlyph &s = pieceShaped[g];
                TdeGlyphInfo glyph;
                glyph.ID = s.GlyphId;
                // Thousandths of the em to pixels of the size-1000 font.
                glyph.AdvWidth = static_cast<int>(Round(s.Advance * 96.0 / 72));
                glyph.AbcB = glyph.AdvWidth;
                glyph.XOffset = s.XOffset;
                glyph.YOffset = s.YOffset;
                glyph.Position = position++;
                glyph.FontName = face.Name;
                glyphs.push_back(glyph);
                const std::size_t cluster =
                    std::min<std::size_t>(static_cast<std::size_t>(std::max(0, s.Cluster)), pieceText.size());
                std::uint8_t attributes = 0;
                if (!clusterSeen[cluster])
                    attributes |= svClusterStart;
                if (s.Advance == 0)
                    attributes |= svZeroWidth | (clusterSeen[cluster] ? svDiacritic : 0);
                clusterSeen[cluster] = true;
                pieceInfo.VisAttr.push_back(attributes);
            }
            // Each character points at the first glyph (in glyph order) of its
            // cluster, the last one starting at or before it. Found in one
            // pass: a line is analysed at every try of a break.
            std::map<std::size_t, std::size_t> firstGlyph;
            for (std::size_t g = 0; g < pieceShaped.size(); ++g)
                firstGlyph.emplace(static_cast<std::size_t>(pieceShaped[g].Cluster), g);
            auto next = firstGlyph.begin();
            std::size_t cluster = 0;
            for (std::size_t j = 0; j < pieceText.size(); ++j) {
                while (next != firstGlyph.end() && next->first <= j)
                    cluster = (next++)->first;
                const auto first = firstGlyph.find(cluster);
                if (first != firstGlyph.end())
                    logClust[j] = static_cast<std::uint16_t>(first->second);
            }
            // Only the last piece of the last run ends the text.
            const bool lastPiece = p + 1 == pieces.size();
            callback(pieceText, v, lastPiece ? runCount : runCount + 1, &glyphs, pieceInfo, logClust);
        }
    }
}

} // namespace tessaran
