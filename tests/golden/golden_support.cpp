#include "golden/golden_support.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <regex>

#include "hilog/log.h"

namespace GoldenTest {
namespace {

constexpr uint64_t FNV_OFFSET = 14695981039346656037ULL;
constexpr uint64_t FNV_PRIME = 1099511628211ULL;
constexpr uint64_t LCG_MULTIPLIER = 6364136223846793005ULL;
constexpr uint64_t LCG_INCREMENT = 1442695040888963407ULL;
constexpr int LCG_OUTPUT_SHIFT = 33;

constexpr double PIXELS_PER_UNIT = 0.0078125; /* 1/128 pixel */
constexpr double UNITS_PER_PIXEL = 128.0;
/* First points lie in [12, 620) x [12, 460) pixels of a 640 x 480 matching image. */
constexpr uint32_t FIRST_MIN_UNITS = 12 * 128;
constexpr uint32_t FIRST_SPAN_X_UNITS = 608 * 128;
constexpr uint32_t FIRST_SPAN_Y_UNITS = 448 * 128;
constexpr uint32_t NOISE_SPAN_UNITS = 129; /* -64 .. 64: half a pixel */
constexpr int32_t NOISE_HALF_UNITS = 64;
constexpr uint32_t INLIER_DISTANCE_MIN = 18;
constexpr uint32_t INLIER_DISTANCE_SPAN = 20;
constexpr uint32_t OUTLIER_DISTANCE_MIN = 45;
constexpr uint32_t OUTLIER_DISTANCE_SPAN = 50;

void Project(const double *h, double x, double y, double &outX, double &outY)
{
    const double w = 1.0 / (h[6] * x + h[7] * y + 1.0);
    outX = (h[2] + (h[0] * x + h[1] * y)) * w;
    outY = (h[5] + (h[3] * x + h[4] * y)) * w;
}

uint32_t Jitter(Lcg &rng, double pixels)
{
    const int64_t units = static_cast<int64_t>(pixels * UNITS_PER_PIXEL) +
                          (static_cast<int64_t>(rng.Below(NOISE_SPAN_UNITS)) - NOISE_HALF_UNITS);
    return static_cast<uint32_t>(units < 0 ? 0 : units);
}

} // namespace

const double TRUTH_HOMOGRAPHY[9] = {1.012, 0.004, 6.5, -0.003, 0.994, -4.25, 1.1e-5, -8.0e-6, 1.0};

std::string Hex(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    char text[24];
    (void)std::snprintf(text, sizeof(text), "0x%016" PRIx64, bits);
    return text;
}

std::string Hex(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    char text[16];
    (void)std::snprintf(text, sizeof(text), "0x%08" PRIx32, bits);
    return text;
}

void PrintMatrix(const char *label, const double *matrix)
{
    std::printf("%s", label);
    for (int i = 0; i < 9; ++i) {
        std::printf(" %s", Hex(matrix[i]).c_str());
    }
    std::printf("\n");
}

void PrintMask(const char *label, const unsigned char *mask, size_t size)
{
    std::printf("%s", label);
    for (size_t i = 0; i < size; ++i) {
        if (mask[i] != 0) {
            std::printf(" %zu", i);
        }
    }
    std::printf("\n");
}

uint64_t Fnv1a(const void *data, size_t size)
{
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    uint64_t hash = FNV_OFFSET;
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * FNV_PRIME;
    }
    return hash;
}

std::string ReplaceAll(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string Normalise(const std::string &text, const std::string &dumpRoot)
{
    static const std::regex elapsed("elapse [0-9]+us");
    static const std::regex stamp("ORB_(left|right|res)[0-9]{9}_");
    std::string out = ReplaceAll(text, dumpRoot, "$DUMP");
    out = std::regex_replace(out, elapsed, "elapse Nus");
    return std::regex_replace(out, stamp, "ORB_$1N_");
}

LogEcho::LogEcho(std::string dumpRoot) : dumpRoot_(std::move(dumpRoot))
{
    OHOS::HiviewDFX::SetHostLogSink([this](char level, const std::string &text) {
        std::printf("log %c %s\n", level, Normalise(text, dumpRoot_).c_str());
    });
}

LogEcho::~LogEcho()
{
    OHOS::HiviewDFX::SetHostLogSink(nullptr);
}

uint32_t Lcg::Below(uint32_t bound)
{
    state_ = state_ * LCG_MULTIPLIER + LCG_INCREMENT;
    return static_cast<uint32_t>((state_ >> LCG_OUTPUT_SHIFT) % bound);
}

void MakeRows(HalCamera::KpPair *rows, int32_t count, int32_t outliers, uint64_t seed)
{
    Lcg rng(seed);
    for (int32_t i = 0; i < count; ++i) {
        HalCamera::KpPair &row = rows[i];
        row.firstX = FIRST_MIN_UNITS + rng.Below(FIRST_SPAN_X_UNITS);
        row.firstY = FIRST_MIN_UNITS + rng.Below(FIRST_SPAN_Y_UNITS);
        const bool outlier = ((i + 1) * outliers) / count != (i * outliers) / count;
        if (outlier) {
            row.secondX = FIRST_MIN_UNITS + rng.Below(FIRST_SPAN_X_UNITS);
            row.secondY = FIRST_MIN_UNITS + rng.Below(FIRST_SPAN_Y_UNITS);
            row.distance = OUTLIER_DISTANCE_MIN + rng.Below(OUTLIER_DISTANCE_SPAN);
            continue;
        }
        double x = 0.0;
        double y = 0.0;
        Project(TRUTH_HOMOGRAPHY, row.firstX * PIXELS_PER_UNIT, row.firstY * PIXELS_PER_UNIT, x, y);
        row.secondX = Jitter(rng, x);
        row.secondY = Jitter(rng, y);
        row.distance = INLIER_DISTANCE_MIN + rng.Below(INLIER_DISTANCE_SPAN);
    }
}

void MakeOrbPairs(HalCamera::OrbInfo &orb, int32_t count, int32_t outliers, uint64_t seed)
{
    static HalCamera::KpPair rows[HalCamera::KP_PAIR_CAPACITY];
    MakeRows(rows, count, outliers, seed);
    orb.matchNum = count;
    for (int32_t i = 0; i < count; ++i) {
        orb.srcX[i] = rows[i].firstX * PIXELS_PER_UNIT;
        orb.srcY[i] = rows[i].firstY * PIXELS_PER_UNIT;
        orb.dstX[i] = rows[i].secondX * PIXELS_PER_UNIT;
        orb.dstY[i] = rows[i].secondY * PIXELS_PER_UNIT;
    }
}

} // namespace GoldenTest
