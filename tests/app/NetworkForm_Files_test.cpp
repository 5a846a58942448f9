// The file commands: new, open, save, save as, the recent-file menu, and
// automatic saving with recovery and purging.
#include "Backup_Record_Check.h"
#include "Drawing_Fixture.h"

#include "app/Examples_Form.h"
#include "app/File_Identity.h"
#include "app/Qt_Dialog_Service.h"
#include "app/Machine_Identifier.h"
#include "app/Termination_Signals.h"
#include "app/Recent_File_Strings.h"
#include "app/Results_Log_Form.h"
#include "platform/Stream.h"
#include "support/Not_Regular_Files.h"
#include "support/Scripted_User_Interface.h"
#include "support/Test_Paths.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QThread>
#include <QAbstractButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaran::test {
namespace {

std::vector<std::uint8_t> networkBytes(TNetwork &network)
{
    TMemoryStream stream;
    network.Save(stream);
    return stream.Bytes();
}

// What a round writes for a tab: its network as it is now.
QByteArray tabBytes(TNetworkForm &form, int tab)
{
    TNetwork &network = tab == form.CurrentTabIndex
                            ? *form.CurrentNetwork
                            : *form.Networks[static_cast<std::size_t>(
                                  form.NetworkTabs[static_cast<std::size_t>(tab)].NetworkIndex)];
    const std::vector<std::uint8_t> bytes = networkBytes(network);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString Overwrite = "File already exists. Do wish to overwrite? \r";
const QString NewTabQuestion = "Open New Grid on a New Tab?\r\r";
const QString IsometricQuestion = "Set grid display for Isometric Drawing?\r";
const QString RefusedFormat = "The file does not have the correct format and cannot be loaded.\r";

class FileCommands : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        ASSERT_TRUE(files.isValid());
    }
    QString filePath(const QString &name) const { return files.path() + "/" + name; }
    void addTwoTanks()
    {
        const int a = AddNodeAt(Net(), ox + 200, oy + 200, Tank);
        const int b = AddNodeAt(Net(), ox + 600, oy + 400, Tank);
        AddPipeBetween(Net(), a, b);
        // A render places the labels, as on the screen.
        form->RefreshScreen(true);
    }
    // B.trz saved with one node, then two tanks added and not saved, and a
    // round: B's backup holds the three nodes. Returns the backup's path.
    QString roundOverUnsavedTanks(const QString &b)
    {
        AddNodeAt(Net(), ox + 800, oy + 800);
        dialogs.FileNames.push_back(b);
        form->SaveAs1->trigger();
        addTwoTanks();
        form->NetworkStates.SystemUpdatedSinceLoad = true;
        form->TimerAutoSaveTimer();
        return autoSavePath("B");
    }
    // Killed, and started again: the offer of B.trz's backup declined, and
    // B.trz opened, given a tank and saved, so that it holds work saved
    // after the backup's.
    void saveLaterWorkInTheFileOfAWaitingBackup(const QString &backup, const QString &b)
    {
        QThread::msleep(50);
        restart({}, QStringList{offerLine(backup, b)}, false);
        dialogs.FileNames.push_back(b);
        form->Open1->trigger();
        AddNodeAt(Net(), ox + 900, oy + 300, Tank);
        form->NetworkStates.SystemUpdatedSinceLoad = true;
        ExpectQuestion(Overwrite, true);
        form->Save1->trigger();
    }
    QString visibleRecentText(int item) const
    {
        QAction *action = form->RecentFile[static_cast<std::size_t>(item - 1)];
        return action->isVisible() ? action->text() : QString();
    }
    static QString machine()
    {
        const std::string identifier = GetMacAddressString();
        return QString::fromStdString(identifier.empty() ? std::string(NoMachineIdentifier) : identifier);
    }
    QString autoSavePath(const QString &baseName) const
    {
        return folder.path() + "/AutoSaveFiles/" + baseName + "_" + machine() + ".trz";
    }
    QString recordPath() const { return folder.path() + "/AutoSaveFiles/Backups_" + machine() + ".txt"; }
    // When the work a backup holds was made: as the record's line says, or
    // when the file was written for a line that does not say.
    QDateTime workMade(const QString &backup) const
    {
        for (const TRecordLine &line : RecordLinesIn(folder.path() + "/AutoSaveFiles"))
            if (line.Name == QFileInfo(backup).fileName() && !line.Written.isEmpty())
                return QDateTime::fromString(line.Written, Qt::ISODateWithMs);
        return QFileInfo(backup).lastModified();
    }
    static QString writtenAt(const QDateTime &time) { return QLocale().toString(time, QLocale::ShortFormat); }
    static QString writtenAt(const QString &path) { return writtenAt(QFileInfo(path).lastModified()); }
    // A waiting backup as the start-up offer lists it.
    QString offerLine(const QString &backup, const QString &origin) const
    {
        return "    " + QFileInfo(backup).fileName() + "\r        of " +
               (origin.isEmpty() ? QStringLiteral("a system never saved") : origin) + ", written " +
               writtenAt(workMade(backup)) + "\r";
    }
    // The offer of these waiting backups (as offerLine gives each): a few
    // named in the question, the rest behind its details button.
    static QString offerText(const QString &autoSaveFolder, const QStringList &backups)
    {
        const bool all = backups.size() <= 3;
        const QString lines = all ? backups.join("")
                                  : backups.mid(0, 2).join("") + "    and " + QString::number(backups.size() - 2) +
                                        " more: 'Show Details' lists them all.\r";
        return "Backups of systems with unsaved changes, from a session that did not end normally, are kept in"
               "\r\r" +
               autoSaveFolder + "\r\r" + lines +
               "\rNothing removes them until you recover them or purge the Auto Saved Files.\r\r"
               "Do you wish to recover a system from the AutoSave Files now?";
    }
    // The question Save asks of a tab recovered from this backup.
    QString recoveredOverwrite(const QString &file, const QString &backup) const
    {
        return recoveredOverwrite(file, workMade(backup));
    }
    static QString recoveredOverwrite(const QString &file, const QDateTime &written)
    {
        const QDateTime saved = QFileInfo(file).lastModified();
        return "File already exists. Do wish to overwrite? \r\r" + file +
               "\r\rThis system was recovered from a backup written " + writtenAt(written) +
               "; the file was last saved " + writtenAt(file) + "." +
               (saved > written ? "\r\rThe file holds work saved after the backup was written." : "") + "\r";
    }

    int nodesIn(const QString &path)
    {
        TNetwork reloaded;
        TScriptedUserInterface quiet;
        reloaded.UserInterface = &quiet;
        TMemoryStream stream;
        stream.LoadFromFile(path.toStdString());
        return reloaded.Load(stream) ? reloaded.GetNodeCount() : -1;
    }
    // The window made again as at the next start of the program, the old one
    // gone without closing (a killed program). With offered lines, the offer
    // of the waiting backups is expected and answered; without, no offer may
    // come. Warnings come first among the start-up messages.
    void restart(const std::vector<std::string> &commandLine, std::optional<QStringList> offered, bool recover = false,
                 const QStringList &warnings = {})
    {
        form.reset();
        // A new start: someone is at the screen again after a logout.
        SetNobodyToAnswer(false);
        for (const QString &warning : warnings)
            dialogs.Expect(TDialogKind::Warning, warning);
        ExpectStartUpMessages(folder.path());
        if (offered)
            ExpectQuestion(offerText(folder.path() + "/AutoSaveFiles", *offered), recover);
        form = std::make_unique<TNetworkForm>();
        form->CountryCode = "44";
        form->CommandLineArguments = commandLine;
        Start();
        form->ItemDialogs = &itemDialogs;
        EXPECT_TRUE(dialogs.AllShown());
    }

    QTemporaryDir files; // where the user keeps networks
};

TEST_F(FileCommands, SaveAsThenSaveAsksEveryTimeAndRewritesTheSameBytes)
{
    addTwoTanks();
    const QString path = filePath("plant.trz");
    dialogs.FileNames.push_back(path);
    form->SaveAs1->trigger();
    ASSERT_EQ(dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.FileDialogs[0].Filter, "Tessaran Network (*.trz)");
    EXPECT_EQ(dialogs.FileDialogs[0].DefaultSuffix, "trz");
    const QByteArray first = fileBytes(path);
    ASSERT_FALSE(first.isEmpty());
    ExpectQuestion(Overwrite, false);
    form->Save1->trigger();
    ExpectQuestion(Overwrite, true);
    form->Save1->trigger();
    EXPECT_EQ(fileBytes(path), first);
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_EQ(form->windowTitle(), " Tessaran v7.40 - plant.trz");
    EXPECT_FALSE(form->NetworkStates.SystemUpdatedSinceLoad);
}

TEST_F(FileCommands, SaveAsNamesTheTabAndTheListAndNoSaveRunsDuringASelection)
{
    addTwoTanks();
    const QString path = filePath("plant.trz");
    const QString refusal = "Files cannot be saved while there is an active selection.\r\r"
                            "Please complete your copy opertaion or clear the active selection.";
    form->NetworkStates.SelectionStatus = 1;
    dialogs.Expect(TDialogKind::Information, refusal);
    form->SaveAs1->trigger();
    dialogs.Expect(TDialogKind::Information, refusal);
    form->Save1->trigger();
    EXPECT_TRUE(dialogs.FileDialogs.empty());

    form->NetworkStates.SelectionStatus = 0;
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    dialogs.FileNames.push_back(path);
    form->Save1->trigger(); // no name yet: Save As
    EXPECT_EQ(form->CurrentFilename, path.toStdString());
    EXPECT_EQ(form->TabControl1->tabText(0), "plant.trz");
    EXPECT_EQ(form->windowTitle(), " Tessaran v7.40 - plant.trz");
    EXPECT_FALSE(form->NetworkStates.SystemUpdatedSinceLoad);
    EXPECT_EQ(visibleRecentText(1), "1 " + path);
    EXPECT_EQ(visibleRecentText(2), "");
    EXPECT_EQ(form->DrawingObject, DrawingStandardCursor);

    form->NetworkStates.SelectionStatus = 2;
    dialogs.Expect(TDialogKind::Information, refusal);
    const QByteArray saved = fileBytes(path);
    AddNodeAt(Net(), ox + 800, oy + 800);
    form->Save1->trigger();
    EXPECT_EQ(fileBytes(path), saved);
}

TEST_F(FileCommands, CancellingOpenLeavesDesignModeZoomedToFit)
{
    addTwoTanks();
    form->SetResultsMode();
    form->RememberSavedImage(form->CurrentNetwork); // as if calculated from a file: nothing to ask about
    form->ScaleComboBox1->setCurrentIndex(0);
    form->ScaleComboBox1Click();
    form->MetaFileOffsetX = 0;
    form->MetaFileOffsetY = 0;
    dialogs.FileNames.push_back(std::nullopt);
    form->Open1->trigger();
    ASSERT_EQ(dialogs.FileDialogs.size(), 1u);
    // The user's systems folder, made for the dialog.
    EXPECT_EQ(dialogs.FileDialogs[0].Folder, folder.path() + "/TessaranSystems/");
    EXPECT_TRUE(QDir(folder.path() + "/TessaranSystems").exists());
    EXPECT_EQ(dialogs.FileDialogs[0].Filter, "Tessaran Network (*.trz)");
    EXPECT_FALSE(form->ResultsMode);
    EXPECT_EQ(Net().GetNodeCount(), 2);
    const int index = form->ScaleComboBox1->currentIndex();
    const int x = form->MetaFileOffsetX, y = form->MetaFileOffsetY;
    EXPECT_NE(index, 0);
    form->ZoomtoFitonScreen1Click();
    EXPECT_EQ(form->ScaleComboBox1->currentIndex(), index);
    EXPECT_EQ(form->MetaFileOffsetX, x);
    EXPECT_EQ(form->MetaFileOffsetY, y);
}

TEST_F(FileCommands, AFileTheNetworkRefusesTakesNoNameSoSaveCannotOverwriteIt)
{
    // A network opened from a file first.
    addTwoTanks();
    form->RememberSavedImage(form->CurrentNetwork);
    const QString good = filePath("good.trz");
    Net().SaveToFile(good.toStdString());
    dialogs.FileNames.push_back(good);
    form->Open1->trigger();
    ASSERT_EQ(form->CurrentFilename, good.toStdString());

    const QString broken = filePath("broken.trz");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a network");
    }
    dialogs.FileNames.push_back(broken);
    dialogs.Expect(TDialogKind::Information, RefusedFormat);
    form->Open1->trigger();
    EXPECT_EQ(Net().GetNodeCount(), 0);
    EXPECT_EQ(form->CurrentFilename, "");
    EXPECT_EQ(form->TabControl1->tabText(0), "No Name");
    EXPECT_EQ(form->windowTitle(), " Tessaran v7.40");
    EXPECT_EQ(visibleRecentText(1), "1 " + good);
    EXPECT_EQ(visibleRecentText(2), "");

    // Save now asks for a name; cancelled, neither file is touched.
    dialogs.FileNames.push_back(std::nullopt);
    form->Save1->trigger();
    EXPECT_EQ(fileBytes(broken), QByteArray("not a network"));

    // The same through the named-file load of the command line.
    const QByteArray goodBytes = fileBytes(good);
    form->LoadFileName(good.toStdString());
    ASSERT_EQ(Net().GetNodeCount(), 2);
    dialogs.Expect(TDialogKind::Information, RefusedFormat);
    form->LoadFileName(broken.toStdString());
    EXPECT_EQ(form->CurrentFilename, "");
    // A file that is not there at all.
    dialogs.Expect(TDialogKind::Information,
                   "An error occured while attempting to auto load the file which was clicked on. \r\r"
                   "Please check the file is valid or try to load it using File->Open.");
    form->LoadFileName(filePath("missing.trz").toStdString());
    EXPECT_EQ(form->CurrentFilename, "");
    EXPECT_EQ(fileBytes(good), goodBytes);
}

