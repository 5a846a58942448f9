// The tool bars as a desktop user meets them: every button shows a picture
// and carries its full name as tooltip and in a menu, the drawing tools are
// pressed one at a time, and the standard commands take the desktop's keys.
#include "app/NetworkForm.h"

#include "drawing/Canvas_Drawings.h"
#include "drawing/Component_Symbols.h"
#include "drawing/Node_Symbols.h"
#include "drawing/Pipe_Items.h"
#include "drawing/Pump_Symbols.h"
#include "platform/qt/Letter_Icon.h"
#include "platform/qt/Qt_Canvas.h"
#include "platform/qt/Theme_Icon.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolButton>

#include <functional>

namespace tessaran {

namespace {

constexpr TColor Black = 0x000000;
constexpr TColor PipeBlue = 0xFF0000; // TColor is 0x00BBGGRR

// A picture drawn by the same routines that draw the item on the network.
QIcon symbolIcon(const std::function<void(TCanvas &)> &draw)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        TQtCanvas canvas(&image);
        draw(canvas);
    }
    return QIcon(QPixmap::fromImage(image));
}

struct TButtonLook {
    const char *Name;
    const char *FullName; // the tooltip and the menu entry
    const char *ThemeIcon;
    const char *Letters; // drawn when the theme has no icon
};

// Buttons pictured from the desktop's theme.
constexpr TButtonLook ThemedButtons[] = {
    {"ToolButtonZoomIn", "Zoom In", "zoom-in", "+"},
    {"ToolButtonZoomOut", "Zoom Out", "zoom-out", "-"},
    {"ToolButtonZoomCentre", "Zoom drawing to fit on screen", "zoom-fit-best", "[ ]"},
    {"ToolButtonIsometric", "Isometric Mode On/Off Toggle", "view-isometric", "Iso"},
    {"ToolButtonNewGrid", "New Grid", "document-new", "New"},
    {"ToolButtonLoad", "Open File", "document-open", "Open"},
    {"ToolButtonSave", "Save File", "document-save", "Save"},
    {"ToolButtonCursorArrow", "Show Item Info", "dialog-information", "i"},
    {"ToolButtonHand1", "Pan the drawing", "transform-move", "Pan"},
    {"ToolButtonDragNode", "Drag and Move Items", "transform-move-horizontal", "Drag"},
    {"ToolButtonText", "Add Text", "insert-text", "T"},
    {"ToolButtonClosePipe", "Open / Close Pipe", "process-stop", "O/C"},
    {"ToolButtonSelection", "Select items with a rectangle", "edit-select-all", "Sel"},
    {"ToolButtonSelection2", "Select Individual Pipes & Nodes", "edit-select", "Pick"},
    {"ToolButtonPrint", "Print", "document-print", "Prn"},
    {"ToolButtonEmail", "Email System (.trz file)", "mail-send", "@"},
    {"ToolButtonEmailScreen", "Email Screen Image", "mail-attachment", "@img"},
    {"ToolButtonUndo1", "Undo", "edit-undo", "Un"},
    {"ToolButtonRedo1", "Redo", "edit-redo", "Re"},
    {"ToolButtonDelete", "Delete", "edit-delete", "Del"},
    {"ToolButtonCut", "Cut", "edit-cut", "Cut"},
    {"ToolButtonCopy", "Copy", "edit-copy", "Cpy"},
    {"ToolButtonPaste", "Paste", "edit-paste", "Pst"},
    {"ToolButtonMirror", "Selection: Mirror Items Left/Right", "object-flip-horizontal", "Mir"},
    {"ToolButtonInvert", "Selection: Invert Items Up/Down", "object-flip-vertical", "Inv"},
    {"ToolButtonConfigureUnits", "Choose Units", "preferences-system", "U"},
    {"ToolButtonConfigureLabelling", "Choose Labelling", "format-text-bold", "Lab"},
    {"ToolButtonDefaultPipe", "Set Pipe Default Drawing Values", "document-properties", "Def"},
    {"ToolButtonAdjustPipes", "Adjust Attributes of Selected Pipes", "document-edit", "AdP"},
    {"ToolButtonAdjustNodes", "Adjust Attributes of Selected Nodes", "edit-find-replace", "AdN"},
    {"ToolButtonCalculations", "Choose Calculation Engine", "applications-science", "Eng"},
    {"ToolButtonEditGrid", "Edit Network Data in Grid View", "x-office-spreadsheet", "Grid"},
    {"ToolButton6", "Create PDF of System Drawing", "application-pdf", "PDF"},
    {"ToolButton8", "Import Image on to Drawing", "insert-image", "Img"},
};

