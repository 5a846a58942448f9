// The results sheet window: tabs, grid, sorting, selection in both
// directions, units, docking and the exports.
#include "app/Results_Form.h"

#include "dialogs/Excel_Functions.h"
#include "network/Network_Class.h"
#include "platform/Graphics.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Named_Widget.h"
#include "platform/qt/Qt_Canvas.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace tessaran {

namespace {

// Starting row count for both grid_ and the widget; showGridInWidget later sets the widget to
// grid_'s own row count, so this only sizes them before the first table is filled.
constexpr int GridRowCapacity = 5000;
constexpr int DefaultColWidth = 86;
// Width that ClearResultsGrid gives columns 2 onward on each clear; columns 0 and 1 keep whatever
// width they had.
constexpr int ClearedColWidth = 90;
constexpr int RowHeight = 18;
// Colour that CellColor returns for title rows and for id cells that take no results colour.
constexpr TColor ButtonFaceColor = 0xF0F0F0;

// Caption i belongs to tab index i, and fillTable's switch uses the same indices, so a caption
// moved here must move its case there too; for example "Nodes" is index 6 and case 6 fills node
// results.
const char *const TabCaptions[TFormResults::TabCount] = {
    "  Pipes  ",      "  Pumps  ",  "  FCVs  ",    "  PRVs  ",        "  BPVs ",
    "  Components ",  "  Nodes  ",  "  Energy  ",  "  Factors  ",     "  Fluid Zones  ",
    "  Pipe Materials  ", "  Pipe Fittings  ", "  All Results  "};

// Used as the sheet name by both Excel exports.
const QString SheetName = QStringLiteral("Tessaran - Results");

// Shown by TabControlResultsGridChange when the Pipe Materials tab opens and the network's
// diameter check fails.
const QString DiameterMismatchText = QStringLiteral(
    "Some of the data shown on the this grid does not match. \r\rSpecifically, some of the internal diameter data "
    "does not match against the wall thickness and outer diameter data. In addition, this also indicates that the "
    "weight data may be incorrect.\r\rThis issue is likely to have happened due to direct user amendment of "
    "internal diameters without use of the Pipe Database Manager.\r\rNote: All calculations of flow and pressures "
    "are performed using the internal pipe diameters and are not affected by the outer diameter and wall thickness "
    "values.");

// Shown instead of a sort when a title row is clicked on the Pipe Fittings tab; the next message
// does the same for the All Results tab.
const QString FittingsUnsortedText =
    QStringLiteral("Fitting data cannot be sorted because some rows are sub-rows of the main row.\r\rTherefore "
                   "sorting by individual values in a column is not allowed on this screen.");
const QString AllResultsUnsortedText =
    QStringLiteral("The AllResults tab screen cannot be sorted by individual values in a column.\r\r");
// Shown by StringGridResultsKeyPress for any printable key, since the grid accepts no edits.
const QString ReadOnlyText = QStringLiteral("This is a results screen and the values cannot be amended.\r\rPlease "
                                            "close this window and return to Design Mode to update the data values.");

// Paints the cells as the sheet colours them, the texts inset, and the sort
// mark in the title row.
class TResultsCellPainter : public QStyledItemDelegate {
public:
    // The delegate is parented to the grid widget, which belongs to the form, so the form it
    // refers to outlives it.
    TResultsCellPainter(TFormResults &form, QObject *parent) : QStyledItemDelegate(parent), form_(form) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int col = index.column(), row = index.row();
        const QRect r = option.rect;
        painter->save();
        // The base class's paint is never called, so the widget's own selection highlight is not
        // drawn; the yellow current row comes only from CellColor, which reads CurrentRow and the
        // tab.
        painter->fillRect(r, ToQColor(form_.CellColor(col, row)));
        const QString text = index.data(Qt::DisplayRole).toString();
        // Title texts in row 0 stop SortMarkRoom pixels short of the right edge so they cannot run
        // under the arrows; other rows get 4 pixels on each side.
        const int rightInset = row == 0 ? TFormResults::SortMarkRoom : 4;
        painter->setPen(Qt::black);
        painter->drawText(r.adjusted(4, 2, -rightInset, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          text);
        const int tab = form_.CurrentTab();
        // Arrows appear on row 0 over any titled column and always over columns 0 and 1, but not
        // on the two tabs where a title click shows a message instead of sorting.
        if (row == 0 && (!text.isEmpty() || col <= 1) && tab != TFormResults::PipeFittingsTab &&
            tab != TFormResults::AllResultsTab) {
            // A small pair of arrows: the column can be sorted.
            const int x = r.right() - 16 + 4, y = r.top() + 1 + 2;
            QPainterPath up, down;
            up.moveTo(x, y + 5);
            up.lineTo(x + 4, y);
            up.lineTo(x + 8, y + 5);
            up.closeSubpath();
            down.moveTo(x, y + 8);
            down.lineTo(x + 4, y + 13);
            down.lineTo(x + 8, y + 8);
            down.closeSubpath();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->fillPath(up, QColor(90, 90, 90));
            painter->fillPath(down, QColor(90, 90, 90));
        }
        // Restoring drops the antialiasing and pen set above, so the next cell starts from the
        // painter's earlier state.
        painter->restore();
    }

private:
    TFormResults &form_;
};

// Makes a tool button through Named with the given name, sets its caption and tooltip and appends
// it to the bar; the caller makes the click connection.
QToolButton *ToolButton(QToolBar *bar, const char *name, const QString &text, const QString &hint)
{
    auto *button = Named<QToolButton>(name);
    button->setText(text);
    button->setToolTip(hint);
    bar->addWidget(button);
    return button;
}

} // namespace

