// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The built tools against a table of command lines: exit code and a part of what each prints. The steps run in
 * order in one scratch directory, so later ones see what earlier ones wrote (a simulator dump, then its replay).
 */
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "testkit/host_probes.h"

namespace {

constexpr int NOBODY_ID = 65534; /* user and group "nobody" */

struct Step {
    const char *tool; /* "sim", "replay", or "sh" for a shell command that prepares the next steps */
    const char *args; /* shell words; $T is the scratch directory, $SIM the simulator, $REPLAY the replay */
    int exitCode;
    const char *stdoutPart;
    const char *stderrPart;
    bool noWork = false;      /* nothing on standard output: the tool stopped before its first frame */
    bool wholeStderr = false; /* stderrPart is all of standard error: nothing else, from OpenCV either, leaks */
};

const Step STEPS[] = {
    {"sim", "--help", 0, "usage: tresk-sim [options]", ""},
    {"sim", "-h", 0,
     "\nexit codes: 0 success, 1 a result outside its tolerance or a run without a settled frame, 2 usage error or "
     "a\nnon-empty OUT or DUMP (see --force), 3 a scene image that cannot be read, or OUT, DUMP or a report that "
     "cannot\nbe written\n",
     ""},
    {"replay", "--help", 0, "3 an input that cannot be read, or OUT or a report that cannot be written\n", ""},
    {"sim", "--version", 0, "tresk-sim: tresk_algo ", ""},
    {"sim", "--frames --quiet", 2, "", "tresk-sim: missing value for --frames"},
    {"sim", "--frames -3", 2, "", "--frames: -3 is out of range (accepted: an integer from 1 to 100000)"},
    {"sim", "--zoom 2", 2, "", "unknown option --zoom"},
    {"sim", "--frames 3 --frame 3 --out $T/f", 2, "", "--frame 3: the PNG can draw frames 0 to 2"},
    {"sim", "--scene $T/absent.jpg --out $T/none", 3, "", "--scene $T/absent.jpg: no such scene or image file"},
    {"sim", "--scene fruit --out $T/none", 3, "",
     "tresk-sim: --scene fruit: no such scene or image file (accepted: building | fruits | all, or an image FILE)\n",
     true, true},
    {"sh", "printf '# notes\\n' >$T/notes.md", 0, "", ""}, /* a file that exists and is no image */
    {"sim", "--scene $T/notes.md --out $T/none", 3, "",
     "tresk-sim: --scene $T/notes.md: not an image OpenCV can read (accepted: building | fruits | all, or an image "
     "FILE)\n",
     true, true},
    {"sh", "printf '\\377\\330\\377\\340 cut short' >$T/cut.jpg", 0, "", ""},
    {"sim", "--scene $T/cut.jpg --out $T/none", 3, "",
     "tresk-sim: --scene $T/cut.jpg: not an image OpenCV can read (accepted: building | fruits | all, or an image "
     "FILE)\n",
     true, true},
    {"sim", "--frames 1 --combo main-tele --soft 1 --out $T/one --quiet", 1, "nothing settled: 1 frame", ""},
    {"sim", "--frames 1 --combo main-tele --soft 1 --out $T/one --quiet", 2, "", "$T/one: directory is not empty"},
    {"sim", "--frames 3 --combo main-tele --soft 1 --out $T/sim --dump $T/dump --quiet --log-level debug", 0, "PASS",
     "D C02BA1/TreskAlgo: "},
    {"replay", "", 2, "", "tresk-replay: missing DIR"},
    {"replay", "$T/absent", 3, "", "$T/absent: no such directory"},
    {"replay", "$T/sim/frames.csv", 3, "", "$T/sim/frames.csv: not a directory"},
    {"replay", "$T/empty", 3, "", "$T/empty: directory is empty"},
    {"replay", "$T/one", 3, "", "$T/one: no dump files"},
    {"replay", "$T/dump --preview 0x1080", 2, "", "--preview: 0x1080 is out of range"},
    {"replay", "$T/dump --out $T/r1 --quiet", 0, "tolerance   6.0  PASS", "", false, true},
    {"replay", "$T/dump --out $T/r1 --quiet", 2, "", "$T/r1: directory is not empty"},
    {"replay", "$T/dump --out $T/r1 --quiet --force --compare $T/sim/frames.csv", 0, "3 dumped frames, 0 differ", ""},
    {"replay", "$T/dump --out $T/r2 --compare $T/absent.csv", 3, "", "$T/absent.csv: cannot open"},
    {"replay", "$T/dump --out $T/r3 --frame 99 --quiet", 2, "",
     "tresk-replay: --frame 99: no run has frame 99 (main-tele-building-soft1: 0 to 2)\n", true, true},
    /* The table's reason comes from the trace; the summary needs no truth; the replay does not make up a zoom. */
    {"replay", "$T/dump --out $T/r5", 0, "  measured newest         lone candidate: lone candidate points ", ""},
    {"sh", "cp -r $T/dump $T/noargs && rm $T/noargs/*.args && $REPLAY $T/noargs --out $T/r6 --quiet", 0,
     "\nmain-tele-building-soft1: 3 frames, valid 100.0 %, held 0.0 %, settling frame ", ""},
    {"sh",
     "test -s $T/r6/summary.json && test -s $T/r6/main-tele-building-soft1/summary.json && "
     "awk -F, 'FNR == 2 { print \"zoom[\" $3 \"] outcome[\" $21 \"]\" }' $T/r6/frames.csv $T/sim/frames.csv",
     0, "zoom[] outcome[measured newest]\nzoom[2.95000005] outcome[measured newest]\n", ""},
    {"sh", "cp -r $T/dump $T/crlf && sed -i 's/$/\\r/' $T/crlf/*/ORB_res* $T/crlf/*.args", 0, "", ""},
    {"sh", "sed 's/$/\\r/' $T/sim/frames.csv >$T/crlf.csv", 0, "", ""},
    {"sh", "cd $T && $SIM --frames 3 --combo main-tele --soft 1 --out rel --quiet", 0,
     "\nreports (index.html), frames.csv in $T/rel/\n", ""},
    /* --quiet: no progress line into a file; one line, rewritten in place, on a terminal (script gives it one). */
    {"sim", "--frames 3 --combo main-tele --soft 1 --out $T/q1 --quiet", 0, "PASS", "", false, true},
    {"sh", "script -qec '$SIM --frames 3 --combo main-tele --soft 1 --out $T/q2 --quiet' /dev/null </dev/null", 0,
     "\r\033[Kmain-tele-building-soft1: frame 3 of 3\r\r\033[Ksummary", ""},
    {"replay", "$T/crlf --out $T/r4 --quiet", 0, "tolerance   6.0  PASS", ""},
    {"replay", "$T/crlf --out $T/r4 --quiet --force --compare $T/crlf.csv", 0, "3 dumped frames, 0 differ", ""},
    /* A frame whose file is damaged is unreadable, named once at the end; a frame without any file is a gap. */
    {"sh",
     "cp -r $T/dump/main-tele-building-soft1 $T/dmg && truncate -s 100 $T/dmg/ORB_right*_0001_* && "
     "rm $T/dmg/ORB_*_0002_* && cp $T/dump/main-tele-building-soft1/ORB_*_0002_* $T/dmg/ && "
     "$REPLAY $T/dmg --out $T/r7 --quiet --frame 0 >$T/dmg.txt 2>&1; echo rc=$?; grep -c 'gap:' $T/dmg.txt; "
     "grep -c 'ORB_right.*_0001_.*: truncated: 100 bytes' $T/dmg.txt; "
     "grep -c 'tresk-replay: 1 file or folder could not be read or replayed (the rest was):' $T/dmg.txt",
     0, "rc=3\n0\n1\n1\n", ""},
    {"sh", "rm $T/dmg/ORB_*_0001_* && $REPLAY $T/dmg --out $T/r8 --quiet --frame 0", 0,
     "dmg: gap: no frame 1 between frames 0 and 2\n", ""},
    /* What-if: unknown names and values out of range are refused with what is accepted. */
    /* A run of one frame and one file left out read as a person would write them. */
    {"sh",
     "mkdir $T/single && cp $T/dump/main-tele-building-soft1/ORB_*_0000_* $T/single/ && "
     "$REPLAY $T/single --out $T/r9 >$T/single.txt && grep -c ' 1 frames\\b\\|: 1 frames' $T/single.txt; "
     "grep -c 'single: 1 frame\\(,\\|$\\)' $T/single.txt",
     0, "0\n2\n", ""},
    /* A RUN.args of another camera pair than its dumps: its truth is not theirs; replayed without, and said so. */
    {"sh",
     "cp -r $T/dump $T/wrong && printf -- '--truth 37,-22\\n--combo main-wide\\n' "
     ">$T/wrong/main-tele-building-soft1.args && $REPLAY $T/wrong --out $T/r10 --quiet >$T/wrong.txt 2>&1; "
     "echo rc=$?; grep -c '^tresk-replay: warning: .*/wrong/main-tele-building-soft1.args: --combo main-wide, but "
     "its dump files are of main-tele: replayed without its truth and tolerance$' $T/wrong.txt; "
     "grep -c 'PASS\\|FAIL' $T/wrong.txt; grep -c 'replayed without its truth' "
     "$T/r10/main-tele-building-soft1/report.html $T/r10/index.html",
     0, "rc=0\n1\n0\n$T/r10/main-tele-building-soft1/report.html:1\n$T/r10/index.html:1\n", ""},
    /* --list-settings prints the settings alone: with anything else it is refused before any work. */
    {"replay", "--list-settings $T/dump", 2, "", "tresk-replay: --list-settings takes no other argument\n", true, true},
    {"replay", "--list-settings --jobs 2", 2, "", "tresk-replay: --list-settings takes no other argument\n", true,
     true},
    {"replay", "--list-settings", 0,
     "\nransac.strict_threshold_px              3                     matching-image px   a number from 0 to 1000\n"
     "    reprojection distance of an inlier when enough filtered pairs remain\n",
     ""},
    {"replay", "$T/dump --out $T/w1 --set ransac.strict_threshold_px=5000", 2, "",
     "tresk-replay: --set ransac.strict_threshold_px=5000: 5000 is out of range (accepted: a number from 0 to 1000, "
     "matching-image px)\n",
     true, true},
    {"replay", "$T/dump --out $T/w1 --set ransac.strict=1", 2, "",
     "no tuning value is named ransac.strict (accepted: ransac.iteration_budget, ", true},
    {"replay", "$T/dump --out $T/w1 --set offset.agree_count=2.5", 2, "",
     "2.5 is not a whole number (accepted: an integer from 1 to 6, entries)", true},
    {"replay", "$T/dump --out $T/w2 --quiet --set offset.agree_count=3", 0,
     "main-tele-building-soft1: offset.agree_count=3: against the default tuning: 3 frames paired, 1 differ "
     "(outcome 1, deciding check 1, offset 1, validity 1)",
     ""},
    {"sh",
     "grep -c '\"what_if\"' $T/w2/summary.json $T/w2/main-tele-building-soft1/summary.json && "
     "test -s $T/w2/frames-default.csv",
     0, "summary.json:1\n", ""},
    /* A tuning file: written from a what-if without replaying, replayed to the same frames as its --set. */
    {"replay", "--write-tuning $T/t.yaml --set offset.agree_count=3", 0, "", "", true, true},
    {"sh", "grep '^    agree_count: 3  # default 2; --set$' $T/t.yaml", 0, "agree_count", ""},
    {"replay", "$T/dump --out $T/w3 --quiet --tuning $T/t.yaml", 0, "main-tele-building-soft1: $T/t.yaml (no name, ",
     ""},
    {"sh",
     "python3 -c \"import csv, sys; f = [[{k: v for k, v in r.items() if k != 'ransac_time_us'} for r in "
     "csv.DictReader(open(p))] for p in sys.argv[1:]]; print('same' if f[0] == f[1] else 'differ')\" "
     "$T/w2/frames.csv $T/w3/frames.csv && grep -c 't.yaml (no name, ' $T/w3/main-tele-building-soft1/report.html "
     "&& grep -c '\"tuning_file\"' $T/w3/summary.json",
     0, "same\n1\n1\n", ""},
    {"sh", "printf 'version: 1\\nsettings:\\n  offset:\\n    agree_count: 9\\n' >$T/bad.yaml", 0, "", ""},
    {"replay", "$T/dump --out $T/w4 --tuning $T/bad.yaml", 2, "",
     "tresk-replay: --tuning $T/bad.yaml:4: offset.agree_count: 9 is out of range (accepted: an integer from 1 to 6, "
     "entries)\n",
     true, true},
    {"sh", "test ! -e $T/w4", 0, "", ""},
    {"replay", "$T/dump --out $T/w4 --tuning $T/absent.yaml", 3, "", "--tuning $T/absent.yaml: cannot be read", true},
    {"replay", "$T/dump --out $T/w4 --tuning $T/t.yaml --shipped-tuning", 2, "",
     "--tuning and --shipped-tuning: give one tuning to replay", true},
    {"replay", "$T/dump --out $T/w4 --set offset.agree_count=3 --set offset.agree_count=4", 2, "",
     "offset.agree_count is set twice (also offset.agree_count=3): give each name once", true},
    {"replay", "$T/dump --out $T/w4 --set ransac.strict_threshold_px=0x10", 2, "", "\"0x10\" is not a decimal number",
     true},
    /* A comparison pairs runs by name; other runs are refused, naming what did not match. */
    {"replay", "$T/dump --out $T/c1 --quiet --compare-with $T/sim", 0,
     "main-tele-building-soft1: against $T/sim/frames.csv: 3 frames paired, 0 differ", ""},
    {"replay", "$T/dump --out $T/c2 --quiet --compare-with $T/w2", 0,
     "against $T/w2/frames.csv: 3 frames paired, 1 "
     "differ",
     ""},
    {"sim", "--frames 3 --combo main-wide --soft 1 --out $T/simw --dump $T/dumpw --quiet", 0, "PASS", ""},
    {"replay", "$T/dump --out $T/c3 --compare-with $T/simw/frames.csv", 2, "",
     "tresk-replay: $T/simw/frames.csv: no run named main-tele-building-soft1 (it has main-wide-building-soft1): "
     "not the runs replayed, refused\n",
     true, true},
    {"replay", "$T/dump --out $T/c3 --compare $T/simw/frames.csv", 2, "", "no run named main-tele-building-soft1",
     true},
    /* Two sessions in one folder: the camera pair changes (and the counter starts again, a new process). */
    {"sh", "mkdir -p $T/mixed/phone && cp $T/dump/*/ORB_* $T/dumpw/*/ORB_* $T/mixed/phone/", 0, "", ""},
    {"replay", "$T/mixed --out $T/m1 --quiet", 0, "; a new run: the camera pair changed\n", ""},
    {"sh", "ls $T/m1 | grep -c '^phone-main-\\(tele\\|wide\\)-[0-9]\\{6\\}\\.[0-9]\\{3\\}$'", 0, "2\n", ""},
    /* The same output for any number of jobs; a progress line only on a terminal. */
    {"sh",
     "$REPLAY $T/mixed --out $T/j1 --jobs 1 >$T/j1.txt 2>&1; $REPLAY $T/mixed --out $T/j3 --jobs 3 >$T/j3.txt 2>&1; "
     "python3 " TRESK_TOOLS_TEST_DIR "/same_replay_output.py $T/j1.txt $T/j3.txt $T/j1 $T/j3",
     0, "same\n", ""},
    /* --summary-only: the printed text, rows and summaries of the full replay, without a picture, page or drill-down;
       a what-if with a damaged frame the same. */
    {"sh",
     "$REPLAY $T/mixed --out $T/s1 --summary-only --jobs 2 >$T/s1.txt 2>&1; "
     "python3 " TRESK_TOOLS_TEST_DIR "/same_replay_output.py $T/j1.txt $T/s1.txt $T/j1 $T/s1 && "
     "find $T/s1 -name '*.html' -o -name '*.png' -o -name frames | wc -l",
     0, "same\n0\n", ""},
    {"sh",
     "cp -r $T/dump/main-tele-building-soft1 $T/dmg2 && truncate -s 100 $T/dmg2/ORB_right*_0001_* && "
     "$REPLAY $T/dmg2 --out $T/s2 --set offset.agree_count=3 >$T/s2.txt 2>&1; echo rc=$?; "
     "$REPLAY $T/dmg2 --out $T/s3 --set offset.agree_count=3 --summary-only >$T/s3.txt 2>&1; echo rc=$?; "
     "python3 " TRESK_TOOLS_TEST_DIR "/same_replay_output.py $T/s2.txt $T/s3.txt $T/s2 $T/s3",
     0, "rc=3\nrc=3\nsame\n", ""},
    {"replay", "$T/dump --out $T/s4 --summary-only --frame 1", 2, "",
     "tresk-replay: --frame picks the frame of the PNG report, which --summary-only does not draw\n", true, true},
    /* A sweep: bad input refused before any work with what is accepted; figures only, as its points' --set replays
       give them; progress on a terminal only. */
    {"replay", "$T/mixed --out $T/x1 --sweep nosuch.name=1:2:1", 2, "",
     "tresk-replay: --sweep nosuch.name=1:2:1: no tuning value is named nosuch.name", true},
    {"replay", "$T/mixed --out $T/x1 --sweep offset.agree_count=1:9:1", 2, "",
     "tresk-replay: --sweep offset.agree_count=1:9:1: TO 9 is out of range (accepted: an integer from 1 to 6, "
     "entries)\n",
     true, true},
    {"replay", "$T/mixed --out $T/x1 --sweep offset.agree_count=1:4:0", 2, "", "STEP 0 never reaches TO", true},
    {"replay", "$T/mixed --out $T/x1 --sweep offset.agree_count=1.5:4:1", 2, "", "FROM 1.5 is not a whole number",
     true},
    {"replay", "$T/mixed --out $T/x1 --sweep ransac.strict_threshold_px=0:1000:0.01", 2, "",
     "gives 100001 points, more than the 10000 a sweep allows", true},
    {"replay", "$T/mixed --out $T/x1 --sweep offset.agree_count=1:2:1 --sweep-point 3", 2, "",
     "tresk-replay: --sweep-point 3: the sweep has points 1 to 2\n", true, true},
    {"replay", "$T/mixed --out $T/x1 --sweep offset.agree_count=1:2:1 --compare-with $T/sim", 2, "",
     "--compare-with does not combine with --sweep", true},
    {"sh", "test ! -e $T/x1 && echo untouched", 0, "untouched\n", ""},
    {"replay", "$T/mixed --out $T/sw1 --sweep offset.agree_count=1:3:1 --quiet", 0,
     "sweep: 4 tunings, 24 frame replays in ", "", false, true},
    {"sh",
     "$REPLAY $T/mixed --out $T/sp3 --sweep offset.agree_count=1:3:1 --sweep-point 3 >$T/sp3.txt 2>&1; "
     "$REPLAY $T/mixed --out $T/set3 --set offset.agree_count=3 >$T/set3.txt 2>&1; "
     "python3 " TRESK_TOOLS_TEST_DIR "/same_replay_output.py $T/sp3.txt $T/set3.txt $T/sp3 $T/set3 && "
     "python3 -c \"import json; s = json.load(open('$T/sw1/sweep.json'))['points'][2]['figures']; "
     "r = json.load(open('$T/set3/summary.json')); "
     "t = lambda v: {k: t(x) for k, x in v.items() if k != 'ransac_time_us'} if isinstance(v, dict) else "
     "[t(x) for x in v] if isinstance(v, list) else v; "
     "print(t(s) == t({k: r[k] for k in s}))\"",
     0, "same\nTrue\n", ""},
    /* A sweep over a run with a damaged frame: the other frames give the figures, the file is named, exit code 3. */
    {"sh",
     "$REPLAY $T/dmg2 --out $T/sw3 --sweep offset.agree_count=1:2:1 --quiet >/dev/null 2>$T/sw3.txt; echo rc=$?; "
     "grep -c 'truncated: 100 bytes' $T/sw3.txt; python3 -c \"import json; s = json.load(open('$T/sw3/sweep.json')); "
     "print(len(s['unreadable']), [p['figures']['frames'] for p in s['points']])\"",
     0, "rc=3\n1\n1 [2, 2]\n", ""},
    /* A point written as a tuning file replays to the point's frames. */
    {"replay", "--sweep offset.agree_count=1:3:1 --write-tuning $T/p.yaml", 2, "",
     "tresk-replay: --write-tuning with --sweep writes one point's tuning: give --sweep-point K\n", true, true},
    {"sh",
     "$REPLAY --sweep offset.agree_count=1:3:1 --sweep-point 3 --write-tuning $T/p3.yaml && grep agree_count: "
     "$T/p3.yaml "
     "&& $REPLAY $T/mixed --tuning $T/p3.yaml --out $T/t3 --quiet >/dev/null && python3 -c \"import sys; "
     "sys.path.insert(0, '" TRESK_TOOLS_TEST_DIR "'); import same_replay_output as s; "
     "print(s.frames('$T/t3/frames.csv') == s.frames('$T/set3/frames.csv'))\"",
     0, "    agree_count: 3  # default 2; --sweep point 3\nTrue\n", ""},
    {"sh", "script -qec '$REPLAY $T/mixed --out $T/sw2 --sweep offset.agree_count=1:3:1 --quiet' /dev/null </dev/null",
     0, "\r\033[Ktresk-replay: ", ""},
    {"sh", "script -qec '$REPLAY $T/mixed --out $T/p1 --quiet' /dev/null </dev/null", 0,
     "\r\033[Ktresk-replay: 2/2 runs, 6/6 frames, ", ""},
    /* Every summary written above follows the schema: simulator, replay, what-if, comparison, two sessions, and the
       sweeps' sweep.json; the manual's reader of each kind runs on it. */
    {"sh",
     "python3 " TRESK_TOOLS_TEST_DIR "/summary_schema.py " TRESK_SUMMARY_SCHEMA
     " $T/sim $T/r1 $T/r6 $T/w2 $T/c1 $T/c2 $T/m1 $T/r10 $T/sw1/sweep.json $T/sw3/sweep.json",
     0, "valid 19\n", ""},
    /* A comparison records who wrote its baseline, from the summary.json beside the CSV. */
    {"sh",
     "python3 -c \"import json; b = json.load(open('$T/c1/summary.json'))['comparison']['baseline']; "
     "print(b['folder'], b['tool'], b['command_line'][1:3], b['version'] is not None)\"",
     0, "$T/sim tresk-sim ['--frames', '3'] True\n", ""},
};

/*
 * A device folder: one camera process dumped three sessions, so the dump counter goes on from run to run (0 to 2,
 * 3 to 5, 6 to 8) and each run is named after its first frame's time. $RUN(pair) stands for a run's name.
 */
const Step DEVICE_FOLDER_STEPS[] = {
    {"sim", "--frames 3 --combo all --soft 1 --out $T/sim --dump $T/dump --quiet", 0, "PASS", ""},
    {"sh", "mkdir $T/device && cp $T/dump/*/ORB_* $T/device/ && ls $T/device | grep -c '^ORB_res'", 0, "9\n", ""},
    {"replay", "$T/device --out $T/r1 --quiet", 0, "; a new run: the camera pair changed\n", ""},
    /* A frame is a dump counter within the folder, or a run's name and its frame; checked before any work. */
    {"replay", "$T/device --out $T/f1 --frame 4 --quiet", 0, "device-main-wide-", "", false, true},
    {"replay", "$T/device --out $T/f2 --frame 99 --quiet", 2, "",
     "tresk-replay: --frame 99: no run has frame 99 ($RUN(main-tele): 0 to 2; $RUN(main-wide): 3 to 5; "
     "$RUN(wide-tele): 6 to 8)\n",
     true, true},
    {"replay", "$T/device --out $T/f3 --frame $RUN(main-wide):4 --quiet", 0, "", "", false, true},
    {"replay", "$T/device --out $T/f4 --frame $RUN(main-wide):1 --quiet", 2, "",
     "tresk-replay: --frame $RUN(main-wide):1: $RUN(main-wide) has no frame 1 (it has 3 to 5)\n", true, true},
    {"replay", "$T/device --out $T/f5 --frame phone:1 --quiet", 2, "",
     "tresk-replay: --frame phone:1: no run is named phone (the runs: $RUN(main-tele), $RUN(main-wide), "
     "$RUN(wide-tele))\n",
     true, true},
    {"replay", "$T/device --out $T/f6 --frame 4x --quiet", 2, "",
     "tresk-replay: --frame 4x: not a frame (accepted: N, a dump counter, or RUN:N, a run's name and its frame)\n",
     true, true},
    {"sh", "ls $T | grep -c '^f[2456]$'", 1, "0\n", ""}, /* refused before its output folder was made */
    /* The same session copied into two folders is replayed twice, and said so, naming both. */
    {"sh",
     "mkdir -p $T/copies/phone $T/copies/backup && cp $T/device/* $T/copies/phone/ && "
     "cp $T/device/*_000[345]_* $T/copies/backup/",
     0, "", ""},
    {"sh",
     "$REPLAY $T/copies --out $T/d1 --quiet >/dev/null 2>$T/copies.txt; echo rc=$?; "
     "grep -c '^tresk-replay: warning: backup and phone-main-wide-.* hold the same session (main-wide, 3 frames "
     "from .*): each is replayed and counted$' $T/copies.txt; grep -c 'hold the same session' $T/d1/index.html",
     0, "rc=0\n1\n1\n", ""},
};

/*
 * A replay stopped by a signal: its workers stop with it, nothing is written after the tool has exited, and the
 * folder says it is incomplete, so that a later replay into it (and a merge) says so instead of mixing output.
 */
const Step SIGNAL_STEPS[] = {
    {"sim", "--frames 20 --combo main-tele --soft 1 --out $T/sim --dump $T/dump --quiet", 0, "PASS", ""},
    {"sh", "for c in 1 2 3 4 5 6; do mkdir -p $T/many/c$c && cp $T/dump/*/ORB_* $T/many/c$c/; done", 0, "", ""},
    {"sh",
     "for sig in TERM INT; do env --default-signal=INT $REPLAY $T/many --out $T/$sig --quiet --jobs 2 >/dev/null "
     "2>&1 & pid=$!; for i in $(seq 1000); do test -e $T/$sig/c3/frames/frame-3.js && break; sleep 0.01; done; "
     "kill -$sig $pid; wait $pid; echo $sig rc=$?; find $T/$sig -type f -printf '%p %s\\n' | sort >$T/before; "
     "sleep 1; find $T/$sig -type f -printf '%p %s\\n' | sort >$T/after; cmp -s $T/before $T/after && echo still; "
     "test -e $T/$sig/index.html -o -e $T/$sig/summary.json || echo no index or summary; "
     "python3 " TRESK_TOOLS_TEST_DIR "/whole_output_files.py $T/$sig; done",
     0, "TERM rc=143\nstill\nno index or summary\nwhole\nINT rc=130\nstill\nno index or summary\nwhole\n", ""},
    {"replay", "$T/many --out $T/TERM --quiet", 2, "",
     "tresk-replay: $T/TERM: incomplete: the replay writing into it was stopped by signal 15 (Terminated) before it "
     "finished; --force replaces its files\n",
     true, true},
    {"replay", "$T/many --out $T/TERM --quiet --force", 0, "", ""},
    {"sh", "test -e $T/TERM/incomplete.txt || echo complete", 0, "complete\n", ""},
};

/*
 * A corpus spread over three shares and merged: each run in one share, the same share in a re-run with other --jobs,
 * and the merge of the three equal to one replay of the whole corpus (figures and frames, timings aside). A merge of
 * folders of other tunings or versions is refused unless asked for, and so is an incomplete folder.
 */
const Step SHARD_STEPS[] = {
    {"sim", "--frames 3 --combo all --soft 1 --out $T/sim --dump $T/dump --quiet", 0, "PASS", ""},
    {"sh", "mkdir -p $T/corpus/phone && cp $T/dump/*/ORB_* $T/corpus/phone/ && cp -r $T/dump $T/corpus/desk", 0, "",
     ""},
    {"replay", "$T/corpus --out $T/whole --quiet --jobs 3", 0, "", ""},
    {"sh",
     "for k in 1 2 3; do $REPLAY $T/corpus --out $T/s$k --shard $k/3 --quiet --jobs $k >$T/s$k.txt 2>&1 || echo $k; "
     "done; $REPLAY $T/corpus --out $T/again --shard 2/3 --quiet --jobs 1 >/dev/null 2>&1; ls $T/s2 >$T/s2.list; "
     "ls $T/again | cmp -s - $T/s2.list && echo stable; ls -d $T/s1/*/ $T/s2/*/ $T/s3/*/ | xargs -n1 basename | "
     "sort >$T/shares; ls -d $T/whole/*/ | xargs -n1 basename | sort | cmp -s - $T/shares && echo each run once; "
     "grep -h '^tresk-replay: share' $T/s1.txt $T/s2.txt $T/s3.txt",
     0,
     "stable\neach run once\ntresk-replay: share 1 of 3: 2 of 6 runs, 6 of 18 frames\n"
     "tresk-replay: share 2 of 3: 2 of 6 runs, 6 of 18 frames\ntresk-replay: share 3 of 3: 2 of 6 runs, 6 of 18 "
     "frames\n",
     ""},
    {"replay", "--merge $T/merged $T/s1 $T/s2 $T/s3", 0, "merged 3 folders: 6 runs, 18 frames", ""},
    {"sh", "python3 " TRESK_TOOLS_TEST_DIR "/same_replay_output.py --figures $T/whole $T/merged", 0, "same\n", ""},
    {"sh", "grep -c 'href=\"../s2/' $T/merged/index.html", 0, "2\n", ""}, /* each run's page where its share left it */
    {"sh",
     "python3 " TRESK_TOOLS_TEST_DIR "/summary_schema.py " TRESK_SUMMARY_SCHEMA " $T/s1/summary.json "
     "$T/s2/summary.json $T/s3/summary.json $T/merged/summary.json",
     0, "valid 4\n", ""},
    {"replay", "--merge $T/m1 $T/s1 $T/s2", 0, "",
     "tresk-replay: warning: --merge: share 3 of 3 is not among the folders: the merge holds 2 of the 3 shares\n"},
    /* Refused: another tuning, another version, an incomplete folder, other options beside --merge. */
    {"replay", "$T/corpus --out $T/what --shard 1/3 --quiet --set offset.agree_count=3", 0, "", ""},
    {"replay", "--merge $T/m2 $T/s1 $T/what", 2, "",
     "tresk-replay: --merge: $T/what was replayed with another tuning than $T/s1 (offset.agree_count=3 against the "
     "defaults): not merged; --allow-mixed merges them\n",
     true, true},
    {"replay", "--merge $T/m2 $T/s1 $T/what --allow-mixed", 0, "", "warning: --merge: $T/what was replayed with "},
    {"sh",
     "cp -r $T/s3 $T/old && sed -i 's/^  \"version\": \"[^\"]*\"/  \"version\": \"0.9.0\"/' $T/old/summary.json && "
     "$REPLAY --merge $T/m3 $T/s1 $T/old",
     2, "", "tresk-replay: --merge: $T/old was replayed with version 0.9.0, $T/s1 with "},
    {"sh", "cp -r $T/s3 $T/cut && echo stopped >$T/cut/incomplete.txt && $REPLAY --merge $T/m4 $T/s1 $T/cut", 3, "",
     "tresk-replay: --merge: $T/cut: incomplete: stopped; not merged\n"},
    {"replay", "--merge $T/m5 $T/s1 --jobs 2", 2, "",
     "tresk-replay: --merge takes the folders and only --force, --allow-mixed and --quiet besides\n", true, true},
    {"replay", "$T/s1 $T/s2", 2, "", "tresk-replay: one DIR to replay (folders to put together: --merge OUT DIR...)\n",
     true, true},
};

/* Output folders below a regular file: no user can create them. $T/dump is the dump of the first step. */
const Step UNCREATABLE_STEPS[] = {
    {"sim", "--frames 3 --combo main-tele --soft 1 --out $T/sim --dump $T/dump --quiet", 0, "PASS", ""},
    {"sim", "--combo main-tele --out $T/file/out", 3, "",
     "tresk-sim: $T/file/out: cannot create the directory: Not a directory", true},
    {"sim", "--combo main-tele --out $T/w/sim1 --dump $T/file/dump", 3, "",
     "tresk-sim: $T/file/dump: cannot create the directory: Not a directory", true},
    {"sh", "test ! -e $T/w/sim1 && echo left nothing", 0, "left nothing\n", ""}, /* the --out it had made */
    {"replay", "$T/dump --out $T/file/a/b", 3, "",
     "tresk-replay: $T/file/a/b: cannot create the directory: $T/file/a: Not a directory", true},
};

/* A folder the user may not write into (mode 555); run as an unprivileged user. */
const Step UNWRITABLE_STEPS[] = {
    {"sim", "--combo main-tele --out $T/ro", 3, "",
     "tresk-sim: $T/ro: cannot write into the directory: Permission denied", true},
    {"sim", "--combo main-tele --out $T/w/sim2 --dump $T/ro", 3, "",
     "tresk-sim: $T/ro: cannot write into the directory: Permission denied", true},
    {"sim", "--combo main-tele --out $T/w/sim3 --dump $T/ro/dump", 3, "",
     "tresk-sim: $T/ro/dump: cannot create the directory: Permission denied", true},
    {"replay", "$T/dump --out $T/ro", 3, "", "tresk-replay: $T/ro: cannot write into the directory: Permission denied",
     true},
};

/*
 * A full disk: a 600 KB file system of its own (a tmpfs in a mount namespace) takes the first drill-down files and
 * then no more. Every file either tool leaves is whole, none is left half written under its name, and every message
 * about a file not written names it with the tool and the system's reason.
 */
const Step FULL_DISK_STEPS[] = {
    {"sim", "--frames 3 --combo main-tele --soft 1 --out $T/sim --dump $T/dump --quiet", 0, "PASS", ""},
    {"sim", "--frames 3 --combo main-wide --soft 1 --out $T/simw --dump $T/dumpw --quiet", 0, "PASS", ""},
    {"sh", "mkdir -p $T/mixed/phone $T/full && cp $T/dump/*/ORB_* $T/dumpw/*/ORB_* $T/mixed/phone/", 0, "", ""},
    {"sh",
     "unshare -rm sh -c 'mount -t tmpfs -o size=600k none $T/full && "
     "$REPLAY $T/mixed --out $T/full/replay --quiet >/dev/null 2>$T/replay.err; echo replay rc=$?; "
     "$SIM --frames 3 --combo main-tele --soft 1 --out $T/full/sim --quiet >/dev/null 2>$T/sim.err; echo sim rc=$?; "
     "python3 " TRESK_TOOLS_TEST_DIR "/whole_output_files.py $T/full'",
     0, "replay rc=3\nsim rc=3\nwhole\n", ""},
    {"sh",
     "awk '/cannot write/ { n++; if ($0 !~ /^tresk-(replay|sim): .*cannot write .*: No space left on device$/) "
     "{ print; bad++ } } END { print (n > 0 ? \"named\" : \"none\"), bad + 0 }' $T/replay.err $T/sim.err",
     0, "named 0\n", ""},
};

std::string Replace(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

/* $RUN(pair) in `text` as the name of the run of that camera pair in the replay output $T/r1, when there is one. */
std::string RunNames(std::string text, const std::string &scratch)
{
    const std::string mark = "$RUN(";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
        const size_t end = text.find(')', at);
        const std::string pair = text.substr(at + mark.size(), end - at - mark.size());
        DIR *dir = opendir((scratch + "/r1").c_str());
        std::string name;
        for (dirent *e = dir != nullptr ? readdir(dir) : nullptr; e != nullptr; e = readdir(dir)) {
            const std::string entry = e->d_name;
            if (e->d_type == DT_DIR && entry.find("-" + pair + "-") != std::string::npos) {
                name = entry;
            }
        }
        if (dir != nullptr) {
            (void)closedir(dir);
        }
        text.replace(at, end + 1 - at, name);
    }
    return text;
}

std::string Slurp(const std::string &path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/* Runs each step in order, the tools started through `prefix` (empty, or a command that drops privileges). */
void RunSteps(const Step *begin, const Step *end, const std::string &scratch, const std::string &prefix = "")
{
    for (const Step *s = begin; s != end; ++s) {
        const std::string kind = s->tool;
        const std::string tool = kind == "sim" ? TRESK_SIM_PATH : (kind == "replay" ? TRESK_REPLAY_PATH : "");
        const std::string args = RunNames(
            Replace(Replace(Replace(s->args, "$T", scratch), "$SIM", TRESK_SIM_PATH), "$REPLAY", TRESK_REPLAY_PATH),
            scratch);
        const std::string run = tool.empty() ? "(" + args + ")" : prefix + tool + " " + args;
        const std::string command = run + " >" + scratch + "/stdout.txt 2>" + scratch + "/stderr.txt";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), s->exitCode) << command;
        const std::string out = Slurp(scratch + "/stdout.txt");
        const std::string err = Slurp(scratch + "/stderr.txt");
        EXPECT_NE(out.find(RunNames(Replace(s->stdoutPart, "$T", scratch), scratch)), std::string::npos)
            << command << "\n"
            << out;
        const std::string wanted = RunNames(Replace(s->stderrPart, "$T", scratch), scratch);
        EXPECT_TRUE(s->wholeStderr ? err == wanted : err.find(wanted) != std::string::npos) << command << "\n" << err;
        EXPECT_TRUE(!s->noWork || out.empty()) << command << ": work done before the refusal\n" << out;
    }
}

