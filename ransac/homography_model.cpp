/*
 * The model of one RANSAC iteration: a usable sample (sample_draw.cpp) and its exact fit, the 8 x 9 elimination with
 * partial pivoting, through the split system (split_fit.cpp) whenever that can vouch for its result.
 *
 * Everything is double precision and evaluated in the written term order (no fused multiply-add), so the model is
 * bit-identical on every architecture. No heap memory: the sample and the system live on the stack.
 */
#include "ransac/homography_model.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "ransac/lanes.h"
#include "ransac/sample_lanes.h"

namespace HalCamera {
namespace {

/* Columns of the linear system: the coefficients of h0..h7 and the right-hand side. */
constexpr int32_t SYSTEM_COLS = SYSTEM_ROWS + 1;
constexpr int32_t RHS_COL = SYSTEM_ROWS;

/*
 * The 8 x 9 system, each row padded to 10 columns so that a row splits into five 16-byte lane pairs; the padding
 * column holds 0 and is never read. Elimination works through row pointers, so a pivot swap moves two pointers.
 */
constexpr int32_t PADDED_COLS = SYSTEM_COLS + 1;
struct alignas(2 * sizeof(double)) LinearSystem {
    double cells[SYSTEM_ROWS][PADDED_COLS];
};
using SystemRows = double *[SYSTEM_ROWS]; /* row r of the system after the pivot swaps so far */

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

} // namespace

void SolveHomography(const modelPairs &sample, double *model)
{
    SolveLanes(ToLanes(sample), model);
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
