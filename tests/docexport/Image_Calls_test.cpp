/*
 * Tests the document engine's image calls: pictures drawn by rectangle, by resource index, into
 * table cells and as metafiles. The ImageEngine subclass turns off the setup dialog and opening
 * after create, and it exposes the engine's protected item lists, resource list and table item so
 * tests can inspect them. Each test begins a document, draws, checks the items and any reported
 * errors, then ends the document. Hand-built EMF records then check that a picture with its own
 * mapping lands in the same place whichever of five drawing calls places it.
 */
#include "docexport/Document_Engine.h"
#include "platform/Jpeg_Image.h"
#include "platform/MetafileCanvas.h"
#include "platform/Emf_Writer.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace tessaran {
namespace {

// Test engine whose using declarations make the protected item list and table item reachable from
// the tests.
class ImageEngine : public TdeCustomDocumentEngine {
public:
    // With reusable set, the ckImageReusable capability lets identical pictures share one
    // resource; the first test shows that without it each drawing keeps its own.
    explicit ImageEngine(bool reusable = true)
    {
        Preferences().SetShowSetupDialog(false);
        Preferences().SetOpenAfterCreate(false);
        if (reusable)
            FCapabilities.Include(TdeCapabilityKind::ckImageReusable);
    }
    // Collects only image items from the current item list, in drawing order; shapes and other
    // items are skipped.
    std::vector<TdeImageItem *> Images() const
    {
        std::vector<TdeImageItem *> images;
        for (auto &item : *FCurrentDocumentItemList)
            if (auto *image = dynamic_cast<TdeImageItem *>(item.get()))
                images.push_back(image);
        return images;
    }
    // Items of the current page; played metafiles show up here as shape items.
    TdeItemList &PageItems() { return CurrentPageItem()->DocumentItems; }
    std::size_t Resources() const { return FImageResourceList.size(); }
    using TdeCustomDocumentEngine::FCurrentDocumentItemList;
    using TdeCustomDocumentEngine::FTableItem;
};

// Builds a solid-colour bitmap picture. Two calls with the same size and colour give the same
// bytes, which is what lets a second drawing match the first.
TdePicture Bmp(int width, int height, TColor colour = clRed)
{
    TBitmap bitmap(width, height);
    bitmap.Fill(colour);
    TdePicture picture;
    picture.Format = "bmp";
    picture.Data = bitmap.SaveToBytes();
    return picture;
}

TEST(ImageCalls, RepeatedPicturesAreHeldOnceWhenReuseIsOn)
{
    struct Case {
        bool reusable;
        bool asResources;
        std::size_t resources;
    };
    // Only when reuse and resources are both on do the two identical pictures share one resource.
    // If either is off, each drawing holds its own, so there are two.
    for (const Case c : {Case{true, true, 1}, Case{true, false, 2}, Case{false, true, 2}}) {
        ImageEngine engine(c.reusable);
        engine.Preferences().SetUseImagesAsResources(c.asResources);
        engine.BeginDoc();
        engine.DrawImage(TdeRect{0, 0, 1, 1}, Bmp(8, 8));
        engine.DrawImage(TdeRect{1, 1, 2, 2}, Bmp(8, 8));
        EXPECT_EQ(engine.Resources(), c.resources);
        const auto images = engine.Images();
        ASSERT_EQ(images.size(), 2u);
        // The two items carry the same IndexNo exactly when one resource is held.
        EXPECT_EQ(images[0]->IndexNo == images[1]->IndexNo, c.resources == 1);
        engine.EndDoc();
    }
}

TEST(ImageCalls, AResourceIsPlacedByIndexAndSwitchesReuseOn)
{
    ImageEngine engine;
    engine.Preferences().SetUseImagesAsResources(false);
    engine.BeginDoc();
    // Adding a resource returns its index and switches UseImagesAsResources on, even though it was
    // just set off.
    const int index = engine.AddImageAsResource(Bmp(8, 8));
    EXPECT_TRUE(engine.Preferences().UseImagesAsResources());
    engine.DrawImage(TdeRect{0, 0, 1, 1}, index);
    // Because no resource has this index, nothing is added and the image count stays at one.
    engine.DrawImage(TdeRect{0, 0, 1, 1}, index + 1); // names no picture
    ASSERT_EQ(engine.Images().size(), 1u);
    EXPECT_EQ(engine.Images()[0]->IndexNo, index);
    engine.EndDoc();
}

TEST(ImageCalls, PlacementInTheRectangle)
{
    struct Case {
        const char *name;
        int w, h;
        bool keepAspect, center, stretch;
        TdeRect expected; // X, Y, width, height
    };
    // The rectangle is 200 x 200. A 400 x 100 picture in proportion scales by 200/400 to 200 x 50,
    // and centring puts it at (200 - 50) / 2 = 75. A tall 100 x 400 picture becomes 50 x 200 at
    // the origin. A 300 x 100 picture is larger in one direction, so it fills the rectangle. A 50
    // x 40 picture keeps its size unless stretched.
    const Case cases[] = {
        {"wide picture kept in proportion and centred", 400, 100, true, true, false, {0, 75, 200, 50}},
        {"tall picture kept in proportion", 100, 400, true, false, false, {0, 0, 50, 200}},
        {"larger in one direction fills the rectangle", 300, 100, false, false, false, {0, 0, 200, 200}},
        {"smaller keeps its size", 50, 40, false, false, false, {0, 0, 50, 40}},
        {"stretched fills the rectangle", 50, 40, false, false, true, {0, 0, 200, 200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImageEngine engine;
        engine.SetMeasurementUnit(TdeUnitType::muPixels);
        engine.ImageSettings().KeepAspectRatio = c.keepAspect;
        engine.ImageSettings().Center = c.center;
        engine.ImageSettings().Stretch = c.stretch;
        engine.BeginDoc();
        // Item positions include the band origin, so it is subtracted before comparing with the
        // rectangle.
        const TdeRect band = engine.BandRect();
        engine.DrawImage(TdeRect{0, 0, 200, 200}, Bmp(c.w, c.h));
        ASSERT_EQ(engine.Images().size(), 1u);
        const TdeImageItem &item = *engine.Images()[0];
        EXPECT_DOUBLE_EQ(item.X - band.Left, c.expected.Left);
        EXPECT_DOUBLE_EQ(item.Y - band.Top, c.expected.Top);
        EXPECT_DOUBLE_EQ(item.Width, c.expected.Right);
        EXPECT_DOUBLE_EQ(item.Height, c.expected.Bottom);
        engine.EndDoc();
    }
}

// Column 100 wide with 2-pixel margins. When capped, the width is 100 - 2 - 2 = 96, the height is
// 96 * 100/400 = 24 and the row is 24 + 4 = 28. When the column grows, the picture keeps 300 x 75,
// the column becomes 300 + 4 = 304 and the row 75 + 4 = 79.
TEST(ImageCalls, APictureInATableCellSizesItsRow)
{
    for (const bool adjust : {false, true}) {
        SCOPED_TRACE(adjust ? "column grows" : "width capped by the column");
        ImageEngine engine;
        engine.SetMeasurementUnit(TdeUnitType::muPixels);
        TdeTableSettings settings;
        settings.SetColumnWidth(100);
        settings.SetInternalMargin(TdeRect{2, 2, 2, 2});
        settings.AutoAdjustColumnWidth = adjust;
        engine.SetTableSettings(settings);
        engine.BeginDoc();
        engine.DrawImage(0, 300, 75, Bmp(400, 100)); // no table: ignored
        ASSERT_NE(engine.BeginTable(0, 0, 2), nullptr);
        engine.NewRow(10);
        engine.DrawImage(1, 300, 75, Bmp(400, 100));
        // A two-column table has only columns 0 and 1, so this drawing adds nothing to the row.
        engine.DrawImage(2, 300, 75, Bmp(400, 100)); // no such column
        const TdeTableItem &table = *engine.FTableItem;
        ASSERT_EQ(table.RowItemsList[0].size(), 1u);
        const auto &cell = dynamic_cast<const TdeImageItem &>(*table.RowItemsList[0][0]);
        // These values match the column (1) and row (0) the picture was drawn into, not a
        // margin-offset position.
        EXPECT_EQ(cell.X, 1);
        EXPECT_EQ(cell.Y, 0);
        EXPECT_EQ(cell.Width, adjust ? 300 : 96);
        EXPECT_EQ(cell.Height, adjust ? 75 : 24); // the aspect ratio kept
        EXPECT_EQ(table.RowHeights[0], adjust ? 79 : 28);
        EXPECT_EQ(table.Columns[1].Width, adjust ? 304 : 100);
        engine.EndTable();
        engine.EndDoc();
    }
}

// With a handler set, an unreadable BMP and a non-JPEG stream are each reported once with the same
// message instead of raising. Neither leaves an item or a resource.
TEST(ImageCalls, PicturesThatCannotBeDrawnAreReported)
{
    ImageEngine engine;
    std::vector<std::string> errors;
    engine.OnErrorMessage = [&](TdeBaseComponent *, const std::exception &e) { errors.push_back(e.what()); };
    engine.BeginDoc();
    TdePicture garbage;
    garbage.Format = "bmp";
    garbage.Data = {'B', 'M', 1, 2, 3};
    engine.DrawImage(TdeRect{0, 0, 1, 1}, garbage);
    TMemoryStream notJpeg;
    notJpeg.WriteBuffer("hello", 5);
    engine.DrawJPEGDirect(TdeRect{0, 0, 1, 1}, 10, 10, notJpeg);
    EXPECT_EQ(errors, (std::vector<std::string>{"Unknown Graphics format", "Unknown Graphics format"}));
    EXPECT_TRUE(engine.Images().empty());
    EXPECT_EQ(engine.Resources(), 0u);
    engine.EndDoc();
}

// A metafile kept as an image resource or put in a table cell is drawn by
// the platform's metafile player; without one it cannot be shown, and the
// caller is told so, as for a picture that cannot be read. Placed directly,
// it is drawn as a drawing and needs no player.
TEST(ImageCalls, AMetafileImageWithoutAPlayerIsReported)
{
    // The whole test relies on no metafile player being installed.
    ASSERT_FALSE(TdeCustomDocumentEngine::MetafilePlayer);
    TMetafile metafile;
    metafile.Width = 10;
    metafile.Height = 10;
    {
        TMetafileCanvas canvas(metafile);
        canvas.Rectangle(0, 0, 10, 10);
        canvas.Close();
    }
    TdePicture picture;
    picture.Format = "emf";
    picture.Data = metafile.Bytes();
    ImageEngine engine;
    engine.SetMeasurementUnit(TdeUnitType::muPixels);
    std::vector<std::string> errors;
    engine.OnErrorMessage = [&](TdeBaseComponent *, const std::exception &e) { errors.push_back(e.what()); };
    engine.BeginDoc();
    // A picture that cannot be kept as a resource gives index -1.
    const int index = engine.AddImageAsResource(picture);
    EXPECT_EQ(index, -1);
    // Drawing by index -1 adds nothing and reports nothing, since only two messages arrive below.
    engine.DrawImage(TdeRect{0, 0, 10, 10}, index);
    engine.BeginTable(0, 100, 1);
    engine.NewRow();
    engine.DrawImage(0, 10, 10, picture);
    EXPECT_TRUE(engine.FTableItem->RowItemsList[0].empty());
    engine.EndTable();
    const std::string said = "A metafile picture cannot be placed as an image: no metafile player is installed";
    // One message comes from the resource call and one from the table cell.
    EXPECT_EQ(errors, (std::vector<std::string>{said, said}));
    EXPECT_TRUE(engine.Images().empty());
    // Drawn where it is placed, as a drawing.
    engine.DrawImage(TdeRect{0, 200, 10, 210}, picture);
    // Drawing directly raises no new message and leaves a shape item on the page.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_TRUE(std::any_of(engine.PageItems().begin(), engine.PageItems().end(), [](const auto &item) {
        return dynamic_cast<const TdeShapeItem *>(item.get()) != nullptr;
    }));
    engine.EndDoc();

