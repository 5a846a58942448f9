// The results sheet as the user meets it: tables chosen by tabs, titles
// pressed to sort, rows that follow the drawing's selection and select on
// the drawing, the clipboard text and the workbook file read back by
// another reader; and the sheet opened from the main window on a solved
// network.

#include "Drawing_Fixture.h"
#include "Main_Window_Fixture.h"

#include "app/Results_Log_Form.h"

#include "app/Config_Form.h"
#include "app/Results_Form.h"
#include "dialogs/Excel_Functions.h"
#include "network/Liquid_Network_Fixture.h"
#include "support/qt/Scripted_Dialogs.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>
#include <QProcess>
#include <QRadioButton>
#include <QTabBar>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tessaran::test {
namespace {

// The main window as the sheet sees it, recording what it is asked.
struct TRecordingSheetHost : TResultsSheetHost {
    // Starts in results mode so the sheet acts on selection and display calls; the selection test
    // turns it off at the end to check that the sheet then keeps its row.
    bool ResultsModeOn = true;
    // The drawing's selection, read and written by the sheet through NetworkStates(); tests preset
    // and inspect the pipe and node ids here directly.
    TNetworkStates States;
    // Calls are appended in order. Tests clear the list before an action, then look for one entry
    // with std::find, or check its size and first entry.
    std::vector<std::string> Calls;

    bool ResultsMode() const override { return ResultsModeOn; }
    TNetworkStates &NetworkStates() override { return States; }
    // Both selections go to 0 and "clear" is logged. The click test presets them to 77 and expects
    // 0 for an item not selected, so it depends on the sheet clearing or overwriting them.
    void ClearNetworkStates() override
    {
        States.CurrentPipeIdSelected = 0;
        States.CurrentNodeIdSelected = 0;
        Calls.push_back("clear");
    }
    void RefreshScreen(bool) override { Calls.push_back("refresh"); }
    // The status entries use the form "<kind> <id>", so the click test can build the string it
    // looks for from the case's Status and the row's id.
    void StatusBarShowPipe(int id) override { Calls.push_back("pipe " + std::to_string(id)); }
    void StatusBarShowPump(int id) override { Calls.push_back("pump " + std::to_string(id)); }
    void StatusBarShowNode(int id) override { Calls.push_back("node " + std::to_string(id)); }
    void StatusBarShowFitting(int id) override { Calls.push_back("fitting " + std::to_string(id)); }
    void RepaintStatusBar() override {}
    void HideHoverPanel() override {}
    void ZoomtoPipe() override { Calls.push_back("zoom pipe"); }
    void ZoomtoNode() override { Calls.push_back("zoom node"); }
    void OpenUnitsOptions(TConfigOptions &, TNetwork &) override { Calls.push_back("units"); }
    // The frame, the panel width and the drawing area width are fixed here; the docking test's
    // expected positions and sizes are worked out from these numbers.
    QRect MainWindowFrame() const override { return {0, 0, 1200, 800}; }
    int PanelPipesWidth() const override { return 200; }
    int DrawingAreaWidth() const override { return 900; }
};

// A chain of pipes from a tank to an end-pressure node; pipe k has length
// lengths[k], so sorting by length gives a known order.
std::vector<int> AddPipeChain(TNetwork &network, const std::vector<double> &lengths)
{
    // Every pipe is added with the same other arguments, so only its length varies. Only the last
    // node is an end-pressure node, which gives the chain a single outlet for the solver.
    int from = AddTank(network, "Tank", 30, 2);
    std::vector<int> pipes;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        // With lengths {100, 200}, k = 0 makes a Joint and k = 1 makes the EndPressure node; an
        // empty list adds only the tank and returns no pipes.
        const bool last = k + 1 == lengths.size();
        const int to = AddSolverNode(network, "N" + std::to_string(k), last ? EndPressure : Joint, 5);
        pipes.push_back(AddSolverPipe(network, from, to, lengths[k], 0.1, "P" + std::to_string(k)));
        // Each new pipe starts where the last one ended, so the pipes run in series. The returned
        // ids are in creation order, so pipes[k] has length lengths[k].
        from = to;
    }
    return pipes;
}

// What the pipe materials tab says of sizes whose diameters do not match.
const QString DiameterDataMismatchText =
    "Some of the data shown on the this grid does not match. \r\rSpecifically, some of the "
    "internal diameter data does not match against the wall thickness and outer diameter "
    "data. In addition, this also indicates that the weight data may be incorrect.\r\rThis "
    "issue is likely to have happened due to direct user amendment of internal diameters "
    "without use of the Pipe Database Manager.\r\rNote: All calculations of flow and "
    "pressures are performed using the internal pipe diameters and are not affected by the "
    "outer diameter and wall thickness values.";

// Each test gets a fresh network and a sheet bound to the recording host. Members are destroyed in
// reverse order of declaration, so the sheet goes before the network it shows and the host it
// refers to.
class ResultsSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        network = std::make_unique<TNetwork>();
        // Only the host is given here; the sheet has no network until a test calls SetNetwork, and
        // some tests check its empty state before that.
        sheet = std::make_unique<TFormResults>(host);
    }

    // The ASSERT in this helper returns only from Solve, not from the test, so a failed solve is
    // reported and the caller keeps running. solutionOk is not checked.
    void Solve()
    {
        bool solved = false, solutionOk = false;
        TResultsLog log, privateLog;
        network->SolveNetwork(solved, solutionOk, log, privateLog);
        ASSERT_TRUE(solved);
    }

    // A press on a grid cell, as the mouse gives it.
    void PressCell(int col, int row)
    {
        // The cell is scrolled into view before its rectangle is taken, so the click lands on it
        // even in long tables. Row 0 and row 1 are title rows of the grid itself, so pressing them
        // exercises sorting.
        QTableWidget *grid = sheet->StringGridResults;
        grid->scrollTo(grid->model()->index(row, col));
        const QRect cell = grid->visualRect(grid->model()->index(row, col));
        ASSERT_TRUE(cell.isValid());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Reads the sheet's own string grid, not the widget. It starts below the current tab's heading
    // rows and skips rows whose id cell in column 0 is empty, so padding rows and sub-rows are
    // left out.
    std::vector<std::string> Column(int col) const
    {
        std::vector<std::string> texts;
        const TStringGrid &g = sheet->Grid();
        for (int row = TFormResults::FixedRowsOfTab(sheet->CurrentTab()); row < g.RowCount(); ++row)
            if (!g.Cell(0, row).empty())
                texts.push_back(g.Cell(col, row));
        return texts;
    }

    // Text is read with the user's decimal separator, as the sheet writes it. The valid flag is
    // not checked here; callers compare the whole list against exact values.
    static std::vector<double> Numbers(const std::vector<std::string> &texts)
    {
        std::vector<double> values;
        for (const std::string &text : texts) {
            bool valid = false;
            values.push_back(ReadRealFromString(text, valid, true, true, userDecimalSeparator()));
        }
        return values;
    }

    // Answers the message boxes and file dialogs the sheet raises. Tests queue the expected box
    // with Expect, or a file name in FileNames, before the action that raises it, and can check
    // AllShown afterwards.
    TScriptedDialogs dialogs;
    TRecordingSheetHost host;
    std::unique_ptr<TNetwork> network;
    std::unique_ptr<TFormResults> sheet;
};

