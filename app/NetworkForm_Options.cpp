// The main window's commands around the network's options: opening the
// options dialog on a page and refreshing afterwards, the Imperial and
// Metric units commands, the pipe panel's diameter and material buttons,
// the current pipe as default pipe, the edit grid and two forwarding buttons.
#include "app/NetworkForm.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

#include "app/Config_Form.h"
#include "app/Program_Folder.h"
#include "app/Results_Form.h"
#include "dialogs/Pipe_Diameter_Data_Form.h"
#include "model/Pipe_Class.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"
#include "platform/qt/Dialog_Service.h"
#include "units/Unit_Format.h"

#include <array>

namespace tessaran {

namespace {

// The display unit of every quantity, to tell whether the options form
// changed any.
auto displayUnits(const TConfigOptions &o)
{
    // Each unit enum is cast to int so that all the fields fit in one std::array, which compares
    // element by element. A change in any one listed field, say UnitOfFlow alone, makes the arrays
    // from before and after the form unequal. A unit field not listed here can change without the
    // results sheet's units being shown again.
    return std::array{static_cast<int>(o.PressureReference), static_cast<int>(o.UnitOfAtmosphere),
                      static_cast<int>(o.UnitOfLength), static_cast<int>(o.UnitOfDiameter),
                      static_cast<int>(o.UnitOfRoughness), static_cast<int>(o.UnitOfFlow),
                      static_cast<int>(o.UnitOfMassFlow), static_cast<int>(o.UnitOfGasFlow),
                      static_cast<int>(o.GasFlowTemperaturePressureModel), static_cast<int>(o.UnitOfVelocity),
                      static_cast<int>(o.UnitOfPressureLoss), static_cast<int>(o.UnitOfWeight),
                      static_cast<int>(o.UnitOfArea), static_cast<int>(o.UnitOfVolume),
                      static_cast<int>(o.UnitOfSurfacePressure), static_cast<int>(o.UnitOfLiquidLevel),
                      static_cast<int>(o.UnitOfElevation), static_cast<int>(o.UnitOfTemperature),
                      static_cast<int>(o.UnitOfPressure), static_cast<int>(o.UnitOfDensity),
                      static_cast<int>(o.UnitOfEnergy)};
}

// Makes a tool button whose short text is its face and whose hint is its tooltip. The object name
// lets findChild reach it; the caller connects it and places it.
QToolButton *OptionToolButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    return button;
}

// Appends an action to the menu, which owns it, and names it so that it can be looked up by object
// name.
QAction *MenuAction(QMenu *menu, const char *name, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(name);
    return action;
}

// Returns the menu bar's menu with this object name and creates one only when none exists yet. Two
// calls with one name therefore add their actions to the same menu.
QMenu *MenuNamed(QMenuBar *bar, const char *name, const QString &title)
{
    if (auto *menu = bar->findChild<QMenu *>(name))
        return menu;
    // A new menu goes before Help, which stays last.
    auto *menu = new QMenu(title, bar);
    menu->setObjectName(name);
    // Help is found by its object name Help1; when there is no such menu, the new menu simply goes
    // last.
    auto *help = bar->findChild<QMenu *>("Help1");
    if (help)
        bar->insertMenu(help->menuAction(), menu);
    else
        bar->addMenu(menu);
    return menu;
}

// Shown by ChangeDefaultPipeData1Click, which refuses the default-pipe page while ResultsMode is
// set.
const QString DefaultPipeRefused = "The Default Pipe values cannot be amended in Results mode.\r\rSwitch back to "
                                   "Design mode to adjust and reset default pipe values.";

} // namespace

