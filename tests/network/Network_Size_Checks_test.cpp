/*
 * Exercises the network's pipe and fitting size checks. These test whether inner diameter, wall
 * and outer diameter agree, and repair sizes and nominal names from a pipe-size table. They also
 * match fittings to the pipe's nominal size, report bespoke fittings, and judge whether
 * contraction and expansion fittings sit on the right pipe. Helpers build pipes between fresh
 * joints and a carbon steel schedule 40 table with 25 and 50 mm rows. The report tests rely on its
 * layout: a blank line, a heading, a break line, then notes and one line per pipe.
 */
#include "network/Network_Class.h"

#include "Network_Fixture.h"
#include "support/Locale_Texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tessaran::test::Localised;

namespace tessaran {
namespace {

using test::AddJoint;
using test::NewNetwork;

// Captures the exact break line text, so reports can be compared against it without restating it.
std::string BreakLine()
{
    TResultsLog log;
    LogAddBreakLine(log);
    return log[0];
}

// A pipe between two new joints, with the given inner diameter and wall.
int AddSizedPipe(TNetwork &network, double inner_m, double wall_m, double outer_m)
{
    // Each call adds two new joints, so every sized pipe stands alone with no pipe before or after
    // it.
    const int from = AddJoint(network, 0, 0);
    const int to = AddJoint(network, 100, 0);
    TPipe pipe;
    pipe.Length_m = 10;
    pipe.InnerDiameter_m = inner_m;
    pipe.WallThickness_m = wall_m;
    pipe.OuterDiameter_m = outer_m;
    pipe.Material = "CS";
    pipe.ScheduleClass = "40";
    return network.AddPipeLink(from, to, pipe);
}

TFitting MakeFitting(int metricSize, const std::string &partType, const std::string &metric,
                     const std::string &imperial, double k = 0.5)
{
    TFitting fitting;
    // Passes 1 as the second argument and builds the description as part type plus " description",
    // which the log lines expect, for example Elbow(Elbow description).
    fitting.SetFittingData(metricSize, 1, partType, metric, imperial, partType + " description", k);
    return fitting;
}

// One pipe-size table of carbon steel, schedule 40: 25 and 50 mm rows.
void AddCarbonSteelTable(TPipeNominalSizeSet &db)
{
    // Each row's inner diameter is outer minus two walls: 0.03125 - 2 x 0.0078125 = 0.015625 m for
    // 25 mm, and 0.046875 m for 50 mm. The metric name is longer than 20 characters, so the
    // truncation can be seen.
    TPipeDiameterSet set(4);
    for (auto [od, wall, nominal] : {std::tuple{0.03125, 0.0078125, 25}, std::tuple{0.0625, 0.0078125, 50}}) {
        TPipe row;
        row.Material = "CS";
        row.ScheduleClass = "40";
        row.OuterDiameter_m = od;
        row.WallThickness_m = wall;
        row.InnerDiameter_m = od - 2 * wall;
        row.NominalDiameterMetric = nominal;
        row.NominalDiameterMetricString = std::to_string(nominal) + " mm nominal size text long";
        row.NominalDiameterImperialString = "NPS " + std::to_string(nominal);
        row.WeightPerMetre_kg = 5.0;
        set.AddPipeDiameterData(row);
    }
    // The diameter set is added and then tied to material CS and schedule 40, the values the sized
    // pipes carry.
    db.AddOnPipeDiameterSetData(set, nullptr);
    db.AddToPipeMaterialSetData("CS", "40", "cs40.trpi", nullptr);
}

TEST(NetworkSizeChecks, InconsistentOuterDiametersAreReportedOnceWithAHeaderAndEachPipe)
{
    auto network = NewNetwork();
    // 0.1 + 2 x 0.005 = 0.11 matches its OD. The second and third pipes give 0.11 and 0.054
    // against ODs of 0.2 and 0.3.
    AddSizedPipe(*network, 0.1, 0.005, 0.11);  // consistent
    const int bad = AddSizedPipe(*network, 0.1, 0.005, 0.2);
    AddSizedPipe(*network, 0.05, 0.002, 0.3);

    TResultsLog log;
    bool ok = true;
    // Without logging, ok still becomes false, but nothing is written.
    network->CheckPipeSizesConsistent(ok, log, false);
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.Count(), 0);

