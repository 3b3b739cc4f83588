// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Exported entry points and the algorithm object's lifecycle: Start, Process, Stop, constructor, destructor and the
 * debug switches read by InitAlgo.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "algo/tresk_algo.h"
#include "interface/tresk_algo_api.h"
#include "test_support.h"

namespace {

/* Set by a test to make the next non-throwing allocation fail. */
bool gFailNothrowNew = false;

} // namespace

/* Replaces the non-throwing allocation of the whole test binary so that Start's allocation failure can be reached. */
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    if (gFailNothrowNew) {
        return nullptr;
    }
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

namespace {

using HalCamera::FovParamIn;
using HalCamera::FovParamOut;
using HalCamera::gTreskAlgo;
using HalCamera::TreskAlgo;
using TreskTest::LogCapture;
using TreskTest::LogLine;
using TreskTest::MatcherProbe;
using TreskTest::ScopedEnv;

constexpr uint8_t OUT_PATTERN = 0x5A;
constexpr int MATCH_FAILED = 1; /* any nonzero matcher result fails the matching pass */

const char *const CLOSE_ENV = "VENDOR_DEBUG_TRESK_CLOSE";
const char *const DUMP_ENV = "VENDOR_DEBUG_TRESK_DUMP";
const char *const USESOFT_ENV = "VENDOR_DEBUG_TRESK_USESOFT";

/*
 * True when the record holds no pair: count 0 and every coordinate's bytes 0. The padding after the count carries no
 * value and is left out (value-initialisation need not clear it; clang's sanitizer build leaves heap bytes there).
 */
bool IsEmptyOrb(const HalCamera::OrbInfo &orb)
{
    static const double zeros[HalCamera::ORB_CAPACITY] = {};
    bool empty = orb.matchNum == 0;
    for (const double *values : {orb.srcX, orb.srcY, orb.dstX, orb.dstY}) {
        empty = empty && std::memcmp(values, zeros, sizeof(zeros)) == 0;
    }
    return empty;
}

bool SameLines(const std::vector<LogLine> &lines, const std::vector<LogLine> &expected)
{
    if (lines.size() != expected.size()) {
        return false;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].level != expected[i].level || lines[i].text != expected[i].text) {
            return false;
        }
    }
    return true;
}

std::string Describe(const std::vector<LogLine> &lines)
{
    std::string text;
    for (const LogLine &line : lines) {
        text += std::string(1, line.level) + " " + line.text + "\n";
    }
    return text;
}

/* Every test starts and ends without an instance and with no debug parameter set. */
class LifecycleTest : public testing::Test {
protected:
    void SetUp() override
    {
        Stop();
        in_ = std::make_unique<FovParamIn>(TreskTest::MakeMainTeleFrame());
        TreskTest::FillPattern(&out_, sizeof(out_), OUT_PATTERN);
    }
    void TearDown() override
    {
        gFailNothrowNew = false;
        Stop();
    }

    ScopedEnv close_ {CLOSE_ENV, nullptr};
    ScopedEnv dump_ {DUMP_ENV, nullptr};
    ScopedEnv usesoft_ {USESOFT_ENV, nullptr};
    std::unique_ptr<FovParamIn> in_;
    FovParamOut out_;
};

TEST_F(LifecycleTest, ProcessWithoutInstanceFailsAndLeavesOutUntouched)
{
    MatcherProbe probe(0);
    FovParamOut before = out_;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "before any Start" : "after Stop");
        LogCapture capture;
        EXPECT_FALSE(Process(*in_, probe.Matcher(), out_));
        EXPECT_TRUE(SameLines(capture.Lines(), {{'E', "Process(), gTreskAlgo is NULL!"}})) << Describe(capture.Lines());
        EXPECT_EQ(std::memcmp(&out_, &before, sizeof(out_)), 0);
        ASSERT_TRUE(Start());
        Stop();
    }
    EXPECT_EQ(probe.Calls(), 0);
}

TEST_F(LifecycleTest, StartCreatesOneInstanceAndStopDestroysIt)
{
    LogCapture capture;
    ASSERT_TRUE(Start());
    ASSERT_NE(gTreskAlgo, nullptr);
    EXPECT_TRUE(SameLines(capture.Lines(), {{'I', "Enter TreskAlgo"}, {'I', "mIsUseSoft=1"}}))
        << Describe(capture.Lines());
    capture.Clear();
    Stop();
    EXPECT_EQ(gTreskAlgo, nullptr);
    EXPECT_TRUE(SameLines(capture.Lines(), {{'I', "Enter ~TreskAlgo"}})) << Describe(capture.Lines());
    capture.Clear();
    Stop();
    EXPECT_EQ(gTreskAlgo, nullptr);
    EXPECT_TRUE(capture.Lines().empty()) << Describe(capture.Lines());
}

