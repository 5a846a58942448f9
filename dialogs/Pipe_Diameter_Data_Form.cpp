/*
 * A modal dialog for choosing or editing the diameter data of one pipe, taken from a table of
 * sizes for a material and schedule, and for writing the result back into the caller's pipe.
 * OpenPipeDiameterManager is the entry point. It keeps a pointer to the caller's pipe and copies
 * that pipe into working_, which the top band shows. It then loads the material's table (the .trpi
 * file plus the user's .trpiu rows) into sizes_ and runs the dialog with exec(). Transferring a
 * list row copies it into working_ and the band, where the boxes can be edited; SavePipeClick
 * checks and completes the diameters, converts the shown units to metres and kg/m, writes the
 * caller's pipe and accepts. The metric_ flag sets every unit shown: switching it rewrites the
 * titles, converts the box contents and refills the list from the stored SI figures. Grid titles
 * are row 0, so pipe 1 is row 1 for SetCells, Row() and sizes_, but row 0 among the table's items
 * and for setRowHidden.
 */
#include "dialogs/Pipe_Diameter_Data_Form.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/qt/Dialog_Keys.h"
#include "dialogs/Main_Window_Services.h"
#include "dialogs/Dialog_Look.h"
#include "dialogs/File_Header_Display.h"
#include "dialogs/String_Grid_Procedures.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"
#include "model/Pipe_Table_Text.h"
#include "platform/Stream.h"
#include "platform/TextFile.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Stored_Text_Check.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {

namespace {

// Converts the model's std::string texts for Qt; used for every name, figure and path handed to a
// widget or QFileInfo here.
QString q(const std::string &text) { return QString::fromStdString(text); }

// Resting background of the pipe band; the band goes back to it each time the flash timer fires.
const QColor BandColour(227, 243, 255);
// Silver serves both for the band's half-second flash after a transfer and as the background of
// the two computed cells of the chosen-size row.
const QColor FlashSilver(192, 192, 192);
// The table opened when the pipe's own table file is not found; it is looked up through tablePath
// like any other table, user folder first.
const char *const FallbackFile = "Steel_ANSI_Sch40.trpi";
// Height of a size-list row in pixels; pageSizeList also divides the list's height by it to count
// the rows in a page.
constexpr int SizeRowHeight = 18;
// With 18-pixel rows this fixed list height pages by 338 / 18 - 2 = 16 rows in integer arithmetic.
constexpr int SizeListHeight = 338;
constexpr int MaterialGridHeight = 345;
constexpr double Pi = 3.1415926535897932385;
// Shared by the size list, the chosen-size row and the new-size row so their seven columns line
// up: nominal size, three diameters, weight, volume and area.
const int SizeColumnWidths[] = {75, 75, 75, 75, 70, 70, 70};

// Message texts in this form break their lines with \r.
const QString NotValidFile = QStringLiteral("Cannot load pipe and diameter data. File is not valid.\r");

// The locale's decimal mark, handed to every number read from a box so that figures are read as
// the person's locale writes them.
char separator() { return static_cast<char>(LocaleDecimalSeparator()); }

// A typed size as the person meant it ("1e3", "1.5E-2"), or nothing: a box
// is read as the value it holds.
double readBox(const QLineEdit *box, bool &valid)
{
    // The text is trimmed first, so blanks around a figure do not make it unreadable; valid
    // reports whether the text was read as a real.
    return ReadRealFromEntry(HeldText(box).trimmed().toStdString(), valid, false, false, separator());
}

// A negative metric nominal size marks the material-only row that loadTable builds from a new
// material's line; the size list hides such a row when it comes first.
bool isPlaceholder(const TPipe &pipe) { return pipe.NominalDiameterMetric < 0; }

// Titles filled with a gradient from white to light grey, their text
// wrapped at its line breaks.
class TGradientHeader : public QHeaderView {
public:
    explicit TGradientHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        // A vertical gradient over the section's own rectangle: white at its top edge, light grey
        // at its bottom.
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, QColor(230, 230, 230));
        painter->fillRect(rect, gradient);
        painter->setPen(QColor(160, 160, 160));
        // Only the right and bottom edges are drawn, so neighbouring sections share a single
        // divider line.
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->setPen(Qt::black);
        const QString text = model()->headerData(logicalIndex, Qt::Horizontal).toString();
        // A 2-pixel inset keeps the text off the drawn edges, and word wrap with the \n in the
        // titles puts each unit on the line under its name.
        painter->drawText(rect.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // A click on the titles leaves no row selected.
        if (auto *grid = qobject_cast<TStringGridWidget *>(parentWidget()))
            StringGridClearSelection(grid);
        // The base handler still runs after the selection is cleared, so the titles keep their
        // normal resizing and click behaviour.
        QHeaderView::mousePressEvent(event);
    }
};

// Marks the rows of the user's own list beside their nominal size.
class TUserMarkerDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The normal cell is painted first so that the marker lies over its background and text.
        QStyledItemDelegate::paint(painter, option, index);
        // Only column 0 is marked, and only when the item's UserRole is true;
        // DisplayPipeDiameterList and MetricRadioButtonClick set it true for rows whose file type
        // is the user's.
        if (index.column() == 0 && index.data(Qt::UserRole).toBool()) {
            // save and restore keep the antialiasing, brush and pen from leaking into later
            // painting by the same painter.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(QColor(0, 120, 215));
            painter->setPen(Qt::NoPen);
            // A 10-pixel dot, 57 pixels in from the cell's left edge so it stays inside the
            // 75-pixel nominal-size column, and 2 pixels down so it fits an 18-pixel row.
            painter->drawEllipse(QRect(option.rect.left() + 57, option.rect.top() + 2, 10, 10));
            painter->restore();
        }
    }
};

// Every grid of the form is built here the same way; callers then set its titles, widths, cell
// widgets and heights.
TStringGridWidget *newGrid(const char *name, QWidget *parent, int columns, int rows)
{
    auto *grid = Named<TStringGridWidget>(name, parent);
    // Each grid gets the gradient titles, whose click clears the grid's selection.
    grid->setHorizontalHeader(new TGradientHeader(grid));
    grid->SetColCount(columns);
    grid->SetRowCount(rows);
    grid->setFrameShape(QFrame::NoFrame);
    // Cells are never edited in place: figures are typed into the widgets that are set over each
    // entry row.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A minimum section size of 1 lets rows be shorter than the style's own minimum, so the
    // 18-pixel default and fitEntryRow's heights take effect.
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(SizeRowHeight);
    return grid;
}

// At least the designed height, and what the titles need in the desktop's font.
void setTitleHeight(TStringGridWidget *grid, int height)
{
    // For example, a designed height of 32 with titles that need 36 pixels in the desktop font
    // gives 36, while a need of 28 keeps 32.
    grid->horizontalHeader()->setFixedHeight(std::max(height, grid->horizontalHeader()->sizeHint().height()));
}

// A column is at least as wide as its title and its cells' texts in the
// desktop's font; an entry grid is then as wide as its columns.
void widenToTitles(TStringGridWidget *grid)
{
    // The +4 leaves room for the 2-pixel text inset on each side that paintSection uses; the
    // std::max means this pass only ever widens a column.
    for (int col = 0; col < grid->columnCount(); ++col)
        if (!grid->isColumnHidden(col))
            grid->setColumnWidth(col,
                                 std::max(grid->columnWidth(col), grid->horizontalHeader()->sectionSizeHint(col) + 4));
    StringGridWidenColumnsToContents(grid);
    // Only grids without a horizontal scroll bar, which are the entry rows after fitEntryRow, must
    // show every column, so only they get a minimum width.
    if (grid->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
        int width = 2 * grid->frameWidth();
        for (int col = 0; col < grid->columnCount(); ++col)
            if (!grid->isColumnHidden(col))
                width += grid->columnWidth(col);
        grid->setMinimumWidth(width);
    }
}

// An entry row holds boxes and lists: it is as tall as they need in the
// desktop's font, and the grid shows its titles and that row whole.
void fitEntryRow(TStringGridWidget *grid, int rowHeight)
{
    // Starts from the designed row height and raises it to the tallest cell widget's size hint;
    // columns without a widget do not count.
    int height = rowHeight;
    for (int col = 0; col < grid->columnCount(); ++col)
        if (QWidget *box = grid->cellWidget(0, col))
            height = std::max(height, box->sizeHint().height());
    grid->setRowHeight(0, height);
    // For example, 32-pixel titles and a row raised to 24 pixels in a grid without a frame
    // (newGrid sets NoFrame) give a fixed height of 56.
    grid->setFixedHeight(grid->horizontalHeader()->height() + height + 2 * grid->frameWidth());
    // The grid is only the boxes' heading: Tab walks from box to box and on
    // out of the row, not round the grid's cells.
    grid->setTabKeyNavigation(false);
    grid->setFocusPolicy(Qt::NoFocus);
    // No scroll bar over the row: the grid is as wide as its columns.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Unlike widenToTitles, this counts the row-number column's width when it is visible, since it
    // takes room to the left of the columns.
    int width = 2 * grid->frameWidth() + (grid->verticalHeader()->isVisible() ? grid->verticalHeader()->width() : 0);
    for (int col = 0; col < grid->columnCount(); ++col)
        if (!grid->isColumnHidden(col))
            width += grid->columnWidth(col);
    grid->setMinimumWidth(width);
}

