/*
 * The difference of two tuning files.
 */
#include "tuning/tuning_diff.h"

#include <algorithm>

#include "cli/visible_text.h"
#include "tuning/setting_text.h"
#include "tuning/tuning_identity.h"

namespace TreskTuning {
namespace {

// Compares two tunings setting by setting and lays the differences out as a text table.
// DiffTunings walks the table of settings and turns each differing value into text; DiffText takes
// that list, measures the columns and pads them. Both must get the two files in the same order,
// because an entry knows its values only as first and second.
constexpr size_t COLUMN_GAP = 2; /* spaces between the columns of the table */

bool Lists(const TuningFile &file, const char *name)
{
    return std::find(file.names.begin(), file.names.end(), name) != file.names.end();
}

/* "tele.yaml (tele-tight, 0123456789abcdef)" */
std::string FileTitle(const TuningFile &file)
{
    const std::string name = file.name.empty() ? "no name" : file.name;
    return TreskCli::Visible(file.path) + " (" + name + ", " + TuningHash(file.tuning) + ")";
}

// Widths count bytes. The min keeps the unsigned subtraction from wrapping when the text is longer
// than the width: 4 bytes in a width of 7 get 7 + 2 - 4 = 5 spaces, 9 bytes get just the gap of 2.
std::string Padded(const std::string &text, size_t width)
{
    return text + std::string(width + COLUMN_GAP - std::min(width, text.size()), ' ');
}

} // namespace

std::vector<TuningDifference> DiffTunings(const TuningFile &first, const TuningFile &second)
{
    size_t count = 0;
    const HalCamera::TuningSetting *settings = HalCamera::TuningSettings(count);
    std::vector<TuningDifference> diff;
    for (size_t i = 0; i < count; ++i) {
        const HalCamera::TuningSetting &s = settings[i];
        if (s.get(first.tuning) == s.get(second.tuning)) {
            continue;
        }
        // The entry keeps a pointer into the table of settings, which DiffText follows later for
        // the name and unit.
        diff.push_back({&s, SettingText(s, first.tuning), SettingText(s, second.tuning),
                        SettingText(s, HalCamera::DEFAULT_TUNING), Lists(first, s.name), Lists(second, s.name)});
    }
    return diff;
}

std::string DiffText(const TuningFile &first, const TuningFile &second, const std::vector<TuningDifference> &diff)
{
    const std::string titles = FileTitle(first) + " and " + FileTitle(second);
    if (diff.empty()) {
        return titles + ": the same values\n";
    }
    std::vector<std::vector<std::string>> rows = {{"name", "first", "second", "default", "unit"}};
    for (const TuningDifference &d : diff) {
        // The mark is added before the widths are measured, so a starred value still lines up.
        rows.push_back({d.setting->name, d.first + (d.firstLists ? "" : "*"), d.second + (d.secondLists ? "" : "*"),
                        d.defaultValue, d.setting->unit});
    }
    // The heading row is measured too, so a column is at least as wide as its title. Each row must
    // have as many cells as the heading, since widths is indexed by cell.
    std::vector<size_t> widths(rows[0].size(), 0);
    for (const auto &row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    std::string text =
        titles + ": " + std::to_string(diff.size()) + (diff.size() == 1 ? " value differs" : " values differ") + "\n";
    for (const auto &row : rows) {
        std::string line;
        // The last cell is left out and appended unpadded, which keeps trailing spaces off the
        // line.
        for (size_t c = 0; c + 1 < row.size(); ++c) {
            line += Padded(row[c], widths[c]);
        }
        text += line + row.back() + "\n";
    }
    const bool marked = std::any_of(diff.begin(), diff.end(),
                                    [](const TuningDifference &d) { return !d.firstLists || !d.secondLists; });
    return marked ? text + "* not in the file: the default\n" : text;
}

} // namespace TreskTuning
