/*
 * The hash and the short name of a tuning.
 */
#include "tuning/tuning_identity.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "base/tuning_settings.h"
#include "tuning/setting_text.h"

namespace TreskTuning {
namespace {

/* FNV-1a, 64-bit: offset basis and prime. */
constexpr uint64_t FNV_OFFSET_BASIS = 0xcbf29ce484222325ULL;
constexpr uint64_t FNV_PRIME = 0x100000001b3ULL;
constexpr size_t HASH_TEXT = 17; /* 16 hexadecimal digits and the terminator */

} // namespace

// Unlisted settings are included at their defaults, so two files with equal values give the same
// text whatever they list. Adding, renaming or reordering settings in the table changes the text,
// and with it the hashes.
std::string TuningValuesText(const HalCamera::Tuning &tuning)
{
    size_t count = 0;
    const HalCamera::TuningSetting *settings = HalCamera::TuningSettings(count);
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += std::string(settings[i].name) + "=" + SettingText(settings[i], tuning) + "\n";
    }
    return text;
}

std::string TuningHash(const HalCamera::Tuning &tuning)
{
    uint64_t hash = FNV_OFFSET_BASIS;
    for (const char c : TuningValuesText(tuning)) {
        // The cast keeps a byte above 127 from being sign-extended into the upper bits where char
        // is signed.
        hash ^= static_cast<unsigned char>(c);
        // Unsigned overflow wraps modulo 2^64, as the algorithm requires.
        hash *= FNV_PRIME;
    }
    char text[HASH_TEXT];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool IsTuningName(const std::string &name)
{
    if (name.empty() || name.size() > MAX_TUNING_NAME) {
        return false;
    }
    for (const char c : name) {
        // isalnum is undefined for negative values other than EOF, hence the cast.
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '.' && c != '_' && c != '-') {
            return false;
        }
    }
    return true;
}

} // namespace TreskTuning
