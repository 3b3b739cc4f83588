/*
 * Synthetic pairs from a fixed seed: std::mt19937_64 (its sequence is fixed by the language) and Box-Muller noise.
 */
#include "pair_generator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace TreskBench {

// Draws point pairs by sending random first points through one fixed homography, adding noise for
// inliers or picking a distant second point for outliers, and packs them into a host frame.
// MakePairs takes everything from one seeded stream: first the outlier flags, then each pair
// followed by its distance, so changing the order or number of draws changes every later value.
// MakeFrame turns a finished PairSet into fixed-point rows. CentreError measures a model against
// the same homography that produced the pairs.
const double TRUE_HOMOGRAPHY[9] = {1.012, 0.008, -6.5, -0.006, 1.009, 4.25, 1.2e-5, -0.8e-5, 1.0};

namespace {

constexpr double FIRST_MARGIN = 16.0;      /* first points keep this far from the image edge, pixels */
constexpr double SECOND_MARGIN = 12.0;     /* second points too, so the border filter keeps every pair */
constexpr double OUTLIER_MIN_ERROR = 20.0; /* pixels between an outlier's second point and the true projection */
constexpr uint32_t DISTANCE_MIN = 20;      /* descriptor distances, host units; the same for inliers and */
constexpr uint32_t DISTANCE_MAX = 70;      /* outliers, so the descriptor filter cannot tell them apart */
constexpr double UNITS_PER_PIXEL = 128.0;  /* host rows: 1/128-pixel fixed point */
constexpr double TWO_PI = 6.283185307179586;
constexpr int32_t PERCENT = 100;
constexpr int32_t WORST_OUTLIER_PERCENT = 80; /* leaves under 40 % inliers after the filters: no budget cut */
constexpr int32_t TYPICAL_OUTLIER_PERCENT = 20;
constexpr uint64_t FRAME_SEED = 77;

/* The frame's cameras and settings: main (crop camera) and tele, both sensors in pixels. */
constexpr int32_t MAIN_ID = 0;
constexpr int32_t TELE_ID = 2;
constexpr int32_t MAIN_WIDTH = 4000;
constexpr int32_t MAIN_HEIGHT = 3000;
constexpr int32_t TELE_WIDTH = 3264;
constexpr int32_t TELE_HEIGHT = 2448;
constexpr int32_t CROP_INSET_DIVISOR = 4; /* a centred crop of half the sensor: inset by a quarter */
constexpr int32_t PREVIEW_WIDTH = 1920;   /* pixels */
constexpr int32_t PREVIEW_HEIGHT = 1080;
constexpr float ZOOM = 3.0f;
constexpr int32_t CALIB_ITEMS = 2;
constexpr float TELE_START_ZOOM = 2.95f; /* calibration item 0, zoom units */
constexpr float TELE_END_ZOOM = 4.5f;
constexpr float WIDE_START_ZOOM = 0.61f; /* calibration item 1 */
constexpr float WIDE_END_ZOOM = 0.8f;
constexpr uint8_t SWITCH_IN_PROGRESS = 1;
constexpr uint8_t SOFT_RESULT = 1; /* softOrbEnable: run the RANSAC stage */

class Random {
public:
    explicit Random(uint64_t seed) : engine_(seed) {}
    /* Uniform in [low, high). */
    double Uniform(double low, double high)
    {
        // With 53 bits asked for, one 64-bit engine output is enough, so each call advances the
        // sequence by one step.
        return low + (high - low) * std::generate_canonical<double, DOUBLE_BITS>(engine_);
    }
    /* Standard normal by Box-Muller; the second value of each pair is dropped. */
    double Normal()
    {
        const double u1 = 1.0 - Uniform(0.0, 1.0); /* in (0, 1], so the logarithm is finite */
        const double u2 = Uniform(0.0, 1.0);
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(TWO_PI * u2);
    }
    // The result runs from 0 to bound - 1, so a bound of 0 is not allowed.
    uint32_t Below(uint32_t bound) { return static_cast<uint32_t>(engine_() % bound); }

private:
    static constexpr size_t DOUBLE_BITS = 53;
    std::mt19937_64 engine_;
};

// Both limits are inclusive: with margin 12, x may be 12 to 628 and y 12 to 468.
bool InsideImage(double x, double y, double margin)
{
    return x >= margin && x <= IMAGE_WIDTH - margin && y >= margin && y <= IMAGE_HEIGHT - margin;
}

/* outlierCount flags set among `count`, at random positions (Fisher-Yates). */
std::vector<bool> OutlierFlags(int32_t count, int32_t outlierCount, Random &random)
{
    std::vector<bool> flags(static_cast<size_t>(count), false);
    // outlierCount must not exceed count, or this writes past the end of the flags.
    for (int32_t i = 0; i < outlierCount; ++i) {
        flags[static_cast<size_t>(i)] = true;
    }
    // Each slot swaps with itself or a lower one, so the number of set flags stays the same and
    // only their places change.
    for (int32_t i = count - 1; i > 0; --i) {
        const auto j = static_cast<size_t>(random.Below(static_cast<uint32_t>(i + 1)));
        const bool kept = flags[static_cast<size_t>(i)];
        flags[static_cast<size_t>(i)] = flags[j];
        flags[j] = kept;
    }
    return flags;
}

// A rejected try redraws the first point as well as the noise. The point (16, 16) projects to x =
// 9.82 / 1.000064, about 9.82, which is below 12, so it survives only with more than 2 pixels of
// positive noise in x.
void MakeInlier(Random &random, double &x, double &y, double &bigX, double &bigY)
{
    do {
        x = random.Uniform(FIRST_MARGIN, IMAGE_WIDTH - FIRST_MARGIN);
        y = random.Uniform(FIRST_MARGIN, IMAGE_HEIGHT - FIRST_MARGIN);
        Project(TRUE_HOMOGRAPHY, x, y, bigX, bigY);
        bigX += NOISE_SIGMA * random.Normal();
        bigY += NOISE_SIGMA * random.Normal();
    } while (!InsideImage(bigX, bigY, SECOND_MARGIN));
}

// The first point is kept and only the second is redrawn, until it lies at least 20 pixels from
// where the homography would put it; no outlier can therefore pass as a noisy inlier.
void MakeOutlier(Random &random, double &x, double &y, double &bigX, double &bigY)
{
    x = random.Uniform(FIRST_MARGIN, IMAGE_WIDTH - FIRST_MARGIN);
    y = random.Uniform(FIRST_MARGIN, IMAGE_HEIGHT - FIRST_MARGIN);
    double trueX = 0.0;
    double trueY = 0.0;
    Project(TRUE_HOMOGRAPHY, x, y, trueX, trueY);
    do {
        bigX = random.Uniform(SECOND_MARGIN, IMAGE_WIDTH - SECOND_MARGIN);
        bigY = random.Uniform(SECOND_MARGIN, IMAGE_HEIGHT - SECOND_MARGIN);
    } while (std::hypot(bigX - trueX, bigY - trueY) < OUTLIER_MIN_ERROR);
}

// Rounds to the nearest 1/128 pixel: 100.5 becomes 12864. Input must not be negative, because the
// result is unsigned; the margins keep generated coordinates at 12 or more.
uint32_t ToFixed(double pixels)
{
    return static_cast<uint32_t>(std::lround(pixels * UNITS_PER_PIXEL));
}

// In a row-major 3 x 3 matrix the diagonal sits at indices 0, 4 and 8, the multiples of 4.
void SetIdentity(double *m)
{
    constexpr int32_t SIZE = 9;
    constexpr int32_t DIAGONAL_STEP = 4;
    for (int32_t i = 0; i < SIZE; ++i) {
        m[i] = (i % DIAGONAL_STEP == 0) ? 1.0 : 0.0;
    }
}

// For a 4000 x 3000 sensor the crop becomes {1000, 750, 2000, 1500}. The stride equals the width,
// so the matching-image rows carry no padding.
void SetCamera(HalCamera::CamParam &cam, int32_t id, int32_t rawWidth, int32_t rawHeight)
{
    cam.physicalId = id;
    cam.logicalId = id;
    cam.rawWidth = rawWidth;
    cam.rawHeight = rawHeight;
    cam.cropRegion = {rawWidth / CROP_INSET_DIVISOR, rawHeight / CROP_INSET_DIVISOR, rawWidth / 2, rawHeight / 2};
    cam.dmapWidth = static_cast<uint32_t>(IMAGE_WIDTH);
    cam.dmapHeight = static_cast<uint32_t>(IMAGE_HEIGHT);
    cam.dmapStride = static_cast<uint32_t>(IMAGE_WIDTH);
}

} // namespace

