/*
 * Runs the pipe fitting dialog: a band with the fittings on one pipe, a sortable database of
 * fittings read from a standard and a user text file, and a panel for building a new fitting by
 * hand or with a K-value calculator. OpenFittingManager copies the caller's set into
 * WorkingFittingSet, loads the database on first use and runs the dialog modally; only Save writes
 * the working set back through target_. Grid rows map to fitting ids through rowIds_ and
 * pipeRowIds_, which each display method rebuilds. Database changes are written to their list's
 * file by rewriteList and undone in memory when that fails.
 */
#include "dialogs/Fitting_Manager_Form.h"
#include "platform/qt/Window_Fit.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "platform/qt/Dialog_Keys.h"
#include "dialogs/Dialog_Look.h"
#include "dialogs/File_Header_Display.h"
#include "dialogs/Fitting_ChooseSymbol_Form.h"
#include "dialogs/Fitting_Gradual_Forms.h"
#include "dialogs/Fitting_LongBendCalculation_Form.h"
#include "dialogs/Fitting_PipeEntranceCalculation_Form.h"
#include "dialogs/Fitting_Sudden_Forms.h"
#include "platform/Stream.h"
#include "dialogs/Fitting_Symbols.h"
#include "dialogs/String_Grid_Procedures.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Stored_Text_Check.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {

namespace {

// Turns a standard string into a QString; used wherever fitting texts or error messages reach a
// widget or a message box.
QString q(const std::string &text) { return QString::fromStdString(text); }

// Nominal metric sizes in millimetres, in ascending order. A size's index in every size drop-down
// is its position here plus one, and index 0 is the "-" or "N/A" entry. So 6 mm is index 1 and
// 2100 mm is index NominalSizeCount.
constexpr int NominalSizes[TFittingManagerForm::NominalSizeCount] = {
    6,   7,   8,   9,   10,  12,  15,  18,   20,   22,   25,   32,   40,   50,  65,
    80,  90,  100, 125, 150, 200, 250, 300,  350,  380,  400,  450,  500,  550, 600,
    650, 700, 750, 800, 850, 900, 950, 1000, 1050, 1200, 1400, 1500, 1800, 2100};

// Background of the pipe band, painted each time the dialog opens.
const QColor PipeBandColour(227, 243, 255);
// Row background for pipe fittings at the position the dialog was opened or last added for
// (currentPosition_). The next colour is for fittings at the other position, and unused rows stay
// white.
const QColor CurrentPositionRow(255, 255, 224);
const QColor OtherPositionRow(249, 249, 249);
// Fill of the chosen-symbol picture in the new-fitting panel, shown alone when no symbol is drawn.
const QColor SymbolFill(213, 215, 255);
// Designed widths in pixels, one per database column. The -1 entries stand for columns 1 and 2,
// which carry the fitting's nominal size and symbol number that the handlers and the delegate read
// back from the cells.
const std::vector<int> DatabaseWidths = {60, -1, -1, 59, 69, 69, 180, 46};
// The pipe grid has the database's eight columns plus quantity (8) and position (9). The
// constructor raises the last two widths so the drop-downs laid over them fit.
const std::vector<int> PipeWidths = {60, -1, -1, 59, 69, 69, 180, 46, 40, 90};

// Shown whenever an add would take the working set to more than PipeFittingSetSize fittings. Lines
// are split with carriage returns, as in the other messages.
const QString RecordFull = QStringLiteral(
    "The pipe fitting record is full.\rReturn to the design screen and \rsplit the pipe to add more fittings.");
// Shown by readK when the K entry does not parse as an accepted value.
const QString KNotValid = QStringLiteral("The 'K' value is not valid");

// Succeeds only when the trimmed text is a whole integer, so callers can tell a blank cell from a
// real 0. On failure value holds the 0 that QString::toInt gives, and each caller then sets its
// own fallback.
bool ReadInteger(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok && !text.trimmed().isEmpty();
}

// Column 0 of both grids: the symbol of the row (its column 2) and, for a
// user-list fitting, the user marker.
class TFittingSymbolDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Lets the default delegate draw the cell first, so text, selection and background stay as
    // usual. Only column 0 gets more: the fitting symbol whose number sits in column 2 of the same
    // row, drawn 8 pixels in from the cell's left. A row whose column 2 does not parse, such as a
    // blank row, gets no symbol.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() != 0)
            return;
        int symbol = -1;
        if (!ReadInteger(index.sibling(index.row(), 2).data().toString(), symbol))
            return;
        DrawFittingSymbol(*painter, option.rect.x() + 8, option.rect.y(), symbol);
        // The Qt::UserRole flag on the column-0 item is set by DisplayMainFittingList for fittings
        // from the user's file. Those fittings get an 8-pixel blue dot 42 pixels in, to the right
        // of the symbol.
        if (index.data(Qt::UserRole).toBool()) {
            // save and restore put back the pen, brush and render hints, so the antialiased dot
            // does not change how later cells are painted.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0, 120, 215));
            painter->drawEllipse(option.rect.x() + 42, option.rect.y() + 2, 8, 8);
            painter->restore();
        }
    }
};

// Gives a grid its column count, whole-row selection, fixed row heights, the symbol delegate and
// the designed widths. The delegate has the grid as its parent, so it is freed with the grid.
// Columns 3, 4, 5 and 7 then size to their contents, and column 6 stretches.
void SetupGrid(TStringGridWidget *grid, int columns, const std::vector<int> &widths, int rowHeight)
{
    grid->SetColCount(columns);
    // Cells are never edited in place. Pipe changes go through the combo boxes laid over the grid,
    // and new fittings go through the panel's entries.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setItemDelegate(new TFittingSymbolDelegate(grid));
    StringGridSetColumnWidths(grid, widths, 1);
    // The short columns take the width their texts need in the desktop's
    // font, the description takes what is left: no K value or heading is cut
    // to "…", and widening the window widens the description.
    QHeaderView *header = grid->horizontalHeader();
    // The check on the column count keeps a short grid from getting modes on columns it lacks. The
    // three grids built here have 8 or 10 columns, so all four columns apply to each.
    for (int col : {3, 4, 5, 7})
        if (col < columns)
            header->setSectionResizeMode(col, QHeaderView::ResizeToContents);
    // Column 6, the description, absorbs the width left over when the window widens.
    header->setSectionResizeMode(6, QHeaderView::Stretch);
}

// The least width that shows every column of a grid with the description at
// its designed width, the vertical scroll bar included.
int GridWidthForColumns(const TStringGridWidget *grid, int descriptionWidth)
{
    // Starts from the fixed parts: both frame edges, the row header and one scroll bar's width
    // taken from the grid's style.
    int width = 2 * grid->frameWidth() + grid->verticalHeader()->width() +
                grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    // QTableView declares sizeHintForColumn protected. Calling it through the QAbstractItemView
    // base, where it is public, reaches the same override.
    const auto *view = static_cast<const QAbstractItemView *>(grid);
    // Each shown column counts the largest of its current width, its contents' hint and its
    // heading's hint. For example, a column set to 59 pixels whose texts need 72 counts as 72. The
    // description column counts the width passed in instead, and hidden columns count nothing.
    for (int col = 0; col < grid->ColCount(); ++col)
        if (!grid->isColumnHidden(col))
            width += col == 6 ? descriptionWidth
                              : std::max({grid->columnWidth(col), view->sizeHintForColumn(col),
                                          grid->horizontalHeader()->sectionSizeHint(col)});
    return width;
}

// Headings for the database grid. Columns 1 and 2 carry numbers for the code and have no heading.
QStringList DatabaseTitles() { return {"Symbol", "", "", "Type", "Metric", "Imperial", "Description", "K "}; }

// Headings for the pipe grid: the database's columns with a fuller K heading, plus quantity and
// position.
QStringList PipeTitles()
{
    return {"Symbol", "", "", "Type", "Metric", "Imperial", "Description", "K value", "Qty", "Position"};
}

// Saves the text through SaveFileAtomically and turns its stream error into an EFittingSetClass
// that names the path. rewriteList shows that message with its own suffix.
void WriteFile(const std::string &path, const std::string &bytes)
{
    try {
        SaveFileAtomically(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    } catch (const EStreamError &) {
        throw EFittingSetClass("Cannot write file " + path);
    }
}

} // namespace

// Maps a size in millimetres to its drop-down index, its position in NominalSizes plus one. For
// example, 50 mm gives 14. A size missing from the table gives 0, the "-" or "N/A" entry.
int TFittingManagerForm::NominalMetricSizeToIndex(int size_mm)
{
    for (int i = 0; i < NominalSizeCount; ++i)
        if (NominalSizes[i] == size_mm)
            return i + 1;
    return 0;
}

// The reverse of NominalMetricSizeToIndex: 14 gives 50. Index 0 and any index past
// NominalSizeCount give 0, so the "-" and "N/A" entries read as size 0.
int TFittingManagerForm::IndexToNominalMetricSize(int index)
{
    return index >= 1 && index <= NominalSizeCount ? NominalSizes[index - 1] : 0;
}

