// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Putting replay output folders together.
 */
#include "tools/replay/replay_merge.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "cli/visible_text.h"
#include "tools/formats/count_text.h"
#include "tools/formats/frames_csv.h"
#include "tools/output/output_dir.h"
#include "tools/replay/assumed_options.h"
#include "tools/replay/replay_differences.h"
#include "tools/replay/replay_options.h"
#include "tools/replay/summary_reader.h"
#include "tools/report/html_report.h"

namespace TreskTools {
namespace {

// Names without the leading dashes, as UsageOk compares them with the tool's option table. Any
// option not listed is refused together with --merge.
const char *const MERGE_OPTIONS[] = {"merge", "force", "allow-mixed", "quiet"};
// Decides which files in OUT PrepareMergeOut treats as the merge's own. It must be kept in step
// with what WriteMerge produces.
const char *const WHAT_MERGE_WRITES[] = {"index.html", "summary.json", "frames.csv", "frames-default.csv"};

/* One folder to merge: what its summary says, and its frames. */
struct Source {
    std::string dir;
    // Read before the CSV files, since its whatIf flag decides whether frames-default.csv is
    // expected.
    SummaryFile summary;
    std::vector<FrameRow> rows;
    std::vector<FrameRow> defaultRows; /* a what-if's default tuning */
};

/* One run of the merge: where it comes from and its frames. */
struct MergedRun {
    RunInfo info;     /* its name made unique among the folders */
    std::string page; /* its page in its folder */
    long long place;  /* its place in the corpus, for the shares of one; -1 otherwise */
    // An index into MergeWork::sources, used to name the folder in warnings; the sources must
    // therefore keep their order once the runs are built.
    size_t source;
    std::vector<FrameRow> rows;
    std::vector<FrameRow> defaultRows;
};

// Returns false at all times, so that a bool function can print its message and fail in one
// statement.
bool Say(const std::string &message)
{
    std::fprintf(stderr, "tresk-replay: --merge: %s\n", message.c_str());
    return false;
}

/* A folder's summary and frames; false with the message printed (exit 3: it cannot be read or is incomplete). */
bool ReadSource(const std::string &dir, Source &s)
{
    s.dir = dir;
    // Asked before anything is opened: a folder marked as incomplete may hold files that parse
    // well and yet lack runs.
    const std::string incomplete = IncompleteReason(dir);
    if (!incomplete.empty()) {
        return Say(TreskCli::Visible(dir) + ": incomplete: " + incomplete + "; not merged");
    }
    std::string error;
    // The short circuit stops at the first file that fails, so `error` speaks of that one.
    // frames-default.csv is only asked for when the summary is of a what-if.
    if (!ReadSummaryFile(dir + "/summary.json", s.summary, error) || !ReadCsv(dir + "/frames.csv", s.rows, error) ||
        (s.summary.whatIf && !ReadCsv(dir + "/frames-default.csv", s.defaultRows, error))) {
        return Say(TreskCli::Visible(error) + "; not merged");
    }
    // The files may be well formed and still come from something else, so tool and scope are
    // checked as well. Both are put into the message to show what the folder does hold.
    if (s.summary.tool != "tresk-replay" || s.summary.scope != "all runs") {
        return Say(TreskCli::Visible(dir) + ": not the output folder of a replay (its summary.json is of " +
                   s.summary.tool + ", " + s.summary.scope + "); not merged");
    }
    return true;
}

std::string TuningText(const SummaryFile &s)
{
    // Joins the settings with single spaces; an empty list reads "the defaults", so that the
    // message has something on both sides of "against".
    std::string text;
    for (const std::string &setting : s.settings) {
        text += (text.empty() ? "" : " ") + setting;
    }
    return text.empty() ? "the defaults" : text;
}

/* How `other` was replayed differently from `first`: another version or another tuning; empty when alike. */
std::string Mismatch(const Source &first, const Source &other)
{
    const std::string a = TreskCli::Visible(first.dir);
    const std::string b = TreskCli::Visible(other.dir);
    // Only the first difference found is returned: with another version and another tuning, the
    // version is named. The tuning is compared by its tuningText, while the message shows the
    // shorter settings.
    if (other.summary.version != first.summary.version) {
        return b + " was replayed with version " + other.summary.version + ", " + a + " with " + first.summary.version;
    }
    if (other.summary.tuningText != first.summary.tuningText) {
        return b + " was replayed with another tuning than " + a + " (" + TuningText(other.summary) + " against " +
               TuningText(first.summary) + ")";
    }
    return "";
}

/* The page of `run` in `dir`, relative to the merge's output folder. */
std::string PageLink(const std::string &outDir, const std::string &dir, const std::string &run)
{
    // lexically_relative compares paths as text and gives an empty path when one is absolute and
    // the other is not, so both go through AbsolutePath. For OUT /a/out, folder /a/s1 and run r
    // the link is ../s1/r/report.html; generic_string keeps forward slashes, as a link needs.
    const std::filesystem::path page = std::filesystem::path(AbsolutePath(dir)) / run / "report.html";
    return page.lexically_normal().lexically_relative(std::filesystem::path(AbsolutePath(outDir))).generic_string();
}

/* The frames of each run of a folder, by the run's name. */
std::map<std::string, std::vector<FrameRow>> RowsByRun(const std::vector<FrameRow> &rows)
{
    std::map<std::string, std::vector<FrameRow>> byRun;
    for (const FrameRow &row : rows) {
        // operator[] creates the run's entry at its first row, and push_back keeps the rows in the
        // order of the CSV file.
        byRun[row.run].push_back(row);
    }
    return byRun;
}

/* Every source's runs in the corpus's order (the shares of one corpus) or the folders' order; names unique. */
std::vector<MergedRun> Runs(const std::vector<Source> &sources, const std::string &outDir, bool shares,
                            std::vector<std::string> &warnings)
{
    // Collects the runs folder by folder, sorts them when they are shares, and renames last. The
    // order matters: rows and page links are looked up by the name a run has in its own folder,
    // and which run keeps a shared name depends on the sorted order.
    std::vector<MergedRun> runs;
    for (size_t k = 0; k < sources.size(); ++k) {
        const Source &s = sources[k];
        const auto rows = RowsByRun(s.rows);
        const auto defaults = RowsByRun(s.defaultRows);
        for (size_t i = 0; i < s.summary.runs.size(); ++i) {
            const RunInfo &info = s.summary.runs[i];
            // positions runs parallel to runs; the length check covers a summary that lists fewer
            // positions than runs, whose remaining runs get -1.
            const long long place = shares && i < s.summary.positions.size() ? s.summary.positions[i] : -1;
            const auto found = rows.find(info.run);
            const auto byDefault = defaults.find(info.run);
            // A run that the summary names but the CSV has no rows for, such as one whose frames
            // were all left out, is kept with empty rows.
            runs.push_back({info, PageLink(outDir, s.dir, info.run), place, k,
                            found != rows.end() ? found->second : std::vector<FrameRow>(),
                            byDefault != defaults.end() ? byDefault->second : std::vector<FrameRow>()});
        }
    }
    if (shares) {
        // Puts interleaved shares back in order: places 0, 2 from one folder and 1, 3 from another
        // become 0, 1, 2, 3. The sort is stable, so runs with equal places, as when a share is
        // there twice, stay in folder order.
        std::stable_sort(runs.begin(), runs.end(),
                         [](const MergedRun &a, const MergedRun &b) { return a.place < b.place; });
    }
    std::set<std::string> names;
    for (MergedRun &run : runs) {
        std::string name = run.info.run;
        // The insert in the condition both tests and reserves the name. Three runs called "a"
        // become "a", "a-2" and "a-3"; a later run really called "a-2" then becomes "a-2-2".
        for (int n = 2; !names.insert(name).second; ++n) {
            name = run.info.run + "-" + std::to_string(n);
        }
        if (name != run.info.run) {
            warnings.push_back("--merge: the run " + run.info.run + " of " + sources[run.source].dir + " is named " +
                               name + " here: another folder has a run of that name");
            // Assigned only after the warning is composed, which still needs the old name.
            run.info.run = name;
            // The rows carry the run's name too, and RowsByRun groups by it: without this, two
            // runs of one name would fall together when the merged frames.csv is read again.
            for (std::vector<FrameRow> *rows : {&run.rows, &run.defaultRows}) {
                for (FrameRow &row : *rows) {
                    row.run = name;
                }
            }
        }
    }
    return runs;
}

/* Whether the sources are shares of one corpus; a warning for each share that is missing or there twice. */
bool SharesOfOneCorpus(const std::vector<Source> &sources, std::vector<std::string> &warnings)
{
    const SummaryFile &first = sources.front().summary;
    for (const Source &s : sources) {
        // The first summary is compared with itself as well, which is how its own shardCount of 0
        // (not a share) is caught. Shares are recognised by equal share count and equal corpus
        // totals of runs and frames.
        if (s.summary.shardCount == 0 || s.summary.shardCount != first.shardCount ||
            s.summary.corpusRuns != first.corpusRuns || s.summary.corpusFrames != first.corpusFrames) {
            // Leaves before any warning is added, so folders that are not shares get no messages
            // about missing ones.
            return false;
        }
    }
    // Share number to the folders holding it; the numbers count from 1 to shardCount.
    std::map<int, std::vector<std::string>> folders;
    for (const Source &s : sources) {
        folders[s.summary.shardIndex].push_back(s.dir);
    }
    for (int k = 1; k <= first.shardCount; ++k) {
        if (folders[k].empty()) {
            warnings.push_back("--merge: share " + std::to_string(k) + " of " + std::to_string(first.shardCount) +
                               " is not among the folders: the merge holds " + std::to_string(folders.size() - 1) +
                               " of the " + std::to_string(first.shardCount) + " shares");
        } else if (folders[k].size() > 1) {
            warnings.push_back("--merge: share " + std::to_string(k) + " is in " + folders[k][0] + " and " +
                               folders[k][1] + ": its runs are counted twice");
        }
    }
    return true;
}

/* A warning for each run of one folder that holds the session of a run of another (a folder merged twice). */
void SameSessions(const std::vector<MergedRun> &runs, const std::vector<Source> &sources,
                  std::vector<std::string> &warnings)
{
    // Points into `runs`, which is const here, so the addresses stay valid throughout.
    std::map<std::string, const MergedRun *> seen;
    for (const MergedRun &run : runs) {
        // The key is camera pair, start time and every replayed frame number, for instance
        // "main-tele T 4 5 6" for a start time T. Runs that start alike but differ in one frame
        // are thus different sessions.
        std::string key = run.info.cameraPair + " " + run.info.startTime;
        for (const FrameRow &row : run.rows) {
            key += " " + std::to_string(row.frame);
        }
        // emplace leaves an existing entry alone, so later runs are all compared with the first of
        // their key, not with the one just before.
        const auto found = seen.emplace(key, &run);
        const MergedRun *first = found.first->second;
        // Equal keys inside one folder give no warning; only a repeat across folders is reported.
        // Nothing is removed from the merge either way.
        if (!found.second && first->source != run.source) {
            warnings.push_back(first->info.run + " (" + sources[first->source].dir + ") and " + run.info.run + " (" +
                               sources[run.source].dir + ") hold the same session (" + run.info.cameraPair + ", " +
                               Counted(static_cast<long long>(run.rows.size()), "frame") + " from " +
                               run.info.startTime + "): each is merged and counted");
        }
    }
}

/* The assumptions of all folders: counts over frames added up, a value the folders differ in said so. */
std::vector<AssumedOption> MergedAssumptions(const std::vector<Source> &sources)
{
    // The first folder's list sets which options appear and in what order; the other folders are
    // searched for the same names.
    std::vector<AssumedOption> merged = sources.front().summary.assumed;
    for (AssumedOption &option : merged) {
        int frames = 0;
        int on = 0;
        bool counted = true;
        bool same = true;
        for (const Source &s : sources) {
            const auto it = std::find_if(s.summary.assumed.begin(), s.summary.assumed.end(),
                                         [&option](const AssumedOption &a) { return a.name == option.name; });
            // A negative `frames` marks an option that has no count over frames. Once one folder
            // lacks the option or its count, `counted` stays false for the rest and the sums are
            // not used.
            counted = counted && it != s.summary.assumed.end() && it->frames >= 0;
            // The test against end() comes first, so `it` is not dereferenced when a folder lacks
            // the option.
            same = same && it != s.summary.assumed.end() && it->value.Text() == option.value.Text() &&
                   it->how == option.how;
            frames += counted ? it->frames : 0;
            on += counted ? it->framesOn : 0;
        }
        // Counts are summed: on in 3 of 10 frames and in 2 of 5 becomes 5 of 15. Other options
        // keep the first folder's value when all agree, or get the text below when they do not.
        if (counted) {
            option = PerFrameOption(option.name, on, frames, option.how);
        } else if (!same) {
            option.value = JsonValue::String("differs between the merged folders");
        }
    }
    return merged;
}

/* The merge's usage: the folders, and no option but those that concern it. */
bool UsageOk(const TreskCli::ParsedArgs &args)
{
    // Walks the tool's whole option table, so an option added to the tool is refused with --merge
    // until MERGE_OPTIONS names it.
    for (const TreskCli::OptionInfo &option : ReplayTool().options) {
        if (args.Has(option.name) &&
            std::none_of(std::begin(MERGE_OPTIONS), std::end(MERGE_OPTIONS),
                         [&option](const char *allowed) { return std::string(allowed) == option.name; })) {
            std::fprintf(stderr, "tresk-replay: --merge takes the folders and only --force, --allow-mixed and "
                                 "--quiet besides\n");
            return false;
        }
    }
    // The value of --merge is OUT; the folders to read are the positional arguments, and one is
    // enough.
    if (args.Positional().empty()) {
        std::fprintf(stderr, "tresk-replay: --merge OUT: missing the folders DIR... to put together\n");
        return false;
    }
    return true;
}

/* What the merge writes into OUT. */
struct MergeWork {
    // Filled step by step by MergeOutputs and const from WriteMerge on. Index, summary and CSV
    // files all read from it, so they agree on names and order.
    std::string outDir;
    std::vector<Source> sources;
    std::vector<MergedRun> runs;
    std::vector<std::string> warnings;
    std::vector<std::string> commandLine;
    ToolStamp stamp;
};

bool WriteIndex(const MergeWork &w, std::string &error)
{
    HtmlReports reports(w.outDir, "tresk-replay runs, merged from " + Counted(w.sources.size(), "folder"), w.stamp);
    const bool whatIf = w.sources.front().summary.whatIf;
    for (const MergedRun &run : w.runs) {
        HtmlRun page;
        page.name = run.info.run;
        page.title = run.info.title;
        page.tolerance = run.info.tolerance;
        page.rows = run.rows;
        page.cameraPair = run.info.cameraPair;
        page.sourceFolder = run.info.sourceFolder;
        // Pages are linked where they are, not copied. The links are relative to OUT, so they
        // break when OUT or a source folder is moved without the other.
        page.link = run.page;
        if (whatIf) {
            // Makes the default tuning's rows the baseline of a what-if's entry, under the run's
            // new name where it was renamed.
            page.baselines.push_back({"beside the default tuning", DEFAULT_TUNING_LABEL, "what-if", run.defaultRows});
        }
        reports.AddEntry(page);
    }
    reports.AddWarnings(w.warnings);
    return reports.WriteIndex(error);
}

bool WriteSummary(const MergeWork &w, const std::vector<FrameRow> &rows, const std::vector<FrameRow> &defaultRows,
                  std::string &error)
{
    // Tuning and settings are taken from the first folder, the one every other was compared with
    // in ReadSources.
    const SummaryFile &first = w.sources.front().summary;
    SummaryContext context;
    context.tool = ReplayTool().name;
    context.commandLine = w.commandLine;
    context.assumed = MergedAssumptions(w.sources);
    context.tuning = first.tuning;
    context.warnings = w.warnings;
    for (const MergedRun &run : w.runs) {
        context.runs.push_back(run.info);
    }
    JsonValue json = SummaryJson(context, "all runs", rows);
    JsonValue from = JsonValue::Array();
    for (const Source &s : w.sources) {
        // Records what each folder was, next to the merged numbers, so that the origin of the
        // frames can be traced.
        from.Add(SourceJson(s.dir, &s.summary));
    }
    json.Set("merged_from", from);
    if (first.whatIf) {
        // The what-if is computed anew over all rows instead of being added up from the folders'
        // summaries. For that the changed tuning is rebuilt: the defaults first, then the first
        // folder's settings on top.
        ReplayOptions opt;
        opt.tuning = HalCamera::DEFAULT_TUNING;
        if (!ApplyTuningTexts(first.settings, opt.tuning, opt.changes, error)) {
            // The settings could not be applied; `error` is passed up, and no summary.json is
            // written.
            return false;
        }
        // The last argument is the one ReplayJob fills from --quiet; here it is always true.
        json.Set("what_if", WhatIfJson(opt, rows, defaultRows, context.runs, "all runs", true));
    }
    return WriteJsonFile(w.outDir + "/summary.json", json, error);
}

/* OUT's files, written whole; the exit code. */
int WriteMerge(const MergeWork &w)
{
    std::vector<FrameRow> rows;
    std::vector<FrameRow> defaultRows;
    for (const MergedRun &run : w.runs) {
        // Joined in the order of w.runs, so the CSV files follow the same order as the index and
        // the summary.
        rows.insert(rows.end(), run.rows.begin(), run.rows.end());
        defaultRows.insert(defaultRows.end(), run.defaultRows.begin(), run.defaultRows.end());
    }
    std::string error;
    // The mark comes first and the chain stops at the first failure. OUT then stays marked, and
    // ReadSource refuses a folder for which IncompleteReason gives a reason.
    bool written =
        MarkIncomplete(w.outDir, "a merge is writing into it, or was stopped before it finished", error) &&
        WriteIndex(w, error) && WriteSummary(w, rows, defaultRows, error) &&
        WriteCsv(w.outDir + "/frames.csv", rows, error) &&
        (!w.sources.front().summary.whatIf || WriteCsv(w.outDir + "/frames-default.csv", defaultRows, error));
    if (!NoteWrite(ReplayTool().name, written, error)) {
        return TreskCli::EXIT_UNWRITABLE;
    }
    // Reached only after every file has been written; clearing the mark earlier would make a
    // half-written folder look finished.
    ClearIncomplete(w.outDir);
    std::printf("merged %s: %s, %s\n", Counted(w.sources.size(), "folder").c_str(),
                Counted(static_cast<long long>(w.runs.size()), "run").c_str(),
                Counted(static_cast<long long>(rows.size()), "frame").c_str());
    PrintTraceSummary(stdout, "all runs", SummariseTrace(rows));
    return TreskCli::EXIT_OK;
}

/* OUT made ready for the merge's files (refused when it holds others without --force); the exit code. */
int PrepareMergeOut(const std::string &outDir, bool force)
{
    const OwnedFiles owned = {[](const std::string &name) {
                                  // The elements are C strings and `name` is a std::string, so
                                  // find compares the text and not addresses.
                                  return std::find(std::begin(WHAT_MERGE_WRITES), std::end(WHAT_MERGE_WRITES), name) !=
                                         std::end(WHAT_MERGE_WRITES);
                              },
                              nullptr};
    std::string error;
    int cleared = 0;
    const OutputDirState state = PrepareOutputDir(outDir, force, owned, cleared, error);
    if (state == OutputDirState::READY) {
        return TreskCli::EXIT_OK;
    }
    std::fprintf(stderr, "tresk-replay: %s\n", error.c_str());
    // A folder with other content is the caller's to resolve with --force, hence a usage error;
    // any other state means OUT cannot be used.
    return state == OutputDirState::NOT_EMPTY ? TreskCli::EXIT_USAGE : TreskCli::EXIT_UNWRITABLE;
}

/* The folders read and checked against the first; the exit code. */
int ReadSources(const TreskCli::ParsedArgs &args, MergeWork &w)
{
    for (const std::string &dir : args.Positional()) {
        // The element is made first and filled in place, which avoids copying its rows.
        // emplace_back may move the whole vector, so front() and back() are asked for anew in each
        // round.
        w.sources.emplace_back();
        if (!ReadSource(dir, w.sources.back())) {
            return TreskCli::EXIT_UNREADABLE;
        }
        // For the first folder both arguments are the same element, so the result is empty and no
        // special case is needed.
        const std::string mismatch = Mismatch(w.sources.front(), w.sources.back());
        if (!mismatch.empty() && !args.Has("allow-mixed")) {
            Say(mismatch + ": not merged; --allow-mixed merges them");
            return TreskCli::EXIT_USAGE;
        }
        if (!mismatch.empty()) {
            // Reached only with --allow-mixed: the difference no longer stops the merge but is
            // kept among its warnings.
            w.warnings.push_back("--merge: " + mismatch);
        }
    }
    return TreskCli::EXIT_OK;
}

} // namespace

// Checks the usage, reads all folders, and only then prepares OUT and writes, so a bad option, an
// unreadable folder or a refused mismatch ends the merge before OUT is touched.
int MergeOutputs(const TreskCli::ParsedArgs &args, int argc, char **argv)
{
    const auto start = std::chrono::steady_clock::now();
    if (!UsageOk(args)) {
        return TreskCli::EXIT_USAGE;
    }
    MergeWork w;
    w.outDir = args.Text("merge", "");
    w.commandLine = CommandLineOf(argc, argv);
    w.stamp = ToolStampOf(argc, argv);
    int code = ReadSources(args, w);
    if (code != TreskCli::EXIT_OK) {
        return code;
    }
    for (const Source &s : w.sources) {
        // The folders' own warnings move on into the merge, ahead of those the merge finds itself;
        // the sort below settles the final order.
        w.warnings.insert(w.warnings.end(), s.summary.warnings.begin(), s.summary.warnings.end());
        if (!s.summary.comparedWith.empty()) {
            w.warnings.push_back("--merge: the comparison of " + s.dir + " with " + s.summary.comparedWith +
                                 " is left out: a merge compares nothing");
        }
    }
    // Decides two things further down: whether the runs are ordered by their place in the corpus,
    // and whether repeated sessions are looked for.
    const bool shares = SharesOfOneCorpus(w.sources, w.warnings);
    code = PrepareMergeOut(w.outDir, args.Has("force"));
    if (code != TreskCli::EXIT_OK) {
        return code;
    }
    // Takes w.warnings by reference and adds the renamings, so it has to run before the warnings
    // are sorted and printed.
    w.runs = Runs(w.sources, w.outDir, shares, w.warnings);
    // For shares, a folder given twice has been reported by share number already; the search by
    // session would repeat that for each run.
    if (!shares) {
        SameSessions(w.runs, w.sources, w.warnings);
    }
    // unique drops only neighbours that are equal, so the sort has to come first. A warning that
    // several folders carry is then printed and stored once.
    std::sort(w.warnings.begin(), w.warnings.end());
    w.warnings.erase(std::unique(w.warnings.begin(), w.warnings.end()), w.warnings.end());
    for (const std::string &warning : w.warnings) {
        std::fprintf(stderr, "tresk-replay: warning: %s\n", warning.c_str());
    }
    // The time is printed after a failed write too; the exit code tells the two apart.
    code = WriteMerge(w);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("merge: %.2f s\n", took.count());
    return code;
}

} // namespace TreskTools
