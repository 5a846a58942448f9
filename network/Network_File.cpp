// The network file: TNetwork.Save writes the current layout, TNetwork.Load
// reads every layout back to the first. A file is a sequence of packed
// fields; the item records (nodes, pipes, fluids, free texts) are written by
// their own classes, and the version text of the file header decides which
// fields an older file holds.
//
// Loading trusts nothing: every count is checked against its table's
// capacity, every link against the nodes and pipes in use, every enumeration
// against its range and every length against what is left of the stream.
// A file that fails any check leaves the network cleared.

#include "network/Network_Class.h"

#include "platform/Bmp_Codec.h"
#include "platform/Pascal.h"
#include "platform/Picture_Budget.h"
#include "platform/Stream.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/Units.h"
#include "units/Util_Functions.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tessaran {

namespace {

// Save stamps every file with this text and passes it as the layout to the node, pipe and
// default-pipe writers. Load refuses any file whose version text is above it.
constexpr const char *CurrentVersion = "7.40";
// Save writes this many zero bytes after the header. Load skips them only for files at or above
// ReservedHeaderVersion, so older files go straight on.
constexpr int ReservedHeaderBytes = 28;

// Shown both for a version text that is not a number and for any exception thrown while loading.
constexpr const char *FormatErrorMessage = "The file does not have the correct format and cannot be loaded.\r";

// Versions at which fields were added or changed.
constexpr const char *ReservedHeaderVersion = "6.30";
// A field guarded by one of these gates is read only when from(gate) holds for the file's version.
// Below the gate, the field keeps the value Clear gave it or gets a default set in the reader or
// in Load.
constexpr const char *DrawingModeVersion = "3.12";
// This gate decides several things: the fluid zone table, the mass-flow and energy units, the
// mass-flow show flag, and whether the early flow balance is converted from a volume flow.
constexpr const char *FluidZonesVersion = "2.063";
// Below this gate, Load chooses the gas-flow unit and its model from whether the mass-flow unit is
// metric.
constexpr const char *GasFlowUnitVersion = "6.41";
constexpr const char *TextSizesVersion = "7.17";
constexpr const char *MethodChoiceVersion = "7.04";
constexpr const char *ResultsColorsVersion = "1.15";
constexpr const char *BackgroundImagesVersion = "7.08";
constexpr const char *DefaultPipeLayoutVersion = "4.06";
// Passed to DefaultPipe->Load in place of the file's version for files below
// DefaultPipeLayoutVersion, so the default pipe is read in its first layout.
constexpr const char *FirstPipeLayoutVersion = "0";
// Calculation settings.
constexpr const char *MethodParametersVersion = "7.01";
// From this gate on, parameters 3 to 5, 17 to 19, 28 to 30, 37 and 45 and the Z settings are
// stored in place. Below it, 3 to 5 come last and are copied into the per-method slots.
constexpr const char *GroupWarningParametersVersion = "7.03";
// This is compared with == rather than with from(), so only files of exactly this version carry 8
// extra bytes before parameter 38.
constexpr const char *ExtraBytesOnlyVersion = "7.15";
constexpr const char *PipelineEfficiencyVersion = "7.05";
constexpr const char *EarlyToleranceVersion = "4.60";
constexpr const char *EarlySkippedValueVersion = "6.45";
constexpr const char *EarlyNpshToleranceVersion = "6.36";
constexpr const char *EarlyDensityToleranceVersion = "6.34";
// Notices.
constexpr const char *OldSystemNoticeVersion = "6.39";

// Thrown by every check in the reader. Load catches it like any other exception and shows only
// FormatErrorMessage, so the detailed text built here is not shown by Load.
class ENetworkFileFormat : public ENetworkClass {
public:
    explicit ENetworkFileFormat(const std::string &why) : ENetworkClass("TNetwork.Load Failed: " + why) {}
};

// A unit is stored as an enum, and readUnit reads it back.
void writeUnit(TStream &s, TUnit unit) { s.WriteEnum(unit); }

// The argument of ReadEnum is the highest value accepted, here the last TUnit. The same pattern is
// used for every enum read in this file.
TUnit readUnit(TStream &s) { return s.ReadEnum<TUnit>(TUnitCount - 1); }

// The count is read as a signed 32-bit value, and both negative values and values above capacity
// are refused. For example, with a capacity of 100, a stored 101 throws "free text count 101
// outside 0 to 100".
int readCount(TStream &s, int capacity, const char *what)
{
    const std::int32_t count = s.ReadInt32();
    if (count < 0 || count > capacity)
        throw ENetworkFileFormat(std::string(what) + " count " + std::to_string(count) + " outside 0 to " +
                                 std::to_string(capacity));
    return count;
}

// The three values are written in the same order that readLinks reads them back: from node, to
// node, pipe.
void writeLink(TStream &s, const TNodeLink &link)
{
    s.WriteInt32(link.FromNodeId);
    s.WriteInt32(link.ToNodeId);
    s.WriteInt32(link.PipeId);
}

// The mass-flow unit that matches the volume-flow unit of a file that had none.
TUnit massFlowUnitForFlowUnit(TUnit flowUnit, TUnit densityUnit)
{
    switch (flowUnit) {
    case unt_m3_sec:
    case unt_L_sec:
        return unt_kg_sec;
    case unt_m3_min:
    case unt_L_min:
        return unt_kg_min;
    case unt_m3_hour:
    case unt_L_hour:
        return unt_kg_hour;
    case unt_ft3_sec:
    case unt_inch3_sec:
        return unt_lb_sec;
    case unt_ft3_min:
    case unt_inch3_min:
    case unt_gpm_UK:
    case unt_gpm_USA:
    case unt_Barrels_Oil_min:
        return unt_lb_min;
    case unt_ft3_hour:
    case unt_inch3_hour:
    case unt_MGD_UK:
    case unt_MGD_USA:
    case unt_Barrels_Oil_hour:
    case unt_Barrels_Oil_day:
        return unt_lb_hour;
    default:
        return densityUnit == unt_lb_ft3 ? unt_lb_sec : unt_kg_sec;
    }
}

// Clear, and the default pipe as new: its pump keeps a digitised pump
// sheet through Clear, which a loaded network must not take over from the
// network that was there before, nor from a file that was refused.
void clearWhole(TNetwork &network)
{
    // Load calls clearWhole before reading and again after every refusal, so a refused file leaves
    // the network cleared.
    network.Clear();
    const TPipe pristine;
    network.ConfigOptions.DefaultPipe->Copy(pristine);
    // This runs after the copy, so the values it sets are the ones that remain.
    network.ResetDefaultPipeValues();
}

} // namespace

