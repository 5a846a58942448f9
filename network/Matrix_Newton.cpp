// The Newton-Raphson iteration of the equation system: the linearised step
// solved by the sparse solver, the step control that turns back a step which
// does not reduce the residuals, and the accuracy test.

#include "network/Matrix_Equations.h"

#include "units/SparSolv.h"

#include <algorithm>
#include <cmath>

namespace tessaran {

namespace {

// The text both logged and handed back when the sparse solver raises on a step; SolveQkgsVariables
// then ends its loop with the flows as they stand.
constexpr const char *NoStepSolutionText = "Could not calculate flow adjustments: no solution on this iteration.";
// Step control gives up once the multiplier drops below this. Halving from 1 gets there after 27
// cuts (2^-27 ≈ 7.5e-9), and taking three quarters from 1 after about 65.
constexpr double MultiplierFloor = 1.0E-8;
// On every 200th iteration the volume flows are refreshed, the user interface handles its messages
// and a stop request is checked.
constexpr int MessagePumpInterval = 200;

} // namespace

// Fills QDeltas[1..DimensionX] with the step from the derivative matrix. When newtonLoopStep()
// returns true, the sparse solver is not used.
void TMatrixEquations::SolveQDeltasFromDMatrixUsingSparSolv(bool &solved, int &ResultStatus,
                                                            std::string &ResultString, TResultsLog &Log)
{
    // Success is the default; only a solver error changes these outputs.
    solved = true;
    ResultStatus = 0;
    ResultString.clear();
    try {
        CalculateDMatrix();
        if (newtonLoopStep())
            return;
        writePendingDerivatives();
        // The solver is sized by columns; the matrix added next is DimensionY rows by DimensionX
        // columns.
        SparseSolvInit(DimensionX);
        addDMatrixToSparseSolver(DimensionY, DimensionX);
        SparseSolvSolve();
        // QDeltas and the solver's answers are both 1-based.
        for (int c = 1; c <= DimensionX; ++c)
            QDeltas[c] = SparseSolvAnswer(c);
    } catch (const ESparseSolvSolveError &) {
        // The solver's structures are released here, before any exception passes on at 47, and
        // after a solution at 50.
        ReleaseStruc();
        solved = false;
        ResultStatus = -1;
        Log.Add(NoStepSolutionText);
        ResultString = NoStepSolutionText;
        return;
    } catch (...) {
        ReleaseStruc();
        throw;
    }
    ReleaseStruc();
}

// Applies the step scaled by Lambda, then recomputes every volume flow.
void TMatrixEquations::SubtractQDeltasFromQkgsVariables(Extended Lambda)
{
    for (int c = 1; c <= DimensionX; ++c)
        QkgsVariables[c] -= QDeltas[c] * Lambda;
    CalculateQm3sVariables();
}

// The same step as SubtractQDeltasFromQkgsVariables, but only the fitting columns' volume flows
// follow it. The other columns' Qm3s stay stale until CalculateQm3sVariables runs. A negative
// lambda moves the flows back.
void TMatrixEquations::newtonStep(Extended lambda)
{
    for (int c = 1; c <= DimensionX; ++c)
        QkgsVariables[c] -= QDeltas[c] * lambda;
    for (const int c : fittingColumns_)
        Qm3sVariables[c] = QkgsVariables[c] / QFluidDensity_kgs_m3[c];
}

// Residuals are split into head terms and flow terms, and the largest magnitude of each is kept as
// the best accuracy found. Accurate only when both are within their limits; any exception counts
// as not accurate.
bool TMatrixEquations::CheckFAccurate()
{
    try {
        Extended maxFlow = 0, maxHead = 0;
        for (int i = 1; i <= DimensionX; ++i) {
            const Extended size = std::fabs(FResults[i]);
            if (FResultsContainsHeadTerms[i])
                maxHead = std::max(maxHead, size);
            else
                maxFlow = std::max(maxFlow, size);
        }
        FResultBestFlowKgsAccuracy = maxFlow;
        FResultBestHeadBarAccuracy = maxHead;
        return maxFlow <= MinFlowTermsAccuracy_kgs && maxHead <= MinHeadTermsAccuracy_bar;
    } catch (...) {
        return false;
    }
}

// Half the sum of the squared residuals. For residuals 3 and 4 the size is 12.5. Success is always
// true.
void TMatrixEquations::CalculateFResultsSize(Extended &FResultsSize, bool &Success)
{
    Success = true;
    Extended sum = 0;
    for (int i = 1; i <= DimensionX; ++i)
        sum += FResults[i] * FResults[i];
    FResultsSize = sum / 2;
}

// When CalculateF fails, FResultAccurate and FResultSize keep the values they had.
void TMatrixEquations::CalculateAndCheckFAccurate(bool &Success, bool &FResultAccurate, Extended &FResultSize)
{
    CalculateF(Success);
    if (!Success)
        return;
    FResultAccurate = CheckFAccurate();
    CalculateFResultsSize(FResultSize, Success);
}

void TMatrixEquations::SolveQkgsVariables(bool &Solved, int &ResultStatus, std::string &ResultString,
                                          TResultsLog &Log, TMatrixCalculationMethod TheMatrixCalculationMethod)
{
    MatrixCalculationMethod = TheMatrixCalculationMethod;
    // Derivative heads may be held back during the iteration. They are released and written at the
    // end, at 172 and 173.
    derivativeHeadsMayWait_ = true;
    double multiplier = NewtonIterationDeltaMultiplier;
    Solved = false;
    ResultStatus = 0;
    ResultString.clear();
    try {
        bool accurate = false;
        ClearBestAccuracyFound();
        bool ok = true;
        IterationCount = 1;
        Extended size = 0;
        CalculateQm3sVariables();
        // The columns with fitting losses are listed once per solve for newtonStep.
        fittingColumns_.clear();
        for (int c = 1; c <= DimensionX; ++c)
            if (Qm3sFittingLossCoefficents[c] != 0)
                fittingColumns_.push_back(c);
        CalculateAndCheckFAccurate(ok, accurate, size);
        // Makes previous exceed size, so at least one step is taken unless the start is already
        // accurate or failed.
        Extended previous = size + 1.0L;
        // The loop ends when the residual size stops falling, the flows are accurate, F fails, or
        // the limit is reached. IterationCount starts at 1, so at most MaxNewtonIterations-1 steps
        // are taken.
        while (size < previous && !accurate && ok && IterationCount < MaxNewtonIterations) {
            ++IterationCount;
            if (IterationCount % MessagePumpInterval == 0) {
                // newtonStep updates only the fitting columns, so every volume flow is refreshed
                // before the interface sees them.
                CalculateQm3sVariables();
                UserInterface->ProcessMessages();
                if (StopCalculating && *StopCalculating)
                    break;
            }
            // The volume flows stand as worked out with the last flows.
            previous = size;
            bool stepSolved = false;
            SolveQDeltasFromDMatrixUsingSparSolv(stepSolved, ResultStatus, ResultString, Log);
            // A step without a solution has no adjustments to apply, and the
            // flows, hence the next step's system, would stay the same: the
            // iteration ends here with the flows as they stand.
            if (!stepSolved)
                break;
            newtonStep(multiplier);
            CalculateAndCheckFAccurate(ok, accurate, size);
            if (size < previous) {
                // An accepted step restores the full multiplier.
                multiplier = NewtonIterationDeltaMultiplier;
            } else {
                // Turn the step back: the flows end short of where they were.
                if (MatrixCalculationMethod == MatrixCalculationMethodIsothermal) {
                    // Forward by m, then back by 1.1·m, leaves the flows 0.1·m of the step behind
                    // the start. With m = 1 the net is -0.1·ΔQ, and the next multiplier is 0.75.
                    newtonStep(-1.1 * multiplier);
                    multiplier *= 0.75;
                } else {
                    // Here the net move is -0.5·m of the step, and the multiplier halves.
                    newtonStep(-1.5 * multiplier);
                    multiplier *= 0.5;
                }
                CalculateAndCheckFAccurate(ok, accurate, size);
                if (multiplier < MultiplierFloor) {
                    // Setting previous to size makes the loop test size < previous fail, so the
                    // loop ends with status 1.
                    previous = size;
                    ResultStatus = 1;
                } else {
                    // Forces another step whatever size the turned-back flows gave.
                    previous = size + 1.0L;
                }
            }
        }
        // Only accuracy counts as solved: a break, the step floor or the iteration limit leaves it
        // false.
        Solved = accurate;
    } catch (...) {
        Solved = false;
        ResultStatus = -3;
    }
    // A full volume-flow refresh, since newtonStep updated only the fitting columns.
    CalculateQm3sVariables();
    derivativeHeadsMayWait_ = false;
    writePendingDerivatives();
}

} // namespace tessaran
