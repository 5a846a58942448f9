// Fluid zones: the zone box and its information panel, the fluid pop-up
// menu and the "Fluid" menu, the pipe menu's "Change Fluid Zone" items and
// the zone display the rest of the window refreshes.
#include "app/NetworkForm.h"

#include "app/Status_Bar.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Qt_Canvas.h"
#include "units/Unit_Format.h"
#include "units/Units.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <utility>

namespace tessaran {

namespace {

// Lets a handler of the window see one widget's events.
class TEventHook : public QObject {
public:
    // The hook is a child of the watched widget, so Qt deletes it along with that widget.
    TEventHook(QObject *owner, std::function<bool(QEvent *)> handler) : QObject(owner), handler_(std::move(handler)) {}

protected:
    // A true result from the handler swallows the event, and a false result lets the watched
    // widget receive it. The watched-object argument is ignored, so each hook serves the one
    // widget it was installed on.
    bool eventFilter(QObject *, QEvent *event) override { return handler_(event); }

private:
    std::function<bool(QEvent *)> handler_;
};

// The zone box's entries are drawn by the window.
class TZoneItemDelegate : public QStyledItemDelegate {
public:
    // The draw callback takes the painter, the entry's row and the entry's rectangle. The window
    // passes ComboBoxFluidZoneDrawItem, which turns row 0 into zone 1.
    TZoneItemDelegate(QObject *parent, std::function<void(QPainter &, int, const QRect &)> draw)
        : QStyledItemDelegate(parent), draw_(std::move(draw))
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The painter is saved and restored so that the pen and brush the callback sets do not
        // carry over to the next entry.
        painter->save();
        draw_(*painter, index.row(), option.rect);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Entries keep the style's width but are at least 18 pixels high.
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(0, 18));
    }

private:
    std::function<void(QPainter &, int, const QRect &)> draw_;
};

TColor fromQColor(const QColor &colour)
{
    // Red goes in the low byte, green in the next byte and blue in bits 16 to 23, and alpha is
    // dropped. For example, QColor(255, 128, 0) packs to 0x0080FF.
    return static_cast<TColor>(colour.red()) | (static_cast<TColor>(colour.green()) << 8) |
           (static_cast<TColor>(colour.blue()) << 16);
}

// A key typed into the fluid box, or one that opens a list: not a
// modifier on its own, a shortcut, Tab or Escape.
bool OpensFluidMenu(const QKeyEvent &key)
{
    // Any Ctrl, Alt or Meta combination counts as a shortcut. Shift alone is not tested here, so
    // Shift plus a letter still opens the menu.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape: return false;
    // Letters, digits, arrows, Enter and the other remaining keys all open the menu.
    default: return true;
    }
}

QString displayText(const std::string &text)
{
    // The std::string is converted to a QString and then passed through DialogDisplayText before
    // it reaches a label.
    return DialogDisplayText(QString::fromStdString(text));
}

} // namespace

