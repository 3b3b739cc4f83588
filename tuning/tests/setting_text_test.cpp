/*
 * Tuning values as text: the decimal numbers accepted, each value's shortest text in its field's own type, the
 * refusals, and the hash of the defaults that base/tuning.h records for the build's packages.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/tuning_settings.h"
#include "tuning/setting_text.h"
#include "tuning/tuning_identity.h"

namespace {

using HalCamera::DEFAULT_TUNING;

// Pins the accepted grammar from both sides: a digit on either side of the point is enough, while
// a lone point, a lone sign or an exponent without digits is not.
TEST(SettingTextTest, OnlyPlainDecimalNumbersAreNumbers)
{
    const struct {
        const char *text;
        bool number;
        double value;
    } cases[] = {
        {"3", true, 3.0},      {"-2499", true, -2499.0}, {"+1", true, 1.0},   {"2.5", true, 2.5},
        {".5", true, 0.5},     {"5.", true, 5.0},        {"1e3", true, 1e3},  {"1E-2", true, 1e-2},
        {"", false, 0.0},      {" 3", false, 0.0},       {"3 ", false, 0.0},  {"0x10", false, 0.0},
        {"0x1p3", false, 0.0}, {"inf", false, 0.0},      {"nan", false, 0.0}, {"1e", false, 0.0},
        {"e3", false, 0.0},    {".", false, 0.0},        {"-", false, 0.0},   {"1,5", false, 0.0},
        {"1_000", false, 0.0}, {"--1", false, 0.0},
    };
    for (const auto &c : cases) {
        double value = 0.0;
        EXPECT_EQ(TreskTuning::ParseDecimal(c.text, value), c.number) << '"' << c.text << '"';
        // The expected value means something only for accepted texts; refused rows carry 0.0 as
        // filler.
        if (c.number) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(SettingTextTest, ValuesPrintAsAPersonWritesThemAndReadBackToTheSameBits)
{
    const struct {
        const char *name;
        const char *text; /* of the default */
    } cases[] = {
        {"validation.tight_tolerance", "0.2"}, /* a float field: not 0.20000000298023224 */
        {"matching.own_preview_aspect_difference", "0.1"},
        {"validation.own_preview_scale", "0.75"},
        {"offset.calib_product_min", "-2499"},
        {"ransac.strict_threshold_px", "3"},
    };
    // These rows pin the exact text for a few defaults, which the round trip further down would
    // not notice if it merely grew longer.
    for (const auto &c : cases) {
        const HalCamera::TuningSetting *s = HalCamera::FindTuningSetting(c.name);
        // The pointer is dereferenced next, so a name missing from the table has to end the test
        // here.
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(TreskTuning::SettingText(*s, DEFAULT_TUNING), c.text);
    }
    size_t count = 0;
    const HalCamera::TuningSetting *settings = HalCamera::TuningSettings(count);
    for (size_t i = 0; i < count; ++i) {
        double value = 0.0;
        const std::string text = TreskTuning::SettingText(settings[i], DEFAULT_TUNING);
        // This also proves that each default lies within its own setting's accepted range and, for
        // an integer setting, that its text reads as a whole number.
        ASSERT_EQ(TreskTuning::ValueRefusal(settings[i], text, value), "") << settings[i].name;
        HalCamera::Tuning read = DEFAULT_TUNING;
        settings[i].set(read, value);
        // The comparison goes through the getter on both sides, so a float field is compared after
        // its own rounding and not with the parsed double.
        EXPECT_EQ(settings[i].get(read), settings[i].get(DEFAULT_TUNING)) << settings[i].name << " = " << text;
    }
}

// The refusals come in the order of the checks: text that is no number is put in quotes, while a
// number that fails a later check is shown bare.
TEST(SettingTextTest, RefusalsQuoteTheText)
{
    const HalCamera::TuningSetting *budget = HalCamera::FindTuningSetting("ransac.iteration_budget");
    ASSERT_NE(budget, nullptr);
    double value = 0.0;
    EXPECT_EQ(TreskTuning::ValueRefusal(*budget, "0x10", value), "\"0x10\" is not a decimal number");
    EXPECT_EQ(TreskTuning::ValueRefusal(*budget, "2.5", value), "2.5 is not a whole number");
    // This text passes the decimal syntax and converts to infinity, so it is refused for its range
    // and not its form.
    EXPECT_EQ(TreskTuning::ValueRefusal(*budget, "1e999", value), "1e999 is out of range");
    // The tab comes back as a backslash and a t, so a refusal stays on one line and shows what was
    // typed.
    EXPECT_EQ(TreskTuning::ValueRefusal(*budget, "a\tb", value), "\"a\\tb\" is not a decimal number");
    EXPECT_EQ(TreskTuning::AcceptedValues(*budget), "an integer from 0 to 10000, iterations");
}

// The recorded constant has to follow the defaults by hand; this test fails when one moves without
// the other.
TEST(SettingTextTest, RecordedHashIsTheHashOfTheDefaults)
{
    EXPECT_EQ(TreskTuning::TuningHash(DEFAULT_TUNING), TRESK_DEFAULT_TUNING_HASH)
        << "a default changed: set TRESK_DEFAULT_TUNING_HASH in base/tuning.h to the new hash";
    // One changed field must be enough to change the hash, or two different tunings could pass for
    // the same one.
    HalCamera::Tuning changed = DEFAULT_TUNING;
    changed.ransac.strictThresholdPx = 2.5;
    EXPECT_NE(TreskTuning::TuningHash(changed), TRESK_DEFAULT_TUNING_HASH);
    EXPECT_TRUE(TreskTuning::IsTuningName("tele-tight_2.1"));
    EXPECT_FALSE(TreskTuning::IsTuningName(""));
    EXPECT_FALSE(TreskTuning::IsTuningName("tele tight"));
    // One character past the limit is the shortest name refused for its length alone.
    EXPECT_FALSE(TreskTuning::IsTuningName(std::string(TreskTuning::MAX_TUNING_NAME + 1, 'a')));
}

} // namespace
