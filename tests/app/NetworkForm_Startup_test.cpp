#include "Main_Window_Fixture.h"

#include "app/Locale_Units.h"
#include "app/Splash_Screen_Form.h"
#include "app/Status_Bar.h"
#include "model/Fitting_Set_Class.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"
#include "platform/Stream.h"
#include "pumps/Pump_Database_Class.h"
#include "support/Test_Paths.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>

namespace tessaran::test {
namespace {

using StartUp = MainWindowTest;

TEST_F(StartUp, MissingFittingTablesAreReportedWithThePathAndStartUpGoesOn)
{
    // Both errors were expected by the fixture, in this order, naming the
    // file and the folder.
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_TRUE(form->FormInitialised);
    ASSERT_TRUE(form->FittingSet);
    EXPECT_EQ(form->FittingSet->FittingCount, 0);
    ASSERT_TRUE(form->PumpDatabase);
    EXPECT_EQ(form->PumpDatabase->pumpCount, 0);

    // The working state after the first show.
    EXPECT_EQ(form->windowTitle(), " Tessaran v7.40");
    EXPECT_EQ(form->CurrentTabIndex, 1);
    EXPECT_EQ(form->TabControl1->count(), 1);
    EXPECT_EQ(form->TabControl1->tabText(0), "No Name");
    for (int tab = 1; tab <= 4; ++tab)
        EXPECT_EQ(form->NetworkTabs[static_cast<std::size_t>(tab)].NetworkIndex, tab);
    EXPECT_EQ(form->CurrentNetwork, form->Networks[1].get());
    EXPECT_EQ(form->DrawingObject, DrawingPipeAdd);
    EXPECT_EQ(form->StatusBar1->Panels[2].Text,
              " Add Pipes: Left click to select node. Left Click to draw pipe. Right click to stop rubber banding.");
    EXPECT_FALSE(form->BitBtnQuickStartGuide->isVisibleTo(form.get()));
    EXPECT_TRUE(form->BitBtnLoadExamples->isVisibleTo(form.get()));
    EXPECT_EQ(form->TimerAutoSave->interval(), 300000);
    EXPECT_FALSE(form->CreatePDFCustomizedReport->isEnabled());
    for (int slot = 2; slot <= 17; ++slot)
        EXPECT_FALSE(form->Cursors[static_cast<std::size_t>(slot)].pixmap().isNull()) << slot;
}

TEST_F(StartUp, TheUsersCountryChoosesInchesOrMetres)
{
    struct Case {
        const char *locale;
        bool inches;
    };
    for (const Case &c : {Case{"en_US", true}, Case{"en_CA", true}, Case{"en_GB", false}, Case{"de_DE", false},
                          Case{"C", false}}) {
        const std::string code = CountryCodeText(QLocale(c.locale).territory());
        form->SetLengthUnitFromCountryCode(code);
        EXPECT_EQ(form->CurrentNetwork->ConfigOptions.UnitOfLength, c.inches ? unt_inch : unt_m) << c.locale;
        EXPECT_EQ(form->RadioButtonImperialUnits->isChecked(), c.inches) << c.locale;
        EXPECT_EQ(form->RadioButtonMetricUnits->isChecked(), !c.inches) << c.locale;
    }
}

TEST_F(StartUp, ClosingAsksAboutEveryTabWithUnsavedChanges)
{
    form->NewTab1Click();
    form->NewTab1Click(); // tabs 1, 2, 3; tab 3 current with nothing unsaved
    for (int tab : {1, 2})
        AddNodeAt(*form->NetworkOfTab(tab), 400, 400, Tank);
    const QString question = "Any changes to the existing system that have not been saved will be lost.\r\r"
                             "Do you wish to continue to close the application?";

    ExpectQuestion(question, true);
    ExpectQuestion(question, false);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->CurrentTabIndex, 2); // the tab asked about is on view

