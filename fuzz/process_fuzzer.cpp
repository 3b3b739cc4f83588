// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * libFuzzer target: turns its bytes into Start / Process / Stop sequences (format in fuzz_input.h) and runs them
 * under AddressSanitizer and UndefinedBehaviorSanitizer. Every matching image is allocated with exactly the byte
 * count its record claims, so any read past an image is caught.
 *
 * Besides the sanitizers it checks what the host relies on: the exported Process answers true while an instance
 * exists and false otherwise, valid is 0 or 1, the reserved bytes of FovParamOut keep the host's values, and the
 * library writes nothing into FovParamIn except the five fields it owns, and those only before the matcher runs.
 * Every answered frame's trace has an outcome, a refusal names the check that decided it, and the tools' text of
 * it (tools/runner/trace_text.h) can be formatted whatever the values.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "algo/tresk_algo.h"
#include "fuzz/fuzz_input.h"
#include "hilog/log.h"
#include "interface/tresk_algo_api.h"
#include "testkit/host_probes.h"
#include "tools/runner/trace_text.h"

namespace {

using HalCamera::FovParamIn;
using HalCamera::FovParamOut;
using namespace TreskFuzz;

constexpr uint64_t IMAGE_CAP = 1 << 20; /* bytes per matching image the harness is willing to provide */
constexpr int MAX_OPS = 8;
constexpr uint8_t OUT_PATTERN = 0xA5;
constexpr uint8_t IMAGE_SEED = 0x3C;
const char *const UNCREATABLE_DUMP_DIR = "/proc/tresk-fuzz/tresk";
/* The library's own fields of FovParamIn: curIsCrop .. zoomRatio. */
constexpr size_t OWN_FIELDS_BEGIN = offsetof(FovParamIn, curIsCrop);
constexpr size_t OWN_FIELDS_END = offsetof(FovParamIn, zoomRatio) + sizeof(float);

std::string gDumpRoot;
std::string gDumpDir;

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "process fuzzer: %s\n", what);
    std::abort();
}

std::unique_ptr<uint8_t[]> AttachImage(HalCamera::CamParam &cam)
{
    if (cam.dmapStride != 0 && static_cast<uint64_t>(cam.dmapHeight) * cam.dmapStride > IMAGE_CAP) {
        cam.dmapHeight = static_cast<uint32_t>(IMAGE_CAP / cam.dmapStride);
    }
    const size_t bytes = static_cast<size_t>(cam.dmapHeight) * cam.dmapStride;
    std::unique_ptr<uint8_t[]> image(new uint8_t[bytes]);
    for (size_t i = 0; i < bytes; ++i) {
        image[i] = static_cast<uint8_t>(i ^ IMAGE_SEED);
    }
    cam.dmapBuf = image.get();
    return image;
}

void StartWith(uint8_t switches)
{
    const SwitchTexts texts = DecodeSwitches(switches);
    (void)setenv("VENDOR_DEBUG_TRESK_CLOSE", texts.close, 1);
    (void)setenv("VENDOR_DEBUG_TRESK_DUMP", texts.dump, 1);
    (void)setenv("VENDOR_DEBUG_TRESK_USESOFT", texts.useSoft, 1);
    HalCamera::DUMP_PATH = (switches & SWITCH_BAD_DUMP_DIR) != 0 ? UNCREATABLE_DUMP_DIR : gDumpDir.c_str();
    if (!Start()) {
        Fail("Start failed");
    }
}

/* The record as the matcher left it, or a copy of the record before Process when the matcher never ran. */
struct Expected {
    FovParamIn record;
    bool matcherRan;
};

TreskMatcher MakeMatcher(const FrameOps &ops, Expected &expected)
{
    if (ops.matcher == MATCHER_EMPTY) {
        return TreskMatcher();
    }
    return [&ops, &expected](FovParamIn *in) -> int {
        WriteMatcherResult(*in, ops);
        for (const Patch &patch : ops.matcherPatches) {
            ApplyPatch(*in, patch, true);
        }
        std::memcpy(&expected.record, in, sizeof(*in));
        expected.matcherRan = true;
        switch (ops.matcher) {
            case MATCHER_FAIL:
                return -1;
            case MATCHER_ODD_RESULT:
                return 7;
            case MATCHER_THROW:
                throw std::runtime_error("host matcher");
            default:
                return 0;
        }
    };
}