// --- Writing -------------------------------------------------------------------

void TNetwork::Save(TStream &TheFileStream)
{
    // Fields are written in exactly the order in which TNetworkFileReader reads a file of
    // CurrentVersion. A change here must be made in the reader too.
    TStream &s = TheFileStream;
    FileHeader.SetData(CurrentVersion, "", "");
    FileHeader.Save(s);
    // Load skips these reserved bytes only from ReservedHeaderVersion on. It always skips the
    // single byte that follows, once the version checks have passed.
    for (int i = 0; i < ReservedHeaderBytes; ++i)
        s.WriteByte(0);
    s.WriteByte(0);

    // This drawing block is read back only from DrawingModeVersion on.
    s.WriteBool(IsometricDrawing);
    s.WriteInt32(MetaFileDrawing_XGridSpacing);
    s.WriteInt32(MetaFileDrawing_YGridSpacing);
    s.WriteDouble(IsometricXRadAng);
    s.WriteDouble(IsometricYRadAng);
    s.WriteDouble(SymbolScale);

    // Zones are numbered from 1. The reader refuses a count below 1 or above MaxFluidZones.
    s.WriteInt32(FluidZonesCount);
    for (int i = 1; i <= FluidZonesCount; ++i) {
        const TFluidZone &zone = FluidZones.at(static_cast<std::size_t>(i));
        zone.Fluid.Save(s);
        s.WriteInt32(zone.Color);
    }

    // Nodes and pipes come before the links, because the reader checks each link against the nodes
    // and pipes already loaded.
    NodeSet.Save(s, CurrentVersion);
    PipeSet.Save(s, CurrentVersion);

    // There are two link tables, each a count followed by triples. The reader refuses a pipe that
    // appears more than once across both tables together.
    s.WriteInt32(NodeLinksCount);
    for (int i = 1; i <= NodeLinksCount; ++i)
        writeLink(s, NodeLinks.at(static_cast<std::size_t>(i)));
    s.WriteInt32(NodeLinksClosedPipeCount);
    for (int i = 1; i <= NodeLinksClosedPipeCount; ++i)
        writeLink(s, NodeLinksClosedPipe.at(static_cast<std::size_t>(i)));

    // Every loop is written as a full row of MaxLoopPipes entries, so the reader can check the
    // block size as count × MaxLoopPipes × 4 bytes before reading. For example, 3 loops take 3 ×
    // MaxLoopPipes int32 values.
    s.WriteInt32(PipeLoopsCount);
    for (int loop = 1; loop <= PipeLoopsCount; ++loop) {
        const auto &entries = PipeLoops.at(static_cast<std::size_t>(loop));
        for (int entry = 1; entry <= MaxLoopPipes; ++entry)
            s.WriteInt32(entries[static_cast<std::size_t>(entry)]);
    }

    const TConfigOptions &c = ConfigOptions;
    s.WriteEnum(c.PressureReference);
    s.WriteDouble(c.Atmosphere_bar_a);
    // Mass-flow, energy and gas-flow units come last because the reader reads the first sixteen
    // units always and the remaining three behind their gates.
    for (TUnit unit : {c.UnitOfAtmosphere, c.UnitOfLength, c.UnitOfDiameter, c.UnitOfRoughness, c.UnitOfFlow,
                       c.UnitOfVelocity, c.UnitOfPressureLoss, c.UnitOfWeight, c.UnitOfArea, c.UnitOfVolume,
                       c.UnitOfSurfacePressure, c.UnitOfLiquidLevel, c.UnitOfElevation, c.UnitOfTemperature,
                       c.UnitOfPressure, c.UnitOfDensity, c.UnitOfMassFlow, c.UnitOfEnergy, c.UnitOfGasFlow})
        writeUnit(s, unit);
    s.WriteEnum(c.GasFlowTemperaturePressureModel);
    // This order matches the reader, which splits the list after ShowPipeFlowRate to read the
    // gated mass-flow and gas-flow flags in between.
    for (bool flag : {c.ShowPipeId, c.ShowPipeName, c.ShowPipeDiam, c.ShowPipeLength, c.ShowComponentName,
                      c.ShowFlowControlName, c.ShowFittingsValves, c.ShowFittingsBends, c.ShowFittingsKValue,
                      c.ShowPumpName, c.ShowPumpDistance, c.ShowPumpElevation, c.ShowNodeId, c.ShowNodeName,
                      c.ShowNodeElevation, c.ShowNodeTankInfo, c.ShowPipeFlowRate, c.ShowPipeMassFlowRate,
                      c.ShowPipeGasFlowRate, c.ShowPipeVelocity, c.ShowPipePressureLoss, c.ShowFittingsNothing,
                      c.ShowFittingsPressureLoss, c.ShowPumpNothing, c.ShowPumpHead, c.ShowPumpNPSHa,
                      c.ShowNodeNothing, c.ShowNodePressure})
        s.WriteBool(flag);
    // Files below TextSizesVersion get 7, 8 and 11 instead.
    s.WriteInt32(c.DefaultTextSize);
    s.WriteInt32(c.DemandTextSize);
    s.WriteInt32(c.NodeLabelSpacingY);
    // The three method choices and the balance flag are read back only from MethodChoiceVersion
    // on.
    s.WriteEnum(c.MethodOfSolution);
    s.WriteEnum(c.MethodOfCalculationNonCompressible);
    s.WriteEnum(c.MethodOfCalculationCompressible);
    s.WriteBool(c.GasSystemCheckFinalNodeBalanceUsePercent);
    // The parameters are written whole, in index order from 0. For a current file the reader takes
    // indices 0 to 45 in order, so the container and those ranges must agree.
    for (double parameter : c.CalculationParameters)
        s.WriteDouble(parameter);
    // The efficiency, Z model, Z factor and final node tolerance follow the parameters in the
    // order readCalculationSettings expects.
    s.WriteDouble(c.PipelineEfficiencyE);
    s.WriteEnum(c.ZCompressibilityModel);
    s.WriteDouble(c.ZCompressibilityFactor);
    s.WriteDouble(c.NodeBalancingToleranceFinal_bar);
    // The results-colour block is read back only from ResultsColorsVersion on.
    s.WriteBool(c.UseResultsColors);
    s.WriteInt32(c.ResultsColor1);
    s.WriteInt32(c.ResultsColor2);
    s.WriteInt32(c.ResultsColor3);
    s.WriteEnum(c.ResultsColorItem);

    // The default pipe is written after the settings and uses the current layout.
    ConfigOptions.DefaultPipe->Save(s, CurrentVersion);

    // Free texts are numbered from 1 and each writes its own record.
    s.WriteInt32(FreeTextsCount);
    for (int i = 1; i <= FreeTextsCount; ++i)
        std::as_const(FreeTexts)[static_cast<std::size_t>(i)].Save(s);

    // A slot without a picture is stored as an empty picture.
    const TBitmap noPicture;
    // Each image is written as two pictures, then six int32 values, then two bools, in the order
    // readBackgroundImages reads them.
    s.WriteInt32(BackgroundImagesCount);
    for (int i = 1; i <= BackgroundImagesCount; ++i) {
        const TBackgroundImage &image = BackgroundImages.at(static_cast<std::size_t>(i));
        WriteBitmapToStream(s, image.Bitmap ? *image.Bitmap : noPicture);
        WriteBitmapToStream(s, image.BitmapAdjusted ? *image.BitmapAdjusted : noPicture);
        for (std::int32_t value : {image.ImageX, image.ImageY, image.ImageStretchWidth, image.ImageStretchHeight,
                                   image.DisplayLayer, image.ImageOpacity})
            s.WriteInt32(value);
        s.WriteBool(image.UseGreyScale);
        s.WriteBool(image.HideImage);
    }
}

