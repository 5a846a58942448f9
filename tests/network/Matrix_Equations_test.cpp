// The equation system on hand-built systems whose answers are computed here
// independently: closed forms of pipe flow, continuity alone, symmetry.

#include "network/Loop_Grid_Layout.h"
#include "network/Matrix_Equations.h"

#include "support/Scripted_User_Interface.h"
#include "units/Calculations.h"
#include "support/Locale_Texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using tessaran::test::Localised;

namespace tessaran {
namespace {

constexpr double g = 9.80665;
constexpr double WaterDensity = 998.2;
constexpr double WaterViscosity_cP = 1.0;

std::unique_ptr<TMatrixEquations> NewSystem(int columns, int rows)
{
    auto m = std::make_unique<TMatrixEquations>(TMatrixEquations::MaxDimension, TMatrixEquations::MaxDimension);
    m->ClearResults(columns, rows);
    m->Atmosphere_Bar_a = 1.01325;
    m->MinFlowTermsAccuracy_kgs = 1e-9;
    m->MinHeadTermsAccuracy_bar = 1e-10;
    return m;
}

void SetPipe(TMatrixEquations &m, int c, double diameter, double length, double roughness = 4.5e-5,
             double density = WaterDensity, double viscosity = WaterViscosity_cP)
{
    m.PipeDiameters_m[c] = diameter;
    m.PipeLengths_m[c] = length;
    m.PipeRoughnesses_m[c] = roughness;
    m.QFluidDensity_kgs_m3[c] = density;
    m.QFluidCentipoise[c] = viscosity;
    m.QFluidTemperature_degrees_k[c] = 288.15;
}

// Pipe friction loss in bar at a mass flow, from the formulas directly.
double FrictionLoss_bar(const TMatrixEquations &m, int c, double flow_kgs)
{
    const double rho = m.QFluidDensity_kgs_m3[c];
    const double area = M_PI * m.PipeDiameters_m[c] * m.PipeDiameters_m[c] / 4;
    const double v = flow_kgs / rho / area;
    const double re = std::fabs(v) * m.PipeDiameters_m[c] * rho / (m.QFluidCentipoise[c] / 1000);
    const double f = calcFrictionFactor(re, m.PipeDiameters_m[c], m.PipeRoughnesses_m[c]);
    const double head = f * m.PipeLengths_m[c] / m.PipeDiameters_m[c] * v * std::fabs(v) / (2 * g);
    return head * rho * g / 1e5;
}

// Mass flow of a pipe under a pressure difference, in closed form: the
// Hagen-Poiseuille law when laminar, otherwise the friction law
// 1/sqrt(f) = 1.14 - 2 log10(e/D + 9.35/(Re sqrt(f))) solved for the velocity
// at a known friction head (Re sqrt(f) depends on the head alone).
double ClosedFormFlow_kgs(double dp_bar, double d, double l, double eps, double rho, double mu_cP)
{
    const double mu = mu_cP / 1000, nu = mu / rho;
    const double area = M_PI * d * d / 4;
    const double laminar = dp_bar * 1e5 * d * d / (32 * mu * l);
    if (laminar * d / nu <= 2300)
        return laminar * area * rho;
    const double hf = dp_bar * 1e5 / (rho * g);
    const double s = std::sqrt(2 * g * d * hf / l);
    const double v = s * (1.14 - 2 * std::log10(eps / d + 9.35 * nu / (d * s)));
    return v * area * rho;
}

// One energy equation: the loss of pipe 1 equals a known pressure difference
// (two tanks joined by one pipe).
std::unique_ptr<TMatrixEquations> SinglePipe(double dp_bar, double d, double l, double eps, double mu_cP)
{
    auto m = NewSystem(1, 1);
    SetPipe(*m, 1, d, l, eps, WaterDensity, mu_cP);
    m->QMatrix[1][1] = HeadKqn;
    m->QKnowns[1] = dp_bar;
    m->QkgsVariables[1] = 1.0;
    return m;
}

TEST(MatrixEquations, CreateAndClearResultsSetTheDocumentedDefaults)
{
    auto m = std::make_unique<TMatrixEquations>(2000, 2000);
    EXPECT_EQ(m->DimensionX, 2000);
    EXPECT_EQ(m->MatrixCalculationMethod, MatrixCalculationMethodDarcy);
    EXPECT_EQ(m->MinFlowTermsAccuracy_kgs, 1.0E-6);
    EXPECT_EQ(m->MinHeadTermsAccuracy_bar, 0.196133);
    EXPECT_EQ(m->MaxNewtonIterations, 2000);
    EXPECT_EQ(m->MethodOfSolution, LinearTheoryThenNewton);

    m->QMatrix[1999][2000] = HeadKqn;
    m->DMatrix[1999][2000] = 5;
    m->QPump[2000].PumpType = PumpFixedHead;
    m->MinHeadTermsAccuracy_bar = 1;
    m->MaxNewtonIterations = 3;
    m->Qm3sFittingLossCoefficents[4] = 2;
    m->ClearResults(7, 9);
    EXPECT_EQ(m->QMatrix[1999][2000], zero);
    EXPECT_EQ(m->DMatrix[1999][2000], 0);
    EXPECT_EQ(m->QPump[2000].PumpType, PumpFixedSpeed);
    EXPECT_EQ(m->MinHeadTermsAccuracy_bar, m->MinHeadTermsAccuracyNormal_bar);
    EXPECT_EQ(m->MaxNewtonIterations, 2000);
    EXPECT_EQ(m->Qm3sFittingLossCoefficents[4], 2) << "the fitting arrays survive a reset";
    EXPECT_EQ(m->DimensionXWithLinearTransformationEquations, 7);
    EXPECT_EQ(m->DimensionYWithLinearTransformationEquations, 9);

    // A smaller system next still finds the records of the last one cleared.
    m->QPump[7].PumpType = PumpFixedHead;
    m->QComponentPressure[7].PressureType = ComponentPressureCurve;
    m->ClearResults(3, 4);
    EXPECT_EQ(m->QPump[7].PumpType, PumpFixedSpeed);
    EXPECT_EQ(m->QComponentPressure[7].PressureType, TComponentPressure().PressureType);
}

// The equation tables hold only the tiles written; these check that what
// is written reads back, that everything else (the rest of a tile, other
// tiles, other rows, past the columns reserved) reads zero, and that the
// table follows writes that go past its reserved columns after rows exist.
TEST(EquationTable, KeepsEveryWriteAndReadsZeroElsewhere)
{
    TFixedMatrix<Extended> table(TMatrixEquations::MaxDimension);
    table.ReserveColumns(20);
    struct Write {
        int Row, Column;
        Extended Value;
    };
    // Rows out of order, both ends of a tile, a column past the reserved
    // ones once rows exist, the last row and column, and a negative zero.
    const Write writes[] = {{5, 1, 1.5L},     {5, 8, -2.25L},  {5, 9, 3},          {1, 2000, 7},
                            {2000, 1, -1},    {2000, 2000, 9}, {3, 21, 1e-300L},   {3, 1000, 4},
                            {5, 1999, 6},     {1, 0, 8},       {1200, 640, 2.5L}};
    for (const Write &w : writes)
        table.RowKeepingVersion(w.Row)[w.Column] = w.Value;
    table.RowKeepingVersion(7).Set(3, -0.0L);
    table.RowKeepingVersion(7).Set(4, 0.0L);
    const auto &read = std::as_const(table);
    for (const Write &w : writes)
        EXPECT_EQ(read[w.Row][w.Column], w.Value) << "row " << w.Row << " column " << w.Column;
    EXPECT_TRUE(std::signbit(read[7][3])) << "a negative zero is kept as written";
    int nonZero = 0;
    for (int r = 0; r <= TMatrixEquations::MaxDimension; ++r)
        for (int c = 0; c <= TMatrixEquations::MaxDimension; ++c)
            nonZero += read[r][c] != 0;
    EXPECT_EQ(nonZero, static_cast<int>(std::size(writes)));
    EXPECT_LE(table.TileBytesInUse(), (std::size(writes) + 1) * 128) << "a tile for each entry at most";

    table.Clear();
    for (const Write &w : writes)
        EXPECT_EQ(read[w.Row][w.Column], 0) << "row " << w.Row << " column " << w.Column;
    EXPECT_FALSE(std::signbit(read[7][3]));
    table.RowKeepingVersion(5)[8] = 11;
    EXPECT_EQ(read[5][8], 11) << "a cleared table takes writes again";
    EXPECT_EQ(read[5][9], 0);

    // A zero written where nothing was takes no storage.
    const std::size_t before = table.TileBytesInUse();
    table.RowKeepingVersion(1500).Zero(1, 2000);
    table.RowKeepingVersion(1500).Set(700, 0.0L);
    EXPECT_EQ(table.TileBytesInUse(), before);
}

// A write outside the table is refused instead of landing in a neighbouring
// row's tiles.
TEST(EquationTable, AWriteOutsideTheTableIsRefusedAndChangesNothing)
{
    TFixedMatrix<Extended> table(40);
    table[4][1] = 5;
    const int outside[][2] = {{3, 48}, {3, 4000}, {41, 1}, {-1, 1}, {3, -1}};
    for (const auto &at : outside)
        EXPECT_THROW(table[at[0]][at[1]] = 1, std::out_of_range) << "row " << at[0] << " column " << at[1];
    const auto &read = std::as_const(table);
    for (int r = 0; r <= 40; ++r)
        for (int c = 0; c <= 40; ++c)
            EXPECT_EQ(read[r][c], r == 4 && c == 1 ? 5 : 0) << "row " << r << " column " << c;
}

TEST(EquationTable, StorageFollowsTheEntriesWrittenNotTheCapacity)
{
    // A banded system of 2000 rows, three entries a row: what a large
    // network writes. Dense storage would take 64 MB.
    TFixedMatrix<Extended> table(TMatrixEquations::MaxDimension);
    for (int r = 1; r <= TMatrixEquations::MaxDimension; ++r)
        for (const int c : {r, (r * 7) % 2000 + 1, 2001 - r})
            table[r][c] = r + c / 4096.0L;
    EXPECT_LE(table.TileBytesInUse(), 3u * 2000 * 128);
    for (int r = 1; r <= TMatrixEquations::MaxDimension; ++r)
        for (const int c : {r, (r * 7) % 2000 + 1, 2001 - r})
            ASSERT_EQ(std::as_const(table)[r][c], r + c / 4096.0L) << "row " << r << " column " << c;
}

// A table made ready for a small system (its pages made present in bulk)
// takes writes past the rows and columns it was made ready for, and after
// it is made ready again for a larger system keeps what it holds.
TEST(EquationTable, WritesPastTheSystemItWasMadeReadyForAreKept)
{
    TFixedMatrix<Extended> table(TMatrixEquations::MaxDimension);
    table.ReserveColumns(100, 200);
    std::vector<std::pair<int, int>> written;
    for (int r = 1; r <= TMatrixEquations::MaxDimension; r += 7)
        for (const int c : {1, r % 97 + 1, (r * 13) % 2000 + 1}) {
            table.RowKeepingVersion(r)[c] = r * 4096.0L + c;
            written.emplace_back(r, c);
        }
    table.ReserveColumns(1500, 1500);
    table.RowKeepingVersion(1999)[2000] = -3;
    const auto &read = std::as_const(table);
    for (const auto &[r, c] : written)
        ASSERT_EQ(read[r][c], r * 4096.0L + c) << "row " << r << " column " << c;
    EXPECT_EQ(read[1999][2000], -3);
    EXPECT_EQ(read[2][50], 0);
    EXPECT_EQ(read[1999][1999], 0);
}

TEST(EquationTable, SwapRowsExchangesTheGivenColumnsOnly)
{
    TFixedMatrix<TMatrixElementEnum> table(40);
    table[2][1] = one;
    table[2][30] = HeadKqn;
    table[2][35] = minus_one;
    table[9][30] = minus_HeadKqn;
    table[9][5] = one;
    table[9][36] = HeadKqn;
    table.SwapRows(2, 9, 32);
    const auto &read = std::as_const(table);
    EXPECT_EQ(read[2][1], zero);
    EXPECT_EQ(read[2][5], one);
    EXPECT_EQ(read[2][30], minus_HeadKqn);
    EXPECT_EQ(read[9][1], one);
    EXPECT_EQ(read[9][5], zero);
    EXPECT_EQ(read[9][30], HeadKqn);
    EXPECT_EQ(read[2][35], minus_one) << "past the columns swapped each row keeps its own";
    EXPECT_EQ(read[9][36], HeadKqn);
    EXPECT_EQ(read[2][36], zero);
}

// Zeroing a stretch of the vectors' arena gives its whole pages back: the
// stretch must read zero afterwards, its partial pages included, and the
// bytes either side (another vector's) must stay as written.
TEST(ZeroPageArena, ZeroClearsTheStretchAndNothingBeside)
{
    TZeroPageArena arena(64 * 1024);
    auto *bytes = static_cast<unsigned char *>(arena.Take(64 * 1024, 1));
    ASSERT_NE(bytes, nullptr);
    struct Stretch {
        std::size_t First, Count;
    };
    // Inside one page, across one boundary, and over several whole pages
    // with ragged ends.
    for (const Stretch stretch : {Stretch{100, 50}, Stretch{4000, 300}, Stretch{5000, 40000}}) {
        std::memset(bytes, 0xA5, 64 * 1024);
        arena.Zero(bytes + stretch.First, stretch.Count);
        for (std::size_t i = 0; i < 64 * 1024; ++i) {
            const bool inside = i >= stretch.First && i < stretch.First + stretch.Count;
            ASSERT_EQ(bytes[i], inside ? 0 : 0xA5) << "byte " << i << " zeroing " << stretch.First << " + "
                                                   << stretch.Count;
        }
    }
}

// Making pages present in bulk changes no byte: what was written stays,
// what was not reads zero, the partial pages at either end included.
TEST(ZeroPageArena, MakingPagesPresentKeepsWhatTheyHold)
{
    constexpr std::size_t size = 64 * 1024;
    TZeroPageArena arena(size);
    auto *bytes = static_cast<unsigned char *>(arena.Take(size, 1));
    ASSERT_NE(bytes, nullptr);
    for (std::size_t i = 0; i < size; i += 3000)
        bytes[i] = static_cast<unsigned char>(1 + i % 251);
    struct Stretch {
        std::size_t First, Count;
    };
    // Inside one page, across one boundary, over written and unwritten
    // pages with ragged ends, and the whole block.
    for (const Stretch stretch : {Stretch{100, 50}, Stretch{4000, 300}, Stretch{5000, 40000}, Stretch{0, size}}) {
        PopulateZeroPages(bytes + stretch.First, stretch.Count);
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(bytes[i], i % 3000 == 0 ? 1 + i % 251 : 0)
                << "byte " << i << " after making " << stretch.First << " + " << stretch.Count << " present";
    }
}

// A system made without columns (as a network makes its two) skips the
// zeroing of its vectors until something may have written them. Whatever
// was written after a clearing for columns, or after a generator declared
// its writes, must read zero after the next clearing, however the system
// was cleared before: a stale known or flow would enter the next solve.
TEST(MatrixEquations, EveryWriteAfterTheSystemIsInUseIsClearedNextTime)
{
    struct Case {
        const char *Name;
        int FirstColumns, FirstRows; // the clearing before the writes
        bool Declared;               // a generator's TrackColumnRecords
        int Within = 0;              // its GeneratedWithin, when not 0
    };
    const Case cases[] = {
        {"written directly after a clearing for columns", 6, 8, false},
        {"generated after a clearing for columns", 6, 8, true},
        {"generated after a clearing without columns (a network without pipes)", 0, 0, true},
        {"generated with all the rows of a network's own clearing", 0, TMatrixEquations::MaxDimension, true},
        {"generated within the entries it wrote, the next system larger", 6, 8, true, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TMatrixEquations m(0, TMatrixEquations::MaxDimension);
        m.ClearResults(0, TMatrixEquations::MaxDimension);
        m.ClearResults(c.FirstColumns, c.FirstRows);
        if (c.Declared)
            m.TrackColumnRecords(8);
        m.QKnowns[3] = 2.5;
        m.FResults[8] = -1;
        m.QkgsVariables[5] = 7;
        m.PipeLengths_m[5] = 40;
        m.QFluidDensity_kgs_m3[5] = 998.2;
        if (c.Within > 0)
            m.GeneratedWithin(c.Within);
        m.ClearResults(6, c.Within > 0 ? 16 : 8);
        EXPECT_EQ(m.QKnowns[3], 0);
        EXPECT_EQ(m.FResults[8], 0);
        EXPECT_EQ(m.QkgsVariables[5], 0);
        EXPECT_EQ(m.PipeLengths_m[5], 0);
        EXPECT_EQ(m.QFluidDensity_kgs_m3[5], 0);
    }
}

TEST(MatrixEquations, ResidualsOfFlowAndEnergyEquations)
{
    auto m = NewSystem(3, 2);
    for (int c = 1; c <= 3; ++c)
        SetPipe(*m, c, 0.1, 100);
    m->QkgsVariables[1] = 5;
    m->QkgsVariables[2] = 2;
    m->QkgsVariables[3] = -1;
    m->QMatrix[1][1] = one;
    m->QMatrix[1][2] = minus_one;
    m->QMatrix[1][3] = minus_one;
    m->QKnowns[1] = 1.5;
    m->QMatrix[2][2] = HeadKqn;
    m->QMatrix[2][3] = minus_HeadKqn;
    m->Qm3sFittingLossCoefficents[3] = 1000;
    m->CalculateQm3sVariables();
    bool ok = false;
    m->CalculateF(ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(static_cast<double>(m->FResults[1]), 5 - 2 + 1 - 1.5, 1e-15);
    EXPECT_FALSE(m->FResultsContainsHeadTerms[1]);
    EXPECT_TRUE(m->FResultsContainsHeadTerms[2]);
    // Fitting loss R·q·|q| (negative with the flow), as a pressure.
    const double q3 = -1 / WaterDensity;
    const double fitting3 = -1000 * q3 * q3 * WaterDensity * g / 1e5;
    EXPECT_NEAR(static_cast<double>(m->FResults[2]),
                FrictionLoss_bar(*m, 2, 2) - (FrictionLoss_bar(*m, 3, -1) + fitting3), 1e-12);
}

TEST(MatrixEquations, DerivativesMatchDifferencesOfTheResiduals)
{
    auto m = NewSystem(2, 1);
    SetPipe(*m, 1, 0.08, 250);
    SetPipe(*m, 2, 0.05, 40);
    m->QMatrix[1][1] = HeadKqn;
    m->QMatrix[1][2] = minus_HeadKqn;
    m->Qm3sFittingLossCoefficents[1] = 500;
    m->QkgsVariables[1] = 12;
    m->QkgsVariables[2] = -3;
    bool ok = false;
    m->CalculateQm3sVariables();
    m->CalculateF(ok);
    m->CalculateDMatrix();
    for (int c = 1; c <= 2; ++c) {
        const Extended q = m->QkgsVariables[c], h = 1e-4 * std::fabs(q);
        m->QkgsVariables[c] = q + h;
        m->CalculateQm3sVariables();
        m->CalculateF(ok);
        const Extended up = m->FResults[1];
        m->QkgsVariables[c] = q - h;
        m->CalculateQm3sVariables();
        m->CalculateF(ok);
        const Extended down = m->FResults[1];
        m->QkgsVariables[c] = q;
        // The friction factor is held constant in the derivative, so a few
        // per cent apart from the true slope in turbulent flow.
        EXPECT_NEAR(static_cast<double>(m->DMatrix[1][c]), static_cast<double>((up - down) / (2 * h)),
                    0.1 * std::fabs(static_cast<double>(m->DMatrix[1][c])))
            << "column " << c;
    }
}

struct SinglePipeCase {
    const char *name;
    double dp_bar, d, l, eps, mu_cP;
};

class MatrixSinglePipe : public testing::TestWithParam<SinglePipeCase> {};

TEST_P(MatrixSinglePipe, NewtonAndLinearTheoryGiveTheClosedFormFlow)
{
    const SinglePipeCase &k = GetParam();
    const double expected = ClosedFormFlow_kgs(k.dp_bar, k.d, k.l, k.eps, WaterDensity, k.mu_cP);
    TResultsLog log;

    auto newton = SinglePipe(k.dp_bar, k.d, k.l, k.eps, k.mu_cP);
    bool solved = false;
    int status = 9;
    std::string text = "x";
    newton->SolveQkgsVariables(solved, status, text, log, MatrixCalculationMethodDarcy);
    EXPECT_TRUE(solved);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text, "");
    EXPECT_GT(newton->IterationCount, 1);
    EXPECT_NEAR(static_cast<double>(newton->QkgsVariables[1]), expected, 1e-6 * expected);
    EXPECT_NEAR(static_cast<double>(newton->Qm3sVariables[1]), expected / WaterDensity, 1e-6 * expected);

    auto linear = SinglePipe(k.dp_bar, k.d, k.l, k.eps, k.mu_cP);
    linear->LinearTheoryFlowBalanceStopAdjustKgPerSec = 1e-9;
    linear->LinearTheoryFlowBalanceStopRatioKgPerSec = 1e-9;
    linear->LinearTheorySolveQkgsVariables(solved, status, text, log);
    EXPECT_TRUE(solved);
    EXPECT_EQ(status, 0);
    // The linear theory's power law is fitted over the flow +-20 %: close, not exact.
    EXPECT_NEAR(static_cast<double>(linear->QkgsVariables[1]), expected, 2e-3 * expected);
    EXPECT_TRUE(log.Lines.empty());
}

INSTANTIATE_TEST_SUITE_P(Regimes, MatrixSinglePipe,
                         testing::Values(SinglePipeCase{"laminar_oil", 0.1, 0.05, 100, 4.5e-5, 100},
                                         SinglePipeCase{"turbulent_water", 0.5, 0.1, 200, 4.5e-5, 1.0},
                                         SinglePipeCase{"rough_turbulent", 2.0, 0.3, 1000, 1e-3, 1.0}),
                         [](const auto &info) { return std::string(info.param.name); });

// Tank -> A, A -> B, A -> C with demands at B and C: continuity alone fixes
// every flow.
void BranchedTree(TMatrixEquations &m)
{
    for (int c = 1; c <= 3; ++c)
        SetPipe(m, c, 0.1, 100);
    m.QMatrix[1][1] = one; // joint A
    m.QMatrix[1][2] = minus_one;
    m.QMatrix[1][3] = minus_one;
    m.QKnowns[1] = 0.5;
    m.QMatrix[2][2] = one; // joint B
    m.QKnowns[2] = 2;
    m.QMatrix[3][3] = one; // joint C
    m.QKnowns[3] = 3;
}

TEST(MatrixEquations, BranchedTreeFollowsFromContinuity)
{
    TResultsLog log;
    auto newton = NewSystem(3, 3);
    BranchedTree(*newton);
    bool solved = false;
    int status = 0;
    std::string text;
    newton->SolveQkgsVariables(solved, status, text, log, MatrixCalculationMethodDarcy);
    EXPECT_TRUE(solved);
    EXPECT_EQ(newton->IterationCount, 2) << "a linear system is solved by one step";

    auto continuity = NewSystem(3, 3);
    BranchedTree(*continuity);
    continuity->MethodOfSolution = EstimateDischargeNewtonOnly;
    continuity->SolveQkgsVariablesForFlowContinuity(solved, status, text, log);
    EXPECT_TRUE(solved);

    for (const TMatrixEquations *m : {newton.get(), continuity.get()}) {
        EXPECT_NEAR(static_cast<double>(m->QkgsVariables[1]), 5.5, 1e-12);
        EXPECT_NEAR(static_cast<double>(m->QkgsVariables[2]), 2, 1e-12);
        EXPECT_NEAR(static_cast<double>(m->QkgsVariables[3]), 3, 1e-12);
    }
    EXPECT_NEAR(static_cast<double>(continuity->Qm3sVariables[1]), 5.5 / WaterDensity, 1e-12);
}

TEST(MatrixEquations, IdenticalParallelPipesSplitTheFlowEqually)
{
    // Tank -> joint by two pipes; joint demand 8 kg/s; one loop over both.
    for (int method = 0; method < 2; ++method) {
        auto m = NewSystem(2, 2);
        SetPipe(*m, 1, 0.1, 150);
        SetPipe(*m, 2, 0.1, 150);
        m->QMatrix[1][1] = one;
        m->QMatrix[1][2] = one;
        m->QKnowns[1] = 8;
        m->QMatrix[2][1] = HeadKqn;
        m->QMatrix[2][2] = minus_HeadKqn;
        m->QkgsVariables[1] = 7;
        m->QkgsVariables[2] = 1;
        m->LinearTheoryFlowBalanceStopAdjustKgPerSec = 1e-10;
        m->LinearTheoryFlowBalanceStopRatioKgPerSec = 1e-10;
        TResultsLog log;
        bool solved = false;
        int status = 0;
        std::string text;
        if (method == 0)
            m->SolveQkgsVariables(solved, status, text, log, MatrixCalculationMethodDarcy);
        else
            m->LinearTheorySolveQkgsVariables(solved, status, text, log);
        EXPECT_TRUE(solved) << method;
        EXPECT_NEAR(static_cast<double>(m->QkgsVariables[1]), 4, 1e-6) << method;
        EXPECT_NEAR(static_cast<double>(m->QkgsVariables[2]), 4, 1e-6) << method;
    }
}

// A ring fed from a tank (pipe 1 into joint A) with joints A, B, C, D and
// pipes A->B, B->C, C->D, D->A, A->C: two real loops; every joint has a demand.
void LoopedNetwork(TMatrixEquations &m)
{
    const double d[] = {0, 0.2, 0.15, 0.1, 0.12, 0.1, 0.08};
    const double l[] = {0, 50, 300, 250, 300, 200, 400};
    for (int c = 1; c <= 6; ++c)
        SetPipe(m, c, d[c], l[c]);
    // columns: 1 T->A, 2 A->B, 3 B->C, 4 C->D, 5 D->A, 6 A->C
    auto &q = m.QMatrix;
    q[1][1] = one, q[1][2] = minus_one, q[1][5] = one, q[1][6] = minus_one, m.QKnowns[1] = 3;
    q[2][2] = one, q[2][3] = minus_one, m.QKnowns[2] = 10;
    q[3][3] = one, q[3][4] = minus_one, q[3][6] = one, m.QKnowns[3] = 6;
    q[4][4] = one, q[4][5] = minus_one, m.QKnowns[4] = 4;
    // loop A->B->C back to A over 6
    q[5][2] = HeadKqn, q[5][3] = HeadKqn, q[5][6] = minus_HeadKqn;
    // loop A->C->D->A
    q[6][6] = HeadKqn, q[6][4] = HeadKqn, q[6][5] = HeadKqn;
    for (int c = 1; c <= 6; ++c)
        m.QkgsVariables[c] = 5;
}

TEST(MatrixEquations, LoopedNetworkBalancesJointsAndLoops)
{
    const int joints[4][6] = {{1, -1, 0, 0, 1, -1}, {0, 1, -1, 0, 0, 0}, {0, 0, 1, -1, 0, 1}, {0, 0, 0, 1, -1, 0}};
    const double demands[4] = {3, 10, 6, 4};
    for (int method = 0; method < 2; ++method) {
        auto m = NewSystem(6, 6);
        LoopedNetwork(*m);
        m->LinearTheoryFlowBalanceStopAdjustKgPerSec = 1e-10;
        m->LinearTheoryFlowBalanceStopRatioKgPerSec = 1e-10;
        TResultsLog log;
        bool solved = false;
        int status = 0;
        std::string text;
        if (method == 0)
            m->SolveQkgsVariables(solved, status, text, log, MatrixCalculationMethodDarcy);
        else
            m->LinearTheorySolveQkgsVariables(solved, status, text, log);
        ASSERT_TRUE(solved) << method;
        const auto q = [&](int c) { return static_cast<double>(m->QkgsVariables[c]); };
        EXPECT_NEAR(q(1), 23, 1e-6) << "the tank supplies every demand";
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int c = 0; c < 6; ++c)
                sum += joints[j][c] * q(c + 1);
            EXPECT_NEAR(sum, demands[j], 1e-6) << "joint " << j << " method " << method;
        }
        const auto loss = [&](int c) { return FrictionLoss_bar(*m, c, q(c)); };
        EXPECT_NEAR(loss(2) + loss(3) - loss(6), 0, 1e-5) << method;
        EXPECT_NEAR(loss(6) + loss(4) + loss(5), 0, 1e-5) << method;
    }
}

TEST(MatrixEquations, AccurateStartEndsWithoutAStep)
{
    auto m = NewSystem(3, 3);
    BranchedTree(*m);
    m->QkgsVariables[1] = 5.5, m->QkgsVariables[2] = 2, m->QkgsVariables[3] = 3;
    TResultsLog log;
    bool solved = false;
    int status = 0;
    std::string text;
    m->SolveQkgsVariables(solved, status, text, log, MatrixCalculationMethodDarcy);
    EXPECT_TRUE(solved);
    EXPECT_EQ(m->IterationCount, 1);
    EXPECT_EQ(m->FResultBestFlowKgsAccuracy, 0);
}

TEST(MatrixEquations, IterationLimitCountsTheStartAsTheFirstIteration)
{
    for (int limit : {1, 2}) {
        auto m = SinglePipe(0.5, 0.1, 200, 4.5e-5, 1.0);
        m->MaxNewtonIterations = limit;
        TResultsLog log;
        bool solved = true;
        int status = 0;
        std::string text;
        m->SolveQkgsVariables(solved, status, text, log, MatrixCalculationMethodDarcy);
        EXPECT_FALSE(solved);
        EXPECT_EQ(m->IterationCount, limit);
        EXPECT_EQ(m->QkgsVariables[1] != 1.0L, limit == 2) << "a step was taken only with the limit 2";
    }
}

// A derivative of the wrong sign (a negative density flips it while the loss
// keeps its sign) makes every step increase the residuals.
TEST(MatrixEquations, StepsThatNeverImproveEndAtTheMultiplierFloor)
{
    auto m = SinglePipe(0.5, 0.1, 200, 4.5e-5, 1.0);
    m->QFluidDensity_kgs_m3[1] = -WaterDensity;
    m->QkgsVariables[1] = 40;
    m->MaxNewtonIterations = 10000;
    m->MinHeadTermsAccuracy_bar = 0;
    TResultsLog log;
    bool solved = true;
    int status = 0;
    std::string text;
    m->SolveQkgsVariables(solved, status, text, log, MatrixCalculationMethodDarcy);
    EXPECT_FALSE(solved);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(m->IterationCount, 28) << "27 failed steps from the multiplier 1";
}

TEST(MatrixEquations, TurnedBackDarcyStepLeavesHalfTheStepTheOtherWay)
{
    auto m = SinglePipe(0.5, 0.1, 200, 4.5e-5, 1.0);
    m->QFluidDensity_kgs_m3[1] = -WaterDensity;
    m->QkgsVariables[1] = 40;
    m->MaxNewtonIterations = 2;
    bool ok = false;
    m->CalculateQm3sVariables();
    m->CalculateF(ok);
    m->CalculateDMatrix();
    const Extended step = m->FResults[1] / m->DMatrix[1][1];
    TResultsLog log;
    bool solved = true;
    int status = 0;
    std::string text;
    m->SolveQkgsVariables(solved, status, text, log, MatrixCalculationMethodDarcy);
    EXPECT_NEAR(static_cast<double>(m->QkgsVariables[1]), static_cast<double>(40 + 0.5 * step), 1e-9);
}

TEST(MatrixEquations, StepWithoutSolutionEndsTheIterationWithoutReusingOldAdjustments)
{
    // Two contradicting continuity equations for the same two flows.
    auto m = NewSystem(2, 2);
    SetPipe(*m, 1, 0.1, 10);
    SetPipe(*m, 2, 0.1, 10);
    m->QMatrix[1][1] = one, m->QMatrix[1][2] = one, m->QKnowns[1] = 1;
    m->QMatrix[2][1] = one, m->QMatrix[2][2] = one, m->QKnowns[2] = 2;
    m->QkgsVariables[1] = 3, m->QkgsVariables[2] = 4;
    m->QDeltas[1] = 100, m->QDeltas[2] = -100; // left over from an earlier step
    TResultsLog log;
    bool solved = true;
    int status = 0;
    std::string text;
    m->SolveQkgsVariables(solved, status, text, log, MatrixCalculationMethodDarcy);
    EXPECT_FALSE(solved);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(text, "Could not calculate flow adjustments: no solution on this iteration.");
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log[0], text);
    EXPECT_EQ(m->QkgsVariables[1], 3);
    EXPECT_EQ(m->QkgsVariables[2], 4);
    EXPECT_EQ(m->IterationCount, 2);
}

