// Bands, the band rectangle, caller-unit conversion and the page border of
// the document engine.
#include "docexport/Doc_Pictures.h"
#include "docexport/Document_Engine.h"

#include <algorithm>

namespace tessaran {

// Ignored until the document has started or when no band is given. Setting the band type first
// recomputes FBandRect for the new band, and SelectLists then sends later items into that band's
// own item lists.
void TdeCustomDocumentEngine::BeginBand(TdeBandItem *band, TdeBandType type)
{
    if (!FIsDocumentStarted || !band)
        return;
    SetBandType(type);
    SelectLists(*band);
}

// Bands do not nest: any End returns to the page content, storing the write
// position into the band it names.
void TdeCustomDocumentEngine::EndBand(TdeBandItem *band)
{
    if (!FIsDocumentStarted || !band)
        return;
    band->OffsetY = FCurrentOffsetY;
    SetBandType(TdeBandType::btContent);
    // With no current page the lists stay selected on the band that just ended, though the band
    // type is already back to content.
    if (TdePageItem *page = CurrentPageItem())
        SelectLists(*page);
}

// Empties both of the band's item lists and zeroes its stored offset. It leaves the band type, the
// band rectangle and the selected lists as they are, so clearing the band being written does not
// end it.
void TdeCustomDocumentEngine::ClearBand(TdeBandItem *band)
{
    if (!FIsDocumentStarted || !band)
        return;
    band->DocumentItems.clear();
    band->TextItems.clear();
    band->OffsetY = 0;
}

void TdeCustomDocumentEngine::BeginHeader() { BeginBand(FHeaderItem.get(), TdeBandType::btHeader); }
void TdeCustomDocumentEngine::EndHeader() { EndBand(FHeaderItem.get()); }
void TdeCustomDocumentEngine::ClearHeader() { ClearBand(FHeaderItem.get()); }
void TdeCustomDocumentEngine::BeginFooter() { BeginBand(FFooterItem.get(), TdeBandType::btFooter); }
void TdeCustomDocumentEngine::EndFooter() { EndBand(FFooterItem.get()); }
void TdeCustomDocumentEngine::ClearFooter() { ClearBand(FFooterItem.get()); }
void TdeCustomDocumentEngine::BeginWaterMark() { BeginBand(FWatermarkItem.get(), TdeBandType::btWatermark); }
void TdeCustomDocumentEngine::EndWaterMark() { EndBand(FWatermarkItem.get()); }
void TdeCustomDocumentEngine::ClearWaterMark() { ClearBand(FWatermarkItem.get()); }
void TdeCustomDocumentEngine::BeginStamp() { BeginBand(FStampItem.get(), TdeBandType::btStamp); }
void TdeCustomDocumentEngine::EndStamp() { EndBand(FStampItem.get()); }
void TdeCustomDocumentEngine::ClearStamp() { ClearBand(FStampItem.get()); }

// The rectangle is rebuilt at once, so coordinates given after a band switch are placed against
// the new band.
void TdeCustomDocumentEngine::SetBandType(TdeBandType band)
{
    FBandType = band;
    UpdateBandRect();
}

// FBandRect keeps its old value until a document is started and a current page exists. Right and
// Bottom hold edge coordinates, not sizes.
void TdeCustomDocumentEngine::UpdateBandRect()
{
    if (!FIsDocumentStarted)
        return;
    const TdePageItem *page = CurrentPageItem();
    if (!page)
        return;
    const TdePageSettings &s = page->Settings(); // native values
    const double width = s.NativeWidth(), height = s.NativeHeight();
    const double left = s.NativeLeftMargin(), right = s.NativeRightMargin();
    const double top = s.NativeTopMargin(), bottom = s.NativeBottomMargin();
    const double header = s.NativeHeaderHeight(), footer = s.NativeFooterHeight();
    // rpPage spans the whole sheet and rpMargin spans the area inside all four margins. Only
    // rpBand goes on to split the height by band type.
    switch (FReferencePoint) {
    case TdeReferencePoint::rpPage: FBandRect = TdeRect{0, 0, width, height}; return;
    case TdeReferencePoint::rpMargin: FBandRect = TdeRect{left, top, width - right, height - bottom}; return;
    case TdeReferencePoint::rpBand: break;
    }
    // In native units, as the points judged against it are: the input
    // resolution says only what a caller's pixel is.
    double bandTop = top, bandBottom = height - bottom;
    // With height 1000, top and bottom margins of 50, a header of 100 and a footer of 80, content
    // runs from 150 to 870, the header from 50 to 150 and the footer from 870 to 950. Watermark
    // and stamp keep the full 50 to 950.
    switch (FBandType) {
    case TdeBandType::btContent:
        bandTop = top + header;
        bandBottom = height - footer - bottom;
        break;
    case TdeBandType::btHeader:
        bandTop = top;
        bandBottom = top + header;
        break;
    case TdeBandType::btFooter:
        bandTop = height - footer - bottom;
        bandBottom = height - bottom;
        break;
    case TdeBandType::btWatermark:
    case TdeBandType::btStamp: break;
    }
    FBandRect = TdeRect{left, bandTop, width - right, bandBottom};
}

double TdeCustomDocumentEngine::UnitToNativeX(double X) const
{
    // The conversion factor is always applied. Only when it is exactly 1 is the input read as
    // caller pixels and rescaled by ScreenPixelsPerInch / FInputXRes, so with FInputXRes twice
    // ScreenPixelsPerInch, 200 becomes 100.
    double result = X * FNativeConversionFactor;
    if (FNativeConversionFactor == 1)
        result *= static_cast<double>(ScreenPixelsPerInch) / FInputXRes;
    return result;
}

double TdeCustomDocumentEngine::UnitToNativeY(double Y) const
{
    double result = Y * FNativeConversionFactor;
    if (FNativeConversionFactor == 1)
        result *= static_cast<double>(ScreenPixelsPerInch) / FInputYRes;
    return result;
}

TdeRect TdeCustomDocumentEngine::UnitToNativeRect(const TdeRect &rect) const
{
    return TdeRect{UnitToNativeX(rect.Left), UnitToNativeY(rect.Top), UnitToNativeX(rect.Right),
                   UnitToNativeY(rect.Bottom)};
}

// Applies only the inverse resolution ratio, not FNativeConversionFactor, and rounds each edge to
// a whole recording pixel.
TRect TdeCustomDocumentEngine::NativeToRecordingRect(const TdeRect &rect) const
{
    const double rx = static_cast<double>(FInputXRes) / ScreenPixelsPerInch;
    const double ry = static_cast<double>(FInputYRes) / ScreenPixelsPerInch;
    return TRect{RoundToInt(rect.Left * rx), RoundToInt(rect.Top * ry), RoundToInt(rect.Right * rx),
                 RoundToInt(rect.Bottom * ry)};
}

void TdeCustomDocumentEngine::PointsToNative(TdePoints &points, int count) const
{
    // Converts in place at most count points, capped at the vector's size. A zero or negative
    // count leaves every point unchanged.
    const int n = std::min(count, static_cast<int>(points.size()));
    for (int i = 0; i < n; ++i) {
        TdePoint &p = points[static_cast<std::size_t>(i)];
        // Caller coordinates are relative to the band's top-left corner, so the rectangle must
        // already match the current band.
        p.X = UnitToNativeX(p.X) + FBandRect.Left;
        p.Y = UnitToNativeY(p.Y) + FBandRect.Top;
    }
}

bool TdeCustomDocumentEngine::IsInsideBand(double X, double Y) const
{
    // Half-open test: points on the left or top edge are inside, while points on the right or
    // bottom edge are outside.
    return FBandRect.Left <= X && X < FBandRect.Right && FBandRect.Top <= Y && Y < FBandRect.Bottom;
}

// Follows the page margins whatever the reference point; makes no item.
void TdeCustomDocumentEngine::DrawPageBorder()
{
    const TdePageItem *page = CurrentPageItem();
    const TdeBorder &border = *FPageBorder;
    // Nothing is drawn without a current page or when no side is enabled.
    if (!page || !(border.DrawLeft || border.DrawRight || border.DrawTop || border.DrawBottom))
        return;
    TdePen pen;
    pen.Width = border.Width;
    pen.Color = border.Color;
    pen.Style = border.Style;
    const TdePageSettings &s = page->Settings();
    const double left = s.NativeLeftMargin(), top = s.NativeTopMargin();
    const double right = s.NativeWidth() - s.NativeRightMargin();
    const double bottom = s.NativeHeight() - s.NativeBottomMargin();
    // Each enabled side is a separate line between corners of the margin rectangle, so any mix of
    // sides can be drawn.
    if (border.DrawLeft)
        DrawLineShape(pen, left, top, left, bottom);
    if (border.DrawRight)
        DrawLineShape(pen, right, top, right, bottom);
    if (border.DrawTop)
        DrawLineShape(pen, left, top, right, top);
    if (border.DrawBottom)
        DrawLineShape(pen, left, bottom, right, bottom);
}

} // namespace tessaran