// Builds the fluid pop-up menu, the "Fluid" menu-bar menu, the fluid box and its button, the zone
// box's drawing and hooks, and the pipe menu's zone items. ComboBoxFluidZone and LeftPanel1 are
// used without checks, so they must exist before this runs.
void TNetworkForm::createFluidCommands()
{
    // Each item gets an object name and a triggered connection to a member slot of the window.
    auto item = [this](QMenu *menu, const char *name, const char *text, void (TNetworkForm::*click)()) {
        QAction *action = menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, click);
        return action;
    };

    PopupMenuFluids = new QMenu(this);
    PopupMenuFluids->setObjectName("PopupMenuFluids");
    item(PopupMenuFluids, "EditCurrentFluid1", "Change Fluid", &TNetworkForm::EditCurrentFluid1Click);
    item(PopupMenuFluids, "AddFluidNewZone1", "Create New Fluid Zone", &TNetworkForm::CreateNewFluidZone1Click);
    item(PopupMenuFluids, "DeleteCurrentFluid1", "Delete Current Fluid Zone",
         &TNetworkForm::DeleteCurrentFluidZone1Click);
    item(PopupMenuFluids, "ChangeColorofthisZone1", "Change Color for this Fluid Zone",
         &TNetworkForm::ChangeColorforthisFluid1Click);
    item(PopupMenuFluids, "SelectFluidZoneArea1", "Select / Add Pipes to this Fluid Zone",
         &TNetworkForm::SelectAddPipestothisFluidZone1Click);
    item(PopupMenuFluids, "OnOffShowColorforthisFluidZone2", "On / Off  Show Colors for Fluid Zones",
         &TNetworkForm::OnOffShowColorforthisFluidZone1Click);
    item(PopupMenuFluids, "ResetFluidZonestoDefaultColors1", "Reset Fluid Zones to Default Colors",
         &TNetworkForm::ResetFluidZonestoDefaultColors1Click);
    PopupMenuFluids->addSeparator();
    // "Close" has no connection, so choosing it only closes the menu.
    PopupMenuFluids->addAction("Close")->setObjectName("CloseFluidMenu1");

    Fluid1 = new QMenu("Fluid", this);
    Fluid1->setObjectName("Fluid1");
    QAction *before = nullptr;
    // The Fluid menu goes before the first menu-bar entry whose menu is named Tools1 or Help1. If
    // neither exists, before stays null and insertMenu appends the menu at the end.
    for (QAction *action : menuBar()->actions())
        if (action->menu() && (action->menu()->objectName() == "Tools1" || action->menu()->objectName() == "Help1")) {
            before = action;
            break;
        }
    menuBar()->insertMenu(before, Fluid1);
    // This menu's first item calls ChangeFluid1Click directly. The pop-up's first item calls
    // EditCurrentFluid1Click instead, which adds the tank-level reset, the focus change and the
    // screen refresh.
    item(Fluid1, "ChangeFluid1", "Change Fluid", &TNetworkForm::ChangeFluid1Click);
    item(Fluid1, "CreateNewFluidZone1", "Create New Fluid Zone", &TNetworkForm::CreateNewFluidZone1Click);
    item(Fluid1, "DeleteCurrentFluidZone1", "Delete Current Fluid Zone", &TNetworkForm::DeleteCurrentFluidZone1Click);
    item(Fluid1, "ChangeColorforthisFluid1", "Change Color for this Fluid Zone",
         &TNetworkForm::ChangeColorforthisFluid1Click);
    item(Fluid1, "SelectAddPipestothisFluidZone1", "Select / Add Pipes to this Fluid Zone",
         &TNetworkForm::SelectAddPipestothisFluidZone1Click);
    item(Fluid1, "OnOffShowColorforthisFluidZone1", "On / Off  Show Colors for Fluid Zones",
         &TNetworkForm::OnOffShowColorforthisFluidZone1Click);
    item(Fluid1, "ResetFluidZonestoDefaultColors2", "Reset Fluid Zones to Default Colors",
         &TNetworkForm::ResetFluidZonestoDefaultColors1Click);

    // The fluid button and its box beside the zone box.
    EditFluid = new QLineEdit(LeftPanel1);
    EditFluid->setObjectName("EditFluid");
    EditFluid->setReadOnly(true);
    // The box is 150 pixels wide from x = 4. The button starts at 156, leaving a 2-pixel gap.
    EditFluid->setGeometry(4, 694, 150, 22);
    BitBtnFluid = new QPushButton("Fluid", LeftPanel1);
    BitBtnFluid->setObjectName("BitBtnFluid");
    BitBtnFluid->setToolTip("Change Fluid");
    BitBtnFluid->setGeometry(156, 694, 42, 22);
    connect(BitBtnFluid, &QPushButton::clicked, this, &TNetworkForm::BitBtnFluidClick);
    BitBtnFluid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click on the button raises customContextMenuRequested, so both mouse buttons open
    // the same pop-up.
    connect(BitBtnFluid, &QWidget::customContextMenuRequested, this, &TNetworkForm::BitBtnFluidClick);
    // A click, a key or a right click on the box opens the menu; keys are not
    // typed. Keys that are not typing pass: Ctrl pressed on its way to
    // Ctrl+Q had opened the menu, which then took the Q; Tab moves on and
    // Escape opens nothing.
    EditFluid->installEventFilter(windowEventFilter(new TEventHook(EditFluid, [this](QEvent *event) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!OpensFluidMenu(*static_cast<QKeyEvent *>(event)))
                return false;
            // Keys that open the menu are handled exactly like a press, and they are swallowed
            // too, so the read-only box never receives the text.
            [[fallthrough]];
        case QEvent::MouseButtonPress:
        case QEvent::ContextMenu:
            // The zero-delay timer opens the menu after the filter returns. This keeps the menu's
            // event loop from running inside the handling of the press that asked for it.
            QTimer::singleShot(0, this, &TNetworkForm::BitBtnFluidClick);
            return true;
        default: return false;
        }
    })));

    // Each entry in the zone list is painted by ComboBoxFluidZoneDrawItem instead of the style's
    // default text.
    ComboBoxFluidZone->setItemDelegate(new TZoneItemDelegate(
        ComboBoxFluidZone, [this](QPainter &painter, int index, const QRect &rect) {
            ComboBoxFluidZoneDrawItem(painter, index, rect);
        }));
    // The zone texts are wider than the box.
    ComboBoxFluidZone->view()->setMinimumWidth(360);
    // activated fires only when the user picks an entry, not when UpdateFluidDisplay sets the
    // index from code.
    connect(ComboBoxFluidZone, &QComboBox::activated, this, &TNetworkForm::ComboBoxFluidZoneClick);
    ComboBoxFluidZone->installEventFilter(windowEventFilter(new TEventHook(ComboBoxFluidZone, [this](QEvent *event) {
        switch (event->type()) {
        // Enter and Leave return false, so the box still gets its own hover handling while the
        // zone panel shows and hides.
        case QEvent::Enter: ComboBoxFluidZoneMouseEnter(); return false;
        case QEvent::Leave: ComboBoxFluidZoneMouseLeave(); return false;
        // Keys are swallowed, so the keyboard cannot change the current zone; only a mouse pick
        // can.
        case QEvent::KeyPress: return true;
        case QEvent::ContextMenu:
            // Unlike in the fluid box, the pop-up is opened at once here rather than through a
            // timer.
            event->accept();
            BitBtnFluidClick();
            return true;
        default: return false;
        }
    })));

    // The pipe menu's zone items.
    ChangeFluidZone1 = PopupMenu1 ? PopupMenu1->findChild<QMenu *>("ChangeFluidZone1") : nullptr;
    // If PopupMenu1 is null or has no submenu with this name, no zone items are built and
    // aboutToShow is never connected.
    if (ChangeFluidZone1) {
        // FluidZoneItems is indexed by zone number, so slot 0 is unused and the array needs
        // MaxFluidZones + 1 entries. Each lambda captures its zone by value.
        for (int zone = 1; zone <= TNetwork::MaxFluidZones; ++zone) {
            QAction *action = ChangeFluidZone1->addAction("Fluid Zone " + QString::number(zone));
            action->setObjectName("FluidZone" + QString::number(zone));
            connect(action, &QAction::triggered, this, [this, zone] { FluidZoneClick(zone); });
            FluidZoneItems[static_cast<std::size_t>(zone)] = action;
        }
        // The texts and visibility are refreshed each time the submenu is about to open, so they
        // follow unit and zone changes.
        connect(ChangeFluidZone1, &QMenu::aboutToShow, this, &TNetworkForm::ChangeFluidZone1Click);
    }
}