    network->CheckPipeSizesConsistent(ok, log, true);
    EXPECT_FALSE(ok);
    // Nine lines: the heading block, three more lines, a note on fitting sizes, then the two
    // inconsistent pipes. The consistent pipe gets no line.
    ASSERT_EQ(log.Count(), 9);
    EXPECT_EQ(log[0], " ");
    EXPECT_EQ(log[1], "Note: Model contains some inconsistent outer diameter data");
    EXPECT_EQ(log[2], BreakLine());
    EXPECT_EQ(log[6], "Fitting sizes are checked against the nominal pipe size (which may not be correct).");
    EXPECT_EQ(log[7], "Pipe " + std::to_string(bad) +
                          Localised(": ID=100.000, Wall Thickness=5.000 => not consistent with OD=200.000"));

    auto consistent = NewNetwork();
    AddSizedPipe(*consistent, 0.1, 0.005, 0.11);
    TResultsLog none;
    // With nothing inconsistent, ok is set true and not even the heading is written.
    consistent->CheckPipeSizesConsistent(ok, none, true);
    EXPECT_TRUE(ok);
    EXPECT_EQ(none.Count(), 0);
}

TEST(NetworkSizeChecks, RepairTakesTheTableRowOrKeepsTheWallAndRecomputesTheOuterDiameter)
{
    TPipeNominalSizeSet db(10, 10);
    AddCarbonSteelTable(db);
    auto network = NewNetwork();
    // Inner diameter of the 50 mm row, wrong outer diameter: the row is found.
    const int matched = AddSizedPipe(*network, 0.0625 - 2 * 0.0078125, 0.001, 0.5);
    // Far from every row: the wall stays and the outer diameter follows it.
    const int unmatched = AddSizedPipe(*network, 0.2, 0.004, 0.5);
    const int fine = AddSizedPipe(*network, 0.1, 0.005, 0.11);

    TResultsLog log;
    // The matched pipe takes the row's wall, OD and nominal size. The unmatched pipe keeps its 4
    // mm wall and gets OD 0.2 + 2 x 0.004 = 0.208. The consistent pipe is left alone.
    network->UpdatePipeWallThicknessAndOuterDiameters(db, log, true);

    const TPipe &a = network->GetPipe(matched);
    EXPECT_DOUBLE_EQ(a.WallThickness_m, 0.0078125);
    EXPECT_DOUBLE_EQ(a.OuterDiameter_m, 0.0625);
    EXPECT_EQ(a.NominalDiameterMetric, 50);
    EXPECT_EQ(a.NominalDiameterMetricString, "50 mm nominal size t") << "cut to 20 characters";
    const TPipe &b = network->GetPipe(unmatched);
    EXPECT_DOUBLE_EQ(b.WallThickness_m, 0.004);
    EXPECT_DOUBLE_EQ(b.OuterDiameter_m, 0.208);
    EXPECT_EQ(network->GetPipe(fine).OuterDiameter_m, 0.11);

    // Five lines: three lines of heading and one per repaired pipe, so the consistent pipe is not
    // listed.
    ASSERT_EQ(log.Count(), 5);
    EXPECT_EQ(log[1], "Update inconsistent pipe data");
    EXPECT_EQ(log[2], BreakLine());
    EXPECT_EQ(
        log[3],
        "Pipe " + std::to_string(matched) +
            Localised(": ID=46.875 mm, updated Wall Thickness=7.813 mm, new OD=62.500 mm (50 mm nominal size t)"));
    EXPECT_EQ(log[4].rfind("Pipe " + std::to_string(unmatched) +
                               Localised(": ID=200.000 mm, existing Wall Thickness=4.000 mm, updated OD=208.000 mm ("),
                           0),
              0u)
        << log[4];
    // After the repair every pipe passes, so ok turns from false to true.
    bool ok = false;
    network->CheckPipeSizesConsistent(ok, log, false);
    EXPECT_TRUE(ok);
}

TEST(NetworkSizeChecks, NominalSizesFollowTheTablesOnlyOnAMatch)
{
    TPipeNominalSizeSet db(10, 10);
    AddCarbonSteelTable(db);
    auto network = NewNetwork();
    // 0.015625 m is the 25 mm row's inner diameter, while the 0.9 m pipe matches no row.
    const int matched = AddSizedPipe(*network, 0.03125 - 2 * 0.0078125, 0.0078125, 0.03125);
    const int unmatched = AddSizedPipe(*network, 0.9, 0.01, 0.92);
    network->GetPipe(unmatched).NominalDiameterMetric = 7;
    network->GetPipe(unmatched).NominalDiameterMetricString = "mine";

    // Only the matched pipe's nominal size and names are rewritten, with the metric name cut to 20
    // characters. The unmatched pipe keeps the values set on it.
    network->UpdateNominalPipeSizes(db);
    EXPECT_EQ(network->GetPipe(matched).NominalDiameterMetric, 25);
    EXPECT_EQ(network->GetPipe(matched).NominalDiameterImperialString, "NPS 25");
    EXPECT_EQ(network->GetPipe(matched).NominalDiameterMetricString.size(), 20u);
    EXPECT_EQ(network->GetPipe(unmatched).NominalDiameterMetric, 7);
    EXPECT_EQ(network->GetPipe(unmatched).NominalDiameterMetricString, "mine");
}

TEST(NetworkSizeChecks, DiameterDataMatchAllowsATenthOfAMillimetre)
{
    struct Case {
        double inner, wall, outer;
        bool ok;
    };
    // Against 0.1 + 2 x 0.005 = 0.11, outer diameters from 0.1099 to 0.1101 pass and 0.11011
    // fails, a tolerance of 0.1 mm. With no wall, 0.0998 is 0.2 mm off and fails.
    for (const Case c : {Case{0.1, 0.005, 0.11, true}, Case{0.1, 0.005, 0.1101, true}, Case{0.1, 0.005, 0.1099, true},
                         Case{0.1, 0.005, 0.11011, false}, Case{0.1, 0.0, 0.0998, false}}) {
        auto network = NewNetwork();
        // A consistent pipe comes first, so the result depends only on the second.
        AddSizedPipe(*network, 0.1, 0.005, 0.11);
        AddSizedPipe(*network, c.inner, c.wall, c.outer);
        EXPECT_EQ(network->CheckDiameterDataMatchOk(), c.ok) << c.outer;
    }
    // A network with no pipes passes.
    EXPECT_TRUE(NewNetwork()->CheckDiameterDataMatchOk());
}

class FittingSizes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The standard pipe is 50 mm nominal but holds two 25 mm elbows and a 25 mm exit tee
        // beside a 50 mm gate. The bespoke pipe holds the same elbow and gate sizes plus a size-0
        // SuCon.
        network = NewNetwork();
        standard = AddSizedPipe(*network, 0.05, 0.005, 0.06);
        TPipe &pipe = network->GetPipe(standard);
        pipe.NominalDiameterMetric = 50;
        pipe.NominalDiameterMetricString = "50 mm";
        pipe.FittingSet.AddFitting(MakeFitting(25, "Elbow", "25 mm", "1\""), 2, EntryFitting);
        pipe.FittingSet.AddFitting(MakeFitting(50, "Gate", "50 mm", "2\""), 1, EntryFitting);
        pipe.FittingSet.AddFitting(MakeFitting(25, "Tee", "25 mm", "1\""), 1, ExitFitting);