// completeBaseName drops only the last suffix: "a.b.trpiu" gives "a.b".
QString fileNameWithoutExtension(const std::string &fileName) { return QFileInfo(q(fileName)).completeBaseName(); }

// Key filters of the boxes.
void RealEntry(TRightEdit *box, int before, int after)
{
    // The key is passed by reference so FilterRealKey can change or swallow it before the box sees
    // it; before and after are the two counts each caller gives (3 and 6 for roughness, 6 and 3
    // for sizes).
    box->OnKeyPress = [before, after](TRightEdit *sender, char16_t &key) {
        FilterRealKey(sender, key, false, before, after);
    };
    SelectAllOnEntry(box);
}

} // namespace

// An empty user folder makes the shipped folder serve both for reading and for writing the user's
// files, and writePath then makes no folder.
TPipeDiameterDataForm::TPipeDiameterDataForm(const std::string &PipeTablesFolder, TMainWindowServices *MainWindow,
                                             QWidget *parent, const std::string &UserPipeTablesFolder)
    : QDialog(parent), folder_(PipeTablesFolder),
      userFolder_(UserPipeTablesFolder.empty() ? PipeTablesFolder : UserPipeTablesFolder), mainWindow_(MainWindow)
{
    setObjectName(QStringLiteral("PipeDiameterDataForm"));
    setWindowTitle(QStringLiteral("Pipe diameter data"));

    // The pipe band.
    SelectedPipeDataPanel = Named<QFrame>("SelectedPipeDataPanel", this);
    // autoFillBackground lets the palette colour fill the band, which is later painted blue and
    // flashed silver.
    SelectedPipeDataPanel->setAutoFillBackground(true);
    PipeNameLabel = Named<QLabel>("PipeNameLabel", SelectedPipeDataPanel);
    PipeIdLabel = Named<QLabel>("PipeIdLabel", SelectedPipeDataPanel);
    // Three columns (material, schedule, roughness) and two rows: the titles in row 0 and the
    // entry row beneath them.
    PipeMaterialStringGrid = newGrid("PipeMaterialStringGrid", SelectedPipeDataPanel, 3, 2);
    setTitleHeight(PipeMaterialStringGrid, 20);
    PipeMaterialStringGrid->SetCells(0, 0, QStringLiteral("Material"));
    PipeMaterialStringGrid->SetCells(1, 0, QStringLiteral("Schedule / Class"));
    StringGridSetColumnWidths(PipeMaterialStringGrid, {151, 151, 141}, 1);
    ChosenSizeStringGrid = newGrid("ChosenSizeStringGrid", SelectedPipeDataPanel, 7, 2);
    setTitleHeight(ChosenSizeStringGrid, 32);
    StringGridSetColumnWidths(ChosenSizeStringGrid,
                              std::vector<int>(std::begin(SizeColumnWidths), std::end(SizeColumnWidths)), 1);
    // Writes empty texts into row 1 of all seven columns, before the items of columns 5 and 6 are
    // read back with item(0, col) and styled.
    for (int col = 0; col < 7; ++col)
        ChosenSizeStringGrid->SetCells(col, 1, QString());
    // Columns 5 and 6, internal volume and surface area, are worked out from the diameters: their
    // flags allow no selecting or editing, and silver shows that they are not typed.
    for (int col : {5, 6}) {
        QTableWidgetItem *cell = ChosenSizeStringGrid->item(0, col);
        cell->setFlags(Qt::ItemIsEnabled);
        cell->setBackground(FlashSilver);
    }
    // The limits of 40 and 20 characters match the cuts that loadTable and SavePipeClick apply to
    // the material and the schedule.
    MaterialEdit = Named<QLineEdit>("MaterialEdit");
    MaterialEdit->setMaxLength(40);
    ScheduleEdit = Named<QLineEdit>("ScheduleEdit");
    ScheduleEdit->setMaxLength(20);
    WarnOfCharactersNotStored(MaterialEdit);
    WarnOfCharactersNotStored(ScheduleEdit);
    RoughnessEdit = Named<TRightEdit>("RoughnessEdit");
    RealEntry(RoughnessEdit, 3, 6);
    PipeMaterialStringGrid->setCellWidget(0, 0, MaterialEdit);
    PipeMaterialStringGrid->setCellWidget(0, 1, ScheduleEdit);
    PipeMaterialStringGrid->setCellWidget(0, 2, RoughnessEdit);
    // This runs only after all three boxes are placed, because the row height comes from their
    // size hints.
    fitEntryRow(PipeMaterialStringGrid, 22);
    NominalSizeEdit = Named<QLineEdit>("NominalSizeEdit");
    // The nominal size is never typed into the band; SavePipeClick looks it up from the internal
    // diameter.
    NominalSizeEdit->setEnabled(false);
    InternalDiameterEdit = Named<TRightEdit>("InternalDiameterEdit");
    WallThicknessEdit = Named<TRightEdit>("WallThicknessEdit");
    OutsideDiameterEdit = Named<TRightEdit>("OutsideDiameterEdit");
    WeightEdit = Named<TRightEdit>("WeightEdit");
    ChosenSizeStringGrid->setCellWidget(0, 0, NominalSizeEdit);
    // col carries over into the loop that puts the four boxes in columns 1 to 4, and it is reused
    // below for the new-size row.
    int col = 1;
    for (TRightEdit *box : {InternalDiameterEdit, WallThicknessEdit, OutsideDiameterEdit, WeightEdit}) {
        RealEntry(box, 6, 3);
        ChosenSizeStringGrid->setCellWidget(0, col++, box);
    }
    fitEntryRow(ChosenSizeStringGrid, 22);
    SavePipeButton = Named<QPushButton>("SavePipeButton", QStringLiteral("Save Pipe"), SelectedPipeDataPanel);
    CancelButton = Named<QPushButton>("CancelButton", QStringLiteral("Cancel "), SelectedPipeDataPanel);
    auto *band = new QGridLayout(SelectedPipeDataPanel);
    auto *bandTop = new QHBoxLayout;
    bandTop->addWidget(new QLabel(QStringLiteral("Pipe data:"), SelectedPipeDataPanel));
    bandTop->addWidget(PipeNameLabel);
    bandTop->addWidget(PipeIdLabel);
    bandTop->addStretch();
    // The heading line spans both layout columns; the two grids stack in column 0, and the buttons
    // take column 1 beside both of them.
    band->addLayout(bandTop, 0, 0, 1, 2);
    band->addWidget(PipeMaterialStringGrid, 1, 0);
    band->addWidget(ChosenSizeStringGrid, 2, 0);
    auto *bandButtons = new QVBoxLayout;
    bandButtons->addWidget(SavePipeButton);
    bandButtons->addWidget(CancelButton);
    bandButtons->addStretch();
    band->addLayout(bandButtons, 1, 1, 2, 1);

    // The size list.
    PipeDiameterTitleLabel = Named<QLabel>("PipeDiameterTitleLabel", QStringLiteral("Pipe Diameter Database:"), this);
    RoughnessLabel = Named<QLabel>("RoughnessLabel", this);
    // 201 rows is only a starting count; SetPipeDiameterDataGrid_MinimumRowCount sets it to the
    // table's size on each load.
    PipeDiameterDataStringGrid = newGrid("PipeDiameterDataStringGrid", this, 7, 201);
    setTitleHeight(PipeDiameterDataStringGrid, 32);
    // Only column 0 gets the delegate that draws the dot on the user's rows.
    PipeDiameterDataStringGrid->setItemDelegateForColumn(0, new TUserMarkerDelegate(PipeDiameterDataStringGrid));
    // The fixed height also sets the page length that pageSizeList uses.
    PipeDiameterDataStringGrid->setFixedHeight(SizeListHeight);
    PipeDiameterDataStringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StringGridSetColumnWidths(PipeDiameterDataStringGrid,
                              std::vector<int>(std::begin(SizeColumnWidths), std::end(SizeColumnWidths)), 0);
    PreviousPageButton = Named<QPushButton>("PreviousPageButton", QStringLiteral("<"), this);
    PreviousPageButton->setToolTip(QStringLiteral("Previous Page"));
    NextPageButton = Named<QPushButton>("NextPageButton", QStringLiteral(">"), this);
    NextPageButton->setToolTip(QStringLiteral("Next Page"));
    TransferSelectedSizeButton =
        Named<QPushButton>("TransferSelectedSizeButton", QStringLiteral("Transfer Selected Size"), this);
    MetricRadioButton = Named<QRadioButton>("MetricRadioButton", QStringLiteral("Metric"), this);
    ImperialRadioButton = Named<QRadioButton>("ImperialRadioButton", QStringLiteral("Imperial"), this);
    ChangeMaterialButton = Named<QPushButton>("ChangeMaterialButton", QStringLiteral("Change Material"), this);
    AddNewSizeButton = Named<QPushButton>("AddNewSizeButton", QStringLiteral("Add New Size"), this);
    RemoveEntryButton = Named<QPushButton>("RemoveEntryButton", QStringLiteral("Remove Entry"), this);
    SelectNewSizeTimer = Named<QTimer>("SelectNewSizeTimer", this);
    // Single-shot: each start from flashBand gives one timeout, and that timeout restores the
    // band's colour.
    SelectNewSizeTimer->setSingleShot(true);

    // The new-size panel.
    NewSizePanel = Named<QFrame>("NewSizePanel", this);
    NewSizeHeadingLabel = Named<QLabel>("NewSizeHeadingLabel", NewSizePanel);
    NewSizeRoughnessLabel = Named<QLabel>("NewSizeRoughnessLabel", NewSizePanel);
    NewPipeDataHeadingStringGrid = newGrid("NewPipeDataHeadingStringGrid", NewSizePanel, 7, 2);
    setTitleHeight(NewPipeDataHeadingStringGrid, 32);
    StringGridSetColumnWidths(NewPipeDataHeadingStringGrid,
                              std::vector<int>(std::begin(SizeColumnWidths), std::end(SizeColumnWidths)), 1);
    NewNominalSizeComboBox = Named<QComboBox>("NewNominalSizeComboBox");
    NewInternalDiameterEdit = Named<TRightEdit>("NewInternalDiameterEdit");
    NewWallThicknessEdit = Named<TRightEdit>("NewWallThicknessEdit");
    NewOutsideDiameterEdit = Named<TRightEdit>("NewOutsideDiameterEdit");
    NewWeightEdit = Named<TRightEdit>("NewWeightEdit");
    NewPipeDataHeadingStringGrid->setCellWidget(0, 0, NewNominalSizeComboBox);
    col = 1;
    for (TRightEdit *box : {NewInternalDiameterEdit, NewWallThicknessEdit, NewOutsideDiameterEdit, NewWeightEdit}) {
        RealEntry(box, 6, 3);
        NewPipeDataHeadingStringGrid->setCellWidget(0, col++, box);
    }
    fitEntryRow(NewPipeDataHeadingStringGrid, 20);
    // Volume and area are not typed for a new size; these cells only say that they will be worked
    // out.
    NewPipeDataHeadingStringGrid->SetCells(5, 1, QStringLiteral(" calculated"));
    NewPipeDataHeadingStringGrid->SetCells(6, 1, QStringLiteral(" calculated"));
    AddNewEntryButton = Named<QPushButton>("AddNewEntryButton", QStringLiteral(" Add New Entry"), NewSizePanel);
    NewSizeCancelButton = Named<QPushButton>("NewSizeCancelButton", QStringLiteral("Cancel"), NewSizePanel);
    auto *newSize = new QGridLayout(NewSizePanel);
    auto *newSizeTop = new QHBoxLayout;
    newSizeTop->addWidget(NewSizeHeadingLabel);
    newSizeTop->addSpacing(20);
    newSizeTop->addWidget(NewSizeRoughnessLabel);
    newSizeTop->addStretch();
    newSize->addLayout(newSizeTop, 0, 0, 1, 3);
    newSize->addWidget(NewPipeDataHeadingStringGrid, 1, 0);
    newSize->addWidget(AddNewEntryButton, 1, 1);
    newSize->addWidget(NewSizeCancelButton, 1, 2);

    // The choose-material screen.
    ChooseMaterialPanel = Named<QFrame>("ChooseMaterialPanel", this);
    ChooseMaterialPanel->setAutoFillBackground(true);
    ChooseMaterialPanel->setFrameShape(QFrame::Panel);
    FileListStringGrid = newGrid("FileListStringGrid", ChooseMaterialPanel, 5, 2);
    setTitleHeight(FileListStringGrid, 20);
    FileListStringGrid->setFixedHeight(MaterialGridHeight);
    FileListStringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const char *const materialTitles[] = {"Material", "Schedule / Class", "Internal Roughness", "Pipe Size Range", ""};
    for (int c = 0; c < 5; ++c)
        FileListStringGrid->SetCells(c, 0, QString::fromLatin1(materialTitles[c]));
    StringGridSetColumnWidths(FileListStringGrid, {151, 125, 96, 143, -1}, 0);
    SelectMaterialButton = Named<QPushButton>("SelectMaterialButton", QStringLiteral("Select"), ChooseMaterialPanel);
    ChooseMaterialCancelButton =
        Named<QPushButton>("ChooseMaterialCancelButton", QStringLiteral("Cancel"), ChooseMaterialPanel);
    AddNewMaterialButton =
        Named<QPushButton>("AddNewMaterialButton", QStringLiteral(" Add New Material"), ChooseMaterialPanel);
    RemoveMaterialButton =
        Named<QPushButton>("RemoveMaterialButton", QStringLiteral("Remove Material"), ChooseMaterialPanel);
    MaterialPreviousPageButton =
        Named<QPushButton>("MaterialPreviousPageButton", QStringLiteral("<"), ChooseMaterialPanel);
    MaterialPreviousPageButton->setToolTip(QStringLiteral("Previous Page"));
    MaterialNextPageButton = Named<QPushButton>("MaterialNextPageButton", QStringLiteral(">"), ChooseMaterialPanel);
    MaterialNextPageButton->setToolTip(QStringLiteral("Next Page"));
    // The new-material panel is a child of the choose-material screen, so it can be seen only
    // while that screen is shown.
    NewMaterialPanel = Named<QFrame>("NewMaterialPanel", ChooseMaterialPanel);
    AddPipeMaterialStringGrid = newGrid("AddPipeMaterialStringGrid", NewMaterialPanel, 3, 2);
    setTitleHeight(AddPipeMaterialStringGrid, 20);
    AddPipeMaterialStringGrid->SetCells(0, 0, QStringLiteral("Material"));
    AddPipeMaterialStringGrid->SetCells(1, 0, QStringLiteral("Schedule / Class"));
    StringGridSetColumnWidths(AddPipeMaterialStringGrid, {151, 111, 141}, 1);
    NewMaterialEdit = Named<QLineEdit>("NewMaterialEdit");
    NewMaterialEdit->setMaxLength(40);
    NewScheduleEdit = Named<QLineEdit>("NewScheduleEdit");
    NewScheduleEdit->setMaxLength(20);
    WarnOfCharactersNotStored(NewMaterialEdit);
    WarnOfCharactersNotStored(NewScheduleEdit);
    NewRoughnessEdit = Named<TRightEdit>("NewRoughnessEdit");
    RealEntry(NewRoughnessEdit, 3, 6);
    AddPipeMaterialStringGrid->setCellWidget(0, 0, NewMaterialEdit);
    AddPipeMaterialStringGrid->setCellWidget(0, 1, NewScheduleEdit);
    AddPipeMaterialStringGrid->setCellWidget(0, 2, NewRoughnessEdit);
    fitEntryRow(AddPipeMaterialStringGrid, 22);
    SaveNewMaterialButton =
        Named<QPushButton>("SaveNewMaterialButton", QStringLiteral("Save new material "), NewMaterialPanel);
    NewMaterialCancelButton = Named<QPushButton>("NewMaterialCancelButton", QStringLiteral("Cancel"), NewMaterialPanel);
    auto *newMaterial = new QHBoxLayout(NewMaterialPanel);
    newMaterial->addWidget(AddPipeMaterialStringGrid);
    newMaterial->addWidget(SaveNewMaterialButton);
    newMaterial->addWidget(NewMaterialCancelButton);
    auto *choose = new QGridLayout(ChooseMaterialPanel);
    choose->addWidget(new QLabel(QStringLiteral("Choose Material"), ChooseMaterialPanel), 0, 0);
    // The material list spans rows 1 to 6 so that the six side buttons line up beside it; the
    // new-material panel takes the full width below.
    choose->addWidget(FileListStringGrid, 1, 0, 6, 1);
    choose->addWidget(MaterialPreviousPageButton, 1, 1);
    choose->addWidget(MaterialNextPageButton, 2, 1);
    choose->addWidget(SelectMaterialButton, 3, 1);
    choose->addWidget(ChooseMaterialCancelButton, 4, 1);
    choose->addWidget(AddNewMaterialButton, 5, 1);
    choose->addWidget(RemoveMaterialButton, 6, 1);
    choose->addWidget(NewMaterialPanel, 7, 0, 1, 2);

    // Auto-default is off on every button, so Enter does not press whichever button has focus;
    // SetDialogKeys and SetPanelKeys decide what Enter does.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    // Enter confirms, Escape cancels.
    SetDialogKeys(this, SavePipeButton);
    // Escape with a panel or the choose-material screen open closes that,
    // as its own "Cancel" does, not the form; the new-material panel sits
    // on that screen, so it is asked first and hands Enter back to "Select".
    SetPanelKeys(NewSizePanel, AddNewEntryButton, SavePipeButton, [this] { NewSizeCancelButton->click(); });
    SetPanelKeys(ChooseMaterialPanel, SelectMaterialButton, SavePipeButton,
                 [this] { ChooseMaterialCancelButton->click(); });
    SetPanelKeys(NewMaterialPanel, SaveNewMaterialButton, SelectMaterialButton,
                 [this] { NewMaterialCancelButton->click(); });

    auto *form = new QGridLayout(this);
    form->addWidget(SelectedPipeDataPanel, 0, 0, 1, 2);
    auto *listTitle = new QHBoxLayout;
    listTitle->setSpacing(2);
    listTitle->addWidget(PipeDiameterTitleLabel);
    listTitle->addWidget(RoughnessLabel);
    listTitle->addStretch();
    form->addLayout(listTitle, 1, 0);
    form->addWidget(PipeDiameterDataStringGrid, 2, 0);
    auto *side = new QVBoxLayout;
    side->addWidget(PreviousPageButton);
    side->addWidget(NextPageButton);
    side->addWidget(MetricRadioButton);
    side->addWidget(ImperialRadioButton);
    side->addWidget(ChangeMaterialButton);
    side->addWidget(AddNewSizeButton);
    side->addWidget(RemoveEntryButton);
    side->addStretch();
    form->addLayout(side, 2, 1);
    form->addWidget(TransferSelectedSizeButton, 3, 0, Qt::AlignLeft);
    form->addWidget(NewSizePanel, 4, 0, 1, 2);
    // The choose-material screen takes the same cells (rows 1 to 4) as the list title, the list,
    // the side buttons, the transfer button and the new-size panel, covering them while it is
    // shown; the pipe band in row 0 stays in view.
    form->addWidget(ChooseMaterialPanel, 1, 0, 4, 2);

    // The boxes of the pipe band recompute their cells.
    connect(InternalDiameterEdit, &QLineEdit::textEdited, this,
            [this] { ChosenSizeStringGrid->SetCells(5, 1, QStringLiteral(" calculated")); });
    // textEdited fires only on typing, not on setText, so figures shown by DisplayTheDmPipeData
    // keep their cells; while a diameter is typed, its derived cell reads " calculated" until
    // editingFinished works it out again.
    connect(OutsideDiameterEdit, &QLineEdit::textEdited, this,
            [this] { ChosenSizeStringGrid->SetCells(6, 1, QStringLiteral(" calculated")); });
    // Finishing an edit recomputes the cell from the box's text; text that cannot be read leaves "
    // calculated" showing.
    connect(InternalDiameterEdit, &QLineEdit::editingFinished, this, [this] { ResetCalculatedInternalVolume(); });
    connect(OutsideDiameterEdit, &QLineEdit::editingFinished, this, [this] { ResetCalculatedSurfaceArea(); });
    connect(TransferSelectedSizeButton, &QPushButton::clicked, this, [this] { TransferSelectedSize(); });
    // A double-click on a size row transfers that row, as the button does.
    connect(PipeDiameterDataStringGrid, &QTableWidget::cellDoubleClicked, this, [this] { TransferSelectedSize(); });
    // When the flash's time is up, the band is painted back to its resting colour.
    connect(SelectNewSizeTimer, &QTimer::timeout, this,
            [this] { PaintDialogBackground(SelectedPipeDataPanel, BandColour); });
    connect(SavePipeButton, &QPushButton::clicked, this, [this] { SavePipeClick(); });
    // Cancel rejects the dialog and ends exec() in OpenPipeDiameterManager without SavePipeClick's
    // write to the caller's pipe.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Both radio buttons go through one handler, which reads the metric button's checked state to
    // learn the new unit.
    connect(MetricRadioButton, &QRadioButton::clicked, this, [this] { MetricRadioButtonClick(); });
    connect(ImperialRadioButton, &QRadioButton::clicked, this, [this] { MetricRadioButtonClick(); });
    connect(PreviousPageButton, &QPushButton::clicked, this, [this] { pageSizeList(false); });
    connect(NextPageButton, &QPushButton::clicked, this, [this] { pageSizeList(true); });
    connect(ChangeMaterialButton, &QPushButton::clicked, this, [this] { ShowChangeMaterialScreen(); });
    // The same method opens the new-size panel and, with false, closes it for its Cancel.
    connect(AddNewSizeButton, &QPushButton::clicked, this, [this] { openNewSizePanel(true); });
    connect(NewSizeCancelButton, &QPushButton::clicked, this, [this] { openNewSizePanel(false); });
    connect(AddNewEntryButton, &QPushButton::clicked, this, [this] { AddNewEntryClick(); });
    connect(RemoveEntryButton, &QPushButton::clicked, this, [this] { RemoveEntryClick(); });
    connect(SelectMaterialButton, &QPushButton::clicked, this, [this] { ChooseNewPipeMaterialClick(); });
    connect(FileListStringGrid, &QTableWidget::cellDoubleClicked, this, [this] { ChooseNewPipeMaterialClick(); });
    // Cancel on the choose-material screen goes back to the size list rather than closing the
    // form.
    connect(ChooseMaterialCancelButton, &QPushButton::clicked, this, [this] { ShowPipeSizesScreen(); });
    connect(AddNewMaterialButton, &QPushButton::clicked, this, [this] { openNewMaterialPanel(true); });
    connect(NewMaterialCancelButton, &QPushButton::clicked, this, [this] { openNewMaterialPanel(false); });
    connect(SaveNewMaterialButton, &QPushButton::clicked, this, [this] { SaveNewMaterialClick(); });
    connect(RemoveMaterialButton, &QPushButton::clicked, this, [this] { RemoveMaterialClick(); });
    connect(MaterialPreviousPageButton, &QPushButton::clicked, this, [this] { pageMaterialGrid(false); });
    connect(MaterialNextPageButton, &QPushButton::clicked, this, [this] { pageMaterialGrid(true); });

    // header_ is handed over by address, so the key works on whichever table header was loaded
    // last.
    InstallFileDataKey(this, &header_, false);
    // The titles are written in the starting unit of metric_; OpenPipeDiameterManager writes them
    // again for the unit it is given.
    writeTitles();
    ChooseMaterialPanel->hide();
    NewSizePanel->hide();
    NewMaterialPanel->hide();
    // The material list is there from the start.
    FillMaterialList();
    FillMaterialGrid(true);
}

