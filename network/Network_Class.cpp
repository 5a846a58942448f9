// The network's tables, lifecycle, free texts, fluid zones, background
// images and report-option forwarding.

#include "network/Network_Class.h"

#include "platform/Pascal.h"
#include "units/Units.h"

#include <cmath>

namespace tessaran {

namespace {

// Splits a text into lines the way a string list takes its text: CR, LF and
// CR LF all end a line, and a break at the very end adds no empty line.
std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // CR LF counts as one break: "a\r\nb" gives {"a","b"}, and "a\r\rb" gives
            // {"a","","b"}.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
        ++i;
    }
    // Text after the last break forms the last line. "a\n" gives {"a"}, "a\n\n" gives {"a",""},
    // and an empty text gives no lines.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace

// FreeTexts and PipeLoops get one extra entry because both are addressed from 1.
TNetwork::TNetwork()
    : FreeTexts(MaxFreeTexts + 1), PipeLoops(MaxLoops + 1), defaultPipe_(std::make_unique<TPipe>())
{
    // Must precede ResetDefaultPipeValues and Clear, since both write through this pointer into
    // defaultPipe_.
    ConfigOptions.DefaultPipe = defaultPipe_.get();
    ResetDefaultPipeValues();
    Clear();
}

// defaultPipe_, which ConfigOptions.DefaultPipe points into, is released with the network.
TNetwork::~TNetwork() = default;

void TNetwork::Clear()
{
    solvedSuccessful = false;
    HighlightPipeIdForNetworkFormTimer = 0;
    WarningCount = 0;
    CommentCount = 0;
    PipeLoopsMessagesOn = true;

    // Clears the node and pipe sets, the temporary items and the drawing mode, then every link
    // table and loop store, settings, texts, images, zones and report options.
    NodeSet.Clear();
    PipeSet.Clear();
    TempNode1.Clear();
    TempPipe1.Clear();
    SetNormalDrawing();

    NodeLinksCount = 0;
    NodeLinksFlowControlCount = 0;
    NodeLinksPumpAtSetFlowRateCount = 0;
    NodeLinksClosedPipeCount = 0;
    NodeLinksPreventBackflowCount = 0;
    // The saved table's count is the solver preparation's to restore.
    NodeLinks.fill({});
    NodeLinksClosedPipe.fill({});
    NodeLinksSaved.fill({});
    NodeLinksFlowControl.fill({});
    NodeLinksPumpAtSetFlowRate.fill({});
    NodeLinksPreventBackflow.fill({});

    PipeLoopsPipeCount.fill(0);
    for (auto &loop : PipeLoops)
        loop.Clear();
    PipeLoopsCount = 0;

    ConfigOptions.PressureReference = PressureGage;
    ConfigOptions.Atmosphere_bar_a = 1.01325;
    ConfigOptions.UnitOfAtmosphere = unt_Bar_A;
    // The units are set before ResetDefaults so it works from metric units and gauge pressure at
    // 1.01325 bar absolute.
    ConfigOptions.SetMetricUnits();
    ResetDefaultPipeValues();
    // Label flags, text sizes, tolerances, methods, compressibility, the
    // calculation parameters of all five methods and the results colours.
    ConfigOptions.ResetDefaults();

    // Read after ResetDefaults, so the guesses come from the default parameters.
    const auto &parameters = ConfigOptions.CalculationParameters;
    const double minVelocity = parameters[NewtonDarcyFromDischargeEstMinVelocity_mPerSec];
    const double maxVelocity = parameters[NewtonDarcyFromDischargeEstMaxVelocity_mPerSec];
    CurrentGuessFlowVelocity_ms = minVelocity;
    // Spaced evenly from min up to, but not reaching, max. With min 0.1 and max 10.1, entry 1 is
    // 0.1 and entry 100 is 10.0. Entry 0 is unused.
    for (int i = 1; i <= InitialGuessVelocityCount; ++i)
        NetworkClass_ArrayInitialGuessFlowVelocity_ms[static_cast<std::size_t>(i)] =
            minVelocity + (i - 1) * (maxVelocity - minVelocity) / InitialGuessVelocityCount;

    // Texts once made are cleared in place: the drawing and the text form
    // may hold one of them.
    FreeTextsCount = 0;
    // When the array has never been made, there are no texts to clear.
    if (FreeTexts.Made())
        for (std::size_t i = 0; i < FreeTexts.size(); ++i)
            FreeTexts[i].Clear();

    ClearBackgroundImages();

    CurrentFluidZone = 1;
    FluidZonesCount = 1;
    // Every zone slot is reset, not only the ones in use. The colours come from the 21-entry
    // table, whose entry 0 is never used.
    for (int i = 1; i <= MaxFluidZones; ++i) {
        auto &zone = FluidZones[static_cast<std::size_t>(i)];
        zone.Fluid.Clear();
        zone.Color = FluidZoneDefaultColors[static_cast<std::size_t>(i)];
        zone.ShowColor = true;
    }
    // The report's pipe columns depend on the kind of system, so they are
    // set once the zones are back to water rather than from the fluids of
    // the system being cleared away.
    ClearPDFReportOptions();

    // Both equation systems drop their results over the whole range 0..MaxDimension.
    MatrixEquations.ClearResults(0, TMatrixEquations::MaxDimension);
    MatrixEquationsFlowContinuity.ClearResults(0, TMatrixEquations::MaxDimension);
}

void TNetwork::ResetDefaultPipeValues()
{
    TPipe &pipe = *ConfigOptions.DefaultPipe;
    // Cleared first, so any field not set below takes TPipe's cleared value.
    pipe.Clear();
    pipe.Name = "Default Pipe";
    pipe.Length_m = 3.048;
    pipe.InnerDiameter_m = 0.10226;
    pipe.InnerRoughness_m = 0.000046;
    pipe.Material = "Steel";
    pipe.NominalDiameterMetric = 100;
    pipe.NominalDiameterMetricString = "100 mm";
    pipe.NominalDiameterImperialString = "4\"";
    pipe.SpecificationReference = "";
    pipe.ScheduleClass = "Sch. 40";
    pipe.OuterDiameter_m = 0.1143;
    pipe.WallThickness_m = 0.00602;
    pipe.WeightPerMetre_kg = 16.0751;
}

void TNetwork::ClearBackgroundImages()
{
    BackgroundImagesCount = 0;
    // Every slot up to the maximum has its bitmaps released and its layout reset, not only the
    // slots in use.
    for (int i = 1; i <= MaxBackgroundImages; ++i) {
        auto &image = BackgroundImages[static_cast<std::size_t>(i)];
        image.Bitmap.reset();
        image.BitmapAdjusted.reset();
        image.ImageX = 0;
        image.ImageY = 0;
        image.ImageStretchWidth = 400;
        image.ImageStretchHeight = 400;
        image.DisplayLayer = 2;
        image.ImageOpacity = 100;
        image.UseGreyScale = false;
        image.HideImage = false;
        image.Selected = false;
        image.OrigX = 0;
        image.Origy = 0;
    }
}

// Both drawing modes keep a 40-unit grid; normal drawing uses no rotation angles.
void TNetwork::SetNormalDrawing()
{
    IsometricDrawing = false;
    SymbolScale = 1.0;
    MetaFileDrawing_XGridSpacing = 40;
    MetaFileDrawing_YGridSpacing = 40;
    IsometricXRadAng = 0;
    IsometricYRadAng = 0;
}

void TNetwork::SetisometricDrawing()
{
    IsometricDrawing = true;
    SymbolScale = 1.2;
    MetaFileDrawing_XGridSpacing = 40;
    MetaFileDrawing_YGridSpacing = 40;
    // X is π/4 rad; Y is atan(0.5), about 0.4636 rad. Symbols are drawn 1.2 times larger.
    IsometricXRadAng = 0.7853981633974483;
    IsometricYRadAng = std::atan(0.5);
}

// The target copies this network's set through its own copy method.
void TNetwork::ExtractCopyOfPipeSet(TPipeSet &ToThePipeSet) const { ToThePipeSet.CopyPipeSet(PipeSet); }

void TNetwork::ExtractCopyOfNodeSet(TNodeSet &ToTheNodeSet) const { ToTheNodeSet.CopyNodeSet(NodeSet); }

// --- Nodes -------------------------------------------------------------------

int TNetwork::AddNode(const TNode &TheNode) { return NodeSet.AddNode(TheNode); }

void TNetwork::RemoveNode(int TheNodeId) { NodeSet.RemoveNode(TheNodeId); }

int TNetwork::GetNodeCount() const { return NodeSet.NumberOfNodesUsed(); }

int TNetwork::GetNextNodeId(int CurrentNodeId) const { return NodeSet.getNextNodeId(CurrentNodeId); }

int TNetwork::GetPreviousNodeId(int CurrentNodeId) const { return NodeSet.getPreviousNodeId(CurrentNodeId); }

int TNetwork::GetHighestNodeId() const { return NodeSet.getHighestNodeId(); }

int TNetwork::GetNodeIdFromName(const std::string &TheNodeName) const
{
    // A linear walk in NodeSet's id order. With duplicate names the first id wins. Returns -1 when
    // there is no match, where GetSelectedNodeId returns 0.
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id))
        if (GetNode(id).Name == TheNodeName)
            return id;
    return -1;
}

