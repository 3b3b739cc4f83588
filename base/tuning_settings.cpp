/*
 * The table of tuning settings: one entry per field of the tuning record, with the range each may take.
 */
#include "base/tuning_settings.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace HalCamera {
namespace {

/* Reads and writes one field of one group, converting through double (exact for every range below). */
template <auto GroupMember, auto FieldMember> struct FieldAccess {
    // The two member pointers are template arguments, so every pair of them yields its own plain
    // static function. That is what lets its address sit in the table's `get` and `set` function
    // pointers, which can carry no captured state.
    static double Get(const Tuning &tuning) { return static_cast<double>((tuning.*GroupMember).*FieldMember); }
    static void Set(Tuning &tuning, double value)
    {
        // The group is reached first and the field inside it second, and binding by reference
        // makes the assignment land in the caller's record rather than in a copy.
        auto &field = (tuning.*GroupMember).*FieldMember;
        // The cast goes to the field's own type. For an integer field it would drop a fraction,
        // and a value the type cannot hold would be undefined behaviour, so SetTuningValue checks
        // range and wholeness before it calls this. A float field stores the nearest float, so Get
        // may return a slightly different number than was set.
        field = static_cast<std::remove_reference_t<decltype(field)>>(value);
    }
};

// Builds one table entry. The member pointers select the accessors and the kind, so an entry
// cannot read one field and write another. The parameters end with the meaning, while the struct
// has it third: the initialiser below is positional and must follow the struct's order, not the
// parameter order.
template <auto GroupMember, auto FieldMember>
constexpr TuningSetting Setting(const char *name, const char *unit, double minimum, double maximum, const char *meaning)
{
    using Field = std::remove_reference_t<decltype(std::declval<Tuning &>().*GroupMember.*FieldMember)>;
    // The kind comes from the field's declared type, so changing a field from an integer to a
    // floating type in the record also changes which values SetTuningValue accepts, with no edit
    // to its row.
    const SettingKind kind = std::is_integral_v<Field> ? SettingKind::WHOLE : SettingKind::REAL;
    return {name,
            unit,
            meaning,
            kind,
            minimum,
            maximum,
            &FieldAccess<GroupMember, FieldMember>::Get,
            &FieldAccess<GroupMember, FieldMember>::Set};
}

// Inclusive, like the other limits here: SetTuningValue accepts the limit itself and refuses
// anything beyond it.
constexpr double MAX_SENSOR_PX = 100000.0;     /* larger than any sensor side or centre offset */
constexpr double MAX_POINTS = 1000000.0;       /* host matcher points: far above any real count */
// For example, a strict_min_pairs of 1601 is never reached by 1600 rows, so the strict threshold
// is never chosen; a direct_path_limit_pairs of 1601 exceeds every count, so the filter chain is
// never run.
constexpr double MAX_PAIRS = 1601.0;           /* one above the 1600 rows a frame carries: "never" */
constexpr double MAX_THRESHOLD_PX = 1000.0;    /* reprojection distance, above any matching-image size */
constexpr double MAX_ITERATIONS = 10000.0;     /* 50 times the default: still well inside a frame's time */
constexpr double MAX_SPLITS = 10.0;            /* split fractions: ten steps of 0.1 cover [start, start + 1) */
constexpr double MAX_TOLERANCE = 10.0;         /* scale deviation */
// Two offsets of MAX_SENSOR_PX multiply to 1.0e10, a hundredth of this limit. A double still holds
// every whole number of this size exactly, so the conversion loses nothing.
constexpr double MAX_CALIB_PRODUCT = 1.0e12;   /* sensor pixels squared, inside int64 */
// The only small positive minimum in the table. With a minimum of 0.0 the range check would let a
// zero divisor through.
constexpr double MIN_OWN_PREVIEW_SCALE = 0.01; /* the test divides by it */
// Shared by the aspect difference, the end zoom and the own preview scale, so a change here moves
// all three ranges.
constexpr double MAX_RATIO = 100.0;

// Each row ties a dotted name to a field and its inclusive range. Names must be unique, because
// the lookup stops at the first match and a second row of the same name could not be found.
// History length and the two agree counts start at 1, so zero entries are refused;
// calib_product_min is the one setting that may be negative, as a product of two offsets can be.
// The default is not repeated in a row, since DefaultValue reads it from the record.
const TuningSetting SETTINGS[] = {
    Setting<&Tuning::matching, &MatchingTuning::centreSumLimitPx>(
        "matching.centre_sum_limit_px", "sensor px", 0.0, MAX_SENSOR_PX,
        "match only while the crop window centre lies this near the sensor centre, |x| + |y|"),
    Setting<&Tuning::matching, &MatchingTuning::macroAxisLimitPx>(
        "matching.macro_axis_limit_px", "sensor px", 0.0, MAX_SENSOR_PX,
        "macro mode: match only while the window centre lies this near the sensor centre per axis"),
    Setting<&Tuning::matching, &MatchingTuning::ownPreviewAspectDifference>(
        "matching.own_preview_aspect_difference", "width / height", 0.0, MAX_RATIO,
        "a camera follows its own preview when its aspect differs by this or more"),
    Setting<&Tuning::matching, &MatchingTuning::minEndZoom>(
        "matching.min_end_zoom", "zoom", 0.0, MAX_RATIO,
        "an end zoom of at most this magnitude gives the matcher a zoom ratio of 0"),
    Setting<&Tuning::filter, &FilterTuning::borderMarginPx>(
        "filter.border_margin_px", "matching-image px", 0.0, MAX_THRESHOLD_PX,
        "pairs with a point nearer than this to a matching-image edge are dropped"),
    Setting<&Tuning::filter, &FilterTuning::descriptorSplitStart>(
        "filter.descriptor_split_start", "fraction", 0.0, 1.0,
        "first fraction the split of the descriptor distances tries"),
    Setting<&Tuning::filter, &FilterTuning::descriptorSplitCount>(
        "filter.descriptor_split_count", "fractions", 0.0, MAX_SPLITS,
        "fractions the descriptor split tries: start, start + 0.1, ..."),
    Setting<&Tuning::filter, &FilterTuning::disparitySplitStart>(
        "filter.disparity_split_start", "fraction", 0.0, 1.0,
        "first fraction the split of the pair displacements tries"),
    Setting<&Tuning::filter, &FilterTuning::disparitySplitCount>(
        "filter.disparity_split_count", "fractions", 0.0, MAX_SPLITS,
        "fractions the displacement split tries: start, start + 0.1, ..."),
    Setting<&Tuning::filter, &FilterTuning::directPathLimitPairs>(
        "filter.direct_path_limit_pairs", "pairs", 0.0, MAX_PAIRS,
        "fewer converted pairs skip the filter chain and go to RANSAC with the lenient threshold"),
    Setting<&Tuning::filter, &FilterTuning::strictMinPairs>(
        "filter.strict_min_pairs", "pairs", 0.0, MAX_PAIRS,
        "filtered pairs from which RANSAC uses the strict threshold, below it the lenient one"),
    Setting<&Tuning::ransac, &RansacTuning::iterationBudget>(
        "ransac.iteration_budget", "iterations", 0.0, MAX_ITERATIONS,
        "RANSAC iterations at most, before the adaptive budget cuts it"),
    Setting<&Tuning::ransac, &RansacTuning::strictThresholdPx>(
        "ransac.strict_threshold_px", "matching-image px", 0.0, MAX_THRESHOLD_PX,
        "reprojection distance of an inlier when enough filtered pairs remain"),
    Setting<&Tuning::ransac, &RansacTuning::lenientThresholdPx>(
        "ransac.lenient_threshold_px", "matching-image px", 0.0, MAX_THRESHOLD_PX,
        "reprojection distance of an inlier on the direct path or with few filtered pairs"),
    Setting<&Tuning::validation, &ValidationTuning::ownPreviewScale>(
        "validation.own_preview_scale", "scale", MIN_OWN_PREVIEW_SCALE, MAX_RATIO,
        "vertical scale of a camera on its own preview, applied before the scale test"),
    Setting<&Tuning::validation, &ValidationTuning::tightTolerance>(
        "validation.tight_tolerance", "scale", 0.0, MAX_TOLERANCE,
        "scale deviation a homography may have below the loose point count"),
    Setting<&Tuning::validation, &ValidationTuning::looseTolerance>(
        "validation.loose_tolerance", "scale", 0.0, MAX_TOLERANCE,
        "scale deviation a homography may have from the loose point count on, and in macro mode"),
    Setting<&Tuning::validation, &ValidationTuning::looseMinPoints>(
        "validation.loose_min_points", "points", 0.0, MAX_POINTS,
        "host matcher points from which the loose tolerance applies"),
    Setting<&Tuning::validation, &ValidationTuning::tightMinPoints>(
        "validation.tight_min_points", "points", 0.0, MAX_POINTS,
        "host matcher points the tight tolerance needs; fewer refuse the homography"),
    Setting<&Tuning::validation, &ValidationTuning::tightMinPointsAperture>(
        "validation.tight_min_points_aperture", "points", 0.0, MAX_POINTS, "the same in aperture mode"),
    Setting<&Tuning::validation, &ValidationTuning::macroCentreDistancePx>(
        "validation.macro_centre_distance_px", "sensor px", 0.0, MAX_SENSOR_PX,
        "macro mode: a window centre nearer than this, |x| + |y|, counts as near"),
    Setting<&Tuning::validation, &ValidationTuning::macroPointsNearCentre>(
        "validation.macro_points_near_centre", "points", 0.0, MAX_POINTS,
        "macro mode: host matcher points must exceed this near the centre"),
    Setting<&Tuning::validation, &ValidationTuning::macroPointsOffCentre>(
        "validation.macro_points_off_centre", "points", 0.0, MAX_POINTS,
        "macro mode: host matcher points must exceed this away from the centre"),
    Setting<&Tuning::validation, &ValidationTuning::softMinInliers>(
        "validation.soft_min_inliers", "pairs", 0.0, MAX_PAIRS,
        "RANSAC inliers must exceed this for the software homography to be chosen"),
    Setting<&Tuning::offset, &OffsetTuning::historyLength>("offset.history_length", "entries", 1.0,
                                                           static_cast<double>(MAX_HISTORY_LENGTH),
                                                           "offset candidates kept per camera combination"),
    Setting<&Tuning::offset, &OffsetTuning::calibProductMin>(
        "offset.calib_product_min", "sensor px^2", -MAX_CALIB_PRODUCT, MAX_CALIB_PRODUCT,
        "a lone candidate times the calibrated offset must reach this on each axis"),
    Setting<&Tuning::offset, &OffsetTuning::loneMinPoints>("offset.lone_min_points", "points", 0.0, MAX_POINTS,
                                                           "host matcher points a lone candidate needs"),
    Setting<&Tuning::offset, &OffsetTuning::agreeDistancePx>(
        "offset.agree_distance_px", "sensor px", 0.0, MAX_SENSOR_PX,
        "an entry this near the newest candidate on each axis agrees with it"),
    Setting<&Tuning::offset, &OffsetTuning::agreeCount>("offset.agree_count", "entries", 1.0,
                                                        static_cast<double>(MAX_HISTORY_LENGTH),
                                                        "agreeing entries the smoothed offset needs"),
    Setting<&Tuning::offset, &OffsetTuning::agreeCountAperture>("offset.agree_count_aperture", "entries", 1.0,
                                                                static_cast<double>(MAX_HISTORY_LENGTH),
                                                                "the same in aperture mode"),
};

// Derived from the array, so adding or removing a row needs no second edit.
constexpr size_t SETTING_COUNT = sizeof(SETTINGS) / sizeof(SETTINGS[0]);

} // namespace