// --- the zone box ---------------------------------------------------------------------

std::string TNetworkForm::FluidZoneText(int Zone) const
{
    // FluidZones is indexed from 1, matching zone numbers.
    const TNetwork &n = *CurrentNetwork;
    if (Zone < 1 || Zone > TNetwork::MaxFluidZones)
        return "";
    const TConfigOptions &o = n.ConfigOptions;
    const TFluid &fluid = n.FluidZones[static_cast<std::size_t>(Zone)].Fluid;
    // The zone's pressure is stored as bar gauge and is converted into the surface-pressure unit
    // using the network's atmosphere and the fluid density.
    const double pressure = convertPressure(unt_Bar_G, o.UnitOfSurfacePressure, fluid.pressure_bar_g,
                                            o.Atmosphere_bar_a, fluid.density_kgs_m3);
    // The text has the form "Zone N: name [density unit at pressure+unit, temperature+unit]". The
    // pressure is shown with one decimal, and only the density has a space before its unit.
    return "Zone " + std::to_string(Zone) + ": " + fluid.name + " [" +
           convertAndFormat(unt_kg_m3, o.UnitOfDensity, fluid.density_kgs_m3) + " " + unitName(o.UnitOfDensity) +
           " at " + formatFixed(1, pressure) + unitName(o.UnitOfSurfacePressure) + ", " +
           convertUnitToString(unt_degrees_K, o.UnitOfTemperature, 0, fluid.degrees_K) +
           unitName(o.UnitOfTemperature) + "]";
}