    // Without a handler the call raises, as for a picture that cannot be read.
    ImageEngine raising;
    raising.BeginDoc();
    EXPECT_THROW(raising.AddImageAsResource(picture), EUnsupportedGraphics);
    raising.EndDoc();
}

TEST(ImageCalls, PassThroughImagesAndMetafilesLandOnThePage)
{
    ImageEngine engine;
    engine.SetMeasurementUnit(TdeUnitType::muPixels);
    engine.Page().SetLeftMargin(96);
    engine.Page().SetTopMargin(96);
    engine.BeginDoc();
    TBitmap grey(16, 8);
    grey.Fill(0x808080);
    TMemoryStream jpeg;
    // A 16 x 8 grey JPEG; its exact bytes are compared with the stream item below.
    const auto bytes = EncodeJpeg(grey, 80, true);
    jpeg.WriteBuffer(bytes.data(), bytes.size());
    // On the page, not in the band.
    engine.DrawJPEGDirect(TdeRect{0, 0, 16, 8}, 16, 8, jpeg);
    // The pass-through JPEG sits at page (0, 0) despite the 96-pixel margins, and its bytes are
    // stored unchanged.
    auto *stream = dynamic_cast<TdeImageStream *>(engine.Images().at(0));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->X, 0);
    EXPECT_EQ(stream->Y, 0);
    EXPECT_EQ(stream->Stream.Bytes(), bytes);

    // Stretched onto the page's recording while a header is written, it
    // still becomes page content when the page closes.
    TMetafile picture;
    picture.Width = 10;
    picture.Height = 10;
    {
        TMetafileCanvas canvas(picture);
        canvas.Rectangle(0, 0, 10, 10);
        canvas.Close();
    }
    // A metafile played inside a header goes into the page's recording. It becomes shape items
    // only when the page closes, so only one shape is counted before NewPage.
    engine.BeginHeader();
    engine.PlayMetafile(TdeRect{0, 0, 100, 50}, picture);
    engine.EndHeader();
    engine.PlayMetafile(5, 5, picture);
    std::vector<TdeShapeItem *> before;
    for (auto &item : engine.PageItems())
        if (auto *shape = dynamic_cast<TdeShapeItem *>(item.get()))
            before.push_back(shape);
    ASSERT_EQ(before.size(), 1u); // the one played at once, at the band origin plus (5, 5)
    // With the band origin at the 96-pixel margins, a point at (5, 5) lands at 96 + 5 = 101 on
    // both axes.
    EXPECT_EQ(before[0]->GetPoints()[0], (TdePoint{101, 101}));
    engine.NewPage();
    // Returns to the first page, now closed, so that its recorded shapes can be read.
    engine.SetWorkingPage(1);
    std::vector<TdeShapeItem *> after;
    for (auto &item : engine.PageItems())
        if (auto *shape = dynamic_cast<TdeShapeItem *>(item.get()))
            after.push_back(shape);
    ASSERT_EQ(after.size(), 2u);
    // Scaled to 100 x 50 at the page's band origin.
    EXPECT_NEAR(after[1]->GetPoints()[1].X - after[1]->GetPoints()[0].X, 100, 1e-3);
    EXPECT_NEAR(after[1]->GetPoints()[1].Y - after[1]->GetPoints()[0].Y, 50, 1e-3);
    engine.EndDoc();
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// Appends one record of 32-bit fields.
void AddRecord(TEmfWriter &writer, std::uint32_t type, std::initializer_list<std::int64_t> fields)
{
    // End takes the offset that Begin returned, so each record is closed where it was opened. Each
    // field is cut to 32 bits.
    const std::size_t start = writer.Begin(type);
    for (std::int64_t v : fields)
        writer.U32(static_cast<std::uint32_t>(v));
    writer.End(start);
}

