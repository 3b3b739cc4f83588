/*
 * Per-frame control: the decision of which frames are refused, matched or answered from the stored offset, the
 * emptying of the other scenes' histories, and the answer written into FovParamOut.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "algo/tresk_algo.h"
#include "test_support.h"

namespace {

using TreskTest::operator<<;
using HalCamera::FovParamIn;
using HalCamera::FovParamOut;
using HalCamera::OffsetPair;
using HalCamera::TreskAlgo;
using TreskTest::LogCapture;
using TreskTest::MatcherProbe;

constexpr uint8_t OUT_PATTERN = 0x5A;
constexpr int32_t SENTINEL_ID = 9;          /* camera id no frame of these tests carries */
constexpr int PREVIOUS_MATCHER_RESULT = 77; /* result of the matcher installed before the frame */
constexpr int MATCH_FAILED = 1;             /* any nonzero matcher result fails the matching pass */
const char *const PASS_LINE = "MainProcess:state:";
const char *const PARAM_LOG_LINE = "CALIB: count(";
constexpr size_t W_FIELDS_BEGIN = offsetof(FovParamIn, curIsCrop);
constexpr size_t W_FIELDS_END = offsetof(FovParamIn, homoMatrix);

/* Stored offset and one-entry history the fixture gives every scene before the frame. */
OffsetPair PresetStored(int32_t scene)
{
    return {10 + scene, 20 + scene};
}

OffsetPair PresetEntry(int32_t scene)
{
    return {scene + 1, -(scene + 1)};
}

/* The host's own values in the five fields the library writes before it calls the matcher. */
void SetHostWFields(FovParamIn &in)
{
    in.curIsCrop = 0x77;
    in.targetIsCrop = 0x66;
    in.centerOffsetX = 12345;
    in.centerOffsetY = -54321;
    in.zoomRatio = -7.5f;
}

/* A calibration block whose every field is recognisable, so the echo and each replaced offset can be told apart. */
void SetDistinctCalib(HalCamera::CalibInfo &calib, int32_t count)
{
    TreskTest::FillPattern(&calib, sizeof(calib), 0x3C);
    calib.count = count;
    for (int32_t i = 0; i < HalCamera::CALIB_ITEM_CAPACITY; ++i) {
        HalCamera::CalibItem &item = calib.item[i];
        item.bfx = 100 + i;
        item.bfy = 200 + i;
        item.xOffset = 300 + i;
        item.yOffset = -300 - i;
        item.startZoom = 1.5f + static_cast<float>(i);
        item.endZoom = 9.25f + static_cast<float>(i);
        item.id = static_cast<uint8_t>(50 + i);
        item.startZoom2 = 11.0f;
        item.endZoom2 = 12.0f;
    }
}

enum class Outcome {
    GUARD,      /* preview size 0: nothing but scenes 0 and 1 and out.valid is touched */
    NO_MATCHER, /* calibration echoed, refused before classification */
    REFUSED,    /* classified, then refused */
    ANSWERED,   /* the crop item carries the frame's offset */
};

struct FrameCase {
    const char *name;
    void (*setup)(FovParamIn &in, TreskAlgo &algo);
    bool emptyMatcher;
    Outcome outcome;
    bool reachesPass;
    unsigned survivors; /* bit s set: scene s keeps its history and stored offset */
    uint8_t valid;
    int32_t scene; /* of an answered frame; its stored offset before the frame is the expected answer */
    int32_t cropId;
    char level; /* a line this frame must log, 0 for none */
    const char *line;
};

constexpr unsigned ALL_SCENES = 0x1F;

void MainWide(FovParamIn &in)
{
    in.targetCam.physicalId = HalCamera::CAM_WIDE;
    in.targetId = HalCamera::CAM_WIDE;
}

