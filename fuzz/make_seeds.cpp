// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Writes the committed seed corpus of the Process fuzzer: realistic frame sequences in the format of fuzz_input.h.
 * Usage: tresk_fuzz_seeds DIR (--help for the conventions every tool shares)
 */
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace TreskFuzz;

// Encodes what ByteReader decodes, in the same little-endian order. Each call returns the writer
// so that calls chain in stream order. Nothing checks the sequence: the caller writes the leading
// switches byte once and must announce patches with a count byte.
class SeedWriter {
public:
    SeedWriter &U8(uint8_t value)
    {
        bytes_.push_back(value);
        return *this;
    }
    SeedWriter &U16(uint16_t value) { return U8(static_cast<uint8_t>(value)).U8(static_cast<uint8_t>(value >> 8)); }
    SeedWriter &U32(uint32_t value)
    {
        return U16(static_cast<uint16_t>(value)).U16(static_cast<uint16_t>(value >> 16));
    }
    /* A patch that takes entry `index` of the hostile-integer (kind 1) or hostile-float (kind 2) table. */
    SeedWriter &TablePatch(size_t offset, uint8_t widthCode, uint8_t kind, uint8_t index)
    {
        // Width code 2 with kind 1 packs to form 0x06, the layout ReadPatches takes apart.
        return U16(static_cast<uint16_t>(offset)).U8(static_cast<uint8_t>(widthCode | (kind << 2))).U8(index);
    }
    /* A frame with no patches other than `hostPatches` / `matcherPatches` bytes already written by the caller. */
    SeedWriter &Frame(uint8_t base, uint8_t matcher, uint8_t rowMode, uint16_t rows, uint32_t seed)
    {
        // The two zero bytes are the host and matcher patch counts. A frame with patches therefore
        // has to be spelled out field by field, as HostileMatcherFrame does.
        return U8(OP_FRAME).U8(base).U8(0).U8(matcher).U8(0).U8(rowMode).U16(rows).U32(seed);
    }
    const std::vector<uint8_t> &Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Width codes are positions in the reader's width table, not byte counts: 2 selects 4 bytes and 3
// selects 8.
constexpr uint8_t WIDTH_4 = 2;
constexpr uint8_t WIDTH_8 = 3;
// Positions in HOSTILE_INTS, and below in HOSTILE_DOUBLES. They must move with those tables, or
// the seeds silently carry other values.
constexpr uint8_t INT_1601 = 5;
constexpr uint8_t INT_U32_MAX = 7;
constexpr uint8_t INT_MIN_INDEX = 8;
constexpr uint8_t FLOAT_NAN = 0;
constexpr uint8_t FLOAT_INF = 1;
constexpr uint8_t SOFT = BASE_SOFT_ORB;

bool WriteSeed(const std::string &dir, const char *name, const SeedWriter &seed)
{
    const std::string path = dir + "/" + name;
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const size_t written = std::fwrite(seed.Bytes().data(), 1, seed.Bytes().size(), file);
    // The close comes first in the condition so that it also happens after a short write, and
    // because buffered data may fail to reach the disk only at that point.
    return std::fclose(file) == 0 && written == seed.Bytes().size();
}

/* A frame whose matcher reports `rows` rows and then patches one field from a table. */
SeedWriter &HostileMatcherFrame(SeedWriter &w, size_t offset, uint8_t width, uint8_t kind, uint8_t index)
{
    // Zero host patches, then one matcher patch. It is applied after the rows are written, so a
    // patched count stands even though 400 rows were filled in.
    w.U8(OP_FRAME).U8(SOFT).U8(0).U8(MATCHER_SUCCEED).U8(1);
    return w.TablePatch(offset, width, kind, index).U8(ROWS_TRUTH).U16(400).U32(5);
}

const TreskCli::ToolInfo TOOL = {
    "tresk_fuzz_seeds",
    "DIR",
    "Writes the Process fuzzer's seed corpus (realistic frame sequences) into DIR, which must exist.",
    {},
    1,
    1,
    "DIR",
    "",
    "exit codes: 0 success, 2 usage error, 3 DIR cannot be written\n",
};

} // namespace

