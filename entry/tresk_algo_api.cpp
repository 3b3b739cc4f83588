/*
 * Exported entry points: the module pointer and the three calls of the host camera HAL.
 *
 * The host's matcher runs inside Process, on the caller's thread, while the object is in the middle of a frame. A
 * Start, Process or Stop that the matcher makes from there must not reach the object under the running frame: a
 * nested Start or Process is refused, a nested Stop is carried out when the running Process returns.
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

namespace {

/* True while Process runs a frame. Plain flags: the three calls come from one thread or are serialised. */
bool gInProcess = false;
/* A Stop arrived during the running frame; the object is destroyed when that frame's Process returns. */
bool gStopDeferred = false;

void DestroyInstance()
{
    delete gTreskAlgo;
    gTreskAlgo = nullptr;
}

/* Marks the frame as running for its lifetime and, on the way out (a return or an exception), does a deferred Stop. */
class FrameScope {
public:
    FrameScope() { gInProcess = true; }
    ~FrameScope()
    {
        gInProcess = false;
        if (gStopDeferred) {
            gStopDeferred = false;
            DestroyInstance();
        }
    }
    FrameScope(const FrameScope &) = delete;
    FrameScope &operator=(const FrameScope &) = delete;
};

} // namespace

extern "C" bool Start()
{
    if (gInProcess) {
        TRESK_LOGE("%s(), called from the matcher during Process, refused", "Start");
        return false;
    }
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
    if (gInProcess) {
        TRESK_LOGE("%s(), called from the matcher during Process, refused", "Process");
        return false;
    }
    if (gTreskAlgo == nullptr) {
        TRESK_LOGE("%s(), gTreskAlgo is NULL!", "Process");
        return false;
    }
    /* The by-value parameter is the local copy; it is destroyed on return, also when the matcher throws. */
    const FrameScope frame;
    (void)gTreskAlgo->Process(in, std::move(matcher), out);
    return true;
}

extern "C" void Stop()
{
    if (gTreskAlgo == nullptr) {
        return;
    }
    if (gInProcess) {
        TRESK_LOGI("%s(), called from the matcher during Process, deferred until it returns", "Stop");
        gStopDeferred = true;
        return;
    }
    DestroyInstance();
}
