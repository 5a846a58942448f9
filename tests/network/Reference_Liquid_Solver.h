#pragma once
// An independent steady-state solver for liquid networks of plain pipes,
// joints and tanks, written from first principles for the tests: unknown
// heads at the joints, each pipe's flow from the head difference across it
// by the Darcy-Weisbach law with the system's friction factor, and Newton's
// method on the joints' mass balances with a dense elimination. A pipe may
// carry a pump of fixed head or with a curve of head falling with the square
// of its flow, or a pressure-reducing or back-pressure valve,
// which holds the head of the node after it or before it at its setting
// and passes whatever flow that node's balance asks of it; no fittings or
// components.

#include "units/Calculations.h"
#include "units/Constants.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <stdexcept>
#include <vector>

namespace tessaran::test {

struct RefNode {
    bool Fixed = false;     // a tank: its head is given
    double Head_m = 0;      // given for a tank, solved for a joint
    double Elevation_m = 0; // for the pressure
    double Demand_m3s = 0;  // out of a joint
};

enum class RefControl { None, ReducesPressure, HoldsBackPressure };

struct RefPipe {
    int From = 0, To = 0;
    double Length_m = 0, Diameter_m = 0, Roughness_m = 0;
    double PumpHead_m = 0; // added from From to To at no flow
    // A curve pump's head falls from PumpHead_m by this times its flow
    // squared (s2/m5); zero for a pump of fixed head. Running backwards it
    // takes its curve turned about its no-flow point, the head growing from
    // PumpHead_m by as much, as the program takes it: which check valves the
    // flow runs back through with every valve open, and so which the closing
    // shuts, hangs on that law.
    double PumpCurveFall = 0;
    // A valve holds the pressure at To (reducing) or at From (back
    // pressure) at its setting, as a head of the fluid above that node.
    RefControl Control = RefControl::None;
    double Setting_m = 0;
};

class ReferenceLiquidSolver {
public:
    ReferenceLiquidSolver(double density, double viscosity_cP) : density_(density), viscosity_(viscosity_cP) {}

    std::map<int, RefNode> Nodes; // by node id
    std::map<int, RefPipe> Pipes; // by pipe id
    std::map<int, double> Flow_m3s; // result, positive from From to To
    double LargestImbalance_m3s = 0; // of the joints at the last iteration

    // The node whose head a valve holds, and the loss the valve itself
    // takes at its flow (negative where its setting cannot be met).
    int HeldNode(const RefPipe &pipe) const
    {
        return pipe.Control == RefControl::ReducesPressure ? pipe.To : pipe.From;
    }
    double ValveLoss_m(const RefPipe &pipe, double flow_m3s) const
    {
        return Nodes.at(pipe.From).Head_m - Nodes.at(pipe.To).Head_m - FrictionLoss_m(pipe, flow_m3s);
    }
    double FrictionLoss_m(const RefPipe &pipe, double flow_m3s) const
    {
        const double area = std::numbers::pi * pipe.Diameter_m * pipe.Diameter_m / 4;
        const double velocity = std::fabs(flow_m3s) / area;
        if (velocity == 0)
            return 0;
        const double reynolds = calcReynoldsNumber(velocity, pipe.Diameter_m, viscosity_, density_, 1.0);
        const double f = calcFrictionFactor(reynolds, pipe.Diameter_m, pipe.Roughness_m);
        const double loss = f * pipe.Length_m / pipe.Diameter_m * velocity * velocity / TwoGravity_ms2;
        return flow_m3s > 0 ? loss : -loss;
    }

    // Flow through a pipe for a head difference (from minus to).
    double PipeFlow(const RefPipe &pipe, double headDifference_m) const
    {
        if (headDifference_m == 0)
            return 0;
        const double area = std::numbers::pi * pipe.Diameter_m * pipe.Diameter_m / 4;
        const double h = std::fabs(headDifference_m);
        double q = area; // 1 m/s to start
        for (int i = 0; i < 200; ++i) {
            const double velocity = q / area;
            const double reynolds = calcReynoldsNumber(velocity, pipe.Diameter_m, viscosity_, density_, 1.0);
            const double f = calcFrictionFactor(reynolds, pipe.Diameter_m, pipe.Roughness_m);
            const double next = area * std::sqrt(TwoGravity_ms2 * h * pipe.Diameter_m / (f * pipe.Length_m));
            const bool done = std::fabs(next - q) <= 1e-15 * next;
            q = next;
            if (done)
                break;
        }
        return headDifference_m > 0 ? q : -q;
    }

