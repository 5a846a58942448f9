// The program as a packaged installation runs it: installed read-only by
// another user, run by a user who owns nothing of it, everything it writes
// going to that user's own folders. Started by installed_program_test.sh,
// which installs the build, takes write access away, runs these tests under a
// throw-away user id and then looks for anything written elsewhere.

#include "Main_Window_Fixture.h"

#include "app/Program_Folder.h"
#include "dialogs/Fitting_Manager_Form.h"
#include "dialogs/Fitting_Sudden_Forms.h"
#include "dialogs/Fluid_Manager_Form.h"
#include "dialogs/String_Grid_Procedures.h"
#include "model/Fitting_Set_Class.h"
#include "network/Network_Class.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"
#include "platform/Stream.h"
#include "support/qt/Scripted_Dialogs.h"
#include "units/widgets/RightEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace tessaran::test {
namespace {

QString installedPrefix() { return QString::fromLocal8Bit(qgetenv("TESSARAN_INSTALLED_PREFIX")); }

void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

// Every file of a folder with its size and time of change.
std::map<QString, QString> folderState(const QString &folder)
{
    std::map<QString, QString> state;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        state[file.filePath()] =
            QString::number(file.size()) + " " + file.lastModified().toString(Qt::ISODateWithMs);
    }
    return state;
}

class InstalledProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (installedPrefix().isEmpty())
            GTEST_SKIP() << "run by installed_program_test.sh from an installation";
        savedName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName("Tessaran");
        SetProgramFolder((installedPrefix() + "/share/tessaran").toStdString());
        installationBefore = folderState(installedPrefix());
    }
    void TearDown() override
    {
        if (installedPrefix().isEmpty())
            return;
        EXPECT_EQ(folderState(installedPrefix()), installationBefore) << "the installation was written";
        SetProgramFolder("");
        QCoreApplication::setApplicationName(savedName);
    }

    QString savedName;
    std::map<QString, QString> installationBefore;
};

TEST_F(InstalledProgram, TheInstalledProgramFindsItsTablesOpensAFileAndMakesTheUsersFolder)
{
    const QString xdgData = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    const QString data = xdgData + "/Tessaran";
    ASSERT_FALSE(QFileInfo::exists(data)) << "run once per fresh user";
    ASSERT_TRUE(QDir().mkpath(xdgData));
    const QString file = xdgData + "/two_tanks.trz";
    {
        TNetwork network;
        TNode tank;
        tank.NodeType = Tank;
        tank.x = 800;
        tank.y = 800;
        network.AddNode(tank);
        network.SaveToFile(file.toStdString());
    }
    QProcess program;
    program.start(installedPrefix() + "/bin/tessaran", {file});
    ASSERT_TRUE(program.waitForStarted());
    // The file given joins the recent-file list once start-up is through:
    // a start-up message (no tables found) would still be waiting for its OK.
    const auto opened = [&] {
        for (const QString &name : QDir(data + "/RecentFiles").entryList({"RecentFiles*.txt"}, QDir::Files)) {
            QFile list(data + "/RecentFiles/" + name);
            if (list.open(QIODevice::ReadOnly) && list.readAll().contains(file.toLocal8Bit()))
                return true;
        }
        return false;
    };
    QElapsedTimer timer;
    timer.start();
    while (!opened() && timer.elapsed() < 30000 && program.state() == QProcess::Running)
        QTest::qWait(100);
    EXPECT_TRUE(opened());
    EXPECT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    // Logout or shutdown asks with SIGTERM: the program keeps what it can
    // and ends by itself.
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
}

TEST_F(InstalledProgram, TheMenuEntrysIconIsAPicture)
{
    QImageReader icon(installedPrefix() + "/share/icons/hicolor/scalable/apps/tessaran.svg");
    icon.setScaledSize(QSize(48, 48));
    const QImage picture = icon.read();
    ASSERT_FALSE(picture.isNull()) << icon.errorString().toStdString();
    EXPECT_EQ(picture.size(), QSize(48, 48));
}

