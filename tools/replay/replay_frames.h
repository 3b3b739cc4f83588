// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The replay of one run's dumped frames: each frame's FovParamIn rebuilt from its files and the options, run through
 * Process with a matcher that plays back the recorded rows and matrices, as one Start ... Stop.
 *
 * The files give the cameras, sizes, images, match windows and match results; what they do not hold comes from
 * options with the defaults of the usage text. The crop camera's crop region is not in the files: the replay takes
 * one that the library's window function maps exactly onto the recorded window.
 */
#ifndef TOOLS_REPLAY_REPLAY_FRAMES_H
#define TOOLS_REPLAY_REPLAY_FRAMES_H

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/tuning.h"
#include "interface/fov_param.h"
#include "tools/formats/dump_reader.h"
#include "tools/formats/frame_table.h"
#include "tools/formats/recording_split.h"
#include "tools/report/html_frame_files.h"
#include "tools/runner/frame_runner.h"
#include "tools/sim/window_inverse.h"

namespace TreskTools {

constexpr int32_t DEFAULT_PREVIEW_WIDTH = 1920;
constexpr int32_t DEFAULT_PREVIEW_HEIGHT = 1080;

/* The record's fields the dumps do not hold, as the command line sets them. */
struct RecordOptions {
    HalCamera::Point2D preview = {DEFAULT_PREVIEW_WIDTH, DEFAULT_PREVIEW_HEIGHT};
    bool hasRefRaw = false;
    HalCamera::Point2D refRaw = {0, 0};
    float zoom = 1.0f;
    int macro = -1; /* auto */
    int aperture = 0;
    int softOrb = -1; /* auto */
    int layout = 0;
    int during = 1;
    bool curIsCrop = true;
    int calibCount = 2;
    int calibX = 0;
    int calibY = 0;
};

/* What the replay set on frames because the dumps do not record it. */
struct FrameAssumptions {
    int frames = 0;
    int macroOn = 0;    /* macroMode 1 */
    int softOrbOn = 0;  /* softOrbEnable 1 */
    int ownPreview = 0; /* a camera given an own preview of its recorded window's size */

    void Add(const HalCamera::FovParamIn &in);
    void Add(const FrameAssumptions &other);
};

/* The truth and tolerance of one run: the command line's truth, else RUN.args. */
struct RunTruth {
    bool hasTruth = false;
    int truthX = 0;
    int truthY = 0;
    double tolerance = HUGE_VAL; /* from the combination named in RUN.args; infinite: no verdict */
};

/*
 * `given`: the truth of --truth, which overrides RUN.args; null without. A RUN.args that cannot be read: `error`.
 * A RUN.args that names another camera pair than the run's dump files holds the truth of another recording: the run
 * has no truth and no tolerance then, and `warning` says so.
 */
RunTruth TruthOfRun(const RecordedRun &run, const RunTruth *given, std::string &error, std::string &warning);

/* Did the RANSAC stage run on this frame? Its results are rewritten on every frame it runs on. */
bool StageRan(const MatchResultFile &now, const MatchResultFile *before);

/*
 * The record of one dumped frame; false with `error` when the frame cannot be rebuilt. The own-preview decision the
 * replay infers from a recorded window follows `matching`, as the library's does.
 */
bool BuildRecord(const DumpFrame &f, const RecordOptions &opt, const HalCamera::MatchingTuning &matching, bool stageRan,
                 WindowFunction &windows, HalCamera::FovParamIn &in, std::string &error);

/* A host matcher that hands the library the recorded rows and matrices. */
std::function<int(HalCamera::FovParamIn *)> Playback(const MatchResultFile &m);

/* How one pass over a run's frames goes. */
struct PassSetup {
    const RecordOptions &record;
    Switches switches;
    const HalCamera::Tuning *tuning = &HalCamera::DEFAULT_TUNING;
    FrameFileWriter *files = nullptr; /* non-null: each frame's drill-down files, and the PNG's frame kept */
    int pngFrame = -1;                /* the frame number the PNG report draws; -1: the middle row */
    bool table = false;               /* print each frame's row on standard output */
    std::function<void()> frameDone;
};

/*
 * Is the row at `index` (0-based) the one the PNG report draws, with `filesLeft` frame files still to come after it?
 * A frame number: its first row. The middle row (-1): the last row so far at or before the middle of the most rows
 * the run can still have; that is the middle row of the run unless frames after it are left out (unreadable).
 */
bool IsPngRow(int pngFrame, const FrameRow &row, size_t index, size_t filesLeft, bool picked);

/* One pass: its rows, the PNG's snapshot, the frames that could not be read or rebuilt and what was assumed. */
struct PassResult {
    std::vector<FrameRow> rows;
    FrameSnapshot picked;            /* the frame the PNG report draws, when the pass has files; else not present */
    std::vector<std::string> errors; /* one per frame left out, naming its file and the reason */
    int unreadable = 0;              /* frames whose files could not be read */
    FrameAssumptions assumed;
    bool started = true; /* Start succeeded */
};

/*
 * Replays the run's frames as one Start ... Stop, reading each frame's files as it comes to it and writing its
 * drill-down files as soon as it has run: a long run holds one frame's images besides the PNG's snapshot.
 */
PassResult ReplayPass(const RecordedRun &run, const PassSetup &setup, const RunTruth &truth, FrameRunner &runner,
                      WindowFunction &windows);

/* One frame of a run read once for replays from memory; `error` names the file when it could not be read. */
struct LoadedFrame {
    bool read = false;
    DumpFrame frame; /* the images sized, not read; the library's own pairs left out, their counts kept */
    std::string error;
};

/* A run's frames, one per file set of RecordedRun::frames, in its order. */
struct LoadedRun {
    std::vector<LoadedFrame> frames;
};

/*
 * Reads and parses every frame of the run once, for replays that draw nothing: the library reads no pixel, so only
 * the images' sizes are taken from their files, and of the match result only what the playback hands over.
 */
LoadedRun LoadRun(const RecordedRun &run);

/* The same pass from memory; `setup.files` must be null (the images are not there to draw). */
PassResult ReplayPass(const RecordedRun &run, const LoadedRun &loaded, const PassSetup &setup, const RunTruth &truth,
                      FrameRunner &runner, WindowFunction &windows);

} // namespace TreskTools

#endif // TOOLS_REPLAY_REPLAY_FRAMES_H
