/*
 * Plausibility of a homography between the two matching images, and the shift of the image centre under it.
 */
#include "algo/tresk_algo.h"
#include "algo/tresk_log.h"

namespace HalCamera {

bool TreskAlgo::IsOrbResultValid(const double *homography)
{
    (void)homography;
    return false;
}

bool TreskAlgo::GetCenterShift(int width, int height, const double *homography, float &shiftX, float &shiftY)
{
    (void)width;
    (void)height;
    (void)homography;
    (void)shiftX;
    (void)shiftY;
    return false;
}

} // namespace HalCamera
