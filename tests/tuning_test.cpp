/*
 * The tuning record: every default is the value the rules used as constants, of the type they compared it in, and
 * the table of settings names every field once with a range that its setter enforces.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <type_traits>

#include "base/tuning.h"
#include "base/tuning_settings.h"
#include "test_support.h"

namespace {

using TreskTest::operator<<;
using HalCamera::DEFAULT_TUNING;
using HalCamera::SettingResult;
using HalCamera::Tuning;
using HalCamera::TuningSetting;

/* Types the rules compare each value in. */
static_assert(std::is_same_v<decltype(HalCamera::MatchingTuning::centreSumLimitPx), int64_t>);
// The tests below read every setting as a double, so they would not notice a field that changed
// type but kept its value. These checks stop the build instead.
static_assert(std::is_same_v<decltype(HalCamera::MatchingTuning::macroAxisLimitPx), int64_t>);
// Single precision is part of the rule here: 0.1f widened to double is not equal to 0.1, so a
// double field would move the boundary slightly.
static_assert(std::is_same_v<decltype(HalCamera::MatchingTuning::ownPreviewAspectDifference), float>);
static_assert(std::is_same_v<decltype(HalCamera::MatchingTuning::minEndZoom), float>);
static_assert(std::is_same_v<decltype(HalCamera::FilterTuning::borderMarginPx), double>);
static_assert(std::is_same_v<decltype(HalCamera::FilterTuning::descriptorSplitStart), float>);
static_assert(std::is_same_v<decltype(HalCamera::FilterTuning::descriptorSplitCount), int>);
static_assert(std::is_same_v<decltype(HalCamera::FilterTuning::disparitySplitStart), float>);
static_assert(std::is_same_v<decltype(HalCamera::FilterTuning::disparitySplitCount), int>);
static_assert(std::is_same_v<decltype(HalCamera::FilterTuning::directPathLimitPairs), int32_t>);
static_assert(std::is_same_v<decltype(HalCamera::FilterTuning::strictMinPairs), int32_t>);
static_assert(std::is_same_v<decltype(HalCamera::RansacTuning::iterationBudget), int>);
static_assert(std::is_same_v<decltype(HalCamera::RansacTuning::strictThresholdPx), double>);
static_assert(std::is_same_v<decltype(HalCamera::RansacTuning::lenientThresholdPx), double>);
static_assert(std::is_same_v<decltype(HalCamera::ValidationTuning::ownPreviewScale), double>);
static_assert(std::is_same_v<decltype(HalCamera::ValidationTuning::tightTolerance), float>);
static_assert(std::is_same_v<decltype(HalCamera::ValidationTuning::looseTolerance), float>);
static_assert(std::is_same_v<decltype(HalCamera::ValidationTuning::looseMinPoints), uint32_t>);
static_assert(std::is_same_v<decltype(HalCamera::ValidationTuning::tightMinPoints), uint32_t>);
static_assert(std::is_same_v<decltype(HalCamera::ValidationTuning::tightMinPointsAperture), uint32_t>);
static_assert(std::is_same_v<decltype(HalCamera::ValidationTuning::macroCentreDistancePx), int64_t>);
static_assert(std::is_same_v<decltype(HalCamera::ValidationTuning::macroPointsNearCentre), int32_t>);
static_assert(std::is_same_v<decltype(HalCamera::ValidationTuning::macroPointsOffCentre), int32_t>);
static_assert(std::is_same_v<decltype(HalCamera::ValidationTuning::softMinInliers), int32_t>);
static_assert(std::is_same_v<decltype(HalCamera::OffsetTuning::historyLength), size_t>);
static_assert(std::is_same_v<decltype(HalCamera::OffsetTuning::calibProductMin), int64_t>);
static_assert(std::is_same_v<decltype(HalCamera::OffsetTuning::loneMinPoints), uint32_t>);
static_assert(std::is_same_v<decltype(HalCamera::OffsetTuning::agreeDistancePx), int64_t>);
static_assert(std::is_same_v<decltype(HalCamera::OffsetTuning::agreeCount), int32_t>);
static_assert(std::is_same_v<decltype(HalCamera::OffsetTuning::agreeCountAperture), int32_t>);

/* Converts to any field type: counts the fields of an aggregate by how many it can be brace-initialised with. */
struct AnyField {
    // Declared without a body. It serves only inside decltype, where the compiler needs the result
    // type and never calls it; a real call would not link.
    template <typename T> operator T() const; /* NOLINT(google-explicit-constructor): only used unevaluated */
};