// Save runs twice. The first pass goes to a byte-counting stream, so the size can be checked
// against the limit before any memory is taken. The second pass fills a buffer reserved to that
// size. This relies on Save writing the same number of bytes both times.
std::vector<std::uint8_t> TNetwork::FileBytes()
{
    TByteCountStream size;
    Save(size);
    RefuseFileAboveLimit(size.Size(), NetworkFileByteLimit());
    TMemoryStream stream;
    stream.Reserve(static_cast<std::size_t>(size.Size()));
    Save(stream);
    return stream.TakeBytes();
}

// The whole file is built in memory first and handed over in a single call.
void TNetwork::SaveToFile(const std::string &FileName) { SaveFileAtomically(FileName, FileBytes()); }

// --- Reading -------------------------------------------------------------------

namespace {

// Reads items 4 to 19 of a file of version V into a cleared network.
class TNetworkFileReader {
public:
    // The network must already be cleared, as Load does through clearWhole. The reader keeps
    // references to the network and the stream and its own copy of the version text.
    TNetworkFileReader(TNetwork &network, TStream &stream, std::string version)
        : n_(network), s_(stream), v_(std::move(version))
    {
    }

    // The reading order mirrors Save. One budget_ is shared by the pipes, the default pipe and the
    // background pictures, so every picture of the file draws on a single budget.
    void ReadBody()
    {
        readDrawingMode();
        readFluidZones();
        n_.NodeSet.Load(s_, v_);
        n_.PipeSet.Load(s_, v_, &budget_);
        readLinks(n_.NodeLinks, n_.NodeLinksCount, "link");
        readLinks(n_.NodeLinksClosedPipe, n_.NodeLinksClosedPipeCount, "closed-pipe link");
        readLoops();
        readSettings();
        // Files below DefaultPipeLayoutVersion have their default pipe read in the first layout,
        // whatever their own version.
        n_.ConfigOptions.DefaultPipe->Load(s_, from(DefaultPipeLayoutVersion) ? v_ : FirstPipeLayoutVersion,
                                           &budget_);
        readFreeTexts();
        if (from(BackgroundImagesVersion))
            readBackgroundImages();
    }

private:
    // This is true when the file's version is at least the given gate.
    bool from(const char *gate) const { return VersionAtLeast(v_, gate); }

    void readDrawingMode()
    {
        // Below the gate, the drawing fields keep the values Clear gave them.
        if (!from(DrawingModeVersion))
            return;
        n_.IsometricDrawing = s_.ReadBool();
        n_.MetaFileDrawing_XGridSpacing = s_.ReadInt32();
        n_.MetaFileDrawing_YGridSpacing = s_.ReadInt32();
        n_.IsometricXRadAng = s_.ReadDouble();
        n_.IsometricYRadAng = s_.ReadDouble();
        n_.SymbolScale = s_.ReadDouble();
    }

    void readFluidZones()
    {
        // Clear has reset all zones to water with their table colours.
        if (!from(FluidZonesVersion)) {
            // Older files hold a single fluid with no count and no colour. It goes into zone 1,
            // and zone 1 keeps its table colour.
            n_.FluidZones[1].Fluid.Load(s_, v_);
            n_.FluidZonesCount = 1;
            return;
        }
        const std::int32_t count = s_.ReadInt32();
        // At least one zone is required, because zone 1 always holds a fluid, for example the one
        // the early flow-balance conversion reads.
        if (count < 1 || count > TNetwork::MaxFluidZones)
            throw ENetworkFileFormat("fluid zone count " + std::to_string(count) + " outside 1 to " +
                                     std::to_string(TNetwork::MaxFluidZones));
        for (int i = 1; i <= count; ++i) {
            TFluidZone &zone = n_.FluidZones[static_cast<std::size_t>(i)];
            zone.Fluid.Load(s_, v_);
            zone.Color = s_.ReadInt32();
        }
        n_.FluidZonesCount = count;
    }