// The network items' own symbols, drawn small.
QIcon drawingToolIcon(const QString &name)
{
    if (name == "ToolButtonTank1")
        return symbolIcon([](TCanvas &c) { DrawTankSymbol(0, c, 18, 18, 0x0080FF, Black, 0, 0, 1.0); });
    if (name == "ToolButtonJoint1")
        return symbolIcon([](TCanvas &c) {
            DrawPipeLine(c, 2, 20, 38, 20, PipeBlue, 2, TBrushStyle::bsSolid);
            DrawJoinPointSymbol(c, 20, 20, 6, 0x00FF00, Black);
        });
    if (name == "ToolButtonPipeAdd1")
        return symbolIcon([](TCanvas &c) { DrawPipeLine(c, 4, 34, 36, 6, PipeBlue, 4, TBrushStyle::bsSolid); });
    if (name == "ToolButtonPumpAdd1")
        return symbolIcon([](TCanvas &c) {
            DrawPipeLine(c, 0, 24, 40, 24, PipeBlue, 2, TBrushStyle::bsSolid);
            const TPumpSymbolColors &colours = PumpColorsFor(0, true);
            DrawPumpSymbol(c, 0, 24, 20, 24, "", "", colours, false, 0, 0, 0, 1.0, 1, 0);
        });
    if (name == "ToolButtonFlowControlAdd")
        return symbolIcon([](TCanvas &c) {
            DrawPipeLine(c, 0, 20, 40, 20, PipeBlue, 2, TBrushStyle::bsSolid);
            DrawFlowControlSymbol(c, "", 0, 20, 20, 20, Black, false, 0, 1.0, 0);
        });
    if (name == "ToolButtonComponentPressureLossAdd")
        return symbolIcon([](TCanvas &c) {
            DrawPipeLine(c, 0, 20, 40, 20, PipeBlue, 2, TBrushStyle::bsSolid);
            DrawComponentSymbol(0, c, 0, 20, 20, 20, "", Black, false, 0, 0, 1.0, 0);
        });
    if (name == "ToolButtonFittingsAdd")
        return symbolIcon([](TCanvas &c) {
            DrawPipeLine(c, 0, 20, 40, 20, PipeBlue, 2, TBrushStyle::bsSolid);
            DrawFittingsSymbol(c, 0, 20, 20, 20, 0.5, false, Black, false, 0, 0, 1.0, "");
        });
    if (name == "ToolButtonDemandPressure")
        return symbolIcon([](TCanvas &c) {
            DrawEndPressureSymbol(0, c, 20, 20, 0xC0C0C0, Black, 0, 0, 1.0);
            DrawCanvasText(c, 17, 14, "P", Black, 7);
        });
    if (name == "ToolButtonDemandFlow")
        return symbolIcon([](TCanvas &c) {
            DrawJoinPointSymbol(c, 20, 30, 4, 0x00FF00, Black);
            DrawDemandOutArrow(c, 20, 30, 20, 4, 0x0000FF, false);
        });
    return {};
}

} // namespace

QList<QToolButton *> TNetworkForm::drawingToolButtons() const
{
    return {ToolButtonCursorArrow,    ToolButtonHand1,        ToolButtonTank1,
            ToolButtonPipeAdd1,       ToolButtonJoint1,       ToolButtonDemandPressure,
            ToolButtonDemandFlow,     ToolButtonPumpAdd1,     ToolButtonFittingsAdd,
            ToolButtonComponentPressureLossAdd, ToolButtonFlowControlAdd, ToolButtonDragNode,
            ToolButtonText,           ToolButtonClosePipe,    ToolButtonSelection,
            ToolButtonSelection2};
}

