// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Parameter log and dumps as the algorithm object writes them, with its dump switch and the frame's results.
 */
#include "algo/stage_inputs.h"
#include "algo/tresk_algo.h"
#include "diag/dump.h"

namespace HalCamera {

void TreskAlgo::DumpParamIn(FovParamIn &in)
{
    /* Qualified: inside the class the method's own name hides the free function. */
    HalCamera::DumpParamIn(mIsDump, in);
}

void TreskAlgo::DumpYUV()
{
    mTrace.dump = HalCamera::DumpYUV(mIsDump, DUMP_PATH, FrameDumpOf(*this));
}

int TreskAlgo::CreateDir(const char *path) const
{
    return HalCamera::CreateDir(path);
}

int TreskAlgo::SaveBuffToFile(const char *fileName, const void *buffer, unsigned int size)
{
    return HalCamera::SaveBuffToFile(fileName, buffer, size);
}

int TreskAlgo::SaveMatchResToFile(const char *fileName, FovParamIn &orbRes)
{
    return HalCamera::SaveMatchResToFile(fileName, orbRes, MatchResultsOf(*this));
}

} // namespace HalCamera
