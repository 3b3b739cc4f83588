/*
 * Matching pass: match windows, crop and reference camera, own-preview choice, centre offsets and their limits,
 * zoom ratio, the matcher call with its failures, and when the RANSAC stage runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "algo/tresk_algo.h"
#include "match/match_window.h"
#include "match/matching_pass.h"
#include "test_support.h"

namespace {

using TreskTest::operator<<;
using HalCamera::CamParam;
using HalCamera::FovParamIn;
using HalCamera::OrbInfo;
using HalCamera::Point2D;
using HalCamera::TreskAlgo;
using HalCamera::WindowFit;
using TreskTest::LogCapture;
using TreskTest::MatcherProbe;
using TreskTest::RectText;
using TreskTest::SameRect;

constexpr int32_t I32_MAX = std::numeric_limits<int32_t>::max();
constexpr int32_t I32_MIN = std::numeric_limits<int32_t>::min();
constexpr uint8_t STALE = 0xA5;          /* bytes an earlier pass left in the match records */
constexpr double STALE_HOMOGRAPHY = 7.0; /* entries of an earlier software homography */
// Serves as fill value and as expected value: a row whose rect is UNTOUCHED says that nothing may
// be written, and the window tests derive WindowFit::NO_WINDOW from it. A real expected window
// must therefore not equal these four numbers.
constexpr ScalerCropRegion UNTOUCHED = {-11, -22, -33, -44};
constexpr int32_t HOST_CENTRE_OFFSET = 12345; /* the host's own value in the centre-offset fields */

// Compares the raw object representation, padding included, so it only suits records filled or
// cleared as one block of bytes. A size of 0 gives true.
bool AllBytesAre(const void *record, size_t size, uint8_t value)
{
    const auto *bytes = static_cast<const unsigned char *>(record);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != value) {
            return false;
        }
    }
    return true;
}

/* A main (crop, 4000 x 3000) to tele frame in switch state, with the algorithm state the frame control sets. */
class PassFixture : public ::testing::Test {
protected:
    // Also called by hand inside test loops to start each case from fresh objects. It replaces
    // both objects, so references into in_ and matchers set on algo_ do not survive the call and
    // must be taken or installed again afterwards.
    void SetUp() override
    {
        algo_ = std::make_unique<TreskAlgo>();
        in_ = std::make_unique<FovParamIn>(TreskTest::MakeMainTeleFrame());
        // The frame's crop is centred, so the right offset is 0. Starting from a value other than
        // 0 lets a test tell a written 0 from a field that the pass skipped.
        in_->centerOffsetX = HOST_CENTRE_OFFSET;
        in_->centerOffsetY = HOST_CENTRE_OFFSET;
        // Neither flag starts as 0 or 1, so a later comparison with 0 or 1 holds only if the pass
        // stored the flag.
        in_->curIsCrop = 0x77;
        in_->targetIsCrop = 0x66;
        algo_->mState = in_->duringT;
        algo_->mCur = in_->curCam.physicalId;
        algo_->mTarget = in_->targetCam.physicalId;
        // Crop id 0 belongs to the main camera here, which makes curCam the crop camera. Tests
        // that change curCam to influence the crop window rely on this.
        algo_->mCropId = 0;
        // A copy, not a reference: later edits of in_->calib do not reach the pass, which reads
        // its end zoom from mCalib.
        algo_->mCalib = in_->calib;
        // The algorithm borrows the record and in_ keeps ownership, so a test that swaps in_ must
        // also set this pointer again, as SetUp does.
        algo_->mParamIn = in_.get();
    }

    /* Gives the reference camera the crop camera's geometry, so the worked windows apply to either. */
    void TwinCameras() { SetGeometry(in_->targetCam, 4000, 3000, {1000, 750, 2000, 1500}); }

    static void SetGeometry(CamParam &cam, int32_t rawWidth, int32_t rawHeight, ScalerCropRegion crop)
    {
        cam.rawWidth = rawWidth;
        cam.rawHeight = rawHeight;
        cam.cropRegion = crop;
    }

    std::unique_ptr<TreskAlgo> algo_;
    std::unique_ptr<FovParamIn> in_;
};

/* ---------------------------------------------------------------- match window */

struct WindowCase {
    const char *name;
    ScalerCropRegion crop;
    Point2D sensor;
    Point2D preview;
    // Expected window, or UNTOUCHED when the function must leave its output alone.
    ScalerCropRegion rect;
    // Apart from the text, a non-null value also decides the expected result
    // WindowFit::INVALID_SIZE, and it rules out the debug line about the crop region.
    const char *errorLine; /* logged at error level, or null */
};

