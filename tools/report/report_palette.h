// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The colours of every report, HTML pages and PNG pictures alike: the eight-colour palette of Okabe and Ito
 * ("Color Universal Design", 2008), which readers with any of the common colour-vision deficiencies can tell apart.
 * Within one picture (the plots, or the matching images) each colour has one meaning, and no meaning rests on a
 * red/green difference alone: the plots also give every outcome its own marker shape, and the pair sets of the
 * matching images their own dot size. Yellow is left out, since it is unreadable on a white page.
 */
#ifndef TOOLS_REPORT_REPORT_PALETTE_H
#define TOOLS_REPORT_REPORT_PALETTE_H

#include <cstdint>

namespace TreskTools {

struct PaletteColour {
    const char *css; /* "#rrggbb" */
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

constexpr PaletteColour PALETTE_BLACK = {"#000000", 0, 0, 0};
constexpr PaletteColour PALETTE_ORANGE = {"#e69f00", 230, 159, 0};
constexpr PaletteColour PALETTE_SKY_BLUE = {"#56b4e9", 86, 180, 233};
constexpr PaletteColour PALETTE_BLUISH_GREEN = {"#009e73", 0, 158, 115};
constexpr PaletteColour PALETTE_BLUE = {"#0072b2", 0, 114, 178};
constexpr PaletteColour PALETTE_VERMILLION = {"#d55e00", 213, 94, 0};
constexpr PaletteColour PALETTE_REDDISH_PURPLE = {"#cc79a7", 204, 121, 167};

/* What each colour means. */
constexpr PaletteColour COLOUR_HOST_ROWS = PALETTE_ORANGE;
constexpr PaletteColour COLOUR_FILTERED = PALETTE_SKY_BLUE;
constexpr PaletteColour COLOUR_INLIERS = PALETTE_BLUISH_GREEN;
constexpr PaletteColour COLOUR_OUTLINE = PALETTE_REDDISH_PURPLE; /* reference image mapped through the homography */
constexpr PaletteColour COLOUR_SHIFT = PALETTE_VERMILLION;       /* where the homography moves the image centre */
constexpr PaletteColour COLOUR_MEASURED = PALETTE_BLUE;          /* a reported offset that was measured */
constexpr PaletteColour COLOUR_HELD = PALETTE_REDDISH_PURPLE;    /* a reported offset held from earlier frames */
constexpr PaletteColour COLOUR_RAW = PALETTE_BLUISH_GREEN;       /* the raw candidate before smoothing */
constexpr PaletteColour COLOUR_FAILED = PALETTE_VERMILLION;      /* a frame without an offset, a FAIL verdict */
constexpr PaletteColour COLOUR_CURSOR = PALETTE_ORANGE;          /* the frame shown in the drill-down */
/* The runs of one PNG plot: on its dark background the light colours read best. */
constexpr PaletteColour SERIES_COLOURS[] = {PALETTE_SKY_BLUE, PALETTE_ORANGE, PALETTE_REDDISH_PURPLE,
                                            PALETTE_BLUISH_GREEN};

} // namespace TreskTools

#endif // TOOLS_REPORT_REPORT_PALETTE_H
