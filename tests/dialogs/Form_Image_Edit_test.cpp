/*
 * Tests the image edit dialog and the GenerateImageAdjusted function. The fixture gives the
 * network two 400×300 background images stretched to 1000×600 and selects image 1. Open queues a
 * zero-delay timer before calling OpenForm, so the test's checks run while the dialog is up, and
 * then clicks Save if the dialog is still showing. The dialog tests check that opening writes
 * nothing, that each control writes into the image and redraws, the limits on the scaled size, the
 * reset buttons and the delete confirmation. The adjusted-bitmap test compares pixels against a
 * formula and against a stored PNG.
 */
#include "dialogs/Form_Image_Edit.h"

#include <cmath>
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "network/Network_Class.h"
#include "platform/Bitmap.h"
#include "platform/qt/Qt_Canvas.h"
#include "support/Recording_Main_Window.h"
#include "support/qt/Locale_Numbers.h"
#include "support/qt/Scripted_Dialogs.h"
#include "units/widgets/RightEdit.h"
#include "support/Test_Paths.h"

namespace tessaran {
namespace {

// Folder of reference PNGs; GenerateImageAdjusted's output is compared against a file here.
const QString kReferenceDir = QString::fromStdString(tessaran::test::TestDataDir() + "/dialogs/");

// A picture with every channel varying, so that fading and grey both show.
std::unique_ptr<TBitmap> TestPicture(int width, int height)
{
    // Red follows x from 0 to 255, green follows y, and blue cycles in steps of 4 every 64 pixels.
    // For width 400, x=399 gives red 399*255/399 = 255. The std::max guard avoids dividing by zero
    // when width or height is 1.
    auto picture = std::make_unique<TBitmap>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TColor red = static_cast<TColor>(x * 255 / std::max(1, width - 1));
            const TColor green = static_cast<TColor>(y * 255 / std::max(1, height - 1));
            const TColor blue = static_cast<TColor>((x + y) % 64 * 4);
            // Channels are packed with red in the low byte, green shifted 8 and blue shifted 16,
            // which is the layout the pixel checks below unpack.
            picture->SetPixel(x, y, red | green << 8 | blue << 16);
        }
    return picture;
}

class FormImageEdit : public ::testing::Test {
protected:
    FormImageEdit()
    {
        TNetwork &network = mainWindow.Network;
        // Only slots 1 and 2 are filled, matching the count of 2, so the index used to look up an
        // image starts at 1.
        network.BackgroundImagesCount = 2;
        for (int i = 1; i <= 2; ++i) {
            TBackgroundImage &image = network.BackgroundImages[static_cast<std::size_t>(i)];
            image.Bitmap = TestPicture(400, 300);
            image.ImageStretchWidth = 1000;
            image.ImageStretchHeight = 600;
        }
        // A nonzero point id is set so the delete test can see it cleared to 0.
        mainWindow.States.ImageId = 1;
        mainWindow.States.ImagePointId = 3;
    }
    TBackgroundImage &Image(int index = 1)
    {
        return mainWindow.Network.BackgroundImages[static_cast<std::size_t>(index)];
    }
    // Opens the dialog on image 1 and lets user act while it is up; the
    // dialog is closed afterwards if the user left it open.
    void Open(const std::function<void(TFormImageEdit &)> &user)
    {
        QTimer::singleShot(0, [&] {
            user(form);
            // Clicking Save closes the dialog so OpenForm returns; a handler that already closed
            // the dialog (delete) skips this click.
            if (form.isVisible())
                QTest::mouseClick(form.BitBtnSave, Qt::LeftButton);
        });
        form.OpenForm(1, mainWindow.Network, mainWindow.States);
    }

