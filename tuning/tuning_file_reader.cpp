/*
 * The tuning file reader: the YAML tree of the file checked key by key against the format and the table of settings.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/tuning_settings.h"
#include "cli/visible_text.h"
#include "tuning/setting_text.h"
#include "tuning/tuning_file.h"
#include "tuning/tuning_identity.h"
#include "tuning/yaml_tree.h"

namespace TreskTuning {
namespace {

// Turns the text of a tuning file into a TuningFile, or into one message with the path and line.
// ReadTuningFile loads the bytes, ParseTuningFile builds the YAML tree, and ReadRoot descends
// through settings and groups to single values; the first refusal returns false straight up
// through the callers. A map node holds keys and values alternately in items, the key at k and its
// value at k + 1, so loops over a map step by two.
const char *const TOP_KEYS = "version, name, settings";

/* The first refusal, with the line it is on. */
struct Refusal {
    // ParseYamlTree fills the same two fields when the text is not YAML, so both kinds of failure
    // end in one message format.
    int line = 0;
    std::string message;
};

// The result is false so that a check can record its refusal and leave in one return statement.
bool Refuse(Refusal &refusal, int line, const std::string &message)
{
    refusal = {line, message};
    return false;
}

/* A map's keys must be plain names, each once. */
bool CheckKeys(const YamlNode &map, const std::string &prefix, Refusal &refusal)
{
    // The bound k + 1 keeps the value's index in range and lets an empty map pass without a
    // subtraction that could wrap.
    for (size_t k = 0; k + 1 < map.items.size(); k += 2) {
        const YamlNode &key = map.items[k];
        if (key.kind != YamlKind::SCALAR) {
            return Refuse(refusal, key.line, "a key is " + YamlKindText(key) + ", where a name is expected");
        }
        // Each key is compared with those before it. For keys a, b, a at items 0, 2 and 4, the
        // third matches item 0, and the message gives the line of both.
        for (size_t earlier = 0; earlier < k; earlier += 2) {
            if (map.items[earlier].value == key.value) {
                return Refuse(refusal, key.line,
                              prefix + TreskCli::Visible(key.value) + " is given twice (first on line " +
                                  std::to_string(map.items[earlier].line) + ")");
            }
        }
    }
    return true;
}

/* The value of a top-level key, or null. */
const YamlNode *ValueOf(const YamlNode &map, const std::string &key)
{
    for (size_t k = 0; k + 1 < map.items.size(); k += 2) {
        if (map.items[k].value == key) {
            return &map.items[k + 1];
        }
    }
    return nullptr;
}

// Runs before the other top-level keys are looked at, so a file with no version is refused as not
// a tuning file even if it also holds an unknown key.
bool CheckVersion(const YamlNode &root, Refusal &refusal)
{
    const YamlNode *version = ValueOf(root, "version");
    if (version == nullptr) {
        return Refuse(refusal, root.line,
                      "not a tuning file: no version (a tuning file starts with version: " +
                          std::to_string(TUNING_FILE_VERSION) + ")");
    }
    double value = 0.0;
    // The order matters: ParseDecimal must have filled value before it is compared. The comparison
    // is between numbers, not texts, and a quoted version is refused because it is not plain.
    if (version->kind != YamlKind::SCALAR || !version->plain || !ParseDecimal(version->value, value) ||
        value != TUNING_FILE_VERSION) {
        return Refuse(refusal, version->line,
                      "version " + YamlKindText(*version) +
                          " is not supported (accepted: " + std::to_string(TUNING_FILE_VERSION) + ")");
    }
    return true;
}

// Unlike a setting's value, a name may be quoted, since plain is not tested. A name key with no
// value is refused rather than taken as no name.
bool ReadName(const YamlNode &node, TuningFile &file, Refusal &refusal)
{
    if (node.kind != YamlKind::SCALAR || !IsTuningName(node.value)) {
        const std::string shown =
            node.kind == YamlKind::SCALAR ? "\"" + TreskCli::Visible(node.value) + "\"" : YamlKindText(node);
        return Refuse(refusal, node.line,
                      "name " + shown + " is not a short name (accepted: 1 to " + std::to_string(MAX_TUNING_NAME) +
                          " letters, digits, '.', '_' or '-')");
    }
    file.name = node.value;
    return true;
}

/* `key` is the value's key: an empty value is reported on its line, not on the line where the parser saw it end. */
bool ReadValue(const HalCamera::TuningSetting &setting, const YamlNode &key, const YamlNode &node, TuningFile &file,
               Refusal &refusal)
{
    const std::string accepted = " (accepted: " + AcceptedValues(setting) + ")";
    if (node.kind == YamlKind::EMPTY) {
        return Refuse(refusal, key.line, std::string(setting.name) + ": no value is given" + accepted);
    }
    // Quotes have to be caught here: ValueRefusal gets only the text and could not tell a quoted
    // 2.5 from a plain one.
    if (node.kind != YamlKind::SCALAR || !node.plain) {
        return Refuse(refusal, node.line,
                      std::string(setting.name) + ": " + YamlKindText(node) + " is not a number" + accepted);
    }
    double value = 0.0;
    // An empty answer means the value is accepted, and value then holds the number to set.
    const std::string why = ValueRefusal(setting, node.value, value);
    if (!why.empty()) {
        return Refuse(refusal, node.line, std::string(setting.name) + ": " + why + accepted);
    }
    (void)HalCamera::SetTuningValue(file.tuning, setting.name, value);
    // Added only once the value is accepted, and also when it equals the default; the diff uses
    // this list to tell a listed value from an unlisted one.
    file.names.emplace_back(setting.name);
    return true;
}

