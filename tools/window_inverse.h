/*
 * The library's own match-window function, and its inverse for the replay.
 *
 * A match window is the part of a camera's crop region, in sensor pixels, that its matching image shows. The
 * simulator renders each matching image from the window this function returns, so that the host side of the
 * contract holds by construction; the replay finds a crop region that the same function maps onto the window a
 * dump recorded.
 */
#ifndef TOOLS_WINDOW_INVERSE_H
#define TOOLS_WINDOW_INVERSE_H

#include <memory>

#include "interface/fov_param.h"

namespace HalCamera {
class TreskAlgo;
}

namespace TreskTools {

class WindowFunction {
public:
    WindowFunction();
    ~WindowFunction();
    WindowFunction(const WindowFunction &) = delete;
    WindowFunction &operator=(const WindowFunction &) = delete;

    /* Match window of `crop` on a sensor of the given size following a preview of the given size. */
    ScalerCropRegion Window(const ScalerCropRegion &crop, HalCamera::Point2D sensor, HalCamera::Point2D preview);

    /*
     * A crop region whose window on this sensor and preview is exactly `window`; false when none is found.
     * The search starts from the preview-shaped inverse and tries nearby sizes and centres.
     */
    bool FindCropRegion(const ScalerCropRegion &window, HalCamera::Point2D sensor, HalCamera::Point2D preview,
                        ScalerCropRegion &crop);

private:
    std::unique_ptr<HalCamera::TreskAlgo> algo_;
};

bool SameRegion(const ScalerCropRegion &a, const ScalerCropRegion &b);

} // namespace TreskTools

#endif // TOOLS_WINDOW_INVERSE_H
