/*
 * Diagnostics of one frame while the dump switch is on: the parameter log lines, the two matching images and the
 * match-result text file in the dump directory.
 *
 * File names carry the local time, the process-wide dump counter, the named camera's matching-image size and id and
 * a rectangle in sensor pixels (diag/dump_names.h). The images are written byte for byte, rows of dmapStride bytes
 * with their padding; the text file lists the host's matrices and rows (1/128 matching-image pixels) and the
 * library's homography and pairs (whole matching-image pixels).
 */
#ifndef DIAG_DUMP_H
#define DIAG_DUMP_H

#include <cstdint>

#include "interface/fov_param.h"
#include "pairs/orb_info.h"

namespace HalCamera {

/* The dump directory, without a trailing slash. */
extern const char *DUMP_PATH;
/* Dumps written by this process: 0 when the library is loaded, never reset, part of every dump file name. */
extern int32_t gDumpCount;

/* The library's results of the frame written into the match-result text. */
struct MatchResults {
    const double *homography;   /* HOMOGRAPHY_SIZE values, row-major */
    const OrbInfo *filteredOrb; /* pairs kept by the filter chain */
    const OrbInfo *ransacedOrb; /* RANSAC inliers */
};

/* What one frame's dump reads, as the matching pass left it. */
struct FrameDump {
    const FovParamIn *paramIn;
    const CamParam *refCam;
    const CamParam *cropCam;
    ScalerCropRegion cropRect; /* crop camera's match window, sensor pixels */
    ScalerCropRegion refRect;  /* reference camera's match window, sensor pixels */
    MatchResults results;
};

/* With `isDump` nonzero, three Info lines describing the input record: cameras, matching images, calibration. */
void DumpParamIn(uint32_t isDump, const FovParamIn &in);

/* What one frame's dump did. */
struct DumpRecord {
    bool written;    /* all three files were named and the counter advanced (a file may still have failed) */
    int32_t counter; /* the counter value in the three names; meaningful when written */
};

/*
 * With `isDump` nonzero: the reference and the crop camera's matching images and the match-result text into
 * `dumpDir`, all three named with one time stamp and counter value; the counter then advances. A failure is logged
 * and abandons what follows it (a file that cannot be written only itself).
 */
DumpRecord DumpYUV(uint32_t isDump, const char *dumpDir, const FrameDump &frame);

/* 0 when the directory exists or was made (mode 0755, last component only), -1 otherwise. */
int CreateDir(const char *path);

/*
 * Writes `size` bytes of `buffer` into a new or truncated file; 0 on success, -1 on failure: a bad parameter, a file
 * that cannot be opened, a short write, or a flush or close that fails (a full disk), each with its Error line.
 */
int SaveBuffToFile(const char *fileName, const void *buffer, unsigned int size);

/*
 * Writes the match-result text (diag/dump_format.h) of the frame record `orbRes` and the library's results; 0 on
 * success, -1 on failure: no name, a file that cannot be opened, or a write, flush or close that fails.
 */
int SaveMatchResToFile(const char *fileName, const FovParamIn &orbRes, const MatchResults &results);

} // namespace HalCamera

#endif // DIAG_DUMP_H
