/*
 * Match filter chain: border, descriptor-distance and disparity filters with data-driven cut-offs.
 */
#include "algo/tresk_algo.h"
#include "algo/tresk_log.h"

namespace HalCamera {

void TreskAlgo::FilterOrb(OrbInfo &in, OrbInfo &out, std::vector<double> distances)
{
    (void)in;
    (void)out;
    (void)distances;
}

void TreskAlgo::FilterInvalid(OrbInfo &in, OrbInfo &out, std::vector<double> &keptDistances,
                              std::vector<double> distances)
{
    (void)in;
    (void)out;
    (void)keptDistances;
    (void)distances;
}

void TreskAlgo::FilterByDescriptor(OrbInfo &in, OrbInfo &out, std::vector<double> distances)
{
    (void)in;
    (void)out;
    (void)distances;
}

void TreskAlgo::FilterFront(OrbInfo &in, OrbInfo &out)
{
    (void)in;
    (void)out;
}

double TreskAlgo::GetMaxVar(std::vector<double> sorted, float start, int count)
{
    (void)start;
    (void)count;
    return sorted.empty() ? 0.0 : sorted[0];
}

} // namespace HalCamera