    // Every link joins two nodes in use by a pipe in use, and no pipe stands
    // in more than one link of the two tables.
    void readLinks(TNetwork::TNodeLinks &links, std::int32_t &count, const char *what)
    {
        // linkedPipes_ lives in the reader, so the duplicate check spans both tables. For example,
        // pipe 5 named in link 2 and again in closed-pipe link 1 throws "pipe 5 is linked twice".
        const int stored = readCount(s_, TNetwork::MaxLinks, what);
        for (int i = 1; i <= stored; ++i) {
            TNodeLink link;
            link.FromNodeId = s_.ReadInt32();
            link.ToNodeId = s_.ReadInt32();
            link.PipeId = s_.ReadInt32();
            if (!n_.NodeSet.NodeArray.IsUsed(link.FromNodeId) || !n_.NodeSet.NodeArray.IsUsed(link.ToNodeId))
                throw ENetworkFileFormat(std::string(what) + " " + std::to_string(i) + " names a node not in use");
            if (!n_.PipeSet.PipeArray.IsUsed(link.PipeId))
                throw ENetworkFileFormat(std::string(what) + " " + std::to_string(i) + " names a pipe not in use");
            // linkedPipes_ has MaxPipes + 1 entries, so a pipe id that passed IsUsed indexes it
            // directly.
            if (linkedPipes_.at(static_cast<std::size_t>(link.PipeId)))
                throw ENetworkFileFormat("pipe " + std::to_string(link.PipeId) + " is linked twice");
            linkedPipes_.at(static_cast<std::size_t>(link.PipeId)) = true;
            links[static_cast<std::size_t>(i)] = link;
        }
        // The count is set only after every link has passed its checks.
        count = stored;
    }

    // The loop store: its entries come back, the per-loop counts stay 0
    // until the loops are generated again.
    void readLoops()
    {
        const int count = readCount(s_, TNetwork::MaxLoops, "loop");
        // The size is computed in 64 bits, and the whole block is refused before any entry is
        // stored if it would run past the end of the stream.
        const std::int64_t bytes = static_cast<std::int64_t>(count) * TNetwork::MaxLoopPipes * 4;
        if (bytes > s_.Remaining())
            throw ENetworkFileFormat("loops run past the end of the file");
        for (int loop = 1; loop <= count; ++loop) {
            auto &entries = n_.PipeLoops.at(static_cast<std::size_t>(loop));
            for (int entry = 1; entry <= TNetwork::MaxLoopPipes; ++entry) {
                const std::int32_t pipeId = s_.ReadInt32();
                // Any id from 0 to MaxPipes is accepted, and 0 is included. Ids are not checked
                // against the pipes in use, unlike the links.
                if (pipeId < 0 || pipeId > TNetwork::MaxPipes)
                    throw ENetworkFileFormat("loop " + std::to_string(loop) + " holds pipe id " +
                                             std::to_string(pipeId));
                entries[static_cast<std::size_t>(entry)] = pipeId;
            }
        }
        n_.PipeLoopsCount = count;
    }

