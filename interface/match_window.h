/*
 * The host's window function (library tresk_host): the part of a camera's sensor that its matching image must show.
 *
 * The host renders each camera's matching image from this window, so that a keypoint at matching-image pixel
 * (x, y) lies at sensor pixel (left + x * width / dmapWidth, top + y * height / dmapHeight) of that camera. The
 * function is compiled from the same source as the library's matching pass, so it cannot drift from it. It is the
 * one global symbol of the archive; the helpers it shares with the library are local to it.
 */
#ifndef INTERFACE_MATCH_WINDOW_H
#define INTERFACE_MATCH_WINDOW_H

#include <cstdint>

#include "interface/fov_param.h"

namespace HalCamera {

/*
 * The match window, in the camera's sensor pixels, that Process uses for `cam` on a frame whose global preview
 * size (FovParamIn previewWidth x previewHeight) is given. Only cam.cropRegion, rawWidth, rawHeight,
 * hasOwnPreview, ownPreviewWidth and ownPreviewHeight are read.
 *
 * - Preview: the camera's own preview size is followed instead of the global one when hasOwnPreview is nonzero,
 *   both sizes are at least 1 x 1 and their aspects (width / height, single precision) differ by at least
 *   matching.own_preview_aspect_difference (the window function always applies the default tuning).
 * - Shape: the crop region is scaled onto the largest area of the preview's shape that fits in the sensor (that
 *   area itself rounded down to whole 8-pixel blocks), plus one pixel, truncated.
 * - Centre: the crop centre (left + width / 2, single precision, truncated) truncated to a multiple of 4 sensor
 *   pixels horizontally and of 2 vertically (toward zero).
 * - Whole blocks: width and height are multiples of 8 sensor pixels, rounded up, except that an axis whose
 *   rounded-up window would end past the sensor's far edge (centre + half the size > raw size) is rounded down;
 *   a window that ends exactly on the edge keeps the rounded-up size.
 * - Near edges: left and top are centre minus half the size, clamped at 0. A clamped window is not shifted back
 *   and its far edge (0 + size) is not checked again, so a crop larger than the sensor gives a window that ends
 *   past the sensor.
 * - A raw size or preview size below 1 gives the crop region itself. A crop region whose scaled width and height
 *   (the shape step above, before the block rounding) are both below 0 has no window: the result is all zero
 *   (Process then matches with the previous frame's window). A crop only a pixel or two below zero on both axes
 *   scales to 0, not below, and gives a window of 0 x 0 at the aligned centre.
 */
__attribute__((visibility("default"))) ScalerCropRegion MatchWindowFor(const CamParam &cam, int32_t previewWidth,
                                                                       int32_t previewHeight);

} // namespace HalCamera

#endif // INTERFACE_MATCH_WINDOW_H
