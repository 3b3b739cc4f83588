/*
 * The shortcut of the exact fit: the 8 x 9 system of a sample split into the two 4 x 6 systems it consists of, solved
 * in the two lanes of one vector.
 *
 * Everything is double precision and evaluated in the written term order (no fused multiply-add), so the fit is
 * bit-identical on every architecture and to the full elimination (homography_model.cpp) whenever it answers. No
 * heap memory: the blocks live on the stack.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ransac/homography_model.h"
#include "ransac/sample_lanes.h"

namespace HalCamera {
namespace {

/*
 * The usual exact fit, without the zeros. When every coordinate of the sample is finite, nonzero and between
 * 2^-400 and 2^400 in magnitude, rows 2j (columns 0..2: -x, -y, -1, then 0, 0, 0) and rows 2j+1 (0, 0, 0 first, then
 * the same -x, -y, -1) never mix until column 6:
 *  - in columns 0..2 the pivot is a row 2j (the rows 2j+1 hold +0 there), in columns 3..5 a row 2j+1;
 *  - every update a zero takes part in leaves its target as it was: a factor +0 times a finite value subtracts a
 *    zero from an entry that is nonzero or +0 (no entry of a row below the pivots is ever -0: the entries start
 *    nonzero or +0, and a difference of finite values is 0 only when they are equal, and then +0), and an entry
 *    +0 minus a factor times a zero of the pivot row stays +0;
 *  - the bounds keep every entry finite (a factor never exceeds its pivot, so a step at most doubles the largest
 *    entry of the rows below, and a row divided by a pivot above 2^-52 stays below 2^1024) and every product of
 *    two coordinates normal.
 * So the rows 2j give, in columns 0..2 and 6..8, exactly the elimination of a 4 x 6 system, and the rows 2j+1 in
 * columns 3..5 and 6..8 the same system with Y in place of X: the same pivots, the same left-hand values. The two
 * right-hand sides run in the two lanes of one vector. A tie for a pivot, a pivot at or below 2^-52 or a result
 * the shortcut cannot vouch for sends the sample to the full elimination, whose steps it shortens. Its loops run 2
 * to 4 times and are unrolled, so that their indices are constants and the blocks stay in registers.
 */
constexpr int32_t SPLIT_COLS = 3;           /* columns of each block: left 0..2 (or 3..5), right 6..8 */
constexpr double SPLIT_SMALLEST = 0x1p-400; /* smallest coordinate magnitude the shortcut takes */
constexpr double SPLIT_LARGEST = 0x1p+400;  /* largest coordinate magnitude the shortcut takes */

/* Lane 0 carries the rows 2j (second point X), lane 1 the rows 2j+1 (Y). */
struct SplitSystem {
    double left[RANSAC_SAMPLE_SIZE][SPLIT_COLS];  /* -x, -y, -1, then the values of its elimination */
    Lanes2 right[RANSAC_SAMPLE_SIZE][SPLIT_COLS]; /* {x X, x Y}, {y X, y Y}, {-X, -Y}, likewise */
    int32_t order[RANSAC_SAMPLE_SIZE];            /* slot at each position; positions below the step are done */
};

/* The pivot rows after division: row s (rows 2j) and row 3 + s (rows 2j+1) of the triangular system. */
struct SplitPivots {
    double left[SPLIT_COLS][SPLIT_COLS];  /* columns s+1..2 of row s, the same as columns 4+s..5 of row 3 + s */
    Lanes2 right[SPLIT_COLS][SPLIT_COLS]; /* columns 6..8 of row s (lane 0) and of row 3 + s (lane 1) */
};

/* True when every coordinate of the sample is finite, nonzero and within the shortcut's bounds (NaN fails). */
bool InSplitRange(const SampleLanes &sample)
{
    const Lanes2 smallest = {SPLIT_SMALLEST, SPLIT_SMALLEST};
    const Lanes2 largest = {SPLIT_LARGEST, SPLIT_LARGEST};
    LaneMask2 inside = (smallest == smallest); /* all lanes true */
#pragma GCC unroll 4
    for (int32_t j = 0; j < RANSAC_SAMPLE_SIZE; ++j) {
        const Lanes2 x = Magnitudes(sample.x[j]);
        const Lanes2 y = Magnitudes(sample.y[j]);
        inside &= (x >= smallest) & (x <= largest) & (y >= smallest) & (y <= largest);
    }
    return (inside[0] & inside[1]) != 0;
}