// isHidden, not isVisible, so this reads the screen's own show or hide state even before the
// dialog itself is on screen.
bool TPipeDiameterDataForm::ChooseMaterialScreenShown() const { return !ChooseMaterialPanel->isHidden(); }

// A file of the same name in the user folder is read in place of the shipped one. The shipped path
// comes back without any check that it exists, so callers test it themselves.
QString TPipeDiameterDataForm::tablePath(const std::string &fileName) const
{
    const QString own = q(userFolder_) + QStringLiteral("/") + q(fileName);
    if (QFileInfo::exists(own))
        return own;
    return q(folder_) + QStringLiteral("/") + q(fileName);
}

// mkpath makes any missing parent folders too and succeeds when the folder is already there.
QString TPipeDiameterDataForm::writePath(const std::string &fileName) const
{
    // The user's folder is made on first use; the shipped one never.
    if (userFolder_ != folder_)
        QDir().mkpath(q(userFolder_));
    return q(userFolder_) + QStringLiteral("/") + q(fileName);
}

// "Steel_ANSI_Sch40.trpi" gives "Steel_ANSI_Sch40.trpiu", the file whose rows load as the user's
// own beside that table.
QString TPipeDiameterDataForm::userRowsName(const QString &fileName)
{
    return QFileInfo(fileName).completeBaseName() + QStringLiteral(".trpiu");
}

