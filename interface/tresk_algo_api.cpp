/*
 * Exported entry points: the module pointer and the three calls of the host camera HAL.
 */
#include "interface/tresk_algo_api.h"

#include <new>
#include <utility>

#include "algo/tresk_algo.h"
#include "base/tresk_log.h"

namespace HalCamera {
TreskAlgo *gTreskAlgo = nullptr;
} // namespace HalCamera

using HalCamera::gTreskAlgo;

extern "C" bool Start()
{
    if (gTreskAlgo != nullptr) {
        TRESK_LOGI("%s(), TreskAlgo has been created", "Start");
        return gTreskAlgo->InitAlgo();
    }
    gTreskAlgo = new (std::nothrow) HalCamera::TreskAlgo();
    if (gTreskAlgo == nullptr) {
        TRESK_LOGE("%s(), failed to new TreskAlgo()\n", "Start");
        return false;
    }
    return gTreskAlgo->InitAlgo();
}

extern "C" bool Process(HalCamera::FovParamIn &in, TreskMatcher matcher, HalCamera::FovParamOut &out)
{
    if (gTreskAlgo == nullptr) {
        TRESK_LOGE("%s(), gTreskAlgo is NULL!", "Process");
        return false;
    }
    /* The by-value parameter is the local copy; it is destroyed on return, also when the matcher throws. */
    (void)gTreskAlgo->Process(in, std::move(matcher), out);
    return true;
}

extern "C" void Stop()
{
    if (gTreskAlgo != nullptr) {
        delete gTreskAlgo;
        gTreskAlgo = nullptr;
    }
}
