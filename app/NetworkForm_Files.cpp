// File commands: new, new tab, open, save, save as, the recent-file list,
// loading a named file, automatic saving with recovery and purging, and the
// calculate hint shown beside example systems.
#include "app/NetworkForm.h"

#include "app/Backup_Record_Text.h"
#include "app/File_Identity.h"
#include "app/Machine_Identifier.h"
#include "app/Print_Images.h"
#include "app/Program_Folder.h"
#include "app/Recent_File_Strings.h"
#include "app/Splash_Screen_Form.h"
#include "app/Status_Bar.h"
#include "app/Viewport_Geometry.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"
#include "network/User_Interface_Seam.h"
#include "platform/Stream.h"
#include "platform/qt/Dialog_Service.h"
#include "units/widgets/RightEdit.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include <sys/stat.h>

namespace tessaran {

namespace {

const char *const NetworkFilter = "Tessaran Network (*.trz)";
const char *const NetworkSuffix = "trz";
const char *const AutoSaveFolderName = "AutoSaveFiles";
const char *const SystemsFolderName = "TessaranSystems";
// The File menu items the recent files are shown on start here.
constexpr int RecentFileMenuItems = 4;

QString fileNamePart(const std::string &path) { return QFileInfo(QString::fromStdString(path)).fileName(); }

std::string machineIdentifier()
{
    const std::string identifier = GetMacAddressString();
    return identifier.empty() ? std::string(NoMachineIdentifier) : identifier;
}

std::string autoSaveFolder() { return WritableProgramDataFolder(AutoSaveFolderName); }

std::string autoSaveEnding() { return "_" + machineIdentifier() + ".trz"; }

std::string autoSaveName(const std::string &baseName)
{
    return TNetworkForm::FittedBackupName(baseName, autoSaveEnding());
}

std::string autoSavePath(const std::string &baseName) { return autoSaveFolder() + autoSaveName(baseName); }

// The pending backups with the files they came from (Backup_Record_Text.h).
std::string backupRecordPath() { return autoSaveFolder() + "Backups_" + machineIdentifier() + ".txt"; }

// The backups and the record this machine's sessions write: the rest of the
// folder (another machine's, the exception handler's) is not theirs to tidy.
bool ownBackupFileName(const std::string &name)
{
    const std::string ending = autoSaveEnding();
    return name == "Backups_" + machineIdentifier() + ".txt" ||
           (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0);
}

QString writtenAt(const QDateTime &time) { return QLocale().toString(time, QLocale::ShortFormat); }

// When the work a waiting backup holds was made: as its record says, or
// for a line from before the record said so, when the file was written.
QDateTime workWritten(const std::string &folder, const TNetworkForm::TPendingBackup &backup)
{
    return backup.Written.isValid() ? backup.Written
                                    : QFileInfo(QString::fromStdString(folder + backup.Name)).lastModified();
}

// Every backup is a network file: the handler's, the rounds', one cut to fit.
bool backupFileName(const std::string &name)
{
    const std::string ending = std::string(".") + NetworkSuffix;
    return name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// A name of a file inside the folder.
bool plainBackupName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// One file by what the file system says, however the names are spelt.
bool sameFile(const std::string &a, const std::string &b) { return SameFile(a, b); }

QDateTime lastSaved(const std::string &path) { return QFileInfo(QString::fromStdString(path)).lastModified(); }

// Up to when recovered work holds what a file holds: its own file, up to the
// work recovered; a file the tab has written, up to that write, and nothing
// later while the file is as the tab left it (none); any other file, up to
// the work the backup held.
std::optional<QDateTime> recoveredWorkHoldsUntil(const TNetworkForm::TRecoveredTab &recovered,
                                                 const std::string &file)
{
    if (sameFile(recovered.Origin, file))
        return recovered.Written;
    for (const auto &[written, at] : recovered.FilesWritten)
        if (sameFile(written, file))
            return lastSaved(file) == at ? std::nullopt : std::optional<QDateTime>(at);
    return recovered.WorkWritten;
}

bool inAutoSaveFolder(const std::string &path)
{
    const QString folder = QDir(QString::fromStdString(autoSaveFolder())).canonicalPath();
    return !folder.isEmpty() && QFileInfo(QString::fromStdString(path)).canonicalPath() == folder;
}

// By the folder the name lies in, not where a link there leads: a link in
// the folder is no backup, and is refused, never opened as a plain file.
bool namedInAutoSaveFolder(const std::string &path)
{
    const QString folder = QDir(QString::fromStdString(autoSaveFolder())).canonicalPath();
    return !folder.isEmpty() &&
           QDir(QFileInfo(QString::fromStdString(path)).absolutePath()).canonicalPath() == folder;
}

// A backup is a plain file of the folder's own: a link, a pipe or a folder
// put there under a backup's name is not one.
bool backupFileThere(const QString &path)
{
    struct stat status{};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// What the recovery dialog says of the backups that wait: the file each
// came from and when it was written.
QString recoveryNotes(const TNetworkForm &form)
{
    std::vector<TNetworkForm::TPendingBackup> waiting = form.EarlierBackups;
    waiting.insert(waiting.end(), form.SessionBackups.begin(), form.SessionBackups.end());
    if (waiting.empty())
        return QString();
    const std::string folder = autoSaveFolder();
    QString notes = QStringLiteral("Backups waiting to be recovered:\r");
    for (const TNetworkForm::TPendingBackup &backup : waiting) {
        const QString name = QString::fromStdString(backup.Name);
        notes += name + ": of " +
                 (backup.Origin.empty() ? QStringLiteral("a system never saved")
                                        : QString::fromStdString(backup.Origin)) +
                 ", written " + writtenAt(workWritten(folder, backup)) + "\r";
    }
    return notes;
}

// The folder a dialog starts in for a folder name of the program's: the
// user's own, made on first use.
QString programSubFolder(const std::string &name)
{
    const std::string folder = WritableProgramDataFolder(name);
    MakeWritableFolder(folder);
    return QString::fromStdString(folder);
}

bool writableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isWritable();
}

void showFileName(TNetworkForm &form, const std::string &path)
{
    form.setWindowTitle(QString::fromStdString(form.WindowTitle) + " - " + fileNamePart(path));
    form.SetTabCaption(form.CurrentTabIndex, fileNamePart(path));
}

// The current network without a file: nothing saves it over another file
// unasked.
void showUnnamed(TNetworkForm &form)
{
    form.CurrentFilename.clear();
    form.setWindowTitle(QString::fromStdString(form.WindowTitle));
    form.SetTabCaption(form.CurrentTabIndex, "No Name");
}

void clearPrintPageHeading(TNetworkForm &form)
{
    if (form.PrintingForm && form.PrintingForm->EditPageHeading)
        form.PrintingForm->EditPageHeading->clear();
}

// The unit-system buttons follow the network's length unit, set without
// running the units commands.
void showUnitSystemOfNetwork(TNetworkForm &form)
{
    const TUnit length = form.CurrentNetwork->ConfigOptions.UnitOfLength;
    const bool metric = length == unt_m || length == unt_mm || length == unt_km;
    form.UnitsRadioSilent = true;
    form.AskBeforeUnitsChange = false;
    (metric ? form.RadioButtonMetricUnits : form.RadioButtonImperialUnits)->setChecked(true);
}

void armUnitsCommands(TNetworkForm &form)
{
    form.AskBeforeUnitsChange = true;
    form.UnitsRadioSilent = false;
}

// Reads a network file into the current tab. A file that cannot be read
// raises and leaves the window as it was. A file the network refuses leaves
// the network cleared and without a name, so that the next Save does not
// write the empty network over it; only a file taken whole gets the name,
// the caption and a place on the recent-file list. True when taken.
bool readNetworkFile(TNetworkForm &form, const std::string &path)
{
    // A backup is read as the file it is, never through a link.
    const bool namedBackup = namedInAutoSaveFolder(path);
    const bool backup = namedBackup || inAutoSaveFolder(path);
    TMemoryStream stream(ReadWholeFile(path, NetworkFileByteLimit(), !namedBackup));
    // Taken or refused, the file replaces the network the log's edits were
    // made on: every load empties the log (a named file's too).
    form.ClearActionLog();
    const bool loaded = form.CurrentNetwork->Load(stream);
    form.NetworkStates.SystemUpdatedSinceLoad = false;
    // A backup is recovered, not opened: saving it goes where its network
    // came from, never into the hidden backup folder.
    const bool recovered = loaded && backup;
    // Either way the tab's work is given up for the file (the person was
    // asked): its backups no longer wait.
    if (!recovered)
        form.ReleaseBackupsOf(form.CurrentNetwork);
    if (recovered) {
        form.TakeOverRecoveredBackup(path);
    } else if (loaded) {
        form.CurrentFilename = path;
        showFileName(form, path);
    } else {
        showUnnamed(form);
    }
    form.StatusBar1->SetPanelText(2, " ");
    form.ToolButtonZoomCentreClick();
    if (loaded && !recovered)
        form.AddRecentFile(path);
    form.RefillFluidZoneList();
    return loaded;
}

// A file opened, as the program takes it (sizes brought up to date, drawn),
// is what the tab's work is judged against; recovered work is in no file.
void rememberOpenedImage(TNetworkForm &form)
{
    if (form.RecoveredWorkOf(form.CurrentNetwork) == nullptr)
        form.RememberSavedImage(form.CurrentNetwork);
}

} // namespace

void TNetworkForm::createFileCommands()
{
    RecentFileStrings = std::make_unique<TRecentFileStrings>("RecentFiles/RecentFiles.txt", RecentFileMenuItems, 50,
                                                             GetMacAddressString());

    auto action = [this](const char *text, const char *name) {
        auto *item = new QAction(QString::fromLatin1(text), this);
        item->setObjectName(name);
        return item;
    };
    FileNew1 = action("New...", "FileNew1");
    NewTab1 = action("New Tab", "NewTab1");
    NewTab1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    Open1 = action("Open...", "Open1");
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    OpenRecoverfromAutosaveFiles1 = action("Recover from AutoSave Files", "OpenRecoverfromAutosaveFiles1");
    PurgeAutoSavedFiles1 = action("Purge Auto Saved Files", "PurgeAutoSavedFiles1");
    Save1 = action("Save", "Save1");
    Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveAs1 = action("Save As...", "SaveAs1");

    QAction *first = File1->actions().value(0);
    for (QAction *item : {FileNew1, NewTab1, Open1, OpenRecoverfromAutosaveFiles1, PurgeAutoSavedFiles1})
        File1->insertAction(first, item);
    File1->insertSeparator(first);
    File1->insertAction(first, Save1);
    File1->insertAction(first, SaveAs1);
    File1->insertSeparator(first);
    for (int i = 0; i < RecentFileMenuItems; ++i) {
        const std::string name = "RecentFile" + std::to_string(i + 1);
        QAction *item = action("", name.c_str());
        item->setVisible(false);
        File1->insertAction(Exit1, item);
        RecentFile[static_cast<std::size_t>(i)] = item;
        connect(item, &QAction::triggered, this,
                [this, item] { RecentFileStringsClick(File1->actions().indexOf(item)); });
    }
    File1->insertSeparator(Exit1);

    connect(FileNew1, &QAction::triggered, this, &TNetworkForm::FileNewClick);
    connect(NewTab1, &QAction::triggered, this, &TNetworkForm::NewTab1Click);
    connect(Open1, &QAction::triggered, this, &TNetworkForm::Open1Click);
    connect(OpenRecoverfromAutosaveFiles1, &QAction::triggered, this,
            &TNetworkForm::OpenRecoverfromAutosaveFiles1Click);
    connect(PurgeAutoSavedFiles1, &QAction::triggered, this, &TNetworkForm::PurgeAutoSavedFiles1Click);
    connect(Save1, &QAction::triggered, this, &TNetworkForm::Save1Click);
    connect(SaveAs1, &QAction::triggered, this, &TNetworkForm::SaveAs1Click);

    // The tool bar's file buttons lead the drawing tool bar.
    int position = 0;
    auto button = [this, &position](const char *name, const char *hint, void (TNetworkForm::*handler)()) {
        auto *item = new QToolButton(ToolBar2);
        item->setObjectName(name);
        item->setText(QString::fromLatin1(hint).left(5));
        item->setToolTip(QString::fromLatin1(hint));
        if (auto *bar = qobject_cast<QBoxLayout *>(ToolBar2->layout()))
            bar->insertWidget(position++, item);
        connect(item, &QToolButton::clicked, this, handler);
        return item;
    };
    ToolButtonNewGrid = button("ToolButtonNewGrid", "New Grid", &TNetworkForm::FileNewClick);
    ToolButtonLoad = button("ToolButtonLoad", "Open File", &TNetworkForm::Open1Click);
    ToolButtonSave = button("ToolButtonSave", "Save File", &TNetworkForm::ToolButtonSaveClick);

    PanelClickCalculateText = new QWidget(ToolBar1);
    PanelClickCalculateText->setObjectName("PanelClickCalculateText");
    PanelClickCalculateText->setAutoFillBackground(true);
    QPalette white = PanelClickCalculateText->palette();
    white.setColor(QPalette::Window, Qt::white);
    PanelClickCalculateText->setPalette(white);
    LabelClickCalculateText =
        new QLabel(QStringLiteral("<= Click CALCULATE to solve this Example."), PanelClickCalculateText);
    LabelClickCalculateText->setObjectName("LabelClickCalculateText");
    QPalette blue = LabelClickCalculateText->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    LabelClickCalculateText->setPalette(blue);
    // Beside CALCULATE in the tool row's layout, never over it.
    auto *hintRow = new QHBoxLayout(PanelClickCalculateText);
    hintRow->setContentsMargins(4, 0, 4, 0);
    hintRow->addWidget(LabelClickCalculateText);
    PanelClickCalculateText->hide();

    TimerAutoSave->setInterval(300000);
    connect(TimerAutoSave, &QTimer::timeout, this, &TNetworkForm::TimerAutoSaveTimer);
    TimerAutoSave->start();
}

// --- the recent-file list ---------------------------------------------------------

void TNetworkForm::LoadRecentFileList()
{
    RecentFileStrings->LoadFile([this](const std::string &text) {
        // An unwritable user folder has been told once already.
        if (UserFolderWritable)
            startUpMessage(TMessageKind::Warning, text);
    });
    RecentFileStrings->ShowRecentFileStringsOnMenu(*File1, File1->actions().indexOf(RecentFile[0]));
}

void TNetworkForm::AddRecentFile(const std::string &FileName)
{
    if (RecentFileStrings->AddFileString(FileName) && !RecentFileStrings->SaveFile() && !RecentFilesErrorShown &&
        UserFolderWritable) {
        RecentFilesErrorShown = true;
        Messages.ShowMessage(TMessageKind::Warning,
                             UnwritableFolderMessage(WritableProgramDataFolder("RecentFiles")));
    }
    RecentFileStrings->ShowRecentFileStringsOnMenu(*File1, File1->actions().indexOf(RecentFile[0]));
}

void TNetworkForm::RecentFileStringsClick(int MenuIndex)
{
    if (CalculationRunning)
        return;
    if (const std::string held =
            RecentFileStrings->GetFileString(MenuIndex - File1->actions().indexOf(RecentFile[0]) + 1);
        const int tab = OtherTabHoldingFile(held)) {
        SayFileIsOnAnotherTab(tab, held);
        SwitchToTab(tab);
        return;
    }
    if (TabHasUnsavedChanges(CurrentTabIndex) &&
        !ask("Any changes to the existing system that have not been saved will be lost.\r\r"
             "Do you wish to continue to load a new system?"))
        return;
    ClearNetworkStates(NetworkStates);
    const std::string path =
        RecentFileStrings->GetFileString(MenuIndex - File1->actions().indexOf(RecentFile[0]) + 1);
    try {
        readNetworkFile(*this, path);
        NetworkStates.DrawingObject = DrawingStandardCursor;
        clearPrintPageHeading(*this);
        showUnitSystemOfNetwork(*this);
        if (PipeNominalSizeSet)
            CurrentNetwork->UpdateNominalPipeSizes(*PipeNominalSizeSet);
        SetDesignMode();
        armUnitsCommands(*this);
        ZoomtoFitonScreen1Click();
        UpdateDrawingMenuFromNetwork();
        ClickCalculateTextOnOff();
        RefreshScreen(true);
        rememberOpenedImage(*this);
        StatusBar1->repaint();
    } catch (const std::exception &) {
        armUnitsCommands(*this);
        info("Cannot open " + path + "\r\r" + "File may no longer exist or is not accessible?");
    }
}

// --- open -------------------------------------------------------------------------------

void TNetworkForm::Open1Click()
{
    if (CalculationRunning)
        return;
    bool read = false;
    try {
        if (!TabHasUnsavedChanges(CurrentTabIndex) ||
            ask("Any changes to the existing system that have not been saved will be lost.\r\r"
                "Do you wish to continue to load a new system?")) {
            if (CurrentFileDir.empty())
                CurrentFileDir = SystemsFolderName;
            TFileDialogRequest request;
            request.Caption = "Open";
            request.Folder = programSubFolder(CurrentFileDir);
            request.Filter = NetworkFilter;
            request.DefaultSuffix = NetworkSuffix;
            request.Parent = this;
            if (CurrentFileDir == AutoSaveFolderName)
                request.Notes = recoveryNotes(*this);
            AskBeforeUnitsChange = false;
            if (const std::optional<QString> chosen = Dialogs().OpenFileName(request)) {
                // One file, one tab: two would each save over the other's edits.
                if (const int tab = OtherTabHoldingFile(chosen->toStdString())) {
                    armUnitsCommands(*this);
                    SayFileIsOnAnotherTab(tab, chosen->toStdString());
                    SwitchToTab(tab);
                    return;
                }
                readNetworkFile(*this, chosen->toStdString());
                read = true;
                NetworkStates.DrawingObject = DrawingStandardCursor;
            }
            ClearNetworkStates(NetworkStates);
            clearPrintPageHeading(*this);
            showUnitSystemOfNetwork(*this);
            if (PipeNominalSizeSet)
                CurrentNetwork->UpdateNominalPipeSizes(*PipeNominalSizeSet);
            SetDesignMode();
            armUnitsCommands(*this);
            ClickCalculateTextOnOff();
        }
        ZoomtoFitonScreen1Click();
        UpdateFluidDisplay(true);
        UpdateDrawingMenuFromNetwork();
        RefreshScreen(true);
        if (read)
            rememberOpenedImage(*this);
    } catch (const EFileRefused &refused) {
        // A pipe, a device or a file beyond the bound: said as it is.
        armUnitsCommands(*this);
        info(std::string("Could not open specified file.\r\r") + refused.what() + "\r");
    } catch (const std::exception &) {
        armUnitsCommands(*this);
        info("Could not open specified file.\r\r"
             "File does not exist or you do not have permission to access this file.\r ");
    }
}

void TNetworkForm::LoadFileName(const std::string &FileName)
{
    try {
        readNetworkFile(*this, FileName);
        ClearNetworkStates(NetworkStates);
        clearPrintPageHeading(*this);
        showUnitSystemOfNetwork(*this);
        SetDesignMode();
        armUnitsCommands(*this);
        UpdateDrawingMenuFromNetwork();
        ClickCalculateTextOnOff();
        RefreshScreen(true);
        rememberOpenedImage(*this);
    } catch (const EFileRefused &refused) {
        armUnitsCommands(*this);
        info(std::string("Could not open specified file.\r\r") + refused.what() + "\r");
        CurrentNetwork->Clear();
        showUnnamed(*this);
        RefreshScreen(true);
        RememberSavedImage(CurrentNetwork);
    } catch (const std::exception &) {
        armUnitsCommands(*this);
        info("An error occured while attempting to auto load the file which was clicked on. \r\r"
             "Please check the file is valid or try to load it using File->Open.");
        CurrentNetwork->Clear();
        showUnnamed(*this);
        RefreshScreen(true);
        RememberSavedImage(CurrentNetwork);
    }
}

// --- save -------------------------------------------------------------------------------

namespace {

// Asks before replacing a file on disk; a file that may not be replaced is
// left alone and said so. The network goes to a temporary file renamed over
// the old one, so a failed write leaves the old file whole. False when
// nothing was written; raises when writing fails.
bool writeNetworkFile(TNetworkForm &form, const std::string &path, const std::string &overwriteQuestion)
{
    // A file too large to open again is refused before anything is asked.
    const std::vector<std::uint8_t> bytes = form.CurrentNetwork->FileBytes();
    const QFileInfo existing(QString::fromStdString(path));
    if (existing.exists()) {
        if (!form.Messages.AskYesNo(TMessageKind::Confirmation, overwriteQuestion))
            return false;
        if (!existing.isWritable()) {
            form.Messages.ShowMessage(
                TMessageKind::Information,
                "Current network not saved.\r\rCould not remove existing file.\r\r"
                "Please check the file permissions of the existing file or\r"
                "choose 'Save As' to save the current network under a different file name.");
            return false;
        }
    }
    SaveFileAtomically(path, bytes);
    return true;
}

const char *const ReadOnlyFolderHint = "It may be that the folder you are trying to save to is read only.";

const char *const OverwriteQuestion = "File already exists. Do wish to overwrite? \r";

// What Save and Save As ask before the current tab's network replaces the
// file at path. Recovered work, whatever has been done to it since, over
// its own file, or over any file saved after the work it holds: the file
// may hold work that would be lost.
std::string overwriteQuestion(const TNetworkForm &form, const std::string &path)
{
    const TNetworkForm::TRecoveredTab *recovered = form.RecoveredWorkOf(form.CurrentNetwork);
    const std::optional<QDateTime> until =
        recovered == nullptr ? std::nullopt : recoveredWorkHoldsUntil(*recovered, path);
    const QDateTime saved = lastSaved(path);
    if (!until || (!sameFile(recovered->Origin, path) && saved <= *until))
        return OverwriteQuestion;
    return std::string(OverwriteQuestion) + "\r" + path + "\r\rThis system was recovered from a backup written " +
           writtenAt(*until).toStdString() + "; the file was last saved " + writtenAt(saved).toStdString() + "." +
           (saved > *until ? "\r\rThe file holds work saved after the backup was written." : "") + "\r";
}

// writeNetworkFile with a failure told as the command's own text followed by
// the path and the read-only hint; a full disk is said so. True when the
// network went to the file.
bool saveNetworkFile(TNetworkForm &form, const std::string &path, const std::string &command,
                     const std::string &failure)
{
    try {
        return writeNetworkFile(form, path, overwriteQuestion(form, path));
    } catch (const EFileTooLarge &tooLarge) {
        form.Messages.ShowMessage(TMessageKind::Information,
                                  command + " operation failed.\r\rThe system was not saved: " + tooLarge.what() +
                                      "\r\r" + path +
                                      "\r\rThe file is left as it was. Pictures (background pictures, pump logos "
                                      "and sheets) take most of a system's file: remove some or make them smaller, "
                                      "then save again.");
        return false;
    } catch (const EDiskFull &) {
        form.Messages.ShowMessage(TMessageKind::Information,
                                  command + " operation failed.\r\rThe disk is full: there is no room to save the "
                                            "file as:\r\r" +
                                      path + "\r\rPlease make room on the disk or save the network on another disk.");
        return false;
    } catch (const std::exception &error) {
        form.Messages.ShowMessage(TMessageKind::Information, failure + path + "\r\r" + ReadOnlyFolderHint + " " +
                                                                 "\r\r" + "The error was: " + error.what());
        return false;
    }
}

} // namespace

// A file just written is the one the window stands for now.
void TNetworkForm::rememberSavedFile(const std::string &path)
{
    NetworkStates.SystemUpdatedSinceLoad = false;
    // Saved: what its backups held is in a file now. Recovered work stays
    // the work of its own file, and of its time, until it is written there:
    // a later write over that file still says when the file is later.
    std::optional<TRecoveredTab> recovered;
    if (const TRecoveredTab *work = RecoveredWorkOf(CurrentNetwork); work != nullptr && !sameFile(work->Origin, path))
        recovered = *work;
    ReleaseBackupsOf(CurrentNetwork);
    if (recovered) {
        std::erase_if(recovered->FilesWritten, [&path](const auto &written) { return sameFile(written.first, path); });
        recovered->FilesWritten.emplace_back(path, lastSaved(path));
        RecoveredTabs.push_back(*recovered);
    }
    AddRecentFile(path);
    ToolButtonCursorArrowClick();
}

// An active selection is not part of the network yet: no save while one lasts.
bool TNetworkForm::refuseSaveDuringSelection()
{
    if (NetworkStates.SelectionStatus <= 0)
        return false;
    info("Files cannot be saved while there is an active selection.\r\r"
         "Please complete your copy opertaion or clear the active selection.");
    return true;
}

void TNetworkForm::SaveFile()
{
    if (refuseSaveDuringSelection())
        return;
    // A recovered tab's file was named by the backup's record, not by the
    // person: one that is not there is not made unasked.
    const TRecoveredTab *recovered = RecoveredWorkOf(CurrentNetwork);
    if (CurrentFilename.empty() ||
        (recovered != nullptr && !QFileInfo(QString::fromStdString(CurrentFilename)).exists())) {
        SaveFileAs();
        return;
    }
    const bool saved = saveNetworkFile(*this, CurrentFilename, "Save File",
                                       "Save File operation failed.\r\rPlease check that you have the correct "
                                       "permission to save the file as:\r\r");
    if (saved)
        rememberSavedFile(CurrentFilename);
    RefreshScreen(true);
    // As drawn: the positions a drawing gives its items are no work.
    if (saved)
        RememberSavedImage(CurrentNetwork);
}

void TNetworkForm::SaveFileAs()
{
    if (refuseSaveDuringSelection())
        return;
    TFileDialogRequest request;
    request.Caption = "Save As";
    request.FileName = fileNamePart(CurrentFilename);
    request.Folder = CurrentFilename.empty() ? QDir::currentPath()
                                             : QFileInfo(QString::fromStdString(CurrentFilename)).absolutePath();
    // An example lies in the installation, which the person cannot write:
    // the dialog starts where a copy can go.
    if (!writableFolder(request.Folder)) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        request.Folder = writableFolder(documents) ? documents : programSubFolder(SystemsFolderName);
    }
    request.Filter = NetworkFilter;
    request.DefaultSuffix = NetworkSuffix;
    request.Parent = this;
    bool saved = false;
    if (const std::optional<QString> chosen = Dialogs().SaveFileName(request)) {
        const std::string path = chosen->toStdString();
        // Another tab's Save would write over this one's work, and its close
        // would count its work saved: nothing is written there.
        if (const int tab = OtherTabHoldingFile(path)) {
            SayFileIsOnAnotherTab(tab, path);
            RefreshScreen(true);
            return;
        }
        saved = saveNetworkFile(*this, path, "Save File As",
                                "Save File As operation failed.\r\rPlease check that you the correct permission to "
                                "save the file as:\r\r");
        if (saved) {
            CurrentFilename = path;
            showFileName(*this, path);
            rememberSavedFile(path);
        }
    }
    RefreshScreen(true);
    if (saved)
        RememberSavedImage(CurrentNetwork);
}

// --- new --------------------------------------------------------------------------------

void TNetworkForm::FileNewClick()
{
    if (CalculationRunning)
        return;
    if (TabCount() < MaxTabs && ask("Open New Grid on a New Tab?\r\r")) {
        NewTab1Click();
        NetworkStates.SystemUpdatedSinceLoad = false;
    }
    if (TabHasUnsavedChanges(CurrentTabIndex) &&
        !ask("The current system will be closed. \rAny unsaved changes will be lost. \r\r"
             "A new grid will be created with the Fluid set to Water.\r\r"
             "Do you wish to continue with a new grid?"))
        return;

    // The units the buttons show now: the panel refreshes below set the
    // buttons from the cleared network.
    const bool imperial = RadioButtonImperialUnits->isChecked();
    ClearNetworkStates(NetworkStates);
    SetDesignMode();
    ClearNetworkTab(CurrentTabIndex);
    CurrentNetwork->Clear();
    ReleaseBackupsOf(CurrentNetwork);
    CurrentNetwork->SetNormalDrawing();
    if (ask("Set grid display for Isometric Drawing?\r"))
        CurrentNetwork->SetisometricDrawing();

    CurrentNetwork->CurrentFluidZone = 1;
    CurrentNetwork->FluidZonesCount = 1;
    {
        const QSignalBlocker blocker(ComboBoxFluidZone);
        ComboBoxFluidZone->clear();
        ComboBoxFluidZone->addItem("Fluid Zone 1");
    }
    UpdateFluidDisplay(true);

    if (imperial)
        CurrentNetwork->ConfigOptions.SetImperialUnits();
    else
        CurrentNetwork->ConfigOptions.SetMetricUnits();

    showUnnamed(*this);
    clearPrintPageHeading(*this);
    NetworkStates.SystemUpdatedSinceLoad = false;

    MetaFileOffsetX = (SheetWidth - static_cast<int>(ScrollBar1->width() / MetaFileScale)) / 2;
    MetaFileOffsetY = (SheetHeight - static_cast<int>(ScrollBar2->height() / MetaFileScale)) / 2;
    NetWorkImageRescaleFromIndex(ScaleComboBox1->currentIndex(), 1, false);
    StatusBar1->SetPanelText(2, "");
    RefreshScreen(true);
    UpdateDrawingMenuFromNetwork();
    SetDesignMode();
    ClickCalculateTextOnOff();
    RememberSavedImage(CurrentNetwork);
}

void TNetworkForm::NewTab1Click()
{
    if (CalculationRunning)
        return;
    if (TabCount() >= MaxTabs) {
        info("Cannot create new tab. Max tab limit reached.");
    } else {
        SaveNetworkTab(CurrentTabIndex);
        const QSignalBlocker blocker(TabControl1);
        TabControl1->addTab(QString());
        CurrentTabIndex = TabCount();
        SetTabCaption(CurrentTabIndex, "No Name");
        NewTabSetPosition(CurrentTabIndex);
        TabControl1->setCurrentIndex(CurrentTabIndex - 1);
        LoadNetworkTab(CurrentTabIndex);
        // A new tab's network holds nothing yet.
        RememberSavedImage(CurrentNetwork);
        if (TabControl1->isEnabled())
            TabControl1->setFocus();
    }
    UpdateDrawingMenuFromNetwork();
    RefreshScreen(true);
}

// --- automatic saving -------------------------------------------------------------------

namespace {
std::string visibleBaseName(const std::string &fileName)
{
    const std::string name = QFileInfo(QString::fromStdString(fileName)).completeBaseName().toStdString();
    return name.empty() ? std::string("No Name") : name;
}

// A file's name may have 255 bytes; the temporary a save writes first adds
// ".tmp", a process number of up to ten digits, "." and six letters.
constexpr std::size_t MaxBackupNameBytes = 255 - (4 + 10 + 1 + 6);


const char *const AutoSaveFailure =
    "Autosave of current file failed.\r\rAn exception occured when trying to autosave which could be caused by "
    "folder and file permission settings or the Auto Save Folder: ";

// One line for a backup that waits: its name, the file its network came
// from and when it was written.
std::string backupLine(const std::string &folder, const TNetworkForm::TPendingBackup &backup)
{
    const QDateTime written = workWritten(folder, backup);
    return "    " + backup.Name + "\r        of " +
           (backup.Origin.empty() ? std::string("a system never saved") : backup.Origin) + ", written " +
           writtenAt(written).toStdString() + "\r";
}

// The record's entry for a backup of Network's work under name, as it is
// written now (the time of its work: the file's, where Written is given).
// Recovered work holds nothing saved in its file after the work recovered,
// however it was changed since (a calculation stores its links and
// results): a Save of it in a later session must still see that the file
// holds later work.
TNetworkForm::TPendingBackup backupEntry(const TNetworkForm &form, const TNetwork *Network, const std::string &name,
                                         const std::string &Origin, const QDateTime &Written,
                                         const QByteArray &Content)
{
    TNetworkForm::TPendingBackup written{name, Origin, Network, Written, Content};
    if (const TNetworkForm::TRecoveredTab *recovered = form.RecoveredWorkOf(Network)) {
        // The record names the work's own file, even where the tab stands
        // for none (another tab holds it) or for a copy saved elsewhere.
        if (written.Origin.empty() || sameFile(written.Origin, recovered->Origin)) {
            written.Origin = written.Origin.empty() ? recovered->Origin : written.Origin;
            written.Written = recovered->Written;
            return written;
        }
        written.OwnFile = recovered->Origin;
        written.OwnFileWritten = recovered->Written;
        // Saved under another name: of that file it holds what the tab
        // wrote there, and is as new as its work; of a copy it was
        // recovered with, no more than that backup held.
        if (const std::optional<QDateTime> until = recoveredWorkHoldsUntil(*recovered, written.Origin)) {
            written.Written = *until;
            return written;
        }
    }
    // The same work written again (a round with nothing new) is no newer
    // than it was.
    for (const TNetworkForm::TPendingBackup &kept : form.SessionBackups)
        if (kept.Network == Network && kept.Name == name && !Content.isEmpty() && kept.Content == Content &&
            kept.Written.isValid())
            written.Written = kept.Written;
    return written;
}

// Backups a round is about to write under names the record does not hold
// yet are named by it first: a kill between a backup and the record then
// leaves the backup offered at the next start, never unnamed, where nothing
// offers it and the next round writes over it. A file already under such a
// name is named by no line (saved or discarded work, which the round would
// write over anyway): it goes first, so that no line ever names another
// file's work. The round records each as it is written afterwards.
void recordBackupsAhead(TNetworkForm &form, const std::vector<TNetworkForm::TPendingBackup> &written)
{
    std::vector<TNetworkForm::TPendingBackup> ahead;
    for (const TNetworkForm::TPendingBackup &backup : written) {
        if (std::any_of(form.SessionBackups.begin(), form.SessionBackups.end(),
                        [&backup](const TNetworkForm::TPendingBackup &kept) { return kept.Name == backup.Name; }))
            continue;
        const QString path = QString::fromStdString(autoSaveFolder() + backup.Name);
        struct stat status{};
        // One the round cannot write over stays, and the round says so.
        if (::lstat(QFile::encodeName(path).constData(), &status) == 0 &&
            (S_ISDIR(status.st_mode) || (S_ISREG(status.st_mode) && !QFileInfo(path).isWritable()) ||
             !QFile::remove(path)))
            continue;
        ahead.push_back(backupEntry(form, backup.Network, backup.Name, backup.Origin, QDateTime(), QByteArray()));
    }
    if (ahead.empty())
        return;
    const std::vector<TNetworkForm::TPendingBackup> kept = form.SessionBackups;
    form.SessionBackups.insert(form.SessionBackups.end(), ahead.begin(), ahead.end());
    try {
        if (form.BackupRoundStep)
            form.BackupRoundStep(backupRecordPath());
        form.WriteBackupRecord(true);
    } catch (...) {
        form.SessionBackups = kept;
        throw;
    }
    form.SessionBackups = kept;
}

// The offer lists this many backups itself; more go behind its details
// button, so that the question keeps its buttons on a small screen (768
// pixels at twice the scale).
constexpr std::size_t BackupsListedInTheOffer = 3;
} // namespace

std::string TNetworkForm::FittedBackupName(const std::string &BaseName, const std::string &Ending)
{
    if (BaseName.size() + Ending.size() <= MaxBackupNameBytes)
        return BaseName + Ending;
    // The name's beginning, cut where a character begins, and a mark of the
    // whole name that keeps two long names apart.
    char mark[16];
    std::snprintf(mark, sizeof mark, "~%08X", NameMark(BaseName));
    std::size_t keep = MaxBackupNameBytes - Ending.size() - std::strlen(mark);
    while (keep > 0 && (static_cast<unsigned char>(BaseName[keep]) & 0xC0) == 0x80)
        --keep;
    return BaseName.substr(0, keep) + mark + Ending;
}

std::string TNetworkForm::VisibleFileBaseName() const { return visibleBaseName(CurrentFilename); }

std::string TNetworkForm::AutoSaveFileName() const { return autoSavePath(VisibleFileBaseName()); }

std::string TNetworkForm::TabBackupName(int Tab, const TNetwork *Network, const std::string &FileName,
                                        const std::string &Ending,
                                        const std::function<bool(const std::string &)> &Taken) const
{
    // A tab keeps the backup it has recorded for as long as it waits: a
    // switch of tabs never hands its name to another.
    for (const TPendingBackup &kept : SessionBackups)
        if (kept.Network == Network)
            return kept.Name;
    const auto usable = [this, &Taken](const std::string &name) {
        const auto named = [&name](const TPendingBackup &kept) { return kept.Name == name; };
        return std::none_of(EarlierBackups.begin(), EarlierBackups.end(), named) &&
               std::none_of(SessionBackups.begin(), SessionBackups.end(), named) && !(Taken && Taken(name));
    };
    // Two never-saved tabs, two files of one name in different folders, or a
    // backup an earlier session left under the usual name: the tab's number
    // keeps each backup apart.
    const std::string baseName = visibleBaseName(FileName);
    if (const std::string usual = FittedBackupName(baseName, Ending); usable(usual))
        return usual;
    const std::string numbered = baseName + " (tab " + std::to_string(Tab);
    for (int round = 1;; ++round) {
        const std::string candidate =
            FittedBackupName(numbered + (round == 1 ? "" : ", " + std::to_string(round)) + ")", Ending);
        if (usable(candidate))
            return candidate;
    }
}

std::vector<TNetworkForm::TAutoSaveTarget> TNetworkForm::AutoSaveTargets(bool OnlyUnsaved) const
{
    std::vector<TAutoSaveTarget> targets;
    const auto takenThisRound = [&targets](const std::string &name) {
        return std::any_of(targets.begin(), targets.end(), [&name](const TAutoSaveTarget &target) {
            return fileNamePart(target.Path) == QString::fromStdString(name);
        });
    };
    // The current tab first, so that it has the usual name when it can.
    std::vector<int> order{CurrentTabIndex};
    for (int tab = 1; tab <= TabCount(); ++tab)
        if (tab != CurrentTabIndex)
            order.push_back(tab);
    for (int tab : order) {
        const bool current = tab == CurrentTabIndex;
        const bool unsaved = TabHasUnsavedChanges(tab);
        if (!unsaved && (OnlyUnsaved || !current))
            continue;
        TNetwork *network = NetworkOfTab(tab);
        const std::string fileName =
            current ? CurrentFilename : NetworkTabs[static_cast<std::size_t>(tab)].CurrentFilename;
        if (network == nullptr)
            continue;
        targets.push_back(
            {network, autoSaveFolder() + TabBackupName(tab, network, fileName, autoSaveEnding(), takenThisRound),
             fileName, unsaved});
    }
    return targets;
}

QByteArray TNetworkForm::BackupDigest(const std::vector<std::uint8_t> &Bytes)
{
    return QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char *>(Bytes.data()), static_cast<qsizetype>(Bytes.size())),
        QCryptographicHash::Sha256);
}