int TNetwork::ExistsNodeWithSamePosition(int X, int Y, int CurrentNodeId) const
{
    return NodeSet.ExistsNodeWithSamePosition(X, Y, CurrentNodeId);
}

int TNetwork::ExistsNodeWithinGivenDistance(int X, int Y, int xDistance, int yDistance, double OfScaleOrHigher,
                                            int CurrentNodeId) const
{
    return NodeSet.ExistsNodeWithinGivenDistance(X, Y, xDistance, yDistance, OfScaleOrHigher, CurrentNodeId);
}

// --- Pipes -------------------------------------------------------------------

int TNetwork::AddPipe(const TPipe &ThePipe) { return PipeSet.AddPipe(ThePipe); }

void TNetwork::RemovePipe(int ThePipeId) { PipeSet.RemovePipe(ThePipeId); }

int TNetwork::GetPipeIdFromName(const std::string &ThePipeName) const
{
    return PipeSet.GetPipeIdFromName(ThePipeName);
}

int TNetwork::GetPipeCount() const { return PipeSet.NumberOfPipesUsed(); }

int TNetwork::GetNextPipeId(int CurrentPipeId) const
{
    // Pipes are walked in NodeLinks order, not by id. Id 0 starts the walk and a return of 0 ends
    // it. Pipes in the closed table are not visited, and an unknown id also ends the walk.
    if (CurrentPipeId == 0)
        return NodeLinksCount > 0 ? NodeLinks[1].PipeId : 0;
    const int position = findLink(NodeLinks, NodeLinksCount, CurrentPipeId);
    if (position == 0 || position >= NodeLinksCount)
        return 0;
    return NodeLinks[static_cast<std::size_t>(position + 1)].PipeId;
}

