/*
 * Writes the appearance streams of the form fields (push buttons, check boxes, text fields, combo
 * boxes and list boxes) as form objects, and builds the Tj operands of their text. ShowString
 * turns a UTF-8 text into a code page literal for a simple font, or into hexadecimal glyph numbers
 * for a composite one, and hands text that needs shaping to ShapedShowString. Both record in
 * FFieldFallbackFonts each font they switch to for characters the field's font lacks.
 * AppearanceFontEntry then lists those fonts in the stream's resources, so each writer builds its
 * operators before its resource dictionary. Glyph maps are read from the font file once per font
 * and cached in FFieldGlyphMaps.
 */
#include "docexport/Pdf_Ex_Engine.h"

#include "docexport/Doc_Utils.h"
#include "docexport/TrueType_File.h"
#include "platform/Codepage1252.h"
#include "platform/Font_Services.h"
#include "platform/Pascal.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tessaran {

namespace {

// Ends the stream dictionary before the stream data that follows it.
const std::string CRLF = "\r\n";

std::string N(Extended value) { return FormatPDFNumber(value); }

// The low 16 bits as four uppercase hexadecimal digits, one two-byte glyph number of a hex string;
// higher bits are dropped. For example, 300 gives "012C": 300 & 15 = 12 gives C, then 18 & 15 = 2,
// then 1, then 0.
std::string Hex4(unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = digits[value & 15];
    return text;
}

} // namespace

const std::map<char32_t, std::uint16_t> &TdeExPDFEngine::FieldGlyphMap(int fi)
{
    // Built on first use and kept. Only a TrueType font gets a map read from its font file; any
    // other type caches an empty map, so every lookup in it misses. The returned reference stays
    // valid when later maps are added, because std::map nodes never move.
    auto found = FFieldGlyphMaps.find(fi);
    if (found == FFieldGlyphMaps.end()) {
        const TdePDFFont &font = *FFontTable[static_cast<std::size_t>(fi)];
        std::map<char32_t, std::uint16_t> map;
        if (font.FontInfo().FfiType == TdeFontType::ftTrueType)
            map = TTrueTypeFile(ReadFontFileBytes(font.File()), font.File().FaceIndex).UnicodeMap();
        found = FFieldGlyphMaps.emplace(fi, std::move(map)).first;
    }
    return found->second;
}

int TdeExPDFEngine::FieldFallbackFont(int fi, char16_t c)
{
    // Fonts already found for fi are tried first, in the order they were found, so one fallback
    // keeps serving a whole text.
    for (int index : FFieldFallbackFonts[fi])
        if (FieldGlyphMap(index).contains(c))
            return index;
    TFont font = FFontTable[static_cast<std::size_t>(fi)]->Font();
    font.Name = FontFamilyCovering(std::u16string(1, c), font);
    if (font.Name.empty())
        return -1;
    const int index = FormFontIndex(font, true);
    FFontTable[static_cast<std::size_t>(index)]->KeepWhole();
    // A family that resolves to the field's own font, or whose map still lacks c, is refused. Only
    // a font that really has c is recorded as a fallback.
    if (index == fi || !FieldGlyphMap(index).contains(c))
        return -1;
    FFieldFallbackFonts[fi].push_back(index);
    return index;
}

