// The engine's image and metafile calls, its image resources and the two
// image operations the output engine uses. Each picture is held once per
// document; image items name it by index.

#include "docexport/Doc_Pictures.h"
#include "docexport/Document_Engine.h"
#include "platform/Jpeg_Image.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/Pascal.h"
#include "platform/Raster_Operations.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tessaran {

// Keeps each document's pictures as indexed image resources, turns calls into image items placed
// in the current band or a table cell, and decodes those items back into bitmaps for the output
// engine. The DrawImage overloads first pass ImageCallAllowed and convert unit coordinates to
// native ones. Metafile pictures then go to PlayMetafilePicture and ProcessMetafile. Other
// pictures go through RegisterImage, AddImageResource and AppendImageResource, and PlaceImageItem
// or the table overload sizes the item with PlacePicture. RegisterImage stores its AsResource flag
// in the preferences, which FindImageHash reads to decide whether identical bytes reuse an earlier
// index. The static MetafilePlayer hook is shared by every engine; without it, metafile pictures
// can be neither registered nor rasterised.
std::function<void(TBitmap &bitmap, const TRect &dest, const TMetafile &metafile)>
    TdeCustomDocumentEngine::MetafilePlayer;

namespace {

// The metafile of a picture in metafile format; false for data that is no
// whole metafile.
bool PictureMetafile(const TdePicture &picture, TMetafile &metafile)
{
    // Only the "emf" format counts, and an empty picture fails before any parsing.
    if (picture.Format != "emf" || picture.Empty())
        return false;
    try {
        // A parse failure is reported as EMetafileError and becomes false here instead of
        // propagating to the caller.
        metafile.SetBytes(picture.Data);
    } catch (const EMetafileError &) {
        return false;
    }
    // A zero or negative extent counts as no metafile, so callers never size a bitmap from it.
    return metafile.Width > 0 && metafile.Height > 0;
}

// A metafile stretched over the whole bitmap, on what the bitmap holds.
bool StretchMetafile(TBitmap &bitmap, const TMetafile &metafile)
{
    // With no player installed, or with an empty bitmap, nothing is drawn, the bitmap keeps its
    // pixels and false is returned.
    if (!TdeCustomDocumentEngine::MetafilePlayer || bitmap.Empty())
        return false;
    // The destination is the whole bitmap, so the metafile is scaled to the bitmap's size whatever
    // its own extent is.
    TdeCustomDocumentEngine::MetafilePlayer(bitmap, TRect{0, 0, bitmap.Width(), bitmap.Height()}, metafile);
    return true;
}

} // namespace

// Chooses the decoder by the Format string: "emf" is rendered through the player, "bmp" and "jpeg"
// are decoded, and any other format gives false.
bool DecodePicture(const TdePicture &picture, TBitmap &bitmap)
{
    if (picture.Empty())
        return false;
    if (picture.Format == "emf") {
        // Drawn at its own size on white.
        TMetafile metafile;
        if (!PictureMetafile(picture, metafile))
            return false;
        // The drawing surface gets the metafile's own extent.
        TBitmap drawn(metafile.Width, metafile.Height);
        drawn.Fill(clWhite);
        if (!StretchMetafile(drawn, metafile))
            return false;
        // The caller's bitmap is replaced only after drawing succeeds, so a failed metafile leaves
        // it untouched.
        bitmap = std::move(drawn);
        return true;
    }
    // Decoder errors of type EInvalidGraphic become false.
    try {
        if (picture.Format == "bmp")
            bitmap.LoadFromBytes(picture.Data);
        else if (picture.Format == "jpeg")
            bitmap = DecodeJpeg(picture.Data);
        else
            return false;
    } catch (const EInvalidGraphic &) {
        return false;
    }
    // A decode that succeeds but yields an empty bitmap still counts as failure.
    return !bitmap.Empty();
}

// Wraps a bitmap as a "bmp" picture with its pixel size, a form that RegisterImage accepts and
// DecodePicture reads back.
TdePicture BitmapPicture(const TBitmap &bitmap)
{
    TdePicture picture;
    picture.Format = "bmp";
    picture.Data = bitmap.SaveToBytes();
    picture.Width = bitmap.Width();
    picture.Height = bitmap.Height();
    return picture;
}

