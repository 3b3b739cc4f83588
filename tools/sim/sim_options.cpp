// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The options of tresk-sim and how they are read.
 */
#include "tools/sim/sim_options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/command_line.h"
#include "cli/visible_text.h"
#include "interface/tresk_algo_identity.h"
#include "tools/runner/log_collector.h"
#include "tools/sim/opencv_setup.h"

namespace TreskTools {
namespace {

// Checks the command line against an option table, turns it into SimOptions, and reads the
// photographs it names. ParseSimOptions opens no image; LoadScenes works afterwards on the same
// object, since it needs sceneArg, and appends to opt.scenes. Either one returning false means the
// tool must stop, but only ParseSimOptions supplies an exit code, so the caller chooses the one
// for an unreadable scene.
constexpr int MAX_FRAMES = 100000;
// Printed when a scene fails to load; the scene row of the table below repeats this wording, so
// change both together.
constexpr const char *SCENES_ACCEPTED = "building | fruits | all, or an image FILE";

// The option names are the keys ParseSimOptions looks up, so renaming a row means changing the
// lookup too. Defaults in the help texts are only words: the values that take effect are the
// fallbacks passed there. The two numbers after an INT's help are its bounds, so --frames runs
// from 1 to 100000 and --frame from 0 to 99999.
const TreskCli::ToolInfo TOOL = {
    "tresk-sim",
    "[options]",
    "Runs a zoom sweep per camera combination through the library and checks the crop offset against the\n"
    "built-in misalignment. Writes OUT/report-<combo>-<scene>.png (of frame N, default the middle one),\n"
    "OUT/<combo>-<scene>-soft<N>/report.html and summary.json per run, OUT/index.html, OUT/summary.json and\n"
    "OUT/frames.csv.",
    {
        {"scene", TreskCli::ValueKind::TEXT, "NAME", "building | fruits | all, or an image FILE (building)"},
        {"combo", TreskCli::ValueKind::CHOICE, "NAME", "camera combination (all)", 0, 0,
         "main-tele|main-wide|wide-tele|all"},
        {"soft", TreskCli::ValueKind::CHOICE, "1|0|both", "softOrbEnable of the runs (both)", 0, 0, "1|0|both"},
        {"frames", TreskCli::ValueKind::INT, "N", "frames per sweep (24)", 1, MAX_FRAMES},
        {"frame", TreskCli::ValueKind::INT, "N", "the frame the PNG reports draw (the middle one)", 0, MAX_FRAMES - 1},
        {"out", TreskCli::ValueKind::TEXT, "DIR", "reports and frames.csv (out)"},
        {"dump", TreskCli::ValueKind::TEXT, "DIR", "the library's dump files, in DIR/<combo>-<scene>-soft<N>/"},
        {"force", TreskCli::ValueKind::FLAG, "", "write into non-empty OUT and DUMP, replacing this tool's files"},
        {"log-level", TreskCli::ValueKind::CHOICE, "LEVEL", "library log lines echoed to stderr (error)", 0, 0,
         "debug|info|error"},
        {"quiet", TreskCli::ValueKind::FLAG, "", "no per-frame table; on a terminal one progress line instead"},
    },
    0,
    0,
    "",
    "A run passes when every settled frame (from the third of a sweep on) has an offset within the combination's\n"
    "tolerance; the exit code is 1 when one does not.\n",
    "exit codes: 0 success, 1 a result outside its tolerance or a run without a settled frame, 2 usage error or a\n"
    "non-empty OUT or DUMP (see --force), 3 a scene image that cannot be read, or OUT, DUMP or a report that cannot\n"
    "be written\n",
    TreskAlgoIdentity,
};

/* Why `path` cannot be opened, in the user's terms; empty when it can. */
std::string OpenProblem(const std::string &path, bool embedded)
{
    // A trial open, because errno gives a reason that an empty image from the decoder cannot.
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) {
        (void)std::fclose(file);
        return "";
    }
    // Saved at once, before building the message can make a library call that overwrites errno.
    const int error = errno;
    // Only for names the user typed, where a misspelt scene name ends up as well. A missing
    // embedded photograph is reported with its path instead, which the user has not seen.
    if (!embedded && error == ENOENT) {
        return "no such scene or image file";
    }
    return (embedded ? "the embedded photograph " + path + ": " : "cannot open: ") + std::strerror(error);
}

/* One scene: an embedded photograph by name, or an image file; false with the message printed. */
bool LoadScene(const std::string &sceneArg, std::vector<Scene> &scenes)
{
    // The match is exact, so an image file that is itself called "fruits" has to be given as
    // "./fruits".
    const bool embedded = sceneArg == "building" || sceneArg == "fruits";
    const std::string path = embedded ? std::string(TRESK_TESTDATA_DIR) + "/" + sceneArg + ".jpg" : sceneArg;
    std::string problem = OpenProblem(path, embedded);
    cv::Mat grey;
    if (problem.empty()) {
        grey = ReadGreyImage(path);
        problem = grey.empty() ? "not an image OpenCV can read" : "";
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "tresk-sim: --scene %s: %s (accepted: %s)\n", TreskCli::Visible(sceneArg).c_str(),
                     problem.c_str(), SCENES_ACCEPTED);
        return false;
    }
    // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, which keeps the whole
    // string. The name is then cut at its first dot: "shots/desk.v2.jpg" becomes "desk".
    std::string name = embedded ? sceneArg : path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    scenes.push_back({name, grey});
    return true;
}

} // namespace