    // Flow through a pipe, its pump included, for the heads at its ends
    // (from minus to).
    double PumpedFlow(const RefPipe &pipe, double headDifference_m) const
    {
        if (pipe.PumpCurveFall == 0)
            return PipeFlow(pipe, headDifference_m + pipe.PumpHead_m);
        // The head left over falls with the flow: bracket its root, then
        // Newton's steps, halving wherever one would leave the bracket.
        const auto excess = [&](double q) {
            return headDifference_m + pipe.PumpHead_m - pipe.PumpCurveFall * q * std::fabs(q) -
                   FrictionLoss_m(pipe, q);
        };
        const double atRest = excess(0);
        if (atRest == 0)
            return 0;
        const double sign = atRest > 0 ? 1 : -1;
        double low = 0, high = sign * 0.01;
        while (excess(high) * sign > 0) {
            low = high;
            high *= 2;
        }
        double q = (low + high) / 2;
        for (int i = 0; i < 100; ++i) {
            const double left = excess(q);
            if (left == 0)
                return q;
            (left * sign > 0 ? low : high) = q;
            // Both the pump's fall and the friction go nearly as the square.
            const double slope = 2 * pipe.PumpCurveFall * std::fabs(q) + 2 * std::fabs(FrictionLoss_m(pipe, q) / q);
            double next = q + left / slope;
            if (!(next > std::min(low, high) && next < std::max(low, high)))
                next = (low + high) / 2;
            const bool done = std::fabs(next - q) <= 1e-15 * std::fabs(q);
            q = next;
            if (done)
                break;
        }
        return q;
    }

