// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The figures of a summary one by one, by name, for the tables and plots that set many summaries side by side (the
 * points of a sweep): each with the name summary.json gives it, a label, its unit and how it is read from a summary.
 * And which of many summaries no other one beats on two of them.
 */
#ifndef TOOLS_SUMMARY_SUMMARY_FIGURES_H
#define TOOLS_SUMMARY_SUMMARY_FIGURES_H

#include <string>
#include <vector>

#include "tools/summary/run_summary.h"

namespace TreskTools {

struct SummaryFigure {
    const char *key;   /* summary.json's name, a member's joined by '_': "offset_jump_sensor_px_p95" */
    const char *label; /* "offset jump p95" */
    const char *unit;  /* "sensor px", "us", "frames", "share of the frames"; empty for a count */
    bool truth;        /* there only with a truth */
    double (*of)(const TraceSummary &summary); /* NaN when the summary has nothing to take it from */
};

/* Every figure, in the order the tables show them. */
const std::vector<SummaryFigure> &SummaryFigures();

/* The figure of that key; null when there is none. */
const SummaryFigure *FindSummaryFigure(const std::string &key);

/* The two figures the trade-off sets against each other: the valid rate, and the jumps (or the error with a truth). */
constexpr const char *TRADE_OFF_GAIN = "valid_rate";
const char *TradeOffCost(bool truth);

/*
 * For each of the points (cost[i], gain[i]): true when no other point has a cost as low and a gain as high with one
 * of them strictly better. A point missing either figure (NaN) is beaten by none and beats none, and is not marked.
 */
std::vector<bool> NonDominated(const std::vector<double> &cost, const std::vector<double> &gain);

} // namespace TreskTools

#endif // TOOLS_SUMMARY_SUMMARY_FIGURES_H