TFormResults::TFormResults(TResultsSheetHost &Host, QWidget *parent)
    // A tool window of the main window: above it, yet never above the
    // questions and file dialogs the program opens.
    : QMainWindow(parent, Qt::Tool), host_(Host)
{
    setObjectName(QStringLiteral("FormResults"));
    setWindowTitle(QStringLiteral("Tessaran - Results"));
    createComponents();
    // grid_ is the data the tables fill and the exports read; the widget only shows copies of its
    // cells made by showGridInWidget. No table is filled here: that waits for SetNetwork.
    grid_.SetSize(GridColumns, GridRowCapacity);
    grid_.DefaultColWidth = DefaultColWidth;
    resize(900, 400);
}

void TFormResults::createComponents()
{
    // Each menu action runs the handler of the same name through its lambda; the object names
    // match those handler names.
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    SaveToExcel1 = file->addAction(QStringLiteral("Save To Excel..."), this, [this] { SaveToExcel1Click(); });
    SaveToExcel1->setObjectName(QStringLiteral("SaveToExcel1"));
    ExportToExcel1 = file->addAction(QStringLiteral("Export To Excel"), this, [this] { ExportToExcel1Click(); });
    ExportToExcel1->setObjectName(QStringLiteral("ExportToExcel1"));
    SavetoClipboard1 =
        file->addAction(QStringLiteral("Save to Clipboard"), this, [this] { SavetoClipboard1Click(); });
    SavetoClipboard1->setObjectName(QStringLiteral("SavetoClipboard1"));
    QMenu *units = menuBar()->addMenu(QStringLiteral("Units"));
    ImperialUnits1 = units->addAction(QStringLiteral("Imperial Units"), this, [this] { ImperialUnits1Click(); });
    ImperialUnits1->setObjectName(QStringLiteral("ImperialUnits1"));
    MetricUnits1 = units->addAction(QStringLiteral("Metric Units"), this, [this] { MetricUnits1Click(); });
    MetricUnits1->setObjectName(QStringLiteral("MetricUnits1"));
    SpecifyUnits1 = units->addAction(QStringLiteral("Specify Units..."), this, [this] { SpecifyUnits1Click(); });
    SpecifyUnits1->setObjectName(QStringLiteral("SpecifyUnits1"));

    auto *bar = Named<QToolBar>("ToolBar1");
    bar->setMovable(false);
    addToolBar(bar);
    ToolButtonSaveResults = ToolButton(bar, "ToolButtonSaveResults", QStringLiteral("Save"),
                                       QStringLiteral("Save Results"));
    ToolButton1 = ToolButton(bar, "ToolButton1", QStringLiteral("Excel"), QStringLiteral("Export Results to Excel"));
    ToolButton3 = ToolButton(bar, "ToolButton3", QStringLiteral("Copy"), QStringLiteral("Copy To Clipboard"));
    ToolButton2 = ToolButton(bar, "ToolButton2", QStringLiteral("Units"), QStringLiteral("Change Display Units"));
    ToolButtonDockBottom = ToolButton(bar, "ToolButtonDockBottom", QStringLiteral("Dock Bottom"),
                                      QStringLiteral("Dock Results Grid to Base of Drawing Window"));
    ToolButtonDockRight = ToolButton(bar, "ToolButtonDockRight", QStringLiteral("Dock Right"),
                                     QStringLiteral("Dock Results Grid to Right of Drawing Window"));
    ToolButtonZoomTo = ToolButton(bar, "ToolButtonZoomTo", QStringLiteral("Zoom To"),
                                  QStringLiteral("Zoom To Selected Item"));
    // Each button's click goes to the handler named after the button.
    connect(ToolButtonSaveResults, &QToolButton::clicked, this, [this] { ToolButtonSaveResultsClick(); });
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { ToolButton2Click(); });
    connect(ToolButtonDockBottom, &QToolButton::clicked, this, [this] { ToolButtonDockBottomClick(); });
    connect(ToolButtonDockRight, &QToolButton::clicked, this, [this] { ToolButtonDockRightClick(); });
    connect(ToolButtonZoomTo, &QToolButton::clicked, this, [this] { ToolButtonZoomToClick(); });

    auto *centre = new QWidget;
    auto *layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TabControlResultsGrid = Named<QTabBar>("TabControlResultsGrid");
    for (const char *caption : TabCaptions)
        TabControlResultsGrid->addTab(QString::fromLatin1(caption));
    TabControlResultsGrid->setExpanding(false);
    // Tab changes made before SetNetwork fill nothing; SetNetwork itself runs the refill once a
    // network is set.
    connect(TabControlResultsGrid, &QTabBar::currentChanged, this, [this] {
        if (network_)
            TabControlResultsGridChange();
    });
    layout->addWidget(TabControlResultsGrid);

    StringGridResults = Named<QTableWidget>("StringGridResults");
    StringGridResults->setColumnCount(GridColumns);
    // Replaced by grid_'s row count each time showGridInWidget copies a table in.
    StringGridResults->setRowCount(GridRowCapacity);
    StringGridResults->verticalHeader()->hide();
    // Rows stay 18 pixels high, which the delegate's sort-arrow geometry fits into.
    StringGridResults->verticalHeader()->setDefaultSectionSize(RowHeight);
    StringGridResults->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A thin title strip without texts: the columns are sized by dragging
    // its edges; the grid's own first rows carry the titles.
    QHeaderView *columns = StringGridResults->horizontalHeader();
    columns->setDefaultSectionSize(DefaultColWidth);
    columns->setFixedHeight(6);
    columns->setHighlightSections(false);
    // Clicks on this strip do nothing; sorting comes from clicks on the grid's own title rows,
    // caught in eventFilter.
    columns->setSectionsClickable(false);
    StringGridResults->setHorizontalHeaderLabels(QStringList(GridColumns, QString()));
    // No edit triggers plus the key filter in eventFilter keep every cell read-only.
    StringGridResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridResults->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridResults->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGridResults->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    StringGridResults->setWordWrap(false);
    // All cell drawing goes through the delegate, which asks the form for colours and the current
    // tab.
    StringGridResults->setItemDelegate(new TResultsCellPainter(*this, StringGridResults));
    StringGridResults->setMouseTracking(true);
    StringGridResults->viewport()->setMouseTracking(true);
    // The viewport filter sees mouse presses and moves; the filter on the table itself sees key
    // presses.
    StringGridResults->viewport()->installEventFilter(this);
    StringGridResults->installEventFilter(this);
    // The signal gives row then column and the handler takes column then row. movingByCode_ above
    // zero marks moves made by setGridCell, showGridInWidget and the scroll setters, so only the
    // user's own moves reach the drawing's selection.
    connect(StringGridResults, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        if (movingByCode_ == 0 && row >= 0 && col >= 0)
            StringGridResultsSelectCell(col, row);
    });
    connect(StringGridResults, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        StringGridResultsDblClick();
    });
    // A user scroll sideways moves the selection to the leftmost column in view, through
    // StringGridResultsTopLeftChanged.
    connect(StringGridResults->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (movingByCode_ == 0)
            StringGridResultsTopLeftChanged();
    });
    layout->addWidget(StringGridResults);
    setCentralWidget(centre);
}