// CentredCrop traced: the height 1500 * 2248 / 3000 + 1 = 1125 goes up to whole 8-pixel blocks,
// 1128, and is laid around the crop centre 1500, so top = 1500 - 564 = 936. The width 2000 + 1 =
// 2001 becomes 2008 and left = 2000 - 1004 = 996. FullSensor would need 4008 columns, more than
// the sensor has, so its width goes down to 4000.
const WindowCase WINDOW_CASES[] = {
    /* Sensor 4000 x 3000, preview 1920 x 1080: scale 0.48, preview-shaped area 4000 x 2248. */
    {"FullSensorRoundsWidthDown", {0, 0, 4000, 3000}, {4000, 3000}, {1920, 1080}, {0, 372, 4000, 2256}, nullptr},
    {"CentredCrop", {1000, 750, 2000, 1500}, {4000, 3000}, {1920, 1080}, {996, 936, 2008, 1128}, nullptr},
    {"OffCentreCrop", {1600, 900, 2000, 1500}, {4000, 3000}, {1920, 1080}, {1596, 1086, 2008, 1128}, nullptr},
    /* Preview 1440 x 1080: scale 0.36, area 4000 x 3000. */
    {"FourThirdsPreview", {1000, 750, 2000, 1500}, {4000, 3000}, {1440, 1080}, {996, 748, 2008, 1504}, nullptr},
    /* The window's left edge is clamped at 0 and not shifted back. */
    {"LeftClampedNotShifted", {0, 0, 2000, 1500}, {4000, 3000}, {1920, 1080}, {0, 186, 2008, 1128}, nullptr},
    {"SensorWidthZeroCopiesCrop",
     {1, 2, 3, 4},
     {0, 3000},
     {1920, 1080},
     {1, 2, 3, 4},
     "RectifyCropRegion: invalid sensorHeight(3000) and Width(0"},
    {"SensorHeightZeroCopiesCrop",
     {1, 2, 3, 4},
     {4000, 0},
     {1920, 1080},
     {1, 2, 3, 4},
     "RectifyCropRegion: invalid sensorHeight(0) and Width(4000"},
    {"SensorHeightNegativeCopiesCrop",
     {1, 2, 3, 4},
     {4000, -1},
     {1920, 1080},
     {1, 2, 3, 4},
     "RectifyCropRegion: invalid sensorHeight(-1) and Width(4000"},
    {"PreviewWidthZeroCopiesCrop",
     {5, 6, 7, 8},
     {4000, 3000},
     {0, 1080},
     {5, 6, 7, 8},
     "RectifyCropRegion: invalid sensorHeight(3000) and Width(4000"},
    {"PreviewHeightZeroCopiesCrop",
     {5, 6, 7, 8},
     {4000, 3000},
     {1920, 0},
     {5, 6, 7, 8},
     "RectifyCropRegion: invalid sensorHeight(3000) and Width(4000"},
    /* Scaled sizes -7999 and -4495: nothing is written. */
    {"BothSizesNegativeWritesNothing", {1000, 750, -8000, -6000}, {4000, 3000}, {1920, 1080}, UNTOUCHED, nullptr},
    /* Same-shape preview (scale 1): 126 blocks around centre 3496 end exactly on the far edge 4000 and stay. */
    {"FarEdgeOnTheSensorEdgeRoundsUp",
     {2996, 750, 1000, 1500},
     {4000, 3000},
     {4000, 3000},
     {2992, 748, 1008, 1504},
     nullptr},
    /* Height -1 scales to 0 (trunc(-0.75 + 1)): one size below zero and the other zero is still computed. */
    {"NegativeWidthZeroScaledHeightIsComputed",
     {1000, 750, -8000, -1},
     {4000, 3000},
     {1920, 1080},
     {996, 748, -7992, 0},
     nullptr},
    /* Only the width negative: the window is computed as written, with a negative width. */
    {"OnlyWidthNegativeIsComputed",
     {1000, 750, -8000, 1500},
     {4000, 3000},
     {1920, 1080},
     {996, 936, -7992, 1128},
     nullptr},
    /* Sizes beyond the int32 range saturate instead of wrapping. */
    {"HugeCropSaturates",
     {I32_MAX, 0, I32_MAX, 1500},
     {4000, 3000},
     {1920, 1080},
     {2147483600, 186, I32_MAX, 1128},
     nullptr},
};

// PassFixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class WindowTest : public PassFixture, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowTest, BuildsTheMatchWindow)
{
    const WindowCase &c = GetParam();
    ScalerCropRegion rect = UNTOUCHED;
    const WindowFit fit = HalCamera::FitMatchWindow(c.crop, c.sensor, c.preview, rect);
    EXPECT_TRUE(SameRect(rect, c.rect)) << RectText(rect);
    // The error line is tested first because a refused size still writes a rect, namely a copy of
    // the crop, which would otherwise count as FITTED.
    const WindowFit expected = (c.errorLine != nullptr)      ? WindowFit::INVALID_SIZE
                               : SameRect(c.rect, UNTOUCHED) ? WindowFit::NO_WINDOW
                                                             : WindowFit::FITTED;
    EXPECT_EQ(fit, expected);
}

// Runs the same table through the object's method, which adds the logging and returns no
// WindowFit. The outcome has to be read from the rect and from the captured lines.
TEST_P(WindowTest, RectifyCropRegionWritesAndLogsTheWindow)
{
    const WindowCase &c = GetParam();
    // The method takes its arguments from local variables, so the check below can show that the
    // crop comes back unchanged while the table stays const.
    ScalerCropRegion crop = c.crop;
    ScalerCropRegion rect = UNTOUCHED;
    Point2D sensor = c.sensor;
    Point2D preview = c.preview;
    LogCapture capture;

    algo_->RectifyCropRegion(crop, rect, sensor, preview);

    EXPECT_TRUE(SameRect(rect, c.rect)) << RectText(rect);
    EXPECT_TRUE(SameRect(crop, c.crop));
    if (c.errorLine != nullptr) {
        EXPECT_TRUE(capture.Has('E', c.errorLine));
    }
    /* The early return for two negative sizes writes no line at all. */
    const bool wroteNothing = SameRect(c.rect, UNTOUCHED);
    // Three outcomes are told apart: a fitted window logs the debug line, an invalid size logs an
    // error without it, and two negative sizes log nothing.
    EXPECT_EQ(capture.Contains("crop region before"), c.errorLine == nullptr && !wroteNothing);
    EXPECT_EQ(capture.Lines().empty(), wroteNothing);
}