/* Frame set-ups of the table below; each starts from the fixture's main-tele frame in state 1. */
void AsBuilt(FovParamIn &, TreskAlgo &)
{
}
void PreviewHeightZero(FovParamIn &in, TreskAlgo &)
{
    in.previewHeight = 0;
}
void PreviewWidthZero(FovParamIn &in, TreskAlgo &)
{
    in.previewWidth = 0;
}
void WideTeleWithoutMacro(FovParamIn &in, TreskAlgo &)
{
    in.curCam.physicalId = HalCamera::CAM_TELE;
    in.targetCam.physicalId = HalCamera::CAM_WIDE;
}
void ApertureMainWide(FovParamIn &in, TreskAlgo &)
{
    MainWide(in);
    in.apertureMode = 1;
}
void ApertureMainWideMacro(FovParamIn &in, TreskAlgo &)
{
    MainWide(in);
    in.apertureMode = 1;
    in.macroMode = 1;
}
void ApertureMainTele(FovParamIn &in, TreskAlgo &)
{
    in.apertureMode = 1;
}
void HostIdsDisagree(FovParamIn &in, TreskAlgo &)
{
    in.currentId = HalCamera::CAM_WIDE;
    in.targetId = HalCamera::CAM_TELE;
}
void HostIdsSwapped(FovParamIn &in, TreskAlgo &)
{
    in.currentId = HalCamera::CAM_TELE;
    in.targetId = HalCamera::CAM_MAIN;
}
void OutsideSwitch(FovParamIn &in, TreskAlgo &)
{
    in.duringT = 0;
}
void TeleToMainStateTwo(FovParamIn &in, TreskAlgo &)
{
    std::swap(in.curCam, in.targetCam);
    in.duringT = 2;
}
void WideToMain(FovParamIn &in, TreskAlgo &)
{
    MainWide(in);
    std::swap(in.curCam, in.targetCam);
}
void MainWideNothingStored(FovParamIn &in, TreskAlgo &algo)
{
    MainWide(in);
    algo.mLastOffset[HalCamera::MAIN_WIDE] = {0, 0};
}
void WideTeleMacro(FovParamIn &in, TreskAlgo &)
{
    in.curCam.physicalId = HalCamera::CAM_WIDE;
    in.currentId = HalCamera::CAM_WIDE;
    in.macroMode = 3;
}
void MacroMainTele(FovParamIn &in, TreskAlgo &)
{
    in.macroMode = 1;
}
void MacroMainTeleOutsideSwitch(FovParamIn &in, TreskAlgo &)
{
    in.macroMode = 1;
    in.duringT = 0;
}
void MacroMainTeleNothingStored(FovParamIn &in, TreskAlgo &algo)
{
    MacroMainTeleOutsideSwitch(in, algo);
    algo.mLastOffset[HalCamera::MAIN_TELE_MACRO] = {0, 0};
}
void MacroMainTeleOnlyYStored(FovParamIn &in, TreskAlgo &algo)
{
    in.macroMode = 1;
    in.duringT = 2;
    algo.mLastOffset[HalCamera::MAIN_TELE_MACRO] = {0, -3};
}

constexpr bool EMPTY = true; /* the frame's matcher holds no callable */
constexpr bool GIVEN = false;
constexpr bool PASS = true; /* the frame reaches the matching pass */
constexpr bool SKIP = false;
constexpr unsigned SCENES_2_TO_4 = 0x1C;