TEST(MatrixEquations, MessagesArePumpedEvery200IterationsAndStopEndsTheRun)
{
    for (bool stop : {false, true}) {
        auto m = SinglePipe(0.5, 0.1, 200, 4.5e-5, 1.0);
        // Small steps: each one improves, so the run is long.
        m->NewtonIterationDeltaMultiplier = 0.01;
        m->MaxNewtonIterations = 650;
        m->MinHeadTermsAccuracy_bar = 0;
        bool stopFlag = false;
        test::TScriptedUserInterface ui;
        int pumps = 0;
        ui.OnProcessMessages = [&] {
            ++pumps;
            stopFlag = stop;
        };
        m->UserInterface = &ui;
        m->StopCalculating = &stopFlag;
        TResultsLog log;
        bool solved = true;
        int status = 0;
        std::string text;
        m->SolveQkgsVariables(solved, status, text, log, MatrixCalculationMethodDarcy);
        EXPECT_FALSE(solved);
        EXPECT_EQ(pumps, stop ? 1 : 3);
        EXPECT_EQ(m->IterationCount, stop ? 200 : 650);
    }
}

TEST(MatrixEquations, AccuracyRecordInTheLog)
{
    auto m = NewSystem(1, 1);
    TResultsLog log;
    m->ClearBestAccuracyFound();
    m->LogBestAccuracyFound(log, unt_kg_sec, unt_Bar_G);
    ASSERT_EQ(log.Count(), 3);
    EXPECT_EQ(log[0], Localised("Flows Balanced to 10000000000.00000000 kg/sec"));
    EXPECT_EQ(log[1], Localised("Loops Balanced to 10000000000.00000000 bar"));
    EXPECT_EQ(log[2], " ");

    log.Clear();
    m->FResultBestFlowKgsAccuracy = 2.5e-7;
    m->FResultBestHeadBarAccuracy = 0;
    m->LogBestAccuracyFound(log, unt_kg_sec, unt_Bar_G);
    ASSERT_EQ(log.Count(), 3);
    EXPECT_EQ(log[0], Localised("Flows Balanced to 0.00000025 kg/sec"));
    EXPECT_EQ(log[1], "Loops Balanced.");
}