// Builds the Units, Drawing and Tools commands and the option buttons, and wires each one to its
// handler. It reads ToolBar1, PanelDrawingToolbar and the two unit radio buttons, so these must
// exist before it runs. EditGrid and EditGrid2 may be null and are then left unconnected.
void TNetworkForm::createOptionCommands()
{
    QMenu *units = MenuNamed(menuBar(), "Units1", "&Units");
    ChangeUnits1 = MenuAction(units, "ChangeUnits1", "Specify Units...");
    ImperialUnits1 = MenuAction(units, "ImperialUnits1", "Imperial Units");
    MetricUnits1 = MenuAction(units, "MetricUnits1", "Metric Units");
    QMenu *drawing = MenuNamed(menuBar(), "Drawing1", "&Drawing");
    ConfigureLabelling1 = MenuAction(drawing, "ConfigureLabelling1", "Choose Labeling Options");
    ChangeDefaultPipeData1 = MenuAction(drawing, "ChangeDefaultPipeData1", "Change Default Pipe Values");
    QMenu *tools = MenuNamed(menuBar(), "Tools1", "&Tools");
    Preferences1 = MenuAction(tools, "Preferences1", "Options");
    connect(ChangeUnits1, &QAction::triggered, this, &TNetworkForm::ChangeUnits1Click);
    connect(ImperialUnits1, &QAction::triggered, this, &TNetworkForm::ImperialUnits1Click);
    connect(MetricUnits1, &QAction::triggered, this, &TNetworkForm::MetricUnits1Click);
    connect(ConfigureLabelling1, &QAction::triggered, this, &TNetworkForm::ConfigureLabelling1Click);
    connect(ChangeDefaultPipeData1, &QAction::triggered, this, &TNetworkForm::ChangeDefaultPipeData1Click);
    connect(Preferences1, &QAction::triggered, this, &TNetworkForm::Preferences1Click);
    if (EditGrid)
        connect(EditGrid, &QAction::triggered, this, &TNetworkForm::EditGridClick);
    if (EditGrid2)
        connect(EditGrid2, &QAction::triggered, this, &TNetworkForm::EditGrid2Click);

    // The buttons are first made children of ToolBar1. The loop below moves them onto the drawing
    // panel only when that panel's layout is a box layout.
    ToolButtonConfigureUnits = OptionToolButton(ToolBar1, "ToolButtonConfigureUnits", "Un", "Choose Units");
    ToolButtonConfigureLabelling =
        OptionToolButton(ToolBar1, "ToolButtonConfigureLabelling", "Lab", "Choose Labelling");
    ToolButtonDefaultPipe =
        OptionToolButton(ToolBar1, "ToolButtonDefaultPipe", "Def", "Set Pipe Default Drawing Values");
    ToolButtonAdjustPipes =
        OptionToolButton(ToolBar1, "ToolButtonAdjustPipes", "AdP", "Adjust Attributes of Selected Pipes");
    ToolButtonAdjustNodes =
        OptionToolButton(ToolBar1, "ToolButtonAdjustNodes", "AdN", "Adjust Attributes of Selected Nodes");
    ToolButtonCalculations =
        OptionToolButton(ToolBar1, "ToolButtonCalculations", "Eng", "Choose Calculation Engine");
    ToolButtonEditGrid = OptionToolButton(ToolBar1, "ToolButtonEditGrid", "Grid", "Edit Network Data in Grid View");
    ToolButton6 = OptionToolButton(ToolBar1, "ToolButton6", "PDF", "Create PDF of System Drawing");
    ToolButton8 = OptionToolButton(ToolBar1, "ToolButton8", "Img", "Import Image on to Drawing");
    // BitBtnUnits is created on the drawing panel itself and joins the row together with the tool
    // buttons.
    BitBtnUnits = new QPushButton("Units", PanelDrawingToolbar);
    BitBtnUnits->setObjectName("BitBtnUnits");
    // The option buttons sit compactly at the end of the drawing tool bar.
    if (auto *row = qobject_cast<QBoxLayout *>(PanelDrawingToolbar->layout())) {
        for (QToolButton *button : {ToolButtonConfigureUnits, ToolButtonConfigureLabelling, ToolButtonDefaultPipe,
                                    ToolButtonAdjustPipes, ToolButtonAdjustNodes, ToolButtonCalculations,
                                    ToolButtonEditGrid, ToolButton6, ToolButton8}) {
            button->setParent(PanelDrawingToolbar);
            // A fixed 34 by 22 pixels keeps the short text faces in a compact strip, whatever size
            // the style would prefer.
            button->setFixedSize(34, 22);
            row->addWidget(button);
        }
        // The Units push button is 44 pixels wide for its longer caption and goes last in the row.
        BitBtnUnits->setFixedWidth(44);
        row->addWidget(BitBtnUnits);
    }
    connect(ToolButtonConfigureUnits, &QToolButton::clicked, this, &TNetworkForm::ToolButtonConfigureUnitsClick);
    connect(ToolButtonConfigureLabelling, &QToolButton::clicked, this,
            &TNetworkForm::ToolButtonConfigureLabellingClick);
    connect(ToolButtonDefaultPipe, &QToolButton::clicked, this, &TNetworkForm::ToolButtonDefaultPipeClick);
    connect(ToolButtonAdjustPipes, &QToolButton::clicked, this, &TNetworkForm::ToolButtonAdjustPipesClick);
    connect(ToolButtonAdjustNodes, &QToolButton::clicked, this, &TNetworkForm::ToolButtonAdjustNodesClick);
    connect(ToolButtonCalculations, &QToolButton::clicked, this, &TNetworkForm::ToolButtonCalculationsClick);
    connect(ToolButtonEditGrid, &QToolButton::clicked, this, &TNetworkForm::ToolButtonEditGridClick);
    connect(ToolButton6, &QToolButton::clicked, this, &TNetworkForm::ToolButton6Click);
    connect(ToolButton8, &QToolButton::clicked, this, &TNetworkForm::ToolButton8Click);
    connect(BitBtnUnits, &QPushButton::clicked, this, &TNetworkForm::BitBtnUnitsClick);

    // Only the user's clicks run the units commands; code sets the buttons
    // with their signals blocked.
    connect(RadioButtonImperialUnits, &QRadioButton::clicked, this, &TNetworkForm::RadioButtonImperialUnitsClick);
    connect(RadioButtonMetricUnits, &QRadioButton::clicked, this, &TNetworkForm::RadioButtonMetricUnitsClick);
}