TEST_F(FileCommands, ARecentFileThatIsGoneKeepsTheNetworkAndItsName)
{
    addTwoTanks();
    const QString kept = filePath("kept.trz");
    const QString gone = filePath("gone.trz");
    dialogs.FileNames.push_back(gone);
    form->SaveAs1->trigger();
    dialogs.FileNames.push_back(kept);
    form->SaveAs1->trigger();
    ASSERT_TRUE(QFile::exists(kept));
    ASSERT_TRUE(QFile::remove(gone));
    EXPECT_EQ(visibleRecentText(2), "2 " + gone);

    dialogs.Expect(TDialogKind::Information,
                   "Cannot open " + gone + "\r\rFile may no longer exist or is not accessible?");
    form->RecentFile[1]->trigger();
    EXPECT_EQ(form->CurrentFilename, kept.toStdString());
    EXPECT_EQ(form->windowTitle(), " Tessaran v7.40 - kept.trz");
    EXPECT_EQ(Net().GetNodeCount(), 2);
    EXPECT_EQ(visibleRecentText(2), "2 " + gone);
}

TEST_F(FileCommands, ADrawnNetworkSavedThenReopenedFromTheRecentListIsTheSame)
{
    DrawTwoTanksAndAPipe();
    ASSERT_EQ(Pipes(), 1);
    const QString path = filePath("drawn.trz");
    dialogs.FileNames.push_back(path);
    form->SaveAs1->trigger();
    const QByteArray saved = fileBytes(path);
    ASSERT_FALSE(saved.isEmpty());
    const std::vector<std::uint8_t> drawn = networkBytes(Net());

    // New on the same tab, in plan view, takes the units of the buttons;
    // the network is saved, so nothing is asked about it.
    form->RadioButtonImperialUnits->setChecked(true);
    ExpectQuestion(NewTabQuestion, false);
    ExpectQuestion(IsometricQuestion, false);
    form->FileNew1->trigger();
    EXPECT_EQ(Nodes(), 0);
    EXPECT_EQ(form->CurrentFilename, "");
    EXPECT_EQ(form->TabControl1->tabText(0), "No Name");
    EXPECT_EQ(form->windowTitle(), " Tessaran v7.40");
    EXPECT_EQ(Net().ConfigOptions.UnitOfLength, unt_ft);

    // The list file was written; a window started now reads it back.
    TRecentFileStrings stored("RecentFiles/RecentFiles.txt", 4, 50, GetMacAddressString());
    stored.LoadFile();
    EXPECT_EQ(stored.GetFileString(1), path.toStdString());

    form->RecentFile[0]->trigger();
    EXPECT_EQ(form->CurrentFilename, path.toStdString());
    EXPECT_EQ(form->TabControl1->tabText(0), "drawn.trz");
    EXPECT_EQ(networkBytes(Net()), drawn);
    EXPECT_TRUE(form->RadioButtonMetricUnits->isChecked());
    ExpectQuestion(Overwrite, true);
    form->Save1->trigger();
    EXPECT_EQ(fileBytes(path), saved);
}

QString openOnTab(int tab, const QString &path)
{
    return "This file is open on tab " + QString::number(tab) + ":\r\r" + path +
           "\r\rA file is open on one tab only, so that no tab saves over another tab's work.";
}

// A file open on one tab is not opened on another, where each tab's Save
// would write over the other's edits: opening it again, by the Open dialog
// or from the recent files, says so and goes to its tab with its edits.
TEST_F(FileCommands, OpeningAFileAlreadyOpenGoesToItsTab)
{
    addTwoTanks();
    const QString path = filePath("plant.trz");
    dialogs.FileNames.push_back(path);
    form->SaveAs1->trigger();
    AddNodeAt(Net(), ox + 800, oy + 800, Tank); // edits not saved
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    form->NewTab1Click();
    for (const bool fromRecentFiles : {false, true}) {
        SCOPED_TRACE(fromRecentFiles ? "recent files" : "open dialog");
        form->SwitchToTab(2);
        ASSERT_EQ(Nodes(), 0);
        if (fromRecentFiles) {
            dialogs.Expect(TDialogKind::Information, openOnTab(1, path));
            form->RecentFile[0]->trigger();
        } else {
            // Through another path to the same file.
            dialogs.FileNames.push_back(files.path() + "/./plant.trz");
            dialogs.Expect(TDialogKind::Information, openOnTab(1, files.path() + "/./plant.trz"));
            form->Open1->trigger();
        }
        EXPECT_EQ(form->CurrentTabIndex, 1);
        EXPECT_EQ(form->TabControl1->currentIndex(), 0);
        EXPECT_EQ(Nodes(), 3);
        EXPECT_TRUE(form->NetworkStates.SystemUpdatedSinceLoad);
        EXPECT_EQ(form->NetworkTabs[2].CurrentFilename, "");
        EXPECT_EQ(form->TabControl1->tabText(1), "No Name");
    }
    EXPECT_EQ(form->TabCount(), 2);
    EXPECT_TRUE(dialogs.AllShown());
}

// Nor is one tab's work saved over a file another tab holds: each tab's
// Save would then replace the other's, and each would count as saved. Save
// As there is refused as Open is, writes nothing, and the tab's work stays
// unsaved on its own tab; either tab's Save then writes only its own file.
TEST_F(FileCommands, SaveAsOntoAFileAnotherTabHoldsWritesNothing)
{
    addTwoTanks();
    const QString a = filePath("A.trz"), b = filePath("B.trz");
    dialogs.FileNames.push_back(a);
    form->SaveAs1->trigger();
    const QByteArray savedA = fileBytes(a);
    form->NewTab1Click();
    AddNodeAt(Net(), ox + 300, oy + 300, Tank);
    dialogs.FileNames.push_back(b);
    form->SaveAs1->trigger();
    AddNodeAt(Net(), ox + 700, oy + 300, Tank);
    const QDateTime aSaved = QFileInfo(a).lastModified();

    for (const QString &sameFile : {a, files.path() + "/./A.trz"}) {
        dialogs.FileNames.push_back(sameFile);
        dialogs.Expect(TDialogKind::Information, openOnTab(1, sameFile));
        form->SaveAs1->trigger();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(fileBytes(a), savedA);
        EXPECT_EQ(QFileInfo(a).lastModified(), aSaved);
        EXPECT_EQ(form->CurrentTabIndex, 2);
        EXPECT_EQ(form->CurrentFilename, b.toStdString());
        EXPECT_EQ(form->TabControl1->tabText(1), "B.trz");
        EXPECT_TRUE(form->TabHasUnsavedChanges(2)) << "work in no file counts as saved";
    }

    ExpectQuestion(Overwrite, true);
    form->Save1->trigger();
    EXPECT_EQ(nodesIn(b), 2);
    form->SwitchToTab(1);
    AddNodeAt(Net(), ox + 900, oy + 900, Tank);
    ExpectQuestion(Overwrite, true);
    form->Save1->trigger();
    EXPECT_EQ(nodesIn(a), 3);
    EXPECT_EQ(nodesIn(b), 2);
    EXPECT_FALSE(form->TabHasUnsavedChanges(1));
    EXPECT_FALSE(form->TabHasUnsavedChanges(2));
    EXPECT_TRUE(dialogs.AllShown());
}

// One file, one tab, by every name the file system gives it: a hard link,
// its folder reached through a symlink, another case on a folder that
// ignores case (the folder's comparison set here), and, once another
// program has deleted it, its name through the symlinked folder. Open, the
// recent files and Save As on a second tab each refuse it as they refuse
// its own name, and Save As writes nothing.
TEST_F(FileCommands, AFileIsOpenOnOneTabByEveryNameThatReachesIt)
{
    ASSERT_TRUE(QDir(files.path()).mkdir("held"));
    const QString held = filePath("held/plant.trz");
    ASSERT_TRUE(QFile::link(filePath("held"), filePath("linked")));
    addTwoTanks();
    dialogs.FileNames.push_back(held);
    form->SaveAs1->trigger();
    AddNodeAt(Net(), ox + 800, oy + 800, Tank); // edits not saved
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    form->NewTab1Click();
    AddNodeAt(Net(), ox + 300, oy + 300, Tank);
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    ASSERT_EQ(::link(QFile::encodeName(held).constData(), QFile::encodeName(filePath("hard.trz")).constData()), 0);

    struct TOtherName {
        const char *Name;
        QString Path;
        bool IgnoresCase = false;
        bool Deleted = false;
    };
    const TOtherName names[] = {
        {"a hard link", filePath("hard.trz")},
        {"a symlinked folder", filePath("linked/plant.trz")},
        {"another case", filePath("held/PLANT.trz"), true},
        {"a deleted file through a symlinked folder", filePath("linked/plant.trz"), false, true},
    };
    for (const TOtherName &other : names) {
        SCOPED_TRACE(other.Name);
        if (other.IgnoresCase)
            SetFolderIgnoresCase([](const std::string &) { return true; });
        if (other.Deleted) {
            ASSERT_TRUE(QFile::remove(held));
            ASSERT_TRUE(QFile::remove(filePath("hard.trz")));
        }
        form->SwitchToTab(2);
        dialogs.FileNames.push_back(other.Path);
        dialogs.Expect(TDialogKind::Information, openOnTab(1, other.Path));
        form->SaveAs1->trigger();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_FALSE(other.Deleted && QFileInfo::exists(held)) << "Save As wrote the held file";
        EXPECT_EQ(form->CurrentTabIndex, 2);
        EXPECT_EQ(form->CurrentFilename, "");
        EXPECT_TRUE(form->TabHasUnsavedChanges(2));
        if (!other.Deleted) {
            for (const bool fromRecentFiles : {false, true}) {
                SCOPED_TRACE(fromRecentFiles ? "recent files" : "open dialog");
                form->SwitchToTab(2);
                // The recent files refuse before they ask; Open asks first.
                if (!fromRecentFiles)
                    ExpectQuestion("Any changes to the existing system that have not been saved will be lost.\r\r"
                                   "Do you wish to continue to load a new system?",
                                   true);
                dialogs.Expect(TDialogKind::Information, openOnTab(1, other.Path));
                if (fromRecentFiles) {
                    form->AddRecentFile(other.Path.toStdString());
                    form->RecentFile[0]->trigger();
                } else {
                    dialogs.FileNames.push_back(other.Path);
                    form->Open1->trigger();
                }
                EXPECT_TRUE(dialogs.AllShown());
                EXPECT_EQ(form->CurrentTabIndex, 1);
                EXPECT_EQ(Nodes(), 3) << "the held file's edits are shown on its tab";
                EXPECT_EQ(form->NetworkTabs[2].CurrentFilename, "");
            }
        }
        SetFolderIgnoresCase({});
    }
    EXPECT_EQ(form->TabCount(), 2);
}

// A folder that ignores case, mounted through FUSE by the passthrough beside
// these tests, whose every spelling of a name gets an inode number of its
// own. Where the machine offers no FUSE, Unavailable says why.
class TCaseInsensitiveMount {
public:
    TCaseInsensitiveMount(const QString &folder, const QString &mountPoint) : at_(mountPoint)
    {
        if (::access("/dev/fuse", F_OK) != 0) {
            Unavailable = "no /dev/fuse on this machine";
            return;
        }
        if (const int device = ::open("/dev/fuse", O_RDWR); device < 0) {
            Unavailable = std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
            return;
        } else {
            ::close(device);
        }
        unmount_ = QStandardPaths::findExecutable("fusermount3");
        if (unmount_.isEmpty())
            unmount_ = QStandardPaths::findExecutable("fusermount");
        if (unmount_.isEmpty()) {
            Unavailable = "fusermount is missing (package fuse3)";
            return;
        }
        // The system's own Python, where the package puts fusepy.
        QString python;
        for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")})
            if (QProcess::execute(candidate, {"-c", "import fusepy"}) == 0) {
                python = candidate;
                break;
            }
        if (python.isEmpty()) {
            Unavailable = "no Python with fusepy (package python3-fusepy)";
            return;
        }
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(python, {QString::fromStdString(SourceDir() + "/tests/app/case_insensitive_fuse.py"), folder,
                                mountPoint});
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
            struct stat mounted{}, parent{};
            if (::stat(QFile::encodeName(mountPoint).constData(), &mounted) == 0 &&
                ::stat(QFile::encodeName(mountPoint + "/..").constData(), &parent) == 0 &&
                mounted.st_dev != parent.st_dev)
                return;
            process_.waitForFinished(50);
        }
        Unavailable = "the FUSE mount did not come up: " + process_.readAll().toStdString();
        process_.kill();
        process_.waitForFinished();
    }
    ~TCaseInsensitiveMount()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        QProcess::execute(unmount_, {"-u", at_});
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    TCaseInsensitiveMount(const TCaseInsensitiveMount &) = delete;
    TCaseInsensitiveMount &operator=(const TCaseInsensitiveMount &) = delete;

    std::string Unavailable;

private:
    QString at_, unmount_;
    QProcess process_;
};

