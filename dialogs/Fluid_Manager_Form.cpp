/*
 * A modal Qt dialog that shows the fluid database, lets the user take a fluid for the caller, and
 * adds or removes database entries. OpenFluidDataManager loads the four category files on the
 * first opening, or again after a load that was not whole, and offers to import the old combined
 * file. It then copies the caller's fluid into the top row of boxes and runs the dialog; Save
 * reads those boxes back into the caller's fluid. The list shows one state at a time by hiding the
 * other state's rows, and keeps a selected row and a top row for each state. Each change to the
 * set is followed by rewriting that category's file, and when the file did not load whole or the
 * write fails, the set is restored from a snapshot taken before the change. Fluids are held in K,
 * bar g, kg/m3 and bar a and converted to metric or imperial only for display and entry.
 */
#include "dialogs/Fluid_Manager_Form.h"
#include "platform/qt/Window_Fit.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <numeric>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/qt/Dialog_Keys.h"
#include "dialogs/Dialog_Look.h"
#include "dialogs/File_Header_Display.h"
#include "dialogs/GasDataCalc_Form.h"
#include "dialogs/Gravity_Helper_Form.h"
#include "dialogs/String_Grid_Procedures.h"
#include "platform/Stream.h"
#include "platform/TextFile.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Stored_Text_Check.h"
#include "units/Unit_Format.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {

namespace {

QString q(const std::string &text) { return QString::fromStdString(text); }

// Every vapour-pressure conversion between bar a and kPa a or psi a is given this value.
constexpr double AnyAtmosphere_bar_a = 1.01325;
// Height in pixels of each list row; together with ListHeight it sets the page size for paging.
constexpr int RowHeight = 18;
// Width kept on the screen for the buttons beside the list and the margins.
constexpr int ButtonColumnRoom = 280;
// TopPanelColour is the top band's normal colour; TransferColour is flashed there for 500 ms after
// a transfer.
const QColor TopPanelColour(227, 243, 255);
const QColor TransferColour(192, 192, 192);
// Eight columns in the order of Titles. TitleColumnWidths also sizes the boxes below the headings,
// which makes its last entry the width of the State combo box.
const std::vector<int> ListColumnWidths = {141, 75, 70, 80, 80, 80, 80, 45};
const std::vector<int> TitleColumnWidths = {141, 75, 70, 80, 80, 80, 80, 65};

// Declared early because WidthsForTitles measures these headings.
QStringList Titles(bool metric, bool gases);

// The design's widths, widened where the desktop's font draws a heading of
// either unit system or fluid kind wider.
std::vector<int> WidthsForTitles(std::vector<int> widths, const QFontMetrics &metrics)
{
    // All four heading sets are measured, so column widths do not change when units or kind are
    // switched. Each line of a heading needs its text width plus 10 pixels; if "Vapour Press."
    // measures 90 px, that column widens from 80 to 100.
    for (bool metric : {true, false})
        for (bool gases : {true, false}) {
            const QStringList titles = Titles(metric, gases);
            for (std::size_t col = 0; col < widths.size() && col < std::size_t(titles.size()); ++col)
                for (const QString &line : titles[int(col)].split(QLatin1Char('\n')))
                    widths[col] = std::max(widths[col], metrics.horizontalAdvance(line) + 10);
        }
    return widths;
}

const QString NameBlank = QStringLiteral("The fluid name cannot be blank.");
const QString DataIncomplete = QStringLiteral("The fluid data is not complete.\rPlease enter missing data.");

// LoadOrder[i] is the enumerator whose value is i, so unreadable_ can be indexed either by loop
// position or by category.
constexpr TFluidCategory LoadOrder[4] = {TFluidCategory::StandardLiquids, TFluidCategory::UserLiquids,
                                         TFluidCategory::StandardGases, TFluidCategory::UserGases};

// Draws the user-entry mark in column 0 of a user entry's row.
class TUserMarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // DisplayFluidDataList stores the entry's user flag under Qt::UserRole in the row's first
        // cell.
        if (index.column() != 0 || !index.data(Qt::UserRole).toBool())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(QColor(0, 120, 215));
        painter->setPen(Qt::NoPen);
        // The dot is at most 10 px and shrinks to fit short rows; it is centred vertically inside
        // the name column.
        const int size = std::min(10, option.rect.height() - 4);
        painter->drawEllipse(QRect(option.rect.x() + 113, option.rect.center().y() - size / 2, size, size));
        painter->restore();
    }
};

// Two-line heading: the quantity over its unit.
QString TitleText(const char *first, const QString &second) { return QString::fromUtf8(first) + "\n" + second; }

QStringList Titles(bool metric, bool gases)
{
    // Only the seventh heading changes with the kind shown: the heat ratio for gases, vapour
    // pressure for liquids.
    return {QStringLiteral("Name"),
            QStringLiteral("Formula"),
            TitleText("Temperature", metric ? "°C" : "°F"),
            TitleText("Pressure", metric ? "bar g" : "psi g"),
            TitleText("Density", metric ? "kg/m³" : "lb/ft³"),
            TitleText("Viscosity", "Centipoise"),
            gases ? TitleText("Specific Heat", "Ratio")
                  : TitleText("Vapour Press.", metric ? "kPa (abs)" : "psi (abs)"),
            QStringLiteral("State")};
}

TStringGridWidget *MakeTitleGrid(const char *name, QWidget *parent)
{
    // A one-row grid used only for its header as a heading strip, with fixed sizes and no scroll
    // bars.
    auto *grid = Named<TStringGridWidget>(name, parent);
    grid->SetColCount(8);
    grid->SetRowCount(1);
    grid->horizontalHeader()->setFixedHeight(32);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setFixedHeight(34);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setFrameShape(QFrame::NoFrame);
    StringGridSetColumnWidths(grid, WidthsForTitles(TitleColumnWidths, grid->horizontalHeader()->fontMetrics()), 1);
    return grid;
}

// Header sections drawn with a white-to-blue gradient.
const QString TitleStyle = QStringLiteral(
    "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #c8dcf0);"
    " padding-left: 2px; padding-top: 2px; }");

} // namespace

