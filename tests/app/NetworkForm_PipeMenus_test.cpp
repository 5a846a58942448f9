// The item chooser, the pipe context menu, zoom to the selection and the
// import of background images.
#include "Drawing_Fixture.h"
#include "platform/Stream.h"
#include "support/qt/Scanned_Pictures.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>

#include <zlib.h>

namespace tessaran::test {
namespace {

using PipeMenus = DrawingTest;

TEST_F(PipeMenus, TheChooserLeavesOneItemOfThePipeOrNone)
{
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy);
    const int p = Pipe(a, b);
    TPipe &pipe = Net().GetPipe(p);
    pipe.PumpCount = 1;
    pipe.ComponentPressureCount = 1;
    // The pump stands near the start of its pipe; the component beside it.
    pipe.ComponentPressurePositionPercentageAlongPipe = 4.5;
    // The arrow tool is set so a left click selects instead of drawing, and the refresh comes
    // before the check, which reads the items' drawn positions.
    form->ToolButtonCursorArrowClick();
    form->RefreshScreenImageOnly(true);
    // Pump and component lie within 10 pixels of each other, so one click lands on both items and
    // brings up the chooser menu rather than a single item's dialog.
    ASSERT_TRUE(TNetworkForm::CheckXYMatch(pipe.Pump.x, pipe.Pump.y, pipe.ComponentPressurex,
                                           pipe.ComponentPressurey, 10));

    // offered collects the enabled actions of each menu shown; choice names the action to pick,
    // and an empty choice dismisses the menu.
    std::vector<QString> offered;
    QString choice = "ShowPump1";
    // Stands in for running the menu. It checks that the chooser is PopupMenu2 and that the
    // drawing is disabled while it is open, then triggers the chosen action and returns it, or
    // returns nullptr as a closed menu does.
    form->ExecPopupMenu = [&](QMenu &menu, const QPoint &) -> QAction * {
        EXPECT_EQ(menu.objectName(), "PopupMenu2");
        EXPECT_FALSE(form->NetworkImage->isEnabled());
        offered.clear();
        for (QAction *action : menu.actions())
            if (action->isEnabled())
                offered.push_back(action->objectName());
        // findChild finds actions the menu owns; actions that were only added to it are not its
        // children, so the loop over menu.actions() matches them by name as a fallback.
        QAction *chosen = choice.isEmpty() ? nullptr : menu.findChild<QAction *>(choice);
        if (!chosen)
            for (QAction *action : menu.actions())
                if (action->objectName() == choice)
                    chosen = action;
        if (chosen)
            chosen->trigger();
        return chosen;
    };
    Click(pipe.Pump.x, pipe.Pump.y);
    // Only the two items on this pipe are enabled, with the component listed before the pump.
    EXPECT_EQ(offered, (std::vector<QString>{"ShowComponent1", "ShowPump1"}));
    // Picking ShowPump1 opens the pump dialog for pipe p, and the drawing is enabled again once
    // the menu returns.
    EXPECT_EQ(itemDialogs.Calls, std::vector<std::string>{"Pump " + std::to_string(p)});
    EXPECT_TRUE(form->NetworkImage->isEnabled());

    // Second round: dismissing the chooser opens no dialog and clears both item pipe ids, so
    // neither item stays chosen.
    itemDialogs.Calls.clear();
    choice.clear();
    Click(pipe.Pump.x, pipe.Pump.y);
    EXPECT_TRUE(itemDialogs.Calls.empty());
    EXPECT_EQ(States().PumpPipeId, 0);
    EXPECT_EQ(States().ComponentPressurePipeId, 0);
}

TEST_F(PipeMenus, TheContextMenuOpensOnlyForTheHighlightedPipeInDesignMode)
{
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy);
    const int p = Pipe(a, b);
    // Counts how often the pipe menu PopupMenu1 is shown; returning nullptr closes it with no
    // command.
    int menus = 0;
    form->ExecPopupMenu = [&](QMenu &menu, const QPoint &) -> QAction * {
        EXPECT_EQ(menu.objectName(), "PopupMenu1");
        ++menus;
        return nullptr;
    };
    // A right click at the middle of the pipe, sent as a context menu event carrying both widget
    // and screen coordinates.
    auto rightClick = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, At(ox + 200, oy), form->NetworkImage->mapToGlobal(At(ox + 200, oy)));
        QApplication::sendEvent(form->NetworkImage, &event);
    };
    // The first right click finds pipe p, but the pipe is not yet highlighted, so no menu opens.
    rightClick();
    EXPECT_EQ(menus, 0);
    EXPECT_EQ(States().PipeIdClick1, p);
    // Highlighted but in results mode there is still no menu; it opens only back in design mode.
    States().CurrentPipeIdSelected = p;
    form->ResultsMode = true;
    rightClick();
    EXPECT_EQ(menus, 0);
    form->ResultsMode = false;
    rightClick();
    EXPECT_EQ(menus, 1);

    // Its own commands on the highlighted pipe.
    form->PreventBackflow1Click();
    EXPECT_TRUE(Net().GetPipe(p).PreventBackflow);
    // With an FCV on the pipe, the command only explains that backflow is already prevented, and
    // the flag stays set.
    AddValveOn(p, FCV);
    dialogs.Expect(TDialogKind::Information,
                   "Backflow is already prevented on pipes that contain a control valve (FCV,PRV,BPV).\r ");
    form->PreventBackflow1Click();
    EXPECT_TRUE(Net().GetPipe(p).PreventBackflow);
    // Close Pipe toggles: the second click opens the pipe again.
    form->ClosePipe1Click();
    EXPECT_TRUE(Net().IsPipeClosed(p));
    form->ClosePipe1Click();
    EXPECT_FALSE(Net().IsPipeClosed(p));
}

