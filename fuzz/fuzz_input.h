// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The byte format the Process fuzzer reads, shared by the fuzz target and the seed writer.
 *
 * Input    := switches:u8 op*
 * op       := code:u8, by code % 3: 0 frame, 1 restart (Stop, switches:u8, Start), 2 process without an instance
 * frame    := base:u8 hostPatches matcher:u8 matcherPatches rowMode:u8 rowCount:u16 rowSeed:u32
 * patches  := count:u8 patch*          (count % 16 patches)
 * patch    := offset:u16 form:u8 value (offset % sizeof(FovParamIn); see ApplyPatch for the fields never patched)
 *   form bits 0-1: width 1, 2, 4 or 8 bytes; bits 2-3: 0 raw value (width bytes), 1 index:u8 into the table of
 *   hostile integers, 2 index:u8 into the table of hostile floats (width 4) or doubles (width 8)
 * switches bits 0-1 close, bit 2 dump, bits 3-4 usesoft (texts in SwitchTexts), bit 5 uncreatable dump directory
 * base bits 0-2 camera pair, bit 3 duringT 0 instead of 1, bit 4 null image for the target camera, bit 5 software
 *   RANSAC requested, bit 6 aperture mode, bit 7 calibration count 0
 * matcher % 5: 0 returns 0, 1 returns -1, 2 returns 7, 3 throws, 4 no matcher at all
 * rowMode % 3: 0 rows following a fixed homography with outliers, 1 random rows, 2 extreme values
 * Every integer is little-endian. Reads past the end give zeros, so every byte string is a valid input.
 */
#ifndef FUZZ_FUZZ_INPUT_H
#define FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "interface/fov_param.h"

namespace TreskFuzz {

constexpr uint8_t OP_FRAME = 0;
constexpr uint8_t OP_RESTART = 1;
constexpr uint8_t OP_STOPPED_PROCESS = 2;
constexpr uint8_t OP_KINDS = 3;

constexpr uint8_t MATCHER_SUCCEED = 0;
constexpr uint8_t MATCHER_FAIL = 1;
constexpr uint8_t MATCHER_ODD_RESULT = 2;
constexpr uint8_t MATCHER_THROW = 3;
constexpr uint8_t MATCHER_EMPTY = 4;
constexpr uint8_t MATCHER_KINDS = 5;

constexpr uint8_t ROWS_TRUTH = 0;
constexpr uint8_t ROWS_RANDOM = 1;
constexpr uint8_t ROWS_EXTREME = 2;
constexpr uint8_t ROW_MODES = 3;

constexpr uint8_t PATCH_RAW = 0;
constexpr uint8_t PATCH_INT_TABLE = 1;
constexpr uint8_t PATCH_FLOAT_TABLE = 2;
constexpr uint8_t MAX_PATCHES = 16;

constexpr uint8_t BASE_PAIR_MASK = 0x07;
constexpr uint8_t BASE_NOT_SWITCHING = 0x08;
constexpr uint8_t BASE_NULL_TARGET_IMAGE = 0x10;
constexpr uint8_t BASE_SOFT_ORB = 0x20;
constexpr uint8_t BASE_APERTURE = 0x40;
constexpr uint8_t BASE_NO_CALIB = 0x80;

constexpr uint8_t SWITCH_DUMP = 0x04;
constexpr uint8_t SWITCH_BAD_DUMP_DIR = 0x20;

/* Reads the fuzzer's bytes from the front; past the end every read gives zeros. */
class ByteReader {
public:
    ByteReader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ >= size_; }
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

/* One write of `width` bytes at `offset` of the record. */
struct Patch {
    uint16_t offset;
    uint8_t width;
    uint8_t bytes[8];
};

struct FrameOps {
    uint8_t base;
    std::vector<Patch> hostPatches;
    uint8_t matcher;
    std::vector<Patch> matcherPatches;
    uint8_t rowMode;
    uint16_t rowCount;
    uint32_t rowSeed;
};

/* The texts the three switches are read from, chosen by the switches byte. */
struct SwitchTexts {
    const char *close;
    const char *dump;
    const char *useSoft;
};
SwitchTexts DecodeSwitches(uint8_t switches);

FrameOps ReadFrame(ByteReader &reader);
/*
 * Writes the patch into the record unless it would run past the record or touch a dmapBuf pointer, or, for the
 * matcher (`imageSizesFixed`), the dmapHeight or dmapStride that the images were allocated for: those tie the
 * record to memory the host really provides.
 */
void ApplyPatch(HalCamera::FovParamIn &in, const Patch &patch, bool imageSizesFixed);

/* A realistic frame for the camera pair and modes of `base`; images are attached later. */
void FillBaseFrame(HalCamera::FovParamIn &in, uint8_t base);
/* What the matcher writes before its patches: matrices, counts, `rowCount` rows of `rowMode`, the RANSAC request. */
void WriteMatcherResult(HalCamera::FovParamIn &in, const FrameOps &ops);

} // namespace TreskFuzz

#endif // FUZZ_FUZZ_INPUT_H
