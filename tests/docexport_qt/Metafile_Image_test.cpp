// A metafile picture registered once as an image resource and placed by its
// index and in a table cell: the PDF holds it as images, drawn at the sizes
// they are placed, as an independent reader sees them.

#include "docexport/Doc_Pictures.h"
#include "docexport/Pdf_Engine.h"
#include "platform/Bitmap.h"
#include "platform/MetafileCanvas.h"
#include "platform/qt/Qt_Canvas.h"

#include "../docexport/Pdf_Test_Reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace tessaran {
namespace {

using namespace pdftest;
namespace fs = std::filesystem;

// A picture of 100 x 50 pixels: its left half red, its right half blue.
TdePicture HalvesPicture()
{
    TMetafile metafile;
    metafile.Width = 100;
    metafile.Height = 50;
    {
        TMetafileCanvas c(metafile);
        c.Pen.Style = TPenStyle::psClear;
        c.Brush.Color = clRed;
        c.Rectangle(0, 0, 51, 51);
        c.Brush.Color = clBlue;
        c.Rectangle(50, 0, 101, 51);
        c.Close();
    }
    TdePicture picture;
    picture.Format = "emf";
    picture.Data = metafile.Bytes();
    return picture;
}

class CountingEngine : public TdeCustomPDFEngine {
public:
    std::size_t ResourceCount() const { return FImageResourceList.size(); }
};

// A page measured in pixels from its top-left corner, its pictures written as
// their pixels are (JPEG would blend the two colours at their edge).
void PixelPage(TdeCustomPDFEngine &engine, bool stretch, const std::filesystem::path &file)
{
    engine.Preferences().SetShowSetupDialog(false);
    engine.Preferences().SetOpenAfterCreate(false);
    engine.SetMeasurementUnit(TdeUnitType::muPixels);
    engine.Page().SetLeftMargin(0);
    engine.Page().SetTopMargin(0);
    engine.ImageSettings().SetOutputImageFormat(TdeOutputImageFormat::ifBMP);
    engine.ImageSettings().Stretch = stretch;
    engine.SetFileName(file.string());
}

class MetafileImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        TdeCustomDocumentEngine::MetafilePlayer = [](TBitmap &bitmap, const TRect &dest, const TMetafile &metafile) {
            TBitmapCanvas canvas(bitmap);
            canvas.Canvas().StretchDraw(dest, metafile);
            canvas.Flush();
        };
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        TdeCustomDocumentEngine::MetafilePlayer = nullptr;
        fs::remove_all(folder);
    }
    const fs::path folder = fs::temp_directory_path() / ("tessaran_metafile_image_" + std::to_string(::getpid()));
};

TEST_F(MetafileImage, RegisteredOncePlacedByIndexAndInACellReadBackAsImages)
{
    if (!HasTool("pdftoppm") || !HasTool("pdfimages") || !HasTool("qpdf"))
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    const TdePicture picture = HalvesPicture();
    CountingEngine engine;
    PixelPage(engine, true, folder / "halves");
    std::vector<std::string> errors;
    engine.OnErrorMessage = [&errors](TdeBaseComponent *, const std::exception &e) { errors.push_back(e.what()); };

    engine.BeginDoc();
    const int index = engine.AddImageAsResource(picture);
    ASSERT_GE(index, 0);
    EXPECT_EQ(engine.AddImageAsResource(picture), index);
    // Placed twice by its index, at twice and at its own size.
    engine.DrawImage(TdeRect{100, 100, 300, 200}, index);
    engine.DrawImage(TdeRect{400, 100, 500, 150}, index);
    // And into a table cell; the cell form registers it again and finds it.
    engine.TableSettings().AutoAdjustColumnWidth = true;
    engine.BeginTable(100, 400, 2);
    engine.NewRow();
    engine.TextOut(0, u"Pump");
    engine.DrawImage(1, 100, 50, picture);
    engine.EndTable();
    EXPECT_EQ(engine.ResourceCount(), 1u);
    // Bytes that are no metafile are still refused.
    TdePicture broken = picture;
    broken.Data.resize(20);
    EXPECT_EQ(engine.AddImageAsResource(broken), -1);
    engine.EndDoc();
    EXPECT_EQ(errors, std::vector<std::string>{"Unknown Graphics format"});

    const std::string pdf = (folder / "halves.pdf").string();
    std::string report;
    EXPECT_EQ(RunCommand("qpdf --check '" + pdf + "'", &report), 0) << report;
    // The picture is one image object of its own size, drawn at each of
    // the three places (the reader scales it to each).
    std::string list;
    ASSERT_EQ(RunCommand("pdfimages -list '" + pdf + "'", &list), 0);
    std::istringstream lines(list);
    std::vector<std::string> images;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string page, number, type, width, height, color, comp, bpc, enc, interp, object;
        if (fields >> page >> number >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >> object &&
            type == "image")
            images.push_back(width + "x" + height + " " + color + " object " + object);
    }
    ASSERT_EQ(images.size(), 3u) << list;
    EXPECT_EQ(images[0].substr(0, 10), "100x50 rgb") << list;
    EXPECT_EQ(std::count(images.begin(), images.end(), images[0]), 3) << list;

    ASSERT_EQ(RunCommand("pdftoppm -r 96 -aa no -aaVector no '" + pdf + "' '" + (folder / "halves").string() + "'"), 0);
    const Image page = ReadPPM((folder / "halves-1.ppm").string());
    const auto at = [&](int x, int y) {
        const unsigned char *p = page.At(x, y);
        return RGB(p[0], p[1], p[2]);
    };
    // The stretched placement shows both halves across its whole width.
    EXPECT_EQ(at(110, 150), clRed);
    EXPECT_EQ(at(190, 150), clRed);
    EXPECT_EQ(at(210, 150), clBlue);
    EXPECT_EQ(at(290, 150), clBlue);
    EXPECT_EQ(at(420, 125), clRed);
    EXPECT_EQ(at(480, 125), clBlue);
    // The cell's picture: red and blue pixels in the table's row.
    int red = 0, blue = 0;
    for (int y = 390; y < std::min(page.Height, 520); ++y)
        for (int x = 0; x < page.Width; ++x) {
            red += at(x, y) == clRed;
            blue += at(x, y) == clBlue;
        }
    EXPECT_GT(red, 2000);
    EXPECT_GT(blue, 2000);
}

