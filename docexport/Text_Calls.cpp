// The engine's text calls: point texts, clipped texts, text boxes and
// texts with simple markup, and the base hook of text boxes.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "docexport/Document_Engine.h"
#include "docexport/Text_Utils.h"

namespace tessaran {

namespace {

// Compares case-insensitively only for ASCII letters, by lifting a to z onto A to Z (minus 32);
// every other character must match exactly, and strings of different lengths never match. So "<b>"
// matches "<B>", but "é" does not match "É".
bool EqualsIgnoringCase(const WideString &a, const char16_t *b)
{
    const WideString other(b);
    if (a.size() != other.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = other[i];
        if (x >= u'a' && x <= u'z')
            x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z')
            y = static_cast<char16_t>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// All three must hold: the document has started, the output has the text capability, and text is
// among the items chosen for rendering.
bool TdeCustomDocumentEngine::IsTextAllowed() const
{
    return FIsDocumentStarted && FCapabilities.Contains(TdeCapabilityKind::ckText) &&
           FItemsToRender.Contains(TdeItemsToRenderKind::irText);
}

// Copies the engine's current font, brush, rotation, alignment and effects into a one-line item at
// a native point. Callers add anything else, such as the bidi mode or a clip rect.
std::unique_ptr<TdeTextItem> TdeCustomDocumentEngine::PointTextItem(double x, double y, const WideString &text) const
{
    auto item = std::make_unique<TdeTextItem>();
    item->X = x;
    item->Y = y;
    item->Lines.Add(text);
    item->Font = FFont;
    item->Brush = FBrush;
    item->RotationAngle = FTextRotationAngle;
    item->Alignment = FTextAlignment;
    item->TextEffects = FTextEffects;
    return item;
}

// The y range is half-open, [Top, Bottom). The x edges depend on which way the line runs from its
// point. For example, at 180° with left alignment, forward is -1, so only runsLeft holds: x must
// be greater than Left but may equal Right.
bool TdeCustomDocumentEngine::IsTextPointInsideBand(double x, double y, bool rightToLeft) const
{
    if (!(FBandRect.Top <= y && y < FBandRect.Bottom))
        return false;
    // Which way along the page the line runs from its start: +1 right,
    // -1 left, 0 straight up or down.
    const int angle = (FTextRotationAngle % 360 + 360) % 360;
    // A negative angle is first folded into 0..359, so -90 becomes 270. Both vertical angles give
    // 0.
    const int forward = angle == 90 || angle == 270 ? 0 : (angle < 90 || angle > 270 ? 1 : -1);
    // A right-to-left line starts at its point in reading order and so lies
    // before it along the line, unless it is centred on it.
    const bool centred = FTextAlignment == TdeHAlignment::haCenter;
    const bool before = rightToLeft || FTextAlignment == TdeHAlignment::haRight || centred;
    // A centred line lies on both sides of its point. With a nonzero forward, runsLeft and
    // runsRight both hold, and x may sit on either edge. A vertical line keeps Left <= x < Right.
    const bool after = rightToLeft ? centred : FTextAlignment != TdeHAlignment::haRight;
    const bool runsLeft = (after && forward < 0) || (before && forward > 0);
    const bool runsRight = (after && forward > 0) || (before && forward < 0);
    // A text that ends at its point may end on the right edge, as one that
    // starts there may start on the left edge.
    const bool leftOk = runsLeft && !runsRight ? FBandRect.Left < x : FBandRect.Left <= x;
    const bool rightOk = runsLeft ? x <= FBandRect.Right : x < FBandRect.Right;
    return leftOk && rightOk;
}

// Clips the stretch to the band with the Liang–Barsky method, and requires an overlap of positive
// length. For a band from 0 to 100, the stretch x 90→110 gets to = 0.5 and meets it. The stretch
// 100→120 gets to = 0, so from < to fails: touching the edge is not enough.
bool TdeCustomDocumentEngine::RunMeetsBand(double x0, double y0, double x1, double y1) const
{
    const double dx = x1 - x0, dy = y1 - y0;
    if (dx == 0 && dy == 0)
        return IsInsideBand(x0, y0);
    // The part of the stretch inside the band, as fractions of it: touching
    // an edge with one end is not enough.
    double from = 0, to = 1;
    const auto within = [&](double p, double q) { // p * t <= q
        // A stretch parallel to this edge never crosses it: it is inside only if its start is on
        // the inner side.
        if (p == 0)
            return q >= 0;
        if (p < 0)
            from = std::max(from, q / p);
        else
            to = std::min(to, q / p);
        return true;
    };
    return within(-dx, x0 - FBandRect.Left) && within(dx, FBandRect.Right - x0) && within(-dy, y0 - FBandRect.Top) &&
           within(dy, FBandRect.Bottom - y0) && from < to;
}

// Each side is drawn only when its flag is set; neighbouring sides share their corner points.
void TdeCustomDocumentEngine::DrawFrameLines(const TdePen &pen, const TdeFrame &frame, double left, double top,
                                             double right, double bottom)
{
    if (frame.IsLeft)
        DrawLineShape(pen, left, top, left, bottom);
    if (frame.IsTop)
        DrawLineShape(pen, left, top, right, top);
    if (frame.IsRight)
        DrawLineShape(pen, right, top, right, bottom);
    if (frame.IsBottom)
        DrawLineShape(pen, left, bottom, right, bottom);
}

void TdeCustomDocumentEngine::TextOut(double X, double Y, const WideString &Text)
{
    // The caller's X and Y become native units relative to the band's top-left corner.
    const double x = UnitToNativeX(X) + FBandRect.Left;
    const double y = UnitToNativeY(Y) + FBandRect.Top;
    // For right-to-left text, the band test takes the line as lying before its point.
    if (!IsTextAllowed() || !IsTextPointInsideBand(x, y, FBiDiMode == TBiDiMode::bdRightToLeft))
        return;
    auto item = PointTextItem(x, y, Text);
    item->BiDiMode = FBiDiMode;
    FNoSorting = false;
    AddItem(std::move(item));
}

// Each character is drawn through TextOut, so each one is judged against the band on its own.
// Every step uses the height of the whole text. With TopDown at 0°, each character goes h lower;
// at 90°, it goes h to the right.
void TdeCustomDocumentEngine::TextOutV(double X, double Y, const WideString &Text, bool TopDown)
{
    const double angle = FTextRotationAngle * std::numbers::pi / 180;
    const double h = TextHeight(Text);
    const double sign = TopDown ? 1 : -1;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        TextOut(X, Y, Text.substr(i, 1));
        Y += sign * std::cos(angle) * h;
        X += sign * std::sin(angle) * h;
    }
}

void TdeCustomDocumentEngine::TextRect(const TdeRect &Rect, double X, double Y, const WideString &Text)
{
    const double x = UnitToNativeX(X) + FBandRect.Left;
    const double y = UnitToNativeY(Y) + FBandRect.Top;
    // Placed like TextOut, with a clip rect added, but the band test here gets no right-to-left
    // flag.
    if (!IsTextAllowed() || !IsTextPointInsideBand(x, y))
        return;
    auto item = PointTextItem(x, y, Text);
    item->SetIsClipRect(true);
    item->SetClipRect(UnitToNativeRect(Rect));
    FNoSorting = false;
    AddItem(std::move(item));
}

void TdeCustomDocumentEngine::TextBox(const TdeRect &Rect, const WideString &Text, TdeHAlignment HAlignment,
                                      TdeVAlignment VAlignment)
{
    if (!IsTextAllowed())
        return;
    // The box is shifted by the band's origin. Only its top-left corner must lie inside the band.
    TdeRect r = UnitToNativeRect(Rect);
    r.Left += FBandRect.Left;
    r.Right += FBandRect.Left;
    r.Top += FBandRect.Top;
    r.Bottom += FBandRect.Top;
    if (!IsInsideBand(r.Left, r.Top))
        return;
    // The box is cut at the band's right and bottom edges. For a band ending at 500, a box from
    // 400 to 600 gets a width of 100.
    r.Right = std::min(r.Right, FBandRect.Right);
    r.Bottom = std::min(r.Bottom, FBandRect.Bottom);
    auto item = std::make_unique<TdeTextBoxItem>();
    item->X = r.Left;
    item->Y = r.Top;
    item->BoxWidth = r.Right - r.Left;
    item->Boxheight = r.Bottom - r.Top;
    item->Font = FFont;
    item->Brush = FBrush;
    item->Pen = FPen;
    item->Frame.Assign(*FFrame);
    item->HAlign = HAlignment;
    item->VAlign = VAlignment;
    item->RotationAngle = FTextRotationAngle;
    item->TextEffects = FTextEffects;
    // The lines are wrapped to the box width less the frame's left and right inner margins, with
    // the same width for the first line. Templates are expanded without page numbers.
    const TdeRect &margin = FFrame->NativeInternalMargin();
    const double width = item->BoxWidth - margin.Left - margin.Right;
    SplitWideTextToWidth(ExpandTemplates(Text, false), item->Lines, item->Font, false, width, width);
    FNoSorting = false;
    AddItem(std::move(item));
}

// Draws one line whose runs change style at <B>, <I>, <U> and <S> and their closing tags. At the
// end, only the styles a tag switched on and no closing tag switched off are removed from the
// font.
void TdeCustomDocumentEngine::HTMLTextOut(double X, double Y, const WideString &HTMLText)
{
    TFontStyles switchedOn;
    // The font's style comes back on every path, also when a call below raises.
    struct Restore {
        TdeCustomDocumentEngine &engine;
        TFontStyles &switchedOn;
        ~Restore()
        {
            for (TFontStyle style : {TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsUnderline,
                                     TFontStyle::fsStrikeOut})
                if (switchedOn.Contains(style))
                    engine.FFont.Style.Exclude(style);
        }
    } restore{*this, switchedOn};

    // Converted in the caller's unit: only a pixel is one of the input
    // resolution's.
    const double x = UnitToNativeX(X) + FBandRect.Left;
    const double y = UnitToNativeY(Y) + FBandRect.Top;

    // The runs are gathered first: the line is aligned as a whole, and each
    // run is then judged at the place where it is drawn.
    struct Run {
        std::unique_ptr<TdeTextItem> item;
        double width;
    };
    std::vector<Run> runs;
    // The next run starts where this one ends as drawn.
    const auto drawnWidth = [this](const WideString &text) { return double(GetTextExtent(text, FFont).cx); };
    WideString run;
    // A run takes the font style current at its end, because PointTextItem copies FFont. That is
    // why the pending text is emitted before a tag is applied. Its position is moved later.
    auto emit = [&] {
        if (!run.empty() && IsTextAllowed())
            runs.push_back({PointTextItem(x, y, run), drawnWidth(run)});
        run.clear();
    };
    // The whole tag, brackets included, is compared. A tag that is not in either list is removed
    // with no effect.
    auto applyTag = [&](const WideString &tag) {
        static const std::pair<const char16_t *, TFontStyle> opening[] = {
            {u"<B>", TFontStyle::fsBold}, {u"<I>", TFontStyle::fsItalic},
            {u"<U>", TFontStyle::fsUnderline}, {u"<S>", TFontStyle::fsStrikeOut}};
        static const std::pair<const char16_t *, TFontStyle> closing[] = {
            {u"</B>", TFontStyle::fsBold}, {u"</I>", TFontStyle::fsItalic},
            {u"</U>", TFontStyle::fsUnderline}, {u"</S>", TFontStyle::fsStrikeOut}};
        for (const auto &[name, style] : opening)
            if (EqualsIgnoringCase(tag, name)) {
                FFont.Style.Include(style);
                switchedOn.Include(style);
            }
        for (const auto &[name, style] : closing)
            if (EqualsIgnoringCase(tag, name)) {
                FFont.Style.Exclude(style);
                switchedOn.Exclude(style);
            }
    };

    const std::size_t n = HTMLText.size();
    // "//" gives one literal slash. A single "/" is dropped and makes the next "<" or ">" literal.
    // An unescaped ">" outside a tag is dropped. So "a/<b/>" shows "a<b>".
    bool afterSingleSlash = false;
    std::size_t i = 0;
    while (i < n) {
        const char16_t c = HTMLText[i];
        if (c == u'/') {
            if (i + 1 < n && HTMLText[i + 1] == u'/') {
                run += u'/';
                afterSingleSlash = false;
                i += 2;
            } else {
                afterSingleSlash = true;
                ++i;
            }
            continue;
        }
        // The tag ends at the first ">". If a space comes first, or no ">" follows, only the "<"
        // is dropped, so "<B x>" shows "B x".
        if (c == u'<' && !afterSingleSlash) {
            emit();
            std::size_t j = i + 1;
            while (j < n && HTMLText[j] != u'>' && HTMLText[j] != u' ')
                ++j;
            if (j < n && HTMLText[j] == u'>') {
                applyTag(HTMLText.substr(i, j - i + 1));
                i = j + 1;
            } else {
                ++i;
            }
            afterSingleSlash = false;
            continue;
        }
        if (c == u'<' || c == u'>') {
            if (afterSingleSlash)
                run += c;
        } else {
            run += c;
        }
        afterSingleSlash = false;
        ++i;
    }
    emit();
    // The line's point is judged once, after all runs are gathered.
    if (runs.empty() || !IsTextPointInsideBand(x, y))
        return;
    // The runs follow one another along the line, turned with the text.
    double length = 0;
    for (const Run &r : runs)
        length += r.width;
    const bool aligned = FTextAlignment == TdeHAlignment::haRight || FTextAlignment == TdeHAlignment::haCenter;
    // Right alignment starts the line its whole length before the point, and centring starts it
    // half that. For runs of widths 30 and 50 centred, the first run spans -40..-10 and the second
    // spans -10..40.
    double along = FTextAlignment == TdeHAlignment::haRight ? -length
                   : FTextAlignment == TdeHAlignment::haCenter ? -length / 2
                                                                : 0;
    const double angle = FTextRotationAngle * std::numbers::pi / 180;
    // The y step is the negated sine, since y grows toward the band's Bottom: at 90°, the runs go
    // up the page.
    double dx = std::cos(angle), dy = -std::sin(angle);
    // Exact along the axes: an upright line stays on its point's x.
    if (FTextRotationAngle % 90 == 0) {
        dx = std::round(dx);
        dy = std::round(dy);
    }
    // The position advances before the test, so a run skipped outside the band leaves its gap and
    // the later runs keep their places.
    for (Run &r : runs) {
        const double x0 = x + along * dx, y0 = y + along * dy;
        along += r.width;
        if (!RunMeetsBand(x0, y0, x + along * dx, y + along * dy))
            continue;
        r.item->X = x0;
        r.item->Y = y0;
        // Placed from its left end: the line is aligned already.
        if (aligned)
            r.item->Alignment = TdeHAlignment::haLeft;
        FNoSorting = false;
        AddItem(std::move(r.item));
    }
}

void TdeCustomDocumentEngine::RenderTextBoxItem(TdeTextBoxItem &item)
{
    // The box's edges on the page are derived from its origin, width and height.
    const double left = item.X, top = item.Y, right = item.X + item.BoxWidth, bottom = item.Y + item.Boxheight;
    DrawFrameLines(item.Pen, item.Frame, left, top, right, bottom);
    // The fill uses a clear pen, so the rectangle adds no outline of its own to the frame lines.
    TdePen clearPen = item.Pen;
    clearPen.Style = TPenStyle::psClear;
    DrawRectangleShape(clearPen, &item.Brush, left, top, right, bottom);
    // The item's brush is cleared after the fill, because RenderTextLines copies Item.Brush into
    // each line and would otherwise paint it again behind the text.
    item.Brush.Style = TBrushStyle::bsClear;
    // The lines are aligned inside the box less the frame's inner margins.
    RenderTextLines(item, item.HAlign, item.VAlign, item.BoxWidth, item.Boxheight, item.Frame.NativeInternalMargin());
}

} // namespace tessaran
