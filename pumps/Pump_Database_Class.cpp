/*
 * Builds an in-memory index of pump files (".trpm") found under a library folder and searches that
 * index for pumps that meet a duty point. IndexBuild reads each non-hidden subfolder's files, then
 * the files in that subfolder's own non-hidden subfolders, then the top folder's files. Each file
 * is loaded into a preallocated slot, addressed from 1 through Entry, until MaxPumpDatabasePumps
 * pumps are held. Files that are refused or fail to load are named in SkippedFiles, and open
 * errors are gathered in failures_ for the caller. The searches store the flow, head and diameter
 * display units in fields, and the header writers use those fields, so headers show the units of
 * the last search.
 */
#include "pumps/Pump_Database_Class.h"

#include "network/Network_Class.h"
#include "platform/Pascal.h"
#include "platform/Stream.h"
#include "units/Unit_Format.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace tessaran {

namespace fs = std::filesystem;

namespace {

// Takes the last name in a path and ignores a trailing separator: "/a/b/" has no filename, so its
// parent "/a/b" gives "b".
std::string lastComponent(const std::string &path)
{
    fs::path p(path);
    if (!p.has_filename())
        p = p.parent_path();
    return p.filename().string();
}

bool isHidden(const fs::path &path)
{
    const std::string name = path.filename().string();
    return !name.empty() && name[0] == '.';
}

// Directory entries of one kind, by name; an unreadable folder lists nothing.
std::vector<std::string> listFolder(const std::string &folder, bool folders, bool includeHidden)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms of construction and increment make a failure end the loop instead of
    // throwing, so the result keeps whatever was listed before the failure.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path &path = it->path();
        std::error_code statError;
        if (folders) {
            // If the entry cannot be examined, it counts as not being a directory and is skipped.
            if (it->is_directory(statError) && (includeHidden || !isHidden(path)))
                names.push_back(path.filename().string());
        } else if (path.extension() == ".trpm") {
            // Whatever it is: a pipe, a device or a folder by a pump file's
            // name is refused when read, with the reason.
            names.push_back(path.filename().string());
        }
    }
    // The names are sorted bytewise, so the index order does not depend on the order the
    // filesystem returns, and uppercase names sort before lowercase ones.
    std::sort(names.begin(), names.end());
    return names;
}

std::string joinPath(const std::string &folder, const std::string &name)
{
    return (fs::path(folder) / name).string();
}

} // namespace

// Every slot is allocated once, up front. Later builds reuse the slots and never add new ones, so
// Entry(i) stays valid for i from 1 to MaxPumpDatabasePumps.
TPumpDatabase::TPumpDatabase()
{
    pumpIndex.reserve(MaxPumpDatabasePumps);
    for (int i = 0; i < MaxPumpDatabasePumps; ++i)
        pumpIndex.push_back(std::make_unique<TPumpIndexItem>());
    IndexClear();
}

void TPumpDatabase::IndexClear()
{
    folderPath.clear();
    topFolderName.clear();
    // Only entries that were used can hold anything.
    for (int i = 1; i <= std::max(pumpCount, 0); ++i) {
        TPumpIndexItem &item = Entry(i);
        item.RelativeFilePath.clear();
        item.FolderName.clear();
        item.Filename.clear();
        item.Pump.Clear();
    }
    // Selection is cleared across the whole capacity, not just the used entries.
    IndexUnSelectAll();
    pumpCount = 0;
    SkippedFiles.clear();
    // Each cleared index starts with a fresh logo pixel budget of MaxLogoPixels.
    pictureBudget_ = TPictureBudget(MaxLogoPixels);
}

void TPumpDatabase::IndexUnSelectAll()
{
    for (auto &item : pumpIndex)
        item->Selected = false;
}

// Top-level folders include hidden ones, while SubFolders leaves them out.
std::vector<std::string> TPumpDatabase::TopLevelFolders(const std::string &FromFolderPath)
{
    return listFolder(FromFolderPath, true, true);
}

