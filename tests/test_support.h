/*
 * The unit tests' fixtures: captured log lines, scoped environment, matcher probe and the main-tele frame (in
 * testkit/, shared with the golden dump, the tools' tests, the fuzzer and the benchmarks), and the case namer.
 */
#ifndef TESTS_TEST_SUPPORT_H
#define TESTS_TEST_SUPPORT_H

#include <string>

#include "testkit/frame_builder.h"
#include "testkit/host_probes.h"

namespace TreskTest {

/* Names each case of a parameterised test after its `name` field (the last argument of INSTANTIATE_TEST_SUITE_P). */
struct CaseName {
    template <typename ParamInfo> std::string operator()(const ParamInfo &info) const
    {
        return std::string(info.param.name);
    }
};

} // namespace TreskTest

#endif // TESTS_TEST_SUPPORT_H
