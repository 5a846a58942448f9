// The chooser between several items of one pipe under the mouse, the pipe
// context menu of the canvas, zoom to the selection and the import of a
// background image.
#include "app/NetworkForm.h"

#include "app/Viewport_Geometry.h"
#include "platform/qt/Picture_File.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Qt_Canvas.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWidget>

namespace tessaran {

// Builds the pipe menus and wires them to their handlers, then provides the handlers for choosing
// among items on one pipe, the pipe context menu, zooming to a selected rectangle and importing a
// background image. createPipeMenus must run before the other methods here, because they use the
// menus, the Show actions and ExecPopupMenu that it sets. The item chooser and the four Show
// handlers share the four item pipe ids in NetworkStates: a chosen action zeroes the other three,
// and the chooser counts the ids that are still set to tell whether a choice was made. A
// right-click on the canvas opens the pipe menu only when it lands on the pipe already selected,
// outside results mode.
void TNetworkForm::createPipeMenus()
{
    // Every menu in this file is shown through this callable. By default it runs the menu modally
    // at the given global position.
    ExecPopupMenu = [](QMenu &menu, const QPoint &at) { return menu.exec(at); };
    // Adds an action with the given text and object name to the menu and returns it. The action is
    // created by the menu, so the menu is its parent.
    auto item = [](QMenu *menu, const char *name, const QString &text) {
        QAction *action = menu->addAction(text);
        action->setObjectName(name);
        return action;
    };
    // PopupMenu2 is the item chooser. It has one action per kind of pipe item, and each action
    // keeps only its own id in NetworkStates.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    ShowFittings1 = item(PopupMenu2, "ShowFittings1", "Show Fittings");
    ShowControlValve1 = item(PopupMenu2, "ShowControlValve1", "Show Control Valve");
    ShowComponent1 = item(PopupMenu2, "ShowComponent1", "Show Component");
    ShowPump1 = item(PopupMenu2, "ShowPump1", "Show Pump");
    connect(ShowFittings1, &QAction::triggered, this, &TNetworkForm::ShowFittings1Click);
    connect(ShowControlValve1, &QAction::triggered, this, &TNetworkForm::ShowControlValve1Click);
    connect(ShowComponent1, &QAction::triggered, this, &TNetworkForm::ShowComponent1Click);
    connect(ShowPump1, &QAction::triggered, this, &TNetworkForm::ShowPump1Click);

    // PopupMenu1 is the pipe context menu. It is shown both from the canvas and from the pipe
    // panel's button.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    connect(item(PopupMenu1, "ChangePipeDiameter1", "Change Pipe Diameter"), &QAction::triggered, this,
            &TNetworkForm::BitBtnPipeDiameterClick);
    connect(item(PopupMenu1, "ChangePipeMaterial1", "Change Pipe Material"), &QAction::triggered, this,
            &TNetworkForm::BitBtnPipeMaterialClick);
    PopupMenu1->addSeparator();
    // The item buttons of the pipe panel run these once the panel has them.
    item(PopupMenu1, "AddEditFittings1", "Add / Edit Fittings");
    item(PopupMenu1, "AddEditComponentLoss1", "Add / Edit Component");
    item(PopupMenu1, "AddEditControlValve1", "Add / Edit Control Valve");
    item(PopupMenu1, "AddEditPump1", "Add / Edit Pump");
    PopupMenu1->addSeparator();
    connect(item(PopupMenu1, "ClosePipe1", "Re-Open / Close Pipe"), &QAction::triggered, this,
            &TNetworkForm::ClosePipe1Click);
    item(PopupMenu1, "ReversePipedirection1", "Reverse Pipe direction");
    connect(item(PopupMenu1, "PreventBackflow1", "Prevent Backflow - On / Off"), &QAction::triggered, this,
            &TNetworkForm::PreventBackflow1Click);
    connect(item(PopupMenu1, "MovePipe1", "Move / Unlink end of Pipe"), &QAction::triggered, this,
            &TNetworkForm::MovePipe1Click);
    PopupMenu1->addSeparator();
    connect(item(PopupMenu1, "UsePipeValuesasDefault1", "Set as Default Pipe for Drawing"), &QAction::triggered,
            this, &TNetworkForm::BitBtnPipeDefaultsClick);
    PopupMenu1->addSeparator();
    // The fluid zone submenu is created empty and only given its object name here.
    QMenu *zones = PopupMenu1->addMenu("Change Fluid Zone");
    zones->setObjectName("ChangeFluidZone1");