    ExpectQuestion(question, true);
    ExpectQuestion(question, true);
    EXPECT_TRUE(form->close());
}

TEST_F(StartUp, ClosingWithNothingUnsavedAsksNothing)
{
    const int before = BoxesShown();
    EXPECT_TRUE(form->close());
    EXPECT_EQ(BoxesShown(), before);
}

TEST_F(StartUp, TheExceptionHandlerOffersABackupAndReportsAFailedOne)
{
    const QString autoSave = folder.path() + "/AutoSaveFiles/";
    // A network never saved is backed up under the name its tab shows.
    const QString question = "A backup of your current system is automatically saved periodically in\r\r" +
                             folder.path() + "/AutoSaveFiles\r\r" +
                             "Do you wish to also try and save your current system now as \r\r" + autoSave +
                             "No Name.trz?\r\r";
    const QString closing = "The Tessaran application will now be closed.\r\r"
                            "You may then restart Tessaran and continue with your work.\r\r";
    // A plain file stands where the folder should be made: the write fails and says so.
    {
        QFile blocker(folder.path() + "/AutoSaveFiles");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ExpectQuestion(question, true);
    dialogs.Expect(TDialogKind::Information,
                   "Autosave of current file failed.\r\rCould not write the file:\r" + autoSave +
                       "No Name.trz\r\rThe error was: Cannot create file " + autoSave + "No Name.trz: Not a directory");
    dialogs.Expect(TDialogKind::Information, closing);
    form->GlobalExceptionHandler(std::runtime_error("boom"));
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_FALSE(form->TimerAutoSave->isActive());

    // A missing folder is made, and the network is written and loads back.
    ASSERT_TRUE(QFile::remove(folder.path() + "/AutoSaveFiles"));
    AddNodeAt(*form->CurrentNetwork, 400, 400, Tank);
    ExpectQuestion(question, true);
    dialogs.Expect(TDialogKind::Information, closing);
    form->GlobalExceptionHandler(std::runtime_error("boom"));
    ASSERT_TRUE(QFile::exists(autoSave + "No Name.trz"));
    TNetwork loaded;
    TMemoryStream stream;
    stream.LoadFromFile((autoSave + "No Name.trz").toStdString());
    ASSERT_TRUE(loaded.Load(stream));
    EXPECT_EQ(loaded.GetNodeCount(), 1);
}

TEST_F(StartUp, AFailureDuringACalculationClosesWithoutABackup)
{
    // The folder is there, so only the calculation keeps the question away:
    // the network then holds the solver's prepared links and stand-in items.
    ASSERT_TRUE(QDir(folder.path()).mkdir("AutoSaveFiles"));
    AddNodeAt(*form->CurrentNetwork, 400, 400, Tank);
    dialogs.Expect(TDialogKind::Information, "The Tessaran application will now be closed.\r\r"
                                             "You may then restart Tessaran and continue with your work.\r\r");
    // The tank was never saved: the close asks about it.
    ExpectQuestion("Any changes to the existing system that have not been saved will be lost.\r\r"
                   "Do you wish to continue to close the application?",
                   true);
    bool handled = false;
    QTimer::singleShot(0, form.get(), [&] {
        EXPECT_TRUE(form->CurrentNetwork->IsCalculating());
        form->GlobalExceptionHandler(std::runtime_error("boom"));
        handled = true;
    });
    bool solved = false, solutionOk = false;
    TResultsLog log, privateLog;
    // The solver lets the window's events run as it starts.
    form->CurrentNetwork->SolveNetworkCompressibleIsothermalNodeAdjustments(solved, solutionOk, log, privateLog);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_FALSE(QFile::exists(folder.path() + "/AutoSaveFiles/No Name.trz"));
    EXPECT_FALSE(QFile::exists(folder.path() + "/AutoSaveFiles/.trz"));
}

TEST_F(StartUp, AboutShowsTheSplashUntilItsTimerOrAClick)
{
    QApplication::processEvents();
    form->About1Click();
    EXPECT_TRUE(form->SplashScreenForm->isVisible());
    EXPECT_EQ(form->TimerSplashOff->interval(), 6000);
    EXPECT_EQ(form->SplashScreenForm->LabelVersion->text(), "Version 7.40");
    form->SplashScreenForm->Image1Click();
    EXPECT_FALSE(form->TimerSplashOff->isActive());
    EXPECT_TRUE(form->SplashScreenForm->TimerFadeOut->isActive());
    EXPECT_EQ(form->SplashScreenForm->TimerFadeOut->interval(), 25);
    // 255 in steps of 12: 21 steps down, the 22nd closes.
    for (int tick = 0; tick < 21; ++tick)
        form->SplashScreenForm->TimerFadeOutTimer();
    EXPECT_EQ(form->SplashScreenForm->AlphaBlendValue(), 255 - 21 * 12);
    form->SplashScreenForm->TimerFadeOutTimer();
    EXPECT_EQ(form->SplashScreenForm->AlphaBlendValue(), 0);
    EXPECT_FALSE(form->SplashScreenForm->isVisible());
}

// An oversized pipe table among the user's gives one message box at
// start-up, listing its lines that were not loaded or added and the
// shipped tables that found no room after it.
TEST(StartUpWithShippedData, AnOversizedPipeTableGivesOneMessageListingItsLines)
{
    namespace fs = std::filesystem;
    SetProgramFolder(tessaran::test::SourceDir() + "/data");
    QTemporaryDir user;
    SetUserDataFolder(user.path().toStdString());
    const fs::path tables = fs::path(UserDataFolder() + "PipeTables");
    fs::create_directories(tables);
    const fs::path oversized = tables / "A_Oversized.trpi";
    {
        std::ofstream out(oversized, std::ios::binary);
        out << "1.05~|~~|~\r\n";
        for (int i = 1; i <= 6000; ++i)
            out << "Aluminium~|~Big~|~0.000059055~|~" << i << "~|~" << i << " mm~|~-~|~0.04~|~" << (1 + i % 50)
                << "~|~0.1\r\n";
    }
    // The default table's rows come first; the shipped tables all sort after
    // the oversized one.
    int defaultRows = 0;
    std::vector<std::string> shipped;
    for (const auto &entry : fs::directory_iterator(tessaran::test::SourceDir() + "/data/PipeTables")) {
        if (entry.path().extension() == ".trpi")
            shipped.push_back(entry.path().filename().string());
        if (entry.path().extension() == ".trpin") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string line;
            while (std::getline(in, line))
                defaultRows += line.find("~|~") != std::string::npos ? 1 : 0;
            --defaultRows; // the header line
        }
    }
    std::sort(shipped.begin(), shipped.end());
    ASSERT_GT(defaultRows, 0);
    ASSERT_GT(shipped.size(), 10u);
    std::string expected = "File too large. Max Pipes allowed in file is 5000.\rLines 5002 to 6001 of " +
                           oversized.string() + " were not loaded.\r\rPipe Nominal Size set File too large. Max "
                           "Pipes allowed in file is 5000.\rLines " + std::to_string(5000 - defaultRows + 2) +
                           " to 5001 of " + oversized.string() + " were not added.\r\rThe pipe database is full "
                           "(5000 pipe sizes), so these pipe tables were not added:";
    for (const std::string &name : shipped)
        expected += "\r" + name;
    {
        TScriptedDialogs dialogs;
        dialogs.Expect(TDialogKind::Information, QString::fromStdString(expected));
        auto form = StartMainWindow();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(dialogs.Boxes.size(), 1u);
        EXPECT_EQ(form->PipeNominalSizeSet->PipeCount, 5000);
    }
    SetProgramFolder("");
    SetUserDataFolder("");
}

} // namespace
} // namespace tessaran::test

