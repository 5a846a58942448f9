// The automatic backups as a person meets them over several sessions, each
// ended by a kill, a logout (SIGTERM) or the exception handler: seeded
// random sequences of file commands on two or three tabs, run by the real
// window in a process of its own that is killed (SIGKILL) between two
// commands or between two files of a round or of the handler's write. Every
// start then checks what it offers against what the sessions did: each
// tab's work of its last completed round under its own file, no backup with
// another file's network, nothing saved or given up. Recovered work is
// calculated, re-designed, edited and written again before it is saved: no
// Save or Save As of it over its own file, saved after the work recovered
// was made, writes without saying so first, whatever happened to the work
// in between; the last start recovers each backup whose file is there and
// saves it. Undo and Redo walk the edits back and forth over saves, and
// while a tab's network differs from its file the close asks about it; they
// never change another tab's network, nor the one shown before an edit was
// made on it (after a tab was switched, made or deleted, a file opened, a
// new grid, an example or a recovery). Every tab's network stays whole, and
// every file saved opens again.
// Recovered work keeps its own file and time when saved as another file,
// and when recovered while another tab holds its file. No file's saved work
// is replaced without the later-work question, whichever file the work came
// from: a backup of a copy holds work of that copy's time. A file is open on
// one tab only, by every name that reaches it: Save As and Open onto
// another tab's file, through a hard link, a symlinked folder or another
// case on a folder that ignores case, write and open nothing, and then each
// tab saves its own; nor does Save As through a symlinked folder onto a
// file another program deleted under a tab; nor is an example loaded on a
// second tab. Some networks lie in folders whose names hold a tab or a line
// feed, and their backups are recorded and offered as any. A record whose
// lines a hand or a fault damaged still offers every backup the folder
// holds that no readable line names, and none is written over.
//
// TESSARAN_BACKUP_SEEDS sets how many seeds run (default 24),
// TESSARAN_BACKUP_FIRST_SEED the first of them.
#include "Backup_Record_Check.h"
#include "Main_Window_Fixture.h"
#include "support/qt/Queued_Dialogs.h"

#include "app/Action_Log_Class.h"
#include "app/Examples_Form.h"
#include "app/File_Identity.h"
#include "app/Machine_Identifier.h"
#include "app/Program_Folder.h"
#include "app/Results_Log_Form.h"
#include "app/Termination_Signals.h"
#include "platform/Stream.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QTabBar>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <optional>
#include <random>
#include <stdexcept>

#include <unistd.h>

