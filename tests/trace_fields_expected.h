/*
 * The expected fields of the frame traces of frame_trace_test.cpp's field table, as TraceFields writes them. When a
 * change of the trace is intended, the failing test writes the new entry to paste here.
 */
#ifndef TESTS_TRACE_FIELDS_EXPECTED_H
#define TESTS_TRACE_FIELDS_EXPECTED_H

#include <cstring>

namespace TreskTest {

// One row of the table: a case's key and the whole text expected for it. Both members point at
// string literals, which live as long as the program, so a row owns nothing, can be built at
// compile time and may be copied freely. The text covers stages that did not run as well. In
// NotHandled the aperture check fails ("aperture mode 1 == 0 0"), and the plan, matcher, ransac
// and offset lines that follow hold zeros, "-" and the names of zero values. Those lines are part
// of the expectation: they show that nothing was written there.
struct ExpectedFields {
    // The key that ExpectedTraceFields compares, byte for byte and with case. It has to be unique
    // in the table, because the search stops at the first match and a second row of the same name
    // would not be reached. The six names here differ. Renaming a case means changing the name on
    // both sides, here and where it is looked up; otherwise the lookup gives null instead of a
    // text.
    const char *name;
    // The exact text, spaces and line ends included. It starts right after the opening parenthesis
    // of the raw literal, so there is no empty first line, and it ends with a line break before
    // the closing one, because Fields::Add ends each line with one. Indenting the lines to suit
    // the code around them would change the text. The two leading spaces of check entries and of
    // the second and third matrix rows belong to it. A closing parenthesis followed by a double
    // quote inside the text would end the literal early.
    const char *fields;
};

inline constexpr ExpectedFields EXPECTED_TRACE_FIELDS[] = {
    {"NotHandled", R"(outcome not handled
guard aperture in main-wide
refusal none
deciding aperture mode 1 == 0 0
control ids 0 1 macro 0 duringT 1 idsMatchHost 0
classified 1 scene 1 crop 1 matched 0
plan.crop curIsCrop 0 refUseOwnPreview 0 cropUseOwnPreview 0
plan.fits 0 0
plan.cropWindow 0 0 0 0
plan.refWindow 0 0 0 0
plan.centre 0 0 0 0 0 0
plan.oriOffset 0 0
plan.dmapSize 0 0
plan.matcher 0 0 0
plan.centreLimits.verdict 0
plan.centreLimits.checks 0
  0 -
  1 -
plan.imageSizes.same 0
plan.imageSizes.checks 0
  0 -
  1 -
matcher called 0 result 0 succeeded 0 counts 0 0 softOrbEnable 0
ransac.path not run converted 0 directPathLimit 0 strictMinPairs 0
ransac.filter 0 0 0 0 0 0 0
ransac.search threshold 0 budget 0 iterations 0 finalBudget 0 inliers 0 kept 0
ransac.homography 0 0 0
  0 0 0
  0 0 0
dump 0 0
offset.decision 0
offset.deciding -
offset.soft evaluated 0 macro 0 tolerance 0 macroCentreDistance 0 plausible 0
offset.soft.checks 0
  0 -
  1 -
  2 -
  3 -
offset.softInliers - softOk 0
offset.source soft, software result usable, hasMatrix 0
offset.matrix 0 0 0
  0 0 0
  0 0 0
offset.shift.validation evaluated 0 macro 0 tolerance 0 macroCentreDistance 0 plausible 0
offset.shift.validation.checks 0
  0 -
  1 -
  2 -
  3 -
offset.shift 0 0 0
offset.delta 0 0
offset.candidateX -
offset.candidateY -
offset.candidate 0 0
offset.historyBefore 0: 0,0 0,0 0,0 0,0 0,0 0,0
offset.historyAfter 0: 0,0 0,0 0,0 0,0 0,0 0,0
offset.smoothing decision 0 calibrationApplies 0 zeroReplaced 0
offset.smoothing.calibProductX -
offset.smoothing.calibProductY -
offset.smoothing.lonePoints -
offset.smoothing.agreement -
offset.smoothing.storedBefore 0 0
offset.smoothing.storedAfter 0 0
offset.storedBefore 0 0
offset.result 0 0 0
answer 0 0 0 0 0
)"},
    {"StoredWithoutMatching", R"(outcome stored without matching
guard none
refusal none
deciding -
control ids 0 2 macro 1 duringT 0 idsMatchHost 1
classified 1 scene 4 crop 0 matched 0
plan.crop curIsCrop 0 refUseOwnPreview 0 cropUseOwnPreview 0
plan.fits 0 0
plan.cropWindow 0 0 0 0
plan.refWindow 0 0 0 0
plan.centre 0 0 0 0 0 0
plan.oriOffset 0 0
plan.dmapSize 0 0
plan.matcher 0 0 0
plan.centreLimits.verdict 0
plan.centreLimits.checks 0
  0 -
  1 -
plan.imageSizes.same 0
plan.imageSizes.checks 0
  0 -
  1 -
matcher called 0 result 0 succeeded 0 counts 0 0 softOrbEnable 0
ransac.path not run converted 0 directPathLimit 0 strictMinPairs 0
ransac.filter 0 0 0 0 0 0 0
ransac.search threshold 0 budget 0 iterations 0 finalBudget 0 inliers 0 kept 0
ransac.homography 0 0 0
  0 0 0
  0 0 0
dump 0 0
offset.decision 0
offset.deciding -
offset.soft evaluated 0 macro 0 tolerance 0 macroCentreDistance 0 plausible 0
offset.soft.checks 0
  0 -
  1 -
  2 -
  3 -
offset.softInliers - softOk 0
offset.source soft, software result usable, hasMatrix 0
offset.matrix 0 0 0
  0 0 0
  0 0 0
offset.shift.validation evaluated 0 macro 0 tolerance 0 macroCentreDistance 0 plausible 0
offset.shift.validation.checks 0
  0 -
  1 -
  2 -
  3 -
offset.shift 0 0 0
offset.delta 0 0
offset.candidateX -
offset.candidateY -
offset.candidate 0 0
offset.historyBefore 0: 0,0 0,0 0,0 0,0 0,0 0,0
offset.historyAfter 0: 0,0 0,0 0,0 0,0 0,0 0,0
offset.smoothing decision 0 calibrationApplies 0 zeroReplaced 0
offset.smoothing.calibProductX -
offset.smoothing.calibProductY -
offset.smoothing.lonePoints -
offset.smoothing.agreement -
offset.smoothing.storedBefore 0 0
offset.smoothing.storedAfter 0 0
offset.storedBefore 0 0
offset.result 0 0 0
answer 1 0 0 0 0
)"},
    {"StoredAfterRefusal", R"(outcome stored after refusal
guard none
refusal implausible homography
deciding scale difference 0.35000000000000009 < 0.30000001192092896 0
control ids 0 2 macro 0 duringT 1 idsMatchHost 1
classified 1 scene 0 crop 0 matched 1
plan.crop curIsCrop 1 refUseOwnPreview 0 cropUseOwnPreview 0
plan.fits 0 0
plan.cropWindow 996 936 2008 1128
plan.refWindow 812 764 1640 920
plan.centre 2000 1500 2000 1500 0 0
plan.oriOffset 0 0
plan.dmapSize 640 480
plan.matcher 0 0 0.666666687
plan.centreLimits.verdict 0
plan.centreLimits.checks 1
  0 centre offset |x|+|y| 0 <= 800 1
  1 -
plan.imageSizes.same 1
plan.imageSizes.checks 2
  0 reference image width 640 == 640 1
  1 reference image height 480 == 480 1
matcher called 1 result 0 succeeded 1 counts 200 0 softOrbEnable 0
ransac.path not run converted 0 directPathLimit 0 strictMinPairs 0
ransac.filter 0 0 0 0 0 0 0
ransac.search threshold 0 budget 0 iterations 0 finalBudget 0 inliers 0 kept 0
ransac.homography 0 0 0
  0 0 0
  0 0 0
dump 0 0
offset.decision 2
offset.deciding scale difference 0.35000000000000009 < 0.30000001192092896 0
offset.soft evaluated 1 macro 0 tolerance 0.30000001192092896 macroCentreDistance 0 plausible 1
offset.soft.checks 4
  0 host points 200 >= 101 1
  1 scale difference 0 < 0.30000001192092896 1
  2 horizontal scale error 0 < 0.30000001192092896 1
  3 vertical scale error 0 < 0.30000001192092896 1
offset.softInliers soft inliers 0 > 30 0 softOk 0
offset.source matCenter, no software result, main-tele, hasMatrix 1
offset.matrix 1.3500000000000001 0 10
  0 1 0
  0 0 1
offset.shift.validation evaluated 1 macro 0 tolerance 0.30000001192092896 macroCentreDistance 0 plausible 0
offset.shift.validation.checks 4
  0 host points 200 >= 101 1
  1 scale difference 0.35000000000000009 < 0.30000001192092896 0
  2 horizontal scale error 0.35000000000000009 < 0.30000001192092896 0
  3 vertical scale error 0 < 0.30000001192092896 1
offset.shift 0 0 0
offset.delta 0 0
offset.candidateX -
offset.candidateY -
offset.candidate 0 0
offset.historyBefore 2: 31,0 37,0 0,0 0,0 0,0 0,0
offset.historyAfter 2: 31,0 37,0 0,0 0,0 0,0 0,0
offset.smoothing decision 0 calibrationApplies 0 zeroReplaced 0
offset.smoothing.calibProductX -
offset.smoothing.calibProductY -
offset.smoothing.lonePoints -
offset.smoothing.agreement -
offset.smoothing.storedBefore 0 0
offset.smoothing.storedAfter 0 0
offset.storedBefore 34 0
offset.result 34 0 1
answer 1 0 34 0 1
)"},
    {"MeasuredNewestFromTheSoftwareResult", R"(outcome measured newest
guard none
refusal none
deciding -
control ids 0 1 macro 0 duringT 1 idsMatchHost 0
classified 1 scene 1 crop 1 matched 1
plan.crop curIsCrop 0 refUseOwnPreview 0 cropUseOwnPreview 0
plan.fits 0 0
plan.cropWindow 812 764 1640 920
plan.refWindow 996 936 2008 1128
plan.centre 1632 1224 1632 1224 0 0
plan.oriOffset 0 0
plan.dmapSize 640 480
plan.matcher 0 0 3.75
plan.centreLimits.verdict 0
plan.centreLimits.checks 1
  0 centre offset |x|+|y| 0 <= 800 1
  1 -
plan.imageSizes.same 1
plan.imageSizes.checks 2
  0 reference image width 640 == 640 1
  1 reference image height 480 == 480 1
matcher called 1 result 0 succeeded 1 counts 200 600 softOrbEnable 1
ransac.path filter strict converted 600 directPathLimit 151 strictMinPairs 100
ransac.filter 1 600 597 45 481 -12.546875 434
ransac.search threshold 3 budget 200 iterations 4 finalBudget 1 inliers 433 kept 433
ransac.homography 1.0098968900802485 0.0088145016489242882 4.9471220893231944
  -0.0061375506832017325 0.996415670555578 -3.9662802813833071
  1.2477614052529067e-07 1.4829494561505805e-06 1
dump 0 0
offset.decision 4
offset.deciding -
offset.soft evaluated 1 macro 0 tolerance 0.30000001192092896 macroCentreDistance 0 plausible 1
offset.soft.checks 4
  0 host points 200 >= 101 1
  1 scale difference 0.013481219524670518 < 0.30000001192092896 1
  2 horizontal scale error 0.0098968900802485216 < 0.30000001192092896 1
  3 vertical scale error 0.0035843294444219964 < 0.30000001192092896 1
offset.softInliers soft inliers 433 > 30 1 softOk 1
offset.source soft, software result usable, hasMatrix 1
offset.matrix 1.0098968900802485 0.0088145016489242882 4.9471220893231944
  -0.0061375506832017325 0.996415670555578 -3.9662802813833071
  1.2477614052529067e-07 1.4829494561505805e-06 1
offset.shift.validation evaluated 1 macro 0 tolerance 0.30000001192092896 macroCentreDistance 0 plausible 1
offset.shift.validation.checks 4
  0 host points 200 >= 101 1
  1 scale difference 0.013481219524670518 < 0.30000001192092896 1
  2 horizontal scale error 0.0098968900802485216 < 0.30000001192092896 1
  3 vertical scale error 0.0035843294444219964 < 0.30000001192092896 1
offset.shift 1 10.098938 -6.88282776
offset.delta 25.8785286 -13.1920862
offset.candidateX candidate |x| 25.878528594970703 < 2147483648 1
offset.candidateY candidate |y| 13.192086219787598 < 2147483648 1
offset.candidate 25 -13
offset.historyBefore 0: 0,0 0,0 0,0 0,0 0,0 0,0
offset.historyAfter 1: 25,-13 0,0 0,0 0,0 0,0 0,0
offset.smoothing decision 4 calibrationApplies 1 zeroReplaced 0
offset.smoothing.calibProductX calibration product x 0 >= -2499 1
offset.smoothing.calibProductY calibration product y 0 >= -2499 1
offset.smoothing.lonePoints lone candidate points 200 >= 151 1
offset.smoothing.agreement -
offset.smoothing.storedBefore 0 0
offset.smoothing.storedAfter 0 0
offset.storedBefore 0 0
offset.result 25 -13 1
answer 1 1 25 -13 1
)"},
    {"MeasuredMean", R"(outcome measured mean
guard none
refusal none
deciding -
control ids 0 2 macro 0 duringT 1 idsMatchHost 1
classified 1 scene 0 crop 0 matched 1
plan.crop curIsCrop 1 refUseOwnPreview 0 cropUseOwnPreview 0
plan.fits 0 0
plan.cropWindow 996 936 2008 1128
plan.refWindow 812 764 1640 920
plan.centre 2000 1500 2000 1500 0 0
plan.oriOffset 0 0
plan.dmapSize 640 480
plan.matcher 0 0 0.666666687
plan.centreLimits.verdict 0
plan.centreLimits.checks 1
  0 centre offset |x|+|y| 0 <= 800 1
  1 -
plan.imageSizes.same 1
plan.imageSizes.checks 2
  0 reference image width 640 == 640 1
  1 reference image height 480 == 480 1
matcher called 1 result 0 succeeded 1 counts 200 0 softOrbEnable 0
ransac.path not run converted 0 directPathLimit 0 strictMinPairs 0
ransac.filter 0 0 0 0 0 0 0
ransac.search threshold 0 budget 0 iterations 0 finalBudget 0 inliers 0 kept 0
ransac.homography 0 0 0
  0 0 0
  0 0 0
dump 0 0
offset.decision 5
offset.deciding -
offset.soft evaluated 1 macro 0 tolerance 0.30000001192092896 macroCentreDistance 0 plausible 1
offset.soft.checks 4
  0 host points 200 >= 101 1
  1 scale difference 0 < 0.30000001192092896 1
  2 horizontal scale error 0 < 0.30000001192092896 1
  3 vertical scale error 0 < 0.30000001192092896 1
offset.softInliers soft inliers 0 > 30 0 softOk 0
offset.source matCenter, no software result, main-tele, hasMatrix 1
offset.matrix 1 0 11
  0 1 0
  0 0 1
offset.shift.validation evaluated 1 macro 0 tolerance 0.30000001192092896 macroCentreDistance 0 plausible 1
offset.shift.validation.checks 4
  0 host points 200 >= 101 1
  1 scale difference 0 < 0.30000001192092896 1
  2 horizontal scale error 0 < 0.30000001192092896 1
  3 vertical scale error 0 < 0.30000001192092896 1
offset.shift 1 11 0
offset.delta 34.5125008 0
offset.candidateX candidate |x| 34.512500762939453 < 2147483648 1
offset.candidateY candidate |y| 0 < 2147483648 1
offset.candidate 34 0
offset.historyBefore 2: 31,0 37,0 0,0 0,0 0,0 0,0
offset.historyAfter 3: 31,0 37,0 34,0 0,0 0,0 0,0
offset.smoothing decision 5 calibrationApplies 0 zeroReplaced 0
offset.smoothing.calibProductX -
offset.smoothing.calibProductY -
offset.smoothing.lonePoints -
offset.smoothing.agreement agreeing entries 3 >= 2 1
offset.smoothing.storedBefore 34 0
offset.smoothing.storedAfter 34 0
offset.storedBefore 34 0
offset.result 34 0 1
answer 1 0 34 0 1
)"},
    {"CloseSwitch", R"(outcome close switch
guard none
refusal none
deciding -
control ids 0 2 macro 0 duringT 1 idsMatchHost 1
classified 1 scene 0 crop 0 matched 1
plan.crop curIsCrop 1 refUseOwnPreview 0 cropUseOwnPreview 0
plan.fits 0 0
plan.cropWindow 996 936 2008 1128
plan.refWindow 812 764 1640 920
plan.centre 2000 1500 2000 1500 0 0
plan.oriOffset 0 0
plan.dmapSize 640 480
plan.matcher 0 0 0.666666687
plan.centreLimits.verdict 0
plan.centreLimits.checks 1
  0 centre offset |x|+|y| 0 <= 800 1
  1 -
plan.imageSizes.same 1
plan.imageSizes.checks 2
  0 reference image width 640 == 640 1
  1 reference image height 480 == 480 1
matcher called 1 result 0 succeeded 1 counts 200 0 softOrbEnable 0
ransac.path not run converted 0 directPathLimit 0 strictMinPairs 0
ransac.filter 0 0 0 0 0 0 0
ransac.search threshold 0 budget 0 iterations 0 finalBudget 0 inliers 0 kept 0
ransac.homography 0 0 0
  0 0 0
  0 0 0
dump 0 0
offset.decision 1
offset.deciding -
offset.soft evaluated 0 macro 0 tolerance 0 macroCentreDistance 0 plausible 0
offset.soft.checks 0
  0 -
  1 -
  2 -
  3 -
offset.softInliers - softOk 0
offset.source soft, software result usable, hasMatrix 0
offset.matrix 0 0 0
  0 0 0
  0 0 0
offset.shift.validation evaluated 0 macro 0 tolerance 0 macroCentreDistance 0 plausible 0
offset.shift.validation.checks 0
  0 -
  1 -
  2 -
  3 -
offset.shift 0 0 0
offset.delta 0 0
offset.candidateX -
offset.candidateY -
offset.candidate 0 0
offset.historyBefore 0: 0,0 0,0 0,0 0,0 0,0 0,0
offset.historyAfter 0: 0,0 0,0 0,0 0,0 0,0 0,0
offset.smoothing decision 0 calibrationApplies 0 zeroReplaced 0
offset.smoothing.calibProductX -
offset.smoothing.calibProductY -
offset.smoothing.lonePoints -
offset.smoothing.agreement -
offset.smoothing.storedBefore 0 0
offset.smoothing.storedAfter 0 0
offset.storedBefore 0 0
offset.result 0 0 1
answer 1 0 0 0 1
)"},
};

/* The expected fields of the case `name`; null when there are none. */
inline const char *ExpectedTraceFields(const char *name)
{
    // Rows are tried in table order, so their order matters only if two share a name. For
    // "MeasuredMean" the first four rows are passed over and the fifth is returned; CloseSwitch is
    // not looked at. The reference avoids copying the row, though a copy would hold the same two
    // pointers. As the table is an inline variable, each source file that includes this header
    // searches the same array and gets the same pointers.
    for (const ExpectedFields &entry : EXPECTED_TRACE_FIELDS) {
        // strcmp compares the characters; == on the two pointers would compare addresses, and
        // equal literals need not share one. It reads both strings up to their terminating zero,
        // so `name` must not be null and must be terminated. The whole name has to match:
        // "Measured" finds neither of the two cases that begin with it, and "closeswitch" does not
        // find CloseSwitch.
        if (std::strcmp(entry.name, name) == 0) {
            // The pointer leads to a literal in static storage, so it stays valid after the call
            // and the caller must not free or modify it. To compare it with the result of
            // TraceFields, compare contents: a std::string on one side is enough for == to do
            // that.
            return entry.fields;
        }
    }
    // Null means that no row has this name, which is different from a row whose expected text is
    // empty. A caller has to test for it before making a std::string of the result or passing it
    // to strcmp, both of which are undefined for null. A newly added case gets this answer until
    // its row is in the table.
    return nullptr;
}

} // namespace TreskTest

#endif // TESTS_TRACE_FIELDS_EXPECTED_H