/* name, set-up, matcher, outcome, matching pass, surviving scenes, valid, scene, crop id, required log line */
const FrameCase FRAME_CASES[] = {
    {"PreviewHeightZero", PreviewHeightZero, GIVEN, Outcome::GUARD, SKIP, SCENES_2_TO_4, 0, 0, 0, 'I',
     "Clear treskoffsethist"},
    {"PreviewWidthZero", PreviewWidthZero, GIVEN, Outcome::GUARD, SKIP, SCENES_2_TO_4, 0, 0, 0, 'I',
     "Clear treskoffsethist"},
    {"PreviewZeroWithEmptyMatcher", PreviewWidthZero, EMPTY, Outcome::GUARD, SKIP, SCENES_2_TO_4, 0, 0, 0, 'I',
     "Clear treskoffsethist"},
    {"EmptyMatcher", AsBuilt, EMPTY, Outcome::NO_MATCHER, SKIP, ALL_SCENES, 0, 0, 0, 0, nullptr},
    {"UnknownPairWideTele", WideTeleWithoutMacro, GIVEN, Outcome::REFUSED, SKIP, ALL_SCENES, 0, 0, 0, 'E',
     "SetCropAndSceneId(): unknown cam comb(2/1)"},
    {"ApertureInMainWide", ApertureMainWide, GIVEN, Outcome::REFUSED, SKIP, ALL_SCENES, 0, 0, 0, 'I',
     "aperture and main_wide"},
    {"ApertureInMainWideMacro", ApertureMainWideMacro, GIVEN, Outcome::ANSWERED, PASS, 1U << 3, 1, 3, 1, 0, nullptr},
    {"ApertureInMainTele", ApertureMainTele, GIVEN, Outcome::ANSWERED, PASS, 1U << 0, 1, 0, 0, 0, nullptr},
    {"SwitchWithHostIdsDisagreeing", HostIdsDisagree, GIVEN, Outcome::ANSWERED, PASS, 1U << 0, 1, 0, 0, 'E',
     "Process(): mCur(0), mTarget(2), settingCur(1), settingTarget(2)"},
    {"SwitchWithHostIdsSwapped", HostIdsSwapped, GIVEN, Outcome::ANSWERED, PASS, 1U << 0, 1, 0, 0, 0, nullptr},
    {"MainTeleOutsideSwitch", OutsideSwitch, GIVEN, Outcome::ANSWERED, PASS, 1U << 0, 1, 0, 0, 0, nullptr},
    {"TeleToMainStateTwo", TeleToMainStateTwo, GIVEN, Outcome::ANSWERED, PASS, 1U << 0, 1, 0, 0, 0, nullptr},
    {"WideToMainFallsBackToStoredOffset", WideToMain, GIVEN, Outcome::ANSWERED, PASS, 1U << 1, 1, 1, 1, 0, nullptr},
    {"FallbackToZeroStoredOffsetIsNotValid", MainWideNothingStored, GIVEN, Outcome::ANSWERED, PASS, 1U << 1, 0, 1, 1, 0,
     nullptr},
    {"WideTeleMacro", WideTeleMacro, GIVEN, Outcome::ANSWERED, PASS, 1U << 2, 1, 2, 1, 0, nullptr},
    {"MacroMainTeleDuringSwitchMatches", MacroMainTele, GIVEN, Outcome::ANSWERED, PASS, 1U << 4, 1, 4, 0, 0, nullptr},
    {"MacroMainTeleOutsideSwitchUsesStoredOffset", MacroMainTeleOutsideSwitch, GIVEN, Outcome::ANSWERED, SKIP, 1U << 4,
     1, 4, 0, 0, nullptr},
    {"MacroMainTeleOutsideSwitchNothingStored", MacroMainTeleNothingStored, GIVEN, Outcome::ANSWERED, SKIP, 1U << 4, 0,
     4, 0, 0, nullptr},
    {"MacroMainTeleStateTwoOnlyYStored", MacroMainTeleOnlyYStored, GIVEN, Outcome::ANSWERED, SKIP, 1U << 4, 1, 4, 0, 0,
     nullptr},
};

/* An instance whose every scene holds one history entry and a nonzero stored offset, and a main-tele frame. */
class FrameFixture : public testing::Test {
protected:
    void SetUp() override { Prepare(); }

    /* Also called by tests that run several frames from the same starting point. */
    void Prepare()
    {
        algo_ = std::make_unique<TreskAlgo>();
        in_ = std::make_unique<FovParamIn>(TreskTest::MakeMainTeleFrame());
        SetHostWFields(*in_);
        SetDistinctCalib(in_->calib, 2);
        TreskTest::FillPattern(&out_, sizeof(out_), OUT_PATTERN);
        for (int32_t scene = 0; scene < HalCamera::SCENE_COUNT; ++scene) {
            algo_->mOffsetHist[scene].push_back(PresetEntry(scene));
            algo_->mLastOffset[scene] = PresetStored(scene);
        }
        algo_->mCur = SENTINEL_ID;
        algo_->mTarget = SENTINEL_ID;
        algo_->mArFeatureFunc = [](FovParamIn *) { return PREVIOUS_MATCHER_RESULT; };
    }