// --- tables ------------------------------------------------------------------------------

int TFormResults::FixedRowsOfTab(int TabIndex)
{
    // These counts decide which rows a click sorts instead of selecting and from which row a sort
    // begins: three on Energy, one on Pipe Fittings and All Results, two elsewhere.
    if (TabIndex == EnergyTab)
        return 3;
    if (TabIndex == PipeFittingsTab || TabIndex == AllResultsTab)
        return 1;
    return 2;
}

bool TFormResults::IsPipeTab(int TabIndex)
{
    // On these tabs an id in column 0 is taken as a pipe id: tabs 0 to 5, which includes Pumps,
    // tab 8, and the Energy, Pipe Materials and Pipe Fittings tabs.
    return (TabIndex >= 0 && TabIndex <= 5) || TabIndex == EnergyTab || TabIndex == 8 ||
           TabIndex == PipeMaterialsTab || TabIndex == PipeFittingsTab;
}

int TFormResults::CurrentTab() const { return TabControlResultsGrid->currentIndex(); }

void TFormResults::SetCurrentTab(int TabIndex)
{
    // Out-of-range indices are ignored; an accepted change of index emits currentChanged, which
    // refills the grid once a network is set.
    if (TabIndex >= 0 && TabIndex < TabCount)
        TabControlResultsGrid->setCurrentIndex(TabIndex);
}