namespace tessaran::test {
namespace {

const char *const ModelFolderVariable = "TESSARAN_BACKUP_MODEL_DIR";
const QString LaterWorkWarning = "The file holds work saved after the backup was written.";
// The networks' files, in folders of their own; two of them hold a tab or a
// line feed in their names.
const char *const NetworkFiles[] = {"files/one/A.trz", "files/two/A.trz", "files/one/B.trz", "files/tab\there/C.trz",
                                    "files/new\nline/C.trz"};
// A file's time is the clock's, coarsened by the file system: a save this
// much after a work was made is after it, whoever measures.
constexpr qint64 ClockSlackMs = 50;

qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

QByteArray networkBytes(const TNetwork &network)
{
    TMemoryStream stream;
    const_cast<TNetwork &>(network).Save(stream);
    const std::vector<std::uint8_t> &bytes = stream.Bytes();
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Two files of one work, wherever the drawing last placed the pipes' labels:
// a file saved with results shown has its labels placed for the results'
// texts, and opened again they are placed anew for the names alone.
bool SameWorkWherever(const QByteArray &a, const QByteArray &b)
{
    if (a == b)
        return true;
    const auto withLabelsUnplaced = [](const QByteArray &bytes) {
        TNetwork network;
        TMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        if (!network.Load(stream))
            return QByteArray();
        for (int id = network.GetNextPipeId(0); id > 0; id = network.GetNextPipeId(id))
            network.GetPipe(id).labelx = network.GetPipe(id).labely = 0;
        return networkBytes(network);
    };
    const QByteArray unplaced = withLabelsUnplaced(a);
    return !unplaced.isEmpty() && unplaced == withLabelsUnplaced(b);
}

// Answers every box as a person going on with the work would: Yes to every
// question (replace, discard, overwrite), except a new tab or an isometric
// grid; the start-up offer is left to the session. File dialogs take the
// queued answers.
class TGoingOnDialogs : public TQueuedDialogs {
public:
    TGoingOnDialogs() { OnlyQueuedFileDialogs = true; }

    std::function<bool()> OnOffer;

protected:
    TDialogButton Answer(const TMessageBoxRequest &request) override
    {
        if (request.Kind != TDialogKind::Confirmation)
            return (request.Buttons & DialogOk) ? DialogOk : DialogNone;
        if (request.Text.startsWith("Backups of systems with unsaved changes") && OnOffer)
            return OnOffer() ? DialogYes : DialogNo;
        if (request.Text == "Open New Grid on a New Tab?\r\r" ||
            request.Text == "Set grid display for Isometric Drawing?\r")
            return DialogNo;
        return DialogYes;
    }
};

// What the sessions know of a tab: its file, whether it holds unsaved work,
// the work its last completed round kept (or recovery brought back), and
// the work a round under way is writing, each with when it was made (at the
// earliest); when the work was made as it is now, unless changed since; and
// for a tab recovered, until its work is written to its own file or given
// up, when the recovered work was made and the file it came from (which
// another tab may hold). Its network as last saved, opened or made new (none
// for recovered work not saved since), and whether a calculation has stored
// its results since; a backup a round is letting go of.
struct TModelTab {
    QString File;
    bool Unsaved = false;
    std::optional<QByteArray> Kept, Writing;
    qint64 KeptTime = 0, WritingTime = 0;
    // A logout keeps the work as it stands before it takes an entry typed
    // and not confirmed: the round may write that first.
    std::optional<QByteArray> WritingBeforeTheEntry{};
    // A copy's backup recovered while another tab holds the copy: its line
    // names the copy and the file it came from, as it did, until the tab's
    // backup is written again and names the file it came from alone.
    std::optional<std::pair<QString, QString>> LineAsRecovered{};
    std::optional<qint64> WorkTime{}, RecoveredTime{};
    QString OwnFile{};
    std::optional<QByteArray> Saved{};
    bool Calculated = false, Releasing = false;
    // For recovered work: the time of the work the backup held (later than
    // RecoveredTime for a backup of a copy), and the files the tab has
    // written since, each with its time then.
    std::optional<qint64> RecoveredWorkTime{};
    std::vector<std::pair<QString, qint64>> FilesWritten{};

    // Up to when recovered work holds what a file holds: its own file, up
    // to the work recovered; a file the tab wrote, all of it while the file
    // is as the tab left it (none); any other, up to the work the backup
    // held.
    std::optional<qint64> HoldsUntil(const QString &file) const
    {
        if (file == OwnFile)
            return RecoveredTime;
        for (const auto &[written, at] : FilesWritten)
            if (written == file)
                return QFileInfo(file).lastModified().toMSecsSinceEpoch() == at ? std::nullopt
                                                                                 : std::optional<qint64>(at);
        return RecoveredWorkTime;
    }
    // When the work a backup written now holds was made: recovered work
    // holds nothing newer of its file than the work recovered, however it
    // has changed; of a file it wrote since, it is as new as its work.
    qint64 TimeOfWork(qint64 now) const
    {
        if (!RecoveredTime)
            return WorkTime.value_or(now);
        return HoldsUntil(RecordOrigin()).value_or(WorkTime.value_or(now));
    }
    // The file a backup's record line names: recovered work names its own
    // file where the tab stands for none (another tab holds it); recovered
    // work saved since under another name names that and its own.
    QString RecordOrigin() const { return File.isEmpty() && RecoveredTime ? OwnFile : File; }
    QString RecordOwnFile() const { return RecoveredTime && OwnFile != RecordOrigin() ? OwnFile : QString(); }
};

// A backup an earlier session left, not yet recovered.
struct TModelEarlier {
    QString Name, Origin;
    QByteArray Content;
    qint64 Time = 0;
    QString OwnFile{};
    qint64 OwnFileTime = 0;
};

// One killed session (or, the last, one that only starts and checks).
class BackupSession {
public:
    BackupSession(const QString &home, unsigned seed, int session)
        : home_(home), session_(session), copyChain_(seed % 4 == 3)
    {
        random_.seed(seed * 7919u + static_cast<unsigned>(session));
    }

    void Run(bool checkOnly)
    {
        SetProgramFolder(home_.toStdString());
        SetUserDataFolder(home_.toStdString());
        QDir(home_).mkpath("RecentFiles");
        for (const char *file : NetworkFiles)
            QDir(home_).mkpath(QFileInfo(file).path());
        std::vector<TKeptWork> expected = readJournal();
        // Now and then the record was damaged while the program was away.
        if (session_ >= 2 && chance(0.3))
            damageTheRecord(expected);
        bool offered = false, followed = false;
        dialogs_.OnOffer = [&] {
            offered = true;
            checkOffer(expected);
            // Declined mostly at the second start, followed mostly later.
            followed = !checkOnly && pickEarlier(copyChain_ ? (session_ == 2 ? 1.0 : 0.0)
                                                            : session_ == 2 ? 0.25 : 0.75);
            return followed;
        };
        form_ = std::make_unique<TNetworkForm>();
        form_->CountryCode = "44";
        form_->show();
        form_->setWindowState(Qt::WindowNoState);
        form_->setGeometry(0, 0, 1200, 800);
        form_->ResultsLogForm->ModalRunner = [](TResultsLogForm &log) {
            (log.ButtonOk->isVisibleTo(&log) ? log.ButtonOk : log.BitBtnViewDrawing)->click();
        };
        QApplication::processEvents();
        if (!offered)
            checkOffer(expected);
        tabs_.assign(1, TModelTab{});
        tabs_[0].Saved = networkBytes(networkOf(0));
        // The example the sessions load: a new grid, as the program writes it.
        if (QFile example(examplePath()); !example.exists() && QDir(home_).mkpath("ExampleSystems") &&
                                          example.open(QIODevice::WriteOnly))
            example.write(*tabs_[0].Saved);
        if (recovering_) {
            recoverInto(0, *recovering_);
            recovering_.reset();
        }
        expectSameAsModel("the start");
        if (::testing::Test::HasFailure())
            return;
        if (checkOnly) {
            saveRecoveredBackups();
            return;
        }
        // The session's logout: the program's own handling of the signal.
        const TTerminationSignals termination([this] { form_->AutoSaveBeforeEnding(); },
                                              [this] { loggedOut_ = true; });
        // The first session mostly begins with a file and a backup of work
        // on it. A session that declined the offer mostly goes on with the
        // file of a backup that waits: saved, the file then holds work later
        // than the backup's. One that followed it often writes the recovered
        // work again first (a round, or the logout), or calculates it first.
        // Every fourth seed follows one chain: the work recovered at the
        // second start is saved as a copy, changed and kept by a round; the
        // third declines the offer and saves later work in the copy; the
        // last recovers the copy's backup and saves it over the copy.
        std::vector<int> first;
        bool shortSession = false;
        if (session_ == 1 && (copyChain_ || chance(0.7))) {
            beginWithABackupOfAFile();
            shortSession = true; // killed soon, while the backup mostly waits
        }
        else if (offered && !followed && (copyChain_ || chance(0.8)))
            shortSession = saveAWaitingBackupsFile();
        else if (followed && copyChain_)
            first = {5, 0, 9};
        else if (followed && chance(0.6)) {
            if (chance(0.4))
                first.push_back(14);
            first.push_back(chance(0.7) ? 9 : 11);
        } else if (followed && chance(0.6)) {
            // Saved as another file first, then over its own; or the copy
            // edited and kept by a round, to be saved elsewhere later.
            first = chance(0.5) ? std::vector<int>{5, 0, 15} : std::vector<int>{5, 0, 9};
        }
        if (!lastAction_.empty()) {
            std::printf("session %d begins: %s\n", session_, lastAction_.c_str());
            std::fflush(stdout);
        }
        const int actions = shortSession ? 2 + static_cast<int>(pick(6)) : 10 + static_cast<int>(pick(10));
        // Now and then soon after the start (a recovered backup not yet
        // written again), mostly later.
        const int killAt = copyChain_ && !first.empty()
                               ? static_cast<int>(first.size())
                           : chance(0.25) ? static_cast<int>(pick(static_cast<std::size_t>(actions / 3)))
                                          : actions / 3 + static_cast<int>(pick(static_cast<std::size_t>(
                                                              actions - actions / 3)));
        for (int action = 0; action < actions && !::testing::Test::HasFailure(); ++action) {
            writeJournal();
            act(action, action == killAt,
                static_cast<std::size_t>(action) < first.size()
                    ? std::optional<int>(first[static_cast<std::size_t>(action)])
                    : std::nullopt);
            // Shown when the session fails.
            std::printf("session %d, action %d: %s\n", session_, action, lastAction_.c_str());
            std::fflush(stdout);
            if (ended_)
                break;
            expectSameAsModel("action " + std::to_string(action) + " (" + lastAction_ + ")");
            checkAsIfKilledNow("after action " + std::to_string(action) + " (" + lastAction_ + ")");
        }
        if (::testing::Test::HasFailure())
            return;
        writeJournal();
        std::raise(SIGKILL);
    }

private:
    QString autoSaveFolder() const { return home_ + "/AutoSaveFiles"; }
    QString examplePath() const { return home_ + "/ExampleSystems/Common_Model.trz"; }
    static QString machine()
    {
        const std::string identifier = GetMacAddressString();
        return QString::fromStdString(identifier.empty() ? std::string(NoMachineIdentifier) : identifier);
    }

    // A line the program never writes joins the record (an escape it does
    // not make, a backslash at a field's end, a NUL in a name, the record's
    // first line again), naming a backup put there by hand. What the record
    // named is then unknown: every backup in the folder that no readable
    // line names must be offered, as of a file not known, with its own
    // content, made when its file was written.
    void damageTheRecord(std::vector<TKeptWork> &expected)
    {
        QStringList named;
        for (const TRecordLine &line : RecordLinesIn(autoSaveFolder()))
            named << line.Name;
        const QString hand = QString("hand %1_").arg(session_) + machine() + ".trz";
        TNetwork handMade;
        AddNodeAt(handMade, 4000 + 40 * session_, 4000);
        const QByteArray handBytes = networkBytes(handMade);
        QDir().mkpath(autoSaveFolder());
        {
            QFile backup(autoSaveFolder() + "/" + hand);
            ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
            backup.write(handBytes);
        }
        static const char *const kinds[] = {"an unknown escape", "a trailing backslash", "a NUL in a name",
                                            "the first line again"};
        const std::size_t kind = pick(4);
        const QByteArray name = hand.toUtf8();
        const QByteArray line = kind == 0   ? name + "\t/nowhere/plant\\q.trz"
                                : kind == 1 ? name + "\t/nowhere/plant.trz\\"
                                : kind == 2 ? "hand" + QByteArray(1, '\0') + name + "\t/nowhere/plant.trz"
                                            : EscapedRecordMark;
        QFile record(autoSaveFolder() + "/Backups_" + machine() + ".txt");
        const bool there = record.exists();
        ASSERT_TRUE(record.open(QIODevice::Append));
        record.write((there ? QByteArray() : EscapedRecordMark + "\n") + line + "\n");
        record.close();
        std::printf("session %d: the record damaged by %s\n", session_, kinds[kind]);
        std::fflush(stdout);
        const QDir folder(autoSaveFolder());
        for (const QString &file : folder.entryList({"*.trz"}, QDir::Files | QDir::Hidden | QDir::NoSymLinks))
            if (!named.contains(file))
                expected.push_back({QString(), {BackupBytes(autoSaveFolder(), file)}, false,
                                    {QFileInfo(folder.filePath(file)).lastModified().toMSecsSinceEpoch()}});
    }

    // Another name of a file: its own, a hard link beside it, its folder
    // through a symlink, or another case of its name on a folder taken to
    // ignore case. Made now; undone by undoOtherName().
    QString otherNameOf(const QString &file)
    {
        const QFileInfo info(file);
        switch (pick(4)) {
        case 1:
            if (::link(QFile::encodeName(file).constData(),
                       QFile::encodeName(home_ + "/files/hard link.trz").constData()) == 0) {
                otherName_ = "a hard link";
                return home_ + "/files/hard link.trz";
            }
            break;
        case 2:
            QFile::remove(home_ + "/files/via");
            if (QFile::link(info.absolutePath(), home_ + "/files/via")) {
                otherName_ = "a symlinked folder";
                return home_ + "/files/via/" + info.fileName();
            }
            break;
        case 3:
            SetFolderIgnoresCase([](const std::string &) { return true; });
            otherName_ = "another case";
            return info.absolutePath() + "/" + info.fileName().toLower();
        default:
            break;
        }
        otherName_ = "its own name";
        return file;
    }
    void undoOtherName()
    {
        QFile::remove(home_ + "/files/hard link.trz");
        QFile::remove(home_ + "/files/via");
        SetFolderIgnoresCase({});
    }
    bool refused(std::size_t shown, std::size_t tab, const QString &name) const
    {
        const QString refusal = "This file is open on tab " + QString::number(tab + 1) + ":\r\r" + name;
        return std::any_of(dialogs_.Shown.begin() + static_cast<std::ptrdiff_t>(shown), dialogs_.Shown.end(),
                           [&refusal](const QString &text) { return text.startsWith(refusal); });
    }

    // A file another tab holds, deleted by another program, is reached by
    // Save As through a symlinked folder: refused, nothing made there.
    // The other program then puts the file back as it was.
    bool saveAsOntoADeletedFileThroughALink()
    {
        std::vector<std::size_t> others;
        for (std::size_t other = 0; other < tabs_.size(); ++other)
            if (other != current_ && !tabs_[other].File.isEmpty() && QFileInfo::exists(tabs_[other].File))
                others.push_back(other);
        if (others.empty())
            return false;
        const std::size_t other = others[pick(others.size())];
        const QString held = tabs_[other].File;
        const QFileInfo info(held);
        QFile file(held);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        const QDateTime modified = info.lastModified();
        file.close();
        QFile::remove(home_ + "/files/via");
        if (!QFile::link(info.absolutePath(), home_ + "/files/via") || !QFile::remove(held))
            return false;
        const QString name = home_ + "/files/via/" + info.fileName();
        const std::size_t shown = dialogs_.Shown.size();
        dialogs_.FileNames.push_back(name);
        form_->SaveAs1->trigger();
        EXPECT_TRUE(refused(shown, other, name))
            << "Save As onto " << name.toStdString() << ", the deleted file tab " << other + 1
            << " holds, was not refused";
        EXPECT_FALSE(QFileInfo::exists(held)) << "Save As made " << held.toStdString() << ", which tab " << other + 1
                                              << " holds";
        QFile::remove(home_ + "/files/via");
        QFile::remove(held);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
        expectSameAsModel("Save As onto a deleted file through a symlinked folder");
        return true;
    }

    // The example loaded by Next Example on the current tab, then again on a
    // new tab: the second goes to the tab that holds it.
    bool loadAnExampleTwice()
    {
        if (heldByATab(examplePath()) || tabs_.size() >= 3)
            return false;
        form_->ExamplesForm->ExampleIndexLiquids = -1;
        form_->BitBtnNextExampleClick();
        shownAnew();
        tabs_[current_] = TModelTab{examplePath(), false, std::nullopt, std::nullopt};
        savedNow(tabs_[current_]);
        expectSameAsModel("an example loaded");
        const std::size_t holder = current_;
        newTab();
        const std::size_t shown = dialogs_.Shown.size();
        form_->ExamplesForm->ExampleIndexLiquids = -1;
        form_->BitBtnNextExampleClick();
        EXPECT_TRUE(refused(shown, holder, examplePath())) << "the example tab " << holder + 1
                                                           << " holds was loaded on another";
        current_ = holder;
        shownAnew();
        return true;
    }
    QString journalPath() const { return home_ + "/expected.txt"; }

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

    // What the start offers, judged against what the last session left.
    void checkOffer(const std::vector<TKeptWork> &expected)
    {
        std::vector<TRecordLine> lines;
        for (const TNetworkForm::TPendingBackup &backup : form_->EarlierBackups)
            lines.push_back({QString::fromStdString(backup.Name), QString::fromStdString(backup.Origin), {},
                             QString::fromStdString(backup.OwnFile)});
        std::printf("session %d starts: %zu backups offered, %zu works expected\n", session_, lines.size(),
                    expected.size());
        std::fflush(stdout);
        const std::string fault = MisplacedWork(autoSaveFolder(), lines, expected);
        EXPECT_EQ(fault, "") << "session " << session_ << " starts";
        earlier_.clear();
        for (const TRecordLine &line : lines) {
            TModelEarlier earlier{line.Name, line.Origin, BackupBytes(autoSaveFolder(), line.Name), 0, line.OwnFile};
            // When the work was made: the latest the model knows for it.
            for (const TKeptWork &work : expected)
                for (std::size_t i = 0; i < work.Contents.size() && i < work.Times.size(); ++i)
                    if (work.Origin == earlier.Origin && work.Contents[i] == earlier.Content) {
                        earlier.Time = std::max(earlier.Time, work.Times[i]);
                        if (work.OwnFile == earlier.OwnFile)
                            earlier.OwnFileTime = std::max(earlier.OwnFileTime, work.OwnFileTime);
                    }
            earlier_.push_back(earlier);
        }
    }

    // The last start: each backup whose file is there is recovered, on a
    // tab of its own, and saved over that file, as a person who declined
    // the offer before would.
    void saveRecoveredBackups()
    {
        for (std::size_t entry = 0; entry < earlier_.size() && !::testing::Test::HasFailure();) {
            const QString origin = earlier_[entry].Origin;
            if (origin.isEmpty() || !QFileInfo::exists(origin) || heldByATab(origin) || tabs_.size() == 4) {
                ++entry;
                continue;
            }
            if (tabs_[current_].Unsaved || !tabs_[current_].File.isEmpty())
                newTab();
            lastAction_ = "recovered at the last start and saved";
            dialogs_.FileNames.push_back(autoSaveFolder() + "/" + earlier_[entry].Name);
            form_->OpenRecoverfromAutosaveFiles1->trigger();
            recoverInto(current_, entry);
            save();
            expectSameAsModel(lastAction_);
        }
    }

    // What a kill now would leave, judged as the next start would judge it,
    // without the kill: every moment a kill may come is checked, not only
    // the one where it comes.
    void checkAsIfKilledNow(const std::string &when)
    {
        std::vector<TRecordLine> lines;
        for (const TRecordLine &line : RecordLinesIn(autoSaveFolder()))
            if (QFileInfo(autoSaveFolder() + "/" + line.Name).isFile())
                lines.push_back(line);
        EXPECT_EQ(MisplacedWork(autoSaveFolder(), lines, expectedNow()), "")
            << "session " << session_ << ", killed " << when;
    }

    // Chooses an earlier backup to recover, with probability p; queues its
    // name for the recovery dialog.
    bool pickEarlier(double p)
    {
        if (earlier_.empty() || !chance(p))
            return false;
        recovering_ = pick(earlier_.size());
        dialogs_.FileNames.push_back(autoSaveFolder() + "/" + earlier_[*recovering_].Name);
        return true;
    }

    void recoverInto(std::size_t tab, std::size_t entry)
    {
        const TModelEarlier earlier = earlier_[entry];
        earlier_.erase(earlier_.begin() + static_cast<std::ptrdiff_t>(entry));
        if (tab == current_)
            shownAnew();
        // A file another tab holds stays with that tab.
        bool held = false;
        for (std::size_t other = 0; other < tabs_.size(); ++other)
            held = held || (other != tab && !earlier.Origin.isEmpty() && tabs_[other].File == earlier.Origin);
        tabs_[tab] = TModelTab{held ? QString() : earlier.Origin, true, earlier.Content, std::nullopt};
        tabs_[tab].KeptTime = earlier.Time;
        tabs_[tab].WorkTime = tabs_[tab].RecoveredWorkTime = earlier.Time;
        tabs_[tab].RecoveredTime = earlier.OwnFile.isEmpty() ? earlier.Time : earlier.OwnFileTime;
        tabs_[tab].OwnFile = earlier.OwnFile.isEmpty() ? earlier.Origin : earlier.OwnFile;
        if (held && !earlier.OwnFile.isEmpty())
            tabs_[tab].LineAsRecovered = std::make_pair(earlier.Origin, earlier.OwnFile);
    }

    // Another network shown, or the one shown replaced: the undo log holds
    // nothing of it.
    void shownAnew() { logHoldsEdits_ = false; }

    void newTab()
    {
        form_->NewTab1->trigger();
        shownAnew();
        tabs_.push_back(TModelTab{});
        current_ = tabs_.size() - 1;
        tabs_[current_].Saved = networkBytes(networkOf(current_));
    }

    // The tab's network is saved, or taken from a file, as it is now.
    void savedNow(TModelTab &tab) { tab.Saved = networkBytes(networkOf(current_)); }

    TNetwork &networkOf(std::size_t tab)
    {
        const int index = static_cast<int>(tab) + 1;
        if (index == form_->CurrentTabIndex)
            return *form_->CurrentNetwork;
        return *form_->Networks[static_cast<std::size_t>(
            form_->NetworkTabs[static_cast<std::size_t>(index)].NetworkIndex)];
    }

    QString fileOf(std::size_t tab) const
    {
        const int index = static_cast<int>(tab) + 1;
        return QString::fromStdString(index == form_->CurrentTabIndex
                                          ? form_->CurrentFilename
                                          : form_->NetworkTabs[static_cast<std::size_t>(index)].CurrentFilename);
    }

    // The window holds what the model says: a model gone astray would judge
    // the backups wrongly.
    void expectSameAsModel(const std::string &when)
    {
        ASSERT_EQ(form_->TabCount(), static_cast<int>(tabs_.size())) << when;
        ASSERT_EQ(form_->CurrentTabIndex, static_cast<int>(current_) + 1) << when;
        for (std::size_t tab = 0; tab < tabs_.size(); ++tab) {
            // Whole, whatever edits, tab commands, undo and redo made it: a
            // file of it opens.
            {
                const QByteArray bytes = networkBytes(networkOf(tab));
                TMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
                EXPECT_TRUE(reader_.Load(stream)) << when << ", tab " << tab + 1 << "'s network would not open";
            }
            EXPECT_EQ(fileOf(tab).toStdString(), tabs_[tab].File.toStdString()) << when << ", tab " << tab + 1;
            const bool unsaved = form_->TabHasUnsavedChanges(static_cast<int>(tab) + 1);
            EXPECT_EQ(unsaved, tabs_[tab].Unsaved) << when << ", tab " << tab + 1;
            // No close without the question while the network differs from
            // its file (what a calculation stores is no change of the work's),
            // and no tab whose work is in no file counts as saved: without a
            // file it holds the new grid it was given.
            const QString file = tabs_[tab].File;
            if (!tabs_[tab].Calculated && !unsaved) {
                const QByteArray work = networkBytes(networkOf(tab));
                QFile saved(file);
                const bool inItsFile =
                    !file.isEmpty() && saved.open(QIODevice::ReadOnly) && SameWorkWherever(saved.readAll(), work);
                const bool newGrid = file.isEmpty() && tabs_[tab].Saved && *tabs_[tab].Saved == work;
                EXPECT_TRUE(inItsFile || newGrid)
                    << when << ", tab " << tab + 1 << " counts as saved, but its work is not in "
                    << (file.isEmpty() ? std::string("a new grid") : file.toStdString())
                    << ": the close would not ask";
            }
        }
    }

    // The works a kill now leaves to be offered; in the journal each is a
    // line "W" (or "M" when it may be missing) and its file, then a line for
    // each content its backup may hold.
    std::vector<TKeptWork> expectedNow() const
    {
        std::vector<TKeptWork> kept;
        for (const TModelEarlier &earlier : earlier_)
            kept.push_back(
                {earlier.Origin, {earlier.Content}, false, {earlier.Time}, earlier.OwnFile, earlier.OwnFileTime});
        for (const TModelTab &tab : tabs_) {
            TKeptWork work{tab.RecordOrigin(), {}, false, {}, tab.RecordOwnFile()};
            if (!work.OwnFile.isEmpty())
                work.OwnFileTime = *tab.RecoveredTime;
            if (tab.Kept) {
                work.Contents.push_back(*tab.Kept);
                work.Times.push_back(tab.KeptTime);
            }
            // A round cut short may have written this tab's backup already;
            // a first backup counts once the record names it.
            if (tab.WritingBeforeTheEntry) {
                work.Contents.push_back(*tab.WritingBeforeTheEntry);
                work.Times.push_back(tab.WritingTime);
            }
            if (tab.Writing) {
                work.Contents.push_back(*tab.Writing);
                work.Times.push_back(tab.WritingTime);
                work.MayBeMissing = !tab.Kept;
            }
            // Work found in its file again: a round lets its backup go.
            work.MayBeMissing = work.MayBeMissing || tab.Releasing;
            // Under the line as recovered or as written again, while a
            // round may be writing it: either holds it.
            if (tab.LineAsRecovered && !work.Contents.empty()) {
                TKeptWork asRecovered = work;
                asRecovered.Origin = tab.LineAsRecovered->first;
                asRecovered.OwnFile = tab.LineAsRecovered->second;
                asRecovered.OwnFileTime = *tab.RecoveredTime;
                asRecovered.MayBeMissing = work.MayBeMissing = true;
                kept.push_back(asRecovered);
            }
            if (!work.Contents.empty())
                kept.push_back(work);
        }
        return kept;
    }

    void writeJournal()
    {
        QSaveFile file(journalPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const TKeptWork &work : expectedNow()) {
            // Paths in base64: a folder's name may hold a tab or a line feed.
            file.write((work.MayBeMissing ? "M\t" : "W\t") + work.Origin.toUtf8().toBase64() + "\t" +
                       work.OwnFile.toUtf8().toBase64() + "\t" + QByteArray::number(work.OwnFileTime) + "\n");
            for (std::size_t i = 0; i < work.Contents.size(); ++i)
                file.write("C\t" + work.Contents[i].toBase64() + "\t" + QByteArray::number(work.Times[i]) + "\n");
        }
        ASSERT_TRUE(file.commit());
    }

    std::vector<TKeptWork> readJournal() const
    {
        std::vector<TKeptWork> kept;
        QFile file(journalPath());
        if (!file.open(QIODevice::ReadOnly))
            return kept;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("W\t") || line.startsWith("M\t")) {
                const QList<QByteArray> fields = line.split('\t');
                kept.push_back({QString::fromUtf8(QByteArray::fromBase64(fields.value(1))), {}, line.startsWith("M"),
                                {}, QString::fromUtf8(QByteArray::fromBase64(fields.value(2))),
                                fields.value(3).toLongLong()});
            }
            else if (line.startsWith("C\t") && !kept.empty()) {
                const QList<QByteArray> fields = line.split('\t');
                kept.back().Contents.push_back(QByteArray::fromBase64(fields.value(1)));
                kept.back().Times.push_back(fields.value(2).toLongLong());
            }
        }
        return kept;
    }