void TNetworkForm::UpdateFluidDisplay(bool UseCurrentPipeIdSelected)
{
    // Chooses the current zone, rebuilds the zone list to match the zone count, and colours the
    // box with the current zone's colour.
    TNetwork &n = *CurrentNetwork;
    const int pipeId = NetworkStates.CurrentPipeIdSelected;
    // With the flag set and a pipe highlighted, the current zone follows that pipe's zone, but
    // only if the pipe's zone is within 1..FluidZonesCount.
    if (UseCurrentPipeIdSelected && pipeId > 0) {
        const int zone = n.GetPipe(pipeId).FluidZoneIndex;
        if (zone >= 1 && zone <= n.FluidZonesCount)
            n.CurrentFluidZone = zone;
    }
    // A current zone outside the valid range, for example after a zone was deleted or withdrawn,
    // falls back to zone 1. For example, with 3 zones and a current zone of 4, zone 1 becomes
    // current.
    if (n.CurrentFluidZone < 1 || n.CurrentFluidZone > n.FluidZonesCount)
        n.CurrentFluidZone = 1;
    const TFluidZone &current = n.FluidZones[static_cast<std::size_t>(n.CurrentFluidZone)];
    {
        // The blocker keeps clear, addItem and setCurrentIndex from emitting the box's signals
        // while the list is rebuilt.
        const QSignalBlocker blocker(ComboBoxFluidZone);
        ComboBoxFluidZone->clear();
        for (int zone = 1; zone <= n.FluidZonesCount; ++zone)
            ComboBoxFluidZone->addItem("Fluid Zone " + QString::number(zone));
        // Entry positions are zone numbers minus one.
        ComboBoxFluidZone->setCurrentIndex(n.CurrentFluidZone - 1);
    }
    QPalette palette = ComboBoxFluidZone->palette();
    // Both Button and Base take the zone colour, so the closed box shows that colour whichever
    // role the style paints.
    palette.setColor(QPalette::Button, ToQColor(current.Color));
    palette.setColor(QPalette::Base, ToQColor(current.Color));
    ComboBoxFluidZone->setPalette(palette);
    ComboBoxFluidZone->repaint();
    // EditFluid is checked because it is only created in createFluidCommands.
    if (EditFluid)
        EditFluid->setText(QString::fromStdString(current.Fluid.name));
}

