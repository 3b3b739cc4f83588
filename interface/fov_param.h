/*
 * Binary records exchanged with the host camera HAL once per preview frame.
 *
 * The host is built against these exact layouts: every offset, width, alignment gap and reserved range is part of
 * the interface and pinned by a static_assert below. Little-endian, naturally aligned, 8-byte pointers, IEEE 754
 * float and double. The records are plain data; the host allocates both, keeps ownership, and may reuse them from
 * frame to frame.
 *
 * Who writes what, and when the library reads it (one Process call; see interface/tresk_algo_api.h):
 *   host     fills every field not marked otherwise before it calls Process. The library reads them during that
 *            call only, and never after it returns.
 *   library  writes the five fields curIsCrop ... zoomRatio of FovParamIn during the matching pass,
 *            before the centre limits decide whether the matcher is called, and FovParamOut on every call made
 *            while the algorithm object exists (see FovParamOut for what a refused frame gets).
 *   matcher  the host's callback fills homoMatrix ... kpPairs during the call (or the host fills them beforehand);
 *            the library reads them, and softOrbEnable and moduleLayout, only after the matcher returned 0.
 * Reserved bytes carry no meaning for the library; those of the calibration block are copied with it from
 * FovParamIn into FovParamOut, all others are never read or written.
 *
 * Coordinate spaces and units:
 *   sensor pixels          the full sensor of one camera (rawWidth x rawHeight); crop regions, match windows and
 *                          the crop offset are in the sensor pixels of the camera named.
 *   matching-image pixels  the small image of a camera that the matcher works on (dmapWidth x dmapHeight). It must
 *                          show exactly the camera's match window, scaled to dmapWidth x dmapHeight: the window is
 *                          derived from cropRegion and the preview size (8 x 8-pixel blocks; MatchWindowFor in
 *                          interface/match_window.h returns it).
 *   1/128 pixel            kpPairs coordinates: unsigned fixed point with 7 fractional bits, value / 128 = pixels.
 *   zoom ratio             zoom factors as the camera application shows them (1.0 the main camera's native field).
 *
 * Thresholds: the rules' limits are named below by their tuning setting (group.field, such as
 * validation.tight_min_points); the library always runs with the defaults of base/tuning.h, which
 * `tresk-replay --list-settings` prints with their units and ranges.
 *
 * Capacities: at most KP_PAIR_CAPACITY rows in kpPairs (a larger matchedKpsNum is dumped as sent, but only the first
 * 1600 rows are read); CALIB_ITEM_CAPACITY calibration items, of which the library reads and answers items 0 and 1
 * (the crop ids) and carries items 2 to 4 through unchanged.
 */
#ifndef INTERFACE_FOV_PARAM_H
#define INTERFACE_FOV_PARAM_H

#include <cstddef>
#include <cstdint>

/* A rectangle in sensor pixels of its camera: left and top edge, width and height. */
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

/* Rows of FovParamIn::kpPairs. */
constexpr uint32_t KP_PAIR_CAPACITY = 1600;
/* Items of CalibInfo::item; the item index is the crop id (0 main-tele, 1 when the wide camera takes part). */
constexpr int32_t CALIB_ITEM_CAPACITY = 5;
/* Entries of a 3 x 3 homography, row-major h0 h1 h2 / h3 h4 h5 / h6 h7 h8. */
constexpr int32_t HOMOGRAPHY_SIZE = 9;

/*
 * One camera taking part in the switch; FovParamIn holds two. Written by the host before Process and read during
 * the call: the sizes and crop before the matcher runs, dmapWidth / dmapHeight of the crop camera also after it,
 * dmapBuf and dmapStride only by the dumps.
 */
struct CamParam {
    /* 0 main, 1 wide, 2 tele. The pair of the two blocks selects the camera combination; the wider camera of the
     * pair (main for main-tele, wide otherwise) is the crop camera, the other the reference camera. */
    int32_t physicalId;
    int32_t logicalId; /* the host's logical camera id; logged only */
    /* Nonzero: ownPreviewWidth x ownPreviewHeight replaces the global preview size for this camera's match window,
     * provided both sizes are positive and their aspects (width / height) differ by at least
     * matching.own_preview_aspect_difference. */
    uint8_t hasOwnPreview;
    uint8_t reserved0[3];
    int32_t rawWidth;            /* sensor width, sensor pixels */
    int32_t rawHeight;           /* sensor height, sensor pixels */
    ScalerCropRegion cropRegion; /* crop the camera pipeline applies to this sensor, sensor pixels */
    uint8_t reserved1[20];
    /* Matching image: the match window of this camera scaled to dmapWidth x dmapHeight. The library converts
     * matching-image pixels of the crop camera to sensor pixels with window width / dmapWidth and window height /
     * dmapHeight, so 0 makes every offset of the frame unusable. Both cameras' images must have the same size
     * (dmapWidth and dmapHeight; the strides may differ): the centre shift projects the crop image's centre as a
     * point of the reference image. A frame whose sizes differ is not matched (Error line "MainProcess(): matching
     * images differ in size, ...", the combination's stored offset). */
    uint32_t dmapWidth;       /* matching-image width, pixels */
    uint32_t dmapHeight;      /* matching-image height, rows */
    uint32_t dmapStride;      /* matching-image bytes per row; only the dumps use it */
    int32_t ownPreviewWidth;  /* this camera's own preview width, pixels; see hasOwnPreview */
    int32_t ownPreviewHeight; /* this camera's own preview height, pixels */
    uint8_t reserved2[4];
    /* dmapHeight rows of dmapStride bytes (8-bit luma), owned by the host. The library reads no pixel itself; the
     * image dump (debug switch) writes dmapHeight x dmapStride bytes from here. May be null when dumps are off. */
    uint8_t *dmapBuf;
};