TEST_F(ResultsSheet, TheTabsTheirTablesAndFixedRows)
{
    // The spaces around each caption are part of the expected tab text and are compared exactly,
    // including the single trailing space on two of them.
    const QStringList captions = {"  Pipes  ",          "  Pumps  ",        "  FCVs  ",        "  PRVs  ",
                                  "  BPVs ",            "  Components ",    "  Nodes  ",       "  Energy  ",
                                  "  Factors  ",        "  Fluid Zones  ",  "  Pipe Materials  ",
                                  "  Pipe Fittings  ",  "  All Results  "};
    QTabBar *tabs = sheet->findChild<QTabBar *>("TabControlResultsGrid");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), captions.size());
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_EQ(tabs->tabText(i), captions[i]);
    EXPECT_EQ(sheet->windowTitle(), "Tessaran - Results");
    // The widget has 26 columns before any network is set.
    EXPECT_EQ(sheet->findChild<QTableWidget *>("StringGridResults")->columnCount(), 26);

    AddPipeChain(*network, {100, 200});
    Solve();
    sheet->SetNetwork(network.get());
    // One entry per tab in tab order: the Energy tab (index 7) has three heading rows, the Pipe
    // Fittings and All Results tabs have one, and every other tab has two.
    const std::vector<int> fixedRows = {2, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2, 1, 1};
    for (int tab = 0; tab < TFormResults::TabCount; ++tab) {
        SCOPED_TRACE(tab);
        EXPECT_EQ(TFormResults::FixedRowsOfTab(tab), fixedRows[static_cast<std::size_t>(tab)]);
        // The Pipe Materials tab raises an information box when the diameter data do not match, so
        // the box is queued before switching to the tab, the moment it appears.
        if (tab == TFormResults::PipeMaterialsTab && !network->CheckDiameterDataMatchOk())
            dialogs.Expect(TDialogKind::Information, DiameterDataMismatchText);
        tabs->setCurrentIndex(tab);
        // The widget shows the network's table cell for cell.
        TStringGrid expected;
        int finish = 0;
        const TStringGrid &g = sheet->Grid();
        ASSERT_EQ(g.ColCount(), 26);
        EXPECT_EQ(sheet->StringGridResults->rowCount(), g.RowCount());
        // Only the Pipes tab is compared cell by cell with a table filled by the network itself.
        // finish comes back as the last row filled, and a missing widget item counts as an empty
        // cell.
        if (tab == 0) {
            network->PopulateStringGridPipeSummaryResults(expected, 0, finish);
            for (int row = 0; row <= finish; ++row)
                for (int col = 0; col < expected.ColCount(); ++col) {
                    EXPECT_EQ(g.Cell(col, row), expected.Cell(col, row)) << col << "," << row;
                    const QTableWidgetItem *item = sheet->StringGridResults->item(row, col);
                    EXPECT_EQ(item ? item->text().toStdString() : std::string(), expected.Cell(col, row));
                }
        }
    }
}

// The sheet opens, and every tab starts, with its heading rows and the id
// column in view, however many rows follow.
TEST_F(ResultsSheet, OpensWithItsHeadingsInView)
{
    // Forty pipes give more rows than a window 300 pixels high can show; the assertion inside the
    // loop makes sure the sheet really can scroll.
    AddPipeChain(*network, std::vector<double>(40, 100.0));
    Solve();
    sheet->SetNetwork(network.get());
    sheet->resize(600, 300);
    sheet->show();
    QApplication::processEvents();
    QTableWidget *grid = sheet->StringGridResults;
    // The Nodes tab is visited first and then the Pipes tab, so both a switch away from the
    // opening tab and a switch back to it are checked.
    for (int tab : {int(TFormResults::NodesTab), 0}) {
        SCOPED_TRACE(tab);
        sheet->SetCurrentTab(tab);
        QApplication::processEvents();
        ASSERT_GT(grid->verticalScrollBar()->maximum(), 0) << "more rows than the sheet shows";
        // rowAt(0) and columnAt(0) give what sits at the viewport's top-left corner; 0 for both
        // means the sheet has not scrolled away from its headings or its id column.
        EXPECT_EQ(grid->rowAt(0), 0);
        EXPECT_EQ(grid->columnAt(0), 0);
    }
}

// Every tab's heading rows show whole in the desktop's font, the title row
// clear of its sort mark: the tables' own column widths were made for
// another font, and "Pipe Id" read "Pipe I".
TEST_F(ResultsSheet, EveryTabsHeadingsShowWhole)
{
    AddPipeChain(*network, {100, 200});
    Solve();
    sheet->SetNetwork(network.get());
    sheet->show();
    QTabBar *tabs = sheet->TabControlResultsGrid;
    QTableWidget *grid = sheet->StringGridResults;
    for (int tab = 0; tab < TFormResults::TabCount; ++tab) {
        SCOPED_TRACE(tab);
        if (tab == TFormResults::PipeMaterialsTab && !network->CheckDiameterDataMatchOk())
            dialogs.Expect(TDialogKind::Information, DiameterDataMismatchText);
        tabs->setCurrentIndex(tab);
        const TStringGrid &g = sheet->Grid();
        // std::min protects tabs whose grid holds fewer rows than their heading count.
        for (int row = 0; row < std::min(TFormResults::FixedRowsOfTab(tab), g.RowCount()); ++row)
            for (int col = 0; col < TFormResults::GridColumns; ++col) {
                const QString text = QString::fromStdString(g.Cell(col, row));
                if (text.isEmpty())
                    continue;
                // Four pixels of padding on the left, then either SortMarkRoom in the title row,
                // kept clear for the sort mark, or four more pixels in other rows. A column 80
                // wide in row 1 leaves 72 for the text.
                const int room = grid->columnWidth(col) - 4 - (row == 0 ? TFormResults::SortMarkRoom : 4);
                EXPECT_LE(grid->fontMetrics().horizontalAdvance(text), room)
                    << "\"" << text.toStdString() << "\" in column " << col << ", row " << row;
            }
    }
}