TEST(MatrixEquations, NegativeFlowAndStepPercentageQueries)
{
    auto m = NewSystem(3, 3);
    m->MinFlowTermsAccuracy_kgs = 1e-6;
    m->QkgsVariables[1] = 2, m->QkgsVariables[2] = 0.0005, m->QkgsVariables[3] = -0.5e-6;
    m->QDeltas[1] = 0.5, m->QDeltas[2] = 1, m->QDeltas[3] = 1;
    EXPECT_FALSE(m->IsAnyQVariableNegative()) << "within the flow tolerance";
    EXPECT_DOUBLE_EQ(m->GetMaxQDeltaPercentage(), 25) << "flows of 0.001 kg/s and below are ignored";
    m->QkgsVariables[3] = -2e-6;
    EXPECT_TRUE(m->IsAnyQVariableNegative());
}

TEST(MatrixEquations, LinearTheoryOfAnEmptySystemConvergesAtOnce)
{
    auto m = NewSystem(0, 0);
    TResultsLog log;
    bool solved = false;
    int status = 7;
    std::string text = "x";
    m->LinearTheorySolveQkgsVariables(solved, status, text, log);
    EXPECT_TRUE(solved);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text, "");
}

// The system keeps what it works out of each pipe's wall between passes; a
// pipe given another bore or roughness (a new network generated into the same
// system) must not be worked out with the old one, in the linear theory's
// pipe law or in Newton's residuals.
TEST(MatrixEquations, PipeLawsFollowANewBoreOrRoughness)
{
    auto m = NewSystem(1, 1);
    m->QMatrix[1][1] = HeadKqn;
    struct Wall {
        double diameter, roughness;
    } walls[] = {{0.1, 4.5e-5}, {0.1, 1e-3}, {0.15, 1e-3}, {0.15, 0}, {0.1, 4.5e-5}};
    for (const Wall &w : walls) {
        SCOPED_TRACE(std::to_string(w.diameter) + " " + std::to_string(w.roughness));
        m->ClearResults(1, 1);
        m->QMatrix[1][1] = HeadKqn;
        SetPipe(*m, 1, w.diameter, 100, w.roughness);
        m->QkgsVariables[1] = 20;
        m->LinearTheoryCalculatePipeKNVariables_Qkgs();
        double k = 0, n = 0;
        calcLinearTheoryPipeKN(100, 20, w.diameter, w.roughness, WaterViscosity_cP, WaterDensity, 1.0, k, n);
        EXPECT_EQ(m->KVariables[1], k);
        EXPECT_EQ(m->NVariables[1], n);
        m->CalculateQm3sVariables();
        bool ok = false;
        m->CalculateF(ok);
        ASSERT_TRUE(ok);
        EXPECT_NEAR(static_cast<double>(m->FResults[1]), FrictionLoss_bar(*m, 1, 20),
                    1e-12 * FrictionLoss_bar(*m, 1, 20));
    }
}