int TFormResults::GridRow() const { return StringGridResults->currentRow(); }

// Anything that does not read as an integer gives 0, so blank and title cells read as id 0, which
// every caller treats as no item.
int TFormResults::GetCellIdValue(const std::string &CellString)
{
    bool valid = false;
    const int value = ReadIntegerFromString(CellString, valid, true, true);
    return valid ? value : 0;
}

// Rows are kept, at least one, while cells empty. Clearing CurrentRow to 0 removes the yellow row,
// since CellColor only paints rows below the titles. Zeroed sort flags make the next title click
// on any column pass 1.
void TFormResults::ClearResultsGrid()
{
    StringGridResults->clearSelection();
    grid_.Clear();
    grid_.SetSize(GridColumns, std::max(grid_.RowCount(), 1));
    CurrentRow = 0;
    CurrentCol = 0;
    for (int col = 2; col < GridColumns; ++col)
        grid_.SetColWidth(col, ClearedColWidth);
    sortFlags_.fill(0);
}

// Also run after a change of units, so the current tab is rebuilt in the new units and shown from
// its first row.
void TFormResults::SetNetwork(TNetwork *TheNetwork)
{
    ClearResultsGrid();
    grid_.FixedCols = 1;
    grid_.FixedRows = 2;
    network_ = TheNetwork;
    TabControlResultsGridChange();
}

// A null network leaves the grid as ClearResultsGrid left it.
void TFormResults::fillTable(int TabIndex)
{
    if (!network_)
        return;
    TNetwork &n = *network_;
    int finishRow = 0;
    // Set before the populate call and again below, so the count is the tab's own whatever that
    // call leaves in it.
    grid_.FixedRows = FixedRowsOfTab(TabIndex);
    switch (TabIndex) {
    case 0: n.PopulateStringGridPipeSummaryResults(grid_, 0, finishRow); break;
    case 1: n.PopulateStringGridPumpResults(grid_, 0, finishRow); break;
    case 2: n.PopulateStringGridFCVResults(grid_, 0, finishRow); break;
    case 3: n.PopulateStringGridPRVResults(grid_, 0, finishRow); break;
    case 4: n.PopulateStringGridBPVResults(grid_, 0, finishRow); break;
    case 5: n.PopulateStringGridComponentResults(grid_, 0, finishRow); break;
    case 6: n.PopulateStringGridNodeResults(grid_, 0, finishRow); break;
    case 7: n.PopulateStringGridEnergyResults(grid_, 0, finishRow); break;
    case 8: n.PopulateStringGridPipeFactorResults(grid_, 0, finishRow); break;
    case 9: n.PopulateStringGridFluidResults(grid_, 0, finishRow); break;
    case 10: n.PopulateStringGridPipeMaterialResults(grid_, 0, finishRow); break;
    case 11: n.PopulateStringGridFittingResults(grid_, 0, finishRow); break;
    case 12: n.PopulateStringGridAllResults(grid_, 3, EnergyUnitsFlag, finishRow); break;
    default: break;
    }
    // The grid has 26 columns whatever a table asked for.
    if (grid_.ColCount() != GridColumns)
        grid_.SetColCount(GridColumns);
    grid_.FixedRows = FixedRowsOfTab(TabIndex);
    grid_.FixedCols = 1;
}

// Copies grid_ into the widget; empty cells get no item. The counter stops the clearing and
// resizing from selecting on the drawing. With TableWidths false the user's dragged column widths
// stay, as after a sort.
void TFormResults::showGridInWidget(bool TableWidths)
{
    ++movingByCode_;
    QTableWidget &w = *StringGridResults;
    w.setUpdatesEnabled(false);
    w.clearContents();
    w.setRowCount(grid_.RowCount());
    for (int row = 0; row < grid_.RowCount(); ++row) {
        for (int col = 0; col < GridColumns; ++col) {
            const std::string &text = grid_.Cell(col, row);
            if (text.empty())
                continue;
            auto *item = new QTableWidgetItem(QString::fromStdString(text));
            w.setItem(row, col, item);
        }
    }
    if (TableWidths)
        for (int col = 0; col < GridColumns; ++col)
            w.setColumnWidth(col, std::max(grid_.ColWidth(col), HeadingWidth(col)));
    w.setUpdatesEnabled(true);
    --movingByCode_;
}