    QAction *importImage = new QAction("Import Image", this);
    importImage->setObjectName("ImportImage");
    // The import action goes into the File menu directly before Exit1.
    File1->insertAction(Exit1, importImage);
    connect(importImage, &QAction::triggered, this, &TNetworkForm::ImportImageClick);

    // The event is accepted first, so it is not passed on even when no menu opens.
    // NetworkImageContextPopup also records the clicked pipe in PipeIdClick1, whether or not the
    // menu is shown.
    NetworkImage->OnContextMenu = [this](QContextMenuEvent *event) {
        event->accept();
        if (NetworkImageContextPopup(event->pos().x(), event->pos().y()))
            ExecPopupMenu(*PopupMenu1, event->globalPos());
    };
}

// --- the item chooser ------------------------------------------------------------------

void TNetworkForm::OpenPipeItemsSelectPopupMenuIfNeeded()
{
    TNetworkStates &s = NetworkStates;
    // The canvas is disabled while the chooser may be open and is enabled again at the end. No
    // early return skips that step.
    NetworkImage->setEnabled(false);
    // Each Show action is enabled only if the pipe id for its item is above 0.
    ShowFittings1->setEnabled(s.FittingsPipeId > 0);
    ShowControlValve1->setEnabled(s.FlowControlPipeId > 0);
    ShowComponent1->setEnabled(s.ComponentPressurePipeId > 0);
    ShowPump1->setEnabled(s.PumpPipeId > 0);
    // Counts how many of the four ids are positive. For example, fittings id 3 and pump id 3 with
    // the other two at 0 gives 2.
    auto itemsSet = [&] {
        return (s.FittingsPipeId > 0) + (s.FlowControlPipeId > 0) + (s.ComponentPressurePipeId > 0) +
               (s.PumpPipeId > 0);
    };
    // With fewer than two items set there is nothing to choose, and the ids are left as they are.
    // The menu opens 8 pixels to the right of the cursor and 10 pixels above it.
    if (itemsSet() >= 2) {
        ExecPopupMenu(*PopupMenu2, QCursor::pos() + QPoint(8, -10));
        QApplication::processEvents();
        // Dismissed: none of them.
        if (itemsSet() >= 2)
            s.FittingsPipeId = s.FlowControlPipeId = s.ComponentPressurePipeId = s.PumpPipeId = 0;
    }
    NetworkImage->setEnabled(true);
}

// Keeps only the fittings id, so the chooser's second count gives 1 and the ids are not cleared.
void TNetworkForm::ShowFittings1Click()
{
    NetworkStates.FlowControlPipeId = NetworkStates.ComponentPressurePipeId = NetworkStates.PumpPipeId = 0;
}

// Keeps only the control valve id.
void TNetworkForm::ShowControlValve1Click()
{
    NetworkStates.FittingsPipeId = NetworkStates.ComponentPressurePipeId = NetworkStates.PumpPipeId = 0;
}

// Keeps only the component id.
void TNetworkForm::ShowComponent1Click()
{
    NetworkStates.FittingsPipeId = NetworkStates.FlowControlPipeId = NetworkStates.PumpPipeId = 0;
}

// Keeps only the pump id.
void TNetworkForm::ShowPump1Click()
{
    NetworkStates.FittingsPipeId = NetworkStates.FlowControlPipeId = NetworkStates.ComponentPressurePipeId = 0;
}

// --- the pipe context menu ----------------------------------------------------------------