namespace {

// Every DrawImage and DrawJPEGDirect call checks this first. It needs a started document, the
// image capability, and images among the items to render.
bool ImageCallAllowed(const TdeCustomDocumentEngine &engine)
{
    return engine.IsDocumentStarted() && engine.Capabilities().Contains(TdeCapabilityKind::ckImage) &&
           engine.ItemsToRender().Contains(TdeItemsToRenderKind::irImage);
}

std::vector<std::uint8_t> WholeStream(TStream &stream)
{
    // The stream is rewound first, so earlier reads do not shorten the result.
    stream.Seek(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Size()));
    // An empty stream gives an empty vector with no read.
    if (!bytes.empty())
        stream.ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

// Tests the bytes by decoding them in full, so a check costs a whole decode. The optional sizes
// are written whenever the decoder does not throw.
bool IsJpeg(std::span<const std::uint8_t> bytes, int *width = nullptr, int *height = nullptr)
{
    try {
        const TBitmap decoded = DecodeJpeg(bytes);
        if (width)
            *width = decoded.Width();
        if (height)
            *height = decoded.Height();
        return !decoded.Empty();
    } catch (const EInvalidGraphic &) {
        return false;
    }
}

} // namespace

// ---- Resources ------------------------------------------------------------------

int TdeCustomDocumentEngine::FindImageHash(std::span<const std::uint8_t> bytes, TdeHashValue &hash)
{
    // Identical pictures are merged only when the engine has ckImageReusable and the preference is
    // on. Otherwise the result is -1, the digest stays unset, and each picture gets a new
    // resource.
    if (!FCapabilities.Contains(TdeCapabilityKind::ckImageReusable) || !Preferences().UseImagesAsResources())
        return -1;
    // The digest object is a member reused by every call, so it is reset before each use.
    FMD5ImageHash.Initilize();
    FMD5ImageHash.Update(bytes.data(), static_cast<std::uint32_t>(bytes.size()), true);
    hash.HashValue = FMD5ImageHash.Finalize();
    // A linear search over stored digests that skips empty slots. The first match wins, so
    // repeated bytes always return the earliest resource's index.
    for (std::size_t i = 0; i < FImageResourceHashList.size(); ++i)
        if (FImageResourceHashList[i] && FImageResourceHashList[i]->HashValue == hash.HashValue)
            return static_cast<int>(i);
    return -1;
}

int TdeCustomDocumentEngine::AppendImageResource(TdeImageResource resource, std::unique_ptr<TdeHashValue> hash)
{
    // One digest slot per resource, so that a digest's position is its
    // resource's index even where resources come without digests.
    FImageResourceHashList.resize(FImageResourceList.size());
    // Example: with three resources but one stored digest, the resize adds two empty slots, so
    // both the new resource and its digest land at index 3.
    FImageResourceList.push_back(std::move(resource));
    FImageResourceHashList.push_back(std::move(hash));
    return static_cast<int>(FImageResourceList.size()) - 1;
}

// Takes ownership of the picture. When a duplicate is found, this copy is destroyed and the
// existing index is returned. A null picture gives -1.
int TdeCustomDocumentEngine::AddImageResource(std::unique_ptr<TdePicture> Graphic)
{
    if (!Graphic)
        return -1;
    auto hash = std::make_unique<TdeHashValue>();
    // With hashing off the digest stays unset but is still stored in the new resource's slot.
    const int found = FindImageHash(Graphic->Data, *hash);
    if (found >= 0)
        return found;
    TdeImageResource resource;
    resource.Graphic = std::move(Graphic);
    return AppendImageResource(std::move(resource), std::move(hash));
}

// The resource holds only a pointer to the caller's stream, not its bytes. The stream must stay
// alive as long as the resource is used.
int TdeCustomDocumentEngine::AddImageStreamResource(TStream &Stream)
{
    auto hash = std::make_unique<TdeHashValue>();
    // The digest covers the whole stream from its start, whatever position the caller left it at.
    const int found = FindImageHash(WholeStream(Stream), *hash);
    if (found >= 0)
        return found;
    TdeImageResource resource;
    resource.Stream = &Stream;
    return AppendImageResource(std::move(resource), std::move(hash));
}