// Builds three areas, top to bottom: the pipe band, the database and the hidden new-fitting panel.
// It then wires every control to its handler. No file is read here; the database loads on the
// first OpenFittingManager.
TFittingManagerForm::TFittingManagerForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FittingManagerForm"));
    setWindowTitle(QStringLiteral("Pipe fitting friction coefficients"));
    // ProgramFolder ends in a slash, so FittingFilePath and FittingWritePath can append the table
    // folder directly.
    ProgramFolder = QDir(QCoreApplication::applicationDirPath()).absolutePath().toStdString() + "/";
    // The symbol chooser and the K calculators are children of the dialog, so they are freed with
    // it and reused on each click. This reuse lets calculatorButton start from a calculator's
    // previous result.
    ChooseSymbolForm = new TChooseSymbolForm(this);
    LongPipeBendCalculationForm = new TLongPipeBendCalculationForm(this);
    SuddenContractionCalculationForm = new TSuddenContractionCalculationForm(this);
    SuddenEnlargementCalculationForm = new TSuddenEnlargementCalculationForm(this);
    GradualContractionCalculationForm = new TGradualContractionCalculationForm(this);
    GradualEnlargementCalculationForm = new TGradualEnlargementCalculationForm(this);
    PipeEntranceCalculationForm = new TPipeEntranceCalculationForm(this);

    // Pipe band.
    PipeBand = Named<QFrame>("PipeBand", this);
    PipeIdLabel = Named<QLabel>("PipeIdLabel", PipeBand);
    PipeNameLabel = Named<QLabel>("PipeNameLabel", PipeBand);
    PipeFittingDataStringGrid = Named<TStringGridWidget>("PipeFittingDataStringGrid", PipeBand);
    SetupGrid(PipeFittingDataStringGrid, 10, PipeWidths, PipeRowHeight);
    // The grid holds one heading row plus PipeFittingSetSize fitting rows, and its fixed height
    // shows them all. With both scroll bars off, the pipe grid never scrolls, and a row's viewport
    // position stays where showDropDowns measures it.
    PipeFittingDataStringGrid->SetRowCount(PipeFittingSetSize + 1);
    PipeFittingDataStringGrid->setFixedHeight(PipeRowHeight * (PipeFittingSetSize + 1) + 8);
    PipeFittingDataStringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PipeFittingDataStringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGridSetRowTexts(PipeFittingDataStringGrid, PipeTitles(), " ", "", 0, 0);
    // The quantity, position and remove controls are children of the grid's viewport. The viewport
    // coordinates that showDropDowns reads therefore place them straight over the clicked row's
    // cells.
    QuantityComboBox = Named<QComboBox>("QuantityComboBox", PipeFittingDataStringGrid->viewport());
    // Quantities run from 1 to 20, so a list index is the quantity minus one. showDropDowns relies
    // on that mapping.
    for (int i = 1; i <= 20; ++i)
        QuantityComboBox->addItem(QString::number(i));
    PositionComboBox = Named<QComboBox>("PositionComboBox", PipeFittingDataStringGrid->viewport());
    // Index 0 is the start and index 1 the end of the pipe. The position handler compares the
    // text, and showDropDowns sets the index.
    PositionComboBox->addItems({QStringLiteral("Start of Pipe"), QStringLiteral("End of Pipe")});
    RemoveFromPipeBitBtn =
        Named<QPushButton>("RemoveFromPipeBitBtn", QStringLiteral("X"), PipeFittingDataStringGrid->viewport());
    RemoveFromPipeBitBtn->setToolTip(QStringLiteral("Remove fitting from pipe"));
    // The drop-down columns hold their lists and the remove button whole.
    PipeFittingDataStringGrid->setColumnWidth(8, std::max(PipeWidths[8], QuantityComboBox->sizeHint().width()));
    PipeFittingDataStringGrid->setColumnWidth(
        9, std::max(PipeWidths[9], PositionComboBox->sizeHint().width() + PipeRowHeight + 2));
    TotalKLabel = Named<QLabel>("TotalKLabel", PipeBand);
    SaveBitBtn = Named<QPushButton>("SaveBitBtn", QStringLiteral("  Save"), PipeBand);
    ClearBitBtn = Named<QPushButton>("ClearBitBtn", QStringLiteral("  Clear"), PipeBand);
    CancelBitBtn = Named<QPushButton>("CancelBitBtn", QStringLiteral("  Cancel"), PipeBand);
    {
        // The heading spans both columns. The grid spans rows 1 to 4 of column 0, beside the Save,
        // Clear and Cancel stack, and the total K sits under the grid.
        auto *layout = new QGridLayout(PipeBand);
        auto *head = new QHBoxLayout;
        head->addWidget(new QLabel(QStringLiteral("Fittings on:"), PipeBand));
        head->addWidget(PipeIdLabel);
        head->addWidget(PipeNameLabel);
        head->addStretch();
        layout->addLayout(head, 0, 0, 1, 2);
        layout->addWidget(PipeFittingDataStringGrid, 1, 0, 4, 1);
        layout->addWidget(SaveBitBtn, 1, 1);
        layout->addWidget(ClearBitBtn, 2, 1);
        layout->addWidget(CancelBitBtn, 3, 1);
        layout->addWidget(TotalKLabel, 5, 0);
    }

    // Database.
    auto *database = Named<QFrame>("DatabasePanel", this);
    FittingDataStringGrid = Named<TStringGridWidget>("FittingDataStringGrid", database);
    SetupGrid(FittingDataStringGrid, 8, DatabaseWidths, DatabaseRowHeight);
    // The database list takes the height the screen leaves; it pages by
    // whatever it shows.
    FittingDataStringGrid->setMinimumHeight(DatabaseRowHeight * 6);
    FittingDataStringGrid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    StringGridSetRowTexts(FittingDataStringGrid, DatabaseTitles(), " ", "", 0, 0);
    // Every titled column sorts on a click: each shows the sort mark.
    for (int col : {0, 3, 4, 5, 6, 7})
        if (QTableWidgetItem *title = FittingDataStringGrid->horizontalHeaderItem(col))
            title->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    FittingDataStringGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    MetricDiameterComboBox2 = Named<QComboBox>("MetricDiameterComboBox2", database);
    ImperialDiameterComboBox2 = Named<QComboBox>("ImperialDiameterComboBox2", database);
    // A flat button styled as a link. A click resets the size filter to the pipe's own nominal
    // size.
    PipeSizeLabel = Named<QPushButton>("PipeSizeLabel", QStringLiteral("Pipe Size"), database);
    PipeSizeLabel->setFlat(true);
    PipeSizeLabel->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline"));
    PipeSizeLabel->setToolTip(QStringLiteral("Click to Show Fittings matching current Pipe Size"));
    AddSelectedItemBitBtn =
        Named<QPushButton>("AddSelectedItemBitBtn", QStringLiteral("Add Selected Item On To Pipe"), database);
    PreviousPageBitBtn = Named<QPushButton>("PreviousPageBitBtn", QStringLiteral("^"), database);
    PreviousPageBitBtn->setToolTip(QStringLiteral("Previous Page"));
    NextPageBitBtn = Named<QPushButton>("NextPageBitBtn", QStringLiteral("v"), database);
    NextPageBitBtn->setToolTip(QStringLiteral("Next Page"));
    CreateNewFittingBitBtn =
        Named<QPushButton>("CreateNewFittingBitBtn", QStringLiteral("Create New Fitting"), database);
    RemoveFittingBitBtn = Named<QPushButton>("RemoveFittingBitBtn", QStringLiteral("Remove Fitting"), database);
    PipeEntranceRadiusBitBtn =
        Named<QPushButton>("PipeEntranceRadiusBitBtn", QStringLiteral("Entrance Rounded"), database);
    GradualEnlargementBitBtn =
        Named<QPushButton>("GradualEnlargementBitBtn", QStringLiteral("Gradual Enlargement"), database);
    GradualContractionBitBtn =
        Named<QPushButton>("GradualContractionBitBtn", QStringLiteral("Gradual Contraction"), database);
    SuddenEnlargementBitBtn =
        Named<QPushButton>("SuddenEnlargementBitBtn", QStringLiteral("Sudden Enlargement"), database);
    SuddenContractionBitBtn =
        Named<QPushButton>("SuddenContractionBitBtn", QStringLiteral("Sudden Contraction"), database);
    LongPipeBendBitBtn = Named<QPushButton>("LongPipeBendBitBtn", QStringLiteral("Long Pipe Bend"), database);
    {
        // Row 0 holds the size filters and the add button. The grid spans rows 1 to 12 of column
        // 0. Column 1 stacks the page buttons, the calculator label, the six calculator buttons,
        // then the create and remove buttons in rows 10 and 11.
        auto *layout = new QGridLayout(database);
        auto *filters = new QHBoxLayout;
        filters->addWidget(PipeSizeLabel);
        filters->addWidget(MetricDiameterComboBox2);
        filters->addWidget(ImperialDiameterComboBox2);
        filters->addStretch();
        filters->addWidget(AddSelectedItemBitBtn);
        layout->addLayout(filters, 0, 0, 1, 2);
        layout->addWidget(FittingDataStringGrid, 1, 0, 12, 1);
        // The size filters above the list come before it in Tab's walk.
        setTabOrder(ImperialDiameterComboBox2, FittingDataStringGrid);
        layout->addWidget(PreviousPageBitBtn, 1, 1);
        layout->addWidget(NextPageBitBtn, 2, 1);
        layout->addWidget(new QLabel(QStringLiteral("Calculate K value for"), database), 3, 1);
        int row = 4;
        for (QPushButton *button : {PipeEntranceRadiusBitBtn, GradualEnlargementBitBtn, GradualContractionBitBtn,
                                    SuddenEnlargementBitBtn, SuddenContractionBitBtn, LongPipeBendBitBtn})
            layout->addWidget(button, row++, 1);
        layout->addWidget(CreateNewFittingBitBtn, row++, 1);
        layout->addWidget(RemoveFittingBitBtn, row++, 1);
    }

    // New-fitting panel.
    NewFittingPanel = Named<QFrame>("NewFittingPanel", this);
    // A one-row grid, disabled for input, whose height fits only its header. It serves as headings
    // over the new-fitting entries and uses the database grid's column widths, so the headings
    // line up with the list above.
    NewFittingTitleStringGrid = Named<TStringGridWidget>("NewFittingTitleStringGrid", NewFittingPanel);
    SetupGrid(NewFittingTitleStringGrid, 8, DatabaseWidths, DatabaseRowHeight);
    NewFittingTitleStringGrid->SetRowCount(1);
    NewFittingTitleStringGrid->setFixedHeight(NewFittingTitleStringGrid->horizontalHeader()->sizeHint().height() + 4);
    NewFittingTitleStringGrid->setEnabled(false);
    StringGridSetRowTexts(NewFittingTitleStringGrid,
                          {"Symbol", "", "", "Type", "Metric", "Imperial", "Description", "K value"}, " ", "", 0, 0);
    auto *symbolFrame = new QFrame(NewFittingPanel);
    symbolFrame->setFrameShape(QFrame::Box);
    ChosenSymbolImage = Named<QLabel>("ChosenSymbolImage", symbolFrame);
    ChosenSymbolImage->setFixedSize(FittingSymbolWidth, FittingSymbolHeight);
    (new QHBoxLayout(symbolFrame))->addWidget(ChosenSymbolImage);
    // Hidden entries that carry the chosen symbol number and nominal size as text. buildFitting,
    // drawChosenSymbol and the save checks read them back, and unparsable text counts as 0.
    ImageIndexEdit = Named<QLineEdit>("ImageIndexEdit", QStringLiteral("0"), NewFittingPanel);
    SizeIndexEdit = Named<QLineEdit>("SizeIndexEdit", QStringLiteral("0"), NewFittingPanel);
    ImageIndexEdit->hide();
    SizeIndexEdit->hide();
    FittingTypeEdit = Named<QLineEdit>("FittingTypeEdit", NewFittingPanel);
    // The type is capped at the length TFitting stores for it.
    FittingTypeEdit->setMaxLength(TFitting::PartTypeStrLength);
    MetricDiameterComboBox = Named<QComboBox>("MetricDiameterComboBox", NewFittingPanel);
    ImperialDiameterComboBox = Named<QComboBox>("ImperialDiameterComboBox", NewFittingPanel);
    DescriptionEdit = Named<QLineEdit>("DescriptionEdit", NewFittingPanel);
    WarnOfCharactersNotStored(FittingTypeEdit);
    WarnOfCharactersNotStored(DescriptionEdit);
    KValueEdit = Named<TRightEdit>("KValueEdit", NewFittingPanel);
    KValueEdit->OnKeyPress = [](TRightEdit *sender, char16_t &key) { FilterRealKey(sender, key, false, 3, 4); };
    SetEntryName(KValueEdit, QStringLiteral("K value"));
    ChangeImageButton = Named<QPushButton>("ChangeImageButton", QStringLiteral("Change"), NewFittingPanel);
    SaveNewEntryBitBtn = Named<QPushButton>("SaveNewEntryBitBtn", QStringLiteral("Save To Database"), NewFittingPanel);
    AddToPipeBitBtn = Named<QPushButton>("AddToPipeBitBtn", QStringLiteral("Add to Start of Pipe"), NewFittingPanel);
    // BitBtn1 adds the panel's fitting to the end of the pipe, and AddToPipeBitBtn adds it to the
    // start. Both go through addToPipe.
    BitBtn1 = Named<QPushButton>("BitBtn1", QStringLiteral("Add to End of Pipe"), NewFittingPanel);
    HideNewFittingPanelBitBtn =
        Named<QPushButton>("HideNewFittingPanelBitBtn", QStringLiteral("Cancel"), NewFittingPanel);
    {
        // The entries in row 2 line up under the heading grid's columns: symbol, type, the two
        // diameters, description and K.
        auto *layout = new QGridLayout(NewFittingPanel);
        layout->addWidget(new QLabel(QStringLiteral("Create new fittting:"), NewFittingPanel), 0, 0, 1, 3);
        layout->addWidget(NewFittingTitleStringGrid, 1, 0, 1, 7);
        layout->addWidget(symbolFrame, 2, 0);
        layout->addWidget(FittingTypeEdit, 2, 1);
        layout->addWidget(MetricDiameterComboBox, 2, 2);
        layout->addWidget(ImperialDiameterComboBox, 2, 3);
        layout->addWidget(DescriptionEdit, 2, 4);
        layout->addWidget(KValueEdit, 2, 5);
        layout->addWidget(ChangeImageButton, 3, 0);
        layout->addWidget(
            new QLabel(QStringLiteral("Click fitting in above list or use helper buttons to calculate fitting K "
                                      "value. "),
                       NewFittingPanel),
            3, 1, 1, 4);
        layout->addWidget(
            new QLabel(QStringLiteral("Update data in this panel to create new fittings."), NewFittingPanel), 4, 1, 1,
            4);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(SaveNewEntryBitBtn);
        buttons->addWidget(AddToPipeBitBtn);
        buttons->addWidget(BitBtn1);
        buttons->addWidget(HideNewFittingPanelBitBtn);
        layout->addLayout(buttons, 5, 0, 1, 7);
    }
    // The panel starts hidden. CreateNewFittingBitBtnClick and calculatorButton show it, and
    // HideCreateNewFittingPanel hides it.
    NewFittingPanel->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PipeBand);
    layout->addWidget(database);
    layout->addWidget(NewFittingPanel);
    // No push button becomes the default by taking focus. Enter therefore reaches the keys that
    // SetDialogKeys sets up, not whichever button last had focus.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    // Enter confirms, Escape cancels.
    SetDialogKeys(this, SaveBitBtn);
    // Escape with the new-fitting panel open closes the panel, not the form.
    SetPanelKeys(NewFittingPanel, SaveNewEntryBitBtn, SaveBitBtn, [this] { HideNewFittingPanelBitBtn->click(); });
    // The dialog starts with the pipe-row controls hidden and an empty symbol picture.
    hideDropDowns();
    drawChosenSymbol(false);

    // Save is the only place that writes the working set back to the caller's set. Cancel and
    // closing the window leave the caller's set unchanged.
    connect(SaveBitBtn, &QPushButton::clicked, this, [this] {
        if (target_)
            target_->CopyFittingSet(WorkingFittingSet);
        accept();
    });
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { reject(); });
    // Clear empties only the working copy, and the caller's set changes only if Save follows. The
    // controls are hidden because the row they sat on is gone.
    connect(ClearBitBtn, &QPushButton::clicked, this, [this] {
        WorkingFittingSet.Clear();
        hideDropDowns();
        DisplayPipeFittingList();
    });
    // cellClicked gives a zero-based Qt row. Adding one turns it into the one-based numbering of
    // Cells, SetRow and pipeRowIds_.
    connect(PipeFittingDataStringGrid, &QTableWidget::cellClicked, this,
            [this](int row) { PipeGridRowClicked(row + 1); });
    // Maps the row that showDropDowns last recorded to a fitting id, and an out-of-range row gives
    // id 0, which changes nothing. Only the quantity cell and the total are rewritten. The list is
    // not redrawn, so the drop-downs stay over their row.
    connect(QuantityComboBox, &QComboBox::activated, this, [this] {
        const int id = pipeRow_ >= 1 && pipeRow_ <= static_cast<int>(pipeRowIds_.size())
                           ? pipeRowIds_[static_cast<std::size_t>(pipeRow_ - 1)]
                           : 0;
        if (id < 1)
            return;
        PipeFittingDataStringGrid->SetCells(8, pipeRow_, QuantityComboBox->currentText());
        int quantity = 1;
        // The items are the numbers 1 to 20; a text that did not parse would count as 1.
        if (!ReadInteger(QuantityComboBox->currentText(), quantity))
            quantity = 1;
        WorkingFittingSet.UpdateFittingQuantity(id, quantity);
        TotalKLabel->setText("Total K = " + q(formatFixed(2, WorkingFittingSet.CalculateTotal_KValue())));
    });
    // A position change re-sorts the working set the way OpenFittingManager does and redraws the
    // whole list, since the fitting may move to another row. The drop-downs are hidden because
    // pipeRow_ may no longer point at that fitting.
    connect(PositionComboBox, &QComboBox::activated, this, [this] {
        const int id = pipeRow_ >= 1 && pipeRow_ <= static_cast<int>(pipeRowIds_.size())
                           ? pipeRowIds_[static_cast<std::size_t>(pipeRow_ - 1)]
                           : 0;
        if (id < 1)
            return;
        WorkingFittingSet.UpdateFittingPosition(id, PositionComboBox->currentText() == "End of Pipe" ? ExitFitting
                                                                                                     : EntryFitting);
        WorkingFittingSet.SortFittingSet(8, true);
        DisplayPipeFittingList();
        hideDropDowns();
    });
    // Removing redraws the list, so every later fitting moves up a row. The selection and the
    // controls are dropped rather than left over another fitting.
    connect(RemoveFromPipeBitBtn, &QPushButton::clicked, this, [this] {
        const int id = pipeRow_ >= 1 && pipeRow_ <= static_cast<int>(pipeRowIds_.size())
                           ? pipeRowIds_[static_cast<std::size_t>(pipeRow_ - 1)]
                           : 0;
        if (id >= 1)
            WorkingFittingSet.RemoveFitting(id);
        DisplayPipeFittingList();
        StringGridClearSelection(PipeFittingDataStringGrid);
        hideDropDowns();
    });

    // The metric and imperial filter lists share indices. Picking in either list sets the other to
    // the same index before the filter runs.
    connect(MetricDiameterComboBox2, &QComboBox::activated, this, [this](int index) {
        ImperialDiameterComboBox2->setCurrentIndex(index);
        ApplySizeFilter();
    });
    connect(ImperialDiameterComboBox2, &QComboBox::activated, this, [this](int index) {
        MetricDiameterComboBox2->setCurrentIndex(index);
        ApplySizeFilter();
    });
    // Resets the filter to the pipe's nominal size. A size missing from NominalSizes gives index
    // 0, "-".
    connect(PipeSizeLabel, &QPushButton::clicked, this, [this] {
        MetricDiameterComboBox2->setCurrentIndex(NominalMetricSizeToIndex(currentSize_));
        ImperialDiameterComboBox2->setCurrentIndex(MetricDiameterComboBox2->currentIndex());
        ApplySizeFilter();
        DisplayPipeFittingList();
    });
    // A double-click adds the row to the pipe; a single click copies it into the new-fitting
    // entries. A double-click also delivers a click first, so both happen.
    connect(FittingDataStringGrid, &QTableWidget::cellDoubleClicked, this, [this] { AddSelectedDatabaseFitting(); });
    connect(FittingDataStringGrid, &QTableWidget::cellClicked, this, [this] { FittingDataStringGridClick(); });
    connect(AddSelectedItemBitBtn, &QPushButton::clicked, this, [this] { AddSelectedDatabaseFitting(); });
    // sectionPressed passes the column index. SortDatabaseColumn ignores any column that
    // sortAscending_ does not cover.
    connect(FittingDataStringGrid->horizontalHeader(), &QHeaderView::sectionPressed, this,
            [this](int column) { SortDatabaseColumn(column); });
    connect(PreviousPageBitBtn, &QPushButton::clicked, this, [this] { PreviousPage(); });
    connect(NextPageBitBtn, &QPushButton::clicked, this, [this] { NextPage(); });
    connect(CreateNewFittingBitBtn, &QPushButton::clicked, this, [this] { CreateNewFittingBitBtnClick(); });
    connect(RemoveFittingBitBtn, &QPushButton::clicked, this, [this] { RemoveDatabaseFitting(); });
    connect(HideNewFittingPanelBitBtn, &QPushButton::clicked, this, [this] { HideCreateNewFittingPanel(); });
    // Both size lists in the panel share one handler. It sets both lists to the chosen index and
    // stores the nominal size in SizeIndexEdit.
    connect(MetricDiameterComboBox, &QComboBox::activated, this,
            [this](int index) { MetricDiameterComboBoxClick(index); });
    connect(ImperialDiameterComboBox, &QComboBox::activated, this,
            [this](int index) { MetricDiameterComboBoxClick(index); });
    connect(ChangeImageButton, &QPushButton::clicked, this, [this] { ChangeImageButtonClick(); });
    connect(SaveNewEntryBitBtn, &QPushButton::clicked, this, [this] { SaveNewEntryBitBtnClick(); });
    connect(AddToPipeBitBtn, &QPushButton::clicked, this, [this] { AddToPipeBitBtnClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // Each calculator button passes its calculator, symbol number, default K, type and
    // description. The type and description reach the panel only if the calculator's result is
    // taken.
    connect(PipeEntranceRadiusBitBtn, &QPushButton::clicked, this, [this] {
        calculatorButton(PipeEntranceCalculationForm, 28, "0.50", "EntRnd", "Pipe entrance rounded intake");
    });
    connect(GradualEnlargementBitBtn, &QPushButton::clicked, this,
            [this] { calculatorButton(GradualEnlargementCalculationForm, 29, "1.00", "GrEn", "Gradual enlargement"); });
    connect(GradualContractionBitBtn, &QPushButton::clicked, this, [this] {
        calculatorButton(GradualContractionCalculationForm, 30, "1.50", "GrCon", "Gradual contraction");
    });
    connect(SuddenEnlargementBitBtn, &QPushButton::clicked, this,
            [this] { calculatorButton(SuddenEnlargementCalculationForm, 31, "1.00", "SuEn", "Sudden enlargement"); });
    connect(SuddenContractionBitBtn, &QPushButton::clicked, this,
            [this] { calculatorButton(SuddenContractionCalculationForm, 32, "1.50", "SuCon", "Sudden contraction"); });
    connect(LongPipeBendBitBtn, &QPushButton::clicked, this, [this] {
        calculatorButton(LongPipeBendCalculationForm, 2, "1.00", "PRad", "Pipe bend with specific radius");
    });

    InstallFileDataKey(this, &FileHeader, false);
}

TFittingManagerForm::~TFittingManagerForm() = default;

// --- Opening and files ------------------------------------------------------

void TFittingManagerForm::OpenFittingManager(TFittingSet &ThePipeFittingSet, int ThePipeId,
                                             const std::string &ThePipeName, int TheNominalMetricSize, bool ResultsMode,
                                             TFittingPosition FittingPosition)
{
    // Sets up one session for a pipe and runs the dialog modally until it closes. The caller's set
    // must outlive the call, because Save writes to it through target_. In results mode every
    // editing control is disabled, including Save and Cancel, so the dialog only shows the pipe's
    // fittings.
    PaintDialogBackground(this);
    PaintDialogBackground(PipeBand, PipeBandColour);
    currentSize_ = TheNominalMetricSize;
    currentPosition_ = FittingPosition;
    resultsMode_ = ResultsMode;
    // The list names each control that results mode locks, and a new editing control has to be
    // added here to be locked too. Each opening sets them again, so a later normal opening
    // re-enables them.
    for (QWidget *control : std::initializer_list<QWidget *>{PipeFittingDataStringGrid,
                                                             FittingDataStringGrid,
                                                             MetricDiameterComboBox2,
                                                             ImperialDiameterComboBox2,
                                                             PipeSizeLabel,
                                                             AddSelectedItemBitBtn,
                                                             PreviousPageBitBtn,
                                                             NextPageBitBtn,
                                                             CreateNewFittingBitBtn,
                                                             RemoveFittingBitBtn,
                                                             PipeEntranceRadiusBitBtn,
                                                             GradualEnlargementBitBtn,
                                                             GradualContractionBitBtn,
                                                             SuddenEnlargementBitBtn,
                                                             SuddenContractionBitBtn,
                                                             LongPipeBendBitBtn,
                                                             NewFittingPanel,
                                                             QuantityComboBox,
                                                             PositionComboBox,
                                                             RemoveFromPipeBitBtn,
                                                             SaveBitBtn,
                                                             ClearBitBtn,
                                                             CancelBitBtn})
        control->setEnabled(!ResultsMode);
    target_ = &ThePipeFittingSet;
    // The dialog edits this copy, so the caller's set is untouched until Save.
    WorkingFittingSet.CopyFittingSet(ThePipeFittingSet);
    PipeIdLabel->setText("( Pipe Id: " + QString::number(ThePipeId) + " )");
    PipeNameLabel->setText(q(ThePipeName));

    // The database and size lists are read only once per dialog object. Later openings reuse them,
    // with any changes made since. firstUse_ is cleared only after a load succeeds, so a failed
    // load is retried next time.
    if (firstUse_) {
        try {
            loadDatabase();
        } catch (const std::exception &error) {
            // The dialog is not shown; the next opening reads the files again.
            Dialogs().ShowMessage(TDialogKind::Error, q(error.what()), this);
            return;
        }
        // The size lists take their names from the loaded database, so they are filled only after
        // it loads.
        fillSizeLists();
        ApplySizeFilter();
        FittingDataStringGridClick();
        firstUse_ = false;
    }
    // Each opening starts with the panel closed, no pipe-row controls, and the filter set to this
    // pipe's size.
    HideCreateNewFittingPanel();
    hideDropDowns();
    MetricDiameterComboBox2->setCurrentIndex(NominalMetricSizeToIndex(currentSize_));
    ImperialDiameterComboBox2->setCurrentIndex(MetricDiameterComboBox2->currentIndex());
    ApplySizeFilter();
    WorkingFittingSet.SortFittingSet(8, true);
    DisplayPipeFittingList();
    // Wide enough for every column in the desktop's font, the description
    // as wide as its longest text up to half the screen.
    for (TStringGridWidget *grid : {FittingDataStringGrid, PipeFittingDataStringGrid})
        StringGridWidenColumnsToContents(grid);
    // The description may widen to half the available screen width. Without a screen it keeps its
    // designed width.
    const int widestDescription = screen() ? screen()->availableGeometry().width() / 2 : DatabaseWidths[6];
    // For example, with a designed width of 180 and a cap of 960: contents of 400 give 400,
    // contents of 120 give 180, and contents of 1500 give 960.
    auto descriptionWidth = [widestDescription](const TStringGridWidget *grid, int designed) {
        return std::max(designed, std::min(StringGridContentWidth(grid, 6), widestDescription));
    };
    FittingDataStringGrid->setMinimumWidth(
        GridWidthForColumns(FittingDataStringGrid, descriptionWidth(FittingDataStringGrid, DatabaseWidths[6])));
    PipeFittingDataStringGrid->setMinimumWidth(
        GridWidthForColumns(PipeFittingDataStringGrid, descriptionWidth(PipeFittingDataStringGrid, PipeWidths[6])));
    // Blocks until the dialog closes. If Save was clicked, the caller's set has been updated by
    // then.
    exec();
}

// Builds the read path of a table file: the user's folder when it holds the file, otherwise the
// program folder. The relative path is appended directly, so UserFolder, like ProgramFolder, must
// end with a separator.
std::string TFittingManagerForm::FittingFilePath(std::string_view fileName) const
{
    const std::string relative = std::string(TFittingSet::FittingTablesFolder) + "/" + std::string(fileName);
    // The user's copy wins whatever it is: one that cannot be read is refused
    // with the reason, never passed over for the shipped one.
    if (!UserFolder.empty() && QFileInfo(q(UserFolder + relative)).exists())
        return UserFolder + relative;
    return ProgramFolder + relative;
}

// Writes go to the user's folder when one is set, otherwise into the program's table folder. The
// first write to a user folder creates the table folder there, and after that FittingFilePath
// finds the user's copy for reading.
std::string TFittingManagerForm::FittingWritePath(std::string_view fileName) const
{
    if (UserFolder.empty())
        return ProgramFolder + std::string(TFittingSet::FittingTablesFolder) + "/" + std::string(fileName);
    // The user's folder is made on first use.
    const std::string folder = UserFolder + std::string(TFittingSet::FittingTablesFolder);
    QDir().mkpath(q(folder));
    return folder + "/" + std::string(fileName);
}

// Reads the standard file, then the user file if there is one, into FittingDataSet; each file
// starts with a file header. A non-empty message from a loader marks that list partial, and
// rewriteList then refuses to write it. Any other read error is rethrown as EFittingSetClass for
// OpenFittingManager to report.
void TFittingManagerForm::loadDatabase()
{
    const std::string standard = FittingFilePath(TFittingSet::StandardFittingsFileName);
    std::istringstream in;
    try {
        in = ReadTextFile(standard);
    } catch (const EStreamError &error) {
        throw EFittingSetClass(error.what());
    }
    // The set is cleared only after the standard file has been read, so a failed read leaves the
    // earlier data in place.
    FittingDataSet.Clear();
    standardPartial_ = userPartial_ = false;
    // The same FileHeader takes each file's header in turn. When the user file is read, its header
    // is the one kept.
    FileHeader.LoadFromText(in);
    std::string tooLarge = FittingDataSet.LoadFromTextWithoutQuantity(in);
    if (!tooLarge.empty()) {
        standardPartial_ = true;
        Dialogs().ShowMessage(TDialogKind::Error, q(tooLarge), this);
    }
    // The user file is looked up on its own, so it may come from the user folder while the
    // standard file comes from the program folder.
    const std::string user = FittingFilePath(TFittingSet::UserFittingsFileName);
    if (QFileInfo(q(user)).exists()) {
        std::istringstream userIn;
        bool readable = true;
        try {
            userIn = ReadTextFile(user);
        } catch (const EFileRefused &refused) {
            // The standard fittings are still there to choose from; the user's
            // list is not rewritten over what could not be read.
            readable = false;
            userPartial_ = true;
            Dialogs().ShowMessage(TDialogKind::Error, q(refused.what()), this);
        } catch (const EStreamError &error) {
            throw EFittingSetClass(error.what());
        }
        if (readable) {
            FileHeader.LoadFromText(userIn);
            tooLarge = FittingDataSet.LoadUserFittings_FromTextWithoutQuantity(userIn);
            if (!tooLarge.empty()) {
                userPartial_ = true;
                Dialogs().ShowMessage(TDialogKind::Error, q(tooLarge), this);
            }
        }
    }
    // The row count is set before the display fills the rows.
    SetFittingDataGrid_MinimumRowCount();
    DisplayMainFittingList();
}

// Writes one list, standard or user, back to its file in full: the header stamped with the current
// tables version, then that list's fittings. A list that loaded only partly is refused, and write
// errors are shown. In both cases the method returns false, so the caller can undo the change in
// memory.
bool TFittingManagerForm::rewriteList(TFittingFileType list)
{
    const std::string name(list == FittingFileTessaran ? TFittingSet::StandardFittingsFileName
                                                       : TFittingSet::UserFittingsFileName);
    const std::string path = FittingWritePath(name);
    // Written from a list that did not load whole, the file would lose the
    // fittings that were left out.
    if (list == FittingFileTessaran ? standardPartial_ : userPartial_) {
        Dialogs().ShowMessage(TDialogKind::Error,
                              QStringLiteral("The file ") + q(name) +
                                  " did not load completely when the fitting database was opened, so it is not "
                                  "rewritten.\r\rThe change has not been made.",
                              this);
        return false;
    }
    try {
        std::ostringstream text(std::ios::binary);
        FileHeader.SetData(TFittingSet::FittingTablesVersion, "", "");
        FileHeader.SaveToText(text);
        if (list == FittingFileTessaran)
            FittingDataSet.SaveToTextWithoutQuantity(text);
        else
            FittingDataSet.SaveUserFittings_ToTextWithoutQuantity(text);
        WriteFile(path, text.str());
        return true;
    } catch (const std::exception &error) {
        Dialogs().ShowMessage(TDialogKind::Error, q(error.what()) + "\r\rThe change has not been made.", this);
        return false;
    }
}

// Fills the two filter lists and the two panel lists. Each gets an index-0 entry ("-" for
// filtering, "N/A" for no size) and then one entry per nominal size. For example, if the database
// holds a symbol-0 fitting of 50 mm, entry 14 shows that fitting's diameter texts; otherwise it
// shows "50 mm" and "-".
void TFittingManagerForm::fillSizeLists()
{
    for (QComboBox *list :
         {MetricDiameterComboBox2, ImperialDiameterComboBox2, MetricDiameterComboBox, ImperialDiameterComboBox})
        list->clear();
    MetricDiameterComboBox2->addItem(QStringLiteral("-"));
    ImperialDiameterComboBox2->addItem(QStringLiteral("-"));
    MetricDiameterComboBox->addItem(QStringLiteral("N/A"));
    ImperialDiameterComboBox->addItem(QStringLiteral("N/A"));
    // One entry per nominal size, named as the database's plain pipe entry
    // of that size names it, so that a list index is always a size index.
    for (int i = 1; i <= NominalSizeCount; ++i) {
        const int size = IndexToNominalMetricSize(i);
        QString metric = QString::number(size) + " mm";
        QString imperial = QStringLiteral("-");
        // The first symbol-0 fitting of a size names that size, and any later ones are passed
        // over.
        for (int id = 1; id <= FittingDataSet.FittingCount; ++id) {
            const TFitting &fitting = FittingDataSet.GetFitting(id);
            if (fitting.ImageIndex == 0 && fitting.MetricSize == size) {
                metric = q(fitting.MetricDiameter);
                imperial = q(fitting.ImperialDiameter);
                break;
            }
        }
        MetricDiameterComboBox2->addItem(metric);
        MetricDiameterComboBox->addItem(metric);
        ImperialDiameterComboBox2->addItem(imperial);
        ImperialDiameterComboBox->addItem(imperial);
    }
}

// --- Lists ------------------------------------------------------------------

int TFittingManagerForm::DatabaseRowFittingId(int row) const
{
    return row >= 1 && row <= static_cast<int>(rowIds_.size()) ? rowIds_[static_cast<std::size_t>(row - 1)] : 0;
}

// Sizes the database grid to the listed fittings plus one. A fitting is listed when its ImageIndex
// is 0 or more, the same rule the display uses. With none listed, the grid keeps two rows with Qt
// row 0 hidden, and the page buttons are hidden.
void TFittingManagerForm::SetFittingDataGrid_MinimumRowCount()
{
    int listed = 0;
    for (int id = 1; id <= FittingDataSet.FittingCount; ++id)
        if (FittingDataSet.GetFitting(id).ImageIndex >= 0)
            ++listed;
    if (listed == 0) {
        FittingDataStringGrid->SetRowCount(2);
        FittingDataStringGrid->setRowHidden(0, true);
        PreviousPageBitBtn->hide();
        NextPageBitBtn->hide();
    } else {
        FittingDataStringGrid->SetRowCount(listed + 1);
        // Unhides the rows that an earlier empty list may have hidden.
        for (int row = 0; row < listed; ++row)
            FittingDataStringGrid->setRowHidden(row, false);
        PreviousPageBitBtn->show();
        NextPageBitBtn->show();
    }
}

// Columns that size to their contents measure every row on every change:
// while a whole list is written they stay fixed, and are sized once after.
class TColumnSizingPaused {
public:
    // Switches every content-sized column to Fixed and remembers which ones it switched. The
    // destructor restores exactly those.
    explicit TColumnSizingPaused(QTableWidget *grid) : header_(grid->horizontalHeader())
    {
        for (int col = 0; col < header_->count(); ++col)
            if (header_->sectionResizeMode(col) == QHeaderView::ResizeToContents) {
                paused_.push_back(col);
                header_->setSectionResizeMode(col, QHeaderView::Fixed);
            }
    }
    ~TColumnSizingPaused()
    {
        for (int col : paused_)
            header_->setSectionResizeMode(col, QHeaderView::ResizeToContents);
    }
    // Not copyable, so only one object restores a grid's resize modes.
    TColumnSizingPaused(const TColumnSizingPaused &) = delete;
    TColumnSizingPaused &operator=(const TColumnSizingPaused &) = delete;

private:
    QHeaderView *header_;
    std::vector<int> paused_;
};

// Rewrites the database grid from FittingDataSet in its current order and skips fittings with a
// negative ImageIndex. It rebuilds rowIds_ so that grid row r shows fitting rowIds_[r-1]. Columns
// 1 to 7 get the seven texts of DisplayOnStringGrid. Column 0 holds only the user-file flag, and
// the delegate draws the symbol there.
void TFittingManagerForm::DisplayMainFittingList()
{
    TStringGridWidget *grid = FittingDataStringGrid;
    const TColumnSizingPaused paused(grid);
    SetFittingDataGrid_MinimumRowCount();
    // The cells are blanked before writing, so rows past a shorter list show nothing.
    StringGridFillCells(grid, 0, 1, QString());
    rowIds_.clear();
    int row = 0;
    for (int id = 1; id <= FittingDataSet.FittingCount; ++id) {
        const TFitting &fitting = FittingDataSet.GetFitting(id);
        if (fitting.ImageIndex < 0)
            continue;
        ++row;
        rowIds_.push_back(id);
        const std::vector<std::string> cells = fitting.DisplayOnStringGrid();
        for (int col = 0; col < 7; ++col)
            grid->SetCells(col + 1, row, q(cells[static_cast<std::size_t>(col)]));
        // The item's row is row - 1 because Qt rows start at 0 while SetCells rows start at 1.
        if (QTableWidgetItem *symbol = grid->item(row - 1, 0))
            symbol->setData(Qt::UserRole, FittingDataSet.GetFittingFileType(id) == FittingFileUser);
    }
    grid->viewport()->update();
}

// Rewrites the pipe grid from WorkingFittingSet the same way and adds quantity and position in
// columns 8 and 9. It then colours all PipeFittingSetSize rows: fittings at currentPosition_ in
// pale yellow, others in light grey, and unused rows white. Last, it shows the total K to two
// decimals.
void TFittingManagerForm::DisplayPipeFittingList()
{
    TStringGridWidget *grid = PipeFittingDataStringGrid;
    const TColumnSizingPaused paused(grid);
    StringGridFillCells(grid, 0, 1, QString());
    StringGridClearSelection(grid);
    pipeRowIds_.clear();
    int row = 0;
    for (int id = 1; id <= WorkingFittingSet.FittingCount; ++id) {
        const TFitting &fitting = WorkingFittingSet.GetFitting(id);
        if (fitting.ImageIndex < 0)
            continue;
        ++row;
        pipeRowIds_.push_back(id);
        const std::vector<std::string> cells = fitting.DisplayOnStringGrid();
        for (int col = 0; col < 7; ++col)
            grid->SetCells(col + 1, row, q(cells[static_cast<std::size_t>(col)]));
        grid->SetCells(8, row, q(WorkingFittingSet.DisplayQuantityOnStringGrid(id)));
        grid->SetCells(9, row, q(WorkingFittingSet.DisplayPositionOnStringGrid(id)));
    }
    for (int r = 1; r <= PipeFittingSetSize; ++r) {
        QColor colour = Qt::white;
        if (r <= row)
            colour =
                WorkingFittingSet.GetFittingPosition(pipeRowIds_[static_cast<std::size_t>(r - 1)]) == currentPosition_
                    ? CurrentPositionRow
                    : OtherPositionRow;
        for (int col = 0; col < grid->ColCount(); ++col)
            if (QTableWidgetItem *cell = grid->item(r - 1, col))
                cell->setBackground(colour);
    }
    grid->viewport()->update();
    TotalKLabel->setText("Total K = " + q(formatFixed(2, WorkingFittingSet.CalculateTotal_KValue())));
}

// Scrolls so that a one-based row sits at the top of the view. A row outside 1 to RowCount()-1
// becomes 1.
void TFittingManagerForm::scrollDatabaseTo(int row)
{
    TStringGridWidget *grid = FittingDataStringGrid;
    if (row < 1 || row >= grid->RowCount())
        row = 1;
    // The scroll range follows the rows only once the grid has laid them
    // out.
    grid->doItemsLayout();
    // A grid with only its heading row has nothing to scroll to.
    if (grid->RowCount() > 1)
        grid->scrollTo(grid->model()->index(row - 1, 0), QAbstractItemView::PositionAtTop);
}

// The filter hides no fittings. It sorts the database with key -1, redraws it and scrolls to the
// first row whose MetricSize equals the chosen size, or to row 1 when none does. With "-" chosen
// the size is 0, so the first fitting of size 0, if any, is scrolled to.
void TFittingManagerForm::ApplySizeFilter()
{
    ImperialDiameterComboBox2->setCurrentIndex(MetricDiameterComboBox2->currentIndex());
    FittingDataSet.SortFittingSet(-1, true);
    StringGridClearSelection(FittingDataStringGrid);
    DisplayMainFittingList();
    const int size = IndexToNominalMetricSize(MetricDiameterComboBox2->currentIndex());
    int row = 1;
    for (int r = 1; r <= static_cast<int>(rowIds_.size()); ++r)
        if (FittingDataSet.GetFitting(rowIds_[static_cast<std::size_t>(r - 1)]).MetricSize == size) {
            row = r;
            break;
        }
    scrollDatabaseTo(row);
}

// Sorts on the pressed column in the direction stored for it. It then flips that direction, so the
// next press on the same column reverses the order, and shows the list from the top.
void TFittingManagerForm::SortDatabaseColumn(int column)
{
    if (column < 0 || column >= static_cast<int>(sortAscending_.size()))
        return;
    FittingDataSet.SortFittingSet(column, sortAscending_[static_cast<std::size_t>(column)]);
    sortAscending_[static_cast<std::size_t>(column)] = !sortAscending_[static_cast<std::size_t>(column)];
    StringGridClearSelection(FittingDataStringGrid);
    DisplayMainFittingList();
    scrollDatabaseTo(1);
}

// A page is the number of rows the grid's height holds, less two. For example, a 300-pixel grid
// with 20-pixel rows pages by 13. The new top never goes below row 1, and the selected row follows
// it.
void TFittingManagerForm::PreviousPage()
{
    TStringGridWidget *grid = FittingDataStringGrid;
    const int page = grid->height() / DatabaseRowHeight - 2;
    const int top = std::max(1, grid->TopRow() - page);
    scrollDatabaseTo(top);
    grid->SetRow(top);
}

// Moves down a page only if the new top still lands on a listed row; otherwise the view stays put.
// For example, with 50 rows, top 40 and a page of 13, 53 exceeds 50 and the top stays at 40.
void TFittingManagerForm::NextPage()
{
    SetFittingDataGrid_MinimumRowCount();
    TStringGridWidget *grid = FittingDataStringGrid;
    const int page = grid->height() / DatabaseRowHeight - 2;
    int top = grid->TopRow();
    if (top + page <= static_cast<int>(rowIds_.size()))
        top += page;
    scrollDatabaseTo(top);
    grid->SetRow(top);
}

// --- The pipe's fittings ----------------------------------------------------

void TFittingManagerForm::hideDropDowns()
{
    QuantityComboBox->hide();
    PositionComboBox->hide();
    RemoveFromPipeBitBtn->hide();
}

// Lays the quantity list, position list and remove button over the cells of a one-based row, and
// records the row in pipeRow_ for their handlers. The row must be between 1 and
// pipeRowIds_.size(); PipeGridRowClicked and the add methods ensure this. A quantity outside 1 to
// 20 clears the selection and shows only the position list.
void TFittingManagerForm::showDropDowns(int row)
{
    pipeRow_ = row;
    TStringGridWidget *grid = PipeFittingDataStringGrid;
    // Viewport positions take the zero-based Qt row.
    const int top = grid->rowViewportPosition(row - 1);
    const int quantityLeft = grid->columnViewportPosition(8);
    const int positionLeft = grid->columnViewportPosition(9);
    QuantityComboBox->setGeometry(quantityLeft, top, grid->columnWidth(8), PipeRowHeight + 1);
    // The remove button sits beside the position list, not over it.
    PositionComboBox->setGeometry(positionLeft, top, grid->columnWidth(9) - PipeRowHeight - 2, PipeRowHeight + 1);
    // The button is square, PipeRowHeight on a side, set at the right edge of column 9 after the
    // list's 2-pixel gap.
    RemoveFromPipeBitBtn->setGeometry(positionLeft + grid->columnWidth(9) - PipeRowHeight, top, PipeRowHeight,
                                      PipeRowHeight);
    int quantity = 0;
    if (ReadInteger(grid->Cells(8, row), quantity) && quantity >= 1 && quantity <= 20) {
        QuantityComboBox->setCurrentIndex(quantity - 1);
        QuantityComboBox->show();
        RemoveFromPipeBitBtn->show();
        // In results mode the list is disabled and does not take the focus.
        if (QuantityComboBox->isEnabled())
            QuantityComboBox->setFocus();
    } else {
        StringGridClearSelection(grid);
        QuantityComboBox->hide();
        RemoveFromPipeBitBtn->hide();
    }
    const int id = pipeRowIds_[static_cast<std::size_t>(row - 1)];
    // Index 1 is "End of Pipe" and index 0 is "Start of Pipe", matching the order of the items.
    PositionComboBox->setCurrentIndex(WorkingFittingSet.GetFittingPosition(id) == ExitFitting ? 1 : 0);
    PositionComboBox->show();
}

// A click on an empty pipe clears the selection. A click below the last fitting selects that
// fitting without showing its controls. Any other click selects the row and shows its controls.
void TFittingManagerForm::PipeGridRowClicked(int row)
{
    const int used = static_cast<int>(pipeRowIds_.size());
    if (used == 0) {
        StringGridClearSelection(PipeFittingDataStringGrid);
        hideDropDowns();
        return;
    }
    if (row > used) {
        PipeFittingDataStringGrid->SetRow(used);
        pipeRow_ = used;
        hideDropDowns();
        return;
    }
    PipeFittingDataStringGrid->SetRow(row);
    showDropDowns(row);
}

// Copies the selected database fitting onto the pipe at currentPosition_ with quantity 1, keeping
// the file it came from. It then selects the fitting in the pipe grid and opens its controls. A
// blank row, or one whose size cell is not 0 or more, does nothing. A full pipe gets the
// RecordFull message.
void TFittingManagerForm::AddSelectedDatabaseFitting()
{
    const int row = FittingDataStringGrid->Row();
    const int id = DatabaseRowFittingId(row);
    int size = -1;
    if (id < 1 || !ReadInteger(FittingDataStringGrid->Cells(1, row), size) || size < 0)
        return;
    if (WorkingFittingSet.FittingCount >= PipeFittingSetSize) {
        Dialogs().ShowMessage(TDialogKind::Information, RecordFull, this);
        return;
    }
    const int added = WorkingFittingSet.AddFitting(FittingDataSet.GetFitting(id), 1, currentPosition_);
    WorkingFittingSet.SetFittingFileType(added, FittingDataSet.GetFittingFileType(id));
    DisplayPipeFittingList();
    // The added fitting is found by id, since its row depends on the order of the working set.
    const auto at = std::find(pipeRowIds_.begin(), pipeRowIds_.end(), added);
    if (at != pipeRowIds_.end()) {
        const int pipeRow = static_cast<int>(at - pipeRowIds_.begin()) + 1;
        PipeFittingDataStringGrid->SetRow(pipeRow);
        showDropDowns(pipeRow);
    }
}

// After confirmation, removes the selected fitting from the database and rewrites its file. A full
// copy of the set is taken first, and a failed rewrite restores it. Symbol-0 plain pipe entries
// are refused. Afterwards the same row number, or the last row if the list got shorter, is
// selected and copied into the panel.
void TFittingManagerForm::RemoveDatabaseFitting()
{
    const int row = FittingDataStringGrid->Row();
    const int id = DatabaseRowFittingId(row);
    if (id < 1)
        return;
    // The plain pipe entries are the size lists' names and the filter's
    // targets: they stay.
    if (FittingDataSet.GetFitting(id).ImageIndex == 0) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("The plain pipe size entries (symbol 0) cannot be removed."), this);
        return;
    }
    const TFittingFileType list = FittingDataSet.GetFittingFileType(id);
    const QString question =
        QString(list == FittingFileTessaran ? "This is a standard fitting it " : "The selected fitting ") +
        "will be permanently removed.\r" + "This action cannot be reversed.\r\r" + "Continue with removal?";
    if (!Dialogs().AskYesNo(TDialogKind::Confirmation, question, this))
        return;
    auto before = std::make_unique<TFittingSet>(DatabaseSize);
    before->CopyFittingSet(FittingDataSet);
    FittingDataSet.RemoveFitting(id);
    if (!rewriteList(list))
        FittingDataSet.CopyFittingSet(*before);
    SetFittingDataGrid_MinimumRowCount();
    DisplayMainFittingList();
    const int count = static_cast<int>(rowIds_.size());
    if (count == 0) {
        StringGridClearSelection(FittingDataStringGrid);
        return;
    }
    FittingDataStringGrid->SetRow(std::min(row, count));
    FittingDataStringGridClick();
}