// The tables give their column widths in pixels of another desktop's font:
// a column is widened until its headings show whole beside the sort mark.
int TFormResults::HeadingWidth(int ACol) const
{
    const QFontMetrics metrics = StringGridResults->fontMetrics();
    int widest = 0;
    for (int row = 0; row < std::min(grid_.FixedRows, grid_.RowCount()); ++row) {
        const std::string &text = grid_.Cell(ACol, row);
        if (text.empty())
            continue;
        const int insets = 4 + (row == 0 ? SortMarkRoom : 4) + 2;
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(text)) + insets);
    }
    return widest;
}

// Moves the widget's current cell without telling the drawing; out-of-range cells are ignored.
// CurrentRow is not set here, so callers set it first for the yellow row to follow.
void TFormResults::setGridCell(int ACol, int ARow)
{
    QTableWidget &w = *StringGridResults;
    if (ARow < 0 || ARow >= w.rowCount() || ACol < 0 || ACol >= w.columnCount())
        return;
    ++movingByCode_;
    w.setCurrentCell(ARow, ACol, QItemSelectionModel::ClearAndSelect);
    --movingByCode_;
    w.viewport()->update();
}

// The cell is set first because making it current may scroll it into view; the two scroll settings
// after it decide what is shown.
void TFormResults::SetGridPosition(int Col, int Row, int LeftCol, int TopRow)
{
    setGridCell(Col, Row);
    setLeftCol(LeftCol);
    setTopRow(TopRow);
}

// LeftCol and TopRow count the first column and row after the headings, as
// the tables are written; the headings are rows and columns of the widget that
// scroll with it, so the first scrollable one is shown with the headings in
// view above and left of it.
void TFormResults::setLeftCol(int ACol)
{
    ++movingByCode_;
    // Horizontal scrolling is per column, so the value counts columns: setLeftCol(1) with one
    // fixed column gives 0, the leftmost position. Values below 0 are held at 0.
    StringGridResults->horizontalScrollBar()->setValue(std::max(0, ACol - grid_.FixedCols));
    --movingByCode_;
}

void TFormResults::setTopRow(int ARow)
{
    ++movingByCode_;
    // Worked numbers: setTopRow(2) with two title rows gives 0; on Energy, with three, 2 - 3 = -1
    // is held at 0.
    StringGridResults->verticalScrollBar()->setValue(std::max(0, ARow - grid_.FixedRows));
    --movingByCode_;
}

void TFormResults::TabControlResultsGridChange()
{
    // The drawing's pipe and node ids are read here and written back after the refill, so the
    // selection survives the tab change and DisplayRowWithSelectedId can find that item on the new
    // tab.
    TNetworkStates &states = host_.NetworkStates();
    const int savedPipe = states.CurrentPipeIdSelected;
    const int savedNode = states.CurrentNodeIdSelected;

    ClearResultsGrid();
    grid_.FixedCols = 1;
    const int tab = CurrentTab();
    fillTable(tab);
    showGridInWidget(true);
    setGridCell(1, 2);
    setLeftCol(1);
    setTopRow(2);
    if (tab == PipeMaterialsTab && network_) {
        // Painted before the message so the table shows behind the dialog.
        StringGridResults->viewport()->repaint();
        if (!network_->CheckDiameterDataMatchOk())
            Dialogs().ShowMessage(TDialogKind::Information, DiameterMismatchText, this);
    }

    // CurrentRow 0 leaves no yellow row until DisplayRowWithSelectedId finds the selected item's
    // row.
    CurrentRow = 0;
    CurrentCol = 0;
    states.CurrentPipeIdSelected = savedPipe;
    states.CurrentNodeIdSelected = savedNode;
    DisplayRowWithSelectedId();
    QApplication::processEvents();
    StringGridResults->viewport()->update();
    // Zoom To stays off until the mouse moves over the grid, where StringGridResultsMouseMove
    // turns it on again when something is selected.
    ToolButtonZoomTo->setEnabled(false);
    QApplication::processEvents();
}

// --- the drawing's selection to the grid -----------------------------------------------------

