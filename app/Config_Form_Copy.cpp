// The options dialog's Pipe Data and Node Data pages: the default pipe, the
// tick lists of the network's pipes and nodes, and the commands that copy
// values to the ticked items. These act on the network at once.
#include "app/Config_Form.h"

#include <memory>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include "app/Program_Folder.h"
#include "dialogs/Component_Pressure_Form.h"
#include "dialogs/Dialog_Look.h"
#include "dialogs/Pipe_Diameter_Data_Form.h"
#include "drawing/Canvas_Drawings.h"
#include "drawing/Node_Symbols.h"
#include "model/Node_Class.h"
#include "model/Pipe_Class.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"
#include "network/Network_Class.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Qt_Canvas.h"
#include "units/Unit_Format.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }

// The page's outer group box, laid out into the page.
QGroupBox *PageGroup(QWidget *panel, const char *caption)
{
    // The box is parented to the panel and appended to the panel's existing layout, so the panel
    // must already have a layout before a page is built, or layout() returns null here.
    auto *group = new QGroupBox(caption, panel);
    panel->layout()->addWidget(group);
    return group;
}

// A tick list with its count below it and a column of commands beside it;
// returns the column, which ends in a stretch.
QVBoxLayout *TickListWithCommands(QGroupBox *box, QListWidget *list, QLabel *count)
{
    // The row is installed as the box's own layout. The list's column and the list itself both
    // take stretch 1, so the list claims the spare width and height, and the command column keeps
    // its natural width.
    auto *row = new QHBoxLayout(box);
    auto *left = new QVBoxLayout;
    left->addWidget(list, 1);
    left->addWidget(count);
    row->addLayout(left, 1);
    auto *commands = new QVBoxLayout;
    // The stretch is added first so that callers can insert each button at count() - 1. That keeps
    // the stretch last and the buttons packed at the top in the order they were added.
    commands->addStretch(1);
    row->addLayout(commands);
    return commands;
}

// Entry k names the colour PipeColorChoices[k]. Both the combo box items and its activation
// handler index this table with i % 6, so the two must keep the same order.
const char *ColourNames[6] = {"Black", "Olive", "Red", "Lime", "Blue", "Silver"};

// Any type other than the three listed, including values added to TNodeType later, is shown as
// NotSet in the node list text.
std::string NodeTypeName(TNodeType type)
{
    switch (type) {
    case Joint: return "Joint";
    case Tank: return "Tank";
    case EndPressure: return "EndPressure";
    default: return "NotSet";
    }
}

} // namespace