    void readSettings()
    {
        TConfigOptions &c = n_.ConfigOptions;
        // PressureGage is the highest pressure reference accepted.
        c.PressureReference = s_.ReadEnum<TPressureReference>(PressureGage);
        c.Atmosphere_bar_a = s_.ReadDouble();
        // These sixteen units are present in every file version.
        for (TUnit *unit : {&c.UnitOfAtmosphere, &c.UnitOfLength, &c.UnitOfDiameter, &c.UnitOfRoughness,
                            &c.UnitOfFlow, &c.UnitOfVelocity, &c.UnitOfPressureLoss, &c.UnitOfWeight, &c.UnitOfArea,
                            &c.UnitOfVolume, &c.UnitOfSurfacePressure, &c.UnitOfLiquidLevel, &c.UnitOfElevation,
                            &c.UnitOfTemperature, &c.UnitOfPressure, &c.UnitOfDensity})
            *unit = readUnit(s_);
        // Below this gate, Load derives the mass-flow and energy units after the body has been
        // read.
        if (from(FluidZonesVersion)) {
            c.UnitOfMassFlow = readUnit(s_);
            c.UnitOfEnergy = readUnit(s_);
        }
        // Below this gate, Load chooses the gas-flow unit and its model from the mass-flow unit.
        if (from(GasFlowUnitVersion)) {
            c.UnitOfGasFlow = readUnit(s_);
            c.GasFlowTemperaturePressureModel =
                s_.ReadEnum<TGasFlowTemperaturePressureModel>(TGasFlowTemperaturePressureModelCount - 1);
        }
        for (bool *flag : {&c.ShowPipeId, &c.ShowPipeName, &c.ShowPipeDiam, &c.ShowPipeLength,
                           &c.ShowComponentName, &c.ShowFlowControlName, &c.ShowFittingsValves,
                           &c.ShowFittingsBends, &c.ShowFittingsKValue, &c.ShowPumpName, &c.ShowPumpDistance,
                           &c.ShowPumpElevation, &c.ShowNodeId, &c.ShowNodeName, &c.ShowNodeElevation,
                           &c.ShowNodeTankInfo, &c.ShowPipeFlowRate})
            *flag = s_.ReadBool();
        // Flags that an older file lacks are set to false.
        c.ShowPipeMassFlowRate = from(FluidZonesVersion) ? s_.ReadBool() : false;
        c.ShowPipeGasFlowRate = from(GasFlowUnitVersion) ? s_.ReadBool() : false;
        for (bool *flag : {&c.ShowPipeVelocity, &c.ShowPipePressureLoss, &c.ShowFittingsNothing,
                           &c.ShowFittingsPressureLoss, &c.ShowPumpNothing, &c.ShowPumpHead, &c.ShowPumpNPSHa,
                           &c.ShowNodeNothing, &c.ShowNodePressure})
            *flag = s_.ReadBool();
        if (from(TextSizesVersion)) {
            c.DefaultTextSize = s_.ReadInt32();
            c.DemandTextSize = s_.ReadInt32();
            c.NodeLabelSpacingY = s_.ReadInt32();
        } else {
            c.DefaultTextSize = 7;
            c.DemandTextSize = 8;
            c.NodeLabelSpacingY = 11;
        }
        if (from(MethodChoiceVersion)) {
            c.MethodOfSolution = s_.ReadEnum<TMethodOfSolution>(TMethodOfSolutionCount - 1);
            c.MethodOfCalculationNonCompressible = s_.ReadEnum<TMethodOfCalculationNonCompressible>(
                TMethodOfCalculationNonCompressibleCount - 1);
            c.MethodOfCalculationCompressible =
                s_.ReadEnum<TMethodOfCalculationCompressible>(TMethodOfCalculationCompressibleCount - 1);
            c.GasSystemCheckFinalNodeBalanceUsePercent = s_.ReadBool();
        } else {
            c.MethodOfSolution = LinearTheoryThenNewton;
            c.MethodOfCalculationNonCompressible = DarcyWeisbachEquation;
            c.MethodOfCalculationCompressible = CompleteIsothermalFlowEquation;
            c.GasSystemCheckFinalNodeBalanceUsePercent = true;
        }
        if (from(MethodParametersVersion))
            readCalculationSettings();
        else
            readEarlyCalculationSettings();
        // This floor applies after both calculation-setting readers, so a stored zero or a tiny
        // tolerance is replaced with 0.000018.
        if (c.NodeBalancingToleranceFinal_bar < 0.000001)
            c.NodeBalancingToleranceFinal_bar = 0.000018;
        // Below this gate, the colour fields keep the values Clear gave them.
        if (from(ResultsColorsVersion)) {
            c.UseResultsColors = s_.ReadBool();
            c.ResultsColor1 = s_.ReadInt32();
            c.ResultsColor2 = s_.ReadInt32();
            c.ResultsColor3 = s_.ReadInt32();
            c.ResultsColorItem = s_.ReadEnum<TResultsColorItemEnum>(TResultsColorItemEnumCount - 1);
        }
    }

    // Both bounds are inclusive, so readParameters(37, 37) reads exactly one value.
    void readParameters(int first, int last)
    {
        for (int i = first; i <= last; ++i)
            n_.ConfigOptions.CalculationParameters[static_cast<std::size_t>(i)] = s_.ReadDouble();
    }

    void setParameter(int index, double value)
    {
        n_.ConfigOptions.CalculationParameters[static_cast<std::size_t>(index)] = value;
    }

    // Files before the per-method warning parameters hold one NPSH tolerance
    // and one pair of velocity limits; every method takes them.
    void copyWarningParameters()
    {
        const auto &p = n_.ConfigOptions.CalculationParameters;
        const double npsh = p[3], liquidVelocity = p[4], gasVelocity = p[5];
        for (int i : {17, 28})
            setParameter(i, npsh);
        for (int i : {18, 29})
            setParameter(i, liquidVelocity);
        for (int i : {19, 30, 37, 45})
            setParameter(i, gasVelocity);
    }

    // When per-method warnings are present, the ranges read 0 to 45 straight through. Otherwise
    // the per-method slots are skipped and 3 to 5 come last. For example, a 7.02 file reads 0–2,
    // 6–16, 20–27, 31–36 and 38–44, then sets efficiency to 1.0 and the Z settings to defaults,
    // reads the tolerance, then reads 3–5 and copies them.
    void readCalculationSettings()
    {
        TConfigOptions &c = n_.ConfigOptions;
        const bool perMethodWarnings = from(GroupWarningParametersVersion);
        readParameters(0, 2);
        if (perMethodWarnings)
            readParameters(3, 5);
        readParameters(6, 16);
        if (perMethodWarnings)
            readParameters(17, 19);
        readParameters(20, 27);
        if (perMethodWarnings)
            readParameters(28, 30);
        readParameters(31, 36);
        if (perMethodWarnings)
            readParameters(37, 37);
        // Only files of exactly this version carry these 8 bytes, between parameters 37 and 38.
        if (v_ == ExtraBytesOnlyVersion)
            s_.Skip(8);
        readParameters(38, 44);
        if (perMethodWarnings)
            readParameters(45, 45);
        c.PipelineEfficiencyE = from(PipelineEfficiencyVersion) ? s_.ReadDouble() : 1.0;
        if (perMethodWarnings) {
            c.ZCompressibilityModel = s_.ReadEnum<TZCompressibilityModel>(TZCompressibilityModelCount - 1);
            c.ZCompressibilityFactor = s_.ReadDouble();
            // A stored factor of zero is replaced with 1.0.
            if (c.ZCompressibilityFactor == 0)
                c.ZCompressibilityFactor = 1.0;
        } else {
            c.ZCompressibilityModel = IdealGasLawModel;
            c.ZCompressibilityFactor = 1.0;
        }
        // readSettings then applies its floor to this value.
        c.NodeBalancingToleranceFinal_bar = s_.ReadDouble();
        if (!perMethodWarnings) {
            readParameters(3, 5);
            copyWarningParameters();
        }
    }