void TFormResults::DisplayRowWithSelectedId()
{
    // Only in results mode. Each lookup acts only on its own tabs: the node lookup on the Nodes
    // tab, the pipe lookup on pipe tabs.
    if (!host_.ResultsMode())
        return;
    const TNetworkStates &states = host_.NetworkStates();
    if (states.CurrentNodeIdSelected > 0)
        DisplayRowWithNodeId(states.CurrentNodeIdSelected);
    if (states.CurrentPipeIdSelected > 0)
        DisplayRowWithPipeId(states.CurrentPipeIdSelected);
}

namespace {

// The last row after row 0 whose id cell holds the id; ids below 1 name no
// item, so they match no row (a title cell also reads as 0).
int RowOfId(const TStringGrid &grid, int id)
{
    // Worked numbers: id 7 in rows 3 and 9 gives 9, the last match; an id found nowhere, or below
    // 1, gives row 2.
    int found = 2;
    if (id < 1)
        return found;
    for (int row = 1; row < grid.RowCount(); ++row)
        if (TFormResults::GetCellIdValue(grid.Cell(0, row)) == id)
            found = row;
    return found;
}

} // namespace

void TFormResults::DisplayRowWithPipeId(int TheCellId)
{
    if (!IsPipeTab(CurrentTab()))
        return;
    // CurrentRow is set before the cell moves so CellColor paints that row yellow; the column is
    // kept but held at 1 or more, so the id column is never the selected cell.
    CurrentRow = RowOfId(grid_, TheCellId);
    setGridCell(std::max(StringGridResults->currentColumn(), 1), CurrentRow);
    StringGridResults->viewport()->update();
}

void TFormResults::DisplayRowWithNodeId(int TheCellId)
{
    if (CurrentTab() != NodesTab)
        return;
    // Same as the pipe lookup, for node ids on the Nodes tab only.
    CurrentRow = RowOfId(grid_, TheCellId);
    setGridCell(std::max(StringGridResults->currentColumn(), 1), CurrentRow);
    StringGridResults->viewport()->update();
}

// --- the grid's selection to the drawing -----------------------------------------------------

void TFormResults::StringGridResultsSelectCell(int ACol, int ARow)
{
    // Runs for the user's own moves. The id comes from column 0 of the row, whatever column was
    // clicked, and picks the status-bar text by tab; Fluid Zones and All Results show none.
    CurrentRow = ARow;
    CurrentCol = ACol;
    const int tab = CurrentTab();
    const int id = GetCellIdValue(grid_.Cell(0, ARow));
    if (id > 0) {
        switch (tab) {
        case 1: host_.StatusBarShowPump(id); break;
        case NodesTab: host_.StatusBarShowNode(id); break;
        case PipeFittingsTab: host_.StatusBarShowFitting(id); break;
        case FluidZonesTab:
        case AllResultsTab: break;
        default: host_.StatusBarShowPipe(id); break;
        }
    }
    // The drawing's selection is always cleared first, so a title or blank row (id 0), or a tab
    // that is neither a pipe tab nor Nodes, leaves nothing selected. On Pumps the id is both shown
    // as a pump and kept as a pipe id.
    host_.ClearNetworkStates();
    TNetworkStates &states = host_.NetworkStates();
    if (id > 0 && IsPipeTab(tab))
        states.CurrentPipeIdSelected = id;
    if (id > 0 && tab == NodesTab)
        states.CurrentNodeIdSelected = id;
    host_.RefreshScreen(true);
    StringGridResults->viewport()->update();
}

void TFormResults::StringGridResultsTopLeftChanged()
{
    // columnAt(0) is the column at the viewport's left edge; while it equals CurrentCol nothing
    // changes.
    const int leftCol = StringGridResults->columnAt(0);
    if (leftCol < 0 || leftCol == CurrentCol)
        return;
    CurrentCol = leftCol;
    // The selection is first sent to the drawing, then the widget's cursor moves there under the
    // counter so it does not report again.
    StringGridResultsSelectCell(CurrentCol, CurrentRow);
    setGridCell(CurrentCol, CurrentRow);
}