// --- New-fitting panel ------------------------------------------------------

void TFittingManagerForm::CreateNewFittingBitBtnClick()
{
    CreateNewFittingBitBtn->hide();
    RemoveFittingBitBtn->hide();
    // The window grows by the panel, so that the list keeps its height
    // where the screen has room for both, and stays on its screen.
    const int grown = height() + NewFittingPanel->sizeHint().height() + layout()->spacing();
    NewFittingPanel->show();
    KeepWindowOnScreen(this, QSize(width(), grown));
}

void TFittingManagerForm::HideCreateNewFittingPanel()
{
    NewFittingPanel->hide();
    CreateNewFittingBitBtn->show();
    RemoveFittingBitBtn->show();
}

// Paints the symbol picture: the fill colour alone, or with withSymbol also the symbol whose
// number is in ImageIndexEdit, using 0 when that text does not parse.
void TFittingManagerForm::drawChosenSymbol(bool withSymbol)
{
    QImage picture(FittingSymbolWidth, FittingSymbolHeight, QImage::Format_ARGB32_Premultiplied);
    picture.fill(SymbolFill);
    if (withSymbol) {
        int symbol = 0;
        if (!ReadInteger(ImageIndexEdit->text(), symbol))
            symbol = 0;
        // The painter lives only inside the block, so it has finished before the image is turned
        // into a pixmap.
        QPainter painter(&picture);
        DrawFittingSymbol(painter, 0, 0, symbol);
    }
    ChosenSymbolImage->setPixmap(QPixmap::fromImage(picture));
}

