// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The options a replay assumed, in words.
 */
#include "tools/replay/assumed_options.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace TreskTools {
namespace {

/* A value as the user typed it: "1.1" rather than the float's 17 digits. */
std::string ShortNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

/* "1 on all 8 frames", "1 on 3 of 8 frames, 0 on the others". */
std::string PerFrameText(int on, int frames)
{
    if (on == 0 || on == frames) {
        return std::string(on == 0 ? "0" : "1") + " on all " + std::to_string(frames) + " frames";
    }
    return "1 on " + std::to_string(on) + " of " + std::to_string(frames) + " frames, 0 on the others";
}

std::string SizeText(HalCamera::Point2D size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

/* How an option's value came about: given, or its default. */
std::string Source(const ReplayOptions &opt, const char *option)
{
    const bool given = std::find(opt.given.begin(), opt.given.end(), option) != opt.given.end();
    return (given ? std::string("--") + option + " given" : std::string("default of --") + option);
}

/* The macro mode and softOrbEnable as given, or as inferred frame by frame. */
std::vector<AssumedOption> InferredOptions(const ReplayOptions &opt, const FrameAssumptions &a)
{
    const RecordOptions &r = opt.record;
    const std::string aspect = ShortNumber(opt.tuning.matching.ownPreviewAspectDifference);
    return {
        r.macro >= 0 ? AssumedOption {"macro_mode", std::to_string(r.macro), Source(opt, "macro")}
                     : AssumedOption {"macro_mode", PerFrameText(a.macroOn, a.frames),
                                      "inferred from the camera pair (1 for wide and tele): --macro auto"},
        r.softOrb >= 0 ? AssumedOption {"soft_orb_enable", std::to_string(r.softOrb), Source(opt, "soft-orb")}
                       : AssumedOption {"soft_orb_enable", PerFrameText(a.softOrbOn, a.frames),
                                        "inferred: 1 on frames whose software results changed from the frame "
                                        "before (--soft-orb auto)"},
        {"own_preview", std::to_string(a.ownPreview) + " of " + std::to_string(a.frames) + " frames",
         "inferred: a camera whose recorded window differs from the preview's aspect by " + aspect + " or more"},
        {"crop_region", "per frame", "chosen so that the library's window function gives the recorded window"},
        {"homo_matrix", "retMatrix", "the dumps hold no homoMatrix; the host's retMatrix is played back instead"},
    };
}

} // namespace

std::vector<AssumedOption> AssumedOptions(const ReplayOptions &opt, const FrameAssumptions &a)
{
    const RecordOptions &r = opt.record;
    const std::string notRecorded = "; the dumps do not record it";
    std::vector<AssumedOption> options = {
        {"zoom_factor", ShortNumber(r.zoom), Source(opt, "zoom") + notRecorded + " (frames.csv leaves it empty)"},
        {"preview_size", SizeText(r.preview), Source(opt, "preview") + notRecorded},
        {"during_t", std::to_string(r.during), Source(opt, "during") + notRecorded + " (the switch state)"},
        {"current_camera", r.curIsCrop ? "crop" : "ref", Source(opt, "cur") + notRecorded},
        {"aperture_mode", std::to_string(r.aperture), Source(opt, "aperture") + notRecorded},
        {"module_layout", std::to_string(r.layout), Source(opt, "layout") + notRecorded},
        {"calibration_count", std::to_string(r.calibCount), Source(opt, "calib-count") + notRecorded},
        {"calibration_offset_sensor_px", std::to_string(r.calibX) + "," + std::to_string(r.calibY),
         Source(opt, "calib-offset") + notRecorded},
        {"usesoft_switch", std::to_string(opt.switches.useSoft), Source(opt, "usesoft") + notRecorded},
        {"close_switch", std::to_string(opt.switches.close), Source(opt, "close") + notRecorded},
        {"reference_sensor",
         r.hasRefRaw ? SizeText(r.refRaw) : "by camera id (main 4000x3000, wide 4608x3456, tele 3264x2448)",
         Source(opt, "ref-raw") + notRecorded},
    };
    for (const AssumedOption &inferred : InferredOptions(opt, a)) {
        options.push_back(inferred);
    }
    return options;
}

} // namespace TreskTools