TEST_F(PipeMenus, ZoomToSelectionWithoutOneStepsUpToFourHundredPercent)
{
    // Ten clicks with nothing selected step the scale up and stop at 400%, which both the combo
    // box text and a MetaFileScale of 4.0 show.
    for (int i = 0; i < 10; ++i)
        form->ToolButtonZoomSelectionClick();
    EXPECT_EQ(form->ScaleComboBox1->currentText(), "400%");
    EXPECT_DOUBLE_EQ(form->MetaFileScale, 4.0);
}

TEST_F(PipeMenus, ZoomToASmallSelectionShowsItAtFourHundredPercentAndDropsIt)
{
    // The joint lies inside the dragged rectangle from (ox, oy) to (ox + 100, oy + 80), so the
    // selection tool marks it.
    const int a = JointAt(ox + 40, oy + 40);
    form->ToolButtonSelectionClick();
    Drag(ox, oy, ox + 100, oy + 80);
    ASSERT_TRUE(Net().GetNode(a).Selected);
    // A selection this small is shown at the 400% limit, with the view offset 25 units above and
    // to the left of the drag's corner, and the selection is cleared afterwards.
    form->ToolButtonZoomSelectionClick();
    EXPECT_EQ(form->ScaleComboBox1->currentText(), "400%");
    EXPECT_EQ(form->MetaFileOffsetX, ox - 25);
    EXPECT_EQ(form->MetaFileOffsetY, oy - 25);
    EXPECT_EQ(States().SelectionStatus, 0);
    EXPECT_FALSE(Net().GetNode(a).Selected);
}