        bespoke = AddSizedPipe(*network, 0.05, 0.005, 0.06);
        TPipe &other = network->GetPipe(bespoke);
        other.NominalDiameterMetric = 50;
        other.NominalDiameterMetricString = "50 mm";
        other.FittingSet.AddFitting(MakeFitting(0, "SuCon", "", ""), 1, ExitFitting);
        other.FittingSet.AddFitting(MakeFitting(25, "Elbow", "25 mm", "1\""), 1, EntryFitting);
        other.FittingSet.AddFitting(MakeFitting(50, "Gate", "50 mm", "2\""), 1, EntryFitting);

        // The standard list has a 50 mm elbow; the user's list a 50 mm tee,
        // which must not be taken.
        for (const TFitting &f : {MakeFitting(50, "Elbow", "50 mm", "2\"", 0.3), MakeFitting(25, "Elbow", "25 mm", "1\"")}) {
            // Only fittings marked with the standard file type are offered as replacements. The
            // unmarked 50 mm tee added after them is the user's entry.
            const int id = database.AddFitting(f, 1, EntryFitting);
            database.SetFittingFileType(id, FittingFileTessaran);
        }
        database.AddFitting(MakeFitting(50, "Tee", "50 mm", "2\""), 1, EntryFitting);
    }

    std::unique_ptr<TNetwork> network;
    TFittingSet database{10};
    int standard = 0, bespoke = 0;
};

