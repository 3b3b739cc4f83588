/*
 * One comparison a rule made: what it compared (a stable name), the value, the limit, how they were compared and
 * whether the value passed. Stages record the checks they evaluate so that a tool can say which check decided a
 * frame and by how much, for example "scale difference 0.31 >= 0.30" for a failed "scale difference < 0.30".
 *
 * The rule compares in its own types; value and limit are those operands widened to double for display, and
 * `passed` is the rule's own verdict.
 */
#ifndef BASE_CHECK_H
#define BASE_CHECK_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace HalCamera {

/* How the value was compared with the limit; a check passes when "value relation limit" holds. */
enum class Relation : unsigned char {
    LESS,
    LESS_EQUAL,
    GREATER,
    GREATER_EQUAL,
    EQUAL,
    NOT_EQUAL,
};

struct Check {
    const char *name = nullptr; /* static text; null: no check recorded */
    double value = 0.0;
    double limit = 0.0;
    Relation relation = Relation::LESS;
    bool passed = false;
};

inline Check MakeCheck(const char *name, double value, Relation relation, double limit, bool passed)
{
    return {name, value, limit, relation, passed};
}

/* "<", "<=", ">", ">=", "==", "!=" */
const char *RelationText(Relation relation);

/* The relation that held instead when a check failed: ">=" for a failed "<", and so on. */
Relation Negated(Relation relation);

/* The checks a rule evaluated, in that order, at most CAPACITY; SetChecks fills it. */
template <int32_t CAPACITY> struct CheckList {
    int32_t count;         /* checks recorded, 0 .. CAPACITY */
    Check items[CAPACITY]; /* items[0 .. count - 1] in evaluation order */
};

/* How many checks a part given to SetChecks holds: one Check, or a std::array of them. */
template <typename Part> struct ChecksIn;
template <> struct ChecksIn<Check> {
    static constexpr size_t COUNT = 1;
};
template <size_t N> struct ChecksIn<std::array<Check, N>> {
    static constexpr size_t COUNT = N;
};
template <typename... Parts> constexpr size_t CHECKS_IN = (size_t {0} + ... + ChecksIn<Parts>::COUNT);

inline Check *AppendChecks(Check *to, const Check &check)
{
    *to = check;
    return to + 1;
}

template <size_t N> Check *AppendChecks(Check *to, const std::array<Check, N> &checks)
{
    for (const Check &check : checks) {
        *to++ = check;
    }
    return to;
}

/*
 * Sets `list` to the checks of `parts` (Checks and std::arrays of them), in this order. More checks than the list
 * holds do not compile: a rule that gains a check cannot outgrow its record, it raises the capacity in the same change.
 */
template <int32_t CAPACITY, typename... Parts>
auto SetChecks(CheckList<CAPACITY> &list, const Parts &...parts)
    -> std::enable_if_t<(CHECKS_IN<Parts...> <= static_cast<size_t>(CAPACITY))>
{
    Check *next = list.items;
    ((next = AppendChecks(next, parts)), ...);
    list.count = static_cast<int32_t>(CHECKS_IN<Parts...>);
}

/* The first of `count` checks that failed, in their order; null when every one passed. */
inline const Check *FirstFailed(const Check *checks, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (!checks[i].passed) {
            return &checks[i];
        }
    }
    return nullptr;
}

template <int32_t CAPACITY> const Check *FirstFailed(const CheckList<CAPACITY> &list)
{
    return FirstFailed(list.items, list.count);
}

/* The check that decided against a list: its first failed check, or an empty check (null name) when all passed. */
template <int32_t CAPACITY> Check DecidingCheck(const CheckList<CAPACITY> &list)
{
    const Check *failed = FirstFailed(list);
    return (failed != nullptr) ? *failed : Check {};
}

} // namespace HalCamera

#endif // BASE_CHECK_H
