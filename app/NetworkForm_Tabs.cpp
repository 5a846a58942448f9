// The four network tabs: each keeps its view and editing state while
// another tab is current.
#include "app/NetworkForm.h"

#include "app/Status_Bar.h"
#include "app/Viewport_Geometry.h"
#include "network/User_Interface_Seam.h"

#include <QComboBox>
#include <QFileInfo>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

namespace tessaran {

namespace {
// Tab numbers count from 1, so the array holds MaxTabs + 1 records and tab MaxTabs sits at its own
// number. at() throws std::out_of_range for a number past the end. A negative number becomes a
// huge size_t and throws too.
TNetworkTab &recordOf(std::array<TNetworkTab, TNetworkForm::MaxTabs + 1> &tabs, int index)
{
    return tabs.at(static_cast<std::size_t>(index));
}
} // namespace

// The count of tabs comes from the bar, not from the records.
int TNetworkForm::TabCount() const { return TabControl1->count(); }

// Copies the form's live view and editing state into the record of tab TabIndex. NetworkIndex is
// not written: a record keeps the same network, and LoadNetworkTab finds CurrentNetwork from it.
void TNetworkForm::SaveNetworkTab(int TabIndex)
{
    TNetworkTab &tab = recordOf(NetworkTabs, TabIndex);
    tab.CurrentFilename = CurrentFilename;
    tab.NetworkStates = NetworkStates;
    // The combo's index is read into the form's field as well, so the form and the record agree.
    SavedScaleItemIndex = ScaleComboBox1->currentIndex();
    tab.SavedScaleItemIndex = SavedScaleItemIndex;
    tab.MetaFileOffsetX = MetaFileOffsetX;
    tab.MetaFileOffsetY = MetaFileOffsetY;
    tab.MetaFileScale = MetaFileScale;
    tab.lastFreeTextColor = lastFreeTextColor;
    tab.lastFreeTextSize = lastFreeTextSize;
    tab.lastFreeTextStyle = lastFreeTextStyle;
    tab.lastFreeTextAngle = lastFreeTextAngle;
    tab.DragStatus = DragStatus;
    tab.DragNodeId = DragNodeId;
    tab.DrawingObject = DrawingObject;
    tab.ResultsMode = ResultsMode;
    // Uses the results window's live visibility when it exists, and otherwise the flag remembered
    // for the tab now shown.
    tab.FormResultsShow = FormResults ? FormResults->isVisible() : FormResultsVisible;
    // isVisibleTo(this) judges only against the form, so a hidden or minimised window still
    // records the panel as shown.
    tab.PanelInvalidSolutionShow = PanelInvalidSolution->isVisibleTo(this);
    tab.MemoLogTextString = MemoLogText;
    tab.LabelResultsMessage = LabelResultsMessageText;
    tab.LabelResultsMessage2 = LabelResultsMessage2Text;
    tab.ResultsSheetTabIndex = ResultsSheetTabIndex;
    tab.ResultsSheetColWidths = ResultsSheetColWidths;
}

// The counterpart of SaveNetworkTab. It must be given a tab whose record names a valid network,
// because Networks.at throws otherwise.
void TNetworkForm::LoadNetworkTab(int TabIndex)
{
    const TNetworkTab &tab = recordOf(NetworkTabs, TabIndex);
    CurrentFilename = tab.CurrentFilename;
    CurrentNetwork = Networks.at(static_cast<std::size_t>(tab.NetworkIndex)).get();
    // The one log of all tabs holds the edits of the network shown until
    // now: its ids name other items here. Whatever shows a tab (a switch, a
    // new tab, a deleted one) empties it.
    ClearActionLog();
    NetworkStates = tab.NetworkStates;
    SavedScaleItemIndex = tab.SavedScaleItemIndex;
    MetaFileOffsetX = tab.MetaFileOffsetX;
    MetaFileOffsetY = tab.MetaFileOffsetY;
    MetaFileScale = tab.MetaFileScale;
    lastFreeTextColor = tab.lastFreeTextColor;
    lastFreeTextSize = tab.lastFreeTextSize;
    lastFreeTextStyle = tab.lastFreeTextStyle;
    lastFreeTextAngle = tab.lastFreeTextAngle;
    DragStatus = tab.DragStatus;
    DragNodeId = tab.DragNodeId;
    DrawingObject = tab.DrawingObject;
    ResultsMode = tab.ResultsMode;

    MemoLogText = tab.MemoLogTextString;
    LabelResultsMessageText = tab.LabelResultsMessage;
    LabelResultsMessage2Text = tab.LabelResultsMessage2;
    ResultsSheetTabIndex = tab.ResultsSheetTabIndex;

    // Only the name part goes in the title, e.g. "/data/pump.trz" gives "pump.trz".
    const QString fileName = QFileInfo(QString::fromStdString(CurrentFilename)).fileName();
    setWindowTitle(QString::fromStdString(WindowTitle) + " - " + fileName);
    StatusBar1->SetPanelText(2, " ");
    // Needs CurrentNetwork, which is set above, because the list length is that network's zone
    // count.
    RefillFluidZoneList();
    if (ResultsMode)
        SetResultsMode();
    else
        SetDesignMode();
    // Set after the mode switch, so the tab's saved value is the last one written here.
    PanelInvalidSolution->setVisible(tab.PanelInvalidSolutionShow);
    FormResultsVisible = tab.FormResultsShow;
    ResultsSheetColWidths = tab.ResultsSheetColWidths;
    ResultsSheetFollowTab();
    ScaleComboBox1->setCurrentIndex(SavedScaleItemIndex);
    // Assigned again after ResultsSheetFollowTab and the combo change, so anything those calls
    // wrote to the field is replaced by the tab's widths.
    ResultsSheetColWidths = tab.ResultsSheetColWidths;
    PanelTankTypes->hide();
}

// Empties the tab's network in place and resets its record. The network object stays in Networks
// under the same NetworkIndex, ready to be used again.
void TNetworkForm::ClearNetworkTab(int TabIndex)
{
    TNetworkTab &tab = recordOf(NetworkTabs, TabIndex);
    Networks.at(static_cast<std::size_t>(tab.NetworkIndex))->Clear();
    // What the log recorded was drawn on the network just emptied.
    ClearActionLog();
    RememberSavedImage(Networks.at(static_cast<std::size_t>(tab.NetworkIndex)).get());
    ClearNetworkStates(tab.NetworkStates);
    tab.NetworkStates.SystemUpdatedSinceLoad = false;
    // A default record, so every field not copied below returns to its default. The only fields
    // kept are the network index, the cleared states and the form's current column widths.
    TNetworkTab cleared;
    cleared.NetworkIndex = tab.NetworkIndex;
    cleared.NetworkStates = tab.NetworkStates;
    cleared.ResultsSheetColWidths = ResultsSheetColWidths;
    tab = cleared;
}

void TNetworkForm::SetTabCaption(int TabIndex, const QString &FileName)
{
    QString caption = FileName;
    // Doubling '&' stops the tab bar from reading it as a mnemonic: "A&B" becomes "A&&B" and shows
    // as "A&B". The tooltip keeps the raw name.
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    TabControl1->setTabText(TabIndex - 1, caption);
    TabControl1->setTabToolTip(TabIndex - 1, FileName);
}

void TNetworkForm::CopyNetworkTab(int FromTabIndex, int ToTabIndex)
{
    TabControl1->setTabText(ToTabIndex - 1, TabControl1->tabText(FromTabIndex - 1));
    TabControl1->setTabToolTip(ToTabIndex - 1, TabControl1->tabToolTip(FromTabIndex - 1));
    // The whole record is copied, NetworkIndex included, so both tabs then name one network. The
    // delete handler gives the freed network back to the last record.
    recordOf(NetworkTabs, ToTabIndex) = recordOf(NetworkTabs, FromTabIndex);
}

void TNetworkForm::NewTabSetPosition(int TheCurrentTabIndex)
{
    // The new-tab button follows the last tab in the row's layout; the
    // delete button is the current tab's own button, at its right end.
    SpeedButtonNewTab->setVisible(TabCount() < MaxTabs);
    // Detached first, so the single button is never on two tabs.
    detachDeleteTabButton();
    TabControl1->setTabButton(TheCurrentTabIndex - 1, QTabBar::RightSide, SpeedButtonDeleteTab);
}

int TNetworkForm::deleteTabButtonRoom() const
{
    // What the button takes of a tab's caption room, with the style's gap
    // between caption and button.
    QStyleOptionTab tab;
    tab.initFrom(TabControl1);
    tab.shape = TabControl1->shape();
    tab.rect = QRect(0, 0, TabWidth, TabControl1->fontMetrics().height() * 2);
    tab.text = QStringLiteral("x");
    const int bare = TabControl1->style()->subElementRect(QStyle::SE_TabBarTabText, &tab, TabControl1).width();
    tab.rightButtonSize = SpeedButtonDeleteTab->sizeHint();
    const int beside = TabControl1->style()->subElementRect(QStyle::SE_TabBarTabText, &tab, TabControl1).width();
    // Compares the caption width without the button and with it, e.g. 100 and 78 give 22. max
    // keeps the result at 0 or more.
    return std::max(0, bare - beside);
}

void TNetworkForm::detachDeleteTabButton()
{
    // A tab bar deletes the buttons of a tab it removes: the one delete
    // button leaves its tab first.
    for (int i = 0; i < TabControl1->count(); ++i)
        if (TabControl1->tabButton(i, QTabBar::RightSide) == SpeedButtonDeleteTab)
            TabControl1->setTabButton(i, QTabBar::RightSide, nullptr);
}

void TNetworkForm::SwitchToTab(int t)
{
    // No switch while a calculation runs; the bar is still forced back to the current tab below.
    if (CalculationRunning)
        return;
    if (t != CurrentTabIndex) {
        // Saved before CurrentTabIndex changes, so the live state goes to the tab being left.
        SaveNetworkTab(CurrentTabIndex);
        CurrentTabIndex = t;
        NewTabSetPosition(t);
        LoadNetworkTab(t);
        ClickCalculateTextOnOff();
    }
    {
        // Blocking stops setCurrentIndex from emitting currentChanged back into this handler.
        const QSignalBlocker blocker(TabControl1);
        TabControl1->setCurrentIndex(CurrentTabIndex - 1);
    }
    // These refreshes run even when t is already current.
    UpdateFluidDisplay(true);
    UpdateDrawingMenuFromNetwork();
    StatusBarShowCalculationEngine();
    ClickCalculateTextOnOff();
    RefreshScreen(true);
}

void TNetworkForm::TabControl1MouseDown(const QPoint &position)
{
    const int hit = TabControl1->tabAt(position);
    // tabAt gives -1 on empty bar space, which keeps the current tab. Bar position 0 is tab 1.
    SwitchToTab(hit < 0 ? CurrentTabIndex : hit + 1);
}

void TNetworkForm::SpeedButtonNewTabClick() { NewTab1Click(); }

void TNetworkForm::SpeedButtonDeleteTabClick()
{
    if (CalculationRunning)
        return;
    const int n = TabCount();
    // The last tab is never removed; instead the user is offered a fresh grid in it.
    if (n == 1) {
        if (Messages.AskYesNo(TMessageKind::Confirmation, "Cannot delete tab. Must always be at least one tab.\r\r"
                                                          "Would you like to start with a new grid?")) {
            SetDesignMode();
            FileNewClick();
        }
        return;
    }
    // A tab's network is thrown away with it: unsaved work is asked about.
    if (TabHasUnsavedChanges(CurrentTabIndex) &&
        !Messages.AskYesNo(TMessageKind::Confirmation,
                           "Any changes to the system on this tab that have not been saved will be lost.\r\r"
                           "Do you wish to continue to delete the tab?"))
        return;
    // Its work is given up: its backups no longer wait.
    ReleaseBackupsOf(CurrentNetwork);
    const QSignalBlocker blocker(TabControl1);
    detachDeleteTabButton();
    // The last tab is deleted: its record is cleared and the current number moves to the tab
    // before it.
    if (CurrentTabIndex == n) {
        ClearNetworkTab(n);
        TabControl1->removeTab(n - 1);
        --CurrentTabIndex;
    } else {
        const int keptNetworkIndex = recordOf(NetworkTabs, CurrentTabIndex).NetworkIndex;
        // Shifts the later records down one, e.g. with n = 4 and current 2: 3 goes to 2, then 4
        // goes to 3. Captions move with them, so removing bar position n-1 drops the right tab.
        for (int k = CurrentTabIndex; k < n; ++k)
            CopyNetworkTab(k + 1, k);
        // Record n would otherwise repeat tab n-1's network. It takes the deleted tab's network,
        // which is then emptied for reuse.
        recordOf(NetworkTabs, n).NetworkIndex = keptNetworkIndex;
        ClearNetworkTab(n);
        TabControl1->removeTab(n - 1);
    }
    NewTabSetPosition(CurrentTabIndex);
    TabControl1->setCurrentIndex(CurrentTabIndex - 1);
    if (TabControl1->isEnabled())
        TabControl1->setFocus();
    // Loaded without a save, so the deleted tab's live state is dropped. CurrentTabIndex now names
    // the tab that followed it.
    LoadNetworkTab(CurrentTabIndex);
    UpdateFluidDisplay(true);
    UpdateDrawingMenuFromNetwork();
    RefreshScreen(true);
}

void TNetworkForm::RefillFluidZoneList()
{
    // Clearing and refilling emit no index signals while blocked.
    const QSignalBlocker blocker(ComboBoxFluidZone);
    ComboBoxFluidZone->clear();
    // Zones are numbered from 1: a count of 3 lists "Fluid Zone 1" to "Fluid Zone 3", and a count
    // of 0 leaves the list empty.
    for (int zone = 1; zone <= CurrentNetwork->FluidZonesCount; ++zone)
        ComboBoxFluidZone->addItem("Fluid Zone " + QString::number(zone));
}

} // namespace tessaran