    bool heldByATab(const QString &path) const
    {
        return std::any_of(tabs_.begin(), tabs_.end(), [&path](const TModelTab &tab) { return tab.File == path; });
    }

    // One of the networks' files, held by no other tab.
    QString freshPath()
    {
        std::vector<QString> free;
        for (const char *name : NetworkFiles) {
            const QString path = home_ + "/" + name;
            if (!heldByATab(path) || tabs_[current_].File == path)
                free.push_back(path);
        }
        return free[pick(free.size())];
    }

    void clickTab(std::size_t tab)
    {
        QTest::mouseClick(form_->TabControl1, Qt::LeftButton, Qt::NoModifier,
                          form_->TabControl1->tabRect(static_cast<int>(tab)).center());
        if (tab != current_)
            shownAnew();
        current_ = tab;
    }

    // Waits for the program to take a signal it was sent.
    void waitFor(const bool &flag, const char *what)
    {
        QDeadlineTimer deadline(5000);
        while (!flag && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(flag) << what;
    }

    // A round of automatic saves; killed at a random file of it when asked,
    // or written on a disk that has no room. At a logout the round is the
    // program's own answer to a real SIGTERM, and the session ends with it.
    void round(bool kill, bool diskFull, bool logout)
    {
        const qint64 started = now();
        for (std::size_t tab = 0; tab < tabs_.size(); ++tab) {
            if (tabs_[tab].Unsaved && !diskFull) {
                tabs_[tab].Writing = tab == current_ && typedWork_ ? *typedWork_ : networkBytes(networkOf(tab));
                tabs_[tab].WritingTime = tabs_[tab].TimeOfWork(started);
                if (tab == current_ && typedWork_)
                    tabs_[tab].WritingBeforeTheEntry = networkBytes(networkOf(tab));
            }
            tabs_[tab].Releasing = !tabs_[tab].Unsaved && tabs_[tab].Kept;
        }
        writeJournal();
        const int killAtStep = kill ? 1 + static_cast<int>(pick(tabs_.size() + 2)) : 0;
        int step = 0;
        form_->BackupRoundStep = [&](const std::string &file) {
            ++step;
            checkAsIfKilledNow("at step " + std::to_string(step) + " of a round");
            if (diskFull && !file.empty())
                throw EDiskFull("Cannot write file " + file + ": No space left on device");
            if (step == killAtStep && !::testing::Test::HasFailure())
                std::raise(SIGKILL);
        };
        if (logout) {
            ASSERT_EQ(std::raise(SIGTERM), 0);
            waitFor(loggedOut_, "the logout's backups written");
            ended_ = true;
        } else {
            form_->TimerAutoSaveTimer();
        }
        form_->BackupRoundStep = nullptr;
        typedWork_.reset();
        for (TModelTab &tab : tabs_) {
            if (tab.Writing) {
                tab.Kept = tab.Writing;
                tab.WorkTime = tab.KeptTime = tab.WritingTime;
            }
            if (tab.Writing)
                tab.LineAsRecovered.reset();
            tab.Writing.reset();
            tab.WritingBeforeTheEntry.reset();
            if (tab.Releasing)
                tab.Kept.reset();
            tab.Releasing = false;
        }
    }

    // An unexpected fault reaches the exception handler, and the person
    // answers Yes to its backup: the current tab's work is written as a
    // round writes it (killed at a step when asked, or refused for its size
    // now and then). The window then closes, the person letting every other
    // tab's work go, and the session ends.
    void crash(bool kill)
    {
        TModelTab &tab = tabs_[current_];
        const bool tooLarge = !kill && chance(0.4);
        if (!tooLarge) {
            tab.Writing = networkBytes(networkOf(current_));
            tab.WritingTime = tab.TimeOfWork(now());
        }
        writeJournal();
        const int killAtStep = kill ? 1 + static_cast<int>(pick(3)) : 0;
        int step = 0;
        form_->BackupRoundStep = [&](const std::string &) {
            ++step;
            checkAsIfKilledNow("at step " + std::to_string(step) + " of the exception handler's backup");
            if (step == killAtStep && !::testing::Test::HasFailure())
                std::raise(SIGKILL);
        };
        const std::size_t shown = dialogs_.Shown.size();
        if (tooLarge)
            SetNetworkFileByteLimit(16);
        form_->GlobalExceptionHandler(std::runtime_error("an unexpected fault"));
        SetNetworkFileByteLimit(MaxNetworkFileBytes);
        form_->BackupRoundStep = nullptr;
        EXPECT_TRUE(std::any_of(dialogs_.Shown.begin() + static_cast<std::ptrdiff_t>(shown), dialogs_.Shown.end(),
                                [](const QString &text) {
                                    return text.startsWith("A backup of your current system is automatically saved");
                                }))
            << "the exception handler offers no backup";
        if (tab.Writing) {
            tab.Kept = tab.Writing;
            tab.WorkTime = tab.KeptTime = tab.WritingTime;
            tab.LineAsRecovered.reset();
        }
        tab.Writing.reset();
        checkAsIfKilledNow("after the exception handler's backup");
        QDeadlineTimer deadline(5000);
        while (form_->isVisible() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(form_->isVisible()) << "the window closes after the exception handler";
        const TModelTab kept = tab;
        tabs_.assign(1, kept);
        current_ = 0;
        ended_ = true;
    }

    // A pipe's length typed into the pipe panel's box, neither Enter nor Tab
    // pressed, just before a logout: the logout takes it as a close would,
    // and its backup holds it. A tab without a pipe gets one drawn first.
    void typeALengthNotConfirmed(int action)
    {
        TNetwork &network = *form_->CurrentNetwork;
        for (int x = 4000 + 80 * (action % 25); network.NodeLinksCount < 1; x += 40)
            addTank(x, 7400);
        if (form_->ResultsMode)
            calculateOrReDesign();
        const int pipeId = network.GetNodeLink(1).PipeId;
        form_->NetworkStates.CurrentNodeIdSelected = 0;
        form_->NetworkStates.CurrentPipeIdSelected = pipeId;
        form_->UpdatePanelsPipe(pipeId, true);
        // No length the sessions draw or typed before.
        const int typed = 500 + 100 * session_ + action;
        TRightEdit *box = form_->RightEditPipeLength;
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QString::number(typed));
        EXPECT_TRUE(EntryIsOpen(box)) << "the length typed did not reach the panel's box";
        // The network once the entry is taken.
        TPipe &pipe = network.GetPipe(pipeId);
        const double held = pipe.Length_m;
        pipe.Length_m = convertUnit(network.ConfigOptions.UnitOfLength, unt_m, typed);
        typedWork_ = networkBytes(network);
        pipe.Length_m = held;
        tabs_[current_].Unsaved = true;
        tabs_[current_].WorkTime.reset();
    }

    // A file the session saved opens again: a file the program refuses is
    // work lost.
    void expectOpens(const QString &path)
    {
        if (!QFileInfo::exists(path))
            return;
        try {
            TMemoryStream stream(ReadWholeFile(path.toStdString()));
            EXPECT_TRUE(reader_.Load(stream))
                << "session " << session_ << ": " << lastAction_ << " wrote " << path.toStdString()
                << ", which does not open";
        } catch (const std::exception &error) {
            ADD_FAILURE() << "session " << session_ << ": " << lastAction_ << " wrote " << path.toStdString()
                          << ", which cannot be read: " << error.what();
        }
    }

    // Ctrl+S, or Save As where there is no file.
    void save()
    {
        const TModelTab &tab = tabs_[current_];
        const bool asks = tab.File.isEmpty() || !QFileInfo::exists(tab.File);
        const QString path = asks ? freshPath() : tab.File;
        if (asks)
            dialogs_.FileNames.push_back(path);
        writeOver(path, [this] { form_->Save1->trigger(); });
    }

    void saveAs(const QString &path)
    {
        dialogs_.FileNames.push_back(path);
        writeOver(path, [this] { form_->SaveAs1->trigger(); });
    }

    // A save of the current tab to path. Recovered work written over any
    // file saved after the work of it the tab holds (its own file, one the
    // tab did not write, one changed since the tab wrote it) must say first
    // that the file holds later work, whatever has been done to it since.
    void writeOver(const QString &path, const std::function<void()> &command)
    {
        TModelTab &tab = tabs_[current_];
        const bool there = QFileInfo::exists(path);
        const qint64 fileSaved = there ? QFileInfo(path).lastModified().toMSecsSinceEpoch() : 0;
        // A file that holds nothing later is as new as the work.
        const qint64 holdsUntil = tab.RecoveredTime ? tab.HoldsUntil(path).value_or(fileSaved) : fileSaved;
        const std::size_t shown = dialogs_.Shown.size();
        command();
        expectOpens(path);
        if (there && fileSaved > holdsUntil + ClockSlackMs) {
            const bool warned =
                std::any_of(dialogs_.Shown.begin() + static_cast<std::ptrdiff_t>(shown), dialogs_.Shown.end(),
                            [](const QString &text) { return text.contains(LaterWorkWarning); });
            EXPECT_TRUE(warned) << "session " << session_ << ": " << lastAction_ << " of recovered work of "
                                << QDateTime::fromMSecsSinceEpoch(holdsUntil).toString(Qt::ISODateWithMs).toStdString()
                                << " over " << path.toStdString() << ", saved at "
                                << QDateTime::fromMSecsSinceEpoch(fileSaved).toString(Qt::ISODateWithMs).toStdString()
                                << ", did not say that the file holds later work";
        }
        // Recovered work stays its own file's until written there.
        TModelTab saved{path, false, std::nullopt, std::nullopt};
        if (tab.RecoveredTime && path != tab.OwnFile) {
            saved.RecoveredTime = tab.RecoveredTime;
            saved.RecoveredWorkTime = tab.RecoveredWorkTime;
            saved.OwnFile = tab.OwnFile;
            saved.FilesWritten = tab.FilesWritten;
            std::erase_if(saved.FilesWritten, [&path](const auto &written) { return written.first == path; });
            saved.FilesWritten.emplace_back(path, QFileInfo(path).lastModified().toMSecsSinceEpoch());
        }
        tab = saved;
        savedNow(tab);
    }

    // Save As onto the file another tab holds is refused, as Open refuses
    // it, and writes nothing; the tab's work stays unsaved on its own tab.
    // Then each of the two tabs saves its own work.
    bool saveAsOntoAnotherTabsFileThenEachSaves()
    {
        std::vector<std::size_t> others;
        for (std::size_t other = 0; other < tabs_.size(); ++other)
            if (other != current_ && !tabs_[other].File.isEmpty() && QFileInfo::exists(tabs_[other].File))
                others.push_back(other);
        if (others.empty())
            return false;
        const std::size_t other = others[pick(others.size())];
        const std::size_t first = current_;
        const QString held = tabs_[other].File;
        QFile file(held);
        const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        const QString name = otherNameOf(held);
        lastAction_ += " (by " + otherName_ + ")";
        std::size_t shown = dialogs_.Shown.size();
        dialogs_.FileNames.push_back(name);
        form_->SaveAs1->trigger();
        EXPECT_TRUE(refused(shown, other, name)) << "Save As onto " << name.toStdString() << " (" << otherName_
                                                 << "), which tab " << other + 1 << " holds, was not refused";
        EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.readAll() == before)
            << "Save As wrote over " << held.toStdString() << ", which tab " << other + 1 << " holds";
        file.close();
        expectSameAsModel("Save As onto another tab's file");
        // Open by that name too: the question about this tab's work, then
        // the file's own tab.
        shown = dialogs_.Shown.size();
        dialogs_.FileNames.push_back(name);
        form_->Open1->trigger();
        EXPECT_TRUE(refused(shown, other, name)) << "Open of " << name.toStdString() << " (" << otherName_
                                                 << "), which tab " << other + 1 << " holds, was not refused";
        undoOtherName();
        current_ = other;
        shownAnew();
        expectSameAsModel("Open of another tab's file");
        // Each tab changed and saved: each file holds its own tab's work.
        for (const std::size_t tab : {first, other}) {
            if (tab != current_)
                clickTab(tab);
            addTank(4000 + 40 * static_cast<int>(tab), 7600 + 40 * session_);
            tabs_[tab].Unsaved = true;
            tabs_[tab].WorkTime.reset();
            save();
            expectSameAsModel("tab " + std::to_string(tab + 1) + " saved");
        }
        for (const std::size_t tab : {first, other}) {
            QFile saved(tabs_[tab].File);
            EXPECT_TRUE(saved.open(QIODevice::ReadOnly) && saved.readAll() == networkBytes(networkOf(tab)))
                << tabs_[tab].File.toStdString() << " does not hold tab " << tab + 1 << "'s work";
        }
        return true;
    }