std::vector<std::string> TPumpDatabase::SubFolders(const std::string &TheFolderPath)
{
    return listFolder(TheFolderPath, true, false);
}

std::vector<std::string> TPumpDatabase::PumpFiles(const std::string &TheFolderPath)
{
    return listFolder(TheFolderPath, false, false);
}

void TPumpDatabase::IndexBuild(const std::string &TheFolderPath, double TheFluidDensity_kgs_m3, int &ErrorCode,
                               std::string &ErrorString, std::string &MessageString)
{
    ErrorCode = 0;
    ErrorString.clear();
    // pumpCount is not reset here, so pumps from an earlier build stay in the index and the new
    // ones are appended, unless IndexClear ran first.
    failures_.clear();
    SkippedFiles.clear();
    folderPath = TheFolderPath;
    topFolderName = lastComponent(TheFolderPath);
    try {
        // Only one level below each subfolder is read; folders deeper than that are never visited.
        // The top folder's own files come last, so they are the first to be left out when the
        // limit is reached.
        for (const std::string &sub : SubFolders(TheFolderPath)) {
            if (pumpCount >= MaxPumpDatabasePumps)
                break;
            const std::string subPath = joinPath(TheFolderPath, sub);
            IndexAddPumpsFromFolder(subPath, TheFluidDensity_kgs_m3);
            IndexAddPumpsFromFolderSubFolders(subPath, TheFluidDensity_kgs_m3);
        }
        if (pumpCount < MaxPumpDatabasePumps)
            IndexAddPumpsFromFolder(TheFolderPath, TheFluidDensity_kgs_m3);
    } catch (const std::exception &e) {
        failures_.push_back(e.what());
    }
    // MessageString is only assigned when the limit is reached; otherwise it keeps what the caller
    // passed in. "\r" separates the lines.
    if (pumpCount >= MaxPumpDatabasePumps)
        MessageString = "Maximum Limit of " + std::to_string(MaxPumpDatabasePumps) +
                        " pumps have been loaded from: " + "\r\r" + TheFolderPath + "\r\r" +
                        "This pump library folder may contain additional pumps that have not been loaded. " +
                        "\r\r" + "Split the pump library folder into more top level folders to correct this issue." +
                        "\r";
    if (!failures_.empty()) {
        // Per-file open errors and an aborted walk both give ErrorCode 1, with each failure on its
        // own line after the folder.
        ErrorCode = 1;
        ErrorString = "Error occured building Pump Database Index from folder:" + TheFolderPath;
        for (const std::string &failure : failures_)
            ErrorString += "\r" + failure;
    }
}

void TPumpDatabase::IndexAddPumpsFromFolder(const std::string &TheFolderPath, double TheFluidDensity_kgs_m3)
{
    for (const std::string &file : PumpFiles(TheFolderPath)) {
        if (pumpCount >= MaxPumpDatabasePumps)
            return;
        // One unreadable file must not keep the rest of the library out.
        try {
            IndexAddPump(TheFolderPath, file, TheFluidDensity_kgs_m3);
        } catch (const EPumpDatabase &e) {
            failures_.push_back(e.what());
        }
    }
}

void TPumpDatabase::IndexAddPumpsFromFolderSubFolders(const std::string &TheFolderPath, double TheFluidDensity_kgs_m3)
{
    // Hidden subfolders are skipped, and the files of each subfolder are read without going any
    // deeper.
    for (const std::string &sub : SubFolders(TheFolderPath)) {
        if (pumpCount >= MaxPumpDatabasePumps)
            return;
        IndexAddPumpsFromFolder(joinPath(TheFolderPath, sub), TheFluidDensity_kgs_m3);
    }
}

