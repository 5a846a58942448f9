/*
 * Tests TFittingManagerForm against fitting tables that the fixture writes into a temporary
 * program folder. The standard table holds a plain-pipe row, an elbow and a gate valve for every
 * nominal size; the user table holds one fitting. Open queues the test's steps on a zero-delay
 * timer and then calls OpenFittingManager, so the steps run while the manager is open, and it
 * closes the form afterwards if the steps left it showing. The tests cover the size lists, editing
 * the working fitting set (which reaches the pipe only on Save), sorting, paging, table rewrites
 * and refusals, the symbol chooser, K entry, results mode, user-folder copies, and fittings made
 * by a calculator.
 */
#include "dialogs/Fitting_Manager_Form.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <QFileInfo>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/qt/Locale_Numbers.h"

#include "dialogs/Fitting_ChooseSymbol_Form.h"
#include "dialogs/Fitting_Sudden_Forms.h"
#include "dialogs/String_Grid_Procedures.h"
#include "support/Not_Regular_Files.h"
#include "support/qt/Scripted_Dialogs.h"
#include "support/qt/Typed_Entry.h"
#include "support/qt/Stored_Text_Typing.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {
namespace {

const QString RecordFull =
    "The pipe fitting record is full.\rReturn to the design screen and \rsplit the pipe to add more fittings.";
const QString SaveQuestion = "Add new fitting data to Fitting database.\rProceed with this operation?";

void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

// QComboBox::activated is emitted only on user interaction, not by setCurrentIndex. Emitting it by
// hand runs the form's handlers as a user's choice would.
void Choose(QComboBox *list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// For example, Fitting(50, 7, "GV", 0.2) gives a fitting of size 50 with symbol 7, size text "50
// mm", description "GV fitting" and K 0.2.
TFitting Fitting(int size, int symbol, const char *type, double k)
{
    TFitting fitting;
    fitting.SetFittingData(size, symbol, type, std::to_string(size) + " mm", "-", std::string(type) + " fitting", k);
    return fitting;
}

class FittingManagerForm : public ::testing::Test {
protected:
    FittingManagerForm()
    {
        // The tables live in FittingTables under the program folder. The trailing slash on
        // ProgramFolder matters because Path joins names straight onto it.
        QDir(dir.path()).mkdir("FittingTables");
        form.ProgramFolder = dir.path().toStdString() + "/";
        // Each size: its plain pipe entry, an elbow and a valve.
        std::ostringstream standard;
        // This first line is the table's header line, and the removal test checks that it stays
        // first after a rewrite.
        standard << "1.02~|~~|~\r\n";
        for (int i = 1; i <= TFittingManagerForm::NominalSizeCount; ++i) {
            const int size = TFittingManagerForm::IndexToNominalMetricSize(i);
            // Each row has seven fields separated by "~|~": size, symbol, type, size text, "-",
            // description and K. Symbol 0 is the plain-pipe entry, which cannot be removed.
            standard << size << "~|~0~|~Pipe~|~" << size << " mm~|~-~|~Pipe size " << size << " mm~|~0.00\r\n";
            standard << size << "~|~1~|~Elb~|~" << size << " mm~|~-~|~Elbow " << size << " mm~|~0.50\r\n";
            standard << size << "~|~7~|~GV~|~" << size << " mm~|~-~|~Gate valve " << size << " mm~|~0.20\r\n";
        }
        Write("Trn_Fittings.trfi", standard.str());
        // The user table's one fitting has size 0 and symbol 40, so it belongs to no nominal size.
        Write("Trn_Fittings.trfiu", "1.02~|~~|~\r\n0~|~40~|~Mine~|~N/A~|~N/A~|~My strainer~|~2.00\r\n");
    }
    std::string Path(const char *file) const { return dir.path().toStdString() + "/FittingTables/" + file; }
    void Write(const char *file, const std::string &text)
    {
        // The file is opened in binary mode so the "\r\n" line ends are written as they are, and
        // Read compares the files byte for byte.
        std::ofstream out(Path(file), std::ios::binary);
        out << text;
    }
    std::string Read(const char *file) const
    {
        std::ifstream in(Path(file), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Open(int size, const std::function<void(TFittingManagerForm &)> &user, bool resultsMode = false)
    {
        // The lambda captures by reference, which holds only because OpenFittingManager, below,
        // does not return until the form is closed.
        QTimer::singleShot(0, [&] {
            // Pending events are handled first, so the steps act on the form as it is shown and
            // laid out.
            QCoreApplication::processEvents();
            user(form);
            // Steps that end by clicking Save or Cancel have already closed the form, so reject is
            // called only when it is still visible.
            if (form.isVisible())
                form.reject();
        });
        // The pipe id 7 is passed here; the first test checks it in the label "( Pipe Id: 7 )".
        form.OpenFittingManager(pipe, 7, "P7 50 mm", size, resultsMode, EntryFitting);
    }
    // The database row of the first fitting with this description.
    int RowOf(TFittingManagerForm &f, const QString &description)
    {
        // Row 0 is the title row, so the search starts at row 1. Column 6 holds the description.
        for (int row = 1; row < f.FittingDataStringGrid->RowCount(); ++row)
            if (f.FittingDataStringGrid->Cells(6, row) == description)
                return row;
        // A result of 0 means no such row, and the tests use it to show that a fitting is gone.
        return 0;
    }
    void AddFromDatabase(TFittingManagerForm &f, const QString &description)
    {
        const int row = RowOf(f, description);
        // A failing ASSERT here ends only this helper, not the test step that called it.
        ASSERT_GE(row, 1) << description.toStdString();
        f.FittingDataStringGrid->SetRow(row);
        Click(f.AddSelectedItemBitBtn);
    }

    // Members are built in order, so the folder exists before the form is built and outlives it.
    QTemporaryDir dir;
    test::TScriptedDialogs dialogs;
    TFittingManagerForm form;
    TFittingSet pipe{TFittingManagerForm::PipeFittingSetSize};
};

TEST_F(FittingManagerForm, OpensOnThePipesSizeAndKeepsTheSizeListsInStep)
{
    Open(50, [&](TFittingManagerForm &f) {
        EXPECT_EQ(f.windowTitle(), "Pipe fitting friction coefficients");
        EXPECT_EQ(f.PipeIdLabel->text(), "( Pipe Id: 7 )");
        EXPECT_EQ(f.MetricDiameterComboBox2->currentText(), "50 mm");
        // Each nominal size has one entry in this list, 45 in all. The new-fitting list below
        // starts with "N/A" for fittings that have no size.
        EXPECT_EQ(f.MetricDiameterComboBox2->count(), 45);
        EXPECT_EQ(f.MetricDiameterComboBox->itemText(0), "N/A");
        const int top = f.FittingDataStringGrid->TopRow();
        EXPECT_EQ(f.FittingDataStringGrid->Cells(6, top), "Pipe size 50 mm");
        // The row above the top row is the previous size's gate valve, which shows that the rows
        // run plain pipe, elbow, valve, size after size.
        EXPECT_EQ(f.FittingDataStringGrid->Cells(6, top - 1), "Gate valve 40 mm");
        // Choosing in the imperial list moves the metric list to the same index and scrolls the
        // database to that size; index 5 is the 10 mm rows.
        Choose(f.ImperialDiameterComboBox2, 5);
        EXPECT_EQ(f.MetricDiameterComboBox2->currentIndex(), 5);
        EXPECT_EQ(f.FittingDataStringGrid->Cells(6, f.FittingDataStringGrid->TopRow()), "Pipe size 10 mm");
    });
    // 51 is not a nominal size: the list shows "-" and the database stays at its first row.
    Open(51, [&](TFittingManagerForm &f) {
        EXPECT_EQ(f.MetricDiameterComboBox2->currentText(), "-");
        EXPECT_EQ(f.FittingDataStringGrid->TopRow(), 1);
    });
    // The index runs from 1 to 44 for real sizes. A size that is not nominal maps to 0, and so
    // does an index past the last.
    EXPECT_EQ(TFittingManagerForm::NominalMetricSizeToIndex(2100), 44);
    EXPECT_EQ(TFittingManagerForm::NominalMetricSizeToIndex(51), 0);
    EXPECT_EQ(TFittingManagerForm::IndexToNominalMetricSize(45), 0);
}

TEST_F(FittingManagerForm, ThePipesFittingsAreCountedPlacedAndSavedOnlyBySave)
{
    // The second argument is the quantity: 0.2×1 + 0.2×2 + 0.5×1 = 1.10, the starting total
    // checked below.
    pipe.AddFitting(Fitting(50, 7, "GV", 0.2), 1, ExitFitting);
    pipe.AddFitting(Fitting(50, 7, "GV", 0.2), 2, ExitFitting);
    pipe.AddFitting(Fitting(50, 1, "Elb", 0.5), 1, EntryFitting);
    Open(50, [&](TFittingManagerForm &f) {
        TStringGridWidget *grid = f.PipeFittingDataStringGrid;
        EXPECT_EQ(grid->Cells(9, 1), "Start of Pipe");
        EXPECT_EQ(grid->Cells(9, 2), "End of Pipe");
        EXPECT_EQ(f.TotalKLabel->text(), test::Localised("Total K = 1.10"));
        f.PipeGridRowClicked(1);
        EXPECT_TRUE(f.QuantityComboBox->isVisible());
        EXPECT_TRUE(f.PositionComboBox->isVisible());
        // The elbow in row 1 at index 2 means quantity 3, so the total becomes 1.5 + 0.2 + 0.4 =
        // 2.10.
        Choose(f.QuantityComboBox, 2);
        EXPECT_EQ(f.TotalKLabel->text(), test::Localised("Total K = 2.10"));
        EXPECT_EQ(grid->Cells(8, 1), "3");
        // Row 5 has no fitting, so the quantity and position lists are hidden.
        f.PipeGridRowClicked(5);
        EXPECT_FALSE(f.QuantityComboBox->isVisible());
        AddFromDatabase(f, "Elbow 50 mm");
        AddFromDatabase(f, "Elbow 50 mm");
        EXPECT_EQ(f.WorkingFittingSet.FittingCount, 5);
        // With five fittings in the working set, a third elbow is refused with the record-full
        // box, and the count stays at 5.
        dialogs.Expect(TDialogKind::Information, RecordFull);
        AddFromDatabase(f, "Elbow 50 mm");
        EXPECT_EQ(f.WorkingFittingSet.FittingCount, 5);
        Click(f.CancelBitBtn);
    });
    // Cancel drops every change, so the pipe keeps its three fittings and the second valve its
    // quantity of 1.
    EXPECT_EQ(pipe.FittingCount, 3);
    EXPECT_EQ(pipe.GetQuantity(3), 1);

    Open(50, [&](TFittingManagerForm &f) {
        f.PipeGridRowClicked(2);
        // Index 0 of the position list puts the fitting at the start of the pipe.
        Choose(f.PositionComboBox, 0);
        EXPECT_EQ(f.PipeFittingDataStringGrid->Cells(9, 2), "Start of Pipe");
        f.PipeGridRowClicked(1);
        Choose(f.QuantityComboBox, 3);
        Click(f.SaveBitBtn);
    });
    // After Save, the elbow has quantity 4 (index 3) and both valves are at the start, so the
    // total is 4×0.5 + 0.2 + 2×0.2 = 2.60.
    EXPECT_EQ(pipe.FittingCount, 3);
    EXPECT_EQ(pipe.countEntryFittings(), 2);
    EXPECT_DOUBLE_EQ(pipe.CalculateTotal_KValue(), 4 * 0.5 + 0.2 + 2 * 0.2);

    Open(50, [&](TFittingManagerForm &f) {
        f.PipeGridRowClicked(1);
        // Removing the selected row hides the lists, because no row is selected any more. The two
        // valves left give 0.60.
        Click(f.RemoveFromPipeBitBtn);
        EXPECT_EQ(f.WorkingFittingSet.FittingCount, 2);
        EXPECT_FALSE(f.QuantityComboBox->isVisible());
        EXPECT_EQ(f.TotalKLabel->text(), test::Localised("Total K = 0.60"));
        Click(f.ClearBitBtn);
        EXPECT_EQ(f.TotalKLabel->text(), test::Localised("Total K = 0.00"));
        Click(f.SaveBitBtn);
    });
    EXPECT_EQ(pipe.FittingCount, 0);
}

TEST_F(FittingManagerForm, AColumnTitleSortsUpThenDown)
{
    Open(6, [&](TFittingManagerForm &f) {
        QHeaderView *titles = f.FittingDataStringGrid->horizontalHeader();
        const QPoint description(titles->sectionPosition(6) + 5, 5);
        // The header is pressed and released on the description column. The first click sorts by
        // text rising and the second sorts by text falling.
        QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, description);
        QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, description);
        EXPECT_EQ(f.FittingDataStringGrid->Cells(6, 1), "Elbow 10 mm");
        QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, description);
        QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, description);
        EXPECT_EQ(f.FittingDataStringGrid->Cells(6, 1), "Pipe size 950 mm");
    });
}

