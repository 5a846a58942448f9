#pragma once
// Pieces shared by the two gas methods: the gas column over a pipe as the
// running method weighs it, and the joints a result leaves at absolute zero.

#include "network/Network_Class.h"

#include <string>
#include <vector>

namespace tessaran {

// The pressure change over a pipe from the rise of its end nodes under the
// running method, with a gas weighed at the pipe's average pressure as its
// end nodes now have it (as the pipe's results weigh it).
double gasColumnPressureChange_bar(const TNetwork &network, int ThePipeId, int TheFromNodeId, int TheToNodeId);

// Whether the loop equations of the running method carry each pipe's gas
// column: a gas method on a network whose linked nodes are not all level.
bool loopEquationsWeighGasColumns(const TNetwork &network);

// The gas column of every linked pipe, by pipe id, at the node pressures now.
std::vector<double> gasColumnsOfLinkedPipes_bar(const TNetwork &network);

// The largest difference of the linked pipes' gas columns now from those
// given, by pipe id.
double largestGasColumnChange_bar(const TNetwork &network, const std::vector<double> &columns_bar);

// The joints' mass balance at the pipes' flows now: the joint furthest out
// of balance (or, where all balance, the one least in balance), its
// imbalance and what it is allowed. A joint is allowed the flow balance
// asked for, or where that is finer than its sum can be worked out in
// doubles, a few roundings of the flows that meet there.
struct TJointBalance {
    double Largest_kgs = 0;
    double Allowed_kgs = 0;
    int NodeId = 0;
    bool Holds = true;
};
TJointBalance jointBalance(TNetwork &network, double allowed_kgs);

// A small mass flow or flow balance in kg/s as the gas methods' log gives it:
// twelve decimals, and more where fewer would not show three significant
// digits.
std::string gasFlowFigureText(double flow_kgs);

// The joints whose pressure is at or below absolute zero, and the first.
int jointsAtAbsoluteZero(const TNetwork &network, int &firstJoint);

// The log lines that refuse a result whose joints fall to absolute zero
// because the supplies cannot deliver the demands.
void logDemandsBeyondSupplies(TResultsLog &Log, int joints, int firstJoint);

} // namespace tessaran
