/*
 * Boundary records at run time: the library leaves every reserved byte of FovParamIn and bytes 1 to 3 of
 * FovParamOut as the host put them, on refused frames, stored-offset frames and frames that run the matcher.
 * (Offsets and sizes themselves are pinned by the static_asserts next to the records.)
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "algo/tresk_algo.h"
#include "base/fixed_point.h"
#include "test_support.h"

namespace {

using TreskTest::operator<<;
using HalCamera::CalibItem;
using HalCamera::CamParam;
using HalCamera::FovParamIn;
using HalCamera::FovParamOut;
using HalCamera::TreskAlgo;

constexpr uint8_t IN_PATTERN = 0xC3;
constexpr uint8_t OUT_PATTERN = 0x5A;
constexpr int MATCH_OK = 0;
constexpr int MATCH_FAILED = 1;
constexpr uint32_t ROWS = 60;                                      /* keypoint pairs the successful matcher reports */
constexpr uint32_t FIXED_POINT_ONE = HalCamera::FIXED_POINT_UNITS; /* 1 pixel in 1/128-pixel units */
constexpr uint32_t MATCHED_POINTS = 200;

struct Range {
    size_t begin;
    size_t size;
};

void AddCamRanges(std::vector<Range> &ranges, size_t cam)
{
    ranges.push_back({cam + offsetof(CamParam, reserved0), sizeof(CamParam::reserved0)});
    ranges.push_back({cam + offsetof(CamParam, reserved1), sizeof(CamParam::reserved1)});
    ranges.push_back({cam + offsetof(CamParam, reserved2), sizeof(CamParam::reserved2)});
}

void AddCalibRanges(std::vector<Range> &ranges, size_t calib)
{
    for (int32_t i = 0; i < HalCamera::CALIB_ITEM_CAPACITY; ++i) {
        size_t item = calib + offsetof(HalCamera::CalibInfo, item) + static_cast<size_t>(i) * sizeof(CalibItem);
        ranges.push_back({item + offsetof(CalibItem, reserved0), sizeof(CalibItem::reserved0)});
        ranges.push_back({item + offsetof(CalibItem, reserved1), sizeof(CalibItem::reserved1)});
    }
}

/* Every reserved range of FovParamIn, the gaps of its sub-records included. */
std::vector<Range> InputReservedRanges()
{
    std::vector<Range> ranges;
    AddCamRanges(ranges, offsetof(FovParamIn, curCam));
    AddCamRanges(ranges, offsetof(FovParamIn, targetCam));
    AddCalibRanges(ranges, offsetof(FovParamIn, calib));
    ranges.push_back({offsetof(FovParamIn, reserved0), sizeof(FovParamIn::reserved0)});
    ranges.push_back({offsetof(FovParamIn, reserved1), sizeof(FovParamIn::reserved1)});
    ranges.push_back({offsetof(FovParamIn, reserved2), sizeof(FovParamIn::reserved2)});
    ranges.push_back({offsetof(FovParamIn, reserved3), sizeof(FovParamIn::reserved3)});
    ranges.push_back({offsetof(FovParamIn, reserved4), sizeof(FovParamIn::reserved4)});
    ranges.push_back({offsetof(FovParamIn, reserved5), sizeof(FovParamIn::reserved5)});
    return ranges;
}

void FillRanges(void *record, const std::vector<Range> &ranges, uint8_t pattern)
{
    for (const Range &r : ranges) {
        std::memset(static_cast<uint8_t *>(record) + r.begin, pattern, r.size);
    }
}

void ExpectRanges(const void *record, const std::vector<Range> &ranges, uint8_t pattern, const char *what)
{
    const auto *bytes = static_cast<const uint8_t *>(record);
    for (const Range &r : ranges) {
        for (size_t i = r.begin; i < r.begin + r.size; ++i) {
            ASSERT_EQ(bytes[i], pattern) << what << " byte " << i;
        }
    }
}

/* A host matcher that succeeds with a set of pairs shifted by (3, 2) pixels and identity matrices. */
int SucceedingMatcher(FovParamIn *in)
{
    in->matchedKpsNum = ROWS;
    in->matchedPointsNum = MATCHED_POINTS;
    for (uint32_t i = 0; i < ROWS; ++i) {
        HalCamera::KpPair &row = in->kpPairs[i];
        row.firstX = (40 + 9 * (i % 10) + i / 10) * FIXED_POINT_ONE;
        row.firstY = (30 + 7 * (i / 10) + i % 3) * FIXED_POINT_ONE;
        row.secondX = row.firstX + 3 * FIXED_POINT_ONE;
        row.secondY = row.firstY + 2 * FIXED_POINT_ONE;
        row.distance = 10 + i;
    }
    return MATCH_OK;
}