bool ParseSimOptions(int argc, char **argv, SimOptions &opt, int &exitCode)
{
    TreskCli::ParsedArgs args;
    const TreskCli::ParseResult parsed = TreskCli::ParseCommandLine(TOOL, argc, argv, args);
    exitCode = parsed.exitCode;
    if (!parsed.run) {
        return false;
    }
    opt.sceneArg = args.Text("scene", "building");
    const std::string combo = args.Text("combo", "all");
    for (const Combination &c : Combinations()) {
        if (combo == "all" || combo == c.name) {
            // Keeps the address of an element of Combinations(), so those elements must outlive
            // opt. The runs follow the order of that list.
            opt.combos.push_back(&c);
        }
    }
    const std::string soft = args.Text("soft", "both");
    // The order matters: "both" runs 1 before 0, and the report's series are added in the same
    // order.
    opt.softModes = soft == "both" ? std::vector<int> {1, 0} : std::vector<int> {soft == "0" ? 0 : 1};
    opt.frames = args.Int("frames", DEFAULT_SWEEP_FRAMES);
    // -1 marks a missing --frame; the simulator then draws frames / 2, which is frame 12 of the
    // default 24.
    opt.pngFrame = args.Int("frame", -1);
    opt.outDir = args.Text("out", "out");
    opt.dumpDir = args.Text("dump", "");
    opt.force = args.Has("force");
    opt.logLevel = EchoLevelFromName(args.Text("log-level", "error"));
    opt.quiet = args.Has("quiet");
    opt.summary.tool = TOOL.name;
    opt.summary.commandLine = CommandLineOf(argc, argv);
    // The table can bound --frame only by a constant, so the check against the actual sweep length
    // happens here. With --frames 10, --frame 9 is accepted and --frame 10 is a usage error.
    if (args.Has("frame") && opt.pngFrame >= opt.frames) {
        std::fprintf(stderr, "tresk-sim: --frame %d: the PNG can draw frames 0 to %d of a %d-frame sweep\n",
                     opt.pngFrame, opt.frames - 1, opt.frames);
        exitCode = TreskCli::EXIT_USAGE;
        return false;
    }
    return true;
}

bool LoadScenes(SimOptions &opt)
{
    const std::vector<std::string> names = opt.sceneArg == "all" ? std::vector<std::string> {"building", "fruits"}
                                                                 : std::vector<std::string> {opt.sceneArg};
    for (const std::string &name : names) {
        // Stops at the first failure; scenes loaded before it stay in opt.scenes.
        if (!LoadScene(name, opt.scenes)) {
            return false;
        }
    }
    return true;
}

} // namespace TreskTools
