// The node icon chooser: the symbol style, the size and the liquid colour of
// the selected tank, end-pressure node or join point. The choice only
// changes how the node is drawn.
#include "app/NetworkForm.h"

#include "drawing/Canvas_Drawings.h"
#include "drawing/MetaFileDrawing_Class.h"
#include "drawing/Node_Symbols.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Qt_Canvas.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace tessaran {

namespace {

// Every node type gets ten list rows, whatever its style count; rows past the type's styles paint
// only their background, and clicks on them are ignored.
constexpr int NodeTypeEntries = 10;
// The item's position is the size entry: ComboBoxIconSizeChange turns entries 0 to 4 into 1.0 to
// 3.0 in steps of 0.5, and entry 5 into 4.0.
constexpr const char *IconSizeItems[] = {"100%", "150%", "200%", "250%", "300%", "400%"};

// The list's entries, 40 pixels high, are drawn by the window.
class TNodeTypeDelegate : public QStyledItemDelegate {
public:
    // Holds the window's draw callback, which gets each row number and rectangle, so the list's
    // own item text never shows.
    TNodeTypeDelegate(QObject *parent, std::function<void(QPainter &, int, const QRect &)> draw)
        : QStyledItemDelegate(parent), draw_(std::move(draw))
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Saving and restoring the painter keeps pens, brushes and fonts set by one row's drawing
        // from carrying into the next row.
        painter->save();
        draw_(*painter, index.row(), option.rect);
        painter->restore();
    }
    // Every row asks for the same 80 by 40 size, which matches the symbol offsets used in
    // ListBoxNodeTypesDrawItem.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {80, 40}; }

private:
    std::function<void(QPainter &, int, const QRect &)> draw_;
};

class TMouseMoveHook : public QObject {
public:
    TMouseMoveHook(QObject *owner, std::function<void()> onMove) : QObject(owner), onMove_(std::move(onMove)) {}

protected:
    // Returning false lets the event still reach the watched object, so the list keeps its normal
    // mouse handling.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove)
            onMove_();
        return false;
    }

private:
    std::function<void()> onMove_;
};

// Gives how many rows of the chooser hold a real style for the type; a joint has one style per
// entry in NodeImageColors, and any other type has none, so every click on it is refused.
int styleCount(TNodeType type)
{
    switch (type) {
    case Tank: return TankStyleCount;
    case EndPressure: return EndPressureStyleCount;
    case Joint: return static_cast<int>(NodeImageColors.size());
    default: return 0;
    }
}

// Packs red into the low byte, green into the next and blue into the third, dropping alpha; for
// example red 255, green 128, blue 0 gives 0x0080FF.
TColor fromQColor(const QColor &colour)
{
    return static_cast<TColor>(colour.red()) | (static_cast<TColor>(colour.green()) << 8) |
           (static_cast<TColor>(colour.blue()) << 16);
}

} // namespace

void TNetworkForm::createNodeTypeChooser()
{
    QPalette yellow = PanelTankTypes->palette();
    // Uses the same colour value that marks the node's current style row when the list is painted.
    yellow.setColor(QPalette::Window, ToQColor(0x00FFFF));
    PanelTankTypes->setPalette(yellow);
    PanelTankTypes->setAutoFillBackground(true);

    PanelIconSize = new QWidget(PanelTankTypes);
    PanelIconSize->setObjectName("PanelIconSize");
    ComboBoxIconSize = new QComboBox(PanelIconSize);
    ComboBoxIconSize->setObjectName("ComboBoxIconSize");
    for (const char *size : IconSizeItems)
        ComboBoxIconSize->addItem(size);
    // activated fires only on a user's choice, so setting the index in code does not call the
    // handler.
    connect(ComboBoxIconSize, &QComboBox::activated, this, &TNetworkForm::ComboBoxIconSizeChange);
    BitBtnNodeLiquidColor = new QPushButton("Color", PanelIconSize);
    BitBtnNodeLiquidColor->setObjectName("BitBtnNodeLiquidColor");
    connect(BitBtnNodeLiquidColor, &QPushButton::clicked, this, &TNetworkForm::BitBtnNodeLiquidColorClick);

    ListBoxNodeTypes = new QListWidget(PanelTankTypes);
    ListBoxNodeTypes->setObjectName("ListBoxNodeTypes");
    ListBoxNodeTypes->setItemDelegate(new TNodeTypeDelegate(
        ListBoxNodeTypes, [this](QPainter &painter, int index, const QRect &rect) {
            ListBoxNodeTypesDrawItem(painter, index, rect);
        }));
    // Without mouse tracking the viewport would get move events only while a button is held.
    ListBoxNodeTypes->setMouseTracking(true);
    // The hook is a child of the list, so it is deleted along with it.
    ListBoxNodeTypes->viewport()->installEventFilter(
        windowEventFilter(new TMouseMoveHook(ListBoxNodeTypes, [this] { ListBoxNodeTypesMouseMove(); })));
    connect(ListBoxNodeTypes, &QListWidget::clicked, this,
            [this](const QModelIndex &index) { ListBoxNodeTypesClick(index.row()); });

    BitBtnSavePumpIcon = new QPushButton("Save Icon", PanelTankTypes);
    BitBtnSavePumpIcon->setObjectName("BitBtnSavePumpIcon");
    connect(BitBtnSavePumpIcon, &QPushButton::clicked, this, &TNetworkForm::BitBtnSavePumpIconClick);
    auto *note = new QLabel("Icon is for visual reference only", PanelTankTypes);
    note->setObjectName("LabelIconNote");
    note->setWordWrap(true);
    QFont small = note->font();
    small.setPointSize(6);
    note->setFont(small);

    // A column over the right of the node panels: size and colour, the
    // icons, then saving.
    auto *sizeAndColour = new QVBoxLayout(PanelIconSize);
    sizeAndColour->setContentsMargins(0, 0, 0, 0);
    sizeAndColour->setSpacing(2);
    sizeAndColour->addWidget(ComboBoxIconSize);
    sizeAndColour->addWidget(BitBtnNodeLiquidColor);
    auto *column = new QVBoxLayout(PanelTankTypes);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    column->addWidget(PanelIconSize);
    ListBoxNodeTypes->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    ListBoxNodeTypes->setMinimumWidth(84);
    column->addWidget(ListBoxNodeTypes, 1);
    column->addWidget(BitBtnSavePumpIcon);
    note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(note);

    // The node panel's "Icon" button opens the chooser.
    if (auto *icon = findChild<QPushButton *>("ButtonTankType"))
        connect(icon, &QPushButton::clicked, this, &TNetworkForm::ButtonTankTypeClick, Qt::UniqueConnection);
}