bool ReadGroup(const std::string &group, const YamlNode &fields, TuningFile &file, Refusal &refusal)
{
    // A group key with nothing under it lists no values and is no error.
    if (fields.kind == YamlKind::EMPTY) {
        return true;
    }
    if (fields.kind != YamlKind::MAP) {
        return Refuse(refusal, fields.line,
                      group + " is " + YamlKindText(fields) + ", where a map of values is expected");
    }
    // The prefix makes a duplicate read as the full setting name, such as offset.agree_count,
    // although the key in the map is only agree_count.
    if (!CheckKeys(fields, group + ".", refusal)) {
        return false;
    }
    for (size_t k = 0; k + 1 < fields.items.size(); k += 2) {
        const YamlNode &key = fields.items[k];
        // The table is searched by full name: group offset and key agree_count give
        // offset.agree_count.
        const std::string name = group + "." + key.value;
        const HalCamera::TuningSetting *setting = HalCamera::FindTuningSetting(name.c_str());
        if (setting == nullptr) {
            return Refuse(refusal, key.line,
                          "no tuning value is named " + TreskCli::Visible(name) + " (accepted: " + KnownNames(name) +
                              ")");
        }
        if (!ReadValue(*setting, key, fields.items[k + 1], file, refusal)) {
            return false;
        }
    }
    return true;
}

bool ReadSettings(const YamlNode &settings, TuningFile &file, Refusal &refusal)
{
    if (settings.kind == YamlKind::EMPTY) {
        return true;
    }
    if (settings.kind != YamlKind::MAP) {
        return Refuse(refusal, settings.line,
                      "settings is " + YamlKindText(settings) + ", where a map of groups is expected");
    }
    if (!CheckKeys(settings, "", refusal)) {
        return false;
    }
    for (size_t k = 0; k + 1 < settings.items.size(); k += 2) {
        const YamlNode &key = settings.items[k];
        // The group is checked before its content, because ReadGroup accepts an empty group and
        // would let a misspelt one pass unnoticed.
        if (!IsTuningGroup(key.value)) {
            return Refuse(refusal, key.line,
                          "no tuning group is named " + TreskCli::Visible(key.value) + " (accepted: " + GroupNames() +
                              ")");
        }
        if (!ReadGroup(key.value, settings.items[k + 1], file, refusal)) {
            return false;
        }
    }
    return true;
}

bool ReadRoot(const YamlNode &root, TuningFile &file, Refusal &refusal)
{
    if (root.kind != YamlKind::MAP) {
        return Refuse(refusal, root.line,
                      "not a tuning file: it holds " + YamlKindText(root) + ", where a map of " + TOP_KEYS +
                          " is expected");
    }
    // CheckKeys comes first because ValueOf returns the first match and compares key texts, which
    // is only meaningful once the keys are known to be scalars and unique.
    if (!CheckKeys(root, "", refusal) || !CheckVersion(root, refusal)) {
        return false;
    }
    for (size_t k = 0; k + 1 < root.items.size(); k += 2) {
        const YamlNode &key = root.items[k];
        const YamlNode &value = root.items[k + 1];
        if (key.value == "name") {
            if (!ReadName(value, file, refusal)) {
                return false;
            }
        } else if (key.value == "settings") {
            if (!ReadSettings(value, file, refusal)) {
                return false;
            }
        } else if (key.value != "version") {
            // version is let through without further work, as CheckVersion has already judged it.
            return Refuse(refusal, key.line,
                          "unknown key " + TreskCli::Visible(key.value) + " (accepted: " + TOP_KEYS + ")");
        }
    }
    return true;
}

} // namespace

bool ParseTuningFile(const std::string &text, const std::string &path, TuningFile &file, std::string &error)
{
    // Starting from a fresh record drops anything left from an earlier read and gives unlisted
    // settings their defaults. After a refusal the record may hold the values read before it.
    file = TuningFile {};
    file.path = path;
    YamlNode root;
    Refusal refusal;
    // ReadRoot runs only when the tree was built; otherwise refusal already holds the parser's
    // line and message.
    if (!ParseYamlTree(text, root, refusal.line, refusal.message) || !ReadRoot(root, file, refusal)) {
        error = TreskCli::Visible(path) + ":" + std::to_string(refusal.line) + ": " + refusal.message;
        return false;
    }
    return true;
}

TuningFileStatus ReadTuningFile(const std::string &path, TuningFile &file, std::string &error)
{
    std::error_code code;
    // Some platforms let a folder be opened as a stream, so it is ruled out first. With the
    // error_code overload a failed query gives false instead of throwing, and the open below then
    // decides.
    if (std::filesystem::is_directory(path, code)) {
        error = TreskCli::Visible(path) + ": cannot be read: a folder, not a file";
        return TuningFileStatus::UNREADABLE;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in.is_open()) {
        // An empty file inserts nothing, which sets the fail state on text and not on in, so it
        // goes to the parser as empty text instead of counting as unreadable.
        text << in.rdbuf();
    }
    if (!in.is_open() || in.bad()) {
        error = TreskCli::Visible(path) + ": cannot be read";
        return TuningFileStatus::UNREADABLE;
    }
    return ParseTuningFile(text.str(), path, file, error) ? TuningFileStatus::READ : TuningFileStatus::REFUSED;
}

} // namespace TreskTuning
