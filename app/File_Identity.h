#pragma once
// Whether two names reach one file, as the file system judges it, not by
// how the names are spelt: a hard link, a symlinked folder, or another case
// of the name on a folder that ignores case all reach the one file. Two
// tabs must never stand for one file, or each would save over the other.

#include <functional>
#include <string>

namespace tessaran {

// Two names of one file: both there and one file (device and inode); or
// both in one folder (the folder judged the same way) under one name, as
// that folder's own lookup compares names: in a folder that ignores case,
// names equal without case, whatever inode numbers the file system gives
// each spelling. An empty name is no file.
bool SameFile(const std::string &a, const std::string &b);

// Whether the folder compares names without case (a FAT or exFAT stick, a
// case-insensitive share): found by making a file there, looking it up
// under another case and removing it, so that an empty folder answers too.
// A folder that cannot be written to is judged by a name it holds with a
// letter; one holding none counts as one that keeps case.
bool FolderIgnoresCase(const std::string &folder);
// For tests: the answer for every folder instead of asking it (an empty
// function asks again).
void SetFolderIgnoresCase(std::function<bool(const std::string &folder)> answer);

} // namespace tessaran