TEST_F(InstalledProgram, DrawSaveAutosaveAFluidAFittingAndAPdfGoToTheUsersFoldersAndLoadBack)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(data.startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")))) << data.toStdString();
    EXPECT_EQ(UserDataFolder(), (data + "/").toStdString());

    TScriptedDialogs dialogs; // a message box at start-up or after fails the test
    auto form = StartMainWindow();
    // The shipped tables are read where they are installed.
    EXPECT_GT(form->FittingSet->FittingCount, 100);
    EXPECT_GT(form->PipeNominalSizeSet->PipeCount, 100);

    // Draw two tanks joined by a pipe, with the tools as a user would.
    TNetwork &network = *form->CurrentNetwork;
    TNode tank;
    tank.NodeType = Tank;
    tank.x = 800;
    tank.y = 800;
    const int first = network.AddNode(tank);
    tank.x = 1600;
    const int second = network.AddNode(tank);
    TPipe pipe;
    pipe.FluidZoneIndex = 1;
    network.AddPipeLink(first, second, pipe);

    // The Open dialog starts in the user's own systems folder, made for it.
    const QString systems = data + "/TessaranSystems";
    // The drawn network is saved nowhere yet: Open asks before it goes on.
    dialogs.Expect(TDialogKind::Confirmation,
                   "Any changes to the existing system that have not been saved will be lost.\r\r"
                   "Do you wish to continue to load a new system?",
                   DialogYes);
    dialogs.FileNames.push_back(std::nullopt);
    form->Open1Click();
    EXPECT_EQ(dialogs.FileDialogs.back().Folder, systems + "/");
    EXPECT_TRUE(QFileInfo(systems).isDir());

    form->NetworkStates.SystemUpdatedSinceLoad = true;
    dialogs.FileNames.push_back(systems + "/plant.trz");
    form->SaveFileAs();
    ASSERT_TRUE(QFile::exists(systems + "/plant.trz"));
    EXPECT_EQ(form->CurrentFilename, (systems + "/plant.trz").toStdString());
    EXPECT_FALSE(QDir(data + "/RecentFiles").entryList({"RecentFiles*.txt"}, QDir::Files).isEmpty());

    form->TimerAutoSaveTimer();
    const QString autoSaved = QString::fromStdString(form->AutoSaveFileName());
    EXPECT_TRUE(autoSaved.startsWith(data + "/AutoSaveFiles/plant_")) << autoSaved.toStdString();
    EXPECT_TRUE(QFile::exists(autoSaved));

    // The drawing's PDF waits in the user's cache folder for the viewer.
    form->CreatePDFSystemDrawingClick();
    ASSERT_EQ(dialogs.Opened.size(), 1u);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    EXPECT_TRUE(dialogs.Opened[0].startsWith(cache + "/")) << dialogs.Opened[0].toStdString();
    EXPECT_TRUE(dialogs.Opened[0].endsWith("/TRZ_IMG_plant.pdf"));
    EXPECT_TRUE(QFile::exists(dialogs.Opened[0]));

    // A fluid of the user's own.
    {
        TFluidDataManagerForm fluids;
        fluids.ProgramFolder = ProgramFolder();
        fluids.UserFolder = UserDataFolder();
        TFluid zone;
        zone.SetToWater();
        bool saved = false;
        dialogs.Expect(TDialogKind::Confirmation, "Add new fluid data to Fluid database.\rProceed with this operation?",
                       DialogYes);
        QTimer::singleShot(0, [&] {
            Click(fluids.CreateNewEntryBitBtn);
            QLineEdit *boxes[] = {fluids.User.Name,    fluids.User.Formula,   fluids.User.Temperature,
                                  fluids.User.Pressure, fluids.User.Density, fluids.User.Viscosity,
                                  fluids.User.LastValue};
            const char *texts[] = {"Brine 20%", "NaCl", "68", "0", "71.2", "1.9", "0.3"};
            for (int i = 0; i < 7; ++i)
                boxes[i]->setText(texts[i]);
            Click(fluids.AddNewEntryBitBtn);
            Click(fluids.RevertToOriginalBitBtn);
        });
        fluids.OpenFluidDataManager(zone, saved, false, false);
    }
    EXPECT_TRUE(QFile::exists(data + "/FluidTables/trn_Liquids.trliu"));

    // A fitting of the user's own.
    {
        TFittingManagerForm fittings;
        fittings.ProgramFolder = ProgramFolder();
        fittings.UserFolder = UserDataFolder();
        TFittingSet onPipe(TFittingManagerForm::PipeFittingSetSize);
        QTimer::singleShot(0, [&] {
            QCoreApplication::processEvents();
            QTimer::singleShot(0, [&] {
                TSuddenContractionCalculationForm *calculator = fittings.SuddenContractionCalculationForm;
                calculator->LargeDiameterEdit->setText("2");
                calculator->SmallDiameterEdit->setText("1");
                Click(calculator->CreateNewFittingBitBtn);
            });
            Click(fittings.SuddenContractionBitBtn);
            dialogs.Expect(TDialogKind::Confirmation,
                           "Add new fitting data to Fitting database.\rProceed with this operation?", DialogYes);
            Click(fittings.SaveNewEntryBitBtn);
            fittings.reject();
        });
        fittings.OpenFittingManager(onPipe, 1, "P1", 50, false, EntryFitting);
    }
    EXPECT_TRUE(QFile::exists(data + "/FittingTables/Trn_Fittings.trfiu"));
    EXPECT_TRUE(dialogs.AllShown());
    form.reset();

    // What was saved loads back.
    TNetwork loaded;
    TMemoryStream stream;
    stream.LoadFromFile((systems + "/plant.trz").toStdString());
    ASSERT_TRUE(loaded.Load(stream));
    EXPECT_EQ(loaded.GetNodeCount(), 2);
    TFluidDataManagerForm fluids;
    fluids.ProgramFolder = ProgramFolder();
    fluids.UserFolder = UserDataFolder();
    TFittingManagerForm fittings;
    fittings.ProgramFolder = ProgramFolder();
    fittings.UserFolder = UserDataFolder();
    TFluid zone;
    bool saved = false;
    QTimer::singleShot(0, [&] {
        EXPECT_GE(fluids.FluidDataSet.FindEntryNameId("Brine 20%"), 1);
        EXPECT_GE(fluids.FluidDataSet.FindEntryNameId("Water"), 1);
        Click(fluids.RevertToOriginalBitBtn);
    });
    fluids.OpenFluidDataManager(zone, saved, false, false);
    TFittingSet onPipe(TFittingManagerForm::PipeFittingSetSize);
    QTimer::singleShot(0, [&] {
        QCoreApplication::processEvents();
        bool found = false;
        for (int row = 1; row < fittings.FittingDataStringGrid->RowCount(); ++row)
            found = found || fittings.FittingDataStringGrid->Cells(6, row) == "Sudden contraction";
        EXPECT_TRUE(found);
        fittings.reject();
    });
    fittings.OpenFittingManager(onPipe, 1, "P1", 50, false, EntryFitting);
}

