#include "platform/On_Demand_Array.h"
#include "platform/Pascal.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace tessaran;

namespace {

struct Entry {
    double Value = 0;
    std::string Text;
    bool operator==(const Entry &) const = default;
};

TEST(OnDemandArray, ReadsAsNewUntilWrittenAndGivesBackItsStorage)
{
    TOnDemandArray<Entry> items(4);
    const auto &read = items;
    EXPECT_EQ(items.size(), 4u);
    EXPECT_EQ(read[3], Entry{});
    EXPECT_FALSE(items.Made()) << "a read through const makes nothing";

    items[2] = {2.5, "two"};
    EXPECT_TRUE(items.Made());
    EXPECT_EQ(read[2], (Entry{2.5, "two"}));
    EXPECT_EQ(read[1], Entry{}) << "the rest of a made array reads as new";

    items.Release();
    EXPECT_FALSE(items.Made());
    EXPECT_EQ(read[2], Entry{});
    EXPECT_EQ(items.size(), 4u);
}

// Undo, the clipboard and the pump library keep copies: a copy must never
// share its entries with the array it came from, whichever way it is made.
TEST(OnDemandArray, CopiesAreDeepAndMovesLeaveANewArray)
{
    TOnDemandArray<Entry> source(3);
    source[1] = {1.0, "one"};
    const Entry kept{1.0, "one"};

    TOnDemandArray<Entry> constructed(source);
    TOnDemandArray<Entry> assigned(3);
    assigned[0] = {9.0, "replaced"};
    assigned = source;
    for (TOnDemandArray<Entry> *copy : {&constructed, &assigned}) {
        EXPECT_EQ(*copy, source);
        (*copy)[1].Text = "changed";
        EXPECT_EQ(std::as_const(source)[1], kept);
    }
    EXPECT_EQ(std::as_const(assigned)[0], Entry{}) << "assignment takes the other's entries whole";

    TOnDemandArray<Entry> unmade(3);
    assigned = unmade;
    EXPECT_FALSE(assigned.Made());
    EXPECT_EQ(assigned, unmade);

    auto &self = source;
    source = self;
    EXPECT_EQ(std::as_const(source)[1], kept) << "assigning an array to itself keeps its entries";

    TOnDemandArray<Entry> moved(std::move(source));
    EXPECT_EQ(std::as_const(moved)[1], kept);
    EXPECT_EQ(source.size(), 3u);
    EXPECT_EQ(std::as_const(source)[1], Entry{});
}

TEST(OnDemandArray, AnUnmadeArrayEqualsOneMadeWithNewEntriesOnly)
{
    TOnDemandArray<Entry> unmade(2), made(2), other(2), shorter(1);
    made[0] = Entry{};
    other[1].Value = 1;
    EXPECT_EQ(unmade, made);
    EXPECT_EQ(made, unmade);
    EXPECT_NE(unmade, other);
    EXPECT_NE(unmade, shorter);
}

TEST(Pascal, OneBasedArrayClearGivesNewEntriesAndKeepsItsCapacity)
{
    OneBasedArray<Entry> items(3);
    items.Add({1.0, "one"});
    items.Add({2.0, "two"});
    items.Clear();
    EXPECT_EQ(items.Count, 0);
    EXPECT_EQ(items.Capacity(), 3);
    EXPECT_EQ(std::as_const(items)[1], Entry{});
    EXPECT_EQ(std::as_const(items)[2], Entry{});
    EXPECT_EQ(items.Add({3.0, "three"}), 1);
    EXPECT_THROW(std::as_const(items)[4], ERangeError);
}

} // namespace
