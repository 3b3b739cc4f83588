// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The rows' coordinates: 1/128-pixel fixed point, rounded to nearest and never negative.
 */
#include <gtest/gtest.h>

#include "tools/runner/record_views.h"

using namespace TreskTools;

namespace {

TEST(FixedPointTest, SevenFractionalBits)
{
    EXPECT_EQ(PixelToFixed(1.0), 128u);
    EXPECT_EQ(PixelToFixed(12.5), 1600u);
    EXPECT_EQ(PixelToFixed(-0.3), 0u);
    EXPECT_EQ(FixedToPixel(1281), 10.0078125);
}

} // namespace