int TNetwork::GetPreviousPipeId(int CurrentPipeId) const
{
    // The reverse walk: 0 returns the last link's pipe.
    if (CurrentPipeId == 0)
        return NodeLinksCount > 0 ? NodeLinks[static_cast<std::size_t>(NodeLinksCount)].PipeId : 0;
    const int position = findLink(NodeLinks, NodeLinksCount, CurrentPipeId);
    if (position <= 1)
        return 0;
    return NodeLinks[static_cast<std::size_t>(position - 1)].PipeId;
}

int TNetwork::GetHighestPipeId() const
{
    // The pipe of the last link. It is the largest id only while the table is in pipe-id order.
    return NodeLinksCount > 0 ? NodeLinks[static_cast<std::size_t>(NodeLinksCount)].PipeId : 0;
}

int TNetwork::GetNextClosedPipeId(int CurrentPipeId) const
{
    // The same walk as GetNextPipeId, over the closed-pipe table.
    if (CurrentPipeId == 0)
        return NodeLinksClosedPipeCount > 0 ? NodeLinksClosedPipe[1].PipeId : 0;
    const int position = findLink(NodeLinksClosedPipe, NodeLinksClosedPipeCount, CurrentPipeId);
    if (position == 0 || position >= NodeLinksClosedPipeCount)
        return 0;
    return NodeLinksClosedPipe[static_cast<std::size_t>(position + 1)].PipeId;
}