int TdeCustomDocumentEngine::RegisterImage(const TdePicture &AGraphic, bool AsResource)
{
    // Fails before touching the preference when no document is started or images cannot be output.
    if (!FIsDocumentStarted || !FCapabilities.Contains(TdeCapabilityKind::ckImage))
        return -1;
    // Stores AsResource for every later call as well, and FindImageHash reads it in this very
    // call.
    Preferences().SetUseImagesAsResources(AsResource);
    // An empty picture gives -1 without reporting an error, unlike one that cannot be decoded.
    if (AGraphic.Empty())
        return -1;
    // The resource owns its own copy. Its width and height are overwritten from the decoded data,
    // not taken from the caller.
    auto copy = std::make_unique<TdePicture>(AGraphic);
    if (copy->Format == "emf") {
        // Kept as the drawing it is; the output draws it at the size it is placed.
        TMetafile metafile;
        if (!PictureMetafile(*copy, metafile)) {
            ReportError<EUnsupportedGraphics>();
            return -1;
        }
        // Its image items are drawn by the player alone.
        if (!MetafilePlayer) {
            ReportError<EMetafileWithoutPlayer>();
            return -1;
        }
        // Sizes come from the metafile's own extent.
        copy->Width = metafile.Width;
        copy->Height = metafile.Height;
        return AddImageResource(std::move(copy));
    }
    TBitmap decoded;
    // Raster pictures are decoded only to check them and to learn their pixel size; the decoded
    // bitmap is then dropped.
    if (!DecodePicture(*copy, decoded)) {
        ReportError<EUnsupportedGraphics>();
        return -1;
    }
    copy->Width = decoded.Width();
    copy->Height = decoded.Height();
    return AddImageResource(std::move(copy));
}

// Also switches UseImagesAsResources on for all later calls.
int TdeCustomDocumentEngine::AddImageAsResource(const TdePicture &AGraphic) { return RegisterImage(AGraphic, true); }

const TdePicture *TdeCustomDocumentEngine::GetImageResource(int Index) const
{
    // Out-of-range indices give null, and stream resources give null too because they hold no
    // Graphic.
    if (Index < 0 || Index >= static_cast<int>(FImageResourceList.size()))
        return nullptr;
    return FImageResourceList[static_cast<std::size_t>(Index)].Graphic.get();
}

// ---- Image items ---------------------------------------------------------------------

// Where a picture of W x H pixels lands in the display rectangle under the
// image settings: its natural size when they size it automatically, else
// stretched, fitted with its aspect ratio, or cut to the rectangle, and
// centred when they ask for it.
TdeCustomDocumentEngine::TPicturePlace TdeCustomDocumentEngine::PlacePicture(const TdeImageSettings &settings,
                                                                            double W, double H,
                                                                            const TdeRect &display) const
{
    const double RW = display.Right - display.Left;
    const double RH = display.Bottom - display.Top;
    if (settings.Autosize) {
        // A source resolution of 0 or below has no scale: natural size.
        const double scale = settings.SourceDPI > 0 ? settings.SourceDPI / double(ScreenPixelsPerInch) : 1.0;
        return TPicturePlace{display.Left, display.Top, W / scale, H / scale};
    }
    double w, h;
    // Entered when stretching, or when keeping the ratio and the picture exceeds the rectangle on
    // some side. A smaller picture under KeepAspectRatio without Stretch keeps its natural size.
    if (settings.Stretch || (settings.KeepAspectRatio && (W > RW || H > RH))) {
        // A zero width or height would make the ratio useless, so such a picture simply fills the
        // rectangle.
        if (settings.KeepAspectRatio && W > 0 && H > 0) {
            const double R = W / H;
            // Example: 400x200 into 300x100 gives R=2 and w=300, then h=150 exceeds 100, so h=100
            // and w=200.
            if (W > H) {
                w = RW;
                h = RW / R;
                if (h > RH) {
                    h = RH;
                    w = RH * R;
                }
            } else {
                h = RH;
                w = RH * R;
                if (w > RW) {
                    w = RW;
                    h = RW / R;
                }
            }
        } else {
            w = RW;
            h = RH;
        }
    } else if (RW < W || RH < H) {
        w = RW;
        h = RH;
    } else {
        w = W;
        h = H;
    }
    double x = display.Left, y = display.Top;
    if (settings.Center) {
        // Example: a 200-wide picture in a 300-wide rectangle moves right by 50.
        x += (RW - w) / 2;
        y += (RH - h) / 2;
    }
    // The size is rounded to whole units but the position is not.
    return TPicturePlace{x, y, static_cast<double>(RoundSafe(w)), static_cast<double>(RoundSafe(h))};
}