TFluidDataManagerForm::TFluidDataManagerForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FluidDataManagerForm"));
    setWindowTitle(QStringLiteral("Fluid data"));
    // Kept with a trailing slash, so relative paths are appended directly.
    ProgramFolder = QDir(QCoreApplication::applicationDirPath()).absolutePath().toStdString() + "/";
    GasDataCalcForm = new TFormGasDataCalc(this);
    SpecificGravityForm = new TFormSpecificGravity(this);

    const std::vector<int> titleWidths = WidthsForTitles(TitleColumnWidths, fontMetrics());
    // Builds one row of boxes; the prefix "Fm" or "User" gives their object names.
    auto makeBoxes = [&titleWidths](const char *prefix, QWidget *panel) {
        auto name = [prefix](const char *part) { return QByteArray(prefix) + part; };
        TFluidBoxes boxes{};
        boxes.Name = Named<QLineEdit>(name("EditName").constData(), panel);
        boxes.Formula = Named<QLineEdit>(name("EditFormula").constData(), panel);
        WarnOfCharactersNotStored(boxes.Name);
        WarnOfCharactersNotStored(boxes.Formula);
        boxes.Temperature = Named<TRightEdit>(name("EditTemperature").constData(), panel);
        boxes.Pressure = Named<TRightEdit>(name("EditPressure").constData(), panel);
        boxes.Density = Named<TRightEdit>(name("EditDensity").constData(), panel);
        boxes.Viscosity = Named<TRightEdit>(name("EditViscosity").constData(), panel);
        boxes.LastValue = Named<TRightEdit>(name("EditLastValue").constData(), panel);
        boxes.State = Named<QComboBox>(name("ComboBoxFluidState").constData(), panel);
        boxes.State->addItems({QStringLiteral("Liquid"), QStringLiteral("Gas")});
        // Typing is limited to the same lengths the set cuts names and formulas to.
        boxes.Name->setMaxLength(TFluid::NameLength);
        boxes.Formula->setMaxLength(TFluid::ChemicalFormulaLength);
        // Each filter passes FilterRealKey whether a minus sign is allowed, plus the two digit
        // limits. Temperature gets 3 as its last limit, matching the 3 decimals it is stored with.
        auto filter = [](bool negative, int pre, int post) {
            return [negative, pre, post](TRightEdit *sender, char16_t &key) {
                FilterRealKey(sender, key, negative, pre, post);
            };
        };
        boxes.Temperature->OnKeyPress = filter(true, 6, 3);
        boxes.Viscosity->OnKeyPress = filter(true, 6, 6);
        boxes.Pressure->OnKeyPress = filter(false, 6, 6);
        boxes.Density->OnKeyPress = filter(false, 6, 6);
        boxes.LastValue->OnKeyPress = filter(false, 6, 6);
        QLineEdit *all[] = {boxes.Name,    boxes.Formula,   boxes.Temperature, boxes.Pressure,
                            boxes.Density, boxes.Viscosity, boxes.LastValue};
        // Each of the seven edit boxes is its heading's width plus 2, so the boxes line up under
        // the columns; the combo box uses the eighth width.
        for (int i = 0; i < 7; ++i) {
            all[i]->setFixedWidth(titleWidths[static_cast<std::size_t>(i)] + 2);
            SelectAllOnEntry(all[i]);
        }
        boxes.State->setFixedWidth(titleWidths[7] + 2);
        return boxes;
    };
    // Zero spacing makes the boxes meet like grid cells. SpecificGravity must be set before this
    // runs, because it is added to the row.
    auto boxRow = [](const TFluidBoxes &boxes) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        for (QWidget *box : std::initializer_list<QWidget *>{boxes.Name, boxes.Formula, boxes.Temperature,
                                                             boxes.Pressure, boxes.Density, boxes.Viscosity,
                                                             boxes.LastValue, boxes.State, boxes.SpecificGravity})
            row->addWidget(box);
        row->addStretch();
        return row;
    };

    // Top band: the working fluid.
    TopPanel = Named<QFrame>("TopPanel", this);
    FmTitleStringGrid = MakeTitleGrid("FmTitleStringGrid", TopPanel);
    Fm = makeBoxes("Fm", TopPanel);
    FmComboBoxFluidState = Fm.State;
    BitBtnSpecificGravity = Named<QPushButton>("BitBtnSpecificGravity", QStringLiteral("SG"), TopPanel);
    // Set here, before boxRow(Fm) below adds the button to the row.
    Fm.SpecificGravity = BitBtnSpecificGravity;
    RevertToOriginalBitBtn = Named<QPushButton>("RevertToOriginalBitBtn", QStringLiteral("Cancel"), TopPanel);
    CloseWindowBitBtn = Named<QPushButton>("CloseWindowBitBtn", QStringLiteral("Save"), TopPanel);
    {
        auto *layout = new QVBoxLayout(TopPanel);
        auto *head = new QHBoxLayout;
        head->addWidget(new QLabel(QStringLiteral("Fluid properties:"), TopPanel));
        head->addStretch();
        head->addWidget(RevertToOriginalBitBtn);
        head->addWidget(CloseWindowBitBtn);
        layout->addLayout(head);
        layout->addWidget(FmTitleStringGrid);
        layout->addLayout(boxRow(Fm));
    }

    // Middle band: the database.
    auto *middle = Named<QFrame>("MiddlePanel", this);
    FluidDataStringGrid = Named<TStringGridWidget>("FluidDataStringGrid", middle);
    FluidDataStringGrid->SetColCount(8);
    // The full capacity to start with; after loading, the row count follows the number of entries.
    FluidDataStringGrid->SetRowCount(FluidDataSetSize);
    FluidDataStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FluidDataStringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FluidDataStringGrid->verticalHeader()->setDefaultSectionSize(RowHeight);
    FluidDataStringGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FluidDataStringGrid->horizontalHeader()->setFixedHeight(32);
    FluidDataStringGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FluidDataStringGrid->setItemDelegate(new TUserMarkDelegate(FluidDataStringGrid));
    // ListHeight sets the list height while the new-entry panel is closed;
    // CreateNewEntryBitBtnClick shortens it.
    FluidDataStringGrid->setFixedHeight(ListHeight);
    const std::vector<int> listWidths =
        WidthsForTitles(ListColumnWidths, FluidDataStringGrid->horizontalHeader()->fontMetrics());
    StringGridSetColumnWidths(FluidDataStringGrid, listWidths, 0);
    // At least 680 px, or the sum of the column widths plus 24 px.
    FluidDataStringGrid->setMinimumWidth(std::max(680, std::accumulate(listWidths.begin(), listWidths.end(), 24)));
    for (TStringGridWidget *grid : {FmTitleStringGrid, FluidDataStringGrid})
        grid->horizontalHeader()->setStyleSheet(TitleStyle);
    MetricRadioButton = Named<QRadioButton>("MetricRadioButton", QStringLiteral("Metric"), middle);
    ImperialRadioButton = Named<QRadioButton>("ImperialRadioButton", QStringLiteral("Imperial"), middle);
    auto *units = new QGroupBox(middle);
    {
        auto *layout = new QHBoxLayout(units);
        layout->addWidget(MetricRadioButton);
        layout->addWidget(ImperialRadioButton);
    }
    ShowFluidTypeOptionsRadioGroup = Named<QGroupBox>("ShowFluidTypeOptionsRadioGroup", middle);
    // Created without a parent; adding them to the group box's layout reparents them.
    LiquidsRadioButton = Named<QRadioButton>("LiquidsRadioButton", QStringLiteral("Liquids"));
    GasesRadioButton = Named<QRadioButton>("GasesRadioButton", QStringLiteral("Gases"));
    {
        auto *layout = new QHBoxLayout(ShowFluidTypeOptionsRadioGroup);
        layout->addWidget(LiquidsRadioButton);
        layout->addWidget(GasesRadioButton);
    }
    CreateNewEntryBitBtn = Named<QPushButton>("CreateNewEntryBitBtn", QStringLiteral("Add New Fluid"), middle);
    RemoveEntryBitBtn = Named<QPushButton>("RemoveEntryBitBtn", QStringLiteral("Remove Fluid"), middle);
    CalculateGasDataBitBtn = Named<QPushButton>("CalculateGasDataBitBtn", QStringLiteral("Calculate Gas Data"), middle);
    UseSelectedFluidBitBtn =
        Named<QPushButton>("UseSelectedFluidBitBtn", QStringLiteral("Transfer Selected Fluid"), middle);
    PreviousPageBitBtn = Named<QPushButton>("PreviousPageBitBtn", QStringLiteral("Previous Page"), middle);
    NextPageBitBtn = Named<QPushButton>("NextPageBitBtn", QStringLiteral("Next Page"), middle);
    {
        auto *layout = new QGridLayout(middle);
        layout->addWidget(new QLabel(QStringLiteral("Fluid Properties Database:"), middle), 0, 0);
        layout->addWidget(FluidDataStringGrid, 1, 0, 8, 1);
        layout->addWidget(units, 1, 1);
        layout->addWidget(ShowFluidTypeOptionsRadioGroup, 2, 1);
        layout->addWidget(UseSelectedFluidBitBtn, 3, 1);
        layout->addWidget(CalculateGasDataBitBtn, 4, 1);
        layout->addWidget(PreviousPageBitBtn, 5, 1);
        layout->addWidget(NextPageBitBtn, 6, 1);
        layout->addWidget(CreateNewEntryBitBtn, 7, 1);
        layout->addWidget(RemoveEntryBitBtn, 8, 1);
    }

    // Bottom band: a new database entry.
    AddFluidPanel = Named<QFrame>("AddFluidPanel", this);
    UserTitleStringGrid = MakeTitleGrid("UserTitleStringGrid", AddFluidPanel);
    UserTitleStringGrid->horizontalHeader()->setStyleSheet(TitleStyle);
    User = makeBoxes("User", AddFluidPanel);
    UserComboBoxFluidState = User.State;
    BitBtnAddFluidDataSpecificGravity =
        Named<QPushButton>("BitBtnAddFluidDataSpecificGravity", QStringLiteral("SG"), AddFluidPanel);
    User.SpecificGravity = BitBtnAddFluidDataSpecificGravity;
    BitBtn2 = Named<QPushButton>("BitBtn2", QStringLiteral("Transfer Selected Fluid"), AddFluidPanel);
    CloseNewEntryBitBtn = Named<QPushButton>("CloseNewEntryBitBtn", QStringLiteral("Cancel"), AddFluidPanel);
    AddNewEntryBitBtn = Named<QPushButton>("AddNewEntryBitBtn", QStringLiteral("Add to Fluid Data"), AddFluidPanel);
    {
        auto *layout = new QVBoxLayout(AddFluidPanel);
        auto *head = new QHBoxLayout;
        head->addWidget(new QLabel(QStringLiteral("Add fluid data:"), AddFluidPanel));
        head->addStretch();
        head->addWidget(BitBtn2);
        head->addWidget(CloseNewEntryBitBtn);
        head->addWidget(AddNewEntryBitBtn);
        layout->addLayout(head);
        layout->addWidget(UserTitleStringGrid);
        layout->addLayout(boxRow(User));
    }
    // Shown only by Add New Fluid.
    AddFluidPanel->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TopPanel);
    layout->addWidget(middle);
    layout->addWidget(AddFluidPanel);
    setMinimumWidth(850);

    // Without autoDefault, Enter does not press whichever button has focus; SetDialogKeys decides
    // what Enter does.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    // Enter confirms, Escape cancels.
    SetDialogKeys(this, CloseWindowBitBtn);
    // Escape with the new-fluid panel open closes the panel, not the form.
    SetPanelKeys(AddFluidPanel, AddNewEntryBitBtn, CloseWindowBitBtn, [this] { CloseNewEntryBitBtn->click(); });

    // Restores the top band's colour 500 ms after a transfer flash.
    SelectNewSizeTimer = Named<QTimer>("SelectNewSizeTimer", this);
    SelectNewSizeTimer->setSingleShot(true);
    connect(SelectNewSizeTimer, &QTimer::timeout, this, [this] {
        SelectNewSizeTimer->stop();
        PaintDialogBackground(TopPanel, TopPanelColour);
    });

    connect(CloseWindowBitBtn, &QPushButton::clicked, this, [this] { CloseWindowBitBtnClick(); });
    // Cancel leaves the caller's fluid untouched and FluidSaved false.
    connect(RevertToOriginalBitBtn, &QPushButton::clicked, this, [this] { reject(); });
    connect(UseSelectedFluidBitBtn, &QPushButton::clicked, this, [this] { UseSelectedFluidBitBtnClick(); });
    connect(FluidDataStringGrid, &QTableWidget::cellDoubleClicked, this, [this] { UseSelectedFluidBitBtnClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(CreateNewEntryBitBtn, &QPushButton::clicked, this, [this] { CreateNewEntryBitBtnClick(); });
    connect(CloseNewEntryBitBtn, &QPushButton::clicked, this, [this] { CloseNewEntryBitBtnClick(); });
    connect(AddNewEntryBitBtn, &QPushButton::clicked, this, [this] { AddNewEntryBitBtnClick(); });
    connect(RemoveEntryBitBtn, &QPushButton::clicked, this, [this] { RemoveEntryBitBtnClick(); });
    connect(CalculateGasDataBitBtn, &QPushButton::clicked, this, [this] { CalculateGasDataBitBtnClick(); });
    connect(LiquidsRadioButton, &QRadioButton::clicked, this, [this] { ShowFluidTypeOptionsRadioGroupClick(); });
    connect(GasesRadioButton, &QRadioButton::clicked, this, [this] { ShowFluidTypeOptionsRadioGroupClick(); });
    connect(MetricRadioButton, &QRadioButton::clicked, this, [this] { MetricRadioButtonClick(); });
    connect(ImperialRadioButton, &QRadioButton::clicked, this, [this] { MetricRadioButtonClick(); });
    connect(FmComboBoxFluidState, &QComboBox::activated, this, [this] { FmComboBoxFluidStateChange(); });
    // Changing the new entry's state switches the list to the same kind and shows or hides its SG
    // button.
    connect(UserComboBoxFluidState, &QComboBox::activated, this, [this] {
        SetListState(User.State->currentText() == "Gas");
        ShowStateOfBoxes(User);
    });
    connect(PreviousPageBitBtn, &QPushButton::clicked, this, [this] { PreviousPage(); });
    connect(NextPageBitBtn, &QPushButton::clicked, this, [this] { NextPage(); });
    connect(BitBtnSpecificGravity, &QPushButton::clicked, this, [this] { SpecificGravityClick(Fm); });
    connect(BitBtnAddFluidDataSpecificGravity, &QPushButton::clicked, this, [this] { SpecificGravityClick(User); });
    // Pressing any heading clears the selection, and only the name heading flips the sort.
    connect(FluidDataStringGrid->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int column) {
        StringGridClearSelection(FluidDataStringGrid);
        if (column == 0)
            SortFromTitle();
    });
    connect(FluidDataStringGrid, &QTableWidget::currentCellChanged, this,
            [this](int row) { FluidDataStringGridClick(row + 1); });

    InstallFileDataKey(this, &FileHeader, false);
    LiquidsRadioButton->setChecked(true);
    // Start-up choices; each opening sets the unit button again from its Metric argument.
    ImperialRadioButton->setChecked(true);
}

