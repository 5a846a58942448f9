// TNetwork: plain-text listings of the network's tables and of its equation
// system, for looking into a calculation by hand; nothing in the program
// calls them.

#include "network/Network_Class.h"
#include "units/Unit_Format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

namespace tessaran {

namespace {

// Turns an int index into a size_t for the table lookups below, whose loops all run from 1 up to
// their count, so slot 0 is never read here.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A general float text: as many digits as the value needs, at most 15, with
// the user's decimal separator (never the C locale's, which the window
// system sets from the environment).
std::string general(double value)
{
    char text[40];
    // The 15 significant digits use at most about two dozen characters with sign and exponent, so
    // 40 is ample; general format drops trailing zeros, so 0.5 gives "0.5" and 1e-7 gives "1e-07".
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    std::string result(text, written.ptr);
    // to_chars always writes '.' whatever the locale, so this swap supplies the user's separator;
    // with ',' the value 0.5 ends up as "0,5".
    std::replace(result.begin(), result.end(), '.', userDecimalSeparator());
    return result;
}

const char *nodeTypeText(TNodeType type)
{
    // Any node type not matched, including an unset one, falls to the default text rather than an
    // empty string.
    switch (type) {
    case Joint:
        return "Join Point";
    case Tank:
        return "Tank";
    case EndPressure:
        return "Demand Pressure";
    default:
        return "NotSet";
    }
}

std::string linkText(const TNodeLink &link)
{
    return "PipeId=" + std::to_string(link.PipeId) + " FromNodeId=" + std::to_string(link.FromNodeId) +
           " ToNodeId=" + std::to_string(link.ToNodeId);
}

} // namespace

void TNetwork::PrintData(TResultsLog &TheMemo) const
{
    TheMemo.Add("----Nodes");
    // Node ids are walked by seeding GetNextNodeId with 0 and feeding each result back in; the
    // walk ends at the first id that is not positive.
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id)) {
        const TNode &node = GetNode(id);
        TheMemo.Add("Node " + std::to_string(id) + " " + node.Name);
        TheMemo.Add(std::string("NodeType=") + nodeTypeText(node.NodeType) + ", Elevation_m=" +
                    general(node.Elevation_m) + ", Surface_Pressure_Bar_g=" + general(node.Surface_Pressure_Bar_g) +
                    ", LiquidLevel_m=" + general(node.LiquidLevel_m) + ", JointSupply_m3s=" +
                    general(node.JointSupply_m3s) + ", JointDischarge_m3s=" + general(node.JointDischarge_m3s));
        TheMemo.Add("Pressure_Bar_g=" + general(node.Pressure_Bar_g));
        TheMemo.Add(node.IsPressureSet ? "IsPressureSet=True" : "IsPressureSet=False");
    }
    TheMemo.Add("----Pipes");
    for (int id = GetNextPipeId(0); id > 0; id = GetNextPipeId(id)) {
        const TPipe &pipe = GetPipe(id);
        TheMemo.Add("Pipe " + std::to_string(id) + " " + pipe.Name);
        TheMemo.Add("InnerDiameter_m=" + general(pipe.InnerDiameter_m));
        TheMemo.Add("InnerRoughness_m=" + general(pipe.InnerRoughness_m));
        TheMemo.Add("Length_m=" + general(pipe.Length_m));
        TheMemo.Add("FlowGuessUncompressed_m3s=" + general(pipe.FlowGuessUncompressed_m3s));
        // The marker splits the pipe's input fields above from the solver's results printed after
        // it.
        TheMemo.Add("FlowUncompressed_m3s=" + general(pipe.FlowUncompressed_m3s) + "   -- Calculated values below");
        TheMemo.Add("Velocity_ms=" + general(pipe.Velocity_ms));
        TheMemo.Add("ReynoldsNumber=" + general(pipe.ReynoldsNumber));
        TheMemo.Add("FrictionFactor=" + general(pipe.FrictionFactor) + "\tFlowType=" + pipe.FlowType);
        TheMemo.Add("PipeFrictionLoss_mHd_Fluid=" + general(pipe.PipeFrictionLoss_mHd_Fluid));
        TheMemo.Add("FittingsLoss_mHd_Fluid=" + general(pipe.FittingsLoss_mHd_Fluid));
        TheMemo.Add("Pump_mHd=" + general(pipe.Pump_mHd_Fluid));
    }
}