// Takes part in overload resolution only if T can be brace-initialised from one value of each type
// in A; otherwise the return type is ill-formed and the overload drops out without an error. The
// int parameter makes it the better match for the argument 0 whenever it is viable.
template <typename T, typename... A> constexpr auto BraceInitialisable(int) -> decltype(T {A {}...}, true)
{
    return true;
}

// Fallback for the case where the overload above has dropped out. An ellipsis parameter ranks
// last, so the two are never ambiguous.
template <typename T, typename... A> constexpr bool BraceInitialisable(...)
{
    return false;
}

// Counts upwards from an empty pack, adding one AnyField per step until T refuses the list. For a
// struct of three fields, lists of one, two and three values are accepted, four are refused, and
// sizeof...(A) is 3. It works on aggregates only; a constructor would change what the braces mean.
template <typename T, typename... A> constexpr size_t FieldCount()
{
    if constexpr (BraceInitialisable<T, A..., AnyField>(0)) {
        return FieldCount<T, A..., AnyField>();
    } else {
        return sizeof...(A);
    }
}

// Sums the groups one by one, because FieldCount<Tuning>() counts a whole group as a single field.
// A new group has to be added to this sum as well.
constexpr size_t TUNING_FIELDS = FieldCount<HalCamera::MatchingTuning>() + FieldCount<HalCamera::FilterTuning>() +
                                 FieldCount<HalCamera::RansacTuning>() + FieldCount<HalCamera::ValidationTuning>() +
                                 FieldCount<HalCamera::OffsetTuning>();
// Fails the build when a group is added or removed, as a reminder that the sum above lists the
// groups by hand.
static_assert(FieldCount<Tuning>() == 5, "the five groups");

// Expected values written out independently of the library, so changing a default or a range there
// also needs a deliberate change here.
struct DefaultCase {
    const char *name;
    double value;   /* the constant the rule used, as the table reads it */
    double minimum; /* the range that keeps the library safe, both ends accepted */
    double maximum;
};

// Comparisons with this table are exact. Values of float fields are therefore given as the widened
// float: static_cast<double>(0.1f) matches, a plain 0.1 would not. Each setting needs one row,
// since the first test compares the number of rows with the number of settings.
const DefaultCase DEFAULTS[] = {
    {"matching.centre_sum_limit_px", 800.0, 0.0, 100000.0},
    {"matching.macro_axis_limit_px", 500.0, 0.0, 100000.0},
    {"matching.own_preview_aspect_difference", static_cast<double>(0.1f), 0.0, 100.0},
    {"matching.min_end_zoom", 0.5, 0.0, 100.0},
    {"filter.border_margin_px", 10.0, 0.0, 1000.0},
    {"filter.descriptor_split_start", static_cast<double>(0.7f), 0.0, 1.0},
    {"filter.descriptor_split_count", 3.0, 0.0, 10.0},
    {"filter.disparity_split_start", static_cast<double>(0.1f), 0.0, 1.0},
    {"filter.disparity_split_count", 5.0, 0.0, 10.0},
    {"filter.direct_path_limit_pairs", 151.0, 0.0, 1601.0},
    {"filter.strict_min_pairs", 100.0, 0.0, 1601.0},
    {"ransac.iteration_budget", 200.0, 0.0, 10000.0},
    {"ransac.strict_threshold_px", 3.0, 0.0, 1000.0},
    {"ransac.lenient_threshold_px", 4.0, 0.0, 1000.0},
    {"validation.own_preview_scale", 0.75, 0.01, 100.0},
    /* Single-precision constants, as the plausibility test widens them to double. */
    {"validation.tight_tolerance", 0.20000000298023224, 0.0, 10.0},
    {"validation.loose_tolerance", 0.30000001192092896, 0.0, 10.0},
    {"validation.loose_min_points", 101.0, 0.0, 1e6},
    {"validation.tight_min_points", 51.0, 0.0, 1e6},
    {"validation.tight_min_points_aperture", 71.0, 0.0, 1e6},
    {"validation.macro_centre_distance_px", 100.0, 0.0, 100000.0},
    {"validation.macro_points_near_centre", 200.0, 0.0, 1e6},
    {"validation.macro_points_off_centre", 100.0, 0.0, 1e6},
    {"validation.soft_min_inliers", 30.0, 0.0, 1601.0},
    {"offset.history_length", 6.0, 1.0, 6.0},
    {"offset.calib_product_min", -2499.0, -1e12, 1e12},
    {"offset.lone_min_points", 151.0, 0.0, 1e6},
    {"offset.agree_distance_px", 9.0, 0.0, 100000.0},
    {"offset.agree_count", 2.0, 1.0, 6.0},
    {"offset.agree_count_aperture", 4.0, 1.0, 6.0},
};

