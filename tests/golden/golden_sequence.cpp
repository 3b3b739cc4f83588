// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Start / Process / Stop sequences of the golden dump: synthetic frames through the exported entry points, a
 * matcher that writes fixed rows and matrices, dumps into a temporary directory, every answer printed.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "algo/tresk_algo.h"
#include "golden/golden_support.h"
#include "interface/tresk_algo_api.h"
#include "testkit/bit_hash.h"
#include "testkit/frame_builder.h"
#include "testkit/synthetic_pairs.h"

namespace GoldenTest {
namespace {

/* 640 x 480 matching images with 8 bytes of row padding (648 bytes per row). */
constexpr TreskTest::MatchingImage IMAGE = {640, 480, 648};
constexpr size_t DMAP_BYTES = static_cast<size_t>(IMAGE.height) * IMAGE.stride;
constexpr float ZOOM = 3.25f;

/* One frame of a sequence: the camera pair and modes, what the matcher reports, where the crop sits. */
struct FramePlan {
    int32_t curId;
    int32_t targetId;
    int32_t macroMode;
    uint8_t apertureMode;
    uint8_t duringT;
    uint8_t softOrbEnable;
    int32_t rows;
    int32_t outliers;
    uint32_t matchedPoints;
    int matcherResult;
    int32_t cropShiftX; /* crop camera's crop region moved right by this many sensor pixels */
    int32_t cropShiftY;
};

/* One Start ... Stop session with its three switches (environment values of the host parameter stand-in). */
struct Session {
    const char *close;
    const char *dump;
    const char *useSoft;
    std::vector<FramePlan> frames;
};

const std::vector<Session> &Sessions()
{
    static const std::vector<Session> sessions = {
        {"0",
         "1",
         "1",
         {{0, 2, 0, 0, 1, 1, 400, 120, 300, 0, 36, -18},
          {0, 2, 0, 0, 1, 1, 400, 120, 300, 0, 36, -18},
          {2, 0, 0, 0, 0, 1, 120, 20, 200, 0, 30, -14},
          {0, 2, 0, 0, 1, 1, 1600, 600, 900, 0, 42, -20},
          {0, 2, 0, 0, 1, 0, 0, 0, 180, 0, 40, -16},
          {0, 2, 0, 0, 1, 2, 60, 10, 180, 0, 40, -16},
          {0, 2, 0, 0, 1, 1, 400, 120, 300, -1, 36, -18},
          {0, 2, 0, 0, 1, 1, 151, 40, 300, 0, 700, 300},
          {0, 1, 0, 0, 1, 1, 300, 90, 250, 0, -24, 12},
          {1, 0, 0, 0, 1, 1, 300, 90, 250, 0, -24, 12},
          {1, 2, 1, 0, 1, 1, 500, 100, 400, 0, 12, 8},
          {0, 2, 1, 0, 0, 1, 500, 100, 400, 0, 12, 8}}},
        {"1", "0", "1", {{0, 2, 0, 0, 1, 1, 400, 120, 300, 0, 36, -18}, {0, 1, 0, 0, 1, 1, 300, 90, 250, 0, 0, 0}}},
        {"0",
         "0",
         "0",
         {{0, 2, 0, 1, 1, 1, 400, 120, 300, 0, 36, -18},
          {0, 2, 0, 1, 1, 1, 400, 120, 300, 0, 36, -18},
          {0, 2, 0, 1, 1, 0, 400, 120, 300, 0, 36, -18},
          {0, 2, 0, 1, 1, 1, 400, 120, 300, 0, 36, -18},
          {0, 1, 0, 1, 1, 1, 300, 90, 250, 0, 0, 0},
          {0, 1, 1, 1, 1, 1, 300, 90, 250, 0, 0, 0}}},
    };
    return sessions;
}

/* The host's own matrices: near the truth, with a frame-dependent translation so each frame differs. */
void WriteHostMatrices(HalCamera::FovParamIn &in, int32_t frame)
{
    for (int i = 0; i < 9; ++i) {
        in.homoMatrix[i] = TreskTest::TRUTH_HOMOGRAPHY[i];
        in.retMatrix[i] = TreskTest::TRUTH_HOMOGRAPHY[i] * 0.5;
        in.matCenter[i] = TreskTest::TRUTH_HOMOGRAPHY[i];
    }
    in.homoMatrix[2] += 0.375 * frame;
    in.matCenter[2] -= 1.5;
    in.matCenter[5] += 0.625 * frame;
}

void FillFrame(HalCamera::FovParamIn &in, const FramePlan &plan, std::vector<uint8_t> &images)
{
    TreskTest::FillSwitchFrame(in, plan.curId, plan.targetId, IMAGE);
    /* Logical ids one above the physical ones, so the dump shows which of the two a field carries. */
    in.curCam.logicalId = plan.curId + 1;
    in.targetCam.logicalId = plan.targetId + 1;
    in.curCam.dmapBuf = images.data();
    in.targetCam.dmapBuf = images.data() + DMAP_BYTES;
    HalCamera::CamParam &crop = (plan.curId == HalCamera::CAM_TELE) ? in.targetCam : in.curCam;
    crop.cropRegion.left += plan.cropShiftX;
    crop.cropRegion.top += plan.cropShiftY;
    in.zoom = ZOOM;
    /* Calibration items that start at zoom 0 and carry offsets: the recorded answers depend on both. */
    in.calib.item[0].startZoom = 0.0f;
    in.calib.item[0].xOffset = 30;
    in.calib.item[0].yOffset = -12;
    in.calib.item[1].startZoom = 0.0f;
    in.calib.item[1].xOffset = -20;
    in.duringT = plan.duringT;
    in.macroMode = plan.macroMode;
    in.apertureMode = plan.apertureMode;
}

TreskMatcher MakeMatcher(const FramePlan &plan, int32_t frame)
{
    return [plan, frame](HalCamera::FovParamIn *in) {
        WriteHostMatrices(*in, frame);
        in->matchedPointsNum = plan.matchedPoints;
        in->matchedKpsNum = static_cast<uint32_t>(plan.rows);
        TreskTest::MakeRows(in->kpPairs, plan.rows, plan.outliers, static_cast<uint64_t>(frame) + 1);
        in->softOrbEnable = plan.softOrbEnable;
        in->moduleLayout = frame % 3;
        return plan.matcherResult;
    };
}

void PrintAnswer(int32_t frame, const HalCamera::FovParamIn &in, const HalCamera::FovParamOut &out, bool result)
{
    std::printf("frame %d result=%d valid=%u count=%d", frame, result ? 1 : 0, out.valid, out.calib.count);
    for (const HalCamera::CalibItem &item : out.calib.item) {
        std::printf(" (%d,%d)", item.xOffset, item.yOffset);
    }
    std::printf(" isCrop=%u/%u centre=%d/%d zoomRatio=%s\n", in.curIsCrop, in.targetIsCrop, in.centerOffsetX,
                in.centerOffsetY, TreskTest::Hex(in.zoomRatio).c_str());
}

std::vector<std::string> ListFiles(const std::string &dir)
{
    std::vector<std::string> names;
    DIR *handle = opendir(dir.c_str());
    if (handle == nullptr) {
        return names;
    }
    for (struct dirent *entry = readdir(handle); entry != nullptr; entry = readdir(handle)) {
        if (entry->d_name[0] != '.') {
            names.emplace_back(entry->d_name);
        }
    }
    (void)closedir(handle);
    std::sort(names.begin(), names.end());
    return names;
}

/* Prints and removes every dump file: name without its time stamp, size, hash; the result texts in full. */
void DrainDumps(const std::string &root, const std::string &dir)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string &name : ListFiles(dir)) {
        files.emplace_back(Normalise(dir + "/" + name, root), dir + "/" + name);
    }
    std::sort(files.begin(), files.end());
    for (const auto &file : files) {
        std::ifstream stream(file.second, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        std::printf("file %s size=%zu fnv=%016" PRIx64 "\n", file.first.c_str(), content.size(),
                    TreskTest::Fnv1a(content.data(), content.size()));
        if (file.first.find("ORB_res") != std::string::npos) {
            std::printf("%s", content.c_str());
        }
        (void)unlink(file.second.c_str());
    }
}

void RunSession(const Session &session, HalCamera::FovParamIn &in, std::vector<uint8_t> &images)
{
    (void)setenv("VENDOR_DEBUG_TRESK_CLOSE", session.close, 1);
    (void)setenv("VENDOR_DEBUG_TRESK_DUMP", session.dump, 1);
    (void)setenv("VENDOR_DEBUG_TRESK_USESOFT", session.useSoft, 1);
    std::printf("session close=%s dump=%s usesoft=%s start=%d\n", session.close, session.dump, session.useSoft,
                Start() ? 1 : 0);
    int32_t frame = 0;
    for (const FramePlan &plan : session.frames) {
        FillFrame(in, plan, images);
        HalCamera::FovParamOut out {};
        const bool result = Process(in, MakeMatcher(plan, frame), out);
        PrintAnswer(frame, in, out, result);
        ++frame;
    }
    Stop();
}

} // namespace

bool RunSequences(const std::string &root)
{
    const std::string dir = root + "/tresk";
    const char *devicePath = HalCamera::DUMP_PATH;
    HalCamera::DUMP_PATH = dir.c_str();
    std::unique_ptr<HalCamera::FovParamIn> in(new (std::nothrow) HalCamera::FovParamIn());
    std::vector<uint8_t> images(2 * DMAP_BYTES);
    for (size_t i = 0; i < images.size(); ++i) {
        images[i] = static_cast<uint8_t>((i * 7) ^ (i >> 9));
    }
    if (in != nullptr) {
        for (const Session &session : Sessions()) {
            RunSession(session, *in, images);
            DrainDumps(root, dir);
        }
    }
    (void)rmdir(dir.c_str());
    HalCamera::DUMP_PATH = devicePath;
    return in != nullptr;
}

} // namespace GoldenTest