    /* Scenes not in `survivors` must be empty; the others must hold exactly what they held before the frame. */
    void ExpectScenes(unsigned survivors, const OffsetPair (&storedBefore)[HalCamera::SCENE_COUNT]) const
    {
        for (int32_t scene = 0; scene < HalCamera::SCENE_COUNT; ++scene) {
            SCOPED_TRACE("scene " + std::to_string(scene));
            if ((survivors & (1U << scene)) != 0) {
                ASSERT_EQ(algo_->mOffsetHist[scene].size(), 1U);
                EXPECT_EQ(algo_->mOffsetHist[scene].front(), PresetEntry(scene));
                EXPECT_EQ(algo_->mLastOffset[scene], storedBefore[scene]);
            } else {
                EXPECT_TRUE(algo_->mOffsetHist[scene].empty());
                EXPECT_EQ(algo_->mLastOffset[scene], OffsetPair(0, 0));
            }
        }
    }

    std::unique_ptr<TreskAlgo> algo_;
    std::unique_ptr<FovParamIn> in_;
    FovParamOut out_;
};

class FrameControlTest : public FrameFixture, public testing::WithParamInterface<FrameCase> {};

/* out.calib must be the input block with only the offsets of items 0 and 1 replaced. */
void ExpectAnsweredCalib(const FovParamOut &out, const FovParamIn &in, int32_t cropId, OffsetPair offset)
{
    HalCamera::CalibInfo expected = in.calib;
    expected.item[cropId].xOffset = offset.first;
    expected.item[cropId].yOffset = offset.second;
    expected.item[1 - cropId].xOffset = 0;
    expected.item[1 - cropId].yOffset = 0;
    EXPECT_EQ(std::memcmp(&out.calib, &expected, sizeof(expected)), 0);
    EXPECT_EQ(out.calib.item[cropId].xOffset, offset.first);
    EXPECT_EQ(out.calib.item[cropId].yOffset, offset.second);
    EXPECT_EQ(out.calib.item[1 - cropId].xOffset, 0);
    EXPECT_EQ(out.calib.item[1 - cropId].yOffset, 0);
}

void ExpectCalibUntouched(const FovParamOut &out)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(&out.calib);
    for (size_t i = 0; i < sizeof(out.calib); ++i) {
        ASSERT_EQ(bytes[i], OUT_PATTERN) << "byte " << i;
    }
}