void TNetworkForm::createEditToolButtons()
{
    auto add = [this](const char *name, QAction *command) {
        auto *button = new QToolButton(PanelDrawingToolbar);
        button->setObjectName(name);
        button->setText(command->text());
        button->setToolTip(command->text());
        return button;
    };
    ToolButtonUndo1 = add("ToolButtonUndo1", Undo1);
    ToolButtonRedo1 = add("ToolButtonRedo1", Redo1);
    ToolButtonDelete = add("ToolButtonDelete", Delete1);
    connect(ToolButtonUndo1, &QToolButton::clicked, this, &TNetworkForm::ToolButtonUndo1Click);
    connect(ToolButtonRedo1, &QToolButton::clicked, this, &TNetworkForm::ToolButtonRedo1Click);
    connect(ToolButtonDelete, &QToolButton::clicked, this, &TNetworkForm::ToolButtonDeleteClick);
}

// The window's two tool rows: the main commands above (units, examples,
// CALCULATE and its hint, the results), the view, file, drawing, editing
// and option buttons below, all laid out so no caption is cut or covered.
void TNetworkForm::arrangeToolBars()
{
    auto *top = qobject_cast<QBoxLayout *>(ToolBar1->layout());
    auto *bottom = qobject_cast<QBoxLayout *>(PanelDrawingToolbar->layout());
    if (!top || !bottom)
        return;
    auto clear = [](QBoxLayout *row) {
        while (QLayoutItem *item = row->takeAt(0))
            delete item; // the widgets stay; only the layout's items go
    };
    clear(top);
    clear(bottom);
    for (QWidget *widget : std::initializer_list<QWidget *>{
             RadioButtonImperialUnits, RadioButtonMetricUnits, BitBtnUnits, ToolButtonExampleSystemSeparator, BitBtnLoadExamples,
             BitBtnNextExample, BitBtnQuickStartGuide, BitBtnCalculate, PanelClickCalculateText, BitBtnResultsTable,
             BitBtnResultsPDF, BitBtnShowLog})
        if (widget)
            top->addWidget(widget);
    top->addStretch(1);
    top->addWidget(ImageTessaranLogo);

    bottom->setSpacing(1);
    auto separator = [this] {
        auto *line = new QFrame(PanelDrawingToolbar);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    };
    for (QWidget *widget : std::initializer_list<QWidget *>{ToolButtonZoomIn, ToolButtonZoomOut, ToolButtonZoomCentre,
                                                            ScaleComboBox1, ToolButtonIsometric}) {
        widget->setParent(PanelDrawingToolbar);
        bottom->addWidget(widget);
    }
    bottom->addWidget(separator());
    bottom->addWidget(ToolBar2);
    bottom->addWidget(separator());
    for (QToolButton *button : {ToolButtonUndo1, ToolButtonRedo1, ToolButtonDelete, ToolButtonCut, ToolButtonCopy,
                                ToolButtonPaste, ToolButtonMirror, ToolButtonInvert}) {
        button->setParent(PanelDrawingToolbar);
        bottom->addWidget(button);
    }
    bottom->addWidget(separator());
    for (QToolButton *button : {ToolButtonConfigureUnits, ToolButtonConfigureLabelling, ToolButtonDefaultPipe,
                                ToolButtonAdjustPipes, ToolButtonAdjustNodes, ToolButtonCalculations,
                                ToolButtonEditGrid, ToolButton6, ToolButton8})
        bottom->addWidget(button);
    BitBtnUnits->setMinimumWidth(0);
    BitBtnUnits->setMaximumWidth(QWIDGETSIZE_MAX);
    bottom->addStretch(1);
    if (ToolBar2->layout())
        ToolBar2->layout()->setSpacing(1);

    // The logo gives way first when the row is short of room.
    ImageTessaranLogo->setMinimumWidth(0);
    ImageTessaranLogo->setMaximumWidth(QWIDGETSIZE_MAX);
    ImageTessaranLogo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    PanelClickCalculateText->setMinimumSize(PanelClickCalculateText->sizeHint());
}