TEST_F(FittingManagerForm, RemovingAStandardFittingRewritesOnlyTheStandardFile)
{
    const std::string user = Read("Trn_Fittings.trfiu");
    // Both boxes are expected in order: first the refusal for the plain-pipe row, then the
    // question for the gate valve, answered Yes.
    dialogs.Expect(TDialogKind::Information, "The plain pipe size entries (symbol 0) cannot be removed.");
    dialogs.Expect(TDialogKind::Confirmation,
                   "This is a standard fitting it will be permanently removed.\rThis action cannot be "
                   "reversed.\r\rContinue with removal?",
                   DialogYes);
    Open(6, [&](TFittingManagerForm &f) {
        f.FittingDataStringGrid->SetRow(RowOf(f, "Pipe size 6 mm"));
        Click(f.RemoveFittingBitBtn);
        const int row = RowOf(f, "Gate valve 6 mm");
        f.FittingDataStringGrid->SetRow(row);
        Click(f.RemoveFittingBitBtn);
        EXPECT_EQ(RowOf(f, "Gate valve 6 mm"), 0);
        // After a removal the selection stays on the same row number, which now holds the next
        // fitting.
        EXPECT_EQ(f.FittingDataStringGrid->Row(), row);
    });
    // Removing a standard fitting must leave the user table as it was, byte for byte.
    EXPECT_EQ(Read("Trn_Fittings.trfiu"), user);
    const std::string standard = Read("Trn_Fittings.trfi");
    EXPECT_EQ(standard.find("Gate valve 6 mm"), std::string::npos);
    EXPECT_NE(standard.find("Gate valve 7 mm"), std::string::npos);
    // The user's fitting is not copied into the standard table when it is rewritten.
    EXPECT_EQ(standard.find("My strainer"), std::string::npos);
    EXPECT_EQ(standard.rfind("1.02~|~~|~\r\n", 0), 0u);
}

