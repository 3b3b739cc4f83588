/*
 * Every field of a frame trace as text.
 */
#include "trace_fields.h"

#include <cstdio>

namespace TreskTest {
namespace {

using HalCamera::Check;

/* The lines of one trace, each field under its dotted path. */
class Fields {
public:
    // The name is written as given, so a caller indents a continuation line by putting spaces in
    // the name: "  0" with "-" gives "  0 -". Lines stand in the order of the calls, so moving a
    // call changes the text.
    void Add(const std::string &name, const std::string &value) { text_ += name + " " + value + "\n"; }
    const std::string &Text() const { return text_; }

private:
    std::string text_;
};

// 17 significant digits bring a double back exactly, so two values that differ in the last bit
// give different text. The overload follows the field's type: a float 0.3 widened to double shows
// as 0.30000001192092896.
std::string Real(double value)
{
    char text[40];
    (void)std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

std::string Real(float value)
{
    // Nine digits are enough to tell any two floats apart, as in 0.666666687 for two thirds; 17
    // would show only digits of the widening.
    char text[40];
    (void)std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return text;
}

std::string Whole(long long value)
{
    return std::to_string(value);
}

std::string Flag(bool value)
{
    return value ? "1" : "0";
}

// A scoped enum does not convert to an integer by itself, hence the cast. The text holds the
// enumerator's number, so renumbering an enum changes the expected lines.
template <typename Enum> std::string Number(Enum value)
{
    return Whole(static_cast<long long>(value));
}

std::string CheckText(const Check &c)
{
    // This test must come first, since building a std::string from a null pointer is undefined.
    if (c.name == nullptr) {
        return "-";
    }
    // The verdict is the recorded flag, not a fresh comparison, so a flag that contradicts its
    // numbers stays visible: "scale difference 0.35000000000000009 < 0.30000001192092896 0" is a
    // failed check.
    return std::string(c.name) + " " + Real(c.value) + " " + HalCamera::RelationText(c.relation) + " " + Real(c.limit) +
           " " + Flag(c.passed);
}

/* The count, then a line for every entry of the list, those past the count included. */
template <int32_t CAPACITY>
void AddChecks(Fields &f, const std::string &name, const HalCamera::CheckList<CAPACITY> &list)
{
    f.Add(name, Whole(list.count));
    // The bound is the list's capacity, so the number of lines is fixed by the type and an entry
    // left behind past the count shows up as text instead of "-".
    for (int32_t i = 0; i < CAPACITY; ++i) {
        f.Add("  " + std::to_string(i), CheckText(list.items[i]));
    }
}

void AddRect(Fields &f, const std::string &name, const ScalerCropRegion &r)
{
    f.Add(name, Whole(r.left) + " " + Whole(r.top) + " " + Whole(r.width) + " " + Whole(r.height));
}

/* Row by row: h0 h1 h2 on the name's line, h3 h4 h5 and h6 h7 h8 on the two after it. */
void AddMatrix(Fields &f, const std::string &name, const double *m)
{
    constexpr int32_t ROW = 3;
    for (int32_t r = 0; r < HalCamera::HOMOGRAPHY_SIZE; r += ROW) {
        // The rows start at 0, 3 and 6. The later rows pass " " as name, which with Add's
        // separator gives the two-space indent of the expected text.
        f.Add(r == 0 ? name : " ", Real(m[r]) + " " + Real(m[r + 1]) + " " + Real(m[r + 2]));
    }
}

void AddOffset(Fields &f, const std::string &name, const HalCamera::SensorOffset &offset)
{
    f.Add(name, Whole(offset.x) + " " + Whole(offset.y));
}

/* The count, then every entry, those past the count included. */
void AddHistory(Fields &f, const std::string &name, const HalCamera::OffsetHistoryCopy &history)
{
    // The history stays on one line, count first: two entries of six read "2: 31,0 37,0 0,0 0,0
    // 0,0 0,0".
    std::string entries = Whole(history.count) + ":";
    for (const HalCamera::SensorOffset &entry : history.entries) {
        entries += " " + Whole(entry.x) + "," + Whole(entry.y);
    }
    f.Add(name, entries);
}

void AddPlan(Fields &f, const HalCamera::MatchPlan &p)
{
    f.Add("plan.crop", "curIsCrop " + Flag(p.curIsCrop) + " refUseOwnPreview " + Flag(p.refUseOwnPreview) +
                           " cropUseOwnPreview " + Flag(p.cropUseOwnPreview));
    f.Add("plan.fits", Number(p.cropFit) + " " + Number(p.refFit));
    AddRect(f, "plan.cropWindow", p.cropWindow);
    AddRect(f, "plan.refWindow", p.refWindow);
    f.Add("plan.centre", Whole(p.centre.centreX) + " " + Whole(p.centre.centreY) + " " + Whole(p.centre.halfRawWidth) +
                             " " + Whole(p.centre.halfRawHeight) + " " + Whole(p.centre.offsetX) + " " +
                             Whole(p.centre.offsetY));
    f.Add("plan.oriOffset", Whole(p.oriOffsetX) + " " + Whole(p.oriOffsetY));
    f.Add("plan.dmapSize", Whole(p.dmapWidth) + " " + Whole(p.dmapHeight));
    f.Add("plan.matcher",
          Whole(p.matcher.centerOffsetX) + " " + Whole(p.matcher.centerOffsetY) + " " + Real(p.matcher.zoomRatio));
    f.Add("plan.centreLimits.verdict", Number(p.centreLimits.verdict));
    AddChecks(f, "plan.centreLimits.checks", p.centreLimits.checks);
    f.Add("plan.imageSizes.same", Flag(p.imageSizes.same));
    AddChecks(f, "plan.imageSizes.checks", p.imageSizes.checks);
}

void AddMatcher(Fields &f, const HalCamera::MatcherCall &m)
{
    f.Add("matcher", "called " + Flag(m.called) + " result " + Whole(m.result) + " succeeded " + Flag(m.succeeded) +
                         " counts " + Whole(m.matchedPointsNum) + " " + Whole(m.matchedKpsNum) + " softOrbEnable " +
                         Whole(m.softOrbEnable));
}

void AddRansac(Fields &f, const HalCamera::RansacStageRecord &r)
{
    f.Add("ransac.path", std::string(HalCamera::RansacPathName(r.path)) + " converted " + Whole(r.converted) +
                             " directPathLimit " + Whole(r.directPathLimit) + " strictMinPairs " +
                             Whole(r.strictMinPairs));
    const HalCamera::FilterRecord &c = r.filter;
    // The values are told apart by position alone. "1 600 597 45 481 -12.546875 434" reads: ran,
    // 600 in, 597 valid, descriptor cut 45, filterDist 481, disparity cut -12.546875, front 434.
    f.Add("ransac.filter", Flag(c.ran) + " " + Whole(c.input) + " " + Whole(c.valid) + " " + Real(c.descriptorCut) +
                               " " + Whole(c.filterDist) + " " + Real(c.disparityCut) + " " + Whole(c.front));
    // "inliers" is the search's own count and "kept" the stage's, two fields that may hold the
    // same number.
    f.Add("ransac.search", "threshold " + Real(r.threshold) + " budget " + Whole(r.budget) + " iterations " +
                               Whole(r.search.iterations) + " finalBudget " + Whole(r.search.finalBudget) +
                               " inliers " + Whole(r.search.inliers) + " kept " + Whole(r.inliers));
    AddMatrix(f, "ransac.homography", r.homography);
}

void AddValidation(Fields &f, const std::string &name, const HalCamera::ValidationRecord &v)
{
    // Two validations share this layout, so the caller's prefix is what tells offset.soft from
    // offset.shift.validation.
    f.Add(name, "evaluated " + Flag(v.evaluated) + " macro " + Flag(v.macro) + " tolerance " + Real(v.tolerance) +
                    " macroCentreDistance " + Whole(v.macroCentreDistance) + " plausible " + Flag(v.plausible));
    AddChecks(f, name + ".checks", v.checks);
}

void AddSmoothing(Fields &f, const HalCamera::SmoothingRecord &s)
{
    f.Add("offset.smoothing", "decision " + Number(s.decision) + " calibrationApplies " + Flag(s.calibrationApplies) +
                                  " zeroReplaced " + Flag(s.zeroReplaced));
    f.Add("offset.smoothing.calibProductX", CheckText(s.calibProductX));
    f.Add("offset.smoothing.calibProductY", CheckText(s.calibProductY));
    f.Add("offset.smoothing.lonePoints", CheckText(s.lonePoints));
    f.Add("offset.smoothing.agreement", CheckText(s.agreement));
    AddOffset(f, "offset.smoothing.storedBefore", s.storedBefore);
    AddOffset(f, "offset.smoothing.storedAfter", s.storedAfter);
}

void AddOffsetRecord(Fields &f, const HalCamera::OffsetRecord &o)
{
    f.Add("offset.decision", Number(o.decision));
    f.Add("offset.deciding", CheckText(o.deciding));
    AddValidation(f, "offset.soft", o.soft);
    f.Add("offset.softInliers", CheckText(o.softInliers) + " softOk " + Flag(o.softOk));
    // An untouched record also prints a source and a reason, "soft, software result usable",
    // because those are the names of its zero values. Read them together with hasMatrix.
    f.Add("offset.source", std::string(HalCamera::HomographySourceName(o.source)) + ", " +
                               HalCamera::MatrixReasonName(o.reason) + ", hasMatrix " + Flag(o.hasMatrix));
    AddMatrix(f, "offset.matrix", o.matrix);
    AddValidation(f, "offset.shift.validation", o.shift.validation);
    // In the expected traces the shift is how far the matrix moves the image centre: (320, 240)
    // goes to x = 330.0989, a shift of 10.0989.
    f.Add("offset.shift", Flag(o.shift.shifted) + " " + Real(o.shift.shiftX) + " " + Real(o.shift.shiftY));
    f.Add("offset.delta", Real(o.deltaX) + " " + Real(o.deltaY));
    // The check holds the delta widened to double, so 25.8785286 above and 25.878528594970703 here
    // are the same float.
    f.Add("offset.candidateX", CheckText(o.candidateX));
    f.Add("offset.candidateY", CheckText(o.candidateY));
    AddOffset(f, "offset.candidate", o.candidate);
    AddHistory(f, "offset.historyBefore", o.historyBefore);
    AddHistory(f, "offset.historyAfter", o.historyAfter);
    AddSmoothing(f, o.smoothing);
    AddOffset(f, "offset.storedBefore", o.storedBefore);
    f.Add("offset.result", Whole(o.x) + " " + Whole(o.y) + " " + Flag(o.valid));
}

} // namespace

// Stages that did not run are printed too, with the values they hold, so each trace has the same
// set of lines and a stage filled by mistake shows as a difference.
std::string TraceFields(const HalCamera::FrameTrace &trace)
{
    Fields f;
    f.Add("outcome", HalCamera::FrameOutcomeName(trace.outcome));
    f.Add("guard", HalCamera::FrameGuardName(trace.guard));
    f.Add("refusal", HalCamera::RefusalName(trace.refusal));
    f.Add("deciding", CheckText(trace.deciding));
    f.Add("control", "ids " + Whole(trace.curId) + " " + Whole(trace.targetId) + " macro " + Flag(trace.macro) +
                         " duringT " + Whole(trace.duringT) + " idsMatchHost " + Flag(trace.idsMatchHost));
    f.Add("classified", Flag(trace.classified) + " scene " + Whole(trace.sceneId) + " crop " + Whole(trace.cropId) +
                            " matched " + Flag(trace.matched));
    AddPlan(f, trace.plan);
    AddMatcher(f, trace.matcher);
    AddRansac(f, trace.ransac);
    f.Add("dump", Flag(trace.dump.written) + " " + Whole(trace.dump.counter));
    AddOffsetRecord(f, trace.offset);
    const HalCamera::FrameAnswer &a = trace.answer;
    f.Add("answer",
          Flag(a.written) + " " + Whole(a.cropId) + " " + Whole(a.x) + " " + Whole(a.y) + " " + Flag(a.valid));
    // Text() refers into the local f; the return type makes a copy before f is destroyed.
    return f.Text();
}

} // namespace TreskTest
