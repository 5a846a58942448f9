/*
 * Edits one background image of a network in place through a modal dialog. OpenForm binds the
 * dialog to an image by index and shows its stored values with signals blocked. It then runs exec.
 * From then on, every control writes straight into that image, rebuilds its faded copy through
 * GenerateImageAdjusted and asks the main window to redraw, so Save only closes the dialog and no
 * edit is held back. Delete removes the image from the network, sets the states' image ids to 0
 * and closes.
 */
#include "dialogs/Form_Image_Edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "platform/qt/Dialog_Keys.h"
#include "dialogs/Main_Window_Services.h"
#include "dialogs/Dialog_Look.h"
#include "network/Network_Class.h"
#include "platform/Bitmap.h"
#include "platform/Pascal.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Qt_Canvas.h"
#include "units/Util_Functions.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {

namespace {

// The largest scaled width and height that scaledSizeChanged accepts; a larger entry is refused
// with a message that names this number.
constexpr int SheetWidth = 18060;
constexpr int SheetHeight = 12020;
// Scaled sizes below this are not stored, so partial typing such as the "1" of "150" does not
// shrink the image to 1 pixel.
constexpr int SmallestScaledSize = 10;
// Luminance.
constexpr std::uint8_t GreyMethod = 2;

} // namespace

// Builds BitmapAdjusted, the copy that is drawn, from Bitmap. The picture is painted over white at
// ImageOpacity percent, so lower opacity fades it toward white. The result is then made 24-bit and
// greyed when UseGreyScale is set. A missing or empty Bitmap leaves no adjusted copy.
void GenerateImageAdjusted(TBackgroundImage &TheImage)
{
    if (!TheImage.Bitmap || TheImage.Bitmap->Empty()) {
        TheImage.BitmapAdjusted.reset();
        return;
    }
    const QImage picture = ToQImage(*TheImage.Bitmap);
    QImage adjusted(picture.size(), QImage::Format_RGB32);
    adjusted.fill(Qt::white);
    {
        // The painter is scoped so it has finished drawing on adjusted before the image is copied
        // into the bitmap.
        QPainter painter(&adjusted);
        // Percent is turned into a 0-255 alpha and back, so opacity moves in steps of 1/255; for
        // example 40 gives Round(102.0) = 102 and an opacity of 102/255 = 0.4.
        const auto alpha = Round(TheImage.ImageOpacity / 100.0L * 255);
        painter.setOpacity(static_cast<double>(alpha) / 255.0);
        painter.drawImage(0, 0, picture);
    }
    auto result = std::make_unique<TBitmap>(FromQImage(adjusted));
    result->SetPixelFormat(TPixelFormat::pf24bit);
    if (TheImage.UseGreyScale)
        ConvertBitmapToGrayscale(*result, GreyMethod);
    TheImage.BitmapAdjusted = std::move(result);
}