TEST_F(ResultsSheet, ATitlePressedTwiceSortsUpThenDownAndANewTabStartsUpAgain)
{
    // Sorted up, the lengths give 50, 75, 300, 600, 1200, which belong to pipes[1], pipes[3],
    // pipes[0], pipes[4] and pipes[2]; the id check below expects exactly that order.
    const std::vector<int> pipes = AddPipeChain(*network, {300, 50, 1200, 75, 600});
    Solve();
    sheet->SetNetwork(network.get());
    sheet->show();
    const int lengthCol = 5;
    ASSERT_EQ(sheet->Grid().Cell(lengthCol, 0), "Length");

    // The first press on a title sorts that column in ascending order.
    PressCell(lengthCol, 0);
    std::vector<double> lengths = Numbers(Column(lengthCol));
    EXPECT_EQ(lengths, (std::vector<double>{50, 75, 300, 600, 1200}));
    // The ids travel with their rows.
    EXPECT_EQ(Column(0), (std::vector<std::string>{std::to_string(pipes[1]), std::to_string(pipes[3]),
                                                   std::to_string(pipes[0]), std::to_string(pipes[4]),
                                                   std::to_string(pipes[2])}));
    // A title press selects nothing on the drawing.
    EXPECT_EQ(host.States.CurrentPipeIdSelected, 0);

    // A column width set by hand before the second press must still be in place after the sort
    // refills the widget.
    sheet->StringGridResults->setColumnWidth(3, 140);
    PressCell(lengthCol, 0);
    lengths = Numbers(Column(lengthCol));
    EXPECT_EQ(lengths, (std::vector<double>{1200, 600, 300, 75, 50}));
    EXPECT_EQ(sheet->StringGridResults->columnWidth(3), 140);
    // Widget row 2 is the first row below the two heading rows, and it must show what the sheet's
    // grid holds after sorting.
    EXPECT_EQ(sheet->StringGridResults->item(2, lengthCol)->text().toStdString(), Column(lengthCol)[0]);

    // The second title row sorts too; another tab and back starts ascending.
    sheet->SetCurrentTab(TFormResults::NodesTab);
    // Leaving the tab and coming back resets the column's sort flag to 0, so the next press, here
    // on the second title row, sorts ascending again.
    sheet->SetCurrentTab(0);
    EXPECT_EQ(sheet->SortFlag(lengthCol), 0);
    PressCell(lengthCol, 1);
    EXPECT_EQ(Numbers(Column(lengthCol)), (std::vector<double>{50, 75, 300, 600, 1200}));
}

TEST_F(ResultsSheet, FittingsAndAllResultsRefuseToSort)
{
    AddPipeChain(*network, {300, 50});
    Solve();
    sheet->SetNetwork(network.get());
    sheet->show();
    // On both tabs a press on a title shows the given information box and nothing else. The
    // clipboard text, which covers the whole grid, serves as a snapshot to prove no row moved.
    const struct {
        int Tab;
        QString Text;
    } cases[] = {
        {TFormResults::PipeFittingsTab,
         "Fitting data cannot be sorted because some rows are sub-rows of the main row.\r\rTherefore sorting by "
         "individual values in a column is not allowed on this screen."},
        {TFormResults::AllResultsTab, "The AllResults tab screen cannot be sorted by individual values in a column.\r\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Tab);
        sheet->SetCurrentTab(c.Tab);
        const QString before = sheet->ClipboardText();
        dialogs.Expect(TDialogKind::Information, c.Text);
        PressCell(1, 0);
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(sheet->ClipboardText(), before);
        EXPECT_EQ(sheet->SortFlag(1), 0);
    }
}

TEST_F(ResultsSheet, TheClipboardHoldsEveryRowAsTabEndedCellsAndACarriageReturn)
{
    // 28 pipes fill rows 2 to 29: a grid of 30 rows.
    AddPipeChain(*network, std::vector<double>(28, 100.0));
    // No solve: the pipe rows are there before a solution. With 28 pipes below two heading rows
    // the grid has 30 rows.
    sheet->SetNetwork(network.get());
    ASSERT_EQ(sheet->Grid().RowCount(), 30);
    QApplication::clipboard()->clear();
    sheet->findChild<QToolButton *>("ToolButton3")->click();
    const QString text = QApplication::clipboard()->text();
    // Rows end with a lone carriage return; no line feed appears anywhere in the text.
    EXPECT_FALSE(text.contains('\n'));
    ASSERT_TRUE(text.endsWith('\r'));
    // The final carriage return is dropped before splitting, so the split gives exactly one entry
    // per grid row.
    const QStringList lines = text.chopped(1).split('\r');
    ASSERT_EQ(lines.size(), 30);
    for (int row = 0; row < lines.size(); ++row) {
        SCOPED_TRACE(row);
        const QString &line = lines[row];
        // Every one of the 26 cells is followed by a tab, so splitting gives 27 parts with an
        // empty last one; only the first 26 are compared.
        EXPECT_EQ(line.count('\t'), 26);
        EXPECT_TRUE(line.endsWith('\t'));
        const QStringList cells = line.split('\t');
        for (int col = 0; col < 26; ++col)
            EXPECT_EQ(cells[col].toStdString(), sheet->Grid().Cell(col, row));
    }
    // The menu command gives the same text.
    QApplication::clipboard()->clear();
    // The menu action must produce text identical to the tool button's.
    sheet->findChild<QAction *>("SavetoClipboard1")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), text);
}