    // CALCULATE stores the solver's links and results in the network;
    // RE-DESIGN goes back to the design. Neither is an edit, but the network
    // written afterwards is no longer the one made.
    const char *calculateOrReDesign()
    {
        const char *const command = form_->ResultsMode ? "RE-DESIGN" : "CALCULATE";
        QTest::mouseClick(form_->BitBtnCalculate, Qt::LeftButton);
        TModelTab &tab = tabs_[current_];
        tab.Calculated = true;
        if (!tab.Unsaved)
            savedNow(tab);
        return command;
    }

    // An edit that keeps the network one that a calculation solves: a tank,
    // joined by a pipe to the first node where there is one. Results are
    // left for the design first, as the window asks.
    void addTank(int x, int y)
    {
        if (form_->ResultsMode)
            calculateOrReDesign();
        TNetwork &network = *form_->CurrentNetwork;
        const int first = network.GetNodeCount() > 0 ? network.GetNextNodeId(0) : 0;
        const int tank = AddNodeAt(network, x, y, Tank);
        network.GetNode(tank).Elevation_m = 10 + (x / 40) % 20;
        // Logged and drawn as the mouse tools do.
        logHoldsEdits_ = true;
        form_->ActionLog->AddSeparator();
        form_->ActionLog->AddSupply(tank, network.GetNode(tank));
        if (first > 0) {
            TPipe pipe;
            pipe.Copy(*network.ConfigOptions.DefaultPipe);
            pipe.FluidZoneIndex = 1;
            pipe.Length_m = 100;
            const int pipeId = network.AddPipeLink(first, tank, pipe);
            form_->ActionLog->AddPipeLink(first, tank, pipeId, network.GetPipe(pipeId));
        }
        form_->RefreshScreen(true);
    }

