// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Text and negation of a check's relation.
 */
#include "base/check.h"

namespace HalCamera {

// Both switches turn a check's relation into display form without evaluating anything; the
// returned text is a string literal, so callers must not free it.
const char *RelationText(Relation relation)
{
    switch (relation) {
        case Relation::LESS:
            return "<";
        case Relation::LESS_EQUAL:
            return "<=";
        case Relation::GREATER:
            return ">";
        case Relation::GREATER_EQUAL:
            return ">=";
        case Relation::EQUAL:
            return "==";
        case Relation::NOT_EQUAL:
        // Catches values outside the enumerators too, so no path leaves the function without a
        // return.
        default:
            return "!=";
    }
}

// Gives the complement, not the mirrored operator, so equality changes sides: 30 > 30 fails and
// reads 30 <= 30. Applying it twice restores the relation.
Relation Negated(Relation relation)
{
    switch (relation) {
        case Relation::LESS:
            return Relation::GREATER_EQUAL;
        case Relation::LESS_EQUAL:
            return Relation::GREATER;
        case Relation::GREATER:
            return Relation::LESS_EQUAL;
        case Relation::GREATER_EQUAL:
            return Relation::LESS;
        case Relation::EQUAL:
            return Relation::NOT_EQUAL;
        case Relation::NOT_EQUAL:
        default:
            return Relation::EQUAL;
    }
}

} // namespace HalCamera