TEST_F(FittingSizes, MismatchesAreLoggedExceptOnPipesWithBespokeFittings)
{
    TResultsLog log;
    bool ok = true;
    // The standard pipe's 25 mm elbow and tee are listed under its 50 mm size, and the gate
    // matches. The bespoke pipe is skipped, though it also holds a 25 mm elbow.
    network->CheckFittingSizesConsistent(ok, log, true);
    EXPECT_FALSE(ok);
    ASSERT_EQ(log.Count(), 7);
    EXPECT_EQ(log[1], "Remaining Inconsistent Fitting Sizes");
    EXPECT_EQ(log[2], BreakLine());
    const std::string pipe = "Pipe " + std::to_string(standard) + ", Size 50 mm: ";
    EXPECT_EQ(log[5], pipe + "Fitting Size 1\" (25 mm): Elbow(Elbow description)");
    EXPECT_EQ(log[6], pipe + "Fitting Size 1\" (25 mm): Tee(Tee description)");
}

TEST_F(FittingSizes, StandardFittingsAreReplacedFromTheStandardListOnly)
{
    TResultsLog log;
    // Fitting 1 becomes the marked 50 mm elbow with K 0.3 and keeps its quantity of 2. The tee has
    // no marked match and stays 25 mm.
    network->UpdateFittingsToMatchPipeSizes(database, log, true);
    const TFittingSet &set = network->GetPipe(standard).FittingSet;
    EXPECT_EQ(set.GetFitting(1).MetricSize, 50);
    EXPECT_DOUBLE_EQ(set.GetFitting(1).KValue, 0.3);
    EXPECT_EQ(set.GetQuantity(1), 2) << "the quantity stays";
    EXPECT_EQ(set.GetFitting(3).MetricSize, 25) << "no standard tee of the size: kept";
    // The pipe with a bespoke fitting keeps all of them.
    EXPECT_EQ(network->GetPipe(bespoke).FittingSet.GetFitting(2).MetricSize, 25);

    // Four lines: heading lines and one per replaced fitting.
    ASSERT_EQ(log.Count(), 4);
    EXPECT_EQ(log[1], "Update Fitting Sizes to match nominal pipe sizes");
    EXPECT_EQ(log[3], "Pipe " + std::to_string(standard) +
                          " (50 mm) =>  Updated Fitting: .....Elbow now 2\" (50 mm) was 1\" (25 mm)");

    TResultsLog remaining;
    bool ok = true;
    network->CheckFittingSizesConsistent(ok, remaining, true);
    EXPECT_FALSE(ok);
    // The tee still mismatches, so the check fails with one pipe line fewer than before: 7 - 1 =
    // 6.
    EXPECT_EQ(remaining.Count(), 6);
}

