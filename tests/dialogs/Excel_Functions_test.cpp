/*
 * Tests the export of a string grid to an xlsx spreadsheet: cell references and per-cell text
 * preparation, saving a grid and reading it back cell for cell, failure on paths that cannot be
 * written, and the export-then-open flow through scripted dialogs. The parameterised fixture sets
 * the user's decimal separator for each test and restores it afterwards, so every export test runs
 * under both point and comma. Reading a sheet back needs python3; without it those checks are
 * skipped or passed over.
 */
#include "dialogs/Excel_Functions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/qt/Locale_Numbers.h"

#include "Spreadsheet_Reader.h"
#include "network/User_Interface_Seam.h"
#include "support/qt/Scripted_Dialogs.h"
#include "units/Unit_Format.h"

namespace tessaran {
namespace {

// Runs every test under "." and then "," as the locale's separator.
class SpreadsheetExport : public ::testing::TestWithParam<char> {
protected:
    // The caller's separator is kept before the parameter replaces it, so the destructor can put
    // it back and later tests do not inherit a comma.
    SpreadsheetExport() : previous_(userDecimalSeparator()) { setUserDecimalSeparator(GetParam()); }
    ~SpreadsheetExport() override { setUserDecimalSeparator(previous_); }

    // A 9 x 40 grid as the edit grid's pipe table: titles, units, then
    // rows of id, name, texts and numbers in the locale's form.
    static TStringGrid PipeLikeGrid()
    {
        // Nine columns by forty rows, which is why the read-back sheet's dimension is A1:I40.
        TStringGrid grid(9, 40);
        grid.SetRow(0, {"Pipe Id", "Pipe Name", "Nom. Size", "Material", "Sch / Class", "Diameter", "Roughness",
                        "Length", "Pipe Notes"});
        grid.SetRow(1, {"", "", "", "", "", "mm", "mm", "m", ""});
        // Grid row r becomes sheet row r + 1. For r = 39: id "38", diameter 50.5 + 39 = 89.5 and
        // length -39 * 1.25 = -48.75, the F40 and H40 values checked below.
        for (int row = 2; row < 40; ++row)
            grid.SetRow(row, {std::to_string(row - 1), "P" + std::to_string(row - 1) + " Pump-side", "DN 50",
                              "Steel", "40", formatFixed(3, 50.5 + row), formatFixed(6, 0.045), formatFixed(3, -row * 1.25),
                              ""});
        return grid;
    }

