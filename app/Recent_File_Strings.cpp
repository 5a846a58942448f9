/*
 * Keeps the recent-file list in memory as a vector indexed from 1, with RecentFileCount live
 * entries, and moves it to and from a text file in the writable data folder. AddFileString puts a
 * path first by way of ShuffleFileStringsDown. SaveFile and LoadFile convert the live entries
 * through the Recent_File_Text helpers, and the menu methods shorten each entry to a display
 * width. The constructor must run first, because it sizes the vector and builds the file name that
 * FullFileName splits.
 */
#include "app/Recent_File_Strings.h"

#include "app/Program_Folder.h"
#include "app/Recent_File_Text.h"
#include "platform/Stream.h"
#include "platform/qt/Dialog_Service.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

namespace tessaran {

namespace {

std::string fileWarning(const std::string &folder)
{
    return "Warning: Could not access the the selected recent file.\r\r"
           "Please ensure the folder " +
           folder.substr(0, folder.size() - 1) + " can be read and that the referenced file exists.\r\r";
}

// "RecentFiles/RecentFiles.txt" splits into the folder and the name.
std::string folderPart(const std::string &relative)
{
    // Either separator counts. With none, the folder part is empty and namePart returns the whole
    // string.
    const std::size_t slash = relative.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

std::string namePart(const std::string &relative)
{
    const std::size_t slash = relative.find_last_of("/\\");
    return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

} // namespace

TRecentFileStrings::TRecentFileStrings(const std::string &FileStringsFilename, int MaximumNumberOfFileStrings,
                                       int MaximumDisplayStringSize, const std::string &MachineIdentifier)
    : maxNumberOfFileStrings(std::max(1, MaximumNumberOfFileStrings)),
      maxDisplayStringSize(MaximumDisplayStringSize),
      currentMacAddress(MachineIdentifier)
{
    RecentFileStringsFilename = FileStringsFilename;
    const std::size_t dot = FileStringsFilename.find_last_of('.');
    const std::size_t slash = FileStringsFilename.find_last_of("/\\");
    // The identifier goes before the extension only when the last dot lies after the last
    // separator. "RecentFiles/RecentFiles.txt" with "AB" becomes "RecentFiles/RecentFilesAB.txt",
    // while a dot that is only in the folder, as in "a.b/List", gives "a.b/ListAB".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        RecentFileStringsFilename.insert(dot, currentMacAddress);
    else
        RecentFileStringsFilename += currentMacAddress;
    // One slot more than the capacity, because index 0 is never used.
    RecentFileList.resize(static_cast<std::size_t>(maxNumberOfFileStrings) + 1);
    Clear();
}

void TRecentFileStrings::Clear()
{
    RecentFileCount = 0;
    std::fill(RecentFileList.begin(), RecentFileList.end(), std::string());
}

void TRecentFileStrings::ShuffleFileStringsDown(int ToPosition)
{
    // Out-of-range positions, 0 among them, are treated as the capacity, which drops the last
    // entry.
    if (ToPosition <= 0 || ToPosition > maxNumberOfFileStrings)
        ToPosition = maxNumberOfFileStrings;
    // Copies from the bottom up, so each entry moves before it is overwritten; slot ToPosition
    // takes slot ToPosition - 1 and loses what it held. With capacity 4 and ToPosition 3, entry 2
    // goes to 3, entry 1 goes to 2, and entry 1 is cleared.
    for (int k = ToPosition - 1; k >= 1; --k)
        RecentFileList[static_cast<std::size_t>(k) + 1] = RecentFileList[static_cast<std::size_t>(k)];
    RecentFileList[1].clear();
}

bool TRecentFileStrings::AddFileString(const std::string &TheFileString)
{
    if (!RecentFilePathFits(TheFileString))
        return false;
    int found = 0;
    // Empty slots cannot match, since RecentFilePathFits refuses an empty path; with duplicates
    // the last match wins.
    for (int k = 1; k <= maxNumberOfFileStrings; ++k)
        if (RecentFileList[static_cast<std::size_t>(k)] == TheFileString)
            found = k;
    // A new path grows the list by one until it is full; once full, the shuffle overwrites the
    // last entry. For a path already listed, shuffling to its own slot overwrites it, so the path
    // is not listed twice.
    if (found == 0) {
        if (RecentFileCount < maxNumberOfFileStrings) {
            ++RecentFileCount;
            ShuffleFileStringsDown(RecentFileCount);
        } else {
            ShuffleFileStringsDown(maxNumberOfFileStrings);
        }
    } else {
        ShuffleFileStringsDown(found);
    }
    RecentFileList[1] = TheFileString;
    return true;
}

std::string TRecentFileStrings::GetFileString(int Pos) const
{
    if (Pos < 1 || Pos > RecentFileCount)
        return {};
    return RecentFileList[static_cast<std::size_t>(Pos)];
}

std::string TRecentFileStrings::GetFileStringForMenuDisplay(int Pos, int MaxChars) const
{
    if (Pos < 1 || Pos > RecentFileCount)
        return {};
    const QString path = QString::fromStdString(RecentFileList[static_cast<std::size_t>(Pos)]);
    // lastIndexOf gives -1 when there is no '/', so the name is the whole path and the folder is
    // empty.
    const qsizetype slash = path.lastIndexOf('/');
    const QString name = path.mid(slash + 1);
    const QString folder = path.left(slash + 1);
    // The 2 and 5 leave room so the result for a one-digit position stays within MaxChars. With
    // MaxChars 50, a 10-character name and a 45-character folder, 10 + 45 + 2 exceeds 50, so kept
    // is 50 - 10 - 5 = 35. The text is then "..." plus the folder's last 35 characters plus the
    // name: 48 characters, or 50 with "1 ".
    QString shown = name.size() + 2 <= MaxChars ? name : name.left(std::max(0, MaxChars - 5)) + "...";
    if (shown.size() + folder.size() + 2 <= MaxChars) {
        shown = folder + shown;
    } else {
        const qsizetype kept = MaxChars - shown.size() - 5;
        shown = "..." + (kept > 0 ? folder.right(kept) : QString()) + shown;
    }
    return (QString::number(Pos) + " " + shown).toStdString();
}

void TRecentFileStrings::ShowRecentFileStringsOnMenu(QMenu &Menu, int AtPosition) const
{
    const QList<QAction *> items = Menu.actions();
    // Hides the whole capacity first, so entries left from a longer earlier list disappear.
    // QList::value gives null past the end, so a short menu is skipped rather than indexed out of
    // range.
    for (int i = 0; i < maxNumberOfFileStrings; ++i) {
        if (QAction *item = items.value(AtPosition + i)) {
            item->setText(QString());
            item->setVisible(false);
        }
    }
    for (int i = 1; i <= RecentFileCount; ++i) {
        if (QAction *item = items.value(AtPosition + i - 1)) {
            // An ampersand in a path is text, not a mnemonic.
            item->setText(QString::fromStdString(GetFileStringForMenuDisplay(i, maxDisplayStringSize))
                              .replace('&', QStringLiteral("&&")));
            item->setVisible(true);
        }
    }
}

std::string TRecentFileStrings::FullFileName() const
{
    const std::string folder = folderPart(RecentFileStringsFilename);
    const std::string base = WritableProgramDataFolder(folder);
    return base + namePart(RecentFileStringsFilename);
}

bool TRecentFileStrings::SaveFile() const
{
    if (!MakeWritableFolder(WritableProgramDataFolder(folderPart(RecentFileStringsFilename))))
        return false;
    // Only entries 1 to RecentFileCount are written; the max keeps the iterator range valid if the
    // count is negative.
    const std::string text = RecentFileText(std::vector<std::string>(
        RecentFileList.begin() + 1, RecentFileList.begin() + 1 + std::max(RecentFileCount, 0)));
    // A list that cannot be stored costs the user no work: it never ends a
    // save of a network.
    try {
        SaveFileAtomically(FullFileName(), std::vector<std::uint8_t>(text.begin(), text.end()));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TRecentFileStrings::LoadFile(const std::function<void(const std::string &)> &Warn)
{
    const auto warn = [&Warn](const std::string &text) {
        if (Warn)
            Warn(text);
        else
            Dialogs().ShowMessage(TDialogKind::Warning, QString::fromStdString(text));
    };
    // Cleared first, so each early return and each failure below leaves an empty list.
    Clear();
    const std::string folder = WritableProgramDataFolder(folderPart(RecentFileStringsFilename));
    if (!MakeWritableFolder(folder)) {
        warn(UnwritableFolderMessage(folder));
        return;
    }
    try {
        const std::string path = FullFileName();
        // A missing file is created at once by SaveFile, holding the empty list.
        if (!QFileInfo::exists(QString::fromStdString(path))) {
            SaveFile();
            return;
        }
        const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
        const std::vector<std::string> paths = ReadRecentFileText(
            std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()), maxNumberOfFileStrings);
        // ReadRecentFileText returns at most maxNumberOfFileStrings paths, so the pre-increment
        // stays within slots 1 to the capacity.
        for (const std::string &path : paths)
            RecentFileList[static_cast<std::size_t>(++RecentFileCount)] = path;
    } catch (const std::exception &) {
        // Drops any entries read before the failure, so the list is left empty.
        Clear();
        warn(fileWarning(folder));
    }
}

} // namespace tessaran
