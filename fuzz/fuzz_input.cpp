/*
 * Decodes fuzz bytes into switch texts and frame operations, and replays those operations onto a
 * camera record. ReadFrame pulls one frame from a ByteReader, whose position is the only state
 * kept between calls. For the record, FillBaseFrame lays down a plausible frame first and
 * ApplyPatch then overwrites single fields; inside the matcher, WriteMatcherResult comes first and
 * the matcher's patches follow, since the opposite order would wipe them out. Rows are drawn from
 * the frame's own seed, so the same bytes rebuild the same frame.
 */
#include "fuzz/fuzz_input.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "algo/tresk_algo.h"
#include "testkit/frame_builder.h"
#include "testkit/synthetic_pairs.h"

namespace TreskFuzz {
namespace {

constexpr uint8_t WIDTHS[] = {1, 2, 4, 8};
constexpr uint8_t FORM_WIDTH_MASK = 0x03;
constexpr int FORM_KIND_SHIFT = 2;
constexpr uint8_t FORM_KIND_MASK = 0x03;

// Entries are chosen by position, so reordering or inserting changes what existing inputs mean;
// the seed writer names positions 5, 7 and 8. 1600 and 1601 sit on either side of
// KP_PAIR_CAPACITY. The 64-bit type lets 4294967295 and INT_MIN share one table.
constexpr int64_t HOSTILE_INTS[] = {
    0, 1, -1, 2, 1600, 1601, 65535, 4294967295LL, INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1, -2499, 2500, 151, 800,
};
constexpr double HOSTILE_DOUBLES[] = {
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    0.0,
    -0.0,
    1e300,
    -1e300,
    1e-300,
    DBL_MAX,
    std::numeric_limits<double>::denorm_min(),
    1.0,
    -1.0,
    0.75,
    1.2,
    3.0e9,
    -3.0e9,
};
constexpr size_t HOSTILE_INT_COUNT = sizeof(HOSTILE_INTS) / sizeof(HOSTILE_INTS[0]);
constexpr size_t HOSTILE_DOUBLE_COUNT = sizeof(HOSTILE_DOUBLES) / sizeof(HOSTILE_DOUBLES[0]);

constexpr const char *CLOSE_TEXTS[] = {"0", "1", "2", "0x1"};
constexpr const char *DUMP_TEXTS[] = {"0", "1"};
constexpr const char *USE_SOFT_TEXTS[] = {"1", "0", "2", "yes"};

struct CameraPair {
    int32_t cur;
    int32_t target;
    int32_t macroMode;
};
/* Indexed by base bits 0-2; the last pair is unknown without macro mode. */
constexpr CameraPair PAIRS[] = {
    {0, 2, 0}, {2, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 2, 1}, {0, 2, 1}, {0, 1, 1}, {2, 1, 0},
};

/* 160 x 120 matching images (176 bytes per row), small so that dumps stay fast. */
constexpr TreskTest::MatchingImage IMAGE = {160, 120, 176};
constexpr int32_t OWN_PREVIEW_WIDTH = 1440; /* pixels */
constexpr int32_t OWN_PREVIEW_HEIGHT = 1080;
constexpr uint32_t HOST_POINTS = 300;
// As coordinates in 1/128 pixel, 127 is just under one pixel, 128 is one, 1280 is ten and 81920 is
// 640, far outside the 160 x 120 images.
constexpr uint32_t EXTREME_ROW_VALUES[] = {0, 1, 127, 128, 1280, 81920, 0x7fffffffU, 0xffffffffU};
constexpr uint32_t EXTREME_ROW_COUNT = sizeof(EXTREME_ROW_VALUES) / sizeof(EXTREME_ROW_VALUES[0]);
constexpr uint32_t RANDOM_HALF_SPAN = 0x10000; /* 16 random bits per draw */
constexpr uint32_t OUTLIER_SHARE_MASK = 0x3f;  /* outliers = rows * (seed & mask) / 64 */
constexpr uint32_t OUTLIER_SHARE_SCALE = 64;

std::vector<Patch> ReadPatches(ByteReader &reader)
{
    // The modulo gives 0 to 15 patches, so a count byte of 16 means none.
    std::vector<Patch> patches(reader.U8() % MAX_PATCHES);
    for (Patch &patch : patches) {
        // The record is 32736 bytes, so every start offset lies inside it, but a wide patch near
        // the end can still run past; ApplyPatch drops those.
        patch.offset = static_cast<uint16_t>(reader.U16() % sizeof(HalCamera::FovParamIn));
        const uint8_t form = reader.U8();
        patch.width = WIDTHS[form & FORM_WIDTH_MASK];
        // Form 0x06 has width code 2 (4 bytes) and kind 1 (integer table). Kind 3 has no table and
        // is read as raw bytes like kind 0.
        const uint8_t kind = static_cast<uint8_t>((form >> FORM_KIND_SHIFT) & FORM_KIND_MASK);
        std::memset(patch.bytes, 0, sizeof(patch.bytes));
        if (kind == PATCH_INT_TABLE) {
            const int64_t value = HOSTILE_INTS[reader.U8() % HOSTILE_INT_COUNT];
            // All 8 bytes are stored, but ApplyPatch copies just the first `width`, the low ones
            // on a little-endian machine: 1601 (0x641) with width 1 writes 0x41.
            std::memcpy(patch.bytes, &value, sizeof(value));
        } else if (kind == PATCH_FLOAT_TABLE) {
            const double value = HOSTILE_DOUBLES[reader.U8() % HOSTILE_DOUBLE_COUNT];
            const float single = static_cast<float>(value);
            // Width 8 stores the double and every other width the float, so widths 1 and 2 write
            // only the float's low bytes.
            std::memcpy(patch.bytes, patch.width == sizeof(double) ? static_cast<const void *>(&value) : &single,
                        patch.width == sizeof(double) ? sizeof(value) : sizeof(single));
        } else {
            for (uint8_t i = 0; i < patch.width; ++i) {
                patch.bytes[i] = reader.U8();
            }
        }
    }
    return patches;
}

// Fills the first `rows` entries of kpPairs. The count is not checked here, so the caller must
// keep it within KP_PAIR_CAPACITY.
void WriteRows(HalCamera::FovParamIn &in, const FrameOps &ops, uint32_t rows)
{
    const uint8_t mode = ops.rowMode % ROW_MODES;
    if (mode == ROWS_TRUTH) {
        // The share is below 64/64, so some rows stay good whenever there are any: 400 rows with
        // seed 5 give 400 * 5 / 64 = 31 outliers.
        const uint32_t outliers = rows * (ops.rowSeed & OUTLIER_SHARE_MASK) / OUTLIER_SHARE_SCALE;
        TreskTest::MakeRows(in.kpPairs, static_cast<int32_t>(rows), static_cast<int32_t>(outliers), ops.rowSeed);
        return;
    }
    TreskTest::Lcg rng(ops.rowSeed);
    auto next = [&rng, mode]() {
        return (mode == ROWS_RANDOM) ? (rng.Below(RANDOM_HALF_SPAN) << 16) ^ rng.Below(RANDOM_HALF_SPAN)
                                     : EXTREME_ROW_VALUES[rng.Below(EXTREME_ROW_COUNT)];
    };
    for (uint32_t i = 0; i < rows; ++i) {
        HalCamera::KpPair &row = in.kpPairs[i];
        row.firstX = next();
        row.firstY = next();
        row.secondX = next();
        row.secondY = next();
        row.distance = next();
    }
}

} // namespace

uint8_t ByteReader::U8()
{
    // The position stops at size_, so Done stays true once the input is used up.
    return at_ < size_ ? data_[at_++] : 0;
}

uint16_t ByteReader::U16()
{
    // The low byte is read in its own statement because the order of two calls within one
    // expression is not fixed. Bytes 0x34 0x12 give 0x1234.
    const uint16_t low = U8();
    return static_cast<uint16_t>(low | (U8() << 8));
}

uint32_t ByteReader::U32()
{
    const uint32_t low = U16();
    // The cast comes before the shift because a uint16_t promotes to signed int, where 0xffff <<
    // 16 does not fit.
    return low | (static_cast<uint32_t>(U16()) << 16);
}

SwitchTexts DecodeSwitches(uint8_t switches)
{
    // Switches 0x0d gives close "1", dump "1" and usesoft "0". Bit 5 is left to the caller, as it
    // selects a directory and not a text.
    return {CLOSE_TEXTS[switches & 0x03], DUMP_TEXTS[(switches & SWITCH_DUMP) != 0 ? 1 : 0],
            USE_SOFT_TEXTS[(switches >> 3) & 0x03]};
}

FrameOps ReadFrame(ByteReader &reader)
{
    // The reads must keep the order of the format, which SeedWriter also follows. The matcher is
    // reduced here because its users compare it with the MATCHER constants; rowMode stays raw
    // until WriteRows reduces it.
    FrameOps ops;
    ops.base = reader.U8();
    ops.hostPatches = ReadPatches(reader);
    ops.matcher = static_cast<uint8_t>(reader.U8() % MATCHER_KINDS);
    ops.matcherPatches = ReadPatches(reader);
    ops.rowMode = reader.U8();
    ops.rowCount = reader.U16();
    ops.rowSeed = reader.U32();
    return ops;
}

void ApplyPatch(HalCamera::FovParamIn &in, const Patch &patch, bool imageSizesFixed)
{
    using HalCamera::CamParam;
    using HalCamera::FovParamIn;
    struct Range {
        size_t begin;
        size_t size;
        bool always;
    };
    const size_t cams[] = {offsetof(FovParamIn, curCam), offsetof(FovParamIn, targetCam)};
    const size_t begin = patch.offset;
    const size_t end = begin + patch.width;
    if (end > sizeof(in)) {
        return;
    }
    for (size_t cam : cams) {
        // Height and stride are adjacent, so one 8-byte range covers both. Host patches may change
        // them because the images are allocated afterwards from the patched values.
        const Range ranges[] = {{cam + offsetof(CamParam, dmapBuf), sizeof(void *), true},
                                {cam + offsetof(CamParam, dmapHeight), 2 * sizeof(uint32_t), false}};
        for (const Range &range : ranges) {
            // Half-open overlap test that drops the whole patch. With curCam.dmapBuf at bytes 80
            // to 87, an 8-byte patch at 76 is refused, while one at 72 ends just before the
            // pointer and is applied.
            if ((range.always || imageSizesFixed) && begin < range.begin + range.size && range.begin < end) {
                return;
            }
        }
    }
    std::memcpy(reinterpret_cast<uint8_t *>(&in) + begin, patch.bytes, patch.width);
}

void FillBaseFrame(HalCamera::FovParamIn &in, uint8_t base)
{
    const CameraPair &pair = PAIRS[base & BASE_PAIR_MASK];
    TreskTest::FillSwitchFrame(in, pair.cur, pair.target, IMAGE);
    for (HalCamera::CamParam *cam : {&in.curCam, &in.targetCam}) {
        cam->ownPreviewWidth = OWN_PREVIEW_WIDTH;
        cam->ownPreviewHeight = OWN_PREVIEW_HEIGHT;
    }
    if ((base & BASE_NO_CALIB) == 0) {
        in.calib.item[0].xOffset = 40;
        in.calib.item[0].yOffset = -20;
        in.calib.item[1].xOffset = -30;
        in.calib.item[1].yOffset = 10;
    } else {
        // Clearing the block sets count to 0, the case in which the library answers with its
        // default calibration.
        in.calib = {};
    }
    in.duringT = (base & BASE_NOT_SWITCHING) != 0 ? 0 : 1;
    in.macroMode = pair.macroMode;
    in.apertureMode = (base & BASE_APERTURE) != 0 ? 1 : 0;
    in.softOrbEnable = (base & BASE_SOFT_ORB) != 0 ? 1 : 0;
}

void WriteMatcherResult(HalCamera::FovParamIn &in, const FrameOps &ops)
{
    for (int i = 0; i < 9; ++i) {
        in.homoMatrix[i] = TreskTest::TRUTH_HOMOGRAPHY[i];
        in.retMatrix[i] = TreskTest::TRUTH_HOMOGRAPHY[i];
        in.matCenter[i] = TreskTest::TRUTH_HOMOGRAPHY[i];
    }
    in.matchedPointsNum = HOST_POINTS;
    // The count is stored as sent, up to 65535, while the rows written are limited separately by
    // HostRowsRead.
    in.matchedKpsNum = ops.rowCount;
    WriteRows(in, ops, HalCamera::HostRowsRead(ops.rowCount));
    // Set again because a host patch may have changed it, and the library reads it after the
    // matcher returns.
    in.softOrbEnable = (ops.base & BASE_SOFT_ORB) != 0 ? 1 : 0;
    // Gives 0, 1 or 2, so about a third of the seeds select the stacked layout: seed 5 gives 2.
    in.moduleLayout = static_cast<int32_t>(ops.rowSeed % 3);
}

} // namespace TreskFuzz