QString TPipeDiameterDataForm::diameterUnit() const { return metric_ ? QStringLiteral("mm") : QStringLiteral("inch"); }
QString TPipeDiameterDataForm::weightUnit() const
{
    return metric_ ? QStringLiteral("kgs/m") : QStringLiteral("lbs/ft");
}

// Box figures are in mm or inches according to metric_, so 100 mm gives 0.1 m and 4 inches gives
// 0.1016 m; roughness uses the same unit as the diameters.
double TPipeDiameterDataForm::toMetres(double value) const
{
    return convertUnit(metric_ ? unt_mm : unt_inch, unt_m, value);
}

// Row 0 of a size grid holds its titles; the \n splits each title into a name and a unit for the
// wrapping header.
void TPipeDiameterDataForm::writeSizeGridTitles(TStringGridWidget *grid)
{
    const QString d = diameterUnit();
    const QStringList titles = {
        QStringLiteral("Nominal Size"),
        QStringLiteral("Internal Diam.\n") + d,
        QStringLiteral("Wall Thick.\n") + d,
        QStringLiteral("Outside Diam.\n") + d,
        QStringLiteral("Weight\n") + weightUnit(),
        metric_ ? QStringLiteral("Internal Vol\nm³/ 100 m") : QStringLiteral("Internal Vol\nft³/ 100 ft"),
        metric_ ? QStringLiteral("Surface Area\nm²/ 100 m") : QStringLiteral("Surface Area\nft²/ 100 ft")};
    StringGridSetRowTexts(grid, titles, QString(), QString(), 0, 0);
}