// A metafile picture is drawn as a drawing, through the interpreter, into
// the place an image of its size would take (Rect native, from the band).
void TdeCustomDocumentEngine::PlayMetafilePicture(const TdePicture &picture, TdeRect Rect)
{
    TMetafile metafile;
    try {
        // An unreadable metafile is reported; a zero-size one, or one whose corner lies outside
        // the band, is skipped silently.
        metafile.SetBytes(picture.Data);
    } catch (const EMetafileError &) {
        ReportError<EUnsupportedGraphics>();
        return;
    }
    // The band test uses page coordinates, while Rect stays band-relative for placement and
    // recording.
    if (metafile.Width <= 0 || metafile.Height <= 0 || !IsInsideBand(Rect.Left + FBandRect.Left, Rect.Top + FBandRect.Top))
        return;
    const TPicturePlace place = PlacePicture(ImageSettings(), metafile.Width, metafile.Height, Rect);
    const TdeRect placed{place.X, place.Y, place.X + place.Width, place.Y + place.Height};
    // Stretched into a recording as large as the place needs, then played
    // at the band's origin.
    const TRect into = NativeToRecordingRect(placed);
    TMetafile stretched;
    // The recording reaches from its origin to the far corner of the target, plus one so the right
    // and bottom edges fall inside, and is never smaller than 1.
    stretched.Width = std::max(1, into.Right + 1);
    stretched.Height = std::max(1, into.Bottom + 1);
    {
        TMetafileCanvas canvas(stretched);
        canvas.StretchDraw(into, metafile);
        canvas.Close();
    }
    // Sorting is turned back on before playback, as in every PlayMetafile entry point.
    FNoSorting = false;
    // Played at offset 0,0 because the position is already drawn into the recording.
    ProcessMetafile(stretched, 0, 0);
}

void TdeCustomDocumentEngine::PlaceImageItem(TdeRect Rect, int Index)
{
    // Rect arrives band-relative and is shifted by the band origin before the band test and before
    // it is stored in the item.
    Rect.Left += FBandRect.Left;
    Rect.Right += FBandRect.Left;
    Rect.Top += FBandRect.Top;
    Rect.Bottom += FBandRect.Top;
    // An index of a pass-through stream or of a released picture names no
    // picture to place.
    const TdePicture *graphic = GetImageResource(Index);
    // An invalid index, such as the -1 from a failed RegisterImage, places nothing.
    if (!graphic || !IsInsideBand(Rect.Left, Rect.Top))
        return;
    auto item = std::make_unique<TdeImageItem>(Rect);
    item->Settings.Assign(ImageSettings());
    const TPicturePlace placed = PlacePicture(item->Settings, graphic->Width, graphic->Height, item->DisplayRect);
    item->X = placed.X;
    item->Y = placed.Y;
    item->Width = placed.Width;
    item->Height = placed.Height;
    // Under Autosize the display rectangle follows the placed picture, so the frame and brush
    // cover the picture rather than the requested area.
    if (item->Settings.Autosize)
        item->DisplayRect = TdeRect{item->X, item->Y, item->X + item->Width, item->Y + item->Height};
    const TdeImageSettings &settings = item->Settings;
    // The frame and pen are copied only for framed items; the brush is always copied.
    if (settings.IsFrame) {
        item->Frame.Assign(Frame());
        item->Pen.Assign(Pen());
    }
    item->Brush.Assign(Brush());
    // The output side resolves this index with GetImageResource in ImageItemToBitmap.
    item->IndexNo = Index;
    AddItem(std::move(item));
}

void TdeCustomDocumentEngine::DrawImage(const TdeRect &ImageRect, const TdePicture &AGraphic)
{
    if (!ImageCallAllowed(*this))
        return;
    if (AGraphic.Format == "emf") {
        // Metafile pictures become no resource here; they are drawn at once.
        PlayMetafilePicture(AGraphic, UnitToNativeRect(ImageRect));
        return;
    }
    // The current preference is passed back unchanged, so only the picture is registered.
    PlaceImageItem(UnitToNativeRect(ImageRect), RegisterImage(AGraphic, Preferences().UseImagesAsResources()));
}

