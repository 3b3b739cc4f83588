/*
 * Diagnostics: parameter log lines and the dumps of the two matching images and the match-result text file.
 */
#include "algo/tresk_algo.h"
#include "algo/tresk_log.h"

namespace HalCamera {

const char *DUMP_PATH = "/data/vendor/camera/tresk";
int32_t gDumpCount = 0;

void TreskAlgo::DumpParamIn(FovParamIn &in)
{
    (void)in;
}

void TreskAlgo::DumpYUV()
{
}

int TreskAlgo::CreateDir(const char *path) const
{
    (void)path;
    return -1;
}

int TreskAlgo::SaveBuffToFile(const char *fileName, const void *buffer, unsigned int size)
{
    (void)fileName;
    (void)buffer;
    (void)size;
    return -1;
}

int TreskAlgo::SaveMatchResToFile(const char *fileName, FovParamIn &orbRes)
{
    (void)fileName;
    (void)orbRes;
    return -1;
}

} // namespace HalCamera