// Called on every unit change, so every title names the units currently shown.
void TPipeDiameterDataForm::writeTitles()
{
    for (TStringGridWidget *grid : {PipeDiameterDataStringGrid, ChosenSizeStringGrid, NewPipeDataHeadingStringGrid})
        writeSizeGridTitles(grid);
    const QString roughness =
        metric_ ? QStringLiteral("Internal Roughness (mm)") : QStringLiteral("Internal Roughness (inch)");
    PipeMaterialStringGrid->SetCells(2, 0, roughness);
    AddPipeMaterialStringGrid->SetCells(2, 0, roughness);
}

// Figures are stored in SI (m, kg/m, m³/m, m²/m) and converted here for display: diameters and
// weight to 3 decimals, volume and area to 4 after scaling to 100 units of length.
void TPipeDiameterDataForm::fillSizeRow(TStringGridWidget *grid, int row, const TPipe &pipe)
{
    const TUnit d = metric_ ? unt_mm : unt_inch;
    grid->SetCells(0, row, q(metric_ ? pipe.NominalDiameterMetricString : pipe.NominalDiameterImperialString));
    grid->SetCells(1, row, q(convertUnitToString(unt_m, d, 3, pipe.InnerDiameter_m)));
    grid->SetCells(2, row, q(convertUnitToString(unt_m, d, 3, pipe.WallThickness_m)));
    grid->SetCells(3, row, q(convertUnitToString(unt_m, d, 3, pipe.OuterDiameter_m)));
    grid->SetCells(
        4, row,
        q(convertUnitToString(unt_kgs_per_m, metric_ ? unt_kgs_per_m : unt_lbs_per_ft, 3, pipe.WeightPerMetre_kg)));
    // perFoot is metres per foot (0.3048): ft³ per metre times metres per foot gives ft³ per foot.
    // A 4-inch bore goes 0.0081073 m³/m → 0.28631 ft³/m → 0.087266 ft³/ft → "8.7266" per 100 ft.
    const double perFoot = convertUnit(unt_ft, unt_m, 1.0);
    const double volume =
        metric_ ? pipe.InternalVolume_m3_m() : convertUnit(unt_m3, unt_ft3, pipe.InternalVolume_m3_m()) * perFoot;
    const double area =
        metric_ ? pipe.SurfaceArea_m2_m() : convertUnit(unt_m2, unt_ft2, pipe.SurfaceArea_m2_m()) * perFoot;
    grid->SetCells(5, row, q(formatFixed(4, volume * 100)));
    grid->SetCells(6, row, q(formatFixed(4, area * 100)));
    // Clears the user mark on this pipe's item, which is one row up because item rows do not count
    // the titles; callers that know the row's file type set the mark again afterwards.
    if (QTableWidgetItem *cell = grid->item(row - 1, 0))
        cell->setData(Qt::UserRole, false);
}

void TPipeDiameterDataForm::PopulateComboBoxWithNominalSizeStrings()
{
    // "Calculated" always sits at index 0, so the default sizes take indexes 1 to
    // LastDefaultPipeIndex, matching the set's own numbering; with no set yet, only "Calculated"
    // is listed.
    NewNominalSizeComboBox->clear();
    NewNominalSizeComboBox->addItem(QStringLiteral("Calculated"));
    if (nominalSizes_)
        for (int i = 1; i <= nominalSizes_->LastDefaultPipeIndex; ++i) {
            const TPipeNominalSizeData row = nominalSizes_->getPipeNominalSizeData(i);
            NewNominalSizeComboBox->addItem(
                q(metric_ ? row.NominalDiameterMetricString : row.NominalDiameterImperialString));
        }
    NewNominalSizeComboBox->setCurrentIndex(0);
}

// ThePipe must stay alive until this returns, because SavePipeClick writes through target_ before
// accept ends exec().
void TPipeDiameterDataForm::OpenPipeDiameterManager(TPipeNominalSizeSet &ThePipeNominalSizeSet, TPipe &ThePipe,
                                                    int ThePipeId, bool Metric, bool DisplayChangeMaterial)
{
    PaintDialogBackground(this);
    nominalSizes_ = &ThePipeNominalSizeSet;
    PopulateComboBoxWithNominalSizeStrings();
    // Each opening starts with the new-size and new-material panels closed and their boxes empty,
    // whatever the last showing left behind.
    openNewSizePanel(false);
    for (QLineEdit *box :
         {static_cast<QLineEdit *>(NewInternalDiameterEdit), static_cast<QLineEdit *>(NewWallThicknessEdit),
          static_cast<QLineEdit *>(NewOutsideDiameterEdit), static_cast<QLineEdit *>(NewWeightEdit), NewMaterialEdit,
          NewScheduleEdit, static_cast<QLineEdit *>(NewRoughnessEdit)})
        box->clear();
    openNewMaterialPanel(false);
    PaintDialogBackground(SelectedPipeDataPanel, BandColour);
    // target_ is written only by SavePipeClick; transfers and edits go to working_, which is a
    // copy.
    target_ = &ThePipe;
    working_.Copy(ThePipe);
    PipeIdLabel->setText(QStringLiteral("( Pipe Id: ") + QString::number(ThePipeId) + QStringLiteral(" )"));
    PipeNameLabel->setText(q(ThePipe.Name));

    (Metric ? MetricRadioButton : ImperialRadioButton)->setChecked(true);
    // The boxes are filled afresh below: nothing of theirs to convert.
    metric_ = Metric;
    // With metric_ already equal to the checked button, the handler sees no change: it converts no
    // box and only redraws titles, the combo, the material grid, the roughness label and the list
    // in this unit.
    MetricRadioButtonClick();
    DisplayTheDmPipeData(working_);

    std::string material, schedule, fileName;
    ThePipeNominalSizeSet.getMaterialAndScheduleString(working_.Material, working_.ScheduleClass, material, schedule,
                                                       fileName);
    // The set names a table by its file, standard or user list alike.
    QString path = tablePath(fileNameWithoutExtension(fileName).toStdString() + ".trpi");
    // path is the base name plus .trpi, so a name ending in the user-rows suffix still opens its
    // .trpi table; chooseMaterial starts as the caller asked, and it is set below when that table
    // cannot be found.
    bool chooseMaterial = DisplayChangeMaterial;
    // An empty name or a missing file falls back to the default table; the warnings are shown only
    // when the caller did not already ask for the choose-material screen.
    if (fileName.empty() || !QFileInfo::exists(path)) {
        path = tablePath(FallbackFile);
        if (!DisplayChangeMaterial) {
            const TPipeNominalSizeData first = ThePipeNominalSizeSet.getPipeNominalSizeData(1);
            const QString ms = q(working_.Material) + QStringLiteral("/") + q(working_.ScheduleClass);
            // The first message is used when the look-up returned the material and schedule of the
            // set's entry 1, and the second otherwise; both lead to the choose-material screen.
            if (material == first.Material && schedule == first.ScheduleClass)
                Dialogs().ShowMessage(
                    TDialogKind::Warning,
                    QStringLiteral("Material '") + ms + QStringLiteral("' not found in pipe database.") +
                        QStringLiteral("\r\r") +
                        QStringLiteral("Pipe Database will open on 'Choose Material' screen.") + QStringLiteral("\r") +
                        QStringLiteral("You can then select a new material or click on 'Cancel' in order ") +
                        QStringLiteral("to keep existing pipe data.") + QStringLiteral("\r"),
                    this);
            else
                Dialogs().ShowMessage(
                    TDialogKind::Warning,
                    QStringLiteral("Material '") + ms + QStringLiteral("' does not exist in the pipe database.") +
                        QStringLiteral("\r\r") +
                        QStringLiteral("It either never existed or it has been superceded by a later schedule "
                                       "standard in the pipe database.") +
                        QStringLiteral("\r\r") +
                        QStringLiteral("The Database will now open on 'Choose Material' screen.") +
                        QStringLiteral("\r\r") + QStringLiteral("You can then select a new pipe material and size ") +
                        QStringLiteral("\r") + QStringLiteral("or click on 'Cancel' to keep the existing pipe data.") +
                        QStringLiteral("\r"),
                    this);
            chooseMaterial = true;
        }
    }
    // Load errors are reported inside the call; a failed load leaves an empty list, and the form
    // still opens.
    LoadPipeDiameterSetFromText(path);
    // 0 names no row to reselect, so the list opens with nothing selected.
    DisplayPipeDiameterList(0);
    PipeDiameterTitleLabel->setText(GetMaterialScheduleTitle());
    NewSizeHeadingLabel->setText(QStringLiteral("Add pipe data: ") + GetMaterialScheduleTitle());
    ShowRoughnessLabel();
    if (chooseMaterial)
        ShowChangeMaterialScreen();
    else
        ShowPipeSizesScreen();
    // Widened only now, when titles and cells hold this opening's texts and units.
    for (TStringGridWidget *grid : {PipeMaterialStringGrid, ChosenSizeStringGrid, PipeDiameterDataStringGrid,
                                     NewPipeDataHeadingStringGrid, FileListStringGrid, AddPipeMaterialStringGrid})
        widenToTitles(grid);
    // exec blocks until Save accepts or Cancel or Escape rejects.
    exec();
}

