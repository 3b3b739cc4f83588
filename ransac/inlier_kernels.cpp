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

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "ransac/lanes.h"

namespace HalCamera {
namespace {

/* Pairs between two checks of a counting pass against its ceiling. */
constexpr int32_t PRUNE_STRIDE = 64;

inline bool CannotExceed(int32_t inliers, int32_t remaining, int32_t ceiling)
{
    return inliers + remaining <= ceiling;
}

/* What a pass does with the verdicts besides counting them. */
enum class MaskMode {
    COUNT,     /* nothing */
    OVERWRITE, /* the byte of every pair scored becomes 1 (inlier) or 0 (the search's pass) */
    BLEND,     /* inlier bytes become 1, outlier bytes keep their value (CountInliers) */
};

/* Byte k of the mask after verdict `bit`; a counting pass has no mask and touches nothing. */
template <MaskMode MODE> inline void MarkByte(unsigned char *mask, int32_t k, unsigned bit)
{
    if (MODE == MaskMode::OVERWRITE) {
        mask[k] = static_cast<unsigned char>(bit);
    } else if (MODE == MaskMode::BLEND) {
        const unsigned old = mask[k];
        mask[k] = static_cast<unsigned char>(old ^ ((old ^ 1U) & (0U - bit)));
    }
}

/*
 * Pairs first .. count-1, one at a time. Inlined into every kernel, also as the tail of the vector ones: the AVX2
 * kernel then never calls code outside it, which would run with the upper halves of its registers still set.
 */
template <MaskMode MODE>
__attribute__((always_inline)) inline int32_t ScoreScalar(const ScoreModel &m, const OrbInfo &pairs, int32_t first,
                                                          int32_t count, unsigned char *mask)
{
    /* Local copies: the mask's bytes may alias anything, so reads through the model would repeat for every pair. */
    const double h0 = m.h[0];
    const double h1 = m.h[1];
    const double h2 = m.h[2];
    const double h3 = m.h[3];
    const double h4 = m.h[4];
    const double h5 = m.h[5];
    const double h6 = m.h[6];
    const double h7 = m.h[7];
    const double thresholdSquared = m.thresholdSquared;
    int32_t inliers = 0;
    for (int32_t k = first; k < count; ++k) {
        const double x = pairs.srcX[k];
        const double y = pairs.srcY[k];
        const double w = 1.0 / (h6 * x + h7 * y + 1.0);
        const double u = (h2 + (h0 * x + h1 * y)) * w - pairs.dstX[k];
        const double v = (h5 + (h3 * x + h4 * y)) * w - pairs.dstY[k];
        /* No branch on the verdict: in a hard search the inliers are a third of the pairs, in random order. */
        const unsigned bit = (u * u + v * v <= thresholdSquared) ? 1U : 0U;
        MarkByte<MODE>(mask, k, bit);
        inliers += static_cast<int32_t>(bit);
        if ((k + 1) % PRUNE_STRIDE == 0 && CannotExceed(inliers, count - k - 1, m.ceiling)) {
            break;
        }
    }
    return inliers;
}

/* Bit l set when lane l of the comparison result `verdict` (all ones or zero per lane) is set. */
template <typename Verdict> __attribute__((always_inline)) inline uint32_t VerdictBits(const Verdict &verdict)
{
    constexpr int32_t LANES = sizeof(Verdict) / sizeof(verdict[0]);
    uint32_t bits = 0;
#if defined(__x86_64__)
    /*
     * The sign bits of each lane pair in one instruction. SSE2's, which every x86-64 function may inline; in the
     * AVX2 kernel the upper lane pair is one extraction away.
     */
    constexpr int32_t PAIR = 2;
    for (int32_t first = 0; first < LANES; first += PAIR) {
        __m128d pair;
        std::memcpy(&pair, reinterpret_cast<const char *>(&verdict) + first * sizeof(double), sizeof(pair));
        bits |= static_cast<uint32_t>(_mm_movemask_pd(pair)) << first;
    }
#else
    for (int32_t lane = 0; lane < LANES; ++lane) {
        bits |= static_cast<uint32_t>(verdict[lane] & 1) << lane;
    }
#endif
    return bits;
}

/* Bits 0 .. 3 of `bits` spread into the bytes of a word (bit l becomes byte l: 1 or 0; little-endian). */
inline uint32_t SpreadBits(uint32_t bits)
{
    constexpr uint32_t SPREAD = 0x00204081U;    /* bit l moves to bit 8 l, and copies land elsewhere */
    constexpr uint32_t BYTE_ONES = 0x01010101U; /* keeps bit 0 of each byte */
    return (bits * SPREAD) & BYTE_ONES;
}

/* Writes the lanes' verdicts as the bytes B at mask + k; `verdict` is the comparison result. */
template <typename B, MaskMode MODE, typename Verdict>
__attribute__((always_inline)) inline void StoreVerdict(unsigned char *mask, int32_t k, const Verdict &verdict)
{
    if (MODE == MaskMode::COUNT) {
        return;
    }
    const uint32_t marks = SpreadBits(VerdictBits(verdict));
    if (MODE == MaskMode::OVERWRITE) {
        std::memcpy(mask + k, &marks, sizeof(B));
        return;
    }
    B fresh;
    std::memcpy(&fresh, &marks, sizeof(B));
    B old;
    std::memcpy(&old, mask + k, sizeof(old));
    const B kept = old ^ ((old ^ 1) & (B {} - fresh));
    std::memcpy(mask + k, &kept, sizeof(kept));
}

template <typename Verdict> __attribute__((always_inline)) inline int32_t LaneSum(const Verdict &counts, int32_t lanes)
{
    int32_t total = 0;
    for (int32_t lane = 0; lane < lanes; ++lane) {
        total += static_cast<int32_t>(counts[lane]);
    }
    return total;
}

/* The model broadcast into every lane. */
template <typename V, int32_t LANES> struct LaneModel {
    V h[HOMOGRAPHY_SIZE - 1];
    V one;
    V thresholdSquared;

    explicit LaneModel(const ScoreModel &m)
    {
        for (int32_t lane = 0; lane < LANES; ++lane) {
            for (int32_t i = 0; i < HOMOGRAPHY_SIZE - 1; ++i) {
                h[i][lane] = m.h[i];
            }
            one[lane] = 1.0;
            thresholdSquared[lane] = m.thresholdSquared;
        }
    }
};

/* Verdicts (1 or 0 per lane) of pairs k .. k + LANES - 1; the mask bytes are written as MODE says. */
template <typename V, typename B, int32_t LANES, MaskMode MODE, typename Verdict>
__attribute__((always_inline)) inline void ScoreBlock(const LaneModel<V, LANES> &l, const OrbInfo &pairs, int32_t k,
                                                      unsigned char *mask, Verdict &inliers)
{
    V x;
    V y;
    V bigX;
    V bigY;
    std::memcpy(&x, pairs.srcX + k, sizeof(V));
    std::memcpy(&y, pairs.srcY + k, sizeof(V));
    std::memcpy(&bigX, pairs.dstX + k, sizeof(V));
    std::memcpy(&bigY, pairs.dstY + k, sizeof(V));
    const V w = l.one / (l.h[6] * x + l.h[7] * y + l.one);
    const V u = (l.h[2] + (l.h[0] * x + l.h[1] * y)) * w - bigX;
    const V v = (l.h[5] + (l.h[3] * x + l.h[4] * y)) * w - bigY;
    const Verdict verdict = (u * u + v * v <= l.thresholdSquared); /* all ones or zero per lane */
    inliers -= verdict;
    StoreVerdict<B, MODE>(mask, k, verdict);
}

/*
 * Pairs 0 .. count-1 in blocks of LANES, the rest one at a time; a counting pass checks its ceiling after every
 * PRUNE_STRIDE pairs. Inlined into its caller, so that the caller's instruction set (baseline, or AVX2 for the wide
 * kernel) compiles it; no vector crosses a function boundary by value.
 */
template <typename V, typename B, int32_t LANES, MaskMode MODE>
__attribute__((always_inline)) inline int32_t ScoreLanes(const ScoreModel &m, const OrbInfo &pairs, int32_t count,
                                                         unsigned char *mask)
{
    using Verdict = decltype(V {} <= V {});
    const LaneModel<V, LANES> lanes(m);
    Verdict inliers {};
    const int32_t blockEnd = count - count % LANES;
    int32_t k = 0;
    while (k < blockEnd) {
        const int32_t stop = std::min(k + PRUNE_STRIDE, blockEnd);
        for (; k < stop; k += LANES) {
            ScoreBlock<V, B, LANES, MODE>(lanes, pairs, k, mask, inliers);
        }
        if (CannotExceed(LaneSum(inliers, LANES), count - k, m.ceiling)) {
            return LaneSum(inliers, LANES);
        }
    }
    return LaneSum(inliers, LANES) + ScoreScalar<MODE>(m, pairs, k, count, mask);
}

template <MaskMode MODE>
int32_t ScorePaired(const ScoreModel &m, const OrbInfo &pairs, int32_t count, unsigned char *mask)
{
    return ScoreLanes<Lanes2, Bytes2, 2, MODE>(m, pairs, count, mask);
}

#if defined(__x86_64__)
/* AVX2 without FMA: the target adds wider registers, never a fused multiply-add. Chosen at run time. */
template <MaskMode MODE>
__attribute__((target("avx2"))) int32_t ScoreWide(const ScoreModel &m, const OrbInfo &pairs, int32_t count,
                                                  unsigned char *mask)
{
    return ScoreLanes<Lanes4, Bytes4, 4, MODE>(m, pairs, count, mask);
}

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
template <MaskMode MODE>
int32_t ScoreWide(const ScoreModel &m, const OrbInfo &pairs, int32_t count, unsigned char *mask)
{
    return ScorePaired<MODE>(m, pairs, count, mask);
}

bool CpuHasWide()
{
    return false;
}
#endif

template <MaskMode MODE>
int32_t ScoreWith(InlierKernel kernel, const ScoreModel &m, const OrbInfo &pairs, int32_t count, unsigned char *mask)
{
    switch (kernel) {
        case InlierKernel::WIDE:
            return ScoreWide<MODE>(m, pairs, count, mask);
        case InlierKernel::PAIRED:
            return ScorePaired<MODE>(m, pairs, count, mask);
        case InlierKernel::SCALAR:
        default:
            return ScoreScalar<MODE>(m, pairs, 0, count, mask);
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
                              unsigned char *verdicts)
{
    if (verdicts == nullptr) {
        return ScoreWith<MaskMode::COUNT>(kernel, m, pairs, count, nullptr);
    }
    return ScoreWith<MaskMode::OVERWRITE>(kernel, m, pairs, count, verdicts);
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
    return ScoreWith<MaskMode::BLEND>(used, MakeScoreModel(model, thresholdSquared, -1), pairs, count, mask);
}

int32_t CountInliers(const double *model, const OrbInfo &pairs, int32_t count, double thresholdSquared,
                     unsigned char *mask)
{
    return ScoreWith<MaskMode::BLEND>(FastestKernel(), MakeScoreModel(model, thresholdSquared, -1), pairs, count, mask);
}

} // namespace HalCamera
