// The loop-correction solver on grid layouts: its steps must meet the loop
// equations they stand for, whatever the shape of the factors (chains of
// columns long and short, cut at any place).

#include "network/Loop_Correction_Solver.h"
#include "network/Loop_Grid_Layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace tessaran {
namespace {

TEST(LoopCorrectionSolver, StepsMeetTheLoopEquationsOnGrids)
{
    // Shapes from a single loop to grids whose factors hold long chains.
    const int shapes[][2] = {{2, 2}, {3, 9}, {9, 3}, {6, 6}, {13, 13}, {21, 8}, {17, 17}};
    std::mt19937 random(19);
    std::uniform_real_distribution<double> coefficientOf(0.01, 100.0), rhsOf(-1.0, 1.0);
    for (const auto &shape : shapes) {
        SCOPED_TRACE(std::to_string(shape[0]) + "x" + std::to_string(shape[1]));
        const test::LoopGridLayout grid(shape[0], shape[1]);
        TLoopCorrectionSolver solver;
        ASSERT_TRUE(solver.Prepare(grid.Pattern, 1, grid.Joints + grid.Loops, grid.Columns, grid.RowStart,
                                   grid.RowColumns));
        ASSERT_EQ(solver.LoopCount(), grid.Loops);
        std::vector<double> coefficient(static_cast<std::size_t>(grid.Columns) + 1, 0.0);
        std::vector<double> rhs(static_cast<std::size_t>(grid.Loops)), flows(coefficient.size());
        // Two rounds on the same layout: the second factorisation starts from
        // what the first left behind.
        for (int round = 0; round < 2; ++round) {
            for (int c = 1; c <= grid.Columns; ++c)
                coefficient[static_cast<std::size_t>(c)] = coefficientOf(random);
            for (double &r : rhs)
                r = rhsOf(random);
            ASSERT_TRUE(solver.Factorise(coefficient));
            solver.Solve(rhs, flows);
            EXPECT_EQ(flows[1], 0.0) << "the supply pipe is in no loop";
            for (int i = 0; i < grid.Loops; ++i) {
                double sum = 0, scale = 0;
                for (const auto &e : grid.LoopPipes[static_cast<std::size_t>(i)]) {
                    const double term = e.Sign * coefficient[static_cast<std::size_t>(e.Column)] *
                                        flows[static_cast<std::size_t>(e.Column)];
                    sum += term;
                    scale += std::fabs(term);
                }
                EXPECT_NEAR(sum, rhs[static_cast<std::size_t>(i)], 1e-12 * std::max(scale, 1.0)) << "loop " << i;
            }
        }
    }
}

// A layout prepared once and then turned (pipes reversed, loops walked the
// other way) keeps its ordering: its steps must be those of a solver that
// prepares the turned layout afresh, bit for bit. A sign change that breaks
// the continuity of a flow makes the layout unfit for the loop form, as it
// does for a fresh solver.
TEST(LoopCorrectionSolver, ATurnedLayoutStepsAsOnePreparedAfresh)
{
    const auto flip = [](TMatrixElementEnum e) {
        switch (e) {
        case one:
            return minus_one;
        case minus_one:
            return one;
        case HeadKqn:
            return minus_HeadKqn;
        case minus_HeadKqn:
            return HeadKqn;
        default:
            return e;
        }
    };
    struct Turn {
        const char *Name;
        std::vector<int> Columns; // reversed pipes: every element of the column
        std::vector<int> LoopRows; // loops walked the other way: every element of the row
        bool Fit;
    };
    const test::LoopGridLayout probe(7, 5);
    const int firstLoopRow = probe.Joints + 1;
    const Turn turns[] = {
        {"one pipe reversed", {9}, {}, true},
        {"pipes reversed and loops walked the other way", {2, 9, 17, 30}, {firstLoopRow, firstLoopRow + 5}, true},
        {"a loop walked the other way", {}, {firstLoopRow + 3}, true},
        {"a flow entering both its joints", {}, {}, false},
    };
    std::mt19937 random(23);
    std::uniform_real_distribution<double> coefficientOf(0.01, 100.0), rhsOf(-1.0, 1.0);
    for (const Turn &turn : turns) {
        SCOPED_TRACE(turn.Name);
        test::LoopGridLayout kept(7, 5), fresh(7, 5);
        TLoopCorrectionSolver keptSolver, freshSolver;
        ASSERT_TRUE(keptSolver.Prepare(kept.Pattern, 1, kept.Joints + kept.Loops, kept.Columns, kept.RowStart,
                                       kept.RowColumns));
        for (test::LoopGridLayout *grid : {&kept, &fresh}) {
            for (int r = 1; r <= grid->Joints + grid->Loops; ++r) {
                const bool wholeRow = std::count(turn.LoopRows.begin(), turn.LoopRows.end(), r) > 0;
                const auto row = static_cast<std::size_t>(r);
                for (int e = grid->RowStart[row - 1]; e < grid->RowStart[row]; ++e) {
                    const int c = grid->RowColumns[static_cast<std::size_t>(e)];
                    const bool column = std::count(turn.Columns.begin(), turn.Columns.end(), c) > 0;
                    if (wholeRow != column)
                        grid->Pattern[r][c] = flip(grid->Pattern[r][c]);
                }
            }
            if (!turn.Fit)
                grid->Pattern[2][3] = flip(grid->Pattern[2][3]); // pipe 3 leaves joint 1 and now also joint 2
        }
        const bool keptFit = keptSolver.Prepare(kept.Pattern, 2, kept.Joints + kept.Loops, kept.Columns,
                                                kept.RowStart, kept.RowColumns);
        const bool freshFit = freshSolver.Prepare(fresh.Pattern, 1, fresh.Joints + fresh.Loops, fresh.Columns,
                                                  fresh.RowStart, fresh.RowColumns);
        ASSERT_EQ(keptFit, turn.Fit);
        ASSERT_EQ(freshFit, turn.Fit);
        if (!turn.Fit)
            continue;
        ASSERT_EQ(keptSolver.LoopCount(), freshSolver.LoopCount());
        for (int i = 0; i < keptSolver.LoopCount(); ++i) {
            ASSERT_EQ(keptSolver.LoopEnd(i) - keptSolver.LoopBegin(i),
                      freshSolver.LoopEnd(i) - freshSolver.LoopBegin(i));
            for (auto a = keptSolver.LoopBegin(i), b = freshSolver.LoopBegin(i); a != keptSolver.LoopEnd(i); ++a, ++b) {
                EXPECT_EQ(a->Column, b->Column);
                EXPECT_EQ(a->Sign, b->Sign) << "loop " << i << " column " << a->Column;
            }
        }
        for (int c = 1; c <= kept.Columns; ++c) {
            EXPECT_EQ(keptSolver.FirstLoopOf(c).Column, freshSolver.FirstLoopOf(c).Column);
            EXPECT_EQ(keptSolver.FirstLoopOf(c).Sign, freshSolver.FirstLoopOf(c).Sign) << "column " << c;
        }
        std::vector<double> demands(static_cast<std::size_t>(kept.Joints));
        for (double &d : demands)
            d = rhsOf(random);
        std::vector<double> keptFlows(static_cast<std::size_t>(kept.Columns) + 1), freshFlows(keptFlows.size());
        keptSolver.ContinuityFlows(demands, keptFlows);
        freshSolver.ContinuityFlows(demands, freshFlows);
        EXPECT_EQ(keptFlows, freshFlows);
        std::vector<double> coefficient(static_cast<std::size_t>(kept.Columns) + 1, 0.0);
        for (int c = 1; c <= kept.Columns; ++c)
            coefficient[static_cast<std::size_t>(c)] = coefficientOf(random);
        std::vector<double> rhs(static_cast<std::size_t>(kept.Loops));
        for (double &r : rhs)
            r = rhsOf(random);
        ASSERT_TRUE(keptSolver.Factorise(coefficient));
        ASSERT_TRUE(freshSolver.Factorise(coefficient));
        keptSolver.Solve(rhs, keptFlows);
        freshSolver.Solve(rhs, freshFlows);
        EXPECT_EQ(keptFlows, freshFlows);
    }
}

} // namespace
} // namespace tessaran