void TdeCustomDocumentEngine::DrawImage(double X, double Y, const TdePicture &AGraphic)
{
    if (!ImageCallAllowed(*this))
        return;
    const double x = UnitToNativeX(X), y = UnitToNativeY(Y);
    if (AGraphic.Format == "emf") {
        TMetafile metafile;
        try {
            metafile.SetBytes(AGraphic.Data);
        } catch (const EMetafileError &) {
            ReportError<EUnsupportedGraphics>();
            return;
        }
        // Natural size: pixels scaled by screen over input resolution. Example: 300 pixels at 300
        // dpi input and 96 screen pixels per inch gives 96 native units.
        PlayMetafilePicture(AGraphic, TdeRect{x, y, x + metafile.Width * double(ScreenPixelsPerInch) / InputXRes(),
                                              y + metafile.Height * double(ScreenPixelsPerInch) / InputYRes()});
        return;
    }
    const int index = RegisterImage(AGraphic, Preferences().UseImagesAsResources());
    // The resource is looked up again for the pixel size RegisterImage stored.
    const TdePicture *graphic = GetImageResource(index);
    if (!graphic)
        return;
    PlaceImageItem(TdeRect{x, y, x + graphic->Width * double(ScreenPixelsPerInch) / InputXRes(),
                           y + graphic->Height * double(ScreenPixelsPerInch) / InputYRes()},
                   index);
}

void TdeCustomDocumentEngine::DrawImage(const TdeRect &ImageRect, int Index)
{
    if (!ImageCallAllowed(*this))
        return;
    PlaceImageItem(UnitToNativeRect(ImageRect), Index);
}

void TdeCustomDocumentEngine::DrawImage(int ColumnNo, double Width, double Height, const TdePicture &AGraphic)
{
    // Needs a started table with a table item.
    if (!ImageCallAllowed(*this) || !FIsTableStarted || !FTableItem)
        return;
    TdeTableItem &table = *FTableItem;
    // RowCount is the current row's index; a negative count means no row is open. The row's
    // entries in RowHeights and RowItemsList must already exist.
    if (table.RowCount < 0 || ColumnNo < 0 || ColumnNo >= table.ColCount())
        return;
    const int index = RegisterImage(AGraphic, Preferences().UseImagesAsResources());
    const TdePicture *graphic = GetImageResource(index);
    if (!graphic)
        return;
    auto item = std::make_unique<TdeImageItem>();
    item->Settings.Assign(ImageSettings());
    if (item->Settings.IsFrame) {
        item->Frame.Assign(Frame());
        item->Pen.Assign(Pen());
    }
    item->Brush.Assign(Brush());
    item->IndexNo = index;
    // Cell coordinates: the column and the row.
    item->X = ColumnNo;
    item->Y = table.RowCount;
    const bool natural = item->Settings.Autosize;
    // Under Autosize the pixel size is used as the native size; otherwise the caller's unit sizes
    // are converted.
    const double w = natural ? graphic->Width : UnitToNativeX(Width);
    const double h = natural ? graphic->Height : UnitToNativeY(Height);
    const TdeRect &m = table.Settings.NativeInternalMargin();
    TdeColumn &column = table.Columns[static_cast<std::size_t>(ColumnNo)];
    double CW = static_cast<double>(RoundSafe(m.Left + m.Right + w));
    double CH;
    // Auto-adjusting widens the column to fit and never narrows it.
    if (table.Settings.AutoAdjustColumnWidth) {
        if (column.Width < CW)
            column.Width = CW;
        CH = static_cast<double>(RoundSafe(h + m.Top + m.Bottom));
    } else {
        // Example: margins of 2 per side, w=100, h=50 and a column 54 wide give CW=54 and an inner
        // width of 50, so CH=50*50/100+4=29.
        CW = std::min(CW, static_cast<double>(RoundSafe(column.Width)));
        // The aspect ratio kept when the width was capped.
        CH = w > 0 ? static_cast<double>(RoundSafe((CW - m.Left - m.Right) * h / w + m.Top + m.Bottom))
                   : static_cast<double>(RoundSafe(h + m.Top + m.Bottom));
    }
    int &rowHeight = table.RowHeights[static_cast<std::size_t>(table.RowCount)];
    // The row height only grows, so the tallest picture in a row sets the height of the whole row.
    if (rowHeight < CH)
        rowHeight = static_cast<int>(CH);
    // Autosize is cleared because the size is already settled into the cell.
    item->Settings.Autosize = false;
    item->Width = CW - m.Left - m.Right;
    item->Height = CH - m.Top - m.Bottom;
    // The display rectangle starts at 0,0, relative to the cell.
    item->DisplayRect = TdeRect{0, 0, item->Width, item->Height};
    table.RowItemsList[static_cast<std::size_t>(table.RowCount)].push_back(std::move(item));
}