/*
 * One matched keypoint pair, as the host matcher reports it. The first point lies in the reference camera's
 * matching image, the second in the crop camera's (FovParamIn::curIsCrop / targetIsCrop say which block that is);
 * only this order gives the offset its right sign. Coordinates in 1/128 matching-image pixel (7 fractional bits).
 */
struct KpPair {
    uint32_t firstX;
    uint32_t firstY;
    uint32_t secondX;
    uint32_t secondY;
    uint32_t distance; /* descriptor distance of the match, the matcher's own unit (smaller is better) */
};

/*
 * Calibration of one crop id, written by the host; FovParamOut carries the answer in the same record.
 *
 * The host keeps its own calibration (the factory values) and sends it in FovParamIn.calib on every frame; it does
 * not feed FovParamOut.calib back. The library reads the input offsets only to judge a lone first measurement, and
 * an answer fed back would make that test compare a measurement with the previous answer instead of the
 * calibration.
 */
struct CalibItem {
    int32_t bfx; /* logged only (the parameter log); the library gives it no meaning */
    int32_t bfy; /* logged only */
    /*
     * Crop offset of the crop camera, sensor pixels, measured from the sensor centre (not from the current crop):
     * the crop camera's crop centre belongs at (rawWidth / 2 + xOffset, rawHeight / 2 + yOffset) to line up with the
     * reference camera. The library measures the offset of the matched window's centre from the sensor centre and
     * adds the residual shift the homography shows, so a host whose crop is off centre must not add its own shift
     * again. In: the calibrated value (a lone first measurement pointing clearly against it is not reported). Out:
     * the frame's answer for the crop id, or (0, 0) for the other of items 0 and 1; on a frame refused before
     * matching (see FovParamOut) the input values. A measured (0, 0) is answered as (1, 0): a stored (0, 0) means
     * "nothing stored" and answers valid 0, so an exact alignment is moved by one pixel to stay a valid answer.
     */
    int32_t xOffset;
    int32_t yOffset;
    uint8_t reserved0[12];
    float startZoom; /* zoom factor at which this item's switch range begins; logged */
    float endZoom;   /* zoom factor at which it ends: zoomRatio = zoom / endZoom (see FovParamIn.zoomRatio) */
    uint8_t id;      /* item id; logged, and set by the default calibration */
    uint8_t reserved1[3];
    /* Second zoom range: never read; the library writes it only in the default calibration (equal to the first). */
    float startZoom2;
    float endZoom2;
};

/*
 * Calibration block. In FovParamIn written by the host and copied whole into FovParamOut on every frame with a
 * preview size. On a frame that is answered (not refused, see FovParamOut) a count of 0 is replaced by a default
 * calibration of count 2 (item 0: 2.95 to 4.5, id 0; item 1: 0.61 to 0.8, id 1; both zoom ranges alike); any other
 * count, negative or above 5 included, is echoed unchanged.
 */
struct CalibInfo {
    int32_t count; /* number of valid items */
    CalibItem item[CALIB_ITEM_CAPACITY];
};

/* The frame the host hands to Process. */
struct FovParamIn {
    CamParam curCam;    /* the camera the switch starts from */
    CamParam targetCam; /* the camera the switch goes to */
    float zoom;         /* current zoom factor */
    /* Global preview size, pixels, height before width in this record. Either one 0 refuses the frame (valid 0,
     * FovParamOut.calib untouched) and empties the histories of the main-tele and main-wide combinations. */
    int32_t previewHeight;
    int32_t previewWidth;
    CalibInfo calib;
    /* Switch state. 1: the switch is in progress; every frame is matched, and currentId / targetId are checked
     * against the two physicalIds (a mismatch is logged, nothing else). Any other value (0, 2, 255 alike): matched
     * too, except in the main-tele macro combination, which then reports its stored offset without matching. */
    uint8_t duringT;
    uint8_t reserved0[3];
    /* The host's own ids of the two cameras, compared with the physicalIds while duringT is 1 (in either order) and
     * logged on a mismatch; nothing else reads them. The physicalIds alone select the combination and the crop
     * camera. */
    int32_t currentId;
    int32_t targetId;
    uint8_t reserved1[4];