TNetworkForm::TPendingBackup TNetworkForm::WriteTabBackup(const TNetwork *Network, const std::string &Path,
                                                          const std::string &Origin,
                                                          const std::vector<std::uint8_t> &Bytes)
{
    // A link planted in the folder is replaced, never written through.
    ReplaceFileAtomically(Path, Bytes);
    return backupEntry(*this, Network, fileNamePart(Path).toStdString(), Origin,
                       QFileInfo(QString::fromStdString(Path)).lastModified(), BackupDigest(Bytes));
}

void TNetworkForm::KeepCurrentTabBackupPastTheEnd(const std::string &Path, bool Write)
{
    std::exception_ptr failure;
    if (Write) {
        try {
            recordBackupsAhead(*this, {{fileNamePart(Path).toStdString(), CurrentFilename, CurrentNetwork}});
            if (BackupRoundStep)
                BackupRoundStep(Path);
            TPendingBackup written = WriteTabBackup(CurrentNetwork, Path, CurrentFilename, CurrentNetwork->FileBytes());
            std::erase_if(SessionBackups, [&](const TPendingBackup &backup) {
                return backup.Name == written.Name || backup.Network == CurrentNetwork;
            });
            SessionBackups.push_back(std::move(written));
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Kept as an earlier session's backup is, past the close that follows:
    // the close lets this session's others go.
    for (auto backup = SessionBackups.begin(); backup != SessionBackups.end();) {
        if (backup->Network != CurrentNetwork) {
            ++backup;
            continue;
        }
        TPendingBackup kept = *backup;
        kept.Network = nullptr;
        EarlierBackups.push_back(std::move(kept));
        backup = SessionBackups.erase(backup);
    }
    // The record last, as in a round.
    try {
        if (BackupRoundStep)
            BackupRoundStep(backupRecordPath());
        WriteBackupRecord(true);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (BackupRoundStep)
        BackupRoundStep(std::string());
    if (failure)
        std::rethrow_exception(failure);
}

void TNetworkForm::TimerAutoSaveTimer() { autoSave(false, false); }

void TNetworkForm::AutoSaveBeforeEnding()
{
    // Nobody answers a box at a logout: none is shown from here on.
    SetNobodyToAnswer(true);
    // The work as it stands is kept first, whatever an open entry's
    // handler does next.
    autoSave(true, true);
    // A value typed into one of the window's boxes and not yet confirmed is
    // taken as the window's close takes it: judged, and stored where it
    // stands (a refusal keeps the value before it, a correction its panel
    // makes is made, each said in the log instead of a box), then kept.
    for (TRightEdit *box : findChildren<TRightEdit *>())
        if (box->window() == this && EntryIsOpen(box)) {
            CommitNumericEntry(box);
            autoSave(true, true);
            break;
        }
}

void TNetworkForm::autoSave(bool OnlyUnsaved, bool Quiet)
{
    const std::string folder = autoSaveFolder();
    if (!MakeWritableFolder(folder)) {
        if (!Quiet && !AutoSaveErrorShown && UserFolderWritable) {
            AutoSaveErrorShown = true;
            info(UnwritableFolderMessage(folder));
        }
        return;
    }
    const auto failedBecause = [&folder](const std::string &cause) {
        return std::string(AutoSaveFailure) + folder + " may be full." + "\r\r" + "The error was: " + cause + "\r\r" +
               "Please check the file permissions of the " + AutoSaveFolderName +
               " folder and ensure there is available disk space to save files." + "\r\r" +
               "You can use the option on the File Menu to Purge the Auto Saved Files folder." + " ";
    };
    // Every round tries every backup again: a failure (a full disk, a file
    // in the way) is said once, and the next round may well succeed.
    std::string failure;
    const std::vector<TAutoSaveTarget> targets = AutoSaveTargets(OnlyUnsaved);
    std::vector<TPendingBackup> unsavedWork;
    for (const TAutoSaveTarget &target : targets)
        if (target.Unsaved && (target.Network == NetworkBeingCalculated || !target.Network->IsCalculating()))
            unsavedWork.push_back({fileNamePart(target.Path).toStdString(), target.Origin, target.Network});
    try {
        recordBackupsAhead(*this, unsavedWork);
    } catch (const std::exception &error) {
        // The backups are still written: the record is tried again after them.
        failure = failedBecause(error.what());
    }
    for (const TAutoSaveTarget &target : targets) {
        const bool beforeCalculation = target.Network == NetworkBeingCalculated;
        // A network the solver works on holds its working state, which is
        // no system to keep; without the network as it was, none is kept.
        if (!beforeCalculation && target.Network->IsCalculating())
            continue;
        const std::string name = fileNamePart(target.Path).toStdString();
        try {
            const QFileInfo existing(QString::fromStdString(target.Path));
            if (!existing.isSymLink() && existing.exists() && !existing.isWritable()) {
                if (failure.empty())
                    failure = "Autosave of current file failed.\r\rCould not remove existing autosave file.\r\r"
                              "Please check the file permissions of the AutoSaveFiles folder:\r\r" +
                              folder.substr(0, folder.size() - 1) + "\r\r";
                continue;
            }
            if (BackupRoundStep)
                BackupRoundStep(target.Path);
            if (beforeCalculation)
                RefuseFileAboveLimit(static_cast<std::int64_t>(NetworkBeforeCalculation.size()),
                                     NetworkFileByteLimit());
            TPendingBackup written = WriteTabBackup(
                target.Network, target.Path, target.Origin,
                beforeCalculation ? NetworkBeforeCalculation : target.Network->FileBytes());
            // One waiting backup a tab, the one just written; a name written
            // over with saved work holds nothing that waits.
            std::erase_if(SessionBackups, [&](const TPendingBackup &backup) {
                return backup.Name == name || (target.Unsaved && backup.Network == target.Network);
            });
            if (target.Unsaved)
                SessionBackups.push_back(std::move(written));
        } catch (const EFileTooLarge &tooLarge) {
            // A backup that could not be opened would only stand in for the
            // one before it. Only a tab whose backup waits has one to keep.
            const bool kept = std::any_of(SessionBackups.begin(), SessionBackups.end(), [&](const TPendingBackup &b) {
                return b.Network == target.Network && backupFileThere(QString::fromStdString(folder + b.Name));
            });
            if (failure.empty())
                failure = "Autosave of current file failed.\r\rThe backup of " +
                          (target.Origin.empty() ? std::string("a system never saved") : target.Origin) +
                          " was not written: " + tooLarge.what() + "\r\r" +
                          (kept ? "An earlier backup of it is kept as it was. " : "") +
                          "Pictures (background pictures, pump logos and sheets) take most of a system's file: "
                          "remove some or make them smaller.";
        } catch (const EDiskFull &) {
            failure = "Autosave of current file failed.\r\rThe disk that holds the Auto Save Folder: " + folder +
                      " is full.\r\rPlease make room on the disk; automatic saving tries again every five "
                      "minutes.\r\rYou can use the option on the File Menu to Purge the Auto Saved Files folder. ";
        } catch (const std::exception &error) {
            if (failure.empty())
                failure = failedBecause(error.what());
        }
    }
    // Work that is in its file again (undone back to it) waits no longer.
    for (int tab = 1; tab <= TabCount(); ++tab)
        if (!TabHasUnsavedChanges(tab))
            std::erase_if(SessionBackups,
                          [network = NetworkOfTab(tab)](const TPendingBackup &backup) { return backup.Network == network; });
    // The record last: each line names a backup that already holds its
    // tab's work of this round or of the one before.
    try {
        if (BackupRoundStep)
            BackupRoundStep(backupRecordPath());
        WriteBackupRecord(true);
    } catch (const std::exception &error) {
        // Without the record the backups are not offered at the next start.
        if (failure.empty())
            failure = failedBecause(error.what());
    }
    if (BackupRoundStep)
        BackupRoundStep(std::string());
    if (!failure.empty() && !AutoSaveErrorShown) {
        AutoSaveErrorShown = true;
        if (!Quiet)
            info(failure);
    }
}

void TNetworkForm::RemoveTemporariesOfKilledBackups()
{
    RemoveStaleTemporariesIn(autoSaveFolder(), ownBackupFileName);
}

void TNetworkForm::ReadBackupRecord()
{
    EarlierBackups.clear();
    BackupRecordUnreadable = false;
    const std::string path = backupRecordPath();
    const QDir folder(QString::fromStdString(autoSaveFolder()));
    if (!QFileInfo::exists(QString::fromStdString(path)))
        return; // no record: no backup waits to be recovered
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path, 1024 * 1024);
    } catch (const std::exception &error) {
        // What it lists is unknown: it stays as it is, and no backup there is
        // written over (recovered, one stands for no file).
        BackupRecordUnreadable = true;
        // The exception handler's backups among them.
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks))
            if (backupFileName(name.toStdString()))
                EarlierBackups.push_back({name.toStdString(), std::string()});
        startUpMessage(TMessageKind::Warning,
                       "The record of backups waiting to be recovered cannot be read:\r\r" + std::string(error.what()) +
                           "\r\rIt is kept as it is, and no backup in the AutoSaveFiles folder is written over. "
                           "Use 'Recover from AutoSave Files' on the File Menu to open one, or purge the Auto Saved "
                           "Files to start a new record.");
        return;
    }
    const auto timeOf = [](const std::string &field) {
        return field.empty() ? QDateTime() : QDateTime::fromString(QString::fromStdString(field), Qt::ISODateWithMs);
    };
    // A line the reader leaves out, or one no writer of the program made (a
    // name that is no backup's, a relative file): the record is damaged,
    // and what it named there is not known.
    std::size_t leftOut = 0;
    const std::vector<TBackupRecordLine> lines =
        ReadBackupRecordText(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()), &leftOut);
    bool damaged = leftOut > 0 || lines.empty();
    for (const TBackupRecordLine &line : lines) {
        TPendingBackup backup{line.Name, line.Origin};
        backup.Written = timeOf(line.Written);
        if (!line.OwnFile.empty() && line.OwnFile.front() == '/') {
            backup.OwnFile = line.OwnFile;
            backup.OwnFileWritten = timeOf(line.OwnFileWritten);
        }
        // Only backups still there, each once, with a file the record could
        // have been given. A backup is a network file: a line naming the
        // record itself, or a save's temporary, names none.
        const bool shaped = plainBackupName(backup.Name) && backupFileName(backup.Name) &&
                            (backup.Origin.empty() || backup.Origin.front() == '/') &&
                            backup.Origin.find('\0') == std::string::npos;
        damaged = damaged || !shaped;
        // A backup recovered and removed since is no damage.
        if (!shaped || !backupFileThere(folder.filePath(QString::fromStdString(backup.Name))))
            continue;
        if (std::none_of(EarlierBackups.begin(), EarlierBackups.end(),
                         [&backup](const TPendingBackup &held) { return held.Name == backup.Name; }))
            EarlierBackups.push_back(backup);
    }
    if (!damaged)
        return;
    // Every backup in the folder the readable lines do not name may be the
    // one a damaged line named: each is offered, of a file not known, and
    // kept (recorded anew) until recovered or purged; none is written over.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                                                QDir::Name)) {
        const std::string backup = name.toStdString();
        if (backupFileName(backup) && plainBackupName(backup) && backupFileThere(folder.filePath(name)) &&
            std::none_of(EarlierBackups.begin(), EarlierBackups.end(),
                         [&backup](const TPendingBackup &held) { return held.Name == backup; }))
            EarlierBackups.push_back({backup, std::string()});
    }
    // Recorded anew at once, each line readable: a backup a later kill
    // leaves unrecorded is then not taken for one the damage hid.
    try {
        WriteBackupRecord(false);
    } catch (const std::exception &) {
        // Written again with the next automatic save.
    }
}

