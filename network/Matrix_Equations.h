#pragma once
// The equation system of one network calculation and its iterations.
//
// The unknowns are the mass flows (kg/s) of the pipes that take part in the
// calculation: column c is the flow of the pipe in position c of the
// network's active link table, positive from the link's FromNodeId to its
// ToNodeId. The equations are one flow-continuity equation per joint
// (residual in kg/s) and one energy equation per loop or per path between two
// fixed-pressure nodes (residual in bar). The network generates the equations
// into this object, sets the tolerances and limits, runs one of the
// iterations and reads the flows back.
//
// Source files by concern:
//   Matrix_Equations.cpp      storage, set-up, element laws, residuals and
//                             derivatives, accuracy record, vector utilities
//   Matrix_Newton.cpp         the Newton-Raphson iteration and its sparse step
//   Matrix_Linear_Theory.cpp  the linear theory and the dense elimination
//
// The vectors are allocated once when the object is created, in zero pages
// that cost memory only where they are written; the two 2000-by-2000
// matrices hold only the tiles of the rows and columns written; a column's
// pump and component records are made when first written. No iteration allocates apart from the sparse solver's own
// work storage.

#include "model/Component_Pressure_Class.h"
#include "model/Pump_Class.h"
#include "network/User_Interface_Seam.h"
#include "platform/Pascal.h"
#include "units/Calculation_Enums.h"
#include "units/Calculations.h"
#include "units/Units.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <string>
#include <type_traits>
#include <vector>

namespace tessaran {

class EMatrixEquations : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a flow variable enters an equation.
enum TMatrixElementEnum : std::uint8_t { zero = 0, one = 1, minus_one = 2, HeadKqn = 3, minus_HeadKqn = 4 };

// The element law an iteration applies to a pipe.
enum TMatrixCalculationMethod : std::uint8_t {
    MatrixCalculationMethodDarcy = 0,
    MatrixCalculationMethodIsothermal = 1,
};

// Zero-filled storage taken straight from the system's pages, so that only
// the pages written cost memory. calloc would do the same only while its
// allocator maps large blocks afresh: once a large block is freed (a closed
// network) it may serve the next from its own heap and zero all of it.
void *AllocateZeroPages(std::size_t bytes);
void FreeZeroPages(void *data, std::size_t bytes);
// Makes the pages holding bytes from data (inside one block of zero pages)
// present and writable in one system call, where a first write into each
// would take a page fault of its own. Where the system cannot, the pages
// are left to their faults.
void PopulateZeroPages(void *data, std::size_t bytes);

// A square table addressed [row][column], both 0..Size, that holds only
// what is written: each row is cut into tiles of TileWidth columns, and a
// tile gets its storage on its first write, packed after the tiles written
// before it. A network's equations touch a few columns of each row, so the
// memory (and the first-write cost) follows the entries written rather than
// the capacity, and Clear zeroes the tiles in use and nothing else. A tile
// never written reads as zeros. The tiles sit in zero pages reserved once,
// so they keep their places; the table of where each row's tiles live
// covers the rows and columns written so far (ReserveColumns widens it at
// the start of a system) and grows when a write goes past it. Pages are
// made present in bulk where the coming writes are known to need them: the
// table's for the system's rows, the tiles' a stretch ahead of the last tile
// handed out.
template <typename T>
class TFixedMatrix {
public:
    // 128 bytes a tile for wide entries, 64 columns for byte-sized ones.
    static constexpr int TileWidth = sizeof(T) >= 16 ? 8 : sizeof(T) >= 8 ? 16 : 64;
    static constexpr int TileShift = TileWidth == 8 ? 3 : TileWidth == 16 ? 4 : 6;
    static constexpr int TileMask = TileWidth - 1;
    static_assert(1 << TileShift == TileWidth);

    explicit TFixedMatrix(int size)
        : size_(size), tilesPerRow_((size + TileWidth) >> TileShift),
          data_(static_cast<T *>(AllocateZeroPages(dataBytes())))
    {
        static_assert(std::is_trivially_copyable_v<T>);
    }
    TFixedMatrix(const TFixedMatrix &) = delete;
    TFixedMatrix &operator=(const TFixedMatrix &) = delete;
    ~TFixedMatrix() { FreeZeroPages(data_, dataBytes()); }

    // A row for writing, addressed by column: an entry taken as a reference
    // gets its tile. Set and Zero write without making a tile where the
    // value is one a missing tile already reads as.
    class TRow {
    public:
        T &operator[](int c) const
        {
            std::uint32_t &tile = owner_->slot(r_, c >> TileShift);
            if (tile == 0)
                tile = owner_->newTile();
            return owner_->data_[static_cast<std::size_t>(tile) * TileWidth + static_cast<std::size_t>(c & TileMask)];
        }
        T Get(int c) const { return owner_->entry(r_, c); }
        void Set(int c, T value) const
        {
            if (!plainZero(value) || owner_->tileOf(r_, c >> TileShift) != 0)
                (*this)[c] = value;
        }
        // Zeroes columns first..last.
        void Zero(int first, int last) const
        {
            for (int c = first; c <= last; ++c)
                if (owner_->tileOf(r_, c >> TileShift) != 0)
                    (*this)[c] = T{};
        }

    private:
        friend class TFixedMatrix;
        TRow(int r, TFixedMatrix *owner) : r_(r), owner_(owner) {}
        int r_;
        TFixedMatrix *owner_;
    };
    class TConstRow {
    public:
        const T &operator[](int c) const { return owner_->entry(r_, c); }
        // The tile holding columns t·TileWidth onwards, or nullptr while it
        // has never been written (all zeros).
        const T *Tile(int t) const
        {
            const std::uint32_t tile = owner_->tileOf(r_, t);
            return tile == 0 ? nullptr : owner_->data_ + static_cast<std::size_t>(tile) * TileWidth;
        }