    void Solve()
    {
        // A joint without demand whose pipes all lead to one other node
        // (a single pipe, or pumps side by side into a joint nothing else
        // drains), each giving it the same head at rest, stands at that head
        // with no flow: it is placed apart, since near no flow a pump's flow
        // goes as the root of the head and no balance could settle it finely.
        struct DeadEnd {
            int Id;
            RefNode Node;
            std::map<int, RefPipe> Pipes;
        };
        const auto headAtRest = [&](int joint, const RefPipe &pipe) {
            return pipe.From == joint ? Nodes.at(pipe.To).Head_m - pipe.PumpHead_m
                                      : Nodes.at(pipe.From).Head_m + pipe.PumpHead_m;
        };
        std::vector<DeadEnd> deadEnds;
        for (bool found = true; found;) {
            found = false;
            for (const auto &[id, node] : Nodes) {
                if (node.Fixed || node.Demand_m3s != 0)
                    continue;
                std::map<int, RefPipe> pipes;
                std::set<int> others;
                std::set<double> lifts; // the head each gives above the other node
                for (const auto &[pipeId, pipe] : Pipes)
                    if (pipe.From == id || pipe.To == id) {
                        pipes[pipeId] = pipe;
                        others.insert(pipe.From == id ? pipe.To : pipe.From);
                        lifts.insert(pipe.From == id ? -pipe.PumpHead_m : pipe.PumpHead_m);
                    }
                if (pipes.empty() || others.size() != 1 || lifts.size() != 1 || others.count(id) ||
                    std::any_of(pipes.begin(), pipes.end(),
                                [](const auto &pipe) { return pipe.second.Control != RefControl::None; }))
                    continue;
                deadEnds.push_back(DeadEnd{id, node, pipes});
                for (const auto &[pipeId, pipe] : pipes)
                    Pipes.erase(pipeId);
                Nodes.erase(id);
                found = true;
                break;
            }
        }
        SolveJoined();
        for (auto end = deadEnds.rbegin(); end != deadEnds.rend(); ++end) {
            Nodes[end->Id] = end->Node;
            Nodes[end->Id].Head_m = headAtRest(end->Id, end->Pipes.begin()->second);
            for (const auto &[pipeId, pipe] : end->Pipes) {
                Pipes[pipeId] = pipe;
                Flow_m3s[pipeId] = 0;
            }
        }
    }

private:
    void SolveJoined()
    {
        // A row per joint (its balance); a column per joint's head, except
        // that a joint a valve holds gives its column to that valve's flow.
        std::vector<int> joints;
        std::map<int, int> row, headColumn, valveColumn;
        double headSum = 0;
        int fixed = 0;
        for (const auto &[id, node] : Nodes) {
            if (node.Fixed) {
                headSum += node.Head_m;
                ++fixed;
            } else {
                row[id] = static_cast<int>(joints.size());
                joints.push_back(id);
            }
        }
        if (fixed == 0)
            throw std::runtime_error("reference: no fixed head");
        std::map<int, double> valveFlow;
        for (const auto &[id, pipe] : Pipes) {
            if (pipe.Control == RefControl::None)
                continue;
            const int held = HeldNode(pipe);
            if (!row.count(held) || headColumn.count(held))
                throw std::runtime_error("reference: a valve must hold a joint of its own");
            headColumn[held] = -1;
            valveColumn[id] = row.at(held);
            valveFlow[id] = 0;
            Nodes[held].Head_m = Nodes[held].Elevation_m + pipe.Setting_m;
        }
        for (int id : joints)
            if (!headColumn.count(id)) {
                headColumn[id] = row.at(id);
                Nodes[id].Head_m = headSum / fixed;
            }

        const int n = static_cast<int>(joints.size());
        for (int iteration = 0; iteration < 500; ++iteration) {
            std::vector<double> residual(n, 0.0);
            std::vector<std::vector<double>> jacobian(n, std::vector<double>(n, 0.0));
            for (int j = 0; j < n; ++j)
                residual[j] = -Nodes[joints[j]].Demand_m3s;
            const auto free = [&](int node) {
                const auto found = headColumn.find(node);
                return found != headColumn.end() && found->second >= 0 ? found->second : -1;
            };
            const auto balanceRow = [&](int node) {
                const auto found = row.find(node);
                return found != row.end() ? found->second : -1;
            };
            for (const auto &[id, pipe] : Pipes) {
                const int from = balanceRow(pipe.From), to = balanceRow(pipe.To);
                if (pipe.Control != RefControl::None) {
                    const double q = valveFlow.at(id);
                    const int column = valveColumn.at(id);
                    if (from >= 0) {
                        residual[from] -= q;
                        jacobian[from][column] -= 1;
                    }
                    if (to >= 0) {
                        residual[to] += q;
                        jacobian[to][column] += 1;
                    }
                    continue;
                }
                const double dh = Nodes[pipe.From].Head_m - Nodes[pipe.To].Head_m;
                const double q = PumpedFlow(pipe, dh);
                const double step = 1e-7 * std::max(1.0, std::fabs(dh + pipe.PumpHead_m));
                const double dq = (PumpedFlow(pipe, dh + step) - PumpedFlow(pipe, dh - step)) / (2 * step);
                const int fromColumn = free(pipe.From), toColumn = free(pipe.To);
                if (from >= 0) {
                    residual[from] -= q;
                    if (fromColumn >= 0)
                        jacobian[from][fromColumn] -= dq;
                    if (toColumn >= 0)
                        jacobian[from][toColumn] += dq;
                }
                if (to >= 0) {
                    residual[to] += q;
                    if (toColumn >= 0)
                        jacobian[to][toColumn] -= dq;
                    if (fromColumn >= 0)
                        jacobian[to][fromColumn] += dq;
                }
            }
            double largest = 0;
            for (double r : residual)
                largest = std::max(largest, std::fabs(r));
            LargestImbalance_m3s = largest;
            if (largest < 1e-14)
                break;
            const std::vector<double> change = SolveDense(jacobian, residual);
            for (int id : joints)
                if (free(id) >= 0)
                    Nodes[id].Head_m -= change[static_cast<std::size_t>(free(id))];
            for (auto &[id, q] : valveFlow)
                q -= change[static_cast<std::size_t>(valveColumn.at(id))];
        }
        Flow_m3s.clear();
        for (const auto &[id, pipe] : Pipes)
            Flow_m3s[id] = pipe.Control != RefControl::None
                               ? valveFlow.at(id)
                               : PumpedFlow(pipe, Nodes[pipe.From].Head_m - Nodes[pipe.To].Head_m);
    }

public:
    double Pressure_bar_g(int nodeId) const
    {
        const RefNode &node = Nodes.at(nodeId);
        return (node.Head_m - node.Elevation_m) * density_ * Gravity_ms2 / 1e5;
    }

private:
    static std::vector<double> SolveDense(std::vector<std::vector<double>> a, std::vector<double> b)
    {
        const int n = static_cast<int>(b.size());
        for (int k = 0; k < n; ++k) {
            int pivot = k;
            for (int i = k + 1; i < n; ++i)
                if (std::fabs(a[i][k]) > std::fabs(a[pivot][k]))
                    pivot = i;
            std::swap(a[k], a[pivot]);
            std::swap(b[k], b[pivot]);
            if (a[k][k] == 0)
                throw std::runtime_error("reference: singular");
            for (int i = k + 1; i < n; ++i) {
                const double factor = a[i][k] / a[k][k];
                for (int j = k; j < n; ++j)
                    a[i][j] -= factor * a[k][j];
                b[i] -= factor * b[k];
            }
        }
        std::vector<double> x(n);
        for (int i = n - 1; i >= 0; --i) {
            double sum = b[i];
            for (int j = i + 1; j < n; ++j)
                sum -= a[i][j] * x[j];
            x[i] = sum / a[i][i];
        }
        return x;
    }

    double density_, viscosity_;
};

} // namespace tessaran::test