void TNetworkForm::ButtonTankTypeClick()
{
    const int nodeId = NetworkStates.CurrentNodeIdSelected;
    // The list is cleared and refilled on each opening, so it always holds exactly NodeTypeEntries
    // rows.
    ListBoxNodeTypes->clear();
    for (int entry = 0; entry < NodeTypeEntries; ++entry)
        ListBoxNodeTypes->addItem("Item");
    if (nodeId > 0) {
        const TNode &node = CurrentNetwork->GetNode(nodeId);
        // Clamping keeps the scroll target within the ten rows even when the stored image index is
        // out of range.
        const int top = std::clamp(node.NodeImageIndex, 0, NodeTypeEntries - 1);
        ListBoxNodeTypes->scrollToItem(ListBoxNodeTypes->item(top), QAbstractItemView::PositionAtTop);
        const double scale = node.NodeScale;
        int entry = 0;
        // Picks the first size not smaller than the scale; for example a scale of 1.7 fails 1 and
        // 1.5 and stops at 2, which is entry 2, "200%".
        if (scale <= 1)
            entry = 0;
        else if (scale <= 1.5)
            entry = 1;
        else if (scale <= 2)
            entry = 2;
        else if (scale <= 2.5)
            entry = 3;
        else if (scale <= 3)
            entry = 4;
        else if (scale <= 4)
            entry = 5;
        // The blocker keeps the combo box from emitting its change signals while its index is set
        // in code.
        const QSignalBlocker blocker(ComboBoxIconSize);
        ComboBoxIconSize->setCurrentIndex(entry);
    }
    // At the right of the node panels, as tall as they leave room for.
    if (QWidget *items = PanelTankTypes->parentWidget()) {
        // Example: in an 800 by 400 parent, with size hints below these bounds, the panel is 92
        // wide and 391 high and sits at x 706, leaving two pixels on the right.
        const int width = std::max(92, PanelTankTypes->minimumSizeHint().width());
        const int top = 9;
        const int height = std::clamp(items->height() - top, PanelTankTypes->minimumSizeHint().height(), 506);
        PanelTankTypes->setGeometry(items->width() - width - 2, top, width, height);
    }
    PanelTankTypes->show();
    // Raising puts the panel above the sibling widgets it overlaps.
    PanelTankTypes->raise();
}

void TNetworkForm::ListBoxNodeTypesDrawItem(QPainter &Painter, int Index, const QRect &Rect)
{
    const int nodeId = NetworkStates.CurrentNodeIdSelected;
    // With no node selected the chooser hides itself the moment it is painted.
    if (nodeId <= 0) {
        PanelTankTypes->hide();
        return;
    }
    const TNode &node = CurrentNetwork->GetNode(nodeId);
    Painter.fillRect(Rect, Index == node.NodeImageIndex ? ToQColor(0x00FFFF) : QColor(Qt::white));
    TQtCanvas canvas(Painter);
    // Row y plus 20 is the vertical middle of a 40-pixel row.
    const int x = Rect.left() + 30, y = Rect.top() + 20;
    constexpr TColor black = 0x000000;
    switch (node.NodeType) {
    case Tank:
        // The colour button is shown or hidden on each paint, so it follows the selected node's
        // type: only tanks have a liquid colour to pick.
        BitBtnNodeLiquidColor->show();
        if (Index < TankStyleCount)
            DrawTankSymbol(Index, canvas, x, y, node.LiquidColor, black, 0, 0, 1.0);
        break;
    case EndPressure:
        BitBtnNodeLiquidColor->hide();
        if (Index < EndPressureStyleCount) {
            // End-pressure symbols use a fixed grey fill and a small "P" label rather than the
            // node's liquid colour.
            DrawEndPressureSymbol(Index, canvas, x, y, 0xC0C0C0, black, 0, 0, 1.0);
            DrawCanvasText(canvas, Rect.left() + 27, Rect.top() + 14, "P", black, 7);
        }
        break;
    case Joint:
        BitBtnNodeLiquidColor->hide();
        if (Index < static_cast<int>(NodeImageColors.size()))
            DrawJoinPointSymbol(canvas, x, y, 4, NodeImageColors[static_cast<std::size_t>(Index)], black);
        break;
    default: break;
    }
}