void TPumpDatabase::IndexAddPump(const std::string &TheFolderPath, const std::string &ThePumpFilename,
                                 double TheFluidDensity_kgs_m3)
{
    const std::string fullPath = joinPath(TheFolderPath, ThePumpFilename);
    if (pumpCount >= MaxPumpDatabasePumps)
        return;
    std::vector<std::uint8_t> bytes;
    // A file larger than any pump file is never read.
    bool readable = true;
    try {
        bytes = ReadWholeFile(fullPath, static_cast<std::int64_t>(MaxPumpFileBytes));
    } catch (const EFileRefused &refused) {
        // Named with the reason among the files left out.
        SkippedFiles.push_back(RelativePathFromPumpFolder(fullPath) + ": " + refused.Reason);
        return;
    } catch (const EStreamError &) {
        // An open or read failure becomes EPumpDatabase, which IndexAddPumpsFromFolder records in
        // failures_. A refused file, by contrast, is only listed as skipped and gives no error
        // code.
        throw EPumpDatabase("Could not open pump file: " + fullPath);
    }
    // The next free slot is filled in place but only counted at the end. On every early return the
    // count stays the same, so the next file reuses the slot.
    TPumpIndexItem &item = Entry(pumpCount + 1);
    if (readable) {
        TMemoryStream stream(std::move(bytes));
        try {
            // A picture beyond the limits is left out; the pump is listed.
            item.Pump.LoadPumpFile(stream, TheFluidDensity_kgs_m3);
        } catch (const std::exception &) {
            // Any std::exception from loading marks the file as not a pump.
            readable = false;
        }
    }
    if (!readable) {
        // Not a pump: left out of the index rather than listed as one.
        item.Pump.Clear();
        // Unlike refused files, a file that is not a pump is listed without a reason.
        SkippedFiles.push_back(RelativePathFromPumpFolder(fullPath));
        return;
    }
    item.RelativeFilePath = RelativePathFromPumpFolder(fullPath);
    item.FolderName = lastComponent(TheFolderPath);
    item.Filename = ThePumpFilename;
    item.Selected = false;
    // The index never keeps curve images.
    item.Pump.ImportedPumpSheet.Imported = false;
    item.Pump.ImportedPumpSheet.SaveImportedBitmap = false;
    item.Pump.ImportedPumpSheet.PumpSheetBitmap = TJPEGImage();
    // Logos are kept undecoded; those beyond the index's budget are not kept
    // at all (showing a pump reads its file again).
    if (item.Pump.ImportedLogoLoaded) {
        const TJPEGImage &logo = item.Pump.ImportedLogoBitmap;
        try {
            // The budget is charged the logo's width times its height in pixels, computed in 64
            // bits. For example, 50000 by 50000 is 2.5e9, which is past the range of a 32-bit int.
            pictureBudget_.Take(static_cast<std::int64_t>(logo.Width()) * logo.Height());
        } catch (const EPictureBudget &) {
            item.Pump.ImportedLogoLoaded = false;
            item.Pump.ImportedLogoBitmap.Clear();
        }
    }
    // Curves are computed for the build's fluid density, which the searches use as the loaded
    // state.
    item.Pump.calcPumpCurves(TheFluidDensity_kgs_m3);
    // Incrementing the count is the commit: only a pump that gets this far is part of the index.
    ++pumpCount;
}

std::string TPumpDatabase::RelativePathFromPumpFolder(const std::string &TheFilePath) const
{
    // Relative to the library root when the file lies below it, so a folder
    // that happens to be called "Pumps" inside a library changes nothing.
    const fs::path file = fs::path(TheFilePath).lexically_normal();
    if (!folderPath.empty()) {
        // The root is the parent of the library folder, so the result starts with the library's
        // own name. For example, folderPath "/data/Lib" and file "/data/Lib/Sub/a.trpm" give
        // "/Lib/Sub/a.trpm".
        const fs::path root = fs::path(folderPath).lexically_normal().parent_path();
        const fs::path relative = file.lexically_relative(root);
        // An empty result means no relative path could be formed, and a leading ".." means the
        // file lies outside the root; both fall through.
        if (!relative.empty() && *relative.begin() != "..")
            return "/" + relative.generic_string();
    }
    // Otherwise up to the nearest folder named "Pumps".
    std::string result;
    fs::path path = file;
    // The walk collects names upward and stops at "Pumps" or at the root: "/x/Pumps/A/b.trpm"
    // gives "/A/b.trpm", and "/x/y.trpm" with no "Pumps" gives "/x/y.trpm".
    while (!path.empty() && path.has_filename() && path.filename() != "Pumps") {
        result = result.empty() ? path.filename().string() : path.filename().string() + "/" + result;
        path = path.parent_path();
    }
    return "/" + result;
}