/*
 * Fills the two blocks from the sample's lanes (first point in lane 0, second in lane 1); false when a coordinate
 * is zero, not finite or out of range (NaN fails every test).
 */
bool BuildSplitSystem(const SampleLanes &sample, SplitSystem &sys)
{
#pragma GCC unroll 4
    for (int32_t j = 0; j < RANSAC_SAMPLE_SIZE; ++j) {
        const double x = sample.x[j][0];
        const double y = sample.y[j][0];
        const Lanes2 big = {sample.x[j][1], sample.y[j][1]};
        sys.left[j][0] = -x;
        sys.left[j][1] = -y;
        sys.left[j][2] = -1.0;
        sys.right[j][0] = Lanes2 {x, x} * big;
        sys.right[j][1] = Lanes2 {y, y} * big;
        sys.right[j][2] = -big;
        sys.order[j] = j;
    }
    return InSplitRange(sample);
}

/*
 * Pivot position among STEP..3 for column STEP of the left block; -1 when the largest magnitude is at or below
 * 2^-52 or reached twice (the full elimination then settles the tie by row order).
 */
template <int32_t STEP> int32_t FindSplitPivot(const SplitSystem &sys)
{
    /*
     * The entries are finite (see above), so their magnitudes order like their bit patterns: integer comparisons,
     * which select without the unordered case of floating-point ones.
     */
    uint64_t magnitudes[RANSAC_SAMPLE_SIZE];
    uint64_t largest = 0;
#pragma GCC unroll 4
    for (int32_t i = STEP; i < RANSAC_SAMPLE_SIZE; ++i) {
        const double magnitude = std::fabs(sys.left[sys.order[i]][STEP]);
        std::memcpy(&magnitudes[i], &magnitude, sizeof(magnitude));
        largest = std::max(largest, magnitudes[i]);
    }
    int32_t position = STEP;
    int32_t reached = 0;
#pragma GCC unroll 4
    for (int32_t i = RANSAC_SAMPLE_SIZE - 1; i >= STEP; --i) {
        const bool here = magnitudes[i] == largest;
        position = here ? i : position;
        reached += here ? 1 : 0;
    }
    double largestValue = 0.0;
    std::memcpy(&largestValue, &largest, sizeof(largestValue));
    return (reached == 1 && largestValue > PIVOT_EPSILON) ? position : -1;
}

/* Step STEP of both blocks: divide the pivot row, clear column STEP below it. False when the step has no pivot. */
template <int32_t STEP> bool EliminateSplit(SplitSystem &sys, SplitPivots &pivots)
{
    const int32_t position = FindSplitPivot<STEP>(sys);
    if (position < 0) {
        return false;
    }
    /* the swap of positions STEP and `position`, with constant indices only, so that the order stays in registers */
    int32_t slot = sys.order[STEP];
#pragma GCC unroll 4
    for (int32_t i = STEP + 1; i < RANSAC_SAMPLE_SIZE; ++i) {
        slot = (i == position) ? sys.order[i] : slot;
    }
#pragma GCC unroll 4
    for (int32_t i = STEP + 1; i < RANSAC_SAMPLE_SIZE; ++i) {
        sys.order[i] = (i == position) ? sys.order[STEP] : sys.order[i];
    }
    sys.order[STEP] = slot;
    const double pivot = sys.left[slot][STEP];
    const Lanes2 divisors = {pivot, pivot};
#pragma GCC unroll 4
    for (int32_t m = STEP + 1; m < SPLIT_COLS; ++m) {
        pivots.left[STEP][m] = sys.left[slot][m] / pivot;
    }
#pragma GCC unroll 4
    for (int32_t m = 0; m < SPLIT_COLS; ++m) {
        pivots.right[STEP][m] = sys.right[slot][m] / divisors;
    }
#pragma GCC unroll 4
    for (int32_t i = STEP + 1; i < RANSAC_SAMPLE_SIZE; ++i) {
        const int32_t target = sys.order[i];
        const double factor = sys.left[target][STEP];
        const Lanes2 factors = {factor, factor};
#pragma GCC unroll 4
        for (int32_t m = STEP + 1; m < SPLIT_COLS; ++m) {
            sys.left[target][m] = sys.left[target][m] - factor * pivots.left[STEP][m];
        }
#pragma GCC unroll 4
        for (int32_t m = 0; m < SPLIT_COLS; ++m) {
            sys.right[target][m] = sys.right[target][m] - factors * pivots.right[STEP][m];
        }
    }
    return true;
}