TFluidDataManagerForm::~TFluidDataManagerForm() = default;

std::string TFluidDataManagerForm::FluidFilePath(const std::string &fileName) const
{
    // Both lookup paths are the FluidTables folder plus the file name, under the user folder or
    // the program folder.
    const std::string relative = std::string(TFluidFileNames::Folder) + "/" + fileName;
    // The user's copy wins whatever it is: one that cannot be read is refused
    // with the reason, never passed over for the shipped one.
    if (!UserFolder.empty() && QFileInfo(q(UserFolder + relative)).exists())
        return UserFolder + relative;
    // Used when no user folder is set or the user has no copy of this file.
    return ProgramFolder + relative;
}

std::string TFluidDataManagerForm::FluidWritePath(const std::string &fileName) const
{
    if (UserFolder.empty())
        return ProgramFolder + std::string(TFluidFileNames::Folder) + "/" + fileName;
    // The user's folder is made on first use.
    const std::string folder = UserFolder + std::string(TFluidFileNames::Folder);
    // A folder that cannot be made shows up as a failed write in WriteFluidFile.
    QDir().mkpath(q(folder));
    return folder + "/" + fileName;
}

// --- Files ----------------------------------------------------------------

bool TFluidDataManagerForm::LoadFluidDataSetFromText(const std::string &path)
{
    // A missing file counts as loaded with no fluids.
    if (!QFileInfo(q(path)).exists())
        return true;
    std::istringstream f;
    try {
        f = ReadTextFile(path);
    } catch (const EStreamError &error) {
        // Read errors are turned into the set's exception so that loadDatabase's handler marks the
        // category unreadable.
        throw EFluidDataSetClass(error.what());
    }
    // A file without even its header line holds no fluids.
    if (!HasAnotherTextLine(f))
        return true;
    // Consumes the header line, so the loaders start at the file's second line.
    FileHeader.LoadFromText(f);
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    // The extension counts only when the last dot comes after the last slash. Example:
    // "/a.b/FluidTables/trn_Liquids.trli" gives ".trli", while "/a.b/FluidTables/file" gives an
    // empty string.
    const std::string extension =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string() : path.substr(dot);
    // An unrecognised extension loads nothing and still counts as success.
    std::string tooLarge;
    if (extension == TFluidFileNames::StandardLiquidsExtension)
        tooLarge = FluidDataSet.LoadFromText_LiquidsDataSet(f);
    else if (extension == TFluidFileNames::UserLiquidsExtension)
        tooLarge = FluidDataSet.LoadFromText_UserLiquidsDataSet(f);
    else if (extension == TFluidFileNames::StandardGasesExtension)
        tooLarge = FluidDataSet.LoadFromText_GasesDataSet(f);
    else if (extension == TFluidFileNames::UserGasesExtension)
        tooLarge = FluidDataSet.LoadFromText_UserGasesDataSet(f);
    else if (extension == TFluidFileNames::OldFluidsExtension)
        tooLarge = FluidDataSet.LoadFromText_V639FluidsDataSet(f);
    // The list's rows follow the count even after a partial load.
    SetFluidDataGrid_MinimumRowCount();
    if (!tooLarge.empty()) {
        Dialogs().ShowMessageBox({TDialogKind::Error, q(tooLarge), DialogAbort, this, std::nullopt, QString()});
        // False here means the file was too large and none of its entries were added.
        return false;
    }
    return true;
}

