/*
 * Supplies the fixtures the tests build on: log lines caught through a host sink, an environment
 * variable changed for one scope, a matcher callback that counts its calls and a ready-made
 * two-camera frame. The log capture and the environment change start in a constructor and end in
 * the destructor, so the scope of the object bounds its effect. The frame starts zeroed and then
 * gets its fields set one by one.
 */
#include "test_support.h"

#include <cstdlib>
#include <cstring>

#include "hilog/log.h"

namespace TreskTest {

LogCapture::LogCapture()
{
    // The sink holds this, so the object must stay at its address until the destructor removes the
    // sink.
    OHOS::HiviewDFX::SetHostLogSink([this](char level, const std::string &text) { lines_.push_back({level, text}); });
}

LogCapture::~LogCapture()
{
    OHOS::HiviewDFX::SetHostLogSink(nullptr);
}

bool LogCapture::Has(char level, const std::string &text) const
{
    for (const LogLine &line : lines_) {
        if (line.level == level && line.text == text) {
            return true;
        }
    }
    return false;
}

bool LogCapture::Contains(const std::string &part) const
{
    for (const LogLine &line : lines_) {
        if (line.text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

ScopedEnv::ScopedEnv(const char *name, const char *value) : name_(name), hadValue_(false)
{
    const char *old = std::getenv(name);
    if (old != nullptr) {
        // A flag is needed because a variable set to the empty string must come back empty, not
        // unset.
        hadValue_ = true;
        oldValue_ = old;
    }
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv()
{
    if (hadValue_) {
        setenv(name_.c_str(), oldValue_.c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

namespace {

void SetIdentity(double *m)
{
    for (int i = 0; i < 9; ++i) {
        // Indices 0, 4 and 8 are the diagonal of a 3x3 matrix.
        m[i] = (i % 4 == 0) ? 1.0 : 0.0;
    }
}

void SetCamera(HalCamera::CamParam &cam, int32_t id, int32_t rawWidth, int32_t rawHeight)
{
    cam.physicalId = id;
    cam.logicalId = id;
    cam.rawWidth = rawWidth;
    cam.rawHeight = rawHeight;
    // The centred half of the sensor: 4000 by 3000 gives left 1000, top 750, width 2000, height
    // 1500.
    cam.cropRegion = {rawWidth / 4, rawHeight / 4, rawWidth / 2, rawHeight / 2};
    cam.dmapWidth = 640;
    cam.dmapHeight = 480;
    cam.dmapStride = 640;
}

} // namespace

HalCamera::FovParamIn MakeMainTeleFrame()
{
    HalCamera::FovParamIn in;
    std::memset(&in, 0, sizeof(in));
    SetCamera(in.curCam, 0, 4000, 3000);
    SetCamera(in.targetCam, 2, 3264, 2448);
    in.zoom = 3.0f;
    in.previewWidth = 1920;
    in.previewHeight = 1080;
    in.calib.count = 2;
    in.calib.item[0] = {};
    in.calib.item[0].startZoom = 2.95f;
    in.calib.item[0].endZoom = 4.5f;
    in.calib.item[1].startZoom = 0.61f;
    in.calib.item[1].endZoom = 0.8f;
    in.calib.item[1].id = 1;
    in.duringT = 1;
    in.currentId = 0;
    in.targetId = 2;
    SetIdentity(in.homoMatrix);
    SetIdentity(in.retMatrix);
    SetIdentity(in.matCenter);
    return in;
}

std::function<int(HalCamera::FovParamIn *)> MatcherProbe::Matcher()
{
    // The callback writes to this probe's members, so the probe must outlive it.
    return [this](HalCamera::FovParamIn *record) {
        ++calls_;
        lastRecord_ = record;
        return result_;
    };
}

void FillPattern(void *record, size_t size, uint8_t pattern)
{
    std::memset(record, pattern, size);
}

} // namespace TreskTest
