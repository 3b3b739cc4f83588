// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Helpers of the golden dump: bit-exact printing and the log echo (rows, hashes and hex come from testkit/).
 */
#ifndef TESTS_GOLDEN_GOLDEN_SUPPORT_H
#define TESTS_GOLDEN_GOLDEN_SUPPORT_H

#include <cstddef>
#include <string>

namespace GoldenTest {

/* One line "<label> h0 .. h8" with the bits of each entry. */
void PrintMatrix(const char *label, const double *matrix);
/* One line with the indices of the set bytes. */
void PrintMask(const char *label, const unsigned char *mask, size_t size);

/* Replaces every occurrence of `from` in `text` by `to`. */
std::string ReplaceAll(std::string text, const std::string &from, const std::string &to);

/*
 * Echoes every library log line to standard output as "log <L> <text>" while it lives. Texts that differ from run
 * to run are normalised: the dump directory becomes $DUMP, the elapsed time and the file-name time stamps become N.
 */
class LogEcho {
public:
    explicit LogEcho(std::string dumpRoot);
    ~LogEcho();
    LogEcho(const LogEcho &) = delete;
    LogEcho &operator=(const LogEcho &) = delete;

private:
    std::string dumpRoot_;
};
/* The normalisation LogEcho applies, also used for dump file names. */
std::string Normalise(const std::string &text, const std::string &dumpRoot);

/* Start / Process / Stop sequences with dumps below `root` (an existing, empty directory); false without memory. */
bool RunSequences(const std::string &root);

} // namespace GoldenTest

#endif // TESTS_GOLDEN_GOLDEN_SUPPORT_H
