// The interpreter's text records: each becomes one text item with its
// font, colours, top-left position, rotation, optional clip rectangle and
// the recorded advances of its characters, plus an optional background
// rectangle before it.

#include "docexport/Doc_Pictures.h"
#include "docexport/Doc_Utils.h"
#include "docexport/Font_Charsets.h"
#include "docexport/Metafile_Processor.h"

#include "platform/Codepage1252.h"
#include "platform/Pascal.h"

#include <cmath>

namespace tessaran {

namespace {

// Bits of the record's options word: ETO_OPAQUE asks for the background rectangle, ETO_CLIPPED for
// the clip rectangle and ETO_RTLREADING for right-to-left reading of this one text.
constexpr std::uint32_t ETO_OPAQUE = 2;
constexpr std::uint32_t ETO_CLIPPED = 4;
constexpr std::uint32_t ETO_RTLREADING = 0x80;

} // namespace

// Answers true only when the face reports exactly one charset and that charset is 2; a face with
// several charsets, 2 among them, counts as ordinary.
bool TdeMetafileProcessor::IsSymbolOnlyFont(const std::string &name)
{
    // A face that is not installed offers nothing and counts as ordinary.
    std::vector<int> charsets;
    GetFontCharsets(name, charsets);
    return charsets.size() == 1 && charsets[0] == 2;
}

// Reads the reference point, character count, string offset, options, rectangle and advance offset
// at fixed offsets in the record; wide means two bytes per character, otherwise one. Nothing is
// made when text processing is off or the string would run past the record.
void TdeMetafileProcessor::ExtTextOut(const TEmfRecord &r, bool wide)
{
    if (!FProcessText)
        return;
    using A = TdeEMFAlignments;
    const TPoint reference = r.PointL(36);
    const std::uint32_t chars = r.U32(44), offString = r.U32(48), options = r.U32(52);
    const TRect rcl = r.RectL(56);
    const std::uint32_t offDx = r.U32(72);
    // Every part of the record is read before any item is made.
    if (chars > r.Size() || !r.Has(offString, std::size_t(chars) * (wide ? 2 : 1)))
        return;
    // The advance offset is rounded down to a multiple of 4 (74 gives 72), and advances that would
    // run past the record leave hasAdvances false, so every advance stays 0.
    const std::size_t dxAt = offDx / 4 * 4;
    const bool hasAdvances = chars > 0 && r.Has(dxAt, std::size_t(chars) * 4);

    // The rectangle {0,0,-1,-1} counts as no rectangle, so it draws no background even with
    // ETO_OPAQUE; shape processing must be on as well.
    if ((options & ETO_OPAQUE) && !(rcl == TRect{0, 0, -1, -1}) && FProcessShape) {
        const TdePoint P0 = TransformPoint(rcl.Left, rcl.Top), P1 = TransformPoint(rcl.Right, rcl.Bottom);
        std::unique_ptr<TdeShapeItem> item;
        // A transformed rectangle with both width and height becomes a filled rectangle without
        // outline; one that has collapsed in x or y becomes a line in the brush colour, since a
        // rectangle of zero area would show nothing.
        if (P0.X != P1.X && P0.Y != P1.Y) {
            item = NewShapeItem(TdeShapeType::stRectangle);
            // A clear brush keeps its own colour and stays clear; any other style fills with the
            // background colour in that style.
            if (FCurrentBrush.Style == TBrushStyle::bsClear)
                item->SetBrush(TdeBrush{FCurrentBrush.Color, TBrushStyle::bsClear});
            else
                item->SetBrush(TdeBrush{FBKColor, FCurrentBrush.Style});
            item->Pen.Style = TPenStyle::psClear;
        } else {
            item = NewShapeItem(TdeShapeType::stLine);
            item->Pen.Color = FCurrentBrush.Color;
        }
        item->SetPoints({Offset(P0), Offset(P1)});
        Append(std::move(item));
    }
    // This test comes after the shape, so a record with no characters can still draw its
    // background.
    if (chars == 0)
        return;

    std::u16string text;
    bool isWide = false;
    if (wide) {
        for (std::uint32_t i = 0; i < chars; ++i) {
            const std::uint16_t u = r.U16(offString + std::size_t(i) * 2);
            // With FSymbolCharsetFontIdx equal to 1, each code unit is kept except 0x2019, which
            // becomes 0x27; in any other case only the low byte is kept, so 0x0141 becomes 0x41.
            // Zero units are dropped.
            const std::uint16_t c = FSymbolCharsetFontIdx == 1 ? (u == 0x2019 ? 0x27 : u) : (u & 0xFF);
            if (c == 0)
                continue;
            text.push_back(static_cast<char16_t>(c));
            // isWide can be set only in the first mode, when a kept unit lies above 255.
            if (FSymbolCharsetFontIdx == 1 && c > 255)
                isWide = true;
        }
    } else {
        std::string bytes;
        // Narrow text drops zero bytes, reads the rest as code page 1252 and carries it through
        // UTF-8 into UTF-16.
        for (std::uint32_t i = 0; i < chars; ++i)
            if (const std::uint8_t b = r.U8(offString + i))
                bytes.push_back(static_cast<char>(b));
        text = Utf8ToUtf16(Cp1252ToUtf8(bytes));
    }

    auto item = std::make_unique<TdeTextItem>();
    item->IsFromMetafile = true;
    item->IsWideString = isWide;
    // There is one advance slot for each recorded character, including dropped zeros, so the array
    // can be longer than the text.
    item->CharSpaceArray.assign(chars, 0.0);
    double total = 0;
    if (hasAdvances)
        for (std::uint32_t i = 0; i < chars; ++i) {
            // Each advance is scaled by eM11 and, under a multiplied map mode, by FMapMXmul;
            // advance 10 with eM11 1.5 and FMapMXmul 2 gives 30. total is the sum, which later
            // shifts right and centred text.
            double advance = r.I32(dxAt + std::size_t(i) * 4) * double(FXForm.eM11);
            if (IsMapMultiplied())
                advance *= FMapMXmul;
            item->CharSpaceArray[i] = advance;
            total += advance;
        }

    // The current position is used only when the alignment updates it and characters are being
    // combined into sentences; otherwise the record's reference point is used.
    const bool atCurrent = FTextAlignment.Contains(A::TA_UPDATECP) && FCombineCharsToSentence;
    TdePoint position;
    if (atCurrent) {
        const TdePoint p = TransformPoint(FCurrentPathPoint);
        // FUpdatePathX holds the width already written from the current point, so consecutive
        // records continue along one line.
        position = TdePoint{p.X + FUpdatePathX, p.Y};
    } else {
        position = TransformPoint(reference);
    }
    position = Offset(position);

    // The clip rectangle is shifted by FStartX and FStartY, while the text position was shifted
    // through Offset.
    if (options & ETO_CLIPPED) {
        const TdeRect clip = TransformRect(rcl);
        item->SetIsClipRect(true);
        item->SetClipRect(TdeRect{clip.Left + FStartX, clip.Top + FStartY, clip.Right + FStartX, clip.Bottom + FStartY});
    }

    // Only the TFont part of the current font is copied. Escapement is cleared, and the rotation,
    // kept in tenths of a degree, is rounded to whole degrees, so 450 gives 45.
    static_cast<TFont &>(item->Font) = FCurrentFont;
    item->Font.Escapement = 0;
    item->RotationAngle = static_cast<int>(RoundSafe(FCurrentFont.FRotateFont / 10.0L));

    // The measured width of the text moves FUpdatePathX right, or left for right-aligned text,
    // ready for the next record.
    if (atCurrent) {
        const double w = GetTextSize(text, item->Font).cx;
        FUpdatePathX += FTextAlignment.Contains(A::TA_RIGHT) ? -w : w;
    }
    // Right-to-left reading is set for all texts by the alignment, or for
    // one text by its own record.
    if (FTextAlignment.Contains(A::TA_RTLREADING) || (options & ETO_RTLREADING))
        item->BiDiMode = TBiDiMode::bdRightToLeft;
    // Moves the point that the alignment names to the text's top-left corner before it is stored.
    AdjustTextPosition(text, item->Font, position, item->RotationAngle, total);
    item->X = position.X;
    item->Y = position.Y;
    item->Font.Color = FTextColor;
    item->Brush.Color = FBKColor;
    // Background mode 1 leaves the background clear; any other mode fills it with FBKColor.
    item->Brush.Style = FBKMode == 1 ? TBrushStyle::bsClear : TBrushStyle::bsSolid;
    item->Lines.Add(text);
    FJustProcessedTextItem = 3;
    TextList().push_back(std::move(item));
}

// Moves position from the point that the alignment names to the text's top-left corner, on axes
// turned by angle degrees. h is the font's em height, converted from points through PixelsPerInch
// and scaled by RY; bottom alignment uses the measured text height instead.
void TdeMetafileProcessor::AdjustTextPosition(const std::u16string &text, const TFont &font, TdePoint &position,
                                              int angle, double totalAdvance) const
{
    using A = TdeEMFAlignments;
    const double theta = angle * M_PI / 180.0;
    const double h = font.Size * double(font.PixelsPerInch) / 72.0 * RY();
    const auto textHeight = [&] { return GetTextSize(text, font).cy * RY(); };
    const double s = std::sin(theta), c = std::cos(theta);
    // turned moves the position back by a vector of length d, whose direction is the text angle
    // less the angle of (along, down), so the offset turns together with the text.
    const auto turned = [&](double along, double down) {
        // A reference that lies `along` to the right and `down` below the
        // text's top-left corner, on the text's own axes.
        const double a = std::atan2(down, along), d = std::hypot(down, along), t = theta - a;
        position.Y += d * std::sin(t);
        position.X -= d * std::cos(t);
    };
    const TdeEMFAlignment &al = FTextAlignment;
    // Left-aligned text moves only across the line. At angle 0, sin is 0 and cos is 1, so a
    // baseline reference moves up by h, a bottom reference by the text height, and a top reference
    // not at all.
    if (al.Contains(A::TA_LEFT)) {
        if (al.Contains(A::TA_BASELINE)) {
            position.Y -= h * c;
            position.X -= h * s;
        } else if (al.Contains(A::TA_BOTTOM)) {
            const double l = textHeight();
            position.Y -= l * c;
            position.X -= l * s;
        }
        return;
    }
    // The total advance divides in the reference's angle: with none, the
    // reference lies on the text's left edge.
    const double o = al.Contains(A::TA_CENTER) ? totalAdvance / 2 : totalAdvance;
    // Only centre and right alignment go on from here; any other alignment keeps the position.
    if (!al.Contains(A::TA_CENTER) && !al.Contains(A::TA_RIGHT))
        return;
    // At the top the shift runs along the line only. At angle 0, with centre alignment and a total
    // advance of 100, o is 50 and X moves left by 50.
    if (al.Contains(A::TA_TOP)) {
        position.Y += o * s;
        position.X -= o * c;
    } else if (al.Contains(A::TA_BASELINE)) {
        // A baseline or bottom reference also lies below the top, by h or by the text height, so
        // both offsets go through turned. At angle 0 this gives X minus o and Y minus h.
        turned(o, h);
    } else if (al.Contains(A::TA_BOTTOM)) {
        turned(o, textHeight());
    }
}

} // namespace tessaran