// Opens the options dialog on TheTab for the given options and network and returns whether the
// form accepted. The form is created on the first call and kept, so its callbacks are bound once;
// they capture this window and read its current state when they run.
bool TNetworkForm::OpenConfigForm(TConfigTabs TheTab, TConfigOptions &TheConfigOptions, TNetwork &TheNetwork,
                                  bool ResultsMode_, bool TickSelectedPipes, bool RefreshOpenSheet)
{
    if (!ConfigForm) {
        ConfigForm = new TConfigForm(this);
        // Qt::Window makes the child form a top-level window of its own rather than a widget drawn
        // inside the main window.
        ConfigForm->setWindowFlag(Qt::Window);
        ConfigForm->RefreshScreen = [this] { RefreshScreen(true); };
        // The fitting manager needs the pipe's nominal size, so SetNominalPipeSize fills it from
        // the current size set before the dialog opens. Without ItemDialogs nothing opens.
        ConfigForm->OpenFittingManager = [this](TPipe &DefaultPipe, TUnit DiameterUnit) {
            if (!ItemDialogs)
                return;
            TNetwork::SetNominalPipeSize(*PipeNominalSizeSet, DefaultPipe);
            ItemDialogs->OpenFittingManager(DefaultPipe.FittingSet, -999,
                                            DefaultPipe.GetPipeNameSizeInternalDiameterString(DiameterUnit),
                                            DefaultPipe.NominalDiameterMetric, false, EntryFitting);
        };
        ConfigForm->RefreshScreenImageOnly = [this] {
            RefreshScreenImageOnly(true);
            repaintNetworkImage();
        };
    }
    // Set before every opening, not only at creation, so the form always uses the size set the
    // window holds now.
    ConfigForm->PipeSizes = PipeNominalSizeSet.get();
    // Every page of the form is one tab away, units included, whichever
    // page it opened on.
    const auto before = displayUnits(TheConfigOptions);
    const bool accepted = ConfigForm->openForm(TheTab, TheConfigOptions, TheNetwork, ResultsMode_, TickSelectedPipes);
    // The results sheet's units are shown again only for the current network, only with
    // RefreshOpenSheet set, and only when a listed unit differs after the form, whether it was
    // accepted or not.
    if (RefreshOpenSheet && &TheNetwork == CurrentNetwork && displayUnits(TheConfigOptions) != before)
        ResultsSheetShowUnits();
    return accepted;
}

// Brings up to date every view that depends on the options once the dialog closes: the status
// bar's engine, both item panels for the current selection (refilled with no highlight), the
// results keys, and then the network picture. WithFluidDisplay adds the fluid display for the
// callers that ask for it.
void TNetworkForm::RefreshAfterOptions(bool WithFluidDisplay)
{
    StatusBarShowCalculationEngine();
    UpdatePanelsNode(NetworkStates.CurrentNodeIdSelected, false);
    UpdatePanelsPipe(NetworkStates.CurrentPipeIdSelected, false);
    if (WithFluidDisplay)
        UpdateFluidDisplay(true);
    UpdatePanelResultsKey();
    UpdatePanelResultsColorKey();
    // The image is rebuilt before it is repainted, so the repaint shows the new options.
    RefreshScreenImageOnly(true);
    repaintNetworkImage();
}

// --- commands that open the options dialog -------------------------------------------

void TNetworkForm::ChangeUnits1Click()
{
    // The options passed are the current network's own, by reference, so the form edits them in
    // place.
    OpenConfigForm(ConfigUnits, CurrentNetwork->ConfigOptions, *CurrentNetwork, ResultsMode, false);
    RefreshAfterOptions(true);
}