bool TNetworkForm::NetworkImageContextPopup(int X, int Y)
{
    int rawX = 0, rawY = 0;
    // The widget position is converted to drawing coordinates before the pipe hit test.
    CalcMetaFileDrawingXY(X, Y, rawX, rawY);
    // The hit pipe is stored before the results-mode check, so PipeIdClick1 is updated in results
    // mode too.
    NetworkStates.PipeIdClick1 = CheckPipeClick(rawX, rawY);
    if (ResultsMode)
        return false;
    // True only when a pipe is selected and the click hit that same pipe. A click on another pipe
    // or on blank space gives false.
    return NetworkStates.CurrentPipeIdSelected > 0 && NetworkStates.CurrentPipeIdSelected == NetworkStates.PipeIdClick1;
}

void TNetworkForm::BitBtnPipePopupMenuClick()
{
    // Opens the menu 11 pixels in from the pipe panel's right edge and 430 pixels down, mapped to
    // global coordinates.
    ExecPopupMenu(*PopupMenu1, PanelPipes->mapToGlobal(QPoint(PanelPipes->width() - 11, 430)));
}

void TNetworkForm::PreventBackflow1Click()
{
    // Only the selected pipe is changed. With no pipe selected (id 0 or less) the screen is only
    // redrawn.
    const int pipeId = NetworkStates.CurrentPipeIdSelected;
    if (pipeId > 0) {
        TPipe &pipe = CurrentNetwork->GetPipe(pipeId);
        // On a pipe with a control valve the flag is left as it is and the user is told why.
        if (pipe.FlowControlCount > 0)
            info("Backflow is already prevented on pipes that contain a control valve (FCV,PRV,BPV).\r ");
        else
            pipe.PreventBackflow = !pipe.PreventBackflow;
    }
    RefreshScreen(true);
}

void TNetworkForm::ClosePipe1Click()
{
    const int pipeId = NetworkStates.CurrentPipeIdSelected;
    if (pipeId > 0) {
        // Toggles the pipe. A closed pipe gets its node links back, and an open pipe is unlinked
        // and recorded as closed.
        if (CurrentNetwork->IsPipeClosed(pipeId))
            CurrentNetwork->RestoreNodeLinkForClosedPipe(pipeId);
        else
            CurrentNetwork->RemoveNodeLinkAddClosedPipeLink(pipeId);
    }
    RefreshScreen(true);
}

// --- zoom to the selection -------------------------------------------------------------------

