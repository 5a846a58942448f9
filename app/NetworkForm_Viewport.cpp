// The viewport: rendering, stretching the rendered sheet onto the screen
// image, mapping and snapping, zoom and scroll.
#include "app/NetworkForm.h"

#include "app/Viewport_Geometry.h"
#include "drawing/MetaFileDrawing_Class.h"
#include "platform/qt/Emf_Player.h"

#include <QComboBox>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>

#include <exception>

namespace tessaran {

// The view size is read from the scroll bars: the width from the horizontal bar and the height
// from the vertical bar.
int TNetworkForm::ViewWidth() const { return ScrollBar1->width(); }
int TNetworkForm::ViewHeight() const { return ScrollBar2->height(); }

const TMetafile &TNetworkForm::DrawingMetaFile() const { return MetaFileDrawing->MetaFile; }

// The metafile is rebuilt from the current network, states and results mode each time; only the
// grid lines are chosen by the caller.
void TNetworkForm::renderNetwork(bool ShowGridLines)
{
    MetaFileDrawing->DrawMetaFileFromNetwork(*CurrentNetwork, NetworkStates, ResultsMode, ShowGridLines, false, 0,
                                             true);
}

// Holds back image draws while one is alive. Guards nest by count, draws requested meanwhile are
// only recorded, and the last guard to go plays the latest recorded draw once.
class TNetworkForm::THeldImageDraws {
public:
    // The count of exceptions in flight is taken at construction, so the destructor can tell
    // whether an exception began during the guard's lifetime.
    explicit THeldImageDraws(TNetworkForm &form) : form_(form), unwinding_(std::uncaught_exceptions())
    {
        ++form_.imageDrawsHeld_;
    }
    THeldImageDraws(const THeldImageDraws &) = delete;
    THeldImageDraws &operator=(const THeldImageDraws &) = delete;
    ~THeldImageDraws()
    {
        // Inner guards only lower the count; only the outermost guard plays or drops the wanted
        // draw.
        if (--form_.imageDrawsHeld_ > 0)
            return;
        // A change broken off by an error leaves the image as it was.
        if (std::uncaught_exceptions() > unwinding_)
            form_.imageDrawWanted_ = false;
        else
            form_.drawWantedImage();
    }

private:
    TNetworkForm &form_;
    int unwinding_;
};

// Any pending draw is played first, and the widget is then painted synchronously rather than
// queued.
void TNetworkForm::repaintNetworkImage()
{
    drawWantedImage();
    NetworkImage->repaint();
}

void TNetworkForm::refreshPanels()
{
    UpdatePanelsNode(NetworkStates.CurrentNodeIdSelected, false);
    UpdatePanelsPipe(NetworkStates.CurrentPipeIdSelected, false);
    UpdateFluidDisplay(true);
    UpdatePanelResultsKey();
    UpdatePanelResultsColorKey();
}

// The order matters: panels first, then a fresh metafile, then the image drawn from it, then the
// screen painted.
void TNetworkForm::RefreshScreen(bool ShowGridLines)
{
    refreshPanels();
    renderNetwork(ShowGridLines);
    DrawNetworkImageFromMetaFileAutomatic(MetaFileOffsetX, MetaFileOffsetY);
    repaintNetworkImage();
}

// Neither the panels nor an immediate paint are updated; playNetworkImage only queues an update.
void TNetworkForm::RefreshScreenImageOnly(bool ShowGridLines)
{
    renderNetwork(ShowGridLines);
    DrawNetworkImageFromMetaFileAutomatic(MetaFileOffsetX, MetaFileOffsetY);
}

void TNetworkForm::RefreshScreenOnKeyPress(int Key)
{
    // Only key codes 13 and 9 trigger a redraw; any other key does nothing.
    if (Key == 13 || Key == 9)
        RefreshScreenImageOnly(true);
}

void TNetworkForm::ClearNetworkStates(TNetworkStates &TheNetworkStates, TDrawingObjectEnum &CurrentTool)
{
    // A copy is taken first because the assignment below overwrites every field.
    const TNetworkStates kept = TheNetworkStates;
    TheNetworkStates = TNetworkStates{};
    TheNetworkStates.CursorX = kept.CursorX;
    TheNetworkStates.CursorY = kept.CursorY;
    // The state keeps its own tool while the form's tool is reset to the standard cursor, so the
    // two can differ after this call.
    TheNetworkStates.DrawingObject = kept.DrawingObject;
    // Unsaved work is no editing state: only a load, a save or a new
    // network clears it, or quitting would not ask about it.
    TheNetworkStates.SystemUpdatedSinceLoad = kept.SystemUpdatedSinceLoad;
    CurrentTool = DrawingStandardCursor;
}

void TNetworkForm::ClearNetworkStates(TNetworkStates &TheNetworkStates)
{
    // This overload resets the form's own current tool.
    ClearNetworkStates(TheNetworkStates, DrawingObject);
}

void TNetworkForm::ImageClear(QImage &TheImage)
{
    // A null image is left as it is rather than filled.
    if (!TheImage.isNull())
        TheImage.fill(Qt::white);
}

void TNetworkForm::DrawNetworkImageFromMetaFileAutomatic(int MetaFileFromX, int MetaFileFromY)
{
    // While held, only the latest offsets and scale are recorded; later calls overwrite earlier
    // ones, so a burst of requests becomes one play.
    if (imageDrawsHeld_ > 0) {
        imageDrawWanted_ = true;
        wantedDrawX_ = MetaFileFromX;
        wantedDrawY_ = MetaFileFromY;
        wantedDrawScale_ = MetaFileScale;
    } else {
        playNetworkImage(MetaFileFromX, MetaFileFromY, MetaFileScale);
    }

    // Whether the draw was played or deferred, drawing while an item is selected or an editing
    // tool is active marks the network as changed.
    const TNetworkStates &s2 = NetworkStates;
    const bool itemInHand = s2.CurrentNodeIdSelected > 0 || s2.CurrentPipeIdSelected > 0 || s2.DemandOutNodeId > 0 ||
                            s2.DemandinNodeId > 0 || s2.TextNodeId > 0 || s2.FreeTextId > 0;
    // The pipe tool and the info cursor do not count as editing here; the pipe tool marks the
    // change when chosen instead.
    const bool editingTool = s2.DrawingObject != DrawingNone && s2.DrawingObject != DrawingPipeAdd &&
                             s2.DrawingObject != DrawingStandardCursor;
    if (itemInHand || editingTool)
        NetworkStates.SystemUpdatedSinceLoad = true;
}

void TNetworkForm::drawWantedImage()
{
    if (!imageDrawWanted_)
        return;
    // The flag is cleared before playing so the play cannot repeat.
    imageDrawWanted_ = false;
    playNetworkImage(wantedDrawX_, wantedDrawY_, wantedDrawScale_);
}

void TNetworkForm::playNetworkImage(int MetaFileFromX, int MetaFileFromY, double s)
{
    ++NetworkImagePlays;
    QImage &image = NetworkImage->Picture;
    // The backing image is reallocated only when the widget's size changes, and is at least 1 by
    // 1.
    if (image.size() != NetworkImage->size())
        image = QImage(NetworkImage->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    ImageClear(image);
    // The whole sheet is scaled by s and shifted left and up by the offset times s. With offset
    // 100, s 2 and SheetWidth 1000, it spans from -200 to 1800, each corner cut to an int.
    const QRectF target(QPointF(static_cast<int>(-MetaFileFromX * s), static_cast<int>(-MetaFileFromY * s)),
                        QPointF(static_cast<int>(SheetWidth * s - MetaFileFromX * s),
                                static_cast<int>(SheetHeight * s - MetaFileFromY * s)));
    {
        // The painter is scoped so it finishes before the widget is told to update.
        QPainter painter(&image);
        PlayMetafile(painter, DrawingMetaFile(), target, MetaFileDrawing->Pictures.get());
    }
    NetworkImage->update();
}

// Maps a CaptureWidth by CaptureHeight window of the drawing onto the whole image. With an image
// 800 wide, capture 400, from X 100 and sheet 1000, left is -200 and right is 1800.
void TNetworkForm::DrawImageFromMetaFile(QImage &TheImage, int MetaFileFromX, int MetaFileFromY, int CaptureWidth,
                                         int CaptureHeight)
{
    const double Iw = TheImage.width();
    const double Ih = TheImage.height();
    const int left = static_cast<int>(static_cast<double>(MetaFileFromX) / CaptureWidth * -Iw);
    const int top = static_cast<int>(static_cast<double>(MetaFileFromY) / CaptureHeight * -Ih);
    const int right = static_cast<int>(static_cast<double>(SheetWidth) / CaptureWidth * Iw + left);
    const int bottom = static_cast<int>(static_cast<double>(SheetHeight) / CaptureHeight * Ih + top);
    QPainter painter(&TheImage);
    PlayMetafile(painter, DrawingMetaFile(), QRectF(QPointF(left, top), QPointF(right, bottom)),
                 MetaFileDrawing->Pictures.get());
}

int TNetworkForm::GetMetaFileDrawingX(int NetworkImageX) const
{
    // Conversion uses the current scale and offset, so a result is valid only until the next zoom
    // or scroll.
    return ImageToDrawing(NetworkImageX, MetaFileScale, MetaFileOffsetX);
}

int TNetworkForm::GetMetaFileDrawingY(int NetworkImageY) const
{
    return ImageToDrawing(NetworkImageY, MetaFileScale, MetaFileOffsetY);
}

void TNetworkForm::CalcMetaFileDrawingXY(int NetworkImageX, int NetworkImageY, int &MetaFileX, int &MetaFileY) const
{
    MetaFileX = GetMetaFileDrawingX(NetworkImageX);
    MetaFileY = GetMetaFileDrawingY(NetworkImageY);
}

void TNetworkForm::CalcSnapToGridXY(int &MetaFileX, int &MetaFileY) const
{
    // Grid snapping is isometric only when a network exists and is drawn isometrically, with the
    // same spacing on both axes.
    SnapToGrid(CurrentNetwork && CurrentNetwork->IsometricDrawing, GridSpacing, GridSpacing, MetaFileX, MetaFileY);
}

void TNetworkForm::CalcMetaFileDrawingSnapToGridXY(int NetworkImageX, int NetworkImageY, int &MetaFileX,
                                                   int &MetaFileY) const
{
    CalcMetaFileDrawingXY(NetworkImageX, NetworkImageY, MetaFileX, MetaFileY);
    CalcSnapToGridXY(MetaFileX, MetaFileY);
}

void TNetworkForm::SetSelectedNodesXYSnapToGrid()
{
    // Node ids are walked from 0 until GetNextNodeId gives a non-positive id, and selected nodes
    // are snapped in place.
    for (int id = CurrentNetwork->GetNextNodeId(0); id > 0; id = CurrentNetwork->GetNextNodeId(id)) {
        TNode &node = CurrentNetwork->GetNode(id);
        if (node.Selected)
            CalcSnapToGridXY(node.x, node.y);
    }
}

namespace {

// Keeps the view's centre while the scale changes, along one axis.
void rescaleAxis(QScrollBar *bar, int &offset, int sheet, int view, double oldScale, double newScale)
{
    // Adding half the old view in drawing units gives the centre, and taking off half the new view
    // gives the new edge. With a view of 800 and a scale going from 1 to 2, the offset grows by
    // 400 - 200 = 200.
    offset += static_cast<int>(view / oldScale * 0.5);
    offset -= static_cast<int>(view / newScale * 0.5);
    const int max = bar->maximum();
    const int page = static_cast<int>(view / newScale);
    // When a whole view at the new scale is at least the bar's maximum, the page step falls back
    // to the maximum minus 10.
    bar->setPageStep(page < max ? page : max - 10);
    // The bar position is proportional to the offset on the sheet and is kept between 1 and the
    // maximum minus 1.
    int position = static_cast<int>(offset * 1.0 / sheet * max);
    if (position < 1)
        position = 1;
    if (position >= max)
        position = max - 1;
    bar->setValue(position); // a change runs the bar's change handler
}

} // namespace

void TNetworkForm::NetWorkImageRescale(double NewMetaFileScale, bool ReDrawImage)
{
    // The two bars' change handlers and the redraw make one draw.
    const THeldImageDraws oneDraw(*this);
    const double old = MetaFileScale;
    // The scale is stored before the bars move, so draws recorded by their change handlers already
    // use the new scale.
    MetaFileScale = NewMetaFileScale;
    rescaleAxis(ScrollBar1, MetaFileOffsetX, SheetWidth, ViewWidth(), old, NewMetaFileScale);
    rescaleAxis(ScrollBar2, MetaFileOffsetY, SheetHeight, ViewHeight(), old, NewMetaFileScale);
    // Without ReDrawImage no draw is requested here, but a bar whose value changed has still
    // recorded one through its handler.
    if (ReDrawImage)
        DrawNetworkImageFromMetaFileAutomatic(MetaFileOffsetX, MetaFileOffsetY);
}

void TNetworkForm::NetWorkImageRescaleFromIndex(int, int NumIntervals, bool RepaintIntervals)
{
    // The list's current entry decides, whatever index the caller passes.
    const double old = MetaFileScale;
    const double target = ScaleFromScaleText(ScaleComboBox1->currentText().toStdString());
    // At least one step is always taken. For example, going from 1 to 2 with n = 2 passes 1.5 and
    // then ends at 2; with n = 1 there are no frames in between.
    const int n = std::max(1, NumIntervals);
    const double step = (target - old) / n;
    // At an unchanged scale the frames between show the view already on the
    // screen: their draws join the last step's.
    const THeldImageDraws oneDraw(*this);
    if (RepaintIntervals)
        for (int i = 1; i < n; ++i) {
            NetWorkImageRescale(old + i * step, true);
            // repaintNetworkImage plays the pending draw even while held, which is what shows each
            // frame in between.
            if (step != 0)
                repaintNetworkImage();
        }
    // The final step redraws only when frames were asked for; otherwise the held guard plays
    // whatever the bars recorded.
    NetWorkImageRescale(target, RepaintIntervals);
}

void TNetworkForm::ToolButtonZoomInClick()
{
    // At the last entry the index stays put, and the rescale then runs to the unchanged scale.
    if (ScaleComboBox1->currentIndex() < ScaleComboBox1->count() - 1)
        ScaleComboBox1->setCurrentIndex(ScaleComboBox1->currentIndex() + 1);
    NetWorkImageRescaleFromIndex(ScaleComboBox1->currentIndex(), 2, true);
}

void TNetworkForm::ToolButtonZoomOutClick()
{
    // Nothing happens at the first entry, or when the horizontal bar is below 1.
    if (ScaleComboBox1->currentIndex() <= 0 || ScrollBar1->value() < 1)
        return;
    ScaleComboBox1->setCurrentIndex(ScaleComboBox1->currentIndex() - 1);
    NetWorkImageRescaleFromIndex(ScaleComboBox1->currentIndex(), 2, true);
}

void TNetworkForm::ScaleComboBox1Click() { NetWorkImageRescaleFromIndex(ScaleComboBox1->currentIndex(), 2, true); }

void TNetworkForm::FormMouseWheel(int WheelDelta)
{
    // Deltas from -20 to 20 are ignored; beyond them each event zooms by one list entry.
    if (WheelDelta > 20)
        ToolButtonZoomInClick();
    else if (WheelDelta < -20)
        ToolButtonZoomOutClick();
}

void TNetworkForm::ZoomtoFitonScreen1Click()
{
    // The guard turns the reset to 100%, the fitted zoom and the final draw into one play.
    const THeldImageDraws oneDraw(*this);
    ScaleComboBox1->setCurrentIndex(ScaleIndex100);
    // The reset to 100% uses a single step without redrawing.
    NetWorkImageRescaleFromIndex(ScaleIndex100, 1, false);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // What is drawn, labels included, so that the view, the saved image and
    // the printed page show the labels at the drawing's edges whole.
    if (MetaFileDrawing) {
        const TRect drawn = MetaFileDrawing->DrawnExtent(*CurrentNetwork, NetworkStates, ResultsMode);
        x1 = drawn.Left;
        y1 = drawn.Top;
        x2 = drawn.Right;
        y2 = drawn.Bottom;
    } else {
        CurrentNetwork->GetMinMaxXY(x1, y1, x2, y2, false);
    }
    // ZoomToFitPlacement chooses both the list entry and the offsets for the drawn extent in this
    // view.
    const TViewPlacement place = ZoomToFitPlacement(x1, y1, x2, y2, ViewWidth(), ViewHeight());
    ScaleComboBox1->setCurrentIndex(place.ScaleIndex);
    NetWorkImageRescaleFromIndex(place.ScaleIndex, 1, true);
    // The offsets are written after the rescale, because the rescale recentres them; the bars are
    // not moved to match.
    MetaFileOffsetX = place.OffsetX;
    MetaFileOffsetY = place.OffsetY;
    DrawNetworkImageFromMetaFileAutomatic(MetaFileOffsetX, MetaFileOffsetY);
}

void TNetworkForm::ScrollBar1Change()
{
    // The offset is the bar's fraction of the sheet: value 500 of a maximum 1000 on a 4000 sheet
    // gives 2000.
    MetaFileOffsetX = static_cast<int>(static_cast<double>(ScrollBar1->value()) / ScrollBar1->maximum() * SheetWidth);
    DrawNetworkImageFromMetaFileAutomatic(MetaFileOffsetX, MetaFileOffsetY);
}

void TNetworkForm::ScrollBar2Change()
{
    MetaFileOffsetY =
        static_cast<int>(static_cast<double>(ScrollBar2->value()) / ScrollBar2->maximum() * SheetHeight);
    DrawNetworkImageFromMetaFileAutomatic(MetaFileOffsetX, MetaFileOffsetY);
}

// The zoom to 100% happens before the selection is checked, so it happens even when false is
// returned for a missing item.
bool TNetworkForm::zoomToItemAt100(bool pipe, int &itemX, int &itemY)
{
    ShowLeftPanel();
    QWidget *itemPanel = pipe ? PanelPipes : PanelNodeHeader;
    if (itemPanel->isEnabled())
        itemPanel->setFocus();
    ScaleComboBox1->setCurrentIndex(ScaleIndex100);
    NetWorkImageRescaleFromIndex(ScaleIndex100, 2, true);
    if (pipe) {
        const int pipeId = NetworkStates.CurrentPipeIdSelected;
        if (pipeId < 1)
            return false;
        int fromId = 0, toId = 0;
        CurrentNetwork->GetPipeNodes(pipeId, fromId, toId);
        const TNode &from = CurrentNetwork->GetNode(fromId);
        const TNode &to = CurrentNetwork->GetNode(toId);
        // The pipe's place is the integer midpoint of its end nodes: from x 10 to x 15 gives 12.
        itemX = (from.x + to.x) / 2;
        itemY = (from.y + to.y) / 2;
    } else {
        const int nodeId = NetworkStates.CurrentNodeIdSelected;
        if (nodeId < 1)
            return false;
        const TNode &node = CurrentNetwork->GetNode(nodeId);
        itemX = node.x;
        itemY = node.y;
    }
    // In results mode the results sheet shows the item's row.
    if (ResultsMode) {
        if (pipe)
            ResultsSheetShowPipe(NetworkStates.CurrentPipeIdSelected);
        else
            ResultsSheetShowNode(NetworkStates.CurrentNodeIdSelected);
    }
    return true;
}

void TNetworkForm::zoomBesideResultsSheet(bool pipe)
{
    int x = 0, y = 0;
    bool found = false;
    {
        // The zoom's last step and the item's place make one draw.
        const THeldImageDraws oneDraw(*this);
        found = zoomToItemAt100(pipe, x, y);
        if (found)
            placeBesideResultsSheet(x, y);
    }
    // A pipe request repaints even when no pipe was selected.
    if (found || pipe)
        repaint();
}

void TNetworkForm::placeBesideResultsSheet(int x, int y)
{
    const QRect window = frameGeometry();
    const QPoint scrollBoxOrigin = ScrollBox1->mapTo(this, QPoint(0, 0));
    const bool sheetVisible = FormResults && FormResults->isVisible();
    const QRect sheet = sheetVisible ? FormResults->frameGeometry() : QRect();
    // The window frame, the scroll box's origin within the window and the sheet's frame, if
    // visible, decide where the item goes.
    const auto offsets = PlaceBesideResultsSheet(
        x, y, ViewWidth(), ViewHeight(), {window.left(), window.top(), window.width(), window.height()},
        scrollBoxOrigin.x(), scrollBoxOrigin.y(), sheetVisible,
        {sheet.left(), sheet.top(), sheet.width(), sheet.height()});
    // Offsets change only when the placement gives some; the screen is refreshed either way.
    if (offsets) {
        MetaFileOffsetX = offsets->X;
        MetaFileOffsetY = offsets->Y;
    }
    RefreshScreen(true);
}

void TNetworkForm::zoomToFixedPlacement(bool pipe, int viewWidthDivisor, bool nearBottom)
{
    int x = 0, y = 0;
    // The zoom's last step and the item's place make one draw.
    const THeldImageDraws oneDraw(*this);
    if (!zoomToItemAt100(pipe, x, y))
        return;
    // A divisor of 4 puts the item a quarter of the view from the left, and 2 centres it.
    MetaFileOffsetX = x - ViewWidth() / viewWidthDivisor;
    // Near the bottom: one eighth of the view above its lower edge, clear of
    // a dialog opened over the drawing.
    MetaFileOffsetY = y - (nearBottom ? (ViewHeight() / 8) * 7 : ViewHeight() / 2);
    RefreshScreen(true);
}

void TNetworkForm::ZoomtoPipe() { zoomBesideResultsSheet(true); }
void TNetworkForm::ZoomtoNode() { zoomBesideResultsSheet(false); }
void TNetworkForm::ZoomtoPipeLeftOfScreen() { zoomToFixedPlacement(true, 4, false); }
void TNetworkForm::ZoomtoPipeBottomOfScreen() { zoomToFixedPlacement(true, 2, true); }
void TNetworkForm::ZoomtoNodeBottomOfScreen() { zoomToFixedPlacement(false, 2, true); }

namespace {

// Characters 6 to 9 of "Pipe:" / "Node:" entries hold the id.
int idOfListEntry(const QString &entry)
{
    bool ok = false;
    // Index 5 onward, four characters, trimmed: "Pipe:  12" gives 12. Anything that fails to parse
    // gives 0.
    const int id = entry.mid(5, 4).trimmed().toInt(&ok);
    return ok ? id : 0;
}

} // namespace

void TNetworkForm::ComboBoxPipeIdChange()
{
    const int id = idOfListEntry(ComboBoxPipeId->currentText());
    // An unparsable entry leaves the selection unchanged, but the screen is still refreshed.
    if (id > 0) {
        NetworkStates.CurrentPipeIdSelected = id;
        if (ResultsMode) {
            StatusBarShowPipe(id);
            ResultsSheetShowPipe(id);
        }
    }
    RefreshScreen(true);
}

void TNetworkForm::ComboBoxNodeIdChange()
{
    const int id = idOfListEntry(ComboBoxNodeId->currentText());
    // As with pipes, only ids above 0 select, and results mode also points the status bar and
    // results sheet at the node.
    if (id > 0) {
        NetworkStates.CurrentNodeIdSelected = id;
        if (ResultsMode) {
            StatusBarShowNode(id);
            ResultsSheetShowNode(id);
        }
    }
    RefreshScreen(true);
}

} // namespace tessaran