    // One set of values for all methods.
    void readEarlyCalculationSettings()
    {
        // Each stored value is written into both Newton-Darcy variants, DischargeEst and Linear.
        TConfigOptions &c = n_.ConfigOptions;
        double flowBalance_kgs = s_.ReadDouble();
        // Files older than fluid zones store the flow balance as a volume flow. It is converted to
        // kg/s with zone 1's density at fixed reference conditions. Zone 1 is already loaded,
        // because readFluidZones runs before readSettings.
        if (!from(FluidZonesVersion)) {
            const TFluid &fluid = n_.FluidZones[1].Fluid;
            flowBalance_kgs =
                convertFlowUnit(unt_m3_sec, unt_kg_sec, std_15degC_101325Pa, flowBalance_kgs, fluid.density_kgs_m3,
                                0, 288.15, 1.01325);
        }
        setParameter(NewtonDarcyFromLinearMinFlowBalanceKgPerSec, flowBalance_kgs);
        setParameter(NewtonDarcyFromDischargeEstMinFlowBalanceKgPerSec, flowBalance_kgs);
        const double loopInitial_bar = s_.ReadDouble();
        setParameter(NewtonDarcyFromDischargeEstMinLoopHeadBalanceInitialBar, loopInitial_bar);
        setParameter(NewtonDarcyFromLinearMinLoopHeadBalanceInitialBar, loopInitial_bar);
        const double loopFinal_bar = s_.ReadDouble();
        setParameter(NewtonDarcyFromDischargeEstMinLoopHeadBalanceFinalBar, loopFinal_bar);
        setParameter(NewtonDarcyFromLinearMinLoopHeadBalanceFinalBar, loopFinal_bar);
        // The default is 1.8 times the final loop balance. For example, a loop final of 0.01 gives
        // 0.018. Files from EarlyToleranceVersion store the value instead.
        c.NodeBalancingToleranceFinal_bar = 1.8 * loopFinal_bar;
        if (from(EarlyToleranceVersion))
            c.NodeBalancingToleranceFinal_bar = s_.ReadDouble();
        // From this gate on, 8 bytes stand here and are skipped.
        if (from(EarlySkippedValueVersion))
            s_.Skip(8);
        // Iteration counts are stored as int32 but kept as double parameters.
        const double iterationsInitial = s_.ReadInt32();
        setParameter(NewtonDarcyFromDischargeEstMaxIterationsInitial, iterationsInitial);
        setParameter(NewtonDarcyFromLinearMaxIterationsInitial, iterationsInitial);
        const double iterationsFinal = s_.ReadInt32();
        setParameter(NewtonDarcyFromDischargeEstMaxIterationsFinal, iterationsFinal);
        setParameter(NewtonDarcyFromLinearMaxIterationsFinal, iterationsFinal);
        const double deltaFinal = s_.ReadDouble();
        setParameter(NewtonDarcyFromDischargeEstDeltaMultiperFinal, deltaFinal);
        setParameter(NewtonDarcyFromLinearDeltaMultiperFinal, deltaFinal);
        // The stored order is 6 and 7, then the NPSH tolerance, then 4 and 5. The NPSH tolerance
        // defaults to 20.0 below its gate.
        readParameters(6, 7);
        setParameter(3, from(EarlyNpshToleranceVersion) ? s_.ReadDouble() : 20.0);
        readParameters(4, 5);
        copyWarningParameters();
        if (from(EarlyDensityToleranceVersion)) {
            const double densityTolerance = s_.ReadDouble();
            // A single stored density tolerance is given to parameters 2, 16 and 27.
            for (int i : {2, 16, 27})
                setParameter(i, densityTolerance);
        }
        // Early files have no efficiency or Z settings, so the defaults are set here.
        c.PipelineEfficiencyE = 1.0;
        c.ZCompressibilityModel = IdealGasLawModel;
        c.ZCompressibilityFactor = 1.0;
    }

    void readFreeTexts()
    {
        // Each free text reads its own record with the file's version.
        const int count = readCount(s_, TNetwork::MaxFreeTexts, "free text");
        for (int i = 1; i <= count; ++i)
            n_.FreeTexts[static_cast<std::size_t>(i)].Load(s_, v_);
        n_.FreeTextsCount = count;
    }