TEST(TuningTest, EveryDefaultIsTheRulesValue)
{
    size_t count = 0;
    (void)HalCamera::TuningSettings(count);
    // Looking up the rows by name cannot reveal a setting that has no row; comparing the counts
    // does.
    ASSERT_EQ(count, sizeof(DEFAULTS) / sizeof(DEFAULTS[0]));
    for (const DefaultCase &c : DEFAULTS) {
        const TuningSetting *setting = HalCamera::FindTuningSetting(c.name);
        // ASSERT rather than EXPECT, because the pointer is dereferenced in the next lines.
        ASSERT_NE(setting, nullptr) << c.name;
        EXPECT_EQ(HalCamera::DefaultValue(*setting), c.value) << c.name;
        EXPECT_TRUE(HalCamera::DefaultValue(*setting) >= setting->minimum &&
                    HalCamera::DefaultValue(*setting) <= setting->maximum)
            << c.name << ": the default lies outside its own range";
    }
}

/*
 * Each range, end by end: the bound itself is set and reads back, the next value outside is refused and leaves the
 * field as it was (the next double for a real setting, the next whole number for a whole one).
 */
TEST(TuningTest, EveryRangeAcceptsItsEndsAndRefusesJustOutside)
{
    // Only gives std::nextafter its direction; it is not itself tried as a value here.
    constexpr double INF = std::numeric_limits<double>::infinity();
    for (const DefaultCase &c : DEFAULTS) {
        const TuningSetting *setting = HalCamera::FindTuningSetting(c.name);
        ASSERT_NE(setting, nullptr) << c.name;
        // Compares the library's range with the table first, so that the bounds tried below are
        // the ones the setter is meant to enforce.
        EXPECT_EQ(setting->minimum, c.minimum) << c.name;
        EXPECT_EQ(setting->maximum, c.maximum) << c.name;
        const bool whole = setting->kind == HalCamera::SettingKind::WHOLE;
        // A whole setting steps by one, as a fraction could be refused for not being whole instead
        // of for its range: offset.history_length, 1 to 6, tries 0 and 7. A real setting steps to
        // the adjacent double. For the float field behind validation.tight_tolerance, the double
        // just above 10.0 would round back to 10.0, so the range has to be checked before the
        // value is narrowed.
        const double below = whole ? c.minimum - 1.0 : std::nextafter(c.minimum, -INF);
        const double above = whole ? c.maximum + 1.0 : std::nextafter(c.maximum, INF);
        for (const double bound : {c.minimum, c.maximum}) {
            // A fresh copy for each bound, so the second result cannot depend on the first.
            Tuning tuning = DEFAULT_TUNING;
            EXPECT_EQ(HalCamera::SetTuningValue(tuning, c.name, bound), SettingResult::SET) << c.name << " " << bound;
            // Exact equality works because the bounds of the float fields, such as 0, 1, 10 and
            // 100, have no rounding error in single precision.
            EXPECT_EQ(setting->get(tuning), bound) << c.name;
        }
        for (const double outside : {below, above}) {
            Tuning tuning = DEFAULT_TUNING;
            EXPECT_EQ(HalCamera::SetTuningValue(tuning, c.name, outside), SettingResult::OUT_OF_RANGE)
                << c.name << " " << outside;
            // A refused value must leave the default in place, neither clamped to the nearest
            // bound nor partly written.
            EXPECT_EQ(setting->get(tuning), c.value) << c.name;
        }
    }
}

/* A value inside the range, away from the default, that the field's type holds exactly. */
double OtherValue(const TuningSetting &setting)
{
    const double value = HalCamera::DefaultValue(setting);
    // Bounds are used because the range test shows that they read back exactly. The maximum serves
    // unless it is the default: offset.history_length has default 6 and maximum 6, so it gets its
    // minimum, 1.
    return (value == setting.maximum) ? setting.minimum : setting.maximum;
}