// Builds the widgets of the pipe page and wires them so that edits change DefaultPipeCopy at once.
// The copy commands below then carry that default onto the pipes ticked in the list.
void TConfigForm::createPipeDataPage()
{
    QGroupBox *group = PageGroup(PanelConfigPipeDefaults, " Default Pipe Data");
    auto *page = new QVBoxLayout(group);
    auto *pipe = new QGroupBox(" Default Pipe ", group);
    page->addWidget(pipe);
    auto *grid = new QGridLayout(pipe);
    // A row of caption, entry and unit, with the size table's matching value
    // and the button that opens the table.
    int row = 0;
    // The lambda takes row by reference, so each call fills the next grid row. It also assigns the
    // unit label, table label and button through reference parameters, which fills the form's
    // member pointers as a side effect.
    auto entry = [pipe, grid, &row](const char *label, const char *name, const char *unitName, QLabel *&unit,
                                          QLabel *&table, const char *tableName, QPushButton *&button,
                                          const char *buttonName, const char *caption) {
        auto *edit = Named<TRightEdit>(name, pipe);
        unit = Named<QLabel>(unitName, pipe);
        table = Named<QLabel>(tableName, pipe);
        button = Named<QPushButton>(buttonName, caption, pipe);
        grid->addWidget(new QLabel(label, pipe), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(unit, row, 2);
        grid->addWidget(table, row, 3);
        grid->addWidget(button, row, 4);
        ++row;
        SelectAllOnEntry(edit);
        return edit;
    };
    // Each entry row pairs with a label from the size table: diameter with the nominal size,
    // roughness with the material, and length with the schedule. The third row's button opens the
    // units tab instead of the table.
    RightEditPipeDiameter = entry("Internal Diameter", "RightEditPipeDiameter", "LabelPipeDiameterUnits",
                                  LabelPipeDiameterUnits, LabelPipeSize, "LabelPipeSize", BitBtnPipeDiameter,
                                  "BitBtnPipeDiameter", "Diam?");
    RightEditPipeRoughness = entry("Roughness", "RightEditPipeRoughness", "LabelPipeRoughnessUnits",
                                   LabelPipeRoughnessUnits, LabelPipeMaterial, "LabelPipeMaterial", BitBtnPipeMaterial,
                                   "BitBtnPipeMaterial", "Material");
    RightEditPipeLength = entry("Length", "RightEditPipeLength", "LabelPipeLengthUnits", LabelPipeLengthUnits,
                                LabelPipeSchedule, "LabelPipeSchedule", BitBtnPipeUnits, "BitBtnPipeUnits", "Units");
    // Column 3 holds the table labels, and it takes all the extra width of the grid.
    grid->setColumnStretch(3, 1);
    BitBtnPipeFittings = Named<QPushButton>("BitBtnPipeFittings", "None", pipe);
    BitBtnComponents = Named<QPushButton>("BitBtnComponents", "None", pipe);
    ComboBoxPipeColors = Named<QComboBox>("ComboBoxPipeColors", pipe);
    auto *items = new QHBoxLayout;
    items->addWidget(new QLabel("Fittings", pipe));
    items->addWidget(BitBtnPipeFittings);
    items->addSpacing(10);
    items->addWidget(new QLabel("Components", pipe));
    items->addWidget(BitBtnComponents);
    items->addSpacing(10);
    items->addWidget(new QLabel("Pipe Color", pipe));
    items->addWidget(ComboBoxPipeColors);
    items->addStretch(1);
    // After the three entry calls, row is 3, so this line of buttons and combo box sits under the
    // last entry and spans all five columns.
    grid->addLayout(items, row, 0, 1, 5);
    // The 18 items are every pairing of three widths with six colours. Item i uses colour i % 6
    // and width i / 6, so item 8 is colour 2 ("Red") with the second width. The activation handler
    // decodes the index the same way.
    for (int i = 0; i < 18; ++i) {
        QImage bar(60, 12, QImage::Format_RGB32);
        bar.fill(Qt::white);
        const int w = PipeWidthChoices[static_cast<std::size_t>(i / 6)];
        const int m = bar.height() / 2;
        // The bar is 12 pixels high, so m is 6, and a width of 3 fills rows 5 to 7. The x loop
        // runs from 2 to 55, which leaves a white margin on both ends.
        for (int y = m - w / 2; y <= m + w / 2; ++y) // bars 1, 3 and 5 pixels high
            for (int x = 2; x < bar.width() - 4; ++x)
                bar.setPixelColor(x, y, ToQColor(PipeColorChoices[static_cast<std::size_t>(i % 6)]));
        ComboBoxPipeColors->addItem(QIcon(QPixmap::fromImage(bar)), ColourNames[i % 6]);
    }
    // activated is emitted only for a choice the user makes, not for a programmatic change of
    // index. The guard drops a negative index, which would otherwise break the i % 6 and i / 6
    // lookups.
    connect(ComboBoxPipeColors, &QComboBox::activated, this, [this](int i) {
        if (i < 0)
            return;
        DefaultPipeCopy->LineColor = PipeColorChoices[static_cast<std::size_t>(i % 6)];
        DefaultPipeCopy->LineWidth = PipeWidthChoices[static_cast<std::size_t>(i / 6)];
    });

    // Entries store the value read back from their text; an invalid text stores nothing.
    auto store = [this](TRightEdit *edit, const QString &name, TUnit TConfigOptions::*unit, double TPipe::*field) {
        // Every text change is written through to the default pipe, converted from the unit held
        // in working_ into metres. Nothing is written while filling_ is set, so text the form
        // places itself is not read back.
        connect(edit, &QLineEdit::textChanged, this, [this, edit, unit, field] {
            if (filling_)
                return;
            bool valid = false;
            const double value = ReadRealFromEdit(edit, valid, true, false);
            // Only a valid read touches the field. A half-typed or invalid text therefore leaves
            // the pipe holding its last valid value.
            if (valid)
                (*DefaultPipeCopy).*field = convertUnit(working_.*unit, unt_m, value);
        });
        // An entry that is no value is refused whole when committed.
        SetEntryCheck(edit, name, [edit] {
            // The check repeats the same parse as the textChanged handler, and only its validity
            // counts.
            bool valid = false;
            ReadRealFromEdit(edit, valid, true, false);
            return valid;
        });
    };
    // The pointers to members bind each entry to one unit in TConfigOptions and one metre field in
    // TPipe. One lambda therefore serves all three entries.
    store(RightEditPipeDiameter, QStringLiteral("Internal Diameter"), &TConfigOptions::UnitOfDiameter, &TPipe::InnerDiameter_m);
    store(RightEditPipeRoughness, QStringLiteral("Roughness"), &TConfigOptions::UnitOfRoughness, &TPipe::InnerRoughness_m);
    store(RightEditPipeLength, QStringLiteral("Length"), &TConfigOptions::UnitOfLength, &TPipe::Length_m);
    // The unit is read from working_ at each key press, so a unit change made on the units tab
    // takes effect at once. Roughness allows 6 decimals, which matches the 6 decimals it is shown
    // with.
    RightEditPipeDiameter->OnKeyPress = [this](TRightEdit *sender, char16_t &key) {
        FilterRealKey(sender, key, false, unitEntryDigits(working_.UnitOfDiameter),
                      unitDecimals(working_.UnitOfDiameter));
    };
    RightEditPipeLength->OnKeyPress = [this](TRightEdit *sender, char16_t &key) {
        FilterRealKey(sender, key, false, unitEntryDigits(working_.UnitOfLength), unitDecimals(working_.UnitOfLength));
    };
    RightEditPipeRoughness->OnKeyPress = [this](TRightEdit *sender, char16_t &key) {
        FilterRealKey(sender, key, false, unitEntryDigits(working_.UnitOfRoughness), 6);
    };

    // OpenFittingManager is an optional hook. When it is unset, the click only refreshes the
    // button captions.
    connect(BitBtnPipeFittings, &QPushButton::clicked, this, [this] {
        if (OpenFittingManager)
            OpenFittingManager(*DefaultPipeCopy, working_.UnitOfDiameter);
        UpdateDefaultsButtons();
    });
    connect(BitBtnComponents, &QPushButton::clicked, this, [this] {
        // The dialog lives only for this call. Afterwards the captions are refreshed from the
        // default pipe's counts, so a component added or removed in the dialog shows on the
        // button.
        TComponentPressureForm form(this);
        form.OpenForm(DefaultPipeCopy->ComponentPressure, *DefaultPipeCopy, -999, *TheNetwork, ResultsMode);
        UpdateDefaultsButtons();
    });
    // Both buttons open the same table dialog. The flag tells it whether to open in material mode
    // or diameter mode.
    connect(BitBtnPipeDiameter, &QPushButton::clicked, this, [this] { BitBtnPipeDiameterOrMaterialClick(false); });
    connect(BitBtnPipeMaterial, &QPushButton::clicked, this, [this] { BitBtnPipeDiameterOrMaterialClick(true); });
    // The units button switches the dialog to tab 1. The node page's units button does the same.
    connect(BitBtnPipeUnits, &QPushButton::clicked, this, [this] { SetSelectedTab(1); });

    auto *copy = new QGroupBox(" Copy Default Pipe Data to Selected Items: ", group);
    page->addWidget(copy, 1);
    CheckListPipes = Named<QListWidget>("CheckListPipes", copy);
    LabelSelectedPipeCount = Named<QLabel>("LabelSelectedPipeCount", copy);
    // itemChanged is also emitted when rows are created and their check state is set. The filling_
    // guard keeps a repopulation from writing every tick back into the network.
    connect(CheckListPipes, &QListWidget::itemChanged, this, [this] {
        if (!filling_)
            CheckListPipesClick();
    });
    auto *commands = TickListWithCommands(copy, CheckListPipes, LabelSelectedPipeCount);
    // The lambda captures the locals commands and copy by reference, which is valid because it
    // runs only inside this function. Each button hands itself to CopyPipes, which chooses its
    // action by comparing that pointer with the member fields assigned here.
    auto command = [&](const char *name, const char *caption) {
        auto *button = Named<QPushButton>(name, caption, copy);
        commands->insertWidget(commands->count() - 1, button);
        connect(button, &QPushButton::clicked, this, [this, button] { CopyPipes(button); });
        return button;
    };
    BitBtnCopyAllPipeData = command("BitBtnCopyAllPipeData", "Copy All Pipe Data");
    BitBtnCopyInternalDiam = command("BitBtnCopyInternalDiam", "Copy Internal Diam Only");
    BitBtnCopyRoughness = command("BitBtnCopyRoughness", "Copy Roughness Only");
    BitBtnCopyPipeLength = command("BitBtnCopyPipeLength", "Copy Length Only");
    BitBtnCopyAllDiamData = command("BitBtnCopyAllDiamData", "Copy All Diameter Data");
    BitBtnCopyAllMaterialData = command("BitBtnCopyAllMaterialData", "Copy All Material Data");
    // CopyPipes matches BitBtn1 to copy the line colour and width.
    BitBtn1 = command("BitBtn1", "Copy Color and Style");
    BitBtnCopyPipeFittings = command("BitBtnCopyPipeFittings", "Copy Fittings Only");
    BitBtnCopyComponents = command("BitBtnCopyComponents", "Copy Components Only");
    BitBtnOpenPipes = command("BitBtnOpenPipes", "Open Pipes");
    BitBtnClosePipes = command("BitBtnClosePipes", "Close Pipes");
}

// Shows the default pipe in the units of R. The node fields are reset as well: the image goes back
// to index 0, the demand entries to "0.0", and the node list is emptied until
// PopulateCheckListNodes runs again.
void TConfigForm::SetTabDefaultValues(const TConfigOptions &R)
{
    const TPipe &pipe = *DefaultPipeCopy;
    // Diameter and length are shown with convertAndFormat. Roughness is shown to a fixed 6
    // decimals on the next lines, so small roughness values stay visible.
    showText(RightEditPipeDiameter, convertAndFormat(unt_m, R.UnitOfDiameter, pipe.InnerDiameter_m));
    LabelPipeDiameterUnits->setText(Q(unitName(R.UnitOfDiameter)));
    // The nominal size label is worked out by the pipe in the current diameter unit, so it follows
    // a unit change together with the entry.
    LabelPipeSize->setText(Q(pipe.getNominalDiameterLabelString(R.UnitOfDiameter)));
    showText(RightEditPipeRoughness, convertUnitToString(unt_m, R.UnitOfRoughness, 6, pipe.InnerRoughness_m));
    LabelPipeRoughnessUnits->setText(Q(unitName(R.UnitOfRoughness)));
    LabelPipeMaterial->setText(Q(pipe.Material));
    LabelPipeSchedule->setText(Q(pipe.ScheduleClass));
    showText(RightEditPipeLength, convertAndFormat(unt_m, R.UnitOfLength, pipe.Length_m));
    LabelPipeLengthUnits->setText(Q(unitName(R.UnitOfLength)));
    UpdateDefaultsButtons();

    ChosenNodeImageIndex = 0;
    UpdateNodeImage();
    // The demand unit labels use working_ rather than R, unlike the pipe labels above.
    LabelDemandInUnits->setText(Q(unitName(working_.UnitOfMassFlow)));
    LabelDemandOutUnits->setText(Q(unitName(working_.UnitOfMassFlow)));
    RightEditDemandIn->setText("0.0");
    RightEditDemandOut->setText("0.0");
    // The blocker lasts to the end of the function, so clearing the list emits no itemChanged
    // signals and no handler runs.
    const QSignalBlocker blocker(CheckListNodes);
    CheckListNodes->clear();
}

void TConfigForm::UpdateDefaultsButtons()
{
    // A count below one shows as None. Otherwise the caption is the number itself, so the buttons
    // double as a summary of the default pipe.
    const int fittings = DefaultPipeCopy->GetFittingCountIncludingQuantities();
    BitBtnPipeFittings->setText(fittings < 1 ? "None" : QString::number(fittings));
    const int components = DefaultPipeCopy->ComponentPressureCount;
    BitBtnComponents->setText(components < 1 ? "None" : QString::number(components));
}

void TConfigForm::BitBtnPipeDiameterOrMaterialClick(bool material)
{
    // Without a size table the buttons do nothing.
    if (!PipeSizes)
        return;
    // The default pipe's nominal size is set from PipeSizes before the dialog opens and again
    // after it closes. Afterwards the whole page is redrawn from the edited pipe.
    TNetwork::SetNominalPipeSize(*PipeSizes, *DefaultPipeCopy);
    // The dialog is given two PipeTables folders: one under the program folder and one under the
    // user data folder.
    TPipeDiameterDataForm form(ProgramFolder() + "PipeTables", nullptr, this, UserDataFolder() + "PipeTables");
    // Only m and mm count as metric. Every other diameter unit opens the table in its non-metric
    // form.
    const bool metric = working_.UnitOfDiameter == unt_m || working_.UnitOfDiameter == unt_mm;
    form.OpenPipeDiameterManager(*PipeSizes, *DefaultPipeCopy, 0, metric, material);
    TNetwork::SetNominalPipeSize(*PipeSizes, *DefaultPipeCopy);
    // SetTabDefaultValues also resets the node image, the demand entries and the node list, so
    // opening the table clears those node fields too.
    SetTabDefaultValues(working_);
}

void TConfigForm::PopulateCheckListPipes()
{
    // The earlier filling_ value is saved and restored, rather than reset to false. A caller that
    // was already filling keeps its guard when this call returns.
    const bool wasFilling = filling_;
    filling_ = true;
    TNetwork &network = *TheNetwork;
    // Open pipes are listed first in pipe id order. Closed pipes follow with a "Closed: " prefix,
    // so a pipe that is closed moves to the end of the list.
    network.SortNodeLinksByPipeId();
    CheckListPipes->clear();
    // A zero entry means the row has no pipe. CheckListPipesClick and CopyPipes skip any id of
    // zero or less.
    RowPipeIds.fill(0);
    const TConfigOptions &w = working_;
    // Each row reads id, name, diameter, roughness and length, each value followed by its unit
    // name in the working units.
    auto rowText = [&w](int id, const TPipe &p) {
        return std::to_string(id) + ", " + p.Name + ", " +
               convertAndFormat(unt_m, w.UnitOfDiameter, p.InnerDiameter_m) + " " + unitName(w.UnitOfDiameter) + ", " +
               convertUnitToString(unt_m, w.UnitOfRoughness, 6, p.InnerRoughness_m) + " " +
               unitName(w.UnitOfRoughness) + ", " + convertAndFormat(unt_m, w.UnitOfLength, p.Length_m) + " " +
               unitName(w.UnitOfLength);
    };
    auto addRow = [this](const std::string &text, bool ticked, int id) {
        const int row = CheckListPipes->count();
        auto *item = new QListWidgetItem(Q(text), CheckListPipes);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        // Only rows below MaxListedPipes are recorded in RowPipeIds. Rows beyond that are shown,
        // but a tick on them is never mapped to a pipe.
        if (row < MaxListedPipes)
            RowPipeIds[static_cast<std::size_t>(row)] = id;
    };
    // Node links are numbered from 1 up to and including the count.
    for (int k = 1; k <= network.NodeLinksCount; ++k) {
        const int id = network.GetNodeLink(k).PipeId;
        const TPipe &p = network.GetPipe(id);
        addRow(rowText(id, p), p.Selected, id);
    }
    // The closed list is sorted by pipe id before it is read, just as the open list is sorted
    // before the first loop.
    network.SortNodeLinksClosedPipeByPipeId();
    for (int k = 1; k <= network.NodeLinksClosedPipeCount; ++k) {
        const int id = network.GetNodeLinkClosedPipe(k).PipeId;
        const TPipe &p = network.GetPipe(id);
        addRow("Closed: " + rowText(id, p), p.Selected, id);
    }
    filling_ = wasFilling;
}

// Every tick change writes each recorded row's state into its pipe's Selected flag, so the network
// always mirrors the list. The label counts every ticked row within MaxListedPipes.
void TConfigForm::CheckListPipesClick()
{
    int count = 0;
    for (int row = 0; row < CheckListPipes->count() && row < MaxListedPipes; ++row) {
        const bool ticked = CheckListPipes->item(row)->checkState() == Qt::Checked;
        const int id = RowPipeIds[static_cast<std::size_t>(row)];
        if (id > 0)
            TheNetwork->GetPipe(id).Selected = ticked;
        if (ticked)
            ++count;
    }
    // RefreshScreenImageOnly is an optional hook for redrawing the drawing so that it shows the
    // new selection.
    if (RefreshScreenImageOnly)
        RefreshScreenImageOnly();
    LabelSelectedPipeCount->setText(QString::number(count) + " pipes selected   ");
}

// The ticked ids are collected before anything changes. Opening or closing a pipe reorders the
// network's link lists, so the loop works from this fixed set rather than from the list rows.
void TConfigForm::CopyPipes(QPushButton *command)
{
    TNetwork &network = *TheNetwork;
    const TPipe &d = *DefaultPipeCopy;
    std::vector<int> ids;
    for (int row = 0; row < CheckListPipes->count() && row < MaxListedPipes; ++row)
        if (CheckListPipes->item(row)->checkState() == Qt::Checked)
            ids.push_back(RowPipeIds[static_cast<std::size_t>(row)]);
    QString message;
    for (int id : ids) {
        if (id <= 0)
            continue;
        TPipe &p = network.GetPipe(id);
        // Copy overwrites the whole pipe, including its name and selection. The name is put back,
        // and Selected is set true so the row stays ticked when the list is rebuilt.
        if (command == BitBtnCopyAllPipeData) {
            const std::string name = p.Name;
            p.Copy(d);
            p.Name = name;
            p.Selected = true;
        } else if (command == BitBtnCopyInternalDiam) {
            p.InnerDiameter_m = d.InnerDiameter_m;
        } else if (command == BitBtnCopyRoughness) {
            p.InnerRoughness_m = d.InnerRoughness_m;
        } else if (command == BitBtnCopyPipeLength) {
            p.Length_m = d.Length_m;
        } else if (command == BitBtnCopyAllDiamData) {
            p.InnerDiameter_m = d.InnerDiameter_m;
            p.NominalDiameterMetric = d.NominalDiameterMetric;
            // The text fields are cut to fixed lengths: 20 characters here, 40 for the material
            // and 100 for the data file. substr keeps a shorter string whole, so an 8-character
            // label is copied unchanged.
            p.NominalDiameterMetricString = d.NominalDiameterMetricString.substr(0, 20);
            p.NominalDiameterImperialString = d.NominalDiameterImperialString.substr(0, 20);
            p.OuterDiameter_m = d.OuterDiameter_m;
            p.WallThickness_m = d.WallThickness_m;
            p.WeightPerMetre_kg = d.WeightPerMetre_kg;
        } else if (command == BitBtnCopyAllMaterialData) {
            p.InnerRoughness_m = d.InnerRoughness_m;
            p.Material = d.Material.substr(0, 40);
            p.ScheduleClass = d.ScheduleClass.substr(0, 20);
            p.PipeDataFilename = d.PipeDataFilename.substr(0, 100);
        } else if (command == BitBtn1) {
            p.LineColor = d.LineColor;
            p.LineWidth = d.LineWidth;
        } else if (command == BitBtnCopyPipeFittings) {
            // The target's fittings are cleared first, so it ends with only the default pipe's
            // fittings and not a merge of both.
            p.FittingSet.Clear();
            p.FittingSet.CopyFittingSet(d.FittingSet);
            p.FittingsPositionPercentageAlongPipe = d.FittingsPositionPercentageAlongPipe;
        } else if (command == BitBtnCopyComponents) {
            // The component count ends at 1 whenever the default pipe has any component, and at 0
            // otherwise. A default holding 2 therefore gives a count of 1 on each target.
            p.ComponentPressure.Clear();
            p.ComponentPressureCount = 0;
            if (d.ComponentPressureCount > 0) {
                p.ComponentPressure.CopyComponentPressure(d.ComponentPressure);
                p.ComponentPressurePositionPercentageAlongPipe = d.ComponentPressurePositionPercentageAlongPipe;
                p.ComponentPressureCount = 1;
            }
        } else if (command == BitBtnOpenPipes) {
            // Only a pipe that is actually in the other state is moved. Opening an already open
            // pipe, or closing an already closed one, changes nothing.
            if (network.IsPipeClosed(id))
                network.RestoreNodeLinkForClosedPipe(id);
        } else if (command == BitBtnClosePipes) {
            if (!network.IsPipeClosed(id))
                network.RemoveNodeLinkAddClosedPipeLink(id);
        }
    }
    // The message is chosen by the same pointer comparisons. The final else catches
    // BitBtnClosePipes, the only connected command not tested above it.
    if (command == BitBtnCopyAllPipeData)
        message = "The Default Pipe values have been copied to the selected pipes.\r\rAny fittings on the default "
                  "pipe were also copied.\r\rThe fluid zone associated with the pipe was copied.";
    else if (command == BitBtnCopyInternalDiam)
        message = "The Internal Pipe Diameter values have been copied to the selected pipes.";
    else if (command == BitBtnCopyRoughness)
        message = "The Pipe Roughness values have been copied to the selected pipes.";
    else if (command == BitBtnCopyPipeLength)
        message = "The Pipe Length values have been copied to the selected pipes.";
    else if (command == BitBtnCopyAllDiamData)
        message = "The Pipe Diameter (internal and outer) values have been copied to the selected pipes.";
    else if (command == BitBtnCopyAllMaterialData)
        message = "The Pipe Material, Schedule and Roughness values have been copied to the selected pipes.";
    else if (command == BitBtn1)
        message = "The Pipe Color has been copied to the selected pipes.";
    else if (command == BitBtnCopyPipeFittings)
        message = "The Fittings have been copied to the selected pipes.";
    else if (command == BitBtnCopyComponents)
        message = "The Component has been copied to the selected pipes.";
    else if (command == BitBtnOpenPipes)
        message = "The selected Pipes have been set to 'open'.";
    else
        message = "The selected Pipes have been set to 'closed'.\r\rClosed pipes will be shown at the bottom of the "
                  "list.";
    // The list is rebuilt because closing or opening moves rows and the copied values change the
    // row text. Ticks are kept through each pipe's Selected flag.
    PopulateCheckListPipes();
    if (RefreshScreen)
        RefreshScreen();
    Dialogs().ShowMessage(TDialogKind::Information, message, this);
}

// --- Node Data page ---------------------------------------------------------------------

void TConfigForm::createNodeDataPage()
{
    // Builds the node page: an image picker, an elevation entry, two demand entries, and a tick
    // list of nodes with copy commands. Values are applied only when a copy command is pressed.
    QGroupBox *group = PageGroup(PanelConfigNodes, " Node Updates ");
    auto *page = new QVBoxLayout(group);
    auto *adjust = new QGroupBox(" Adjust Node Data ", group);
    page->addWidget(adjust);
    auto *grid = new QGridLayout(adjust);
    ImageNodeSymbol = Named<QLabel>("ImageNodeSymbol", adjust);
    ImageNodeSymbol->setMinimumSize(40, 40);
    UpDown1Up = Named<QToolButton>("UpDown1Up", adjust);
    UpDown1Down = Named<QToolButton>("UpDown1Down", adjust);
    UpDown1Up->setArrowType(Qt::UpArrow);
    UpDown1Down->setArrowType(Qt::DownArrow);
    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(UpDown1Up);
    arrows->addWidget(UpDown1Down);
    auto *image = new QHBoxLayout;
    image->addWidget(ImageNodeSymbol);
    image->addLayout(arrows);
    // The symbol and its arrows span rows 1 and 2 of column 0. Column 4 is left empty and takes
    // the stretch, which separates the elevation fields from the demand fields.
    grid->addLayout(image, 1, 0, 2, 1, Qt::AlignTop);
    RightEditJointElevation = Named<TRightEdit>("RightEditJointElevation", adjust);
    LabelJointElevationUnits = Named<QLabel>("LabelJointElevationUnits", adjust);
    grid->addWidget(new QLabel("Elevation", adjust), 1, 1);
    grid->addWidget(RightEditJointElevation, 1, 2);
    grid->addWidget(LabelJointElevationUnits, 1, 3);
    // The heading spans the three demand columns, 5 to 7.
    grid->addWidget(new QLabel("Additional Flows", adjust), 0, 5, 1, 3);
    RightEditDemandIn = Named<TRightEdit>("RightEditDemandIn", adjust);
    LabelDemandInUnits = Named<QLabel>("LabelDemandInUnits", adjust);
    grid->addWidget(new QLabel("Demand In", adjust), 1, 5);
    grid->addWidget(RightEditDemandIn, 1, 6);
    grid->addWidget(LabelDemandInUnits, 1, 7);
    RightEditDemandOut = Named<TRightEdit>("RightEditDemandOut", adjust);
    LabelDemandOutUnits = Named<QLabel>("LabelDemandOutUnits", adjust);
    grid->addWidget(new QLabel("Demand Out", adjust), 2, 5);
    grid->addWidget(RightEditDemandOut, 2, 6);
    grid->addWidget(LabelDemandOutUnits, 2, 7);
    auto note = [adjust](const char *text) {
        auto *label = new QLabel(text, adjust);
        label->setWordWrap(true);
        return label;
    };
    grid->addWidget(note("Note: image will not be copied to tank & end pressure nodes."), 3, 0, 1, 4);
    grid->addWidget(note("Note: Mass flow unit allows copy to different fluid zones."), 3, 5, 1, 3);
    grid->setColumnStretch(4, 1);
    BitBtnNodeUnits = Named<QPushButton>("BitBtnNodeUnits", "Units", adjust);
    grid->addWidget(BitBtnNodeUnits, 4, 0, 1, 2, Qt::AlignLeft);
    // The arrows step the index by one. UpdateNodeImage wraps it back into range.
    connect(UpDown1Up, &QToolButton::clicked, this, [this] { UpDown1Click(true); });
    connect(UpDown1Down, &QToolButton::clicked, this, [this] { UpDown1Click(false); });
    connect(BitBtnNodeUnits, &QPushButton::clicked, this, [this] { SetSelectedTab(1); });
    for (TRightEdit *edit : {RightEditJointElevation, RightEditDemandIn, RightEditDemandOut})
        SelectAllOnEntry(edit);
    // The filters follow the network's own units, as the entries were made for them.
    RightEditJointElevation->OnKeyPress = [this](TRightEdit *sender, char16_t &key) {
        // With no network loaded, the filter falls back to metres here and to kilograms per second
        // for demand.
        const TUnit unit = TheNetwork ? TheNetwork->ConfigOptions.UnitOfElevation : unt_m;
        FilterRealKey(sender, key, true, unitEntryDigits(unit), unitDecimals(unit));
    };
    auto demandFilter = [this](TRightEdit *sender, char16_t &key) {
        const TUnit unit = TheNetwork ? TheNetwork->ConfigOptions.UnitOfMassFlow : unt_kg_sec;
        FilterRealKey(sender, key, true, unitEntryDigits(unit), unitDecimals(unit));
    };
    RightEditDemandIn->OnKeyPress = demandFilter;
    RightEditDemandOut->OnKeyPress = demandFilter;
    // The elevation is kept in metres as RememberedElevation_m, under the same filling_ guard as
    // the pipe entries.
    connect(RightEditJointElevation, &QLineEdit::textChanged, this, [this] {
        if (filling_)
            return;
        bool valid = false;
        const double value = ReadRealFromEdit(RightEditJointElevation, valid, true, true);
        if (valid)
            RememberedElevation_m = convertUnit(working_.UnitOfElevation, unt_m, value);
    });
    // The check uses the same parse as CopyNodes, so an entry that passes here reads as a number
    // there too.
    SetEntryCheck(RightEditJointElevation, QStringLiteral("Elevation"), [this] {
        bool valid = false;
        ReadRealFromEdit(RightEditJointElevation, valid, true, true);
        return valid;
    });

    auto *copy = new QGroupBox(" Copy Node Data to Selected Items:", group);
    page->addWidget(copy, 1);
    CheckListNodes = Named<QListWidget>("CheckListNodes", copy);
    LabelSelectedNodeCount = Named<QLabel>("LabelSelectedNodeCount", copy);
    // Unlike the pipe list, a tick here is not written into the network. CopyNodes reads the ticks
    // straight from the list, and this handler only updates the count.
    connect(CheckListNodes, &QListWidget::itemChanged, this, [this] {
        if (!filling_)
            CheckListNodesClick();
    });
    auto *commands = TickListWithCommands(copy, CheckListNodes, LabelSelectedNodeCount);
    auto command = [&](const char *name, const char *caption) {
        auto *button = Named<QPushButton>(name, caption, copy);
        commands->insertWidget(commands->count() - 1, button);
        connect(button, &QPushButton::clicked, this, [this, button] { CopyNodes(button); });
        return button;
    };
    // In Qt button text "&&" shows as a single ampersand rather than marking a shortcut key.
    BitBtnCopyNodeImageAndElevation = command("BitBtnCopyNodeImageAndElevation", "Copy Image && Elevation");
    BitBtnCopyNodeImage = command("BitBtnCopyNodeImage", "Copy Node Image");
    BitBtnCopyNodeElevation = command("BitBtnCopyNodeElevation", "Copy Node Elevation");
    BitBtnCopyDemandIn = command("BitBtnCopyDemandIn", "Copy Demand - Flow In");
    // CopyNodes treats every demand command other than BitBtnCopyDemandIn as flow out, and BitBtn2
    // is that command.
    BitBtn2 = command("BitBtn2", "Copy Demand - Flow Out");
}

void TConfigForm::UpdateNodeImage()
{
    // The index wraps over 0 to 5. Stepping up from 5 gives 6, which becomes 0, and stepping down
    // from 0 gives -1, which becomes 5.
    if (ChosenNodeImageIndex < 0)
        ChosenNodeImageIndex = 5;
    if (ChosenNodeImageIndex > 5)
        ChosenNodeImageIndex = 0;
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Base));
    {
        // The canvas is scoped so that it is gone before the image is turned into a pixmap. The
        // symbol is drawn centred at 20,20 on a background in the palette's base colour.
        TQtCanvas canvas(&image);
        DrawJoinPointSymbol(canvas, 20, 20, 4, NodeImageColors[static_cast<std::size_t>(ChosenNodeImageIndex)],
                            0x000000);
    }
    ImageNodeSymbol->setPixmap(QPixmap::fromImage(image));
}