TEST_F(FittingManagerForm, ADatabaseRowFillsThePanelAndTheEndOfPipeBecomesCurrent)
{
    Open(50, [&](TFittingManagerForm &f) {
        const int row = RowOf(f, "Gate valve 65 mm");
        f.FittingDataStringGrid->SetRow(row);
        // Setting the row alone does not fill the panel, so the click handler is called as well.
        f.FittingDataStringGridClick();
        EXPECT_FALSE(f.NewFittingPanel->isVisible());
        EXPECT_EQ(f.FittingTypeEdit->text(), "GV");
        EXPECT_EQ(f.SizeIndexEdit->text(), "65");
        EXPECT_EQ(f.MetricDiameterComboBox->currentText(), "65 mm");
        // The imperial list follows the metric one: for 65 mm, both lists are at index 15.
        EXPECT_EQ(f.ImperialDiameterComboBox->currentIndex(), 15);
        EXPECT_EQ(f.DescriptionEdit->text(), "Gate valve 65 mm");
        EXPECT_EQ(f.KValueEdit->text(), test::Localised("0.2000"));
        EXPECT_EQ(f.ImageIndexEdit->text(), "7");

        const int tall = f.FittingDataStringGrid->height();
        Click(f.CreateNewFittingBitBtn);
        QCoreApplication::processEvents();
        // The panel opens under the list, which keeps a usable height (the
        // layout test checks that the window stays on a laptop's screen).
        EXPECT_TRUE(f.NewFittingPanel->isVisible());
        // The grid keeps at least twelve database rows of height while the panel is open.
        EXPECT_GE(f.FittingDataStringGrid->height(), 12 * TFittingManagerForm::DatabaseRowHeight);
        // The description is 100 characters long; the fitting added to the pipe keeps only the
        // first 80, as checked below.
        f.DescriptionEdit->setText(QString(100, 'D'));
        Choose(f.MetricDiameterComboBox, 14);
        EXPECT_EQ(f.ImperialDiameterComboBox->currentIndex(), 14);
        EXPECT_EQ(f.SizeIndexEdit->text(), "50");
        // BitBtn1 adds the panel's fitting to the working set. The checks after it show that the
        // panel closes and the grid gets its height back.
        Click(f.BitBtn1);
        QCoreApplication::processEvents();
        EXPECT_FALSE(f.NewFittingPanel->isVisible());
        EXPECT_GE(f.FittingDataStringGrid->height(), tall);
        ASSERT_EQ(f.WorkingFittingSet.FittingCount, 1);
        EXPECT_EQ(f.WorkingFittingSet.GetFitting(1).Description, std::string(80, 'D'));
        EXPECT_EQ(f.WorkingFittingSet.GetFitting(1).MetricSize, 50);

        // Later additions from the database go to the end as well, and the
        // end-of-pipe rows are the highlighted ones.
        AddFromDatabase(f, "Elbow 50 mm");
        // The fitting added from the database goes in as an end-of-pipe fitting.
        EXPECT_EQ(f.WorkingFittingSet.GetFittingPosition(2), ExitFitting);
        // The expected colour marks an end-of-pipe row. After the move to the start of the pipe,
        // the second colour is expected instead.
        EXPECT_EQ(f.PipeFittingDataStringGrid->item(0, 3)->background().color(), QColor(255, 255, 224));
        f.PipeGridRowClicked(2);
        Choose(f.PositionComboBox, 0);
        EXPECT_EQ(f.PipeFittingDataStringGrid->Cells(9, 1), "Start of Pipe");
        EXPECT_EQ(f.PipeFittingDataStringGrid->item(0, 3)->background().color(), QColor(249, 249, 249));
    });
}