void TNetworkForm::WriteBackupRecord(bool WithSessionBackups)
{
    // A record that could not be read is left for the person to look at.
    if (BackupRecordUnreadable)
        return;
    std::vector<TPendingBackup> pending = EarlierBackups;
    if (WithSessionBackups)
        pending.insert(pending.end(), SessionBackups.begin(), SessionBackups.end());
    const auto timeText = [](const QDateTime &time) {
        return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs).toStdString() : std::string();
    };
    std::vector<TBackupRecordLine> lines;
    for (const TPendingBackup &backup : pending)
        if (plainBackupName(backup.Name))
            lines.push_back({backup.Name, backup.Origin, timeText(backup.Written), backup.OwnFile,
                             backup.OwnFile.empty() ? std::string() : timeText(backup.OwnFileWritten)});
    const std::string path = backupRecordPath();
    if (lines.empty()) {
        QFile::remove(QString::fromStdString(path));
        return;
    }
    if (!MakeWritableFolder(autoSaveFolder()))
        return;
    const std::string text = BackupRecordText(lines);
    ReplaceFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void TNetworkForm::ReleaseBackupsOf(const TNetwork *Network)
{
    std::erase_if(RecoveredTabs, [Network](const TRecoveredTab &tab) { return tab.Network == Network; });
    if (std::erase_if(SessionBackups, [Network](const TPendingBackup &backup) { return backup.Network == Network; }) ==
        0)
        return;
    try {
        WriteBackupRecord(true);
    } catch (const std::exception &) {
        // Written again with the next automatic save; until then a line left
        // in it leads to a Save that names the newer file it would replace.
    }
}

