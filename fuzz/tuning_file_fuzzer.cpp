/*
 * libFuzzer target over the tuning file reader. Any text must be read or refused with a message naming the file and
 * a line, never crash; a file it reads must write back (the writer) to a text that reads to the same bits.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/tuning_settings.h"
#include "tuning/tuning_file.h"

namespace {

constexpr size_t MAX_TUNING_FILE_BYTES = 16384; /* far above any real tuning file */
const char *const FILE_NAME = "fuzz.yaml";

bool SameValues(const HalCamera::Tuning &a, const HalCamera::Tuning &b)
{
    size_t count = 0;
    const HalCamera::TuningSetting *settings = HalCamera::TuningSettings(count);
    for (size_t i = 0; i < count; ++i) {
        if (settings[i].get(a) != settings[i].get(b)) {
            return false;
        }
    }
    return true;
}

/* "fuzz.yaml:LINE: ..." with a line from 1 on. */
bool NamesFileAndLine(const std::string &error)
{
    const std::string prefix = std::string(FILE_NAME) + ":";
    if (error.rfind(prefix, 0) != 0) {
        return false;
    }
    size_t i = prefix.size();
    while (i < error.size() && error[i] >= '0' && error[i] <= '9') {
        ++i;
    }
    return i > prefix.size() && error[prefix.size()] != '0' && i < error.size() && error[i] == ':';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > MAX_TUNING_FILE_BYTES) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char *>(data), size);
    TreskTuning::TuningFile file;
    std::string error;
    if (!TreskTuning::ParseTuningFile(text, FILE_NAME, file, error)) {
        if (!NamesFileAndLine(error)) {
            __builtin_trap(); /* a refusal names the file and a line */
        }
        return 0;
    }
    TreskTuning::TuningToWrite what;
    what.name = file.name;
    what.tuning = file.tuning;
    TreskTuning::TuningFile again;
    if (!TreskTuning::ParseTuningFile(TreskTuning::TuningFileText(what), FILE_NAME, again, error) ||
        again.name != file.name || !SameValues(again.tuning, file.tuning)) {
        __builtin_trap(); /* what the reader accepts, the writer writes back */
    }
    return 0;
}