void TNetworkForm::ComboBoxFluidZoneDrawItem(QPainter &Painter, int Index, const QRect &Rect)
{
    // The bounds check uses MaxFluidZones, not the zone count, so any row up to that maximum can
    // draw.
    const int zone = Index + 1;
    if (zone < 1 || zone > TNetwork::MaxFluidZones)
        return;
    const QColor colour = ToQColor(CurrentNetwork->FluidZones[static_cast<std::size_t>(zone)].Color);
    Painter.setPen(QPen(colour, 1));
    Painter.setBrush(colour);
    // The rectangle is shrunk by one pixel on the right and bottom so its outline stays inside the
    // entry.
    Painter.drawRect(Rect.adjusted(0, 0, -1, -1));
    Painter.setPen(Qt::black);
    Painter.setBrush(Qt::NoBrush);
    // The black text is drawn one pixel below the entry's top, over the colour fill.
    Painter.drawText(Rect.adjusted(0, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                     QString::fromStdString(FluidZoneText(zone)));
}

void TNetworkForm::ComboBoxFluidZoneClick(int Index)
{
    TNetwork &n = *CurrentNetwork;
    TNetworkStates &s = NetworkStates;
    // The chosen entry's row plus one becomes the current zone. The first display update passes
    // false so a highlighted pipe does not pull the zone straight back.
    n.CurrentFluidZone = Index + 1;
    UpdateFluidDisplay(false);
    if (ResultsMode) {
        // In results mode the highlight is dropped, so the final update with true keeps the chosen
        // zone.
        s.CurrentPipeIdSelected = 0;
    } else if (s.CurrentPipeIdSelected > 0) {
        // "Yes" moves the pipe into the chosen zone. "No" clears the pipe and its clicks so the
        // chosen zone stays current in the final update.
        if (ask("Do you wish to change the current highlighted pipe to use this fluid zone?\r"))
            n.GetPipe(s.CurrentPipeIdSelected).FluidZoneIndex = n.CurrentFluidZone;
        else
            s.CurrentPipeIdSelected = s.PipeIdClick1 = s.PipeIdClick2 = 0;
    }
    UpdateFluidDisplay(true);
    RefreshScreen(true);
}

void TNetworkForm::ComboBoxFluidZoneMouseEnter()
{
    // An empty list gives index -1, which is zone 0 here, and nothing is shown.
    const int zone = ComboBoxFluidZone->currentIndex() + 1;
    if (zone < 1 || zone > CurrentNetwork->FluidZonesCount)
        return;
    // The shared info panel is placed at its parent's top-left and filled with the zone colour.
    PanelResultInfo->move(0, 0);
    QPalette palette = PanelResultInfo->palette();
    palette.setColor(QPalette::Window, ToQColor(CurrentNetwork->FluidZones[static_cast<std::size_t>(zone)].Color));
    PanelResultInfo->setPalette(palette);
    PanelResultInfo->setAutoFillBackground(true);
    LabelInfoTitle->setText("  Fluid Data");
    LabelInfo1->setText(displayText(CurrentNetwork->PopulateStringFluidInfo(zone, ResultsMode)));
    LabelInfo1->adjustSize();
    // The width grows to fit the label plus 4 pixels but never shrinks. The height is the label's
    // height plus 20.
    PanelResultInfo->resize(std::max(PanelResultInfo->width(), LabelInfo1->x() + LabelInfo1->width() + 4),
                            LabelInfo1->height() + 20);
    PanelResultInfo->show();
    PanelResultInfo->raise();
}

void TNetworkForm::ComboBoxFluidZoneMouseLeave()
{
    PanelResultInfo->hide();
    QPalette palette = PanelResultInfo->palette();
    // The panel goes back to white because updateHoverPanel reuses it for node and pipe
    // information.
    palette.setColor(QPalette::Window, Qt::white);
    PanelResultInfo->setPalette(palette);
}

// --- the fluid menu --------------------------------------------------------------------

void TNetworkForm::BitBtnFluidClick()
{
    // The network is marked as changed as soon as the menu opens, even if nothing is chosen from
    // it.
    NetworkStates.SystemUpdatedSinceLoad = true;
    // Beside its button, wherever the layout puts the button.
    ExecPopupMenu(*PopupMenuFluids, BitBtnFluid->mapToGlobal(QPoint(BitBtnFluid->width() + 2, 0)));
}

void TNetworkForm::ChangeFluid1Click()
{
    TNetwork &n = *CurrentNetwork;
    // FluidChanged is reset first because CreateNewFluidZone1Click reads it afterwards. In results
    // mode, or without ItemDialogs, it stays false and is treated as a cancel.
    FluidChanged = false;
    if (ResultsMode) {
        info("Fluid Data cannot be changed in results mode.");
        return;
    }
    // The fluid dialog works in metric only when the diameter unit is metres or millimetres.
    const bool metric = n.ConfigOptions.UnitOfDiameter == unt_m || n.ConfigOptions.UnitOfDiameter == unt_mm;
    // The dialog edits the current zone's fluid in place through this reference.
    TFluid &fluid = n.FluidZones[static_cast<std::size_t>(n.CurrentFluidZone)].Fluid;
    if (ItemDialogs)
        FluidChanged = ItemDialogs->OpenFluidDataManager(fluid, metric, ResultsMode);
    if (FluidChanged) {
        // After a change, the demand-flow master units are re-chosen for gas or liquid, and the
        // equivalent mass flows of components, flow controls and pumps at a set flow rate are
        // recomputed.
        n.SetAllDemandFlowsMasterUnitToUseGasFlowUnitIfCurrentlyGasAndUseVolumetricFlowUnit();
        n.SetAllDemandFlowsMasterUnitToUseMassFlowUnitIfCurrentlyLiquidAndUseGasFlowUnit();
        n.SetAllComponentEquivalentMassFlowRates();
        n.SetAllFlowControlEquivalentMassFlowRates();
        n.SetAllPumpAtSetFlowRateEquivalentMassFlowRates();
    } else if (CreatingFluidZone && n.CurrentFluidZone > 1) {
        // The zone being created is the last one: withdraw it.
        n.CurrentFluidZone = 1;
        // The zone's slot keeps its data, but it lies beyond the count. For example, a count of 4
        // with zone 4 being created returns to a count of 3 with zone 1 current.
        --n.FluidZonesCount;
        RefillFluidZoneList();
        UpdateFluidDisplay(true);
    }
    UpdateFluidDisplay(false);
}

void TNetworkForm::EditCurrentFluid1Click()
{
    // Cleared so that cancelling the dialog here never withdraws an existing zone.
    CreatingFluidZone = false;
    ChangeFluid1Click();
    UpdateFluidDisplay(true);
    // Tanks whose fluid is now a gas get their liquid level set to zero.
    CurrentNetwork->SetAllTankLiquidLevelsEqualZeroWhereFluidIsGas();
    EditFluid->setFocus();
    RefreshScreen(true);
}

void TNetworkForm::CreateNewFluidZone1Click()
{
    TNetwork &n = *CurrentNetwork;
    TNetworkStates &s = NetworkStates;
    if (ResultsMode) {
        info("New Fluid Zones cannot be created in results mode.");
        return;
    }
    // The limit is checked before the question, so a full network never reaches the dialog.
    if (n.FluidZonesCount >= TNetwork::MaxFluidZones) {
        info("A maximum of " + std::to_string(TNetwork::MaxFluidZones) + " Fluid Zones are allowed." + "\r\r" + " ");
        return;
    }
    if (!ask("Do you wish to create a new Fluid Zone within your pipe system?\r\rYou will need to select a fluid for "
             "the new fluid zone.\r\rYou will then need to select any pipes that are to be associated with the fluid "
             "in this zone.\r\rChoose Yes to proceed and Open up the Fluid Manager to select the fluid for the new "
             "fluid zone.\r"))
        return;
    ++n.FluidZonesCount;
    // The new slot may hold data from an earlier deleted or withdrawn zone, so its fluid is reset
    // to water first.
    n.FluidZones[static_cast<std::size_t>(n.FluidZonesCount)].Fluid.SetToWater();
    n.CurrentFluidZone = n.FluidZonesCount;
    RefillFluidZoneList();
    UpdateFluidDisplay(false);

    // The flag is set only around the dialog, so a cancel inside ChangeFluid1Click withdraws this
    // zone. For example, a count of 2 becomes 3 with zone 3 current; a cancel brings it back to 2
    // with zone 1 current.
    CreatingFluidZone = true;
    ChangeFluid1Click();
    CreatingFluidZone = false;

    UpdateFluidDisplay(false);
    // The pipe question is asked only when the dialog changed the fluid, that is, when the new
    // zone was kept.
    if (s.CurrentPipeIdSelected > 0 && FluidChanged) {
        if (ask("Do you wish to change the current highlighted pipe to use the new fluid zone?\r"))
            n.GetPipe(s.CurrentPipeIdSelected).FluidZoneIndex = n.CurrentFluidZone;
        else
            s.CurrentPipeIdSelected = s.PipeIdClick1 = s.PipeIdClick2 = 0;
    }
    UpdateFluidDisplay(true);
    RefreshScreen(true);
}

void TNetworkForm::DeleteCurrentFluidZone1Click()
{
    TNetwork &n = *CurrentNetwork;
    if (ResultsMode) {
        info("Fluid Zones cannot be deleted in results mode.");
        return;
    }
    const int zone = n.CurrentFluidZone;
    if (zone <= 1) {
        info("Fluid Zone 1 cannot be deleted since it is always the default zone.\r\r ");
    } else if (ask("Please confirm that you wish to delete Fluid Zone " + std::to_string(zone) + "\r\r" +
                   "All pipes in the deleted fluid zone will be updated to be use the fluid from Fluid Zone 1." +
                   "\r\r" + "All remaining Fluid Zones will be renumbered starting from Fluid Zone 1" + "\r\r" +
                   "Choose Yes to proceed or No to cancel." + "\r")) {
        // Pipes are moved to zone 1 before the zone is deleted, so the renumbering that
        // DeleteFluidZone performs cannot leave a pipe pointing at the removed zone.
        n.UpdateFluidZoneInPipes(zone, 1);
        n.DeleteFluidZone(zone);
        RefillFluidZoneList();
        UpdateFluidDisplay(true);
    }
    // The screen is refreshed even when the deletion is refused or cancelled.
    RefreshScreen(true);
}

void TNetworkForm::ChangeColorforthisFluid1Click()
{
    TNetwork &n = *CurrentNetwork;
    // Zone 1 is refused here; this command is not blocked in results mode.
    if (n.CurrentFluidZone <= 1) {
        info("The color of Fluid Zone 1 cannot be changed.\r\rFluid Zone 1 is the default zone and pipes in this "
             "zone are not background highlighted.\r\r ");
    } else {
        TFluidZone &zone = n.FluidZones[static_cast<std::size_t>(n.CurrentFluidZone)];
        // An empty optional, which is a cancelled choice, leaves the colour unchanged. The chosen
        // colour is stored in the packed form that fromQColor produces.
        if (const std::optional<QColor> chosen = Dialogs().ChooseColour(ToQColor(zone.Color), this))
            zone.Color = fromQColor(*chosen);
    }
    UpdateFluidDisplay(true);
    RefreshScreen(true);
}

void TNetworkForm::SelectAddPipestothisFluidZone1Click()
{
    TNetworkStates &s = NetworkStates;
    if (ResultsMode) {
        info("Pipe Fluid Zones cannot be changed in results mode.");
        return;
    }
    // A single zone leaves nothing to assign, so selection mode is never entered.
    if (CurrentNetwork->FluidZonesCount <= 1) {
        info("Only the default Fluid Zones exists.\r\rAll pipes are already associated with default fluid zone.\r");
        return;
    }
    // Entering selection mode redraws the panels, which would make the
    // highlighted pipe's zone current: the zone the command is for stays.
    const int zone = CurrentNetwork->CurrentFluidZone;
    SetSelectionMode();
    CurrentNetwork->CurrentFluidZone = zone;
    // The placing tools wait while the rectangle is drawn; the arrow tool,
    // which the rectangle's release chooses, gives them back.
    for (QToolButton *button :
         {ToolButtonHand1, ToolButtonTank1, ToolButtonPipeAdd1, ToolButtonJoint1, ToolButtonPumpAdd1,
          ToolButtonFittingsAdd, ToolButtonComponentPressureLossAdd, ToolButtonFlowControlAdd, ToolButtonDragNode,
          ToolButtonSelection, ToolButtonSelection2, ToolButtonDemandPressure, ToolButtonDemandFlow, ToolButtonText,
          ToolButtonClosePipe}) {
        // These buttons are dereferenced without checks, so each one must exist.
        button->setChecked(false);
        button->setEnabled(false);
    }
    for (QAction *command : {Cut1, Copy1, Paste1, SelectionMirror1, SelectionInvert1, Delete1})
        command->setEnabled(false);
    // The last two buttons are looked up by name and skipped if they are absent.
    for (QToolButton *button : {ToolButtonAdjustPipes, ToolButtonAdjustNodes,
                                findChild<QToolButton *>("ToolButtonZoomSelection"),
                                findChild<QToolButton *>("ToolButtonDelete")})
        if (button)
            button->setEnabled(false);
    ToolButtonCursorArrow->setChecked(false);
    // The arrow button is left unchecked but enabled.
    ToolButtonCursorArrow->setEnabled(true);
    showToolCursorImage(1);
    NetworkImage->setCursor(Cursors[15]);
    StatusBar1->SetPanelText(2, " Define New Fluid Zone: Left click and hold down while dragging to draw a rectangle "
                                "defining the new fluid zone.");
    flashStatusBarHint();
    // The tool is stored both on the window and in the network states, and mouse presses, moves
    // and releases dispatch on it.
    DrawingObject = DrawingFluidZone;
    s.DrawingObject = DrawingFluidZone;
    s.RubberBand = false;
    s.SelectionStatus = 0;
    s.SelectionPasted = false;
    // The selection rectangle and cursor state are reset so the rectangle starts from nothing. The
    // highlighted pipe is cleared so the zone display keeps the command's zone.
    s.SelectionStartX = s.SelectionStartY = s.SelectionEndX = s.SelectionEndY = 0;
    s.CursorX = s.CursorY = 0;
    s.CurrentPipeIdSelected = s.PipeIdClick1 = s.PipeIdClick2 = 0;
    UpdateFluidDisplay(false);
    RefreshScreenImageOnly(true);
    // The pointer is moved to fixed global screen coordinates.
    QCursor::setPos(250, 150);
}

void TNetworkForm::OnOffShowColorforthisFluidZone1Click()
{
    // Every slot up to the maximum is flipped on its own, so zones whose flags differ stay
    // different.
    for (int zone = 1; zone <= TNetwork::MaxFluidZones; ++zone) {
        bool &show = CurrentNetwork->FluidZones[static_cast<std::size_t>(zone)].ShowColor;
        show = !show;
    }
    RefreshScreen(true);
}

void TNetworkForm::ResetFluidZonestoDefaultColors1Click()
{
    // Every slot from 1 to MaxFluidZones takes its default colour by zone number, so the defaults
    // table needs MaxFluidZones + 1 entries.
    for (int zone = 1; zone <= TNetwork::MaxFluidZones; ++zone)
        CurrentNetwork->FluidZones[static_cast<std::size_t>(zone)].Color =
            TNetwork::FluidZoneDefaultColors[static_cast<std::size_t>(zone)];
    RefreshScreen(true);
}

// --- the pipe menu's zones -------------------------------------------------------------

void TNetworkForm::ChangeFluidZone1Click()
{
    for (int zone = 1; zone <= TNetwork::MaxFluidZones; ++zone) {
        QAction *action = FluidZoneItems[static_cast<std::size_t>(zone)];
        action->setText(QString::fromStdString(FluidZoneText(zone)));
        // Items beyond the zone count are hidden, and the zone == 1 test keeps zone 1 visible even
        // when the count is zero.
        action->setVisible(zone == 1 || zone <= CurrentNetwork->FluidZonesCount);
    }
}

void TNetworkForm::FluidZoneClick(int Zone)
{
    const int pipeId = NetworkStates.CurrentPipeIdSelected;
    // Zone numbers beyond the current count are ignored, as is a click with no pipe highlighted.
    // The screen is refreshed either way.
    if (pipeId > 0 && Zone >= 1 && Zone <= CurrentNetwork->FluidZonesCount)
        CurrentNetwork->GetPipe(pipeId).FluidZoneIndex = Zone;
    RefreshScreen(true);
}

} // namespace tessaran