    private:
        friend class TFixedMatrix;
        TConstRow(int r, const TFixedMatrix *owner) : r_(r), owner_(owner) {}
        int r_;
        const TFixedMatrix *owner_;
    };

    int Size() const { return size_; }
    // Row r for writing.
    TRow operator[](int r)
    {
        ++version_;
        return RowKeepingVersion(r);
    }
    // Row r for a writer that keeps its own account of what it changes:
    // Version stays.
    TRow RowKeepingVersion(int r) { return TRow(r, this); }
    // Changes whenever a row is handed out for writing or the table is
    // cleared, so that a reader can tell whether a layout it noted still holds.
    std::uint64_t Version() const { return version_; }
    TConstRow operator[](int r) const { return TConstRow(r, this); }
    // Zeroes every tile in use; the tiles keep their places for the next
    // system, which mostly writes the same ones.
    void Clear()
    {
        ++version_;
        if (tilesUsed_ > 0)
            std::memset(static_cast<void *>(data_ + TileWidth), 0,
                        static_cast<std::size_t>(tilesUsed_) * TileWidth * sizeof(T));
    }
    // For a caller that has itself zeroed every entry written since the
    // last Clear: the table counts as cleared without going over its tiles.
    void ForgetWrites() { ++version_; }
    void SwapRows(int a, int b, int columns)
    {
        TRow ra = (*this)[a];
        TRow rb = (*this)[b];
        for (int c = 1; c <= columns; ++c) {
            const T x = ra.Get(c), y = rb.Get(c);
            ra.Set(c, y);
            rb.Set(c, x);
        }
    }
    // Widens the table of tiles to columns 0..columns at once, for a system
    // about to be written, rather than step by step as its rows go further,
    // and makes room in it for rows 0..rows: grown a row at a time it would
    // be copied into new memory again and again. The room's pages are made
    // present in one go for as many rows as columns (a system has about as
    // many equations as unknowns); further rows take their faults if written.
    void ReserveColumns(int columns, int rows = 0)
    {
        const int tiles = std::clamp(columns, 0, size_) / TileWidth + 1;
        if (tiles > stride_)
            widen(tiles);
        const auto rowsBytes = [this](int r) {
            return (static_cast<std::size_t>(std::clamp(r, 0, size_)) + 1) * static_cast<std::size_t>(stride_) *
                   sizeof(std::uint32_t);
        };
        directory_.reserve(rowsBytes(rows) / sizeof(std::uint32_t));
        if (directory_.data() != directoryPresentAt_)
            directoryPresent_ = 0;
        const std::size_t present = std::min(rowsBytes(std::min(rows, columns)), directory_.capacity() * sizeof(std::uint32_t));
        if (present > directoryPresent_) {
            PopulateZeroPages(directory_.data(), present);
            directoryPresent_ = present;
            directoryPresentAt_ = directory_.data();
        }
    }
    // The storage the written tiles take, in bytes.
    std::size_t TileBytesInUse() const { return static_cast<std::size_t>(tilesUsed_) * TileWidth * sizeof(T); }

private:
    // A positive zero (a long double's padding bytes are not its value).
    static bool plainZero(const T &value)
    {
        if constexpr (std::is_floating_point_v<T>) {
            return value == 0 && !std::signbit(value);
        } else {
            static const T zeroValue{};
            return std::memcmp(&value, &zeroValue, sizeof(T)) == 0;
        }
    }
    // The tile of row r's columns from t·TileWidth: 0, a tile never handed
    // out and so all zeros, where none was written.
    std::uint32_t tileOf(int r, int t) const
    {
        return r < rows_ && t < stride_ ? directory_[static_cast<std::size_t>(r) * stride_ + static_cast<std::size_t>(t)]
                                        : 0;
    }
    const T &entry(int r, int c) const
    {
        return data_[static_cast<std::size_t>(tileOf(r, c >> TileShift)) * TileWidth + static_cast<std::size_t>(c & TileMask)];
    }
    std::uint32_t &slot(int r, int t)
    {
        // A write outside the table would land in another row's tiles.
        if (r < 0 || r > size_ || t < 0 || t >= tilesPerRow_)
            throw std::out_of_range("equation table entry outside its size");
        if (t >= stride_)
            widen(std::min(std::max(t + 1, stride_ + stride_ / 4), tilesPerRow_));
        if (r >= rows_) {
            rows_ = r + 1;
            directory_.resize(static_cast<std::size_t>(rows_) * stride_, 0);
        }
        return directory_[static_cast<std::size_t>(r) * stride_ + static_cast<std::size_t>(t)];
    }
    void widen(int stride)
    {
        std::vector<std::uint32_t> wider(static_cast<std::size_t>(rows_) * stride, 0);
        for (std::size_t r = 0; r < static_cast<std::size_t>(rows_); ++r)
            std::copy_n(directory_.begin() + static_cast<std::ptrdiff_t>(r * stride_), stride_,
                        wider.begin() + static_cast<std::ptrdiff_t>(r * stride));
        directory_.swap(wider);
        stride_ = stride;
    }
    std::uint32_t newTile()
    {
        if (static_cast<std::size_t>(tilesUsed_) + 1 >= tileCapacity())
            throw std::length_error("equation table full");
        ++tilesUsed_;
        // The pages of the tiles about to be written, a stretch at a time.
        const std::size_t end = (static_cast<std::size_t>(tilesUsed_) + 1) * TileWidth * sizeof(T);
        if (end > dataPresent_) {
            const std::size_t stretch = std::clamp(dataPresent_ / 4, MinPresentStretchBytes, MaxPresentStretchBytes);
            const std::size_t present = std::min(dataBytes(), end + stretch);
            PopulateZeroPages(reinterpret_cast<char *>(data_) + dataPresent_, present - dataPresent_);
            dataPresent_ = present;
        }
        return tilesUsed_;
    }
    std::size_t tileCapacity() const { return (static_cast<std::size_t>(size_) + 1) * tilesPerRow_ + 1; }
    std::size_t dataBytes() const { return tileCapacity() * TileWidth * sizeof(T); }
    // How far ahead of the tiles in use their pages are made present: a
    // quarter of what is present, within these bounds, so that a small
    // system takes few pages it does not write and a large one few calls.
    static constexpr std::size_t MinPresentStretchBytes = 16 * 1024, MaxPresentStretchBytes = 64 * 1024;
    int size_;
    int tilesPerRow_;
    T *data_;
    // Rows 0..rows_-1 of the tile table, stride_ tiles each.
    std::vector<std::uint32_t> directory_;
    // The bytes of data_, and of the directory's storage at
    // directoryPresentAt_, from their starts made present.
    std::size_t dataPresent_ = 0, directoryPresent_ = 0;
    const void *directoryPresentAt_ = nullptr;
    int rows_ = 0, stride_ = 0;
    std::uint32_t tilesUsed_ = 0;
    std::uint64_t version_ = 0;
};

// One block of zero pages shared by the vectors of an equation system: the
// entries a network never uses cost no memory, and a new system need not
// zero them. Space once taken is not reused; what does not fit is left to
// the heap.
class TZeroPageArena {
public:
    explicit TZeroPageArena(std::size_t bytes);
    TZeroPageArena(const TZeroPageArena &) = delete;
    TZeroPageArena &operator=(const TZeroPageArena &) = delete;
    ~TZeroPageArena();
    // bytes aligned to align, never handed out before; nullptr when full.
    void *Take(std::size_t bytes, std::size_t align);
    bool Holds(const void *p) const
    {
        const auto *c = static_cast<const char *>(p);
        return c >= data_ && c < data_ + size_;
    }
    // Zeroes bytes from p (inside the arena): the whole pages among them are
    // given back, to read as zero again, so that zeroing pages never written
    // costs no memory and no first write.
    void Zero(void *p, std::size_t bytes);

private:
    char *data_;
    std::size_t size_, used_ = 0;
};

// Types whose value-initialised value is all bits clear.
template <typename T>
inline constexpr bool ValueIsZeroBits = std::is_trivially_default_constructible_v<T> && std::is_trivially_copyable_v<T>;
template <>
inline constexpr bool ValueIsZeroBits<TFrictionWall> = true;
template <>
inline constexpr bool ValueIsZeroBits<TLinearTheoryKParts> = true;

// Allocates from an arena when it has room, else from the heap. A value
// initialised in the arena is left as the zero its page holds, for the
// types whose value initialisation is all bits clear.
template <typename T>
class TZeroPageAllocator {
public:
    using value_type = T;
    TZeroPageAllocator() noexcept = default;
    explicit TZeroPageAllocator(TZeroPageArena *arena) noexcept : arena_(arena) {}
    template <typename U>
    TZeroPageAllocator(const TZeroPageAllocator<U> &other) noexcept : arena_(other.arena_)
    {
    }
    T *allocate(std::size_t n)
    {
        if (!arena_)
            return std::allocator<T>{}.allocate(n);
        if (void *p = arena_->Take(n * sizeof(T), alignof(T)))
            return static_cast<T *>(p);
        // Past the arena's room: zeroed like its pages, so that construct
        // can leave values as they are wherever the vector lives.
        T *p = std::allocator<T>{}.allocate(n);
        std::memset(static_cast<void *>(p), 0, n * sizeof(T));
        return p;
    }
    void deallocate(T *p, std::size_t n) noexcept
    {
        if (!arena_ || !arena_->Holds(p))
            std::allocator<T>{}.deallocate(p, n);
    }
    template <typename U, typename... Args>
    void construct(U *p, Args &&...args)
    {
        // Every block an arena allocator hands out starts as zero bits, so
        // the loop over a new vector's values compiles to nothing.
        if constexpr (sizeof...(Args) == 0 && ValueIsZeroBits<U>)
            if (arena_)
                return;
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
    // A copy of a vector is its own, on the heap.
    TZeroPageAllocator select_on_container_copy_construction() const { return {}; }
    template <typename U>
    bool operator==(const TZeroPageAllocator<U> &other) const noexcept
    {
        return arena_ == other.arena_;
    }

private:
    template <typename U>
    friend class TZeroPageAllocator;
    TZeroPageArena *arena_ = nullptr;
};

template <typename T>
using TZeroPageVector = std::vector<T, TZeroPageAllocator<T>>;

// One record per column, addressed 0..Size, made on its first write: a
// network holds two systems, and most columns never have a pump or a
// component, so a record that was never written is not kept and reads as a
// new (that is, cleared) one. Records do not move once made.
template <typename T>
class TColumnRecords {
public:
    explicit TColumnRecords(int size) : size_(size) {}
    TColumnRecords(const TColumnRecords &) = delete;
    TColumnRecords &operator=(const TColumnRecords &) = delete;