void TNetworkForm::ListBoxNodeTypesClick(int Index)
{
    const int nodeId = NetworkStates.CurrentNodeIdSelected;
    if (nodeId <= 0)
        return;
    TNode &node = CurrentNetwork->GetNode(nodeId);
    // An empty entry is no style: the node would vanish from the drawing.
    if (Index < 0 || Index >= styleCount(node.NodeType))
        return;
    node.NodeImageIndex = Index;
    // After the style is stored, the node panels, the network drawing and the list are all
    // redrawn, so the highlighted row moves to the new choice.
    UpdatePanelsNode(nodeId, false);
    RefreshScreenImageOnly(true);
    ListBoxNodeTypes->viewport()->update();
}

void TNetworkForm::ListBoxNodeTypesMouseMove()
{
    // Any mouse movement over the list shows the panel again.
    PanelTankTypes->show();
}

void TNetworkForm::ComboBoxIconSizeChange()
{
    const int nodeId = NetworkStates.CurrentNodeIdSelected;
    if (nodeId <= 0)
        return;
    TNode &node = CurrentNetwork->GetNode(nodeId);
    const double oldScale = node.NodeScale;
    const int entry = ComboBoxIconSize->currentIndex();
    // Example: entry 3 gives 1.0 plus 1.5, which is 2.5; an index of -1, from an empty box, is
    // raised to 0 and gives 1.0.
    node.NodeScale = entry >= 5 ? 4.0 : 1.0 + 0.5 * std::max(0, entry);
    if (node.NodeScale > 1) {
        // Looks for other nodes within one and a half grid spacings; with a spacing of 20 that is
        // 30, truncated to a whole number.
        const int xDistance = static_cast<int>(1.5 * MetaFileDrawing->MetaFileDrawing_XGridSpacing);
        const int yDistance = static_cast<int>(1.5 * MetaFileDrawing->MetaFileDrawing_YGridSpacing);
        // A positive result puts back the old scale and reports why the larger size was refused.
        if (CurrentNetwork->ExistsNodeWithinGivenDistance(node.x, node.y, xDistance, yDistance, 1.0, nodeId) > 0) {
            node.NodeScale = oldScale;
            // The size list goes back to the size the node keeps.
            ButtonTankTypeClick();
            info("Node cannot be scaled up to this size since it may cover or interfere with an existing node on "
                 "the drawing:\r\rPlease reposition this node before scaling up so that there is room to draw it "
                 "at the larger scale.\r");
        }
    }
    // The label offsets are reset only when the size really changed, so a refused enlargement
    // leaves the label where it was.
    if (node.NodeScale != oldScale) {
        node.labelRelativex = 0;
        node.labelRelativey = 0;
    }
    RefreshScreenImageOnly(true);
}

void TNetworkForm::BitBtnNodeLiquidColorClick()
{
    const int nodeId = NetworkStates.CurrentNodeIdSelected;
    if (nodeId <= 0)
        return;
    const TNetwork &n = *CurrentNetwork;
    // The dialog opens on the default liquid colour, or on the current fluid zone's colour when
    // the zone number is above 1.
    TColor preset = TNode::DefaultLiquidColor;
    if (n.CurrentFluidZone > 1)
        preset = n.FluidZones[static_cast<std::size_t>(n.CurrentFluidZone)].Color;
    // A cancelled dialog leaves the colour as it was.
    if (const std::optional<QColor> chosen = Dialogs().ChooseColour(ToQColor(preset), this))
        CurrentNetwork->GetNode(nodeId).LiquidColor = fromQColor(*chosen);
    // The list is repainted even after a cancel, so tank rows show whatever colour the node now
    // has.
    ListBoxNodeTypes->viewport()->update();
    RefreshScreenImageOnly(true);
}

void TNetworkForm::BitBtnSavePumpIconClick()
{
    // The style, size and colour are already stored by the other handlers, so this only closes the
    // chooser and refreshes the node's panels.
    PanelTankTypes->hide();
    const int nodeId = NetworkStates.CurrentNodeIdSelected;
    if (nodeId > 0) {
        // The symbol image is cleared before UpdatePanelsNode runs for the selected node.
        ImageNodeSymbol->clear();
        UpdatePanelsNode(nodeId, false);
    }
}

} // namespace tessaran