    // Records each path the export asks to open in Opened, and lets a test make opening fail or
    // handle message boxes.
    test::TScriptedDialogs dialogs;
    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir folder;

private:
    char previous_;
};

TEST(SpreadsheetCells, ReferencesAndCellTexts)
{
    const struct {
        int Row, Col;
        const char *Reference;
    } references[] = {{1, 1, "A1"}, {40, 9, "I40"}, {7, 26, "Z7"}, {1, 27, "AA1"}, {12, 53, "BA12"}};
    for (const auto &c : references)
        EXPECT_EQ(ExcelCellReference(c.Row, c.Col), c.Reference);

    // This plain test has no fixture, so it saves and restores the separator itself.
    const char previous = userDecimalSeparator();
    const struct {
        char Separator;
        const char *Text, *Sent;
    } texts[] = {{'.', "1.5", "1.5"},   {',', "1,5", "1.5"},     {',', "-12,25", "-12.25"},
                 {'.', "P-1", "P-1"},   {',', "1.5", "1.5"},     {',', "Pipe 1,5", "Pipe 1,5"},
                 {'.', "", ""},         {',', "1,5,6", "1.5,6"}};
    for (const auto &c : texts) {
        setUserDecimalSeparator(c.Separator);
        EXPECT_EQ(PrepareExcelCellText(c.Text), c.Sent) << c.Text << " with " << c.Separator;
    }
    setUserDecimalSeparator(previous);
}

TEST_P(SpreadsheetExport, SavedGridReadsBackCellForCell)
{
    const TStringGrid grid = PipeLikeGrid();
    const QString fileName = folder.filePath(QStringLiteral("pipes.xlsx"));
    std::string why;
    // The reason string is filled only on failure, so it must stay empty after a successful save.
    ASSERT_TRUE(SaveStringGridToExcelFile(grid, "TRZ - Flow Control Valve Data", fileName, &why)) << why;
    EXPECT_TRUE(why.empty());
    // The skip comes after the save, so saving is still tested where python3 is absent.
    if (!test::SpreadsheetReaderAvailable())
        GTEST_SKIP() << "python3 is not installed";
    const std::optional<test::TReadSheet> sheet = test::ReadSpreadsheet(fileName);
    ASSERT_TRUE(sheet);
    // The 29-character title is the sheet's name.
    EXPECT_EQ(sheet->SheetName, "TRZ - Flow Control Valve Data");
    EXPECT_EQ(sheet->Dimension, "A1:I40");
    const auto at = [&](const char *reference) { return sheet->Cells.at(reference); };
    EXPECT_EQ(at("A1").Value, "Pipe Id");
    EXPECT_FALSE(at("A1").Number);
    EXPECT_EQ(at("I1").Value, "Pipe Notes");
    EXPECT_EQ(at("F2").Value, "mm");
    // Ids and values arrive as numbers whatever the separator; names as text.
    EXPECT_TRUE(at("A3").Number);
    // Values go through test::PointNumber, so one expectation holds under both separators.
    EXPECT_EQ(test::PointNumber(at("A3").Value), 1);
    EXPECT_TRUE(at("F40").Number);
    EXPECT_DOUBLE_EQ(test::PointNumber(at("F40").Value), 89.5);
    EXPECT_TRUE(at("H40").Number);
    EXPECT_DOUBLE_EQ(test::PointNumber(at("H40").Value), -48.75);
    EXPECT_TRUE(at("G3").Number);
    EXPECT_DOUBLE_EQ(test::PointNumber(at("G3").Value), 0.045);
    EXPECT_FALSE(at("B40").Number);
    EXPECT_EQ(at("B40").Value, "P38 Pump-side");
    EXPECT_FALSE(at("C3").Number);
    EXPECT_EQ(at("C3").Value, "DN 50");
    // "40" as a schedule is all digits: a number, as the grid's other digits.
    EXPECT_TRUE(at("E3").Number);
}

TEST_P(SpreadsheetExport, AFileThatCannotBeWrittenGivesFalseWithTheReason)
{
    // The parent folder does not exist, so no file can be created.
    const QString fileName = folder.filePath(QStringLiteral("no such folder/pipes.xlsx"));
    std::string why;
    EXPECT_FALSE(SaveStringGridToExcelFile(PipeLikeGrid(), "TRZ - Pipe Data", fileName, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(QFileInfo::exists(fileName));
    // The target is the folder itself; the reason argument is left out here.
    EXPECT_FALSE(SaveStringGridToExcelFile(PipeLikeGrid(), "TRZ - Pipe Data", folder.path()));
}

TEST_P(SpreadsheetExport, ExportWritesAPrivateFileAndOpensItWithTheDesktop)
{
    ASSERT_TRUE(ExportStringGridToExcel(PipeLikeGrid(), "TRZ - Pipe Data", 14));
    ASSERT_EQ(dialogs.Opened.size(), 1u);
    const QFileInfo opened(dialogs.Opened[0]);
    EXPECT_EQ(opened.fileName(), "TRZ - Pipe Data.xlsx");
    EXPECT_TRUE(opened.exists());
    // A folder of its own, not the shared temporary folder itself.
    EXPECT_NE(QDir(opened.absolutePath()), QDir::temp());
    if (test::SpreadsheetReaderAvailable()) {
        const std::optional<test::TReadSheet> sheet = test::ReadSpreadsheet(opened.absoluteFilePath());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->Dimension, "A1:I40");
    }
    // Each export writes into its own folder, which the test deletes to leave nothing behind.
    QDir(opened.absolutePath()).removeRecursively();

    // No program to open it with: the user learns why and where the sheet is.
    dialogs.OpenSucceeds = false;
    // The box names the sheet's own folder, known once the sheet is written.
    dialogs.OnMessageBox = [this](const TMessageBoxRequest &request) {
        // The open attempt is recorded before the box is shown, so the box can name that path.
        ASSERT_EQ(dialogs.Opened.size(), 2u);
        EXPECT_TRUE(request.Text.startsWith("The spreadsheet could not be opened: ")) << request.Text.toStdString();
        EXPECT_TRUE(request.Text.endsWith("The file is here:\r\r" + dialogs.Opened.back()));
        dialogs.Expect(TDialogKind::Information, request.Text);
    };
    EXPECT_FALSE(ExportStringGridToExcel(PipeLikeGrid(), "TRZ - Pipe Data", 14));
    dialogs.OnMessageBox = nullptr;
    // After a failed open the file is kept, so the folder named in the box still holds it.
    ASSERT_EQ(dialogs.Opened.size(), 2u);
    EXPECT_TRUE(QFile::exists(dialogs.Opened[1]));
    QDir(QFileInfo(dialogs.Opened[1]).absolutePath()).removeRecursively();

    // The temporary folder is a plain file: nothing can be written there.
    dialogs.OpenSucceeds = true;
    const QString plainFile = folder.filePath(QStringLiteral("plain file"));
    {
        QFile file(plainFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // isNull tells an unset TMPDIR from an empty one, so the original state can be restored
    // exactly.
    const QByteArray tmp = qgetenv("TMPDIR");
    // On Unix, Qt's temporary path follows TMPDIR; pointing it at a plain file makes creating the
    // export folder fail.
    qputenv("TMPDIR", QFile::encodeName(plainFile));
    dialogs.Expect(TDialogKind::Information,
                   "Could not create sheet and copy data to Excel.\r\rThere may be an issue with Excel on this machine?");
    EXPECT_FALSE(ExportStringGridToExcel(PipeLikeGrid(), "TRZ - Pipe Data", 14));
    // Nothing was written, so no open was attempted.
    EXPECT_EQ(dialogs.Opened.size(), 2u);
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
}

// The generator names each instantiation Point or Comma in place of an index.
INSTANTIATE_TEST_SUITE_P(Separators, SpreadsheetExport, ::testing::Values('.', ','),
                         [](const ::testing::TestParamInfo<char> &info) {
                             return info.param == '.' ? std::string("Point") : std::string("Comma");
                         });

} // namespace
} // namespace tessaran