    int Size() const { return size_; }
    // The record of column c for writing, made when it is not yet.
    T &operator[](std::size_t c)
    {
        if (c > static_cast<std::size_t>(size_))
            throw std::out_of_range("no column " + std::to_string(c) + " among " + std::to_string(size_));
        if (c >= records_.size())
            records_.resize(c + 1);
        auto &record = records_[c];
        if (!record)
            record = std::make_unique<T>();
        return *record;
    }
    const T &operator[](std::size_t c) const
    {
        return c < records_.size() && records_[c] ? *records_[c] : NewRecord();
    }
    bool Made(std::size_t c) const { return c < records_.size() && records_[c]; }
    // Clears the records made for columns 0..last.
    void ClearUpTo(int last)
    {
        const std::size_t end = std::min(records_.size(), static_cast<std::size_t>(std::max(last, -1) + 1));
        for (std::size_t c = 0; c < end; ++c)
            if (records_[c])
                records_[c]->Clear();
    }

private:
    static const T &NewRecord()
    {
        static const T record;
        return record;
    }
    int size_;
    std::vector<std::unique_ptr<T>> records_;
};

class TLoopCorrectionSolver;

class TMatrixEquations {
public:
    static constexpr int MaxDimension = 2000;

    // A network creates its systems with no columns and MaxDimension rows,
    // as its Clear leaves them.
    TMatrixEquations(int pDimensionX, int pDimensionY);
    TMatrixEquations(const TMatrixEquations &) = delete;
    TMatrixEquations &operator=(const TMatrixEquations &) = delete;