TEST_P(FrameControlTest, DecidesAndAnswers)
{
    const FrameCase &c = GetParam();
    c.setup(*in_, *algo_);
    OffsetPair storedBefore[HalCamera::SCENE_COUNT];
    std::copy(algo_->mLastOffset, algo_->mLastOffset + HalCamera::SCENE_COUNT, storedBefore);
    auto hostIn = std::make_unique<FovParamIn>(*in_);
    MatcherProbe probe(MATCH_FAILED);
    /* With the dump switch on, the input is logged on every frame past the preview guard; no failed pass dumps. */
    algo_->mIsDump = 1;

    LogCapture capture;
    EXPECT_TRUE(algo_->Process(*in_, c.emptyMatcher ? TreskMatcher() : probe.Matcher(), out_));
    EXPECT_EQ(capture.Contains(PARAM_LOG_LINE), c.outcome != Outcome::GUARD);

    EXPECT_EQ(out_.valid, c.valid);
    ExpectScenes(c.survivors, storedBefore);
    if (c.level != 0) {
        EXPECT_TRUE(capture.Has(c.level, c.line)) << c.line;
    }
    if (c.outcome != Outcome::ANSWERED || c.line == nullptr) {
        EXPECT_FALSE(capture.Contains("settingCur"));
    }
    /* The matching pass opens with its "MainProcess:state:..." debug line. */
    EXPECT_EQ(capture.Contains(PASS_LINE), c.reachesPass);
    if (!c.reachesPass) {
        EXPECT_EQ(probe.Calls(), 0);
        EXPECT_EQ(std::memcmp(in_.get(), hostIn.get(), sizeof(FovParamIn)), 0) << "input record changed";
    } else {
        /* Only the five fields written for the matcher may change. */
        EXPECT_EQ(std::memcmp(in_.get(), hostIn.get(), W_FIELDS_BEGIN), 0);
        EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t *>(in_.get()) + W_FIELDS_END,
                              reinterpret_cast<uint8_t *>(hostIn.get()) + W_FIELDS_END,
                              sizeof(FovParamIn) - W_FIELDS_END),
                  0);
        EXPECT_EQ(probe.Calls(), 1);
    }
    if (c.outcome == Outcome::GUARD) {
        ExpectCalibUntouched(out_);
        ASSERT_TRUE(algo_->mArFeatureFunc) << "the matcher must not be stored";
        EXPECT_EQ(algo_->mArFeatureFunc(nullptr), PREVIOUS_MATCHER_RESULT);
        EXPECT_EQ(algo_->mParamIn, nullptr);
        EXPECT_EQ(algo_->mCur, SENTINEL_ID);
        return;
    }
    EXPECT_EQ(algo_->mParamIn, in_.get());
    EXPECT_EQ(std::memcmp(&algo_->mCalib, &in_->calib, sizeof(algo_->mCalib)), 0);
    EXPECT_EQ(static_cast<bool>(algo_->mArFeatureFunc), !c.emptyMatcher);
    if (c.outcome == Outcome::NO_MATCHER) {
        EXPECT_EQ(std::memcmp(&out_.calib, &in_->calib, sizeof(out_.calib)), 0);
        EXPECT_EQ(algo_->mCur, SENTINEL_ID);
        EXPECT_EQ(algo_->mTarget, SENTINEL_ID);
        return;
    }
    EXPECT_EQ(algo_->mCur, in_->curCam.physicalId);
    EXPECT_EQ(algo_->mTarget, in_->targetCam.physicalId);
    if (c.outcome == Outcome::REFUSED) {
        EXPECT_EQ(std::memcmp(&out_.calib, &in_->calib, sizeof(out_.calib)), 0);
        return;
    }
    EXPECT_EQ(algo_->mCropId, c.cropId);
    EXPECT_EQ(algo_->mState, in_->duringT);
    EXPECT_TRUE(capture.Has('D', "state(" + std::to_string(in_->duringT) + "), cur(" + std::to_string(in_->currentId) +
                                     "), target(" + std::to_string(in_->targetId) + ")"));
    EXPECT_EQ(algo_->mSceneId, c.scene);
    ExpectAnsweredCalib(out_, *in_, c.cropId, storedBefore[c.scene]);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameControlTest, testing::ValuesIn(FRAME_CASES), TreskTest::CaseName());

struct DefaultCalibCase {
    const char *name;
    void (*setup)(FovParamIn &in, TreskAlgo &algo);
    int32_t scene;
    int32_t cropId;
};

using DefaultCalibTest = FrameFixture;

TEST_F(DefaultCalibTest, CountZeroGetsDefaultZoomRangesAroundTheFrameOffsets)
{
    const DefaultCalibCase cases[] = {
        {"main-tele matched", AsBuilt, HalCamera::MAIN_TELE, 0},
        {"wide-main matched", WideToMain, HalCamera::MAIN_WIDE, 1},
        {"macro main-tele from stored offset", MacroMainTeleOutsideSwitch, HalCamera::MAIN_TELE_MACRO, 0},
    };
    for (const DefaultCalibCase &c : cases) {
        SCOPED_TRACE(c.name);
        Prepare();
        SetDistinctCalib(in_->calib, 0);
        c.setup(*in_, *algo_);
        OffsetPair stored = algo_->mLastOffset[c.scene];
        MatcherProbe probe(MATCH_FAILED);
        EXPECT_TRUE(algo_->Process(*in_, probe.Matcher(), out_));
        EXPECT_EQ(out_.valid, 1);

        HalCamera::CalibInfo expected = in_->calib;
        expected.count = 2;
        const float starts[2] = {2.95f, 0.61f};
        const float ends[2] = {4.5f, 0.8f};
        for (int32_t i = 0; i < 2; ++i) {
            expected.item[i].startZoom = starts[i];
            expected.item[i].endZoom = ends[i];
            expected.item[i].id = static_cast<uint8_t>(i);
            expected.item[i].startZoom2 = starts[i];
            expected.item[i].endZoom2 = ends[i];
            expected.item[i].xOffset = (i == c.cropId) ? stored.first : 0;
            expected.item[i].yOffset = (i == c.cropId) ? stored.second : 0;
        }
        EXPECT_EQ(out_.calib.count, 2);
        EXPECT_EQ(out_.calib.item[c.cropId].xOffset, stored.first);
        EXPECT_EQ(out_.calib.item[1 - c.cropId].xOffset, 0);
        EXPECT_EQ(out_.calib.item[1].startZoom, 0.61f);
        /* bfx, bfy, reserved bytes of items 0 and 1 and all of items 2 to 4 are the input's. */
        EXPECT_EQ(std::memcmp(&out_.calib, &expected, sizeof(expected)), 0);
        /* The block kept for the matching pass is the input's, without the defaults. */
        EXPECT_EQ(algo_->mCalib.count, 0);
    }
}