// There is no check for w = 0, so h must not send the point to infinity. For the true homography w
// stays between about 0.996 and 1.008 over the image.
void Project(const double *h, double x, double y, double &outX, double &outY)
{
    const double w = h[6] * x + h[7] * y + h[8];
    outX = (h[0] * x + h[1] * y + h[2]) / w;
    outY = (h[3] * x + h[4] * y + h[5]) / w;
}

// Project divides by w, so the overall scale of `h` does not matter. The identity scores about
// 4.24 pixels: the true homography moves (320, 240) to about (318.65, 244.02).
double CentreError(const double *h)
{
    double trueX = 0.0;
    double trueY = 0.0;
    double x = 0.0;
    double y = 0.0;
    Project(TRUE_HOMOGRAPHY, IMAGE_WIDTH / 2.0, IMAGE_HEIGHT / 2.0, trueX, trueY);
    Project(h, IMAGE_WIDTH / 2.0, IMAGE_HEIGHT / 2.0, x, y);
    return std::hypot(x - trueX, y - trueY);
}

PairSet MakePairs(int32_t count, int32_t outlierPercent, uint64_t seed, int32_t generated)
{
    PairSet set;
    set.orb = std::make_unique<HalCamera::OrbInfo>();
    std::memset(set.orb.get(), 0, sizeof(HalCamera::OrbInfo));
    const int32_t kept = std::max(0, std::min(count, HalCamera::ORB_CAPACITY));
    // Taking the larger value makes `generated` = 0 mean `count`. With count 400 and generated
    // 1600, kept is 400 and pairs is 1600.
    const int32_t pairs = std::max(kept, std::min(generated, HalCamera::ORB_CAPACITY));
    Random random(seed);
    // Flags are spread over all generated pairs, not just the kept ones, so every prefix comes
    // from the same shuffle. The division truncates: 600 pairs at 20 % give 120 outliers.
    const std::vector<bool> isOutlier = OutlierFlags(pairs, pairs * outlierPercent / PERCENT, random);
    HalCamera::OrbInfo &orb = *set.orb;
    for (int32_t k = 0; k < pairs; ++k) {
        if (isOutlier[static_cast<size_t>(k)]) {
            MakeOutlier(random, orb.srcX[k], orb.srcY[k], orb.dstX[k], orb.dstY[k]);
        } else {
            MakeInlier(random, orb.srcX[k], orb.srcY[k], orb.dstX[k], orb.dstY[k]);
            // Only inliers in the kept prefix count, so the total agrees with matchNum.
            set.inliers += k < kept ? 1 : 0;
        }
        // Below(51) yields 0 to 50, hence distances from 20 to 70 inclusive.
        set.distances.push_back(static_cast<double>(DISTANCE_MIN + random.Below(DISTANCE_MAX - DISTANCE_MIN + 1)));
    }
    // Pairs past `kept` stay in the arrays but lie beyond matchNum; the distances are cut to the
    // same length so that index k means the same pair in both.
    orb.matchNum = kept;
    set.distances.resize(static_cast<size_t>(kept));
    return set;
}