// One file, one tab, on a folder that ignores case whose file system numbers
// each spelling on its own (a stick mounted through FUSE): the folder's own
// lookup says that two spellings are one file, whatever the numbers say.
// Open of the other spelling goes to the tab that holds the file, and Save
// As onto it is refused; so is Save As once another program has deleted the
// file, leaving the folder empty or holding a name whose upper case is no
// spelling of it.
TEST_F(FileCommands, AFileIsOpenOnOneTabByEveryCaseOnAFuseFolderThatIgnoresCase)
{
    const QString stored = filePath("stored"), stick = filePath("stick");
    ASSERT_TRUE(QDir().mkpath(stored) && QDir().mkpath(stick));
    const TCaseInsensitiveMount mount(stored, stick);
    if (!mount.Unavailable.empty())
        GTEST_SKIP() << mount.Unavailable;
    EXPECT_TRUE(FolderIgnoresCase(stick.toStdString())) << "judged on the empty folder";
    EXPECT_FALSE(FolderIgnoresCase(files.path().toStdString())) << "a folder that keeps case";
    EXPECT_TRUE(QDir(stick).isEmpty()) << "the folder's judge leaves nothing behind";

    addTwoTanks();
    form->NewTab1Click();
    AddNodeAt(Net(), ox + 300, oy + 300, Tank);
    const struct {
        const char *Held, *Other;
        // What another program leaves in the folder after deleting the file.
        const char *LeftBehind;
    } cases[] = {
        {"0ß.trz", "0ẞ.trz", nullptr},
        {"A.trz", "a.trz", "0ß.trz"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Held);
        const QString held = stick + "/" + QString::fromUtf8(c.Held), other = stick + "/" + QString::fromUtf8(c.Other);
        form->SwitchToTab(1);
        dialogs.FileNames.push_back(held);
        form->SaveAs1->trigger();
        AddNodeAt(Net(), ox + 800, oy + 800, Tank); // edits not saved
        const int heldNodes = Nodes();
        const QByteArray saved = fileBytes(held);
        struct stat heldStatus{}, otherStatus{};
        ASSERT_EQ(::stat(QFile::encodeName(held).constData(), &heldStatus), 0);
        ASSERT_EQ(::stat(QFile::encodeName(other).constData(), &otherStatus), 0);
        ASSERT_NE(heldStatus.st_ino, otherStatus.st_ino) << "the mount numbers each spelling on its own";

        form->SwitchToTab(2);
        ExpectQuestion("Any changes to the existing system that have not been saved will be lost.\r\r"
                       "Do you wish to continue to load a new system?",
                       true);
        dialogs.Expect(TDialogKind::Information, openOnTab(1, other));
        dialogs.FileNames.push_back(other);
        form->Open1->trigger();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(form->CurrentTabIndex, 1);
        EXPECT_EQ(Nodes(), heldNodes) << "the held file's edits are shown on its tab";
        EXPECT_EQ(form->NetworkTabs[2].CurrentFilename, "");

        for (const bool deleted : {false, true}) {
            SCOPED_TRACE(deleted ? "deleted by another program" : "there");
            if (deleted) {
                ASSERT_TRUE(QFile::remove(held));
                if (c.LeftBehind) {
                    QFile bystander(stick + "/" + QString::fromUtf8(c.LeftBehind));
                    ASSERT_TRUE(bystander.open(QIODevice::WriteOnly));
                }
            }
            form->SwitchToTab(2);
            dialogs.FileNames.push_back(other);
            dialogs.Expect(TDialogKind::Information, openOnTab(1, other));
            form->SaveAs1->trigger();
            EXPECT_TRUE(dialogs.AllShown());
            EXPECT_EQ(form->CurrentTabIndex, 2);
            EXPECT_EQ(form->CurrentFilename, "");
            EXPECT_TRUE(form->TabHasUnsavedChanges(2));
            if (deleted)
                EXPECT_FALSE(QFileInfo::exists(held)) << "Save As wrote the held file";
            else
                EXPECT_EQ(fileBytes(held), saved);
        }
        QFile::remove(stick + "/0ß.trz");
    }
    EXPECT_EQ(form->TabCount(), 2);
}

// The same example on a second tab, by Next Example or the Examples
// dialog, goes to the tab that holds it: in a writable program folder each
// tab's Save would write over the other's work.
TEST_F(FileCommands, AnExampleOpenOnOneTabIsNotLoadedOnAnother)
{
    AddTwoTanksAndAPipe(Net());
    const QString example = LoadAsNextExample();
    ASSERT_EQ(form->CurrentFilename, example.toStdString());
    AddNodeAt(Net(), ox + 800, oy + 800, Tank);
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    form->NewTab1Click();
    for (const bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "Examples dialog" : "Next Example");
        form->SwitchToTab(2);
        form->ExamplesForm->ExampleIndexLiquids = dialog ? 0 : -1;
        if (dialog) {
            // The dialog preselects the example; Load is pressed.
            QTimer::singleShot(0, form->ExamplesForm, [this] { form->ExamplesForm->BitBtnLoad->click(); });
        } else {
            ExpectQuestion("Note: Existing data on current tab will not be saved.\r\rLoad Next Example System on "
                           "current tab?\r",
                           true);
        }
        dialogs.Expect(TDialogKind::Information, openOnTab(1, example));
        if (dialog)
            form->OpenExamples1Click();
        else
            form->BitBtnNextExampleClick();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(form->CurrentTabIndex, 1);
        EXPECT_EQ(Nodes(), 3);
        EXPECT_EQ(form->NetworkTabs[2].CurrentFilename, "");
        EXPECT_EQ(form->TabControl1->tabText(1), "No Name");
        EXPECT_FALSE(form->ExamplesForm->isVisible());
        EXPECT_TRUE(form->AskBeforeUnitsChange);
    }
}

TEST_F(FileCommands, NewOffersANewTabAndTheIsometricGrid)
{
    addTwoTanks();
    ExpectQuestion(NewTabQuestion, true);
    ExpectQuestion(IsometricQuestion, true);
    form->FileNewClick();
    EXPECT_EQ(form->TabCount(), 2);
    EXPECT_EQ(form->CurrentTabIndex, 2);
    EXPECT_EQ(form->TabControl1->tabText(1), "No Name");
    EXPECT_TRUE(Net().IsometricDrawing);
    EXPECT_EQ(form->Networks[1]->GetNodeCount(), 2);

    // With unsaved changes the current grid is given up only on Yes.
    AddNodeAt(Net(), ox, oy);
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    ExpectQuestion(NewTabQuestion, false);
    ExpectQuestion("The current system will be closed. \rAny unsaved changes will be lost. \r\r"
                   "A new grid will be created with the Fluid set to Water.\r\r"
                   "Do you wish to continue with a new grid?",
                   false);
    form->FileNewClick();
    EXPECT_EQ(Nodes(), 1);
}

TEST_F(FileCommands, AutoSaveWritesTheCurrentNetworkBesideItsNameInAFolderMadeOnFirstUse)
{
    addTwoTanks();
    form->CurrentFilename = filePath("plant.v2.trz").toStdString();
    EXPECT_FALSE(QDir(folder.path() + "/AutoSaveFiles").exists());
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    form->TimerAutoSaveTimer();
    const QString path = autoSavePath("plant.v2");
    ASSERT_TRUE(QFile::exists(path));
    TNetwork reloaded;
    TScriptedUserInterface quiet;
    reloaded.UserInterface = &quiet;
    TMemoryStream stream;
    stream.LoadFromFile(path.toStdString());
    ASSERT_TRUE(reloaded.Load(stream));
    EXPECT_EQ(networkBytes(reloaded), networkBytes(Net()));
    EXPECT_TRUE(form->NetworkStates.SystemUpdatedSinceLoad);

    // Recovery opens the folder; the network recovered stands for the file
    // it came from, not for the hidden backup, and is not saved there yet.
    form->CurrentFileDir = "Projects";
    ExpectQuestion("Any changes to the existing system that have not been saved will be lost.\r\r"
                   "Do you wish to continue to load a new system?",
                   true);
    dialogs.FileNames.push_back(path);
    form->OpenRecoverfromAutosaveFiles1->trigger();
    EXPECT_EQ(dialogs.FileDialogs.back().Folder, folder.path() + "/AutoSaveFiles/");
    EXPECT_EQ(form->CurrentFileDir, "Projects");
    EXPECT_EQ(form->CurrentFilename, filePath("plant.v2.trz").toStdString());
    EXPECT_EQ(form->TabControl1->tabText(0), "plant.v2.trz");
    EXPECT_TRUE(form->NetworkStates.SystemUpdatedSinceLoad);
    EXPECT_EQ(Nodes(), 2);
}

TEST_F(FileCommands, AutoSaveSkipsTheNetworkTheSolverIsWorkingOn)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("AutoSaveFiles"));
    addTwoTanks();
    TScriptedUserInterface solverPumps;
    int saved = -1;
    solverPumps.OnProcessMessages = [&] {
        if (saved < 0) {
            form->TimerAutoSaveTimer();
            saved = QFile::exists(autoSavePath("No Name")) ? 1 : 0;
        }
    };
    Net().UserInterface = &solverPumps;
    Net().GetNode(1).Elevation_m = 30;
    Net().GetNode(2).Elevation_m = 10;
    bool solved = false, solutionOk = false;
    TResultsLog log, privateLog;
    Net().SolveNetwork(solved, solutionOk, log, privateLog);
    Net().UserInterface = &form->Messages;
    EXPECT_EQ(saved, 0);
    form->TimerAutoSaveTimer();
    EXPECT_TRUE(QFile::exists(autoSavePath("No Name")));
}

// Three tabs: an opened file with unsaved edits and two networks never
// saved. Each gets a backup of its own, found by recovery; a tab without
// changes is left alone, and the current tab keeps the usual name.
class AutoSaveTabs : public FileCommands {
protected:
    void SetUp() override
    {
        FileCommands::SetUp();
        addTwoTanks();
        dialogs.FileNames.push_back(filePath("plant.trz"));
        form->SaveAs1->trigger();
        AddNodeAt(Net(), ox + 300, oy + 300, Tank); // three nodes, not saved
        form->NetworkStates.SystemUpdatedSinceLoad = true;

        form->NewTab1Click(); // a network never saved, two nodes
        AddNodeAt(Net(), ox + 200, oy + 200, Tank);
        AddNodeAt(Net(), ox + 400, oy + 200, Tank);
        form->NetworkStates.SystemUpdatedSinceLoad = true;

        form->NewTab1Click(); // another, one node
        AddNodeAt(Net(), ox + 200, oy + 200, Tank);
        form->NetworkStates.SystemUpdatedSinceLoad = true;

        form->NewTab1Click(); // untouched
        ASSERT_EQ(form->TabControl1->count(), 4);
    }
    void clickTab(int tab)
    {
        QTest::mouseClick(form->TabControl1, Qt::LeftButton, Qt::NoModifier,
                          form->TabControl1->tabRect(tab - 1).center());
    }
    QStringList backups() const
    {
        return QDir(folder.path() + "/AutoSaveFiles").entryList({"*.trz"}, QDir::Files, QDir::Name);
    }
    // The window made again as at the next start of the program, the old one
    // gone without closing (a killed program). With an answer, the offer of
    // the waiting backups (named, or those of the first session) is expected
    // and answered; without, no offer may come.
    void startAgain(const std::vector<std::string> &commandLine, std::optional<bool> recover,
                    QStringList waiting = {"plant", "No Name (tab 2)", "No Name (tab 3)"})
    {
        QStringList names;
        for (const QString &name : waiting)
            names << offerLine(autoSavePath(name), name.startsWith("plant") ? filePath("plant.trz") : QString());
        restart(commandLine, recover ? std::optional<QStringList>(names) : std::nullopt, recover.value_or(false));
    }
};

TEST_F(AutoSaveTabs, EveryTabWithUnsavedChangesIsKeptUnderANameOfItsOwn)
{
    clickTab(3); // the second never-saved tab is current
    ASSERT_EQ(form->CurrentTabIndex, 3);
    form->TimerAutoSaveTimer();
    EXPECT_EQ(backups().size(), 3) << backups().join(", ").toStdString();
    EXPECT_EQ(nodesIn(autoSavePath("plant")), 3);
    EXPECT_EQ(nodesIn(autoSavePath("No Name")), 1);
    EXPECT_EQ(nodesIn(autoSavePath("No Name (tab 2)")), 2);

    // A later round from another tab: each tab keeps its own backup.
    clickTab(2);
    form->TimerAutoSaveTimer();
    EXPECT_EQ(backups().size(), 3) << backups().join(", ").toStdString();
    EXPECT_EQ(nodesIn(autoSavePath("plant")), 3);
    EXPECT_EQ(nodesIn(autoSavePath("No Name")), 1);
    EXPECT_EQ(nodesIn(autoSavePath("No Name (tab 2)")), 2);
}

TEST_F(AutoSaveTabs, ATerminationSignalWritesTheBackupsBeforeTheProgramEnds)
{
    const int boxes = BoxesShown();
    bool ended = false;
    TTerminationSignals termination([this] { form->AutoSaveBeforeEnding(); }, [&ended] { ended = true; });
    ASSERT_EQ(std::raise(SIGTERM), 0);
    QTRY_VERIFY_WITH_TIMEOUT(ended, 5000);
    EXPECT_EQ(backups().size(), 3);
    // The untouched current tab is not kept: the never-saved tabs are.
    EXPECT_EQ(nodesIn(autoSavePath("plant")), 3);
    EXPECT_EQ(nodesIn(autoSavePath("No Name")), 2);
    EXPECT_EQ(nodesIn(autoSavePath("No Name (tab 3)")), 1);
    EXPECT_EQ(BoxesShown(), boxes); // nobody is asked anything
    // The session did not end by the person's word: the next start offers
    // what it kept.
    startAgain({}, false, {"plant", "No Name", "No Name (tab 3)"});
}

