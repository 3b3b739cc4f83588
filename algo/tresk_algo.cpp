// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Construction, destruction and debug switches of the algorithm object.
 */
#include "algo/tresk_algo.h"

#include <cstdlib>

#include "base/tresk_log.h"
#include "parameter.h"
#include "securec.h"

namespace HalCamera {
namespace {

constexpr size_t PARAM_BUFFER_SIZE = 255;
// Must not exceed PARAM_BUFFER_SIZE, since it is the length handed to GetParameter together with
// that buffer.
constexpr uint32_t PARAM_READ_LENGTH = 92;

/* Reads one switch; strtoul with base 0 accepts decimal, 0x hexadecimal and 0 octal, and gives 0 for non-numbers. */
uint32_t ReadSwitch(const char *key, const char *def, char *buffer)
{
    (void)GetParameter(key, def, buffer, PARAM_READ_LENGTH);
    // The cast keeps the low 32 bits where unsigned long is wider: 0x100000001 becomes 1.
    return static_cast<uint32_t>(std::strtoul(buffer, nullptr, 0));
}

} // namespace

TreskAlgo::TreskAlgo()
{
    TRESK_LOGI("Enter %s", "TreskAlgo");
}

TreskAlgo::~TreskAlgo()
{
    TRESK_LOGI("Enter %s", "~TreskAlgo");
    // These pointers are borrowed: they refer to the caller's FovParamIn and the cameras inside
    // it, so they are dropped and not freed.
    mParamIn = nullptr;
    mRefCam = nullptr;
    mCropCam = nullptr;
}

bool TreskAlgo::InitAlgo()
{
    // A failure here returns before the switches are read, so they keep their earlier values.
    if (memset_s(&mOffsetX, sizeof(mOffsetX), 0, sizeof(mOffsetX)) != EOK ||
        memset_s(&mOffsetY, sizeof(mOffsetY), 0, sizeof(mOffsetY)) != EOK ||
        memset_s(&mOffsetValid, sizeof(mOffsetValid), 0, sizeof(mOffsetValid)) != EOK) {
        TRESK_LOGE("%s:memset_s result failed", "InitAlgo");
        return false;
    }
    char buffer[PARAM_BUFFER_SIZE] = {0};
    // The one buffer serves all three reads and is zeroed between them, so text from one switch
    // cannot remain for the next.
    mIsClose = ReadSwitch("vendor.debug.tresk.close", "0", buffer);
    (void)memset_s(buffer, sizeof(buffer), 0, sizeof(buffer));
    mIsDump = ReadSwitch("vendor.debug.tresk.dump", "0", buffer);
    (void)memset_s(buffer, sizeof(buffer), 0, sizeof(buffer));
    mIsUseSoft = ReadSwitch("vendor.debug.tresk.usesoft", "1", buffer);
    TRESK_LOGI("mIsUseSoft=%u", mIsUseSoft);
    return true;
}

// The scene is used as an index without a check, so it must lie in 0 to SCENE_COUNT - 1. The (0,
// 0) also makes UseStoredOffset report the scene as not valid.
void TreskAlgo::EmptyScene(int32_t scene)
{
    mOffsetHist[scene].clear();
    mLastOffset[scene] = OffsetPair(0, 0);
}

} // namespace HalCamera