void TNetworkForm::ToolButtonConfigureUnitsClick()
{
    // Only this tool-button path marks the system as updated since load; the menu command and the
    // Units button do not.
    NetworkStates.SystemUpdatedSinceLoad = true;
    ChangeUnits1Click();
}

// The Units push button and the Options command open the same units page as the Specify Units
// command.
void TNetworkForm::BitBtnUnitsClick() { ChangeUnits1Click(); }
void TNetworkForm::Preferences1Click() { ChangeUnits1Click(); }

void TNetworkForm::ConfigureLabelling1Click()
{
    OpenConfigForm(ConfigDrawing, CurrentNetwork->ConfigOptions, *CurrentNetwork, ResultsMode, false);
    RefreshAfterOptions(false);
}

void TNetworkForm::ToolButtonConfigureLabellingClick()
{
    NetworkStates.SystemUpdatedSinceLoad = true;
    ConfigureLabelling1Click();
}

void TNetworkForm::ToolButtonDefaultPipeClick()
{
    NetworkStates.SystemUpdatedSinceLoad = true;
    // This button opens the defaults page in results mode as well and passes ResultsMode to the
    // form, whereas the menu command below refuses in that mode.
    OpenConfigForm(ConfigDefaults, CurrentNetwork->ConfigOptions, *CurrentNetwork, ResultsMode, false);
    RefreshAfterOptions(false);
}

void TNetworkForm::ChangeDefaultPipeData1Click()
{
    // The message is shown and nothing opens, so the default pipe values stay as they are in
    // results mode.
    if (ResultsMode) {
        Dialogs().ShowMessage(TDialogKind::Information, DefaultPipeRefused, this);
        return;
    }
    OpenConfigForm(ConfigDefaults, CurrentNetwork->ConfigOptions, *CurrentNetwork, ResultsMode, false);
    // A full RefreshScreen follows here instead of RefreshAfterOptions.
    RefreshScreen(true);
}

void TNetworkForm::BitBtnAlterDefaultsClick() { ChangeDefaultPipeData1Click(); }

void TNetworkForm::ToolButtonAdjustPipesClick()
{
    // A SelectionStatus of 0 is taken to mean nothing is selected. Any other value opens the
    // defaults page with TickSelectedPipes true, so the form works on the selection.
    if (NetworkStates.SelectionStatus == 0) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              "No Pipes are selected.\r\rUse the selection tool to select a group of pipes and then "
                              "use this tool to amend the properties of the pipes in one operation.",
                              this);
        return;
    }
    OpenConfigForm(ConfigDefaults, CurrentNetwork->ConfigOptions, *CurrentNetwork, ResultsMode, true);
    RefreshAfterOptions(true);
}

void TNetworkForm::ToolButtonAdjustNodesClick()
{
    if (NetworkStates.SelectionStatus == 0) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              "No Nodes are selected.\r\rUse the selection tool to select a group of nodes and then "
                              "use this tool to amend the properties of the nodes in one operation.",
                              this);
        return;
    }
    // The nodes page opens with TickSelectedPipes true, the same flag the pipe button passes.
    OpenConfigForm(ConfigNodes, CurrentNetwork->ConfigOptions, *CurrentNetwork, ResultsMode, true);
    // The same refresh as RefreshAfterOptions(false), except that the results keys are not
    // redrawn.
    StatusBarShowCalculationEngine();
    UpdatePanelsNode(NetworkStates.CurrentNodeIdSelected, false);
    UpdatePanelsPipe(NetworkStates.CurrentPipeIdSelected, false);
    RefreshScreenImageOnly(true);
    repaintNetworkImage();
}

void TNetworkForm::ToolButtonCalculationsClick()
{
    // The calculation-engine button opens the ConfigSystem page; the refresh that follows puts the
    // chosen engine in the status bar.
    OpenConfigForm(ConfigSystem, CurrentNetwork->ConfigOptions, *CurrentNetwork, ResultsMode, false);
    RefreshAfterOptions(true);
}

// --- Imperial and Metric units ---------------------------------------------------------

