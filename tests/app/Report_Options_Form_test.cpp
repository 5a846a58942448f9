// The report options dialog as the user meets it: the column lists with
// their limit, leaving without keeping edits, and report-options files with
// their logo, saved and loaded through scripted file dialogs.

#include "app/Report_Options_Form.h"
#include "model/Pump_Fixture.h"
#include "network/Network_Class.h"
#include "support/qt/Scripted_Dialogs.h"
#include "support/qt/Stored_Text_Typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaran::test {
namespace {

// This message is expected when the chosen file cannot be opened at all. It is kept apart from the
// messages for files that open but cannot be read.
const QString CannotLoad = "Cannot load selected file.\r\rSpecified file may not exist or \rthere may be a "
                           "problem with the file permissions.";

// Reads the whole file as bytes; a missing file gives an empty vector, since the stream fails
// before the first read.
std::vector<std::uint8_t> FileBytes(const QString &path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's contents with exactly these bytes, creating the file if needed.
void WriteBytes(const QString &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class ReportOptionsForm : public ::testing::Test {
protected:
    // Opens the dialog on the network and runs the steps while it is shown;
    // the steps end by closing it. Returns the GeneratePDF answer.
    bool Open(const std::function<void()> &steps)
    {
        // Starts at true, so a false answer shows that OpenForm wrote it.
        bool generate = true;
        // OpenForm does not return while the dialog is shown, so the steps are queued on a zero
        // timer to run from inside it. If the steps leave the dialog open, Cancel closes it so
        // that OpenForm can return.
        QTimer::singleShot(0, [&] {
            steps();
            if (form.isVisible())
                form.BitBtnCancelAndExit->click();
        });
        form.OpenForm(network, generate);
        return generate;
    }
    QString Path(const char *name) const { return QDir(folder.path()).filePath(name); }
    void Save(const QString &path)
    {
        // The scripted dialogs answer the next file prompt with this path, so the path is queued
        // before the button asks for it.
        dialogs.FileNames.push_back(path);
        form.BitBtnSaveReportOptions->click();
    }
    void Load(const QString &path)
    {
        dialogs.FileNames.push_back(path);
        form.BitBtnLoadReportOptions->click();
    }

    QTemporaryDir folder;
    TScriptedDialogs dialogs;
    TNetwork network;
    TFormPDFConfig form;
};

TEST_F(ReportOptionsForm, ComponentsCarryTheirNamesAndTheListsHoldTheTableHeadings)
{
    Open([&] {
        EXPECT_EQ(form.windowTitle(), "PDF Report Generator");
        // The dialog's widgets are found by object name, so these names must stay as they are.
        for (const char *name : {"EditCompanyName", "CheckBoxCoverSheet", "RadioButtonPageAuto", "ImageCompanyLogo",
                                 "BitBtnImageLoad", "CheckBoxBPVs", "StringGridPDFReport", "BitBtnCreatePDF"})
            EXPECT_NE(form.findChild<QWidget *>(name), nullptr) << name;
        // A liquid network: 18 pipe columns, 11 energy columns, 17 node columns.
        EXPECT_EQ(form.CheckListBoxPipes->count(), 18);
        EXPECT_EQ(form.CheckListBoxEnergy->count(), 11);
        EXPECT_EQ(form.CheckListBoxNodes->count(), 17);
        // Energy headings carry this suffix, which the next test checks is shown whole.
        EXPECT_TRUE(form.CheckListBoxEnergy->item(2)->text().endsWith(" (Energy Loss)"));
        EXPECT_EQ(form.EditCompanyName->maxLength(), 40);
        EXPECT_FALSE(form.StringGridPDFReport->isVisible());
    });
}

// Every heading in the three column lists shows whole, on a liquid and on a
// gas network: "Pipe Friction (Energy Loss)" read "Pipe Friction (Energy Los";
// and the text boxes beside them keep room for their names.
TEST_F(ReportOptionsForm, TheColumnListsAndTextBoxesShowTheirTextsWhole)
{
    for (const bool gas : {false, true}) {
        SCOPED_TRACE(gas ? "gas" : "liquid");
        // Zone 1's fluid switches between liquid and gas before each opening of the dialog.
        network.FluidZones[1].Fluid.FluidIsGas = gas;
        Open([&] {
            // Lets the shown dialog lay itself out before any widths are measured.
            QApplication::processEvents();
            for (QListWidget *list : {form.CheckListBoxPipes, form.CheckListBoxEnergy, form.CheckListBoxNodes}) {
                SCOPED_TRACE(list->objectName().toStdString());
                ASSERT_GT(list->count(), 0);
                // The widest heading's row fits the visible part of the list.
                EXPECT_LE(list->sizeHintForColumn(0), list->viewport()->width());
                EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
            }
            for (QLineEdit *box : {form.EditCompanyName, form.EditProjectName, form.EditEngineerRef,
                                   form.EditTitle, form.EditSubtitle}) {
                box->setText("Tessaran Solution");
                // Each box must hold the sample text with 8 pixels to spare inside its contents
                // rectangle.
                EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), box->contentsRect().width() - 8)
                    << box->objectName().toStdString();
            }
        });
    }
}

TEST_F(ReportOptionsForm, AThirteenthColumnIsUncheckedWithTheMaximumMessage)
{
    // The expectation is set before opening, because the message appears while the steps run;
    // AllShown then confirms it was shown.
    dialogs.Expect(TDialogKind::Information,
                   "A maximum of 12 items can be selected form this list for inclusion in the PDF report.\r\r"
                   "Please deselect an existing item in order to be able to select a new item.\r");
    Open([&] {
        QListWidget &list = *form.CheckListBoxNodes;
        for (int i = 0; i < 12; ++i)
            list.item(i)->setCheckState(Qt::Checked);
        EXPECT_EQ(TFormPDFConfig::countCheckedItems(list), 12);
        // Item 14 would be the thirteenth checked item, so the dialog unchecks it again and the
        // count stays at 12.
        list.item(14)->setCheckState(Qt::Checked);
        EXPECT_EQ(list.item(14)->checkState(), Qt::Unchecked);
        EXPECT_EQ(TFormPDFConfig::countCheckedItems(list), 12);
    });
    EXPECT_TRUE(dialogs.AllShown());
}

TEST_F(ReportOptionsForm, ExitAndCloseKeepsTheOptionsAndCreateStoresThem)
{
    const TReportOptions before = network.ReportOptions;
    const bool generate = Open([&] {
        form.CheckBoxFluidData->click();
        form.EditCompanyName->setText("Changed Ltd");
        form.CheckListBoxPipes->item(2)->setCheckState(Qt::Checked);
        form.BitBtnCancelAndExit->click();
    });
    // Cancel answers false and leaves the network's options equal to the copy taken before,
    // despite the edits.
    EXPECT_FALSE(generate);
    EXPECT_TRUE(network.ReportOptions == before);

    const bool create = Open([&] {
        form.CheckBoxFluidData->click();
        form.EditCompanyName->setText("Changed Ltd");
        form.RadioButtonPagePortrait->click();
        form.BitBtnCreatePDF->click();
    });
    // Create answers true and writes the edits into the network's options.
    EXPECT_TRUE(create);
    EXPECT_EQ(network.ReportOptions.companyName, "Changed Ltd");
    EXPECT_EQ(network.ReportOptions.includeFluidData, !before.includeFluidData);
    EXPECT_EQ(network.ReportOptions.pageOrientation, PageOrientationPortrait);
    // Liquid default pipe columns in list order, then the end marker.
    EXPECT_EQ(network.ReportOptions.pipeDataColumns[0], 0);
    EXPECT_EQ(network.ReportOptions.pipeDataColumns[10], -1);
}

TEST_F(ReportOptionsForm, FilesRoundTripWithTheDefaultAndTheBlankLogo)
{
    Open([&] {
        form.EditCompanyName->setText("Logo One");
        Save(Path("default.trzrep"));
        // The second file is saved with the cleared logo, for the size and tail comparison below.
        form.BitBtnImageClear->click();
        form.EditCompanyName->setText("Logo None");
        Save(Path("blank.trzrep"));
        // An existing file is only replaced after the question.
        dialogs.Expect(TDialogKind::Confirmation, "File already exists. Do wish to overwrite? \r", DialogNo);
        Save(Path("blank.trzrep"));
    });
    const auto withDefault = FileBytes(Path("default.trzrep"));
    const auto withBlank = FileBytes(Path("blank.trzrep"));
    const auto &defaultLogo = form.LogoDefault.SaveToBytes();
    const auto &blankLogo = form.LogoClear.SaveToBytes();
    ASSERT_FALSE(defaultLogo.empty());
    // The two files differ in size by exactly the difference between the two logos' encodings, so
    // the rest of each file has the same length.
    EXPECT_EQ(static_cast<std::int64_t>(withDefault.size()) - static_cast<std::int64_t>(withBlank.size()),
              static_cast<std::int64_t>(defaultLogo.size()) - static_cast<std::int64_t>(blankLogo.size()));
    // The logo is the file's tail, byte for byte.
    EXPECT_TRUE(std::equal(defaultLogo.begin(), defaultLogo.end(), withDefault.end() - defaultLogo.size()));
    // No ".saving" file is left beside the saved one.
    EXPECT_FALSE(QFile::exists(Path("default.trzrep.saving")));

    Open([&] {
        Load(Path("default.trzrep"));
        EXPECT_EQ(form.Logo.SaveToBytes(), defaultLogo);
        EXPECT_EQ(form.EditCompanyName->text(), "Logo One");
        Load(Path("blank.trzrep"));
        EXPECT_EQ(form.Logo.SaveToBytes(), blankLogo);
        EXPECT_EQ(form.EditCompanyName->text(), "Logo None");
    });
    // Loading a file writes its options into the network, even though the dialog then closes
    // through Cancel.
    EXPECT_EQ(network.ReportOptions.companyName, "Logo None");
}

// Saved over an existing private file through a link, with a temporary a
// killed save left: the file keeps its mode, the link stays a link, and no
// temporary remains.
TEST_F(ReportOptionsForm, SavingKeepsModeAndLinkAndLeavesNoTemporary)
{
    namespace fs = std::filesystem;
    // A first save creates the file. It is then made private with mode 0600 and reached through a
    // relative symbolic link.
    Open([&] { Save(Path("private.trzrep")); });
    ::chmod(Path("private.trzrep").toLocal8Bit().constData(), 0600);
    fs::create_symlink("private.trzrep", Path("link.trzrep").toStdString());
    // The child exits at once and is reaped, so its pid names a process that no longer runs. The
    // stale temporary below carries that pid, as if left by a killed save.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = Path("private.trzrep").toStdString() + ".tmp" + std::to_string(gone) + ".Ab3dE9";
    WriteBytes(QString::fromStdString(stale), {1, 2, 3});

    // The link leads to an existing file, so the save asks before overwriting, and the question is
    // answered Yes.
    dialogs.Expect(TDialogKind::Confirmation, "File already exists. Do wish to overwrite? \r", DialogYes);
    Open([&] {
        form.EditCompanyName->setText("Through The Link");
        Save(Path("link.trzrep"));
    });
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_TRUE(fs::is_symlink(Path("link.trzrep").toStdString()));
    // The target keeps owner read and write only, instead of taking the mode of a newly made file.
    EXPECT_EQ(fs::status(Path("private.trzrep").toStdString()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const std::vector<std::string> names = [&] {
        std::vector<std::string> found;
        for (const auto &entry : fs::directory_iterator(folder.path().toStdString()))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }();
    // Only the link and its target remain: the stale temporary and any temporary from this save
    // are gone.
    EXPECT_EQ(names, (std::vector<std::string>{"link.trzrep", "private.trzrep"}));
    // Loading the target shows that the save went through the link into it.
    Open([&] {
        Load(Path("private.trzrep"));
        EXPECT_EQ(form.EditCompanyName->text(), "Through The Link");
    });
}

// A file that opens but does not read is refused with what is wrong with
// it, not with a guess at its permissions.
TEST_F(ReportOptionsForm, ATruncatedOrOverlongFileIsRefusedAndChangesNothing)
{
    Open([&] { Save(Path("whole.trzrep")); });
    const auto whole = FileBytes(Path("whole.trzrep"));
    const TReportOptions before = network.ReportOptions;
    // Cut inside the options part and inside the logo; bytes after the logo;
    // a column number no table has.
    std::vector<std::uint8_t> overlong = whole;
    overlong.insert(overlong.end(), {'m', 'o', 'r', 'e'});
    std::vector<std::uint8_t> badColumn = whole;
    // This sums to byte offset 373, where the first 32-bit Pipe Data column number sits in the
    // saved file.
    const std::size_t firstPipeColumn = 25 + 1 + 5 * 41 + 21 + 1 + 2 * 60;
    // Bytes 01 00 01 00 read little-endian make 1 + 65536 = 65537, outside the column numbers 0 to
    // 63.
    badColumn[firstPipeColumn] = 1; // 65537, little-endian
    badColumn[firstPipeColumn + 1] = 0;
    badColumn[firstPipeColumn + 2] = 1;
    badColumn[firstPipeColumn + 3] = 0;
    const struct {
        std::vector<std::uint8_t> Bytes;
        QString Reason;
    } damaged[] = {
        {std::vector<std::uint8_t>(whole.begin(), whole.begin() + 100),
         "Its report options end early or hold a damaged text or choice, so they could not all be read."},
        {std::vector<std::uint8_t>(whole.begin(), whole.end() - 200),
         "It holds no company logo picture after its report options, or the picture is damaged."},
        {overlong, "It has 4 bytes after the end of its company logo picture, where the file should end."},
        {badColumn, "Its choice of columns for the Pipe Data table holds 65537, which is not a column of the report "
                    "(they are numbered from 0 to 63)."},
    };
    // Each damaged file gets its own message naming the path and the reason, while the network's
    // options stay as they were.
    for (const auto &[bytes, reason] : damaged) {
        WriteBytes(Path("damaged.trzrep"), bytes);
        dialogs.Expect(TDialogKind::Information,
                       "Cannot load the report options file\r" + Path("damaged.trzrep") + "\r\r" + reason +
                           "\r\rThe file may be damaged, or it may not be a report options file. The report options "
                           "have not been changed: please choose another report options file, or save the report "
                           "options again.");
        Open([&] {
            // Clearing the logo first lets the check below show that a refused load puts no logo
            // in.
            form.BitBtnImageClear->click();
            Load(Path("damaged.trzrep"));
            EXPECT_EQ(form.Logo.SaveToBytes(), form.LogoClear.SaveToBytes()) << bytes.size();
        });
        EXPECT_TRUE(network.ReportOptions == before) << bytes.size();
    }
    // A file that cannot be opened at all is told apart.
    dialogs.Expect(TDialogKind::Information, CannotLoad);
    // A missing file gets the general cannot-load message instead of a reason.
    Open([&] { Load(Path("missing.trzrep")); });
    EXPECT_TRUE(network.ReportOptions == before);
    EXPECT_TRUE(dialogs.AllShown());
}

// The company logo is held to the limit per picture: a larger one is
// refused on import, before it is decoded or saved; one at the limit saves
// and loads again; a file whose logo is beyond it loads its options and
// leaves the logo out, saying so.
TEST_F(ReportOptionsForm, TheCompanyLogoIsHeldToTheLimitPerPicture)
{
    // 2000 × 2000 gives 4,000,000 pixels, exactly the 4 million limit, so this logo must be
    // accepted.
    TBitmap largest(2000, 2000);
    largest.Fill(0x4080C0);
    const std::vector<std::uint8_t> atLimit = EncodeJpeg(largest, 90, false);
    // 2000 × 2001 gives 4,002,000 pixels, 2000 over the limit; the count in the expected messages
    // comes from this declared size.
    const std::vector<std::uint8_t> beyond = JpegDeclaring(2000, 2001);
    WriteBytes(Path("largest.jpg"), atLimit);
    WriteBytes(Path("beyond.jpg"), beyond);
    Open([&] {
        dialogs.FileNames.push_back(Path("beyond.jpg"));
        dialogs.Expect(TDialogKind::Information,
                       "Image File cannot be loaded: it holds 4002000 pixels; the limit is 4 million pixels.\r");
        form.BitBtnImageLoad->click();
        // After the refusal, the logo is still the default one the dialog opened with.
        EXPECT_EQ(form.Logo.SaveToBytes(), form.LogoDefault.SaveToBytes());
        dialogs.FileNames.push_back(Path("largest.jpg"));
        form.BitBtnImageLoad->click();
        EXPECT_EQ(form.Logo.SaveToBytes(), atLimit);
        form.EditCompanyName->setText("Largest Logo");
        Save(Path("largest.trzrep"));
    });
    EXPECT_TRUE(dialogs.AllShown());
    const auto saved = FileBytes(Path("largest.trzrep"));
    // The logo is the file's tail, so cutting atLimit's length off the end and appending the
    // oversized JPEG changes only the logo.
    std::vector<std::uint8_t> over(saved.begin(), saved.end() - static_cast<std::ptrdiff_t>(atLimit.size()));
    over.insert(over.end(), beyond.begin(), beyond.end());
    WriteBytes(Path("over.trzrep"), over);
    network.ReportOptions.companyName = "Before";
    Open([&] {
        form.BitBtnImageClear->click();
        Load(Path("largest.trzrep"));
        EXPECT_EQ(form.Logo.SaveToBytes(), atLimit);
        EXPECT_EQ(form.EditCompanyName->text(), "Largest Logo");
        // Resetting the logo and changing the name before loading over.trzrep shows what that load
        // brings in.
        form.BitBtnImageResetDefault->click();
        form.EditCompanyName->setText("Other");
        dialogs.Expect(TDialogKind::Information,
                       "The file has been opened without these pictures, which are beyond the size limits:\r\r"
                       "The company logo, of 4002000 pixels\r\rA picture may hold at most 4 million pixels, and "
                       "the pictures a file shows at once 80 million pixels together.\r");
        Load(Path("over.trzrep"));
        EXPECT_EQ(form.Logo.SaveToBytes(), form.LogoClear.SaveToBytes());
        // The options from over.trzrep still load; only its logo is dropped and the cleared logo
        // shown instead.
        EXPECT_EQ(form.EditCompanyName->text(), "Largest Logo");
    });
    EXPECT_TRUE(dialogs.AllShown());
}

TEST_F(ReportOptionsForm, AFileOfTheFirstLayoutLoads)
{
    // Builds a file in the first layout by hand. It holds fixed-width short texts, flags and the
    // orientation byte, then five column lists of 15 numbers (0, 1, 2 followed by -1), and finally
    // the cleared logo.
    TMemoryStream stream;
    stream.WriteShortString("6.38", 24);
    stream.WriteShortString("First Layout Co", 40);
    stream.WriteShortString("Old Project", 40);
    stream.WriteShortString("Old Ref", 40);
    stream.WriteBool(false);
    stream.WriteShortString("Old Title", 40);
    stream.WriteShortString("Old Subtitle", 40);
    for (int i = 0; i < 4; ++i)
        stream.WriteBool(true);
    stream.WriteByte(PageOrientationLandscape);
    for (int i = 0; i < 9; ++i)
        stream.WriteBool(i % 2 == 0);
    for (int list = 0; list < 5; ++list)
        for (int i = 0; i < 15; ++i)
            stream.WriteInt32(i < 3 ? i : -1);
    const auto &logo = form.LogoClear.SaveToBytes();
    stream.WriteBuffer(logo.data(), logo.size());
    WriteBytes(Path("first.trzrep"), stream.Bytes());

    Open([&] {
        Load(Path("first.trzrep"));
        EXPECT_EQ(form.EditCompanyName->text(), "First Layout Co");
        EXPECT_TRUE(form.RadioButtonPageLandscape->isChecked());
        EXPECT_EQ(form.Logo.SaveToBytes(), logo);
    });
    // Loading the first-layout file stores its title in the network as well.
    EXPECT_EQ(network.ReportOptions.title, "Old Title");
}

// The report-options file holds its texts in code page 1252: each text box
// names the first character the file cannot hold as it is typed, and what
// comes back from the file is what the warning said.
TEST_F(ReportOptionsForm, TextsNameACharacterTheFileCannotHoldAndComeBackAsTheWarningSaid)
{
    // Pointers to members let one table drive all five text boxes. The refused field is the
    // character the warning names, and loaded is what the box shows after the file is read back.
    const struct {
        QLineEdit *TFormPDFConfig::*box;
        QString typed, refused, loaded;
    } cases[] = {
        {&TFormPDFConfig::EditCompanyName, QStringLiteral("\u0391\u0395"), QStringLiteral("\u0391"), "??"},
        {&TFormPDFConfig::EditProjectName, QStringLiteral("\u6c34\u9053"), QStringLiteral("\u6c34"), "??"},
        {&TFormPDFConfig::EditEngineerRef, QStringLiteral("\u03a3-7"), QStringLiteral("\u03a3"), "?-7"},
        {&TFormPDFConfig::EditTitle, QStringLiteral("\u914d\u7ba1 \u00bd"), QStringLiteral("\u914d"),
         QStringLiteral("?? \u00bd")},
        {&TFormPDFConfig::EditSubtitle, QStringLiteral("\u2116 5"), QStringLiteral("\u2116"), "? 5"},
    };
    Open([&] {
        for (const auto &c : cases) {
            (form.*c.box)->clear();
            // Each box is cleared first, so the typing starts from an empty box.
            ExpectCharacterNamedWhenTyped(form.*c.box, c.typed, c.refused);
        }
        Save(Path("texts.trzrep"));
        for (const auto &c : cases)
            (form.*c.box)->setText("typed over");
        Load(Path("texts.trzrep"));
        for (const auto &c : cases)
            EXPECT_EQ((form.*c.box)->text(), QStringLiteral("Caf\u00e9 ") + c.loaded) << c.typed.toStdString();
    });
}

} // namespace
} // namespace tessaran::test