// A picture made record by record, as another program writes one: its own
// anisotropic mapping, a world transform and a clip region in device units.
TMetafile ForeignPicture()
{
    // A 200 x 100 picture.
    TEmfWriter writer(200, 100);
    auto add = [&](std::uint32_t type, std::initializer_list<std::int64_t> fields) { AddRecord(writer, type, fields); };
    // Carries a float's bit pattern through the 32-bit field writer, as world-transform records
    // need.
    auto bits = [](float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        return static_cast<std::int64_t>(u);
    };
    // Mapping mode 8 is anisotropic. A 2000 x 1000 window onto a 200 x 100 viewport makes ten
    // logical units one device unit.
    add(emr::EMR_SETMAPMODE, {8});
    add(emr::EMR_SETWINDOWEXTEX, {2000, 1000});
    add(emr::EMR_SETVIEWPORTEXTEX, {200, 100});
    add(emr::EMR_SETWORLDTRANSFORM, {bits(1), 0, 0, bits(1), bits(100), bits(100)});
    // A clip of the whole picture: one rectangle, bounds and rectangle.
    add(emr::EMR_EXTSELECTCLIPRGN, {48, 5, 32, 1, 1, 16, 0, 0, 200, 100, 0, 0, 200, 100});
    // Moved by (100, 100), the logical corners become (200, 300) and (600, 700). Divided by ten,
    // that is device (20, 30) to (60, 70).
    add(emr::EMR_RECTANGLE, {100, 200, 500, 600});
    TMetafile metafile;
    metafile.SetBytes(writer.Finish());
    return metafile;
}