TEST_F(ResultsSheet, TheRowFollowsTheSelectedItem)
{
    const std::vector<int> pipes = AddPipeChain(*network, {100, 200, 300});
    Solve();
    sheet->SetNetwork(network.get());
    int lastNode = 0;
    for (int row = 2; row < sheet->Grid().RowCount(); ++row)
        lastNode = std::max(lastNode, TFormResults::GetCellIdValue(sheet->Grid().Cell(0, row)));
    // Row is where the sheet must land. A known pipe goes to its row (pipes[2] is on row 4); an
    // unknown id, 999 or 0, goes to row 2. -1 marks cases where the lookup does not fit the tab: a
    // node on the Pipes tab, or a pipe on tab 9.
    const struct {
        int Tab;
        bool Pipe;
        int Id;
        int Row;
    } cases[] = {
        {0, true, pipes[2], 4},   {0, true, pipes[0], 2},   {0, true, 999, 2}, {0, true, 0, 2},
        {0, false, 2, -1},        {6, false, 999, 2},       {9, true, pipes[2], -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.Tab) + " " + std::to_string(c.Id));
        sheet->SetCurrentTab(c.Tab);
        // The second argument is the row, as the checks after this and after the later call to
        // SetGridPosition show. Row 3 lets a case that must not move be told apart from one that
        // goes to row 2.
        sheet->SetGridPosition(3, 3, 1, 2);
        if (c.Pipe)
            sheet->DisplayRowWithPipeId(c.Id);
        else
            sheet->DisplayRowWithNodeId(c.Id);
        // -1: the row stays where it was.
        EXPECT_EQ(sheet->GridRow(), c.Row < 0 ? 3 : c.Row);
    }
    // A node on the Nodes tab: the row whose id cell is the node.
    sheet->SetCurrentTab(TFormResults::NodesTab);
    // The Nodes tab's row for node 2 is found by its id cell, not assumed, since node rows are not
    // tied to pipe order.
    int nodeRow = 0;
    for (int row = 2; row < sheet->Grid().RowCount(); ++row)
        if (sheet->Grid().Cell(0, row) == "2")
            nodeRow = row;
    ASSERT_GT(nodeRow, 0);
    // DisplayRowWithSelectedId reads the selection from the host's States, and must move both the
    // grid row and CurrentRow.
    host.States.CurrentNodeIdSelected = 2;
    sheet->DisplayRowWithSelectedId();
    EXPECT_EQ(sheet->GridRow(), nodeRow);
    EXPECT_EQ(sheet->CurrentRow, nodeRow);
    // Outside results mode the sheet does not move.
    host.ResultsModeOn = false;
    sheet->SetGridPosition(1, 3, 1, 2);
    sheet->DisplayRowWithSelectedId();
    EXPECT_EQ(sheet->GridRow(), 3);
}

TEST_F(ResultsSheet, AClickedRowSelectsItsItemOnTheDrawing)
{
    const std::vector<int> pipes = AddPipeChain(*network, {100, 200, 300});
    Solve();
    sheet->SetNetwork(network.get());
    sheet->show();
    // The Pipes tab and tab 8 (Factors) select a pipe, the Nodes tab selects a node, and the Fluid
    // Zones tab selects neither and asks for no status line.
    const struct {
        int Tab;
        std::string Status; // the status-bar line asked for, "" for none
        bool SelectsPipe, SelectsNode;
    } cases[] = {
        {0, "pipe", true, false},   {8, "pipe", true, false}, {TFormResults::NodesTab, "node", false, true},
        {TFormResults::FluidZonesTab, "", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Tab);
        sheet->SetCurrentTab(c.Tab);
        // Both selections are preset to 77 so the test can see that a click either sets one of
        // them to the row's id or clears it.
        host.States.CurrentPipeIdSelected = 77;
        host.States.CurrentNodeIdSelected = 77;
        host.Calls.clear();
        // Row 2 is the first data row on every tab in the cases. The expected id is then read from
        // that row's column 0.
        PressCell(2, 2);
        const int id = TFormResults::GetCellIdValue(sheet->Grid().Cell(0, 2));
        EXPECT_EQ(sheet->CurrentRow, 2);
        EXPECT_EQ(host.States.CurrentPipeIdSelected, c.SelectsPipe ? id : 0);
        EXPECT_EQ(host.States.CurrentNodeIdSelected, c.SelectsNode ? id : 0);
        const bool statusShown = std::find(host.Calls.begin(), host.Calls.end(),
                                           c.Status + " " + std::to_string(id)) != host.Calls.end();
        EXPECT_EQ(statusShown, !c.Status.empty());
        EXPECT_NE(std::find(host.Calls.begin(), host.Calls.end(), "refresh"), host.Calls.end());
        // The clicked row is the yellow one.
        EXPECT_EQ(sheet->CellColor(3, 2), 0x00FFFF);
        EXPECT_EQ(sheet->CellColor(3, 3), 0xFFFFFF);
    }
    EXPECT_EQ(pipes.size(), 3u);
    // Typing into the sheet changes nothing and says so.
    dialogs.Expect(TDialogKind::Confirmation, "This is a results screen and the values cannot be amended.\r\rPlease "
                                              "close this window and return to Design Mode to update the data values.");
    const QString before = sheet->ClipboardText();
    QTest::keyClick(sheet->StringGridResults, Qt::Key_5);
    EXPECT_EQ(sheet->ClipboardText(), before);
}


TEST_F(ResultsSheet, ZoomToGoesToTheSelectedPipeOrElseTheNode)
{
    AddPipeChain(*network, {100, 200});
    Solve();
    sheet->SetNetwork(network.get());
    sheet->show();
    QToolButton *zoomTo = sheet->findChild<QToolButton *>("ToolButtonZoomTo");
    // The zoom button starts disabled and goes back to disabled on every tab switch, before any
    // row is pressed.
    EXPECT_FALSE(zoomTo->isEnabled());
    const struct {
        int Tab;
        const char *Zoom;
    } cases[] = {{0, "zoom pipe"}, {TFormResults::NodesTab, "zoom node"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Tab);
        sheet->SetCurrentTab(c.Tab);
        EXPECT_FALSE(zoomTo->isEnabled());
        // Row 3 is pressed so the drawing has a selected pipe or node before the mouse moves.
        PressCell(2, 3);
        // Moving over the grid with an item selected offers the zoom.
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 40), QPointF(30, 40), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // The event is sent straight to the viewport, so it reaches the grid with no real pointer;
        // with an item selected, this move must enable the zoom button.
        QApplication::sendEvent(sheet->StringGridResults->viewport(), &move);
        EXPECT_TRUE(zoomTo->isEnabled());
        host.Calls.clear();
        zoomTo->click();
        // The zoom button makes exactly one host call, the zoom for the current tab's kind of
        // item.
        ASSERT_EQ(host.Calls.size(), 1u);
        EXPECT_EQ(host.Calls[0], c.Zoom);
        // A double click zooms as well.
        host.Calls.clear();
        const QModelIndex cell = sheet->StringGridResults->model()->index(3, 2);
        // The double click also goes through the click path, which logs the selection and a
        // refresh, so the zoom is only looked for among the calls.
        QTest::mouseDClick(sheet->StringGridResults->viewport(), Qt::LeftButton, {},
                           sheet->StringGridResults->visualRect(cell).center());
        EXPECT_NE(std::find(host.Calls.begin(), host.Calls.end(), c.Zoom), host.Calls.end());
    }
}