void TNetworkForm::OfferRecoveryOfEarlierBackups()
{
    // An unreadable record was told of at start-up.
    if (EarlierBackups.empty() || BackupRecordUnreadable)
        return;
    // Above the fading splash the question would be hidden behind it.
    if (SplashScreenForm && SplashScreenForm->isVisible()) {
        SplashScreenForm->TimerFadeOut->stop();
        SplashScreenForm->close();
    }
    const std::string folder = autoSaveFolder();
    const std::size_t count = EarlierBackups.size();
    const std::size_t listed = count <= BackupsListedInTheOffer ? count : BackupsListedInTheOffer - 1;
    std::string names, all;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string line = backupLine(folder, EarlierBackups[i]);
        all += line;
        if (i < listed)
            names += line;
    }
    TMessageBoxRequest request;
    if (listed < count) {
        names += "    and " + std::to_string(count - listed) + " more: 'Show Details' lists them all.\r";
        request.Details = QString::fromStdString(all);
    }
    request.Kind = TDialogKind::Confirmation;
    request.Buttons = DialogYesNo;
    request.Text = QString::fromStdString(
        "Backups of systems with unsaved changes, from a session that did not end normally, are kept in\r\r" +
        folder.substr(0, folder.size() - 1) + "\r\r" + names +
        "\rNothing removes them until you recover them or purge the Auto Saved Files.\r\r"
        "Do you wish to recover a system from the AutoSave Files now?");
    if (Dialogs().ShowMessageBox(request) == DialogYes)
        OpenRecoverfromAutosaveFiles1Click();
}

