/*
 * Tuning files: what the reader accepts, every refusal with its file, line and accepted values, the writer's text
 * read back to the same bits, and the difference of two files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/tuning_settings.h"
#include "testkit/host_probes.h"
#include "tuning/tuning_diff.h"
#include "tuning/tuning_file.h"

namespace {

using HalCamera::DEFAULT_TUNING;
using TreskTuning::TuningFile;

// Covers block and inline maps, comments, signs, a bare fraction and an exponent in one file,
// along with two groups that set nothing: one without a value and one with an empty map.
TEST(TuningFileTest, HandWrittenFileSetsTheNamesItLists)
{
    const std::string text = "# tele camera pair, after the corpus sweep\n"
                             "version: 1\n"
                             "name: tele-tight\n"
                             "settings:\n"
                             "  ransac:\n"
                             "    strict_threshold_px: 2.5   # was 3\n"
                             "    iteration_budget: 4e2\n"
                             "  validation: {tight_tolerance: .15, loose_tolerance: +0.25}\n"
                             "  offset:\n"
                             "  filter: {}\n";
    TuningFile file;
    std::string error;
    ASSERT_TRUE(TreskTuning::ParseTuningFile(text, "tele.yaml", file, error)) << error;
    EXPECT_EQ(file.name, "tele-tight");
    EXPECT_EQ(file.tuning.ransac.strictThresholdPx, 2.5);
    // "4e2" is accepted for an integer setting because its value, 400, is whole; the way it is
    // written does not matter.
    EXPECT_EQ(file.tuning.ransac.iterationBudget, 400);
    // The comparison needs the f suffix: 0.15 has no exact binary form, so the float field differs
    // from the double 0.15.
    EXPECT_EQ(file.tuning.validation.tightTolerance, 0.15f); /* the float field's own value */
    EXPECT_EQ(file.tuning.validation.looseTolerance, 0.25f);
    // A name the file leaves out keeps its default, even when others of its group are set.
    EXPECT_EQ(file.tuning.ransac.lenientThresholdPx, DEFAULT_TUNING.ransac.lenientThresholdPx);
    // The names are expected in the order of the file, not of the table of settings: the file
    // gives strict_threshold_px before iteration_budget, the table the other way round. The empty
    // offset and filter groups add none.
    const std::vector<std::string> names = {"ransac.strict_threshold_px", "ransac.iteration_budget",
                                            "validation.tight_tolerance", "validation.loose_tolerance"};
    EXPECT_EQ(file.names, names);

    // The same `file` is passed again while it still holds the first result, so the empty names
    // and name below also show that a parse leaves nothing over from an earlier one. A null
    // settings value counts as no settings.
    ASSERT_TRUE(TreskTuning::ParseTuningFile("version: 1\nsettings: ~\n", "empty.yaml", file, error)) << error;
    EXPECT_TRUE(file.names.empty());
    EXPECT_TRUE(file.name.empty());
}

// One refused text and the start of its error. The message begins with the line number, so a row
// pins the place as well as the wording.
struct RefusalCase {
    // Shown only when the row fails, to tell which one it was.
    const char *what;
    const char *text;
    const char *message; /* after "bad.yaml:" */
};