TEST_F(ResultsSheet, IdCellsTakeTheItemsResultColourOnlyWhenTheDrawingUsesThem)
{
    // Lengths 100, 2000 and 20 make the length colours of the longest and shortest pipes differ;
    // the check after the switch to pipe length asserts exactly that.
    AddPipeChain(*network, {100, 2000, 20});
    Solve();
    network->ConfigOptions.ResultsColorItem = ResultsVelocity;
    // The colour range must be recomputed after the colour item changes. The sheet's colours come
    // from it when CellColor is asked, without another SetNetwork.
    network->SetResultsColorItemMinMaxValues();
    sheet->SetNetwork(network.get());
    // 0xF0F0F0 is what every id cell shows when it takes no result colour, and the heading rows
    // show it too.
    const TColor buttonFace = 0xF0F0F0;
    for (int row = 2; row <= 4; ++row) {
        const int id = TFormResults::GetCellIdValue(sheet->Grid().Cell(0, row));
        const TColor expected = network->GetColorFromItemMinMaxValues(network->GetResultsColorPipeItemValue(id));
        EXPECT_EQ(sheet->CellColor(0, row), expected) << row;
    }
    EXPECT_EQ(sheet->CellColor(0, 1), buttonFace);
    // With three pipes, row 10 is past the last data row, so it has no id to colour.
    EXPECT_EQ(sheet->CellColor(0, 10), buttonFace); // a row without an id
    // The last pipe item of the colour list (pipe length) still colours the
    // pipes, and the Nodes tab only by a node item.
    network->ConfigOptions.ResultsColorItem = ResultsPipeLength;
    network->SetResultsColorItemMinMaxValues();
    // Rows 2 to 4 hold the pipes in creation order, so row 3 is the 2000-long pipe and must carry
    // the colour of the longest.
    const TColor longest = network->GetColorFromItemMinMaxValues(2000);
    EXPECT_NE(longest, network->GetColorFromItemMinMaxValues(20));
    EXPECT_EQ(sheet->CellColor(0, 3), longest);
    sheet->SetCurrentTab(TFormResults::NodesTab);
    // On the Nodes tab a pipe colour item leaves the id cells uncoloured; a node item such as
    // pressure colours them, and going back to Pipes with that node item leaves the pipes
    // uncoloured.
    EXPECT_EQ(sheet->CellColor(0, 2), buttonFace);
    network->ConfigOptions.ResultsColorItem = ResultsPressure;
    network->SetResultsColorItemMinMaxValues();
    const int node = TFormResults::GetCellIdValue(sheet->Grid().Cell(0, 2));
    EXPECT_EQ(sheet->CellColor(0, 2),
              network->GetColorFromItemMinMaxValues(network->GetResultsColorNodeItemValue(node)));
    sheet->SetCurrentTab(0);
    EXPECT_EQ(sheet->CellColor(0, 2), buttonFace);
    network->ConfigOptions.ResultsColorItem = ResultsVelocity;
    // With UseResultsColors off, no id cell is coloured, even with a pipe item chosen again.
    network->ConfigOptions.UseResultsColors = false;
    for (int row = 2; row <= 4; ++row)
        EXPECT_EQ(sheet->CellColor(0, row), buttonFace) << row;
}