void TNetworkForm::TakeOverRecoveredBackup(const std::string &BackupPath)
{
    const std::string name = fileNamePart(BackupPath).toStdString();
    std::string origin;
    // A backup the record does not name (a file put there by hand) holds
    // work of when it was written.
    QDateTime written = QFileInfo(QString::fromStdString(BackupPath)).lastModified();
    std::string ownFile;
    QDateTime ownFileWritten;
    for (const std::vector<TPendingBackup> *held : {&EarlierBackups, &SessionBackups})
        for (const TPendingBackup &backup : *held)
            if (backup.Name == name) {
                origin = backup.Origin;
                ownFile = backup.OwnFile.empty() ? backup.Origin : backup.OwnFile;
                if (backup.Written.isValid())
                    written = backup.Written;
                ownFileWritten = backup.OwnFileWritten;
            }
    // A line from before the record kept both times has the own file's.
    if (!ownFileWritten.isValid())
        ownFileWritten = written;
    // The record goes on naming the file, whichever tab holds it.
    const std::string recordOrigin = origin;
    // A file that another tab holds stays with that tab: this one then
    // stands for no file, and Save asks where.
    if (!origin.empty() && OtherTabHoldingFile(origin) != 0)
        origin.clear();
    CurrentFilename = origin;
    if (origin.empty())
        showUnnamed(*this);
    else
        showFileName(*this, origin);
    NetworkStates.SystemUpdatedSinceLoad = true;
    // Its only copy is the backup: unsaved until it is saved somewhere.
    SavedImages.erase(CurrentNetwork);
    // What the tab held before is given up. The backup is now the only copy
    // of the tab's work: it stays recorded, as the tab's own, until that work
    // is saved or given up, and the tab's rounds write it. A backup another
    // tab of this session holds stays that tab's.
    std::erase_if(RecoveredTabs, [this](const TRecoveredTab &tab) { return tab.Network == CurrentNetwork; });
    std::erase_if(SessionBackups, [this](const TPendingBackup &backup) { return backup.Network == CurrentNetwork; });
    std::erase_if(EarlierBackups, [&name](const TPendingBackup &backup) { return backup.Name == name; });
    const bool ownFileElsewhere = ownFile != recordOrigin;
    if (std::none_of(SessionBackups.begin(), SessionBackups.end(),
                     [&name](const TPendingBackup &backup) { return backup.Name == name; }))
        SessionBackups.push_back({name, recordOrigin, CurrentNetwork, written, {},
                                  ownFileElsewhere ? ownFile : std::string(),
                                  ownFileElsewhere ? ownFileWritten : QDateTime()});
    RecoveredTabs.push_back({CurrentNetwork, ownFile, ownFileWritten, written});
    try {
        WriteBackupRecord(true);
    } catch (const std::exception &) {
        // The record is written again with the next automatic save.
    }
}

