// The engine's rich text calls: paragraphs of styled runs wrapped into a
// rectangle as text items, which the PDF keeps as text, continued on new
// pages while text is left.

#include <algorithm>
#include <cmath>

#include "docexport/Document_Engine.h"
#include "docexport/Rich_Text.h"
#include "platform/Stream.h"

namespace tessaran {

namespace {

// A word with the blanks after it, a tab, or a forced line break, in one font.
struct Piece {
    // Font points into a run of the paragraph being drawn and stays valid only while the TRichEdit
    // lives.
    WideString Text;
    const TFont *Font = nullptr;
    // Width moves x on to the next piece, while InkWidth is used to test the fit and to align the
    // line, so trailing blanks may hang past the right edge.
    double Width = 0;     // with the trailing blanks
    double InkWidth = 0;  // without them
    double Height = 0;
    bool Tab = false;
    bool LineBreak = false;
};

// Only U+0020 counts as a blank; a tab or a non-breaking space does not.
bool IsBlank(char16_t c) { return c == u' '; }

// The pieces of the characters [from, to) of one paragraph.
std::vector<Piece> SplitParagraph(const TRichTextParagraph &paragraph, std::size_t from, std::size_t to)
{
    // from and to count from the paragraph's start; offset is where each run starts, and begin and
    // end clip the range to the run, so a word with a font change inside it becomes two pieces.
    std::vector<Piece> pieces;
    std::size_t offset = 0;
    for (const auto &run : paragraph.Runs) {
        const std::size_t begin = std::max(from, offset), end = std::min(to, offset + run.Text.size());
        for (std::size_t i = begin; i < end;) {
            const char16_t c = run.Text[i - offset];
            Piece piece;
            piece.Font = &run.Font;
            if (c == u'\t' || c == u'\n') {
                piece.Tab = c == u'\t';
                piece.LineBreak = c == u'\n';
                ++i;
            } else {
                // A word takes its non-blank characters and then the blanks after them: "ab  cd"
                // gives "ab  " and "cd"; tab and line break pieces carry no text.
                std::size_t j = i;
                while (j < end && !IsBlank(run.Text[j - offset]) && run.Text[j - offset] != u'\t' &&
                       run.Text[j - offset] != u'\n')
                    ++j;
                while (j < end && IsBlank(run.Text[j - offset]))
                    ++j;
                piece.Text = run.Text.substr(i - offset, j - i);
                i = j;
            }
            pieces.push_back(std::move(piece));
        }
        offset += run.Text.size();
    }
    return pieces;
}

} // namespace

void TdeCustomDocumentEngine::DrawRichText(const TRichEdit &RichEdit, double ALeft, double ATop, double ARight,
                                           double ABottom, int StartPos, int EndPos, TColor BackgroundColor)
{
    // Nothing is drawn before the document has started.
    if (!FIsDocumentStarted)
        return;
    if (ARight < ALeft)
        std::swap(ALeft, ARight);
    if (ABottom < ATop)
        std::swap(ATop, ABottom);
    const std::size_t length = RichEdit.TextLength();
    // Offsets count as TextLength counts; a negative EndPos means the end, so with length 5,
    // StartPos 0 and EndPos -1 the range is [0, 5).
    const std::size_t first = static_cast<std::size_t>(std::max(0, StartPos));
    const std::size_t last = EndPos < 0 ? length : std::min(length, static_cast<std::size_t>(EndPos));
    if (first >= last)
        return;

    TdeRect area;
    // Turns the unit rectangle into native coordinates inside the band and fills it, unless white,
    // with a clear pen, then puts back the caller's pen and brush; it is run again on each new
    // page.
    auto placeArea = [&] {
        area = {UnitToNativeX(ALeft) + FBandRect.Left, UnitToNativeY(ATop) + FBandRect.Top,
                UnitToNativeX(ARight) + FBandRect.Left, UnitToNativeY(ABottom) + FBandRect.Top};
        if (BackgroundColor == clWhite)
            return;
        const TdePen pen = FPen;
        const TdeBrush brush = FBrush;
        FPen.Style = TPenStyle::psClear;
        FBrush.Style = TBrushStyle::bsSolid;
        FBrush.Color = BackgroundColor;
        Rectangle(ALeft, ATop, ARight, ABottom, true);
        FPen = pen;
        FBrush = brush;
    };
    placeArea();
    // Pixels per twip: at 96 pixels per inch it is 96 / 1440, so 720 twips come to 48 pixels.
    const double twips = static_cast<double>(ScreenPixelsPerInch) / 1440;
    // Runs are placed one after another by their widths as the output
    // draws them: from the font's own advances, measured at a size where
    // the screen's whole-pixel, hinted advances add no error, and scaled
    // down. Summed screen advances run ahead of the drawn text, the more
    // the longer the run.
    constexpr int measureSize = 1000;
    const auto measure = [this](const WideString &text, const TFont &font) -> double {
        if (text.empty())
            return 0;
        // Sizes of 0 or less, or of 1000 and more, are measured directly.
        if (font.Size <= 0 || font.Size >= measureSize)
            return GetTextExtent(text, font).cx;
        TFont large = font;
        large.Size = measureSize;
        // A size-10 font is measured at size 1000 and its extent multiplied by 10 / 1000.
        return GetTextExtent(text, large).cx * static_cast<double>(font.Size) / measureSize;
    };
    // Text tops sit so that runs of different sizes share a base line.
    constexpr double ascentShare = 0.8;
    double y = area.Top;
    bool pageHasLines = false;

    std::size_t offset = 0;
    for (const auto &paragraph : RichEdit.Paragraphs()) {
        const std::size_t paragraphLength = paragraph.Length();
        // offset is the paragraph's start in TextLength terms; once it is raised past the
        // paragraph and its break, offset - paragraphLength - 1 is the start again, used below to
        // make begin and end paragraph-relative.
        const std::size_t begin = std::max(first, offset), end = std::min(last, offset + paragraphLength);
        // A range that starts inside this paragraph gets no first-line indent.
        const bool startsHere = first <= offset;
        offset += paragraphLength + 1;
        // A paragraph ending before the range, or starting at its end, is passed over, while an
        // empty paragraph inside the range still draws one empty line.
        if (begin > end || begin >= last)
            continue;
        std::vector<Piece> pieces = SplitParagraph(paragraph, begin - (offset - paragraphLength - 1),
                                                   end - (offset - paragraphLength - 1));
        for (auto &piece : pieces) {
            // Each piece's height is the height of "W" in its font.
            const TSize box = GetTextExtent(u"W", *piece.Font);
            piece.Height = box.cy;
            if (!piece.Text.empty()) {
                WideString ink = piece.Text;
                while (!ink.empty() && IsBlank(ink.back()))
                    ink.pop_back();
                piece.Width = measure(piece.Text, *piece.Font);
                piece.InkWidth = measure(ink, *piece.Font);
            }
        }
        const TFont &paragraphFont = paragraph.Runs.empty() ? RichEdit.DefaultFont : paragraph.Runs.front().Font;
        // The height of a line that has no pieces comes from the first run's font, or from the
        // default font when there are no runs.
        const double emptyHeight = GetTextExtent(u"W", paragraphFont).cy;
        const double indent = paragraph.LeftIndent_twips * twips;
        const double firstIndent = startsHere ? paragraph.FirstLineIndent_twips * twips : 0;

        auto nextTab = [&](double x) {
            const double relative = x - area.Left;
            // Explicit stops count from the area's left edge, and a stop must lie more than half a
            // pixel past x.
            for (int stop : paragraph.TabStops_twips)
                if (stop * twips > relative + 0.5)
                    return area.Left + stop * twips;
            // Otherwise default stops fall every 720 twips: at 96 pixels per inch, with x 10
            // pixels in, floor(10 / 48) + 1 = 1 gives the stop at 48.
            const double every = 720 * twips;
            return area.Left + (std::floor(relative / every) + 1) * every;
        };

        std::size_t index = 0;
        bool firstLine = true;
        // The loop runs at least once, so an empty paragraph still moves y down by one line.
        do {
            // One line: pieces while they fit; a line always takes one.
            const double lineLeft = area.Left + std::max(0.0, indent + (firstLine ? firstIndent : 0));
            const double lineRight = area.Right;
            struct Placed {
                std::size_t piece;
                double x;
            };
            std::vector<Placed> line;
            double x = lineLeft, inkRight = lineLeft, height = 0;
            bool broken = false;
            while (index < pieces.size()) {
                Piece &piece = pieces[index];
                // A forced break ends the line and makes it a last line, so it is not justified.
                if (piece.LineBreak) {
                    height = std::max(height, piece.Height);
                    ++index;
                    broken = true;
                    break;
                }
                if (piece.Tab) {
                    const double stop = nextTab(x);
                    // A tab that lands past the right edge moves on to the next line, unless the
                    // line is empty.
                    if (stop > lineRight && !line.empty())
                        break;
                    x = stop;
                    height = std::max(height, piece.Height);
                    ++index;
                    continue;
                }
                if (x + piece.InkWidth > lineRight && !line.empty())
                    break;
                // This is reached only on an empty line; the cut keeps at least one character and
                // puts the rest back as the next piece.
                if (x + piece.InkWidth > lineRight && piece.Text.size() > 1) {
                    // A word wider than the whole line is cut where it stops fitting.
                    std::size_t fits = 1;
                    while (fits < piece.Text.size() &&
                           x + measure(piece.Text.substr(0, fits + 1), *piece.Font) <= lineRight)
                        ++fits;
                    Piece rest = piece;
                    rest.Text = piece.Text.substr(fits);
                    piece.Text.resize(fits);
                    piece.Width = piece.InkWidth = measure(piece.Text, *piece.Font);
                    WideString ink = rest.Text;
                    while (!ink.empty() && IsBlank(ink.back()))
                        ink.pop_back();
                    rest.Width = measure(rest.Text, *rest.Font);
                    rest.InkWidth = measure(ink, *rest.Font);
                    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(index) + 1, rest);
                }
                // pieces[index] is used rather than piece because the insert may reallocate the
                // vector and leave that reference dangling.
                line.push_back({index, x});
                inkRight = x + pieces[index].InkWidth;
                x += pieces[index].Width;
                height = std::max(height, pieces[index].Height);
                ++index;
            }
            if (height == 0)
                height = emptyHeight;
            // Only a page that already has lines moves on, so a line taller than the whole area is
            // still placed.
            if (pageHasLines && y + height > area.Bottom) {
                NewPage();
                // A new page can end the document, and then drawing stops.
                if (!FIsDocumentStarted)
                    return;
                placeArea();
                y = area.Top;
                pageHasLines = false;
            }
            const bool lastLine = index >= pieces.size() || broken;
            double shift = 0, gap = 0;
            // room is measured to the last ink, so trailing blanks take no space: with 30 pixels
            // of room and four pieces, justifying adds 30 / 3 = 10 before each piece after the
            // first.
            const double room = lineRight - inkRight;
            switch (paragraph.Alignment) {
            case TRichTextAlignment::Left: break;
            case TRichTextAlignment::Center: shift = room / 2; break;
            case TRichTextAlignment::Right: shift = room; break;
            case TRichTextAlignment::Justify:
                if (!lastLine && line.size() > 1)
                    gap = room / static_cast<double>(line.size() - 1);
                break;
            }
            if (IsTextAllowed()) {
                // Neighbouring pieces in one font become one text item.
                for (std::size_t k = 0; k < line.size();) {
                    const Piece &start = pieces[line[k].piece];
                    WideString text = start.Text;
                    std::size_t m = k + 1;
                    // Pieces are merged only when the line is not justified, share one run and
                    // touch; a tab breaks the contact, so text after a tab starts a new item.
                    while (gap == 0 && m < line.size() && pieces[line[m].piece].Font == start.Font &&
                           std::abs(line[m].x - (line[m - 1].x + pieces[line[m - 1].piece].Width)) < 0.01)
                        text += pieces[line[m++].piece].Text;
                    // Trailing blanks are trimmed and items of blanks alone are not added.
                    while (!text.empty() && IsBlank(text.back()))
                        text.pop_back();
                    if (!text.empty()) {
                        // A 15-pixel piece on a 20-pixel line moves down 0.8 * 5 = 4 pixels, so
                        // smaller text sits on the same base line.
                        auto item = PointTextItem(line[k].x + shift + gap * static_cast<double>(k),
                                                  y + ascentShare * (height - start.Height), text);
                        item->Font.Assign(*start.Font);
                        item->RotationAngle = 0;
                        item->Alignment = TdeHAlignment::haLeft;
                        FNoSorting = false;
                        AddItem(std::move(item));
                    }
                    k = m;
                }
            }
            y += height;
            pageHasLines = true;
            firstLine = false;
        } while (index < pieces.size());
    }
}

void TdeCustomDocumentEngine::ExportRichText(const std::string &FilePath, double ALeft, double ATop, double ARight,
                                             double ABottom, int StartPos, int EndPos, TColor BackgroundColor)
{
    TRichEdit richEdit;
    // Text that names no font takes the engine's current font; a file that cannot be read raises
    // ERichTextError before anything is drawn.
    richEdit.DefaultFont = FFont;
    richEdit.LoadFromFile(FilePath);
    DrawRichText(richEdit, ALeft, ATop, ARight, ABottom, StartPos, EndPos, BackgroundColor);
}

void TdeCustomDocumentEngine::ExportRichText(TStream &FileStream, double ALeft, double ATop, double ARight,
                                             double ABottom, int StartPos, int EndPos, TColor BackgroundColor)
{
    TRichEdit richEdit;
    // The stream is read from position 0, whatever its current position.
    richEdit.DefaultFont = FFont;
    richEdit.LoadFromStream(FileStream);
    DrawRichText(richEdit, ALeft, ATop, ARight, ABottom, StartPos, EndPos, BackgroundColor);
}

} // namespace tessaran
