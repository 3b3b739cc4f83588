/*
 * The simulator's frame for the benchmarks, assembled like one frame of tresk-sim's main-tele sweep.
 */
#include "sim_frame.h"

#include <cstring>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "host_matcher.h"
#include "sim_camera.h"
#include "sim_render.h"
#include "window_inverse.h"

namespace TreskBench {
namespace {

constexpr const char *SCENE_FILE = "/building.jpg";
constexpr const char *COMBINATION = "main-tele";
constexpr float SWEEP_POINT = 0.5f; /* where in the switch range the frame sits */
constexpr uint64_t NOISE_SEED = 0x7E5C0DE;
constexpr uint8_t SWITCH_IN_PROGRESS = 1;
constexpr uint8_t SOFT_RESULT = 1;
constexpr int32_t CALIB_ITEMS = 2;
constexpr int32_t MATRIX_SIZE = 9;
constexpr int32_t DIAGONAL_STEP = 4;

void FillCamera(HalCamera::CamParam &cam, const TreskTools::CameraModel &model, const TreskTools::CameraView &view,
                std::vector<uint8_t> &image)
{
    cam.physicalId = model.physicalId;
    cam.logicalId = model.physicalId;
    cam.rawWidth = model.rawWidth;
    cam.rawHeight = model.rawHeight;
    cam.cropRegion = view.cropRegion;
    cam.dmapWidth = TreskTools::DMAP_WIDTH;
    cam.dmapHeight = TreskTools::DMAP_HEIGHT;
    cam.dmapStride = TreskTools::DMAP_WIDTH;
    cam.dmapBuf = image.data();
}

/* The crop camera's calibration item carries the pair's switch range; the other keeps a plain range. */
void FillRecord(HostFrame &frame, const TreskTools::Combination &comb, const TreskTools::FrameGeometry &g, float zoom)
{
    HalCamera::FovParamIn &in = *frame.in;
    FillCamera(in.curCam, comb.cropCam, g.crop, frame.cropImage);
    FillCamera(in.targetCam, comb.refCam, g.ref, frame.refImage);
    in.zoom = zoom;
    in.previewWidth = TreskTools::PREVIEW_WIDTH;
    in.previewHeight = TreskTools::PREVIEW_HEIGHT;
    in.calib.count = CALIB_ITEMS;
    for (int32_t i = 0; i < CALIB_ITEMS; ++i) {
        HalCamera::CalibItem &item = in.calib.item[i];
        item.id = static_cast<uint8_t>(i);
        item.startZoom = comb.startZoom;
        item.endZoom = comb.endZoom;
        item.startZoom2 = comb.startZoom;
        item.endZoom2 = comb.endZoom;
    }
    in.duringT = SWITCH_IN_PROGRESS;
    in.currentId = in.curCam.physicalId;
    in.targetId = in.targetCam.physicalId;
    for (int32_t i = 0; i < MATRIX_SIZE; ++i) {
        const double value = (i % DIAGONAL_STEP == 0) ? 1.0 : 0.0;
        in.homoMatrix[i] = value;
        in.retMatrix[i] = value;
        in.matCenter[i] = value;
    }
    in.macroMode = comb.macroMode;
    in.softOrbEnable = SOFT_RESULT;
    /* The library marks the crop camera before it calls the matcher; the one matching call here does the same. */
    in.curIsCrop = 1;
    in.targetIsCrop = 0;
}

std::vector<uint8_t> Render(const cv::Mat &scene, const cv::Matx23d &toScene, const cv::Matx23d &toCropSensor,
                            const TreskTools::CameraLook &look, uint64_t seed)
{
    const cv::Matx33d s(toScene(0, 0), toScene(0, 1), toScene(0, 2), toScene(1, 0), toScene(1, 1), toScene(1, 2), 0, 0,
                        1);
    const cv::Matx33d m(toCropSensor(0, 0), toCropSensor(0, 1), toCropSensor(0, 2), toCropSensor(1, 0),
                        toCropSensor(1, 1), toCropSensor(1, 2), 0, 0, 1);
    const cv::Matx33d full = s * m;
    const cv::Matx23d imageToScene(full(0, 0), full(0, 1), full(0, 2), full(1, 0), full(1, 1), full(1, 2));
    const cv::Mat image = TreskTools::RenderMatchingImage(
        scene, imageToScene, cv::Size(TreskTools::DMAP_WIDTH, TreskTools::DMAP_HEIGHT), look, seed);
    return TreskTools::ToStridedBuffer(image, TreskTools::DMAP_WIDTH);
}

} // namespace

bool MakeSimulatorFrame(HostFrame &frame)
{
    const cv::Mat scene = cv::imread(std::string(TRESK_TESTDATA_DIR) + SCENE_FILE, cv::IMREAD_GRAYSCALE);
    const TreskTools::Combination *comb = TreskTools::FindCombination(COMBINATION);
    if (scene.empty() || comb == nullptr) {
        return false;
    }
    const float zoom = comb->startZoom + (comb->endZoom - comb->startZoom) * SWEEP_POINT;
    TreskTools::WindowFunction windows;
    const TreskTools::FrameGeometry g = TreskTools::ComputeGeometry(*comb, zoom, windows, false, false);
    const cv::Matx23d toScene = TreskTools::SensorToScene(comb->cropCam, scene.size(), comb->startZoom);
    frame.cropImage = Render(scene, toScene, g.crop.toCropSensor, TreskTools::CROP_LOOK, NOISE_SEED);
    frame.refImage = Render(scene, toScene, g.ref.toCropSensor, TreskTools::REF_LOOK, NOISE_SEED + 1);
    frame.in = std::make_unique<HalCamera::FovParamIn>();
    std::memset(frame.in.get(), 0, sizeof(HalCamera::FovParamIn));
    FillRecord(frame, *comb, g, zoom);
    TreskTools::OrbHostMatcher matcher;
    return matcher.Match(frame.in.get()) == 0;
}

} // namespace TreskBench