TEST_F(FittingManagerForm, PagesMoveByTheGridsHeight)
{
    Open(6, [&](TFittingManagerForm &f) {
        TStringGridWidget *grid = f.FittingDataStringGrid;
        // A page is the number of rows that fit in the grid's height, less two. For a grid fifteen
        // rows high, Next moves both the top row and the selection down by 13.
        const int page = grid->height() / TFittingManagerForm::DatabaseRowHeight - 2;
        const int top = grid->TopRow();
        Click(f.NextPageBitBtn);
        EXPECT_EQ(grid->TopRow(), top + page);
        EXPECT_EQ(grid->Row(), top + page);
        // Two Previous presses from one page down go past the first row, so both the top row and
        // the selection stop at row 1.
        Click(f.PreviousPageBitBtn);
        Click(f.PreviousPageBitBtn);
        EXPECT_EQ(grid->TopRow(), 1);
        EXPECT_EQ(grid->Row(), 1);
    });
}

TEST_F(FittingManagerForm, AFileThatCannotBeWrittenLeavesTheDatabaseAsItWas)
{
    Open(6, [&](TFittingManagerForm &f) {
        const int count = f.FittingDataSet.FittingCount;
        // Deleting the tables folder while the form is open makes every later write fail.
        ASSERT_TRUE(QDir(dir.path() + "/FittingTables").removeRecursively());
        const QString path = QString::fromStdString(Path("Trn_Fittings.trfiu"));
        dialogs.Expect(TDialogKind::Confirmation, SaveQuestion, DialogYes);
        dialogs.Expect(TDialogKind::Error, "Cannot write file " + path + "\r\rThe change has not been made.");
        f.ImageIndexEdit->setText("33");
        f.KValueEdit->setText("1.0");
        // The new entry has symbol 33 and K 1.0, so it passes the form's checks and only the write
        // fails. The error box names the path, and the database keeps its count.
        Click(f.SaveNewEntryBitBtn);
        EXPECT_EQ(f.FittingDataSet.FittingCount, count);

        const QString standard = QString::fromStdString(Path("Trn_Fittings.trfi"));
        dialogs.Expect(TDialogKind::Confirmation,
                       "This is a standard fitting it will be permanently removed.\rThis action cannot be "
                       "reversed.\r\rContinue with removal?",
                       DialogYes);
        dialogs.Expect(TDialogKind::Error, "Cannot write file " + standard + "\r\rThe change has not been made.");
        f.FittingDataStringGrid->SetRow(RowOf(f, "Elbow 6 mm"));
        // The failed rewrite of the standard table leaves the elbow in the database as well.
        Click(f.RemoveFittingBitBtn);
        EXPECT_EQ(f.FittingDataSet.FittingCount, count);
        EXPECT_GE(RowOf(f, "Elbow 6 mm"), 1);
    });
}

