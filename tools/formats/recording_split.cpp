// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Finding the runs of a folder tree of dump files from the files' names.
 */
#include "tools/formats/recording_split.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

namespace TreskTools {
namespace {

// Finds recording sessions in a folder tree by looking at file names and their time stamps, not at
// image contents. FindRecordings walks the tree; in each folder with dump files the frames are
// grouped, put in order of time and cut into runs where the cameras, the counter or the clock say
// so. Ordering has to come before splitting, which compares neighbours, and naming comes last
// because it needs all the runs. SameSessions can then tell which runs of a finished tree hold the
// same frames.
constexpr int64_t MILLIS_PER_SECOND = 1000;
constexpr int64_t SECONDS_PER_MINUTE = 60;
constexpr int64_t MINUTES_PER_HOUR = 60;
constexpr int64_t HOURS_PER_DAY = 24;
constexpr int64_t LEAP_SECOND = 60; /* the stamp of a leap second */
constexpr size_t STAMP_DIGITS = 9;  /* HHMMSSmmm */

// Does no checking: the caller has to make sure that the range lies inside the text and holds
// digits only, as StampMillis does first.
int64_t Digits(const std::string &text, size_t at, size_t count)
{
    int64_t value = 0;
    for (size_t i = at; i < at + count; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

/* Milliseconds from the frame before to this one, across midnight when the clock went round; 0 without a time. */
int64_t Elapsed(const DumpFrameFiles &before, const DumpFrameFiles &after)
{
    const int64_t a = StampMillis(before.stamp);
    const int64_t b = StampMillis(after.stamp);
    if (a < 0 || b < 0) {
        return 0;
    }
    // A stamp has no date, so a pause is known only up to whole days. Adding a day before the
    // modulo handles midnight: from 235959900 to 000000100 is 100 - 86399900 + 86400000 = 200 ms.
    return (b - a + MILLIS_PER_DAY) % MILLIS_PER_DAY;
}

/* The folder's name in run names: the path below the root with '/' as '-', bytes that print as nothing as '_'. */
std::string FolderLabel(const std::string &relative)
{
    std::string label = relative;
    for (char &c : label) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // The comparison uses the unsigned byte; as a signed char, the bytes of UTF-8 letters
        // would be negative and count as unprintable.
        c = c == '/' ? '-' : ((byte < ' ' || byte == 0x7f) ? '_' : c);
    }
    return label;
}

std::string RootLabel(const std::string &root)
{
    char resolved[PATH_MAX];
    // Resolving the path gives "." or a link the name of the real folder; when that fails, the
    // path is used as given.
    std::string path = realpath(root.c_str(), resolved) != nullptr ? std::string(resolved) : root;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, which takes the whole
    // path. For "/" the base is empty, hence the fallback name.
    const std::string base = path.substr(path.find_last_of('/') + 1);
    return FolderLabel(base.empty() ? "root" : base);
}

/* "HHMMSS.mmm" of a stamp, for run names. */
std::string StampLabel(const std::string &stamp)
{
    const size_t seconds = STAMP_DIGITS - 3;
    return stamp.size() == STAMP_DIGITS ? stamp.substr(0, seconds) + "." + stamp.substr(seconds) : stamp;
}

/* One folder's frames, ordered and split, appended to `runs`. */
void AddFolderRuns(const std::string &dir, const std::string &folder, const DirListing &listing, int64_t gapMillis,
                   std::vector<RecordedRun> &runs)
{
    std::vector<DumpFrameFiles> frames = GroupDumpFiles(listing.dumpFiles);
    OrderFrames(frames);
    RunArgs args;
    std::string ignoredError;
    // A folder whose run arguments name a combination is not split by pauses: the gap of -1
    // switches that rule off in SplitFrames. The error text is dropped because a folder without
    // readable arguments is simply treated as a recording.
    const bool simulated = ReadRunArgs(dir, args, ignoredError) && !args.combination.empty();
    const std::vector<FrameSplit> splits = SplitFrames(frames, simulated ? -1 : gapMillis);
    for (size_t s = 0; s < splits.size(); ++s) {
        RecordedRun run;
        run.dir = dir;
        run.folder = folder;
        run.start = splits[s].start;
        // A run reaches up to the next split: with 10 frames and splits at 0 and 6, the runs are
        // frames 0 to 5 and 6 to 9.
        const size_t end = s + 1 < splits.size() ? splits[s + 1].first : frames.size();
        run.frames.assign(frames.begin() + static_cast<std::ptrdiff_t>(splits[s].first),
                          frames.begin() + static_cast<std::ptrdiff_t>(end));
        for (const DumpFrameFiles &f : run.frames) {
            // The first known id in the run wins, since a frame may lack the file that would tell
            // it.
            run.cropId = run.cropId < 0 ? f.CropId() : run.cropId;
            run.refId = run.refId < 0 ? f.RefId() : run.refId;
        }
        // The other files belong to the folder as a whole, so only its first run carries them and
        // they are not counted twice.
        if (s == 0) {
            run.ignored = listing.otherFiles;
        }
        runs.push_back(std::move(run));
    }
}

// State shared by the whole recursion: one instance goes by reference through each Walk, gathering
// runs and problems.
struct TreeWalk {
    int64_t gapMillis;
    std::set<std::pair<dev_t, ino_t>> seen; /* folders already walked: a link back up is not followed again */
    RecordingTree tree;
};

void Walk(const std::string &dir, const std::string &relative, const std::string &folder, TreeWalk &walk)
{
    struct stat info {};
    // Device and inode identify the folder whatever path led to it, so a loop of links ends here,
    // and a folder reachable by two paths is listed under the first.
    if (stat(dir.c_str(), &info) != 0 || !walk.seen.insert({info.st_dev, info.st_ino}).second) {
        return;
    }
    std::vector<std::string> names;
    if (!ListEntries(dir, names)) {
        // The reason comes from errno, so nothing may be called between the failed listing and
        // this line that could change it.
        walk.tree.problems.push_back(dir + ": directory cannot be read: " + std::strerror(errno));
        return;
    }
    DirListing listing;
    std::vector<std::string> subdirs;
    DumpName parsed;
    for (const std::string &name : names) {
        // Hidden entries are neither walked nor listed as ignored. This also covers "." and "..",
        // the second of which would lead out of the tree.
        if (name[0] == '.') {
            continue;
        }
        struct stat entry {};
        // stat follows links, so a link to a folder counts as a folder. An entry that stat cannot
        // reach is judged by its name like a file.
        if (stat((dir + "/" + name).c_str(), &entry) == 0 && S_ISDIR(entry.st_mode)) {
            subdirs.push_back(name);
        } else {
            (ParseDumpName(name, parsed) ? listing.dumpFiles : listing.otherFiles).push_back(name);
        }
    }
    if (!listing.dumpFiles.empty()) {
        AddFolderRuns(dir, folder, listing, walk.gapMillis, walk.tree.runs);
    }
    for (const std::string &sub : subdirs) {
        // Labels below the root leave out the root's own name: b inside a becomes "a-b".
        const std::string below = relative.empty() ? sub : relative + "/" + sub;
        Walk(dir + "/" + sub, below, FolderLabel(below), walk);
    }
}

} // namespace

const char *RunStartText(RunStart start)
{
    switch (start) {
        case RunStart::FOLDER:
            return "first frame of its folder";
        case RunStart::CAMERA_PAIR:
            return "the camera pair changed";
        case RunStart::COUNTER_BACK:
            return "the dump counter went back (a new camera process)";
        case RunStart::TIME_GAP:
            return "a pause longer than the session gap";
    }
    // Reached only by a value outside the enumerators; with no default in the switch, a compiler
    // can warn about one that was added without a text.
    return "";
}

int64_t StampMillis(const std::string &stamp)
{
    if (stamp.size() != STAMP_DIGITS || stamp.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    const int64_t hours = Digits(stamp, 0, 2);
    const int64_t minutes = Digits(stamp, 2, 2);
    const int64_t seconds = Digits(stamp, 4, 2);
    // Seconds may be 60, so 235960500 is accepted and gives 86400500, slightly more than a day.
    if (hours >= HOURS_PER_DAY || minutes >= MINUTES_PER_HOUR || seconds > LEAP_SECOND) {
        return -1;
    }
    const int64_t millis = Digits(stamp, 6, 3);
    // 093015250 gives (9 * 60 + 30) * 60 + 15 = 34215 seconds, hence 34215250 ms.
    return ((hours * MINUTES_PER_HOUR + minutes) * SECONDS_PER_MINUTE + seconds) * MILLIS_PER_SECOND + millis;
}

std::string CameraName(int32_t physicalId)
{
    static const char *const NAMES[] = {"main", "wide", "tele"};
    if (physicalId < 0) {
        return "unknown";
    }
    return physicalId < 3 ? NAMES[physicalId] : "cam" + std::to_string(physicalId);
}

std::string PairName(int32_t cropId, int32_t refId)
{
    // The lower id goes first and an unknown one last, so swapping the roles does not change the
    // name: (2, 0) and (0, 2) both give "main-tele", and (-1, 1) gives "wide-unknown".
    const bool cropFirst = refId < 0 || (cropId >= 0 && cropId < refId);
    return cropFirst ? CameraName(cropId) + "-" + CameraName(refId) : CameraName(refId) + "-" + CameraName(cropId);
}

void OrderFrames(std::vector<DumpFrameFiles> &frames)
{
    const auto byStamp = [](const DumpFrameFiles &a, const DumpFrameFiles &b) {
        // Stamps of equal length compare as text just as they do as times; the counter settles
        // frames with the same stamp.
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.counter < b.counter;
    };
    std::sort(frames.begin(), frames.end(), byStamp);
    if (frames.size() < 2 ||
        std::any_of(frames.begin(), frames.end(), [](const DumpFrameFiles &f) { return StampMillis(f.stamp) < 0; })) {
        return;
    }
    /* The recording starts after the longest stretch of the day without a frame; normally that is the night. */
    size_t start = 0;
    // The starting value is the pause across midnight, from the last frame of the day round to the
    // first. If no pause inside the day is longer, the sorted order stays.
    int64_t longest = StampMillis(frames.front().stamp) + MILLIS_PER_DAY - StampMillis(frames.back().stamp);
    for (size_t i = 1; i < frames.size(); ++i) {
        const int64_t pause = StampMillis(frames[i].stamp) - StampMillis(frames[i - 1].stamp);
        if (pause > longest) {
            longest = pause;
            start = i;
        }
    }
    // For 000500000, 001000000 and 235000000 the pause across midnight is 15 minutes and the
    // longest is 23 h 40 min before the third, so 235000000 moves to the front.
    std::rotate(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(start), frames.end());
}

std::vector<FrameSplit> SplitFrames(const std::vector<DumpFrameFiles> &frames, int64_t gapMillis)
{
    std::vector<FrameSplit> splits;
    if (frames.empty()) {
        return splits;
    }
    splits.push_back({0, RunStart::FOLDER});
    int32_t crop = frames[0].CropId();
    int32_t ref = frames[0].RefId();
    for (size_t i = 1; i < frames.size(); ++i) {
        // A frame without an id takes over the last known one, so a missing file does not look
        // like a change of camera.
        const int32_t c = frames[i].CropId() >= 0 ? frames[i].CropId() : crop;
        const int32_t r = frames[i].RefId() >= 0 ? frames[i].RefId() : ref;
        // An id that was unknown until now is not a change. The tests run in this order and a
        // frame gets one reason at most, so a camera change hides a counter step or pause at the
        // same frame.
        if ((crop >= 0 && c != crop) || (ref >= 0 && r != ref)) {
            splits.push_back({i, RunStart::CAMERA_PAIR});
        } else if (frames[i].counter <= frames[i - 1].counter) {
            // An equal counter counts as going back too, so counters rise strictly within a run.
            splits.push_back({i, RunStart::COUNTER_BACK});
        } else if (gapMillis >= 0 && Elapsed(frames[i - 1], frames[i]) > gapMillis) {
            splits.push_back({i, RunStart::TIME_GAP});
        }
        crop = c;
        ref = r;
    }
    return splits;
}

std::vector<CounterGap> CounterGaps(const std::vector<DumpFrameFiles> &frames)
{
    std::vector<CounterGap> gaps;
    for (size_t i = 1; i < frames.size(); ++i) {
        const int64_t before = frames[i - 1].counter;
        const int64_t after = frames[i].counter;
        // Counters 5 and 9 in a row give {5, 9}, meaning that 6 to 8 are absent; a step back is no
        // gap.
        if (after > before + 1) {
            gaps.push_back({before, after});
        }
    }
    return gaps;
}

RecordingTree FindRecordings(const std::string &root, int64_t gapMillis)
{
    TreeWalk walk {gapMillis, {}, {}};
    std::string dir = root;
    // Trailing slashes go because Walk joins names with one of its own; a lone "/" stays.
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    Walk(dir, "", RootLabel(dir), walk);
    NameRuns(walk.tree.runs);
    return walk.tree;
}

void NameRuns(std::vector<RecordedRun> &runs)
{
    std::map<std::string, int> perFolder;
    for (const RecordedRun &run : runs) {
        // Counted by path, not by label, since the folders "a/b" and "a-b" share the label "a-b".
        ++perFolder[run.dir];
    }
    std::set<std::string> used;
    for (RecordedRun &run : runs) {
        std::string name = run.folder;
        if (perFolder[run.dir] > 1 && !run.frames.empty()) {
            name += "-" + PairName(run.cropId, run.refId) + "-" + StampLabel(run.frames.front().stamp);
        }
        std::string unique = name;
        // The first run to claim a name keeps it bare and later ones get -2, -3 and so on. Each
        // candidate is tried against all the names used, so a folder really called "x-2" causes no
        // clash.
        for (int n = 2; !used.insert(unique).second; ++n) {
            unique = name + "-" + std::to_string(n);
        }
        run.name = unique;
    }
}

std::vector<SameSession> SameSessions(const RecordingTree &tree)
{
    std::map<std::string, size_t> seen; /* a session's frames as text -> its first run */
    std::vector<SameSession> same;
    for (size_t i = 0; i < tree.runs.size(); ++i) {
        const RecordedRun &run = tree.runs[i];
        std::string key = PairName(run.cropId, run.refId);
        for (const DumpFrameFiles &f : run.frames) {
            key += " " + f.stamp + "_" + std::to_string(f.counter);
        }
        const auto found = seen.emplace(key, i);
        // emplace leaves an existing entry alone, so each repeat points to the first run: copies
        // at 0, 4 and 7 give {0, 4} and {0, 7}.
        if (!found.second) {
            same.push_back({found.first->second, i});
        }
    }
    return same;
}

std::string ClockText(const std::string &stamp)
{
    // Text that is not a time of day is returned unchanged, which also keeps substr(6) within the
    // stamp; 093015250 becomes 09:30:15.250.
    if (StampMillis(stamp) < 0) {
        return stamp;
    }
    return stamp.substr(0, 2) + ":" + stamp.substr(2, 2) + ":" + stamp.substr(4, 2) + "." + stamp.substr(6);
}

} // namespace TreskTools