namespace {

// The whole file is written to a temporary file that replaces the old one
// only when complete.
void WriteFluidFile(const std::string &path, TFileHeader &header, const TFluidDataSet &set, TFluidCategory category)
{
    std::ostringstream text(std::ios::binary);
    // Stamps the header with the writer's version and leaves the other two fields empty.
    header.SetData(TFluidFileNames::Version, "", "");
    header.SaveToText(text);
    // Only this category's entries are written after the header.
    set.SaveToText(category, text);
    const std::string bytes = text.str();
    try {
        SaveFileAtomically(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    } catch (const EStreamError &) {
        // Write errors become the set's exception, which callers catch as std::exception.
        throw EFluidDataSetClass("Cannot write file " + path);
    }
}

} // namespace

void TFluidDataManagerForm::SaveFluidDataStandardLiquids_ToText(const std::string &path)
{
    // The four savers differ only in the category written.
    WriteFluidFile(path, FileHeader, FluidDataSet, TFluidCategory::StandardLiquids);
}

void TFluidDataManagerForm::SaveFluidDataUserLiquids_ToText(const std::string &path)
{
    WriteFluidFile(path, FileHeader, FluidDataSet, TFluidCategory::UserLiquids);
}

void TFluidDataManagerForm::SaveFluidDataStandardGases_ToText(const std::string &path)
{
    WriteFluidFile(path, FileHeader, FluidDataSet, TFluidCategory::StandardGases);
}

void TFluidDataManagerForm::SaveFluidDataUserGases_ToText(const std::string &path)
{
    WriteFluidFile(path, FileHeader, FluidDataSet, TFluidCategory::UserGases);
}

void TFluidDataManagerForm::CheckForAndLoadOldVersionOfFluidFile()
{
    const std::string oldName =
        std::string(TFluidFileNames::OldFluids) + std::string(TFluidFileNames::OldFluidsExtension);
    const std::string path = FluidFilePath(oldName);
    // Only a regular file is imported.
    if (!QFileInfo(q(path)).isFile())
        return;
    // The import rewrites both user files from the set: not while either
    // of them is only partly in it.
    if (unreadable_[static_cast<std::size_t>(TFluidCategory::UserLiquids)] ||
        unreadable_[static_cast<std::size_t>(TFluidCategory::UserGases)])
        return;
    TMessageBoxRequest question{TDialogKind::Confirmation,
                                QStringLiteral("User defined Fluid data from an old version of Tessaran has been "
                                               "found in file: \r\r") +
                                    q(oldName) + "\r\r" + "Import and Save this data to the latest Fluid Database?" +
                                    "\r",
                                DialogYesNo,
                                nullptr,
                                std::nullopt,
                                QString()};
    if (Dialogs().ShowMessageBox(question) != DialogYes)
        return;
    // The snapshot lets a failed import leave the set as it was.
    const TSnapshot before = snapshot();
    try {
        // The old file's entries are appended to the set already loaded, each flagged user or
        // standard by its last character.
        if (!LoadFluidDataSetFromText(path)) {
            restore(before);
            return;
        }
        const std::string gases = FluidWritePath(FluidCategoryFileName(TFluidCategory::UserGases));
        const std::string liquids = FluidWritePath(FluidCategoryFileName(TFluidCategory::UserLiquids));
        // Each user file is rewritten from every user entry of its kind now in the set, the
        // earlier ones and the imported ones alike.
        SaveFluidDataUserGases_ToText(gases);
        SaveFluidDataUserLiquids_ToText(liquids);
    } catch (const std::exception &error) {
        restore(before);
        Dialogs().ShowMessage(TDialogKind::Error, q(error.what()), this);
        return;
    }
    const std::string renamed =
        std::string(TFluidFileNames::OldFluidsRenamed) + std::string(TFluidFileNames::OldFluidsRenamedExtension);
    const QString renamedPath = QFileInfo(q(path)).dir().filePath(q(renamed));
    // The rename is refused when a renamed copy already exists, so it is never overwritten. The
    // data is already saved by this point, so a failure only informs the user.
    if (QFileInfo::exists(renamedPath) || !QFile::rename(q(path), renamedPath))
        Dialogs().ShowMessage(
            TDialogKind::Information,
            QStringLiteral("Could not rename ") + q(oldName) + "\r\r" + "Check file permissions." + "\r\r" +
                "On restarting Tessaran may ask whether to import of the file again. " +
                "If the file imported successfully then re-importing will duplicate fluid data entries. " + "\r\r" +
                "It is recommended that you check if the import of old user fluid data was successful and if so " +
                "then manually rename the file listed above to avoid further import of the same data." + "\r",
            this);
}

void TFluidDataManagerForm::loadDatabase()
{
    // A reload starts from an empty set with every unreadable flag reset.
    FluidDataSet.ClearFluidDataArray();
    unreadable_ = {};
    bool whole = true;
    for (int i = 0; i < 4; ++i) {
        try {
            // A too-large file returns false, and a bad line or a read error throws; both mark the
            // category unreadable, so rewriteCategory later refuses to overwrite it.
            if (!LoadFluidDataSetFromText(FluidFilePath(FluidCategoryFileName(LoadOrder[i])))) {
                unreadable_[static_cast<std::size_t>(i)] = true;
                whole = false;
            }
        } catch (const std::exception &error) {
            unreadable_[static_cast<std::size_t>(i)] = true;
            whole = false;
            Dialogs().ShowMessage(TDialogKind::Error, q(FluidCategoryFileName(LoadOrder[i])) + "\r\r" + q(error.what()),
                                  this);
        }
    }
    // Runs after the four loads so the unreadable flags of both user files are known.
    CheckForAndLoadOldVersionOfFluidFile();
    // The database is always sorted ascending after loading.
    FluidDataSet.SortFluidDataSet(true);
    // A database that did not load whole is read again at the next opening.
    firstOpening_ = !whole;
}

TFluidDataManagerForm::TSnapshot TFluidDataManagerForm::snapshot() const
{
    // Each fluid is copied by value, because the set's pointers lead to slots that later changes
    // overwrite.
    TSnapshot saved;
    saved.reserve(static_cast<std::size_t>(FluidDataSet.FluidCount));
    for (int i = 1; i <= FluidDataSet.FluidCount; ++i)
        saved.emplace_back(*FluidDataSet.FluidDataArray[i].Fluid, FluidDataSet.FluidDataArray[i].Is_UserFluidData);
    return saved;
}

void TFluidDataManagerForm::restore(const TSnapshot &saved)
{
    // Rebuilt by adding in the saved order. AddFluidDataRec copies from the local, so its address
    // need not outlive the call.
    FluidDataSet.ClearFluidDataArray();
    for (const auto &[fluid, isUser] : saved) {
        TFluid copy = fluid;
        FluidDataSet.AddFluidDataRec({&copy, isUser});
    }
}

bool TFluidDataManagerForm::rewriteCategory(TFluidCategory category)
{
    const std::string name = FluidCategoryFileName(category);
    // Rewriting a file that loaded only in part would drop the entries that were never read.
    if (unreadable_[static_cast<std::size_t>(category)]) {
        Dialogs().ShowMessage(TDialogKind::Error,
                              QStringLiteral("The file ") + q(name) +
                                  " did not load completely when the fluid database was opened, so it is not "
                                  "rewritten.\r\rThe change has not been made.",
                              this);
        return false;
    }
    try {
        WriteFluidFile(FluidWritePath(name), FileHeader, FluidDataSet, category);
        return true;
    } catch (const std::exception &error) {
        Dialogs().ShowMessage(TDialogKind::Error, q(error.what()) + "\r\rThe change has not been made.", this);
        return false;
    }
}

// --- Opening --------------------------------------------------------------

void TFluidDataManagerForm::OpenFluidDataManager(TFluid &The_Fluid, bool &FluidSaved, bool Metric, bool ResultsMode)
{
    PaintDialogBackground(this);
    PaintDialogBackground(AddFluidPanel);
    fluidSaved_ = false;
    // The first opening, or one after a load that was not whole, resets each kind's saved row and
    // top row to 1 and reads the files.
    if (firstOpening_) {
        liquidsRow_ = liquidsTop_ = gasesRow_ = gasesTop_ = 1;
        WriteTitles();
        loadDatabase();
        SetFluidDataGrid_MinimumRowCount();
        selectRow(1);
    }
    PaintDialogBackground(TopPanel, TopPanelColour);
    // The new-entry boxes are emptied at every opening.
    for (QLineEdit *box : {User.Name, User.Formula, static_cast<QLineEdit *>(User.Temperature),
                           static_cast<QLineEdit *>(User.Pressure), static_cast<QLineEdit *>(User.Density),
                           static_cast<QLineEdit *>(User.Viscosity), static_cast<QLineEdit *>(User.LastValue)})
        box->clear();
    closeAddPanel();

    // In results mode the boxes are read-only, and the controls that change the fluid or the
    // database are disabled or hidden.
    resultsMode_ = ResultsMode;
    for (QLineEdit *box : {Fm.Name, Fm.Formula, static_cast<QLineEdit *>(Fm.Temperature),
                           static_cast<QLineEdit *>(Fm.Pressure), static_cast<QLineEdit *>(Fm.Density),
                           static_cast<QLineEdit *>(Fm.Viscosity), static_cast<QLineEdit *>(Fm.LastValue)})
        box->setReadOnly(ResultsMode);
    Fm.State->setEnabled(!ResultsMode);
    for (QWidget *control :
         std::initializer_list<QWidget *>{CloseWindowBitBtn, UseSelectedFluidBitBtn, BitBtn2, MetricRadioButton,
                                          ImperialRadioButton, ShowFluidTypeOptionsRadioGroup, CreateNewEntryBitBtn})
        control->setEnabled(!ResultsMode);
    RemoveEntryBitBtn->setVisible(!ResultsMode);

    // Save copies into this pointer once the user confirms, while exec still runs.
    callersFluid_ = &The_Fluid;
    // WorkingFluid is the value transfers replace; its compressedFlowFactor is kept across them.
    WorkingFluid.CopyFluid(The_Fluid);

    (Metric ? MetricRadioButton : ImperialRadioButton)->setChecked(true);
    // Runs even when the checked button is unchanged so that metric_ is set before the boxes are
    // filled in its units. Any box conversion it does is overwritten by the fill that follows.
    MetricRadioButtonClick();

    DisplayFluidInBoxes(The_Fluid, Fm);
    // The list opens on the caller's fluid kind.
    SetListState(The_Fluid.FluidIsGas);

    exec();
    // Stops a pending colour restore from firing after the dialog has closed.
    SelectNewSizeTimer->stop();
    FluidSaved = fluidSaved_;
}

void TFluidDataManagerForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing redraws the list for the kind whose button is checked.
    ShowFluidTypeOptionsRadioGroupClick();
}

