/*
 * The unit tests' fixtures: captured log lines, scoped environment, matcher probe and the main-tele frame (in
 * testkit/, shared with the golden dump, the tools, the fuzzer and the benchmarks), the case namer and printer, and the
 * comparison and text of a window (sensor pixels).
 */
#ifndef TESTS_TEST_SUPPORT_H
#define TESTS_TEST_SUPPORT_H

#include <ostream>
#include <string>
#include <utility>

#include "interface/fov_param.h"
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

/*
 * Prints a table case as its `name` field in test messages (GetParam() = ...) instead of its bytes. A test file whose
 * cases have a name makes it visible beside them with `using TreskTest::operator<<;`.
 */
template <typename Case, typename = decltype(std::declval<const Case &>().name)>
std::ostream &operator<<(std::ostream &os, const Case &c)
{
    return os << c.name;
}

inline bool SameRect(const ScalerCropRegion &a, const ScalerCropRegion &b)
{
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

/* "left,top,width,height" */
inline std::string RectText(const ScalerCropRegion &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

} // namespace TreskTest

#endif // TESTS_TEST_SUPPORT_H
