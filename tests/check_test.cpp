/*
 * The check record: the text of a relation and of its negation, and the lists of checks a rule fills, with their
 * first failed check and their bound.
 */
#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/check.h"

namespace {

using HalCamera::Check;
using HalCamera::CheckList;
using HalCamera::MakeCheck;
using HalCamera::Relation;

/* True when SetChecks compiles for a List and these parts. */
template <typename List, typename Parts, typename = void> struct Settable : std::false_type {
};
template <typename List, typename... Parts>
struct Settable<List, std::tuple<Parts...>,
                std::void_t<decltype(HalCamera::SetChecks(std::declval<List &>(), std::declval<const Parts &>()...))>>
    : std::true_type {
};

using ScaleChecks = std::array<Check, 3>;
static_assert(Settable<CheckList<4>, std::tuple<Check, ScaleChecks>>::value, "a full list compiles");
static_assert(!Settable<CheckList<4>, std::tuple<Check, ScaleChecks, Check>>::value, "one check more does not");
static_assert(!Settable<CheckList<2>, std::tuple<ScaleChecks>>::value, "nor does a part larger than the list");

/* A failed check is printed with the relation that held instead: "scale difference 0.35 >= 0.3". */
TEST(CheckTest, FailedRelationReadsAsItsNegation)
{
    struct RelationCase {
        Relation relation;
        const char *text;
        const char *negated;
    };
    const RelationCase cases[] = {
        {Relation::LESS, "<", ">="},          {Relation::LESS_EQUAL, "<=", ">"}, {Relation::GREATER, ">", "<="},
        {Relation::GREATER_EQUAL, ">=", "<"}, {Relation::EQUAL, "==", "!="},     {Relation::NOT_EQUAL, "!=", "=="},
    };
    for (const RelationCase &c : cases) {
        EXPECT_STREQ(HalCamera::RelationText(c.relation), c.text);
        EXPECT_STREQ(HalCamera::RelationText(HalCamera::Negated(c.relation)), c.negated);
    }
}

Check Named(const char *name, bool passed)
{
    return MakeCheck(name, 0.0, Relation::LESS, 1.0, passed);
}

/* Single checks and arrays keep their order; the first failed one decides, and nothing past the count is read. */
TEST(CheckTest, ListKeepsOrderAndTheFirstFailedDecides)
{
    struct ListCase {
        bool passed[4];
        const char *deciding; /* null: all passed */
    };
    const ListCase cases[] = {
        {{true, true, true, true}, nullptr},
        {{true, false, true, false}, "b"},
        {{false, false, false, false}, "a"},
        {{true, true, true, false}, "d"},
    };
    for (const ListCase &c : cases) {
        CheckList<4> list {};
        HalCamera::SetChecks(list, Named("a", c.passed[0]),
                             std::array<Check, 2> {Named("b", c.passed[1]), Named("c", c.passed[2])},
                             Named("d", c.passed[3]));
        ASSERT_EQ(list.count, 4);
        EXPECT_STREQ(list.items[0].name, "a");
        EXPECT_STREQ(list.items[2].name, "c");
        EXPECT_STREQ(list.items[3].name, "d");
        const Check deciding = HalCamera::DecidingCheck(list);
        EXPECT_EQ(HalCamera::FirstFailed(list) == nullptr, c.deciding == nullptr);
        if (c.deciding == nullptr) {
            EXPECT_EQ(deciding.name, nullptr);
        } else {
            EXPECT_STREQ(deciding.name, c.deciding);
            EXPECT_FALSE(deciding.passed);
        }
    }
    /* A shorter fill sets the count: the failed entries an earlier fill left past it are not read. */
    CheckList<3> list {};
    HalCamera::SetChecks(list, Named("x", false), Named("y", false), Named("z", false));
    HalCamera::SetChecks(list, Named("p", true));
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(HalCamera::FirstFailed(list), nullptr);
}

} // namespace
