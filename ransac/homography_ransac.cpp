/*
 * Four-point homography RANSAC: fixed-seed sampling, sample check, exact 8 x 9 solve, adaptive budget.
 *
 * Everything is double precision and evaluated in the written term order (no fused multiply-add), so the matrix and
 * the mask are bit-identical on every architecture. No heap memory: the sample, the system and the masks live on the
 * stack.
 */
#include "ransac/homography_ransac.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace HalCamera {
namespace {

constexpr uint64_t RANDOM_MULTIPLIER = 0xF83F630AULL;
constexpr unsigned RANDOM_CARRY_SHIFT = 32; /* bits */
constexpr int MAX_SAMPLE_ATTEMPTS = 300;    /* rejected samples before one RunRANSAC call gives up */

/* Collinearity tolerance: single-precision machine epsilon 2^-23, relative to the spread of the three points. */
constexpr double COLLINEAR_EPSILON = static_cast<double>(FLT_EPSILON);

/* The four triangles of a sample whose orientation must agree between first and second points. */
constexpr int32_t TRIANGLE_COUNT = 4;
constexpr int32_t TRIANGLE_SLOTS[TRIANGLE_COUNT][3] = {{0, 1, 2}, {1, 2, 3}, {0, 2, 3}, {0, 1, 3}};

/* Linear system of the exact fit: two rows per pair, coefficients of h0..h7 and the right-hand side. */
constexpr int32_t SYSTEM_ROWS = 2 * RANSAC_SAMPLE_SIZE;
constexpr int32_t SYSTEM_COLS = SYSTEM_ROWS + 1;
constexpr int32_t RHS_COL = SYSTEM_ROWS;
constexpr double PIVOT_EPSILON = DBL_EPSILON; /* 2^-52: smaller pivots count as zero */

/* Budget update: confidence 0.995 that some sample of the budget holds only inliers. */
constexpr double LOG_FAILURE_CHANCE = 5.298317366548035;              /* -ln(1 - 0.995) */
constexpr double SMALLEST_MISS_CHANCE = static_cast<double>(FLT_MIN); /* 2^-126: below it the budget drops to 0 */
constexpr double ROUND_HALF = 0.5;

/*
 * The 8 x 9 system, each row padded to 10 columns so that a row splits into five 16-byte lane pairs; the padding
 * column holds 0 and is never read. Elimination works through row pointers, so a pivot swap moves two pointers.
 */
constexpr int32_t PADDED_COLS = SYSTEM_COLS + 1;
struct alignas(2 * sizeof(double)) LinearSystem {
    double cells[SYSTEM_ROWS][PADDED_COLS];
};
using SystemRows = double *[SYSTEM_ROWS]; /* row r of the system after the pivot swaps so far */

#if defined(__GNUC__)
/* GCC and Clang vectors: two lanes map onto SSE2 and NEON registers, four onto AVX registers. */
using Lanes2 = double __attribute__((vector_size(2 * sizeof(double))));
using Lanes4 = double __attribute__((vector_size(4 * sizeof(double))));
using Bytes2 = unsigned char __attribute__((vector_size(2)));
using Bytes4 = unsigned char __attribute__((vector_size(4)));
constexpr bool HAVE_LANES = true;
#else
constexpr bool HAVE_LANES = false;
#endif

/*
 * Fills the four slots with pairwise different pair indices; a repeated index is redrawn and compared again from
 * slot 0. The states from the fixed seed run into a cycle of 1.50e10 distinct states after 3.75e9 draws (measured),
 * never into a short loop, so the redraws always reach a new index.
 */
void DrawSample(const OrbInfo &pairs, int32_t count, uint64_t *randomState, modelPairs &sample)
{
    int32_t indices[RANSAC_SAMPLE_SIZE] = {0};
    for (int32_t slot = 0; slot < RANSAC_SAMPLE_SIZE; ++slot) {
        int32_t index = DrawRansacIndex(randomState, count);
        int32_t other = 0;
        while (other < slot) {
            if (index == indices[other]) {
                index = DrawRansacIndex(randomState, count);
                other = 0;
            } else {
                ++other;
            }
        }
        indices[slot] = index;
        sample.srcX[slot] = pairs.srcX[index];
        sample.srcY[slot] = pairs.srcY[index];
        sample.dstX[slot] = pairs.dstX[index];
        sample.dstY[slot] = pairs.dstY[index];
    }
}

/* Points `near` and `far` lie on one line through point `last`, relative to their distances from it. */
bool IsCollinear(const double *xs, const double *ys, int32_t last, int32_t near, int32_t far)
{
    const double dx1 = xs[near] - xs[last];
    const double dy1 = ys[near] - ys[last];
    const double dx2 = xs[far] - xs[last];
    const double dy2 = ys[far] - ys[last];
    return std::fabs(dy1 * dx2 - dx1 * dy2) <=
           COLLINEAR_EPSILON * (std::fabs(dx1) + std::fabs(dy1) + std::fabs(dx2) + std::fabs(dy2));
}

/* Tests only the triples that contain the last slot, in the order {last, 1, 0}, {last, 2, 0}, {last, 2, 1}. */
bool HasCollinearTriple(const double *xs, const double *ys, int32_t count)
{
    const int32_t last = count - 1;
    for (int32_t j = 1; j < count - 1; ++j) {
        for (int32_t k = 0; k < j; ++k) {
            if (IsCollinear(xs, ys, last, j, k)) {
                return true;
            }
        }
    }
    return false;
}

/* Determinant of the rows (xa, ya, 1), (xb, yb, 1), (xc, yc, 1): twice the signed area of the triangle. */
double TriangleOrientation(const double *xs, const double *ys, const int32_t *slots)
{
    const double xa = xs[slots[0]];
    const double ya = ys[slots[0]];
    const double xb = xs[slots[1]];
    const double yb = ys[slots[1]];
    const double xc = xs[slots[2]];
    const double yc = ys[slots[2]];
    return xb * yc + xa * yb + ya * xc - yb * xc - xa * yc - ya * xb;
}

/*
 * A homography preserves the orientation of every triangle or, for a mirror image, reverses all of them; a sample
 * that reverses only some of them cannot come from one plane seen by both cameras.
 */
bool HasConsistentOrientation(const modelPairs &sample)
{
    /* All four triangles, counted without branches: whether a sample with outliers passes is not predictable. */
    int32_t flips = 0;
    for (const int32_t *slots : TRIANGLE_SLOTS) {
        const double first = TriangleOrientation(sample.srcX, sample.srcY, slots);
        const double second = TriangleOrientation(sample.dstX, sample.dstY, slots);
        flips += (first * second < 0.0) ? 1 : 0;
    }
    return flips == 0 || flips == TRIANGLE_COUNT;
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
        double *rowX = a.cells[2 * j];
        double *rowY = a.cells[2 * j + 1];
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

#if defined(__GNUC__)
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
#else
inline void DivideRow(double *row, double divisor, int32_t first)
{
    for (int32_t m = first; m < PADDED_COLS; ++m) {
        row[m] = row[m] / divisor;
    }
}

inline void SubtractRow(double *target, const double *source, double factor, int32_t first)
{
    for (int32_t m = first; m < PADDED_COLS; ++m) {
        target[m] = target[m] - factor * source[m];
    }
}
#endif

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
 * Scoring pass: project every first point, compare the squared reprojection error with the threshold. Each kernel
 * below evaluates, per pair, exactly
 *     w = 1 / ((h6 x + h7 y) + 1),  u = (h2 + (h0 x + h1 y)) w - X,  v = (h5 + (h3 x + h4 y)) w - Y,
 *     inlier = u u + v v <= t^2
 * in double precision and in this order, lane by lane where vectors are used: vector arithmetic rounds every lane
 * like the scalar operation and the build contracts nothing into fused multiply-adds, so every kernel gives the
 * same verdicts.
 */
struct ScoreModel {
    double h[HOMOGRAPHY_SIZE - 1];
    double thresholdSquared;
    /*
     * A counting pass may stop as soon as its count can no longer exceed this (the best count so far: the search
     * accepts only a larger one) and then returns a count at or below it; -1 never stops.
     */
    int32_t ceiling;
};

/* Pairs between two checks of a counting pass against its ceiling. */
constexpr int32_t PRUNE_STRIDE = 64;

inline bool CannotExceed(int32_t inliers, int32_t remaining, int32_t ceiling)
{
    return inliers + remaining <= ceiling;
}

/* What a pass does with the verdicts besides counting them. */
enum class MaskMode {
    COUNT,     /* nothing: the search only needs the count of most candidates */
    OVERWRITE, /* bytes below the count become 1 (inlier) or 0 */
    BLEND,     /* inlier bytes become 1, outlier bytes keep their value (CountInliers) */
};

ScoreModel MakeScoreModel(const double *model, double thresholdSquared, int32_t ceiling)
{
    ScoreModel score {};
    std::copy_n(model, HOMOGRAPHY_SIZE - 1, score.h);
    score.thresholdSquared = thresholdSquared;
    score.ceiling = ceiling;
    return score;
}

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

/* Pairs first .. count-1, one at a time. */
template <MaskMode MODE>
int32_t ScoreScalar(const ScoreModel &m, const OrbInfo &pairs, int32_t first, int32_t count, unsigned char *mask)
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
        if (MODE == MaskMode::COUNT && (k + 1) % PRUNE_STRIDE == 0 && CannotExceed(inliers, count - k - 1, m.ceiling)) {
            break;
        }
    }
    return inliers;
}

