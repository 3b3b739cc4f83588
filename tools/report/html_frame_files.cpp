// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Writing of the drill-down files beside a run's page.
 */
#include "tools/report/html_frame_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <opencv2/imgcodecs.hpp>

#include "tools/formats/atomic_file.h"
#include "tools/formats/dump_reader.h"
#include "tools/output/output_dir.h"
#include "tools/report/html_text.h"
#include "tools/report/report_image.h"

namespace TreskTools {
namespace {

// Turns each frame's snapshot into a data script and up to two JPEG images in the run's frames
// folder, and keeps one stem per row for the page. The constructor clears the folder of earlier
// drill-down files and creates it if needed; after that, Write or Skip has to be called once per
// row, in row order, because a stem's index is its row. The constructor and the writes share one
// error string: once it is set, Write only adds empty stems, so the list still lines up with the
// rows.
constexpr int JPEG_QUALITY = 80;  /* the matching images */
constexpr int PIXEL_DECIMALS = 1; /* matching-image pixels in the data */
// The prefix and the suffixes serve both to build names and to recognise old files for removal. If
// one changes, files written under the former name are no longer cleared.
const char *const STEM_PREFIX = "frame-";
const char *const REF_SUFFIX = "-ref.jpg";
const char *const CROP_SUFFIX = "-crop.jpg";
const char *const DATA_SUFFIX = ".js";

std::string Pair(double x, double y)
{
    return "[" + JsonNumber(x, PIXEL_DECIMALS) + "," + JsonNumber(y, PIXEL_DECIMALS) + "]";
}

std::string Rect(const ScalerCropRegion &r)
{
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height) + "]";
}

/* Pairs flattened to [firstX, firstY, secondX, secondY, ...], matching-image pixels. */
std::string Pairs(const PointPairs &set)
{
    std::string out = "[";
    // Stops at the shorter list, so a point without a partner is dropped: 5 first and 3 second
    // points give 3 pairs, 12 numbers. A reader has to step through the array by four.
    for (size_t i = 0; i < set.first.size() && i < set.second.size(); ++i) {
        out += (i == 0 ? "" : ",") + JsonNumber(set.first[i].x, PIXEL_DECIMALS) + "," +
               JsonNumber(set.first[i].y, PIXEL_DECIMALS) + "," + JsonNumber(set.second[i].x, PIXEL_DECIMALS) + "," +
               JsonNumber(set.second[i].y, PIXEL_DECIMALS);
    }
    return out + "]";
}

cv::Point2d Project(const cv::Matx33d &h, const cv::Point2d &p)
{
    // The point is lifted to homogeneous coordinates, so the result must be divided by its third
    // component: q = (200, 100, 2) is the point (100, 50). The overall scale of the matrix
    // therefore cancels out.
    const cv::Vec3d q = h * cv::Vec3d(p.x, p.y, 1.0);
    return cv::Point2d(q[0] / q[2], q[1] / q[2]);
}

/*
 * The drawing of the homography that gave the offset: the reference image's corners mapped into the crop image,
 * and where it moves the image centre (the centre shift), matching-image pixels.
 */
std::string Geometry(const FrameSnapshot &snap)
{
    // The crop image's size also gives the corners and the centre that are put through the
    // homography; the reference image's own size is not read here.
    const double w = snap.cropImage.cols;
    const double h = snap.cropImage.rows;
    const cv::Point2d centre(w * 0.5, h * 0.5);
    std::string out = "\"centre\":" + Pair(centre.x, centre.y);
    // The keys are written as null rather than left out, so the data has the same members for
    // every frame; the centre needs no homography.
    if (!snap.hasHomography) {
        return out + ",\"outline\":null,\"moved\":null";
    }
    std::string outline = "[";
    // The corners go round the rectangle, so that joining neighbouring points draws its edges;
    // another order would make the outline cross itself.
    for (const cv::Point2d &corner : {cv::Point2d(0, 0), cv::Point2d(w, 0), cv::Point2d(w, h), cv::Point2d(0, h)}) {
        const cv::Point2d p = Project(snap.homography, corner);
        // The opening bracket already counts as one character, so the comma starts with the second
        // corner. The closing bracket is added in the return below.
        outline +=
            (outline.size() > 1 ? "," : "") + JsonNumber(p.x, PIXEL_DECIMALS) + "," + JsonNumber(p.y, PIXEL_DECIMALS);
    }
    const cv::Point2d moved = Project(snap.homography, centre);
    return out + ",\"outline\":" + outline + "],\"moved\":" + Pair(moved.x, moved.y);
}

std::string LogLines(const FrameSnapshot &snap)
{
    std::string out = "[";
    for (const CollectedLine &line : snap.log) {
        // Level and text become one string, a level 'W' with the text "few rows" giving "W few
        // rows", and the whole is quoted at once so that the text is escaped with it.
        out += (out.size() > 1 ? "," : "") + JsonString(std::string(1, line.level) + " " + line.text);
    }
    return out + "]";
}

/* An empty image is not written: the page then draws the pairs without it. */
bool WriteJpeg(const std::string &path, const cv::Mat &image, std::string &error)
{
    // An empty image counts as success, so it neither stops the frame's other files nor sets the
    // error; the "images" flags in the data script tell the page which pictures exist.
    return image.empty() || WriteImageFile(path, image, {cv::IMWRITE_JPEG_QUALITY, JPEG_QUALITY}, error);
}

/* The three files of one frame; false with `error` naming the first that could not be written. */
bool WriteFrame(const std::string &base, const std::string &stem, const FrameSnapshot &snap, std::string &error)
{
    // The chain stops at the first failure, which leaves the error of that file in place. Files of
    // the frame written before it stay on disk, but the caller then records no stem for the row.
    return WriteFileAtomically(base + DATA_SUFFIX, FrameDataScript(stem, snap), error) &&
           WriteJpeg(base + REF_SUFFIX, snap.refImage, error) && WriteJpeg(base + CROP_SUFFIX, snap.cropImage, error);
}

} // namespace