// Copies the selected database row into the new-fitting entries and redraws its symbol. It first
// clears the pipe grid's selection and controls, so only one grid has an active row. With nothing
// selected, row 1 is taken. A blank row changes nothing, and a row whose size cell is not 0 or
// more changes only SizeIndexEdit.
void TFittingManagerForm::FittingDataStringGridClick()
{
    StringGridClearSelection(PipeFittingDataStringGrid);
    hideDropDowns();
    TStringGridWidget *grid = FittingDataStringGrid;
    if (grid->Row() < 1)
        grid->SetRow(1);
    const int row = grid->Row();
    if (DatabaseRowFittingId(row) < 1)
        return;
    SizeIndexEdit->setText(grid->Cells(1, row));
    int size = -1;
    if (!ReadInteger(SizeIndexEdit->text(), size) || size < 0)
        return;
    // A size missing from NominalSizes shows as the "N/A" entry.
    MetricDiameterComboBox->setCurrentIndex(NominalMetricSizeToIndex(size));
    ImperialDiameterComboBox->setCurrentIndex(NominalMetricSizeToIndex(size));
    ImageIndexEdit->setText(grid->Cells(2, row));
    FittingTypeEdit->setText(grid->Cells(3, row));
    DescriptionEdit->setText(grid->Cells(6, row));
    KValueEdit->setText(grid->Cells(7, row));
    drawChosenSymbol(true);
}

