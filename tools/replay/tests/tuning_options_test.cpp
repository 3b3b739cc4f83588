/*
 * --set NAME=VALUE, --tuning FILE and --list-settings: what is set, what is refused with the accepted range, a file
 * with --set on top, and the list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "testkit/host_probes.h"
#include "tools/replay/tuning_options.h"

using namespace TreskTools;

namespace {

// Checks tuning values on their way from text to a HalCamera::Tuning, at three levels: one
// NAME=VALUE text, a list of them, and a YAML file with such a list on top. Each level fills a
// tuning and a record of the changes, or gives an error that quotes the offending input. The last
// test compares the printed list of settings with the library's own table, so names, ranges and
// units in the messages have a counterpart there.
TEST(TuningOptionsTest, ValuesAreSetOrRefusedWithWhatIsAccepted)
{
    // The rows cover a range error, a fraction for an integer field, text that is not a decimal
    // number, an unknown name and a malformed text. For an unknown name the hint depends on the
    // part before the dot: ransac.strict gets names from ransac, while strict, without a group,
    // gets the list of groups.
    const struct {
        const char *text;
        const char *error; /* empty: accepted */
    } cases[] = {
        {"ransac.strict_threshold_px=1.5", ""},
        {"offset.agree_count=3", ""},
        {"matching.own_preview_aspect_difference=0.15", ""},
        {"ransac.strict_threshold_px=5000", "ransac.strict_threshold_px=5000: 5000 is out of range (accepted: a number "
                                            "from 0 to 1000, matching-image px)"},
        {"ransac.iteration_budget=2.5",
         "ransac.iteration_budget=2.5: 2.5 is not a whole number (accepted: an integer from 0 to 10000, iterations)"},
        {"offset.agree_count=0", "offset.agree_count=0: 0 is out of range (accepted: an integer from 1 to 6, entries)"},
        {"ransac.strict_threshold_px=abc",
         "ransac.strict_threshold_px=abc: \"abc\" is not a decimal number (accepted: a number from 0 to 1000, "
         "matching-image px)"},
        {"ransac.strict_threshold_px=nan", "\"nan\" is not a decimal number"},
        {"ransac.strict_threshold_px=0x10", "\"0x10\" is not a decimal number"}, /* strtod would read 16 */
        {"ransac.iteration_budget=0x10", "\"0x10\" is not a decimal number"},
        {"ransac.strict=1",
         "ransac.strict=1: no tuning value is named ransac.strict (accepted: ransac.iteration_budget, "
         "ransac.strict_threshold_px, ransac.lenient_threshold_px; --list-settings prints every name)"},
        {"strict=1", "(accepted: matching.*, filter.*, ransac.*, validation.*, offset.*; --list-settings"},
        {"ransac.strict_threshold_px", "expected NAME=VALUE"},
        {"=3", "expected NAME=VALUE"},
    };
    for (const auto &c : cases) {
        // Made anew for each row, so a value accepted in one row cannot affect the next.
        HalCamera::Tuning tuning = HalCamera::DEFAULT_TUNING;
        TuningChange change;
        std::string error;
        const bool set = ApplyTuningText(c.text, tuning, change, error);
        // The expected text also decides the expected outcome: a row whose text ends at its first
        // character must be accepted, any other must be refused.
        EXPECT_EQ(set, c.error[0] == '\0') << c.text << ": " << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
}

TEST(TuningOptionsTest, ChangesReadBackInTheFieldsOwnDigitsAndANameIsSetOnce)
{
    HalCamera::Tuning tuning = HalCamera::DEFAULT_TUNING;
    std::vector<TuningChange> changes;
    std::string error;
    ASSERT_TRUE(ApplyTuningTexts({"matching.own_preview_aspect_difference=0.15", "ransac.strict_threshold_px=2.5"},
                                 tuning, changes, error))
        << error;
    // The literal needs its f: the field is a float, and the float nearest 0.15 is not equal to
    // the double 0.15.
    EXPECT_EQ(tuning.matching.ownPreviewAspectDifference, 0.15f);
    EXPECT_EQ(tuning.ransac.strictThresholdPx, 2.5);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].value, "0.15"); /* a float field: not 0.15000000596046448 */
    // The default is recorded beside the new value, so a change can be reported without looking
    // the setting up again.
    EXPECT_EQ(changes[0].defaultValue, "0.1");
    EXPECT_EQ(changes[0].unit, "width / height");
    EXPECT_EQ(ChangesText(changes), "matching.own_preview_aspect_difference=0.15, ransac.strict_threshold_px=2.5");

    HalCamera::Tuning twice = HalCamera::DEFAULT_TUNING;
    std::vector<TuningChange> none;
    EXPECT_FALSE(
        ApplyTuningTexts({"ransac.strict_threshold_px=2", "ransac.strict_threshold_px=2.5"}, twice, none, error));
    // The whole message is compared, because it must quote both texts: the refused one first, then
    // the earlier one it clashes with.
    EXPECT_EQ(error, "ransac.strict_threshold_px=2.5: ransac.strict_threshold_px is set twice (also "
                     "ransac.strict_threshold_px=2): give each name once");
    // One bad text refuses the whole list: 4 is within 1 to 6, but 99 is not.
    EXPECT_FALSE(ApplyTuningTexts({"offset.agree_count=4", "offset.agree_count=99"}, twice, none, error));
}