// Two signals before the event loop takes the first: the handler is still
// there for the second, and the backups are written once, before the end.
TEST_F(AutoSaveTabs, ASecondSignalBeforeTheBackupsAreWrittenIsPartOfTheSameRequest)
{
    int requests = 0, ends = 0;
    TTerminationSignals termination(
        [&] {
            ++requests;
            form->AutoSaveBeforeEnding();
        },
        [&ends] { ++ends; });
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_EQ(std::raise(SIGTERM), 0); // without the handler this ends the test
    QTRY_VERIFY_WITH_TIMEOUT(ends > 0, 5000);
    QTest::qWait(50);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(nodesIn(autoSavePath("plant")), 3);
}

// The program started again after the last session was killed: its
// backups are offered once, none is written over while it waits, and one
// recovered saves to the file it came from.
TEST_F(AutoSaveTabs, BackupsOfASessionThatDidNotEndWaitUntilRecovered)
{
    ASSERT_EQ(form->CurrentTabIndex, 4); // untouched: its backup waits for nothing
    form->TimerAutoSaveTimer();
    ASSERT_EQ(nodesIn(autoSavePath("plant")), 3);
    ASSERT_EQ(nodesIn(autoSavePath("No Name (tab 2)")), 2);
    ASSERT_EQ(nodesIn(autoSavePath("No Name (tab 3)")), 1);
    const QString plant = filePath("plant.trz");
    ASSERT_EQ(nodesIn(plant), 2);

    // Killed: nothing of closing runs. The next start opens plant.trz from
    // the command line and says once what the folder holds.
    startAgain({plant.toStdString()}, false);
    ASSERT_EQ(Nodes(), 2);
    ASSERT_FALSE(form->NetworkStates.SystemUpdatedSinceLoad);
    form->NewTab1Click(); // unsaved work on two new tabs
    AddNodeAt(Net(), ox + 200, oy + 200, Tank);
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    form->NewTab1Click();
    AddNodeAt(Net(), ox + 200, oy + 200, Tank);
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    clickTab(1);
    form->TimerAutoSaveTimer();
    form->TimerAutoSaveTimer();
    // The waiting backups keep the lost edits; this session's go beside them.
    EXPECT_EQ(nodesIn(autoSavePath("plant")), 3);
    EXPECT_EQ(nodesIn(autoSavePath("No Name (tab 2)")), 2);
    EXPECT_EQ(nodesIn(autoSavePath("No Name (tab 3)")), 1);
    EXPECT_EQ(nodesIn(autoSavePath("plant (tab 1)")), 2);
    EXPECT_EQ(nodesIn(autoSavePath("No Name")), 1);
    EXPECT_EQ(nodesIn(autoSavePath("No Name (tab 3, 2)")), 1);

    // Recovered into the tab of plant.trz: the tab stands for plant.trz,
    // with unsaved changes, and Save writes there, asking first.
    dialogs.FileNames.push_back(autoSavePath("plant"));
    form->OpenRecoverfromAutosaveFiles1->trigger();
    EXPECT_EQ(form->CurrentFilename, plant.toStdString());
    EXPECT_EQ(form->TabControl1->tabText(0), "plant.trz");
    EXPECT_EQ(form->windowTitle(), " Tessaran v7.40 - plant.trz");
    EXPECT_TRUE(form->NetworkStates.SystemUpdatedSinceLoad);
    ASSERT_EQ(Nodes(), 3);
    // The question names the file, and when each was written.
    ExpectQuestion(recoveredOverwrite(plant, autoSavePath("plant")), true);
    form->Save1->trigger();
    EXPECT_EQ(nodesIn(plant), 3);
    EXPECT_FALSE(form->NetworkStates.SystemUpdatedSinceLoad);
    EXPECT_FALSE(QFile::exists(folder.path() + "/AutoSaveFiles/plant.trz"));
    EXPECT_TRUE(dialogs.AllShown());

    // Killed again: the next start names what still waits, the recovered
    // backup no longer among them.
    startAgain({}, false,
               {"No Name (tab 2)", "No Name (tab 3)", "No Name", "No Name (tab 3, 2)"});
}

TEST_F(AutoSaveTabs, ASessionClosedNormallyLeavesNothingWaiting)
{
    form->TimerAutoSaveTimer();
    for (int question = 0; question < 3; ++question)
        ExpectQuestion("Any changes to the existing system that have not been saved will be lost.\r\r"
                       "Do you wish to continue to close the application?",
                       true);
    ASSERT_TRUE(form->close());
    // No offer at the next start, and the backups may be written over.
    startAgain({}, std::nullopt);
    AddNodeAt(Net(), ox + 200, oy + 200, Tank);
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    form->TimerAutoSaveTimer();
    EXPECT_EQ(nodesIn(autoSavePath("No Name")), 1);
    EXPECT_FALSE(QFile::exists(autoSavePath("No Name (tab 1)")));
}

TEST_F(FileCommands, AFailedAutoSaveSaysSoOnceUntilAPurge)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("AutoSaveFiles"));
    const QString autoSaveFolder = folder.path() + "/AutoSaveFiles";
    // A folder where the file should go makes every write fail.
    ASSERT_TRUE(QDir(autoSaveFolder).mkpath(QFileInfo(autoSavePath("No Name")).fileName() + "/inside"));
    for (const char *name : {"older_1.trz", "notes.txt"}) {
        QFile file(autoSaveFolder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The message names what went wrong.
    const QString failure =
        "Autosave of current file failed.\r\rAn exception occured when trying to autosave which could be caused by "
        "folder and file permission settings or the Auto Save Folder: " +
        autoSaveFolder + "/ may be full.\r\rThe error was: Cannot replace file " + autoSavePath("No Name") +
        ": Is a directory\r\rPlease check the file permissions of the AutoSaveFiles folder and ensure "
        "there is available disk space to save files.\r\rYou can use the option on the File Menu "
        "to Purge the Auto Saved Files folder. ";
    dialogs.Expect(TDialogKind::Information, failure);
    form->TimerAutoSaveTimer();
    form->TimerAutoSaveTimer(); // silent now
    EXPECT_EQ(BoxesShown(), 3);

    ExpectQuestion("Are you sure you wish to purge/delete all Auto Saved Files?\r\r"
                   "Once removed, you will not be able to auto recover these systems\r"
                   "(this should not be a problem is you have the original systems saved).\r\r"
                   "Do you wish to remove the Auto Saved Files now?\r",
                   true);
    dialogs.Expect(TDialogKind::Information, "Purge of Auto Saved Files was successful.\r ");
    form->PurgeAutoSavedFiles1->trigger();
    EXPECT_TRUE(QDir(autoSaveFolder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(autoSaveFolder).exists(QFileInfo(autoSavePath("No Name")).fileName())); // folders stay

    // After the purge a failure is reported again.
    dialogs.Expect(TDialogKind::Information, failure);
    form->TimerAutoSaveTimer();
    EXPECT_TRUE(dialogs.AllShown());

    // A failure never ends automatic saving: the next round tries again.
    ASSERT_TRUE(QDir(autoSaveFolder + "/" + QFileInfo(autoSavePath("No Name")).fileName()).removeRecursively());
    form->TimerAutoSaveTimer();
    EXPECT_TRUE(QFileInfo(autoSavePath("No Name")).isFile());
    EXPECT_TRUE(dialogs.AllShown());
}

// The bound network files are held to, set smaller for one test so that
// it can be reached without writing gigabytes; the reader and every writer
// use it alike.
struct TNetworkFileLimit {
    explicit TNetworkFileLimit(std::int64_t bytes) { SetNetworkFileByteLimit(bytes); }
    ~TNetworkFileLimit() { SetNetworkFileByteLimit(MaxNetworkFileBytes); }
    TNetworkFileLimit(const TNetworkFileLimit &) = delete;
    TNetworkFileLimit &operator=(const TNetworkFileLimit &) = delete;
};

// A file that Open would refuse is never written: Save, Save As and the
// round refuse it first with its size and the limit, the old file and the
// last backup stay as they were, the tab stays unsaved and no new name joins
// the recent files. A file at the limit is written and opens again.
TEST_F(FileCommands, AFileTooLargeToOpenAgainIsNeverWritten)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("AutoSaveFiles"));
    addTwoTanks();
    const QString plant = filePath("plant.trz");
    dialogs.FileNames.push_back(plant);
    form->SaveAs1->trigger();
    ASSERT_EQ(nodesIn(plant), 2);
    AddNodeAt(Net(), ox + 900, oy + 300, Tank);
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    form->TimerAutoSaveTimer();
    ASSERT_EQ(nodesIn(autoSavePath("plant")), 3);
    const QByteArray saved = fileBytes(plant), backup = fileBytes(autoSavePath("plant"));

    AddNodeAt(Net(), ox + 900, oy + 600, Tank);
    const auto bytes = static_cast<std::int64_t>(networkBytes(Net()).size());
    {
        const TNetworkFileLimit limit(bytes - 1);
        const QString tooLarge = "the file would be " + QString::number(bytes) + " bytes, larger than " +
                                 QString::number(bytes - 1) +
                                 " bytes, the limit for this file: it could not be opened again.";
        const auto refusal = [&](const QString &command, const QString &path) {
            return command + " operation failed.\r\rThe system was not saved: " + tooLarge + "\r\r" + path +
                   "\r\rThe file is left as it was. Pictures (background pictures, pump logos and sheets) take "
                   "most of a system's file: remove some or make them smaller, then save again.";
        };
        // Refused before the question whether to replace the file.
        dialogs.Expect(TDialogKind::Information, refusal("Save File", plant));
        form->Save1->trigger();
        const QString copy = filePath("copy.trz");
        dialogs.FileNames.push_back(copy);
        dialogs.Expect(TDialogKind::Information, refusal("Save File As", copy));
        form->SaveAs1->trigger();
        dialogs.Expect(TDialogKind::Information,
                       "Autosave of current file failed.\r\rThe backup of " + plant + " was not written: " +
                           tooLarge +
                           "\r\rAn earlier backup of it is kept as it was. Pictures (background pictures, pump "
                           "logos and sheets) take most of a system's file: remove some or make them smaller.");
        form->TimerAutoSaveTimer();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(fileBytes(plant), saved);
        EXPECT_FALSE(QFile::exists(copy));
        EXPECT_EQ(fileBytes(autoSavePath("plant")), backup);
        EXPECT_TRUE(form->NetworkStates.SystemUpdatedSinceLoad);
        EXPECT_EQ(form->CurrentFilename, plant.toStdString());
        EXPECT_EQ(visibleRecentText(1), "1 " + plant);
        EXPECT_EQ(visibleRecentText(2), "");
    }
    {
        const TNetworkFileLimit limit(bytes);
        ExpectQuestion(Overwrite, true);
        form->Save1->trigger();
        EXPECT_FALSE(form->NetworkStates.SystemUpdatedSinceLoad);
        EXPECT_EQ(QFileInfo(plant).size(), bytes);
        // Opened again by the next start, through the same bound.
        restart({plant.toStdString()}, std::nullopt);
        EXPECT_EQ(form->CurrentFilename, plant.toStdString());
        EXPECT_EQ(Nodes(), 4);
    }
}

// A round refused for its size keeps the tab's earlier backup, and says so
// only where the tab has one.
TEST_F(FileCommands, ARoundRefusedForSizeSaysAnEarlierBackupIsKeptOnlyWhereThereIsOne)
{
    struct Row {
        const char *name;
        bool backupBefore;
    };
    for (const Row &row : {Row{"the first round of a network never saved", false},
                           Row{"a round after one that was written", true}}) {
        SCOPED_TRACE(row.name);
        form->AutoSaveErrorShown = false;
        AddNodeAt(Net(), ox + 100 * Nodes(), oy + 300, Tank);
        form->NetworkStates.SystemUpdatedSinceLoad = true;
        if (row.backupBefore) {
            form->TimerAutoSaveTimer();
            AddNodeAt(Net(), ox + 100 * Nodes(), oy + 300, Tank);
        }
        const QByteArray before = fileBytes(autoSavePath("No Name"));
        const auto bytes = static_cast<std::int64_t>(networkBytes(Net()).size());
        {
            const TNetworkFileLimit limit(bytes - 1);
            dialogs.Expect(TDialogKind::Information,
                           "Autosave of current file failed.\r\rThe backup of a system never saved was not written: "
                           "the file would be " +
                               QString::number(bytes) + " bytes, larger than " + QString::number(bytes - 1) +
                               " bytes, the limit for this file: it could not be opened again.\r\r" +
                               (row.backupBefore ? "An earlier backup of it is kept as it was. " : "") +
                               "Pictures (background pictures, pump logos and sheets) take most of a system's "
                               "file: remove some or make them smaller.");
            form->TimerAutoSaveTimer();
        }
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(QFile::exists(autoSavePath("No Name")), row.backupBefore);
        EXPECT_EQ(fileBytes(autoSavePath("No Name")), before);
    }
}