const TNetworkForm::TRecoveredTab *TNetworkForm::RecoveredWorkOf(const TNetwork *Network) const
{
    const auto recovered = std::find_if(RecoveredTabs.begin(), RecoveredTabs.end(),
                                        [Network](const TRecoveredTab &tab) { return tab.Network == Network; });
    return recovered == RecoveredTabs.end() ? nullptr : &*recovered;
}

int TNetworkForm::OtherTabHoldingFile(const std::string &FileName) const
{
    for (int tab = 1; tab <= TabCount(); ++tab)
        if (tab != CurrentTabIndex && sameFile(NetworkTabs[static_cast<std::size_t>(tab)].CurrentFilename, FileName))
            return tab;
    return 0;
}

void TNetworkForm::SayFileIsOnAnotherTab(int Tab, const std::string &FileName)
{
    info("This file is open on tab " + std::to_string(Tab) + ":\r\r" + FileName +
         "\r\rA file is open on one tab only, so that no tab saves over another tab's work.");
}

TNetworkForm::TBackupBeforeCalculation::TBackupBeforeCalculation(TNetworkForm &Form, TNetwork &Network)
    : form_(Form)
{
    // Measured first, so that the copy is made once and never grows: with
    // background pictures it is the largest thing a calculation holds.
    TByteCountStream size;
    Network.Save(size);
    TMemoryStream stream;
    stream.Reserve(static_cast<std::size_t>(size.Size()));
    Network.Save(stream);
    form_.NetworkBeforeCalculation = stream.TakeBytes();
    form_.NetworkImageBeforeCalculation = FileImageOf(Network);
    form_.NetworkBeingCalculated = &Network;
}