namespace tessaran::test {
namespace {

// The splash stays on top while it shows: a message shown under it would
// leave the start-up looking hung.
class StartUpMessagesAfterTheSplash : public MainWindowTest {
protected:
    void Start() override
    {
        dialogs.OnMessageBox = [this](const TMessageBoxRequest &) {
            splashShownAtMessage.push_back(form->SplashScreenForm->isVisible());
        };
        MainWindowTest::Start();
        dialogs.OnMessageBox = nullptr;
    }
    std::vector<bool> splashShownAtMessage;
};

TEST_F(StartUpMessagesAfterTheSplash, TheMessagesWaitUntilTheSplashIsGone)
{
    // The bare program folder's two messages (fittings, pipe tables).
    EXPECT_EQ(splashShownAtMessage, (std::vector<bool>{false, false}));
    EXPECT_TRUE(dialogs.AllShown());
}

TEST(StartUpWithoutAUserFolder, OneMessageNamesTheFolderAndSavingStillWorks)
{
    QTemporaryDir folder;
    SetProgramFolder(tessaran::test::SourceDir() + "/data");
    // A plain file where the user's folder would be made: nothing can be written there.
    const QString blocker = folder.path() + "/blocker";
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const std::string user = (blocker + "/Tessaran/").toStdString();
    SetUserDataFolder(user);
    {
        TScriptedDialogs dialogs; // any other message box fails the test
        dialogs.Expect(TDialogKind::Warning, QString::fromStdString(UnwritableFolderMessage(user)));
        auto form = StartMainWindow();
        ASSERT_TRUE(dialogs.AllShown());
        EXPECT_TRUE(dialogs.Boxes.front().Request.Text.contains(blocker + "/Tessaran\r"));

        // A system saved elsewhere is written and the program stays open; the
        // recent-file list and the autosave say nothing more.
        AddNodeAt(*form->CurrentNetwork, 400, 400, Tank);
        form->NetworkStates.SystemUpdatedSinceLoad = true;
        form->CurrentFilename = (folder.path() + "/plant.trz").toStdString();
        EXPECT_NO_THROW(form->SaveFile());
        EXPECT_TRUE(QFile::exists(folder.path() + "/plant.trz"));
        EXPECT_FALSE(form->NetworkStates.SystemUpdatedSinceLoad);
        form->TimerAutoSaveTimer();
        QApplication::processEvents();
        EXPECT_EQ(dialogs.Boxes.size(), 1u);
        EXPECT_TRUE(form->isVisible());
    }
    SetProgramFolder("");
    SetUserDataFolder("");
}

// A pipe, a link to an endless device or a huge file where the standard
// fittings table should be is refused at once with its reason, and start-up
// goes on.
TEST(StartUpWithAFittingsTableThatIsNoFile, IsRefusedAtOnceWithItsReason)
{
    struct Case {
        const char *what;
        std::function<void(const QString &)> make;
        QString why;
    };
    const Case cases[] = {
        {"a pipe", [](const QString &path) { ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0); },
         ": it is not a regular file."},
        {"a link to /dev/zero", [](const QString &path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); },
         ": it is not a regular file."},
        {"a file beyond the bound",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(MaxReadFileBytes + 1));
         },
         ": the file is larger than 64 MB, the limit for this file."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        SetProgramFolder(folder.path().toStdString());
        SetUserDataFolder(folder.path().toStdString());
        QDir(folder.path()).mkdir("FittingTables");
        const QString table = folder.path() + "/FittingTables/Trn_Fittings.trfi";
        c.make(table);
        {
            TScriptedDialogs dialogs;
            dialogs.Expect(TDialogKind::Information,
                           "Error reading Fittings database file.\r\rCannot read " + table + c.why + "\r");
            dialogs.Expect(TDialogKind::Information,
                           "Error reading Pipe database files.\r\rPlease check read/write file permissions on:\r" +
                               folder.path() + "/PipeTables");
            auto form = StartMainWindow();
            EXPECT_TRUE(dialogs.AllShown());
            EXPECT_TRUE(form->FormInitialised);
            EXPECT_EQ(form->FittingSet->FittingCount, 0);
        }
        SetProgramFolder("");
        SetUserDataFolder("");
    }
}

TEST(StartUpWithShippedData, TheFittingsAndPipeTablesLoadWithoutAMessage)
{
    SetProgramFolder(tessaran::test::SourceDir() + "/data");
    QTemporaryDir user;
    SetUserDataFolder(user.path().toStdString());
    {
        TScriptedDialogs dialogs; // any message box fails the test
        auto form = StartMainWindow();
        EXPECT_GT(form->FittingSet->FittingCount, 100);
        EXPECT_GT(form->PipeNominalSizeSet->PipeCount, 100);
        EXPECT_GT(form->PipeNominalSizeSet->MaterialCount, 5);
        // The recent-file list is made in the user's folder, not among the shipped data.
        EXPECT_TRUE(QDir(user.path() + "/RecentFiles").exists());
    }
    EXPECT_FALSE(QDir(QString::fromStdString(tessaran::test::SourceDir() + "/data/RecentFiles")).exists());
    SetProgramFolder("");
    SetUserDataFolder("");
}

} // namespace
} // namespace tessaran::test