    // mainWindow is declared before form so it is fully built when form's initializer takes it.
    test::TRecordingMainWindow mainWindow;
    test::TScriptedDialogs dialogs;
    TFormImageEdit form{mainWindow};
};

TEST_F(FormImageEdit, ShowsTheImageWithoutWritingIt)
{
    Image().ImageOpacity = 60;
    Image().DisplayLayer = 3;
    Image().UseGreyScale = true;
    Open([](TFormImageEdit &f) {
        EXPECT_EQ(f.GroupBoxImage->title(), "  Image 1  ");
        EXPECT_EQ(f.LabelImageWidth->text(), "400");
        EXPECT_EQ(f.LabelImageHeight->text(), "300");
        EXPECT_EQ(f.RightEditScaledWidth->text(), "1000");
        EXPECT_EQ(f.RightEditScaledHeight->text(), "600");
        EXPECT_EQ(f.TrackBarOpacity->value(), 60);
        EXPECT_TRUE(f.CheckBoxGreyScale->isChecked());
        EXPECT_FALSE(f.CheckBoxHideImage->isChecked());
        // DisplayLayer 3 shows as index 2, because combo indices are one less than the layer, as
        // the change test confirms with index 0 becoming layer 1.
        EXPECT_EQ(f.ComboBoxDisplayLayer->currentIndex(), 2);
    });
    // Opening and then saving with no change records no call on the main window.
    EXPECT_TRUE(mainWindow.Calls.empty());
}

TEST_F(FormImageEdit, EachChangeGoesIntoTheNetworkAndRedraws)
{
    Open([this](TFormImageEdit &f) {
        // A programmatic setValue still fires the handler: it stores the opacity, builds
        // BitmapAdjusted and refreshes once. The three later changes bring the refresh count to 4.
        f.TrackBarOpacity->setValue(40);
        EXPECT_EQ(Image().ImageOpacity, 40);
        ASSERT_TRUE(Image().BitmapAdjusted);
        EXPECT_EQ(mainWindow.CallCount("RefreshScreen(false)"), 1);
        f.CheckBoxGreyScale->setChecked(true);
        f.CheckBoxHideImage->setChecked(true);
        f.ComboBoxDisplayLayer->setCurrentIndex(0);
        EXPECT_TRUE(Image().UseGreyScale);
        EXPECT_TRUE(Image().HideImage);
        EXPECT_EQ(Image().DisplayLayer, 1);
        EXPECT_EQ(mainWindow.CallCount("RefreshScreen(false)"), 4);
    });
    // Image 2 was never touched, so it keeps its default opacity.
    EXPECT_EQ(Image(2).ImageOpacity, 100);
}

TEST_F(FormImageEdit, ScaledSizesOutsideTheSheetAreRefused)
{
    const QString widthMessage = "Scaled image width cannot be greater than max canvas drawing width (18060 pixels)";
    const QString heightMessage =
        "Scaled image height cannot be greater than max canvas drawing height (12020 pixels)";
    struct Case {
        bool width;
        QString text;
        int stored;
        const QString *message;
    };
    // Values above the limit show a message and keep 1000. Empty, 0 and other values below 10 are
    // dropped silently. For example, "10" is stored but "9" for height keeps 600.
    const Case cases[] = {
        {true, "20000", 1000, &widthMessage}, {true, "5", 1000, nullptr},  {true, "", 1000, nullptr},
        {true, "0", 1000, nullptr},           {true, "18060", 18060, nullptr}, {true, "10", 10, nullptr},
        {false, "12021", 600, &heightMessage}, {false, "12020", 12020, nullptr}, {false, "9", 600, nullptr},
    };
    for (const Case &c : cases) {
        // The sizes are restored each round because accepted cases overwrite them.
        Image().ImageStretchWidth = 1000;
        Image().ImageStretchHeight = 600;
        if (c.message)
            dialogs.Expect(TDialogKind::Information, *c.message);
        Open([&](TFormImageEdit &f) { (c.width ? f.RightEditScaledWidth : f.RightEditScaledHeight)->setText(c.text); });
        EXPECT_EQ(c.width ? Image().ImageStretchWidth : Image().ImageStretchHeight, c.stored) << c.text.toStdString();
    }
    // The boxes take five digits and no sign or decimals.
    dialogs.Expect(TDialogKind::Information, "Maximum number of post-decimal digits reached.\r\rDelete some "
                                             "post-decimal digits and then update the value as required.");
    // The refused keys of "-1.5" never reach the box: it shows "1.", and
    // Enter commits what it shows.
    Open([](TFormImageEdit &f) {
        f.RightEditScaledWidth->clear();
        QTest::keyClicks(f.RightEditScaledWidth, test::Typed("-1.5"));
        EXPECT_EQ(f.RightEditScaledWidth->text(), test::Typed("1."));
        QTest::keyClick(f.RightEditScaledWidth, Qt::Key_Return);
        // After Enter, the value the box holds matches its shown text "1.".
        EXPECT_EQ(HeldText(f.RightEditScaledWidth), f.RightEditScaledWidth->text());
    });
    // This also checks that the post-decimal-digits message queued above actually appeared.
    EXPECT_TRUE(dialogs.AllShown());
}

TEST_F(FormImageEdit, ResetsSetTheSizesAndFlashTheBoxes)
{
    Open([this](TFormImageEdit &f) {
        // Fixing the aspect keeps width 1000 and derives the height as 1000*300/400 = 750, then
        // flashes the box yellow.
        QTest::mouseClick(f.BitBtnResetAspect, Qt::LeftButton);
        EXPECT_EQ(Image().ImageStretchHeight, 750);
        EXPECT_EQ(f.RightEditScaledHeight->text(), "750");
        EXPECT_EQ(f.RightEditScaledHeight->palette().color(QPalette::Base), QColor(255, 255, 0));
        // The flash lasts a second; a loaded machine may run its timer late.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return f.RightEditScaledHeight->palette().color(QPalette::Base) != QColor(255, 255, 0); }, 5000));

        // Resetting the size restores the bitmap's own 400×300.
        QTest::mouseClick(f.BitBtnResetSize, Qt::LeftButton);
        EXPECT_EQ(Image().ImageStretchWidth, 400);
        EXPECT_EQ(Image().ImageStretchHeight, 300);
        EXPECT_EQ(f.RightEditScaledWidth->text(), "400");
        EXPECT_EQ(f.RightEditScaledWidth->palette().color(QPalette::Base), QColor(255, 255, 0));
    });
}

TEST_F(FormImageEdit, DeleteAsksThenClosesWithNoImageSelected)
{
    const QString question = "Are you sure you wish to delete this image?";
    // Answering No must leave both the count and the selection unchanged.
    dialogs.Expect(TDialogKind::Confirmation, question, DialogNo);
    Open([](TFormImageEdit &f) { QTest::mouseClick(f.BitBtnDeleteImage, Qt::LeftButton); });
    EXPECT_EQ(mainWindow.Network.BackgroundImagesCount, 2);
    EXPECT_EQ(mainWindow.States.ImageId, 1);

    dialogs.Expect(TDialogKind::Confirmation, question, DialogYes);
    bool closed = false;
    Open([&](TFormImageEdit &f) {
        QTest::mouseClick(f.BitBtnDeleteImage, Qt::LeftButton);
        // Visibility is read right after the click, before Open's Save fallback runs.
        closed = !f.isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(mainWindow.Network.BackgroundImagesCount, 1);
    EXPECT_EQ(mainWindow.States.ImageId, 0);
    EXPECT_EQ(mainWindow.States.ImagePointId, 0);
}

TEST(GenerateImageAdjusted, FadesOverWhiteAndTurnsGrey)
{
    TBackgroundImage image;
    image.Bitmap = TestPicture(64, 48);
    // Opacity 40 maps to alpha 40*2.55 = 102 of 255, the figure used in the check below.
    image.ImageOpacity = 40;
    image.UseGreyScale = true;
    GenerateImageAdjusted(image);
    ASSERT_TRUE(image.BitmapAdjusted);
    const TBitmap &adjusted = *image.BitmapAdjusted;
    ASSERT_EQ(adjusted.Width(), 64);
    ASSERT_EQ(adjusted.Height(), 48);

    // Each pixel: the colour over white at alpha 102/255, then luminance.
    for (int y = 0; y < 48; y += 7)
        for (int x = 0; x < 64; x += 5) {
            const TColor source = image.Bitmap->Pixel(x, y);
            // This blends each channel over white: channel 0 becomes 153 and channel 255 stays
            // 255.
            auto faded = [](int channel) { return channel * 102.0 / 255 + 255 * (1 - 102.0 / 255); };
            // The luminance weights sum to 1, so white stays 255. The tolerance of 2 allows for
            // rounding in the function.
            const double grey = 0.2989 * faded(source & 0xFF) + 0.587 * faded((source >> 8) & 0xFF) +
                                0.1141 * faded((source >> 16) & 0xFF);
            const TColor pixel = adjusted.Pixel(x, y);
            EXPECT_NEAR(pixel & 0xFF, grey, 2.0) << x << "," << y;
            // A grey pixel has all three channels equal.
            EXPECT_EQ(pixel & 0xFF, (pixel >> 8) & 0xFF);
            EXPECT_EQ(pixel & 0xFF, (pixel >> 16) & 0xFF);
        }

    const QImage rendered = ToQImage(adjusted).convertToFormat(QImage::Format_RGB32);
    const QString path = kReferenceDir + "image_adjusted_40_grey.png";
    // With this variable set, the reference is rewritten from this run before it is read, so the
    // comparison only guards later runs.
    if (qEnvironmentVariableIsSet("TESSARAN_WRITE_REFERENCES")) {
        QDir().mkpath(kReferenceDir);
        ASSERT_TRUE(rendered.save(path));
    }
    // Both images are converted to RGB32 so the comparison ignores the file's stored format.
    const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull()) << "missing reference " << path.toStdString();
    EXPECT_EQ(rendered, reference);

    image.UseGreyScale = false;
    image.ImageOpacity = 100;
    GenerateImageAdjusted(image);
    // At full opacity with no grey the adjusted copy matches the source. The corner (63,47) has
    // red and green at 255, so a stray fade would show there.
    EXPECT_EQ(image.BitmapAdjusted->Pixel(63, 47), image.Bitmap->Pixel(63, 47));
}

} // namespace
} // namespace tessaran
