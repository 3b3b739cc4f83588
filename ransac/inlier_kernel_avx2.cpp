/*
 * The four-lane inlier kernel: the scoring passes of score_pass.h in AVX2 vectors, on x86-64 processors that have
 * them (the dispatch in inlier_kernels.cpp checks). AVX2 without FMA: the target adds wider registers, never a fused
 * multiply-add, so its verdicts are those of every other kernel.
 */
#include "ransac/score_pass.h"

namespace HalCamera {

#if defined(__x86_64__)
template <MaskMode MODE>
__attribute__((target("avx2"))) int32_t ScoreWide(const ScoreModel &m, const OrbInfo &pairs, int32_t count,
                                                  const Marks &marks)
{
    return ScoreLanes<Lanes4, Bytes4, 4, MODE>(m, pairs, count, marks);
}

template int32_t ScoreWide<MaskMode::COUNT>(const ScoreModel &, const OrbInfo &, int32_t, const Marks &);
template int32_t ScoreWide<MaskMode::BITS>(const ScoreModel &, const OrbInfo &, int32_t, const Marks &);
template int32_t ScoreWide<MaskMode::BLEND>(const ScoreModel &, const OrbInfo &, int32_t, const Marks &);
#endif

} // namespace HalCamera