/*
 * Each setting writes a field no other setting reads, and there are as many settings as fields: each field once,
 * with a one-line meaning.
 */
TEST(TuningTest, TableNamesEveryFieldOnce)
{
    size_t count = 0;
    const TuningSetting *settings = HalCamera::TuningSettings(count);
    // TUNING_FIELDS comes from the structs at compile time, so a field added without a setting
    // makes the counts differ.
    EXPECT_EQ(count, TUNING_FIELDS);
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        // insert().second is false when the name is already in the set, which is how a duplicate
        // shows up.
        EXPECT_TRUE(names.insert(settings[i].name).second) << settings[i].name << " twice";
        const std::string meaning = settings[i].meaning;
        EXPECT_TRUE(!meaning.empty() && meaning.find('\n') == std::string::npos) << settings[i].name << ": one line";
        Tuning changed = DEFAULT_TUNING;
        // Stops the test on failure: if nothing was written, the comparison of all settings below
        // would say nothing about setting i.
        ASSERT_EQ(HalCamera::SetTuningValue(changed, settings[i].name, OtherValue(settings[i])), SettingResult::SET);
        for (size_t j = 0; j < count; ++j) {
            // Reads every setting after changing only setting i. Exactly that one may differ from
            // its default; if two settings shared a field, both would move and the pair i, j would
            // fail. With the matching count this ties each setting to a field of its own.
            const bool moved = settings[j].get(changed) != HalCamera::DefaultValue(settings[j]);
            EXPECT_EQ(moved, i == j) << "setting " << settings[i].name << " moved " << settings[j].name;
        }
    }
}

// One call of the setter and the result it must give; `setting` may deliberately be a name that
// does not exist.
struct SetCase {
    const char *name;
    const char *setting;
    double value;
    SettingResult result;
};

// Each refused row is meant to have one cause. 150.5 lies within 0 to 10000, so only the fraction
// can refuse it. NaN compares false with both bounds, so a test of the form "below minimum or
// above maximum" would let it through; its row demands OUT_OF_RANGE.
const SetCase SET_CASES[] = {
    {"StrictThresholdInRange", "ransac.strict_threshold_px", 2.5, SettingResult::SET},
    {"HistoryAtItsLongest", "offset.history_length", 6.0, SettingResult::SET},
    {"HistoryLongerThanTheTrace", "offset.history_length", 7.0, SettingResult::OUT_OF_RANGE},
    {"EmptyHistory", "offset.history_length", 0.0, SettingResult::OUT_OF_RANGE},
    {"NegativeThreshold", "ransac.lenient_threshold_px", -1.0, SettingResult::OUT_OF_RANGE},
    {"NotANumber", "validation.loose_tolerance", std::numeric_limits<double>::quiet_NaN(), SettingResult::OUT_OF_RANGE},
    {"Infinity", "ransac.iteration_budget", std::numeric_limits<double>::infinity(), SettingResult::OUT_OF_RANGE},
    {"FractionOfAWholeNumber", "ransac.iteration_budget", 150.5, SettingResult::NOT_WHOLE},
    {"UnknownName", "ransac.threshold", 3.0, SettingResult::UNKNOWN_NAME},
};

// Adds nothing to the base class, but TEST_P needs a named fixture that carries the parameter
// type.
class SetTuningTest : public testing::TestWithParam<SetCase> {};

TEST_P(SetTuningTest, ChecksNameRangeAndKind)
{
    const SetCase &c = GetParam();
    Tuning tuning = DEFAULT_TUNING;
    EXPECT_EQ(HalCamera::SetTuningValue(tuning, c.setting, c.value), c.result);
    const TuningSetting *setting = HalCamera::FindTuningSetting(c.setting);
    // An unknown name has no field to read back, so the result code is all there is to check.
    if (setting == nullptr) {
        return;
    }
    // An accepted value must read back as given; after any refusal the field must still hold its
    // default.
    const double expected = (c.result == SettingResult::SET) ? c.value : HalCamera::DefaultValue(*setting);
    EXPECT_EQ(setting->get(tuning), expected);
}

// Without this line the TEST_P body would have no parameters and would not run; each row of
// SET_CASES becomes a test of its own.
INSTANTIATE_TEST_SUITE_P(Table, SetTuningTest, testing::ValuesIn(SET_CASES), TreskTest::CaseName());

} // namespace