// The header is read first because its VersionReference tells LoadDiameterDataFromLine how to read
// each row; every row gets fileName and is tagged as a user or a shipped row. A bad line or a read
// error throws, and the caller discards the rows already added.
void TPipeDiameterDataForm::loadTable(const QString &path, TPipeDiameterSet &set, TFileHeader &header, bool userRows,
                                      const std::string &fileName) const
{
    std::istringstream file = ReadTextFile(path.toStdString());
    header.LoadFromText(file);
    const std::string version = header.VersionReference;
    while (HasAnotherTextLine(file)) {
        const std::string line = ReadTextLine(file);
        // Lines of only spaces, tabs or carriage returns are skipped, so blank lines and CRLF
        // endings do not fail the table.
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        TPipe pipe;
        bool ok = false;
        pipe.LoadDiameterDataFromLine(line, fileName, version, ok);
        if (!ok) {
            // A new material's only row: material, schedule and roughness
            // under the nominal size -1.
            const std::vector<std::string> fields = SplitTableFields(line, 9);
            double roughness_in = 0;
            int nominal = 0;
            // A line that is not a size row must carry a negative integer nominal in field 3 and a
            // non-negative roughness in inches in field 2, or the whole table is rejected: a
            // nominal of -1 with roughness 0.0018 passes, while a nominal of 0 throws.
            if (fields.empty() || !ReadTableInteger(fields[3], nominal) || nominal >= 0 ||
                !ReadTableReal(fields[2], roughness_in) || roughness_in < 0)
                throw std::runtime_error("bad line");
            pipe.Clear();
            pipe.Material = CutTableField(fields[0], 40);
            pipe.ScheduleClass = CutTableField(fields[1], 20);
            // Stored in metres: 0.0018 inch gives 0.00004572 m.
            pipe.InnerRoughness_m = convertUnit(unt_inch, unt_m, roughness_in);
            pipe.NominalDiameterMetric = nominal;
            // Tagged with the main table's name, even when the line comes from the user-rows file.
            pipe.PipeDataFilename = fileName;
        }
        const int id = set.AddPipeDiameterData(pipe);
        set.SetPipeFileType(id, userRows ? PipeFileUser : PipeFileTessaran);
    }
    // bad() catches a failure of the stream, as distinct from the normal end of the text.
    if (file.bad())
        throw std::runtime_error("read failed");
}

// Returns false only when a table threw; a missing shipped file is not an error and just leaves
// loadedFile_ empty.
bool TPipeDiameterDataForm::LoadPipeDiameterSetFromText(const QString &path)
{
    sizes_.Clear();
    // fileName is the bare name with no folder; it is recorded on every row and in loadedFile_.
    const std::string fileName = QFileInfo(path).fileName().toStdString();
    // The user's own sizes may lie in the user's folder beside a shipped table.
    const QString userPath = tablePath(userRowsName(QFileInfo(path).fileName()).toStdString());
    // All or nothing: a table that fails part-way shows no rows of it.
    bool loaded = true;
    try {
        if (QFileInfo::exists(path)) {
            loadTable(path, sizes_, header_, false, fileName);
            loadedFile_ = fileName;
        } else {
            loadedFile_.clear();
        }
        // The user's rows are appended after the shipped ones, even when the shipped table is
        // missing. They are read into the same header_, so the user file's header is the one kept
        // when both files exist.
        if (QFileInfo::exists(userPath))
            loadTable(userPath, sizes_, header_, true, fileName);
    } catch (const std::exception &) {
        sizes_.Clear();
        loadedFile_.clear();
        loaded = false;
        Dialogs().ShowMessage(TDialogKind::Warning, NotValidFile, this);
    }
    // Runs on success and failure alike, so the list's row count always follows sizes_.
    SetPipeDiameterDataGrid_MinimumRowCount();
    return loaded;
}

void TPipeDiameterDataForm::SetPipeDiameterDataGrid_MinimumRowCount()
{
    TStringGridWidget *grid = PipeDiameterDataStringGrid;
    // An empty set keeps one hidden data row under the titles and turns paging off.
    if (sizes_.PipeCount == 0) {
        grid->SetRowCount(2);
        grid->setRowHidden(0, true);
        PreviousPageButton->hide();
        NextPageButton->hide();
        return;
    }
    // One table row per pipe, plus the titles row.
    grid->SetRowCount(sizes_.PipeCount + 1);
    PreviousPageButton->show();
    NextPageButton->show();
    // Table row 0 is pipe 1, hidden when it is a material-only row with a negative nominal; rows 1
    // to PipeCount - 1 (pipes 2 onward) are shown again in case an earlier table hid them.
    grid->setRowHidden(0, isPlaceholder(sizes_.GetPipeDiameterData(1)));
    for (int row = 1; row < sizes_.PipeCount; ++row)
        grid->setRowHidden(row, false);
}

// previousNominal is a metric nominal size to reselect; 0 or less clears the selection.
void TPipeDiameterDataForm::DisplayPipeDiameterList(int previousNominal)
{
    TStringGridWidget *grid = PipeDiameterDataStringGrid;
    StringGridFillCells(grid, 0, 1, QString());
    for (int row = 1; row <= sizes_.PipeCount; ++row) {
        fillSizeRow(grid, row, sizes_.GetPipeDiameterData(row));
        // Sets the flag that the column-0 delegate reads to draw the user's dot; item row row - 1
        // is this pipe's row.
        if (QTableWidgetItem *cell = grid->item(row - 1, 0))
            cell->setData(Qt::UserRole, sizes_.GetPipeDiameterFileType(row) == PipeFileUser);
    }
    if (previousNominal > 0 && sizes_.PipeCount > 0) {
        int current = 1;
        // The last row with that nominal wins, and with no match row 1 is chosen: nominal 50 on
        // rows 3 and 7 selects row 7.
        for (int row = 1; row <= sizes_.PipeCount; ++row)
            if (sizes_.GetPipeDiameterData(row).NominalDiameterMetric == previousNominal)
                current = row;
        grid->SetRow(current);
        StringGridShowCurrentRow(grid);
    } else {
        StringGridClearSelection(grid);
    }
    // Another table or unit system brings longer figures than the last.
    StringGridWidenColumnsToContents(grid);
    grid->viewport()->update();
}