    // A file saved, edited, and its work kept by a round.
    void beginWithABackupOfAFile()
    {
        lastAction_ = "a file saved, edited and backed up";
        const QString path = freshPath();
        dialogs_.FileNames.push_back(path);
        form_->SaveAs1->trigger();
        expectOpens(path);
        tabs_[current_] = TModelTab{path, true, std::nullopt, std::nullopt};
        savedNow(tabs_[current_]);
        addTank(4000, 7000);
        addTank(4400, 7000);
        round(false, false, false);
        expectSameAsModel(lastAction_);
        checkAsIfKilledNow("after " + lastAction_);
    }

    // The file of a backup that waits, opened, edited and saved; true when
    // the backup was then recovered and written again.
    bool saveAWaitingBackupsFile()
    {
        std::vector<QString> files, copies;
        for (const TModelEarlier &earlier : earlier_)
            if (!earlier.Origin.isEmpty() && QFileInfo::exists(earlier.Origin) && !heldByATab(earlier.Origin)) {
                files.push_back(earlier.Origin);
                if (!earlier.OwnFile.isEmpty())
                    copies.push_back(earlier.Origin);
            }
        if (files.empty())
            return false;
        // The copy of recovered work, in the chain.
        if (copyChain_ && !copies.empty())
            files = copies;
        lastAction_ = "the file of a waiting backup opened, edited and saved";
        const QString path = files[pick(files.size())];
        dialogs_.FileNames.push_back(path);
        form_->Open1->trigger();
        shownAnew();
        tabs_[current_] = TModelTab{path, true, std::nullopt, std::nullopt};
        savedNow(tabs_[current_]);
        addTank(4000, 7000 + 40 * session_);
        save();
        expectSameAsModel(lastAction_);
        checkAsIfKilledNow("after " + lastAction_);
        if (!chance(0.6))
            return false;
        // Then the backup recovered after all, in place of the file, and
        // written again by a round, as it was, calculated or edited.
        const int change = static_cast<int>(pick(3));
        lastAction_ = std::string("then its backup recovered from the File menu, ") +
                      (change == 0 ? "" : change == 1 ? "calculated, " : "edited, ") + "and written again";
        form_->FileNew1->trigger();
        shownAnew();
        tabs_[current_] = TModelTab{};
        savedNow(tabs_[current_]);
        std::size_t entry = 0;
        while (entry < earlier_.size() && earlier_[entry].Origin != path)
            ++entry;
        dialogs_.FileNames.push_back(autoSaveFolder() + "/" + earlier_[entry].Name);
        form_->OpenRecoverfromAutosaveFiles1->trigger();
        recoverInto(current_, entry);
        if (change == 1)
            calculateOrReDesign();
        else if (change == 2)
            addTank(4400, 7000 + 40 * session_);
        if (change != 0)
            tabs_[current_].WorkTime.reset();
        round(false, false, false);
        expectSameAsModel(lastAction_);
        checkAsIfKilledNow("after " + lastAction_);
        return true;
    }