void TNetwork::PrintNodeLinks(TResultsLog &TheMemo) const
{
    // The header carries the stored count, so a mismatch with the rows that follow shows up at
    // once.
    TheMemo.Add("----NodeLinks (" + std::to_string(NodeLinksCount) + ")");
    for (int k = 1; k <= NodeLinksCount; ++k)
        TheMemo.Add("NodeLinks[" + std::to_string(k) + "] " + linkText(NodeLinks[at(k)]));
    TheMemo.Add("----NodeLinksClosedPipe (" + std::to_string(NodeLinksClosedPipeCount) + ")");
    for (int k = 1; k <= NodeLinksClosedPipeCount; ++k)
        TheMemo.Add("NodeLinksClosedPipe[" + std::to_string(k) + "] " + linkText(NodeLinksClosedPipe[at(k)]));
}

void TNetwork::PrintNodeLinksNames(TResultsLog &TheMemo) const
{
    TheMemo.Add("----NodeLinks by name (" + std::to_string(NodeLinksCount) + ")");
    // Node ids outside 1..MaxNodes print as "?" instead of being looked up, so a link with an
    // unset end (id 0, say) still lists.
    const auto nodeName = [&](int id) { return id >= 1 && id <= MaxNodes ? GetNode(id).Name : std::string("?"); };
    for (int k = 1; k <= NodeLinksCount; ++k) {
        const TNodeLink &link = NodeLinks[at(k)];
        TheMemo.Add("NodeLinks[" + std::to_string(k) + "] Pipe " + GetPipe(link.PipeId).Name + " from " +
                    nodeName(link.FromNodeId) + " to " + nodeName(link.ToNodeId));
    }
}

void TNetwork::PrintPipeLoops(TResultsLog &TheMemo) const
{
    // The header shows the three stored counts side by side: the total and its real and pseudo
    // split.
    TheMemo.Add("----PipeLoops (" + std::to_string(PipeLoopsCount) + ": " + std::to_string(PipeRealLoopCount) +
                " real, " + std::to_string(PipePseudoLoopCount) + " pseudo)");
    for (int i = 1; i <= PipeLoopsCount; ++i) {
        std::string line = "PipeLoops[" + std::to_string(i) + "]=";
        const TPipeLoopEntries &loop = PipeLoops[at(i)];
        // Each loop's pipe ids sit at indexes 1..PipeLoopsPipeCount[i] and are joined by single
        // spaces with none before the first, giving e.g. "PipeLoops[2]=3 5 7".
        for (int k = 1; k <= PipeLoopsPipeCount[at(i)]; ++k)
            line += (k > 1 ? " " : "") + std::to_string(loop[at(k)]);
        TheMemo.Add(line);
    }
    // The coverage check writes its findings into the same log, right after the loop rows.
    PipeLoopsCheckAllPipesPresent(TheMemo);
}