// Shared by both panel size lists: sets both lists to the index, and SizeIndexEdit to that index's
// nominal size, which is 0 for "N/A".
void TFittingManagerForm::MetricDiameterComboBoxClick(int index)
{
    MetricDiameterComboBox->setCurrentIndex(index);
    ImperialDiameterComboBox->setCurrentIndex(index);
    SizeIndexEdit->setText(QString::number(IndexToNominalMetricSize(index)));
}

// Clears the panel's size: both lists go to "N/A" and SizeIndexEdit to 0.
void TFittingManagerForm::SetPipeSizeToNA()
{
    MetricDiameterComboBox->setCurrentIndex(0);
    ImperialDiameterComboBox->setCurrentIndex(0);
    SizeIndexEdit->setText(QStringLiteral("0"));
}

// Opens the symbol chooser at the current symbol. A SymbolIndex that is negative after the chooser
// closes counts as no choice and keeps the old symbol.
void TFittingManagerForm::ChangeImageButtonClick()
{
    int symbol = 0;
    if (!ReadInteger(ImageIndexEdit->text(), symbol))
        symbol = 0;
    ChooseSymbolForm->SymbolIndex = symbol;
    ChooseSymbolForm->move(x() + 12, y() + 179);
    ChooseSymbolForm->exec();
    if (ChooseSymbolForm->SymbolIndex >= 0) {
        ImageIndexEdit->setText(QString::number(ChooseSymbolForm->SymbolIndex));
        drawChosenSymbol(true);
    }
}