void TNetworkForm::ToolButtonZoomSelectionClick()
{
    TNetworkStates &s = NetworkStates;
    // With no selection the button zooms in one scale step. It stops at the last entry of the
    // combo box.
    if (s.SelectionStatus == 0) {
        if (ScaleComboBox1->currentIndex() < ScaleComboBox1->count() - 1)
            ScaleComboBox1->setCurrentIndex(ScaleComboBox1->currentIndex() + 1);
        NetWorkImageRescaleFromIndex(ScaleComboBox1->currentIndex(), 2, true);
        return;
    }
    // Before the fit is worked out, the view is reset to the 100% scale index.
    ScaleComboBox1->setCurrentIndex(ScaleIndex100);
    NetWorkImageRescaleFromIndex(ScaleIndex100, 2, true);
    const int startX = s.SelectionStartX, startY = s.SelectionStartY;
    // fx and fy are the selection's width and height as fractions of the sheet, and the larger of
    // the two decides the fit. For example, a selection 400 by 300 on a 4000 by 2000 sheet gives
    // fx 0.1 and fy 0.15, so the height decides.
    const double fx = std::abs(s.SelectionEndX - startX) / static_cast<double>(SheetWidth);
    const double fy = std::abs(s.SelectionEndY - startY) / static_cast<double>(SheetHeight);
    const bool byHeight = fy > fx;
    const double m = byHeight ? fy : fx;
    // v is the visible share of the sheet in that same direction: the scroll bar's length divided
    // by the sheet size.
    const double v = byHeight ? ScrollBar2->height() / static_cast<double>(SheetHeight)
                              : ScrollBar1->width() / static_cast<double>(SheetWidth);
    double z = 0;
    int index = ScaleIndex100;
    // Tries zoom factors from 4 down to 1.25, each paired with its combo box index. The first
    // factor that fits with a 20% margin is used. For example, with m 0.1 and v 0.5, 4 × 0.1 × 1.2
    // = 0.48 is below 0.5, so the zoom is 4 and the index 14.
    const std::pair<double, int> steps[] = {{4, 14}, {3, 13}, {2.5, 12}, {2, 11}, {1.5, 10}, {1.25, 9}};
    bool found = false;
    for (const auto &[factor, item] : steps)
        if (m * factor * 1.2 < v) {
            z = factor;
            index = item;
            found = true;
            break;
        }
    // If no step above 1 fits but the selection fits as it is, the scale stays at 100%.
    if (!found && m < v) {
        z = 1;
        index = ScaleIndex100;
    } else if (!found) {
        // Otherwise z is the fraction that fits with a 10% margin, and the index is the first of
        // the nine limits above z. For example, m 0.8 and v 0.5 give z ≈ 0.56 and index 3. If z is
        // below none of the limits, the current index stays. An m of 0 gives z 1, which keeps the
        // division away from zero.
        z = m > 0 ? v / m * 0.9 : 1;
        const double limits[] = {0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1, 1.25};
        index = ScaleComboBox1->currentIndex();
        for (int i = 0; i < 9; ++i)
            if (z < limits[i]) {
                index = i;
                break;
            }
    }
    ScaleComboBox1->setCurrentIndex(index);
    NetWorkImageRescaleFromIndex(index, 2, true);
    // The view origin is placed 100 / z drawing units before the selection's start corner. For
    // example, at z 4 that is 25 units.
    MetaFileOffsetX = startX - static_cast<int>(100 / z);
    MetaFileOffsetY = startY - static_cast<int>(100 / z);
    {
        // The scroll bars' signals are blocked while their values are set from the offsets.
        const QSignalBlocker blockX(ScrollBar1), blockY(ScrollBar2);
        // Each value is the offset as a fraction of the sheet, times the bar's maximum. For
        // example, an offset of 1000 on a 4000-wide sheet with maximum 400 gives 100.
        ScrollBar1->setValue(static_cast<int>(static_cast<double>(MetaFileOffsetX) / SheetWidth * ScrollBar1->maximum()));
        ScrollBar2->setValue(
            static_cast<int>(static_cast<double>(MetaFileOffsetY) / SheetHeight * ScrollBar2->maximum()));
    }
    RefreshScreen(true);
    NetworkImageMouseDown(Qt::RightButton, false, false, 10, 10);
}

// --- importing a background image --------------------------------------------------------------

namespace {

// The target width and height, each at least 1, and whether the limit changed them.
struct TImportedImageSize {
    int Width = 1, Height = 1;
    bool Limited = false;
};

// A picture is scaled down to at most 2000 pixels each way, its shape kept.
TImportedImageSize ImportedImageSize(int width, int height)
{
    // Width is limited first, then height, so a picture too large both ways ends within 2000 on
    // both sides. For example, 5000 × 4000 becomes 2000 × 1600, and 3000 × 6000 becomes 2000 ×
    // 4000 and then 1000 × 2000.
    int w = width, h = height;
    bool limited = false;
    if (w > 2000) {
        h = static_cast<int>(2000 / (static_cast<double>(w) / h));
        w = 2000;
        limited = true;
    }
    if (h > 2000) {
        w = static_cast<int>(2000 * (static_cast<double>(w) / h));
        h = 2000;
        limited = true;
    }
    // The floor of 1 keeps a very thin picture from losing a side. For example, 10000 × 1 gives a
    // height of 0, which is raised to 1.
    return {std::max(w, 1), std::max(h, 1), limited};
}

} // namespace

