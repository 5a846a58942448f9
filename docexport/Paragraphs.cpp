// Paragraphs: running text wrapped to the band, carried into continuation
// pieces on new pages when it no longer fits.

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "docexport/Document_Engine.h"
#include "docexport/Text_Utils.h"

namespace tessaran {

namespace {

std::unique_ptr<TdeParagraphItem> MakePiece(double x, double y, const TdeRect &band, const TdeTextFormatting &format,
                                            const TdeFont &font, const TdeBrush &brush, const TdeTextEffects &effects)
{
    auto piece = std::make_unique<TdeParagraphItem>();
    piece->X = x;
    piece->Y = y;
    piece->Settings.Assign(format);
    piece->Font = font;
    piece->Brush = brush;
    piece->TextEffects = effects;
    piece->Width = band.Right - x - format.NativeRightIndent() - format.NativeLeftIndent();
    piece->Height = band.Bottom - y;
    return piece;
}

// Gives each piece of a paragraph carried over pages the text of the pieces
// around it, as far as an address could run on: to the nearest blank or
// line break, which no address crosses.
void KeepTextAroundPieces(const std::vector<TdeParagraphItem *> &pieces)
{
    std::vector<WideString> texts;
    for (const TdeParagraphItem *piece : pieces) {
        WideString &text = texts.emplace_back();
        for (int i = 0; i < piece->Lines.Count(); ++i)
            text += piece->Lines[i];
    }
    constexpr std::u16string_view addressEnds = u" \r\n";
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        for (std::size_t k = i; k-- > 0;) {
            const std::size_t end = texts[k].find_last_of(addressEnds);
            pieces[i]->TextBefore.insert(0, end == WideString::npos ? texts[k] : texts[k].substr(end));
            if (end != WideString::npos)
                break;
        }
        for (std::size_t k = i + 1; k < pieces.size(); ++k) {
            const std::size_t end = texts[k].find_first_of(addressEnds);
            pieces[i]->TextAfter += texts[k].substr(0, end == WideString::npos ? WideString::npos : end + 1);
            if (end != WideString::npos)
                break;
        }
    }
}

} // namespace

void TdeCustomDocumentEngine::BeginPara()
{
    if (!FIsDocumentStarted)
        return;
    FCurrentOffsetY += FTextFormatting.NativeBeforeSpace();
    double y = FBandRect.Top + FCurrentOffsetY;
    while (!IsInsideBand(FBandRect.Left, y)) {
        // A band that holds no point would start pages without end.
        if (FBandRect.Bottom <= FBandRect.Top || FBandRect.Right <= FBandRect.Left)
            return;
        const double oldBottom = FBandRect.Bottom;
        NewPage();
        if (!FIsDocumentStarted)
            return;
        y = FBandRect.Top + std::fabs(y - oldBottom) + FCurrentOffsetY;
    }
    FIsParagraphStarted = true;
    FNoSorting = false;
    FParagraphItem = MakePiece(FBandRect.Left, y, FBandRect, FTextFormatting, FFont, FBrush, FTextEffects);
    FParaItem.clear();
    FIsParaStarted.assign(1, false);
}

double TdeCustomDocumentEngine::TextOut(const WideString &Text)
{
    if (!IsTextAllowed() || !FIsParagraphStarted || !FParagraphItem)
        return 0;
    TdeParagraphItem *target = FParaItem.empty() ? FParagraphItem.get() : FParaItem.back().get();
    const double firstIndent = target->Settings.NativeFirstLineIndent();
    // Wrapped by the widths the lines are drawn at, so that they end inside the band.
    const WideString text = ExpandTemplates(Text, false);
    WrapParagraphText(text, target->Lines, target->Font, target->Width - firstIndent, target->Width);
    double lineHeight = GetTextExtent(u"W", target->Font).cy * target->Settings.LineSpacing;
    double r = target->Height - lineHeight * target->Lines.Count();
    while (r <= 0) {
        TdeParagraphItem *earlier = FParaItem.empty() ? FParagraphItem.get() : FParaItem.back().get();
        const double step = GetTextExtent(u"W", FFont).cy * earlier->Settings.LineSpacing;
        // Without a line height nothing can be moved on.
        if (step <= 0)
            break;
        const int count = earlier->Lines.Count();
        const int n = static_cast<int>(std::ceil(std::fabs(r) / step));
        int from = FParaItem.empty() ? count - n : count - n - 1;
        if (!FParaItem.empty() && from < 1) {
            // A continuation piece keeps at least one line: a line taller
            // than the band would otherwise move on page after page.
            if (count <= 1)
                break;
            from = 1;
        }
        from = std::max(0, from);
        WideString moved;
        while (earlier->Lines.Count() > from) {
            moved += earlier->Lines[from];
            earlier->Lines.Delete(from);
        }
        auto piece = MakePiece(FBandRect.Left, FBandRect.Top, FBandRect, FTextFormatting, FFont, FBrush, FTextEffects);
        if (FBandType == TdeBandType::btFooter) {
            r = -1;
            break;
        }
        const WideString movedText = ExpandTemplates(moved, false);
        WrapParagraphText(movedText, piece->Lines, piece->Font,
                          piece->Width - piece->Settings.NativeFirstLineIndent(), piece->Width);
        lineHeight = GetTextExtent(u"W", piece->Font).cy * piece->Settings.LineSpacing;
        r = piece->Height - lineHeight * piece->Lines.Count();
        FParaItem.push_back(std::move(piece));
        FIsParaStarted.back() = true;
        FIsParaStarted.push_back(false);
    }
    // In the caller's unit, whose pixels are the input resolution's.
    return r / UnitToNativeY(1);
}

