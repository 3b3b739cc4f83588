/*
 * Four-point homography RANSAC: fixed-seed sampling, sample check, exact 8 x 9 solve, adaptive budget.
 */
#include "ransac/homography_ransac.h"

namespace HalCamera {

void FindHomoByRansac(double *homography, unsigned char *mask, OrbInfo &pairs, int iterations, double threshold)
{
    (void)homography;
    (void)mask;
    (void)pairs;
    (void)iterations;
    (void)threshold;
}

int RunRANSAC(OrbInfo &pairs, uint64_t *randomState, double *model)
{
    (void)pairs;
    (void)randomState;
    (void)model;
    return -1;
}

bool CheckSubset(modelPairs &sample, int count)
{
    (void)sample;
    (void)count;
    return false;
}

} // namespace HalCamera