std::string TPumpDatabase::GetFullPathFromRelativePath(const std::string &TheRelativePath) const
{
    // This is the inverse of the root branch of RelativePathFromPumpFolder: "/Lib/Sub/a.trpm" with
    // folderPath "/data/Lib" gives "/data/Lib/Sub/a.trpm".
    const fs::path root = fs::path(folderPath).lexically_normal().parent_path();
    std::string relative = TheRelativePath;
    // Leading slashes are stripped because joining an absolute path with "/" would replace the
    // root entirely.
    while (!relative.empty() && relative.front() == '/')
        relative.erase(0, 1);
    return (root / relative).string();
}

// --- the duty-point searches -------------------------------------------------

void TPumpDatabase::findMatchingPumps(TSearch search, double flow_kgs, TUnit theFlowUnit, double head_mHd,
                                      TUnit theHeadUnit, TUnit diameterUnit, int speedMinRpm, int speedMaxRpm,
                                      double density, TFlowPreference preference, double allowedPercentHeadMiss,
                                      const TNetwork &network, TStringGrid &grid, int &row)
{
    // These fields set the units that AddPumpRowHeaderToStringGrid and AddPumpToStringGrid print.
    flowUnit = theFlowUnit;
    headUnit = theHeadUnit;
    impellerDiameterUnit = diameterUnit;
    // The diameter step starts at 0.001 and is passed by reference to GetImpellerDiameterIncrement
    // together with the display unit.
    double step = 0.001;
    TPump::GetImpellerDiameterIncrement(step, diameterUnit);
    // Head tolerance band: a head of 50 m with a 5 % allowed miss accepts 47.5 m to 52.5 m.
    const double bandLow = head_mHd * (1 - allowedPercentHeadMiss / 100);
    const double bandHigh = head_mHd * (1 + allowedPercentHeadMiss / 100);
    // The mass flow is turned into a volume flow for the head and flow checks: 10 kg/s at 1000
    // kg/m3 is 0.01 m3/s.
    const double flow_m3s = flow_kgs / density;
    const auto outsideBand = [&](double h) { return h < bandLow || h > bandHigh; };

    for (int i = 1; i <= pumpCount; ++i) {
        TPump &pump = Entry(i).Pump;
        // The display units are written into each pump, so the rows added later format in them.
        pump.PumpPoints.FlowDisplayUnit = theFlowUnit;
        pump.PumpPoints.HeadDisplayUnit = theHeadUnit;
        pump.ImpellerDiameterDisplayUnit = diameterUnit;
        const double dMin = pump.PumpImpellerDiameterMin_m;
        const double dMax = pump.PumpImpellerDiameterMax_m;
        // A pump whose base data speed lies outside its own speed limits never matches at any
        // speed.
        const bool baseSpeedInRange =
            pump.BaseDataSpeed_rpm >= pump.PumpSpeedMinRpm && pump.BaseDataSpeed_rpm <= pump.PumpSpeedMaxRpm;

        double firstDiameter;
        // Starting diameters, with a step of 0.001. FastestSpeed: dMin 0.1234 truncates to 0.123,
        // which is below dMin, so it becomes 0.1234. LargestDiameter: dMax 0.2506 rounds to 0.251,
        // which is above dMax, so it becomes 0.2506. Otherwise dMax truncates to 0.250.
        if (search == TSearch::FastestSpeed) {
            firstDiameter = std::trunc(dMin / step) * step;
            if (firstDiameter < dMin)
                firstDiameter = dMin;
        } else if (search == TSearch::LargestDiameter) {
            firstDiameter = static_cast<double>(Round(dMax / step)) * step;
            if (firstDiameter > dMax)
                firstDiameter = dMax;
        } else {
            firstDiameter = std::trunc(dMax / step) * step;
        }

        const auto run = [&](int speed, double diameter) {
            bool valid = true;
            // This changes the pump's running state in place. valid comes back false when the
            // speed and diameter cannot be applied.
            pump.UpdateRunningDataForSpeedAndImpellerDiameter2(speed, diameter, density, valid);
            return valid;
        };
        const auto headAtDuty = [&] { return pump.calcPumpHead_mHd_Fluid(flow_m3s, density); };

        double bestEfficiency = 0;
        int bestSpeed = 0;
        double bestDiameter = 0;
        bool found = false;
        // The test of one speed; on success the pump runs at the diameter found.
        const auto meetsDuty = [&](int speed, double &diameter, double &efficiency) {
            if (speed < pump.PumpSpeedMinRpm || speed > pump.PumpSpeedMaxRpm || !baseSpeedInRange)
                return false;
            // The head at full diameter must be strictly above the target; a pump that gives
            // exactly the target head at dMax is rejected.
            if (!run(speed, dMax) || !(headAtDuty() > head_mHd))
                return false;
            diameter = firstDiameter;
            if (!run(speed, diameter))
                return false;
            double h = headAtDuty();
            double lower = dMin;
            double upper = dMax;
            // Bisection between dMin and dMax: a head below the band raises the lower bound, and
            // any other out-of-band head lowers the upper one. The midpoint is truncated to the
            // step, for example [0.2, 0.3] gives 0.25. There are at most 20 halvings, because
            // truncation can stall once the bracket is narrower than a step.
            for (int halvings = 0; outsideBand(h) && halvings < 20; ++halvings) {
                if (h < bandLow)
                    lower = diameter;
                else
                    upper = diameter;
                diameter = std::trunc(((upper + lower) / 2) / step) * step;
                if (!run(speed, diameter))
                    return false;
                h = headAtDuty();
            }
            if (outsideBand(h))
                return false;
            const int last = pump.PumpPoints.PointsCount;
            // Curve points are numbered from 1. A duty flow beyond the last point's flow, or a
            // curve with no points, fails.
            if (last < 1 || flow_m3s > pump.PumpPoints.Points[last].Flow_m3s)
                return false;
            if (pump.GetMinFlowLine_m3s(density) > flow_m3s)
                return false;
            // The efficiency curve is evaluated at the mass flow in kg/s, not at the volume flow.
            efficiency = pump.PumpEfficiencyCurve.CalculateY(flow_kgs);
            // A speed only has to be no worse than the best found so far, so on a tie the later
            // speed wins.
            if (search == TSearch::BestEfficiency && efficiency < bestEfficiency)
                return false;
            if (preference != FlowNoPreference) {
                const TQuadraticCurves &curve = pump.PumpEfficiencyCurve;
                const double lastFlow = curve.PointsCount > 0 ? curve.CurvePoints[curve.PointsCount].X : 0;
                double bepFlow = 0;
                double maxEfficiency = 0;
                // The best efficiency point is the curve's maximum between flow 0 and the last
                // point's flow. Left of it means strictly below that flow; right of it means at or
                // above.
                curve.CalculateXAtMaxY(bepFlow, maxEfficiency, 0, lastFlow);
                if (preference == FlowLeftOfBEP && !(flow_kgs < bepFlow))
                    return false;
                if (preference == FlowRightOfBEP && !(flow_kgs >= bepFlow))
                    return false;
            }
            return true;
        };

        // After the first speed the steps land on whole tens of rpm.
        const bool downwards = search == TSearch::FastestSpeed;
        // FastestSpeed counts down from speedMaxRpm and the other searches count up from
        // speedMinRpm. Going up from 1455 gives 1460, 1470; going down from 2955 gives 2940.
        for (int speed = downwards ? speedMaxRpm : speedMinRpm;
             downwards ? speed >= speedMinRpm : speed <= speedMaxRpm;
             speed = downwards ? (speed / 10) * 10 - 10 : (speed / 10) * 10 + 10) {
            double diameter = 0;
            double efficiency = 0;
            if (!meetsDuty(speed, diameter, efficiency))
                continue;
            // The other searches keep the first speed that meets the duty. The pump is still
            // running at that speed and diameter from meetsDuty, so the row shows them.
            if (search != TSearch::BestEfficiency) {
                AddPumpToStringGrid(pump, flow_kgs, density, grid, network, i, row);
                ++row;
                found = true;
                break;
            }
            found = true;
            bestSpeed = speed;
            bestDiameter = diameter;
            bestEfficiency = efficiency;
        }
        if (search == TSearch::BestEfficiency && found) {
            // After the scan, the pump is left at the last speed tried, so the best speed and
            // diameter are applied again before the row is written.
            run(bestSpeed, bestDiameter);
            AddPumpToStringGrid(pump, flow_kgs, density, grid, network, i, row);
            ++row;
        }
    }
}