// The workbook read back by openpyxl, from the system's own python.
std::optional<QStringList> ReadWithOpenpyxl(const QString &fileName)
{
    // Returns nullopt when the fixed interpreter path or the openpyxl module is missing, so the
    // caller can skip instead of fail.
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python))
        return std::nullopt;
    QProcess probe;
    probe.start(python, {"-c", "import openpyxl"});
    // The probe only imports the module; a timeout or a non-zero exit counts as absent.
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
        return std::nullopt;
    // Prints the first sheet's title and then one tab-separated line per non-empty cell: 1-based
    // row and column, N for a number or S for text, and the value. repr keeps a number at full
    // precision.
    const char *script = R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print('SHEET\t' + ws.title)
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        kind = 'N' if isinstance(c.value, (int, float)) else 'S'
        print('%d\t%d\t%s\t%s' % (c.row, c.column, kind, repr(c.value) if kind == 'N' else c.value))
)PY";
    QProcess reader;
    reader.start(python, {"-c", script, fileName});
    // A failed read returns a single line starting "FAILED" with the reader's error output, so the
    // caller's assertions fail and show the message rather than skip.
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return QStringList{"FAILED " + QString::fromUtf8(reader.readAllStandardError())};
    // SkipEmptyParts drops the empty piece left after the final newline.
    return QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST_F(ResultsSheet, SaveToExcelWritesAWorkbookThatAnotherReaderReadsBack)
{
    AddPipeChain(*network, {120.5, 80});
    Solve();
    sheet->SetNetwork(network.get());
    QTemporaryDir folder;
    const QString fileName = folder.filePath("results.xlsx");
    // The queued name answers the save dialog, whose suffix and filter are checked after the
    // click.
    dialogs.FileNames.push_back(fileName);
    sheet->findChild<QToolButton *>("ToolButtonSaveResults")->click();
    ASSERT_EQ(dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.FileDialogs[0].DefaultSuffix, "xlsx");
    EXPECT_EQ(dialogs.FileDialogs[0].Filter, "Tessaran Network (*xlsx)");
    ASSERT_TRUE(QFile::exists(fileName));

    const std::optional<QStringList> read = ReadWithOpenpyxl(fileName);
    if (!read)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    ASSERT_FALSE(read->isEmpty());
    ASSERT_EQ(read->front(), "SHEET\tTessaran - Results") << read->front().toStdString();
    std::map<std::pair<int, int>, std::pair<QString, QString>> cells;
    // mid(1) skips the SHEET title line; the map is keyed by the reader's 1-based (row, column).
    for (const QString &line : read->mid(1)) {
        const QStringList parts = line.split('\t');
        ASSERT_EQ(parts.size(), 4) << line.toStdString();
        cells[{parts[0].toInt(), parts[1].toInt()}] = {parts[2], parts[3]};
    }
    const TStringGrid &g = sheet->Grid();
    int numbers = 0, texts = 0;
    for (int row = 0; row < g.RowCount(); ++row)
        for (int col = 0; col < g.ColCount(); ++col) {
            const std::string &text = g.Cell(col, row);
            // Grid indices are 0-based and the reader's are 1-based, so grid cell (col 5, row 0)
            // is found at (1, 6).
            const auto found = cells.find({row + 1, col + 1});
            if (text.empty()) {
                EXPECT_EQ(found, cells.end()) << row << "," << col;
                continue;
            }
            ASSERT_NE(found, cells.end()) << row << "," << col << " " << text;
            bool valid = false;
            const double value = ReadRealFromString(text, valid, true, true, userDecimalSeparator());
            const std::string numberCharacters = std::string("0123456789-") + userDecimalSeparator();
            // Text counts as a number only if it reads as one and holds nothing but digits, minus
            // and the decimal separator. With '.' as separator, "120.5" must be stored as a
            // number, while "Length" or "1e-3" must stay text.
            if (valid && text.find_first_not_of(numberCharacters) == std::string::npos) {
                ++numbers;
                EXPECT_EQ(found->second.first, "N") << text;
                // The tolerance is relative, 1e-9 of the value, but never below 1e-9, so values
                // near zero still compare.
                EXPECT_NEAR(found->second.second.toDouble(), value, 1e-9 * std::max(1.0, std::fabs(value))) << text;
            } else {
                ++texts;
                EXPECT_EQ(found->second.first, "S") << text;
                EXPECT_EQ(found->second.second.toStdString(), text);
            }
        }
    // The titles are texts and the lengths are numbers.
    const std::pair<int, int> lengthTitle(1, 6), firstLength(3, 6);
    EXPECT_EQ(cells[lengthTitle], std::make_pair(QString("S"), QString("Length")));
    EXPECT_EQ(cells[firstLength].first, "N");
    // Both counts must pass 10, so a file that held only text or only numbers would fail.
    EXPECT_GT(numbers, 10);
    EXPECT_GT(texts, 10);
}

TEST_F(ResultsSheet, AWorkbookThatCannotBeWrittenIsReported)
{
    AddPipeChain(*network, {100});
    sheet->SetNetwork(network.get());
    QTemporaryDir folder;
    // The file is put in a folder that does not exist, so the writer must fail.
    const QString fileName = folder.filePath("no such folder/results.xlsx");
    dialogs.FileNames.push_back(fileName);
    // The reason is the writer's own.
    std::string why;
    // The writer is first called directly to get its own reason, which the warning raised by the
    // menu action must quote after the file name.
    ASSERT_FALSE(SaveStringGridToExcelFile(sheet->Grid(), "Tessaran - Results", fileName, &why));
    dialogs.Expect(TDialogKind::Warning,
                   "The sheet could not be saved to " + fileName + "\r\r" + QString::fromStdString(why));
    sheet->findChild<QAction *>("SaveToExcel1")->trigger();
    // Exactly one box is shown, and no file is left behind.
    ASSERT_EQ(dialogs.Boxes.size(), 1u);
    EXPECT_FALSE(QFile::exists(fileName));
}

TEST_F(ResultsSheet, UnitsCommandsAskAndRefill)
{
    AddPipeChain(*network, {100});
    Solve();
    // Metric units are set first, so the change to imperial really changes the length unit shown
    // in row 1 of column 5.
    network->ConfigOptions.SetMetricUnits();
    sheet->SetNetwork(network.get());
    const std::string metricTitle = sheet->Grid().Cell(5, 1);
    const QString question = "Change To Imperial Units\r\rThe Units will be set as follows: \r\r" +
                             QString::fromStdString(unitsSummaryImperial(network->ConfigOptions.PressureReference)) +
                             "\r\rAll existing values will be converted to the new units.\r\rDo you wish to proceed?";
    // Answering No leaves the title as it was; the same command answered Yes converts it to the
    // network's new length unit.
    dialogs.Expect(TDialogKind::Confirmation, question, DialogNo);
    sheet->findChild<QAction *>("ImperialUnits1")->trigger();
    EXPECT_EQ(sheet->Grid().Cell(5, 1), metricTitle);
    dialogs.Expect(TDialogKind::Confirmation, question, DialogYes);
    sheet->findChild<QAction *>("ImperialUnits1")->trigger();
    EXPECT_EQ(sheet->Grid().Cell(5, 1), unitName(network->ConfigOptions.UnitOfLength));
    EXPECT_NE(sheet->Grid().Cell(5, 1), metricTitle);

    host.Calls.clear();
    sheet->findChild<QToolButton *>("ToolButton2")->click();
    // The units tool button passes the request to the host; only the first logged call is checked.
    EXPECT_EQ(host.Calls.front(), "units");
}

TEST_F(ResultsSheet, DockingFollowsTheMainWindow)
{
    sheet->ToolButtonDockBottomClick();
    // a = Trunc(800 / 2.5) = 320.
    EXPECT_EQ(sheet->pos(), QPoint(0 + 200 + 9, 800 - 320));
    EXPECT_EQ(sheet->size(), QSize(900 - 26, 320 - 25));
    sheet->ToolButtonDockRightClick();
    // v = Trunc(900 / 2.5) = 360.
    EXPECT_EQ(sheet->pos(), QPoint(1200 - 360 - 29, 133));
    EXPECT_EQ(sheet->size(), QSize(360, 800 - 180));
}

// --- from the main window ---------------------------------------------------------------------

class ResultsSheetInMainWindow : public MainWindowTest {};