int TNetwork::GetPipeSelectedCount() const
{
    // Counts open pipes only.
    int count = 0;
    for (int i = 1; i <= NodeLinksCount; ++i)
        if (GetPipe(NodeLinks[static_cast<std::size_t>(i)].PipeId).Selected)
            ++count;
    return count;
}

void TNetwork::GetTStringsOfPipeIdForDropdownList(std::vector<std::string> &TheStrings) const
{
    // Open pipes come first, then closed ones. Ids are padded on the left to width 4: 7 gives
    // "Pipe:   7", while 12345 stays "Pipe:12345".
    auto add = [&TheStrings](int pipeId) {
        std::string id = std::to_string(pipeId);
        if (id.size() < 4)
            id.insert(0, 4 - id.size(), ' ');
        TheStrings.push_back("Pipe:" + id);
    };
    for (int i = 1; i <= NodeLinksCount; ++i)
        add(NodeLinks[static_cast<std::size_t>(i)].PipeId);
    for (int i = 1; i <= NodeLinksClosedPipeCount; ++i)
        add(NodeLinksClosedPipe[static_cast<std::size_t>(i)].PipeId);
}

// --- Selection counts ----------------------------------------------------------

int TNetwork::GetNumberOfNodesSelected() const
{
    // Counts nodes in NodeSet's id order.
    int count = 0;
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id))
        if (GetNode(id).Selected)
            ++count;
    return count;
}

int TNetwork::GetNumberOfItemsSelected() const
{
    // Items means selected nodes plus selected free texts; pipes are not counted.
    int count = GetNumberOfNodesSelected();
    for (int i = 1; i <= FreeTextsCount; ++i)
        if (GetFreeText(i).Selected)
            ++count;
    return count;
}

int TNetwork::GetSelectedNodeId() const
{
    // Returns the first selected node in id order, or 0 when none is selected.
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id))
        if (GetNode(id).Selected)
            return id;
    return 0;
}

// --- Free texts ------------------------------------------------------------------

int TNetwork::AddFreeText(const std::string &TheTextStrings, int x, int y, TColor TheColor, int TheSize,
                          TFontStyles TheStyle)
{
    // A full table returns 0. Otherwise a text's id is its position, so the new id equals the new
    // count.
    if (FreeTextsCount >= MaxFreeTexts)
        return 0;
    ++FreeTextsCount;
    TFreeText &text = GetFreeText(FreeTextsCount);
    text.TextStrings = splitLines(TheTextStrings);
    text.x = x;
    text.y = y;
    text.Color = TheColor;
    text.Size = TheSize;
    text.Style = TheStyle;
    return FreeTextsCount;
}

void TNetwork::RemoveFreeText(int FreeTextId)
{
    if (FreeTextId < 1 || FreeTextId > FreeTextsCount)
        return;
    // Later texts move down one place, so their ids change: removing 2 of 4 makes 3 become 2 and 4
    // become 3. The old last slot lies beyond the count afterwards.
    for (int i = FreeTextId; i < FreeTextsCount; ++i)
        GetFreeText(i).CopyFreeText(GetFreeText(i + 1));
    --FreeTextsCount;
}

// --- Fluid zones -------------------------------------------------------------------

