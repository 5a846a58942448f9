/*
 * Tests of TPipeSet, a table of pipes addressed by id 1 to 1000 with a free list. Adding takes the
 * lowest free id, removing puts an id back on the free list, and ids outside the table raise
 * EPipeClass. Name lookup, selection, saving and loading through a memory stream, copying and
 * clearing are checked. Items are created when first written through GetPipe, so reads of ids
 * never written must still give a new pipe.
 */
#include "model/Pipe_Set_Class.h"

#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <utility>

namespace tessaran {
namespace {

// A scratch pipe with the name, for the table to copy.
const TPipe &NamedPipe(const std::string &name)
{
    // One static pipe is reused by every call and reset by Clear. A returned reference holds only
    // until the next call, so each AddPipe must take its own copy.
    static TPipe pipe;
    pipe.Clear();
    pipe.Name = name;
    pipe.Length_m = 10;
    pipe.InnerDiameter_m = 0.05;
    return pipe;
}

TEST(PipeSet, RemovingAFreeIdDoesNothingAndOtherBadIdsRaise)
{
    TPipeSet set;
    EXPECT_EQ(set.AddPipe(NamedPipe("a")), 1);
    EXPECT_EQ(set.AddPipe(NamedPipe("b")), 2);
    set.RemovePipe(2);
    EXPECT_TRUE(set.ExistsOnFreeList(2));
    EXPECT_FALSE(set.ExistsOnFreeList(1));
    // Removing a free id, an id never used or id 0 is ignored. Only an id past 1000 raises.
    set.RemovePipe(2);   // already free
    set.RemovePipe(500); // never used
    set.RemovePipe(0);
    EXPECT_EQ(set.NumberOfPipesUsed(), 1);
    try {
        set.RemovePipe(1001);
        ADD_FAILURE();
    } catch (const EPipeClass &e) {
        EXPECT_STREQ(e.what(), "TPipeSet.RemovePipe Failed: Specified PipeId=1001 may not be valid (or is not a used "
                               "Pipe)");
    }
    for (int id : {0, 1001})
        EXPECT_THROW(set.GetPipe(id), EPipeClass) << id;
    // The freed id 2 is the lowest free one, so it is handed out again.
    EXPECT_EQ(set.AddPipe(NamedPipe("c")), 2);
}

TEST(PipeSet, AFullTableRefusesTheNextPipe)
{
    TPipeSet set;
    // Ids come out in order, 1 to 1000.
    for (int i = 1; i <= 1000; ++i)
        ASSERT_EQ(set.AddPipe(NamedPipe("p")), i);
    try {
        set.AddPipe(NamedPipe("extra"));
        ADD_FAILURE();
    } catch (const EPipeClass &e) {
        EXPECT_STREQ(e.what(), "TPipeSet.AddPipe Failed: May have reached Max number of pipes allowed");
    }
    EXPECT_EQ(set.NumberOfPipesUsed(), 1000);
    EXPECT_FALSE(set.ExistsOnFreeList(1000));
}

TEST(PipeSet, NamesFindTheHighestUsedIdWithTheExactName)
{
    TPipeSet set;
    set.AddPipe(NamedPipe("Main"));
    set.AddPipe(NamedPipe("main"));
    set.AddPipe(NamedPipe("Main"));
    set.AddPipe(NamedPipe("Main"));
    // Id 4 is removed, so the highest used "Main" is 3. Names are compared case-sensitively, and
    // -1 means no used pipe has the name.
    set.RemovePipe(4);
    EXPECT_EQ(set.GetPipeIdFromName("Main"), 3);
    EXPECT_EQ(set.GetPipeIdFromName("main"), 2);
    EXPECT_EQ(set.GetPipeIdFromName("MAIN"), -1);
    set.DeSelectPipes();
    EXPECT_FALSE(set.GetPipe(1).Selected);
}

TEST(PipeSet, TheTableRecordKeepsIdsAndEveryPipe)
{
    TPipeSet set;
    for (int i = 1; i <= 9; ++i)
        set.AddPipe(NamedPipe("p" + std::to_string(i)));
    for (int i = 1; i <= 9; ++i)
        if (i != 3 && i != 8)
            set.RemovePipe(i);
    TPipe &eight = set.GetPipe(8);
    eight.PumpCount = 1;
    eight.Pump.PumpType = PumpFixedHead;
    eight.Pump.SetFixedHead_FluidHead_m = 12;
    eight.Notes = {"eight"};

    TMemoryStream stream;
    // Only ids 3 and 8 are in use. The same version text is given to Save and Load.
    set.Save(stream, "7.40");
    stream.Seek(0);
    TPipeSet loaded;
    loaded.Load(stream, "7.40");
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_EQ(loaded.NumberOfPipesUsed(), 2);
    EXPECT_EQ(loaded.GetPipe(3).Name, "p3");
    EXPECT_EQ(loaded.GetPipe(8).Pump.SetFixedHead_FluidHead_m, 12);
    EXPECT_EQ(loaded.GetPipe(8).Notes, std::vector<std::string>{"eight"});
    // After the load, free ids are reused from the lowest: 1 now, with 2 still free.
    EXPECT_EQ(loaded.AddPipe(NamedPipe("new")), 1);
    EXPECT_TRUE(loaded.ExistsOnFreeList(2));

    TPipeSet copy;
    copy.CopyPipeSet(loaded);
    EXPECT_EQ(copy.NumberOfPipesUsed(), 3);
    EXPECT_EQ(copy.GetPipe(8).PumpCount, 1);
    // The copy keeps ids 1, 3 and 8 in use, so its next free id is 2.
    EXPECT_EQ(copy.AddPipe(NamedPipe("x")), 2);

    // A damaged pipe record fails the whole table.
    TMemoryStream broken;
    // Three integers and then the end of the stream: too short for a pipe record. The load throws
    // EStreamError and leaves the table empty.
    broken.WriteInt32(1);
    broken.WriteInt32(5);
    broken.WriteInt32(3);
    broken.Seek(0);
    EXPECT_THROW(copy.Load(broken, "7.40"), EStreamError);
    EXPECT_EQ(copy.NumberOfPipesUsed(), 0);
}

// Items are made when first written; an id never written reads as a new
// pipe, and copying a table or clearing it leaves no trace of an item the
// other table never had.
TEST(PipeSet, IdsNeverWrittenReadAsNewPipesThroughCopiesAndClears)
{
    const TPipe fresh;
    TPipeSet set;
    const TPipeSet &readOnly = set;
    // A const GetPipe of an id never written gives a pipe equal to a new one.
    EXPECT_EQ(readOnly.GetPipe(700).Name, fresh.Name);
    EXPECT_EQ(readOnly.GetPipe(700).Length_m, fresh.Length_m);

    // Id 5 written in the target only, id 6 in the source only.
    TPipeSet target;
    target.GetPipe(5).Name = "stale";
    target.GetPipe(5).Selected = true;
    set.GetPipe(6).Name = "six";
    set.GetPipe(6).Selected = true;
    target.CopyPipeSet(set);
    // CopyPipeSet drops id 5, which only the target held, so it reads as new again.
    EXPECT_EQ(target.GetPipe(5).Name, fresh.Name);
    EXPECT_FALSE(target.GetPipe(5).Selected);
    EXPECT_EQ(target.GetPipe(6).Name, "six");

    target.DeSelectPipes();
    EXPECT_FALSE(target.GetPipe(6).Selected);
    // DeSelectPipes on the copy leaves the source's pipe selected, so the copy shares no item with
    // it.
    EXPECT_TRUE(set.GetPipe(6).Selected);

    target.Clear();
    EXPECT_EQ(target.GetPipe(6).Name, fresh.Name);
    EXPECT_EQ(std::as_const(target).GetPipe(999).Name, fresh.Name);
}

} // namespace
} // namespace tessaran
