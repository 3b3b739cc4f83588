// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Match record: conversion of the host's 1/128-pixel rows, the row limit, clearing and stable compaction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "pairs/orb_info.h"
#include "test_support.h"
#include "testkit/synthetic_pairs.h"

namespace {

using HalCamera::FovParamIn;
using HalCamera::KpPair;
using HalCamera::ORB_CAPACITY;
using HalCamera::OrbInfo;

constexpr uint8_t STALE = 0xA5; /* byte pattern left by an earlier pass */
constexpr uint32_t MAX_ROW_VALUE = 4294967295U;
constexpr double MAX_ROW_PIXELS = 33554431.9921875; /* 4294967295 / 128 */

bool AllBytesAre(const void *record, size_t size, uint8_t value)
{
    const auto *bytes = static_cast<const unsigned char *>(record);
    return std::all_of(bytes, bytes + size, [value](unsigned char b) { return b == value; });
}

class OrbInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        in_ = std::make_unique<FovParamIn>(TreskTest::MakeMainTeleFrame());
        orb_ = std::make_unique<OrbInfo>();
        TreskTest::FillPattern(orb_.get(), sizeof(OrbInfo), STALE);
        stale_ = std::make_unique<OrbInfo>(*orb_);
    }

    std::unique_ptr<FovParamIn> in_;
    std::unique_ptr<OrbInfo> orb_;
    std::unique_ptr<OrbInfo> stale_; /* copy of the record before the call */
};

TEST_F(OrbInfoTest, ConvertsRowsExactlyAndKeepsDistancesInRowOrder)
{
    struct Row {
        KpPair pair;
        double srcX, srcY, dstX, dstY;
    };
    const Row rows[] = {
        {{1280, 64, 128, 0, 7}, 10.0, 0.5, 1.0, 0.0},
        /* The conversion is unsigned: the largest value is a large positive coordinate. */
        {{MAX_ROW_VALUE, 1, MAX_ROW_VALUE, 3, MAX_ROW_VALUE}, MAX_ROW_PIXELS, 0.0078125, MAX_ROW_PIXELS, 0.0234375},
        {{81920, 61440, 81919, 127, 0}, 640.0, 480.0, 639.9921875, 0.9921875},
    };
    const uint32_t count = sizeof(rows) / sizeof(rows[0]);
    for (uint32_t i = 0; i < count; ++i) {
        in_->kpPairs[i] = rows[i].pair;
    }
    in_->matchedKpsNum = count;
    std::vector<double> distances;

    HalCamera::ConvertHostRows(*in_, *orb_, distances);

    ASSERT_EQ(orb_->matchNum, 3);
    for (uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(orb_->srcX[i], rows[i].srcX);
        EXPECT_EQ(orb_->srcY[i], rows[i].srcY);
        EXPECT_EQ(orb_->dstX[i], rows[i].dstX);
        EXPECT_EQ(orb_->dstY[i], rows[i].dstY);
    }
    EXPECT_EQ(distances, (std::vector<double> {7.0, 4294967295.0, 0.0}));
    /* Pairs past the converted rows keep what an earlier pass left. */
    EXPECT_EQ(std::memcmp(&orb_->srcX[count], &stale_->srcX[count], sizeof(double) * (ORB_CAPACITY - count)), 0);
    EXPECT_EQ(std::memcmp(&orb_->dstY[count], &stale_->dstY[count], sizeof(double) * (ORB_CAPACITY - count)), 0);
}

/*
 * Two rows at a time or the last one alone, every field converts as a plain conversion of it does, bit for bit. The
 * first 16 rows carry the extremes so that each one reaches every field in both lanes of a row pair and, through the
 * odd counts 1 .. 15, in the last row that is converted alone; the full counts carry drawn values beyond them.
 */