// --- Display --------------------------------------------------------------

void TFluidDataManagerForm::WriteTitles()
{
    // The list and new-entry headings follow the list's kind; the top headings follow the top
    // state box.
    StringGridSetRowTexts(FluidDataStringGrid, Titles(metric_, showingGases_), QString(), QString(), 0, 0);
    StringGridSetRowTexts(UserTitleStringGrid, Titles(metric_, showingGases_), QString(), QString(), 0, 0);
    StringGridSetRowTexts(FmTitleStringGrid, Titles(metric_, Fm.State->currentText() == "Gas"), QString(), QString(), 0,
                          0);
    if (QTableWidgetItem *title = FluidDataStringGrid->horizontalHeaderItem(0))
        title->setIcon(style()->standardIcon(ascending_ ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
    FitListColumns();
}

void TFluidDataManagerForm::SetFluidDataGrid_MinimumRowCount()
{
    const int count = FluidDataSet.FluidCount;
    // With no entries the grid keeps two rows, hides the first, and hides the paging buttons.
    if (count == 0) {
        FluidDataStringGrid->SetRowCount(2);
        FluidDataStringGrid->setRowHidden(0, true);
        PreviousPageBitBtn->hide();
        NextPageBitBtn->hide();
    } else {
        // One row more than there are entries.
        FluidDataStringGrid->SetRowCount(count + 1);
        PreviousPageBitBtn->show();
        NextPageBitBtn->show();
    }
}

void TFluidDataManagerForm::DisplayFluidDataList(int row)
{
    // Marks the redraw so FluidDataStringGridClick ignores the selection changes it causes.
    displaying_ = true;
    TStringGridWidget *grid = FluidDataStringGrid;
    SetFluidDataGrid_MinimumRowCount();
    StringGridFillCells(grid, 0, 1, QString());
    const int count = FluidDataSet.FluidCount;
    for (int i = 1; i <= count; ++i) {
        const TFluidDataRec entry = FluidDataSet.GetFluidDataRec(i);
        const std::vector<std::string> cells =
            metric_ ? entry.Fluid->DisplayOnStringGrid_Metric(i) : entry.Fluid->DisplayOnStringGrid_Imperial(i);
        for (int col = 0; col < 8; ++col)
            grid->SetCells(col, i, q(cells[static_cast<std::size_t>(col)]));
        if (QTableWidgetItem *cell = grid->item(i - 1, 0))
            cell->setData(Qt::UserRole, entry.Is_UserFluidData);
        grid->setRowHeight(i - 1, RowHeight);
        // Rows of the other kind are hidden, not removed, so set id i stays grid row i - 1.
        grid->setRowHidden(i - 1, entry.Fluid->FluidIsGas != showingGases_);
    }
    // Saved positions are clamped to the count after removals.
    for (int *position : {&liquidsRow_, &liquidsTop_, &gasesRow_, &gasesTop_})
        if (*position > count)
            *position = count;
    // Zero or less leaves nothing selected.
    if (row <= 0) {
        StringGridClearSelection(grid);
    } else {
        int current = showingGases_ ? gasesRow_ : liquidsRow_;
        const int top = showingGases_ ? gasesTop_ : liquidsTop_;
        // A saved row of the other state: the first row of this one after it.
        while (current >= 1 && current <= count && grid->isRowHidden(current - 1) && current < count)
            ++current;
        if (current >= 1 && current <= count && !grid->isRowHidden(current - 1)) {
            grid->SetRow(current);
            // lastVisibleRow_ tells FluidDataStringGridClick which way the user is moving.
            lastVisibleRow_ = current;
        }
        scrollToTop(top);
    }
    FitListColumns();
    grid->viewport()->update();
    displaying_ = false;
}

// The design's widths cut long names and figures ("Ethylene glycol 30...",
// "1043.000..."): the list's columns widen to their texts and the list asks
// for their width, as far as the screen leaves room beside the buttons; past
// that it scrolls sideways.
void TFluidDataManagerForm::FitListColumns()
{
    TStringGridWidget *grid = FluidDataStringGrid;
    StringGridWidenColumnsToContents(grid);
    // Starts from both frame edges plus a vertical scroll bar's width, then adds each visible
    // column.
    int width = 2 * grid->frameWidth() + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    for (int col = 0; col < grid->ColCount(); ++col)
        if (!grid->isColumnHidden(col))
            width += grid->columnWidth(col);
    // Capped at the screen's free width less the room kept for the buttons.
    if (const QScreen *shown = screen())
        width = std::min(width, shown->availableGeometry().width() - ButtonColumnRoom);
    // The list's least width only ever grows.
    if (width > grid->minimumWidth())
        grid->setMinimumWidth(width);
    // The form's own least width would otherwise let the list cover the
    // buttons beside it.
    if (QLayout *form = layout())
        form->activate();
    // The form's least width also only grows, up to what its layout now asks for.
    const int formWidth = minimumSizeHint().width();
    if (formWidth > minimumWidth())
        setMinimumWidth(formWidth);
}

void TFluidDataManagerForm::scrollToTop(int row)
{
    TStringGridWidget *grid = FluidDataStringGrid;
    // Ids outside the set are ignored.
    if (row < 1 || row > FluidDataSet.FluidCount)
        return;
    // Skips forward over hidden rows, stopping at the last entry even if it is hidden.
    while (row < FluidDataSet.FluidCount && grid->isRowHidden(row - 1))
        ++row;
    grid->scrollTo(grid->model()->index(row - 1, 0), QAbstractItemView::PositionAtTop);
}

void TFluidDataManagerForm::selectRow(int row)
{
    // Ids outside the set leave the selection as it is.
    if (row >= 1 && row <= FluidDataSet.FluidCount)
        FluidDataStringGrid->SetRow(row);
}

void TFluidDataManagerForm::storeListPosition()
{
    const int row = FluidDataStringGrid->Row();
    // With no row selected the saved values stay unchanged.
    if (row < 1)
        return;
    (showingGases_ ? gasesRow_ : liquidsRow_) = row;
    (showingGases_ ? gasesTop_ : liquidsTop_) = FluidDataStringGrid->TopRow();
}

void TFluidDataManagerForm::DisplayFluidInBoxes(const TFluid &fluid, const TFluidBoxes &boxes)
{
    boxes.Name->setText(q(fluid.name));
    boxes.Formula->setText(q(fluid.chemicalFormula));
    // Viscosity shows in cP under both unit systems. Temperature has 3 decimals and the rest 6;
    // 293.15 K shows as "20.000" in metric or "68.000" in imperial.
    boxes.Viscosity->setText(q(formatFixed(6, fluid.centipoise)));
    boxes.Temperature->setText(
        q(formatFixed(3, convertUnit(unt_degrees_K, metric_ ? unt_degrees_C : unt_degrees_F, fluid.degrees_K))));
    boxes.Pressure->setText(
        q(formatFixed(6, convertUnit(unt_Bar_G, metric_ ? unt_Bar_G : unt_Psi_G, fluid.pressure_bar_g))));
    boxes.Density->setText(
        q(formatFixed(6, convertUnit(unt_kg_m3, metric_ ? unt_kg_m3 : unt_lb_ft3, fluid.density_kgs_m3))));
    // For a gas the last box is the unitless heat ratio; for a liquid it is vapour pressure in kPa
    // a or psi a.
    boxes.LastValue->setText(
        fluid.FluidIsGas
            ? q(formatFixed(6, fluid.specificHeatRatio))
            : q(formatFixed(6, convertAbsolutePressureUnit(unt_Bar_A, metric_ ? unt_kPa_A : unt_Psi_A,
                                                           fluid.vapourPressure_bar_a, AnyAtmosphere_bar_a))));
    boxes.State->setCurrentIndex(fluid.FluidIsGas ? 1 : 0);
    ShowStateOfBoxes(boxes);
    // The headings follow the state just shown.
    WriteTitles();
}

void TFluidDataManagerForm::ShowStateOfBoxes(const TFluidBoxes &boxes)
{
    const bool gas = boxes.State->currentText() == "Gas";
    // The SG button exists for gases only and never in results mode.
    boxes.SpecificGravity->setVisible(gas && !resultsMode_);
    boxes.SpecificGravity->setEnabled(gas && !resultsMode_);
}

void TFluidDataManagerForm::SetListState(bool gases)
{
    (gases ? GasesRadioButton : LiquidsRadioButton)->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly.
    ShowFluidTypeOptionsRadioGroupClick();
}

void TFluidDataManagerForm::ShowFluidTypeOptionsRadioGroupClick()
{
    // The position must be stored before showingGases_ switches to the new kind.
    storeListPosition();
    showingGases_ = GasesRadioButton->isChecked();
    // Gas calculation is offered only while gases are listed and the new-entry panel is closed.
    CalculateGasDataBitBtn->setVisible(showingGases_ && AddFluidPanel->isHidden());
    DisplayFluidDataList(1);
    SetFluidDataGrid_MinimumRowCount();
    WriteTitles();
}

namespace {

// Rewrites a box's number in another unit when it reads under the rules
// given; a box that does not read keeps its text.
void ConvertEditTextUnits(TRightEdit *box, bool allowZero, bool allowNegative, int decimals,
                          const std::function<double(double)> &convert)
{
    bool valid = false;
    const double value = ReadRealFromEdit(box, valid, allowZero, allowNegative);
    // A box whose text does not read under the given rules keeps it.
    if (valid)
        box->setText(q(formatFixed(decimals, convert(value))));
}

} // namespace

void TFluidDataManagerForm::ConvertBoxes(const TFluidBoxes &boxes)
{
    // metric_ already holds the new system, so every source unit is the other system's.
    const TUnit temperatureFrom = metric_ ? unt_degrees_F : unt_degrees_C;
    const TUnit pressureFrom = metric_ ? unt_Psi_G : unt_Bar_G;
    const TUnit densityFrom = metric_ ? unt_lb_ft3 : unt_kg_m3;
    const TUnit absoluteFrom = metric_ ? unt_Psi_A : unt_kPa_A;
    const TUnit temperatureTo = metric_ ? unt_degrees_C : unt_degrees_F;
    const TUnit pressureTo = metric_ ? unt_Bar_G : unt_Psi_G;
    const TUnit densityTo = metric_ ? unt_kg_m3 : unt_lb_ft3;
    const TUnit absoluteTo = metric_ ? unt_kPa_A : unt_Psi_A;
    ConvertEditTextUnits(boxes.Temperature, true, true, 3,
                         [&](double v) { return convertUnit(temperatureFrom, temperatureTo, v); });
    // Pressure and density refuse zero and negative values here, so a box holding 0 keeps its
    // text.
    ConvertEditTextUnits(boxes.Pressure, false, false, 6,
                         [&](double v) { return convertUnit(pressureFrom, pressureTo, v); });
    ConvertEditTextUnits(boxes.Density, false, false, 6,
                         [&](double v) { return convertUnit(densityFrom, densityTo, v); });
    // A gas's last box is a unitless ratio and is left as it is; viscosity is in cP in both
    // systems.
    if (boxes.State->currentText() == "Liquid")
        ConvertEditTextUnits(boxes.LastValue, true, false, 6, [&](double v) {
            return convertAbsolutePressureUnit(absoluteFrom, absoluteTo, v, AnyAtmosphere_bar_a);
        });
}

void TFluidDataManagerForm::MetricRadioButtonClick()
{
    const bool wasMetric = metric_;
    metric_ = MetricRadioButton->isChecked();
    WriteTitles();
    DisplayFluidDataList(1);
    // Boxes convert only on a real change, so clicking the checked button again does not convert
    // them twice.
    if (metric_ != wasMetric) {
        ConvertBoxes(Fm);
        ConvertBoxes(User);
    }
}

void TFluidDataManagerForm::FmComboBoxFluidStateChange()
{
    const bool gas = Fm.State->currentText() == "Gas";
    SetListState(gas);
    ShowStateOfBoxes(Fm);
    // The last box is refilled from WorkingFluid for the new state rather than converted from the
    // typed text.
    Fm.LastValue->setText(
        gas ? q(formatFixed(6, WorkingFluid.specificHeatRatio))
            : q(formatFixed(6, convertAbsolutePressureUnit(unt_Bar_A, metric_ ? unt_kPa_A : unt_Psi_A,
                                                           WorkingFluid.vapourPressure_bar_a, AnyAtmosphere_bar_a))));
    WriteTitles();
}

// --- Reading a row of boxes -----------------------------------------------

bool TFluidDataManagerForm::readBoxes(const TFluidBoxes &boxes, bool forSave, TFluid &fluid, QString &reason) const
{
    // The numbers are checked in order, and the first failure sets the reason.
    bool valid = false;
    const double temperature = ReadRealFromEdit(boxes.Temperature, valid, true, true);
    if (!valid) {
        reason = QStringLiteral("Temperature value is incorrect");
        return false;
    }
    // Zero pressure is allowed, but a negative gauge pressure only when not saving: Save refuses
    // it, while adding a database entry accepts it.
    const double pressure = ReadRealFromEdit(boxes.Pressure, valid, true, !forSave);
    if (!valid) {
        reason = QStringLiteral("Pressure value is incorrect");
        return false;
    }
    // Density and viscosity must be above zero, which also keeps the centistokes division below
    // away from zero.
    const double density = ReadRealFromEdit(boxes.Density, valid, false, false);
    if (!valid) {
        reason = QStringLiteral("Density value is incorrect");
        return false;
    }
    const double viscosity = ReadRealFromEdit(boxes.Viscosity, valid, false, false);
    if (!valid) {
        reason = QStringLiteral("Viscosity value is incorrect");
        return false;
    }
    // An empty last box stands for no value; anything else typed there is
    // stored as typed or refused.
    double last = ReadRealFromEdit(boxes.LastValue, valid, true, false);
    if (!valid && !HeldText(boxes.LastValue).trimmed().isEmpty()) {
        reason = boxes.State->currentText() == "Gas" ? QStringLiteral("Specific Heat Ratio value is incorrect")
                                                     : QStringLiteral("Vapour Pressure value is incorrect");
        return false;
    }
    // An empty last box is stored as zero in its unit.
    if (!valid)
        last = 0;

    TFluid built;
    const std::string name = boxes.Name->text().toStdString();
    // Leading spaces are dropped; a name of only spaces becomes empty, because the npos position
    // is clamped to the length. "  Water" becomes "Water". The formula is kept untrimmed.
    built.name = CutToShortString(name.substr(std::min(name.find_first_not_of(' '), name.size())), TFluid::NameLength);
    built.chemicalFormula = CutToShortString(boxes.Formula->text().toStdString(), TFluid::ChemicalFormulaLength);
    // Values go back to the stored units: K, bar g and kg/m3.
    built.degrees_K = convertUnit(metric_ ? unt_degrees_C : unt_degrees_F, unt_degrees_K, temperature);
    built.pressure_bar_g = metric_ ? pressure : convertUnit(unt_Psi_G, unt_Bar_G, pressure);
    built.density_kgs_m3 = metric_ ? density : convertUnit(unt_lb_ft3, unt_kg_m3, density);
    built.centipoise = viscosity;
    // The same formula DeriveCentistokes uses for fluids read from a file.
    built.centistokes = viscosity / built.density_kgs_m3 * 1000.0;
    // Every fluid read from boxes gets a flow factor of 1.0, Save's result included.
    built.compressedFlowFactor = 1.0;
    if (boxes.State->currentText() == "Gas") {
        built.specificHeatRatio = last;
        built.FluidIsGas = true;
    } else {
        // Vapour pressure goes from kPa a or psi a to bar a.
        built.vapourPressure_bar_a =
            convertAbsolutePressureUnit(metric_ ? unt_kPa_A : unt_Psi_A, unt_Bar_A, last, AnyAtmosphere_bar_a);
        built.FluidIsGas = false;
    }
    fluid = built;
    return true;
}

namespace {

QString LeftTrimmed(const QString &text)
{
    // Only spaces are skipped, matching the trimming in readBoxes.
    int first = 0;
    while (first < text.size() && text[first] == ' ')
        ++first;
    return text.mid(first);
}

} // namespace

// --- Commands -------------------------------------------------------------

void TFluidDataManagerForm::CloseWindowBitBtnClick()
{
    // Nothing is saved in results mode.
    if (resultsMode_)
        return;
    if (LeftTrimmed(Fm.Name->text()).isEmpty()) {
        Dialogs().ShowMessage(TDialogKind::Warning, NameBlank, this);
        return;
    }
    TFluid fluid;
    QString reason;
    // Read in save mode, which refuses a negative gauge pressure.
    if (!readBoxes(Fm, true, fluid, reason)) {
        Dialogs().ShowMessage(TDialogKind::Warning, DataIncomplete, this);
        return;
    }
    // The caller's fluid changes only when every box reads.
    if (callersFluid_)
        callersFluid_->CopyFluid(fluid);
    fluidSaved_ = true;
    accept();
}

bool TFluidDataManagerForm::canTransferRow(int row) const
{
    // A row can be transferred only outside results mode, when it is inside the set and shown.
    return !resultsMode_ && row >= 1 && row <= FluidDataSet.FluidCount && !FluidDataStringGrid->isRowHidden(row - 1);
}

void TFluidDataManagerForm::UseSelectedFluidBitBtnClick()
{
    const int row = FluidDataStringGrid->Row();
    if (!canTransferRow(row))
        return;
    storeListPosition();
    const TFluid &entry = *FluidDataSet.GetFluidDataRec(row).Fluid;
    // The entry replaces the working fluid, but the working fluid keeps its own flow factor.
    const double flowFactor = WorkingFluid.compressedFlowFactor;
    WorkingFluid.CopyFluid(entry);
    WorkingFluid.compressedFlowFactor = flowFactor;
    DisplayFluidInBoxes(WorkingFluid, Fm);
    WriteTitles();
    PaintDialogBackground(TopPanel, TransferColour);
    // The timer restores the band's colour.
    SelectNewSizeTimer->start(500);
}

void TFluidDataManagerForm::BitBtn2Click()
{
    const int row = FluidDataStringGrid->Row();
    if (!canTransferRow(row))
        return;
    storeListPosition();
    // The selected entry becomes the starting values of a new entry.
    DisplayFluidInBoxes(*FluidDataSet.GetFluidDataRec(row).Fluid, User);
    WriteTitles();
    PaintDialogBackground(AddFluidPanel, FlashYellow);
    // Forces the yellow to show at once; the single shot restores the default background after 500
    // ms.
    AddFluidPanel->repaint();
    QTimer::singleShot(500, AddFluidPanel, [this] { PaintDialogBackground(AddFluidPanel); });
}

void TFluidDataManagerForm::CreateNewEntryBitBtnClick()
{
    if (resultsMode_)
        return;
    CalculateGasDataBitBtn->hide();
    CreateNewEntryBitBtn->hide();
    RemoveEntryBitBtn->hide();
    // The list shortens to make room for the panel, and the current row is kept in view.
    FluidDataStringGrid->setFixedHeight(ShortListHeight);
    StringGridShowCurrentRow(FluidDataStringGrid);
    for (QLineEdit *box : {User.Name, User.Formula, static_cast<QLineEdit *>(User.Temperature),
                           static_cast<QLineEdit *>(User.Pressure), static_cast<QLineEdit *>(User.Density),
                           static_cast<QLineEdit *>(User.Viscosity), static_cast<QLineEdit *>(User.LastValue)})
        box->clear();
    // The new entry starts in the kind the list shows.
    User.State->setCurrentIndex(showingGases_ ? 1 : 0);
    ShowStateOfBoxes(User);
    AddFluidPanel->show();
    // The window grows by the panel: it stays on its screen.
    KeepWindowOnScreen(this);
    User.Name->setFocus();
}

void TFluidDataManagerForm::closeAddPanel()
{
    CreateNewEntryBitBtn->show();
    // Remove reappears only outside results mode.
    RemoveEntryBitBtn->setVisible(!resultsMode_);
    AddFluidPanel->hide();
    CalculateGasDataBitBtn->setVisible(showingGases_);
    FluidDataStringGrid->setFixedHeight(ListHeight);
}

void TFluidDataManagerForm::CloseNewEntryBitBtnClick()
{
    closeAddPanel();
    StringGridShowCurrentRow(FluidDataStringGrid);
}

void TFluidDataManagerForm::AddNewEntryBitBtnClick()
{
    if (LeftTrimmed(User.Name->text()).isEmpty()) {
        Dialogs().ShowMessage(TDialogKind::Warning, NameBlank, this);
        return;
    }
    TFluid fluid;
    QString reason;
    bool read = true;
    // The separator or a line break in a name would break its line in the
    // file.
    if (BreaksFluidLine(User.Name->text().toStdString()) || BreaksFluidLine(User.Formula->text().toStdString())) {
        reason = QStringLiteral("Name and formula cannot hold \"~|~\" or a line break");
        read = false;
    } else {
        read = readBoxes(User, false, fluid, reason);
    }
    if (!read) {
        Dialogs().ShowMessage(
            TDialogKind::Warning,
            QStringLiteral("The fluid data cannot be added.\r") + reason + "\r" + "Please correct the data.", this);
        return;
    }
    if (!Dialogs().AskYesNo(TDialogKind::Confirmation,
                            QStringLiteral("Add new fluid data to Fluid database.\rProceed with this operation?"),
                            this))
        return;
    const TSnapshot before = snapshot();
    try {
        // Adding throws when the set is full; nothing has changed by then, so nothing needs
        // restoring.
        FluidDataSet.AddFluidDataRec({&fluid, true});
    } catch (const std::exception &error) {
        Dialogs().ShowMessage(TDialogKind::Error, q(error.what()), this);
        return;
    }
    // The file is written in the set's current order. On failure the entry is taken out again by
    // restoring the snapshot.
    if (!rewriteCategory(fluid.FluidIsGas ? TFluidCategory::UserGases : TFluidCategory::UserLiquids)) {
        restore(before);
        DisplayFluidDataList(1);
        return;
    }
    FluidDataSet.SortFluidDataSet(ascending_);
    // With duplicate names this finds the highest id of that name, which after sorting may be a
    // different entry.
    const int row = FluidDataSet.FindEntryNameId(fluid.name);
    SetFluidDataGrid_MinimumRowCount();
    if (row >= 1) {
        (showingGases_ ? gasesRow_ : liquidsRow_) = row;
        (showingGases_ ? gasesTop_ : liquidsTop_) = row;
    }
    DisplayFluidDataList(1);
    StringGridShowCurrentRow(FluidDataStringGrid);
    closeAddPanel();
}

void TFluidDataManagerForm::RemoveEntryBitBtnClick()
{
    const int row = FluidDataStringGrid->Row();
    if (resultsMode_ || row < 1 || row > FluidDataSet.FluidCount || FluidDataStringGrid->isRowHidden(row - 1))
        return;
    if (!Dialogs().AskYesNo(TDialogKind::Confirmation,
                            QStringLiteral("The selected fluid data will be permanently removed.\rThis action cannot "
                                           "be reversed.\r\rContinue with removal?"),
                            this))
        return;
    const TFluidDataRec entry = FluidDataSet.GetFluidDataRec(row);
    // The category comes from the removed entry's own flags, so removing a standard entry rewrites
    // a standard file.
    const TFluidCategory category = FluidCategoryOf(entry.Is_UserFluidData, entry.Fluid->FluidIsGas);
    const TSnapshot before = snapshot();
    FluidDataSet.RemoveFluidDataRec(row);
    if (!rewriteCategory(category))
        restore(before);
    SetFluidDataGrid_MinimumRowCount();
    // Redrawn with no selection before the row is chosen again below.
    DisplayFluidDataList(0);
    const int count = FluidDataSet.FluidCount;
    if (count == 0) {
        StringGridClearSelection(FluidDataStringGrid);
        return;
    }
    // Keeps the same position, or the last entry when the removed row was the last; removing row 7
    // of 7 selects 6.
    const int next = row > count ? count : row;
    (showingGases_ ? gasesRow_ : liquidsRow_) = next;
    FluidDataStringGrid->SetRow(next);
}

void TFluidDataManagerForm::CalculateGasDataBitBtnClick()
{
    // The calculation form fills this fluid and reports where it should go.
    auto fluid = std::make_unique<TFluid>();
    bool toCurrentFluid = false, toDatabase = false;
    GasDataCalcForm->ProgramFolder = ProgramFolder;
    GasDataCalcForm->OpenForm(*fluid, toCurrentFluid, toDatabase, metric_);
    if (toCurrentFluid)
        DisplayFluidInBoxes(*fluid, Fm);
    if (!toDatabase)
        return;
    const TSnapshot before = snapshot();
    try {
        FluidDataSet.AddFluidDataRec({fluid.get(), true});
    } catch (const std::exception &error) {
        Dialogs().ShowMessage(TDialogKind::Error, q(error.what()), this);
        return;
    }
    // The user gases file is the one rewritten after a calculated fluid is added.
    if (!rewriteCategory(TFluidCategory::UserGases)) {
        restore(before);
        DisplayFluidDataList(1);
        return;
    }
    FluidDataSet.SortFluidDataSet(ascending_);
    // Matched by name, temperature and pressure, because one gas name can appear under several
    // conditions.
    const int row =
        FluidDataSet.FindEntryNameIDAndTemperaturePressure(fluid->name, fluid->degrees_K, fluid->pressure_bar_g);
    SetFluidDataGrid_MinimumRowCount();
    DisplayFluidDataList(0);
    if (row >= 1) {
        (showingGases_ ? gasesRow_ : liquidsRow_) = row;
        FluidDataStringGrid->SetRow(row);
        StringGridShowCurrentRow(FluidDataStringGrid);
    }
}

void TFluidDataManagerForm::SortFromTitle()
{
    ascending_ = !ascending_;
    FluidDataSet.SortFluidDataSet(ascending_);
    // Redraws with no selection after the sort, then scrolls to the first shown row.
    DisplayFluidDataList(0);
    scrollToTop(1);
    // Applies the shown kind again and redraws the headings with the new arrow.
    ShowFluidTypeOptionsRadioGroupClick();
}

void TFluidDataManagerForm::FluidDataStringGridClick(int row)
{
    // Selection changes caused by a redraw, or with no row, are ignored.
    if (displaying_ || row < 1)
        return;
    TStringGridWidget *grid = FluidDataStringGrid;
    const int count = FluidDataSet.FluidCount;
    if (row <= count && grid->isRowHidden(row - 1)) {
        int candidate = 0;
        // Moving down from the last visible row: the first visible row below it, otherwise the
        // last visible row overall. Moving up: the first visible row above, otherwise the first
        // visible row from row 2. Example: liquids at 3 and 6, gases at 4 and 5; pressing Down
        // from 3 lands on 4 and jumps to 6.
        if (row > lastVisibleRow_) {
            for (int r = row + 1; r <= count && !candidate; ++r)
                if (!grid->isRowHidden(r - 1))
                    candidate = r;
            for (int r = count; r >= 1 && !candidate; --r)
                if (!grid->isRowHidden(r - 1))
                    candidate = r;
        } else {
            for (int r = row - 1; r >= 1 && !candidate; --r)
                if (!grid->isRowHidden(r - 1))
                    candidate = r;
            for (int r = 2; r <= count && !candidate; ++r)
                if (!grid->isRowHidden(r - 1))
                    candidate = r;
        }
        // SetRow fires currentCellChanged again, and the flag stops that call from re-entering.
        displaying_ = true;
        // A candidate of 1 is not used; the last visible row is selected again instead.
        if (candidate >= 2)
            grid->SetRow(candidate);
        else if (lastVisibleRow_ >= 1 && lastVisibleRow_ <= count)
            grid->SetRow(lastVisibleRow_);
        displaying_ = false;
        row = grid->Row();
        if (row < 1 || grid->isRowHidden(row - 1))
            return;
    }
    lastVisibleRow_ = row;
    storeListPosition();
}

void TFluidDataManagerForm::PreviousPage()
{
    TStringGridWidget *grid = FluidDataStringGrid;
    // A page is the number of rows the list shows, less two.
    const int page = ListHeight / RowHeight - 2;
    int top = grid->TopRow();
    int visible = 0;
    // Walks back over visible rows only, so hidden rows of the other kind do not count toward the
    // page.
    for (int r = top - 1; r >= 1 && visible < page; --r)
        if (!grid->isRowHidden(r - 1)) {
            ++visible;
            top = r;
        }
    scrollToTop(top);
    grid->SetRow(top);
}

void TFluidDataManagerForm::NextPage()
{
    SetFluidDataGrid_MinimumRowCount();
    TStringGridWidget *grid = FluidDataStringGrid;
    const int page = ListHeight / RowHeight - 2;
    int top = grid->TopRow();
    int visible = 0;
    int candidate = top;
    for (int r = top + 1; r <= FluidDataSet.FluidCount && visible < page; ++r)
        if (!grid->isRowHidden(r - 1)) {
            ++visible;
            candidate = r;
        }
    // The top moves only when a full page of visible rows lies below it; with fewer, the list
    // stays where it is.
    if (visible == page)
        top = candidate;
    scrollToTop(top);
    grid->SetRow(top);
}

void TFluidDataManagerForm::SpecificGravityClick(const TFluidBoxes &boxes)
{
    const TUnit temperatureUnit = metric_ ? unt_degrees_C : unt_degrees_F;
    const TUnit pressureUnit = metric_ ? unt_Bar_G : unt_Psi_G;
    const TUnit densityUnit = metric_ ? unt_kg_m3 : unt_lb_ft3;
    bool valid = false;
    // These defaults are used when a box does not read: 293.15 K and 0 bar g. Density starts at
    // zero for the form to fill.
    double temperature_K = 293.15, pressure_bar_g = 0.0, density = 0.0;
    const double temperature = ReadRealFromEdit(boxes.Temperature, valid, true, true);
    if (valid)
        temperature_K = convertUnit(temperatureUnit, unt_degrees_K, temperature);
    const double pressure = ReadRealFromEdit(boxes.Pressure, valid, true, true);
    if (valid)
        pressure_bar_g = convertUnit(pressureUnit, unt_Bar_G, pressure);
    bool save = true;
    // The form works in K, bar g and kg/m3 through these references; save false leaves the boxes
    // untouched.
    SpecificGravityForm->OpenFormSpecificGravity(boxes.State->currentText() == "Liquid", metric_, temperature_K,
                                                 pressure_bar_g, density, save);
    if (!save)
        return;
    // Results are written back in the units currently chosen.
    boxes.Temperature->setText(q(formatFixed(3, convertUnit(unt_degrees_K, temperatureUnit, temperature_K))));
    boxes.Pressure->setText(q(formatFixed(6, convertUnit(unt_Bar_G, pressureUnit, pressure_bar_g))));
    boxes.Density->setText(q(formatFixed(6, convertUnit(unt_kg_m3, densityUnit, density))));
}

} // namespace tessaran
