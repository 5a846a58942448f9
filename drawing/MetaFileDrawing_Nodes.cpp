// The node layer of the renderer: each node's symbol, its label lines and,
// for joints, the supply and discharge arrows with their flow texts.

#include "drawing/Canvas_Drawings.h"
#include "drawing/MetaFileDrawing_Render.h"
#include "drawing/Node_Symbols.h"
#include "drawing/Pipe_Items.h"
#include "network/Result_Table_Cells.h"
#include "platform/Pascal.h"
#include "units/Unit_Format.h"
#include "units/Units.h"

#include <cmath>
#include <string>
#include <vector>

namespace tessaran {

namespace {

// Every label line of a node is drawn in this colour, whatever colour the results give its symbol.
constexpr TColor kNodeTextColour = clBlue;
// In results mode, the demand arrows, demand texts and joint outline of a joint whose pressure was
// not set use this colour.
constexpr TColor kPressureNotSet = 0xE0E0E0;

// Scaled label offsets and the joint radius pass through here. Trunc drops the fraction toward
// zero, so -58.5 becomes -58.
int truncInt(double v) { return static_cast<int>(Trunc(v)); }

// One side of a joint's demand: the flow in all three units, the arrow tip as an offset from the
// node, its colour, and whether it is the discharge side (the arrow points away from the node) or
// the supply side.
struct DemandSide {
    double m3s, kgs, scmh;
    int relX, relY;
    TColor colour;
    bool discharge;
};

} // namespace

// The zone table must be filled before any drawNode call, because drawNode reads it. Ids are
// visited in GetNextNodeId order, starting from 0 and stopping at the first non-positive id.
void TMetaFileDrawing::drawNodes(TRenderState &s)
{
    s.NodeZones = s.Network.NodeFluidZoneIndexes();
    for (int id = s.Network.GetNextNodeId(0); id > 0; id = s.Network.GetNextNodeId(id))
        drawNode(s, id);
}

void TMetaFileDrawing::drawNode(TRenderState &s, int NodeId)
{
    TCanvas &C = *s.C;
    TNetwork &net = s.Network;
    const TConfigOptions &opt = net.ConfigOptions;
    TNode &node = net.GetNode(NodeId);
    // The precomputed zone is used when the id falls inside the table; otherwise the node's zone
    // is looked up on its own. The fluid's density feeds every pressure conversion below, and its
    // gas flag picks the demand texts.
    const TFluid &fluid = s.ZoneFluid(static_cast<std::size_t>(NodeId) < s.NodeZones.size()
                                          ? s.NodeZones[static_cast<std::size_t>(NodeId)]
                                          : net.GetNodeFluidZoneIndex(NodeId));
    const bool results = s.ResultsMode;
    const double yaw = net.IsometricXRadAng, tilt = net.IsometricYRadAng;

    // While a node is dragged, every node's label origin gets a marker disc before anything else
    // of that node is drawn.
    if (s.Dragging())
        DrawFilledCircle(C, node.x + node.labelRelativex, node.y + node.labelRelativey + 5, 7, clYellow);

    TColor pen = clBlack;
    const int imageIndex = node.NodeImageIndex;
    // Image indexes outside 0..5 fall back to the first colour.
    TColor fill = NodeImageColors[std::size_t(imageIndex >= 0 && imageIndex < 6 ? imageIndex : 0)];
    // Results colouring needs all three: results shown, a successful solve and the option set. Pen
    // and fill then both take the colour mapped from the chosen quantity. Any other
    // ResultsColorItem keeps the default colours.
    if (results && net.solvedSuccessful && opt.UseResultsColors) {
        if (opt.ResultsColorItem == ResultsPressure)
            pen = fill = net.GetColorFromItemMinMaxValues(node.Pressure_Bar_g);
        else if (opt.ResultsColorItem == ResultsHGL)
            pen = fill = net.GetColorFromItemMinMaxValues(net.GetNodeHGL(NodeId));
        else if (opt.ResultsColorItem == ResultsElevation)
            pen = fill = net.GetColorFromItemMinMaxValues(node.Elevation_m);
    }

    // Each part is prefixed with a separator, and the first character is dropped afterwards. For
    // example, id 3 and name "A" give ",[3],A", which becomes "[3],A". An elevation shown alone
    // keeps its leading blank after substr(1), and the final trim removes it.
    std::string label;
    if (opt.ShowNodeId)
        label += ",[" + std::to_string(NodeId) + "]";
    if (opt.ShowNodeName)
        label += "," + Trimmed(node.Name);
    if (opt.ShowNodeElevation)
        label += std::string(results && node.NodeType == Joint ? "  " : ", ") +
                 convertUnitToString(unt_m, opt.UnitOfElevation, 1, node.Elevation_m) + unitName(opt.UnitOfElevation);
    label = label.empty() ? std::string() : Trimmed(label.substr(1));

    // Converts a gauge pressure in bar to the chosen unit, using the configured atmosphere and the
    // node fluid's density, and appends the unit name.
    auto pressureText = [&](double bar_g) {
        return convertPressureAndFormat(unt_Bar_G, opt.UnitOfPressure, bar_g, opt.Atmosphere_bar_a,
                                        fluid.density_kgs_m3) +
               " " + unitName(opt.UnitOfPressure);
    };
    // The offset is set only while both parts are zero, so a label the user has placed keeps its
    // position. The offset is written into the node itself. For example, scale 1.5 with dx -39
    // gives -58.
    auto defaultOffsets = [&](double dx, double dy) {
        if (node.labelRelativex == 0 && node.labelRelativey == 0) {
            node.labelRelativex = truncInt(dx * node.NodeScale);
            node.labelRelativey = truncInt(dy * node.NodeScale);
        }
    };

    std::string secondLine, pressureLine;
    switch (node.NodeType) {
    // A tank's second line shows the surface pressure with one decimal, followed by the liquid
    // level. Its pressure line appears only with results.
    case Tank: {
        DrawTankSymbol(node.NodeImageIndex, C, node.x, node.y, node.LiquidColor, pen, yaw, tilt, node.NodeScale);
        if (opt.ShowNodeTankInfo)
            secondLine = formatFixed(1, convertPressure(unt_Bar_G, opt.UnitOfSurfacePressure,
                                                        node.Surface_Pressure_Bar_g, opt.Atmosphere_bar_a,
                                                        fluid.density_kgs_m3)) +
                         " " + unitName(opt.UnitOfSurfacePressure) + "@ " +
                         convertUnitToString(unt_m, opt.UnitOfLiquidLevel, 1, node.LiquidLevel_m) +
                         unitName(opt.UnitOfLiquidLevel);
        if (results && opt.ShowNodePressure)
            pressureLine = pressureText(node.Pressure_Bar_g);
        const int w = C.TextWidth(node.Name);
        // The default places the label left of the node by the width of its name and 18 units
        // below, both scaled.
        defaultOffsets(1 - w, 18);
        break;
    }
    // The symbol is scaled by both the network's symbol scale and the node's scale. The set
    // pressure is shown in both modes, not only with results.
    case EndPressure: {
        DrawEndPressureSymbol(node.NodeImageIndex, C, node.x, node.y, clSilver, pen, yaw, tilt,
                              net.SymbolScale * node.NodeScale);
        if (net.IsometricDrawing)
            DrawIsometricLetterP(C, node.x, node.y - 1, 3, 4, clBlack, yaw, tilt, 1.0);
        else
            DrawCanvasText(C, node.x - 3, node.y - 6, "P", clBlack, opt.DefaultTextSize);
        if (opt.ShowNodePressure)
            secondLine = "  p= " + pressureText(node.Surface_Pressure_Bar_g);
        const int w = C.TextWidth(node.Name);
        defaultOffsets(1 - w, 14);
        break;
    }
    // Every other node type is drawn as a joint. A joint is greyed when results are shown but its
    // pressure was not set.
    default: {
        const bool greyed = results && !node.IsPressureSet;
        const DemandSide sides[2] = {
            {node.JointSupply_m3s, node.JointSupply_kgs, node.JointSupply_SCMH, node.JointSupplyRelativeX,
             node.JointSupplyRelativeY, greyed ? kPressureNotSet : clPurple, false},
            {node.JointDischarge_m3s, node.JointDischarge_kgs, node.JointDischarge_SCMH, node.JointDischargeRelativeX,
             node.JointDischargeRelativeY, greyed ? kPressureNotSet : clGreen, true}};
        for (const DemandSide &d : sides) {
            const TFlowType type = node.JointDemandUseFlowType;
            // A side is drawn only when its flow in the joint's demand flow type is positive. For
            // example, with MassFlow, kgs 0 and m3s 2, the side is skipped.
            if (!((d.m3s > 0 && type == VolumeFlow) || (d.kgs > 0 && type == MassFlow) ||
                  (d.scmh > 0 && type == GasFlow)))
                continue;
            const int ax = node.x + d.relX, ay = node.y + d.relY;
            const bool above = ay < node.y;
            // Text starts 13 units above a tip that lies above the node, or 3 units below any
            // other tip. Each further line then moves one spacing plus 1 away from the node, so
            // the stack grows away from it.
            int ty = above ? ay - 13 : ay + 3;
            const int step = (above ? -1 : 1) * (opt.NodeLabelSpacingY + 1);
            if (d.discharge)
                DrawDemandOutArrow(C, node.x, node.y, ax, ay, d.colour, s.Dragging());
            else
                DrawDemandInArrow(C, ax, ay, node.x, node.y, d.colour, s.Dragging());
            auto write = [&](const std::string &text) {
                DrawCanvasText(C, ax - 5, ty, text, d.colour, opt.DemandTextSize);
            };
            // The gas flow line appears in results mode when that option is on, in edit mode when
            // the demand was entered as gas flow, and always for a gas fluid. It is computed from
            // kg/s using the fluid's pressure, temperature and density.
            if ((results && opt.ShowPipeGasFlowRate) || (!results && type == GasFlow) || fluid.FluidIsGas) {
                const double v = convertFlowUnit(unt_kg_sec, opt.UnitOfGasFlow, opt.GasFlowTemperaturePressureModel,
                                                 d.kgs, fluid.density_kgs_m3, fluid.pressure_bar_g, fluid.degrees_K,
                                                 opt.Atmosphere_bar_a);
                write(formatFixed(unitDecimalsForValue(opt.UnitOfGasFlow, v), v) + " " + unitName(opt.UnitOfGasFlow));
                ty += step;
            }
            if ((results && opt.ShowPipeMassFlowRate) || (!results && type == MassFlow) || fluid.FluidIsGas) {
                write(formatFixed(unitDecimals(opt.UnitOfMassFlow), convertUnit(unt_kg_sec, opt.UnitOfMassFlow, d.kgs)) +
                      " " + unitName(opt.UnitOfMassFlow));
                ty += step;
            }
            // A gas fluid never gets a volume line in edit mode. In results mode it gets two
            // lines: the conditions the fluid was defined at, then the equivalent volume.
            if ((results && opt.ShowPipeFlowRate) || (!results && !fluid.FluidIsGas && type == VolumeFlow)) {
                const std::string volume =
                    convertAndFormat(unt_m3_sec, opt.UnitOfFlow, d.m3s) + " " + unitName(opt.UnitOfFlow);
                if (fluid.FluidIsGas) {
                    write("[Fluid defined at " + convertAndFormat(unt_kg_m3, opt.UnitOfDensity, fluid.density_kgs_m3) +
                          " " + unitName(opt.UnitOfDensity) + " at " +
                          formatFixed(1, convertPressure(unt_Bar_G, opt.UnitOfSurfacePressure, fluid.pressure_bar_g,
                                                         opt.Atmosphere_bar_a, fluid.density_kgs_m3)) +
                          unitName(opt.UnitOfSurfacePressure) + ", " +
                          convertUnitToString(unt_degrees_K, opt.UnitOfTemperature, 0, fluid.degrees_K) +
                          unitName(opt.UnitOfTemperature));
                    ty += step;
                    write((d.discharge ? " Equivalent Volume at this condition is  "
                                       : "[Equivalent Volume at this condition is ") +
                          volume + "]");
                } else {
                    write(volume);
                }
            }
        }
        // A greyed joint overrides any results colours with a white fill and the not-set outline.
        TColor jointFill = fill, jointPen = pen;
        if (greyed) {
            jointFill = clWhite;
            jointPen = kPressureNotSet;
        }
        // Radius is 4 × NodeScale, truncated; scale 1.6 gives 6.
        DrawJoinPointSymbol(C, node.x, node.y, truncInt(node.NodeScale * 4), jointFill, jointPen);
        if (results && opt.ShowNodePressure)
            pressureLine = pressureText(node.Pressure_Bar_g);
        // The isometric default is measured by the name's width, the flat default by the whole
        // label's width. Both place the label to the left of the joint.
        if (net.IsometricDrawing)
            defaultOffsets(-3 - C.TextWidth(node.Name), 10);
        else
            defaultOffsets(-4 - C.TextWidth(label), 4);
        break;
    }
    }

    // The first line is drawn even when the label is empty. Each following line sits
    // NodeLabelSpacingY lower, and a missing second line lets the pressure line move up into its
    // place.
    int y = node.y + node.labelRelativey;
    const int x = node.x + node.labelRelativex;
    DrawCanvasText(C, x, y, label, kNodeTextColour, opt.DefaultTextSize);
    if (!secondLine.empty()) {
        y += opt.NodeLabelSpacingY;
        DrawCanvasText(C, x, y, secondLine, kNodeTextColour, opt.DefaultTextSize);
    }
    if (!pressureLine.empty()) {
        y += opt.NodeLabelSpacingY;
        DrawCanvasText(C, x, y, pressureLine, kNodeTextColour, opt.DefaultTextSize);
    }
}

} // namespace tessaran
