// The reader every picture import goes through: the background picture, the
// pump sheet for the digitiser and the pump logo each take what the others
// take, whatever the picture's shape, and none takes a cut-off file.
#include "platform/qt/Picture_File.h"

#include "support/qt/Scanned_Pictures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tessaran::test {
namespace {

struct TImport {
    const char *Name;
    std::function<QSize(QSize)> SizeFor;
};

// The sizes the three imports ask for: the background keeps the picture's
// shape within 2000 x 2000, the digitiser's sheet is 932 x 569 whatever the
// shape, a logo is 1000 wide.
const TImport Imports[] = {
    {"background",
     [](QSize original) {
         const double scale = std::min({1.0, 2000.0 / original.width(), 2000.0 / original.height()});
         return QSize(static_cast<int>(original.width() * scale), static_cast<int>(original.height() * scale));
     }},
    {"pump sheet", [](QSize) { return QSize(932, 569); }},
    {"logo",
     [](QSize original) {
         return QSize(1000, static_cast<int>(std::min(4000.0, std::trunc(1000.0 * original.height() /
                                                                          original.width()))));
     }},
};

TEST(PictureImport, EveryImportTakesAScannedPageOfAnyShape)
{
    QTemporaryDir folder;
    for (const QSize page : ScannedPages) {
        const QString path = WritePictureFile(
            folder.filePath(QString("page%1x%2.jpg").arg(page.width()).arg(page.height())), JpegOf(page));
        for (const TImport &import : Imports) {
            SCOPED_TRACE(std::string(import.Name) + " of " + std::to_string(page.width()) + " x " +
                         std::to_string(page.height()));
            const TPictureForImport read = ReadPictureForImport(path, import.SizeFor, {"jpeg", "bmp"});
            EXPECT_EQ(read.Message, "");
            ASSERT_FALSE(read.Picture.isNull());
            EXPECT_EQ(read.Original, page);
            // Decoded near the size asked for, never whole.
            EXPECT_LT(static_cast<qint64>(read.Picture.width()) * read.Picture.height(),
                      static_cast<qint64>(page.width()) * page.height() / 2);
        }
    }
}

TEST(PictureImport, AJpegCutOffPartWayIsRefusedAsIncomplete)
{
    QTemporaryDir folder;
    const QSize size(640, 480);
    for (const bool progressive : {false, true}) {
        const QByteArray whole = JpegOf(size, true, progressive);
        ASSERT_TRUE(JpegDataComplete(whole));
        // What follows the end of the picture (a camera's trailer) is no harm.
        const QByteArray trailed = whole + QByteArray(300, '\x5A');
        for (const double kept : {0.1, 0.5, 0.9, 0.999}) {
            SCOPED_TRACE(std::string(progressive ? "progressive" : "baseline") + ", kept " + std::to_string(kept));
            const QByteArray cut = CutOff(whole, kept);
            EXPECT_FALSE(JpegDataComplete(cut));
            const QString path = WritePictureFile(folder.filePath("cut.jpg"), cut);
            for (const TImport &import : Imports) {
                SCOPED_TRACE(import.Name);
                const TPictureForImport read = ReadPictureForImport(path, import.SizeFor);
                EXPECT_TRUE(read.Picture.isNull());
                EXPECT_EQ(read.Message, CutOffJpegMessage);
            }
        }
        for (const QByteArray &sound : {whole, trailed}) {
            const QString path = WritePictureFile(folder.filePath("sound.jpg"), sound);
            const TPictureForImport read = ReadPictureForImport(path, Imports[0].SizeFor);
            EXPECT_EQ(read.Message, "");
            EXPECT_EQ(read.Picture.size(), size);
        }
    }
}

} // namespace
} // namespace tessaran::test
