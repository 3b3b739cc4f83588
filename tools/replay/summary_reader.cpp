// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Reading summary.json with nlohmann's JSON library.
 */
#include "tools/replay/summary_reader.h"

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

namespace TreskTools {
namespace {

using Json = nlohmann::json;

// ReadSummaryFile accepts this number alone, neither an older nor a newer one, and checks it
// before Fill reads the rest.
constexpr long long READ_FORMAT = 2; /* the summary_format this reader knows */

/* j[key], or null when j is not an object or has no such member: a damaged file reads as one without it. */
const Json &Member(const Json &j, const char *key)
{
    // Static, so the reference stays valid after the return. Being null, it can be passed to
    // Member again, which is why chained calls need no check in between. Any other reference
    // returned points into `j` and lasts no longer than it.
    static const Json none;
    if (!j.is_object()) {
        return none;
    }
    const auto it = j.find(key);
    return it != j.end() ? *it : none;
}

// A member of another type reads as empty text, the same as a missing one.
std::string Text(const Json &j, const char *key)
{
    const Json &m = Member(j, key);
    return m.is_string() ? m.get<std::string>() : "";
}

// -1 stands for a missing member or one that is not an integer; 3.0 counts as a float and gives -1
// as well.
int Count(const Json &j, const char *key)
{
    const Json &m = Member(j, key);
    return m.is_number_integer() ? m.get<int>() : -1;
}

std::vector<std::string> Texts(const Json &j, const char *key)
{
    std::vector<std::string> texts;
    const Json &list = Member(j, key);
    // Anything but an array gives no entries. The loop runs over a temporary, a copy of the list
    // or an empty array, which the range-based for keeps alive to its end.
    for (const Json &item : list.is_array() ? list : Json::array()) {
        // An item that is not a string is kept as its JSON text, so none is dropped.
        texts.push_back(item.is_string() ? item.get<std::string>() : item.dump());
    }
    return texts;
}

/* A value of the library's JSON reader as one of the writer's, members in their order. */
JsonValue Convert(const Json &j)
{
    switch (j.type()) {
        case Json::value_t::boolean:
            return JsonValue::Bool(j.get<bool>());
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return JsonValue::Integer(j.get<long long>());
        case Json::value_t::number_float:
            return JsonValue::Number(j.get<double>());
        case Json::value_t::string:
            return JsonValue::String(j.get<std::string>());
        case Json::value_t::array: {
            JsonValue list = JsonValue::Array();
            for (const Json &item : j) {
                list.Add(Convert(item));
            }
            return list;
        }
        case Json::value_t::object: {
            JsonValue object = JsonValue::Object();
            // items() gives the members sorted by key, the order in which nlohmann::json holds
            // them, whatever their order in the file.
            for (const auto &member : j.items()) {
                object.Set(member.key(), Convert(member.value()));
            }
            return object;
        }
        // Null ends here and stays null.
        default:
            return JsonValue();
    }
}

// One entry per member, the member's key being the option's name. Fields missing from a member
// become null, empty text or -1 instead of failing the read.
std::vector<AssumedOption> AssumedOf(const Json &j)
{
    std::vector<AssumedOption> assumed;
    if (!j.is_object()) {
        return assumed;
    }
    for (const auto &member : j.items()) {
        const Json &a = member.value();
        assumed.push_back(
            {member.key(), Convert(Member(a, "value")), Text(a, "how"), Count(a, "frames"), Count(a, "frames_on")});
    }
    return assumed;
}

std::vector<RunInfo> RunsOf(const Json &runs)
{
    std::vector<RunInfo> infos;
    for (const Json &r : runs.is_array() ? runs : Json::array()) {
        // The tolerance starts as HUGE_VAL and stays so for a run without a truth or without a
        // numeric tolerance in it.
        RunInfo info {Text(r, "run"),        Text(r, "camera_pair"), Text(r, "source_folder"),
                      Text(r, "start_time"), Text(r, "title"),       HUGE_VAL};
        const Json &tolerance = Member(Member(r, "truth"), "tolerance_sensor_px");
        if (tolerance.is_number()) {
            info.tolerance = tolerance.get<double>();
        }
        infos.push_back(info);
    }
    return infos;
}

void FillShard(const Json &shard, SummaryFile &s)
{
    s.shard = Convert(shard);
    // Zero means "not a shard" here, so the -1 of a missing index or count is turned into 0. The
    // corpus figures below keep their -1 for unknown.
    s.shardIndex = Count(shard, "index") > 0 ? Count(shard, "index") : 0;
    s.shardCount = Count(shard, "count") > 0 ? Count(shard, "count") : 0;
    s.corpusRuns = Count(shard, "corpus_runs");
    s.corpusFrames = Count(shard, "corpus_frames");
    const Json &positions = Member(shard, "positions");
    for (const Json &p : positions.is_array() ? positions : Json::array()) {
        // A position that is not an integer becomes -1 instead of being skipped, so the later ones
        // keep their places in the list.
        s.positions.push_back(p.is_number_integer() ? p.get<long long>() : -1);
    }
}

void FillSettings(const Json &tuning, SummaryFile &s)
{
    const Json &settings = Member(tuning, "settings");
    for (const Json &setting : settings.is_array() ? settings : Json::array()) {
        const Json &value = Member(setting, "value");
        // Numbers are written by JsonNumberText, other values as their JSON text: a string keeps
        // its quotes, and a setting without a value ends in "=null".
        s.settings.push_back(Text(setting, "name") + "=" +
                             (value.is_number() ? JsonNumberText(value.get<double>()) : value.dump()));
    }
}

void Fill(const Json &j, SummaryFile &s)
{
    s.tool = Text(j, "tool");
    s.version = Text(j, "version");
    s.identity = Text(j, "identity");
    s.scope = Text(j, "scope");
    s.commandLine = Texts(j, "command_line");
    s.tuning = Convert(Member(j, "tuning"));
    // dump() without an indent gives one line, and with the keys sorted, two tunings that differ
    // only in member order give the same text.
    s.tuningText = Member(j, "tuning").dump();
    FillShard(Member(j, "shard"), s);
    FillSettings(Member(j, "tuning"), s);
    s.mergedFrom = Convert(Member(j, "merged_from"));
    s.assumed = AssumedOf(Member(j, "assumed"));
    s.warnings = Texts(j, "warnings");
    s.runs = RunsOf(Member(j, "runs"));
    // Any value other than null counts, whatever it holds.
    s.whatIf = !Member(j, "what_if").is_null();
    s.comparedWith = Text(Member(j, "comparison"), "other");
}

} // namespace

bool ReadSummaryFile(const std::string &path, SummaryFile &summary, std::string &error)
{
    std::ifstream file(path);
    if (!file) {
        error = path + ": cannot open";
        return false;
    }
    // The false turns exceptions off: a syntax error gives a discarded value, tested on the next
    // line.
    const Json j = Json::parse(file, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = path + ": not a summary.json: not a JSON object";
        return false;
    }
    const Json &given = Member(j, "summary_format");
    // A missing or non-integer format is reported as 0.
    const long long format = given.is_number_integer() ? given.get<long long>() : 0;
    if (format != READ_FORMAT) {
        error = path + ": summary_format " + std::to_string(format) + ", this tool reads " +
                std::to_string(READ_FORMAT) + " (replay the recordings again with this version)";
        return false;
    }
    // Filled aside, so `summary` changes only when the whole read succeeds.
    SummaryFile s;
    s.path = path;
    Fill(j, s);
    summary = std::move(s);
    return true;
}

// Without a summary the same members are still set, all null but the folder, so readers find one
// layout in both cases. The identity is also null when the summary names none.
JsonValue SourceJson(const std::string &folder, const SummaryFile *summary)
{
    JsonValue source = JsonValue::Object();
    source.Set("folder", JsonValue::String(folder));
    source.Set("tool", summary != nullptr ? JsonValue::String(summary->tool) : JsonValue());
    source.Set("version", summary != nullptr ? JsonValue::String(summary->version) : JsonValue());
    source.Set("identity",
               summary != nullptr && !summary->identity.empty() ? JsonValue::String(summary->identity) : JsonValue());
    JsonValue words = JsonValue::Array();
    for (const std::string &word : summary != nullptr ? summary->commandLine : std::vector<std::string>()) {
        words.Add(JsonValue::String(word));
    }
    // A summary with no words gives an empty array; null is kept for having no summary.
    source.Set("command_line", summary != nullptr ? words : JsonValue());
    source.Set("tuning", summary != nullptr ? summary->tuning : JsonValue());
    source.Set("shard", summary != nullptr ? summary->shard : JsonValue());
    return source;
}

} // namespace TreskTools