TEST_F(FittingSizes, BespokeFittingsAreListedWithTheirStandardCompanions)
{
    TResultsLog log;
    // Lists each pipe that holds a bespoke fitting, counting its other fittings as standard: 1
    // SuCon plus the elbow and the gate.
    network->ReportBespokeFittings(log);
    ASSERT_EQ(log.Count(), 8);
    EXPECT_EQ(log[1], "Note:");
    EXPECT_EQ(log[6], BreakLine());
    EXPECT_EQ(log[7], "Pipe " + std::to_string(bespoke) +
                          ", Size 50 mm: contains 1 Bespoke Fittings (SuCon) plus 2 Std Fittings");

    auto alone = NewNetwork();
    const int id = AddSizedPipe(*alone, 0.05, 0.005, 0.06);
    // Sizes 0 and -1 both count as bespoke, and their part types are joined by a comma. A pipe
    // with no nominal name leaves the size empty.
    alone->GetPipe(id).FittingSet.AddFitting(MakeFitting(0, "SuCon", "", ""), 1, ExitFitting);
    alone->GetPipe(id).FittingSet.AddFitting(MakeFitting(-1, "GrEn", "", ""), 1, ExitFitting);
    TResultsLog only;
    alone->ReportBespokeFittings(only);
    EXPECT_EQ(only[only.Count() - 1], "Pipe " + std::to_string(id) + ", Size : contains 2 Bespoke Fittings (SuCon, GrEn)");
}

// Contraction and expansion fittings on a chain of pipes; each case builds
// its own chain: a -> b -> c, optionally with a branch at b's end.
TEST(NetworkSizeChecks, ContractionAndExpansionFittingsMustSitBeforeTheirChangeOfSize)
{
    struct Case {
        const char *name;
        const char *partType;
        TFittingPosition position;
        double first, second; // inner diameters of the checked pipe and the next one
        bool branch;          // a second pipe leaves the end node
        bool last;            // the checked pipe has no pipe after it
        bool ok;
        std::string message; // with P the checked pipe, Q the one after or before it
    };
    const std::vector<Case> cases = {
        {"contraction before a smaller pipe", "SuCon", ExitFitting, 0.1, 0.05, false, false, true, ""},
        {"contraction before a larger pipe", "GrCon", ExitFitting, 0.1, 0.15, false, false, false,
         "Pipe P: Contraction Fitting found and following Pipe Q diameter does not reduce in size."},
        {"contraction at the end", "SuCon", ExitFitting, 0.1, 0.05, false, true, false,
         "Pipe P: Contraction Fitting found but there is no pipe downstream."},
        {"contraction before a branch", "SuCon", ExitFitting, 0.1, 0.05, true, false, false,
         "Pipe P: Contraction Fitting found but there are multiple pipes downstream."},
        {"expansion before a larger pipe", "SuEn", ExitFitting, 0.05, 0.1, false, false, true, ""},
        {"expansion before a smaller pipe", "GrEn", ExitFitting, 0.1, 0.05, false, false, false,
         "Pipe P: Expansion Fitting found and following Pipe Q diameter does not increase in size."},
        {"expansion at the end", "SuEn", ExitFitting, 0.05, 0.1, false, true, false,
         "Pipe P: Expansion Fitting found but there is no pipe downstream."},
    };
    // Each case builds a fresh network, so pipes from earlier cases never become neighbours.
    for (const Case &c : cases) {
        auto network = NewNetwork();
        const int n1 = AddJoint(*network, 0, 0), n2 = AddJoint(*network, 100, 0), n3 = AddJoint(*network, 200, 0);
        TPipe pipe;
        pipe.Length_m = 1;
        pipe.InnerDiameter_m = c.first;
        pipe.FittingSet.AddFitting(MakeFitting(0, c.partType, "", ""), 1, c.position);
        const int p = network->AddPipeLink(n1, n2, pipe);
        // q stays 0 when no pipe follows; the messages for that case name no Q.
        int q = 0;
        if (!c.last) {
            TPipe next;
            next.Length_m = 1;
            next.InnerDiameter_m = c.second;
            q = network->AddPipeLink(n2, n3, next);
        }
        if (c.branch) {
            TPipe branch;
            branch.InnerDiameter_m = c.second;
            // The branch leaves the same node n2, so two pipes lie downstream of p.
            network->AddPipeLink(n2, AddJoint(*network, 100, 100), branch);
        }
        std::string expected = c.message;
        // Puts the real ids in place of the P and Q placeholders.
        if (auto at = expected.find("Pipe P"); at != std::string::npos)
            expected.replace(at, 6, "Pipe " + std::to_string(p));
        if (auto at = expected.find("Pipe Q"); at != std::string::npos)
            expected.replace(at, 6, "Pipe " + std::to_string(q));

        // ok starts opposite to the expected result and message holds text, so the check must
        // write both.
        bool ok = !c.ok;
        std::string message = "stale";
        if (std::string(c.partType).find("Con") != std::string::npos) {
            // Link 1 is p, the first pipe added. A contraction fitting must also leave the
            // expansion check passing.
            network->CheckPipeFittingsContractionsOk(1, ok, message);
            bool other = false;
            std::string otherMessage;
            network->CheckPipeFittingsExpansionsOk(1, other, otherMessage);
            EXPECT_TRUE(other) << c.name;
        } else {
            network->CheckPipeFittingsExpansionsOk(1, ok, message);
        }
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(message, expected) << c.name;
    }
}