    void readBackgroundImages()
    {
        const int count = readCount(s_, TNetwork::MaxBackgroundImages, "background image");
        // The pictures are decoded only after all are read and their sizes
        // measured against the file's budget: a small file of huge run-length
        // pictures must not take the machine's memory. A picture beyond it is
        // left out with its adjusted copy; the others keep their order.
        std::vector<std::array<std::vector<std::uint8_t>, 2>> pictures;
        // kept counts the admitted images, which fill slots from 1 with no gaps.
        int kept = 0;
        for (int i = 1; i <= count; ++i) {
            std::array<std::vector<std::uint8_t>, 2> picture;
            for (std::vector<std::uint8_t> &blob : picture)
                blob = ReadPictureBlob(s_);
            TBackgroundImage read;
            read.ImageX = s_.ReadInt32();
            read.ImageY = s_.ReadInt32();
            read.ImageStretchWidth = s_.ReadInt32();
            read.ImageStretchHeight = s_.ReadInt32();
            read.DisplayLayer = s_.ReadInt32();
            read.ImageOpacity = s_.ReadInt32();
            read.UseGreyScale = s_.ReadBool();
            read.HideImage = s_.ReadBool();
            // These are the pixel counts the blobs declare, measured without decoding them.
            const std::int64_t pixels = BmpDeclaredPixels(picture[0]);
            const std::int64_t adjustedPixels = BmpDeclaredPixels(picture[1]);
            // The budget is changed only when both pictures fit, so an image whose second picture
            // does not fit takes nothing. LeaveOut reports adjustedPixels when the trial still
            // admits pixels, and pixels otherwise.
            TPictureBudget trial = budget_;
            if (!trial.TakeDecoded(pixels) || !trial.TakeDecoded(adjustedPixels)) {
                budget_.LeaveOut("background picture " + std::to_string(i),
                                 trial.AdmitsPicture(pixels) ? adjustedPixels : pixels);
                continue;
            }
            budget_ = std::move(trial);
            ++kept;
            TBackgroundImage &image = n_.BackgroundImages[static_cast<std::size_t>(kept)];
            // The bitmaps are allocated here, and decoded only in the second loop.
            image.Bitmap = std::make_unique<TBitmap>();
            image.BitmapAdjusted = std::make_unique<TBitmap>();
            // Counted before its pictures are decoded, so that a failure frees them.
            n_.BackgroundImagesCount = kept;
            image.ImageX = read.ImageX;
            image.ImageY = read.ImageY;
            image.ImageStretchWidth = read.ImageStretchWidth;
            image.ImageStretchHeight = read.ImageStretchHeight;
            image.DisplayLayer = read.DisplayLayer;
            image.ImageOpacity = read.ImageOpacity;
            image.UseGreyScale = read.UseGreyScale;
            image.HideImage = read.HideImage;
            // A loaded image starts unselected, with its origin at its stored position.
            image.Selected = false;
            image.OrigX = image.ImageX;
            image.Origy = image.ImageY;
            // pictures[i - 1] belongs to slot i.
            pictures.push_back(std::move(picture));
        }
        // Each image is decoded into its bitmaps and converted to 24-bit.
        for (int i = 1; i <= kept; ++i) {
            TBackgroundImage &image = n_.BackgroundImages[static_cast<std::size_t>(i)];
            auto &picture = pictures[static_cast<std::size_t>(i - 1)];
            BitmapFromPictureBlob(picture[0], *image.Bitmap);
            BitmapFromPictureBlob(picture[1], *image.BitmapAdjusted);
            image.Bitmap->SetPixelFormat(TPixelFormat::pf24bit);
            image.BitmapAdjusted->SetPixelFormat(TPixelFormat::pf24bit);
            // The blobs are released as soon as they are decoded, so memory falls while the loop
            // runs.
            picture = {};
        }
    }

public:
    // The pictures left out of the file, each named as the user finds it.
    std::vector<std::string> LeftOutPictures() const
    {
        // The owner is found by comparing the stored Holder with the default pipe's pump, then
        // with each used pipe's pump, and the first match wins. This depends on the pipes as
        // loaded, so Load calls it before any items are deleted. Entries with no matching pump
        // keep their own text, and the first letter is made upper case.
        std::vector<std::string> names;
        for (const TLeftOutPicture &picture : budget_.LeftOut()) {
            std::string owner;
            if (picture.Holder == &n_.ConfigOptions.DefaultPipe->Pump)
                owner = "The pump of the default pipe: its ";
            for (int id = 1; id <= TNetwork::MaxPipes && owner.empty(); ++id)
                if (n_.PipeSet.PipeArray.IsUsed(id) && picture.Holder == &n_.PipeSet.GetPipe(id).Pump)
                    owner = "The pump of pipe " + std::to_string(id) + ": its ";
            std::string what = owner.empty() ? picture.What : owner + picture.What;
            what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
            names.push_back(what + ", of " + PixelCountText(picture.Pixels));
        }
        return names;
    }

private:
    // The network being filled, the source stream and the file's version text.
    TNetwork &n_;
    TStream &s_;
    const std::string v_;
    // Every picture of the file: the pumps' sheets and logos, the background
    // pictures and their adjusted copies, and those left out.
    TPictureBudget budget_;
    // Indexed by pipe id from 0 to MaxPipes. It is set when a pipe appears in either link table.
    std::vector<bool> linkedPipes_ = std::vector<bool>(TNetwork::MaxPipes + 1, false);
};

} // namespace