// The last argument generates the name suffix of each row. GoogleTest requires these suffixes to
// be unique and to consist of letters, digits and underscores, which limits what a new row may be
// called.
INSTANTIATE_TEST_SUITE_P(Table, WindowTest, ::testing::ValuesIn(WINDOW_CASES), TreskTest::CaseName());

TEST_F(PassFixture, WindowDebugLineCarriesCropWindowSensorAndPreview)
{
    ScalerCropRegion crop = {1000, 750, 2000, 1500};
    ScalerCropRegion rect = UNTOUCHED;
    Point2D sensor = {4000, 3000};
    Point2D preview = {1920, 1080};
    LogCapture capture;
    algo_->RectifyCropRegion(crop, rect, sensor, preview);
    // The exact spacing matters beyond this test: LoggedWindows in match_window_test.cpp finds
    // lines that begin with "crop region before" and parses the four numbers after "after:["
    // separated by a comma and one space. A format change here would leave that parser with no
    // windows.
    EXPECT_TRUE(capture.Has('D', "crop region before: [1000,750,2000,1500], after:[996, 936, 2008, 1128], "
                                 "sensor[4000, 3000], preview[1920, 1080]"));
}

/* Extreme sizes never overflow (the sanitizer build checks) and a computed window is made of whole blocks. */
TEST(MatchWindow, ExtremeSizesGiveWholeBlocksOrNothing)
{
    const int32_t cropValues[] = {I32_MIN, -1, 0, 4000, I32_MAX};
    const int32_t sizeValues[] = {1, 3000, I32_MAX};
    for (int32_t left : cropValues) {
        for (int32_t width : cropValues) {
            for (int32_t sensorSize : sizeValues) {
                for (int32_t previewSize : sizeValues) {
                    // Top reuses the width value and height reuses the left value, so two loops
                    // put extremes into all four fields. With the sensor and preview sizes this
                    // makes 5 * 5 * 3 * 3 = 225 combinations.
                    const ScalerCropRegion crop = {left, width, width, left};
                    ScalerCropRegion rect = UNTOUCHED;
                    const WindowFit fit =
                        HalCamera::FitMatchWindow(crop, {sensorSize, 3000}, {previewSize, 1080}, rect);
                    // Other results carry no block guarantee: the rect is then either a plain copy
                    // of the crop or still UNTOUCHED.
                    if (fit != WindowFit::FITTED) {
                        continue;
                    }
                    SCOPED_TRACE(RectText(crop) + " sensor " + std::to_string(sensorSize) + " preview " +
                                 std::to_string(previewSize));
                    // A saturated size is exempt because I32_MAX leaves a remainder of 7. Negative
                    // widths are covered too, since in C++ the remainder of a negative multiple of
                    // 8, such as -7992, is 0.
                    EXPECT_TRUE(rect.width % 8 == 0 || rect.width == I32_MAX) << rect.width;
                    EXPECT_TRUE(rect.height % 8 == 0 || rect.height == I32_MAX) << rect.height;
                    EXPECT_GE(rect.left, 0);
                    EXPECT_GE(rect.top, 0);
                }
            }
        }
    }
}

/* ---------------------------------------------------------------- centre offsets and limits */

struct CentreCase {
    const char *name;
    Point2D raw;
    ScalerCropRegion crop;
    // 0 selects the limit on the sum of both distances, at most 800. Other values select a limit
    // of 500 on each axis, which allows a sum of up to 1000 but refuses 600/150.
    int32_t macroMode;
    // Crop centre minus sensor centre. OffCentre: 1600 + 1000 - 2000 = 600 and 900 + 750 - 1500 =
    // 150.
    int32_t oriOffsetX, oriOffsetY;       /* sensor pixels */
    // The sensor offset scaled by matching-image size over window size and cut toward zero.
    // OffCentre has a 2008 x 1128 window: 600 * 640 / 2008 = 191.2 gives 191, and 150 * 480 / 1128
    // = 63.8 gives 63. The mirrored rows give -191 and -85.
    int32_t centerOffsetX, centerOffsetY; /* matching-image pixels (640 x 480) */
    bool passes;
    const char *errorLine; /* the refusal, or null */
};

