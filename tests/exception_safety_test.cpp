// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Exceptions through the exported Process, as a host that catches them meets them: an allocation that fails at
 * any point of a frame (std::bad_alloc) and a matcher that throws. After each, the host goes on: the next frames are
 * answered exactly as a run without the failure answers them, and Stop, right away or later, frees everything (the
 * memcheck and sanitizer runs of this binary find any leak).
 *
 * A program of its own: it replaces the global allocation functions with ones that can fail on demand.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "interface/tresk_algo_api.h"
#include "testkit/frame_builder.h"
#include "testkit/synthetic_pairs.h"

namespace {

/* Allocations that still succeed before one fails; negative: none fails. */
long gAllocationsBeforeFailure = -1;

void *Allocate(std::size_t size)
{
    if (gAllocationsBeforeFailure == 0) {
        gAllocationsBeforeFailure = -1;
        throw std::bad_alloc();
    }
    if (gAllocationsBeforeFailure > 0) {
        --gAllocationsBeforeFailure;
    }
    void *block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

} // namespace

void *operator new(std::size_t size)
{
    return Allocate(size);
}

void *operator new[](std::size_t size)
{
    return Allocate(size);
}

/* The non-throwing forms too, so that every block comes from one allocator (the sanitizers check the pairing). */
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void operator delete(void *block) noexcept
{
    std::free(block);
}

void operator delete[](void *block) noexcept
{
    std::free(block);
}

void operator delete(void *block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void *block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

using HalCamera::FovParamIn;
using HalCamera::FovParamOut;

/* Enough rows for the filter chain, a quarter of them wrong matches; the host's own inlier count. */
constexpr int32_t ROWS = 400;
constexpr int32_t WRONG_ROWS = 100;
constexpr uint64_t ROW_SEED = 17;
constexpr uint32_t HOST_POINTS = 300;
/* Frames a host runs after the failed one; a search bound far above the allocations of one frame. */
constexpr int FRAMES_AFTER = 3;
constexpr long MAX_ALLOCATIONS_PER_FRAME = 100000;

struct Answer {
    int valid;
    int32_t x;
    int32_t y;
};

std::string Text(const Answer &a)
{
    return std::to_string(a.valid) + " (" + std::to_string(a.x) + ", " + std::to_string(a.y) + ")";
}

/* Main-tele frames whose matcher reports pairs that follow the generator's homography, software RANSAC on. */
class ExceptionSafetyTest : public testing::Test {
protected:
    void SetUp() override
    {
        Stop();
        TreskTest::MakeRows(rows_, ROWS, WRONG_ROWS, ROW_SEED);
        in_ = std::make_unique<FovParamIn>(TreskTest::MakeMainTeleFrame());
        out_ = std::make_unique<FovParamOut>();
        ASSERT_TRUE(Start());
        reference_ = Frame();
        Stop();
        ASSERT_EQ(reference_.valid, 1);
    }
    void TearDown() override
    {
        gAllocationsBeforeFailure = -1;
        Stop();
    }

    /* The matcher captures only this fixture, so passing it to Process allocates nothing. */
    int Match(FovParamIn &in)
    {
        if (throwInMatcher_) {
            throwInMatcher_ = false;
            throw std::runtime_error("matcher");
        }
        std::memcpy(in.kpPairs, rows_, sizeof(rows_));
        in.matchedKpsNum = ROWS;
        std::memcpy(in.homoMatrix, TreskTest::TRUTH_HOMOGRAPHY, sizeof(in.homoMatrix));
        std::memcpy(in.retMatrix, TreskTest::TRUTH_HOMOGRAPHY, sizeof(in.retMatrix));
        std::memcpy(in.matCenter, TreskTest::TRUTH_HOMOGRAPHY, sizeof(in.matCenter));
        in.matchedPointsNum = HOST_POINTS;
        in.softOrbEnable = 1;
        return 0;
    }

    bool RunFrame()
    {
        return Process(
            *in_, [this](FovParamIn *in) { return Match(*in); }, *out_);
    }

    Answer Frame()
    {
        EXPECT_TRUE(RunFrame());
        return {out_->valid, out_->calib.item[0].xOffset, out_->calib.item[0].yOffset};
    }

    /* Frames of the same scene all measure the same offset, so each one answers as the first one did. */
    void ExpectFramesAnswered(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            const Answer a = Frame();
            EXPECT_TRUE(a.valid == reference_.valid && a.x == reference_.x && a.y == reference_.y)
                << "frame " << i << ": " << Text(a) << ", expected " << Text(reference_);
        }
    }

    /* Runs one frame whose allocation number `failing` (from 1) fails; false when the frame makes fewer. */
    bool FrameWithFailedAllocation(long failing)
    {
        bool failed = false;
        gAllocationsBeforeFailure = failing - 1;
        try {
            (void)RunFrame();
        } catch (const std::bad_alloc &) {
            failed = true;
        }
        gAllocationsBeforeFailure = -1;
        return failed;
    }

    HalCamera::KpPair rows_[ROWS] {};
    std::unique_ptr<FovParamIn> in_;
    std::unique_ptr<FovParamOut> out_;
    Answer reference_ {};
    bool throwInMatcher_ = false;
};

TEST_F(ExceptionSafetyTest, FailedAllocationAtAnyPointOfAFrameLeavesTheObjectUsable)
{
    /* The failed frame is the first of the scene (empty history) or a later one; the host then goes on or stops. */
    for (int framesBefore : {0, 2}) {
        for (int framesAfter : {FRAMES_AFTER, 0}) {
            long failing = 1;
            for (; failing < MAX_ALLOCATIONS_PER_FRAME; ++failing) {
                SCOPED_TRACE("frames before " + std::to_string(framesBefore) + ", after " +
                             std::to_string(framesAfter) + ", allocation " + std::to_string(failing) + " fails");
                ASSERT_TRUE(Start());
                ExpectFramesAnswered(framesBefore);
                const bool failed = FrameWithFailedAllocation(failing);
                if (failed) {
                    ExpectFramesAnswered(framesAfter);
                }
                Stop();
                if (!failed) {
                    break;
                }
            }
            /* The frame allocates at all, so the sweep met at least one failure. */
            EXPECT_GT(failing, 1);
        }
    }
}

struct ThrowCase {
    const char *name;
    int framesBefore; /* frames of the scene before the one whose matcher throws */
    int framesAfter;  /* frames the host runs after catching, before Stop */
};

const ThrowCase THROW_CASES[] = {
    {"FirstFrameOfTheScene", 0, FRAMES_AFTER},
    {"LaterFrame", 2, FRAMES_AFTER},
    {"StopRightAfter", 2, 0},
};

TEST_F(ExceptionSafetyTest, MatcherThatThrowsLeavesTheObjectUsable)
{
    for (const ThrowCase &c : THROW_CASES) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start());
        ExpectFramesAnswered(c.framesBefore);
        throwInMatcher_ = true;
        EXPECT_THROW(RunFrame(), std::runtime_error);
        ExpectFramesAnswered(c.framesAfter);
        Stop();
    }
}

} // namespace