// More user fittings than the database holds: the manager shows what fits,
// but neither a removal nor a new fitting rewrites the user file from that
// part, which would lose the rest.
TEST_F(FittingManagerForm, AUserFileThatDidNotLoadWholeIsNeverRewritten)
{
    std::ostringstream many;
    many << "1.02~|~~|~\r\n";
    // DatabaseSize user fittings on top of the standard rows are more than the database can hold,
    // so loading stops early with the error expected below.
    for (int i = 1; i <= TFittingManagerForm::DatabaseSize; ++i)
        many << "6~|~40~|~Mine~|~6 mm~|~-~|~Strainer " << i << "~|~2.00\r\n";
    Write("Trn_Fittings.trfiu", many.str());
    const std::string user = Read("Trn_Fittings.trfiu");
    const QString refused = "The file Trn_Fittings.trfiu did not load completely when the fitting database was "
                            "opened, so it is not rewritten.\r\rThe change has not been made.";
    dialogs.Expect(TDialogKind::Error, "Code -02u: File too large - Read past max number of fittings.");
    Open(6, [&](TFittingManagerForm &f) {
        const int count = f.FittingDataSet.FittingCount;
        // The database is full, so the count equals DatabaseSize.
        EXPECT_EQ(count, TFittingManagerForm::DatabaseSize);
        dialogs.Expect(TDialogKind::Confirmation,
                       "The selected fitting will be permanently removed.\rThis action cannot be "
                       "reversed.\r\rContinue with removal?",
                       DialogYes);
        dialogs.Expect(TDialogKind::Error, refused);
        f.FittingDataStringGrid->SetRow(RowOf(f, "Strainer 1"));
        // The user fitting's removal is asked about and then refused, so the database count and
        // its row stay as they were.
        Click(f.RemoveFittingBitBtn);
        EXPECT_EQ(f.FittingDataSet.FittingCount, count);
        EXPECT_GE(RowOf(f, "Strainer 1"), 1);
        EXPECT_TRUE(dialogs.AllShown());
    });
    EXPECT_EQ(Read("Trn_Fittings.trfiu"), user);

    // The standard file, which loaded whole, can still be changed.
    dialogs.Expect(TDialogKind::Confirmation,
                   "This is a standard fitting it will be permanently removed.\rThis action cannot be "
                   "reversed.\r\rContinue with removal?",
                   DialogYes);
    Open(6, [&](TFittingManagerForm &f) {
        f.FittingDataStringGrid->SetRow(RowOf(f, "Gate valve 6 mm"));
        Click(f.RemoveFittingBitBtn);
    });
    EXPECT_EQ(Read("Trn_Fittings.trfi").find("Gate valve 6 mm"), std::string::npos);
    EXPECT_EQ(Read("Trn_Fittings.trfiu"), user);
}

// A user fittings file that is a pipe, a device or a folder is refused with
// the reason; the standard fittings are still there to choose from.
TEST_F(FittingManagerForm, AUserFileThatIsNoFileIsRefusedWithTheReason)
{
    // Each kind is put in place of the user table in turn, and a fresh form opens over it.
    for (const test::TNotRegularFile &kind : test::NotRegularFiles()) {
        SCOPED_TRACE(kind.Name);
        const std::string user = Path("Trn_Fittings.trfiu");
        // remove_all clears whatever the previous kind left, including a folder, before the next
        // kind is made.
        std::filesystem::remove_all(user);
        kind.Make(user);
        TFittingManagerForm fresh;
        fresh.ProgramFolder = form.ProgramFolder;
        dialogs.Expect(TDialogKind::Error, QString::fromStdString("Cannot read " + user + ": it is not a regular file."));
        QTimer::singleShot(0, [&] {
            QCoreApplication::processEvents();
            EXPECT_TRUE(fresh.isVisible());
            // The refusal does not stop the form opening, and the standard rows are still listed.
            EXPECT_GE(RowOf(fresh, "Gate valve 6 mm"), 1);
            if (fresh.isVisible())
                fresh.reject();
        });
        fresh.OpenFittingManager(pipe, 7, "P7 50 mm", 6, false, EntryFitting);
        EXPECT_TRUE(dialogs.AllShown());
        // Opening the form does not replace the path with a regular file.
        EXPECT_FALSE(std::filesystem::is_regular_file(user));
    }
}