bool IsFrameFileName(const std::string &name)
{
    // Decides what the constructor deletes, so it must accept each name that WriteFrame makes,
    // such as "frame-3.js" or "frame-3-1-ref.jpg". A name with a slash is refused, which keeps the
    // removal inside the folder.
    return StartsWith(name, STEM_PREFIX) && name.find('/') == std::string::npos &&
           (EndsWith(name, DATA_SUFFIX) || EndsWith(name, REF_SUFFIX) || EndsWith(name, CROP_SUFFIX));
}

std::string FrameDataScript(const std::string &stem, const FrameSnapshot &snap)
{
    // Geometry returns bare members without braces, so it is spliced in between commas like the
    // other keys. The stem is passed as the first argument so that the page can tell which frame
    // the loaded data belongs to.
    return "treskFrame(" + JsonString(stem) + ",{\"size\":[" + std::to_string(snap.cropImage.cols) + "," +
           std::to_string(snap.cropImage.rows) + "],\"images\":[" + (snap.refImage.empty() ? "false" : "true") + "," +
           (snap.cropImage.empty() ? "false" : "true") + "],\"rows\":" + Pairs(snap.rows) +
           ",\"filtered\":" + Pairs(snap.filtered) + ",\"inliers\":" + Pairs(snap.inliers) + "," + Geometry(snap) +
           ",\"refWindow\":" + Rect(snap.refWindow) + ",\"cropWindow\":" + Rect(snap.cropWindow) +
           ",\"log\":" + LogLines(snap) + "});\n";
}

FrameFileWriter::FrameFileWriter(const std::string &runDir) : dir_(runDir + "/" + FRAME_FILES_DIR)
{
    std::vector<std::string> names;
    // Clearing comes before any writing, so that frames of an earlier, longer run do not linger
    // beside the new ones. A folder that cannot be listed is passed over here, and creating it
    // below reports a real problem.
    if (ListEntries(dir_, names)) {
        for (const std::string &name : names) {
            if (IsFrameFileName(name)) {
                (void)unlink((dir_ + "/" + name).c_str());
            }
        }
    }
    std::string reason;
    if (!MakeDirs(dir_, reason)) {
        // Setting the error makes Ok false from the start, so each later Write turns into a Skip.
        error_ = dir_ + ": cannot create the directory: " + reason;
    }
}

void FrameFileWriter::Write(int frame, const FrameSnapshot &snap)
{
    // The row still takes its place in the list, with an empty stem, or later stems would belong
    // to the wrong rows.
    if (!Ok() || !snap.present) {
        Skip();
        return;
    }
    std::string stem = STEM_PREFIX + std::to_string(frame);
    // The insert fails when the frame number was already written in this run. The stem list has
    // not grown yet, so its size is this row's position from 0: rows 5, 5 give "frame-5" and
    // "frame-5-1".
    if (!used_.insert(stem).second) {
        stem += "-" + std::to_string(stems_.size());
        used_.insert(stem);
    }
    // A failed write fills the error as well as leaving the stem empty, and that stops the writing
    // for the following rows.
    stems_.push_back(WriteFrame(dir_ + "/" + stem, stem, snap, error_) ? stem : std::string());
}

void FrameFileWriter::Skip()
{
    stems_.emplace_back();
}

} // namespace TreskTools
