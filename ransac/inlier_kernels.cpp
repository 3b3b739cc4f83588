/*
 * Inlier kernels of the homography RANSAC and their run-time dispatch: one pair at a time, two-lane vectors (SSE2 on
 * x86-64, NEON on aarch64) and four-lane AVX2 vectors on x86-64 processors that have them.
 *
 * Each kernel evaluates, per pair, exactly
 *     w = 1 / ((h6 x + h7 y) + 1),  u = (h2 + (h0 x + h1 y)) w - X,  v = (h5 + (h3 x + h4 y)) w - Y,
 *     inlier = u u + v v <= t^2
 * in double precision and in this order, lane by lane where vectors are used: vector arithmetic rounds every lane
 * like the scalar operation and the build contracts nothing into fused multiply-adds, so every kernel gives the
 * same verdicts. Coordinates are in matching-image pixels.
 */
#include "ransac/inlier_kernels.h"

#include <algorithm>
#include <cstring>

#include "ransac/score_pass.h"

namespace HalCamera {
namespace {

template <MaskMode MODE>
int32_t ScorePaired(const ScoreModel &m, const OrbInfo &pairs, int32_t count, const Marks &marks)
{
    return ScoreLanes<Lanes2, Bytes2, 2, MODE>(m, pairs, count, marks);
}

#if defined(__x86_64__)
bool CpuHasWide()
{
    static const bool HAS_AVX2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return HAS_AVX2;
}
#else
/* Four lanes exist on x86-64 only; elsewhere CpuHasWide() is false and the search never asks for them. */
template <MaskMode MODE> int32_t ScoreWide(const ScoreModel &m, const OrbInfo &pairs, int32_t count, const Marks &marks)
{
    return ScorePaired<MODE>(m, pairs, count, marks);
}

bool CpuHasWide()
{
    return false;
}
#endif

template <MaskMode MODE>
int32_t ScoreWith(InlierKernel kernel, const ScoreModel &m, const OrbInfo &pairs, int32_t count, const Marks &marks)
{
    switch (kernel) {
        case InlierKernel::WIDE:
            return ScoreWide<MODE>(m, pairs, count, marks);
        case InlierKernel::PAIRED:
            return ScorePaired<MODE>(m, pairs, count, marks);
        case InlierKernel::SCALAR:
        default:
            return ScoreScalar<MODE>(m, pairs, 0, count, marks);
    }
}

} // namespace

InlierKernel FastestKernel()
{
#if defined(TRESK_FORCED_INLIER_KERNEL)
    /* Built in (CMake's TRESK_INLIER_KERNEL): the same kernel on every processor, for counting instructions. */
    static_assert(static_cast<int>(InlierKernel::SCALAR) == 0 && static_cast<int>(InlierKernel::PAIRED) == 1,
                  "TRESK_FORCED_INLIER_KERNEL numbers the kernels");
    return static_cast<InlierKernel>(TRESK_FORCED_INLIER_KERNEL);
#else
    return CpuHasWide() ? InlierKernel::WIDE : InlierKernel::PAIRED;
#endif
}

int32_t CountCandidateInliers(InlierKernel kernel, const ScoreModel &m, const OrbInfo &pairs, int32_t count,
                              uint64_t *verdicts)
{
    if (verdicts == nullptr) {
        return ScoreWith<MaskMode::COUNT>(kernel, m, pairs, count, Marks {nullptr, nullptr});
    }
    return ScoreWith<MaskMode::BITS>(kernel, m, pairs, count, Marks {verdicts, nullptr});
}

void ExpandVerdicts(const uint64_t *verdicts, int32_t count, unsigned char *mask)
{
    constexpr int32_t NIBBLE = 4; /* pairs spread into one 32-bit word at a time */
    constexpr uint32_t LOW_BITS = 0xFU;
    int32_t k = 0;
    for (; k + NIBBLE <= count; k += NIBBLE) {
        const uint32_t bits = static_cast<uint32_t>(verdicts[k / VERDICT_WORD_PAIRS] >> (k % VERDICT_WORD_PAIRS));
        const uint32_t bytes = SpreadBits(bits & LOW_BITS);
        std::memcpy(mask + k, &bytes, sizeof(bytes));
    }
    for (; k < count; ++k) {
        mask[k] = static_cast<unsigned char>((verdicts[k / VERDICT_WORD_PAIRS] >> (k % VERDICT_WORD_PAIRS)) & 1U);
    }
    std::fill_n(mask + count, ORB_CAPACITY - count, static_cast<unsigned char>(0));
}

bool InlierKernelAvailable(InlierKernel kernel)
{
    switch (kernel) {
        case InlierKernel::WIDE:
            return CpuHasWide();
        case InlierKernel::PAIRED:
        case InlierKernel::SCALAR:
        default:
            return true;
    }
}

int32_t CountInliersWith(InlierKernel kernel, const double *model, const OrbInfo &pairs, int32_t count,
                         double thresholdSquared, unsigned char *mask)
{
    const InlierKernel used = InlierKernelAvailable(kernel) ? kernel : InlierKernel::SCALAR;
    return ScoreWith<MaskMode::BLEND>(used, MakeScoreModel(model, thresholdSquared, -1), pairs, count,
                                      Marks {nullptr, mask});
}

int32_t CountInliers(const double *model, const OrbInfo &pairs, int32_t count, double thresholdSquared,
                     unsigned char *mask)
{
    return ScoreWith<MaskMode::BLEND>(FastestKernel(), MakeScoreModel(model, thresholdSquared, -1), pairs, count,
                                      Marks {nullptr, mask});
}

} // namespace HalCamera