void TNetworkForm::dressToolButtons()
{
    const QList<QToolButton *> drawingTools = drawingToolButtons();
    QList<QToolButton *> buttons;
    for (QWidget *bar : {ToolBar1, PanelDrawingToolbar})
        for (QToolButton *button : bar->findChildren<QToolButton *>())
            if (!buttons.contains(button))
                buttons.push_back(button);
    const int iconSide = 16;
    for (QToolButton *button : buttons) {
        QString fullName = button->toolTip();
        QIcon icon = drawingToolIcon(button->objectName());
        for (const TButtonLook &look : ThemedButtons)
            if (button->objectName() == QLatin1String(look.Name)) {
                fullName = QString::fromLatin1(look.FullName);
                if (icon.isNull())
                    icon = ThemeIcon(QString::fromLatin1(look.ThemeIcon), QString::fromLatin1(look.Letters));
            }
        if (icon.isNull())
            icon = LetterIcon(button->text().left(3));
        button->setIcon(icon);
        button->setText(fullName);
        button->setToolTip(fullName);
        button->setAccessibleName(fullName);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(iconSide, iconSide));
        button->setAutoRaise(true);
        button->setMinimumSize(0, 0);
        button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

    // One drawing tool at a time looks pressed; none is pressed while a
    // mode without a tool (a fluid zone being drawn) runs.
    // A second click on the tool in use leaves it in use, and pressed; but
    // a selection tool clicked again leaves selection mode.
    for (QToolButton *button : drawingTools)
        connect(button, &QToolButton::clicked, this, [this, button] {
            const bool selectionTool = button == ToolButtonSelection || button == ToolButtonSelection2;
            if (button->isEnabled() && (!selectionTool || InSelectionMode()))
                button->setChecked(true);
        });
    for (QToolButton *button : drawingTools)
        connect(button, &QToolButton::toggled, this, [this, button](bool on) {
            if (!on)
                return;
            for (QToolButton *other : drawingToolButtons())
                if (other != button && other->isChecked())
                    other->setChecked(false);
        });

    // Every button also under its name in a menu, so a command can be found
    // by name; the entries follow the buttons' state when the menu opens.
    auto mirror = [](QMenu *menu, QToolButton *button) {
        QAction *entry = menu->addAction(button->icon(), QString(button->toolTip()).replace("&", "&&"));
        entry->setObjectName(button->objectName() + "Command");
        entry->setCheckable(button->isCheckable());
        connect(entry, &QAction::triggered, button, [button] { button->click(); });
        connect(menu, &QMenu::aboutToShow, entry, [entry, button] {
            entry->setEnabled(button->isEnabled());
            entry->setChecked(button->isChecked());
        });
    };
    QMenu *drawing = menuBar()->findChild<QMenu *>("Drawing1");
    if (drawing) {
        QMenu *tools = drawing->addMenu("Drawing Tools");
        tools->setObjectName("DrawingTools1");
        for (QToolButton *button : drawingTools)
            mirror(tools, button);
    }
    QMenu *view = menuBar()->findChild<QMenu *>("View1");
    if (view) {
        QMenu *others = view->addMenu("Tool Bar Commands");
        others->setObjectName("ToolBarCommands1");
        for (QToolButton *button : buttons)
            if (!drawingTools.contains(button) && button->objectName() != "SpeedButtonNewTab" &&
                button->objectName() != "SpeedButtonDeleteTab")
                mirror(others, button);
    }
}

void TNetworkForm::assignStandardKeys()
{
    Undo1->setShortcuts(QKeySequence::Undo);
    QList<QKeySequence> redo = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)})
        if (!redo.contains(key))
            redo.push_back(key);
    Redo1->setShortcuts(redo);
    // Ctrl+Delete is the command's own key; Delete the one a desktop user presses.
    QList<QKeySequence> remove = QKeySequence::keyBindings(QKeySequence::Delete);
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::Key_Delete), QKeySequence(Qt::Key_Delete)})
        if (!remove.contains(key))
            remove.push_back(key);
    Delete1->setShortcuts(remove);
    Exit1->setShortcuts(QKeySequence::Quit);
    if (!Exit1->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)))
        Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    for (QAction *command : {Undo1, Redo1, Delete1, Exit1})
        command->setShortcutContext(Qt::WindowShortcut);
}

namespace {

// The item panels' scroll area is as wide as the panels need, with the
// room of its scroll bar when it shows one, so the bar never covers the
// panels' right column.
class TItemPanelScrollArea : public QScrollArea {
public:
    explicit TItemPanelScrollArea(QWidget *parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setWidgetResizable(true);
        connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
    }

