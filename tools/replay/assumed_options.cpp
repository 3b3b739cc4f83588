// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The options a replay assumed, in words, and the context of its summaries.
 */
#include "tools/replay/assumed_options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/formats/count_text.h"
#include "tools/replay/replay_differences.h"

namespace TreskTools {
namespace {

/* A value as the user typed it: 1.1 rather than the float's 17 digits. */
double ShortNumber(float value)
{
    // %g keeps six significant digits. The float 1.1 widens to about 1.10000002384, is printed as
    // "1.1" and read back as the double nearest to 1.1, which is what the summary then shows.
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return std::strtod(text, nullptr);
}

JsonValue Whole(long long value)
{
    return JsonValue::Integer(value);
}

/* [a, b]: a size (width, height) or an offset (x, y). */
JsonValue Two(long long a, long long b)
{
    // The order of the arguments is the order in the array, so callers pass width before height
    // and x before y: Two(4000, 3000) gives [4000, 3000].
    JsonValue two = JsonValue::Array();
    two.Add(JsonValue::Integer(a)).Add(JsonValue::Integer(b));
    return two;
}

/* How an option's value came about: given, or its default. */
std::string Source(const ReplayOptions &opt, const char *option)
{
    // opt.given holds option names without the leading dashes, which are added only in the text.
    // What counts is whether the name is listed, not the value: "zoom" gives "--zoom given" when
    // listed and "default of --zoom" otherwise, even if both values are equal.
    const bool given = std::find(opt.given.begin(), opt.given.end(), option) != opt.given.end();
    return (given ? std::string("--") + option + " given" : std::string("default of --") + option);
}

/* The macro mode and softOrbEnable as given, or as inferred frame by frame. */
std::vector<AssumedOption> InferredOptions(const ReplayOptions &opt, const FrameAssumptions &a)
{
    const RecordOptions &r = opt.record;
    char aspect[32];
    std::snprintf(aspect, sizeof(aspect), "%g", ShortNumber(opt.tuning.matching.ownPreviewAspectDifference));
    // Unlike the macro mode and soft orb below, this entry has no branch for a given value: it is
    // reported from the per-frame counts in every case.
    const AssumedOption ownPreview =
        PerFrameOption("own_preview", a.ownPreview, a.frames,
                       std::string("inferred: a camera whose recorded window differs from the preview's aspect by ") +
                           aspect + " or more");
    // A value of 0 or more is a fixed setting for the whole run, so 0 counts as chosen and is
    // reported with its source. A negative value selects the counts gathered over the frames
    // instead. The last two entries describe methods, not numbers, so their values are plain text
    // and they carry no frame counts.
    return {
        r.macro >= 0 ? AssumedOption {"macro_mode", Whole(r.macro), Source(opt, "macro")}
                     : PerFrameOption("macro_mode", a.macroOn, a.frames,
                                      "inferred from the camera pair (1 for wide and tele): --macro auto"),
        r.softOrb >= 0 ? AssumedOption {"soft_orb_enable", Whole(r.softOrb), Source(opt, "soft-orb")}
                       : PerFrameOption("soft_orb_enable", a.softOrbOn, a.frames,
                                        "inferred: 1 on frames whose software results changed from the frame before "
                                        "(--soft-orb auto)"),
        ownPreview,
        {"crop_region", JsonValue::String("per frame"),
         "chosen so that the library's window function gives the recorded window"},
        {"homo_matrix", JsonValue::String("retMatrix"),
         "the dumps hold no homoMatrix; the host's retMatrix is played back instead"},
    };
}

} // namespace

AssumedOption PerFrameOption(const std::string &name, int on, int frames, const std::string &how)
{
    // When the frames all agree, the value collapses to a plain 0 or 1; otherwise it becomes a
    // sentence. With 10 frames, on = 0 gives 0, on = 10 gives 1, and on = 3 gives a text starting
    // "1 on 3 of". With no frames at all both tests hold, and checking on == 0 first makes the
    // value 0.
    const bool same = on == 0 || on == frames;
    JsonValue value =
        same
            ? Whole(on == 0 ? 0 : 1)
            : JsonValue::String("1 on " + std::to_string(on) + " of " + Counted(frames, "frame") + ", 0 on the others");
    // The two counts are stored next to the value, so the split between frames can be read as
    // numbers without parsing the sentence.
    return {name, value, how, frames, on};
}

std::vector<AssumedOption> AssumedOptions(const ReplayOptions &opt, const FrameAssumptions &a)
{
    const RecordOptions &r = opt.record;
    // Begins with a semicolon because it is appended to the text from Source: "default of
    // --during; the dumps do not record it (the switch state)".
    const std::string notRecorded = "; the dumps do not record it";
    // The options with one value for the whole run, each explained by Source under its
    // command-line name. That name often differs from the reported one, as with "during" for
    // during_t, and must match the spelling in opt.given or the option is reported as a default.
    // The reference sensor is a size pair only when hasRefRaw is set, otherwise a text giving the
    // sizes by camera.
    std::vector<AssumedOption> options = {
        {"zoom_factor", JsonValue::Number(ShortNumber(r.zoom)),
         Source(opt, "zoom") + notRecorded + " (frames.csv leaves it empty)"},
        {"preview_size", Two(r.preview.width, r.preview.height), Source(opt, "preview") + notRecorded},
        {"during_t", Whole(r.during), Source(opt, "during") + notRecorded + " (the switch state)"},
        {"current_camera", JsonValue::String(r.curIsCrop ? "crop" : "ref"), Source(opt, "cur") + notRecorded},
        {"aperture_mode", Whole(r.aperture), Source(opt, "aperture") + notRecorded},
        {"module_layout", Whole(r.layout), Source(opt, "layout") + notRecorded},
        {"calibration_count", Whole(r.calibCount), Source(opt, "calib-count") + notRecorded},
        {"calibration_offset_sensor_px", Two(r.calibX, r.calibY), Source(opt, "calib-offset") + notRecorded},
        {"usesoft_switch", Whole(opt.switches.useSoft), Source(opt, "usesoft") + notRecorded},
        {"close_switch", Whole(opt.switches.close), Source(opt, "close") + notRecorded},
        {"reference_sensor",
         r.hasRefRaw ? Two(r.refRaw.width, r.refRaw.height)
                     : JsonValue::String("by camera id (main 4000x3000, wide 4608x3456, tele 3264x2448)"),
         Source(opt, "ref-raw") + notRecorded},
    };
    // The inferred entries follow the fixed ones, in the order InferredOptions lists them, and
    // without the note about the dumps, since each brings its own explanation.
    for (const AssumedOption &inferred : InferredOptions(opt, a)) {
        options.push_back(inferred);
    }
    return options;
}

// Gathers what a summary says about its origin. Call it once the replay has counted its frames:
// AssumedOptions turns the counts in `assumed` into values here, and later changes to them would
// not reach the context.
SummaryContext ReplaySummaryContext(const ReplayOptions &opt, const FrameAssumptions &assumed,
                                    const std::vector<RunInfo> &runs, const std::vector<std::string> &warnings)
{
    SummaryContext context;
    context.tool = ReplayTool().name;
    context.commandLine = opt.commandLine;
    context.assumed = AssumedOptions(opt, assumed);
    context.runs = runs;
    context.tuning = TuningJson(opt);
    context.warnings = warnings;
    return context;
}

} // namespace TreskTools