TNetworkForm::TBackupBeforeCalculation::~TBackupBeforeCalculation()
{
    form_.NetworkBeingCalculated = nullptr;
    form_.NetworkBeforeCalculation.clear();
}

void TNetworkForm::OpenRecoverfromAutosaveFiles1Click()
{
    const std::string kept = CurrentFileDir;
    CurrentFileDir = AutoSaveFolderName;
    Open1Click();
    CurrentFileDir = kept;
}

void TNetworkForm::PurgeAutoSavedFiles1Click()
{
    if (!ask("Are you sure you wish to purge/delete all Auto Saved Files?\r\r"
             "Once removed, you will not be able to auto recover these systems\r"
             "(this should not be a problem is you have the original systems saved).\r\r"
             "Do you wish to remove the Auto Saved Files now?\r"))
        return;
    try {
        const QDir folder(QString::fromStdString(WritableProgramDataFolder(AutoSaveFolderName)));
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(folder.filePath(name)); // a file that stays is no reason to stop
        AutoSaveErrorShown = false;
        // The person has let every backup go, the record with them.
        EarlierBackups.clear();
        SessionBackups.clear();
        BackupRecordUnreadable = false;
        info("Purge of Auto Saved Files was successful.\r ");
    } catch (const std::exception &) {
        info("Purge of Auto Saved Files failed.\r\rPlease check the file permissions of the AutoSaveFiles folder.");
    }
}

// --- calculate hint ---------------------------------------------------------------------

void TNetworkForm::ClickCalculateTextOnOff()
{
    if (!PanelClickCalculateText)
        return;
    const QString folder = QFileInfo(QString::fromStdString(CurrentFilename)).path();
    const bool example = !CurrentFilename.empty() && folder.contains("/ExampleSystems");
    PanelClickCalculateText->setVisible(!ResultsMode && example);
    if (PanelClickCalculateText->isVisible())
        PanelClickCalculateText->raise();
}

} // namespace tessaran
