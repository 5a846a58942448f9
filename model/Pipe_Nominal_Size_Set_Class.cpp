/*
 * Builds an in-memory database of nominal pipe sizes from pipe table files and matches a pipe's
 * diameters against it. LoadFromPipeDiameterSetData reads each table into a scratch
 * TPipeDiameterSet and appends its rows through AddOnPipeDiameterSetData. For listed, program and
 * user tables it also records one material and schedule per table through
 * AddToPipeMaterialSetData, then sorts the rows after the default table's block, and the material
 * list. Matching picks a material and schedule by exact then prefix passes, finds a row of that
 * block by inner and outer diameter, and falls back to the block of row 1.
 */
#include "model/Pipe_Nominal_Size_Set_Class.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "model/Pipe_Table_Text.h"
#include "platform/Stream.h"
#include "platform/TextFile.h"
#include "platform/Pascal.h"
#include "units/Calculations.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"

namespace tessaran {

namespace {

// User tables older than this take their nominal sizes from the default table.
constexpr const char *UserNominalSizesVersion = "1.05";
// The number of rows one table may hold while it is read. A longer table keeps its first rows and
// warns about the rest while it loads.
constexpr int ScratchTableCapacity = 5000;

bool StartsWith(const std::string &text, const std::string &prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The prefix passes of the material and schedule choice: a key of at least
// 3 characters matches a longer text that begins with it, or a shorter text
// it begins with.
bool LongerBeginsWith(const std::string &slot, const std::string &key)
{
    // With key "STEEL", a slot "STEELPIPE" matches here. A key under 3 characters matches nothing.
    return key.size() >= 3 && slot.size() > key.size() && StartsWith(slot, key);
}

bool ShorterBeginning(const std::string &slot, const std::string &key)
{
    // With key "STEELPIPE", a slot "STEEL" matches here. An empty slot text also matches any key
    // of 3 or more characters, since every text begins with it.
    return key.size() >= 3 && slot.size() < key.size() && StartsWith(key, slot);
}

std::string LowerExtension(const std::filesystem::path &path)
{
    // The extension keeps its dot, so ".TRPIN" becomes ".trpin", the form the folder listing tests
    // against.
    std::string ext = path.extension().string();
    for (char &c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

} // namespace

TPipeNominalSizeSet::TPipeNominalSizeSet(int PipeMaterialSizeSet, int PipeNominalSizeSetSize)
    : MaxMaterialCount(std::max(0, PipeMaterialSizeSet)), MaxPipeCount(std::max(0, PipeNominalSizeSetSize)),
      PipeMaterialDataArray(static_cast<std::size_t>(MaxMaterialCount)),
      PipeNominalSizeDataArray(static_cast<std::size_t>(MaxPipeCount))
{
    // Clear fills every slot with a default value, so reads within capacity before any load return
    // empty values.
    Clear();
}

void TPipeNominalSizeSet::Clear()
{
    std::fill(PipeMaterialDataArray.begin(), PipeMaterialDataArray.end(), TPipeMaterialData{});
    std::fill(PipeNominalSizeDataArray.begin(), PipeNominalSizeDataArray.end(), TPipeNominalSizeData{});
    MaterialCount = 0;
    PipeCount = 0;
    LastDefaultPipeIndex = 0;
}

void TPipeNominalSizeSet::CopyPipeNominalSizeData(const TPipeNominalSizeData &FromPipeNominalSizeData,
                                                  TPipeNominalSizeData &ToPipeNominalSizeData)
{
    ToPipeNominalSizeData = FromPipeNominalSizeData;
}

void TPipeNominalSizeSet::SwitchPipeNominalSizeData(TPipeNominalSizeData &PipeNominalSizeData1,
                                                    TPipeNominalSizeData &PipeNominalSizeData2)
{
    std::swap(PipeNominalSizeData1, PipeNominalSizeData2);
}

void TPipeNominalSizeSet::SwitchPipeMaterialData(TPipeMaterialData &PipeMaterialData1,
                                                 TPipeMaterialData &PipeMaterialData2)
{
    std::swap(PipeMaterialData1, PipeMaterialData2);
}

TPipeNominalSizeData TPipeNominalSizeSet::getPipeNominalSizeData(int Index) const
{
    // An index outside the live rows falls back to row 1. Only a set of capacity 0 gets the blank
    // row, since row 1 does not exist then. The row is returned by value.
    if (Index < 1 || Index > PipeCount)
        Index = 1;
    if (Index > MaxPipeCount)
        return TPipeNominalSizeData{};
    return Row(Index);
}

const TPipeMaterialData &TPipeNominalSizeSet::getPipeMaterialData(int Index) const
{
    // Out-of-range indexes get a shared blank entry, so the returned reference stays valid after
    // the call.
    static const TPipeMaterialData blank;
    if (Index < 1 || Index > MaterialCount)
        return blank;
    return MaterialSlot(Index);
}

bool TPipeNominalSizeSet::ExistsExactMaterialScheduleMatch(const std::string &MaterialString,
                                                           const std::string &ScheduleString) const
{
    // Both sides pass through RemoveSpaces before an exact compare, and no prefix pass applies
    // here, unlike getMaterialAndScheduleString.
    const std::string material = RemoveSpaces(MaterialString);
    const std::string schedule = RemoveSpaces(ScheduleString);
    for (int i = 1; i <= MaterialCount; ++i)
        if (RemoveSpaces(MaterialSlot(i).Material) == material &&
            RemoveSpaces(MaterialSlot(i).ScheduleClass) == schedule)
            return true;
    return false;
}

void TPipeNominalSizeSet::getMaterialAndScheduleString(const std::string &MaterialString,
                                                       const std::string &ScheduleString,
                                                       std::string &TheSelecedMaterialString,
                                                       std::string &TheSelectedScehduleString,
                                                       std::string &ThePipeDataFilename) const
{
    // Stored material and schedule names went through NameMatchKey when they were added, so keys
    // are compared with keys.
    const std::string k = NameMatchKey(MaterialString);
    const std::string ks = NameMatchKey(ScheduleString);

    // Material: the first slot that satisfies a pass, the passes tried in turn.
    int chosen = 0;
    // Each pass scans every slot before the next pass starts, so an exact match anywhere beats a
    // prefix match earlier in the list. Pass 4 compares only the first six characters, so a key
    // "STAINLESS316" picks a slot "STAINLESS304".
    for (int pass = 1; pass <= 4 && chosen == 0; ++pass) {
        for (int i = 1; i <= MaterialCount && chosen == 0; ++i) {
            const std::string &m = MaterialSlot(i).Material;
            bool hit = false;
            switch (pass) {
            case 1: hit = m == k; break;
            case 2: hit = LongerBeginsWith(m, k); break;
            case 3: hit = ShorterBeginning(m, k); break;
            default: hit = k.size() >= 6 && m.size() >= 6 && m.compare(0, 6, k, 0, 6) == 0; break;
            }
            if (hit)
                chosen = i;
        }
    }
    // With no material matched, the first slot's material is used, or an empty name when the list
    // is empty.
    const std::string M = chosen > 0 ? MaterialSlot(chosen).Material
                                     : (MaterialCount > 0 ? MaterialSlot(1).Material : std::string());

    // Schedule: among the slots of that material.
    int hitSlot = 0;
    // Schedule passes look only at slots of the chosen material, and there is no six-character
    // pass.
    for (int pass = 1; pass <= 3 && hitSlot == 0; ++pass) {
        for (int i = 1; i <= MaterialCount && hitSlot == 0; ++i) {
            if (MaterialSlot(i).Material != M)
                continue;
            const std::string &s = MaterialSlot(i).ScheduleClass;
            bool hit = false;
            switch (pass) {
            case 1: hit = s == ks; break;
            case 2: hit = LongerBeginsWith(s, ks); break;
            default: hit = ShorterBeginning(s, ks); break;
            }
            if (hit)
                hitSlot = i;
        }
    }
    // Without a schedule match the chosen material is dropped too. The names then come from row 1
    // and the file name is empty.
    if (hitSlot > 0) {
        TheSelecedMaterialString = M;
        TheSelectedScehduleString = MaterialSlot(hitSlot).ScheduleClass;
        ThePipeDataFilename = MaterialSlot(hitSlot).PipeDataFilename;
    } else {
        const TPipeNominalSizeData first = getPipeNominalSizeData(1);
        TheSelecedMaterialString = first.Material;
        TheSelectedScehduleString = first.ScheduleClass;
        ThePipeDataFilename.clear();
    }
}

bool TPipeNominalSizeSet::SameBlock(int row, const std::string &material, const std::string &schedule) const
{
    // Rows outside 1 to PipeCount are never in a block, which lets callers test row + 1 at the end
    // of the list.
    return row >= 1 && row <= PipeCount && Row(row).Material == material && Row(row).ScheduleClass == schedule;
}

int TPipeNominalSizeSet::getIDPipeNominalSizeSetIndex(double InnerDiameter_m, const std::string &MaterialString,
                                                      const std::string &ScheduleString) const
{
    // Only this scan runs its names through NameMatchKey; getODPipeNominalSizeSetIndex compares
    // the names as given.
    const std::string material = NameMatchKey(MaterialString);
    const std::string schedule = NameMatchKey(ScheduleString);
    // Rows of the block are taken in list order, and the first whose outer diameter exceeds the
    // inner diameter wins. With block outer diameters 0.060, 0.089 and 0.114 m, 0.078 m gives the
    // 0.089 row and 0.2 m gives the 0.114 row. A block with no rows yields PipeCount, which
    // callers test with SameBlock.
    for (int r = 1; r <= PipeCount; ++r) {
        if (!SameBlock(r, material, schedule))
            continue;
        if (Row(r).OuterDiameter_m > InnerDiameter_m)
            return r;
        if (!SameBlock(r + 1, material, schedule))
            return r; // the block's last row: the diameter is above every size
    }
    return PipeCount;
}

int TPipeNominalSizeSet::getODPipeNominalSizeSetIndex(double OuterDiameter_m, const std::string &MaterialString,
                                                      const std::string &ScheduleString) const
{
    for (int r = 1; r <= PipeCount; ++r) {
        if (!SameBlock(r, MaterialString, ScheduleString))
            continue;
        // Later rows are reached only when the diameter is at or above them, so this test fires
        // only at the block's first row, mapping smaller diameters to it.
        if (OuterDiameter_m < Row(r).OuterDiameter_m)
            return r;
        if (r == PipeCount || !SameBlock(r + 1, MaterialString, ScheduleString))
            return r;
        if (OuterDiameter_m >= Row(r + 1).OuterDiameter_m)
            continue;
        // Between two rows the nearer one wins, and the exact midpoint goes to the lower row. With
        // rows of 0.0603 and 0.0889 m the midpoint is 0.0746, so 0.080 m gives the upper row.
        const double mid = Row(r).OuterDiameter_m + (Row(r + 1).OuterDiameter_m - Row(r).OuterDiameter_m) * 50 / 100;
        return OuterDiameter_m > mid ? r + 1 : r;
    }
    return PipeCount;
}

// Completes the outputs from one row and says whether the resulting outer
// diameter lies within 6 % of the row's.
bool TPipeNominalSizeSet::TakeRow(int row, double InnerDiameter_m, double &WallThickness_m, double &OuterDiameter_m,
                                  double &WeightPerMetre_kg, int &NominalMetricSize, std::string &NominalMetricString,
                                  std::string &NominalImperialString) const
{
    const TPipeNominalSizeData &r = Row(row);
    WallThickness_m = r.WallThickness_m;
    // The outer diameter is rebuilt from the given inner diameter and the row's wall. With wall
    // 0.0055 m and inner 0.078 m it is 0.089 m, inside 0.0836 to 0.0942 m for a row of 0.0889 m.
    // The outputs are written whether or not the test passes.
    OuterDiameter_m = InnerDiameter_m + 2.0 * WallThickness_m;
    WeightPerMetre_kg = calcPipeWeightPerLength(InnerDiameter_m, OuterDiameter_m, r.Density_lb_per_inch3);
    NominalMetricSize = r.NominalDiameterMetric;
    NominalMetricString = r.NominalDiameterMetricString;
    NominalImperialString = r.NominalDiameterImperialString;
    return 0.94 * r.OuterDiameter_m < OuterDiameter_m && OuterDiameter_m < 1.06 * r.OuterDiameter_m;
}

void TPipeNominalSizeSet::GetMatchingDiameterData(const std::string &MaterialString, const std::string &ScheduleString,
                                                  double InnerDiameter_m, double &WallThickness_m,
                                                  double &OuterDiameter_m, double &WeightPerMetre_kg,
                                                  int &NominalMetricSize, std::string &NominalMetricString,
                                                  std::string &NominalImperialString, bool &foundMatch) const
{
    foundMatch = false;
    // Only rows of the material and schedule being matched are candidates:
    // a row of another block would give the pipe another pipe's sizes.
    auto tryBlock = [&](const std::string &M, const std::string &S, bool tryNextRow) {
        const int i = getIDPipeNominalSizeSetIndex(InnerDiameter_m, M, S);
        if (!SameBlock(i, M, S))
            return false;
        WallThickness_m = Row(i).WallThickness_m;
        OuterDiameter_m = InnerDiameter_m + 2.0 * WallThickness_m;
        const int j = getODPipeNominalSizeSetIndex(OuterDiameter_m, M, S);
        if (!SameBlock(j, M, S))
            return false;
        if (TakeRow(j, InnerDiameter_m, WallThickness_m, OuterDiameter_m, WeightPerMetre_kg, NominalMetricSize,
                    NominalMetricString, NominalImperialString))
            return true;
        return tryNextRow && SameBlock(j + 1, M, S) &&
               TakeRow(j + 1, InnerDiameter_m, WallThickness_m, OuterDiameter_m, WeightPerMetre_kg,
                       NominalMetricSize, NominalMetricString, NominalImperialString);
    };

    std::string M, S, fileName;
    getMaterialAndScheduleString(MaterialString, ScheduleString, M, S, fileName);
    // When no match is found, the outputs may still hold a rejected row's values, since TakeRow
    // writes before it tests.
    foundMatch = tryBlock(M, S, true);
    if (!foundMatch && PipeCount > 0) {
        // The default table's material, held to the same tolerance.
        foundMatch = tryBlock(Row(1).Material, Row(1).ScheduleClass, false);
    }
}

void TPipeNominalSizeSet::CalcNominalMetricSize(double InnerDiameter_m, const std::string &MaterialString,
                                                const std::string &ScheduleString, int &NominalDiameter_mm,
                                                std::string &NominalDiameterMetricString,
                                                std::string &NominalDiameterImperialString, bool &Updated) const
{
    Updated = false;
    double wall = 0, outer = 0, weight = 0;
    // The caller's values are copied in so they change only on a match; GetMatchingDiameterData
    // may write a rejected row's values.
    int nominal = NominalDiameter_mm;
    std::string metric = NominalDiameterMetricString;
    std::string imperial = NominalDiameterImperialString;
    bool found = false;
    GetMatchingDiameterData(MaterialString, ScheduleString, InnerDiameter_m, wall, outer, weight, nominal, metric,
                            imperial, found);
    if (!found)
        return;
    Updated = true;
    NominalDiameter_mm = nominal;
    NominalDiameterMetricString = metric;
    NominalDiameterImperialString = imperial;
}

void TPipeNominalSizeSet::UpdatePipeDiameterSetToDefaultNominalSizes(TPipeDiameterSet &ThePipeDiameterSet) const
{
    const TPipeNominalSizeData first = getPipeNominalSizeData(1);
    for (int id = 1; id <= ThePipeDiameterSet.PipeCount; ++id) {
        TPipe &pipe = ThePipeDiameterSet.GetPipeDiameterData(id);
        int nominal = pipe.NominalDiameterMetric;
        std::string metric = pipe.NominalDiameterMetricString;
        std::string imperial = pipe.NominalDiameterImperialString;
        bool updated = false;
        // Row 1's material and schedule are the names matched against, with row 1's block as the
        // last fallback. Pipes without a match keep their sizes.
        CalcNominalMetricSize(pipe.InnerDiameter_m, first.Material, first.ScheduleClass, nominal, metric, imperial,
                              updated);
        if (updated) {
            pipe.NominalDiameterMetric = nominal;
            // Updated strings are cut to 20 characters.
            pipe.NominalDiameterMetricString = CutToShortString(metric, 20);
            pipe.NominalDiameterImperialString = CutToShortString(imperial, 20);
        }
    }
}

void TPipeNominalSizeSet::AddOnPipeDiameterSetData(const TPipeDiameterSet &ThePipeDiameterSet,
                                                   const TWarningProc &Warning)
{
    for (int id = 1; id <= ThePipeDiameterSet.PipeCount; ++id) {
        // Rows are taken in order until the database is full, and the rest of the set is dropped,
        // silently when Warning is empty.
        if (PipeCount >= MaxPipeCount) {
            if (Warning)
                Warning("Pipe Nominal Size set File too large. Max Pipes allowed in file is " +
                        std::to_string(MaxPipeCount) + ".\r");
            return;
        }
        const TPipe &pipe = ThePipeDiameterSet.GetPipeDiameterData(id);
        TPipeNominalSizeData &row = Row(++PipeCount);
        // Names are stored as NameMatchKey keys cut to 40 and 20 characters, the form the matching
        // code compares against.
        row.Material = CutToShortString(NameMatchKey(pipe.Material), 40);
        row.ScheduleClass = CutToShortString(NameMatchKey(pipe.ScheduleClass), 20);
        row.InnerRoughness_m = pipe.InnerRoughness_m;
        row.NominalDiameterMetric = pipe.NominalDiameterMetric;
        row.NominalDiameterMetricString = pipe.NominalDiameterMetricString;
        row.NominalDiameterImperialString = pipe.NominalDiameterImperialString;
        row.WallThickness_m = pipe.WallThickness_m;
        row.OuterDiameter_m = pipe.OuterDiameter_m;
        // Density is derived from the pipe's weight and diameters, so TakeRow can turn it back
        // into a weight for any inner diameter.
        row.Density_lb_per_inch3 =
            calcMaterialDensityFromPipeWeight(pipe.InnerDiameter_m, pipe.OuterDiameter_m, pipe.WeightPerMetre_kg);
        // The stored inner diameter is rebuilt from outer diameter and wall rather than copied.
        // For example, 0.0889 m and 0.0055 m give 0.0779 m.
        row.InnerDiameter_m = row.OuterDiameter_m - 2.0 * row.WallThickness_m;
    }
}

void TPipeNominalSizeSet::AddToPipeMaterialSetData(const std::string &TheMaterial, const std::string &TheSchedule,
                                                   const std::string &TheFilename, const TWarningProc &Warning)
{
    // Material entries have their own capacity, and once it is reached the entry is dropped after
    // the warning.
    if (MaterialCount >= MaxMaterialCount) {
        if (Warning)
            Warning("Pipe Nominal Size set File too large. Max Pipes allowed in file is " +
                    std::to_string(MaxPipeCount) + ".\r");
        return;
    }
    TPipeMaterialData &slot = MaterialSlot(++MaterialCount);
    slot.Material = CutToShortString(NameMatchKey(TheMaterial), 40);
    slot.ScheduleClass = CutToShortString(NameMatchKey(TheSchedule), 20);
    slot.PipeDataFilename = CutToShortString(TheFilename, 100);
}

std::string TPipeNominalSizeSet::PipeNominalSizeDataStringToSortOn(int PipeNominalSizeDataArrayIndex) const
{
    const TPipeNominalSizeData &row = Row(PipeNominalSizeDataArrayIndex);
    // The outer diameter text is left-padded to 20 characters so that, within one material and
    // schedule, shorter number texts sort first. Material and schedule are joined with no
    // separator and cut to 60.
    std::string outer = TableRealText(row.OuterDiameter_m, 15, 6);
    if (outer.size() < 20)
        outer.insert(0, 20 - outer.size(), ' ');
    return CutToShortString(row.Material + row.ScheduleClass, 60) + outer;
}

void TPipeNominalSizeSet::QuickSortPipeNominalSizeDataByMaterialScheduleOD(int iLo, int iHi)
{
    if (iLo >= iHi)
        return;
    // The pivot is kept as a string because its row moves during swaps, and keys are rebuilt at
    // every comparison. The range is inclusive, and an empty or one-row range returns at once.
    const std::string pivot = PipeNominalSizeDataStringToSortOn((iLo + iHi) / 2);
    int i = iLo;
    int j = iHi;
    do {
        while (PipeNominalSizeDataStringToSortOn(i) < pivot)
            ++i;
        while (PipeNominalSizeDataStringToSortOn(j) > pivot)
            --j;
        if (i <= j) {
            SwitchPipeNominalSizeData(Row(i), Row(j));
            ++i;
            --j;
        }
    } while (i <= j);
    if (iLo < j)
        QuickSortPipeNominalSizeDataByMaterialScheduleOD(iLo, j);
    if (i < iHi)
        QuickSortPipeNominalSizeDataByMaterialScheduleOD(i, iHi);
}

std::string TPipeNominalSizeSet::PipeMaterialDataStringToSortOn(int PipeMaterialDataArrayIndex) const
{
    const TPipeMaterialData &slot = MaterialSlot(PipeMaterialDataArrayIndex);
    return slot.Material + " " + slot.ScheduleClass;
}

void TPipeNominalSizeSet::BubbleSortPipeMaterialDataByMaterial()
{
    if (MaterialCount < 2)
        return;
    // Only out-of-order neighbours swap, so entries with equal keys keep their load order. With n
    // entries, pass p compares the first n - p pairs.
    for (int p = 1; p <= MaterialCount - 1; ++p)
        for (int b = 1; b <= MaterialCount - p; ++b)
            if (PipeMaterialDataStringToSortOn(b + 1) < PipeMaterialDataStringToSortOn(b))
                SwitchPipeMaterialData(MaterialSlot(b), MaterialSlot(b + 1));
}

void TPipeNominalSizeSet::SaveToTextPipeNominalSizeData(std::ostream &F) const
{
    // Each row becomes one line of eight fields joined by "~|~", with lengths converted from
    // metres to inches. Density and inner diameter are not written, and the material list is not
    // saved here.
    const std::string sep = "~|~";
    try {
    for (int r = 1; r <= PipeCount; ++r) {
        const TPipeNominalSizeData &row = Row(r);
        WriteTextLine(F, TableFieldForLine(row.Material) + sep + TableFieldForLine(row.ScheduleClass) + sep +
                                  TableRealText(convertUnit(unt_m, unt_inch, row.InnerRoughness_m), 7, 6) + sep +
                                  std::to_string(row.NominalDiameterMetric) + sep +
                                  TableFieldForLine(row.NominalDiameterMetricString) + sep +
                                  TableFieldForLine(row.NominalDiameterImperialString) + sep +
                                  TableRealText(convertUnit(unt_m, unt_inch, row.WallThickness_m), 7, 3) + sep +
                                  TableRealText(convertUnit(unt_m, unt_inch, row.OuterDiameter_m), 7, 3));
    }
    } catch (const EStreamError &) {
        throw EPipeNominalSizeSetClass("Code -03: Could not save Pipe Nominal Size Set file.");
    }
}

void TPipeNominalSizeSet::LoadFromPipeDiameterSetData(const std::string &PipeFolderPath,
                                                      const TFunctionParameter &proc1, const TWarningProc &Warning,
                                                      const std::string &UserFolderPath)
{
    namespace fs = std::filesystem;
    auto progress = [&](const std::string &text) {
        // The status text is kept in currentFilename as well as being sent to proc1.
        currentFilename = text;
        if (proc1)
            proc1(text);
    };
    // beingRead names the folder, then each table's path, so the final error message points at
    // whatever was being read when the load failed.
    std::string beingRead = PipeFolderPath;
    // One message per table that has something to say.
    std::vector<std::string> messages;
    std::string tableWarnings;
    const auto showMessages = [&] {
        // std::exchange empties the list, so each message is shown once even when the error path
        // calls this again.
        for (const std::string &text : std::exchange(messages, {}))
            if (!text.empty() && Warning)
                Warning(text);
    };
    try {
        progress("Loading Pipe Tables...");
        // Tables of one kind load in the order of their names, whatever
        // order the folder lists them in.
        std::vector<std::string> defaults, listed, programs, users;
        // Each table's folder by name: the user's copy wins over the shipped one.
        std::map<std::string, fs::path> folderOf;
        // The shipped folder is listed first, then the user folder. A name found again only
        // repoints folderOf, so a user copy replaces the shipped one without being listed twice.
        // Names with other extensions are kept in folderOf but never loaded.
        auto listFolder = [&](const fs::path &folder) {
            for (const auto &entry : fs::directory_iterator(folder)) {
                // A table's name on a pipe, a device or a folder is listed all
                // the same: reading it refuses it with the reason.
                const std::string ext = LowerExtension(entry.path());
                const std::string name = entry.path().filename().string();
                const bool known = folderOf.count(name) != 0;
                folderOf[name] = folder;
                if (known)
                    continue;
                if (ext == ".trpin")
                    defaults.push_back(name);
                else if (ext == ".trpil")
                    listed.push_back(name);
                else if (ext == ".trpi")
                    programs.push_back(name);
                else if (ext == ".trpiu")
                    users.push_back(name);
            }
        };
        listFolder(fs::path(PipeFolderPath));
        std::error_code missing;
        // A missing user folder is skipped without error. A missing pipe folder makes
        // directory_iterator throw, which ends the whole load in the outer catch.
        if (!UserFolderPath.empty() && fs::is_directory(fs::path(UserFolderPath), missing))
            listFolder(fs::path(UserFolderPath));
        // Sorting is by byte order, so upper-case names come before lower-case ones. Of the .trpin
        // tables, only the first name is loaded.
        for (auto *names : {&defaults, &listed, &programs, &users})
            std::sort(names->begin(), names->end());

        TPipeDiameterSet scratch(ScratchTableCapacity);
        // Each table's warnings are gathered into one message, shown once
        // the folder is read; the table that fills the database also names
        // the tables that found no room after it.
        const TWarningProc gather = [&](const std::string &text) {
            tableWarnings += (tableWarnings.empty() ? "" : "\r\r") + text;
        };
        std::optional<std::size_t> filledBy;
        std::vector<std::string> leftOut;
        auto loadTable = [&](const std::string &name, bool userTable, bool withMaterial) {
            // Once the database is full, later tables are not opened, only named.
            if (filledBy) {
                leftOut.push_back(name);
                return;
            }
            scratch.Clear();
            progress("Loading: " + name);
            const std::string path = (folderOf.at(name) / name).string();
            beingRead = path;
            std::istringstream file;
            // A refused file ends only this table's load. Any other stream error ends the whole
            // load through the outer catch.
            try {
                file = ReadTextFile(path);
            } catch (const EFileRefused &refused) {
                // Not a table, or far too large for one: said, and the other
                // tables still load.
                gather(refused.what());
                messages.push_back(std::exchange(tableWarnings, {}));
                return;
            } catch (const EStreamError &error) {
                throw EPipeNominalSizeSetClass(error.what());
            }
            FileHeader.LoadFromText(file);
            const std::string version = FileHeader.VersionReference;
            if (userTable) {
                scratch.LoadUserPipes_DiameterData_FromText(file, path, version, gather);
                // An older user table's nominal sizes are recalculated against the rows already
                // loaded. The default table loads first, so row 1 is its first row when one was
                // found.
                if (VersionBelow(version, UserNominalSizesVersion))
                    UpdatePipeDiameterSetToDefaultNominalSizes(scratch);
            } else {
                scratch.LoadFromText_DiameterData(file, path, version, gather);
            }
            const int room = MaxPipeCount - PipeCount;
            if (scratch.PipeCount > room) {
                const int first = scratch.RowLineNumber(room + 1);
                const int last = scratch.RowLineNumber(scratch.PipeCount);
                gather("Pipe Nominal Size set File too large. Max Pipes allowed in file is " +
                       std::to_string(MaxPipeCount) + ".\r" +
                       (first == last ? "Line " + std::to_string(first) + " of " + path + " was not added."
                                      : "Lines " + std::to_string(first) + " to " + std::to_string(last) + " of " +
                                            path + " were not added."));
                AddOnPipeDiameterSetData(scratch, nullptr); // takes what fits; said above
            } else {
                AddOnPipeDiameterSetData(scratch, gather);
            }
            if (withMaterial) {
                // A table with no rows still reaches this line. Id 1 is within capacity, so a
                // blank pipe supplies the names.
                const TPipe &first = scratch.GetPipeDiameterData(1);
                AddToPipeMaterialSetData(first.Material, first.ScheduleClass, name, gather);
            }
            // filledBy is the index the next pushed message will have, so the list of left-out
            // tables joins the message of the table that filled the database.
            if (PipeCount >= MaxPipeCount)
                filledBy = messages.size();
            messages.push_back(std::exchange(tableWarnings, {}));
        };

        if (!defaults.empty())
            loadTable(defaults.front(), false, false);
        // The default table's rows stay first and unsorted, so row 1 remains its first row for
        // every fallback.
        LastDefaultPipeIndex = PipeCount;
        for (auto *names : {&listed, &programs})
            for (const auto &name : *names)
                loadTable(name, false, true);
        for (const auto &name : users)
            loadTable(name, true, true);
        if (filledBy && !leftOut.empty()) {
            std::string &text = messages[*filledBy];
            text += (text.empty() ? "" : "\r\r") + std::string("The pipe database is full (") +
                    std::to_string(MaxPipeCount) + " pipe sizes), so these pipe tables were not added:";
            for (const std::string &name : leftOut)
                text += "\r" + name;
        }
        showMessages();

        progress("Sorting Pipe Diameter Data...");
        // Only rows after the default table are sorted, by material, schedule and outer diameter.
        // This gives the contiguous blocks, in rising size, that the index scans walk.
        QuickSortPipeNominalSizeDataByMaterialScheduleOD(LastDefaultPipeIndex + 1, PipeCount);
        progress("Sorting Pipe Material Data...");
        BubbleSortPipeMaterialDataByMaterial();
        progress("");
    } catch (const std::exception &) {
        // Warnings gathered for the table being read are still shown before the error. Rows
        // already added stay in place, unsorted.
        messages.push_back(std::exchange(tableWarnings, {}));
        showMessages();
        if (Warning)
            Warning("Error reading Pipe database files.\r\rPlease check read/write file permissions on:\r" +
                    beingRead);
    }
}

} // namespace tessaran