TEST(ToolCommandLineTest, EachStepExitsAndPrintsAsExpected)
{
    /* With its links resolved, as the tools print absolute paths. */
    char *resolved = realpath(TreskTest::MakeTempDir("tresk-tools-test-").c_str(), nullptr);
    ASSERT_NE(resolved, nullptr);
    const std::string scratch = resolved;
    std::free(resolved);
    ASSERT_EQ(mkdir((scratch + "/empty").c_str(), 0755), 0);
    RunSteps(std::begin(STEPS), std::end(STEPS), scratch);
    EXPECT_EQ(std::system(("rm -rf " + scratch).c_str()), 0);
}

/* The steps in a scratch directory of their own, removed after them. */
template <size_t N> void RunInScratch(const Step (&steps)[N])
{
    const std::string scratch = TreskTest::MakeTempDir("tresk-tools-test-");
    ASSERT_FALSE(scratch.empty());
    RunSteps(std::begin(steps), std::end(steps), scratch);
    EXPECT_EQ(std::system(("rm -rf " + scratch).c_str()), 0);
}

TEST(ToolCommandLineTest, AFullDiskLeavesOnlyWholeFilesAndSaysWhy)
{
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no mount namespace for a small file system of the test's own (unshare -rm)";
    }
    RunInScratch(FULL_DISK_STEPS);
}

