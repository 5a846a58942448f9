#pragma once
// Pieces shared by the two gas methods: the gas column over a pipe as the
// running method weighs it, and the joints a result leaves at absolute zero.

#include "network/Network_Class.h"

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

// The joints whose pressure is at or below absolute zero, and the first.
int jointsAtAbsoluteZero(const TNetwork &network, int &firstJoint);

// The log lines that refuse a result whose joints fall to absolute zero
// because the supplies cannot deliver the demands.
void logDemandsBeyondSupplies(TResultsLog &Log, int joints, int firstJoint);

} // namespace tessaran