    // Resets the system for a new generation (the fitting arrays, the
    // tolerances other than the head tolerance in force and the counters stay).
    void ClearResults(int pDimensionX, int pDimensionY);

    // Column records of pumps and components. A generator that declares
    // TrackColumnRecords after ClearResults, with the most equations it
    // writes, writes every record through
    // SetColumnPump and SetColumnComponentPressure; the others then stay as
    // cleared, the element laws pass them over and the next ClearResults
    // clears only those written. Without the declaration (a system written
    // directly) every law reads every record and ClearResults clears the
    // records of the last and the next system.
    void TrackColumnRecords(int rows);
    // For such a generator once every equation is written: no entry of the
    // system's vectors past entries was written since ClearResults.
    void GeneratedWithin(int entries);
    // For such a generator: the positions of QMatrix it wrote since
    // ClearResults (rows ascending, any column order, repeats allowed) are
    // taken as the pattern of rows 1..DimensionY and columns 1..DimensionX
    // as it stands, without a scan of the whole table.
    struct TElementPosition {
        int Row, Column;
    };
    void AdoptPattern(std::vector<TElementPosition> &written);
    void SetColumnPump(int c, const TPump &pump);
    void SetColumnComponentPressure(int c, const TComponentPressure &component);
    // The linear theory's pipe law of a generated column at its generated
    // flow. The linear theory works the law out afresh at its own flows
    // before it reads KVariables and NVariables, and the Newton iteration
    // never reads them, so a generation notes only what the law is worked
    // out from; ResolveGeneratedPipeLaws (and the debug listings) work it out
    // for a reader that wants the law of the generated flows.
    void NoteGeneratedPipeLaw(int c, double Length_m, double MassFlow_kgs, double Diameter_m, double Roughness_m,
                              double Viscosity_cP, double Density_kgm3);
    void ResolveGeneratedPipeLaws();
    // Where this system as generated differs from another (its equations,
    // known values, column data, records, pattern and limits), or empty when
    // a Newton run would find the two the same.
    std::string GenerationDifference(const TMatrixEquations &other) const;

    // --- Newton-Raphson (Matrix_Newton.cpp) -----------------------------------
    // Status: 0 no condition, 1 the step multiplier fell below its floor, -1
    // the latest step's linear system had no solution, -3 an exception.
    void SolveQkgsVariables(bool &Solved, int &ResultStatus, std::string &ResultString, TResultsLog &Log,
                            TMatrixCalculationMethod TheMatrixCalculationMethod);
    void SolveQDeltasFromDMatrixUsingSparSolv(bool &solved, int &ResultStatus, std::string &ResultString,
                                              TResultsLog &Log);
    void SubtractQDeltasFromQkgsVariables(Extended Lambda);
    bool CheckFAccurate();
    void CalculateFResultsSize(Extended &FResultsSize, bool &Success);
    void CalculateAndCheckFAccurate(bool &Success, bool &FResultAccurate, Extended &FResultSize);

    // --- Element laws, residuals and derivatives (Matrix_Equations.cpp) --------
    void CalculateQm3sVariables();
    void CalculateF(bool &success);
    void CalculateDMatrix();

    // --- Accuracy record and queries -----------------------------------------------
    void ClearBestAccuracyFound();
    void LogBestAccuracyFound(TResultsLog &Log, TUnit MassFlowUnit, TUnit HeadUnit) const;
    bool IsAnyQVariableNegative() const;
    double GetMaxQDeltaPercentage() const;

    // --- Vector utilities ----------------------------------------------------------
    void SaveQkgsVariables();
    void RestoreQkgsVariables();
    void SaveQkgsVariablesLinearTheory();
    void RestoreQkgsVariablesLinearTheory();
    void SetQkgsVariablesToUnity();
    void SaveQDeltas();
    void RestoreQDeltas();
    void SaveQDeltasToP();
    void RestoreQDeltasFromP();
    void AdjustQDeltas(double Multiplier);
    void CalculateQDeltaSize();
    void CalculateFGradient();
    void CalculateFSlope();
    void QMatrixSetRowToZero(int row);