// This and the next two methods each pass their own search kind to findMatchingPumps and nothing
// else.
void TPumpDatabase::IndexFindMatchingPumpsFastestSpeedAddToStringGrid(
    double TheFlow_kgs, TUnit TheFlowUnit, double TheHead_mHd, TUnit TheHeadUnit, TUnit TheImpellerDiameterUnit,
    int TheSpeedMinRpm, int TheSpeedMaxRpm, double TheFluidDensity_kgs_m3, TFlowPreference TheFlowPreference,
    double TheAllowedPercentHeadMiss, const TNetwork &TheNetwork, TStringGrid &TheStringGrid, int &StartRowNum)
{
    findMatchingPumps(TSearch::FastestSpeed, TheFlow_kgs, TheFlowUnit, TheHead_mHd, TheHeadUnit,
                      TheImpellerDiameterUnit, TheSpeedMinRpm, TheSpeedMaxRpm, TheFluidDensity_kgs_m3,
                      TheFlowPreference, TheAllowedPercentHeadMiss, TheNetwork, TheStringGrid, StartRowNum);
}

void TPumpDatabase::IndexFindMatchingPumpsLargestDiameterAddToStringGrid(
    double TheFlow_kgs, TUnit TheFlowUnit, double TheHead_mHd, TUnit TheHeadUnit, TUnit TheImpellerDiameterUnit,
    int TheSpeedMinRpm, int TheSpeedMaxRpm, double TheFluidDensity_kgs_m3, TFlowPreference TheFlowPreference,
    double TheAllowedPercentHeadMiss, const TNetwork &TheNetwork, TStringGrid &TheStringGrid, int &StartRowNum)
{
    findMatchingPumps(TSearch::LargestDiameter, TheFlow_kgs, TheFlowUnit, TheHead_mHd, TheHeadUnit,
                      TheImpellerDiameterUnit, TheSpeedMinRpm, TheSpeedMaxRpm, TheFluidDensity_kgs_m3,
                      TheFlowPreference, TheAllowedPercentHeadMiss, TheNetwork, TheStringGrid, StartRowNum);
}