TPump CurvePump(double shutOffHead_m, double quadratic, double linear = 0)
{
    TPump pump;
    for (double q : {0.0, 0.02, 0.04})
        pump.AddPumpCurvePointFlowm3s(q, shutOffHead_m + linear * q - quadratic * q * q, 60, 2, WaterDensity);
    return pump;
}

// Residual and derivative passes keep lists of the columns with and
// without a pump or component; a record set after a pass must reach the
// next one, whichever kind it is.
TEST(MatrixEquations, RecordSetAfterAPassEntersTheNextResidualAndDerivative)
{
    const TPump pump = CurvePump(40, 20000);
    TComponentPressure component;
    component.PressureType = ComponentPressureFixed;
    component.FixedPressureLoss_mHd = 7.5;
    const double q = 20;
    struct Case {
        const char *name;
        bool pump;
    };
    for (const Case &k : {Case{"pump", true}, Case{"component", false}}) {
        SCOPED_TRACE(k.name);
        auto m = NewSystem(2, 1);
        m->TrackColumnRecords(1);
        SetPipe(*m, 1, 0.1, 300);
        SetPipe(*m, 2, 0.08, 120);
        m->QMatrix[1][1] = HeadKqn;
        m->QMatrix[1][2] = minus_HeadKqn;
        m->QkgsVariables[1] = q;
        m->QkgsVariables[2] = q / 4;
        m->CalculateQm3sVariables();
        bool ok = false;
        m->CalculateF(ok);
        ASSERT_TRUE(ok);
        m->CalculateDMatrix();
        const Extended plainResidual = m->FResults[1], plainDerivative = std::as_const(m->DMatrix)[1][1];
        if (k.pump)
            m->SetColumnPump(1, pump);
        else
            m->SetColumnComponentPressure(1, component);
        m->CalculateF(ok);
        ASSERT_TRUE(ok);
        m->CalculateDMatrix();
        const double head = k.pump ? -pump.calcPumpHead_Bar(q, WaterDensity)
                                   : component.calcLoss_Bar(q, WaterDensity, 0.1);
        const double slope = k.pump ? -pump.calcPumpHead_Bar_DifferentialQkgs(q, WaterDensity)
                                    : component.calcLoss_Bar_DifferentialQkgs(q, WaterDensity, 0.1);
        ASSERT_NE(head, 0.0);
        EXPECT_NEAR(static_cast<double>(m->FResults[1] - plainResidual), head, 1e-12 * std::fabs(head));
        EXPECT_NEAR(static_cast<double>(std::as_const(m->DMatrix)[1][1] - plainDerivative), slope,
                    1e-12 * std::fabs(static_cast<double>(plainDerivative)) + 1e-15);
    }
}