TColor TFormResults::CellColor(int ACol, int ARow) const
{
    const int tab = CurrentTab();
    // Rows above h+1 are title rows here: rows 0 to 2 on Energy, rows 0 and 1 elsewhere.
    const int h = tab == EnergyTab ? 2 : 1;
    // Worked numbers: on Energy the current row paints yellow from row 3, elsewhere from row 2;
    // column 0 never does. A CurrentRow of 0 therefore paints no row.
    if (ARow == CurrentRow && ACol != 0 && ARow > h)
        return clYellow;
    if (ARow >= h + 1 && ACol != 0)
        return clWhite;
    // Id cells of data rows take a results colour only when the option is on, on tab 0 for a pipe
    // item with an open pipe, or on Nodes for a node item; all other cases fall through to
    // ButtonFaceColor.
    if (ACol == 0 && ARow >= h + 1 && network_ && network_->ConfigOptions.UseResultsColors &&
        !grid_.Cell(0, ARow).empty()) {
        TNetwork &n = *network_;
        const int id = GetCellIdValue(grid_.Cell(0, ARow));
        // Decided by the item itself: the colour list holds twelve pipe
        // items, so a position test would take the last one for a node item.
        const TResultsColorItemEnum item = n.ConfigOptions.ResultsColorItem;
        const bool nodeItem = item == ResultsPressure || item == ResultsHGL || item == ResultsElevation;
        try {
            if (tab == 0 && !nodeItem && id > 0 && !n.IsPipeClosed(id))
                return n.GetColorFromItemMinMaxValues(n.GetResultsColorPipeItemValue(id));
            if (tab == NodesTab && nodeItem && id > 0)
                return n.GetColorFromItemMinMaxValues(n.GetResultsColorNodeItemValue(id));
        } catch (const std::exception &) {
            // An id the network no longer holds keeps the plain colour.
        }
    }
    return ButtonFaceColor;
}

// --- sorting, keys and the mouse -------------------------------------------------------------

void TFormResults::StringGridResultsMouseDownOnCell(int ACol, int ARow)
{
    const int tab = CurrentTab();
    const int fixedRows = FixedRowsOfTab(tab);
    // Only clicks in a tab's title rows act here; a data cell click leaves the selection to the
    // widget.
    if (ARow >= 0 && ARow < fixedRows) {
        if (tab == PipeFittingsTab) {
            Dialogs().ShowMessage(TDialogKind::Information, FittingsUnsortedText, this);
        } else if (tab == AllResultsTab) {
            Dialogs().ShowMessage(TDialogKind::Information, AllResultsUnsortedText, this);
        } else if (ACol >= 0 && ACol < GridColumns) {
            // Each click flips the column's flag: after a clear the first click passes 1, the next
            // 0, and so on.
            int &flag = sortFlags_[static_cast<std::size_t>(ACol)];
            flag = (flag + 1) % 2;
            TNetwork::SortStringGrid(grid_, ACol, fixedRows, flag);
            // The user's column widths stay.
            showGridInWidget(false);
            // Sorting moves rows, so the drawing's selected item is looked up again to put the
            // yellow row back on it.
            DisplayRowWithSelectedId();
        }
    }
    // Runs for every press, on a title or not.
    host_.RepaintStatusBar();
}

void TFormResults::StringGridResultsKeyPress()
{
    Dialogs().ShowMessage(TDialogKind::Confirmation, ReadOnlyText, this);
}

void TFormResults::StringGridResultsMouseMove()
{
    // Any mouse move over the grid hides the hover panel and re-enables Zoom To when a pipe or
    // node is selected.
    host_.HideHoverPanel();
    const TNetworkStates &states = host_.NetworkStates();
    ToolButtonZoomTo->setEnabled(states.CurrentPipeIdSelected > 0 || states.CurrentNodeIdSelected > 0);
}

void TFormResults::StringGridResultsDblClick() { ToolButtonZoomToClick(); }

void TFormResults::ToolButtonZoomToClick()
{
    // A selected pipe wins; otherwise the node zoom runs, whatever the node id.
    if (host_.NetworkStates().CurrentPipeIdSelected > 0)
        host_.ZoomtoPipe();
    else
        host_.ZoomtoNode();
}

bool TFormResults::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StringGridResults->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // position() gives the press point in viewport coordinates, which indexAt expects.
            const QModelIndex index = StringGridResults->indexAt(mouse->position().toPoint());
            const bool onTitle = index.isValid() && index.row() < FixedRowsOfTab(CurrentTab());
            if (index.isValid())
                StringGridResultsMouseDownOnCell(index.column(), index.row());
            else
                host_.RepaintStatusBar();
            // A title cell is no cell to select.
            if (onTitle)
                return true;
        } else if (event->type() == QEvent::MouseMove) {
            StringGridResultsMouseMove();
        }
    } else if (watched == StringGridResults && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Characters would edit a cell; moving keys still move.
        if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
            StringGridResultsKeyPress();
            return true;
        }
    }
    // Events not consumed above, including presses on data cells and non-printing keys such as
    // arrows, go on to the widget.
    return QMainWindow::eventFilter(watched, event);
}

// --- units -----------------------------------------------------------------------------------