std::string TdeExPDFEngine::ShowString(const std::string &utf8, int fi, int size)
{
    const WideString text = Utf8ToUtf16(utf8);
    {
        TdePDFFont &font = *FFontTable[static_cast<std::size_t>(fi)];
        // Simple font: the characters are recorded as used, and the escaped text is returned as
        // code page 1252 bytes inside parentheses.
        if (font.FontEncoding() != TdeFontEncoding::feCID) {
            font.AddUsedCharacters(text);
            return "(" + Utf8ToCp1252(Utf16ToUtf8(EscapePDFString(text))) + ")";
        }
    }
    if (IsComplexText(text))
        return ShapedShowString(text, fi, size);
    // Runs of one font each: the field's own, or one that has the
    // characters it lacks.
    std::string shown, hex;
    int current = fi;
    WideString drawn;
    TdeGlyphInfoList glyphs;
    TdeWordArray clusters;
    // Records the run's glyphs against the font that draws them, then closes the hex run with Tj.
    // An empty run still emits "<> Tj ".
    const auto flush = [&] {
        if (!drawn.empty())
            FFontTable[static_cast<std::size_t>(current)]->AddUsedGlyphs(drawn, glyphs, clusters);
        drawn.clear();
        glyphs.clear();
        clusters.clear();
        shown += "<" + hex + "> Tj ";
        hex.clear();
    };
    // A pending run is flushed before the font changes, so each hex string is shown in the font
    // its glyph numbers belong to.
    const auto select = [&](int index) {
        if (index == current)
            return;
        flush();
        shown += "/F" + std::to_string(index) + " " + std::to_string(size) + " Tf ";
        current = index;
    };
    // Each UTF-16 unit is looked up on its own in the field font's map. When it is missing and no
    // fallback has it, index stays fi and glyph stays at end, which gives glyph 0 below.
    for (char16_t c : text) {
        int index = fi;
        auto glyph = FieldGlyphMap(fi).find(c);
        if (glyph == FieldGlyphMap(fi).end()) {
            if (IsFieldBlank(c)) {
                // A face made for other scripts may have no blank: the text
                // moves on by a quarter of the font size instead.
                flush();
                shown += "[-250] TJ ";
                continue;
            }
            // Only a character that is not blank reaches the fallback search.
            const int fallback = FieldFallbackFont(fi, c);
            if (fallback >= 0) {
                index = fallback;
                glyph = FieldGlyphMap(index).find(c);
            }
        }
        select(index);
        const TdePDFFont &font = *FFontTable[static_cast<std::size_t>(index)];
        TdeGlyphInfo info;
        info.ID = glyph == FieldGlyphMap(index).end() ? 0 : glyph->second;
        // The advance is the font's glyph width, converted from points to pixels and rounded, and
        // is kept with the glyph in the used-glyph record.
        info.AdvWidth = static_cast<int>(Round(PointsToPixels(font.GlyphWidth(info.ID))));
        // Each character is its own cluster, pointing at its glyph: for "ab", the clusters are 0
        // and 1.
        clusters.push_back(static_cast<std::uint16_t>(glyphs.size()));
        glyphs.push_back(info);
        drawn += c;
        hex += Hex4(info.ID);
    }
    // The caller's Tj shows the last run, in the field's own font.
    select(fi);
    if (!drawn.empty())
        FFontTable[static_cast<std::size_t>(current)]->AddUsedGlyphs(drawn, glyphs, clusters);
    return shown + "<" + hex + ">";
}

std::string TdeExPDFEngine::ShapedShowString(const WideString &text, int fi, int size)
{
    // Shaped and put in visual order as the page's text is: joined letters,
    // right to left, each run in the face that shaped it.
    TFont analysis = FFontTable[static_cast<std::size_t>(fi)]->Font();
    analysis.Size = 1000;
    // Right to left means the blocks U+0590 to U+08FF and the presentation forms U+FB1D to U+FEFF.
    const auto isRightToLeft = [](char16_t c) { return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFEFF); };
    // The paragraph's direction comes from its first strong character. Anything at or below 0x40
    // (digits, space, ASCII punctuation) and general punctuation U+2000 to U+206F is skipped. In
    // "12 " followed by Hebrew, the first Hebrew letter decides, so the paragraph runs right to
    // left.
    const auto strong = std::find_if(text.begin(), text.end(), [](char16_t c) {
        return c > 0x40 && !(c >= 0x2000 && c <= 0x206F);
    });
    const TBiDiMode mode = strong != text.end() && isRightToLeft(*strong) ? TBiDiMode::bdRightToLeft
                                                                          : TBiDiMode::bdLeftToRight;
    std::string shown;
    int current = fi;
    const auto select = [&](int index) {
        if (index == current)
            return;
        shown += "/F" + std::to_string(index) + " " + std::to_string(size) + " Tf ";
        current = index;
    };
    TdeStringAnalyzer analyzer;
    // Analyzer errors go to OnErrorMessage when it is assigned; otherwise they are dropped.
    analyzer.OnError = [this](const std::string &message) {
        if (OnErrorMessage)
            OnErrorMessage(this, std::runtime_error(message));
    };
    analyzer.StringAnalyze(
        text, mode, analysis,
        [&](const WideString &runText, int, int, TdeGlyphInfoList *glyphs, const TdeRunInfo &info,
            const TdeWordArray &logClust) {
            // The callback appends its own " Tj " for each run, so runs come out in the order the
            // analyzer hands them over.
            if (!glyphs || glyphs->empty()) {
                // A run of plain characters: shown character by character.
                select(fi);
                shown += ShowString(Utf16ToUtf8(runText), fi, size) + " Tj ";
                return;
            }
            const TFont face = RunFace(analysis, info);
            int index = fi;
            // A run shaped in a face other than the field's font is drawn in that face. The face
            // is registered and recorded once as a fallback of fi, so the stream's resources name
            // it.
            if (!face.Name.empty() && !FFontTable[static_cast<std::size_t>(fi)]->IsEqual(face)) {
                index = FormFontIndex(face, true);
                FFontTable[static_cast<std::size_t>(index)]->KeepWhole();
                auto &fallbacks = FFieldFallbackFonts[fi];
                if (index != fi && std::find(fallbacks.begin(), fallbacks.end(), index) == fallbacks.end())
                    fallbacks.push_back(index);
            }
            FFontTable[static_cast<std::size_t>(index)]->AddUsedGlyphs(runText, *glyphs, logClust);
            select(index);
            shown += "<";
            for (const TdeGlyphInfo &glyph : *glyphs)
                shown += Hex4(glyph.ID);
            shown += "> Tj ";
        },
        FMapFont);
    // The caller's Tj shows nothing more, in the field's own font.
    select(fi);
    // Returns an empty operand so the caller can append " Tj" just as it does after ShowString.
    return shown + "<>";
}