// The cells are filled first and the boxes then copy their text, so each box shows exactly the
// grid's rounded figure; roughness is shown to 4 decimals in mm and 6 in inches.
void TPipeDiameterDataForm::DisplayTheDmPipeData(const TPipe &pipe)
{
    PipeMaterialStringGrid->SetCells(0, 1, q(pipe.Material));
    PipeMaterialStringGrid->SetCells(1, 1, q(pipe.ScheduleClass));
    PipeMaterialStringGrid->SetCells(2, 1,
                                     q(metric_ ? convertUnitToString(unt_m, unt_mm, 4, pipe.InnerRoughness_m)
                                               : convertUnitToString(unt_m, unt_inch, 6, pipe.InnerRoughness_m)));
    fillSizeRow(ChosenSizeStringGrid, 1, pipe);
    NominalSizeEdit->setText(ChosenSizeStringGrid->Cells(0, 1));
    InternalDiameterEdit->setText(ChosenSizeStringGrid->Cells(1, 1));
    WallThicknessEdit->setText(ChosenSizeStringGrid->Cells(2, 1));
    OutsideDiameterEdit->setText(ChosenSizeStringGrid->Cells(3, 1));
    WeightEdit->setText(ChosenSizeStringGrid->Cells(4, 1));
    MaterialEdit->setText(PipeMaterialStringGrid->Cells(0, 1));
    ScheduleEdit->setText(PipeMaterialStringGrid->Cells(1, 1));
    RoughnessEdit->setText(PipeMaterialStringGrid->Cells(2, 1));
    StringGridClearSelection(PipeMaterialStringGrid);
    StringGridClearSelection(ChosenSizeStringGrid);
    // heldNominal_ keeps the pipe's metric nominal as text, for example "-1" for a material-only
    // row.
    heldNominal_ = QString::number(pipe.NominalDiameterMetric);
}

// Taken from the first loaded row, and empty when no table is loaded.
QString TPipeDiameterDataForm::GetMaterialScheduleTitle() const
{
    if (sizes_.PipeCount == 0)
        return QString();
    const TPipe &first = sizes_.GetPipeDiameterData(1);
    return q(first.Material) + QStringLiteral(" ") + q(first.ScheduleClass);
}

// The ", IR= " prefix follows the list title on the same line; 0.00004572 m is shown to 4 decimals
// of mm in metric and to 6 decimals of inches otherwise.
void TPipeDiameterDataForm::ShowRoughnessLabel()
{
    QString text;
    if (sizes_.PipeCount > 0) {
        const double roughness = sizes_.GetPipeDiameterData(1).InnerRoughness_m;
        text = metric_ ? QStringLiteral(", IR= ") + q(convertUnitToString(unt_m, unt_mm, 4, roughness)) +
                             QStringLiteral(" mm")
                       : QStringLiteral(", IR= ") + q(convertUnitToString(unt_m, unt_inch, 6, roughness)) +
                             QStringLiteral(" inch");
    }
    RoughnessLabel->setText(text);
    NewSizeRoughnessLabel->setText(text);
}

// One switch covers the band's boxes and buttons, the list, the transfer and unit controls and the
// new-size panel; ShowPipeSizesScreen turns them all on.
void TPipeDiameterDataForm::SetDmEditBoxesEnabled(bool enabled)
{
    for (QWidget *control : std::initializer_list<QWidget *>{
             SavePipeButton, CancelButton, MaterialEdit, ScheduleEdit, RoughnessEdit, InternalDiameterEdit,
             WallThicknessEdit, OutsideDiameterEdit, WeightEdit, PipeDiameterDataStringGrid, TransferSelectedSizeButton,
             MetricRadioButton, ImperialRadioButton, ChangeMaterialButton, NewSizePanel})
        control->setEnabled(enabled);
}

// The page buttons show only when there are rows; the add and remove size buttons are shown again
// here.
void TPipeDiameterDataForm::ShowPipeSizesScreen()
{
    PreviousPageButton->setVisible(sizes_.PipeCount > 0);
    NextPageButton->setVisible(sizes_.PipeCount > 0);
    ChooseMaterialPanel->hide();
    SetDmEditBoxesEnabled(true);
    AddNewSizeButton->show();
    RemoveEntryButton->show();
}

void TPipeDiameterDataForm::MetricRadioButtonClick()
{
    // A click on the unit already shown converts nothing.
    const bool changed = metric_ != MetricRadioButton->isChecked();
    metric_ = MetricRadioButton->isChecked();
    PopulateComboBoxWithNominalSizeStrings();
    writeTitles();
    FillMaterialGrid(!metric_);
    if (changed)
        convertEntries();
    // Recomputed whether or not the boxes changed, so the volume and area cells use the new units;
    // a box that cannot be read leaves its cell as it was.
    ResetCalculatedInternalVolume();
    ResetCalculatedSurfaceArea();
    ShowRoughnessLabel();
    // The current row is read before the refill and put back after it, keeping the chosen row
    // across a unit switch.
    const int current = PipeDiameterDataStringGrid->Row();
    for (int row = 1; row <= sizes_.PipeCount; ++row)
        fillSizeRow(PipeDiameterDataStringGrid, row, sizes_.GetPipeDiameterData(row));
    // fillSizeRow clears each row's user mark, so the marks are set again from the file types.
    for (int row = 1; row <= sizes_.PipeCount; ++row)
        if (QTableWidgetItem *cell = PipeDiameterDataStringGrid->item(row - 1, 0))
            cell->setData(Qt::UserRole, sizes_.GetPipeDiameterFileType(row) == PipeFileUser);
    if (current > 0)
        PipeDiameterDataStringGrid->SetRow(current);
}

// Runs after metric_ has changed, so convertBox converts from the old unit to the new one: a
// roughness of 0.0018 inch becomes 0.0018 × 25.4 = 0.04572 mm, shown to 4 decimals.
void TPipeDiameterDataForm::convertEntries()
{
    // Boxes that hold a number above zero change their unit; others stay.
    const TUnit d = unt_inch, w = unt_lbs_per_ft;
    convertBox(RoughnessEdit, d, unt_mm, 4, 6);
    convertBox(NewRoughnessEdit, d, unt_mm, 4, 6);
    for (TRightEdit *box :
         {InternalDiameterEdit, WallThicknessEdit, OutsideDiameterEdit, NewWallThicknessEdit, NewOutsideDiameterEdit})
        convertBox(box, d, unt_mm, 3, 3);
    convertBox(NewInternalDiameterEdit, d, unt_mm, 4, 6);
    convertBox(WeightEdit, w, unt_kgs_per_m, 4, 4);
    convertBox(NewWeightEdit, w, unt_kgs_per_m, 4, 4);
}

// The direction follows metric_ as it now stands. Metric turns imperial text into metricUnit with
// metricDecimals, and imperial does the reverse with imperialDecimals; a box that cannot be read
// is left unchanged.
void TPipeDiameterDataForm::convertBox(TRightEdit *box, TUnit imperialUnit, TUnit metricUnit, int metricDecimals,
                                       int imperialDecimals)
{
    bool valid = false;
    const double value = readBox(box, valid);
    if (!valid)
        return;
    box->setText(metric_ ? q(convertUnitToString(imperialUnit, metricUnit, metricDecimals, value))
                         : q(convertUnitToString(metricUnit, imperialUnit, imperialDecimals, value)));
}

// Works from the box's text, not the stored pipe, so it follows what is typed: 100 mm gives π ×
// 0.1² / 4 = 0.0078540 m³/m, shown as "0.7854" per 100 m.
void TPipeDiameterDataForm::ResetCalculatedInternalVolume()
{
    bool valid = false;
    const double d = readBox(InternalDiameterEdit, valid);
    if (!valid)
        return;
    const double d_m = toMetres(d);
    const double volume_m3_m = Pi * d_m * d_m / 4;
    const double volume =
        metric_ ? volume_m3_m : convertUnit(unt_m3, unt_ft3, volume_m3_m) * convertUnit(unt_ft, unt_m, 1.0);
    ChosenSizeStringGrid->SetCells(5, 1, q(formatFixed(4, volume * 100)));
}

// Outside surface per length is π times the outside diameter: 114.3 mm gives 0.35908 m²/m, shown
// as "35.9084" per 100 m, and 4.5 inch gives π × 0.375 ft = 1.1781 ft²/ft, shown as "117.8097" per
// 100 ft.
void TPipeDiameterDataForm::ResetCalculatedSurfaceArea()
{
    bool valid = false;
    const double d = readBox(OutsideDiameterEdit, valid);
    if (!valid)
        return;
    const double area_m2_m = Pi * toMetres(d);
    const double area = metric_ ? area_m2_m : convertUnit(unt_m2, unt_ft2, area_m2_m) * convertUnit(unt_ft, unt_m, 1.0);
    ChosenSizeStringGrid->SetCells(6, 1, q(formatFixed(4, area * 100)));
}

// The band turns silver for 500 ms; starting the timer again during a flash pushes its end back.
void TPipeDiameterDataForm::flashBand()
{
    PaintDialogBackground(SelectedPipeDataPanel, FlashSilver);
    SelectNewSizeTimer->start(500);
}

