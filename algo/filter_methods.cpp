/*
 * The filter chain and the RANSAC stage as the algorithm object runs them, on the frame's matching-image size and
 * module layout. Each may write the member records, so each forgets how far they are known to be zero.
 */
#include <utility>

#include "algo/ransac_stage.h"
#include "algo/stage_inputs.h"
#include "algo/tresk_algo.h"
#include "match/match_filter.h"

namespace HalCamera {

/* NOLINTNEXTLINE(performance-unnecessary-value-param): the list is taken by value in the method's fixed signature */
void TreskAlgo::FilterOrb(OrbInfo &in, OrbInfo &out, std::vector<double> distances)
{
    /* Qualified: inside the class the method's own name hides the free function. */
    (void)HalCamera::FilterOrb(in, out, distances, FilterInputsOf(*this), mTuning->filter);
    mRecordExtents = RecordExtents {};
}

void TreskAlgo::FilterInvalid(OrbInfo &in, OrbInfo &out, std::vector<double> &keptDistances,
                              /* NOLINTNEXTLINE(performance-unnecessary-value-param): by value in the fixed signature */
                              std::vector<double> distances)
{
    KeepInsideBorder(in, out, keptDistances, distances, mDmapWidth, mDmapHeight, mTuning->filter);
    mRecordExtents = RecordExtents {};
}

/* NOLINTNEXTLINE(performance-unnecessary-value-param): the list is taken by value in the method's fixed signature */
void TreskAlgo::FilterByDescriptor(OrbInfo &in, OrbInfo &out, std::vector<double> distances)
{
    KeepCloseDescriptors(in, out, distances, mTuning->filter);
    mRecordExtents = RecordExtents {};
}

void TreskAlgo::FilterFront(OrbInfo &in, OrbInfo &out)
{
    KeepFrontPairs(in, out, FilterInputsOf(*this).vertical, mTuning->filter);
    mRecordExtents = RecordExtents {};
}

/* NOLINTNEXTLINE(performance-unnecessary-value-param): the list is taken by value in the method's fixed signature */
double TreskAlgo::GetMaxVar(std::vector<double> sorted, float start, int count)
{
    return MaxVarianceSplit(sorted, start, count);
}

void TreskAlgo::FilterByRansac(FovParamIn &in, OrbInfo &matcherOrb, OrbInfo &filteredOrb, OrbInfo &ransacedOrb,
                               std::vector<double> distances)
{
    /* The homography always goes to mHomoMat, whatever records are passed. */
    const RansacRecords records {&matcherOrb, &filteredOrb, &ransacedOrb, mHomoMat, nullptr};
    HalCamera::FilterByRansac(in, records, std::move(distances), FilterInputsOf(*this), mTuning->filter,
                              mTuning->ransac);
    mRecordExtents = RecordExtents {};
}

} // namespace HalCamera
