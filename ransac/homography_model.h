/*
 * The model of the four-point homography RANSAC: fixed-seed draws, the sample check and the exact fit of a sample.
 *
 * Homography: HOMOGRAPHY_SIZE doubles row-major h0..h8 mapping (srcX, srcY) onto (dstX, dstY); projected with 1 in
 * place of h8. All coordinates are in matching-image pixels, all arithmetic in double precision.
 *
 * The draws and the sample check are in sample_draw.cpp, the exact fit in homography_model.cpp with its shortcut in
 * split_fit.cpp.
 */
#ifndef RANSAC_HOMOGRAPHY_MODEL_H
#define RANSAC_HOMOGRAPHY_MODEL_H

#include <cstdint>

#include "pairs/orb_info.h"

namespace HalCamera {

constexpr int32_t RANSAC_SAMPLE_SIZE = 4;               /* pairs of one minimal sample */
constexpr uint64_t RANSAC_SEED = 0xFFFFFFFFFFFFFFFFULL; /* random state at the start of every search */

/* The four pairs of one minimal sample; slot j holds the j-th pair drawn. */
struct modelPairs {
    double srcX[RANSAC_SAMPLE_SIZE];
    double srcY[RANSAC_SAMPLE_SIZE];
    double dstX[RANSAC_SAMPLE_SIZE];
    double dstY[RANSAC_SAMPLE_SIZE];
};

/* Draws one valid sample and solves it exactly into `model`; 0 on success, -1 when no usable sample was found. */
int RunRANSAC(OrbInfo &pairs, uint64_t *randomState, double *model);

/*
 * Draws samples (at most 300) until one passes CheckSubset; false when none did or there are fewer than 4 pairs
 * (then nothing is drawn). The random state runs on over every draw, as in RunRANSAC.
 */
bool DrawUsableSample(const OrbInfo &pairs, uint64_t *randomState, modelPairs &sample);

/* True when the sample is non-degenerate and keeps a consistent orientation; any count other than 4 is refused. */
bool CheckSubset(modelPairs &sample, int count);

/* Exact fit of the four slots: 8 x 9 elimination with partial pivoting, back substitution, h8 = 1. */
void SolveHomography(const modelPairs &sample, double *model);

/* Advances the random state in place and returns the next index below `count` (0 when count < 1). */
int32_t DrawRansacIndex(uint64_t *randomState, int32_t count);

} // namespace HalCamera

#endif // RANSAC_HOMOGRAPHY_MODEL_H