void TdeCustomDocumentEngine::DrawJPEGDirect(const TdeRect &ARect, int AImagePixelWidth, int AImagePixelHeight,
                                             TStream &AStream)
{
    if (!ImageCallAllowed(*this))
        return;
    // The bytes are copied into the item's own stream, while the caller's stream is registered by
    // pointer. The caller's pixel size is trusted, not taken from the decode.
    const std::vector<std::uint8_t> bytes = WholeStream(AStream);
    // The bytes are written under the JPEG filter: anything else would
    // give a picture no reader can show.
    if (!IsJpeg(bytes)) {
        ReportError<EUnsupportedGraphics>();
        return;
    }
    const TdeRect rect = UnitToNativeRect(ARect);
    auto item = std::make_unique<TdeImageStream>(rect);
    item->X = rect.Left;
    item->Y = rect.Top;
    item->DisplayRect = rect;
    item->Settings.Assign(ImageSettings());
    // Deduplication by content may return the index of an earlier resource.
    item->IndexNo = AddImageStreamResource(AStream);
    item->Stream.WriteBuffer(bytes.data(), bytes.size());
    item->ImageWidth = AImagePixelWidth;
    item->ImageHeight = AImagePixelHeight;
    AddItem(std::move(item));
}

void TdeCustomDocumentEngine::DrawJPEGDirect(const TdeRect &ImageRect, const TdePicture &AGraphic)
{
    if (!ImageCallAllowed(*this))
        return;
    int width = 0, height = 0;
    // The format must be "jpeg" and the bytes must decode; the pixel size comes from that decode.
    if (AGraphic.Format != "jpeg" || !IsJpeg(AGraphic.Data, &width, &height)) {
        ReportError<EUnsupportedGraphics>();
        return;
    }
    const TdeRect rect = UnitToNativeRect(ImageRect);
    auto item = std::make_unique<TdeImageStream>(rect);
    item->X = rect.Left;
    item->Y = rect.Top;
    item->DisplayRect = rect;
    item->Settings.Assign(ImageSettings());
    item->Stream.WriteBuffer(AGraphic.Data.data(), AGraphic.Data.size());
    item->ImageWidth = width;
    item->ImageHeight = height;
    // Registered after the bytes are written because the digest is taken over the stream's whole
    // content.
    item->IndexNo = AddImageStreamResource(item->Stream);
    AddItem(std::move(item));
}

// ---- Metafiles -------------------------------------------------------------------------

void TdeCustomDocumentEngine::PlayMetafile(TMetafile &Metafile)
{
    if (!FIsDocumentStarted)
        return;
    FNoSorting = false;
    // Played at the native origin.
    ProcessMetafile(Metafile, 0, 0);
}

void TdeCustomDocumentEngine::PlayMetafile(double X, double Y, TMetafile &Metafile)
{
    if (!FIsDocumentStarted)
        return;
    FNoSorting = false;
    ProcessMetafile(Metafile, UnitToNativeX(X), UnitToNativeY(Y));
}

void TdeCustomDocumentEngine::PlayMetafile(const TdeRect &DestRect, TMetafile &Metafile)
{
    if (!FIsDocumentStarted)
        return;
    FNoSorting = false;
    // Drawn straight onto the recording canvas when one exists, not through ProcessMetafile.
    if (!FCanvas)
        return;
    FCanvas->StretchDraw(NativeToRecordingRect(UnitToNativeRect(DestRect)), Metafile);
}

// ---- For the output engine ---------------------------------------------------------------