    // One command; forced, the one chosen.
    void act(int action, bool kill, std::optional<int> forced)
    {
        // A kill between two commands, or inside a round.
        const bool killInside = kill && chance(0.6);
        if (kill && !killInside) {
            lastAction_ = "kill";
            writeJournal();
            std::raise(SIGKILL);
        }
        TModelTab &tab = tabs_[current_];
        // Edits, switches and rounds most, where work moves between tabs and
        // backups; every other command now and then.
        static const double weights[] = {3, 1, 3, 2, 1, 1, 1, 2, 1, 3, 0, 1, 1, 1, 1, 1, 2, 1, 1, 3, 1, 2, 1};
        std::discrete_distribution<int> command(std::begin(weights), std::end(weights));
        // A kill inside a round, a logout's or the exception handler's write.
        const int choice = killInside ? (chance(0.6) ? 9 : chance(0.5) ? 11 : 13) : forced.value_or(command(random_));
        switch (choice) {
        case 0:
        case 1: { // an edit
            lastAction_ = "edit";
            const int mark = session_ * 100 + action;
            addTank(4000 + 40 * (mark % 100), 4000 + 40 * (mark / 100));
            tab.Unsaved = true;
            tab.WorkTime.reset();
            return;
        }
        case 2:
            if (tabs_.size() > 1) {
                lastAction_ = "switch tab";
                clickTab((current_ + 1 + pick(tabs_.size() - 1)) % tabs_.size());
                return;
            }
            [[fallthrough]];
        case 3:
            if (tabs_.size() < 3) {
                lastAction_ = "new tab";
                newTab();
                return;
            }
            break;
        case 4:
            lastAction_ = "save";
            save();
            return;
        case 5: {
            // Recovered work mostly saved as another file than its own.
            QString path = freshPath();
            for (int tries = 0; tries < 4 && tab.RecoveredTime && path == tab.OwnFile; ++tries)
                path = freshPath();
            lastAction_ = tab.RecoveredTime && path != tab.OwnFile ? "save as another file" : "save as";
            saveAs(path);
            return;
        }
        case 6:
            if (tabs_.size() > 1) {
                lastAction_ = "close tab";
                form_->SpeedButtonDeleteTabClick();
                shownAnew();
                tabs_.erase(tabs_.begin() + static_cast<std::ptrdiff_t>(current_));
                current_ = std::min(current_, tabs_.size() - 1);
                return;
            }
            break;
        case 7: { // another file opened over the tab's work
            std::vector<QString> files;
            for (const char *name : NetworkFiles)
                if (QFileInfo::exists(home_ + "/" + name) && !heldByATab(home_ + "/" + name))
                    files.push_back(home_ + "/" + name);
            if (files.empty())
                break;
            // Mostly a file whose backup waits (the offer declined): saved
            // again, it holds work later than the backup's.
            std::vector<QString> waiting;
            for (const QString &file : files)
                if (std::any_of(earlier_.begin(), earlier_.end(),
                                [&file](const TModelEarlier &earlier) { return earlier.Origin == file; }))
                    waiting.push_back(file);
            if (!waiting.empty() && chance(0.7))
                files = waiting;
            lastAction_ = "open over";
            const QString path = files[pick(files.size())];
            dialogs_.FileNames.push_back(path);
            form_->Open1->trigger();
            shownAnew();
            tab = TModelTab{path, false, std::nullopt, std::nullopt};
            savedNow(tab);
            return;
        }
        case 8:
            if (pickEarlier(1.0)) {
                lastAction_ = "recover from the File menu";
                form_->OpenRecoverfromAutosaveFiles1->trigger();
                recoverInto(current_, *recovering_);
                recovering_.reset();
                return;
            }
            break;
        case 9:
        case 10:
            lastAction_ = kill ? "round, killed" : "round";
            round(kill, false, false);
            return;
        case 11: {
            const bool diskFull = !kill && chance(0.5);
            lastAction_ = diskFull ? "round on a full disk" : kill ? "logout, killed" : "logout";
            round(kill, diskFull, !diskFull);
            return;
        }
        case 12: // the work given up for a new grid
            lastAction_ = "new grid";
            form_->FileNew1->trigger();
            shownAnew();
            tab = TModelTab{};
            savedNow(tab);
            return;
        case 13:
            lastAction_ = kill ? "exception handler, killed" : "exception handler";
            crash(kill);
            return;
        case 14:
            lastAction_ = calculateOrReDesign();
            tab.WorkTime.reset();
            return;
        case 15: // recovered work saved as its own file
            if (tab.RecoveredTime && !tab.OwnFile.isEmpty() && QFileInfo::exists(tab.OwnFile) &&
                (tab.File == tab.OwnFile || !heldByATab(tab.OwnFile))) {
                lastAction_ = "save as its own file";
                saveAs(tab.OwnFile);
                return;
            }
            break;
        case 16:
        case 17: { // the undo log walked back or forth, over saves too
            lastAction_ = choice == 16 ? "undo" : "redo";
            std::vector<QByteArray> networks;
            for (std::size_t each = 0; each < tabs_.size(); ++each)
                networks.push_back(networkBytes(networkOf(each)));
            const QByteArray before = networks[current_];
            if (choice == 16)
                form_->Undo1->trigger();
            else
                form_->Redo1->trigger();
            const QByteArray after = networkBytes(networkOf(current_));
            // The log's edits are the shown network's since it was shown:
            // no other tab's network changes, and none at all when the log
            // holds nothing of it.
            for (std::size_t each = 0; each < tabs_.size(); ++each)
                if (each != current_ || !logHoldsEdits_)
                    EXPECT_TRUE(networkBytes(networkOf(each)) == networks[each])
                        << "session " << session_ << ": " << lastAction_ << " on tab " << current_ + 1
                        << " changed tab " << each + 1 << "'s network"
                        << (logHoldsEdits_ ? "" : ", with no edit since the tab's network was shown");
            if (after != before) {
                tab.WorkTime.reset();
                tab.Unsaved = !tab.Saved || after != *tab.Saved;
            }
            return;
        }
        case 18: { // a waiting backup's file opened, then the backup recovered on a new tab
            std::vector<std::size_t> entries;
            for (std::size_t entry = 0; entry < earlier_.size(); ++entry)
                if (!earlier_[entry].Origin.isEmpty() && QFileInfo::exists(earlier_[entry].Origin) &&
                    !heldByATab(earlier_[entry].Origin))
                    entries.push_back(entry);
            if (entries.empty() || tabs_.size() >= 3)
                break;
            const std::size_t entry = entries[pick(entries.size())];
            lastAction_ = "a waiting backup's file opened, and the backup recovered on a new tab";
            dialogs_.FileNames.push_back(earlier_[entry].Origin);
            form_->Open1->trigger();
            shownAnew();
            tab = TModelTab{earlier_[entry].Origin, false, std::nullopt, std::nullopt};
            savedNow(tab);
            newTab();
            dialogs_.FileNames.push_back(autoSaveFolder() + "/" + earlier_[entry].Name);
            form_->OpenRecoverfromAutosaveFiles1->trigger();
            recoverInto(current_, entry);
            return;
        }
        case 19:
            lastAction_ = "Save As onto another tab's file, then both tabs saved";
            if (saveAsOntoAnotherTabsFileThenEachSaves())
                return;
            break;
        case 21:
            lastAction_ = "Save As onto a deleted file another tab holds, through a symlinked folder";
            if (saveAsOntoADeletedFileThroughALink())
                return;
            break;
        case 22:
            lastAction_ = "an example loaded, then again on a new tab";
            if (loadAnExampleTwice())
                return;
            break;
        case 20: // a logout while a length typed into the pipe panel waits unconfirmed
            lastAction_ = "logout with a length typed and not confirmed";
            typeALengthNotConfirmed(action);
            round(false, false, true);
            return;
        }
        lastAction_ = "edit";
        addTank(4000 + 40 * (action % 50), 6000 + 40 * session_);
        tab.Unsaved = true;
        tab.WorkTime.reset();
    }

