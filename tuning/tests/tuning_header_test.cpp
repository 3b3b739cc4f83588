/*
 * The header a build generates from a tuning file: the record it compiles holds, field for field, the bits that
 * reading the same file gives (what a replay with --tuning runs with), and it is named by the file's name and hash.
 * The build generates the header of every_value.yaml, which moves every setting, for this test.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/tuning_settings.h"
#include "every_value_tuning.h"
#include "tuning/tuning_file.h"
#include "tuning/tuning_identity.h"

namespace {

constexpr HalCamera::Tuning COMPILED = HalCamera::TuningFromFile();

TEST(TuningHeaderTest, CompiledRecordHoldsTheBitsTheReaderGives)
{
    TreskTuning::TuningFile file;
    std::string error;
    ASSERT_EQ(TreskTuning::ReadTuningFile(TRESK_EVERY_VALUE_FILE, file, error), TreskTuning::TuningFileStatus::READ)
        << error;
    size_t count = 0;
    const HalCamera::TuningSetting *settings = HalCamera::TuningSettings(count);
    ASSERT_EQ(file.names.size(), count) << "every_value.yaml must list every setting";
    for (size_t i = 0; i < count; ++i) {
        const HalCamera::TuningSetting &s = settings[i];
        EXPECT_NE(s.get(COMPILED), s.get(HalCamera::DEFAULT_TUNING)) << s.name << " keeps its default";
        EXPECT_EQ(s.get(COMPILED), s.get(file.tuning)) << s.name;
    }
    EXPECT_STREQ(TRESK_TUNING_FROM_FILE_NAME, "every-value");
    EXPECT_EQ(std::string(TRESK_TUNING_FROM_FILE_HASH), TreskTuning::TuningHash(file.tuning));
}

} // namespace