TEST_F(ResultsSheetInMainWindow, ThePipesRowShowsTheModelsFlowInTheChosenUnit)
{
    // The network is the main window's current one, so the sheet opened by the window shows this
    // pipe.
    TNetwork &network = *form->CurrentNetwork;
    const int tank = AddTank(network, "Tank", 30, 2);
    const int out = AddSolverNode(network, "Out", EndPressure, 5);
    const int pipe = AddSolverPipe(network, tank, out, 200, 0.1, "Main");
    network.ConfigOptions.UnitOfFlow = unt_L_min;
    bool solved = false, solutionOk = false;
    TResultsLog log, privateLog;
    network.SolveNetwork(solved, solutionOk, log, privateLog);
    ASSERT_TRUE(solved);
    const double flow_m3s = network.GetPipe(pipe).FlowUncompressed_m3s;
    ASSERT_GT(flow_m3s, 0.001);

    // Outside results mode the command does nothing.
    form->ShowResultsSheet();
    EXPECT_EQ(form->FormResults, nullptr);

    form->ResultsMode = true;
    // A pipe is selected before the first show, to check that showing clears it and still starts
    // the sheet on row 2.
    form->NetworkStates.CurrentPipeIdSelected = pipe;
    form->ShowResultsSheet();
    auto *sheet = form->findChild<TFormResults *>("FormResults");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(form->FormResults, sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(form->FormResultsVisible);
    // The first show clears the drawing's selection.
    EXPECT_EQ(form->NetworkStates.CurrentPipeIdSelected, 0);
    EXPECT_EQ(sheet->GridRow(), 2);

    const TStringGrid &g = sheet->Grid();
    ASSERT_EQ(g.Cell(0, 2), std::to_string(pipe));
    EXPECT_EQ(g.Cell(7, 0), "Vol Flow");
    EXPECT_EQ(g.Cell(7, 1), unitName(unt_L_min));
    bool valid = false;
    const double shown = ReadRealFromString(g.Cell(7, 2), valid, true, true, userDecimalSeparator());
    ASSERT_TRUE(valid) << g.Cell(7, 2);
    // One cubic metre is 1000 litres and a minute 60 seconds, so litres a minute are m³/s × 60000;
    // 0.002 m³/s shows near 120. The 1% allowance covers the rounding of the shown text.
    EXPECT_NEAR(shown, flow_m3s * 60000.0, 0.01 * flow_m3s * 60000.0);
    EXPECT_EQ(sheet->StringGridResults->item(2, 7)->text().toStdString(), g.Cell(7, 2));

    // A row clicked selects its pipe on the drawing; zooming to the pipe
    // from the drawing brings its row back.
    sheet->StringGridResultsSelectCell(3, 2);
    EXPECT_EQ(form->NetworkStates.CurrentPipeIdSelected, pipe);
    // The row is first moved to 5, so ZoomtoPipe bringing it back to 2 is seen.
    sheet->SetGridPosition(1, 5, 1, 2);
    form->ZoomtoPipe();
    EXPECT_EQ(sheet->GridRow(), 2);

    // Back in design mode the sheet closes; a tab switch reopens it where it was open.
    form->CloseResultsSheet();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(form->FormResultsVisible);
}


// A unit change made in the main window while the sheet is open shows on
// the open page at once, without another tab being clicked: by the unit
// buttons of the tool bar and by the units page of the options form.
TEST_F(ResultsSheetInMainWindow, AUnitChangeInTheMainWindowRefillsTheOpenPage)
{
    TNetwork &network = *form->CurrentNetwork;
    const int tank = AddTank(network, "Tank", 30, 2);
    const int out = AddSolverNode(network, "Out", EndPressure, 5);
    AddSolverPipe(network, tank, out, 200, 0.1, "Main");
    bool solved = false, solutionOk = false;
    TResultsLog log, privateLog;
    network.SolveNetwork(solved, solutionOk, log, privateLog);
    ASSERT_TRUE(solved);
    form->ResultsMode = true;
    form->ShowResultsSheet();
    auto *shown = form->findChild<TFormResults *>("FormResults");
    ASSERT_NE(shown, nullptr);
    TFormResults &sheet = *shown;
    ASSERT_EQ(sheet.Grid().Cell(7, 0), "Vol Flow");
    ASSERT_EQ(sheet.Grid().Cell(7, 1), unitName(unt_m3_sec));
    // Reads the widget's unit row in the flow column rather than the sheet's grid, so a refill
    // that never reached the screen fails.
    const auto shownFlowUnit = [&] { return sheet.StringGridResults->item(1, 7)->text().toStdString(); };

    // Builds the confirmation text for either direction, using the pressure reference of the
    // network as it is at the moment of the call.
    const auto question = [&](bool imperial) {
        return QString(imperial ? "Change To Imperial Units" : "Change To Metric Units") +
               "\r\rThe Units will be set as follows: \r\r" +
               QString::fromStdString(imperial ? unitsSummaryImperial(network.ConfigOptions.PressureReference)
                                               : unitsSummaryMetric(network.ConfigOptions.PressureReference)) +
               "\r\rAll existing values will be converted to the new units.\r\rDo you wish to proceed?";
    };
    dialogs.Expect(TDialogKind::Confirmation, question(true), DialogYes);
    QTest::mouseClick(form->RadioButtonImperialUnits, Qt::LeftButton);
    // After the imperial change the network's flow unit is ft³/s, and the open page shows it at
    // once.
    ASSERT_EQ(network.ConfigOptions.UnitOfFlow, unt_ft3_sec);
    EXPECT_EQ(shownFlowUnit(), unitName(unt_ft3_sec));
    dialogs.Expect(TDialogKind::Confirmation, question(false), DialogYes);
    QTest::mouseClick(form->RadioButtonMetricUnits, Qt::LeftButton);
    EXPECT_EQ(shownFlowUnit(), unitName(unt_m3_sec));

    // The options form's units page, from the Units button: litres a minute.
    bool chosen = false;
    // The timer fires once the options form's modal loop has started, and finds that form as the
    // active modal widget. activated is emitted by hand because setCurrentIndex alone does not
    // emit it.
    QTimer::singleShot(0, [&] {
        auto *options = qobject_cast<TConfigForm *>(QApplication::activeModalWidget());
        ASSERT_NE(options, nullptr);
        QComboBox *flow = options->ComboBoxFlowRateUnits;
        const int litres = flow->findText("Litres/min", Qt::MatchStartsWith);
        ASSERT_GE(litres, 0);
        flow->setCurrentIndex(litres);
        emit flow->activated(litres);
        // chosen proves that the timer body reached this point; a failed ASSERT inside the lambda
        // only returns from the lambda.
        chosen = true;
        QTest::mouseClick(options->ButtonOK, Qt::LeftButton);
    });
    QTest::mouseClick(form->BitBtnUnits, Qt::LeftButton);
    ASSERT_TRUE(chosen);
    ASSERT_EQ(network.ConfigOptions.UnitOfFlow, unt_L_min);
    EXPECT_EQ(shownFlowUnit(), unitName(unt_L_min));
    // No queued confirmation may be left unshown by the unit changes.
    EXPECT_TRUE(dialogs.AllShown());
}

// Each tab keeps its own sheet: coming back to a tab that had it open shows
// that tab's network again, on its page and with its column widths.
TEST_F(ResultsSheetInMainWindow, ATabSwitchShowsTheTabsOwnResults)
{
    // Builds and solves a chain on whichever network is current, then opens the sheet. After
    // NewTab1Click it therefore fills the new tab's network.
    auto solvedChain = [&](const std::vector<double> &lengths) {
        TNetwork &network = *form->CurrentNetwork;
        int from = AddTank(network, "Tank", 30, 2);
        for (std::size_t k = 0; k < lengths.size(); ++k) {
            const int to = AddSolverNode(network, "N" + std::to_string(k), k + 1 == lengths.size() ? EndPressure : Joint, 5);
            AddSolverPipe(network, from, to, lengths[k], 0.1);
            from = to;
        }
        bool solved = false, solutionOk = false;
        TResultsLog log, privateLog;
        network.SolveNetwork(solved, solutionOk, log, privateLog);
        ASSERT_TRUE(solved);
        form->ResultsMode = true;
        form->ShowResultsSheet();
    };
    solvedChain({100, 200});
    TNetwork *first = form->CurrentNetwork;
    TFormResults *sheet = form->ResultsSheetForm();
    sheet->SetCurrentTab(TFormResults::NodesTab);
    // Tab and column width are set on the first network's sheet, to check they come back when its
    // tab is chosen again.
    sheet->StringGridResults->setColumnWidth(3, 150);

    // A new tab hides the sheet. The same sheet object then shows the second network, starting on
    // tab 0.
    form->NewTab1Click();
    EXPECT_FALSE(sheet->isVisible());
    solvedChain({300, 400, 500});
    TNetwork *second = form->CurrentNetwork;
    ASSERT_NE(first, second);
    EXPECT_EQ(sheet->Network(), second);
    EXPECT_EQ(sheet->CurrentTab(), 0);

    // A click on the first tab makes its network current again and must bring the sheet back with
    // that network, its Nodes page and its width of 150.
    QTest::mouseClick(form->TabControl1, Qt::LeftButton, Qt::NoModifier, form->TabControl1->tabRect(0).center());
    ASSERT_EQ(form->CurrentNetwork, first);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->Network(), first);
    EXPECT_EQ(sheet->CurrentTab(), TFormResults::NodesTab);
    EXPECT_EQ(sheet->StringGridResults->columnWidth(3), 150);
    // A node table filled fresh from the first network must agree with what the sheet shows in two
    // sample cells.
    TStringGrid nodes;
    int finish = 0;
    first->PopulateStringGridNodeResults(nodes, 0, finish);
    EXPECT_EQ(sheet->Grid().Cell(0, 2), nodes.Cell(0, 2));
    EXPECT_EQ(sheet->Grid().Cell(3, 3), nodes.Cell(3, 3));
}