void TNetwork::PrintInitialFlowGuesses(TResultsLog &TheMemo) const
{
    TheMemo.Add("----Initial flow guesses");
    for (int k = 1; k <= NodeLinksCount; ++k) {
        const TNodeLink &link = NodeLinks[at(k)];
        TheMemo.Add("Pipe " + std::to_string(link.PipeId) + " FlowGuessUncompressed_m3s=" +
                    general(GetPipe(link.PipeId).FlowGuessUncompressed_m3s));
    }
    // At each joint: the guessed flows in less those out, against its demand.
    TheMemo.Add("----Flow continuity at each joint (m3/s)");
    for (int id = GetNextNodeId(0); id > 0; id = GetNextNodeId(id)) {
        const TNode &node = GetNode(id);
        // Only joints are balanced; tanks and demand-pressure nodes have no continuity line.
        if (node.NodeType != Joint)
            continue;
        // Every link is scanned for every joint, adding the pipe's guessed flow to "in" when the
        // joint is the link's end and to "out" when it is the start.
        double in = 0, out = 0;
        for (int k = 1; k <= NodeLinksCount; ++k) {
            const TNodeLink &link = NodeLinks[at(k)];
            const double flow = GetPipe(link.PipeId).FlowGuessUncompressed_m3s;
            // The two tests are separate ifs, so a link whose both ends are this joint adds its
            // flow to both sides and nets to zero.
            if (link.ToNodeId == id)
                in += flow;
            if (link.FromNodeId == id)
                out += flow;
        }
        // Demand is discharge less supply, and Imbalance is in − out − demand; with in 0.3, out
        // 0.1, discharge 0.25, supply 0.05, demand is 0.2 and imbalance 0, while a positive
        // imbalance means more arrives than the joint gives away.
        TheMemo.Add("Node " + std::to_string(id) + " In=" + general(in) + " Out=" + general(out) +
                    " Demand=" + general(node.JointDischarge_m3s - node.JointSupply_m3s) +
                    " Imbalance=" + general(in - out - (node.JointDischarge_m3s - node.JointSupply_m3s)));
    }
}

// Unlike the listings above, this shows one pipe in a message box through UserInterface rather
// than writing to a log, and it is not const.
void TNetwork::MsgPipeData(int ThePipeId)
{
    const TPipe &pipe = GetPipe(ThePipeId);
    // Both ends start at 0 so the text holds a defined number even if the lookup leaves one unset.
    int from = 0, to = 0;
    GetFromAndToNodeIds(ThePipeId, from, to);
    // Lines in the message are separated by carriage returns, not newlines.
    std::string text = "Pipe " + std::to_string(ThePipeId) + " " + pipe.Name + "\r";
    text += "FromNodeId=" + std::to_string(from) + " ToNodeId=" + std::to_string(to) + "\r";
    text += "Length_m=" + general(pipe.Length_m) + "\r";
    text += "InnerDiameter_m=" + general(pipe.InnerDiameter_m) + "\r";
    text += "InnerRoughness_m=" + general(pipe.InnerRoughness_m) + "\r";
    text += "FlowUncompressed_m3s=" + general(pipe.FlowUncompressed_m3s) + "\r";
    text += "Velocity_ms=" + general(pipe.Velocity_ms) + "\r";
    text += "TotalPressureLossWithElevationChange_Bar=" + general(pipe.TotalPressureLossWithElevationChange_Bar);
    UserInterface->ShowMessage(TMessageKind::Information, text);
}

// Each of these only forwards to the equation system's own printer, writing into the same log.
void TNetwork::PrintQMatrix(TResultsLog &TheMemo) const { MatrixEquations.PrintQMatrix(TheMemo); }
void TNetwork::PrintQKnowns(TResultsLog &TheMemo) const { MatrixEquations.PrintQKnowns(TheMemo); }
void TNetwork::PrintFResults(TResultsLog &TheMemo) const { MatrixEquations.PrintFResults(TheMemo); }
void TNetwork::PrintDMatrix(TResultsLog &TheMemo) const { MatrixEquations.PrintDMatrix(TheMemo); }
void TNetwork::PrintQDeltasEquations(TResultsLog &TheMemo) const { MatrixEquations.PrintQDeltasEquations(TheMemo); }
// PrintQVariables forwards to PrintQkgsVariables, whose name differs from its own.
void TNetwork::PrintQVariables(TResultsLog &TheMemo) const { MatrixEquations.PrintQkgsVariables(TheMemo); }
void TNetwork::PrintKVariables(TResultsLog &TheMemo) const { MatrixEquations.PrintKVariables(TheMemo); }
void TNetwork::PrintNVariables(TResultsLog &TheMemo) const { MatrixEquations.PrintNVariables(TheMemo); }
void TNetwork::PrintQFittingLossCoefficents(TResultsLog &TheMemo) const
{
    MatrixEquations.PrintQFittingLossCoefficents(TheMemo);
}
void TNetwork::PrintQPumpHeadCoefficents(TResultsLog &TheMemo) const
{
    MatrixEquations.PrintQPumpHeadCoefficents(TheMemo);
}

} // namespace tessaran