TEST_F(LifecycleTest, StartFailsWhenTheInstanceCannotBeAllocated)
{
    LogCapture capture;
    gFailNothrowNew = true;
    EXPECT_FALSE(Start());
    gFailNothrowNew = false;
    EXPECT_EQ(gTreskAlgo, nullptr);
    EXPECT_TRUE(SameLines(capture.Lines(), {{'E', "Start(), failed to new TreskAlgo()\n"}}))
        << Describe(capture.Lines());
    /* The next Start allocates normally. */
    EXPECT_TRUE(Start());
    EXPECT_NE(gTreskAlgo, nullptr);
}

TEST_F(LifecycleTest, SecondStartKeepsInstanceRereadsSwitchesAndClearsOnlyFrameResult)
{
    ASSERT_TRUE(Start());
    TreskAlgo *first = gTreskAlgo;
    EXPECT_EQ(first->mIsClose, 0U);
    first->mOffsetX = 5;
    first->mOffsetY = -6;
    first->mOffsetValid = true;
    first->mOffsetHist[HalCamera::MAIN_WIDE_MACRO].push_back({1, 2});
    first->mLastOffset[HalCamera::MAIN_WIDE_MACRO] = {3, 4};
    first->mSceneId = HalCamera::MAIN_WIDE_MACRO;
    first->mCropId = HalCamera::CAM_WIDE;
    first->mCur = HalCamera::CAM_MAIN;
    first->mTarget = HalCamera::CAM_WIDE;
    first->mHomoMat[0] = 2.0;
    first->mCalib.count = 2;

    ScopedEnv close(CLOSE_ENV, "1");
    ScopedEnv usesoft(USESOFT_ENV, "0");
    LogCapture capture;
    ASSERT_TRUE(Start());
    EXPECT_EQ(gTreskAlgo, first);
    EXPECT_TRUE(SameLines(capture.Lines(), {{'I', "Start(), TreskAlgo has been created"}, {'I', "mIsUseSoft=0"}}))
        << Describe(capture.Lines());
    EXPECT_EQ(first->mIsClose, 1U);
    EXPECT_EQ(first->mIsUseSoft, 0U);
    EXPECT_EQ(first->mOffsetX, 0);
    EXPECT_EQ(first->mOffsetY, 0);
    EXPECT_FALSE(first->mOffsetValid);
    ASSERT_EQ(first->mOffsetHist[HalCamera::MAIN_WIDE_MACRO].size(), 1U);
    EXPECT_EQ(first->mOffsetHist[HalCamera::MAIN_WIDE_MACRO].front(), HalCamera::OffsetPair(1, 2));
    EXPECT_EQ(first->mLastOffset[HalCamera::MAIN_WIDE_MACRO], HalCamera::OffsetPair(3, 4));
    EXPECT_EQ(first->mSceneId, HalCamera::MAIN_WIDE_MACRO);
    EXPECT_EQ(first->mCropId, HalCamera::CAM_WIDE);
    EXPECT_EQ(first->mCur, HalCamera::CAM_MAIN);
    EXPECT_EQ(first->mTarget, HalCamera::CAM_WIDE);
    EXPECT_EQ(first->mHomoMat[0], 2.0);
    EXPECT_EQ(first->mCalib.count, 2);
}