// The exception handler's backup of the current tab is written as a round
// writes it: under the tab's own name, never over a name another tab's
// backup holds, to a temporary renamed over it, so that a write that fails
// leaves the backup there as it was, still recorded.
class ExceptionHandlerBackup : public FileCommands {
protected:
    QString handlerBackup(const QString &baseName) const
    {
        return folder.path() + "/AutoSaveFiles/" + baseName + ".trz";
    }
    void expectHandler(const QString &backup, const QString &failure = QString())
    {
        ExpectQuestion("A backup of your current system is automatically saved periodically in\r\r" + folder.path() +
                           "/AutoSaveFiles\r\rDo you wish to also try and save your current system now as \r\r" +
                           backup + "?\r\r",
                       true);
        if (!failure.isEmpty())
            dialogs.Expect(TDialogKind::Information, "Autosave of current file failed.\r\rCould not write the file:\r" +
                                                         backup + "\r\rThe error was: " + failure);
        dialogs.Expect(TDialogKind::Information, "The Tessaran application will now be closed.\r\r"
                                                 "You may then restart Tessaran and continue with your work.\r\r");
        form->GlobalExceptionHandler(std::runtime_error("an unexpected fault"));
        // The handler's own close waits in the event loop: each test decides
        // whether the program is killed before it or lets it run.
        EXPECT_TRUE(dialogs.AllShownBeforeTheEventLoop());
    }
    // one/A.trz with unsaved work kept by the handler, then recovered into
    // tab 1 at the next start: 3 nodes.
    void recoverAHandlerBackup()
    {
        ASSERT_TRUE(QDir(files.path()).mkpath("one"));
        ASSERT_TRUE(QDir(files.path()).mkpath("two"));
        AddNodeAt(Net(), ox + 800, oy + 800);
        dialogs.FileNames.push_back(filePath("one/A.trz"));
        form->SaveAs1->trigger();
        addTwoTanks();
        form->NetworkStates.SystemUpdatedSinceLoad = true;
        expectHandler(handlerBackup("A"));
        ASSERT_EQ(nodesIn(handlerBackup("A")), 3);
        dialogs.FileNames.push_back(handlerBackup("A"));
        restart({}, QStringList{offerLine(handlerBackup("A"), filePath("one/A.trz"))}, true);
        ASSERT_EQ(form->CurrentFilename, filePath("one/A.trz").toStdString());
        ASSERT_EQ(Nodes(), 3);
        recovered = fileBytes(handlerBackup("A"));
    }
    QByteArray recovered;
};

TEST_F(ExceptionHandlerBackup, WithATabOfTheSameNameCurrentItWritesOverNoOtherTabsBackup)
{
    recoverAHandlerBackup();
    TNetwork other;
    AddNodeAt(other, 9000, 6000);
    other.SaveToFile(filePath("two/A.trz").toStdString());
    form->NewTab1Click();
    dialogs.FileNames.push_back(filePath("two/A.trz"));
    form->Open1->trigger();
    AddNodeAt(Net(), ox + 300, oy + 300);
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    expectHandler(handlerBackup("A (tab 2)"));
    EXPECT_EQ(fileBytes(handlerBackup("A")), recovered);
    EXPECT_EQ(nodesIn(handlerBackup("A (tab 2)")), 2);
    // Killed before the close: both wait, each under its own file.
    restart({}, QStringList{offerLine(handlerBackup("A (tab 2)"), filePath("two/A.trz")),
                            offerLine(handlerBackup("A"), filePath("one/A.trz"))});
}

TEST_F(ExceptionHandlerBackup, AWriteThatFailsLeavesTheTabsBackupKeptAsItWas)
{
    recoverAHandlerBackup();
    AddNodeAt(Net(), ox + 300, oy + 300);
    const auto bytes = static_cast<std::int64_t>(networkBytes(Net()).size());
    {
        const TNetworkFileLimit limit(bytes - 1);
        expectHandler(handlerBackup("A"), "the file would be " + QString::number(bytes) + " bytes, larger than " +
                                              QString::number(bytes - 1) +
                                              " bytes, the limit for this file: it could not be opened again.");
    }
    EXPECT_EQ(fileBytes(handlerBackup("A")), recovered);
    // The close that follows lets the session's backups go, not this one.
    ExpectQuestion("Any changes to the existing system that have not been saved will be lost.\r\r"
                   "Do you wish to continue to close the application?",
                   true);
    QTRY_VERIFY(!form->isVisible());
    EXPECT_TRUE(dialogs.AllShown());
    restart({}, QStringList{offerLine(handlerBackup("A"), filePath("one/A.trz"))});
}

// What the session that recovered B.trz's backup does with the work before
// it ends, and whether that changes the network's bytes.
struct TRecoveredWorkKept {
    const char *name;
    std::function<void(class RecoveredWorkTime &)> work;
    bool changesTheBytes;
};

void PrintTo(const TRecoveredWorkKept &kept, std::ostream *out) { *out << kept.name; }

// A backup carries the time its work was made, not the time its file was
// last written. Recovered work holds nothing saved in its file after that
// time until it is saved, whatever is done to it: its rounds, the logout
// and the exception handler write it with that time, however it changed (a
// calculation stores the solver's links and results), and its Save in a
// later session says that the file holds work saved later.
class RecoveredWorkTime : public ExceptionHandlerBackup,
                          public ::testing::WithParamInterface<TRecoveredWorkKept> {
public:
    TNetworkForm &window() { return *form; }
    void addNode() { AddNodeAt(Net(), ox + 1000, oy + 1000); }
    void calculate()
    {
        ExpectNoSizeTables();
        QTest::mouseClick(form->BitBtnCalculate, Qt::LeftButton);
        ASSERT_TRUE(dialogs.AllShown());
        ASSERT_TRUE(form->ResultsMode) << "solved";
    }
    void reDesign()
    {
        QTest::mouseClick(form->BitBtnCalculate, Qt::LeftButton);
        ASSERT_FALSE(form->ResultsMode);
    }
    // The session's end as a logout ends it: the program's own answer to a
    // real SIGTERM.
    void logOut()
    {
        bool ended = false;
        const TTerminationSignals termination([this] { form->AutoSaveBeforeEnding(); }, [&ended] { ended = true; });
        ASSERT_EQ(std::raise(SIGTERM), 0);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 5000);
    }
    void crash() { expectHandler(autoSavePath("B")); }

protected:
    void restartAndAnswerTheLog(std::optional<QStringList> offered, bool recover)
    {
        restart({}, std::move(offered), recover);
        form->ResultsLogForm->ModalRunner = [](TResultsLogForm &log) {
            QTest::mouseClick(log.ButtonOk->isVisibleTo(&log) ? log.ButtonOk : log.BitBtnViewDrawing,
                              Qt::LeftButton);
        };
    }
};

const TRecoveredWorkKept WaysRecoveredWorkIsKept[] = {
    {"WrittenAgainUnchangedByARoundAndTheLogout",
     [](RecoveredWorkTime &t) {
         t.window().TimerAutoSaveTimer();
         QThread::msleep(50);
         t.logOut();
     },
     false},
    {"EditedThenARound",
     [](RecoveredWorkTime &t) {
         t.addNode();
         t.window().TimerAutoSaveTimer();
     },
     true},
    {"CalculatedThenTheLogout",
     [](RecoveredWorkTime &t) {
         t.calculate();
         t.logOut();
     },
     true},
    {"CalculatedThenReDesignedAndARound",
     [](RecoveredWorkTime &t) {
         t.calculate();
         t.reDesign();
         t.window().TimerAutoSaveTimer();
     },
     true},
    {"CalculatedThenTheExceptionHandler",
     [](RecoveredWorkTime &t) {
         t.calculate();
         t.crash();
     },
     true},
};

TEST_P(RecoveredWorkTime, StaysUntilSavedSoASaveOverLaterWorkSaysSo)
{
    // Two tanks and a pipe saved in B.trz; the first tank renamed and kept
    // by a round.
    const QString b = filePath("B.trz");
    AddTwoTanksAndAPipe(Net(), {ox + 200, oy + 200}, {ox + 600, oy + 400});
    dialogs.FileNames.push_back(b);
    form->SaveAs1->trigger();
    Net().GetNode(1).Name = "Inlet";
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    form->TimerAutoSaveTimer();
    const QString backup = autoSavePath("B");
    const QByteArray renamed = fileBytes(backup);
    ASSERT_EQ(nodesIn(backup), 2);
    const QDateTime made = workMade(backup);
    EXPECT_EQ(made, QFileInfo(backup).lastModified());

    // Killed. The next session declines the offer, saves other work in
    // B.trz and ends normally: the backup still waits.
    saveLaterWorkInTheFileOfAWaitingBackup(backup, b);
    ASSERT_EQ(nodesIn(b), 3);
    ASSERT_TRUE(form->close());

    // The next follows the offer and works on what it recovered; it ends
    // killed, logged out or by the exception handler.
    QThread::msleep(50);
    dialogs.FileNames.push_back(backup);
    restartAndAnswerTheLog(QStringList{offerLine(backup, b)}, true);
    ASSERT_EQ(Nodes(), 2);
    ASSERT_EQ(form->CurrentFilename, b.toStdString());
    QThread::msleep(50);
    GetParam().work(*this);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(fileBytes(backup) != renamed, GetParam().changesTheBytes);
    EXPECT_EQ(fileBytes(backup), tabBytes(*form, form->CurrentTabIndex));
    EXPECT_EQ(workMade(backup).toString(Qt::ISODateWithMs), made.toString(Qt::ISODateWithMs));

    // Recovered at the next start: the offer gives the time of the work
    // recovered, and Save says what it would replace. No keeps B.trz.
    dialogs.FileNames.push_back(backup);
    restart({}, QStringList{offerLine(backup, b)}, true);
    const QString question = recoveredOverwrite(b, made);
    ASSERT_TRUE(question.contains("The file holds work saved after the backup was written."));
    ExpectQuestion(question, false);
    form->Save1->trigger();
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_EQ(nodesIn(b), 3);
}

INSTANTIATE_TEST_SUITE_P(FileCommands, RecoveredWorkTime, ::testing::ValuesIn(WaysRecoveredWorkIsKept),
                         [](const ::testing::TestParamInfo<TRecoveredWorkKept> &info) { return info.param.name; });

// Save As onto the file recovered work came from is a save over that file:
// it says first that the file holds work saved after the backup, as Save
// does, whether the tab stands for the file or another tab held the file
// when the work was recovered. So does a save onto any other file saved
// after the work the backup held, but not onto a copy as this tab left it.
class RecoveredWorkSavedAs : public FileCommands, public ::testing::WithParamInterface<bool> {};

TEST_P(RecoveredWorkSavedAs, OntoItsOwnFileSaysWhenTheFileHoldsLaterWork)
{
    const bool fileHeldByAnotherTab = GetParam();
    const QString b = filePath("B.trz");
    const QString backup = roundOverUnsavedTanks(b);
    ASSERT_EQ(nodesIn(backup), 3);
    const QDateTime made = workMade(backup);

    // Killed; the next session declines the offer and saves B.trz again.
    saveLaterWorkInTheFileOfAWaitingBackup(backup, b);
    ASSERT_EQ(nodesIn(b), 2);
    const QByteArray later = fileBytes(b);

    // Recovered from the File menu, onto a new tab beside B.trz's own, or
    // over it; then edited.
    if (fileHeldByAnotherTab)
        form->NewTab1Click();
    dialogs.FileNames.push_back(backup);
    form->OpenRecoverfromAutosaveFiles1->trigger();
    ASSERT_EQ(Nodes(), 3);
    if (fileHeldByAnotherTab) {
        ASSERT_EQ(form->CurrentFilename, "");
        form->SwitchToTab(1);
        form->SpeedButtonDeleteTabClick(); // B.trz's tab, nothing unsaved
        ASSERT_EQ(form->TabCount(), 1);
    } else {
        ASSERT_EQ(form->CurrentFilename, b.toStdString());
    }
    AddNodeAt(Net(), ox + 1000, oy + 1000);

    const QString question = recoveredOverwrite(b, made);
    ASSERT_TRUE(question.contains("The file holds work saved after the backup was written."));
    dialogs.FileNames.push_back(b);
    ExpectQuestion(question, false);
    form->SaveAs1->trigger();
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_EQ(fileBytes(b), later);
    EXPECT_TRUE(form->NetworkStates.SystemUpdatedSinceLoad);

    // Onto another file saved since: it says so too. Saved there, the work
    // is still B.trz's recovered work: onto the copy again, as this tab left
    // it, the usual question; a Save As onto B.trz still says the file is
    // later, and only then is the work B.trz's own.
    const QString other = filePath("other.trz");
    ASSERT_TRUE(QFile::copy(b, other));
    const QString laterOther = recoveredOverwrite(other, made);
    ASSERT_TRUE(laterOther.contains("The file holds work saved after the backup was written."));
    dialogs.FileNames.push_back(other);
    ExpectQuestion(laterOther, true);
    form->SaveAs1->trigger();
    EXPECT_EQ(nodesIn(other), 4);
    AddNodeAt(Net(), ox + 1100, oy + 1100);
    ExpectQuestion(Overwrite, true);
    form->Save1->trigger();
    EXPECT_EQ(nodesIn(other), 5);
    dialogs.FileNames.push_back(b);
    ExpectQuestion(recoveredOverwrite(b, made), true);
    form->SaveAs1->trigger();
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_EQ(nodesIn(b), 5);
    dialogs.FileNames.push_back(b);
    ExpectQuestion(Overwrite, true);
    form->SaveAs1->trigger();
    EXPECT_TRUE(dialogs.AllShown());
}

INSTANTIATE_TEST_SUITE_P(FileCommands, RecoveredWorkSavedAs, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "RecoveredWhileAnotherTabHeldTheFile"
                                                           : "StandingForTheFile");
                         });

