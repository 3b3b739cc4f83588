// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * A folder tree of dump files, as a device leaves them, split into runs: each run is one Start ... Stop of the
 * replay, one camera pair of one session of one process.
 *
 * Only the file names are read: each frame's time stamp (local time of day, milliseconds), the process-wide dump
 * counter and the two camera ids. In the order of the time stamps, a new run starts where
 *   - the camera pair changes (main-tele, main-wide, wide-tele),
 *   - the counter does not go up (the counter lives as long as the camera process, so a new process starts at 0),
 *   - or the time between two frames exceeds the session gap (the user stopped zooming; the host ends its session).
 * A counter that jumps within a run is a gap: frames whose files are not there.
 */
#ifndef TOOLS_FORMATS_RECORDING_SPLIT_H
#define TOOLS_FORMATS_RECORDING_SPLIT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/formats/dump_reader.h"

namespace TreskTools {

/*
 * Longest pause between two dumped frames of one run, milliseconds. While a zoom crosses the camera boundary the
 * host matches every preview frame (33 ms at 30 fps, 67 ms at 15 fps in low light) and writing a frame's three dump
 * files takes up to a few hundred milliseconds on flash; a pause of 2 s with nothing dumped means the user has
 * stopped zooming, and a host ends its session (Stop) when the zoom settles.
 */
constexpr int64_t DEFAULT_SESSION_GAP_MS = 2000;
constexpr int64_t MILLIS_PER_DAY = 24LL * 60 * 60 * 1000;

/* Why a run starts where it does. */
enum class RunStart {
    FOLDER,       /* the first frame of its folder */
    CAMERA_PAIR,  /* the camera pair changed */
    COUNTER_BACK, /* the dump counter did not go up: a new camera process */
    TIME_GAP,     /* more than the session gap since the frame before */
};

const char *RunStartText(RunStart start);

/* Time of day of a dump stamp "HHMMSSmmm", milliseconds after midnight; -1 when it is not a time of day. */
int64_t StampMillis(const std::string &stamp);

/* "main", "wide", "tele", or "camN" for another physical id; "unknown" for -1. */
std::string CameraName(int32_t physicalId);
/* The pair's name as the simulator's combinations have it, by physical id: "main-tele", "main-wide", "wide-tele". */
std::string PairName(int32_t cropId, int32_t refId);

/*
 * Sorts one folder's frames into recording order: by time of day, then counter, starting after the longest pause
 * of the day, so that a recording that crosses midnight keeps its order (frames at 23:59:58 come before 00:00:01).
 */
void OrderFrames(std::vector<DumpFrameFiles> &frames);

/* A run begins at frames[first] of an ordered folder, for the reason given. */
struct FrameSplit {
    size_t first = 0;
    RunStart start = RunStart::FOLDER;
};

/*
 * Where the runs of an ordered folder begin: the first frame, then every frame that changes the camera pair, does
 * not raise the counter, or follows more than `gapMillis` after the frame before (negative: never by time). A frame
 * that lacks one camera's file takes that camera from the frame before.
 */
std::vector<FrameSplit> SplitFrames(const std::vector<DumpFrameFiles> &frames, int64_t gapMillis);

/* The counters missing between consecutive frames of a run: each gap as its first and last missing counter. */
struct CounterGap {
    int64_t before = 0; /* the frames on both sides */
    int64_t after = 0;
};
std::vector<CounterGap> CounterGaps(const std::vector<DumpFrameFiles> &frames);

/* One run of the tree. */
struct RecordedRun {
    std::string name;   /* unique within the tree; a folder name and a frames.csv key */
    std::string dir;    /* the folder holding its files */
    std::string folder; /* that folder's name in run names: its path below the root, '/' as '-' */
    RunStart start = RunStart::FOLDER;
    int32_t cropId = -1;
    int32_t refId = -1;
    std::vector<DumpFrameFiles> frames; /* in recording order */
    std::vector<std::string> ignored;   /* entries of the folder that are not dump files (first run of it only) */
};

struct RecordingTree {
    std::vector<RecordedRun> runs;     /* folders in name order, runs of a folder in recording order */
    std::vector<std::string> problems; /* folders below the root that could not be read, each with the reason */
};

/*
 * Every folder at any depth below `root` (and `root` itself) that holds dump files, split into runs. Entries whose
 * names start with '.' are skipped, and so is a folder met a second time through a link. A folder whose RUN.args
 * names a camera combination (tresk-sim --dump writes it) is one simulated sweep: the time rule does not apply to
 * it, since a desk or a sanitizer build may take longer than the session gap per frame.
 */
RecordingTree FindRecordings(const std::string &root, int64_t gapMillis);

/* Two runs of a tree that hold the same session: one camera pair and the same frames (time stamps and counters). */
struct SameSession {
    size_t first = 0; /* indices into RecordingTree::runs, first < second */
    size_t second = 0;
};

/* The runs that repeat an earlier run's session, as when a folder was copied twice into the tree. */
std::vector<SameSession> SameSessions(const RecordingTree &tree);

/* A dump stamp "HHMMSSmmm" as a time of day, "10:15:02.118"; the stamp itself when it is not one. */
std::string ClockText(const std::string &stamp);

/*
 * Run names: a folder that is one run keeps its folder name (the simulator's runs are named so); the runs of a
 * folder that splits are named "FOLDER-PAIR-HHMMSS.mmm" after their first frame. A name met twice gets "-2", "-3".
 */
void NameRuns(std::vector<RecordedRun> &runs);

} // namespace TreskTools

#endif // TOOLS_FORMATS_RECORDING_SPLIT_H
