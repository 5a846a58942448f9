// The node and pipe property panels follow the selection: filled from the
// current tab's network whenever the selection changes or the screen is
// refreshed, and written straight into the item as the user types. A fill
// sets its controls with their signals blocked, so that showing an item
// never writes into it; user edits arrive only through textEdited,
// activated and clicked.
#include "app/NetworkForm.h"

#include "app/NetworkForm_Panels.h"
#include "drawing/Canvas_Drawings.h"
#include "drawing/Node_Symbols.h"
#include "platform/Codepage1252.h"
#include "platform/Text_Lines.h"
#include "platform/qt/Qt_Canvas.h"
#include "platform/qt/Stored_Text_Check.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/widgets/RightEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <iterator>
#include <utility>

namespace tessaran {

namespace panels {

// The panels' resting background. HighlightColour is painted over the node panels when a different
// node is shown and is removed again by TimerNodePanelHighlightTimer.
const QColor NormalColour(0xF1, 0xFA, 0xFF);
const QColor HighlightColour(0xFF, 0xFF, 0x00);

// Sets the Window role and turns on auto-fill; without auto-fill a plain QWidget does not paint
// its palette background, and the colour would not show.
void paintPanel(QWidget *panel, const QColor &colour)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    panel->update();
}

// Formats an id-list entry with the id right-aligned in four places after the kind: "Node:" with
// 12 gives "Node:  12", and with 1234 gives "Node:1234". UpdatePanelsNode finds entries by this
// exact text. snprintf cuts anything beyond 15 characters.
QString idEntry(const char *kind, int id)
{
    char text[16];
    std::snprintf(text, sizeof text, "%s%4d", kind, id);
    return QString::fromLatin1(text);
}

// The box text as a std::string, through QString::toStdString, which gives UTF-8.
std::string text(const QLineEdit *edit) { return edit->text().toStdString(); }

// The bytes a multi-line text takes in the item's notes field.
int storedNotesLength(const QString &text)
{
    // Measures what would be stored. The text is split and rejoined the way the node's Notes are
    // kept, with the trailing break dropped, and then measured after Utf8ToCp1252, so the limit
    // counts stored bytes rather than QString characters.
    return static_cast<int>(Utf8ToCp1252(JoinLines(SplitLines(text.toStdString(), TTrailingBreak::IsDropped))).size());
}

// Turns the stored lines into display text: the joined lines, with each \r\n changed to the \n
// that a QPlainTextEdit uses.
QString notesText(const std::vector<std::string> &notes) { return QString::fromStdString(JoinLines(notes)).replace("\r\n", "\n"); }

// A text with at least one digit: a lone minus sign or separator writes nothing.
bool hasDigit(const QString &text)
{
    for (QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

QLabel *label(QWidget *parent, const char *name, const QString &caption)
{
    auto *widget = new QLabel(caption, parent);
    widget->setObjectName(name);
    return widget;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *widget = new QPushButton(caption, parent);
    widget->setObjectName(name);
    widget->setToolTip(hint);
    return widget;
}

QToolButton *arrow(QWidget *parent, const char *name, Qt::ArrowType type)
{
    auto *widget = new QToolButton(parent);
    widget->setObjectName(name);
    widget->setArrowType(type);
    return widget;
}

// A panel button as wide as the widest of its captions needs: the style's
// least width for dialog buttons would make the panel twice as wide.
void fitButtonToCaptions(QPushButton *button, const QStringList &captions)
{
    const QFontMetrics metrics = button->fontMetrics();
    int widest = 0;
    for (const QString &caption : captions)
        widest = std::max(widest, metrics.horizontalAdvance(caption));
    QStyleOptionButton option;
    option.initFrom(button);
    // Clearing features measures the button as a plain one, without the extras a style may add for
    // default buttons; the 2 pixels added below are spare room.
    option.features = QStyleOptionButton::None;
    const QSize contents(widest, metrics.height());
    const int width = button->style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, button).width();
    // The room for the caption is both the least and the most the row gives.
    button->setMinimumWidth(width + 2);
    button->setMaximumWidth(width + 2);
}

// A value box takes the room its row leaves it, and never less than a
// figure of the given number of characters needs.
void fitBoxToFigures(QWidget *box, int characters)
{
    const QFontMetrics metrics = box->fontMetrics();
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    // Example: with a '0' 7 pixels wide, a frame width of 1 and 10 characters, the least width is
    // 70 + 2 + 8 = 80 pixels.
    box->setMinimumWidth(characters * metrics.horizontalAdvance(QLatin1Char('0')) + 2 * frame + 8);
    // Ignored lets the layout shrink or stretch the box to fit its column without regard to its
    // size hint; only the explicit minimum above still holds.
    box->setSizePolicy(QSizePolicy::Ignored, box->sizePolicy().verticalPolicy());
}

// A notes box: the panel's width and a few lines of text.
void fitNotesBox(QPlainTextEdit *memo, int lines)
{
    const QFontMetrics metrics = memo->fontMetrics();
    const int frame = memo->frameWidth();
    // Example: 3 lines at a line spacing of 16, a frame of 1 and a document margin of 4 give 48 +
    // 10 + 2 = 60 pixels, set as both the least and the most height.
    const int height =
        lines * metrics.lineSpacing() + 2 * (frame + static_cast<int>(memo->document()->documentMargin())) + 2;
    memo->setMinimumHeight(height);
    memo->setMaximumHeight(height);
    // Only eight zero widths are required across; with Ignored, the panel's column decides the
    // rest.
    memo->setMinimumWidth(8 * metrics.horizontalAdvance(QLatin1Char('0')));
    memo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

// A list of ids sized for its longest entry ("Node:1234") whether or not
// it is filled yet.
void fitIdList(QComboBox *list)
{
    // The combo box's least width comes from 9 characters of contents plus any icon, not from its
    // items, so it does not change when the list is rebuilt.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(9);
}

// The small pictures of the supply panel: a tank with and without liquid, a
// gas holder and an end-pressure gauge, drawn once.
QPixmap tankPicture(const QColor &liquid, bool gas, bool endPressure)
{
    // An 80 by 80 image on a transparent background. Each variant returns as soon as it is drawn,
    // and endPressure takes precedence over gas.
    QImage image(80, 80, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::black);
    if (endPressure) {
        p.setBrush(QColor(0xC0, 0xC0, 0xC0));
        p.drawEllipse(20, 20, 40, 40);
        p.drawLine(40, 40, 52, 28);
        p.drawText(QRect(20, 44, 40, 14), Qt::AlignCenter, "P");
        return QPixmap::fromImage(image);
    }
    p.setBrush(Qt::NoBrush);
    if (gas) {
        p.setBrush(QColor(0xE0, 0xE0, 0xE0));
        p.drawRoundedRect(20, 20, 30, 50, 12, 12);
        p.drawRect(16, 53, 4, 4);
        return QPixmap::fromImage(image);
    }
    p.drawRect(20, 20, 29, 49);
    p.drawRect(16, 52, 4, 6);
    // An invalid colour, as QColor() gives, leaves the tank as an outline, which is the empty
    // picture. A valid colour fills the body and the small side box and draws three short lines
    // near the top of the liquid.
    if (liquid.isValid()) {
        p.fillRect(QRect(QPoint(21, 31), QPoint(48, 68)), liquid);
        p.fillRect(QRect(QPoint(17, 53), QPoint(21, 57)), liquid);
        p.drawLine(25, 32, 43, 32);
        p.drawLine(27, 34, 41, 34);
        p.drawLine(29, 36, 39, 36);
    }
    return QPixmap::fromImage(image);
}

} // namespace panels

using namespace panels;

namespace {

void fitCaption(QLabel *label)
{
    // The full caption is kept in the label's wholeText property. The shown text is cut with an
    // ellipsis to the label's current contents width, and setText runs only when the result
    // differs, so a resize that changes nothing leaves the label alone.
    const QString whole = label->property("wholeText").toString();
    const QString shown = label->fontMetrics().elidedText(whole, Qt::ElideRight, label->contentsRect().width());
    if (label->text() != shown)
        label->setText(shown);
    // The tooltip carries the full caption only while the caption is cut, and it is cleared once
    // the whole text fits again.
    label->setToolTip(shown == whole ? QString() : whole);
}

// Refits the watched label on every resize and never consumes the event. KeepCaptionToItsRoom
// creates it as a child of the label, so it is deleted together with the label.
class TFitCaptionOnResize : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            if (auto *label = qobject_cast<QLabel *>(watched))
                fitCaption(label);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Lets a caption shrink below its text and keeps it fitted: text set through SetCaptionText is
// shown cut to whatever width the row, or the fixed widest, allows, and it is fitted again on each
// resize.
void KeepCaptionToItsRoom(QLabel *label, int widest)
{
    // Without a widest, the caption takes the room its row leaves it; with
    // one, that much room whatever its text.
    if (widest > 0) {
        label->setFixedWidth(widest);
    } else {
        QSizePolicy policy = label->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        label->setSizePolicy(policy);
    }
    label->installEventFilter(new TFitCaptionOnResize(label));
}

// The way to set a kept caption's text: the text is stored first and then fitted. A plain setText
// would be replaced by the stored whole text at the next resize.
void SetCaptionText(QLabel *label, const QString &text)
{
    label->setProperty("wholeText", text);
    fitCaption(label);
}

// Sets the text and records it as the last accepted text, which LimitNotesAtEntry restores when an
// entry would go over its limit. setPlainText emits textChanged unless the memo's signals are
// blocked, as they are during a panel fill.
void SetNotesText(QPlainTextEdit *memo, const QString &text)
{
    memo->setPlainText(text);
    memo->setProperty("acceptedText", text);
}

// Called from the textChanged handler after each change. Within the limit, the new text becomes
// the accepted one and true lets the caller store it. Over the limit, the memo returns to the last
// accepted text and false tells the caller to store nothing.
bool LimitNotesAtEntry(QPlainTextEdit *memo, int limit)
{
    const QString text = memo->toPlainText();
    if (storedNotesLength(text) <= limit) {
        memo->setProperty("acceptedText", text);
        return true;
    }
    // Refused: the text stays as it was, the caret where the entry began.
    const QString accepted = memo->property("acceptedText").toString();
    // The caret moves back by the number of characters the entry added. Example: 100 accepted
    // characters with 20 pasted at position 30 leave the caret at 50 in a 120-character text, and
    // 50 - 20 = 30 puts it where the paste began. The clamp keeps it inside the restored text.
    const int caret = memo->textCursor().position() - static_cast<int>(text.size() - accepted.size());
    // With the signals blocked, restoring the text does not fire textChanged and run the handler
    // again.
    const QSignalBlocker blocker(memo);
    memo->setPlainText(accepted);
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(std::clamp(caret, 0, static_cast<int>(accepted.size())));
    memo->setTextCursor(cursor);
    return false;
}

// --- building the controls -------------------------------------------------------

void TNetworkForm::createPanelControls()
{
    // Node header: name, type, id list, symbol and icon button.
    LabelNodeName = label(PanelNodeHeader, "LabelNodeName", "Name");
    LabelSymbol = label(PanelNodeHeader, "LabelSymbol", "Type");
    // The item order is the type order that UpdatePanelsNode and ComboBoxNodeTypeChange use: index
    // 0 tank, 1 end pressure, 2 join point.
    for (const char *item : {"Tank", "End Pressure", "Join Point"})
        ComboBoxNodeType->addItem(item);
    LabelNodeType = label(PanelNodeHeader, "LabelNodeType", "");
    UpDownNodeUp = arrow(PanelNodeHeader, "UpDownNodeUp", Qt::UpArrow);
    UpDownNodeDown = arrow(PanelNodeHeader, "UpDownNodeDown", Qt::DownArrow);
    ButtonTankType = button(PanelNodeHeader, "ButtonTankType", "Icon", "Choose the node icon");

    // Supply panel: tanks and end-pressure nodes.
    LabelSurfacePressure = label(PanelNodeDetailSupply, "LabelSurfacePressure", "Surface Pressure");
    LabelSurfacePressureUnits = label(PanelNodeDetailSupply, "LabelSurfacePressureUnits", "");
    LabelLiquidLevel = label(PanelNodeDetailSupply, "LabelLiquidLevel", "Liquid Level");
    LabelLiquidLevelUnits = label(PanelNodeDetailSupply, "LabelLiquidLevelUnits", "");
    LabelElevation = label(PanelNodeDetailSupply, "LabelElevation", "Elevation (exit)");
    LabelElevationUnits = label(PanelNodeDetailSupply, "LabelElevationUnits", "");
    // ImageTankGas1 is the only one of the four supply pictures made here; the other three only
    // receive their pixmaps.
    ImageTankGas1 = new QLabel(PanelNodeDetailSupply);
    ImageTankGas1->setObjectName("ImageTankGas1");
    ImageTank1Empty->setPixmap(tankPicture(QColor(), false, false));
    ImageTankGas1->setPixmap(tankPicture(QColor(), true, false));
    ImageEndPressure->setPixmap(tankPicture(QColor(), false, true));
    // The blue full tank is only the starting picture; UpdatePanelsNodeImage redraws it in each
    // tank's own liquid colour.
    ImageTank1->setPixmap(tankPicture(QColor(0x00, 0x80, 0xFF), false, false));

    // Join panel.
    LabelJointElevation = label(PanelNodeDetailJoint, "LabelJointElevation", "Elevation of Join");
    LabelJointElevationUnits = label(PanelNodeDetailJoint, "LabelJointElevationUnits", "");
    LabelDemandOutFlow = label(PanelNodeDetailJoint, "LabelDemandOutFlow", "Demands Out");
    RightEditDemandOutFlow = new TRightEdit(PanelNodeDetailJoint);
    RightEditDemandOutFlow->setObjectName("RightEditDemandOutFlow");
    LabelDemandOutFlowUnits = label(PanelNodeDetailJoint, "LabelDemandOutFlowUnits", "");
    BitBtnDemandOutFlow = button(PanelNodeDetailJoint, "BitBtnDemandOutFlow", "Edit", "Set Demand Out Flow");
    LabelDemandInFlow = label(PanelNodeDetailJoint, "LabelDemandInFlow", "Demands In");
    RightEditDemandInFlow = new TRightEdit(PanelNodeDetailJoint);
    RightEditDemandInFlow->setObjectName("RightEditDemandInFlow");
    LabelDemandInFlowUnits = label(PanelNodeDetailJoint, "LabelDemandInFlowUnits", "");
    BitBtnDemandInFlow = button(PanelNodeDetailJoint, "BitBtnDemandInFlow", "Edit", "Set Demand In Flow");

    LabelNodeNotes = label(PanelNodeNotes, "LabelNodeNotes", "Notes");

    // Pipe panel.
    LabelPipeName = label(PanelPipes, "LabelPipeName", "Pipe Name");
    UpDownPipeUp = arrow(PanelPipes, "UpDownPipeUp", Qt::UpArrow);
    UpDownPipeDown = arrow(PanelPipes, "UpDownPipeDown", Qt::DownArrow);
    ToolButtonZoomSelection = new QToolButton(PanelPipes);
    ToolButtonZoomSelection->setObjectName("ToolButtonZoomSelection");
    ToolButtonZoomSelection->setText("Zoom+");
    ToolButtonZoomSelection->setToolTip("Zoom in to selected area");
    LabelPipeLength = label(PanelPipes, "LabelPipeLength", "Length");
    LabelPipeLengthUnits = label(PanelPipes, "LabelPipeLengthUnits", "");
    LabelPipeDiameter = label(PanelPipes, "LabelPipeDiameter", "Diameter");
    LabelPipeDiameterUnits = label(PanelPipes, "LabelPipeDiameterUnits", "");
    BitBtnPipeDiameter = button(PanelPipes, "BitBtnPipeDiameter", "Diam?", "Choose a pipe size");
    LabelPipeRoughness = label(PanelPipes, "LabelPipeRoughness", "Roughness");
    LabelPipeRoughnessUnits = label(PanelPipes, "LabelPipeRoughnessUnits", "");
    BitBtnPipeMaterial = button(PanelPipes, "BitBtnPipeMaterial", "Material", "Choose a pipe material");
    LabelPipeSize = label(PanelPipes, "LabelPipeSize", "");
    LabelPipeMaterial = label(PanelPipes, "LabelPipeMaterial", "");
    LabelPipeSchedule = label(PanelPipes, "LabelPipeSchedule", "");
    for (QLabel *grey : {LabelPipeSize, LabelPipeMaterial, LabelPipeSchedule}) {
        QPalette palette = grey->palette();
        palette.setColor(QPalette::WindowText, Qt::gray);
        grey->setPalette(palette);
    }
    KeepCaptionToItsRoom(LabelPipeSize);
    KeepCaptionToItsRoom(LabelPipeMaterial);
    // The schedule keeps to the right end of the material's row.
    KeepCaptionToItsRoom(LabelPipeSchedule,
                         LabelPipeSchedule->fontMetrics().horizontalAdvance(QStringLiteral("Sch XXS 160")));
    LabelPipeSchedule->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BitBtnPipePopupMenu = button(PanelPipes, "BitBtnPipePopupMenu", "More...", "More pipe commands");
    LabelInclude = label(PanelPipes, "LabelInclude", "Include");
    BitBtnPipeDefaults = button(PanelPipes, "BitBtnPipeDefaults", "Default", "Use as default pipe for drawing");
    BitBtnAlterDefaults = button(PanelPipes, "BitBtnAlterDefaults", "Defaults...", "Change the default pipe data");
    // The reference members bind each row to the form's own pointer fields, so assigning
    // row.button and row.box in the loop below sets BitBtnPipeFittings, CheckBoxCalcFittings and
    // the rest.
    struct ItemRow {
        QPushButton *&button;
        QCheckBox *&box;
        const char *buttonName, *boxName, *hint, *caption;
    };
    ItemRow rows[] = {
        {BitBtnPipeFittings, CheckBoxCalcFittings, "BitBtnPipeFittings", "CheckBoxCalcFittings",
         "Add / Edit Fittings", "Fittings"},
        {BitBtnComponentPressure, CheckBoxCalcComponentPressure, "BitBtnComponentPressure",
         "CheckBoxCalcComponentPressure", "Add / Edit Component ", "Comp."},
        {BitBtnFlowControl, CheckBoxCalcFlowControl, "BitBtnFlowControl", "CheckBoxCalcFlowControl",
         "Add / Edit Control Valve (FCV,PRV or BPV)", "Valve"},
        {BitBtnPump, CheckBoxCalcPump, "BitBtnPump", "CheckBoxCalcPump", "Add / Edit Pump ", "Pump"},
    };
    for (ItemRow &row : rows) {
        // Each caption label is named "Label" plus its button's name and is kept only as a child
        // of PanelPipes. layOutItemPanels finds it by that name, so it must exist before that
        // call.
        label(PanelPipes, (std::string("Label") + row.buttonName).c_str(), row.caption);
        // The button's caption is its item count, which starts at "0".
        row.button = button(PanelPipes, row.buttonName, "0", row.hint);
        row.box = new QCheckBox(PanelPipes);
        row.box->setObjectName(row.boxName);
    }
    // Runs once every panel control exists, because it places and sizes all of them and finds the
    // item captions by name.
    layOutItemPanels();

    FillPipeColorList();

    // Value boxes: key filter, Enter redraw, and the write on every typed change.
    auto filtered = [this](TRightEdit *edit, bool negative, std::function<int()> digits,
                           std::function<int()> decimals) {
        // Return and Tab redraw the network picture and pass unfiltered. Backspace passes
        // untouched. Every other key goes to FilterRealKey with the box's sign rule and the
        // current digit and decimal counts.
        edit->OnKeyPress = [this, negative, digits, decimals](TRightEdit *sender, char16_t &key) {
            if (key == KeyReturn || key == KeyTab) {
                RefreshScreenImageOnly(true);
                return;
            }
            if (key == KeyBackspace)
                return;
            FilterRealKey(sender, key, negative, digits(), decimals());
        };
    };
    // opt reads CurrentNetwork when it is called, so the digit and decimal limits follow the
    // current tab's network and any later unit change, not the units in force at construction.
    const auto opt = [this]() -> const TConfigOptions & { return CurrentNetwork->ConfigOptions; };
    auto unitDigits = [opt](TUnit TConfigOptions::*unit) { return [opt, unit] { return unitEntryDigits(opt().*unit); }; };
    auto unitDecs = [opt](TUnit TConfigOptions::*unit) { return [opt, unit] { return unitDecimals(opt().*unit); }; };
    auto fixed = [](int n) { return [n] { return n; }; };
    filtered(RightEditPipeLength, false, unitDigits(&TConfigOptions::UnitOfLength), unitDecs(&TConfigOptions::UnitOfLength));
    filtered(RightEditPipeDiameter, false, unitDigits(&TConfigOptions::UnitOfDiameter),
             unitDecs(&TConfigOptions::UnitOfDiameter));
    // Roughness takes its digit count from its unit but always allows 6 decimals.
    filtered(RightEditPipeRoughness, false, unitDigits(&TConfigOptions::UnitOfRoughness), fixed(6));
    // Only the surface pressure and the two elevations accept a minus sign.
    filtered(RightEditSurfacePressure, true, unitDigits(&TConfigOptions::UnitOfSurfacePressure),
             unitDecs(&TConfigOptions::UnitOfSurfacePressure));
    // The liquid level and the in-flow demand use fixed limits of 6 digits and 3 decimals,
    // whatever their unit.
    filtered(RightEditLiquidLevel, false, fixed(6), fixed(3));
    filtered(RightEditTankElevation, true, unitDigits(&TConfigOptions::UnitOfElevation),
             unitDecs(&TConfigOptions::UnitOfElevation));
    filtered(RightEditJointElevation, true, unitDigits(&TConfigOptions::UnitOfElevation),
             unitDecs(&TConfigOptions::UnitOfElevation));
    filtered(RightEditDemandOutFlow, false, unitDigits(&TConfigOptions::UnitOfFlow), unitDecs(&TConfigOptions::UnitOfFlow));
    filtered(RightEditDemandInFlow, false, fixed(6), fixed(3));
    // A box's rule lets through numbers the item takes not (a diameter of
    // 0): such an entry is refused as a whole when committed, named, and the
    // item keeps the value it held.
    auto checkedOnExit = [this](TRightEdit *edit, bool allowZero, bool allowNegative, bool pipeBox) {
        // The check passes without reading when there is nothing to write into: no network,
        // results mode, or no pipe or node selected for the box's kind. Otherwise the text must
        // read as a valid number under the box's zero and sign rules and must hold at least one
        // digit.
        SetEntryCheck(edit, QString(), [this, edit, allowZero, allowNegative, pipeBox] {
            const int id = pipeBox ? NetworkStates.CurrentPipeIdSelected : NetworkStates.CurrentNodeIdSelected;
            if (!CurrentNetwork || ResultsMode || id <= 0)
                return true;
            bool valid = false;
            ReadRealFromEdit(edit, valid, allowZero, allowNegative);
            const QString text = HeldText(edit);
            return valid && std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
        });
    };
    // The flags are allowZero, allowNegative and pipeBox. A pipe's diameter and roughness refuse 0
    // while its length accepts it; pressure and the elevations accept negatives.
    checkedOnExit(RightEditPipeLength, true, false, true);
    checkedOnExit(RightEditPipeDiameter, false, false, true);
    checkedOnExit(RightEditPipeRoughness, false, false, true);
    checkedOnExit(RightEditSurfacePressure, true, true, false);
    checkedOnExit(RightEditLiquidLevel, true, false, false);
    checkedOnExit(RightEditTankElevation, true, true, false);
    checkedOnExit(RightEditJointElevation, true, true, false);
    checkedOnExit(RightEditDemandOutFlow, true, false, false);
    checkedOnExit(RightEditDemandInFlow, true, false, false);
    for (QLineEdit *name : {EditNodeName, EditPipeName})
        connect(name, &QLineEdit::returnPressed, this, [this] { RefreshScreenImageOnly(true); });
    // Pipe names are held to the node name length as well.
    EditNodeName->setMaxLength(TNode::NameLength);
    EditPipeName->setMaxLength(TNode::NameLength);
    WarnOfCharactersNotStored(EditNodeName);
    WarnOfCharactersNotStored(EditPipeName);
    WarnOfCharactersNotStored(MemoNodeNotes);
    WarnOfCharactersNotStored(MemoPipeNotes);

    // textEdited fires for typing only, not for setText, so filling a panel never writes into the
    // item. The memos below use textChanged instead and depend on the fill blocking their signals.
    connect(EditNodeName, &QLineEdit::textEdited, this, &TNetworkForm::EditNodeNameChange);
    connect(EditPipeName, &QLineEdit::textEdited, this, &TNetworkForm::EditPipeNameChange);
    connect(RightEditPipeLength, &QLineEdit::textEdited, this, &TNetworkForm::RightEditPipeLengthChange);
    connect(RightEditPipeDiameter, &QLineEdit::textEdited, this, &TNetworkForm::RightEditPipeDiameterChange);
    connect(RightEditPipeRoughness, &QLineEdit::textEdited, this, &TNetworkForm::RightEditPipeRoughnessChange);
    connect(RightEditPipeRoughness, &QLineEdit::editingFinished, this, [this] { RefreshScreenImageOnly(true); });
    connect(RightEditSurfacePressure, &QLineEdit::textEdited, this, &TNetworkForm::RightEditSurfacePressureChange);
    connect(RightEditLiquidLevel, &QLineEdit::textEdited, this, &TNetworkForm::RightEditLiquidLevelChange);
    connect(RightEditTankElevation, &QLineEdit::textEdited, this, &TNetworkForm::RightEditTankElevationChange);
    connect(RightEditJointElevation, &QLineEdit::textEdited, this, &TNetworkForm::RightEditJointElevationChange);
    connect(RightEditJointElevation, &QLineEdit::editingFinished, this, [this] { RefreshScreenImageOnly(true); });
    connect(RightEditDemandOutFlow, &QLineEdit::textEdited, this, &TNetworkForm::RightEditDemandOutFlowChange);
    connect(RightEditDemandInFlow, &QLineEdit::textEdited, this, &TNetworkForm::RightEditDemandInFlowChange);
    connect(MemoNodeNotes, &QPlainTextEdit::textChanged, this, &TNetworkForm::MemoNodeNotesChange);
    connect(MemoPipeNotes, &QPlainTextEdit::textChanged, this, &TNetworkForm::MemoPipeNotesChange);
    // activated fires only for the user's choice, so the fill's setCurrentIndex never changes a
    // node's type.
    connect(ComboBoxNodeType, &QComboBox::activated, this, &TNetworkForm::ComboBoxNodeTypeChange);
    connect(ComboBoxPipeColors, &QComboBox::activated, this, &TNetworkForm::ComboBoxPipeColorsClick);

    connect(BitBtnPipeFittings, &QPushButton::clicked, this, &TNetworkForm::BitBtnPipeFittingsClick);
    connect(BitBtnPump, &QPushButton::clicked, this, &TNetworkForm::BitBtnPumpClick);
    connect(BitBtnComponentPressure, &QPushButton::clicked, this, &TNetworkForm::BitBtnComponentPressureClick);
    connect(BitBtnFlowControl, &QPushButton::clicked, this, &TNetworkForm::BitBtnFlowControlClick);
    connect(CheckBoxCalcFittings, &QCheckBox::clicked, this, &TNetworkForm::CheckBoxCalcFittingsClick);
    connect(CheckBoxCalcComponentPressure, &QCheckBox::clicked, this,
            &TNetworkForm::CheckBoxCalcComponentPressureClick);
    connect(CheckBoxCalcFlowControl, &QCheckBox::clicked, this, &TNetworkForm::CheckBoxCalcFlowControlClick);
    connect(CheckBoxCalcPump, &QCheckBox::clicked, this, &TNetworkForm::CheckBoxCalcPumpClick);
    connect(BitBtnDemandOutFlow, &QPushButton::clicked, this, &TNetworkForm::BitBtnDemandOutFlowClick);
    connect(BitBtnDemandInFlow, &QPushButton::clicked, this, &TNetworkForm::BitBtnDemandInFlowClick);
    connect(BitBtnReversePipe, &QPushButton::clicked, this, &TNetworkForm::BitBtnReversePipeClick);
    connect(BitBtnPipeDiameter, &QPushButton::clicked, this, &TNetworkForm::BitBtnPipeDiameterClick);
    connect(BitBtnPipeMaterial, &QPushButton::clicked, this, &TNetworkForm::BitBtnPipeMaterialClick);
    connect(BitBtnPipeDefaults, &QPushButton::clicked, this, &TNetworkForm::BitBtnPipeDefaultsClick);
    connect(BitBtnAlterDefaults, &QPushButton::clicked, this, &TNetworkForm::BitBtnAlterDefaultsClick);
    connect(BitBtnPipePopupMenu, &QPushButton::clicked, this, &TNetworkForm::BitBtnPipePopupMenuClick);
    connect(ToolButtonZoomSelection, &QToolButton::clicked, this, &TNetworkForm::ToolButtonZoomSelectionClick);
    connect(UpDownPipeUp, &QToolButton::clicked, this, [this] { UpDownPipeClick(true); });
    connect(UpDownPipeDown, &QToolButton::clicked, this, [this] { UpDownPipeClick(false); });
    connect(UpDownNodeUp, &QToolButton::clicked, this, [this] { UpDownNodeClick(true); });
    connect(UpDownNodeDown, &QToolButton::clicked, this, [this] { UpDownNodeClick(false); });
    connect(TimerNodePanelHighlight, &QTimer::timeout, this, &TNetworkForm::TimerNodePanelHighlightTimer);
    connect(TimerPipePanelHighlight, &QTimer::timeout, this, &TNetworkForm::TimerPipePanelHighlightTimer);

    // The pipe menu's items that run the panel's buttons.
    auto forward = [this](const char *name, void (TNetworkForm::*handler)()) {
        // Actions are matched by object name. A name with no action in PopupMenu1 connects
        // nothing, and each match is connected once per call.
        for (QAction *action : PopupMenu1->actions())
            if (action->objectName() == name)
                connect(action, &QAction::triggered, this, handler);
    };
    forward("AddEditFittings1", &TNetworkForm::BitBtnPipeFittingsClick);
    forward("AddEditComponentLoss1", &TNetworkForm::BitBtnComponentPressureClick);
    forward("AddEditControlValve1", &TNetworkForm::BitBtnFlowControlClick);
    forward("AddEditPump1", &TNetworkForm::BitBtnPumpClick);
    forward("ReversePipedirection1", &TNetworkForm::BitBtnReversePipeClick);

    // A press on a panel's free area with nothing selected says how to select.
    for (QWidget *area : {PanelNodeHeader, PanelNodeDetailSupply, PanelNodeDetailJoint, PanelPipes})
        area->installEventFilter(windowEventFilter(new TPanelClickFilter(area, [this, area] {
            // The callback chooses the area's handler by comparing the captured pointer; the pipe
            // panel is the remaining case.
            if (area == PanelNodeHeader)
                PanelNodeHeaderClick();
            else if (area == PanelNodeDetailSupply)
                PanelNodeDetailSupplyClick();
            else if (area == PanelNodeDetailJoint)
                PanelNodeDetailJointClick();
            else
                PanelPipesClick();
        })));

    // One shared filter object is installed on all eleven name and value boxes.
    auto *selectOnEntry = new TSelectOnEntry(this);
    for (QLineEdit *box : std::initializer_list<QLineEdit *>{
             EditNodeName, EditPipeName, RightEditPipeLength, RightEditPipeDiameter, RightEditPipeRoughness,
             RightEditSurfacePressure, RightEditLiquidLevel, RightEditTankElevation, RightEditJointElevation,
             RightEditDemandOutFlow, RightEditDemandInFlow})
        box->installEventFilter(selectOnEntry);

    panelEditors_.push_back(RightEditDemandOutFlow);
    panelEditors_.push_back(RightEditDemandInFlow);
}

// The item panels are laid out by rows of caption, box and unit, so the
// desktop's fonts and scale size them; the left panel takes the width the
// widest of them needs. The node panels come first, then the pipe panel.
void TNetworkForm::layOutItemPanels()
{
    // Shared margins of 4 by 3 pixels and a spacing of 3 for every panel layout.
    const auto margins = [](QLayout *layout) {
        layout->setContentsMargins(4, 3, 4, 3);
        layout->setSpacing(3);
    };
    const auto upDown = [](QToolButton *up, QToolButton *down) {
        auto *pair = new QVBoxLayout;
        pair->setSpacing(0);
        // The arrow icons are half the font height, and at least 6 pixels: a 15-pixel font gives
        // 7-pixel arrows. The pair has no spacing, so the two arrows stack as one control.
        const int arrowSize = std::max(6, up->fontMetrics().height() / 2);
        for (QToolButton *arrowButton : {up, down}) {
            arrowButton->setIconSize(QSize(arrowSize, arrowSize));
            pair->addWidget(arrowButton);
        }
        return pair;
    };
    const auto unitLabel = [](QLabel *units) {
        // Room for a short unit name, so that most unit changes leave the panel as it is.
        units->setMinimumWidth(units->fontMetrics().horizontalAdvance(QStringLiteral("m³/sec")));
    };

    // The nine value boxes get room for 10 figures and the two name boxes for 12.
    for (TRightEdit *box : {RightEditSurfacePressure, RightEditLiquidLevel, RightEditTankElevation,
                            RightEditJointElevation, RightEditDemandOutFlow, RightEditDemandInFlow,
                            RightEditPipeLength, RightEditPipeDiameter, RightEditPipeRoughness})
        fitBoxToFigures(box, 10);
    fitBoxToFigures(EditNodeName, 12);
    fitBoxToFigures(EditPipeName, 12);
    fitIdList(ComboBoxNodeId);
    fitIdList(ComboBoxPipeId);
    fitNotesBox(MemoNodeNotes, 3);
    fitNotesBox(MemoPipeNotes, 3);
    // Each compact button is sized to its own current caption.
    for (QPushButton *compact : {BitBtnZoomToNode, ButtonTankType, BitBtnDemandOutFlow, BitBtnDemandInFlow,
                                 BitBtnZoomToPipe, BitBtnReversePipe, BitBtnPipeDiameter, BitBtnPipeMaterial,
                                 BitBtnPipePopupMenu, BitBtnPipeDefaults, BitBtnAlterDefaults})
        fitButtonToCaptions(compact, {compact->text()});
    // Open and Close take turns in one place.
    fitButtonToCaptions(BitBtnReOpenPipe, {BitBtnReOpenPipe->text(), BitBtnShutOff->text()});
    // Both buttons get the width of the longer of the two captions, so swapping them in their
    // shared cell leaves the row's width unchanged.
    fitButtonToCaptions(BitBtnShutOff, {BitBtnReOpenPipe->text(), BitBtnShutOff->text()});
    // The item buttons show a count of up to three figures.
    for (QPushButton *count : {BitBtnPipeFittings, BitBtnComponentPressure, BitBtnFlowControl, BitBtnPump})
        fitButtonToCaptions(count, {QStringLiteral("000")});
    // The fittings count's padding from the start, so that the first pipe
    // shown leaves the rows as high as every later one.
    BitBtnPipeFittings->setStyleSheet(QString::fromLatin1(FittingsButtonPadding(0)));
    for (QLabel *units : {LabelSurfacePressureUnits, LabelLiquidLevelUnits, LabelElevationUnits,
                          LabelJointElevationUnits, LabelDemandOutFlowUnits, LabelDemandInFlowUnits,
                          LabelPipeLengthUnits, LabelPipeDiameterUnits, LabelPipeRoughnessUnits})
        unitLabel(units);

    // Node header: name and type beside the symbol, then the id list.
    auto *header = new QGridLayout(PanelNodeHeader);
    margins(header);
    header->addWidget(LabelNodeName, 0, 0);
    header->addWidget(EditNodeName, 0, 1);
    header->addWidget(LabelSymbol, 1, 0);
    header->addWidget(ComboBoxNodeType, 1, 1);
    ImageNodeSymbol->setMinimumSize(40, 40);
    ImageNodeSymbol->setAlignment(Qt::AlignCenter);
    // The symbol spans rows 0 and 1 of column 2, beside the name and the type.
    header->addWidget(ImageNodeSymbol, 0, 2, 2, 1, Qt::AlignCenter);
    auto *nodeIds = new QHBoxLayout;
    nodeIds->setSpacing(2);
    nodeIds->addWidget(ComboBoxNodeId, 1);
    nodeIds->addWidget(BitBtnZoomToNode);
    nodeIds->addLayout(upDown(UpDownNodeUp, UpDownNodeDown));
    header->addLayout(nodeIds, 2, 0, 1, 2);
    header->addWidget(ButtonTankType, 2, 2, Qt::AlignCenter);
    // The type caption spans all three columns on row 3 and is aligned right.
    header->addWidget(LabelNodeType, 3, 0, 1, 3, Qt::AlignRight);
    // Only the middle column stretches, so the name box and the type list take the spare width.
    header->setColumnStretch(1, 1);

    // Supply panel: each caption above its box and unit, the picture beside.
    auto *supply = new QGridLayout(PanelNodeDetailSupply);
    margins(supply);
    supply->setVerticalSpacing(1);
    const struct {
        QLabel *caption;
        TRightEdit *box;
        QLabel *units;
    } supplyRows[] = {{LabelSurfacePressure, RightEditSurfacePressure, LabelSurfacePressureUnits},
                      {LabelLiquidLevel, RightEditLiquidLevel, LabelLiquidLevelUnits},
                      {LabelElevation, RightEditTankElevation, LabelElevationUnits}};
    int row = 0;
    // Each entry takes two rows: the caption alone across two columns, then the box and the unit.
    // The three entries put captions on rows 0, 2 and 4 and boxes on rows 1, 3 and 5, leaving row
    // at 6.
    for (const auto &item : supplyRows) {
        supply->addWidget(item.caption, row++, 0, 1, 2);
        supply->addWidget(item.box, row, 0);
        supply->addWidget(item.units, row++, 1);
    }
    // All four pictures share one cell spanning rows 0 to 5 of column 2; UpdatePanelsNode shows
    // one of them at a time.
    for (QLabel *picture : {ImageTank1, ImageTank1Empty, ImageTankGas1, ImageEndPressure})
        supply->addWidget(picture, 0, 2, row, 1, Qt::AlignCenter);
    supply->setColumnStretch(0, 1);
    // The stretch on the row after the last entry keeps the entries at the top when the panel is
    // taller than they need.
    supply->setRowStretch(row, 1);

    // Join panel: elevation, then each demand with its Edit button.
    auto *joint = new QGridLayout(PanelNodeDetailJoint);
    margins(joint);
    joint->setVerticalSpacing(1);
    const struct {
        QLabel *caption;
        TRightEdit *box;
        QLabel *units;
        QPushButton *edit;
    } jointRows[] = {{LabelJointElevation, RightEditJointElevation, LabelJointElevationUnits, nullptr},
                     {LabelDemandOutFlow, RightEditDemandOutFlow, LabelDemandOutFlowUnits, BitBtnDemandOutFlow},
                     {LabelDemandInFlow, RightEditDemandInFlow, LabelDemandInFlowUnits, BitBtnDemandInFlow}};
    row = 0;
    // Like the supply rows, but with a third column for the Edit button; the elevation row has
    // none and leaves column 2 empty.
    for (const auto &item : jointRows) {
        joint->addWidget(item.caption, row++, 0, 1, 3);
        joint->addWidget(item.box, row, 0);
        joint->addWidget(item.units, row, 1);
        if (item.edit)
            joint->addWidget(item.edit, row, 2);
        ++row;
    }
    joint->setColumnStretch(0, 1);
    joint->setRowStretch(row, 1);

    auto *notes = new QVBoxLayout(PanelNodeNotes);
    margins(notes);
    notes->setSpacing(1);
    notes->addWidget(LabelNodeNotes);
    notes->addWidget(MemoNodeNotes);

    // Pipe panel: name and the pipe's state, the id list, the sizes, what the
    // pipe is made of, its look and defaults, the items on it, and notes.
    auto *pipe = new QVBoxLayout(PanelPipes);
    margins(pipe);
    auto *name = new QGridLayout;
    name->setVerticalSpacing(1);
    name->addWidget(LabelPipeName, 0, 0);
    name->addWidget(EditPipeName, 1, 0);
    // Shut-off and re-open both occupy row 0, column 1, so sharing the cell works only while one
    // of the two is hidden.
    name->addWidget(BitBtnShutOff, 0, 1);
    name->addWidget(BitBtnReOpenPipe, 0, 1);
    name->addWidget(BitBtnReversePipe, 1, 1);
    name->setColumnStretch(0, 1);
    pipe->addLayout(name);
    auto *pipeIds = new QHBoxLayout;
    pipeIds->setSpacing(2);
    pipeIds->addWidget(ComboBoxPipeId, 1);
    pipeIds->addWidget(BitBtnZoomToPipe);
    pipeIds->addLayout(upDown(UpDownPipeUp, UpDownPipeDown));
    pipeIds->addWidget(ToolButtonZoomSelection);
    pipe->addLayout(pipeIds);
    pipe->addWidget(Bevel1);
    auto *sizes = new QGridLayout;
    sizes->setVerticalSpacing(2);
    const struct {
        QLabel *caption;
        TRightEdit *box;
        QLabel *units;
        QPushButton *choose;
    } sizeRows[] = {{LabelPipeLength, RightEditPipeLength, LabelPipeLengthUnits, nullptr},
                    {LabelPipeDiameter, RightEditPipeDiameter, LabelPipeDiameterUnits, BitBtnPipeDiameter},
                    {LabelPipeRoughness, RightEditPipeRoughness, LabelPipeRoughnessUnits, BitBtnPipeMaterial}};
    row = 0;
    // One row per size, in four columns: caption, box, unit and an optional chooser button; the
    // length row has no chooser.
    for (const auto &item : sizeRows) {
        sizes->addWidget(item.caption, row, 0);
        sizes->addWidget(item.box, row, 1);
        sizes->addWidget(item.units, row, 2);
        if (item.choose)
            sizes->addWidget(item.choose, row, 3);
        ++row;
    }
    // Only the box column stretches, so captions, units and buttons keep their natural widths.
    sizes->setColumnStretch(1, 1);
    pipe->addLayout(sizes);
    pipe->addWidget(Bevel2);
    pipe->addWidget(LabelPipeSize);
    auto *material = new QHBoxLayout;
    material->addWidget(LabelPipeMaterial, 1);
    material->addWidget(LabelPipeSchedule);
    pipe->addLayout(material);
    auto *look = new QHBoxLayout;
    look->setSpacing(2);
    look->addWidget(ComboBoxPipeColors, 1);
    look->addWidget(BitBtnPipePopupMenu);
    pipe->addLayout(look);
    auto *defaults = new QHBoxLayout;
    defaults->setSpacing(2);
    defaults->addWidget(BitBtnPipeDefaults);
    defaults->addWidget(BitBtnAlterDefaults);
    defaults->addStretch(1);
    pipe->addLayout(defaults);
    // One row per item: its caption, its count button and its Include box,
    // under the "Include" heading, which keeps its room when it is hidden.
    auto *items = new QGridLayout;
    items->setVerticalSpacing(2);
    // RetainSizeWhenHidden keeps the room of the heading and of each check box when they are
    // hidden, so the grid's columns and rows do not move.
    QSizePolicy keepRoom = LabelInclude->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    LabelInclude->setSizePolicy(keepRoom);
    items->addWidget(LabelInclude, 0, 2, Qt::AlignCenter);
    const std::pair<QPushButton *, QCheckBox *> itemRows[] = {{BitBtnPipeFittings, CheckBoxCalcFittings},
                                                              {BitBtnComponentPressure, CheckBoxCalcComponentPressure},
                                                              {BitBtnFlowControl, CheckBoxCalcFlowControl},
                                                              {BitBtnPump, CheckBoxCalcPump}};
    row = 1;
    for (const auto &[count, include] : itemRows) {
        QSizePolicy keep = include->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        include->setSizePolicy(keep);
        // Finds the caption that createPanelControls made as "Label" plus the button's object
        // name; the result goes straight into addWidget, so that caption must exist.
        items->addWidget(PanelPipes->findChild<QLabel *>("Label" + count->objectName()), row, 0);
        items->addWidget(count, row, 1);
        items->addWidget(include, row, 2, Qt::AlignCenter);
        ++row;
    }
    // An empty, stretching column 3 packs the three used columns to the left at their natural
    // widths.
    items->setColumnStretch(3, 1);
    pipe->addLayout(items);
    pipe->addWidget(MemoPipeNotes);

    // The node panels, then the pipe panel, top to bottom; the icon chooser
    // floats over them.
    auto *column = new QVBoxLayout(GroupBox1);
    // The panels stack in GroupBox1 with no margins or spacing, followed by a stretch that takes
    // any height left over.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget *itemPanel : {PanelNodeHeader, PanelNodeDetailSupply, PanelNodeDetailJoint, PanelNodeNotes, PanelPipes})
        column->addWidget(itemPanel);
    column->addStretch(1);

    // Tab walks the panels in reading order.
    QWidget *const order[] = {
        EditNodeName, ComboBoxNodeType, ComboBoxNodeId, BitBtnZoomToNode, UpDownNodeUp, UpDownNodeDown,
        ButtonTankType, RightEditSurfacePressure, RightEditLiquidLevel, RightEditTankElevation,
        RightEditJointElevation, RightEditDemandOutFlow, BitBtnDemandOutFlow, RightEditDemandInFlow,
        BitBtnDemandInFlow, MemoNodeNotes, BitBtnShutOff, BitBtnReOpenPipe, EditPipeName, BitBtnReversePipe,
        ComboBoxPipeId, BitBtnZoomToPipe, UpDownPipeUp, UpDownPipeDown, ToolButtonZoomSelection,
        RightEditPipeLength, RightEditPipeDiameter, BitBtnPipeDiameter, RightEditPipeRoughness, BitBtnPipeMaterial,
        ComboBoxPipeColors, BitBtnPipePopupMenu, BitBtnPipeDefaults, BitBtnAlterDefaults, BitBtnPipeFittings,
        CheckBoxCalcFittings, BitBtnComponentPressure, CheckBoxCalcComponentPressure, BitBtnFlowControl,
        CheckBoxCalcFlowControl, BitBtnPump, CheckBoxCalcPump, MemoPipeNotes};
    // setTabOrder is applied to each consecutive pair, chaining the whole list: order[0] to
    // order[1], order[1] to order[2], and so on.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// The 18 entries of the colour list, each named after its colour: entry i
// is colour i mod 6 at width i div 6.
void TNetworkForm::FillPipeColorList()
{
    // Blocking the list's signals keeps the clear and the refill from being taken as the user's
    // choice of colour.
    const QSignalBlocker blocker(ComboBoxPipeColors);
    ComboBoxPipeColors->clear();
    static const char *const colourNames[6] = {"Black", "Olive", "Red", "Lime", "Blue", "Silver"};
    for (int i = 0; i < 18; ++i) {
        QImage bar(60, 12, QImage::Format_RGB32);
        bar.fill(Qt::white);
        // Example: entry 8 is colour 8 mod 6 = 2, "Red", at width index 8 / 6 = 1.
        const int w = PipeLineWidths[static_cast<std::size_t>(i / 6)];
        const int m = bar.height() / 2;
        // TColor keeps red in its low byte, green in the next byte and blue in the one above, as
        // the shifts below read it.
        const TColor c = PipeLineColors[static_cast<std::size_t>(i % 6)];
        for (int y = m - w / 2; y <= m + w / 2; ++y) // 1, 3 and 5 pixels high
            for (int x = 2; x < bar.width() - 4; ++x)
                bar.setPixelColor(x, y, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        // Each colour name appears three times, once per width, so an entry is known by its index,
        // not by its text.
        ComboBoxPipeColors->addItem(QIcon(QPixmap::fromImage(bar)), colourNames[i % 6]);
    }
}

// --- the node panel ----------------------------------------------------------------

void TNetworkForm::UpdatePanelsNodeImageClear(TColor TheBgColor)
{
    // Fills the 40 by 40 symbol with the background colour alone, red taken from TColor's low
    // byte.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(QColor(TheBgColor & 0xFF, (TheBgColor >> 8) & 0xFF, (TheBgColor >> 16) & 0xFF));
    ImageNodeSymbol->setPixmap(QPixmap::fromImage(image));
}

// Draws the node's symbol centred at 20,20 on a 40-pixel image. An out-of-range style index wraps:
// below 0 it becomes the last style, above the last it becomes 0. The wrapped index is written
// back into the node, so a node shown once afterwards holds a valid style.
void TNetworkForm::UpdatePanelsNodeImage(TNode &TheNode, TColor TheBgColor)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(QColor(TheBgColor & 0xFF, (TheBgColor >> 8) & 0xFF, (TheBgColor >> 16) & 0xFF));
    int index = TheNode.NodeImageIndex;
    {
        // The canvas lives only inside this block, so it has finished with the image before the
        // image becomes a pixmap.
        TQtCanvas canvas(&image);
        switch (TheNode.NodeType) {
        case Tank:
            if (index < 0)
                index = TankStyleCount - 1;
            else if (index > TankStyleCount - 1)
                index = 0;
            DrawTankSymbol(index, canvas, 20, 20, TheNode.LiquidColor, clBlack, 0, 0, 1.0);
            break;
        case EndPressure:
            if (index < 0)
                index = EndPressureStyleCount - 1;
            else if (index > EndPressureStyleCount - 1)
                index = 0;
            DrawEndPressureSymbol(index, canvas, 20, 20, 0xC0C0C0, clBlack, 0, 0, 1.0);
            DrawCanvasText(canvas, 17, 14, "P", clBlack, 7);
            break;
        default:
            // For join points, each style is one entry of NodeImageColors.
            if (index < 0)
                index = static_cast<int>(NodeImageColors.size()) - 1;
            else if (index > static_cast<int>(NodeImageColors.size()) - 1)
                index = 0;
            DrawJoinPointSymbol(canvas, 20, 20, 4, NodeImageColors[static_cast<std::size_t>(index)], clBlack);
            break;
        }
    }
    ImageNodeSymbol->setPixmap(QPixmap::fromImage(image));
    // Only tanks repaint the supply panel's full-tank picture, in the node's liquid colour.
    if (TheNode.NodeType == Tank) {
        const TColor c = TheNode.LiquidColor;
        ImageTank1->setPixmap(tankPicture(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), false, false));
    }
    // The corrected style is the node's.
    TheNode.NodeImageIndex = index;
}

// Fills the node panels for TheNodeId from the current tab's network, or clears and disables them
// for 0 or less. The fill writes into the node in only a few places: the liquid level of gas tanks
// and end-pressure nodes, the demand equivalents of join points, and the corrected symbol style.
void TNetworkForm::UpdatePanelsNode(int TheNodeId, bool Highlight)
{
    // Returns quietly while RightEditDemandInFlow does not exist, that is, before
    // createPanelControls has run.
    if (!CurrentNetwork || !RightEditDemandInFlow)
        return;
    TNetwork &n = *CurrentNetwork;
    const TConfigOptions &o = n.ConfigOptions;
    // TPanelSignalBlock keeps these controls' signals off until the function returns.
    const TPanelSignalBlock blocked({EditNodeName, ComboBoxNodeType, ComboBoxNodeId, RightEditSurfacePressure,
                                     RightEditLiquidLevel, RightEditTankElevation, RightEditJointElevation,
                                     RightEditDemandOutFlow, RightEditDemandInFlow, MemoNodeNotes,
                                     RadioButtonMetricUnits, RadioButtonImperialUnits});
    // An id above MaxNodes is shown as no node.
    if (TheNodeId > TNetwork::MaxNodes)
        TheNodeId = 0;

    // 1. Unit labels.
    LabelSurfacePressureUnits->setText(QString::fromStdString(unitName(o.UnitOfSurfacePressure)));
    LabelLiquidLevelUnits->setText(QString::fromStdString(unitName(o.UnitOfLiquidLevel)));
    LabelElevationUnits->setText(QString::fromStdString(unitName(o.UnitOfElevation)));
    LabelJointElevationUnits->setText(QString::fromStdString(unitName(o.UnitOfElevation)));
    LabelDemandOutFlowUnits->setText(QString::fromStdString(unitName(o.UnitOfFlow)));
    LabelDemandInFlowUnits->setText(QString::fromStdString(unitName(o.UnitOfFlow)));
    // Room for the demand unit of every join, volume, mass or gas, so that
    // the boxes keep their width from one join to the next.
    int demandUnits = LabelDemandOutFlowUnits->fontMetrics().horizontalAdvance(QStringLiteral("m³/sec"));
    for (const TUnit unit : {o.UnitOfFlow, o.UnitOfMassFlow, o.UnitOfGasFlow})
        demandUnits = std::max(demandUnits, LabelDemandOutFlowUnits->fontMetrics().horizontalAdvance(
                                                QString::fromStdString(unitName(unit))));
    // Both demand unit labels take the widest name among the volume, mass and gas flow units. The
    // width is set again only when it differs, which avoids needless relayouts.
    for (QLabel *units : {LabelDemandOutFlowUnits, LabelDemandInFlowUnits})
        if (units->minimumWidth() != demandUnits)
            units->setMinimumWidth(demandUnits);

    // 2. The gas-tank variant.
    // A tank in a gas zone keeps the room of its level, so that the boxes
    // below stay where they are from one tank to the next; an end-pressure
    // node has none and its elevation moves up.
    const auto showLevel = [this](bool shown, bool keepRoom = true) {
        for (QWidget *level : std::initializer_list<QWidget *>{RightEditLiquidLevel, LabelLiquidLevel,
                                                                LabelLiquidLevelUnits}) {
            QSizePolicy policy = level->sizePolicy();
            if (policy.retainSizeWhenHidden() != keepRoom) {
                policy.setRetainSizeWhenHidden(keepRoom);
                level->setSizePolicy(policy);
            }
            level->setVisible(shown);
        }
    };
    // Exactly one of the four supply pictures is visible after each call.
    const auto showPictures = [this](QLabel *shown) {
        for (QLabel *picture : {ImageTank1, ImageTank1Empty, ImageTankGas1, ImageEndPressure})
            picture->setVisible(picture == shown);
    };
    // The node's detail panel shows on the "Nodes" tab only: on the "Pipes"
    // tab a refill that brought it back would push the pipe boxes down by
    // its height from one pipe to the next.
    const bool nodesTab = TabControlLeftMenu->currentIndex() == 0;
    const auto showDetail = [this, nodesTab](QWidget *shown) {
        for (QWidget *detail : {PanelNodeDetailSupply, PanelNodeDetailJoint})
            detail->setVisible(nodesTab && detail == shown);
    };
    // With no node, an all-gas network shows the gas holder and the outlet-pressure caption, and
    // any other network shows the empty tank; a node's own type overrides this further down.
    if (TheNodeId <= 0 && n.IsAllGasSystem()) {
        showPictures(ImageTankGas1);
        LabelSurfacePressure->setText("Outlet Pressure");
        showLevel(false);
    } else {
        showPictures(ImageTank1Empty);
        LabelSurfacePressure->setText("Surface Pressure");
        showLevel(true);
    }

    // On the "Nodes" tab the header comes back with the fill, and with no
    // node the tank's detail when the "Pipes" tab had hidden both details.
    if (nodesTab) {
        PanelNodeHeader->show();
        // Both details hidden means the Pipes tab hid them; with no node, the supply panel comes
        // back as the empty default.
        if (TheNodeId <= 0 && PanelNodeDetailSupply->isHidden() && PanelNodeDetailJoint->isHidden())
            showDetail(PanelNodeDetailSupply);
    }

    // 3. The id list.
    ComboBoxNodeId->clear();
    // The list is rebuilt on every fill by walking GetNextNodeId from 0 until it gives 0 or less,
    // so it matches the network's current node ids in that order.
    for (int id = n.GetNextNodeId(0); id > 0; id = n.GetNextNodeId(id))
        ComboBoxNodeId->addItem(idEntry("Node:", id));
    // Selects the first entry, or none for an empty network; a node fill then selects its own
    // entry below.
    ComboBoxNodeId->setCurrentIndex(ComboBoxNodeId->count() > 0 ? 0 : -1);

    QWidget *const editable[] = {EditNodeName, ComboBoxNodeType, ButtonTankType, RightEditSurfacePressure,
                                 RightEditLiquidLevel, RightEditTankElevation, RightEditJointElevation,
                                 BitBtnDemandOutFlow, BitBtnDemandInFlow, MemoNodeNotes};
    if (TheNodeId <= 0) {
        // 4. No node.
        LabelNodeType->clear();
        EditNodeName->clear();
        for (QLineEdit *box : std::initializer_list<QLineEdit *>{RightEditSurfacePressure, RightEditLiquidLevel,
                                                                  RightEditTankElevation, RightEditJointElevation,
                                                                  RightEditDemandOutFlow, RightEditDemandInFlow})
            box->setText("0");
        SetNotesText(MemoNodeNotes, QString());
        for (QWidget *w : editable)
            w->setEnabled(false);
        // The demand boxes stay disabled in both branches, because demands change only through
        // their dialogs.
        RightEditDemandOutFlow->setEnabled(false);
        RightEditDemandInFlow->setEnabled(false);
        TabControlLeftMenu->update();
    } else {
        // From here the node is held by reference, so every write the fill makes goes straight
        // into the network's node.
        TNode &node = n.GetNode(TheNodeId);
        // 5. Name and the demand units of the flow form in use.
        LabelNodeName->setText("Name");
        EditNodeName->setText(QString::fromStdString(node.Name));
        // The units set in step 1 are for volume flow; mass and gas demands replace them here.
        if (node.JointDemandUseFlowType == MassFlow) {
            LabelDemandOutFlowUnits->setText(QString::fromStdString(unitName(o.UnitOfMassFlow)));
            LabelDemandInFlowUnits->setText(QString::fromStdString(unitName(o.UnitOfMassFlow)));
        } else if (node.JointDemandUseFlowType == GasFlow) {
            LabelDemandOutFlowUnits->setText(QString::fromStdString(unitName(o.UnitOfGasFlow)));
            LabelDemandInFlowUnits->setText(QString::fromStdString(unitName(o.UnitOfGasFlow)));
        }
        // 6. Enabling by mode; the demands are edited only in their dialog.
        for (QWidget *w : editable)
            w->setEnabled(!ResultsMode);
        // These two boxes are outside the editable list and stay disabled in design mode too.
        RightEditDemandOutFlow->setEnabled(false);
        RightEditDemandInFlow->setEnabled(false);
        // 7. Highlight, id entry, notes.
        if (Highlight && TheNodeId != NetworkStates.CurrentPanelNodeId)
            for (QWidget *p : {PanelNodeHeader, PanelNodeDetailSupply, PanelNodeDetailJoint, PanelNodeNotes})
                paintPanel(p, HighlightColour);
        // CurrentPanelNodeId is recorded after the check above, so only a change of node paints
        // the panels; repeated fills of one node leave them as they are.
        NetworkStates.CurrentPanelNodeId = TheNodeId;
        // The entry is found by its exact text, so the lookup and the list both depend on
        // idEntry's format.
        ComboBoxNodeId->setCurrentIndex(ComboBoxNodeId->findText(idEntry("Node:", TheNodeId)));
        // The notes caption and box are shown for every node.
        LabelNodeNotes->show();
        MemoNodeNotes->show();
        SetNotesText(MemoNodeNotes, notesText(node.Notes));

        // 8. Conversions use the fluid of the node's own zone, as the edits do.
        const TFluid &fluid = nodeFluid(TheNodeId);
        // Density comes from the fluid of this node's own zone, so two nodes with the same stored
        // pressure can show different values in a unit that depends on density.
        const double density = fluid.density_kgs_m3;
        const double atmosphere = o.Atmosphere_bar_a;
        const auto surfacePressure = [&] {
            RightEditSurfacePressure->setText(QString::fromStdString(convertPressureAndFormat(
                unt_Bar_G, o.UnitOfSurfacePressure, node.Surface_Pressure_Bar_g, atmosphere, density)));
        };
        if (node.NodeType == Tank) {
            // 9. Tank.
            if (fluid.FluidIsGas) {
                // A tank in a gas zone holds no liquid, so the fill itself zeroes its stored
                // level.
                node.LiquidLevel_m = 0;
                showPictures(ImageTankGas1);
                LabelSurfacePressure->setText("Outlet Pressure");
                showLevel(false);
            } else {
                // A liquid tank shows full above a level of 0 and empty at 0.
                showPictures(node.LiquidLevel_m > 0 ? ImageTank1 : ImageTank1Empty);
                LabelSurfacePressure->setText("Surface Pressure");
                showLevel(true);
            }
            LabelElevation->setText("Elevation (exit)");
            showDetail(PanelNodeDetailSupply);
            LabelNodeType->setText("Tank");
            ComboBoxNodeType->setCurrentIndex(0);
            surfacePressure();
            LabelLiquidLevel->setText("Liquid Level");
            RightEditLiquidLevel->setText(
                QString::fromStdString(convertAndFormat(unt_m, o.UnitOfLiquidLevel, node.LiquidLevel_m)));
            RightEditTankElevation->setText(
                QString::fromStdString(convertAndFormat(unt_m, o.UnitOfElevation, node.Elevation_m)));
            ButtonTankType->show();
            UpdatePanelsNodeImage(node, 0xE3DFE0);
        } else if (node.NodeType == EndPressure) {
            // 10. End pressure.
            showPictures(ImageEndPressure);
            LabelSurfacePressure->setText("Pressure");
            LabelElevation->setText("Elevation");
            RightEditLiquidLevel->setText("0");
            // The end-pressure level rows give up their room, so the elevation row moves up.
            showLevel(false, false);
            showDetail(PanelNodeDetailSupply);
            LabelNodeType->setText("End Pressure");
            ComboBoxNodeType->setCurrentIndex(1);
            surfacePressure();
            LabelLiquidLevel->clear();
            // End-pressure nodes hold no level, and the fill zeroes it in the node.
            node.LiquidLevel_m = 0;
            RightEditTankElevation->setText(
                QString::fromStdString(convertAndFormat(unt_m, o.UnitOfElevation, node.Elevation_m)));
            ButtonTankType->show();
            UpdatePanelsNodeImage(node, 0xE3DFE0);
        } else {
            // 11. Join point: the demands in the form in use, with the
            // volume-flow unit's decimals; the other two forms follow it.
            ButtonTankType->show();
            showDetail(PanelNodeDetailJoint);
            LabelNodeType->setText("Join Point");
            ComboBoxNodeType->setCurrentIndex(2);
            RightEditJointElevation->setText(
                QString::fromStdString(convertAndFormat(unt_m, o.UnitOfElevation, node.Elevation_m)));
            // All three flow forms are shown with the volume-flow unit's decimals.
            const int decimals = unitDecimals(o.UnitOfFlow);
            // Picks the stored value and the units by the node's flow form: volume in m³/s by
            // default, mass in kg/s, gas in SCMH. It then converts with the zone's density,
            // pressure and temperature, the atmosphere and the gas-flow model.
            const auto shown = [&](double m3s, double kgs, double scmh) {
                TUnit from = unt_m3_sec, to = o.UnitOfFlow;
                double value = m3s;
                if (node.JointDemandUseFlowType == MassFlow) {
                    from = unt_kg_sec;
                    to = o.UnitOfMassFlow;
                    value = kgs;
                } else if (node.JointDemandUseFlowType == GasFlow) {
                    from = unt_SCMH;
                    to = o.UnitOfGasFlow;
                    value = scmh;
                }
                return QString::fromStdString(convertFlowUnitToString(from, to, decimals,
                                                                      o.GasFlowTemperaturePressureModel, value,
                                                                      density, fluid.pressure_bar_g, fluid.degrees_K,
                                                                      atmosphere));
            };
            // The in-flow box shows the supply values and the out-flow box the discharge values.
            RightEditDemandInFlow->setText(shown(node.JointSupply_m3s, node.JointSupply_kgs, node.JointSupply_SCMH));
            RightEditDemandOutFlow->setText(
                shown(node.JointDischarge_m3s, node.JointDischarge_kgs, node.JointDischarge_SCMH));
            // After the values are shown, the node's volume, mass and gas demand values are made
            // equivalent for the zone's fluid, so all three forms agree for later use.
            node.SetAllJointInFlowOutFlowVolumetricMassAndGasFlowsEquivalent(fluid, atmosphere,
                                                                             o.GasFlowTemperaturePressureModel);
            UpdatePanelsNodeImage(node, 0xE3DFE0);
        }
        // A newly shown node's panel flashes.
        if (Highlight)
            TimerNodePanelHighlight->start(500);
    }

    // 13. The icon chooser's list and the unit-system buttons, set silently.
    if (auto *list = findChild<QWidget *>("ListBoxNodeTypes"))
        list->update();
    // The unit system is read from the length unit alone: m, mm or km counts as metric, and any
    // other unit as imperial.
    const bool metric = o.UnitOfLength == unt_m || o.UnitOfLength == unt_mm || o.UnitOfLength == unt_km;
    // UnitsRadioSilent makes changeUnitSystem return at once if it is reached while the buttons
    // are set; both flags go back to their resting values afterwards.
    UnitsRadioSilent = true;
    AskBeforeUnitsChange = false;
    RadioButtonMetricUnits->setChecked(metric);
    RadioButtonImperialUnits->setChecked(!metric);
    UnitsRadioSilent = false;
    AskBeforeUnitsChange = true;
}

void TNetworkForm::TimerNodePanelHighlightTimer()
{
    // The timer stops itself on its first timeout, so the highlight ends 500 ms after the fill
    // that started it.
    TimerNodePanelHighlight->stop();
    for (QWidget *p : {PanelNodeHeader, PanelNodeDetailSupply, PanelNodeDetailJoint, PanelNodeNotes})
        paintPanel(p, NormalColour);
    ImageNodeSymbol->show();
    ImageNodeSymbol->repaint();
}

// --- node edits ----------------------------------------------------------------------

namespace {

// The selected node, when there is one the panel may write into.
TNode *selectedNode(TNetwork *network, int id)
{
    // Only ids from 1 to MaxNodes, with a network, give a node. 0, negative and larger ids give
    // null, and the edit handlers then write nothing.
    if (!network || id < 1 || id > TNetwork::MaxNodes)
        return nullptr;
    return &network->GetNode(id);
}

} // namespace

void TNetworkForm::EditNodeNameChange()
{
    // Copies the box text, cut to NameLength characters, into the node as UTF-8.
    if (TNode *node = selectedNode(CurrentNetwork, NetworkStates.CurrentNodeIdSelected))
        node->Name = EditNodeName->text().left(TNode::NameLength).toStdString();
}

void TNetworkForm::MemoNodeNotesChange()
{
    TNode *node = selectedNode(CurrentNetwork, NetworkStates.CurrentNodeIdSelected);
    if (!node)
        return;
    // A refused entry restores the memo and keeps the node's previous notes.
    if (!LimitNotesAtEntry(MemoNodeNotes, TNode::NotesLength))
        return;
    // Stored as lines with the final break dropped, the same split that storedNotesLength
    // measured.
    node->Notes = SplitLines(MemoNodeNotes->toPlainText().toStdString(), TTrailingBreak::IsDropped);
}

void TNetworkForm::RightEditSurfacePressureChange()
{
    TNode *node = selectedNode(CurrentNetwork, NetworkStates.CurrentNodeIdSelected);
    // Text with no digit, such as a lone "-", is skipped, so the node keeps its last value while
    // the user is still typing.
    if (!node || !hasDigit(RightEditSurfacePressure->text()))
        return;
    bool valid = false;
    const double value = ReadRealFromEdit(RightEditSurfacePressure, valid, true, true);
    if (!valid)
        return;
    const TConfigOptions &o = CurrentNetwork->ConfigOptions;
    const double density = nodeFluid(NetworkStates.CurrentNodeIdSelected).density_kgs_m3;
    const double atmosphere = o.Atmosphere_bar_a;
    // The box's unit is converted to bar gauge using the options' atmosphere and the zone's
    // density.
    const double stored = convertPressure(o.UnitOfSurfacePressure, unt_Bar_G, value, atmosphere, density);
    // vacuum is 0 bar absolute expressed in bar gauge, the lowest pressure stored.
    const double vacuum = convertPressure(unt_Bar_A, unt_Bar_G, 0.0, atmosphere, density);
    if (stored >= vacuum) {
        node->Surface_Pressure_Bar_g = stored;
        return;
    }
    info("The pressure value is less than that of a perfect vacuum, i.e. < 0.0 bar absolute.\r\rThe  value will be "
         "set to 0.0 bar absolute (or equivalent in other units).\r\r ");
    // A value below vacuum is replaced by vacuum in the node, and the box is rewritten to show
    // that value in its unit, with its signals blocked so that the rewrite emits nothing.
    node->Surface_Pressure_Bar_g = vacuum;
    const QSignalBlocker blocker(RightEditSurfacePressure);
    RightEditSurfacePressure->setText(QString::fromStdString(
        convertPressureAndFormat(unt_Bar_G, o.UnitOfSurfacePressure, vacuum, atmosphere, density)));
}

void TNetworkForm::RightEditLiquidLevelChange()
{
    TNode *node = selectedNode(CurrentNetwork, NetworkStates.CurrentNodeIdSelected);
    if (!node)
        return;
    bool valid = false;
    const double value = ReadRealFromEdit(RightEditLiquidLevel, valid, true, false);
    // Here the digit test comes after the read, unlike the pressure handler; both must pass before
    // the level is stored.
    if (!valid || !hasDigit(RightEditLiquidLevel->text()))
        return;
    node->LiquidLevel_m = convertUnit(CurrentNetwork->ConfigOptions.UnitOfLiquidLevel, unt_m, value);
    // All three tank pictures are hidden first. For a node that is not a tank none comes back; for
    // a tank, the gas picture or the full or empty one is shown according to the new level.
    for (QLabel *picture : {ImageTank1, ImageTank1Empty, ImageTankGas1})
        picture->hide();
    if (node->NodeType != Tank)
        return;
    if (nodeFluid(NetworkStates.CurrentNodeIdSelected).FluidIsGas) {
        // A gas tank keeps a level of 0 whatever is typed.
        node->LiquidLevel_m = 0;
        ImageTankGas1->show();
    } else {
        (node->LiquidLevel_m > 0 ? ImageTank1 : ImageTank1Empty)->show();
    }
}

void TNetworkForm::RightEditTankElevationChange()
{
    TNode *node = selectedNode(CurrentNetwork, NetworkStates.CurrentNodeIdSelected);
    bool valid = false;
    const double value = ReadRealFromEdit(RightEditTankElevation, valid, true, true);
    // Tank and join elevations are both stored in metres in Elevation_m, and negatives read as
    // valid.
    if (node && valid && hasDigit(RightEditTankElevation->text()))
        node->Elevation_m = convertUnit(CurrentNetwork->ConfigOptions.UnitOfElevation, unt_m, value);
}

void TNetworkForm::RightEditJointElevationChange()
{
    TNode *node = selectedNode(CurrentNetwork, NetworkStates.CurrentNodeIdSelected);
    bool valid = false;
    const double value = ReadRealFromEdit(RightEditJointElevation, valid, true, true);
    if (node && valid && hasDigit(RightEditJointElevation->text()))
        node->Elevation_m = convertUnit(CurrentNetwork->ConfigOptions.UnitOfElevation, unt_m, value);
}

namespace {

const char *const EqualDemandsText =
    "In-flow and Out-flow demands are set to the same value.\r\rThis is not allowed since it has no effect on the "
    "solved system results.\r\rDemand flows define an amount of flow entering or leaving the system at a specific "
    "point (from or to an external source). \r\r";

} // namespace

void TNetworkForm::RightEditDemandOutFlowChange()
{
    TNode *node = selectedNode(CurrentNetwork, NetworkStates.CurrentNodeIdSelected);
    bool valid = false;
    const double value = ReadRealFromEdit(RightEditDemandOutFlow, valid, true, false);
    if (!node || !valid || !hasDigit(RightEditDemandOutFlow->text()))
        return;
    node->JointDischarge_m3s = convertUnit(CurrentNetwork->ConfigOptions.UnitOfFlow, unt_m3_sec, value);
    // Only the volume value is stored and compared, after conversion to m³/s. Example: with an
    // in-flow of 5 m³/s, typing 5 as the out-flow stores it, shows the message and resets it to 0.
    // Two zeros are allowed because value must be above 0.
    if (value > 0 && node->JointDischarge_m3s == node->JointSupply_m3s) {
        info(std::string(EqualDemandsText) +
             "The Out-flow demand will be set to zero.\r\rPlease re-enter the demand flows as appropriate.");
        node->JointDischarge_m3s = 0;
    }
}

void TNetworkForm::RightEditDemandInFlowChange()
{
    TNode *node = selectedNode(CurrentNetwork, NetworkStates.CurrentNodeIdSelected);
    bool valid = false;
    const double value = ReadRealFromEdit(RightEditDemandInFlow, valid, true, false);
    if (!node || !valid || !hasDigit(RightEditDemandInFlow->text()))
        return;
    node->JointSupply_m3s = convertUnit(CurrentNetwork->ConfigOptions.UnitOfFlow, unt_m3_sec, value);
    // The mirror of the out-flow rule: an in-flow equal to the out-flow is reset to 0.
    if (value > 0 && node->JointDischarge_m3s == node->JointSupply_m3s) {
        info(std::string(EqualDemandsText) +
             "The In-flow demand will be set to zero.\r\rPlease re-enter the demand flows as appropriate.");
        node->JointSupply_m3s = 0;
    }
}

void TNetworkForm::ComboBoxNodeTypeChange()
{
    // The captions and level rows are first put back to their tank form; the fill at the end
    // adjusts them to whatever type the node then has.
    LabelSurfacePressure->setText("Surface Pressure");
    LabelElevation->setText("Elevation (exit)");
    RightEditLiquidLevel->show();
    LabelLiquidLevel->show();
    LabelLiquidLevelUnits->show();
    const int id = NetworkStates.CurrentNodeIdSelected;
    TNode *node = selectedNode(CurrentNetwork, id);
    if (node) {
        TNetwork &n = *CurrentNetwork;
        // Clears the demands in all three forms and returns the flow form to volume.
        const auto clearDemands = [node] {
            node->JointDemandUseFlowType = VolumeFlow;
            node->JointSupply_m3s = node->JointDischarge_m3s = 0;
            node->JointSupply_kgs = node->JointDischarge_kgs = 0;
            node->JointSupply_SCMH = node->JointDischarge_SCMH = 0;
        };
        switch (ComboBoxNodeType->currentIndex()) {
        case 0:
            // A node with a PRV on a pipe coming in, or a BPV on a pipe leaving, cannot become a
            // tank; each refusal leaves the node unchanged.
            if (n.IsNodeAssociatedWithAnyPRV(id))
                info("Node cannot be changed to a tank. \r\rAt least one pipe coming in to the node contains a PRV, "
                     "which is not allowed.");
            else if (n.IsNodeAssociatedWithAnyBPV(id))
                info("Node cannot be changed to a tank.\r\rAt least one pipe leaving the node contains a BPV, which "
                     "is not allowed.");
            else {
                node->NodeType = Tank;
                node->NodeImageIndex = 0;
                clearDemands();
            }
            break;
        case 1:
            if (n.IsNodeAssociatedWithAnyPRV(id))
                info("The node cannot be converted to an End Pressure node.\r\rAn End Pressure node cannot be at the "
                     "end of a pipe that contains a PRV control.");
            else if (n.IsNodeAssociatedWithAnyBPV(id))
                info("The node cannot be converted to an End Pressure node.\r\rAn End Pressure node cannot be at the "
                     "start of a pipe that contains a BPV control.");
            else if (n.GetNumberOfOutFlowPipes(id) > 0 || n.GetNumberOfInFlowPipes(id) > 1)
                info("The node cannot be converted to an End Pressure node.\r\rDemand Pressure nodes must be at the "
                     "end of a single pipe.");
            else {
                // Reached only when no PRV or BPV rule applies and the node has no pipe leaving it
                // and at most one pipe coming in.
                clearDemands();
                node->NodeType = EndPressure;
                node->LiquidLevel_m = 0;
                node->NodeImageIndex = 5;
            }
            break;
        case 2:
            // Becoming a join point keeps the node's demands and level as they were.
            node->NodeType = Joint;
            node->NodeImageIndex = 0;
            break;
        default:
            break;
        }
    }
    // The refill shows the node's actual type, so after a refused change the list returns to the
    // old type.
    UpdatePanelsNode(id, false);
    UpdatePanelsPipe(NetworkStates.CurrentPipeIdSelected, false);
    RefreshScreenImageOnly(true);
    repaintNetworkImage();
}

// Opens the demands dialog for the selected node with false as the last argument; the in-flow
// button passes true. The panel is refilled after the dialog closes, and also when ItemDialogs is
// null.
void TNetworkForm::BitBtnDemandOutFlowClick()
{
    const int id = NetworkStates.CurrentNodeIdSelected;
    TNode *node = selectedNode(CurrentNetwork, id);
    if (!node)
        return;
    if (ItemDialogs)
        ItemDialogs->DemandsOpenForm(*node, id, CurrentNetwork->ConfigOptions, nodeFluid(id), ResultsMode, false);
    UpdatePanelsNode(id, false);
    RefreshScreen(true);
}

void TNetworkForm::BitBtnDemandInFlowClick()
{
    const int id = NetworkStates.CurrentNodeIdSelected;
    TNode *node = selectedNode(CurrentNetwork, id);
    if (!node)
        return;
    if (ItemDialogs)
        ItemDialogs->DemandsOpenForm(*node, id, CurrentNetwork->ConfigOptions, nodeFluid(id), ResultsMode, true);
    UpdatePanelsNode(id, false);
    RefreshScreen(true);
}

void TNetworkForm::PanelNodeHeaderClick()
{
    if (NetworkStates.CurrentNodeIdSelected <= 0)
        info("No node selected. Click on a node on the drawing to select it.");
}

// With no node selected, a press on a detail panel also refreshes the screen; a press on the
// header only shows the message.
void TNetworkForm::PanelNodeDetailSupplyClick()
{
    if (NetworkStates.CurrentNodeIdSelected <= 0) {
        info("No node selected. Click on a node on the drawing to select it.");
        RefreshScreen(true);
    }
}

void TNetworkForm::PanelNodeDetailJointClick() { PanelNodeDetailSupplyClick(); }

// Steps the selection to the previous or next node id and wraps around: Up from the first id goes
// to GetHighestNodeId, and Down from the last goes to the first. Example with ids 3, 7 and 9: Up
// from 3 gives 9, and Down from 9 gives 3. CurrentNetwork must not be null.
void TNetworkForm::UpDownNodeClick(bool Up)
{
    TNetwork &n = *CurrentNetwork;
    const int current = NetworkStates.CurrentNodeIdSelected;
    int id = Up ? n.GetPreviousNodeId(current) : n.GetNextNodeId(current);
    if (id <= 0)
        id = Up ? n.GetHighestNodeId() : n.GetNextNodeId(0);
    NetworkStates.CurrentNodeIdSelected = id;
    RefreshScreen(true);
}

} // namespace tessaran