/* Rows 6 and 7 of the triangular system: columns 7 and 8 of row 6, column 8 of row 7. */
struct LastRows {
    Lanes2 row6; /* columns 7, 8 */
    double row7; /* column 8 */
};

/*
 * Columns 6 and 7: the rows left over from the two blocks (lane 0 and lane 1 of the last slot) meet. The larger
 * column-6 entry is the pivot whatever the order of the two rows, as long as they differ.
 */
bool EliminateLastRows(const SplitSystem &sys, LastRows &last)
{
    const Lanes2 *rest = sys.right[sys.order[RANSAC_SAMPLE_SIZE - 1]];
    const double first = rest[0][0];  /* column 6 of the row from the X block */
    const double second = rest[0][1]; /* the same from the Y block */
    if (std::fabs(first) == std::fabs(second) || std::max(std::fabs(first), std::fabs(second)) <= PIVOT_EPSILON) {
        return false;
    }
    const bool firstLeads = std::fabs(first) > std::fabs(second);
    const Lanes2 rowX = {rest[1][0], rest[2][0]};
    const Lanes2 rowY = {rest[1][1], rest[2][1]};
    const double pivot = firstLeads ? first : second;
    const double factor = firstLeads ? second : first;
    last.row6 = (firstLeads ? rowX : rowY) / Lanes2 {pivot, pivot};
    const Lanes2 other = (firstLeads ? rowY : rowX) - Lanes2 {factor, factor} * last.row6;
    if (std::fabs(other[0]) <= PIVOT_EPSILON) {
        return false;
    }
    last.row7 = other[1] / other[0];
    return true;
}

/*
 * Back substitution of the split system, rows s and 3 + s in the two lanes. Row s also holds +0 / pivot in
 * columns 3..5 (never stored here); subtracting those terms (a zero, h3..h5 being finite) leaves the running value as
 * it is unless it is zero, so the lanes skip them and the result is kept only when h3..h5 are finite and the running
 * values at that point are not zero (a running value -0 less a zero can turn +0). False sends the sample to the full
 * elimination.
 */
bool BackSubstituteSplit(const SplitPivots &pivots, const LastRows &last, double *model)
{
    const double h7 = last.row7;
    const double h6 = last.row6[1] - last.row6[0] * h7;
    const Lanes2 h6s = {h6, h6};
    const Lanes2 h7s = {h7, h7};
    /* Lanes {h2, h5}, {h1, h4}, {h0, h3}: columns 6, 7 and 8 come from `right`, the rest from `left`. */
    const Lanes2 at2 = pivots.right[2][2];
    const Lanes2 h25 = (at2 - pivots.right[2][0] * h6s) - pivots.right[2][1] * h7s;
    const Lanes2 at1 = pivots.right[1][2] - Lanes2 {pivots.left[1][2], pivots.left[1][2]} * h25;
    const Lanes2 h14 = (at1 - pivots.right[1][0] * h6s) - pivots.right[1][1] * h7s;
    const Lanes2 at0 = (pivots.right[0][2] - Lanes2 {pivots.left[0][1], pivots.left[0][1]} * h14) -
                       Lanes2 {pivots.left[0][2], pivots.left[0][2]} * h25;
    const Lanes2 h03 = (at0 - pivots.right[0][0] * h6s) - pivots.right[0][1] * h7s;
    const Lanes2 odd = {h03[1], h14[1]};
    const bool finite = std::isfinite(odd[0]) && std::isfinite(odd[1]) && std::isfinite(h25[1]);
    if (!finite || at2[0] == 0.0 || at1[0] == 0.0 || at0[0] == 0.0) {
        return false;
    }
    model[0] = h03[0];
    model[1] = h14[0];
    model[2] = h25[0];
    model[3] = h03[1];
    model[4] = h14[1];
    model[5] = h25[1];
    model[6] = h6;
    model[7] = h7;
    model[SYSTEM_ROWS] = 1.0;
    return true;
}

} // namespace

/* The exact fit through the split system; false (model untouched) when the sample needs the full elimination. */
bool SolveSplit(const SampleLanes &sample, double *model)
{
    SplitSystem sys;
    SplitPivots pivots;
    LastRows last;
    return BuildSplitSystem(sample, sys) && EliminateSplit<0>(sys, pivots) && EliminateSplit<1>(sys, pivots) &&
           EliminateSplit<2>(sys, pivots) && EliminateLastRows(sys, last) && BackSubstituteSplit(pivots, last, model);
}

} // namespace HalCamera
