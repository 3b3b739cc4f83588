/*
 * The format of the dump files, in one place for the writer (diag/), the tools' reader and the fuzzer's seed
 * script: the prefixes of the three file names of a frame and the entries of the match-result text, in their order.
 * Standard library only.
 *
 * The match-result text is a sequence of entries, each starting with its label at the start of a line:
 *   MATRIX          the label line ("retMatrix:"), then three lines "%f, %f, %f": rows h0 h1 h2 / h3 h4 h5 / h6 h7 h8;
 *   UNSIGNED_COUNT  the label and a count on one line ("matchedKpsNum: 2"), SIGNED_COUNT the same for a signed count;
 *   ROWS            the label line, then one line "i, firstX, firstY, secondX, secondY, distance" per host row, raw
 *                   (1/128 matching-image pixel), as many as its counter entry says, within KP_PAIR_CAPACITY;
 *   PAIRS           the label line, then one line "j, srcX, srcY, dstX, dstY" per pair, whole matching-image pixels
 *                   truncated toward zero, as many as its counter entry says, within 0 .. ORB_CAPACITY.
 * The file ends after the last line of the last entry.
 */
#ifndef DIAG_DUMP_FORMAT_H
#define DIAG_DUMP_FORMAT_H

namespace HalCamera {

/* The file name prefixes of one dumped frame, in the order written; every name ends in DUMP_FILE_EXTENSION. */
inline constexpr const char *DUMP_LEFT_PREFIX = "ORB_left";   /* the reference camera's matching image */
inline constexpr const char *DUMP_RIGHT_PREFIX = "ORB_right"; /* the crop camera's matching image */
inline constexpr const char *DUMP_RESULT_PREFIX = "ORB_res";  /* the match-result text */
inline constexpr const char *DUMP_FILE_EXTENSION = ".yuv";

/* What an entry of the match-result text holds. */
enum class ResultEntry : unsigned char {
    RET_MATRIX,      /* FovParamIn.retMatrix */
    MATCHED_POINTS,  /* FovParamIn.matchedPointsNum */
    MAT_CENTER,      /* FovParamIn.matCenter */
    MATCHED_KPS,     /* FovParamIn.matchedKpsNum */
    FILTERED_COUNT,  /* matchNum of the filter chain's record */
    RANSACED_COUNT,  /* matchNum of the verified record */
    SOFT_HOMOGRAPHY, /* the software homography */
    HOST_ROWS,       /* FovParamIn.kpPairs */
    FILTERED_PAIRS,  /* the filter chain's pairs */
    RANSACED_PAIRS,  /* the verified pairs */
};

/* How an entry is written (see above). */
enum class ResultLayout : unsigned char {
    MATRIX,
    UNSIGNED_COUNT,
    SIGNED_COUNT,
    ROWS,
    PAIRS,
};

struct ResultLabel {
    ResultEntry entry;
    ResultLayout layout;
    ResultEntry counter; /* ROWS and PAIRS: the count entry that gives their number; any other: the entry itself */
    const char *text;    /* the label as written, with its colon and any blank after it */
};

/* The entries of the match-result text in the order of the file. */
inline constexpr ResultLabel RESULT_LABELS[] = {
    {ResultEntry::RET_MATRIX, ResultLayout::MATRIX, ResultEntry::RET_MATRIX, "retMatrix:"},
    {ResultEntry::MATCHED_POINTS, ResultLayout::UNSIGNED_COUNT, ResultEntry::MATCHED_POINTS, "matchedPointsNum: "},
    {ResultEntry::MAT_CENTER, ResultLayout::MATRIX, ResultEntry::MAT_CENTER, "matCenter:"},
    {ResultEntry::MATCHED_KPS, ResultLayout::UNSIGNED_COUNT, ResultEntry::MATCHED_KPS, "matchedKpsNum: "},
    {ResultEntry::FILTERED_COUNT, ResultLayout::SIGNED_COUNT, ResultEntry::FILTERED_COUNT, "orbfilteredKpsNum: "},
    {ResultEntry::RANSACED_COUNT, ResultLayout::SIGNED_COUNT, ResultEntry::RANSACED_COUNT, "ransacedKpsNum:"},
    {ResultEntry::SOFT_HOMOGRAPHY, ResultLayout::MATRIX, ResultEntry::SOFT_HOMOGRAPHY, "orvelhomomat:"},
    {ResultEntry::HOST_ROWS, ResultLayout::ROWS, ResultEntry::MATCHED_KPS, "matcherout:"},
    {ResultEntry::FILTERED_PAIRS, ResultLayout::PAIRS, ResultEntry::FILTERED_COUNT, "orbfiltered matchedout:"},
    {ResultEntry::RANSACED_PAIRS, ResultLayout::PAIRS, ResultEntry::RANSACED_COUNT, "ransaced matchedout:"},
};

/* One label per entry: ResultEntry values index the table's entries. */
constexpr unsigned RESULT_ENTRY_COUNT = static_cast<unsigned>(ResultEntry::RANSACED_PAIRS) + 1U;
static_assert(sizeof(RESULT_LABELS) / sizeof(RESULT_LABELS[0]) == RESULT_ENTRY_COUNT, "one label per entry");

} // namespace HalCamera

#endif // DIAG_DUMP_FORMAT_H