void TPumpDatabase::IndexFindMatchingPumpsBestEfficiencyAddToStringGrid(
    double TheFlow_kgs, TUnit TheFlowUnit, double TheHead_mHd, TUnit TheHeadUnit, TUnit TheImpellerDiameterUnit,
    int TheSpeedMinRpm, int TheSpeedMaxRpm, double TheFluidDensity_kgs_m3, TFlowPreference TheFlowPreference,
    double TheAllowedPercentHeadMiss, const TNetwork &TheNetwork, TStringGrid &TheStringGrid, int &StartRowNum)
{
    findMatchingPumps(TSearch::BestEfficiency, TheFlow_kgs, TheFlowUnit, TheHead_mHd, TheHeadUnit,
                      TheImpellerDiameterUnit, TheSpeedMinRpm, TheSpeedMaxRpm, TheFluidDensity_kgs_m3,
                      TheFlowPreference, TheAllowedPercentHeadMiss, TheNetwork, TheStringGrid, StartRowNum);
}

// --- the grids ---------------------------------------------------------------

namespace {

struct TColumn {
    int Width;
    const char *Title;
};

// The grid's columns and rows are only ever increased here. Titles go in row and unit names in row
// + 1, so units needs at least one entry per column.
void writeHeader(TStringGrid &grid, int row, const std::vector<TColumn> &columns,
                 const std::vector<std::string> &units)
{
    if (grid.ColCount() < static_cast<int>(columns.size()))
        grid.SetColCount(static_cast<int>(columns.size()));
    if (grid.RowCount() < row + 2)
        grid.SetRowCount(row + 2);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        grid.SetColWidth(static_cast<int>(c), columns[c].Width);
        grid.SetCell(static_cast<int>(c), row, columns[c].Title);
        grid.SetCell(static_cast<int>(c), row + 1, units[c]);
    }
}