TFormImageEdit::TFormImageEdit(TMainWindowServices &MainWindow, QWidget *parent)
    : QDialog(parent), mainWindow_(MainWindow)
{
    setObjectName(QStringLiteral("FormImageEdit"));
    setWindowTitle(QStringLiteral("Image Properties"));

    // Makes a scaled-size box of at most five characters with its keys filtered by FilterRealKey;
    // scaledSizeChanged reads its text back as an integer.
    auto sizeBox = [this](const char *name) {
        auto *box = Named<TRightEdit>(name, this);
        box->setMaxLength(5);
        box->OnKeyPress = [](TRightEdit *sender, char16_t &key) { FilterRealKey(sender, key, false, 5, 0); };
        return box;
    };

    GroupBoxImage = Named<QGroupBox>("GroupBoxImage", this);
    GroupBoxFade = Named<QGroupBox>("GroupBoxFade", QStringLiteral("Fade Image"), this);
    GroupBoxSize = Named<QGroupBox>("GroupBoxSize", QStringLiteral("Scaled Size"), this);
    GroupBoxLayer = Named<QGroupBox>("GroupBoxLayer", QStringLiteral("Display Layer"), this);

    LabelImageWidth = Named<QLabel>("LabelImageWidth", GroupBoxImage);
    LabelImageHeight = Named<QLabel>("LabelImageHeight", GroupBoxImage);
    auto *imageLayout = new QGridLayout(GroupBoxImage);
    imageLayout->addWidget(new QLabel(QStringLiteral("Image Size:"), GroupBoxImage), 0, 0);
    imageLayout->addWidget(LabelImageWidth, 0, 1);
    imageLayout->addWidget(new QLabel(QStringLiteral("x"), GroupBoxImage), 0, 2);
    imageLayout->addWidget(LabelImageHeight, 0, 3);

    TrackBarOpacity = Named<QSlider>("TrackBarOpacity", Qt::Horizontal, GroupBoxFade);
    TrackBarOpacity->setRange(0, 100);
    TrackBarOpacity->setToolTip(QStringLiteral("Adjust opacity / fading of imported image"));
    CheckBoxGreyScale = Named<QCheckBox>("CheckBoxGreyScale", QStringLiteral("Grey Scale"), GroupBoxFade);
    CheckBoxHideImage = Named<QCheckBox>("CheckBoxHideImage", QStringLiteral("Hide Image "), GroupBoxFade);
    auto *fadeLayout = new QVBoxLayout(GroupBoxFade);
    fadeLayout->addWidget(TrackBarOpacity);
    fadeLayout->addWidget(CheckBoxGreyScale);
    fadeLayout->addWidget(CheckBoxHideImage);

    RightEditScaledWidth = sizeBox("RightEditScaledWidth");
    RightEditScaledHeight = sizeBox("RightEditScaledHeight");
    BitBtnResetSize = Named<QPushButton>("BitBtnResetSize", QStringLiteral("Reset to original pixel size"), this);
    BitBtnResetAspect = Named<QPushButton>("BitBtnResetAspect", QStringLiteral("Reset original aspect ratio"), this);
    auto *sizeLayout = new QGridLayout(GroupBoxSize);
    sizeLayout->addWidget(new QLabel(QStringLiteral("Width"), GroupBoxSize), 0, 0);
    sizeLayout->addWidget(RightEditScaledWidth, 0, 1);
    sizeLayout->addWidget(new QLabel(QStringLiteral("Height"), GroupBoxSize), 1, 0);
    sizeLayout->addWidget(RightEditScaledHeight, 1, 1);
    sizeLayout->addWidget(BitBtnResetSize, 2, 0, 1, 2);
    sizeLayout->addWidget(BitBtnResetAspect, 3, 0, 1, 2);

    ComboBoxDisplayLayer = Named<QComboBox>("ComboBoxDisplayLayer", GroupBoxLayer);
    ComboBoxDisplayLayer->addItems({QStringLiteral("Layer 1 - Above Grid Lines"),
                                    QStringLiteral("Layer 2 - Behind Grid Lines"),
                                    QStringLiteral("Layer 3 - Behind Layer 2")});
    auto *layerLayout = new QVBoxLayout(GroupBoxLayer);
    layerLayout->addWidget(ComboBoxDisplayLayer);

    BitBtnDeleteImage = Named<QPushButton>("BitBtnDeleteImage", QStringLiteral("Delete Image"), this);
    BitBtnSave = Named<QPushButton>("BitBtnSave", QStringLiteral("Save"), this);
    // Enter in a size box presses no button.
    for (QPushButton *button : {BitBtnResetSize, BitBtnResetAspect, BitBtnDeleteImage, BitBtnSave})
        button->setAutoDefault(false);
    // Enter confirms, Escape cancels.
    SetDialogKeys(this, BitBtnSave);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnDeleteImage);
    buttons->addStretch();
    buttons->addWidget(BitBtnSave);
    auto *layout = new QVBoxLayout(this);
    for (QGroupBox *box : {GroupBoxImage, GroupBoxFade, GroupBoxSize, GroupBoxLayer})
        layout->addWidget(box);
    layout->addLayout(buttons);

    // Each handler writes its control's value straight into the edited image and redraws; opacity
    // is kept as the slider's 0-100 percent.
    connect(TrackBarOpacity, &QSlider::valueChanged, this, [this](int position) {
        image().ImageOpacity = position;
        changed(true);
    });
    connect(CheckBoxGreyScale, &QCheckBox::toggled, this, [this](bool ticked) {
        image().UseGreyScale = ticked;
        changed(true);
    });
    connect(CheckBoxHideImage, &QCheckBox::toggled, this, [this](bool ticked) {
        image().HideImage = ticked;
        changed(true);
    });
    // Layers are stored as 1 to 3 against list positions 0 to 2; position -1, with no entry
    // chosen, changes nothing.
    connect(ComboBoxDisplayLayer, &QComboBox::currentIndexChanged, this, [this](int position) {
        if (position < 0)
            return;
        image().DisplayLayer = position + 1;
        changed(true);
    });
    // Both size boxes share scaledSizeChanged, which takes the stored field by reference so it can
    // either update it or show it again.
    connect(RightEditScaledWidth, &QLineEdit::textChanged, this, [this] {
        scaledSizeChanged(RightEditScaledWidth, SheetWidth, image().ImageStretchWidth, QStringLiteral("width"));
    });
    connect(RightEditScaledHeight, &QLineEdit::textChanged, this, [this] {
        scaledSizeChanged(RightEditScaledHeight, SheetHeight, image().ImageStretchHeight, QStringLiteral("height"));
    });
    connect(BitBtnResetSize, &QPushButton::clicked, this, [this] { resetToOriginalSize(); });
    connect(BitBtnResetAspect, &QPushButton::clicked, this, [this] { resetAspectRatio(); });
    connect(BitBtnDeleteImage, &QPushButton::clicked, this, [this] { deleteImage(); });
    // Save only accepts, because the edits are already in the network.
    connect(BitBtnSave, &QPushButton::clicked, this, &QDialog::accept);
}