    // --- Linear theory and dense elimination (Matrix_Linear_Theory.cpp) ----------
    void LinearTheorySolveQkgsVariables(bool &Solved, int &ResultStatus, std::string &ResultString,
                                        TResultsLog &Log);
    // The flows of the last linear solution of a converged linear-theory
    // solve in place of the average it stopped at: they meet every joint's
    // balance, as a final result must. A solve that only starts another
    // method keeps the average.
    void TakeLastLinearTheorySolution();
    void LinearTheoryCalculatePipeKNVariables_Qkgs();
    void LinearTheoryCalculatePipeKLinearVariables_Qkgs();
    void LinearTheoryCalculateDMatrix();
    void LinearTheoryIncludePumpHeadBar(int j, int i, TMatrixElementEnum MatrixElementEnum);
    void LinearTheoryIncludeComponentHeadBar(int j, int i, TMatrixElementEnum MatrixElementEnum);
    void LinearTheoryIncludePumpTransformationEquations();
    void LinearTheoryIncludeComponentTransformationEquations();
    void LinearTheorySolveQkgsVariablesUsingSparSolv(int &solveStatus, TResultsLog &Log);
    void LinearTheoryCheckConvergenceQkgs(bool &Converged) const;
    void LinearTheorySolveQkgsVariablesFromDMatrix();

    void SolveQkgsVariablesForFlowContinuity(bool &Solved, int &ResultStatus, std::string &ResultString,
                                             TResultsLog &Log);
    void CalculateDMatrixAndGaussElimForFlowContinuity(bool &Success);
    void DMatrixGaussElim(bool &Success);
    void SolveQDeltas(bool &solved, int &ResultStatus, std::string &ResultString, TResultsLog &Log);

    // --- Debug listings ------------------------------------------------------------
    void PrintQMatrix(TResultsLog &TheMemo) const;
    void PrintQKnowns(TResultsLog &TheMemo) const;
    void PrintFResults(TResultsLog &TheMemo) const;
    void PrintDMatrix(TResultsLog &TheMemo) const;
    void PrintQDeltasEquations(TResultsLog &TheMemo) const;
    void PrintQkgsVariables(TResultsLog &TheMemo) const;
    void PrintKVariables(TResultsLog &TheMemo) const;
    void PrintNVariables(TResultsLog &TheMemo) const;
    void PrintQFittingLossCoefficents(TResultsLog &TheMemo) const;
    void PrintQPumpHeadCoefficents(TResultsLog &TheMemo) const;

    // --- Data ------------------------------------------------------------------------
    // Vectors are addressed 1..MaxDimension (entry 0 unused).
    using TExtendedVector = TZeroPageVector<Extended>;
    using TRealVector = TZeroPageVector<double>;
    using TIntegerVector = TZeroPageVector<std::int32_t>;

private:
    // Holds the vectors below, so it comes first.
    TZeroPageArena vectorPages_;
    TZeroPageAllocator<char> vectorZeroPages() { return TZeroPageAllocator<char>(&vectorPages_); }

public:

    std::int32_t DimensionX = 0;
    std::int32_t DimensionXWithLinearTransformationEquations = 0;
    std::int32_t DimensionY = 0;
    std::int32_t DimensionYWithLinearTransformationEquations = 0;
    TMatrixCalculationMethod MatrixCalculationMethod = MatrixCalculationMethodDarcy;
    TMethodOfCalculationCompressible MatrixMethodOfCalculationCompressible = CompleteIsothermalFlowEquation;
    double MatrixGasModel_Std_Temp_degrees_k = 0;
    double MatrixGasModel_Std_Pressure_Pa_a = 0;
    double MatrixPipelineEfficiencyE = 0;
    TZCompressibilityModel MatrixZCompressibilityModel = IdealGasLawModel;
    double MatrixZCompressibilityFactor = 0;
    TExtendedVector x, xold, p, g;
    TFixedMatrix<TMatrixElementEnum> QMatrix{MaxDimension};
    TExtendedVector QkgsVariables;
    TExtendedVector QkgsVariablesSaved;
    TIntegerVector QkgsVariablesOrdering, QkgsVariablesOrderingSaved;
    TExtendedVector QkgsVariablesLinearTheorySaved;
    TExtendedVector Qm3sVariables;
    TExtendedVector Qm3sVariablesSaved;
    TRealVector PipeDiameters_m, PipeRoughnesses_m, PipeLengths_m;
    TRealVector PipeStartPressure_bar_g;
    TRealVector QFluidCentipoise, QFluidDensity_kgs_m3, QFluidPressure_bar_g, QFluidTemperature_degrees_k;
    double Atmosphere_Bar_a = 0;
    TExtendedVector QKnowns;
    TExtendedVector FResults;
    TExtendedVector FGradient;
    Extended FSlope = 0;
    std::vector<bool> FResultsContainsHeadTerms;
    TFixedMatrix<Extended> DMatrix{MaxDimension};
    TExtendedVector QDeltas;
    TExtendedVector QDeltasSaved;
    Extended QDeltaSize = 0;
    TExtendedVector FValues;
    TRealVector Qm3sFittingLossCoefficents;
    TRealVector EntryFittingLossKValues, ExitFittingLossKValues;
    TColumnRecords<TComponentPressure> QComponentPressure{MaxDimension};
    TIntegerVector QComponentPressureLinearTheoryXIndex;
    TColumnRecords<TPump> QPump{MaxDimension};
    TIntegerVector QPumpLinearTheoryXIndex;
    TRealVector KVariables, NVariables, LinearTheoryKVariables;
    std::int32_t LinearTheoryPumpCount = 0;
    std::int32_t LinearTheoryComponentCount = 0;
    TExtendedVector TempRow;
    std::int32_t IterationCount = 0;
    std::int32_t IterationCountTotal = 0;
    std::int32_t IterationCountTotalSaved = 0;
    double MinFlowTermsAccuracy_kgs = 1.0E-6;
    double MinHeadTermsAccuracyNormal_bar = 0.196133;
    double MinHeadTermsAccuracyRefined_bar = 9.8067E-5;
    double LinearTheoryFlowBalanceStopAdjustKgPerSec = 0;
    double LinearTheoryFlowBalanceStopRatioKgPerSec = 0;
    double MinHeadTermsAccuracy_bar = 0.196133;
    std::int32_t MaxNewtonIterations = 2000;
    double NewtonIterationDeltaMultiplier = 1.0;
    // A liquid pump running backwards holds its no-flow head instead of
    // taking its curve turned round (columnHeadTerm): for runs from rough
    // start flows, which swing through large reverse flows on their way.
    bool ReversedPumpsHoldNoFlowHead = false;
    TMethodOfSolution MethodOfSolution = LinearTheoryThenNewton;
    Extended FResultBestFlowKgsAccuracy = 0;
    Extended FResultBestHeadBarAccuracy = 0;