std::unique_ptr<HalCamera::FovParamIn> MakeFrame(const PairSet &pairs)
{
    auto in = std::make_unique<HalCamera::FovParamIn>();
    std::memset(in.get(), 0, sizeof(HalCamera::FovParamIn));
    SetCamera(in->curCam, MAIN_ID, MAIN_WIDTH, MAIN_HEIGHT);
    SetCamera(in->targetCam, TELE_ID, TELE_WIDTH, TELE_HEIGHT);
    in->zoom = ZOOM;
    in->previewWidth = PREVIEW_WIDTH;
    in->previewHeight = PREVIEW_HEIGHT;
    in->calib.count = CALIB_ITEMS;
    in->calib.item[0].startZoom = TELE_START_ZOOM;
    in->calib.item[0].endZoom = TELE_END_ZOOM;
    in->calib.item[1].startZoom = WIDE_START_ZOOM;
    in->calib.item[1].endZoom = WIDE_END_ZOOM;
    in->calib.item[1].id = 1;
    in->duringT = SWITCH_IN_PROGRESS;
    in->currentId = MAIN_ID;
    in->targetId = TELE_ID;
    in->softOrbEnable = SOFT_RESULT;
    SetIdentity(in->homoMatrix);
    SetIdentity(in->retMatrix);
    // The length comes from the destination, so matCenter must be an array no larger than nine
    // doubles.
    std::memcpy(in->matCenter, TRUE_HOMOGRAPHY, sizeof(in->matCenter));
    const HalCamera::OrbInfo &orb = *pairs.orb;
    in->matchedKpsNum = static_cast<uint32_t>(orb.matchNum);
    in->matchedPointsNum = static_cast<uint32_t>(pairs.inliers);
    for (int32_t k = 0; k < orb.matchNum; ++k) {
        HalCamera::KpPair &row = in->kpPairs[k];
        // The field order is first x, first y, second x, second y, distance. The distances were
        // drawn as whole numbers, so the cast loses nothing.
        row = {ToFixed(orb.srcX[k]), ToFixed(orb.srcY[k]), ToFixed(orb.dstX[k]), ToFixed(orb.dstY[k]),
               static_cast<uint32_t>(pairs.distances[static_cast<size_t>(k)])};
    }
    return in;
}

// Always generating the full capacity from one seed is what makes a smaller count a prefix of a
// larger one.
PairSet MakeWorstCaseRows(int32_t count)
{
    return MakePairs(count, WORST_OUTLIER_PERCENT, FRAME_SEED, HalCamera::ORB_CAPACITY);
}

PairSet MakeTypicalRows()
{
    return MakePairs(TYPICAL_ROWS, TYPICAL_OUTLIER_PERCENT, FRAME_SEED);
}

} // namespace TreskBench