TEST_F(OrbInfoTest, EveryRowConvertsAsItsScalarConversion)
{
    const uint32_t extremes[] = {0U, 1U, 127U, 128U, 0x7FFFFFFFU, 0x80000000U, MAX_ROW_VALUE - 1U, MAX_ROW_VALUE};
    constexpr uint32_t EXTREMES = sizeof(extremes) / sizeof(extremes[0]);
    constexpr uint32_t EXTREME_ROWS = 2 * EXTREMES;
    constexpr uint32_t FIELDS = 5; /* of a host row */
    TreskTest::Lcg random(0xC0FFEE);
    for (uint32_t i = 0; i < ORB_CAPACITY; ++i) {
        uint32_t fields[FIELDS];
        for (uint32_t f = 0; f < FIELDS; ++f) {
            fields[f] = i < EXTREME_ROWS ? extremes[(i / 2 + f) % EXTREMES] : random.Below(MAX_ROW_VALUE);
        }
        in_->kpPairs[i] = {fields[0], fields[1], fields[2], fields[3], fields[4]};
    }
    for (uint32_t count : {1U, 3U, 5U, 7U, 9U, 11U, 13U, 15U, EXTREME_ROWS, 1599U, 1600U}) {
        SCOPED_TRACE(count);
        in_->matchedKpsNum = count;
        std::vector<double> distances;
        HalCamera::ConvertHostRows(*in_, *orb_, distances);
        ASSERT_EQ(distances.size(), count);
        for (uint32_t i = 0; i < count; ++i) {
            const KpPair &row = in_->kpPairs[i];
            const double expected[] = {row.firstX / 128.0, row.firstY / 128.0, row.secondX / 128.0, row.secondY / 128.0,
                                       static_cast<double>(row.distance)};
            const double converted[] = {orb_->srcX[i], orb_->srcY[i], orb_->dstX[i], orb_->dstY[i], distances[i]};
            ASSERT_EQ(std::memcmp(converted, expected, sizeof(expected)), 0) << "row " << i;
        }
    }
}

TEST_F(OrbInfoTest, AppendsToTheGivenList)
{
    in_->kpPairs[0] = {128, 128, 256, 256, 9};
    in_->matchedKpsNum = 1;
    std::vector<double> distances {1.5};
    HalCamera::ConvertHostRows(*in_, *orb_, distances);
    EXPECT_EQ(distances, (std::vector<double> {1.5, 9.0}));
}

TEST_F(OrbInfoTest, NoRowsGiveAnEmptyRecordAndList)
{
    in_->kpPairs[0] = {128, 128, 128, 128, 1};
    in_->matchedKpsNum = 0;
    std::vector<double> distances;
    HalCamera::ConvertHostRows(*in_, *orb_, distances);
    EXPECT_EQ(orb_->matchNum, 0);
    EXPECT_TRUE(distances.empty());
    EXPECT_EQ(std::memcmp(orb_->srcX, stale_->srcX, sizeof(orb_->srcX)), 0);
}

TEST_F(OrbInfoTest, CountAboveCapacityConvertsOnlyTheTable)
{
    for (uint32_t i = 0; i < HalCamera::KP_PAIR_CAPACITY; ++i) {
        in_->kpPairs[i] = {i * 128, 0, 0, i * 128, i};
    }
    for (uint32_t reported : {1601U, MAX_ROW_VALUE}) {
        SCOPED_TRACE(reported);
        in_->matchedKpsNum = reported;
        std::vector<double> distances;
        HalCamera::ConvertHostRows(*in_, *orb_, distances);
        EXPECT_EQ(orb_->matchNum, ORB_CAPACITY);
        ASSERT_EQ(distances.size(), static_cast<size_t>(ORB_CAPACITY));
        EXPECT_EQ(orb_->srcX[ORB_CAPACITY - 1], 1599.0);
        EXPECT_EQ(orb_->dstY[ORB_CAPACITY - 1], 1599.0);
        EXPECT_EQ(distances.back(), 1599.0);
    }
}

TEST_F(OrbInfoTest, ClearZeroesEveryByte)
{
    ASSERT_TRUE(HalCamera::ClearOrb(*orb_));
    const auto *bytes = reinterpret_cast<const unsigned char *>(orb_.get());
    for (size_t i = 0; i < sizeof(OrbInfo); ++i) {
        ASSERT_EQ(bytes[i], 0U) << "byte " << i;
    }
}

/*
 * A record that is zero from pair n on reads all zero after ClearOrbPairs(n): its count, the padding after it and
 * pairs 0 .. n - 1 are cleared, and nothing past the record is written. n is taken within 0 .. capacity.
 */
TEST_F(OrbInfoTest, ClearOfTheHeldPairsZeroesEveryByte)
{
    const int32_t cases[] = {0, 1, 637, ORB_CAPACITY - 1, ORB_CAPACITY, ORB_CAPACITY + 9, -4};
    for (int32_t pairs : cases) {
        SCOPED_TRACE(pairs);
        struct Guarded {
            OrbInfo orb;
            unsigned char after[16];
        };
        auto guarded = std::make_unique<Guarded>();
        std::memset(guarded.get(), 0, sizeof(Guarded));
        std::memset(guarded->after, STALE, sizeof(guarded->after));
        const int32_t held = std::max(0, std::min(pairs, ORB_CAPACITY));
        std::memset(&guarded->orb, STALE, sizeof(double)); /* the count and the padding after it */
        for (double *array : {guarded->orb.srcX, guarded->orb.srcY, guarded->orb.dstX, guarded->orb.dstY}) {
            std::memset(array, STALE, static_cast<size_t>(held) * sizeof(double));
        }
        ASSERT_TRUE(HalCamera::ClearOrbPairs(guarded->orb, pairs));
        EXPECT_TRUE(AllBytesAre(&guarded->orb, sizeof(OrbInfo), 0));
        EXPECT_TRUE(AllBytesAre(guarded->after, sizeof(guarded->after), STALE));
    }
}