void TdeCustomDocumentEngine::EndPara()
{
    if (!FIsDocumentStarted || !FIsParagraphStarted || !FParagraphItem)
        return;
    auto lineHeight = [this](const TdeParagraphItem &item) {
        return GetTextExtent(u"W", item.Font).cy * item.Settings.LineSpacing;
    };
    FParagraphItem->Height = lineHeight(*FParagraphItem) * FParagraphItem->Lines.Count();
    FCurrentOffsetY += FParagraphItem->Height;
    FIsParagraphStarted = false;
    std::vector<TdeParagraphItem *> all{FParagraphItem.get()};
    for (const auto &piece : FParaItem)
        all.push_back(piece.get());
    KeepTextAroundPieces(all);
    AddItem(std::move(FParagraphItem));
    std::vector<std::unique_ptr<TdeParagraphItem>> pieces = std::move(FParaItem);
    FParaItem.clear();
    FIsParaStarted.assign(1, false);
    if (!FIsAutoPaginate || pieces.empty())
        return;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        NewPage();
        if (!FIsDocumentStarted)
            return;
        const bool last = i + 1 == pieces.size();
        TdeParagraphItem &piece = *pieces[i];
        if (last) {
            piece.Height = lineHeight(piece) * piece.Lines.Count();
            FCurrentOffsetY += piece.Height;
        }
        AddItem(std::move(pieces[i]));
    }
}

void TdeCustomDocumentEngine::RenderParagraphItem(TdeParagraphItem &item)
{
    TdeTextItem line;
    line.Font = item.Font;
    line.Brush = item.Brush;
    line.TextEffects = item.TextEffects;
    const double lineHeight = GetTextExtent(u"W", item.Font).cy * item.Settings.LineSpacing;
    const TdeHAlignment alignment = item.Settings.Alignment;
    line.WrappedText = item.TextBefore;
    for (int i = 0; i < item.Lines.Count(); ++i)
        line.WrappedText += item.Lines[i];
    line.WrappedText += item.TextAfter;
    auto lineStart = static_cast<int>(item.TextBefore.size());
    for (int i = 0; i < item.Lines.Count(); ++i) {
        WideString text = item.Lines[i];
        double x = item.X + item.Settings.NativeLeftIndent();
        double w = item.Width;
        if (i == 0) {
            x += item.Settings.NativeFirstLineIndent();
            w -= item.Settings.NativeFirstLineIndent();
        }
        line.Alignment = alignment;
        line.FillWidth = 0;
        // A blank the wrap put first on a line (after a word that filled
        // the line before without it) shows nothing and moves nothing; one
        // written after a line break is the writer's.
        if (i > 0 && !item.Lines[i - 1].ends_with(u"\r\n"))
            text.erase(0, std::min(text.find_first_not_of(u' '), text.size()));
        // The blanks the wrap left at the line's end show nothing: the line
        // is aligned by its letters, as the output draws them, so right and
        // centred lines are placed by the output at their edge or middle.
        const WideString shown = StripTrailingCRLF(text);
        const WideString letters = shown.substr(0, shown.find_last_not_of(u' ') + 1);
        bool placedByOutput = false;
        switch (alignment) {
        case TdeHAlignment::haRight:
            x += w;
            text = letters;
            placedByOutput = true;
            break;
        case TdeHAlignment::haCenter:
            x += w / 2;
            text = letters;
            placedByOutput = true;
            break;
        case TdeHAlignment::haJustify:
            if (i != item.Lines.Count() - 1) {
                text = letters;
                line.FillWidth = w;
            }
            break;
        case TdeHAlignment::haLeft:
        case TdeHAlignment::haGeneral: break;
        }
        line.X = x;
        line.Y = item.Y + i * lineHeight;
        line.Lines.Clear();
        line.Lines.Add(text);
        line.WrapStart = lineStart;
        line.WrapLength = static_cast<int>(item.Lines[i].size());
        lineStart += line.WrapLength;
        if (placedByOutput)
            RenderPointTextItem(line);
        else
            RenderTextItem(line);
    }
}

} // namespace tessaran