    /* Written by the library before it calls the host matcher, on frames that reach the matching pass; on other
     * frames these keep the host's values. */
    uint8_t curIsCrop;    /* 1: curCam is the crop camera (its image supplies the second points), else 0 */
    uint8_t targetIsCrop; /* 1 - curIsCrop */
    uint8_t reserved2[2];
    /* Centre of the crop camera's match window minus its sensor centre, converted to matching-image pixels of the
     * crop camera (truncated toward zero; 0 when the window is empty). Written for the matcher only (for example to
     * place the region it fits matCenter on); the library never reads it back. */
    int32_t centerOffsetX;
    int32_t centerOffsetY;
    /* zoom / calib.item[crop id].endZoom, or 0 when |endZoom| is at most matching.min_end_zoom: how far the zoom
     * has come through the crop item's switch range, for the matcher only; the library never reads it back. */
    float zoomRatio;

    /* Filled by the host matcher (or by the host before Process); read only after the matcher returned 0.
     * Homographies: 3 x 3, row-major h0 h1 h2 / h3 h4 h5 / h6 h7 h8, mapping a first point (reference image) onto
     * its second point (crop image), matching-image pixels, normalised to h8 = 1: the plausibility test compares
     * h0 and h4 themselves with 1, so a scaled copy of the same matrix (h8 = 2) is refused, and the centre shift
     * divides by the stored h8. */
    /* The matcher's homography; the answer comes from it unless another is chosen below. */
    double homoMatrix[HOMOGRAPHY_SIZE];
    double retMatrix[HOMOGRAPHY_SIZE]; /* dumped only */
    /* Homography fitted near the image centre. Used for main-tele when softOrbEnable is not 1 and the use-soft
     * debug switch is on (its default); every other combination then takes homoMatrix. The library only projects
     * the image centre through it, so "near" is the host's choice: pairs whose reference point lies around the
     * centre (the simulator's matcher takes the middle half of each axis and falls back to homoMatrix below 20). */
    double matCenter[HOMOGRAPHY_SIZE];
    /* Matched-point count the host reports with the matrices (its inlier count). Outside macro mode a homography
     * is plausible only with validation.tight_min_points or more (validation.tight_min_points_aperture in aperture
     * mode), its scale terms closer to 1 than validation.tight_tolerance, or than validation.loose_tolerance from
     * validation.loose_min_points on; in macro mode more than validation.macro_points_near_centre are needed
     * (validation.macro_points_off_centre when the window centre is validation.macro_centre_distance_px or more
     * sensor pixels off). A first measurement after the history was emptied needs offset.lone_min_points or more
     * to be reported when calib.count covers the crop id (with no item for it, the first measurement is reported
     * with any point count). */
    uint32_t matchedPointsNum;
    uint32_t matchedKpsNum; /* valid rows of kpPairs; rows past KP_PAIR_CAPACITY are not read */
    /* Read when softOrbEnable is 1 (and by the dumps). From filter.direct_path_limit_pairs rows on, the filter chain
     * first drops every pair with a point less than m = filter.border_margin_px pixels from an edge of the crop
     * camera's image (x outside [m, dmapWidth - m] or y outside [m, dmapHeight - m], either point), then by
     * descriptor distance and disparity. */
    KpPair kpPairs[KP_PAIR_CAPACITY];
    uint8_t reserved3[32];

    /* Written by the host; read during the whole call. */
    /* Nonzero: macro mode (macro camera combinations, per-axis centre limits of matching.macro_axis_limit_px). */
    int32_t macroMode;
    /* Nonzero: aperture mode. Refuses main-wide; needs more matched points and offset.agree_count_aperture agreeing
     * frames instead of offset.agree_count. */
    uint8_t apertureMode;
    /* Exactly 1: the library fits its own homography to kpPairs (filters, RANSAC) and prefers it when it passes
     * the plausibility test (see matchedPointsNum), has more than validation.soft_min_inliers inliers and the
     * use-soft switch is 1. Read after the matcher returned, so the matcher may set it. */
    uint8_t softOrbEnable;
    uint8_t reserved4[2];
    /* Exactly 2: the cameras sit one above the other, so the disparity filter works on y; else side by side, x.
     * Read after the matcher returned. */
    int32_t moduleLayout;
    uint8_t reserved5[4];
};

/*
 * The answer, written by the library on every Process call while the algorithm object exists (without one, out is
 * left untouched). valid: 1 when the frame reports a crop offset, then in calib.item[crop id].xOffset / yOffset
 * (sensor pixels of the crop camera; crop id 0 for main-tele, 1 when the wide camera takes part); 0 otherwise.
 * calib is written on every frame with a preview size: the input calibration with the offsets of items 0 and 1
 * replaced (see CalibItem), or the default calibration for a count of 0. A frame refused before matching (no
 * matcher, an unknown camera pair, aperture mode in main-wide) gets the input calibration unchanged, count 0
 * included. Bytes 1 to 3 keep whatever the host put there.
 */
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