#if defined(__GNUC__)
/* Writes the lanes' verdicts `bits` (1 or 0 each) as the bytes B at mask + k. */
template <typename B, MaskMode MODE, typename Verdict>
__attribute__((always_inline)) inline void StoreVerdict(unsigned char *mask, int32_t k, const Verdict &bits)
{
    if (MODE == MaskMode::COUNT) {
        return;
    }
    const B marks = __builtin_convertvector(bits, B);
    if (MODE == MaskMode::OVERWRITE) {
        std::memcpy(mask + k, &marks, sizeof(marks));
    } else {
        B old;
        std::memcpy(&old, mask + k, sizeof(old));
        const B kept = old ^ ((old ^ 1) & (B {} - marks));
        std::memcpy(mask + k, &kept, sizeof(kept));
    }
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
    const Verdict bits = -(u * u + v * v <= l.thresholdSquared); /* a comparison gives all ones or zero per lane */
    inliers += bits;
    StoreVerdict<B, MODE>(mask, k, bits);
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
        if (MODE == MaskMode::COUNT && CannotExceed(LaneSum(inliers, LANES), count - k, m.ceiling)) {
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
#else
template <MaskMode MODE>
int32_t ScorePaired(const ScoreModel &m, const OrbInfo &pairs, int32_t count, unsigned char *mask)
{
    return ScoreScalar<MODE>(m, pairs, 0, count, mask);
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
constexpr bool HAVE_WIDE = true;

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
constexpr bool HAVE_WIDE = false;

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

InlierKernel FastestKernel()
{
    if (HAVE_WIDE && CpuHasWide()) {
        return InlierKernel::WIDE;
    }
    return HAVE_LANES ? InlierKernel::PAIRED : InlierKernel::SCALAR;
}

/* The search's mask output for an accepted model: its verdicts below the count, zero from the count on. */
void WriteAcceptedMask(InlierKernel kernel, const ScoreModel &m, const OrbInfo &pairs, int32_t count,
                       unsigned char *mask)
{
    (void)ScoreWith<MaskMode::OVERWRITE>(kernel, m, pairs, count, mask);
    std::fill_n(mask + count, ORB_CAPACITY - count, static_cast<unsigned char>(0));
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
    LinearSystem system;
    SystemRows rows;
    BuildSystem(sample, system, rows);
    ForwardEliminate(rows);
    BackSubstitute(rows, model);
}

bool CheckSubset(modelPairs &sample, int count)
{
    if (count != RANSAC_SAMPLE_SIZE) {
        return false;
    }
    /* The three tests are independent; the orientation test, which rejects most samples with outliers, goes first. */
    if (!HasConsistentOrientation(sample)) {
        return false;
    }
    return !HasCollinearTriple(sample.srcX, sample.srcY, count) && !HasCollinearTriple(sample.dstX, sample.dstY, count);
}

int RunRANSAC(OrbInfo &pairs, uint64_t *randomState, double *model)
{
    const int32_t count = ValidPairs(pairs);
    if (count < RANSAC_SAMPLE_SIZE) {
        return -1;
    }
    modelPairs sample {};
    for (int attempt = 0; attempt < MAX_SAMPLE_ATTEMPTS; ++attempt) {
        DrawSample(pairs, count, randomState, sample);
        if (CheckSubset(sample, RANSAC_SAMPLE_SIZE)) {
            SolveHomography(sample, model);
            return 0;
        }
    }
    return -1;
}

bool InlierKernelAvailable(InlierKernel kernel)
{
    switch (kernel) {
        case InlierKernel::WIDE:
            return HAVE_WIDE && CpuHasWide();
        case InlierKernel::PAIRED:
            return HAVE_LANES;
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

/*
 * Budget B = ln(1 - 0.995) / ln(1 - (1 - eps)^4), eps the outlier share, rounded to nearest. The fourth power is two
 * squarings, (p * p) * (p * p), so that only ln comes from the math library. Over every pair count 4 .. 1600 and
 * inlier count 4 .. pairs - 1 the rounded budget is the same with ((p * p) * p) * p or pow(p, 4), and when ln is off
 * by up to 3 units in the last place, so a different library's ln cannot change it.
 */
int UpdateRansacBudget(int budget, int32_t pairs, int32_t inliers)
{
    if (pairs < 1) {
        return budget;
    }
    const double outlierShare =
        std::min(std::max(static_cast<double>(pairs - inliers) / static_cast<double>(pairs), 0.0), 1.0);
    const double inlierShare = 1.0 - outlierShare;
    const double squared = inlierShare * inlierShare;
    const double missChance = 1.0 - squared * squared;
    if (missChance < SMALLEST_MISS_CHANCE) {
        return 0;
    }
    const double logMiss = std::log(missChance);
    if (logMiss < 0.0 && static_cast<double>(budget) * -logMiss > LOG_FAILURE_CHANCE) {
        /* The rounded value never exceeds the old budget; the test keeps the conversion within int. */
        const double needed = -LOG_FAILURE_CHANCE / logMiss + ROUND_HALF;
        if (needed < static_cast<double>(budget)) {
            return static_cast<int>(needed);
        }
    }
    return budget;
}

/*
 * Most candidates are only counted, and a count stops once it can no longer beat the best one (such a candidate is
 * rejected either way). The mask of the few accepted models is written by a second pass over the same model, whose
 * verdicts are the first pass's, so the outputs equal those of a full pass with a mask for every candidate.
 */
void FindHomoByRansac(double *homography, unsigned char *mask, OrbInfo &pairs, int iterations, double threshold)
{
    if (iterations < 1) {
        return;
    }
    const double thresholdSquared = threshold * threshold;
    const int32_t count = ValidPairs(pairs);
    const InlierKernel kernel = FastestKernel();
    uint64_t randomState = RANSAC_SEED;
    int32_t bestInliers = 0;
    int budget = iterations;
    for (int i = 0; i < budget; ++i) {
        double candidate[HOMOGRAPHY_SIZE];
        if (RunRANSAC(pairs, &randomState, candidate) != 0) {
            return;
        }
        const ScoreModel score = MakeScoreModel(candidate, thresholdSquared, bestInliers);
        const int32_t inliers = ScoreWith<MaskMode::COUNT>(kernel, score, pairs, count, nullptr);
        if (inliers > bestInliers && inliers >= RANSAC_SAMPLE_SIZE) {
            budget = UpdateRansacBudget(budget, count, inliers);
            std::copy_n(candidate, HOMOGRAPHY_SIZE, homography);
            WriteAcceptedMask(kernel, score, pairs, count, mask);
            bestInliers = inliers;
        }
    }
}

} // namespace HalCamera