TEST(TuningOptionsTest, TuningFileWithSetOnTopAndItsRefusals)
{
    const std::string dir = TreskTest::MakeTempDir("tresk-tuning-options-");
    // Must stop the test here: with an empty dir the paths below would start at the file system's
    // root.
    ASSERT_FALSE(dir.empty());
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before ReadReplayTuning opens it.
    std::ofstream(dir + "/tele.yaml") << "version: 1\nname: tele\nsettings:\n  ransac:\n    strict_threshold_px: 2.5\n"
                                         "  offset:\n    agree_count: 3\n";
    std::ofstream(dir + "/bad.yaml") << "version: 1\nsettings:\n  offset:\n    agree_count: 3\n    agree_count: 4\n";
    ReplayTuning replay;
    std::string error;
    ASSERT_EQ(
        ReadReplayTuning(dir + "/tele.yaml", {"offset.agree_count=4", "ransac.iteration_budget=300"}, replay, error),
        TreskCli::EXIT_OK)
        << error;
    EXPECT_EQ(replay.tuning.ransac.strictThresholdPx, 2.5);
    EXPECT_EQ(replay.tuning.offset.agreeCount, 4); /* --set over the file's value */
    // agree_count appears once, in the file's place but with the --set value, and the name that
    // only --set gives follows. Repeating a name across file and --set is an override, unlike
    // repeating it within either.
    EXPECT_EQ(ChangesText(replay.changes),
              "ransac.strict_threshold_px=2.5, offset.agree_count=4, ransac.iteration_budget=300");
    // Finding the text at position 0 makes this a prefix check; what follows the name is left
    // open.
    EXPECT_EQ(SourceText(replay.source).find(dir + "/tele.yaml (tele, "), 0u) << SourceText(replay.source);

    EXPECT_EQ(ReadReplayTuning(dir + "/bad.yaml", {}, replay, error), TreskCli::EXIT_USAGE);
    EXPECT_EQ(error, "--tuning " + dir + "/bad.yaml:5: offset.agree_count is given twice (first on line 4)");
    // A file that cannot be found has its own exit code, apart from the usage error for one whose
    // content is refused.
    EXPECT_EQ(ReadReplayTuning(dir + "/missing.yaml", {}, replay, error), TreskCli::EXIT_UNREADABLE);
    EXPECT_EQ(ReadReplayTuning("", {"offset.agree_count=9"}, replay, error), TreskCli::EXIT_USAGE);
    // The prefix tells which option the bad value came from: --set here, --tuning for the file
    // above.
    EXPECT_EQ(error.find("--set offset.agree_count=9: 9 is out of range"), 0u) << error;
    std::filesystem::remove_all(dir);
}

TEST(TuningOptionsTest, ListNamesEverySettingWithDefaultUnitRangeAndMeaning)
{
    const std::string list = SettingsListText();
    size_t count = 0;
    // Walking the library's table means a setting added there is checked without a change to this
    // test.
    const HalCamera::TuningSetting *settings = HalCamera::TuningSettings(count);
    for (size_t i = 0; i < count; ++i) {
        // The newline before and the space after tie the match to a whole name at the start of a
        // line, so a longer name that contains it does not count.
        EXPECT_NE(list.find(std::string("\n") + settings[i].name + " "), std::string::npos) << settings[i].name;
        EXPECT_NE(list.find(std::string("\n    ") + settings[i].meaning + "\n"), std::string::npos) << settings[i].name;
    }
    // The padding between columns is part of the expected text, so a change of column width has to
    // be made here and in the row below too.
    EXPECT_NE(list.find("ransac.strict_threshold_px              3                     matching-image px   a number "
                        "from 0 to 1000\n    reprojection distance of an inlier when enough filtered pairs remain\n"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("validation.tight_tolerance              0.2                   scale"), std::string::npos)
        << list;
}

} // namespace
