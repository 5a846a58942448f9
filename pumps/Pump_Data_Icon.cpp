// The pump editor's symbol preview and the panel on which the user chooses
// the symbol's style, colour and size. The choice changes only how the pump
// is drawn on the network drawing.

#include "pumps/Pump_Data_Form.h"

#include <algorithm>

#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "drawing/Canvas_Drawings.h"
#include "drawing/Pump_Symbols.h"
#include "platform/qt/Dialog_Keys.h"
#include "platform/qt/Qt_Canvas.h"
#include "pumps/Image_Box.h"

namespace tessaran {

namespace {

// Draws pump symbols for a preview image and for each row of a style list, and builds the hidden
// panel where the user picks a style, colour and scale for the edited pump. Opening the panel with
// BitBtnPumpIconClick snapshots the three values, fills the list and sets the two combo boxes from
// the pump. Clicks in the list and the colour box then write straight into EditedPump and repaint
// the list, and the size box turns its row into a scale factor. Save hides the panel and repaints
// the preview. Escape first puts the snapshot back and then does the same. The delegate reads
// EditedPump on every paint, so the yellow row and the symbol colours always follow the latest
// choice.
constexpr int PumpStyleCount = 10;
// Height of every style row in pixels. It is also the unit for the list's fixed height, which
// shows four rows.
constexpr int StyleEntryHeight = 60;
// The button face the preview is painted on.
constexpr TColor PreviewFace = 0xF0F0F0;

// Paints entry i of the style list: the symbol of style i in the pump's
// colours, on yellow for the pump's own style.
class TPumpStyleDelegate : public QStyledItemDelegate {
public:
    // The delegate keeps a reference to the form and reads EditedPump from it at paint time. It is
    // parented to the list widget.
    TPumpStyleDelegate(TPumpDataForm &form, QObject *parent) : QStyledItemDelegate(parent), form_(form) {}

    // The row number is the style, so row 3 shows style 3, and the item's text is never drawn.
    // Each row is painted into an off-screen image as wide as the row and StyleEntryHeight high,
    // then copied to the row's top-left corner.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int style = index.row();
        QImage entry(option.rect.width(), StyleEntryHeight, QImage::Format_RGB32);
        entry.fill(style == form_.EditedPump.PumpImageIndex ? QColor(255, 255, 0)
                                                             : option.palette.color(QPalette::Base));
        TPumpDataForm::DrawPumpStyleSymbol(entry, style, form_.EditedPump.PumpColorIndex);
        painter->drawImage(option.rect.topLeft(), entry);
    }
    // Every row reports the same height whatever its index, which matches setUniformItemSizes on
    // the list.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), StyleEntryHeight};
    }

private:
    TPumpDataForm &form_;
};

// A 16 × 12 solid pixmap used as the icon of a colour entry.
QIcon swatch(const QColor &colour)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

// A style outside 0..PumpStyleCount-1 draws nothing. By default the symbol is centred, with the
// from point 8 px left of centre. Styles 6 and 9 move both points down, and styles 3, 7 and 8
// stack them vertically and shrink the symbol. Example: on a 144 × 60 image, style 7 gives fromX =
// pumpX = 72, fromY = 60 + 22 = 82, pumpY = 52 and scale 0.7.
void TPumpDataForm::DrawPumpStyleSymbol(QImage &Picture, int Style, int ColorIndex)
{
    if (Style < 0 || Style >= PumpStyleCount)
        return;
    const int cx = Picture.width() / 2;
    const int cy = Picture.height() / 2;
    int fromX = cx - 8, fromY = cy, pumpX = cx, pumpY = cy;
    double scale = 1.0;
    switch (Style) {
    case 6:
        fromY = pumpY = cy + 16;
        break;
    case 9:
        fromY = pumpY = cy + 14;
        break;
    case 3:
        fromX = cx;
        fromY = 2 * cy - 4;
        pumpY = cy - 4;
        scale = 0.9;
        break;
    case 7:
    case 8:
        fromX = cx;
        fromY = 2 * cy + 22;
        pumpY = cy + 22;
        scale = 0.7;
        break;
    default:
        break;
    }
    // Red fill and black outline are set on the canvas before DrawPumpSymbol draws with it.
    TQtCanvas canvas(&Picture);
    canvas.Brush.Color = clRed;
    canvas.Pen.Color = clBlack;
    DrawPumpSymbol(canvas, fromX, fromY, pumpX, pumpY, "", "", PumpColorsFor(ColorIndex, true), false, 0.0, 0.0, Style,
                   scale, 1, 7);
}

