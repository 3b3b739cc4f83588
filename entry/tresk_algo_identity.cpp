// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The identity string, and the same identity as an ELF note of the library file.
 *
 * The version comes from interface/tresk_algo_version.h, the tuning's name and hash from base/tuning.h (the shipped
 * tuning), the commit from the build's generated build_identity.h (CMake rewrites it whenever the git commit
 * changes, GN writes it at gen time from its build argument).
 */
#include "interface/tresk_algo_identity.h"

#include <cstdint>

#include "base/tuning.h"
#include "build_identity.h"
#include "interface/tresk_algo_version.h"

#define TRESK_IDENTITY                                                                                                 \
    "tresk_algo " TRESK_ALGO_VERSION_STRING " commit " TRESK_BUILD_COMMIT " tuning " TRESK_SHIPPED_TUNING_NAME         \
    " " TRESK_SHIPPED_TUNING_HASH
/* The packaging-metadata note's JSON; its values are a version, hex digits and a plain name: none needs escaping. */
#define TRESK_PACKAGE_JSON                                                                                             \
    "{\"type\":\"library\",\"name\":\"tresk_algo\",\"version\":\"" TRESK_ALGO_VERSION_STRING                           \
    "\",\"commit\":\"" TRESK_BUILD_COMMIT "\",\"tuning\":\"" TRESK_SHIPPED_TUNING_NAME                                 \
    "\",\"tuningHash\":\"" TRESK_SHIPPED_TUNING_HASH "\"}"

namespace {

constexpr char IDENTITY[] = TRESK_IDENTITY;

/* ELF note layout: owner and description sizes, type, then owner and description, each padded to 4 bytes. */
constexpr uint32_t NOTE_ALIGN = 4;
constexpr uint32_t PackedSize(uint32_t bytes)
{
    return (bytes + NOTE_ALIGN - 1) / NOTE_ALIGN * NOTE_ALIGN;
}
constexpr char NOTE_OWNER[] = "FDO";
constexpr uint32_t NOTE_TYPE_PACKAGING_METADATA = 0xcafe1a7e;
constexpr char PACKAGE_JSON[] = TRESK_PACKAGE_JSON;

struct PackageNote {
    uint32_t ownerSize;
    uint32_t descriptionSize;
    uint32_t type;
    char owner[PackedSize(sizeof(NOTE_OWNER))];
    char description[PackedSize(sizeof(PACKAGE_JSON))];
};

/* Allocated, so that it survives stripping; kept although nothing refers to it. */
__attribute__((section(".note.package"), used, aligned(NOTE_ALIGN))) const PackageNote PACKAGE_NOTE = {
    sizeof(NOTE_OWNER), sizeof(PACKAGE_JSON), NOTE_TYPE_PACKAGING_METADATA, "FDO", TRESK_PACKAGE_JSON};

} // namespace

extern "C" const char *TreskAlgoIdentity()
{
    return IDENTITY;
}
