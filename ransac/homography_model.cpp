/*
 * The model of the four-point homography RANSAC: fixed-seed sampling, the sample check and the exact 8 x 9 solve.
 *
 * Everything is double precision and evaluated in the written term order (no fused multiply-add), so the model is
 * bit-identical on every architecture. No heap memory: the sample and the system live on the stack.
 */
#include "ransac/homography_model.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "ransac/lanes.h"

namespace HalCamera {
namespace {

constexpr uint64_t RANDOM_MULTIPLIER = 0xF83F630AULL;
constexpr unsigned RANDOM_CARRY_SHIFT = 32; /* bits */
constexpr int MAX_SAMPLE_ATTEMPTS = 300;    /* rejected samples before one RunRANSAC call gives up */

/* Collinearity tolerance: single-precision machine epsilon 2^-23, relative to the spread of the three points. */
constexpr double COLLINEAR_EPSILON = static_cast<double>(FLT_EPSILON);

/* Linear system of the exact fit: two rows per pair, coefficients of h0..h7 and the right-hand side. */
constexpr int32_t SYSTEM_ROWS = 2 * RANSAC_SAMPLE_SIZE;
constexpr int32_t SYSTEM_COLS = SYSTEM_ROWS + 1;
constexpr int32_t RHS_COL = SYSTEM_ROWS;
constexpr double PIVOT_EPSILON = DBL_EPSILON; /* 2^-52: smaller pivots count as zero */

/*
 * The 8 x 9 system, each row padded to 10 columns so that a row splits into five 16-byte lane pairs; the padding
 * column holds 0 and is never read. Elimination works through row pointers, so a pivot swap moves two pointers.
 */
constexpr int32_t PADDED_COLS = SYSTEM_COLS + 1;
struct alignas(2 * sizeof(double)) LinearSystem {
    double cells[SYSTEM_ROWS][PADDED_COLS];
};
using SystemRows = double *[SYSTEM_ROWS]; /* row r of the system after the pivot swaps so far */

using LaneMask2 = decltype(Lanes2 {} < Lanes2 {}); /* per lane all ones (true) or zero */

/* |v| per lane by clearing the sign bit, without a branch or a call. */
inline Lanes2 Magnitudes(const Lanes2 &values)
{
    LaneMask2 bits;
    std::memcpy(&bits, &values, sizeof(bits));
    const LaneMask2 magnitudeBits = {INT64_MAX, INT64_MAX};
    bits &= magnitudeBits;
    Lanes2 magnitudes;
    std::memcpy(&magnitudes, &bits, sizeof(magnitudes));
    return magnitudes;
}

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

/* One sample in lanes: for each slot, lane 0 holds the first point's coordinate and lane 1 the second point's. */
struct SampleLanes {
    Lanes2 x[RANSAC_SAMPLE_SIZE];
    Lanes2 y[RANSAC_SAMPLE_SIZE];
};

SampleLanes ToLanes(const modelPairs &sample)
{
    SampleLanes lanes;
    for (int32_t j = 0; j < RANSAC_SAMPLE_SIZE; ++j) {
        lanes.x[j] = Lanes2 {sample.srcX[j], sample.dstX[j]};
        lanes.y[j] = Lanes2 {sample.srcY[j], sample.dstY[j]};
    }
    return lanes;
}

void ToModelPairs(const SampleLanes &lanes, modelPairs &sample)
{
    for (int32_t j = 0; j < RANSAC_SAMPLE_SIZE; ++j) {
        sample.srcX[j] = lanes.x[j][0];
        sample.dstX[j] = lanes.x[j][1];
        sample.srcY[j] = lanes.y[j][0];
        sample.dstY[j] = lanes.y[j][1];
    }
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

/*
 * Rows 2j and 2j+1 of X = (h0 x + h1 y + h2) / (h6 x + h7 y + 1) and the same for Y, multiplied out; columns 0 .. 7
 * hold the coefficients of h0 .. h7, column 8 the right-hand side, column 9 the padding. Stored cell by cell: a
 * row built in a temporary and copied costs as much again.
 */
void BuildSystem(const modelPairs &sample, LinearSystem &a, SystemRows &rows)
{
    for (int32_t j = 0; j < RANSAC_SAMPLE_SIZE; ++j) {
        const double x = sample.srcX[j];
        const double y = sample.srcY[j];
        const double bigX = sample.dstX[j];
        const double bigY = sample.dstY[j];
        const int32_t first = 2 * j; /* rows first and first + 1 belong to slot j */
        double *rowX = a.cells[first];
        double *rowY = a.cells[first + 1];
        rowX[0] = -x;
        rowX[1] = -y;
        rowX[2] = -1.0;
        rowX[3] = 0.0;
        rowX[4] = 0.0;
        rowX[5] = 0.0;
        rowY[0] = 0.0;
        rowY[1] = 0.0;
        rowY[2] = 0.0;
        rowY[3] = -x;
        rowY[4] = -y;
        rowY[5] = -1.0;
        rowX[6] = x * bigX;
        rowX[7] = y * bigX;
        rowY[6] = x * bigY;
        rowY[7] = y * bigY;
        rowX[RHS_COL] = -bigX;
        rowY[RHS_COL] = -bigY;
        rowX[PADDED_COLS - 1] = 0.0;
        rowY[PADDED_COLS - 1] = 0.0;
    }
    for (int32_t r = 0; r < SYSTEM_ROWS; ++r) {
        rows[r] = a.cells[r];
    }
}

struct PivotChoice {
    int32_t row;
    double value;     /* a[row][col] */
    double magnitude; /* its absolute value */
};

/* Row among first .. 7 with the largest |a[r][col]|; ties keep the upper row, a NaN never replaces nor is replaced. */
PivotChoice FindPivot(const SystemRows &rows, int32_t first, int32_t col)
{
    PivotChoice best = {first, rows[first][col], std::fabs(rows[first][col])};
    for (int32_t r = first + 1; r < SYSTEM_ROWS; ++r) {
        const double value = rows[r][col];
        const double magnitude = std::fabs(value);
        const bool larger = magnitude > best.magnitude;
        best.row = larger ? r : best.row;
        best.value = larger ? value : best.value;
        best.magnitude = larger ? magnitude : best.magnitude;
    }
    return best;
}

inline Lanes2 LoadLanes(const double *cells)
{
    Lanes2 lanes;
    std::memcpy(&lanes, cells, sizeof(lanes));
    return lanes;
}

inline void StoreLanes(double *cells, const Lanes2 &lanes)
{
    std::memcpy(cells, &lanes, sizeof(lanes));
}

/* row[m] = row[m] / divisor for m = first .. 9, a lane pair at a time. */
inline void DivideRow(double *row, double divisor, int32_t first)
{
    const Lanes2 divisors = {divisor, divisor};
    for (int32_t m = first; m < PADDED_COLS; m += 2) {
        StoreLanes(row + m, LoadLanes(row + m) / divisors);
    }
}

/* target[m] = target[m] - factor * source[m] for m = first .. 9, a lane pair at a time. */
inline void SubtractRow(double *target, const double *source, double factor, int32_t first)
{
    const Lanes2 factors = {factor, factor};
    for (int32_t m = first; m < PADDED_COLS; m += 2) {
        StoreLanes(target + m, LoadLanes(target + m) - factors * LoadLanes(source + m));
    }
}

/*
 * Makes a[row][col] 1 and clears the column below it. Only the columns from row + 1 on matter: no later step reads
 * a column at or left of `row` in this row or the rows below (the pivot searches read the columns right of `col`,
 * back substitution reads a[r][m] for m > r, and a row's diagonal is taken as 1). So the update starts at the lane
 * pair holding column row + 1, which at most adds column `row`, computed and never read; every value that is read
 * is the one the full 9-column update gives, with about half the divisions and products.
 */
void EliminateBelow(const SystemRows &rows, int32_t row, int32_t col, double pivot)
{
    constexpr int32_t LANE_PAIR_MASK = ~1;
    const int32_t first = (row + 1) & LANE_PAIR_MASK;
    double *pivotRow = rows[row];
    DivideRow(pivotRow, pivot, first);
    for (int32_t r = row + 1; r < SYSTEM_ROWS; ++r) {
        double *target = rows[r];
        SubtractRow(target, pivotRow, target[col], first);
    }
}

/* Forward elimination with partial pivoting; a column without a usable pivot is skipped. */
void ForwardEliminate(SystemRows &rows)
{
    int32_t row = 0;
    for (int32_t col = 0; col < SYSTEM_COLS && row < SYSTEM_ROWS; ++col) {
        const PivotChoice pivot = FindPivot(rows, row, col);
        if (pivot.magnitude <= PIVOT_EPSILON) {
            continue;
        }
        std::swap(rows[pivot.row], rows[row]);
        EliminateBelow(rows, row, col, pivot.value);
        ++row;
    }
}

/* Back substitution with a unit diagonal; h8 is fixed at 1. */
void BackSubstitute(const SystemRows &rows, double *model)
{
    model[SYSTEM_ROWS - 1] = rows[SYSTEM_ROWS - 1][RHS_COL];
    for (int32_t r = SYSTEM_ROWS - 2; r >= 0; --r) {
        const double *row = rows[r];
        double value = row[RHS_COL];
        for (int32_t m = r + 1; m < SYSTEM_ROWS; ++m) {
            value = value - row[m] * model[m];
        }
        model[r] = value;
    }
    model[SYSTEM_ROWS] = 1.0;
}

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

/* The exact fit through the split system; false (model untouched) when the sample needs the full elimination. */
bool SolveSplit(const SampleLanes &sample, double *model)
{
    SplitSystem sys;
    SplitPivots pivots;
    LastRows last;
    return BuildSplitSystem(sample, sys) && EliminateSplit<0>(sys, pivots) && EliminateSplit<1>(sys, pivots) &&
           EliminateSplit<2>(sys, pivots) && EliminateLastRows(sys, last) && BackSubstituteSplit(pivots, last, model);
}

/* The full elimination of the 8 x 9 system. */
void SolveFull(const modelPairs &sample, double *model)
{
    LinearSystem system;
    SystemRows rows;
    BuildSystem(sample, system, rows);
    ForwardEliminate(rows);
    BackSubstitute(rows, model);
}

/* The exact fit of a sample in lanes, through the split system when it can. */
void SolveLanes(const SampleLanes &lanes, double *model)
{
    if (SolveSplit(lanes, model)) {
        return;
    }
    modelPairs sample;
    ToModelPairs(lanes, sample);
    SolveFull(sample, model);
}

/*
 * Draws samples until one passes the check, in lanes, as DrawUsableSample does. The lanes go to the fit as they
 * are: read back from the arrays of a modelPairs just written pair by pair, they would wait for the stores.
 */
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

} // namespace

int32_t DrawRansacIndex(uint64_t *randomState, int32_t count)
{
    const uint64_t state = *randomState * RANDOM_MULTIPLIER + (*randomState >> RANDOM_CARRY_SHIFT);
    *randomState = state;
    if (count < 1) {
        return 0;
    }
    return static_cast<int32_t>(state % static_cast<uint64_t>(count));
}

void SolveHomography(const modelPairs &sample, double *model)
{
    SolveLanes(ToLanes(sample), model);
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

int RunRANSAC(OrbInfo &pairs, uint64_t *randomState, double *model)
{
    SampleLanes lanes;
    if (!DrawUsableLanes(pairs, randomState, lanes)) {
        return -1;
    }
    SolveLanes(lanes, model);
    return 0;
}

} // namespace HalCamera
