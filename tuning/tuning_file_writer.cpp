/*
 * The tuning file writer: yaml-cpp's emitter, with the values in their shortest text and a comment on each change.
 */
#include <fstream>

#include <yaml-cpp/emitter.h>
#include <yaml-cpp/emittermanip.h>

#include "base/tuning_settings.h"
#include "cli/visible_text.h"
#include "tuning/setting_text.h"
#include "tuning/tuning_file.h"
#include "tuning/tuning_identity.h"

namespace TreskTuning {
namespace {

using HalCamera::TuningSetting;

// Gives the part before the first dot: ransac.strict_threshold_px gives ransac.
std::string GroupOf(const char *name)
{
    const std::string text(name);
    return text.substr(0, text.find('.'));
}

// Serves both the changedOnly filter and the "default" comment, so in a file of changes each value
// carries its default.
bool Changed(const TuningSetting &setting, const HalCamera::Tuning &tuning)
{
    return setting.get(tuning) != setting.get(HalCamera::DEFAULT_TUNING);
}

/* "default 3", then the caller's comments on the value, joined by "; ". */
std::string CommentOf(const TuningSetting &setting, const TuningToWrite &what)
{
    std::string comment;
    if (Changed(setting, what.tuning)) {
        comment = "default " + SettingText(setting, HalCamera::DEFAULT_TUNING);
    }
    // Several comments may name the same setting; they are joined in the caller's order. On an
    // unchanged value the caller's text stands alone, without a leading separator.
    for (const ValueComment &c : what.comments) {
        if (c.name == setting.name && !c.text.empty()) {
            comment += (comment.empty() ? "" : "; ") + c.text;
        }
    }
    return comment;
}

/* The settings map: one map per group that has a value to write, in the table's order. */
void EmitSettings(YAML::Emitter &out, const TuningToWrite &what)
{
    size_t count = 0;
    const TuningSetting *settings = HalCamera::TuningSettings(count);
    out << YAML::Key << "settings" << YAML::Value << YAML::BeginMap;
    std::string group;
    for (size_t i = 0; i < count; ++i) {
        const TuningSetting &setting = settings[i];
        if (what.changedOnly && !Changed(setting, what.tuning)) {
            continue;
        }
        // A new map opens whenever the group changes, so the table must keep a group's settings
        // together. A group that came back later would be written as a second key of the same
        // name, which the reader refuses.
        if (GroupOf(setting.name) != group) {
            if (!group.empty()) {
                out << YAML::EndMap;
            }
            group = GroupOf(setting.name);
            out << YAML::Key << group << YAML::Value << YAML::BeginMap;
        }
        // Drops the group and its dot: for ransac.strict_threshold_px, 6 + 1 = 7 characters go and
        // strict_threshold_px remains. This needs a dot in the setting's name.
        out << YAML::Key << std::string(setting.name).substr(group.size() + 1) << YAML::Value
            << SettingText(setting, what.tuning);
        const std::string comment = CommentOf(setting, what);
        if (!comment.empty()) {
            out << YAML::Comment(comment);
        }
    }
    // Closes the last group. When no value was written, group is still empty and there is no inner
    // map to close.
    if (!group.empty()) {
        out << YAML::EndMap;
    }
    out << YAML::EndMap;
}

} // namespace

// Builds the whole text in memory and does not check the name; WriteTuningFile does that before
// calling it.
std::string TuningFileText(const TuningToWrite &what)
{
    YAML::Emitter out;
    if (!what.heading.empty()) {
        out << YAML::Comment(what.heading) << YAML::Newline;
    }
    out << YAML::BeginMap;
    out << YAML::Key << "version" << YAML::Value << TUNING_FILE_VERSION;
    if (!what.name.empty()) {
        out << YAML::Key << "name" << YAML::Value << what.name;
    }
    EmitSettings(out, what);
    out << YAML::EndMap;
    // The emitter owns the buffer behind c_str, so the text is copied before out goes away.
    return std::string(out.c_str()) + "\n";
}

bool WriteTuningFile(const std::string &path, const TuningToWrite &what, std::string &error)
{
    // Checked before the file is opened, because opening truncates it: a bad name leaves an
    // existing file as it was.
    if (!what.name.empty() && !IsTuningName(what.name)) {
        error = TreskCli::Visible(what.name) + " is not a short name for a tuning (accepted: 1 to " +
                std::to_string(MAX_TUNING_NAME) + " letters, digits, '.', '_' or '-')";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << TuningFileText(what);
    // Closing flushes the buffer, so the test below also catches a write that fails only at that
    // point, as well as a failed open.
    out.close();
    if (!out) {
        error = TreskCli::Visible(path) + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace TreskTuning