double TdeExPDFEngine::TextWidthPoints(const std::string &utf8, const TFont &font)
{
    // The text's pixel width in this font, scaled by FPixelToPointMultiplier.
    return GetTextExtent(Utf8ToUtf16(utf8), font).cx * FPixelToPointMultiplier;
}

std::string TdeExPDFEngine::AppearanceFontEntry(int fi)
{
    // The Font dictionary is left open: the caller's next ">>" closes it. Fallbacks must be
    // recorded before this is called, or the stream would use fonts its resources do not name.
    std::string entry = "/Font << /F" + std::to_string(fi) + " " +
                        ObjectReference(FFontTable[static_cast<std::size_t>(fi)]->FontInfo().FfiFontObjRef);
    for (int index : FFieldFallbackFonts[fi])
        entry += " /F" + std::to_string(index) + " " +
                 ObjectReference(FFontTable[static_cast<std::size_t>(index)]->FontInfo().FfiFontObjRef);
    return entry;
}

void TdeExPDFEngine::WriteAppearanceStream(int objNo, const std::string &operators, const std::string &tail)
{
    TMemoryStream data(std::vector<std::uint8_t>(operators.begin(), operators.end()));
    // Length is the byte count of the operators; tail completes the stream's dictionary.
    WriteObject("/Length " + std::to_string(data.Size()) + tail + CRLF, objNo, false);
    // Appearance streams are never compressed.
    FWriter.WriteEncodedStreamPart(data);
}

void TdeExPDFEngine::WritePushButtonAppearance(const std::string &caption, int objNo, bool pressed, double W,
                                               double H, TColor back, TColor border, const TFont &font, int fi)
{
    // Caption centred: with W = 80, H = 24, a 30 pt wide caption and size 10, X = 40 - 15 = 25 and
    // Y = floor(14 / 2) = 7.
    const double X = W / 2 - TextWidthPoints(caption, font) / 2;
    const double Y = std::floor((H - font.Size) / 2);
    // Pressed swaps the bevel's grays (dark upper-left instead of white) and shifts the text 2
    // right and 2 down through cm. The text is clipped 4 points inside the edges.
    const std::string S =
        ColorToPDFRGB(back) + " rg 0 0 " + N(W) + " " + N(H) + " re f " + ColorToPDFRGB(border) + " RG 2 w 1 1 " +
        N(W - 2) + " " + N(H - 2) + (pressed ? " re s 0.502 g 2 2 m 2 " : " re s 1 g 2 2 m 2 ") + N(H - 2) + " l " +
        N(W - 2) + " " + N(H - 2) + " l " + N(W - 4) + " " + N(H - 4) + " l 4 " + N(H - 4) +
        (pressed ? " l 4 4 l f 1 g " : " l 4 4 l f 0.502 g ") + N(W - 2) + " " + N(H - 2) + " m " + N(W - 2) +
        " 2 l 2 2 l 4 4 l " + N(W - 4) + " 4 l " + N(W - 4) + " " + N(H - 4) + " l f q 4 4 " + N(W - 8) + " " +
        N(H - 8) + (pressed ? " re W n 1 0 0 1 2 -2 cm BT /F" : " re W n BT /F") + std::to_string(fi) + " " +
        std::to_string(font.Size) + " Tf " + ColorToPDFRGB(font.Color) + " rg " + " 1 0 0 1 " + N(X) + " " + N(Y) +
        " Tm " + ShowString(caption, fi, font.Size) + " Tj ET Q";
    WriteAppearanceStream(objNo, S,
                          "/Subtype/Form " + std::string("/BBox [ 0 0 ") + N(W) + " " + N(H) + " ] " +
                              "/Resources << " + "/ProcSet [ /PDF /Text ] " + AppearanceFontEntry(fi) + " >> " +
                              " >>");
}