// The preview is cleared to the button face first, because DrawPumpStyleSymbol draws over whatever
// is already there. The clearing canvas goes out of scope before DrawPumpStyleSymbol opens its own
// canvas on the same image.
void TPumpDataForm::UpdatePumpImageSymbol(int PumpImageIndex)
{
    QImage &picture = ImagePumpSymbol->Picture;
    {
        TQtCanvas canvas(&picture);
        DrawStyledRectangle(canvas, 0, 0, picture.width(), picture.height(), PreviewFace, TPenStyle::psClear,
                            TBrushStyle::bsSolid);
    }
    DrawPumpStyleSymbol(picture, PumpImageIndex, EditedPump.PumpColorIndex);
    // Only the stored picture changed, so the box must be told to repaint.
    ImagePumpSymbol->update();
}

// The panel starts hidden as a child of the pump data group. Captions sit in column 0 and boxes in
// column 1, while the list, the Save button and the note span both columns.
void TPumpDataForm::buildIconPanel()
{
    PanelPumpIcon = new QFrame(GroupBoxPumpData);
    PanelPumpIcon->setObjectName(QStringLiteral("PanelPumpIcon"));
    PanelPumpIcon->setFrameShape(QFrame::Box);
    PanelPumpIcon->setAutoFillBackground(true);
    auto *sizeCaption = new QLabel(QStringLiteral("Size"), PanelPumpIcon);
    ComboBoxPumpScale = new QComboBox(PanelPumpIcon);
    ComboBoxPumpScale->setObjectName(QStringLiteral("ComboBoxPumpScale"));
    // Row i stands for scale 1.0 + 0.5·i, the rule comboBoxPumpScaleChange applies when a row is
    // chosen.
    ComboBoxPumpScale->addItems({QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%"),
                                 QStringLiteral("250%")});
    auto *colourCaption = new QLabel(QStringLiteral("Color"), PanelPumpIcon);
    ColorBoxPump = new QComboBox(PanelPumpIcon);
    ColorBoxPump->setObjectName(QStringLiteral("ColorBoxPump"));
    // The row order is the stored PumpColorIndex: 0 red, 1 blue, 2 green, 3 yellow.
    ColorBoxPump->addItem(swatch(QColor(255, 0, 0)), QStringLiteral("Red"));
    ColorBoxPump->addItem(swatch(QColor(0, 0, 255)), QStringLiteral("Blue"));
    ColorBoxPump->addItem(swatch(QColor(0, 128, 0)), QStringLiteral("Green"));
    ColorBoxPump->addItem(swatch(QColor(255, 255, 0)), QStringLiteral("Yellow"));
    ListBoxPumpTypes = new QListWidget(PanelPumpIcon);
    ListBoxPumpTypes->setObjectName(QStringLiteral("ListBoxPumpTypes"));
    // Four symbols in view; the list scrolls for the others.
    ListBoxPumpTypes->setFixedHeight(4 * StyleEntryHeight + 2 * ListBoxPumpTypes->frameWidth() + 10);
    ListBoxPumpTypes->setMinimumWidth(144);
    ListBoxPumpTypes->setItemDelegate(new TPumpStyleDelegate(*this, ListBoxPumpTypes));
    ListBoxPumpTypes->setUniformItemSizes(true);
    // A choice, not a text to edit: Enter reaches the panel's button.
    ListBoxPumpTypes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BitBtnSavePumpIcon = new QPushButton(QStringLiteral("Save Icon"), PanelPumpIcon);
    BitBtnSavePumpIcon->setObjectName(QStringLiteral("BitBtnSavePumpIcon"));
    // The button is not auto-default, so focus does not turn it into the default button; Enter is
    // routed by SetPanelKeys.
    BitBtnSavePumpIcon->setAutoDefault(false);
    auto *note =
        new QLabel(QStringLiteral("Pump Icons are for visual reference only. They do not affect calculations."),
                   PanelPumpIcon);
    note->setObjectName(QStringLiteral("LabelPumpIconNote"));
    note->setWordWrap(true);
    {
        auto *grid = new QGridLayout(PanelPumpIcon);
        grid->setContentsMargins(6, 6, 6, 6);
        grid->setVerticalSpacing(4);
        grid->addWidget(sizeCaption, 0, 0);
        grid->addWidget(ComboBoxPumpScale, 0, 1);
        grid->addWidget(colourCaption, 1, 0);
        grid->addWidget(ColorBoxPump, 1, 1);
        grid->addWidget(ListBoxPumpTypes, 2, 0, 1, 2);
        grid->addWidget(BitBtnSavePumpIcon, 3, 0, 1, 2);
        grid->addWidget(note, 4, 0, 1, 2);
        grid->setColumnStretch(1, 1);
    }
    {
        const int width = PanelPumpIcon->sizeHint().width();
        // The note wraps, so its height depends on the width. The larger of sizeHint and
        // heightForWidth at that width keeps every wrapped line of the note inside the panel.
        PanelPumpIcon->resize(width, std::max(PanelPumpIcon->sizeHint().height(), PanelPumpIcon->heightForWidth(width)));
    }
    // Enter saves the icon while the panel is open, and the pump again once
    // it is closed; Escape closes the panel and keeps the symbol it opened on.
    SetPanelKeys(PanelPumpIcon, BitBtnSavePumpIcon, nullptr, [this] {
        // Escape puts back the style, colour and scale captured when the panel opened. It then
        // closes the panel as Save does, so the preview shows the restored symbol.
        EditedPump.PumpImageIndex = iconStyleBefore_;
        EditedPump.PumpColorIndex = iconColourBefore_;
        EditedPump.PumpScale = iconScaleBefore_;
        BitBtnSavePumpIconClick();
    });
    PanelPumpIcon->hide();

    // The same button opens the panel and closes it again.
    connect(BitBtnPumpIcon, &QPushButton::clicked, this, [this] { BitBtnPumpIconClick(); });
    connect(BitBtnSavePumpIcon, &QPushButton::clicked, this, [this] { BitBtnSavePumpIconClick(); });
    connect(ListBoxPumpTypes, &QListWidget::itemClicked, this, [this] { listBoxPumpTypesClick(); });
    // activated fires only on a choice the user makes, not on setCurrentIndex. Setting the boxes
    // from the pump when the panel opens therefore writes nothing back.
    connect(ColorBoxPump, &QComboBox::activated, this, [this](int index) { colorBoxPumpChange(index); });
    connect(ComboBoxPumpScale, &QComboBox::activated, this, [this](int index) { comboBoxPumpScaleChange(index); });
}