    QString home_;
    int session_;
    bool copyChain_;
    std::mt19937 random_;
    TGoingOnDialogs dialogs_;
    std::unique_ptr<TNetworkForm> form_;
    std::vector<TModelTab> tabs_;
    std::size_t current_ = 0;
    std::vector<TModelEarlier> earlier_;
    std::optional<std::size_t> recovering_;
    // The current tab's network as a logout must keep it, with the length
    // typed and not confirmed.
    std::optional<QByteArray> typedWork_;
    std::string lastAction_;
    // How the last other name reached its file.
    std::string otherName_;
    // The session ended by a logout or the exception handler.
    bool loggedOut_ = false, ended_ = false;
    // The undo log holds edits of the network shown: false from the moment
    // another network is shown or the shown one is replaced (a tab switched,
    // made or deleted, a file opened, a new grid, an example, a recovery)
    // until the next edit. Undo and Redo then change nothing.
    bool logHoldsEdits_ = false;
    // Opens what the sessions save, as the program opens a file.
    TNetwork reader_;
};

// Run by the test below in a process of its own.
TEST(BackupModelSession, RunsOneSessionUntilItIsKilled)
{
    const QString home = qEnvironmentVariable(ModelFolderVariable);
    if (home.isEmpty())
        GTEST_SKIP() << "a session of BackupModel.RandomKillsNeverLoseOrMixWork";
    BackupSession session(home, qEnvironmentVariable("TESSARAN_BACKUP_MODEL_SEED").toUInt(),
                          qEnvironmentVariable("TESSARAN_BACKUP_MODEL_SESSION").toInt());
    session.Run(qEnvironmentVariableIsSet("TESSARAN_BACKUP_MODEL_LAST"));
    SetProgramFolder("");
    SetUserDataFolder("");
}

TEST(BackupModel, RandomKillsNeverLoseOrMixWork)
{
    const int seeds = qEnvironmentVariableIsSet("TESSARAN_BACKUP_SEEDS")
                          ? qEnvironmentVariableIntValue("TESSARAN_BACKUP_SEEDS")
                          : 24;
    const unsigned first = qEnvironmentVariable("TESSARAN_BACKUP_FIRST_SEED").toUInt();
    constexpr int KilledSessions = 3;
    for (unsigned seed = first; seed < first + static_cast<unsigned>(seeds); ++seed) {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        for (int session = 1; session <= KilledSessions + 1; ++session) {
            const bool last = session > KilledSessions;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(ModelFolderVariable, home.path());
            environment.insert("TESSARAN_BACKUP_MODEL_SEED", QString::number(seed));
            environment.insert("TESSARAN_BACKUP_MODEL_SESSION", QString::number(session));
            if (last)
                environment.insert("TESSARAN_BACKUP_MODEL_LAST", "1");
            QProcess child;
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {"--gtest_filter=BackupModelSession.*"});
            if (!child.waitForFinished(120000)) {
                child.kill();
                child.waitForFinished();
                ADD_FAILURE() << "seed " << seed << ", session " << session << " did not end:\n"
                              << child.readAll().toStdString();
                break;
            }
            const bool killed = child.exitStatus() == QProcess::CrashExit;
            if (last ? (!killed && child.exitCode() == 0) : killed)
                continue;
            // The other seeds still run: how many fail says how common a fault is.
            ADD_FAILURE() << "seed " << seed << ", session " << session << " ended "
                          << (killed ? "by a signal" : "with code " + std::to_string(child.exitCode())) << ":\n"
                          << child.readAll().toStdString();
            break;
        }
    }
}

} // namespace
} // namespace tessaran::test