const RefusalCase REFUSALS[] = {
    {"not YAML", "version: 1\nsettings: [a\n", "3: not YAML: "},
    {"empty file", "", "1: no YAML document"},
    {"two documents", "version: 1\n---\nversion: 1\n", "3: a second YAML document"},
    {"a list", "- 1\n- 2\n", "1: not a tuning file: it holds a list, where a map of version, name, settings"},
    {"no version", "name: x\n", "1: not a tuning file: no version (a tuning file starts with version: 1)"},
    {"another version", "version: 2\n", "1: version \"2\" is not supported (accepted: 1)"},
    {"unknown key", "version: 1\nsetting: {}\n", "2: unknown key setting (accepted: version, name, settings)"},
    {"unknown group", "version: 1\nsettings:\n  rnsac: {}\n",
     "3: no tuning group is named rnsac (accepted: matching, filter, ransac, validation, offset)"},
    {"unknown name", "version: 1\nsettings:\n  ransac:\n    strict: 2\n",
     "4: no tuning value is named ransac.strict (accepted: ransac.iteration_budget, ransac.strict_threshold_px, "
     "ransac.lenient_threshold_px)"},
    {"name twice", "version: 1\nsettings:\n  ransac:\n    iteration_budget: 2\n    iteration_budget: 3\n",
     "5: ransac.iteration_budget is given twice (first on line 4)"},
    {"group twice", "version: 1\nsettings:\n  offset: {}\n  ransac: {}\n  offset: {}\n",
     "5: offset is given twice (first on line 3)"},
    {"version twice", "version: 1\nversion: 1\n", "2: version is given twice (first on line 1)"},
    {"out of range", "version: 1\nsettings:\n  ransac:\n    strict_threshold_px: 5000\n",
     "4: ransac.strict_threshold_px: 5000 is out of range (accepted: a number from 0 to 1000, matching-image px)"},
    {"fraction of a whole number", "version: 1\nsettings:\n  offset:\n    agree_count: 2.5\n",
     "4: offset.agree_count: 2.5 is not a whole number (accepted: an integer from 1 to 6, entries)"},
    {"hexadecimal", "version: 1\nsettings:\n  ransac:\n    strict_threshold_px: 0x10\n",
     "4: ransac.strict_threshold_px: \"0x10\" is not a decimal number (accepted: a number from 0 to 1000"},
    {"quoted number", "version: 1\nsettings:\n  ransac:\n    strict_threshold_px: \"2.5\"\n",
     "4: ransac.strict_threshold_px: the text \"2.5\" (quoted or tagged) is not a number"},
    {"a truth value", "version: 1\nsettings:\n  ransac:\n    strict_threshold_px: true\n",
     "4: ransac.strict_threshold_px: \"true\" is not a decimal number"},
    {"not a number", "version: 1\nsettings:\n  ransac:\n    strict_threshold_px: .nan\n",
     "4: ransac.strict_threshold_px: \".nan\" is not a decimal number"},
    {"no value", "version: 1\nsettings:\n  ransac:\n    strict_threshold_px:\n",
     "4: ransac.strict_threshold_px: no value is given (accepted: a number from 0 to 1000, matching-image px)"},
    {"a list as value", "version: 1\nsettings:\n  ransac:\n    strict_threshold_px: [1]\n",
     "4: ransac.strict_threshold_px: a list is not a number"},
    {"an alias", "version: 1\nsettings:\n  ransac: &r\n    iteration_budget: 2\n  offset: *r\n",
     "5: offset is an alias, where a map of values is expected"},
    {"a group that is a number", "version: 1\nsettings:\n  ransac: 3\n",
     "3: ransac is \"3\", where a map of values is expected"},
    {"a name that is not short", "version: 1\nname: tele tight\n",
     "2: name \"tele tight\" is not a short name (accepted: 1 to 40 letters, digits, '.', '_' or '-')"},
    {"a key that is a list", "version: 1\n? [a]\n: b\n", "2: a key is a list, where a name is expected"},
};

TEST(TuningFileTest, RefusalsNameTheFileTheLineAndWhatIsAccepted)
{
    // The checks in this loop do not end the test, so one run reports all the rows that fail.
    for (const RefusalCase &c : REFUSALS) {
        TuningFile file;
        std::string error;
        EXPECT_FALSE(TreskTuning::ParseTuningFile(c.text, "bad.yaml", file, error)) << c.what;
        // Position 0 means the error must start with this text; what follows it is free. Finding
        // it further along would let another prefix slip in before the file name.
        EXPECT_EQ(error.find(std::string("bad.yaml:") + c.message), 0u) << c.what << ": " << error;
    }
}

// Writes the same tuning in full and with the changed values only, and expects both files to read
// back to equal fields.
TEST(TuningFileTest, WrittenFileReadsBackToTheSameBits)
{
    const std::string dir = TreskTest::MakeTempDir("tresk-tuning-");
    ASSERT_FALSE(dir.empty());
    TreskTuning::TuningToWrite what;
    what.heading = "what-if of the tele pair";
    what.name = "tele-what-if";
    // Three values in three groups are moved off their defaults, among them a float field and a
    // negative integer; the count of 3 and the expected text below depend on exactly these.
    what.tuning.ransac.strictThresholdPx = 2.5;
    what.tuning.matching.ownPreviewAspectDifference = 0.15f;
    what.tuning.offset.calibProductMin = -1000;
    what.comments = {{"ransac.strict_threshold_px", "sweep point 4 of 20"}};
    // The full file comes first and the changed one last, which leaves changedOnly true for the
    // text check after the loop.
    for (const bool changedOnly : {false, true}) {
        what.changedOnly = changedOnly;
        const std::string path = dir + (changedOnly ? "/changed.yaml" : "/every.yaml");
        std::string error;
        ASSERT_TRUE(TreskTuning::WriteTuningFile(path, what, error)) << error;
        TuningFile file;
        ASSERT_EQ(TreskTuning::ReadTuningFile(path, file, error), TreskTuning::TuningFileStatus::READ) << error;
        EXPECT_EQ(file.name, "tele-what-if");
        size_t count = 0;
        const HalCamera::TuningSetting *settings = HalCamera::TuningSettings(count);
        for (size_t i = 0; i < count; ++i) {
            // All settings are compared, not just the written ones: in the changed-only file the
            // others must come back as defaults.
            EXPECT_EQ(settings[i].get(file.tuning), settings[i].get(what.tuning)) << settings[i].name;
        }
        // The names show what the file really lists, which the values cannot, since an unlisted
        // default reads the same as a listed one.
        EXPECT_EQ(file.names.size(), changedOnly ? 3u : count);
    }
    // Still the changed-only form, as set by the last pass of the loop.
    const std::string text = TreskTuning::TuningFileText(what);
    EXPECT_EQ(text.find("# what-if of the tele pair\n"), 0u) << text;
    // The groups follow the table, matching before ransac before offset, although ransac was
    // assigned first above. Each value carries its default, and a comment given for a name is
    // joined to it after a semicolon, as in "default 3; sweep point 4 of 20". The filter and
    // validation groups have no changes and do not appear.
    EXPECT_NE(text.find("\nversion: 1\nname: tele-what-if\nsettings:\n  matching:\n    own_preview_aspect_difference: "
                        "0.15  # default 0.1\n  ransac:\n    strict_threshold_px: 2.5  # default 3; sweep point 4 of "
                        "20\n  offset:\n    calib_product_min: -1000  # default -2499\n"),
              std::string::npos)
        << text;
    std::string error;
    // The spaces make this name invalid, so the writer has to refuse it and leave no file behind.
    what.name = "not a name";
    EXPECT_FALSE(TreskTuning::WriteTuningFile(dir + "/refused.yaml", what, error));
    EXPECT_FALSE(std::filesystem::exists(dir + "/refused.yaml"));
    // A failed ASSERT above returns before this line and leaves the directory in place.
    std::filesystem::remove_all(dir);
}

