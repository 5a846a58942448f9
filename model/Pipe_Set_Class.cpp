/*
 * Keeps a network's pipes in the slots of an item table, addressed by ids 1..MaxNumberOfPipes,
 * with a free list that hands out and takes back ids. Each method passes its work to the table and
 * reports failures as EPipeClass with a "TPipeSet.<method> Failed" message. GetPipe and NextFreeId
 * check the id's range before they reach a slot.
 */
#include "model/Pipe_Set_Class.h"

namespace tessaran {

namespace {

// Used by the id-checking accessors so their range errors read alike; it always throws.
[[noreturn]] void OutOfRange(const char *operation, int id)
{
    throw EPipeClass(std::string("TPipeSet.") + operation + " Failed: Specified PipeId=" + std::to_string(id) +
                     " is outside 1 to " + std::to_string(TPipeSet::MaxNumberOfPipes));
}

} // namespace

void TPipeSet::Clear() { PipeArray.Clear(); }

void TPipeSet::CopyPipeSet(const TPipeSet &ThePipeSet)
{
    PipeArray.CopyFrom(ThePipeSet.PipeArray, [](TPipe &to, const TPipe &from) { to.Copy(from); });
}

void TPipeSet::DeSelectPipes()
{
    // Slots whose item is not made are skipped, so only existing pipes have their flag cleared.
    for (int id = 1; id <= MaxNumberOfPipes; ++id)
        if (PipeArray.SlotAt(id).item.Made())
            PipeArray.SlotAt(id).item->Selected = false;
}

int TPipeSet::AddPipe(const TPipe &ThePipe)
{
    int id = PipeArray.Take();
    // An id below 1 from Take is treated as a full table.
    if (id < 1)
        throw EPipeClass("TPipeSet.AddPipe Failed: May have reached Max number of pipes allowed");
    PipeArray.SlotAt(id).item->Copy(ThePipe);
    return id;
}

void TPipeSet::RemovePipe(int ThePipeId)
{
    // An id of 0 or less, or one already on the free list, returns quietly; any other id not in
    // use raises.
    if (ThePipeId < 1)
        return;
    if (ThePipeId <= MaxNumberOfPipes && PipeArray.ExistsOnFreeList(ThePipeId))
        return;
    if (!PipeArray.IsUsed(ThePipeId))
        throw EPipeClass("TPipeSet.RemovePipe Failed: Specified PipeId=" + std::to_string(ThePipeId) +
                         " may not be valid (or is not a used Pipe)");
    PipeArray.Release(ThePipeId);
}

void TPipeSet::ReplacePipe(int ThePipeId, const TPipe &ThePipe) { GetPipe(ThePipeId).Copy(ThePipe); }

TPipe &TPipeSet::GetPipe(int ThePipeId)
{
    if (!PipeArray.InRange(ThePipeId))
        OutOfRange("GetPipe", ThePipeId);
    PipeArray.Touch(ThePipeId); // the caller may change it
    return *PipeArray.SlotAt(ThePipeId).item;
}

const TPipe &TPipeSet::GetPipe(int ThePipeId) const
{
    if (!PipeArray.InRange(ThePipeId))
        OutOfRange("GetPipe", ThePipeId);
    return *PipeArray.SlotAt(ThePipeId).item;
}

int TPipeSet::NextFreeId(int ThePipeId) const
{
    if (!PipeArray.InRange(ThePipeId))
        OutOfRange("NextFreeId", ThePipeId);
    return PipeArray.SlotAt(ThePipeId).NextFreeId;
}

bool TPipeSet::ExistsOnFreeList(int ThePipeId) const { return PipeArray.ExistsOnFreeList(ThePipeId); }

int TPipeSet::GetPipeIdFromName(const std::string &ThePipeName) const
{
    // Searches from the highest id down, so when names repeat the largest id wins; -1 means no
    // used pipe has the name.
    for (int id = MaxNumberOfPipes; id >= 1; --id)
        if (PipeArray.IsUsed(id) && PipeArray.SlotAt(id).item->Name == ThePipeName)
            return id;
    return -1;
}

void TPipeSet::Save(TStream &TheFileStream, const std::string &FileVersion) const
{
    PipeArray.Save(TheFileStream, FileVersion);
}

void TPipeSet::Load(TStream &TheFileStream, const std::string &FileVersion, TPictureBudget *Budget)
{
    // Any reason the table gives for a failed load is raised as EPipeClass.
    PipeArray.Load(
        TheFileStream, FileVersion, [](const std::string &why) { throw EPipeClass("TPipeSet.Load Failed: " + why); },
        Budget);
}

} // namespace tessaran
