/*
 * --tuning, --set and --list-settings over the table of tuning settings.
 */
#include "tools/replay/tuning_options.h"

#include <cstdio>

#include "cli/command_line.h"
#include "cli/visible_text.h"
#include "tuning/setting_text.h"
#include "tuning/tuning_file.h"
#include "tuning/tuning_identity.h"

namespace TreskTools {
namespace {

using HalCamera::TuningSetting;

constexpr int NAME_COLUMN = 40; /* width of the name column of the list */
constexpr int VALUE_COLUMN = 22;
constexpr int UNIT_COLUMN = 20;
constexpr int MEANING_INDENT = 4;

/* What names the tuning a build's library ships in place of a file. */
const char *const SHIPPED_SOURCE = "the build's shipped tuning";

// An empty `name` is passed when the text had no usable name to look up; otherwise the unknown
// name itself goes to KnownNames, which picks the names to list from it.
std::string Accepted(const std::string &name)
{
    return "accepted: " + TreskTuning::KnownNames(name) + "; --list-settings prints every name";
}

// At least two spaces follow the text, so neighbouring columns never touch. With width 40, "name"
// gets 36 spaces and a text of 38 characters gets 2; one of 39 no longer passes the test and gets
// 2 as well, which pushes the rest of its row right instead of cutting the text.
std::string Padded(const std::string &text, int width)
{
    const size_t w = static_cast<size_t>(width);
    return text.size() + 1 < w ? text + std::string(w - text.size(), ' ') : text + "  ";
}

// Reads the value out of `tuning`, so it has to be called after the setting has been written
// there.
TuningChange ChangeOf(const TuningSetting &setting, const HalCamera::Tuning &tuning)
{
    return {setting.name, setting.unit, TreskTuning::SettingText(setting, tuning),
            TreskTuning::SettingText(setting, HalCamera::DEFAULT_TUNING)};
}

/* The name of "NAME=VALUE", or the whole text without "=". */
std::string NameOf(const std::string &text)
{
    return text.substr(0, text.find('='));
}

} // namespace

// All checks come before the one write to `tuning`, so a refusal leaves both `tuning` and `change`
// as they were; only `error` is filled.
bool ApplyTuningText(const std::string &text, HalCamera::Tuning &tuning, TuningChange &change, std::string &error)
{
    const size_t eq = text.find('=');
    const std::string shown = TreskCli::Visible(text);
    // "=5" is refused here for its empty name, while "name=" passes and leaves the empty value to
    // ValueRefusal.
    if (eq == std::string::npos || eq == 0) {
        error = shown + ": expected NAME=VALUE (" + Accepted("") + ")";
        return false;
    }
    const std::string name = text.substr(0, eq);
    const TuningSetting *setting = HalCamera::FindTuningSetting(name.c_str());
    if (setting == nullptr) {
        error = shown + ": no tuning value is named " + TreskCli::Visible(name) + " (" + Accepted(name) + ")";
        return false;
    }
    double value = 0.0;
    // Only the first "=" separates, so "a=b=c" is tried as the value "b=c" of "a". `value` is used
    // only when the refusal is empty.
    const std::string refusal = TreskTuning::ValueRefusal(*setting, text.substr(eq + 1), value);
    if (!refusal.empty()) {
        error = shown + ": " + refusal + " (accepted: " + TreskTuning::AcceptedValues(*setting) + ")";
        return false;
    }
    (void)HalCamera::SetTuningValue(tuning, setting->name, value);
    // Built from the tuning just written, so the change shows the value as the field holds it, not
    // as it was typed.
    change = ChangeOf(*setting, tuning);
    return true;
}

// Stops at the first refused text without undoing the earlier ones: their values stay in `tuning`
// and `changes`, so after false a caller should use neither.
bool ApplyTuningTexts(const std::vector<std::string> &texts, HalCamera::Tuning &tuning,
                      std::vector<TuningChange> &changes, std::string &error)
{
    for (size_t i = 0; i < texts.size(); ++i) {
        // Compares the names alone, so "a=1" followed by "a=2" is refused rather than the last one
        // winning. Only `texts` is searched: a name that is already in `changes` may be set again.
        for (size_t earlier = 0; earlier < i; ++earlier) {
            if (NameOf(texts[earlier]) == NameOf(texts[i])) {
                error = TreskCli::Visible(texts[i]) + ": " + TreskCli::Visible(NameOf(texts[i])) +
                        " is set twice (also " + TreskCli::Visible(texts[earlier]) + "): give each name once";
                return false;
            }
        }
        TuningChange change;
        if (!ApplyTuningText(texts[i], tuning, change, error)) {
            return false;
        }
        bool replaced = false;
        // Overwriting in place keeps the order of the list: with changes a, b, the texts "b=2" and
        // "c=3" give a, b (now 2), c.
        for (TuningChange &other : changes) {
            if (other.name == change.name) {
                other = change;
                replaced = true;
            }
        }
        if (!replaced) {
            changes.push_back(change);
        }
    }
    return true;
}

int ReadReplayTuning(const std::string &file, const std::vector<std::string> &sets, ReplayTuning &replay,
                     std::string &error)
{
    // Clears whatever the caller passed in, so that without a file the --set values land on
    // DEFAULT_TUNING and `changes` starts empty.
    replay = ReplayTuning {};
    if (!file.empty()) {
        TreskTuning::TuningFile read;
        const TreskTuning::TuningFileStatus status = TreskTuning::ReadTuningFile(file, read, error);
        if (status != TreskTuning::TuningFileStatus::READ) {
            error = "--tuning " + error;
            return status == TreskTuning::TuningFileStatus::UNREADABLE ? TreskCli::EXIT_UNREADABLE
                                                                       : TreskCli::EXIT_USAGE;
        }
        replay.tuning = read.tuning;
        for (const std::string &name : read.names) {
            // Relies on ReadTuningFile giving only names of the settings table, as the result of
            // the lookup is dereferenced directly. A name the file sets to its default value is
            // listed too.
            replay.changes.push_back(ChangeOf(*HalCamera::FindTuningSetting(name.c_str()), read.tuning));
        }
        // Taken before the --set texts are applied, so the hash identifies the file's values and
        // not the tuning the replay ends up with.
        replay.source = {file, read.name, TreskTuning::TuningHash(read.tuning)};
    }
    if (!ApplyTuningTexts(sets, replay.tuning, replay.changes, error)) {
        error = "--set " + error;
        return TreskCli::EXIT_USAGE;
    }
    return TreskCli::EXIT_OK;
}

ReplayTuning ShippedReplayTuning()
{
    ReplayTuning replay;
    replay.tuning = HalCamera::SHIPPED_TUNING;
    size_t count = 0;
    const TuningSetting *settings = HalCamera::TuningSettings(count);
    for (size_t i = 0; i < count; ++i) {
        // An exact comparison of the two values, with no tolerance. The changes come out in the
        // order of the settings table.
        if (settings[i].get(replay.tuning) != settings[i].get(HalCamera::DEFAULT_TUNING)) {
            replay.changes.push_back(ChangeOf(settings[i], replay.tuning));
        }
    }
    // The path holds words instead of a file name; being non-empty, it makes SourceText describe
    // the shipped tuning even when no value differs from its default.
    replay.source = {SHIPPED_SOURCE, TRESK_SHIPPED_TUNING_NAME, TRESK_SHIPPED_TUNING_HASH};
    return replay;
}

std::string SettingsListText()
{
    size_t count = 0;
    const TuningSetting *settings = HalCamera::TuningSettings(count);
    std::string text =
        Padded("name", NAME_COLUMN) + Padded("default", VALUE_COLUMN) + Padded("unit", UNIT_COLUMN) + "accepted\n";
    for (size_t i = 0; i < count; ++i) {
        // Two lines for each setting. The accepted range is the last column and is not padded, so
        // its length shifts nothing.
        text += Padded(settings[i].name, NAME_COLUMN) +
                Padded(TreskTuning::SettingText(settings[i], HalCamera::DEFAULT_TUNING), VALUE_COLUMN) +
                Padded(settings[i].unit, UNIT_COLUMN) + TreskTuning::AcceptedRange(settings[i]) + "\n" +
                std::string(MEANING_INDENT, ' ') + settings[i].meaning + "\n";
    }
    return text;
}

std::string ChangesText(const std::vector<TuningChange> &changes)
{
    std::string text;
    for (const TuningChange &c : changes) {
        // `text` is empty only before the first change, which therefore gets no comma; an empty
        // list gives an empty string.
        text += (text.empty() ? "" : ", ") + c.name + "=" + c.value;
    }
    return text;
}

std::string SourceText(const TuningSource &source)
{
    if (source.path.empty()) {
        return "";
    }
    return TreskCli::Visible(source.path) + " (" + (source.name.empty() ? "no name" : source.name) + ", " +
           source.hash + ")";
}

} // namespace TreskTools
