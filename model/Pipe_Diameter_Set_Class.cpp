/*
 * Holds a fixed-capacity list of pipe rows addressed by 1-based id, each tagged as coming from the
 * program's tables or from the user's, and reads and writes them as text lines. Rows 1 to
 * PipeCount are live, and slots past PipeCount keep their allocations for reuse. LoadRows appends
 * parsed lines after any rows already held and records each row's file line in RowLines. Every
 * add, remove and sort empties RowLines, because ids no longer match the file. The two save
 * methods each write only rows of one file type, so a set loaded from both kinds can be split back
 * into its files.
 */
#include "model/Pipe_Diameter_Set_Class.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "model/Pipe_Table_Text.h"
#include "platform/Stream.h"
#include "platform/TextFile.h"

namespace tessaran {

namespace {

// Only spaces and tabs count as blank, and an empty line is blank too, since find_first_not_of
// then finds nothing.
bool IsBlank(const std::string &line) { return line.find_first_not_of(" \t") == std::string::npos; }

} // namespace

// A negative size clamps to 0, giving a set that every add, id check and row load refuses. Each
// slot starts with no pipe.
TPipeDiameterSet::TPipeDiameterSet(int PipeDiameterSetSize)
    : MaxPipeCount(PipeDiameterSetSize < 0 ? 0 : PipeDiameterSetSize),
      PipeDiameterDataArray(static_cast<std::size_t>(MaxPipeCount))
{
}

// Ids are 1-based and are not checked here, because callers check first. The method is const yet
// may create a pipe, which the mutable array allows, so a read of an unused slot still returns a
// real, blank pipe.
TPipeData &TPipeDiameterSet::Slot(int id) const
{
    TPipeData &slot = PipeDiameterDataArray[static_cast<std::size_t>(id - 1)];
    if (!slot.Pipe)
        slot.Pipe = std::make_unique<TPipe>();
    return slot;
}

void TPipeDiameterSet::CheckId(int id, const char *operation) const
{
    // The bound is the capacity, not PipeCount, so an id past the live rows but within capacity
    // passes and reaches that slot.
    if (id < 1 || id > MaxPipeCount)
        throw EPipeDiameterSetClass(std::string("TPipeDiameterSet.") + operation + " Failed: Specified Id " +
                                    std::to_string(id) + " is outside 1 to " + std::to_string(MaxPipeCount));
}

void TPipeDiameterSet::Clear()
{
    // Pipes are cleared in place rather than freed. Each slot's file type stays as it was until a
    // load or add sets it again.
    for (auto &slot : PipeDiameterDataArray)
        if (slot.Pipe)
            slot.Pipe->Clear();
    PipeCount = 0;
    RowLines.clear();
}

int TPipeDiameterSet::RowLineNumber(int ThePipeDiameterDataId) const
{
    const auto index = static_cast<std::size_t>(ThePipeDiameterDataId - 1);
    // Ids outside 1 to RowLines.size() give 0. The id >= 1 test runs first, so a negative id whose
    // index wraps never reaches RowLines.
    return ThePipeDiameterDataId >= 1 && index < RowLines.size() ? RowLines[index] : 0;
}

void TPipeDiameterSet::ReplacePipeDiameterData(int ThePipeDiameterDataId, const TPipe &The_PipeDiameterData)
{
    CheckId(ThePipeDiameterDataId, "ReplacePipeDiameterData");
    Slot(ThePipeDiameterDataId).Pipe->Copy(The_PipeDiameterData);
}

TPipe &TPipeDiameterSet::GetPipeDiameterData(int ThePipeDiameterDataId)
{
    CheckId(ThePipeDiameterDataId, "GetPipeDiameterData");
    return *Slot(ThePipeDiameterDataId).Pipe;
}

const TPipe &TPipeDiameterSet::GetPipeDiameterData(int ThePipeDiameterDataId) const
{
    CheckId(ThePipeDiameterDataId, "GetPipeDiameterData");
    return *Slot(ThePipeDiameterDataId).Pipe;
}

TPipeFileType TPipeDiameterSet::GetPipeDiameterFileType(int ThePipeDiameterDataId) const
{
    CheckId(ThePipeDiameterDataId, "GetPipeDiameterFileType");
    return Slot(ThePipeDiameterDataId).PipeFileType;
}

void TPipeDiameterSet::SetPipeFileType(int ThePipeDiameterDataId, TPipeFileType ThePipeFileType)
{
    CheckId(ThePipeDiameterDataId, "SetPipeFileType");
    Slot(ThePipeDiameterDataId).PipeFileType = ThePipeFileType;
}

int TPipeDiameterSet::AddPipeDiameterData(const TPipe &The_PipeDiameterData)
{
    if (PipeCount >= MaxPipeCount)
        throw EPipeDiameterSetClass(
            "TPipeDiameterSet.AddPipeDiameterData Failed: May have reached Max number of Pipes allowed");
    // The new row always goes to slot PipeCount + 1 and is tagged as a user row. The returned id
    // is the new count, e.g. 4 after adding to 3 rows.
    TPipeData &slot = Slot(PipeCount + 1);
    slot.Pipe->Copy(The_PipeDiameterData);
    slot.PipeFileType = PipeFileUser;
    // Line numbers hold for the rows as loaded, not after edits.
    RowLines.clear();
    return ++PipeCount;
}

void TPipeDiameterSet::RemovePipeDiameterData(int ThePipeDiameterDataId)
{
    // Only live ids 1 to PipeCount may be removed, unlike the capacity-bound check of the other
    // methods.
    if (ThePipeDiameterDataId < 1 || ThePipeDiameterDataId > PipeCount)
        throw EPipeDiameterSetClass("TPipeDiameterSet.RemovePipeDiameterData Failed: Specified Id may not be valid");
    // Rotate the removed slot's pipe to the end rather than copying every row.
    auto first = PipeDiameterDataArray.begin() + (ThePipeDiameterDataId - 1);
    // Rotation keeps the order of the rows after the removed one. With 4 rows and id 2 removed, a
    // b c d becomes a c d b, and b's pipe, now in slot 4, is cleared before the count drops to 3.
    std::rotate(first, first + 1, PipeDiameterDataArray.begin() + PipeCount);
    Slot(PipeCount).Pipe->Clear();
    Slot(PipeCount).PipeFileType = PipeFileUser;
    --PipeCount;
    RowLines.clear();
}

void TPipeDiameterSet::SortPipeSet(bool AscDec)
{
    std::vector<std::pair<std::string, int>> keys;
    for (int id = 1; id <= PipeCount; ++id) {
        // Each key is the outer diameter's text padded to at least 16 characters, then a tab and
        // the id. A plain string sort therefore orders by diameter and breaks ties on the id's
        // text, which puts id 10 before id 2.
        std::string key = TableRealText(Slot(id).Pipe->OuterDiameter_m, 15, 4);
        if (key.size() < 16)
            key.insert(0, 16 - key.size(), ' ');
        keys.emplace_back(key + "\t" + std::to_string(id), id);
    }
    std::sort(keys.begin(), keys.end());
    // Descending order is the ascending order reversed, so ties come out reversed too.
    if (!AscDec)
        std::reverse(keys.begin(), keys.end());
    std::vector<TPipeData> sorted;
    sorted.reserve(PipeDiameterDataArray.size());
    // Each live slot is moved once into its new place. The unused slots follow unchanged, so the
    // array keeps its full capacity.
    for (const auto &key : keys)
        sorted.push_back(std::move(Slot(key.second)));
    for (int id = PipeCount + 1; id <= MaxPipeCount; ++id)
        sorted.push_back(std::move(PipeDiameterDataArray[static_cast<std::size_t>(id - 1)]));
    PipeDiameterDataArray = std::move(sorted);
    RowLines.clear();
}

void TPipeDiameterSet::SaveToText_DiameterData(std::ostream &F) const
{
    // Only rows tagged as program rows are written, and a stream error becomes the set's own
    // exception.
    try {
        for (int id = 1; id <= PipeCount; ++id)
            if (Slot(id).PipeFileType == PipeFileTessaran)
                Slot(id).Pipe->SaveDiameterDataToText(F);
    } catch (const EStreamError &) {
        throw EPipeDiameterSetClass("Code -03: Could not save file.");
    }
}

void TPipeDiameterSet::SaveUserPipes_DiameterData_ToText(std::ostream &F) const
{
    // The counterpart of the save above: only user rows are written.
    try {
        for (int id = 1; id <= PipeCount; ++id)
            if (Slot(id).PipeFileType == PipeFileUser)
                Slot(id).Pipe->SaveDiameterDataToText(F);
    } catch (const EStreamError &) {
        throw EPipeDiameterSetClass("Code -03a: Could not save file.");
    }
}

void TPipeDiameterSet::LoadRows(std::istream &F, const std::string &FileName, const std::string &Version,
                                const TWarningProc &Warning, bool userRows)
{
    auto warn = [&](const std::string &text) {
        if (Warning)
            Warning(text);
    };
    // Loading appends, so the first row read goes to the slot after any rows already held.
    int slot = PipeCount + 1;
    int lineNumber = 1; // the header is line 1
    // Rows that do not read are named together once the file is read: one
    // message per file, not one per line.
    std::vector<int> skipped;
    const auto reportSkipped = [&] {
        if (skipped.empty())
            return;
        if (skipped.size() == 1) {
            warn("Line " + std::to_string(skipped[0]) + " of " + FileName +
                 " is not a valid pipe size row and was skipped.");
            return;
        }
        // At most 20 line numbers are named. With 23 skipped rows the message lists 20 and adds
        // "and 3 more".
        constexpr std::size_t Named = 20;
        std::string lines;
        for (std::size_t i = 0; i < std::min(skipped.size(), Named); ++i)
            lines += (i == 0 ? "" : ", ") + std::to_string(skipped[i]);
        if (skipped.size() > Named)
            lines += " and " + std::to_string(skipped.size() - Named) + " more";
        warn("Lines " + lines + " of " + FileName + " are not valid pipe size rows and were skipped.");
    };
    while (HasAnotherTextLine(F)) {
        const std::string line = ReadTextLine(F);
        // A hard read failure stops the loop before the line is counted or parsed, and the check
        // after the loop handles it.
        if (F.bad())
            break;
        ++lineNumber;
        if (IsBlank(line))
            continue;
        // Reaching a non-blank line with every slot used ends the load. Blank lines alone past
        // capacity raise no warning.
        if (slot > MaxPipeCount) {
            // The rows that fit are kept: dropping the whole table would lose
            // every size of it over one row too many. The rest are only
            // counted, so the message can say which lines were left.
            const int firstLeft = lineNumber;
            int lastLeft = lineNumber;
            while (HasAnotherTextLine(F)) {
                const bool blank = IsBlank(ReadTextLine(F));
                ++lineNumber;
                if (!blank)
                    lastLeft = lineNumber;
            }
            const std::string left = firstLeft == lastLeft
                                         ? "Line " + std::to_string(firstLeft) + " of " + FileName + " was not loaded."
                                         : "Lines " + std::to_string(firstLeft) + " to " + std::to_string(lastLeft) +
                                               " of " + FileName + " were not loaded.";
            if (userRows)
                warn("Too many pipes in file " + FileName + ". Ignore remaining data in file.\r" + left);
            else
                warn("File too large. Max Pipes allowed in file is " + std::to_string(MaxPipeCount) + ".\r" + left);
            break;
        }
        bool ok = false;
        // A row that does not parse leaves slot unchanged, so the next row is read into the same
        // slot.
        Slot(slot).Pipe->LoadDiameterDataFromLine(line, FileName, Version, ok);
        if (ok) {
            Slot(slot).PipeFileType = userRows ? PipeFileUser : PipeFileTessaran;
            // RowLines grows on demand, and any new entries below this slot are padded with 0.
            if (RowLines.size() < static_cast<std::size_t>(slot))
                RowLines.resize(static_cast<std::size_t>(slot), 0);
            RowLines[static_cast<std::size_t>(slot - 1)] = lineNumber;
            ++slot;
        } else {
            skipped.push_back(lineNumber);
        }
    }
    // Skipped rows are reported before any read error below, which may throw.
    reportSkipped();
    // The count covers every slot filled, including rows held before this load.
    PipeCount = slot - 1;
    // On a read failure, user rows raise an exception. Program rows instead only warn and set
    // PipeCount to 0, which also drops any rows held before this load.
    if (F.bad()) {
        if (userRows)
            throw EPipeDiameterSetClass("Code -01: Error on line number " + std::to_string(slot));
        // The table is not taken in part: a cut table would offer sizes
        // that stop short without a word.
        PipeCount = 0;
        warn("Error in File: " + FileName + "\r\rThe file could not be read after line " +
             std::to_string(lineNumber) + ", so none of its pipe sizes were loaded.");
    }
}

void TPipeDiameterSet::LoadFromText_DiameterData(std::istream &F, const std::string &FileName,
                                                 const std::string &Version, const TWarningProc &Warning)
{
    LoadRows(F, FileName, Version, Warning, false);
}

void TPipeDiameterSet::LoadUserPipes_DiameterData_FromText(std::istream &F, const std::string &FileName,
                                                           const std::string &Version, const TWarningProc &Warning)
{
    LoadRows(F, FileName, Version, Warning, true);
}

} // namespace tessaran
