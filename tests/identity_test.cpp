// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The library's identity: the text TreskAlgoIdentity returns and the version text it starts with.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "base/tuning.h"
#include "interface/tresk_algo_identity.h"
#include "interface/tresk_algo_version.h"

namespace {

constexpr size_t COMMIT_DIGITS = 12;

/* A commit as the identity names it: 12 lowercase hex digits, "-dirty" after them for a changed tree, or unknown. */
bool IsCommit(const std::string &word)
{
    const std::string digits = word.substr(0, COMMIT_DIGITS);
    const std::string rest = word.substr(std::min(word.size(), COMMIT_DIGITS));
    const bool hex =
        digits.size() == COMMIT_DIGITS && digits.find_first_not_of("0123456789abcdef") == std::string::npos;
    return word == "unknown" || (hex && (rest.empty() || rest == "-dirty"));
}

TEST(IdentityTest, NamesVersionCommitAndTuningInOneStaticLine)
{
    const char *identity = TreskAlgoIdentity();
    ASSERT_NE(identity, nullptr);
    std::istringstream text(identity);
    std::vector<std::string> words;
    for (std::string word; text >> word;) {
        words.push_back(word);
    }
    ASSERT_EQ(words.size(), 7u) << identity;
    EXPECT_EQ(words[0], "tresk_algo");
    EXPECT_EQ(words[1], TRESK_ALGO_VERSION_STRING);
    EXPECT_EQ(words[2], "commit");
    EXPECT_TRUE(IsCommit(words[3])) << words[3];
    EXPECT_EQ(words[4], "tuning");
    EXPECT_EQ(words[5], TRESK_SHIPPED_TUNING_NAME);
    EXPECT_EQ(words[6], TRESK_SHIPPED_TUNING_HASH);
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