void TConfigForm::UpDown1Click(bool up)
{
    // No range check is made here, because UpdateNodeImage wraps the index on every call.
    ChosenNodeImageIndex += up ? 1 : -1;
    UpdateNodeImage();
}

void TConfigForm::PopulateCheckListNodes()
{
    const bool wasFilling = filling_;
    filling_ = true;
    CheckListNodes->clear();
    const TNetwork &network = *TheNetwork;
    const TConfigOptions &w = working_;
    // GetNextNodeId(0) gives the first id, and the loop stops once it returns zero or less. Each
    // id is stored on its row, so nothing depends on row order matching id order.
    for (int id = network.GetNextNodeId(0); id > 0; id = network.GetNextNodeId(id)) {
        const TNode &n = network.GetNode(id);
        std::string text = std::to_string(id) + ", " + n.Name + ", " + NodeTypeName(n.NodeType) + ", " +
                           "Elevation " + convertAndFormat(unt_m, w.UnitOfElevation, n.Elevation_m) + " " +
                           unitName(w.UnitOfElevation);
        // Demand parts appear only for positive flows. A node with none reads like "4, N4, Joint,
        // Elevation 12.0 m".
        if (n.JointSupply_kgs > 0)
            text += ", Demand In=" + convertAndFormat(unt_kg_sec, w.UnitOfMassFlow, n.JointSupply_kgs) + " " +
                    unitName(w.UnitOfMassFlow);
        if (n.JointDischarge_kgs > 0)
            text += ", Demand Out=" + convertAndFormat(unt_kg_sec, w.UnitOfMassFlow, n.JointDischarge_kgs) + " " +
                    unitName(w.UnitOfMassFlow);
        auto *item = new QListWidgetItem(Q(text), CheckListNodes);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(n.Selected ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, id);
    }
    filling_ = wasFilling;
}

