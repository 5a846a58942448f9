/*
 * These tests drive the network form's viewport through its own click, wheel and scroll handlers.
 * They then read MetaFileScale and MetaFileOffsetX/Y, which map a drawing coordinate p to the
 * screen pixel (p - offset) * scale. They cover the scale list's ends, zooming about the view's
 * centre, fitting the drawing with its labels, fitting a pipe or node into a given band, and
 * coordinate mapping and snapping. They also cover which refreshes mark the network changed, how a
 * background picture is prepared once and reused, and how many times each view change replays the
 * drawing onto the screen image.
 */
#include "Main_Window_Fixture.h"

#include "app/Viewport_Geometry.h"
#include "drawing/MetaFileDrawing_Class.h"
#include "platform/Metafile.h"
#include "platform/Picture_Shelf.h"

#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

#include <functional>
#include <memory>

namespace tessaran::test {
namespace {

using Viewport = MainWindowTest;

// Sets the list's index and then runs the handler, as a person's choice would; the tests read the
// scale only after the handler has run.
void chooseScale(TNetworkForm &form, int index)
{
    form.ScaleComboBox1->setCurrentIndex(index);
    form.ScaleComboBox1Click();
}

TEST_F(Viewport, ZoomStopsAtBothEndsOfTheScaleList)
{
    // Index 14 is the largest scale, 4.0. Zooming in there must leave the index, the scale and
    // both offsets untouched.
    chooseScale(*form, 14);
    ASSERT_DOUBLE_EQ(form->MetaFileScale, 4.0);
    const int x = form->MetaFileOffsetX, y = form->MetaFileOffsetY;
    form->ToolButtonZoomInClick();
    EXPECT_EQ(form->ScaleComboBox1->currentIndex(), 14);
    EXPECT_DOUBLE_EQ(form->MetaFileScale, 4.0);
    EXPECT_EQ(form->MetaFileOffsetX, x);
    EXPECT_EQ(form->MetaFileOffsetY, y);

    // Index 0 is the smallest scale, 0.2, where zooming out must likewise change nothing.
    chooseScale(*form, 0);
    ASSERT_DOUBLE_EQ(form->MetaFileScale, 0.2);
    const int x0 = form->MetaFileOffsetX, y0 = form->MetaFileOffsetY;
    form->ToolButtonZoomOutClick();
    EXPECT_EQ(form->ScaleComboBox1->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(form->MetaFileScale, 0.2);
    EXPECT_EQ(form->MetaFileOffsetX, x0);
    EXPECT_EQ(form->MetaFileOffsetY, y0);
}

TEST_F(Viewport, ZoomKeepsTheCentreOfTheView)
{
    form->ZoomtoFitonScreen1Click();
    // The view's centre in drawing units at scale 1: the offset plus half the view.
    const double centreX = form->MetaFileOffsetX + form->ViewWidth() / 2.0;
    const double centreY = form->MetaFileOffsetY + form->ViewHeight() / 2.0;
    form->ToolButtonZoomInClick();
    EXPECT_DOUBLE_EQ(form->MetaFileScale, 1.25);
    // At 1.25 the half view covers ViewWidth / 2 / 1.25 drawing units. For an 800-pixel view that
    // is 320 instead of 400, so the offset must grow by 80 to keep the centre. The tolerance of 2
    // allows for integer offsets.
    EXPECT_NEAR(form->MetaFileOffsetX + form->ViewWidth() / 2.0 / 1.25, centreX, 2);
    EXPECT_NEAR(form->MetaFileOffsetY + form->ViewHeight() / 2.0 / 1.25, centreY, 2);
}

TEST_F(Viewport, ZoomToFitOfAnEmptyNetworkCentresTheSheet)
{
    chooseScale(*form, 12);
    // The view is first moved and rescaled, so the fit must reset both rather than keep them.
    form->ScrollBar1->setValue(100);
    form->ZoomtoFitonScreen1Click();
    EXPECT_EQ(form->ScaleComboBox1->currentIndex(), ScaleIndex100);
    EXPECT_DOUBLE_EQ(form->MetaFileScale, 1.0);
    EXPECT_NEAR(form->MetaFileOffsetX + form->ViewWidth() / 2, 9030, 2);
    EXPECT_NEAR(form->MetaFileOffsetY + form->ViewHeight() / 2, 6010, 2);
}

TEST_F(Viewport, ZoomToFitShowsAWideNetworkWhole)
{
    const int a = AddNodeAt(*form->CurrentNetwork, 1000, 3000, Tank);
    // The second tank lies three view widths to the right, so at 100 % the span cannot fit. The
    // scale must drop below about a third.
    const int b = AddNodeAt(*form->CurrentNetwork, 1000 + 3 * form->ViewWidth(), 3400, Tank);
    AddPipeBetween(*form->CurrentNetwork, a, b);
    form->ZoomtoFitonScreen1Click();
    EXPECT_LT(form->MetaFileScale, 0.34);
    // Both tanks must map to pixels inside 0 .. ViewWidth.
    const int leftPixel = static_cast<int>((1000 - form->MetaFileOffsetX) * form->MetaFileScale);
    const int rightPixel = static_cast<int>((1000 + 3 * form->ViewWidth() - form->MetaFileOffsetX) * form->MetaFileScale);
    EXPECT_GE(leftPixel, 0);
    EXPECT_LE(rightPixel, form->ViewWidth());
}

TEST_F(Viewport, ZoomToFitShowsTheLabelsAtTheDrawingsEdges)
{
    // Two tanks just less than a view apart: their nodes fit at 100 %, but
    // the left tank's name reaches out to the left of it.
    const int a = AddNodeAt(*form->CurrentNetwork, 1000, 3000, Tank);
    const int b = AddNodeAt(*form->CurrentNetwork, 1000 + form->ViewWidth() - 10, 3000, Tank);
    form->CurrentNetwork->GetNode(a).Name = "A tank with a long name at the left edge";
    form->CurrentNetwork->GetNode(b).Name = "Right";
    AddPipeBetween(*form->CurrentNetwork, a, b);
    form->ZoomtoFitonScreen1Click();
    const TNode &left = form->CurrentNetwork->GetNode(a);
    // A negative labelRelativex puts the name's left edge left of the node. The fit must then keep
    // the label's own left edge on screen, not just the node.
    ASSERT_LT(left.labelRelativex, -100); // written by the render: the name's width
    const int labelPixel =
        static_cast<int>((left.x + left.labelRelativex - form->MetaFileOffsetX) * form->MetaFileScale);
    EXPECT_GE(labelPixel, 0);
    const int rightPixel = static_cast<int>((form->CurrentNetwork->GetNode(b).x - form->MetaFileOffsetX) *
                                            form->MetaFileScale);
    EXPECT_LE(rightPixel, form->ViewWidth());
}

TEST_F(Viewport, MappingAndSnappingFollowTheViewAndTheDrawingMode)
{
    // Offsets are zeroed so the mapping below is pure division by the scale.
    chooseScale(*form, 3); // 50 %
    form->MetaFileOffsetX = 0;
    form->MetaFileOffsetY = 0;
    int x = 0, y = 0;
    // At 50 % a screen point becomes drawing (123 / 0.5, 45 / 0.5) = (246, 90).
    form->CalcMetaFileDrawingXY(123, 45, x, y);
    EXPECT_EQ(x, 246);
    EXPECT_EQ(y, 90);
    // Integer halves give screen (19, 30), which is drawing (38, 60) before snapping. Snapping
    // moves them to (40, 80).
    form->CalcMetaFileDrawingSnapToGridXY(39 / 2, 61 / 2, x, y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 80);
    // In isometric mode the same snap moves x = 45 to 60 with y = 0.
    form->CurrentNetwork->IsometricDrawing = true;
    x = 45, y = 0;
    form->CalcSnapToGridXY(x, y);
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 0);

    // Two nodes share x = 45; only the selected one may be snapped.
    const int node = AddNodeAt(*form->CurrentNetwork, 45, 0);
    const int other = AddNodeAt(*form->CurrentNetwork, 45, 3);
    form->CurrentNetwork->GetNode(node).Selected = true;
    form->SetSelectedNodesXYSnapToGrid();
    EXPECT_EQ(form->CurrentNetwork->GetNode(node).x, 60);
    EXPECT_EQ(form->CurrentNetwork->GetNode(other).x, 45); // not selected
}

TEST_F(Viewport, TheWheelZoomsAnywhereOnTheWindow)
{
    form->ZoomtoFitonScreen1Click();
    // Builds a vertical wheel event with the given angle delta over a widget, at a local point of
    // (10, 10).
    auto turn = [&](QWidget *over, int delta) {
        QWheelEvent wheel(QPointF(10, 10), over->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &wheel);
    };
    // 120 is one standard wheel notch: one step up the scale list, even over widgets other than
    // the image.
    turn(form->NetworkImage, 120);
    EXPECT_EQ(form->ScaleComboBox1->currentIndex(), ScaleIndex100 + 1);
    turn(form->LeftPanel1, -120);
    EXPECT_EQ(form->ScaleComboBox1->currentIndex(), ScaleIndex100);
    // A delta of 10 is less than a notch and must not change the index.
    turn(form->ScrollBar1, 10); // too small a turn
    EXPECT_EQ(form->ScaleComboBox1->currentIndex(), ScaleIndex100);
}

TEST_F(Viewport, ScrollBarsMoveTheViewWithoutRendering)
{
    // Each scroll bar value becomes the matching offset directly.
    form->ScrollBar1->setValue(3000);
    form->ScrollBar2->setValue(2000);
    EXPECT_EQ(form->MetaFileOffsetX, 3000);
    EXPECT_EQ(form->MetaFileOffsetY, 2000);
}

TEST_F(Viewport, AnItemOnTheScreenMarksTheNetworkChanged)
{
    // Refreshing while a pipe is being added leaves the network unchanged. A joint tool or a free
    // text being placed marks it changed.
    EXPECT_FALSE(form->NetworkStates.SystemUpdatedSinceLoad);
    form->NetworkStates.DrawingObject = DrawingPipeAdd;
    form->RefreshScreen(true);
    EXPECT_FALSE(form->NetworkStates.SystemUpdatedSinceLoad);
    form->NetworkStates.DrawingObject = DrawingJoint;
    form->RefreshScreen(true);
    EXPECT_TRUE(form->NetworkStates.SystemUpdatedSinceLoad);
    // States are reset so the joint's mark does not carry into the free-text case.
    form->NetworkStates = TNetworkStates{};
    form->NetworkStates.FreeTextId = 2;
    form->RefreshScreen(true);
    EXPECT_TRUE(form->NetworkStates.SystemUpdatedSinceLoad);
}

// A background picture is drawn at every redraw and zoom: it is made ready
// to draw once, when it changes, and a redraw copies none of its pixels. The
// sheet saved as a metafile holds the picture itself.
TEST_F(Viewport, ABackgroundPictureIsMadeReadyOnceAndShownAsItChanges)
{
    TNetwork &n = *form->CurrentNetwork;
    TBackgroundImage &image = n.BackgroundImages[1];
    // Red 400 × 300 source; BitmapAdjusted is the copy that is drawn, and its revision keys the
    // shelf.
    image.Bitmap = std::make_unique<TBitmap>(400, 300);
    image.Bitmap->Fill(clRed);
    image.BitmapAdjusted = std::make_unique<TBitmap>(*image.Bitmap);
    image.ImageX = form->MetaFileOffsetX + 20;
    image.ImageY = form->MetaFileOffsetY + 20;
    image.ImageStretchWidth = 400;
    image.ImageStretchHeight = 300;
    image.DisplayLayer = 1; // above the grid lines
    n.BackgroundImagesCount = 1;
    const TPictureShelf &shelf = *form->MetaFileDrawing->Pictures;
    auto shownAtTheMiddle = [&] {
        const double scale = form->MetaFileScale;
        // Reads the screen pixel at the picture's centre, (ImageX + 200, ImageY + 150), mapped
        // through the current view.
        return form->NetworkImage->Picture.pixelColor(
            static_cast<int>((image.ImageX + 200 - form->MetaFileOffsetX) * scale),
            static_cast<int>((image.ImageY + 150 - form->MetaFileOffsetY) * scale));
    };

    form->RefreshScreen(true);
    EXPECT_EQ(shownAtTheMiddle(), QColor(Qt::red));
    // The drawing's metafile is smaller than the picture's pixel count, so it cannot hold the
    // pixels.
    EXPECT_LT(form->DrawingMetaFile().Bytes().size(), std::size_t{400 * 300});
    ASSERT_EQ(shelf.Count(), 1U);
    // The prepared bitmap is kept to compare pointer identity after further redraws and zooms.
    const std::shared_ptr<const TBitmap> ready = shelf.Find(image.BitmapAdjusted->Revision());
    ASSERT_NE(ready, nullptr);
    for (int i = 0; i < 3; ++i)
        form->RefreshScreen(true);
    form->ToolButtonZoomInClick();
    form->ToolButtonZoomOutClick();
    // The calculation's animation draws no pictures; the drawing after it does.
    form->MetaFileDrawing->DrawMetaFileFromNetwork(n, form->NetworkStates, false, false, true, 1, true);
    form->RefreshScreen(true);
    // The same shared pointer shows the picture was not prepared again.
    EXPECT_EQ(shelf.Find(image.BitmapAdjusted->Revision()), ready);
    EXPECT_EQ(shownAtTheMiddle(), QColor(Qt::red));

    // Refilling changes the adjusted bitmap. The redraw shows blue, and the shelf still holds a
    // single entry.
    image.BitmapAdjusted->Fill(clBlue);
    form->RefreshScreen(true);
    EXPECT_EQ(shownAtTheMiddle(), QColor(Qt::blue));
    EXPECT_EQ(shelf.Count(), 1U);

    const QString emf = folder.filePath(QStringLiteral("sheet.emf"));
    dialogs.FileNames.push_back(emf);
    form->SaveScree1Click();
    TMetafile sheet;
    sheet.LoadFromFile(emf.toStdString());
    int pictures = 0;
    sheet.Enumerate([&](const TEmfRecord &record) {
        // At offsets 40 and 44 a StretchDIBits record holds the source width and height, so 400 by
        // 300 counts the picture at full size.
        pictures += record.Type() == emr::EMR_STRETCHDIBITS && record.I32(40) == 400 && record.I32(44) == 300;
        return true;
    });
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(shownAtTheMiddle(), QColor(Qt::blue));

    // Deleting the image must empty the shelf and take the picture off the screen.
    n.DeleteBackgroundImage(1);
    form->RefreshScreen(true);
    EXPECT_EQ(shelf.Count(), 0U);
    EXPECT_NE(shownAtTheMiddle(), QColor(Qt::blue));
}

// Clearing touches the selection fields of the given states. It keeps the unsaved flag, cursor and
// tool stored in those states, but resets the form's own tool.
TEST_F(Viewport, ClearingAStoredTabsStatesAlsoResetsTheCurrentTool)
{
    TNetworkStates states;
    states.CurrentNodeIdSelected = 4;
    states.SelectionStatus = 2;
    states.CursorX = 77;
    states.DrawingObject = DrawingJoint;
    states.SystemUpdatedSinceLoad = true;
    form->DrawingObject = DrawingText;
    form->ClearNetworkStates(states);
    EXPECT_EQ(states.CurrentNodeIdSelected, 0);
    EXPECT_EQ(states.SelectionStatus, 0);
    // Unsaved work is not editing state: it stays until a load or save.
    EXPECT_TRUE(states.SystemUpdatedSinceLoad);
    EXPECT_EQ(states.CursorX, 77);
    EXPECT_EQ(states.DrawingObject, DrawingJoint);
    EXPECT_EQ(form->DrawingObject, DrawingStandardCursor);
}

TEST_F(Viewport, ZoomToAPipeUsesTheBandLeftOfAResultsSheetOnTheRight)
{
    const int a = AddNodeAt(*form->CurrentNetwork, 5000, 5000);
    const int b = AddNodeAt(*form->CurrentNetwork, 5400, 5000);
    const int pipe = AddPipeBetween(*form->CurrentNetwork, a, b);
    QWidget sheet;
    // The results sheet covers the screen from x = 600 rightwards.
    sheet.setGeometry(600, 0, 600, 800);
    sheet.show();
    form->FormResults = &sheet;
    form->NetworkStates.CurrentPipeIdSelected = pipe;
    // Starting at 50 % checks that zooming to a pipe also sets 100 %.
    form->ScaleComboBox1->setCurrentIndex(3);
    form->ScaleComboBox1Click();

    form->ZoomtoPipe();
    EXPECT_DOUBLE_EQ(form->MetaFileScale, 1.0);
    const int scrollBoxLeft = form->ScrollBox1->mapTo(form.get(), QPoint(0, 0)).x();
    // The band runs from the scroll box's left edge to the sheet's left edge. The pipe's midpoint,
    // 5200, is centred in that band.
    const int bandWidth = form->frameGeometry().left() + scrollBoxLeft - sheet.frameGeometry().left();
    EXPECT_EQ(form->MetaFileOffsetX, 5200 - std::abs(bandWidth) / 2);
    EXPECT_EQ(form->MetaFileOffsetY, 5000 - form->ViewHeight() / 2);

    // With the sheet hidden, the whole view width is used again.
    sheet.hide();
    form->ZoomtoPipe();
    EXPECT_EQ(form->MetaFileOffsetX, 5200 - form->ViewWidth() / 2);
    form->FormResults = nullptr;

    form->ZoomtoPipeBottomOfScreen();
    // The item goes to seven eighths of the view's height, in integers: for a 600-pixel view that
    // is 600 / 8 * 7 = 525.
    EXPECT_EQ(form->MetaFileOffsetY, 5000 - (form->ViewHeight() / 8) * 7);
    form->NetworkStates.CurrentNodeIdSelected = b;
    form->ZoomtoNodeBottomOfScreen();
    EXPECT_EQ(form->MetaFileOffsetX, 5400 - form->ViewWidth() / 2);
}

// A play of a large drawing onto the screen image takes milliseconds; a view
// change made in steps (two scroll bars, a scale, the item's place) used to
// play it once a step. Now each change plays it once, plus once for each
// frame of the zoom's animation when the scale changes, and the image shows
// where the view ended.
TEST_F(Viewport, EachViewChangePlaysTheDrawingOnceAFrame)
{
    const int a = AddNodeAt(*form->CurrentNetwork, 5000, 5000, Tank);
    const int b = AddNodeAt(*form->CurrentNetwork, 5400, 5200, Tank);
    const int pipe = AddPipeBetween(*form->CurrentNetwork, a, b);
    form->RefreshScreen(true);
    // plays is the expected rise in NetworkImagePlays for one change. A scale change adds one play
    // per animation frame besides its final play.
    struct Case {
        const char *change;
        std::function<void()> make;
        int plays;
    };
    const Case cases[] = {
        {"zoom in (one frame between)", [&] { form->ToolButtonZoomInClick(); }, 2},
        {"zoom out", [&] { form->ToolButtonZoomOutClick(); }, 2},
        {"scale list entry", [&] { chooseScale(*form, 3); }, 2},
        {"zoom to fit", [&] { form->ZoomtoFitonScreen1Click(); }, 1},
        {"zoom to a pipe, already at 100 %",
         [&] {
             ASSERT_DOUBLE_EQ(form->MetaFileScale, 1.0);
             form->NetworkStates.CurrentPipeIdSelected = pipe;
             form->ZoomtoPipe();
         },
         1},
        {"zoom to a pipe from 50 %",
         [&] {
             chooseScale(*form, 3);
             form->ZoomtoPipe();
         },
         2 + 2},
        {"pipe left of the screen",
         [&] {
             chooseScale(*form, 3);
             form->ZoomtoPipeLeftOfScreen();
         },
         2 + 2},
        {"node near the bottom",
         [&] {
             form->NetworkStates.CurrentNodeIdSelected = b;
             form->ZoomtoNodeBottomOfScreen();
         },
         1},
        {"one scroll bar", [&] { form->ScrollBar1->setValue(form->ScrollBar1->value() + 50); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        // The counter is read before each change, so the cases need no reset between them.
        const int before = form->NetworkImagePlays;
        c.make();
        EXPECT_EQ(form->NetworkImagePlays - before, c.plays);
        // The image is the drawing at the view's final scale and offsets.
        const QImage shown = form->NetworkImage->Picture.copy();
        // Replaying at the final offsets must reproduce the shown image. If it did not, the screen
        // would be showing an intermediate view.
        form->DrawNetworkImageFromMetaFileAutomatic(form->MetaFileOffsetX, form->MetaFileOffsetY);
        EXPECT_TRUE(shown == form->NetworkImage->Picture);
    }
}

// Picking a list entry selects the node it names; the view must not move.
TEST_F(Viewport, IdListsSelectTheirItemWithoutMovingTheView)
{
    const int a = AddNodeAt(*form->CurrentNetwork, 5000, 5000);
    // The id is padded to width 4, as the list writes it.
    form->ComboBoxNodeId->addItem(QString("Node:%1").arg(a, 4));
    // A text that is no number selects no node: the selection becomes 0.
    form->ComboBoxNodeId->addItem("Node:abcd");
    const int x = form->MetaFileOffsetX;
    form->ComboBoxNodeId->setCurrentIndex(1);
    form->ComboBoxNodeIdChange();
    EXPECT_EQ(form->NetworkStates.CurrentNodeIdSelected, 0);
    form->ComboBoxNodeId->setCurrentIndex(0);
    form->ComboBoxNodeIdChange();
    EXPECT_EQ(form->NetworkStates.CurrentNodeIdSelected, a);
    // Selecting through the list leaves the offset where it was.
    EXPECT_EQ(form->MetaFileOffsetX, x);
}

} // namespace
} // namespace tessaran::test