// Recovered work saved as a copy, changed and backed up: the backup holds
// work of the copy's file made after the copy was saved, and says so; its
// line keeps the work's own file with the time of the work recovered from
// it. Killed; the next session declines the offer and saves later work in
// the copy; the one after recovers the copy's backup, and its Save over the
// copy says that the file holds later work, as a Save over its own file
// would. No keeps the copy.
TEST_F(FileCommands, RecoveredWorkSavedAsACopySaysWhenTheCopyHoldsLaterWork)
{
    const QString b = filePath("B.trz"), c = filePath("C.trz");
    const QString backup = roundOverUnsavedTanks(b);
    const QDateTime made = workMade(backup);
    QThread::msleep(50);
    dialogs.FileNames.push_back(backup);
    restart({}, QStringList{offerLine(backup, b)}, true);
    ASSERT_EQ(Nodes(), 3);
    QThread::msleep(50);
    dialogs.FileNames.push_back(c);
    form->SaveAs1->trigger();
    AddNodeAt(Net(), ox + 1000, oy + 1000);
    QThread::msleep(50);
    form->TimerAutoSaveTimer();
    const QString copyBackup = autoSavePath("C");
    ASSERT_EQ(nodesIn(copyBackup), 4);
    const std::vector<TRecordLine> lines = RecordLinesIn(folder.path() + "/AutoSaveFiles");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().Name, QFileInfo(copyBackup).fileName());
    EXPECT_EQ(lines.front().Origin, c);
    EXPECT_EQ(lines.front().OwnFile, b);
    EXPECT_EQ(QDateTime::fromString(lines.front().OwnFileWritten, Qt::ISODateWithMs), made);
    const QDateTime copyMade = workMade(copyBackup);
    EXPECT_GT(copyMade, QFileInfo(c).lastModified()) << "the time of the work the backup holds";

    saveLaterWorkInTheFileOfAWaitingBackup(copyBackup, c);
    ASSERT_EQ(nodesIn(c), 4);
    const QByteArray later = fileBytes(c);
    QThread::msleep(50);
    dialogs.FileNames.push_back(copyBackup);
    restart({}, QStringList{offerLine(copyBackup, c)}, true);
    ASSERT_EQ(form->CurrentFilename, c.toStdString());
    const QString question = recoveredOverwrite(c, copyMade);
    ASSERT_TRUE(question.contains("The file holds work saved after the backup was written."));
    ExpectQuestion(question, false);
    form->Save1->trigger();
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_EQ(fileBytes(c), later);
    // Its own file still by the time of the work recovered from it.
    dialogs.FileNames.push_back(b);
    ExpectQuestion(recoveredOverwrite(b, made), false);
    form->SaveAs1->trigger();
    EXPECT_TRUE(dialogs.AllShown());
}

// Only a plain file of the AutoSaveFiles folder is a backup: a link (to a
// file outside, say), a pipe or a folder named in the record is not offered,
// and picked in the recovery dialog it is refused, so that nothing is
// written through it.
TEST_F(FileCommands, OnlyAPlainFileInTheAutoSaveFolderIsOfferedOrOpenedAsABackup)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("AutoSaveFiles"));
    addTwoTanks();
    const QString outside = filePath("outside.trz");
    Net().SaveToFile(outside.toStdString());
    const QByteArray outsideBytes = fileBytes(outside);
    QStringList planted{autoSavePath("link")};
    ASSERT_TRUE(QFile::link(outside, planted[0]));
    for (const TNotRegularFile &kind : NotRegularFiles()) {
        planted.push_back(autoSavePath(kind.Name));
        kind.Make(planted.back().toStdString());
    }
    {
        QFile record(recordPath());
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        for (const QString &path : planted)
            record.write((QFileInfo(path).fileName() + "\t" + outside + "\n").toUtf8());
        // The record is a plain file of the folder, but no backup.
        record.write((QFileInfo(recordPath()).fileName() + "\t" + outside + "\n").toUtf8());
    }
    restart({}, std::nullopt);
    for (const QString &path : planted) {
        SCOPED_TRACE(path.toStdString());
        dialogs.FileNames.push_back(path);
        dialogs.Expect(TDialogKind::Information,
                       "Could not open specified file.\r\rCannot read " + path + ": it is not a regular file.\r");
        form->OpenRecoverfromAutosaveFiles1->trigger();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(form->CurrentFilename, "");
        EXPECT_EQ(Nodes(), 0);
    }
    EXPECT_EQ(fileBytes(outside), outsideBytes);
}

// A file whose own name takes up to the 255 bytes a name may have opens and
// saves in place; a save that fails says why, in the system's words.
TEST_F(FileCommands, AFileWithALongNameSavesInPlaceAndAFailedSaveSaysWhy)
{
    addTwoTanks();
    int nodes = 2;
    for (const int length : {239, 247, 255}) {
        SCOPED_TRACE(length);
        const QString path = filePath(QString(length - 4, QChar('L')) + ".trz");
        dialogs.FileNames.push_back(path);
        form->SaveAs1->trigger();
        ASSERT_EQ(nodesIn(path), nodes);
        AddNodeAt(Net(), ox + 100 * nodes, oy + 700, Tank);
        ++nodes;
        form->NetworkStates.SystemUpdatedSinceLoad = true;
        ExpectQuestion(Overwrite, true);
        form->Save1->trigger();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(nodesIn(path), nodes);
        EXPECT_FALSE(form->NetworkStates.SystemUpdatedSinceLoad);
    }
    const struct {
        QString Path;
        QString Cause;
    } failures[] = {
        {filePath(QString(252, QChar('L')) + ".trz"), "Cannot replace file %1: File name too long"},
        {filePath("no folder/plant.trz"), "Cannot create file %1: No such file or directory"},
    };
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.Path.toStdString());
        dialogs.FileNames.push_back(failure.Path);
        dialogs.Expect(TDialogKind::Information,
                       "Save File As operation failed.\r\rPlease check that you the correct permission to save the "
                       "file as:\r\r" +
                           failure.Path +
                           "\r\rIt may be that the folder you are trying to save to is read only. \r\r"
                           "The error was: " +
                           failure.Cause.arg(failure.Path));
        form->SaveAs1->trigger();
        EXPECT_TRUE(dialogs.AllShown());
    }
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files).size(), 3);
}

// On a disk with no room left (full_disk_test.sh makes one), saving and
// automatic saving say that the disk is full, and automatic saving goes on
// trying until there is room again.
class FullDisk : public FileCommands {
protected:
    void SetUp() override
    {
        disk = qEnvironmentVariable("TESSARAN_FULL_DISK");
        if (disk.isEmpty())
            GTEST_SKIP() << "run by full_disk_test.sh on a disk of its own";
        FileCommands::SetUp();
        ASSERT_TRUE(QDir(disk).mkpath("user/AutoSaveFiles"));
        SetUserDataFolder((disk + "/user").toStdString());
    }
    void TearDown() override
    {
        if (disk.isEmpty())
            return;
        QFile::remove(disk + "/filler");
        FileCommands::TearDown();
    }
    // Fills the disk to its last byte.
    void fill()
    {
        QFile filler(disk + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        for (int byte = 0; byte < 1024; ++byte) { // what is left of the last block
            QFile more(disk + "/filler");
            if (!more.open(QIODevice::Append) || more.write("x", 1) != 1 || !more.flush())
                break;
        }
    }
    QString disk;
};

TEST_F(FullDisk, SavingSaysTheDiskIsFullAndAutoSaveTriesAgainOnceThereIsRoom)
{
    addTwoTanks();
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    fill();
    const QString autoSaveFolder = disk + "/user/AutoSaveFiles/";
    dialogs.Expect(TDialogKind::Information,
                   "Autosave of current file failed.\r\rThe disk that holds the Auto Save Folder: " + autoSaveFolder +
                       " is full.\r\rPlease make room on the disk; automatic saving tries again every five "
                       "minutes.\r\rYou can use the option on the File Menu to Purge the Auto Saved Files folder. ");
    form->TimerAutoSaveTimer();
    form->TimerAutoSaveTimer(); // said once
    const QString path = disk + "/plant.trz";
    dialogs.FileNames.push_back(path);
    dialogs.Expect(TDialogKind::Information, "Save File As operation failed.\r\rThe disk is full: there is no room "
                                             "to save the file as:\r\r" +
                                                 path +
                                                 "\r\rPlease make room on the disk or save the network on another "
                                                 "disk.");
    form->SaveAs1->trigger();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_TRUE(QDir(disk).entryList({"*.tmp*"}, QDir::Files).isEmpty());

    ASSERT_TRUE(QFile::remove(disk + "/filler"));
    form->TimerAutoSaveTimer();
    TMemoryStream stream;
    const QString backup = autoSaveFolder + QFileInfo(autoSavePath("No Name")).fileName();
    ASSERT_NO_THROW(stream.LoadFromFile(backup.toStdString()));
    EXPECT_EQ(stream.Bytes(), networkBytes(Net()));
}

TEST_F(FileCommands, TheCalculateHintShowsBesideExampleSystemsInDesignMode)
{
    const struct {
        const char *file;
        bool results;
        bool shown;
    } cases[] = {
        {"/opt/tessaran/ExampleSystems/Common_A.trz", false, true},
        {"/opt/tessaran/ExampleSystemsCompressible/Gases_B.trz", false, true},
        {"/opt/tessaran/ExampleSystems/Common_A.trz", true, false},
        {"/home/me/ExampleSystemsCopy.trz", false, false},
        {"", false, false},
    };
    for (const auto &c : cases) {
        form->CurrentFilename = c.file;
        form->ResultsMode = c.results;
        form->ClickCalculateTextOnOff();
        EXPECT_EQ(form->PanelClickCalculateText->isVisible(), c.shown) << c.file;
    }
    // Shown, it sits beside the button it points at, never over it.
    form->CurrentFilename = "/opt/tessaran/ExampleSystems/Common_A.trz";
    form->ResultsMode = false;
    form->ClickCalculateTextOnOff();
    QApplication::processEvents();
    EXPECT_FALSE(form->PanelClickCalculateText->geometry().intersects(form->BitBtnCalculate->geometry()));
    EXPECT_GT(form->PanelClickCalculateText->x(), form->BitBtnCalculate->x());
}

TEST_F(FileCommands, AnExampleSystemJoinsTheRecentFilesAndShowsTheCalculateHint)
{
    addTwoTanks();
    const QString example = LoadAsNextExample();
    ASSERT_EQ(Nodes(), 2);
    EXPECT_EQ(form->RecentFileStrings->GetFileString(1), example.toStdString());
    EXPECT_TRUE(form->RecentFile[0]->isVisible());
    EXPECT_TRUE(form->PanelClickCalculateText->isVisible());
}

// Recovery writes only where the person chose: the offer and the recovery
// dialog name each backup's file and time, Save names the file it would
// replace (and says when that file holds later work), and a file the record
// names that is not there is not made without asking where.
TEST_F(FileCommands, RecoveryNamesEachBackupsFileAndWritesOnlyWhereThePersonChose)
{
    addTwoTanks();
    const QString a = filePath("A.trz");
    dialogs.FileNames.push_back(a);
    form->SaveAs1->trigger();
    AddNodeAt(Net(), ox + 800, oy + 800);
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    form->TimerAutoSaveTimer();
    // A record line naming a file that is not there.
    const QString ghost = filePath("ghost.trz");
    const QString ghostBackup = autoSavePath("ghost");
    ASSERT_TRUE(QFile::copy(autoSavePath("A"), ghostBackup));
    {
        QFile record(recordPath());
        ASSERT_TRUE(record.open(QIODevice::Append));
        record.write(QFileInfo(ghostBackup).fileName().toUtf8() + "\t" + ghost.toUtf8() + "\n");
    }
    // Killed; then A.trz is saved again elsewhere, after the backup.
    QThread::msleep(20);
    Net().SaveToFile(a.toStdString());
    const QByteArray savedLater = fileBytes(a);

    // Yes opens the recovery dialog, and A's backup is picked.
    dialogs.FileNames.push_back(autoSavePath("A"));
    restart({}, QStringList{offerLine(autoSavePath("A"), a), offerLine(ghostBackup, ghost)}, true);
    ASSERT_FALSE(dialogs.FileDialogs.empty());
    EXPECT_EQ(dialogs.FileDialogs.back().Folder, folder.path() + "/AutoSaveFiles/");
    const QString notes = dialogs.FileDialogs.back().Notes;
    EXPECT_TRUE(notes.contains(QFileInfo(autoSavePath("A")).fileName() + ": of " + a + ", written " +
                               writtenAt(workMade(autoSavePath("A")))))
        << notes.toStdString();
    EXPECT_TRUE(notes.contains(QFileInfo(ghostBackup).fileName() + ": of " + ghost)) << notes.toStdString();
    {
        // The real dialog shows them below its files.
        const TFileDialogRequest recovery = dialogs.FileDialogs.back();
        TQtDialogService service;
        QString shown;
        QTimer::singleShot(0, [&shown] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (auto *box = dialog->findChild<QPlainTextEdit *>("FileDialogNotes"))
                shown = box->toPlainText();
            dialog->reject();
        });
        EXPECT_FALSE(service.OpenFileName(recovery).has_value());
        EXPECT_EQ(shown, QString(notes).replace('\r', '\n'));
    }
    ASSERT_EQ(form->CurrentFilename, a.toStdString());
    const QString question = recoveredOverwrite(a, autoSavePath("A"));
    EXPECT_TRUE(question.contains("The file holds work saved after the backup was written."));
    ExpectQuestion(question, false);
    form->Save1->trigger();
    EXPECT_EQ(fileBytes(a), savedLater);

