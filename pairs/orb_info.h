/*
 * Fixed-capacity record of matched keypoint pairs, structure of arrays, coordinates in matching-image pixels.
 */
#ifndef PAIRS_ORB_INFO_H
#define PAIRS_ORB_INFO_H

#include <algorithm>
#include <cstdint>
#include <vector>

#include "interface/fov_param.h"

namespace HalCamera {

/* Pairs a record holds: every row the host's table can carry. */
constexpr int32_t ORB_CAPACITY = static_cast<int32_t>(KP_PAIR_CAPACITY);

/* Pair i is (srcX[i], srcY[i]) -> (dstX[i], dstY[i]); entries from matchNum on carry no meaning. */
struct OrbInfo {
    int32_t matchNum;
    double srcX[ORB_CAPACITY];
    double srcY[ORB_CAPACITY];
    double dstX[ORB_CAPACITY];
    double dstY[ORB_CAPACITY];
};

/* Sets every byte of the record to zero (the empty state) with the bounded fill; false when the fill fails. */
bool ClearOrb(OrbInfo &orb);

/*
 * ClearOrb for a record known to be zero from pair `pairs` on (entry `pairs` of each array and beyond): zeroes
 * matchNum with the bytes up to the arrays and pairs 0 .. pairs - 1, with bounded fills, so that every byte then
 * reads zero. pairs is taken within 0 .. ORB_CAPACITY. False when a fill fails.
 */
bool ClearOrbPairs(OrbInfo &orb, int32_t pairs);

/* Rows of the host's table a frame reads: matchedKpsNum, never more than the table holds (KP_PAIR_CAPACITY). */
inline uint32_t HostRowsRead(uint32_t matchedKpsNum)
{
    return std::min(matchedKpsNum, KP_PAIR_CAPACITY);
}

/* A pair count taken within the record's arrays: never below 0, never above ORB_CAPACITY. */
inline int32_t PairsWithin(int32_t pairs)
{
    return std::max(0, std::min(pairs, ORB_CAPACITY));
}

/* Number of pairs a stage may read: matchNum, within the arrays. */
inline int32_t ValidPairs(const OrbInfo &orb)
{
    return PairsWithin(orb.matchNum);
}

/* Pairs judged together before the kept ones among them are copied: one 64-bit word of verdicts. */
constexpr int32_t COMPACT_WORD_PAIRS = 64;

/*
 * Copies the pairs i < pairs that judge keeps, in input order, to the front of out, calls kept(i, k) for each of
 * them in that order (k its index in out), and sets out.matchNum to their number; entries of out from that number on
 * stay as they were. judge(first, judged) returns a word whose bit j is set when pair first + j is kept, for
 * judged <= COMPACT_WORD_PAIRS pairs from a multiple of it. pairs must not exceed ValidPairs(in). out may be in
 * itself: a word's pairs are judged before any of them moves, and a kept pair moves to an index at or below its own.
 *
 * The copies walk the set bits of each word: a branch per pair on whether it is kept mispredicts on the data-driven
 * cuts, which keep pairs in no predictable order, while the walk's loop leaves once per word.
 */
template <typename JudgeT, typename KeptT>
void CompactOrbWords(const OrbInfo &in, int32_t pairs, JudgeT judge, KeptT kept, OrbInfo &out)
{
    int32_t count = 0;
    for (int32_t first = 0; first < pairs; first += COMPACT_WORD_PAIRS) {
        for (uint64_t bits = judge(first, std::min(COMPACT_WORD_PAIRS, pairs - first)); bits != 0; bits &= bits - 1U) {
            const int32_t i = first + __builtin_ctzll(bits);
            out.srcX[count] = in.srcX[i];
            out.srcY[count] = in.srcY[i];
            out.dstX[count] = in.dstX[i];
            out.dstY[count] = in.dstY[i];
            kept(i, count);
            ++count;
        }
    }
    out.matchNum = count;
}

/*
 * CompactOrbWords with the pairs for which keeps(i) is true. keeps(i) should not branch (combine its tests with &,
 * not &&): its verdicts are gathered into the word without one.
 */
template <typename KeepsT, typename KeptT>
void CompactOrbWhere(const OrbInfo &in, int32_t pairs, KeepsT keeps, KeptT kept, OrbInfo &out)
{
    const auto judge = [&keeps](int32_t first, int32_t judged) {
        uint64_t bits = 0;
        for (int32_t j = 0; j < judged; ++j) {
            bits |= static_cast<uint64_t>(keeps(first + j) ? 1U : 0U) << j;
        }
        return bits;
    };
    CompactOrbWords(in, pairs, judge, kept, out);
}

/*
 * Copies the pairs whose keep[i] equals 1, in input order, to the front of out and sets out.matchNum; entries of
 * out from the kept count on stay as they were. keep needs ValidPairs(in) entries. out may be in itself.
 */
template <typename MaskT> void CompactOrb(const OrbInfo &in, const MaskT *keep, OrbInfo &out)
{
    CompactOrbWhere(
        in, ValidPairs(in), [keep](int32_t i) { return keep[i] == 1; }, [](int32_t, int32_t) {}, out);
}

/*
 * Converts the host rows (1/128-pixel fixed point) into pairs in matching-image pixels and appends each row's
 * descriptor distance, unscaled, to distances. A count above the table's capacity converts only the first
 * ORB_CAPACITY rows, and matchNum then says ORB_CAPACITY. Entries from the converted count on are not touched.
 */
void ConvertHostRows(const FovParamIn &in, OrbInfo &orb, std::vector<double> &distances);

} // namespace HalCamera

#endif // PAIRS_ORB_INFO_H