void TdeExPDFEngine::WriteCheckAppearance(TdeCheckStyle symbol, int objNo, bool on, double W, double H,
                                          TColor back, TColor border, const TFont &font, int fi)
{
    // The mark is drawn only when on. The off appearance has no text, so its resources have no
    // fonts and only /PDF in ProcSet.
    std::string S = ColorToPDFRGB(back) + " rg 0 w 0.6 0.6 " + N(W - 2) + " " + N(H - 2) + " re f " +
                    ColorToPDFRGB(border) + " RG 1 w 0.5 0.5 " + N(W - 1) + " " + N(H - 1) + " re s";
    std::string tail = "/Subtype /Form " + std::string("/BBox [ 0 0 ") + N(W) + " " + N(H) + " ] " + "/Resources << ";
    if (on) {
        // The style's mark character is shown in the field's font at a fixed offset of 0.77,
        // 1.405, clipped 1 point inside the box.
        S += " q 1 1 " + N(W - 2) + " " + N(H - 2) + " re W n BT /F" + std::to_string(fi) + " " +
             std::to_string(font.Size) + " Tf " + ColorToPDFRGB(font.Color) + " rg " + " 1 0 0 1 0.77 1.405 Tm " +
             ShowString(Utf16ToUtf8(WideString(1, CheckStyleMark(symbol))), fi, font.Size) + " Tj ET Q";
        tail += "/ProcSet [ /PDF /Text ] " + AppearanceFontEntry(fi) + " >> " + " >>";
    } else {
        tail += "/ProcSet [ /PDF ]" + std::string(">>");
    }
    WriteAppearanceStream(objNo, S, tail);
}

void TdeExPDFEngine::WriteCheckDownAppearance(TdeCheckStyle symbol, int objNo, bool on, double W, double H,
                                              TColor back, TColor border, const TFont &font, int fi)
{
    // The box is filled with the border colour over the background fill and outlined in black, 1
    // point wide.
    std::string S = ColorToPDFRGB(back) + " rg 0 w 0.6 0.6 " + N(W - 1) + " " + N(H - 1) + " re f " +
                    ColorToPDFRGB(border) + " RG 0 0 " + N(W) + " " + N(H) + " re f 0 G 1 w 0.5 0.5 " + N(W - 1) +
                    " " + N(H - 1) + " re s";
    std::string tail = "/Subtype /Form " + std::string("/BBox [ 0 0 ") + N(W) + " " + N(H) + " ] " + "/Resources <<";
    if (on) {
        S += " q 1 1 " + N(W - 2) + " " + N(H - 2) + " re W n BT /F" + std::to_string(fi) + " " +
             std::to_string(font.Size) + " Tf " + ColorToPDFRGB(font.Color) + " rg " + " 1 0 0 1 0.77 1.405 Tm " +
             ShowString(Utf16ToUtf8(WideString(1, CheckStyleMark(symbol))), fi, font.Size) + " Tj ET Q";
        tail += "/ProcSet [ /PDF /Text ]" + AppearanceFontEntry(fi) + " >> " + ">>";
    } else {
        tail += " /ProcSet [ /PDF ]" + std::string(">>");
    }
    WriteAppearanceStream(objNo, S, tail);
}