struct PumpCase {
    const char *name;
    TPumpType type;
    double quadratic, linear; // head = 40 + linear·q - quadratic·q² (m, q in m³/s)
    int extraColumns;
};

class MatrixLinearTheoryPump : public testing::TestWithParam<PumpCase> {};

// Tank to tank, the downstream tank 20 m higher; the pump lifts the water.
TEST_P(MatrixLinearTheoryPump, PumpHeadBalancesThePipeLoss)
{
    const PumpCase &k = GetParam();
    const double lift_bar = 20 * WaterDensity * g / 1e5;
    auto m = SinglePipe(-lift_bar, 0.1, 300, 4.5e-5, 1.0);
    TPump pump = CurvePump(40, k.quadratic, k.linear);
    pump.PumpType = k.type;
    pump.SetFixedHead_FluidHead_m = 40;
    m->QPump[1].CopyPump(pump);
    m->LinearTheoryFlowBalanceStopAdjustKgPerSec = 1e-9;
    m->LinearTheoryFlowBalanceStopRatioKgPerSec = 1e-9;
    TResultsLog log;
    bool solved = false;
    int status = 0;
    std::string text;
    m->LinearTheorySolveQkgsVariables(solved, status, text, log);
    ASSERT_TRUE(solved) << (log.Lines.empty() ? "" : log[0]);
    EXPECT_EQ(m->DimensionXWithLinearTransformationEquations, 1 + k.extraColumns);
    EXPECT_EQ(m->DimensionYWithLinearTransformationEquations, 1 + k.extraColumns);
    EXPECT_EQ(m->LinearTheoryPumpCount, k.extraColumns);
    const double linear = static_cast<double>(m->QkgsVariables[1]);
    EXPECT_GT(linear, 0);

    // Newton from the linear-theory flows meets the pump curve exactly.
    bool newtonSolved = false;
    m->SolveQkgsVariables(newtonSolved, status, text, log, MatrixCalculationMethodDarcy);
    ASSERT_TRUE(newtonSolved);
    const double q = static_cast<double>(m->QkgsVariables[1]);
    const double head = m->QPump[1].calcPumpHead_Bar(q, WaterDensity);
    EXPECT_NEAR(FrictionLoss_bar(*m, 1, q) - head, -lift_bar, 1e-9);
    EXPECT_NEAR(linear, q, 2e-3 * q);
}