struct ReservedCase {
    const char *name;
    void (*setup)(FovParamIn &in);
    int matcher; /* EMPTY_MATCHER, MATCH_OK for SucceedingMatcher, else a matcher returning this value */
    bool echoed; /* out.calib is written (every frame but the preview guard) */
};

void AsBuilt(FovParamIn &)
{
}
void PreviewZero(FovParamIn &in)
{
    in.previewHeight = 0;
}
void UnknownPair(FovParamIn &in)
{
    in.targetCam.physicalId = 7;
}
void ApertureMainWide(FovParamIn &in)
{
    in.targetCam.physicalId = HalCamera::CAM_WIDE;
    in.apertureMode = 1;
}
void MacroMainTeleOutsideSwitch(FovParamIn &in)
{
    in.macroMode = 1;
    in.duringT = 0;
}
void CentreOutOfLimits(FovParamIn &in)
{
    in.curCam.cropRegion.left = 2000; /* window centre 1000 sensor pixels right of the sensor centre */
}
void SoftwareResult(FovParamIn &in)
{
    in.softOrbEnable = 1;
}
void SoftwareResultVerticalNoCalib(FovParamIn &in)
{
    in.softOrbEnable = 1;
    in.moduleLayout = 2;
    in.calib.count = 0;
}

constexpr int EMPTY_MATCHER = -1;

const ReservedCase RESERVED_CASES[] = {
    {"PreviewZero", PreviewZero, MATCH_FAILED, false},
    {"EmptyMatcher", AsBuilt, EMPTY_MATCHER, true},
    {"UnknownPair", UnknownPair, MATCH_FAILED, true},
    {"ApertureMainWide", ApertureMainWide, MATCH_FAILED, true},
    {"StoredOffsetScene4", MacroMainTeleOutsideSwitch, MATCH_FAILED, true},
    {"MatcherFails", AsBuilt, MATCH_FAILED, true},
    {"CentreOutOfLimits", CentreOutOfLimits, MATCH_OK, true},
    {"MatcherSucceedsHardwareResult", AsBuilt, MATCH_OK, true},
    {"MatcherSucceedsSoftwareResult", SoftwareResult, MATCH_OK, true},
    {"MatcherSucceedsVerticalNoCalib", SoftwareResultVerticalNoCalib, MATCH_OK, true},
};

class ReservedBytesTest : public testing::TestWithParam<ReservedCase> {};

TEST_P(ReservedBytesTest, StayAsTheHostPutThem)
{
    const ReservedCase &c = GetParam();
    const std::vector<Range> inRanges = InputReservedRanges();
    std::vector<Range> outCalibRanges;
    AddCalibRanges(outCalibRanges, offsetof(FovParamOut, calib));
    const std::vector<Range> outHostBytes = {{offsetof(FovParamOut, reserved0), sizeof(FovParamOut::reserved0)}};

    auto in = std::make_unique<FovParamIn>(TreskTest::MakeMainTeleFrame());
    c.setup(*in);
    FillRanges(in.get(), inRanges, IN_PATTERN);
    FovParamOut out;
    TreskTest::FillPattern(&out, sizeof(out), OUT_PATTERN);
    auto algo = std::make_unique<TreskAlgo>();
    algo->mIsUseSoft = 1;

    TreskMatcher matcher;
    if (c.matcher == MATCH_OK) {
        matcher = SucceedingMatcher;
    } else if (c.matcher > 0) {
        matcher = [result = c.matcher](FovParamIn *) { return result; };
    }
    /* Two frames, so that the second one also meets the state the first left behind. */
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_TRUE(algo->Process(*in, matcher, out));
        ExpectRanges(in.get(), inRanges, IN_PATTERN, "FovParamIn");
        ExpectRanges(&out, outHostBytes, OUT_PATTERN, "FovParamOut");
        /* The calibration block is echoed whole, its reserved bytes included. */
        ExpectRanges(&out, outCalibRanges, c.echoed ? IN_PATTERN : OUT_PATTERN, "FovParamOut.calib");
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, ReservedBytesTest, testing::ValuesIn(RESERVED_CASES), TreskTest::CaseName());

} // namespace