TEST_F(FittingManagerForm, ChooserGivesTheSymbolOfTheCellOrKeepsTheOld)
{
    // These values fit seven cells per row: 4×7 + 3 = 31 and 6×7 + 6 = 48. A symbol of 5 likewise
    // sits in row 0, column 5, as checked below.
    EXPECT_EQ(TChooseSymbolForm::SymbolIndexFromGridCell(4, 3), 31);
    EXPECT_EQ(TChooseSymbolForm::SymbolIndexFromGridCell(6, 6), 48);
    Open(6, [&](TFittingManagerForm &f) {
        f.ImageIndexEdit->setText("5");
        // The timer is queued before the click so its steps run while the chooser is open.
        // Clicking OK closes the chooser and hands back the cell's symbol.
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(f.ChooseSymbolForm->SymbolDrawGrid->currentRow(), 0);
            EXPECT_EQ(f.ChooseSymbolForm->SymbolDrawGrid->currentColumn(), 5);
            f.ChooseSymbolForm->SymbolDrawGrid->setCurrentCell(4, 3);
            Click(f.ChooseSymbolForm->OKBitBtn);
        });
        Click(f.ChangeImageButton);
        EXPECT_EQ(f.ImageIndexEdit->text(), "31");
        // Cancel closes the chooser with no change, so the symbol stays 31 although another cell
        // was selected.
        QTimer::singleShot(0, [&] {
            f.ChooseSymbolForm->SymbolDrawGrid->setCurrentCell(1, 1);
            Click(f.ChooseSymbolForm->CancelBitBtn);
        });
        Click(f.ChangeImageButton);
        EXPECT_EQ(f.ImageIndexEdit->text(), "31");
    });
}

TEST_F(FittingManagerForm, NewFittingsThatWouldBreakTheDatabaseAreRefused)
{
    const std::string user = Read("Trn_Fittings.trfiu");
    dialogs.Expect(TDialogKind::Information, "The 'K' value is not valid");
    // A negative K (pasted: the box takes no minus key) would add pressure.
    dialogs.Expect(TDialogKind::Information, "The 'K' value is not valid");
    dialogs.Expect(TDialogKind::Information, "The 'K' value is not valid");
    // The five boxes are expected in the order the steps below trigger them: "x", "-50", adding
    // with "-50" still in the box, symbol 0, and the separator in the description.
    dialogs.Expect(TDialogKind::Information,
                   "Choose a symbol for the new fitting: symbol 0 is kept for the plain pipe size entries.");
    dialogs.Expect(TDialogKind::Information, "The fitting type and description cannot hold \"~|~\".");
    const int fittingsBefore = pipe.FittingCount;
    Open(6, [&](TFittingManagerForm &f) {
        Click(f.CreateNewFittingBitBtn);
        f.KValueEdit->setText("x");
        // A negative K, like "x", is refused on save, and adding it to the pipe is refused as
        // well.
        Click(f.SaveNewEntryBitBtn);
        f.KValueEdit->setText("-50");
        Click(f.SaveNewEntryBitBtn);
        Click(f.AddToPipeBitBtn);
        // Nothing was added, so Save leaves the pipe with the fittings it had.
        Click(f.SaveBitBtn);
    });
    EXPECT_EQ(pipe.FittingCount, fittingsBefore) << "no fitting with a negative K reaches the pipe";
    Open(6, [&](TFittingManagerForm &f) {
        Click(f.CreateNewFittingBitBtn);
        f.KValueEdit->setText("1.5");
        f.ImageIndexEdit->setText("0");
        Click(f.SaveNewEntryBitBtn);
        f.ImageIndexEdit->setText("3");
        // A text holding "~|~" is refused, because it would split a row in the tables.
        f.DescriptionEdit->setText("A~|~B");
        Click(f.SaveNewEntryBitBtn);
    });
    // None of the refused entries reached the user table.
    EXPECT_EQ(Read("Trn_Fittings.trfiu"), user);
}

// The K typed for a new fitting is read as meant, exponent notation
// included, or refused whole: "-5", whose minus the box refuses, does not
// reach the pipe as 5, nor an empty box as 0.
TEST_F(FittingManagerForm, TypedKIsReadAsMeantOrRefusedWhole)
{
    // Who refuses the entry: nobody, the box itself when Add takes the
    // focus (that click then does nothing more), or the form's own check.
    enum class TRefusal { None, ByTheBox, ByTheForm };
    const struct {
        QString held; // the K the box holds before the entry
        QString typed;
        double k; // what Add stores; -1: refused
        TRefusal refusal;
    } cases[] = {
        {"2", "25", 25, TRefusal::None},
        {"2", "0.015", 0.015, TRefusal::None},
        // Typed, refused keys never reach the box: it shows, and Add
        // stores, what the filter left.
        {"2", "-5", 5, TRefusal::None},
        {"2", "5-", 5, TRefusal::None},
        {"2", "1#5", 15, TRefusal::None},
        {"2", "abc", 2, TRefusal::None},
        // Exponents pass the key filter; the whole text is no plain number.
        {"2", "1e3", -1, TRefusal::ByTheBox},
        {"2", "1.5E-2", -1, TRefusal::ByTheBox},
        // Pasted texts are judged whole.
        {"2", "^ 25 ", 25, TRefusal::None},
        {"2", "^-5", -1, TRefusal::ByTheBox},
        {"2", "^5-", -1, TRefusal::ByTheBox},
        {"2", "^abc", -1, TRefusal::ByTheBox},
        {"2", "^1#5", -1, TRefusal::ByTheBox},
        {"2", "^2#000", -1, TRefusal::ByTheBox},
        // An emptied box that held a K is refused by the box; a box that
        // never held one is left to the form.
        {"2", "", -1, TRefusal::ByTheBox},
        {"", "", -1, TRefusal::ByTheForm},
    };
    // Worked example: typing "1#5" drops the refused "#" key, so the box shows 15 and Add stores
    // 15.
    for (const auto &c : cases) {
        SCOPED_TRACE(("held '" + c.held + "', entry '" + c.typed + "'").toStdString());
        // The shared pipe is cleared so that each case is judged on the one fitting Add may put on
        // it.
        pipe.Clear();
        if (c.refusal == TRefusal::ByTheBox)
            dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: K value");
        else if (c.refusal == TRefusal::ByTheForm)
            dialogs.Expect(TDialogKind::Information, "The 'K' value is not valid");
        QString shownAfterAdd;
        Open(6, [&](TFittingManagerForm &f) {
            Click(f.CreateNewFittingBitBtn);
            f.KValueEdit->setText(test::Localised(c.held));
            f.KValueEdit->setFocus();
            // Selecting all makes what is typed or pasted replace the held K.
            f.KValueEdit->selectAll();
            if (c.typed.isEmpty()) {
                // With nothing held there is nothing to delete, so the box is left empty for the
                // form's own check.
                if (!c.held.isEmpty())
                    QTest::keyClick(f.KValueEdit, Qt::Key_Backspace);
            } else {
                test::TypeOrPaste(f.KValueEdit, test::Localised(c.typed));
            }
            // Clicking Add takes the focus, which commits the box's entry before the add runs.
            Click(f.AddToPipeBitBtn);
            shownAfterAdd = f.KValueEdit->text();
            // Save hands the working set to the pipe, which is the only way an added fitting can
            // reach it.
            Click(f.SaveBitBtn);
        });
        EXPECT_TRUE(dialogs.AllShown());
        if (c.k < 0) {
            EXPECT_EQ(pipe.FittingCount, 0);
            EXPECT_DOUBLE_EQ(pipe.CalculateTotal_KValue(), 0);
            // A refusal puts back what the box held.
            EXPECT_EQ(shownAfterAdd, test::Localised(c.held));
        } else {
            ASSERT_EQ(pipe.FittingCount, 1);
            EXPECT_NEAR(pipe.CalculateTotal_KValue(), c.k, 1e-12);
            // What is stored is what the box showed.
            EXPECT_NEAR(test::PointNumber(QString(shownAfterAdd).replace(',', '.')), c.k, 1e-12);
        }
    }
}