// Asks for a picture file and checks that it exists and that a slot is free. It then reads the
// picture within the size limit, stores it as the next background image at a point taken from the
// current view, and switches to the node drag tool.
void TNetworkForm::ImportImageClick()
{
    TNetwork &n = *CurrentNetwork;
    // The filter lists every format the image reader supports, each as "*.ext", inside "Images
    // (…)".
    QString filter = "Images (";
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        filter += "*." + QString::fromLatin1(format) + " ";
    filter = filter.trimmed() + ")";
    TFileDialogRequest request;
    request.Caption = "Import Image";
    request.Filter = filter;
    request.Parent = this;
    const std::optional<QString> name = Dialogs().OpenPictureName(request);
    // A cancelled dialog returns no name and ends the import without a message.
    if (!name)
        return;
    if (!QFileInfo::exists(*name)) {
        info("Image File not found.\r");
        return;
    }
    // Slots are numbered from 1, so the count must still be below MaxBackgroundImages before it is
    // raised.
    if (n.BackgroundImagesCount > TNetwork::MaxBackgroundImages - 1) {
        info("Max number of background images is " + std::to_string(TNetwork::MaxBackgroundImages) + "\r\r" +
             "No further images can be imported." + "\r\r");
        return;
    }
    // The slot is taken only once the picture has been read and has a size.
    // A picture larger than the limit per picture is decoded at its final size.
    const TPictureForImport read = ReadPictureForImport(*name, [](QSize original) {
        // The reader is given the limited size, so a large picture is decoded at that size.
        const TImportedImageSize size = ImportedImageSize(original.width(), original.height());
        return QSize(size.Width, size.Height);
    });
    // A null picture means the read failed, and the reader's message is shown.
    if (read.Picture.isNull()) {
        info(read.Message);
        return;
    }
    // The size is worked out again from the original dimensions. It gives the same limits the
    // reader used and feeds both the message and the final scaling.
    const TImportedImageSize size = ImportedImageSize(read.Original.width(), read.Original.height());
    const int w = size.Width, h = size.Height;
    if (size.Limited)
        info("Original image is too large at " + std::to_string(read.Original.width()) + " x " +
             std::to_string(read.Original.height()) + " pixels" + "\r\r" +
             "On loading the master image will automatically be " + "\r" + "scaled down to " + std::to_string(w) +
             " x " + std::to_string(h) + " pixels" + "\r\r" +
             "Note: The image can then be positioned and resized on the drawing as appropriate." + "\r");
    const QImage &picture = read.Picture;
    // Scaled to exactly w × h and converted to 24-bit RGB, which has no alpha channel.
    const QImage scaled = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB888);
    // The count is raised first and then used as the index, so images fill slots 1, 2, and so on.
    ++n.BackgroundImagesCount;
    TBackgroundImage &image = n.BackgroundImages[static_cast<std::size_t>(n.BackgroundImagesCount)];
    // Bitmap and BitmapAdjusted are two separate bitmaps made from the same scaled picture.
    image.Bitmap = std::make_unique<TBitmap>(FromQImage(scaled));
    image.BitmapAdjusted = std::make_unique<TBitmap>(FromQImage(scaled));
    image.ImageStretchWidth = image.Bitmap->Width();
    image.ImageStretchHeight = image.Bitmap->Height();
    // The image is placed a third of the visible width and an eighth of the visible height into
    // the view, converted to drawing units by the scale and then offset. For example, a 900-pixel
    // width at scale 0.5 puts it 600 units past MetaFileOffsetX.
    image.ImageX = static_cast<int>(ScrollBar1->width() / 3.0 / MetaFileScale) + MetaFileOffsetX;
    image.ImageY = static_cast<int>(ScrollBar2->height() / 8.0 / MetaFileScale) + MetaFileOffsetY;
    image.DisplayLayer = 2;
    image.ImageOpacity = 100;
    image.UseGreyScale = image.HideImage = image.Selected = false;
    ToolButtonDragNodeClick();
    ToolButtonDragNode->setChecked(true);
}

} // namespace tessaran