// The edited image, usable only once OpenForm has set network_ and an index it checked against
// 1..BackgroundImagesCount.
TBackgroundImage &TFormImageEdit::image()
{
    return network_->BackgroundImages[static_cast<std::size_t>(imageIndex_)];
}

void TFormImageEdit::OpenForm(int ImageIndex, TNetwork &TheNetwork, TNetworkStates &TheNetworkStates)
{
    // An index outside 1..BackgroundImagesCount opens nothing and leaves the dialog's earlier
    // binding as it was.
    if (ImageIndex < 1 || ImageIndex > TheNetwork.BackgroundImagesCount)
        return;
    imageIndex_ = ImageIndex;
    network_ = &TheNetwork;
    states_ = &TheNetworkStates;
    PaintDialogBackground(this);
    for (QGroupBox *box : {GroupBoxImage, GroupBoxFade, GroupBoxSize, GroupBoxLayer})
        PaintDialogBackground(box);

    {
        // The stored values are shown as they are; the handlers only see what
        // the user changes.
        const QSignalBlocker blockers[] = {QSignalBlocker(TrackBarOpacity),       QSignalBlocker(CheckBoxGreyScale),
                                           QSignalBlocker(CheckBoxHideImage),     QSignalBlocker(ComboBoxDisplayLayer),
                                           QSignalBlocker(RightEditScaledWidth), QSignalBlocker(RightEditScaledHeight)};
        const TBackgroundImage &shown = image();
        GroupBoxImage->setTitle(QStringLiteral("  Image %1  ").arg(ImageIndex));
        const int width = shown.Bitmap ? shown.Bitmap->Width() : 0;
        const int height = shown.Bitmap ? shown.Bitmap->Height() : 0;
        LabelImageWidth->setText(QString::number(width));
        LabelImageHeight->setText(QString::number(height));
        RightEditScaledWidth->setText(QString::number(shown.ImageStretchWidth));
        RightEditScaledHeight->setText(QString::number(shown.ImageStretchHeight));
        TrackBarOpacity->setValue(shown.ImageOpacity);
        CheckBoxGreyScale->setChecked(shown.UseGreyScale);
        CheckBoxHideImage->setChecked(shown.HideImage);
        ComboBoxDisplayLayer->setCurrentIndex(shown.DisplayLayer - 1);
    }
    // The blockers end with their scope before exec, so from here on only the user's changes reach
    // the handlers.
    exec();
}