TEST(ToolCommandLineTest, ADeviceFolderOfSeveralSessions)
{
    RunInScratch(DEVICE_FOLDER_STEPS);
}

TEST(ToolCommandLineTest, AReplayStoppedByASignalStopsWritingAndSaysItIsIncomplete)
{
    RunInScratch(SIGNAL_STEPS);
}

TEST(ToolCommandLineTest, SharesOfACorpusMergeIntoOneReplayOfIt)
{
    RunInScratch(SHARD_STEPS);
}

/* The command that runs a tool as an unprivileged user (empty when not root); false when root cannot drop to one. */
bool UnprivilegedPrefix(const std::string &scratch, std::string &prefix)
{
    if (geteuid() != 0) {
        prefix.clear();
        return true;
    }
    prefix =
        "setpriv --reuid=" + std::to_string(NOBODY_ID) + " --regid=" + std::to_string(NOBODY_ID) + " --clear-groups ";
    const std::string probe = prefix + TRESK_SIM_PATH + " --version >" + scratch + "/probe.txt 2>&1";
    return std::system(probe.c_str()) == 0;
}

TEST(ToolCommandLineTest, OutputThatCannotBeCreatedOrWrittenIsRefusedBeforeAnyWork)
{
    const std::string scratch = TreskTest::MakeTempDir("tresk-tools-test-");
    ASSERT_FALSE(scratch.empty());
    std::ofstream(scratch + "/file") << "x";
    ASSERT_EQ(mkdir((scratch + "/w").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((scratch + "/ro").c_str(), 0755), 0);
    /* mkdir's mode is masked by the umask; the other users must reach, and write into, exactly these. */
    ASSERT_EQ(chmod(scratch.c_str(), 0755) | chmod((scratch + "/w").c_str(), 0777) |
                  chmod((scratch + "/ro").c_str(), 0555),
              0);
    RunSteps(std::begin(UNCREATABLE_STEPS), std::end(UNCREATABLE_STEPS), scratch);
    std::string prefix;
    if (UnprivilegedPrefix(scratch, prefix)) {
        RunSteps(std::begin(UNWRITABLE_STEPS), std::end(UNWRITABLE_STEPS), scratch, prefix);
    } else {
        std::printf(
            "skipped the read-only folder: root writes everywhere, and setpriv cannot run the tools as uid %d\n",
            NOBODY_ID);
    }
    EXPECT_EQ(std::system(("chmod -R u+w " + scratch + " && rm -rf " + scratch).c_str()), 0);
}

} // namespace