    // Where the Newton iteration pumps window messages; the owning network
    // points this at its own user interface.
    TUserInterfaceSeam *UserInterface = &SilentUserInterface();
    // The owning network's Stop flag; when set, the Newton iteration ends at
    // its next message pump.
    const bool *StopCalculating = nullptr;

private:
    // A column's pump and component records for reading: a record never
    // written is not made by a read.
    const TPump &pumpOf(int c) const { return QPump[static_cast<std::size_t>(c)]; }
    const TComponentPressure &componentOf(int c) const
    {
        return QComponentPressure[static_cast<std::size_t>(c)];
    }

    // The four terms of a column's energy law, computed once per column per
    // pass of CalculateF or CalculateDMatrix.
    Extended columnHeadTerm(int c);
    Extended columnHeadDerivative(int c);
    // The Darcy head term and derivative of a column with neither pump nor
    // component: the same values as the two above, without their general
    // cases.
    Extended plainDarcyHeadTerm(int c);
    Extended plainDarcyHeadDerivative(int c);
    void clearColumnCaches();

    Extended calcPipeFrictionLoss_Bar(int c);
    Extended calcFittingLoss_mHd_Fluid(int c) const;
    Extended calcFittingLoss_Bar(int c) const;
    double calcPipeCompressibleLoss_Bar(int c, double Flow_kgs, double InletPressure_Bar_g) const;
    double calcPipeCompressibleLoss_Bar_DifferentialQkgs(int c, double InletPressure_Bar_g) const;

    // Elimination on DMatrix with FValues, QMatrix, QKnowns and FResults kept
    // in step with the rows; the (row, column) forms let the flow-continuity
    // elimination pass over a column that has no pivot.
    void DMatrixPivotRows(int k);
    void DMatrixEliminateColumn(int k);
    void pivotRows(int row, int column, int rows, int columns);
    void eliminateColumn(int row, int column, int rows, int columns);
    // A new transformation column or row for the linear theory; refuses to
    // go past the capacity of the system.
    int newTransformationColumn();
    int newTransformationRow();

    // The columns of each row of QMatrix (rows 1..DimensionY, columns
    // 1..DimensionX) that hold an element, in ascending order, noted for the
    // QMatrix version and dimensions below.
    void notePattern();
    // Hands rows 1..rows of DMatrix, columns 1..columns, with FResults as the
    // right-hand sides, to the sparse solver: the non-zero entries of each
    // row in ascending column order.
    void addDMatrixToSparseSolver(int rows, int columns);
    bool patternNoted() const;
    // True when the noted pattern came from a generator's list of every
    // position it wrote (AdoptPattern), all of them inside the pattern's rows
    // and columns; then clearQMatrix need only zero the pattern.
    bool patternHoldsEveryWrite_ = false;
    void clearQMatrix();
    std::vector<int> patternStart_, patternColumns_;
    // The head elements of the pattern (row, column) in row and column
    // order: while DMatrix follows the pattern its flow elements hold their
    // constant 1 or -1, and a pass only rewrites these.
    struct TPatternEntry {
        int Row, Column;
        bool Minus;
    };
    std::vector<TPatternEntry> headEntries_;
    // Where each head entry sits in DMatrix, and the entry it was taken
    // for: a tile of DMatrix keeps its place once written, so a derivative
    // pass writes through these instead of looking up row and tile for every
    // entry, and a new pattern looks up only the entries that moved.
    std::vector<Extended *> headEntryPlaces_;
    std::vector<TPatternEntry> headEntryPlacesOf_;
    bool headEntryPlacesHeld_ = false;
    Extended *const *headEntryPlaces();
    // The element of each entry of patternColumns_, so that a pass over the
    // pattern need not look into QMatrix, and whether each row holds a head
    // element.
    std::vector<TMatrixElementEnum> patternElements_;
    std::vector<char> patternRowHasHead_;
    void notePatternEntry(int row, int column, TMatrixElementEnum element);
    // What the residual pass needs of the pattern beyond the above: the sign
    // of each entry (+1 or -1, so that a row sums without a branch per
    // entry), whether each row holds flow elements, head elements or both,
    // and the columns that hold a head element, ascending, each once.
    void finishPattern();
    enum TRowKind : char { EmptyRow = 0, FlowRow = 1, HeadRow = 2, MixedRow = FlowRow | HeadRow };
    std::vector<double> patternSigns_;
    std::vector<char> patternRowKind_;
    std::vector<int> headColumns_;
    // The head columns split into those with neither pump nor component
    // and the others, noted for the pattern and column records below.
    void noteHeadColumnKinds();
    std::vector<int> plainHeadColumns_, otherHeadColumns_;
    std::uint64_t headKindsPattern_ = 0, headKindsRecords_ = 0;
    bool headKindsNoted_ = false;
    // Changes whenever a column's pump or component record may change kind.
    std::uint64_t recordsVersion_ = 0;
    // FResultsContainsHeadTerms follows the row kinds of the pattern noted
    // at this version, for this many rows (CalculateF alone writes it).
    std::uint64_t headFlagsPattern_ = 0;
    int headFlagsRows_ = -1;
    std::uint64_t patternVersion_ = 0;
    int patternRows_ = -1, patternColumnCount_ = -1;
    // True while every entry of DMatrix in rows 1..DimensionY and columns
    // 1..DimensionX outside the noted pattern is zero: set after a full write
    // of that block, and lost as soon as anyone else takes a DMatrix row for
    // writing. Then the next pass only needs to visit the pattern.
    bool dMatrixFollowsPattern() const;
    void noteDMatrixFollowsPattern();
    bool dMatrixFollows_ = false;
    std::uint64_t dMatrixVersion_ = 0;
    // True from the clearing of DMatrix until the next write into it.
    bool dMatrixZero_ = false;
    std::uint64_t dMatrixZeroVersion_ = 0;
    // Whether a pass may write the pattern only (DMatrix follows the pattern
    // or is still all zero); the pass then writes, so the zero state ends.
    bool beginDMatrixPass();