// The rows come in pairs on both sides of a limit. Changing the raw size by 2 moves the sensor
// centre by 1, so Sum801 differs from Sum800 by a single pixel: 1700 - 1499 = 201 instead of 200.
// Macro501X also gets a narrower window, 2000 instead of 2008, hence 501 * 640 / 2000 = 160.
const CentreCase CENTRE_CASES[] = {
    {"OffCentre", {4000, 3000}, {1600, 900, 2000, 1500}, 0, 600, 150, 191, 63, true, nullptr},
    {"OffCentreMacro",
     {4000, 3000},
     {1600, 900, 2000, 1500},
     1,
     600,
     150,
     191,
     63,
     false,
     "macro center error, center=2600/1650,sensor=2000/1500"},
    {"Sum800", {4000, 3000}, {1600, 950, 2000, 1500}, 0, 600, 200, 191, 85, true, nullptr},
    {"Sum801",
     {4000, 2998},
     {1600, 950, 2000, 1500},
     0,
     600,
     201,
     191,
     85,
     false,
     "center error, center=2600/1700,sensor=2000/1499"},
    {"NegativeSum800", {4000, 3000}, {400, 550, 2000, 1500}, 0, -600, -200, -191, -85, true, nullptr},
    {"NegativeSum801",
     {4000, 3002},
     {400, 550, 2000, 1500},
     0,
     -600,
     -201,
     -191,
     -85,
     false,
     "center error, center=1400/1300,sensor=2000/1501"},
    {"Macro500Both", {4000, 3000}, {1500, 1250, 2000, 1500}, 1, 500, 500, 159, 212, true, nullptr},
    {"Macro501X",
     {3998, 3000},
     {1500, 1250, 2000, 1500},
     1,
     501,
     500,
     160,
     212,
     false,
     "macro center error, center=2500/2000,sensor=1999/1500"},
    {"Macro501Y",
     {4000, 2998},
     {1500, 1250, 2000, 1500},
     1,
     500,
     501,
     159,
     213,
     false,
     "macro center error, center=2500/2000,sensor=2000/1499"},
    /* Any nonzero macroMode selects the per-axis limits. */
    {"MacroModeSeven", {4000, 3000}, {1500, 1250, 2000, 1500}, 7, 500, 500, 159, 212, true, nullptr},
    {"Sum1000OutsideMacro",
     {4000, 3000},
     {1500, 1250, 2000, 1500},
     0,
     500,
     500,
     159,
     212,
     false,
     "center error, center=2500/2000,sensor=2000/1500"},
    /* A centre beyond int32 is stored saturated and refused; the log carries the saturated centre. */
    {"SaturatedCentreIsRefused",
     {4000, 3000},
     {I32_MAX, 0, I32_MAX, 1500},
     0,
     I32_MAX,
     -750,
     640,
     -319,
     false,
     "center error, center=2147483647/750,sensor=2000/1500"},
};

class CentreTest : public PassFixture, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(CentreTest, OffsetsAndLimits)
{
    const CentreCase &c = GetParam();
    // Only the crop camera is changed. The offsets and limits under test are taken from its
    // geometry.
    SetGeometry(in_->curCam, c.raw.width, c.raw.height, c.crop);
    in_->macroMode = c.macroMode;
    // The matcher reports success, so a false result from MainProcess can come only from the
    // checks made before the call.
    MatcherProbe probe(0);
    algo_->mArFeatureFunc = probe.Matcher();
    LogCapture capture;

    EXPECT_EQ(algo_->MainProcess(*in_), c.passes);

    EXPECT_EQ(algo_->mOriOffsetX, c.oriOffsetX);
    EXPECT_EQ(algo_->mOriOffsetY, c.oriOffsetY);
    /* Written before the limits are checked, so a refused frame carries them too. */
    EXPECT_EQ(in_->centerOffsetX, c.centerOffsetX);
    EXPECT_EQ(in_->centerOffsetY, c.centerOffsetY);
    EXPECT_EQ(probe.Calls(), c.passes ? 1 : 0);
    if (c.errorLine != nullptr) {
        EXPECT_TRUE(capture.Has('E', c.errorLine));
    }
    // The searched text is also part of "macro center error", so this one check covers both
    // refusals and shows that accepted rows log neither.
    EXPECT_EQ(capture.Contains("center error"), c.errorLine != nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, CentreTest, ::testing::ValuesIn(CENTRE_CASES), TreskTest::CaseName());

// The matching-image offset divides by the window size, so a size of 0 needs its own result. Width
// -3 scales to -3 + 1 = -2, which is less than one block and gives 0. The pass must then store 0
// for both axes, even though only one size is 0.
TEST_F(PassFixture, WindowOfZeroWidthOrHeightGivesNoCentreOffset)
{
    /* A crop 3 pixels wide (or high) in the negative direction scales to a window of 0 blocks. */
    const ScalerCropRegion crops[] = {{1600, 900, -3, 1500}, {1600, 900, 2000, -3}};
    for (const ScalerCropRegion &crop : crops) {
        SCOPED_TRACE(RectText(crop));
        // Set again for each crop, because the previous round has left 0 in both fields and would
        // hide a missing write.
        in_->centerOffsetX = HOST_CENTRE_OFFSET;
        in_->centerOffsetY = HOST_CENTRE_OFFSET;
        in_->curCam.cropRegion = crop;
        LogCapture capture;
        (void)algo_->MainProcess(*in_);
        // Confirms the premise before the offsets are judged: without an empty window the zeros
        // below would prove nothing.
        ASSERT_TRUE(algo_->mCropRect.width == 0 || algo_->mCropRect.height == 0) << RectText(algo_->mCropRect);
        EXPECT_EQ(in_->centerOffsetX, 0);
        EXPECT_EQ(in_->centerOffsetY, 0);
    }
}

/* Extreme host values never overflow (the sanitizer build checks), and the matcher runs only within the limits. */
TEST_F(PassFixture, ExtremeHostValuesNeverReachTheMatcherOutsideTheLimits)
{
    // Six values in four nested loops, three image sizes and two macro modes give 6 * 6 * 6 * 6 *
    // 3 * 2 = 7776 passes on the same algorithm object.
    const int32_t values[] = {I32_MIN, -1, 0, 1, 4000, I32_MAX};
    const uint32_t dmapSizes[] = {0, 640, std::numeric_limits<uint32_t>::max()};
    MatcherProbe probe(0);
    algo_->mArFeatureFunc = probe.Matcher();
    LogCapture capture;
    for (int32_t raw : values) {
        for (int32_t start : values) {
            for (int32_t size : values) {
                for (int32_t preview : values) {
                    for (uint32_t dmap : dmapSizes) {
                        for (int32_t macro : {0, 1}) {
                            // Both cameras get equal matching-image sizes, so the refusal for
                            // differing images cannot hide what the centre limits do.
                            for (CamParam *cam : {&in_->curCam, &in_->targetCam}) {
                                SetGeometry(*cam, raw, raw, {start, start, size, size});
                                cam->dmapWidth = dmap;
                                cam->dmapHeight = dmap;
                            }
                            in_->previewWidth = preview;
                            in_->previewHeight = preview;
                            in_->macroMode = macro;
                            // The probe counts over all rounds, so the test compares the
                            // difference for this pass and not the total.
                            const int calls = probe.Calls();
                            const bool passed = algo_->MainProcess(*in_);
                            // Keeps the captured log from growing over thousands of passes. This
                            // test does not look at the text.
                            capture.Clear();
                            // Widened to 64 bits because the offsets may be saturated: the
                            // magnitude of I32_MIN does not fit int32, and neither does the sum of
                            // two such values.
                            const int64_t sum = std::llabs(algo_->mOriOffsetX) + std::llabs(algo_->mOriOffsetY);
                            ASSERT_EQ(passed, probe.Calls() == calls + 1);
                            if (passed) {
                                // 1000 is the larger of the two bounds, 500 + 500 in macro mode.
                                // Without macro mode the sum may reach only 800, which the centre
                                // table checks.
                                ASSERT_LE(sum, 1000);
                            }
                        }
                    }
                }
            }
        }
    }
}

/* ---------------------------------------------------------------- crop and reference camera */

struct RoleCase {
    const char *name;
    // cur and target are physical camera ids. cropId names the pair's crop camera: 0 for main with
    // tele, 1 for wide with tele. Tele is the reference in all four rows, whichever way the switch
    // goes.
    int32_t cur, target, cropId;
    bool curIsCrop;
};

const RoleCase ROLE_CASES[] = {
    {"MainToTele", HalCamera::CAM_MAIN, HalCamera::CAM_TELE, 0, true},
    {"TeleToMain", HalCamera::CAM_TELE, HalCamera::CAM_MAIN, 0, false},
    {"WideToTele", HalCamera::CAM_WIDE, HalCamera::CAM_TELE, 1, true},
    {"TeleToWide", HalCamera::CAM_TELE, HalCamera::CAM_WIDE, 1, false},
};

class RoleTest : public PassFixture, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(RoleTest, CropCameraIsTheOneWithTheCropId)
{
    const RoleCase &c = GetParam();
    in_->curCam.physicalId = c.cur;
    in_->targetCam.physicalId = c.target;
    // The current camera gets a matching-image size of its own so that the checks on mDmapWidth
    // and mDmapHeight can tell whose size was stored. Images of different sizes are refused later
    // in the pass, which is why its result is ignored.
    in_->curCam.dmapWidth = 320;
    in_->curCam.dmapHeight = 240;
    algo_->mCropId = c.cropId;
    LogCapture capture;