void CheckRecord(const FovParamIn &in, const Expected &expected)
{
    const uint8_t *now = reinterpret_cast<const uint8_t *>(&in);
    const uint8_t *then = reinterpret_cast<const uint8_t *>(&expected.record);
    if (expected.matcherRan) {
        if (std::memcmp(now, then, sizeof(in)) != 0) {
            Fail("FovParamIn changed after the matcher returned");
        }
        return;
    }
    if (std::memcmp(now, then, OWN_FIELDS_BEGIN) != 0 ||
        std::memcmp(now + OWN_FIELDS_END, then + OWN_FIELDS_END, sizeof(in) - OWN_FIELDS_END) != 0) {
        Fail("FovParamIn changed outside the library's own fields");
    }
}

void CheckTrace()
{
    using HalCamera::FrameOutcome;
    const HalCamera::FrameTrace &trace = HalCamera::gTreskAlgo->mTrace;
    if (trace.outcome == FrameOutcome::NOT_RUN || TreskTools::ReasonText(trace).empty()) {
        Fail("an answered frame without an outcome");
    }
    const bool refused =
        trace.outcome == FrameOutcome::NOT_HANDLED || trace.outcome == FrameOutcome::STORED_AFTER_REFUSAL;
    if (refused && TreskTools::CheckText(trace.deciding).empty()) {
        Fail("a refused frame without its deciding check");
    }
}

void RunFrame(const FrameOps &ops)
{
    static FovParamIn in;
    static Expected expected;
    FillBaseFrame(in, ops.base);
    for (const Patch &patch : ops.hostPatches) {
        ApplyPatch(in, patch, false);
    }
    std::unique_ptr<uint8_t[]> curImage = AttachImage(in.curCam);
    std::unique_ptr<uint8_t[]> targetImage = AttachImage(in.targetCam);
    if ((ops.base & BASE_NULL_TARGET_IMAGE) != 0) {
        in.targetCam.dmapBuf = nullptr;
    }
    std::memcpy(&expected.record, &in, sizeof(in));
    expected.matcherRan = false;
    FovParamOut out;
    std::memset(&out, OUT_PATTERN, sizeof(out));
    try {
        if (!Process(in, MakeMatcher(ops, expected), out)) {
            Fail("Process answered false with an instance");
        }
    } catch (const std::runtime_error &) {
        if (ops.matcher != MATCHER_THROW) {
            Fail("an exception that the matcher did not throw");
        }
        CheckRecord(in, expected);
        return;
    }
    if (out.valid > 1 || out.reserved0[0] != OUT_PATTERN || out.reserved0[1] != OUT_PATTERN ||
        out.reserved0[2] != OUT_PATTERN) {
        Fail("FovParamOut valid or reserved bytes wrong");
    }
    CheckRecord(in, expected);
    CheckTrace();
}

void RunWithoutInstance(uint8_t switches)
{
    static FovParamIn in;
    FillBaseFrame(in, 0);
    FovParamOut out;
    std::memset(&out, OUT_PATTERN, sizeof(out));
    Stop();
    if (Process(
            in, [](FovParamIn *) { return 0; }, out)) {
        Fail("Process answered true without an instance");
    }
    for (size_t i = 0; i < sizeof(out); ++i) {
        if (reinterpret_cast<const uint8_t *>(&out)[i] != OUT_PATTERN) {
            Fail("Process without an instance wrote FovParamOut");
        }
    }
    StartWith(switches);
}

void EmptyDumpDir()
{
    DIR *dir = opendir(gDumpDir.c_str());
    if (dir == nullptr) {
        return;
    }
    for (struct dirent *entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
        if (entry->d_name[0] != '.') {
            (void)unlink((gDumpDir + "/" + entry->d_name).c_str());
        }
    }
    (void)closedir(dir);
}

void RemoveDumpRoot()
{
    EmptyDumpDir();
    (void)rmdir(gDumpDir.c_str());
    (void)rmdir(gDumpRoot.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    gDumpRoot = TreskTest::MakeTempDir("tresk-fuzz-");
    if (gDumpRoot.empty()) {
        Fail("no temporary directory");
    }
    gDumpDir = gDumpRoot + "/tresk";
    (void)std::atexit(RemoveDumpRoot);
    OHOS::HiviewDFX::SetHostLogSink([](char, const std::string &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ByteReader reader(data, size);
    uint8_t switches = reader.U8();
    StartWith(switches);
    for (int op = 0; op < MAX_OPS && !reader.Done(); ++op) {
        const uint8_t code = static_cast<uint8_t>(reader.U8() % OP_KINDS);
        if (code == OP_FRAME) {
            RunFrame(ReadFrame(reader));
        } else if (code == OP_RESTART) {
            Stop();
            switches = reader.U8();
            StartWith(switches);
        } else {
            RunWithoutInstance(switches);
        }
    }
    Stop();
    EmptyDumpDir();
    return 0;
}