// The steps run in this order: clear, read the header, skip the reserved bytes, check that the
// version is a number and not newer than CurrentVersion, skip one byte, read the body, and require
// the stream to end. Then old files get derived settings, pipes are refreshed, notices are shown
// and off-screen items are removed. It returns true on success. Any exception shows
// FormatErrorMessage, clears the network and returns false.
bool TNetwork::Load(TStream &TheFileStream)
{
    clearWhole(*this);
    try {
        FileHeader.Load(TheFileStream);
        const std::string version = FileHeader.VersionReference;
        if (VersionAtLeast(version, ReservedHeaderVersion))
            TheFileStream.Skip(ReservedHeaderBytes);

        // The version text is put into the user's decimal separator before IsRealText tests it as
        // a number.
        const char separator = userDecimalSeparator();
        std::string numberText = version;
        NormaliseDecimalSeparator(numberText, separator);
        if (!IsRealText(numberText, separator)) {
            UserInterface->ShowMessage(TMessageKind::Information, FormatErrorMessage);
            clearWhole(*this);
            return false;
        }
        // This refuses a file whose version is above CurrentVersion.
        if (VersionBelow(CurrentVersion, version)) {
            UserInterface->ShowMessage(TMessageKind::Information,
                                       "The file was produced by Tessaran version " + version + "\r\r" +
                                           "and cannot be read this copy of Tessaran, version " + CurrentVersion +
                                           "\r\r");
            clearWhole(*this);
            return false;
        }

        // This is the single byte Save writes after the reserved bytes.
        TheFileStream.Skip(1);
        TNetworkFileReader reader(*this, TheFileStream, version);
        reader.ReadBody();
        // The names are taken now, while the pipes are as loaded and before any deletion changes
        // them.
        const std::vector<std::string> leftOut = reader.LeftOutPictures();
        // Bytes after a whole network mean the file is not what it claims to be.
        if (TheFileStream.Remaining() != 0)
            throw ENetworkClass("bytes after the end of the network");

        TConfigOptions &c = ConfigOptions;
        // The colour key is shown exactly when results colours are in use.
        c.ShowResultsColorKey = c.UseResultsColors;
        if (VersionBelow(version, FluidZonesVersion)) {
            c.UnitOfMassFlow = massFlowUnitForFlowUnit(c.UnitOfFlow, c.UnitOfDensity);
            // Flow units whose enum value lies from unt_m3_sec to unt_L_hour get unt_KW, and all
            // others get unt_HP. This depends on the order of TUnit.
            c.UnitOfEnergy = (c.UnitOfFlow >= unt_m3_sec && c.UnitOfFlow <= unt_L_hour) ? unt_KW : unt_HP;
        }
        if (VersionBelow(version, GasFlowUnitVersion)) {
            // For files below FluidZonesVersion, this reads the mass-flow unit derived just above,
            // so the two blocks must stay in this order.
            if (isMetricUnit(c.UnitOfMassFlow)) {
                c.UnitOfGasFlow = unt_SCMH;
                c.GasFlowTemperaturePressureModel = std_15degC_101325Pa;
            } else {
                c.UnitOfGasFlow = unt_SCFM;
                c.GasFlowTemperaturePressureModel = std_68degF_14pt696Psi;
            }
        }
        // Older files that colour results by flow are switched to colour by velocity.
        if (VersionBelow(version, MethodParametersVersion) && c.ResultsColorItem == ResultsFlow)
            c.ResultsColorItem = ResultsVelocity;

        // Pump curves and component heads follow the density of each pipe's zone.
        bool anyComponent = false;
        // Only pipes named in a link table are refreshed. anyComponent records whether any of them
        // holds a pressure component.
        auto refreshPipe = [&](int pipeId) {
            TPipe &pipe = GetPipe(pipeId);
            const double density = GetPipeFluid(pipeId).density_kgs_m3;
            pipe.Pump.UpdateToStoredFluidHeadIfDisplaySetFluidHead(density);
            pipe.Pump.calcPumpCurves(density);
            pipe.ComponentPressure.UpdateToStoredFluidHeadIfDisplaySetFluidHead(density);
            if (pipe.ComponentPressureCount > 0)
                anyComponent = true;
        };
        for (int i = 1; i <= NodeLinksCount; ++i)
            refreshPipe(NodeLinks[static_cast<std::size_t>(i)].PipeId);
        for (int i = 1; i <= NodeLinksClosedPipeCount; ++i)
            refreshPipe(NodeLinksClosedPipe[static_cast<std::size_t>(i)].PipeId);

        // This matches only these exact version texts, and only when a refreshed pipe has
        // components.
        if ((version == "4.10" || version == "4.11") && anyComponent)
            UserInterface->ShowMessage(
                TMessageKind::Warning,
                "The system being loaded was saved with a previous version of Tessaran: Version " + version +
                    "\r\r" + "Due to a specific issue with program release " + version + ", " +
                    "pressure loss component data could have been saved incorrectly." + "\r\r" +
                    "Pressure loss component data means the data associated with a Fixed Loss Component or "
                    "Curve Loss Component on a pipe." +
                    "\r\r" +
                    "Most systems will be unaffected by this issue however as a precaution we recommend that "
                    "you should" +
                    "\r" + "REVIEW ANY PRESSURE LOSS COMPONENTS IN YOUR SYSTEM TO ENSURE THE DATA IS VALID." +
                    " " + "\r");

        // Off-screen items are selected and then deleted after the warning. This runs after
        // LeftOutPictures has already named the pumps.
        if (ExistsNodeOffScreen()) {
            UserInterface->ShowMessage(
                TMessageKind::Warning,
                std::string("The system has nodes that have been moved off the visible grid.") + "\r\r" +
                    "In previous versions of the software, the selection tool did not stop the user if they "
                    "attempted to move items off the grid." +
                    "\r\r" + "Any pipes or nodes that are not within the visible grid area will be removed. " +
                    "\r");
            SelectItemsOffScreen();
            DeleteSelectedItems();
        }

        // This runs after the deletion, so its notice concerns the network as it remains.
        CheckLoadOfOldSystemVersion();

        // These run after the unit derivations above, so they see the final units.
        SetAllFlowControlEquivalentMassFlowRates();
        SetAllPumpAtSetFlowRateEquivalentMassFlowRates();
        SetAllComponentEquivalentMassFlowRates();
        SetDefaultReportOptionPipeData();
        SetAllDemandFlowsMasterUnitToUseGasFlowUnitIfCurrentlyGasAndUseVolumetricFlowUnit();
        SetAllDemandFlowsMasterUnitToUseMassFlowUnitIfCurrentlyLiquidAndUseGasFlowUnit();

        // The network opens whole; only the pictures beyond the limits stay out.
        if (!leftOut.empty())
            UserInterface->ShowMessage(TMessageKind::Information, LeftOutPicturesMessage(leftOut));
    } catch (...) {
        // Every failure lands here, from the checks, the stream or the item loaders, and the
        // network is left cleared.
        UserInterface->ShowMessage(TMessageKind::Information, FormatErrorMessage);
        clearWhole(*this);
        return false;
    }
    return true;
}

void TNetwork::CheckLoadOfOldSystemVersion()
{
    // The notice is shown only when the file's version is not above OldSystemNoticeVersion and
    // TestResultsMode returns 0. Newer files return at once.
    const std::string &version = FileHeader.VersionReference;
    if (VersionBelow(OldSystemNoticeVersion, version) || UserInterface->TestResultsMode() != 0)
        return;
    UserInterface->ShowMessage(
        TMessageKind::Information,
        "The system being loaded was saved with an old version of the software (version " + version + ")" + "\r\r" +
            "Note: The current version (" + CurrentVersion + ") requires the following:" + "\r\r" +
            "  1. Fittings are specified at the start or end of a pipe" + "\r" +
            "  2. Pumps are specified at the start of a pipe" + "\r" +
            "  3. Components are specified at the end of a pipe (for gas systems)" + "\r\r" +
            "The software will automatically update the position of these items." + "\r\r" +
            "In most cases any updates will not affect the calculations, however " +
            "updating a Pump's position may change the NPSH available calculation since previously " +
            "a component may have been positioned on the same pipe but in front of the pump. " + "\r\r" +
            "After loading, please check that the 'arrangement' of the model meets your requirements." + "\r\r");
}

} // namespace tessaran
