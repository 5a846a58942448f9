#pragma once
// Where the program's files live. The shipped data ("PipeTables",
// "FittingTables", "FluidTables", "Pumps", examples, documents, help) is read
// from the program's data folder, which may be read-only (an installation
// owned by root); everything the program writes goes to the user's own
// folders, created on first use.

#include <QString>

#include <string>

namespace tessaran {

// The folder of the shipped data, with a trailing "/": "share/tessaran"
// beside the "bin" folder of an installation, else the executable's folder
// (the build folder, whose data folders link to the source tree).
std::string ProgramFolder();
// Tests and the command line may point the program at another folder.
void SetProgramFolder(const std::string &folder);

// The user's folder for what the program writes (autosave files, recent
// files, fluids, fittings, pipe sizes, pumps, report options), with a
// trailing "/": QStandardPaths::AppDataLocation unless set.
std::string UserDataFolder();
void SetUserDataFolder(const std::string &folder);

// A folder inside the user's folder ("AutoSaveFiles", "RecentFiles"), with a
// trailing "/"; an empty name is the user's folder itself.
std::string WritableProgramDataFolder(const std::string &name);

// Makes the folder (and its parents) when missing; false when it cannot be
// made or written.
bool MakeWritableFolder(const std::string &folder);

// True when the file can be written where it is named: an existing file is
// opened for writing, a new one is made and removed again. Tried, not
// judged from permissions, which the super-user passes.
bool CanWriteFile(const QString &path);

// The one message for a folder the program cannot write into.
std::string UnwritableFolderMessage(const std::string &folder);

// The user's copy of a shipped data file when there is one, else the shipped
// file: "FluidTables/trn_Liquids.trli" and the like.
std::string DataFileToRead(const std::string &relativePath);

} // namespace tessaran