TEST_F(OrbInfoTest, CompactionKeepsOrderAndLeavesTheTail)
{
    auto in = std::make_unique<OrbInfo>();
    ASSERT_TRUE(HalCamera::ClearOrb(*in));
    in->matchNum = 6;
    /* A seventh pair lies in the record past the count. */
    for (int32_t i = 0; i <= in->matchNum; ++i) {
        in->srcX[i] = i;
        in->srcY[i] = i + 10;
        in->dstX[i] = i + 20;
        in->dstY[i] = i + 30;
    }
    /* Only the value 1 keeps a pair; the entry just past the count keeps nothing. */
    const int keep[] = {0, 1, 2, 1, 0, 1, 1};

    HalCamera::CompactOrb(*in, keep, *orb_);

    ASSERT_EQ(orb_->matchNum, 3);
    const double kept[] = {1.0, 3.0, 5.0};
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(orb_->srcX[k], kept[k]);
        EXPECT_EQ(orb_->srcY[k], kept[k] + 10);
        EXPECT_EQ(orb_->dstX[k], kept[k] + 20);
        EXPECT_EQ(orb_->dstY[k], kept[k] + 30);
    }
    EXPECT_EQ(std::memcmp(&orb_->srcX[3], &stale_->srcX[3], sizeof(double)), 0);
}

/*
 * In place and across 64-pair words: the kept pairs move to the front in order, the callback sees each kept pair
 * with its new index, and every entry from the kept count on keeps the value it had.
 */
TEST_F(OrbInfoTest, CompactionInPlaceAcrossWords)
{
    struct KeepCase {
        const char *name;
        int32_t pairs;
        uint32_t keptPerHundred; /* chance of each pair to be kept; 0 and 100 keep none and all */
    };
    const KeepCase cases[] = {{"OneLessThanAWord", 63, 50},    {"OneWord", 64, 50},   {"OneWordAndOne", 65, 50},
                              {"ManyWords", ORB_CAPACITY, 30}, {"AllKept", 130, 100}, {"NoneKept", 130, 0}};
    TreskTest::Lcg random(0xBADC0DE);
    for (const KeepCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto record = std::make_unique<OrbInfo>();
        for (int32_t i = 0; i < ORB_CAPACITY; ++i) {
            record->srcX[i] = i;
            record->srcY[i] = i + 0.25;
            record->dstX[i] = -i;
            record->dstY[i] = i * 2.0;
        }
        record->matchNum = c.pairs;
        std::vector<bool> keep;
        for (int32_t i = 0; i < c.pairs; ++i) {
            keep.push_back(random.Below(100) < c.keptPerHundred);
        }
        /* The expected record: the kept pairs copied one by one into a copy of the original. */
        auto expected = std::make_unique<OrbInfo>(*record);
        std::vector<std::pair<int32_t, int32_t>> expectedCalls;
        for (int32_t i = 0; i < c.pairs; ++i) {
            if (keep[static_cast<size_t>(i)]) {
                const auto k = static_cast<int32_t>(expectedCalls.size());
                expected->srcX[k] = record->srcX[i];
                expected->srcY[k] = record->srcY[i];
                expected->dstX[k] = record->dstX[i];
                expected->dstY[k] = record->dstY[i];
                expectedCalls.emplace_back(i, k);
            }
        }
        expected->matchNum = static_cast<int32_t>(expectedCalls.size());
        std::vector<std::pair<int32_t, int32_t>> calls;

        HalCamera::CompactOrbWhere(
            *record, c.pairs, [&keep](int32_t i) { return keep[static_cast<size_t>(i)]; },
            [&calls](int32_t i, int32_t k) { calls.emplace_back(i, k); }, *record);

        EXPECT_EQ(std::memcmp(record.get(), expected.get(), sizeof(OrbInfo)), 0);
        EXPECT_EQ(calls, expectedCalls);
    }
}

} // namespace