std::string diameterText(double diameter_m, TUnit unit, int decimals)
{
    // The diameter is stored in metres and converted to the given unit, then formatted with that
    // many decimals.
    return formatFixed(decimals, convertUnit(unt_m, unit, diameter_m));
}

} // namespace

void TPumpDatabase::AddPumpRowHeaderToStringGrid(TStringGrid &TheStringGrid, const TNetwork &) const
{
    const std::string diameter = unitName(impellerDiameterUnit);
    // Row 0 holds the titles and row 1 the units. The "Id" column has zero width, and the untitled
    // column 8 is a narrow spacer. Both lists have 17 entries, matching AddPumpToStringGrid.
    writeHeader(TheStringGrid, 0,
                {{0, "Id"},
                 {160, "Filename"},
                 {95, "Pump Name"},
                 {40, "Speed"},
                 {50, "Imp. Diam."},
                 {60, "Flow"},
                 {60, "Head"},
                 {50, "Efficiency"},
                 {10, ""},
                 {80, "Pump Catalog"},
                 {80, "Manufacturer"},
                 {80, "Kind"},
                 {50, "Motor"},
                 {56, "Min Speed"},
                 {56, "Max Speed"},
                 {78, "Min Imp. Diam"},
                 {78, "Max Imp. Diam"}},
                {"", "", "", "Rpm", diameter, unitName(flowUnit), unitName(headUnit), "%", "", "", "", "", "Rpm",
                 "Rpm", "Rpm", diameter, diameter});
}