// Reads the K entry using the locale's decimal separator. On a bad value it shows KNotValid and
// returns false. Every add and save calls this before buildFitting, which reads the entry again
// for itself.
bool TFittingManagerForm::readK(double &k)
{
    std::string text = HeldText(KValueEdit).toStdString();
    const char separator = static_cast<char>(LocaleDecimalSeparator());
    NormaliseDecimalSeparator(text, separator);
    bool valid = false;
    // A negative K would make the fitting add pressure. The K is read as
    // typed ("1.5E-2").
    k = ReadRealFromEntry(text, valid, true, false, separator);
    if (!valid)
        Dialogs().ShowMessage(TDialogKind::Information, KNotValid, this);
    return valid;
}

// Builds a TFitting from the panel: the size and symbol from the hidden entries (0 where they do
// not parse), the diameter texts shown in the two size lists, and the K read again from the entry.
// If no size is chosen, the lists are first set to "N/A".
TFitting TFittingManagerForm::buildFitting()
{
    if (MetricDiameterComboBox->currentIndex() < 0)
        SetPipeSizeToNA();
    double k = 0;
    std::string text = HeldText(KValueEdit).toStdString();
    const char separator = static_cast<char>(LocaleDecimalSeparator());
    NormaliseDecimalSeparator(text, separator);
    bool valid = false;
    k = ReadRealFromEntry(text, valid, true, true, separator);
    int image = 0, size = 0;
    if (!ReadInteger(ImageIndexEdit->text(), image))
        image = 0;
    if (!ReadInteger(SizeIndexEdit->text(), size))
        size = 0;
    TFitting fitting;
    fitting.SetFittingData(
        size, image, FittingTypeEdit->text().toStdString(), MetricDiameterComboBox->currentText().toStdString(),
        ImperialDiameterComboBox->currentText().toStdString(), DescriptionEdit->text().toStdString(), k);
    return fitting;
}