int main(int argc, char **argv)
{
    TreskCli::ParsedArgs args;
    const TreskCli::ParseResult parsed = TreskCli::ParseCommandLine(TOOL, argc, argv, args);
    if (!parsed.run) {
        return parsed.exitCode;
    }
    const std::string dir = args.Positional()[0];
    SeedWriter mainTele, dumped, mainWide, macro, failing, restart, hostileCount, hostileMatrix, hostileCrop;
    // Base bits 0-2 are 0, which is main to tele. The frames share one instance, and the last has
    // no rows and no software RANSAC request. A seed should stay within the fuzz target's limit of
    // 8 operations, as later ones are not run.
    mainTele.U8(0).Frame(SOFT, MATCHER_SUCCEED, ROWS_TRUTH, 400, 1).Frame(SOFT, MATCHER_SUCCEED, ROWS_TRUTH, 400, 2);
    mainTele.Frame(SOFT, MATCHER_SUCCEED, ROWS_TRUTH, 120, 3).Frame(0, MATCHER_SUCCEED, ROWS_TRUTH, 0, 4);
    // SOFT | 1 selects the reverse pair, tele to main, so the dumps cover both directions.
    dumped.U8(SWITCH_DUMP).Frame(SOFT, MATCHER_SUCCEED, ROWS_TRUTH, 300, 7).Frame(SOFT | 1, MATCHER_SUCCEED, 0, 160, 8);
    mainWide.U8(0).Frame(SOFT | 2, MATCHER_SUCCEED, ROWS_TRUTH, 200, 9).Frame(3, MATCHER_SUCCEED, ROWS_TRUTH, 200, 10);
    // Pair 4 is wide to tele and pair 5 main to tele, both in macro mode. The second frame is not
    // switching, a case answered from the stored offset without matching, so its matcher and row
    // fields are left 0.
    macro.U8(0).Frame(SOFT | 4, MATCHER_SUCCEED, ROWS_TRUTH, 500, 11).Frame(SOFT | 5 | BASE_NOT_SWITCHING, 0, 0, 0, 0);
    failing.U8(0).Frame(SOFT, MATCHER_FAIL, 0, 0, 0).Frame(SOFT, MATCHER_THROW, ROWS_TRUTH, 300, 12);
    // A good frame follows the failed and throwing matchers, so the seed also covers an instance
    // carrying on after them, before a frame with no matcher at all.
    failing.Frame(SOFT, MATCHER_SUCCEED, ROWS_TRUTH, 300, 13).Frame(SOFT, MATCHER_EMPTY, 0, 0, 0);
    // Starts with close "1". The restart byte 0x0c then gives close "0", dump "1" and usesoft "0".
    restart.U8(1).Frame(SOFT, MATCHER_SUCCEED, ROWS_TRUTH, 300, 14).U8(OP_RESTART).U8(0x08 | SWITCH_DUMP);
    restart.Frame(SOFT | BASE_APERTURE, MATCHER_SUCCEED, ROWS_RANDOM, 64, 15).U8(OP_STOPPED_PROCESS);
    // The switches byte is written only with the first frame, as it occurs once per input. This
    // frame claims 4294967295 rows and the next 1601, one more than kpPairs holds.
    HostileMatcherFrame(hostileCount.U8(0), offsetof(HalCamera::FovParamIn, matchedKpsNum), WIDTH_4, PATCH_INT_TABLE,
                        INT_U32_MAX);
    HostileMatcherFrame(hostileCount, offsetof(HalCamera::FovParamIn, matchedKpsNum), WIDTH_4, PATCH_INT_TABLE,
                        INT_1601);
    HostileMatcherFrame(hostileMatrix.U8(0), offsetof(HalCamera::FovParamIn, homoMatrix), WIDTH_8, PATCH_FLOAT_TABLE,
                        FLOAT_NAN);
    // Adding 8 doubles reaches the last matrix entry, h8, which the centre shift divides by; the
    // frame before puts NaN into h0.
    HostileMatcherFrame(hostileMatrix, offsetof(HalCamera::FovParamIn, matCenter) + 8 * sizeof(double), WIDTH_8,
                        PATCH_FLOAT_TABLE, FLOAT_INF);
    // The final 1 announces one host patch. It puts INT_MIN into cropRegion.left, the region's
    // first field, before the library sees the frame.
    hostileCrop.U8(SWITCH_DUMP).U8(OP_FRAME).U8(SOFT).U8(1);
    hostileCrop.TablePatch(offsetof(HalCamera::FovParamIn, curCam) + offsetof(HalCamera::CamParam, cropRegion), WIDTH_4,
                           PATCH_INT_TABLE, INT_MIN_INDEX);
    hostileCrop.U8(MATCHER_SUCCEED).U8(0).U8(ROWS_EXTREME).U16(50).U32(16);
    // Writing stops at the first failure, and seeds already written stay in the directory.
    const bool ok = WriteSeed(dir, "main_tele", mainTele) && WriteSeed(dir, "dumped", dumped) &&
                    WriteSeed(dir, "main_wide", mainWide) && WriteSeed(dir, "macro", macro) &&
                    WriteSeed(dir, "failing_matcher", failing) && WriteSeed(dir, "restart", restart) &&
                    WriteSeed(dir, "hostile_count", hostileCount) && WriteSeed(dir, "hostile_matrix", hostileMatrix) &&
                    WriteSeed(dir, "hostile_crop", hostileCrop);
    if (!ok) {
        std::fprintf(stderr, "tresk_fuzz_seeds: cannot write the seeds into %s\n", dir.c_str());
    }
    return ok ? TreskCli::EXIT_OK : TreskCli::EXIT_UNREADABLE;
}