    // The ghost's tab: Save asks where, offering the name it had.
    form->NewTab1Click();
    dialogs.FileNames.push_back(ghostBackup);
    form->OpenRecoverfromAutosaveFiles1->trigger();
    ASSERT_EQ(form->CurrentFilename, ghost.toStdString());
    EXPECT_EQ(form->TabControl1->tabText(1), "ghost.trz");
    dialogs.FileNames.push_back(std::nullopt);
    form->Save1->trigger();
    EXPECT_EQ(dialogs.FileDialogs.back().Caption, "Save As");
    EXPECT_EQ(dialogs.FileDialogs.back().FileName, "ghost.trz");
    EXPECT_FALSE(QFile::exists(ghost));
    // Chosen, it is written, and later saves are ordinary.
    dialogs.FileNames.push_back(ghost);
    form->Save1->trigger();
    EXPECT_EQ(nodesIn(ghost), 3);
    ExpectQuestion(Overwrite, true);
    form->Save1->trigger();
    EXPECT_TRUE(dialogs.AllShown());
}

// A file name the file system takes is never too long for its backup: the
// backup's name is shortened where it must be, on a character's boundary,
// and stays apart from another long name's.
TEST_F(FileCommands, EveryFileThatSavesCanBeBackedUp)
{
    const QString water(74, QChar(0x6C34)); // 3 bytes each in UTF-8
    const QStringList names{water + QChar(0x6CF5), water + QChar(0x9600), QString(228, 'a')};
    addTwoTanks();
    for (int i = 0; i < names.size(); ++i) {
        if (i > 0) {
            form->NewTab1Click();
            addTwoTanks();
        }
        dialogs.FileNames.push_back(filePath(names[i] + ".trz"));
        form->SaveAs1->trigger();
        ASSERT_TRUE(QFile::exists(filePath(names[i] + ".trz"))) << i;
        AddNodeAt(Net(), ox + 800, oy + 800);
        form->NetworkStates.SystemUpdatedSinceLoad = true;
    }
    form->TimerAutoSaveTimer(); // no failure to tell of
    form->AutoSaveBeforeEnding();
    EXPECT_TRUE(dialogs.AllShown());

    const std::vector<TRecordLine> lines = RecordLinesIn(folder.path() + "/AutoSaveFiles");
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(names.size()));
    QStringList backups;
    for (const TRecordLine &line : lines) {
        const QByteArray name = line.Name.toUtf8();
        const QString origin = line.Origin;
        const QString base = QFileInfo(origin).completeBaseName();
        SCOPED_TRACE(base.toStdString());
        EXPECT_LE(name.size(), 255 - 21); // room for the temporary's ending
        EXPECT_EQ(QString::fromUtf8(name).toUtf8(), name); // whole characters
        EXPECT_TRUE(name.endsWith("_" + machine().toUtf8() + ".trz"));
        EXPECT_TRUE(name.startsWith(base.left(60).toUtf8()));
        EXPECT_EQ(nodesIn(folder.path() + "/AutoSaveFiles/" + QString::fromUtf8(name)), 3);
        backups << QString::fromUtf8(name);
    }
    backups.removeDuplicates();
    EXPECT_EQ(backups.size(), names.size());

    // The exception handler's name fits as well.
    const std::string handler = TNetworkForm::FittedBackupName(std::string(252, 'b'), ".trz");
    EXPECT_LE(handler.size(), 255u - 21);
    EXPECT_EQ(handler.substr(handler.size() - 4), ".trz");
}

// A link named like a backup or like the record is replaced by the file,
// never written through to what it points at outside the folder.
TEST_F(FileCommands, ALinkInTheAutoSaveFolderIsReplacedNotWrittenThrough)
{
    const struct {
        const char *writer;
        QString link;
        std::function<void()> write;
    } cases[] = {
        {"automatic save", autoSavePath("No Name"), [this] { form->TimerAutoSaveTimer(); }},
        {"termination signal", autoSavePath("No Name"), [this] { form->AutoSaveBeforeEnding(); }},
        {"record", recordPath(), [this] { form->TimerAutoSaveTimer(); }},
    };
    ASSERT_TRUE(QDir(folder.path()).mkdir("AutoSaveFiles"));
    addTwoTanks();
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.writer);
        const QString victim = filePath("victim.txt");
        {
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("precious");
        }
        QFile::remove(c.link);
        ASSERT_TRUE(QFile::link(victim, c.link));
        c.write();
        EXPECT_EQ(fileBytes(victim), QByteArray("precious"));
        EXPECT_FALSE(QFileInfo(c.link).isSymLink());
        EXPECT_TRUE(QFileInfo(c.link).isFile());
    }
    EXPECT_EQ(nodesIn(autoSavePath("No Name")), 2);
    ASSERT_EQ(RecordLinesIn(folder.path() + "/AutoSaveFiles").size(), 1u);
    EXPECT_EQ(RecordLinesIn(folder.path() + "/AutoSaveFiles").front().Name, QFileInfo(autoSavePath("No Name")).fileName());
    EXPECT_TRUE(dialogs.AllShown());
}

// What killed saves left behind is removed at the next start: only the
// temporaries of this machine's backups and record, and only those whose
// process is gone.
TEST_F(FileCommands, TemporariesOfKilledAutomaticSavesAreRemovedAtTheNextStart)
{
    QProcess gone; // tells its own id and ends
    gone.start("sh", {"-c", "echo $$"});
    ASSERT_TRUE(gone.waitForFinished());
    const QString dead = QString::fromLatin1(gone.readAllStandardOutput().trimmed());
    QProcess running;
    running.start("sleep", {"30"});
    ASSERT_TRUE(running.waitForStarted());
    const QString alive = QString::number(running.processId());

    const QString saves = folder.path() + "/AutoSaveFiles/";
    ASSERT_TRUE(QDir(folder.path()).mkdir("AutoSaveFiles"));
    const QString backup = QFileInfo(autoSavePath("plant")).fileName();
    const QString record = QFileInfo(recordPath()).fileName();
    const QStringList removed{backup + ".tmp" + dead + ".a1B2c3", record + ".tmp" + dead + ".Zz9yY8",
                              QFileInfo(autoSavePath("No Name (tab 2)")).fileName() + ".tmp" + dead};
    const QStringList kept{backup + ".tmp" + alive + ".a1B2c3",         // a save still running
                           "plant_0123456789AB.trz.tmp" + dead + ".a1B2c3", // another machine's
                           "plant.trz.tmp" + dead + ".a1B2c3", backup + ".tmp" + dead + ".toolong", "notes.txt"};
    for (const QString &name : removed + kept) {
        QFile file(saves + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000, 'x'));
    }
    restart({}, std::nullopt);
    for (const QString &name : removed)
        EXPECT_FALSE(QFile::exists(saves + name)) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFile::exists(saves + name)) << name.toStdString();
    running.kill();
    running.waitForFinished();
}

// Many waiting backups: the offer names a few and keeps the rest behind its
// details button, and the box with its buttons fits the screen.
TEST_F(FileCommands, AnOfferOfManyBackupsKeepsItsButtonsOnTheScreen)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("AutoSaveFiles"));
    addTwoTanks();
    QByteArray record;
    QStringList lines;
    for (int i = 1; i <= 41; ++i) {
        const QString backup = autoSavePath(QString("system %1").arg(i, 2, 10, QChar('0')));
        Net().SaveToFile(backup.toStdString());
        const QString origin = filePath(QString("system %1.trz").arg(i, 2, 10, QChar('0')));
        record += QFileInfo(backup).fileName().toUtf8() + "\t" + origin.toUtf8() + "\n";
        lines << offerLine(backup, origin);
    }
    {
        QFile file(recordPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(record);
    }
    restart({}, lines, false);
    const TMessageBoxRequest offer = dialogs.Boxes.back().Request;
    EXPECT_TRUE(offer.Text.contains("    and 39 more: 'Show Details' lists them all.\r"));
    EXPECT_EQ(offer.Details, lines.join(""));

    // The real box on the screen.
    TQtDialogService service;
    int height = 0, bottomOfButtons = 0, screenHeight = 0;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        screenHeight = box->screen()->availableGeometry().height();
        height = box->frameGeometry().height();
        QAbstractButton *no = box->button(QMessageBox::No);
        bottomOfButtons = no->mapTo(box, QPoint(0, no->height())).y();
        no->click();
    });
    EXPECT_EQ(service.ShowMessageBox(offer), DialogNo);
    // 768 pixels at twice the scale.
    EXPECT_LE(height, std::min(screenHeight, 384));
    EXPECT_GT(bottomOfButtons, 0);
    EXPECT_LE(bottomOfButtons, height);
}

// A record that cannot be read may list backups still waiting: it is kept,
// said so at start-up, and no backup in the folder is written over.
TEST_F(FileCommands, ARecordThatCannotBeReadIsKeptAndNoBackupIsWrittenOver)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("AutoSaveFiles"));
    AddNodeAt(Net(), ox, oy);
    Net().SaveToFile(autoSavePath("No Name").toStdString());
    const QByteArray record = QByteArray(1024 * 1024, 'x') + "\n";
    {
        QFile file(recordPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(record);
    }
    restart({}, std::nullopt, false,
            {"The record of backups waiting to be recovered cannot be read:\r\rCannot read " + recordPath() +
             ": the file is larger than 1 MB, the limit for this file.\r\rIt is kept as it is, and no backup in the "
             "AutoSaveFiles folder is written over. Use 'Recover from AutoSave Files' on the File Menu to open one, "
             "or purge the Auto Saved Files to start a new record."});
    addTwoTanks();
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    form->TimerAutoSaveTimer();
    EXPECT_EQ(nodesIn(autoSavePath("No Name")), 1);
    EXPECT_EQ(nodesIn(autoSavePath("No Name (tab 1)")), 2);
    ExpectQuestion("Any changes to the existing system that have not been saved will be lost.\r\r"
                   "Do you wish to continue to close the application?",
                   true);
    ASSERT_TRUE(form->close());
    EXPECT_EQ(fileBytes(recordPath()), record);
}

// A record line the reader cannot take (an escape the writer never makes,
// a backslash at a field's end, a NUL in a name, the record's first line
// again) may have named a backup still waiting: every backup in the folder
// that no readable line names is offered too, kept under a line of its own,
// and no round writes over it.
TEST_F(FileCommands, ABackupWhoseRecordLineIsDamagedIsOfferedAndNeverWrittenOver)
{
    const std::pair<const char *, QByteArray> damaged[] = {
        {"an unknown escape", "plant_" + machine().toUtf8() + ".trz\t" + filePath("plant\\q.trz").toUtf8()},
        {"a trailing backslash", "plant_" + machine().toUtf8() + ".trz\t" + filePath("plant.trz\\").toUtf8()},
        {"a NUL in a name", "plant" + QByteArray(1, '\0') + "_" + machine().toUtf8() + ".trz\t" +
                                filePath("plant.trz").toUtf8()},
        {"the first line again", EscapedRecordMark},
    };
    QDir(folder.path()).mkpath("AutoSaveFiles");
    for (const auto &[what, line] : damaged) {
        SCOPED_TRACE(what);
        for (const QString &name : QDir(folder.path() + "/AutoSaveFiles").entryList(QDir::Files))
            QFile::remove(folder.path() + "/AutoSaveFiles/" + name);
        QFile::remove(filePath("plant.trz"));
        TNetwork one, two;
        AddNodeAt(one, ox, oy);
        AddNodeAt(two, ox, oy);
        AddNodeAt(two, ox + 200, oy);
        one.SaveToFile(autoSavePath("plant").toStdString());
        two.SaveToFile(autoSavePath("B").toStdString());
        {
            QFile record(recordPath());
            ASSERT_TRUE(record.open(QIODevice::WriteOnly));
            record.write(EscapedRecordMark + "\n" + QFileInfo(autoSavePath("B")).fileName().toUtf8() + "\t" +
                         filePath("B.trz").toUtf8() + "\n" + line + "\n");
        }
        restart({}, QStringList{offerLine(autoSavePath("B"), filePath("B.trz")), offerLine(autoSavePath("plant"), "")});
        addTwoTanks();
        dialogs.FileNames.push_back(filePath("plant.trz"));
        form->SaveAs1->trigger();
        AddNodeAt(Net(), ox + 800, oy + 800, Tank);
        form->NetworkStates.SystemUpdatedSinceLoad = true;
        form->TimerAutoSaveTimer();
        EXPECT_EQ(nodesIn(autoSavePath("plant")), 1) << "the backup the damaged line named was written over";
        EXPECT_EQ(nodesIn(autoSavePath("plant (tab 1)")), 3);
        QStringList recorded;
        for (const TRecordLine &kept : RecordLinesIn(folder.path() + "/AutoSaveFiles"))
            recorded << kept.Name;
        EXPECT_TRUE(recorded.contains(QFileInfo(autoSavePath("plant")).fileName())) << recorded.join(", ").toStdString();
        EXPECT_TRUE(recorded.contains(QFileInfo(autoSavePath("B")).fileName())) << recorded.join(", ").toStdString();
        EXPECT_TRUE(dialogs.AllShown());
    }
}

// Every way a tab's unsaved work ends lets its backup go: kept waiting, it
// would be offered at the next start and put older work over the file.
// A.trz holds four nodes; its tab has a fifth, backed up, when it ends.
struct TWorkEnds {
    const char *name;
    std::function<void(class BackupRelease &)> end;
    int nodesInA; // what A.trz holds afterwards
};

void PrintTo(const TWorkEnds &ways, std::ostream *out) { *out << ways.name; }