INSTANTIATE_TEST_SUITE_P(Curves, MatrixLinearTheoryPump,
                         testing::Values(PumpCase{"quadratic_curve", PumpFixedSpeed, 20000, 0, 1},
                                         PumpCase{"straight_line_curve", PumpFixedSpeed, 0, -400, 0},
                                         PumpCase{"fixed_head", PumpFixedHead, 20000, 0, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MatrixEquations, LinearTheoryRefusesMoreThanTheCapacityOfUnknowns)
{
    const int pipes = 1001;
    auto m = NewSystem(pipes, pipes);
    const TPump pump = CurvePump(40, 20000);
    for (int c = 1; c <= pipes; ++c) {
        SetPipe(*m, c, 0.1, 100);
        m->QMatrix[c][c] = HeadKqn;
        m->QPump[c].CopyPump(pump);
    }
    TResultsLog log;
    bool solved = true;
    int status = 0;
    std::string text;
    m->LinearTheorySolveQkgsVariables(solved, status, text, log);
    EXPECT_FALSE(solved);
    EXPECT_EQ(status, -3);
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log[0], "The linear theory needs more than 2000 unknowns for the pipes and the pump and component "
                      "curves of this network.");
}

TEST(MatrixEquations, SingularLinearTheorySystemLogsTheSolverError)
{
    // Two continuity equations that contradict each other.
    auto m = NewSystem(2, 2);
    SetPipe(*m, 1, 0.1, 10);
    SetPipe(*m, 2, 0.1, 10);
    m->QMatrix[1][1] = one, m->QMatrix[1][2] = one, m->QKnowns[1] = 1;
    m->QMatrix[2][1] = one, m->QMatrix[2][2] = one, m->QKnowns[2] = 2;
    TResultsLog log;
    bool solved = true;
    int status = 0;
    std::string text;
    m->LinearTheorySolveQkgsVariables(solved, status, text, log);
    EXPECT_FALSE(solved);
    EXPECT_EQ(status, -3);
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log[0].rfind("Err: ", 0), 0u) << log[0];
}