void TFormResults::ToolButton2Click()
{
    if (!network_)
        return;
    // After the options dialog, SetNetwork rebuilds the current tab in the chosen units and
    // RefreshScreen redraws the drawing.
    TNetwork *network = network_;
    host_.OpenUnitsOptions(network->ConfigOptions, *network);
    SetNetwork(network);
    host_.RefreshScreen(true);
}

void TFormResults::changeUnitSystem(bool Imperial)
{
    if (!network_)
        return;
    TConfigOptions &options = network_->ConfigOptions;
    const QString title = Imperial ? QStringLiteral("Change To Imperial Units") : QStringLiteral("Change To Metric Units");
    // The summary reflects the pressure reference already in the options.
    const std::string summary = Imperial ? unitsSummaryImperial(options.PressureReference)
                                         : unitsSummaryMetric(options.PressureReference);
    if (!Dialogs().AskYesNo(TDialogKind::Confirmation,
                            title + "\r\rThe Units will be set as follows: \r\r" + QString::fromStdString(summary) +
                                "\r\r" + "All existing values will be converted to the new units." + "\r\r" +
                                "Do you wish to proceed?",
                            this))
        return;
    if (Imperial)
        options.SetImperialUnits();
    else
        options.SetMetricUnits();
    SetNetwork(network_);
    // The drawing's labels show the same units.
    host_.RefreshScreen(true);
}

void TFormResults::ImperialUnits1Click() { changeUnitSystem(true); }

void TFormResults::MetricUnits1Click() { changeUnitSystem(false); }

// --- exports ---------------------------------------------------------------------------------

void TFormResults::SaveToExcel1Click() { SaveStringGridToExcelAsked(grid_, SheetName.toStdString(), this); }

// Both exports read grid_ itself, titles included, not the widget.
void TFormResults::ExportToExcel1Click() { ExportStringGridToExcel(grid_, SheetName.toStdString(), 14); }

// Worked numbers: a row with cells "P1" and "3.2" and the rest empty gives "P1", a tab, "3.2", a
// tab, then one more tab for each remaining column and a closing carriage return; every row of
// grid_, titles included, is written.
QString TFormResults::ClipboardText() const
{
    QString text;
    for (int row = 0; row < grid_.RowCount(); ++row) {
        for (int col = 0; col < GridColumns; ++col) {
            text += QString::fromStdString(grid_.Cell(col, row));
            text += QLatin1Char('\t');
        }
        text += QLatin1Char('\r');
    }
    return text;
}

void TFormResults::SavetoClipboard1Click() { QApplication::clipboard()->setText(ClipboardText()); }

// --- showing and docking ---------------------------------------------------------------------

void TFormResults::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Shows that come from the window system, such as a restore, skip FormShow; only shows asked
    // for by the program run it.
    if (!event->spontaneous())
        FormShow();
}

void TFormResults::FormShow()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ToQColor(0xFFFAF1));
    setPalette(colours);
    setLeftCol(1);
    setTopRow(2);
    repaint();
    // Row 0 holds no id, so this clears the drawing's selection and sets CurrentRow to 0, leaving
    // no yellow row.
    StringGridResultsSelectCell(0, 0);
    for (int i = 0; i < 2; ++i) {
        StringGridResults->viewport()->repaint();
        QApplication::processEvents();
    }
    // fillTable passes this flag to the All Results table, so it starts from 0 on each show.
    EnergyUnitsFlag = 0;
    // Only the first show docks; later shows keep where the user left the window.
    if (firstShow_) {
        ToolButtonDockBottomClick();
        firstShow_ = false;
    }
}

void TFormResults::ToolButtonDockBottomClick()
{
    const QRect main = host_.MainWindowFrame();
    // Worked numbers: a main window 1000 high gives a = 400, so the window's top sits 600 below
    // the main window's top and it is 375 high.
    const int a = static_cast<int>(main.height() / 2.5);
    move(main.left() + host_.PanelPipesWidth() + 9, main.top() + main.height() - a);
    resize(host_.DrawingAreaWidth() - 26, a - 25);
    repaint();
    DisplayRowWithSelectedId();
}

void TFormResults::ToolButtonDockRightClick()
{
    const QRect main = host_.MainWindowFrame();
    // Worked numbers: a drawing area 1000 wide gives v = 400, so the window is 400 wide, its left
    // edge 429 in from the main window's right edge, and 180 shorter than the main window.
    const int v = static_cast<int>(host_.DrawingAreaWidth() / 2.5);
    move(main.left() + main.width() - v - 29, main.top() + 133);
    resize(v, main.height() - 180);
    repaint();
    DisplayRowWithSelectedId();
}

} // namespace tessaran