class BackupRelease : public FileCommands, public ::testing::WithParamInterface<TWorkEnds> {
protected:
    void SetUp() override
    {
        FileCommands::SetUp();
        addTwoTanks();
        AddNodeAt(Net(), ox + 800, oy + 200);
        AddNodeAt(Net(), ox + 800, oy + 400);
        dialogs.FileNames.push_back(filePath("A.trz"));
        form->SaveAs1->trigger();
        ASSERT_EQ(nodesIn(filePath("A.trz")), 4);
        AddNodeAt(Net(), ox + 800, oy + 600);
        form->NetworkStates.SystemUpdatedSinceLoad = true;
        form->TimerAutoSaveTimer();
        ASSERT_EQ(nodesIn(autoSavePath("A")), 5);
        ASSERT_FALSE(RecordLinesIn(folder.path() + "/AutoSaveFiles").empty());
        ASSERT_EQ(RecordLinesIn(folder.path() + "/AutoSaveFiles").front().Name, QFileInfo(autoSavePath("A")).fileName());
        // Another file to open over it.
        TNetwork other;
        AddNodeAt(other, 9000, 6000);
        other.SaveToFile(filePath("B.trz").toStdString());
    }

public:
    void answer(const QString &question, bool yes) { ExpectQuestion(question, yes); }
    void chooseFile(const QString &name) { dialogs.FileNames.push_back(filePath(name)); }
    QString path(const QString &name) const { return filePath(name); }
    TNetworkForm &window() { return *form; }
    void addNode() { AddNodeAt(Net(), ox + 1000, oy + 600); }
    QString nextExample() { return LoadAsNextExample(); }
};

const QString LoseChangesOnLoad = "Any changes to the existing system that have not been saved will be lost.\r\r"
                                  "Do you wish to continue to load a new system?";

const TWorkEnds WaysWorkEnds[] = {
    {"Saved",
     [](BackupRelease &t) {
         t.addNode();
         t.answer(Overwrite, true);
         t.window().Save1->trigger();
     },
     6},
    {"SavedAsAnotherFile",
     [](BackupRelease &t) {
         t.chooseFile("A2.trz");
         t.window().SaveAs1->trigger();
     },
     4},
    {"DiscardedForANewGrid",
     [](BackupRelease &t) {
         t.answer(NewTabQuestion, false);
         t.answer("The current system will be closed. \rAny unsaved changes will be lost. \r\r"
                  "A new grid will be created with the Fluid set to Water.\r\r"
                  "Do you wish to continue with a new grid?",
                  true);
         t.answer(IsometricQuestion, false);
         t.window().FileNew1->trigger();
     },
     4},
    {"DiscardedWithItsTab",
     [](BackupRelease &t) {
         t.window().NewTab1Click();
         t.window().SwitchToTab(1);
         t.answer("Any changes to the system on this tab that have not been saved will be lost.\r\r"
                  "Do you wish to continue to delete the tab?",
                  true);
         t.window().SpeedButtonDeleteTabClick();
     },
     4},
    {"ReplacedByOpen",
     [](BackupRelease &t) {
         t.answer(LoseChangesOnLoad, true);
         t.chooseFile("B.trz");
         t.window().Open1->trigger();
     },
     4},
    {"ReplacedByARecentFile",
     [](BackupRelease &t) {
         t.window().AddRecentFile(t.path("B.trz").toStdString());
         t.answer(LoseChangesOnLoad, true);
         t.window().RecentFile[0]->trigger();
     },
     4},
    {"ReplacedByAnExample", [](BackupRelease &t) { t.nextExample(); }, 4},
};

TEST_P(BackupRelease, TheBackupOfWorkThatEndedIsNotOfferedAgain)
{
    GetParam().end(*this);
    EXPECT_TRUE(dialogs.AllShown());
    // Killed before the next automatic save: nothing waits, so nothing is
    // offered.
    restart({}, std::nullopt);
    EXPECT_EQ(nodesIn(filePath("A.trz")), GetParam().nodesInA);
}

INSTANTIATE_TEST_SUITE_P(FileCommands, BackupRelease, ::testing::ValuesIn(WaysWorkEnds),
                         [](const ::testing::TestParamInfo<TWorkEnds> &info) { return info.param.name; });

// A recovered tab's work exists only in its backup until it is saved: a
// kill before the next round must leave it offered, and nothing may write
// over it meanwhile.
class RecoveredWork : public FileCommands, public ::testing::WithParamInterface<bool> {};

TEST_P(RecoveredWork, StaysOfferedAfterAKillUntilSavedOrGivenUp)
{
    const bool fromTheOffer = GetParam();
    const QString b = filePath("B.trz");
    const QString backup = roundOverUnsavedTanks(b);
    const QByteArray tanks = fileBytes(backup);
    ASSERT_EQ(nodesIn(backup), 3);

    // Killed; recovered at the next start.
    const QStringList offered{offerLine(backup, b)};
    dialogs.FileNames.push_back(backup);
    restart({}, offered, fromTheOffer);
    if (!fromTheOffer)
        form->OpenRecoverfromAutosaveFiles1->trigger();
    ASSERT_EQ(Nodes(), 3);
    ASSERT_EQ(form->CurrentFilename, b.toStdString());
    ASSERT_TRUE(form->NetworkStates.SystemUpdatedSinceLoad);

    // Killed again before any round: offered again, and the next session's
    // rounds (B.trz's saved state open, a new network beside it) leave it be.
    restart({}, offered);
    dialogs.FileNames.push_back(b);
    form->Open1->trigger();
    ASSERT_EQ(Nodes(), 1);
    form->TimerAutoSaveTimer();
    form->NewTab1Click();
    form->TimerAutoSaveTimer();
    EXPECT_EQ(fileBytes(backup), tanks);

    // Recovered and rounds written: the tab's rounds keep that backup.
    form->SwitchToTab(1);
    dialogs.FileNames.push_back(backup);
    form->OpenRecoverfromAutosaveFiles1->trigger();
    ASSERT_EQ(Nodes(), 3);
    AddNodeAt(Net(), ox + 900, oy + 900);
    form->TimerAutoSaveTimer();
    EXPECT_EQ(nodesIn(backup), 4);
    restart({}, QStringList{offerLine(backup, b)});

    // Given up on purpose: no longer offered.
    dialogs.FileNames.push_back(backup);
    form->OpenRecoverfromAutosaveFiles1->trigger();
    ASSERT_EQ(Nodes(), 4);
    ExpectQuestion(NewTabQuestion, false);
    ExpectQuestion("The current system will be closed. \rAny unsaved changes will be lost. \r\r"
                   "A new grid will be created with the Fluid set to Water.\r\r"
                   "Do you wish to continue with a new grid?",
                   true);
    ExpectQuestion(IsometricQuestion, false);
    form->FileNew1->trigger();
    EXPECT_TRUE(dialogs.AllShown());
    restart({}, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(FileCommands, RecoveredWork, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "FromTheStartUpOffer" : "FromTheFileMenu");
                         });

// Two tabs whose backups would have one name, a round written from each in
// turn: at every step of the second round (where a kill may come) each
// record line names a backup of its own file's work, and each tab's work
// of the last completed round is kept.
struct TTwoTabsOfOneName {
    const char *name;
    const char *first, *second; // the tabs' files, empty for never saved
    bool sessionEnds;           // the round the session's end writes
};

void PrintTo(const TTwoTabsOfOneName &tabs, std::ostream *out) { *out << tabs.name; }

class RoundAfterATabSwitch : public FileCommands, public ::testing::WithParamInterface<TTwoTabsOfOneName> {
protected:
    // Nodes added to the current tab's network, not saved.
    void edit(int nodesToAdd)
    {
        for (int node = 0; node < nodesToAdd; ++node)
            AddNodeAt(Net(), ox + 200 + 80 * Nodes(), oy + 200);
        form->NetworkStates.SystemUpdatedSinceLoad = true;
    }
    void saveAs(const char *file)
    {
        if (*file == '\0')
            return;
        const QString path = filePath(file);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        dialogs.FileNames.push_back(path);
        form->SaveAs1->trigger();
    }
    QString autoSaveFolder() const { return folder.path() + "/AutoSaveFiles"; }
    QString origin(const char *file) const { return *file == '\0' ? QString() : filePath(file); }
};

TEST_P(RoundAfterATabSwitch, NeverWritesOneTabOverAnothersBackup)
{
    const TTwoTabsOfOneName tabs = GetParam();
    saveAs(tabs.first);
    edit(1);
    form->NewTab1Click();
    saveAs(tabs.second);
    edit(2);
    form->SwitchToTab(1);
    const QByteArray first = tabBytes(*form, 1), second = tabBytes(*form, 2);
    form->TimerAutoSaveTimer();
    const std::vector<TRecordLine> before = RecordLinesIn(autoSaveFolder());
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(MisplacedWork(autoSaveFolder(), before,
                            {{origin(tabs.first), {first}}, {origin(tabs.second), {second}}}),
              "");

    // More work on each, and the next round from the other tab.
    edit(1);
    form->SwitchToTab(2);
    edit(1);
    const QByteArray firstNow = tabBytes(*form, 1), secondNow = tabBytes(*form, 2);
    const std::vector<TKeptWork> kept{{origin(tabs.first), {first, firstNow}},
                                      {origin(tabs.second), {second, secondNow}}};
    // The folder as a kill would leave it before each file the round writes
    // and after the last.
    QTemporaryDir snapshots;
    int steps = 0;
    form->BackupRoundStep = [&](const std::string &) {
        const QString copy = snapshots.path() + "/" + QString::number(++steps);
        QDir().mkpath(copy);
        for (const QString &name : QDir(autoSaveFolder()).entryList(QDir::Files))
            QFile::copy(autoSaveFolder() + "/" + name, copy + "/" + name);
    };
    if (tabs.sessionEnds)
        form->AutoSaveBeforeEnding();
    else
        form->TimerAutoSaveTimer();
    form->BackupRoundStep = nullptr;
    EXPECT_EQ(steps, 4); // two backups, the record, the end
    for (int step = 1; step <= steps; ++step) {
        const QString copy = snapshots.path() + "/" + QString::number(step);
        EXPECT_EQ(MisplacedWork(copy, RecordLinesIn(copy), kept), "") << "killed at step " << step;
    }
    // Each tab kept the name it had.
    const std::vector<TRecordLine> after = RecordLinesIn(autoSaveFolder());
    ASSERT_EQ(after.size(), 2u);
    for (const TRecordLine &line : before)
        EXPECT_TRUE(std::any_of(after.begin(), after.end(),
                                [&line](const TRecordLine &now) {
                                    return now.Name == line.Name && now.Origin == line.Origin;
                                }))
            << line.Name.toStdString();
    EXPECT_EQ(MisplacedWork(autoSaveFolder(), after,
                            {{origin(tabs.first), {firstNow}}, {origin(tabs.second), {secondNow}}}),
              "");
}

const TTwoTabsOfOneName TabsOfOneName[] = {
    {"TwoNeverSavedTabs", "", "", false},
    {"OneFileNameFromTwoFolders", "one/A.trz", "two/A.trz", false},
    {"TwoNeverSavedTabsAsTheSessionEnds", "", "", true},
    {"OneFileNameFromTwoFoldersAsTheSessionEnds", "one/A.trz", "two/A.trz", true},
};

INSTANTIATE_TEST_SUITE_P(FileCommands, RoundAfterATabSwitch, ::testing::ValuesIn(TabsOfOneName),
                         [](const ::testing::TestParamInfo<TTwoTabsOfOneName> &info) { return info.param.name; });

// A disk with room for one tab's backup but not the other's: each tab's
// last good backup stays, never another tab's network in its place.
TEST_F(FullDisk, ARoundThatDoesNotFitKeepsEachTabsLastGoodBackup)
{
    const QString autoSaveFolder = disk + "/user/AutoSaveFiles";
    AddNodeAt(Net(), ox + 200, oy + 200);
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    form->NewTab1Click();
    AddNodeAt(Net(), ox + 200, oy + 200);
    AddNodeAt(Net(), ox + 400, oy + 200);
    form->NetworkStates.SystemUpdatedSinceLoad = true;
    form->SwitchToTab(1);
    const QByteArray first = tabBytes(*form, 1), secondOld = tabBytes(*form, 2);
    form->TimerAutoSaveTimer();
    ASSERT_EQ(MisplacedWork(autoSaveFolder, RecordLinesIn(autoSaveFolder), {{"", {first}}, {"", {secondOld}}}), "");

    // The first tab grows past what the disk can take; the second fits.
    for (int node = 0; node < 400; ++node)
        AddNodeAt(Net(), ox + 40 * (node % 100), oy + 400 + 40 * (node / 100));
    form->SwitchToTab(2);
    AddNodeAt(Net(), ox + 600, oy + 200);
    fill();
    {
        QFile filler(disk + "/filler");
        ASSERT_TRUE(filler.resize(filler.size() - 3 * 4096)); // room for a small backup only
    }
    ASSERT_GT(tabBytes(*form, 1).size(), 4 * 4096) << "the first tab must not fit";
    dialogs.Expect(TDialogKind::Information,
                   "Autosave of current file failed.\r\rThe disk that holds the Auto Save Folder: " + autoSaveFolder +
                       "/ is full.\r\rPlease make room on the disk; automatic saving tries again every five "
                       "minutes.\r\rYou can use the option on the File Menu to Purge the Auto Saved Files folder. ");
    form->TimerAutoSaveTimer();
    EXPECT_TRUE(dialogs.AllShown());
    const QByteArray secondNow = tabBytes(*form, 2);
    // The first tab's last good backup stays, and the second tab's work is
    // its own backup.
    EXPECT_EQ(MisplacedWork(autoSaveFolder, RecordLinesIn(autoSaveFolder),
                            {{"", {first}}, {"", {secondOld, secondNow}}}),
              "");
    QStringList held;
    for (const TRecordLine &line : RecordLinesIn(autoSaveFolder))
        held << QString::number(nodesIn(autoSaveFolder + "/" + line.Name));
    held.sort();
    EXPECT_EQ(held.join(","), "1,3");
}

} // namespace
} // namespace tessaran::test