    QSize sizeHint() const override
    {
        QSize hint(0, 0);
        if (const QWidget *content = widget())
            hint = content->sizeHint().expandedTo(content->minimumSizeHint()).expandedTo(content->minimumSize());
        if (verticalScrollBar()->maximum() > 0)
            hint.rwidth() += verticalScrollBar()->sizeHint().width();
        return hint;
    }

    // Any height will do (the panels scroll), never less than their width.
    QSize minimumSizeHint() const override { return QSize(sizeHint().width(), 4 * fontMetrics().height()); }
};

} // namespace

// The left panel on a short screen: the item panels scroll between the
// tab bar above and the fluid selector below, which stay in sight. Its
// width is the width its parts need.
void TNetworkForm::arrangeLeftPanel()
{
    auto *column = new QVBoxLayout(LeftPanel1);
    column->setContentsMargins(0, 0, 0, 2);
    column->setSpacing(2);
    auto *top = new QHBoxLayout;
    top->setSpacing(1);
    // The collapse button as narrow as its arrow, so the folded panel
    // leaves the drawing nearly the whole width.
    const int arrowWidth = ButtonLeftMenuCollapse1->fontMetrics().horizontalAdvance(QStringLiteral("<>"));
    QStyleOptionButton option;
    option.initFrom(ButtonLeftMenuCollapse1);
    const int collapseWidth =
        style()->sizeFromContents(QStyle::CT_PushButton, &option,
                                  QSize(arrowWidth, ButtonLeftMenuCollapse1->fontMetrics().height()),
                                  ButtonLeftMenuCollapse1)
            .width();
    ButtonLeftMenuCollapse1->setMinimumWidth(collapseWidth);
    ButtonLeftMenuCollapse1->setMaximumWidth(collapseWidth);
    top->addWidget(ButtonLeftMenuCollapse1);
    TabControlLeftMenu->setExpanding(false);
    top->addWidget(TabControlLeftMenu);
    top->addStretch(1);
    column->addLayout(top);
    ScrollBoxLeftPanel = new TItemPanelScrollArea(LeftPanel1);
    ScrollBoxLeftPanel->setObjectName("ScrollBoxLeftPanel");
    ScrollBoxLeftPanel->setWidget(GroupBox1);
    ScrollBoxLeftPanel->viewport()->setAutoFillBackground(false);
    column->addWidget(ScrollBoxLeftPanel, 1);

    // The fluid selector fills the panel's width, never narrower than its
    // longest entry.
    ComboBoxFluidZone->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBoxFluidZone->setMinimumContentsLength(static_cast<int>(QStringLiteral("Fluid Zone 99").size()));
    ComboBoxFluidZone->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *zoneRow = new QHBoxLayout;
    zoneRow->setContentsMargins(4, 0, 4, 0);
    zoneRow->addWidget(ComboBoxFluidZone);
    column->addLayout(zoneRow);
    auto *fluidRow = new QHBoxLayout;
    fluidRow->setContentsMargins(4, 0, 4, 0);
    fluidRow->setSpacing(2);
    EditFluid->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    EditFluid->setMinimumWidth(EditFluid->fontMetrics().horizontalAdvance(QString(12, QLatin1Char('x'))));
    fluidRow->addWidget(EditFluid, 1);
    BitBtnFluid->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fluidRow->addWidget(BitBtnFluid);
    column->addLayout(fluidRow);
    // Folded, the button alone stays at the top.
    column->addStretch(0);
    // Fixed across: the panel is as wide as its parts need, the drawing takes the rest.
    LeftPanel1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void TNetworkForm::settleLeftPanel()
{
    LeftPanel1->updateGeometry();
    if (QLayout *own = LeftPanel1->layout())
        own->activate();
    if (QLayout *window = centralWidget() ? centralWidget()->layout() : nullptr)
        window->activate();
}

void TNetworkForm::createDesktopLayout()
{
    createEditToolButtons();
    arrangeToolBars();
    dressToolButtons();
    assignStandardKeys();
    arrangeLeftPanel();
}

} // namespace tessaran