void TPumpDatabase::AddPumpToStringGrid(const TPump &ThePump, double TheFlow_kgs, double TheFluidDensity_kgs_m3,
                                        TStringGrid &TheStringGrid, const TNetwork &TheNetwork,
                                        int ThePumpIndexNumber, int TheRowNum) const
{
    if (TheStringGrid.ColCount() < 17)
        TheStringGrid.SetColCount(17);
    // The row count is set exactly to this row plus one, so each call also removes any rows below
    // it.
    TheStringGrid.SetRowCount(TheRowNum + 1);
    const double flow_m3s = TheFlow_kgs / TheFluidDensity_kgs_m3;
    const TUnit diameterUnit = ThePump.ImpellerDiameterDisplayUnit;
    // The duty mass flow is converted to the display flow unit at the standard conditions named by
    // std_15degC_101325Pa.
    const double flow = convertFlowUnit(unt_kg_sec, flowUnit, std_15degC_101325Pa, TheFlow_kgs, TheFluidDensity_kgs_m3,
                                        0, 288.15, 1.01325);
    // Head and efficiency come from the pump's current running state, which the search set.
    // ThePumpIndexNumber must be a valid entry number from 1, because the filename is read through
    // Entry.
    TheStringGrid.SetRow(
        TheRowNum,
        {std::to_string(ThePumpIndexNumber), Entry(ThePumpIndexNumber).Filename, ThePump.Name,
         std::to_string(ThePump.Speed_rpm), diameterText(ThePump.ImpellerDiameter_m, diameterUnit, 4),
         formatFixed(4, flow),
         convertPressureAndFormat(unt_m_hd_fluid, headUnit, ThePump.calcPumpHead_mHd_Fluid(flow_m3s, TheFluidDensity_kgs_m3),
                                  TheNetwork.ConfigOptions.Atmosphere_bar_a, TheFluidDensity_kgs_m3),
         formatFixed(2, ThePump.PumpEfficiencyCurve.CalculateY(TheFlow_kgs)), "", ThePump.PumpCatalog,
         ThePump.PumpManufacturer, ThePump.PumpTypeKind, std::to_string(ThePump.PumpMotorRpm),
         std::to_string(ThePump.PumpSpeedMinRpm), std::to_string(ThePump.PumpSpeedMaxRpm),
         diameterText(ThePump.PumpImpellerDiameterMin_m, diameterUnit, 4),
         diameterText(ThePump.PumpImpellerDiameterMax_m, diameterUnit, 4)});
}

void TPumpDatabase::PopulateStringGridPumpDataSelected(const TNetwork &, TStringGrid &TheStringGrid, int TheStartRow,
                                                       int &TheFinishRow) const
{
    const std::string diameter = unitName(impellerDiameterUnit);
    // The header is written at TheStartRow, with the units in the row below. It has 16 columns,
    // with no flow, head or efficiency.
    writeHeader(TheStringGrid, TheStartRow,
                {{0, "Id"},
                 {160, "Filename"},
                 {95, "Pump Name"},
                 {44, "Speed"},
                 {54, "Imp. Diam."},
                 {10, ""},
                 {80, "Pump Catalog"},
                 {80, "Manufacturer"},
                 {80, "Kind"},
                 {40, "Motor"},
                 {50, "Size"},
                 {50, "Stages"},
                 {50, "Min"},
                 {50, "Max"},
                 {70, "Min Imp. Diam"},
                 {70, "Max Imp. Diam"}},
                {"", "", "", "Rpm", diameter, "", "", "", "", "Rpm", "", "", "Rpm", "Rpm", diameter, diameter});
    // TheFinishRow ends on the last row written, or on the units row when no pump is selected.
    TheFinishRow = TheStartRow + 1;
    for (int i = 1; i <= pumpCount; ++i) {
        const TPumpIndexItem &item = Entry(i);
        if (!item.Selected)
            continue;
        const TPump &p = item.Pump;
        ++TheFinishRow;
        // The grid grows one row at a time, so each selected pump's row exists before it is
        // filled.
        TheStringGrid.SetRowCount(TheFinishRow + 1);
        TheStringGrid.SetRow(TheFinishRow,
                             {std::to_string(i), item.Filename, p.Name, std::to_string(p.Speed_rpm),
                              diameterText(p.ImpellerDiameter_m, impellerDiameterUnit, 4), "", p.PumpCatalog,
                              p.PumpManufacturer, p.PumpTypeKind, std::to_string(p.PumpMotorRpm), p.PumpSize,
                              std::to_string(p.PumpStages), std::to_string(p.PumpSpeedMinRpm),
                              std::to_string(p.PumpSpeedMaxRpm),
                              diameterText(p.PumpImpellerDiameterMin_m, impellerDiameterUnit, 3),
                              diameterText(p.PumpImpellerDiameterMax_m, impellerDiameterUnit, 3)});
    }
    // When nothing is selected, this trims the grid to end at the header's units row.
    TheStringGrid.SetRowCount(TheFinishRow + 1);
}

} // namespace tessaran
