/*
 * Binary records exchanged with the host camera HAL once per preview frame.
 *
 * The host is built against these exact layouts: every offset, width, alignment gap and reserved range is part of
 * the interface and pinned by a static_assert below. Little-endian, naturally aligned, 8-byte pointers.
 */
#ifndef INTERFACE_FOV_PARAM_H
#define INTERFACE_FOV_PARAM_H

#include <cstddef>
#include <cstdint>

/* A rectangle in sensor pixels of its camera. */
struct ScalerCropRegion {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

namespace HalCamera {

/* Sensor or preview size in pixels; internal to the library, never crosses the interface. */
struct Point2D {
    int32_t width;
    int32_t height;
};

constexpr uint32_t KP_PAIR_CAPACITY = 1600;
constexpr int32_t CALIB_ITEM_CAPACITY = 5;

/* Description of one camera taking part in the switch. */
struct CamParam {
    int32_t physicalId; /* 0 main, 1 wide, 2 tele */
    int32_t logicalId;
    uint8_t hasOwnPreview;
    uint8_t reserved0[3];
    int32_t rawWidth;            /* sensor width, pixels */
    int32_t rawHeight;           /* sensor height, pixels */
    ScalerCropRegion cropRegion; /* crop applied by the pipeline, sensor pixels */
    uint8_t reserved1[20];
    uint32_t dmapWidth;  /* matching image width, pixels */
    uint32_t dmapHeight; /* matching image height, rows */
    uint32_t dmapStride; /* matching image bytes per row */
    int32_t ownPreviewWidth;
    int32_t ownPreviewHeight;
    uint8_t reserved2[4];
    uint8_t *dmapBuf; /* dmapHeight rows of dmapStride bytes, owned by the host */
};

/* One matched keypoint pair; coordinates in 1/128 pixel of the matching image (7 fractional bits). */
struct KpPair {
    uint32_t firstX;
    uint32_t firstY;
    uint32_t secondX;
    uint32_t secondY;
    uint32_t distance; /* descriptor distance, unscaled */
};

/* Calibration of one crop id. */
struct CalibItem {
    int32_t bfx;
    int32_t bfy;
    int32_t xOffset; /* crop offset, sensor pixels */
    int32_t yOffset;
    uint8_t reserved0[12];
    float startZoom;
    float endZoom;
    uint8_t id;
    uint8_t reserved1[3];
    float startZoom2;
    float endZoom2;
};

struct CalibInfo {
    int32_t count;
    CalibItem item[CALIB_ITEM_CAPACITY];
};

struct FovParamIn {
    CamParam curCam;
    CamParam targetCam;
    float zoom;
    int32_t previewHeight; /* height before width in this record */
    int32_t previewWidth;
    CalibInfo calib;
    uint8_t duringT; /* 1: switch in progress */
    uint8_t reserved0[3];
    int32_t currentId;
    int32_t targetId;
    uint8_t reserved1[4];
    /* Written by the library before it calls the host matcher. */
    uint8_t curIsCrop;
    uint8_t targetIsCrop;
    uint8_t reserved2[2];
    int32_t centerOffsetX; /* matching-image pixels */
    int32_t centerOffsetY;
    float zoomRatio;
    /* Filled by the host matcher. */
    double homoMatrix[9];
    double retMatrix[9];
    double matCenter[9];
    uint32_t matchedPointsNum;
    uint32_t matchedKpsNum;
    KpPair kpPairs[KP_PAIR_CAPACITY];
    uint8_t reserved3[32];
    int32_t macroMode;
    uint8_t apertureMode;
    uint8_t softOrbEnable;
    uint8_t reserved4[2];
    int32_t moduleLayout; /* 2: cameras one above the other */
    uint8_t reserved5[4];
};

struct FovParamOut {
    uint8_t valid;
    uint8_t reserved0[3];
    CalibInfo calib;
};

static_assert(sizeof(ScalerCropRegion) == 16, "ScalerCropRegion layout");
static_assert(offsetof(ScalerCropRegion, left) == 0 && offsetof(ScalerCropRegion, top) == 4 &&
                  offsetof(ScalerCropRegion, width) == 8 && offsetof(ScalerCropRegion, height) == 12,
              "ScalerCropRegion offsets");
static_assert(sizeof(Point2D) == 8 && offsetof(Point2D, height) == 4, "Point2D layout");

static_assert(sizeof(CamParam) == 88 && alignof(CamParam) == 8, "CamParam layout");
static_assert(offsetof(CamParam, physicalId) == 0, "CamParam.physicalId");
static_assert(offsetof(CamParam, logicalId) == 4, "CamParam.logicalId");
static_assert(offsetof(CamParam, hasOwnPreview) == 8, "CamParam.hasOwnPreview");
static_assert(offsetof(CamParam, rawWidth) == 12, "CamParam.rawWidth");
static_assert(offsetof(CamParam, rawHeight) == 16, "CamParam.rawHeight");
static_assert(offsetof(CamParam, cropRegion) == 20, "CamParam.cropRegion");
static_assert(offsetof(CamParam, reserved1) == 36, "CamParam.reserved1");
static_assert(offsetof(CamParam, dmapWidth) == 56, "CamParam.dmapWidth");
static_assert(offsetof(CamParam, dmapHeight) == 60, "CamParam.dmapHeight");
static_assert(offsetof(CamParam, dmapStride) == 64, "CamParam.dmapStride");
static_assert(offsetof(CamParam, ownPreviewWidth) == 68, "CamParam.ownPreviewWidth");
static_assert(offsetof(CamParam, ownPreviewHeight) == 72, "CamParam.ownPreviewHeight");
static_assert(offsetof(CamParam, dmapBuf) == 80, "CamParam.dmapBuf");

static_assert(sizeof(KpPair) == 20, "KpPair layout");
static_assert(offsetof(KpPair, firstX) == 0 && offsetof(KpPair, firstY) == 4 && offsetof(KpPair, secondX) == 8 &&
                  offsetof(KpPair, secondY) == 12 && offsetof(KpPair, distance) == 16,
              "KpPair offsets");

static_assert(sizeof(CalibItem) == 48 && alignof(CalibItem) == 4, "CalibItem layout");
static_assert(offsetof(CalibItem, bfx) == 0, "CalibItem.bfx");
static_assert(offsetof(CalibItem, bfy) == 4, "CalibItem.bfy");
static_assert(offsetof(CalibItem, xOffset) == 8, "CalibItem.xOffset");
static_assert(offsetof(CalibItem, yOffset) == 12, "CalibItem.yOffset");
static_assert(offsetof(CalibItem, reserved0) == 16, "CalibItem.reserved0");
static_assert(offsetof(CalibItem, startZoom) == 28, "CalibItem.startZoom");
static_assert(offsetof(CalibItem, endZoom) == 32, "CalibItem.endZoom");
static_assert(offsetof(CalibItem, id) == 36, "CalibItem.id");
static_assert(offsetof(CalibItem, startZoom2) == 40, "CalibItem.startZoom2");
static_assert(offsetof(CalibItem, endZoom2) == 44, "CalibItem.endZoom2");

static_assert(sizeof(CalibInfo) == 244 && alignof(CalibInfo) == 4, "CalibInfo layout");
static_assert(offsetof(CalibInfo, count) == 0 && offsetof(CalibInfo, item) == 4, "CalibInfo offsets");

static_assert(sizeof(FovParamIn) == 32736 && alignof(FovParamIn) == 8, "FovParamIn layout");
static_assert(offsetof(FovParamIn, curCam) == 0, "FovParamIn.curCam");
static_assert(offsetof(FovParamIn, targetCam) == 88, "FovParamIn.targetCam");
static_assert(offsetof(FovParamIn, zoom) == 176, "FovParamIn.zoom");
static_assert(offsetof(FovParamIn, previewHeight) == 180, "FovParamIn.previewHeight");
static_assert(offsetof(FovParamIn, previewWidth) == 184, "FovParamIn.previewWidth");
static_assert(offsetof(FovParamIn, calib) == 188, "FovParamIn.calib");
static_assert(offsetof(FovParamIn, duringT) == 432, "FovParamIn.duringT");
static_assert(offsetof(FovParamIn, currentId) == 436, "FovParamIn.currentId");
static_assert(offsetof(FovParamIn, targetId) == 440, "FovParamIn.targetId");
static_assert(offsetof(FovParamIn, reserved1) == 444, "FovParamIn.reserved1");
static_assert(offsetof(FovParamIn, curIsCrop) == 448, "FovParamIn.curIsCrop");
static_assert(offsetof(FovParamIn, targetIsCrop) == 449, "FovParamIn.targetIsCrop");
static_assert(offsetof(FovParamIn, centerOffsetX) == 452, "FovParamIn.centerOffsetX");
static_assert(offsetof(FovParamIn, centerOffsetY) == 456, "FovParamIn.centerOffsetY");
static_assert(offsetof(FovParamIn, zoomRatio) == 460, "FovParamIn.zoomRatio");
static_assert(offsetof(FovParamIn, homoMatrix) == 464, "FovParamIn.homoMatrix");
static_assert(offsetof(FovParamIn, retMatrix) == 536, "FovParamIn.retMatrix");
static_assert(offsetof(FovParamIn, matCenter) == 608, "FovParamIn.matCenter");
static_assert(offsetof(FovParamIn, matchedPointsNum) == 680, "FovParamIn.matchedPointsNum");
static_assert(offsetof(FovParamIn, matchedKpsNum) == 684, "FovParamIn.matchedKpsNum");
static_assert(offsetof(FovParamIn, kpPairs) == 688, "FovParamIn.kpPairs");
static_assert(offsetof(FovParamIn, reserved3) == 32688, "FovParamIn.reserved3");
static_assert(offsetof(FovParamIn, macroMode) == 32720, "FovParamIn.macroMode");
static_assert(offsetof(FovParamIn, apertureMode) == 32724, "FovParamIn.apertureMode");
static_assert(offsetof(FovParamIn, softOrbEnable) == 32725, "FovParamIn.softOrbEnable");
static_assert(offsetof(FovParamIn, moduleLayout) == 32728, "FovParamIn.moduleLayout");
static_assert(offsetof(FovParamIn, reserved5) == 32732, "FovParamIn.reserved5");

static_assert(sizeof(FovParamOut) == 248 && alignof(FovParamOut) == 4, "FovParamOut layout");
static_assert(offsetof(FovParamOut, valid) == 0 && offsetof(FovParamOut, calib) == 4, "FovParamOut offsets");

} // namespace HalCamera

#endif // INTERFACE_FOV_PARAM_H
