#pragma once
// The values a typed number may write into a pipe or a node, taken when an
// entry begins. Boxes and grid cells write while the user types, so a
// refused entry puts these back: the item holds what it held before the
// entry, not a number the user was half-way through typing.

#include <string>

#include "model/Node_Class.h"
#include "model/Pipe_Class.h"

namespace tessaran {

struct TPipeEntryValues {
    double Length_m = 0, InnerDiameter_m = 0, OuterDiameter_m = 0, InnerRoughness_m = 0;
    int NominalDiameterMetric = 0;
    std::string NominalDiameterMetricString, NominalDiameterImperialString;
    TFlowType FlowControlFlowType = VolumeFlow;
    double FlowControl_m3s = 0, FlowControl_kgs = 0, FlowControl_SCMH = 0, RegulatedPressure_Bar_g = 0;
    double Cv = 0, Kv = 0, FixedPressureLoss_mHd = 0;
    double SetFlowRate_m3s = 0, SetFlowRate_kgs = 0, SetFixedHead_FluidHead_m = 0;

    static TPipeEntryValues Of(const TPipe &pipe)
    {
        TPipeEntryValues v;
        v.Length_m = pipe.Length_m;
        v.InnerDiameter_m = pipe.InnerDiameter_m;
        v.OuterDiameter_m = pipe.OuterDiameter_m;
        v.InnerRoughness_m = pipe.InnerRoughness_m;
        v.NominalDiameterMetric = pipe.NominalDiameterMetric;
        v.NominalDiameterMetricString = pipe.NominalDiameterMetricString;
        v.NominalDiameterImperialString = pipe.NominalDiameterImperialString;
        v.FlowControlFlowType = pipe.FlowControl.FlowControlFlowType;
        v.FlowControl_m3s = pipe.FlowControl.FlowControl_m3s;
        v.FlowControl_kgs = pipe.FlowControl.FlowControl_kgs;
        v.FlowControl_SCMH = pipe.FlowControl.FlowControl_SCMH;
        v.RegulatedPressure_Bar_g = pipe.FlowControl.RegulatedPressure_Bar_g;
        v.Cv = pipe.ComponentPressure.Cv;
        v.Kv = pipe.ComponentPressure.Kv;
        v.FixedPressureLoss_mHd = pipe.ComponentPressure.FixedPressureLoss_mHd;
        v.SetFlowRate_m3s = pipe.Pump.SetFlowRate_m3s;
        v.SetFlowRate_kgs = pipe.Pump.SetFlowRate_kgs;
        v.SetFixedHead_FluidHead_m = pipe.Pump.SetFixedHead_FluidHead_m;
        return v;
    }

    void PutBack(TPipe &pipe) const
    {
        pipe.Length_m = Length_m;
        pipe.InnerDiameter_m = InnerDiameter_m;
        pipe.OuterDiameter_m = OuterDiameter_m;
        pipe.InnerRoughness_m = InnerRoughness_m;
        pipe.NominalDiameterMetric = NominalDiameterMetric;
        pipe.NominalDiameterMetricString = NominalDiameterMetricString;
        pipe.NominalDiameterImperialString = NominalDiameterImperialString;
        pipe.FlowControl.FlowControlFlowType = FlowControlFlowType;
        pipe.FlowControl.FlowControl_m3s = FlowControl_m3s;
        pipe.FlowControl.FlowControl_kgs = FlowControl_kgs;
        pipe.FlowControl.FlowControl_SCMH = FlowControl_SCMH;
        pipe.FlowControl.RegulatedPressure_Bar_g = RegulatedPressure_Bar_g;
        pipe.ComponentPressure.Cv = Cv;
        pipe.ComponentPressure.Kv = Kv;
        pipe.ComponentPressure.FixedPressureLoss_mHd = FixedPressureLoss_mHd;
        pipe.Pump.SetFlowRate_m3s = SetFlowRate_m3s;
        pipe.Pump.SetFlowRate_kgs = SetFlowRate_kgs;
        pipe.Pump.SetFixedHead_FluidHead_m = SetFixedHead_FluidHead_m;
    }
};

struct TNodeEntryValues {
    double Elevation_m = 0, Surface_Pressure_Bar_g = 0, LiquidLevel_m = 0;
    double JointSupply_m3s = 0, JointDischarge_m3s = 0, JointSupply_kgs = 0, JointDischarge_kgs = 0;
    double JointSupply_SCMH = 0, JointDischarge_SCMH = 0;
    TFlowType JointDemandUseFlowType = VolumeFlow;

    static TNodeEntryValues Of(const TNode &node)
    {
        TNodeEntryValues v;
        v.Elevation_m = node.Elevation_m;
        v.Surface_Pressure_Bar_g = node.Surface_Pressure_Bar_g;
        v.LiquidLevel_m = node.LiquidLevel_m;
        v.JointSupply_m3s = node.JointSupply_m3s;
        v.JointDischarge_m3s = node.JointDischarge_m3s;
        v.JointSupply_kgs = node.JointSupply_kgs;
        v.JointDischarge_kgs = node.JointDischarge_kgs;
        v.JointSupply_SCMH = node.JointSupply_SCMH;
        v.JointDischarge_SCMH = node.JointDischarge_SCMH;
        v.JointDemandUseFlowType = node.JointDemandUseFlowType;
        return v;
    }

    void PutBack(TNode &node) const
    {
        node.Elevation_m = Elevation_m;
        node.Surface_Pressure_Bar_g = Surface_Pressure_Bar_g;
        node.LiquidLevel_m = LiquidLevel_m;
        node.JointSupply_m3s = JointSupply_m3s;
        node.JointDischarge_m3s = JointDischarge_m3s;
        node.JointSupply_kgs = JointSupply_kgs;
        node.JointDischarge_kgs = JointDischarge_kgs;
        node.JointSupply_SCMH = JointSupply_SCMH;
        node.JointDischarge_SCMH = JointDischarge_SCMH;
        node.JointDemandUseFlowType = JointDemandUseFlowType;
    }
};

} // namespace tessaran
