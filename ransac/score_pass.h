/*
 * The scoring passes of the inlier kernels (inlier_kernels.cpp, inlier_kernel_avx2.cpp): one pair at a time, and
 * blocks of two or four lanes, each counting, marking verdict bits or blending a byte mask. Internal to the
 * estimator; every pass follows the formula and term order of inlier_kernels.cpp.
 *
 * The helpers are internal to each file that includes this header: the AVX2 kernel inlines them into code compiled
 * for its own instruction set, and no copy of one may be shared between files compiled for different ones. They are
 * always inlined, so that a kernel never calls out per pair.
 */
#ifndef RANSAC_SCORE_PASS_H
#define RANSAC_SCORE_PASS_H

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "pairs/orb_info.h"
#include "ransac/inlier_kernels.h"
#include "ransac/lanes.h"

namespace HalCamera {

/* What a pass does with the verdicts besides counting them. */
enum class MaskMode {
    COUNT, /* nothing */
    BITS,  /* bit k of the verdict words becomes 1 (inlier) or 0, for every pair scored (the search's pass) */
    BLEND, /* inlier bytes of the caller's mask become 1, outlier bytes keep their value (CountInliers) */
};

/* Where the verdicts go: the verdict words (BITS) or the caller's mask bytes (BLEND). */
struct Marks {
    uint64_t *words;
    unsigned char *bytes;
};

#if defined(__x86_64__)
/* The four-lane pass compiled for AVX2 without FMA (inlier_kernel_avx2.cpp); called only where CpuHasWide() holds. */
template <MaskMode MODE>
__attribute__((target("avx2"))) int32_t ScoreWide(const ScoreModel &m, const OrbInfo &pairs, int32_t count,
                                                  const Marks &marks);
#endif

namespace {

/* Bit i alone in entry i: the verdict places of the pairs of one word, loaded a block of lanes at a time. */
struct SingleBits {
    alignas(32) uint64_t bits[VERDICT_WORD_PAIRS];
};

constexpr SingleBits MakeSingleBits()
{
    SingleBits table {};
    for (int32_t i = 0; i < VERDICT_WORD_PAIRS; ++i) {
        table.bits[i] = uint64_t {1} << i;
    }
    return table;
}

constexpr SingleBits SINGLE_BITS = MakeSingleBits();

/* Pairs between two checks of a counting pass against its ceiling: one word of verdict bits. */
constexpr int32_t PRUNE_STRIDE = VERDICT_WORD_PAIRS;
/*
 * Pairs between two checks of a vector pass in the words where it may stop: a pass stops once it has seen
 * count - ceiling outliers, so no check before pair count - ceiling can stop it, and after it a check per word
 * would score up to a word of pairs past the stop (most rejected candidates stop within a word of that point).
 * A multiple of every lane width.
 */
constexpr int32_t FINE_STRIDE = 16;

inline bool CannotExceed(int32_t inliers, int32_t remaining, int32_t ceiling)
{
    return inliers + remaining <= ceiling;
}

/* Verdict `bit` (1 or 0) of pair k, alone. */
template <MaskMode MODE> inline void MarkPair(const Marks &marks, int32_t k, unsigned bit)
{
    if (MODE == MaskMode::BITS) {
        uint64_t &word = marks.words[k / VERDICT_WORD_PAIRS];
        const int32_t place = k % VERDICT_WORD_PAIRS;
        /* a word's first pair starts it; the pairs after it, the vector kernels' included, are added to it */
        word = (place == 0 ? 0 : word) | (static_cast<uint64_t>(bit) << place);
    } else if (MODE == MaskMode::BLEND) {
        const unsigned old = marks.bytes[k];
        marks.bytes[k] = static_cast<unsigned char>(old ^ ((old ^ 1U) & (0U - bit)));
    }
}

/*
 * Pairs first .. count-1, one at a time. Inlined into every kernel, also as the tail of the vector ones: the AVX2
 * kernel then never calls code outside it, which would run with the upper halves of its registers still set.
 */
template <MaskMode MODE>
__attribute__((always_inline)) inline int32_t ScoreScalar(const ScoreModel &m, const OrbInfo &pairs, int32_t first,
                                                          int32_t count, const Marks &marks)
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
        MarkPair<MODE>(marks, k, bit);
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
    constexpr uint32_t SPREAD = 0x00204081U;    /* bit l moves to bit 8 l, and its copies land where none meet */
    constexpr uint32_t BYTE_ONES = 0x01010101U; /* keeps bit 0 of each byte */
    return (bits * SPREAD) & BYTE_ONES;
}

/* Inlier bytes of the caller's mask at k .. k + B's lanes - 1 become 1, the others keep their value. */
template <typename B>
__attribute__((always_inline)) inline void BlendBytes(unsigned char *mask, int32_t k, uint32_t bits)
{
    const uint32_t spread = SpreadBits(bits);
    B fresh;
    std::memcpy(&fresh, &spread, sizeof(B));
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

/* Verdicts of pairs k .. k + LANES - 1: all ones (inlier) or zero per lane. */
template <typename V, int32_t LANES, typename Verdict>
__attribute__((always_inline)) inline void ScoreBlock(const LaneModel<V, LANES> &l, const OrbInfo &pairs, int32_t k,
                                                      Verdict &verdict)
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
    verdict = u * u + v * v <= l.thresholdSquared;
}

/* Number of set bits, without a call (the AVX2 kernel must call nothing) and without POPCNT (not in the baseline). */
inline int32_t CountBits(uint64_t bits)
{
    constexpr uint64_t PAIRS = 0x5555555555555555ULL;
    constexpr uint64_t NIBBLES = 0x3333333333333333ULL;
    constexpr uint64_t BYTES = 0x0F0F0F0F0F0F0F0FULL;
    constexpr uint64_t BYTE_SUM = 0x0101010101010101ULL;
    constexpr unsigned TOP_BYTE = 56;
    bits = bits - ((bits >> 1) & PAIRS);
    bits = (bits & NIBBLES) + ((bits >> 2) & NIBBLES);
    bits = (bits + (bits >> 4)) & BYTES;
    return static_cast<int32_t>((bits * BYTE_SUM) >> TOP_BYTE);
}

/*
 * Blocks of pairs start .. stop-1 (within one word of verdict bits, start a multiple of the lane width); their inlier
 * count. In BITS mode the verdicts gather in the lanes of one vector, each lane its own bits, and are stored once
 * into the word, whose bits also give the count: a store per block into a byte mask made the pass up to a third
 * slower, and more so when another thread shares the core. A group that starts the word sets it (the bits above its
 * pairs 0); a later group of the same word adds its bits.
 */
template <typename V, typename B, int32_t LANES, MaskMode MODE>
__attribute__((always_inline)) inline int32_t ScoreGroup(const LaneModel<V, LANES> &lanes, const OrbInfo &pairs,
                                                         int32_t start, int32_t stop, const Marks &marks)
{
    using Verdict = decltype(V {} <= V {});
    Verdict word {};    /* BITS: the group's verdict bits, spread over the lanes */
    Verdict inliers {}; /* COUNT, BLEND: inliers per lane */
    for (int32_t k = start; k < stop; k += LANES) {
        Verdict verdict;
        ScoreBlock<V, LANES>(lanes, pairs, k, verdict);
        if (MODE == MaskMode::BITS) {
            /* bit l + (k - start) in lane l, read from the table in place of a shift per block */
            Verdict places;
            std::memcpy(&places, SINGLE_BITS.bits + (k - start), sizeof(places));
            word |= verdict & places;
        } else {
            inliers -= verdict;
        }
        if (MODE == MaskMode::BLEND) {
            BlendBytes<B>(marks.bytes, k, VerdictBits(verdict));
        }
    }
    if (MODE != MaskMode::BITS) {
        return LaneSum(inliers, LANES);
    }
    uint64_t bits = 0;
    for (int32_t lane = 0; lane < LANES; ++lane) {
        bits |= static_cast<uint64_t>(word[lane]);
    }
    const int32_t place = start % VERDICT_WORD_PAIRS;
    uint64_t &stored = marks.words[start / VERDICT_WORD_PAIRS];
    stored = (place == 0 ? 0 : stored) | (bits << place);
    return CountBits(bits);
}

/*
 * Pairs 0 .. count-1 in blocks of LANES, the rest one at a time; a pass checks its ceiling after every PRUNE_STRIDE
 * pairs, and after every FINE_STRIDE pairs in the words from the first pair at which it could stop. Inlined into its
 * caller, so that the caller's instruction set (baseline, or AVX2 for the wide kernel) compiles it; no vector
 * crosses a function boundary by value.
 */
template <typename V, typename B, int32_t LANES, MaskMode MODE>
__attribute__((always_inline)) inline int32_t ScoreLanes(const ScoreModel &m, const OrbInfo &pairs, int32_t count,
                                                         const Marks &marks)
{
    const LaneModel<V, LANES> lanes(m);
    const int32_t blockEnd = count - count % LANES;
    /* A ceiling of -1 (never stop) puts the first possible stop past every pair. */
    const int32_t firstStop = count - std::max(m.ceiling, -1);
    int32_t inliers = 0;
    int32_t k = 0;
    while (k < blockEnd) {
        const int32_t wordEnd = k - k % PRUNE_STRIDE + PRUNE_STRIDE;
        const int32_t stride = wordEnd > firstStop ? FINE_STRIDE : PRUNE_STRIDE;
        const int32_t stop = std::min(std::min(k + stride, wordEnd), blockEnd);
        inliers += ScoreGroup<V, B, LANES, MODE>(lanes, pairs, k, stop, marks);
        k = stop;
        if (CannotExceed(inliers, count - k, m.ceiling)) {
            return inliers;
        }
    }
    return inliers + ScoreScalar<MODE>(m, pairs, k, count, marks);
}

} // namespace
} // namespace HalCamera

#endif // RANSAC_SCORE_PASS_H