const TFluid &TNetwork::GetPipeFluid(int ThePipeId) const
{
    int zone = GetPipe(ThePipeId).FluidZoneIndex;
    // A zone index outside 1..MaxFluidZones falls back to zone 1.
    if (zone < 1 || zone > MaxFluidZones)
        zone = 1;
    return FluidZones[static_cast<std::size_t>(zone)].Fluid;
}

int TNetwork::GetNodeFluidZoneIndex(int TheNodeId) const
{
    // A tank or end pressure takes the zone of the first link touching it. A joint takes the zone
    // of the first link leaving it, or else the first link entering it. Any other node, or one
    // with no link, gets zone 1.
    const TNodeType type = GetNode(TheNodeId).NodeType;
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
        const bool found = (type == Tank || type == EndPressure)
                               ? (link.FromNodeId == TheNodeId || link.ToNodeId == TheNodeId)
                               : (type == Joint && link.FromNodeId == TheNodeId);
        if (found)
            return GetPipe(link.PipeId).FluidZoneIndex;
    }
    if (type == Joint)
        for (int i = 1; i <= NodeLinksCount; ++i) {
            const TNodeLink &link = NodeLinks[static_cast<std::size_t>(i)];
            if (link.ToNodeId == TheNodeId)
                return GetPipe(link.PipeId).FluidZoneIndex;
        }
    return 1;
}

std::vector<int> TNetwork::NodeFluidZoneIndexes() const
{
    const auto at = [](int i) { return static_cast<std::size_t>(i); };
    const auto valid = [](int id) { return id >= 1 && id <= MaxNodes; };
    // The first link that touches, leaves and enters each node.
    std::vector<int> firstTouch(at(MaxNodes + 1), 0), firstOut(at(MaxNodes + 1), 0), firstIn(at(MaxNodes + 1), 0);
    for (int i = 1; i <= NodeLinksCount; ++i) {
        const TNodeLink &link = NodeLinks[at(i)];
        // A link whose two ends are the same node is recorded once.
        for (const int id : {link.FromNodeId, link.ToNodeId})
            if (valid(id) && firstTouch[at(id)] == 0)
                firstTouch[at(id)] = i;
        if (valid(link.FromNodeId) && firstOut[at(link.FromNodeId)] == 0)
            firstOut[at(link.FromNodeId)] = i;
        if (valid(link.ToNodeId) && firstIn[at(link.ToNodeId)] == 0)
            firstIn[at(link.ToNodeId)] = i;
    }
    std::vector<int> zones(at(MaxNodes + 1), 1);
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id)) {
        // Ids outside 1..MaxNodes are skipped, and their entries keep zone 1.
        if (!valid(id))
            continue;
        const TNodeType type = GetNode(id).NodeType;
        int k = 0;
        if (type == Tank || type == EndPressure)
            k = firstTouch[at(id)];
        else if (type == Joint)
            k = firstOut[at(id)] > 0 ? firstOut[at(id)] : firstIn[at(id)];
        if (k > 0)
            zones[at(id)] = GetPipe(NodeLinks[at(k)].PipeId).FluidZoneIndex;
    }
    return zones;
}

bool TNetwork::IsAllGasSystem() const
{
    // Only open links count; with none, zone 1's fluid decides. A mixed system is neither all gas
    // nor all liquid.
    if (NodeLinksCount == 0)
        return FluidZones[1].Fluid.FluidIsGas;
    for (int i = 1; i <= NodeLinksCount; ++i)
        if (!GetPipeFluid(NodeLinks[static_cast<std::size_t>(i)].PipeId).FluidIsGas)
            return false;
    return true;
}

bool TNetwork::IsAllLiquidSystem() const
{
    if (NodeLinksCount == 0)
        return !FluidZones[1].Fluid.FluidIsGas;
    for (int i = 1; i <= NodeLinksCount; ++i)
        if (GetPipeFluid(NodeLinks[static_cast<std::size_t>(i)].PipeId).FluidIsGas)
            return false;
    return true;
}