TEST(TuningFileTest, UnreadableFileIsNamed)
{
    const std::string dir = TreskTest::MakeTempDir("tresk-tuning-");
    ASSERT_FALSE(dir.empty());
    TuningFile file;
    std::string error;
    // The second path is the directory itself: it exists but cannot be read as a file, and must
    // give the same status as a missing one.
    for (const std::string &path : {dir + "/missing.yaml", dir}) {
        EXPECT_EQ(TreskTuning::ReadTuningFile(path, file, error), TreskTuning::TuningFileStatus::UNREADABLE) << path;
        // The message has to start with the path as it was passed in, followed by a colon.
        EXPECT_EQ(error.find(path + ":"), 0u) << error;
    }
    std::filesystem::remove_all(dir);
}

// Compares a file that lists three values with one that lists a single value, so the differences
// cover both a name in both files and a name in only one.
TEST(TuningFileTest, DiffNamesTheValuesThatDifferBesideTheDefault)
{
    TuningFile first;
    TuningFile second;
    std::string error;
    ASSERT_TRUE(TreskTuning::ParseTuningFile("version: 1\nname: a\nsettings:\n  ransac: {strict_threshold_px: 2.5, "
                                             "lenient_threshold_px: 4}\n  offset: {agree_count: 3}\n",
                                             "a.yaml", first, error))
        << error;
    ASSERT_TRUE(TreskTuning::ParseTuningFile("version: 1\nsettings:\n  ransac: {strict_threshold_px: 2}\n", "b.yaml",
                                             second, error))
        << error;
    // strict_threshold_px differs as 2.5 against 2. agree_count is 3 in the first file, while the
    // second leaves it at its default of 2, which is still a difference.
    const std::vector<TreskTuning::TuningDifference> diff = TreskTuning::DiffTunings(first, second);
    ASSERT_EQ(diff.size(), 2u); /* lenient_threshold_px is listed with its default: no difference */
    EXPECT_STREQ(diff[0].setting->name, "ransac.strict_threshold_px");
    EXPECT_EQ(diff[0].first, "2.5");
    EXPECT_EQ(diff[0].second, "2");
    // The default is given beside both values, in the same shortest form: "3", not "3.0".
    EXPECT_EQ(diff[0].defaultValue, "3");
    EXPECT_STREQ(diff[1].setting->name, "offset.agree_count");
    // These flags tell a value that a file lists from a default it merely inherits; the printed
    // table shows the latter with a star.
    EXPECT_TRUE(diff[1].firstLists);
    EXPECT_FALSE(diff[1].secondLists);
    const std::string text = TreskTuning::DiffText(first, second, diff);
    EXPECT_NE(text.find("a.yaml (a, "), std::string::npos) << text;
    // A file without a name is still described, with "no name" in the place where the other shows
    // "a".
    EXPECT_NE(text.find("b.yaml (no name, "), std::string::npos) << text;
    // The columns are the first value, the second value, the default and the unit. The star on the
    // second value marks it as not listed in b.yaml.
    EXPECT_NE(text.find("\noffset.agree_count          3      2*      2        entries\n"), std::string::npos) << text;
    // With an empty list of differences the text says so in words.
    EXPECT_NE(TreskTuning::DiffText(first, first, {}).find(": the same values\n"), std::string::npos);
}

} // namespace