TEST_F(DefaultCalibTest, NonzeroCountIsEchoed)
{
    for (int32_t count : {1, 3, 5, -1}) {
        SCOPED_TRACE(count);
        Prepare();
        SetDistinctCalib(in_->calib, count);
        MatcherProbe probe(MATCH_FAILED);
        EXPECT_TRUE(algo_->Process(*in_, probe.Matcher(), out_));
        ExpectAnsweredCalib(out_, *in_, 0, PresetStored(HalCamera::MAIN_TELE));
    }
}

using CombinationChangeTest = FrameFixture;

TEST_F(CombinationChangeTest, FirstFrameOfANewCombinationDiscardsTheOldHistory)
{
    MatcherProbe probe(MATCH_FAILED);
    auto mainWide = std::make_unique<FovParamIn>(*in_);
    MainWide(*mainWide);

    EXPECT_TRUE(algo_->Process(*in_, probe.Matcher(), out_));
    EXPECT_EQ(algo_->mOffsetHist[HalCamera::MAIN_TELE].size(), 1U);
    EXPECT_TRUE(algo_->mOffsetHist[HalCamera::MAIN_WIDE].empty());

    /* What main-wide gathers survives its own frames ... */
    algo_->mOffsetHist[HalCamera::MAIN_WIDE].push_back({4, 4});
    algo_->mLastOffset[HalCamera::MAIN_WIDE] = {4, 4};
    EXPECT_TRUE(algo_->Process(*mainWide, probe.Matcher(), out_));
    EXPECT_TRUE(algo_->mOffsetHist[HalCamera::MAIN_TELE].empty());
    EXPECT_EQ(algo_->mLastOffset[HalCamera::MAIN_TELE], OffsetPair(0, 0));
    EXPECT_EQ(algo_->mOffsetHist[HalCamera::MAIN_WIDE].size(), 1U);
    EXPECT_EQ(out_.valid, 1);
    EXPECT_EQ(out_.calib.item[1].xOffset, 4);

    /* ... and the return to main-tele starts empty and answers nothing. */
    EXPECT_TRUE(algo_->Process(*in_, probe.Matcher(), out_));
    EXPECT_TRUE(algo_->mOffsetHist[HalCamera::MAIN_TELE].empty());
    EXPECT_TRUE(algo_->mOffsetHist[HalCamera::MAIN_WIDE].empty());
    EXPECT_EQ(out_.valid, 0);
    EXPECT_EQ(out_.calib.item[0].xOffset, 0);
    EXPECT_EQ(out_.calib.item[0].yOffset, 0);
}

using MatchedFrameTest = FrameFixture;

TEST_F(MatchedFrameTest, SuccessfulPassReportsTheComputedOffsetNotTheStoredOne)
{
    /* The close switch makes the computed offset (0, 0) and valid, whatever the matrices say. */
    algo_->mIsClose = 1;
    MatcherProbe probe(0);
    EXPECT_TRUE(algo_->Process(*in_, probe.Matcher(), out_));
    EXPECT_EQ(probe.Calls(), 1);
    EXPECT_EQ(probe.LastRecord(), in_.get());
    EXPECT_EQ(out_.valid, 1);
    ExpectAnsweredCalib(out_, *in_, 0, {0, 0});
    EXPECT_EQ(algo_->mLastOffset[HalCamera::MAIN_TELE], PresetStored(HalCamera::MAIN_TELE));
}

} // namespace