void TdeExPDFEngine::WriteTextFieldAppearance(const std::string &value, bool multiLine, int objNo, double W,
                                              double H, TColor back, TColor border, const TFont &font, int fi,
                                              bool showBorder)
{
    // The text is wrapped in /Tx marked content and clipped 1 point inside the edges. A single
    // line is centred like a button caption; several lines are laid out left aligned.
    std::string S = ColorToPDFRGB(back) + " rg 0 0 " + N(W) + " " + N(H) + " re f ";
    if (showBorder)
        S += ColorToPDFRGB(border) + " RG 0.5 0.5 " + N(W - 1) + " " + N(H - 1) + " re S ";
    S += "/Tx BMC q 1 1 " + N(W - 2) + " " + N(H - 2) + " re W n BT /F" + std::to_string(fi) + " " +
         std::to_string(font.Size) + " Tf ";
    if (multiLine) {
        S += LayoutMultiLineText(W, H, value, TdeAnnotAlignment::aalLeft, font, fi);
    } else {
        const double X = W / 2 - TextWidthPoints(value, font) / 2;
        const double Y = std::floor((H - font.Size) / 2);
        S += ColorToPDFRGB(font.Color) + " rg " + N(X) + " " + N(Y) + " Td " + ShowString(value, fi, font.Size) + " Tj";
    }
    S += " ET Q EMC";
    WriteAppearanceStream(objNo, S,
                          "/Subtype /Form " + std::string("/BBox [0 0 ") + N(W) + " " + N(H) + "]" +
                              "/Resources << " + "/ProcSet [/PDF /Text] " + AppearanceFontEntry(fi) + ">> " + ">>");
}

std::string TdeExPDFEngine::LayoutMultiLineText(double W, double H, const std::string &text,
                                                TdeAnnotAlignment alignment, TFont font, int fi)
{
    // A font size of 0 is drawn as 11.
    if (font.Size == 0)
        font.Size = 11;
    // Any line break (CR LF, LF alone or CR alone) breaks the line; none is
    // drawn as a character.
    WideString value;
    const WideString given = Utf8ToUtf16(text);
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (given[i] == u'\r' || given[i] == u'\n') {
            value += u"\r\n";
            if (given[i] == u'\r' && i + 1 < given.size() && given[i + 1] == u'\n')
                ++i;
        } else {
            value += given[i];
        }
    }
    // The first baseline sits this height below the top. Each following line steps down by that
    // line's own height.
    const double hL = PixelsToPoints(GetTextExtent(value, font).cy);
    std::vector<WideString> lines;
    // Lines are split to the field's width, converted to pixels as the text extents are.
    SplitTextToWidth(value, lines, font, false, PointsToPixels(W), PointsToPixels(W));
    double y = H - hL;
    std::string result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TSize extent = GetTextExtent(lines[i], font);
        double lw = PixelsToPoints(extent.cx);
        // The last line's width includes the width of a CR character.
        if (i + 1 == lines.size())
            lw += PixelsToPoints(GetTextExtent(u"\r", font).cx);
        const double lh = PixelsToPoints(extent.cy);
        // Left alignment starts 2 points in. Centring applies only when the line is narrower than
        // W: with W = 100 and lw = 40, x = 50 - 20 + 2 = 32. Right alignment sets x = W - lw with
        // no margin.
        double x = 2;
        if (alignment == TdeAnnotAlignment::aalRight)
            x = W - lw;
        else if (alignment == TdeAnnotAlignment::aalCenter && W > lw)
            x = W / 2 - lw / 2 + 2;
        WideString shown = lines[i];
        // Trailing CR and LF are stripped so no break is shown as a glyph.
        while (!shown.empty() && (shown.back() == u'\r' || shown.back() == u'\n'))
            shown.pop_back();
        result += " " + ColorToPDFRGB(font.Color) + " rg " + "1 0 0 1" + " " + FloatToPDFStr(x) + " " +
                  FloatToPDFStr(y) + " Tm " + ShowString(Utf16ToUtf8(shown), fi, font.Size) + " Tj";
        y -= lh;
    }
    return result;
}

