#pragma once
// The model of one open system: the node and pipe tables, the link tables
// that join pipes to nodes, free texts, fluid zones, background images, the
// settings and report options, the drawing mode and the solver's work data.
//
// The main window owns one network per tab and one as the clipboard of copy
// and paste. Operations are split by concern over several source files:
// Network_Class.cpp (tables, lifecycle, zones, images), Network_Links.cpp
// (link tables and topology queries), Network_Selection.cpp (selection,
// edits and geometry tests) and Network_Transforms.cpp (extents, grid snap,
// view conversions, rotations).

#include "model/FileHeader.h"
#include "model/Free_Text_Class.h"
#include "model/Fluid_Class.h"
#include "model/Node_Class.h"
#include "model/Node_Set_Class.h"
#include "model/Pipe_Class.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"
#include "model/Pipe_Set_Class.h"
#include "network/Config_Options.h"
#include "network/Matrix_Equations.h"
#include "network/Network_States.h"
#include "network/Report_Options.h"
#include "network/User_Interface_Seam.h"
#include "platform/Bitmap.h"
#include "platform/Graphics.h"
#include "platform/On_Demand_Array.h"
#include "units/Calculation_Enums.h"

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaran {

class TStream;

class ENetworkClass : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One pipe between two nodes; a positive flow runs from FromNodeId to ToNodeId.
struct TNodeLink {
    std::int32_t FromNodeId = 0;
    std::int32_t ToNodeId = 0;
    std::int32_t PipeId = 0;
    friend bool operator==(const TNodeLink &, const TNodeLink &) = default;
};

// A pipe that carries a flow control during a calculation, with the joint
// node and pipe copy inserted for a pressure-reducing or back-pressure valve
// (0 for a flow-control valve).
struct TFlowControlLink {
    std::int32_t FromNodeId = 0;
    std::int32_t ToNodeId = 0;
    std::int32_t PipeId = 0;
    std::int32_t ControlNodeId = 0;
    std::int32_t ControlPipeId = 0;
    TControlType ControlType = FCV;
    friend bool operator==(const TFlowControlLink &, const TFlowControlLink &) = default;
};

// One node's entry in the work table of the loop finder's path search.
struct TShortestPathEntry {
    std::int32_t Distance = 2147483647; // pipes from the search's start node
    std::int32_t PreviousNodeId = 0;    // where the shortest path comes from
    std::int32_t PipeId = 0;            // the pipe between that node and this one
    bool Visited = false;               // the distance is final
};

// The pipe ids of one stored loop, addressed 1.. in walking order. Entries
// past those written read 0; writing past the end lengthens the loop's
// storage, so loops hold only what they use and move as a whole.
class TPipeLoopEntries {
public:
    std::int32_t operator[](std::size_t entry) const { return entry < pipes_.size() ? pipes_[entry] : 0; }
    std::int32_t &operator[](std::size_t entry)
    {
        if (entry >= pipes_.size())
            pipes_.resize(entry + 1, 0);
        return pipes_[entry];
    }
    // Every entry 0 again; the storage is kept for the next loop.
    void Clear() { pipes_.clear(); }
    // The whole loop written at once: entries 0.. from first to last.
    void Assign(const std::int32_t *first, const std::int32_t *last) { pipes_.assign(first, last); }
    // Entries 0..Size()-1 as stored (entry 0 unused).
    std::size_t Size() const { return pipes_.size(); }
    std::int32_t *begin() { return pipes_.data(); }
    std::int32_t *end() { return pipes_.data() + pipes_.size(); }
    const std::int32_t *begin() const { return pipes_.data(); }
    const std::int32_t *end() const { return pipes_.data() + pipes_.size(); }

private:
    std::vector<std::int32_t> pipes_;
};

struct TFluidZone {
    TFluid Fluid;
    TColor Color = clWhite;
    bool ShowColor = true;
};

struct TBackgroundImage {
    std::unique_ptr<TBitmap> Bitmap;         // as loaded
    std::unique_ptr<TBitmap> BitmapAdjusted; // as adjusted for display
    std::int32_t ImageX = 0, ImageY = 0;
    std::int32_t ImageStretchWidth = 400, ImageStretchHeight = 400;
    std::int32_t DisplayLayer = 2;
    std::int32_t ImageOpacity = 100;
    bool UseGreyScale = false;
    bool HideImage = false;
    bool Selected = false;
    std::int32_t OrigX = 0, Origy = 0;
};

// Counts and totals of a network for the solve summary.
struct TSystemSummaryData {
    int PipesCount = 0, TanksCount = 0, JointsCount = 0, DemandPressuresCount = 0;
    int PumpsCount = 0, ComponentsCount = 0, FlowControlsCount = 0;
    double TotalFlowDemandsIn_m3s = 0, TotalFlowDemandsOut_m3s = 0, TotalFlowControls_m3s = 0;
    double SystemVolume_m3 = 0;
    double TotalFrictionLosses_mHd = 0, TotalFittingLosses_mHd = 0, TotalComponentLosses_mHd = 0,
           TotalFlowControlLosses_mHd = 0;
    double HighestLoopLoss_bar = 0;
    double TotalPumpHeadAdded_mHd = 0;
    double LowestElevation_m = 999999999.9;
    std::string LowestElevationNodeName;
    double HighestElevation_m = -999999999.9;
    std::string HighestElevationNodeName;
};

// The open pipes leaving (first) and entering (second) each node that links
// name, by node id: read like a map of those nodes (find, end, contains).
class TFlowPipeCounts {
public:
    using Entry = std::pair<int, std::pair<int, int>>;
    void Count(int nodeId, bool out)
    {
        Entry *entry = nullptr;
        if (nodeId >= 0) {
            if (static_cast<std::size_t>(nodeId) >= byId_.size()) {
                byId_.resize(static_cast<std::size_t>(nodeId) + 1);
                linked_.resize(static_cast<std::size_t>(nodeId) + 1, 0);
            }
            entry = &byId_[static_cast<std::size_t>(nodeId)];
            linked_[static_cast<std::size_t>(nodeId)] = 1;
        } else {
            entry = &others_[nodeId];
        }
        entry->first = nodeId;
        ++(out ? entry->second.first : entry->second.second);
    }
    const Entry *find(int nodeId) const
    {
        if (nodeId >= 0)
            return static_cast<std::size_t>(nodeId) < linked_.size() && linked_[static_cast<std::size_t>(nodeId)] != 0
                       ? &byId_[static_cast<std::size_t>(nodeId)]
                       : nullptr;
        const auto found = others_.find(nodeId);
        return found == others_.end() ? nullptr : &found->second;
    }
    const Entry *end() const { return nullptr; }
    bool contains(int nodeId) const { return find(nodeId) != nullptr; }

private:
    std::vector<Entry> byId_;
    std::vector<char> linked_;
    std::map<int, Entry> others_; // ids below 0
};

class TNetwork {
public:
    static constexpr int MaxNodes = 1000;
    static constexpr int MaxPipes = 1000;
    static constexpr int MaxLinks = 1000;
    static constexpr int MaxFreeTexts = 1000;
    static constexpr int MaxFluidZones = 20;
    static constexpr int MaxBackgroundImages = 10;
    static constexpr int MaxLoops = 1000;
    static constexpr int MaxLoopPipes = 1000;
    static constexpr int InitialGuessVelocityCount = 100;
    // The drawing sheet in drawing units.
    static constexpr int SheetWidth = 18060;
    static constexpr int SheetHeight = 12020;
    static constexpr std::array<TColor, 21> FluidZoneDefaultColors = {
        0,        0xFFFFFF, 0xC0C0FF, 0xA0A0D0, 0x6FA9FF, 0xC0E6E6, 0xC0FFC0, 0xFFFFC0,
        0xFFE0C0, 0xFFC0FF, 0xFFC0C0, 0xC9C9C9, 0x4040FF, 0x6060C0, 0x4080FF, 0x00C0C0,
        0x80FF80, 0xFFFF80, 0xFFD060, 0xFF80FF, 0xFF8080};

    using TNodeLinks = std::array<TNodeLink, MaxLinks + 1>; // 1-based

    TNetwork();
    TNetwork(const TNetwork &) = delete;
    TNetwork &operator=(const TNetwork &) = delete;
    ~TNetwork();

    // --- Lifecycle, drawing mode -------------------------------------------
    void Clear();
    void ResetDefaultPipeValues();
    void ClearBackgroundImages();
    void SetNormalDrawing();
    void SetisometricDrawing();
    void ExtractCopyOfPipeSet(TPipeSet &ToThePipeSet) const;
    void ExtractCopyOfNodeSet(TNodeSet &ToTheNodeSet) const;

    // --- Nodes ---------------------------------------------------------------
    int AddNode(const TNode &TheNode);
    void RemoveNode(int TheNodeId);
    TNode &GetNode(int TheNodeId) { return NodeSet.GetNode(TheNodeId); }
    const TNode &GetNode(int TheNodeId) const { return NodeSet.GetNode(TheNodeId); }
    int GetNodeCount() const;
    int GetNextNodeId(int CurrentNodeId) const;
    int GetPreviousNodeId(int CurrentNodeId) const;
    int GetHighestNodeId() const;
    int GetNodeIdFromName(const std::string &TheNodeName) const;
    int ExistsNodeWithSamePosition(int X, int Y, int CurrentNodeId) const;
    int ExistsNodeWithinGivenDistance(int X, int Y, int xDistance, int yDistance, double OfScaleOrHigher,
                                      int CurrentNodeId) const;

    // --- Pipes (iterated in link order) ----------------------------------------
    int AddPipe(const TPipe &ThePipe);
    void RemovePipe(int ThePipeId);
    TPipe &GetPipe(int ThePipeId) { return PipeSet.GetPipe(ThePipeId); }
    const TPipe &GetPipe(int ThePipeId) const { return PipeSet.GetPipe(ThePipeId); }
    int GetPipeIdFromName(const std::string &ThePipeName) const;
    int GetPipeCount() const;
    int GetNextPipeId(int CurrentPipeId) const;
    int GetPreviousPipeId(int CurrentPipeId) const;
    int GetHighestPipeId() const;
    int GetNextClosedPipeId(int CurrentPipeId) const;
    int GetPipeSelectedCount() const;
    void GetTStringsOfPipeIdForDropdownList(std::vector<std::string> &TheStrings) const;

    // --- Selection counts --------------------------------------------------------
    int GetNumberOfNodesSelected() const;
    int GetNumberOfItemsSelected() const;
    int GetSelectedNodeId() const;

    // --- Free texts (addressed by position 1..FreeTextsCount) ----------------------
    int AddFreeText(const std::string &TheTextStrings, int x, int y, TColor TheColor, int TheSize,
                    TFontStyles TheStyle);
    TFreeText &GetFreeText(int FreeTextId) { return FreeTexts[static_cast<std::size_t>(FreeTextId)]; }
    const TFreeText &GetFreeText(int FreeTextId) const { return FreeTexts[static_cast<std::size_t>(FreeTextId)]; }
    void RemoveFreeText(int FreeTextId);

    // --- Fluid zones and fluids ----------------------------------------------------
    int GetNodeFluidZoneIndex(int TheNodeId) const;
    // GetNodeFluidZoneIndex of every node id 1..MaxNodes (entry 0 unused),
    // in one pass over the links.
    std::vector<int> NodeFluidZoneIndexes() const;
    bool IsAllGasSystem() const;
    bool IsAllLiquidSystem() const;
    double GetNodeHGL(int TheNodeId) const;
    void UpdateSelectedItemsToFluidZone(int FluidZoneIndex);
    void UpdateFluidZoneInPipes(int FromFluidZoneIndex, int ToFluidZoneIndex);
    void DeleteFluidZone(int FluidZoneIndex);
    void CopyFluidZonesFrom(const TNetwork &TheNetwork);
    // The fluid of the zone a pipe lies in (zone 1 for an index out of range).
    const TFluid &GetPipeFluid(int ThePipeId) const;

    void DeleteBackgroundImage(int ImageIndex);

    // --- Report options (forwarded with this network's kind of system) --------------
    void ClearPDFReportOptions();
    void SetDefaultReportOptionPipeData();
    void SetDefaultReportOptionNodeData();
    void SetDefaultReportOptionEnergyData();
    void SaveReportOptions(TStream &TheFileStream) const;
    void LoadReportOptions(TStream &TheFileStream);
    void LoadReportOptionsFirstV638(TStream &TheFileStream);

    // --- Selection, drawing edits and geometry (Network_Selection.cpp) --------------
    void SetSelectedItems(const TNetworkStates &TheNetworkStates);
    void DeselectItems();
    void ResetSelectedNodesXY(int offsetX, int offsetY);
    void MoveSelectedNodes(int offsetX, int offsetY);
    void MoveAllBackgroundImages(int offsetX, int offsetY);
    void DeleteSelectedItems();
    void UpdateSelectedItemsToAutoNameIds();
    void AddOnNetworkSelection(const TNetwork &TheNetwork);

    static bool IsPointOnLine(int PointX, int PointY, int LineX1, int LineY1, int LineX2, int LineY2);
    static void SnapPointToLine(int &PointX, int &PointY, int LineX1, int LineY1, int LineX2, int LineY2);
    int IsPointOnAnyNetworkLine(int PointX, int PointY) const;
    int IsPointOnAnyClosedNetworkLine(int PointX, int PointY) const;
    int IsPointOnAnyLineFromThisNode(int TheNodeId, int PointX, int PointY) const;
    int IsPointOnAnyLineNotFromThisNode(int TheNodeId, int PointX, int PointY) const;
    bool ExistsNodesOnPipeLinkLine(int TheFromNodeId, int TheToNodeId) const;
    bool ExistsNodesOnPipeLine(int LineX1, int LineY1, int LineX2, int LineY2) const;
    bool ExistsNodesOnAnyLineFromThisNode(int TheNodeId) const;
    bool ExistsAnyNodeOrPipeDrawingIssue() const;

    static bool IsOnSheet(int x, int y);
    bool ExistsNodeOffScreen() const;
    bool ExistsSelectedNodeOffScreen() const;
    void SelectItemsOffScreen();

    void SetPumpPercentagePositionFromXY(int ThePipeId);
    void SetPumpXYFromPercentagePosition(int ThePipeId);

    // --- Drawing transforms (Network_Transforms.cpp) ---------------------------------
    void GetMinMaxXY(int &x1, int &y1, int &x2, int &y2, bool NodeOnly) const;
    void GetMinMaxXYSelection(int &x1, int &y1, int &x2, int &y2, bool NodeOnly) const;
    void CalcSnapToGridXY(int &MetaFileX, int &MetaFileY) const;
    void RotateNormalPointToIso(int x, int y, int xNormalZeroRef, int yNormalZeroRef, int xIsoZeroRef,
                                int yIsoZeroRef, int &xIso, int &yIso) const;
    void RotateIsoPointToNormal(int x, int y, int xIsoZeroRef, int yIsoZeroRef, int xNormalZeroRef,
                                int yNormalZeroRef, int &xNormal, int &yNormal) const;
    void RotateNormalDrawingToIso();
    void RotateIsoDrawingToNormal();
    void RotateNormalDrawingPlus90Degrees(TNetworkStates &TheNetworkStates, bool SelectionOnly);
    void RotateNormalDrawingMinus90Degrees(TNetworkStates &TheNetworkStates, bool SelectionOnly);
    void RotateIsoDrawingPlus90Degrees(TNetworkStates &TheNetworkStates, bool SelectionOnly);
    void RotateIsoDrawingMinus90Degrees(TNetworkStates &TheNetworkStates, bool SelectionOnly);
    void RotateFlipUpDown(TNetworkStates &TheNetworkStates, bool SelectionOnly);
    void RotateMirrorLeftRight(TNetworkStates &TheNetworkStates, bool SelectionOnly);
    void RotateFreeTextAngles(int TheAngle);

    // --- Node links and topology queries (Network_Links.cpp) -------------------------
    bool AddLink(int TheFromNodeId, int TheToNodeId, int ThePipeId);
    bool AddLinkPreventBackflow(int TheFromNodeId, int TheToNodeId, int ThePipeId);
    int AddPipeLink(int TheFromNodeId, int TheToNodeId, const TPipe &ThePipe);
    void RemoveLink(int ThePipeId);
    void RemoveLinkClosedPipe(int ThePipeId);
    void RemovePipeLink(int ThePipeId);
    void RemoveAllPipeLinksFromToNode(int TheNodeId);
    void RemovePipeLinkBetweenNodes(int TheFromNodeId, int TheToNodeId);
    void ReversePipeLink(int ThePipeId);
    void RemoveNodeLinkAddClosedPipeLink(int ThePipeId);
    void RestoreNodeLinkForClosedPipe(int ThePipeId);
    bool IsPipeClosed(int ThePipeId) const;

    TNodeLink GetNodeLink(int TheNodeLinkId) const { return NodeLinks[static_cast<std::size_t>(TheNodeLinkId)]; }
    TNodeLink GetNodeLinkClosedPipe(int TheNodeLinkId) const
    {
        return NodeLinksClosedPipe[static_cast<std::size_t>(TheNodeLinkId)];
    }
    int GetNextUndirectedNodeLinkId(int TheNodeId, int TheLastNodeLinkId) const;
    void GetPipeNodes(int ThePipeId, int &TheFromNodeId, int &TheToNodeId) const;
    void GetFromAndToNodeIds(int ThePipeId, int &TheFromNodeId, int &TheToNodeId) const;
    bool ExistsPipeLink(int TheFromNodeId, int TheToNodeId) const;
    void SortNodeLinksByPipeId();
    void SortNodeLinksClosedPipeByPipeId();

    int GetNumberOfOutFlowPipes(int TheNodeId) const;
    int GetNumberOfInFlowPipes(int TheNodeId) const;
    // The open pipes leaving (first) and entering (second) each linked node,
    // counted in one pass over the links: for checks that ask of every node.
    TFlowPipeCounts CountOutAndInFlowPipesByNode() const;
    int GetSingleOutFlowPipe(int TheNodeId) const;
    int GetSingleInFlowPipe(int TheNodeId) const;
    int GetNumberOfOutFlowPipesNotSet(int TheNodeId) const;
    int GetNumberOfInFlowPipesWithFluidZone(int TheNodeId, int TheFluidZoneIndex) const;
    int GetNumberOfOutFlowPipesWithFluidZone(int TheNodeId, int TheFluidZoneIndex) const;
    int GetNumberOfInFlowPipesClosed(int TheNodeId) const;
    int GetNumberOfOutFlowPipesClosed(int TheNodeId) const;
    long double GetOutFlowSumAtNode_kgs(int TheNodeId) const;
    double GetPipeStartNodePressure_bar_g(int ThePipeId) const;
    bool IsNegativeFlowInAnyPipe() const;
    // Reverse flow through a pump, except where the pump's pipe prevents
    // backflow: its valve shuts instead, in the closing pass.
    bool IsNegativeFlowInAnyPipeWithPump() const;

    bool IsPipeOkToAddFlowControl(int ThePipeId) const;
    bool IsNodeAssociatedWithAnyPRV(int TheNodeId) const;
    bool IsNodeAssociatedWithAnyBPV(int TheNodeId) const;
    bool IsNodeControlNode(int TheNodeId) const;
    int GetOriginalPipeIdForThisControlPipe(int ThePipeId) const;
    bool IsPipePRVNewControlPipe(int ThePipeId) const;
    bool IsPipeBPVNewControlPipe(int ThePipeId) const;
    bool IsPipePRVOrBPVNewControlPipe(int ThePipeId) const;
    void GetNodeAfterPRVIfNewControlPipe(int ThePipeId, int &ToNodeIdAfterPRV) const;
    void GetNodeBeforeBPVIfNewControlPipe(int ThePipeId, int &FromNodeIdBeforePRV) const;
    void GetPipeEnteringNodeBeforeBPVIfNewControlPipe(int ThePipeId, int &PipeIdBeforeBPV) const;

    // --- Results log counters (Network_Results_Log.cpp) ------------------------------
    // " " and ">>> Warning:" (or "Comment:") with the counter counted up.
    static void CountWarnings(std::int32_t &count, TResultsLog &Log);
    static void CountComments(std::int32_t &count, TResultsLog &Log);

    // --- Pipe and fitting size checks (Network_Size_Checks.cpp) ----------------------
    void CheckPipeSizesConsistent(bool &NetworkOk, TResultsLog &Log, bool AddToLog) const;
    void UpdatePipeWallThicknessAndOuterDiameters(const TPipeNominalSizeSet &PipeNominalSizeSet, TResultsLog &Log,
                                                  bool AddToLog);
    void UpdateNominalPipeSizes(const TPipeNominalSizeSet &PipeNominalSizeSet);
    static void SetNominalPipeSize(const TPipeNominalSizeSet &PipeNominalSizeSet, TPipe &ThePipe);
    bool CheckDiameterDataMatchOk() const;
    void CheckFittingSizesConsistent(bool &NetworkOk, TResultsLog &Log, bool AddToLog) const;
    void UpdateFittingsToMatchPipeSizes(const TFittingSet &FromFittingSet, TResultsLog &Log, bool AddToLog);
    void ReportBespokeFittings(TResultsLog &Log) const;
    void CheckPipeFittingsContractionsOk(int NodeLinkId, bool &Ok, std::string &ErrorMessage) const;
    void CheckPipeFittingsExpansionsOk(int NodeLinkId, bool &Ok, std::string &ErrorMessage) const;

    // --- Pre-calculation checks and fix-ups (Network_PreCalc_Checks.cpp) -------------
    void IsNetworkOkToCalculate(bool &NetworkOk, std::string &MessageString, int &ZoomToPipeId,
                                int &ZoomToNodeId) const;
    void CheckNodeAllPipesSameFluidZone(int NodeId, bool &NetworkOk, std::string &MessageString) const;
    void CheckNodeAllInPipesSameFluidZone(int NodeId, bool &NetworkOk, std::string &MessageString) const;
    void IsNetworkOkForPipeLengths(int FromNodeLinkId, bool &NetworkOk, std::string &MessageString,
                                   int &ZoomToPipeId, int &PipeNodeLinkId) const;
    void UpdatePipeLengthToDiffInStartEndElevation(int ThePipeId, double &oldLength_m, double &NewLength_m);
    void CheckPipeLengthsVersusElevationChange(bool &NetworkOk, TResultsLog &Log) const;
    void CheckShortPipeLengths(bool &NetworkOk, TResultsLog &Log);
    void CheckAndSetPumpsAtStartOfPipe(TResultsLog &Log);
    void CheckAndSetComponentsAtEndOfPipe(TResultsLog &Log);
    void CheckAndSetFCVsAtEndOfPipe(TResultsLog &Log);
    void CheckPumpsVolumeFlowRate(TResultsLog &Log) const;
    void CheckComponentsVolumeFlowRate(TResultsLog &Log) const;

    // --- Results colouring (Network_Results_Colour.cpp) ------------------------------
    static int GetResultsColorItemIndex(TResultsColorItemEnum TheResultsColorItemEnum);
    std::string GetResultsColorItemStringsText(TResultsColorItemEnum TheResultsColorItemEnum) const;
    // Not const: the per-100 friction loss is written into the pipe.
    double GetResultsColorPipeItemValue(int ThePipeId);
    double GetResultsColorNodeItemValue(int TheNodeId) const;
    TUnit GetResultsColorItemUnit(TResultsColorItemEnum TheResultsColorItemEnum) const;
    double GetResultsColorItemConvertedValue(double TheItemValue, int TheFluidZoneIndex) const;
    void SetResultsColorItemMinMaxValues();
    TColor GetColorFromItemMinMaxValues(double TheValue) const;
    TColor GetColorFromGradient(double LowValue, double HighValue, double ActualValue) const;

    // --- After-solve result checks (Network_Result_Checks.cpp) -----------------------
    void CheckResults(TResultsLog &Log, bool &Solved, std::int32_t &warningCount);
    void CheckGasPressureDropWithinFluidZone(bool &NetworkOk, TResultsLog &Log);

    // --- Pump suction pressures (Network_Pump_Pressures.cpp) ------------------------
    double GetPumpSuctionPressure_mFluid(int ThePipeId) const;
    double GetPumpNPSHa_mFluid(int ThePipeId) const;

    // --- Solver preparation and control elements (Network_Solver_Preparation.cpp) ---
    // Fixed-flow pumps and flow-control valves are taken out of the active
    // links for a calculation and put back afterwards; see the file.
    void RemoveAllNodeLinksForPipesWithPumpAtSetFlowRate();
    void RestoreAllNodeLinksForPipesWithPumpsAtSetFlowRate(TResultsLog &Log);
    void RemoveAllNodeLinksForPipesWithFlowControl(bool RemoveFCV, bool RemovePRV, bool RemoveBPV);
    void RestoreAllNodeLinksForPipesWithFlowControl(TResultsLog &Log);
    void RemoveLinkPreventBackflow(int ThePipeId);
    void RestoreNodeLinkForPreventBackflow(int ThePipeId);
    void RestoreAllNodeLinksForPreventBackflow(TResultsLog &Log);
    bool CheckIfAnyFlowsNegative() const;
    void NodeLinksSave();
    void NodeLinksRestore();
    void SetFlowControlPressureLosses(bool &solved, TResultsLog &Log, bool LoggingOn);
    void SetPumpsSetFlowRatePressureLosses(bool &solved, TResultsLog &Log, bool LoggingOn);
    void CheckFlowControlPipesAreFromToJoints(TResultsLog &Log, bool &Solved);
    void CheckNetworkForNegativeFlowsInPumpsPrvsBpvs(bool &solved, TResultsLog &Log);
    void CheckNetworkForNegativeFlowsPreventBackflow(bool &solved, TResultsLog &Log);
    void SetEquivalentMassFlowRateFromVolumeFlowForAllPumpPoints();

    // --- Liquid methods and the solve driver (Network_Incompressible_Methods.cpp,
    //     Network_Solve.cpp) -----------------------------------------------------------
    void SolveNetwork(bool &solved, bool &solutionOk, TResultsLog &Log, TResultsLog &PrivateLog);
    void SolveNetworkLinearTheory(bool &solved, bool &solutionOk, TResultsLog &Log);
    void SolveNetworkNewtonWithLinearTheoryEstimates(bool &solved, bool &solutionOk, TResultsLog &Log);
    void SetAllTankLiquidLevelsEqualZeroWhereFluidIsGas();
    int getIterationCount() const;
    int getIterationCountTotal() const;

    // True from the start of a calculation to its end: the network is then in
    // its prepared state, and saving or editing it must wait.
    bool IsCalculating() const { return calculationDepth_ > 0; }

    // --- Solution checks and the results log (Network_Solution_Checks.cpp) ----------
    // FoundInvalid: an earlier check already found the solution invalid, so
    // these checks may not verify it.
    void CheckNetworkSolutionOk(TResultsLog &Log, bool &SolutionOk, bool FoundInvalid = false);
    void CheckNetworkCompressibleSolutionOk(TResultsLog &Log, bool &SolutionOk);
    void CheckFlowContinuity(bool &FlowContinuityOk, bool &FlowContinuityBalancePositive, TResultsLog &TheMemo) const;

    // --- Solve summary (Network_Solve_Summary.cpp) ------------------------------------
    // The mass balance of one joint from the links and its demands (kg/s),
    // and the sum of its pipes' flow-per-pressure-difference terms.
    void calcFlowContinuityKgSec(int NodeId, double &flowUncompressedContinuitySumKgSec,
                                 double &flowUncompressedDivPressDiffContinuitySum) const;
    void CheckNetworkFlowContinuity(double MaxAllowedFlowContinuitySumKgSec, bool &TheFlowContinuityOk,
                                    int &TheLargestFlowContinuityNodeId, double &TheLargestFlowContinuitySumKgSec) const;
    void GetMinAndMaxPressureAtAnyNode_bar_g(double &MinPressure_bar_g, std::string &MinPressureNodeString,
                                             double &MaxPressure_bar_g, std::string &MaxPressureNodeString) const;
    void GetSystemSummaryData(TSystemSummaryData &Data) const;
    void SolveLogSummary(TResultsLog &Log, bool solved, bool solutionOk);
    void logSummaryConfigurationAndExtremes(TResultsLog &Log, const TSystemSummaryData &data, bool solved) const;
    void LogOneTimeMessages(TResultsLog &Log) const;
    // --- Initial flow guesses (Network_Flow_Guesses.cpp) ------------------------------
    // Start flows of the Newton method from discharge estimates, in the pipes'
    // FlowGuessUncompressed_m3s; FlowBalanceAdjusted tells whether the
    // flow-continuity solution could balance them at every joint.
    void SetAllInitialFlowGuesses(TResultsLog &Log, bool &FlowBalanceAdjusted, double UsingVelocity_ms);
    void SetAllInitialFlowGuessesToZero();
    void SetAllInitialFlowGuessesToUnity();
    void SetAllDischargeFlowGuesses();
    void SetAllSingleJointSupplySingleOutFlowGuesses();
    void SetAllSingleJointDischargeSingleInFlowGuesses();
    int GetNodeIdWhereAllOutFlowsSetAndSomeInFlowsNotSet() const;
    void SetInFlowGuessesFromOutFlows(int TheNodeId, TResultsLog &Log);
    int GetNodeIdWithLeastOutFlowsNotSet(TNodeType TheNodeType) const;
    void SetSingleInAndOutFlowNode(int TheNodeId, double TheFlow, int &Level);
    void SetSingleInAndOutFlowNodeBackwards(int TheNodeId, double TheFlow, int &Level);
    void SetOutFlowGuessesNotSet(int TheNodeId);

    // --- Gas balance, zone densities and velocities (Network_Gas_Balance.cpp) ---------
    // The gas methods work on zone densities adjusted to the system's
    // pressures, with the user's zone data kept aside in FluidZonesSaved.
    void SaveCurrentFluidZonesData();
    void RestoreCurrentFluidZonesData();
    void AdjustCurrentFluidZonesDataBasedOnFixedPressureReferenceInSystem();
    void AdjustCurrentFluidZonesDataBasedOnPressureInSystem();
    void AdjustVolumetricFlowRatesToMatchDensityInSavedFluidZonesData();
    void AdjustInitialFlowGuessesBasedOnPressureInSystem();
    void SetNodeFluidZoneIndexArray();
    void SetNodeFlowContinuityKgSecArray();
    void getNodeFlowContinuityKgSec(int NodeId, double &flowUncompressedContinuitySumKgSec,
                                    double &flowUncompressedDivPressDiffContinuitySum) const;
    void calcFlowContinuityAtJointOrTankNodesKgSec(int NodeId, double &flowUncompressedContinuitySumKgSec) const;
    void CheckNetworkGasFlowContinuity(double MaxAllowedFlowContinuitySumKgSec, bool &TheFlowContinuityOk,
                                       int &TheLargestFlowContinuityNodeId, double &TheLargestFlowContinuitySumKgSec);
    void GetGasFlowEntryAndExitVelocity_ms(int ThePipeId, double &EntryVelocity_ms, double &ExitVelocity_ms,
                                           double &ExitFlowActual_m3_sec) const;
    void SetAllPipeEntryAndExitVelocities();
    double GetMaxFlowInAnyPipe_m3s() const;
    void GetMinMaxDischargeVelocity_ms(double &MinDischargeVelocity_ms, double &MaxDischargeVelocity_ms) const;

    // --- Gas node-adjust iteration (Network_Node_Adjust_Iteration.cpp) ----------------
    void SolveNetworkCompressibleIsothermalNodeAdjustmentsIterate(
        double CompressibleNodeBalancingToleranceStopAdjustP_bar, int CompressibleMaxAllowedIterations,
        double CompressibleDeltaMultiper, double CompressibleMaxAllowedFlowContinuitySumKgSec, bool &solved,
        bool &solutionOk, TResultsLog &Log, double &largestFlowContinuitySumKgSec, double &largestNodeAdjustP_bar);
    void NodeAdjustCalculationSetFlowRateInAllControlPipesForPRVsToDownnstreamFlowRate();
    void NodeAdjustCalculationSetEndNodePressureToMatchFlowRatePressureLossInAllControlPipesForPRVs();
    void NodeAdjustCalculationSetFlowRateInAllControlPipesForBPVsToUpstreamFlowRate();
    void NodeAdjustCalculationSetStartNodePressureToMatchFlowRatePressureLossInAllControlPipesForBPVs();

    // --- Network file (Network_File.cpp) ---------------------------------------------
    // Writes the whole network in the current layout; stream errors pass on.
    void Save(TStream &TheFileStream);
    // The network's file as bytes. Measured first: a file that would pass the
    // bound the reader holds network files to raises EFileTooLarge before
    // anything is kept, since it could never be opened again.
    std::vector<std::uint8_t> FileBytes();
    // Saves through a temporary file renamed over FileName once complete, so
    // a failed save leaves the previous file as it was; a file too large to
    // open again is refused before anything is written (EFileTooLarge).
    void SaveToFile(const std::string &FileName);
    // Replaces the network by a file's content. Never raises: a file that
    // cannot be read whole ends in a message, a cleared network and false.
    bool Load(TStream &TheFileStream);
    void CheckLoadOfOldSystemVersion();

    // --- Equivalent flows and demand-flow units (Network_Equivalent_Flows.cpp) -------
    void SetAllFlowControlEquivalentMassFlowRates();
    void SetAllPumpAtSetFlowRateEquivalentMassFlowRates();
    void SetAllComponentEquivalentMassFlowRates();
    void SetAllDemandFlowsMasterUnitToUseGasFlowUnitIfCurrentlyGasAndUseVolumetricFlowUnit();
    void SetAllDemandFlowsMasterUnitToUseMassFlowUnitIfCurrentlyLiquidAndUseGasFlowUnit();

    // --- Pipe loops (Network_Loops.cpp) ----------------------------------------------
    int PipeLoopCreate();
    void PipeLoopClear(int LoopId);
    void PipeLoopRemove(int LoopId);
    void PipeLoopsRemoveAllLoops();
    void PipeLoopsInsertLastAtPosition(int LoopId);
    void PipeLoopAddPipe(int LoopId, int PipeId);
    void PipeLoopRemovePipe(int LoopId, int PipeId);
    int PipeLoopGetNextPipeId(int LoopId, int CurrentPipeId) const;

    void PipeLoopsGenerateAllLoops(TResultsLog &Log);
    // The loops of the link table `before` with the pipes taken out of it
    // since; false, the store as it was, where they are not a set of loops
    // of the network as it now stands.
    bool PipeLoopsKeepAfterPipesTakenOut(const std::vector<TNodeLink> &before);
    void PipeLoopsGenerateFromNode(int FromNodeId, int maxPipesInLoop, bool LoopMustHaveNewPipe);
    void PipeLoopsShortestPathClear();
    int GetNumberOfJointTypeNodes() const;

    void PipeLoopsRemoveLastIfPseudoLoopViaIntermediateTank();
    void PipeLoopsRemoveLastIfDuplicate();
    void PipeLoopsCheckPipeLoopHasAtLeastOneNewPipeOverPreviousLoops(int LoopId, bool &AtLeastOneNewPipe,
                                                                     bool CheckOnlyInPseudoLoops) const;
    void PipeLoopsRemoveLastUnlessAtLeastOneNewPipe(bool CheckOnlyInPseudoLoops);
    void PipeLoopsRemoveLastUnlessIfAddedFirstEveryOtherLoopHasAtLeastOneNewPipe(bool CheckOnlyInPseudoLoops);
    int PipeLoopsGetNumberOfNewPipesOverPriorLoops(int LoopId, int UpToPriorLoopId) const;
    void PipeLoopsCountPipeExistsInRealLoop(int PipeId, int RealLoopCount, int &ExistsCount) const;
    void PipeLoopsRemoveOneRealLoopWhereEveryPipeExistsInAtLeastOneOtherRealLoop(int &RealLoopCount, bool &success);
    void PipeLoopsSortExtraLoopsLongestFirst(int FromLoopId);
    bool PipeLoopsLastPseduoLoopStartOrEndPipeIsNew() const;
    void PipeLoopsReOrderRealLoopsForPositiveStartDirection();
    void PipeLoopsCheckAllPipesPresent(TResultsLog &Log) const;
    void PipeLoopsRemoveBetweenSupplyAndSupply();

    // --- Debug listings (Network_Debug_Listings.cpp); no command calls them ---------
    void PrintData(TResultsLog &TheMemo) const;
    void PrintNodeLinks(TResultsLog &TheMemo) const;
    void PrintNodeLinksNames(TResultsLog &TheMemo) const;
    void PrintPipeLoops(TResultsLog &TheMemo) const;
    void PrintInitialFlowGuesses(TResultsLog &TheMemo) const;
    // The data of one pipe in an information box.
    void MsgPipeData(int ThePipeId);
    void PrintQMatrix(TResultsLog &TheMemo) const;
    void PrintQKnowns(TResultsLog &TheMemo) const;
    void PrintFResults(TResultsLog &TheMemo) const;
    void PrintDMatrix(TResultsLog &TheMemo) const;
    void PrintQDeltasEquations(TResultsLog &TheMemo) const;
    void PrintQVariables(TResultsLog &TheMemo) const;
    void PrintKVariables(TResultsLog &TheMemo) const;
    void PrintNVariables(TResultsLog &TheMemo) const;
    void PrintQFittingLossCoefficents(TResultsLog &TheMemo) const;
    void PrintQPumpHeadCoefficents(TResultsLog &TheMemo) const;

    // --- Equation generation and recalculation (Network_Equations.cpp) ---------------
    int getQIndexOfPipeId(int PipeId) const;
    void MatrixEquationsGenerate(TMatrixEquations &TheMatrixEquations, TResultsLog &Log, bool IncludeLoopEquations);
    // Each generation that takes the last one's equations as they stand,
    // except those of a pipe turned round since, is compared with a full
    // generation; a difference raises ENetworkClass. On in debug builds and
    // where a test asks for it.
#ifdef NDEBUG
    bool CompareRegenerationWithFullGeneration = false;
#else
    bool CompareRegenerationWithFullGeneration = true;
#endif
    // How many generations so far took the last one's equations so, for
    // the benchmarks and tests that count them.
    int RegenerationsAfterReversal = 0;
    void MatrixEquationsAddEquivalentLengthForFittings(TMatrixEquations &TheMatrixEquations, TResultsLog &Log);
    void MatrixEquationsAddEquivalentLengthForComponents(TMatrixEquations &TheMatrixEquations, TResultsLog &Log);
    void ReCalcNetworkFromMatrixQVariables(bool &solved, TResultsLog &Log);
    void ReCalcCompressibleFlowNetworkFromMatrixQVariables(bool &solved, TResultsLog &Log);
    // True when the user accepted and the pipes with negative flow were reversed.
    bool ReverseAnyNegativeFlowPipesForFinalSolution(bool &solved, TResultsLog &Log);
    void ReverseAnyNegativeFlowPipesForFinalSolutionNodeBalance(bool &solved, TResultsLog &Log);

    // --- Newton from discharge estimates (Network_Discharge_Estimate_Method.cpp) ------
    void SolveNetworkNewtonWithDischargeEstimates(bool &solved, bool &solutionOk, TResultsLog &Log);
    void SolvedMessage(bool Solved, bool LookingForAccurateSolution, bool IncludesNegFlow, bool AcceptNegativeFlow,
                       TResultsLog &Log);

    // --- Gas methods (Network_Compressible_Methods.cpp) --------------------------------
    void SolveNetworkCompressibleIsothermalNodeAdjustments(bool &solved, bool &solutionOk, TResultsLog &Log,
                                                           TResultsLog &PrivateLog);
    void SolveNetworkNewtonCompressibleIsothermalFlowAdjustments(bool &solved, bool &solutionOk, TResultsLog &Log,
                                                                 TResultsLog &PrivateLog);

    // --- Result texts and pump discharge pressure (Network_Result_Texts.cpp) ----------
    std::string GetPipeLabel(int ThePipeId, bool ResultsMode) const;
    double GetPumpDischargePressure_mFluid(int ThePipeId) const;
    std::string PopulateStringFluidInfo(int TheFluidZoneId, bool ResultsMode) const;
    std::string PopulateStringNodeResultsInfo(int TheNodeId, bool ResultsMode) const;
    // Not const: a flow-control valve's equivalent flows are brought up to date.
    std::string PopulateStringPipeResultsInfo(int ThePipeId, bool ResultsMode);

    // --- Result tables (Network_Pipe_Tables.cpp, Network_Item_Tables.cpp) -------------
    // Each writes its heading rows at TheStartRow and its data rows below, sets
    // TheFinishRow to the last row written and then the grid's row count.
    void PopulateStringGridPipeResults(TStringGrid &TheStringGrid, int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridPipeSummaryResults(TStringGrid &TheStringGrid, int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridPipeFactorResults(TStringGrid &TheStringGrid, int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridPipeMaterialResults(TStringGrid &TheStringGrid, int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridEnergyResults(TStringGrid &TheStringGrid, int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridFCVResults(TStringGrid &TheStringGrid, int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridPRVResults(TStringGrid &TheStringGrid, int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridBPVResults(TStringGrid &TheStringGrid, int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridComponentResults(TStringGrid &TheStringGrid, int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridPumpResults(TStringGrid &TheStringGrid, int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridNodeResults(TStringGrid &TheStringGrid, int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridFluidResults(TStringGrid &TheStringGrid, int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridFittingResults(TStringGrid &TheStringGrid, int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridAllResults(TStringGrid &TheStringGrid, int TheStartRow, int EnergyUnitsFlag,
                                      int &TheFinishRow) const;
    // Reorders the rows below the fixed rows by one column (Network_Grid_Sort.cpp).
    static void SortStringGrid(TStringGrid &GenStrGrid, int TheCol, int FixedRowCount, int AscendingFlag);

    // --- Input-data tables of the edit grid (Network_Input_Tables.cpp) ----------------
    void PopulateStringGridPipeData(TStringGrid &TheStringGrid, int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridTankData(TStringGrid &TheStringGrid, int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridEndPressureData(TStringGrid &TheStringGrid, int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridJointData(TStringGrid &TheStringGrid, int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridFCVData(bool ShowInUse, bool ShowNotInUse, TStringGrid &TheStringGrid, int TheStartRow,
                                   int &TheFinishRow) const;
    void PopulateStringGridPRVData(bool ShowInUse, bool ShowNotInUse, TStringGrid &TheStringGrid, int TheStartRow,
                                   int &TheFinishRow) const;
    void PopulateStringGridBPVData(bool ShowInUse, bool ShowNotInUse, TStringGrid &TheStringGrid, int TheStartRow,
                                   int &TheFinishRow) const;
    void PopulateStringGridComponentCvData(bool ShowInUse, bool ShowNotInUse, TStringGrid &TheStringGrid,
                                           int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridComponentKvData(bool ShowInUse, bool ShowNotInUse, TStringGrid &TheStringGrid,
                                           int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridComponentFixedLossData(bool ShowInUse, bool ShowNotInUse, TStringGrid &TheStringGrid,
                                                  int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridPumpsFixedFlowData(bool ShowInUse, bool ShowNotInUse, TStringGrid &TheStringGrid,
                                              int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridPumpsFixedHeadData(bool ShowInUse, bool ShowNotInUse, TStringGrid &TheStringGrid,
                                              int TheStartRow, int &TheFinishRow) const;
    void PopulateStringGridPumpsCurveData(bool ShowInUse, bool ShowNotInUse, TStringGrid &TheStringGrid,
                                          int TheStartRow, int &TheFinishRow) const;

    // --- Data ------------------------------------------------------------------------
    // The user interface this network reports to; the main window replaces
    // the silent default with its own.
    TUserInterfaceSeam *UserInterface = &SilentUserInterface();

    TFileHeader FileHeader;
    TNodeSet NodeSet;
    TPipeSet PipeSet;
    TNode TempNode1;
    TPipe TempPipe1;

    std::int32_t FreeTextsCount = 0;
    // 1-based, MaxFreeTexts + 1 entries, made when the first is written.
    TOnDemandArray<TFreeText> FreeTexts;

    std::int32_t NodeLinksCount = 0;
    TNodeLinks NodeLinks{};
    std::int32_t NodeLinksClosedPipeCount = 0;
    TNodeLinks NodeLinksClosedPipe{};
    std::int32_t NodeLinksSavedCount = 0;
    TNodeLinks NodeLinksSaved{};
    std::int32_t NodeLinksFlowControlCount = 0;
    std::array<TFlowControlLink, MaxLinks + 1> NodeLinksFlowControl{};
    std::int32_t NodeLinksPumpAtSetFlowRateCount = 0;
    TNodeLinks NodeLinksPumpAtSetFlowRate{};
    std::int32_t NodeLinksPreventBackflowCount = 0;
    TNodeLinks NodeLinksPreventBackflow{};

    std::int32_t FluidZonesCount = 1;
    std::int32_t CurrentFluidZone = 1;
    std::array<TFluidZone, MaxFluidZones + 1> FluidZones;      // 1-based
    std::array<TFluidZone, MaxFluidZones + 1> FluidZonesSaved; // 1-based

    TConfigOptions ConfigOptions;
    TReportOptions ReportOptions;

    bool IsometricDrawing = false;
    std::int32_t MetaFileDrawing_XGridSpacing = 40;
    std::int32_t MetaFileDrawing_YGridSpacing = 40;
    double IsometricXRadAng = 0;
    double IsometricYRadAng = 0;
    double SymbolScale = 1.0;

    std::int32_t BackgroundImagesCount = 0;
    std::array<TBackgroundImage, MaxBackgroundImages + 1> BackgroundImages; // 1-based

    // Solver work data. The two equation systems of the iterations are added
    // with the equation-system class; the loop finder adds its path store.
    std::array<double, InitialGuessVelocityCount + 1> NetworkClass_ArrayInitialGuessFlowVelocity_ms{};
    double CurrentGuessFlowVelocity_ms = 0;
    std::array<std::int32_t, MaxNodes + 1> NodeFluidZoneIndex{};
    std::array<bool, MaxNodes + 1> NodeContinuityIsolated{};
    std::array<double, MaxNodes + 1> NodeContinuityFlowKgs{};
    std::array<double, MaxNodes + 1> NodeFlowKgsDivPressDiffBar{};

    std::int32_t PipeLoopsCount = 0;
    std::array<std::int32_t, MaxLoops + 1> PipeLoopsPipeCount{};
    // PipeLoops[loop][entry], both 1-based.
    std::vector<TPipeLoopEntries> PipeLoops;
    std::int32_t PipeRealLoopCount = 0;
    std::int32_t PipePseudoLoopCount = 0;
    std::array<TShortestPathEntry, MaxNodes + 1> ShortestPaths{}; // by node id

    // The equation system of the iterations and the one of the first
    // flow-continuity solution. Made without columns: the network's Clear
    // sizes them as it always has (no columns, every row), and a system pays
    // for its column caches when a generation first gives it columns.
    TMatrixEquations MatrixEquations{0, TMatrixEquations::MaxDimension};
    TMatrixEquations MatrixEquationsFlowContinuity{0, TMatrixEquations::MaxDimension};

    TMethodOfSolution CurrentMethodOfSolution = LinearTheoryThenNewton;
    double GasModel_Std_Temp_degrees_k = 0;
    double GasModel_Std_Pressure_Pa_a = 0;
    bool FixedFlowRatePumpWarning = false;

    std::string CalculatingString;
    bool StopCalculating = false;
    std::int32_t CalculationOverflowCount = 0;
    std::int32_t WarningCount = 0;
    std::int32_t CommentCount = 0;
    bool PipeLoopsMessagesOn = true;
    bool FinalPressureBalanceToleranceMaybeTooSmall = false;
    // The calculation ended refusing pumps that run backwards, named in the
    // log: not an over-controlled system nor a missing pressure reference.
    bool PumpsRefusedRunningBackwards = false;
    double HighestPressureBalancingToleranceFinal_bar = 0;
    std::int32_t HighestPressureBalancingTolerancePipeId = 0;
    bool solvedSuccessful = false;
    std::int32_t HighlightPipeIdForNetworkFormTimer = 0;

private:
    // What a pressure-reducing or back-pressure valve's fixed-pressure node
    // was before the preparation made it a tank, restored with the links.
    struct TControlledNodeState {
        std::int32_t NodeId = 0;
        TNodeType NodeType = Joint;
        double LiquidLevel_m = 0;
        double Surface_Pressure_Bar_g = 0;
    };
    std::vector<TControlledNodeState> controlledNodeStates_;
    // The demands a node had before the preparation first added a fixed flow
    // to it, put back exactly when the last of its fixed flows is taken away.
    struct TPreparedDemand {
        int Adjustments = 0;
        double JointSupply_m3s = 0, JointDischarge_m3s = 0, JointSupply_kgs = 0, JointDischarge_kgs = 0,
               JointSupply_SCMH = 0, JointDischarge_SCMH = 0;
    };
    std::map<int, TPreparedDemand> preparedDemands_;
    int calculationDepth_ = 0;
    // The cut-off problems the closing has written in this calculation: a
    // search that closes the same valves from start after start writes each
    // once.
    std::set<std::string> cutOffProblemsLogged_;
    // Work data of the loop finder and the loops it last found with the
    // layout they belong to (Network_Loops.cpp).
    struct TLoopFinder;
    std::shared_ptr<TLoopFinder> loopFinder_;
    TLoopFinder &loopFinder();
    void loopPipeNodes(int PipeId, int &FromNodeId, int &ToNodeId) const;
    void judgeLastLoopFromFixedStart(bool LoopMustHaveNewPipe);
    std::vector<std::string> loopCountLines(int links, int joints) const;
    void reportLoopCount(TResultsLog &Log, const std::vector<std::string> &lines);

public:
    // One entry of the layout that the loop finder's last loops belong to.
    struct TLoopFinderLayoutEntry {
        std::int32_t A, B, C;
        bool operator==(const TLoopFinderLayoutEntry &) const = default;
    };

private:
    // Marks the network busy for as long as it lives.
    class TCalculationScope {
    public:
        explicit TCalculationScope(TNetwork &network);
        ~TCalculationScope();
        TCalculationScope(const TCalculationScope &) = delete;
        TCalculationScope &operator=(const TCalculationScope &) = delete;

    private:
        TNetwork &network_;
    };
    // The preparation every liquid method starts with, the restores every
    // method ends with, and the report of an exception a method absorbs.
    void prepareLinksAndLoops(TResultsLog &Log);
    // Raises ENetworkClass for a linked pipe whose length, diameter,
    // roughness or fluid viscosity no pipe law can take, for callers that
    // did not run the checks before the calculation.
    void refuseUnsoundPipeData() const;
    // The message for a pump, valve, component or fitting on the pipe whose
    // data no calculation can use (not a number, or a negative loss); empty
    // when there is none.
    std::string pipeItemDataFault(int pipeId) const;
    // Logs the problem when some node pressure lies below absolute zero.
    bool logPressureBelowAbsoluteZero(TResultsLog &Log);
    void restoreAllPreparedLinks(TResultsLog &Log);
    static void logMethodException(TResultsLog &Log, const std::exception &e);

    // Adds (Sign 1) or takes away (Sign -1) a flow at a node's discharge or
    // supply, in the form the node's demand is given in.
    void adjustNodeDemandFlow(int TheNodeId, bool Discharge, double Flow_kgs, double Flow_m3s, int Sign);
    // A pipe's results from its flow and its end nodes.
    void calcPipeInfoBetweenNodes(int ThePipeId, int TheFromNodeId, int TheToNodeId);
    // The flow balance of every joint, part of the solution checks of the
    // liquid methods: false, with each unbalanced joint logged, when a
    // joint's flows in and out differ by more than a small part of the flow
    // through it.
    bool jointFlowsBalance(TResultsLog &Log) const;
    // The sonic-velocity part of the solution checks of an all-gas network.
    void checkSonicVelocities(TResultsLog &Log, bool &SolutionOk);
    // Steps of the flow-guess procedure that have no name of their own.
    void SetAllPropagatedFlowGuesses(TResultsLog &Log);
    void BalanceFlowGuessesByFlowContinuity(TResultsLog &Log, bool &FlowBalanceAdjusted);
    // The fluid of a zone (zone 1 for an index out of range) and a pipe's
    // mass flow at its zone density.
    const TFluid &fluidOfZone(int FluidZoneIndex) const;
    double pipeMassFlow_kgs(int ThePipeId) const;
    void adjustFluidZoneDensities(double LowestPressure_bar_g, double HighestPressure_bar_g);
    // Pieces of the node-adjust iteration: a pipe's length with the
    // equivalent lengths of its fittings and Cv, Kv or sprinkler component,
    // its gas mass flow between two pressures, one pipe's flow from its end
    // pressures, a node's net outflow in volume at a control pipe's density,
    // and the control node's demand and control pipe's pressure term.
    double compressiblePipeLength_m(const TPipe &pipe) const;
    double compressiblePipeFlow_kgs(const TPipe &pipe, const TFluid &fluid, double length_m,
                                    double startPressure_bar_g, double endPressure_bar_g) const;
    // The start and end pressures the pipe's own gas law sees once a
    // machine's head and a component's loss are added.
    void nodeAdjustDrivingPressures(const TPipe &pipe, const TFluid &fluid, double length_m,
                                    double &startPressure_bar_g, double &endPressure_bar_g) const;
    void nodeAdjustPipeFlow(int ThePipeId, int TheFromNodeId, int TheToNodeId);
    double netOutflowAtNode_m3s(int TheNodeId, const TFluid &controlFluid) const;
    void setControlNodeDemand(int ControlNodeId, const TFluid &controlFluid, double Supply_m3s, double Discharge_m3s);
    static void setControlPipePressureTerm(TPipe &controlPipe, double m_kgs, double inlet_bar_g, double outlet_bar_g);
    // The pressure that the far end of a control pipe stands at for the
    // mass flow given, from the pressure at its start (inlet known) or at
    // its end.
    double controlPipeFarPressure_bar_g(const TPipe &controlPipe, const TFluid &fluid, double m_kgs,
                                        double known_bar_g, bool inletKnown) const;
    void calcCompressiblePipeInfo(int ThePipeId, int TheFromNodeId, int TheToNodeId);
    // The node-adjust Newton stage on the joint pressures, for networks of
    // pipes whose flow follows from their end pressures alone.
    bool nodeAdjustNewtonApplies() const;
    double nodeAdjustFlowAt_kgs(int ThePipeId, double startPressure_bar_g, double endPressure_bar_g) const;
    // Where the gas law reads the friction factor: the friction factor of a
    // mass flow as the pipe's results work it out (from the Reynolds number
    // at the start pressure's density), whether the pipe's flow depends on
    // it, and the flow between two node pressures with the friction factor
    // of that same flow, which is left in the pipe.
    double nodeAdjustFrictionFactorOfFlow(int ThePipeId, double m_kgs, double startPressure_bar_g) const;
    bool nodeAdjustFrictionPipe(int ThePipeId) const;
    double nodeAdjustSettledFlowAt_kgs(int ThePipeId, double startPressure_bar_g, double endPressure_bar_g);
    // Set for a run whose Newton stage solves every pipe's flow with the
    // friction factor of that flow.
    bool nodeAdjustSettlesFrictionFactors = false;
    double largestJointImbalance_kgs(double &sumOfSquares) const;
    bool nodeAdjustNewtonStage(double allowedImbalance_kgs, int maxIterations, int &iterations,
                               double &largestAdjustment_bar, int &largestAdjustmentNodeId);
    // Set when the Newton stage ended unbalanced with joints held at absolute
    // zero: the supplies cannot deliver the demands, and no further run or
    // refinement will change that.
    bool nodeAdjustJointsAtAbsoluteZero = false;
    // The largest pressure adjustment of node adjust's last run: its joint
    // pressures are solved no finer than this.
    double nodeAdjustLastAdjustment_bar = 0;
    // Pieces of the discharge-estimate method and of the node-adjust method.
    void fillInitialGuessFlowVelocities();
    void copyEquationFlowsToPipes();
    // A pipe that prevents backflow is among the links or closed aside.
    bool anyCheckValveInLinks() const;
    // A pipe in the links that prevents backflow carries flow backwards.
    bool anyCheckValveRunsBackwards() const;
    // The link ends at a pressure valve's held node.
    bool joinsAPressureValvesHeldNode(const TNodeLink &link) const;
    // Without the link, some pipes would lie in a loop that no flow passes
    // through, which with it they did not.
    bool leavesAStandingLoop(const TNodeLink &link) const;
    // By pipe id, the linked pipes (leaving one out) that lie only in loops
    // joined to no two tanks, end pressures or demands: their flows stand
    // at rest unless a pump in the loop drives them round.
    std::vector<char> pipesInStandingLoops(int leavingOutPipeId) const;
    // The linked pipes with a pump in use and no check valve that carry flow
    // backwards, from the last link to the first.
    std::vector<int> pumpsRunningBackwards() const;
    // The pumps of the last solution the discharge method refused for them.
    std::vector<int> backwardsPumpsOfLastRefusal_;
    // The two lines that refuse a pump running backwards.
    void logPumpCannotBeReversed(int pipeId, TResultsLog &Log);
    // Puts back the pipes closed to prevent backflow without naming them:
    // they are shut in no answer the calculation reports.
    void putBackClosedCheckValves();
    // One closing of the check valves running backwards, round by round; in
    // the second order the other valves still to be shut go before any
    // further pump's. Says whether a round had both to choose from.
    void closeCheckValvesRunningBackwards(bool &solved, TResultsLog &Log, bool othersBeforeFurtherPumps,
                                          bool &orderMattered);
    // The advice for a pressure-reducing or back-pressure valve whose control
    // pipe runs backwards, so that the valve would close.
    void logPressureValveWouldClose(int controlPipeId, TResultsLog &Log) const;
    // The pressure loss of a pipe as the solution checks weigh it against its
    // end pressures (pumps negative, elevation included), in bar.
    double pipeSolutionLoss_bar(int pipeId) const;
    // The balance error the final check allows a pipe whose end pressure is
    // Pe, in bar.
    double finalBalanceAllowed_bar(double Pe) const;
    // The gas methods' final balance as a percentage of absolute pressure.
    double finalBalancePercent() const;
    // The balances the configured method was asked to solve to: its loops
    // in bar (none for node adjust, which balances flows only) and its
    // joints in kg/s.
    std::pair<double, double> askedLoopAndFlowBalance() const;
    // A pipe's law worked out afresh from the flow and end pressures shown:
    // the loss at that flow, and how far the loss moves while the flow
    // moves by the flow balance asked, in bar (left at 0 where the loss
    // meets the end pressures within the minimum allowed). Worked on a
    // scratch copy so the results shown stay as they are.
    struct TPipeLawAtShownValues {
        double Loss_bar = 0;
        double LossWithinFlowBalance_bar = 0;
    };
    TPipeLawAtShownValues pipeLawAtShownValues(int pipeId, int fromNodeId, int toNodeId, double flowBalance_kgs,
                                               double minimumAllowed_bar);
    // The rule for a check valve (a pipe that prevents backflow). Flow follows
    // head, not pressure: a closed valve holds while the pressure difference
    // across it does not exceed its loss at zero flow (its elevation term and
    // any pump's shut-off head) by more than the final balance allows; an open
    // one must carry its flow forward. The drive is that excess, in bar, with
    // the pipe's results worked out at zero flow between the two nodes.
    double closedCheckValveForwardDrive_bar(int pipeId, int fromNodeId, int toNodeId);
    // The forward drive a shut check valve may show and still hold: the final
    // balance, but never coarser than its absolute figure, since a gas
    // network's share of its absolute pressure would let a valve stay shut
    // against a drive that carries a real flow.
    double checkValveAllowed_bar(double Pe) const;
    // Every check valve in the links carries its flow forward and every one
    // in the prevent-backflow table holds shut against the heads at its ends;
    // otherwise false, with a problem naming each valve that breaks the rule.
    bool checkValvesHold(TResultsLog &Log);
    // Pressure valves whose inlet side the shut valves cut off from every
    // tank, end pressure and supply (through open pipes, and through other
    // pressure valves the way they pass flow) while the node they hold stands
    // with the network: each passes nothing, so is shut, and is refused by name in the
    // lines given. Returns the joints behind them, which nothing placed (or,
    // behind a back-pressure valve, only its setting), by node id.
    std::vector<char> pressureValvesCutOffBehind(std::vector<std::string> &lines);
    // Every valve in the prevent-backflow table holds shut, said silently.
    bool closedCheckValvesHold();
    // Which nodes the links join to a tank or an end pressure, by node id;
    // with a pipe id, as if that pipe's link were gone: what the equations
    // can solve.
    std::vector<char> nodesJoinedToFixedPressure(int leavingOutPipeId = 0) const;
    // The same through the pressure valves as drawn: a held node joins its
    // control node and supplies nothing of its own. What a closing cuts off.
    std::vector<char> nodesJoinedToSupply() const;
    std::vector<char> nodesReachedFrom(bool throughPressureValves, int leavingOutPipeId) const;
    // Each pressure-reducing or back-pressure valve's held node (a tank
    // while the network is solved) with its control node, by node id.
    std::vector<std::pair<int, int>> pressureValveHeldAndControlNodes() const;
    // A joint's own demand; a pressure valve's control node has none of its
    // own.
    bool jointCarriesDemand(int nodeId) const;
    // The same without the flows the preparation put at a flow control's or
    // fixed-flow pump's ends: the demand the person gave the joint.
    bool jointCarriesOwnDemand(int nodeId) const;
    // No link joins the node, active or kept aside by the solve: it is
    // isolated, whatever the closing shuts.
    bool jointJoinedToNoPipe(int nodeId) const;
    // The flow the configured method balances each joint to, in kg/s: a
    // pipe carrying less than that carries nothing, either way.
    double noFlowLimit_kgs() const;
    // The pipe carries flow backwards beyond the balance of the method.
    bool pipeRunsBackwards(int pipeId) const;
    // A problem line for each joint with a demand of its own that the links
    // no longer join to a tank or an end pressure, and lines naming each
    // flow control valve and fixed-flow pump so cut off.
    std::vector<std::string> demandsCutOffLines() const;
    // Regions of joints without demand that closed check valves cut off
    // from every tank, end pressure and supply carry no flow and take no
    // part in the equations, however many valves and regions they chain
    // through: their links are kept aside with the valves' and put back with
    // them. A pressure valve whose control node is cut off is cut off with
    // it, its held node a joint of the region until the valve is put back.
    // Each region is shown at the lowest head every shut valve into it holds
    // against (without one, the highest every valve out of it holds
    // against), placed from its neighbours' heads along a chain, by the
    // reckoning of height and loss the final check weighs a shut valve by.
    void takeCutOffJointsOut(TResultsLog &Log);
    void showCutOffJoints();
    // After the closing, a region of joints without demand beside a shut
    // valve that the links join to the rest of the network at one node only
    // carries no flow, whatever loops lie in it (pumps side by side round
    // their sump behind a shut main), while its pumps lift alike round each
    // loop at no flow; at no flow those loops' losses have no slope, so
    // Newton and node adjust cannot balance them. Such a region leaves the
    // re-solve like cut-off joints and is shown at the head of the node it
    // hangs off, carried along its pipes at no flow. Where its pumps lift
    // unalike, flow runs round it and it stays in.
    void takeRestingRegionsOut();
    // Each region of nodes the links join to the rest of the network at one
    // node only, with that node, the outermost first; the nodes a tank or an
    // end pressure cannot reach without passing through that node.
    std::vector<std::pair<int, std::vector<int>>> regionsHangingOffOneNode() const;
    // Each joint of a region taken out at rest, with the node it hangs off.
    std::vector<std::pair<int, int>> restingJoints_;
    // Puts the links of cut-off pressure valves' control pipes back and
    // their held nodes back to what the valve's solving made them.
    void restoreCutOffPressureValves();
    // A pressure valve in joints cut off by valves kept shut from a start,
    // prepared afresh, is taken out with them again.
    void takeCutOffPressureValvesOutAgain();
    std::vector<TNodeLink> cutOffLinks_;
    std::vector<int> cutOffJoints_;
    std::vector<int> cutOffHeldNodes_;
    // A linear-theory pass that only prepares a later method: its flows are
    // a start, and the later method's own checks judge the valves.
    bool isPreparatoryPass() const;
    // Logs each real loop whose pipe losses do not add up to about nothing
    // round it, or whose flows are not those its losses balance; true when
    // there was one.
    bool logUnbalancedLoops(TResultsLog &Log);
    // One loop of the loop store weighed with the pipes' flows and losses.
    struct TLoopBalance {
        bool Closed = false;            // the loop comes back to where it starts
        double Sum_bar = 0;             // the losses round it, with their signs
        double Magnitude_bar = 0;       // the losses round it, without
        double Slope_bar_per_kgs = 0;   // the least change of the sum per flow round it
        double Correction_kgs = 0;      // the flow change round it that balances the sum
        double AllowedCorrection_kgs = 0;
    };
    TLoopBalance loopBalance(int loop) const;
    // How fast a pipe's friction loss rises with the first flow through it
    // at rest, in bar per kg/s.
    double laminarSlope_bar_per_kgs(int pipeId) const;
    // True when a loop's flows are further from balance than its flows allow;
    // headBalanceNeeded_bar is then the loop balance that would bring them.
    bool loopsLeftUndriven(double &headBalanceNeeded_bar) const;
    // The largest difference between a pipe's loss and its end pressures.
    double largestPipeBalanceError_bar() const;
    // The loop balance a further run must reach for the flows to pass the
    // loop and pipe checks; HUGE_VAL when they need none.
    double headBalanceStillNeeded_bar() const;
    void balanceBeyondTheLoopTolerance(TResultsLog &Log);
    void solveNewtonDarcy(bool &solved, int &status, std::string &statusText, TResultsLog &Log, int maxIterations,
                          double deltaMultiplier, double minHeadTerms_bar);
    void regenerateAndSolveAfterLinkChange(bool &solved, int &status, std::string &statusText, TResultsLog &Log);
    // The run to the final balance, from the flows in the equation system.
    void solveFinalBalance(bool &solved, int &status, std::string &statusText, TResultsLog &Log);
    // What the last generation of a system wrote, kept while the
    // discharge-estimate method turns pipes round one at a time, so that the
    // next generation rewrites only the equations of the pipe turned
    // (Network_Equations.cpp).
    struct TGenerationRecord;
    std::shared_ptr<TGenerationRecord> generationRecord_;
    bool recordGenerations_ = false;
    class TGenerationRecording {
    public:
        explicit TGenerationRecording(TNetwork &network);
        ~TGenerationRecording();
        TGenerationRecording(const TGenerationRecording &) = delete;
        TGenerationRecording &operator=(const TGenerationRecording &) = delete;

    private:
        TNetwork &network_;
    };
    // The order a start's walk shuts check valves in, as the closing's: in
    // the first, a pump's valve goes as soon as its pump runs backwards; in
    // the second, the other pipes go before any pump's valve that was not
    // running backwards on the flows the walk started from. The walk says
    // whether a round had both to choose from, and keeps the pipes the user
    // agreed to turn round, which a second walk of the same start turns
    // without asking again.
    struct TWalkOrder {
        bool OthersBeforeFurtherPumps = false;
        bool OrderMattered = false;
        std::set<int> ReversalsAgreed;
    };
    void acceptNegativeFlowsOfGuess(bool &solved, int &status, int &guessIndex, TResultsLog &Log, TWalkOrder &order);
    // The check valves a start shut opened again, with the loops of the
    // network as drawn.
    void reopenShutCheckValves(TResultsLog &Log);
    // The gas methods' own runs to their balance, from the network as it
    // stands: the first solve and the solve again after a closing alike.
    void nodeAdjustRecalculations(bool &solved, bool &solutionOk, TResultsLog &Log);
    void nodeAdjustStartFromLinearTheory(TResultsLog &Log);
    // A gas's linear-theory start: pass run at the zone densities of the
    // fixed pressures, and once more at those of the pressures it gave;
    // the flows then taken to the densities kept and the zones put back.
    // Returns whether the passes solved.
    bool linearTheoryAtGasDensities(const std::function<void(bool &)> &pass);
    // Linear theory on the links as they stand: the equations, the
    // equivalent lengths of fittings and components, the iteration.
    void linearTheoryPass(bool &solved, TResultsLog &Log);
    // Newton's fallback when it found no answer with every valve open:
    // the closing run from the linear start (see the method).
    bool newtonWithValvesShutThatRanBackwardsAtTheStart(bool &solved, TResultsLog &Log);
    void flowAdjustRecalculations(bool &solved, TResultsLog &Log);
    void logDischargeEstimateSummary(TResultsLog &Log);
    bool isNegativeFlowInAnyNonControlPipe() const;

    std::unique_ptr<TPipe> defaultPipe_; // ConfigOptions.DefaultPipe points here

    // Position of a pipe's entry in a link table, 0 when absent.
    static int findLink(const TNodeLinks &links, int count, int pipeId);
    static void removeLinkAt(TNodeLinks &links, int &count, int position);
    void setPositionsToOrig();
    void setOrigToPositions(bool clearLabelOffsets);
    void rotateTextAngleToIso(TFreeText &text) const;
    void rotateTextAngleToNormal(TFreeText &text) const;
    void rotateNormalDrawing90(TNetworkStates &states, bool selectionOnly, bool plus);
    void flipOrMirror(bool selectionOnly, bool flip);
};

} // namespace tessaran