TEST(NetworkSizeChecks, AFittingAtThePipeStartBelongsOnThePriorPipeWhenTheSizeChangesThere)
{
    struct Case {
        const char *partType;
        double prior, checked;
        std::string message;
    };
    // An entry contraction is flagged when the prior pipe is larger, and an entry expansion when
    // the prior pipe is smaller. The opposite size changes pass.
    for (const Case &c : {Case{"SuCon", 0.1, 0.05, ": Contraction Fitting probably on wrong pipe (should be on the "
                                                   "larger diameter prior Pipe "},
                          Case{"SuCon", 0.05, 0.1, ""},
                          Case{"GrEn", 0.05, 0.1, ": Expansion Fitting probably on wrong pipe (should be on the "
                                                  "smaller diameter prior Pipe "},
                          Case{"GrEn", 0.1, 0.05, ""}}) {
        auto network = NewNetwork();
        const int n1 = AddJoint(*network, 0, 0), n2 = AddJoint(*network, 100, 0), n3 = AddJoint(*network, 200, 0);
        const int n4 = AddJoint(*network, 300, 0);
        TPipe prior;
        prior.InnerDiameter_m = c.prior;
        const int r = network->AddPipeLink(n1, n2, prior);
        TPipe checked;
        checked.InnerDiameter_m = c.checked;
        checked.FittingSet.AddFitting(MakeFitting(0, c.partType, "", ""), 1, EntryFitting);
        const int p = network->AddPipeLink(n2, n3, checked);
        // After the pipe a size that satisfies the downstream rule.
        TPipe next;
        // Index 2 tells SuCon from GrEn. A contraction needs a smaller next pipe, an expansion a
        // larger one.
        next.InnerDiameter_m = c.partType[2] == 'C' ? 0.01 : 0.5;
        network->AddPipeLink(n3, n4, next);

        bool ok = false;
        std::string message;
        // Link 2 is p, added after the prior pipe r.
        if (c.partType[2] == 'C')
            network->CheckPipeFittingsContractionsOk(2, ok, message);
        else
            network->CheckPipeFittingsExpansionsOk(2, ok, message);
        EXPECT_EQ(ok, c.message.empty()) << c.partType << c.prior;
        // The message names p and then the prior pipe r. When the size change goes the other way,
        // the message stays empty.
        EXPECT_EQ(message, c.message.empty() ? "" : "Pipe " + std::to_string(p) + c.message + std::to_string(r) + ").");
    }
}

TEST(NetworkSizeChecks, PlacementChecksOfALinkOutsideTheTablePass)
{
    auto network = NewNetwork();
    bool ok = false;
    std::string message = "x";
    // A fresh network has no link 1, so the check passes and clears the message.
    network->CheckPipeFittingsContractionsOk(1, ok, message);
    EXPECT_TRUE(ok);
    EXPECT_EQ(message, "");
}

} // namespace
} // namespace tessaran
