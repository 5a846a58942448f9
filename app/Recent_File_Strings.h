#pragma once
// The list of the most recently opened and saved network files, most recent
// first, kept in a text file of the user's "RecentFiles" folder and shown
// on the File menu.

#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace tessaran {

class TRecentFileStrings {
public:
    // FileStringsFilename is relative to the user's data folder
    // ("RecentFiles/RecentFiles.txt"); the machine identifier goes before its
    // extension. An empty identifier leaves the name as given.
    TRecentFileStrings(const std::string &FileStringsFilename, int MaximumNumberOfFileStrings,
                       int MaximumDisplayStringSize, const std::string &MachineIdentifier);

    void Clear();
    // Entries 1 to ToPosition - 1 move one place down, entry 1 becomes
    // empty; 0 stands for the capacity.
    void ShuffleFileStringsDown(int ToPosition);
    // Makes the path entry 1, without duplicates. A path the list file
    // cannot hold (characters outside code page 1252, line breaks) is left
    // out: false.
    bool AddFileString(const std::string &TheFileString);
    std::string GetFileString(int Pos) const;
    std::string GetFileStringForMenuDisplay(int Pos, int MaxChars) const;
    // The capacity's items from AtPosition on: the first count show the
    // entries, the rest are hidden.
    void ShowRecentFileStringsOnMenu(QMenu &Menu, int AtPosition) const;
    // Rewrites the list file, making its folder when missing; false when it
    // cannot be written (the list in memory stays).
    bool SaveFile() const;
    // Reads the list file, making its folder when missing; a folder that
    // cannot be made or a file that cannot be read is told to Warn (the
    // message service when not given) and leaves the list empty.
    void LoadFile(const std::function<void(const std::string &)> &Warn = {});
    // Where the list file lies.
    std::string FullFileName() const;

    std::string RecentFileStringsFilename;
    int maxNumberOfFileStrings = 4;
    int maxDisplayStringSize = 50;
    int RecentFileCount = 0;
    std::vector<std::string> RecentFileList; // 1-based
    std::string currentMacAddress;
};

} // namespace tessaran