// Hands out the table itself, not a copy. The entries have static storage, so the caller frees
// nothing and may keep the pointer; valid indexes run from 0 to `count` - 1.
const TuningSetting *TuningSettings(size_t &count)
{
    count = SETTING_COUNT;
    return SETTINGS;
}

// Walks the table from the start and compares whole names, case included:
// "ransac.strict_threshold" does not find "ransac.strict_threshold_px". The returned pointer leads
// into the static table and stays valid.
const TuningSetting *FindTuningSetting(const char *name)
{
    // strcmp must not be given a null pointer, so a null name is answered as an unknown one.
    if (name == nullptr) {
        return nullptr;
    }
    // The loop variable has to be a reference: the function returns its address, and a copy would
    // be gone after the return.
    for (const TuningSetting &setting : SETTINGS) {
        if (std::strcmp(setting.name, name) == 0) {
            return &setting;
        }
    }
    return nullptr;
}

// Reads through the entry's own getter, so the reported default follows DEFAULT_TUNING and cannot
// drift from it.
double DefaultValue(const TuningSetting &setting)
{
    return setting.get(DEFAULT_TUNING);
}

// Looks up the name, checks the range, then checks for a fraction, and writes only after all three
// pass, so a refused call leaves the record as it was. For example, "offset.history_length" with 0
// returns OUT_OF_RANGE, because its minimum is 1.
SettingResult SetTuningValue(Tuning &tuning, const char *name, double value)
{
    const TuningSetting *setting = FindTuningSetting(name);
    // A null name also ends here, since the lookup returns null for it.
    if (setting == nullptr) {
        return SettingResult::UNKNOWN_NAME;
    }
    // The condition is written as "not inside" on purpose: every comparison with NaN is false, so
    // NaN is refused here, whereas testing for below or above would let it pass. Infinities fail
    // against the finite limits.
    if (!(value >= setting->minimum && value <= setting->maximum)) {
        return SettingResult::OUT_OF_RANGE;
    }
    // Runs after the range check, so the value is finite, and a fraction outside the range is
    // reported as OUT_OF_RANGE. For a whole-number field 2.5 truncates to 2 and is refused, while
    // 2.0 passes.
    if (setting->kind == SettingKind::WHOLE && std::trunc(value) != value) {
        return SettingResult::NOT_WHOLE;
    }
    setting->set(tuning, value);
    return SettingResult::SET;
}

} // namespace HalCamera
