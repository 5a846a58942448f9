#pragma once
// One font of a PDF document: its metrics in thousandths of the em, the
// glyphs and characters the document used, the texts of its font objects
// and its font program, whole or cut down to the used glyphs.

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <map>
#include <vector>

#include "docexport/Doc_Types.h"
#include "docexport/Ext_Mem_Stream.h"
#include "docexport/Glyph_Info.h"
#include "platform/Font_Engine.h"
#include "platform/Graphics.h"

namespace tessaran {

enum class TdeFontType : std::uint8_t { ftTrueType, ftType1, ftStdType1 };
enum class TdeFontEncoding : std::uint8_t { feWinAnsi, feCID };

// The character set that stands for the default one (code page 1252).
constexpr int DefaultFontCharset = 0;

struct TdePDFFontInfo {
    int FfiFontObjRef = 0;
    // Codes 32 to 255.
    int FfiWidths[224] = {};
    int FfiFlags = 0;
    TRect FfiFontBBox{-250, -200, 1000, 900};
    double FfiAscent = 800;
    double FfiDescent = -200;
    double FfiCapHeight = 700;
    int FfiAvgWidth = 576;
    int FfiMaxWidth = 576;
    int FfiStemH = 0;
    int FfiStemV = 0;
    int FfiItalicAngle = 0;
    // Points at the font's real size.
    double FfiStrikeoutSize = 0;
    double FfiStrikeoutPosition = 0;
    double FfiUnderscoreSize = 0;
    double FfiUnderscorePosition = -1;
    TdeFontType FfiType = TdeFontType::ftTrueType;
    bool FfiIsFixedPitch = false;
};

class TdePDFFont {
public:
    // subsetTag: the six letters that name this font's subset program.
    TdePDFFont(const TFont &font, int fontObjRef, bool isCID, bool subset, bool charset,
               const std::string &subsetTag = "QTRSNB");

    const std::string &BaseFont() const { return FBaseFont; }
    const TFont &Font() const { return FFont; }
    const TdePDFFontInfo &FontInfo() const { return FFontInfo; }
    bool Subset() const { return FSubset; }
    // The whole font program goes into the file: a form field's font, from
    // which a reader draws whatever value is typed into the field. A reader
    // finds the glyph of a typed character through the font's character
    // map and widths, so a composite font then lists every character the
    // font has, not only those the document drew (AddWholeCharacterMap).
    void KeepWhole()
    {
        FSubset = false;
        FTypedInto = true;
    }
    bool TypedInto() const { return FTypedInto; }
    // Every character of the font's own map that no drawn glyph stands for
    // yet, after the drawn ones; once, when the font's objects are written.
    void AddWholeCharacterMap();
    bool IsIdentityH() const { return FIsIdentityH; }
    void SetIsIdentityH(bool value) { FIsIdentityH = value; }
    TdeFontEncoding FontEncoding() const { return FFontEncoding; }
    // "TAG+" for a subset font, else empty.
    std::string SubsetPrefix() const { return FSubset ? FSubsetTag + "+" : std::string(); }
    const TFontFile &File() const { return FFile; }

    bool IsEqual(const TFont &font, TdeFontEncoding encoding, bool isIdentityH) const;
    bool IsEqual(const TFont &font) const;

    // Glyphs of a shaped run; each glyph stands for the characters of its cluster.
    void AddUsedGlyphs(const WideString &text, const TdeGlyphInfoList &glyphs, const TdeWordArray &logClust);
    void AddUsedCharacters(const WideString &text);
    // Width of a glyph in thousandths of the em (0 when unknown).
    int GlyphWidth(std::uint16_t glyph) const;
    // The width the file gives a used glyph (its first shaped advance), in
    // thousandths of the em; the font's own width for a glyph not used.
    int WrittenGlyphWidth(std::uint16_t glyph) const;

    std::string GetWidthsArray() const;
    std::string GetType0FontDictionary(int fontNo, const std::string &unicodeObjRef,
                                       const std::string &desFontObjRef) const;
    std::string GetCIDFontDictionary(const std::string &fontDescriptorRef, const std::string &registry,
                                     const std::string &ordering) const;
    std::string GetFontDescriptor(const std::string &fontFile2Obj) const;
    static std::string GetCIDFontRegistryEntry() { return "Adobe"; }
    static std::string GetCIDFontOrderingEntry() { return "Identity"; }
    // The ToUnicode CMap; nothing without used glyphs.
    void GetCMap(TdeExtMemStream &stream);

    // The font program: one font, also when the face lives in a collection.
    void GetFontFile2(TdeExtMemStream &stream);
    // Only the used glyphs keep their outlines; every glyph keeps its number.
    void GetFontFile2Subset(TdeExtMemStream &stream);

    const std::vector<std::string> &UsedGlyphs() const { return FUsedGlyphs; }

private:
    void ReadFontMetrics(bool subset, bool charset);
    void MakeBaseFontName();
    void ReadCmapGlyphs();
    void AddUsedGlyph(std::uint16_t glyph);
    std::vector<WideString> GlyphCharacters(const WideString &text, const TdeGlyphInfoList &glyphs,
                                            const TdeWordArray &logClust);

    std::string FBaseFont;
    std::string FPDFCMap;
    std::string FSubsetTag;
    bool FSubset = false;
    bool FTypedInto = false;
    bool FWholeMapAdded = false;
    TFont FFont;
    TFontFile FFile;
    TdePDFFontInfo FFontInfo;
    TdeFontEncoding FFontEncoding = TdeFontEncoding::feWinAnsi;
    bool FIsIdentityH = true;
    // Per used glyph (CID fonts) or per cmap entry (simple subset fonts).
    std::vector<std::uint16_t> FCID;
    std::vector<WideString> FCharCode;
    std::vector<int> FWidths;
    WideString FIncludedCharCode;
    std::vector<std::string> FUsedGlyphs;
    // AddWholeCharacterMap: glyph and character of every character of the
    // font's map that no drawn glyph stands for, in glyph order.
    std::vector<std::pair<std::uint16_t, char32_t>> FMapOnly;
    int FFirstGlyph = INT_MAX;
    int FLastGlyph = 0;
    // Advance widths of every glyph, thousandths of the em.
    std::vector<int> FGlyphWidths;
    // The font's own glyph of each character, read when shaped glyphs first come.
    std::map<char32_t, std::uint16_t> FCharacterGlyphs;
    bool FCharacterGlyphsRead = false;
};

} // namespace tessaran