// A picture larger than its cell is fitted into the cell, a drawing as a
// bitmap of the same picture is: both halves show, side by side, in each.
TEST_F(MetafileImage, PicturesInCellsAreScaledToTheCell)
{
    if (!HasTool("pdftoppm") || !HasTool("qpdf"))
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    const TdePicture drawing = HalvesPicture();
    TBitmap raster;
    ASSERT_TRUE(DecodePicture(drawing, raster));
    const TdePicture bitmap = BitmapPicture(raster);
    for (const bool stretch : {false, true}) {
        SCOPED_TRACE(stretch ? "stretched" : "as set by default");
        TdeCustomPDFEngine engine;
        const std::string name = stretch ? "cells_stretched" : "cells";
        PixelPage(engine, stretch, folder / name);
        engine.BeginDoc();
        // Columns of 60 pixels: the 100 x 50 pictures are halved into them.
        engine.TableSettings().AutoAdjustColumnWidth = false;
        engine.TableSettings().SetColumnWidth(60);
        engine.BeginTable(100, 100, 2);
        engine.NewRow();
        engine.DrawImage(0, 100, 50, bitmap);
        engine.DrawImage(1, 100, 50, drawing);
        engine.EndTable();
        engine.EndDoc();
        const std::string pdf = (folder / (name + ".pdf")).string();
        std::string report;
        EXPECT_EQ(RunCommand("qpdf --check '" + pdf + "'", &report), 0) << report;
        ASSERT_EQ(RunCommand("pdftoppm -r 96 -aa no -aaVector no '" + pdf + "' '" + (folder / name).string() + "'"), 0);
        const Image page = ReadPPM((folder / (name + "-1.ppm")).string());
        // Red and blue columns of each cell: the whole picture, fitted.
        for (int cell = 0; cell < 2; ++cell) {
            int redLeft = page.Width, redRight = -1, blueLeft = page.Width, blueRight = -1;
            for (int y = 95; y < 160 && y < page.Height; ++y)
                for (int x = 100 + 60 * cell; x < 160 + 60 * cell; ++x) {
                    const unsigned char *p = page.At(x, y);
                    const TColor c = RGB(p[0], p[1], p[2]);
                    if (c == clRed) {
                        redLeft = std::min(redLeft, x);
                        redRight = std::max(redRight, x);
                    } else if (c == clBlue) {
                        blueLeft = std::min(blueLeft, x);
                        blueRight = std::max(blueRight, x);
                    }
                }
            ASSERT_GE(blueRight, 0) << "cell " << cell;
            ASSERT_GE(redRight, 0) << "cell " << cell;
            EXPECT_LT(redRight, blueLeft) << "cell " << cell;
            // Each half takes about half of the picture's fitted width.
            EXPECT_NEAR(redRight - redLeft + 1, blueRight - blueLeft + 1, 3) << "cell " << cell;
        }
    }
}

} // namespace
} // namespace tessaran
