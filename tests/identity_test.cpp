// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The library's identity: the text TreskAlgoIdentity returns and the version text it starts with.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "interface/tresk_algo_identity.h"
#include "interface/tresk_algo_version.h"

namespace {

TEST(IdentityTest, NamesVersionCommitAndTuningInOneStaticLine)
{
    const char *identity = TreskAlgoIdentity();
    ASSERT_NE(identity, nullptr);
    /* The default tuning has no tuning file: its hash is the SHA-256 of no bytes. */
    const std::regex format(
        "tresk_algo ([0-9]+\\.[0-9]+\\.[0-9]+(-[0-9A-Za-z.]+)?) commit ([0-9a-f]{12}(-dirty)?|unknown) "
        "tuning default e3b0c44298fc");
    std::cmatch parts;
    ASSERT_TRUE(std::regex_match(identity, parts, format)) << identity;
    EXPECT_EQ(parts[1].str(), TRESK_ALGO_VERSION_STRING);
    EXPECT_EQ(TreskAlgoIdentity(), identity) << "the same static string on every call";
}

TEST(IdentityTest, VersionTextCarriesTheDevelopmentMarkerUntilTheRelease)
{
    const std::string numbers = std::to_string(TRESK_ALGO_VERSION_MAJOR) + "." +
                                std::to_string(TRESK_ALGO_VERSION_MINOR) + "." +
                                std::to_string(TRESK_ALGO_VERSION_PATCH);
#ifdef TRESK_ALGO_VERSION_PRERELEASE
    EXPECT_EQ(std::string(TRESK_ALGO_VERSION_STRING), numbers + "-" + TRESK_ALGO_VERSION_PRERELEASE);
#else
    EXPECT_EQ(std::string(TRESK_ALGO_VERSION_STRING), numbers);
#endif
}

} // namespace
