// The PDF engine's text: items analysed into runs, each run store written
// as one text block in its font resource, with background, underline and
// strike-out, and link annotations for the addresses found in the line;
// and, at the end of the document, the font objects.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "docexport/Doc_Utils.h"
#include "docexport/Pdf_Engine.h"
#include "docexport/Text_Utils.h"
#include "platform/Codepage1252.h"
#include "platform/Pascal.h"

namespace tessaran {

namespace {

const std::string CRLF = "\r\n";

std::string LowerText(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Hex4(unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = digits[value & 15];
    return text;
}

std::string ToCp1252(const WideString &text) { return Utf8ToCp1252(Utf16ToUtf8(text)); }

// Native units per unit of a text item's own measures, its font's size and
// its advances: a recording's are its pixels, at the input resolution; a
// text call's are native.
double ItemToNative(const TdeTextItem &item, int inputRes)
{
    return item.IsFromMetafile ? static_cast<double>(ScreenPixelsPerInch) / inputRes : 1.0;
}

// The scale a text item is drawn at in the page's content, whose prologue
// draws everything at the input resolution's scale: a recording's text as
// it is, a text call's scaled back to its own size.
double ContentScale(const TdeTextItem &item, int inputRes)
{
    return ItemToNative(item, inputRes) * inputRes / ScreenPixelsPerInch;
}

} // namespace

// Subset tags differ from font to font: the letters count the fonts of the document.
std::string SubsetTag(std::size_t index)
{
    std::string tag = "QTRSNB";
    for (int i = 5; i >= 0 && index > 0; --i) {
        const std::size_t value = static_cast<std::size_t>(tag[static_cast<std::size_t>(i)] - 'A') + index;
        tag[static_cast<std::size_t>(i)] = static_cast<char>('A' + value % 26);
        index = value / 26;
    }
    return tag;
}

std::string TdeCustomPDFEngine::EscapeNameChars(const std::string &name) { return PdfName(name); }

bool TdeCustomPDFEngine::IsEmbedded(const std::string &faceName)
{
    if (Preferences().EmbedTrueTypeFonts == TdeTTFontEmbedding::etfNone)
        return false;
    return std::find(FFontEmbedExcludeList.begin(), FFontEmbedExcludeList.end(), faceName) ==
           FFontEmbedExcludeList.end();
}

TFont TdeCustomPDFEngine::OutputFont(const WideString &line, const TFont &font)
{
    TFont face = font;
    auto known = FSysFontNames.find(face.Name);
    if (known == FSysFontNames.end()) {
        std::string installed = face.Name;
        const std::string asked = LowerText(face.Name);
        for (const std::string &name : FSysFonts)
            if (LowerText(name) == asked) {
                installed = name;
                break;
            }
        known = FSysFontNames.emplace(face.Name, installed).first;
    }
    face.Name = known->second;
    const bool vertical = face.Name.starts_with("@");
    FMapFont.GetTrueTypeFont(line, face);
    if (vertical && !face.Name.starts_with("@"))
        face.Name = "@" + face.Name;
    return face;
}

std::vector<std::unique_ptr<TdeCustomPDFEngine::TdeRunStore>>
TdeCustomPDFEngine::GatherRuns(const WideString &line, const TFont &itemFont, TBiDiMode biDiMode, int angle,
                               bool reportErrors)
{
    // The runs of a line drawn now, or measured while another is being
    // drawn: the gathering state of that other line is put back after.
    std::unique_ptr<TdeRunStore> outerStore = std::move(FRunStore);
    std::vector<std::unique_ptr<TdeRunStore>> outerList = std::move(FRunStoreList);
    const TFont outerFont = FRunFont;
    FRunStore.reset();
    FRunStoreList.clear();
    FRunFont = itemFont;
    TFont analysis = itemFont;
    analysis.Size = 1000;
    TdeStringAnalyzer analyzer;
    if (reportErrors)
        analyzer.OnError = [this](const std::string &message) {
            if (OnErrorMessage)
                OnErrorMessage(this, std::runtime_error(message));
        };
    std::vector<std::unique_ptr<TdeRunStore>> stores;
    auto restore = [&] {
        if (FRunStore)
            FRunStoreList.push_back(std::move(FRunStore));
        stores = std::move(FRunStoreList);
        FRunStore = std::move(outerStore);
        FRunStoreList = std::move(outerList);
        FRunFont = outerFont;
    };
    try {
        analyzer.StringAnalyze(
            line, biDiMode, analysis,
            [this](const WideString &text, int runIndex, int runCount, TdeGlyphInfoList *glyphs,
                   const TdeRunInfo &info, const TdeWordArray &logClust) {
                StoreTextRun(text, runIndex, runCount, glyphs, info, logClust);
            },
            FMapFont);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    for (auto &store : stores)
        store->Angle = angle;
    return stores;
}

void TdeCustomPDFEngine::RenderTextItem(TdeTextItem &item)
{
    if (item.Lines.Count() == 0)
        return;
    const WideString kept = item.Lines[0];
    // A line that the word wrap ended at a line break carries the break's
    // carriage return and line feed. They are no text to write, and no font
    // has glyphs for them: with them the whole line would be dropped. The
    // line is written as it is measured, without them.
    // A recording's characters keep their places: its advances are theirs.
    const WideString expanded = StripTrailingCRLF(ExpandTemplates(kept, true));
    item.Lines.Put(0, item.IsFromMetafile ? expanded : ShownLineText(expanded));
    const WideString line = item.Lines[0];
    item.Font.Name = OutputFont(line, item.Font).Name;
    if (item.Font.Size < 0)
        item.Font.Size = FMapFont.GetFontSize(item.Font);
    FCurrentTextObj = &item;
    FRunTextX = item.X;
    FRunTextY = item.Y;
    FLinksWritten = false;
    FLinksDue = false;
    FDrawnSpans.assign(line.size(), {std::nan(""), std::nan("")});
    try {
        FRunStoreList = GatherRuns(line, item.Font, item.BiDiMode, item.RotationAngle, true);
        FRunFont = item.Font;
        if (!FRunStoreList.empty())
            WriteStoredRuns();
    } catch (...) {
        FRunStore.reset();
        FRunStoreList.clear();
        item.Lines.Put(0, kept);
        FCurrentTextObj = nullptr;
        throw;
    }
    item.Lines.Put(0, kept);
    FCurrentTextObj = nullptr;
}

void TdeCustomPDFEngine::StoreTextRun(const WideString &text, int runIndex, int runCount, TdeGlyphInfoList *glyphs,
                                      const TdeRunInfo &info, const TdeWordArray &logClust)
{
    const bool glyphRun = info.ScriptProcessingRequired;
    if (!(glyphRun && (!glyphs || glyphs->empty()))) {
        // The run is written in the face that shaped it: another family, or
        // the upright or regular style of one when no face of the item's
        // style has the run's letters.
        const TFont runFont = RunFace(FRunFont, info);
        const bool continues = FRunStore && FRunStore->Font.Name == info.MappedFontName &&
                               FRunStore->Font.Style == runFont.Style &&
                               FRunStore->RunInfo.Complex == info.Complex &&
                               FRunStore->RunInfo.Ligature == info.Ligature && FRunStore->RunInfo.RTL == info.RTL &&
                               FRunStore->RunInfo.ScriptProcessingRequired == glyphRun &&
                               FRunStore->RunInfo.EndPos == info.StartPos;
        if (continues) {
            FRunStore->RunText += text;
            FRunStore->RunInfo.EndPos = info.EndPos;
        } else {
            if (FRunStore)
                FRunStoreList.push_back(std::move(FRunStore));
            FRunStore = std::make_unique<TdeRunStore>();
            FRunStore->RunText = text;
            FRunStore->Font = runFont;
            FRunStore->RunInfo = info;
            FRunStore->RunInfo.VisAttr.clear();
        }
        // Cluster entries point into the store's whole glyph list.
        const std::uint16_t offset = static_cast<std::uint16_t>(FRunStore->GlyphInfoList.size());
        if (glyphs)
            FRunStore->GlyphInfoList.insert(FRunStore->GlyphInfoList.end(), glyphs->begin(), glyphs->end());
        FRunStore->RunInfo.VisAttr.insert(FRunStore->RunInfo.VisAttr.end(), info.VisAttr.begin(), info.VisAttr.end());
        for (std::uint16_t entry : logClust)
            FRunStore->LogClust.push_back(static_cast<std::uint16_t>(entry + offset));
    }
    if (runIndex + 1 == runCount && FRunStore)
        FRunStoreList.push_back(std::move(FRunStore));
}

TdePDFFont &TdeCustomPDFEngine::RunPDFFont(const TFont &font, bool glyphRun, bool identityH, int &index)
{
    const TdeFontEncoding encoding = glyphRun ? TdeFontEncoding::feCID : TdeFontEncoding::feWinAnsi;
    for (std::size_t i = 0; i < FFontTable.size(); ++i)
        if (FFontTable[i]->IsEqual(font, encoding, identityH)) {
            index = static_cast<int>(i);
            return *FFontTable[i];
        }
    const bool subset = Preferences().EmbedTrueTypeFonts == TdeTTFontEmbedding::etfSubset && IsEmbedded(font.Name);
    auto created = std::make_unique<TdePDFFont>(font, NewObjectNumber(), glyphRun, subset, true,
                                                SubsetTag(FFontTable.size()));
    created->SetIsIdentityH(identityH);
    FFontTable.push_back(std::move(created));
    index = static_cast<int>(FFontTable.size()) - 1;
    return *FFontTable.back();
}

const TdePDFFont &TdeCustomPDFEngine::MeasuredFace(const TFont &font)
{
    for (const auto &known : FFontTable)
        if (known->IsEqual(font))
            return *known;
    for (const auto &known : FLineFaces)
        if (known->IsEqual(font))
            return *known;
    FLineFaces.push_back(std::make_unique<TdePDFFont>(font, 0, false, false, false, std::string{}));
    return *FLineFaces.back();
}

int TdeCustomPDFEngine::LineAscent(const TFont &font) { return MeasuredFace(font).FontInfo().FfiFontBBox.Top; }

double TdeCustomPDFEngine::OutputTextWidth(const WideString &text, const TFont &font)
{
    // The line analysed into the runs and faces it is drawn in, and measured
    // by the widths the reader places its characters and glyphs with: each
    // character alone could fall back to another face than the run it is
    // drawn in, and a screen's whole pixels add up along a line.
    const WideString shown = ShownLineText(text);
    if (shown.empty())
        return 0;
    TFont face = font;
    face.Name = OutputFont(shown, font).Name;
    if (face.Size < 0)
        face.Size = FMapFont.GetFontSize(face);
    // A line of single-byte characters in a face that has them is one run
    // of that face, passed through as characters: measured as such without
    // analysing it again at every try of a break.
    const bool singleBytes =
        std::all_of(shown.begin(), shown.end(), [](char16_t c) { return c >= 0x20 && c <= 0xFF; });
    if (singleBytes && FMapFont.IsLatinUnicodeRangePresent(face)) {
        TdeRunStore store;
        store.RunText = shown;
        store.Font = face;
        return DrawnWidth(store, std::abs(face.Size));
    }
    const std::vector<std::unique_ptr<TdeRunStore>> stores =
        GatherRuns(shown, face, TBiDiMode::bdLeftToRight, 0, false);
    const double size = std::abs(face.Size);
    const double spacing = ExtraSpacing(stores, shown, face, false);
    // The pen moves over each store by its width and the spacing; the last
    // store's glyphs end the line.
    double width = 0;
    for (std::size_t i = 0; i < stores.size(); ++i) {
        width += DrawnWidth(*stores[i], size);
        if (i + 1 < stores.size())
            width += (static_cast<double>(shown.size()) - 1) * spacing;
    }
    return width;
}

double TdeCustomPDFEngine::DrawnWidth(const TdeRunStore &store, double size)
{
    // The widths the file gives the reader, in thousandths of the size.
    const TdePDFFont &font = MeasuredFace(store.Font);
    // A face without TrueType outlines draws nothing here: measured by the
    // screen, as the person's other programs would draw it.
    if (!store.RunInfo.ScriptProcessingRequired && font.FontInfo().FfiType != TdeFontType::ftTrueType)
        return GetTextExtent(store.RunText, store.Font).cx;
    double sum = 0;
    if (store.RunInfo.ScriptProcessingRequired) {
        // A glyph's width in the file is its shaped advance (a mark placed
        // over its letter advances nothing), in whole thousandths.
        for (const TdeGlyphInfo &glyph : store.GlyphInfoList)
            sum += Round(PixelsToPoints(glyph.AdvWidth));
    } else {
        for (char16_t c : store.RunText)
            if (c >= 32 && c <= 255)
                sum += font.FontInfo().FfiWidths[c - 32];
            else
                sum += PixelsToPoints(GetTextExtent(WideString(1, c), store.Font).cx) * 1000 / std::max(size, 1.0);
    }
    return PointsToPixels(sum) * size / 1000;
}

double TdeCustomPDFEngine::NaturalWidth(TdeRunStore &store)
{
    return DrawnWidth(store, std::abs(FCurrentTextObj->Font.Size));
}

double TdeCustomPDFEngine::ExtraSpacing(const std::vector<std::unique_ptr<TdeRunStore>> &stores,
                                        const WideString &line, const TFont &font, bool fromMetafile)
{
    // A line of single-byte runs is drawn at the screen's width of it.
    const bool anyGlyphRun = std::any_of(stores.begin(), stores.end(),
                                         [](const auto &store) { return store->RunInfo.ScriptProcessingRequired; });
    if (anyGlyphRun || fromMetafile || line.size() < 2)
        return 0;
    const double size = std::abs(font.Size);
    double natural = 0;
    for (const auto &store : stores)
        natural += DrawnWidth(*store, size);
    const double measured = GetWideTextExtent(line, font).cx;
    return (measured - natural) / static_cast<double>(line.size() - 1);
}

void TdeCustomPDFEngine::WriteStoredRuns()
{
    TdeTextItem &item = *FCurrentTextObj;
    const WideString line = item.Lines[0];
    double spacing = ExtraSpacing(FRunStoreList, line, FRunFont, item.IsFromMetafile);
    // A justified line fills its width as the reader draws it, whatever
    // faces and runs draw it: its blanks are widened alike, or, in a line
    // without blanks (Chinese, Japanese, Thai), the gaps between its
    // characters.
    FWordSpacing = 0;
    FLetterSpacing = 0;
    if (item.FillWidth > 0 && !item.IsFromMetafile) {
        double natural = 0, blanks = 0, clusters = 0;
        for (auto &store : FRunStoreList) {
            natural += NaturalWidth(*store);
            blanks += static_cast<double>(std::count(store->RunText.begin(), store->RunText.end(), u' '));
            if (store->RunInfo.ScriptProcessingRequired)
                clusters += static_cast<double>(std::count_if(store->RunInfo.VisAttr.begin(), store->RunInfo.VisAttr.end(),
                                                              [](std::uint8_t a) { return (a & svClusterStart) != 0; }));
            else
                clusters += static_cast<double>(store->RunText.size());
        }
        if (blanks > 0) {
            spacing = 0;
            FWordSpacing = (item.FillWidth - natural) / blanks;
        } else if (clusters > 1) {
            spacing = 0;
            FLetterSpacing = (item.FillWidth - natural) / (clusters - 1);
        }
    }
    if (item.BiDiMode == TBiDiMode::bdRightToLeft && !item.IsFromMetafile && !FRunStoreList.empty()) {
        double total = 0;
        for (auto &store : FRunStoreList)
            total += NaturalWidth(*store) +
                     (store->RunInfo.ScriptProcessingRequired ? 0 : spacing * (double(store->RunText.size()) - 1));
        // Back along the line by the width as drawn, as the pen moves over
        // the runs.
        const double a = FRunStoreList.front()->Angle * std::numbers::pi / 180;
        const double step = ItemToNative(item, InputXRes()) * total;
        FRunTextX -= std::cos(a) * step;
        FRunTextY += std::sin(a) * step;
    }
    // A right- or centre-aligned text placed at a point ends at it or is
    // centred on it, measured as the reader draws it: each store but the
    // last moves the pen by its advance, the last by its own widths. A
    // right-to-left text already ends at its point.
    const bool aligned = item.Alignment == TdeHAlignment::haRight || item.Alignment == TdeHAlignment::haCenter;
    if (aligned && AligningTextItem() && !item.IsFromMetafile && !FRunStoreList.empty()) {
        double drawn = 0;
        for (auto &store : FRunStoreList)
            drawn += NaturalWidth(*store);
        drawn += static_cast<double>(FRunStoreList.size() - 1) * (static_cast<double>(line.size()) - 1) * spacing;
        double shift = 0;
        if (item.BiDiMode == TBiDiMode::bdRightToLeft)
            shift = item.Alignment == TdeHAlignment::haCenter ? -drawn / 2 : 0;
        else
            shift = item.Alignment == TdeHAlignment::haCenter ? drawn / 2 : drawn;
        const double a = FRunStoreList.front()->Angle * std::numbers::pi / 180;
        const double step = ItemToNative(item, InputXRes()) * shift;
        FRunTextX -= std::cos(a) * step;
        FRunTextY += std::sin(a) * step;
    }
    for (auto &store : FRunStoreList)
        WriteTextRun(*store, spacing);
    FRunStoreList.clear();
    // The links go on once every store of the line is drawn, so that they
    // cover the text where it was put.
    if (FLinksDue) {
        FLinksDue = false;
        WriteLinks();
    }
}

void TdeCustomPDFEngine::RecordDrawnSpans(const TdeRunStore &store, const TdePDFFont &font, double x0,
                                          const std::vector<double> &adjustments)
{
    const TdeTextItem &item = *FCurrentTextObj;
    // The reader places the characters by the font's widths at the size of
    // the Tf operator, moved by the TJ adjustments where there are any.
    const double tfSize = static_cast<int>(std::abs(item.Font.Size)) * ContentScale(item, InputXRes());
    const std::size_t start = static_cast<std::size_t>(std::max(store.RunInfo.StartPos, 0));
    auto record = [&](std::size_t j, double left, double right) {
        if (start + j < FDrawnSpans.size())
            FDrawnSpans[start + j] = {left, right};
    };
    if (!store.RunInfo.ScriptProcessingRequired) {
        double pen = x0;
        for (std::size_t j = 0; j < store.RunText.size(); ++j) {
            const std::string code = ToCp1252(WideString(1, store.RunText[j]));
            const unsigned byte = code.size() == 1 ? static_cast<unsigned char>(code[0]) : 0;
            const double width = byte >= 32 ? font.FontInfo().FfiWidths[byte - 32] * tfSize / 1000 : 0.0;
            record(j, pen, pen + width);
            pen += width;
            if (store.RunText[j] == u' ')
                pen += FWordSpacing * FPixelToPointMultiplier * ContentScale(item, InputXRes());
            pen += FLetterSpacing * FPixelToPointMultiplier * ContentScale(item, InputXRes());
            if (j < adjustments.size())
                pen -= adjustments[j] * FPixelToPointMultiplier * tfSize / 1000;
        }
        return;
    }
    if (!adjustments.empty()) {
        // Adjusted glyphs follow the metafile's own advances.
        double pen = x0;
        for (std::size_t j = 0; j < store.LogClust.size(); ++j) {
            const std::size_t at = static_cast<std::size_t>(store.RunInfo.StartPos) + j;
            const double advance =
                at < item.CharSpaceArray.size() ? item.CharSpaceArray[at] * FPixelToPointMultiplier : 0.0;
            record(j, pen, pen + advance);
            pen += advance;
        }
        return;
    }
    std::vector<double> glyphLeft(store.GlyphInfoList.size() + 1, x0);
    for (std::size_t i = 0; i < store.GlyphInfoList.size(); ++i) {
        glyphLeft[i + 1] = glyphLeft[i] + Round(PixelsToPoints(store.GlyphInfoList[i].AdvWidth)) * tfSize / 1000;
        if (i < FGlyphExtras.size())
            glyphLeft[i + 1] += FGlyphExtras[i] * FPixelToPointMultiplier * ContentScale(item, InputXRes());
    }
    for (std::size_t j = 0; j < store.LogClust.size(); ++j) {
        const std::size_t glyph = store.LogClust[j];
        if (glyph < store.GlyphInfoList.size())
            record(j, glyphLeft[glyph], glyphLeft[glyph + 1]);
    }
}

double TdeCustomPDFEngine::WriteTextRun(TdeRunStore &store, double spacing)
{
    TdeTextItem &item = *FCurrentTextObj;
    const bool glyphRun = store.RunInfo.ScriptProcessingRequired;
    FGlyphExtras.clear();
    bool identityH = true;
    int angle = store.Angle;
    if (!store.RunText.empty() && store.RunText[0] >= 0x4E00 && store.RunText[0] <= 0x9FFF &&
        store.Font.Name.starts_with("@")) {
        identityH = false;
        angle += 90;
    }
    int fontIndex = 0;
    TdePDFFont &font = RunPDFFont(store.Font, glyphRun, identityH, fontIndex);
    if (glyphRun)
        font.AddUsedGlyphs(store.RunText, store.GlyphInfoList, store.LogClust);
    else
        font.AddUsedCharacters(store.RunText);
    const TdePDFFontInfo &info = font.FontInfo();

    const double size = std::abs(item.Font.Size);
    const double toNative = ItemToNative(item, InputXRes());
    // Lengths in the item's own points, as they are in the page's content.
    const double k = ContentScale(item, InputXRes());
    const TSize extent = GetWideTextExtent(store.RunText, store.Font);
    const double x0 = FContent.PixelToPointX(FRunTextX), y0 = FContent.PixelToPointY(FRunTextY);
    const double a = angle * std::numbers::pi / 180;
    // Every run of the line stands on the baseline of the line's own face,
    // as the screen draws it, whichever face draws the run's letters.
    const double d = size * PointsToPixels(LineAscent(FRunFont)) / 1000 * toNative;
    const double ascent = y0 - FContent.PixelToPointY(FRunTextY + d);
    const double ox = x0 + ascent * std::sin(a), oy = y0 - ascent * std::cos(a);
    const double W = extent.cx * FPixelToPointMultiplier * k, H = extent.cy * FPixelToPointMultiplier * k;
    const double p1x = x0 + H * std::sin(a), p1y = y0 - H * std::cos(a);
    const double p3x = x0 + W * std::cos(a), p3y = y0 + W * std::sin(a);
    const double r = std::sqrt(W * W + H * H);
    const double phi = W != 0 ? a - std::atan(H / W) : a - std::numbers::pi;
    const double p2x = x0 + r * std::cos(phi), p2y = y0 + r * std::sin(phi);
    auto N = [](double v) { return FormatNumber(v); };
    // The text rise the item asks for, in the text space of the Tf size.
    double rise = 0;
    if (item.TextEffects.TextRise == TdeTextRise::trSuperscript)
        rise = item.Font.Size / 2.0;
    else if (item.TextEffects.TextRise == TdeTextRise::trSubscript)
        rise = -item.Font.Size / 2.0;
    // The run's glyphs as TJ arrays, before[i] moving the pen before glyph
    // i (thousandths of the size, leftwards). Each glyph is drawn where the
    // shaper puts it from its pen: moved sideways within the array and
    // raised by the text rise, neither of which moves the pen on, so that a
    // Thai mark sits over its letter and Nastaliq climbs its line.
    // A run with a raised glyph is marked with its text, which readers then
    // take in place of its glyphs: they would read a raised mark as a line
    // of its own.
    auto ShowGlyphs = [&](const std::vector<double> &before) {
        const TdeGlyphInfoList &glyphs = store.GlyphInfoList;
        const double tfSize = static_cast<int>(size);
        std::string shown = "[";
        int raised = 0;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            if (glyphs[i].YOffset != raised) {
                raised = glyphs[i].YOffset;
                shown += "] TJ " + N(rise + raised * tfSize / 1000) + " Ts [";
            }
            const double move = (i < before.size() ? before[i] : 0.0) + (i > 0 ? glyphs[i - 1].XOffset : 0) -
                                glyphs[i].XOffset;
            if (move != 0)
                shown += N(move);
            shown += "<" + Hex4(glyphs[i].ID) + ">";
        }
        shown += "] TJ";
        if (std::none_of(glyphs.begin(), glyphs.end(), [](const TdeGlyphInfo &g) { return g.YOffset != 0; }))
            return shown;
        std::string text = "FEFF";
        for (char16_t c : store.RunText)
            text += Hex4(c);
        return "/Span <</ActualText <" + text + ">>> BDC " + shown + " EMC";
    };

    std::string background;
    const std::string fill = FContent.Fill(&item.Brush);
    if (!fill.empty())
        background = CRLF + "q" + CRLF + fill + N(p1x) + " " + N(p1y) + " m " + N(p2x) + " " + N(p2y) + " l " +
                     N(p3x) + " " + N(p3y) + " l " + N(x0) + " " + N(y0) + " l " + " f" + CRLF + "Q";
    FContent.Append(CRLF + background + CRLF);

    // Width of the run in native units.
    double width = 0;
    std::vector<double> drawnAdjustments;
    if (info.FfiType == TdeFontType::ftTrueType) {
        // A recording's advances are those of its characters in logical
        // order, each alone: they cannot place the joined, reordered glyphs
        // of a right-to-left run, which keep their own advances.
        const bool adjusted = Preferences().ApplyEmfCharSpacing && item.IsFromMetafile &&
                              !(glyphRun && store.RunInfo.RTL) &&
                              item.CharSpaceArray.size() >= store.GlyphInfoList.size() && size != 0 &&
                              item.CharSpaceArray.size() >= static_cast<std::size_t>(store.RunInfo.EndPos);
        std::vector<double> adjustments;
        std::string show;
        if (adjusted) {
            auto advance = [&](std::size_t j) {
                return item.CharSpaceArray[static_cast<std::size_t>(store.RunInfo.StartPos) + j];
            };
            if (!glyphRun) {
                for (std::size_t j = 0; j < store.RunText.size(); ++j) {
                    const char16_t c = store.RunText[j];
                    const double e = c >= 32 && c <= 255 ? size * PointsToPixels(info.FfiWidths[c - 32]) / 1000
                                                         : GetTextExtent(WideString(1, c), store.Font).cx;
                    adjustments.push_back((e - advance(j)) / size * 1000);
                    width += advance(j);
                }
                show = "[";
                for (std::size_t j = 0; j < store.RunText.size(); ++j) {
                    if (j > 0)
                        show += N(adjustments[j - 1] * FPixelToPointMultiplier);
                    show += PdfLiteralString(ToCp1252(WideString(1, store.RunText[j])));
                }
                show += "] TJ";
            } else {
                const std::size_t glyphCount = store.GlyphInfoList.size();
                const std::size_t attributes = store.RunInfo.VisAttr.size();
                auto pdfWidth = [&](std::size_t k) {
                    return k < glyphCount ? PointsToPixels(font.GlyphWidth(store.GlyphInfoList[k].ID)) * size / 1000
                                          : 0.0;
                };
                std::size_t k = 0;
                double E = 0, G = 0;
                for (std::size_t j = 0; j < store.LogClust.size(); ++j) {
                    const bool starts = j == 0 || store.LogClust[j] != store.LogClust[j - 1];
                    if (starts) {
                        if (j > 0) {
                            width += G;
                            adjustments.push_back((E - G) / size * 1000);
                        }
                        E = pdfWidth(k);
                        G = advance(j);
                        ++k;
                    } else {
                        G += advance(j);
                        const std::size_t next = static_cast<std::size_t>(store.LogClust[j]) + 1;
                        const bool nextStarts = j + 1 < attributes && next < attributes &&
                                                (store.RunInfo.VisAttr[next] & svClusterStart);
                        if (!nextStarts && j + 1 != attributes) {
                            E += pdfWidth(k);
                            ++k;
                        }
                    }
                }
                width += G;
                adjustments.push_back((E - G) / size * 1000);
                std::vector<double> before(glyphCount, 0.0);
                std::size_t used = 0;
                for (std::size_t i = 1; i < glyphCount; ++i)
                    if (i < attributes && (store.RunInfo.VisAttr[i] & svClusterStart) && used < adjustments.size())
                        before[i] = adjustments[used++] * FPixelToPointMultiplier;
                show = ShowGlyphs(before);
            }
            drawnAdjustments = adjustments;
        } else {
            FGlyphExtras.clear();
            // A glyph whose advance here differs from the width the file
            // gives it (that of its first use) is moved to its own advance.
            bool corrected = false;
            std::vector<double> corrections;
            if (glyphRun) {
                for (const TdeGlyphInfo &glyph : store.GlyphInfoList) {
                    corrections.push_back(font.WrittenGlyphWidth(glyph.ID) - Round(PixelsToPoints(glyph.AdvWidth)));
                    corrected = corrected || corrections.back() != 0;
                }
            }
            const bool offset = glyphRun && std::any_of(store.GlyphInfoList.begin(), store.GlyphInfoList.end(),
                                                        [](const TdeGlyphInfo &g) { return g.XOffset != 0 || g.YOffset != 0; });
            if (glyphRun && (FWordSpacing != 0 || FLetterSpacing != 0 || corrected || offset)) {
                // Each glyph is moved by its correction and, in a justified
                // line, by the room after each blank or after each
                // character's last glyph.
                const std::size_t count = store.GlyphInfoList.size();
                FGlyphExtras.assign(count, 0.0);
                if (FWordSpacing != 0) {
                    for (std::size_t j = 0; j < store.RunText.size() && j < store.LogClust.size(); ++j)
                        if (store.RunText[j] == u' ' && store.LogClust[j] < count)
                            FGlyphExtras[store.LogClust[j]] += FWordSpacing;
                } else if (FLetterSpacing != 0) {
                    for (std::size_t i = 0; i < count; ++i) {
                        const bool lastOfCluster = i + 1 == count || i + 1 >= store.RunInfo.VisAttr.size() ||
                                                   (store.RunInfo.VisAttr[i + 1] & svClusterStart);
                        if (lastOfCluster)
                            FGlyphExtras[i] += FLetterSpacing;
                    }
                }
                std::vector<double> before(count, 0.0);
                for (std::size_t i = 1; i < count; ++i)
                    before[i] = corrections[i - 1] -
                                (size != 0 ? FGlyphExtras[i - 1] * FPixelToPointMultiplier / size * 1000 : 0.0);
                show = ShowGlyphs(before);
            } else if (glyphRun) {
                show = "<";
                for (const TdeGlyphInfo &glyph : store.GlyphInfoList)
                    show += Hex4(glyph.ID);
                show += "> Tj";
            } else {
                show = "(" + ToCp1252(EscapePDFString(store.RunText)) + ") Tj";
            }
            // The pen moves as the reader draws the run, by the widths the
            // file gives its characters and glyphs.
            const double natural = NaturalWidth(store);
            width = natural + (static_cast<double>(item.Lines[0].size()) - 1) * spacing;
            if (FWordSpacing != 0 && !glyphRun) {
                show = N(FWordSpacing * FPixelToPointMultiplier) + " Tw " + show;
                width += FWordSpacing * static_cast<double>(std::count(store.RunText.begin(), store.RunText.end(), u' '));
            }
            if (FLetterSpacing != 0 && !glyphRun) {
                show = N(FLetterSpacing * FPixelToPointMultiplier) + " Tc " + show;
                width += FLetterSpacing * static_cast<double>(store.RunText.size());
            }
            for (double extra : FGlyphExtras)
                width += extra;
        }
        // The glyphs at their size on the page: scaled in the text matrix
        // where the content's scale is not theirs.
        const double kx = k, ky = ContentScale(item, InputYRes());
        std::string position;
        if (angle % 360 == 0 && kx == 1 && ky == 1)
            position = N(ox) + " " + N(oy) + " Td " + show + CRLF + "ET Q " + CRLF;
        else
            position = N(kx * std::cos(a)) + " " + N(ky * std::sin(a)) + " " + N(-kx * std::sin(a)) + " " +
                       N(ky * std::cos(a)) + " " + N(ox) + " " + N(oy) + " Tm " + CRLF + show + CRLF + "ET Q " + CRLF;
        std::string clip;
        if (item.IsClipRect()) {
            const TdeRect &c = item.ClipRect();
            clip = FContent.X(c.Left) + " " + FContent.Y(c.Bottom) + " " + N(FContent.PixelToPointX(c.Right - c.Left)) +
                   " " + N(FContent.LengthToPointY(c.Bottom - c.Top)) + " re W n" + CRLF;
        }
        std::string state;
        switch (item.TextEffects.TextRenderMode) {
        case TdeTextRenderMode::trmFill: state = "0 Tr"; break;
        case TdeTextRenderMode::trmStroke: state = "1 Tr"; break;
        case TdeTextRenderMode::trmFillStroke: state = "2 Tr"; break;
        }
        if (item.TextEffects.TextRise == TdeTextRise::trSuperscript)
            state += " " + N(item.Font.Size / 2.0) + " Ts";
        else if (item.TextEffects.TextRise == TdeTextRise::trSubscript)
            state += " " + N(-item.Font.Size / 2.0) + " Ts";
        FContent.Append(CRLF + " q " + clip + "BT" + CRLF + state + CRLF + ColorToPDFRGB(store.Font.Color) + " rg" +
                        CRLF + "/F" + std::to_string(fontIndex) + " " + std::to_string(static_cast<int>(size)) +
                        " Tf" + CRLF + position);
    }

    const double startX = x0, startY = y0;
    const double step = toNative * width;
    FRunTextX += std::cos(a) * step;
    FRunTextY -= std::sin(a) * step;

    bool decorated = false;
    auto decorate = [&](double thickness, double position) {
        const double e = (item.Font.Size - position) * k;
        thickness *= k;
        const double sx = startX + e * std::sin(a), sy = startY - e * std::cos(a);
        double length = width * FPixelToPointMultiplier * k;
        if (!item.IsFromMetafile)
            length = length * 96 / ScreenPixelsPerInch;
        const double reach = std::sqrt(length * length + e * e);
        const double theta = e != 0 ? a + std::atan(length / e) : a + std::numbers::pi;
        const double ex = startX + reach * std::sin(theta), ey = startY - reach * std::cos(theta);
        FContent.Append(CRLF + "q" + CRLF + ColorToPDFRGB(store.Font.Color) + " RG " + N(thickness) + " w " + N(sx) +
                        " " + N(sy) + " m " + N(ex) + " " + N(ey) + " l S" + CRLF + "Q");
        decorated = true;
    };
    if (store.Font.Style.Contains(TFontStyle::fsUnderline))
        decorate(info.FfiUnderscoreSize, info.FfiUnderscorePosition);
    if (store.Font.Style.Contains(TFontStyle::fsStrikeOut))
        decorate(info.FfiStrikeoutSize, info.FfiStrikeoutPosition);
    if (decorated)
        FContent.Append(CRLF);

    // Links once per item, however many stores it has, from the bottom of
    // its first run.
    if (Preferences().ActiveHyperLinks && angle % 360 == 0) {
        if (info.FfiType == TdeFontType::ftTrueType)
            RecordDrawnSpans(store, font, x0, drawnAdjustments);
        if (!FLinksWritten) {
            FLinksWritten = true;
            FLinksDue = true;
            // The line's own height, in the face the line was asked in: a
            // run in a fallback face with tall metrics (a mathematical
            // alphabet) would reach over the lines below.
            const double lineHeight = GetWideTextExtent(u"W", FRunFont).cy * FPixelToPointMultiplier * k;
            FLinkBottomY = y0 - lineHeight;
        }
    }
    return width;
}

void TdeCustomPDFEngine::WriteLinks()
{
    TdeTextItem &item = *FCurrentTextObj;
    // The line as drawn; justification may have widened its blanks.
    const WideString drawn = StripTrailingCRLF(item.Lines[0]);
    // Links are found in the whole text the line was wrapped from, so that
    // a link cut by the wrap takes its whole target on every line it has.
    WideString whole = drawn, own = drawn;
    std::size_t ownStart = 0;
    if (item.WrapStart >= 0 && item.WrapLength >= 0 &&
        static_cast<std::size_t>(item.WrapStart) + static_cast<std::size_t>(item.WrapLength) <=
            item.WrappedText.size()) {
        whole = item.WrappedText;
        ownStart = static_cast<std::size_t>(item.WrapStart);
        own = StripTrailingCRLF(whole.substr(ownStart, static_cast<std::size_t>(item.WrapLength)));
        // An aligned line is drawn without the blanks the wrap left at its end.
        if (drawn.size() < own.size())
            own.resize(std::max(drawn.size(), own.find_last_not_of(u' ') + 1));
    }
    // Where each of the line's own characters is in the drawn line.
    std::vector<std::size_t> place(own.size());
    std::size_t j = 0;
    for (std::size_t k = 0; k < own.size(); ++k) {
        while (j < drawn.size() && drawn[j] != own[k] && drawn[j] == u' ')
            ++j;
        // A soft hyphen inside the line is not drawn; one that ends it is
        // drawn as a hyphen.
        if (own[k] == SoftHyphen && (j >= drawn.size() || drawn[j] != u'-')) {
            place[k] = j;
            continue;
        }
        if (own[k] == SoftHyphen) {
            place[k] = j++;
            continue;
        }
        // Blanks the line does not draw (at its start or its end).
        if (own[k] == u' ' && (j >= drawn.size() || drawn[j] != u' ')) {
            place[k] = j;
            continue;
        }
        if (j >= drawn.size() || drawn[j] != own[k]) {
            // Not the line it was wrapped as: only its own links count.
            whole = own = drawn;
            ownStart = 0;
            place.resize(own.size());
            for (std::size_t n = 0; n < own.size(); ++n)
                place[n] = n;
            break;
        }
        place[k] = j++;
    }
    // The span of the drawn characters from..to (inclusive); empty when
    // none of them was drawn.
    const auto drawnSpan = [&](std::size_t from, std::size_t to) {
        double left = std::numeric_limits<double>::infinity(), right = -left;
        for (std::size_t k = from; k <= to && k < FDrawnSpans.size(); ++k)
            if (!std::isnan(FDrawnSpans[k].first)) {
                left = std::min(left, FDrawnSpans[k].first);
                right = std::max(right, FDrawnSpans[k].second);
            }
        return std::pair{left, right};
    };
    for (const TdeTextLink &link : FindHyperlinks(whole)) {
        // A file path in a text becomes no link: the text may come from a
        // network or options file, and a launch action would run whatever
        // it names.
        if (link.Kind != TdeLinkKind::lkWeb && link.Kind != TdeLinkKind::lkMail)
            continue;
        const std::size_t linkStart = static_cast<std::size_t>(link.Start);
        const std::size_t linkEnd = linkStart + static_cast<std::size_t>(link.Length);
        const std::size_t first = std::max(linkStart, ownStart);
        std::size_t last = std::min(linkEnd, ownStart + own.size());
        while (last > first && own[last - 1 - ownStart] <= u' ')
            --last;
        if (last <= first)
            continue;
        const auto [left, right] = drawnSpan(place[first - ownStart], place[last - 1 - ownStart]);
        if (!(left < right))
            continue;
        WideString target = whole.substr(linkStart, linkEnd - linkStart);
        while (!target.empty() && target.back() <= u' ')
            target.pop_back();
        // Web and mail addresses are written as hexadecimal strings, so no
        // character of theirs can reach the file's syntax.
        // An address written "www.…" names a web page: without a scheme a
        // reader would take it for a path next to the document.
        std::string scheme;
        if (link.Kind == TdeLinkKind::lkMail)
            scheme = "mailto:";
        else if (LowerText(ToCp1252(target.substr(0, 4))) == "www.")
            scheme = "http://";
        const std::string address = LinkAddressForURI(target, link.Kind);
        // An address that cannot be written whole is not linked at all: a
        // piece of it would lead somewhere else.
        if (address.empty())
            continue;
        const std::string uri = scheme + address;
        const int objNo = NewObjectNumber();
        FAnnots += " " + ObjectReference(objNo);
        const std::string action = "/S/URI /URI" + FWriter.HexString(uri, objNo) + CRLF;
        // The text is placed in the page's content, scaled there from the
        // input resolutions; an annotation's rectangle is in page points.
        const double toPageX = static_cast<double>(ScreenPixelsPerInch) / InputXRes();
        const double toPageY = static_cast<double>(ScreenPixelsPerInch) / InputYRes();
        const std::string body = "/Type/Annot/Border []/H/I/Subtype/Link/F 0/C [0 0 1]/Rect [" +
                                 FormatNumber(left * toPageX) + " " +
                                 FormatNumber(FContent.PixelToPointY(FRunTextY) * toPageY) + " " +
                                 FormatNumber(right * toPageX) + " " + FormatNumber(FLinkBottomY * toPageY) + "]" +
                                 CRLF + "/A" + CRLF + "<<" + CRLF + action + ">>";
        WriteObject(body, objNo, true);
    }
}

std::string TdeCustomPDFEngine::FontResourceEntries() const
{
    if (FFontTable.empty())
        return {};
    std::string text = "/Font <<";
    for (std::size_t i = 0; i < FFontTable.size(); ++i)
        text += "/F" + std::to_string(i) + " " + ObjectReference(FFontTable[i]->FontInfo().FfiFontObjRef) + " ";
    return text + ">>" + CRLF;
}

void TdeCustomPDFEngine::WriteFonts()
{
    auto writeProgram = [this](TdePDFFont &font, int objNo) {
        TdeExtMemStream program;
        if (Preferences().EmbedTrueTypeFonts == TdeTTFontEmbedding::etfSubset && font.Subset())
            font.GetFontFile2Subset(program);
        else
            font.GetFontFile2(program);
        TMemoryStream data;
        if (!program.Bytes().empty())
            data.WriteBuffer(program.Bytes().data(), program.Bytes().size());
        const std::string length1 = "/Length1 " + std::to_string(program.Bytes().size());
        if (FCompression.Enabled) {
            const int length = NewObjectNumber();
            FWriter.WriteStreamWithLengthObject(objNo, length1 + "/Length" + CRLF + ObjectReference(length) +
                                                           "/Filter/FlateDecode",
                                                length, data, FCompression);
        } else {
            FWriter.WriteObject(length1 + "/Length" + CRLF + std::to_string(program.Bytes().size()), objNo, false);
            FWriter.WriteStreamPart(data, FCompression);
        }
    };
    for (std::size_t n = 0; n < FFontTable.size(); ++n) {
        TdePDFFont &font = *FFontTable[n];
        if (font.FontInfo().FfiType != TdeFontType::ftTrueType)
            continue;
        const bool embed = IsEmbedded(font.Font().Name);
        const std::string no = std::to_string(n);
        if (font.FontEncoding() == TdeFontEncoding::feCID) {
            if (font.TypedInto())
                font.AddWholeCharacterMap();
            const int cmap = NewObjectNumber();
            const int descendant = NewObjectNumber();
            WriteObject(font.GetType0FontDictionary(static_cast<int>(n), ObjectReference(cmap), ObjectReference(descendant)),
                        font.FontInfo().FfiFontObjRef, true);
            const int descriptor = NewObjectNumber();
            const std::string registry = FWriter.HexString(TdePDFFont::GetCIDFontRegistryEntry(), descendant);
            const std::string ordering = FWriter.HexString(TdePDFFont::GetCIDFontOrderingEntry(), descendant);
            WriteObject("<<" + font.GetCIDFontDictionary(ObjectReference(descriptor), registry, ordering) + ">>",
                        descendant, true);
            const int program = embed ? NewObjectNumber() : 0;
            WriteObject(font.GetFontDescriptor(embed ? ObjectReference(program) : ""), descriptor, true);
            TdeExtMemStream cmapText;
            font.GetCMap(cmapText);
            TMemoryStream cmapData;
            if (!cmapText.Bytes().empty())
                cmapData.WriteBuffer(cmapText.Bytes().data(), cmapText.Bytes().size());
            const int length = NewObjectNumber();
            std::string dictionary = "/Length" + CRLF + ObjectReference(length);
            if (FCompression.Enabled)
                dictionary += "/Filter/FlateDecode";
            FWriter.WriteStreamWithLengthObject(cmap, dictionary, length, cmapData, FCompression);
            if (embed)
                writeProgram(font, program);
        } else {
            const int descriptor = NewObjectNumber();
            const std::string name = (embed ? font.SubsetPrefix() : "") + EscapeNameChars(font.BaseFont());
            std::string widths;
            for (int i = 0; i < 224; ++i)
                widths += (i ? " " : "") + std::to_string(font.FontInfo().FfiWidths[i]);
            WriteObject("/Type /Font/Subtype /TrueType/Name /F" + no + "/BaseFont /" + name +
                            " /Encoding /WinAnsiEncoding/FirstChar 32/LastChar 255/Widths [" + widths +
                            "]/FontDescriptor " + ObjectReference(descriptor) + CRLF,
                        font.FontInfo().FfiFontObjRef, true);
            const TdePDFFontInfo &info = font.FontInfo();
            const TRect &box = info.FfiFontBBox;
            const int program = embed ? NewObjectNumber() : 0;
            std::string body = "/Type /FontDescriptor/FontName /" + name + " /Flags " + std::to_string(info.FfiFlags) +
                               "/FontBBox[" + std::to_string(box.Left) + " " + std::to_string(box.Bottom) + " " +
                               std::to_string(box.Right) + " " + std::to_string(box.Top) + "]/Ascent " +
                               FloatToPDFStr(info.FfiAscent) + "/Descent " + FloatToPDFStr(info.FfiDescent) +
                               "/CapHeight " + FloatToPDFStr(info.FfiCapHeight) + "/AvgWidth " +
                               std::to_string(info.FfiAvgWidth) + "/MaxWidth " + std::to_string(info.FfiMaxWidth) +
                               "/MissingWidth " + std::to_string(info.FfiMaxWidth) + "/StemH " +
                               std::to_string(info.FfiStemV) + "/StemV " + std::to_string(info.FfiStemV) +
                               "/ItalicAngle " + std::to_string(info.FfiItalicAngle);
            if (embed)
                body += "/FontFile2 " + ObjectReference(program);
            WriteObject(body + CRLF, descriptor, true);
            if (embed)
                writeProgram(font, program);
        }
    }
}

} // namespace tessaran