// The rows are recreated on each call, one per style. The pump's own style is then scrolled to the
// top of the view. A style outside the range leaves the scroll position as it is after clear.
void TPumpDataForm::fillStyleList()
{
    ListBoxPumpTypes->clear();
    for (int i = 0; i < PumpStyleCount; ++i) {
        auto *item = new QListWidgetItem(QString::number(i), ListBoxPumpTypes);
        item->setSizeHint(QSize(ListBoxPumpTypes->viewport()->width(), StyleEntryHeight));
    }
    const int top = EditedPump.PumpImageIndex;
    if (top >= 0 && top < PumpStyleCount)
        ListBoxPumpTypes->scrollToItem(ListBoxPumpTypes->item(top), QAbstractItemView::PositionAtTop);
}

void TPumpDataForm::BitBtnPumpIconClick()
{
    if (PanelPumpIcon->isHidden()) {
        // The pointer onto the panel, where the platform lets a program move it.
        QCursor::setPos(PanelPumpIcon->mapToGlobal(QPoint(10, 70)));
        // Snapshot used by Escape to undo every choice made while the panel is open.
        iconStyleBefore_ = EditedPump.PumpImageIndex;
        iconColourBefore_ = EditedPump.PumpColorIndex;
        iconScaleBefore_ = EditedPump.PumpScale;
        const int colour = EditedPump.PumpColorIndex;
        // A colour index outside 0..3 shows Red in the box, but the pump keeps its stored index
        // until the user picks a colour.
        ColorBoxPump->setCurrentIndex(colour >= 0 && colour <= 3 ? colour : 0);
        fillStyleList();
        const double scale = EditedPump.PumpScale;
        // The stored scale picks the first row whose factor is not below it. For example, 1.0
        // gives 100%, 1.7 gives row 2 (200%), and anything above 2.5 falls back to row 0. The
        // pump's value is not changed here.
        ComboBoxPumpScale->setCurrentIndex(scale <= 1.0 ? 0 : scale <= 1.5 ? 1 : scale <= 2.0 ? 2 : scale <= 2.5 ? 3 : 0);
        PanelPumpIcon->show();
        PanelPumpIcon->raise();
        fillStyleList();
    } else {
        PanelPumpIcon->hide();
    }
    // The preview is redrawn both when the panel opens and when it closes.
    UpdatePumpImageSymbol(EditedPump.PumpImageIndex);
}

void TPumpDataForm::listBoxPumpTypesClick()
{
    // The clicked row becomes the style at once. The viewport repaint then moves the yellow
    // background to it.
    EditedPump.PumpImageIndex = ListBoxPumpTypes->currentRow();
    ListBoxPumpTypes->viewport()->update();
}

void TPumpDataForm::colorBoxPumpChange(int index)
{
    EditedPump.PumpColorIndex = index;
    // The list is repainted too, because the delegate draws every symbol in PumpColorIndex.
    ColorBoxPump->update();
    ListBoxPumpTypes->viewport()->update();
}

// Rows 0..3 give 1.0, 1.5, 2.0 and 2.5.
void TPumpDataForm::comboBoxPumpScaleChange(int index) { EditedPump.PumpScale = 1.0 + 0.5 * index; }

// Save only closes the panel: the choices were already written into EditedPump as they were made.
void TPumpDataForm::BitBtnSavePumpIconClick()
{
    PanelPumpIcon->hide();
    UpdatePumpImageSymbol(EditedPump.PumpImageIndex);
}

} // namespace tessaran