// The same size of picture in hundredths of an inch, y upwards from an
// origin at its lower edge: a rectangle from 0.25 in to 0.6 in across and
// from 0.72 in to 0.31 in above that edge.
TMetafile FixedModePicture()
{
    TEmfWriter writer(200, 100);
    auto add = [&](std::uint32_t type, std::initializer_list<std::int64_t> fields) { AddRecord(writer, type, fields); };
    // Mapping mode 4 is MM_LOENGLISH, 0.01 inch per unit with y upwards. The viewport origin (0,
    // 100) puts logical y = 0 at the picture's lower edge.
    add(emr::EMR_SETMAPMODE, {4});
    add(emr::EMR_SETVIEWPORTORGEX, {0, 100});
    // Across, 25 and 60 hundredths of an inch at 96 per inch are 24 and 57.6 device units. Down,
    // each y becomes 100 minus the inches times dpiY.
    add(emr::EMR_RECTANGLE, {25, 72, 60, 31});
    TMetafile metafile;
    metafile.SetBytes(writer.Finish());
    return metafile;
}

// The shape items of each picture played in each of the five ways.
TEST(ImageCalls, APictureWithItsOwnMappingLandsAlikeInEveryForm)
{
    // The recording's reference device: 96 per inch across, 1080 px on 286 mm down.
    const double dpiY = 1080 * 25.4 / 286;
    const struct {
        const char *name;
        TMetafile picture;
        double x1, y1, x2, y2; // the rectangle's corners in device units
    } pictures[] = {
        // Logical (100, 200) moved by (100, 100) is (200, 300): device (20, 30).
        {"anisotropic with a world transform and a clip", ForeignPicture(), 20, 30, 60, 70},
        {"MM_LOENGLISH", FixedModePicture(), 24, 100 - 0.72 * dpiY, 57.6, 100 - 0.31 * dpiY},
    };
    for (const auto &[pictureName, binding, x1, y1, x2, y2] : pictures) {
        SCOPED_TRACE(pictureName);
        // A structured binding cannot be captured by every compiler's lambdas.
        const TMetafile &picture = binding;
        ASSERT_EQ(picture.Width, 200);
        // Returns the first shape item on the current page, or null if there is none.
        auto firstShape = [](ImageEngine &engine) -> const TdeShapeItem * {
            for (auto &item : engine.PageItems())
                if (auto *shape = dynamic_cast<TdeShapeItem *>(item.get()))
                    return shape;
            return nullptr;
        };
        struct Case {
            const char *name;
            std::function<void(ImageEngine &)> play;
            double scale;
        };
        // The same metafile bytes wrapped as a picture, for the two DrawImage forms.
        TdePicture asImage;
        asImage.Format = "emf";
        asImage.Data = picture.Bytes();
        // The scale is 2 where the target rectangle is 400 x 200, twice the picture's size.
        const Case cases[] = {
            {"at a point", [&](ImageEngine &e) { TMetafile m = picture; e.PlayMetafile(10, 20, m); }, 1},
            {"in a rectangle of its size", [&](ImageEngine &e) {
                 TMetafile m = picture;
                 e.PlayMetafile(TdeRect{10, 20, 210, 120}, m);
             }, 1},
            {"in a rectangle twice its size", [&](ImageEngine &e) {
                 TMetafile m = picture;
                 e.PlayMetafile(TdeRect{10, 20, 410, 220}, m);
             }, 2},
            {"as an image, autosized", [&](ImageEngine &e) { e.DrawImage(10, 20, asImage); }, 1},
            {"as an image, stretched", [&](ImageEngine &e) {
                 // With autosizing off and stretching on, the picture fills the rectangle rather
                 // than keeping its own size.
                 e.ImageSettings().Autosize = false;
                 e.ImageSettings().Stretch = true;
                 e.DrawImage(TdeRect{10, 20, 410, 220}, asImage);
             }, 2},
        };
        for (const Case &c : cases) {
            ImageEngine engine;
            engine.SetMeasurementUnit(TdeUnitType::muPixels);
            engine.BeginDoc();
            c.play(engine);
            // Shapes appear only once the page closes, so the test closes it and returns to page 1
            // before looking.
            engine.NewPage();
            engine.SetWorkingPage(1);
            const TdeShapeItem *shape = firstShape(engine);
            ASSERT_NE(shape, nullptr) << c.name;
            // Each expected corner is the band origin plus (10, 20) plus the device corner times
            // the scale. The 0.6 tolerance absorbs rounding.
            const double left = engine.BandRect().Left + 10, top = engine.BandRect().Top + 20;
            EXPECT_NEAR(shape->GetPoints()[0].X, left + x1 * c.scale, 0.6) << c.name;
            EXPECT_NEAR(shape->GetPoints()[0].Y, top + y1 * c.scale, 0.6) << c.name;
            EXPECT_NEAR(shape->GetPoints()[1].X, left + x2 * c.scale, 0.6) << c.name;
            EXPECT_NEAR(shape->GetPoints()[1].Y, top + y2 * c.scale, 0.6) << c.name;
            engine.EndDoc();
        }
    }
}

} // namespace
} // namespace tessaran