// Adds the panel's fitting to the database as a user fitting, then rewrites the user file. First
// come checks on K, on the "~|~" texts and on the symbol, then a confirmation. If the rewrite
// fails, the fitting is removed from memory again. The panel closes as soon as the user confirms.
void TFittingManagerForm::SaveNewEntryBitBtnClick()
{
    double k = 0;
    if (!readK(k))
        return;
    // A separator in a text would shift the fields of its line in the file.
    if (FittingTypeEdit->text().contains("~|~") || DescriptionEdit->text().contains("~|~")) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("The fitting type and description cannot hold \"~|~\"."), this);
        return;
    }
    int image = 0;
    // A symbol of 0 or less, or one that does not parse, is refused.
    if (!ReadInteger(ImageIndexEdit->text(), image) || image <= 0) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("Choose a symbol for the new fitting: symbol 0 is kept for the plain "
                                             "pipe size entries."),
                              this);
        return;
    }
    if (!Dialogs().AskYesNo(TDialogKind::Confirmation,
                            QStringLiteral("Add new fitting data to Fitting database.\rProceed with this operation?"),
                            this))
        return;
    HideCreateNewFittingPanel();
    const TFitting fitting = buildFitting();
    int id = 0;
    try {
        // AddFitting may throw. Its message is shown and the database is left as it was.
        id = FittingDataSet.AddFitting(fitting, 1, EntryFitting);
    } catch (const std::exception &error) {
        Dialogs().ShowMessage(TDialogKind::Error, q(error.what()), this);
        return;
    }
    FittingDataSet.SetFittingFileType(id, FittingFileUser);
    const bool stored = rewriteList(FittingFileUser);
    if (!stored)
        FittingDataSet.RemoveFitting(id);
    SetFittingDataGrid_MinimumRowCount();
    DisplayMainFittingList();
    // The new fitting is selected and shown, wherever the list's order puts
    // it; a fitting that could not be stored leaves the selection alone.
    const auto at = std::find(rowIds_.begin(), rowIds_.end(), id);
    if (stored && at != rowIds_.end()) {
        const int row = static_cast<int>(at - rowIds_.begin()) + 1;
        scrollDatabaseTo(row);
        FittingDataStringGrid->SetRow(row);
    }
}