TEST_F(LifecycleTest, ConstructorSetsInitialValuesAndDestructorLogs)
{
    LogCapture capture;
    auto algo = std::make_unique<TreskAlgo>();
    EXPECT_TRUE(SameLines(capture.Lines(), {{'I', "Enter TreskAlgo"}})) << Describe(capture.Lines());

    EXPECT_EQ(algo->mOffsetX, 0);
    EXPECT_EQ(algo->mOffsetY, 0);
    EXPECT_FALSE(algo->mOffsetValid);
    const HalCamera::CalibInfo zeroCalib {};
    EXPECT_EQ(std::memcmp(&algo->mCalib, &zeroCalib, sizeof(zeroCalib)), 0);
    EXPECT_FALSE(algo->mArFeatureFunc);
    EXPECT_EQ(algo->mParamIn, nullptr);
    EXPECT_EQ(algo->mDmapHeight, 0U);
    EXPECT_EQ(algo->mDmapWidth, 0U);
    EXPECT_EQ(algo->mState, 0);
    EXPECT_EQ(algo->mCur, 0);
    EXPECT_EQ(algo->mTarget, 0);
    EXPECT_EQ(algo->mCropId, 0);
    EXPECT_EQ(algo->mSceneId, HalCamera::MAIN_TELE);
    EXPECT_EQ(algo->mRefCam, nullptr);
    EXPECT_EQ(algo->mCropCam, nullptr);
    EXPECT_FALSE(algo->mRefUseOwnPreview);
    EXPECT_FALSE(algo->mCropUseOwnPreview);
    const double identity[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    EXPECT_EQ(std::memcmp(algo->mHomoMat, identity, sizeof(identity)), 0);
    EXPECT_TRUE(IsEmptyOrb(algo->mMatcherOrb));
    EXPECT_TRUE(IsEmptyOrb(algo->mFilteredOrb));
    EXPECT_TRUE(IsEmptyOrb(algo->mRansacedOrb));
    const ScalerCropRegion zeroRect {};
    EXPECT_EQ(std::memcmp(&algo->mCropRect, &zeroRect, sizeof(zeroRect)), 0);
    EXPECT_EQ(std::memcmp(&algo->mRefRect, &zeroRect, sizeof(zeroRect)), 0);
    EXPECT_EQ(algo->mOriOffsetX, 0);
    EXPECT_EQ(algo->mOriOffsetY, 0);
    for (int32_t scene = 0; scene < HalCamera::SCENE_COUNT; ++scene) {
        EXPECT_TRUE(algo->mOffsetHist[scene].empty());
        EXPECT_EQ(algo->mLastOffset[scene], HalCamera::OffsetPair(0, 0));
    }
    /* The switches stay 0 until InitAlgo, whatever the parameters say. */
    EXPECT_EQ(algo->mIsClose, 0U);
    EXPECT_EQ(algo->mIsDump, 0U);
    EXPECT_EQ(algo->mIsUseSoft, 0U);

    capture.Clear();
    algo.reset();
    EXPECT_TRUE(SameLines(capture.Lines(), {{'I', "Enter ~TreskAlgo"}})) << Describe(capture.Lines());
}

struct SwitchCase {
    const char *value; /* environment text, null for unset */
    uint32_t close;    /* expected mIsClose when the text is given to the close parameter */
    uint32_t usesoft;  /* expected mIsUseSoft for the same text (differs only for unset: default "1") */
};

TEST_F(LifecycleTest, InitAlgoParsesEachSwitchWithBaseZeroTruncatedTo32Bits)
{
    const std::string fits91 = std::string(90, '0') + "1"; /* 91 characters and the terminator: the 92-byte read */
    const std::string tooLong92 = std::string(91, '0') + "1";
    const SwitchCase cases[] = {
        {nullptr, 0, 1},        {"0x1", 1, 1},
        {"010", 8, 8},          {"2", 2, 2},
        {"yes", 0, 0},          {"", 0, 0},
        {"  12", 12, 12},       {"+3", 3, 3},
        {"12abc", 12, 12},      {"-1", 0xFFFFFFFFU, 0xFFFFFFFFU},
        {"4294967297", 1, 1},   {"0x100000002", 2, 2},
        {fits91.c_str(), 1, 1}, {tooLong92.c_str(), 0, 0},
    };
    const char *const envs[] = {CLOSE_ENV, DUMP_ENV, USESOFT_ENV};
    uint32_t TreskAlgo::*const members[] = {&TreskAlgo::mIsClose, &TreskAlgo::mIsDump, &TreskAlgo::mIsUseSoft};
    for (const SwitchCase &c : cases) {
        for (int which = 0; which < 3; ++which) {
            SCOPED_TRACE(std::string(envs[which]) + "=" + (c.value == nullptr ? "<unset>" : c.value));
            ScopedEnv value(envs[which], c.value);
            TreskAlgo algo;
            algo.mOffsetX = 7;
            algo.mOffsetValid = true;
            LogCapture capture;
            ASSERT_TRUE(algo.InitAlgo());
            uint32_t expected = (which == 2) ? c.usesoft : c.close;
            EXPECT_EQ(algo.*members[which], expected);
            EXPECT_EQ(algo.mOffsetX, 0);
            EXPECT_FALSE(algo.mOffsetValid);
            /* The other two switches keep their defaults. */
            EXPECT_EQ(algo.mIsClose, which == 0 ? expected : 0U);
            EXPECT_EQ(algo.mIsDump, which == 1 ? expected : 0U);
            EXPECT_EQ(algo.mIsUseSoft, which == 2 ? expected : 1U);
            EXPECT_TRUE(SameLines(capture.Lines(), {{'I', "mIsUseSoft=" + std::to_string(algo.mIsUseSoft)}}))
                << Describe(capture.Lines());
        }
    }
}

TEST_F(LifecycleTest, ValueThatDoesNotFitDoesNotInheritThePreviousSwitch)
{
    /* The buffer is zeroed before each read, so a failed read gives 0, not the text of the switch before it. */
    ScopedEnv dump(DUMP_ENV, "5");
    ScopedEnv usesoft(USESOFT_ENV, std::string(100, '1').c_str());
    TreskAlgo algo;
    ASSERT_TRUE(algo.InitAlgo());
    EXPECT_EQ(algo.mIsDump, 5U);
    EXPECT_EQ(algo.mIsUseSoft, 0U);
}

TEST_F(LifecycleTest, ExportedProcessAnswersTrueWhenTheFrameGivesNoOffset)
{
    ASSERT_TRUE(Start());
    MatcherProbe probe(MATCH_FAILED);
    EXPECT_TRUE(Process(*in_, probe.Matcher(), out_));
    EXPECT_EQ(out_.valid, 0);
    EXPECT_EQ(out_.calib.count, in_->calib.count);
    /* The instance keeps a copy of the very matcher the host passed. */
    ASSERT_TRUE(gTreskAlgo->mArFeatureFunc);
    int before = probe.Calls();
    EXPECT_EQ(gTreskAlgo->mArFeatureFunc(in_.get()), MATCH_FAILED);
    EXPECT_EQ(probe.Calls(), before + 1);

    EXPECT_TRUE(Process(*in_, TreskMatcher(), out_));
    EXPECT_EQ(out_.valid, 0);
    EXPECT_FALSE(gTreskAlgo->mArFeatureFunc);
}

TEST_F(LifecycleTest, MatcherExceptionPassesThroughAndInstanceKeepsWorking)
{
    ASSERT_TRUE(Start());
    TreskAlgo *algo = gTreskAlgo;
    algo->mLastOffset[HalCamera::MAIN_TELE] = {12, -4};
    auto token = std::make_shared<int>(0);
    auto throwing = [token](FovParamIn *) -> int { throw std::runtime_error("matcher"); };
    /* A frame that passes every check up to the matcher call: state 1, centred crops, matching host ids. */
    EXPECT_THROW(Process(*in_, throwing, out_), std::runtime_error);
    /* Ours, the lambda's and the member's: the exported function's local copy was destroyed. */
    EXPECT_EQ(token.use_count(), 3);
    EXPECT_EQ(gTreskAlgo, algo);

    MatcherProbe probe(MATCH_FAILED);
    EXPECT_TRUE(Process(*in_, probe.Matcher(), out_));
    EXPECT_EQ(token.use_count(), 2);
    EXPECT_EQ(probe.Calls(), 1);
    EXPECT_EQ(out_.valid, 1);
    EXPECT_EQ(out_.calib.item[0].xOffset, 12);
    EXPECT_EQ(out_.calib.item[0].yOffset, -4);
}

TEST_F(LifecycleTest, StopReleasesTheMatcherCopy)
{
    ASSERT_TRUE(Start());
    auto token = std::make_shared<int>(0);
    TreskMatcher failing = [token](FovParamIn *) { return MATCH_FAILED; };
    EXPECT_TRUE(Process(*in_, failing, out_));
    failing = nullptr;
    EXPECT_EQ(token.use_count(), 2);
    Stop();
    EXPECT_EQ(token.use_count(), 1);
}

/* A call the host's matcher makes into the library from inside Process. */
enum class NestedCall { STOP, START, PROCESS };

struct NestedCase {
    const char *name;
    std::vector<NestedCall> calls; /* made by the matcher, in order, before it answers */
    bool throws;                   /* the matcher then throws instead of answering */
    bool instanceAfter;            /* the object still exists once the outer Process has returned */
    std::vector<LogLine> lines;    /* the lines about nested calls and the destructor's, in order */
};

const LogLine STOP_DEFERRED = {'I', "Stop(), called from the matcher during Process, deferred until it returns"};
const LogLine START_REFUSED = {'E', "Start(), called from the matcher during Process, refused"};
const LogLine PROCESS_REFUSED = {'E', "Process(), called from the matcher during Process, refused"};
const LogLine DESTROYED = {'I', "Enter ~TreskAlgo"};

const NestedCase NESTED_CASES[] = {
    {"StopIsDeferredUntilTheFrameIsAnswered", {NestedCall::STOP}, false, false, {STOP_DEFERRED, DESTROYED}},
    {"SecondStopDestroysOnce",
     {NestedCall::STOP, NestedCall::STOP},
     false,
     false,
     {STOP_DEFERRED, STOP_DEFERRED, DESTROYED}},
    {"StartIsRefused", {NestedCall::START}, false, true, {START_REFUSED}},
    {"ProcessIsRefusedAndTouchesNothing", {NestedCall::PROCESS}, false, true, {PROCESS_REFUSED}},
    {"StartAfterStopIsRefusedAndStopStays",
     {NestedCall::STOP, NestedCall::START},
     false,
     false,
     {STOP_DEFERRED, START_REFUSED, DESTROYED}},
    {"ThrowAfterStopDestroysOnTheWayOut", {NestedCall::STOP}, true, false, {STOP_DEFERRED, DESTROYED}},
};

/* The lines of nested calls and of the destructor, which tell when the object went. */
std::vector<LogLine> NestedLines(const std::vector<LogLine> &lines)
{
    std::vector<LogLine> kept;
    for (const LogLine &line : lines) {
        if (line.text.find("during Process") != std::string::npos || line.text == DESTROYED.text) {
            kept.push_back(line);
        }
    }
    return kept;
}

TEST_F(LifecycleTest, CallsFromTheMatcherAreDeferredOrRefused)
{
    for (const NestedCase &c : NESTED_CASES) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start());
        gTreskAlgo->mLastOffset[HalCamera::MAIN_TELE] = {12, -4};
        ScopedEnv usesoft(USESOFT_ENV, "0"); /* a Start that got through would read it */
        auto nestedIn = std::make_unique<FovParamIn>(*in_);
        FovParamOut nestedOut;
        TreskTest::FillPattern(&nestedOut, sizeof(nestedOut), OUT_PATTERN);
        const FovParamOut untouched = nestedOut;
        MatcherProbe nestedProbe(0);
        auto token = std::make_shared<int>(0);
        auto matcher = [&c, &nestedIn, &nestedOut, &nestedProbe, token](FovParamIn *) -> int {
            for (NestedCall call : c.calls) {
                if (call == NestedCall::STOP) {
                    Stop();
                } else if (call == NestedCall::START) {
                    EXPECT_FALSE(Start());
                } else {
                    EXPECT_FALSE(Process(*nestedIn, nestedProbe.Matcher(), nestedOut));
                }
            }
            if (c.throws) {
                throw std::runtime_error("matcher");
            }
            return MATCH_FAILED;
        };
        LogCapture capture;
        if (c.throws) {
            EXPECT_THROW(Process(*in_, matcher, out_), std::runtime_error);
        } else {
            EXPECT_TRUE(Process(*in_, matcher, out_));
            /* The frame was answered in full before the object went: the stored offset. */
            EXPECT_EQ(out_.valid, 1);
            EXPECT_EQ(out_.calib.item[0].xOffset, 12);
            EXPECT_EQ(out_.calib.item[0].yOffset, -4);
        }
        EXPECT_TRUE(SameLines(NestedLines(capture.Lines()), c.lines)) << Describe(capture.Lines());
        EXPECT_EQ(nestedProbe.Calls(), 0);
        EXPECT_EQ(std::memcmp(&nestedOut, &untouched, sizeof(nestedOut)), 0);
        EXPECT_EQ(gTreskAlgo != nullptr, c.instanceAfter);
        /* Ours and the lambda's, plus the object's copy while the object lives. */
        EXPECT_EQ(token.use_count(), c.instanceAfter ? 3 : 2);
        if (c.instanceAfter) {
            EXPECT_EQ(gTreskAlgo->mIsUseSoft, 1U);
        }
        MatcherProbe next(MATCH_FAILED);
        EXPECT_EQ(Process(*in_, next.Matcher(), out_), c.instanceAfter);
        EXPECT_EQ(next.Calls(), c.instanceAfter ? 1 : 0);
        Stop();
    }
}

} // namespace