// An example lies in the installation, which the user cannot write: Save As
// of it starts in the user's documents folder, or, without one, in the
// user's own systems folder, where Open starts too.
TEST_F(InstalledProgram, SaveAsOfAnExampleStartsWhereTheUserCanWrite)
{
    const QString example = installedPrefix() + "/share/tessaran/ExampleSystems/Common_Gravity_Transfer.trz";
    ASSERT_FALSE(QFileInfo(QFileInfo(example).absolutePath()).isWritable());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(documents.isEmpty());
    QDir(documents).removeRecursively();
    const QString systems =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/TessaranSystems/";

    TScriptedDialogs dialogs;
    auto form = StartMainWindow();
    form->LoadFileName(example.toStdString());
    ASSERT_EQ(form->CurrentFilename, example.toStdString());
    dialogs.FileNames.push_back(std::nullopt);
    form->SaveFileAs();
    ASSERT_FALSE(dialogs.FileDialogs.empty());
    EXPECT_EQ(dialogs.FileDialogs.back().Folder.toStdString(), systems.toStdString());
    EXPECT_EQ(dialogs.FileDialogs.back().FileName, "Common_Gravity_Transfer.trz");

    ASSERT_TRUE(QDir().mkpath(documents));
    dialogs.FileNames.push_back(std::nullopt);
    form->SaveFileAs();
    EXPECT_EQ(dialogs.FileDialogs.back().Folder.toStdString(), documents.toStdString());
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_EQ(form->CurrentFilename, example.toStdString());
}

} // namespace
} // namespace tessaran::test
