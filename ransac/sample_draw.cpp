/*
 * The draws of the homography RANSAC and the check of a drawn sample: fixed-seed indices, four pairwise different
 * pairs per sample, the orientation and collinearity tests, all in the two lanes of a sample.
 *
 * Everything is double precision and evaluated in the written term order (no fused multiply-add), so the draws and
 * the check are bit-identical on every architecture. No heap memory: the sample lives on the stack.
 */
#include <cfloat>
#include <cstdint>

#include "ransac/homography_model.h"
#include "ransac/sample_lanes.h"

namespace HalCamera {
namespace {

constexpr uint64_t RANDOM_MULTIPLIER = 0xF83F630AULL;
constexpr unsigned RANDOM_CARRY_SHIFT = 32; /* bits */
constexpr int MAX_SAMPLE_ATTEMPTS = 300;    /* rejected samples before one RunRANSAC call gives up */

/* Collinearity tolerance: single-precision machine epsilon 2^-23, relative to the spread of the three points. */
constexpr double COLLINEAR_EPSILON = static_cast<double>(FLT_EPSILON);

/*
 * The remainder state mod count of a draw, by multiplication: Lemire's reduction n mod d = ((c n mod 2^64) d) >> 64
 * with c = 2^64 / d rounded up is exact for every n below 2^(64 - L) when d <= 2^L. With d at most 2^11 the 64-bit
 * state is reduced in two such steps, its high 32 bits first and then (that remainder * 2^32 + its low 32 bits),
 * below 2^43. One division per call, for c, in place of one per draw.
 */
constexpr unsigned WORD_BITS = 32;
constexpr uint64_t WORD_MASK = 0xFFFFFFFFULL; /* the low 32 bits */
constexpr unsigned COUNT_BITS = 11;           /* L: pair counts up to 2^11 */
static_assert(ORB_CAPACITY <= (1 << COUNT_BITS), "two reduction steps need counts of at most 2^11");
static_assert(WORD_BITS + COUNT_BITS <= 64 - COUNT_BITS, "the second step's numerator must stay below 2^(64 - L)");

struct IndexDraw {
    uint64_t count;      /* pairs to draw from, 1 .. ORB_CAPACITY */
    uint64_t reciprocal; /* 2^64 / count rounded up (0 for a count of 1: every remainder is 0) */
};

inline uint64_t Reduce(uint64_t value, const IndexDraw &draw)
{
    const uint64_t fraction = draw.reciprocal * value;
    return static_cast<uint64_t>((static_cast<unsigned __int128>(fraction) * draw.count) >> (2 * WORD_BITS));
}

IndexDraw MakeIndexDraw(int32_t count)
{
    IndexDraw draw {};
    draw.count = static_cast<uint64_t>(count);
    draw.reciprocal = UINT64_MAX / draw.count + 1;
    return draw;
}

/* The draw of DrawRansacIndex on a state held in a register: advance, then the remainder. */
inline int32_t NextIndex(uint64_t &state, const IndexDraw &draw)
{
    state = state * RANDOM_MULTIPLIER + (state >> RANDOM_CARRY_SHIFT);
    const uint64_t high = Reduce(state >> WORD_BITS, draw);
    return static_cast<int32_t>(Reduce((high << WORD_BITS) | (state & WORD_MASK), draw));
}

/*
 * Fills the four slots with pairwise different pair indices; a repeated index is redrawn and compared again from
 * slot 0. The states from the fixed seed run into a cycle of 1.50e10 distinct states after 3.75e9 draws (measured),
 * never into a short loop, so the redraws always reach a new index.
 */
void DrawSample(const OrbInfo &pairs, const IndexDraw &draw, uint64_t &state, SampleLanes &sample)
{
    int32_t indices[RANSAC_SAMPLE_SIZE] = {0};
#pragma GCC unroll 4
    for (int32_t slot = 0; slot < RANSAC_SAMPLE_SIZE; ++slot) {
        int32_t index = NextIndex(state, draw);
        bool repeated = true;
        while (repeated) {
            repeated = false;
#pragma GCC unroll 4
            for (int32_t other = 0; other < slot; ++other) {
                repeated = repeated || index == indices[other];
            }
            index = repeated ? NextIndex(state, draw) : index;
        }
        indices[slot] = index;
        sample.x[slot] = Lanes2 {pairs.srcX[index], pairs.dstX[index]};
        sample.y[slot] = Lanes2 {pairs.srcY[index], pairs.dstY[index]};
    }
}

/*
 * Twice the signed area of the triangle of slots (a, b, c) in both lanes: the determinant of the rows (xa, ya, 1),
 * (xb, yb, 1), (xc, yc, 1) in its written term order.
 */
inline Lanes2 Orientation(const SampleLanes &s, int32_t a, int32_t b, int32_t c)
{
    return s.x[b] * s.y[c] + s.x[a] * s.y[b] + s.y[a] * s.x[c] - s.y[b] * s.x[c] - s.x[a] * s.y[c] - s.y[a] * s.x[b];
}

/*
 * A homography preserves the orientation of every triangle or, for a mirror image, reverses all of them; a sample
 * that reverses only some of the triangles (0, 1, 2), (1, 2, 3), (0, 2, 3), (0, 1, 3) cannot come from one plane seen
 * by both cameras. A product of exactly zero, or NaN, counts as kept. All four at once, without branches: whether a
 * sample with outliers passes is not predictable.
 */
bool HasConsistentOrientation(const SampleLanes &s)
{
    const Lanes2 d0 = Orientation(s, 0, 1, 2);
    const Lanes2 d1 = Orientation(s, 1, 2, 3);
    const Lanes2 d2 = Orientation(s, 0, 2, 3);
    const Lanes2 d3 = Orientation(s, 0, 1, 3);
    const Lanes2 zero = {0.0, 0.0};
    const auto flips01 = Lanes2 {d0[0], d1[0]} * Lanes2 {d0[1], d1[1]} < zero;
    const auto flips23 = Lanes2 {d2[0], d3[0]} * Lanes2 {d2[1], d3[1]} < zero;
    const auto all = flips01 & flips23;
    const auto any = flips01 | flips23;
    return ((all[0] & all[1]) != 0) || ((any[0] | any[1]) == 0);
}

/*
 * Slots `near` and `far` on one line through the last slot, relative to their distances from it, in the first
 * points (lane 0) or the second points (lane 1).
 */
bool IsCollinearInEither(const SampleLanes &s, int32_t near, int32_t far)
{
    constexpr int32_t LAST = RANSAC_SAMPLE_SIZE - 1;
    const Lanes2 dx1 = s.x[near] - s.x[LAST];
    const Lanes2 dy1 = s.y[near] - s.y[LAST];
    const Lanes2 dx2 = s.x[far] - s.x[LAST];
    const Lanes2 dy2 = s.y[far] - s.y[LAST];
    const Lanes2 epsilon = {COLLINEAR_EPSILON, COLLINEAR_EPSILON};
    const auto collinear = Magnitudes(dy1 * dx2 - dx1 * dy2) <=
                           epsilon * (Magnitudes(dx1) + Magnitudes(dy1) + Magnitudes(dx2) + Magnitudes(dy2));
    return (collinear[0] | collinear[1]) != 0;
}

/* The triples that contain the last slot, {3, 1, 0}, {3, 2, 0}, {3, 2, 1}; slots 0, 1, 2 together are not tested. */
bool HasCollinearTriple(const SampleLanes &s)
{
    return IsCollinearInEither(s, 1, 0) || IsCollinearInEither(s, 2, 0) || IsCollinearInEither(s, 2, 1);
}

/* CheckSubset of a four-pair sample. */
bool IsUsableSample(const SampleLanes &s)
{
    /* The tests are independent; the orientation test, which rejects most samples with outliers, goes first. */
    return HasConsistentOrientation(s) && !HasCollinearTriple(s);
}

} // namespace

bool DrawUsableLanes(const OrbInfo &pairs, uint64_t *randomState, SampleLanes &lanes)
{
    const int32_t count = ValidPairs(pairs);
    if (count < RANSAC_SAMPLE_SIZE) {
        return false;
    }
    const IndexDraw draw = MakeIndexDraw(count);
    uint64_t state = *randomState;
    bool usable = false;
    for (int attempt = 0; attempt < MAX_SAMPLE_ATTEMPTS && !usable; ++attempt) {
        DrawSample(pairs, draw, state, lanes);
        usable = IsUsableSample(lanes);
    }
    *randomState = state;
    return usable;
}

int32_t DrawRansacIndex(uint64_t *randomState, int32_t count)
{
    const uint64_t state = *randomState * RANDOM_MULTIPLIER + (*randomState >> RANDOM_CARRY_SHIFT);
    *randomState = state;
    if (count < 1) {
        return 0;
    }
    return static_cast<int32_t>(state % static_cast<uint64_t>(count));
}

bool CheckSubset(modelPairs &sample, int count)
{
    return count == RANSAC_SAMPLE_SIZE && IsUsableSample(ToLanes(sample));
}

bool DrawUsableSample(const OrbInfo &pairs, uint64_t *randomState, modelPairs &sample)
{
    SampleLanes lanes;
    if (!DrawUsableLanes(pairs, randomState, lanes)) {
        return false;
    }
    ToModelPairs(lanes, sample);
    return true;
}

} // namespace HalCamera