void TdeExPDFEngine::WriteComboBoxAppearance(const std::string &value, int objNo, TColor back, double W, double H,
                                             TColor border, const TFont &font, int fi)
{
    // Two-tone bevel, then the value at a fixed position of 4, 4.59, clipped 2 points inside the
    // edges.
    const std::string S =
        ColorToPDFRGB(back) + " rg 0 0 " + N(W) + " " + N(H) + " re f " + ColorToPDFRGB(border) +
        " RG 1 w 0.5 0.5 " + N(W - 1) + " " + N(H - 1) + " re s 0.502 g 1 1 m 1 " + N(H - 1) + " l " + N(W - 1) +
        " " + N(H - 1) + " l " + N(W - 2) + " " + N(H - 2) + " l 2 " + N(H - 2) + " l 2 2 l f 0.7529 g " +
        N(W - 1) + " " + N(H - 1) + " m " + N(W - 1) + " 1 l 1 1 l 2 2 l " + N(W - 2) + " 2 l " + N(W - 2) + " " +
        N(H - 2) + " l f /Tx BMC q 2 2 " + N(W - 4) + " " + N(H - 4) + " re W n BT /F" + std::to_string(fi) + " " +
        std::to_string(font.Size) + " Tf " + ColorToPDFRGB(font.Color) + " rg " + " 1 0 0 1 4 4.59 Tm " +
        ShowString(value, fi, font.Size) + " Tj ET Q EMC";
    WriteAppearanceStream(objNo, S,
                          "/Subtype /Form " + std::string("/BBox [ 0 0 ") + N(W) + " " + N(H) + " ] " +
                              "/Resources << " + "/ProcSet [ /PDF /Text ] " + AppearanceFontEntry(fi) + " >> " + ">>");
}

void TdeExPDFEngine::WriteListBoxAppearance(const std::vector<std::string> &items, int objNo, double W, double H,
                                            TColor back, TColor border, const TFont &font, int fi)
{
    const double s = font.Size;
    // The first item is drawn in white on a dark blue bar one font size tall at the top. The text
    // starts at the top edge and moves down one size before each item. With no items, an empty
    // string is shown.
    std::string S =
        ColorToPDFRGB(back) + " rg 0 0 " + N(W) + " " + N(H) + " re f " + ColorToPDFRGB(border) +
        " RG 1 w 0.5 0.5 " + N(W - 1) + " " + N(H - 1) + " re s 0.502 g 1 1 m 1 " + N(H - 1) + " l " + N(W - 1) +
        " " + N(H - 1) + " l " + N(W - 2) + " " + N(H - 2) + " l 2 " + N(H - 2) + " l 2 2 l f 0.7529 g " +
        N(W - 1) + " " + N(H - 1) + " m " + N(W - 1) + " 1 l 1 1 l 2 2 l " + N(W - 2) + " 2 l " + N(W - 2) + " " +
        N(H - 2) + " l f /Tx BMC q 2 2 " + N(W - 4) + " " + N(H - 4) + " re W n 0 0 0.502 rg 2 " + N(H - s - 2) +
        " " + N(W - 4) + " " + N(s) + " re f BT /F" + std::to_string(fi) + " " + std::to_string(font.Size) +
        " Tf " + ColorToPDFRGB(font.Color) + " rg " + " 1 0 0 1 2 " + N(H) + " Tm 1 g 2 " +
        std::to_string(-font.Size) + " Td " + ShowString(items.empty() ? std::string() : items.front(), fi, font.Size) +
        " Tj ";
    // Items are added while another line still fits. With H = 50 and a size of 12, items 1 to 3
    // are added at used = 12, 24 and 36, and the loop stops at 48, so four items are shown.
    double used = s;
    for (std::size_t k = 1; k < items.size() && used + s < H; ++k, used += s)
        S += ColorToPDFRGB(font.Color) + " rg 0 " + std::to_string(-font.Size) + " Td " + ShowString(items[k], fi, font.Size) +
             " Tj ";
    S += " ET Q EMC";
    WriteAppearanceStream(objNo, S,
                          "/Subtype /Form " + std::string("/BBox [ 0 0 ") + N(W) + " " + N(H) + " ] " +
                              "/Resources << " + "/ProcSet [ /PDF /Text ] " + AppearanceFontEntry(fi) + " >> " + ">>");
}

} // namespace tessaran
