/*
 * Helpers of the golden dump: bit-exact printing, the log echo and a deterministic generator of matched rows.
 */
#ifndef TESTS_GOLDEN_GOLDEN_SUPPORT_H
#define TESTS_GOLDEN_GOLDEN_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "interface/fov_param.h"
#include "match/orb_info.h"

namespace GoldenTest {

/* "0x" and the 16 (double) or 8 (float) hex digits of the value's bits. */
std::string Hex(double value);
std::string Hex(float value);

/* One line "<label> h0 .. h8" with the bits of each entry. */
void PrintMatrix(const char *label, const double *matrix);
/* One line with the indices of the set bytes. */
void PrintMask(const char *label, const unsigned char *mask, size_t size);

/* 64-bit FNV-1a of a byte range. */
uint64_t Fnv1a(const void *data, size_t size);

/* Replaces every occurrence of `from` in `text` by `to`. */
std::string ReplaceAll(std::string text, const std::string &from, const std::string &to);

/*
 * Echoes every library log line to standard output as "log <L> <text>" while it lives. Texts that differ from run
 * to run are normalised: the dump directory becomes $DUMP, the elapsed time and the file-name time stamps become N.
 */
class LogEcho {
public:
    explicit LogEcho(std::string dumpRoot);
    ~LogEcho();
    LogEcho(const LogEcho &) = delete;
    LogEcho &operator=(const LogEcho &) = delete;

private:
    std::string dumpRoot_;
};
/* The normalisation LogEcho applies, also used for dump file names. */
std::string Normalise(const std::string &text, const std::string &dumpRoot);

/* A fixed 64-bit linear congruential generator: the same sequence on every architecture. */
class Lcg {
public:
    explicit Lcg(uint64_t seed) : state_(seed) {}
    /* Uniform in [0, bound), bound >= 1. */
    uint32_t Below(uint32_t bound);

private:
    uint64_t state_;
};

/* The homography the generated rows follow, first point to second point, matching-image pixels. */
extern const double TRUTH_HOMOGRAPHY[9];

/*
 * Fills `count` rows (1/128-pixel units) whose second points follow TRUTH_HOMOGRAPHY within half a pixel; `outliers`
 * of them, spread evenly, get an unrelated second point and a larger descriptor distance.
 */
void MakeRows(HalCamera::KpPair *rows, int32_t count, int32_t outliers, uint64_t seed);
/* The same rows converted into a match record, pixels = units / 128. */
void MakeOrbPairs(HalCamera::OrbInfo &orb, int32_t count, int32_t outliers, uint64_t seed);

/* Start / Process / Stop sequences with dumps below `root` (an existing, empty directory); false without memory. */
bool RunSequences(const std::string &root);

} // namespace GoldenTest

#endif // TESTS_GOLDEN_GOLDEN_SUPPORT_H