TEST_F(FittingManagerForm, ResultsModeOnlyShows)
{
    pipe.AddFitting(Fitting(50, 1, "Elb", 0.5), 1, EntryFitting);
    // The last argument opens the form in results mode.
    Open(
        50,
        [&](TFittingManagerForm &f) {
            // In results mode every control that could change the pipe or the tables is disabled.
            for (QWidget *control : std::initializer_list<QWidget *>{
                     f.SaveBitBtn, f.CancelBitBtn, f.ClearBitBtn, f.FittingDataStringGrid, f.AddSelectedItemBitBtn,
                     f.RemoveFittingBitBtn, f.SuddenContractionBitBtn, f.CreateNewFittingBitBtn})
                EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        },
        true);
    // Closing a form in results mode leaves the pipe as it was.
    EXPECT_EQ(pipe.FittingCount, 1);
}

TEST_F(FittingManagerForm, WithAUserFolderTheShippedTablesAreOnlyReadAndTheUsersCopiesWin)
{
    const std::string standard = Read("Trn_Fittings.trfi");
    const std::string user = Read("Trn_Fittings.trfiu");
    QTemporaryDir own;
    // Once a user folder is set, changes to the tables are written there, and the program folder's
    // tables are only read.
    form.UserFolder = own.path().toStdString() + "/";
    const QString ownTables = own.path() + "/FittingTables/";
    dialogs.Expect(TDialogKind::Confirmation,
                   "This is a standard fitting it will be permanently removed.\rThis action cannot be "
                   "reversed.\r\rContinue with removal?",
                   DialogYes);
    Open(50, [&](TFittingManagerForm &f) {
        ASSERT_GE(RowOf(f, "Gate valve 50 mm"), 1);
        f.FittingDataStringGrid->SetRow(RowOf(f, "Gate valve 50 mm"));
        Click(f.RemoveFittingBitBtn);
        // The calculator opens modally from the click below, so its steps are queued first. Its
        // 2/1 entries fill the new-fitting panel.
        QTimer::singleShot(0, [&] {
            TSuddenContractionCalculationForm *calculator = f.SuddenContractionCalculationForm;
            calculator->LargeDiameterEdit->setText("2");
            calculator->SmallDiameterEdit->setText("1");
            Click(calculator->CreateNewFittingBitBtn);
        });
        Click(f.SuddenContractionBitBtn);
        // This box is expected only now, after the calculator has closed, so that it is matched to
        // the save.
        dialogs.Expect(TDialogKind::Confirmation, SaveQuestion, DialogYes);
        Click(f.SaveNewEntryBitBtn);
    });
    // Both shipped tables must be unchanged. The next checks show that both copies were written to
    // the user's folder.
    EXPECT_EQ(Read("Trn_Fittings.trfi"), standard);
    EXPECT_EQ(Read("Trn_Fittings.trfiu"), user);
    EXPECT_TRUE(QFileInfo::exists(ownTables + "Trn_Fittings.trfi"));
    EXPECT_TRUE(QFileInfo::exists(ownTables + "Trn_Fittings.trfiu"));

    // A new start reads the user's copies: the user's own fittings kept, the removed one gone.
    TFittingManagerForm fresh;
    fresh.ProgramFolder = form.ProgramFolder;
    fresh.UserFolder = form.UserFolder;
    TFittingSet other(TFittingManagerForm::PipeFittingSetSize);
    QTimer::singleShot(0, [&] {
        EXPECT_GE(RowOf(fresh, "Sudden contraction"), 1);
        EXPECT_GE(RowOf(fresh, "My strainer"), 1);
        EXPECT_EQ(RowOf(fresh, "Gate valve 50 mm"), 0);
        EXPECT_GE(RowOf(fresh, "Elbow 50 mm"), 1);
        fresh.reject();
    });
    fresh.OpenFittingManager(other, 1, "P1", 50, false, EntryFitting);
}