// Both unit systems: the question (unless code already asked), the two
// buttons set without their signals, then the change and every display.
void TNetworkForm::changeUnitSystem(bool Imperial)
{
    // UpdatePanelsNode sets UnitsRadioSilent while it sets the radio buttons. A call that arrives
    // then is ignored, so showing a network never converts its values.
    if (UnitsRadioSilent)
        return;
    TConfigOptions &options = CurrentNetwork->ConfigOptions;
    const QString title = Imperial ? "Change To Imperial Units" : "Change To Metric Units";
    const std::string summary = Imperial ? unitsSummaryImperial(options.PressureReference)
                                         : unitsSummaryMetric(options.PressureReference);
    // With AskBeforeUnitsChange false, the question is skipped and the change goes ahead at once.
    // The summary is built from the current pressure reference for either system.
    const bool proceed =
        !AskBeforeUnitsChange ||
        Dialogs().AskYesNo(TDialogKind::Confirmation,
                           title + "\r\rThe Units will be set as follows: \r\r" + QString::fromStdString(summary) +
                               "\r\r" + "All existing values will be converted to the new units." + "\r\r" +
                               "Do you wish to proceed?",
                           this);
    {
        // Blocking both buttons' signals keeps setChecked from reaching any handler connected to
        // them while they are set.
        const QSignalBlocker imperial(RadioButtonImperialUnits), metric(RadioButtonMetricUnits);
        // Imperial == proceed leaves the buttons on the system that holds after this call. If
        // Imperial is chosen and confirmed, Imperial is checked. If Imperial is chosen and
        // declined, Metric is checked again, undoing the click that started the change. The metric
        // case mirrors this.
        RadioButtonImperialUnits->setChecked(Imperial == proceed);
        RadioButtonMetricUnits->setChecked(Imperial != proceed);
    }
    // Only a confirmed change converts. SetImperialUnits or SetMetricUnits does the conversion,
    // and every view that shows units is refreshed afterwards, the results sheet included.
    if (proceed) {
        if (Imperial)
            options.SetImperialUnits();
        else
            options.SetMetricUnits();
        UpdatePanelsNode(NetworkStates.CurrentNodeIdSelected, false);
        UpdatePanelsPipe(NetworkStates.CurrentPipeIdSelected, false);
        UpdatePanelResultsKey();
        UpdatePanelResultsColorKey();
        ResultsSheetShowUnits();
        RefreshScreen(true);
    }
    // Every call that gets past the silent check switches the question back on, so a caller that
    // cleared the flag skips the question only once.
    AskBeforeUnitsChange = true;
}

void TNetworkForm::ImperialUnits1Click() { changeUnitSystem(true); }

void TNetworkForm::MetricUnits1Click() { changeUnitSystem(false); }

void TNetworkForm::RadioButtonImperialUnitsClick()
{
    // The radio buttons reuse the menu commands and then refresh the screen a second time, whether
    // or not the user confirmed.
    ImperialUnits1Click();
    RefreshScreen(true);
}

void TNetworkForm::RadioButtonMetricUnitsClick()
{
    MetricUnits1Click();
    RefreshScreen(true);
}

// --- edit grid and forwarding buttons -------------------------------------------------

namespace {
const QString GridRefused = "Data cannot be edited in the network grid view when in results mode.";
} // namespace

// Opens the grid editor for the current network unless results mode is on. markChangedByDialog
// runs even when ItemDialogs is null and no grid opened.
void TNetworkForm::EditGridClick()
{
    if (ResultsMode) {
        Dialogs().ShowMessage(TDialogKind::Information, GridRefused, this);
        return;
    }
    if (ItemDialogs)
        ItemDialogs->PipeDataOpenForm(*CurrentNetwork);
    markChangedByDialog();
    RefreshScreen(true);
}

void TNetworkForm::EditGrid2Click() { EditGridClick(); }

void TNetworkForm::ToolButtonEditGridClick()
{
    // Edits in the grid would change data behind the results on show: the
    // tool button is refused in results mode like the menu commands.
    if (ResultsMode) {
        Dialogs().ShowMessage(TDialogKind::Information, GridRefused, this);
        return;
    }
    // Besides what the menu command does, the tool button returns to the arrow tool and drops the
    // node and pipe selection. It refreshes once so that the drawing shows no selection before the
    // grid opens, and again after the grid closes.
    NetworkStates.SystemUpdatedSinceLoad = true;
    ToolButtonCursorArrowClick();
    NetworkStates.CurrentNodeIdSelected = 0;
    NetworkStates.CurrentPipeIdSelected = 0;
    RefreshScreen(true);
    if (ItemDialogs)
        ItemDialogs->PipeDataOpenForm(*CurrentNetwork);
    markChangedByDialog();
    RefreshScreen(true);
}

// Forwards to the PDF command; ToolButton8 below forwards to image import in the same way.
void TNetworkForm::ToolButton6Click()
{
    CreatePDFSystemDrawingClick();
}

void TNetworkForm::ToolButton8Click() { ImportImageClick(); }

} // namespace tessaran