double TNetwork::GetNodeHGL(int TheNodeId) const
{
    const TNode &node = GetNode(TheNodeId);
    int zone = GetNodeFluidZoneIndex(TheNodeId);
    if (zone < 1 || zone > MaxFluidZones)
        zone = 1;
    const TFluid &fluid = FluidZones[static_cast<std::size_t>(zone)].Fluid;
    // The node's gauge pressure as a head of its zone's fluid, plus its elevation.
    return convertPressure(unt_Bar_G, unt_m_hd_fluid, node.Pressure_Bar_g, ConfigOptions.Atmosphere_bar_a,
                           fluid.density_kgs_m3) +
           node.Elevation_m;
}

// --- Background images ----------------------------------------------------------------

void TNetwork::DeleteBackgroundImage(int ImageIndex)
{
    // An index outside 1..BackgroundImagesCount is ignored.
    if (BackgroundImagesCount <= 0 || ImageIndex > BackgroundImagesCount || ImageIndex < 1)
        return;
    // When both bitmaps exist, the source is assigned into the existing destination object. A
    // missing source drops the destination.
    auto copyBitmap = [](std::unique_ptr<TBitmap> &to, const std::unique_ptr<TBitmap> &from) {
        if (from) {
            if (to)
                *to = *from;
            else
                to = std::make_unique<TBitmap>(*from);
        } else {
            to.reset();
        }
    };
    // Later images move down one place. Only the old last slot's bitmaps are released; its other
    // fields stay, beyond the count.
    for (int i = ImageIndex; i < BackgroundImagesCount; ++i) {
        auto &to = BackgroundImages[static_cast<std::size_t>(i)];
        const auto &from = BackgroundImages[static_cast<std::size_t>(i + 1)];
        copyBitmap(to.Bitmap, from.Bitmap);
        copyBitmap(to.BitmapAdjusted, from.BitmapAdjusted);
        to.ImageX = from.ImageX;
        to.ImageY = from.ImageY;
        to.ImageStretchWidth = from.ImageStretchWidth;
        to.ImageStretchHeight = from.ImageStretchHeight;
        to.DisplayLayer = from.DisplayLayer;
        to.ImageOpacity = from.ImageOpacity;
        to.UseGreyScale = from.UseGreyScale;
        to.HideImage = from.HideImage;
        to.Selected = from.Selected;
        to.OrigX = from.OrigX;
        to.Origy = from.Origy;
    }
    auto &last = BackgroundImages[static_cast<std::size_t>(BackgroundImagesCount)];
    last.Bitmap.reset();
    last.BitmapAdjusted.reset();
    --BackgroundImagesCount;
}

// --- Report options ---------------------------------------------------------------------

void TNetwork::ClearPDFReportOptions() { ReportOptions.ClearPDFReportOptions(IsAllGasSystem()); }

// The gas flag here, as in ClearPDFReportOptions and the save and load calls, is taken from the
// open links at the time of the call.
void TNetwork::SetDefaultReportOptionPipeData() { ReportOptions.SetDefaultReportOptionPipeData(IsAllGasSystem()); }

void TNetwork::SetDefaultReportOptionNodeData() { ReportOptions.SetDefaultReportOptionNodeData(); }

void TNetwork::SetDefaultReportOptionEnergyData() { ReportOptions.SetDefaultReportOptionEnergyData(); }

void TNetwork::SaveReportOptions(TStream &TheFileStream) const
{
    ReportOptions.SaveReportOptions(TheFileStream, IsAllGasSystem());
}

void TNetwork::LoadReportOptions(TStream &TheFileStream)
{
    // Loading also receives the user interface, unlike saving.
    ReportOptions.LoadReportOptions(TheFileStream, IsAllGasSystem(), *UserInterface);
}

void TNetwork::LoadReportOptionsFirstV638(TStream &TheFileStream)
{
    ReportOptions.LoadReportOptionsFirstV638(TheFileStream);
}

} // namespace tessaran
