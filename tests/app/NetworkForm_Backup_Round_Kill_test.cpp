// A kill at any moment of a backup round: the real window, in a process of
// its own, holds unsaved work with pictures on three tabs (one never saved,
// two saved and changed since) and runs its first round in a fresh folder;
// the process is killed (SIGKILL) at a seeded random moment of that round.
// A fresh start in the same folders must then offer every tab's work that
// a backup holds (a round killed after its end: every tab's): no tab's work
// may be left in a backup that no record line names, where nothing offers
// it and the next round writes over it.
//
// TESSARAN_ROUND_KILLS sets how many kills run (default 3),
// TESSARAN_ROUND_KILL_SEED the seed of their moments.
#include "Main_Window_Fixture.h"
#include "support/qt/Queued_Dialogs.h"

#include "app/Program_Folder.h"
#include "platform/Stream.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <random>
#include <thread>

#include <unistd.h>

namespace tessaran::test {
namespace {

const char *const FolderVariable = "TESSARAN_ROUND_KILL_DIR";
constexpr int Tabs = 3;

// Answers every box: No to each question, OK to the rest; file dialogs take
// the queued names.
class TAnsweringDialogs : public TQueuedDialogs {
protected:
    TDialogButton Answer(const TMessageBoxRequest &request) override
    {
        if (request.Kind == TDialogKind::Confirmation)
            return DialogNo;
        return (request.Buttons & DialogOk) ? DialogOk : DialogNone;
    }
};

QString originOf(const QString &home, int tab)
{
    return tab == 1 ? QString() : home + "/files/Tab " + QString::number(tab) + ".trz";
}

QString workPath(const QString &home, int tab) { return home + "/work/" + QString::number(tab) + ".trz"; }

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TNetwork &networkOfTab(TNetworkForm &form, int tab)
{
    return tab == form.CurrentTabIndex
               ? *form.CurrentNetwork
               : *form.Networks[static_cast<std::size_t>(form.NetworkTabs[static_cast<std::size_t>(tab)].NetworkIndex)];
}

// Pictures that differ from tab to tab and pack poorly, so that a round
// takes long enough to be cut at many moments.
void addPictures(TNetwork &network, std::mt19937 &random)
{
    for (int i = 1; i <= 2; ++i) {
        TBackgroundImage &image = network.BackgroundImages[static_cast<std::size_t>(i)];
        image.Bitmap = std::make_unique<TBitmap>(700, 500);
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 700; ++x)
                image.Bitmap->SetPixel(x, y, static_cast<TColor>(random() & 0xFFFFFF));
        image.BitmapAdjusted = std::make_unique<TBitmap>(*image.Bitmap);
        image.ImageX = 3000 + 800 * i;
        image.ImageY = 3000;
        network.BackgroundImagesCount = i;
    }
}

void say(const std::string &line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Run by the test below in a process of its own: sets the tabs up, says
// ROUND, runs the first round, says DONE and the round's milliseconds, and
// waits to be killed.
TEST(BackupRoundKillSession, RunsTheFirstRoundUntilKilled)
{
    const QString home = qEnvironmentVariable(FolderVariable);
    if (home.isEmpty())
        GTEST_SKIP() << "a session of BackupRoundKills.EveryTabsWorkIsOfferedAfterAKillInTheFirstRound";
    SetProgramFolder(home.toStdString());
    SetUserDataFolder(home.toStdString());
    for (const char *folder : {"RecentFiles", "files", "work"})
        QDir(home).mkpath(folder);
    TAnsweringDialogs dialogs;
    auto form = std::make_unique<TNetworkForm>();
    form->CountryCode = "44";
    form->show();
    QApplication::processEvents();
    std::mt19937 random(7);
    for (int tab = 1; tab <= Tabs; ++tab) {
        if (tab > 1)
            form->NewTab1Click();
        ASSERT_EQ(form->CurrentTabIndex, tab);
        AddTwoTanksAndAPipe(*form->CurrentNetwork);
        addPictures(*form->CurrentNetwork, random);
        if (tab > 1) {
            dialogs.FileNames.push_back(originOf(home, tab));
            form->SaveAs1->trigger();
            ASSERT_EQ(form->CurrentFilename, originOf(home, tab).toStdString());
        }
        AddNodeAt(*form->CurrentNetwork, 5000 + 40 * tab, 5000);
        form->NetworkStates.SystemUpdatedSinceLoad = true;
    }
    for (int tab = 1; tab <= Tabs; ++tab) {
        ASSERT_TRUE(form->TabHasUnsavedChanges(tab));
        TMemoryStream stream;
        networkOfTab(*form, tab).Save(stream);
        QFile work(workPath(home, tab));
        ASSERT_TRUE(work.open(QIODevice::WriteOnly));
        work.write(reinterpret_cast<const char *>(stream.Bytes().data()), static_cast<qint64>(stream.Bytes().size()));
    }
    say("ROUND");
    QElapsedTimer round;
    round.start();
    form->TimerAutoSaveTimer();
    say("DONE " + std::to_string(round.elapsed()));
    for (;;)
        ::pause();
}

// Starts the session in home and kills it after the given microseconds of
// its round, or once its round is done; gives the round's milliseconds when
// it was done before the kill, and whether the round began at all.
std::optional<qint64> runUntilKilled(const QString &home, std::optional<long> killAfterUs, std::string &output,
                                     bool &began)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(FolderVariable, home);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=BackupRoundKillSession.*"});
    QByteArray read;
    const QDeadlineTimer deadline(120000);
    const auto waitFor = [&](const QByteArray &line) {
        while (!read.contains("\n" + line) && !deadline.hasExpired() && child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(100);
            read += child.readAll();
        }
        return read.contains("\n" + line);
    };
    std::optional<qint64> roundMs;
    began = waitFor("ROUND");
    if (began) {
        if (killAfterUs)
            std::this_thread::sleep_for(std::chrono::microseconds(*killAfterUs));
        else if (waitFor("DONE "))
            roundMs = read.mid(read.indexOf("\nDONE ") + 6).split('\n').front().toLongLong();
    }
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished();
    output = (read + child.readAll()).toStdString();
    if (read.contains("\nDONE ") && !roundMs)
        roundMs = read.mid(read.indexOf("\nDONE ") + 6).split('\n').front().toLongLong();
    return roundMs;
}

// The tabs whose work a backup holds and a fresh start in home does not
// offer, each with what was offered; with every tab written, also those
// whose work no backup holds.
std::vector<std::string> workNotOffered(const QString &home, bool everyTabWritten)
{
    SetProgramFolder(home.toStdString());
    SetUserDataFolder(home.toStdString());
    const QString folder = QString::fromStdString(WritableProgramDataFolder("AutoSaveFiles"));
    // What the killed round left, before the start tidies anything away.
    std::vector<QByteArray> backups;
    for (const QString &name : QDir(folder).entryList({"*.trz"}, QDir::Files | QDir::Hidden))
        backups.push_back(fileBytes(folder + name));
    TAnsweringDialogs dialogs;
    auto form = std::make_unique<TNetworkForm>();
    form->CountryCode = "44";
    form->show();
    QApplication::processEvents();
    const bool offered = std::any_of(dialogs.Shown.begin(), dialogs.Shown.end(), [](const QString &text) {
        return text.startsWith("Backups of systems with unsaved changes");
    });
    std::vector<std::string> missing;
    for (int tab = 1; tab <= Tabs; ++tab) {
        const QByteArray work = fileBytes(workPath(home, tab));
        const QString origin = originOf(home, tab);
        if (!origin.isEmpty() && fileBytes(origin) == work)
            continue;
        if (!everyTabWritten && std::find(backups.begin(), backups.end(), work) == backups.end())
            continue; // the round was cut before it wrote this tab's work anywhere
        // Offered as the tab's, or as a backup of a file not known.
        const bool found =
            offered && !form->BackupRecordUnreadable &&
            std::any_of(form->EarlierBackups.begin(), form->EarlierBackups.end(), [&](const auto &backup) {
                return (backup.Origin.empty() || QString::fromStdString(backup.Origin) == origin) &&
                       fileBytes(folder + QString::fromStdString(backup.Name)) == work;
            });
        if (!found) {
            std::string what = "tab " + std::to_string(tab) + "'s work is not offered; offered:";
            for (const auto &backup : form->EarlierBackups)
                what += " [" + backup.Name + " of '" + backup.Origin + "']";
            what += "; the folder holds:";
            for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                what += " [" + name.toStdString() + "]";
            missing.push_back(what);
        }
    }
    form.reset();
    SetProgramFolder("");
    SetUserDataFolder("");
    return missing;
}

TEST(BackupRoundKills, EveryTabsWorkIsOfferedAfterAKillInTheFirstRound)
{
    const int kills = qEnvironmentVariableIsSet("TESSARAN_ROUND_KILLS")
                          ? qEnvironmentVariableIntValue("TESSARAN_ROUND_KILLS")
                          : 3;
    std::mt19937 random(qEnvironmentVariableIsSet("TESSARAN_ROUND_KILL_SEED")
                            ? qEnvironmentVariable("TESSARAN_ROUND_KILL_SEED").toUInt()
                            : 1u);
    // How long a whole first round takes here: the kills fall inside it.
    std::optional<qint64> roundMs;
    {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        std::string output;
        bool began = false;
        roundMs = runUntilKilled(home.path(), std::nullopt, output, began);
        ASSERT_TRUE(roundMs) << "the round did not end:\n" << output;
        EXPECT_EQ(workNotOffered(home.path(), true), std::vector<std::string>{}) << "a round killed after its end";
    }
    const long roundUs = static_cast<long>(std::max<qint64>(*roundMs, 1)) * 1000;
    int unoffered = 0;
    for (int kill = 0; kill < kills; ++kill) {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const long afterUs = std::uniform_int_distribution<long>(0, roundUs)(random);
        std::string output;
        bool began = false;
        runUntilKilled(home.path(), afterUs, output, began);
        ASSERT_TRUE(began) << "the session did not reach its round:\n" << output;
        const std::vector<std::string> missing = workNotOffered(home.path(), false);
        if (missing.empty())
            continue;
        ++unoffered;
        for (const std::string &what : missing)
            ADD_FAILURE() << "killed " << afterUs << " us into a round of " << *roundMs << " ms: " << what;
    }
    EXPECT_EQ(unoffered, 0) << unoffered << " of " << kills << " kills left some tab's work unoffered";
}

} // namespace
} // namespace tessaran::test