// Rows outside 1 to PipeCount, such as no selection, do nothing. The row goes into working_ only;
// the caller's pipe changes only on save.
void TPipeDiameterDataForm::TransferSelectedSize()
{
    const int row = PipeDiameterDataStringGrid->Row();
    if (row < 1 || row > sizes_.PipeCount)
        return;
    working_.Copy(sizes_.GetPipeDiameterData(row));
    DisplayTheDmPipeData(working_);
    flashBand();
}

// Reads the three boxes in their shown unit. Where one figure is missing and the other two allow
// it, it offers to fill that one; then, with all three set, it checks o against i + 2w within
// ±0.05%. Returns true when the data were complete or a fill was accepted.
bool TPipeDiameterDataForm::CompleteDiameterData(TRightEdit *InternalDiameter, TRightEdit *WallThickness,
                                                 TRightEdit *OutsideDiameter)
{
    bool iValid = false, wValid = false, oValid = false;
    double i = readBox(InternalDiameter, iValid);
    double w = readBox(WallThickness, wValid);
    double o = readBox(OutsideDiameter, oValid);
    const auto text = [](double value) { return q(formatFixed(3, value)); };
    bool result = false;
    if (i > 0 && w > 0 && o > 0 && iValid && wValid && oValid) {
        result = true;
    } else if (o <= 0 && i > 0 && w > 0) {
        // For example, i = 100 and w = 5 with no outside diameter offers 110.
        if (Dialogs().AskYesNo(TDialogKind::Confirmation,
                               QStringLiteral("Outside Diameter is not set.\rSet Outside Diameter to: ") +
                                   text(i + 2 * w) + QStringLiteral("\r") +
                                   QStringLiteral("based on Internal Diameter and Wall Thickness?"),
                               this)) {
            o = i + 2 * w;
            OutsideDiameter->setText(text(o));
            result = true;
        }
    } else if (i <= 0 && w > 0 && o > 0 && o - 2 * w > 0.01) {
        // The outside must exceed twice the wall by more than 0.01, so the offered bore is
        // positive: o = 110 and w = 5 offers 100.
        if (Dialogs().AskYesNo(TDialogKind::Confirmation,
                               QStringLiteral("Internal Diameter is not set.\rSet Internal Diameter to:") +
                                   text(o - 2 * w) + QStringLiteral("\r") +
                                   QStringLiteral("based on Outside Diameter and Wall Thickness?"),
                               this)) {
            i = o - 2 * w;
            InternalDiameter->setText(text(i));
            result = true;
        }
    } else if (w <= 0 && o > 0 && i > 0 && o - i >= 0.01) {
        // o = 110 and i = 100 offers a wall of 5; a gap under 0.01 offers nothing.
        if (Dialogs().AskYesNo(TDialogKind::Confirmation,
                               QStringLiteral("Wall Thickness is not set.\rSet Wall Thickness to:") +
                                   text((o - i) / 2) + QStringLiteral("\r") +
                                   QStringLiteral("based on Internal Diameter and Outside Diameter?"),
                               this)) {
            w = (o - i) / 2;
            WallThickness->setText(text(w));
            result = true;
        }
    }
    // This also runs after a fill, where the ratio is exactly 1; declining an earlier offer leaves
    // that box unset, so this step is skipped and false comes back.
    if (i > 0 && w > 0 && o > 0) {
        const double ratio = o / (i + 2 * w);
        // With i = 100 and w = 5, any o from 109.945 to 110.055 passes; o = 110.1 gives 1.0009 and
        // asks.
        if (ratio >= 0.9995 && ratio <= 1.0005)
            return result;
        if (Dialogs().AskYesNo(TDialogKind::Confirmation,
                               QStringLiteral("Outside Diameter does not equate with other data.\rSet Outside "
                                              "Diameter to:") +
                                   text(i + 2 * w) + QStringLiteral("\r") +
                                   QStringLiteral("based on Internal Diameter and Wall Thickness?"),
                               this)) {
            OutsideDiameter->setText(text(i + 2 * w));
            return true;
        }
        // Declining the outside-diameter fix reports the data as incomplete, even when the earlier
        // checks passed.
        return false;
    }
    return result;
}

// Roughness and internal diameter are required. The rest is checked by CompleteDiameterData, and a
// doubtful result needs a second yes before the caller's pipe is written and the dialog accepted.
void TPipeDiameterDataForm::SavePipeClick()
{
    bool roughnessValid = false, diameterValid = false;
    const double roughness = readBox(RoughnessEdit, roughnessValid);
    double diameter = 0;
    // The diameter is read only once the roughness has been read, so the messages come one at a
    // time, roughness first.
    if (roughnessValid)
        diameter = readBox(InternalDiameterEdit, diameterValid);
    if (!roughnessValid) {
        Dialogs().ShowMessage(TDialogKind::Information, QStringLiteral("The Internal Roughness must be set."), this);
        return;
    }
    if (!diameterValid) {
        Dialogs().ShowMessage(TDialogKind::Information, QStringLiteral("The Internal Diameter must be set."), this);
        return;
    }
    if (!CompleteDiameterData(InternalDiameterEdit, WallThicknessEdit, OutsideDiameterEdit) &&
        !Dialogs().AskYesNo(TDialogKind::Confirmation,
                            QStringLiteral("The data may be incomplete or may not be correct.\rDo you wish to continue "
                                           "with the save operation?"),
                            this))
        return;
    // Unlike readBox, this passes true for the third flag; text that cannot be read counts as 0
    // and is stored as 0.
    const auto orZero = [](const QLineEdit *box) {
        bool valid = false;
        const double value = ReadRealFromEntry(HeldText(box).trimmed().toStdString(), valid, true, false, separator());
        return valid ? value : 0.0;
    };
    // Read again because CompleteDiameterData may have rewritten the internal diameter box.
    diameter = readBox(InternalDiameterEdit, diameterValid);
    const double wall = orZero(WallThicknessEdit);
    const double outside = orZero(OutsideDiameterEdit);
    const double weight = orZero(WeightEdit);

    TPipe &pipe = *target_;
    pipe.InnerDiameter_m = toMetres(diameter);
    pipe.InnerRoughness_m = toMetres(roughness);
    // left(40) and left(20) keep to the lengths that the boxes and loadTable allow.
    pipe.Material = MaterialEdit->text().left(40).toStdString();
    // The look-up takes the schedule being saved, not the pipe's old one.
    const std::string schedule = ScheduleEdit->text().left(20).toStdString();
    // The nominal size comes from the set: material and schedule are matched to the set's names,
    // then an entry is picked by internal diameter in metres. Without a set, the pipe keeps its
    // nominal fields.
    if (nominalSizes_) {
        std::string material, matchedSchedule, fileName;
        nominalSizes_->getMaterialAndScheduleString(pipe.Material, schedule, material, matchedSchedule, fileName);
        const int index = nominalSizes_->getIDPipeNominalSizeSetIndex(pipe.InnerDiameter_m, material, matchedSchedule);
        const TPipeNominalSizeData row = nominalSizes_->getPipeNominalSizeData(index);
        pipe.NominalDiameterMetric = row.NominalDiameterMetric;
        pipe.NominalDiameterMetricString = row.NominalDiameterMetricString;
        pipe.NominalDiameterImperialString = row.NominalDiameterImperialString;
    }
    pipe.ScheduleClass = schedule;
    pipe.OuterDiameter_m = toMetres(outside);
    pipe.WallThickness_m = toMetres(wall);
    // Weight is stored in kg/m; a figure typed in lbs/ft is converted.
    pipe.WeightPerMetre_kg = metric_ ? weight : convertUnit(unt_lbs_per_ft, unt_kgs_per_m, weight);
    // The table's file name comes from working_, that is from the last transferred row or from the
    // pipe as it was opened.
    pipe.PipeDataFilename = working_.PipeDataFilename;
    accept();
}

// Pages by 16 rows at the fixed 338-pixel height: a top row of 1 moves to 17 when there are at
// least 17 pipes, moves back from 17 to 1, and never goes above row 1.
void TPipeDiameterDataForm::pageSizeList(bool next)
{
    TStringGridWidget *grid = PipeDiameterDataStringGrid;
    const int page = grid->height() / SizeRowHeight - 2;
    int top = grid->TopRow();
    if (next) {
        // The row count is set again from sizes_ before the check that a next page exists.
        SetPipeDiameterDataGrid_MinimumRowCount();
        if (top + page <= sizes_.PipeCount)
            top += page;
    } else {
        top = std::max(1, top - page);
    }
    grid->SetTopRow(top);
    // The new top row is also selected, so Transfer takes the first row of the page.
    grid->SetRow(top);
}

} // namespace tessaran