// The whole road: two tanks and a pipe drawn by mouse, CALCULATE, "View
// Results Sheet" in the results log; the sheet's Pipes row carries the
// solved flow in the unit chosen for the drawing, and RE-DESIGN closes it.
using ResultsSheetDrawnByMouse = DrawingTest;

TEST_F(ResultsSheetDrawnByMouse, CalculatedThenViewedInTheSheet)
{
    DrawTwoTanksAndAPipe();
    ASSERT_EQ(Net().GetNodeCount(), 2);
    const int pipe = Net().GetNextPipeId(0);
    ASSERT_GT(pipe, 0);
    // The two drawn nodes are found by the positions they were drawn at. Elevations 30 and 10 give
    // the head that drives flow, and the length is set to 100.
    const int high = Net().ExistsNodeWithSamePosition(ox + 200, oy + 200, 0);
    const int low = Net().ExistsNodeWithSamePosition(ox + 600, oy + 400, 0);
    Net().GetNode(high).Elevation_m = 30;
    Net().GetNode(low).Elevation_m = 10;
    Net().GetPipe(pipe).Length_m = 100;
    Net().ConfigOptions.UnitOfFlow = unt_L_min;
    // The arrow tool leaves drawing before CALCULATE is pressed.
    form->ToolButtonCursorArrowClick();

    // The results log's modal run is replaced by a click on its View Results button, which is how
    // the sheet gets opened here.
    form->ResultsLogForm->ModalRunner = [](TResultsLogForm &log) {
        QTest::mouseClick(log.BitBtnViewResults, Qt::LeftButton);
    };
    ExpectNoSizeTables();
    QTest::mouseClick(form->BitBtnCalculate, Qt::LeftButton);
    ASSERT_TRUE(dialogs.AllShown());
    ASSERT_TRUE(form->ResultsMode);

    auto *sheet = form->findChild<TFormResults *>("FormResults");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->CurrentTab(), 0);
    const TStringGrid &g = sheet->Grid();
    ASSERT_EQ(g.Cell(0, 2), std::to_string(pipe));
    EXPECT_EQ(g.Cell(7, 1), unitName(unt_L_min));
    const double flow_m3s = Net().GetPipe(pipe).FlowUncompressed_m3s;
    ASSERT_GT(flow_m3s, 0.001);
    bool valid = false;
    const double shown = ReadRealFromString(g.Cell(7, 2), valid, true, true, userDecimalSeparator());
    ASSERT_TRUE(valid) << g.Cell(7, 2);
    // Same conversion as in the main window test: litres a minute are m³/s × 60000, within 1%.
    EXPECT_NEAR(shown, flow_m3s * 60000.0, 0.01 * flow_m3s * 60000.0);

    // A second press of the same button leaves results mode, and the sheet is hidden with it.
    QTest::mouseClick(form->BitBtnCalculate, Qt::LeftButton);
    EXPECT_FALSE(form->ResultsMode);
    EXPECT_FALSE(sheet->isVisible());
}

} // namespace
} // namespace tessaran::test