TEST_F(FittingManagerForm, ACalculatedFittingIsStoredAndPutOnThePipe)
{
    Open(50, [&](TFittingManagerForm &f) {
        QTimer::singleShot(0, [&] {
            TSuddenContractionCalculationForm *calculator = f.SuddenContractionCalculationForm;
            // This is the K the panel held before the calculator filled it.
            EXPECT_EQ(f.KValueEdit->text(), "1.50");
            calculator->LargeDiameterEdit->setText("2");
            calculator->SmallDiameterEdit->setText("1");
            Click(calculator->CreateNewFittingBitBtn);
        });
        Click(f.SuddenContractionBitBtn);
        // The 2/1 contraction gives K 6.00. It arrives with its own type, description and symbol,
        // and with no size.
        EXPECT_EQ(f.KValueEdit->text(), test::Localised("6.00"));
        EXPECT_EQ(f.FittingTypeEdit->text(), "SuCon");
        EXPECT_EQ(f.DescriptionEdit->text(), "Sudden contraction");
        EXPECT_EQ(f.ImageIndexEdit->text(), "32");
        EXPECT_EQ(f.MetricDiameterComboBox->currentText(), "N/A");
        EXPECT_EQ(f.SizeIndexEdit->text(), "0");

        dialogs.Expect(TDialogKind::Confirmation, SaveQuestion, DialogYes);
        Click(f.SaveNewEntryBitBtn);
        EXPECT_FALSE(f.NewFittingPanel->isVisible());
        // The new fitting is the selected row, in view.
        const int saved = f.FittingDataStringGrid->Row();
        EXPECT_EQ(f.FittingDataStringGrid->Cells(6, saved), "Sudden contraction");
        EXPECT_EQ(saved, RowOf(f, "Sudden contraction"));
        // The saved row must lie in the grid's visible area. Grid rows count from 1 while model
        // rows count from 0, hence saved - 1.
        EXPECT_TRUE(f.FittingDataStringGrid->viewport()->rect().intersects(
            f.FittingDataStringGrid->visualRect(f.FittingDataStringGrid->model()->index(saved - 1, 6))));
        Click(f.CreateNewFittingBitBtn);
        // Adding with the empty panel after CreateNewFitting still puts the new fitting on the
        // pipe, at the end of the pipe.
        Click(f.BitBtn1);
        EXPECT_EQ(f.CurrentPosition(), ExitFitting);
        ASSERT_EQ(f.WorkingFittingSet.FittingCount, 1);
        EXPECT_TRUE(f.QuantityComboBox->isVisible());
        // Index 1 means quantity 2, so the pipe's total is 2 × 6.00 = 12.00.
        Choose(f.QuantityComboBox, 1);
        Click(f.SaveBitBtn);
    });
    ASSERT_EQ(pipe.FittingCount, 1);
    EXPECT_EQ(pipe.GetFittingPosition(1), ExitFitting);
    EXPECT_EQ(QString::fromStdString(formatFixed(2, pipe.CalculateTotal_KValue())), test::Localised("12.00"));

    TFittingManagerForm fresh;
    fresh.ProgramFolder = form.ProgramFolder;
    TFittingSet other(TFittingManagerForm::PipeFittingSetSize);
    QTimer::singleShot(0, [&] {
        const int row = RowOf(fresh, "Sudden contraction");
        ASSERT_GE(row, 1);
        // Reopening shows where the fitting was saved: the user table, with K 6.0000 in column 7
        // and symbol 32 in column 2.
        const int id = fresh.DatabaseRowFittingId(row);
        EXPECT_EQ(fresh.FittingDataSet.GetFittingFileType(id), FittingFileUser);
        EXPECT_EQ(fresh.FittingDataStringGrid->Cells(7, row), test::Localised("6.0000"));
        EXPECT_EQ(fresh.FittingDataStringGrid->Cells(2, row), "32");
        fresh.reject();
    });
    fresh.OpenFittingManager(other, 1, "P1", 50, false, EntryFitting);
}

// The user's fittings file holds types and descriptions in code page 1252:
// the first character it cannot hold is named as it is typed.
TEST_F(FittingManagerForm, ANewFittingNamesACharacterTheFileCannotHold)
{
    Open(50, [&](TFittingManagerForm &f) {
        Click(f.CreateNewFittingBitBtn);
        QCoreApplication::processEvents();
        // The third argument is the character the message must name: the typed character itself,
        // or the first one of the three typed into the description.
        test::ExpectCharacterNamedWhenTyped(f.FittingTypeEdit, QStringLiteral("\u03a6"), QStringLiteral("\u03a6"));
        test::ExpectCharacterNamedWhenTyped(f.DescriptionEdit, QStringLiteral("\u30d0\u30eb\u30d6"),
                                            QStringLiteral("\u30d0"));
    });
}

} // namespace
} // namespace tessaran