// Adds the panel's fitting to the pipe at the given position with quantity 1, after the K and room
// checks; one click can show both messages. The position becomes currentPosition_, which colours
// rows and places later database adds. The fitting is not saved to the database.
void TFittingManagerForm::addToPipe(TFittingPosition position)
{
    double k = 0;
    const bool kRead = readK(k);
    const bool room = WorkingFittingSet.FittingCount < PipeFittingSetSize;
    if (!room)
        Dialogs().ShowMessage(TDialogKind::Information, RecordFull, this);
    if (!kRead || !room)
        return;
    HideCreateNewFittingPanel();
    const TFitting fitting = buildFitting();
    currentPosition_ = position;
    const int added = WorkingFittingSet.AddFitting(fitting, 1, position);
    DisplayPipeFittingList();
    const auto at = std::find(pipeRowIds_.begin(), pipeRowIds_.end(), added);
    if (at != pipeRowIds_.end()) {
        const int row = static_cast<int>(at - pipeRowIds_.begin()) + 1;
        PipeFittingDataStringGrid->SetRow(row);
        showDropDowns(row);
    }
}

void TFittingManagerForm::AddToPipeBitBtnClick() { addToPipe(EntryFitting); }

void TFittingManagerForm::BitBtn1Click() { addToPipe(ExitFitting); }

// Opens the new-fitting panel set up for one calculator: its symbol number, size "N/A", cleared
// texts, and in the K entry the calculator's last result or defaultK. The K entry is flashed
// yellow while the calculator runs modally. Only when the calculator reports UseAsNewFitting are
// its result, type, description and symbol picture filled in.
void TFittingManagerForm::calculatorButton(TFittingCalculationForm *calculator, int symbol, const QString &defaultK,
                                           const QString &type, const QString &description)
{
    CreateNewFittingBitBtnClick();
    ImageIndexEdit->setText(QString::number(symbol));
    drawChosenSymbol(false);
    SetPipeSizeToNA();
    FittingTypeEdit->clear();
    DescriptionEdit->clear();
    const QString result = calculator->KResultText();
    KValueEdit->setText(result.isEmpty() ? defaultK : result);
    // The palette is restored after exec whatever the calculator's outcome, so the flash never
    // outlasts the calculator.
    const QPalette saved = KValueEdit->palette();
    QPalette yellow = saved;
    yellow.setColor(QPalette::Base, FlashYellow);
    KValueEdit->setPalette(yellow);
    calculator->move(x() + 214, y() + 179);
    calculator->exec();
    KValueEdit->setPalette(saved);
    if (calculator->UseAsNewFitting()) {
        KValueEdit->setText(calculator->KResultText());
        FittingTypeEdit->setText(type);
        DescriptionEdit->setText(description);
        drawChosenSymbol(true);
    }
}

} // namespace tessaran