TEST_F(PipeMenus, ImportedImagesAreLimitedInNumberAndSize)
{
    // Writes a plain picture of w x h pixels into the test folder and returns its path.
    auto picture = [&](const char *name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    };
    // Wide and tall each exceed the limit on a different side; small is far under it and imports
    // without a message.
    const QString wide = picture("wide.png", 4000, 1000), tall = picture("tall.png", 1000, 3000);
    const QString small = picture("small.png", 30, 20);

    // 4000 x 1000 is halved to bring the longer side to 2000, giving 2000 x 500.
    dialogs.FileNames.push_back(wide);
    dialogs.Expect(TDialogKind::Information,
                   "Original image is too large at 4000 x 1000 pixels\r\rOn loading the master image will "
                   "automatically be \rscaled down to 2000 x 500 pixels\r\rNote: The image can then be positioned "
                   "and resized on the drawing as appropriate.\r");
    form->ImportImageClick();
    // Background images are numbered from 1.
    ASSERT_EQ(Net().BackgroundImagesCount, 1);
    EXPECT_EQ(Net().BackgroundImages[1].Bitmap->Width(), 2000);
    EXPECT_EQ(Net().BackgroundImages[1].ImageStretchHeight, 500);
    // After an import the form is left in DrawingDragNode.
    EXPECT_EQ(form->DrawingObject, DrawingDragNode);

    // For 1000 x 3000 the factor is 2000 / 3000, and 1000 x 2000 / 3000 = 666.67 is cut to 666.
    dialogs.FileNames.push_back(tall);
    dialogs.Expect(TDialogKind::Information,
                   "Original image is too large at 1000 x 3000 pixels\r\rOn loading the master image will "
                   "automatically be \rscaled down to 666 x 2000 pixels\r\rNote: The image can then be positioned "
                   "and resized on the drawing as appropriate.\r");
    form->ImportImageClick();
    EXPECT_EQ(Net().BackgroundImages[2].ImageStretchWidth, 666);
    EXPECT_EQ(Net().BackgroundImages[2].ImageStretchHeight, 2000);

    // A file that is no picture takes no slot.
    QFile broken(folder.filePath("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    // The reader's own reason, unsupported format, follows the fixed first line of the message.
    dialogs.FileNames.push_back(broken.fileName());
    dialogs.Expect(TDialogKind::Information,
                   "Image File cannot be loaded: Error occured.\r\rUnsupported image format.\r");
    form->ImportImageClick();
    EXPECT_EQ(Net().BackgroundImagesCount, 2);

    // Eight small pictures fill slots 3 to 10 with no message and reach the limit of ten.
    for (int i = 3; i <= 10; ++i) {
        dialogs.FileNames.push_back(small);
        form->ImportImageClick();
    }
    ASSERT_EQ(Net().BackgroundImagesCount, 10);
    // An eleventh is refused with a message, and the count stays at 10.
    dialogs.FileNames.push_back(small);
    dialogs.Expect(TDialogKind::Information,
                   "Max number of background images is 10\r\rNo further images can be imported.\r\r");
    form->ImportImageClick();
    EXPECT_EQ(Net().BackgroundImagesCount, 10);
}

// Pictures as people have them, beyond what the image reader takes whole by
// default (a phone photo of 48 million pixels, a plan scanned at 300 dpi), are
// decoded at the size the import makes of them.
TEST_F(PipeMenus, LargePhotosAndScansImportScaled)
{
    // Each case gives a picture's size and the size the import scales it to, with the longer side
    // becoming 2000: 8000 x 6000 scaled by a quarter is 2000 x 1500, and 4967 x 2000 / 7016 =
    // 1415.9 is cut to 1415.
    struct Case {
        const char *Name;
        int Width, Height;
        int ScaledWidth, ScaledHeight;
    };
    const Case cases[] = {
        {"phone.jpg", 8000, 6000, 2000, 1500},
        {"square.jpg", 5800, 5800, 2000, 2000},
        {"plan.png", 7016, 4967, 2000, 1415},
    };
    const QColor colour(30, 120, 200);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = folder.filePath(c.Name);
        {
            // The picture is built and saved in its own block, so its pixels are released before
            // the import reads the file; the JPEG files are saved at quality 90 and the PNG at 0.
            QImage picture(c.Width, c.Height, QImage::Format_RGB32);
            picture.fill(colour);
            ASSERT_TRUE(picture.save(path, nullptr, QString(c.Name).endsWith(".png") ? 0 : 90));
        }
        // The new image's slot is the count before plus one, so the cases can share one network.
        const int before = Net().BackgroundImagesCount;
        dialogs.FileNames.push_back(path);
        dialogs.Expect(TDialogKind::Information,
                       QString("Original image is too large at %1 x %2 pixels\r\rOn loading the master image will "
                               "automatically be \rscaled down to %3 x %4 pixels\r\rNote: The image can then be "
                               "positioned and resized on the drawing as appropriate.\r")
                           .arg(c.Width)
                           .arg(c.Height)
                           .arg(c.ScaledWidth)
                           .arg(c.ScaledHeight));
        form->ImportImageClick();
        // AllShown confirms the expected scaling message was shown.
        EXPECT_TRUE(dialogs.AllShown());
        ASSERT_EQ(Net().BackgroundImagesCount, before + 1);
        const TBackgroundImage &image = Net().BackgroundImages[static_cast<std::size_t>(before + 1)];
        EXPECT_EQ(image.Bitmap->Width(), c.ScaledWidth);
        EXPECT_EQ(image.Bitmap->Height(), c.ScaledHeight);
        // JPEG compression shifts colours a little, so the middle pixel is compared to the fill
        // colour within 3 per channel.
        const TColor middle = image.Bitmap->Pixel(c.ScaledWidth / 2, c.ScaledHeight / 2);
        EXPECT_NEAR(GetRValue(middle), colour.red(), 3);
        EXPECT_NEAR(GetGValue(middle), colour.green(), 3);
        EXPECT_NEAR(GetBValue(middle), colour.blue(), 3);
    }
}

// A PNG whose header declares width x height and whose pixel data is empty.
QByteArray pngWithoutPixels(quint32 width, quint32 height)
{
    // The file is built by hand: the eight-byte PNG signature, then an IHDR chunk, an empty IDAT
    // chunk and an IEND chunk.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Appends one chunk as PNG lays it out: the data length as four big-endian bytes, then the
    // four-letter type and the data, then the CRC-32 that zlib computes over type and data.
    auto chunk = [&](const char *type, const QByteArray &data) {
        const QByteArray body = QByteArray(type, 4) + data;
        const auto size = static_cast<quint32>(data.size());
        const auto crc = static_cast<quint32>(
            ::crc32(0, reinterpret_cast<const Bytef *>(body.constData()), static_cast<uInt>(body.size())));
        // The loop writes the length first, then puts the body in front of the CRC, so the body
        // lands between the two numbers.
        for (const quint32 value : {size, crc}) {
            if (value == crc)
                png += body;
            for (int shift = 24; shift >= 0; shift -= 8)
                png.append(static_cast<char>((value >> shift) & 0xFF));
        }
    };
    // IHDR data holds width and height as 32-bit values, most significant byte first; 20000 gives
    // the bytes 0x00, 0x00, 0x4E, 0x20.
    QByteArray header;
    for (const quint32 value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(static_cast<char>((value >> shift) & 0xFF));
    header.append(QByteArray("\x08\x02\x00\x00\x00", 5)); // 8-bit RGB
    chunk("IHDR", header);
    // An IDAT with no bytes declares the picture but holds no pixels.
    chunk("IDAT", QByteArray());
    chunk("IEND", QByteArray());
    return png;
}

// A picture that cannot be read says why, and takes no slot.
TEST_F(PipeMenus, APictureThatCannotBeReadSaysWhy)
{
    // Each case is a file's bytes and the cause that should follow the message's fixed first line;
    // 20000 x 20000 is 400 million pixels, five times the 80 million allowed.
    const struct {
        const char *Name;
        QByteArray Bytes;
        std::string Cause;
    } cases[] = {
        {"notes.png", "not a picture", "Unsupported image format."},
        {"huge.png", pngWithoutPixels(20000, 20000),
         "The picture is too large: 20000 x 20000 pixels; at most 80 million pixels can be read."},
        {"empty.png", pngWithoutPixels(300, 200), "Unable to read image data."},
        // An interrupted download: the decoder would fill the rest with grey.
        {"cut.jpg", test::CutOff(test::JpegOf(QSize(1200, 900), true), 0.6),
         "The picture's data is damaged or incomplete: the file ends before the picture does (an interrupted "
         "download or copy)."},
    };
    // In every case the message carries the cause and no background image is added, so the count
    // stays at 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QFile file(folder.filePath(c.Name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Bytes);
        file.close();
        dialogs.FileNames.push_back(file.fileName());
        dialogs.Expect(TDialogKind::Information,
                       QString::fromStdString("Image File cannot be loaded: Error occured.\r\r" + c.Cause + "\r"));
        form->ImportImageClick();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(Net().BackgroundImagesCount, 0);
    }
}

// As many pictures as a network holds, each scaled by the import to its
// largest, 2000 x 2000, with its adjusted copy: the file the editors make is
// far beyond the bound for tables, and saves and opens again by the window's
// own open without a word.
TEST_F(PipeMenus, ImportedImagesAtTheLargestSaveAndOpenAgain)
{
    // A 2500 x 2500 picture scales down to 2000 x 2000, the largest size an imported picture is
    // kept at.
    QImage image(2500, 2500, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = folder.filePath("large.png");
    ASSERT_TRUE(image.save(path));
    // Ten imports reach the most background images a network holds.
    constexpr int Pictures = 10;
    for (int i = 0; i < Pictures; ++i) {
        dialogs.FileNames.push_back(path);
        dialogs.Expect(TDialogKind::Information,
                       "Original image is too large at 2500 x 2500 pixels\r\rOn loading the master image will "
                       "automatically be \rscaled down to 2000 x 2000 pixels\r\rNote: The image can then be "
                       "positioned and resized on the drawing as appropriate.\r");
        form->ImportImageClick();
    }
    ASSERT_EQ(Net().BackgroundImagesCount, Pictures);
    const std::string file = folder.filePath("large.trz").toStdString();
    Net().SaveToFile(file);
    // The saved file must exceed MaxReadFileBytes, so the open below shows that a network file
    // this large still loads.
    ASSERT_GT(QFileInfo(QString::fromStdString(file)).size(), MaxReadFileBytes);

    // LoadFileName opens the file with no dialog, restores all ten pictures, and records the file
    // as current.
    form->LoadFileName(file);
    EXPECT_TRUE(dialogs.AllShown());
    ASSERT_EQ(Net().BackgroundImagesCount, Pictures);
    EXPECT_EQ(form->CurrentFilename, file);
    // The last picture, slot 10, has 2000 pixels in its original copy and in its adjusted copy.
    EXPECT_EQ(Net().BackgroundImages[Pictures].Bitmap->Width(), 2000);
    EXPECT_EQ(Net().BackgroundImages[Pictures].BitmapAdjusted->Height(), 2000);
}

} // namespace
} // namespace tessaran::test