// Redraws the main window; a rebuild first regenerates the adjusted bitmap, and every caller here
// asks for one.
void TFormImageEdit::changed(bool rebuild)
{
    if (rebuild)
        GenerateImageAdjusted(image());
    mainWindow_.RefreshScreen(false);
}

void TFormImageEdit::scaledSizeChanged(TRightEdit *box, int sheetSize, std::int32_t &stored,
                                       const QString &direction)
{
    bool valid = false;
    // Text that does not read as an integer, such as an empty box, leaves the stored size alone.
    const int value = ReadIntegerFromEdit(box, valid, false, false);
    if (!valid)
        return;
    // There are three outcomes. A value over sheetSize is refused and the box reset. A value from
    // 10 up to sheetSize is stored and redrawn. A value below 10 is ignored. For example, 20000
    // typed in the width box is refused against 18060.
    if (value > sheetSize) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("Scaled image %1 cannot be greater than max canvas drawing %1 (%2 pixels)")
                                  .arg(direction)
                                  .arg(sheetSize),
                              this);
        // The box shows the size the image keeps, not the refused one.
        const QSignalBlocker quiet(box);
        box->setText(QString::number(stored));
    } else if (value >= SmallestScaledSize) {
        stored = value;
        changed(true);
    }
}

// Sets the scaled size back to the bitmap's pixel size and flashes both boxes. The boxes are not
// blocked, so where their text changes, scaledSizeChanged runs and redraws. Without a bitmap
// nothing happens.
void TFormImageEdit::resetToOriginalSize()
{
    TBackgroundImage &edited = image();
    if (!edited.Bitmap)
        return;
    edited.ImageStretchWidth = edited.Bitmap->Width();
    edited.ImageStretchHeight = edited.Bitmap->Height();
    RightEditScaledWidth->setText(QString::number(edited.ImageStretchWidth));
    RightEditScaledHeight->setText(QString::number(edited.ImageStretchHeight));
    FlashBox(RightEditScaledWidth, FlashYellow, 1000);
    FlashBox(RightEditScaledHeight, FlashYellow, 1000);
}

// Recomputes the scaled height from the scaled width and the bitmap's proportions, truncating the
// result. For example, an 800x600 bitmap with scaled width 1000 gets height 600/800*1000 = 750. A
// width of 0 is refused before the division.
void TFormImageEdit::resetAspectRatio()
{
    TBackgroundImage &edited = image();
    if (!edited.Bitmap || edited.Bitmap->Width() <= 0)
        return;
    edited.ImageStretchHeight = static_cast<int>(static_cast<double>(edited.Bitmap->Height()) /
                                                 edited.Bitmap->Width() * edited.ImageStretchWidth);
    RightEditScaledHeight->setText(QString::number(edited.ImageStretchHeight));
    FlashBox(RightEditScaledHeight, FlashYellow, 1000);
}

// A "No" leaves everything as it was. After the deletion, the states' image and image point ids
// are set to 0, the screen is redrawn and the dialog accepted, since imageIndex_ no longer refers
// to the image it showed.
void TFormImageEdit::deleteImage()
{
    if (!Dialogs().AskYesNo(TDialogKind::Confirmation, QStringLiteral("Are you sure you wish to delete this image?"),
                            this))
        return;
    network_->DeleteBackgroundImage(imageIndex_);
    states_->ImageId = 0;
    states_->ImagePointId = 0;
    mainWindow_.RefreshScreen(false);
    accept();
}

} // namespace tessaran