TEST(MatrixEquations, FlowContinuityKeepsFreeFlowsAndBalancesAroundThem)
{
    // Joint A fed by pipe 1 from a tank, two parallel pipes 2 and 3 to joint B.
    // Three flows, two equations: the flow of pipe 3 keeps its guess.
    auto m = NewSystem(3, 2);
    for (int c = 1; c <= 3; ++c)
        SetPipe(*m, c, 0.1, 100);
    m->QMatrix[1][1] = one, m->QMatrix[1][2] = minus_one, m->QMatrix[1][3] = minus_one, m->QKnowns[1] = 1;
    m->QMatrix[2][2] = one, m->QMatrix[2][3] = one, m->QKnowns[2] = 4;
    m->QkgsVariables[1] = 9, m->QkgsVariables[2] = 9, m->QkgsVariables[3] = 1.5;
    TResultsLog log;
    bool solved = false;
    int status = 0;
    std::string text;
    m->SolveQkgsVariablesForFlowContinuity(solved, status, text, log);
    EXPECT_TRUE(solved);
    EXPECT_NEAR(static_cast<double>(m->QkgsVariables[3]), 1.5, 1e-12);
    EXPECT_NEAR(static_cast<double>(m->QkgsVariables[2]), 2.5, 1e-12);
    EXPECT_NEAR(static_cast<double>(m->QkgsVariables[1]), 5, 1e-12);
}