TBitmap TdeCustomDocumentEngine::ImageItemToBitmap(const TdeImageItem &Item) const
{
    const TdePicture *picture = GetImageResource(Item.IndexNo);
    TBitmap G;
    // A missing or undecodable resource gives an empty bitmap.
    if (!picture || !DecodePicture(*picture, G))
        return TBitmap();
    const int W = G.Width(), H = G.Height();
    // Only the sizes' magnitudes are used; their signs are ignored.
    const double w = std::fabs(Item.Width), h = std::fabs(Item.Height);
    const double DW = Item.DisplayRect.Right - Item.DisplayRect.Left;
    const double DH = Item.DisplayRect.Bottom - Item.DisplayRect.Top;
    // Every computed size is at least one pixel.
    const auto size = [](double v) { return std::max(1, RoundToInt(v)); };
    const TColor brush = ColorToRGB(Item.Brush.Color);

    // Starts at the picture's pixel size, filled with the brush colour.
    TBitmap bitmap(W, H, Item.Settings.ImagePixelFormat);
    bitmap.Fill(brush);
    // A transparent picture is combined with the brush colour under it.
    const std::uint32_t mode = Item.Settings.Transparent ? rop::SRCAND : rop::SRCCOPY;
    const auto draw = [&](int x, int y) { DrawBitmap(bitmap, x, y, G, mode); };
    TMetafile metafile;
    const bool isMetafile = PictureMetafile(*picture, metafile);
    // Stretches to whatever size the bitmap has at the time, so each caller resizes it first.
    const auto stretch = [&] {
        TBitmap scaled(bitmap.Width(), bitmap.Height());
        if (isMetafile) {
            // Drawn afresh at the size it takes, not scaled from a raster.
            scaled.Fill(brush);
            StretchMetafile(scaled, metafile);
        } else {
            StretchDrawBitmap(scaled, G);
        }
        DrawBitmap(bitmap, 0, 0, scaled, mode);
    };
    const bool frames = FCapabilities.Contains(TdeCapabilityKind::ckImageFrame);
    if (Item.Settings.Autosize) {
        bitmap.SetSize(size(w), size(h));
        stretch();
    } else if (Item.Settings.Stretch) {
        // With ckImageStretch the output scales the picture itself, so it is kept at its own size.
        if (FCapabilities.Contains(TdeCapabilityKind::ckImageStretch)) {
            draw(0, 0);
        } else {
            bitmap.SetSize(size(w), size(h));
            stretch();
        }
    } else if (Item.Settings.Center) {
        // With frames, only the sides where the display is smaller than the picture are cut to the
        // item size. Example: a 400x300 picture with w=200 and DH not below 300 gives a 200x300
        // bitmap drawn at x=-100, keeping the middle columns.
        if (frames) {
            if (DW > W && DH > H) {
                draw(0, 0);
            } else if (DW < W && DH < H) {
                bitmap.SetSize(size(w), size(h));
                draw(RoundToInt((w - W) / 2), RoundToInt((h - H) / 2));
            } else if (DH < H) {
                bitmap.SetSize(W, size(h));
                draw(0, RoundToInt((h - H) / 2));
            } else {
                bitmap.SetSize(size(w), H);
                draw(RoundToInt((w - W) / 2), 0);
            }
        } else {
            // The bitmap is refilled after resizing, and negative offsets crop the picture evenly
            // on both sides.
            bitmap.SetSize(size(w), size(h));
            bitmap.Fill(brush);
            draw(RoundToInt((w - W) / 2), RoundToInt((h - H) / 2));
        }
    } else if (frames) {
        // Framed and not centred: any cut keeps the top-left part.
        bitmap.SetSize(DW < W ? size(w) : W, DH < H ? size(h) : H);
        draw(0, 0);
    } else {
        bitmap.SetSize(size(w), size(h));
        bitmap.Fill(brush);
        draw(0, 0);
    }
    return bitmap;
}

std::unique_ptr<TMemoryStream> TdeCustomDocumentEngine::BitmapToJPEGStream(const TBitmap &Bitmap, int Quality)
{
    auto stream = std::make_unique<TMemoryStream>();
    // An empty bitmap gives an empty stream, not null.
    if (Bitmap.Empty())
        return stream;
    std::vector<std::uint8_t> bytes;
    if (Bitmap.Height() == 1) {
        // A one-pixel-high picture is written two rows high.
        TBitmap twoRows(Bitmap.Width(), 2);
        DrawBitmap(twoRows, 0, 0, Bitmap);
        DrawBitmap(twoRows, 0, 1, Bitmap);
        // Quality is clamped: 0 becomes 1 and 150 becomes 100.
        bytes = EncodeJpeg(twoRows, std::clamp(Quality, 1, 100), false);
    } else {
        bytes = EncodeJpeg(Bitmap, std::clamp(Quality, 1, 100), false);
    }
    stream->WriteBuffer(bytes.data(), bytes.size());
    return stream;
}

} // namespace tessaran