    (void)algo_->MainProcess(*in_);

    EXPECT_EQ(in_->curIsCrop, c.curIsCrop ? 1 : 0);
    EXPECT_EQ(in_->targetIsCrop, c.curIsCrop ? 0 : 1);
    CamParam *crop = c.curIsCrop ? &in_->curCam : &in_->targetCam;
    CamParam *ref = c.curIsCrop ? &in_->targetCam : &in_->curCam;
    // Compared by address: the algorithm must point into the host's record, not at copies of the
    // two cameras.
    EXPECT_EQ(algo_->mCropCam, crop);
    EXPECT_EQ(algo_->mRefCam, ref);
    EXPECT_EQ(algo_->mDmapWidth, crop->dmapWidth);
    EXPECT_EQ(algo_->mDmapHeight, crop->dmapHeight);
}

INSTANTIATE_TEST_SUITE_P(Table, RoleTest, ::testing::ValuesIn(ROLE_CASES), TreskTest::CaseName());

/* ---------------------------------------------------------------- own preview */

struct OwnPreviewCase {
    const char *name;
    uint8_t hasOwn;
    Point2D global, own;
    // Needs a nonzero flag, positive sizes on both sides and an aspect gap of at least about 0.1.
    // For 1440 x 1080 against 1920 x 1080 the gap is 1.778 - 1.333 = 0.445, so the own preview is
    // used.
    bool usesOwn;
    bool worked; /* global 1920 x 1080: the window is one of the worked examples */
};

// Rows with worked set must keep the global size 1920 x 1080 and, if they use their own preview,
// an own size of 1440 x 1080, because the test compares them with two fixed windows.
const OwnPreviewCase OWN_PREVIEW_CASES[] = {
    /* Aspects 1.778 and 1.778: within 0.1, the global size is used. */
    {"SameAspectUsesGlobal", 1, {1920, 1080}, {1280, 720}, false, true},
    /* Aspects 1.778 and 1.333. */
    {"FourThirdsUsesOwn", 1, {1920, 1080}, {1440, 1080}, true, true},
    {"AnyNonzeroFlag", 0x80, {1920, 1080}, {1440, 1080}, true, true},
    {"FlagOffUsesGlobal", 0, {1920, 1080}, {1440, 1080}, false, true},
    {"OwnHeightZeroUsesGlobal", 1, {1920, 1080}, {1440, 0}, false, true},
    {"OwnWidthZeroUsesGlobal", 1, {1920, 1080}, {0, 1080}, false, true},
    {"OwnWidthNegativeUsesGlobal", 1, {1920, 1080}, {-1440, 1080}, false, true},
    /* Single precision: 1.1f - 1.0f is just above 0.1f, 1.099f - 1.0f below. */
    {"AspectGapOfOneTenthUsesOwn", 1, {1000, 1000}, {1100, 1000}, true, false},
    {"AspectGapBelowOneTenthUsesGlobal", 1, {1000, 1000}, {1099, 1000}, false, false},
    {"GlobalHeightNegativeUsesGlobal", 1, {1920, -1}, {1440, 1080}, false, false},
    /* One pixel is a size: aspects 1920 and 1.333 differ, so the camera follows its own preview. */
    {"GlobalHeightOneIsAPreview", 1, {1920, 1}, {1440, 1080}, true, false},
    {"GlobalWidthOneIsAPreview", 1, {1, 1080}, {1440, 1080}, true, false},
    {"OwnHeightOneIsAPreview", 1, {1920, 1080}, {1440, 1}, true, false},
};

class OwnPreviewTest : public PassFixture, public ::testing::WithParamInterface<OwnPreviewCase> {};

TEST_P(OwnPreviewTest, DecidedPerCamera)
{
    const OwnPreviewCase &c = GetParam();
    // The windows of CentredCrop and FourThirdsPreview in the window table: same crop and sensor,
    // with the height 1128 for 16:9 and 1504 for 4:3.
    const ScalerCropRegion globalWindow = {996, 936, 2008, 1128};
    const ScalerCropRegion ownWindow = {996, 748, 2008, 1504};
    for (bool onCropCamera : {true, false}) {
        SCOPED_TRACE(onCropCamera ? "crop camera" : "reference camera");
        SetUp();
        TwinCameras();
        // Taken after SetUp, which replaces the record. A reference from the previous round would
        // point into freed memory.
        CamParam &cam = onCropCamera ? in_->curCam : in_->targetCam;
        cam.hasOwnPreview = c.hasOwn;
        cam.ownPreviewWidth = c.own.width;
        cam.ownPreviewHeight = c.own.height;
        in_->previewWidth = c.global.width;
        in_->previewHeight = c.global.height;
        LogCapture capture;
        // The decision is checked twice, directly in the free function and below through the flag
        // that a whole pass stores, so a failure shows which of the two is off.
        EXPECT_EQ(HalCamera::UsesOwnPreview(cam, c.global.width, c.global.height, HalCamera::DEFAULT_TUNING.matching),
                  c.usesOwn);

        (void)algo_->MainProcess(*in_);

        EXPECT_EQ(onCropCamera ? algo_->mCropUseOwnPreview : algo_->mRefUseOwnPreview, c.usesOwn);
        // The flag of the untouched camera must stay false: the choice is made for each camera
        // alone and must not spread to the other.
        EXPECT_FALSE(onCropCamera ? algo_->mRefUseOwnPreview : algo_->mCropUseOwnPreview);
        if (c.worked) {
            const ScalerCropRegion &window = onCropCamera ? algo_->mCropRect : algo_->mRefRect;
            EXPECT_TRUE(SameRect(window, c.usesOwn ? ownWindow : globalWindow)) << RectText(window);
            const ScalerCropRegion &other = onCropCamera ? algo_->mRefRect : algo_->mCropRect;
            EXPECT_TRUE(SameRect(other, globalWindow)) << RectText(other);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OwnPreviewTest, ::testing::ValuesIn(OWN_PREVIEW_CASES), TreskTest::CaseName());

/* ---------------------------------------------------------------- zoom ratio */

TEST(MatcherInputs, ZoomRatioFromTheEndZoom)
{
    struct ZoomCase {
        float endZoom;
        float ratio;
    };
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The ratio is zoom over end zoom, but only if the end zoom's magnitude is strictly above 0.5.
    // So 0.5 gives 0, while 0.50000006f, the next float, gives the quotient. The sign is kept: 3 /
    // -2 = -1.5. NaN must give 0, since a NaN result would never compare equal.
    const ZoomCase cases[] = {
        {4.5f, 3.0f / 4.5f}, {0.5f, 0.0f},     {0.50000006f, 3.0f / 0.50000006f},
        {-2.0f, -1.5f},      {-0.5f, 0.0f},    {0.0f, 0.0f},
        {notANumber, 0.0f},  {infinity, 0.0f}, {0.8f, 3.0f / 0.8f},
    };
    for (const ZoomCase &c : cases) {
        SCOPED_TRACE(c.endZoom);
        EXPECT_EQ(HalCamera::MatcherInputsFor({}, 3.0f, c.endZoom, HalCamera::DEFAULT_TUNING.matching).zoomRatio,
                  c.ratio);
    }
}

TEST(MatcherInputs, EndZoomOfTheCropItem)
{
    HalCamera::CalibInfo calib {};
    calib.item[0].endZoom = 4.5f;
    calib.item[1].endZoom = 0.8f;
    // The last valid index, paired with the index one past it below, fixes the upper bound of the
    // table from both sides.
    calib.item[HalCamera::CALIB_ITEM_CAPACITY - 1].endZoom = 9.0f;
    EXPECT_EQ(HalCamera::EndZoomOf(calib, 0), 4.5f);
    EXPECT_EQ(HalCamera::EndZoomOf(calib, 1), 0.8f);
    EXPECT_EQ(HalCamera::EndZoomOf(calib, HalCamera::CALIB_ITEM_CAPACITY - 1), 9.0f);
    /* Outside the item table there is no zoom range. */
    EXPECT_EQ(HalCamera::EndZoomOf(calib, -1), 0.0f);
    // The 0 returned here fits the rule for the zoom ratio, where an end zoom of 0 gives a ratio
    // of 0 and not a division by zero.
    EXPECT_EQ(HalCamera::EndZoomOf(calib, HalCamera::CALIB_ITEM_CAPACITY), 0.0f);
}

TEST_F(PassFixture, ZoomRatioUsesTheFramesCopyOfTheCropItem)
{
    for (int32_t cropId : {0, 1}) {
        SCOPED_TRACE(cropId);
        algo_->mCropId = cropId;
        /* The frame's copy of the calibration counts, not the record. */
        in_->calib.item[cropId].endZoom = 100.0f;
        // With the frame zoom 3.0 this gives 3 / -2 = -1.5. Reading the record's 100 instead would
        // give 0.03, so the check below tells the two sources apart.
        algo_->mCalib.item[cropId].endZoom = -2.0f;
        in_->zoomRatio = -7.0f;
        LogCapture capture;
        (void)algo_->MainProcess(*in_);
        EXPECT_EQ(in_->zoomRatio, -1.5f);
    }
}

/* ---------------------------------------------------------------- matcher call */

TEST_F(PassFixture, SuccessfulPassCallsTheMatcherOnceWithTheRecord)
{
    // Keeps the RANSAC stage off, so the test sees the matcher call alone.
    in_->softOrbEnable = 0;
    MatcherProbe probe(0);
    algo_->mArFeatureFunc = probe.Matcher();
    LogCapture capture;

    EXPECT_TRUE(algo_->MainProcess(*in_));

    EXPECT_EQ(probe.Calls(), 1);
    // The matcher must get the host's own record, because it returns its results by writing into
    // it. A copy would lose them.
    EXPECT_EQ(probe.LastRecord(), in_.get());
    EXPECT_TRUE(capture.Has('D', "MainProcess:state:1, current:0, target:2, crop:0, zoom:3.000000"));
    EXPECT_EQ(in_->curIsCrop, 1);
    EXPECT_EQ(in_->centerOffsetX, 0);
    EXPECT_EQ(in_->centerOffsetY, 0);
    EXPECT_FALSE(capture.Contains("DoOrbMatching fail"));
}

TEST_F(PassFixture, MatcherFailuresFailThePassAfterTheMatcherInputsAreWritten)
{
    struct MatcherCase {
        const char *name;
        bool installed;
        int result;
    };
    // Any result other than 0 counts as failure, whatever its sign. The result in the NotInstalled
    // row is never returned, as the probe is not installed.
    const MatcherCase cases[] = {{"NotInstalled", false, 0}, {"ReturnsOne", true, 1}, {"ReturnsMinusOne", true, -1}};
    for (const MatcherCase &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The stage is requested on purpose. With it off, an unchanged homography would not show
        // that the failed match stopped it.
        in_->softOrbEnable = 1;
        algo_->mHomoMat[0] = STALE_HOMOGRAPHY;
        MatcherProbe probe(c.result);
        // A default-constructed matcher is empty. The pass has to notice this and report it
        // instead of calling it.
        algo_->mArFeatureFunc = c.installed ? probe.Matcher() : TreskMatcher();
        LogCapture capture;

        EXPECT_FALSE(algo_->MainProcess(*in_));

        std::vector<std::string> errors;
        for (const TreskTest::LogLine &line : capture.Lines()) {
            if (line.level == 'E') {
                errors.push_back(line.text);
            }
        }
        std::vector<std::string> expected;
        if (!c.installed) {
            expected.push_back("mArFeatureFunc is None");
        }
        expected.push_back("MainProcess(): DoOrbMatching fail");
        // The whole list is compared, so order counts and an additional error line fails the test.
        // A missing matcher logs its own line before the common one.
        EXPECT_EQ(errors, expected);
        EXPECT_EQ(probe.Calls(), c.installed ? 1 : 0);
        EXPECT_EQ(in_->curIsCrop, 1);
        EXPECT_EQ(in_->centerOffsetX, 0);
        // Zoom 3.0 over the end zoom 4.5 of calibration item 0. The value is in the record
        // although the match failed, so the inputs are written before the matcher is called.
        EXPECT_EQ(in_->zoomRatio, 3.0f / 4.5f);
        /* No RANSAC stage on a failed match. */
        EXPECT_EQ(algo_->mHomoMat[0], STALE_HOMOGRAPHY);
        EXPECT_FALSE(capture.Contains("ransac process time elapse"));
    }
}

TEST_F(PassFixture, MatchingImagesOfDifferentSizesAreNotMatched)
{
    struct SizeCase {
        const char *name;
        TreskTest::MatchingImage crop;
        TreskTest::MatchingImage ref;
        bool matched;
    };
    // Width and height must both agree, while the stride may differ. The last two rows change one
    // dimension each, so a check of only one of them would let a row through.
    const SizeCase cases[] = {
        {"SameSize", {640, 480, 640}, {640, 480, 640}, true},
        {"SameSizeOtherStride", {640, 480, 704}, {640, 480, 640}, true},
        /* The crop image's centre (320, 180) would be projected as the reference image's corner. */
        {"QuarterReference", {640, 360, 640}, {320, 180, 320}, false},
        {"NarrowerReference", {640, 480, 640}, {320, 480, 320}, false},
        {"HigherReference", {640, 360, 640}, {640, 480, 640}, false},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        in_->curCam.dmapWidth = c.crop.width;
        in_->curCam.dmapHeight = c.crop.height;
        in_->curCam.dmapStride = c.crop.stride;
        in_->targetCam.dmapWidth = c.ref.width;
        in_->targetCam.dmapHeight = c.ref.height;
        in_->targetCam.dmapStride = c.ref.stride;
        in_->softOrbEnable = 0;
        MatcherProbe probe(0);
        algo_->mArFeatureFunc = probe.Matcher();
        LogCapture capture;

        EXPECT_EQ(algo_->MainProcess(*in_), c.matched);

        EXPECT_EQ(probe.Calls(), c.matched ? 1 : 0);
        // Rebuilt from the row, so the log must give the crop image first and the reference image
        // second.
        const std::string refused = "MainProcess(): matching images differ in size, crop " +
                                    std::to_string(c.crop.width) + "x" + std::to_string(c.crop.height) +
                                    ", reference " + std::to_string(c.ref.width) + "x" + std::to_string(c.ref.height);
        EXPECT_EQ(capture.Has('E', refused), !c.matched);
        /* The matcher's inputs are written all the same, as for a refusal by the centre limits. */
        EXPECT_EQ(in_->curIsCrop, 1);
    }
}

/* ---------------------------------------------------------------- RANSAC stage */

struct StageCase {
    const char *name;
    uint8_t hostValue; /* softOrbEnable before the matcher runs */
    // -1 leaves the byte alone. It is separate from 0, which the matcher writes to switch the
    // stage off.
    int matcherSets;   /* value the matcher writes into softOrbEnable, or -1 */
    bool runsStage;
};

// Only the exact value 1 starts the stage, unlike hasOwnPreview and macroMode, where any nonzero
// value counts.
const StageCase STAGE_CASES[] = {
    {"Off", 0, -1, false},
    {"TwoIsNotOne", 2, -1, false},
    {"On", 1, -1, true},
    /* The byte is read after the matcher returns, so the matcher may switch the stage on or off. */
    {"SwitchedOnByTheMatcher", 0, 1, true},
    {"SwitchedOffByTheMatcher", 1, 0, false},
};

class StageTest : public PassFixture, public ::testing::WithParamInterface<StageCase> {};

TEST_P(StageTest, RunsOnlyWhenSoftOrbEnableIsOne)
{
    const StageCase &c = GetParam();
    in_->softOrbEnable = c.hostValue;
    in_->matchedKpsNum = 0; /* no rows: whatever the stage does, it finds no model */
    // Old values in the homography and both match records make either outcome visible: a skipped
    // stage must leave them as they are, and a stage that runs must replace them even though it
    // finds no model.
    for (double &h : algo_->mHomoMat) {
        h = STALE_HOMOGRAPHY;
    }
    TreskTest::FillPattern(&algo_->mFilteredOrb, sizeof(OrbInfo), STALE);
    TreskTest::FillPattern(&algo_->mRansacedOrb, sizeof(OrbInfo), STALE);
    int calls = 0;
    // Written by hand because the probe only returns a fixed result, while this matcher must also
    // change the record. It refers to locals of this test, so it must not be called after the test
    // body ends.
    algo_->mArFeatureFunc = [&calls, &c](FovParamIn *record) {
        ++calls;
        if (c.matcherSets >= 0) {
            record->softOrbEnable = static_cast<uint8_t>(c.matcherSets);
        }
        return 0;
    };
    LogCapture capture;

    EXPECT_TRUE(algo_->MainProcess(*in_));

    EXPECT_EQ(calls, 1);
    std::vector<std::string> timing;
    for (const TreskTest::LogLine &line : capture.Lines()) {
        if (line.text.find("ransac process time elapse") != std::string::npos) {
            EXPECT_EQ(line.level, 'I');
            timing.push_back(line.text);
        }
    }
    // A skipped stage leaves the last results in place: nothing is cleared, so old matches and the
    // old homography stay readable after such a pass.
    if (!c.runsStage) {
        EXPECT_TRUE(timing.empty());
        for (double h : algo_->mHomoMat) {
            EXPECT_EQ(h, STALE_HOMOGRAPHY);
        }
        EXPECT_TRUE(AllBytesAre(&algo_->mFilteredOrb, sizeof(OrbInfo), STALE));
        EXPECT_TRUE(AllBytesAre(&algo_->mRansacedOrb, sizeof(OrbInfo), STALE));
        return;
    }
    // Exactly one timing line per run. The loop above has already checked that it is logged at
    // info level.
    ASSERT_EQ(timing.size(), 1U);
    // Eight zeros with a comma and a ninth without: all nine matrix entries, six decimals each, no
    // spaces. Only the elapsed time may vary.
    const std::regex line(R"(ransac process time elapse \d+us, Hmat:\[(0\.000000,){8}0\.000000\])");
    EXPECT_TRUE(std::regex_match(timing[0], line)) << timing[0];
    // Without a model the matrix is all zeros, not the identity and not the previous result.
    for (double h : algo_->mHomoMat) {
        EXPECT_EQ(h, 0.0);
    }
    // The filtered record is cleared completely, while for the RANSAC record only the match count
    // is checked. Nothing here promises the content of its other fields.
    EXPECT_TRUE(AllBytesAre(&algo_->mFilteredOrb, sizeof(OrbInfo), 0));
    EXPECT_EQ(algo_->mRansacedOrb.matchNum, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, StageTest, ::testing::ValuesIn(STAGE_CASES), TreskTest::CaseName());

} // namespace