TEST(MatrixEquations, FlowContinuityPassesOverAColumnWithoutPivot)
{
    // Column 1 appears only in the first row; after it, column 2 has entries
    // in rows 2 and 3 only, so the elimination must not stop at a zero
    // diagonal: every joint still balances.
    auto m = NewSystem(4, 3);
    for (int c = 1; c <= 4; ++c)
        SetPipe(*m, c, 0.1, 100);
    auto &q = m->QMatrix;
    q[1][1] = one, q[1][3] = minus_one, m->QKnowns[1] = 1;   // A: in 1, out 3
    q[2][3] = one, q[2][2] = minus_one, m->QKnowns[2] = 2;   // B: in 3, out 2
    q[3][2] = one, q[3][4] = minus_one, m->QKnowns[3] = 3;   // C: in 2, out 4
    m->QkgsVariables[4] = 0.25;
    TResultsLog log;
    bool solved = false;
    int status = 0;
    std::string text;
    m->SolveQkgsVariablesForFlowContinuity(solved, status, text, log);
    EXPECT_TRUE(solved);
    const auto v = [&](int c) { return static_cast<double>(m->QkgsVariables[c]); };
    EXPECT_NEAR(v(1) - v(3), 1, 1e-12);
    EXPECT_NEAR(v(3) - v(2), 2, 1e-12);
    EXPECT_NEAR(v(2) - v(4), 3, 1e-12);
    EXPECT_NEAR(v(4), 0.25, 1e-12);
}

TEST(MatrixEquations, DenseNewtonStepSolvesTheSameStepAsTheSparseOne)
{
    auto dense = NewSystem(6, 6);
    auto sparse = NewSystem(6, 6);
    LoopedNetwork(*dense);
    LoopedNetwork(*sparse);
    TResultsLog log;
    bool ok = false, solved = false;
    int status = 0;
    std::string text;
    for (auto *m : {dense.get(), sparse.get()}) {
        m->CalculateQm3sVariables();
        m->CalculateF(ok);
    }
    dense->SolveQDeltas(solved, status, text, log);
    EXPECT_TRUE(solved);
    sparse->SolveQDeltasFromDMatrixUsingSparSolv(solved, status, text, log);
    EXPECT_TRUE(solved);
    for (int c = 1; c <= 6; ++c)
        EXPECT_NEAR(static_cast<double>(dense->QDeltas[c]), static_cast<double>(sparse->QDeltas[c]), 1e-9) << c;
}

// A grid of loops large enough for the Newton steps to go by the loop form,
// fed from its supply pipe, one kg/s taken at every joint.
std::unique_ptr<TMatrixEquations> LoopFormGrid(const test::LoopGridLayout &grid)
{
    auto m = NewSystem(grid.Columns, grid.Joints + grid.Loops);
    for (int r = 1; r <= grid.Joints + grid.Loops; ++r)
        for (int c = 1; c <= grid.Columns; ++c)
            if (std::as_const(grid.Pattern)[r][c] != zero)
                m->QMatrix[r][c] = std::as_const(grid.Pattern)[r][c];
    for (int c = 1; c <= grid.Columns; ++c) {
        SetPipe(*m, c, 0.05 + 0.01 * (c % 5), 40.0 + 15.0 * (c % 7));
        m->QkgsVariables[c] = 3.0 + 0.5 * (c % 3);
    }
    for (int j = 1; j <= grid.Joints; ++j)
        m->QKnowns[j] = -1.0;
    return m;
}

TEST(MatrixEquations, NewtonInTheLoopFormLeavesItsLastDerivativesInDMatrix)
{
    // The loop form reads the derivatives without DMatrix; when the
    // iteration ends, DMatrix must hold those of its last pass, exactly as a
    // derivative pass at the same flows outside an iteration writes them.
    // A run of n iterations makes its last pass at the flows a run of n - 1
    // ends with; from the third iteration on the passes find DMatrix laid
    // out and only rewrite its head entries.
    const test::LoopGridLayout grid(6, 6);
    ASSERT_GE(grid.Columns, 50);
    const int rows = grid.Joints + grid.Loops;
    TResultsLog log;
    bool solved = false, ok = false;
    int status = 0;
    std::string text;
    for (const int iterations : {3, 5}) {
        SCOPED_TRACE(iterations);
        auto run = LoopFormGrid(grid);
        run->MaxNewtonIterations = iterations;
        run->SolveQkgsVariables(solved, status, text, log, MatrixCalculationMethodDarcy);
        ASSERT_EQ(run->IterationCount, iterations);
        auto shorter = LoopFormGrid(grid);
        shorter->MaxNewtonIterations = iterations - 1;
        shorter->SolveQkgsVariables(solved, status, text, log, MatrixCalculationMethodDarcy);
        shorter->CalculateF(ok);
        ASSERT_TRUE(ok);
        shorter->CalculateDMatrix();
        int heads = 0;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= grid.Columns; ++c) {
                const Extended expected = std::as_const(shorter->DMatrix)[r][c];
                EXPECT_EQ(std::as_const(run->DMatrix)[r][c], expected) << "row " << r << " column " << c;
                heads += std::as_const(grid.Pattern)[r][c] >= HeadKqn && expected != 0;
            }
        EXPECT_EQ(heads, 4 * grid.Loops);
    }
}

} // namespace
} // namespace tessaran