    // A column's head term or derivative is worked out in the current pass
    // when its stamp equals the pass's.
    TZeroPageVector<std::uint32_t> headTermStamp_, headDerivativeStamp_;
    std::uint32_t headTermPass_ = 1, headDerivativePass_ = 1;
    void newHeadDerivativePass();
    TExtendedVector headTerm_, headDerivative_;
    // Whether column c's pump or component record may differ from a cleared
    // one (see TrackColumnRecords).
    bool columnHasPump(int c) const { return !recordsTracked_ || columnPump_[static_cast<std::size_t>(c)]; }
    bool columnHasComponent(int c) const
    {
        return !recordsTracked_ || columnComponent_[static_cast<std::size_t>(c)];
    }
    bool recordsTracked_ = false;
    TZeroPageVector<char> columnPump_, columnComponent_;
    std::vector<int> writtenRecords_;
    // The highest column whose curve transformation index may be set: none
    // in a new system, whose indexes are still the zero pages they were made
    // in.
    int transformIndexUsed_ = 0;
    // The highest entry of the per-column vectors that may be non-zero.
    int vectorsUsed_ = TMatrixEquations::MaxDimension;
    int usedEntries() const;
    int linearTheoryFlowEntries() const;
    // Zeroes DMatrix: only the noted pattern and the linear theory's extra
    // rows and columns when nothing else was written, else every row written.
    void clearDMatrix();
    int linearTheoryRows_ = 0, linearTheoryColumns_ = 0;
    // The column caches below whose entries start other than zero are made
    // for the columns a system has (its pipes' columns only):
    // a network that is never calculated does not pay for them.
    void makeColumnCaches(int columns);
    // Makes the pages of entries 0..entries-1 of the vectors every
    // calculation writes present in one system call each, where the first
    // writes would take a page fault a page; vectorsPresent_ entries are.
    void makeVectorsPresent(int entries);
    int vectorsPresent_ = 0;
    // True from the making of a system without columns until it is cleared
    // for columns or a generator declares its writes (TrackColumnRecords):
    // nothing can have written its vectors yet.
    bool unwritten_ = false;
    // The Darcy friction factor of each column at the volume flow it was
    // last worked out for: the residual and the derivative at the same flows
    // share one.
    double frictionFactor(int c, double flow_m3s);
    TZeroPageVector<double> frictionFlow_;
    TZeroPageVector<double> friction_;
    // Fills that store for every column at its current flow in one pass,
    // solving the friction factors side by side, each from the root its
    // column's last one left (frictionRoot_, cleared with the store).
    void frictionFactorsAtCurrentFlows();
    TZeroPageVector<int> frictionColumns_;
    TZeroPageVector<double> frictionReynolds_, frictionFound_, frictionRoot_, frictionRootFound_;
    TZeroPageVector<const TFrictionWall *> frictionWalls_;
    // The friction wall of each column's pipe, worked out again whenever the
    // column's bore or roughness is not the one it was worked out for. Asked
    // for every column on every pass, so the check is inline.
    const TFrictionWall &frictionWall(int c)
    {
        const auto i = static_cast<std::size_t>(c);
        if (frictionWallDiameter_[i] != PipeDiameters_m[i] || frictionWallRoughness_[i] != PipeRoughnesses_m[i])
            renewFrictionWall(c);
        return frictionWall_[i];
    }
    void renewFrictionWall(int c);
    TZeroPageVector<TFrictionWall> frictionWall_;
    TZeroPageVector<double> frictionWallDiameter_, frictionWallRoughness_;
    // The parts of a column's pipe laws that depend on its pipe and fluid
    // only, worked out again whenever the bore, length or density is not the
    // one they were worked out for: the bore's area, L/d, and the
    // denominator of the friction loss derivative. Each is the very
    // expression the element laws evaluate, so a pass that takes it from
    // here computes the same values.
    struct TPipeConstants {
        double Diameter_m = std::numeric_limits<double>::quiet_NaN(), Length_m = 0, Density_kgm3 = 0;
        long double Area_m2 = 0, LengthOverDiameter = 0, DerivativeDenominator = 0;
    };
    const TPipeConstants &pipeConstants(int c);
    void renewPipeConstants(int c);
    TZeroPageVector<TPipeConstants> pipeConstants_;
    // The velocity of each column at the flows of the last pass of
    // frictionFactorsAtCurrentFlows.
    TZeroPageVector<double> frictionVelocity_;
    // The generated pipe laws not yet worked out (NoteGeneratedPipeLaw), by
    // column, and the columns noted. The linear theory's own law replaces
    // those of columns 1..columns.
    struct TGeneratedPipeLaw {
        double Length_m = 0, MassFlow_kgs = 0, Diameter_m = 0, Roughness_m = 0, Viscosity_cP = 0, Density_kgm3 = 0;
    };
    std::vector<TGeneratedPipeLaw> generatedLaws_;
    std::vector<int> generatedLawColumns_;
    void generatedPipeLaw(int c, double &K, double &N) const;
    void forgetGeneratedPipeLaws(int columns);
    // KVariables and NVariables as a reader sees them, the pending generated
    // laws worked out.
    void resolvedPipeLaws(TRealVector &K, TRealVector &N) const;
    // The linear theory's pipe law gathered for all columns at once, with
    // the roots of each pipe's two friction factors carried from one
    // iteration to the next (cleared as each linear-theory solve starts).
    TZeroPageVector<TLinearTheoryPipe> linearTheoryPipes_;
    TZeroPageVector<std::array<double, 2>> linearTheoryRoots_;
    // The linearised coefficient K·|m|^(N-1) of each column from the last
    // pipe-law pass, with the flow, K and N it was worked out for.
    TZeroPageVector<double> linearTheoryKLinear_;
    TZeroPageVector<std::array<double, 3>> linearTheoryKLinearFor_;
    // Inside a linear-theory solve each pass leaves K as its parts; it is
    // worked out once, from the last pass, as the solve ends.
    TZeroPageVector<TLinearTheoryKParts> linearTheoryKParts_;
    bool linearTheoryKPending_ = false;
    // The flow columns of the last linear solution of a linear-theory solve.
    std::vector<Extended> linearTheorySolution_;
    // The head entries of columns with a pump or component, gathered once a
    // linear-theory solve while the plain columns' entries wait.
    std::vector<TPatternEntry> linearTheoryOtherHeads_;
    std::uint64_t linearTheoryOtherHeadsVersion_ = 0;
    bool linearTheoryOtherHeadsHeld_ = false;
    void linearTheoryPipeLaws();
    void resolveLinearTheoryK();

