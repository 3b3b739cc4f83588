// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * A worst-case frame (1600 rows, filter chain, the whole iteration budget) on a thread with a 64 KB stack: it must
 * fit, and it must give the same bits as on the main thread.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "algo/tresk_algo.h"
#include "base/fixed_point.h"
#include "test_support.h"
#include "testkit/synthetic_pairs.h"

/* Under memcheck the dead thread's stack is marked unaddressable; the scan declares it readable again. */
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define MARK_READABLE(address, size) VALGRIND_MAKE_MEM_DEFINED(address, size)
#else
#define MARK_READABLE(address, size) ((void)(address), (void)(size))
#endif

namespace {

using HalCamera::FovParamIn;
using HalCamera::FovParamOut;
using HalCamera::TreskAlgo;

constexpr size_t SMALL_STACK = 64 * 1024;                      /* bytes: the stack the frame must fit in */
constexpr uint32_t STACK_PAINT = 0x5AA5C33Cu;                  /* word written over the unused stack before the run */
constexpr uint32_t FIXED_POINT = HalCamera::FIXED_POINT_UNITS; /* host rows: 1/128 matching-image pixel */
constexpr uint32_t MAX_DISTANCE = 256;                         /* descriptor distances 0 .. 255 */
constexpr uint64_t ROW_SEED = 0x9E3779B97F4A7C15ULL;

/*
 * The main-tele frame with the software result requested and 1600 rows scattered over the 640 x 480 matching
 * images: far more than the direct path takes, enough survive the filters for the strict threshold, and no model
 * keeps enough inliers to cut the iteration budget.
 */
std::unique_ptr<FovParamIn> WorstCaseFrame()
{
    auto in = std::make_unique<FovParamIn>(TreskTest::MakeMainTeleFrame());
    in->softOrbEnable = 1;
    in->matchedKpsNum = HalCamera::KP_PAIR_CAPACITY;
    TreskTest::Lcg random(ROW_SEED);
    const uint32_t width = in->curCam.dmapWidth * FIXED_POINT;
    const uint32_t height = in->curCam.dmapHeight * FIXED_POINT;
    for (HalCamera::KpPair &row : in->kpPairs) {
        row = {random.Below(width), random.Below(height), random.Below(width), random.Below(height),
               random.Below(MAX_DISTANCE)};
    }
    return in;
}

/* What a frame leaves behind that a host or the next frame can see. */
struct FrameResult {
    FovParamOut out {};
    double homography[HalCamera::HOMOGRAPHY_SIZE] {};
    int32_t filtered = 0;
    int32_t inliers = 0;
};

FrameResult RunFrame(const FovParamIn &frame)
{
    auto in = std::make_unique<FovParamIn>(frame);
    auto algo = std::make_unique<TreskAlgo>();
    (void)algo->InitAlgo();
    FrameResult result;
    (void)algo->Process(
        *in, [](FovParamIn *) { return 0; }, result.out);
    std::memcpy(result.homography, algo->mHomoMat, sizeof(result.homography));
    result.filtered = algo->mFilteredOrb.matchNum;
    result.inliers = algo->mRansacedOrb.matchNum;
    return result;
}

void *RunTask(void *task)
{
    (*static_cast<std::function<void()> *>(task))();
    return nullptr;
}

/*
 * Runs `task` on a thread whose stack is `usable` bytes above a guard page, and returns the deepest stack use in
 * bytes, found as the lowest word that no longer holds the paint. The thread's own descriptor and thread-local
 * storage sit at the top of the same block and are counted. Where the C library refuses so small a thread stack
 * (glibc on aarch64 wants 128 KB) the block has that minimum size and the caller checks the measured use.
 */
size_t DeepestStackUse(size_t usable, std::function<void()> task)
{
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t size = std::max(usable, static_cast<size_t>(PTHREAD_STACK_MIN));
    void *block = mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        ADD_FAILURE() << "no memory for the thread stack";
        return size;
    }
    EXPECT_EQ(mprotect(block, page, PROT_NONE), 0);
    auto *stack = static_cast<uint32_t *>(static_cast<void *>(static_cast<char *>(block) + page));
    const size_t words = size / sizeof(uint32_t);
    std::fill(stack, stack + words, STACK_PAINT);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    EXPECT_EQ(pthread_attr_setstack(&attr, stack, size), 0);
    pthread_t thread;
    const int created = pthread_create(&thread, &attr, RunTask, &task);
    EXPECT_EQ(created, 0);
    if (created == 0) {
        pthread_join(thread, nullptr);
    }
    pthread_attr_destroy(&attr);
    (void)MARK_READABLE(stack, size);
    size_t untouched = 0;
    while (untouched < words && stack[untouched] == STACK_PAINT) {
        ++untouched;
    }
    munmap(block, size + page);
    return (words - untouched) * sizeof(uint32_t);
}

TEST(BoundedStack, WorstCaseFrameFitsSmallStackWithSameBits)
{
    const std::unique_ptr<FovParamIn> frame = WorstCaseFrame();
    const FrameResult expected = RunFrame(*frame);
    ASSERT_GE(expected.filtered, 100) << "the frame must take the filter chain and the strict threshold";
    /* With under a tenth of the filtered pairs as inliers the budget never drops below its 200 iterations. */
    ASSERT_LT(expected.inliers * 10, expected.filtered);

    FrameResult onSmallStack;
    const size_t deepest = DeepestStackUse(SMALL_STACK, [&frame, &onSmallStack] { onSmallStack = RunFrame(*frame); });
    RecordProperty("stack_bytes", static_cast<int>(deepest));
    std::printf("worst-case frame: deepest stack use %zu bytes\n", deepest);
    EXPECT_LE(deepest, SMALL_STACK);
    EXPECT_EQ(std::memcmp(&onSmallStack.out, &expected.out, sizeof(FovParamOut)), 0);
    EXPECT_EQ(std::memcmp(onSmallStack.homography, expected.homography, sizeof(expected.homography)), 0);
    EXPECT_EQ(onSmallStack.filtered, expected.filtered);
    EXPECT_EQ(onSmallStack.inliers, expected.inliers);
}

} // namespace