void TConfigForm::CheckListNodesClick()
{
    // The count is taken afresh from the list, so it stays right after a rebuild.
    LabelSelectedNodeCount->setText(QString::number(static_cast<int>(tickedNodeIds().size())) +
                                    " nodes selected   ");
}

std::vector<int> TConfigForm::tickedNodeIds() const
{
    std::vector<int> ids;
    // The ids come from each row's UserRole data, as set in PopulateCheckListNodes.
    for (int row = 0; row < CheckListNodes->count(); ++row)
        if (CheckListNodes->item(row)->checkState() == Qt::Checked)
            ids.push_back(CheckListNodes->item(row)->data(Qt::UserRole).toInt());
    return ids;
}

void TConfigForm::CopyNodes(QPushButton *command)
{
    TNetwork &network = *TheNetwork;
    // The image-only command reads no entry. Both elevation commands read the elevation entry, and
    // both demand commands read their own demand entry.
    const bool demand = command == BitBtnCopyDemandIn || command == BitBtn2;
    const bool elevation = command == BitBtnCopyNodeElevation || command == BitBtnCopyNodeImageAndElevation;
    double value = 0;
    if (demand || elevation) {
        TRightEdit *edit = command == BitBtnCopyDemandIn ? RightEditDemandIn
                           : command == BitBtn2          ? RightEditDemandOut
                                                         : RightEditJointElevation;
        bool valid = false;
        // The value is parsed once, before the loop. A bad entry stops the whole command before
        // any node is changed.
        value = ReadRealFromEdit(edit, valid, true, true);
        // A lone "-" reads as zero while typing; as a value to copy it is no number.
        if (!valid || edit->text().trimmed() == "-") {
            Dialogs().ShowMessage(TDialogKind::Information,
                                  demand ? "The Demand Flow value did not convert to a valid number.\r\r "
                                         : "The Elevation value did not convert to a valid number.\r\r ",
                                  this);
            return;
        }
    }
    const TConfigOptions &w = working_;
    for (int id : tickedNodeIds()) {
        TNode &n = network.GetNode(id);
        // Elevation is set on nodes of every type. Image and demand changes reach only Joint
        // nodes.
        if (elevation)
            n.Elevation_m = convertUnit(w.UnitOfElevation, unt_m, value);
        if ((command == BitBtnCopyNodeImage || command == BitBtnCopyNodeImageAndElevation) && n.NodeType == Joint)
            n.NodeImageIndex = ChosenNodeImageIndex;
        if (demand && n.NodeType == Joint) {
            // Each node uses the fluid of its own zone, so the same mass flow gives a different
            // volume flow in different zones.
            const TFluid &f = network.FluidZones[static_cast<std::size_t>(network.GetNodeFluidZoneIndex(id))].Fluid;
            const double kgs = convertUnit(w.UnitOfMassFlow, unt_kg_sec, value);
            const double m3s = convertFlowUnit(unt_kg_sec, unt_m3_sec, std_15degC_101325Pa, kgs, f.density_kgs_m3, 0,
                                               288.15, 1.01325);
            const double scmh = convertFlowUnit(unt_kg_sec, unt_SCMH, w.GasFlowTemperaturePressureModel, kgs,
                                                f.density_kgs_m3, f.pressure_bar_g, f.degrees_K, w.Atmosphere_bar_a);
            // All three flow forms are stored, and the node is switched to mass flow so the typed
            // mass value is the one it uses.
            n.JointDemandUseFlowType = MassFlow;
            if (command == BitBtnCopyDemandIn) {
                n.JointSupply_kgs = kgs;
                n.JointSupply_m3s = m3s;
                n.JointSupply_SCMH = scmh;
            } else {
                n.JointDischarge_kgs = kgs;
                n.JointDischarge_m3s = m3s;
                n.JointDischarge_SCMH = scmh;
            }
        }
    }
    // The rebuild runs under filling_, so it triggers no count update, and the count is refreshed
    // explicitly afterwards.
    PopulateCheckListNodes();
    CheckListNodesClick();
    if (RefreshScreen)
        RefreshScreen();
    QString message;
    // Both demand commands share one message. Only the image commands add the note about tank and
    // end pressure nodes.
    if (demand)
        message = "The specified demand flow has been copied to the selected nodes.\r\r";
    else if (command == BitBtnCopyNodeElevation)
        message = "The specified elevation has been copied to the selected nodes.\r\r";
    else if (command == BitBtnCopyNodeImageAndElevation)
        message = "The elevation and chosen image have been copied to the selected nodes.\r\rNote: Image changes were "
                  "not made to nodes of type tank or end pressures.";
    else
        message = "The chosen image has been copied to the selected nodes.\r\rNote: Image changes were not made to "
                  "nodes of type tank or end pressures.";
    Dialogs().ShowMessage(TDialogKind::Information, message, this);
}

} // namespace tessaran