    // The linear steps on the loop corrections where the system allows
    // (Loop_Correction_Solver.h); false leaves the step to the flow system.
    TLoopCorrectionSolver &loopSolver();
    bool prepareLoopSolver();
    bool newtonLoopStep();
    bool linearTheoryLoopSolve();
    void noteLinearTheoryParticular();
    std::shared_ptr<TLoopCorrectionSolver> loopSolver_;
    std::vector<double> loopCoefficient_, loopRhs_, loopFlows_;
    // Flows that satisfy the continuity equations of the linear theory's
    // system: its latest full solution, with the right-hand sides and the
    // pattern it was found for.
    std::vector<Extended> particularFlows_, particularKnowns_;
    // A Newton step's part that restores the joints' balances.
    std::vector<Extended> stepBalance_, stepParticular_;
    std::uint64_t particularVersion_ = 0;
    int particularColumns_ = -1;
    std::vector<Extended> transformShift_;
    std::vector<int> transformBase_;
    // While the linear theory iterates, the head entries of columns with
    // neither pump nor component (plus or minus the column's linear K) are
    // left out of DMatrix when the loop form will read them from the K
    // values; pendingHeadK_ keeps the K values they stand for until
    // writePendingHeads puts them in, before the flow system is solved and
    // when the iteration ends.
    bool plainHeadsMayWait_ = false, plainHeadsPending_ = false;
    std::vector<double> pendingHeadK_;
    bool plainHeadColumn(int c) const { return !columnHasPump(c) && !columnHasComponent(c); }
    // The Newton iteration's step. Of the volume flows, the residual pass
    // reads only those of the columns with fittings: the step keeps those
    // (fittingColumns_, noted as the iteration starts) and the iteration
    // works out all of them as it pumps messages and when it ends.
    void newtonStep(Extended lambda);
    std::vector<int> fittingColumns_;
    void writePendingHeads();
    // The same for the Newton iteration: while it runs, a derivative pass
    // whose step the loop form takes leaves every head entry of DMatrix
    // (plus or minus the column's derivative) out, the loop form reading the
    // derivatives themselves; writePendingDerivatives puts them in before the
    // flow system is solved and when the iteration ends.
    bool derivativeHeadsMayWait_ = false, derivativeHeadsPending_ = false;
    void writePendingDerivatives();
};

// The Darcy-Weisbach friction loss of a pipe in m of the fluid, signed like
// the flow.
double calcPipeFrictionLoss_mHd_Fluid(double Length_m, double Roughness_m, double Diameter_m, double Density_kgm3,
                                      double Viscosity_cP, double Flow_m3s);
// Its derivative in bar per kg/s, the friction factor at the flow held constant.
double calcPipeFrictionLoss_Bar_DifferentialQkgs(double Length_m, double Roughness_m, double Diameter_m,
                                                 double Density_kgm3, double Viscosity_cP, double Flow_kgs);

} // namespace tessaran
