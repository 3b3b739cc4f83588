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

} // namespace HalCamera

#endif // BASE_CHECK_H
